// Road cuts across parking rows and the joining of two rows.
//
// A road line comes from the extension and its points from the drawing, so
// every walk over it is bounded: at most kMostRoadPoints points are read,
// repeated points are skipped, an offset corner is held to ten times the
// offset distance where the road doubles back, and each row is examined at
// most twice the number of edge segments plus two times.
#include "prk/PRK_RoadCut.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "DrawingSettings.h"
#include "Slots.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Units.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Segments.h"
#include "lib_geom.h"
#include "prk/PRK_Commands.h"
#include "prk/PRK_ParkingRow.h"
#include "prk/PRK_Recalc.h"

namespace {

constexpr char kSource[] = "..\\prk\\PRK_RoadCut";
// FindRoadCrossing and JoinParkingRows multiply this by the row's distance factor before comparing
// it with lengths in drawing units.
constexpr double kEndTolerance = 1000;  // 1 mm, stored units
constexpr double kMostMiter = 10;
constexpr double kTrimTolerance = 1e-6;
// Largest difference in drawing units, of radius and of centre position, at which JoinParkingRows
// still takes two arcs to be on one circle.
constexpr double kSameCircle = 1e-5;
constexpr int32_t kCalculatingTitle = 10427;
constexpr int32_t kCheckingRows = 10428;
constexpr int32_t kJoinToItself = 10431;

// Copies the usable points of the road in order. A node with a foreign StructID ends the walk; a
// point equal to the last one kept, or with a NaN or infinite x or y, is left out. Bulges are not
// copied, so the edges built from these points run straight from point to point.
std::vector<sPoint> RoadPoints(const FollowPts* road) {
  std::vector<sPoint> points;
  for (const FollowPts* p = road; p && static_cast<int32_t>(points.size()) < kMostRoadPoints; p = NextFollowPts(p)) {
    if (HeaderOf(p)->StructID != kStructIdFollowPts) break;
    if (!points.empty() && Distance2DSQRD(&points.back(), &p->Point) == 0) continue;
    if (!std::isfinite(p->Point.x) || !std::isfinite(p->Point.y)) continue;
    points.push_back(p->Point);
  }
  return points;
}

sPoint Along(const sPoint& from, double angle, double distance) {
  return {from.x + distance * std::cos(angle), from.y + distance * std::sin(angle), from.z};
}

// Curb angles are stored as whole thousandths of a degree, so a right angle becomes 90000 and a
// half turn 180000. Rounding to the nearest keeps a value such as 89.9999999 degrees from being
// cut down to 89999.
int32_t Thousandths(double radians) { return static_cast<int32_t>(std::lround(radians * kRadiansToDegrees * 1000)); }

// Crossings of the edge segment a-b with the row segment from v to n.
void SegmentCrossings(const ParkingVertexDetails* v, const ParkingVertexDetails* n, const sPoint& a, const sPoint& b,
                      std::vector<sPoint>* found) {
  // Straight row segment: solves v + t * r = a + u * e with cross products. For v (0,0), n (10,0),
  // a (4,-2), b (4,2) the determinant is 40, t is 16/40 = 0.4 and u is 20/40 = 0.5, which gives
  // the point (4,0).
  if (v->Bulge == 0) {
    // By the segments' own parameters, so that the test scales with the
    // coordinates (micrometres run to 1e8 and more).
    const double rx = n->Point.x - v->Point.x;
    const double ry = n->Point.y - v->Point.y;
    const double ex = b.x - a.x;
    const double ey = b.y - a.y;
    const double det = rx * ey - ry * ex;
    // Parallel segments give no crossing, even when they overlap, and neither does a segment of no
    // length. The limit grows with both lengths, so it acts as a limit on the sine of the angle
    // between them.
    if (std::fabs(det) <= 1e-12 * std::hypot(rx, ry) * std::hypot(ex, ey)) return;
    const double t = ((a.x - v->Point.x) * ey - (a.y - v->Point.y) * ex) / det;
    const double u = ((a.x - v->Point.x) * ry - (a.y - v->Point.y) * rx) / det;
    // A little slack at both ends, so that a crossing exactly at a vertex shared by two segments
    // is not lost to rounding in both of them.
    constexpr double kSlack = 1e-9;
    if (t < -kSlack || t > 1 + kSlack || u < -kSlack || u > 1 + kSlack) return;
    found->push_back({v->Point.x + t * rx, v->Point.y + t * ry, v->Point.z});
    return;
  }
  sPoint centre{};
  double radius = 0;
  double a0 = 0;
  double a1 = 0;
  CalcPLineBulgeArc(&v->Point, &n->Point, v->Bulge, &centre, &radius, &a0, &a1, 0, nullptr);
  // Bulged row segment: a + t * d is put into the equation of the arc's circle, giving qa * t² +
  // qb * t + qc = 0. A negative discriminant means that the edge's line misses the circle, and qa
  // is 0 for an edge of no length, which must be caught before the division.
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double fx = a.x - centre.x;
  const double fy = a.y - centre.y;
  const double qa = dx * dx + dy * dy;
  const double qb = 2 * (fx * dx + fy * dy);
  const double qc = fx * fx + fy * fy - radius * radius;
  const double disc = qb * qb - 4 * qa * qc;
  if (qa == 0 || disc < 0) return;
  const double root = std::sqrt(disc);
  // Both roots are tried, as a straight edge can cut an arc twice. The range of t keeps the point
  // on the edge, and the test below keeps it on the arc itself, not just on the rest of its
  // circle.
  for (const double t : {(-qb - root) / (2 * qa), (-qb + root) / (2 * qa)}) {
    if (t < 0 || t > 1) continue;
    const sPoint p{a.x + t * dx, a.y + t * dy, v->Point.z};
    if (PointLiesOnPolylineSegment(&v->Point, &n->Point, v->Bulge, &p)) found->push_back(p);
  }
}

// Direction in which the row runs at the crossing: the chord for a straight segment, the tangent
// at the given point for a bulged one, where the direction changes along the arc.
double RowDirectionAt(const ParkingVertexDetails* v, const ParkingVertexDetails* n, const sPoint& at) {
  double angle = CalcAngle(&v->Point, &n->Point);
  if (v->Bulge != 0) PointOnBulgeArcTangentAngle(&v->Point, &n->Point, v->Bulge, &at, &angle);
  return angle;
}

}  // namespace

// Direction in which the road leaves this point. A bulge is the tangent of a quarter of the arc's
// sweep, so the tangent at the start is the chord direction less half the sweep, 2 * atan(bulge).
// A semicircle with bulge 1 starts 90 degrees clockwise of its chord. Null and the last point give
// 0.
double AngleOfFollowPoint(const FollowPts* point) {
  const FollowPts* next = point ? NextFollowPts(point) : nullptr;
  if (!next) return 0;
  const double chord = CalcAngle(&point->Point, &next->Point);
  return modAngle(chord - 2 * std::atan(point->Bulge));
}

// Shifts the road line sideways, to the left of its direction for a positive distance and to the
// right for a negative one. The end points move square to their one segment and inner points along
// the mitre of their two. With distance 0 or fewer than two points the points come back unshifted.
std::vector<sPoint> OffsetFollowPoints(const FollowPts* road, double distance) {
  const std::vector<sPoint> points = RoadPoints(road);
  if (distance == 0 || points.size() < 2) return points;
  std::vector<sPoint> offset;
  offset.reserve(points.size());
  const size_t last = points.size() - 1;
  for (size_t i = 0; i <= last; ++i) {
    if (i == 0) {
      offset.push_back(Along(points[0], CalcAngle(&points[0], &points[1]) + kHalfPi, distance));
      continue;
    }
    const double in = CalcAngle(&points[i - 1], &points[i]);
    if (i == last) {
      offset.push_back(Along(points[i], in + kHalfPi, distance));
      continue;
    }
    const double out = CalcAngle(&points[i], &points[i + 1]);
    // The corner moves along the normal of the bisector, and dividing by the sine puts it at the
    // full distance from both segments. Going east and then north, the normal points to 135
    // degrees, the sine is 0.7071 and the reach 1.414 times the distance, which is the corner of
    // the two shifted lines.
    const double normal = MidAngle(in, out) + kHalfPi;
    // Where the road doubles back the sine vanishes: the corner is held to
    // ten times the distance.
    const double s = std::sin(normal - out);
    double reach = std::fabs(s) > 1e-12 ? distance / s : kMostMiter * distance;
    reach = std::clamp(reach, -kMostMiter * std::fabs(distance), kMostMiter * std::fabs(distance));
    offset.push_back(Along(points[i], normal, reach));
  }
  return offset;
}

// Finds the first crossing in the row's order of segments; within a segment the edge's segments
// are tried in turn, and several hits on one arc are taken nearest to its start vertex first. A
// null crossing just asks whether there is one. Segment counts from 0, and Side tells on which
// side of the edge the segment's start vertex lies.
bool FindRoadCrossing(const ParkingRowDetails* row, const std::vector<sPoint>& edge, RoadCrossing* crossing) {
  if (!row || edge.size() < 2) return false;
  const auto* first = static_cast<const ParkingVertexDetails*>(row->Vertices.Head);
  const auto* last = static_cast<const ParkingVertexDetails*>(row->Vertices.Tail);
  const double tolerance = kEndTolerance * ParkingRowFactor(row);
  int32_t index = 0;
  for (const ParkingVertexDetails* v = first; v; v = NextParkingVertex(v), ++index) {
    const ParkingVertexDetails* n = NextParkingVertex(v);
    if (!n) break;
    for (size_t e = 0; e + 1 < edge.size(); ++e) {
      std::vector<sPoint> found;
      SegmentCrossings(v, n, edge[e], edge[e + 1], &found);
      std::sort(found.begin(), found.end(), [&](const sPoint& a, const sPoint& b) {
        return Distance2DSQRD(&v->Point, &a) < Distance2DSQRD(&v->Point, &b);
      });
      // A row that has been cut ends on the road's edge, so its own end would be found again at
      // every look. Crossings within the tolerance of either end are therefore passed over once
      // RoadCutMark is set; on an unmarked row they count.
      for (const sPoint& p : found) {
        if (row->RoadCutMark && (Distance2DSQRD(&p, &first->Point) < tolerance * tolerance ||
                                 Distance2DSQRD(&p, &last->Point) < tolerance * tolerance))
          continue;
        if (crossing) {
          const double edgeDirection = CalcAngle(&edge[e], &edge[e + 1]);
          crossing->Segment = index;
          crossing->Point = p;
          crossing->Side = SideOfBearing(&edge[e], edgeDirection, &v->Point) > 0 ? 1 : 0;
          crossing->Angle = modAngle(edgeDirection - RowDirectionAt(v, n, p));
        }
        return true;
      }
    }
  }
  return false;
}

// Cuts the row at a point on the given segment, counted from 0, and keeps the part before it
// (keepStart) or after it. The vertex at the cut end is moved to the point, not replaced. Returns
// -1 without changes when the row or the segment does not exist, otherwise 1.
int32_t TrimRowAtCrossing(ParkingRowDetails* row, int32_t segment, bool keepStart, const sPoint& point,
                          double angle) {
  if (!row || segment < 0) return -1;
  auto* v = static_cast<ParkingVertexDetails*>(row->Vertices.Head);
  for (int32_t i = 0; v && i < segment; ++i) v = NextParkingVertex(v);
  ParkingVertexDetails* n = v ? NextParkingVertex(v) : nullptr;
  if (!n) return -1;
  // The two sides see the cut line from opposite hands, so their curb angles add up to a half
  // turn: a cut at 60 degrees gives 60000 to side 0 and 120000 to side 1.
  const int32_t along = Thousandths(angle);
  const int32_t across = Thousandths(kPi - angle);
  if (keepStart) {
    while (row->Vertices.Tail != n) DropParkingRowVertex(row, static_cast<ParkingVertexDetails*>(row->Vertices.Tail));
    if (v->Bulge != 0) {
      // The bulge of the shortened arc is worked out from the whole arc, so this has to happen
      // before the end vertex moves to the cut point. If no trimmed bulge is found, the old one
      // stays.
      double bulge = v->Bulge;
      if (TrimmedBulgeArcBulge(&v->Point, &n->Point, v->Bulge, &v->Point, &point, &bulge, kTrimTolerance))
        v->Bulge = bulge;
    }
    n->Point = point;
    row->Sides[0].EndCurbAngle = along;
    row->Sides[1].EndCurbAngle = across;
    row->EndCurbAnglesLocked = 1;
  } else {
    while (row->Vertices.Head != v) DropParkingRowVertex(row, static_cast<ParkingVertexDetails*>(row->Vertices.Head));
    if (v->Bulge != 0) {
      // As above for the other end: v still has to be at the arc's old start while the new bulge
      // is calculated.
      double bulge = v->Bulge;
      if (TrimmedBulgeArcBulge(&v->Point, &n->Point, v->Bulge, &point, &n->Point, &bulge, kTrimTolerance))
        v->Bulge = bulge;
    }
    v->Point = point;
    row->Sides[0].StartCurbAngle = along;
    row->Sides[1].StartCurbAngle = across;
    row->StartCurbAnglesLocked = 1;
  }
  return 1;
}

// Cuts a road of the given width, in drawing units, out of every parking row it crosses. Returns
// -1 when the road has fewer than two usable points or the drawing has no rows, and 1 otherwise,
// even if nothing was crossed. The marks are cleared first because FindRoadCrossing ignores the
// ends of marked rows, and a mark left from an earlier cut would hide a crossing there.
int32_t InsertRoadCut(DrawingSettings* settings, const FollowPts* road, double width, int32_t placement) {
  if (!settings || RoadPoints(road).size() < 2) return -1;
  std::vector<ParkingRowDetails*> rows;
  ForEachParkingRow(settings, [&](ParkingRowDetails* row) { rows.push_back(row); });
  if (rows.empty()) return -1;
  // 1.
  for (ParkingRowDetails* row : rows) row->RoadCutMark = 0;
  // Offsets of the two road edges from the picked line, positive to the left. A width of 6 gives 0
  // and -6 for placement 0, 3 and -3 for placement 1, and 6 and 0 for any other. With a positive
  // width the first edge is thus the left one, which the choice of the kept part below relies on.
  const double offsets[3][2] = {{0, -width}, {width / 2, -width / 2}, {width, 0}};
  const double* chosen = placement == 0 ? offsets[0] : placement == 1 ? offsets[1] : offsets[2];
  const std::vector<sPoint> edges[2] = {OffsetFollowPoints(road, chosen[0]), OffsetFollowPoints(road, chosen[1])};
  char16_t title[256] = {};
  char16_t text[256] = {};
  GetQZCoreString(kCalculatingTitle, title, static_cast<int32_t>(sizeof title), nullptr, nullptr, nullptr, nullptr);
  GetQZCoreString(kCheckingRows, text, static_cast<int32_t>(sizeof text), nullptr, nullptr, nullptr, nullptr);
  int32_t count = static_cast<int32_t>(rows.size()) + 1;
  ShowPleaseWaitDialog(nullptr, title, text, count, 1);
  std::vector<ParkingRowDetails*> changed;
  // Bounds the looks at one row: a road of four points has three edge segments, which allows 2 * 3
  // + 2 = 8.
  const int32_t mostLooks = 2 * static_cast<int32_t>(edges[0].size() - 1) + 2;
  // 2. The rows' bay counts and their standard's uses are brought up to
  // date once, after the last row is cut.
  std::optional<ParkingRecalcBatch> batch(std::in_place);
  // Goes by index and reads the size anew each time, because copies are appended to rows inside
  // the loop; an iterator would be invalidated by that.
  for (size_t r = 0; r < rows.size(); ++r) {
    // Cancelling stops before the next row but undoes nothing: the rows cut so far are still
    // reported and saved below, and the result is still 1.
    if (IsPleaseWaitDialogCancelling() == 1) break;
    ParkingRowDetails* row = rows[r];
    if (IsCorvaldCadEntityErased(reinterpret_cast<CorvaldCadEntity*>(row), 0) == 1) continue;
    bool opened = false;
    for (int32_t look = 0; look < mostLooks; ++look) {
      RoadCrossing c1;
      RoadCrossing c2;
      const bool crosses1 = FindRoadCrossing(row, edges[0], &c1);
      const bool crosses2 = FindRoadCrossing(row, edges[1], &c2);
      if (!crosses1 && !crosses2) break;
      // 3. A row across the whole road becomes two.
      ParkingRowDetails* copy = nullptr;
      if (crosses1 && crosses2) {
        // The copy is taken while the row is still whole, so the segment numbers in both crossings
        // hold for both rows. The row is then trimmed at the first edge and the copy at the
        // second. The copy is marked at once, as it gets a cut end in this same look.
        if (CreateParkingRow(0, settings, &copy) == 1 && copy) {
          CloneParkingRow(copy, row, 1, 0, 1);
          copy->RoadCutMark = 1;
          changed.push_back(copy);
          // The copy is examined in its turn: the road may cross it again.
          rows.push_back(copy);
          ++count;
        }
      }
      // 4.
      if (crosses1) {
        if (!opened) OpenCorvaldCadEntityForEdit(row);
        opened = true;
        // The mark is tested before it is set, so a row cut several times goes into the list of
        // rows to save once.
        if (!row->RoadCutMark) changed.push_back(row);
        row->RoadCutMark = 1;
        // A negative angle is turned by half a turn, which describes the same line: -60 degrees
        // becomes 120.
        const double a = c1.Angle < 0 ? kPi - std::fabs(c1.Angle) : c1.Angle;
        // The road lies on opposite sides of its two edges, so the test of Side is reversed
        // between them: at this edge the row's start is kept when Side is 1, at the second edge
        // when it is not. Either way the part leading onto the road goes.
        TrimRowAtCrossing(row, c1.Segment, c1.Side == 1, c1.Point, a);
        RecalcParkingRow(row);
      }
      // 5.
      if (crosses2) {
        // With one edge crossed there is no copy, and the row itself is trimmed at the second
        // edge.
        ParkingRowDetails* target = copy ? copy : row;
        if (target == row && !row->RoadCutMark) changed.push_back(row);
        target->RoadCutMark = 1;
        const double a = c2.Angle < 0 ? kPi - std::fabs(c2.Angle) : c2.Angle;
        TrimRowAtCrossing(target, c2.Segment, c2.Side != 1, c2.Point, a);
        RecalcParkingRow(target);
      }
      // 6. The row is looked at again: a road may cross it further on.
      KillPleaseWaitDialog();
      ShowPleaseWaitDialog(nullptr, title, text, ++count, 1);
      UpdatePleaseWaitDialog(static_cast<int32_t>(r) + 1);
    }
    UpdatePleaseWaitDialog(static_cast<int32_t>(r) + 1);
  }
  // Ends the batch here and not at the end of the function, so that the deferred bay counts and
  // use counts are brought up to date before the rows are saved.
  batch.reset();
  // 7.
  for (ParkingRowDetails* row : changed) SaveParkingRowToDrawing(row);
  KillPleaseWaitDialog();
  return 1;
}

// Asks for the width and placement and cuts the road. An answer other than 1 is handed back as it
// is; a width of 0 returns 1 without touching a row.
int32_t InsertParkingRoadCut(DrawingSettings* settings, FollowPts* road) {
  double width = 0;
  int32_t placement = 1;
  const int32_t answer = ShowAccessRoadDialog(nullptr, settings, &width, &placement);
  if (answer != 1 || width == 0) return answer == 1 ? 1 : answer;
  // The dialog gives the width in stored units; the rows and the road are
  // in drawing units.
  return InsertRoadCut(settings, road, width / StoredUnitsPerDrawingUnit(settings), placement);
}

// ---------------------------------------------------------------------------
// Joining

namespace {

// A vertex of the row being put together, held apart from the drawing so that the order can be
// reversed and points moved freely. Bulge belongs to the segment that starts here. Source points
// to the vertex it came from, which must live until its island data has been copied.
struct JoinVertex {
  sPoint Point;
  double Bulge;
  const ParkingVertexDetails* Source;
};

std::vector<JoinVertex> VerticesOf(const ParkingRowDetails* row) {
  std::vector<JoinVertex> vertices;
  for (void* item = row->Vertices.Head; item; item = HeaderOf(item)->Next) {
    const auto* v = static_cast<const ParkingVertexDetails*>(item);
    vertices.push_back({v->Point, v->Bulge, v});
  }
  return vertices;
}

// The vertices in reverse order: each arc keeps its shape, its bulge negated
// and carried by the vertex before it in the new order.
std::vector<JoinVertex> Reversed(const std::vector<JoinVertex>& vertices) {
  std::vector<JoinVertex> reversed(vertices.rbegin(), vertices.rend());
  // Each bulge is read from the following element before that one is overwritten, so the loop has
  // to run forwards. Bulges 0.5, 0, 0 on A, B, C become 0, -0.5, 0 on C, B, A: the arc from A to B
  // is now the one from B to A.
  for (size_t i = 0; i < reversed.size(); ++i)
    reversed[i].Bulge = i + 1 < reversed.size() ? -reversed[i + 1].Bulge : 0;
  return reversed;
}

// Gives the circle of the arc from a to b. A straight segment returns false and leaves the outputs
// alone.
bool ArcCircle(const JoinVertex& a, const JoinVertex& b, sPoint* centre, double* radius) {
  if (a.Bulge == 0) return false;
  double a0 = 0;
  double a1 = 0;
  CalcPLineBulgeArc(&a.Point, &b.Point, a.Bulge, centre, radius, &a0, &a1, 0, nullptr);
  return true;
}

}  // namespace

// Joins the other row onto this one at their closest ends. This row survives, is recalculated and
// saved; the other is deleted, so the caller must not use it after a result of 1. A null row, or a
// row joined to itself, returns -1 and changes nothing.
int32_t JoinParkingRows(ParkingRowDetails* row, ParkingRowDetails* other) {
  if (!row || !other) return -1;
  // 1.
  if (row == other) {
    PrintMessageById(kJoinToItself, nullptr, nullptr);
    return -1;
  }
  // 2.
  if (!row->Vertices.Head) {
    CloneParkingRow(row, other, 1, 0, 0);
  } else if (other->Vertices.Head) {
    // 3. The closest pair of ends, in this order on a tie.
    const auto* rf = static_cast<const ParkingVertexDetails*>(row->Vertices.Head);
    const auto* rl = static_cast<const ParkingVertexDetails*>(row->Vertices.Tail);
    const auto* of = static_cast<const ParkingVertexDetails*>(other->Vertices.Head);
    const auto* ol = static_cast<const ParkingVertexDetails*>(other->Vertices.Tail);
    const double d[4] = {Distance2DSQRD(&rf->Point, &of->Point), Distance2DSQRD(&rf->Point, &ol->Point),
                         Distance2DSQRD(&rl->Point, &of->Point), Distance2DSQRD(&rl->Point, &ol->Point)};
    // The pairs are 0 start to start, 1 start to end, 2 end to start and 3 end to end. min_element
    // returns the first of equal values, which settles a tie. In pairs 0 and 3 the rows run
    // against each other, so the other one has to be turned round.
    const int32_t pair = static_cast<int32_t>(std::min_element(d, d + 4) - d);
    const bool atRowStart = pair < 2;
    const bool reversed = pair == 0 || pair == 3;
    // 4. The joined end takes the curb angles of the other row's far end.
    for (int32_t s = 0; s < 2; ++s) {
      int32_t& own = atRowStart ? row->Sides[s].StartCurbAngle : row->Sides[s].EndCurbAngle;
      if (reversed) {
        const ParkingSideDetails& o = other->Sides[1 - s];
        // Turning the other row round swaps its sides and measures the angle from the opposite
        // direction: 60000 on its side 1 becomes 120000 on side 0 here.
        own = std::abs(180000 - (pair == 0 ? o.EndCurbAngle : o.StartCurbAngle));
      } else {
        own = pair == 1 ? other->Sides[s].StartCurbAngle : other->Sides[s].EndCurbAngle;
      }
    }
    // Work from this row's end: a join at its start is the same join of the
    // reversed rows.
    std::vector<JoinVertex> mine = VerticesOf(row);
    std::vector<JoinVertex> theirs = VerticesOf(other);
    if (atRowStart) mine = Reversed(mine);
    if (pair == 1 || pair == 3) theirs = Reversed(theirs);
    // Now mine ends where theirs starts.
    JoinVertex& end = mine.back();
    bool skipFirst = false;
    sPoint centre1{}, centre2{};
    double radius1 = 0, radius2 = 0;
    const bool arcs = mine.size() > 1 && theirs.size() > 1 && !reversed &&
                      ArcCircle(mine[mine.size() - 2], end, &centre1, &radius1) &&
                      ArcCircle(theirs[0], theirs[1], &centre2, &radius2) &&
                      std::fabs(radius1 - radius2) <= kSameCircle && Distance2D(&centre1, &centre2) <= kSameCircle;
    if (arcs) {
      // 5. Two arcs of one circle become one.
      JoinVertex& before = mine[mine.size() - 2];
      // Sweeps add up where bulges do not. Two quarter arcs with bulge 0.4142 have 90 degrees
      // each; together they make 180, and tan(45 degrees) gives bulge 1.
      const double sweep = 4 * std::atan(before.Bulge) + 4 * std::atan(theirs[0].Bulge);
      before.Bulge = std::tan(sweep / 4);
      mine.pop_back();
      skipFirst = true;
      // The merged arc ends at the other row's second vertex.
    } else if (Distance2D(&end.Point, &theirs[0].Point) <= kEndTolerance * ParkingRowFactor(row)) {
      // Ends that meet already: the other row's first vertex is this end.
      end.Bulge = theirs[0].Bulge;
      skipFirst = true;
    } else if (mine.size() > 1 && theirs.size() > 1) {
      const JoinVertex& a = mine[mine.size() - 2];
      const JoinVertex& b = theirs[1];
      const double aAngle = CalcAngle(&a.Point, &end.Point);
      const double bAngle = CalcAngle(&theirs[0].Point, &b.Point);
      // Ends that are apart: both end segments are extended to where their lines meet. With
      // (0,0)-(8,0) and (10,2)-(10,10) that is (10,0), which replaces both end points, leaving
      // (0,0), (10,0), (10,10).
      sPoint meet{};
      const bool met = CalcBearingsIntersectionPt(&end.Point, aAngle, &theirs[0].Point, bAngle, &meet) == 0;
      // If the meeting point is nearer to a segment's far vertex than to its joined end, moving
      // the end there would shorten or reverse the segment instead of extending it. Then, as with
      // parallel lines or arcs, both ends stay and a straight segment links them.
      const bool nearerSecond = met && (Distance2DSQRD(&meet, &a.Point) < Distance2DSQRD(&meet, &end.Point) ||
                                        Distance2DSQRD(&meet, &b.Point) < Distance2DSQRD(&meet, &theirs[0].Point));
      if (met && !nearerSecond && mine[mine.size() - 2].Bulge == 0 && theirs[0].Bulge == 0) {
        end.Point = meet;
        end.Bulge = theirs[0].Bulge;
        skipFirst = true;
      } else {
        end.Bulge = 0;
      }
    } else {
      // One of the rows has a single vertex and so no direction to extend. The bulge is cleared so
      // that the linking segment is straight.
      end.Bulge = 0;
    }
    // 6.
    std::vector<JoinVertex> joined = mine;
    for (size_t i = skipFirst ? 1 : 0; i < theirs.size(); ++i) joined.push_back(theirs[i]);
    if (atRowStart) joined = Reversed(joined);
    // Rebuild the row's vertices; the ones it had keep their data and
    // overrides, the other row's bring their island data.
    const int32_t added = static_cast<int32_t>(joined.size()) - ParkingRowVertexCount(row);
    // The old vertices are noted before new ones are created in the same row, so that the loop
    // below removes exactly these. They have to outlive the copying, since Source points to them.
    std::vector<ParkingVertexDetails*> old;
    for (void* item = row->Vertices.Head; item; item = HeaderOf(item)->Next)
      old.push_back(static_cast<ParkingVertexDetails*>(item));
    for (const JoinVertex& j : joined) {
      ParkingVertexDetails* v = CreateParkingVertexDetails(row);
      if (!v) break;
      if (j.Source) {
        // A vertex keeps its whole island (its own sizes, hatch and layer),
        // not only the flags that say which data is in use.
        CopyTosChar(kSource, __LINE__, &v->IslandData.Attribs.Attributes.LayerName, nullptr);
        v->IslandData = j.Source->IslandData;
        // The assignment copied the pointer to the source's layer name as well. It is cleared so
        // that the two vertices do not share one string, and the name is then copied separately.
        v->IslandData.Attribs.Attributes.LayerName = nullptr;
        if (const sChar* layer = j.Source->IslandData.Attribs.Attributes.LayerName)
          CopysChars(kSource, __LINE__, &v->IslandData.Attribs.Attributes.LayerName, layer);
      }
      v->Point = j.Point;
      v->Bulge = j.Bulge;
    }
    for (ParkingVertexDetails* v : old) {
      // The bays laid out on an old vertex go before the vertex does, as they point to it. The
      // link to the next bay is read first, because the drop takes the current one away.
      // RecalcParkingRow lays the bays out afresh at the end.
      for (void* item = row->Bays.Head; item;) {
        void* next = HeaderOf(item)->Next;
        auto* bay = static_cast<ParkingBayDetails*>(item);
        if (bay->Vertex == v) DropParkingBayDetails(&bay);
        item = next;
      }
      DropParkingVertexDetails(&v);
    }
    // Special bays find their vertex by number, so vertices added in front shift them. Joining a
    // row of four vertices to the start of one of three, with ends that meet, makes six: added is
    // 3, and a special bay at vertex 2 moves to 5. A join at the end leaves the numbers as they
    // were.
    if (atRowStart && added > 0)
      for (void* item = row->SpecialBays.Head; item; item = HeaderOf(item)->Next)
        static_cast<ParkingSpecialBayDetails*>(item)->VertexNumber += added;
  }
  // 7.
  CorvaldCadEntity* dropping = reinterpret_cast<CorvaldCadEntity*>(other);
  // The other row can go now that its points and island data have been copied. When the entity
  // deletion is not available, the row is dropped directly.
  if (DeleteCorvaldCadEntity(&dropping) == kStatusNotAvailable) DropParkingRow(&other);
  RecalcParkingRow(row);
  SaveParkingRowToDrawing(row);
  return 1;
}
