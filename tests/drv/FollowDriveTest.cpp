// Follow drives: the geometry of points at a distance on a bulged segment
// and of distances to it, a picked L-shaped line followed by a rigid truck
// and by a tractor with semi-trailer, the placement of a new path on the
// line, the direction choice, refusals, the stepping's window budget,
// removed trial steps, cancelling, and the speed search after a
// turned-too-fast failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "GlobalVariables.h"
#include "PathTestSupport.h"
#include "VehicleSelection.h"
#include "clay/CLAY_Messages.h"
#include "drv/DRV_FOLLOW.h"
#include "drv/DRV_FollowWindow.h"
#include "drv/DRV_GUIDED.h"
#include "drv/DRV_PATHCMD.h"
#include "host/common/HOST_PathEntities.h"
#include "host/common/HOST_Services.h"
#include "lib_geom.h"
#include "platform/dialogs.h"

using namespace library_builder;
using namespace path_testing;

namespace {

// ---------------------------------------------------------------------------
// Geometry

TEST(FollowGeometryTest, PointsAtADistanceOnASegment) {
  struct Case {
    const char* name;
    sPoint p0, p1;
    double bulge;
    sPoint centre;
    double distance;
    bool forwardFound;
    sPoint forward;
    double forwardPosition;
    bool backwardFound;
    sPoint backward;
    double backwardPosition;
  };
  const Case cases[] = {
      {"straight, both ends of the chord", {0, 0, 0}, {10, 0, 0}, 0, {3, 4, 0}, 5, true, {6, 0, 0}, 6, true, {0, 0, 0}, 0},
      {"straight, too short to reach", {0, 0, 0}, {10, 0, 0}, 0, {3, 4, 0}, 3, false, {}, 0, false, {}, 0},
      {"semicircle, one point on the arc", {0, 0, 0}, {10, 0, 0}, 1, {0, 0, 0}, 5 * std::sqrt(2.0), true,
       {5, -5, 0}, 7.853982, false, {}, 0},
      {"arc whose ends coincide", {2, 2, 0}, {2, 2, 0}, 0.5, {2, 3, 0}, 1, false, {}, 0, false, {}, 0},
      // Distances are taken in plan: a track at an elevation is found from a
      // centre on the ground.
      {"straight, track above the centre", {0, 0, 100}, {10, 0, 100}, 0, {3, 4, 0}, 5, true, {6, 0, 100}, 6, true,
       {0, 0, 100}, 0},
      {"straight, nearest end out of reach", {0, 0, 0}, {10, 0, 0}, 0, {-4, 3, 0}, 4.9, false, {}, 0, false, {}, 0},
      {"semicircle, centre beyond the arc's reach", {0, 0, 0}, {10, 0, 0}, 1, {5, -9, 0}, 3.9, false, {}, 0, false,
       {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SegmentPointsAtDistance found;
    FindPointsAtDistanceOnSegment(c.p0, c.p1, c.bulge, c.centre, c.distance, &found);
    EXPECT_EQ(found.ForwardFound != 0, c.forwardFound);
    EXPECT_EQ(found.BackwardFound != 0, c.backwardFound);
    if (c.forwardFound) {
      EXPECT_NEAR(found.Forward.x, c.forward.x, 1e-9);
      EXPECT_NEAR(found.Forward.y, c.forward.y, 1e-9);
      EXPECT_NEAR(found.ForwardPosition, c.forwardPosition, 1e-6);
    }
    if (c.backwardFound) {
      EXPECT_NEAR(found.Backward.x, c.backward.x, 1e-9);
      EXPECT_NEAR(found.Backward.y, c.backward.y, 1e-9);
      EXPECT_NEAR(found.BackwardPosition, c.backwardPosition, 1e-6);
    }
  }
}

TEST(FollowGeometryTest, DistanceToALineAndWhereItsFootLies) {
  struct Case {
    const char* name;
    sPoint p0, p1, q;
    int32_t clamp;
    double distance;
    double position;
  };
  const Case cases[] = {
      {"foot on the segment", {0, 0, 0}, {10, 0, 0}, {3, 4, 0}, 1, 4, 3},
      {"behind the start, unclamped", {0, 0, 0}, {10, 0, 0}, {-2, 3, 0}, 0, 3, -2},
      {"behind the start, clamped to it", {0, 0, 0}, {10, 0, 0}, {-2, 3, 0}, 1, std::sqrt(13.0), 0},
      {"beyond the end, unclamped", {0, 0, 0}, {10, 0, 0}, {13, 4, 0}, 0, 4, 13},
      {"beyond the end, clamped to it", {0, 0, 0}, {10, 0, 0}, {13, 4, 0}, 1, 5, 10},
      {"slanted line, right of it", {0, 0, 0}, {6, 8, 0}, {8, -1, 0}, 0, 7, 4},
      {"a line of one point", {2, 2, 0}, {2, 2, 0}, {5, 6, 0}, 0, 5, 0},
      {"in plan, whatever the levels", {0, 0, 100}, {10, 0, 50}, {3, 4, 0}, 1, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double position = -99;
    EXPECT_NEAR(DistanceToLine(&c.p0, &c.p1, &c.q, c.clamp, &position), c.distance, 1e-12);
    EXPECT_NEAR(position, c.position, 1e-12);
  }
}

TEST(FollowGeometryTest, DistanceToAStraightOrBulgedSegment) {
  // The semicircle from (0,0) to (10,0) with bulge 1 passes through (5,-5);
  // with bulge -1 through (5,5). Its centre is (5,0), its length 5 pi.
  constexpr double kQuarter = 5 * kPi / 2;
  struct Case {
    const char* name;
    double bulge;
    sPoint q;
    double distance;
    double position;
  };
  const Case cases[] = {
      {"straight: the segment, clamped", 0, {13, 4, 0}, 5, 10},
      {"inside the arc, facing its middle", 1, {5, -1, 0}, 4, kQuarter},
      {"outside the arc, facing its middle", 1, {5, -8, 0}, 3, kQuarter},
      {"the other turn", -1, {5, 1, 0}, 4, kQuarter},
      {"facing away from the arc: the nearer end", 1, {7, 3, 0}, std::sqrt(18.0), 5 * kPi},
      {"facing away, nearer the start", 1, {2, 3, 0}, std::sqrt(13.0), 0},
      {"at the arc's centre: the ends", 1, {5, 0, 0}, 5, 0},
  };
  const sPoint p0{0, 0, 0};
  const sPoint p1{10, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double position = -99;
    EXPECT_NEAR(DistanceToSegment(&p0, &p1, c.bulge, &c.q, &position), c.distance, 1e-9);
    EXPECT_NEAR(position, c.position, 1e-9);
  }
}

TEST(FollowGeometryTest, BearingOfAVerticalLine) {
  EXPECT_DOUBLE_EQ(BearingOfLine({1, 1, 0}, {1, -3, 0}), 3 * kPi / 2);
  EXPECT_DOUBLE_EQ(BearingOfLine({1, 1, 0}, {1, 1, 0}), 3 * kPi / 2);
  EXPECT_DOUBLE_EQ(BearingOfLine({1, 1, 0}, {1, 4, 0}), kPi / 2);
  EXPECT_NEAR(BearingOfLine({0, 0, 0}, {-1, -1, 0}), 5 * kPi / 4, 1e-12);
}

// The one-sided search gives PointsAtDistanceOnShape's point of its side, bit
// for bit: straight and bulged segments (either way, tight and shallow, with
// heights), centres on, beside and off them and beyond their ends, distances
// from nothing to past the far end.
TEST(FollowGeometryTest, OneSidedPointAtDistanceIsTheTwoSidedSearchs) {
  struct Segment {
    sPoint p0, p1;
    double bulge;
  } segments[] = {
      {{0, 0, 0}, {10, 0, 0}, 0},
      {{3, -2, 1}, {-4, 5, 3}, 0},
      {{0, 0, 0}, {0, 0, 0}, 0},
      {{100, 0, 0}, {130, 30, 2}, 0.41421356237309503},
      {{130, 130, 0}, {160, 160, 0}, -0.41421356237309503},
      {{0, 0, 0}, {1, 0, 0}, 1.0},
      {{0, 0, 0}, {4, 1, 0}, -3.0},
      {{1e6, 2e6, 0}, {1e6 + 0.5, 2e6, 0}, 1e-6},
  };
  const double distances[] = {0, 1e-9, 0.25, 1, 5, 12.5, 42.4, 1e3, -1};
  std::mt19937_64 random(77);
  std::uniform_real_distribution<double> unit(-1, 1);
  int32_t found = 0;
  for (const Segment& segment : segments) {
    SegmentShape shape;
    ShapeOfSegment(&segment.p0, &segment.p1, segment.bulge, &shape);
    const double span = std::max(1.0, shape.Length);
    std::vector<sPoint> centres = {segment.p0, segment.p1,
                                   {(segment.p0.x + segment.p1.x) / 2, (segment.p0.y + segment.p1.y) / 2, 0}};
    if (segment.bulge != 0) centres.push_back(shape.Arc.Centre);
    for (int32_t i = 0; i < 40; ++i)
      centres.push_back({segment.p0.x + 2 * span * unit(random), segment.p0.y + 2 * span * unit(random), 0});
    for (const sPoint& centre : centres) {
      for (double distance : distances) {
        sPoint forward, backward;
        int32_t forwardFound, backwardFound;
        double forwardAt, backwardAt;
        PointsAtDistanceOnShape(shape, &centre, distance, &forward, &backward, &forwardFound, &backwardFound,
                                &forwardAt, &backwardAt);
        for (bool ahead : {true, false}) {
          sPoint point{7, 7, 7};
          const int32_t hit = PointAtDistanceOnShape(shape, &centre, distance, ahead, &point);
          const sPoint& expected = ahead ? forward : backward;
          ASSERT_EQ(hit, ahead ? forwardFound : backwardFound) << centre.x << " " << centre.y << " " << distance;
          EXPECT_EQ(std::bit_cast<uint64_t>(point.x), std::bit_cast<uint64_t>(expected.x));
          EXPECT_EQ(std::bit_cast<uint64_t>(point.y), std::bit_cast<uint64_t>(expected.y));
          EXPECT_EQ(std::bit_cast<uint64_t>(point.z), std::bit_cast<uint64_t>(expected.z));
          found += hit;
        }
      }
    }
  }
  EXPECT_GT(found, 100);
}

// ---------------------------------------------------------------------------
// Drives

DrawingSettings* currentDrawing = nullptr;
DrawingSettings* CurrentDrawing() { return currentDrawing; }

// The host's path creation without a host drawing: the path is made in the
// current drawing's settings with the selected vehicle, and the request is
// recorded.
struct CreationRequests {
  int32_t Count = 0;
  int32_t Number = -1;
  int32_t VerticalClearance = -1;
  int32_t Interactive = -1;
} creations;
int32_t CreateInSettings(PathHeader** path, const VehicleSelection* selection, int32_t number,
                         int32_t verticalClearance, int32_t interactive) {
  ++creations.Count;
  creations.Number = number;
  creations.VerticalClearance = verticalClearance;
  creations.Interactive = interactive;
  if (!path) return -1;
  *path = nullptr;
  PathHeader* created = nullptr;
  if (!selection || !currentDrawing ||
      CreatePath(0, number, 0.0, verticalClearance, currentDrawing, &created) != 1 || !created)
    return -1;
  if (SetPathVehicle(created, selection->Library, selection->VehicleID) != 1) {
    DropPath(&created);
    return -1;
  }
  *path = created;
  return 1;
}

struct PleaseWaitRecord {
  int32_t Shown = 0;
  int32_t Maximum = 0;
  int32_t LargestCount = 0;  // since the indicator was last opened
  int32_t Polls = 0;
  int32_t CancelAtPoll = 0;  // 0: never
};
PleaseWaitRecord pleaseWait;
int32_t RecordShow(WindowHandle, const char16_t*, const char16_t*, int32_t maximum, int32_t) {
  ++pleaseWait.Shown;
  pleaseWait.Maximum = maximum;
  pleaseWait.LargestCount = 0;
  return 1;
}
int32_t RecordUpdate(int32_t count) {
  pleaseWait.LargestCount = std::max(pleaseWait.LargestCount, count);
  return 1;
}
int32_t RecordKill() { return 1; }
int32_t RecordPoll() {
  ++pleaseWait.Polls;
  return pleaseWait.CancelAtPoll != 0 && pleaseWait.Polls >= pleaseWait.CancelAtPoll ? 1 : 0;
}

// The picked line: 30 m straight along +x, a quarter circle of radius 20 m
// turning left, 30 m straight along +y.
constexpr double kQuarterBulge = 0.41421356237309503;  // tan(22.5 degrees)
const sPoint kLStart{0, 0, 0};
const sPoint kLEnd{50, 50, 0};

// The distance from a point to the L-line.
double DistanceToL(const sPoint& p) {
  double best = 1e300;
  if (p.x >= 0 && p.x <= 30) best = std::min(best, std::fabs(p.y));
  if (p.y >= 20 && p.y <= 50) best = std::min(best, std::fabs(p.x - 50));
  if (p.x >= 30 && p.y <= 20) best = std::min(best, std::fabs(std::hypot(p.x - 30, p.y - 20) - 20));
  best = std::min({best, std::hypot(p.x, p.y), std::hypot(p.x - 50, p.y - 50)});
  return best;
}

class FollowDriveTest : public PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    currentDrawing = settings_;
    StoreSlot<slot::CurrentDrawingSettingsPtr>(Settings, CurrentDrawing);
    creations = {};
    StoreSlot<slot::CreatePathInDrawing>(Settings, CreateInSettings);
    pleaseWait = {};
    StoreSlot<slot::UIShowPleaseWaitDialog>(Settings, RecordShow);
    StoreSlot<slot::UIUpdatePleaseWaitDialog>(Settings, RecordUpdate);
    StoreSlot<slot::UIKillPleaseWaitDialog>(Settings, RecordKill);
    StoreSlot<slot::UIIsPleaseWaitDialogCancelling>(Settings, RecordPoll);
    SystemSettings& follow = Settings->ActiveSystemSettings;
    follow.FollowEditablePath = 0;
    follow.FollowDirection = 2;
    follow.FollowMode = 1;
    follow.FollowSegmentLength = 2500000;
    follow.FollowMinSegmentLength = 500000;
    // No steering-rate limit unless a test asks for one.
    settings_->DefaultModelSettings.Steering[kForwards].SelectedMode = 0;
    settings_->DefaultModelSettings.Steering[kReverse].SelectedMode = 0;
  }
  void TearDown() override {
    MessageBoxesAllowed = false;
    if (Settings) Settings->UIModule = nullptr;
    currentDrawing = nullptr;
    PathTest::TearDown();
  }

  // Nodes linked through their headers.
  void Line(std::initializer_list<std::pair<sPoint, double>> nodes) {
    nodes_.clear();
    for (const auto& [point, bulge] : nodes) {
      FollowPts node{};
      node.Header.StructID = kStructIdFollowPts;
      node.Point = point;
      node.Bulge = bulge;
      nodes_.push_back(node);
    }
    for (size_t i = 0; i < nodes_.size(); ++i) {
      nodes_[i].Header.Next = i + 1 < nodes_.size() ? &nodes_[i + 1] : nullptr;
      nodes_[i].Header.Previous = i > 0 ? &nodes_[i - 1] : nullptr;
    }
  }
  void LLine() { Line({{kLStart, 0}, {{30, 0, 0}, kQuarterBulge}, {{50, 20, 0}, 0}, {kLEnd, 0}}); }

  // Follows the line with a new path of the vehicle; the path is the test's.
  int32_t FollowNew(const ObjectMapEntry* vehicle, sPoint* pick = nullptr) {
    selection_ = {library_, vehicle->General.ID};
    path_ = nullptr;
    const int32_t status = FollowPointList(&path_, &selection_, &nodes_.front(), &nodes_.back(), pick);
    drawing_->Adopt(path_);
    return status;
  }
  int32_t Follow(PathHeader* path, sPoint* pick = nullptr) {
    PathHeader* reference = path;
    return FollowPointList(&reference, &selection_, &nodes_.front(), &nodes_.back(), pick);
  }
  PathSection* FollowSection(PathHeader* path) {
    for (PathSection* s = LastSection(path); s; s = PreviousSection(s))
      if (s->Command == kCommandFollow) return s;
    return nullptr;
  }

  std::vector<FollowPts> nodes_;
  VehicleSelection selection_{};
  PathHeader* path_ = nullptr;
};

TEST_F(FollowDriveTest, TheLLineIsFollowedWithinTolerance) {
  struct Case {
    const char* name;
    ObjectMapEntry* (*vehicle)(LibraryFileDetails*);
  };
  const Case cases[] = {
      {"rigid truck", [](LibraryFileDetails* l) { return AddRigidTruck(l).Vehicle; }},
      {"tractor with semi-trailer", [](LibraryFileDetails* l) { return AddPlainTractorAndTrailer(l).Vehicle; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LLine();
    ASSERT_EQ(FollowNew(c.vehicle(library_)), 1);
    ASSERT_EQ(Count(path_->Sections), 1);
    const PathSection* section = LastSection(path_);
    EXPECT_EQ(section->Command, kCommandFollow);
    const double step = section->Model->StorageIntervalInDU;
    EXPECT_DOUBLE_EQ(step, 0.25);
    // The line in chords of one step, from one step past the start node
    // (where the path location lies) to the end node.
    const sPLine& line = section->ControllingPLine;
    ASSERT_GT(sPLine::Vertexes(&line), 100);
    EXPECT_NEAR(Distance(line.FirstVertex->Point, kLStart), step, 1e-9);
    EXPECT_DOUBLE_EQ(line.LastVertex->x, kLEnd.x);
    EXPECT_DOUBLE_EQ(line.LastVertex->y, kLEnd.y);
    for (const sPLineVertex* v = line.FirstVertex; v->Next; v = v->Next) {
      if (v->Next == line.LastVertex)
        EXPECT_LE(Distance(v->Point, v->Next->Point), step + 1e-9);
      else
        ASSERT_NEAR(Distance(v->Point, v->Next->Point), step, 1e-9);
    }
    // Every step keeps the guide point on the line; removed trial steps
    // leave no length behind.
    double length = 0;
    int32_t steps = 0;
    for (const PathPoint* p = NextPoint(FirstPoint(path_)); p; p = NextPoint(p)) {
      ASSERT_LE(DistanceToL(p->Location[kForwards]), 0.005) << "step " << steps;
      length += p->StepLengthInDU;
      ++steps;
    }
    EXPECT_EQ(section->TotalSteps, steps);
    EXPECT_NEAR(section->TotalLengthInDU, length, 1e-9);
    EXPECT_LE(Distance(LastPoint(path_)->Location[kForwards], kLEnd), 2 * step);
    Drop(path_);
  }
}

TEST_F(FollowDriveTest, ANewPathIsMadeAndPlacedOnTheStartNode) {
  LLine();
  const int32_t writes = PathsInDrawingCalls().Writes;
  ASSERT_EQ(FollowNew(AddPlainTractorAndTrailer(library_).Vehicle), 1);
  EXPECT_EQ(creations.Count, 1);
  EXPECT_EQ(creations.Number, 0);
  EXPECT_EQ(creations.VerticalClearance, 0);
  EXPECT_EQ(creations.Interactive, 1);
  EXPECT_EQ(PathsInDrawingCalls().Writes, writes + 1);
  EXPECT_EQ(PathsInDrawingCalls().Written, path_);
  EXPECT_EQ(PathsInDrawingCalls().WriteUpdate, 1);
  const PathPoint* first = FirstPoint(path_);
  EXPECT_NEAR(Distance(first->Location[kForwards], kLStart), 0, 1e-9);
  for (int32_t i = 0; i < UnitCountOf(path_); ++i)
    EXPECT_NEAR(std::fabs(modAngle(UnitLocationsOf(first)[i].Angle - kPi)), 0, 1e-9) << "unit " << i;
  EXPECT_EQ(LastSection(path_)->RequestedDriveFlags & 0x40, 0);
}

TEST_F(FollowDriveTest, APickNearerTheLastNodeWalksTheLineBackwards) {
  struct Case {
    const char* name;
    sPoint pick;
  };
  const Case cases[] = {
      {"nearer the last node", {49, 49, 0}},
      {"as far from both nodes", {50, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LLine();
    sPoint pick = c.pick;
    ASSERT_EQ(FollowNew(AddRigidTruck(library_).Vehicle, &pick), 1);
    const PathPoint* first = FirstPoint(path_);
    EXPECT_NEAR(Distance(first->Location[kForwards], kLEnd), 0, 1e-9);
    // Facing down the last straight: the unit's axis points up it.
    EXPECT_NEAR(modAngle(UnitLocationsOf(first)[0].Angle - kHalfPi), 0, 1e-9);
    const PathSection* section = LastSection(path_);
    EXPECT_EQ(section->RequestedDriveFlags & 0x40, 0x40);
    EXPECT_DOUBLE_EQ(section->ControllingPLine.LastVertex->x, kLStart.x);
    EXPECT_DOUBLE_EQ(section->ControllingPLine.LastVertex->y, kLStart.y);
    EXPECT_LE(Distance(LastPoint(path_)->Location[kForwards], kLStart), 2 * section->Model->StorageIntervalInDU);
    Drop(path_);
  }
}

TEST_F(FollowDriveTest, DirectionFromWhereTheLineStarts) {
  // A truck standing at the origin facing +x, without steps.
  struct Case {
    const char* name;
    int32_t reversing;  // the path's direction before
    double startX;      // the line runs 10 m along x from here, away from the truck
    int32_t expected;
  };
  const Case cases[] = {
      {"in front keeps forwards", kForwards, 20, kForwards},
      {"behind the last unit selects reverse", kForwards, -30, kReverse},
      {"reversing with the start in front turns forwards", kReverse, 20, kForwards},
      {"reversing with the start behind stays reversing", kReverse, -30, kReverse},
  };
  Settings->ActiveSystemSettings.FollowDirection = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
    ASSERT_EQ(PositionPathAtPoint(path, &kLStart, 0), 1);
    if (c.reversing) {
      ASSERT_EQ(PathCommand(path, 'Z', kReverse, 0, 0, 0, 0, nullptr), 1);
    }
    const double away = c.startX > 0 ? 10 : -10;
    Line({{{c.startX, 0, 0}, 0}, {{c.startX + away, 0, 0}, 0}});
    Follow(path);
    const PathSection* follow = FollowSection(path);
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->Direction, c.expected);
    Drop(path);
  }
}

// The same judged against the way the vehicle faces: a truck facing north
// (+y), reversing before.
TEST_F(FollowDriveTest, DirectionFromWhereTheLineStartsWhicheverWayTheVehicleFaces) {
  struct Case {
    const char* name;
    sPoint start;  // the line runs on 10 m away from the truck
    int32_t expected;
  };
  const Case cases[] = {
      {"in front turns forwards", {0, 20, 0}, kForwards},
      {"behind stays reversing", {0, -30, 0}, kReverse},
      {"beside stays reversing", {20, 0, 0}, kReverse},
  };
  Settings->ActiveSystemSettings.FollowDirection = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
    ASSERT_EQ(PositionPathAtPoint(path, &kLStart, 0), 1);
    ASSERT_EQ(PathCommand(path, '>', 0, -kHalfPi, 0, 0, 0, nullptr), 1);  // unit axes point front to rear
    ASSERT_EQ(PathCommand(path, 'Z', kReverse, 0, 0, 0, 0, nullptr), 1);
    const double length = std::hypot(c.start.x, c.start.y);
    const sPoint on{c.start.x * (1 + 10 / length), c.start.y * (1 + 10 / length), 0};
    Line({{c.start, 0}, {on, 0}});
    Follow(path);
    const PathSection* follow = FollowSection(path);
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->Direction, c.expected);
    Drop(path);
  }
}

// The direction is judged from the vehicle's position only while the path
// has not gone beyond its first section; later it stays as it is.
TEST_F(FollowDriveTest, DirectionIsJudgedOnlyWithinTheFirstSection) {
  struct Case {
    const char* name;
    int32_t sections;  // driven before the follow, 5 m each along +x
    int32_t expected;
  };
  const Case cases[] = {
      {"last point in the first section: the start behind selects reverse", 1, kReverse},
      {"last point in the second section: forwards stays", 2, kForwards},
  };
  Settings->ActiveSystemSettings.FollowDirection = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
    ASSERT_EQ(PositionPathAtPoint(path, &kLStart, 0), 1);
    const sPoint at = FirstPoint(path)->Location[kForwards];
    for (int32_t i = 1; i <= c.sections; ++i)
      ASSERT_EQ(PathCommand(path, '`', 0, 0, at.x + 5 * i, at.y, 0, nullptr), 1);
    Line({{{-30, 0, 0}, 0}, {{-40, 0, 0}, 0}});
    Follow(path);
    const PathSection* follow = FollowSection(path);
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->Direction, c.expected);
    Drop(path);
  }
}

// Reversing, a new vehicle faces along the line's start (its axis, pointing
// from front to rear, along the tangent) and stands with its reverse
// location on the start node.
TEST_F(FollowDriveTest, ANewPathReversingFacesAlongTheLine) {
  Settings->ActiveSystemSettings.FollowDirection = 3;
  LLine();
  ASSERT_EQ(FollowNew(AddRigidTruck(library_).Vehicle), 1);
  const PathPoint* first = FirstPoint(path_);
  EXPECT_NEAR(modAngle(UnitLocationsOf(first)[0].Angle), 0, 1e-9);
  EXPECT_NEAR(Distance(first->Location[kReverse], kLStart), 0, 1e-9);
  EXPECT_EQ(LastSection(path_)->Direction, kReverse);
}

TEST_F(FollowDriveTest, AGuidedVehicleIsNotFollowed) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  path->SpineVehicle->SpineVehicleCapability |= 0x04;
  LLine();
  EXPECT_EQ(Follow(path), -1);
  EXPECT_EQ(Count(path->Points), 1);
  EXPECT_EQ(Count(path->Sections), 0);
}

TEST_F(FollowDriveTest, TangentialModeCannotReverse) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  FirstModel(path)->Modes[kReverse]->CalculationMode = 3;
  Settings->ActiveSystemSettings.FollowDirection = 3;
  LLine();
  const int32_t writes = PathsInDrawingCalls().Writes;
  testing_support::CommandLineCapture().clear();
  EXPECT_EQ(Follow(path), -1);
  EXPECT_NE(testing_support::CommandLineCapture().find(u"Tangential turn mode cannot be used in reverse."),
            std::u16string::npos);
  EXPECT_EQ(PathsInDrawingCalls().Writes, writes + 1);
  EXPECT_EQ(PathsInDrawingCalls().WriteUpdate, 1);
  EXPECT_EQ(Count(path->Points), 1);
}

TEST_F(FollowDriveTest, SteppingOfHandMadeLines) {
  struct Case {
    const char* name;
    std::initializer_list<sPoint> line;  // the truck stands at the origin facing +x
    int32_t status;
    int32_t steps;      // -1: any number
    int32_t pointsLeft;  // points of the path after the drive; -1: any
  };
  const Case cases[] = {
      {"two vertices take no step", {{0.25, 0, 0}, {0.4, 0, 0}}, 1, 0, 1},
      // The first window's end lies closer than a step: the trial step
      // overshoots it and is removed; the next window takes it.
      {"an overshooting trial step leaves no trace", {{0.1, 0, 0}, {0.2, 0, 0}, {1.0, 0, 0}, {2.0, 0, 0}}, 1, -1, -1},
      // The middle vertex lies 100 m away: 50 steps are allowed, the 51st is
      // removed.
      {"a window that is never passed fails at the 51st step", {{100, 0, 0}, {200, 0, 0}, {300, 0, 0}}, -1, 50, 51},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
    ASSERT_EQ(PositionPathAtPoint(path, &kLStart, 0), 1);
    // The forward path line point on the origin.
    const sPoint location = FirstPoint(path)->Location[kForwards];
    std::vector<sPoint> shifted;
    for (const sPoint& v : c.line) shifted.push_back({v.x + location.x, v.y + location.y, 0});
    PathSection* section = CreatePathSection(path, nullptr, nullptr);
    section->Command = kCommandFollow;
    section->StatusFlags = 0;
    for (const sPoint& v : shifted) sPLine::Add(&section->ControllingPLine, &v);
    EXPECT_EQ(DriveFollowLine(path, section, 0, nullptr), c.status);
    if (c.steps >= 0) {
      EXPECT_EQ(section->TotalSteps, c.steps);
    }
    if (c.pointsLeft >= 0) {
      EXPECT_EQ(Count(path->Points), c.pointsLeft);
    }
    double length = 0;
    int32_t steps = 0;
    for (const PathPoint* p = NextPoint(FirstPoint(path)); p; p = NextPoint(p)) {
      length += p->StepLengthInDU;
      ++steps;
    }
    EXPECT_EQ(section->TotalSteps, steps);
    EXPECT_NEAR(section->TotalLengthInDU, length, 1e-9);
    Drop(path);
  }
}

TEST_F(FollowDriveTest, AStartOnTheLocationAddsNoLeadIn) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  ASSERT_EQ(PositionPathAtPoint(path, &kLStart, 0), 1);
  const sPoint location = FirstPoint(path)->Location[kForwards];
  const double spacing = FirstModel(path)->StorageIntervalInDU / 50;
  sPLine line;
  line.Add(location.x + 0.9 * spacing, location.y, 0);
  line.Add(location.x + 10, location.y, 0);
  EXPECT_EQ(CreateFollowSegment(path, 1, 0, kForwards, 0, &line), 1);
  line.Drop();
  EXPECT_EQ(Count(path->Sections), 1);
  EXPECT_EQ(LastSection(path)->Command, kCommandFollow);
  EXPECT_GT(LastSection(path)->TotalSteps, 30);
}

// A start a little further than a fiftieth of a step from the location is
// driven to first: a target-point section before the follow.
TEST_F(FollowDriveTest, AStartBeyondAFiftiethOfAStepIsDrivenToFirst) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  ASSERT_EQ(PositionPathAtPoint(path, &kLStart, 0), 1);
  const sPoint location = FirstPoint(path)->Location[kForwards];
  const double spacing = FirstModel(path)->StorageIntervalInDU / 50;
  sPLine line;
  line.Add(location.x + 1.01 * spacing, location.y, 0);
  line.Add(location.x + 10, location.y, 0);
  EXPECT_EQ(CreateFollowSegment(path, 1, 0, kForwards, 0, &line), 1);
  line.Drop();
  ASSERT_EQ(Count(path->Sections), 2);
  EXPECT_EQ(FirstSection(path)->Command, kCommandTargetPoint);
  EXPECT_EQ(LastSection(path)->Command, kCommandFollow);
}

// "Behind" is within 45 degrees of the last unit's axis,
// seen from its rear coupling point: a start 30 degrees off it selects
// reverse, one 60 degrees off leaves the truck going forwards.
TEST_F(FollowDriveTest, BehindIsWithinAnEighthTurnOfTheLastUnitsAxis) {
  struct Case {
    const char* name;
    double degrees;
    int32_t expected;
  };
  const Case cases[] = {
      {"30 degrees off the axis", 30, kReverse},
      {"60 degrees off the axis", 60, kForwards},
  };
  Settings->ActiveSystemSettings.FollowDirection = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
    ASSERT_EQ(PositionPathAtPoint(path, &kLStart, 0), 1);
    const UnitLocation* u = UnitLocationsOf(FirstPoint(path));
    const int32_t n = UnitCountOf(path);
    const double bearing = u[n - 1].Angle + c.degrees * kPi / 180;
    const sPoint start{u[n].Point.x + 3 * std::cos(bearing), u[n].Point.y + 3 * std::sin(bearing), 0};
    Line({{start, 0}, {{start.x - 10, start.y, 0}, 0}});
    Follow(path);
    const PathSection* follow = FollowSection(path);
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->Direction, c.expected);
    Drop(path);
  }
}

TEST_F(FollowDriveTest, CancellingEndsTheDriveWithItsStatusSoFar) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  ASSERT_EQ(PositionPathAtPoint(path, &kLStart, 0), 1);
  const sPoint location = FirstPoint(path)->Location[kForwards];
  sPLine line;
  line.Add(location.x, location.y, 0);
  line.Add(location.x + 20, location.y, 0);
  pleaseWait.CancelAtPoll = 5;
  EXPECT_EQ(CreateFollowSegment(path, 0, 0, kForwards, 0, &line), 1);
  line.Drop();
  EXPECT_EQ(pleaseWait.Shown, 1);
  EXPECT_EQ(pleaseWait.Polls, 5);
  const int32_t steps = LastSection(path)->TotalSteps;
  EXPECT_GT(steps, 0);
  EXPECT_LT(steps, 10);
}

// The bound on a follow try's rounding covers the rounding of its distance
// outside the circle, d2 - r2, worked out in long double (eleven bits more)
// with the same inputs: on nearly straight lines with huge circles (where
// the squares' own rounding is all that counts and the bound is nearly
// reached), on tight turns, near and far from the origin, forwards and in
// reverse, cut-in ahead and behind, with and without a guide point off the
// unit's axis, at steerings about the circle's crossing from the straight
// limit up. Away from the circle the last subtraction rounds with the
// distance itself, which no side depends on.
TEST(FollowRoundingTest, TheBoundCoversATrysRoundingOfItsDistanceOutsideTheCircle) {
  using Long = long double;
  constexpr double u = std::numeric_limits<double>::epsilon();
  constexpr double kPiValue = kPi;
  struct Place {
    sPoint axle;
    double heading;
  };
  const Place places[] = {{{0, 0, 0}, 0.3}, {{1.5e5, -2.5e5, 0}, 2.6}, {{5.0e4, 5.0e4, 0}, -1.2}};
  struct Circle {
    double radius;
    double steering;  // where the guide point crosses it
  };
  const Circle circles[] = {{12, 0.35}, {300, 0.02}, {1.25e9, 0}, {8.6e9, 3e-6}};
  struct Guide {
    double length, angle;
  };
  const Guide guides[] = {{0, 0}, {2.5, 0.4}};
  double worst = 0;  // the largest rounding found, as a share of the bound
  int32_t tried = 0;
  for (const Place& place : places)
    for (const double length : {0.25, -0.25})
      for (const double offset : {4.2, -3.1})
        for (const Guide& g : guides)
          for (const Circle& circle : circles) {
            SpineUnit unit{};
            unit.EFSteeredAxleOffset = 1.3;
            UnitLocation from{place.axle, place.heading, 0, 0, 0, 0, {}, 0, 0};
            ArcTrials trials;
            StartArcTrials(nullptr, nullptr, &unit, &from, &place.axle, length, offset, &trials);
            // A try as the follow drive works it out.
            auto guideAt = [&](double steering, UnitLocation* n, sPoint* axle) {
              double cosine = 0, sine = 0;
              EXPECT_EQ(ArcTrial(trials, steering, n, axle, &cosine, &sine), 1);
              const double bearing = n->Angle + g.angle;
              if (std::bit_cast<uint64_t>(bearing) != std::bit_cast<uint64_t>(n->Angle))
                ::sincos(bearing, &sine, &cosine);
              return sPoint{n->Point.x + g.length * cosine, n->Point.y + g.length * sine, 0};
            };
            UnitLocation n{};
            sPoint axle{};
            const sPoint at = guideAt(circle.steering, &n, &axle);
            const double across = place.heading + kHalfPi;
            const sPoint centre{at.x + circle.radius * std::cos(across), at.y + circle.radius * std::sin(across), 0};
            const double r2 = circle.radius * circle.radius;
            std::vector<double> steerings;
            for (int32_t k = -300; k <= 300; ++k) steerings.push_back(circle.steering + k * 1e-8);
            for (int32_t k = 1; k <= 24; ++k)
              for (const double side : {-1.0, 1.0}) steerings.push_back(circle.steering + side * 0.3 / (1 << k));
            for (const double steering : steerings) {
              if (std::fabs(steering) <= 1e-11) continue;
              SCOPED_TRACE(testing::Message() << "place " << place.axle.x << ", length " << length << ", offset "
                                              << offset << ", guide " << g.length << ", radius " << circle.radius
                                              << ", steering " << steering);
              const sPoint guide = guideAt(steering, &n, &axle);
              const double dx = guide.x - centre.x, dy = guide.y - centre.y;
              const double d2 = dx * dx + dy * dy;
              const double f = d2 - r2;
              const double noise = OutsideRounding(trials, steering, n.Point, axle, guide, g.length, d2);
              // The same try in long double.
              const Long q = offset < 0 ? -Long(steering) : Long(steering);
              const Long r = offset / std::sin(q);
              const Long t0 = q + Long(kPiValue) + Long(place.heading);
              const Long t1 = t0 + Long(length) / r;
              const Long ax = place.axle.x + r * (std::sin(t1) - std::sin(t0));
              const Long ay = place.axle.y + r * (std::cos(t0) - std::cos(t1));
              const Long heading =
                  2 * std::atan2(Long(trials.Ahead.y) - (place.axle.y + ay) / 2,
                                 Long(trials.Ahead.x) - (place.axle.x + ax) / 2) -
                  Long(place.heading);
              const Long px = ax - Long(unit.EFSteeredAxleOffset) * std::cos(heading);
              const Long py = ay - Long(unit.EFSteeredAxleOffset) * std::sin(heading);
              const Long gx = px + Long(g.length) * std::cos(heading + Long(g.angle)) - centre.x;
              const Long gy = py + Long(g.length) * std::sin(heading + Long(g.angle)) - centre.y;
              const Long exact = gx * gx + gy * gy - Long(r2);
              const double rounding = double(std::fabs(Long(f) - exact));
              EXPECT_LE(rounding, noise + u / 2 * std::fabs(f));
              if (std::fabs(f) <= 4 * noise) worst = std::max(worst, rounding / noise);
              ++tried;
            }
          }
  EXPECT_GT(tried, 50000);
  // The huge circles' squares round by more than a unit in the last place
  // of d2 at times: the bound is not loose there by much.
  EXPECT_GT(worst, 0.3);
}

// The secant search of a step's steering answers bit for bit what the
// bisection answers, on lines where the previous step's steering is a good
// start and on lines where it is not (a hairpin, sharp corners, a turn too
// tight to follow), and it tries fewer steps.
TEST_F(FollowDriveTest, TheSecantSearchDrivesTheBisectionsPath) {
  struct Vertex {
    double x, y, bulge;
  };
  struct Case {
    const char* name;
    std::vector<Vertex> line;  // the vehicle stands at the origin facing +x
    int32_t direction;
    double tries;  // at most this share of the bisection's tries
    double farOut = 0;  // metres the whole drive is moved out along both axes
    int32_t rateLimitsOff = 0;
  };
  const Case cases[] = {
      {"the L-line", {{0, 0, 0}, {30, 0, kQuarterBulge}, {50, 20, 0}, {50, 50, 0}}, kForwards, 0.65},
      {"an S-bend",
       {{0, 0, 0}, {20, 0, kQuarterBulge}, {35, 15, -kQuarterBulge}, {50, 30, 0}, {80, 30, 0}},
       kForwards,
       0.65},
      {"a hairpin of 12 m radius", {{0, 0, 0}, {30, 0, 1.0}, {30, 24, 0}, {0, 24, 0}}, kForwards, 0.65},
      {"a hairpin too tight to follow", {{0, 0, 0}, {20, 0, 1.0}, {20, 5, 0}, {0, 5, 0}}, kForwards, 1},
      {"right-angled corners", {{0, 0, 0}, {15, 0, 0}, {15, 15, 0}, {30, 15, 0}, {30, 0, 0}}, kForwards, 1},
      {"a reversing curve", {{0, 0, 0}, {-20, 0, -kQuarterBulge}, {-40, -20, 0}, {-40, -40, 0}}, kReverse, 1},
      // Far out, the rounding of the guide point's distance is that of large
      // coordinates; on a straight the circle through the samples is huge.
      {"a long straight 100 km out", {{0, 0, 0}, {200, 0, 0}}, kForwards, 1, 1e5},
      {"a gentle bend 100 km out", {{0, 0, 0}, {60, 0, 0.05}, {160, 10, 0}, {220, 10, 0}}, kForwards, 1, 1e5},
      // After a straight, whose huge circle makes the distance outside it
      // steep against the steering, a corner's small circle makes it
      // shallow: a first move with the last step's slope barely moves, and
      // the two tries then differ by no more than their rounding.
      {"straights turning at corners 50 km out, free of rate limits",
       {{0, 0, 0},
        {34.928928714459218, -0.99179224982057013, 0},
        {60.747466262094065, 12.631113479768967, 0},
        {108.28584974703503, 40.691642305520475, 0},
        {159.63583376781247, 55.619268760181257, 0},
        {183.0524441087953, 72.803064837665005, 0},
        {203.5854740933583, 80.914942008302518, 0}},
       kForwards,
       1,
       5e4,
       1},
  };
  struct Driven {
    std::vector<uint64_t> bits;  // every point's steering, flags and unit locations
    int32_t status = 0;
    int64_t tries = 0;
  };
  auto drive = [&](const Case& c, ObjectMapEntry* vehicle, FollowSteeringSearch search) {
    SetFollowSteeringSearch(search);
    Driven out;
    const int64_t tried = FollowSteeringTries();
    PathHeader* path = NewPath(library_, vehicle);
    const sPoint start{kLStart.x + c.farOut, kLStart.y + c.farOut, kLStart.z};
    EXPECT_EQ(PositionPathAtPoint(path, &start, 0), 1);
    const sPoint location = FirstPoint(path)->Location[c.direction];
    sPLine line;
    for (const Vertex& v : c.line) line.Add(location.x + v.x, location.y + v.y, 0, v.bulge);
    out.status = CreateFollowSegment(path, 1, c.rateLimitsOff, c.direction, 0, &line);
    line.Drop();
    const int32_t units = UnitCountOf(path);
    auto put = [&](double value) { out.bits.push_back(std::bit_cast<uint64_t>(value)); };
    for (const PathPoint* p = FirstPoint(path); p; p = NextPoint(p)) {
      put(p->PhysicalSteeringAngle);
      put(p->VirtualSteeringAngle);
      put(p->StepLengthInDU);
      out.bits.push_back(p->StatusFlags);
      for (int32_t i = 0; i <= units; ++i) {
        const UnitLocation& u = UnitLocationsOf(p)[i];
        put(u.Point.x);
        put(u.Point.y);
        put(u.Angle);
      }
    }
    out.tries = FollowSteeringTries() - tried;
    Drop(path);
    return out;
  };
  const FollowSteeringSearch kept = GetFollowSteeringSearch();
  for (const Case& c : cases) {
    for (ObjectMapEntry* vehicle : {AddRigidTruck(library_).Vehicle, AddPlainTractorAndTrailer(library_).Vehicle}) {
      SCOPED_TRACE(c.name);
      const Driven halved = drive(c, vehicle, FollowSteeringSearch::kHalving);
      const Driven secant = drive(c, vehicle, FollowSteeringSearch::kSecant);
      EXPECT_EQ(secant.status, halved.status);
      ASSERT_GT(halved.bits.size(), 100u);
      EXPECT_EQ(secant.bits, halved.bits);
      EXPECT_LT(static_cast<double>(secant.tries), c.tries * static_cast<double>(halved.tries));
    }
  }
  SetFollowSteeringSearch(kept);
}

// The follow drive hands the step its guide unit's turn, which the step
// keeps for the path line points: every stepped point's path line points
// stay the polar offsets of their units' places (OffsetPolarToPoint2D) bit
// for bit, forwards and in reverse, with one unit and two, far from the
// origin too.
TEST_F(FollowDriveTest, FollowedPointsKeepTheirUnitsPolarOffsets) {
  struct Case {
    const char* name;
    std::vector<std::pair<sPoint, double>> line;  // from the vehicle's path location
    int32_t direction;
    double farOut;
  };
  const Case cases[] = {
      {"the L-line", {{{0, 0, 0}, 0}, {{30, 0, 0}, kQuarterBulge}, {{50, 20, 0}, 0}, {{50, 50, 0}, 0}}, kForwards, 0},
      {"a reversing curve 100 km out",
       {{{0, 0, 0}, 0}, {{-20, 0, 0}, -kQuarterBulge}, {{-40, -20, 0}, 0}, {{-40, -40, 0}, 0}},
       kReverse,
       1e5},
  };
  auto bits = [](double value) { return std::bit_cast<uint64_t>(value); };
  for (const Case& c : cases) {
    for (ObjectMapEntry* vehicle : {AddRigidTruck(library_).Vehicle, AddPlainTractorAndTrailer(library_).Vehicle}) {
      SCOPED_TRACE(c.name);
      PathHeader* path = NewPath(library_, vehicle);
      const sPoint start{kLStart.x + c.farOut, kLStart.y + c.farOut, kLStart.z};
      ASSERT_EQ(PositionPathAtPoint(path, &start, 0), 1);
      const sPoint location = FirstPoint(path)->Location[c.direction];
      sPLine line;
      for (const auto& [v, bulge] : c.line) line.Add(location.x + v.x, location.y + v.y, 0, bulge);
      CreateFollowSegment(path, 1, 0, c.direction, 0, &line);
      line.Drop();
      // The stepped points (the first was placed by moving the path).
      int32_t compared = 0;
      for (const PathPoint* p = NextPoint(FirstPoint(path)); p; p = NextPoint(p)) {
        const PathModel* model = p->Model ? p->Model : FirstModel(path);
        for (const int32_t d : {kForwards, kReverse}) {
          const CalculatedModelMode* mode = model->Modes[d];
          const UnitLocation& unit = UnitLocationsOf(p)[model->UnitOffset[d].PathUnitNumber];
          const sPolarPoint offset{mode->PathLocationPointLength, mode->PathLocationPointXYAngle, 0, 0};
          sPoint expected;
          OffsetPolarToPoint2D(&unit.Point, unit.Angle, &offset, &expected);
          ASSERT_EQ(bits(p->Location[d].x), bits(expected.x)) << "point " << compared;
          ASSERT_EQ(bits(p->Location[d].y), bits(expected.y)) << "point " << compared;
        }
        ++compared;
      }
      EXPECT_GT(compared, 50);
      Drop(path);
    }
  }
}

// ---------------------------------------------------------------------------
// Speed search

class FollowSpeedTest : public FollowDriveTest {
 protected:
  void SetUp() override {
    FollowDriveTest::SetUp();
    PathModel& model = settings_->DefaultModelSettings;
    model.Steering[kForwards].SelectedMode = 1;
    model.Steering[kForwards].SpeedInUnits = 20;
    ScalingUnitDetails* metresPerSecond = nullptr;
    ASSERT_EQ(FindScalingUnitFromID(31, &metresPerSecond), 1);
    model.Steering[kForwards].SpeedUnits = metresPerSecond;
    truck_ = AddRigidTruck(library_).Vehicle;
  }
  void AllowBoxes() {
    MessageBoxesAllowed = true;
    Settings->UIModule = reinterpret_cast<ModuleHandle>(this);
  }
  ObjectMapEntry* truck_ = nullptr;
};

// Speed 20 is a speed in the model's own unit. In the default unit, km/h, a
// truck takes the 20 m bend comfortably (1.5 m/s^2 sideways) and turns its
// wheels fast enough; at 20 m/s it cannot, and the follow fails turned too
// fast and offers the speed search.
TEST_F(FollowSpeedTest, TheLLineAtSpeedTwentyTurnsTooFastOnlyInMetresPerSecond) {
  struct Case {
    const char* name;
    int32_t unit;
    int32_t status;
  };
  const Case cases[] = {
      {"20 km/h, the default unit", 30, 1},
      {"20 m/s", 31, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScalingUnitDetails* unit = nullptr;
    ASSERT_EQ(FindScalingUnitFromID(c.unit, &unit), 1);
    settings_->DefaultModelSettings.Steering[kForwards].SpeedUnits = unit;
    services_.boxes.clear();
    services_.answers.assign({platform::IDNO});
    LLine();
    AllowBoxes();
    EXPECT_EQ(FollowNew(truck_), c.status);
    const bool tooFast = (LastPoint(path_)->StatusFlags & kPointTurnedTooFast) != 0;
    EXPECT_EQ(tooFast, c.status == -1);
    ASSERT_EQ(services_.boxes.size(), c.status == -1 ? 1u : 0u);
    if (c.status == -1) {
      EXPECT_NE(services_.boxes[0].Text.find(u"fastest speed"), std::u16string::npos);
    }
    Drop(path_);
  }
}

TEST_F(FollowSpeedTest, YesSearchesTheFastestSpeedInHundredths) {
  LLine();
  AllowBoxes();
  services_.answers.push_back(platform::IDYES);
  const int32_t status = FollowNew(truck_);
  // The search's indicator: 15 bisection drives (k + 1 with k = 14) and the
  // final one, each counting up to n, share 16 x n, which the count never
  // passes.
  const int32_t n = sPLine::Vertexes(&LastSection(path_)->ControllingPLine);
  EXPECT_EQ(pleaseWait.Maximum, 16 * n);
  EXPECT_LE(pleaseWait.LargestCount, pleaseWait.Maximum);
  const PathModel* model = LastSection(path_)->Model;
  const double speed = model->Steering[kForwards].SpeedInUnits;
  EXPECT_EQ(model->Steering[kForwards].SelectedMode, 1);
  EXPECT_GT(speed, 0);
  EXPECT_LT(speed, 20);
  EXPECT_NEAR(speed * 100, std::round(speed * 100), 1e-9);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(LastPoint(path_)->StatusFlags & kPointErrors, 0);
}

TEST_F(FollowSpeedTest, WithoutABoxTheQuestionIsPrintedAndCountsAsNo) {
  LLine();
  testing_support::CommandLineCapture().clear();
  EXPECT_EQ(FollowNew(truck_), -1);
  EXPECT_NE(testing_support::CommandLineCapture().find(u"fastest speed"), std::u16string::npos);
  EXPECT_EQ(pleaseWait.Shown, 1);  // the follow's own indicator only
  EXPECT_EQ(LastSection(path_)->Model->Steering[kForwards].SpeedInUnits, 20);
}

TEST_F(FollowSpeedTest, ASilentRunSearchesWithoutAsking) {
  PathHeader* path = NewPath(library_, truck_);
  ASSERT_EQ(PositionPathAtPoint(path, &kLStart, 0), 1);
  sPLine line;
  const sPoint location = FirstPoint(path)->Location[kForwards];
  line.Add(location.x, location.y, 0, 0);
  line.Add(30, 0, 0, kQuarterBulge);
  line.Add(50, 20, 0, 0);
  line.Add(50, 50, 0, 0);
  EXPECT_EQ(CreateFollowSegment(path, 1, 0, kForwards, 0, &line), 1);
  line.Drop();
  EXPECT_TRUE(services_.boxes.empty());
  EXPECT_EQ(pleaseWait.Shown, 0);
  EXPECT_LT(LastSection(path)->Model->Steering[kForwards].SpeedInUnits, 20);
}

TEST_F(FollowSpeedTest, RateLimitsOffAreRestoredAfterTheDrive) {
  PathHeader* path = NewPath(library_, truck_);
  ASSERT_EQ(PositionPathAtPoint(path, &kLStart, 0), 1);
  PathModel* model = FirstModel(path);
  model->LimitSteeringMode = kLimitSteeringPercent;
  model->LimitForDynamics = 1;
  CalculateModelValues(path, model);
  const sPoint location = FirstPoint(path)->Location[kForwards];
  sPLine line;
  line.Add(location.x, location.y, 0, 0);
  line.Add(30, 0, 0, kQuarterBulge);
  line.Add(50, 20, 0, 0);
  EXPECT_EQ(CreateFollowSegment(path, 1, 1, kForwards, 0, &line), 1);
  line.Drop();
  EXPECT_EQ(Count(path->Models), 1);
  EXPECT_EQ(model->Steering[kForwards].SelectedMode, 1);
  EXPECT_EQ(model->LimitSteeringMode, kLimitSteeringPercent);
  EXPECT_EQ(model->LimitForDynamics, 1);
}

// ---------------------------------------------------------------------------
// Lock-to-lock steering rate

// The steering may only turn from lock to lock over a distance driven (in
// metres here). Turning into the L-line's bend within a few metres is fine;
// a truck that needs 40 m from lock to lock cannot steer into it in time.
class FollowLockToLockTest : public FollowSpeedTest {
 protected:
  void SetUp() override {
    FollowSpeedTest::SetUp();
    PathModel& model = settings_->DefaultModelSettings;
    model.Steering[kForwards].SelectedMode = 2;
    ScalingUnitDetails* metres = nullptr;
    ASSERT_EQ(FindScalingUnitFromID(12, &metres), 1);
    model.Steering[kForwards].LtoLUnits = metres;
  }
};

TEST_F(FollowLockToLockTest, TooLongADistanceTurnsTooFastAndOffersTheSearch) {
  struct Case {
    double distance;
    int32_t status;
  };
  for (const Case& c : {Case{2, 1}, Case{40, -1}}) {
    SCOPED_TRACE(c.distance);
    settings_->DefaultModelSettings.Steering[kForwards].LtoLDistanceInUnits = c.distance;
    services_.boxes.clear();
    services_.answers.assign({platform::IDNO});
    LLine();
    AllowBoxes();
    EXPECT_EQ(FollowNew(truck_), c.status);
    EXPECT_EQ((LastPoint(path_)->StatusFlags & kPointTurnedTooFast) != 0, c.status == -1);
    ASSERT_EQ(services_.boxes.size(), c.status == -1 ? 1u : 0u);
    if (c.status == -1) {
      EXPECT_NE(services_.boxes[0].Text.find(u"fastest speed"), std::u16string::npos);
    }
    // Declined, the path keeps its mode and distance.
    const PathModel* model = LastSection(path_)->Model;
    EXPECT_EQ(model->Steering[kForwards].SelectedMode, 2);
    EXPECT_EQ(model->Steering[kForwards].LtoLDistanceInUnits, c.distance);
    Drop(path_);
  }
}

TEST_F(FollowLockToLockTest, YesSearchesTheLongestDistanceInHundredths) {
  settings_->DefaultModelSettings.Steering[kForwards].LtoLDistanceInUnits = 40;
  LLine();
  AllowBoxes();
  services_.answers.push_back(platform::IDYES);
  EXPECT_EQ(FollowNew(truck_), 1);
  EXPECT_EQ(LastPoint(path_)->StatusFlags & kPointErrors, 0);
  const PathModel* model = LastSection(path_)->Model;
  EXPECT_EQ(model->Steering[kForwards].SelectedMode, 2);
  // Found between the distances that passed and failed above.
  const double distance = model->Steering[kForwards].LtoLDistanceInUnits;
  EXPECT_GE(distance, 2);
  EXPECT_LT(distance, 40);
  EXPECT_NEAR(distance * 100, std::round(distance * 100), 1e-9);
  // The speed was never touched.
  EXPECT_EQ(model->Steering[kForwards].SpeedInUnits, 20);
}

// ---------------------------------------------------------------------------
// Editable follow

class EditableFollowTest : public FollowDriveTest {
 protected:
  void SetUp() override {
    FollowDriveTest::SetUp();
    SystemSettings& follow = Settings->ActiveSystemSettings;
    follow.FollowEditablePath = 1;
    follow.FollowOptimisePoints = 0;
    follow.FollowPreTurn = 0;
  }
  std::vector<sPoint> Targets(PathHeader* path) {
    std::vector<sPoint> targets;
    for (const PathSection* s = FirstSection(path); s; s = NextSection(s)) {
      EXPECT_EQ(s->Command, kCommandTargetPoint);
      targets.push_back(s->RequestedPoint);
    }
    return targets;
  }
};

TEST_F(EditableFollowTest, TargetsEverySegmentLengthAlongTheLine) {
  LLine();
  ASSERT_EQ(FollowNew(AddRigidTruck(library_).Vehicle), 1);
  const std::vector<sPoint> targets = Targets(path_);
  ASSERT_EQ(targets.size(), 37u);  // 91.4 m of line
  // The vehicle stands on the start: the first target lies one segment on.
  EXPECT_NEAR(Distance(targets.front(), kLStart), 2.5, 1e-9);
  for (size_t i = 1; i + 1 < targets.size(); ++i) {
    ASSERT_NEAR(Distance(targets[i - 1], targets[i]), 2.5, 1e-9) << "target " << i;
    ASSERT_LE(DistanceToL(targets[i]), 1e-9);
  }
  // The end node, unless the last target lies within the minimum of it.
  EXPECT_DOUBLE_EQ(targets.back().x, kLEnd.x);
  EXPECT_DOUBLE_EQ(targets.back().y, kLEnd.y);
  EXPECT_GE(Distance(targets[targets.size() - 2], kLEnd), 0.5);
}

TEST_F(EditableFollowTest, TargetsOnTheLineNodes) {
  Settings->ActiveSystemSettings.FollowMode = 2;
  LLine();
  ASSERT_EQ(FollowNew(AddRigidTruck(library_).Vehicle), 1);
  const std::vector<sPoint> targets = Targets(path_);
  ASSERT_EQ(targets.size(), 3u);
  EXPECT_DOUBLE_EQ(targets[0].x, 30);
  EXPECT_DOUBLE_EQ(targets[1].x, 50);
  EXPECT_DOUBLE_EQ(targets[1].y, 20);
  EXPECT_DOUBLE_EQ(targets[2].y, 50);
}

TEST_F(EditableFollowTest, APickNearerTheLastNodeLaysTargetsBackwards) {
  LLine();
  sPoint pick{50, 49, 0};
  ASSERT_EQ(FollowNew(AddRigidTruck(library_).Vehicle, &pick), 1);
  const std::vector<sPoint> targets = Targets(path_);
  ASSERT_GT(targets.size(), 2u);
  EXPECT_NEAR(Distance(targets.front(), kLEnd), 2.5, 1e-9);
  EXPECT_DOUBLE_EQ(targets.back().x, kLStart.x);
  EXPECT_DOUBLE_EQ(targets.back().y, kLStart.y);
}

// After a point with an error the previous location is the line's start
// moved back twice the minimum on each axis, 2 sqrt 2 x the minimum from it;
// the start gets a target when that (plus 1e-4) reaches the threshold, here
// a tenth of the 0.25 step: not for a minimum of 0.008 (0.0227), for 0.009
// (0.0256). Without a start target the first lies one segment on.
TEST_F(EditableFollowTest, AfterAnErrorTheStartIsMeasuredFromTwiceTheMinimumBack) {
  struct Case {
    const char* name;
    double minimum;
    bool startTarget;
  };
  const Case cases[] = {
      {"short of the threshold", 0.008, false},
      {"beyond it", 0.009, true},
  };
  Line({{kLStart, 0}, {{30, 0, 0}, 0}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
    ASSERT_EQ(PositionPathAtPoint(path, &kLStart, 0), 1);
    ASSERT_DOUBLE_EQ(LastModel(path)->StorageIntervalInDU, 0.25);
    FirstPoint(path)->StatusFlags |= kPointInternalError;
    // The drive from the errored point may fail; only where the targets lie
    // matters here.
    FollowByTargetPoints(path, kForwards, c.minimum, 0, &nodes_.front(), &nodes_.back(), 2.5);
    const std::vector<sPoint> targets = Targets(path);
    ASSERT_FALSE(targets.empty());
    EXPECT_NEAR(Distance(targets.front(), kLStart), c.startTarget ? 0 : 2.5, 1e-9);
    Drop(path);
  }
}

TEST_F(EditableFollowTest, AnUnknownModeIsRefusedInAnErrorBox) {
  Settings->ActiveSystemSettings.FollowMode = 3;
  MessageBoxesAllowed = true;
  Settings->UIModule = reinterpret_cast<ModuleHandle>(this);
  LLine();
  FollowNew(AddRigidTruck(library_).Vehicle);
  ASSERT_EQ(services_.boxes.size(), 1u);
  EXPECT_EQ(services_.boxes[0].Text, u"Unknown Follow mode");
  EXPECT_EQ(Count(path_->Points), 1);
}

TEST_F(EditableFollowTest, AFollowEndingInAnErrorIsNoSuccess) {
  // Sections may not be longer than 1 m: the first target fails.
  settings_->DefaultModelSettings.MaxPathSectionLength = 1000000;
  LLine();
  EXPECT_EQ(FollowNew(AddRigidTruck(library_).Vehicle), -1);
  const PathPoint* last = LastPoint(path_);
  const PathSection* section = LastSection(path_);
  EXPECT_TRUE((last->StatusFlags & kPointErrors) || (section->StatusFlags & kSectionFailed));
}

// A node just behind the one before cannot be reached: its target section
// fails after driving round in circles for the whole budget. With the
// pre-turn setting that target is taken out again and the next one is driven
// from where the vehicle stood; without it the failure stays and fails what
// follows.
TEST_F(EditableFollowTest, AFailingTargetIsRemovedWhenPreTurnIsSet) {
  struct Case {
    const char* name;
    int32_t preTurn;
    std::vector<double> targetsX;
    int32_t status;
  };
  const Case cases[] = {
      {"pre-turn removes the failed target", 1, {20, 40}, 1},
      {"without pre-turn the failure stays", 0, {20, 5, 40}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings->ActiveSystemSettings.FollowMode = 2;
    Settings->ActiveSystemSettings.FollowPreTurn = c.preTurn;
    Line({{kLStart, 0}, {{20, 0, 0}, 0}, {{5, 0.2, 0}, 0}, {{40, 0, 0}, 0}});
    EXPECT_EQ(FollowNew(AddRigidTruck(library_).Vehicle), c.status);
    const std::vector<sPoint> targets = Targets(path_);
    ASSERT_EQ(targets.size(), c.targetsX.size());
    for (size_t i = 0; i < targets.size(); ++i) EXPECT_DOUBLE_EQ(targets[i].x, c.targetsX[i]) << "target " << i;
    if (c.status == 1) {
      // Straight on along the line: nothing of the failed drive is left.
      EXPECT_NEAR(LastPoint(path_)->DistanceFromStartofPathInDU, 40, 0.5);
      EXPECT_EQ(LastPoint(path_)->StatusFlags & kPointErrors, 0);
    } else {
      EXPECT_TRUE(LastSection(path_)->StatusFlags & kSectionFailed);
    }
    Drop(path_);
  }
}

// A target is taken out again only when its drive ran on beyond a whole
// circle of the tightest centre-line radius past the distance driven before
// it. Straight on along nodes 20 m apart no drive loops, however far the
// path has come: every target stays and the path ends 200 m on.
TEST_F(EditableFollowTest, PreTurnKeepsEveryTargetThatDoesNotLoop) {
  Settings->ActiveSystemSettings.FollowMode = 2;
  Settings->ActiveSystemSettings.FollowPreTurn = 1;
  Line({{kLStart, 0}, {{20, 0, 0}, 0}, {{40, 0, 0}, 0}, {{60, 0, 0}, 0}, {{80, 0, 0}, 0}, {{100, 0, 0}, 0},
        {{120, 0, 0}, 0}, {{140, 0, 0}, 0}, {{160, 0, 0}, 0}, {{180, 0, 0}, 0}, {{200, 0, 0}, 0}});
  EXPECT_EQ(FollowNew(AddRigidTruck(library_).Vehicle), 1);
  const std::vector<sPoint> targets = Targets(path_);
  ASSERT_EQ(targets.size(), 10u);
  for (size_t i = 0; i < targets.size(); ++i) EXPECT_DOUBLE_EQ(targets[i].x, 20.0 * (i + 1)) << "target " << i;
  EXPECT_NEAR(LastPoint(path_)->DistanceFromStartofPathInDU, 200, 0.5);
  EXPECT_EQ(LastPoint(path_)->StatusFlags & kPointErrors, 0);
}

// Sections merge when they steer alike and fit three quarters of the budget.
TEST_F(EditableFollowTest, MergingNeighbouringSections) {
  struct Case {
    const char* name;
    int32_t optimise;
    double secondSteering;
    double lengths;  // the two working lengths' sum as a share of the budget; 0: as driven
    int32_t sectionsLeft;
  };
  const Case cases[] = {
      {"steering exactly 0.0005 apart", 1, 0.0005, 0, 1},
      {"steering further apart", 1, 0.0006, 0, 2},
      {"exactly three quarters of the budget", 1, 0, 0.75, 2},
      {"merging switched off", 0, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings->ActiveSystemSettings.FollowOptimisePoints = c.optimise;
    PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
    ASSERT_EQ(PositionPathAtPoint(path, &kLStart, 0), 1);
    const sPoint start = FirstPoint(path)->Location[kForwards];
    ASSERT_EQ(PathCommand(path, '`', 0, 0, start.x + 5, start.y, 0, nullptr), 1);
    ASSERT_EQ(PathCommand(path, '`', 0, 0, start.x + 10, start.y, 0, nullptr), 1);
    ASSERT_EQ(Count(path->Sections), 2);
    PathSection* first = FirstSection(path);
    PathSection* second = LastSection(path);
    first->RequestedSteeringAngle = 0;
    second->RequestedSteeringAngle = c.secondSteering;
    if (c.lengths > 0) {
      const PathModel* model = second->Model;
      const double budget = model->MaxPathSectionSteps * model->StorageIntervalInDU * 0.75;
      first->TotalLengthInDU = budget / 2;
      second->TotalLengthInDU = budget / 2;
    }
    int32_t merges = 0;
    EXPECT_EQ(OptimiseFollowSections(path, nullptr, &merges), 1);
    EXPECT_EQ(Count(path->Sections), c.sectionsLeft);
    EXPECT_EQ(merges, 0);
    Drop(path);
  }
}

// Merging may lengthen the path, and beyond a full circle of the tightest
// radius past its length it counts as looping: the merge ends with -1 and
// leaves its count for the rerun, whose count limits its passes (a count of
// k allows k - 1). A negative radius here pulls that limit below the path's
// own length, so that the one merge ends past it.
TEST_F(EditableFollowTest, AMergeThatLengthensThePathEndsWithItsCountLeft) {
  Settings->ActiveSystemSettings.FollowOptimisePoints = 1;
  struct Case {
    const char* name;
    int32_t countIn;
    int32_t status;
    int32_t countOut;
    int32_t sectionsLeft;
  };
  const Case cases[] = {
      {"unlimited passes", 0, -1, 1, 1},
      {"a count of 2 allows one pass", 2, -1, 1, 1},
      {"a count of 1 allows none", 1, 1, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
    ASSERT_EQ(PositionPathAtPoint(path, &kLStart, 0), 1);
    const sPoint start = FirstPoint(path)->Location[kForwards];
    // A half turn to the left onto the line y = 24, then 5 m along it.
    ASSERT_EQ(PathCommand(path, '`', 0, 0, start.x, start.y + 24, 0, nullptr), 1);
    ASSERT_EQ(PathCommand(path, '`', 0, 0, start.x - 5, start.y + 24, 0, nullptr), 1);
    ASSERT_EQ(Count(path->Sections), 2);
    const double before = LastPoint(path)->DistanceFromStartofPathInDU;
    FirstSection(path)->RequestedSteeringAngle = LastSection(path)->RequestedSteeringAngle;
    LastModel(path)->Modes[kForwards]->MinCenterLineRadius = -1.0;
    int32_t merges = c.countIn;
    EXPECT_EQ(OptimiseFollowSections(path, nullptr, &merges), c.status);
    EXPECT_EQ(merges, c.countOut);
    EXPECT_EQ(Count(path->Sections), c.sectionsLeft);
    if (c.status == -1) {
      EXPECT_GT(LastPoint(path)->DistanceFromStartofPathInDU, before - kTwoPi);
    }
    Drop(path);
  }
}

// Targets missed by more than the minimum length under a speed limit: the
// user is offered one rerun with the steering-rate limits off.
TEST_F(EditableFollowTest, MissedTargetsOfferARerunWithoutRateLimits) {
  PathModel& defaults = settings_->DefaultModelSettings;
  defaults.Steering[kForwards].SelectedMode = 1;
  defaults.Steering[kForwards].SpeedInUnits = 20;
  ScalingUnitDetails* metresPerSecond = nullptr;
  ASSERT_EQ(FindScalingUnitFromID(31, &metresPerSecond), 1);
  defaults.Steering[kForwards].SpeedUnits = metresPerSecond;
  MessageBoxesAllowed = true;
  Settings->UIModule = reinterpret_cast<ModuleHandle>(this);
  struct Case {
    const char* name;
    int32_t answer;
    int32_t selectedModeAfter;
  };
  const Case cases[] = {
      {"No keeps the first run", platform::IDNO, 1},
      {"Yes reruns with the limits off", platform::IDYES, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services_.boxes.clear();
    services_.answers.assign({c.answer});
    LLine();
    FollowNew(AddRigidTruck(library_).Vehicle);
    ASSERT_EQ(services_.boxes.size(), 1u);
    EXPECT_NE(services_.boxes[0].Text.find(u"steering rate limits switched off"), std::u16string::npos);
    EXPECT_EQ(LastModel(path_)->Steering[kForwards].SelectedMode, c.selectedModeAfter);
    Drop(path_);
  }
}

}  // namespace
