// A roundabout's grips: which grips the list offers, their names, the usage
// event of a move, and what a drag of each grip writes into the roundabout
// or its arm, with its limits. The roundabout is the hand-made four-arm one
// (island 30 m, apron 2 m, two 5 m lanes: outside radius 27 m) at scale 1;
// no recalculation runs unless the test says so, so every value read back
// is the handler's own.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "Grips.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "Slots.h"
#include "Styles.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_GripEdits.h"
#include "jtn/JTN_Grips.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_SplitterIsland.h"
#include "lib_dwg.h"
#include "lib_geom.h"

namespace {
namespace jtn_junction_grips_test {

namespace {

using junction_fixture::FourArmRoundabout;
using junction_fixture::kMetre;
using testing_support::ArmAt;
using testing_support::EngineTest;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;


// One recorded usage event. The strings are copies, so they stay readable after the callback's
// pointers are gone, and the pairs keep the order in which they were passed.
struct Event {
  std::u16string name;
  std::vector<std::pair<std::u16string, std::u16string>> attributes;
};
// The callback is a plain function without a context argument, so it reaches its store through
// this static. The store outlives a test, which is why SetUp clears it.
std::vector<Event>& Events() {
  static std::vector<Event> events;
  return events;
}
// Stands in for the host's usage-event service. It pairs key i with value i in the order given,
// because the logging test compares the order too, and returns 1 to the caller.
int32_t RecordEvent(const char16_t* name, const char16_t*, const char16_t* const* keys, const char16_t* const* values,
                    int32_t pairs) {
  Event event{name, {}};
  for (int32_t i = 0; i < pairs; ++i) event.attributes.emplace_back(keys[i], values[i]);
  Events().push_back(event);
  return 1;
}

// Takes metres and returns a point in drawing units. With the junction's centre at the origin, the
// distance of P(x, y) from the origin is directly a radius in metres.
sPoint P(double x, double y) { return sPoint{x * kMetre, y * kMetre, 0}; }
// Compares in plan, so a difference in z goes unnoticed. The tolerance is in drawing units, not
// metres.
bool Near(const sPoint& a, const sPoint& b) { return Distance2D(&a, &b) < 1e-6; }

// Each test gets a fresh roundabout and either lists its grips through Grips() and Kinds() or
// drags one through Move(). Values that a calculation would have filled in, such as yield lines
// and intersection points, are set by hand where a test needs them.
class JunctionGripsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Events().clear();
    // ProcessJunctionGripEvent reports through this slot, so its events land in Events().
    StoreSlot<slot::LogDesktopAnalyticsWayPoint>(Settings, RecordEvent);
    drawing_ = std::make_unique<PathDrawing>();
    junction_ = FourArmRoundabout(drawing_->Settings(), false);
    ASSERT_TRUE(junction_);
    j_ = junction_.get();
    r_ = AsRoundabout(j_);
    // The expected values rest on these two: radii are measured from the origin, and the outside
    // edge with its kerb lies at 27 + 0.5 = 27.5 m.
    j_->Location = sPoint{0, 0, 0};
    j_->CurbOffset = 0.5 * kMetre;
  }
  // The junction was built from the drawing's settings, so it is released before the drawing, and
  // the engine goes last.
  void TearDown() override {
    ReleaseDwgEntityGripList(&list_);
    junction_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }
  // Releases the list of the previous call before building a new one. Pointers from an earlier
  // Grips() are therefore dead after another call of Grips() or Kinds(), so read what you need
  // from them first.
  std::vector<DwgEntityGrip*> Grips() {
    ReleaseDwgEntityGripList(&list_);
    EXPECT_EQ(CreateJunctionGripsIfRoundabout(j_, &list_, 0), 1);
    std::vector<DwgEntityGrip*> grips;
    for (void* g = list_.Grips.Head; g; g = HeaderOf(g)->Next) grips.push_back(static_cast<DwgEntityGrip*>(g));
    return grips;
  }
  // Tells which kinds are present, with number, order and repetition lost. Tests that care about
  // those walk Grips() themselves.
  std::set<int32_t> Kinds() {
    std::set<int32_t> kinds;
    for (DwgEntityGrip* g : Grips()) kinds.insert(g->Type);
    return kinds;
  }
  // A grip record of the kind and number at the point, not in any list.
  DwgEntityGrip Grip(int32_t kind, int32_t number, const sPoint& at = sPoint{}) {
    // Value-initialised, so the fields not set here are zero and do not steer the handler.
    DwgEntityGrip grip{};
    grip.Type = kind;
    grip.Number = number;
    grip.Point = at;
    return grip;
  }
  // Calls the handler directly, without the usage event and the follow-up work of
  // ProcessJunctionGripEvent. The start point matters for grips whose value depends on how far
  // they were dragged, and the others can leave it at the origin.
  int32_t Move(int32_t kind, int32_t number, const sPoint& to, const sPoint& from = sPoint{}) {
    DwgEntityGrip grip = Grip(kind, number, from);
    return ProcessJunctionGrip(j_, &grip, &to);
  }

  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
  // j_ and r_ are borrowed views of the one object that junction_ owns, so a value written through
  // either is seen through the other. They dangle once junction_ is reset.
  Junction* j_ = nullptr;
  JunctionRoundabout* r_ = nullptr;
  DwgEntityGripList list_{};
};

// ---------------------------------------------------------------------------
// The grip list

TEST_F(JunctionGripsTest, CirculatoryLaneGripsStandBetweenLanesOnly) {
  // With n lanes the numbers run from 0 to n - 2, so a single lane lists none. The handler still
  // accepts a drag of the outermost lane, as later tests do with lane 0 of one and lane 1 of two.
  struct Case {
    int32_t lanes;
    std::vector<int32_t> numbers;
  };
  for (const Case& c : {Case{1, {}}, Case{2, {0}}, Case{3, {0, 1}}}) {
    r_->CirculatoryLanes = c.lanes;
    for (int32_t i = 0; i < c.lanes; ++i) r_->CirculatoryLaneWidths[i] = 4 * kMetre;
    std::vector<int32_t> numbers;
    for (DwgEntityGrip* g : Grips())
      if (g->Type == 2) numbers.push_back(g->Number);
    EXPECT_EQ(numbers, c.numbers) << c.lanes << " lanes";
  }
}

// The lane grips stand on the outer edge of each lane (island 15 m, apron
// 2 m, lanes of 4 m: 21 m and 25 m), opposite the grip angle A that the
// inscribed-radius grip stands along, lane i 0.12 i rad further round: the
// way of the driving side.
TEST_F(JunctionGripsTest, CirculatoryLaneGripsStandOppositeTheGripAngleEachLaneFurtherRound) {
  r_->CirculatoryLanes = 3;
  for (int32_t i = 0; i < 3; ++i) r_->CirculatoryLaneWidths[i] = 4 * kMetre;
  for (const int16_t convention : {int16_t{1}, int16_t{2}}) {
    j_->HostData.DrivingConvention = convention;
    // Left-hand traffic mirrors the sense in which the lane grips step round, so only the sign
    // changes.
    const double turn = convention == 2 ? -0.12 : 0.12;
    double A = 0;
    // The points start at an unlikely position, and found must reach 2 before they are compared,
    // so a missing grip cannot pass as a computed one.
    std::vector<sPoint> lanes(2, sPoint{1, 1, 1});
    int32_t found = 0;
    for (DwgEntityGrip* g : Grips()) {
      // The grip angle is taken from the list itself and not assumed. The comparison waits until
      // the loop has ended, so the order of the radius and lane grips in the list does not matter.
      if (g->Type == 1 && g->Number == 1) A = std::atan2(g->Point.y, g->Point.x);
      if (g->Type == 2 && g->Number >= 0 && g->Number < 2) {
        lanes[static_cast<size_t>(g->Number)] = g->Point;
        ++found;
      }
    }
    ASSERT_EQ(found, 2) << convention;
    for (size_t i = 0; i < 2; ++i) {
      // Lane 0 stands straight opposite at A + pi, and lane 1 at A + pi + 0.12, or A + pi - 0.12
      // in left-hand traffic.
      const double a = A + std::numbers::pi + turn * static_cast<double>(i);
      const double edge = (21 + 4 * static_cast<double>(i)) * kMetre;
      EXPECT_NEAR(lanes[i].x, edge * std::cos(a), 1e-6) << convention << " lane " << i;
      EXPECT_NEAR(lanes[i].y, edge * std::sin(a), 1e-6) << convention << " lane " << i;
    }
  }
}

TEST_F(JunctionGripsTest, AnIntersectionHasNoGripsAndRefusesEveryMove) {
  // An intersection is refused at both entrances: the list call returns -1 and leaves the caller's
  // list empty, and the move call returns -1 for kinds taken from several groups of the table,
  // among them body, arm, table and slip lane grips.
  OwnedJunction crossing = testing_support::JunctionBuilder(drawing_->Settings(), kJunctionKindIntersection)
                               .Arms({0, 90, 180})
                               .Build();
  ASSERT_TRUE(crossing);
  DwgEntityGripList list{};
  EXPECT_EQ(CreateJunctionGripsIfRoundabout(crossing.get(), &list, 0), -1);
  EXPECT_EQ(list.Grips.Head, nullptr);
  for (int32_t kind : {0, 1, 2, 10, 100, 110, 112, 122, 310, 900, 950}) {
    DwgEntityGrip grip = Grip(kind, 0);
    const sPoint to = P(3, 4);
    EXPECT_EQ(ProcessJunctionGripEvent(crossing.get(), &grip, &to), -1) << kind;
  }
}

TEST_F(JunctionGripsTest, AnArmBeyondTheRoundelLeavesOnlyTheApproachGrips) {
  JunctionArm* east = ArmAt(j_, 0);
  // No recalculation has drawn a yield line, so one is put in by hand on the entry side of the
  // east arm.
  east->Entry.CalculatedLines.YieldLine.Add(27 * kMetre, 1 * kMetre);
  east->Entry.CalculatedLines.YieldLine.Add(27 * kMetre, 8 * kMetre);
  const std::set<int32_t> whole = Kinds();
  EXPECT_TRUE(whole.count(122) && whole.count(115)) << "road and radius grips on a compact roundabout";
  // 1.1 (R + CurbOffset) is 30.25 m.
  east->Entry.IntersectPoints.PointA = P(30, 0);
  // PointB is about 43.1 m from the centre and 31 m from PointA, both over the 30.25 m limit,
  // while PointA at 30 m is just under it.
  east->Entry.IntersectPoints.PointB = P(30, 31);
  std::set<int32_t> kinds = Kinds();
  // The warning symbol's grip is taken out before the comparison, so its presence does not matter.
  // The exact set also shows that the lane grip, kind 2, is gone although the roundabout has two
  // lanes.
  kinds.erase(800);
  EXPECT_EQ(kinds, (std::set<int32_t>{0, 1, 110, 112, 113}));
  east->Flags2 |= 0x80;  // a final straight section
  EXPECT_TRUE(Kinds().count(134));
}

TEST_F(JunctionGripsTest, RadiusGripsKeepClearOfTheCentre) {
  // With island, apron and inside offset at zero, these radii would shrink onto the centre. R is
  // then just the two 5 m lanes, so the nearest a radius grip may stand is (10 + 0.5) / 20 = 0.525
  // m.
  r_->CentreIslandDiameter = 0;
  r_->ApronWidth = 0;
  r_->InsideLaneOffset = 0;
  const double nearest = (JunctionRoundabout::OutsideETWRadius(j_) + j_->CurbOffset) / 20;
  int32_t seen = 0;
  for (DwgEntityGrip* g : Grips()) {
    if (g->Type != 1 || g->Number == 0) continue;
    ++seen;
    EXPECT_GE(Distance2D(&g->Point, &j_->Location), nearest - 1e-6) << "radius grip " << g->Number;
  }
  // Counts the radius grips apart from number 0. Without it an empty list would satisfy the
  // distance check.
  EXPECT_EQ(seen, 5);
}

TEST_F(JunctionGripsTest, AlignmentVertexGripsNeedTheElementAndAProductHost) {
  // Element 20002 carries the arm alignments, and its bit 0x1 shows them. Each of the two refusals
  // spoils one condition and keeps the other, so each condition is tested by itself.
  StyleAttrib* element = GetReportStyleAttrib(nullptr, j_, 20002);
  ASSERT_NE(element, nullptr);
  element->Flags &= ~0x1;
  Settings->HostProductCode = 2;
  EXPECT_FALSE(Kinds().count(100)) << "the element hidden";
  element->Flags |= 0x1;
  Settings->HostProductCode = 1;
  EXPECT_FALSE(Kinds().count(100)) << "the plain CAD host";
  Settings->HostProductCode = 2;
  int32_t vertices = 0;
  for (DwgEntityGrip* g : Grips()) vertices += g->Type == 100;
  // The expected number is counted from the alignment each arm really works with, which may be its
  // offset line, so the test does not depend on how many vertices the builder gives an arm.
  int32_t expected = 0;
  for (int32_t i = 0; i < 4; ++i)
    for (const sPLineVertex* v = JunctionArm::ActiveAlignment(ArmAt(j_, i))->FirstVertex; v; v = v->Next) ++expected;
  EXPECT_EQ(vertices, expected);
}

TEST_F(JunctionGripsTest, GripsTakeTheColourOfTheirKind) {
  Settings->HostProductCode = 2;
  GetReportStyleAttrib(nullptr, j_, 20002)->Flags |= 0x1;  // the alignments shown
  JunctionArm* north = ArmAt(j_, 1);
  // One dropped arm puts the invalid blend point, kind 114, into the list, while the other arms
  // still supply the ordinary kind 112.
  north->Flags |= 0x2;  // dropped by the calculation
  struct Case {
    int32_t kind;
    int32_t colour;
  };
  const Case cases[] = {{0, -1}, {1, -1}, {110, 18}, {112, 12}, {113, 12}, {114, 1}};
  std::set<int32_t> seen;
  for (DwgEntityGrip* g : Grips()) {
    for (const Case& c : cases)
      if (g->Type == c.kind) {
        EXPECT_EQ(g->Colour, c.colour) << "kind " << c.kind << " number " << g->Number;
        seen.insert(c.kind);
      }
  }
  // The colour check runs just for kinds that turn up, so this makes sure that all six did.
  EXPECT_EQ(seen.size(), std::size(cases));
  // Of an arm's alignment vertices only the last is marked.
  std::vector<int32_t> marks;
  for (DwgEntityGrip* g : Grips())
    if (g->Type == 100) marks.push_back(g->Colour);
  std::vector<int32_t> expected;
  // Walks the arms in list order and not by table number, since the marks are compared one by one
  // in the order the grips were listed. A vertex with a successor expects -1, and the last one
  // expects 4.
  for (void* item = j_->Arms.Head; item; item = HeaderOf(item)->Next)
    for (const sPLineVertex* v = JunctionArm::ActiveAlignment(static_cast<JunctionArm*>(item))->FirstVertex; v;
         v = v->Next)
      expected.push_back(v->Next ? -1 : 4);
  EXPECT_EQ(marks, expected);
}

TEST_F(JunctionGripsTest, NamesFollowTheKindsTable) {
  struct Case {
    int32_t kind;
    std::u16string name;
  };
  // A negative kind takes the name of its positive twin, so -112 reads like 112. Kind 163 is known
  // but has an empty name, which differs from the "None" of an unknown kind such as 999.
  for (const Case& c : {Case{-112, u"ArmBlendPoint"}, Case{163, u""}, Case{127, u"ArmExitYieldIntersect"},
                        Case{999, u"None"}, Case{0, u"JunctionMove"}, Case{10001, u"VisibilityObject"},
                        Case{964, u"SlipLaneCustomElevation"}})
    EXPECT_EQ(std::u16string(GetJunctionGripName(c.kind)), c.name) << c.kind;
}

// Every grip kind by the name the usage events report for it, kind by kind,
// so that two neighbouring kinds can never swap or share a name; the gaps
// between the numbered kinds are "None".
TEST_F(JunctionGripsTest, EveryKindHasItsOwnName) {
  struct Case {
    int32_t kind;
    std::u16string name;
  };
  // The names are compared letter for letter, spelling included, because they are what the usage
  // event carries as its grip name. A new kind that fills one of the gaps tested here, such as 3
  // or 111, needs its "None" row changed.
  const Case cases[] = {
      {0, u"JunctionMove"},
      {1, u"CentrePoint"},
      {2, u"CirculatoryLane"},
      {3, u"None"},
      {10, u"RoundelCrossSlope"},
      {100, u"ArmAlignment"},
      {110, u"Deflection"},
      {111, u"None"},
      {112, u"ArmBlendPoint"},
      {113, u"ArmDeviationPoint"},
      {114, u"ArmBlendPointInvalid"},
      {115, u"ArmEntryLineRadius"},
      {116, u"ArmExitLineRadius"},
      {117, u"ArmInterArmRadius"},
      {118, u"ArmEntrySplitterRadius"},
      {119, u"ArmExitSplitterRadius"},
      {120, u"None"},
      {122, u"ArmEntryRoadWidth"},
      {123, u"ArmExitRoadWidth"},
      {124, u"ArmCentralGapWidth"},
      {125, u"ArmEntryieldIntersect"},
      {126, u"ArmEntryieldLineBulge"},
      {127, u"ArmExitYieldIntersect"},
      {128, u"ArmExitYieldLineBulge"},
      {130, u"ArmEntryFlareLaneLength"},
      {131, u"None"},
      {132, u"ArmEntryFlareLaneTaperLength"},
      {134, u"StraightSectionLength"},
      {140, u"ArmEntryCrossingOffset"},
      {141, u"ArmEntryCrossingWidth"},
      {142, u"ArmEntryCrossingAngle"},
      {150, u"ArmExitCrossingOffset"},
      {151, u"ArmExitCrossingWidth"},
      {152, u"ArmExitCrossingAngle"},
      {160, u"ArmRumbleStripInnerOffset"},
      {161, u"ArmRumbleStripInnerSpacing"},
      {162, u"ArmRumbleStripOuterSpacing"},
      {163, u""},
      {164, u"ArmRumbleStripAngle"},
      {170, u"ArmSpeedStripInnerOffset"},
      {171, u"ArmSpeedStripInnerSpacing"},
      {172, u"ArmSpeedStripOuterSpacing"},
      {173, u"ArmSpeedStripOuterOffset"},
      {174, u"ArmSpeedStripAngle"},
      {180, u"EntryTransistionDistance"},
      {181, u"ExitTransistionDistance"},
      {200, u"IslandEntryCentre"},
      {201, u"IslandExitCentre"},
      {202, u"None"},
      {203, u"IslandTailCentre"},
      {204, u"IslandTailEntry"},
      {205, u"IslandTailExit"},
      {300, u"IslandCrossingRefugeWidth"},
      {301, u"IslandCrossingRefugeWidthEntry"},
      {302, u"IslandCrossingRefugeWidthExit"},
      {310, u"JunctionHUDLocation"},
      {311, u"JunctionHUDZoom"},
      {312, u"ArmHUDLocation"},
      {313, u"ArmHUDZoom"},
      {314, u"JunctionHUDRotateFree"},
      {315, u"JunctionHUDRotateStepped"},
      {316, u"ArmHUDRotateFree"},
      {317, u"ArmHUDRotateStepped"},
      {320, u"ConstructionTriangleLength"},
      {321, u"ConstructionTriangleStartOffset"},
      {322, u"ConstructionTriangleWidth"},
      {323, u"ConstructionTriangleCenterOffset"},
      {350, u"SignageMove"},
      {351, u"SignageRotate"},
      {352, u"SignageCallout"},
      {400, u"DiroraduvPrimary"},
      {401, u"DiroraduvSecondary"},
      {402, u"DiroraduvApproaching"},
      {403, u"DiroraduvDeparting"},
      {404, u"DiroraduvEntry"},
      {405, u"DiroraduvExit"},
      {500, u"TurnArrowLength"},
      {501, u"TurnArrowWidth"},
      {502, u"TurnArrowPosition"},
      {777, u"Debug777"},
      {778, u"Debug778"},
      {800, u"WarningSymbol"},
      {900, u"OuterCurbOffset"},
      {901, u"OuterCurbTaperOffset"},
      {902, u"OuterCurbTaperLength"},
      {950, u"SlipLaneTaperLength"},
      {951, u"SlipLaneGapLength"},
      {952, u"SlipLaneFlareStartPosition"},
      {953, u"SlipLaneFlareLength"},
      {954, u"SlipLaneDecelerationLength"},
      {955, u"SlipLaneAccelerationLength"},
      {956, u"SlipLaneIslandWidth"},
      {957, u"SlipLaneMaxIslandWidth"},
      {958, u"SlipLaneInnerCurbOffset"},
      {959, u"SlipLaneOuterCurbOffset"},
      {960, u"SlipLaneInnerLaneWidth"},
      {961, u"SlipLaneOuterLaneWidth"},
      {962, u"SlipLaneCrossSlopeTransitionEnd"},
      {963, u"SlipLaneCrossSlopeCurveTransitionEnd"},
      {964, u"SlipLaneCustomElevation"},
      {965, u"None"},
      {10000, u"VisibilitySubject"},
      {10001, u"VisibilityObject"},
      {10002, u"None"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::u16string(GetJunctionGripName(c.kind)), c.name) << c.kind;
}

// ---------------------------------------------------------------------------
// The move: usage event, dispatch and recalculation

TEST_F(JunctionGripsTest, AMoveIsLoggedInOrderUnlessAJigDrags) {
  // The event reports the state of the control key at the time of the move, so the key is held to
  // tell its attribute from that of the menu key.
  services_.controlDown = true;
  DwgEntityGrip grip = Grip(1, 2);
  const sPoint to = P(20, 0);
  ASSERT_EQ(ProcessJunctionGripEvent(j_, &grip, &to), 1);
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_EQ(Events()[0].name, u"ORV.GRIP");
  // The attributes are compared as a sequence, so reordering them fails the test just as a changed
  // value does.
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {u"ORV.GRIPTYPE", u"GripMove"},       {u"ORV.MENUKEYDOWN", u"false"}, {u"ORV.CONTROLKEYDOWN", u"true"},
      {u"ORV.GRIPNAME", u"CentrePoint"}, {u"ORV.OBJECTTYPE", u"Roundabout"}};
  EXPECT_EQ(Events()[0].attributes, expected);
  EXPECT_TRUE(j_->Flags & 0x2000000) << "marked as changed by a grip";

  // While a jig drags, the same call runs for each cursor position. The move still succeeds, but
  // the count of events must stay at one.
  j_->HostData.IsDragging = 1;
  ASSERT_EQ(ProcessJunctionGripEvent(j_, &grip, &to), 1);
  EXPECT_EQ(Events().size(), 1u) << "nothing logged while a jig drags";
}

TEST_F(JunctionGripsTest, RefusedAndTableMovesLeaveTheJunctionUnrecalculated) {
  JunctionArm* east = ArmAt(j_, 0);
  // The drag starts at (27, 8), passes the yield point (30, 5) on the same straight line and ends
  // at (35, 0). The grip has then crossed the point its radius is measured against, and the move
  // is refused.
  east->Entry.IntersectPoints.YieldOuterETWIntersect = P(30, 5);
  east->Entry.IntersectPoints.OuterETWICDIntersect = P(27, 8);
  east->Entry.OuterRoundelRadius.Distance = 20 * kMetre;
  j_->HUD.Display.MoveGrip.Point = P(60, 60);
  // The table stands a metre off its move grip in x and y. A drag from 60 to 70 must carry that
  // offset along and give 71, not jump to the cursor.
  j_->HUD.Display.Location = P(61, 61);
  struct Case {
    const char* name;
    int32_t kind;
    sPoint from, to;
  };
  for (const Case& c : {Case{"nearside radius beyond the yield line", 115, P(27, 8), P(35, 0)},
                        Case{"junction table moved", 310, P(60, 60), P(70, 70)}}) {
    j_->Flags &= ~0x2000000;
    // The value 0x5 is a marker: a request for a full recalculation would turn it into 0, so
    // finding it unchanged shows that none was asked for. It is set again for each case, together
    // with the cleared change flag.
    j_->RecalculationState = 0x5;
    DwgEntityGrip grip = Grip(c.kind, 0, c.from);
    // A result of -1 does not mean that nothing was written. It tells the caller not to
    // recalculate: the radius was refused, while the table did move, as the checks after the loop
    // show.
    EXPECT_EQ(ProcessJunctionGripEvent(j_, &grip, &c.to), -1) << c.name;
    EXPECT_FALSE(j_->Flags & 0x2000000) << c.name;
    EXPECT_EQ(j_->RecalculationState, 0x5) << c.name;
  }
  EXPECT_NEAR(j_->HUD.Display.Location.x, 71 * kMetre, 1e-6) << "the table moved though";
  EXPECT_TRUE(j_->HUD.Display.HudFlags & 0x800);
  EXPECT_TRUE(r_->ArcadyFlags & 0x10000000) << "a table move keeps the capacity link quiet";
}

TEST_F(JunctionGripsTest, ArmGripsFindTheirArmByNumberInThisJunction) {
  const sPoint to = P(80, 3);
  // Kind 122 looks its arm up by position in the junction's arm table, where 16 and -1 fall
  // outside. Kind 114 searches by ArmIndex instead, since a dropped arm may no longer be found in
  // the table.
  EXPECT_EQ(Move(122, 16, to), -1) << "a number outside the table";
  EXPECT_EQ(Move(122, -1, to), -1);
  // The grip of a dropped arm names it by ArmIndex - 1.
  JunctionArm* north = ArmAt(j_, 1);
  const sPoint before = north->BlendPoint;
  EXPECT_EQ(Move(114, north->ArmIndex - 1, P(3, 70)), 1);
  EXPECT_GT(Distance2D(&north->BlendPoint, &before), 1e-3);
  // No arm has the index 41, so the search ends without a match and the move is refused.
  EXPECT_EQ(Move(114, 40, P(3, 70)), -1);
}

// ---------------------------------------------------------------------------
// What each drag writes

TEST_F(JunctionGripsTest, RoundaboutBodyGripsSetTheirValuesWithinTheirLimits) {
  // Without a product code the cross-slope grip returns -1, as a later test shows, and its three
  // cases here would fail on their result.
  Settings->HostProductCode = 2;
  using Field = double (*)(const JunctionRoundabout&);
  const Field island = [](const JunctionRoundabout& r) { return r.CentreIslandDiameter / kMetre; };
  const Field apron = [](const JunctionRoundabout& r) { return r.ApronWidth / kMetre; };
  const Field inside = [](const JunctionRoundabout& r) { return r.InsideLaneOffset / kMetre; };
  const Field kerb = [](const JunctionRoundabout& r) { return r.CurbOffset / kMetre; };
  // A lane width is the cursor's radius less the lane's inner edge. Lane 0 starts at 15 + 2 = 17
  // m, so 24 m gives 7 m and 60 m would give 43 m, which is held at 25 m. A sole lane keeps 0.25
  // m, since the roundabout cannot lose its last one.
  const Field lane0 = [](const JunctionRoundabout& r) { return r.CirculatoryLaneWidths[0] / kMetre; };
  // The slope is zero up to 1.5 m from the centre and reaches 0.01 at 2.5 m. It does not go on at
  // that rate: 20 m gives 0.105 and not 0.185.
  const Field slope = [](const JunctionRoundabout& r) { return r.Surface.CrossSlope; };
  struct Case {
    const char* name;
    int32_t kind, number;
    sPoint to;
    int32_t lanes;
    bool arms;
    Field value;
    double expected;  // metres, or the slope's fraction
  };
  // Each value is what remains of the cursor's radius after the rings inside it, held between zero
  // and a limit. The island's diameter stops at 500 m, so a radius of 300 m does not give 600. The
  // apron takes 90 - 15 = 75 m down to 25 m. The inside offset takes 60 - 17 = 43 m down to 10 m,
  // and the kerb offset 90 - 27 = 63 m down to 10 m.
  const Case cases[] = {
      {"island 300 m out", 1, 2, P(300, 0), 2, true, island, 500},
      {"island 10 m out", 1, 2, P(0, 10), 2, true, island, 20},
      {"inscribed radius", 1, 1, P(40, 0), 2, true, island, 2 * (40 - 2 - 10)},
      {"inscribed radius inside the apron", 1, 1, P(5, 0), 2, true, island, 0},
      {"apron beyond its limit", 1, 3, P(90, 0), 2, true, apron, 25},
      {"apron inside the island", 1, 3, P(5, 0), 2, true, apron, 0},
      {"inside lane offset", 1, 4, P(20, 0), 2, true, inside, 3},
      {"inside lane offset beyond its limit", 1, 4, P(60, 0), 2, true, inside, 10},
      {"kerb offset without arms", 1, 5, P(30, 0), 2, false, kerb, 3},
      {"kerb offset without arms, far", 1, 5, P(90, 0), 2, false, kerb, 10},
      {"lane 0 widened", 2, 0, P(24, 0), 2, true, lane0, 7},
      {"lane 0 beyond its limit", 2, 0, P(60, 0), 2, true, lane0, 25},
      {"only lane dragged to nothing", 2, 0, P(1, 0), 1, true, lane0, 0.25},
      {"slope at 2.5 m", 10, 0, P(0, 2.5), 2, true, slope, 0.01},
      {"slope at 20 m", 10, 0, P(20, 0), 2, true, slope, 0.105},
      {"slope inside 1.5 m", 10, 0, P(1, 0), 2, true, slope, 0},
  };
  for (const Case& c : cases) {
    // A new roundabout for each case, because the results depend on the other rings and a value
    // left by an earlier drag would shift them.
    OwnedJunction fresh = FourArmRoundabout(drawing_->Settings(), false);
    Junction* j = fresh.get();
    JunctionRoundabout* r = AsRoundabout(j);
    j->CurbOffset = 0.5 * kMetre;
    // Empties the table's pointers and leaves the junction's own arm list alone. With no arm in
    // the table the kerb offset is read from the centre, as cursor radius less R, and not along
    // the ray through the grip.
    if (!c.arms)
      for (JunctionArmTableEntry& e : j->ArmTable) e.Arm = nullptr;
    r->CirculatoryLanes = c.lanes;
    // Starts with bits set, so that the expected 0 must have been written by the handler.
    j->RecalculationState = 0x7;
    DwgEntityGrip grip = Grip(c.kind, c.number);
    ASSERT_EQ(ProcessJunctionGrip(j, &grip, &c.to), 1) << c.name;
    EXPECT_NEAR(c.value(*r), c.expected, 1e-9) << c.name;
    EXPECT_EQ(j->RecalculationState, 0) << c.name << ": asks for a full recalculation";
  }
}

// The fixture's roundabout: island radius 15 m, apron 2 m, no inside lane
// offset, two lanes of 5 m, so R = 27 m. While dragged, each body grip shows
// its value at the cursor's side of the centre, the ring beyond the island
// (R - island radius) on the far side, and the lanes one by one.
TEST_F(JunctionGripsTest, DraggedBodyGripsShowTheirDimensionsAcrossTheRoundabout) {
  // One expected dimension. The ends are in order, from the inner edge outwards, and the value is
  // their distance in metres.
  struct Shown {
    sPoint from, to;
    double value;  // metres
  };
  struct Case {
    const char* name;
    int32_t kind, number;
    sPoint to;
    bool arms;
    std::vector<Shown> shown;
  };
  // The list also fixes the order of the dimensions. The apron drag shows the dragged width first,
  // then the ring on the far side, then the lanes outwards from the new apron edge: 20 to 25 m and
  // 25 to 30 m. The lane drag shows the lanes up to the dragged one, and the kerb offset a single
  // dimension from R to the cursor.
  const Case cases[] = {
      // Island 2 x (40 - 2 - 10) = 56 m across, so R = 28 + 2 + 10 = 40 m.
      {"inscribed radius",
       1,
       1,
       P(0, 40),
       true,
       {{P(0, 0), P(0, 40), 40}, {P(0, -28), P(0, -40), 12}, {P(0, 30), P(0, 35), 5}, {P(0, 35), P(0, 40), 5}}},
      // Island radius 10 m, R = 10 + 2 + 10 = 22 m.
      {"island radius", 1, 2, P(0, -10), true, {{P(0, 0), P(0, -10), 10}, {P(0, 10), P(0, 22), 12}}},
      // Apron 20 - 15 = 5 m, R = 15 + 5 + 10 = 30 m.
      {"apron width",
       1,
       3,
       P(-20, 0),
       true,
       {{P(-15, 0), P(-20, 0), 5}, {P(15, 0), P(30, 0), 15}, {P(-20, 0), P(-25, 0), 5}, {P(-25, 0), P(-30, 0), 5}}},
      // Inside lane offset 20 - 15 - 2 = 3 m.
      {"inside lane offset", 1, 4, P(20, 0), true, {{P(17, 0), P(20, 0), 3}}},
      // Kerb offset 30 - 27 = 3 m beyond R.
      {"kerb offset without arms", 1, 5, P(30, 0), false, {{P(27, 0), P(30, 0), 3}}},
      // Lane 1 from 15 + 2 + 5 = 22 m out to the cursor at 30 m.
      {"outer lane", 2, 1, P(0, 30), true, {{P(0, 17), P(0, 22), 5}, {P(0, 22), P(0, 30), 8}}},
  };
  for (const Case& c : cases) {
    OwnedJunction fresh = FourArmRoundabout(drawing_->Settings(), false);
    Junction* j = fresh.get();
    if (!c.arms)
      for (JunctionArmTableEntry& e : j->ArmTable) e.Arm = nullptr;
    // The test sets this bit of element 20017 and IsDragging before the move, since the dimensions
    // belong to a running drag and to that element.
    GetReportStyleAttrib(nullptr, j, 20017)->Flags |= 0x4;
    j->HostData.IsDragging = 1;
    DwgEntityGrip grip = Grip(c.kind, c.number);
    ASSERT_EQ(ProcessJunctionGrip(j, &grip, &c.to), 1) << c.name;
    for (size_t i = 0; i < c.shown.size(); ++i) {
      const CorvaldDimension& d = j->DragDimensions[i];
      EXPECT_EQ(d.DimensionType, 1) << c.name << " " << i;
      EXPECT_TRUE(Near(d.StartPoint, c.shown[i].from)) << c.name << " " << i;
      EXPECT_TRUE(Near(d.EndPoint, c.shown[i].to)) << c.name << " " << i;
      EXPECT_NEAR(d.Value, c.shown[i].value * kMetre, 1e-6) << c.name << " " << i;
    }
    // A slot of type 0 ends the used dimensions, so this catches one too many.
    EXPECT_EQ(j->DragDimensions[c.shown.size()].DimensionType, 0) << c.name << ": nothing more is shown";
    // The drag is ended and its dimensions are cleared before this pass's junction is released.
    j->HostData.IsDragging = 0;
    ClearGripDimensions(j);
  }
}

TEST_F(JunctionGripsTest, ALaneDraggedToNothingIsRemovedWhenOthersRemain) {
  // Three different widths show which lane went. After the removal lane 2's 6 m must have moved
  // down into slot 1, and lane 0 must be untouched.
  r_->CirculatoryLanes = 3;
  r_->CirculatoryLaneWidths[0] = 4 * kMetre;
  r_->CirculatoryLaneWidths[1] = 5 * kMetre;
  r_->CirculatoryLaneWidths[2] = 6 * kMetre;
  // Lane 1's inner edge lies at 15 + 2 + 4 = 21 m; a drag inside it is 0.
  ASSERT_EQ(Move(2, 1, P(20, 0)), 1);
  // A sole lane would have been held at 0.25 m. With others left, a width of zero takes the lane
  // out.
  EXPECT_EQ(r_->CirculatoryLanes, 2);
  EXPECT_NEAR(r_->CirculatoryLaneWidths[0], 4 * kMetre, 1e-6);
  EXPECT_NEAR(r_->CirculatoryLaneWidths[1], 6 * kMetre, 1e-6);
}

TEST_F(JunctionGripsTest, TheKerbOffsetIsReadAlongTheRayThroughItsGrip) {
  // The grip stands 0.5 m beyond the kerb at 30 m on the x axis.
  const sPoint start = P(30.5, 0);
  struct Case {
    sPoint to;
    double offset;
  };
  // The cursor's foot on the ray counts, so (32, 4) is read at x = 32 and gives 32 - 30 = 2 m. At
  // x = 29 the foot lies inside the kerb and gives 0, and at x = 80 the 50 m are held at 10 m.
  for (const Case& c : {Case{P(32, 4), 2}, Case{P(29, 0), 0}, Case{P(80, 0), 10}}) {
    ASSERT_EQ(Move(1, 5, c.to, start), 1);
    EXPECT_NEAR(j_->CurbOffset, c.offset * kMetre, 1e-6) << c.to.x;
    // The grip's start point fits a kerb offset of 0.5 m, so the offset is put back before the
    // next drag from the same start.
    j_->CurbOffset = 0.5 * kMetre;
  }
}

TEST_F(JunctionGripsTest, WithoutAProductCodeTheCrossSlopeIsSetButRefused) {
  // Code 0 stands for no product host. The handler writes the slope first and then refuses, so the
  // caller gets -1 and the recalculation state keeps its marker 0x5.
  Settings->HostProductCode = 0;
  j_->RecalculationState = 0x5;
  EXPECT_EQ(Move(10, 0, P(0, 4.5)), -1);
  // At 4.5 m from the centre the slope is 0.03. Its direction is that of the cursor seen from the
  // centre, here straight up the y axis.
  EXPECT_NEAR(j_->Surface.CrossSlope, 0.03, 1e-12);
  EXPECT_NEAR(j_->Surface.CrossSlopeDirection, kPi / 2, 1e-12);
  EXPECT_TRUE(j_->Surface.LevelFlags & 0x8);
  EXPECT_EQ(j_->Surface.Flags & 0x8, 0) << "the crown lines stay as they were, not island to island";
  EXPECT_EQ(j_->RecalculationState, 0x5);
}

// The cross-slope grip follows the surface-level flags (levels in use and a
// cross-sloped roundel), not the crown-line settings, whose bits have the
// same values.
TEST_F(JunctionGripsTest, TheCrossSlopeGripShowsForACrossSlopedRoundelWithLevels) {
  // The last row sets the same bits in the crown-line flags and leaves the level flags empty. It
  // fails if the grip list reads the wrong field.
  const struct {
    const char* Name;
    int32_t LevelFlags, CrownFlags;
    bool Shown;
  } cases[] = {
      {"levels and a cross slope", 0x1 | 0x4, 0, true},
      {"levels without a cross slope", 0x1, 0, false},
      {"crown lines with secondary lines only", 0, 0x1 | 0x4, false},
  };
  for (const auto& c : cases) {
    j_->Surface.LevelFlags = c.LevelFlags;
    j_->Surface.Flags = c.CrownFlags;
    EXPECT_EQ(Kinds().count(10) == 1, c.Shown) << c.Name;
  }
}

// The circulatory crown grips come with crown lines that are in use and
// drawn (their element shown, or the junction's option 0x1000000 that
// always draws them): 400 unless the lines run island to island (0x8), 401
// for a secondary line (0x4) that does not.
TEST_F(JunctionGripsTest, CrownGripsComeWithCrownLinesInUseAndDrawn) {
  StyleAttrib* element = GetReportStyleAttrib(nullptr, j_, 20032);
  ASSERT_NE(element, nullptr);
  // The option that always draws the lines is taken out of the base value, so each row decides it,
  // and the other flags survive the test.
  const int32_t flags = j_->Flags & ~0x1000000;
  const struct {
    const char* Name;
    int32_t Crown;
    bool Drawn;
    int32_t Always;
    bool Primary, Secondary;
  } cases[] = {
      {"no crown lines", 0, true, 0, false, false},
      {"a secondary bit without crown lines", 0x4, true, 0, false, false},
      {"a primary line", 0x1, true, 0, true, false},
      {"primary and secondary lines", 0x1 | 0x4, true, 0, true, true},
      {"island to island", 0x1 | 0x8, true, 0, false, false},
      {"island to island with the secondary bit", 0x1 | 0x4 | 0x8, true, 0, false, false},
      {"lines not drawn", 0x1 | 0x4, false, 0, false, false},
      {"lines always drawn", 0x1 | 0x4, false, 0x1000000, true, true},
  };
  for (const auto& c : cases) {
    j_->Surface.Flags = c.Crown;
    j_->Flags = flags | c.Always;
    // Sets or clears the element's bit in each pass, since the previous row may have left it the
    // other way.
    if (c.Drawn)
      element->Flags |= 0x1;
    else
      element->Flags &= ~0x1;
    const std::set<int32_t> kinds = Kinds();
    EXPECT_EQ(kinds.count(400) == 1, c.Primary) << c.Name;
    EXPECT_EQ(kinds.count(401) == 1, c.Secondary) << c.Name;
  }
  j_->Surface.Flags = 0;
  j_->Flags = flags;
}

// After the arms' grips the junction's own come in this order: its table,
// its crown lines.
TEST_F(JunctionGripsTest, TheJunctionTableGripsComeBeforeTheCrownGrips) {
  // Both groups need their element shown: 20032 for the crown lines and 20023 for the junction
  // table. The table's move grip must also be active, which a calculation would otherwise have
  // seen to.
  GetReportStyleAttrib(nullptr, j_, 20032)->Flags |= 0x1;
  GetReportStyleAttrib(nullptr, j_, 20023)->Flags |= 0x1;
  j_->Surface.Flags = 0x1;
  r_->HUD.Flags |= 0x1 | 0x10;
  r_->HUD.Display.MoveGrip.Active = 1;
  // Keeps the two kinds in list order and drops the rest, so a change in the arms' grips does not
  // disturb the test.
  std::vector<int32_t> kinds;
  for (DwgEntityGrip* g : Grips())
    if (g->Type == 310 || g->Type == 400) kinds.push_back(g->Type);
  EXPECT_EQ(kinds, (std::vector<int32_t>{310, 400}));
  j_->Surface.Flags = 0;
}

TEST_F(JunctionGripsTest, RoadWidthWithControlSetsBothSides) {
  JunctionArm* east = ArmAt(j_, 0);
  // The entry yield line lies on the +y side of the east arm.
  east->Entry.CalculatedLines.YieldLine.Add(27 * kMetre, 1 * kMetre);
  east->Entry.CalculatedLines.YieldLine.Add(27 * kMetre, 8 * kMetre);
  east->Entry.RoadLanes = 2;
  // A width different from the expected 3.5 m, so that a copy made without the control key would
  // show.
  east->Exit.RoadLaneWidth = 3 * kMetre;
  // 7.5 m across, less half the 1 m gap: 7 m over two lanes.
  const sPoint to = P(40, 7.5);
  ASSERT_EQ(Move(122, 0, to), 1);
  EXPECT_NEAR(east->Entry.RoadLaneWidth, 3.5 * kMetre, 1e-6);
  EXPECT_NEAR(east->Exit.RoadLaneWidth, 3 * kMetre, 1e-6) << "the other side without control";
  services_.controlDown = true;
  // (9.5 - 0.5) / 2 = 4.5 m for each lane. With control the lane width itself goes to the exit
  // side, so both sides read 4.5 m.
  ASSERT_EQ(Move(122, 0, P(40, 9.5)), 1);
  EXPECT_NEAR(east->Entry.RoadLaneWidth, 4.5 * kMetre, 1e-6);
  EXPECT_NEAR(east->Exit.RoadLaneWidth, 4.5 * kMetre, 1e-6);
  // A point on the other side of the axis gives no width.
  ASSERT_EQ(Move(122, 0, P(40, -5)), 1);
  // The cursor at y = -5 is on the exit side. The entry side's width is held at 0 and does not
  // turn negative or become 5 m, and the move still counts as done.
  EXPECT_EQ(east->Entry.RoadLaneWidth, 0);
}

TEST_F(JunctionGripsTest, TheCentralGapKeepsTheRoadWidthUnlessControlIsHeld) {
  JunctionArm* east = ArmAt(j_, 0);
  east->Entry.RoadLaneWidth = east->Exit.RoadLaneWidth = 3.5 * kMetre;
  east->Entry.RoadLanes = east->Exit.RoadLanes = 1;
  // Adds one lane from each side, which is the road's full width just because both sides were
  // given a single lane above.
  auto total = [&] { return east->RoadCentreGapWidth + east->Entry.RoadLaneWidth + east->Exit.RoadLaneWidth; };
  const double before = total();
  // The gap grip starts on the alignment at 60 m; dragged 1.5 m across: 3 m.
  ASSERT_EQ(Move(124, 0, P(60, 1.5), P(60, 0.5)), 1);
  // The gap lies evenly about the axis, so a cursor 1.5 m off it means 3 m. The growth comes out
  // of the two sides in equal parts: from 1 m to 3 m takes 1 m from each 3.5 m lane and leaves 2.5
  // m.
  EXPECT_NEAR(east->RoadCentreGapWidth, 3 * kMetre, 1e-6);
  EXPECT_NEAR(total(), before, 1e-6);
  services_.controlDown = true;
  ASSERT_EQ(Move(124, 0, P(60, 2), P(60, 0.5)), 1);
  // With control the lanes keep the 2.5 m that the first drag left them, and the road grows by the
  // extra metre.
  EXPECT_NEAR(east->RoadCentreGapWidth, 4 * kMetre, 1e-6);
  EXPECT_NEAR(east->Entry.RoadLaneWidth, 2.5 * kMetre, 1e-6) << "only the gap changed";
}

TEST_F(JunctionGripsTest, TheNearsideRadiusMovesEightMetresPerMetreOfDrag) {
  JunctionArm* east = ArmAt(j_, 0);
  // A reference into the arm, so the points set here are what the handler reads, and the grip's
  // start point can be taken from it.
  JunctionArmIntersectPoints& p = east->Entry.IntersectPoints;
  p.YieldOuterETWIntersect = P(30, 5);
  p.OuterETWICDIntersect = P(30, 15);  // the grip, 10 m from the yield point
  east->Entry.OuterRoundelRadius.Distance = 20 * kMetre;
  east->UseConstructionRatios = 0;
  ASSERT_EQ(Move(115, 0, P(30, 14), p.OuterETWICDIntersect), 1) << "1 m towards the yield point";
  // The grip goes from 10 m to 9 m from the yield point, and the radius grows by 8 m per metre: 20
  // + 8 = 28 m. Dragging towards the yield point enlarges the radius, and dragging away makes it
  // smaller.
  EXPECT_NEAR(east->Entry.OuterRoundelRadius.Distance, 28 * kMetre, 1e-6);
  east->Entry.FlareLaneLength = 10 * kMetre;  // a flare lane: only growth
  // The cursor is now 35 m from the yield point, which would shrink the radius. With a flare lane
  // the handler keeps 28 m, yet still returns 1.
  ASSERT_EQ(Move(115, 0, P(30, 40), p.OuterETWICDIntersect), 1);
  EXPECT_NEAR(east->Entry.OuterRoundelRadius.Distance, 28 * kMetre, 1e-6);
}

TEST_F(JunctionGripsTest, TheInterArmRadiusFollowsItsArcsApex) {
  JunctionArm* east = ArmAt(j_, 0);
  JunctionArm* north = ArmAt(j_, 1);
  east->UseConstructionRatios = north->UseConstructionRatios = 0;
  east->Entry.CalculatedLines.YieldLine.Add(27 * kMetre, 1 * kMetre);
  east->Entry.CalculatedLines.YieldLine.Add(27 * kMetre, 8 * kMetre);
  east->Entry.OuterRoundelRadius.Distance = 20 * kMetre;
  north->Exit.OuterRoundelRadius.Distance = 30 * kMetre;
  sPoint apex{}, centre{};
  east->EntryExitRadius.Distance = 10 * kMetre;
  // The radius must be set before this call, since apex and centre follow from it and the yield
  // line.
  ASSERT_EQ(GetArmYieldPoint(j_, east, DrivingSideSign(j_), &apex, &centre), 1);
  EXPECT_NEAR(Distance2D(&apex, &centre), 10 * kMetre, 1e-6) << "the apex lies on the arc";
  // The yield line from (27, 1) to (27, 8) is a chord of 7 m. An arc of 10 m radius rises above
  // its middle by 10 - sqrt(100 - 12.25), about 0.63 m.
  const double sagitta = 10 - std::sqrt(100 - 3.5 * 3.5);
  const sPoint middle = P(27, 4.5);
  EXPECT_NEAR(Distance2D(&apex, &middle), sagitta * kMetre, 1e-6);
  bool gripped = false;
  for (DwgEntityGrip* g : Grips())
    if (g->Type == 117 && g->Number == 0) gripped = Near(g->Point, apex);
  EXPECT_TRUE(gripped) << "the grip stands at the apex";
  // A nearside radius no longer than its outer arc's span has no grip; the
  // inter-arm grip then takes its own colour.
  struct Shown {
    double span;  // metres, against the 20 m nearside radius
    bool nearside;
    int32_t colour;
  };
  // A 10 m span is shorter than the 20 m radius, so the nearside grip shows and the inter-arm grip
  // shares its colour 12. A 25 m span is longer, the nearside grip goes, and the inter-arm grip
  // turns to 16.
  for (const Shown& c : {Shown{10, true, 12}, Shown{25, false, 16}}) {
    east->Entry.IntersectPoints.OuterArcPoints[0] = P(27, 0);
    east->Entry.IntersectPoints.OuterArcPoints[1] = P(27 + c.span, 0);
    bool nearside = false;
    int32_t colour = 0;
    for (DwgEntityGrip* g : Grips()) {
      if (g->Number != 0) continue;
      nearside = nearside || g->Type == 115;
      if (g->Type == 117) colour = g->Colour;
    }
    EXPECT_EQ(nearside, c.nearside) << c.span;
    EXPECT_EQ(colour, c.colour) << c.span;
  }
  // The drags are made along the line from the arc's centre through its apex, so the whole
  // distance counts. A negative amount moves outwards.
  const double out = CalcAngle(&centre, &apex);
  auto towards = [&](double metres) {
    return sPoint{apex.x - metres * kMetre * std::cos(out), apex.y - metres * kMetre * std::sin(out), 0};
  };
  struct Case {
    const char* name;
    double drag;    // metres towards the centre
    double radius;  // metres, from 10 m
  };
  // The radius changes metre for metre. A drag of 9.5 m outwards would leave 0.5 m, which is
  // raised to a tenth of the north arm's 30 m exit radius, so 3 m.
  const Case cases[] = {{"a metre in", 1, 11}, {"a metre out", -1, 9}, {"far out: the next arm's tenth", -9.5, 3}};
  for (const Case& c : cases) {
    // The handler works from the current radius, so each case starts again at 10 m, the radius the
    // apex was computed for.
    east->EntryExitRadius.Distance = 10 * kMetre;
    EXPECT_EQ(Move(117, 0, towards(c.drag), apex), 1) << c.name;
    EXPECT_NEAR(east->EntryExitRadius.Distance, c.radius * kMetre, 1e-6) << c.name;
  }
  east->EntryExitRadius.Distance = 3 * kMetre;  // shorter than half the chord: no arc
  // An arc over a 7 m chord needs a radius of at least 3.5 m. With 3 m there is no apex to drag
  // from, so the move is refused.
  EXPECT_EQ(Move(117, 0, towards(1), apex), -1);
}

TEST_F(JunctionGripsTest, TheSplitterRadiusMovesFortyFourMetresPerMetreOfDrag) {
  JunctionArm* east = ArmAt(j_, 0);
  east->SplitterCalculationMode = 0;
  east->UseConstructionRatios = 0;
  east->IntersectPoint = P(27, 0);
  JunctionArmSideValues& entry = east->Entry;
  entry.IntersectPoints.PointH1 = P(35, 3);
  entry.IntersectPoints.PointF1 = P(45, 3);  // 10 m on from the nose
  entry.IntersectPoints.OuterETWICDIntersect = P(27, 8);
  entry.FlareLaneLength = 0;
  entry.IntersectPoints.FlareLane = 0;
  entry.LaneWidth = 3 * kMetre;
  // The radius may not fall below the width of the entry lanes, taken as the effective lane count
  // times the 3 m lane width set above.
  const double least = JunctionArm::EffectiveTotalEntryLanes(east, false) * 3.0;
  struct Case {
    const char* name;
    sPoint to;
    int32_t result;
    double radius;  // metres, from 20 m
  };
  // The radius changes by 44 m per metre along the arm. Half a metre in gives 20 + 22 = 42, and a
  // quarter out gives 20 - 11 = 9, with the half metre sideways not counted. A metre out gives 20
  // - 44 = -24, whose size is kept. At 0.45 m out the remaining 0.2 m is raised to the least. A
  // cursor beyond the axis is refused and writes nothing.
  const Case cases[] = {
      {"half a metre towards the nose", P(44.5, 3), 1, 42},
      {"a quarter metre away", P(45.25, 3.5), 1, 9},
      {"a metre away: its size", P(46, 3), 1, 24},
      {"nearly the old radius away: the lanes' width", P(45.45, 3), 1, least},
      {"across the arm's axis", P(44, -3), -1, 20},
  };
  for (const Case& c : cases) {
    // Put back for each case, as the drag adds to the radius it finds.
    entry.SplitterRoundelRadius.Distance = 20 * kMetre;
    EXPECT_EQ(Move(118, 0, c.to, entry.IntersectPoints.PointF1), c.result) << c.name;
    EXPECT_NEAR(entry.SplitterRoundelRadius.Distance, c.radius * kMetre, 1e-6) << c.name;
  }
}

TEST_F(JunctionGripsTest, TheYieldLineAngleIsHeldAt135Degrees) {
  JunctionArm* east = ArmAt(j_, 0);
  east->Entry.CalculatedLines.YieldLine.Add(27 * kMetre, -3 * kMetre);
  east->Entry.CalculatedLines.YieldLine.Add(27 * kMetre, 3 * kMetre);
  struct Case {
    sPoint f1;
    double degrees;
  };
  // From the foot (27, 0) the centre lies at 180 degrees.
  for (const Case& c : {Case{P(27, 30), 90}, Case{P(60, 0), 135}, Case{P(0, 27), 45}}) {
    east->Entry.IntersectPoints.PointF1 = c.f1;
    ASSERT_EQ(Move(125, 0, P(29, 0)), 1);
    EXPECT_NEAR(east->Entry.CalculatedLines.YieldLineAngle * 180 / kPi, c.degrees, 1e-6) << c.f1.x;
  }
}

TEST_F(JunctionGripsTest, ConstructionTriangleGripsKeepTheirLimits) {
  JunctionArm* east = ArmAt(j_, 0);
  // Must be set before the triangle is computed, because the base, the axis and so the drag points
  // below are taken from that result.
  east->ConstructionTriangleStartOffset.Distance = 0;  // the axis then keeps its direction
  sPoint apex{}, a{}, b{};
  ASSERT_TRUE(ArmSplitterTriangle(j_, east, &apex, &a, &b, false));
  const sPoint base{(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
  const double axis = CalcAngle(&base, &apex);
  // Turns a position along and across the triangle's axis, counted from the middle of its base,
  // into a drawing point, so the drags do not depend on which way the arm lies.
  auto at = [&](double along, double across) {
    return sPoint{base.x + along * std::cos(axis) - across * std::sin(axis),
                  base.y + along * std::sin(axis) + across * std::cos(axis), 0};
  };
  ASSERT_EQ(Move(320, 0, at(0.5 * kMetre, 0)), 1);
  // Half a metre along the axis falls short of the least length and gives 1 m.
  EXPECT_NEAR(east->ConstructionTriangleLength.Distance, 1 * kMetre, 1e-6);
  ASSERT_EQ(Move(322, 0, at(5 * kMetre, 0.025 * kMetre)), 1);
  // A cursor 0.025 m off the axis gives the least width, 0.1 m.
  EXPECT_NEAR(east->ConstructionTriangleWidth.Distance, 0.1 * kMetre, 1e-6);
  EXPECT_EQ(Move(321, 0, at(1, 1)), -1) << "a start offset needs splitter mode 2";
  east->SplitterCalculationMode = 0;
  // The width was accepted before the mode changed. With splitter mode 0 the arm has no
  // construction triangle to drag.
  EXPECT_EQ(Move(322, 0, at(5 * kMetre, 2 * kMetre)), -1);
}

TEST_F(JunctionGripsTest, ACrossingAngleIsHeldAt45Degrees) {
  JunctionArm* east = ArmAt(j_, 0);
  east->Flags |= 0x8;
  JunctionArmCrossing& c = east->Entry.Crossing;
  c.Type = 1;
  // The crossing runs across the arm, from (35, 1) to (35, 8).
  c.InnerLine.Add(35 * kMetre, 1 * kMetre);
  c.InnerLine.Add(35 * kMetre, 8 * kMetre);
  east->Entry.CalculatedLines.InnerDefinitionLine.Add(100 * kMetre, 1 * kMetre);
  east->Entry.CalculatedLines.InnerDefinitionLine.Add(27 * kMetre, 1 * kMetre);
  struct Case {
    double degrees;  // of the drag, from the crossing's direction
    double expected;
  };
  // Within 45 degrees the angle is taken as dragged, and beyond that the limit holds on both
  // sides.
  for (const Case& k : {Case{20, 20}, Case{60, 45}, Case{-60, -45}}) {
    c.Angle = 0;
    // The crossing points along +y, so pi / 2 is its own direction. The cursor is placed 5 m from
    // the inner end (35, 1), turned from there by the case's angle.
    const double a = kPi / 2 + k.degrees * kPi / 180;
    const sPoint to{35 * kMetre + 5 * kMetre * std::cos(a), 1 * kMetre + 5 * kMetre * std::sin(a), 0};
    ASSERT_EQ(Move(142, 0, to), 1) << k.degrees;
    // Compares sizes, so this check does not settle which way round counts as positive.
    EXPECT_NEAR(std::fabs(c.Angle) * 180 / kPi, std::fabs(k.expected), 1e-9) << k.degrees;
  }
  // With control the exit crossing takes the entry's values.
  east->Exit.Crossing.Type = 1;
  services_.controlDown = true;
  ASSERT_EQ(Move(140, 0, P(60, 3)), 1);
  // The inner definition line starts at x = 100, so the foot at x = 60 gives 40 m. The stored
  // angle is still at the 45 degree limit from the last case, but the offset follows the
  // crossing's drawn inner line, which still runs square to the arm.
  EXPECT_NEAR(c.Offset, 40 * kMetre, 1e-6);
  EXPECT_EQ(east->Exit.Crossing.Offset, c.Offset);
  EXPECT_EQ(east->Exit.Crossing.Angle, c.Angle);
  east->Flags &= ~0x8;
  EXPECT_EQ(Move(140, 0, P(60, 3)), -1) << "an arm without crossings";
}

// The offset grip reads the dragged point's foot on the inner definition
// line L (from (100, 1) to (27, 1)) along the crossing's own direction. A
// crossing turned to 45 degrees (its inner line from (35, 1) to (42, 8))
// carries (60, 5) down to (56, 1): 44 m from L's start; square to the arm,
// (60, 5) stands over (60, 1): 40 m.
TEST_F(JunctionGripsTest, TheCrossingOffsetIsReadAlongTheCrossingsAngle) {
  JunctionArm* east = ArmAt(j_, 0);
  east->Flags |= 0x8;
  JunctionArmCrossing& c = east->Entry.Crossing;
  c.Type = 1;
  east->Entry.CalculatedLines.InnerDefinitionLine.Add(100 * kMetre, 1 * kMetre);
  east->Entry.CalculatedLines.InnerDefinitionLine.Add(27 * kMetre, 1 * kMetre);
  const struct {
    const char* Name;
    sPoint To;  // the inner line's far end
    double Expected;
  } cases[] = {
      {"turned to 45 degrees", P(42, 8), 44},
      {"square to the arm", P(35, 8), 40},
  };
  for (const auto& k : cases) {
    // Add appends, so the old vertices have to go before the line of the next case is entered.
    DropsPLineVertexList(&c.InnerLine);
    c.InnerLine.Add(35 * kMetre, 1 * kMetre);
    c.InnerLine.Add(k.To.x, k.To.y);
    ASSERT_EQ(Move(140, 0, P(60, 5)), 1) << k.Name;
    EXPECT_NEAR(c.Offset, k.Expected * kMetre, 1e-6) << k.Name;
  }
  east->Flags &= ~0x8;
}

TEST_F(JunctionGripsTest, AnIslandCrossingOffersOffsetAndWidthGripsWhereTheSideHasNoCrossing) {
  JunctionArm* east = ArmAt(j_, 0);
  // Takes the arm's own crossings away, bit 0x8, and gives it an island, bit 0x4. With bit 0x8 set
  // the grips would belong to the arm's crossing instead.
  east->Flags = (east->Flags & ~0x8) | 0x4;
  JunctionIslandCrossing& island = east->SplitterIsland.Crossing;
  island.Type = 1;
  // The island crossing runs across the island from the entry side (+y) to
  // the exit side, its inner edge at 35 m, its outer at 38 m.
  island.InnerLine.Add(35 * kMetre, 4 * kMetre);
  island.InnerLine.Add(35 * kMetre, -4 * kMetre);
  island.OuterLine.Add(38 * kMetre, 4 * kMetre);
  island.OuterLine.Add(38 * kMetre, -4 * kMetre);
  std::vector<std::pair<int32_t, sPoint>> grips;
  for (DwgEntityGrip* g : Grips())
    if (g->Number == 0 && g->Type >= 140 && g->Type <= 152) grips.emplace_back(g->Type, g->Point);
  const std::vector<std::pair<int32_t, sPoint>> expected = {
      {140, P(35, 4)}, {141, P(38, 4)}, {150, P(35, -4)}, {151, P(38, -4)}};
  // The sizes must agree first, because the loop below reads both lists by the same index. It also
  // fixes the order: the entry side's offset and width, then the exit side's.
  ASSERT_EQ(grips.size(), expected.size());
  for (size_t i = 0; i < grips.size(); ++i)
    EXPECT_TRUE(grips[i].first == expected[i].first && Near(grips[i].second, expected[i].second)) << i;

  // The inner line runs out from the yield end.
  east->Entry.CalculatedLines.InnerDefinitionLine.Add(27 * kMetre, 1 * kMetre);
  east->Entry.CalculatedLines.InnerDefinitionLine.Add(100 * kMetre, 1 * kMetre);
  // The dragged values go into the entry side's crossing record, although the edges being dragged
  // come from the island crossing.
  JunctionArmCrossing& entry = east->Entry.Crossing;
  ASSERT_EQ(Move(140, 0, P(60, 3)), 1);
  // This inner line starts at the yield end, x = 27, so the foot at x = 60 gives 33 m. The offset
  // counts from the line's first vertex, whichever way the line runs.
  EXPECT_NEAR(entry.Offset, 33 * kMetre, 1e-6);
  ASSERT_EQ(Move(141, 0, P(38, 3)), 1);
  EXPECT_NEAR(entry.Width, 3 * kMetre, 1e-6) << "across from the island crossing's inner edge";
  EXPECT_EQ(Move(142, 0, P(40, 3)), -1) << "no angle grip on an island crossing";
  east->Flags &= ~0x4;
  EXPECT_EQ(Move(140, 0, P(60, 3)), -1) << "neither crossing";
}

// A width grip dragged onto the junction side of the crossing's inner edge
// gives the standard's narrowest crossing; a standard whose narrowest is 0
// or less gives its usual width instead, and never a width below 0.
TEST_F(JunctionGripsTest, AWidthDraggedPastTheInnerEdgeTakesTheStandardsNarrowestCrossing) {
  JunctionArm* east = ArmAt(j_, 0);
  east->Flags |= 0x8;
  JunctionArmCrossing& crossing = east->Entry.Crossing;
  crossing.Type = 1;
  // Puts the inner edge at x = 35 m, from which the widths below are measured.
  crossing.InnerGripPoint = P(35, 1);
  east->Entry.CalculatedLines.InnerDefinitionLine.Add(27 * kMetre, 1 * kMetre);
  east->Entry.CalculatedLines.InnerDefinitionLine.Add(100 * kMetre, 1 * kMetre);
  auto standard = std::make_unique<JunctionStandard>();
  // The junction borrows the standard that this test owns. The former pointer must be put back
  // before the end, or TearDown would release a junction that points at a destroyed standard.
  JunctionStandard* before = j_->Standard;
  j_->Standard = standard.get();
  DesignStandardsValue& width = standard->Crossings[0].Width;
  // Marks both the minimum and the default as given, so that the fallback is decided by their
  // values and not by a missing entry.
  width.ValueBits = kValueMinimumSet | kValueDefaultSet;
  const struct {
    const char* name;
    int32_t minimum, usual;  // micrometres
    double expected;         // metres
  } cases[] = {
      {"the narrowest", 2400000, 3200000, 2.4},
      {"no narrowest: the usual width", 0, 3200000, 3.2},
      {"a narrowest below 0: the usual width", -1000000, 3200000, 3.2},
      {"never below 0", 0, -500000, 0},
  };
  for (const auto& c : cases) {
    width.MinValue = c.minimum;
    width.DefaultValue = c.usual;
    // None of the cases expects 9 m, so a width that the handler failed to write shows up.
    crossing.Width = 9 * kMetre;
    // x = 34 lies a metre to the junction's side of the inner edge. The standard's values are in
    // micrometres, so 2400000 becomes 2.4 m. With no usable minimum the default is taken, and a
    // default of -0.5 m ends at 0.
    EXPECT_EQ(Move(141, 0, P(34, 3)), 1) << c.name;
    EXPECT_NEAR(crossing.Width, c.expected * kMetre, 1e-6) << c.name;
  }
  // Beyond the edge the width is the distance across from it.
  EXPECT_EQ(Move(141, 0, P(39.5, 3)), 1);
  EXPECT_NEAR(crossing.Width, 4.5 * kMetre, 1e-6);
  j_->Standard = before;
  east->Flags &= ~0x8;
}

TEST_F(JunctionGripsTest, StripeSpacingsKeepTheirLeast) {
  JunctionArm* east = ArmAt(j_, 0);
  // The line is 70 m long and its yield end is its last vertex, at x = 30. The stripe offsets
  // count back from there, so the innermost stripe stands at x = 40 and the outermost at x = 70.
  east->Entry.CalculatedLines.InnerDefinitionLine.Add(100 * kMetre, 1 * kMetre);
  east->Entry.CalculatedLines.InnerDefinitionLine.Add(30 * kMetre, 1 * kMetre);
  JunctionArmStripeSet& set = east->RumbleStrip;
  set.InnerOffset = 10 * kMetre;
  set.OuterOffset = 40 * kMetre;
  set.InnerSpacing = set.OuterSpacing = 2 * kMetre;
  // The inner spacing dragged to 0.1 m from the first stripe (10 m back from
  // the yield end at x = 30, so at x = 40).
  ASSERT_EQ(Move(161, 0, P(40.1, 1)), 1);
  // The cursor is 0.1 m from the first stripe, and the spacing is raised to its least, 0.3 m. The
  // next drag, to x = 42, gives the full 2 m.
  EXPECT_NEAR(set.InnerSpacing, 0.3 * kMetre, 1e-6);
  ASSERT_EQ(Move(161, 0, P(42, 1)), 1);
  EXPECT_NEAR(set.InnerSpacing, 2 * kMetre, 1e-6);
  ASSERT_EQ(Move(162, 0, P(69.95, 1)), 1);
  // The outer spacing is measured inwards from the outermost stripe: 70 - 69.95 = 0.05 m, raised
  // to the same 0.3 m.
  EXPECT_NEAR(set.OuterSpacing, 0.3 * kMetre, 1e-6);
  EXPECT_TRUE(r_->ArcadyFlags & 0x10000000) << "a stripe move keeps the capacity link quiet";
}

TEST_F(JunctionGripsTest, FlareGripsSetTheFlareAndItsTaperAlongTheInnerLine) {
  JunctionArm* east = ArmAt(j_, 0);
  JunctionArmSideValues& entry = east->Entry;
  // The inner line runs in from 100 m to inside the roundabout; the flare
  // is measured back from where it meets the circulatory carriageway at 30 m.
  entry.CalculatedLines.InnerDefinitionLine.Add(100 * kMetre, 1 * kMetre);
  entry.CalculatedLines.InnerDefinitionLine.Add(20 * kMetre, 1 * kMetre);
  entry.IntersectPoints.PointA = P(30, 1);
  struct Case {
    const char* name;
    int32_t kind;
    sPoint to;
    double flareWidth;
    int32_t result;
    double flare;  // metres, after the move
    double ratio;  // taper to width, after the move
  };
  // The flare is the distance from x = 30 back along the line, held between 0 and the 70 m to the
  // line's start. The taper is what lies beyond the flare, stored as a ratio to its width: 65 - 30
  // - 10 = 25 m over 2 m gives 12.5. A cursor short of the flare's end leaves the small positive
  // ratio 0.001, and a flare without width has nothing to divide by, so that move is refused.
  const Case cases[] = {
      {"flare 15 m", 130, P(45, 3), 2, 1, 15, 4},
      {"flare beyond the line", 130, P(200, 3), 2, 1, 70, 4},
      {"flare behind its start", 130, P(10, 3), 2, 1, 0, 4},
      {"taper 25 m beyond a 10 m flare", 132, P(65, 3), 2, 1, 10, 12.5},
      {"taper short of the flare's end", 132, P(35, 3), 2, 1, 10, 0.001},
      {"taper on a flare without width", 132, P(60, 3), 0, -1, 10, 4},
  };
  for (const Case& c : cases) {
    // The flare drags start from 5 m, a length none of them expects. The taper drags start from 10
    // m and must leave it as it is.
    entry.FlareLaneLength = c.kind == 130 ? 5 * kMetre : 10 * kMetre;
    entry.FlareLaneTaperLengthRatio = 4;
    entry.FlareLaneWidth = c.flareWidth * kMetre;
    EXPECT_EQ(Move(c.kind, 0, c.to), c.result) << c.name;
    EXPECT_NEAR(entry.FlareLaneLength, c.flare * kMetre, 1e-6) << c.name;
    EXPECT_NEAR(entry.FlareLaneTaperLengthRatio, c.ratio, 1e-9) << c.name;
  }
  // While dragged the taper's dimension shows its length and its ratio.
  GetReportStyleAttrib(nullptr, j_, 20017)->Flags |= 0x4;
  j_->HostData.IsDragging = 1;
  entry.FlareLaneLength = 10 * kMetre;
  entry.FlareLaneWidth = 2 * kMetre;
  ASSERT_EQ(Move(132, 0, P(65, 3)), 1);
  // A reference to the junction's first slot, so it has to be read before ClearGripDimensions
  // below.
  const CorvaldDimension& shown = j_->DragDimensions[0];
  EXPECT_EQ(std::u16string(shown.Format), u"%.2f (1:%.1f)");
  EXPECT_NEAR(shown.Value, 25 * kMetre, 1e-6);
  EXPECT_NEAR(shown.ExtraValue, 12.5, 1e-9);
  EXPECT_TRUE(shown.DimensionFlags & 0x1000) << "the ratio is the text's second value";
  j_->HostData.IsDragging = 0;
  ClearGripDimensions(j_);
}

TEST_F(JunctionGripsTest, IslandFilletGripsSetTheirCornersClearances) {
  JunctionArm* east = ArmAt(j_, 0);
  east->Flags |= 0x4;
  // The island's length counts from this point, and the corners' outer clearance from the 27 m
  // edge, which the assertion below makes sure of.
  east->IntersectPoint = P(27, 0);
  DropsPLineVertexList(&east->AdjustedAlignment);
  east->AdjustedAlignment.Add(200 * kMetre, 0);
  east->AdjustedAlignment.Add(27 * kMetre, 0);
  JunctionArmSplitterIsland& island = east->SplitterIsland;
  // The island lies between the entry line at y = 2 m and the exit line at
  // y = -2 m; the roundabout's outside edge is at 27 m.
  island.ConstructionLines[kIslandEntryWorkLine].Add(100 * kMetre, 2 * kMetre);
  island.ConstructionLines[kIslandEntryWorkLine].Add(20 * kMetre, 2 * kMetre);
  island.ConstructionLines[kIslandExitWorkLine].Add(20 * kMetre, -2 * kMetre);
  island.ConstructionLines[kIslandExitWorkLine].Add(100 * kMetre, -2 * kMetre);
  ASSERT_NEAR(JunctionRoundabout::OutsideETWRadius(j_), 27 * kMetre, 1e-6);
  struct Case {
    const char* name;
    int32_t kind;
    bool single, control;
    sPoint to;
    int32_t corner;
    double offsetA, offsetB;  // metres, after the move
    double length;            // the island's length after the move
  };
  // The clearance from the roundabout's edge to the fillet: the cursor's distance from the centre,
  // less 27 m and less the 0.5 m fillet radius, about 12.51 m.
  const double out40 = std::hypot(40.0, 1.0) - 27.5;
  // A side clearance is the fillet centre's distance from the side less its radius. At y = 1 the
  // entry side is 1 m away, so 0.5 m remains. A cursor at y = 3 is held at y = 1.5, where the
  // fillet touches the line. The exit corner has OffsetA and OffsetB the other way round. The
  // single tail corner at y = 0.5 is 2.5 m and 1.5 m from the sides, so 2 and 1. Control sets the
  // length instead: 60 - 27 + 0.5 = 33.5 m.
  const Case cases[] = {
      {"entry corner", 200, false, false, P(40, 1), kIslandEntryCorner, 0.5, out40, 10},
      {"entry corner beyond its line", 200, false, false, P(40, 3), kIslandEntryCorner, 0,
       std::hypot(40.0, 1.5) - 27.5, 10},
      {"exit corner", 201, false, false, P(40, -1), kIslandExitCorner, out40, 0.5, 10},
      {"single tail corner", 203, true, false, P(60, 0.5), kIslandNoseCorner, 2, 1, 10},
      {"single tail corner with control", 203, true, true, P(60, 1), kIslandNoseCorner, 0, 0, 33.5},
      {"entry tail corner", 204, false, false, P(60, 1), kIslandNoseCorner, 0, 0.5, 10},
      {"exit tail corner", 205, false, false, P(60, -1.5), kIslandSecondNoseCorner, 0, 0, 10},
  };
  for (const Case& c : cases) {
    island.Flags = c.single ? 0x10000 : 0;
    island.IslandLength = 10 * kMetre;
    // Drags change both the clearances and the length, so corners and length are put back for each
    // case.
    for (JunctionIslandCorner& corner : island.Corners) {
      corner = JunctionIslandCorner{};
      corner.FilletRadius = 0.5 * kMetre;
    }
    services_.controlDown = c.control;
    ASSERT_EQ(Move(c.kind, 0, c.to), 1) << c.name;
    EXPECT_NEAR(island.Corners[c.corner].OffsetA, c.offsetA * kMetre, 1e-6) << c.name;
    EXPECT_NEAR(island.Corners[c.corner].OffsetB, c.offsetB * kMetre, 1e-6) << c.name;
    EXPECT_NEAR(island.IslandLength, c.length * kMetre, 1e-6) << c.name;
  }
  services_.controlDown = false;
  // The bit 0x40000 in Flags2 tells that the corners have been placed. Without it their grips are
  // not listed, though the same island has them once it is set.
  island.Flags2 = 0;
  EXPECT_FALSE(Kinds().count(200)) << "corners the calculation did not place";
  island.Flags2 = 0x40000;
  // Inside the carriageway the fillet is held on its edge.
  ASSERT_EQ(Move(200, 0, P(20, 1)), 1);
  // A cursor at 20 m lies inside the 27 m edge. Its clearance would be negative and is held at 0.
  EXPECT_EQ(island.Corners[kIslandEntryCorner].OffsetB, 0);
  island.Flags = 0;
  EXPECT_EQ(Move(203, 0, P(60, 0)), -1) << "a single tail corner the island has not";
  std::set<int32_t> kinds = Kinds();
  // An island without the single tail bit 0x10000 offers the two tail corners, 204 and 205, and
  // not the shared one, 203.
  EXPECT_TRUE(kinds.count(200) && kinds.count(201) && kinds.count(204) && kinds.count(205) && !kinds.count(203));
  east->Flags &= ~0x4;
  EXPECT_EQ(Move(200, 0, P(40, 1)), -1) << "an arm without an island";
}

TEST_F(JunctionGripsTest, TailCornersFollowTheCursorAcrossTheIslandsTailLine) {
  JunctionArm* east = ArmAt(j_, 0);
  east->Flags |= 0x4;
  east->IntersectPoint = P(27, 0);
  DropsPLineVertexList(&east->AdjustedAlignment);
  east->AdjustedAlignment.Add(200 * kMetre, 0);
  east->AdjustedAlignment.Add(27 * kMetre, 0);
  // An island widening outwards: its sides at y = +-(2 + (x - 20) / 20) m,
  // 8 m wide at x = 60 m, where an island 33.5 m long with 0.5 m tail
  // fillets has its tail line (33 m out from the intersection point).
  sPLine& entryLine = east->Entry.CalculatedLines.InnerDefinitionLine;
  sPLine& exitLine = east->Exit.CalculatedLines.InnerDefinitionLine;
  DropsPLineVertexList(&entryLine);
  DropsPLineVertexList(&exitLine);
  entryLine.Add(100 * kMetre, 6 * kMetre);
  entryLine.Add(20 * kMetre, 2 * kMetre);
  exitLine.Add(20 * kMetre, -2 * kMetre);
  exitLine.Add(100 * kMetre, -6 * kMetre);
  JunctionArmSplitterIsland& island = east->SplitterIsland;
  // The sides rise 1 m in 20 m, so their slope factor is sqrt(1 + 0.05 * 0.05). Dividing a
  // distance measured along y by it gives the distance square to the side.
  const double slant = std::sqrt(1.0025);  // a side's length per metre along x

  struct TailCase {
    const char* name;
    double distance;  // metres from the intersection point
    sPoint point;
    int32_t result;
    sPoint centre;
  };
  // The cursor is carried along the arm onto the tail line at x = 27 + 33 = 60 and keeps its
  // distance from the axis. At x = 50 the side is just 3.5 m out, yet a cursor at y = -3.9 is
  // accepted, because at x = 60 the island reaches to 4 m. One at 4.5 m stays outside. The
  // alignment is 173 m long, so 200 m finds no point on it.
  const TailCase tails[] = {
      {"beyond the tail line", 33, P(64, 1), 1, P(60, 1)},
      {"before it, near the exit side", 33, P(50, -3.9), 1, P(60, -3.9)},
      {"outside the entry side", 33, P(60, 4.5), -1, P(-1, -1)},
      {"past the alignment's end", 200, P(64, 1), -1, P(-1, -1)},
      {"no length", 0, P(64, 1), -1, P(-1, -1)},
  };
  for (const TailCase& c : tails) {
    // A position no case expects. The refused cases compare with it, so they also show that the
    // output is left alone on failure.
    sPoint centre = P(-1, -1);
    EXPECT_EQ(ProcessSplitterTailGrip(j_, east, c.distance * kMetre, &c.point, &centre), c.result) << c.name;
    // The tail line's point comes from a circle's crossing: within a micron.
    EXPECT_LT(Distance2D(&centre, &c.centre), 1.0) << c.name;
  }

  struct Case {
    const char* name;
    int32_t kind;
    bool control;
    sPoint to;
    int32_t corner;
    double offsetA, offsetB;  // metres, after the move
    double length;
  };
  // At x = 60 the sides are 4 m from the axis, so a cursor at y = 1 has 3 m to the entry side
  // along y, and one at y = -2 has 2 m to the exit side. With control the tail line goes to the
  // cursor: the length becomes 64 - 27 + 0.5 = 37.5 m, and the side there is 4.2 m out, which
  // leaves 3.2 m. Outside the island the clearance is 0.
  const Case cases[] = {
      {"entry tail corner", 204, false, P(64, 1), kIslandNoseCorner, 0, 3 / slant - 0.5, 33.5},
      {"exit tail corner", 205, false, P(64, -2), kIslandSecondNoseCorner, 2 / slant - 0.5, 0, 33.5},
      {"entry tail corner with control", 204, true, P(64, 1), kIslandNoseCorner, 0, 3.2 / slant - 0.5, 37.5},
      {"outside the island: held on its side", 204, false, P(64, 7), kIslandNoseCorner, 0, 0, 33.5},
  };
  for (const Case& c : cases) {
    island.Flags = 0;
    island.IslandLength = 33.5 * kMetre;
    for (JunctionIslandCorner& corner : island.Corners) {
      corner = JunctionIslandCorner{};
      corner.FilletRadius = 0.5 * kMetre;
    }
    // Given a radius of its own before the drag, so the check at the end can see it replaced by
    // the first tail corner's 0.5 m.
    island.Corners[kIslandSecondNoseCorner].FilletRadius = 0.8 * kMetre;
    services_.controlDown = c.control;
    ASSERT_EQ(Move(c.kind, 0, c.to), 1) << c.name;
    // Within a nanometre: the tail line comes from a circle's crossing.
    EXPECT_NEAR(island.Corners[c.corner].OffsetA, c.offsetA * kMetre, 1e-3) << c.name;
    EXPECT_NEAR(island.Corners[c.corner].OffsetB, c.offsetB * kMetre, 1e-3) << c.name;
    EXPECT_NEAR(island.IslandLength, c.length * kMetre, 1e-3) << c.name;
    EXPECT_NEAR(island.Corners[kIslandSecondNoseCorner].FilletRadius, 0.5 * kMetre, 1e-9)
        << c.name << ": the tail corners share the first one's radius";
  }
  services_.controlDown = false;
}

TEST_F(JunctionGripsTest, RefugeGripsMoveTheirSideOfTheRefuge) {
  JunctionArm* east = ArmAt(j_, 0);
  JunctionIslandCrossing& crossing = east->SplitterIsland.Crossing;
  crossing.Type = 3;
  // A refuge 4 m wide about the x axis, from 40 m to 44 m out.
  crossing.RefugePoints[0] = P(40, 2);
  crossing.RefugePoints[1] = P(44, 2);
  crossing.RefugePoints[2] = P(40, -2);
  crossing.RefugePoints[3] = P(44, -2);
  east->Flags |= 0x4;
  std::vector<std::pair<int32_t, sPoint>> grips;
  for (DwgEntityGrip* g : Grips())
    if ((g->Type == 301 || g->Type == 302) && g->Number == 0) grips.emplace_back(g->Type, g->Point);
  ASSERT_EQ(grips.size(), 2u);
  EXPECT_TRUE(grips[0].first == 301 && Near(grips[0].second, P(42, 2))) << "the middle of the first pair";
  EXPECT_TRUE(grips[1].first == 302 && Near(grips[1].second, P(42, -2))) << "the middle of the second pair";
  struct Case {
    const char* name;
    int32_t kind;
    sPoint to;
    double width;
  };
  // The refuge stays even about the axis, so the width is twice the cursor's distance from it: 3 m
  // out on either side gives 6 m, not 5. How far along the arm the cursor lies does not matter.
  // Past the axis the width is held at 0.
  const Case cases[] = {
      {"left where it is", 301, P(42, 2), 4},
      {"first side 1 m out", 301, P(43, 3), 6},
      {"second side 1 m out", 302, P(42, -3), 6},
      {"first side past the axis", 301, P(42, -1), 0},
  };
  for (const Case& c : cases) {
    crossing.RefugeWidth = 4 * kMetre;
    // Cleared in each pass, so the flag found afterwards was set by this move.
    r_->ArcadyFlags = 0;
    EXPECT_EQ(Move(c.kind, 0, c.to), 1) << c.name;
    EXPECT_NEAR(crossing.RefugeWidth, c.width * kMetre, 1e-6) << c.name;
    EXPECT_TRUE(r_->ArcadyFlags & 0x10000000) << c.name << ": the capacity link is not told";
  }
  east->Flags &= ~0x4;
  EXPECT_EQ(Move(301, 0, P(42, 3)), -1) << "an arm without an island";
  EXPECT_FALSE(Kinds().count(301));
}

TEST_F(JunctionGripsTest, TheCrossingTestGripsAddAndRemoveACrossingAtThePoint) {
  // The builder may have given the arms crossings, so the bit is cleared on all four to make the
  // first removal find nothing.
  for (int32_t i = 0; i < 4; ++i) ArmAt(j_, i)->Flags &= ~0x8;
  JunctionArm* east = ArmAt(j_, 0);
  struct Case {
    const char* name;
    int32_t kind;
    bool crossings;  // afterwards
    int32_t state;   // the recalculation state afterwards
  };
  // The rows depend on one another: the last one removes the crossing that the second one added,
  // so their order must stay. Removing nothing still returns 1, but it leaves the recalculation
  // state alone and so costs no recalculation.
  const Case cases[] = {{"nothing to remove", 778, false, 0x5},
                        {"a crossing added", 777, true, 0},
                        {"the crossing removed", 778, false, 0}};
  for (const Case& c : cases) {
    j_->RecalculationState = 0x5;
    EXPECT_EQ(Move(c.kind, 0, P(60, 0)), 1) << c.name;
    EXPECT_EQ((east->Flags & 0x8) != 0, c.crossings) << c.name;
    EXPECT_EQ(j_->RecalculationState, c.state) << c.name;
  }
}

TEST_F(JunctionGripsTest, TheDeviationOffsetStaysWithinItsNeverNegativeBound) {
  JunctionArm* east = ArmAt(j_, 0);
  j_->FastestPathSettings.OuterRadius = 200 * kMetre;
  // The blend point 40 m out: |centre - blend| - 2 (R + kerb) = 40 - 55 < 0.
  ASSERT_EQ(Move(113, 0, P(30, 0)), 1);
  // The upper bound comes out negative here and is taken as 0. With both limits at 0 the offset is
  // exactly 0, wherever the cursor is.
  EXPECT_EQ(east->DeviationPointOffset, 0);
}

TEST_F(JunctionGripsTest, TheStripeFitMinimumRefusesBadOffsets) {
  JunctionArm* east = ArmAt(j_, 0);
  JunctionArmStripeSet set{};
  sPLine inner, outer;
  inner.Add(100 * kMetre, 2 * kMetre);
  inner.Add(30 * kMetre, 2 * kMetre);
  outer.Add(100 * kMetre, 8 * kMetre);
  outer.Add(40 * kMetre, 8 * kMetre);
  // None of these can be placed along a line. Infinity and the not-a-number value need a test of
  // their own, since a plain check for less than zero lets both through.
  for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    set.OuterOffset = bad;
    // With a null pointer where the stripe's line would go, the call is used for its return value
    // alone: the least offset that fits, or -1.
    EXPECT_EQ(BuildStripePolyline(j_, &set, &inner, &outer, nullptr, &east->Entry.IntersectPoints, 1), -1) << bad;
  }
  // Straight across from 30 m out the outer line ends at 40 m: the first
  // offset that reaches it is 10 m (plus a millimetre).
  set.OuterOffset = 50 * kMetre;
  set.Angle = 0;
  // The inner line ends at x = 30 and the outer one at x = 40, so a square stripe meets both from
  // 40 - 30 = 10 m on. The tolerance of 2 mm leaves room for the extra millimetre.
  EXPECT_NEAR(BuildStripePolyline(j_, &set, &inner, &outer, nullptr, &east->Entry.IntersectPoints, 1),
              10 * kMetre, 2 * CorvaldCadEntity::_1mm(j_));
  // Both lines were filled by hand and belong to no arm, so the test drops their vertices itself.
  DropsPLineVertexList(&inner);
  DropsPLineVertexList(&outer);
}

}  // namespace

}  // namespace jtn_junction_grips_test
}  // namespace
