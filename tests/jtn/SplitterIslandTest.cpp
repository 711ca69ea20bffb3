// The splitter islands of roundabout arms: where their corners go and when
// the island cannot be built, the shapes of their kerbs and the closed
// outline, the crown line, the crossing carried through the island and the
// division of the island it makes, and a new arm's island values.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "DrawingTest.h"
#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "RoundaboutSteps.h"
#include "Slots.h"
#include "dwg/DWG_Circles.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_ArmBody.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_Junction.h"
#include "jtn/JTN_OuterDefinitionLine.h"
#include "jtn/JTN_SplitterIsland.h"
#include "lib_geom.h"

namespace {

using junction_fixture::FourArmRoundabout;
using junction_fixture::kMetre;
using junction_fixture::kOutsideRadius;
using junction_fixture::Mirror;
using roundabout_steps::CountWarnings;
using testing_support::ArmAt;
using testing_support::DrawingTest;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr double kMillimetre = 1000;

double Radius(const sPoint& p) { return std::hypot(p.x, p.y); }

// The distance from the point to the infinite line a-b.
double FromLine(const sPoint& a, const sPoint& b, const sPoint& p) {
  const double d = Distance2D(&a, &b);
  return std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / d;
}

double NearestOn(const sPLine* line, const sPoint& p) {
  double distance = 0;
  MinDistanceTosPLine(line, &p, nullptr, &distance, nullptr, nullptr, nullptr);
  return distance;
}

void ExpectSame(const sPoint& a, const sPoint& b, double tolerance, const std::string& name) {
  EXPECT_NEAR(a.x, b.x, tolerance) << name;
  EXPECT_NEAR(a.y, b.y, tolerance) << name;
}

// Every vertex of each line lies on the other's mirror image (within 1
// micrometre); vertices may be placed differently along the lines.
void ExpectMirrored(const sPLine* a, const sPLine* b, const std::string& name) {
  ASSERT_EQ(sPLine::IsALine(a), sPLine::IsALine(b)) << name;
  sPLine mirrored{};
  for (const sPLineVertex* v = b->FirstVertex; v; v = v->Next) mirrored.Add(v->x, -v->y, 0.0, -v->Bulge);
  mirrored.Closed = b->Closed;
  int32_t off = 0;
  int32_t index = 0;
  for (const sPLineVertex* v = a->FirstVertex; v; v = v->Next, ++index)
    if (NearestOn(&mirrored, v->Point) > 1) {
      ++off;
      ADD_FAILURE() << name << ": vertex " << index << " lies " << NearestOn(&mirrored, v->Point)
                    << " from the mirror image";
    }
  sPLine original{};
  for (const sPLineVertex* v = a->FirstVertex; v; v = v->Next) original.Add(v->x, -v->y, 0.0, -v->Bulge);
  for (const sPLineVertex* v = b->FirstVertex; v; v = v->Next)
    if (NearestOn(&original, v->Point) > 1) ++off;
  EXPECT_EQ(off, 0) << name;
  EXPECT_EQ(a->Closed, b->Closed) << name;
  DropsPLineVertexList(&mirrored);
  DropsPLineVertexList(&original);
}

class SplitterIslandTest : public DrawingTest {
 protected:
  // The fixture with two 3.5 m lanes a side, every arm in the splitter
  // mode and outer mode given and a new arm's island values.
  OwnedJunction Make(bool mirrored, int32_t splitterMode = 1, int32_t outerMode = 0) {
    OwnedJunction junction = FourArmRoundabout(drawing_->Settings(), mirrored);
    for (int32_t i = 0; i < 4; ++i) {
      JunctionArm* arm = ArmAt(junction.get(), i);
      arm->SplitterCalculationMode = splitterMode;
      arm->OuterETWCalculationMode = outerMode;
      arm->ArcSegmentLength = 300;
      arm->Flags |= 0x4;
      // No central reserve: the two inner definition lines share the
      // alignment out to the splitter triangle (as a new arm has it); mode 0
      // has no triangle and gets a 4 m reserve to build its island in.
      arm->RoadCentreGapWidth = splitterMode == 0 ? 4 * kMetre : 0;
      for (JunctionArmSideValues* side : {&arm->Entry, &arm->Exit}) {
        side->Lanes = side->RoadLanes = 2;
        side->LaneWidth = side->RoadLaneWidth = 3.5 * kMetre;
        side->OuterRoundelRadius.Distance = 20 * kMetre;
        side->OuterStartRadius.Distance = 30 * kMetre;
      }
      ApplySplitterIslandDefaults(junction.get(), arm);
    }
    return junction;
  }
  static void PlaceBodyPoints(Junction* junction, JunctionArm* arm) {
    for (bool entry : {true, false}) {
      JunctionArmSideValues* side = entry ? &arm->Entry : &arm->Exit;
      FindArmBodyIntersection(junction, arm, JunctionArm::SplitterRoundelTargetRadius(arm, junction),
                              ArmDistanceICRRatio::Length(&side->SplitterRoundelRadius, junction, arm),
                              arm->RoadCentreGapWidth / 2, 7 * kMetre, DrivingSideSign(junction) * (entry ? 1 : -1),
                              &side->IntersectPoints);
    }
  }
  // The definition lines the island is built between.
  static void CalculateLines(Junction* junction, JunctionArm* arm) {
    if (arm->SplitterCalculationMode == 0) PlaceBodyPoints(junction, arm);
    CalculateArmInnerDefinitionLine(junction, arm, &arm->Entry);
    CalculateArmInnerDefinitionLine(junction, arm, &arm->Exit);
    CalculateArmOuterDefinitionLine(junction, arm, &arm->Entry);
    CalculateArmOuterDefinitionLine(junction, arm, &arm->Exit);
  }
  // The first arm (coming in along the x axis) with its lines.
  JunctionArm* FirstArm(Junction* junction) {
    JunctionArm* arm = ArmAt(junction, 0);
    CalculateLines(junction, arm);
    return arm;
  }
};

JunctionIslandCorner& Corner(JunctionArm* arm, int32_t index) { return arm->SplitterIsland.Corners[index]; }
sPLine* Crown(JunctionArm* arm) { return &arm->SplitterIsland.ConstructionLines[kIslandCrownLine]; }

// ---------------------------------------------------------------------------
// The island as a new arm has it

// Every splitter and outer mode, on both driving sides: the island is built,
// its outline closed, its corners outside the circulatory carriageway, each
// fillet meeting its kerbs, the crown line ending on the roundel-end kerb,
// and the left-hand island the mirror image of the right-hand one.
TEST_F(SplitterIslandTest, TheDefaultIslandIsClosedInEveryModeAndMirrorsOnTheLeft) {
  for (int32_t splitterMode : {0, 1, 2}) {
    for (int32_t outerMode : {0, 1, 2, 3}) {
      const std::string name = "splitter " + std::to_string(splitterMode) + " outer " + std::to_string(outerMode);
      OwnedJunction right = Make(false, splitterMode, outerMode);
      OwnedJunction left = Make(true, splitterMode, outerMode);
      for (int32_t i = 0; i < 4; ++i) {
        const std::string where = name + " arm " + std::to_string(i);
        JunctionArm* a = ArmAt(right.get(), i);
        JunctionArm* b = ArmAt(left.get(), i);
        CalculateLines(right.get(), a);
        CalculateLines(left.get(), b);
        ASSERT_TRUE(CalculateSplitterIsland(right.get(), a)) << where << " status " << a->SplitterIsland.Status;
        ASSERT_TRUE(CalculateSplitterIsland(left.get(), b)) << where << " status " << b->SplitterIsland.Status;
        const JunctionArmSplitterIsland& island = a->SplitterIsland;
        EXPECT_EQ(island.Status, 0) << where;
        EXPECT_TRUE(island.Flags2 & kIslandCornersPlaced) << where;
        EXPECT_TRUE(island.KerbLine0.Closed) << where;
        EXPECT_GT(sPLine::Vertexes(&island.KerbLine0), 6) << where;
        EXPECT_TRUE(sPLine::IsEmpty(&island.KerbLine1)) << where;
        for (int32_t k = 0; k < 4; ++k)
          EXPECT_GT(Radius(island.Corners[k].Centre), kOutsideRadius) << where << " corner " << k;
        for (int32_t k : {kIslandEntryCorner, kIslandExitCorner}) {
          const JunctionIslandCorner& c = island.Corners[k];
          EXPECT_NEAR(Distance2D(&c.Centre, &c.TangentPointA), c.FilletRadius, kMillimetre) << where << " " << k;
          EXPECT_NEAR(Distance2D(&c.Centre, &c.TangentPointB), c.FilletRadius, kMillimetre) << where << " " << k;
          EXPECT_LT(NearestOn(&island.KerbLine0, c.TangentPointA), kMillimetre) << where << " " << k;
          EXPECT_LT(NearestOn(&island.KerbLine0, c.TangentPointB), kMillimetre) << where << " " << k;
        }
        const sPLine* crown = Crown(a);
        ASSERT_TRUE(sPLine::IsALine(crown)) << where;
        EXPECT_LT(NearestOn(&island.ICDKerb.Line, crown->LastVertex->Point), kMillimetre) << where;
        ExpectMirrored(&island.KerbLine0, &b->SplitterIsland.KerbLine0, where + " outline");
        ExpectMirrored(crown, Crown(b), where + " crown");
        for (int32_t k = 0; k < 4; ++k)
          ExpectSame(Mirror(island.Corners[k].Centre), b->SplitterIsland.Corners[k].Centre, 1, where + " centre");
      }
    }
  }
}

// The outline of the default island runs entry kerb, entry fillet, straight
// roundel-end kerb, exit fillet, exit kerb and back to the nose; the entry
// and exit kerbs keep their offsets from the definition lines.
TEST_F(SplitterIslandTest, TheDefaultOutlineRunsRoundTheIslandInOrder) {
  OwnedJunction junction = Make(false);
  JunctionArm* arm = FirstArm(junction.get());
  ASSERT_TRUE(CalculateSplitterIsland(junction.get(), arm));
  const JunctionArmSplitterIsland& island = arm->SplitterIsland;
  EXPECT_EQ(SplitterIslandKerbMode(arm, kIslandSideEntry), kIslandKerbOffset);
  EXPECT_EQ(SplitterIslandKerbMode(arm, kIslandSideExit), kIslandKerbOffset);
  EXPECT_EQ(SplitterIslandKerbMode(arm, kIslandSideRoundelEnd), kIslandKerbFree);
  EXPECT_TRUE(island.Flags & kIslandSingleNose);
  const sPLine* outline = &island.KerbLine0;
  // Entry kerb first, from the nose.
  ExpectSame(outline->FirstVertex->Point, Corner(arm, kIslandNoseCorner).TangentPointB, 1, "start");
  // The fillets are single bulge arcs; nothing else bulges.
  int32_t arcs = 0;
  for (const sPLineVertex* v = outline->FirstVertex; v; v = v->Next)
    if (v->Bulge != 0) ++arcs;
  EXPECT_EQ(arcs, 2);
  // The roundel-end kerb is straight from one fillet to the other.
  const sPoint& t0 = Corner(arm, kIslandEntryCorner).TangentPointB;
  const sPoint& t1 = Corner(arm, kIslandExitCorner).TangentPointA;
  for (const sPLineVertex* v = island.ICDKerb.Line.FirstVertex; v && v->Next; v = v->Next)
    EXPECT_LT(FromLine(t0, t1, v->Point), 1.0);
  // The entry kerb lies half a metre inside the entry definition line.
  for (const sPLineVertex* v = island.EntryKerb.Line.FirstVertex; v && v->Next && v->Next->Next; v = v->Next)
    EXPECT_NEAR(NearestOn(&arm->Entry.CalculatedLines.InnerDefinitionLine, v->Point), 0.5 * kMetre, kMillimetre);
}

// ---------------------------------------------------------------------------
// Corners and validity

TEST_F(SplitterIslandTest, TheCornersAndTheirValidityFollowTheIslandValues) {
  const struct Case {
    const char* name;
    void (*set)(Junction*, JunctionArm*);
    bool result;
    int32_t status;
    int32_t flagsSet;
    int32_t flagsClear;
  } cases[] = {
      {"the defaults", [](Junction*, JunctionArm*) {}, true, 0, kIslandSingleNose, kIslandCornersInvalid},
      {"a negative entry offset fails before any geometric test",
       [](Junction*, JunctionArm* arm) {
         Corner(arm, kIslandEntryCorner).OffsetA = -1;
         Corner(arm, kIslandExitCorner).OffsetA = -10 * kMetre;  // a later test would fail too
       },
       false, 0x01, kIslandCornersInvalid, 0},
      {"a negative exit offset", [](Junction*, JunctionArm* arm) { Corner(arm, kIslandExitCorner).OffsetB = -1; },
       false, 0x08, kIslandCornersInvalid, 0},
      {"sides closer than the corners need",
       [](Junction*, JunctionArm* arm) {
         Corner(arm, kIslandEntryCorner).FilletRadius = 10 * kMetre;
         Corner(arm, kIslandExitCorner).FilletRadius = 10 * kMetre;
       },
       false, 0, kIslandTooNarrow, kIslandCornersInvalid},
      {"a value that is not a number (a damaged drawing) builds nothing",
       [](Junction*, JunctionArm* arm) { Corner(arm, kIslandNoseCorner).OffsetA = std::nan(""); }, false, 0,
       kIslandTooNarrow, kIslandCornersInvalid},
      {"an island length gives a two-corner nose",
       [](Junction*, JunctionArm* arm) { arm->SplitterIsland.IslandLength = 10 * kMetre; }, true, 0, 0,
       kIslandSingleNose},
      {"an island length beyond the blend point is ignored",
       [](Junction*, JunctionArm* arm) { arm->SplitterIsland.IslandLength = 20 * kMetre; }, true, 0,
       kIslandSingleNose, 0},
  };
  for (const Case& c : cases) {
    OwnedJunction junction = Make(false);
    JunctionArm* arm = FirstArm(junction.get());
    c.set(junction.get(), arm);
    EXPECT_EQ(CalculateSplitterIsland(junction.get(), arm), c.result) << c.name;
    const JunctionArmSplitterIsland& island = arm->SplitterIsland;
    EXPECT_EQ(island.Status, c.status) << c.name;
    EXPECT_EQ(island.Flags & c.flagsSet, c.flagsSet) << c.name;
    EXPECT_EQ(island.Flags & c.flagsClear, 0) << c.name;
    if (island.Flags & kIslandCornersInvalid) {
      // The fallback outline: the corner centres, closed.
      EXPECT_TRUE(island.KerbLine1.Closed) << c.name;
      EXPECT_TRUE(sPLine::IsEmpty(&island.KerbLine0)) << c.name;
      ExpectSame(island.KerbLine1.FirstVertex->Point, island.KerbLine1.LastVertex->Point, 0, c.name);
    } else if (c.result) {
      EXPECT_TRUE(island.KerbLine0.Closed) << c.name;
    } else {
      EXPECT_TRUE(sPLine::IsEmpty(&island.KerbLine0)) << c.name;
      EXPECT_TRUE(sPLine::IsEmpty(&island.KerbLine1)) << c.name;
    }
  }
}

// An island length beyond the blend point places the nose as no length does.
TEST_F(SplitterIslandTest, AnIslandLengthBeyondTheBlendPointPlacesTheNoseAsNone) {
  OwnedJunction junction = Make(false);
  JunctionArm* arm = FirstArm(junction.get());
  ASSERT_TRUE(CalculateSplitterIsland(junction.get(), arm));
  const sPoint none = Corner(arm, kIslandNoseCorner).Centre;
  arm->SplitterIsland.IslandLength = 20 * kMetre;
  ASSERT_TRUE(CalculateSplitterIsland(junction.get(), arm));
  ExpectSame(Corner(arm, kIslandNoseCorner).Centre, none, 0, "nose");
}

// A two-corner nose that does not fit at its length becomes a single nose
// whose exit-side offset takes the width that is left, and that narrowed
// offset stays in the record.
TEST_F(SplitterIslandTest, ATwoCornerNoseThatDoesNotFitBecomesSingle) {
  OwnedJunction junction = Make(false);
  JunctionArm* arm = FirstArm(junction.get());
  JunctionArmSplitterIsland& island = arm->SplitterIsland;
  island.IslandLength = 10 * kMetre;
  Corner(arm, kIslandNoseCorner).FilletRadius = 0.3 * kMetre;
  sPoint q1{}, q2{}, p{};
  const double width = SplitterIslandWidthAtDistance(junction.get(), arm, 10 * kMetre - 0.3 * kMetre, &q1, &q2, &p,
                                                     nullptr);
  ASSERT_GT(width, 0);
  // Offsets that together ask for more than the width.
  Corner(arm, kIslandNoseCorner).OffsetB = width / 2;
  Corner(arm, kIslandSecondNoseCorner).OffsetA = width / 2;
  CalculateSplitterIsland(junction.get(), arm);
  EXPECT_TRUE(island.Flags & kIslandSingleNose);
  EXPECT_NEAR(Corner(arm, kIslandNoseCorner).OffsetA, width - 2 * 0.3 * kMetre - width / 2, 1);
  EXPECT_DOUBLE_EQ(Corner(arm, kIslandSecondNoseCorner).FilletRadius, 0.3 * kMetre);
}

// A single nose is square when its two corners fit the width w across the
// nose, (2f + NoseCorner.OffsetA + SecondNoseCorner.OffsetB)^2 <= w^2, a
// width of 0 included. Without an island length w is the distance of the
// farther PointH1 (the exit side's on a tie) from the other side's
// definition line: 4 m with the 4 m reserve of splitter mode 0 (lines at
// y = +-2 m out to x = 100 m), 0 in mode 1, whose two PointH1 coincide on
// the entry line. A nose narrowed at its island length has w = 0. The
// square nose's centres stand on the heads of the definition lines (x =
// 100 m), moved square to the arm (BlendPointAngle pi) into the island:
// the nose corner from the exit line's head by OffsetA + f, the second
// corner from the entry line's head by SecondNoseCorner.OffsetB + f.
TEST_F(SplitterIslandTest, ASingleNoseIsSquareWhenItsCornersFitTheWidthZeroIncluded) {
  const struct Case {
    const char* name;
    int32_t mode;
    double islandLength, fillet, offsetA, noseOffsetB, secondOffsetB;
    bool square;
    double noseOut, secondOut;  // the centres' distances from the heads, square nose only
  } cases[] = {
      {"w 0, corners of no size", 1, 0, 0, 0, 0.5, 0, true, 0, 0},
      {"w 0, 1 mm of corner", 1, 0, 0, 0.001, 0.5, 0, false, 0, 0},
      {"w 4 m, taken exactly by the offset", 0, 0, 0, 4, 0.5, 0, true, 4, 0},
      {"w 4 m, taken exactly with fillets", 0, 0, 0.5, 1.5, 0.5, 1.5, true, 2, 2},
      {"w 4 m, 1 mm too wide", 0, 0, 0, 4.001, 0.5, 0, false, 0, 0},
      {"narrowed at its length, nothing to fit", 1, 10, 0, 0.5, 100, 0, true, 0, 0},
      {"narrowed at its length, the second corner's offset", 1, 10, 0, 0.5, 100, 0.5, false, 0, 0},
  };
  for (bool mirrored : {false, true}) {
    const double s = mirrored ? -1 : 1;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (mirrored ? ", mirrored" : ""));
      OwnedJunction junction = Make(mirrored, c.mode);
      JunctionArm* arm = FirstArm(junction.get());
      JunctionArmSplitterIsland& island = arm->SplitterIsland;
      island.IslandLength = c.islandLength * kMetre;
      Corner(arm, kIslandNoseCorner).FilletRadius = c.fillet * kMetre;
      Corner(arm, kIslandNoseCorner).OffsetA = c.offsetA * kMetre;
      Corner(arm, kIslandNoseCorner).OffsetB = c.noseOffsetB * kMetre;
      Corner(arm, kIslandSecondNoseCorner).OffsetB = c.secondOffsetB * kMetre;
      CalculateSplitterIsland(junction.get(), arm);
      EXPECT_TRUE(island.Flags & kIslandSingleNose);
      EXPECT_EQ((island.Flags & kIslandSquareNose) != 0, c.square);
      if (!c.square) continue;
      // The heads: y = +-2 m (entry on the +s side) in mode 0, y = 0 in mode 1.
      const double half = c.mode == 0 ? 2 : 0;
      ExpectSame(Corner(arm, kIslandNoseCorner).Centre, sPoint{100 * kMetre, s * (-half + c.noseOut) * kMetre, 0}, 1,
                 "nose");
      ExpectSame(Corner(arm, kIslandSecondNoseCorner).Centre,
                 sPoint{100 * kMetre, s * (half - c.secondOut) * kMetre, 0}, 1, "second nose corner");
    }
  }
}

// A nose corner inside the circulatory carriageway fails with the nose code
// and leaves the polygon of corner centres.
TEST_F(SplitterIslandTest, ANoseInsideTheCirculatoryCarriagewayFailsValidation) {
  OwnedJunction junction = Make(false);
  JunctionArm* arm = FirstArm(junction.get());
  ASSERT_TRUE(CalculateSplitterIsland(junction.get(), arm));
  // Between the two definition lines, but inside the circle.
  Corner(arm, kIslandNoseCorner).Centre = sPoint{kOutsideRadius - 0.5 * kMetre, 0, 0};
  Corner(arm, kIslandSecondNoseCorner).Centre = Corner(arm, kIslandNoseCorner).Centre;
  EXPECT_FALSE(ValidateSplitterIsland(junction.get(), arm, false));
  EXPECT_EQ(arm->SplitterIsland.Status, 0x30);
}

TEST_F(SplitterIslandTest, AnArmWithoutEntryOrAnIntersectionGetsNoIsland) {
  OwnedJunction junction = Make(false);
  JunctionArm* arm = FirstArm(junction.get());
  ASSERT_TRUE(CalculateSplitterIsland(junction.get(), arm));
  arm->Flags |= kArmNoEntry;
  EXPECT_TRUE(CalculateSplitterIsland(junction.get(), arm));
  const JunctionArmSplitterIsland& island = arm->SplitterIsland;
  for (const sPLine* line : {&island.KerbLine0, &island.KerbLine1, &island.EntryKerb.Line, &island.ExitKerb.Line,
                             &island.ICDKerb.Line, &island.ConstructionLines[0], &island.ConstructionLines[1],
                             &island.ConstructionLines[2], &island.ConstructionLines[3]})
    EXPECT_TRUE(sPLine::IsEmpty(line));
  arm->Flags &= ~kArmNoEntry;
  junction->Type = kJunctionKindIntersection;
  EXPECT_FALSE(CalculateSplitterIsland(junction.get(), arm));
  EXPECT_FALSE(ValidateSplitterIsland(junction.get(), arm, false));
  junction->Type = kJunctionKindRoundabout;
}

// ---------------------------------------------------------------------------
// Kerb shapes

TEST_F(SplitterIslandTest, TheRoundelEndKerbTouchesBothFillets) {
  const struct {
    const char* name;
    double entryFillet, exitFillet;
  } cases[] = {{"equal", 0.2, 0.2}, {"within 10 mm", 0.2, 0.205}, {"different", 0.2, 0.8}, {"reversed", 0.8, 0.2}};
  for (const auto& c : cases) {
    OwnedJunction junction = Make(false);
    JunctionArm* arm = FirstArm(junction.get());
    Corner(arm, kIslandEntryCorner).FilletRadius = c.entryFillet * kMetre;
    Corner(arm, kIslandExitCorner).FilletRadius = c.exitFillet * kMetre;
    ASSERT_TRUE(CalculateSplitterIsland(junction.get(), arm)) << c.name;
    const JunctionIslandCorner& e = Corner(arm, kIslandEntryCorner);
    const JunctionIslandCorner& x = Corner(arm, kIslandExitCorner);
    const sPoint& t0 = e.TangentPointB;
    const sPoint& t1 = x.TangentPointA;
    EXPECT_NEAR(Distance2D(&t0, &e.Centre), e.FilletRadius, 1) << c.name;
    EXPECT_NEAR(Distance2D(&t1, &x.Centre), x.FilletRadius, 1) << c.name;
    if (std::fabs(c.entryFillet - c.exitFillet) < 0.01) {
      // Each end square off the line between the centres.
      const double along = CalcAngle(&e.Centre, &x.Centre);
      EXPECT_NEAR(std::cos(CalcAngle(&e.Centre, &t0) - along), 0, 1e-9) << c.name;
      EXPECT_NEAR(std::cos(CalcAngle(&x.Centre, &t1) - along), 0, 1e-9) << c.name;
    } else {
      // Tangent to both fillet circles.
      EXPECT_NEAR(FromLine(t0, t1, e.Centre), e.FilletRadius, 1) << c.name;
      EXPECT_NEAR(FromLine(t0, t1, x.Centre), x.FilletRadius, 1) << c.name;
    }
    // On the roundabout side of the corner centres.
    EXPECT_LT(Radius(t0), Radius(e.Centre)) << c.name;
  }
}

// An arc kerb keeps one radius about one centre and touches both fillets;
// a radius too small to span the gap gives the free kerb.
TEST_F(SplitterIslandTest, ArcKerbsTouchTheirFilletsOrFallBackToTheFreeKerb) {
  OwnedJunction junction = Make(false);
  JunctionArm* arm = FirstArm(junction.get());
  ASSERT_TRUE(CalculateSplitterIsland(junction.get(), arm));
  sPLine free{};
  CopysPline(&free, &arm->SplitterIsland.ICDKerb.Line, "test", __LINE__, false, nullptr, nullptr);
  arm->SplitterIsland.Flags |= kIslandRoundelKerbShaped;
  arm->SplitterIsland.ICDKerb.Radius = 1 * kMillimetre;
  EXPECT_EQ(SplitterIslandKerbMode(arm, kIslandSideRoundelEnd), kIslandKerbArc);
  ASSERT_TRUE(CalculateSplitterIsland(junction.get(), arm));
  const sPLine* kerb = &arm->SplitterIsland.ICDKerb.Line;
  ASSERT_EQ(sPLine::Vertexes(kerb) > 0, true);
  // The free kerb, with the exit fillet appended to both.
  ASSERT_EQ(sPLine::Vertexes(kerb), sPLine::Vertexes(&free));
  for (const sPLineVertex *u = kerb->FirstVertex, *v = free.FirstVertex; u && v; u = u->Next, v = v->Next)
    ExpectSame(u->Point, v->Point, 0, "free");
  DropsPLineVertexList(&free);

  // A 100 m entry kerb arc: every sampled point the same distance from the
  // arc's centre, found from three of them.
  arm->SplitterIsland.Flags |= kIslandEntryKerbShaped;
  arm->SplitterIsland.EntryKerb.Radius = 100 * kMetre;
  arm->SplitterIsland.IslandLength = 0;
  ASSERT_TRUE(CalculateSplitterIsland(junction.get(), arm));
  const sPLine* entry = &arm->SplitterIsland.EntryKerb.Line;
  ASSERT_GT(sPLine::Vertexes(entry), 4);
  const sPoint a = entry->FirstVertex->Point;
  const sPoint& c = Corner(arm, kIslandEntryCorner).TangentPointA;
  const sPoint& nose = Corner(arm, kIslandNoseCorner).TangentPointB;
  ExpectSame(a, nose, 1, "entry kerb start");
  // Both fillet circles touch the arc: each centre lies radius + fillet
  // from the arc centre, the same for both.
  sPoint centre{};
  double radius = 0;
  {
    const sPLineVertex* m = entry->FirstVertex;
    for (int32_t k = 0; k < sPLine::Vertexes(entry) / 2; ++k) m = m->Next;
    CircleThrough3Points(&a, &m->Point, &c, &centre, &radius);
  }
  EXPECT_NEAR(radius, 100 * kMetre, 10 * kMillimetre);
  // (The last vertex ends the corner's fillet.)
  for (const sPLineVertex* v = entry->FirstVertex; v && v->Next; v = v->Next)
    EXPECT_NEAR(Distance2D(&v->Point, &centre), radius, kMillimetre);
  const JunctionIslandCorner& e = Corner(arm, kIslandEntryCorner);
  EXPECT_NEAR(Distance2D(&centre, &e.Centre), radius + e.FilletRadius, 10 * kMillimetre);
}

// Where the entry side's PointF lies between the nose and the roundel-end
// corner, the entry kerb keeps the nose offset as far as PointF.
TEST_F(SplitterIslandTest, TheNoseOffsetHoldsAsFarAsPointF) {
  OwnedJunction junction = Make(false);
  JunctionArm* arm = FirstArm(junction.get());
  Corner(arm, kIslandNoseCorner).OffsetB = 1 * kMetre;
  ASSERT_TRUE(CalculateSplitterIsland(junction.get(), arm));
  const sPLine* line = &arm->Entry.CalculatedLines.InnerDefinitionLine;
  const double noseAlong = DistanceAlongPolylineToPoint(line, &Corner(arm, kIslandNoseCorner).Centre);
  const double cornerAlong = DistanceAlongPolylineToPoint(line, &Corner(arm, kIslandEntryCorner).Centre);
  ASSERT_LT(noseAlong, cornerAlong);
  // PointF two thirds of the way from the nose to the corner.
  const double f = noseAlong + (cornerAlong - noseAlong) * 2 / 3;
  sPoint pointF{};
  for (const sPLineVertex* v = line->FirstVertex; v && v->Next; v = v->Next) {
    const double to = DistanceAlongPolylineToPoint(line, &v->Next->Point);
    if (to >= f) {
      const double from = DistanceAlongPolylineToPoint(line, &v->Point);
      pointF = InterpolatePoint(&v->Point, &v->Next->Point, (f - from) / (to - from));
      break;
    }
  }
  arm->Entry.IntersectPoints.PointF = pointF;
  ASSERT_TRUE(CalculateSplitterIsland(junction.get(), arm));
  int32_t held = 0;
  for (const sPLineVertex* v = arm->SplitterIsland.EntryKerb.Line.FirstVertex; v; v = v->Next) {
    const double along = DistanceAlongPolylineToPoint(line, &v->Point);
    if (along > noseAlong + kMetre && along < f - kMetre) {
      EXPECT_NEAR(NearestOn(line, v->Point), 1 * kMetre, kMillimetre);
      ++held;
    }
  }
  EXPECT_GT(held, 0);
}

// A two-corner nose whose fillets are both 0 closes with a straight segment
// from the exit kerb's end to the entry kerb's start.
TEST_F(SplitterIslandTest, ASquareTwoCornerNoseClosesWithAStraight) {
  OwnedJunction junction = Make(false);
  JunctionArm* arm = FirstArm(junction.get());
  arm->SplitterIsland.IslandLength = 10 * kMetre;
  ASSERT_TRUE(CalculateSplitterIsland(junction.get(), arm));
  const JunctionArmSplitterIsland& island = arm->SplitterIsland;
  ASSERT_FALSE(island.Flags & kIslandSingleNose);
  ExpectSame(island.ExitKerb.Line.LastVertex->Point, island.EntryKerb.Line.FirstVertex->Point, 0, "closing");
  ExpectSame(Corner(arm, kIslandNoseCorner).TangentPointA, Corner(arm, kIslandNoseCorner).Centre, 0, "nose A");
  // Both nose corners lie on the cross line 10 m out.
  EXPECT_NEAR(Distance2D(&Corner(arm, kIslandNoseCorner).Centre, &arm->IntersectPoint), 10 * kMetre, 50 * kMillimetre);
}

TEST_F(SplitterIslandTest, TheCrownLineIsLeftEmptyWhileTheJunctionIsDragged) {
  OwnedJunction junction = Make(false);
  JunctionArm* arm = FirstArm(junction.get());
  junction->HostData.IsDragging = 1;
  ASSERT_TRUE(CalculateSplitterIsland(junction.get(), arm));
  EXPECT_TRUE(sPLine::IsEmpty(Crown(arm)));
  EXPECT_TRUE(arm->SplitterIsland.KerbLine0.Closed);
  junction->HostData.IsDragging = 0;
  ASSERT_TRUE(CalculateSplitterIsland(junction.get(), arm));
  EXPECT_TRUE(sPLine::IsALine(Crown(arm)));
}

// Asked for, one diagnostic line shows each corner's centre with spokes to
// its two tangent points, round the island from the nose; the exit-side
// nose corner wherever the nose is set out at an island length, also when
// its corners do not fit the width there and it narrows to one. Not asked
// for, no line.
TEST_F(SplitterIslandTest, TheCornerConstructionShowsEachCornerWithItsSpokes) {
  const struct {
    const char* name;
    int32_t switches;
    double islandLength;
    bool narrowed;
    int32_t corners;
  } cases[] = {
      {"single nose", kDiagnosticIslandCorners, 0, false, 3},
      {"two-corner nose", kDiagnosticIslandCorners, 10, false, 4},
      {"nose narrowed to one corner at its length", kDiagnosticIslandCorners, 10, true, 4},
      {"not asked for", 0, 10, false, 0},
  };
  const int32_t order[] = {kIslandNoseCorner, kIslandEntryCorner, kIslandExitCorner, kIslandSecondNoseCorner};
  for (const auto& c : cases) {
    OwnedJunction junction = Make(false);
    JunctionArm* arm = FirstArm(junction.get());
    junction->DiagnosticSwitches = c.switches;
    arm->SplitterIsland.IslandLength = c.islandLength * kMetre;
    if (c.narrowed) {
      // Nose offsets 1 mm more than half the width across the nose each.
      const double width = SplitterIslandWidthAtDistance(junction.get(), arm, c.islandLength * kMetre, nullptr,
                                                         nullptr, nullptr, nullptr);
      ASSERT_GT(width, 0);
      Corner(arm, kIslandNoseCorner).OffsetB = Corner(arm, kIslandSecondNoseCorner).OffsetA = width / 2 + kMillimetre;
    }
    ClearDiagnosticLines(junction.get());
    ASSERT_TRUE(CalculateSplitterIsland(junction.get(), arm)) << c.name;
    EXPECT_EQ((arm->SplitterIsland.Flags & kIslandSingleNose) != 0, c.corners == 3 || c.narrowed) << c.name;
    EXPECT_EQ(junction->DiagnosticLineCount, c.corners > 0 ? 1 : 0) << c.name;
    if (c.corners == 0) continue;
    const sPLine* line = &junction->DiagnosticLines[0];
    ASSERT_EQ(sPLine::Vertexes(line), 5 * c.corners) << c.name;
    const sPLineVertex* v = line->FirstVertex;
    for (int32_t k = 0; k < c.corners; ++k) {
      const JunctionIslandCorner& corner = Corner(arm, order[k]);
      const std::string where = std::string(c.name) + " corner " + std::to_string(k);
      for (const sPoint* p : {&corner.Centre, &corner.TangentPointA, &corner.Centre, &corner.TangentPointB,
                              &corner.Centre}) {
        ExpectSame(v->Point, *p, 0, where);
        v = v->Next;
      }
    }
    // The roundel-end corners' spokes end on the outline.
    for (int32_t k : {kIslandEntryCorner, kIslandExitCorner}) {
      EXPECT_LT(NearestOn(&arm->SplitterIsland.KerbLine0, Corner(arm, k).TangentPointA), kMillimetre) << c.name;
      EXPECT_LT(NearestOn(&arm->SplitterIsland.KerbLine0, Corner(arm, k).TangentPointB), kMillimetre) << c.name;
    }
  }
}

// ---------------------------------------------------------------------------
// A new arm

TEST_F(SplitterIslandTest, ANewArmTakesTheIslandDefaultsAndItsStandardsValues) {
  OwnedJunction junction = Make(false);
  JunctionArm* arm = nullptr;
  ASSERT_EQ(CreateJunctionArm(junction.get(), &arm, nullptr, nullptr), 1);
  ASSERT_NE(arm, nullptr);
  const JunctionArmSplitterIsland& island = arm->SplitterIsland;
  EXPECT_EQ(island.Flags, 0x6C);
  for (const JunctionIslandCorner& c : island.Corners) {
    EXPECT_DOUBLE_EQ(c.OffsetA, 0.5 * kMetre);
    EXPECT_DOUBLE_EQ(c.OffsetB, 0.5 * kMetre);
  }
  EXPECT_DOUBLE_EQ(island.Corners[kIslandEntryCorner].FilletRadius, 0.2 * kMetre);
  EXPECT_DOUBLE_EQ(island.Corners[kIslandExitCorner].FilletRadius, 0.2 * kMetre);
  EXPECT_DOUBLE_EQ(island.Corners[kIslandNoseCorner].FilletRadius, 0);
  DropJunctionArm(&arm);

  // The standard's values where it holds them.
  roundabout_steps::OwnedStandard standard = roundabout_steps::AttachBlankStandard(junction.get());
  auto value = [](int32_t v) { return DesignStandardsValue{kValueDefaultSet, 0, 0, v}; };
  standard->SplitterIsland.Length = value(12000000);
  standard->SplitterIsland.Width = value(3000000);
  standard->IslandKerbs[0] = {value(40000000), value(600000), value(700000), value(300000)};
  standard->IslandKerbs[1] = {value(50000000), value(800000), value(900000), value(400000)};
  standard->IslandKerbs[2] = {value(0), value(1000000), value(1100000), value(0)};
  standard->IslandKerbs[2].FilletRadius.ValueBits = 0;  // not held: the default stays
  arm = nullptr;
  ASSERT_EQ(CreateJunctionArm(junction.get(), &arm, nullptr, nullptr), 1);
  const JunctionArmSplitterIsland& set = arm->SplitterIsland;
  const JunctionIslandCorner* c = set.Corners;
  EXPECT_DOUBLE_EQ(set.IslandLength, 12 * kMetre);
  EXPECT_DOUBLE_EQ(set.EntryKerb.Radius, 40 * kMetre);
  EXPECT_DOUBLE_EQ(set.ExitKerb.Radius, 50 * kMetre);
  EXPECT_DOUBLE_EQ(set.ICDKerb.Radius, 0);
  EXPECT_DOUBLE_EQ(c[kIslandNoseCorner].OffsetB, 0.6 * kMetre);
  EXPECT_DOUBLE_EQ(c[kIslandSecondNoseCorner].OffsetB, 0.6 * kMetre);
  EXPECT_DOUBLE_EQ(c[kIslandEntryCorner].OffsetA, 0.7 * kMetre);
  EXPECT_DOUBLE_EQ(c[kIslandEntryCorner].FilletRadius, 0.3 * kMetre);
  EXPECT_DOUBLE_EQ(c[kIslandNoseCorner].OffsetA, 0.8 * kMetre);
  EXPECT_DOUBLE_EQ(c[kIslandSecondNoseCorner].OffsetA, 0.8 * kMetre);
  EXPECT_DOUBLE_EQ(c[kIslandExitCorner].OffsetB, 0.9 * kMetre);
  EXPECT_DOUBLE_EQ(c[kIslandExitCorner].FilletRadius, 0.4 * kMetre);
  EXPECT_DOUBLE_EQ(c[kIslandExitCorner].OffsetA, 1.0 * kMetre);
  EXPECT_DOUBLE_EQ(c[kIslandEntryCorner].OffsetB, 1.1 * kMetre);
  EXPECT_DOUBLE_EQ(c[kIslandNoseCorner].FilletRadius, 0);
  DropJunctionArm(&arm);
  junction->Standard = nullptr;
}

// ---------------------------------------------------------------------------
// The crossing through the island

class IslandCrossingTest : public SplitterIslandTest {
 protected:
  // Where the side's inner definition line crosses the line x = at.
  static sPoint OnDefinitionLine(const JunctionArmSideValues& side, double at) {
    const sPoint a{at * kMetre, -50 * kMetre, 0}, b{at * kMetre, 50 * kMetre, 0};
    sPLine hits;
    IntersectsPLineAndLine(&hits, &side.CalculatedLines.InnerDefinitionLine, &a, &b, false, nullptr, nullptr);
    const sPoint p = hits.FirstVertex ? hits.FirstVertex->Point : sPoint{};
    DropsPLineVertexList(&hits);
    return sPoint{p.x, p.y, 0};
  }
  // The first arm's island with entry and exit crossings 3 m wide across
  // its carriageways, each line from the island's side of the carriageway
  // (x metres out from the centre for the entry, xExit for the exit) out
  // to 12 m from the alignment, leaning by `lean` metres along the arm per
  // metre across it.
  JunctionArm* Prepare(Junction* junction, double x, double xExit, double lean = 0) {
    JunctionArm* arm = FirstArm(junction);
    EXPECT_TRUE(CalculateSplitterIsland(junction, arm));
    auto crossing = [&](JunctionArmSideValues* side, double at) {
      JunctionArmCrossing* c = &side->Crossing;
      DropsPLineVertexList(&c->InnerLine);
      DropsPLineVertexList(&c->OuterLine);
      for (auto [line, along] : {std::pair{&c->InnerLine, at}, std::pair{&c->OuterLine, at + 3}}) {
        const sPoint head = OnDefinitionLine(*side, along);
        const double out = head.y > 0 ? 1 : -1;
        const double across = 12 * kMetre - std::fabs(head.y);
        line->Add(head.x, head.y, 0.0);
        line->Add(head.x + lean * across, out * 12 * kMetre, 0.0);
      }
    };
    crossing(&arm->Entry, x);
    crossing(&arm->Exit, xExit);
    JunctionIslandCrossing& ic = arm->SplitterIsland.Crossing;
    ic.KerbOffset = 0.3 * kMetre;
    ic.RefugeWidth = 2 * kMetre;
    ic.EntryCornerRadius = 0.2 * kMetre;
    ic.InternalCornerRadius = 0.2 * kMetre;
    ic.ExternalCornerRadius = 0.2 * kMetre;
    return arm;
  }
};

TEST_F(IslandCrossingTest, AStraightCrossingDividesTheIsland) {
  OwnedJunction junction = Make(false);
  JunctionArm* arm = Prepare(junction.get(), 34, 34);
  JunctionIslandCrossing& ic = arm->SplitterIsland.Crossing;
  ic.Type = 1;
  EXPECT_TRUE(CalculateSplitterIslandCrossing(junction.get(), arm));
  EXPECT_EQ(ic.Flags, 0);
  ASSERT_EQ(sPLine::Vertexes(&ic.InnerLine), 4);
  ExpectSame(ic.InnerLine.FirstVertex->Point, arm->Entry.Crossing.InnerLine.FirstVertex->Point, 0, "entry head");
  ExpectSame(sPLine::GetVertex(&ic.InnerLine, 1)->Point, ic.IntersectPoints[0], 0, "0");
  ExpectSame(sPLine::GetVertex(&ic.InnerLine, 2)->Point, ic.IntersectPoints[2], 0, "2");
  ExpectSame(ic.InnerLine.LastVertex->Point, arm->Exit.Crossing.InnerLine.FirstVertex->Point, 0, "exit head");
  const JunctionArmSplitterIsland& island = arm->SplitterIsland;
  ASSERT_TRUE(island.KerbLine0.Closed);
  ASSERT_TRUE(island.KerbLine1.Closed);
  // The junction side lies wholly nearer the centre than the crossing, the
  // approach side wholly beyond it.
  for (const sPLineVertex* v = island.KerbLine0.FirstVertex; v; v = v->Next) EXPECT_LT(v->x, 34 * kMetre - 0.29 * kMetre);
  for (const sPLineVertex* v = island.KerbLine1.FirstVertex; v; v = v->Next) EXPECT_GT(v->x, 37 * kMetre + 0.29 * kMetre);
  EXPECT_EQ(CountWarnings(junction.get(), kWarningIslandEntryCornerRadius), 0);
}

// Without its junction, or without an arm, there is no crossing to carry
// through: the answer is false, nothing is reported and the crossing the
// arm already holds stays as it was.
TEST_F(IslandCrossingTest, ANullJunctionOrANullArmAnswersFalse) {
  OwnedJunction junction = Make(false);
  JunctionArm* arm = Prepare(junction.get(), 34, 34);
  JunctionIslandCrossing& ic = arm->SplitterIsland.Crossing;
  ic.Type = 1;
  ASSERT_TRUE(CalculateSplitterIslandCrossing(junction.get(), arm));
  ASSERT_EQ(sPLine::Vertexes(&ic.InnerLine), 4);
  DropWarningSymbolList(&junction->Warnings);
  EXPECT_FALSE(CalculateSplitterIslandCrossing(nullptr, arm));
  EXPECT_EQ(sPLine::Vertexes(&ic.InnerLine), 4);
  EXPECT_EQ(sPLine::Vertexes(&ic.OuterLine), 4);
  EXPECT_EQ(ic.Flags, 0);
  EXPECT_FALSE(CalculateSplitterIslandCrossing(junction.get(), nullptr));
  EXPECT_EQ(junction->Warnings.Head, nullptr);
  EXPECT_EQ(sPLine::Vertexes(&ic.InnerLine), 4);
}

TEST_F(IslandCrossingTest, CrossingsThatCannotBeCarriedThroughFallBackToStraightLines) {
  const struct {
    const char* name;
    int32_t type;
    double entryAt, exitAt, lean, refuge;
    int32_t innerVertices;
    bool fallback;
  } cases[] = {
      {"a direct crossing meeting inside the circle takes the straight layout", 2, 34, 34, 6, 2, 4, false},
      {"a direct crossing meeting in the island", 2, 34, 34, -1, 2, 3, false},
      {"a staggered crossing at equal distances", 3, 34, 34, 0, 2, 2, true},
      {"a staggered crossing without a refuge", 3, 30, 35, 0, 0, 2, true},
      {"a type read from a drawing that does not exist", 7, 34, 34, 0, 2, 2, true},
  };
  for (const auto& c : cases) {
    OwnedJunction junction = Make(false);
    JunctionArm* arm = Prepare(junction.get(), c.entryAt, c.exitAt, c.lean);
    JunctionIslandCrossing& ic = arm->SplitterIsland.Crossing;
    ic.Type = c.type;
    ic.RefugeWidth = c.refuge * kMetre;
    EXPECT_EQ(CalculateSplitterIslandCrossing(junction.get(), arm), !c.fallback) << c.name;
    EXPECT_EQ(sPLine::Vertexes(&ic.InnerLine), c.innerVertices) << c.name;
    EXPECT_EQ((ic.Flags & kIslandCrossingFallback) != 0, c.fallback) << c.name;
    if (c.fallback) {
      EXPECT_TRUE(sPLine::IsEmpty(&arm->SplitterIsland.KerbLine1)) << c.name;
    }
  }
}

TEST_F(IslandCrossingTest, AStaggeredCrossingBuildsItsRefuge) {
  OwnedJunction junction = Make(false);
  JunctionArm* arm = Prepare(junction.get(), 30, 35);
  JunctionIslandCrossing& ic = arm->SplitterIsland.Crossing;
  ic.Type = 3;
  EXPECT_TRUE(CalculateSplitterIslandCrossing(junction.get(), arm));
  EXPECT_EQ(sPLine::Vertexes(&ic.InnerLine), 6);
  EXPECT_EQ(sPLine::Vertexes(&ic.OuterLine), 6);
  // The entry crossing is the nearer one.
  EXPECT_TRUE(ic.Flags & kIslandCrossingRefugeEntryNearer);
  // The refuge is RefugeWidth across.
  const double across = FromLine(ic.RefugePoints[0], ic.RefugePoints[1], ic.RefugePoints[2]);
  EXPECT_NEAR(across, 2 * kMetre, 1);
}

// A staggered crossing reports what became of the island: divided, it
// answers true with both islands closed and no failure bit; left whole, it
// answers false with a bit telling why (0x2 the crossing was not carried
// through or the division failed, 0x100/0x200 a kerb missed, 0x400 the
// kerbs' check). Swept over entry crossings 28-44 m out, exit crossings
// 28-44 m out and leans -0.6 to 0.6 on both driving sides; among them are
// crossings whose kerb, once trimmed to the island's kerbs, has nothing
// left (entry 39 m, exit 30 m, lean 0.3).
TEST_F(IslandCrossingTest, AStaggeredCrossingNeverLeavesTheIslandWholeWithoutSayingWhy) {
  int32_t divided = 0, whole = 0;
  for (bool mirrored : {false, true}) {
    for (int32_t entryAt = 28; entryAt <= 44; ++entryAt) {
      for (int32_t exitAt = 28; exitAt <= 44; ++exitAt) {
        for (double lean : {-0.6, -0.3, 0.0, 0.3, 0.6}) {
          SCOPED_TRACE(testing::Message() << "entry " << entryAt << " exit " << exitAt << " lean " << lean
                                          << (mirrored ? ", mirrored" : ""));
          OwnedJunction junction = Make(mirrored);
          JunctionArm* arm = Prepare(junction.get(), entryAt, exitAt, lean);
          const JunctionArmSplitterIsland& island = arm->SplitterIsland;
          const JunctionIslandCrossing& ic = island.Crossing;
          arm->SplitterIsland.Crossing.Type = 3;
          const bool result = CalculateSplitterIslandCrossing(junction.get(), arm);
          const bool split = sPLine::IsALine(&island.KerbLine1);
          EXPECT_EQ(result, split);
          if (split) {
            ++divided;
            EXPECT_EQ(ic.Flags & kIslandDivisionFailed, 0);
            EXPECT_TRUE(island.KerbLine0.Closed);
            EXPECT_TRUE(island.KerbLine1.Closed);
          } else {
            ++whole;
            EXPECT_NE(ic.Flags & kIslandDivisionFailed, 0);
            EXPECT_TRUE(sPLine::IsEmpty(&island.KerbLine1));
            EXPECT_TRUE(island.KerbLine0.Closed);
          }
        }
      }
    }
  }
  // Both outcomes are met in the sweep.
  EXPECT_GT(divided, 0);
  EXPECT_GT(whole, 0);
}

// Entry crossing 39 m out, exit crossing 30 m out, leaning 0.3: the exit
// crossing is the nearer (its outer point, 33 m out, is not farther than the
// entry's outer point, 42 m; the entry's inner point, 39 m, is not nearer
// than the exit's, 30 m), so the refuge is built with Flags 0x4 clear and
// both lines run through it (six vertices each); the outer kerb has nothing left
// between the two island kerbs, so the division fails with 0x2 alone, the
// answer is false and the outline stays as the island was built.
TEST_F(IslandCrossingTest, AKerbWithNothingLeftInTheIslandFailsTheDivision) {
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored);
    OwnedJunction junction = Make(mirrored);
    JunctionArm* arm = Prepare(junction.get(), 39, 30, 0.3);
    JunctionArmSplitterIsland& island = arm->SplitterIsland;
    sPLine before{};
    CopysPline(&before, &island.KerbLine0, "test", __LINE__, false, nullptr, nullptr);
    island.Crossing.Type = 3;
    EXPECT_FALSE(CalculateSplitterIslandCrossing(junction.get(), arm));
    EXPECT_EQ(island.Crossing.Flags, kIslandCrossingFallback);
    EXPECT_EQ(sPLine::Vertexes(&island.Crossing.InnerLine), 6);
    EXPECT_EQ(sPLine::Vertexes(&island.Crossing.OuterLine), 6);
    EXPECT_TRUE(sPLine::IsEmpty(&island.KerbLine1));
    ASSERT_EQ(sPLine::Vertexes(&island.KerbLine0), sPLine::Vertexes(&before));
    for (const sPLineVertex *u = island.KerbLine0.FirstVertex, *v = before.FirstVertex; u && v; u = u->Next, v = v->Next)
      ExpectSame(u->Point, v->Point, 0, "outline");
    EXPECT_TRUE(island.KerbLine0.Closed);
    DropsPLineVertexList(&before);
  }
}

// A staggered crossing's kerbs given by hand (no kerb offset), carried
// through the island built for the fixture. The inner kerb enters by the
// entry kerb at x = 30 m, bends at (30, -0.3) and at its second bend at
// x = 31.5 m, and leaves by the exit kerb; the outer kerb enters by the
// entry kerb at x = 33 m and leaves by the exit kerb after its bends at
// x = 33 m and (35, 0.2). The entry kerb runs near y = 1.16 m at x = 31.5 m,
// the exit kerb near y = -0.75 m at x = 33 m. A kerb is refused (0x400, the
// island stays whole) when the outer kerb's first bend lies out over the
// exit carriageway, crossing the exit kerb well away from either end of the
// segment (its first two bends on opposite sides of the exit kerb), or when
// the inner kerb's second bend lies 0.14 m beyond the entry kerb (its last
// segment crosses the entry kerb within 0.5 m of that bend); with both
// bends inside the island it is divided.
TEST_F(IslandCrossingTest, AKerbWhoseBendsLieOnTheWrongSideOfAnIslandKerbIsRefused) {
  const struct {
    const char* name;
    double innerSecondBendY, outerFirstBendY;
    int32_t flags;
  } cases[] = {
      {"outer kerb's first bend out over the exit carriageway", -0.3, -3.0, kIslandCrossingCornersInvalid},
      {"inner kerb's second bend just beyond the entry kerb", 1.3, -0.2, kIslandCrossingCornersInvalid},
      {"every bend inside the island", -0.3, -0.2, 0},
  };
  for (const auto& c : cases) {
    for (bool mirrored : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (mirrored ? ", mirrored" : ""));
      OwnedJunction junction = Make(mirrored);
      JunctionArm* arm = Prepare(junction.get(), 30, 35);
      JunctionArmSplitterIsland& island = arm->SplitterIsland;
      JunctionIslandCrossing& ic = island.Crossing;
      ic.Type = 3;
      ic.KerbOffset = 0;
      DropsPLineVertexList(&ic.InnerLine);
      DropsPLineVertexList(&ic.OuterLine);
      const double y = mirrored ? -kMetre : kMetre;
      // Each line's first and last vertices stand for the crossing's ends
      // on the carriageways, which the division drops.
      for (auto [px, py] : {std::pair{30.0, 5.0}, {30.0, 3.0}, {30.0, -0.3}, {31.5, c.innerSecondBendY}, {31.5, -3.0},
                            {31.5, -5.0}})
        ic.InnerLine.Add(px * kMetre, py * y, 0.0);
      for (auto [px, py] :
           {std::pair{33.0, 5.0}, {33.0, 3.0}, {33.0, c.outerFirstBendY}, {35.0, 0.2}, {38.0, -3.0}, {38.0, -5.0}})
        ic.OuterLine.Add(px * kMetre, py * y, 0.0);
      DivideSplitterIsland(junction.get(), arm);
      EXPECT_EQ(ic.Flags, c.flags);
      EXPECT_EQ(sPLine::IsEmpty(&island.KerbLine1), c.flags != 0);
      EXPECT_TRUE(island.KerbLine0.Closed);
    }
  }
}

// Direct crossings whose lines meet at X1 inside or just outside the
// island, with the kerbs on the crossing lines themselves (no kerb offset)
// and square inner bends.
class DirectCrossingTest : public IslandCrossingTest {
 protected:
  static sPoint Along(const sPoint& from, const sPoint& to, double length) {
    const double d = Distance2D(&from, &to);
    return sPoint{from.x + (to.x - from.x) * length / d, from.y + (to.y - from.y) * length / d, 0};
  }
  static void SetCrossingLine(sPLine* line, const sPoint& head, const sPoint& meet) {
    DropsPLineVertexList(line);
    const sPoint tail = Along(head, meet, -10 * kMetre);
    line->Add(head.x, head.y, 0.0);
    line->Add(tail.x, tail.y, 0.0);
  }
  // The inner crossing lines meet at the point `offset` past the entry
  // kerb (negative: short of it) on the way from the entry head towards
  // the middle of the island 2 m further out; the outer lines meet in the
  // middle of the island 1 m beyond their heads. Answers where the inner
  // lines meet.
  sPoint Prepare(Junction* junction, JunctionArm** out, double offset) {
    JunctionArm* arm = IslandCrossingTest::Prepare(junction, 34, 34);
    *out = arm;
    const sPoint he = OnDefinitionLine(arm->Entry, 34), hx = OnDefinitionLine(arm->Exit, 34);
    const sPoint heo = OnDefinitionLine(arm->Entry, 37), hxo = OnDefinitionLine(arm->Exit, 37);
    const sPoint middle{(he.x + hx.x) / 2 + 2 * kMetre, (he.y + hx.y) / 2, 0};
    const sPoint far = Along(he, middle, 20 * kMetre);
    sPLine hits{};
    IntersectsPLineAndLine(&hits, &arm->SplitterIsland.EntryKerb.Line, &he, &far, false, nullptr, nullptr);
    EXPECT_TRUE(hits.FirstVertex);
    const sPoint p = hits.FirstVertex ? sPoint{hits.FirstVertex->x, hits.FirstVertex->y, 0} : he;
    DropsPLineVertexList(&hits);
    const sPoint x1 = Along(p, far, offset);
    const sPoint x2{(heo.x + hxo.x) / 2 + 1 * kMetre, (heo.y + hxo.y) / 2, 0};
    SetCrossingLine(&arm->Entry.Crossing.InnerLine, he, x1);
    SetCrossingLine(&arm->Exit.Crossing.InnerLine, hx, x1);
    SetCrossingLine(&arm->Entry.Crossing.OuterLine, heo, x2);
    SetCrossingLine(&arm->Exit.Crossing.OuterLine, hxo, x2);
    JunctionIslandCrossing& ic = arm->SplitterIsland.Crossing;
    ic.Type = 2;
    ic.KerbOffset = 0;
    ic.InternalCornerRadius = 0;
    ic.ExternalCornerRadius = 0;
    return x1;
  }
};

// A bend of the crossing kerb that lies outside the island, or within
// 50 mm of where the kerb enters it, is left out: the island is divided by
// a kerb without it and no radius is reported as not fitting.
TEST_F(DirectCrossingTest, ABendOutsideTheIslandOrAtItsEdgeIsLeftOut) {
  const struct {
    const char* name;
    double offset;
  } cases[] = {{"outside the island", -0.2 * kMetre},
               {"30 mm inside the entry kerb", 30 * kMillimetre},
               {"well inside, kept", 0.4 * kMetre}};
  for (const auto& c : cases) {
    OwnedJunction junction = Make(false);
    JunctionArm* arm = nullptr;
    const sPoint x1 = Prepare(junction.get(), &arm, c.offset);
    ASSERT_TRUE(CalculateSplitterIslandCrossing(junction.get(), arm)) << c.name;
    const JunctionArmSplitterIsland& island = arm->SplitterIsland;
    EXPECT_EQ(island.Crossing.Flags, 0) << c.name;
    ASSERT_TRUE(island.KerbLine1.Closed) << c.name;
    for (int16_t test = kWarningIslandEntryCornerRadius; test <= kWarningIslandInternalAndExternalRadii; ++test)
      EXPECT_EQ(CountWarnings(junction.get(), test), 0) << c.name << " " << test;
    const bool kept = c.offset > 0.1 * kMetre;
    int32_t atBend = 0;
    for (const sPLineVertex* v = island.KerbLine0.FirstVertex; v; v = v->Next)
      if (Distance2D(&v->Point, &x1) < kMillimetre) ++atBend;
    EXPECT_EQ(atBend, kept ? 1 : 0) << c.name;
  }
}

// An entry corner radius too large for the island gives warning 202 once for
// the arm, however many crossing kerbs it affects, and the stored radius
// stays as it was.
TEST_F(IslandCrossingTest, AnEntryCornerRadiusTooLargeIsReportedOnceAndKept) {
  OwnedJunction junction = Make(false);
  JunctionArm* arm = Prepare(junction.get(), 34, 34);
  JunctionIslandCrossing& ic = arm->SplitterIsland.Crossing;
  ic.Type = 1;
  ic.EntryCornerRadius = 3 * kMetre;
  CalculateSplitterIslandCrossing(junction.get(), arm);
  EXPECT_EQ(CountWarnings(junction.get(), kWarningIslandEntryCornerRadius), 1);
  EXPECT_DOUBLE_EQ(ic.EntryCornerRadius, 3 * kMetre);
  // Again: still one.
  CalculateSplitterIsland(junction.get(), arm);
  CalculateSplitterIslandCrossing(junction.get(), arm);
  EXPECT_EQ(CountWarnings(junction.get(), kWarningIslandEntryCornerRadius), 1);
}

// Without a whole exit crossing only the exit is reported (311); without a
// whole entry crossing the entry is reported (310) and, since nothing can
// be carried through the island, the exit as well (311).
TEST_F(IslandCrossingTest, AMissingEntryCrossingReportsBothHalvesAndAMissingExitOnlyItself) {
  for (bool entry : {true, false}) {
    OwnedJunction junction = Make(false);
    JunctionArm* arm = Prepare(junction.get(), 34, 34);
    arm->SplitterIsland.Crossing.Type = 1;
    DropsPLineVertexList(entry ? &arm->Entry.Crossing.InnerLine : &arm->Exit.Crossing.InnerLine);
    EXPECT_FALSE(CalculateSplitterIslandCrossing(junction.get(), arm));
    EXPECT_EQ(CountWarnings(junction.get(), 310), entry ? 1 : 0) << entry;
    EXPECT_EQ(CountWarnings(junction.get(), 311), 1) << entry;
    EXPECT_TRUE(sPLine::IsEmpty(&arm->SplitterIsland.Crossing.InnerLine)) << entry;
  }
}

}  // namespace

namespace {

// The validation's tests in their order, each failing alone on the island a
// new arm gets: the code of the first that fails. The nose is moved onto
// the arm's axis a little outside the circulatory carriageway (27 m) where
// the distance tests need it; the default corners have offsets of 0.5 m
// and roundel-end fillets of 0.2 m. On the mirror the same codes.
TEST_F(SplitterIslandTest, EachValidationTestWritesItsOwnCodeInItsOrder) {
  using Set = void (*)(JunctionArm*);
  struct Case {
    const char* name;
    Set set;
    bool twoCornerNose;
    int32_t status;
  };
  static const sPoint* entryArc = nullptr;
  static const sPoint* exitArc = nullptr;
  const Case cases[] = {
      {"as built", [](JunctionArm*) {}, false, 0},
      {"nose offset A below 0, before the entry corner's",
       [](JunctionArm* arm) {
         Corner(arm, kIslandNoseCorner).OffsetA = -1;
         Corner(arm, kIslandEntryCorner).OffsetA = -1;
       },
       false, 0x10},
      {"nose offset B below 0", [](JunctionArm* arm) { Corner(arm, kIslandNoseCorner).OffsetB = -1; }, false, 0x20},
      {"entry offset B beyond its fillet",
       [](JunctionArm* arm) { Corner(arm, kIslandEntryCorner).OffsetB = -0.2 * kMetre - 1; }, false, 0x02},
      {"entry offset B as far as its fillet passes",
       [](JunctionArm* arm) { Corner(arm, kIslandEntryCorner).OffsetB = -0.2 * kMetre; }, false, 0},
      {"exit offset A beyond its fillet",
       [](JunctionArm* arm) { Corner(arm, kIslandExitCorner).OffsetA = -0.2 * kMetre - 1; }, false, 0x04},
      {"entry corner on the carriageway side",
       [](JunctionArm* arm) { Corner(arm, kIslandEntryCorner).Centre = *entryArc; }, false, 0x41},
      {"exit corner on the carriageway side",
       [](JunctionArm* arm) { Corner(arm, kIslandExitCorner).Centre = *exitArc; }, false, 0x88},
      {"nose beyond the entry line", [](JunctionArm* arm) { Corner(arm, kIslandNoseCorner).Centre = *entryArc; },
       false, 0x120},
      {"nose beyond the exit line", [](JunctionArm* arm) { Corner(arm, kIslandNoseCorner).Centre = *exitArc; },
       false, 0x110},
      {"second nose corner beyond the exit line",
       [](JunctionArm* arm) { Corner(arm, kIslandSecondNoseCorner).Centre = *exitArc; }, true, 0x110},
      {"second nose corner of a single nose is not tested",
       [](JunctionArm* arm) { Corner(arm, kIslandSecondNoseCorner).Centre = *exitArc; }, false, 0},
      {"nose within the entry corner's offset B (0.25 < 0.5 m)",
       [](JunctionArm* arm) { Corner(arm, kIslandNoseCorner).Centre = sPoint{kOutsideRadius + 0.25 * kMetre, 0, 0}; },
       false, 0x32},
      {"nose within the exit corner's offset A",
       [](JunctionArm* arm) {
         Corner(arm, kIslandEntryCorner).OffsetB = 0;
         Corner(arm, kIslandNoseCorner).Centre = sPoint{kOutsideRadius + 0.25 * kMetre, 0, 0};
       },
       false, 0x34},
      {"nose within the entry corner's offset and fillet (0.6 < 0.7 m)",
       [](JunctionArm* arm) { Corner(arm, kIslandNoseCorner).Centre = sPoint{kOutsideRadius + 0.6 * kMetre, 0, 0}; },
       false, 0x70},
      {"nose within the exit corner's offset and fillet",
       [](JunctionArm* arm) {
         Corner(arm, kIslandEntryCorner).FilletRadius = 0;
         Corner(arm, kIslandEntryCorner).OffsetB = 0;
         Corner(arm, kIslandNoseCorner).Centre = sPoint{kOutsideRadius + 0.6 * kMetre, 0, 0};
       },
       false, 0xB0},
      {"nose within the entry corner's offset and two fillets (0.8 < 0.9 m)",
       [](JunctionArm* arm) { Corner(arm, kIslandNoseCorner).Centre = sPoint{kOutsideRadius + 0.8 * kMetre, 0, 0}; },
       false, 0x70},
      {"nose within the exit corner's offset and two fillets",
       [](JunctionArm* arm) {
         Corner(arm, kIslandEntryCorner).FilletRadius = 0;
         Corner(arm, kIslandNoseCorner).Centre = sPoint{kOutsideRadius + 0.8 * kMetre, 0, 0};
       },
       false, 0xB0},
      {"nose wider than the base", [](JunctionArm* arm) { Corner(arm, kIslandNoseCorner).OffsetB = 100 * kMetre; },
       false, 0x130},
      {"entry corner too near the exit line, exit side the wider",
       [](JunctionArm* arm) { Corner(arm, kIslandExitCorner).OffsetB = 100 * kMetre; }, false, 0x88},
      {"exit corner too near the entry line, sides equal (0.7 m each)",
       [](JunctionArm* arm) { Corner(arm, kIslandEntryCorner).OffsetA = 100 * kMetre; }, false, 0x88},
      {"exit corner too near the entry line, entry side the wider (1.2 > 0.7 m)",
       [](JunctionArm* arm) {
         Corner(arm, kIslandEntryCorner).OffsetA = 100 * kMetre;
         Corner(arm, kIslandEntryCorner).OffsetB = 1 * kMetre;
       },
       false, 0x41},
      // A straight entry line 1.9 m off the axis and the exit corner 1.2 m
      // off it on the other side: 3.1 m apart, just the entry corner's
      // offset A and fillet (2.9 + 0.2 m). Only nearer fails.
      {"exit corner exactly the entry corner's offset and fillet from the entry line",
       [](JunctionArm* arm) {
         const double side = entryArc->y > 0 ? 1 : -1;
         sPLine* entryLine = &arm->Entry.CalculatedLines.InnerDefinitionLine;
         sPLine::Empty(entryLine);
         sPLine::Add(entryLine, 100 * kMetre, side * 19 * kMetre / 10, 0, 0);
         sPLine::Add(entryLine, 0, side * 19 * kMetre / 10, 0, 0);
         Corner(arm, kIslandExitCorner).Centre = sPoint{277 * kMetre / 10, -side * 12 * kMetre / 10, 0};
         Corner(arm, kIslandEntryCorner).OffsetA = 29 * kMetre / 10;
       },
       false, 0},
  };
  for (bool mirrored : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (mirrored ? ", mirrored" : ""));
      OwnedJunction junction = Make(mirrored);
      JunctionArm* arm = FirstArm(junction.get());
      ASSERT_TRUE(CalculateSplitterIsland(junction.get(), arm));
      ASSERT_EQ(arm->SplitterIsland.Status, 0);
      entryArc = &arm->Entry.IntersectPoints.PointAArcCentre;
      exitArc = &arm->Exit.IntersectPoints.PointAArcCentre;
      c.set(arm);
      EXPECT_EQ(ValidateSplitterIsland(junction.get(), arm, c.twoCornerNose), c.status == 0);
      EXPECT_EQ(arm->SplitterIsland.Status, c.status);
    }
  }
  entryArc = exitArc = nullptr;
}

}  // namespace
