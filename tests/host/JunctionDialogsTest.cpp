// The junction dialogs of the user-interface module answered from the
// script: OK or Cancel (default OK), and the explorer's choice of a junction
// standard by its name in any letter case; the closing of windows that are
// not open.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DrawingSettings.h"
#include "ExtensionFixture.h"
#include "JunctionStandards.h"
#include "Junctions.h"
#include "kovex/host.h"
#include "platform/text.h"

namespace {

using extension_test::ExtensionTest;
using JunctionDialogsTest = ExtensionTest;

std::u16string NextLine() {
  auto& script = kovex::ScriptLines();
  return script.empty() ? u"(none)" : script.front();
}

TEST_F(JunctionDialogsTest, TheJunctionDialogsTakeOkOrCancel) {
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  const struct {
    const char16_t* Name;
    std::function<int32_t()> Show;
  } dialogs[] = {
      {u"ShowRoundaboutReportDialog", [&] { return ShowRoundaboutReportDialog(settings, 0); }},
      {u"EditJunction", [] { return EditJunction(nullptr, kJunctionKindRoundabout, 7, 0, nullptr); }},
      {u"ShowAddJunctionDialog", [] { return ShowAddJunctionDialog(nullptr, nullptr); }},
      {u"JunctionExplorer", [&] { return JunctionExplorer(settings, -1, nullptr, nullptr, 0, nullptr); }},
  };
  for (const auto& dialog : dialogs) {
    SCOPED_TRACE(platform::Utf16ToUtf8(dialog.Name));
    kovex::ScriptLines().clear();
    kovex::ClearTranscript();
    Answer({u"cancel", u"12,5"});
    EXPECT_EQ(dialog.Show(), 0);
    EXPECT_EQ(NextLine(), u"12,5");
    EXPECT_NE(kovex::Transcript().find(u"[" + std::u16string(dialog.Name) + u"] "), std::u16string::npos);
    // A line that is no answer stays for the next prompt; OK is the default.
    EXPECT_EQ(dialog.Show(), 1);
    EXPECT_EQ(NextLine(), u"12,5");
  }
  kovex::ScriptLines().clear();
}

TEST_F(JunctionDialogsTest, TheExplorerLeavesALineThatNamesNoStandard) {
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  JunctionStandard* standard = nullptr;
  kovex::ScriptLines().clear();
  Answer({u"No Such Standard"});
  EXPECT_EQ(JunctionExplorer(settings, -2, nullptr, &standard, 0, nullptr), 0);
  EXPECT_EQ(standard, nullptr);
  EXPECT_EQ(NextLine(), u"No Such Standard");
  kovex::ScriptLines().clear();
}

// The engine asks the user-interface module to refresh and, at its shut-down,
// to close its windows whether or not a command opened them: a request about
// what is not open prints nothing and takes no line; the row properties shown
// beside a command close once.
TEST_F(JunctionDialogsTest, OnlyAnOpenDialogCloses) {
  const struct {
    const char* Name;
    std::function<int32_t()> Close;
  } closings[] = {
      {"the junction editor closed", [] { return EditJunction(nullptr, -99, -99, 0, nullptr); }},
      {"the junction editor refreshed", [] { return EditJunction(nullptr, -1, -1, 0, nullptr); }},
      {"the roundabout report", [] { return ShowRoundaboutReportDialog(nullptr, 1); }},
      {"the row properties", [] { return KillParkingRowPropertiesDialog(); }},
  };
  for (const auto& closing : closings) {
    SCOPED_TRACE(closing.Name);
    kovex::ScriptLines().clear();
    kovex::ClearTranscript();
    Answer({u"OK"});
    EXPECT_EQ(closing.Close(), 1);
    EXPECT_EQ(kovex::Transcript(), u"");
    EXPECT_EQ(NextLine(), u"OK");
  }
  kovex::ScriptLines().clear();
  kovex::ClearTranscript();
  EXPECT_EQ(ShowParkingRowPropertiesDialog(0, nullptr, nullptr), 1);
  EXPECT_EQ(KillParkingRowPropertiesDialog(), 1);
  EXPECT_EQ(KillParkingRowPropertiesDialog(), 1);
  EXPECT_EQ(kovex::Transcript(), u"[ShowParkingRowPropertiesDialog] Parking row properties\n"
                                 u"[KillParkingRowPropertiesDialog] Parking row properties closed\n");
  // A modal one closes with its answer: nothing is left to kill.
  kovex::ClearTranscript();
  Answer({u"OK"});
  EXPECT_EQ(ShowParkingRowPropertiesDialog(1, nullptr, nullptr), 1);
  EXPECT_EQ(KillParkingRowPropertiesDialog(), 1);
  EXPECT_EQ(kovex::Transcript().find(u"[KillParkingRowPropertiesDialog]"), std::u16string::npos);
  kovex::ScriptLines().clear();
}

}  // namespace
