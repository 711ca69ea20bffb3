// The circulatory and roundel markings: circles about the junction centre,
// arcs between arms, spirals from the island out to an exit lane, and the
// pieces cut from the spirals where entering traffic crosses them.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_Crossovers.h"
#include "jtn/JTN_Linage.h"
#include "jtn/JTN_LinageArm.h"
#include "jtn/JTN_LinageCirculatory.h"
#include "jtn/JTN_LinageGenerate.h"
#include "jtn/JTN_Utility.h"
#include "jtn/JTN_VehiclePath.h"
#include "lib_geom.h"

namespace {

constexpr char kSource[] = "..\\jtn\\JTN_LinageCirculatory";
constexpr int32_t kCirclePoints = 360;
// Shared by the two neighbour walks and by the arm loop in BuildLinageEntryPathHatches, so that
// they agree on which arms count as present.
constexpr int32_t kSkippedArms = kArmBeingFreed | kArmExcluded | kArmNoEntry;  // 0x403
constexpr double kEntryPathAngle = 1.3962634015954636;                        // 80 degrees

double Sign(const Junction* junction) { return DrivingSideSign(junction); }

// The angle is in radians, measured from the x axis, and the height is taken from the centre.
sPoint AtRadius(const sPoint& centre, double radius, double angle) {
  return sPoint{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), centre.z};
}

double Distance(const sPoint& a, const sPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// The count is used to index CirculatoryLaneWidths, so it is held to the size of that array; a
// negative count becomes 0 and the callers then draw no lane lines.
int32_t Lanes(const JunctionRoundabout* r) { return std::clamp(r->CirculatoryLanes, 0, kCirculatoryLaneWidths); }

LinagePolyline* AddCircle(Linage* line, const sPoint& centre, double radius) {
  // A negative lateral offset can take the radius to zero or below. Written this way round, the
  // test also turns away a NaN. Callers must be ready for null.
  if (!(radius > 0)) return nullptr;
  LinagePolyline* item = AddLinagePolyline(line);
  if (item) sPLineFromCircle(&item->PLine, &centre, radius, kCirclePoints, false);
  return item;
}

JunctionArm* NextArm(Junction* junction, JunctionArm* arm) { return GetNextArm(junction, arm, kSkippedArms); }
JunctionArm* PreviousArm(const Junction* junction, const JunctionArm* arm) {
  return GetPreviousArm(junction, arm, kSkippedArms);
}

// Used where two pieces are joined: the next piece starts on the point where the last one ended,
// and the repeated vertex has to go first.
void DropLastVertex(sPLine* polyline) {
  if (polyline->LastVertex) DropVerticesFrom(polyline->LastVertex, true);
}

// The foot of the perpendicular from the point to the line through `base`
// along the angle.
sPoint Foot(const sPoint& point, const sPoint& base, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  // The signed distance from the base along the direction, so the foot may lie behind the base.
  // With base (0,0), angle 0 and point (3,4), t is 3 and the foot is (3,0).
  const double t = (point.x - base.x) * c + (point.y - base.y) * s;
  return sPoint{base.x + t * c, base.y + t * s, base.z};
}

// Flags and vertices are carried over, but not the hatch settings or the segment code. The copy is
// in no list yet, so the caller has to add it or drop it.
LinagePolyline* CopyItem(const LinagePolyline* item, int32_t extraFlags) {
  LinagePolyline* copy = NewLinagePolyline();
  if (!copy) return nullptr;
  copy->Flags = item->Flags | extraFlags;
  CopyListStructsPline(&copy->PLine, &item->PLine, kSource, __LINE__, false);
  return copy;
}

// ---------------------------------------------------------------------------
// Junction-wide kinds

LinageOutcome Roundel(Junction* junction, JunctionArm*, Linage* line) {
  const auto* r = AsRoundabout(junction);
  // A positive lateral offset widens the circle. A junction that is not a roundabout leaves the
  // line empty, and the outcome is still Kept.
  if (r) AddCircle(line, junction->Location, r->CentreIslandDiameter / 2 + line->LateralOffset);
  return LinageOutcome::Kept;
}

LinageOutcome Apron(Junction* junction, JunctionArm*, Linage* line) {
  const auto* r = AsRoundabout(junction);
  if (r) AddCircle(line, junction->Location, r->CentreIslandDiameter / 2 + r->ApronWidth + line->LateralOffset);
  return LinageOutcome::Kept;
}

LinageOutcome ApronHatch(Junction* junction, JunctionArm*, Linage* line) {
  const auto* r = AsRoundabout(junction);
  // An apron of a millimetre or less has no area worth hatching.
  if (!r || !(r->ApronWidth > CorvaldCadEntity::_1mm(junction))) return LinageOutcome::Kept;
  LinagePolyline* ring =
      AddCircle(line, junction->Location, r->CentreIslandDiameter / 2 + r->ApronWidth + line->LateralOffset);
  if (!ring) return LinageOutcome::Kept;
  ring->PLine.Closed = 1;
  // Without a usable hatch element the ring stays as a plain outline, as the flag is set for a
  // positive element alone.
  const int32_t element = GetLinageHatchElement(203);
  if (element > 0) ring->Flags |= kLinagePieceHatched;
  ring->HatchStyle = element;
  ring->HatchShadeFactor = 0.5;
  // The angular offset turns the hatch pattern here; it does not move anything around the junction
  // centre.
  ring->HatchOffsetAngle = line->AngularOffset;
  // The island edge is added as a second circle and marked as a hole, which keeps the hatch to the
  // band between the two. With an island radius of zero or less there is no hole and the whole
  // disc is the area.
  if (LinagePolyline* hole = AddCircle(line, junction->Location, r->CentreIslandDiameter / 2 + line->LateralOffset))
    hole->Flags |= kLinagePieceHole;
  return LinageOutcome::Kept;
}

LinageOutcome ConcentricFull(Junction* junction, JunctionArm*, Linage* line) {
  const auto* r = AsRoundabout(junction);
  if (!r || Lanes(r) < 2) return LinageOutcome::Kept;
  // Boundary 0 is the inner edge of the first lane, so the lines between lanes start at 1: three
  // lanes give rings at 1 and 2.
  for (int32_t k = 1; k < Lanes(r); ++k) {
    LinagePolyline* ring = AddCircle(line, junction->Location, CirculatoryLaneRadius(r, k) + line->LateralOffset);
    // Open by a millimetre, so that the ring is never taken for a closed
    // outline.
    if (ring && ring->PLine.LastVertex) ring->PLine.LastVertex->x += CorvaldCadEntity::_1mm(junction);
  }
  return LinageOutcome::Kept;
}

// ---------------------------------------------------------------------------
// Per-arm circulatory kinds

LinageOutcome CirculatoryNearside(Junction* junction, JunctionArm* arm, Linage* line) {
  // The marking follows the outer edge from this arm's entry round to the next arm's exit, built
  // as two polylines that are joined into one.
  JunctionArm* next = NextArm(junction, arm);
  if (!next) return LinageOutcome::Kept;
  const double s = Sign(junction), lat = line->LateralOffset;
  LinagePolyline* entry = NewLinagePolyline();
  LinagePolyline* exit = NewLinagePolyline();
  if (!entry || !exit) {
    DropLinagePolyline(entry);
    DropLinagePolyline(exit);
    return LinageOutcome::Kept;
  }
  const JunctionArmCalculatedLines& in = arm->Entry.CalculatedLines;
  const JunctionArmCalculatedLines& out = next->Exit.CalculatedLines;
  bool ok = sPLine::IsALine(&in.OuterDefinitionLine) && sPLine::IsALine(&out.OuterDefinitionLine);
  if (ok) {
    // The offset has opposite signs on the entry and the exit line, and both signs change with the
    // driving side. A zero offset takes a plain copy instead.
    if (lat != 0) CreateOffsetsPline(&entry->PLine, &in.OuterDefinitionLine, -s * lat, true, false, false);
    else CopyListStructsPline(&entry->PLine, &in.OuterDefinitionLine, kSource, __LINE__, false);
    if (lat != 0) CreateOffsetsPline(&exit->PLine, &out.OuterDefinitionLine, s * lat, true, false, false);
    else CopyListStructsPline(&exit->PLine, &out.OuterDefinitionLine, kSource, __LINE__, false);
    // Offsetting can use up a short line, so both results are tested again before they are trimmed
    // and joined.
    ok = sPLine::IsALine(&entry->PLine) && sPLine::IsALine(&exit->PLine);
  }
  if (ok) {
    const sPLine* yield = sPLine::IsEmpty(&in.YieldLine) ? nullptr : &in.YieldLine;
    TrimPolylineAtLineOrPoint(&entry->PLine, yield, 0, false, &arm->Entry.IntersectPoints.PointB);
    DropLastVertex(&exit->PLine);
    TrimPolylineAtLineOrPoint(&exit->PLine, nullptr, 0, false, &next->Exit.IntersectPoints.PointB);
    AppendPolylineVertices(&entry->PLine, &exit->PLine, false);
    if (s > 0) entry->Flags |= kLinagePieceSide;
    AddToLList(entry, &line->Polylines);
    // The list owns the joined polyline from here on. Clearing the pointer keeps the shared
    // clean-up below from dropping it, while the exit part was just a source of vertices and is
    // dropped in any case.
    entry = nullptr;
  }
  DropLinagePolyline(entry);
  DropLinagePolyline(exit);
  return LinageOutcome::Kept;
}

LinageOutcome CirculatorySplitter(Junction* junction, JunctionArm* arm, Linage* line) {
  // The offset is subtracted, so a positive value moves this arc inwards, the reverse of the
  // circles about the island.
  const double r = JunctionRoundabout::OutsideETWRadius(junction) - line->LateralOffset;
  if (!(r > 0)) return LinageOutcome::Kept;
  const sPoint& c = junction->Location;
  const double s = Sign(junction), lon = line->LongitudinalOffset;
  const double a = CalcAngle(&c, &arm->Exit.IntersectPoints.PointA);
  const double b = CalcAngle(&c, &arm->Entry.IntersectPoints.PointA);
  // Pulled in so far that the two ends pass each other: nothing is left.
  if (lon > 0 && 2 * lon / r >= std::fabs(AngleDifference(a, b))) return LinageOutcome::Kept;
  // Dividing the longitudinal offset by the radius turns a length along the arc into an angle. At
  // radius 20 an offset of 2 pulls each end in by 0.1 radians, so arms 0.2 radians apart or less
  // would have got no arc above. A negative offset lengthens the arc.
  const sPoint start = AtRadius(c, r, a + s * lon / r);
  const sPoint end = AtRadius(c, r, b - s * lon / r);
  if (LinagePolyline* item = AddLinagePolyline(line))
    AppendArcAroundCentre(item, &start, &end, &c, 0, JunctionLength300mm(junction));
  return LinageOutcome::Kept;
}

// Arcs of the same length (that of the first ring's arc of the angle) on
// every lane boundary, centred on the direction h.
void ConcentricArcs(Junction* junction, Linage* line, double h) {
  const auto* r = AsRoundabout(junction);
  if (!r || Lanes(r) < 2 || line->AngularOffset == 0) return;
  const double s = Sign(junction);
  const double c = CirculatoryLaneRadius(r, 0) + line->LateralOffset;
  // The radius in brackets is that of the first lane boundary, so the angular offset is exact on
  // that ring and its arc length is then reused further out.
  const double length = (c + r->CirculatoryLaneWidths[0]) * std::fabs(line->AngularOffset);
  double l = c;
  for (int32_t k = 1; k < Lanes(r); ++k) {
    // The radius is added up before the test below, so that a skipped ring does not shift the ones
    // outside it.
    l += r->CirculatoryLaneWidths[k - 1];
    if (!(l > 0)) continue;
    // Half the angle that gives the common length at this radius. With c = 12, lanes of 4 and an
    // angular offset of 0.5 the length is 8: the ring at 16 gets 0.25 to either side, the ring at
    // 20 gets 0.2.
    const double o = s * length / (2 * l);
    const sPoint from = AtRadius(junction->Location, l, h - o);
    const sPoint to = AtRadius(junction->Location, l, h + o);
    if (LinagePolyline* item = AddLinagePolyline(line))
      AppendArcAroundCentre(item, &from, &to, &junction->Location, -s, JunctionLength300mm(junction));
  }
}

sPoint Midpoint(const sPoint& a, const sPoint& b) { return sPoint{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }

LinageOutcome ConcentricSplitter(Junction* junction, JunctionArm* arm, Linage* line) {
  // The direction is taken through the midpoint of the two points instead of averaging their
  // angles, which goes wrong where angles wrap: 350 and 10 degrees would average to 180.
  const sPoint m = Midpoint(arm->Entry.IntersectPoints.PointA, arm->Exit.IntersectPoints.PointA);
  ConcentricArcs(junction, line, CalcAngle(&junction->Location, &m));
  return LinageOutcome::Kept;
}

LinageOutcome ConcentricBetweenArms(Junction* junction, JunctionArm* arm, Linage* line) {
  JunctionArm* next = NextArm(junction, arm);
  if (!next) return LinageOutcome::Kept;
  // As for the splitter, but centred on the gap between this arm's entry and the next arm's exit.
  const sPoint m = Midpoint(arm->Entry.IntersectPoints.PointA, next->Exit.IntersectPoints.PointA);
  ConcentricArcs(junction, line, CalcAngle(&junction->Location, &m));
  return LinageOutcome::Kept;
}

// Takes the first vertex of the intersection list, which is owned here and released before
// returning. Without a crossing the output point is left as it was.
bool FirstCircleCrossing(const sPLine* polyline, const sPoint& centre, double radius, sPoint* at) {
  sPLine found;
  IntersectsPLineAndCircle(&found, polyline, &centre, radius, nullptr, nullptr);
  const bool any = found.FirstVertex != nullptr;
  if (any) *at = found.FirstVertex->Point;
  DropsPLineVertexList(&found);
  return any;
}

LinageOutcome ConcentricTapered(Junction* junction, JunctionArm* arm, Linage* line) {
  const auto* r = AsRoundabout(junction);
  if (!r || Lanes(r) < 2) return LinageOutcome::Kept;
  const double outside = JunctionRoundabout::OutsideETWRadius(junction);
  for (int32_t k = 1; k < Lanes(r); ++k) {
    const double e = CirculatoryLaneRadius(r, k) + line->LateralOffset;
    // A ring at or beyond the outside edge would lie off the carriageway, so it is passed over.
    if (!(e < outside) || !(e > 0)) continue;
    sPoint a{}, b{};
    // The arc runs between the inner lines of the entry and the exit, so its length differs from
    // ring to ring. If either line misses the ring, that ring alone is left out.
    if (!FirstCircleCrossing(&arm->Entry.CalculatedLines.InnerDefinitionLine, junction->Location, e, &a) ||
        !FirstCircleCrossing(&arm->Exit.CalculatedLines.InnerDefinitionLine, junction->Location, e, &b))
      continue;
    if (LinagePolyline* item = AddLinagePolyline(line))
      AppendArcAroundCentre(item, &a, &b, &junction->Location, Sign(junction), JunctionLength300mm(junction));
  }
  return LinageOutcome::Kept;
}

// The lane line of an exit that a spiral ends on: with lanes on both sides
// of the carriageway counted from the far side.
int32_t ExitLaneIndex(const Junction* junction, const JunctionArm* arm, int32_t i) {
  if (!(arm->Flags & kArmExitLanesTwoSided)) return i;
  return JunctionArm::EffectiveTotalExitLanes(arm, junction, true) - (i + 2);
}

LinageOutcome SpiralExitTails(Junction* junction, JunctionArm* arm, Linage* line) {
  const auto* r = AsRoundabout(junction);
  if (!r || Lanes(r) < 2) return LinageOutcome::Kept;
  line->Flags |= kLinageKeepHiddenCopies;
  const double s = Sign(junction), chord = JunctionLength300mm(junction);
  const int32_t exitLanes = JunctionArm::EffectiveTotalExitLanes(arm, junction, true);
  const int32_t n = std::min(Lanes(r), exitLanes);
  // There is one line fewer than there are lanes, and the smaller of the circulatory and exit lane
  // counts decides: three circulating lanes and two exit lanes give one tail.
  for (int32_t i = 0; i + 1 < n; ++i) {
    const int32_t f = ExitLaneIndex(junction, arm, i);
    if (f < 0 || f >= kArmLanes) continue;
    const sPLine& lane = arm->Exit.CalculatedLines.Lanes[f].LaneMarkingLine;
    if (!sPLine::IsALine(&lane)) continue;
    const sPoint last = lane.LastVertex->Point;
    const double t = CalcAngle(&last, &lane.LastVertex->Previous->Point) - s * line->TangentialOffset;
    // The radius through the foot is at right angles to the exit lane line, so at that angle the
    // circle runs parallel to the lane. Ending the arc there lets the link into the exit start
    // without a kink.
    const sPoint foot = Foot(junction->Location, last, t);
    // Counted from the outside in: with three lanes, tail 0 lies on boundary 2 and tail 1 on
    // boundary 1.
    const double radius = CirculatoryLaneRadius(r, Lanes(r) - i - 1);
    const sPoint end = AtRadius(junction->Location, radius, CalcAngle(&junction->Location, &foot));
    // The spiral starts at the first arm back whose exit has lanes enough.
    const JunctionArm* from = nullptr;
    const JunctionArm* walk = arm;
    for (int32_t k = 0; k < kJunctionMaxArms; ++k) {
      walk = PreviousArm(junction, walk);
      if (!walk) break;
      // Coming back to the arm itself means that no other arm has enough exit lanes, and the tail
      // then goes round from its own exit. The loop count bounds the walk should it never return.
      if (walk == arm || JunctionArm::EffectiveTotalExitLanes(walk, junction, true) > i + 1) {
        from = walk;
        break;
      }
    }
    if (!from) continue;
    const sPoint start = AtRadius(junction->Location, radius,
                                  CalcAngle(&junction->Location, &from->Exit.IntersectPoints.PointA) - s * line->AngularOffset);
    LinagePolyline* item = NewLinagePolyline();
    if (!item) continue;
    AppendArcAroundCentre(item, &start, &end, &junction->Location, -s, chord);
    // The fitted link begins at the same end point, so the arc's copy is removed first. The
    // leaving direction is then read from the last remaining arc segment.
    DropLastVertex(&item->PLine);
    const double leaving = GetPolylineEndDirection(&item->PLine, false);
    const double ratio = 0.55;
    FitSplineThroughPoints(&item->PLine, CorvaldCadEntity::LengthScale(junction), chord, &end, leaving, &last, t, &ratio,
                           nullptr, nullptr);
    DropLastVertex(&item->PLine);
    if (!sPLine::IsALine(&item->PLine)) {
      DropLinagePolyline(item);
      continue;
    }
    // The hidden copy is made before the tail flag is set, so Tail does not pick it up. It keeps
    // the whole shape when the visible tail is cut later.
    if (LinagePolyline* hidden = CopyItem(item, kLinagePieceHidden)) AddToLList(hidden, &line->Polylines);
    item->Flags |= kLinagePieceSpiralTail;
    AddToLList(item, &line->Polylines);
  }
  return LinageOutcome::Kept;
}

LinageOutcome SpiralFull(Junction* junction, JunctionArm* arm, Linage* line) {
  const auto* r = AsRoundabout(junction);
  if (!r || Lanes(r) < 2) return LinageOutcome::Kept;
  line->Flags |= kLinageKeepHiddenCopies;
  const double s = Sign(junction), chord = JunctionLength300mm(junction);
  const int32_t exitLanes = JunctionArm::EffectiveTotalExitLanes(arm, junction, true);
  int32_t h = 0;
  sPoint p{};
  double t = 0;
  // With fewer than two exit lanes there is no lane line to end on, so the spiral ends at the
  // exit's PointA, in the direction of the exit's inner line nearest to it.
  if (exitLanes < 2) {
    p = arm->Exit.IntersectPoints.PointA;
    sPoint closest{};
    double distance = 0, tangent = 0;
    if (MinDistanceTosPLine(&arm->Exit.CalculatedLines.InnerDefinitionLine, &p, &closest, &distance, nullptr, nullptr,
                            &tangent) != 1)
      return LinageOutcome::Kept;
    t = tangent - s * line->TangentialOffset;
  } else {
    h = (arm->Flags & kArmExitLanesTwoSided) ? exitLanes - 2 : 0;
    if (h < 0 || h >= kArmLanes) return LinageOutcome::Kept;
    const sPLine& lane = arm->Exit.CalculatedLines.Lanes[h].LaneMarkingLine;
    if (!sPLine::IsALine(&lane)) return LinageOutcome::Kept;
    p = lane.LastVertex->Point;
    t = GetPolylineEndDirection(&lane, false) - s * line->TangentialOffset;
  }
  // The exit line's direction is turned round by half a circle; the link below arrives at P along
  // this reversed direction.
  const double b = t + std::numbers::pi;
  const int32_t outerLanes = Lanes(r) - h - 1;
  if (outerLanes < 0) return LinageOutcome::Kept;
  const sPoint m = Midpoint(arm->Entry.IntersectPoints.PointA, arm->Exit.IntersectPoints.PointA);
  // Points from the arm through the centre to the far side. With the arm at (30,0) and the centre
  // at the origin the angle is pi, so for h = 0 and no angular offset the spiral starts directly
  // opposite the arm. Each step of h adds a quarter turn.
  const double d = CalcAngle(&m, &junction->Location);
  const sPoint start = AtRadius(junction->Location, CirculatoryLaneRadius(r, 0),
                                d + h * std::numbers::pi / 2 - s * line->AngularOffset);
  const sPoint foot = Foot(junction->Location, p, b);
  const sPoint end =
      AtRadius(junction->Location, CirculatoryLaneRadius(r, outerLanes), CalcAngle(&junction->Location, &foot));
  LinagePolyline* item = NewLinagePolyline();
  if (!item) return LinageOutcome::Kept;
  // Unlike in SpiralExitTails, the two ends can lie at different radii: the start is on the inner
  // edge of the first lane, the end on the boundary chosen above.
  AppendArcAroundCentre(item, &start, &end, &junction->Location, -s, chord);
  DropLastVertex(&item->PLine);
  const double ratio = 0.5;
  FitSplineThroughPoints(&item->PLine, CorvaldCadEntity::LengthScale(junction), chord, &end,
                         GetPolylineEndDirection(&item->PLine, false), &p, b, &ratio, nullptr, nullptr);
  // The link ends on P; P is added only where no link could be made (E and P
  // closer than a step), for a repeated last vertex would leave the spiral
  // without an end direction.
  if (!item->PLine.LastVertex || Distance(item->PLine.LastVertex->Point, p) > 0) sPLine::Add(&item->PLine, &p);
  if (!sPLine::IsALine(&item->PLine)) {
    DropLinagePolyline(item);
    return LinageOutcome::Kept;
  }
  item->Flags |= kLinagePieceSpiralTail;
  AddToLList(item, &line->Polylines);
  // This copy is taken after the flag is set and so counts as a tail too. Tail returns the first
  // flagged item in the list, so the order of these two additions matters.
  if (LinagePolyline* hidden = CopyItem(item, kLinagePieceHidden)) AddToLList(hidden, &line->Polylines);
  return LinageOutcome::Kept;
}

// ---------------------------------------------------------------------------
// Pieces of the spiral tails

LinagePolyline* Tail(Linage* line) {
  // A line from SpiralExitTails can hold several tails; the cutting functions work on the first
  // one found here.
  for (void* p = line->Polylines.Head; p; p = HeaderOf(p)->Next)
    if (static_cast<LinagePolyline*>(p)->Flags & kLinagePieceSpiralTail) return static_cast<LinagePolyline*>(p);
  return nullptr;
}

double SideOf(const sPoint& point, const sPoint& from, const sPoint& to) {
  // The result is 1 when the point is to the left of the direction of travel: from (0,0) to (1,0),
  // the point (0,1) gives 1. A point exactly on the line gives 0.
  const double cross = (to.x - from.x) * (point.y - from.y) - (to.y - from.y) * (point.x - from.x);
  return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

// Walking back from the end, the later vertex of the first segment on whose
// line the point lies on the other side than the polyline's first vertex.
bool FindSideChange(const sPLine* polyline, const sPoint& point, sPoint* at) {
  if (!sPLine::IsALine(polyline)) return false;
  const sPLineVertex* last = polyline->LastVertex;
  const double s0 = SideOf(polyline->FirstVertex->Point, last->Point, last->Previous->Point);
  for (const sPLineVertex* k = last; k && k->Previous; k = k->Previous) {
    // A point exactly on a segment's line also counts as a change when the first vertex is off the
    // last segment's line, since 0 differs from either side.
    if (SideOf(point, k->Point, k->Previous->Point) != s0) {
      *at = k->Point;
      return true;
    }
  }
  return false;
}

// The part of the polyline from the point to its end (or from its start to
// the point).
LinagePolyline* PieceOf(const LinagePolyline* tail, const sPoint& at, bool keepStart, int32_t flags, int32_t code) {
  LinagePolyline* piece = NewLinagePolyline();
  if (!piece) return nullptr;
  CopyListStructsPline(&piece->PLine, &tail->PLine, kSource, __LINE__, false);
  TrimPolylineAtPoint(&piece->PLine, &at, keepStart, true);
  // The flags replace those of the tail instead of adding to them. A piece therefore never carries
  // the tail flag, and Tail goes on finding the original.
  piece->Flags = flags;
  piece->SegmentCode = code;
  // A cut at the very end leaves no line; the caller gets null and has nothing to clean up.
  if (!sPLine::IsALine(&piece->PLine)) {
    DropLinagePolyline(piece);
    return nullptr;
  }
  return piece;
}

// The line at which an arm's entering traffic meets the apron circle: the
// entry's inner line when it ends within the circle, else the tangent from
// the yield point; K is where it ends.
bool EntryCutLine(const Junction* junction, const JunctionArm* arm, double radius, sPLine* cut, sPoint* k) {
  const sPLine& inner = arm->Entry.CalculatedLines.InnerDefinitionLine;
  const sPoint& c = junction->Location;
  // On success the caller owns the vertices in the cut line and must drop them. On failure nothing
  // has been added, so callers can leave straight away.
  if (inner.LastVertex && Distance(inner.LastVertex->Point, c) <= radius) {
    CopyListStructsPline(cut, &inner, kSource, __LINE__, false);
    *k = inner.LastVertex->Point;
    return true;
  }
  sPoint first{}, second{};
  const sPoint& a = arm->Entry.IntersectPoints.PointA;
  // A circle has two tangents from an outside point; the driving side decides which of them the
  // entering traffic follows.
  if (!TangentPointsToCircle(&c, radius, &a, &first, &second)) return false;
  *k = Sign(junction) > 0 ? second : first;
  sPLine::Add(cut, &a);
  sPLine::Add(cut, k);
  return true;
}

bool FirstCrossing(const sPLine* polyline, const sPLine* other, sPoint* at) {
  sPLine found;
  Intersect2sPLines(&found, polyline, other, nullptr, nullptr, false, nullptr, nullptr, false, 0);
  const bool any = found.FirstVertex != nullptr;
  if (any) *at = found.FirstVertex->Point;
  DropsPLineVertexList(&found);
  return any;
}

}  // namespace

double CirculatoryLaneRadius(const JunctionRoundabout* r, int32_t k) {
  if (!r) return 0;
  // With an island of diameter 20, an apron of 2, an inside offset of 0.5 and lanes of 4, k = 0
  // gives 12.5, k = 1 gives 16.5 and k = 2 gives 20.5. An index past the end of the widths array
  // adds no more, and one below 1 gives the inner edge.
  double radius = r->CentreIslandDiameter / 2 + r->ApronWidth + r->InsideLaneOffset;
  for (int32_t i = 0; i < std::min(k, kCirculatoryLaneWidths); ++i) radius += r->CirculatoryLaneWidths[i];
  return radius;
}

// Splits the spiral where traffic from the previous arm crosses it. From start to end the result
// is the shortened tail up to x, the entry path from x to g with code 121, and an ordinary end
// piece after g. The tail must already have been built, and it is trimmed in place.
bool CutLinageEntryPath(Junction* junction, Linage* line) {
  const auto* r = AsRoundabout(junction);
  JunctionArm* arm = line ? line->Arm : nullptr;
  LinagePolyline* tail = line ? Tail(line) : nullptr;
  if (!r || !arm || !tail || !sPLine::IsALine(&tail->PLine)) return false;
  const JunctionArm* previous = PreviousArm(junction, arm);
  if (!previous) return false;
  const sPoint& c = junction->Location;
  const double a = CalcAngle(&c, &previous->Entry.IntersectPoints.PointA);
  // The path runs to the end of the spiral unless the exit has several lanes and the spiral
  // crosses the outside edge; it then stops at that edge.
  sPoint g = tail->PLine.LastVertex->Point;
  sPoint crossing{};
  if (JunctionArm::EffectiveTotalExitLanes(arm, junction, true) > 1 &&
      FirstCircleCrossing(&tail->PLine, c, JunctionRoundabout::OutsideETWRadius(junction), &crossing))
    g = crossing;
  // An end point 80 degrees or more from the previous entry is too far round. The lane lines of
  // that entry are then tried for a nearer one, and the cut is given up if none lies within the
  // angle.
  if (std::fabs(AngleDifference(a, CalcAngle(&c, &g))) >= kEntryPathAngle) {
    bool accepted = false;
    const int32_t lanes = JunctionArm::EffectiveTotalEntryLanes(previous, true);
    // Lanes are separated by one line fewer, so the highest line index is lanes - 2. An entry with
    // a single lane starts at -1 and finds no candidate.
    for (int32_t i = std::min(lanes - 2, kArmLanes - 1); i >= 0 && !accepted; --i) {
      const sPLine& lane = previous->Entry.CalculatedLines.Lanes[i].LaneMarkingLine;
      sPoint candidate{};
      if (!lane.LastVertex || !FindSideChange(&tail->PLine, lane.LastVertex->Point, &candidate)) continue;
      if (std::fabs(AngleDifference(a, CalcAngle(&c, &candidate))) < kEntryPathAngle) {
        g = candidate;
        accepted = true;
      }
    }
    if (!accepted) return false;
  }
  sPLine cut;
  sPoint k{};
  const double h = r->CentreIslandDiameter / 2 + r->ApronWidth;
  if (!EntryCutLine(junction, previous, h, &cut, &k)) return false;
  sPoint x{};
  const bool crosses = FirstCrossing(&tail->PLine, &cut, &x);
  DropsPLineVertexList(&cut);
  if (!crosses) return false;
  // A remainder of 300 mm or less is not split off; it stays in the entry path.
  if (Distance(g, tail->PLine.LastVertex->Point) > JunctionLength300mm(junction)) {
    if (LinagePolyline* end = PieceOf(tail, g, false, 0, 0)) AddToLList(end, &line->Polylines);
    // The tail has to be shortened to g before the path is copied from it, or the path would run
    // on to the old end and overlap the end piece.
    TrimPolylineAtPoint(&tail->PLine, &g, true, true);
  }
  LinagePolyline* path = PieceOf(tail, x, false, kLinagePieceSubTypeOverride, 121);
  if (!path) return false;
  AddToLList(path, &line->Polylines);
  TrimPolylineAtPoint(&tail->PLine, &x, true, true);
  return true;
}

// Takes the first stretch of the spiral, where it leaves the inner edge, as a separate piece with
// code 123; the tail then starts where that piece ends.
bool CutLinageLaneTransition(Junction* junction, Linage* line) {
  const auto* r = AsRoundabout(junction);
  LinagePolyline* tail = line ? Tail(line) : nullptr;
  if (!r || !tail || !sPLine::IsALine(&tail->PLine)) return false;
  // Three quarters of the first lane's width out from the apron: with an island of diameter 20, an
  // apron of 2 and a lane of 4 the cut is at radius 15.
  const double radius = r->CentreIslandDiameter / 2 + r->ApronWidth + 0.75 * r->CirculatoryLaneWidths[0];
  sPoint x{};
  if (!FirstCircleCrossing(&tail->PLine, junction->Location, radius, &x)) return false;
  LinagePolyline* piece = PieceOf(tail, x, true, kLinagePieceSubTypeOverride, 123);
  if (!piece) return false;
  // The point is set by BuildLinageEntryPathHatches, which must run first to have an effect here.
  // The piece then starts at that point, and the stretch before it, already the edge of the hatch,
  // is in neither part. If the point is not before the cut, the tail is left whole.
  if (line->TransitionPointSet) {
    const double at = DistanceAlongPolylineToPoint(&tail->PLine, &line->TransitionPoint);
    const double to = DistanceAlongPolylineToPoint(&tail->PLine, &x);
    if (!(at < to)) {
      DropLinagePolyline(piece);
      return false;
    }
    TrimPolylineAtPoint(&piece->PLine, &line->TransitionPoint, false, true);
  }
  AddToLList(piece, &line->Polylines);
  TrimPolylineAtPoint(&tail->PLine, &x, false, true);
  return true;
}

// Pairs full spirals with the entries that cross them near the apron, then hatches the area
// between spiral, entry curve and apron. The pairing is finished for all arms before anything is
// drawn, because a later arm can take a spiral from an earlier one.
void BuildLinageEntryPathHatches(Junction* junction) {
  const auto* r = AsRoundabout(junction);
  if (!r) return;
  // Taken is the squared distance from the centre of the best crossing so far, and Owner the index
  // in `arms` of the arm that made it; -1 means none.
  struct TailRef {
    Linage* Line;
    LinagePolyline* Tail;
    double Taken;
    int32_t Owner;
  };
  std::vector<TailRef> tails;
  for (void* item = junction->Linage.Lines.Head; item; item = HeaderOf(item)->Next) {
    auto* line = static_cast<Linage*>(item);
    if (line->Type != 204 || line->SubType != 107 || !(line->Options & kLinageEntryPathHatch) ||
        !(line->Flags & kLinageVisible) || !line->Arm || !(line->Arm->Flags2 & kArmMarkingsShown))
      continue;
    if (LinagePolyline* tail = Tail(line)) tails.push_back({line, tail, HUGE_VAL, -1});
    if (static_cast<int32_t>(tails.size()) >= kLinageMaxEntryPathHatches) break;
  }
  if (tails.empty()) return;
  const sPoint& c = junction->Location;
  const double ra = r->CentreIslandDiameter / 2 + r->ApronWidth;
  // A squared radius, to match the squared distances below. Crossings within a tenth of a lane of
  // the apron are ignored: with an apron radius of 12 and a lane of 4 the limit is 12.4 squared,
  // or 153.76.
  const double floor = (r->CirculatoryLaneWidths[0] / 10 + ra) * (r->CirculatoryLaneWidths[0] / 10 + ra);
  struct ArmCut {
    JunctionArm* Arm = nullptr;
    sPoint K{};
    sPoint U{};
    double Kept = HUGE_VAL;
    int32_t Tail = -1;
  };
  std::vector<ArmCut> arms;
  const int32_t count = std::min(GetArmCount(junction), kJunctionMaxArms);
  for (int32_t i = 0; i < count; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!arm || (arm->Flags & kSkippedArms)) continue;
    ArmCut cut;
    cut.Arm = arm;
    sPLine line;
    if (!EntryCutLine(junction, arm, ra, &line, &cut.K)) continue;
    for (size_t t = 0; t < tails.size(); ++t) {
      sPLine found;
      Intersect2sPLines(&found, &tails[t].Tail->PLine, &line, nullptr, nullptr, false, nullptr, nullptr, false, 0);
      for (const sPLineVertex* v = found.FirstVertex; v; v = v->Next) {
        const double dx = v->x - c.x, dy = v->y - c.y, d = dx * dx + dy * dy;
        // A crossing has to be at least as near as this arm's best and nearer than the best on
        // that spiral. An arm that loses its spiral to a later one does not look for another.
        if (d > floor && d <= cut.Kept && d < tails[t].Taken) {
          cut.Kept = d;
          cut.U = v->Point;
          cut.Tail = static_cast<int32_t>(t);
          tails[t].Taken = d;
          // This is the index the arm will get when it is added below, so nothing may skip that
          // addition once a spiral has been claimed. Arms without a cut line are not added, so
          // these are not indices into ArmTable.
          tails[t].Owner = static_cast<int32_t>(arms.size());
        }
      }
      DropsPLineVertexList(&found);
    }
    DropsPLineVertexList(&line);
    arms.push_back(cut);
  }
  const double chord = JunctionLength300mm(junction), s = Sign(junction);
  for (size_t i = 0; i < arms.size(); ++i) {
    const ArmCut& cut = arms[i];
    // Drops arms that found no crossing and arms whose spiral was claimed by another afterwards.
    if (cut.Tail < 0 || tails[static_cast<size_t>(cut.Tail)].Owner != static_cast<int32_t>(i)) continue;
    TailRef& tail = tails[static_cast<size_t>(cut.Tail)];
    tail.Line->TransitionPoint = cut.U;
    tail.Line->TransitionPointSet = 1;
    LinagePolyline* item = PieceOf(tail.Tail, cut.U, true, 0, 0);
    if (!item) continue;
    DropLastVertex(&item->PLine);  // the crossing itself is not kept
    // The entry line may end inside the apron circle, so its end is moved out along its radius
    // onto the circle before the outline is drawn.
    const sPoint k = AtRadius(c, ra, CalcAngle(&c, &cut.K));
    // The outline runs along the spiral to the crossing, along the entry's own curve to the apron,
    // and back round the junction centre to the start of the spiral.
    AppendArcAroundCentre(item, &cut.U, &k, &cut.Arm->Entry.IntersectPoints.PointAArcCentre, s, chord);
    if (item->PLine.FirstVertex) {
      const sPoint first = item->PLine.FirstVertex->Point;
      AppendArcAroundCentre(item, &k, &first, &c, s, chord);
    }
    item->PLine.Closed = 1;
    const int32_t element = GetLinageHatchElement(204);
    if (element > 0) item->Flags |= kLinagePieceHatched;
    item->HatchStyle = element;
    item->HatchShadeFactor = 0.5;
    AddToLList(item, &tail.Line->Polylines);
  }
}

LinageGenerator FindCirculatoryKindGenerator(int32_t type) {
  if (type == 205) return CirculatoryNearside;
  if (type == 206) return CirculatorySplitter;
  return nullptr;
}

// Subtype 101 is not here because its rings are drawn once for the junction;
// FindRoundelKindGenerator returns it. An unknown subtype gives null.
LinageGenerator FindCirculatoryLaneGenerator(int32_t subType) {
  switch (subType) {
    case 102: return ConcentricSplitter;
    case 103: return ConcentricTapered;
    case 104: return ConcentricBetweenArms;
    case 105: return SpiralExitTails;
    case 107: return SpiralFull;
    default: return nullptr;
  }
}

// The generators returned here ignore the arm they are passed, unlike those of the two functions
// above.
LinageGenerator FindRoundelKindGenerator(int32_t type, int32_t subType) {
  if (type == 201) return Roundel;
  if (type == 202) return Apron;
  if (type == 203) return ApronHatch;
  if (type == 204 && subType == 101) return ConcentricFull;
  return nullptr;
}
