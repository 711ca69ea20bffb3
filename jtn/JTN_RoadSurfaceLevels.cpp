// The levels of a roundabout's road surface: the key level points of each
// arm pair and the levelled copies of the pair's construction lines.
//
// An approach road falls (or rises) from the arm's given start level to the
// roundel's designed level where it meets the circulatory carriageway,
// optionally leaving the start over a vertical curve; round the circulatory
// carriageway every vertex takes the roundel level; the departure does the
// same towards the next arm's start. Between the key points levels run
// linearly in chainage.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "dwg/DWG_PolylineClearance.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_PolylineLevels.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_Segments.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "jtn/JTN_Utility.h"
#include "lib_dwg.h"
#include "lib_geom.h"

namespace {

constexpr int32_t kArmDroppedFlag = 0x2;
constexpr int32_t kNotPairExit = kArmBeingFreed | kArmDroppedFlag | kArmNoExit;
constexpr int32_t kArmVerticalTransition = 0x40;  // Flags2
// A turn of more than 60 degrees: where an alignment leaves its approach.
constexpr double kSharpTurnDot = 0.5;
constexpr double kAppendCloseness = 1e-9;

bool Ready(const ArmLevelPoints* p) { return p && p->Junction && p->Arm; }

// While an arm pair is levelled its construction alignment does not change,
// and its levels are asked for at many points: where the alignment turns,
// and the chainages of the two level points that every interpolated level
// is read between, are found once for the pair. The record lives only as
// long as the levelling of one pair (PairLevelScope); nothing outlives it.
struct PairLevelMemo {
  const sPLine* Line = nullptr;
  // The line's chainages, while the pair's levelling holds them.
  const ChainageMap* Map = nullptr;
  // The feet of points on the line, found through its segment runs once
  // the first is asked for.
  std::optional<FootRuns> Feet;
  bool TurnKnown[2] = {false, false};  // index 0: searched from the start
  sPLineVertex* Turn[2] = {nullptr, nullptr};
  struct Stations {
    bool Known = false;
    bool Found = false;
    sPoint A{}, B{};
    const sPLineVertex* From = nullptr;
    double Sa = 0.0, Sb = 0.0;
  };
  Stations Side[2];
};

thread_local PairLevelMemo* tPairLevels = nullptr;

class PairLevelScope {
 public:
  PairLevelScope(const sPLine* line, const ChainageMap* map) : previous_(tPairLevels) {
    memo_.Line = line;
    memo_.Map = map && map->Polyline() == line ? map : nullptr;
    tPairLevels = &memo_;
  }
  ~PairLevelScope() { tPairLevels = previous_; }
  PairLevelScope(const PairLevelScope&) = delete;
  PairLevelScope& operator=(const PairLevelScope&) = delete;

 private:
  PairLevelMemo memo_;
  PairLevelMemo* previous_;
};

bool SamePoint(const sPoint& a, const sPoint& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The vertex where the line turns by more than 60 degrees, searched from its
// start or its end; null when it never does.
sPLineVertex* SharpTurn(const sPLine* line, bool fromStart) {
  PairLevelMemo* memo = tPairLevels;
  const int32_t i = fromStart ? 0 : 1;
  if (memo && memo->Line == line && memo->TurnKnown[i]) return memo->Turn[i];
  sPLineVertex* turn = nullptr;
  FindSharpVertexOnsPLine(line, fromStart, kSharpTurnDot, &turn);
  if (memo && memo->Line == line) {
    memo->Turn[i] = turn;
    memo->TurnKnown[i] = true;
  }
  return turn;
}

// GetPointOnPolylineStation from the line's start (searched from `from`):
// the chainage of the segment the point projects onto and the distance along
// it. The chainage of a segment is the sum of the segments before it, in
// order, as the chainage map holds it: while the pair's map is at hand it is
// read there instead of walked again, and the foot is found through the
// line's segment runs.
bool StationAlong(const sPLine* line, const sPoint* point, const sPLineVertex* from, double* station) {
  PairLevelMemo* memo = tPairLevels;
  if (!memo || memo->Line != line || !memo->Map || !line || !point)
    return GetPointOnPolylineStation(line, point, station, nullptr, false, from);
  *station = 0.0;
  sPoint at = *point;
  sPLineVertex* segment = nullptr;
  if (!memo->Feet) memo->Feet.emplace(line);
  if (!memo->Feet->Project(point, from, &at, &segment)) return false;
  if (!segment->Next) return false;
  double section = 0.0, along = 0.0;
  if (!memo->Map->Chainage(segment, &section))
    return GetPointOnPolylineStation(line, point, station, nullptr, false, from);
  if (!DistancePointOnPolylineSegmentToEnd(&at, segment, true, &along)) return false;
  *station = section + along;
  return true;
}

// The chainages of a and b along the line, searched from `from`.
bool LevelPointStations(const sPLine* line, int32_t side, const sPoint& a, const sPoint& b, const sPLineVertex* from,
                        double* sa, double* sb) {
  PairLevelMemo* memo = tPairLevels;
  PairLevelMemo::Stations* known = memo && memo->Line == line ? &memo->Side[side == kEntrySide ? 0 : 1] : nullptr;
  if (known && known->Known && known->From == from && SamePoint(known->A, a) && SamePoint(known->B, b)) {
    *sa = known->Sa;
    *sb = known->Sb;
    return known->Found;
  }
  const bool found = StationAlong(line, &a, from, sa) && StationAlong(line, &b, from, sb);
  if (known) *known = PairLevelMemo::Stations{true, found, a, b, from, *sa, *sb};
  return found;
}

double Roundel(Junction* junction, const sPoint& p) { return CalcElevationOnRoundelPoint(junction, &p, 0); }

bool Fill(sPoint* point, const sPoint& at, double level) {
  *point = sPoint{at.x, at.y, level};
  return true;
}

bool Clear(sPoint* point) {
  if (point) *point = sPoint{};
  return point != nullptr;
}

// The point on the outer definition line level with the transition point T:
// across the alignment at T, else T's projection near it.
bool TransitionOnOuterLine(Junction* junction, JunctionArm* arm, int32_t side, const sPLine* outer, sPoint* point) {
  sPoint t{};
  double direction = 0.0;
  if (!GetArmSideTransitionPoint(junction, arm, side, &t, nullptr, nullptr, &direction) || !sPLine::IsALine(outer))
    return false;
  const double w = JunctionArm::TotalWidth(arm);
  const double nx = -std::sin(direction), ny = std::cos(direction);
  const sPoint from{t.x + w * nx, t.y + w * ny, 0.0};
  const sPoint to{t.x - w * nx, t.y - w * ny, 0.0};
  sPLine crossings;
  const int32_t n = IntersectsPLineAndLine(&crossings, outer, &from, &to, false, nullptr, nullptr);
  bool found = false;
  if (n == 1 && crossings.FirstVertex) {
    *point = crossings.FirstVertex->Point;
    found = true;
  }
  sPLine::Drop(&crossings);
  if (found) return true;
  sPLineVertex* segment = nullptr;
  return ProjectPointOntoPolylineOrNearVertexNear(outer, &t, false, 2.0 * w, point, &segment);
}

bool TransitionPoint(const ArmLevelPoints* p, JunctionArm* arm, int32_t side, sPoint* point) {
  const JunctionArmSideValues& values = side == kEntrySide ? arm->Entry : arm->Exit;
  sPoint at{};
  if (TransitionOnOuterLine(p->Junction, arm, side, &values.CalculatedLines.OuterDefinitionLine, &at)) {
    at.z = 0.0;
    if (InterpolatedLevel(p, side, &at)) return Fill(point, at, at.z);
  }
  at = values.IntersectPoints.PointF;
  at.z = 0.0;
  const bool ok = InterpolatedLevel(p, side, &at);
  *point = at;
  return ok;
}

bool VerticalTransitionOf(const JunctionArm* arm, VerticalTransition* out) {
  out->On = (arm->Flags2 & kArmVerticalTransition) && arm->VerticalTransitionRadius > 0.0;
  out->Grade = arm->GradeAtStart;
  out->Radius = arm->VerticalTransitionRadius;
  return out->On;
}

bool InLine(const sPLine* line, const sPLineVertex* v) { return v && line && v->Owner == line->VertexList(); }

sPLineVertex* NearestOnLine(const sPLine* line, const sPoint* point) {
  sPLineVertex* v = nullptr;
  double d = 0.0;
  if (!NearestVertexOnPolylineSection(point, line, nullptr, nullptr, nullptr, &v, &d)) return nullptr;
  return v;
}

// Appends the line's vertices from `from` through `to` with their present
// levels, the first of them (the last with lastTakes) at the level; the
// output vertex that took it.
sPLineVertex* AppendRunTaking(sPLine* output, const sPLineVertex* from, const sPLineVertex* to, double level,
                              bool lastTakes) {
  sPLineVertex* taking = nullptr;
  for (const sPLineVertex* v = from; v; v = v->Next) {
    sPLineVertex* added = AppendLevelPoint(output, &v->Point);
    if (!added && output->LastVertex) added = output->LastVertex;
    if ((lastTakes && v == to) || (!lastTakes && v == from)) {
      taking = added;
      if (taking) taking->z = level;
    }
    if (v == to) break;
  }
  return taking;
}

}  // namespace

// ---------------------------------------------------------------------------
// Level points

void MendZeroStation(sPoint* station, const sPoint& a, const sPoint& b) {
  if (!station || station->z != 0.0 || a.z == 0.0 || b.z == 0.0 || (a.z > 0.0) != (b.z > 0.0)) return;
  const bool byY = a.x == b.x;
  const double span = byY ? b.y - a.y : b.x - a.x;
  if (span == 0.0) return;
  const double f = ((byY ? station->y - a.y : station->x - a.x)) / span;
  station->z = a.z + f * (b.z - a.z);
}

JunctionArm* LevelPointsNextArm(const ArmLevelPoints* p) {
  return Ready(p) ? JunctionArm::GetNextExitArm(p->Arm, p->Junction) : nullptr;
}

bool ArmStartPoint(const ArmLevelPoints* p, sPoint* point) {
  if (!Clear(point) || !Ready(p) || !p->Arm->AdjustedAlignment.FirstVertex) return false;
  return Fill(point, p->Arm->AdjustedAlignment.FirstVertex->Point, p->Arm->ElevationAtStart);
}

bool NextArmStartPoint(const ArmLevelPoints* p, sPoint* point) {
  JunctionArm* next = LevelPointsNextArm(p);
  if (!Clear(point) || !next || !next->AdjustedAlignment.FirstVertex) return false;
  return Fill(point, next->AdjustedAlignment.FirstVertex->Point, next->ElevationAtStart);
}

bool ArmIntersectPoint(const ArmLevelPoints* p, sPoint* point) {
  if (!Clear(point) || !Ready(p)) return false;
  return Fill(point, p->Arm->IntersectPoint, Roundel(p->Junction, p->Arm->IntersectPoint));
}

bool NextArmIntersectPoint(const ArmLevelPoints* p, sPoint* point) {
  JunctionArm* next = LevelPointsNextArm(p);
  if (!Clear(point) || !next) return false;
  return Fill(point, next->IntersectPoint, Roundel(p->Junction, next->IntersectPoint));
}

bool EntryTransitionPoint(const ArmLevelPoints* p, sPoint* point) {
  if (!Clear(point) || !Ready(p)) return false;
  return TransitionPoint(p, p->Arm, kEntrySide, point);
}

bool ExitTransitionPoint(const ArmLevelPoints* p, sPoint* point) {
  JunctionArm* next = LevelPointsNextArm(p);
  if (!Clear(point) || !next) return false;
  return TransitionPoint(p, next, kExitSide, point);
}

bool EntryCrownStation(const ArmLevelPoints* p, sPoint* point) {
  if (!Clear(point) || !Ready(p) || !p->Arm->SurfaceConstruction.ConstructionEntryDiroraduvCrownLine.FirstVertex)
    return false;
  sPoint at{};
  if (!GetArmSideCrownStation(p->Junction, p->Arm, kEntrySide, &at, nullptr)) return false;
  at.z = 0.0;
  const bool ok = InterpolatedLevel(p, kEntrySide, &at);
  *point = at;
  return ok;
}

bool ExitCrownStation(const ArmLevelPoints* p, sPoint* point) {
  JunctionArm* next = LevelPointsNextArm(p);
  if (!Clear(point) || !next || !p->Arm->SurfaceConstruction.ConstructionExitDiroraduvCrownLine.FirstVertex)
    return false;
  sPoint at{};
  if (!GetArmSideCrownStation(p->Junction, next, kExitSide, &at, nullptr)) return false;
  at.z = 0.0;
  const bool ok = InterpolatedLevel(p, kExitSide, &at);
  *point = at;
  return ok;
}

bool EntryCrownEnd(const ArmLevelPoints* p, sPoint* point) {
  if (!Clear(point) || !Ready(p)) return false;
  const sPLineVertex* last = p->Arm->SurfaceConstruction.ConstructionEntryDiroraduvCrownLine.LastVertex;
  return last && Fill(point, last->Point, Roundel(p->Junction, last->Point));
}

bool ExitCrownEnd(const ArmLevelPoints* p, sPoint* point) {
  if (!Clear(point) || !Ready(p)) return false;
  const sPLineVertex* last = p->Arm->SurfaceConstruction.ConstructionExitDiroraduvCrownLine.LastVertex;
  return last && Fill(point, last->Point, Roundel(p->Junction, last->Point));
}

bool EntryEtwIcdPoint(const ArmLevelPoints* p, sPoint* point) {
  if (!Clear(point) || !Ready(p)) return false;
  const sPoint& at = p->Arm->Entry.IntersectPoints.OuterETWICDIntersect;
  return Fill(point, at, Roundel(p->Junction, at));
}

bool ExitEtwIcdPoint(const ArmLevelPoints* p, sPoint* point) {
  JunctionArm* next = LevelPointsNextArm(p);
  if (!Clear(point) || !next) return false;
  const sPoint& at = next->Exit.IntersectPoints.OuterETWICDIntersect;
  return Fill(point, at, Roundel(p->Junction, at));
}

bool EntryPointF(const ArmLevelPoints* p, sPoint* point) {
  if (!Clear(point) || !Ready(p)) return false;
  *point = p->Arm->Entry.IntersectPoints.PointF;
  point->z = 0.0;
  return InterpolatedLevel(p, kEntrySide, point);
}

bool ExitPointF(const ArmLevelPoints* p, sPoint* point) {
  JunctionArm* next = LevelPointsNextArm(p);
  if (!Clear(point) || !next) return false;
  *point = next->Exit.IntersectPoints.PointF;
  point->z = 0.0;
  return InterpolatedLevel(p, kExitSide, point);
}

bool InterpolatedLevel(const ArmLevelPoints* p, int32_t side, sPoint* point) {
  if (!point || !Ready(p)) return false;
  sPoint a{}, b{};
  const bool entry = side == kEntrySide;
  if (entry ? !(ArmStartPoint(p, &a) && ArmIntersectPoint(p, &b))
            : !(NextArmStartPoint(p, &a) && NextArmIntersectPoint(p, &b)))
    return false;
  const sPLine* line = &p->Arm->SurfaceConstruction.ConstructionAlignment;
  if (!sPLine::IsALine(line)) return false;
  // The departure's points are searched from where the line turns onto the
  // departure road, so that they do not fall on the approach.
  sPLineVertex* from = entry ? nullptr : SharpTurn(line, false);
  double sa = 0.0, sb = 0.0, sp = 0.0;
  if (!LevelPointStations(line, side, a, b, from, &sa, &sb) || !StationAlong(line, point, from, &sp))
    return false;
  const double g = sb != sa ? (b.z - a.z) / (sb - sa) : 0.0;
  point->z = a.z + (sp - sa) * g;
  return true;
}

// ---------------------------------------------------------------------------
// Levelling

sPLineVertex* AppendLevelPoint(sPLine* output, const sPoint* point) {
  if (!output || !point) return nullptr;
  if (const sPLineVertex* last = output->LastVertex) {
    const double dx = last->x - point->x, dy = last->y - point->y;
    if (dx * dx + dy * dy <= kAppendCloseness) return nullptr;
  }
  return sPLine::Add(output, point->x, point->y, point->z, 0.0);
}

bool InterpolateLevelsBetween(const ChainageMap* map, const sPoint* a, const sPoint* b,
                              const sPLineVertex** cursor, sPLine* output, const sPLineVertex* sectionEnd) {
  if (!map || !a || !b || !cursor || !*cursor || !output) return false;
  double sa = 0.0, sb = 0.0;
  if (!map->ChainageNearPoint(a, *cursor, false, sectionEnd, &sa) ||
      !map->ChainageNearPoint(b, *cursor, true, sectionEnd, &sb))
    return false;
  if (sa > sb) {
    double firstHalf = 0.0;
    if (!map->ChainagesNearPointByHalf(a, &firstHalf, &sa) || !map->ChainagesNearPointByHalf(b, &firstHalf, &sb))
      return false;
  }
  // Equal chainages leave no gradient: every vertex takes A's level.
  const double g = sb != sa ? (b->z - a->z) / (sb - sa) : 0.0;
  bool appended = false;
  // The line's end stays where it is unless the levels go onto the line
  // itself.
  const bool ownLine = map->Polyline() == output;
  const sPLineVertex* lastVertex = map->LastVertex();
  const sPLineVertex* v = *cursor;
  while (v) {
    double s = 0.0;
    if (map->Chainage(v, &s)) {
      if (s - sa > sb - sa) {
        *cursor = v->Previous ? v->Previous : v;
        return appended;
      }
      // The interpolated level itself: a line drawn at some level must not
      // carry that level into the approach.
      const sPoint level{v->x, v->y, a->z + (s - sa) * g};
      if (AppendLevelPoint(output, &level)) appended = true;
    }
    if (v == (ownLine ? map->LastVertex() : lastVertex)) {
      v = nullptr;
      break;
    }
    v = v->Next;
  }
  *cursor = v;
  return appended;
}

bool RoundelLevelsAlong(Junction* junction, int32_t armCount, const sPoint* target, const sPLineVertex* stop,
                        const sPLineVertex** cursor, sPLine* output) {
  if (!junction || !target || !cursor || !*cursor || !output) return false;
  const double near = 200.0 * CorvaldCadEntity::_1mm(junction);
  const double outside = JunctionRoundabout::OutsideETWRadius(junction) + junction->CurbOffset;
  double previous = DBL_MAX;
  bool appended = false;
  for (int32_t i = 0;; ++i) {
    const sPLineVertex* v = *cursor;
    const sPoint level{v->x, v->y, Roundel(junction, v->Point)};
    if (AppendLevelPoint(output, &level)) appended = true;
    if (v == stop) break;
    const double dx = v->x - target->x, dy = v->y - target->y;
    const double m = dx * dx + dy * dy;
    if (m < near * near && i > 3) break;
    if (armCount > 1 && m > previous && m < outside * outside) break;
    if (!v->Next) break;
    *cursor = v->Next;
    previous = m;
  }
  return appended;
}

namespace {

// Chord of a vertical curve as a part of its radius (the sag of such a chord
// is an eight-millionth of the radius), and the most vertices a curve adds.
constexpr double kVerticalCurveChord = 1e-3;
constexpr int32_t kMaxVerticalCurveVertices = 20000;

// Divides every straight segment from `from` to `to` into pieces no longer
// than the chord, within the budget.
void DivideSectionForCurve(sPLine* line, sPLineVertex* from, const sPLineVertex* to, double chord) {
  if (!(chord > 0.0)) return;
  int32_t budget = kMaxVerticalCurveVertices;
  for (sPLineVertex* v = from; v && v != to && v->Next; ) {
    sPLineVertex* next = v->Next;
    if (std::fabs(v->Bulge) <= 1e-12) {
      const double length = Distance2D(&v->Point, &next->Point);
      const int32_t n = static_cast<int32_t>(std::min<double>(budget + 1.0, std::ceil(length / chord)));
      const sPoint a = v->Point, b = next->Point;
      sPLineVertex* at = v;
      for (int32_t i = 1; i < n && budget > 0; ++i, --budget) {
        sPLineVertex* added = NewsPLineInsertedVertex(line, at, "JTN_RoadSurfaceLevels", __LINE__);
        if (!added) return;
        const double t = static_cast<double>(i) / n;
        added->x = a.x + t * (b.x - a.x);
        added->y = a.y + t * (b.y - a.y);
        added->z = a.z + t * (b.z - a.z);
        added->Bulge = 0.0;
        at = added;
      }
    }
    v = next;
  }
}

}  // namespace

bool ApplyVerticalCurve(sPLine* output, double anchorLevel, sPLineVertex* vertex, bool fromStart, double grade,
                        double radius) {
  if (!output || !vertex || radius < 0.0 || !InLine(output, vertex)) return false;
  sPLineVertex* anchorVertex = fromStart ? output->FirstVertex : output->LastVertex;
  if (!anchorVertex || anchorVertex == vertex) return false;
  anchorVertex->z = anchorLevel;
  const sPoint anchor = anchorVertex->Point;
  const sPoint target = vertex->Point;
  sPoint centre{}, tangent{}, direction{};
  double r = radius;
  if (!GradedTangentPoints3D(&anchor, grade, r, &target, &centre, &tangent, nullptr, nullptr, &direction)) {
    // No curve of that radius fits between the two points: the radius that
    // just does.
    if (!GradedCircleRadius3D(&anchor, grade, &target, &r) ||
        !GradedTangentPoints3D(&anchor, grade, r, &target, &centre, &tangent, nullptr, nullptr, &direction))
      return false;
  }
  // The levels are those of the vertices, and a straight run in plan keeps
  // only its ends: the run under the curve is divided so that the levels
  // between vertices stay within a ten-millionth of the radius of the curve.
  DivideSectionForCurve(output, fromStart ? anchorVertex : vertex, fromStart ? vertex : anchorVertex,
                        r * kVerticalCurveChord);
  // Each vertex takes the level of the profile point level with it: the
  // profile is read across the plan direction of the construction.
  const sPoint across{-direction.y, direction.x, 0.0};
  SetsPLineSectionZ(output, fromStart ? anchorVertex : vertex, fromStart ? vertex : anchorVertex, &anchor, &tangent,
                    &target, r, &centre, &across);
  return true;
}

bool LevelConstructionLine(Junction* junction, int32_t armCount, const ChainageMap* map,
                           const ArmLevelPoints* points, int32_t mode, const VerticalTransition& entry,
                           const VerticalTransition& exit, sPLine* output) {
  if (!junction || !map || !output || !Ready(points)) return false;
  const sPLine* line = map->Polyline();
  if (!line || !line->FirstVertex) return false;
  const bool crown = mode == kLevelCrown;
  sPoint P[7] = {};
  if (!crown) {
    if (!ArmStartPoint(points, &P[1]) || !ArmIntersectPoint(points, &P[2]) || !NextArmIntersectPoint(points, &P[3]) ||
        !NextArmStartPoint(points, &P[4]))
      return false;
  } else {
    if (!ArmStartPoint(points, &P[1]) || !EntryCrownStation(points, &P[2]) || !EntryCrownEnd(points, &P[3]) ||
        !ExitCrownEnd(points, &P[4]) || !ExitCrownStation(points, &P[5]) || !NextArmStartPoint(points, &P[6]))
      return false;
    MendZeroStation(&P[2], P[1], P[3]);
    MendZeroStation(&P[5], P[4], P[6]);
  }
  const sPLineVertex* VE = crown ? NearestOnLine(line, &P[3]) : nullptr;
  const sPLineVertex* VX = crown ? NearestOnLine(line, &P[4]) : nullptr;

  const sPLineVertex* cursor = line->FirstVertex;
  // A line that comes back near where it started (within 500 m each way,
  // 500 m itself included: arms drawn at round coordinates meet it exactly)
  // bounds the approach's searches at its middle, so that approach points do
  // not snap onto the departure.
  const sPLineVertex* bound = nullptr;
  const double span = 500.0 * CorvaldCadEntity::_1m(junction);
  if (std::fabs(line->FirstVertex->x - line->LastVertex->x) <= span &&
      std::fabs(line->FirstVertex->y - line->LastVertex->y) <= span) {
    const uint32_t n = CountPolylineVertices(line);
    bound = line->FirstVertex;
    for (uint32_t i = 0; i < n / 2 && bound->Next; ++i) bound = bound->Next;
  }

  // Approach.
  if (entry.On) {
    sPLineVertex* turn = nullptr;
    if (crown)
      turn = const_cast<sPLineVertex*>(VE);
    else
      turn = SharpTurn(line, true);
    if (!turn) return false;
    sPLineVertex* taking = AppendRunTaking(output, line->FirstVertex, turn, crown ? P[3].z : P[2].z, true);
    if (!taking || !output->FirstVertex) return false;
    ApplyVerticalCurve(output, P[1].z, taking, true, entry.Grade, entry.Radius);
    cursor = turn;
  } else {
    InterpolateLevelsBetween(map, &P[1], &P[2], &cursor, output, bound);
    if (crown && cursor) InterpolateLevelsBetween(map, &P[2], &P[3], &cursor, output, bound);
  }
  if (!cursor) return false;

  // Round the circulatory carriageway.
  RoundelLevelsAlong(junction, armCount, crown ? &P[4] : &P[3], nullptr, &cursor, output);

  // Departure.
  const sPoint S = crown ? P[5] : P[3];
  sPoint T = crown ? P[6] : P[4];
  T.x = line->LastVertex->x;
  T.y = line->LastVertex->y;
  if (!exit.On) {
    if (crown) {
      InterpolateLevelsBetween(map, &P[4], &P[5], &cursor, output, nullptr);
      if (!cursor && Distance2D(&line->LastVertex->Point, &P[5]) < Distance2D(&line->LastVertex->Point, &P[6]))
        return true;
      if (!cursor) return false;
    }
    return InterpolateLevelsBetween(map, &S, &T, &cursor, output, nullptr);
  }
  sPLineVertex* turn = nullptr;
  if (crown)
    turn = const_cast<sPLineVertex*>(VX);
  else
    turn = SharpTurn(line, false);
  if (!turn) return false;
  sPLineVertex* taking = AppendRunTaking(output, turn, line->LastVertex, crown ? P[4].z : P[3].z, false);
  if (!taking) return false;
  return ApplyVerticalCurve(output, T.z, taking, false, exit.Grade, exit.Radius);
}

void LevelArmPair(Junction* junction, int32_t armCount, JunctionArm* E) {
  if (!junction || !E || armCount <= 0) return;
  JunctionArm* X = nullptr;
  bool anyExit = false;
  int32_t index = -1;
  for (int32_t i = 0; i < armCount && i < kJunctionMaxArms; ++i) {
    const JunctionArm* arm = junction->ArmTable[i].Arm;
    if (arm && !(arm->Flags & kNotPairExit)) anyExit = true;
    if (arm == E && index < 0) index = i;
  }
  if (index >= 0 && anyExit) {
    JunctionArm* next = junction->ArmTable[(index + 1) % armCount].Arm;
    if (next && !(next->Flags & kNotPairExit)) X = next;
  }
  VerticalTransition vE{}, vX{};
  VerticalTransitionOf(E, &vE);
  VerticalTransitionOf(X ? X : E, &vX);
  const ArmLevelPoints points{junction, E};
  JunctionArmSurfaceConstruction& s = E->SurfaceConstruction;
  // The alignment does not change while its pair is levelled: its chainages
  // serve every level read along it.
  const ChainageMap alignmentMap(&s.ConstructionAlignment);
  const PairLevelScope levels(&s.ConstructionAlignment, &alignmentMap);

  const bool aligned = LevelConstructionLine(junction, armCount, &alignmentMap, &points, kLevelAlignment, vE, vX,
                                             &s.ConstructionElevatedAlignment);
  if (!aligned && armCount > 1) return;
  const sPLine* reference = &s.ConstructionElevatedAlignment;

  if (DiroraduvCrownMode(junction)) {
    const double mm = CorvaldCadEntity::_1mm(junction);
    sPLine* crown = &s.ConstructionDiroraduvCrownLine;
    PushsPLineVerticesOutOfCircle(&junction->Location, CrownRadius(junction, junction->Surface.Fraction[0]), crown,
                                  50.0 * mm, false);
    SetPolylineMinDistanceToOtherPolyline(&s.ConstructionAlignment, crown, 25.0 * mm, 250.0 * mm,
                                          junction->HostData.DrivingConvention == 2);
    ChainageMap map(crown);
    if (LevelConstructionLine(junction, armCount, &map, &points, kLevelCrown, vE, vX,
                              &s.ConstructionElevatedDiroraduvCrownline) &&
        CountPolylineVertices(&s.ConstructionElevatedDiroraduvCrownline) >= 2)
      reference = &s.ConstructionElevatedDiroraduvCrownline;
  }

  JunctionArm* nextExit = JunctionArm::GetNextExitArm(E, junction);
  // Both edges of the pair are levelled to the same points: found once.
  EdgeLevelTargets targets{};
  const bool targeted = GetEdgeLevelTargets(&points, &targets);
  // The edge of carriageway, and the kerb where no slip lane has its own,
  // are levelled together: they are levelled from the same reference.
  const bool slipLanes = JunctionArm::HasSlipLanes(E);
  sPLine edge, kerb;
  std::optional<ChainageMap> edgeMap, kerbMap;
  if (nextExit && JoinInterArmEdge(&edge, &E->Entry.CalculatedLines.OuterDefinitionLine,
                                   &nextExit->Exit.CalculatedLines.OuterDefinitionLine) == 1) {
    edgeMap.emplace(&edge);
    if (!targeted) sPLine::Drop(&s.ConstructionElevatedOuterETW);
  }
  if (!slipLanes && nextExit &&
      JoinInterArmEdge(&kerb, &E->Entry.CalculatedLines.OuterCurbLine, &nextExit->Exit.CalculatedLines.OuterCurbLine) ==
          1) {
    kerbMap.emplace(&kerb);
    if (!targeted) sPLine::Drop(&s.ConstructionElevatedOuterKerb);
  }
  if (targeted)
    LevelPairEdges(junction, armCount, E, X, edgeMap ? &*edgeMap : nullptr, &s.ConstructionElevatedOuterETW,
                   kerbMap ? &*kerbMap : nullptr, &s.ConstructionElevatedOuterKerb, reference, &points, &targets);
  edgeMap.reset();
  kerbMap.reset();
  sPLine::Drop(&edge);
  sPLine::Drop(&kerb);
  if (!slipLanes) return;
  BuildSlipLaneInnerLineLevels(junction, E, X, &s.ConstructionElevatedOuterETW, &s.ConstructionElevatedSlipLaneInnerLine);
  // The slip lane's outer lines fall from the centre line, in every mode.
  const sPLine* inner = &s.ConstructionElevatedSlipLaneInnerLine;
  BuildSlipLaneOuterLevels(junction, E, X, &s.ConstructionElevatedAlignment, inner,
                           &s.ConstructionElevatedSlipLaneOuterLine, &s.ConstructionElevatedOuterKerb);
}
