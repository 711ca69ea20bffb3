// The dialogs of the user-interface module answered from the script: a
// dialog takes the next line only when it is one of its answers, else it
// answers its default and leaves the line where it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "ExtensionFixture.h"
#include "VehicleSelection.h"
#include "db/DB_Library.h"
#include "db/DB_Records.h"
#include "kovex/host.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"
#include "platform/text.h"

namespace {

using extension_test::ExtensionTest;
using DialogAnswersTest = ExtensionTest;

// Looks at the front of the script without removing it, so a test can ask repeatedly. An empty
// script gives "(none)", which the tables below use to say that the dialog took the last line.
std::u16string NextLine() {
  auto& script = kovex::ScriptLines();
  return script.empty() ? u"(none)" : script.front();
}

// Turns a selection into the vehicle's name by looking up its ID in the chosen library. It answers
// an empty string when no library was chosen or no entry has that ID, so a test can compare the
// result without checking for null first.
std::u16string VehicleName(const VehicleSelection& choice) {
  if (!choice.Library) return {};
  // The library's vehicles form a chain through NextVehicleEntry that ends at null; an empty
  // library has no first entry and the loop does not run.
  for (ObjectMapEntry* entry = choice.Library->FirstVehicleEntry; entry; entry = entry->NextVehicleEntry)
    if (entry->General.ID == choice.VehicleID)
      return sCharPtr(static_cast<const Vehicle*>(entry->MappedRecord)->General.Name);
  return {};
}

// One run of one dialog: the lines queued before it, then what must hold afterwards. Show hides
// the different signatures of the dialogs, so one loop can run them all.
struct DialogCase {
  const char* Name;
  std::function<int32_t(int32_t* extra)> Show;  // the dialog's result; what else it chose in `extra`
  std::vector<std::u16string> Lines;            // the script at the dialog
  // Extra is compared in every case. The loop starts it at 0, so a dialog that chooses nothing
  // more has 0 here.
  int32_t Result, Extra;
  const char16_t* LeftLine;  // the next line afterwards
  // Searched for anywhere in the transcript, so part of a line is enough; null skips the check.
  const char16_t* Printed;   // a line the dialog printed
};

TEST_F(DialogAnswersTest, EachDialogTakesOnlyItsOwnAnswers) {
  // Declared outside the lambdas because they capture it by reference and run later, in the loop.
  VehicleSelection choice{};
  const auto selectVehicle = [&choice](bool offerDefault) {
    // offerDefault is copied into the inner lambda, since the parameter is gone by the time the
    // loop calls it; choice is captured by reference and outlives the table.
    return [&choice, offerDefault](int32_t* extra) {
      // Starts from an empty selection, so that a vehicle chosen in an earlier case cannot be
      // taken for this one's.
      choice = VehicleSelection{};
      // The field has the opposite sense: 1 withholds the default vehicle.
      choice.LeaveOutDefault = offerDefault ? 0 : 1;
      const int32_t result = SelectVehicle(&choice);
      *extra = VehicleName(choice) == u"Rigid truck" ? 1 : 0;
      return result;
    };
  };
  const auto follow = [](int32_t*) { return GetFollowSettings(nullptr, nullptr); };
  // The purge dialog writes its second answer through keep: "Keep" gives 1 with 1, "yes" gives 1
  // with 0.
  const auto purge = [](int32_t* keep) { return AskToPurgeDrawing(keep); };
  const auto driveOption = [](int32_t* chosen) { return GetCommandDriveOption(nullptr, nullptr, chosen); };
  const auto positionOption = [](int32_t* chosen) {
    // The dialog needs somewhere to put a replacement path; these cases do not look at it.
    PathHeader* replacement = nullptr;
    return GetCommandPathPositionOption(nullptr, 1100, nullptr, &replacement, chosen);
  };
  const auto report = [](int32_t*) { return ReportWizard(nullptr); };

  // Traced for the first row: "rigid TRUCK" names a vehicle, so the dialog takes it, answers 1 and
  // leaves "15,0" for the next prompt. Without a default the vehicle dialog answers -1 to a line
  // it does not take, which differs from the 0 of "cancel". For the option dialogs a number such
  // as 1105 is an answer, but "15,0" and "-5" are not, so they give the default 1.
  const DialogCase cases[] = {
      {"a vehicle name in any case", selectVehicle(true), {u"rigid TRUCK", u"15,0"}, 1, 1, u"15,0", u"> rigid TRUCK"},
      {"no vehicle name, no default offered", selectVehicle(false), {u"15,0"}, -1, 0, u"15,0",
       u"[SelectVehicle] Choose a vehicle (default: none)"},
      {"a command after the vehicle dialog", selectVehicle(false), {u"LIST"}, -1, 0, u"LIST", nullptr},
      {"the vehicle dialog's Cancel", selectVehicle(true), {u"cancel", u"15,0"}, 0, 0, u"15,0", u"> cancel"},
      {"a prompt's answer after the follow settings", follow, {u"15,0"}, 1, 0, u"15,0", u"[GetFollowSettings] "},
      {"Cancel", follow, {u"Cancel", u"x"}, 0, 0, u"x", u"> Cancel"},
      {"ok in lower case", report, {u"ok"}, 1, 0, u"(none)", u"[ReportWizard] no path"},
      {"purge keeping the geometry", purge, {u"Keep"}, 1, 1, u"(none)", u"> Keep"},
      {"purge dropping the geometry", purge, {u"yes"}, 1, 0, u"(none)", u"> yes"},
      {"purge refused", purge, {u"No"}, 0, 0, u"(none)", nullptr},
      {"purge without a line", purge, {}, 0, 0, u"(none)", u"[AskToPurgeDrawing] "},
      {"a sub-command number", driveOption, {u"1105"}, 1, 1105, u"(none)", u"> 1105"},
      {"finish by default", driveOption, {u"Follow"}, 1, 1, u"Follow", nullptr},
      {"no number from a point", positionOption, {u"15,0"}, 1, 1, u"15,0", nullptr},
      {"no negative number", positionOption, {u"-5"}, 1, 1, u"-5", nullptr},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.Name);
    kovex::ScriptLines().clear();
    // The transcript is emptied for each case, or a line printed by an earlier dialog would
    // satisfy Printed.
    kovex::ClearTranscript();
    Answer(c.Lines);
    int32_t extra = 0;
    EXPECT_EQ(c.Show(&extra), c.Result);
    EXPECT_EQ(extra, c.Extra);
    EXPECT_EQ(platform::Utf16ToUtf8(NextLine()), platform::Utf16ToUtf8(c.LeftLine));
    if (c.Printed) {
      EXPECT_NE(kovex::Transcript().find(c.Printed), std::u16string::npos) << platform::Utf16ToUtf8(kovex::Transcript());
    }
  }
  kovex::ScriptLines().clear();
}

// Without a default vehicle, a line that names no vehicle and is no command
// was meant for the vehicle dialog: the script fails at it, and the message
// names the line (its number in the script) and the vehicles the libraries
// hold. A default vehicle answers such a line and leaves it, as other
// dialogs do.
TEST_F(DialogAnswersTest, AnUnknownVehicleFailsTheScriptAtItsLine) {
  // A reference to the array itself, not a pointer, so std::begin and std::end know its length and
  // the writes go straight into the settings.
  char16_t (&defaultName)[kSettingsNameChars] = Settings->ActiveSystemSettings.DefaultVehicleName;
  char16_t kept[kSettingsNameChars];
  // The whole buffer is kept, because this setting is shared and is put back at the end.
  std::copy(std::begin(defaultName), std::end(defaultName), kept);
  const std::u16string car = u"Car";
  // Zeros go in first: copying "Car" moves three characters without a terminator, and the zeros
  // after it end the name.
  std::fill(std::begin(defaultName), std::end(defaultName), u'\0');
  std::copy(car.begin(), car.end(), defaultName);
  const std::u16string message =
      u"\"Articulated 20 m\" is no vehicle of the loaded libraries (line 7); they hold \"Articulated 21 m\", "
      u"\"Rigid truck\", \"Car\".";
  const struct {
    const char* Name;
    bool OfferDefault;
    int32_t Result;
    bool Fails;
  } cases[] = {{"no default vehicle", false, 0, true}, {"the default vehicle offered", true, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The first case fails its script on purpose; a reset before each case keeps that failure, and
    // the lines counted so far, out of the next.
    kovex::ResetEditor();
    kovex::ClearTranscript();
    for (int i = 0; i < 6; ++i) kovex::ScriptLines().push_back(u"; line " + platform::Utf8ToUtf16(std::to_string(i + 1)));
    for (int i = 0; i < 6; ++i) kovex::ScriptLines().pop_front();
    kovex::ScriptLines().push_back(u"Articulated 20 m");
    VehicleSelection choice{};
    choice.LeaveOutDefault = c.OfferDefault ? 0 : 1;
    EXPECT_EQ(SelectVehicle(&choice), c.Result);
    // A failed choice leaves the selection without a vehicle, hence the empty name.
    EXPECT_EQ(VehicleName(choice), c.OfferDefault ? u"Car" : u"");
    EXPECT_EQ(kovex::ScriptFailed(), c.Fails);
    // Checks both ways: the message must be there when the script fails and absent when the
    // default vehicle answers.
    EXPECT_EQ(kovex::Transcript().find(message) != std::u16string::npos, c.Fails)
        << platform::Utf16ToUtf8(kovex::Transcript());
    // Failing also drops the rest of the script, while the default vehicle leaves the unknown name
    // waiting.
    EXPECT_EQ(NextLine(), c.Fails ? u"(none)" : u"Articulated 20 m");
  }
  kovex::ResetEditor();
  // Reached even after a failed check, since the loop uses only EXPECT, which does not leave the
  // test.
  std::copy(std::begin(kept), std::end(kept), defaultName);
}

// Every OK/Cancel dialog prints its name, takes "Cancel" (0) and answers OK
// (1) when the next line is none of its answers.
const std::u16string kExampleScript =
    platform::Utf8ToUtf16(PATHORA_EXAMPLE_ROOT) + u"/Documents/Pathora/follow.scr";

TEST_F(DialogAnswersTest, EveryOkCancelDialogFollowsTheRule) {
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  // Passed by address to ParkingLayoutExplorer and MaintainScript; the check after the loop shows
  // that neither changed it when answered OK or Cancel.
  int32_t sub = 7001;
  // Each row wraps one dialog with the smallest arguments it accepts here, often null. LoadScript
  // gets a real script file, because it answers -1 for one it cannot read.
  const struct {
    const char16_t* Name;
    std::function<int32_t()> Show;
  } dialogs[] = {
      {u"ShowAboutDialog", [] { return ShowAboutDialog(); }},
      {u"ShowHelp", [] { return ShowHelp(); }},
      {u"ConfigureWintora", [] { return ConfigureWintora(102); }},
      {u"ConfigurePath", [] { return ConfigurePath(nullptr, nullptr, 4060); }},
      {u"LibraryMaintance", [] { return LibraryMaintance(1000); }},
      {u"DrawingProperties", [&] { return DrawingProperties(settings); }},
      {u"ReportWizard", [] { return ReportWizard(nullptr); }},
      {u"SettingsWizard", [] { return SettingsWizard(nullptr); }},
      {u"ShowAnimationDialog", [] { PathHeader* paths[50] = {}; return ShowAnimationDialog(paths); }},
      {u"StartAuditCommand", [&] { return StartAuditCommand(settings); }},
      {u"HandleImportCommand", [&] { return HandleImportCommand(settings); }},
      {u"HandleExportCommand", [&] { return HandleExportCommand(settings, nullptr); }},
      {u"ParkingLayoutExplorer", [&] { return ParkingLayoutExplorer(settings, 0, &sub, nullptr); }},
      {u"ShowParkingBayCountReportDialog", [] { return ShowParkingBayCountReportDialog(); }},
      {u"ShowPBBReportDialog", [] { return ShowPBBReportDialog(); }},
      {u"BoardingBridgeWizard", [] { return BoardingBridgeWizard(nullptr, 0, 1); }},
      {u"ShowGettingStartedDialog", [] { return ShowGettingStartedDialog(); }},
      {u"ShowDriveControllerDialog", [] { return ShowDriveControllerDialog(nullptr, nullptr); }},
      {u"MaintainScript", [&] { return MaintainScript(settings, &sub); }},
      {u"GetGuidedSettings", [] { return GetGuidedSettings(nullptr, nullptr); }},
      {u"HandlePathExportCommand", [] { return HandlePathExportCommand(nullptr); }},
      {u"ShowOutlinePromptDialog", [] { return ShowOutlinePromptDialog(nullptr); }},
      {u"ConfirmScale", [&] { return ConfirmScale(nullptr, settings, 106, 0); }},
      {u"ShowValuePromptDialog", [] { return ShowValuePromptDialog(nullptr, 1100); }},
      {u"LoadScript", [&] { return LoadScript(settings, kExampleScript.c_str()); }},
  };
  for (const auto& dialog : dialogs) {
    SCOPED_TRACE(platform::Utf16ToUtf8(dialog.Name));
    kovex::ScriptLines().clear();
    kovex::ClearTranscript();
    // One script serves two runs of the dialog. The first takes "CANCEL", in capitals to show that
    // case does not matter; the second finds "Nothing", which is no answer.
    Answer({u"CANCEL", u"Nothing"});
    EXPECT_EQ(dialog.Show(), 0);
    EXPECT_EQ(NextLine(), u"Nothing");
    // The second run must answer OK and still leave "Nothing" where it is.
    EXPECT_EQ(dialog.Show(), 1);
    EXPECT_EQ(NextLine(), u"Nothing");
    // Position 0, not merely found: the dialog prints its name before anything else, even before
    // the echo of the answer.
    EXPECT_EQ(kovex::Transcript().find(u"[" + std::u16string(dialog.Name) + u"] "), 0u);
  }
  EXPECT_EQ(sub, 7001);
  kovex::ScriptLines().clear();
}

// The template dialog prints the file it writes and takes "Cancel" (0,
// nothing written) or a vehicle name (1, the page written there); any other
// line is left for the next prompt.
TEST_F(DialogAnswersTest, TheTemplateDialogWritesThePageOfTheVehicleNamed) {
  // Cuts the file name out of the transcript: the text after "[TemplateWizard] ", 17 characters
  // long, up to the end of that line. It answers an empty string when the dialog printed no such
  // line.
  const auto printedFile = [] {
    const std::u16string& text = kovex::Transcript();
    const std::u16string head = u"[TemplateWizard] ";
    const size_t at = text.find(head);
    if (at == std::u16string::npos) return std::u16string();
    // Without a line end this is npos; the length computed below is then still very large, and
    // substr stops at the end of the text.
    const size_t end = text.find(u'\n', at);
    return text.substr(at + head.size(), end - at - head.size());
  };
  kovex::ScriptLines().clear();
  kovex::ClearTranscript();
  Answer({u"Cancel", u"Nothing"});
  EXPECT_EQ(TemplateWizard(), 0);
  EXPECT_EQ(NextLine(), u"Nothing");
  const std::u16string file = printedFile();
  // An ASSERT, because the checks that follow only mean something with the real path. The same
  // path is used again after the second run.
  ASSERT_NE(file.find(u"/Pathora/template.dxf"), std::u16string::npos) << platform::Utf16ToUtf8(file);
  EXPECT_FALSE(std::filesystem::exists(platform::Utf16ToUtf8(file)));

  kovex::ScriptLines().clear();
  kovex::ClearTranscript();
  Answer({u"rigid TRUCK", u"Nothing"});
  EXPECT_EQ(TemplateWizard(), 1);
  EXPECT_EQ(NextLine(), u"Nothing");
  EXPECT_NE(kovex::Transcript().find(u"> rigid TRUCK"), std::u16string::npos);
  EXPECT_TRUE(std::filesystem::exists(platform::Utf16ToUtf8(file)));
  kovex::ScriptLines().clear();
}

// "Insert <vehicle>" drags the page into the drawing instead of writing it:
// placed, one reference of its block; given up at the point, nothing.
TEST_F(DialogAnswersTest, TheTemplateDialogInsertsThePageWhenAskedTo) {
  // Counts the block references in model space by trying to open each entity as one.
  const auto references = [this] {
    int32_t count = 0;
    KvDbBlockTableRecord* model = nullptr;
    EXPECT_EQ(kvdbOpenObject(model, Drawing()->modelSpaceId(), Kv::kForRead), Kv::eOk);
    for (const KvDbObjectId& id : model->entityIds()) {
      KvDbBlockReference* reference = nullptr;
      // Opening as a block reference fails for an entity of another type; there is nothing to
      // close then, so it is passed over.
      if (kvdbOpenObject(reference, id, Kv::kForRead) != Kv::eOk) continue;
      ++count;
      // Each object opened must be closed again, and the model space record after the loop as
      // well.
      reference->close();
    }
    model->close();
    return count;
  };
  struct Case {
    const char* Name;
    std::vector<std::u16string> Lines;
    int32_t Result, References;
  };
  // Both cases run in one drawing, so the order matters: the cancelled one must find 0 references
  // before the placed one adds the first. They differ in the last line, ^C against the point
  // 100,50.
  for (const Case& c : {Case{"given up at the point", {u"insert rigid truck", u":move 90,40", u"^C"}, 0, 0},
                        Case{"placed", {u"Insert Rigid truck", u":move 90,40", u"100,50"}, 1, 1}}) {
    SCOPED_TRACE(c.Name);
    const std::string file = platform::Utf16ToUtf8(std::u16string(GetMySweptonDataFolder()) + u"template.dxf");
    // A page left by an earlier run would fail the last check of this loop. Removing a file that
    // is not there is no error.
    std::filesystem::remove(file);
    kovex::ScriptLines().clear();
    kovex::ClearTranscript();
    Answer(c.Lines);
    EXPECT_EQ(TemplateWizard(), c.Result);
    EXPECT_EQ(references(), c.References);
    EXPECT_FALSE(std::filesystem::exists(file));
  }
  kovex::ScriptLines().clear();
}

// Even "OK" and "Cancel" stay in the script. The transcript is compared whole, so an echoed answer
// would show as well.
TEST_F(DialogAnswersTest, ATutorPageTakesNoAnswer) {
  for (const char16_t* line : {u"OK", u"Cancel"}) {
    kovex::ScriptLines().clear();
    kovex::ClearTranscript();
    Answer({line});
    EXPECT_EQ(ShowTutorPage(nullptr, 1106), 1);
    EXPECT_EQ(NextLine(), line);
    EXPECT_EQ(kovex::Transcript(), u"[ShowTutorPage] 1106\n");
  }
  kovex::ScriptLines().clear();
}

TEST_F(DialogAnswersTest, AScriptFileThatCannotBeReadIsNotTaken) {
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  // A copy, since the settings' own buffer is what LoadScript might overwrite.
  const std::u16string before = settings->ScriptFileName;
  // A file that does not exist, an empty name and a name of 600 characters; each must be refused
  // with -1 and leave the script name as it was.
  for (const std::u16string& name : {std::u16string(u"/no/such/folder/drive.scr"), std::u16string(),
                                     std::u16string(600, u'x')}) {
    EXPECT_EQ(LoadScript(settings, name.c_str()), -1);
    EXPECT_EQ(std::u16string(settings->ScriptFileName), before);
  }
  // A readable file comes last, to show that the name does change on success.
  EXPECT_EQ(LoadScript(settings, kExampleScript.c_str()), 1);
  EXPECT_EQ(std::u16string(settings->ScriptFileName), kExampleScript);
}

TEST_F(DialogAnswersTest, TheValuePromptKeepsItsValuesUntilItCloses) {
  // The prompt has to be open before values are set or read, so the test stops if it does not
  // open.
  ASSERT_EQ(ShowValuePromptDialog(nullptr, 1100), 1);
  double value = 0;
  EXPECT_EQ(GetValuePromptValue(300, &value), 0);
  EXPECT_EQ(SetValuePromptValue(300, 45.0), 1);
  // Setting the same number again replaces the value: the read below gives 90, not 45.
  EXPECT_EQ(SetValuePromptValue(300, 90.0), 1);
  EXPECT_EQ(GetValuePromptValue(300, &value), 1);
  EXPECT_EQ(value, 90.0);
  // It keeps a bounded number of values.
  int32_t kept = 0;
  // Each accepted value adds 1 and a refused one 0, so a prompt without a limit would reach 200.
  for (int32_t id = 1000; id < 1200; ++id) kept += SetValuePromptValue(id, id);
  EXPECT_LT(kept, 200);
  EXPECT_EQ(KillValuePromptDialog(), 1);
  // Closing drops the values: number 300 was readable above and is unset now.
  EXPECT_EQ(GetValuePromptValue(300, &value), 0);
}

// The value prompt takes the values typed after it opens, each within its
// bounds; a value it cannot take is refused and the old one kept.
TEST_F(DialogAnswersTest, TheValuePromptTakesTypedValuesWithinTheirBounds) {
  // A value the prompt must hold after the lines are read, under the number that
  // GetValuePromptValue takes.
  struct Value {
    int32_t Id;
    double Expected;
  };
  // A line longer than any answer is left whole.
  const std::u16string tooLong = u"Length " + std::u16string(80, u'1');
  // In the first row "bearing 90" stores 90 under 300 and marks the choice: 302 becomes 1, 202 and
  // 802 become 0. "Length 12.5" stores 12.5 under 600, and "10,0" is no answer, so reading stops
  // there. A refused value such as "Steer 400" is still taken from the script, but sets neither
  // 200 nor 202. A bare "Bearing" stops the reading, so the "Steer 5" after it is never reached.
  const struct {
    const char* Name;
    std::vector<std::u16string> Lines;
    std::vector<Value> Set;
    std::vector<int32_t> Unset;
    // A plain pointer, into a literal or into tooLong, which is declared before the table and
    // outlives it.
    const char16_t* LeftLine;
    const char16_t* Printed;
  } cases[] = {
      {"a bearing and a length", {u"bearing 90", u"Length 12.5", u"10,0"},
       {{300, 90}, {302, 1}, {202, 0}, {802, 0}, {600, 12.5}}, {200}, u"10,0", u"> Length 12.5"},
      {"the last of the angle choices wins", {u"Steer -30", u"Relative 15"},
       {{200, -30}, {800, 15}, {202, 0}, {802, 1}}, {}, u"(none)", nullptr},
      {"beyond its bounds", {u"Steer 400", u"x"}, {}, {200, 202}, u"x", u"Steer takes a number from -360 to 360"},
      {"no length below 0", {u"Length -1"}, {}, {600}, u"(none)", u"Length takes a number from 0"},
      {"not a number", {u"RearSteering half", u"OverturnAngle 1e400"}, {}, {900, 501}, u"(none)", nullptr},
      {"within bounds", {u"RearSteering 0.25", u"OverturnAngle 30", u"SideOverturn 2", u"ForwardOverturn 3"},
       {{900, 0.25}, {501, 30}, {700, 2}, {701, 3}}, {}, u"(none)", nullptr},
      {"a field's word alone is the drive's keyword", {u"Bearing", u"Steer 5"}, {}, {300, 200}, u"Bearing", nullptr},
      {"the line pick", {u"Steer 5", u"toline"}, {{100, 1115}, {202, 0}, {200, 5}}, {}, u"(none)", nullptr},
      {"closed by OK", {u"Length 4", u"OK", u"Length 6"}, {{600, 4}}, {}, u"Length 6", nullptr},
      {"too long to be an answer", {tooLong}, {}, {600}, tooLong.c_str(), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Values last until the prompt closes, so without this the length of one case would be found
    // in a later one that expects 600 unset.
    KillValuePromptDialog();
    // Back to 0, so that a 1 after the dialog comes from this case's own values.
    Settings->RedrawRequest = 0;
    kovex::ScriptLines().clear();
    kovex::ClearTranscript();
    Answer(c.Lines);
    EXPECT_EQ(ShowValuePromptDialog(nullptr, 1101), 1);
    for (const Value& v : c.Set) {
      // No row expects -999, so a call that answers 1 without writing a value is caught by the
      // comparison.
      double value = -999;
      EXPECT_EQ(GetValuePromptValue(v.Id, &value), 1) << v.Id;
      EXPECT_EQ(value, v.Expected) << v.Id;
    }
    for (const int32_t id : c.Unset) {
      double value = 0;
      EXPECT_EQ(GetValuePromptValue(id, &value), 0) << id;
    }
    EXPECT_EQ(platform::Utf16ToUtf8(NextLine()), platform::Utf16ToUtf8(c.LeftLine));
    // A typed value asks the drive to draw again.
    EXPECT_EQ(Settings->RedrawRequest, c.Set.empty() ? 0 : 1);
    if (c.Printed) {
      EXPECT_NE(kovex::Transcript().find(c.Printed), std::u16string::npos)
          << platform::Utf16ToUtf8(kovex::Transcript());
    }
  }
  // Closes the prompt and clears the redraw request and the script, so none of them carries over
  // past this test.
  KillValuePromptDialog();
  Settings->RedrawRequest = 0;
  kovex::ScriptLines().clear();
}

}  // namespace
