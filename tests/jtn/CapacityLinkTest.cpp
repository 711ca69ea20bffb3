// The junction side of the capacity-program link: the resynchronisation
// command with its questions and its 10-second guard, sends at the end of a
// command, the drawing's data file on open, save and close, and what the
// drawing-open step does to the junctions. The link module's slots are
// recording doubles.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "TestSupport.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_CallRecord.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_CapacityLink.h"
#include "jtn/JTN_Standards.h"
#include "platform/dialogs.h"

namespace fs = std::filesystem;

namespace {

using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;
using testing_support::U16;

// What the doubles share with a test. The fields up to userFolder are the answers they give, which
// a test may change between calls; the vectors below are what they were asked, in the order of the
// calls.
struct Link {
  // Seconds, as the guard counts them. CreateLink narrows the value to 32 bits, so it has to stay
  // below 2,147,483,647.
  int64_t now = 2000000000;
  int32_t running = 0;
  int32_t enabled = 1;
  bool version = true;
  DrawingSettings* current = nullptr;
  std::u16string userFolder;
  std::vector<std::string> calls;
  // The three numbers each geometry send passed after the junction.
  std::vector<std::vector<int32_t>> geometryArguments;
  std::vector<std::u16string> printed;
};
// The slots take plain functions, which cannot carry a fixture with them, so the doubles reach the
// running test's Link through this pointer. They do not check it: it has to be set from SetUp
// until the last call into the engine.
Link* link = nullptr;

std::string Name(const CorvaldCadEntity* junction) {
  return junction ? "#" + std::to_string(junction->HostData.ID) : "none";
}
// Cuts each UTF-16 unit down to one char, which is right for plain ASCII only, so the paths
// compared in the call list have to be ASCII. Null gives an empty string.
std::string Narrow(const char16_t* text) {
  std::string out;
  for (; text && *text; ++text) out += static_cast<char>(*text);
  return out;
}
int64_t Now() { return link->now; }
// Notes whether a file and settings were given, not which ones. A call without a file, with option
// 1, for junction 5 and with flag 1 reads "create none 1 settings #5 1".
int32_t CreateLink(const char16_t* file, int32_t option, DrawingSettings* settings, CorvaldCadEntity* junction,
                   int32_t flag) {
  link->calls.push_back("create " + std::string(file ? "file" : "none") + " " + std::to_string(option) + " " +
                        (settings ? "settings" : "none") + " " + Name(junction) + " " + std::to_string(flag));
  // The double stamps the time of the request itself, from the test's clock, so that a later
  // request can be measured against it.
  Settings->CapacityLinkRequestTime = static_cast<int32_t>(link->now);
  return 1;
}
bool Version() { return link->version; }
int32_t Running() { return link->running; }
int32_t Enabled() { return link->enabled; }
// Goes into the same list as the geometry sends, so a test also checks that a junction's
// construction is sent before its geometry.
int32_t Construct(CorvaldCadEntity* junction, int32_t, int32_t) {
  link->calls.push_back("construct " + Name(junction));
  return 1;
}
// The three numbers are kept apart from the call text, so that the tests about which junctions are
// sent need not spell them out.
int32_t Geometry(CorvaldCadEntity* junction, int32_t a, int32_t b, int32_t c) {
  link->calls.push_back("geometry " + Name(junction));
  link->geometryArguments.push_back({a, b, c});
  return 1;
}
// Records the name and writes no file. Whatever a test finds or misses on the disk is therefore
// the work of the code under test.
int32_t SaveFile(const char16_t* file, DrawingSettings*) {
  link->calls.push_back("save " + Narrow(file));
  return 1;
}
int32_t CloseFile(const char16_t* file, DrawingSettings*) {
  link->calls.push_back("close " + Narrow(file));
  return 1;
}
int32_t FileExtension(DrawingSettings*, const char16_t*) { return 1; }
// The caller's buffer needs room for six units: copy() moves the five characters of ".ARC7" and
// adds no terminator, so the zero is written separately.
int32_t Extension(char16_t* text, int32_t* version) {
  std::u16string(u".ARC7").copy(text, 5);
  text[5] = 0;
  *version = 7;
  return 1;
}
DrawingSettings* Current() { return link->current; }
const char16_t* UserFolder() { return link->userFolder.c_str(); }
// Keeps a copy of the text, so the caller's buffer may go once the call returns.
int32_t Print(const char16_t* text) {
  link->printed.push_back(text);
  return 1;
}

class CapacityLinkTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Set before the clock is handed over, because Now reads through this pointer.
    link = &link_;
    SetCapacityLinkClock(&Now);
    drawing_ = std::make_unique<PathDrawing>();
    link_.current = drawing_->Settings();
    link_.userFolder = U16((root_.path() / "user").string());
    fs::create_directories(root_.path() / "user");
    fs::create_directories(root_.path() / "drawings");
    drawingFile_ = U16((root_.path() / "drawings" / "Site.dwg").string());
    // copy() writes no terminating zero, so the end of the path rests on the buffer being zero
    // behind it.
    drawingFile_.copy(drawing_->Settings()->DrawingFilePath, drawingFile_.size());
    MessageBoxesAllowed = true;
    // The address serves only to make the handle non-null; there is no module behind it.
    Settings->UIModule = reinterpret_cast<ModuleHandle>(this);
    StoreSlot<slot::DisplayCADText>(Settings, Print);
    StoreSlot<slot::CurrentDrawingSettingsPtr>(Settings, Current);
    StoreSlot<slot::GetMySweptonDataFolder>(Settings, UserFolder);
    // The call record outlives a single test. Without this, the count of CalculateSignage would
    // include calls from tests that ran earlier.
    ClearJunctionCallRecord();
  }
  // Kept out of SetUp so that a test can run without the link's slots; every test that expects a
  // call in link_.calls has to call this first.
  void StoreLink() {
    StoreSlot<slot::CreateArcadyLink>(Settings, CreateLink);
    StoreSlot<slot::VerifyVersionFromArcady>(Settings, Version);
    StoreSlot<slot::IsArcadyLinkRunning>(Settings, Running);
    StoreSlot<slot::IsArcadyLinkEnabled>(Settings, Enabled);
    StoreSlot<slot::SendJunctionConstruct>(Settings, Construct);
    StoreSlot<slot::SendJunctionGeometry>(Settings, Geometry);
    StoreSlot<slot::SaveArcadyFile>(Settings, SaveFile);
    StoreSlot<slot::CloseArcadyFile>(Settings, CloseFile);
    StoreSlot<slot::GetArcadyFileExtension>(Settings, FileExtension);
    StoreSlot<slot::GetActiveArcadyVersionExtension>(Settings, Extension);
  }
  // The junctions go before the drawing whose settings they were built with. The clock is taken
  // back before the pointer is cleared, as Now would otherwise read through null.
  void TearDown() override {
    junctions_.clear();
    drawing_.reset();
    SetCapacityLinkClock(nullptr);
    MessageBoxesAllowed = false;
    link = nullptr;
    EngineTest::TearDown();
  }
  // Makes a roundabout with evenly spaced arms: three arms stand at 0, 120 and 240 degrees. Bit
  // 0x1 of ArcadyFlags enables it for the link, and its number is what the call list shows, as in
  // "#5". The fixture owns it, so the pointer is good only until junctions_ is cleared.
  JunctionRoundabout* Roundabout(int32_t arms, bool enabled, int32_t number) {
    std::vector<double> degrees;
    for (int32_t i = 0; i < arms; ++i) degrees.push_back(360.0 * i / arms);
    junctions_.push_back(JunctionBuilder(drawing_->Settings()).Arms(degrees).Build());
    auto* r = AsRoundabout(junctions_.back().get());
    r->ArcadyFlags = enabled ? 0x1 : 0;
    r->HostData.ID = number;
    // Its geometry is not what these tests are about: a recalculation runs
    // only the derived products.
    r->Flags |= kJunctionCalculationDisabled;
    return r;
  }
  std::vector<std::u16string> BoxTexts() const {
    std::vector<std::u16string> texts;
    for (const auto& box : services_.boxes) texts.push_back(box.Text);
    return texts;
  }
  // rfind with position 0 looks at the very beginning of the text, so this tests for a prefix and
  // does not find the words farther on.
  bool Boxed(const std::u16string& start) const {
    for (const auto& box : services_.boxes)
      if (box.Text.rfind(start, 0) == 0) return true;
    return false;
  }
  // A reference, so that a test can set the bits beforehand and read back what the engine made of
  // them.
  int32_t& State() { return Settings->CapacityLinkState; }

  Link link_;
  std::unique_ptr<PathDrawing> drawing_;
  std::vector<OwnedJunction> junctions_;
  std::u16string drawingFile_;
};

TEST_F(CapacityLinkTest, ARoundaboutWithOneArmIsRefusedAndNothingIsSent) {
  StoreLink();
  State() = 0x1;
  JunctionRoundabout* r = Roundabout(1, true, 1);
  // The command answers 1 for a refusal too, so only the box and the empty call list tell that
  // nothing was sent.
  EXPECT_EQ(ResyncCapacityLink(drawing_->Settings(), r, 1), 1);
  ASSERT_EQ(services_.boxes.size(), 1u);
  EXPECT_TRUE(Boxed(u"The selection roundabout has less than the minimum number of arms (2)"));
  EXPECT_TRUE(link_.calls.empty());
}

TEST_F(CapacityLinkTest, ASecondRequestWithinTenSecondsIsRefusedUntilTheGuardRunsOut) {
  StoreLink();
  State() = 0x1;
  JunctionRoundabout* r = Roundabout(3, true, 5);
  EXPECT_EQ(ResyncCapacityLink(drawing_->Settings(), r, 1), 1);
  // The link is not running yet, so the roundabout itself is not sent: the command asks for a link
  // on its behalf.
  EXPECT_EQ(link_.calls, std::vector<std::string>{"create none 1 settings #5 1"});
  // A waiting request leaves marks in three places: 0x2000000 in the link state, 0x800000 on the
  // roundabout, and 0x80 with 0x20 on the drawing.
  EXPECT_NE(State() & 0x2000000, 0);
  EXPECT_NE(r->ArcadyFlags & 0x800000, 0);
  EXPECT_EQ(drawing_->Settings()->ArcadyLinkFlags & 0xA0, 0xA0);
  // Pressed again 5 s later while the first waits: refused, on screen and
  // on the command line.
  link_.now += 5;
  link_.calls.clear();
  EXPECT_EQ(ResyncCapacityLink(drawing_->Settings(), r, 1), 1);
  EXPECT_TRUE(link_.calls.empty());
  EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"Pathora is trying to connect to ARCADY"});
  EXPECT_EQ(link_.printed, std::vector<std::u16string>{u"Pathora is trying to connect to ARCADY"});
  // 11 s after the request the request is made again.
  link_.now += 6;
  // 5 + 6 = 11 s since the stamp, which is past the guard although nothing has answered the first
  // request. The test leaves open what happens at exactly 10 s.
  EXPECT_EQ(ResyncCapacityLink(drawing_->Settings(), r, 1), 1);
  EXPECT_EQ(link_.calls, std::vector<std::string>{"create none 1 settings #5 1"});
}

TEST_F(CapacityLinkTest, WithoutASelectionEveryEnabledRoundaboutIsTakenAfterAQuestion) {
  StoreLink();
  State() = 0x1;
  // Two that qualify and two that do not: number 3 is not enabled for the link and number 4 has a
  // single arm. Neither may appear among the calls below.
  Roundabout(3, true, 1);
  Roundabout(4, true, 2);
  Roundabout(3, false, 3);
  Roundabout(1, true, 4);  // too few arms
  services_.answers = {platform::IDNO};
  EXPECT_EQ(ResyncCapacityLink(drawing_->Settings(), nullptr, 0), 1);
  EXPECT_TRUE(Boxed(u"No roundabout selected.  Re-synchronize all ARCADY enabled roundabouts?"));
  EXPECT_TRUE(link_.calls.empty());
  services_.answers = {platform::IDYES};
  EXPECT_EQ(ResyncCapacityLink(drawing_->Settings(), nullptr, 0), 1);
  // One request for the whole drawing, naming no junction, however many roundabouts qualify.
  EXPECT_EQ(link_.calls, std::vector<std::string>{"create none 1 settings none 1"});
  // Running with the drawing's data file open: each is calculated and sent.
  link_.calls.clear();
  link_.running = 1;
  // Drops the bits the request above left in the state, the waiting mark among them; the clock has
  // not moved since that request.
  State() = 0x1;
  drawing_->Settings()->ArcadyOpenFiles = 1;
  services_.answers = {platform::IDYES};
  EXPECT_EQ(ResyncCapacityLink(drawing_->Settings(), nullptr, 0), 1);
  // Construction comes before geometry for each roundabout, and one roundabout is finished before
  // the next begins.
  EXPECT_EQ(link_.calls, (std::vector<std::string>{"construct #1", "geometry #1", "construct #2", "geometry #2"}));
  // Each of the two sent roundabouts is recalculated once. Signage is among the derived products,
  // so it still runs with the geometry calculation switched off.
  EXPECT_EQ(CountJunctionCalls("CalculateSignage"), 2);
  for (int32_t i : {0, 1}) {
    const auto* r = AsRoundabout(junctions_[static_cast<size_t>(i)].get());
    // A sent roundabout is marked twice, with 0x1000000 in its flags and 0x10 in its link state.
    EXPECT_EQ(r->ArcadyFlags & 0x1000000, 0x1000000) << i;
    EXPECT_EQ(r->ArcadyLinkState & 0x10, 0x10) << i;
  }
}

TEST_F(CapacityLinkTest, TheCommandAsksWhatItNeedsAndEndsOnANo) {
  StoreLink();
  // One row for each way through the questions. In the state, 0x1 is the link switched on and
  // 0x1000000 an earlier failure to connect. Rows with a yes go on to the request; a no ends the
  // command. The row with two selected has no answers, because it is refused without a question.
  struct Case {
    const char* name;
    int32_t state;
    bool enabled;
    int32_t selected;
    std::vector<int32_t> answers;
    const char16_t* box;  // the start of the last box shown
    bool created;
  } cases[] = {
      {"not enabled, no", 0x1, false, 1, {platform::IDNO}, u"Selected Roundabout 'Ring' is not enabled", false},
      {"not enabled, yes", 0x1, false, 1, {platform::IDYES}, u"Selected Roundabout 'Ring' is not enabled", true},
      {"link off, no", 0x0, true, 1, {platform::IDNO}, u"Cannot connect to ARCADY.\r\nThe data link is currently", false},
      {"link off, yes", 0x0, true, 1, {platform::IDYES}, u"Cannot connect to ARCADY.\r\nThe data link is currently", true},
      {"failed, retry", 0x1000001, true, 1, {platform::IDYES}, u"Cannot connect to ARCADY.\r\nThe data link may", true},
      {"two selected", 0x1, true, 2, {}, u"The current selection set contains more than one", false},
  };
  // Each row starts with its own junction, empty records and its own state, as a waiting mark or a
  // box from the row before would change the outcome.
  for (const Case& c : cases) {
    junctions_.clear();
    link_.calls.clear();
    services_.boxes.clear();
    State() = c.state;
    JunctionRoundabout* r = Roundabout(3, c.enabled, 9);
    CopyTosChar(__FILE__, __LINE__, &r->HostData.Title, u"Ring");
    services_.answers.assign(c.answers.begin(), c.answers.end());
    // The pointer is passed only for a single selection. With two selected it is null, and the
    // count of 2 is what keeps the command from taking this for an empty selection and offering
    // the whole drawing.
    EXPECT_EQ(ResyncCapacityLink(drawing_->Settings(), c.selected == 1 ? r : nullptr, c.selected), 1) << c.name;
    ASSERT_FALSE(services_.boxes.empty()) << c.name;
    EXPECT_EQ(services_.boxes.back().Text.rfind(c.box, 0), 0u) << c.name;
    EXPECT_EQ(!link_.calls.empty(), c.created) << c.name;
  }
  // No usable version of the program: told so, nothing asked of the link.
  junctions_.clear();
  link_.calls.clear();
  link_.version = false;
  State() = 0x1;
  // The double now reports no usable version, although the link is on and the roundabout
  // qualifies.
  EXPECT_EQ(ResyncCapacityLink(drawing_->Settings(), Roundabout(3, true, 9), 1), 1);
  EXPECT_TRUE(link_.calls.empty());
  // An empty drawing has nothing to send.
  junctions_.clear();
  services_.boxes.clear();
  // The version double still answers no here, so the message about an empty drawing does not
  // depend on a usable version.
  EXPECT_EQ(ResyncCapacityLink(drawing_->Settings(), nullptr, 0), 1);
  EXPECT_TRUE(Boxed(u"There are no roundabouts in this drawing."));
}

TEST_F(CapacityLinkTest, TheCommandEndSendsAChangedRoundaboutOnlyForItsOwnEvent) {
  StoreLink();
  JunctionRoundabout* r = Roundabout(3, true, 3);
  // Other events answer 1 as well, since having nothing to do is no failure; -1 is kept for a
  // junction that cannot be used.
  for (const int32_t event : {1, 3}) EXPECT_EQ(CapacityLinkCommandEnded(r, event), 1);
  EXPECT_TRUE(link_.calls.empty());
  EXPECT_EQ(CapacityLinkCommandEnded(r, 2), 1);
  // The running double still answers 0, so the sends at a command's end do not wait for it, unlike
  // those of the resynchronisation command.
  EXPECT_EQ(link_.calls, (std::vector<std::string>{"construct #3", "geometry #3"}));
  // The command's end sends the geometry with 0, 0, 0 after the junction.
  EXPECT_EQ(link_.geometryArguments, (std::vector<std::vector<int32_t>>{{0, 0, 0}}));
  EXPECT_EQ(r->ArcadyLinkState & 0x10, 0x10);
  EXPECT_EQ(r->ArcadyFlags & 0x1000000, 0x1000000);
  // The record is still a roundabout's but its type says otherwise. The mismatch is refused with
  // -1, as null is, and not sent.
  r->Type = 21;  // a roundabout record claiming another kind
  EXPECT_EQ(CapacityLinkCommandEnded(r, 2), -1);
  EXPECT_EQ(CapacityLinkCommandEnded(nullptr, 2), -1);
}

TEST_F(CapacityLinkTest, SavingUnderTheSameNameOverwritesAndUnderANewNameAsksFirst) {
  StoreLink();
  // The same name in another letter case: no question.
  std::u16string upper = drawingFile_;
  for (char16_t& c : upper) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  const fs::path data = root_.path() / "drawings" / "Site.ARC7";
  std::ofstream(data) << "old";
  EXPECT_EQ(CapacityLinkDrawingSavedSameName(drawing_->Settings(), drawingFile_.c_str()), 1);
  EXPECT_TRUE(services_.boxes.empty());
  ASSERT_EQ(link_.calls.size(), 1u);
  // The data file stands beside the drawing and takes its name, with the ending that the Extension
  // double gives.
  EXPECT_EQ(link_.calls[0], "save " + data.string());
  // A new name whose data file exists: said, asked; no keeps the file.
  link_.calls.clear();
  const std::u16string other = U16((root_.path() / "drawings" / "Other.dwg").string());
  const fs::path otherData = root_.path() / "drawings" / "Other.ARC7";
  std::ofstream(otherData) << "keep";
  services_.answers = {platform::IDNO};
  // A no is reported as -1, so the caller can tell that nothing was saved.
  EXPECT_EQ(CapacityLinkDrawingSavedNewName(drawing_->Settings(), other.c_str()), -1);
  ASSERT_EQ(services_.boxes.size(), 1u);
  EXPECT_EQ(services_.boxes[0].Text.rfind(u"ARCADY data file: " + U16(otherData.string()) + u" already exists.", 0), 0u);
  ASSERT_FALSE(link_.printed.empty());
  EXPECT_EQ(link_.printed.back(), u"ARCADY data file: " + U16(otherData.string()) + u" already exists");
  EXPECT_TRUE(fs::exists(otherData));
  EXPECT_TRUE(link_.calls.empty());
  // Yes: the old file goes and the link saves.
  services_.answers = {platform::IDYES};
  EXPECT_EQ(CapacityLinkDrawingSavedNewName(drawing_->Settings(), other.c_str()), 1);
  // The save double writes nothing, so the missing file shows that the engine removed the old one
  // itself before it called the link.
  EXPECT_FALSE(fs::exists(otherData));
  EXPECT_EQ(link_.calls, std::vector<std::string>{"save " + otherData.string()});
  // Closing closes the open data file once.
  link_.calls.clear();
  drawing_->Settings()->ArcadyOpenFiles = 1;
  // No name is passed, so the file to close is worked out from the drawing's own path, which SetUp
  // stored in the settings.
  EXPECT_EQ(CapacityLinkDrawingClosing(drawing_->Settings(), nullptr), 1);
  EXPECT_EQ(link_.calls, std::vector<std::string>{"close " + data.string()});
  EXPECT_EQ(drawing_->Settings()->ArcadyOpenFiles, 0);
}

TEST_F(CapacityLinkTest, AFiledFolderElsewhereIsNotUsed) {
  StoreLink();
  const fs::path elsewhere = root_.path() / "elsewhere";
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "Site.ARC7") << "theirs";
  // This is the folder filed with the drawing. It is neither the drawing's own folder nor the
  // user's data folder, and a file of the expected name already lies in it.
  CopyTosChar(__FILE__, __LINE__, &drawing_->Settings()->ArcadyFilePath, U16(elsewhere.string()).c_str());
  // A yes is queued, so a question about replacing a file would be granted; the file in the other
  // folder has to survive even then.
  services_.answers = {platform::IDYES};
  EXPECT_EQ(SaveArcadyDataFile(drawing_->Settings(), drawingFile_.c_str(), true), 1);
  EXPECT_TRUE(fs::exists(elsewhere / "Site.ARC7"));
  // The save is not given up: it falls back to the drawing's own folder, and the printed line
  // tells the user that the filed one was passed over.
  EXPECT_EQ(link_.calls, std::vector<std::string>{"save " + (root_.path() / "drawings" / "Site.ARC7").string()});
  ASSERT_EQ(link_.printed.size(), 1u);
  EXPECT_NE(link_.printed[0].find(u"is not used"), std::u16string::npos);
  // The user data folder is allowed.
  link_.calls.clear();
  CopyTosChar(__FILE__, __LINE__, &drawing_->Settings()->ArcadyFilePath, link_.userFolder.c_str());
  EXPECT_EQ(SaveArcadyDataFile(drawing_->Settings(), drawingFile_.c_str(), false), 1);
  EXPECT_EQ(link_.calls, std::vector<std::string>{"save " + (root_.path() / "user" / "Site.ARC7").string()});
  // A drawing name that is no plain name gives no file, and nothing is saved.
  EXPECT_EQ(CapacityDataFileName(drawing_->Settings(), u"/x/..", nullptr), u"");
  link_.calls.clear();
  EXPECT_EQ(SaveArcadyDataFile(drawing_->Settings(), u"/x/..", false), -1);
  EXPECT_TRUE(link_.calls.empty());
}

TEST_F(CapacityLinkTest, OpeningAttachesPoolStandardsAppliesOptionTreesAndAsksForTheLink) {
  StoreLink();
  // The drawing's own pool is set aside here and put back at the end, so that the one made by this
  // test can be dropped.
  LibraryStandardFile* const kept = drawing_->Settings()->JunctionStandardPool;
  LibraryStandardFile* pool = NewJunctionStandardFile(drawing_->Settings(), u"Pool");
  drawing_->Settings()->JunctionStandardPool = pool;
  JunctionStandard* standard = NewJunctionStandard(pool, kStructIdJunctionStandardRoundabout, nullptr, nullptr, nullptr);
  standard->ID = 77;
  JunctionRoundabout* r = Roundabout(3, true, 1);
  // The roundabout knows its standard by number only, as the pointer is null; opening has to look
  // up 77 in the pool and set the pointer.
  r->StandardID = 77;
  r->Standard = nullptr;
  // Each item is handed over to the junction's list, which is empty again once the tree has been
  // applied.
  auto option = [&](int32_t level, int32_t index, bool active, bool expanded) {
    auto* item = AllocateRecord<JunctionVisibilityOption>(kStructIdJunctionVisibilityOption, __FILE__, __LINE__);
    item->ItemLevel = level;
    item->ItemIndex = index;
    item->Active = active;
    item->Expanded = expanded;
    AddToLList(item, &r->HostData.VisibilityOptions);
  };
  JunctionArm* second = testing_support::ArmAt(r, 1);
  // Both flag words are noted beforehand, because applying the tree may only add bits to them.
  const int32_t armFlags = second->Flags2;
  const int32_t flags2 = r->Flags2;
  // At level 0 an active item gives the junction 0x2. At level 1 the index names an arm: active
  // gives 0x4 and expanded 0x8, together the 0xC checked below.
  option(0, 0, true, false);
  option(1, second->ArmIndex, true, true);
  r->HostData.VisibilityOptionFlags = 0x8 | 0x2;
  State() = 0;  // the link is off and a roundabout needs it
  services_.answers = {platform::IDYES};
  EXPECT_EQ(CapacityLinkDrawingOpened(drawing_->Settings(), drawingFile_.c_str()), 1);
  EXPECT_EQ(r->Standard, standard);
  EXPECT_EQ(r->LinkFlags & 0x1A, 0x1A);
  EXPECT_EQ(r->Flags2, flags2 | 0x2);
  EXPECT_EQ(second->Flags2, armFlags | 0xC);
  EXPECT_EQ(r->HostData.VisibilityOptions.Head, nullptr);
  // From 0x8 | 0x2 the bit 0x8 stays, 0x2 goes and 0x10 is added to mark the tree as applied:
  // 0x18.
  EXPECT_EQ(r->HostData.VisibilityOptionFlags, 0x18);
  EXPECT_TRUE(Boxed(u"One or more roundabouts require the ARCADY link."));
  EXPECT_EQ(State() & 0x1, 0x1);
  // This test makes no data file, yet the link is given a name and nothing is asked about it. The
  // question about a missing file is tested further down, with bit 0x4 set in the state
  // beforehand, which is not the case here.
  EXPECT_EQ(link_.calls, std::vector<std::string>{"create file 1 settings none 0"});
  // Once the drawing's handlers have run, or while prompts are held back,
  // no file is opened.
  link_.calls.clear();
  // Either condition is enough by itself, so each is set alone and undone before the next.
  drawing_->Settings()->DrawingOpenedHooksRun = 1;
  EXPECT_EQ(CapacityLinkDrawingOpened(drawing_->Settings(), drawingFile_.c_str()), 1);
  drawing_->Settings()->DrawingOpenedHooksRun = 0;
  Settings->CapacityLinkPromptSuppression[1] = 1;
  EXPECT_EQ(CapacityLinkDrawingOpened(drawing_->Settings(), drawingFile_.c_str()), 1);
  Settings->CapacityLinkPromptSuppression[1] = 0;
  EXPECT_TRUE(link_.calls.empty());
  // Refusing the link marks the refusal and opens nothing.
  State() = 0;
  services_.answers = {platform::IDNO};
  EXPECT_EQ(CapacityLinkDrawingOpened(drawing_->Settings(), drawingFile_.c_str()), 1);
  // The mask looks at both bits: 0x100 for the refusal is on, and 0x1 for the link is still off.
  EXPECT_EQ(State() & 0x101, 0x100);
  EXPECT_TRUE(link_.calls.empty());
  // The order matters: the roundabout points to a standard in the pool and the settings point to
  // the pool, so both let go of it before it is dropped.
  junctions_.clear();
  drawing_->Settings()->JunctionStandardPool = kept;
  DropJunctionStandardFile(&pool);
}

TEST_F(CapacityLinkTest, WithoutTheLinkModuleNothingIsSentOpenedSavedOrClosed) {
  MessageBoxesAllowed = false;
  State() = 0x1;
  JunctionRoundabout* r = Roundabout(3, true, 1);
  const fs::path data = root_.path() / "drawings" / "Site.ARC8";
  std::ofstream(data) << "keep";
  // The drawing claims an open data file, so the closing below has something to do if it could
  // reach the link.
  drawing_->Settings()->ArcadyOpenFiles = 1;
  EXPECT_EQ(ResyncCapacityLink(drawing_->Settings(), r, 1), 1);
  EXPECT_EQ(CapacityLinkCommandEnded(r, 2), 1);
  EXPECT_EQ(CapacityLinkDrawingOpened(drawing_->Settings(), drawingFile_.c_str()), 1);
  // Of the five calls only the save answers -1, since a file the user asked for was not written;
  // the others answer 1 after doing nothing.
  EXPECT_EQ(CapacityLinkDrawingSavedNewName(drawing_->Settings(), drawingFile_.c_str()), -1);
  EXPECT_EQ(CapacityLinkDrawingClosing(drawing_->Settings(), drawingFile_.c_str()), 1);
  EXPECT_TRUE(fs::exists(data));
  // The content is compared as well, because a file that was emptied or rewritten would still
  // exist.
  EXPECT_EQ(testing_support::ReadBytes(data), "keep");
  EXPECT_TRUE(link_.calls.empty());
}

TEST_F(CapacityLinkTest, AMissingDataFileIsMadeOnlyWhenTheUserSaysSo) {
  StoreLink();
  Roundabout(3, true, 1);
  // Opening looks for a file ending in .ARC8 although the Extension double answers .ARC7, the
  // ending that the saving tests expect.
  const std::u16string expected = U16((root_.path() / "drawings" / "Site.ARC8").string());
  struct Case {
    const char* name;
    int32_t answer;
    int32_t state;  // after the question
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"no: the link goes off and is marked refused", platform::IDNO, 0x4 | 0x100, {}},
      // A new file is made by the link itself: it is given no name.
      {"yes: the link is made without a file", platform::IDYES, 0x4 | 0x1, {"create none 1 settings none 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Bit 0x4 is on beforehand and stays on after either answer. A no trades 0x1 for 0x100, which
    // gives 0x104; a yes leaves 0x5 as it was.
    State() = 0x1 | 0x4;
    link_.calls.clear();
    link_.printed.clear();
    services_.boxes.clear();
    services_.answers = {c.answer};
    EXPECT_EQ(OpenDrawingCapacityLink(drawing_->Settings(), drawingFile_.c_str()), 1);
    EXPECT_EQ(State(), c.state);
    EXPECT_EQ(link_.calls, c.calls);
    EXPECT_EQ(link_.printed, std::vector<std::u16string>{u"Unable to find ARCADY data file: " + expected});
    // The message box shows every line break as a carriage return and a
    // line feed.
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"Unable to find ARCADY data file: " + expected +
                                                      u"\r\n\r\nDo you want to create a new data file?"});
  }
  // An existing file is opened without a question.
  std::ofstream(root_.path() / "drawings" / "Site.ARC8") << "data";
  State() = 0x1 | 0x4;
  link_.calls.clear();
  services_.boxes.clear();
  EXPECT_EQ(OpenDrawingCapacityLink(drawing_->Settings(), drawingFile_.c_str()), 1);
  EXPECT_TRUE(services_.boxes.empty());
  EXPECT_EQ(link_.calls, std::vector<std::string>{"create file 1 settings none 0"});
}

TEST_F(CapacityLinkTest, OptionItemsOfTheJunctionItsArmsAndAnIntersectionsCommandEnd) {
  StoreLink();
  JunctionRoundabout* r = Roundabout(3, false, 1);
  JunctionArm* third = testing_support::ArmAt(r, 2);
  auto option = [](Junction* j, int32_t level, int32_t index, bool active, bool expanded) {
    auto* item = AllocateRecord<JunctionVisibilityOption>(kStructIdJunctionVisibilityOption, __FILE__, __LINE__);
    item->ItemLevel = level;
    item->ItemIndex = index;
    item->Active = active;
    item->Expanded = expanded;
    AddToLList(item, &j->HostData.VisibilityOptions);
  };
  // Both words start at 0, so the values below are exactly the bits that the items set.
  r->Flags2 = 0;
  third->Flags2 = 0;
  // Level 1 with index 0 stands for the junction itself; an index no arm
  // carries stands for nothing; level 0 not active sets nothing.
  option(r, 0, 0, false, true);
  option(r, 1, 0, false, true);
  option(r, 1, third->ArmIndex, true, false);
  option(r, 1, 99, true, true);
  r->HostData.VisibilityOptionFlags = 0x1;
  EXPECT_TRUE(ApplyJunctionVisibilityOptionTree(r));
  // The second item alone reaches the junction: expanded gives 0x8. The third gives the arm 0x4
  // for active. The item for index 99 is dropped without stopping the others.
  EXPECT_EQ(r->Flags2, 0x8);
  EXPECT_EQ(third->Flags2, 0x4);
  EXPECT_EQ(r->HostData.VisibilityOptions.Head, nullptr);
  // The starting bit 0x1 is gone, and 0x10 marks a tree that was applied.
  EXPECT_EQ(r->HostData.VisibilityOptionFlags, 0x10);
  // An empty tree applies nothing: only the old bit 0x8 stays.
  r->HostData.VisibilityOptionFlags = 0x8 | 0x10 | 0x1;
  EXPECT_TRUE(ApplyJunctionVisibilityOptionTree(r));
  // The list is empty by now, so from 0x19 even the mark 0x10 of the earlier run is taken away.
  EXPECT_EQ(r->HostData.VisibilityOptionFlags, 0x8);
  EXPECT_FALSE(ApplyJunctionVisibilityOptionTree(nullptr));

  // An intersection applies its tree at the end of a command that changed
  // it, and sends nothing to the link.
  junctions_.push_back(JunctionBuilder(drawing_->Settings(), kJunctionKindIntersection).Build());
  Junction* crossing = junctions_.back().get();
  ASSERT_NE(crossing, nullptr);
  crossing->Flags2 = 0;
  // Event 2 comes last because it uses up the list and sets the bit, while the other two must
  // leave both alone. Their items stay in the list, so the last round applies three equal items
  // and still ends with 0x2.
  for (const int32_t event : {1, 3, 2}) {
    SCOPED_TRACE(event);
    option(crossing, 0, 0, true, false);
    EXPECT_EQ(CapacityLinkCommandEnded(crossing, event), 1);
    EXPECT_EQ(crossing->Flags2, event == 2 ? 0x2 : 0);
    EXPECT_EQ(crossing->HostData.VisibilityOptions.Head == nullptr, event == 2);
  }
  EXPECT_TRUE(link_.calls.empty());
  crossing->Type = kJunctionKindRoundabout;  // an intersection record claiming another kind
  EXPECT_EQ(CapacityLinkCommandEnded(crossing, 2), -1);
  crossing->Type = kJunctionKindIntersection;
}

}  // namespace
