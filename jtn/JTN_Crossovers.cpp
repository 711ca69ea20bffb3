// Crossovers, yield lines, lane lines and centre lines (see JTN_Crossovers.h).
#include "jtn/JTN_Crossovers.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_pline.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_NearestOnStretch.h"
#include "jtn/JTN_ArmLines.h"
#include "jtn/JTN_Utility.h"
#include "jtn/JTN_Validate.h"
#include "lib_geom.h"

namespace {

constexpr char kFile[] = "JTN_Crossovers";
// The cap equals 135 degrees; BuildArmYieldLine stores no yield line angle above it.
constexpr double kMaxYieldLineAngle = 3.0 * kPi / 4.0;
constexpr double kCentreLineBackMicrometres = 2000000.0;  // 2 m
constexpr int32_t kWarningLabelCapacity = 100;

double Direction(const sPoint* from, const sPoint* to) { return std::atan2(to->y - from->y, to->x - from->x); }

sPoint Towards(const sPoint* from, double length, double angle) {
  return sPoint{from->x + length * std::cos(angle), from->y + length * std::sin(angle), from->z};
}

// The result lies in [0, 2 pi). The last test matters because a tiny negative angle plus 2 pi can
// round to exactly 2 pi, which is returned as 0.
double DirectionFromCentre(const Junction* junction, const sPoint* point) {
  double a = Direction(&junction->Location, point);
  if (a < 0.0) a += kTwoPi;
  return a >= kTwoPi ? 0.0 : a;
}

// The sweep between two directions in the sense of the traffic.
double Sweep(const Junction* junction, double from, double to) {
  return junction->HostData.DrivingConvention == 2 ? ClockWiseAngleBetween(to, from)
                                                   : ClockWiseAngleBetween(from, to);
}

// Multiplied into offsets, turns and arc directions, this mirrors one construction for both
// driving conventions, so the geometry below is written once.
int32_t TrafficSign(const Junction* junction) { return junction->HostData.DrivingConvention == 2 ? -1 : 1; }

bool HasEntry(const JunctionArm* arm) { return JunctionArm::EntryAllowed(arm); }
bool HasExit(const JunctionArm* arm) { return JunctionArm::ExitAllowed(arm); }

sPoint OnOutsideCircle(const Junction* junction, double angle) {
  return Towards(&junction->Location, JunctionRoundabout::OutsideETWRadius(junction), angle);
}

// The arc about the centre from the line's end to the point.
void ArcToPoint(Junction* junction, const JunctionArm* arm, sPLine* line, const sPoint* to, int32_t sign) {
  // An empty line has no end to start the arc from and is left as it is.
  if (!line->LastVertex) return;
  const sPoint from = line->LastVertex->Point;
  AppendArcPoints(&from, to, &junction->Location, GetArmScaledLength(junction, arm), line, sign);
}

// BuildSideCentreLine starts from PointBVertex, so this has to run again after the outer line has
// been cut or extended, as its vertex numbering has changed by then.
void ProjectPointB(JunctionArmSideValues* side) {
  // Nothing changes when the outer line is empty.
  const int32_t index = NearestSegmentVertexIndex(&side->CalculatedLines.OuterDefinitionLine,
                                                  &side->IntersectPoints.PointA, &side->IntersectPoints.PointB);
  if (index >= 0) side->IntersectPoints.PointBVertex = index;
}

// The shorter arc about the centre from a to b.
void ArcBetween(Junction* junction, const JunctionArm* arm, const sPoint* a, const sPoint* b, sPLine* line) {
  // The sign of the reduced angle picks the way round.
  const double sweep = modAngle(SignedAngleAtCentre(a, b, &junction->Location));
  AppendArcPoints(a, b, &junction->Location, GetArmScaledLength(junction, arm), line, sweep >= 0 ? -1 : 1);
}

// The list gets a record with its own copy of the line, so the source may be dropped or rebuilt
// afterwards. If the allocation fails, the line is left out without notice.
void AddConflictLine(Junction* junction, const sPLine* line) {
  auto* item = AllocateRecord<DwgEntityPLine>(kStructIdPolylineItem, kFile, __LINE__);
  if (!item) return;
  CopysPline(&item->PLine, line, kFile, __LINE__, false, nullptr, nullptr);
  AddToLList(item, &junction->VehicleConflictPathList);
}

}  // namespace

// ---------------------------------------------------------------- crossovers

void CalculateArmCrossovers(Junction* junction, int32_t n, EntryLinesReuse* reuse) {
  // Pairs each arm's entry kerb with the next arm's exit kerb, then builds that arm's yield line
  // and entry lane lines. Exit lane lines are left to CalculateYieldLines, since arm 0's exit kerb
  // is settled only by the last pair. When given, reuse must have an element for each of the n
  // arms.
  if (!AsRoundabout(junction)) return;
  n = std::clamp(n, 0, kJunctionMaxArms);
  // A single arm has no neighbour to meet, so its two kerbs are led round the centre to one shared
  // target. With both sides present that is the point of the outside circle opposite the arm; with
  // only one side it is the missing side's counterpart, the present side's own PointA.
  if (n == 1) {
    JunctionArm* arm = junction->ArmTable[0].Arm;
    if (!arm) return;
    sPoint target;
    if (!HasEntry(arm))
      target = arm->Exit.IntersectPoints.PointA;
    else if (!HasExit(arm))
      target = arm->Entry.IntersectPoints.PointA;
    else
      target = OnOutsideCircle(junction, arm->ArmAngle - kPi);
    const int32_t s = TrafficSign(junction);
    sPLine* entryKerb = &arm->Entry.CalculatedLines.OuterDefinitionLine;
    sPLine* exitKerb = &arm->Exit.CalculatedLines.OuterDefinitionLine;
    // Entry and exit kerbs go round in opposite senses, so they close the ring from both sides.
    if (HasEntry(arm) && entryKerb->FirstVertex) ArcToPoint(junction, arm, entryKerb, &target, -s);
    if (HasExit(arm) && exitKerb->FirstVertex) ArcToPoint(junction, arm, exitKerb, &target, s);
    // The kerb must be extended first, as the yield line is found on it, and the yield line must
    // exist before the lane lines, which are cut at it.
    if (entryKerb->FirstVertex) {
      BuildArmYieldLine(junction, arm, nullptr);
      BuildArmEntryLaneLines(junction, arm, nullptr, reuse);
    }
    return;
  }
  // The index wraps round: with n = 4, arm 3 is paired with arm 0. An empty slot drops both pairs
  // it belongs to, and its neighbours are not joined across it.
  for (int32_t i = 0; i < n; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    JunctionArm* next = junction->ArmTable[(i + 1) % n].Arm;
    if (!arm || !next) continue;
    // The join has cut the entry kerb and perhaps added an arc to it, so PointB's vertex is looked
    // up again.
    if (CalculateArmCrossover(junction, arm, next) && arm->CrossoverDone) ProjectPointB(&arm->Entry);
    if (arm->Entry.CalculatedLines.OuterDefinitionLine.FirstVertex) {
      BuildArmYieldLine(junction, arm, nullptr);
      BuildArmEntryLaneLines(junction, arm, nullptr, reuse ? &reuse[i] : nullptr);
    }
  }
}

// Joins a's entry kerb to b's exit kerb. Where the kerbs overlap, both are cut back and joined by
// a fillet, and the result is true. Where they do not, both are extended along the outside circle
// and the result is false, so false does not mean that nothing was changed.
bool CalculateArmCrossover(Junction* junction, JunctionArm* a, JunctionArm* b) {
  if (!junction || !a || !b || a->ArmIndex == b->ArmIndex) return false;
  if (!HasEntry(a) || !HasExit(b)) return CalculateArmCrossoverOneSided(junction, a, b);
  sPLine* ka = &a->Entry.CalculatedLines.OuterDefinitionLine;
  sPLine* kb = &b->Exit.CalculatedLines.OuterDefinitionLine;
  if (!ka->FirstVertex || !kb->FirstVertex) return false;
  // Results of an earlier calculation are cleared before any geometry is tried; BuildArmYieldLine
  // reads CrossoverDone to decide whether to trim its line.
  a->CalculationFlags &= ~kCalcEntryKerbFilleted;
  a->CrossoverDone = 0;
  a->FilletDone = 0;
  const int32_t s = TrafficSign(junction);
  // f is the sweep between the arms and g that between the kerbs' intersection points. With f at
  // 90 degrees and g at 60 the kerbs stay apart and are extended; a g above 90 leads to the
  // fillet.
  const double f = Sweep(junction, a->ArmAngle, b->ArmAngle);
  const double g = Sweep(junction, DirectionFromCentre(junction, &a->Entry.IntersectPoints.OuterETWICDIntersect),
                         DirectionFromCentre(junction, &b->Exit.IntersectPoints.OuterETWICDIntersect));
  if (f >= g) {
    // The kerbs do not meet: both run on to the point midway between them.
    const sPoint endA = ka->LastVertex->Point;
    const sPoint endB = kb->LastVertex->Point;
    const double m = SignedAngleAtCentre(&endA, &endB, &junction->Location);
    // Half the angle between the ends is turned from A's end on the traffic's side: ends 40
    // degrees apart meet 20 degrees on from A.
    const sPoint middle = OnOutsideCircle(junction, Direction(&junction->Location, &endA) + std::fabs(m) / 2.0 * s);
    ArcToPoint(junction, a, ka, &middle, -s);
    ArcToPoint(junction, b, kb, &middle, s);
    return false;
  }
  // This is set for every overlap, even when the tangent points turn out too close for an arc;
  // FilletDone is set only once the arc is in place.
  a->CrossoverDone = 1;
  // Keeps the radius between a tenth of the limit and the limit: for a limit of 20, 1 becomes 2
  // and 30 becomes 20. A zero or negative radius becomes a tenth of the limit.
  auto clampInto = [](double t, double limit) {
    if (t <= limit / 10.0) return limit / 10.0;
    return std::min(t, limit);
  };
  double t = ArmDistanceICRRatio::Length(&a->EntryExitRadius, junction, a);
  t = clampInto(t, ArmDistanceICRRatio::Length(&a->Entry.OuterRoundelRadius, junction, a));
  // The exit's limit is applied last and prevails: with an entry limit of 2 and an exit limit of
  // 40, the radius ends up as at least 4.
  t = clampInto(t, ArmDistanceICRRatio::Length(&b->Exit.OuterRoundelRadius, junction, b));
  const double tolerance = 0.1 * CorvaldCadEntity::_1mm(junction);
  // Each kerb is offset by the fillet radius, in opposite senses. Where the two offsets cross is a
  // point at that radius from both kerbs, which is the fillet's centre.
  sPLine offsetA, offsetB;
  sPLineVertex* endsA[2] = {ka->FirstVertex, ka->LastVertex};
  sPLineVertex* endsB[2] = {kb->FirstVertex, kb->LastVertex};
  const double byA[2] = {-t * s, -t * s};
  const double byB[2] = {t * s, t * s};
  SortedPolylineIntersections(&offsetA, ka, endsA, byA, 2, tolerance);
  SortedPolylineIntersections(&offsetB, kb, endsB, byB, 2, tolerance);
  sPoint x{};
  // Without a crossing, the centre falls back to the middle between the offsets' ends, or between
  // the kerbs' own ends if an offset came out empty.
  if (!FindPolylineIntersectionVertex(&offsetA, &offsetB, &x, true, true, nullptr)) {
    if (offsetA.LastVertex && offsetB.LastVertex)
      CalcMidPt(&offsetA.LastVertex->Point, &offsetB.LastVertex->Point, &x);
    else
      CalcMidPt(&ka->LastVertex->Point, &kb->LastVertex->Point, &x);
  }
  sPLine::Drop(&offsetA);
  sPLine::Drop(&offsetB);
  sPoint pa{}, pb{};
  // The points of the kerbs nearest to the fillet's centre are its tangent points. The kerbs are
  // cut there so that the arc can carry on from their new ends.
  MinDistanceTosPLine(ka, &x, &pa, nullptr, nullptr, nullptr, nullptr);
  MinDistanceTosPLine(kb, &x, &pb, nullptr, nullptr, nullptr, nullptr);
  CutPolylineAtPoint(ka, &pa, true, false);
  CutPolylineAtPoint(kb, &pb, true, false);
  if (Distance2D(&pa, &pb) <= GetArmScaledLength(junction, a)) {
    // Tangent points this close make no fillet: the kerbs meet at their middle.
    sPoint middle{};
    CalcMidPt(&pa, &pb, &middle);
    AppendPointIfNew(ka, &middle, false);
    AppendPointIfNew(kb, &middle, false);
    return true;
  }
  // What is stored is the fillet's centre, not a point on either kerb.
  a->CrossoverPoint = x;
  AppendArcHalvesRoundCentre(junction, ka, kb, &pa, &pb, &x, 0.0);
  // The entry records both tangent points, its own first; the exit records only its own.
  a->Entry.IntersectPoints.OuterArcPoints[1] = pa;
  a->Entry.IntersectPoints.OuterArcPoints[2] = pb;
  b->Exit.IntersectPoints.OuterArcPoints[1] = pb;
  a->CalculationFlags |= kCalcEntryKerbFilleted;
  a->FilletDone = 1;
  return true;
}

// Handles a pair where a has no entry or b has no exit. The kerb that exists is led round the
// centre to the arm that lacks its side; with neither, an arc is built between the two PointA
// positions.
bool CalculateArmCrossoverOneSided(Junction* junction, JunctionArm* a, JunctionArm* b) {
  if (!junction || !a || !b) return false;
  sPLine* ka = &a->Entry.CalculatedLines.OuterDefinitionLine;
  sPLine* kb = &b->Exit.CalculatedLines.OuterDefinitionLine;
  const int32_t s = TrafficSign(junction);
  const sPoint* centre = &junction->Location;
  if (!HasEntry(a) && !HasExit(b)) {
    a->CalculationFlags &= ~kCalcCrossoverSweepFailed;
    b->CalculationFlags &= ~kCalcCrossoverSweepFailed;
    // About the roundabout's centre b lies on the traffic's side of a, the
    // other way round from a fillet about a point outside the kerbs: the
    // kerbs meet between the two arms, not behind a.
    return AppendArcHalvesRoundCentre(junction, ka, kb, &a->Entry.IntersectPoints.PointA,
                                      &b->Exit.IntersectPoints.PointA, centre, static_cast<double>(s));
  }
  // The sweep between the arms is the furthest a kerb may be led. Beyond it the kerb stays
  // unchanged, the call returns false and the arm lacking the side is flagged: a without an entry,
  // b without an exit. Success clears the same flag.
  const double arms = Sweep(junction, a->ArmAngle, b->ArmAngle);
  if (!HasEntry(a)) {
    if (!kb->LastVertex) return false;
    const double c1 = DirectionFromCentre(junction, &a->Entry.IntersectPoints.PointA);
    const double c2 = DirectionFromCentre(junction, &kb->LastVertex->Point);
    if (Sweep(junction, c1, c2) <= arms) {
      a->CalculationFlags &= ~kCalcCrossoverSweepFailed;
      ArcToPoint(junction, b, kb, &a->Exit.IntersectPoints.PointA, s);
      return true;
    }
    a->CalculationFlags |= kCalcCrossoverSweepFailed;
    return false;
  }
  if (!ka->LastVertex) return false;
  const double c1 = DirectionFromCentre(junction, &ka->LastVertex->Point);
  const double c2 = DirectionFromCentre(junction, &b->Exit.IntersectPoints.PointA);
  if (Sweep(junction, c1, c2) <= arms) {
    b->CalculationFlags &= ~kCalcCrossoverSweepFailed;
    ArcToPoint(junction, a, ka, &b->Entry.IntersectPoints.PointA, -s);
    return true;
  }
  b->CalculationFlags |= kCalcCrossoverSweepFailed;
  return false;
}

// ---------------------------------------------------------------- yield lines

void CalculateYieldLines(Junction* junction, int32_t n) {
  // Finishes the exits after CalculateArmCrossovers, when every pair has been joined and the exit
  // kerbs no longer change.
  if (!junction) return;
  n = std::clamp(n, 0, kJunctionMaxArms);
  for (int32_t i = 0; i < n; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!arm || !arm->Exit.CalculatedLines.OuterDefinitionLine.FirstVertex) continue;
    // BuildSideCentreLine, reached through BuildArmExitLaneLines, needs the vertex number on the
    // kerb as it is now.
    ProjectPointB(&arm->Exit);
    // The exit's yield line is removed and not built again here; only its outer point is renewed.
    // With sign 0 the acos term vanishes, so that point is sought straight from the arc's centre
    // towards the roundabout's centre.
    sPLine::Drop(&arm->Exit.CalculatedLines.YieldLine);
    FindYieldOuterPoint(junction, arm, ArmDistanceICRRatio::Length(&arm->Exit.OuterRoundelRadius, junction, arm), 0,
                        &arm->Exit.IntersectPoints, &arm->Exit.CalculatedLines);
    BuildArmExitLaneLines(junction, arm);
  }
}

// Builds the line from PointA to an outer point, which comes from YieldLineAngle when that is set
// and from a search otherwise. The search stores the angle it arrives at, so a later build takes
// the first way unless the angle is reset to 0. Each path returns true; an empty YieldLine is the
// sign that none was built.
bool BuildArmYieldLine(Junction* junction, JunctionArm* arm, const sPLine* surfaceLine) {
  if (!junction || !arm) return true;
  JunctionArmIntersectPoints* p = &arm->Entry.IntersectPoints;
  JunctionArmCalculatedLines* lines = &arm->Entry.CalculatedLines;
  sPLine* yield = &lines->YieldLine;
  // Dropping comes before the entry test, so an arm that has lost its entry keeps no old line.
  sPLine::Drop(yield);
  if (!HasEntry(arm)) return true;
  const bool straight = (arm->Flags & kArmStraightYieldLine) != 0;
  // surfaceLine has an effect only here; the search below works on the outer line alone.
  if (lines->YieldLineAngle != 0.0 && YieldPointFromAngle(junction, p, lines, &p->YieldOuterETWIntersect, surfaceLine)) {
    if (straight) {
      sPLine::Add(yield, &p->PointA);
      sPLine::Add(yield, &p->YieldOuterETWIntersect);
    } else {
      ArcBetween(junction, arm, &p->PointA, &p->YieldOuterETWIntersect, yield);
    }
    return true;
  }
  const int32_t s = TrafficSign(junction);
  if (!FindYieldOuterPoint(junction, arm, ArmDistanceICRRatio::Length(&arm->Entry.OuterRoundelRadius, junction, arm),
                           s, p, lines))
    return true;
  // Of PointB and the point found, the one nearer the centre becomes the outer end.
  const sPoint* centre = &junction->Location;
  if (Distance2DSQRD(centre, &p->PointB) < Distance2DSQRD(centre, &p->YieldOuterETWIntersect))
    p->YieldOuterETWIntersect = p->PointB;
  if (straight) {
    sPLine::Add(yield, &p->PointA);
    sPLine::Add(yield, &p->YieldOuterETWIntersect);
  } else {
    ArcBetween(junction, arm, &p->PointA, &p->YieldOuterETWIntersect, yield);
    // After a crossover the arc can run past the joined kerb, so it is ended where it first meets
    // that kerb.
    sPoint crossing{};
    sPLineVertex* at = arm->CrossoverDone && yield->FirstVertex
                           ? FindPolylineIntersectionVertex(yield, &lines->OuterDefinitionLine, &crossing, true, true,
                                                            nullptr)
                           : nullptr;
    if (at) {
      p->YieldOuterETWIntersect = crossing;
      DropsPLineVerticesAfter(yield, at);
      // A bulge shapes the segment to the next vertex. That vertex has just been dropped, so the
      // old bulge would bend the new, shorter segment to the crossing.
      at->Bulge = 0.0;
      sPLine::Add(yield, &crossing);
    }
  }
  // The angle is kept without sign and capped; YieldPointFromAngle applies the turning sense
  // itself.
  lines->YieldLineAngle =
      std::min(std::fabs(modAngle(SignedAngleAtCentre(&p->YieldOuterETWIntersect, &p->PointA, centre))),
               kMaxYieldLineAngle);
  return true;
}

// Solves the triangle formed by the roundabout's centre, the PointB arc's centre and a point on
// that arc. Its sides are b, radius and x, and the law of cosines gives the angle at the arc's
// centre. The sign chooses the side of the line between the centres. The bearing from PointA to
// the solved point then selects the place on the outer line.
bool FindYieldOuterPoint(Junction* junction, JunctionArm* arm, double radius, int32_t sign,
                         JunctionArmIntersectPoints* points, JunctionArmCalculatedLines* lines) {
  // Written as a negation, the radius test rejects NaN as well as zero and negative values.
  if (!junction || !points || !lines || !lines->OuterDefinitionLine.FirstVertex || !(radius > 0.0)) return false;
  const sPoint* centre = &junction->Location;
  const sPoint* c = &points->PointBArcCentre;
  const double b = Distance2D(centre, c);
  const double outside = JunctionRoundabout::OutsideETWRadius(junction);
  const double metre = CorvaldCadEntity::_1m(junction);
  // Coinciding centres would give a division by zero below and no direction to turn from.
  if (!(b > 0.0)) return false;
  for (int32_t step = 0; step < 8; ++step) {
    // The eight steps try 1.0, 1.2 and so on up to 2.4 m beyond the outside circle.
    const double d = (1.0 + 0.2 * step) * metre;
    if (!(d < 2.5 * metre)) break;
    // With outside 20, radius 25 and b 46 in metres, the arc's circle clears the outside circle by
    // 1, so the first x is 20 + 1 + 1 = 22. The cosine is (625 + 2116 - 484) / 2300 = 0.981, an
    // angle of about 11 degrees.
    const double x = outside + std::max(0.0, b - (outside + radius)) + d;
    const double cosine = (radius * radius + b * b - x * x) / (2.0 * radius * b);
    // Sides that close no triangle lead to the next, longer x. The first triangle that does close
    // decides the outcome, even if no place on the outer line is then found.
    if (std::fabs(cosine) > 1.0) continue;
    const sPoint y = Towards(c, radius, Direction(c, centre) + std::acos(cosine) * sign);
    return FindPolylineVertexNearestBearing(&lines->OuterDefinitionLine, &points->PointA, &y,
                                            &points->YieldOuterETWIntersect, false, true);
  }
  return false;
}

// Casts a line from PointA, turned by YieldLineAngle from the direction to the centre, and takes
// where it meets the kerb. A usable surface line is tried first, with the outer line as the
// fallback. An angle of 0 means unset and returns false.
bool YieldPointFromAngle(Junction* junction, JunctionArmIntersectPoints* points, JunctionArmCalculatedLines* lines,
                         sPoint* out, const sPLine* surfaceLine) {
  if (!junction || !points || !lines || !out || lines->YieldLineAngle == 0.0) return false;
  const double outside = JunctionRoundabout::OutsideETWRadius(junction);
  const double s = junction->HostData.DrivingConvention == 2 ? -1.0 : 1.0;
  // Twice the outside radius is the circle's diameter, so the line is long enough for any chord.
  // With the centre at 180 degrees and an angle of 60, it points to 120, or to 240 under
  // convention 2.
  const sPoint q = Towards(&points->PointA, 2.0 * outside,
                           Direction(&points->PointA, &junction->Location) - std::fabs(lines->YieldLineAngle) * s);
  if (surfaceLine && sPLine::IsALine(surfaceLine)) {
    bool found = false;
    sPoint best{};
    // The surface edge runs on round the corner: most of its segments lie
    // clear of the line and are passed over without the test.
    const CrossingRanges ranges(points->PointA, q);
    for (const sPLineVertex* v = surfaceLine->FirstVertex; v && v->Next; v = v->Next) {
      if (ranges.Apart(v->Point, v->Next->Point)) continue;
      sPoint crossing{};
      if (LinesIntersectWithinLength(&v->Point, &v->Next->Point, &points->PointA, &q, &crossing) != 1) continue;
      // The surface edge can be crossed more than once; the crossing nearest PointA counts,
      // whatever the order of the segments.
      if (!found || Distance2DSQRD(&crossing, &points->PointA) < Distance2DSQRD(&best, &points->PointA)) best = crossing;
      found = true;
    }
    if (found) {
      *out = best;
      return true;
    }
  }
  return FindPolylineVertexNearestBearing(&lines->OuterDefinitionLine, &points->PointA, &q, out, false, true);
}

// ---------------------------------------------------------------- lane lines

bool BuildArmEntryLaneLines(Junction* junction, JunctionArm* arm, const sPLine* surfaceLine, EntryLinesReuse* reuse) {
  // Lays the dividers along the full approach first and then cuts them at the yield line, so
  // BuildArmYieldLine has to run before it.
  if (!junction || !arm || !HasEntry(arm)) return false;
  JunctionArmSideValues* side = &arm->Entry;
  double width = side->LaneWidth;
  const int32_t kind = (arm->Flags & kArmEntryLanesTwoSided) ? 2 : 1;
  if (arm->Flags & kArmEntryLanesFromWidth) {
    // The width between PointA and PointB is shared out: 7.3 m over 2 lanes gives 3.65 m. With no
    // lanes the set LaneWidth stays, which also avoids dividing by zero.
    const int32_t lanes = JunctionArm::EffectiveTotalEntryLanes(arm, true);
    if (lanes >= 1) width = Distance2D(&side->IntersectPoints.PointA, &side->IntersectPoints.PointB) / lanes;
  }
  const int32_t s = TrafficSign(junction);
  if (AsRoundabout(junction)) BuildSideCentreLine(junction, side, s, reuse ? &reuse->CentreLine : nullptr);
  const int32_t k = BuildLaneLines(junction, arm, side, width, side->Lanes, kind, side->RoadLaneWidth,
                                   JunctionArm::TotalApproachLanes(arm), side->FlareLaneWidth, s, surfaceLine, reuse);
  // The slot after the k dividers is where further lines may be added; the total is capped so that
  // the loop stays inside the Lanes array.
  const int32_t k2 = GetArmOuterLinePoint(junction, arm, side, k);
  const int32_t used = std::min(k + k2, kArmLanes);
  for (int32_t i = 0; i < used; ++i) {
    sPLine* line = &side->CalculatedLines.Lanes[i].LaneMarkingLine;
    if (!line->FirstVertex) continue;
    // A divider that cannot be cut at the yield line would run on into the roundabout or stop
    // short, so it is dropped whole.
    if (!CutPolylineAtCrossing(line, &side->CalculatedLines.YieldLine, true, true)) sPLine::Drop(line);
  }
  if (side->FlareLaneLength > 0.0 && used > 0) {
    sPLine* line = &side->CalculatedLines.Lanes[used - 1].LaneMarkingLine;
    sPoint taper{};
    if (line->FirstVertex && GetArmEntryExitTaperPoint(junction, arm, side, &taper)) {
      // The end is copied because the trim changes the line it belongs to. If the line cannot be
      // trimmed to the taper point, that point is added to it instead.
      const sPoint end = line->LastVertex->Point;
      if (!TrimsPLineBetweenPoints(line, &taper, &end, CorvaldCadEntity::_1mm(junction))) sPLine::Add(line, &taper);
    }
  }
  return true;
}

// Mirrors the entry with the opposite sign. It works without a surface line or reuse, and cuts the
// dividers at the straight segment from PointA to PointB, because the exit has no yield line.
bool BuildArmExitLaneLines(Junction* junction, JunctionArm* arm) {
  if (!junction || !arm || !HasExit(arm)) return false;
  JunctionArmSideValues* side = &arm->Exit;
  double width = side->LaneWidth;
  const int32_t kind = (arm->Flags & kArmExitLanesTwoSided) ? 2 : 1;
  if (arm->Flags & kArmExitLanesFromWidth) {
    const int32_t lanes = side->Lanes + side->IntersectPoints.FlareLane;
    // A single lane keeps the set LaneWidth; the measured width is shared out only from two lanes
    // up.
    if (lanes > 1) width = Distance2D(&side->IntersectPoints.PointA, &side->IntersectPoints.PointB) / lanes;
  }
  const int32_t s = TrafficSign(junction);
  if (AsRoundabout(junction)) BuildSideCentreLine(junction, side, s);
  BuildLaneLines(junction, arm, side, width, side->Lanes, kind, side->RoadLaneWidth,
                 JunctionArm::TotalDepartLanes(arm), side->FlareLaneWidth, -s, nullptr);
  for (JunctionArmLane& lane : side->CalculatedLines.Lanes) {
    sPLine* line = &lane.LaneMarkingLine;
    if (!line->FirstVertex) continue;
    if (!CutPolylineAtSegmentCrossing(line, &side->IntersectPoints.PointA, &side->IntersectPoints.PointB, true,
                                        true))
      sPLine::Drop(line);
  }
  return true;
}

// Walks along a copy of the inner line once per divider. At each base vertex the distance to the
// nearest point of the outer line is the width available, and the divider's point is set off
// across from the vertex by a share of it. Returns the number of dividers with at least one point.
// Callers cut the lines afterwards.
int32_t BuildLaneLines(Junction* junction, JunctionArm* arm, JunctionArmSideValues* side, double laneWidth,
                       int32_t lanes, int32_t kind, double roadLaneWidth, int32_t roadLanes, double flareLaneWidth,
                       int32_t sign, const sPLine* surfaceLine, EntryLinesReuse* reuse) {
  if (!junction || !arm || !side) return 0;
  JunctionArmCalculatedLines* lines = &side->CalculatedLines;
  const JunctionArmIntersectPoints* p = &side->IntersectPoints;
  // Old lines go before any early return, so a kind of 0 or a missing inner line leaves the side
  // without dividers.
  for (JunctionArmLane& lane : lines->Lanes) sPLine::Drop(&lane.LaneMarkingLine);
  if (kind <= 0 || !lines->InnerDefinitionLine.FirstVertex) return 0;
  (void)flareLaneWidth;
  // Mode 1 measures lane widths from the outer line, mode 2 from the inner. A flare lane forces
  // the inner, since the outer line moves away along the flare.
  const int32_t mode = kind == 1 && p->FlareLane > 0 ? 2 : kind;
  sPLine base;
  if (GetInnerDefinitionLine(junction, arm, side == &arm->Entry ? 0 : 1, &base) != 1) {
    sPLine::Drop(&base);
    return 0;
  }
  RoundLaneBaseLine(junction, arm, side, &base);
  const sPLine* outer = surfaceLine && sPLine::IsALine(surfaceLine) ? surfaceLine : &lines->OuterDefinitionLine;
  // Vertices on PointA's side of the line through PointBArcCentre and PointH1 count as flare; lane
  // widths change over that stretch.
  const int32_t referenceSide = SideOfLine(&p->PointBArcCentre, &p->PointH1, &p->PointA);
  const sPoint* centre = &junction->Location;
  const double firstDistance = Distance2DSQRD(centre, &lines->InnerDefinitionLine.FirstVertex->Point);
  // Three lanes need two dividers.
  const int32_t dividers = std::min(lanes - 1, kArmLanes);
  // The nearest points do not depend on the divider: each base vertex's is
  // found once, when the first divider reaches it. Those an earlier build
  // found that still hold on this outer line are taken over.
  std::vector<sPoint> nearest = reuse ? reuse->Nearest.Answers(outer, &base) : std::vector<sPoint>{};
  const size_t takenOver = nearest.size();
  // Shared by the restored and the newly built case, so that reuse raises the same warnings as a
  // full build.
  auto reportPinch = [&](int32_t v, const sPoint& pinch) {
    char16_t label[3][kWarningLabelCapacity] = {};
    FormatArmWarningLabel(arm, side == &arm->Entry ? kWarningLabelEntry : kWarningLabelExit, v, label[0],
                          kWarningLabelCapacity, label[1], kWarningLabelCapacity, label[2], kWarningLabelCapacity);
    AddWarningSymbol(&junction->Warnings, 0, kTestLanePinched, static_cast<int16_t>(arm->ArmIndex),
                     static_cast<int16_t>(v), label[0], label[1], label[2], nullptr, nullptr, nullptr, nullptr,
                     &pinch, nullptr, &junction->HostData, nullptr);
  };
  // With those, and every other value as before, the dividers are those
  // built before, and narrow where they did.
  const LaneLinesReuse::Values values{laneWidth,
                                      roadLaneWidth,
                                      lanes,
                                      kind,
                                      roadLanes,
                                      sign,
                                      p->FlareLane,
                                      *centre,
                                      lines->InnerDefinitionLine.FirstVertex->Point,
                                      p->PointA,
                                      p->PointH1,
                                      p->PointBArcCentre};
  std::vector<LaneLinesReuse::Pinch> pinches;
  int32_t kept = 0;
  if (reuse && reuse->Lines.Restore(values, &base, nearest, lines->Lanes, &pinches, &kept)) {
    for (const LaneLinesReuse::Pinch& pinch : pinches) reportPinch(pinch.Lane, pinch.At);
    sPLine::Drop(&base);
    return kept;
  }
  // Every other base vertex asks for its nearest point on the outer line:
  // the outer line is prepared for that once, when first asked.
  std::optional<sPLineNearestIndex> outerIndex;
  // Each walk starts at the first vertex and stops at the first failure, so a missing answer is
  // always the next one in sequence and push_back puts it at index `at`.
  auto nearestOf = [&](size_t at, const sPLineVertex* vertex, sPoint* cursor) {
    if (at < nearest.size()) {
      *cursor = nearest[at];
      return true;
    }
    if (!outerIndex) outerIndex.emplace(outer);
    if (MinDistanceTosPLine(*outerIndex, &vertex->Point, cursor, nullptr, nullptr, nullptr, nullptr) != 1) return false;
    nearest.push_back(*cursor);
    return true;
  };
  int32_t withPoints = 0;
  for (int32_t m = 0; m < dividers; ++m) {
    const int32_t v = m + 1;
    sPLine* divider = &lines->Lanes[m].LaneMarkingLine;
    double w = roadLaneWidth;
    double ratio = 0.0;
    bool hasRatio = false;
    double flareLength = -1.0;  // unknown
    double walked = 0.0;
    double t = firstDistance;
    bool pinched = false, reported = false;
    sPoint pinch{};
    double o = 0.0;
    int32_t appended = 0;
    size_t at = 0;
    for (const sPLineVertex* vertex = base.FirstVertex; vertex && vertex->Next; vertex = vertex->Next, ++at) {
      sPoint cursor{};
      if (!nearestOf(at, vertex, &cursor)) break;
      // The width changes evenly along the flare: from 3.0 to 4.0 m, 10 m into a flare of 40 m, it
      // is 3.25 m.
      if (flareLength > 0.0) w = roadLaneWidth + (laneWidth - roadLaneWidth) * (walked / flareLength);
      const double g = Distance2D(&vertex->Point, &cursor);
      const double h = v * w;
      const double unset = mode == 1 ? g - h : h;
      // The first point placed fixes the divider's share of the width, and later points keep that
      // share: 3.5 of 7 gives 0.5, so a width of 9 puts the divider at 4.5.
      o = hasRatio ? ratio * g : unset;
      const double across = Direction(&vertex->Point, &vertex->Next->Point) - sign * kHalfPi;
      bool place = true;
      // Room is needed for this divider's lanes and the one beyond, with 5 percent tolerance: the
      // first divider at 3.5 m needs more than 2 * 3.5 * 0.95 = 6.65 m. With a flare lane, the
      // share is then replaced by the plain lane width.
      if (g > (m + 2) * w * 0.95) {
        if (p->FlareLane > 0) o = unset;
      } else if (v >= roadLanes) {
        // A lane the road does not bring along starts only where there is room for it, so its
        // divider gets no point here and no warning.
        place = false;
      } else if (!pinched) {
        // A road lane is drawn in spite of the lack of room, with one warning per divider. This
        // position serves only if no later point is accepted; otherwise the first accepted point
        // is reported.
        pinched = true;
        pinch = Towards(&vertex->Point, o, across);
      }
      if (place) {
        const sPoint point = Towards(&vertex->Point, o, across);
        const double d = Distance2DSQRD(centre, &point);
        // Each point nearer the centre than the one before.
        if (d < t) {
          sPLine::Add(divider, &point);
          ++appended;
          t = d;
          // A zero width would give no usable share, so the divider then goes on with the plain
          // offset.
          if (appended == 1 && g > 0.0) {
            ratio = o / g;
            hasRatio = true;
          }
          if (pinched && !reported) {
            pinch = point;
            reported = true;
            reportPinch(v, pinch);
            pinches.push_back({v, pinch});
          }
        }
      }
      // The distance is added after the width has been used, so the first flare vertex still has
      // the road lane width.
      if (SideOfLine(&p->PointBArcCentre, &p->PointH1, &vertex->Point) == referenceSide) {
        if (flareLength < 0.0) {
          double length = 0.0;
          // To the base line's end, which is at PointA: the base is a copy,
          // so the inner line's own vertex there is never one of its
          // vertices and could not end the walk sooner.
          for (const sPLineVertex* u = vertex; u && u->Next; u = u->Next)
            length += Distance2D(&u->Point, &u->Next->Point);
          // A zero length would be divided by above.
          flareLength = length > 0.0 ? length : 1.0;
        }
        walked += Distance2D(&vertex->Point, &vertex->Next->Point);
      }
    }
    // The last point is replaced by one set off by o from the point before, in the direction the
    // divider already has. With more than three points, at least three remain, so `last->Previous`
    // exists.
    if (appended > 3) {
      DropsPLineLastVertex(divider);
      const sPLineVertex* last = divider->LastVertex;
      const sPoint beyond = Towards(&last->Point, o, Direction(&last->Previous->Point, &last->Point));
      sPLine::Add(divider, &beyond);
    }
    if (pinched && !reported) {
      reportPinch(v, pinch);
      pinches.push_back({v, pinch});
    }
    if (divider->FirstVertex) ++withPoints;
  }
  // Kept answers that all held stay true of the line they were found on.
  if (reuse && nearest.size() > takenOver) reuse->Nearest.Keep(outer, &base, nearest);
  // The dividers are kept before the callers cut them, so a restored set is uncut too and goes
  // through the same cuts again.
  if (reuse) reuse->Lines.Keep(values, &base, nearest, lines->Lanes, pinches, withPoints);
  sPLine::Drop(&base);
  return withPoints;
}

// Replaces the corner at the splitter's apex by an arc. Whenever it returns false, base is as it
// was given, so BuildLaneLines can carry on without looking at the result.
bool RoundLaneBaseLine(Junction* junction, JunctionArm* arm, JunctionArmSideValues* side, sPLine* base) {
  if (!arm || !side || !base) return false;
  if (arm->SplitterCalculationMode == 0) return true;
  if (!junction || !sPLine::IsALine(base)) return false;
  // Where the line turns from the arm onto the side of its splitter triangle
  // at the apex, the lanes follow a 10 m rounding of the corner instead.
  ArmSplitterConstruction construction(junction, arm, side == &arm->Entry, false);
  sPoint apex{}, basePoint{};
  if (!construction.GetTriangle(&apex, &basePoint) || !(Distance2D(&apex, &basePoint) > 0)) return false;
  const double millimetre = CorvaldCadEntity::_1mm(junction);
  const double metre = 1000 * millimetre;
  apex.z = basePoint.z = 0;
  sPoint lineEnd{};
  // The triangle's side is lengthened by 10 m past its base point, so that the fillet has room for
  // its tangent point.
  VectorEnd(&basePoint, 10 * metre, CalcAngle(&apex, &basePoint), &lineEnd);
  // The copy has two uses: undoing a failed attempt, and supplying the part of the line after the
  // fillet, which the trims remove from base.
  sPLine original;
  CopysPline(&original, base, kFile, __LINE__, false, nullptr, nullptr);
  auto restore = [&] {
    sPLine::Drop(base);
    CopysPline(base, &original, kFile, __LINE__, false, nullptr, nullptr);
    sPLine::Drop(&original);
    return false;
  };
  const double centimetre = 10 * millimetre;
  sPoint nearest{};
  // Base has to pass through the apex. If its trimmed end is 1 cm or more away in x or y, the
  // corner is not on this line and nothing is rounded.
  if (MinDistanceTosPLine(base, &apex, &nearest, nullptr, nullptr, nullptr, nullptr) != 1 ||
      !TrimPolylineAtPoint(base, &nearest, true, true) || !base->LastVertex ||
      std::fabs(base->LastVertex->x - apex.x) >= centimetre || std::fabs(base->LastVertex->y - apex.y) >= centimetre)
    return restore();
  sPoint centre{}, onBase{}, onLine{};
  if (!FilletLineAndPolyline(&apex, &lineEnd, base, 10 * metre, &centre, &onBase, &onLine, nullptr)) return restore();
  // Tangent points under 300 mm apart in both x and y mean there is hardly a corner: 200 by 100 mm
  // is left as it was, 400 by 100 mm is rounded.
  const double apart = 300 * millimetre;
  if (std::fabs(onBase.x - onLine.x) < apart && std::fabs(onBase.y - onLine.y) < apart) return restore();
  TrimPolylineAtPoint(base, &onBase, true, true);
  AppendArcVertices(&onBase, &onLine, &centre, 300 * millimetre, base, 0.0, false, 1, false, 0.0);
  // The rest of the line as it was, on from the fillet's end.
  sPLine rest;
  CopysPline(&rest, &original, kFile, __LINE__, false, nullptr, nullptr);
  TrimPolylineAtPoint(&rest, &onLine, false, true);
  for (const sPLineVertex* v = rest.FirstVertex; v; v = v->Next) {
    const sPLineVertex* last = base->LastVertex;
    // The arc already ends at or near the first of these vertices; skipping points within 1 cm
    // avoids doubled ones.
    if (last && std::fabs(last->x - v->x) < centimetre && std::fabs(last->y - v->y) < centimetre) continue;
    sPLine::Add(base, &v->Point, v->Bulge);
  }
  sPLine::Drop(&rest);
  sPLine::Drop(&original);
  return true;
}

// Pairs points of the inner line with their nearest points on the outer line and joins the
// middles. The result goes into CentreLine and, as a copy, into the junction's conflict paths.
bool BuildSideCentreLine(Junction* junction, JunctionArmSideValues* side, int32_t sign, SideCentreLineReuse* reuse) {
  if (!junction || !side) return false;
  JunctionArmCalculatedLines* lines = &side->CalculatedLines;
  sPLine::Drop(&lines->CentreLine);
  const sPLine* inner = &lines->InnerDefinitionLine;
  const sPLine* outer = &lines->OuterDefinitionLine;
  if (!inner->FirstVertex || !outer->FirstVertex) return false;
  // The conflict list is not part of what is restored, so the line is added to it here as well.
  if (reuse && reuse->Restore(junction, side)) {
    AddConflictLine(junction, &lines->CentreLine);
    return true;
  }
  // Start 2 m back from where PointB was found.
  sPLineVertex* start = sPLine::GetVertex(outer, std::max(side->IntersectPoints.PointBVertex, 0));
  // The stored vertex number may lie past the end of a line that has since been shortened; the
  // last vertex then stands in.
  if (!start) start = outer->LastVertex;
  const double back = kCentreLineBackMicrometres * CorvaldCadEntity::LengthScale(junction);
  double stepped = 0.0;
  // Whole vertices are stepped over, so the start can lie further back: segments of 0.8 m give
  // three steps and 2.4 m. The line's first vertex ends the walk at the latest.
  while (start->Previous && stepped < back) {
    stepped += Distance2D(&start->Previous->Point, &start->Point);
    start = start->Previous;
  }
  const sPoint* yieldPoint = nullptr;
  sPoint fromAngle{};
  if (lines->YieldLine.FirstVertex) {
    yieldPoint = &lines->YieldLine.FirstVertex->Point;
  } else if (lines->YieldLineAngle != 0.0 &&
             YieldPointFromAngle(junction, &side->IntersectPoints, lines, &fromAngle, nullptr)) {
    yieldPoint = &fromAngle;
  }
  if (yieldPoint) {
    sPLineVertex* near = nullptr;
    if (MinDistanceTosPLine(outer, yieldPoint, nullptr, nullptr, &near, nullptr, nullptr) == 1 && near) {
      // The start moves to the yield point's vertex only if walking on from there reaches the
      // present start, so it can move back along the line but never forward.
      bool earlier = false;
      for (const sPLineVertex* v = near; v; v = v->Next)
        if (v == start && v != near) earlier = true;
      if (earlier) start = near;
    }
  }
  sPLineVertex* innerStart = nullptr;
  if (MinDistanceTosPLine(inner, &start->Point, nullptr, nullptr, &innerStart, nullptr, nullptr) != 1 || !innerStart)
    return false;
  // Only the outer line from start onwards is searched, so a middle point cannot be drawn to the
  // part before it.
  NearestOnStretch stretch(start);
  int32_t index = 0;
  for (const sPLineVertex* v = innerStart; v; v = v->Next, ++index) {
    // Every second inner vertex is used: seven vertices give four points.
    if (index % 2) continue;
    const sPoint projected = stretch.NearestPoint(&v->Point);
    sPoint middle{};
    CalcMidPt(&v->Point, &projected, &middle);
    sPLine::Add(&lines->CentreLine, &middle);
  }
  (void)sign;
  if (reuse) reuse->Keep(junction, side);
  AddConflictLine(junction, &lines->CentreLine);
  return true;
}
