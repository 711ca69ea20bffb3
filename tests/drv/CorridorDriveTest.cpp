// Driving a path along a corridor: a start alone drives the lane's centre
// line, a start and an end drive between them and record the link to the
// corridor (not in a preview), a long drive keeps its last 100 m unless the
// options keep it whole, a failed lane search leaves the path alone; and the
// outline capture marks where an outline crosses a line, once within 0.5 m.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "CorridorBuilder.h"
#include "DoFuncData.h"
#include "PathTestSupport.h"
#include "Slots.h"
#include "clay/CLAY_sChar.h"
#include "drv/DRV_Corridor.h"
#include "drv/DRV_CorridorDrive.h"
#include "drv/DRV_FOLLOW.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_VRTCLEAR.h"
#include "dwg/DWG_Drawing.h"
#include "lib_geom.h"

namespace {

using corridor_builder::CorridorBuilder;
using path_testing::Count;
using path_testing::PathTest;

class CorridorDriveTest : public PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    corridor_.emplace();
    build_.emplace(&*corridor_);
    corridor_->LaneWidth = 3.5;
    corridor_->Corridor = corridor_builder::HostId(77);
    corridor_->SetFeatureLineCodes(u"CL=Crown,NSK=ETW");
  }
  void TearDown() override {
    build_.reset();
    corridor_.reset();
    PathTest::TearDown();
  }
  // Two lanes of 3.5 right of an offside edge along +x from 0 to `length`.
  void Road(double length) { build_->AddStraightRoad(0, length, {}, 7); }
  PathHeader* Truck() { return NewPath(library_, library_builder::AddRigidTruck(library_).Vehicle); }
  int32_t Drive(PathHeader* path, sPoint start, const sPoint* end, int32_t preview = 0) {
    return DriveCorridorPath(path, &*corridor_, preview, 0, &start, end);
  }
  static std::vector<sPoint> Track(const PathHeader* path) {
    std::vector<sPoint> out;
    for (const PathPoint* p = FirstPoint(path); p; p = NextPoint(p)) out.push_back(p->Location[0]);
    return out;
  }
  static void ExpectInLane(const std::vector<sPoint>& track) {
    for (const sPoint& p : track) {
      ASSERT_LT(p.y, -3.5);
      ASSERT_GT(p.y, -7);
    }
  }

  std::optional<cCorridorData> corridor_;
  std::optional<CorridorBuilder> build_;
};

TEST_F(CorridorDriveTest, AStartAloneDrivesAlongTheLane) {
  Road(300);
  PathHeader* path = Truck();
  ASSERT_EQ(Drive(path, {40, -5, 0}, nullptr), 1);
  const std::vector<sPoint> track = Track(path);
  ASSERT_GT(track.size(), 20u);
  ExpectInLane(track);
  EXPECT_LT(track.front().x, track.back().x);
  EXPECT_GT(track.back().x, track.front().x + 100);
  EXPECT_EQ(path->HostData.WarningSymbols.Head, nullptr);
  EXPECT_EQ(path->ControllingObjectData.Options, nullptr);
}

TEST_F(CorridorDriveTest, AStartAndAnEndDriveBetweenThemAndRecordTheLink) {
  Road(300);
  PathHeader* path = Truck();
  ASSERT_EQ(Drive(path, {40, -5, 0}, nullptr), 1);
  const sPoint end{120, -5, 0};
  ASSERT_EQ(Drive(path, {40, -5, 0}, &end), 1);
  const std::vector<sPoint> track = Track(path);
  ExpectInLane(track);
  EXPECT_NEAR(track.front().x, 40, 1);
  EXPECT_NEAR(track.back().x, 120, 1);
  const CommandDetails& link = path->ControllingObjectData;
  EXPECT_GT(link.ID, 0);
  EXPECT_GT(link.SubID, 0);
  EXPECT_NE(link.SubID, link.ID);
  EXPECT_NEAR(link.Value, 40, 1e-6);
  EXPECT_EQ(link.Section, -2);
  // The codes and then the options, with the vehicle's dimensions found by
  // the lane search.
  EXPECT_DOUBLE_EQ(corridor_->VehicleWidth, path->SpineVehicle->OverallWidth);
  EXPECT_DOUBLE_EQ(corridor_->RoadWidth, 7);
  EXPECT_EQ(sCharString(link.Options), u"NSK=ETW,CL=Crown" + corridor_->GetOptionValues());
  const CommandDetails& sectionLink = FirstSection(path)->ControllingObjectData;
  EXPECT_EQ(sectionLink.ID, link.ID);
  EXPECT_NEAR(sectionLink.Value, 120, 1e-6);
  EXPECT_EQ(path->HostData.WarningSymbols.Head, nullptr);  // the truck keeps to its lane
}

TEST_F(CorridorDriveTest, APreviewRecordsNothing) {
  Road(300);
  PathHeader* path = Truck();
  ASSERT_EQ(Drive(path, {40, -5, 0}, nullptr), 1);
  const sPoint end{120, -5, 0};
  ASSERT_EQ(Drive(path, {40, -5, 0}, &end, 1), 1);
  EXPECT_NEAR(Track(path).back().x, 120, 1);
  EXPECT_EQ(path->ControllingObjectData.ID, 0);
  EXPECT_EQ(path->ControllingObjectData.Options, nullptr);
  EXPECT_EQ(FirstSection(path)->ControllingObjectData.ID, 0);
}

TEST_F(CorridorDriveTest, ALongDriveKeepsItsLast100MetresUnlessKeptWhole) {
  for (int32_t options : {0, kCorridorKeepWholePath}) {
    SCOPED_TRACE(options);
    corridor_->Options = options;
    Road(500);
    PathHeader* path = Truck();
    ASSERT_EQ(Drive(path, {50, -5, 0}, nullptr), 1);
    const sPoint end{300, -5, 0};
    ASSERT_EQ(Drive(path, {50, -5, 0}, &end), 1);
    const std::vector<sPoint> track = Track(path);
    EXPECT_NEAR(track.back().x, 300, 1);
    EXPECT_NEAR(track.front().x, options ? 50 : 200, 1);
    Drop(path);
    build_.reset();
    build_.emplace(&*corridor_);
  }
}

TEST_F(CorridorDriveTest, AFailedLaneSearchLeavesThePathAlone) {
  PathHeader* path = Truck();
  const int32_t points = Count(path->Points);
  EXPECT_EQ(Drive(path, {40, -5, 0}, nullptr), -1);  // no road at all
  Road(300);
  const sPoint end{120, -5, 0};
  EXPECT_EQ(Drive(path, {40, -5, 0}, &end), -1);  // no start drive made yet
  EXPECT_EQ(Count(path->Points), points);
  EXPECT_EQ(DriveCorridorPath(path, nullptr, 0, 0, &end, nullptr), -1);
  EXPECT_EQ(DriveCorridorPath(nullptr, &*corridor_, 0, 0, &end, nullptr), -1);
}

std::vector<const WarningSymbol*> Symbols(const PathHeader* path) {
  std::vector<const WarningSymbol*> out;
  for (auto* s = static_cast<const WarningSymbol*>(path->HostData.WarningSymbols.Head); s;
       s = static_cast<const WarningSymbol*>(s->Header.Next))
    out.push_back(s);
  return out;
}

sPLine Polyline(std::initializer_list<sPoint> points) {
  sPLine line;
  for (const sPoint& p : points) line.Add(&p);
  return line;
}

TEST_F(CorridorDriveTest, AnOutlineCrossingALineLeavesOneSymbolPerPlace) {
  PathHeader* path = Truck();
  sPLine outline = Polyline({{20, 1.25, 0}, {40, 1.25, 0}, {40, -1.25, 0}, {20, -1.25, 0}});
  sPLine across = Polyline({{30, -10, 0}, {30, 10, 0}});
  // Nothing to cross: no symbols.
  EXPECT_EQ(CapturePathOutlines(path, 5, 3, 0, 1, nullptr, nullptr), 1);
  EXPECT_EQ(MarkOutlineCrossings(path, &outline, 5, 3, nullptr, nullptr), 1);
  EXPECT_TRUE(Symbols(path).empty());

  EXPECT_EQ(MarkOutlineCrossings(path, &outline, 5, 3, &across, nullptr), 1);
  auto marked = Symbols(path);
  ASSERT_EQ(marked.size(), 2u);
  for (const WarningSymbol* s : marked) {
    EXPECT_EQ(s->Type, 0);
    EXPECT_EQ(s->TestID, 5);
    EXPECT_EQ(s->CustomID1, 3);
    EXPECT_NEAR(s->Location.x, 30, 1e-9);
    EXPECT_NEAR(std::fabs(s->Location.y), 1.25, 1e-9);
  }
  // A third crossing 0.4 m from the first adds none, nor one just 0.5 m
  // away; one 0.6 m away does.
  sPLine near = Polyline({{30.4, 5, 0}, {30.4, 0, 0}});
  EXPECT_EQ(MarkOutlineCrossings(path, &outline, 5, 3, &near, nullptr), 1);
  EXPECT_EQ(Symbols(path).size(), 2u);
  sPLine halfMetre = Polyline({{30.5, 5, 0}, {30.5, 0, 0}});
  EXPECT_EQ(MarkOutlineCrossings(path, &outline, 5, 3, &halfMetre, nullptr), 1);
  EXPECT_EQ(Symbols(path).size(), 2u);
  sPLine farther = Polyline({{30.6, 5, 0}, {30.6, 0, 0}});
  EXPECT_EQ(MarkOutlineCrossings(path, &outline, 5, 3, &farther, nullptr), 1);
  EXPECT_EQ(Symbols(path).size(), 3u);
  for (sPLine* line : {&outline, &across, &near, &halfMetre, &farther}) line->Drop();
}

// The path's reports-suppressed flag each time a sub-report drew for a
// capture; nothing is drawn.
std::vector<int32_t> gSuppressedWhileDrawn;
int32_t DrawWatchingSuppression(DoFuncData* context, ShapeOutlineExtents*, int32_t, MainReport*, SubReport_Header*,
                                SubReport_Header*) {
  gSuppressedWhileDrawn.push_back(static_cast<PathHeader*>(context->CoreObject)->ReportsSuppressed);
  return 1;
}

TEST_F(CorridorDriveTest, ThePathsReportsAreSuppressedOnlyWhileItsOutlinesAreCaptured) {
  PathHeader* path = Truck();
  // Driven forwards only: one run of one direction, drawn once.
  ASSERT_EQ(PathCommand(path, '`', 0, 0, 20, 0, 0, nullptr), 1);
  sPLine across = Polyline({{30, -10, 0}, {30, 10, 0}});
  SlotFn* cell = SlotCell(Settings, slot::ProcessSubReport);
  const SlotFn before = *cell;
  StoreSlot<slot::ProcessSubReport>(Settings, DrawWatchingSuppression);
  for (uint8_t was : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(static_cast<int>(was));
    gSuppressedWhileDrawn.clear();
    path->ReportsSuppressed = was;
    EXPECT_EQ(CapturePathOutlines(path, 5, 3, 0, 1, &across, nullptr), 1);
    EXPECT_EQ(gSuppressedWhileDrawn, std::vector<int32_t>{1});
    EXPECT_EQ(path->ReportsSuppressed, was);
  }
  *cell = before;
  across.Drop();
}

// The pens of the lines a drive between two points draws for inspection.
std::vector<int32_t> gInspectionPens;
int32_t RecordInspectionPen(const sPLine*, int32_t pen, const sPoint*) {
  gInspectionPens.push_back(pen);
  return 1;
}

// With diagnostics on, a drive from a start to an end draws its centre line
// in pen 1, the two path lines in pen 4 and the five diagnostic lines in
// pens 5 to 9; a preview draws none of them.
TEST_F(CorridorDriveTest, DiagnosticsDrawTheCentrePathAndFiveDiagnosticLines) {
  Road(300);
  PathHeader* path = Truck();
  ASSERT_EQ(Drive(path, {40, -5, 0}, nullptr), 1);
  SlotFn* cell = SlotCell(Settings, slot::DebugExplodesPLineIntoDrawing);
  const SlotFn before = *cell;
  StoreSlot<slot::DebugExplodesPLineIntoDrawing>(Settings, RecordInspectionPen);
  const sPoint start{40, -5, 0};
  const sPoint end{120, -5, 0};
  struct Case {
    const char* Name;
    int32_t Preview;
    std::vector<int32_t> Pens;
  };
  const Case cases[] = {
      {"drawn", 0, {1, 4, 4, 5, 6, 7, 8, 9}},
      {"previewed", 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    gInspectionPens.clear();
    EXPECT_EQ(DriveCorridorPath(path, &*corridor_, c.Preview, 1, &start, &end), 1);
    EXPECT_EQ(gInspectionPens, c.Pens);
  }
  *cell = before;
}

TEST_F(CorridorDriveTest, WithoutALineTheCorridorsEdgesAreCrossed) {
  Road(300);
  build_->AddLine(corridor_->FirstAlignment()->FirstBaseLine(), kCodeLaneSeparator, corridor_builder::Straight(-3.5, 0, 300));
  PathHeader* path = Truck();
  // An outline reaching over the offside edge, the separator and the
  // nearside edge: only the two edges are marked.
  sPLine outline = Polyline({{50, 1, 0}, {50, -8, 0}});
  EXPECT_EQ(MarkOutlineCrossings(path, &outline, 0, 0, nullptr, &*corridor_), 1);
  std::vector<double> ys;
  for (const WarningSymbol* s : Symbols(path)) ys.push_back(s->Location.y);
  std::sort(ys.begin(), ys.end());
  EXPECT_EQ(ys, (std::vector<double>{-7, 0}));
  outline.Drop();
}

}  // namespace
