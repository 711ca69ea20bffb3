// The road surface of a junction.
#include "jtn/JTN_RoadSurface.h"

#include <algorithm>
#include <cmath>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "db/DB_JunctionRecords.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_PolylineLevels.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_CallRecord.h"
#include "jtn/JTN_Utility.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "lib_geom.h"

namespace {

// Builds the lines that carry a roundabout's road surface and works out the levels on them. For
// each entry arm followed by an exit arm, the builder runs an alignment in along the one, across
// the gap by one of three routes, and out along the other. It then samples the ground and levels
// the pairs. The edge getters join an arm's entry edge to the next exit's edge, or use the
// slip-lane line. Roundel levels come from one function that steps outwards from the centre
// through bands of cross slope, and the alignments and point queries share it.
constexpr int32_t kArmDroppedFlag = 0x2;
// The side numbering of the recalculation's surface-edge calls.
constexpr int32_t kEdgeEntrySide = 1;
// An arm that starts a pair: active with an entry; one that ends it: active
// with an exit.
constexpr int32_t kNotPairEntry = kArmBeingFreed | kArmDroppedFlag | kArmNoEntry;
// The two masks differ only in the last flag, so an arm with an exit but no entry can end a pair
// though it cannot start one.
constexpr int32_t kNotPairExit = kArmBeingFreed | kArmDroppedFlag | kArmNoExit;

bool Mirrored(const Junction* junction) { return junction->HostData.DrivingConvention == 2; }

// The arc direction of the circulatory constructions.
double ArcDirection(const Junction* junction) { return Mirrored(junction) ? 1.0 : -1.0; }

// The point at the radius about the centre on the point's bearing turned by
// the angle.
sPoint TurnedPoint(const sPoint& centre, const sPoint& point, double radius, double turn) {
  // The point's own distance from the centre does not matter, only its bearing; the result has z
  // 0.
  const double a = CalcAngle(&centre, &point) + turn;
  return sPoint{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), 0.0};
}

// From one point to another: merged into the line's end when they lie within
// h of each other, else the arc about the centre between them.
void LinkAroundCentre(Junction* junction, sPLine* line, const sPoint& from, const sPoint& to, double h) {
  // With h at 300 mm, a gap of 3 mm leaves one point, a gap of 100 mm leaves both points joined
  // straight, and a gap of 1 m becomes an arc.
  const double merge = JunctionLength5mm(junction);
  if (Distance2D(&from, &to) <= h) {
    AppendPointMerging(line, merge, &from);
    if (Distance2D(&from, &to) > merge) AppendPointMerging(line, merge, &to);
    return;
  }
  AppendArcVertices(&from, &to, &junction->Location, h, line, ArcDirection(junction), false, 0, false, 0.0);
}

// The vertex at the 0-based position, or null.
sPLineVertex* VertexAt(const sPLine* line, uint32_t index) {
  sPLineVertex* v = line ? line->FirstVertex : nullptr;
  for (uint32_t i = 0; v && i < index; ++i) v = v->Next;
  return v;
}

// Whether the line holds a second vertex, without counting the rest.
bool HasTwoVertices(const sPLine* line) {
  return line && line->FirstVertex && line->FirstVertex != line->LastVertex && line->FirstVertex->Next;
}

// Runs the construction, then gives the vertex that was last before it and
// everything after it their roundel levels.
template <typename Build>
bool WithRoundelLevels(Junction* junction, sPLine* polyline, Build build) {
  if (!junction || !polyline) return false;
  // The position is remembered rather than the vertex, because the construction may drop the last
  // vertex. With 3 vertices before, levelling starts at index 2; if the construction leaves only
  // 2, there is no such vertex and no level is set.
  const uint32_t before = CountPolylineVertices(polyline);
  const bool result = build();
  sPLineVertex* start = before > 0 ? VertexAt(polyline, before - 1) : polyline->FirstVertex;
  if (start) SetRoundelLevelsFrom(junction, polyline, start);
  return result;
}

// Appends the vertices of the source from `from` up to, not including,
// `until` (null: to the end), forwards or backwards.
void AppendRun(sPLine* target, const sPLineVertex* from, const sPLineVertex* until, bool forward) {
  for (const sPLineVertex* v = from; v && v != until; v = forward ? v->Next : v->Previous) AppendVertexCopy(target, v);
}

// Null for an empty line, a missing point or a failed search, so callers must test the result.
sPLineVertex* NearestVertexOf(const sPLine* line, const sPoint* point) {
  sPLineVertex* v = nullptr;
  double d = 0.0;
  if (!line || !line->FirstVertex || !point ||
      !NearestVertexOnPolylineSection(point, line, nullptr, nullptr, nullptr, &v, &d))
    return nullptr;
  return v;
}

// The Diroraduv form of the pair's alignment between E's and X's intersect
// points: round to the entry crown's crossing of the outside edge, along the
// entry crown, the combined crown line, the exit crown and back round to X.
void AppendDiroraduvAlignment(Junction* junction, JunctionArm* E, JunctionArm* X, sPLine* align, double h) {
  JunctionArmSurfaceConstruction& s = E->SurfaceConstruction;
  const sPLine* entry = &s.ConstructionEntryDiroraduvCrownLine;
  const sPLine* exit = &s.ConstructionExitDiroraduvCrownLine;
  const sPLine* crown = &s.ConstructionDiroraduvCrownLine;
  const double k = ArcDirection(junction);
  // Without a crossing on the entry side, both the arc and the entry crown are left out.
  if (s.CrownEtwVertex[kEntrySide]) {
    AppendArcVertices(&E->IntersectPoint, &s.CrownEtwPoint[kEntrySide], &junction->Location, h, align, k, false, 0,
                      false, 0.0);
    AppendRun(align, s.CrownEtwVertex[kEntrySide], nullptr, true);
  }
  // Crown ends within h of each other meet directly, and the combined crown line is not needed
  // between them.
  if (entry->LastVertex && exit->LastVertex && Distance2D(&entry->LastVertex->Point, &exit->LastVertex->Point) > h) {
    sPLineVertex* from = NearestVertexOf(crown, &entry->LastVertex->Point);
    sPLineVertex* to = NearestVertexOf(crown, &exit->LastVertex->Point);
    if (from && to && from != to) {
      // The entry crown's end gives way to the nearest vertex of the combined crown, which stands
      // in its place.
      DropsPLineLastVertex(align);
      AppendRun(align, from, to, true);
    }
  }
  if (s.CrownEtwVertex[kExitSide]) {
    // The last vertex so far gives way to the exit crown's end. That crown is then followed
    // backwards and stops short of the crossing, where the closing arc begins.
    DropsPLineLastVertex(align);
    AppendRun(align, exit->LastVertex, s.CrownEtwVertex[kExitSide], false);
    AppendArcVertices(&s.CrownEtwPoint[kExitSide], &X->IntersectPoint, &junction->Location, h, align, k, false, 0,
                      false, 0.0);
  }
}

}  // namespace

// The first test wins where both hold. The builder chooses the route between arms by this number,
// with 0 for the plain arc about the centre.
int32_t SurfaceConstructionMode(const Junction* junction) {
  if (DiroraduvCrownMode(junction)) return 1;
  if (IslandToIslandCrown(junction)) return 2;
  return 0;
}

int32_t BuildSurfaceConstructionLines(CorvaldCadEntity* object) {
  RecordJunctionCall("BuildSurfaceConstructionLines");
  Junction* junction = AsJunction(object);
  if (!junction || junction->Type != kJunctionKindRoundabout || !AsRoundabout(junction) ||
      !IsRoundaboutWithinRoundel2(junction))
    return -1;
  // Old constructions go first because the steps below append to the lines they find. The walk
  // follows the arm list, so arms outside the table are cleared too.
  for (void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next)
    DropJunctionArmSurfaceConstruction(&static_cast<JunctionArm*>(item)->SurfaceConstruction);
  const int32_t n = GetArmCount(junction);
  int32_t exits = 0;
  for (int32_t i = 0; i < n; ++i)
    if (const JunctionArm* arm = junction->ArmTable[i].Arm; arm && !(arm->Flags & kNotPairExit)) ++exits;
  const double h = JunctionLength300mm(junction);
  const int32_t mode = SurfaceConstructionMode(junction);
  // The island-to-island crown has a fixed fraction of two thirds; otherwise the junction's own
  // first fraction applies.
  const double R =
      CrownRadius(junction, (junction->Surface.Flags & kSurfaceCrownIslandToIsland) ? 2.0 / 3.0 : junction->Surface.Fraction[0]);
  const sPoint& C = junction->Location;
  for (int32_t i = 0; exits > 0 && i < n; ++i) {
    JunctionArm* E = junction->ArmTable[i].Arm;
    // The table is taken as a ring: with 4 arms the one at index 3 pairs with index 0, and a
    // single arm pairs with itself.
    JunctionArm* X = junction->ArmTable[(i + 1) % n].Arm;
    // Only neighbours in the table pair up. If the next arm has no usable exit, this entry gets no
    // alignment, and no later arm is tried.
    if (!E || !X || (E->Flags & kNotPairEntry) || (X->Flags & kNotPairExit)) continue;
    sPLine* eOuter = &E->Entry.CalculatedLines.OuterDefinitionLine;
    const sPLine* xOuter = &X->Exit.CalculatedLines.OuterDefinitionLine;
    // Outer edges that end more than 600 mm apart are bridged by an arc about the centre. The arc
    // is added to the entry arm's own line, so later readers of that line see it.
    if (eOuter->LastVertex && xOuter->LastVertex &&
        Distance2D(&eOuter->LastVertex->Point, &xOuter->LastVertex->Point) > 2.0 * h) {
      const sPoint target = xOuter->LastVertex->Point;
      // The arc ends on the exit line's last point, so its final vertex is dropped to leave that
      // point to the exit line.
      if (ExtendPolylineEndWithArc(eOuter, &target, &C, h)) DropsPLineLastVertex(eOuter);
    }
    if (mode == 1) BuildDiroraduvCrownLines(junction, E, X, R);
    sPLine* align = &E->SurfaceConstruction.ConstructionAlignment;
    // The order makes one continuous line: in along E, across to X, and out along X with its
    // alignment reversed. The crossing gives up its last vertex where X's alignment takes over.
    AppendPolylineVertices(align, &E->AdjustedAlignment, true);
    if (mode == 0) AppendInterArmArcWithLevels(junction, E, h, 0.0, align, true);
    if (mode == 2) AppendIslandToIslandLineWithLevels(junction, E, h, 0.0, align, true);
    if (mode == 1) AppendDiroraduvAlignment(junction, E, X, align, h);
    AppendPolylineVertices(align, &X->AdjustedAlignment, false);
    if (n == 1) break;
  }
  junction->RecalculationState |= kStateSurfaceLines;
  // This may rewrite the centre level, the direction of the lean and the arms' levels and grades,
  // so it runs before the arm pairs are levelled.
  SampleSurfaceLevelsFromGround(junction);
  for (void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next)
    SetsPLineZToCommonValue(&static_cast<JunctionArm*>(item)->SurfaceConstruction.ConstructionAlignment);
  for (int32_t i = 0; i < n; ++i)
    if (JunctionArm* arm = junction->ArmTable[i].Arm; arm && !(arm->Flags & kNotPairEntry)) LevelArmPair(junction, n, arm);
  return 1;
}

// Within t the last vertex moves to the new point and none is added: with t = 5, a last vertex at
// 100 and a point at 103 leave one vertex at 103. The moved vertex keeps its bulge.
sPLineVertex* AppendPointMerging(sPLine* polyline, double t, const sPoint* point) {
  if (!polyline || !point) return nullptr;
  if (sPLineVertex* last = polyline->LastVertex; last && Distance2D(&last->Point, point) <= t) {
    last->x = point->x;
    last->y = point->y;
    last->z = point->z;
    return last;
  }
  return sPLine::Add(polyline, point->x, point->y, point->z, 0.0);
}

bool BuildInterArmArc(Junction* junction, JunctionArm* E, double h, double e, sPLine* polyline, bool dropLast) {
  if (!junction || !E || !polyline || (E->Flags & (kArmBeingFreed | kArmDroppedFlag))) return false;
  // No following exit is not an error: the answer is true and the polyline stays as it was, with
  // dropLast ignored.
  JunctionArm* X = JunctionArm::GetNextExitArm(E, junction);
  if (!X) return true;
  const sPoint& C = junction->Location;
  const double k = ArcDirection(junction);
  if (e == 0.0) {
    // When the next exit is on the same arm, both ends of the arc are the same point, and the X ==
    // E argument tells the arc routine so.
    AppendArcVertices(&E->IntersectPoint, &X->IntersectPoint, &C, h, polyline, k, false, 0, X == E, 0.0);
  } else {
    const sPoint& a = E->Entry.IntersectPoints.PointA;
    const sPoint& b = X->Exit.IntersectPoints.PointA;
    LinkAroundCentre(junction, polyline, E->IntersectPoint, a, h);
    // The arc with offset e starts and ends one degree away from the two points, each at its own
    // radius. Unmirrored, bearings of 10 and 80 degrees become 11 and 79; mirrored, the turns
    // change sign.
    const double degree = kPi / 180.0 * (Mirrored(junction) ? -1.0 : 1.0);
    const sPoint from = TurnedPoint(C, a, Distance2D(&C, &a), degree);
    const sPoint to = TurnedPoint(C, b, Distance2D(&C, &b), -degree);
    AppendArcVertices(&from, &to, &C, h, polyline, k, false, 0, false, e);
    LinkAroundCentre(junction, polyline, b, X->IntersectPoint, h);
  }
  if (dropLast) DropsPLineLastVertex(polyline);
  return true;
}

bool InterArmChordClear(const Junction* junction, const JunctionArm* E, const JunctionArm* X) {
  if (!junction || !E || !X || E == X) return false;
  const double d = DistanceToLine2D(&junction->Location, &E->Entry.IntersectPoints.PointA, &X->Exit.IntersectPoints.PointA);
  return d > RoundaboutApronRadius(junction) + 100.0 * CorvaldCadEntity::_1mm(junction);
}

bool BuildIslandToIslandLine(Junction* junction, JunctionArm* E, double h, double e, sPLine* polyline,
                             bool dropLast) {
  if (!junction || !E || !polyline || (E->Flags & (kArmBeingFreed | kArmDroppedFlag))) return false;
  JunctionArm* X = JunctionArm::GetNextExitArm(E, junction);
  if (!X) return true;
  // Where the straight line would come too near the apron, the arc takes its place. The offset e
  // matters only in that case.
  if (!InterArmChordClear(junction, E, X)) return BuildInterArmArc(junction, E, h, e, polyline, dropLast);
  // The chord needs no step of its own: it is the segment between the last vertex of the entry
  // link and the first of the exit link.
  LinkAroundCentre(junction, polyline, E->IntersectPoint, E->Entry.IntersectPoints.PointA, h);
  LinkAroundCentre(junction, polyline, X->Exit.IntersectPoints.PointA, X->IntersectPoint, h);
  if (dropLast) DropsPLineLastVertex(polyline);
  return true;
}

bool SetRoundelLevelsFrom(Junction* junction, sPLine* polyline, sPLineVertex* start) {
  if (!junction || !polyline || !polyline->FirstVertex) return false;
  if (!start) start = polyline->FirstVertex;
  // A start vertex from another polyline is refused, since the loop would otherwise change levels
  // on that line.
  if (start->Owner != polyline->VertexList()) return false;
  // Only a roundel leaning as a plane gets a level per vertex. In other cases the whole run takes
  // the level at its start, even where its distance from the centre varies.
  const bool eachOwn = (junction->Surface.LevelFlags & kSurfacePlaneCrossSlope) && junction->Surface.CrossSlope != 0.0;
  const double common = CalcElevationOnRoundelPoint(junction, &start->Point, 0);
  for (sPLineVertex* v = start; v; v = v->Next) v->z = eachOwn ? CalcElevationOnRoundelPoint(junction, &v->Point, 0) : common;
  return true;
}

// Levels reach back to the vertex that was last before the arc, so the run joins on without a step
// at that vertex.
bool AppendInterArmArcWithLevels(Junction* junction, JunctionArm* arm, double h, double e, sPLine* polyline,
                                 bool dropLast) {
  return WithRoundelLevels(junction, polyline,
                           [&] { return BuildInterArmArc(junction, arm, h, e, polyline, dropLast); });
}

bool AppendIslandToIslandLineWithLevels(Junction* junction, JunctionArm* arm, double h, double e, sPLine* polyline,
                                        bool dropLast) {
  return WithRoundelLevels(junction, polyline,
                           [&] { return BuildIslandToIslandLine(junction, arm, h, e, polyline, dropLast); });
}

int32_t JoinInterArmEdge(sPLine* output, const sPLine* entryLine, const sPLine* exitLine) {
  if (!output) return -1;
  // The output is emptied before the inputs are read, so it must not be one of them. On -1 it
  // stays empty.
  sPLine::Drop(output);
  if (!HasTwoVertices(entryLine) || !HasTwoVertices(exitLine)) return -1;
  // The entry line gives up its last vertex and the exit line follows from its end backwards:
  // entry 1-2-3 and exit 4-5-6 give 1-2-6-5-4.
  AppendPolylineVertices(output, entryLine, true);
  DropsPLineLastVertex(output);
  AppendPolylineVertices(output, exitLine, false);
  return 1;
}

namespace {

// The two member pointers choose which slip-lane line and which edge are used, so both getters
// share these rules. The output is emptied even when the junction or the arm is null.
int32_t ArmSurfaceLine(Junction* junction, JunctionArm* arm, sPLine* out, bool wholeEdge,
                       sPLine JunctionArmSurfaceConstruction::*slipLine, sPLine JunctionArmCalculatedLines::*edge) {
  if (!out) return -1;
  sPLine::Drop(out);
  if (!junction || !arm) return -1;
  // Until the slip-lane levels are built that line stays empty; the edge
  // round the corner then stands for it.
  const sPLine& slip = arm->SurfaceConstruction.*slipLine;
  if (!wholeEdge && JunctionArm::HasSlipLanes(arm) && slip.FirstVertex) {
    AppendPolylineVertices(out, &slip, true);
    // The slip-lane line carries levels, and they are cleared because this branch hands out a plan
    // line. The joined edge below keeps the z of its sources.
    for (sPLineVertex* v = out->FirstVertex; v; v = v->Next) v->z = 0.0;
    return 1;
  }
  JunctionArm* next = JunctionArm::GetNextExitArm(arm, junction);
  if (!next) return -1;
  return JoinInterArmEdge(out, &(arm->Entry.CalculatedLines.*edge), &(next->Exit.CalculatedLines.*edge));
}

}  // namespace

int32_t GetArmSurfaceLine(Junction* junction, JunctionArm* arm, sPLine* out, int32_t wholeEdge) {
  RecordJunctionCall("GetArmSurfaceLine");
  return ArmSurfaceLine(junction, arm, out, wholeEdge != 0,
                        &JunctionArmSurfaceConstruction::ConstructionElevatedSlipLaneOuterLine,
                        &JunctionArmCalculatedLines::OuterDefinitionLine);
}

// Differs from GetArmSurfaceLine only in the lines it picks: the outer kerb instead of the outer
// definition line. The quantities are measured on these.
int32_t GetArmSurfaceLine2(Junction* junction, JunctionArm* arm, sPLine* out, int32_t wholeEdge) {
  RecordJunctionCall("GetArmSurfaceLine2");
  return ArmSurfaceLine(junction, arm, out, wholeEdge != 0,
                        &JunctionArmSurfaceConstruction::ConstructionElevatedOuterKerb,
                        &JunctionArmCalculatedLines::OuterCurbLine);
}

// Yields only the distance reported for the transition point. Side 1 means the entry and any other
// number the exit; on false the caller's distance is not written.
bool BuildArmSurfaceEdge(Junction* junction, JunctionArm* arm, int32_t side, double* transitionDistance) {
  RecordJunctionCall("BuildArmSurfaceEdge");
  double toEnd = 0.0;
  if (!GetArmSideTransitionPoint(junction, arm, side == kEdgeEntrySide ? kEntrySide : kExitSide, nullptr, nullptr,
                                 &toEnd, nullptr))
    return false;
  if (transitionDistance) *transitionDistance = toEnd;
  return true;
}

double CrownFractionFromPoint(const Junction* junction, const sPoint* point) {
  constexpr double kSmallestFraction = 0.001;
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r || !point) return kSmallestFraction;
  const double apron = r->CentreIslandDiameter / 2 + r->ApronWidth;
  const double span = JunctionRoundabout::OutsideETWRadius(r) - apron;
  // Written as a negation so that a span that is not a number is refused along with zero and
  // negative ones.
  if (!(span > 0)) return kSmallestFraction;
  const double distance = std::hypot(point->x - r->Location.x, point->y - r->Location.y);
  // With diameter 20, apron 2 and an outside radius of 20, the span runs from 12 to 20, and a
  // point at 16 gives 0.5. Points on or inside the apron edge give 0.001, so the fraction is never
  // 0.
  return std::clamp((distance - apron) / span, kSmallestFraction, 1.0);
}

// ---------------------------------------------------------------------------
// Roundel levels

namespace {

constexpr int32_t kCrownLinesOn = 0x1;
constexpr int32_t kSecondaryCrown = 0x4;
constexpr int32_t kIslandToIsland = 0x8;
// Arms that give no level: being freed, excluded, or flagged 0x400.
constexpr int32_t kArmsWithoutLevels = 0x1 | 0x2 | 0x400;
// The sampling loop steps by one degree whatever this count is, so another count would change how
// much of the circle is covered, not the spacing.
constexpr int32_t kLowestGroundSamples = 360;

bool LevelsOn(const Junction* junction) {
  return junction && (junction->Surface.LevelFlags & kSurfaceLevelsOn) != 0;
}

// The ground level at the point; false when the host cannot give one.
bool GroundAt(Junction* junction, const sPoint& point, double* level) {
  double z = 0.0;
  const int32_t result = CallService<slot::GetGroundElevationAtPoint>(static_cast<DoFuncData*>(nullptr),
                                                                      static_cast<CorvaldCadEntity*>(junction), 0, 0,
                                                                      &point, &z, 0.0, 0);
  // A level that is not finite counts as no ground. The caller's variable is written only on
  // success.
  if (result != 1 || !std::isfinite(z)) return false;
  *level = z;
  return true;
}

// The direction of the first lowest ground sample round the circle of the
// outside edge plus the kerb offset (for a junction without a roundel, the
// circle of the kerb offset).
double LowestGroundDirection(Junction* junction, bool* found) {
  if (found) *found = false;
  if (!junction) return 0.0;
  const double radius = JunctionRoundabout::OutsideETWRadius(junction) + junction->CurbOffset;
  double lowest = 0.0, direction = 0.0;
  bool any = false;
  for (int32_t i = 0; i < kLowestGroundSamples; ++i) {
    const double a = i * kPi / 180.0;
    const sPoint p{junction->Location.x + radius * std::cos(a), junction->Location.y + radius * std::sin(a), 0.0};
    double z = 0.0;
    if (!GroundAt(junction, p, &z)) continue;
    // The strict comparison keeps the first of several equally low samples, so level ground gives
    // the first direction that has ground.
    if (!any || z < lowest) {
      lowest = z;
      direction = a;
      any = true;
    }
  }
  if (found) *found = any;
  // A negative cross slope falls away from its stated direction. Turning by half a circle makes
  // the fall point at the lowest ground: with the lowest sample at 90 degrees and a slope of
  // -0.02, the direction becomes 270 degrees and the surface still drops towards 90.
  if (junction->Surface.CrossSlope < 0.0) direction += kPi;
  return modAngle(direction);
}

bool Present(const CADObjectIdentifier& id) { return id.Present != 0; }

// The arm's level and grade at its blend point from the ground: the grade is
// the mean of the falls towards a metre ahead and from a metre behind,
// leaving out a sample that jumps by 10 m or more (a wall, a hole in the
// surface).
void ArmLevelsFromGround(Junction* junction, JunctionArm* arm, double u) {
  const sPoint p = arm->BlendPoint;
  double z0 = 0.0;
  // Without ground at the blend point, the arm keeps the level and grade it had.
  if (!GroundAt(junction, p, &z0)) return;
  arm->ElevationAtStart = z0;
  const double c = std::cos(arm->BlendPointAngle), s = std::sin(arm->BlendPointAngle);
  const sPoint ahead{p.x + u * c, p.y + u * s, 0.0};
  const sPoint behind{p.x - u * c, p.y - u * s, 0.0};
  double zf = 0.0, zb = 0.0;
  const bool forward = GroundAt(junction, ahead, &zf) && std::fabs(zf - z0) < 10.0 * u;
  const bool backward = GroundAt(junction, behind, &zb) && std::fabs(zb - z0) < 10.0 * u;
  // Both grades are positive where the ground falls in the direction of the blend angle. For u = 1
  // and levels of 50.05 behind, 50.00 here and 49.97 ahead, they are 0.05 and 0.03, with a mean of
  // 0.04.
  const double gf = (z0 - zf) / u, gb = (zb - z0) / u;
  // One usable side gives the grade alone; with neither it is 0.
  arm->GradeAtStart = forward && backward ? (gf + gb) / 2.0 : forward ? gf : backward ? gb : 0.0;
}

bool ArmLevelsFromProfile(Junction* junction, JunctionArm* arm, double u) {
  const sPoint p = arm->BlendPoint;
  const sPoint ahead{p.x + u * std::cos(arm->BlendPointAngle), p.y + u * std::sin(arm->BlendPointAngle), 0.0};
  double level = 0.0, grade = 0.0;
  // The arm is changed only once level and grade are both known to be finite, so after a false
  // answer the ground can be tried on an untouched arm.
  if (CallService<slot::GetProfileElevationAtPoint>(junction->HostData.DrawingSettings,
                                                    static_cast<const CADObjectIdentifier*>(&arm->AlignmentCADObjectID),
                                                    static_cast<const CADObjectIdentifier*>(&arm->ProfileCADObjectID),
                                                    &p, static_cast<const sPoint*>(&ahead), &level, &grade) != 1 ||
      !std::isfinite(level) || !std::isfinite(grade))
    return false;
  arm->ElevationAtStart = level;
  arm->GradeAtStart = grade;
  return true;
}

// Whether the roundel leans as a plane, the only case whose level depends on
// the direction from the centre.
bool RoundelLeansAsAPlane(const JunctionSurfaceValues& s) {
  return (s.LevelFlags & kSurfacePlaneCrossSlope) && s.CrossSlope != 0.0;
}

}  // namespace

double CrossSlopeBandStep(double, double remaining, double width, double slope) {
  if (slope == 0.0 || !(width > 0.0) || !(remaining > 0.0)) return 0.0;
  return -std::min(width, remaining) * slope;
}

double RoundelElevationAt(const Junction* junction, double radius, double direction) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r || !LevelsOn(junction)) return 0.0;
  const JunctionSurfaceValues& s = junction->Surface;
  const double Ri = r->CentreIslandDiameter / 2.0;
  const double Wa = r->ApronWidth;
  const double R = JunctionRoundabout::OutsideETWRadius(junction);
  // What is left of the radius beyond the island. Inside the island it is negative, so no band
  // adds anything and, without a lean, the level is that at the centre.
  double f = radius - Ri;
  // The inner edge of the next band, kept in step with f so that the last band knows how much
  // width remains.
  double e = Ri + Wa;
  double z = s.ElevationAtCenter;
  z += CrossSlopeBandStep(Ri, f, Wa, s.ApronCrossSlope);
  f -= Wa;
  // Without crown lines, or with the island-to-island crown, the whole width beyond the apron
  // takes the outer slope below.
  if ((s.Flags & kCrownLinesOn) && !(s.Flags & kIslandToIsland)) {
    const double W = R - (Wa + Ri);
    auto band = [&](double width, double slope) {
      z += CrossSlopeBandStep(e, f, width, slope);
      e += width;
      f -= width;
    };
    if (s.Flags & kSecondaryCrown) {
      // Both fractions count from the apron edge, so the second band is their difference: a width
      // of 8 with 0.25 and 0.75 gives bands of 2 and 4.
      const double first = W * s.Fraction[1];
      band(first, s.ApronToCrownCrossSlope);
      band(W * s.Fraction[0] - first, s.InterCrownCrossSlope);
    } else {
      band(W * s.Fraction[0], s.ApronToCrownCrossSlope);
    }
  }
  // Takes the rest out to the kerb. Example: centre 100, island radius 10, apron 2 at 0.03,
  // outside radius 20 without kerb offset, crown at 0.5 with 0.02 inside and 0.025 outside. At
  // radius 18 the falls are 0.06, 0.08 and 0.05, giving 99.81.
  z += CrossSlopeBandStep(e, f, R + junction->CurbOffset - e, s.CrownToICDCrossSlope);
  // The lean is added over the full radius from the centre, on top of the bands. It lowers the
  // side its direction points to for a positive slope and raises the opposite side equally.
  if (RoundelLeansAsAPlane(s) && radius != 0.0)
    z -= std::cos(direction - s.CrossSlopeDirection) * radius * s.CrossSlope;
  return z;
}

double CalcElevationOnRoundelPoint(CorvaldCadEntity* object, const sPoint* point, int32_t) {
  const Junction* junction = AsJunction(object);
  if (!junction || !point || junction->Type != kJunctionKindRoundabout) return 0.0;
  const double dx = point->x - junction->Location.x, dy = point->y - junction->Location.y;
  // The direction matters only for a leaning roundel, so otherwise 0 is passed and the angle is
  // not computed.
  const double direction = RoundelLeansAsAPlane(junction->Surface) ? std::atan2(dy, dx) : 0.0;
  return RoundelElevationAt(junction, std::hypot(dx, dy), direction);
}

double RoundaboutLowestGroundDirection(Junction* junction, bool* found) {
  if (!AsRoundabout(junction)) {
    if (found) *found = false;
    return 0.0;
  }
  return LowestGroundDirection(junction, found);
}

double JunctionLowestGroundDirection(Junction* junction, bool* found) {
  return LowestGroundDirection(junction, found);
}

int32_t SampleSurfaceLevelsFromGround(Junction* junction) {
  if (!LevelsOn(junction)) return -1;
  // With no surface chosen there is nothing to sample; the given levels stand, and the answer is
  // still 1.
  if (!Present(junction->HostData.SurfaceCADObjectID)) return 1;
  JunctionSurfaceValues& s = junction->Surface;
  if (!(s.LevelFlags & kSurfaceKeepCentreLevel)) {
    double z = 0.0;
    if (GroundAt(junction, junction->Location, &z)) s.ElevationAtCenter = z;
  }
  if (!(s.LevelFlags & kSurfaceKeepCrossSlopeDirection)) {
    if (AsRoundabout(junction)) {
      bool found = false;
      const double direction = RoundaboutLowestGroundDirection(junction, &found);
      // If no sample had ground, the earlier direction is kept.
      if (found) s.CrossSlopeDirection = direction;
    } else {
      s.CrossSlopeDirection = 0.0;
    }
  }
  const double u = CorvaldCadEntity::_1m(junction);
  // Goes through the whole fixed table rather than the arm count, which is why empty places have
  // to be skipped.
  for (int32_t i = 0; i < kJunctionMaxArms; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!arm || (arm->Flags & kArmsWithoutLevels) || (arm->ElevationFlags & kArmKeepGivenGrade)) continue;
    // A profile takes precedence over the ground. The ground serves when either object is missing
    // or the profile gives no usable answer.
    if (Present(arm->AlignmentCADObjectID) && Present(arm->ProfileCADObjectID) &&
        ArmLevelsFromProfile(junction, arm, u))
      continue;
    ArmLevelsFromGround(junction, arm, u);
  }
  return 1;
}

bool CirculatoryLaneCentreRadius(const Junction* junction, int32_t lane, double* radius) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  // The lane number is checked against the array size as well as the lane count, so a larger count
  // cannot lead to reading past the widths.
  if (!r || !radius || lane < 0 || lane >= kCirculatoryLaneWidths || lane >= r->CirculatoryLanes) return false;
  // Lanes count outwards from the apron. With island radius 10, apron 2 and widths 4 and 3.5, lane
  // 1 lies at 12 + 1.75 + 4 = 17.75.
  double value = r->CentreIslandDiameter / 2.0 + r->ApronWidth + r->CirculatoryLaneWidths[lane] / 2.0;
  for (int32_t k = 0; k < lane; ++k) value += r->CirculatoryLaneWidths[k];
  if (!(value > 0.0)) return false;
  *radius = value;
  return true;
}
