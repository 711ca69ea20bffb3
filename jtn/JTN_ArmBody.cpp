// Arm body intersections and definition lines (see JTN_ArmBody.h).
#include "jtn/JTN_ArmBody.h"

#include <algorithm>
#include <cmath>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "dwg/DWG_Circles.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_ArmLines.h"
#include "jtn/JTN_Utility.h"
#include "lib_geom.h"

namespace {

// Upper limit on how far the second walk of FindArmBodyIntersection looks past point u before it
// settles for a vertex. It is held in micrometres and multiplied by the junction's LengthScale
// there before it is compared with any distance.
constexpr double kSecondPointReachMicrometres = 15000000.0;  // 15 m
constexpr uint8_t kArrowAllDirections = 6;

// Heading in radians between -pi and pi, seen in plan; two coinciding points give 0.
double Direction(const sPoint* from, const sPoint* to) { return std::atan2(to->y - from->y, to->x - from->x); }

sPoint Towards(const sPoint* from, double length, double angle) {
  return sPoint{from->x + length * std::cos(angle), from->y + length * std::sin(angle), from->z};
}

// The side normal of the alignment at a vertex other than the first: the
// direction back along the alignment turned a quarter towards side e.
double SideNormal(const sPLineVertex* v, int32_t e) {
  // With the alignment running along +x, the way back is pi, so e = 1 gives 3 pi / 2, which points
  // to -y, the right of the arm's direction. fmod keeps the sign, so the result can be negative;
  // that does no harm in the sines and cosines it feeds. The vertex before v is read without a
  // test.
  return std::fmod(Direction(&v->Point, &v->Previous->Point) + e * kHalfPi, kTwoPi);
}

sPoint Off(const sPLineVertex* v, double s, int32_t e) { return Towards(&v->Point, s, SideNormal(v, e)); }

// The point of the side's outer definition line nearest PointA becomes
// PointB, with the vertex it was found after.
void ProjectPointB(JunctionArmSideValues* side) {
  // Needs PointA from the body intersection and a finished outer definition line, so it runs after
  // both.
  side->IntersectPoints.PointBVertex = NearestSegmentVertexIndex(
      &side->CalculatedLines.OuterDefinitionLine, &side->IntersectPoints.PointA, &side->IntersectPoints.PointB);
}

// The flag makes CalculateArmGeometry pass the arm over for as long as it stays set.
void DropArm(JunctionArm* arm, int32_t messageId) {
  arm->Flags |= kArmExcluded;
  arm->CalculationMessageId = messageId;
}

// The default arrow kinds of the entry lanes, from the standard's kinds for
// that many lanes; positions past the lanes repeat the last kind.
void DefaultLaneArrows(const Junction* junction, JunctionArm* arm) {
  // Without a design standard the arm keeps the arrow kinds it has.
  if (!junction->Standard) return;
  const DesignStandard_JunctionArmLaneTurnArrows& s = junction->Standard->LaneTurnArrows;
  uint8_t* kinds = arm->LaneTurnArrows.ArrowTypes;
  const int32_t lanes = JunctionArm::TotalEntryLanes(arm, false);
  int32_t filled = 0;
  if (lanes <= 1) {
    kinds[0] = kArrowAllDirections;
    filled = 1;
  } else if (lanes == 2) {
    std::copy(s.TwoLaneArrowType, s.TwoLaneArrowType + 2, kinds);
    filled = 2;
  } else if (lanes == 3) {
    std::copy(s.ThreeLaneArrowType, s.ThreeLaneArrowType + 3, kinds);
    filled = 3;
  } else if (lanes == 4) {
    std::copy(s.FourLaneArrowType, s.FourLaneArrowType + 4, kinds);
    filled = 4;
  } else {
    // Six or more lanes also take the five-lane kinds, and the sixth position onwards repeats the
    // fifth.
    std::copy(s.FiveLaneArrowType, s.FiveLaneArrowType + 5, kinds);
    filled = 5;
  }
  // Reads the position before i, so at least one kind must have been filled. With two lanes,
  // position 2 copies position 1, position 3 copies position 2, and so on.
  for (int32_t i = filled; i < kArmLaneArrows; ++i) kinds[i] = kinds[i - 1];
}

struct SideWidths {
  double approach;  // d: the carriageway of the approach road
  double entry;     // w: the lanes at the roundel, a flare lane counted
};

// The road and the roundel use different lane counts and different lane widths. A flare lane
// counts as one whole lane whatever its length: one lane 4 wide plus a flare gives an entry width
// of 8.
SideWidths EntryWidths(const Junction* junction, const JunctionArm* arm, bool entry) {
  const JunctionArmSideValues& side = entry ? arm->Entry : arm->Exit;
  const int32_t roadLanes = entry ? JunctionArm::EffectiveTotalApproachLanes(arm)
                                  : JunctionArm::EffectiveTotalDepartLanes(arm, junction);
  const int32_t lanes = entry ? JunctionArm::EffectiveTotalEntryLanes(arm, false)
                              : JunctionArm::EffectiveTotalExitLanes(arm, junction, false);
  return {roadLanes * side.RoadLaneWidth, (lanes + (side.FlareLaneLength > 0.0 ? 1 : 0)) * side.LaneWidth};
}

bool BodyIntersection(Junction* junction, JunctionArm* arm, bool entry) {
  JunctionArmSideValues& side = entry ? arm->Entry : arm->Exit;
  const SideWidths widths = EntryWidths(junction, arm, entry);
  // The roundel is at least as wide as the lanes that pass it.
  const double roundel =
      std::max(ArmDistanceICRRatio::Length(&side.SplitterRoundelRadius, junction, arm), widths.entry);
  // The widened radius is written back before the intersection is sought, so the side holds the
  // radius that was really used even when no intersection is found.
  ArmDistanceICRRatio::SetFromDistance(&side.SplitterRoundelRadius, junction, roundel);
  // Entry and exit lie on opposite sides of the alignment, and the driving side swaps the two.
  const int32_t sign = DrivingSideSign(junction) * (entry ? 1 : -1);
  return FindArmBodyIntersection(junction, arm, JunctionArm::SplitterRoundelTargetRadius(arm, junction), roundel,
                                 arm->RoadCentreGapWidth / 2.0, widths.approach, sign, &side.IntersectPoints);
}

void DiagnoseSide(Junction* junction, const JunctionArmSideValues& side) {
  const JunctionArmIntersectPoints& p = side.IntersectPoints;
  const double width = CorvaldCadEntity::_1m(junction);
  if (sPLine* line = NextDiagnosticLine(junction)) AddDiagnosticMarker(&p.PointF, &p.PointAArcCentre, &p.PointA, width, line);
  if (sPLine* line = NextDiagnosticLine(junction)) AddDiagnosticMarker(&p.PointB, &p.PointBArcCentre, &p.PointB, width, line);
  if (sPLine* line = NextDiagnosticLine(junction)) {
    sPLine::Add(line, &p.PointH1);
    sPLine::Add(line, &p.PointG1);
  }
}

}  // namespace

// Walks the alignment twice from its last vertex towards its first, testing a point offset to side
// e at each vertex. The first walk places the roundel centre, the second finds PointG1 and PointH,
// and PointA follows from crossing the roundel with the outside edge. A false from that last step
// leaves the other points already written.
bool FindArmBodyIntersection(const Junction* junction, const JunctionArm* arm, double a, double b, double c,
                             double d, int32_t e, JunctionArmIntersectPoints* points) {
  if (!junction || !arm || !points) return false;
  const sPLine* alignment = &arm->AdjustedAlignment;
  if (!sPLine::IsALine(alignment)) return false;
  const sPoint* centre = &junction->Location;

  // Walk 1: the roundel centre, the last vertex whose side point still lies
  // within reach of the target circle.
  const double s1 = b + c;
  const sPLineVertex* candidate = nullptr;
  sPoint arcCentre{};
  double candidateDirection = 0.0;
  bool stopped = false;
  // The offset b + c leaves the roundel's edge c away from the alignment. With a = 20, b = 5 and c
  // = 1, side points lie 6 off the line and are accepted up to 25 from the junction's centre. The
  // first vertex has no segment behind it and is not tested.
  for (const sPLineVertex* v = alignment->LastVertex; v && v->Previous; v = v->Previous) {
    const sPoint side = Off(v, s1, e);
    // A roundel centred a + b from the junction's centre just touches the target circle from
    // outside, so a side point beyond that would leave a gap. The centre is taken at a vertex, not
    // interpolated, so it can fall somewhat short of touching.
    if (PointInCircle(centre, a + b, &side) > 0.0) {
      stopped = true;
      break;
    }
    candidate = v;
    arcCentre = side;
    candidateDirection = SideNormal(v, e);
  }
  // A candidate alone is not enough: the walk must also have been stopped by a vertex out of
  // reach, otherwise it merely ran out of alignment.
  if (candidate && stopped) {
    points->PointF = candidate->Point;
  } else if (candidate) {
    // The whole alignment lies within reach: the roundel sits off its far end.
    const sPoint* first = &alignment->FirstVertex->Point;
    points->PointF = *first;
    arcCentre = Towards(centre, a + b, Direction(centre, first) + e * std::sin((a + b) / b));
  } else {
    // Even the last vertex's side point is out of reach, so the roundel is set off from the arm's
    // intersect point, square to the last segment.
    const sPLineVertex* last = alignment->LastVertex;
    points->PointF = last->Point;
    arcCentre = Towards(&arm->IntersectPoint, s1, SideNormal(last, e));
  }
  points->PointAArcCentre = arcCentre;

  // Walk 2: where the carriageway's far edge clears the roundel.
  const double t = c + d;
  const double reach = kSecondPointReachMicrometres * CorvaldCadEntity::LengthScale(junction);
  bool hasU = candidate != nullptr;
  // When walk 1 found a vertex, u is fixed here and the walk below only has to find g. Otherwise u
  // is the first side point at offset t that lies outside the roundel.
  sPoint u = hasU ? Towards(&points->PointF, t, candidateDirection) : sPoint{};
  bool hasG = false;
  sPoint g{};
  const sPLineVertex* h = nullptr;
  const sPLineVertex* visited = nullptr;
  for (const sPLineVertex* v = candidate ? candidate : alignment->LastVertex; v && v->Previous; v = v->Previous) {
    visited = v;
    if (!hasU) {
      const sPoint side = Off(v, t, e);
      if (Distance2D(&side, &arcCentre) > b) {
        u = side;
        hasU = true;
      }
    }
    if (!hasG) {
      const sPoint far = Off(v, 2 * t, e);
      // The test uses a point at twice the offset of the one stored: with c = 1 and d = 7, the
      // point 16 off the line must clear the roundel, but g is taken 8 off it. The reach ends the
      // search on long alignments that stay close to the roundel. u is settled first, so one found
      // at this same vertex already counts.
      if (Distance2D(&far, &arcCentre) > b || (hasU && Distance2D(&far, &u) >= reach)) {
        g = Off(v, t, e);
        h = v;
        hasG = true;
      }
    }
    if (hasG && hasU) break;
  }
  if (!hasG) {
    // No vertex passed, so the last one visited, the nearest to the alignment's start, stands in.
    // This also keeps h from being null below.
    if (!visited) visited = alignment->LastVertex;
    h = visited;
    g = visited->Previous ? Off(visited, t, e) : visited->Point;
  }
  points->PointG1 = g;
  points->PointH = h->Point;
  // F1 and H1 lie on the edge of the centre gap, half its width from the alignment, on the side of
  // the roundel centre and of g.
  points->PointF1 = Towards(&points->PointF, c, Direction(&points->PointF, &arcCentre));
  points->PointH1 = Towards(&points->PointH, c, Direction(&points->PointH, &g));

  // PointA: where the roundel meets the outside edge, the crossing nearer
  // the arm's intersect point (the second on a tie).
  const double outside = JunctionRoundabout::OutsideETWRadius(junction);
  sPoint i1{}, i2{};
  // The roundel does not reach the outside edge, so there is no PointA and the side has no body.
  if (CircleIntersect(centre, outside, &arcCentre, b, Distance2D(centre, &arcCentre), &i1, &i2) < 1) return false;
  points->PointA = Distance2DSQRD(&i1, &arm->IntersectPoint) < Distance2DSQRD(&i2, &arm->IntersectPoint) ? i1 : i2;
  return true;
}

void AddDiagnosticMarker(const sPoint* p, const sPoint* q, const sPoint* r, double w, sPLine* line) {
  if (!p || !q || !r || !line) return;
  // Adds the two ends of a tick centred on `at`, square to the direction of `along`. They join the
  // same polyline, so the order of the calls below is the order in which the marker is drawn.
  auto tick = [&](const sPoint* at, const sPoint* along) {
    const double across = Direction(at, along) + kHalfPi;
    sPLine::Add(line, Towards(at, w / 2, across).x, Towards(at, w / 2, across).y);
    sPLine::Add(line, Towards(at, -w / 2, across).x, Towards(at, -w / 2, across).y);
  };
  tick(q, p);
  sPLine::Add(line, q);
  sPLine::Add(line, p);
  sPLine::Add(line, r);
  tick(r, p);
}

// For each arm both bodies and both inner lines come first, then the entry's outer and flare
// lines, then the exit's outer line. A return of 1 does not mean that every arm succeeded: one
// whose lines failed is only marked kArmExcluded with its message.
int32_t CalculateArmGeometry(Junction* junction, int32_t n) {
  if (!junction) return -1;
  // A negative n handles no arms and still returns 1.
  const int32_t used = std::clamp(n, 0, kJunctionMaxArms);
  for (int32_t i = 0; i < used; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!arm || (arm->Flags & kArmExcluded)) continue;

    if (!(arm->CalculationFlags & kCalcEntryBodyValid)) {
      if (!BodyIntersection(junction, arm, true)) {
        DropArm(arm, kMessageEntryBodyFailed);
        return kArmGeometryEntryFailed;
      }
      // The lines are built from the body's points, so a new body clears the lines bit and forces
      // them to be built again below.
      arm->CalculationFlags = (arm->CalculationFlags & ~kCalcEntryLinesValid) | kCalcEntryBodyValid;
    }
    // Stays false when the lines are still valid; it is read only where they have to be rebuilt.
    bool innerEntry = false;
    if (!(arm->CalculationFlags & kCalcEntryLinesValid)) {
      if (arm->Flags & kArmNoEntry) sPLine::Drop(&arm->Entry.CalculatedLines.YieldLine);
      innerEntry = CalculateArmInnerDefinitionLine(junction, arm, &arm->Entry);
    }
    if (junction->DiagnosticSwitches & kDiagnosticEntryBody) DiagnoseSide(junction, arm->Entry);

    if (!(arm->CalculationFlags & kCalcExitBodyValid)) {
      if (!BodyIntersection(junction, arm, false)) {
        DropArm(arm, kMessageExitBodyFailed);
        return kArmGeometryExitFailed;
      }
      arm->CalculationFlags = (arm->CalculationFlags & ~kCalcExitLinesValid) | kCalcExitBodyValid;
    }
    bool innerExit = false;
    if (!(arm->CalculationFlags & kCalcExitLinesValid))
      innerExit = CalculateArmInnerDefinitionLine(junction, arm, &arm->Exit);
    if (junction->DiagnosticSwitches & kDiagnosticExitBody) DiagnoseSide(junction, arm->Exit);

    if (!(arm->CalculationFlags & kCalcEntryLinesValid)) {
      // Taken before the calls below so that a change they make to the flare lane shows. Only then
      // are the arrows reset, which leaves the arm's own kinds alone on an ordinary rebuild.
      const int16_t flareLanes = arm->Entry.IntersectPoints.FlareLane;
      // Evaluated from left to right: a failed inner or outer line stops the later constructions,
      // and PointB is projected only once all have succeeded.
      if (innerEntry && CalculateArmOuterDefinitionLine(junction, arm, &arm->Entry) &&
          CalculateArmFlareLaneDefinitionLine(junction, arm, &arm->Entry)) {
        ProjectPointB(&arm->Entry);
        arm->CalculationFlags |= kCalcEntryLinesValid;
      } else {
        DropArm(arm, kMessageEntryLinesFailed);
      }
      if (arm->Entry.IntersectPoints.FlareLane != flareLanes) DefaultLaneArrows(junction, arm);
    }
    // Runs even when the entry lines have just dropped the arm, so if both sides fail, the exit's
    // message replaces the entry's.
    if (!(arm->CalculationFlags & kCalcExitLinesValid)) {
      if (innerExit && CalculateArmOuterDefinitionLine(junction, arm, &arm->Exit)) {
        ProjectPointB(&arm->Exit);
        arm->CalculationFlags |= kCalcExitLinesValid;
      } else {
        DropArm(arm, kMessageExitLinesFailed);
      }
    }
  }
  return 1;
}
