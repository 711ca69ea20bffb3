// Flare lanes: the entry's outer line reshaped for a flare, the flare's
// boundary, its taper and full-width points, and the lanes a flared entry
// is divided into.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>

#include "CalculatedRoundabout.h"
#include "Slots.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_ArmLines.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_LaneTurnArrows.h"
#include "jtn/JTN_Lanes.h"
#include "jtn/JTN_OuterDefinitionLine.h"
#include "lib_geom.h"

namespace {

using namespace calculated_roundabout;

double DistanceTo(const sPLine& line, const sPoint& p) {
  double d = -1;
  MinDistanceTosPLine(&line, &p, nullptr, &d, nullptr, nullptr, nullptr);
  return d;
}

bool HasVertexAt(const sPLine& line, const sPoint& p, double tolerance) {
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next)
    if (Distance2D(&v->Point, &p) <= tolerance) return true;
  return false;
}

int32_t Warnings(const Junction* junction, int16_t test) {
  int32_t n = 0;
  for (const void* item = junction->Warnings.Head; item; item = HeaderOf(item)->Next)
    n += static_cast<const WarningSymbol*>(item)->TestID == test;
  return n;
}

class FlareLanesTest : public CalculatedRoundaboutTest {
 protected:
  // The east entry flared: length, width and taper ratio in metres.
  JunctionRoundabout* MakeFlared(double length, double width, double ratio, bool mirrored = false) {
    return Make(mirrored, false, [=](Junction* j, double m) {
                   JunctionArm* east = FindArmById(j, kEast);
                   east->Entry.FlareLaneLength = length * m;
                   east->Entry.FlareLaneWidth = width * m;
                   east->Entry.FlareLaneTaperLengthRatio = ratio;
                 });
  }
};

TEST_F(FlareLanesTest, AFlaredEntryWidensAlongItsTaperOntoTheKeptOuterLine) {
  sPoint starts[2], tapers[2];
  for (bool mirrored : {false, true}) {
    ASSERT_TRUE(MakeFlared(15, 3, 3, mirrored));
    const JunctionArmSideValues& entry = ArmById(kEast)->Entry;
    const JunctionArmIntersectPoints& p = entry.IntersectPoints;
    const sPLine& outer = entry.CalculatedLines.OuterDefinitionLine;
    const sPLine& inner = entry.CalculatedLines.InnerDefinitionLine;
    const double mm = CorvaldCadEntity::_1mm(junction_.get());
    EXPECT_EQ(p.FlareLane, 1);
    EXPECT_TRUE(HasVertexAt(outer, p.FlareLaneStartPoint, mm));
    EXPECT_TRUE(HasVertexAt(outer, p.FlareLaneTaperStartPoint, mm));
    EXPECT_EQ(p.OuterArcPoints[0].x, p.FlareLaneStartPoint.x);
    EXPECT_EQ(p.OuterArcPoints[0].y, p.FlareLaneStartPoint.y);
    // The approach edge runs at the road's two lanes from the inner line;
    // the taper starts a taper length (9 m) before the flare's full width.
    EXPECT_NEAR(DistanceTo(inner, p.FlareLaneTaperStartPoint), 7 * m_, mm);
    EXPECT_NEAR(DistanceTo(inner, outer.FirstVertex->Point), 7 * m_, mm);
    EXPECT_GT(DistanceTo(inner, p.FlareLaneStartPoint), 7.5 * m_);
    EXPECT_NEAR(Distance2D(&p.FlareLaneTaperStartPoint, &p.FlareLaneStartPoint), 9 * m_, 1.5 * m_);
    // The taper and the kept part share their joining point once.
    for (const sPLineVertex* v = outer.FirstVertex; v && v->Next; v = v->Next)
      EXPECT_GE(Distance2D(&v->Point, &v->Next->Point), mm / 10) << mirrored;
    starts[mirrored] = p.FlareLaneStartPoint;
    tapers[mirrored] = p.FlareLaneTaperStartPoint;
  }
  EXPECT_NEAR(starts[1].y, -starts[0].y, 1e-6 * m_);
  EXPECT_NEAR(tapers[1].x, tapers[0].x, 1e-6 * m_);
}

// The point of the inner line (up to PointA) the distance back from its
// end, moved square to the right of the segment holding it (the entry's
// outer side when driving on the right).
sPoint BackAlongThenOut(const sPLine& line, double back, double out) {
  double walked = 0;
  for (const sPLineVertex* v = line.LastVertex; v && v->Previous; v = v->Previous) {
    const sPLineVertex* start = v->Previous;
    const double length = Distance2D(&start->Point, &v->Point);
    if (walked + length >= back && length > 0) {
      const double f = (walked + length - back) / length;  // from the segment's start
      const double dx = (v->x - start->x) / length, dy = (v->y - start->y) / length;
      return sPoint{start->x + dx * f * length + dy * out, start->y + dy * f * length - dx * out, 0};
    }
    walked += length;
  }
  return sPoint{};
}

// Flare 15 m long and 3 m wide, taper ratio 3 (9 m), two 3.5 m lanes on
// approach and entry: the flare-lane point lies 15 + 9 = 24 m back along the
// inner line from PointA and 2 x 3.5 = 7 m out; the taper point 15 m back,
// where the flare boundary (7 m out at both its rows) cuts the 10 m square
// (2 x 3.5 + 3) out from the inner line.
TEST_F(FlareLanesTest, TheFlarePointsLieTheirLengthsBackAndTheLanesOut) {
  ASSERT_TRUE(MakeFlared(15, 3, 3));
  JunctionArm* east = ArmById(kEast);
  sPLine inner{};
  ASSERT_EQ(GetInnerDefinitionLine(junction_.get(), east, 0, &inner), 1);
  sPoint flarePoint{}, taperPoint{};
  ASSERT_TRUE(GetArmFlareLanePoint(junction_.get(), east, &east->Entry, &flarePoint));
  ASSERT_TRUE(GetArmEntryExitTaperPoint(junction_.get(), east, &east->Entry, &taperPoint));
  const sPoint flareExpected = BackAlongThenOut(inner, 24 * m_, 7 * m_);
  const sPoint taperExpected = BackAlongThenOut(inner, 15 * m_, 7 * m_);
  const double mm = CorvaldCadEntity::_1mm(junction_.get());
  EXPECT_NEAR(Distance2D(&flarePoint, &flareExpected), 0, mm);
  EXPECT_NEAR(Distance2D(&taperPoint, &taperExpected), 0, 10 * mm);
  sPLine::Drop(&inner);
}

// Walking back from the vertex and summing chords: the vertex at which the
// segment that reaches the distance starts, or the line's first vertex.
const sPLineVertex* ChordsBack(const sPLineVertex* from, double distance) {
  double walked = 0;
  for (const sPLineVertex* v = from; v; v = v->Previous) {
    if (!v->Previous) return v;
    walked += Distance2D(&v->Point, &v->Previous->Point);
    if (walked >= distance) return v;
  }
  return nullptr;
}

// The entry's outer line reshaped, worked from the inner line and the outer
// line before the flare: flare 15 m, width 3 m, taper ratio 3 (9 m), two
// 3.5 m approach lanes. V1 lies 15 m of chords back from the inner line's
// vertex at PointA and V2 9 m further; the outer line is cut at the foot of
// V1 (the flare's full width, F) and kept from there; the approach edge
// runs 7 m out from the inner line up to V2, where the taper starts (T);
// between them the taper leaves T along the approach edge and meets F along
// the kept line. The line's second arc point is its last vertex.
TEST_F(FlareLanesTest, TheOuterLineIsCutAbreastTheFlareVertexAndTaperedFromTheApproachEdge) {
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored);
    ASSERT_TRUE(MakeFlared(15, 3, 3, mirrored));
    JunctionArm* east = ArmById(kEast);
    JunctionArmSideValues& entry = east->Entry;
    const double mm = CorvaldCadEntity::_1mm(junction_.get());
    // The outer line before the flare reshapes it.
    ASSERT_TRUE(CalculateArmOuterDefinitionLine(junction_.get(), east, &entry));
    sPLine before{};
    CopysPline(&before, &entry.CalculatedLines.OuterDefinitionLine, "FlareLanesTest", __LINE__, false, nullptr,
               nullptr);
    sPLine inner{};
    ASSERT_EQ(GetInnerDefinitionLine(junction_.get(), east, 0, &inner), 1);
    ASSERT_LT(Distance2D(&inner.LastVertex->Point, &entry.IntersectPoints.PointA), mm);
    const sPLineVertex* v1 = ChordsBack(inner.LastVertex, 15 * m_);
    ASSERT_NE(v1, nullptr);
    const sPLineVertex* v2 = ChordsBack(v1, 9 * m_);
    ASSERT_NE(v2, nullptr);
    ASSERT_NE(v2->Previous, nullptr);
    // F: the foot of V1 on the outer line.
    sPoint f{};
    MinDistanceTosPLine(&before, &v1->Point, &f, nullptr, nullptr, nullptr, nullptr);
    // T: V2 moved 7 m square to the inner line's segment into it, to the
    // right of the line (its outer side) driving on the right, to the left
    // driving on the left.
    const double side = mirrored ? -1 : 1;
    const double b = std::atan2(v2->y - v2->Previous->y, v2->x - v2->Previous->x);
    const sPoint t{v2->x + side * 7 * m_ * std::sin(b), v2->y - side * 7 * m_ * std::cos(b), 0};
    const double ib = std::atan2(inner.FirstVertex->Next->y - inner.FirstVertex->y,
                                 inner.FirstVertex->Next->x - inner.FirstVertex->x);
    const sPoint first{inner.FirstVertex->x + side * 7 * m_ * std::sin(ib),
                       inner.FirstVertex->y - side * 7 * m_ * std::cos(ib), 0};

    ASSERT_TRUE(CalculateArmFlareLaneDefinitionLine(junction_.get(), east, &entry));
    const sPLine& outer = entry.CalculatedLines.OuterDefinitionLine;
    const JunctionArmIntersectPoints& p = entry.IntersectPoints;
    EXPECT_LT(Distance2D(&p.FlareLaneStartPoint, &f), mm / 100);
    EXPECT_LT(Distance2D(&p.FlareLaneTaperStartPoint, &t), mm / 100);
    EXPECT_LT(Distance2D(&outer.FirstVertex->Point, &first), mm / 100);
    EXPECT_EQ(p.OuterArcPoints[0].x, p.FlareLaneStartPoint.x);
    EXPECT_EQ(p.OuterArcPoints[1].x, outer.LastVertex->x);
    EXPECT_EQ(p.OuterArcPoints[1].y, outer.LastVertex->y);
    // From F on, the outer line is the old one, vertex for vertex, to its end.
    const sPLineVertex* at = outer.FirstVertex;
    while (at && Distance2D(&at->Point, &f) > mm / 100) at = at->Next;
    ASSERT_NE(at, nullptr);
    const sPLineVertex* old = before.LastVertex;
    for (const sPLineVertex* v = outer.LastVertex; v != at; v = v->Previous, old = old->Previous) {
      ASSERT_NE(old, nullptr);
      EXPECT_EQ(v->x, old->x);
      EXPECT_EQ(v->y, old->y);
    }
    // The taper leaves T along the approach edge's last segment and reaches
    // F along the kept line's first segment (within 0.02 rad: the Bezier's
    // first and last handles lie along those directions).
    const sPLineVertex* tv = outer.FirstVertex;
    while (tv && Distance2D(&tv->Point, &t) > mm / 100) tv = tv->Next;
    ASSERT_TRUE(tv && tv->Previous && tv->Next);
    auto turn = [](const sPoint& a, const sPoint& b2, const sPoint& c, const sPoint& d) {
      return std::fabs(std::remainder(std::atan2(d.y - c.y, d.x - c.x) - std::atan2(b2.y - a.y, b2.x - a.x), 2 * std::numbers::pi));
    };
    EXPECT_LT(turn(tv->Previous->Point, tv->Point, tv->Point, tv->Next->Point), 0.02);
    ASSERT_TRUE(at->Previous && at->Next);
    EXPECT_LT(turn(at->Previous->Point, at->Point, at->Point, at->Next->Point), 0.02);
    sPLine::Drop(&before);
    sPLine::Drop(&inner);
  }
}

TEST_F(FlareLanesTest, EdgeCasesOfTheFlareValues) {
  // No taper: the taper starts abreast the flare's own vertex.
  ASSERT_TRUE(MakeFlared(15, 3, 0));
  const JunctionArmIntersectPoints* p = &ArmById(kEast)->Entry.IntersectPoints;
  EXPECT_LT(Distance2D(&p->FlareLaneTaperStartPoint, &p->FlareLaneStartPoint), 3.5 * m_);
  EXPECT_NEAR(DistanceTo(ArmById(kEast)->Entry.CalculatedLines.InnerDefinitionLine, p->FlareLaneTaperStartPoint),
              7 * m_, CorvaldCadEntity::_1mm(junction_.get()));

  // Longer than the inner line: the whole inner line is the flare.
  ASSERT_TRUE(MakeFlared(500, 3, 1));
  EXPECT_EQ(ArmById(kEast)->Entry.IntersectPoints.FlareLane, 1);
  EXPECT_TRUE(sPLine::IsALine(&ArmById(kEast)->Entry.CalculatedLines.OuterDefinitionLine));
  EXPECT_EQ(ArmById(kEast)->CalculationError, 0);

  // Without width: warned at the flare-lane point, and still built.
  ASSERT_TRUE(MakeFlared(15, 0, 2));
  EXPECT_EQ(Warnings(junction_.get(), kWarningEntryFlareLaneWidth), 1);
  sPoint at{};
  ASSERT_TRUE(GetArmFlareLanePoint(junction_.get(), ArmById(kEast), &ArmById(kEast)->Entry, &at));
  bool warnedThere = false;
  for (const void* item = junction_->Warnings.Head; item; item = HeaderOf(item)->Next) {
    const auto* w = static_cast<const WarningSymbol*>(item);
    // (Its symbol is shown clear of the junction's grips and other symbols.)
    if (w->TestID == kWarningEntryFlareLaneWidth) warnedThere = Distance2D(&w->Location, &at) < 1e-6 * m_;
  }
  EXPECT_TRUE(warnedThere);
  EXPECT_TRUE(sPLine::IsALine(&ArmById(kEast)->Entry.CalculatedLines.OuterDefinitionLine));
}

// A flare without width is reported as the design check names an entry:
// the arm's name with its compass direction ("Arm 1 (East)"; the east arm
// is arm 1 on both driving sides) and the side text "Entry", so that its
// finding reads "Arm 1 (East) - Entry: The (...) Entry Flare Lane Width ...".
TEST_F(FlareLanesTest, AFlareWithoutWidthIsReportedForTheArmsEntry) {
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored);
    ASSERT_TRUE(MakeFlared(15, 0, 2, mirrored));
    const WarningSymbol* found = nullptr;
    for (const void* item = junction_->Warnings.Head; item; item = HeaderOf(item)->Next) {
      const auto* w = static_cast<const WarningSymbol*>(item);
      if (w->TestID == kWarningEntryFlareLaneWidth) found = w;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->CustomID1, ArmById(kEast)->ArmIndex);
    EXPECT_EQ(sCharString(found->EntityName), u"Arm 1 (East)");
    EXPECT_EQ(sCharString(found->EntitySubName1), u"Entry");
    ASSERT_EQ(UpdateWarningSymbolsDescriptions(junction_.get(), &junction_->Warnings,
                                               GetJunctionWarningSymbolTypeMap(nullptr),
                                               GetJunctionWarningSymbolTestIDMap(nullptr)),
              1);
    const std::u16string finding = sCharString(found->DetailText);
    const std::u16string start = u"Arm 1 (East) - Entry: The (";
    EXPECT_EQ(finding.substr(0, start.size()), start);
    EXPECT_NE(finding.find(u"Entry Flare Lane Width"), std::u16string::npos);
  }
}

TEST_F(FlareLanesTest, WithoutFlareTheOuterLineIsKept) {
  ASSERT_TRUE(Make());
  JunctionArm* east = ArmById(kEast);
  const std::vector<sPoint> before = Points(east->Entry.CalculatedLines.OuterDefinitionLine);
  EXPECT_TRUE(CalculateArmFlareLaneDefinitionLine(junction_.get(), east, &east->Entry));
  const std::vector<sPoint> after = Points(east->Entry.CalculatedLines.OuterDefinitionLine);
  ASSERT_EQ(before.size(), after.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i].x, after[i].x);
  sPLine boundary;
  EXPECT_EQ(GetArmFlareLaneBoundary(junction_.get(), east, &east->Entry, &boundary), 0);
  // The full-width point: PointA moved out by the two lanes.
  sPoint taper{};
  ASSERT_TRUE(GetArmEntryExitTaperPoint(junction_.get(), east, &east->Entry, &taper));
  EXPECT_NEAR(Distance2D(&taper, &east->Entry.IntersectPoints.PointA), 7 * m_, 1e-6 * m_);
}

TEST_F(FlareLanesTest, TheFlareBoundaryEndsOnTheGiveWayLineOrRunsOnFiveLanes) {
  ASSERT_TRUE(MakeFlared(15, 3, 3));
  JunctionArm* east = ArmById(kEast);
  sPLine boundary;
  ASSERT_EQ(GetArmFlareLaneBoundary(junction_.get(), east, &east->Entry, &boundary), 1);
  EXPECT_LT(DistanceTo(east->Entry.CalculatedLines.YieldLine, boundary.LastVertex->Point),
            CorvaldCadEntity::_1mm(junction_.get()));
  sPLine::Drop(&boundary);
  // An exit whose boundary passes beyond PointB never meets PointA-PointB.
  east->Exit.FlareLaneLength = 10 * m_;
  east->Exit.LaneWidth = 8 * m_;
  ASSERT_EQ(GetArmFlareLaneBoundary(junction_.get(), east, &east->Exit, &boundary), 1);
  const sPLineVertex* last = boundary.LastVertex;
  EXPECT_NEAR(Distance2D(&last->Point, &last->Previous->Point), 40 * m_, 1e-6 * m_);
  sPLine::Drop(&boundary);
}

// The boundary keeps the approach road's two lanes (7 m off the inner line)
// up to the taper's start, taper (9 m) and flare (15 m) back from the inner
// line's end, and only then widens towards the entry's own lanes (4.5 m).
TEST_F(FlareLanesTest, TheFlareBoundaryKeepsTheRoadsLanesUntilTheTaperStarts) {
  ASSERT_TRUE(MakeFlared(15, 3, 3));
  JunctionArm* east = ArmById(kEast);
  east->Entry.LaneWidth = 4.5 * m_;
  sPLine inner{};
  ASSERT_EQ(GetInnerDefinitionLine(junction_.get(), east, 0, &inner), 1);
  // The inner line's vertex 24 m back from its end; the arm runs east.
  double back = 0;
  const sPLineVertex* t = inner.LastVertex;
  while (t->Previous && back < 24 * m_) {
    back += Distance2D(&t->Point, &t->Previous->Point);
    t = t->Previous;
  }
  ASSERT_NEAR(back, 24 * m_, 0.5 * m_);
  sPLine boundary;
  ASSERT_EQ(GetArmFlareLaneBoundary(junction_.get(), east, &east->Entry, &boundary), 1);
  int32_t kept = 0, widened = 0;
  for (const sPLineVertex* v = boundary.FirstVertex; v; v = v->Next) {
    const double off = DistanceTo(inner, v->Point);
    if (v->x > t->x + 0.5 * m_) {
      ++kept;
      EXPECT_NEAR(off, 7 * m_, 1e-6 * m_) << v->x / m_;
    } else if (off > 7.5 * m_) {
      ++widened;
    }
  }
  EXPECT_GT(kept, 1);
  EXPECT_GT(widened, 0);
  sPLine::Drop(&boundary);
  sPLine::Drop(&inner);
}

TEST_F(FlareLanesTest, AFlaredEntryIsDividedEquallyAtTheGiveWayLine) {
  ASSERT_TRUE(MakeFlared(15, 3, 3));
  const JunctionArm* east = ArmById(kEast);
  const sPLine& inner = east->Entry.CalculatedLines.InnerDefinitionLine;
  const sPLine& outer = east->Entry.CalculatedLines.OuterDefinitionLine;
  // Just behind the give-way line the width is shared by three lanes.
  const sPoint& a = east->Entry.IntersectPoints.PointA;
  const sPoint probe{a.x + 0.5 * m_, a.y, 0};
  sPoint l{}, m{};
  MinDistanceTosPLine(&inner, &probe, &l, nullptr, nullptr, nullptr, nullptr);
  MinDistanceTosPLine(&outer, &probe, &m, nullptr, nullptr, nullptr, nullptr);
  for (int32_t lane : {0, 1, 2}) {
    const double t = (lane + 0.5) / 3;
    const sPoint p{l.x + t * (m.x - l.x), l.y + t * (m.y - l.y), 0};
    int32_t arm = 0, found = -9;
    sPoint centre{};
    ASSERT_EQ(FindPositionInJunction(junction_.get(), &p, 0, 0, &arm, &found, nullptr, &centre, nullptr, nullptr), 1);
    EXPECT_EQ(found, lane);
    EXPECT_NEAR(Distance2D(&centre, &p), 0, 0.2 * m_) << lane;
  }
  // Back on the approach road, beyond flare and taper: its two lanes.
  const sPoint back{70 * m_, 3 * m_, 0};
  int32_t arm = 0, lane = -9;
  ASSERT_EQ(FindPositionInJunction(junction_.get(), &back, 0, 0, &arm, &lane, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(lane, 0);
}

// The flared east entry in the arm's straight part, 38 m out: inner line at
// y 1, the two 3.5 m lanes to y 8, the 3 m flare to the outer line at y 11
// (mirrored: y negated). The flare starts 15 m back from PointA.
TEST_F(FlareLanesTest, AFlaredEntryHasALaneLineBesideItsFlareAndACentreLineInEachLane) {
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored);
    ASSERT_TRUE(MakeFlared(15, 3, 3, mirrored));
    JunctionArm* east = ArmById(kEast);
    const double y = mirrored ? -m_ : m_;  // one metre across, towards the lanes
    const double mm = CorvaldCadEntity::_1mm(junction_.get());
    const JunctionArmCalculatedLines& lines = east->Entry.CalculatedLines;
    // The flare's lane line: two lane widths out, from where the flare has
    // its full width to the give-way line.
    const sPLine& flare = lines.Lanes[1].LaneMarkingLine;
    ASSERT_TRUE(sPLine::IsALine(&flare));
    EXPECT_TRUE(sPLine::IsEmpty(&lines.Lanes[2].LaneMarkingLine));
    sPoint taper{};
    ASSERT_TRUE(GetArmEntryExitTaperPoint(junction_.get(), east, &east->Entry, &taper));
    EXPECT_NEAR(taper.y, 8 * y, mm);
    EXPECT_LT(Distance2D(&flare.FirstVertex->Point, &taper), mm);
    EXPECT_LT(DistanceTo(lines.YieldLine, flare.LastVertex->Point), mm);
    const sPoint at38{38 * m_, 8 * y, 0};
    EXPECT_LT(DistanceTo(flare, at38), mm);

    // Each lane's centre half its width from its edges: the flare lane
    // (lane 0) 1.5 m inside the outer line, the inner lane 1.75 m outside
    // the inner line; the middle lane, with its arrows beyond flare and
    // taper (50 m), between the outer line and the first lane line, with
    // them in the taper (20 m) or the flare (5 m) between the flare's line
    // and the first lane line.
    struct Case {
      int32_t lane;
      double arrowOffset, centre;
    };
    const Case cases[] = {{0, 50, 9.5}, {1, 50, 7.75}, {1, 20, 6.25}, {1, 5, 6.25}, {2, 50, 2.75}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.lane);
      SCOPED_TRACE(c.arrowOffset);
      east->LaneTurnArrows.OffsetFromIntersect = c.arrowOffset * m_;
      sPLine centre;
      ASSERT_TRUE(FlareLaneCentreLine(junction_.get(), east, c.lane, 0, &centre));
      ASSERT_TRUE(JunctionLaneCentreLine(junction_.get(), east, c.lane, 0, &centre));
      const sPoint p{38 * m_, c.centre * y, 0};
      EXPECT_LT(DistanceTo(centre, p), mm);
      // It runs towards the junction and ends on the give-way line.
      EXPECT_LT(centre.LastVertex->x, centre.FirstVertex->x);
      EXPECT_LT(DistanceTo(lines.YieldLine, centre.LastVertex->Point), mm);
      // Within the flare the middle lane starts beside the flare's start;
      // the flare lane starts there always.
      if (c.lane == 0 || c.arrowOffset == 5) {
        EXPECT_NEAR(centre.FirstVertex->x, taper.x, 0.25 * m_);
      }
      sPLine::Drop(&centre);
    }
    sPLine none;
    EXPECT_FALSE(FlareLaneCentreLine(junction_.get(), east, 3, 0, &none));
    EXPECT_FALSE(FlareLaneCentreLine(junction_.get(), east, -1, 0, &none));
    EXPECT_TRUE(sPLine::IsEmpty(&none));
  }
  // Unflared, the two lanes have their one divider and nothing beside it.
  ASSERT_TRUE(MakeFlared(0, 3, 3));
  const JunctionArmCalculatedLines& lines = ArmById(kEast)->Entry.CalculatedLines;
  EXPECT_TRUE(sPLine::IsALine(&lines.Lanes[0].LaneMarkingLine));
  EXPECT_TRUE(sPLine::IsEmpty(&lines.Lanes[1].LaneMarkingLine));
}

TEST_F(FlareLanesTest, EveryLaneOfAFlaredEntryGetsItsTurnArrow) {
  ASSERT_TRUE(MakeFlared(15, 3, 3));
  JunctionArm* east = ArmById(kEast);
  const double mm = CorvaldCadEntity::_1mm(junction_.get());
  JunctionArmLaneTurnArrows& arrows = east->LaneTurnArrows;
  arrows.Width = 1.5 * m_;
  arrows.Length = 2 * m_;
  arrows.OffsetFromIntersect = 10 * m_;
  // Arrow lanes count from the inner line; 10 m back the flare is open
  // and its lines straight (and its 17 m lane line holds the flare arrow's
  // three lengths beyond the offset): the
  // arrows stand in the middle of the 3.5 m lanes and the 3 m flare, side
  // by side.
  const double centres[] = {2.75, 6.25, 9.5};
  sPoint first{};
  for (int32_t lane = 0; lane < 3; ++lane) {
    SCOPED_TRACE(lane);
    sPoint at{}, u{}, outline[5];
    ASSERT_TRUE(GetTurnArrowLocation(junction_.get(), east, lane, &at, &u));
    ASSERT_TRUE(GetTurnArrowOutline(junction_.get(), east, lane, outline));
    EXPECT_NEAR(at.y, centres[lane] * m_, mm);
    if (lane == 0) first = at;
    EXPECT_NEAR(at.x, first.x, mm);
    // Pointing along the lane, towards the junction.
    EXPECT_NEAR(u.x, -1, 1e-6);
  }
  // Through the design table's lane service as well.
  sPoint outline[5];
  EXPECT_TRUE(GetTurnArrowOutline(junction_.get(), east, 2, outline));
  EXPECT_FALSE(GetTurnArrowOutline(junction_.get(), east, 3, outline));
}

// The join arcs onto the centre circle of circulatory lane n: island 15 m,
// apron 2 m, lanes of 5 m give 19.5 m and 24.5 m.
TEST_F(FlareLanesTest, AFlaredEntryLaneJoinsTheCirculatoryLaneCircle) {
  ASSERT_TRUE(MakeFlared(15, 3, 3));
  JunctionArm* east = ArmById(kEast);
  const double mm = CorvaldCadEntity::_1mm(junction_.get());
  sPLine centre;
  ASSERT_TRUE(FlareLaneCentreLine(junction_.get(), east, 0, 0, &centre));
  const sPoint end = centre.LastVertex->Point;
  const sPoint before = centre.LastVertex->Previous->Point;
  for (const auto& [n, radius] : {std::pair{0, 19.5}, std::pair{1, 24.5}}) {
    SCOPED_TRACE(n);
    sPoint a{}, b{}, c{};
    ASSERT_TRUE(LaneCentreLineCircleJoin(junction_.get(), east, 0, 0, n, nullptr, &a, &b, &c));
    EXPECT_NEAR(Radius(c), radius * m_, mm);
    EXPECT_LT(Distance2D(&a, &end), mm);
    // The arc through a, b and c leaves the centre line along it and meets
    // the circle square to its radius: its centre lies square to the last
    // segment from a, and on the circle's radius through c.
    const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    ASSERT_GT(std::fabs(d), 0);
    const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
    const sPoint o{(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
                   (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d, 0};
    const double tx = end.x - before.x, ty = end.y - before.y;
    EXPECT_NEAR(((a.x - o.x) * tx + (a.y - o.y) * ty) / std::hypot(tx, ty) / Distance2D(&a, &o), 0, 1e-3);
    EXPECT_NEAR((c.x * (o.y - c.y) - c.y * (o.x - c.x)) / Radius(c) / Distance2D(&o, &c), 0, 1e-3);
    // Given the line, the same join.
    sPoint a1{}, b1{}, c1{};
    ASSERT_TRUE(LaneCentreLineCircleJoin(junction_.get(), east, 0, 0, n, &centre, &a1, &b1, &c1));
    EXPECT_LT(Distance2D(&c1, &c), mm);
  }
  // Only the two circulatory lanes there are.
  sPoint a{};
  EXPECT_FALSE(LaneCentreLineCircleJoin(junction_.get(), east, 0, 0, 2, nullptr, &a, nullptr, nullptr));
  EXPECT_FALSE(LaneCentreLineCircleJoin(junction_.get(), east, 0, 0, -1, nullptr, &a, nullptr, nullptr));
  sPLine::Drop(&centre);
}

}  // namespace
