// The fastest paths of a roundabout: which arm pairs get one, the ring every
// path keeps to, the warnings of start and end points beyond the blend
// point, the design speed of a radius and the best path of an arm.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DrawingTest.h"
#include "EngineFixture.h"
#include "PathBuilder.h"
#include "RoundaboutSteps.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_FastestPaths.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "lib_geom.h"

namespace {

using roundabout_steps::CountWarnings;
using roundabout_steps::RunStepsToYieldLines;
using testing_support::DrawingTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

class FastestPathsTest : public DrawingTest {
 protected:
  // Paths start and end 20 m out from the yield points.
  OwnedJunction Make(std::vector<double> degrees) {
    OwnedJunction junction = JunctionBuilder(drawing_->Settings()).Calculable().Arms(std::move(degrees)).Build();
    const double m = CorvaldCadEntity::_1m(junction.get());
    junction->FastestLine.StartDistanceFromIntersect = 20 * m;
    junction->FastestLine.EndDistanceFromIntersect = 20 * m;
    return junction;
  }
  static int32_t PathsOf(const JunctionArm* arm) {
    int32_t count = 0;
    for (const JunctionArmFastestLineMinRadius& record : arm->FastestLines) count += sPLine::IsALine(&record.Path);
    return count;
  }
};

TEST_F(FastestPathsTest, DesignSpeedOfARadius) {
  // 20 m: friction near 0.29, about 27 km/h.
  const double v = DesignSpeedFromRadius(20, 0) / kKilometresPerHourToMicrometresPerSecond;
  EXPECT_NEAR(v, 27, 1);
  const double f = v * v / (127 * 20);
  EXPECT_NEAR(f, 0.29, 0.01);
  // So small a radius that V stays below 2 km/h: friction 1.
  const double tiny = 0.01;
  EXPECT_NEAR(DesignSpeedFromRadius(tiny, 0), std::sqrt(127 * tiny * 1.0) * kKilometresPerHourToMicrometresPerSecond,
              1e-6);
  // Superelevation adds to the friction; a speed is never negative.
  EXPECT_GT(DesignSpeedFromRadius(20, 0.05), DesignSpeedFromRadius(20, 0));
  EXPECT_EQ(DesignSpeedFromRadius(-5, 0), 0);
}

TEST_F(FastestPathsTest, ASpeedInTheDrawingsUnitOrInMetresPerSecond) {
  OwnedJunction junction = Make({0});
  const double m = CorvaldCadEntity::_1m(junction.get());
  ScalingUnitDetails kmh{};
  kmh.Factor = kKilometresPerHourToMicrometresPerSecond;
  drawing_->Settings()->ReportingSpeedUnits = &kmh;
  junction->HostData.DrawingSettings = drawing_->Settings();
  EXPECT_NEAR(FastestPathSpeedFromRadius(junction.get(), 20 * m),
              DesignSpeedFromRadius(20, 0) / kKilometresPerHourToMicrometresPerSecond, 1e-9);
  drawing_->Settings()->ReportingSpeedUnits = nullptr;
  EXPECT_NEAR(FastestPathSpeedFromRadius(junction.get(), 20 * m), DesignSpeedFromRadius(20, 0) / 1e6, 1e-9);
}

TEST_F(FastestPathsTest, EveryEntryGetsAPathToEveryOtherExit) {
  OwnedJunction junction = Make({0, 120, 240});
  auto standard = roundabout_steps::AttachBlankStandard(junction.get());
  const int32_t n = RunStepsToYieldLines(junction.get());
  ASSERT_EQ(n, 3);
  EXPECT_EQ(CalculateFastestPaths(junction.get(), n), 1);
  const JunctionRoundabout* r = AsRoundabout(junction.get());
  const double inner = 0.9 * r->CentreIslandDiameter / 2;
  const double outer = 1.1 * (JunctionRoundabout::OutsideETWRadius(junction.get()) + 20 * CorvaldCadEntity::_1m(junction.get()));
  for (int32_t i = 0; i < n; ++i) {
    const JunctionArm* arm = junction->ArmTable[i].Arm;
    ASSERT_EQ(PathsOf(arm), 2) << i;
    // Records 0 and 1 in table order of the exits.
    EXPECT_EQ(arm->FastestLines[0].ExitArm, i == 0 ? 1 : 0) << i;
    EXPECT_EQ(arm->FastestLines[1].ExitArm, i == 2 ? 1 : 2) << i;
    for (int32_t k = 0; k < 2; ++k) {
      const JunctionArmFastestLineMinRadius& record = arm->FastestLines[k];
      EXPECT_GT(record.MinRadius, 0) << i << k;
      EXPECT_NEAR(record.MaxSpeedAtMinRadius,
                  DesignSpeedFromRadius(record.MinRadius / CorvaldCadEntity::_1m(junction.get()), 0) * 1e-6, 1e-9);
      for (const sPLineVertex* v = record.Path.FirstVertex; v; v = v->Next) {
        const double d = std::hypot(v->x - junction->Location.x, v->y - junction->Location.y);
        EXPECT_GE(d, inner) << i << k;
        EXPECT_LE(d, outer) << i << k;
      }
    }
  }
  EXPECT_EQ(CountWarnings(junction.get(), kTestFastestLineStart), 0);
}

TEST_F(FastestPathsTest, ANoEntryArmServesOnlyAsAnExit) {
  OwnedJunction junction = Make({0, 120, 240});
  auto standard = roundabout_steps::AttachBlankStandard(junction.get());
  const int32_t n = RunStepsToYieldLines(junction.get());
  JunctionArm* noEntry = junction->ArmTable[1].Arm;
  noEntry->Flags |= kArmNoEntry;
  CalculateFastestPaths(junction.get(), n);
  EXPECT_EQ(PathsOf(noEntry), 0);
  for (int32_t i : {0, 2}) {
    const JunctionArm* arm = junction->ArmTable[i].Arm;
    ASSERT_EQ(PathsOf(arm), 2) << i;
    const bool exitsAtNoEntry = arm->FastestLines[0].ExitArm == 1 || arm->FastestLines[1].ExitArm == 1;
    EXPECT_TRUE(exitsAtNoEntry) << i;
  }
}

TEST_F(FastestPathsTest, AStartBeyondTheEntryWarnsOncePerArmAtItsBlendPoint) {
  OwnedJunction junction = Make({0, 120, 240});
  auto standard = roundabout_steps::AttachBlankStandard(junction.get());
  const int32_t n = RunStepsToYieldLines(junction.get());
  double along = 0;
  for (int32_t i = 0; i < n; ++i) {
    const JunctionArm* arm = junction->ArmTable[i].Arm;
    double d = 0;
    ASSERT_EQ(MinDistanceTosPLine(&arm->AdjustedAlignment, &arm->Entry.IntersectPoints.PointA, nullptr, nullptr,
                                  nullptr, &d, nullptr),
              1);
    along = std::max(along, d);
  }
  junction->FastestLine.StartDistanceFromIntersect = along + CorvaldCadEntity::_1m(junction.get());
  CalculateFastestPaths(junction.get(), n);
  // Each entry arm fails for both of its exits but warns once.
  EXPECT_EQ(CountWarnings(junction.get(), kTestFastestLineStart), n);
  EXPECT_EQ(CountWarnings(junction.get(), kTestFastestLineEnd), 0);
  int32_t i = 0;
  for (const void* item = junction->Warnings.Head; item; item = HeaderOf(item)->Next, ++i) {
    const auto* warning = static_cast<const WarningSymbol*>(item);
    const JunctionArm* arm = junction->ArmTable[i].Arm;
    EXPECT_EQ(warning->Location.x, arm->BlendPoint.x) << i;
    EXPECT_EQ(warning->Location.y, arm->BlendPoint.y) << i;
    EXPECT_EQ(PathsOf(arm), 0) << i;
  }
}

TEST_F(FastestPathsTest, APathLeavingTheRingIsDiscardedAndItsRecordReused) {
  OwnedJunction junction = Make({0, 120, 240});
  auto standard = roundabout_steps::AttachBlankStandard(junction.get());
  const int32_t n = RunStepsToYieldLines(junction.get());
  JunctionArm* arm = junction->ArmTable[0].Arm;
  int32_t count = CalculateFastestPath(junction.get(), arm, 1, 0);
  ASSERT_EQ(count, 1);
  // Without start and end distances the ring ends at 1.1 R, and a path that
  // starts far out on the arm leaves it: the count stays, record 1 unused.
  junction->FastestLine.StartDistanceFromIntersect = 0;
  junction->FastestLine.EndDistanceFromIntersect = 0;
  EXPECT_EQ(CalculateFastestPath(junction.get(), arm, 2, count), count);
  EXPECT_FALSE(sPLine::IsALine(&arm->FastestLines[1].Path));
  // Slot and count limits.
  EXPECT_EQ(CalculateFastestPath(junction.get(), arm, 0, 1), 1);   // the entry arm itself
  EXPECT_EQ(CalculateFastestPath(junction.get(), arm, 5, 1), 1);   // an empty slot
  EXPECT_EQ(CalculateFastestPath(junction.get(), arm, 1, kArmFastestPaths), kArmFastestPaths);
  (void)n;
}

// A calculation of all paths keeps each arm side's boundary pieces for the
// other paths through it. With arms of different widths the entry and exit
// offsets, and so the pieces, differ from arm to arm: every path built with
// the kept pieces is, to the bit, the path built alone.
TEST_F(FastestPathsTest, PathsBuiltWithKeptBoundaryPiecesAreThePathsBuiltAlone) {
  OwnedJunction junction = Make({0, 100, 200, 290});
  auto standard = roundabout_steps::AttachBlankStandard(junction.get());
  const int32_t n = RunStepsToYieldLines(junction.get());
  ASSERT_EQ(n, 4);
  const double m = CorvaldCadEntity::_1m(junction.get());
  junction->FastestLine.EntryOffset = junction->FastestLine.ExitOffset = 10 * m;
  for (int32_t i = 0; i < n; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    arm->Entry.RoadLaneWidth = arm->Exit.RoadLaneWidth = (2.0 + 0.5 * i) * m;
  }
  JunctionFastestLineSettings first{}, second{};
  ClampFastestLineOffsets(junction.get(), junction->ArmTable[0].Arm, junction->ArmTable[1].Arm, &first);
  ClampFastestLineOffsets(junction.get(), junction->ArmTable[1].Arm, junction->ArmTable[2].Arm, &second);
  ASSERT_NE(first.EntryOffset, second.EntryOffset);
  ASSERT_NE(first.ExitOffset, second.ExitOffset);
  struct Built {
    std::vector<sPoint> points;
    double radius;
  };
  auto take = [](const JunctionArmFastestLineMinRadius& record) {
    Built built{{}, record.MinRadius};
    for (const sPLineVertex* v = record.Path.FirstVertex; v; v = v->Next) built.points.push_back(v->Point);
    return built;
  };
  std::vector<Built> alone;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) {
      if (j == i) continue;
      JunctionArm* arm = junction->ArmTable[i].Arm;
      ASSERT_EQ(CalculateFastestPath(junction.get(), arm, j, 0), 1) << i << j;
      alone.push_back(take(arm->FastestLines[0]));
    }
  FastestPathBoundaryPieces pieces;
  size_t k = 0;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) {
      if (j == i) continue;
      JunctionArm* arm = junction->ArmTable[i].Arm;
      ASSERT_EQ(CalculateFastestPath(junction.get(), arm, j, 0, &pieces), 1) << i << j;
      const Built shared = take(arm->FastestLines[0]);
      const Built& expected = alone[k++];
      EXPECT_EQ(shared.radius, expected.radius) << i << j;
      ASSERT_EQ(shared.points.size(), expected.points.size()) << i << j;
      for (size_t p = 0; p < shared.points.size(); ++p) {
        EXPECT_EQ(shared.points[p].x, expected.points[p].x) << i << j << " " << p;
        EXPECT_EQ(shared.points[p].y, expected.points[p].y) << i << j << " " << p;
      }
    }
}

// The boundary lines themselves, every field of every vertex, whether their
// pieces are kept or made for each path alone: asked for a second time, a
// side's piece comes from the kept ones (and one side's inner piece is read
// where it is kept).
TEST_F(FastestPathsTest, BoundariesBuiltWithKeptPiecesAreTheBoundariesBuiltAlone) {
  OwnedJunction junction = Make({0, 100, 200, 290});
  auto standard = roundabout_steps::AttachBlankStandard(junction.get());
  ASSERT_EQ(RunStepsToYieldLines(junction.get()), 4);
  const double m = CorvaldCadEntity::_1m(junction.get());
  junction->FastestLine.EntryOffset = junction->FastestLine.ExitOffset = 10 * m;
  // Each arm its own clamped offsets, so that a piece kept for one pair of
  // arms is not the piece of another.
  for (int32_t i = 0; i < 4; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    arm->Entry.RoadLaneWidth = arm->Exit.RoadLaneWidth = (2.0 + 0.5 * i) * m;
  }
  auto same = [](const DwgEntityPLine* a, const DwgEntityPLine* b, const std::string& name) {
    ASSERT_NE(a, nullptr) << name;
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(a->PLine.Closed, b->PLine.Closed) << name;
    ASSERT_EQ(sPLine::Vertexes(&a->PLine), sPLine::Vertexes(&b->PLine)) << name;
    int32_t k = 0;
    for (const sPLineVertex *u = a->PLine.FirstVertex, *v = b->PLine.FirstVertex; u && v; u = u->Next, v = v->Next) {
      EXPECT_TRUE(u->x == v->x && u->y == v->y && u->z == v->z && u->Bulge == v->Bulge) << name << " vertex " << k;
      EXPECT_TRUE(u->UserPtr == v->UserPtr && u->UserData1 == v->UserData1 && u->UserData2 == v->UserData2 &&
                  u->Station == v->Station)
          << name << " vertex " << k;
      ++k;
    }
  };
  auto drop = [](DwgEntityPLine* line) {
    if (!line) return;
    sPLine::Drop(&line->PLine);
    ReleaseMemory(line, "FastestPathsTest", __LINE__);
  };
  FastestPathBoundaryPieces pieces;
  for (int32_t round = 0; round < 2; ++round)
    for (int32_t i = 0; i < 4; ++i)
      for (int32_t j = 0; j < 4; ++j) {
        if (j == i) continue;
        JunctionArm* entry = junction->ArmTable[i].Arm;
        JunctionArm* exit = junction->ArmTable[j].Arm;
        const double chord = 5.0 * GetArmScaledLength(junction.get(), entry);
        const std::string name = std::to_string(round) + " " + std::to_string(i) + " to " + std::to_string(j);
        DwgEntityPLine* inner = BuildFastestPathInnerBoundary(junction.get(), entry, exit, chord);
        DwgEntityPLine* innerKept = BuildFastestPathInnerBoundary(junction.get(), entry, exit, chord, &pieces);
        same(inner, innerKept, name + " inner");
        DwgEntityPLine* outer = BuildFastestPathOuterBoundary(junction.get(), entry, exit, chord);
        DwgEntityPLine* outerKept = BuildFastestPathOuterBoundary(junction.get(), entry, exit, chord, &pieces);
        same(outer, outerKept, name + " outer");
        for (DwgEntityPLine* line : {inner, innerKept, outer, outerKept}) drop(line);
      }
}

// A start (or end) distance shorter than the inner line's last step back from
// the yield vertex runs the offset piece from the line's first vertex, as no
// distance at all does: the entry boundary is the one built without one.
TEST_F(FastestPathsTest, ADistanceShorterThanTheStepBackFromTheYieldVertexRunsTheBoundaryFromTheFirstVertex) {
  OwnedJunction junction = Make({0, 120, 240});
  auto standard = roundabout_steps::AttachBlankStandard(junction.get());
  ASSERT_EQ(RunStepsToYieldLines(junction.get()), 3);
  JunctionArm* entry = junction->ArmTable[0].Arm;
  JunctionArm* exit = junction->ArmTable[1].Arm;
  const double mm = CorvaldCadEntity::_1mm(junction.get());
  for (auto [arm, side] : {std::pair{entry, &entry->Entry}, std::pair{exit, &exit->Exit}}) {
    const sPLineVertex* yield = GetInnerDefinitionLineVertexAtPoint(junction.get(), arm, side);
    ASSERT_NE(yield, nullptr);
    ASSERT_NE(yield->Previous, nullptr);
    ASSERT_GT(Distance2D(&yield->Previous->Point, &yield->Point), mm);
  }
  const double chord = 5.0 * GetArmScaledLength(junction.get(), entry);
  auto points = [](const DwgEntityPLine* line) {
    std::vector<double> xy;
    for (const sPLineVertex* v = line->PLine.FirstVertex; v; v = v->Next) {
      xy.push_back(v->x);
      xy.push_back(v->y);
    }
    return xy;
  };
  auto drop = [](DwgEntityPLine* line) {
    if (!line) return;
    sPLine::Drop(&line->PLine);
    ReleaseMemory(line, "FastestPathsTest", __LINE__);
  };
  junction->FastestLine.StartDistanceFromIntersect = junction->FastestLine.EndDistanceFromIntersect = 0;
  DwgEntityPLine* whole = BuildFastestPathInnerBoundary(junction.get(), entry, exit, chord);
  ASSERT_NE(whole, nullptr);
  junction->FastestLine.StartDistanceFromIntersect = junction->FastestLine.EndDistanceFromIntersect = mm;
  DwgEntityPLine* shortDistance = BuildFastestPathInnerBoundary(junction.get(), entry, exit, chord);
  ASSERT_NE(shortDistance, nullptr);
  EXPECT_EQ(points(shortDistance), points(whole));
  drop(whole);
  drop(shortDistance);
}

TEST_F(FastestPathsTest, TheBestRecordIsTheFastestThenTheWidest) {
  OwnedJunction junction = Make({0, 120, 240});
  JunctionArm* arm = testing_support::ArmAt(junction.get(), 0);
  auto fill = [](JunctionArmFastestLineMinRadius* record, double speed, double radius) {
    sPLine::Drop(&record->Path);
    sPLine::Add(&record->Path, 0.0, 0.0);
    sPLine::Add(&record->Path, 1.0, 0.0);
    record->MaxSpeedAtMinRadius = speed;
    record->MinRadius = radius;
  };
  EXPECT_EQ(GetArmFastestPathRecord(junction.get(), arm), nullptr);
  fill(&arm->FastestLines[0], 10, 30);
  fill(&arm->FastestLines[1], 10, 40);
  fill(&arm->FastestLines[2], 9, 90);
  fill(&arm->FastestLines[3], 50, 90);  // beyond the junction's arm count: never looked at
  EXPECT_EQ(GetArmFastestPathRecord(junction.get(), arm), &arm->FastestLines[1]);
  fill(&arm->FastestLines[0], 10, 40);  // a full tie: the earlier stays
  EXPECT_EQ(GetArmFastestPathRecord(junction.get(), arm), &arm->FastestLines[0]);
  JunctionArm* other = testing_support::ArmAt(junction.get(), 2);
  fill(&other->FastestLines[2], 11, 1);
  JunctionArm* owner = nullptr;
  EXPECT_EQ(GetJunctionFastestPathRecord(junction.get(), &owner), &other->FastestLines[2]);
  EXPECT_EQ(owner, other);
}

}  // namespace
