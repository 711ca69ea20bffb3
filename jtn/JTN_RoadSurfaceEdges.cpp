// The levels of the outer edges of a roundabout arm pair (the edge of
// carriageway and the kerb).
//
// Away from the roundel an edge lies across the road from the pair's
// levelled centre line (the reference line) and falls from it by the arm's
// cross slope. Near the circulatory carriageway it takes the roundel's
// level instead. Six level points along the edge mark the regimes: its
// start, the entry transition point, the entry point on the circulatory
// edge, the exit one, the exit transition point and its end. Between the
// transition points and the circulatory edge the levels run linearly in
// chainage.
#include <cmath>
#include <utility>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "dwg/DWG_PolyLineIntersections.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "lib_dwg.h"
#include "lib_geom.h"

namespace {

constexpr int32_t kArmVerticalTransition = 0x40;  // Flags2
// A turn of more than 9 degrees between two segments of the edge.
constexpr double kEdgeTurnCosine = 0.9876883406;
// A change of grade at a transition point beyond which the edge is levelled
// straight from the reference line.
constexpr double kGradeBreak = 0.1;
// How far the normal at an edge vertex looks for the reference line, each way.
constexpr double kNormalReachMetres = 100.0;

// The reference line and which part of it one side of the edge looks at.
struct Reference {
  const sPLine* Line;
  const sPLineVertex* Middle;  // vertex n / 2
  bool Mirrored;               // left-hand traffic: the normals turn right
  double Metre;
};

bool Belongs(const sPLine* line, const sPLineVertex* v) { return v && line && v->Owner == line->VertexList(); }

// The level at the reference segment starting at `segment`: that of its end
// vertex nearer the point (the levels are not interpolated along it).
double SegmentLevel(const sPLineVertex* segment, const sPoint& point) {
  const sPLineVertex* next = segment->Next;
  if (!next) return segment->z;
  return Distance2DSQRD(&segment->Point, &point) <= Distance2DSQRD(&next->Point, &point) ? segment->z : next->z;
}

// The unit normal of the edge at V: of the segment leaving V, else of the
// one arriving; to the left for right-hand traffic, to the right mirrored.
bool EdgeNormal(const sPLineVertex* V, bool mirrored, sPoint* normal) {
  const sPLineVertex* a = V->Next ? V : V->Previous;
  const sPLineVertex* b = V->Next ? V->Next : V;
  if (!a || !b) return false;
  const double dx = b->x - a->x, dy = b->y - a->y;
  const double d = std::hypot(dx, dy);
  if (!(d > 0.0)) return false;
  *normal = mirrored ? sPoint{dy / d, -dx / d, 0.0} : sPoint{-dy / d, dx / d, 0.0};
  return true;
}

}  // namespace

bool LevelFromReference(const sPLine* reference, double slope, const sPLineVertex* V, int32_t side,
                        const sPLineVertex* middle, bool mirrored, double metre, const sPLineVertex** cursor,
                        double* level) {
  if (!reference || !V || !level || !reference->FirstVertex || !reference->FirstVertex->Next) return false;
  sPoint n{};
  if (!EdgeNormal(V, mirrored, &n)) return false;
  const double reach = kNormalReachMetres * metre;
  const sPoint from{V->x - reach * n.x, V->y - reach * n.y, 0.0};
  const sPoint to{V->x + reach * n.x, V->y + reach * n.y, 0.0};
  const bool entry = side == kEntrySide;
  const sPLineVertex* start = entry ? reference->FirstVertex : middle;
  const sPLineVertex* end = entry ? middle : reference->LastVertex;
  // A walk along the edge moves on along the reference, never back.
  if (cursor && *cursor && Belongs(reference, *cursor)) start = *cursor;

  sPoint at{};
  const sPLineVertex* segment = nullptr;
  bool tryProjection = true;
  sPLine crossings;
  int32_t count = IntersectsPLineAndLine(&crossings, reference, &from, &to, true, start, end);
  if (count <= 0) {
    sPLine::Empty(&crossings);
    count = IntersectsPLineAndLine(&crossings, reference, &from, &to, true, nullptr, nullptr);
  }
  if (count == 1 && crossings.FirstVertex) {
    const sPLineVertex* c = crossings.FirstVertex;
    // Only a reference ahead of the normal counts; one behind it means the
    // edge has run past the reference's end.
    if ((c->x - V->x) * n.x + (c->y - V->y) * n.y >= 0.0) {
      at = c->Point;
      segment = static_cast<const sPLineVertex*>(c->UserPtr);
      if (cursor && segment) *cursor = segment;
    }
    tryProjection = false;
  } else if (count > 1) {
    const sPLineVertex* best = nullptr;
    for (const sPLineVertex* c = crossings.FirstVertex; c; c = c->Next)
      if (!best || Distance2DSQRD(&c->Point, &V->Point) < Distance2DSQRD(&best->Point, &V->Point)) best = c;
    if (best) {
      at = best->Point;
      segment = static_cast<const sPLineVertex*>(best->UserPtr);
    }
    tryProjection = false;
  }
  sPLine::Drop(&crossings);
  if (!segment && tryProjection) {
    sPLineVertex* found = nullptr;
    if (ProjectPointOntoPolylineOrNearVertex(reference, &V->Point, false, &at, &found, start, end) && found)
      segment = found;
  }
  if (!segment) {
    // The straight line through the reference's end segment on this side.
    const sPLineVertex* a = entry ? reference->FirstVertex : reference->LastVertex->Previous;
    if (!a || !a->Next || LinesIntersect(&a->Point, &a->Next->Point, &from, &to, &at) != 1) return false;
    segment = a;
  }
  *level = SegmentLevel(segment, at) - Distance2D(&V->Point, &at) * slope;
  return true;
}

bool OffsetLevelsAlongReference(const sPLine* edge, const sPLine* reference, double slope, const sPLineVertex* first,
                                const sPLineVertex* last, int32_t side, const sPLineVertex* middle, bool mirrored,
                                double metre, sPLine* output) {
  if (!Belongs(edge, first) || !Belongs(edge, last) || !output) return false;
  const sPLineVertex* cursor = nullptr;
  for (const sPLineVertex* v = first; v; v = v->Next) {
    double level = 0.0;
    if (!LevelFromReference(reference, slope, v, side, middle, mirrored, metre, &cursor, &level)) return false;
    const sPoint p{v->x, v->y, level};
    AppendLevelPoint(output, &p);
    if (v == last) return true;
  }
  // The last vertex does not follow the first.
  return false;
}

namespace {

// Level change over plan distance; none over no distance.
double Grade(const EdgeLevelPoint& a, const EdgeLevelPoint& b) {
  const double d = Distance2D(&a.Point, &b.Point);
  return d > 0.0 ? (b.Point.z - a.Point.z) / d : 0.0;
}

bool BreaksGrade(const EdgeLevelPoint& a, const EdgeLevelPoint& b, const EdgeLevelPoint& c) {
  const bool known = Distance2D(&a.Point, &b.Point) > 0.0 && Distance2D(&b.Point, &c.Point) > 0.0;
  return known && std::fabs(Grade(a, b) - Grade(b, c)) > kGradeBreak;
}

EdgeLevelPoint At(const sPLineVertex* v, double level) { return EdgeLevelPoint{sPoint{v->x, v->y, level}, v}; }

}  // namespace

bool GetEdgeLevelTargets(const ArmLevelPoints* points, EdgeLevelTargets* targets) {
  if (!points || !targets) return false;
  EdgeLevelTargets t{};
  if (!EntryTransitionPoint(points, &t.EntryTransition) || !EntryEtwIcdPoint(points, &t.EntryIcd) ||
      !ExitEtwIcdPoint(points, &t.ExitIcd) || !ExitTransitionPoint(points, &t.ExitTransition) ||
      !NextArmStartPoint(points, &t.NextStart))
    return false;
  *targets = t;
  return true;
}

bool GetEdgeLevelPoints(Junction* junction, const ChainageMap* map, const ArmLevelPoints* points, int32_t armCount,
                        EdgeLevelPoint Q[6], const EdgeLevelTargets* targets) {
  if (!junction || !map || !points || !points->Arm || !Q) return false;
  const sPLine* edge = map->Polyline();
  if (!edge || !edge->FirstVertex || !edge->FirstVertex->Next) return false;
  EdgeLevelTargets found{};
  if (!targets) {
    if (!GetEdgeLevelTargets(points, &found)) return false;
    targets = &found;
  }
  const sPoint& entryTransition = targets->EntryTransition;
  const sPoint& entryIcd = targets->EntryIcd;
  const sPoint& exitIcd = targets->ExitIcd;
  const sPoint& exitTransition = targets->ExitTransition;
  const sPoint& nextStart = targets->NextStart;
  const sPLineVertex* first = edge->FirstVertex;
  const sPLineVertex* last = edge->LastVertex;
  // One arm: the edge runs out and back past the same places, so the
  // entry's points are searched in its first half only.
  const sPLineVertex* bound = nullptr;
  if (armCount == 1) bound = sPLine::GetVertex(edge, static_cast<int32_t>(CountPolylineVertices(edge) / 2));

  Q[0] = At(first, points->Arm->ElevationAtStart);
  const sPLineVertex* v2 = NearestVertexBetween(first, bound, entryTransition);
  Q[1] = At(v2, entryTransition.z);
  const sPLineVertex* v3 = NearestVertexBetween(v2, bound, entryIcd);
  Q[2] = At(v3, CalcElevationOnRoundelPoint(junction, &v3->Point, 0));
  const sPLineVertex* v4 = NearestVertexBetween(v3, nullptr, exitIcd);
  if (v4 == v3 && v4->Next) v4 = v4->Next;
  Q[3] = At(v4, CalcElevationOnRoundelPoint(junction, &v4->Point, 0));
  const sPLineVertex* v5 = NearestVertexBetween(v4, nullptr, exitTransition);
  Q[4] = At(v5, exitTransition.z);
  Q[5] = At(last, nextStart.z);

  // An edge that turns sharply before the transition (a flare, a corner)
  // has its transition where the straight run ends.
  const sPLineVertex* turn = nullptr;
  double cosine = 1.0;
  if (map->FindSharpestTurn(first, Q[1].Vertex, &turn, &cosine) && cosine < kEdgeTurnCosine && turn &&
      turn->Previous) {
    sPoint p{turn->Previous->x, turn->Previous->y, 0.0};
    if (InterpolatedLevel(points, kEntrySide, &p)) Q[1] = At(turn->Previous, p.z);
  }
  if (map->FindSharpestTurn(Q[4].Vertex, last, &turn, &cosine) && cosine < kEdgeTurnCosine && turn) {
    sPoint p{turn->x, turn->y, 0.0};
    if (InterpolatedLevel(points, kExitSide, &p)) Q[4] = At(turn, p.z);
  }
  if (Distance2DSQRD(&Q[2].Point, &Q[1].Point) > Distance2DSQRD(&Q[3].Point, &Q[1].Point)) std::swap(Q[2], Q[3]);
  if (Q[1].Vertex == first) Q[1] = At(first->Next, Q[1].Point.z);
  if (Q[4].Vertex == last && last->Previous) Q[4] = At(last->Previous, Q[4].Point.z);
  return true;
}

bool LevelEdgeLine(Junction* junction, int32_t armCount, JunctionArm* E, JunctionArm* X, const ChainageMap* map,
                   const sPLine* reference, const ArmLevelPoints* points, sPLine* output,
                   const EdgeLevelTargets* targets) {
  if (!junction || !E || !map || !reference || !points || !output) return false;
  sPLine::Drop(output);
  const sPLine* edge = map->Polyline();
  const uint32_t n = CountPolylineVertices(reference);
  if (!edge || n < 2) return false;
  Reference r{reference, sPLine::GetVertex(reference, static_cast<int32_t>(n / 2)),
              junction->HostData.DrivingConvention == 2, CorvaldCadEntity::_1m(junction)};
  const bool levelsOn = junction->Surface.LevelFlags & kSurfaceLevelsOn;
  const double cE = levelsOn ? E->CrownToEntrySideCrossSlope : 0.0;
  const double cX = levelsOn ? (X ? X : E)->CrownToExitSideCrossSlope : 0.0;
  const bool vertical = (E->Flags2 & kArmVerticalTransition) || (levelsOn && X && (X->Flags2 & kArmVerticalTransition));

  EdgeLevelPoint Q[6];
  if (!GetEdgeLevelPoints(junction, map, points, armCount, Q, targets)) return false;
  const bool straight = !vertical && (BreaksGrade(Q[0], Q[1], Q[2]) || BreaksGrade(Q[3], Q[4], Q[5]));
  if (straight) {
    Q[1] = Q[0];
    Q[4] = Q[5];
  }

  // Approach: across from the reference line.
  const sPLineVertex* cursor = edge->FirstVertex;
  if (straight) {
    double level = 0.0;
    if (!LevelFromReference(r.Line, cE, edge->FirstVertex, kEntrySide, r.Middle, r.Mirrored, r.Metre, nullptr,
                            &level))
      return false;
    Q[1].Point.z = level;
  } else {
    if (!OffsetLevelsAlongReference(edge, r.Line, cE, edge->FirstVertex, Q[1].Vertex, kEntrySide, r.Middle,
                                    r.Mirrored, r.Metre, output) ||
        !output->LastVertex)
      return false;
    Q[1].Point.z = output->LastVertex->z;
    cursor = Q[1].Vertex;
  }

  // Down to the circulatory edge, round it, and out to the exit transition.
  if (!InterpolateLevelsBetween(map, &Q[1].Point, &Q[2].Point, &cursor, output, nullptr) || !cursor) return false;
  if (!RoundelLevelsAlong(junction, armCount, &Q[3].Point, Q[3].Vertex, &cursor, output) || !cursor) return false;
  Q[3].Point.z = CalcElevationOnRoundelPoint(junction, &Q[3].Point, 0);
  double exitLevel = 0.0;
  if (!LevelFromReference(r.Line, cX, Q[4].Vertex, kExitSide, r.Middle, r.Mirrored, r.Metre, nullptr, &exitLevel))
    return false;
  Q[4].Point.z = exitLevel;
  if (!InterpolateLevelsBetween(map, &Q[3].Point, &Q[4].Point, &cursor, output, nullptr)) return false;
  if (straight) return true;

  // Departure: across from the reference line again.
  return OffsetLevelsAlongReference(edge, r.Line, cX, Q[4].Vertex, edge->LastVertex, kExitSide, r.Middle, r.Mirrored,
                                    r.Metre, output);
}

bool LevelEdgeLine(Junction* junction, JunctionArm* E, const sPLine* edge, const sPLine* reference, sPLine* output) {
  if (!junction || !E || !edge || !output) return false;
  int32_t armCount = 0;
  while (armCount < kJunctionMaxArms && junction->ArmTable[armCount].Arm) ++armCount;
  const ArmLevelPoints points{junction, E};
  ChainageMap map(edge);
  return LevelEdgeLine(junction, armCount, E, JunctionArm::GetNextExitArm(E, junction), &map, reference, &points,
                       output);
}
