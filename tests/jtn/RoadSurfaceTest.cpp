// The road surface of a roundabout: the surface construction lines of every
// arm pair in the arc, island-to-island and Diroraduv modes, the crown
// stations and Diroraduv crown lines, the level points of an arm and the
// levelled lines. The fixture is the builder's four-arm roundabout (island
// 30 m, apron 2 m, two circulatory lanes of 4 m: apron radius 17 m, outside
// radius 25 m) recalculated in full; its millimetre-drawing twin must give
// the same lines 1,000 times larger, and its left-driving mirror the mirror
// image.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "ControlRecorder.h"
#include "CorvaldDimension.h"
#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "Grips.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "RoundaboutSteps.h"
#include "Slots.h"
#include "Styles.h"
#include "TerrainFake.h"
#include "TestSupport.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_PolylineOffsets.h"
#include "dwg/DWG_PolylineWalk.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_CallRecord.h"
#include "jtn/JTN_RoadSurface.h"
#include "jtn/JTN_SightLines.h"
#include "jtn/JTN_Grips.h"
#include "jtn/JTN_Quantities.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "jtn/JTN_Transform.h"
#include "jtn/JTN_SlipLaneGrips.h"
#include "jtn/JTN_SlipLanes.h"
#include "jtn/JTN_SplitterIsland.h"
#include "jtn/JTN_Utility.h"
#include "lib_dwg.h"
#include "lib_geom.h"

namespace {
namespace jtn_road_surface_test {

namespace {

using testing_support::ArmAt;
using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr int32_t kArcMode = 0;
constexpr int32_t kIslandMode = kSurfaceCrownOn | kSurfaceCrownIslandToIsland;
constexpr int32_t kDiroraduvMode = kSurfaceCrownOn | kSurfaceCrownDiroraduv;
// The derived products that do not bear on the surface are left out.
constexpr int32_t kSurfaceOnly = kSkipSightLines | kSkipSignage | kSkipMarkings | kSkipDesignCheck;

struct Options {
  double Scale = 1.0;
  bool Mirrored = false;
  int32_t Crown = kArcMode;
  bool Levels = false;
  bool Calculate = true;
  bool SlipLane = false;  // the first listed arm gets a slip lane of one 4 m lane
  std::vector<double> Degrees = {0, 90, 180, 270};
};

class RoadSurfaceTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    ClearJunctionCallRecord();
  }
  void TearDown() override {
    junctions_.clear();
    standards_.clear();
    drawing_.reset();
    EngineTest::TearDown();
  }

  // A levelled four-arm roundabout whose arms fall from their crowns by
  // these cross slopes, its surface recalculated; null when it does not
  // build or calculate.
  Junction* LevelledWithCrossSlopes(double entrySide, double exitSide) {
    Options o;
    o.Levels = true;
    o.Calculate = false;
    Junction* j = Make(o);
    if (!j) return nullptr;
    for (void* item = j->Arms.Head; item; item = HeaderOf(item)->Next) {
      auto* arm = static_cast<JunctionArm*>(item);
      arm->CrownToEntrySideCrossSlope = entrySide;
      arm->CrownToExitSideCrossSlope = exitSide;
    }
    const int32_t status = RecalculateJunction(j, kSurfaceOnly);
    EXPECT_EQ(status, 1);
    return status == 1 ? j : nullptr;
  }

  Junction* Make(const Options& o) {
    DrawingSettings* settings = drawing_->Settings();
    settings->UnitsPerDrawingUnit = 1e-6 / o.Scale;  // metres: 1e6 micrometres a unit
    settings->DrivingConvention = o.Mirrored ? 2 : 1;
    std::vector<double> degrees = o.Degrees;
    if (o.Mirrored) {
      for (double& d : degrees) d = -d;
    }
    JunctionBuilder builder(settings);
    builder.Calculable().Arms(degrees);
    if (o.SlipLane) builder.SlipLane(0, 0);
    OwnedJunction junction = builder.Build();
    EXPECT_TRUE(junction);
    if (!junction) return nullptr;
    Junction* j = junction.get();
    EXPECT_NEAR(CorvaldCadEntity::LengthScale(j), o.Scale, 1e-15);
    const double m = CorvaldCadEntity::_1m(j);
    JunctionRoundabout* r = AsRoundabout(j);
    r->CirculatoryLaneWidths[0] = r->CirculatoryLaneWidths[1] = 4 * m;
    // The blend points are searched 40-50 m out, so the arms stay short.
    j->FastestPathSettings.InnerRadius = 40 * m;
    j->FastestPathSettings.OuterRadius = 50 * m;
    j->HostData.DrivingConvention = o.Mirrored ? 2 : 1;
    j->HostData.DrawingSettings = settings;
    j->Surface.Flags = o.Crown;
    j->Surface.Fraction[0] = 0.5;
    j->Surface.Fraction[1] = 0.25;
    if (o.Levels) {
      j->Surface.LevelFlags |= kSurfaceLevelsOn;
      j->Surface.ElevationAtCenter = 12 * m;
      for (void* item = j->Arms.Head; item; item = HeaderOf(item)->Next) {
        auto* arm = static_cast<JunctionArm*>(item);
        arm->ElevationAtStart = 10 * m;
        arm->ElevationFlags |= kArmKeepGivenGrade;
      }
    }
    for (void* item = j->Arms.Head; item; item = HeaderOf(item)->Next) {
      auto* arm = static_cast<JunctionArm*>(item);
      arm->CrownFractions[0] = arm->CrownFractions[1] = 0.5;
      arm->CrownOffsets[0] = arm->CrownOffsets[1] = 5 * m;
    }
    if (o.SlipLane) {
      JunctionArmSlipLane& s = ArmAt(j, 0)->SlipLane;
      testing_support::SetSampleSlipLane(s, m);
      s.Curve.MaxIslandWidth = 3 * m;
      s.Elevations.EntryTranstionDistance = s.Elevations.ExitTranstionDistance = 5 * m;
      s.Elevations.EntryCurveTranstionDistance = s.Elevations.ExitCurveTranstionDistance = 5 * m;
    }
    standards_.push_back(roundabout_steps::AttachBlankStandard(j));
    if (o.Calculate) {
      EXPECT_EQ(RecalculateJunction(j, kSurfaceOnly), 1);
    }
    junctions_.push_back(std::move(junction));
    return j;
  }
  static double M(const Junction* j) { return CorvaldCadEntity::_1m(j); }
  static JunctionArmSurfaceConstruction& Lines(const Junction* j, int32_t position) {
    return ArmAt(j, position)->SurfaceConstruction;
  }
  static std::vector<sPoint> Points(const sPLine& line) {
    std::vector<sPoint> out;
    for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) out.push_back(v->Point);
    return out;
  }

  std::unique_ptr<PathDrawing> drawing_;
  std::vector<OwnedJunction> junctions_;
  std::vector<roundabout_steps::OwnedStandard> standards_;
};

// Every line of every arm, named, in a fixed order.
std::vector<std::pair<std::string, const sPLine*>> SurfaceLinesOf(const Junction* j) {
  std::vector<std::pair<std::string, const sPLine*>> out;
  for (int32_t i = 0; i < 4; ++i) {
    const JunctionArmSurfaceConstruction& s = ArmAt(j, i)->SurfaceConstruction;
    const std::string arm = "arm " + std::to_string(i) + " ";
    out.push_back({arm + "alignment", &s.ConstructionAlignment});
    out.push_back({arm + "elevated alignment", &s.ConstructionElevatedAlignment});
    out.push_back({arm + "entry crown", &s.ConstructionEntryDiroraduvCrownLine});
    out.push_back({arm + "exit crown", &s.ConstructionExitDiroraduvCrownLine});
    out.push_back({arm + "crown", &s.ConstructionDiroraduvCrownLine});
    out.push_back({arm + "elevated crown", &s.ConstructionElevatedDiroraduvCrownline});
    out.push_back({arm + "outer edge", &s.ConstructionElevatedOuterETW});
    out.push_back({arm + "outer kerb", &s.ConstructionElevatedOuterKerb});
  }
  return out;
}

// ---------------------------------------------------------------------------
// The lines of the three modes, at two scales and mirrored

TEST_F(RoadSurfaceTest, EveryPairGetsItsLinesAtAnyScaleAndMirrored) {
  struct Mode {
    const char* Name;
    int32_t Crown;
  };
  for (const Mode& mode :
       {Mode{"arc", kArcMode}, Mode{"island to island", kIslandMode}, Mode{"Diroraduv", kDiroraduvMode}}) {
    SCOPED_TRACE(mode.Name);
    Options o;
    o.Crown = mode.Crown;
    o.Levels = true;
    Junction* metre = Make(o);
    o.Scale = 0.001;
    Junction* millimetre = Make(o);
    o.Scale = 1;
    o.Mirrored = true;
    Junction* mirrored = Make(o);
    ASSERT_TRUE(metre && millimetre && mirrored);
    EXPECT_TRUE(metre->RecalculationState & kStateSurfaceLines);

    for (int32_t i = 0; i < 4; ++i) {
      const JunctionArm* arm = ArmAt(metre, i);
      const sPLine& align = arm->SurfaceConstruction.ConstructionAlignment;
      ASSERT_TRUE(sPLine::IsALine(&align)) << i;
      // In along the arm, round, out along the next exit arm.
      const JunctionArm* next = JunctionArm::GetNextExitArm(arm, metre);
      EXPECT_NEAR(Distance2D(&align.FirstVertex->Point, &arm->AdjustedAlignment.FirstVertex->Point), 0, 1e-6);
      EXPECT_NEAR(Distance2D(&align.LastVertex->Point, &next->AdjustedAlignment.FirstVertex->Point), 0, 1e-6);
      EXPECT_TRUE(sPLine::IsALine(&arm->SurfaceConstruction.ConstructionElevatedAlignment)) << i;
      EXPECT_TRUE(sPLine::IsALine(&arm->SurfaceConstruction.ConstructionElevatedOuterETW)) << i;
      EXPECT_TRUE(sPLine::IsALine(&arm->SurfaceConstruction.ConstructionElevatedOuterKerb)) << i;
      EXPECT_EQ(sPLine::IsALine(&arm->SurfaceConstruction.ConstructionDiroraduvCrownLine),
                mode.Crown == kDiroraduvMode)
          << i;
    }

    const auto a = SurfaceLinesOf(metre), b = SurfaceLinesOf(millimetre), c = SurfaceLinesOf(mirrored);
    for (size_t k = 0; k < a.size(); ++k) {
      const std::vector<sPoint> pa = Points(*a[k].second), pb = Points(*b[k].second), pc = Points(*c[k].second);
      ASSERT_EQ(pa.size(), pb.size()) << a[k].first;
      ASSERT_EQ(pa.size(), pc.size()) << a[k].first;
      for (size_t v = 0; v < pa.size(); ++v) {
        const double size = std::max(1.0, std::hypot(pa[v].x, pa[v].y));
        EXPECT_NEAR(pb[v].x * 1000, pa[v].x, 1e-6 * size) << a[k].first << " vertex " << v;
        EXPECT_NEAR(pb[v].y * 1000, pa[v].y, 1e-6 * size) << a[k].first << " vertex " << v;
        EXPECT_NEAR(pb[v].z * 1000, pa[v].z, 1e-6 * std::max(size, std::fabs(pa[v].z))) << a[k].first;
        EXPECT_NEAR(pc[v].x, pa[v].x, 1e-6 * M(metre)) << a[k].first << " vertex " << v;
        EXPECT_NEAR(pc[v].y, -pa[v].y, 1e-6 * M(metre)) << a[k].first << " vertex " << v;
        EXPECT_NEAR(pc[v].z, pa[v].z, 1e-6 * M(metre)) << a[k].first << " vertex " << v;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Surface construction lines

TEST_F(RoadSurfaceTest, AnIntersectionGetsNoLines) {
  OwnedJunction intersection = JunctionBuilder(drawing_->Settings(), kJunctionKindIntersection).Arms({0, 90}).Build();
  ASSERT_TRUE(intersection);
  EXPECT_EQ(BuildSurfaceConstructionLines(intersection.get()), -1);
  for (void* item = intersection->Arms.Head; item; item = HeaderOf(item)->Next)
    EXPECT_FALSE(static_cast<JunctionArm*>(item)->SurfaceConstruction.ConstructionAlignment.FirstVertex);
  EXPECT_EQ(BuildSurfaceConstructionLines(nullptr), -1);
}

TEST_F(RoadSurfaceTest, ASingleArmIsItsOwnPairAndItsArcRunsTheFullCircle) {
  Options o;
  o.Degrees = {0};
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  const JunctionArm* arm = ArmAt(j, 0);
  const sPLine& align = arm->SurfaceConstruction.ConstructionAlignment;
  ASSERT_TRUE(sPLine::IsALine(&align));
  // Out and back along the same arm, round the whole circle between.
  const double R = JunctionRoundabout::OutsideETWRadius(j);
  double farthest = 0;
  for (const sPLineVertex* v = align.FirstVertex; v; v = v->Next)
    if (Distance2D(&v->Point, &j->Location) < R + M(j))
      farthest = std::max(farthest, Distance2D(&v->Point, &arm->IntersectPoint));
  EXPECT_NEAR(farthest, 2 * Distance2D(&arm->IntersectPoint, &j->Location), 0.01 * M(j));
  EXPECT_NEAR(Distance2D(&align.FirstVertex->Point, &align.LastVertex->Point), 0, 1e-6);
}

TEST_F(RoadSurfaceTest, ArmsWithoutEntryOrBeforeAnArmWithoutExitOwnNoAlignment) {
  Options o;
  o.Calculate = false;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  JunctionArm* noEntry = ArmAt(j, 1);
  JunctionArm* noExit = ArmAt(j, 3);
  noEntry->Flags |= kArmNoEntry;
  noExit->Flags |= kArmNoExit;
  ASSERT_EQ(RecalculateJunction(j, kSurfaceOnly), 1);
  const int32_t n = GetArmCount(j);
  ASSERT_EQ(n, 4);
  for (int32_t i = 0; i < n; ++i) {
    const JunctionArm* arm = j->ArmTable[i].Arm;
    const bool owns = arm != noEntry && j->ArmTable[(i + 1) % n].Arm != noExit;
    EXPECT_EQ(sPLine::IsALine(&arm->SurfaceConstruction.ConstructionAlignment), owns) << "table entry " << i;
  }
}

TEST_F(RoadSurfaceTest, IslandToIslandFollowsTheChordUnlessItPassesTheApron) {
  struct Case {
    const char* Name;
    std::vector<double> Degrees;
    bool Chord;
  };
  for (const Case& c : {Case{"four arms", {0, 90, 180, 270}, true}, Case{"two opposite arms", {0, 180}, false}}) {
    Options o;
    o.Degrees = c.Degrees;
    Junction* arc = Make(o);
    o.Crown = kIslandMode;
    Junction* island = Make(o);
    ASSERT_TRUE(arc && island) << c.Name;
    const JunctionArm* E = ArmAt(island, 0);
    EXPECT_EQ(InterArmChordClear(island, E, JunctionArm::GetNextExitArm(E, island)), c.Chord) << c.Name;
    // The chord: E's entry PointA followed at once by X's exit PointA.
    auto chord = [](const Junction* j) {
      const JunctionArm* e = ArmAt(j, 0);
      const JunctionArm* x = JunctionArm::GetNextExitArm(e, j);
      for (const sPLineVertex* v = e->SurfaceConstruction.ConstructionAlignment.FirstVertex; v && v->Next; v = v->Next)
        if (Distance2D(&v->Point, &e->Entry.IntersectPoints.PointA) < 1e-6 &&
            Distance2D(&v->Next->Point, &x->Exit.IntersectPoints.PointA) < 1e-6)
          return true;
      return false;
    };
    EXPECT_FALSE(chord(arc)) << c.Name;
    if (c.Chord) {
      EXPECT_TRUE(chord(island)) << c.Name;
    } else {
      EXPECT_EQ(Points(ArmAt(island, 0)->SurfaceConstruction.ConstructionAlignment).size(),
                Points(ArmAt(arc, 0)->SurfaceConstruction.ConstructionAlignment).size())
          << c.Name;
    }
  }
}

TEST_F(RoadSurfaceTest, APointCloseToTheEndMovesItInsteadOfAddingOne) {
  sPLine line;
  line.Add(0.0, 0.0, 0.0);
  line.Add(100.0, 0.0, 0.0);
  const sPoint near{100.0, 4.0, 7.0}, far{100.0, 10.0, 8.0};
  AppendPointMerging(&line, 5.0, &near);
  EXPECT_EQ(CountPolylineVertices(&line), 2u);
  EXPECT_EQ(line.LastVertex->y, 4.0);
  EXPECT_EQ(line.LastVertex->z, 7.0);
  AppendPointMerging(&line, 5.0, &far);
  EXPECT_EQ(CountPolylineVertices(&line), 3u);
  sPLine::Drop(&line);
  // A point exactly the tolerance away still moves the end; one a
  // micrometre farther is added.
  struct Case {
    double y;
    uint32_t vertices;
  };
  for (const Case& c : {Case{5.0, 2u}, Case{5.000001, 3u}}) {
    sPLine edge;
    edge.Add(0.0, 0.0, 0.0);
    edge.Add(100.0, 0.0, 0.0);
    const sPoint point{100.0, c.y, 1.0};
    AppendPointMerging(&edge, 5.0, &point);
    EXPECT_EQ(CountPolylineVertices(&edge), c.vertices) << c.y;
    EXPECT_EQ(edge.LastVertex->y, c.y);
    sPLine::Drop(&edge);
  }
}

// The chord between the two PointA points is clear only when it passes more
// than 100 mm outside the apron (17 m): a chord parallel to the y axis at
// 17.1 m from the centre is not, one a micrometre farther out is.
TEST_F(RoadSurfaceTest, TheChordMustPassMoreThanAHundredMillimetresOutsideTheApron) {
  Options o;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  const double m = M(j);
  JunctionArm* E = ArmAt(j, 0);
  JunctionArm* X = JunctionArm::GetNextExitArm(E, j);
  ASSERT_TRUE(X && X != E);
  ASSERT_NEAR(RoundaboutApronRadius(j), 17 * m, 1e-9 * m);
  struct Case {
    double micrometres;  // beyond apron + 100 mm
    bool clear;
  };
  for (const Case& c : {Case{-1, false}, Case{0, false}, Case{1, true}}) {
    const double x = j->Location.x + 17.1 * m + c.micrometres * 1e-6 * m;
    E->Entry.IntersectPoints.PointA = sPoint{x, j->Location.y - 50 * m, 0};
    X->Exit.IntersectPoints.PointA = sPoint{x, j->Location.y + 50 * m, 0};
    EXPECT_EQ(InterArmChordClear(j, E, X), c.clear) << c.micrometres;
  }
  EXPECT_FALSE(InterArmChordClear(j, E, E));
}

// The entry edge of a pair is carried round to the exit edge's end only when
// the two ends lie more than two steps (600 mm) apart. Both ends are put on
// one circle about the centre, symmetric about the x direction, so their gap
// is exactly their difference in y.
TEST_F(RoadSurfaceTest, TheEntryEdgeIsCarriedRoundOnlyWhenItsEndLiesMoreThanTwoStepsFromTheExitEdge) {
  struct Case {
    double micrometres;  // beyond 600 mm
    bool extended;
  };
  for (const Case& c : {Case{-1, false}, Case{0, false}, Case{1, true}}) {
    SCOPED_TRACE(c.micrometres);
    Options o;
    Junction* j = Make(o);
    ASSERT_TRUE(j);
    const double m = M(j);
    JunctionArm* E = ArmAt(j, 0);
    JunctionArm* X = nullptr;
    for (int32_t i = 0; i < 4; ++i)
      if (j->ArmTable[i].Arm == E) X = j->ArmTable[(i + 1) % 4].Arm;
    ASSERT_NE(X, nullptr);
    sPLine& entry = E->Entry.CalculatedLines.OuterDefinitionLine;
    sPLine& exit = X->Exit.CalculatedLines.OuterDefinitionLine;
    const double r = Distance2D(&entry.LastVertex->Point, &j->Location);
    const double half = (0.6 * m + c.micrometres * 1e-6 * m) / 2;
    const double x = j->Location.x + (entry.LastVertex->x >= j->Location.x ? 1 : -1) * std::sqrt(r * r - half * half);
    entry.LastVertex->x = exit.LastVertex->x = x;
    entry.LastVertex->y = j->Location.y + half;
    exit.LastVertex->y = j->Location.y - half;
    const std::vector<sPoint> before = Points(entry);
    ASSERT_EQ(BuildSurfaceConstructionLines(j), 1);
    const std::vector<sPoint> after = Points(entry);
    // Extended by an arc of 300 mm steps whose own last vertex is dropped
    // again: one vertex more, a step along the circle towards the exit end.
    ASSERT_EQ(after.size(), before.size() + (c.extended ? 1 : 0));
    EXPECT_NEAR(Distance2D(&after.back(), &before.back()), c.extended ? 0.3 * m : 0.0, 1e-3 * m);
    EXPECT_NEAR(Distance2D(&after.back(), &j->Location), r, 1e-6 * m);
  }
}

// The arc between two arms with a radial offset (the output lines use it):
// from E's intersect point round to its entry PointA, then at the radius
// moved out by the offset from a degree past PointA to a degree short of
// X's exit PointA, and round again to X's intersect point. The vertex that
// ended the line before takes the roundel level with all after it; the
// vertices before it keep theirs. On the fixture (no cross slope, centre
// 12 m) the roundel level is 12 m everywhere on the circle.
TEST_F(RoadSurfaceTest, AnOffsetInterArmArcRunsADegreeInsideThePointsAAtTheOffsetRadius) {
  Options o;
  o.Levels = true;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  const double m = M(j);
  JunctionArm* E = ArmAt(j, 0);
  JunctionArm* X = JunctionArm::GetNextExitArm(E, j);
  ASSERT_TRUE(X && X != E);
  const sPoint& C = j->Location;
  auto bearing = [&](const sPoint& p) { return std::atan2(p.y - C.y, p.x - C.x); };
  const double degree = std::numbers::pi / 180;
  const sPoint& A = E->Entry.IntersectPoints.PointA;
  const sPoint& B = X->Exit.IntersectPoints.PointA;
  ASSERT_NEAR(Distance2D(&A, &C), 25 * m, 1e-6 * m);
  ASSERT_NEAR(Distance2D(&B, &C), 25 * m, 1e-6 * m);
  sPLine line;
  line.Add(E->IntersectPoint.x + 10 * m, E->IntersectPoint.y, -5.0);
  line.Add(E->IntersectPoint.x + 5 * m, E->IntersectPoint.y, -5.0);
  ASSERT_TRUE(AppendInterArmArcWithLevels(j, E, 0.3 * m, 1 * m, &line, false));
  const std::vector<sPoint> p = Points(line);
  EXPECT_EQ(p[0].z, -5.0);
  for (size_t i = 1; i < p.size(); ++i) EXPECT_NEAR(p[i].z, 12 * m, 1e-6 * m) << i;
  EXPECT_LT(Distance2D(&p[2], &E->IntersectPoint), 1e-6 * m);
  EXPECT_LT(Distance2D(&p.back(), &X->IntersectPoint), 1e-6 * m);
  // The offset run: the vertices 26 m out, the first a degree past A (its
  // predecessor is A), the last a degree short of B (its successor is B).
  size_t first = 0, last = 0;
  for (size_t i = 0; i < p.size(); ++i)
    if (std::fabs(Distance2D(&p[i], &C) - 26 * m) < 1e-6 * m) {
      if (!first) first = i;
      last = i;
    }
  ASSERT_GT(first, 2u);
  ASSERT_LT(last + 1, p.size());
  EXPECT_NEAR(modAngle(bearing(p[first]) - bearing(A) - degree + std::numbers::pi) - std::numbers::pi, 0, 1e-9);
  EXPECT_NEAR(modAngle(bearing(p[last]) - bearing(B) + degree + std::numbers::pi) - std::numbers::pi, 0, 1e-9);
  EXPECT_LT(Distance2D(&p[first - 1], &A), 1e-6 * m);
  EXPECT_LT(Distance2D(&p[last + 1], &B), 1e-6 * m);
  sPLine::Drop(&line);
}

TEST_F(RoadSurfaceTest, JoiningEdgesNeedsTwoVerticesOnEachSide) {
  sPLine entry, exit, out, one;
  for (double x : {0.0, 10.0, 20.0}) entry.Add(x, 0.0, 0.0);
  for (double x : {0.0, 10.0, 21.0}) exit.Add(x, 5.0, 0.0);
  one.Add(1.0, 1.0, 0.0);
  ASSERT_EQ(JoinInterArmEdge(&out, &entry, &exit), 1);
  const std::vector<sPoint> joined = Points(out);
  ASSERT_EQ(joined.size(), 5u);  // 0, 10 | 21, 10, 0
  EXPECT_EQ(joined[1].x, 10.0);
  EXPECT_EQ(joined[2].x, 21.0);
  EXPECT_EQ(joined[4].y, 5.0);
  EXPECT_EQ(JoinInterArmEdge(&out, &one, &exit), -1);
  EXPECT_FALSE(out.FirstVertex);
  EXPECT_EQ(JoinInterArmEdge(&out, &entry, &one), -1);
  EXPECT_FALSE(out.FirstVertex);
  for (sPLine* l : {&entry, &exit, &out, &one}) sPLine::Drop(l);
}

TEST_F(RoadSurfaceTest, RoundelLevelsAreSharedUnlessTheRoundelLeans) {
  Options o;
  o.Calculate = false;
  o.Levels = true;
  o.Crown = kArcMode;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  j->Surface.ApronCrossSlope = 0.02;
  j->Surface.CrownToICDCrossSlope = 0.03;
  const double m = M(j);
  sPLine line;
  for (double r : {16.0, 20.0, 24.0}) line.Add(r * m, 0.0, 0.0);
  ASSERT_TRUE(SetRoundelLevelsFrom(j, &line, nullptr));
  const std::vector<sPoint> shared = Points(line);
  const sPoint first{16 * m, 0, 0};
  EXPECT_EQ(shared[0].z, CalcElevationOnRoundelPoint(j, &first, 0));
  EXPECT_EQ(shared[1].z, shared[0].z);
  EXPECT_EQ(shared[2].z, shared[0].z);
  // A cross slope alone, or the bit alone, leaves the levels shared.
  for (const auto& [bit, slope] : {std::pair{0, 0.01}, {kSurfacePlaneCrossSlope, 0.0}}) {
    j->Surface.LevelFlags = (j->Surface.LevelFlags & ~kSurfacePlaneCrossSlope) | bit;
    j->Surface.CrossSlope = slope;
    for (sPLineVertex* v = line.FirstVertex; v; v = v->Next) v->z = 0;
    ASSERT_TRUE(SetRoundelLevelsFrom(j, &line, nullptr));
    for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) EXPECT_EQ(v->z, shared[0].z) << bit << " " << slope;
  }
  j->Surface.LevelFlags |= kSurfacePlaneCrossSlope;
  j->Surface.CrossSlope = 0.01;
  ASSERT_TRUE(SetRoundelLevelsFrom(j, &line, line.FirstVertex->Next));
  const std::vector<sPoint> own = Points(line);
  EXPECT_EQ(own[0].z, shared[0].z);
  for (int32_t i = 1; i < 3; ++i) EXPECT_EQ(own[i].z, CalcElevationOnRoundelPoint(j, &own[i], 0)) << i;
  EXPECT_NE(own[1].z, own[2].z);
  sPLine other;
  other.Add(1.0, 1.0, 0.0);
  EXPECT_FALSE(SetRoundelLevelsFrom(j, &line, other.FirstVertex));
  EXPECT_FALSE(SetRoundelLevelsFrom(nullptr, &line, nullptr));
  sPLine::Drop(&line);
  sPLine::Drop(&other);
}

TEST_F(RoadSurfaceTest, ASecondRecalculationKeepsTheLinesItMarkedCurrent) {
  Options o;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  EXPECT_TRUE(j->RecalculationState & kStateSurfaceLines);
  const int32_t before = CountJunctionCalls("BuildSurfaceConstructionLines");
  ASSERT_EQ(RecalculateJunction(j, kSurfaceOnly), 1);
  EXPECT_EQ(CountJunctionCalls("BuildSurfaceConstructionLines"), before);
  EXPECT_TRUE(sPLine::IsALine(&Lines(j, 0).ConstructionAlignment));
  // Through the function table, as the host reaches it.
  EXPECT_EQ(CallService<slot::BuildSurfaceConstructionLines>(static_cast<CorvaldCadEntity*>(j)), 1);
  EXPECT_EQ(CountJunctionCalls("BuildSurfaceConstructionLines"), before + 1);
}

// The build takes the surface inputs from the ground before it levels: the
// centre and an arm that follows the ground get the plane's levels, and the
// approach starts at the sampled level; an arm that keeps its grade keeps
// its start level too.
TEST_F(RoadSurfaceTest, TheBuildTakesItsLevelsFromTheGroundBeforeLevelling) {
  Options o;
  o.Levels = true;
  o.Calculate = false;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  const double m = M(j);
  path_testing::AnalyticTerrain plane;
  plane.Base = 50 * m;
  plane.SlopeX = 0.01;
  path_testing::TerrainFake terrain(plane);
  j->HostData.SurfaceCADObjectID.Present = 1;
  JunctionArm* follows = ArmAt(j, 0);
  follows->ElevationFlags &= ~kArmKeepGivenGrade;
  ASSERT_EQ(RecalculateJunction(j, kSurfaceOnly), 1);
  EXPECT_NEAR(j->Surface.ElevationAtCenter, 50 * m, 1e-6 * m);
  const double ground = plane.HeightAt(follows->BlendPoint.x, follows->BlendPoint.y);
  EXPECT_NEAR(follows->ElevationAtStart, ground, 1e-6 * m);
  EXPECT_GT(std::fabs(ground - 10 * m), m);
  for (int32_t i = 0; i < 2; ++i) {
    const JunctionArm* arm = ArmAt(j, i);
    const sPLine& elevated = arm->SurfaceConstruction.ConstructionElevatedAlignment;
    ASSERT_TRUE(sPLine::IsALine(&elevated)) << i;
    EXPECT_NEAR(elevated.FirstVertex->z, arm->ElevationAtStart, 1e-6 * m) << i;
  }
  EXPECT_EQ(ArmAt(j, 1)->ElevationAtStart, 10 * m);
}

// ---------------------------------------------------------------------------
// Crown stations and Diroraduv crown lines

TEST_F(RoadSurfaceTest, TheCrownRadiusLiesAtItsFractionAcrossTheCarriageway) {
  Options o;
  o.Calculate = false;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  EXPECT_NEAR(RoundaboutApronRadius(j), 17 * M(j), 1e-6);
  EXPECT_NEAR(JunctionRoundabout::OutsideETWRadius(j), 25 * M(j), 1e-6);
  EXPECT_NEAR(CrownRadius(j, 0.5), 21 * M(j), 1e-6);
}

TEST_F(RoadSurfaceTest, AnAbsentSideHasItsStationAtTheVertexNearestH1) {
  Options o;
  o.Crown = kDiroraduvMode;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  JunctionArm* arm = ArmAt(j, 0);
  for (int32_t side : {kEntrySide, kExitSide}) {
    const JunctionArmSideValues& values = side == kEntrySide ? arm->Entry : arm->Exit;
    sPLineVertex* v = nullptr;
    ASSERT_EQ(MinDistanceTosPLine(&values.CalculatedLines.InnerDefinitionLine, &values.IntersectPoints.PointH1,
                                  nullptr, nullptr, &v, nullptr, nullptr),
              1);
    sPoint present{}, absent{};
    double absentDirection = 7;
    ASSERT_TRUE(GetArmSideCrownStation(j, arm, side, &present, nullptr));
    // The crown offset moves a present side's station away from it.
    EXPECT_GT(Distance2D(&present, &v->Point), 1 * M(j)) << side;
    const int32_t flag = side == kEntrySide ? kArmNoEntry : kArmNoExit;
    arm->Flags |= flag;
    ASSERT_TRUE(GetArmSideCrownStation(j, arm, side, &absent, &absentDirection));
    arm->Flags &= ~flag;
    EXPECT_EQ(absent.x, v->x) << side;
    EXPECT_EQ(absent.y, v->y) << side;
    // An absent side's direction runs from V to its next vertex.
    EXPECT_NEAR(absentDirection, std::atan2(v->Next->y - v->y, v->Next->x - v->x), 1e-12) << side;
    // An offset of -11 m takes the station 11 m nearer the centre along the
    // alignment (the x axis): across it at x = 37.9 - 11 m, where the inner
    // line bends towards the roundabout; the direction is the bent line's
    // there, not V's.
    ASSERT_NEAR(v->x, 37.9 * M(j), 1e-6 * M(j)) << side;
    const double keep = arm->CrownOffsets[side];
    arm->CrownOffsets[side] = -11 * M(j);
    sPoint bent{};
    double bentDirection = 7;
    ASSERT_TRUE(GetArmSideCrownStation(j, arm, side, &bent, &bentDirection));
    arm->CrownOffsets[side] = keep;
    EXPECT_NEAR(bent.x, 26.9 * M(j), 1e-6 * M(j)) << side;
    const sPLineVertex* on = values.CalculatedLines.InnerDefinitionLine.FirstVertex;
    while (on && on->Next && std::sqrt(DistanceToLine2DSQRD(&on->Point, &on->Next->Point, 1, &bent)) > 1e-6 * M(j))
      on = on->Next;
    ASSERT_TRUE(on && on->Next) << side;
    const double along = std::atan2(on->Next->y - on->y, on->Next->x - on->x);
    ASSERT_GT(std::fabs(std::remainder(along - std::numbers::pi, 2 * std::numbers::pi)), 0.1) << side;
    EXPECT_NEAR(bentDirection, along, 1e-9) << side;
  }
  EXPECT_FALSE(GetArmSideCrownStation(j, nullptr, kEntrySide, nullptr, nullptr));
}

TEST_F(RoadSurfaceTest, TransitionPointsByMode) {
  Options o;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  JunctionArm* arm = ArmAt(j, 0);
  const double m = M(j);
  const double L = sPLineLength(&arm->AdjustedAlignment, nullptr);
  struct Case {
    int32_t Mode;
    double Distance;
    bool Found;
  };
  for (const Case& c : {Case{0, 0, true}, Case{3, 0, true}, Case{4, 10 * m, true}, Case{4, L + m, false},
                        Case{5, 0, false}, Case{-1, 0, false}}) {
    arm->EntryTransitionMode = c.Mode;
    arm->EntryTransitionDistance = c.Distance;
    sPoint p{};
    double fromStart = -1, toEnd = -1, direction = 0;
    EXPECT_EQ(GetArmSideTransitionPoint(j, arm, kEntrySide, &p, &fromStart, &toEnd, &direction), c.Found)
        << "mode " << c.Mode;
    if (!c.Found) continue;
    EXPECT_NEAR(fromStart + toEnd, sPLineLength(&arm->AdjustedAlignment, nullptr), 1e-6) << "mode " << c.Mode;
    if (c.Mode == 0) {
      EXPECT_EQ(fromStart, 0.0);
      EXPECT_EQ(p.x, arm->AdjustedAlignment.FirstVertex->x);
      EXPECT_EQ(p.y, arm->AdjustedAlignment.FirstVertex->y);
    }
    if (c.Mode == 4) {
      EXPECT_NEAR(toEnd, 10 * m, 1e-6);
    }
  }
  arm->EntryTransitionMode = 0;
  arm->Flags |= kArmNoEntry;
  EXPECT_FALSE(GetArmSideTransitionPoint(j, arm, kEntrySide, nullptr, nullptr, nullptr, nullptr));
  arm->Flags &= ~kArmNoEntry;
  // The recalculation's name for it gives the distance to the alignment's
  // end.
  arm->EntryTransitionMode = 4;
  arm->EntryTransitionDistance = 12 * m;
  double distance = 0;
  EXPECT_TRUE(BuildArmSurfaceEdge(j, arm, 1, &distance));
  EXPECT_NEAR(distance, 12 * m, 1e-6);
}

TEST_F(RoadSurfaceTest, ACrownOffsetThatLeavesTooLittleAlignmentIsCutAndStored) {
  Options o;
  o.Crown = kDiroraduvMode;
  o.Calculate = false;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  for (void* item = j->Arms.Head; item; item = HeaderOf(item)->Next)
    static_cast<JunctionArm*>(item)->CrownOffsets[0] = -50 * M(j);  // towards the alignment's end
  ASSERT_EQ(RecalculateJunction(j, kSurfaceOnly), 1);
  const JunctionArm* arm = ArmAt(j, 0);
  const JunctionArmIntersectPoints& ip = arm->Entry.IntersectPoints;
  const double L = sPLineLength(&arm->AdjustedAlignment, nullptr);
  const double d = Distance2D(&ip.PointA, &ip.PointB);
  double c = 0;
  ASSERT_TRUE(GetPointOnPolylineStation(&arm->AdjustedAlignment, &ip.PointH1, &c, nullptr, false, nullptr));
  EXPECT_NEAR(arm->CrownOffsets[0], c - (L - d * arm->CrownFractions[0]), 1e-6 * M(j));
  // What is left beyond the station is exactly the fraction of |AB|.
  EXPECT_NEAR(L - (c - arm->CrownOffsets[0]), d * arm->CrownFractions[0], 1e-6 * M(j));
  // An offset within the limit stays.
  EXPECT_EQ(LimitCrownOffset(arm, &ip, arm->CrownFractions[0], 0.5 * M(j)), 0.5 * M(j));
  EXPECT_EQ(LimitCrownOffset(arm, nullptr, 0.5, 1e9), 1e9);
}

TEST_F(RoadSurfaceTest, TheCrownEndFollowsThePrimaryFractionOnly) {
  auto entryEnd = [&](double primary, double secondary) {
    Options o;
    o.Crown = kDiroraduvMode;
    o.Calculate = false;
    Junction* j = Make(o);
    j->Surface.Fraction[0] = primary;
    j->Surface.Fraction[1] = secondary;
    EXPECT_EQ(RecalculateJunction(j, kSurfaceOnly), 1);
    const sPLine& entry = Lines(j, 0).ConstructionEntryDiroraduvCrownLine;
    EXPECT_TRUE(sPLine::IsALine(&entry));
    return entry.LastVertex ? entry.LastVertex->Point : sPoint{};
  };
  const sPoint base = entryEnd(0.5, 0.25);
  const sPoint secondary = entryEnd(0.5, 0.4);
  const sPoint primary = entryEnd(0.6, 0.25);
  EXPECT_EQ(base.x, secondary.x);
  EXPECT_EQ(base.y, secondary.y);
  EXPECT_GT(Distance2D(&base, &primary), 0.1 * CorvaldCadEntity::_1m(junctions_.front().get()));
}

// The entry crown line ends on the crown circle (apron 17 m, outside edge
// 25 m, primary fraction F: radius R = 17 + 8 F) at the bearing of PointB
// leaning on by alpha m 1.25 W / |AB| + 2 (2/3 - F) alpha: alpha the angle
// at the centre from PointB to its arc centre, m the side's crown fraction
// (0.5), W the carriageway between apron and outside edge (8 m). The join
// onto the following arm's exit crown starts there, so the combined line,
// as built (before the levelling pushes it off the circle), passes through
// it. The crown lines do not cross, wherever the junction stands.
TEST_F(RoadSurfaceTest, TheEntryCrownEndsOnTheCrownCircleAtPointBsBearingLeaningByTheCarriageway) {
  const struct {
    double F;
    double x, y;  // where the centre is moved, m
  } cases[] = {{0.5, 0, 0}, {0.75, 0, 0}, {0.5, 1000, 500}};
  for (const auto& c : cases) {
    const double F = c.F;
    Options o;
    o.Crown = kDiroraduvMode;
    o.Calculate = false;
    Junction* j = Make(o);
    ASSERT_TRUE(j);
    const sPoint from{0, 0, 0}, to{c.x * M(j), c.y * M(j), 0};
    ASSERT_EQ(MoveJunction(j, &from, &to), 1);
    j->Surface.Fraction[0] = F;
    ASSERT_EQ(RecalculateJunction(j, kSurfaceOnly), 1);
    const double m = M(j);
    const double R = (17 + 8 * F) * m;
    BuildDiroraduvCrownLines(j, ArmAt(j, 0), ArmAt(j, 1), R);
    const sPoint& C = j->Location;
    const JunctionArmIntersectPoints& ip = ArmAt(j, 0)->Entry.IntersectPoints;
    const double toB = std::atan2(ip.PointB.y - C.y, ip.PointB.x - C.x);
    const double alpha =
        std::remainder(std::atan2(ip.PointBArcCentre.y - C.y, ip.PointBArcCentre.x - C.x) - toB, 2 * std::numbers::pi);
    const double AB = Distance2D(&ip.PointA, &ip.PointB);
    ASSERT_GT(AB, 0);
    const double beta = toB + alpha * 0.5 * 1.25 * 8 * m / AB + 2 * (2.0 / 3.0 - F) * alpha;
    const sPoint end{C.x + R * std::cos(beta), C.y + R * std::sin(beta), 0};
    double nearest = 1e300;
    for (const sPoint& p : Points(Lines(j, 0).ConstructionDiroraduvCrownLine))
      nearest = std::min(nearest, Distance2D(&p, &end));
    EXPECT_LT(nearest, 1e-6 * m) << "F " << F << " at " << c.x << ", " << c.y;
  }
}

TEST_F(RoadSurfaceTest, CrownOffsetsFollowTheLineNotTheVertexAddresses) {
  // The same 400-vertex inner line, once appended in order and once built
  // by prepending (its vertices' addresses then run against the line).
  sPLine inOrder, prepended;
  constexpr int32_t kVertices = 400;
  auto at = [](int32_t i) { return sPoint{i * 300.0, 2000.0 * std::sin(i * 0.01), 0.0}; };
  for (int32_t i = 0; i < kVertices; ++i) inOrder.Add(at(i).x, at(i).y, 0.0);
  for (int32_t i = kVertices - 1; i >= 0; --i) {
    const sPoint p = at(i);
    PrependPolylineVertex(&prepended, &p);
  }
  auto crown = [](sPLine* base, sPLine* out) {
    sPLineVertex* start = base->FirstVertex;
    for (int32_t i = 0; i < 50; ++i) start = start->Next;
    sPLineVertex* end = start;
    for (int32_t i = 0; i < 150; ++i) end = end->Next;
    sPlineVariableOffsetPoint table[100] = {};
    int32_t count = 1;
    table[0].vertex = base->FirstVertex;
    BuildVariableCrownOffsets(table, 100, &count, start, 0.0, end, 1500.0);
    // Along the line, without repeats.
    for (int32_t i = 1; i < count; ++i) {
      int32_t before = 0, after = 0;
      for (const sPLineVertex* v = base->FirstVertex; v && v != table[i].vertex; v = v->Next) ++after;
      for (const sPLineVertex* v = base->FirstVertex; v && v != table[i - 1].vertex; v = v->Next) ++before;
      EXPECT_LT(before, after) << i;
    }
    EXPECT_EQ(table[count - 1].vertex, end);
    EXPECT_EQ(table[count - 1].offset, 1500.0);
    return CreateVariableOffsetsPline(out, base, table, count, false, false);
  };
  sPLine a, b;
  ASSERT_TRUE(crown(&inOrder, &a));
  ASSERT_TRUE(crown(&prepended, &b));
  const std::vector<sPoint> pa = Points(a), pb = Points(b);
  ASSERT_EQ(pa.size(), pb.size());
  for (size_t i = 0; i < pa.size(); ++i) {
    EXPECT_NEAR(pa[i].x, pb[i].x, 1e-6) << i;
    EXPECT_NEAR(pa[i].y, pb[i].y, 1e-6) << i;
  }
  for (sPLine* l : {&inOrder, &prepended, &a, &b}) sPLine::Drop(l);
}

// The crown line runs on the inner definition line up to its start vertex
// and leaves it at the next vertex. That start is found by going back the
// side's crown offset from the inner line's vertex nearest PointH1: it is
// the vertex that begins the segment holding the point so far back, the
// vertex itself when the point falls on one. The fixture's inner lines are
// straight there with vertices 0.3 m apart, so an offset of 5 m starts the
// crown 17 vertices (5.1 m) back; 4.75 m and 4.8 m (on a vertex) start it
// 4.8 m back, 4.85 m and 5.1 m (on a vertex) 5.1 m back. Every entry side
// and every exit side alike.
TEST_F(RoadSurfaceTest, TheCrownLineStartsAtTheVertexBeginningTheSegmentTheOffsetReachesBack) {
  const struct {
    double Offset;  // metres
    double Back;    // metres from the vertex nearest PointH1 to the crown's start
  } cases[] = {{5.0, 5.1}, {4.75, 4.8}, {4.8, 4.8}, {4.85, 5.1}, {5.1, 5.1}};
  for (const auto& c : cases) {
    Options o;
    o.Crown = kDiroraduvMode;
    o.Calculate = false;
    Junction* j = Make(o);
    ASSERT_TRUE(j);
    const double m = M(j);
    for (void* item = j->Arms.Head; item; item = HeaderOf(item)->Next)
      static_cast<JunctionArm*>(item)->CrownOffsets[0] = static_cast<JunctionArm*>(item)->CrownOffsets[1] = c.Offset * m;
    ASSERT_EQ(RecalculateJunction(j, kSurfaceOnly), 1);
    for (int32_t i = 0; i < 4; ++i) {
      for (int32_t side : {kEntrySide, kExitSide}) {
        SCOPED_TRACE("offset " + std::to_string(c.Offset) + " arm " + std::to_string(i) +
                     (side == kEntrySide ? " entry" : " exit"));
        // The exit crown line an arm holds is that of the following arm's
        // exit side.
        const JunctionArmSurfaceConstruction& lines = Lines(j, i);
        const sPLine& crown = side == kEntrySide ? lines.ConstructionEntryDiroraduvCrownLine
                                                 : lines.ConstructionExitDiroraduvCrownLine;
        const JunctionArm* arm = ArmAt(j, side == kEntrySide ? i : (i + 1) % 4);
        const JunctionArmSideValues& values = side == kEntrySide ? arm->Entry : arm->Exit;
        EXPECT_EQ(arm->CrownOffsets[side], c.Offset * m);  // within its limit
        const std::vector<sPoint> inner = Points(values.CalculatedLines.InnerDefinitionLine);
        const std::vector<sPoint> line = Points(crown);
        ASSERT_GT(line.size(), 20u);
        size_t nearest = 0;
        for (size_t k = 1; k < inner.size(); ++k)
          if (Distance2D(&inner[k], &values.IntersectPoints.PointH1) <
              Distance2D(&inner[nearest], &values.IntersectPoints.PointH1))
            nearest = k;
        ASSERT_GT(nearest, 20u);
        for (size_t k = nearest - 20; k < nearest; ++k)
          ASSERT_NEAR(Distance2D(&inner[k], &inner[k + 1]), 0.3 * m, 1e-9 * m) << k;
        // The crown's start: the last vertex it shares with the inner line.
        size_t shared = 0;
        while (shared < line.size() && shared < inner.size() && Distance2D(&line[shared], &inner[shared]) < 1e-9 * m)
          ++shared;
        ASSERT_GT(shared, 0u);
        const size_t start = shared - 1;
        ASSERT_LT(start, nearest);
        EXPECT_NEAR((nearest - start) * 0.3, c.Back, 1e-9);
        // It leaves the line at the next vertex (by 15 mm or so).
        EXPECT_GT(Distance2D(&line[shared], &inner[shared]), 0.01 * m);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Level points

TEST_F(RoadSurfaceTest, TheApproachLevelRunsFromTheStartToTheRoundelLevel) {
  Options o;
  o.Levels = true;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  JunctionArm* arm = ArmAt(j, 0);
  const ArmLevelPoints points{j, arm};
  const double m = M(j);
  sPoint intersect = arm->IntersectPoint;
  intersect.z = -1;
  ASSERT_TRUE(InterpolatedLevel(&points, kEntrySide, &intersect));
  const double roundel = CalcElevationOnRoundelPoint(j, &arm->IntersectPoint, 0);
  EXPECT_NEAR(intersect.z, roundel, 1e-6 * m);
  EXPECT_GT(std::fabs(roundel - 10 * m), 0.1 * m);
  sPoint start = arm->AdjustedAlignment.FirstVertex->Point;
  ASSERT_TRUE(InterpolatedLevel(&points, kEntrySide, &start));
  EXPECT_NEAR(start.z, 10 * m, 1e-6 * m);
  // Halfway and beyond the intersect point (on the circulatory part) the
  // same gradient holds.
  const sPLine& align = arm->SurfaceConstruction.ConstructionAlignment;
  double sI = 0;
  ASSERT_TRUE(GetPointOnPolylineStation(&align, &arm->IntersectPoint, &sI, nullptr, false, nullptr));
  for (double f : {0.5, 1.05}) {
    sPoint p{};
    sPLineVertex* segment = nullptr;
    ASSERT_TRUE(PointAtDistanceAlongsPLine(&align, f * sI, &p, &segment, false));
    ASSERT_TRUE(InterpolatedLevel(&points, kEntrySide, &p));
    EXPECT_NEAR(p.z, 10 * m + f * (roundel - 10 * m), 1e-3 * m) << f;
  }
  // Start and intersect point at one station: everything takes the start
  // level.
  arm->IntersectPoint = arm->AdjustedAlignment.FirstVertex->Point;
  sPoint p = intersect;
  ASSERT_TRUE(InterpolatedLevel(&points, kEntrySide, &p));
  EXPECT_NEAR(p.z, 10 * m, 1e-9 * m);
  EXPECT_FALSE(InterpolatedLevel(nullptr, kEntrySide, &p));
}

TEST_F(RoadSurfaceTest, CrownStationsAreLevelPointsOnlyInTheDiroraduvMode) {
  for (int32_t crown : {kArcMode, kDiroraduvMode}) {
    Options o;
    o.Crown = crown;
    o.Levels = true;
    Junction* j = Make(o);
    ASSERT_TRUE(j);
    const ArmLevelPoints points{j, ArmAt(j, 0)};
    sPoint p{1, 1, 1};
    EXPECT_EQ(EntryCrownStation(&points, &p), crown == kDiroraduvMode);
    EXPECT_EQ(ExitCrownStation(&points, &p), crown == kDiroraduvMode);
    EXPECT_EQ(EntryCrownEnd(&points, &p), crown == kDiroraduvMode);
    if (crown == kArcMode) {
      EXPECT_EQ(p.x, 0.0);  // zeroed first
      EXPECT_EQ(p.z, 0.0);
    }
  }
}

TEST_F(RoadSurfaceTest, ATransitionLineThatMeetsTheEdgeTwiceFallsBackToTheProjection) {
  Options o;
  o.Levels = true;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  JunctionArm* arm = ArmAt(j, 0);
  arm->EntryTransitionMode = 4;
  arm->EntryTransitionDistance = 30 * M(j);
  sPoint t{};
  double direction = 0;
  ASSERT_TRUE(GetArmSideTransitionPoint(j, arm, kEntrySide, &t, nullptr, nullptr, &direction));
  const ArmLevelPoints points{j, arm};
  sPoint once{};
  ASSERT_TRUE(EntryTransitionPoint(&points, &once));
  // An edge that zigzags across the line through T twice.
  const double m = M(j);
  const double ux = std::cos(direction), uy = std::sin(direction), nx = -uy, ny = ux;
  sPLine& outer = arm->Entry.CalculatedLines.OuterDefinitionLine;
  sPLine saved = outer;
  sPLine::Zap(&outer);
  for (auto [along, across] : {std::pair{-3.0, 2.0}, {0.5, 2.0}, {0.5, 4.0}, {-0.5, 4.0}, {-0.5, 6.0}, {3.0, 6.0}})
    outer.Add(t.x + (along * ux + across * nx) * m, t.y + (along * uy + across * ny) * m, 0.0);
  sPoint twice{};
  ASSERT_TRUE(EntryTransitionPoint(&points, &twice));
  sPoint projected{};
  sPLineVertex* segment = nullptr;
  ASSERT_TRUE(ProjectPointOntoPolylineOrNearVertexNear(&outer, &t, false, 2 * JunctionArm::TotalWidth(arm), &projected,
                                                       &segment));
  EXPECT_NEAR(twice.x, projected.x, 1e-6);
  EXPECT_NEAR(twice.y, projected.y, 1e-6);
  sPLine::Drop(&outer);
  outer = saved;
}

// The transition point on the outer edge, for edges laid by hand about the
// transition point T (along: the alignment's direction there; across: its
// left normal): the one crossing of the line across T; with two crossings,
// or none, T's projection onto the edge.
TEST_F(RoadSurfaceTest, TheTransitionPointIsTheOneCrossingElseTheProjection) {
  Options o;
  o.Levels = true;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  JunctionArm* arm = ArmAt(j, 0);
  arm->EntryTransitionMode = 4;
  arm->EntryTransitionDistance = 30 * M(j);
  sPoint t{};
  double direction = 0;
  ASSERT_TRUE(GetArmSideTransitionPoint(j, arm, kEntrySide, &t, nullptr, nullptr, &direction));
  const double m = M(j);
  const double ux = std::cos(direction), uy = std::sin(direction);
  auto at = [&](double along, double across) {
    return sPoint{t.x + (along * ux - across * uy) * m, t.y + (along * uy + across * ux) * m, 0};
  };
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> edge;  // metres
    double along, across;  // the expected point, metres
  };
  const Case cases[] = {
      {"one crossing", {{-3, 4}, {3, 4}}, 0, 4},
      // Crossed at 3 m and 5 m across; the edge passes 2 m from T.
      {"two crossings", {{2, -1}, {2, 3}, {-3, 3}, {-3, 5}, {3, 5}}, 2, 0},
      {"no crossing", {{3, -0.5}, {3, 0.5}}, 3, 0},
  };
  sPLine& outer = arm->Entry.CalculatedLines.OuterDefinitionLine;
  const sPLine saved = outer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sPLine::Zap(&outer);
    for (auto [along, across] : c.edge) {
      const sPoint p = at(along, across);
      outer.Add(p.x, p.y, 0.0);
    }
    const ArmLevelPoints points{j, arm};
    sPoint got{};
    ASSERT_TRUE(EntryTransitionPoint(&points, &got));
    const sPoint expected = at(c.along, c.across);
    EXPECT_LT(Distance2D(&got, &expected), 1e-6 * m) << (got.x - t.x) / m << ", " << (got.y - t.y) / m;
    sPLine::Drop(&outer);
  }
  outer = saved;
}

// PointA within 5 mm of the intersect point is left out of the offset arc
// between two arms (the intersect point stands for it); a micrometre more
// and it is a vertex of its own.
TEST_F(RoadSurfaceTest, APointAWithinFiveMillimetresOfTheIntersectPointIsNoVertexOfItsOwn) {
  Options o;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  const double m = M(j);
  JunctionArm* E = ArmAt(j, 0);
  struct Case {
    double micrometres;
    bool vertex;
  };
  for (const Case& c : {Case{4999, false}, Case{5000, false}, Case{5001, true}}) {
    const sPoint a{E->IntersectPoint.x, E->IntersectPoint.y + c.micrometres * 1e-6 * m, 0};
    E->Entry.IntersectPoints.PointA = a;
    sPLine line;
    line.Add(E->IntersectPoint.x + 5 * m, E->IntersectPoint.y, 0.0);
    ASSERT_TRUE(BuildInterArmArc(j, E, 0.3 * m, 1 * m, &line, false));
    const std::vector<sPoint> p = Points(line);
    ASSERT_GT(p.size(), 3u);
    EXPECT_EQ(p[1].x, E->IntersectPoint.x) << c.micrometres;
    EXPECT_EQ(p[1].y, E->IntersectPoint.y) << c.micrometres;
    EXPECT_EQ(Distance2D(&p[2], &a) < 1e-9 * m, c.vertex) << c.micrometres;
    sPLine::Drop(&line);
  }
}

// ---------------------------------------------------------------------------
// Levels

TEST_F(RoadSurfaceTest, WithLevelsOffEveryRoundelLevelIsZero) {
  Options o;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  const sPLine& elevated = Lines(j, 0).ConstructionElevatedAlignment;
  ASSERT_TRUE(sPLine::IsALine(&elevated));
  for (const sPLineVertex* v = elevated.FirstVertex; v; v = v->Next) {
    EXPECT_EQ(CalcElevationOnRoundelPoint(j, &v->Point, 0), 0.0);
    EXPECT_EQ(v->z, 0.0);
  }
}

TEST_F(RoadSurfaceTest, TheElevatedApproachIsLinearInChainageWithoutATransition) {
  Options o;
  o.Levels = true;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  const double m = M(j);
  const JunctionArm* arm = ArmAt(j, 0);
  const sPLine& elevated = arm->SurfaceConstruction.ConstructionElevatedAlignment;
  ASSERT_TRUE(sPLine::IsALine(&elevated));
  EXPECT_NEAR(elevated.FirstVertex->z, 10 * m, 1e-6 * m);
  const double roundel = CalcElevationOnRoundelPoint(j, &arm->IntersectPoint, 0);
  double sI = 0;
  ASSERT_TRUE(GetPointOnPolylineStation(&elevated, &arm->IntersectPoint, &sI, nullptr, false, nullptr));
  double s = 0;
  int32_t checked = 0;
  for (const sPLineVertex* v = elevated.FirstVertex; v && s <= sI; v = v->Next) {
    EXPECT_NEAR(v->z, 10 * m + s / sI * (roundel - 10 * m), 1e-3 * m) << "at " << s / m << " m";
    ++checked;
    if (v->Next) s += Distance2D(&v->Point, &v->Next->Point);
  }
  EXPECT_GT(checked, 10);
  // The departure ends at the next arm's start level.
  EXPECT_NEAR(elevated.LastVertex->z, 10 * m, 1e-3 * m);
}

// With a vertical transition the approach leaves the arm's start at its
// grade (0.02) over a vertical curve, and the departure reaches the next
// arm's start at that arm's grade, both at the arms' start level of 10 m.
// A curve of radius 0 is no transition: the roads then run straight in
// chainage from 10 m to the roundel's 12 m, 75 m away (grade 2 / 75).
TEST_F(RoadSurfaceTest, AVerticalTransitionLeavesTheStartAtItsGrade) {
  struct Case {
    const char* Name;
    double RadiusMetres;
    double Grade;
  };
  for (const Case& c : {Case{"fits", 1000, 0.02}, Case{"too large to fit", 1e9, 0.02}, Case{"radius 0", 0, 2.0 / 75}}) {
    Options o;
    o.Levels = true;
    o.Calculate = false;
    Junction* j = Make(o);
    ASSERT_TRUE(j);
    const double m = M(j);
    for (void* item = j->Arms.Head; item; item = HeaderOf(item)->Next) {
      auto* arm = static_cast<JunctionArm*>(item);
      arm->Flags2 |= 0x40;
      arm->VerticalTransitionRadius = c.RadiusMetres * m;
      arm->GradeAtStart = 0.02;
    }
    ASSERT_EQ(RecalculateJunction(j, kSurfaceOnly), 1);
    const sPLine& elevated = Lines(j, 0).ConstructionElevatedAlignment;
    ASSERT_TRUE(elevated.FirstVertex && elevated.FirstVertex->Next) << c.Name;
    const sPLineVertex* a = elevated.FirstVertex;
    const sPLineVertex* b = a->Next;
    EXPECT_NEAR(a->z, 10 * m, 1e-6 * m) << c.Name;
    EXPECT_NEAR((b->z - a->z) / Distance2D(&a->Point, &b->Point), c.Grade, 2e-3) << c.Name;
    const sPLineVertex* z = elevated.LastVertex;
    const sPLineVertex* y = z->Previous;
    EXPECT_NEAR(z->z, 10 * m, 1e-6 * m) << c.Name;
    EXPECT_NEAR((y->z - z->z) / Distance2D(&y->Point, &z->Point), c.Grade, 2e-3) << c.Name;
  }
}

TEST_F(RoadSurfaceTest, TheCrownLineIsLevelledInTheDiroraduvMode) {
  Options o;
  o.Levels = true;
  o.Crown = kDiroraduvMode;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  for (int32_t i = 0; i < 4; ++i) {
    const JunctionArmSurfaceConstruction& s = Lines(j, i);
    ASSERT_TRUE(sPLine::IsALine(&s.ConstructionElevatedDiroraduvCrownline)) << i;
    EXPECT_NEAR(s.ConstructionElevatedDiroraduvCrownline.FirstVertex->z, 10 * M(j), 1e-3 * M(j)) << i;
  }
}

TEST_F(RoadSurfaceTest, VerticalCurvesRefuseForeignVerticesAndNegativeRadii) {
  sPLine output, other;
  for (double x : {0.0, 10.0, 20.0}) output.Add(x, 0.0, 1.0);
  other.Add(10.0, 0.0, 1.0);
  EXPECT_FALSE(ApplyVerticalCurve(&output, 0.0, other.FirstVertex, true, 0.02, 100.0));
  EXPECT_FALSE(ApplyVerticalCurve(&output, 0.0, output.LastVertex, true, 0.02, -1.0));
  EXPECT_FALSE(ApplyVerticalCurve(&output, 0.0, nullptr, true, 0.02, 100.0));
  for (sPLine* l : {&output, &other}) sPLine::Drop(l);
}

// A vertex whose cross line meets the profile beyond the curve's circle is
// skipped and keeps its level. Here the line runs out 100 past a target 10
// away and back: a level start (grade 0) bending up with radius 20 has its
// circle's centre 20 above the start, so every vertex more than 20 out is
// skipped, and the vertices put in to carry the curve stand on the line as
// it was: 0.05 a unit out along y = 0 (0 to 5), and from 5 back down to the
// target's 1 on the way back.
TEST_F(RoadSurfaceTest, VerticesBeyondTheCurvesCircleKeepTheLevelOfTheLine) {
  sPLine output;
  output.Add(0.0, 0.0, 0.0);
  output.Add(100.0, 0.0, 5.0);
  output.Add(10.0, 1.0, 1.0);
  ASSERT_TRUE(ApplyVerticalCurve(&output, 0.0, output.LastVertex, true, 0.0, 20.0));
  int32_t out = 0, back = 0;
  double worstOut = 0.0, worstBack = 0.0;  // the largest level error on each way
  for (const sPLineVertex* v = output.FirstVertex; v; v = v->Next) {
    if (v->x <= 30.0) continue;
    if (v->y == 0.0) {
      ++out;
      worstOut = std::max(worstOut, std::fabs(v->z - 0.05 * v->x));
    } else {
      ++back;
      worstBack = std::max(worstBack, std::fabs(v->z - (5.0 - 4.0 * (100.0 - v->x) / 90.0)));
    }
  }
  EXPECT_LE(worstOut, 1e-9);
  EXPECT_LE(worstBack, 1e-9);
  // The curve is carried by pieces of a thousandth of its radius.
  EXPECT_GT(out, 3000);
  EXPECT_GT(back, 3000);
  sPLine::Drop(&output);
}

TEST_F(RoadSurfaceTest, InterpolatedLevelsReplaceTheLinesOwnAndTakeTheSecondHalfWhenReversed) {
  // Out along y = 0 and back along y = 1, drawn at level 5.
  sPLine line, output;
  for (auto [x, y] : {std::pair{0.0, 0.0}, {1.0, 0.0}, {2.0, 0.0}, {3.0, 0.0}, {4.0, 0.0}, {4.0, 1.0}, {3.0, 1.0},
                      {2.0, 1.0}, {1.0, 1.0}, {0.0, 1.0}})
    line.Add(x, y, 5.0);
  ChainageMap map(&line);
  // Searched from the start, A lies nearest vertex 6 (chainage 6) and B
  // nearest vertex 1 (chainage 1): reversed, so both are taken from the
  // second half, 6 and 8. The vertices up to chainage 8 get the levels of
  // that gradient, not added to the line's own 5.
  const sPoint a{3.0, 0.6, 20.0}, b{1.0, 0.4, 40.0};
  const sPLineVertex* cursor = line.FirstVertex;
  ASSERT_TRUE(InterpolateLevelsBetween(&map, &a, &b, &cursor, &output, nullptr));
  const std::vector<sPoint> got = Points(output);
  ASSERT_EQ(got.size(), 9u);
  EXPECT_EQ(got[0].z, -40.0);
  EXPECT_EQ(got[6].z, 20.0);
  EXPECT_EQ(got[7].z, 30.0);
  EXPECT_EQ(got[8].z, 40.0);
  EXPECT_EQ(cursor, line.LastVertex->Previous);
  // Equal chainages give A's level.
  sPLine::Drop(&output);
  cursor = line.FirstVertex;
  const sPoint c{0.0, -0.1, 7.0}, d{0.0, -0.2, 9.0};
  ASSERT_TRUE(InterpolateLevelsBetween(&map, &c, &d, &cursor, &output, nullptr));
  for (const sPoint& p : Points(output)) EXPECT_EQ(p.z, 7.0);
  for (sPLine* l : {&line, &output}) sPLine::Drop(l);
}

TEST_F(RoadSurfaceTest, ALineEndingWithin500mOfItsStartFindsItsApproachPointsInItsFirstHalf) {
  // The first arm's pair: P1, its start, at (100 m, 0) and level 10 m; P2,
  // its intersect point, at (25 m, 0) with the roundel's 12 m. The line
  // passes 1 m beside P2 (v1), turns away (v2), comes back through P2
  // itself (v3) and ends on the x axis 500 m from its start, give or take.
  // Within 500 m the search for P2 stops at the middle vertex v2, so P2 is
  // found at v1, which takes P2's level, 12 m. Farther apart, P2 is found at
  // v3, 134.0067 m along, and v1, 75.0067 m along, takes
  // 10 + 2 x 75.0067 / 134.0067 = 11.11945 m.
  Options o;
  o.Levels = true;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  const double m = M(j);
  const ArmLevelPoints points{j, ArmAt(j, 0)};
  sPoint P1{}, P2{};
  ASSERT_TRUE(ArmStartPoint(&points, &P1));
  ASSERT_TRUE(ArmIntersectPoint(&points, &P2));
  ASSERT_NEAR(Distance2D(&P1, &P2), 75 * m, 1e-6 * m);
  ASSERT_NEAR(P1.y, P2.y, 1e-6 * m);
  struct Case {
    const char* Name;
    double Beyond;  // metres beyond 500 m
    double V1Level;
  };
  const double apart = 10 + 2 * std::sqrt(75.0 * 75 + 1) / (std::sqrt(75.0 * 75 + 1) + 59);
  for (const Case& c : {Case{"1 mm within", -0.001, 12}, Case{"exactly 500 m", 0, 12},
                        Case{"1 mm beyond", 0.001, apart}}) {
    SCOPED_TRACE(c.Name);
    const double toward = P2.x < P1.x ? -1.0 : 1.0;
    sPLine line, output;
    line.Add(P1.x, P1.y, 0.0);
    line.Add(P2.x, P2.y - m, 0.0);
    line.Add(P2.x, P2.y - 30 * m, 0.0);
    line.Add(P2.x, P2.y, 0.0);
    line.Add(P1.x - toward * (500 + c.Beyond) * m, P1.y, 0.0);
    ASSERT_EQ(std::fabs(line.LastVertex->x - line.FirstVertex->x) == 500 * m, c.Beyond == 0);
    const ChainageMap map(&line);
    const VerticalTransition none{false, 0, 0};
    LevelConstructionLine(j, 4, &map, &points, kLevelAlignment, none, none, &output);
    ASSERT_GE(CountPolylineVertices(&output), 2u);
    EXPECT_NEAR(output.FirstVertex->z, 10 * m, 1e-9 * m);
    EXPECT_NEAR(output.FirstVertex->Next->z, c.V1Level * m, 1e-6 * m);
    sPLine::Drop(&line);
    sPLine::Drop(&output);
  }
}

TEST_F(RoadSurfaceTest, ACrownLineEndingBetweenTheExitCrownEndAndItsStationIsLevelledToItsEnd) {
  // A crown line of the first pair drawn through the pair's level points:
  // from P1 (the arm start) by P2 and P3 (the entry crown station and end),
  // round the roundel in four steps to P4 (the exit crown end), then on
  // towards P5 (the exit crown station) but ending 0.8 of the way there,
  // nearer P5 than P6. Without vertical transitions the departure is
  // levelled from P4 to P5 by chainage, the vertex nearest P5 (the line's
  // last) taking P5's level; the line then ends there, levelled to its end.
  Options o;
  o.Levels = true;
  o.Crown = kDiroraduvMode;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  JunctionArm* arm = ArmAt(j, 0);
  const ArmLevelPoints points{j, arm};
  sPoint P[7] = {};
  ASSERT_TRUE(ArmStartPoint(&points, &P[1]));
  ASSERT_TRUE(EntryCrownStation(&points, &P[2]));
  ASSERT_TRUE(EntryCrownEnd(&points, &P[3]));
  ASSERT_TRUE(ExitCrownEnd(&points, &P[4]));
  ASSERT_TRUE(ExitCrownStation(&points, &P[5]));
  ASSERT_TRUE(NextArmStartPoint(&points, &P[6]));
  ASSERT_GT(std::fabs(P[4].z - P[5].z), M(j) / 10);  // the departure falls
  const auto along = [](const sPoint& a, const sPoint& b, double f) {
    return sPoint{a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), 0};
  };
  const sPoint& c = j->Location;
  const double radius = Distance2D(&c, &P[3]);
  const double from = std::atan2(P[3].y - c.y, P[3].x - c.x);
  const double to = std::atan2(P[4].y - c.y, P[4].x - c.x);
  sPLine line, output;
  for (const sPoint& p : {P[1], along(P[1], P[2], 0.5), P[2], along(P[2], P[3], 0.5), P[3]}) line.Add(p.x, p.y, 0.0);
  for (int32_t k = 1; k <= 3; ++k) {
    const double a = from + k * (to - from) / 4;
    line.Add(c.x + radius * std::cos(a), c.y + radius * std::sin(a), 0.0);
  }
  for (const sPoint& p : {P[4], along(P[4], P[5], 0.4), along(P[4], P[5], 0.8)}) line.Add(p.x, p.y, 0.0);
  const ChainageMap map(&line);
  const VerticalTransition none{false, 0, 0};
  EXPECT_TRUE(LevelConstructionLine(j, 4, &map, &points, kLevelCrown, none, none, &output));
  ASSERT_TRUE(output.LastVertex && output.LastVertex->Previous);
  EXPECT_NEAR(Distance2D(&output.LastVertex->Point, &line.LastVertex->Point), 0, 1e-9);
  const double tolerance = 1e-9 * M(j);
  EXPECT_NEAR(output.LastVertex->z, P[5].z, tolerance);
  // Half way in chainage from P4 to the last vertex: half way in level.
  EXPECT_NEAR(output.LastVertex->Previous->z, (P[4].z + P[5].z) / 2, tolerance);
  EXPECT_EQ(CountPolylineVertices(&output), CountPolylineVertices(&line));
  for (sPLine* l : {&line, &output}) sPLine::Drop(l);
}

TEST_F(RoadSurfaceTest, RoundelLevelsStopNearTheTargetOnlyAfterThreeVertices) {
  Options o;
  o.Calculate = false;
  o.Levels = true;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  const double mm = CorvaldCadEntity::_1mm(j);
  sPLine line, output;
  for (int32_t i = 0; i < 10; ++i) line.Add(20000 * mm + i * 20 * mm, 0.0, 0.0);
  const sPoint target{20000 * mm, 0, 0};
  const sPLineVertex* cursor = line.FirstVertex;
  ASSERT_TRUE(RoundelLevelsAlong(j, 1, &target, nullptr, &cursor, &output));
  EXPECT_EQ(CountPolylineVertices(&output), 5u);
  EXPECT_EQ(cursor, line.FirstVertex->Next->Next->Next->Next);
  for (const sPLineVertex* v = output.FirstVertex; v; v = v->Next)
    EXPECT_EQ(v->z, CalcElevationOnRoundelPoint(j, &v->Point, 0));
  for (sPLine* l : {&line, &output}) sPLine::Drop(l);
}

}  // namespace

// ---------------------------------------------------------------------------
// Lines built for the host

namespace {

// The anticlockwise sweep from bearing a to bearing b, in [0, 2 pi).
double Anticlockwise(double a, double b) {
  const double w = std::fmod(b - a, 2 * std::numbers::pi);
  return w < 0 ? w + 2 * std::numbers::pi : w;
}

double BearingOf(const Junction* j, const sPoint& p) { return std::atan2(p.y - j->Location.y, p.x - j->Location.x); }

}  // namespace

TEST_F(RoadSurfaceTest, TheInterArmArcIsOneBulgeTurningTheDrivingWayRoundTheCentre) {
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "mirrored" : "driving side 1");
    Options o;
    o.Mirrored = mirrored;
    o.Degrees = {0, 100, 230};
    Junction* j = Make(o);
    ASSERT_TRUE(j);
    const double r = 20 * M(j);
    for (int32_t i = 0; i < 3; ++i) {
      JunctionArm* E = ArmAt(j, i);
      const JunctionArm* X = JunctionArm::GetNextExitArm(E, j);
      ASSERT_TRUE(X && X != E);
      sPLine arc;
      EXPECT_EQ(BuildInterArmBulgeArc(j, E, r, &arc), 1);
      ASSERT_EQ(sPLine::Vertexes(&arc), 2);
      const double a = BearingOf(j, E->IntersectPoint), b = BearingOf(j, X->IntersectPoint);
      EXPECT_NEAR(Distance2D(&arc.FirstVertex->Point, &j->Location), r, 1e-9 * r);
      EXPECT_NEAR(std::fabs(modAngle(BearingOf(j, arc.FirstVertex->Point) - a)), 0, 1e-9);
      EXPECT_NEAR(std::fabs(modAngle(BearingOf(j, arc.LastVertex->Point) - b)), 0, 1e-9);
      // Anticlockwise from E to X on driving side 1, clockwise mirrored.
      const double bulge = mirrored ? -std::tan(Anticlockwise(b, a) / 4) : std::tan(Anticlockwise(a, b) / 4);
      EXPECT_NEAR(arc.FirstVertex->Bulge, bulge, 1e-9) << i;
      EXPECT_EQ(arc.LastVertex->Bulge, 0.0);
      sPLine::Drop(&arc);
      // On a circle small enough that S and T lie under 10 mm apart the
      // output is the full circle (three vertices); 10.5 mm apart, the arc.
      for (const auto& [apart, vertices] : {std::pair{9.5, 3}, std::pair{10.5, 2}}) {
        const double tiny = apart * 0.001 * M(j) / (2 * std::sin(std::fabs(modAngle(a - b)) / 2));
        EXPECT_EQ(BuildInterArmBulgeArc(j, E, tiny, &arc), 1);
        EXPECT_EQ(sPLine::Vertexes(&arc), vertices) << i << " " << apart;
        sPLine::Drop(&arc);
      }
    }
  }
}

TEST_F(RoadSurfaceTest, ASingleArmsInterArmArcIsAFullCircleOfTwoHalves) {
  for (const bool mirrored : {false, true}) {
    Options o;
    o.Mirrored = mirrored;
    o.Degrees = {30};
    Junction* j = Make(o);
    ASSERT_TRUE(j);
    const double r = 12 * M(j);
    sPLine arc;
    EXPECT_EQ(BuildInterArmBulgeArc(j, ArmAt(j, 0), r, &arc), 1);
    const std::vector<sPoint> p = Points(arc);
    ASSERT_EQ(p.size(), 3u);
    const double s = mirrored ? -1.0 : 1.0;
    EXPECT_EQ(arc.FirstVertex->Bulge, s);
    EXPECT_EQ(arc.FirstVertex->Next->Bulge, s);
    EXPECT_EQ(arc.LastVertex->Bulge, 0.0);
    EXPECT_NEAR(Distance2D(&p[0], &p[1]), 2 * r, 1e-9 * r);  // the second half starts opposite
    EXPECT_NEAR(Distance2D(&p[0], &p[2]), 0, 1e-9 * r);
    sPLine::Drop(&arc);
  }
}

TEST_F(RoadSurfaceTest, TheChordRadiusIsTheIslandChordsOnlyWhereThatChordIsUsed) {
  Options o;
  Junction* arc = Make(o);
  o.Crown = kIslandMode;
  Junction* island = Make(o);
  ASSERT_TRUE(arc && island);
  const double R = JunctionRoundabout::OutsideETWRadius(arc);
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(InterArmChordRadius(arc, ArmAt(arc, i)), R);
    const JunctionArm* E = ArmAt(island, i);
    const JunctionArm* X = JunctionArm::GetNextExitArm(E, island);
    ASSERT_TRUE(InterArmChordClear(island, E, X));
    const double d = InterArmChordRadius(island, E);
    // The chord between the two PointA passes inside the outside edge.
    EXPECT_LT(d, R);
    EXPECT_NEAR(d, DistanceToLine2D(&island->Location, &E->Entry.IntersectPoints.PointA, &X->Exit.IntersectPoints.PointA),
                1e-9 * R);
  }
}

TEST_F(RoadSurfaceTest, LineEndsAreCutBackByAFootOrAThirdOfAShortLine) {
  Options o;
  o.Calculate = false;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  const double ft = JunctionLength1ft(j);
  struct Case {
    const char* Name;
    double LengthFeet;
    double CutFeet;
  };
  for (const Case& c : {Case{"2 ft: a third", 2, 2.0 / 3}, Case{"3 ft: a third", 3, 1}, Case{"10 ft: a foot", 10, 1}}) {
    SCOPED_TRACE(c.Name);
    sPLine line;
    // Three vertices so that both cuts fall inside segments.
    AppendPointVertex(&line, 0, 0, 5);
    AppendPointVertex(&line, c.LengthFeet * ft / 2, 0, 5);
    AppendPointVertex(&line, c.LengthFeet * ft, 0, 5);
    EXPECT_EQ(ShortenPolylineEnds(&line, ft), 1);
    ASSERT_TRUE(line.FirstVertex && line.LastVertex);
    EXPECT_NEAR(line.FirstVertex->x, c.CutFeet * ft, 1e-9 * ft);
    EXPECT_NEAR(line.LastVertex->x, (c.LengthFeet - c.CutFeet) * ft, 1e-9 * ft);
    EXPECT_EQ(sPLine::Vertexes(&line), 3);
    sPLine::Drop(&line);
  }
  sPLine one;
  AppendPointVertex(&one, 1, 2, 0);
  EXPECT_EQ(ShortenPolylineEnds(&one, ft), -1);
  EXPECT_EQ(ShortenPolylineEnds(nullptr, ft), -1);
  sPLine::Drop(&one);
}

TEST_F(RoadSurfaceTest, ASnappedSplitPointLiesOnTheVertexArcWithTheNeighboursLevels) {
  // Collinear neighbours: the nearest point of the segment, a quarter of
  // the way from the level 10 to the level 12.
  sPLine straight;
  AppendPointVertex(&straight, 0, 0, 10);
  AppendPointVertex(&straight, 2, 0, 11);
  AppendPointVertex(&straight, 4, 0, 12);
  const sPoint p{1, 3, 0};
  sPoint out{};
  EXPECT_EQ(SnapLevelPointToVertexArc(&p, straight.FirstVertex->Next, &out), 1);
  EXPECT_NEAR(out.x, 1, 1e-12);
  EXPECT_NEAR(out.y, 0, 1e-12);
  EXPECT_NEAR(out.z, 10.5, 1e-12);
  // No neighbour on one side.
  EXPECT_EQ(SnapLevelPointToVertexArc(&p, straight.FirstVertex, &out), -1);
  EXPECT_EQ(SnapLevelPointToVertexArc(&p, straight.LastVertex, &out), -1);
  sPLine::Drop(&straight);

  // Three vertices on a circle of radius 10: the point on that circle on
  // the bearing of P from its centre.
  sPLine bent;
  for (const double degrees : {0.0, 20.0, 40.0})
    AppendPointVertex(&bent, 10 * std::cos(degrees * std::numbers::pi / 180) + 5,
                      10 * std::sin(degrees * std::numbers::pi / 180) - 3, 0);
  const sPoint q{5 + 30 * std::cos(0.5), -3 + 30 * std::sin(0.5), 0};
  EXPECT_EQ(SnapLevelPointToVertexArc(&q, bent.FirstVertex->Next, &out), 1);
  EXPECT_NEAR(out.x, 5 + 10 * std::cos(0.5), 1e-9);
  EXPECT_NEAR(out.y, -3 + 10 * std::sin(0.5), 1e-9);
  EXPECT_EQ(out.z, 0.0);
  sPLine::Drop(&bent);
}

TEST_F(RoadSurfaceTest, ALineIsSplitAtTheVerticesNearestItsTwoPoints) {
  Options o;
  o.Calculate = false;
  o.Degrees = {0, 180};
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  sPLine source;
  for (int32_t i = 0; i <= 10; ++i) AppendPointVertex(&source, i, 0, i);
  const sPoint B{2.2, 0.3, 0}, C{7.6, -0.2, 0};
  struct Case {
    const char* Name;
    bool Snap;
    double Bx, Cx;
  };
  for (const Case& c : {Case{"at the vertices", false, 2, 8}, Case{"snapped", true, 2.2, 7.6}}) {
    SCOPED_TRACE(c.Name);
    sPLine before, between, after;
    sPoint b{}, e{};
    EXPECT_EQ(SplitLineAtArmPoints(j, ArmAt(j, 0), c.Snap, &B, &C, &source, &before, &between, &after, &b, &e), 1);
    EXPECT_NEAR(b.x, c.Bx, 1e-12);
    EXPECT_NEAR(b.z, c.Bx, 1e-12);  // the level along the line
    EXPECT_NEAR(e.x, c.Cx, 1e-12);
    const std::vector<sPoint> pb = Points(before), pm = Points(between), pa = Points(after);
    ASSERT_EQ(pb.size(), 3u);
    ASSERT_EQ(pm.size(), 7u);
    ASSERT_EQ(pa.size(), 3u);
    EXPECT_EQ(pb[0].x, 0);
    EXPECT_NEAR(pb[2].x, c.Bx, 1e-12);
    EXPECT_NEAR(pm[0].x, c.Bx, 1e-12);
    EXPECT_EQ(pm[1].x, 3);
    EXPECT_NEAR(pm[6].x, c.Cx, 1e-12);
    EXPECT_NEAR(pa[0].x, c.Cx, 1e-12);
    EXPECT_EQ(pa[2].x, 10);
    for (sPLine* l : {&before, &between, &after}) sPLine::Drop(l);
  }
  // Nothing from a line of one vertex.
  sPLine one, part;
  AppendPointVertex(&one, 1, 1, 1);
  EXPECT_EQ(SplitLineAtArmPoints(j, ArmAt(j, 0), true, &B, &C, &one, &part, &part, &part, nullptr, nullptr), 1);
  EXPECT_TRUE(sPLine::IsEmpty(&part));
  sPLine::Drop(&one);
  sPLine::Drop(&source);
}

TEST_F(RoadSurfaceTest, ASingleArmsSplitPointsFallOnEitherSideOfThePointOpposite) {
  Options o;
  o.Calculate = false;
  o.Degrees = {0};
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  JunctionArm* arm = ArmAt(j, 0);
  const double m = M(j);
  const sPoint& O = j->Location;
  const double r = Distance2D(&arm->IntersectPoint, &O);
  const double a = std::atan2(arm->IntersectPoint.y - O.y, arm->IntersectPoint.x - O.x);
  // In along the arm, once round the circle through the intersect point,
  // and out again.
  sPLine source;
  AppendPointVertex(&source, O.x + (r + 10 * m) * std::cos(a), O.y + (r + 10 * m) * std::sin(a), 0);
  for (int32_t k = 0; k <= 36; ++k)
    AppendPointVertex(&source, O.x + r * std::cos(a + k * std::numbers::pi / 18),
                      O.y + r * std::sin(a + k * std::numbers::pi / 18), 0);
  AppendPointVertex(&source, O.x + (r + 10 * m) * std::cos(a), O.y + (r + 10 * m) * std::sin(a), 0);
  sPLine before, between, after;
  EXPECT_EQ(SplitLineAtArmPoints(j, arm, false, nullptr, nullptr, &source, &before, &between, &after, nullptr, nullptr),
            1);
  EXPECT_EQ(sPLine::Vertexes(&before), 2);
  EXPECT_EQ(sPLine::Vertexes(&between), 37);  // the whole circle
  EXPECT_EQ(sPLine::Vertexes(&after), 2);
  for (sPLine* l : {&before, &between, &after, &source}) sPLine::Drop(l);
}

// ---------------------------------------------------------------------------
// The surface lines handed to the host

namespace {

using testing_support::ControlRecord;
using testing_support::ControlRecorder;

std::vector<int32_t> IdsOf(const std::vector<ControlRecord>& records, int32_t userData) {
  std::vector<int32_t> ids;
  for (const ControlRecord& r : records)
    if (r.UserData == userData && r.Kind != kControlBatchStart && r.Kind != kControlBatchEnd) ids.push_back(r.UniqueID);
  return ids;
}

bool Has(const std::vector<int32_t>& ids, int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

// The junction's upkeep, with the steps it runs by default, hands the
// host the road-surface batch.
TEST_F(RoadSurfaceTest, TheUpkeepHandsTheSurfaceLinesToTheHost) {
  Options o;
  o.Levels = true;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  SetControlledEntityOutputs(DefaultControlledEntityOutputs());
  ControlRecorder recorder;
  EXPECT_EQ(MaintainJunctionContolledEntities(j, 3, nullptr), 1);
  const std::vector<ControlRecord>& r = recorder.Records;
  EXPECT_EQ(std::count_if(r.begin(), r.end(), [](const ControlRecord& c) { return c.Kind == kControlBatchStart; }), 1);
  EXPECT_TRUE(std::any_of(r.begin(), r.end(), [](const ControlRecord& c) { return c.UniqueID == 2001; }));
}

TEST_F(RoadSurfaceTest, TheHostGetsABatchOfNamedLinesPerArmInTableOrder) {
  Options o;
  o.Levels = true;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  CopyTosChar("RoadSurfaceTest", __LINE__, &j->HostData.Title, u"Roundabout 1");
  for (int32_t i = 0; i < 4; ++i) {
    const std::u16string name = u"Arm " + std::u16string(1, static_cast<char16_t>(u'1' + i));
    CopyTosChar("RoadSurfaceTest", __LINE__, &ArmAt(j, i)->Name, name.c_str());
  }
  ControlRecorder recorder;
  EXPECT_EQ(OutputRoadSurfaceLinesIfRoundabout(j, 3, nullptr), 1);
  const std::vector<ControlRecord>& r = recorder.Records;
  ASSERT_GE(r.size(), 3u);
  EXPECT_EQ(r.front().Kind, kControlBatchStart);
  EXPECT_EQ(r.front().UserData, 0);
  EXPECT_EQ(r.back().Kind, kControlBatchEnd);
  EXPECT_EQ(std::count_if(r.begin(), r.end(), [](const ControlRecord& c) { return c.Kind == kControlBatchEnd; }), 1);
  // Arms follow one another, each with its rows in the table's order.
  const std::vector<int32_t> order = {2001, 2002, 2004, 2005, 2006, 2007, 2008, 2009, 2051, 2052, 2053, 2012, 2013,
                                      2014, 2015, 2016, 2017, 2020, 2030, 2040, 2060, 2061, 2062, 2065, 2066, 2067};
  int32_t lastArm = 0;
  size_t lastRow = 0;
  for (size_t k = 1; k + 1 < r.size(); ++k) {
    ASSERT_TRUE(r[k].Kind == kControlAlignedPolyline || r[k].Kind == kControlPolyline) << k;
    const size_t row = std::find(order.begin(), order.end(), r[k].UniqueID) - order.begin();
    ASSERT_LT(row, order.size()) << r[k].UniqueID;
    EXPECT_EQ(r[k].Kind, row >= 20 ? kControlPolyline : kControlAlignedPolyline) << r[k].UniqueID;
    ASSERT_GE(r[k].UserData, lastArm);
    if (r[k].UserData == lastArm) {
      EXPECT_GT(row, lastRow) << r[k].UniqueID;
    }
    lastArm = r[k].UserData;
    lastRow = row;
    EXPECT_GE(r[k].Line.size(), 2u);
  }
  EXPECT_EQ(lastArm, ArmAt(j, 3)->ArmIndex + 1);
  EXPECT_EQ(r[1].UniqueID, 2001);
  EXPECT_EQ(r[1].UserData, ArmAt(j, 0)->ArmIndex + 1);
  EXPECT_EQ(r[1].Name, u"Roundabout 1 Arm 1 Center Alignment");
  // The centre alignment is the elevated alignment up to the split point,
  // vertex for vertex with its levels.
  sPLine before;
  SplitLineAtArmPoints(j, ArmAt(j, 0), false, nullptr, nullptr,
                       &ArmAt(j, 0)->SurfaceConstruction.ConstructionElevatedAlignment, &before, nullptr, nullptr,
                       nullptr, nullptr);
  const std::vector<sPoint> expected = Points(before);
  ASSERT_EQ(r[1].Line.size(), expected.size());
  for (size_t v = 0; v < expected.size(); ++v) EXPECT_EQ(r[1].Line[v].z, expected[v].z) << v;
  sPLine::Drop(&before);
  // The exit pieces are the preceding arm's lines turned round: they run
  // in from the arm's road to the roundel.
  for (const ControlRecord& c : r)
    if (c.UniqueID == 2017) {
      ASSERT_GE(c.Line.size(), 2u);
      EXPECT_GT(Distance2D(&c.Line.front(), &j->Location), Distance2D(&c.Line.back(), &j->Location));
    }
}

TEST_F(RoadSurfaceTest, TheRoundelRowsFollowTheCrownSettingsApronAndIsland) {
  struct Case {
    const char* Name;
    int32_t Crown;
    double Apron, Island;  // millimetres; 0 keeps the fixture's
    std::vector<int32_t> Present, Absent;
  };
  const int32_t secondary = kSurfaceCrownOn | kSurfaceCrownSecondary;
  const std::vector<Case> cases = {
      {"crown lines off", kArcMode, 0, 0, {2004, 2007, 2008}, {2005, 2006, 2009, 2051, 2052, 2053}},
      {"primary crown", kSurfaceCrownOn, 0, 0, {2005}, {2004, 2006}},
      {"both crowns", secondary, 0, 0, {2005, 2006}, {2004}},
      {"island to island", kIslandMode, 0, 0, {2004}, {2005, 2006}},
      {"Diroraduv", kDiroraduvMode, 0, 0, {2002, 2051, 2052, 2053, 2005}, {2004}},
      {"apron of 1 mm", kArcMode, 1, 0, {2004}, {2007}},
      {"island of 20 mm", kArcMode, 0, 20, {2009}, {2008}},
  };
  // The settings are read when the lines go out, so one calculated
  // roundabout serves every case but the Diroraduv one, which needs its
  // crown lines built.
  Options o;
  Junction* arc = Make(o);
  o.Crown = kDiroraduvMode;
  Junction* diroraduv = Make(o);
  ASSERT_TRUE(arc && diroraduv);
  JunctionRoundabout* r = AsRoundabout(arc);
  const double apron = r->ApronWidth, island = r->CentreIslandDiameter;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Junction* j = c.Crown == kDiroraduvMode ? diroraduv : arc;
    j->Surface.Flags = c.Crown;
    r->ApronWidth = c.Apron > 0 ? c.Apron * CorvaldCadEntity::_1mm(j) : apron;
    r->CentreIslandDiameter = c.Island > 0 ? c.Island * CorvaldCadEntity::_1mm(j) : island;
    ControlRecorder recorder;
    EXPECT_EQ(OutputRoadSurfaceLinesIfRoundabout(j, 0, nullptr), 1);
    const std::vector<int32_t> ids = IdsOf(recorder.Records, ArmAt(j, 0)->ArmIndex + 1);
    for (int32_t id : c.Present) EXPECT_TRUE(Has(ids, id)) << id;
    for (int32_t id : c.Absent) EXPECT_FALSE(Has(ids, id)) << id;
    // The island's arc has the island's radius, the centre's 10 mm.
    const JunctionRoundabout* jr = AsRoundabout(j);
    for (const ControlRecord& record : recorder.Records)
      if (record.UserData == ArmAt(j, 0)->ArmIndex + 1 && (record.UniqueID == 2008 || record.UniqueID == 2009)) {
        const double radius = record.UniqueID == 2008 ? jr->CentreIslandDiameter / 2 : 10 * CorvaldCadEntity::_1mm(j);
        EXPECT_NEAR(Distance2D(&record.Line.front(), &j->Location), radius, 1e-9 * M(j));
      }
  }
}

TEST_F(RoadSurfaceTest, OnlyLinesAtLevelZeroAreSimplified) {
  for (const bool levels : {false, true}) {
    SCOPED_TRACE(levels ? "levelled" : "level 0");
    Options o;
    o.Levels = levels;
    Junction* j = Make(o);
    ASSERT_TRUE(j);
    ControlRecorder recorder;
    EXPECT_EQ(OutputRoadSurfaceLinesIfRoundabout(j, 0, nullptr), 1);
    // The inter-arm alignment is sampled every 300 mm round the roundel.
    sPLine interArm;
    ASSERT_TRUE(AppendInterArmArcWithLevels(j, ArmAt(j, 0), 0.3 * M(j), -0.025 * M(j), &interArm, false));
    const auto found = std::find_if(recorder.Records.begin(), recorder.Records.end(), [&](const ControlRecord& c) {
      return c.UniqueID == 2002 && c.UserData == ArmAt(j, 0)->ArmIndex + 1;
    });
    ASSERT_NE(found, recorder.Records.end());
    if (levels)
      EXPECT_EQ(found->Line.size(), static_cast<size_t>(sPLine::Vertexes(&interArm)));
    else
      EXPECT_LT(found->Line.size() * 4, static_cast<size_t>(sPLine::Vertexes(&interArm)));
    sPLine::Drop(&interArm);
  }
}

TEST_F(RoadSurfaceTest, TheOutputAnswersForErasedForeignAndRefusedJunctions) {
  Options o;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  {
    ControlRecorder recorder;
    StoreSlot<slot::IsCorvaldCadEntityErased>(Settings, [](CorvaldCadEntity*, int32_t) { return 1; });
    EXPECT_EQ(OutputRoadSurfaceLinesIfRoundabout(j, 0, nullptr), 1);
    ClearSlot<slot::IsCorvaldCadEntityErased>(Settings);
    EXPECT_TRUE(recorder.Records.empty());
    EXPECT_EQ(OutputRoadSurfaceLinesIfRoundabout(nullptr, 0, nullptr), -1);
  }
  {
    // The host refuses the third record (the first arm's inter-arm
    // alignment): nothing more is offered and no end record is sent.
    ControlRecorder recorder;
    int32_t seen = 0;
    recorder.Answer = [&](const ControlRecord&) { return ++seen == 3 ? -11 : 1; };
    EXPECT_EQ(OutputRoadSurfaceLinesIfRoundabout(j, 0, nullptr), -1);
    ASSERT_EQ(recorder.Records.size(), 3u);
    EXPECT_EQ(recorder.Records[0].Kind, kControlBatchStart);
    EXPECT_EQ(recorder.Records[1].UniqueID, 2001);
    EXPECT_EQ(recorder.Records[2].UniqueID, 2002);
  }
  {
    // A host without the service refuses everything: the batch is opened
    // and one line offered; the refusal of that line ends the output.
    ControlRecorder recorder;
    recorder.MaintainAnswer = -11;
    EXPECT_EQ(OutputRoadSurfaceLinesIfRoundabout(j, 0, nullptr), -1);
    ASSERT_EQ(recorder.Records.size(), 2u);
    EXPECT_EQ(recorder.Records[0].Kind, kControlBatchStart);
    EXPECT_EQ(recorder.Records[1].UniqueID, 2001);
  }
  {
    // A refused end record is a refusal too.
    ControlRecorder recorder;
    recorder.Answer = [&](const ControlRecord& r) { return r.Kind == kControlBatchEnd ? -11 : 1; };
    EXPECT_EQ(OutputRoadSurfaceLinesIfRoundabout(j, 0, nullptr), -1);
    ASSERT_FALSE(recorder.Records.empty());
    EXPECT_EQ(recorder.Records.back().Kind, kControlBatchEnd);
  }
  {
    // An arm wider than the roundel allows.
    ControlRecorder recorder;
    JunctionArm* arm = ArmAt(j, 1);
    const sPoint kept = arm->Entry.IntersectPoints.PointB;
    arm->Entry.IntersectPoints.PointB.x += 100 * M(j);
    EXPECT_EQ(OutputRoadSurfaceLinesIfRoundabout(j, 0, nullptr), -1);
    arm->Entry.IntersectPoints.PointB = kept;
    EXPECT_TRUE(recorder.Records.empty());
  }
  {
    ControlRecorder recorder;
    const int32_t kept = HeaderOf(j)->StructID;
    HeaderOf(j)->StructID = kStructIdJunctionIntersection;
    j->Type = kJunctionKindIntersection;
    EXPECT_EQ(OutputRoadSurfaceLinesIfRoundabout(j, 0, nullptr), -1);
    HeaderOf(j)->StructID = kept;
    j->Type = kJunctionKindRoundabout;
    EXPECT_TRUE(recorder.Records.empty());
  }
}

TEST_F(RoadSurfaceTest, NamesAreInsertedAsTextAndCut) {
  EXPECT_EQ(SurfaceLineName(u"%1 %2 Island Crown", u"R%2", u"A%1"), u"R%2 A%1 Island Crown");
  const std::u16string longName(3000, u'x');
  EXPECT_EQ(SurfaceLineName(u"%1 %2 Island Crown", longName.c_str(), u"A").size(), kSurfaceLineNameChars);
  EXPECT_EQ(SurfaceLineName(u"%1 Centre", u"R", nullptr), u"R Centre");
}

TEST_F(RoadSurfaceTest, IslandCrownLinesAreCutAtTheKerbsOfADividedIsland) {
  Options o;
  o.Calculate = false;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  JunctionArm* arm = ArmAt(j, 0);
  JunctionArmSplitterIsland& island = arm->SplitterIsland;
  const double m = M(j), ft = JunctionLength1ft(j);
  // A crown line running out from the centre along the x axis, 30 to 40 m.
  auto setUp = [&](bool divided, int32_t flags) {
    arm->Flags |= 0x4;
    island.Flags = flags;
    island.Flags2 = kIslandCornersPlaced;
    for (sPLine* l : {&island.ConstructionLines[kIslandCrownLine], &island.KerbLine0, &island.KerbLine1})
      sPLine::Drop(l);
    for (int32_t k = 0; k <= 10; ++k) AppendPointVertex(&island.ConstructionLines[kIslandCrownLine], (30 + k) * m, 0, 0);
    // KerbLine0 crosses it at 33 m and 38 m, KerbLine1 at 32 m and 36 m.
    for (double x : {33.0, 38.0}) {
      AppendPointVertex(&island.KerbLine0, x * m, -m, 0);
      AppendPointVertex(&island.KerbLine0, x * m, m, 0);
    }
    if (divided)
      for (double x : {32.0, 36.0}) {
        AppendPointVertex(&island.KerbLine1, x * m, m, 0);
        AppendPointVertex(&island.KerbLine1, x * m, -m, 0);
      }
  };
  sPLine crown, inner, outer;
  setUp(false, 0);
  EXPECT_EQ(BuildIslandCrownLines(j, arm, &crown, &inner, &outer), 1);
  ASSERT_TRUE(sPLine::IsALine(&crown));
  EXPECT_NEAR(crown.FirstVertex->x, 30 * m + ft, 1e-9 * m);
  EXPECT_NEAR(crown.LastVertex->x, 40 * m - ft, 1e-9 * m);
  EXPECT_TRUE(sPLine::IsEmpty(&inner) && sPLine::IsEmpty(&outer));

  setUp(true, 0);
  EXPECT_EQ(BuildIslandCrownLines(j, arm, &crown, &inner, &outer), 1);
  EXPECT_TRUE(sPLine::IsEmpty(&crown));
  ASSERT_TRUE(sPLine::IsALine(&inner) && sPLine::IsALine(&outer));
  // Outer: after the farthest crossing with KerbLine0 (38 m); inner: before
  // the nearest with KerbLine1 (32 m), then a foot off each end.
  EXPECT_NEAR(outer.FirstVertex->x, 38 * m + ft, 1e-9 * m);
  EXPECT_NEAR(outer.LastVertex->x, 40 * m - ft, 1e-9 * m);
  EXPECT_NEAR(inner.FirstVertex->x, 30 * m + ft, 1e-9 * m);
  EXPECT_NEAR(inner.LastVertex->x, 32 * m - ft, 1e-9 * m);

  for (const int32_t flags : {0x400, 0x800, 0x1000}) {
    setUp(false, flags);
    EXPECT_EQ(BuildIslandCrownLines(j, arm, &crown, &inner, &outer), 1);
    EXPECT_TRUE(sPLine::IsEmpty(&crown) && sPLine::IsEmpty(&inner) && sPLine::IsEmpty(&outer)) << flags;
  }
  EXPECT_EQ(BuildIslandCrownLines(j, arm, nullptr, &inner, &outer), -1);
  for (sPLine* l : {&crown, &inner, &outer}) sPLine::Drop(l);
}

namespace {

// Every vertex lies in the sector between the two arms (the arms are 90
// degrees apart: within 50 degrees of the bisector), so the line goes the
// short way round.
void ExpectBetweenArms(const Junction* j, const JunctionArm* E, const JunctionArm* X, const sPLine& line) {
  const sPoint& O = j->Location;
  const double a = std::atan2(E->IntersectPoint.y - O.y, E->IntersectPoint.x - O.x);
  const double b = std::atan2(X->IntersectPoint.y - O.y, X->IntersectPoint.x - O.x);
  const sPoint bisector{std::cos(a) + std::cos(b), std::sin(a) + std::sin(b), 0};
  const double length = std::hypot(bisector.x, bisector.y);
  ASSERT_GT(length, 0);
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) {
    const double r = Distance2D(&v->Point, &O);
    const double cosine = ((v->x - O.x) * bisector.x + (v->y - O.y) * bisector.y) / (r * length);
    EXPECT_GT(cosine, std::cos(50.0 * std::numbers::pi / 180));
  }
}

}  // namespace

TEST_F(RoadSurfaceTest, TheDiroraduvInterArmAlignmentEndsAtRoundelLevelsAndNeedsTwoCrossings) {
  // Left-hand traffic: the mirror image.
  {
    Options o;
    o.Crown = kDiroraduvMode;
    o.Levels = true;
    o.Mirrored = true;
    Junction* j = Make(o);
    ASSERT_TRUE(j);
    JunctionArm* E = ArmAt(j, 0);
    const JunctionArm* X = JunctionArm::GetNextExitArm(E, j);
    sPLine line;
    ASSERT_TRUE(BuildDiroraduvInterArmAlignment(j, E, -0.025 * M(j), &line));
    const double mm = CorvaldCadEntity::_1mm(j);
    EXPECT_NEAR(Distance2D(&line.FirstVertex->Point, &E->AdjustedAlignment.LastVertex->Point), 0, mm);
    EXPECT_NEAR(Distance2D(&line.LastVertex->Point, &X->AdjustedAlignment.LastVertex->Point), 0, mm);
    for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next)
      EXPECT_LE(Distance2D(&v->Point, &j->Location), JunctionRoundabout::OutsideETWRadius(j) + mm);
    ExpectBetweenArms(j, E, X, line);
    sPLine::Drop(&line);
  }
  Options o;
  o.Crown = kDiroraduvMode;
  o.Levels = true;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  JunctionArm* E = ArmAt(j, 0);
  const JunctionArm* X = JunctionArm::GetNextExitArm(E, j);
  sPLine line;
  ASSERT_TRUE(BuildDiroraduvInterArmAlignment(j, E, -0.025 * M(j), &line));
  ASSERT_TRUE(sPLine::IsALine(&line));
  const double mm = CorvaldCadEntity::_1mm(j);
  EXPECT_NEAR(Distance2D(&line.FirstVertex->Point, &E->AdjustedAlignment.LastVertex->Point), 0, mm);
  EXPECT_NEAR(Distance2D(&line.LastVertex->Point, &X->AdjustedAlignment.LastVertex->Point), 0, mm);
  EXPECT_NEAR(line.FirstVertex->z, CalcElevationOnRoundelPoint(j, &line.FirstVertex->Point, 0), 1e-9 * M(j));
  EXPECT_NEAR(line.LastVertex->z, CalcElevationOnRoundelPoint(j, &line.LastVertex->Point, 0), 1e-9 * M(j));
  // It stays within the roundel, between the two arms.
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next)
    EXPECT_LE(Distance2D(&v->Point, &j->Location), JunctionRoundabout::OutsideETWRadius(j) + mm);
  ExpectBetweenArms(j, E, X, line);

  // A crown line that crosses the outside edge once gives none.
  sPLine& crown = E->SurfaceConstruction.ConstructionDiroraduvCrownLine;
  const int32_t n = sPLine::Vertexes(&crown);
  while (sPLine::Vertexes(&crown) > n / 2) DropsPLineLastVertex(&crown);
  sPLine crossings;
  EXPECT_EQ(IntersectsPLineAndCircle(&crossings, &crown, &j->Location, JunctionRoundabout::OutsideETWRadius(j),
                                     nullptr, nullptr),
            1);
  EXPECT_FALSE(BuildDiroraduvInterArmAlignment(j, E, -0.025 * M(j), &line));
  for (sPLine* l : {&line, &crossings}) sPLine::Drop(l);
}

// ---------------------------------------------------------------------------
// Edge levels

TEST_F(RoadSurfaceTest, AnEdgeVertexTakesTheLevelAcrossFromTheReferenceLessItsCrossFall) {
  // The reference runs along the x axis with vertices every 10 m at level
  // x / 10; its middle vertex is at 50 m.
  sPLine reference;
  for (int32_t k = 0; k <= 10; ++k) AppendPointVertex(&reference, 10.0 * k, 0, k);
  const sPLineVertex* middle = sPLine::GetVertex(&reference, 5);
  struct Case {
    const char* Name;
    double X, Y;      // the edge vertex
    double Heading;   // +1: the edge runs along +x, -1 along -x
    bool Mirrored;
    double Slope;
    double Level;
  };
  const Case cases[] = {
      // The normal meets the segment 20-30 at 24: the nearer end's level,
      // not the level between.
      {"no interpolation", 24, 3.65, -1, false, 0, 2},
      {"cross fall", 24, 3.65, -1, false, 0.025, 2 - 3.65 * 0.025},
      {"mirrored", 24, -3.65, -1, true, 0.025, 2 - 3.65 * 0.025},
      // The reference lies behind the normal: the line through its first
      // segment, whose nearer end is the vertex at 10 m.
      {"behind the normal", 24, 3.65, +1, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    sPLine edge;
    AppendPointVertex(&edge, c.X, c.Y, 0);
    AppendPointVertex(&edge, c.X + c.Heading, c.Y, 0);
    double level = -1;
    EXPECT_TRUE(LevelFromReference(&reference, c.Slope, edge.FirstVertex, kEntrySide, middle, c.Mirrored, 1.0,
                                   nullptr, &level));
    EXPECT_NEAR(level, c.Level, 1e-12);
    sPLine::Drop(&edge);
  }
  // A reference at 10 m: the edge 3.65 m off falls by 3.65 x 0.025.
  sPLine flat, edge;
  AppendPointVertex(&flat, 0, 0, 10);
  AppendPointVertex(&flat, 100, 0, 10);
  AppendPointVertex(&edge, 60, 3.65, 0);
  AppendPointVertex(&edge, 40, 3.65, 0);
  sPLine out;
  EXPECT_TRUE(OffsetLevelsAlongReference(&edge, &flat, 0.025, edge.FirstVertex, edge.LastVertex, kEntrySide,
                                         flat.LastVertex, false, 1.0, &out));
  for (const sPLineVertex* v = out.FirstVertex; v; v = v->Next) EXPECT_NEAR(v->z, 9.90875, 1e-12);
  EXPECT_EQ(sPLine::Vertexes(&out), 2);
  // A last vertex that is not on the edge.
  EXPECT_FALSE(OffsetLevelsAlongReference(&edge, &flat, 0.025, edge.FirstVertex, flat.LastVertex, kEntrySide,
                                          flat.LastVertex, false, 1.0, &out));
  for (sPLine* l : {&reference, &flat, &edge, &out}) sPLine::Drop(l);
}

TEST_F(RoadSurfaceTest, AWalkAlongAnEdgeLevelsEachVertexAsItWouldBeLevelledAlone) {
  // A long winding reference with arcs near its start, and a tail that turns back
  // above it so that some normals cross it twice; a straight edge runs below
  // it, its normals square to it, so that each meets the reference only
  // right across.
  sPLine reference, edge;
  const int32_t n = 400;
  for (int32_t i = 0; i < n; ++i) {
    const double x = 0.3 * i, y = 2.0 * std::sin(0.05 * i);
    sPLineVertex* v = AppendPointVertex(&reference, x, y, 10.0 + 0.01 * i);
    if (i == 3 || i == 10) v->Bulge = -0.5;
  }
  for (int32_t k = 1; k <= 20; ++k) AppendPointVertex(&reference, 0.3 * (n - 1) - 0.25 * k, 4.0, 20.0 + k);
  for (int32_t i = 0; i < 300; ++i) AppendPointVertex(&edge, 0.41 * i + 0.05, -5.0, 0);
  const sPLineVertex* middle = sPLine::GetVertex(&reference, n / 2);
  for (const int32_t side : {kEntrySide, kExitSide}) {
    SCOPED_TRACE(side);
    const sPLineVertex* first = side == kEntrySide ? edge.FirstVertex : sPLine::GetVertex(&edge, 150);
    sPLine walked;
    ASSERT_TRUE(OffsetLevelsAlongReference(&edge, &reference, 0.025, first, edge.LastVertex, side, middle, false, 1.0,
                                           &walked));
    const sPLineVertex* cursor = nullptr;
    const sPLineVertex* w = walked.FirstVertex;
    for (const sPLineVertex* v = first; v; v = v->Next) {
      double level = 0;
      ASSERT_TRUE(LevelFromReference(&reference, 0.025, v, side, middle, false, 1.0, &cursor, &level));
      ASSERT_TRUE(w);
      EXPECT_EQ(w->z, level);
      w = w->Next;
    }
    EXPECT_FALSE(w);
    sPLine::Drop(&walked);
  }
  sPLine::Drop(&reference);
  sPLine::Drop(&edge);
}

TEST_F(RoadSurfaceTest, EdgesFallFromTheReferenceAndTakeTheRoundelLevelAtTheCirculatoryEdge) {
  Junction* j = LevelledWithCrossSlopes(0.025, 0.025);
  ASSERT_TRUE(j);
  const double m = M(j);
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    JunctionArm* E = ArmAt(j, i);
    const JunctionArm* X = JunctionArm::GetNextExitArm(E, j);
    sPLine edge;
    ASSERT_EQ(JoinInterArmEdge(&edge, &E->Entry.CalculatedLines.OuterDefinitionLine,
                               &X->Exit.CalculatedLines.OuterDefinitionLine),
              1);
    const sPLine& etw = E->SurfaceConstruction.ConstructionElevatedOuterETW;
    // Every edge vertex levelled, in order.
    ASSERT_EQ(sPLine::Vertexes(&etw), sPLine::Vertexes(&edge));
    const sPLine& reference = E->SurfaceConstruction.ConstructionElevatedAlignment;
    double level = 0;
    ASSERT_TRUE(LevelFromReference(&reference, 0.025, edge.FirstVertex, kEntrySide,
                                   sPLine::GetVertex(&reference, sPLine::Vertexes(&reference) / 2), false, m, nullptr,
                                   &level));
    EXPECT_NEAR(etw.FirstVertex->z, level, 1e-9 * m);
    EXPECT_LT(etw.FirstVertex->z, E->ElevationAtStart);  // it falls from the crown
    // Round the middle of the circulatory edge the roundel's level.
    const int32_t n = sPLine::Vertexes(&etw);
    for (int32_t k = n / 2 - 2; k <= n / 2 + 2; ++k) {
      const sPLineVertex* v = sPLine::GetVertex(&etw, k);
      EXPECT_NEAR(Distance2D(&v->Point, &j->Location), JunctionRoundabout::OutsideETWRadius(j), 0.01 * m);
      EXPECT_NEAR(v->z, CalcElevationOnRoundelPoint(j, &v->Point, 0), 1e-9 * m) << k;
    }
    sPLine::Drop(&edge);
  }
}

TEST_F(RoadSurfaceTest, APairsEdgeAndKerbAreLevelledAsEachWouldBeAlone) {
  // The recalculation levels a pair's edge and kerb together from their one
  // reference: each must come out exactly as levelling it alone gives it.
  Junction* j = LevelledWithCrossSlopes(0.025, 0.03);
  ASSERT_TRUE(j);
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    JunctionArm* E = ArmAt(j, i);
    const JunctionArm* X = JunctionArm::GetNextExitArm(E, j);
    const JunctionArmSurfaceConstruction& s = E->SurfaceConstruction;
    struct Case {
      const char* Name;
      const sPLine* Entry;
      const sPLine* Exit;
      const sPLine* Levelled;
    };
    for (const Case& c : {Case{"edge", &E->Entry.CalculatedLines.OuterDefinitionLine,
                               &X->Exit.CalculatedLines.OuterDefinitionLine, &s.ConstructionElevatedOuterETW},
                          Case{"kerb", &E->Entry.CalculatedLines.OuterCurbLine, &X->Exit.CalculatedLines.OuterCurbLine,
                               &s.ConstructionElevatedOuterKerb}}) {
      sPLine edge, alone;
      ASSERT_EQ(JoinInterArmEdge(&edge, c.Entry, c.Exit), 1) << c.Name;
      ASSERT_TRUE(LevelEdgeLine(j, E, &edge, &s.ConstructionElevatedAlignment, &alone)) << c.Name;
      ASSERT_EQ(sPLine::Vertexes(&alone), sPLine::Vertexes(c.Levelled)) << c.Name;
      ASSERT_GT(sPLine::Vertexes(&alone), 2) << c.Name;
      for (const sPLineVertex *a = alone.FirstVertex, *b = c.Levelled->FirstVertex; a && b; a = a->Next, b = b->Next) {
        EXPECT_EQ(a->x, b->x) << c.Name;
        EXPECT_EQ(a->y, b->y) << c.Name;
        EXPECT_EQ(a->z, b->z) << c.Name;
      }
      sPLine::Drop(&edge);
      sPLine::Drop(&alone);
    }
  }
}

TEST_F(RoadSurfaceTest, AnEdgeWhoseGradeBreaksAtTheTransitionIsLevelledStraight) {
  // A roundel that leans steeply (30 %) and transitions 20 m before the
  // alignments' ends: the grade of an edge breaks by more than 0.1 there.
  Options o;
  o.Levels = true;
  o.Calculate = false;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  j->Surface.LevelFlags |= kSurfacePlaneCrossSlope;
  j->Surface.CrossSlope = 0.3;
  j->Surface.CrossSlopeDirection = 0;
  for (void* item = j->Arms.Head; item; item = HeaderOf(item)->Next) {
    auto* arm = static_cast<JunctionArm*>(item);
    arm->EntryTransitionMode = arm->ExitTransitionMode = 4;
    arm->EntryTransitionDistance = arm->ExitTransitionDistance = 20 * M(j);
  }
  ASSERT_EQ(RecalculateJunction(j, kSurfaceOnly), 1);
  JunctionArm* E = ArmAt(j, 1);
  const JunctionArm* X = JunctionArm::GetNextExitArm(E, j);
  sPLine edge;
  ASSERT_EQ(JoinInterArmEdge(&edge, &E->Entry.CalculatedLines.OuterDefinitionLine,
                             &X->Exit.CalculatedLines.OuterDefinitionLine),
            1);
  ChainageMap map(&edge);
  const ArmLevelPoints points{j, E};
  EdgeLevelPoint Q[6];
  ASSERT_TRUE(GetEdgeLevelPoints(j, &map, &points, 4, Q));
  auto grade = [](const EdgeLevelPoint& a, const EdgeLevelPoint& b) {
    return (b.Point.z - a.Point.z) / Distance2D(&a.Point, &b.Point);
  };
  ASSERT_GT(std::fabs(grade(Q[1], Q[2]) - grade(Q[0], Q[1])), 0.1);
  // Levelled straight: one grade in chainage from the start to the entry
  // point on the circulatory edge, with no break at the transition.
  const sPLine& etw = E->SurfaceConstruction.ConstructionElevatedOuterETW;
  ASSERT_EQ(sPLine::Vertexes(&etw), sPLine::Vertexes(&edge));
  const sPLineVertex* q3 = nullptr;
  double end = 0;
  const sPLineVertex* out = etw.FirstVertex;
  std::vector<std::pair<double, double>> profile;  // chainage, level
  for (const sPLineVertex* v = edge.FirstVertex; v && out; v = v->Next, out = out->Next) {
    double s = 0;
    ASSERT_TRUE(map.Chainage(v, &s));
    profile.push_back({s, out->z});
    if (v == Q[2].Vertex) {
      q3 = v;
      end = s;
      break;
    }
  }
  ASSERT_TRUE(q3);
  ASSERT_GT(profile.size(), 10u);
  const double g = (profile.back().second - profile.front().second) / end;
  for (const auto& [s, z] : profile) EXPECT_NEAR(z, profile.front().second + g * s, 1e-6 * M(j)) << s;
  sPLine::Drop(&edge);
}

TEST_F(RoadSurfaceTest, ASingleArmsEdgeIsLevelledAllTheWayRound) {
  Options o;
  o.Levels = true;
  o.Degrees = {0};
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  JunctionArm* E = ArmAt(j, 0);
  sPLine edge;
  ASSERT_EQ(JoinInterArmEdge(&edge, &E->Entry.CalculatedLines.OuterDefinitionLine,
                             &E->Exit.CalculatedLines.OuterDefinitionLine),
            1);
  const sPLine& etw = E->SurfaceConstruction.ConstructionElevatedOuterETW;
  // The edge runs in and out past the same places: its entry points are
  // found on the way in, so every vertex is levelled once, in order.
  ASSERT_EQ(sPLine::Vertexes(&etw), sPLine::Vertexes(&edge));
  const int32_t n = sPLine::Vertexes(&etw);
  const sPLineVertex* middle = sPLine::GetVertex(&etw, n / 2);
  EXPECT_NEAR(middle->z, CalcElevationOnRoundelPoint(j, &middle->Point, 0), 1e-9 * M(j));
  EXPECT_NEAR(etw.FirstVertex->z, etw.LastVertex->z, 1e-6 * M(j));
  sPLine::Drop(&edge);
}

// An edge of eleven vertices a metre apart, levelled against a reference
// line 3 m to its left at level 20 m, with the pair's level targets set by
// hand: the entry transition at vertex 2 (level 19 m), the circulatory edge
// at vertices 4 and 6 (the roundel's 12 m, or 0 with levels off), the exit
// transition at vertex 8 (19 m) and the next arm's start at 19 m; the arm
// starts at 10 m. From 10 m to 19 m and down to 12 m the grade breaks by
// 8, so the edge is levelled straight unless a vertical transition is in
// force: the arm's own flag always, the next arm's only with levels on.
// Straight: the start from the reference less the cross fall, then by
// chainage to vertex 4, and from vertex 6 to the end, whose level is the
// reference's less the next arm's exit cross fall. Otherwise vertices 0-2
// and 8-10 lie across from the reference.
TEST_F(RoadSurfaceTest, AnEdgeTakesItsCrossSlopesAndVerticalFlagFromBothArms) {
  Options o;
  o.Levels = true;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  const double m = M(j);
  JunctionArm* E = ArmAt(j, 0);
  JunctionArm* X = JunctionArm::GetNextExitArm(E, j);
  ASSERT_TRUE(X && X != E);
  E->CrownToEntrySideCrossSlope = 0.025;
  E->CrownToExitSideCrossSlope = 0.5;  // the next arm's exit slope counts, not this one
  X->CrownToExitSideCrossSlope = 0.04;
  const ArmLevelPoints points{j, E};
  sPLine reference;
  for (int32_t i = -5; i <= 15; ++i) reference.Add(i * m, 3 * m, 20 * m);
  struct Case {
    const char* Name;
    bool LevelsOn, EntryFlag, ExitFlag;
    std::vector<double> Levels;  // metres, vertex by vertex
  };
  const Case cases[] = {
      {"straight", true, false, false, {19.925, 17.94375, 15.9625, 13.98125, 12, 12, 12, 13.97, 15.94, 17.91, 19.88}},
      {"next arm's transition",
       true,
       false,
       true,
       {19.925, 19.925, 19.925, 15.9625, 12, 12, 12, 15.94, 19.88, 19.88, 19.88}},
      {"next arm's transition, levels off", false, false, true, {20, 15, 10, 5, 0, 0, 0, 5, 10, 15, 20}},
      {"own transition, levels off", false, true, false, {20, 20, 20, 10, 0, 0, 0, 10, 20, 20, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    E->Flags2 = c.EntryFlag ? (E->Flags2 | 0x40) : (E->Flags2 & ~0x40);
    X->Flags2 = c.ExitFlag ? (X->Flags2 | 0x40) : (X->Flags2 & ~0x40);
    if (c.LevelsOn)
      j->Surface.LevelFlags |= kSurfaceLevelsOn;
    else
      j->Surface.LevelFlags &= ~kSurfaceLevelsOn;
    sPLine edge, out;
    for (int32_t i = 0; i <= 10; ++i) edge.Add(i * m, 0.0, 0.0);
    const EdgeLevelTargets targets{sPoint{2 * m, 0, 19 * m}, sPoint{4 * m, 0, 0}, sPoint{6 * m, 0, 0},
                                   sPoint{8 * m, 0, 19 * m}, sPoint{0, 0, 19 * m}};
    const ChainageMap map(&edge);
    EXPECT_TRUE(LevelEdgeLine(j, 4, E, X, &map, &reference, &points, &out, &targets));
    ASSERT_EQ(sPLine::Vertexes(&out), 11);
    int32_t k = 0;
    for (const sPLineVertex* v = out.FirstVertex; v; v = v->Next, ++k) {
      EXPECT_NEAR(v->z, c.Levels[k] * m, 1e-6 * m) << k;
    }
    sPLine::Drop(&edge);
    sPLine::Drop(&out);
  }
  sPLine::Drop(&reference);
}

// The six level points of an edge snap to its vertices: the start, the entry
// transition (its own level), the two circulatory-edge points (the roundel's
// 12 m), the exit transition (its own level) and the end (the next arm's
// start level, 11 m). The edge runs along x with vertices a metre apart,
// bent at one vertex where a case says; targets are given by position along
// it.
TEST_F(RoadSurfaceTest, TheEdgeLevelPointsSnapToVerticesAndStepOffTheEnds) {
  Options o;
  o.Levels = true;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  const double m = M(j);
  const ArmLevelPoints points{j, ArmAt(j, 0)};
  struct Case {
    const char* Name;
    double Bend;  // degrees, turned at vertex BendAt
    int32_t BendAt;
    double T1, I1, I2, T2;  // positions of the targets along the edge
    int32_t Arms;
    int32_t Vertex[6];
  };
  const Case cases[] = {
      {"nearest vertices", 0, 0, 2.2, 4.1, 6.2, 8.4, 4, {0, 2, 4, 6, 8, 10}},
      // Both circulatory points nearest one vertex: the exit one takes the next.
      {"one circulatory vertex", 0, 0, 2.2, 4.1, 4.2, 8.4, 4, {0, 2, 4, 5, 8, 10}},
      {"entry transition at the start", 0, 0, 0.1, 4.1, 6.2, 8.4, 4, {0, 1, 4, 6, 8, 10}},
      {"exit transition at the end", 0, 0, 2.2, 4.1, 6.2, 9.9, 4, {0, 2, 4, 6, 9, 10}},
      // A turn of more than 9 degrees before the entry transition: it moves
      // to the vertex before the turn.
      {"10 degrees before the entry transition", 10, 2, 4.0, 5.1, 6.2, 8.4, 4, {0, 1, 5, 6, 8, 10}},
      {"8.99 degrees before the entry transition", 8.99, 2, 4.0, 5.1, 6.2, 8.4, 4, {0, 4, 5, 6, 8, 10}},
      // After the exit transition: it moves onto the turn.
      {"10 degrees after the exit transition", 10, 9, 2.2, 4.1, 6.2, 7.0, 4, {0, 2, 4, 6, 9, 10}},
      {"10 degrees before the exit transition", 10, 6, 2.2, 4.1, 5.2, 7.0, 4, {0, 2, 4, 5, 7, 10}},
      // One arm: the entry's points are searched up to the middle vertex.
      {"one arm", 0, 0, 7.0, 8.0, 9.0, 9.4, 1, {0, 5, 5, 9, 9, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    sPLine edge;
    double x = 0, y = 0, direction = 0;
    for (int32_t i = 0; i <= 10; ++i) {
      edge.Add(x * m, y * m, 0.0);
      if (i == c.BendAt && c.Bend != 0) direction += c.Bend * kPi / 180;
      x += std::cos(direction);
      y += std::sin(direction);
    }
    const std::vector<sPoint> p = Points(edge);
    auto at = [&](double t, double z) {
      const size_t k = static_cast<size_t>(t);
      const double f = t - static_cast<double>(k);
      return sPoint{p[k].x + f * (p[k + 1].x - p[k].x), p[k].y + f * (p[k + 1].y - p[k].y), z};
    };
    const EdgeLevelTargets targets{at(c.T1, 7 * m), at(c.I1, 0), at(c.I2, 0), at(c.T2, 9 * m),
                                   sPoint{0, 0, 11 * m}};
    const ChainageMap map(&edge);
    EdgeLevelPoint Q[6];
    ASSERT_TRUE(GetEdgeLevelPoints(j, &map, &points, c.Arms, Q, &targets));
    for (int32_t q = 0; q < 6; ++q) EXPECT_EQ(Q[q].Vertex, sPLine::GetVertex(&edge, c.Vertex[q])) << "Q" << q + 1;
    EXPECT_NEAR(Q[0].Point.z, 10 * m, 1e-9 * m);
    if (c.Bend == 0 || c.BendAt > 2) {
      EXPECT_NEAR(Q[1].Point.z, 7 * m, 1e-9 * m);
    }
    EXPECT_NEAR(Q[2].Point.z, 12 * m, 1e-9 * m);
    EXPECT_NEAR(Q[3].Point.z, 12 * m, 1e-9 * m);
    if (c.Bend == 0 || c.BendAt < 7) {
      EXPECT_NEAR(Q[4].Point.z, 9 * m, 1e-9 * m);
    }
    EXPECT_NEAR(Q[5].Point.z, 11 * m, 1e-9 * m);
    sPLine::Drop(&edge);
  }
}

// ---------------------------------------------------------------------------
// Slip-lane levels

namespace {

// The level of the line at the foot of the point (interpolated along the
// nearest segment).
double LevelAtFoot(const sPLine& line, const sPoint& p) {
  sPoint foot{};
  sPLineVertex* segment = nullptr;
  double d = 0;
  MinDistanceTosPLine(&line, &p, &foot, &d, &segment, nullptr, nullptr);
  if (!segment || !segment->Next) return segment ? segment->z : 0;
  const double span = Distance2D(&segment->Point, &segment->Next->Point);
  const double t = span > 0 ? Distance2D(&segment->Point, &foot) / span : 0;
  return segment->z + t * (segment->Next->z - segment->z);
}

std::vector<const WarningSymbol*> Pending(const Junction* j) {
  std::vector<const WarningSymbol*> out;
  for (const void* item = AsRoundabout(j)->UnfiledWarnings.Head; item; item = HeaderOf(item)->Next)
    out.push_back(static_cast<const WarningSymbol*>(item));
  return out;
}

// Where the two halves of the slip lane's inner line meet.
sPoint SlipLaneJoint(const Junction* j, const JunctionArm* arm) {
  const JunctionArm* next = JunctionArm::GetNextExitArm(arm, j);
  sPLine joined;
  sPLineVertex* joint = nullptr;
  JoinsPLinesAtEnds(&arm->Entry.CalculatedLines.SlipLaneInnerDefinitionLine,
                    &next->Exit.CalculatedLines.SlipLaneInnerDefinitionLine, 10 * CorvaldCadEntity::_1mm(j), &joined,
                    &joint);
  const sPoint at = joint ? joint->Point : sPoint{};
  joined.Drop();
  return at;
}

const sPLineVertex* VertexNear(const sPLine& line, const sPoint& p) {
  const sPLineVertex* best = nullptr;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next)
    if (!best || Distance2D(&v->Point, &p) < Distance2D(&best->Point, &p)) best = v;
  return best;
}

}  // namespace

TEST_F(RoadSurfaceTest, SlipLaneLinesFallFromTheCentreLineOnlyWithSurfaceLevelsOn) {
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on ? "levels on" : "levels off");
    Options o;
    o.Levels = true;
    o.SlipLane = true;
    o.Calculate = false;
    o.Degrees = {0, 120, 240};
    Junction* j = Make(o);
    ASSERT_TRUE(j);
    if (!on) j->Surface.LevelFlags &= ~kSurfaceLevelsOn;
    for (void* item = j->Arms.Head; item; item = HeaderOf(item)->Next)
      static_cast<JunctionArm*>(item)->CrownToEntrySideCrossSlope = 0.025;
    ASSERT_EQ(RecalculateJunction(j, kSurfaceOnly), 1);
    const JunctionArm* A = ArmAt(j, 0);
    const JunctionArmSurfaceConstruction& s = A->SurfaceConstruction;
    for (const sPLine* line : {&s.ConstructionElevatedSlipLaneInnerLine, &s.ConstructionElevatedSlipLaneOuterLine,
                               &s.ConstructionElevatedOuterKerb})
      ASSERT_TRUE(sPLine::IsALine(line));
    // The outer line's start lies across from the centre line: at its
    // level, or lower by the crown slope over the distance between them.
    const sPoint start = s.ConstructionElevatedSlipLaneOuterLine.FirstVertex->Point;
    const sPLine& centre = s.ConstructionElevatedAlignment;
    double d = 0;
    sPoint foot{};
    MinDistanceTosPLine(&centre, &start, &foot, &d, nullptr, nullptr, nullptr);
    EXPECT_GT(d, 3 * M(j));
    EXPECT_NEAR(start.z, LevelAtFoot(centre, start) - (on ? 0.025 * d : 0), 1e-3 * M(j));
    // The inner line's joint: the roundel's level at the circulatory edge.
    double h = 0;
    const sPoint joint = SlipLaneJoint(j, A);
    ASSERT_TRUE(GetRoundelEdgeLevel(j, &joint, &h));
    EXPECT_NEAR(VertexNear(s.ConstructionElevatedSlipLaneInnerLine, joint)->z, h, 1e-9 * M(j));
    if (!on) {
      EXPECT_EQ(h, 0.0);
    }
    EXPECT_TRUE(Pending(j).empty());
    // The slip-lane arm hands over its edge of carriageway and the slip
    // lane's lines instead of the kerb pieces.
    ControlRecorder recorder;
    EXPECT_EQ(OutputRoadSurfaceLinesIfRoundabout(j, 0, nullptr), 1);
    const std::vector<int32_t> ids = IdsOf(recorder.Records, A->ArmIndex + 1);
    for (int32_t id : {2012, 2013, 2020, 2030, 2040}) EXPECT_TRUE(Has(ids, id)) << id;
    for (int32_t id : {2015, 2016}) EXPECT_FALSE(Has(ids, id)) << id;
  }
}

// The vertices strictly between `from` and `to`, walking forwards or back,
// where the grade (level change over station) changes by more than 1e-9.
std::vector<const sPLineVertex*> GradeBreaks(const sPLineVertex* from, const sPLineVertex* to, bool forwards) {
  std::vector<const sPLineVertex*> out;
  for (const sPLineVertex* v = forwards ? from->Next : from->Previous; v && v->Next && v->Previous && v != to;
       v = forwards ? v->Next : v->Previous) {
    const double g1 = (v->Next->z - v->z) / (v->Next->Station - v->Station);
    const double g0 = (v->z - v->Previous->z) / (v->Station - v->Previous->Station);
    if (std::fabs(g1 - g0) > 1e-9) out.push_back(v);
  }
  return out;
}

TEST_F(RoadSurfaceTest, TheInnerLineRunsStraightToTheJointUnlessAPointOfIntersectionIsAsked) {
  Options o;
  o.Levels = true;
  o.SlipLane = true;
  o.Degrees = {0, 120, 240};
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  JunctionArm* A = ArmAt(j, 0);
  JunctionArm* B = JunctionArm::GetNextExitArm(A, j);
  JunctionArmSurfaceConstruction& s = A->SurfaceConstruction;
  const double m = M(j), mm = CorvaldCadEntity::_1mm(j);
  JunctionArmSlipLaneElevations& e = A->SlipLane.Elevations;
  e.MiddleElevationAdjustment = 0.3 * m;
  e.EntryElevationAdjustment = 0.5 * m;
  double h = 0;
  const sPoint joint = SlipLaneJoint(j, A);
  ASSERT_TRUE(GetRoundelEdgeLevel(j, &joint, &h));
  struct Case {
    const char* Name;
    double Offset;
    bool Pvi;
  };
  for (const Case& c : {Case{"none", 0, false}, Case{"0.09 mm", 0.09 * mm, false}, Case{"20 m", 20 * m, true}}) {
    SCOPED_TRACE(c.Name);
    e.EntryElevationAdjustmentOffset = c.Offset;
    sPLine& L = s.ConstructionElevatedSlipLaneInnerLine;
    ASSERT_TRUE(BuildSlipLaneInnerLineLevels(j, A, B, &s.ConstructionElevatedOuterETW, &L));
    const sPLineVertex* J = VertexNear(L, joint);
    EXPECT_NEAR(J->z, h + 0.3 * m, 1e-9 * m);
    // Walk back from the joint to the merge vertex: the grade is one
    // throughout, or breaks once at the point 20 m before the joint.
    const sPLineVertex* merge = VertexNear(L, A->Entry.CalculatedLines.SLPointMerge);
    const std::vector<const sPLineVertex*> breaks = GradeBreaks(J, merge, false);
    const sPLineVertex* pvi = breaks.empty() ? nullptr : breaks.back();
    EXPECT_EQ(breaks.size(), c.Pvi ? 1u : 0u);
    if (c.Pvi) {
      ASSERT_TRUE(pvi);
      EXPECT_NEAR(J->Station - pvi->Station, 20 * m, 0.1 * mm);
      EXPECT_NEAR(pvi->z, h + 0.5 * m, 1e-9 * m);
    }
  }
  EXPECT_TRUE(Pending(j).empty());
  e.EntryElevationAdjustmentOffset = 0;

  // The exit side likewise, forwards from the joint to the exit's merge
  // vertex; an offset of exactly 0.1 mm asks for no point.
  e.ExitElevationAdjustment = 0.4 * m;
  for (const Case& c : {Case{"exit 0.1 mm", 0.1 * mm, false}, Case{"exit 0.2 mm", 0.2 * mm, true},
                        Case{"exit 20 m", 20 * m, true}}) {
    SCOPED_TRACE(c.Name);
    e.ExitElevationAdjustmentOffset = c.Offset;
    sPLine& L = s.ConstructionElevatedSlipLaneInnerLine;
    ASSERT_TRUE(BuildSlipLaneInnerLineLevels(j, A, B, &s.ConstructionElevatedOuterETW, &L));
    const sPLineVertex* J = VertexNear(L, joint);
    EXPECT_NEAR(J->z, h + 0.3 * m, 1e-9 * m);
    const sPLineVertex* merge = VertexNear(L, B->Exit.CalculatedLines.SLPointMerge);
    const std::vector<const sPLineVertex*> breaks = GradeBreaks(J, merge, true);
    const sPLineVertex* pvi = breaks.empty() ? nullptr : breaks.back();
    EXPECT_EQ(breaks.size(), c.Pvi ? 1u : 0u);
    if (c.Pvi) {
      ASSERT_TRUE(pvi);
      EXPECT_NEAR(pvi->Station - J->Station, c.Offset, 0.01 * mm);
      EXPECT_NEAR(pvi->z, h + 0.4 * m, 1e-9 * m);
    }
  }
  EXPECT_TRUE(Pending(j).empty());

  // Points that do not fit before the merge vertices are dropped with a
  // finding each: the entry's in the slip-lane arm's name at its SLPointTE,
  // the exit's in the next arm's name at that arm's exit SLPointTE; the
  // line itself is still levelled.
  e.EntryElevationAdjustmentOffset = 500 * m;
  e.ExitElevationAdjustmentOffset = 500 * m;
  EXPECT_TRUE(BuildSlipLaneInnerLineLevels(j, A, B, &s.ConstructionElevatedOuterETW,
                                           &s.ConstructionElevatedSlipLaneInnerLine));
  const std::vector<const WarningSymbol*> w = Pending(j);
  ASSERT_EQ(w.size(), 2u);
  const struct {
    int32_t Test;
    const JunctionArm* Arm;
    const sPoint* At;
  } expected[] = {{kTestSlipLaneEntryPvi, A, &A->Entry.CalculatedLines.SLPointTE},
                  {kTestSlipLaneExitPvi, B, &B->Exit.CalculatedLines.SLPointTE}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(w[i]->TestID, expected[i].Test);
    EXPECT_EQ(w[i]->Type, 0);
    EXPECT_EQ(w[i]->CustomID1, expected[i].Arm->ArmIndex);
    EXPECT_EQ(std::u16string(sCharPtr(w[i]->EntityName)), std::u16string(sCharPtr(expected[i].Arm->Name)));
    EXPECT_NEAR(w[i]->Location.x, expected[i].At->x, 1e-6 * mm);
    EXPECT_NEAR(w[i]->Location.y, expected[i].At->y, 1e-6 * mm);
  }
  e.EntryElevationAdjustmentOffset = 0;
  e.ExitElevationAdjustmentOffset = 0;
}

TEST_F(RoadSurfaceTest, TransitionsThatUseUpTheSpaceExactlyAreRefused) {
  Options o;
  o.Levels = true;
  o.SlipLane = true;
  o.Degrees = {0, 120, 240};
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  JunctionArm* A = ArmAt(j, 0);
  JunctionArm* B = JunctionArm::GetNextExitArm(A, j);
  JunctionArmSurfaceConstruction& s = A->SurfaceConstruction;
  const double mm = CorvaldCadEntity::_1mm(j);
  const sPLine* inner = &s.ConstructionElevatedSlipLaneInnerLine;
  ASSERT_TRUE(sPLine::IsALine(inner));

  // The space between the merge and curve vertices of the outer line.
  sPLine K;
  sPLineVertex* J = nullptr;
  ASSERT_TRUE(JoinsPLinesAtEnds(&A->Entry.CalculatedLines.SlipLaneOuterDefinitionLine,
                                &B->Exit.CalculatedLines.SlipLaneOuterDefinitionLine, 10 * mm, &K, &J));
  AssignVertexChainages(&K);
  sPLineVertex* M1 = nullptr;
  sPLineVertex* C1 = nullptr;
  ASSERT_TRUE(FindSlipLaneMergeVertex(j, A, true, inner, &K, &M1));
  ASSERT_TRUE(FindSlipLaneCurveVertex(j, A, true, inner, &K, &C1));
  const double space = C1->Station - M1->Station;
  ASSERT_GT(space, 10 * mm);
  sPLine::Drop(&K);

  JunctionArmSlipLaneElevations& e = A->SlipLane.Elevations;
  struct Case {
    const char* Name;
    double Sum;
    bool Levelled;
  };
  for (const Case& c : {Case{"exactly the space", space, false}, Case{"1 mm less", space - mm, true}}) {
    SCOPED_TRACE(c.Name);
    e.EntryTranstionDistance = c.Sum / 2;
    e.EntryCurveTranstionDistance = c.Sum / 2;
    DropWarningSymbolList(&AsRoundabout(j)->UnfiledWarnings);
    EXPECT_EQ(BuildSlipLaneOuterLineLevels(j, A, B, &s.ConstructionElevatedAlignment, inner,
                                           &s.ConstructionElevatedSlipLaneOuterLine),
              c.Levelled);
    EXPECT_EQ(sPLine::IsALine(&s.ConstructionElevatedSlipLaneOuterLine), c.Levelled);
    std::vector<const WarningSymbol*> w = Pending(j);
    if (c.Levelled) {
      EXPECT_TRUE(w.empty());
    } else {
      ASSERT_EQ(w.size(), 2u);
      EXPECT_EQ(w[0]->TestID, kTestSlipLaneEntryTransitions);
      EXPECT_EQ(w[1]->TestID, kTestSlipLaneNearsideLevels);
      for (const WarningSymbol* x : w) {
        EXPECT_EQ(x->Type, 0);
        EXPECT_EQ(x->CustomID1, A->ArmIndex);
        EXPECT_EQ(std::u16string(sCharPtr(x->EntityName)), std::u16string(sCharPtr(A->Name)));
      }
      // The nearside finding lies beside the slip lane's start, twice its
      // width farther from the centre than the entry's SLPointAC, at level 0.
      const sPoint& ac = A->Entry.CalculatedLines.SLPointAC;
      const double d = std::hypot(ac.x - j->Location.x, ac.y - j->Location.y);
      const double away = 2 * SlipLaneWidth(A);
      EXPECT_NEAR(w[1]->Location.x, ac.x + (ac.x - j->Location.x) / d * away, 1e-6 * mm);
      EXPECT_NEAR(w[1]->Location.y, ac.y + (ac.y - j->Location.y) / d * away, 1e-6 * mm);
      EXPECT_EQ(w[1]->Location.z, 0);
    }
    // The kerb never reports its transitions, only itself.
    DropWarningSymbolList(&AsRoundabout(j)->UnfiledWarnings);
    EXPECT_EQ(BuildSlipLaneOuterKerbLevels(j, A, B, &s.ConstructionElevatedAlignment, inner,
                                           &s.ConstructionElevatedOuterKerb),
              c.Levelled);
    w = Pending(j);
    if (c.Levelled) {
      EXPECT_TRUE(w.empty());
    } else {
      ASSERT_EQ(w.size(), 1u);
      EXPECT_EQ(w[0]->TestID, kTestSlipLaneOuterKerbLevels);
    }
  }

  e.EntryTranstionDistance = e.EntryCurveTranstionDistance = 5 * M(j);

  // The exit half's twin: the space between its curve and merge vertices,
  // its finding 283 in the exit arm's name at the curve vertex.
  ASSERT_TRUE(JoinsPLinesAtEnds(&A->Entry.CalculatedLines.SlipLaneOuterDefinitionLine,
                                &B->Exit.CalculatedLines.SlipLaneOuterDefinitionLine, 10 * mm, &K, &J));
  AssignVertexChainages(&K);
  sPLineVertex* M2 = nullptr;
  sPLineVertex* C2 = nullptr;
  ASSERT_TRUE(FindSlipLaneMergeVertex(j, B, false, inner, &K, &M2));
  ASSERT_TRUE(FindSlipLaneCurveVertex(j, B, false, inner, &K, &C2));
  const double exitSpace = M2->Station - C2->Station;
  const sPoint c2 = C2->Point;
  ASSERT_GT(exitSpace, 10 * mm);
  sPLine::Drop(&K);
  for (const Case& c : {Case{"exit: exactly the space", exitSpace, false}, Case{"exit: 1 mm less", exitSpace - mm, true}}) {
    SCOPED_TRACE(c.Name);
    e.ExitTranstionDistance = c.Sum / 2;
    e.ExitCurveTranstionDistance = c.Sum / 2;
    DropWarningSymbolList(&AsRoundabout(j)->UnfiledWarnings);
    EXPECT_EQ(BuildSlipLaneOuterLineLevels(j, A, B, &s.ConstructionElevatedAlignment, inner,
                                           &s.ConstructionElevatedSlipLaneOuterLine),
              c.Levelled);
    const std::vector<const WarningSymbol*> w = Pending(j);
    if (c.Levelled) {
      EXPECT_TRUE(w.empty());
      continue;
    }
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0]->TestID, kTestSlipLaneExitTransitions);
    EXPECT_EQ(w[0]->CustomID1, B->ArmIndex);
    EXPECT_EQ(std::u16string(sCharPtr(w[0]->EntityName)), std::u16string(sCharPtr(B->Name)));
    EXPECT_NEAR(Distance2D(&w[0]->Location, &c2), 0, 1e-6 * mm);
    EXPECT_EQ(w[1]->TestID, kTestSlipLaneNearsideLevels);
    EXPECT_EQ(w[1]->CustomID1, A->ArmIndex);
  }
  e.ExitTranstionDistance = e.ExitCurveTranstionDistance = 5 * M(j);

  // The level vertices the grips stand on.
  e.EntryTranstionDistance = 4 * M(j);
  A->SlipLane.Elevations.ExitCurveTranstionDistance = 3 * M(j);
  sPLine line;
  ASSERT_TRUE(JoinsPLinesAtEnds(&A->Entry.CalculatedLines.SlipLaneOuterDefinitionLine,
                                &B->Exit.CalculatedLines.SlipLaneOuterDefinitionLine, 10 * mm, &line, nullptr));
  sPLineVertex* entryVertex = nullptr;
  sPLineVertex* exitVertex = nullptr;
  ASSERT_TRUE(ApplySlipLaneKerbLevelsEntry(j, A, inner, &line, &entryVertex));
  ASSERT_TRUE(FindSlipLaneMergeVertex(j, A, true, inner, &line, &M1));
  EXPECT_NEAR(entryVertex->Station - M1->Station, 4 * M(j), 0.1 * mm);
  ASSERT_TRUE(ApplySlipLaneKerbLevelsExit(j, B, inner, &line, &exitVertex));
  C2 = nullptr;
  ASSERT_TRUE(FindSlipLaneCurveVertex(j, B, false, inner, &line, &C2));
  EXPECT_NEAR(exitVertex->Station - C2->Station, 3 * M(j), 0.1 * mm);
  sPLine::Drop(&line);
}

// The transition grips of both halves and the kerb-level ticks of both
// sides stand on the level vertices the levels were built on: a grip a foot
// across from the vertex of the levelled outer line where the region slope
// is reached (the region transition's end) or left (the curve transition's
// start), a tick starting on a vertex of the levelled kerb.
TEST_F(RoadSurfaceTest, TransitionGripsAndKerbTicksStandOnTheLevelVerticesOfBothHalves) {
  Options o;
  o.Levels = true;
  o.SlipLane = true;
  o.Calculate = false;
  o.Degrees = {0, 120, 240};
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  JunctionArm* A = ArmAt(j, 0);
  JunctionArm* B = JunctionArm::GetNextExitArm(A, j);
  for (void* item = j->Arms.Head; item; item = HeaderOf(item)->Next) {
    auto* arm = static_cast<JunctionArm*>(item);
    arm->CrownToEntrySideCrossSlope = arm->CrownToExitSideCrossSlope = 0.025;
  }
  JunctionArmSlipLaneElevations& e = A->SlipLane.Elevations;
  e.EntryRegionCrossSlope = e.ExitRegionCrossSlope = 0.04;
  e.EntryCurveCrossSlope = e.ExitCurveCrossSlope = 0.06;
  ASSERT_EQ(RecalculateJunction(j, kSurfaceOnly), 1);
  const JunctionArmSurfaceConstruction& s = A->SurfaceConstruction;
  ASSERT_TRUE(sPLine::IsALine(&s.ConstructionElevatedSlipLaneOuterLine));
  ASSERT_TRUE(sPLine::IsALine(&s.ConstructionElevatedOuterKerb));
  const double mm = CorvaldCadEntity::_1mm(j), oneFoot = 304.8 * mm;
  const auto nearest = [](const sPLine& line, const sPoint& p) {
    return Distance2D(&VertexNear(line, p)->Point, &p);
  };
  struct Half {
    const char* Name;
    JunctionArm* Arm;
    int32_t Side;
  };
  for (const Half& h : {Half{"entry", A, kSlipLaneEntrySide}, Half{"exit", B, kSlipLaneExitSide}}) {
    SCOPED_TRACE(h.Name);
    for (const int32_t kind : {kGripSlipLaneTransitionEnd, kGripSlipLaneCurveTransitionEnd}) {
      sPoint grip{};
      ASSERT_TRUE(GetSlipLaneGripPoint(j, h.Arm, h.Side, kind, &grip)) << kind;
      EXPECT_NEAR(nearest(s.ConstructionElevatedSlipLaneOuterLine, grip), oneFoot, 1 * mm) << kind;
      // The outer line's fall from the inner line there, per unit across.
      const sPLineVertex* v = VertexNear(s.ConstructionElevatedSlipLaneOuterLine, grip);
      double across = 0;
      sPoint foot{};
      MinDistanceTosPLine(&s.ConstructionElevatedSlipLaneInnerLine, &v->Point, &foot, &across, nullptr, nullptr,
                          nullptr);
      ASSERT_GT(across, 1 * mm);
      EXPECT_NEAR((LevelAtFoot(s.ConstructionElevatedSlipLaneInnerLine, v->Point) - v->z) / across, 0.04, 0.003)
          << kind;
    }
    const bool entry = h.Side == kSlipLaneEntrySide;
    ASSERT_EQ(SlipLaneKerbLevelTicks(j, h.Arm, entry), 4);
    for (const sPoint* tick : h.Arm->SlipLaneKerbTicks[entry ? 1 : 0].Ticks) {
      EXPECT_NEAR(nearest(s.ConstructionElevatedOuterKerb, tick[0]), 0, 0.1 * mm);
      EXPECT_GT(Distance2D(&tick[0], &tick[1]), 1 * mm);
    }
  }
}

// Across the outer line the level falls by the slope of its stretch: from
// the centre line by the arm's crown slope beside each arm, from the inner
// line elsewhere, changing linearly by chainage over each transition: the
// crown slope to the region slope over the merge transition, the region
// slope to the curve slope over the curve transition, and the curve slope to
// the middle slope between the curve vertex and the joint. Every slope of the
// two halves differs, so a slope taken from the wrong field shows.
TEST_F(RoadSurfaceTest, TheOuterLineFallsByTheSlopeOfEachStretch) {
  Options o;
  o.Levels = true;
  o.SlipLane = true;
  o.Calculate = false;
  o.Degrees = {0, 120, 240};
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  JunctionArm* A = ArmAt(j, 0);
  JunctionArm* B = JunctionArm::GetNextExitArm(A, j);
  const double m = M(j), mm = CorvaldCadEntity::_1mm(j);
  A->CrownToEntrySideCrossSlope = 0.025;
  B->CrownToExitSideCrossSlope = 0.02;
  JunctionArmSlipLaneElevations& e = A->SlipLane.Elevations;
  e.EntryRegionCrossSlope = 0.04;
  e.EntryCurveCrossSlope = 0.06;
  e.MiddleCurveCrossSlope = 0.08;
  e.ExitCurveCrossSlope = 0.07;
  e.ExitRegionCrossSlope = 0.05;
  e.EntryTranstionDistance = 5 * m;
  e.EntryCurveTranstionDistance = 4 * m;
  e.ExitTranstionDistance = 6 * m;
  e.ExitCurveTranstionDistance = 3 * m;
  ASSERT_EQ(RecalculateJunction(j, kSurfaceOnly), 1);
  const JunctionArmSurfaceConstruction& s = A->SurfaceConstruction;
  const sPLine& K = s.ConstructionElevatedSlipLaneOuterLine;
  const sPLine* inner = &s.ConstructionElevatedSlipLaneInnerLine;
  const sPLine& centre = s.ConstructionElevatedAlignment;
  ASSERT_TRUE(sPLine::IsALine(&K));

  // The merge, curve and joint vertices' chainages, found on a fresh join.
  sPLine fresh;
  sPLineVertex* J = nullptr;
  ASSERT_TRUE(JoinsPLinesAtEnds(&A->Entry.CalculatedLines.SlipLaneOuterDefinitionLine,
                                &B->Exit.CalculatedLines.SlipLaneOuterDefinitionLine, 10 * mm, &fresh, &J));
  AssignVertexChainages(&fresh);
  sPLineVertex *M1 = nullptr, *C1 = nullptr, *M2 = nullptr, *C2 = nullptr;
  ASSERT_TRUE(FindSlipLaneMergeVertex(j, A, true, inner, &fresh, &M1));
  ASSERT_TRUE(FindSlipLaneCurveVertex(j, A, true, inner, &fresh, &C1));
  ASSERT_TRUE(FindSlipLaneMergeVertex(j, B, false, inner, &fresh, &M2));
  ASSERT_TRUE(FindSlipLaneCurveVertex(j, B, false, inner, &fresh, &C2));
  const double m1 = M1->Station, c1 = C1->Station, jt = J->Station, c2 = C2->Station, m2 = M2->Station;
  sPLine::Drop(&fresh);
  const double t1 = m1 + 5 * m, s1 = c1 - 4 * m, s2 = c2 + 3 * m, t2 = m2 - 6 * m;
  ASSERT_TRUE(m1 < t1 && t1 < s1 && s1 < c1 && c1 < jt && jt < c2 && c2 < s2 && s2 < t2 && t2 < m2);
  auto along = [](double from, double to, double a, double b, double at) {
    return a + (b - a) * (at - from) / (to - from);
  };
  auto slope = [&](double at) {
    if (at <= m1) return 0.025;
    if (at <= t1) return along(m1, t1, 0.025, 0.04, at);
    if (at <= s1) return 0.04;
    if (at <= c1) return along(s1, c1, 0.04, 0.06, at);
    if (at <= jt) return along(c1, jt, 0.06, 0.08, at);
    if (at <= c2) return along(jt, c2, 0.08, 0.07, at);
    if (at <= s2) return along(c2, s2, 0.07, 0.05, at);
    if (at <= t2) return 0.05;
    if (at <= m2) return along(t2, m2, 0.05, 0.02, at);
    return 0.02;
  };
  const double window = 4 * SlipLaneWidth(A);
  int32_t checked = 0;
  for (const sPLineVertex* v = K.FirstVertex; v; v = v->Next) {
    SCOPED_TRACE(v->Station / m);
    sPoint foot{};
    if (v->Station < m1 - 0.1 * mm || v->Station > m2 + 0.1 * mm) {
      // Beside the arms the fall is from the centre line's nearest foot.
      double d = 0;
      MinDistanceTosPLine(&centre, &v->Point, &foot, &d, nullptr, nullptr, nullptr);
      foot.z = LevelAtFoot(centre, v->Point);
    } else {
      ASSERT_TRUE(ProjectVertexOntoPolylineNear(&K, v, inner, window, true, &foot));
    }
    const double across = Distance2D(&foot, &v->Point);
    ASSERT_GT(across, 1 * mm);
    EXPECT_NEAR((foot.z - v->z) / across, slope(v->Station), 1e-6);
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

// ---------------------------------------------------------------------------
// Crown and transition grips

namespace {

DwgEntityGrip GripOf(int32_t kind, int32_t number) {
  DwgEntityGrip grip{};
  grip.Type = kind;
  grip.Number = number;
  return grip;
}

sPoint OnBearing(const Junction* j, double radius, double bearing) {
  return sPoint{j->Location.x + radius * std::cos(bearing), j->Location.y + radius * std::sin(bearing), 0};
}

}  // namespace

TEST_F(RoadSurfaceTest, DraggingACirculatoryCrownGripSetsItsFractionKeepingThePrimaryOutside) {
  Options o;
  o.Crown = kSurfaceCrownOn | kSurfaceCrownSecondary;
  o.Calculate = false;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  const double W0 = RoundaboutApronRadius(j), W1 = JunctionRoundabout::OutsideETWRadius(j);
  const double bearing = 0.7;
  struct Case {
    const char* Name;
    int32_t Kind;
    double Radius;  // of the dragged point; < 0: onto the other crown line
    double Primary, Secondary;
  };
  const double atSecondary = -1, atPrimary = -2;
  const Case cases[] = {
      {"onto the apron edge", kGripCrownPrimary, W0, 0.25, 0.001},
      {"beyond the outside edge", kGripCrownPrimary, W1 + 5 * M(j), 1, 0.25},
      {"between them", kGripCrownPrimary, CrownRadius(j, 0.6), 0.6, 0.25},
      {"onto the secondary", kGripCrownPrimary, atSecondary, 0.25, 0.125},
      {"inside the secondary", kGripCrownPrimary, CrownRadius(j, 0.1), 0.25, 0.1},
      {"secondary onto the primary", kGripCrownSecondary, atPrimary, 0.5, 0.25},
      {"secondary beyond the primary", kGripCrownSecondary, CrownRadius(j, 0.8), 0.8, 0.5},
      {"secondary inside", kGripCrownSecondary, CrownRadius(j, 0.1), 0.5, 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    j->Surface.Fraction[0] = 0.5;
    j->Surface.Fraction[1] = 0.25;
    sPoint at = OnBearing(j, c.Radius, bearing);
    if (c.Radius == atSecondary || c.Radius == atPrimary) {
      // The very fraction the other line has, as the grip turns it back.
      at = OnBearing(j, CrownRadius(j, c.Radius == atSecondary ? 0.25 : 0.5), bearing);
      j->Surface.Fraction[c.Radius == atSecondary ? 1 : 0] = CrownFractionFromPoint(j, &at);
    }
    j->RecalculationState = kStateSurfaceLines | 0x1;
    const DwgEntityGrip grip = GripOf(c.Kind, 0);
    EXPECT_EQ(ProcessCrownLineGripIfRoundabout(j, &grip, &at), 1);
    EXPECT_NEAR(j->Surface.Fraction[0], c.Primary, 1e-9);
    EXPECT_NEAR(j->Surface.Fraction[1], c.Secondary, 1e-9);
    EXPECT_EQ(j->RecalculationState, 0);
  }
  const sPoint at = OnBearing(j, W1, bearing);
  const DwgEntityGrip other = GripOf(399, 0);
  EXPECT_EQ(ProcessCrownLineGripIfRoundabout(j, &other, &at), -1);
  const DwgEntityGrip offsetWithoutArm = GripOf(kGripCrownEntryOffset, kJunctionMaxArms - 1);
  EXPECT_EQ(ProcessCrownLineGripIfRoundabout(j, &offsetWithoutArm, &at), -1);
  const DwgEntityGrip primary = GripOf(kGripCrownPrimary, 0);
  j->Type = kJunctionKindIntersection;
  EXPECT_EQ(ProcessCrownLineGripIfRoundabout(j, &primary, &at), -1);
  j->Type = kJunctionKindRoundabout;
}

// A crown line moved as a grip of the roundabout changes the surface only:
// the capacity link is not to be told of new geometry.
TEST_F(RoadSurfaceTest, ACrownGripMoveLeavesTheCapacityLinkUntold) {
  Options o;
  o.Crown = kSurfaceCrownOn | kSurfaceCrownSecondary;
  o.Calculate = false;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  JunctionRoundabout* r = AsRoundabout(j);
  j->Surface.Fraction[0] = 0.5;
  j->Surface.Fraction[1] = 0.25;
  r->ArcadyFlags &= ~0x10000000;
  DwgEntityGrip grip = GripOf(kGripCrownPrimary, 0);
  const sPoint at = OnBearing(j, CrownRadius(j, 0.6), 0.7);
  ASSERT_EQ(ProcessJunctionGrip(j, &grip, &at), 1);
  EXPECT_NEAR(j->Surface.Fraction[0], 0.6, 1e-9);
  EXPECT_EQ(r->ArcadyFlags & 0x10000000, 0x10000000);
}

TEST_F(RoadSurfaceTest, ArmCrownAndTransitionGripsStoreTheirValuesAndShowThem) {
  Options o;
  o.Crown = kDiroraduvMode;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  const double m = M(j);
  JunctionArm* arm = ArmAt(j, 0);
  const JunctionArmIntersectPoints& p = arm->Entry.IntersectPoints;
  const double span = Distance2D(&p.PointA, &p.PointB);
  ASSERT_GT(span, m);
  const sPoint u{(p.PointB.x - p.PointA.x) / span, (p.PointB.y - p.PointA.y) / span, 0};
  const sPoint normal{-u.y, u.x, 0};
  // Fractions: beyond B, before A, and far off the segment (2 m here is
  // two million drawing units) at its middle.
  struct Case {
    const char* Name;
    double Along, Across;  // metres
    double Fraction;
  };
  const DwgEntityGrip fractionGrip = GripOf(kGripCrownEntryFraction, 0);
  for (const Case& c : {Case{"beyond PointB", 1, 0, 1}, Case{"before PointA", -1, 0.3, 0},
                        Case{"far off the middle", 0, 2000, 0.5}}) {
    SCOPED_TRACE(c.Name);
    const double along = c.Along > 0 ? span + c.Along * m : c.Along < 0 ? c.Along * m : span / 2;
    const sPoint at{p.PointA.x + along * u.x + c.Across * m * normal.x,
                    p.PointA.y + along * u.y + c.Across * m * normal.y, 0};
    EXPECT_EQ(ProcessCrownLineGrip(j, &fractionGrip, &at), 1);
    EXPECT_NEAR(arm->CrownFractions[kEntrySide], c.Fraction, 1e-9);
  }

  // The feedback while dragged, as a percentage or, with Ctrl, a length.
  testing_support::FakeServices services;
  auto* dimensions = const_cast<StyleAttrib*>(GetReportStyleAttrib(j->HostData.DrawingSettings, j, 20017));
  ASSERT_NE(dimensions, nullptr);
  dimensions->Flags = 0x1 | 0x4;
  j->HostData.IsDragging = 1;
  const sPoint sixty{p.PointA.x + 0.6 * span * u.x, p.PointA.y + 0.6 * span * u.y, 0};
  for (const bool control : {false, true}) {
    SCOPED_TRACE(control ? "Ctrl" : "no Ctrl");
    services.controlDown = control;
    ClearGripDimensions(j);
    EXPECT_EQ(ProcessCrownLineGrip(j, &fractionGrip, &sixty), 1);
    const CorvaldDimension& d = j->DragDimensions[0];
    EXPECT_NE(d.DimensionType, 0);
    EXPECT_NEAR(d.Value, control ? 0.6 * span : 60, 1e-6 * m);
    EXPECT_EQ(std::u16string(d.Format) == u"%.0f%%", !control);
  }
  j->HostData.IsDragging = 0;
  ClearGripDimensions(j);

  // An offset dragged to the alignment's end would leave no alignment
  // beyond the station: it is limited to leave fraction x |PointA PointB|.
  const DwgEntityGrip offsetGrip = GripOf(kGripCrownEntryOffset, 0);
  const sPoint end = arm->AdjustedAlignment.LastVertex->Point;
  EXPECT_EQ(ProcessCrownLineGrip(j, &offsetGrip, &end), 1);
  double cH = 0;
  sPoint foot{};
  double distance = 0;
  MinDistanceTosPLine(&arm->AdjustedAlignment, &p.PointH1, &foot, &distance, nullptr, &cH, nullptr);
  const double beyond = sPLineLength(&arm->AdjustedAlignment, nullptr) - (cH - arm->CrownOffsets[kEntrySide]);
  EXPECT_NEAR(beyond, arm->CrownFractions[kEntrySide] * span, 1e-6 * m);

  // The transition grip: the length from the dragged point's foot to the
  // alignment's end, the foot becoming a vertex of the alignment; only the
  // surface lines are out of date.
  const sPLine& alignment = arm->AdjustedAlignment;
  const int32_t vertices = sPLine::Vertexes(&alignment);
  const double length = sPLineLength(&alignment, nullptr);
  sPoint at{};
  sPLineVertex* segment = nullptr;
  ASSERT_TRUE(PointAtDistanceAlongsPLine(&alignment, 0.37 * length, &at, &segment, false));
  at.y += 0.5 * m;  // off to the side of the arm, which runs along x
  j->RecalculationState = 0xFF;
  EXPECT_EQ(ProcessArmTransitionGrip(j, arm, kGripArmExitTransition, &at), 1);
  EXPECT_NEAR(arm->ExitTransitionDistance, 0.63 * length, 0.05 * m);
  EXPECT_EQ(sPLine::Vertexes(&alignment), vertices + 1);
  const sPoint foot37{at.x, at.y - 0.5 * m, 0};
  bool footIsAVertex = false;
  for (const sPLineVertex* v = alignment.FirstVertex; v; v = v->Next)
    footIsAVertex = footIsAVertex || Distance2D(&v->Point, &foot37) < 1e-6 * m;
  EXPECT_TRUE(footIsAVertex);
  EXPECT_NEAR(length, sPLineLength(&alignment, nullptr), 1e-9 * m);
  EXPECT_EQ(j->RecalculationState, 0xFF & ~kStateSurfaceLines);
  EXPECT_EQ(ProcessArmTransitionGrip(j, nullptr, kGripArmExitTransition, &at), -1);

  // The grips offered: the primary crown grip and the arm crown grips.
  DwgEntityGripList list{};
  ASSERT_EQ(CreateJunctionGripsIfRoundabout(j, &list, 0), 1);
  std::vector<int32_t> kinds;
  for (const DwgEntityGrip* g = static_cast<const DwgEntityGrip*>(list.Grips.Head); g;
       g = static_cast<const DwgEntityGrip*>(g->Header.Next))
    kinds.push_back(g->Type);
  ReleaseDwgEntityGripList(&list);
  for (int32_t kind : {kGripCrownPrimary, kGripCrownEntryOffset, kGripCrownExitOffset, kGripCrownEntryFraction,
                       kGripCrownExitFraction})
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kind), kind == kGripCrownPrimary ? 1 : 4) << kind;
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kGripCrownSecondary), 0);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kGripArmEntryTransition), 0);

  // Transitions at a distance, with their display element shown: a grip a
  // foot beyond each side's inner definition line.
  auto* transitions = const_cast<StyleAttrib*>(GetReportStyleAttrib(j->HostData.DrawingSettings, j, 20044));
  ASSERT_NE(transitions, nullptr);
  transitions->Flags = 0x1;
  arm->EntryTransitionMode = arm->ExitTransitionMode = 4;
  arm->EntryTransitionDistance = arm->ExitTransitionDistance = 20 * m;
  for (const int32_t side : {kEntrySide, kExitSide}) {
    SCOPED_TRACE(side);
    sPoint grip{};
    ASSERT_TRUE(GetArmTransitionGripPoint(j, arm, side, &grip));
    const sPLine& inner = (side == kEntrySide ? arm->Entry : arm->Exit).CalculatedLines.InnerDefinitionLine;
    sPoint foot{};
    double d = 0;
    MinDistanceTosPLine(&inner, &grip, &foot, &d, nullptr, nullptr, nullptr);
    EXPECT_NEAR(d, JunctionLength1ft(j), 0.05 * m);
    // Beyond the line, seen from the transition point on the alignment.
    sPoint T{};
    double direction = 0;
    ASSERT_TRUE(GetArmSideTransitionPoint(j, arm, side, &T, nullptr, nullptr, &direction));
    EXPECT_GT(Distance2D(&grip, &T), Distance2D(&foot, &T));
  }
  ASSERT_EQ(CreateJunctionGripsIfRoundabout(j, &list, 0), 1);
  kinds.clear();
  for (const DwgEntityGrip* g = static_cast<const DwgEntityGrip*>(list.Grips.Head); g;
       g = static_cast<const DwgEntityGrip*>(g->Header.Next))
    kinds.push_back(g->Type);
  ReleaseDwgEntityGripList(&list);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kGripArmEntryTransition), 1);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), kGripArmExitTransition), 1);
}

// The circulatory crown grips stand on their crown circles on the bearing
// of the entry PointBArcCentre of the first arm in table order that takes
// entering traffic and whose next table arm takes leaving traffic (the last
// arm's next is the first); the arm crown-fraction grips at their fraction
// of PointA-PointB, a third outside the Diroraduv mode; the exit crown
// station grip only in that mode.
TEST_F(RoadSurfaceTest, CrownGripPointsStandWhereTheirValuesSay) {
  Options o;
  o.Crown = kDiroraduvMode | kSurfaceCrownSecondary;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  const sPoint& O = j->Location;
  auto bearingTo = [&](int32_t slot) {
    const sPoint& p = j->ArmTable[slot].Arm->Entry.IntersectPoints.PointBArcCentre;
    return std::atan2(p.y - O.y, p.x - O.x);
  };
  struct Case {
    const char* Name;
    int32_t NoEntry;  // a bit for each table slot given the no-entry flag
    int32_t NoExit;   // the table slot given the no-exit flag, -1 none
    int32_t Slot;     // the arm the grips look to, -1 none (bearing 0)
  };
  const Case cases[] = {
      {"the first arm", 0, -1, 0},
      {"the first arm takes no entering traffic", 0x1, -1, 1},
      {"the second arm's next takes no leaving traffic", 0x1, 2, 2},
      {"only the last arm, its next being the first", 0x7, 3, 3},
      {"none", 0xF, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (int32_t slot = 0; slot < 4; ++slot) {
      JunctionArm* arm = j->ArmTable[slot].Arm;
      arm->Flags &= ~(kArmNoEntry | kArmNoExit);
      if (c.NoEntry & (1 << slot)) arm->Flags |= kArmNoEntry;
      if (slot == c.NoExit) arm->Flags |= kArmNoExit;
    }
    const double bearing = c.Slot < 0 ? 0.0 : bearingTo(c.Slot);
    for (const int32_t crown : {0, 1}) {
      sPoint grip{};
      double b = -9;
      ASSERT_TRUE(crown == 0 ? GetRoundelPrimaryCrownGripPoint(j, &grip, &b)
                             : GetRoundelSecondaryCrownGripPoint(j, &grip, &b));
      EXPECT_NEAR(b, bearing, 1e-12) << crown;
      const sPoint expected = OnBearing(j, CrownRadius(j, j->Surface.Fraction[crown]), bearing);
      EXPECT_NEAR(Distance2D(&grip, &expected), 0, 1e-9 * M(j)) << crown;
    }
  }
  for (int32_t slot = 0; slot < 4; ++slot) j->ArmTable[slot].Arm->Flags &= ~(kArmNoEntry | kArmNoExit);

  JunctionArm* arm = j->ArmTable[1].Arm;
  arm->CrownFractions[kEntrySide] = 0.4;
  arm->CrownFractions[kExitSide] = 0.7;
  for (const bool diroraduv : {true, false}) {
    SCOPED_TRACE(diroraduv ? "Diroraduv" : "crown lines only");
    j->Surface.Flags = diroraduv ? kDiroraduvMode : kSurfaceCrownOn;
    for (const int32_t side : {kEntrySide, kExitSide}) {
      const JunctionArmIntersectPoints& p = (side == kEntrySide ? arm->Entry : arm->Exit).IntersectPoints;
      sPoint grip{};
      double b = 0;
      ASSERT_TRUE(side == kEntrySide ? GetArmApproachCrownGripPoint(j, arm, &grip, &b)
                                     : GetArmDepartureCrownGripPoint(j, arm, &grip, &b));
      const double f = !diroraduv ? 1.0 / 3 : side == kEntrySide ? 0.4 : 0.7;
      EXPECT_NEAR(Distance2D(&p.PointA, &grip) / Distance2D(&p.PointA, &p.PointB), f, 1e-9) << side;
      EXPECT_NEAR(Distance2D(&grip, &p.PointB) / Distance2D(&p.PointA, &p.PointB), 1 - f, 1e-9) << side;
      EXPECT_NEAR(b, std::atan2(p.PointB.y - p.PointA.y, p.PointB.x - p.PointA.x), 1e-12) << side;
    }
    sPoint station{};
    EXPECT_EQ(GetExitCrownStationGripPoint(j, arm, &station, nullptr), diroraduv);
    EXPECT_TRUE(GetEntryCrownStationGripPoint(j, arm, &station, nullptr));
  }
  arm->Flags |= 0x2;  // dropped
  sPoint grip{};
  EXPECT_FALSE(GetArmApproachCrownGripPoint(j, arm, &grip, nullptr));
  EXPECT_FALSE(GetEntryCrownStationGripPoint(j, arm, &grip, nullptr));
  arm->Flags &= ~0x2;
}

// The crown grips offered follow the settings as chosen, with the crown lines
// in use: the primary unless island to island, the secondary and the arm
// crown grips when chosen and not island to island; with the crown lines
// switched off, none.
TEST_F(RoadSurfaceTest, CrownGripsAreOfferedAsTheSettingsChooseThem) {
  struct Case {
    const char* Name;
    int32_t Flags;
    int32_t Primary, Secondary, EntryOffset, ExitOffset, EntryFraction, ExitFraction;
  };
  const Case cases[] = {
      {"secondary, island to island", kIslandMode | kSurfaceCrownSecondary, 0, 0, 0, 0, 0, 0},
      // Crown grips come only with the crown lines in use.
      {"secondary, crown lines off", kSurfaceCrownSecondary, 0, 0, 0, 0, 0, 0},
      {"Diroraduv, crown lines off", kSurfaceCrownDiroraduv, 0, 0, 0, 0, 0, 0},
      {"Diroraduv, island to island", kIslandMode | kSurfaceCrownDiroraduv, 0, 0, 0, 0, 0, 0},
      {"Diroraduv mode with a secondary", kDiroraduvMode | kSurfaceCrownSecondary, 1, 1, 4, 4, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Options o;
    o.Crown = c.Flags;
    Junction* j = Make(o);
    ASSERT_TRUE(j);
    DwgEntityGripList list{};
    ASSERT_EQ(CreateJunctionGripsIfRoundabout(j, &list, 0), 1);
    std::vector<const DwgEntityGrip*> grips;
    for (const DwgEntityGrip* g = static_cast<const DwgEntityGrip*>(list.Grips.Head); g;
         g = static_cast<const DwgEntityGrip*>(g->Header.Next))
      grips.push_back(g);
    auto count = [&](int32_t kind) {
      return std::count_if(grips.begin(), grips.end(), [kind](const DwgEntityGrip* g) { return g->Type == kind; });
    };
    EXPECT_EQ(count(kGripCrownPrimary), c.Primary);
    EXPECT_EQ(count(kGripCrownSecondary), c.Secondary);
    EXPECT_EQ(count(kGripCrownEntryOffset), c.EntryOffset);
    EXPECT_EQ(count(kGripCrownExitOffset), c.ExitOffset);
    EXPECT_EQ(count(kGripCrownEntryFraction), c.EntryFraction);
    EXPECT_EQ(count(kGripCrownExitFraction), c.ExitFraction);
    ReleaseDwgEntityGripList(&list);
  }
}

// ---------------------------------------------------------------------------
// The junction area

TEST_F(RoadSurfaceTest, TheExtendedAreaReachesAMetreAndAHalfBeyondTheOutline) {
  Options o;
  o.Levels = true;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  const double m = M(j);
  // Each arm pair's outer line, moved out 1.5 m, adds its length times 1.5 m
  // (less a little at the corners), and so does the outline across each
  // arm's end, from one pair's line to the next one's.
  double perimeter = 0;
  std::vector<std::pair<int32_t, sPoint>> ends;
  for (int32_t i = 0; i < 4; ++i) {
    sPLine line;
    ASSERT_EQ(GetArmSurfaceLine2(j, ArmAt(j, i), &line), 1);
    perimeter += sPLineLength(&line, nullptr);
    ends.push_back({i, line.FirstVertex->Point});
    ends.push_back({i, line.LastVertex->Point});
    sPLine::Drop(&line);
  }
  for (const auto& [line, point] : ends) {
    double across = -1;
    for (const auto& [other, q] : ends)
      if (other != line && (across < 0 || Distance2D(&point, &q) < across)) across = Distance2D(&point, &q);
    perimeter += across / 2;  // each gap is counted from both of its ends
  }
  const double total = JunctionArea(j, 0), extended = JunctionArea(j, 1.5 * m);
  EXPECT_GT(total, 0);
  EXPECT_NEAR(extended - total, 1.5 * m * perimeter, 0.02 * 1.5 * m * perimeter);
}

TEST_F(RoadSurfaceTest, TheQuantitiesHoldTheAreasAndKerbLengthOfTheArmsOwnLines) {
  Options o;
  o.Levels = true;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  const double m = M(j);
  // Every arm's line counts towards the nearside kerb; an arm without entry
  // is left out of the outline the areas are measured inside.
  struct Case {
    const char* Name;
    int32_t NoEntryArm;  // -1: none
  };
  for (const Case& c : {Case{"all arms", -1}, Case{"the third arm without entry", 2}}) {
    SCOPED_TRACE(c.Name);
    if (c.NoEntryArm >= 0) ArmAt(j, c.NoEntryArm)->Flags |= kArmNoEntry;
    double nearside = 0;
    for (int32_t i = 0; i < 4; ++i) {
      sPLine line;
      ASSERT_EQ(GetArmSurfaceLine2(j, ArmAt(j, i), &line), 1);
      nearside += sPLineLength(&line, nullptr);
      sPLine::Drop(&line);
    }
    const double total = JunctionArea(j, 0), extended = JunctionArea(j, 1.5 * m);
    ASSERT_EQ(CalculateJunctionQuantities(j), 1);
    EXPECT_EQ(GetJunctionQuantityValue(j, kQuantityTotalArea, kQuantityValue), total);
    EXPECT_EQ(GetJunctionQuantityValue(j, kQuantityExtendedTotalArea, kQuantityValue), extended);
    EXPECT_EQ(GetJunctionQuantityValue(j, kQuantityNearsideKerb, kQuantityValue), nearside);
    EXPECT_GT(extended, total);
    if (c.NoEntryArm >= 0) ArmAt(j, c.NoEntryArm)->Flags &= ~kArmNoEntry;
  }
}
TEST_F(RoadSurfaceTest, CrownLineEndsWithin300mmAreNotJoinedByAnArc) {
  Options o;
  o.Crown = kDiroraduvMode;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  JunctionArm* E = ArmAt(j, 0);
  JunctionArm* X = JunctionArm::GetNextExitArm(E, j);
  const JunctionArmSurfaceConstruction& s = E->SurfaceConstruction;
  // The two sides' crown lines end on the circle of the radius asked: a
  // small circle brings their ends within 300 mm, a larger one does not.
  struct Case {
    const char* Name;
    double Radius;  // metres
    bool Arc;
  };
  for (const Case& c : {Case{"ends 263 mm apart", 1, false}, Case{"ends 1.4 m apart", 5, true}}) {
    SCOPED_TRACE(c.Name);
    BuildDiroraduvCrownLines(j, E, X, c.Radius * M(j));
    const sPLine& entry = s.ConstructionEntryDiroraduvCrownLine;
    const sPLine& exit = s.ConstructionExitDiroraduvCrownLine;
    ASSERT_TRUE(sPLine::IsALine(&entry) && sPLine::IsALine(&exit));
    const double apart = Distance2D(&entry.LastVertex->Point, &exit.LastVertex->Point);
    const int32_t n = sPLine::Vertexes(&entry), combined = sPLine::Vertexes(&s.ConstructionDiroraduvCrownLine);
    if (c.Arc) {
      EXPECT_GT(combined, n + sPLine::Vertexes(&exit));
    } else {
      EXPECT_LE(apart, 0.3 * M(j));
      // The entry line, then straight on to the exit line's end.
      EXPECT_EQ(combined, n + sPLine::Vertexes(&exit));
      const sPLineVertex* joint = sPLine::GetVertex(&s.ConstructionDiroraduvCrownLine, n - 1);
      ASSERT_TRUE(joint && joint->Next);
      EXPECT_EQ(Distance2D(&joint->Point, &entry.LastVertex->Point), 0.0);
      EXPECT_EQ(Distance2D(&joint->Next->Point, &exit.LastVertex->Point), 0.0);
    }
  }
}

// Crown lines that cross at the crown circle's radius or nearer are both cut
// at the crossing, keeping their starts: each still starts where its inner
// definition line starts (its offset there is 0), both end on the crossing,
// and the combined line runs from the entry line's start to the exit line's
// start. A primary fraction of 0 leans the two ends past each other: on a
// circle of 25 m the lines cross just inside it.
TEST_F(RoadSurfaceTest, CrownLinesCrossingWithinTheCircleAreCutThereKeepingTheirStarts) {
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored);
    Options o;
    o.Crown = kDiroraduvMode;
    o.Mirrored = mirrored;
    Junction* j = Make(o);
    ASSERT_TRUE(j);
    j->Surface.Fraction[0] = 0;
    ASSERT_EQ(RecalculateJunction(j, kSurfaceOnly), 1);
    const double m = M(j);
    JunctionArm* E = ArmAt(j, 0);
    JunctionArm* X = JunctionArm::GetNextExitArm(E, j);
    ASSERT_NE(X, nullptr);
    BuildDiroraduvCrownLines(j, E, X, 25 * m);
    const JunctionArmSurfaceConstruction& s = E->SurfaceConstruction;
    const sPLine& entry = s.ConstructionEntryDiroraduvCrownLine;
    const sPLine& exit = s.ConstructionExitDiroraduvCrownLine;
    const sPLine& crown = s.ConstructionDiroraduvCrownLine;
    ASSERT_TRUE(sPLine::IsALine(&entry) && sPLine::IsALine(&exit) && sPLine::IsALine(&crown));
    const sPoint& entryStart = E->Entry.CalculatedLines.InnerDefinitionLine.FirstVertex->Point;
    const sPoint& exitStart = X->Exit.CalculatedLines.InnerDefinitionLine.FirstVertex->Point;
    EXPECT_LT(Distance2D(&entry.FirstVertex->Point, &entryStart), 1e-6 * m);
    EXPECT_LT(Distance2D(&exit.FirstVertex->Point, &exitStart), 1e-6 * m);
    EXPECT_LT(Distance2D(&entry.LastVertex->Point, &exit.LastVertex->Point), 1e-6 * m);
    EXPECT_LE(Distance2D(&entry.LastVertex->Point, &j->Location), 25 * m);
    EXPECT_LT(Distance2D(&crown.FirstVertex->Point, &entryStart), 1e-6 * m);
    EXPECT_LT(Distance2D(&crown.LastVertex->Point, &exitStart), 1e-6 * m);
  }
}

// The departure's levels: from the next arm's roundel level at its
// intersect point, straight out along its road to that arm's own start
// level, in proportion to the distance travelled. The next arm starts 3 m
// lower than this arm, so a level taken from this arm's start or from its
// approach would show.
TEST_F(RoadSurfaceTest, TheDepartureLevelRunsFromTheNextArmsRoundelLevelToItsStart) {
  Options o;
  o.Levels = true;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  const double m = M(j);
  JunctionArm* arm = ArmAt(j, 0);
  JunctionArm* next = JunctionArm::GetNextExitArm(arm, j);
  ASSERT_NE(next, nullptr);
  ASSERT_NE(next, arm);
  next->ElevationAtStart = 7 * m;
  const ArmLevelPoints points{j, arm};
  const sPoint intersect = next->IntersectPoint;
  const sPoint start = next->AdjustedAlignment.FirstVertex->Point;
  const double roundel = CalcElevationOnRoundelPoint(j, &next->IntersectPoint, 0);
  EXPECT_GT(std::fabs(roundel - 7 * m), 1 * m);
  for (double f : {0.0, 0.25, 0.5, 1.0}) {
    SCOPED_TRACE(f);
    sPoint p{intersect.x + f * (start.x - intersect.x), intersect.y + f * (start.y - intersect.y), -1};
    ASSERT_TRUE(InterpolatedLevel(&points, kExitSide, &p));
    EXPECT_NEAR(p.z, roundel + f * (7 * m - roundel), 1e-3 * m);
  }
}

// The roundel's arcs reach the host at their radii, measured from the
// junction's centre on the fixture (apron edge 17 m, outside edge 25 m,
// island 15 m): without crown lines the middle of the carriageway, 21 m;
// with them the primary crown at its fraction across the carriageway (three
// quarters: 23 m) and the secondary at its own (a quarter: 19 m); the apron
// and the island at theirs.
TEST_F(RoadSurfaceTest, TheRoundelArcsReachTheHostAtTheirRadii) {
  Options o;
  Junction* j = Make(o);
  ASSERT_TRUE(j);
  const double m = M(j);
  const int32_t secondary = kSurfaceCrownOn | kSurfaceCrownSecondary;
  struct Case {
    const char* name;
    int32_t crown;
    std::vector<std::pair<int32_t, double>> radii;  // row id, metres
  };
  const std::vector<Case> cases = {
      {"crown lines off", kArcMode, {{2004, 21}, {2007, 17}, {2008, 15}}},
      {"primary crown", kSurfaceCrownOn, {{2005, 23}, {2007, 17}, {2008, 15}}},
      {"both crowns", secondary, {{2005, 23}, {2006, 19}, {2007, 17}, {2008, 15}}},
  };
  j->Surface.Fraction[0] = 0.75;
  j->Surface.Fraction[1] = 0.25;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    j->Surface.Flags = c.crown;
    ControlRecorder recorder;
    EXPECT_EQ(OutputRoadSurfaceLinesIfRoundabout(j, 0, nullptr), 1);
    for (int32_t i = 0; i < 4; ++i) {
      const int32_t armNumber = ArmAt(j, i)->ArmIndex + 1;
      for (const auto& [id, metres] : c.radii) {
        SCOPED_TRACE(testing::Message() << "arm " << armNumber << ", row " << id);
        int32_t found = 0;
        for (const ControlRecord& record : recorder.Records) {
          if (record.UserData != armNumber || record.UniqueID != id) continue;
          ++found;
          ASSERT_GE(record.Line.size(), 2u);
          for (const sPoint& p : record.Line) EXPECT_NEAR(Distance2D(&p, &j->Location), metres * m, 1e-6 * m);
        }
        EXPECT_EQ(found, 1);
      }
    }
  }
  // Island to island the line runs half way from the apron edge (17 m) to
  // the nearest inter-arm chord in use, F; an arm 70 degrees round brings
  // one chord inside the apron (not used) and two at 18.919 m, so the line
  // lies at 17.960 m.
  o.Crown = kIslandMode;
  o.Degrees = {0, 70, 180, 270};
  Junction* island = Make(o);
  ASSERT_TRUE(island);
  double F = JunctionRoundabout::OutsideETWRadius(island);
  for (int32_t i = 0; i < 4; ++i) {
    const JunctionArm* E = ArmAt(island, i);
    const JunctionArm* X = JunctionArm::GetNextExitArm(E, island);
    if (InterArmChordClear(island, E, X))
      F = std::min(F, DistanceToLine2D(&island->Location, &E->Entry.IntersectPoints.PointA,
                                       &X->Exit.IntersectPoints.PointA));
  }
  ASSERT_NEAR(F, 18.919387 * m, 1e-6 * m);
  ControlRecorder recorder;
  EXPECT_EQ(OutputRoadSurfaceLinesIfRoundabout(island, 0, nullptr), 1);
  int32_t lines = 0;
  for (const ControlRecord& record : recorder.Records) {
    if (record.UniqueID != 2004) continue;
    ++lines;
    for (const sPoint& p : record.Line)
      EXPECT_NEAR(Distance2D(&p, &island->Location), 17 * m + (F - 17 * m) / 2, 1e-6 * m);
  }
  EXPECT_EQ(lines, 4);
}

TEST_F(RoadSurfaceTest, KerbVerticesFallFromTheReferenceByAFixedOrAChangingCrossSlope) {
  // The reference rises from 10 at x = 0 to 20 at x = 100, a vertex every
  // 5 so that each kerb vertex's window holds some; the kerb runs 2 across
  // from it with vertices at x = 20, 30 and 40 (chainages 0, 10 and 20).
  sPLine reference;
  for (int32_t k = 0; k <= 20; ++k) AppendPointVertex(&reference, 5.0 * k, 0, 10 + 0.5 * k);
  struct Case {
    const char* Name;
    double StartSlope, EndSlope;
    double Levels[3];
  };
  const Case cases[] = {
      {"fixed 2%", 0.02, 0.02, {12 - 0.04, 13 - 0.04, 14 - 0.04}},
      // 1% at the first vertex, 2% half way, 3% at the last.
      {"1% to 3%", 0.01, 0.03, {12 - 0.02, 13 - 0.04, 14 - 0.06}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    sPLine kerb;
    for (double x : {20.0, 30.0, 40.0}) AppendPointVertex(&kerb, x, 2, 0);
    ASSERT_TRUE(AssignVertexChainages(&kerb));
    if (c.StartSlope == c.EndSlope) {
      ASSERT_TRUE(ProjectLevelsWithCrossSlope(&reference, c.StartSlope, 10, nullptr, nullptr, &kerb, kerb.FirstVertex,
                                              kerb.LastVertex));
    } else {
      ASSERT_TRUE(ProjectLevelsWithVaryingCrossSlope(&reference, c.StartSlope, c.EndSlope, 10, &kerb,
                                                     kerb.FirstVertex, kerb.LastVertex));
    }
    int32_t k = 0;
    for (const sPLineVertex* v = kerb.FirstVertex; v; v = v->Next, ++k) EXPECT_NEAR(v->z, c.Levels[k], 1e-9) << k;
    // Only the vertices from the first to the last given take levels.
    for (sPLineVertex* v = kerb.FirstVertex; v; v = v->Next) v->z = 0;
    ASSERT_TRUE(ProjectLevelsWithVaryingCrossSlope(&reference, c.StartSlope, c.EndSlope, 10, &kerb,
                                                   kerb.FirstVertex->Next, kerb.LastVertex));
    EXPECT_EQ(kerb.FirstVertex->z, 0);
    EXPECT_NEAR(kerb.LastVertex->z, 14 - 2 * c.EndSlope, 1e-9);
    sPLine::Drop(&kerb);
  }
  sPLine::Drop(&reference);
}


}  // namespace jtn_road_surface_test
}  // namespace
