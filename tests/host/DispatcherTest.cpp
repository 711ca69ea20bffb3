// The command dispatcher of the extension, called through its stub as every
// command of the system calls it, with test doubles in the slots of the
// services its branches start.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include "AirportStands.h"
#include "JunctionStandards.h"
#include "Parking.h"
#include "db/DB_Library.h"
#include "DrawingSettings.h"
#include "ExtensionFixture.h"
#include "host/krx/KRX_CommandNames.h"
#include "kovex/host.h"
#include "kovex/kved.h"
#include "platform/text.h"

namespace {
namespace host_dispatcher_test {

namespace {

// The answer the tests expect when the dispatcher finds nothing to run. InteractiveDouble gives it
// too, which sends an object command on to its main code's own service.
constexpr int32_t kNoBranchRan = -10;

using extension_test::Called;
using extension_test::Calls;
using extension_test::ExtensionTest;
using extension_test::SlotDouble;

// A null text becomes "none", because a std::string can't be built from a null pointer. A box
// shown without a text is therefore recorded as, for example, "Box 114 none".
std::string Text(const char16_t* text) { return text ? platform::Utf16ToUtf8(text) : std::string("none"); }
// The %g format keeps six significant digits and drops trailing zeros, and the expected strings
// rely on this: a quarter of pi reads 0.785398, 2.0 reads 2 and 12.5 stays 12.5.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// The doubles: each records its call and answers 1 (the drive and edit
// commands 7, so that their answer is seen to pass through).
int32_t BoxDouble(WindowHandle, int32_t id, int32_t, int32_t, const char16_t* text1, const char16_t*) {
  // Only the box's number and its first text are recorded; the other arguments are dropped, so the
  // tests say nothing about them.
  Calls().push_back("Box " + std::to_string(id) + " " + Text(text1));
  return 1;
}
int32_t MessageDouble(int32_t id) {
  Calls().push_back("Message " + std::to_string(id));
  return 1;
}
int32_t ZoomDouble(int32_t mode, double value, PathHeader* path) {
  // The path is noted only as present or absent, since its address differs from run to run and
  // couldn't be compared with a fixed string.
  Calls().push_back("Zoom " + std::to_string(mode) + " " + Number(value) + (path ? " path" : " none"));
  return 1;
}
// The three preset fields are read at the moment the drive starts. That is how a test sees that
// the dispatcher set the bearing before the call and not after it.
int32_t DriveDouble(int32_t subCommand, PathHeader* path) {
  Calls().push_back("Drive " + std::to_string(subCommand) + (path ? " path" : " none") + " preset " +
                    Number(Settings->PresetDriveBearing) + " " + std::to_string(Settings->PresetDriveBearingActive) +
                    " " + std::to_string(Settings->PresetDriveBearingAdjust));
  return 7;
}
// The path argument isn't recorded, so "Edit 4060" tells which sub-code arrived but not whether a
// path came with it.
int32_t EditDouble(int32_t subCommand, PathHeader*) {
  Calls().push_back("Edit " + std::to_string(subCommand));
  return 7;
}
// It records the offer and then answers that nothing ran. With any other answer a test couldn't
// see the dispatcher go on from here to EditDouble.
int32_t InteractiveDouble(DrawingSettings*, CorvaldCadEntity*, int32_t subCommand) {
  Calls().push_back("Interactive " + std::to_string(subCommand));
  return kNoBranchRan;
}
int32_t AboutDouble() {
  Calls().push_back("About");
  return 1;
}
int32_t HelpDouble() {
  Calls().push_back("Help");
  return 1;
}
int32_t PurgeDouble() {
  Calls().push_back("Purge");
  return 1;
}
int32_t ToolbarDouble() {
  Calls().push_back("Toolbar");
  return 1;
}
// The force flag is spelled out in the record, so a ribbon command that forced a rebuild would not
// match "Ribbon as needed".
int32_t RibbonDouble(bool force) {
  Calls().push_back(std::string("Ribbon ") + (force ? "forced" : "as needed"));
  return 1;
}
int32_t AnimationDouble(PathHeader**) {
  Calls().push_back("Animation");
  return 1;
}
// The answer 4 differs from those of the other fixture doubles, so a 4 at the caller can be traced
// to this one.
int32_t TemplateWizardDouble() {
  Calls().push_back("TemplateWizard");
  return 4;
}

// GoogleTest builds a new fixture object for each test, and the doubles are members, so they are
// created before SetUp runs. A test that needs other behaviour in a slot declares a further
// SlotDouble locally; the language destroys that one before these members.
class DispatcherTest : public ExtensionTest {
 protected:
  // The base set-up has to run first, since the pointer to the current drawing's settings is
  // fetched after it and used by most tests without another check.
  void SetUp() override {
    ExtensionTest::SetUp();
    settings_ = CurrentDrawingSettingsPtr();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may dereference
    // settings_ without checking it themselves.
    ASSERT_NE(settings_, nullptr);
    // The host variables as the system wants them: no message of their own.
    for (const char16_t* name : {u"DEMANDLOAD", u"INDEXCTL"}) kvedSetVar(name, KvEdValue{int16_t{3}});
    // The values are stored as 16-bit integers, the type that HostVariablesArePutRightAndNamed
    // reads back. With all four variables right, the dispatcher prints no correction into the
    // transcript of an unrelated test.
    for (const char16_t* name : {u"PROXYGRAPHICS", u"PROXYSHOW"}) kvedSetVar(name, KvEdValue{int16_t{1}});
  }

  // It belongs to the drawing that was current during SetUp. A test that opens another drawing has
  // to fetch the pointer again.
  DrawingSettings* settings_ = nullptr;
  SlotDouble box_{slot::DisplayMsgBox, BoxDouble};
  SlotDouble message_{slot::DisplayCADResourceIDText, MessageDouble};
  SlotDouble zoom_{slot::Zoom, ZoomDouble};
  SlotDouble drive_{slot::DriveCommand, DriveDouble};
  SlotDouble edit_{slot::EditPathCommand, EditDouble};
  SlotDouble interactive_{slot::StartInteractiveCommandInHost, InteractiveDouble};
  SlotDouble about_{slot::ShowAboutDialog, AboutDouble};
  SlotDouble help_{slot::ShowHelp, HelpDouble};
  SlotDouble purge_{slot::SweptonPurge, PurgeDouble};
  SlotDouble toolbar_{slot::ShowSweptonToolBar, ToolbarDouble};
  SlotDouble ribbon_{slot::ShowSweptonRibbon, RibbonDouble};
  SlotDouble animation_{slot::ShowAnimationDialog, AnimationDouble};
  SlotDouble templates_{slot::TemplateWizard, TemplateWizardDouble};
};

struct CommandCase {
  int32_t Main, Sub;
  // With "" the tests that read this field only check that the refusal is absent, as for the video
  // tutorial (-11), which none of the doubles records.
  const char* Runs;  // the call the command makes, or "" for none
};

// A read-only drawing: every command past the drawing check shows box 114
// and gives -1; the commands that only show help or product pages still run.
TEST_F(DispatcherTest, ReadOnlyDrawingRefusesWhatWouldChangeIt) {
  settings_->ReadOnly = 1;
  // The pair 40, 4070 has no branch and gives -10 on a writable drawing. Its -1 here shows that
  // the drawing check comes before the choice of a branch.
  const CommandCase refused[] = {{10, 1105, ""}, {14, 2010, ""}, {14, 0, ""}, {-4, 101, ""}, {70, 7003, ""},
                                 {40, 4070, ""}, {-5, 0, ""}};
  for (const CommandCase& c : refused) {
    Calls().clear();
    EXPECT_EQ(CommandHandler(c.Main, c.Sub, 0.0), -1) << c.Main << " " << c.Sub;
    // The assertion stops the test before front() is called on an empty list, which would be
    // undefined. A size of exactly one also proves that no service ran beside the box.
    ASSERT_EQ(Calls().size(), 1u) << c.Main << " " << c.Sub;
    EXPECT_EQ(Calls().front(), "Box 114 none");
  }
  const CommandCase run[] = {{-3, 0, "About"}, {-6, 0, "Help"}, {15, 0, "Purge"}, {23, 0, "Toolbar"},
                             {25, 0, "Ribbon as needed"}, {-11, 0, ""}};
  for (const CommandCase& c : run) {
    Calls().clear();
    // The answer isn't compared, because these pages don't share one: the video tutorial, for
    // instance, gives -10 even though it ran.
    CommandHandler(c.Main, c.Sub, 0.0);
    EXPECT_FALSE(Called("Box")) << c.Main;
    if (c.Runs[0]) {
      EXPECT_TRUE(Called(c.Runs)) << c.Main;
    }
  }
}

TEST_F(DispatcherTest, DataOfANewerVersionNamesItsVersion) {
  settings_->IncompatibleData = 1;
  // The box names the highest version seen: 190100 splits into 19, 01 and 00, which gives "Pathora
  // 2019.1".
  settings_->HighestDataVersionSeen = 190100;
  EXPECT_EQ(CommandHandler(10, 1105, 0.0), -1);
  EXPECT_EQ(Calls(), std::vector<std::string>({"Box 113 Pathora 2019.1"}));
  settings_->IncompatibleData = 0;
}

TEST_F(DispatcherTest, VersionTextsOfDataVersions) {
  // The number is read as pairs of digits from the right. 200000 gives 20, 00, 00, and the zero
  // minor part is dropped; 170305 gives the older form with all three parts, 17.03 [ 5]. The sign
  // is ignored. INT32_MIN has the magnitude 2147483648, which doesn't fit an int32_t; it splits
  // into 214748, 36 and 48, hence "20214748.36".
  const struct {
    int32_t Version;
    const char16_t* Text;
  } cases[] = {{190100, u"Pathora 2019.1"}, {200000, u"Pathora 2020"},       {170305, u"17.03 [ 5]"},
               {-190100, u"Pathora 2019.1"}, {INT32_MIN, u"Pathora 20214748.36"}, {0, u"0.00 [ 0]"}};
  for (const auto& c : cases) EXPECT_EQ(FormatFileVersion(c.Version), c.Text) << c.Version;
  // Eight units hold the seven letters of "Pathora" and the terminator, so the longer text has to
  // be cut at the buffer's size and still end properly.
  char16_t small[8];
  EXPECT_EQ(std::u16string(FormatFileVersion(190100, small, 8)), u"Pathora");
}

// A console host: every command but the video, help, purge and about pages
// says so (message 930) and gives 0.
TEST_F(DispatcherTest, ConsoleHostRefusesInteractiveCommands) {
  Settings->ConsoleHost = 1;
  // The ribbon (25) is refused here although a read-only drawing lets it run, so the two lists of
  // exceptions are not the same.
  for (const CommandCase& c : {CommandCase{10, 1105, ""}, CommandCase{14, 2010, ""}, CommandCase{25, 0, ""}}) {
    Calls().clear();
    // The refusal gives 0, unlike the -1 of the drawing check, so a caller can tell the two apart.
    EXPECT_EQ(CommandHandler(c.Main, c.Sub, 0.0), 0) << c.Main;
    EXPECT_EQ(Calls(), std::vector<std::string>({"Message 930"})) << c.Main;
  }
  for (const CommandCase& c : {CommandCase{-3, 0, "About"}, CommandCase{-6, 0, "Help"}, CommandCase{15, 0, "Purge"},
                               CommandCase{-11, 0, ""}}) {
    Calls().clear();
    CommandHandler(c.Main, c.Sub, 0.0);
    EXPECT_FALSE(Called("Message 930")) << c.Main;
    if (c.Runs[0]) {
      EXPECT_TRUE(Called(c.Runs)) << c.Main;
    }
  }
}

// Without the interactive extension's mode only the animation runs; every
// other command shows the about box.
TEST_F(DispatcherTest, RunModeOneRunsOnlyTheAnimation) {
  // The drive that would answer 7 is replaced by the about box, and the call list shows that
  // DriveDouble wasn't reached.
  Settings->RunMode = 1;
  EXPECT_EQ(CommandHandler(10, 1105, 0.0), 1);
  EXPECT_EQ(Calls(), std::vector<std::string>({"About"}));
  Calls().clear();
  EXPECT_EQ(CommandHandler(13, 2008, 0.0), 1);
  EXPECT_EQ(Calls(), std::vector<std::string>({"Animation"}));
}

TEST_F(DispatcherTest, ViewCommandsZoomWithoutReadingTheSelection) {
  // Two selected paths are what stops a drive with message 341. If a view command read the
  // selection, that message or a "path" in the zoom record would show up.
  PickFirst({AddPath(), AddPath()});  // a selection the view must not read
  // Zooming in passes the factor 0.5 and zooming out 2, both in mode 3. The rotations pass a
  // quarter of pi, 45 degrees, in mode 1, positive for left and negative for right, and 2016 uses
  // mode 5 with 0.
  const struct {
    int32_t Sub;
    const char* Zoom;
  } cases[] = {{2010, "Zoom 3 0.5 none"}, {2011, "Zoom 3 2 none"}, {2014, "Zoom 1 0.785398 none"},
               {2015, "Zoom 1 -0.785398 none"}, {2016, "Zoom 5 0 none"}};
  for (const auto& c : cases) {
    Calls().clear();
    EXPECT_EQ(CommandHandler(14, c.Sub, 0.0), 1);
    EXPECT_EQ(Calls(), std::vector<std::string>({c.Zoom})) << c.Sub;
  }
}

TEST_F(DispatcherTest, CommandsWithoutABranchGiveMinusTen) {
  // Sub-code 4070 starts the report wizard under main code -4. Under 40 it reaches none of the
  // doubles, not even the interactive service.
  EXPECT_EQ(CommandHandler(40, 4070, 0.0), kNoBranchRan);
  EXPECT_EQ(CommandHandler(12, 0, 0.0), kNoBranchRan);
  EXPECT_TRUE(Calls().empty());
  // An object command goes on to its main code when the interactive service
  // ran nothing.
  EXPECT_EQ(CommandHandler(14, 4060, 0.0), 7);
  // The order matters: the interactive service is asked first, its -10 lets the dispatcher go on,
  // and the final 7 is the answer of EditDouble.
  EXPECT_EQ(Calls(), std::vector<std::string>({"Interactive 4060", "Edit 4060"}));
}

// The path display commands run under the animation's main code as under
// the path edit's: 2017 shows bodies (bit 1 on, bit 4 off), 2018 the chassis
// (bit 4 on, bit 1 off), 2019 both; the other bits stay.
TEST_F(DispatcherTest, ShowBodiesChassisOrAllRunUnderTheAnimationAsUnderPathEdit) {
  // This is a reference to the live system settings, so assigning a case's start value changes
  // what the dispatcher will read.
  int32_t& flags = Settings->ActiveSystemSettings.DriveShowReportAOutlinesFlags;
  const int32_t saved = flags;
  // Bit 2 stands for the bits that must stay. The first case goes from 6 to 3: bit 4 is cleared,
  // bit 1 set and bit 2 kept. The last one goes from 1 to 5, which shows that 2019 doesn't switch
  // bit 2 on by itself.
  const struct {
    int32_t Sub;
    int32_t Before, After;
  } cases[] = {{2017, 0x4 | 0x2, 0x1 | 0x2}, {2018, 0x1 | 0x2, 0x4 | 0x2}, {2019, 0x2, 0x1 | 0x2 | 0x4},
               {2019, 0x1, 0x1 | 0x4}};
  for (const int32_t main : {13, 14}) {
    for (const auto& c : cases) {
      flags = c.Before;
      Calls().clear();
      EXPECT_EQ(CommandHandler(main, c.Sub, 0.0), 1) << main << " " << c.Sub;
      EXPECT_EQ(flags, c.After) << main << " " << c.Sub;
      // The switch is done inside the dispatcher: none of the doubles is called, so the
      // interactive service isn't asked either.
      EXPECT_TRUE(Calls().empty()) << main << " " << c.Sub;
    }
  }
  // The expectations above don't end the test when they fail, so this line is reached and the
  // flags are put back in that case too.
  flags = saved;
}

TEST_F(DispatcherTest, DriveByBearingPresetsTheBearingBeforeTheDrive) {
  // The start values are the opposite of what a valid bearing sets (active 0 and adjust 1 instead
  // of 1 and 0), so both a missing and an unwanted change show in the record.
  Settings->PresetDriveBearing = 12.5;
  Settings->PresetDriveBearingActive = 0;
  Settings->PresetDriveBearingAdjust = 1;
  // The two bearings that must leave the preset alone come first, because the valid 45 overwrites
  // it and would hide a change made by them.
  EXPECT_EQ(CommandHandler(10, 1101, -1.0), 7);
  // NaN gives false in every ordered comparison, so a check that only asks whether the bearing is
  // below zero would take it for valid. It has to leave the preset at 12.5 like the negative
  // value.
  EXPECT_EQ(CommandHandler(10, 1101, std::nan("")), 7);
  EXPECT_EQ(CommandHandler(10, 1101, 45.0), 7);
  EXPECT_EQ(Calls(), std::vector<std::string>({"Drive 1101 none preset 12.5 0 1", "Drive 1101 none preset 12.5 0 1",
                                               "Drive 1101 none preset 45 1 0"}));
}

TEST_F(DispatcherTest, SeveralSelectedPathsStopTheDrive) {
  PickFirst({AddPath(), AddPath()});
  // The dispatcher answers as if no branch had run, and the only trace is message 341; DriveDouble
  // isn't called with either of the two paths.
  EXPECT_EQ(CommandHandler(10, 1105, 0.0), kNoBranchRan);
  EXPECT_EQ(Calls(), std::vector<std::string>({"Message 341"}));
  Calls().clear();
  // With a single path selected the drive starts and receives it, which the word "path" in the
  // record shows.
  PickFirst({AddPath()});
  EXPECT_EQ(CommandHandler(10, 1105, 0.0), 7);
  EXPECT_EQ(Calls(), std::vector<std::string>({"Drive 1105 path preset 0 0 0"}));
}

TEST_F(DispatcherTest, HostVariablesArePutRightAndNamed) {
  // Only two of the four variables are set wrong, so the message has to name these two and leave
  // out INDEXCTL and PROXYGRAPHICS, which are already right.
  kvedSetVar(u"DEMANDLOAD", KvEdValue{int16_t{2}});
  kvedSetVar(u"PROXYSHOW", KvEdValue{int16_t{0}});
  // Main code 12 has no branch, so the command does nothing but its checks, and they alone account
  // for the text in the transcript.
  EXPECT_EQ(CommandHandler(12, 0, 0.0), kNoBranchRan);
  EXPECT_NE(kovex::Transcript().find(u"DEMANDLOAD=3, PROXYSHOW=1\n"), std::u16string::npos)
      << testing_support::U8(kovex::Transcript());
  for (const auto& [name, value] : {std::pair{u"DEMANDLOAD", 3}, {u"INDEXCTL", 3}, {u"PROXYGRAPHICS", 1},
                                    {u"PROXYSHOW", 1}}) {
    KvEdValue now;
    // If the variable can't be read there is no value to compare, and std::get throws when the
    // value holds another type, so the test stops here first.
    ASSERT_EQ(kvedGetVar(name, now), kKvNormal);
    EXPECT_EQ(std::get<int16_t>(now), value) << testing_support::U8(name);
  }
  // The first run's text would still contain "=". After clearing it, the second run must print no
  // assignment at all, because the variables were corrected the first time.
  kovex::ClearTranscript();
  EXPECT_EQ(CommandHandler(12, 0, 0.0), kNoBranchRan);
  EXPECT_EQ(kovex::Transcript().find(u"="), std::u16string::npos) << testing_support::U8(kovex::Transcript());
}

// The video tutorial opens the maker's page and nothing else; the host
// starts no program for it.
TEST_F(DispatcherTest, TheVideoTutorialAsksTheShellForTheMakersPageOnly) {
  // Requests made before this point are dropped, so that the count of one below belongs to the
  // command alone.
  services_->shellRequests.clear();
  // The command gives -10 even though it opened the page, so its answer can't be used to tell
  // whether it ran.
  EXPECT_EQ(CommandHandler(-11, 0, 0.0), kNoBranchRan);
  ASSERT_EQ(services_->shellRequests.size(), 1u);
  // Calling rfind with position 0 only tries a match at the very start, so it gives 0 exactly when
  // the request begins with this text.
  EXPECT_EQ(services_->shellRequests[0].rfind(u"open https://", 0), 0u)
      << testing_support::U8(services_->shellRequests[0]);
  // The word "open" and its blank take the first five characters. No further blank after them
  // means the request is one address with no arguments behind it.
  EXPECT_EQ(services_->shellRequests[0].find_first_of(u" ", 5), std::u16string::npos);
}

// The pre-check keeps the host's model-space background.
TEST_F(DispatcherTest, ThePreCheckKeepsTheHostsBackground) {
  // The start value differs from the one expected afterwards, so the test fails if the check
  // leaves the field untouched.
  Settings->HostBackgroundColour = 0x123456;
  EXPECT_EQ(PreCommandHostEnviromentCheck(), 1);
  EXPECT_EQ(Settings->HostBackgroundColour, 0xFFFFFF);
}

TEST_F(DispatcherTest, PathsRecalculatedOnLoadAreToldOnce) {
  PathHeader* first = AddPath();
  PathHeader* second = AddPath();
  ASSERT_TRUE(first && second);
  // Both paths carry the mark, but the command shows one box for them together and clears the mark
  // on each, not just on the first it finds.
  first->RecalculatedOnLoad = second->RecalculatedOnLoad = 1;
  CommandHandler(12, 0, 0.0);
  EXPECT_EQ(Calls(), std::vector<std::string>({"Box 1074 none"}));
  EXPECT_EQ(first->RecalculatedOnLoad, 0);
  EXPECT_EQ(second->RecalculatedOnLoad, 0);
}

TEST_F(DispatcherTest, FollowIsTypedIntoTheHostOtherDrivesAreDispatched) {
  EXPECT_EQ(ExecuteSweptonCommandInHost(10, 1105), 1);
  // Calling front() on an empty queue would be undefined, so the test stops here if nothing was
  // typed.
  ASSERT_FALSE(kovex::ScriptLines().empty());
  EXPECT_EQ(kovex::ScriptLines().front(), u"_lndcDriveFollow ");
  EXPECT_EQ(kovex::ScriptLines().frontLine().origin, kovex::ScriptQueue::Origin::kSent);
  // The typed command hasn't run at this point. The call list is still empty because the text only
  // waits in the script queue.
  EXPECT_TRUE(Calls().empty());
  // Sub-code 1106 isn't typed but handed to the dispatcher at once, and the 4 is the answer of
  // TemplateWizardDouble coming back through both functions.
  EXPECT_EQ(ExecuteSweptonCommandInHost(10, 1106), 4);
  EXPECT_TRUE(Called("TemplateWizard"));
}

// A command that a running command issues closes the groups the outer one
// holds; the outer one still ends without a failure.
int32_t EditIssuingAnotherCommand(int32_t subCommand, PathHeader*) {
  // The count is recorded before the inner command starts, since that command closes the
  // transactions and leaves 0.
  Calls().push_back("Edit " + std::to_string(subCommand) + " with " + std::to_string(Settings->UndoTransactionCount) +
                    " transactions");
  // This enters the dispatcher a second time while the outer call is still waiting for this
  // service. Sub-code 2017 calls no double, so it adds nothing to the record, but its effect on
  // the outline flags can be checked afterwards.
  CommandHandler(14, 2017, 0.0);
  Calls().push_back("inner command left " + std::to_string(Settings->UndoTransactionCount));
  return 7;
}

TEST_F(DispatcherTest, InnerCommandClosesTheOuterGroups) {
  // This double takes the edit slot over from the fixture's edit_ until the test body ends.
  SlotDouble edit(slot::EditPathCommand, EditIssuingAnotherCommand);
  // The host's own count is compared as well as the extension's counter, since a counter of 0
  // alone wouldn't prove that the host's transactions were closed.
  const int32_t openBefore = kvTransactionManager()->numActiveTransactions();
  EXPECT_EQ(CommandHandler(14, 0, 0.0), 7);
  // Two transactions are open when the edit starts and none after the inner command, yet the outer
  // command still returns the 7 of its service.
  EXPECT_EQ(Calls(), std::vector<std::string>({"Edit 0 with 2 transactions", "inner command left 0"}));
  EXPECT_EQ(Settings->UndoTransactionCount, 0);
  EXPECT_EQ(kvTransactionManager()->numActiveTransactions(), openBefore);
  // The mask 5 picks bits 1 and 4. The result 1 means bodies on and chassis off, so the change
  // made by the inner command outlasts the closing of the groups.
  EXPECT_EQ(Settings->ActiveSystemSettings.DriveShowReportAOutlinesFlags & 5, 1);
}

// It hands out the handle 5 through the pointer. AnalyticsEndDouble records the handle it gets, so
// "End 5" proves that the dispatcher closed the same record it opened.
int32_t AnalyticsStartDouble(int32_t, int32_t, const char16_t* name, const char16_t* subName, int32_t* handle) {
  Calls().push_back("Start " + Text(name) + " " + Text(subName));
  *handle = 5;
  return 1;
}
int32_t AnalyticsEndDouble(int32_t handle) {
  Calls().push_back("End " + std::to_string(handle));
  return 1;
}

// Every way out of the dispatcher ends the usage record it started, the
// early ones included.
TEST_F(DispatcherTest, EveryExitEndsTheCommandsUsageRecord) {
  SlotDouble start(slot::LogDesktopAnalyticsCommandStart, AnalyticsStartDouble);
  SlotDouble end(slot::LogDesktopAnalyticsCommandEnd, AnalyticsEndDouble);
  const struct {
    const char* Case;
    // The lambdas capture nothing, so they convert to plain function pointers; they reach the
    // drawing's settings through the argument and the others through the global Settings.
    void (*Prepare)(DrawingSettings*);
  } cases[] = {
      {"run mode 1", [](DrawingSettings*) { Settings->RunMode = 1; }},
      {"console host", [](DrawingSettings*) { Settings->ConsoleHost = 1; }},
      {"read-only drawing", [](DrawingSettings* s) { s->ReadOnly = 1; }},
      {"record busy", [](DrawingSettings*) { Settings->RecordBusy = 1; }},
      {"a drive", [](DrawingSettings*) {}},
  };
  for (const auto& c : cases) {
    Calls().clear();
    c.Prepare(settings_);
    CommandHandler(10, 1105, 0.0);
    // With a single entry front() and back() would be the same call, so two are needed before a
    // start and an end can be told apart.
    ASSERT_GE(Calls().size(), 2u) << c.Case;
    EXPECT_EQ(Calls().front(), "Start Drive DriveFollow") << c.Case;
    // The end has to be the last call, after whatever the exit itself shows. For the read-only
    // drawing the order is the start, "Box 114 none", then "End 5".
    EXPECT_EQ(Calls().back(), "End 5") << c.Case;
    // All the flags that a case may set are cleared each round. One left over could send the next
    // case out through an earlier exit than the one it names.
    Settings->RunMode = 0;
    Settings->ConsoleHost = 0;
    Settings->RecordBusy = 0;
    settings_->ReadOnly = 0;
  }
}

TEST_F(DispatcherTest, CodesHaveTheirNames) {
  EXPECT_EQ(std::u16string(CommandText(10)), u"Drive");
  // A code without a name gets a fixed text and not a null pointer, so the result can go straight
  // into a string.
  EXPECT_EQ(std::u16string(CommandText(99)), u"Unknown Command");
  EXPECT_EQ(std::u16string(SubCommandText(1105)), u"DriveFollow");
  EXPECT_EQ(std::u16string(SubCommandText(7035)), u"JoinParkingRowSelect");
  EXPECT_EQ(std::u16string(SubCommandText(3)), u"Unknown Sub-Command");
}

// Every code the event log and the usage analytics name, each with its own
// name: a code one off names another command, or none, in every report.
struct CodeNameRow {
  int32_t Code;
  const char16_t* Name;
};

// This is a plain TEST and not a fixture test, because the names are looked up without a drawing
// or any doubles.
TEST(CommandNames, EveryMainCodeHasItsName) {
  const CodeNameRow rows[] = {
      {-11, u"VideoTutorial"}, {-6, u"Help"}, {-5, u"Wintora"}, {-4, u"Settings"}, {-3, u"ShowAbout"}, {0, u"None"},
      {10, u"Drive"}, {11, u"Library"}, {12, u"Position"}, {13, u"Report"}, {14, u"PathEdit"}, {15, u"PurgeDrawing"},
      {16, u"ImportData"}, {17, u"ExportData"}, {20, u"Introduction"}, {21, u"RepaireSwepton"},
      {22, u"DrawingProperties"}, {23, u"ShowSweptonToolbar"}, {24, u"Audit"}, {25, u"ShowSweptonRibbon"},
      {40, u"SweptonEntityCommand"}, {50, u"Roundabout"}, {60, u"BoardingBridges"}, {70, u"ParkingLayout"},
  };
  // The table must have as many rows as there are names, so a main code that is added without a
  // row here stops the build.
  static_assert(std::size(rows) == kMainCodeNameCount);
  for (const CodeNameRow& row : rows)
    EXPECT_EQ(Text(CommandText(row.Code)), Text(row.Name)) << "main code " << row.Code;
  // Most of these codes lie right beside a named one, such as 18 after 17 or 26 after 25, where a
  // range check that is off by one would give a wrong name.
  for (const int32_t unnamed : {-12, -10, -7, -2, -1, 1, 9, 18, 26, 30, 51, 61, 71})
    EXPECT_EQ(Text(CommandText(unnamed)), "Unknown Command") << "main code " << unnamed;
}

TEST(CommandNames, EverySubCodeHasItsName) {
  const CodeNameRow rows[] = {
      {0, u"None"}, {1, u"Exit"}, {2, u"Cancel"}, {101, u"DrawingSetup"}, {102, u"SystemSetup"},
      {103, u"AnimateSetup"}, {104, u"RoundaboutSettings"}, {105, u"RoundaboutStyle"}, {1000, u"LibraryProperties"},
      {1100, u"DriveClick"}, {1101, u"DriveBearing"}, {1102, u"DriveClassic"}, {1103, u"DriveClassicUndo"},
      {1104, u"DriveScript"}, {1105, u"DriveFollow"}, {1106, u"DriveTemplates"}, {1107, u"DriveClickUndo"},
      {1108, u"DriveClickAdjust"}, {1109, u"DriveBearingAdjust"}, {1110, u"DriveScriptEdit"}, {1111, u"DriveGuided"},
      {1112, u"DrivePark"}, {1113, u"DriveTemplatesPosition"}, {1114, u"DriveVerticalClearance"},
      {1115, u"DriveBearingAnglePick"}, {1308, u"PositionStartOfPath"}, {1309, u"PositionEndOfPath"},
      {1310, u"PositionPointOnPath"}, {1319, u"PositionStartOfSection"}, {1350, u"ScriptLoadDefaults"},
      {1351, u"ScriptComment"}, {1352, u"ScriptMove"}, {1353, u"ScriptNewPath"}, {1354, u"ScriptNewVehicle"},
      {1355, u"ScriptRun"}, {1356, u"ScriptEcho"}, {1357, u"ScriptSetUnits"}, {1400, u"ChangeDefaultVehicle"},
      {1401, u"SelectVehicleOnly"}, {2000, u"Undo"}, {2001, u"SelectPath"}, {2002, u"NewPath"}, {2005, u"Redraw"},
      {2006, u"Reports"}, {2007, u"Model"}, {2008, u"Animate"}, {2010, u"ZoomIn"}, {2011, u"ZoomOut"},
      {2012, u"AutoPan"}, {2013, u"AutoRotate"}, {2014, u"RotateLeft"}, {2015, u"RotateRight"}, {2016, u"RotateZero"},
      {2017, u"ShowBodies"}, {2018, u"ShowChassis"}, {2019, u"ShowAll"}, {2020, u"ReportBodyPosition"},
      {2021, u"ReportChassisPosition"}, {2022, u"ReportSymbolPosition"}, {2023, u"ReportProfilePosition"},
      {2024, u"ReportProfileSize"}, {2025, u"ReportProfileRotation"}, {2026, u"InsertProfile"},
      {2027, u"SettingsWizard"}, {2029, u"ReportGraphPosition"}, {2030, u"ReportGraphSize"},
      {2031, u"ReportGraphRotation"}, {2032, u"InsertGraph"}, {2040, u"InitialLocation"},
      {2041, u"InitialArticulation"}, {2042, u"InitialArticulationAngle"}, {2043, u"InitialSteering"},
      {2044, u"InitialHeading"}, {2056, u"PurgeDrawing"}, {2058, u"ImportData"}, {2059, u"ExportData"},
      {2060, u"TrimToStart"}, {2061, u"TrimToEnd"}, {2062, u"PathExtract"}, {2063, u"PlaceOutline"},
      {2070, u"PathEditStretch"}, {2071, u"PathEditStretchEndPoint"}, {2080, u"ComplexAnimation"},
      {2090, u"ReportGroundProfile"}, {2091, u"ReportGroundProfileAPoint"}, {2092, u"ReportGroundProfileBPoint"},
      {2093, u"ReportGroundProfilePosition"}, {2094, u"ReportGroundProfileSize"},
      {2095, u"ReportGroundProfileRotation"}, {2100, u"ReportGroundConflict"}, {4010, u"Copy"}, {4011, u"CopyEndPt"},
      {4020, u"Delete"}, {4030, u"Explode"}, {4040, u"GripEdit"}, {4041, u"GripEditSelectGrip"},
      {4042, u"GripEditMoveGrip"}, {4050, u"Move"}, {4051, u"MoveBasePt"}, {4052, u"MoveEndPt"}, {4060, u"Properties"},
      {4070, u"ReportWizard"}, {4080, u"Rotate"}, {4081, u"RotateBasePt"}, {4082, u"RotateEndPt"},
      {5001, u"RoundaboutStandardExplorer"}, {5004, u"RoundaboutCreate"}, {5005, u"RoundaboutCreateAddRoad"},
      {5006, u"RoundaboutEdit"}, {5007, u"RoundaboutReport"}, {5010, u"RoundaboutAddApproach"},
      {5012, u"RoundaboutRemoveApproach"}, {5013, u"RoundaboutAddCrosswalk"}, {5015, u"RoundaboutRemoveCrosswalk"},
      {5022, u"RoundaboutAddRumbleStrips"}, {5023, u"RoundaboutAddRumbleStripsEndPoint"},
      {5024, u"RoundaboutRemoveRumbleStrips"}, {5025, u"RoundaboutAddSplitterIsland"},
      {5026, u"RoundaboutRemoveSplitterIsland"}, {5027, u"RoundaboutAddSpeedStriping"},
      {5028, u"RoundaboutAddSpeedStripingEndPoint"}, {5029, u"RoundaboutRemoveSpeedStriping"},
      {5030, u"RoundaboutRefresh"}, {5031, u"RoundaboutPreviousRegion"}, {5032, u"RoundaboutNextRegion"},
      {5033, u"RoundaboutPreviousSightline"}, {5034, u"RoundaboutNextSightline"}, {5035, u"RoundaboutAddSlipLane"},
      {5036, u"RoundaboutRemoveSlipLane"}, {6000, u"BoardingBridgeExplorer"}, {6001, u"BoardingBridgeReport"},
      {6002, u"BoardingBridgeWizard"}, {6003, u"BoardingBridgeNewStand"}, {6004, u"BoardingBridgeEditStand"},
      {6005, u"BoardingBridgeNewStandLine"}, {6006, u"BoardingBridgeNewStandLineEndPt"},
      {6007, u"BoardingBridgePickStandLine"}, {6008, u"BoardingBridgeDeleteStandLine"},
      {6009, u"BoardingBridgeNewStopLine"}, {6010, u"BoardingBridgeDeleteStopLine"}, {6011, u"BoardingBridgeNew"},
      {6012, u"BoardingBridgeEdit"}, {6013, u"BoardingBridgeDelete"}, {6014, u"BoardingBridgeDockAircraft"},
      {6015, u"BoardingBridgeUndockAircraft"}, {6016, u"BoardingBridgeNewServicePoint"},
      {6017, u"BoardingBridgeDeleteServicePoint"}, {6088, u"BoardingBridgeDeleteStand"},
      {7001, u"ParkingStandardExplorer"}, {7002, u"ParkingReport"}, {7003, u"CreateParkingRow"},
      {7004, u"CreateParallelParkingRow"}, {7005, u"CreateAccessRoad"}, {7006, u"CreateAccessRoadFromLine"},
      {7007, u"EditParkingRow"}, {7008, u"EditParkingBay"}, {7009, u"EditParkingIsland"}, {7010, u"ExtendParkingRow"},
      {7011, u"AddParkingRowVertex"}, {7012, u"JoinParkingRow"}, {7020, u"CreateParkingRowStartPt"},
      {7021, u"CreateParkingRowNextPt"}, {7022, u"CreateParkingRowOffsetDistance"},
      {7023, u"CreateParkingRowBaySides"}, {7024, u"CreateParkingRowParallelPickObject"},
      {7025, u"ExtendParkingRowBasePt"}, {7026, u"ExtendParkingRowEndPt"}, {7027, u"AddParkingRowVertexBasePt"},
      {7028, u"AddParkingRowVertexEndPt"}, {7029, u"CreateAccessRoadStartPt"}, {7030, u"CreateAccessRoadNextPt"},
      {7031, u"EditParkingIslandSelect"}, {7032, u"EditParkingIslandCopyToSelect"}, {7033, u"EditParkingBaySelect"},
      {7034, u"EditParkingBayCopyToSelect"}, {7035, u"JoinParkingRowSelect"},
  };
  // As with the main codes, a new sub-code name needs its row in this table before the test
  // compiles again.
  static_assert(std::size(rows) == kSubCodeNameCount);
  for (const CodeNameRow& row : rows)
    EXPECT_EQ(Text(SubCommandText(row.Code)), Text(row.Name)) << "sub-code " << row.Code;
  // The numbers come from the gaps and edges of the table: 2028 lies between 2027 and 2029, 7013
  // follows 7012, and 6087 comes just before 6088, which stands apart from 6017.
  for (const int32_t unnamed : {-1, 3, 100, 106, 1099, 1116, 1349, 1358, 1402, 2003, 2009, 2028, 2101, 4069, 4083,
                                5000, 5002, 5037, 5999, 6018, 6087, 7000, 7013, 7036})
    EXPECT_EQ(Text(SubCommandText(unnamed)), "Unknown Sub-Command") << "sub-code " << unnamed;
}

}  // namespace

namespace {

// What the stand command's double does to the drawing's pools.
std::function<void(DrawingSettings*)>& PoolChange() {
  // A double is a plain function and can't capture anything, so the test leaves the change to make
  // in this static object. Returning it by reference lets the test assign to it and the double
  // call it.
  static std::function<void(DrawingSettings*)> change;
  return change;
}
// It stands for a command that alters a pool while it runs. The dispatcher can only notice such a
// change by looking at the pools again after the service returns.
int32_t ExplorerDouble(DrawingSettings* settings, int32_t, int32_t*, BoardingBridgeDefinition**) {
  // Calling an empty std::function throws, so the double first asks whether a change has been set.
  if (PoolChange()) PoolChange()(settings);
  return 1;
}
int32_t WriteSettingsDouble(DrawingSettings* settings) {
  // The mark is recorded as it stands during the write: "Write modified 1" shows that the
  // dispatcher sets it before it saves.
  Calls().push_back("Write modified " + std::to_string(settings->SettingsModified));
  return 1;
}

// A command that changed one of the drawing's four library pools has the
// drawing's settings marked modified and written, so that the change is
// saved with the drawing; one that changed nothing leaves them alone.
TEST_F(DispatcherTest, AChangedLibraryPoolMarksTheDrawingsSettings) {
  // The changes below dereference the pools without a check, so a missing pool has to end the test
  // here.
  ASSERT_NE(settings_->VehiclePool, nullptr);
  ASSERT_NE(settings_->ParkingStandardPool, nullptr);
  ASSERT_NE(settings_->JunctionStandardPool, nullptr);
  ASSERT_NE(settings_->BoardingBridgePool, nullptr);
  SlotDouble explorer(slot::BoardingBridgeExplorer, ExplorerDouble);
  SlotDouble write(slot::WriteDrawingSettingsToDrawing, WriteSettingsDouble);
  // Four cases raise a counter and one only sets the bridge pool's flag, because either sign has
  // to count as a change. The "nothing" case proves that the command by itself doesn't cause a
  // write.
  const struct {
    const char* Name;
    std::function<void(DrawingSettings*)> Change;
    bool Written;
  } cases[] = {
      {"nothing", [](DrawingSettings*) {}, false},
      {"vehicles", [](DrawingSettings* s) { ++s->VehiclePool->CurrentIDCounter; }, true},
      {"parking standards", [](DrawingSettings* s) { ++s->ParkingStandardPool->IDCounter; }, true},
      {"junction standards", [](DrawingSettings* s) { ++s->JunctionStandardPool->IDCounter; }, true},
      {"boarding bridges", [](DrawingSettings* s) { ++s->BoardingBridgePool->CurrentIDCounter; }, true},
      {"boarding bridges flagged", [](DrawingSettings* s) { s->BoardingBridgePool->Modified = 1; }, true},
  };
  for (const auto& c : cases) {
    // WriteSettingsDouble leaves the mark set, so it is cleared before each case; otherwise the
    // case before would already have marked the settings.
    settings_->SettingsModified = 0;
    settings_->BoardingBridgePool->Modified = 0;
    PoolChange() = c.Change;
    Calls().clear();
    // Main code 60 with 6000 leads straight to ExplorerDouble, and the 1 is that double's answer,
    // which the saving afterwards must not replace.
    EXPECT_EQ(CommandHandler(60, 6000, 0.0), 1) << c.Name;
    EXPECT_EQ(Calls(), c.Written ? std::vector<std::string>{"Write modified 1"} : std::vector<std::string>{})
        << c.Name;
  }
  // The static object outlives the test, so it is emptied to keep the last change from running in
  // a later one.
  PoolChange() = nullptr;
  settings_->BoardingBridgePool->Modified = 0;
  settings_->SettingsModified = 0;
}

// The modified flag of any of the four pools, set by the command with no
// counter changed, has the drawing's settings marked and written too.
TEST_F(DispatcherTest, AFlaggedLibraryPoolMarksTheDrawingsSettings) {
  ASSERT_NE(settings_->VehiclePool, nullptr);
  ASSERT_NE(settings_->ParkingStandardPool, nullptr);
  ASSERT_NE(settings_->JunctionStandardPool, nullptr);
  ASSERT_NE(settings_->BoardingBridgePool, nullptr);
  SlotDouble explorer(slot::BoardingBridgeExplorer, ExplorerDouble);
  SlotDouble write(slot::WriteDrawingSettingsToDrawing, WriteSettingsDouble);
  // It clears the mark on the settings together with the flags of all four pools, so that each
  // case begins with nothing marked and the one flag it sets is the only reason to write.
  const auto clearFlags = [](DrawingSettings* s) {
    s->SettingsModified = 0;
    s->VehiclePool->Modified = 0;
    s->ParkingStandardPool->Modified = 0;
    s->JunctionStandardPool->Modified = 0;
    s->BoardingBridgePool->Modified = 0;
  };
  const struct {
    const char* Name;
    std::function<void(DrawingSettings*)> Change;
  } cases[] = {
      {"vehicles", [](DrawingSettings* s) { s->VehiclePool->Modified = 1; }},
      {"parking standards", [](DrawingSettings* s) { s->ParkingStandardPool->Modified = 1; }},
      {"junction standards", [](DrawingSettings* s) { s->JunctionStandardPool->Modified = 1; }},
      {"boarding bridges", [](DrawingSettings* s) { s->BoardingBridgePool->Modified = 1; }},
  };
  for (const auto& c : cases) {
    clearFlags(settings_);
    PoolChange() = c.Change;
    Calls().clear();
    EXPECT_EQ(CommandHandler(60, 6000, 0.0), 1) << c.Name;
    // Exactly one write is expected, with the mark already set. The counters are untouched here,
    // so the flag alone has to bring it about.
    EXPECT_EQ(Calls(), std::vector<std::string>{"Write modified 1"}) << c.Name;
  }
  PoolChange() = nullptr;
  clearFlags(settings_);
}

// A menu update asked for during a command waits while the host runs
// without menus (a console host, or one started with "-pl"); otherwise the
// command's close serves it and clears the request.
TEST_F(DispatcherTest, AMenuRequestWaitsWhileTheHostHasNoMenus) {
  // Each of the two conditions is tried alone, which shows that either is enough to hold the
  // request back. Only the last case, with both off, ends with the request cleared.
  const struct {
    const char* Name;
    int32_t Console, PlSwitch;
    int32_t PendingAfter;
  } cases[] = {{"console host", 1, 0, 1}, {"started with -pl", 0, 1, 1}, {"interactive host", 0, 0, 0}};
  for (const auto& c : cases) {
    Settings->ConsoleHost = c.Console;
    Settings->CommandLinePLSwitch = c.PlSwitch;
    Settings->MenuUpdatePending = 1;
    // The code has no branch, and the console host refuses the command altogether, so the request
    // is dealt with at the close whether or not a service ran.
    CommandHandler(12, 0, 0.0);
    EXPECT_EQ(Settings->MenuUpdatePending, c.PendingAfter) << c.Name;
  }
  Settings->ConsoleHost = 0;
  Settings->CommandLinePLSwitch = 0;
  Settings->MenuUpdatePending = 0;
}

// The four drive commands that run as host commands are typed into the
// current document's command line, each followed by a blank; the
// dispatcher itself runs nothing for them.
TEST_F(DispatcherTest, EachTypedDriveCommandGoesToTheCommandLineWithItsBlank) {
  // The typed names differ from the names in the sub-code table: 1100 is DriveClick there but
  // typed as DriveAuto, and 1102 is DriveClassic but typed as DriveManual.
  const struct {
    int32_t Sub;
    const char16_t* Typed;
  } cases[] = {{1100, u"_lndcDriveAuto "},
               {1105, u"_lndcDriveFollow "},
               {1111, u"_lndcDriveGuided "},
               {1102, u"_lndcDriveManual "}};
  for (const auto& c : cases) {
    // The queue keeps the line of the pass before, so it is emptied first and the size of one
    // counts this command's line only.
    kovex::ScriptLines().clear();
    Calls().clear();
    // The 1 comes from the typing itself. DriveDouble, which would answer 7, isn't called.
    EXPECT_EQ(ExecuteSweptonCommandInHost(10, c.Sub), 1) << c.Sub;
    ASSERT_EQ(kovex::ScriptLines().size(), 1u) << c.Sub;
    EXPECT_EQ(kovex::ScriptLines().front(), c.Typed) << c.Sub;
    EXPECT_TRUE(Calls().empty()) << c.Sub;
  }
  kovex::ScriptLines().clear();
}

// The branches of the main codes, each with the service it starts, what it
// passes and whether it runs in an undo group; a code without a branch
// starts nothing and gives -10.
std::string Group() { return Settings->UndoTransactionCount > 0 ? " in group" : " alone"; }
// Group() is evaluated inside the double, so the record shows whether a transaction was open while
// the service ran. The answer 5 differs from the 1 and 7 of the fixture's doubles, which lets the
// test follow it back to the caller.
int32_t ConfigureDouble(int32_t page) {
  Calls().push_back("Configure " + std::to_string(page) + Group());
  return 5;
}
int32_t SettingsWizardDouble(PathHeader* path) {
  Calls().push_back(std::string("SettingsWizard ") + (path ? "path" : "none") + Group());
  return 5;
}
int32_t ReportWizardDouble(PathHeader* path) {
  Calls().push_back(std::string("ReportWizard ") + (path ? "path" : "none") + Group());
  return 5;
}
int32_t DrawingPropertiesDouble(DrawingSettings* settings) {
  Calls().push_back(std::string("DrawingProperties ") + (settings ? "settings" : "none") + Group());
  return 5;
}
int32_t LibraryDouble(int32_t sub) {
  Calls().push_back("Library " + std::to_string(sub) + Group());
  return 5;
}
int32_t ImportDouble(DrawingSettings* settings) {
  Calls().push_back(std::string("Import ") + (settings ? "settings" : "none") + Group());
  return 5;
}
int32_t ExportDouble(DrawingSettings* settings, PathHeader* path) {
  Calls().push_back(std::string("Export ") + (settings ? "settings " : "none ") + (path ? "path" : "none") + Group());
  return 5;
}
// The sub-code arrives by pointer. It is written as its value, or as -1 when no pointer was
// passed, so that a null one shows in the record and isn't dereferenced.
int32_t ParkingExplorerDouble(DrawingSettings*, int32_t mode, int32_t* sub, void* standard) {
  Calls().push_back("ParkingExplorer " + std::to_string(mode) + " " + std::to_string(sub ? *sub : -1) +
                    (standard ? " standard" : " none") + Group());
  return 5;
}
int32_t BayCountDouble() {
  Calls().push_back("BayCount" + Group());
  return 5;
}
int32_t ParkingRowDouble(DrawingSettings* settings, CorvaldCadEntity* row, int32_t sub, void* standard) {
  Calls().push_back("ParkingRow " + std::string(settings ? "settings " : "none ") + (row ? "row " : "none ") +
                    std::to_string(sub) + (standard ? " standard" : " none") + Group());
  return 5;
}
// The word "chosen" only means that the caller gave a place for a result. The double stores
// nothing there, so it doesn't tell whether a bridge was picked.
int32_t BridgeExplorerDouble(DrawingSettings*, int32_t choose, int32_t* sub, BoardingBridgeDefinition** chosen) {
  Calls().push_back("BridgeExplorer " + std::to_string(choose) + " " + std::to_string(sub ? *sub : -1) +
                    (chosen ? " chosen" : " none") + Group());
  return 5;
}
int32_t StandReportDouble() {
  Calls().push_back("StandReport" + Group());
  return 5;
}
// The last two numbers are the read-only and the new flag, in that order: "none 0 1" means no
// existing definition, editable and new.
int32_t BridgeWizardDouble(void* definition, int32_t readOnly, int32_t isNew) {
  Calls().push_back(std::string("BridgeWizard ") + (definition ? "definition " : "none ") + std::to_string(readOnly) +
                    " " + std::to_string(isNew) + Group());
  return 5;
}
int32_t StandDouble(DrawingSettings* settings, AirportStand* stand, int32_t sub, BoardingBridgeDefinition* definition) {
  Calls().push_back("Stand " + std::string(settings ? "settings " : "none ") + (stand ? "stand " : "none ") +
                    std::to_string(sub) + (definition ? " definition" : " none") + Group());
  return 5;
}
int32_t JunctionDouble(DrawingSettings* settings, int32_t sub, JunctionStandard* standard) {
  Calls().push_back("Junction " + std::string(settings ? "settings " : "none ") + std::to_string(sub) +
                    (standard ? " standard" : " none") + Group());
  return 5;
}
// The mark is cleared once it has been recorded, unlike in WriteSettingsDouble, so a later look at
// it in the same command finds nothing more to save.
int32_t WriteAndClearDouble(DrawingSettings* settings) {
  Calls().push_back("Write modified " + std::to_string(settings->SettingsModified));
  settings->SettingsModified = 0;
  return 1;
}

TEST_F(DispatcherTest, EachMainCodeStartsItsOwnServiceWithWhatItPasses) {
  SlotDouble configure(slot::ConfigureWintora, ConfigureDouble);
  SlotDouble settingsWizard(slot::SettingsWizard, SettingsWizardDouble);
  SlotDouble reportWizard(slot::ReportWizard, ReportWizardDouble);
  SlotDouble properties(slot::DrawingProperties, DrawingPropertiesDouble);
  SlotDouble library(slot::LibraryMaintance, LibraryDouble);
  SlotDouble import(slot::HandleImportCommand, ImportDouble);
  SlotDouble exportData(slot::HandleExportCommand, ExportDouble);
  SlotDouble parkingExplorer(slot::ParkingLayoutExplorer, ParkingExplorerDouble);
  SlotDouble bayCount(slot::ShowParkingBayCountReportDialog, BayCountDouble);
  SlotDouble parkingRow(slot::StartParkingRowCommand, ParkingRowDouble);
  SlotDouble bridgeExplorer(slot::BoardingBridgeExplorer, BridgeExplorerDouble);
  SlotDouble standReport(slot::ShowPBBReportDialog, StandReportDouble);
  SlotDouble bridgeWizard(slot::BoardingBridgeWizard, BridgeWizardDouble);
  SlotDouble stand(slot::StartBoardingBridgeCommand, StandDouble);
  SlotDouble junction(slot::StartJunctionDesignCommand, JunctionDouble);
  SlotDouble write(slot::WriteDrawingSettingsToDrawing, WriteAndClearDouble);
  // The rows with main code -4 expect the settings to be marked and written before the service
  // starts, while the others expect no write. Under main code 50 the pages 104 and 105 run without
  // a group, but 5004 runs in one, so the group depends on the sub-code there.
  const struct {
    int32_t Main, Sub;
    int32_t Result;
    std::vector<std::string> Runs;
  } cases[] = {
      {-4, 101, 5, {"Write modified 1", "Configure 101 in group"}},
      {-4, 102, 5, {"Write modified 1", "Configure 102 in group"}},
      {-4, 2027, 5, {"Write modified 1", "SettingsWizard none in group"}},
      {-4, 4070, 5, {"Write modified 1", "ReportWizard none in group"}},
      {22, 0, 5, {"DrawingProperties settings in group"}},
      {11, 1000, 5, {"Library 1000 in group"}},
      {16, 0, 5, {"Import settings in group"}},
      {17, 0, 5, {"Export settings none in group"}},
      {70, 7001, 5, {"ParkingExplorer 0 7001 none in group"}},
      {70, 7002, 5, {"BayCount in group"}},
      {70, 7003, 5, {"ParkingRow settings none 7003 none in group"}},
      {60, 6000, 5, {"BridgeExplorer 0 6000 none in group"}},
      {60, 6001, 5, {"StandReport in group"}},
      {60, 6002, 5, {"BridgeWizard none 0 1 in group"}},
      {60, 6003, 5, {"Stand settings none 6003 none in group"}},
      {50, 104, 5, {"Configure 104 alone"}},
      {50, 105, 5, {"Configure 105 alone"}},
      {50, 5004, 5, {"Junction settings 5004 none in group"}},
      {0, 0, kNoBranchRan, {}},
      {12, 0, kNoBranchRan, {}},
  };
  for (const auto& c : cases) {
    Calls().clear();
    // Starting from 0 shows that the mark in "Write modified 1" was set by the command itself and
    // wasn't left by the row before.
    settings_->SettingsModified = 0;
    EXPECT_EQ(CommandHandler(c.Main, c.Sub, 0.0), c.Result) << c.Main << " " << c.Sub;
    // The whole list is compared, so a second service, a wrong order or a missing undo group fails
    // the row as well as a wrong argument.
    EXPECT_EQ(Calls(), c.Runs) << c.Main << " " << c.Sub;
  }
}

// The pre-command check: a busy record refuses with its warning and looks
// at nothing else; otherwise the working drawing's space is noted, 0 for
// model space (tile mode on), 1 for paper space.
TEST_F(DispatcherTest, ThePreCheckRefusesABusyRecordAndNotesTheSpace) {
  Settings->RecordBusy = 1;
  // The value 7 is neither of the two that the check writes, so finding it unchanged proves that
  // the refusal came before the space was noted.
  Settings->InPaperSpace = 7;
  EXPECT_EQ(PreCommandHostEnviromentCheck(), -1);
  EXPECT_EQ(Calls(), std::vector<std::string>({"Box 41745 none"}));
  EXPECT_EQ(Settings->InPaperSpace, 7);
  Settings->RecordBusy = 0;
  // Model space is tried again after paper space to show that the field goes back from 1 to 0 and
  // isn't merely left at its first value.
  const struct {
    bool TileMode;
    int32_t InPaperSpace;
  } cases[] = {{true, 0}, {false, 1}, {true, 0}};
  for (const auto& c : cases) {
    kvdbWorkingDatabase()->setTilemode(c.TileMode);
    EXPECT_EQ(PreCommandHostEnviromentCheck(), 1);
    EXPECT_EQ(Settings->InPaperSpace, c.InPaperSpace) << c.TileMode;
  }
}

// The commands the dispatcher settles before the main-code branches: the
// design check (24) after both checks, in an undo group; the repair (21)
// with the recovery's result; the getting-started page (20, or -5 while
// the page is switched on) with the menu loaded unless the host is product
// 5; the main command (-5) loading the menu at its close; the template
// wizard (10, 1106) with its tutor page.
int32_t AuditDouble(DrawingSettings* settings) {
  // The group is part of this record because the design check has to run inside one; the doubles
  // that follow don't note it.
  Calls().push_back(std::string("Audit ") + (settings ? "settings" : "none") + Group());
  return 5;
}
// It answers 6, which no other double here does, so the result of the repair command can only have
// come from the recovery.
int32_t RecoverDouble(DrawingSettings* settings) {
  Calls().push_back(std::string("Recover ") + (settings ? "settings" : "none"));
  return 6;
}
// The 2 it answers appears in none of the expected results: the introduction still gives -10, so
// the page's answer isn't passed on.
int32_t GettingStartedDouble() {
  Calls().push_back("GettingStarted");
  return 2;
}
// Its 8 becomes the result of the main command, which loads the menu at its close. When the menu
// is loaded for the introduction, the result stays -10.
int32_t LoadMenuDouble() {
  Calls().push_back("LoadMenu");
  return 8;
}
int32_t TutorDouble(WindowHandle, int32_t page) {
  Calls().push_back("Tutor " + std::to_string(page));
  return 1;
}

TEST_F(DispatcherTest, TheCommandsBeforeTheBranchesRunTheirOwnServices) {
  SlotDouble audit(slot::StartAuditCommand, AuditDouble);
  SlotDouble recover(slot::RecoverAllPathsLayersAndLinetypes, RecoverDouble);
  SlotDouble gettingStarted(slot::ShowGettingStartedDialog, GettingStartedDouble);
  SlotDouble menu(slot::LoadCADMenu, LoadMenuDouble);
  SlotDouble tutor(slot::ShowTutorPage, TutorDouble);
  // The product code and the dialog flags belong to the shared settings, so they are kept here and
  // put back after the last case.
  const int32_t product = Settings->HostProductCode;
  const int32_t dialogs = Settings->ActiveSystemSettings.ShowDialogs;
  // With the page switched on (128), the main command loads the menu twice: once along with the
  // page and once at its own close. On product 5 the first load is left out and the second stays,
  // so "LoadMenu" appears once.
  const struct {
    const char* Name;
    int32_t Main, Sub;
    int32_t Product, Dialogs;
    int32_t Result;
    std::vector<std::string> Runs;
  } cases[] = {
      {"design check", 24, 0, 1, 0, 5, {"Audit settings in group"}},
      {"repair", 21, 0, 1, 0, 6, {"Recover settings"}},
      {"introduction", 20, 0, 1, 0, kNoBranchRan, {"GettingStarted", "LoadMenu"}},
      {"introduction, product 5", 20, 0, 5, 0, kNoBranchRan, {"GettingStarted"}},
      {"main command", -5, 0, 1, 0, 8, {"LoadMenu"}},
      {"main command, page on", -5, 0, 1, 128, 8, {"GettingStarted", "LoadMenu", "LoadMenu"}},
      {"main command, page on, product 5", -5, 0, 5, 128, 8, {"GettingStarted", "LoadMenu"}},
      {"template wizard", 10, 1106, 1, 0, 4, {"TemplateWizard", "Tutor 1106"}},
  };
  for (const auto& c : cases) {
    // GoogleTest adds the name of the case to each failure in this scope, so the expectations
    // below don't have to print it.
    SCOPED_TRACE(c.Name);
    Settings->HostProductCode = c.Product;
    Settings->ActiveSystemSettings.ShowDialogs = c.Dialogs;
    Calls().clear();
    EXPECT_EQ(CommandHandler(c.Main, c.Sub, 0.0), c.Result);
    EXPECT_EQ(Calls(), c.Runs);
  }
  Settings->HostProductCode = product;
  Settings->ActiveSystemSettings.ShowDialogs = dialogs;
}

// The drawing check fills the drawing's name and full path from the host's
// DWGNAME and DWGPREFIX before any command runs.
TEST_F(DispatcherTest, TheDrawingCheckTakesTheDrawingsNameAndFullPath) {
  OpenExampleDrawing("road.dxf");
  EXPECT_EQ(CommandHandler(12, 0, 0.0), kNoBranchRan);
  // The example drawing has become the current one, so its settings are fetched anew; settings_
  // still points to those of the drawing from SetUp.
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  ASSERT_NE(settings, nullptr);
  // The name is stored without its folder; the full path is kept in a field of its own, checked
  // below.
  EXPECT_EQ(std::u16string(settings->DrawingFileName), u"road.dxf");
  const std::filesystem::path expected = std::filesystem::path(PATHORA_EXAMPLE_ROOT) / "Documents/Pathora/road.dxf";
  // Both sides are compared as normalized paths, so a doubled separator or a "." part in the
  // host's prefix makes no difference. lexically_normal works on the text alone and doesn't look
  // at the disk.
  EXPECT_EQ(std::filesystem::path(platform::Utf16ToUtf8(settings->DrawingFilePath)).lexically_normal(),
            expected.lexically_normal());
}

}  // namespace

}  // namespace host_dispatcher_test
}  // namespace
