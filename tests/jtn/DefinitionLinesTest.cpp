// The inner and outer definition lines of roundabout arm sides: where their
// key points lie, what the stored line and its readers hold, the fallbacks
// and warnings of constructions that cannot be made, and that driving on
// the left mirrors all of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <utility>

#include "DrawingTest.h"
#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "RoundaboutSteps.h"
#include "Slots.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_ArmBody.h"
#include "jtn/JTN_Crossovers.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_OuterDefinitionLine.h"
#include "lib_geom.h"

namespace {
namespace jtn_definition_lines_test {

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

class DefinitionLinesTest : public DrawingTest {
 protected:
  // The fixture with two 3.5 m lanes a side, every arm in the splitter
  // mode and outer mode given.
  OwnedJunction Make(bool mirrored, int32_t splitterMode, int32_t outerMode) {
    OwnedJunction junction = FourArmRoundabout(drawing_->Settings(), mirrored);
    for (int32_t i = 0; i < 4; ++i) {
      JunctionArm* arm = ArmAt(junction.get(), i);
      arm->SplitterCalculationMode = splitterMode;
      arm->OuterETWCalculationMode = outerMode;
      arm->ArcSegmentLength = 300;
      for (JunctionArmSideValues* side : {&arm->Entry, &arm->Exit}) {
        side->Lanes = side->RoadLanes = 2;
        side->LaneWidth = side->RoadLaneWidth = 3.5 * kMetre;
        side->OuterRoundelRadius.Distance = 20 * kMetre;
        side->OuterStartRadius.Distance = 30 * kMetre;
      }
    }
    return junction;
  }
  // Mode 0 takes its points from the body intersection, placed first.
  static void PlaceBodyPoints(Junction* junction, JunctionArm* arm) {
    for (bool entry : {true, false}) {
      JunctionArmSideValues* side = entry ? &arm->Entry : &arm->Exit;
      FindArmBodyIntersection(junction, arm, JunctionArm::SplitterRoundelTargetRadius(arm, junction),
                              ArmDistanceICRRatio::Length(&side->SplitterRoundelRadius, junction, arm),
                              arm->RoadCentreGapWidth / 2, 7 * kMetre, DrivingSideSign(junction) * (entry ? 1 : -1),
                              &side->IntersectPoints);
    }
  }
  // The inner lines of entry then exit, then the outer lines; all results.
  static bool CalculateArm(Junction* junction, JunctionArm* arm) {
    if (arm->SplitterCalculationMode == 0) PlaceBodyPoints(junction, arm);
    bool ok = CalculateArmInnerDefinitionLine(junction, arm, &arm->Entry);
    ok = CalculateArmInnerDefinitionLine(junction, arm, &arm->Exit) && ok;
    ok = CalculateArmOuterDefinitionLine(junction, arm, &arm->Entry) && ok;
    return CalculateArmOuterDefinitionLine(junction, arm, &arm->Exit) && ok;
  }
};

double Radius(const sPoint& p) { return std::hypot(p.x, p.y); }

void ExpectSame(const sPoint& a, const sPoint& b, double tolerance, const std::string& name) {
  EXPECT_NEAR(a.x, b.x, tolerance) << name;
  EXPECT_NEAR(a.y, b.y, tolerance) << name;
}

void ExpectMirrored(const sPLine* a, const sPLine* b, const std::string& name) {
  ASSERT_EQ(sPLine::Vertexes(a), sPLine::Vertexes(b)) << name;
  for (const sPLineVertex *u = a->FirstVertex, *v = b->FirstVertex; u && v; u = u->Next, v = v->Next)
    ExpectSame(Mirror(u->Point), v->Point, 1, name);
}

// Every splitter mode, every outer mode, on both driving sides: the key
// points where they belong and the left-hand layout the mirror image of the
// right-hand one.
TEST_F(DefinitionLinesTest, KeyPointsLieOnTheirCirclesAndDrivingOnTheLeftMirrorsEverything) {
  for (int32_t splitterMode : {0, 1, 2}) {
    for (int32_t outerMode : {0, 1, 2, 3}) {
      const std::string name = "splitter " + std::to_string(splitterMode) + " outer " + std::to_string(outerMode);
      OwnedJunction right = Make(false, splitterMode, outerMode);
      OwnedJunction left = Make(true, splitterMode, outerMode);
      for (int32_t i = 0; i < 4; ++i) {
        JunctionArm* a = ArmAt(right.get(), i);
        JunctionArm* b = ArmAt(left.get(), i);
        EXPECT_TRUE(CalculateArm(right.get(), a)) << name << " arm " << i;
        EXPECT_TRUE(CalculateArm(left.get(), b)) << name << " arm " << i;
        for (int32_t side = 0; side < 2; ++side) {
          JunctionArmSideValues* s = side == 0 ? &a->Entry : &a->Exit;
          JunctionArmSideValues* t = side == 0 ? &b->Entry : &b->Exit;
          const std::string where = name + " arm " + std::to_string(i) + (side == 0 ? " entry" : " exit");
          const JunctionArmIntersectPoints& p = s->IntersectPoints;
          // PointA is on the outside edge and ends the line up to it, while
          // the stored line runs on past it.
          EXPECT_NEAR(Radius(p.PointA), kOutsideRadius, kMillimetre) << where;
          sPLine upToA;
          ASSERT_EQ(GetInnerDefinitionLine(right.get(), a, side, &upToA), 1) << where;
          ExpectSame(upToA.LastVertex->Point, p.PointA, 1, where);
          EXPECT_LT(Radius(s->CalculatedLines.InnerDefinitionLine.LastVertex->Point), kOutsideRadius - kMillimetre)
              << where;
          DropsPLineVertexList(&upToA);
          if (splitterMode != 0) {
            ExpectSame(p.PointF, p.PointF1, 0, where);
            // Both sides carry the one nose.
            ExpectSame(p.PointH, a->Entry.IntersectPoints.PointH1, 0, where);
            ExpectSame(p.PointH1, a->Exit.IntersectPoints.PointH, 0, where);
          }
          // The single arc: the entry width from PointA to PointB, and the
          // roundel arc ending on the outside edge.
          if (outerMode == 0) {
            EXPECT_NEAR(Distance2D(&p.PointB, &p.PointA), 7 * kMetre, 1) << where;
          }
          ExpectSame(p.OuterArcPoints[1], p.OuterETWICDIntersect, 0, where);
          EXPECT_NEAR(Radius(p.OuterETWICDIntersect), kOutsideRadius, kMillimetre) << where;
          EXPECT_NEAR(Radius(s->CalculatedLines.OuterDefinitionLine.LastVertex->Point), kOutsideRadius, kMillimetre)
              << where;
          ExpectMirrored(&s->CalculatedLines.InnerDefinitionLine, &t->CalculatedLines.InnerDefinitionLine,
                         where + " inner");
          ExpectMirrored(&s->CalculatedLines.OuterDefinitionLine, &t->CalculatedLines.OuterDefinitionLine,
                         where + " outer");
          for (auto member : {&JunctionArmIntersectPoints::PointA, &JunctionArmIntersectPoints::PointB,
                              &JunctionArmIntersectPoints::PointF1, &JunctionArmIntersectPoints::PointH1,
                              &JunctionArmIntersectPoints::PointAArcCentre,
                              &JunctionArmIntersectPoints::PointBArcCentre,
                              &JunctionArmIntersectPoints::OuterETWICDIntersect})
            ExpectSame(Mirror(s->IntersectPoints.*member), t->IntersectPoints.*member, 1, where + " points");
        }
      }
      // A construction that works reports nothing. (Splitter mode 0 has no
      // triangle: its straight outer line runs from the alignment's nose
      // point, which on these straight arms lies on the offset line's own
      // line, and falls back to the single arc with warning 408.)
      if (splitterMode == 0 && (outerMode == 1 || outerMode == 3)) continue;
      for (int16_t test : {400, 402, 404, 405, 406, 407, 408, 409, 410, 411, 412, 413, 414, 415, 416, 417, 23})
        EXPECT_EQ(CountWarnings(right.get(), test), 0) << name << " test " << test;
    }
  }
}

// A line that already ends where its continuation round the PointA circle
// would end (PointA the circle's point nearest the centre) gains no second
// copy of that point.
TEST_F(DefinitionLinesTest, NoInnerLineRepeatsAPoint) {
  for (int32_t splitterMode : {0, 1, 2}) {
    OwnedJunction junction = Make(false, splitterMode, 0);
    for (int32_t i = 0; i < 4; ++i) {
      JunctionArm* arm = ArmAt(junction.get(), i);
      // Without a gap between the carriageways the splitter line runs on
      // the centre line, and PointA is the circle's point nearest the
      // centre.
      arm->RoadCentreGapWidth = 0;
      CalculateArm(junction.get(), arm);
      for (const JunctionArmSideValues* side : {&arm->Entry, &arm->Exit}) {
        const sPLine& line = side->CalculatedLines.InnerDefinitionLine;
        ASSERT_GE(sPLine::Vertexes(&line), 2);
        for (const sPLineVertex* v = line.FirstVertex; v && v->Next; v = v->Next)
          EXPECT_GE(Distance2D(&v->Point, &v->Next->Point), 0.1 * kMillimetre)
              << "splitter " << splitterMode << " arm " << i << (side == &arm->Entry ? " entry" : " exit");
      }
    }
  }
}

TEST_F(DefinitionLinesTest, AnUnknownModeFailsAndKeepsThePreviousLines) {
  OwnedJunction junction = Make(false, 1, 0);
  JunctionArm* arm = ArmAt(junction.get(), 0);
  ASSERT_TRUE(CalculateArm(junction.get(), arm));
  const int32_t inner = sPLine::Vertexes(&arm->Entry.CalculatedLines.InnerDefinitionLine);
  const sPoint pointA = arm->Entry.IntersectPoints.PointA;
  arm->SplitterCalculationMode = 3;
  EXPECT_FALSE(CalculateArmInnerDefinitionLine(junction.get(), arm, &arm->Entry));
  EXPECT_EQ(sPLine::Vertexes(&arm->Entry.CalculatedLines.InnerDefinitionLine), inner);
  ExpectSame(arm->Entry.IntersectPoints.PointA, pointA, 0, "PointA");

  // An outer mode out of range fails both sides with warning 23 at their
  // PointB; its message speaks of the entry, and so does its side text on
  // either side.
  arm->SplitterCalculationMode = 1;
  arm->OuterETWCalculationMode = 5;
  EXPECT_FALSE(CalculateArmOuterDefinitionLine(junction.get(), arm, &arm->Entry));
  EXPECT_FALSE(CalculateArmOuterDefinitionLine(junction.get(), arm, &arm->Exit));
  std::vector<std::u16string> names;
  for (void* item = junction->Warnings.Head; item; item = HeaderOf(item)->Next) {
    const auto* symbol = static_cast<const WarningSymbol*>(item);
    if (symbol->TestID != kWarningOuterLineFailed) continue;
    names.push_back(sCharText(symbol->EntitySubName1));
  }
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], u"Entry");
  EXPECT_EQ(names[1], u"Entry");
}

// A single roundel arc (asked for in mode 0) whose touching point falls at
// the end of its line does not touch the line: the side fails, with warning
// 23 (side text "Entry" on either side) and the side marked as not built as
// asked. Here the stored inner line is cut to its first 5 m, 95-100 m out:
// the line offset from it never comes near the circle of the roundel
// centres (27 m + 20 m), so the arc's centre lies towards the roundabout,
// past the line's inner end, and the touching point is that end.
TEST_F(DefinitionLinesTest, ASingleArcTouchingAtTheLinesEndFailsTheSideWithWarning23) {
  for (bool entry : {true, false}) {
    SCOPED_TRACE(entry ? "entry" : "exit");
    OwnedJunction junction = Make(false, 1, 0);
    JunctionArm* arm = ArmAt(junction.get(), 0);
    ASSERT_TRUE(CalculateArm(junction.get(), arm));
    JunctionArmSideValues* side = entry ? &arm->Entry : &arm->Exit;
    EXPECT_EQ(side->IntersectPoints.OuterConstructionFallback, 0);
    sPLine* inner = &side->CalculatedLines.InnerDefinitionLine;
    const sPoint p0 = inner->FirstVertex->Point;
    const sPoint p1 = junction->Location;
    ASSERT_GT(Distance2D(&p0, &p1), 95 * kMetre);
    const double k = 5 * kMetre / Distance2D(&p0, &p1);
    DropsPLineVertexList(inner);
    inner->Add(p0.x, p0.y);
    inner->Add(p0.x + (p1.x - p0.x) * k, p0.y + (p1.y - p0.y) * k);
    DropWarningSymbolList(&junction->Warnings);
    EXPECT_FALSE(CalculateArmOuterDefinitionLine(junction.get(), arm, side));
    EXPECT_EQ(side->IntersectPoints.OuterConstructionFallback, 1);
    std::vector<std::u16string> names;
    for (void* item = junction->Warnings.Head; item; item = HeaderOf(item)->Next) {
      const auto* symbol = static_cast<const WarningSymbol*>(item);
      if (symbol->TestID == kWarningOuterLineFailed) names.push_back(sCharText(symbol->EntitySubName1));
    }
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], u"Entry");
  }
}

// Constructions that cannot be made as asked fall back, each with its
// warning, and still give a line on the outside edge.
TEST_F(DefinitionLinesTest, ConstructionsThatCannotBeMadeFallBackWithTheirWarnings) {
  const struct {
    const char* name;
    int32_t splitterMode;
    double roundelMetres;  // splitter roundel radius
    double startMetres;    // splitter start radius
    int16_t entryTest;
    int16_t exitTest;
  } cases[] = {
      // No arc of no radius: the straight tangent from the base point.
      {"no roundel arc", 1, 0, 10, 400, 402},
      // A join arc of 1 mm is under 300 mm across: the straight cut.
      {"join too small", 2, 15, 0.001, 404, 405},
  };
  for (const auto& c : cases) {
    OwnedJunction junction = Make(false, c.splitterMode, 0);
    JunctionArm* arm = ArmAt(junction.get(), 0);
    for (JunctionArmSideValues* side : {&arm->Entry, &arm->Exit}) {
      side->SplitterRoundelRadius.Distance = c.roundelMetres * kMetre;
      side->SplitterStartRadius.Distance = c.startMetres * kMetre;
    }
    CalculateArm(junction.get(), arm);
    EXPECT_EQ(CountWarnings(junction.get(), c.entryTest), 1) << c.name;
    EXPECT_EQ(CountWarnings(junction.get(), c.exitTest), 1) << c.name;
    for (JunctionArmSideValues* side : {&arm->Entry, &arm->Exit}) {
      EXPECT_NEAR(Radius(side->IntersectPoints.PointA), kOutsideRadius, kMillimetre) << c.name;
      EXPECT_TRUE(sPLine::IsALine(&side->CalculatedLines.InnerDefinitionLine)) << c.name;
    }
  }
}

// Without a centre gap the inner line steps sideways at the splitter nose
// by the triangle's start offset within a few centimetres. The outer line,
// several metres out on the inside of that step, must not loop back round
// it: a loop sends the roundel arc (looked up along the line) to the wrong
// side of the arm, and with it PointB and everything built on the entry.
TEST_F(DefinitionLinesTest, AnInnerLineSteppingOutAtTheNoseGivesAnOuterLineThatNeverTurnsBack) {
  for (bool mirrored : {false, true}) {
    for (int32_t outerMode : {0, 2, -1}) {
      // -1: mode 0 with a flare lane on both sides, its approach edge
      // running past the nose.
      OwnedJunction junction = Make(mirrored, 1, std::max(outerMode, 0));
      JunctionArm* arm = ArmAt(junction.get(), 0);
      arm->RoadCentreGapWidth = 0;
      if (outerMode < 0) {
        for (JunctionArmSideValues* side : {&arm->Entry, &arm->Exit}) {
          side->FlareLaneLength = 5 * kMetre;
          side->FlareLaneWidth = 3 * kMetre;
          side->FlareLaneTaperLengthRatio = 1;
        }
      }
      ASSERT_TRUE(CalculateArm(junction.get(), arm));
      if (outerMode < 0) {
        ASSERT_TRUE(CalculateArmFlareLaneDefinitionLine(junction.get(), arm, &arm->Entry));
        ASSERT_TRUE(CalculateArmFlareLaneDefinitionLine(junction.get(), arm, &arm->Exit));
        ASSERT_EQ(arm->Entry.IntersectPoints.FlareLane, 1);
        ASSERT_EQ(arm->Exit.IntersectPoints.FlareLane, 1);
      }
      for (JunctionArmSideValues* side : {&arm->Entry, &arm->Exit}) {
        const std::string where = std::string(mirrored ? "left" : "right") + " outer " + std::to_string(outerMode) +
                                  (side == &arm->Entry ? " entry" : " exit");
        const sPLine& outer = side->CalculatedLines.OuterDefinitionLine;
        ASSERT_TRUE(sPLine::IsALine(&outer)) << where;
        // Towards the junction the line comes nearer the centre (a short
        // flare taper may turn outwards by a few centimetres, a loop goes
        // back metres); so does a flare lane's boundary.
        sPLine boundary;
        if (outerMode < 0) {
          ASSERT_EQ(GetArmFlareLaneBoundary(junction.get(), arm, side, &boundary), 1) << where;
        }
        for (const sPLine* line : {&outer, static_cast<const sPLine*>(&boundary)})
          for (const sPLineVertex* v = line->FirstVertex; v && v->Next; v = v->Next)
            EXPECT_LE(Radius(v->Next->Point), Radius(v->Point) + 100 * kMillimetre)
                << where << (line == &outer ? " outer" : " boundary") << " at " << v->x / kMetre;
        DropsPLineVertexList(&boundary);
        // The entry (exit) lies on the side of the east arm's axis its
        // traffic drives on, and so do its outer points.
        const double sideY = (side == &arm->Entry) == !mirrored ? 1 : -1;
        EXPECT_GT(sideY * side->IntersectPoints.PointBArcCentre.y, 7 * kMetre) << where;
        EXPECT_GT(sideY * outer.LastVertex->y, 0) << where;
      }
    }
  }
}

TEST_F(DefinitionLinesTest, ReadersAnswerOnlyForSidesTheArmHas) {
  OwnedJunction junction = Make(false, 1, 0);
  JunctionArm* arm = ArmAt(junction.get(), 0);
  ASSERT_TRUE(CalculateArm(junction.get(), arm));
  sPLine out;
  out.Add(1.0, 2.0);
  out.Add(3.0, 4.0);
  arm->Flags |= kArmNoExit;
  EXPECT_EQ(GetInnerDefinitionLine(junction.get(), arm, 1, &out), -1);
  EXPECT_TRUE(sPLine::IsEmpty(&out));
  EXPECT_EQ(GetInnerDefinitionLineVertexAtPoint(junction.get(), arm, &arm->Exit), nullptr);
  arm->Flags &= ~kArmNoExit;

  // The section starts at the nose, the farther PointH1 from the centre.
  arm->Entry.IntersectPoints.PointH1 = sPoint{60 * kMetre, 3 * kMetre, 0};
  arm->Exit.IntersectPoints.PointH1 = sPoint{50 * kMetre, -3 * kMetre, 0};
  for (int32_t side : {0, 1}) {
    ASSERT_TRUE(GetInnerDefinitionLineSection(junction.get(), arm, side, &out)) << side;
    EXPECT_NEAR(out.FirstVertex->x, 60 * kMetre, kMillimetre) << side;
    EXPECT_NEAR(Radius(out.LastVertex->Point), kOutsideRadius, kMillimetre) << side;
  }
  DropsPLineVertexList(&out);
  // The vertex at PointH1 of the line.
  const sPLineVertex* nose = GetInnerDefinitionLineVertexAtPoint2(junction.get(), arm, &arm->Entry);
  ASSERT_NE(nose, nullptr);
  EXPECT_NEAR(nose->x, 60 * kMetre, 300 * kMillimetre);
}

// The stored inner line runs on past PointA: the vertex "at" PointA is the
// start of the segment that holds it, at or before the point along the
// line, whichever of that segment's ends lies nearer.
TEST_F(DefinitionLinesTest, TheVertexAtPointAStartsTheSegmentThatHoldsIt) {
  for (int32_t splitterMode : {0, 1, 2}) {
    OwnedJunction junction = Make(false, splitterMode, 0);
    for (int32_t i = 0; i < 4; ++i) {
      JunctionArm* arm = ArmAt(junction.get(), i);
      ASSERT_TRUE(CalculateArm(junction.get(), arm));
      for (JunctionArmSideValues* side : {&arm->Entry, &arm->Exit}) {
        SCOPED_TRACE("splitter " + std::to_string(splitterMode) + " arm " + std::to_string(i) +
                     (side == &arm->Entry ? " entry" : " exit"));
        const sPoint a = side->IntersectPoints.PointA;
        const sPLineVertex* v = GetInnerDefinitionLineVertexAtPoint(junction.get(), arm, side);
        ASSERT_NE(v, nullptr);
        ASSERT_NE(v->Next, nullptr);
        const double dx = v->Next->x - v->x, dy = v->Next->y - v->y;
        const double t = ((a.x - v->x) * dx + (a.y - v->y) * dy) / (dx * dx + dy * dy);
        // Within the segment, its ends included (PointA can be a vertex,
        // to the last bit).
        EXPECT_GE(t, -1e-9);
        EXPECT_LE(t, 1.0 + 1e-9);
        EXPECT_NEAR(std::hypot(v->x + t * dx - a.x, v->y + t * dy - a.y), 0, 1);
      }
    }
  }
}

TEST_F(DefinitionLinesTest, AFlareLaneNeedsRoomForAnotherLaneOnTheRing) {
  // Rings (apron and two lanes) of 12 m and 10 m; three lanes of 3.65 m
  // need 10.95 m.
  for (double lane : {5.0, 4.0}) {
    OwnedJunction junction = Make(false, 1, 0);
    JunctionRoundabout* r = AsRoundabout(junction.get());
    r->CirculatoryLaneWidths[0] = r->CirculatoryLaneWidths[1] = lane * kMetre;
    JunctionArm* arm = ArmAt(junction.get(), 0);
    arm->Entry.LaneWidth = 3.65 * kMetre;
    arm->Entry.FlareLaneLength = 25 * kMetre;
    arm->Entry.FlareLaneWidth = 3 * kMetre;
    ASSERT_TRUE(CalculateArm(junction.get(), arm)) << lane;
    const bool kept = lane == 5.0;
    EXPECT_EQ(arm->Entry.FlareLaneLength, kept ? 25 * kMetre : 0) << lane;
    EXPECT_EQ(arm->Entry.IntersectPoints.FlareLane, kept ? 1 : 0) << lane;
    // The entry is n lanes and the flare, when it stays, wide at PointA.
    EXPECT_NEAR(Distance2D(&arm->Entry.IntersectPoints.PointB, &arm->Entry.IntersectPoints.PointA),
                (kept ? 7.3 + 3 : 7.3) * kMetre, 1)
        << lane;
  }
}

TEST_F(DefinitionLinesTest, TheDoubleArcRewritesItsStartRadiusOnEveryRun) {
  OwnedJunction junction = Make(false, 0, 2);
  JunctionArm* arm = ArmAt(junction.get(), 0);
  ASSERT_TRUE(CalculateArm(junction.get(), arm));
  const double radius = arm->Entry.OuterStartRadius.Distance;
  EXPECT_NE(radius, 30 * kMetre);
  EXPECT_GT(radius, 0);
  EXPECT_NEAR(arm->Entry.OuterStartRadius.Ratio, radius / kOutsideRadius, 1e-12);
  arm->Entry.OuterStartRadius.Distance = 99 * kMetre;
  ASSERT_TRUE(CalculateArm(junction.get(), arm));
  EXPECT_NEAR(arm->Entry.OuterStartRadius.Distance, radius, 1);
}

// The sharpest turn between two segments of the line, each at least 1 mm
// long.
double SharpestTurn(const sPLine* line) {
  double sharpest = 0;
  const sPLineVertex* a = line->FirstVertex;
  const sPLineVertex* b = a ? a->Next : nullptr;
  while (b && Distance2D(&a->Point, &b->Point) < kMillimetre) b = b->Next;
  for (const sPLineVertex* c = b ? b->Next : nullptr; c; c = c->Next) {
    if (Distance2D(&b->Point, &c->Point) < kMillimetre) continue;
    const double turn =
        std::remainder(CalcAngle(&b->Point, &c->Point) - CalcAngle(&a->Point, &b->Point), 2 * std::numbers::pi);
    sharpest = std::max(sharpest, std::fabs(turn));
    a = b;
    b = c;
  }
  return sharpest;
}

// The lanes' base line: in splitter mode 1 the corner where the inner line
// leaves the arm at the triangle's apex is rounded with a 10 m arc, the
// line's ends kept; mode 0 keeps the line; a line that does not turn at the
// apex (an arm with a centre gap, an apex beside the arm, or mode 2 with its
// own join arc) stays as it was and the answer is false.
TEST_F(DefinitionLinesTest, TheLaneBaseLineRoundsTheCornerAtTheSplitterApex) {
  const struct {
    const char* name;
    int32_t mode;
    double gap;
    double apexOffset;
    bool result;
    bool rounded;
  } cases[] = {
      {"mode 1", 1, 0, 0, true, true},
      {"mode 0", 0, 4, 0, true, false},
      {"mode 1 with a centre gap", 1, 4, 0, false, false},
      {"mode 1 with the apex beside the arm", 1, 0, 0.5, false, false},
      {"mode 2", 2, 0, 0, false, false},
  };
  for (const auto& c : cases) {
    for (bool mirrored : {false, true}) {
      OwnedJunction junction = Make(mirrored, c.mode, 0);
      JunctionArm* arm = ArmAt(junction.get(), 0);
      arm->RoadCentreGapWidth = c.gap * kMetre;
      arm->ConstructionTriangleStartOffset.Distance = c.apexOffset * kMetre;
      CalculateArm(junction.get(), arm);
      for (int32_t k = 0; k < 2; ++k) {
        const std::string name = std::string(c.name) + (mirrored ? " mirrored" : "") + (k ? " exit" : " entry");
        sPLine base{}, before{};
        ASSERT_EQ(GetInnerDefinitionLine(junction.get(), arm, k, &base), 1) << name;
        CopysPline(&before, &base, "DefinitionLinesTest", __LINE__, false, nullptr, nullptr);
        EXPECT_EQ(RoundLaneBaseLine(junction.get(), arm, k ? &arm->Exit : &arm->Entry, &base), c.result) << name;
        ExpectSame(base.FirstVertex->Point, before.FirstVertex->Point, 1, name + " start");
        ExpectSame(base.LastVertex->Point, before.LastVertex->Point, 1, name + " end");
        if (c.rounded) {
          EXPECT_GT(SharpestTurn(&before), 0.08) << name;
          EXPECT_LT(SharpestTurn(&base), 0.04) << name;
          // A 10 m arc across a corner of 0.1 rad stays within 13 mm of it.
          for (const sPLineVertex* v = base.FirstVertex; v; v = v->Next) {
            double off = 0;
            MinDistanceTosPLine(&before, &v->Point, nullptr, &off, nullptr, nullptr, nullptr);
            EXPECT_LT(off, 13 * kMillimetre) << name;
          }
        } else {
          ASSERT_EQ(sPLine::Vertexes(&base), sPLine::Vertexes(&before)) << name;
          for (const sPLineVertex *u = base.FirstVertex, *v = before.FirstVertex; u && v; u = u->Next, v = v->Next)
            ExpectSame(u->Point, v->Point, 0, name);
        }
        DropsPLineVertexList(&base);
        DropsPLineVertexList(&before);
      }
    }
  }
}

}  // namespace

// A single roundel arc whose touching point is the line's end, that end
// already on the outside edge (27 m): the arc has no length and adds no
// second copy of the end. The outer line, 7 m right of an inner line
// running from (7, -24) to (7, -27) m, is (0, -24) to (0, -27); offset by
// the 10 m roundel radius it stays inside the circle of the roundel centres
// (37 m, inside the arm's blend point at 40 m), so the centre is taken on
// the line from PointA (7, -27) to its arc centre (-7, -47), at (0, -37):
// beyond the line's end, straight out from it.
TEST_F(DefinitionLinesTest, ASingleArcOfNoLengthDoesNotRepeatTheLinesEnd) {
  OwnedJunction junction = Make(false, 1, 0);
  JunctionArm* arm = ArmAt(junction.get(), 0);
  sPLine inner;
  inner.Add(7 * kMetre, -24 * kMetre, 0.0);
  inner.Add(7 * kMetre, -27 * kMetre, 0.0);
  JunctionArmIntersectPoints points{};
  points.PointA = sPoint{7 * kMetre, -27 * kMetre, 0};
  points.PointAArcCentre = sPoint{-7 * kMetre, -47 * kMetre, 0};
  points.PointH1 = sPoint{500 * kMetre, 500 * kMetre, 0};
  sPLine outer;
  bool fallback = false;
  EXPECT_FALSE(CalculateOuterLineSingleArc(junction.get(), arm, &points, &outer, &inner, 7 * kMetre, 7 * kMetre,
                                           10 * kMetre, 1, &fallback));
  EXPECT_TRUE(fallback);
  ExpectSame(points.PointBArcCentre, sPoint{0, -37 * kMetre, 0}, 1, "roundel centre");
  ExpectSame(points.OuterETWICDIntersect, sPoint{0, -27 * kMetre, 0}, 1, "on the outside edge");
  ASSERT_EQ(sPLine::Vertexes(&outer), 2);
  ExpectSame(outer.FirstVertex->Point, sPoint{0, -24 * kMetre, 0}, 1, "start");
  ExpectSame(outer.LastVertex->Point, sPoint{0, -27 * kMetre, 0}, 1, "end");
  DropsPLineVertexList(&inner);
  DropsPLineVertexList(&outer);
}

// The roundel centre is where the outer line, moved out by the roundel
// radius, first reaches the circle of the outside edge widened by that
// radius (27 + 13 = 40 m), walked from the line's start. An arm from the
// west, driving on the right: the inner line runs due east along y = -4 m
// to (-24.5, -4), then turns right along (0.8, -0.6) to (-16.5, -10); 7 m
// to its right the outer line runs due east along y = -11 to its corner
// (-26.83, -11) (7/3 m short of the inner line's), then along (0.8, -0.6)
// for 7.67 m. Moved out 13 m, its straight stretch along y = -24 reaches
// the 40 m circle at (-32, -24) (32, 24, 40: a 3-4-5 triangle), before its
// corner with the next piece at x = -31.33. The touching point is that
// centre's foot on the straight stretch, (-32, -11) (the turned piece
// passes 13.5 m from the centre), and the arc ends on the outside edge at
// 27/40 of the centre, (-21.6, -16.2). Past the corner, the turned piece's
// own parallel starts 40.7 m out, at (-34.63, -21.4), and crosses the
// circle again, 2.1 m along: not the first meeting.
TEST_F(DefinitionLinesTest, ASingleArcsCentreIsFoundOnAnOuterLineRunningDueEast) {
  OwnedJunction junction = Make(false, 1, 0);
  JunctionArm* arm = ArmAt(junction.get(), 0);
  sPLine inner;
  for (auto [x, y] : {std::pair{-80.0, -4.0}, {-31.0, -4.0}, {-24.5, -4.0}, {-16.5, -10.0}})
    inner.Add(x * kMetre, y * kMetre, 0.0);
  JunctionArmIntersectPoints points{};
  points.PointA = sPoint{-16.5 * kMetre, -10 * kMetre, 0};
  points.PointAArcCentre = sPoint{-16.5 * kMetre, -40 * kMetre, 0};
  points.PointH1 = sPoint{500 * kMetre, 500 * kMetre, 0};
  sPLine outer;
  bool fallback = true;
  EXPECT_TRUE(CalculateOuterLineSingleArc(junction.get(), arm, &points, &outer, &inner, 7 * kMetre, 7 * kMetre,
                                          13 * kMetre, 1, &fallback));
  EXPECT_FALSE(fallback);
  ExpectSame(points.PointBArcCentre, sPoint{-32 * kMetre, -24 * kMetre, 0}, 1, "roundel centre");
  ExpectSame(points.OuterETWICDIntersect, sPoint{-21.6 * kMetre, -16.2 * kMetre, 0}, 1, "on the outside edge");
  ExpectSame(points.OuterArcPoints[0], sPoint{-32 * kMetre, -11 * kMetre, 0}, 1, "touching point");
  ASSERT_TRUE(outer.FirstVertex);
  ExpectSame(outer.FirstVertex->Point, sPoint{-80 * kMetre, -11 * kMetre, 0}, 1, "start");
  ExpectSame(outer.LastVertex->Point, sPoint{-21.6 * kMetre, -16.2 * kMetre, 0}, 1, "end");
  DropsPLineVertexList(&inner);
  DropsPLineVertexList(&outer);
}

}  // namespace jtn_definition_lines_test
}  // namespace
