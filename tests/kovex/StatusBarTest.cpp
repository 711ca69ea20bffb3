// The status bar's progress meter and numbered areas, help requests and the
// host's windows.
#include <string>
#include <vector>

#include "EditorTestSupport.h"

namespace {

using kovex_test::EditorTest;
using StatusBarTest = EditorTest;

// Drives the host's status bar, help and window calls, and reads back what the host recorded: the
// transcript, the meter's positions, the area texts and the help requests. A meter has to be
// started before it takes positions, and restoring the bar ends it. Starts and ends reach the
// transcript, while the positions between are kept apart.
TEST_F(StatusBarTest, AMeterPrintsItsStartAndItsEndOnly) {
  ASSERT_EQ(kvedSetStatusBarProgressMeter(u"Calculating", 0, 100), 0);
  std::vector<int32_t> moved;
  for (int32_t position = 2; position <= 100; position += 2) {
    EXPECT_EQ(kvedSetStatusBarProgressMeterPos(position), 0);
    moved.push_back(position);
  }
  EXPECT_EQ(kvedRestoreStatusBar(), 0);
  EXPECT_EQ(kovex::Transcript(), u"Progress: Calculating (0-100)\nProgress: Calculating ended at 100\n");
  EXPECT_EQ(kovex::ProgressPositions(), moved);
  // Gone with the restore: positions are refused until a meter starts.
  EXPECT_EQ(kvedSetStatusBarProgressMeterPos(4), -1);
}

TEST_F(StatusBarTest, PositionsStayInTheRangeAndEmptyRangesAreRefused) {
  EXPECT_EQ(kvedSetStatusBarProgressMeter(u"Empty", 5, 5), -1);
  EXPECT_EQ(kovex::Transcript(), u"");
  ASSERT_EQ(kvedSetStatusBarProgressMeter(u"%s %n", 10, 20), 0);
  kvedSetStatusBarProgressMeterPos(25);
  kvedSetStatusBarProgressMeterPos(-3);
  kvedRestoreStatusBar();
  // The range is 10 to 20, so 25 is held to 20 and -3 to 10. The last held position is also the
  // one the closing line reports.
  EXPECT_EQ(kovex::ProgressPositions(), (std::vector<int32_t>{20, 10}));
  // A label is text, never a format.
  EXPECT_TRUE(Printed(u"Progress: %s %n (10-20)\nProgress: %s %n ended at 10\n"));
}

TEST_F(StatusBarTest, AnEmptyTextClearsAnArea) {
  kvedSetStatusBarText(-5, u"Fwd: 5.00km/h");
  kvedSetStatusBarText(2, u"Snap");
  EXPECT_EQ(kovex::StatusAreas(),
            (std::vector<std::pair<int32_t, std::u16string>>{{-5, u"Fwd: 5.00km/h"}, {2, u"Snap"}}));
  // The area leaves the list altogether, rather than staying in it with an empty text.
  kvedSetStatusBarText(-5, u"");
  EXPECT_EQ(kovex::StatusAreas(), (std::vector<std::pair<int32_t, std::u16string>>{{2, u"Snap"}}));
}

TEST_F(StatusBarTest, HelpIsRecordedAndNeverStarted) {
  EXPECT_EQ(kvedHtmlHelp(u"pathora.chm", u"", 15), 1);
  // Without a help file the call answers 0 and leaves no trace in the transcript or the requests
  // checked below.
  EXPECT_EQ(kvedHtmlHelp(u"", u"topic", 15), 0);
  EXPECT_EQ(kovex::Transcript(), u"[help pathora.chm 15]\n");
  EXPECT_EQ(kovex::HelpRequests(), (std::vector<std::u16string>{u"pathora.chm 15"}));
}

TEST_F(StatusBarTest, WindowsExistWhileADocumentIsOpenAndTheModelBackgroundIsWhite) {
  EXPECT_NE(kvedGetMainWindow(), nullptr);
  EXPECT_NE(kvedGetDocWindow(), nullptr);
  EXPECT_NE(kvedGetMainWindow(), kvedGetDocWindow());
  KvColorSettings colours;
  ASSERT_TRUE(kvedGetCurrentColors(colours));
  EXPECT_EQ(colours.modelBackground, 0xFFFFFFu);
  // With no working database there is no open document, and both windows go.
  kovex::SetWorkingDatabase(nullptr);
  EXPECT_EQ(kvedGetMainWindow(), nullptr);
  EXPECT_EQ(kvedGetDocWindow(), nullptr);
}

}  // namespace
