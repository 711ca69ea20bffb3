// Lane turn arrows: the offset kept clear of the entry crossing, the station
// on each lane's centre line, the outline, the grips and the host block
// moves, and the hand-over to the host.
//
// The lane centre lines come from a double of the junction's lane service
// (slot JunctionLaneCentreLine): straight lines down the middle of each
// entry lane of the fixture, lane 0 next to the outer definition line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "ControlRecorder.h"
#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "GlobalVariables.h"
#include "Grips.h"
#include "JunctionAccessors.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "Slots.h"
#include "jtn/JTN_LaneTurnArrows.h"

namespace {

using junction_fixture::kMetre;
using testing_support::EngineTest;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr double kPi = std::numbers::pi;

sPoint Pt(double x, double y) { return sPoint{x, y, 0}; }
double Dist(const sPoint& a, const sPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

void SetLine(sPLine* line, std::initializer_list<sPoint> points) {
  DropsPLineVertexList(line);
  for (const sPoint& p : points) sPLine::Add(line, &p);
}

// The lane centre line the double hands out, in arm 0's frame: set by each
// test, by default the middle of lane k of the entry from d 60 m in to d 28
// m.
std::function<void(int32_t lane, sPLine* out)>& CentreLineShape() {
  static std::function<void(int32_t, sPLine*)> shape;
  return shape;
}

bool FakeLaneCentreLine(CorvaldCadEntity*, JunctionArm*, int32_t lane, int32_t side, sPLine* out) {
  if (side != 0 || !out || !CentreLineShape()) return false;
  CentreLineShape()(lane, out);
  return !sPLine::IsEmpty(out);
}

class LaneTurnArrowsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    StoreSlot<slot::JunctionLaneCentreLine>(Settings, &FakeLaneCentreLine);
  }
  void TearDown() override {
    ClearSlot<slot::JunctionLaneCentreLine>(Settings);
    CentreLineShape() = nullptr;
    junction_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }

  // The four-arm roundabout (outside radius 27 m) with arm 0's entry laid
  // out straight in the arm's frame (d along the arm from the centre, w
  // across it): outer line at w 8 m, inner line at w 1 m, from d 60 m in to
  // d 27 m, PointA (28, 1); `lanes` lanes sharing the 7 m. Arrows on, 6 m
  // long and 1.5 m wide, 2 m out. Mirrored: reflected in the x axis.
  Junction* Make(bool mirrored = false, int32_t lanes = 2) {
    mirrored_ = mirrored;
    junction_ = junction_fixture::FourArmRoundabout(drawing_->Settings(), mirrored);
    EXPECT_TRUE(junction_);
    junction_->HostData.DrawingSettings = drawing_->Settings();
    junction_->CurbOffset = 0.5 * kMetre;
    JunctionArm* arm = Arm();
    JunctionArmSideValues& entry = arm->Entry;
    SetLine(&entry.CalculatedLines.OuterDefinitionLine, {At(60, 8), At(27, 8)});
    SetLine(&entry.CalculatedLines.InnerDefinitionLine, {At(60, 1), At(27, 1)});
    entry.IntersectPoints.PointA = At(28, 1);
    entry.IntersectPoints.PointB = At(28, 8);
    entry.Lanes = lanes;
    entry.LaneWidth = entry.RoadLaneWidth = 7.0 / lanes * kMetre;
    arm->Flags2 |= 0x100;
    JunctionArmLaneTurnArrows& t = arm->LaneTurnArrows;
    t.OffsetFromIntersect = 2 * kMetre;
    t.Length = 6 * kMetre;
    t.Width = 1.5 * kMetre;
    for (int32_t i = 0; i < 5; ++i) t.ArrowTypes[i] = static_cast<uint8_t>(i);
    CentreLineShape() = [this, lanes](int32_t lane, sPLine* out) {
      const double w = 8 - (lane + 0.5) * 7.0 / lanes;
      SetLine(out, {At(60, w), At(28, w)});
    };
    return junction_.get();
  }
  JunctionArm* Arm() const { return junction_->ArmTable[0].Arm; }
  // A point of arm 0's frame (metres); arm 0 runs along the x axis.
  sPoint At(double d, double w) const { return Pt(d * kMetre, (mirrored_ ? -w : w) * kMetre); }

  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
  bool mirrored_ = false;
};

// ---------------------------------------------------------------------------
// Placement

TEST_F(LaneTurnArrowsTest, TheArrowsKeepClearOfTheEntryCrossing) {
  struct Case {
    const char* name;
    bool crossing;
    double offset, crossingOffset, crossingWidth, before, after;  // metres
    bool placed;
    double effective;
  };
  const Case cases[] = {
      {"no crossing", false, 2, 5, 3, 1, 2, true, 2},
      {"overlapping the crossing goes behind it", true, 2, 5, 3, 1, -1, true, 9},
      {"reaching the space before it goes in front", true, 3, 10, 3, 1, 2, true, 2},
      {"no room in front goes behind it", true, 0, 7, 3, 1, 2, true, 11},
      {"well clear stays", true, 20, 5, 3, 1, 2, true, 20},
      {"a negative offset", true, -1, 5, 3, 1, 2, false, 0},
      // Each rule's bounds are open: an arrow that only touches a bound is
      // not moved by that rule.
      {"ending at the crossing goes in front", true, 4, 10, 3, 1, 2, true, 2},
      {"ending at the crossing without a space in front stays", true, 4, 10, 3, 1, -1, true, 4},
      {"starting where the space behind ends stays", true, 14, 10, 3, 1, 2, true, 14},
      {"starting just inside the space behind goes behind", true, 13.999, 10, 3, 1, 2, true, 14},
      {"ending at the crossing's far edge stays", true, 7, 10, 3, -1, 2, true, 7},
      {"ending just short of the far edge goes in front", true, 6.999, 10, 3, -1, 2, true, 2},
      {"ending where the space in front begins stays", true, 1.5, 10, 3, -1, 2.5, true, 1.5},
      {"ending just inside the space in front moves up to it", true, 1.6, 10, 3, -1, 2.5, true, 1.5},
      {"no room in front and no space behind goes just behind", true, 0, 7, 3, -1, 2, true, 10},
      // The space behind may be nothing: the arrow still goes behind.
      {"overlapping with no space behind goes just behind", true, 2, 5, 3, 0, -1, true, 8},
  };
  Make();
  JunctionArm* arm = Arm();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    arm->Flags = c.crossing ? (arm->Flags | 0x8) : (arm->Flags & ~0x8);
    arm->Entry.Crossing.Offset = c.crossingOffset * kMetre;
    arm->Entry.Crossing.Width = c.crossingWidth * kMetre;
    arm->LaneTurnArrows.OffsetFromIntersect = c.offset * kMetre;
    arm->LaneTurnArrows.DistanceBeforeCrossWalk = c.before * kMetre;
    arm->LaneTurnArrows.DistanceAfterCrossWalk = c.after * kMetre;
    double effective = -99;
    EXPECT_EQ(GetEffectiveTurnArrowOffset(arm, &effective), c.placed);
    if (c.placed) {
      EXPECT_NEAR(effective, c.effective * kMetre, 1e-6);
    }
  }
}

TEST_F(LaneTurnArrowsTest, EachLaneTakesItsStationOnItsCentreLine) {
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "mirrored" : "right-hand");
    Make(mirrored);
    sPoint at{}, u{};
    // Lane 0 of the arrows is the lane next to the inner line.
    ASSERT_TRUE(GetTurnArrowLocation(junction_.get(), Arm(), 0, &at, &u));
    EXPECT_LT(Dist(at, At(30, 2.75)), 1e-6 * kMetre);
    EXPECT_NEAR(u.x, -1, 1e-9);  // towards the junction
    ASSERT_TRUE(GetTurnArrowLocation(junction_.get(), Arm(), 1, &at, &u));
    EXPECT_LT(Dist(at, At(30, 6.25)), 1e-6 * kMetre);
    EXPECT_FALSE(GetTurnArrowLocation(junction_.get(), Arm(), 2, &at, &u));
    EXPECT_FALSE(GetTurnArrowLocation(junction_.get(), Arm(), -1, &at, &u));
  }
  // A negative offset and distance before the crossing are written back as 0.
  Make();
  Arm()->LaneTurnArrows.OffsetFromIntersect = -3;
  Arm()->LaneTurnArrows.DistanceBeforeCrossWalk = -4;
  sPoint at{}, u{};
  ASSERT_TRUE(GetTurnArrowLocation(junction_.get(), Arm(), 0, &at, &u));
  EXPECT_EQ(Arm()->LaneTurnArrows.OffsetFromIntersect, 0);
  EXPECT_EQ(Arm()->LaneTurnArrows.DistanceBeforeCrossWalk, 0);
  EXPECT_LT(Dist(at, At(28, 2.75)), 1e-6 * kMetre);
}

TEST_F(LaneTurnArrowsTest, AStationBeyondTheCentreLineFollowsItsEndAndTwoCrossingsPlaceNothing) {
  Make();
  sPoint at{}, u{};
  // The centre line stops short of the station (d 30 m) on the way in: the
  // arrow stays at its end.
  CentreLineShape() = [this](int32_t, sPLine* out) { SetLine(out, {At(60, 2.75), At(40, 2.75)}); };
  ASSERT_TRUE(GetTurnArrowLocation(junction_.get(), Arm(), 0, &at, &u));
  EXPECT_LT(Dist(at, At(40, 2.75)), 1e-6 * kMetre);
  EXPECT_NEAR(u.x, -1, 1e-9);
  // The same line running away from the junction: its direction is turned
  // round towards the junction.
  CentreLineShape() = [this](int32_t, sPLine* out) { SetLine(out, {At(40, 2.75), At(60, 2.75)}); };
  ASSERT_TRUE(GetTurnArrowLocation(junction_.get(), Arm(), 0, &at, &u));
  EXPECT_LT(Dist(at, At(40, 2.75)), 1e-6 * kMetre);
  EXPECT_NEAR(u.x, -1, 1e-9);
  // A centre line that starts inside the station is followed back out.
  CentreLineShape() = [this](int32_t, sPLine* out) { SetLine(out, {At(29, 2.75), At(24, 2.75)}); };
  ASSERT_TRUE(GetTurnArrowLocation(junction_.get(), Arm(), 0, &at, &u));
  EXPECT_LT(Dist(at, At(30, 2.75)), 1e-3 * kMetre);
  // A centre line that crosses the station twice.
  CentreLineShape() = [this](int32_t, sPLine* out) {
    SetLine(out, {At(60, 2.75), At(29, 2.75), At(31, 5), At(28, 6)});
  };
  EXPECT_FALSE(GetTurnArrowLocation(junction_.get(), Arm(), 0, &at, &u));
  // No lane service: no arrow.
  ClearSlot<slot::JunctionLaneCentreLine>(Settings);
  EXPECT_FALSE(GetTurnArrowLocation(junction_.get(), Arm(), 0, &at, &u));
}

TEST_F(LaneTurnArrowsTest, AFlareLaneArrowNeedsRoomBesideTheNextLaneMarking) {
  struct Case {
    const char* name;
    int32_t lanes, flareLanes;
    double marking, length;  // metres
    bool placed;
  };
  const Case cases[] = {
      {"room for three lengths", 1, 1, 30, 6, true},
      {"too short", 1, 1, 30, 10, false},
      // Three lengths of 6 m and the 2 m offset: 20 m is room enough, a
      // micrometre less is not.
      {"exactly room", 1, 1, 20, 6, true},
      {"a micrometre short", 1, 1, 19.999999, 6, false},
      // One lane with a flare length but no flare lane: there is no lane
      // n - 2 to measure, so no room.
      {"no marking to measure", 1, 0, 30, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(false, c.lanes + c.flareLanes);
    JunctionArm* arm = Arm();
    arm->Entry.Lanes = c.lanes;
    arm->Entry.IntersectPoints.FlareLane = c.flareLanes;
    arm->Entry.FlareLaneLength = 20 * kMetre;
    arm->LaneTurnArrows.Length = c.length * kMetre;
    SetLine(&arm->Entry.CalculatedLines.Lanes[0].LaneMarkingLine, {At(58, 4.5), At(58 - c.marking, 4.5)});
    const int32_t n = c.lanes + c.flareLanes;
    sPoint at{}, u{};
    EXPECT_EQ(GetTurnArrowLocation(junction_.get(), arm, n - 1, &at, &u), c.placed);
  }
}

TEST_F(LaneTurnArrowsTest, TheOutlineIsTheArrowsRectangleBehindItsFront) {
  sPoint o[5];
  TurnArrowOutlineAt(Pt(0, 0), Pt(1, 0), 1 * kMetre, 6 * kMetre, o);
  const sPoint expected[5] = {Pt(-3 * kMetre, 0), Pt(-6 * kMetre, -0.5 * kMetre), Pt(-6 * kMetre, 0.5 * kMetre),
                              Pt(0, -0.5 * kMetre), Pt(0, 0.5 * kMetre)};
  for (int32_t k = 0; k < 5; ++k) EXPECT_LT(Dist(o[k], expected[k]), 1e-6) << k;
  // Along a slanted lane the sideways half-width takes both of the
  // direction's components: u = (0.6, 0.8), 2 m wide, 5 m long, front
  // middle at (10, 20) m; the left of u is (-0.8, 0.6).
  TurnArrowOutlineAt(Pt(10 * kMetre, 20 * kMetre), Pt(0.6, 0.8), 2 * kMetre, 5 * kMetre, o);
  const sPoint slanted[5] = {Pt(8.5 * kMetre, 18 * kMetre), Pt(7.8 * kMetre, 15.4 * kMetre),
                             Pt(6.2 * kMetre, 16.6 * kMetre), Pt(10.8 * kMetre, 19.4 * kMetre),
                             Pt(9.2 * kMetre, 20.6 * kMetre)};
  for (int32_t k = 0; k < 5; ++k) EXPECT_LT(Dist(o[k], slanted[k]), 1e-3) << k;

  Make();
  ASSERT_TRUE(GetTurnArrowOutline(junction_.get(), Arm(), 0, o));
  EXPECT_LT(Dist(o[0], At(33, 2.75)), 1e-6 * kMetre);
  Arm()->LaneTurnArrows.Width = 0;
  EXPECT_FALSE(GetTurnArrowOutline(junction_.get(), Arm(), 0, o));
  EXPECT_EQ(o[0].x, 0);
}

// ---------------------------------------------------------------------------
// Grips and host moves

TEST_F(LaneTurnArrowsTest, GripsResizeAndMoveTheArrows) {
  Make();
  JunctionArm* arm = Arm();
  // Length dragged to 10 cm behind the front: a foot at least.
  const sPoint nearFront = At(30.1, 2.75);
  ASSERT_EQ(ProcessTurnArrowGrip(junction_.get(), 0, kGripTurnArrowLength, &nearFront), 1);
  EXPECT_NEAR(arm->LaneTurnArrows.Length, 304800, 1e-6);
  const sPoint rear = At(38, 2.75);
  ASSERT_EQ(ProcessTurnArrowGrip(junction_.get(), 0, kGripTurnArrowLength, &rear), 1);
  EXPECT_NEAR(arm->LaneTurnArrows.Length, 8 * kMetre, 1e-6);
  // Width: measured from the left side (w 2 m, to the left of the arrow's
  // direction), the right side dragged 0.5 m out widens it by 1 m.
  const sPoint side = At(33, 2.75 + 0.75 + 0.5);
  ASSERT_EQ(ProcessTurnArrowGrip(junction_.get(), 0, kGripTurnArrowWidth, &side), 1);
  EXPECT_NEAR(arm->LaneTurnArrows.Width, 2.5 * kMetre, 1e-6);
  // Position: the front edge goes to the picked station.
  const sPoint front = At(35, 4);
  ASSERT_EQ(ProcessTurnArrowGrip(junction_.get(), 0, kGripTurnArrowPosition, &front), 1);
  EXPECT_NEAR(arm->LaneTurnArrows.OffsetFromIntersect, 7 * kMetre, 1e-6);
  // Onto the crossing: the stored offset becomes the effective one.
  arm->Flags |= 0x8;
  arm->Entry.Crossing.Offset = 5 * kMetre;
  arm->Entry.Crossing.Width = 3 * kMetre;
  arm->LaneTurnArrows.DistanceBeforeCrossWalk = 1 * kMetre;
  arm->LaneTurnArrows.DistanceAfterCrossWalk = -1;
  ASSERT_EQ(ProcessTurnArrowGrip(junction_.get(), 0, kGripTurnArrowPosition, &front), 1);
  EXPECT_NEAR(arm->LaneTurnArrows.OffsetFromIntersect, 9 * kMetre, 1e-6);
  EXPECT_EQ(ProcessTurnArrowGrip(junction_.get(), 0, 503, &front), -1);
  EXPECT_EQ(ProcessTurnArrowGrip(junction_.get(), 5, kGripTurnArrowLength, &front), -1);
}

// While the junction is dragged an arrow grip shows its new value in drag
// dimension 4, each move replacing the last; a move outside a drag leaves
// no dimension. Lane 0's arrow has its front at d 30 m, w 2 to 3.5 m.
TEST_F(LaneTurnArrowsTest, AnArrowGripShowsOneDimensionInSlotFourOnlyWhileDragged) {
  Make();
  auto Shown = [this] {
    int32_t n = 0;
    for (const CorvaldDimension& d : junction_->DragDimensions) n += d.DimensionType != 0;
    return n;
  };
  junction_->HostData.IsDragging = 1;
  struct Case {
    const char* name;
    int32_t kind;
    double d, w;  // the dragged point
    int32_t type;
    double fromD, fromW, toD, toW, value;  // the dimension, metres
  };
  const Case cases[] = {
      // The length: from the middle of the front edge backwards over 8 m.
      {"length to 8 m", kGripTurnArrowLength, 38, 2.75, 1, 30, 2.75, 38, 2.75, 8},
      {"length to 7 m", kGripTurnArrowLength, 37, 2.75, 1, 30, 2.75, 37, 2.75, 7},
      // The position: along the inner line from PointA (28, 1) to the new
      // front station, 7 m out.
      {"position to 7 m", kGripTurnArrowPosition, 35, 4, 4, 28, 1, 35, 1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const sPoint p = At(c.d, c.w);
    ASSERT_EQ(ProcessTurnArrowGrip(junction_.get(), 0, c.kind, &p), 1);
    EXPECT_EQ(Shown(), 1);
    const CorvaldDimension& d = junction_->DragDimensions[4];
    EXPECT_EQ(d.DimensionType, c.type);
    EXPECT_LT(Dist(d.StartPoint, At(c.fromD, c.fromW)), 1e-6 * kMetre);
    EXPECT_LT(Dist(d.EndPoint, At(c.toD, c.toW)), 1e-6 * kMetre);
    EXPECT_NEAR(d.Value, c.value * kMetre, 1e-6);
  }
  junction_->HostData.IsDragging = 0;
  const sPoint p = At(36, 2.75);
  ASSERT_EQ(ProcessTurnArrowGrip(junction_.get(), 0, kGripTurnArrowLength, &p), 1);
  EXPECT_EQ(Shown(), 0);
}

TEST_F(LaneTurnArrowsTest, AnArmWithArrowsOnShowsThreeGripsOnLaneZerosArrow) {
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "mirrored" : "right-hand");
    Make(mirrored);
    DwgEntityGripList list{};
    ASSERT_EQ(AddTurnArrowGrips(junction_.get(), Arm(), 3, &list), 1);
    std::vector<std::pair<int32_t, sPoint>> grips;
    for (void* g = list.Grips.Head; g; g = HeaderOf(g)->Next) {
      const auto* grip = static_cast<const DwgEntityGrip*>(g);
      EXPECT_EQ(grip->Number, 3);
      grips.push_back({grip->Type, grip->Point});
    }
    ReleaseDwgEntityGripList(&list);
    ASSERT_EQ(grips.size(), 3u);
    // The centre, the rear end and the side the width is dragged from (the
    // right of the arrow driving on the right, the left driving on the left).
    EXPECT_EQ(grips[0].first, kGripTurnArrowPosition);
    EXPECT_LT(Dist(grips[0].second, At(33, 2.75)), 1e-6 * kMetre);
    EXPECT_EQ(grips[1].first, kGripTurnArrowLength);
    EXPECT_LT(Dist(grips[1].second, At(36, 2.75)), 1e-6 * kMetre);
    EXPECT_EQ(grips[2].first, kGripTurnArrowWidth);
    EXPECT_LT(Dist(grips[2].second, At(33, 3.5)), 1e-6 * kMetre);
  }
  // Arrows off: none.
  Make();
  Arm()->Flags2 &= ~0x100;
  DwgEntityGripList list{};
  ASSERT_EQ(AddTurnArrowGrips(junction_.get(), Arm(), 0, &list), 1);
  EXPECT_EQ(list.Grips.Head, nullptr);
}

TEST_F(LaneTurnArrowsTest, AMovedHostBlockMovesTheArrowsOnlyWhenItReallyMoved) {
  Make();
  JunctionArm* arm = Arm();
  const int32_t id = arm->ArmIndex;
  struct Case {
    const char* name;
    double d;
    int32_t testOnly, result;
    double offsetAfter;
  };
  const Case cases[] = {
      {"less than a millimetre", 30.0005, 0, -1, 2},
      {"just under a millimetre", 30.0009, 0, -1, 2},
      {"just over a millimetre, tested", 30.0011, 1, 1, 2},
      {"a real move, tested", 33, 1, 1, 2},
      {"a real move, applied", 33, 0, 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const sPoint block = At(c.d, 2.75);
    EXPECT_EQ(UpdateJunctionArmTurnArrowLocation(junction_.get(), id, 0, &block, 0, c.testOnly), c.result);
    EXPECT_NEAR(arm->LaneTurnArrows.OffsetFromIntersect, c.offsetAfter * kMetre, 1e-3);
  }
  const sPoint block = At(40, 2.75);
  EXPECT_EQ(UpdateJunctionArmTurnArrowLocation(junction_.get(), 99, 0, &block, 0, 0), -1);
  EXPECT_EQ(UpdateJunctionArmTurnArrowLocation(nullptr, id, 0, &block, 0, 0), -1);
}

// ---------------------------------------------------------------------------
// Hand-over to the host

TEST_F(LaneTurnArrowsTest, EveryPlacedArrowGoesToTheHostAsABlock) {
  const std::u16string library = u"C:\\Library";
  std::copy(library.begin(), library.end(), Settings->ProductLibraryDir);
  Settings->ProductLibraryDir[library.size()] = u'\0';
  struct Case {
    const char* name;
    bool mirrored, fh;
    int32_t lanes;
    std::vector<std::u16string> names;
  };
  const Case cases[] = {
      {"right-hand", false, false, 2, {u"LaneTurnArrowThrough", u"LaneTurnArrowLeft"}},
      {"FH variants", false, true, 2, {u"LaneTurnArrowThroughFH", u"LaneTurnArrowLeftFH"}},
      // Lane 0 of a three-lane entry driving on the left takes slot 2.
      {"mirrored, three lanes", true, false, 3,
       {u"LaneTurnArrowRight", u"LaneTurnArrowLeft", u"LaneTurnArrowThrough"}},
      {"mirrored FH variants", true, true, 2, {u"LaneTurnArrowLeftFHDOL", u"LaneTurnArrowThroughFHDOL"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.mirrored, c.lanes);
    if (c.fh) junction_->Flags2 |= 0x20000000;
    testing_support::ControlRecorder recorder;
    ASSERT_EQ(OutputJunctionTurnArrows(junction_.get(), 0, nullptr), 1);
    ASSERT_EQ(recorder.Records.size(), c.names.size());
    for (size_t d = 0; d < c.names.size(); ++d) {
      const testing_support::ControlRecord& r = recorder.Records[d];
      EXPECT_EQ(r.Kind, 60);
      EXPECT_EQ(r.Name, c.names[d]);
      EXPECT_EQ(r.Folder, u"C:\\Library\\blocks");
      EXPECT_EQ(r.IntAt(396), 5000);
      EXPECT_EQ(r.IntAt(404), 5000);
      EXPECT_EQ(r.IntAt(400), static_cast<int32_t>(d));
      EXPECT_EQ(r.IntAt(408), static_cast<int32_t>(d));
      EXPECT_EQ(r.IntAt(416), Arm()->ArmIndex + 1);
      sPoint at{}, u{};
      ASSERT_TRUE(GetTurnArrowLocation(junction_.get(), Arm(), static_cast<int32_t>(d), &at, &u));
      EXPECT_LT(Dist(r.PointAt(1456), at), 1e-6);
      // The block turned a right angle short of the arrow's direction.
      EXPECT_NEAR(std::cos(r.DoubleAt(1480) + kPi / 2), u.x, 1e-9);
      EXPECT_NEAR(std::sin(r.DoubleAt(1480) + kPi / 2), u.y, 1e-9);
      EXPECT_EQ(r.DoubleAt(1488), 6 * kMetre);
      EXPECT_EQ(r.DoubleAt(1496), 1.5 * kMetre);
    }
  }
  Settings->ProductLibraryDir[0] = u'\0';
}

TEST_F(LaneTurnArrowsTest, ARefusedArrowOrNoArrowAtAllIsReported) {
  Make();
  {
    // The first of two refused: the result still says so.
    testing_support::ControlRecorder recorder;
    recorder.Answer = [](const testing_support::ControlRecord& r) { return r.IntAt(400) == 0 ? -1 : 1; };
    EXPECT_EQ(OutputJunctionTurnArrows(junction_.get(), 0, nullptr), -1);
    EXPECT_EQ(recorder.Records.size(), 2u);
  }
  {
    // A type above 6 hands nothing out for its lane.
    Arm()->LaneTurnArrows.ArrowTypes[1] = 7;
    testing_support::ControlRecorder recorder;
    EXPECT_EQ(OutputJunctionTurnArrows(junction_.get(), 0, nullptr), 1);
    EXPECT_EQ(recorder.Records.size(), 1u);
    Arm()->LaneTurnArrows.ArrowTypes[0] = 9;
    recorder.Records.clear();
    EXPECT_EQ(OutputJunctionTurnArrows(junction_.get(), 0, nullptr), -1);
    EXPECT_TRUE(recorder.Records.empty());
  }
  {
    // A blocks folder the host cannot take.
    std::fill(std::begin(Settings->ProductLibraryDir), std::end(Settings->ProductLibraryDir) - 1, u'x');
    Settings->ProductLibraryDir[std::size(Settings->ProductLibraryDir) - 1] = u'\0';
    testing_support::ControlRecorder recorder;
    EXPECT_EQ(OutputJunctionTurnArrows(junction_.get(), 0, nullptr), -1);
    EXPECT_TRUE(recorder.Records.empty());
    Settings->ProductLibraryDir[0] = u'\0';
  }
}

}  // namespace
