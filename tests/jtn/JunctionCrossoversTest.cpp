// Kerbs joined about the roundabout, yield lines, lane-divider lines and
// centre lines of the arm sides.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "DrawingTest.h"
#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_ArmBody.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_CalcHelpers.h"
#include "clay/CLAY_Memory.h"
#include "jtn/JTN_Crossovers.h"
#include "jtn/JTN_OuterNearestReuse.h"
#include "jtn/JTN_RoadSurface.h"
#include "lib_geom.h"

namespace {

using testing_support::DrawingTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

// Checks how neighbouring arms of a roundabout are tied together and what is then drawn between
// them: yield lines, lane dividers, centre lines, splitter edges and the boundaries of the fastest
// path. A test builds a junction from arm bearings in degrees, runs the steps up to the arm
// geometry, and only then calls the crossover and yield line builders, which work on the arms in
// place. Arms are reached through ArmTable, whose order is settled by the sort within those first
// steps. Lengths are given in metres times the drawing's own metre, and the expected points are
// measured from a junction centre at the origin.
class JunctionCrossoversTest : public DrawingTest {
 protected:
  // The caller keeps the returned handle for as long as it uses the arms, because the tests work
  // through raw pointers taken from it.
  OwnedJunction Make(std::vector<double> degrees) {
    return JunctionBuilder(drawing_->Settings()).Calculable().Arms(std::move(degrees)).Build();
  }
  // The steps up to the arm geometry.
  static int32_t UpToArmGeometry(Junction* junction) {
    // The count is read once and handed to each later step, then returned so that the tests pass
    // the same number on.
    const int32_t n = GetArmCount(junction);
    // These are EXPECT checks because an ASSERT cannot be used in a function that returns a value;
    // a failed step is recorded and the run goes on.
    EXPECT_TRUE(PrepareRoundaboutCalculation(junction));
    for (int32_t i = 0; i < n; ++i) EXPECT_TRUE(PrepareJunctionArm(junction, junction->ArmTable[i].Arm));
    IntersectJunctionArms(junction, n);
    // From here an index into ArmTable means the sorted place of an arm, which is what the tests
    // rely on when they take arm 0 or 1.
    SortJunctionArms(junction, n);
    EXPECT_EQ(CalculateArmGeometry(junction, n), 1);
    return n;
  }
  // Walks the chain through the record headers, so it works for any kind of record in the list; an
  // empty list gives 0.
  static int32_t Count(const LinkedList& list) {
    int32_t count = 0;
    for (const void* item = list.Head; item; item = HeaderOf(item)->Next) ++count;
    return count;
  }
  // Counts only the warnings of one test, so other warnings on the same junction do not disturb
  // the result.
  static int32_t Warnings(const Junction* junction, int16_t testId) {
    int32_t count = 0;
    for (const void* item = junction->Warnings.Head; item; item = HeaderOf(item)->Next)
      if (static_cast<const WarningSymbol*>(item)->TestID == testId) ++count;
    return count;
  }
};

// With one arm there is no neighbour to join, so its own entry and exit kerbs have to close the
// circle between them.
TEST_F(JunctionCrossoversTest, ASingleArmClosesItsKerbsOppositeItself) {
  OwnedJunction junction = Make({30});
  UpToArmGeometry(junction.get());
  CalculateArmCrossovers(junction.get(), 1);
  const double m = CorvaldCadEntity::_1m(junction.get());
  JunctionArm* arm = junction->ArmTable[0].Arm;
  // The arm lies at 30 degrees, so the opposite bearing is 30 + 180 = 210 degrees; on the 27 m
  // outer edge that is about (-23.4 m, -13.5 m).
  const sPoint opposite{27 * m * std::cos(210 * kDegreesToRadians), 27 * m * std::sin(210 * kDegreesToRadians), 0};
  // Both kerbs must reach the same opposite point, one round each side of the circle.
  for (const sPLine* kerb : {&arm->Entry.CalculatedLines.OuterDefinitionLine, &arm->Exit.CalculatedLines.OuterDefinitionLine}) {
    // Stops the test here if the kerb is empty, since the last vertex is read on the next line.
    ASSERT_TRUE(kerb->LastVertex);
    EXPECT_NEAR(Distance2D(&kerb->LastVertex->Point, &opposite), 0.0, 1e-6 * m);
    // The closing arc stays on the outside edge, away from the arm.
    const sPLineVertex* mid = sPLine::GetVertex(kerb, sPLine::Vertexes(kerb) - 20);
    // A vertex 20 places before the end is well inside the closing arc, so a chord cutting across
    // the circle would show as a radius under 27 m.
    EXPECT_NEAR(std::hypot(mid->x, mid->y), 27 * m, 1e-6 * m);
    // A cosine below 0.95 means more than about 18 degrees away from the arm's bearing, so the arc
    // has not run back over the arm. Using the cosine avoids trouble where the angle wraps round.
    EXPECT_LT(std::cos(std::atan2(mid->y, mid->x) - 30 * kDegreesToRadians), 0.95);
  }
  // The yield line is already there although CalculateYieldLines was not called.
  EXPECT_TRUE(sPLine::IsALine(&arm->Entry.CalculatedLines.YieldLine));
}

// Opposite arms leave a wide gap in which the entry kerb of one and the exit kerb of the other
// never cross.
TEST_F(JunctionCrossoversTest, KerbsThatDoNotMeetRunToTheirMiddle) {
  OwnedJunction junction = Make({0, 180});
  UpToArmGeometry(junction.get());
  JunctionArm* a = junction->ArmTable[0].Arm;
  JunctionArm* b = junction->ArmTable[1].Arm;
  // False means that no crossing was found, yet the call still lengthens both kerbs, as the end
  // points below show.
  EXPECT_FALSE(CalculateArmCrossover(junction.get(), a, b));
  EXPECT_EQ(a->CrossoverDone, 0);
  const double m = CorvaldCadEntity::_1m(junction.get());
  const sPoint* endA = &a->Entry.CalculatedLines.OuterDefinitionLine.LastVertex->Point;
  const sPoint* endB = &b->Exit.CalculatedLines.OuterDefinitionLine.LastVertex->Point;
  // The middle between bearings 0 and 180 is 90 degrees, so the shared end on the 27 m edge is (0,
  // 27 m).
  EXPECT_NEAR(endA->x, 0.0, 1e-6 * m);
  EXPECT_NEAR(endA->y, 27 * m, 1e-6 * m);
  EXPECT_NEAR(Distance2D(endA, endB), 0.0, 1e-6 * m);
}

// Arms only 30 degrees apart have kerbs that cross, so the corner between them is rounded when
// there is room for it.
TEST_F(JunctionCrossoversTest, CrossingKerbsGetAFillet) {
  const struct {
    const char* name;
    // Zero means no radius of its own; the fillet is then taken from the roundel, 20 m / 10 = 2 m.
    double entryExitRadiusMetres;
    double roundelMetres;  // outer-edge roundels of both sides
    bool fillet;
    // Expected distance from the crossover point to the arc point on each kerb; not looked at when
    // no fillet is expected.
    double filletMetres;
  } cases[] = {
      {"no entry-exit radius: a tenth of the roundel", 0, 20, true, 2},
      {"a radius within the roundel", 5, 20, true, 5},
      {"tangent points too close: the kerbs meet at their middle", 15, 0.001, false, 0},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh junction, because the crossover step changes the kerb lines it
    // works on.
    OwnedJunction junction = Make({0, 30});
    const double m = CorvaldCadEntity::_1m(junction.get());
    UpToArmGeometry(junction.get());
    JunctionArm* a = junction->ArmTable[0].Arm;
    JunctionArm* b = junction->ArmTable[1].Arm;
    // The radii are set after the arm geometry and before the crossover, so only the crossover
    // step sees them. The entry-exit radius is read from the arm whose entry kerb is joined, while
    // the roundels belong to one side of each arm.
    a->EntryExitRadius.Distance = c.entryExitRadiusMetres * m;
    a->Entry.OuterRoundelRadius.Distance = c.roundelMetres * m;
    b->Exit.OuterRoundelRadius.Distance = c.roundelMetres * m;
    // True stands for joined kerbs, not for a fillet: the third case also returns true and sets
    // CrossoverDone, but leaves FilletDone at 0.
    ASSERT_TRUE(CalculateArmCrossover(junction.get(), a, b)) << c.name;
    EXPECT_EQ(a->CrossoverDone, 1) << c.name;
    EXPECT_EQ(a->FilletDone, c.fillet ? 1 : 0) << c.name;
    // The calculation flag must tell the same as FilletDone, so that later readers of either one
    // agree.
    EXPECT_EQ((a->CalculationFlags & kCalcEntryKerbFilleted) != 0, c.fillet) << c.name;
    const sPLine* ka = &a->Entry.CalculatedLines.OuterDefinitionLine;
    const sPLine* kb = &b->Exit.CalculatedLines.OuterDefinitionLine;
    // Both kerbs end at one point.
    EXPECT_NEAR(Distance2D(&ka->LastVertex->Point, &kb->LastVertex->Point), 0.0, 1e-6 * m) << c.name;
    if (c.fillet) {
      // Measured on both kerbs, as the fillet has to be even: 2 m to each arc point in the first
      // case and 5 m in the second.
      EXPECT_NEAR(Distance2D(&a->CrossoverPoint, &a->Entry.IntersectPoints.OuterArcPoints[1]), c.filletMetres * m,
                  1e-3 * m)
          << c.name;
      EXPECT_NEAR(Distance2D(&a->CrossoverPoint, &b->Exit.IntersectPoints.OuterArcPoints[1]), c.filletMetres * m,
                  1e-3 * m)
          << c.name;
    }
  }
}

// Covers three kinds of arm at once: arm 1 has a straight yield line, arm 2 has a single lane each
// way, and arms 0 and 3 stay as built.
TEST_F(JunctionCrossoversTest, YieldLinesAndLaneLinesOfEveryArm) {
  OwnedJunction junction = Make({0, 90, 180, 270});
  const int32_t n = UpToArmGeometry(junction.get());
  JunctionArm* straight = junction->ArmTable[1].Arm;
  // The flag and the lane counts are changed after the arm geometry and still take effect, since
  // the yield and lane lines are built later.
  straight->Flags |= kArmStraightYieldLine;
  JunctionArm* oneLane = junction->ArmTable[2].Arm;
  oneLane->Entry.Lanes = 1;
  oneLane->Exit.Lanes = 1;
  CalculateArmCrossovers(junction.get(), n);
  // Runs after the crossovers, on the kerbs as they were joined there.
  CalculateYieldLines(junction.get(), n);
  for (int32_t i = 0; i < n; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    const JunctionArmCalculatedLines& entry = arm->Entry.CalculatedLines;
    ASSERT_TRUE(sPLine::IsALine(&entry.YieldLine)) << i;
    // The angle is capped at 135 degrees; the small allowance is only for rounding at the cap
    // itself.
    EXPECT_LE(entry.YieldLineAngle, 135 * kDegreesToRadians + 1e-12) << i;
    EXPECT_GT(entry.YieldLineAngle, 0.0) << i;
    if (arm == straight) {
      // A straight yield line is just its two end points, with no vertices in between.
      EXPECT_EQ(sPLine::Vertexes(&entry.YieldLine), 2);
    }
    for (const JunctionArmSideValues* side : {&arm->Entry, &arm->Exit}) {
      // One divider separates the two lanes of an ordinary side, and a side with one lane has
      // nothing to divide.
      const int32_t expected = arm == oneLane ? 0 : 1;
      int32_t withPoints = 0;
      // Every lane slot is looked at, so a divider left in a wrong slot is counted too.
      for (const JunctionArmLane& lane : side->CalculatedLines.Lanes)
        if (lane.LaneMarkingLine.FirstVertex) ++withPoints;
      EXPECT_EQ(withPoints, expected) << "arm " << i;
      // A centre line is due on the single-lane arm as well, as it does not depend on having a
      // divider.
      EXPECT_TRUE(sPLine::IsALine(&side->CalculatedLines.CentreLine)) << "arm " << i;
    }
    // An entry divider ends on the yield line and comes ever nearer the centre.
    if (arm != oneLane) {
      const sPLine* divider = &arm->Entry.CalculatedLines.Lanes[0].LaneMarkingLine;
      // Larger than any squared distance here, so the first vertex passes.
      double last = 1e300;
      // Stops before the last vertex, so the end point of the divider is not held to the falling
      // distance.
      for (const sPLineVertex* v = divider->FirstVertex; v && v->Next; v = v->Next) {
        // The squared distance is enough for comparing, and it is taken from the origin because
        // the junction's centre lies there.
        const double d = v->x * v->x + v->y * v->y;
        EXPECT_LT(d, last) << "arm " << i;
        last = d;
      }
    }
  }
  // One conflict path for each side's centre line: 4 arms x 2 sides = 8, the single-lane arm
  // included.
  EXPECT_EQ(Count(junction->VehicleConflictPathList), 8);
  EXPECT_EQ(Warnings(junction.get(), kTestLanePinched), 0);
}

// A divider with too little room must give one warning for the arm, not one for every vertex or
// attempt.
TEST_F(JunctionCrossoversTest, APinchedDividerIsReportedOnce) {
  OwnedJunction junction = Make({0, 180});
  const int32_t n = UpToArmGeometry(junction.get());
  JunctionArm* arm = junction->ArmTable[0].Arm;
  const double m = CorvaldCadEntity::_1m(junction.get());
  // Set after the arm geometry, so the carriageway keeps its width while the lanes ask for 2 x 3.8
  // = 7.6 m.
  arm->Entry.RoadLaneWidth = 3.8 * m;  // two such lanes do not fit the 7 m carriageway
  CalculateArmCrossovers(junction.get(), n);
  EXPECT_EQ(Warnings(junction.get(), kTestLanePinched), 1);
}

// The entries' lane lines are built again against the road edge, with the
// nearest outer points and the centre line the crossover step kept: the
// lines must be those built without them, for the edge that shares the outer line's start and
// for a line that shares nothing with it; and a pinched divider too.
TEST_F(JunctionCrossoversTest, EntryLinesRebuiltWithWhatTheCrossoverStepKeptAreThoseBuiltWithout) {
  // Compares bit by bit, without a tolerance: reuse is meant to save work, so even a difference in
  // the last digit counts as a failure.
  auto same = [](const sPLine& a, const sPLine& b) {
    const sPLineVertex* u = a.FirstVertex;
    const sPLineVertex* v = b.FirstVertex;
    for (; u && v; u = u->Next, v = v->Next)
      if (std::memcmp(&u->Point, &v->Point, sizeof(sPoint)) != 0 || std::memcmp(&u->Bulge, &v->Bulge, sizeof(double)))
        return false;
    // Both lines must run out together, otherwise one is merely the beginning of the other.
    return !u && !v;
  };
  for (const bool pinched : {false, true}) {
    SCOPED_TRACE(pinched ? "pinched" : "plain");
    OwnedJunction junction = Make({0, 90, 180, 270});
    const int32_t n = UpToArmGeometry(junction.get());
    const double m = CorvaldCadEntity::_1m(junction.get());
    if (pinched) junction->ArmTable[0].Arm->Entry.RoadLaneWidth = 3.8 * m;
    // One record for each arm, in the same order as ArmTable, so index i belongs to arm i
    // throughout.
    std::vector<EntryLinesReuse> kept(static_cast<size_t>(n));
    // Fills the records while building the crossovers; the rebuilds below then draw on them.
    CalculateArmCrossovers(junction.get(), n, kept.data());
    CalculateYieldLines(junction.get(), n);
    for (int32_t i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      JunctionArm* arm = junction->ArmTable[i].Arm;
      // An empty record would make both builds alike and the comparison would prove nothing about
      // reuse.
      EXPECT_FALSE(kept[static_cast<size_t>(i)].Nearest.Empty());
      // Both lines start empty and belong to this loop, which drops them at its end.
      sPLine edge{}, moved{};
      ASSERT_EQ(GetArmSurfaceLine(junction.get(), arm, &edge, 1), 1);
      CopysPline(&moved, &edge, "test", __LINE__, false, nullptr, nullptr);
      // Shifting every vertex by 0.25 m leaves no point in common with the edge, so nothing kept
      // for the edge may be used for this line.
      for (sPLineVertex* v = moved.FirstVertex; v; v = v->Next) v->y += 0.25 * m;
      const double roadLaneWidth = arm->Entry.RoadLaneWidth;
      // The edge, a line sharing nothing with it, the edge again, and the
      // edge with narrower lanes (its nearest points all hold).
      for (int32_t pass = 0; pass < 4; ++pass) {
        // Going back to the edge in pass 2 shows that a foreign line in pass 1 has not spoilt what
        // is kept.
        const sPLine* outer = pass == 1 ? &moved : &edge;
        // On the pinched arm the last pass asks for 2 x 0.9 x 3.8 = 6.84 m, which is under the 7 m
        // carriageway.
        arm->Entry.RoadLaneWidth = pass == 3 ? 0.9 * roadLaneWidth : roadLaneWidth;
        SCOPED_TRACE(pass);
        // Warnings pile up on the junction, so each build is judged by how many it adds.
        const int32_t before = Warnings(junction.get(), kTestLanePinched);
        // The build without reuse comes first and sets the standard for the one that follows.
        BuildArmEntryLaneLines(junction.get(), arm, outer, nullptr);
        const int32_t warned = Warnings(junction.get(), kTestLanePinched) - before;
        // Copies are needed because the second build puts its lines in the same lane slots.
        std::vector<sPLine> without(kArmLanes);
        for (int32_t k = 0; k < kArmLanes; ++k)
          CopysPline(&without[k], &arm->Entry.CalculatedLines.Lanes[k].LaneMarkingLine, "test", __LINE__, false,
                     nullptr, nullptr);
        std::vector<sPoint> centre;
        for (const sPLineVertex* v = arm->Entry.CalculatedLines.CentreLine.FirstVertex; v; v = v->Next)
          centre.push_back(v->Point);
        BuildArmEntryLaneLines(junction.get(), arm, outer, &kept[static_cast<size_t>(i)]);
        // What is left after taking off the earlier warnings and those of the first build is the
        // second build's share; reuse must neither swallow a warning nor repeat it.
        EXPECT_EQ(Warnings(junction.get(), kTestLanePinched) - before - warned, warned);
        // Only arm 0 was given the wide lanes, and only the passes against the edge at full width
        // are certain to pinch.
        if (pinched && i == 0 && (pass == 0 || pass == 2)) {
          EXPECT_EQ(warned, 1);
        }
        for (int32_t k = 0; k < kArmLanes; ++k) {
          EXPECT_TRUE(same(without[k], arm->Entry.CalculatedLines.Lanes[k].LaneMarkingLine)) << "lane " << k;
          // The copies own their vertices and are dropped in every pass.
          sPLine::Drop(&without[k]);
        }
        size_t c = 0;
        for (const sPLineVertex* v = arm->Entry.CalculatedLines.CentreLine.FirstVertex; v; v = v->Next, ++c)
          EXPECT_TRUE(c < centre.size() && std::memcmp(&v->Point, &centre[c], sizeof(sPoint)) == 0) << c;
        // The loop above catches extra or different vertices; this catches a centre line that ends
        // too early.
        EXPECT_EQ(c, centre.size());
        // Two empty dividers would also compare as equal, so the line is checked to be there.
        EXPECT_TRUE(sPLine::IsALine(&arm->Entry.CalculatedLines.Lanes[0].LaneMarkingLine));
      }
      // Undoes the narrower lanes of the last pass before moving on to the next arm.
      arm->Entry.RoadLaneWidth = roadLaneWidth;
      sPLine::Drop(&edge);
      sPLine::Drop(&moved);
    }
    if (!pinched) {
      EXPECT_EQ(Warnings(junction.get(), kTestLanePinched), 0);
    }
  }
}

// A centre line kept with what it was built from is given back only for
// the same lines and values: each change below moves the line, and the
// build with the kept line must then give what the build without it gives.
TEST_F(JunctionCrossoversTest, AKeptCentreLineIsGivenBackOnlyForTheLinesItWasBuiltFrom) {
  // Keeps whole vertices by value, so the line can be rebuilt afterwards. The Next pointers inside
  // the copies still belong to the old line and must not be followed.
  auto copy = [](const sPLine& line) {
    std::vector<sPLineVertex> vertices;
    for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) vertices.push_back(*v);
    return vertices;
  };
  auto same = [](const std::vector<sPLineVertex>& a, const std::vector<sPLineVertex>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::memcmp(&a[i].Point, &b[i].Point, sizeof(sPoint)) != 0 || a[i].Bulge != b[i].Bulge) return false;
    return true;
  };
  struct Change {
    const char* name;
    // A plain function pointer takes only lambdas that capture nothing, which is why the metre is
    // passed in as an argument.
    void (*apply)(JunctionArmSideValues* side, double metre);
  };
  // The unchanged entry has to stay first, because the check further down compares against the
  // name of element 0.
  const Change changes[] = {
      {"as built", [](JunctionArmSideValues*, double) {}},
      {"the inner line moved",
       [](JunctionArmSideValues* side, double m) {
         // One centimetre is a small shift, but enough that the kept line no longer fits.
         for (sPLineVertex* v = side->CalculatedLines.InnerDefinitionLine.FirstVertex; v; v = v->Next) v->x += 0.01 * m;
       }},
      {"the outer line moved",
       [](JunctionArmSideValues* side, double m) {
         for (sPLineVertex* v = side->CalculatedLines.OuterDefinitionLine.FirstVertex; v; v = v->Next) v->y += 0.01 * m;
       }},
      {"PointB on an earlier vertex",
       [](JunctionArmSideValues* side, double) { side->IntersectPoints.PointBVertex -= 20; }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    // A fresh junction for every change, as the changes are made directly on the side's lines.
    OwnedJunction junction = Make({0, 90, 180, 270});
    const int32_t n = UpToArmGeometry(junction.get());
    CalculateArmCrossovers(junction.get(), n);
    JunctionArmSideValues* side = &junction->ArmTable[1].Arm->Entry;
    ASSERT_TRUE(side->CalculatedLines.YieldLine.FirstVertex);
    SideCentreLineReuse reuse;
    // The first build fills the reuse record together with what the line was built from.
    ASSERT_TRUE(BuildSideCentreLine(junction.get(), side, 1, &reuse));
    const std::vector<sPLineVertex> kept = copy(side->CalculatedLines.CentreLine);
    change.apply(side, CorvaldCadEntity::_1m(junction.get()));
    // Built after the change and without the record, this is the line that the reusing build has
    // to match.
    ASSERT_TRUE(BuildSideCentreLine(junction.get(), side, 1, nullptr));
    const std::vector<sPLineVertex> without = copy(side->CalculatedLines.CentreLine);
    // Taken after the two earlier builds, so that only the third one is counted.
    const int32_t conflictLines = Count(junction->VehicleConflictPathList);
    ASSERT_TRUE(BuildSideCentreLine(junction.get(), side, 1, &reuse));
    EXPECT_TRUE(same(copy(side->CalculatedLines.CentreLine), without));
    // Makes sure each change really moves the centre line; without that, a stale line would pass
    // the check above. The names are compared as pointers, which works because both come from the
    // same array.
    EXPECT_EQ(same(kept, without), change.name == changes[0].name);
    // Its copy joins the conflict paths either way.
    EXPECT_EQ(Count(junction->VehicleConflictPathList), conflictLines + 1);
  }
}

// Against a surface line the yield point is the crossing of the yield
// bearing from PointA with the line nearest PointA, wherever along the line
// it lies and whatever lies far off; with none, the outer line's point.
TEST_F(JunctionCrossoversTest, TheYieldPointFromAnAngleIsTheSurfaceLinesCrossingNearestPointA) {
  OwnedJunction junction = Make({0, 90, 180, 270});
  const int32_t n = UpToArmGeometry(junction.get());
  CalculateArmCrossovers(junction.get(), n);
  JunctionArm* arm = junction->ArmTable[0].Arm;
  JunctionArmIntersectPoints* points = &arm->Entry.IntersectPoints;
  JunctionArmCalculatedLines* lines = &arm->Entry.CalculatedLines;
  // The bearing used below is turned by this angle, so zero would make the test meaningless.
  ASSERT_NE(lines->YieldLineAngle, 0.0);
  const double m = CorvaldCadEntity::_1m(junction.get());
  // Copied by value, so the expected points do not depend on anything the calls might write.
  const sPoint a = points->PointA;
  const double bearing =
      std::atan2(junction->Location.y - a.y, junction->Location.x - a.x) - std::fabs(lines->YieldLineAngle);
  // A point `along` metres out on the bearing, `off` metres to its side.
  auto at = [&](double along, double off) {
    // Turns a pair of metres into the frame of the bearing, with positive `off` to the left. For a
    // bearing of 0, at(6, 1) lies 6 m in x and 1 m in y from PointA.
    return sPoint{a.x + along * m * std::cos(bearing) - off * m * std::sin(bearing),
                  a.y + along * m * std::sin(bearing) + off * m * std::cos(bearing), 0.0};
  };
  // A piece 2 m long at right angles to the bearing, which it cuts exactly `along` metres from
  // PointA.
  auto across = [&](double along) { return std::vector<sPoint>{at(along, -1), at(along, 1)}; };
  struct Case {
    const char* name;
    // All points go into one line, so the join between two pieces is a segment as well and can
    // cross the bearing.
    std::vector<std::vector<sPoint>> pieces;  // joined in order
    double expected;                          // metres along the bearing; 0: the outer line's point
  };
  // In the second case the pieces at 9 and 5 m are joined by a segment that crosses at 7 m, so
  // there are three crossings, the nearest last. In the third, the join from the far piece crosses
  // at about 7.6 m, still beyond 7. In the last, all points lie at least 30 m to one side.
  const Case cases[] = {
      {"one crossing", {across(6)}, 6},
      {"the nearer crossing later on the line", {across(9), across(5)}, 5},
      {"far segments first", {{at(40, 30), at(60, 30), at(60, 50), at(40, 50)}, across(7)}, 7},
      {"segments beside the bearing", {{at(1, -3), at(3, -3), at(3, -0.5)}, across(4)}, 4},
      {"no crossing", {{at(40, 30), at(60, 30), at(60, 50)}}, 0},
  };
  // Worked out without a surface line, this is the point to fall back on when the surface is not
  // crossed.
  sPoint fromOuter{};
  ASSERT_TRUE(YieldPointFromAngle(junction.get(), points, lines, &fromOuter, nullptr));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sPLine surface{};
    for (const std::vector<sPoint>& piece : c.pieces)
      for (const sPoint& p : piece) sPLine::Add(&surface, &p);
    sPoint out{};
    // Succeeds even when nothing is crossed, so a caller cannot tell from the result which of the
    // two lines gave the point.
    ASSERT_TRUE(YieldPointFromAngle(junction.get(), points, lines, &out, &surface));
    const sPoint expected = c.expected > 0 ? at(c.expected, 0) : fromOuter;
    EXPECT_NEAR(out.x, expected.x, 1e-6 * m);
    EXPECT_NEAR(out.y, expected.y, 1e-6 * m);
    sPLine::Drop(&surface);
  }
}

TEST_F(JunctionCrossoversTest, FastestPathBoundariesKeepOffTheIsland) {
  OwnedJunction junction = Make({0, 90, 180, 270});
  const int32_t n = UpToArmGeometry(junction.get());
  CalculateArmCrossovers(junction.get(), n);
  CalculateYieldLines(junction.get(), n);
  const double m = CorvaldCadEntity::_1m(junction.get());
  // The island's radius is 15 m, so the inner boundary has to stay 15 + 1.5 = 16.5 m from the
  // centre.
  junction->FastestLine.IslandOffset = 1.5 * m;
  junction->FastestLine.EntryOffset = junction->FastestLine.ExitOffset = 1 * m;
  // Arms at 0 and 180 degrees make a path straight across, which has to bend round the island.
  JunctionArm* entry = junction->ArmTable[0].Arm;
  JunctionArm* exit = junction->ArmTable[2].Arm;
  // The inner boundary needs the junction's standard.
  EXPECT_EQ(BuildFastestPathInnerBoundary(junction.get(), entry, exit, 0.3 * m), nullptr);
  auto* standard = AllocateRecord<JunctionStandard>(kStructIdJunctionStandardRoundabout, "JunctionCrossoversTest", __LINE__);
  // Attached for this one call and taken off again right after it, because the test frees the
  // record itself and the junction must not be left pointing at it.
  junction->Standard = standard;
  DwgEntityPLine* inner = BuildFastestPathInnerBoundary(junction.get(), entry, exit, 0.3 * m);
  junction->Standard = nullptr;
  ASSERT_NE(inner, nullptr);
  ASSERT_GE(sPLine::Vertexes(&inner->PLine), 3);
  for (const sPLineVertex* v = inner->PLine.FirstVertex; v; v = v->Next)
    EXPECT_GE(std::hypot(v->x, v->y), (15 + 1.5) * m - 1e-6 * m);
  // It passes the island on the far side from the arms' own gap.
  bool north = false;
  // One vertex beyond 10 m in y is enough to show which side of the island the path takes.
  for (const sPLineVertex* v = inner->PLine.FirstVertex; v; v = v->Next) north = north || v->y > 10 * m;
  EXPECT_TRUE(north);
  // The outer boundary is built with no standard attached, unlike the inner one.
  DwgEntityPLine* outer = BuildFastestPathOuterBoundary(junction.get(), entry, exit, 0.3 * m);
  ASSERT_NE(outer, nullptr);
  EXPECT_GE(sPLine::Vertexes(&outer->PLine), 3);
  for (DwgEntityPLine* item : {inner, outer}) {
    // The boundaries belong to the caller. Their vertices go first, as they are reached only
    // through the record that is released next.
    sPLine::Drop(&item->PLine);
    ReleaseMemory(item, "JunctionCrossoversTest", __LINE__);
  }
  ReleaseMemory(standard, "JunctionCrossoversTest", __LINE__);
}

// The outer boundary of the fastest path keeps the entry and exit offsets
// (1 m) from the kerbs at its ends; with calculation bit 0x8 it keeps them
// from the kerbs moved in by the junction's kerb offset (0.4 m), so 0.6 m
// from the kerb lines. No other bit does that, bit 0x1 beside it included.
TEST_F(JunctionCrossoversTest, TheFastestPathOuterBoundaryTakesTheKerbOffsetOnlyWithItsBit) {
  OwnedJunction junction = Make({0, 90, 180, 270});
  const int32_t n = UpToArmGeometry(junction.get());
  CalculateArmCrossovers(junction.get(), n);
  CalculateYieldLines(junction.get(), n);
  const double m = CorvaldCadEntity::_1m(junction.get());
  junction->FastestLine.EntryOffset = junction->FastestLine.ExitOffset = 1 * m;
  // Set for all cases alike, so any difference between them comes from the calculation type: 1 -
  // 0.4 = 0.6 m with the bit, 1 m without.
  junction->CurbOffset = 0.4 * m;
  JunctionArm* entry = junction->ArmTable[0].Arm;
  JunctionArm* exit = junction->ArmTable[2].Arm;
  const sPLine* entryKerb = &entry->Entry.CalculatedLines.OuterDefinitionLine;
  const sPLine* exitKerb = &exit->Exit.CalculatedLines.OuterDefinitionLine;
  struct Case {
    int32_t Type;
    double Apart;  // metres
  };
  // 0x9 is 0x8 and 0x1 together and must act like 0x8 alone, while 0x4 and 0x1 by themselves must
  // change nothing.
  for (const Case& c : {Case{0, 1}, Case{0x8, 0.6}, Case{0x4, 1}, Case{0x1, 1}, Case{0x9, 0.6}}) {
    SCOPED_TRACE(c.Type);
    junction->FastestLine.CalculationType = c.Type;
    DwgEntityPLine* outer = BuildFastestPathOuterBoundary(junction.get(), entry, exit, 0.3 * m);
    ASSERT_NE(outer, nullptr);
    double atStart = 0, atEnd = 0;
    // Measures from the boundary's first vertex to the nearest point of the entry kerb; the exit
    // kerb is measured from the last vertex, since the path runs from entry to exit.
    ASSERT_EQ(MinDistanceTosPLine(entryKerb, &outer->PLine.FirstVertex->Point, nullptr, &atStart, nullptr, nullptr,
                                  nullptr),
              1);
    ASSERT_EQ(MinDistanceTosPLine(exitKerb, &outer->PLine.LastVertex->Point, nullptr, &atEnd, nullptr, nullptr,
                                  nullptr),
              1);
    EXPECT_NEAR(atStart, c.Apart * m, 1e-6 * m);
    EXPECT_NEAR(atEnd, c.Apart * m, 1e-6 * m);
    sPLine::Drop(&outer->PLine);
    ReleaseMemory(outer, "JunctionCrossoversTest", __LINE__);
  }
}

// Each edge runs from the entry side of the arm to its exit side; the kind decides which pair of
// points it joins.
TEST_F(JunctionCrossoversTest, SplitterIslandEdgesJoinTheArmsSides) {
  OwnedJunction junction = Make({0, 180});
  const int32_t n = UpToArmGeometry(junction.get());
  CalculateArmCrossovers(junction.get(), n);
  const double m = CorvaldCadEntity::_1m(junction.get());
  const JunctionArm* arm = junction->ArmTable[0].Arm;
  for (int32_t kind : {0, 1, 2}) {
    sPLine edge;
    BuildSplitterIslandEdge(junction.get(), arm, &edge, kind);
    ASSERT_TRUE(sPLine::IsALine(&edge)) << kind;
    // Kind 1 joins the two PointA points, while kinds 0 and 2 both join the outer intersection
    // points.
    const sPoint* from = kind == 1 ? &arm->Entry.IntersectPoints.PointA : &arm->Entry.IntersectPoints.OuterETWICDIntersect;
    const sPoint* to = kind == 1 ? &arm->Exit.IntersectPoints.PointA : &arm->Exit.IntersectPoints.OuterETWICDIntersect;
    EXPECT_NEAR(Distance2D(&edge.FirstVertex->Point, from), 0.0, 1e-6 * m) << kind;
    EXPECT_NEAR(Distance2D(&edge.LastVertex->Point, to), 0.0, 1e-6 * m) << kind;
    if (kind == 0) {
      // Kind 0 follows the 27 m outer edge all the way, so every vertex is checked and not just
      // the ends.
      for (const sPLineVertex* v = edge.FirstVertex; v; v = v->Next) EXPECT_NEAR(std::hypot(v->x, v->y), 27 * m, 1e-6 * m);
    }
    sPLine::Drop(&edge);
  }
  sPLine edge;
  // A kind beyond 2 gives an empty line, which leaves nothing to drop.
  BuildSplitterIslandEdge(junction.get(), arm, &edge, 3);
  EXPECT_TRUE(sPLine::IsEmpty(&edge));
}

}  // namespace
