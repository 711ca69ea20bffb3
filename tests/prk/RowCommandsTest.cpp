// The row commands: starting a new row with its standard and scale check,
// the road cut across rows and the joining of two rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "FollowPts.h"
#include "clay/CLAY_Text.h"
#include "lib_geom.h"
#include "prk/PRK_Commands.h"
#include "prk/PRK_LayoutStandard.h"
#include "prk/PRK_RoadCut.h"
#include "tests/prk/ParkingTestSupport.h"

namespace {
namespace prk_row_commands_test {

namespace {

using namespace parking_test;

// What the host and the user interface were asked, in order.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
DrawingSettings* current = nullptr;
ParkingLayoutStandard* explorerChoice = nullptr;
int32_t explorerAnswer = 1;
int32_t interactiveAnswer = kStatusNotAvailable;
int32_t confirmAnswer = 0;
double viewHeight = 0;
std::vector<std::u16string> wayPoint;
std::vector<int32_t> confirmPrompts;

DrawingSettings* Current() { return current; }
int32_t scaleChecks = 0;
int32_t scaleCheckAnswer = 1;
int32_t CheckScale(WindowHandle, DrawingSettings*, int32_t structId) {
  ++scaleChecks;
  return structId == kStructIdParkingRowDetails ? scaleCheckAnswer : -1;
}
int32_t Explorer(DrawingSettings*, int32_t mode, int32_t*, void* chosen) {
  Calls().push_back("explorer " + std::to_string(mode));
  if (explorerAnswer == 1 && chosen) *static_cast<ParkingLayoutStandard**>(chosen) = explorerChoice;
  return explorerAnswer;
}
int32_t UniqueName(WindowHandle, ParkingLayoutStandard*) {
  Calls().push_back("unique name");
  return 1;
}
int32_t WriteSettings(DrawingSettings*) {
  Calls().push_back("write settings");
  return 1;
}
int32_t Properties(int32_t, ParkingRowDetails*, int32_t*) {
  Calls().push_back("properties");
  return 1;
}
int32_t KillProperties() {
  Calls().push_back("close properties");
  return 1;
}
int32_t Interactive(DrawingSettings*, ParkingRowDetails* row, int32_t sub, ParkingRowDetails*) {
  Calls().push_back("interactive " + std::to_string(sub) + (row ? " row" : " none"));
  return interactiveAnswer;
}
int32_t View(double* height, double*, int32_t*, double*, double*) {
  *height = viewHeight;
  return 1;
}
int32_t Confirm(WindowHandle, DrawingSettings*, int32_t prompt, int32_t) {
  confirmPrompts.push_back(prompt);
  return confirmAnswer;
}
int32_t WayPoint(const char16_t* event, const char16_t*, const char16_t* const* keys, const char16_t* const* values,
                 int32_t pairs) {
  wayPoint = {event};
  for (int32_t i = 0; i < pairs; ++i) wayPoint.push_back(std::u16string(keys[i]) + u"=" + values[i]);
  return 1;
}
std::vector<ParkingRowDetails*> saved;
int32_t Save(ParkingRowDetails* row) {
  saved.push_back(row);
  return 1;
}
// The user cancels once the watched row has been cut.
ParkingRowDetails* cancelOnceCut = nullptr;
int32_t Cancelling() { return cancelOnceCut && cancelOnceCut->RoadCutMark ? 1 : 0; }
int32_t NoIndicator() { return 1; }

class RowCommandsTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    Calls().clear();
    current = settings_;
    explorerChoice = nullptr;
    explorerAnswer = 1;
    interactiveAnswer = kStatusNotAvailable;
    confirmAnswer = 0;
    viewHeight = 0;
    wayPoint.clear();
    confirmPrompts.clear();
    saved.clear();
    cancelOnceCut = nullptr;
    scaleChecks = 0;
    scaleCheckAnswer = 1;
    StoreSlot<slot::CheckDrawingScale>(Settings, CheckScale);
    StoreSlot<slot::CurrentDrawingSettingsPtr>(Settings, Current);
    StoreSlot<slot::ParkingLayoutExplorer>(Settings, Explorer);
    StoreSlot<slot::PromptForUniqueParkingStandardName>(Settings, UniqueName);
    StoreSlot<slot::WriteDrawingSettingsToDrawing>(Settings, WriteSettings);
    StoreSlot<slot::ShowParkingRowPropertiesDialog>(Settings, Properties);
    StoreSlot<slot::KillParkingRowPropertiesDialog>(Settings, KillProperties);
    StoreSlot<slot::StartInteractiveParkingRowCommandInHost>(Settings, Interactive);
    StoreSlot<slot::GetHostCadViewDetails>(Settings, View);
    StoreSlot<slot::ConfirmScale>(Settings, Confirm);
    StoreSlot<slot::LogDesktopAnalyticsWayPoint>(Settings, WayPoint);
    StoreSlot<slot::SaveParkingRowToDrawing>(Settings, Save);
    StoreSlot<slot::HostIsPleaseWaitDialogCancelling>(Settings, Cancelling);
    StoreSlot<slot::UIIsPleaseWaitDialogCancelling>(Settings, Cancelling);
    StoreSlot<slot::UIKillPleaseWaitDialog>(Settings, NoIndicator);
  }
  void TearDown() override {
    while (auto* file = static_cast<ParkingLayoutStandardFile*>(Settings->ParkingStandards.Head))
      DropParkingLayoutStandardFile(&file);
    LayoutTest::TearDown();
  }
  int32_t RowCount() const {
    int32_t n = 0;
    ForEachParkingRow(settings_, [&](ParkingRowDetails*) { ++n; });
    return n;
  }
  std::vector<ParkingRowDetails*> Rows() const {
    std::vector<ParkingRowDetails*> rows;
    ForEachParkingRow(settings_, [&](ParkingRowDetails* row) { rows.push_back(row); });
    return rows;
  }
  // A road line through the points, freed with the test.
  FollowPts* Road(std::initializer_list<sPoint> points) {
    road_.assign(points.size(), FollowPts{});
    size_t i = 0;
    for (const sPoint& p : points) {
      FollowPts& node = road_[i];
      node.Header.StructID = kStructIdFollowPts;
      node.Point = p;
      node.Header.Previous = i > 0 ? &road_[i - 1] : nullptr;
      node.Header.Next = i + 1 < road_.size() ? &road_[i + 1] : nullptr;
      ++i;
    }
    return road_.empty() ? nullptr : &road_[0];
  }
  std::vector<FollowPts> road_;
};

constexpr double M = 1000000;  // a metre in stored units (factor 1)

TEST_F(RowCommandsTest, TheScaleCheckComparesFiveBaysWithTheView) {
  // A metre drawing: five default bays of 4.8 m make 24 m.
  settings_->PromptScale = 1;
  const double size = 24;
  struct Case {
    double view;
    int32_t prompt;
  };
  for (const Case& c : {Case{2400, 0}, Case{2401, 10247}, Case{36, 0}, Case{35.9, 10248}}) {
    viewHeight = c.view;
    confirmPrompts.clear();
    ParkingRowDetails* row = nullptr;
    ASSERT_EQ(CreateParkingRowInDrawing(standard_, 1, &row), 1);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(ParkingRowFactor(row), 1e-6);
    EXPECT_EQ(confirmPrompts, c.prompt ? std::vector<int32_t>{c.prompt} : std::vector<int32_t>{}) << c.view;
    EXPECT_EQ(row->Standard, standard_);
    DropParkingRow(&row);
  }
  // Confirmed: the row is made once more, without asking again.
  confirmAnswer = 1;
  confirmPrompts.clear();
  viewHeight = 1000 * size;
  ParkingRowDetails* row = nullptr;
  ASSERT_EQ(CreateParkingRowInDrawing(standard_, 1, &row), 1);
  EXPECT_EQ(confirmPrompts.size(), 1u);
  EXPECT_EQ(RowCount(), 1);
  EXPECT_EQ(row->Standard, standard_);
  // Not asked for: no check.
  confirmPrompts.clear();
  ParkingRowDetails* unchecked = nullptr;
  ASSERT_EQ(CreateParkingRowInDrawing(standard_, 0, &unchecked), 1);
  EXPECT_TRUE(confirmPrompts.empty());
}

TEST_F(RowCommandsTest, TheFirstObjectOfADrawingChecksTheDrawingScale) {
  settings_->AutoCheckScale = 1;
  scaleCheckAnswer = 0;
  ParkingRowDetails* row = nullptr;
  EXPECT_EQ(CreateParkingRowInDrawing(standard_, 0, &row), 0);
  EXPECT_EQ(row, nullptr);
  EXPECT_EQ(scaleChecks, 1);
  scaleCheckAnswer = 1;
  ASSERT_EQ(CreateParkingRowInDrawing(standard_, 0, &row), 1);
  EXPECT_EQ(scaleChecks, 2);
  // A row of the drawing, not an internal object.
  EXPECT_EQ(row->HostData.IsInternal, 0);
  // With an object in the drawing it is not asked again.
  ParkingRowDetails* second = nullptr;
  ASSERT_EQ(CreateParkingRowInDrawing(standard_, 0, &second), 1);
  EXPECT_EQ(scaleChecks, 2);
}

TEST_F(RowCommandsTest, ANewRowTakesAChosenStandardIntoTheDrawingAndStartsTheInteractiveCommand) {
  ParkingLayoutStandardFile* global = NewParkingLayoutStandardFile(nullptr, u"G");
  explorerChoice = NewParkingLayoutStandard(global, nullptr, nullptr, nullptr);
  ASSERT_NE(explorerChoice, nullptr);
  const int32_t poolStandards = static_cast<int32_t>(Records<void>(Pool()->Items).size());
  // Without the interactive extension the row goes; the start is still
  // reported (the report too goes nowhere without the extension).
  EXPECT_EQ(StartParkingRowCommand(settings_, nullptr, 7003, nullptr), kStatusNotAvailable);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"explorer -1", "unique name", "write settings", "properties",
                                               "interactive 7003 row", "close properties"}));
  EXPECT_EQ(static_cast<int32_t>(Records<void>(Pool()->Items).size()), poolStandards + 1);
  ASSERT_NE(Pool()->CurrentStandard, nullptr);
  EXPECT_EQ(Pool()->CurrentStandard->File, Pool());
  EXPECT_EQ(RowCount(), 0);
  EXPECT_EQ(wayPoint, (std::vector<std::u16string>{u"ORV.CREATEENTITY", u"ORV.STANDARD=" + Text(explorerChoice->Name),
                                                   u"ORV.OBJTYPE=ParkingRow"}));
  wayPoint.clear();
  // With it, the creation is reported with the standard's name.
  interactiveAnswer = 1;
  Calls().clear();
  EXPECT_EQ(StartParkingRowCommand(settings_, nullptr, 7003, nullptr), 1);
  EXPECT_EQ(RowCount(), 1);
  EXPECT_EQ(wayPoint, (std::vector<std::u16string>{u"ORV.CREATEENTITY", u"ORV.STANDARD=" + Text(explorerChoice->Name),
                                                   u"ORV.OBJTYPE=ParkingRow"}));
}

// Whatever the interactive command answers for a new row (a chain going on,
// done, cancelled, failed, or no extension), its answer is returned and the
// creation is reported with the standard's name; only without the extension
// does the row go again.
TEST_F(RowCommandsTest, ANewRowsStartIsReportedWhateverTheInteractiveCommandAnswers) {
  struct Case {
    int32_t answer;
    int32_t rowsAdded;
  };
  for (const Case& c : {Case{3, 1}, Case{1, 1}, Case{0, 1}, Case{-1, 1}, Case{kStatusNotAvailable, 0}}) {
    interactiveAnswer = c.answer;
    wayPoint.clear();
    const int32_t before = RowCount();
    EXPECT_EQ(StartParkingRowCommand(settings_, nullptr, 7004, standard_), c.answer);
    EXPECT_EQ(RowCount() - before, c.rowsAdded) << c.answer;
    EXPECT_EQ(wayPoint, (std::vector<std::u16string>{u"ORV.CREATEENTITY", u"ORV.STANDARD=" + Text(standard_->Name),
                                                     u"ORV.OBJTYPE=ParkingRow"}))
        << c.answer;
  }
}

TEST_F(RowCommandsTest, OtherSubCommandsGoStraightOnAndACancelledChoiceCancels) {
  interactiveAnswer = 3;
  EXPECT_EQ(StartParkingRowCommand(settings_, nullptr, 7005, nullptr), 3);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"interactive 7005 none"}));
  EXPECT_TRUE(wayPoint.empty());
  Calls().clear();
  explorerAnswer = 0;
  // Giving up the choice ends the command without a failure.
  EXPECT_EQ(StartParkingRowCommand(settings_, nullptr, 7003, nullptr), 1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"explorer -1"}));
  EXPECT_EQ(RowCount(), 0);
}

// A row cut across its arc keeps the bulge of what is left of the arc. The
// half circle from (0,0) to (40,0) about (20,0) turns counter-clockwise
// through (20,-20); cut there, either half is a quarter circle, bulge
// tan(22.5 degrees). A crossing point 0.5e-6 off the circle still counts as
// on it (the tolerance is 1e-6). The new end's curb angles lie along the
// edge, here square to the row, and are locked.
TEST_F(RowCommandsTest, ACutArcKeepsTheBulgeOfWhatIsLeftOfIt) {
  struct Case {
    const char* name;
    bool keepStart;
    double off;  // of the crossing, outwards from the circle
  };
  const Case cases[] = {
      {"keeping the start", true, 0},
      {"keeping the end", false, 0},
      {"keeping the start, the crossing just off the circle", true, 0.5e-6},
      {"keeping the end, the crossing just off the circle", false, 0.5e-6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParkingRowDetails* row = Row({{0, 0, 0}, {40, 0, 0}});
    VertexOf(row, 0)->Bulge = 1;
    const sPoint crossing{20, -20 - c.off, 0};
    ASSERT_EQ(TrimRowAtCrossing(row, 0, c.keepStart, crossing, kHalfPi), 1);
    const std::vector<ParkingVertexDetails*> vertices = Records<ParkingVertexDetails>(row->Vertices);
    ASSERT_EQ(vertices.size(), 2u);
    EXPECT_NEAR(vertices[0]->Bulge, std::tan(kPi / 8), 1e-6);
    const sPoint& moved = vertices[c.keepStart ? 1 : 0]->Point;
    EXPECT_EQ(moved.x, crossing.x);
    EXPECT_EQ(moved.y, crossing.y);
    const ParkingSideDetails* sides = row->Sides;
    EXPECT_EQ(c.keepStart ? sides[0].EndCurbAngle : sides[0].StartCurbAngle, 90000);
    EXPECT_EQ(c.keepStart ? sides[1].EndCurbAngle : sides[1].StartCurbAngle, 90000);
    EXPECT_EQ(c.keepStart ? row->EndCurbAnglesLocked : row->StartCurbAnglesLocked, 1);
    DropParkingRow(&row);
  }
}

// A crossing on a segment the row does not have is refused: the row keeps
// its vertices and its square ends.
TEST_F(RowCommandsTest, TrimmingRefusesASegmentTheRowDoesNotHave) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {40, 0, 0}});
  for (int32_t segment : {-1, 1, 5}) {
    SCOPED_TRACE(segment);
    EXPECT_EQ(TrimRowAtCrossing(row, segment, true, sPoint{20, 0, 0}, kPi / 4), -1);
    const std::vector<ParkingVertexDetails*> vertices = Records<ParkingVertexDetails>(row->Vertices);
    ASSERT_EQ(vertices.size(), 2u);
    EXPECT_EQ(vertices[1]->Point.x, 40);
    EXPECT_EQ(row->Sides[0].EndCurbAngle, 90000);
  }
  DropParkingRow(&row);
}

TEST_F(RowCommandsTest, ARoadAcrossARowLeavesTwoRowsEndingAtItsEdges) {
  struct Case {
    int32_t placement;
    double cutFrom;
    double cutTo;
  };
  for (const Case& c : {Case{1, 27 * M, 33 * M}, Case{0, 30 * M, 36 * M}, Case{2, 24 * M, 30 * M}}) {
    ParkingRowDetails* row = Row({{0, 0, 0}, {60 * M, 0, 0}}, true);
    RecalcParkingRow(row);
    saved.clear();
    ASSERT_EQ(InsertRoadCut(settings_, Road({{30 * M, -10 * M, 0}, {30 * M, 10 * M, 0}}), 6 * M, c.placement), 1);
    const std::vector<ParkingRowDetails*> rows = Rows();
    ASSERT_EQ(rows.size(), 2u) << c.placement;
    const ParkingRowDetails* before = rows[0];
    const ParkingRowDetails* after = rows[1];
    EXPECT_NEAR(static_cast<ParkingVertexDetails*>(before->Vertices.Tail)->Point.x, c.cutFrom, 1e-3);
    EXPECT_NEAR(static_cast<ParkingVertexDetails*>(after->Vertices.Head)->Point.x, c.cutTo, 1e-3);
    EXPECT_NEAR(static_cast<ParkingVertexDetails*>(after->Vertices.Tail)->Point.x, 60 * M, 1e-3);
    EXPECT_EQ(before->Sides[0].EndCurbAngle, 90000);
    EXPECT_EQ(before->Sides[1].EndCurbAngle, 90000);
    EXPECT_EQ(before->EndCurbAnglesLocked, 1);
    EXPECT_EQ(after->Sides[0].StartCurbAngle, 90000);
    EXPECT_EQ(after->StartCurbAnglesLocked, 1);
    EXPECT_EQ(saved.size(), 2u);
    for (ParkingRowDetails* dropping : rows) DropParkingRow(&dropping);
  }
}

// A road 6 m wide crossing an east-running row at 45 degrees, centred on
// the line x - y = 30 m: its edges lie 3 m either side, crossing the row at
// x = 30 -/+ 3 sqrt 2 m. The new row ends lie along the edges: side 0 (north)
// meets an edge at 45 degrees to the row, side 1 (south) at 135 degrees, at
// the end of the part before the road and at the start of the part after it.
// A road drawn the other way (south-west) crosses at -135 degrees, taken as
// 180 - 135 = 45 degrees, and cuts the same.
TEST_F(RowCommandsTest, ASkewedRoadLeavesRowEndsAlongItsEdges) {
  const double offset = 3 * std::sqrt(2.0) * M;
  struct Case {
    const char* name;
    sPoint from, to;
  };
  for (const Case& c : {Case{"north-east", {10 * M, -20 * M, 0}, {50 * M, 20 * M, 0}},
                        Case{"south-west", {50 * M, 20 * M, 0}, {10 * M, -20 * M, 0}}}) {
    ParkingRowDetails* row = Row({{0, 0, 0}, {60 * M, 0, 0}}, true);
    RecalcParkingRow(row);
    ASSERT_EQ(InsertRoadCut(settings_, Road({c.from, c.to}), 6 * M, 1), 1) << c.name;
    const std::vector<ParkingRowDetails*> rows = Rows();
    ASSERT_EQ(rows.size(), 2u) << c.name;
    const bool firstBefore = static_cast<ParkingVertexDetails*>(rows[0]->Vertices.Head)->Point.x < M;
    const ParkingRowDetails* before = firstBefore ? rows[0] : rows[1];
    const ParkingRowDetails* after = firstBefore ? rows[1] : rows[0];
    EXPECT_NEAR(static_cast<ParkingVertexDetails*>(before->Vertices.Head)->Point.x, 0, 1e-3) << c.name;
    EXPECT_NEAR(static_cast<ParkingVertexDetails*>(before->Vertices.Tail)->Point.x, 30 * M - offset, 1e-3) << c.name;
    EXPECT_NEAR(static_cast<ParkingVertexDetails*>(after->Vertices.Head)->Point.x, 30 * M + offset, 1e-3) << c.name;
    EXPECT_NEAR(static_cast<ParkingVertexDetails*>(after->Vertices.Tail)->Point.x, 60 * M, 1e-3) << c.name;
    EXPECT_EQ(before->Sides[0].EndCurbAngle, 45000) << c.name;
    EXPECT_EQ(before->Sides[1].EndCurbAngle, 135000) << c.name;
    EXPECT_EQ(before->EndCurbAnglesLocked, 1) << c.name;
    EXPECT_EQ(after->Sides[0].StartCurbAngle, 45000) << c.name;
    EXPECT_EQ(after->Sides[1].StartCurbAngle, 135000) << c.name;
    EXPECT_EQ(after->StartCurbAnglesLocked, 1) << c.name;
    for (ParkingRowDetails* dropping : rows) DropParkingRow(&dropping);
  }
}

// A row the cut has marked ignores crossings within 1 mm of its ends, in
// the drawing's own units: here metres (a micrometre is 1e-6 of a unit).
TEST_F(RowCommandsTest, AMarkedRowIgnoresCrossingsWithinAMillimetreOfItsEnds) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {10, 0, 0}});
  row->HostData.DBUToDUFactorDistance = 1e-6;
  struct Case {
    double x;  // where the edge crosses the row
    int32_t marked;
    bool found;
  };
  const Case cases[] = {
      {0.0005, 1, false}, {9.9995, 1, false}, {0.002, 1, true}, {9.998, 1, true}, {5.0, 1, true},
      {0.0005, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " marked " << c.marked);
    row->RoadCutMark = c.marked;
    RoadCrossing crossing;
    const std::vector<sPoint> edge = {{c.x, -1, 0}, {c.x, 1, 0}};
    EXPECT_EQ(FindRoadCrossing(row, edge, &crossing), c.found);
    if (c.found) {
      EXPECT_NEAR(crossing.Point.x, c.x, 1e-9);
      EXPECT_EQ(crossing.Segment, 0);
    }
  }
  DropParkingRow(&row);
}

TEST_F(RowCommandsTest, OneEdgeCutsARowOnceForEachCrossingAndKeepsTheFarSide) {
  // Only edge 1 (x = 27) meets the row, which ends inside the road.
  ParkingRowDetails* row = Row({{0, 0, 0}, {29 * M, 0, 0}});
  ASSERT_EQ(InsertRoadCut(settings_, Road({{30 * M, -10 * M, 0}, {30 * M, 10 * M, 0}}), 6 * M, 1), 1);
  ASSERT_EQ(RowCount(), 1);
  EXPECT_NEAR(static_cast<ParkingVertexDetails*>(row->Vertices.Tail)->Point.x, 27 * M, 1e-3);
  DropParkingRow(&row);
  // A U-shaped road whose edges cross a long row twice each: three rows.
  row = Row({{0, 0, 0}, {100 * M, 0, 0}});
  ASSERT_EQ(InsertRoadCut(settings_,
                          Road({{30 * M, -10 * M, 0}, {30 * M, 10 * M, 0}, {70 * M, 10 * M, 0},
                                {70 * M, -10 * M, 0}}),
                          6 * M, 1),
            1);
  std::vector<double> ends;
  for (ParkingRowDetails* r : Rows()) {
    ends.push_back(static_cast<ParkingVertexDetails*>(r->Vertices.Head)->Point.x / M);
    ends.push_back(static_cast<ParkingVertexDetails*>(r->Vertices.Tail)->Point.x / M);
  }
  std::sort(ends.begin(), ends.end());
  ASSERT_EQ(ends.size(), 6u);
  const double expected[] = {0, 27, 33, 67, 73, 100};
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(ends[i], expected[i], 1e-6) << i;
}

TEST_F(RowCommandsTest, ACutStopsAfterTheCurrentRowWhenCancelledAndRefusesBadInput) {
  ParkingRowDetails* first = Row({{0, 0, 0}, {60 * M, 0, 0}});
  ParkingRowDetails* second = Row({{0, 20 * M, 0}, {60 * M, 20 * M, 0}});
  cancelOnceCut = first;
  FollowPts* road = Road({{30 * M, -10 * M, 0}, {30 * M, 30 * M, 0}});
  ASSERT_EQ(InsertRoadCut(settings_, road, 6 * M, 1), 1);
  EXPECT_EQ(RowCount(), 3);
  EXPECT_NEAR(static_cast<ParkingVertexDetails*>(second->Vertices.Tail)->Point.x, 60 * M, 1e-3);
  // A road of one point, or one point repeated; a drawing without rows.
  EXPECT_EQ(InsertRoadCut(settings_, Road({{30 * M, 0, 0}}), 6 * M, 1), -1);
  EXPECT_EQ(InsertRoadCut(settings_, Road({{30 * M, 0, 0}, {30 * M, 0, 0}}), 6 * M, 1), -1);
  road = Road({{30 * M, -10 * M, 0}, {30 * M, 30 * M, 0}});
  EXPECT_EQ(InsertRoadCut(nullptr, road, 6 * M, 1), -1);
  for (ParkingRowDetails* dropping : Rows()) DropParkingRow(&dropping);
  EXPECT_EQ(InsertRoadCut(settings_, road, 6 * M, 1), -1);
}

int32_t AccessRoadOfTwelveStoredMetres(WindowHandle, DrawingSettings*, double* width, int32_t* placement) {
  *width = 12 * M;
  *placement = 1;
  return 1;
}

TEST_F(RowCommandsTest, TheDialogsRoadWidthIsTakenIntoDrawingUnitsByTheDrawingScale) {
  // A drawing at scale 2 (and no unit factor): 12 m stored is 6 m drawn.
  ScalingUnitDetails* units = settings_->DrawingUnits;
  settings_->DrawingUnits = nullptr;
  settings_->UnitsPerDrawingUnit = 2;
  Row({{0, 0, 0}, {60 * M, 0, 0}});
  StoreSlot<slot::ShowAccessRoadDialog>(Settings, AccessRoadOfTwelveStoredMetres);
  const int32_t cut = InsertParkingRoadCut(settings_, Road({{30 * M, -10 * M, 0}, {30 * M, 10 * M, 0}}));
  settings_->DrawingUnits = units;
  ASSERT_EQ(cut, 1);
  const std::vector<ParkingRowDetails*> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NEAR(static_cast<ParkingVertexDetails*>(rows[0]->Vertices.Tail)->Point.x, 27 * M, 1e-3);
  EXPECT_NEAR(static_cast<ParkingVertexDetails*>(rows[1]->Vertices.Head)->Point.x, 33 * M, 1e-3);
}

TEST_F(RowCommandsTest, ACutAcrossManyRowsLeavesTheUsesAndTheBayCountOfTheWholeDrawing) {
  // Three rows, each cut in two: the standard's uses and the status line
  // after the cut are those of the six rows, as if counted afresh.
  for (int32_t r = 0; r < 3; ++r) RecalcParkingRow(Row({{0, 20.0 * r * M, 0}, {60 * M, 20.0 * r * M, 0}}, true));
  StatusTexts().clear();
  ASSERT_EQ(InsertRoadCut(settings_, Road({{30 * M, -10 * M, 0}, {30 * M, 50 * M, 0}}), 6 * M, 1), 1);
  const std::vector<ParkingRowDetails*> rows = Rows();
  ASSERT_EQ(rows.size(), 6u);
  auto counts = [this] {
    std::vector<int32_t> all = {standard_->RowCount};
    for (const LinkedList* list : {&standard_->BayTypes, &standard_->ServiceTypes, &standard_->VehicleClasses,
                                   &standard_->ValidAngles})
      for (auto* record : Records<ParkingStandardSubRecord>(*list)) all.push_back(record->UseCount);
    return all;
  };
  const std::vector<int32_t> afterCut = counts();
  EXPECT_EQ(standard_->RowCount, 6);
  ResetParkingStandardPointerIDs(standard_);
  EXPECT_EQ(counts(), afterCut);
  // The cut's last status line counts every numbered bay of the drawing.
  ASSERT_FALSE(StatusTexts().empty());
  const std::u16string last = StatusTexts().back();
  int64_t total = 0;
  for (ParkingRowDetails* row : rows)
    for (void* item = row->Bays.Head; item; item = HeaderOf(item)->Next)
      total += static_cast<ParkingBayDetails*>(item)->Number != 0;
  ASSERT_GT(total, 0);
  const std::string narrow(last.begin(), last.end());
  EXPECT_NE(narrow.find(std::to_string(total)), std::string::npos) << narrow;
  // Reported once at the end, not once a row.
  EXPECT_EQ(StatusTexts().size(), 1u);
}

TEST_F(RowCommandsTest, OffsetEdgesStayBoundedWhereTheRoadDoublesBack) {
  FollowPts* road = Road({{0, 0, 0}, {10 * M, 0, 0}, {0, 1, 0}});
  const std::vector<sPoint> edge = OffsetFollowPoints(road, M);
  ASSERT_EQ(edge.size(), 3u);
  EXPECT_LE(std::hypot(edge[1].x - 10 * M, edge[1].y), 10 * M + 1e-3);
  // Repeated points are skipped; a right-angle corner is offset square.
  const std::vector<sPoint> corner =
      OffsetFollowPoints(Road({{0, 0, 0}, {0, 0, 0}, {10 * M, 0, 0}, {10 * M, 10 * M, 0}}), M);
  ASSERT_EQ(corner.size(), 3u);
  EXPECT_NEAR(corner[1].x, 9 * M, 1e-3);
  EXPECT_NEAR(corner[1].y, M, 1e-3);
  // The direction of a road point, along its arc when it has a bulge.
  FollowPts* straight = Road({{0, 0, 0}, {0, 10, 0}});
  EXPECT_NEAR(AngleOfFollowPoint(straight), kHalfPi, 1e-12);
  straight->Bulge = 1;  // a half circle turning left: it starts heading right
  EXPECT_NEAR(AngleOfFollowPoint(straight), 0, 1e-12);
  EXPECT_EQ(AngleOfFollowPoint(NextFollowPts(straight)), 0);
}

TEST_F(RowCommandsTest, JoiningMeetsAtTheExtensionsAndTakesTheOtherRowsVertices) {
  // Row A's end segment and row B's start lie on one line: the end moves to
  // the meeting point and B's vertices follow.
  ParkingRowDetails* a = Row({{0, 0, 0}, {10 * M, 0, 0}});
  ParkingRowDetails* b = Row({{14 * M, 0, 0}, {14 * M, 10 * M, 0}, {24 * M, 10 * M, 0}});
  b->Sides[0].EndCurbAngle = 45000;
  ASSERT_EQ(JoinParkingRows(a, b), 1);
  ASSERT_EQ(RowCount(), 1);
  std::vector<double> xs;
  std::vector<double> ys;
  for (ParkingVertexDetails* v : Records<ParkingVertexDetails>(a->Vertices)) {
    xs.push_back(std::round(v->Point.x / M * 1e6) / 1e6);
    ys.push_back(std::round(v->Point.y / M * 1e6) / 1e6);
  }
  EXPECT_EQ(xs, (std::vector<double>{0, 14, 14, 24}));
  EXPECT_EQ(ys, (std::vector<double>{0, 0, 10, 10}));
  EXPECT_EQ(a->Sides[0].EndCurbAngle, 45000);
  EXPECT_EQ(saved, (std::vector<ParkingRowDetails*>{a}));
  // The same row twice is refused.
  EXPECT_EQ(JoinParkingRows(a, a), -1);
}

// Row A runs east from (0,0) to (10 m,0); B's first segment starts near A's
// end. The lines of the two end segments meet, and A's end moves to that
// point, unless it lies nearer A's first vertex than A's end, or nearer B's
// second vertex than B's first: then both ends stay and a straight segment
// joins them. Points in metres.
TEST_F(RowCommandsTest, TheEndMovesOnlyToAMeetingPointNearerTheEndsThanTheSecondVertices) {
  struct Case {
    const char* name;
    std::vector<sPoint> other;
    std::vector<std::pair<double, double>> joined;
  };
  const Case cases[] = {
      // x = 12 meets y = 0 at (12,0): 2 m from both ends.
      {"beyond both ends", {{12 * M, 2 * M, 0}, {12 * M, 10 * M, 0}}, {{0, 0}, {12, 0}, {12, 10}}},
      // B's line from (10,3) through (10.5,1) meets y = 0 at (10.75,0),
      // 1.03 m from (10.5,1) and 3.09 m from (10,3).
      {"nearer the other row's second vertex",
       {{10 * M, 3 * M, 0}, {10.5 * M, 1 * M, 0}, {30 * M, 30 * M, 0}},
       {{0, 0}, {10, 0}, {10, 3}, {10.5, 1}, {30, 30}}},
      // B's line from (11,1) through (21,2) meets y = 0 at (1,0), 1 m from
      // A's first vertex and 9 m from its end.
      {"nearer this row's first vertex",
       {{11 * M, 1 * M, 0}, {21 * M, 2 * M, 0}},
       {{0, 0}, {10, 0}, {11, 1}, {21, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParkingRowDetails* a = Row({{0, 0, 0}, {10 * M, 0, 0}});
    ParkingRowDetails* b = NewRow(standard_);
    b->HostData.DBUToDUFactorDistance = 1;
    for (const sPoint& p : c.other) CreateParkingVertexDetails(b)->Point = p;
    ASSERT_EQ(JoinParkingRows(a, b), 1);
    std::vector<std::pair<double, double>> joined;
    for (ParkingVertexDetails* v : Records<ParkingVertexDetails>(a->Vertices))
      joined.emplace_back(std::round(v->Point.x / M * 1e6) / 1e6, std::round(v->Point.y / M * 1e6) / 1e6);
    EXPECT_EQ(joined, c.joined);
    DropParkingRow(&a);
  }
}

TEST_F(RowCommandsTest, AReversedJoinExchangesTheCurbAnglesAndKeepsItsArcs) {
  ParkingRowDetails* a = Row({{0, 0, 0}, {10 * M, 0, 0}});
  // B runs back towards A's end and bends on an arc at its far end.
  ParkingRowDetails* b = Row({{30 * M, 10 * M, 0}, {20 * M, 0, 0}, {10 * M, 0, 0}});
  VertexOf(b, 0)->Bulge = 0.4;
  b->Sides[1].StartCurbAngle = 60000;
  ASSERT_EQ(JoinParkingRows(a, b), 1);
  std::vector<ParkingVertexDetails*> vertices = Records<ParkingVertexDetails>(a->Vertices);
  ASSERT_EQ(vertices.size(), 4u);
  EXPECT_NEAR(vertices[2]->Point.x, 20 * M, 1e-3);
  // The arc from (20,0) to (30,10) is B's arc turned round.
  EXPECT_EQ(vertices[1]->Bulge, 0);
  EXPECT_NEAR(vertices[2]->Bulge, -0.4, 1e-12);
  EXPECT_NEAR(vertices[3]->Point.x, 30 * M, 1e-3);
  EXPECT_EQ(a->Sides[0].EndCurbAngle, 120000);
}

// Every vertex of the joined row keeps its own island: the sizes it was
// given, not the standard's end island that a new vertex starts from. Row A
// runs from (0,0) to (10 m,0); its vertices carry radii 1.1 and 1.2 m, B's
// first and last 2.1 and 2.2 m.
TEST_F(RowCommandsTest, JoinedVerticesKeepTheirOwnIslands) {
  struct Case {
    const char* name;
    sPoint otherFrom, otherTo;
    std::vector<int32_t> radii;  // of the joined row's vertices, in order
  };
  const Case cases[] = {
      // B's start 4 m on along the same line: nothing to meet at, A's end
      // stays and B follows.
      {"after the end", {14 * M, 0, 0}, {24 * M, 0, 0}, {1100000, 1200000, 2100000, 2200000}},
      // B ends where A starts: B's end is A's first vertex, not copied.
      {"before the start", {-10 * M, 0, 0}, {0, 0, 0}, {2100000, 1100000, 1200000}},
      // B starts 4 m before A and runs away from it: turned round.
      {"turned round", {-4 * M, 0, 0}, {-14 * M, 0, 0}, {2200000, 2100000, 1100000, 1200000}},
  };
  for (const Case& c : cases) {
    ParkingRowDetails* a = Row({{0, 0, 0}, {10 * M, 0, 0}});
    ParkingRowDetails* b = Row({c.otherFrom, c.otherTo});
    constexpr int32_t own = 0x20 | 0x01;
    auto give = [](ParkingVertexDetails* v, int32_t radius) {
      v->IslandData.Flags = own;
      v->IslandData.Radius = radius;
      v->IslandData.CurbGap = radius / 10;
      v->IslandData.HatchGap = radius / 5;
    };
    give(VertexOf(a, 0), 1100000);
    give(VertexOf(a, 1), 1200000);
    give(VertexOf(b, 0), 2100000);
    give(VertexOf(b, 1), 2200000);
    ASSERT_EQ(JoinParkingRows(a, b), 1) << c.name;
    const std::vector<ParkingVertexDetails*> vertices = Records<ParkingVertexDetails>(a->Vertices);
    ASSERT_EQ(vertices.size(), c.radii.size()) << c.name;
    for (size_t i = 0; i < vertices.size(); ++i) {
      const ParkingIslandData& island = vertices[i]->IslandData;
      EXPECT_EQ(island.Flags, own) << c.name << " " << i;
      EXPECT_EQ(island.Radius, c.radii[i]) << c.name << " " << i;
      EXPECT_EQ(island.CurbGap, c.radii[i] / 10) << c.name << " " << i;
      EXPECT_EQ(island.HatchGap, c.radii[i] / 5) << c.name << " " << i;
    }
    DropParkingRow(&a);
  }
}

TEST_F(RowCommandsTest, TwoArcsOfOneCircleJoinIntoOne) {
  // Quarter circles of radius 10 about the origin.
  const double r = 10 * M;
  const double q = std::tan(kPi / 8);
  ParkingRowDetails* a = Row({{r, 0, 0}, {0, r, 0}});
  VertexOf(a, 0)->Bulge = q;
  ParkingRowDetails* b = Row({{0, r, 0}, {-r, 0, 0}});
  VertexOf(b, 0)->Bulge = q;
  ASSERT_EQ(JoinParkingRows(a, b), 1);
  std::vector<ParkingVertexDetails*> vertices = Records<ParkingVertexDetails>(a->Vertices);
  ASSERT_EQ(vertices.size(), 2u);
  EXPECT_NEAR(vertices[0]->Bulge, 1, 1e-9);  // a half circle
  EXPECT_NEAR(vertices[1]->Point.x, -r, 1e-3);
}

// Without a given standard a new row takes, from the drawing's pool, the
// current standard when it comes from the same source as the default, else
// the first of the pool that does; else a copy of the default joins the pool.
TEST_F(RowCommandsTest, WithoutAGivenStandardTheRowTakesOneFromTheDefaultsSource) {
  ParkingLayoutStandardFile* defaults = NewParkingLayoutStandardFile(nullptr, u"Defaults");
  ParkingLayoutStandard* fallback = NewParkingLayoutStandard(defaults, nullptr, nullptr, nullptr);
  ASSERT_NE(fallback, nullptr);
  SetText(&fallback->Source, u"Beta");
  CopyText(defaults->FilePath, kParkingPathChars, u"/standards/Defaults.KTS");
  CopyText(Settings->ActiveSystemSettings.DefaultParkingLayoutStandardFile, kSettingsPathChars,
           u"/standards/Defaults.KTS");
  Settings->ActiveSystemSettings.DefaultParkingLayoutStandardID = fallback->ID;
  ParkingLayoutStandard* alpha = standard_;
  ParkingLayoutStandard* beta1 = PoolStandard();
  ParkingLayoutStandard* beta2 = PoolStandard();
  ASSERT_NE(beta2, nullptr);
  interactiveAnswer = 1;
  struct Case {
    const char* name;
    ParkingLayoutStandard* current;
    const char16_t* poolSource;  // of the two pool standards after the first
    ParkingLayoutStandard* taken;  // null: a copy of the default
  };
  for (const Case& c : {Case{"the current one comes from the default's source", beta2, u"Beta", beta2},
                        Case{"the first of the pool from that source", alpha, u"Beta", beta1},
                        Case{"none from that source", beta1, u"Gamma", nullptr}}) {
    SCOPED_TRACE(c.name);
    SetText(&alpha->Source, u"Alpha");
    SetText(&beta1->Source, c.poolSource);
    SetText(&beta2->Source, c.poolSource);
    Pool()->CurrentStandard = c.current;
    const size_t poolStandards = Records<void>(Pool()->Items).size();
    Calls().clear();
    ASSERT_EQ(StartParkingRowCommand(settings_, nullptr, 7003, nullptr), 1);
    const std::vector<ParkingRowDetails*> rows = Rows();
    ASSERT_FALSE(rows.empty());
    ParkingLayoutStandard* taken = rows.back()->Standard;
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(Pool()->CurrentStandard, taken);
    EXPECT_EQ(taken->File, Pool());
    if (c.taken) {
      EXPECT_EQ(taken, c.taken);
      EXPECT_EQ(Records<void>(Pool()->Items).size(), poolStandards);
      EXPECT_EQ(Calls(), (std::vector<std::string>{"write settings", "properties", "interactive 7003 row"}));
    } else {
      EXPECT_NE(taken, fallback);
      EXPECT_EQ(Text(taken->Source), u"Beta");
      EXPECT_EQ(Text(taken->GUID), Text(fallback->GUID));
      EXPECT_EQ(Records<void>(Pool()->Items).size(), poolStandards + 1);
      EXPECT_EQ(Calls(),
                (std::vector<std::string>{"unique name", "write settings", "properties", "interactive 7003 row"}));
    }
  }
}

}  // namespace

}  // namespace prk_row_commands_test
}  // namespace
