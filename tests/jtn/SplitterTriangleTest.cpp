// The splitter triangle of an arm and the splitter construction of a side:
// where apex and base points lie, the fallbacks and warnings of a triangle
// without length or width, the tangent arc, the join with the offset
// alignment, and that driving on the left mirrors all of it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "DrawingTest.h"
#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "lib_geom.h"

namespace {

// The distance of the point from the infinite line through a and b.
double LineDistance(const sPoint& point, const sPoint& a, const sPoint& b) {
  return std::sqrt(DistanceToLine2DSQRD(&a, &b, 0, &point));
}

using junction_fixture::FourArmRoundabout;
using junction_fixture::kMetre;
using junction_fixture::kOutsideRadius;
using junction_fixture::Mirror;
using testing_support::ArmAt;
using testing_support::DrawingTest;
using testing_support::PathDrawing;

constexpr double kMicrometre = 1;

class SplitterTriangleTest : public DrawingTest {};

// The warnings of a test id in the junction's list, with their points.
std::vector<sPoint> Warnings(const Junction* junction, int16_t testId) {
  std::vector<sPoint> points;
  for (void* item = junction->Warnings.Head; item; item = HeaderOf(item)->Next) {
    const auto* symbol = static_cast<const WarningSymbol*>(item);
    if (symbol->TestID == testId) points.push_back(symbol->Location);
  }
  return points;
}

void ExpectNear(const sPoint& a, const sPoint& b, double tolerance, const std::string& name) {
  EXPECT_NEAR(a.x, b.x, tolerance) << name;
  EXPECT_NEAR(a.y, b.y, tolerance) << name;
}

TEST_F(SplitterTriangleTest, ModeZeroHasNoTriangleAndTheOthersPutTheApexOnTheEntrySide) {
  for (int32_t mode : {0, 1, 2}) {
    auto junction = FourArmRoundabout(drawing_->Settings(), false);
    ASSERT_TRUE(junction);
    JunctionArm* arm = ArmAt(junction.get(), 0);  // comes in along the x axis from the east
    arm->SplitterCalculationMode = mode;
    const sPoint untouched{7, 7, 7};
    sPoint apex = untouched, entry = untouched, exit = untouched;
    const bool made = ArmSplitterTriangle(junction.get(), arm, &apex, &entry, &exit, true);
    if (mode == 0) {
      EXPECT_FALSE(made);
      EXPECT_EQ(apex.x, 7);
      EXPECT_EQ(entry.x, 7);
      EXPECT_EQ(exit.x, 7);
      EXPECT_EQ(junction->Warnings.Head, nullptr);
      EXPECT_FALSE(ArmSplitterTriangleApex(junction.get(), arm, &apex));
      continue;
    }
    ASSERT_TRUE(made) << mode;
    // Traffic drives on the right: entering westwards, the entry side is
    // north (+y).
    ExpectNear(apex, sPoint{47 * kMetre, 0.5 * kMetre, 0}, kMicrometre, "apex");
    ExpectNear(entry, sPoint{27 * kMetre, 2 * kMetre, 0}, kMicrometre, "entry base");
    ExpectNear(exit, sPoint{27 * kMetre, -2 * kMetre, 0}, kMicrometre, "exit base");
    EXPECT_EQ(apex.z, 0);
    sPoint alone{};
    ASSERT_TRUE(ArmSplitterTriangleApex(junction.get(), arm, &alone));
    ExpectNear(alone, apex, 0, "the apex alone");
  }
}

TEST_F(SplitterTriangleTest, ATriangleWithoutLengthOrWidthTakesAFootAndWarnsWhenAsked) {
  const struct {
    const char* name;
    double length, width;
    bool warnings;
    size_t lengthWarnings, widthWarnings;
  } cases[] = {
      {"length -1 with warnings", -1, 4 * kMetre, true, 1, 0},
      {"length -1 without warnings", -1, 4 * kMetre, false, 0, 0},
      {"width 0 with warnings, both base points asked", 20 * kMetre, 0, true, 0, 2},
  };
  for (const auto& c : cases) {
    auto junction = FourArmRoundabout(drawing_->Settings(), false);
    JunctionArm* arm = ArmAt(junction.get(), 0);
    arm->ConstructionTriangleLength.Distance = c.length;
    arm->ConstructionTriangleWidth.Distance = c.width;
    sPoint apex{}, entry{}, exit{};
    ASSERT_TRUE(ArmSplitterTriangle(junction.get(), arm, &apex, &entry, &exit, c.warnings)) << c.name;
    const double foot = 304.8 * 1000;
    if (c.length < 0) ExpectNear(apex, sPoint{27 * kMetre + foot, 0.5 * kMetre, 0}, kMicrometre, c.name);
    if (c.width == 0) {
      ExpectNear(entry, sPoint{27 * kMetre, foot / 2, 0}, kMicrometre, c.name);
      ExpectNear(exit, sPoint{27 * kMetre, -foot / 2, 0}, kMicrometre, c.name);
    }
    const auto lengthWarnings = Warnings(junction.get(), kWarningSplitterTriangleLength);
    const auto widthWarnings = Warnings(junction.get(), kWarningSplitterTriangleWidth);
    ASSERT_EQ(lengthWarnings.size(), c.lengthWarnings) << c.name;
    ASSERT_EQ(widthWarnings.size(), c.widthWarnings) << c.name;
    for (const sPoint& at : lengthWarnings) ExpectNear(at, sPoint{27 * kMetre, 0, 0}, kMicrometre, c.name);
    for (const sPoint& at : widthWarnings) ExpectNear(at, sPoint{27 * kMetre, 0, 0}, kMicrometre, c.name);
  }
}

TEST_F(SplitterTriangleTest, RatiosGrowWithTheIslandAndANullApexStillGivesBothBasePoints) {
  auto junction = FourArmRoundabout(drawing_->Settings(), false);
  JunctionArm* arm = ArmAt(junction.get(), 0);
  arm->UseConstructionRatios = 1;
  arm->ConstructionTriangleLength.Ratio = 0.5;
  arm->ConstructionTriangleWidth.Ratio = 0.1;
  arm->ConstructionTriangleStartOffset.Ratio = 0.02;
  arm->ConstructionTriangleICDOffset.Ratio = 0.01;
  auto measure = [&](double* length, double* width, double* start, double* icd) {
    sPoint apex{}, entry{}, exit{}, intersect{};
    ASSERT_TRUE(ArmSplitterTriangle(junction.get(), arm, &apex, &entry, &exit, false));
    JunctionArm::AlignmentPointAtIntersect(arm, &intersect);
    *length = apex.x - intersect.x;
    *start = apex.y;
    *width = Distance2D(&entry, &exit);
    *icd = (entry.y + exit.y) / 2;
  };
  double l1, w1, s1, i1, l2, w2, s2, i2;
  measure(&l1, &w1, &s1, &i1);
  const double r1 = JunctionRoundabout::OutsideETWRadius(junction.get());
  AsRoundabout(junction.get())->CentreIslandDiameter *= 2;  // the arm keeps its line
  const double r2 = JunctionRoundabout::OutsideETWRadius(junction.get());
  measure(&l2, &w2, &s2, &i2);
  EXPECT_NEAR(l2 / l1, r2 / r1, 1e-9);
  EXPECT_NEAR(w2 / w1, r2 / r1, 1e-9);
  EXPECT_NEAR(s2 / s1, r2 / r1, 1e-9);
  EXPECT_NEAR(i2 / i1, r2 / r1, 1e-9);

  sPoint entry{}, exit{};
  EXPECT_TRUE(ArmSplitterTriangle(junction.get(), arm, nullptr, &entry, &exit, false));
}

TEST_F(SplitterTriangleTest, AnInvalidConstructionAnswersFalseAndTouchesNothing) {
  auto junction = FourArmRoundabout(drawing_->Settings(), false);
  JunctionArm* arm = ArmAt(junction.get(), 0);
  arm->SplitterCalculationMode = 0;
  ArmSplitterConstruction construction(junction.get(), arm, true, true);
  EXPECT_FALSE(construction.IsValid());
  const sPoint untouched{7, 7, 7};
  sPoint a = untouched, b = untouched, c = untouched, d = untouched;
  double radius = 7;
  bool usedLine = true, before = true;
  EXPECT_FALSE(construction.GetTriangle(&a, &b));
  EXPECT_FALSE(construction.TangentArc(&a, &b, &c, &d, &radius, &usedLine, &before));
  EXPECT_FALSE(construction.TriangleLineJoin(&a, &b, &c, &d, &radius, nullptr));
  EXPECT_FALSE(construction.SplitterCorner(&a, &b));
  EXPECT_EQ(a.x, 7);
  EXPECT_EQ(b.y, 7);
  EXPECT_EQ(radius, 7);
  EXPECT_TRUE(usedLine);
  EXPECT_TRUE(before);
  ArmSplitterConstruction noArm(junction.get(), nullptr, true, false);
  EXPECT_FALSE(noArm.GetTriangle(&a, &b));
}

TEST_F(SplitterTriangleTest, TheTangentArcTouchesTheTriangleLineAndTheTargetCircle) {
  auto junction = FourArmRoundabout(drawing_->Settings(), false);
  JunctionArm* arm = ArmAt(junction.get(), 0);
  ArmSplitterConstruction construction(junction.get(), arm, true, false);
  ASSERT_TRUE(construction.IsValid());
  sPoint centre{}, start{}, end{}, direction{}, apex{}, base{};
  double radius = 0;
  bool usedLine = true, before = true;
  ASSERT_TRUE(construction.TangentArc(&centre, &start, &end, &direction, &radius, &usedLine, &before));
  EXPECT_FALSE(usedLine);
  EXPECT_FALSE(before);
  EXPECT_NEAR(radius, 15 * kMetre, 1e-6);
  construction.GetTriangle(&apex, &base);
  EXPECT_NEAR(Distance2D(&centre, &start), radius, kMicrometre);
  EXPECT_NEAR(LineDistance(centre, apex, base), radius, kMicrometre);
  EXPECT_NEAR(Distance2D(&end, &junction->Location), 17 * kMetre, kMicrometre);  // on the apron
  EXPECT_NEAR(Distance2D(&centre, &junction->Location), 32 * kMetre, kMicrometre);
  EXPECT_GT(centre.y, 0);  // the entry side

  // A triangle line that passes the target circle 20 m out on its own side:
  // no arc of that side touches both, however large; the straight tangent
  // from the base point onto the target circle.
  arm->ConstructionTriangleICDOffset.Distance = 20 * kMetre;
  arm->ConstructionTriangleStartOffset.Distance = 20 * kMetre;
  arm->Entry.SplitterRoundelRadius.Distance = 1e3 * kMetre;
  ASSERT_TRUE(construction.Rebuild());
  construction.GetTriangle(&apex, &base);
  ASSERT_TRUE(construction.TangentArc(&centre, &start, &end, &direction, &radius, &usedLine, &before));
  EXPECT_TRUE(usedLine);
  ExpectNear(start, base, 0, "the line starts at the base point");
  EXPECT_NEAR(Distance2D(&end, &junction->Location), 17 * kMetre, kMicrometre);
  const sPoint toCentre{junction->Location.x - end.x, junction->Location.y - end.y, 0};
  EXPECT_NEAR(direction.x * toCentre.x + direction.y * toCentre.y, 0, 1e-3);  // tangent at the end
  EXPECT_GT(end.y, 0);
}

TEST_F(SplitterTriangleTest, TheTriangleLineJoinsTheOffsetAlignment) {
  auto junction = FourArmRoundabout(drawing_->Settings(), false);
  JunctionArm* arm = ArmAt(junction.get(), 0);
  // Mode 1: where the triangle's side meets the offset alignment (0.5 m
  // north of the axis), radius 0.
  {
    ArmSplitterConstruction construction(junction.get(), arm, true, false);
    sPoint centre{}, onLine{}, onTriangle{}, direction{1, 1, 1}, apex{}, base{};
    double radius = 5;
    ASSERT_TRUE(construction.TriangleLineJoin(&centre, &onLine, &onTriangle, &direction, &radius, nullptr));
    construction.GetTriangle(&apex, &base);
    EXPECT_EQ(radius, 0);
    EXPECT_EQ(direction.x, 0);
    EXPECT_NEAR(onLine.y, 0.5 * kMetre, kMicrometre);
    EXPECT_NEAR(LineDistance(onLine, apex, base), 0, kMicrometre);
    ExpectNear(onTriangle, onLine, 0, "one point");
  }
  // Mode 2: a circle of the start radius touching both.
  {
    arm->SplitterCalculationMode = 2;
    ArmSplitterConstruction construction(junction.get(), arm, true, false);
    sPoint centre{}, onLine{}, onTriangle{}, direction{}, apex{}, base{};
    double radius = 0;
    ASSERT_TRUE(construction.TriangleLineJoin(&centre, &onLine, &onTriangle, &direction, &radius, nullptr));
    construction.GetTriangle(&apex, &base);
    EXPECT_NEAR(radius, 10 * kMetre, 1e-6);
    EXPECT_NEAR(Distance2D(&centre, &onLine), radius, 1e3);
    EXPECT_NEAR(LineDistance(centre, apex, base), radius, 1e3);
    EXPECT_NEAR(onLine.y, 0.5 * kMetre, 1e3);
  }
}

// The join circle of the start radius touches the offset alignment (y =
// 0.5 m) and the triangle line from the apex (47, 0.5) to the base point
// (27, 2), which turns off it by d = atan(1.5 / 20); its touching points lie
// r tan(d / 2) = 0.0374474 r from the apex, on either line. The arc of 15 m
// onto the apron (17 m) meets the triangle line 21.0923 m from the apex.
// A join that would end past that point is bent to end on it, when the
// point lies within 100 mm of the join circle (sqrt(r^2 + x^2) - r, x the
// overrun): warning 406 at the join's alignment point. Farther, no join is
// made: warning 404 a quarter of the way from the apex to the centre, turned
// clockwise, at (46.875, 12.25).
TEST_F(SplitterTriangleTest, AJoinPastTheArcStartIsBentOntoItOrElseNotMade) {
  const struct {
    const char* name;
    double radius;  // m
    size_t bent, missing;
    double alignmentX;  // m, of warning 406
  } cases[] = {
      // 560 m: the join ends 20.9705 m out, before the arc: made as it is.
      {"join ending before the arc start", 560, 0, 0, 0},
      // 570 m: it would end 21.3450 m out, 0.2527 m past: 0.06 mm off.
      {"join ending 0.25 m past the arc start", 570, 1, 0, 47 + 570 * 0.0374474134},
      // 1000 m: 37.4474 m out, 16.3551 m past: 133.7 mm off.
      {"join ending 16 m past the arc start", 1000, 0, 1, 0},
  };
  for (const auto& c : cases) {
    auto junction = FourArmRoundabout(drawing_->Settings(), false);
    ASSERT_TRUE(junction);
    JunctionArm* arm = ArmAt(junction.get(), 0);
    arm->SplitterCalculationMode = 2;
    arm->Entry.SplitterStartRadius.Distance = c.radius * kMetre;
    CalculateArmInnerDefinitionLine(junction.get(), arm, &arm->Entry);
    const auto bent = Warnings(junction.get(), kWarningEntryInnerJoinMeetsArc);
    const auto missing = Warnings(junction.get(), kWarningEntryInnerJoinArcMissing);
    ASSERT_EQ(bent.size(), c.bent) << c.name;
    ASSERT_EQ(missing.size(), c.missing) << c.name;
    for (const sPoint& at : bent) ExpectNear(at, sPoint{c.alignmentX * kMetre, 0.5 * kMetre, 0}, 1e3, c.name);
    for (const sPoint& at : missing) ExpectNear(at, sPoint{46.875 * kMetre, 12.25 * kMetre, 0}, 1e3, c.name);
    EXPECT_TRUE(Warnings(junction.get(), kWarningExitInnerJoinMeetsArc).empty()) << c.name;
  }
}

TEST_F(SplitterTriangleTest, WithoutACentreGapTheOffsetAlignmentIsACopy) {
  auto junction = FourArmRoundabout(drawing_->Settings(), false);
  JunctionArm* arm = ArmAt(junction.get(), 0);
  arm->RoadCentreGapWidth = 0;
  sPLine copy;
  ASSERT_TRUE(GetArmInnerOffsetAlignment(junction.get(), arm, true, &copy));
  ASSERT_EQ(sPLine::Vertexes(&copy), sPLine::Vertexes(&arm->AdjustedAlignment));
  for (const sPLineVertex *a = copy.FirstVertex, *b = arm->AdjustedAlignment.FirstVertex; a; a = a->Next, b = b->Next) {
    EXPECT_EQ(a->x, b->x);
    EXPECT_EQ(a->y, b->y);
    EXPECT_EQ(a->Bulge, b->Bulge);
  }
  DropsPLineVertexList(&copy);
  // With a gap the two sides lie half of it either side.
  arm->RoadCentreGapWidth = 2 * kMetre;
  sPLine entry, exit;
  ASSERT_TRUE(GetArmInnerOffsetAlignment(junction.get(), arm, true, &entry));
  ASSERT_TRUE(GetArmInnerOffsetAlignment(junction.get(), arm, false, &exit));
  EXPECT_NEAR(entry.FirstVertex->y, 1 * kMetre, kMicrometre);
  EXPECT_NEAR(exit.FirstVertex->y, -1 * kMetre, kMicrometre);
  DropsPLineVertexList(&entry);
  DropsPLineVertexList(&exit);
}

TEST_F(SplitterTriangleTest, DrivingOnTheLeftMirrorsEveryPointOfTheConstruction) {
  auto original = FourArmRoundabout(drawing_->Settings(), false);
  auto mirrored = FourArmRoundabout(drawing_->Settings(), true);
  ASSERT_TRUE(original && mirrored);
  for (int32_t mode : {1, 2}) {
    for (int32_t i = 0; i < 4; ++i) {
      JunctionArm* a = ArmAt(original.get(), i);
      JunctionArm* b = ArmAt(mirrored.get(), i);
      a->SplitterCalculationMode = b->SplitterCalculationMode = mode;
      for (bool entry : {true, false}) {
        const std::string name = "mode " + std::to_string(mode) + " arm " + std::to_string(i) +
                                 (entry ? " entry" : " exit");
        ArmSplitterConstruction p(original.get(), a, entry, false), q(mirrored.get(), b, entry, false);
        sPoint pa{}, pb{}, qa{}, qb{};
        ASSERT_TRUE(p.GetTriangle(&pa, &pb) && q.GetTriangle(&qa, &qb)) << name;
        ExpectNear(qa, Mirror(pa), kMicrometre, name + " apex");
        ExpectNear(qb, Mirror(pb), kMicrometre, name + " base");
        sPoint pc{}, ps{}, pe{}, pd{}, qc{}, qs{}, qe{}, qd{};
        double pr = 0, qr = 0;
        bool pl = false, pf = false, ql = false, qf = false;
        ASSERT_TRUE(p.TangentArc(&pc, &ps, &pe, &pd, &pr, &pl, &pf)) << name;
        ASSERT_TRUE(q.TangentArc(&qc, &qs, &qe, &qd, &qr, &ql, &qf)) << name;
        ExpectNear(qc, Mirror(pc), kMicrometre, name + " arc centre");
        ExpectNear(qs, Mirror(ps), kMicrometre, name + " arc start");
        ExpectNear(qe, Mirror(pe), kMicrometre, name + " arc end");
        EXPECT_EQ(pl, ql) << name;
        sPoint pj{}, qj{};
        ASSERT_TRUE(p.TriangleLineJoin(nullptr, &pj, nullptr, nullptr, nullptr, nullptr)) << name;
        ASSERT_TRUE(q.TriangleLineJoin(nullptr, &qj, nullptr, nullptr, nullptr, nullptr)) << name;
        ExpectNear(qj, Mirror(pj), kMicrometre, name + " join");
      }
    }
  }
}

}  // namespace
