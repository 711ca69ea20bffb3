/*
 * Turns a follow line, a linked list of points with bulges, into the vertices of a parallel
 * parking row. OffsetRowFromCursor settles a signed distance from a typed value or from the
 * cursor, and CalcOffsetRowPoints widens it where a source row needs more room. The line is then
 * offset as a whole polyline or point by point, and the row is recalculated. The command record
 * carries the follow points, the source row and the last offset from one call to the next, so the
 * follow points must be filled before an offset can place vertices.
 */
#include "host/krx/KRX_ParallelRows.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

#include "DrawingSettings.h"
#include "Slots.h"
#include "Units.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Projections.h"
#include "dwg/DWG_Segments.h"
#include "host/krx/KRX_ParkingCommands.h"
#include "lib_geom.h"
#include "host/krx/KRX_Lists.h"

namespace {

constexpr char kSource[] = "HOST\\KRX\\PARALLELROWS";
constexpr double kPiValue = std::numbers::pi;
constexpr int32_t kStraightAngle = 180000;  // thousandths of a degree

ParkingVertexDetails* FirstVertex(const ParkingRowDetails* row) {
  return row ? static_cast<ParkingVertexDetails*>(row->Vertices.Head) : nullptr;
}
ParkingVertexDetails* NextVertex(const ParkingVertexDetails* vertex) {
  return vertex ? static_cast<ParkingVertexDetails*>(vertex->Header.Next) : nullptr;
}

double Radians(int32_t milliDegrees) { return milliDegrees / 1000.0 * kPiValue / 180.0; }

// Within [-pi, pi].
double Reduced(double angle) {
  // The remainder keeps the sign of its dividend and lies strictly within one full turn, so a
  // single correction is enough: 3*pi/2 becomes -pi/2.
  angle = std::fmod(angle, 2 * kPiValue);
  if (angle > kPiValue) angle -= 2 * kPiValue;
  if (angle < -kPiValue) angle += 2 * kPiValue;
  return angle;
}

sPoint Along(const sPoint& from, double angle, double distance) {
  return {from.x + distance * std::cos(angle), from.y + distance * std::sin(angle), from.z};
}

double Direction(const sPoint& from, const sPoint& to) { return std::atan2(to.y - from.y, to.x - from.x); }

// What one side of a row takes up across the row (0 when it is disabled):
// its footpath and bay depth, and its aisle.
struct SideRoom {
  double Depth = 0;
  double Aisle = 0;
};
SideRoom RoomOf(const ParkingRowDetails* row, int32_t side) {
  SideRoom room;
  if (!row->Sides[side].Enabled) return room;
  double footpath = 0, depth = 0, aisle = 0;
  GetParkingRowSideValues(row, side, &footpath, &depth, &aisle);
  room.Depth = footpath + depth;
  room.Aisle = aisle;
  return room;
}

void DropRowVertices(ParkingRowDetails* row) {
  // Works from the tail and relies on the drop to unlink the vertex. The saved pointer is
  // afterwards compared as an address and not read through.
  while (auto* vertex = static_cast<ParkingVertexDetails*>(row->Vertices.Tail)) {
    ParkingVertexDetails* gone = vertex;
    DropParkingVertexDetails(&gone);
    if (row->Vertices.Tail == vertex) break;  // not unlinked: stop rather than loop
  }
}

// Drawing units of a length in micrometres, with the current drawing's
// unit factor and scale.
double DrawingLength(double micrometres) {
  const DrawingSettings* settings = CurrentDrawingSettingsPtr();
  // A missing or zero factor falls back to 1000000 micrometres per unit, which makes the drawing
  // unit a metre: 4000000 then gives 4.0. A zero scale likewise counts as 1, so the division is
  // never by zero.
  double f = settings && settings->DrawingUnits ? settings->DrawingUnits->Factor : 0.0;
  if (f == 0.0) f = 1000000.0;
  double s = settings ? settings->DrawingUnitsPerMasterUnit : 0.0;
  if (s == 0.0) s = 1.0;
  return micrometres * s / f;
}

// Offsets by the polyline method: the follow line simplified and offset as
// a whole. 1, -1 when the line is too short or cannot be offset, 0 when no
// polyline could be made.
int32_t PlaceByPolyline(ParkingRowCommandData* data, ParkingRowDetails* row, const FollowPts* first, double offset,
                        double threshold) {
  // Matters to the end of the command as well: EndOfNewRow skips the side question for mode 2, so
  // the reset to 0 lets that question be asked.
  if (row->BayInterlockMode == 2) row->BayInterlockMode = 0;
  sPLine line;
  if (CreatesPlineFromFollowPoints(&line, first) != 1) return 0;
  SimplifysPLine(&line, DrawingLength(2000.0), DrawingLength(100000.0), 0.0005, nullptr, nullptr, 0.0, 0.0);
  // The caller's threshold is 4 m in drawing units, so the measured distance has to reach 8 m
  // here.
  if (MaximumDistance2PolylinePoints(&line) < 2 * threshold) {
    // The offset is recomputed while the cursor is dragged, so the flag keeps the message from
    // coming up again at later positions. RunSelect clears it for the next selection.
    if (data && !data->TooShortShown) {
      DisplayCADMsg(499);
      data->TooShortShown = 1;
    }
    sPLine::Drop(&line);
    return -1;
  }
  sPLine offsetLine;
  // Positive means left in this module, and the polyline call takes the opposite sign.
  if (!CreateOffsetsPline(&offsetLine, &line, -offset, true, false, false)) {
    sPLine::Drop(&offsetLine);
    sPLine::Drop(&line);
    return -1;
  }
  // The old vertices go only once the offset line exists, so the -1 returns above leave the row's
  // previous shape in place.
  DropRowVertices(row);
  for (const sPLineVertex* v = offsetLine.FirstVertex; v; v = v->Next) {
    ParkingVertexDetails* made = CreateParkingVertexDetails(row);
    if (!made) break;
    made->Point = v->Point;
    made->Bulge = v->Bulge;
  }
  sPLine::Drop(&offsetLine);
  sPLine::Drop(&line);
  return 1;
}

// Offsets point by point; the row stops before a vertex whose segment turns
// away from the line's by more than pi/4 (the offset has folded over).
int32_t PlaceByPoints(ParkingRowDetails* row, ParkingRowDetails* source, const FollowPts* first, double offset) {
  DropRowVertices(row);
  ParkingVertexDetails* previous = nullptr;
  const FollowPts* previousPoint = nullptr;
  for (const FollowPts* f = first; f; f = NextFollowPts(f)) {
    sPoint at{};
    if (OffsetFromFollowPoint(row, source, f, offset, &at) != 1) return -1;
    ParkingVertexDetails* made = CreateParkingVertexDetails(row);
    if (!made) return -1;
    made->Point = at;
    made->Bulge = f->Bulge;
    // The previous vertex's segment can be judged only now that its end has been made. If the line
    // runs at 0 degrees and the offset segment at 180, the new vertex is dropped and the row ends
    // at the previous one, which still counts as success. Arcs are not tested.
    if (previous && previous->Bulge == 0.0) {
      // The difference has to be reduced first: directions of 179 and -179 degrees differ by 358,
      // but the real turn is 2.
      const double turned = Reduced(GetParkingVertexAngle(previous) - AngleOfFollowPoint(previousPoint));
      if (std::abs(turned) > kPiValue / 4) {
        DropParkingVertexDetails(&made);
        break;
      }
    }
    previous = made;
    previousPoint = f;
  }
  return 1;
}

}  // namespace

FollowPts* AppendFollowPoint(LinkedList* list, const sPoint& point, double bulge) {
  if (!list) return nullptr;
  auto* node = static_cast<FollowPts*>(AllocateMemory(kStructIdFollowPts, sizeof(FollowPts), kSource, __LINE__));
  if (!node) return nullptr;
  node->Point = point;
  node->Bulge = bulge;
  AppendToList(list, node);
  return node;
}

// A 0 from here makes PlaceByPolyline return 0 too, and CalcOffsetRowPoints then falls back to
// placing point by point.
int32_t CreatesPlineFromFollowPoints(sPLine* polyline, const FollowPts* first) {
  if (!polyline || !first) return 0;
  for (const FollowPts* f = first; f; f = NextFollowPts(f)) {
    sPLineVertex* vertex = NewsPLineVertex(polyline, kSource, __LINE__);
    if (!vertex) return 0;
    vertex->Point = f->Point;
    vertex->Bulge = f->Bulge;
  }
  return 1;
}

bool FollowPointsCurveHasBulges(const FollowPts* first) {
  for (const FollowPts* f = first; f; f = NextFollowPts(f))
    if (f->Bulge != 0.0) return true;
  return false;
}

int32_t FollowPointsVertexCount(const FollowPts* first) {
  int32_t n = 0;
  for (const FollowPts* f = first; f; f = NextFollowPts(f)) ++n;
  return n;
}

int32_t CopySelectedRowValuesForParallelParkingRow(ParkingRowCommandData* data, ParkingRowDetails* row,
                                                   ParkingRowDetails* source, const sPoint*) {
  if (!data || !row || !source) return 1;
  // With a source row remembered, later offsets are held to the room both rows need. A picked line
  // leaves it null and its offsets unclamped.
  data->SourceRow = source;
  for (const ParkingVertexDetails* v = FirstVertex(source); v; v = NextVertex(v))
    AppendFollowPoint(&data->FollowPoints, v->Point, v->Bulge);
  // Side 0 of the new row takes its values from side 1 of the source and the other way round.
  row->Sides[0].DirectionOfTravel = source->Sides[1].DirectionOfTravel;
  row->Sides[1].DirectionOfTravel = source->Sides[0].DirectionOfTravel;
  // Angles are mirrored about a straight angle, so 60000 on the source's side 1 becomes 120000 on
  // the new row's side 0.
  row->Sides[0].StartCurbAngle = kStraightAngle - source->Sides[1].StartCurbAngle;
  row->Sides[1].StartCurbAngle = kStraightAngle - source->Sides[0].StartCurbAngle;
  row->Sides[0].EndCurbAngle = kStraightAngle - source->Sides[1].EndCurbAngle;
  row->Sides[1].EndCurbAngle = kStraightAngle - source->Sides[0].EndCurbAngle;
  UpdateParkingRowPropertiesDialog(1, row);
  return 1;
}

int32_t OffsetFromFollowPoint(ParkingRowDetails* row, ParkingRowDetails* source, const FollowPts* point,
                              double offset, sPoint* result) {
  if (!point || !result) return -1;
  const sPoint& p = point->Point;
  const FollowPts* previous = PreviousFollowPts(point);
  const FollowPts* next = NextFollowPts(point);
  // The source side that faces the new row: side 0 lies to the left of the line, side 1 to the
  // right.
  const int32_t k = offset < 0 ? 1 : 0;
  *result = p;
  // 1.
  if (offset == 0.0 || (!previous && !next)) return 1;
  // 2. and 3.: the ends follow the source row's curb line on the facing side.
  if (!previous || !next) {
    // The first point uses the direction of its outgoing segment. The last point has none, so it
    // takes the direction in which the line arrives: the arc's tangent there, or the previous
    // segment's angle.
    const bool start = !previous;
    double a = 0;
    if (start) {
      a = AngleOfFollowPoint(point);
    } else if (previous->Bulge != 0.0) {
      if (!PointOnBulgeArcTangentAngle(&previous->Point, &p, previous->Bulge, &p, &a)) return -1;
    } else {
      a = AngleOfFollowPoint(previous);
    }
    // A right angle stands when there is no source row or its facing side is disabled, so the end
    // is then moved square to the line.
    double b = kPiValue / 2;
    if (source && source->Sides[k].Enabled) {
      const int32_t curb = start ? source->Sides[k].StartCurbAngle : source->Sides[k].EndCurbAngle;
      b = Radians(curb);
      if (k == 1) b = kPiValue - b;
      // Both sides of the new row get the same slanted end line, so their angles add up to 180000.
      // A curb angle of 60000 on source side 0 gives 60000 and 120000; on source side 1 it gives
      // 120000 and 60000.
      const int32_t side0 = k == 0 ? curb : kStraightAngle - curb;
      const int32_t side1 = k == 0 ? kStraightAngle - curb : curb;
      if (row) {
        (start ? row->Sides[0].StartCurbAngle : row->Sides[0].EndCurbAngle) = side0;
        (start ? row->Sides[1].StartCurbAngle : row->Sides[1].EndCurbAngle) = side1;
      }
    }
    // Dividing by the sine keeps the distance square to the line equal to the offset. At 60
    // degrees an offset of 5 moves the point about 5.77 along the curb line. A sine of exactly
    // zero would divide by zero, so the plain offset is used instead.
    const double sine = std::sin(b);
    *result = Along(p, a + b, sine != 0.0 ? offset / sine : offset);
    return 1;
  }
  // 4. Straight on both sides: the mitre point of the two offset lines.
  if (previous->Bulge == 0.0 && point->Bulge == 0.0) {
    const double a1 = Direction(previous->Point, p);
    const double a2 = Direction(p, next->Point);
    // For a corner from 0 to 90 degrees with a middle angle of 45, the mitre points at 135
    // degrees. The sine is then about 0.707, and an offset of 5 moves the point 7.07, to (-5, 5)
    // from the corner, where both offset lines meet.
    const double m = MidAngle(a1, a2) + kPiValue / 2;
    const double t = std::sin(modAngle(m - a2));
    *result = Along(p, m, t != 0.0 ? offset / t : offset);
    return 1;
  }
  // 5. Next to an arc: along the left normal at the point.
  sPLine three;
  // The normal at a vertex beside an arc depends on both neighbours, so a throwaway polyline of
  // three vertices is built around the point.
  const FollowPts* around[] = {previous, point, next};
  sPLineVertex* middle = nullptr;
  for (const FollowPts* f : around) {
    sPLineVertex* v = NewsPLineVertex(&three, kSource, __LINE__);
    if (!v) break;
    v->Point = f->Point;
    v->Bulge = f->Bulge;
    if (f == point) middle = v;
  }
  double normal = 0;
  const bool found = middle && PolylineVertexNormalAngle(middle, true, &normal);
  sPLine::Drop(&three);
  if (found) *result = Along(p, normal, offset);
  return 1;
}

int32_t CalcOffsetRowPoints(ParkingRowCommandData* data, ParkingRowDetails* row, ParkingRowDetails* source,
                            double offset) {
  if (!row) return -1;
  // 1. Beside a row: never closer than the facing sides and the wider aisle
  // need.
  if (data && source) {
    // An offset of zero has no side of its own and takes that of the last offset. Pressing Enter
    // at the offset step relies on this to get the closest position on the side last shown.
    const bool left = offset > 0 || (offset == 0 && data->LastOffset >= 0);
    RecalcParkingRow(row);
    // A row to the left of its source turns its right side (1) towards the source's left side (0),
    // and the reverse on the right.
    const SideRoom mine = RoomOf(row, left ? 1 : 0);
    const SideRoom theirs = RoomOf(source, left ? 0 : 1);
    // The two rows share one aisle, so the wider one counts once. Depths of 5 and 5 with aisles of
    // 6 and 7 need 17: an offset of 3 becomes 17, -3 becomes -17 and 20 stays.
    const double least = mine.Depth + theirs.Depth + std::max(mine.Aisle, theirs.Aisle);
    offset = left ? std::max(least, offset) : std::min(-least, offset);
    data->LastOffset = offset;
  }
  // 2.
  const auto* first = data ? static_cast<const FollowPts*>(data->FollowPoints.Head) : nullptr;
  if (first) {
    // 3. and 4.
    const double threshold = DrawingLength(4000000.0);
    // A line without arcs whose first segment reaches 4 m goes directly to the point method. Other
    // lines try the polyline method first.
    const FollowPts* second = NextFollowPts(first);
    const bool straight = !FollowPointsCurveHasBulges(first) && second &&
                          std::hypot(second->Point.x - first->Point.x, second->Point.y - first->Point.y) >= threshold;
    // 5.
    int32_t placed = straight ? 0 : PlaceByPolyline(data, row, first, offset, threshold);
    // -1 is final, while 0 means no polyline was made and the point method takes over.
    if (placed == -1) return -1;
    if (placed == 0 && PlaceByPoints(row, source, first, offset) != 1) return -1;
  }
  // 6.
  return RecalcParkingRow(row);
}

int32_t OffsetRowFromCursor(ParkingRowCommandData* data, ParkingRowDetails* row, const sPoint& cursor,
                            int32_t valueValid, double value) {
  if (!data || !row) return -1;
  UpdateParkingRowPropertiesDialog(0, row);
  // A typed value skips the cursor search and keeps its sign as the side. Beside a source row it
  // is still held to the least room.
  double offset = value;
  if (!valueValid) {
    // a. Points that double back are dropped (and freed).
    for (auto* f = static_cast<FollowPts*>(data->FollowPoints.Head); f; f = NextFollowPts(f)) {
      FollowPts* b = PreviousFollowPts(f);
      FollowPts* n = NextFollowPts(f);
      // The ends of the line and points next to an arc are not tested for doubling back.
      if (!b || !n || b->Bulge != 0.0 || f->Bulge != 0.0) continue;
      const double ux = f->Point.x - b->Point.x, uy = f->Point.y - b->Point.y;
      const double vx = n->Point.x - f->Point.x, vy = n->Point.y - f->Point.y;
      const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
      if (lu == 0.0 || lv == 0.0) continue;
      // The quotient is the cosine of the turn, which is -1 for a full reversal; the tolerance
      // accepts about 2.5 degrees either way. With (0,0), (10,0), (4,0) the cosine is -1 and the
      // third point is dropped, not the middle one.
      if (std::abs(-1.0 - (ux * vx + uy * vy) / (lu * lv)) >= 0.001) continue;
      FollowPts* after = NextFollowPts(n);
      // The neighbours are joined before the node is released, because the loop goes on through
      // this link.
      f->Header.Next = after;
      if (after)
        after->Header.Previous = f;
      else
        data->FollowPoints.Tail = f;
      ReleaseMemory(n, kSource, __LINE__);
    }
    // b. and c. The nearest segment and the cursor's side of it.
    double best = DBL_MAX;
    // The distances compared here are squares; the root is taken once, for the winner.
    const FollowPts* nearest = nullptr;
    for (const auto* f = static_cast<const FollowPts*>(data->FollowPoints.Head); f; f = NextFollowPts(f)) {
      const FollowPts* n = NextFollowPts(f);
      if (!n) break;
      double d = DBL_MAX;
      const bool on = f->Bulge == 0.0
                          ? ProjectedPointOntoFiniteLineDistance(&f->Point, &n->Point, &cursor, nullptr, &d, true)
                          : ProjectedPointOntoArcDistance(&f->Point, &n->Point, f->Bulge, &cursor, nullptr, &d, true);
      if (on && d < best) {
        best = d;
        nearest = f;
      }
    }
    // When the cursor projects onto no segment the offset stays 0, which beside a source row
    // becomes the least distance on the last side.
    offset = 0;
    if (nearest) {
      const FollowPts* n = NextFollowPts(nearest);
      const bool left = nearest->Bulge == 0.0 ? PointOnLeftOfLine(&nearest->Point, &n->Point, &cursor) != 0
                                              : PointSideOfBulgeArc(&nearest->Point, &n->Point, nearest->Bulge,
                                                                    &cursor) == 1;
      offset = left ? std::sqrt(best) : -std::sqrt(best);
    }
  }
  return CalcOffsetRowPoints(data, row, data->SourceRow, offset) == 1 ? 1 : -1;
}
