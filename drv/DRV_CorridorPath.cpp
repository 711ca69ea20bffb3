// The vehicle path inside a corridor: slicing, repairs, bend shifts and the
// smoothed centre line.
//
// The slices live in one flat array from the heap, sized once; nothing is
// allocated per slice. Edges are walked as chains of straight segments (an
// arc is walked along its chords), and the partner edge is searched only in
// a window about its current place, so slicing grows with the corridor's
// length and not with its square.
#include "drv/DRV_CorridorPath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_map>
#include <vector>

#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_Splines.h"
#include "lib_geom.h"

namespace {

// Micrometre defaults, times the scale.
constexpr double kDefaultSliceLength = 1000000;
// Scaled by ScaleOf, these let the partner search reach 2 m behind and 40 m ahead of the partner's
// current place. They apply only while the data carries no positive LookBack or LookAhead of its
// own.
constexpr double kDefaultLookBack = 2000000;
constexpr double kDefaultLookAhead = 40000000;
constexpr double kCloseStarts = 50000;
constexpr double kLongestEdge = 2000000000;
constexpr int32_t kMostStartCrossings = 10;
constexpr double kBendFactorScale = 50000000;
constexpr double kDefaultBendFactor = 7.5;
constexpr double kDefaultStepRatioLimit = 0.2;
// With a slice length of 1000 the partner may gain up to 50 on the walker before the walk changes
// edges.
constexpr double kSwitchShare = 0.05;          // of the slice length
constexpr double kSquareWithin = 0.0872665;    // 5 degrees
constexpr double kSquareLeast = 0.01;
constexpr int32_t kRestartBack = 25;
constexpr int32_t kRestartAhead = 10;
constexpr uint32_t kDroppedWhenFull = 10;
constexpr double kShiftJumpLimit = 0.0523599;  // 3 degrees
constexpr double kWidenJumpLimit = 0.0872665;  // 5 degrees
constexpr uint32_t kWidenWindow = 5;
constexpr double kBendStarts = 0.005;
constexpr double kWidenRampLengths = 5;
constexpr double kLineCrossSlack = 1e-11;
constexpr double kClearanceSignificant = 0.0001;
constexpr int32_t kTraceSpanBeforeTrace = 150;
// Arcs are walked along chords of at most this share of the slice length
// and this turn.
constexpr double kChordShare = 0.25;
constexpr double kChordTurn = 0.0872665;

// A missing header or a zero factor gives 1, so the micrometre limits multiplied by this cannot
// collapse to zero for lack of a scale.
double ScaleOf(const VehiclePathData* data) {
  const double s = data && data->Header ? data->Header->DBUToDUFactorDistance : 0;
  return s == 0 ? 1.0 : s;
}

// The sign says on which hand the first edge lies. With 1 it is left of travel; with convention 2
// the sign is -1 and the first edge is on the right. ReplaceSliceEdges and Slicer::Square both
// depend on it, so they must keep using the same sign.
double SideOf(const VehiclePathData* data) {
  return data && data->Header && data->Header->DrivingConvention == 2 ? -1.0 : 1.0;
}

double Value(const double* pointer, double otherwise) { return pointer ? *pointer : otherwise; }

sPoint Mid(const sPoint& a, const sPoint& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }
// This distance and the one below are measured in plan and ignore z, as do the widths and lengths
// along an edge that are built from them.
double Dist(const sPoint& a, const sPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }
double Dist2(const sPoint& a, const sPoint& b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }
// Two coincident points give a bearing of 0, which cannot be told from a true bearing along the x
// axis. Edge::Build therefore drops repeated vertices.
double Bearing(const sPoint& a, const sPoint& b) { return std::atan2(b.y - a.y, b.x - a.x); }
sPoint Along(const sPoint& from, double length, double angle) {
  return {from.x + length * std::cos(angle), from.y + length * std::sin(angle), from.z};
}
sPoint Lerp(const sPoint& a, const sPoint& b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// The crossing of segments a0-a1 and b0-b1 within both (slack at the ends),
// or, with `lineAtStart`, where the lines meet within 1e-11 of b0.
bool SegmentsCross(const sPoint& a0, const sPoint& a1, const sPoint& b0, const sPoint& b1, sPoint* at,
                   bool lineAtStart = false) {
  const double rx = a1.x - a0.x, ry = a1.y - a0.y;
  const double sx = b1.x - b0.x, sy = b1.y - b0.y;
  // Parallel segments, overlapping ones included, have a vanishing determinant and count as not
  // crossing.
  const double det = rx * sy - ry * sx;
  if (std::fabs(det) < kVanishingDeterminant) return false;
  const double qx = b0.x - a0.x, qy = b0.y - a0.y;
  // t is the share along a0-a1 and u the share along b0-b1. For (0,0)-(10,0) against (4,-1)-(4,3)
  // the determinant is 40, t is 16/40 = 0.4 and u is 10/40 = 0.25, so they meet at (4,0). The z is
  // simply that of a0.
  const double t = (qx * sy - qy * sx) / det;
  const double u = (qx * ry - qy * rx) / det;
  const sPoint p{a0.x + t * rx, a0.y + t * ry, a0.z};
  const bool within = t >= -kLineCrossSlack && t <= 1 + kLineCrossSlack && u >= -kLineCrossSlack &&
                      u <= 1 + kLineCrossSlack;
  // The exception for b0 drops the limits on t, so a vertex lying on the extension of a0-a1 still
  // counts as a hit. Edge::FirstCrossing asks for this; the plain crossing tests do not.
  if (!within && !(lineAtStart && Dist(p, b0) <= kLineCrossSlack)) return false;
  if (at) *at = p;
  return true;
}

// An edge as a chain of straight segments with the distance along it at
// every vertex.
struct Edge {
  std::vector<sPoint> P;
  // Cum runs parallel to P: it starts at 0 and rises strictly, because Build removes repeated
  // points. SegmentAt searches it by bisection, so both vectors must be changed together.
  std::vector<double> Cum;

  void Build(const sPLine* line, double chord) {
    P.clear();
    for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next) {
      const sPLineVertex* next = v->Next ? v->Next : nullptr;
      P.push_back(v->Point);
      if (!next || v->Bulge == 0 || Dist(v->Point, next->Point) == 0) continue;
      sPoint centre;
      double radius = 0, a0 = 0, a1 = 0;
      int32_t increasing = 0;
      CalcPLineBulgeArc(&v->Point, &next->Point, v->Bulge, &centre, &radius, &a0, &a1, 0, &increasing);
      // A bulge is the tangent of a quarter of the arc's sweep, so a bulge of 1 is a half circle.
      // With radius 10 the arc is 31.4 long; chords of 5 would need 7 pieces, but the turn limit
      // of 5 degrees needs 36, and the larger number wins.
      const double sweep = 4 * std::atan(std::fabs(v->Bulge));
      const double arc = sweep * radius;
      const int32_t pieces =
          std::clamp(static_cast<int32_t>(std::ceil(std::max(arc / std::max(chord, 1e-9), sweep / kChordTurn))), 1,
                     100000);
      const double direction = v->Bulge > 0 ? 1.0 : -1.0;
      // Only the points between the ends are added here. The arc's start has been pushed already
      // and its end is pushed when the loop reaches the next vertex, so that both keep their exact
      // coordinates.
      for (int32_t i = 1; i < pieces; ++i) {
        const double angle = a0 + direction * sweep * i / pieces;
        P.push_back(sPoint{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle),
                           v->z + (next->z - v->z) * i / pieces});
      }
    }
    // Repeated vertices give no direction.
    std::vector<sPoint> kept;
    // Dropping points with the same plan position keeps segment lengths above zero, which the
    // interpolation in At and the bearings taken from neighbouring vertices need.
    for (const sPoint& p : P)
      if (kept.empty() || Dist2(kept.back(), p) > 0) kept.push_back(p);
    P.swap(kept);
    Cum.assign(P.size(), 0);
    for (size_t i = 1; i < P.size(); ++i) Cum[i] = Cum[i - 1] + Dist(P[i - 1], P[i]);
  }
  size_t Count() const { return P.size(); }
  double Length() const { return Cum.empty() ? 0 : Cum.back(); }
  // The segment holding a distance along: its start vertex.
  size_t SegmentAt(double s) const {
    if (P.size() < 2) return 0;
    // A distance that falls exactly on a vertex belongs to the segment after it, except at the end
    // of the edge. With Cum 0, 10, 25 a distance of 10 gives segment 1; 25 would give 2 and is
    // held back to 1 so that the segment's end vertex exists.
    const auto it = std::upper_bound(Cum.begin(), Cum.end(), s);
    size_t i = it == Cum.begin() ? 0 : static_cast<size_t>(it - Cum.begin()) - 1;
    return std::min(i, P.size() - 2);
  }
  sPoint At(double s) const {
    if (P.empty()) return {};
    if (P.size() == 1) return P[0];
    // Distances outside the edge give its end points instead of running on past them.
    s = std::clamp(s, 0.0, Length());
    const size_t i = SegmentAt(s);
    const double l = Cum[i + 1] - Cum[i];
    return Lerp(P[i], P[i + 1], l > 0 ? (s - Cum[i]) / l : 0);
  }
  // The vertex at or before a distance less `back`, and the vertex after the
  // one at the distance plus `ahead`.
  void Window(double s, double back, double ahead, size_t* lo, size_t* hi) const {
    *lo = SegmentAt(std::max(0.0, s - back));
    *hi = std::min(P.size() - 1, SegmentAt(std::min(Length(), s + ahead)) + 1);
  }
  // The nearest point on the segments between vertices lo and hi.
  bool Nearest(const sPoint& q, size_t lo, size_t hi, sPoint* point, double* along) const {
    // Each segment's foot point is clamped to the segment and compared by squared distance. On
    // equal distances the earlier segment wins, which keeps the walk from leaping ahead. The
    // outputs are written only when a segment was tried.
    bool found = false;
    double best = 0;
    for (size_t i = lo; i + 1 <= hi && i + 1 < P.size(); ++i) {
      const sPoint& a = P[i];
      const sPoint& b = P[i + 1];
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double l2 = dx * dx + dy * dy;
      double t = l2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / l2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      const sPoint f = Lerp(a, b, t);
      const double d = Dist2(f, q);
      if (!found || d < best) {
        found = true;
        best = d;
        *point = f;
        *along = Cum[i] + t * std::sqrt(l2);
      }
    }
    return found;
  }
  // The first crossing of a line with the segments between vertices lo and
  // hi, trying them forwards.
  bool FirstCrossing(const sPoint& a, const sPoint& b, size_t lo, size_t hi, sPoint* point, double* along) const {
    // The result is the hit with the lowest place along the edge within the window, not the one
    // nearest to a or b. The window must therefore be narrow enough to keep out earlier passes of
    // a winding edge.
    for (size_t i = lo; i + 1 <= hi && i + 1 < P.size(); ++i) {
      sPoint at;
      if (SegmentsCross(a, b, P[i], P[i + 1], &at, true)) {
        *point = at;
        *along = Cum[i] + Dist(P[i], at);
        return true;
      }
    }
    return false;
  }
};

// The vertex of an edge nearest to a point: its distance along the edge,
// and its distance from the point.
double StartDistanceAlong(const Edge& edge, const sPoint& q, size_t* vertex, double* apart) {
  // Only vertices are compared, not points within segments, so the answer can be off by part of a
  // segment. That is enough to tell which edge begins first.
  size_t best = 0;
  for (size_t i = 1; i < edge.Count(); ++i)
    if (Dist2(edge.P[i], q) < Dist2(edge.P[best], q)) best = i;
  *vertex = best;
  *apart = edge.P.empty() ? 0 : Dist(edge.P[best], q);
  return edge.Cum.empty() ? 0 : edge.Cum[best];
}

// Counts the crossings of two edges, up to one more than `most`; the
// segments of the second are bucketed on a grid so that the count does not
// compare every pair.
int32_t CountCrossings(const Edge& a, const Edge& b, int32_t most) {
  if (a.Count() < 2 || b.Count() < 2) return 0;
  double cell = 0;
  // The cell is as large as the longest segment of b, which keeps the number of cells a segment is
  // entered in small.
  for (size_t i = 0; i + 1 < b.Count(); ++i) cell = std::max(cell, b.Cum[i + 1] - b.Cum[i]);
  if (!(cell > 0)) return 0;
  auto key = [&](double x, double y) {
    const auto ix = static_cast<int64_t>(std::floor(x / cell));
    const auto iy = static_cast<int64_t>(std::floor(y / cell));
    // Two different cells may share a key. That only brings in extra candidates, because the
    // segments found are still tested by SegmentsCross before they count.
    return (ix * 73856093) ^ (iy * 19349663);
  };
  std::unordered_map<int64_t, std::vector<size_t>> grid;
  for (size_t j = 0; j + 1 < b.Count(); ++j) {
    const double x0 = std::min(b.P[j].x, b.P[j + 1].x), x1 = std::max(b.P[j].x, b.P[j + 1].x);
    const double y0 = std::min(b.P[j].y, b.P[j + 1].y), y1 = std::max(b.P[j].y, b.P[j + 1].y);
    for (double x = std::floor(x0 / cell) * cell; x <= x1; x += cell)
      for (double y = std::floor(y0 / cell) * cell; y <= y1; y += cell) grid[key(x, y)].push_back(j);
  }
  int32_t count = 0;
  std::vector<size_t> seen;
  for (size_t i = 0; i + 1 < a.Count() && count <= most; ++i) {
    const double x0 = std::min(a.P[i].x, a.P[i + 1].x), x1 = std::max(a.P[i].x, a.P[i + 1].x);
    const double y0 = std::min(a.P[i].y, a.P[i + 1].y), y1 = std::max(a.P[i].y, a.P[i + 1].y);
    // A segment of b can stand in several cells, so those already tried against this segment of a
    // are remembered; otherwise one crossing would be counted once per shared cell.
    seen.clear();
    for (double x = std::floor(x0 / cell) * cell; x <= x1 + cell && count <= most; x += cell) {
      for (double y = std::floor(y0 / cell) * cell; y <= y1 + cell && count <= most; y += cell) {
        const auto it = grid.find(key(x, y));
        if (it == grid.end()) continue;
        for (size_t j : it->second) {
          if (std::find(seen.begin(), seen.end(), j) != seen.end()) continue;
          seen.push_back(j);
          sPoint at;
          if (SegmentsCross(a.P[i], a.P[i + 1], b.P[j], b.P[j + 1], &at)) ++count;
        }
      }
    }
  }
  // Counting stops early once the limit is passed, so a caller can rely on whether the result is
  // above `most`, but not on the full number of crossings.
  return count;
}

// ---------------------------------------------------------------------------
// Slices

struct Slices {
  VehiclePathData* D;
  CorridorSlice& operator[](uint32_t i) const { return D->Slices[i]; }
  uint32_t Count() const { return D->Count; }
};

// The array comes from calloc, so it must go back through free. The pointer and both counters are
// cleared together, which lets the function be called again on data that holds no slices.
void FreeSlices(VehiclePathData* data) {
  std::free(data->Slices);
  data->Slices = nullptr;
  data->Capacity = 0;
  data->Count = 0;
}

// A slice is stored in the order first edge, second edge, whichever edge is being walked. Centre,
// widths and widened centre are derived here; code that later moves an edge point has to refresh
// those it relies on. A full array refuses the slice and leaves the count alone.
bool Append(VehiclePathData* data, const sPoint& first, const sPoint& second, uint32_t flags) {
  if (data->Count >= data->Capacity) return false;
  CorridorSlice& s = data->Slices[data->Count];
  s = CorridorSlice{};
  // The index records the place at slicing time. RemoveCrossedSlices moves the later slices down
  // without renumbering them, so after it the index can differ from the array position.
  s.Index = static_cast<int16_t>(data->Count);
  s.FirstEdgePoint = first;
  s.SecondEdgePoint = second;
  s.Centre = Mid(first, second);
  s.WidenedCentre = s.Centre;
  s.Width = Dist(first, second);
  s.HalfWidth = s.Width / 2;
  s.Flags = flags;
  ++data->Count;
  return true;
}

// The bulge of the arc through three centres; 0 when its arc tangent is a
// quarter turn or more.
double GradientOf(const sPoint& a, const sPoint& b, const sPoint& c) {
  double bulge = 0;
  Calc3PointBulge(&a, &b, &c, true, &bulge);
  // The limit is reached at a bulge of 1, that is at half a circle, so the gradients kept lie
  // strictly between -1 and 1. A sharper fold of the three centres is treated as straight.
  return std::fabs(std::atan(bulge)) >= kPi / 4 ? 0 : bulge;
}

void CalcSliceGradients(VehiclePathData* data, bool widened) {
  const uint32_t n = data->Count;
  CorridorSlice* s = data->Slices;
  // A bulge needs three centres. Shorter corridors get 0 throughout, and in longer ones the two
  // end slices copy their neighbour's value because they lack a neighbour on one side.
  if (n < 3) {
    for (uint32_t i = 0; i < n; ++i) s[i].Gradient = 0;
    return;
  }
  auto centre = [&](uint32_t i) -> const sPoint& { return widened ? s[i].WidenedCentre : s[i].Centre; };
  for (uint32_t i = 1; i + 1 < n; ++i) s[i].Gradient = GradientOf(centre(i - 1), centre(i), centre(i + 1));
  s[0].Gradient = s[1].Gradient;
  s[n - 1].Gradient = s[n - 2].Gradient;
}

// The direction of travel at slice i along one of its points (kind 0 first
// edge, 1 second edge, 2 centre).
const sPoint& PointOf(const CorridorSlice& s, int32_t kind) {
  return kind == 0 ? s.FirstEdgePoint : kind == 1 ? s.SecondEdgePoint : s.Centre;
}
// With atStart the direction is that of the step arriving at slice i, otherwise that of the step
// leaving it. At the ends of the array, where such a step is missing, the first or last step is
// used instead. Fewer than two slices give 0.
double TravelAt(const VehiclePathData* data, uint32_t i, int32_t kind, bool atStart) {
  const CorridorSlice* s = data->Slices;
  const uint32_t n = data->Count;
  if (n < 2) return 0;
  if (atStart) {
    if (i == 0) return Bearing(PointOf(s[0], kind), PointOf(s[1], kind));
    return Bearing(PointOf(s[i - 1], kind), PointOf(s[i], kind));
  }
  if (i + 1 >= n) return Bearing(PointOf(s[n - 2], kind), PointOf(s[n - 1], kind));
  return Bearing(PointOf(s[i], kind), PointOf(s[i + 1], kind));
}

// The crossing of the left normals of one edge at slices s and e.
bool NormalsCross(const VehiclePathData* data, uint32_t s, uint32_t e, int32_t kind, sPoint* centre) {
  const sPoint& a = PointOf(data->Slices[s], kind);
  const sPoint& b = PointOf(data->Slices[e], kind);
  return CalcBearingsIntersectionPt(&a, TravelAt(data, s, kind, true) + kHalfPi, &b,
                                    TravelAt(data, e, kind, false) + kHalfPi, centre) == 0;
}

// Which edge is the longer between s and e (the second on equal): 0 first,
// 1 second.
int32_t LongerEdge(const VehiclePathData* data, uint32_t s, uint32_t e) {
  const CorridorSlice* x = data->Slices;
  return Dist(x[s].FirstEdgePoint, x[e].FirstEdgePoint) > Dist(x[s].SecondEdgePoint, x[e].SecondEdgePoint) ? 0 : 1;
}

// The share of the turn about c from a to b at which p lies.
double TurnShare(const sPoint& c, const sPoint& a, const sPoint& b, const sPoint& p) {
  // The share is measured by angle about c: with a at 0, b at 90 and p at 30 degrees it is 1/3. It
  // is not clamped, so a point outside the turn gives a value below 0 or above 1. When a and b lie
  // in the same direction the result is 0.
  const double total = modAngle(Bearing(c, b) - Bearing(c, a));
  if (total == 0) return 0;
  return modAngle(Bearing(c, p) - Bearing(c, a)) / total;
}

}  // namespace

// Pulls the outer edge's points between s and e back to a curve about the crossing of the end
// normals. The radius of that curve runs evenly from the one at s to the one at e, so both end
// slices stay where they are. Returns whether a point moved.
bool FitOuterEdgeArc(VehiclePathData* data, uint32_t s, uint32_t e) {
  if (e <= s + 1) return false;
  const int32_t outer = LongerEdge(data, s, e);
  sPoint c;
  if (!NormalsCross(data, s, e, outer, &c)) return false;
  CorridorSlice* x = data->Slices;
  const sPoint& ps = PointOf(x[s], outer);
  const sPoint& pe = PointOf(x[e], outer);
  const double rs = Dist(ps, c);
  const double re = Dist(pe, c);
  bool changed = false;
  for (uint32_t i = s + 1; i < e; ++i) {
    sPoint& p = outer == 0 ? x[i].FirstEdgePoint : x[i].SecondEdgePoint;
    const double t = TurnShare(c, ps, pe, p);
    // With radii 100 at s and 110 at e, a point halfway through the turn may lie 105 from the
    // centre. One at 107 is drawn in to 105, while one at 103 is left alone: points are only moved
    // inwards.
    const double limit = rs + t * (re - rs);
    const double r = Dist(p, c);
    if (r <= limit || r == 0) continue;
    p = Along(c, limit, Bearing(c, p));
    x[i].Centre = Mid(x[i].FirstEdgePoint, x[i].SecondEdgePoint);
    x[i].Width = Dist(x[i].FirstEdgePoint, x[i].SecondEdgePoint);
    x[i].Flags |= kSliceMoved | (outer == 1 ? kSliceSecondEdgeMoved : 0);
    changed = true;
  }
  return changed;
}

namespace {

// Rebuilds the edge points from the centres and the stored widths, square to the local heading.
// Callers change Centre and Width first and then call this, since the edges are overwritten. The
// first and last slice of the array are skipped because the gradient needs a neighbour on both
// sides.
void ReplaceSliceEdges(VehiclePathData* data, uint32_t s, uint32_t e) {
  CorridorSlice* x = data->Slices;
  const double side = SideOf(data);
  for (uint32_t i = std::max(s, 1u); i <= e && i + 1 < data->Count; ++i) {
    x[i].Gradient = GradientOf(x[i - 1].Centre, x[i].Centre, x[i + 1].Centre);
    const double h = Bearing(x[i - 1].Centre, x[i].Centre) + std::atan(x[i].Gradient);
    // With a negative side the half width turns negative, so the same two lines put the first edge
    // on the right instead of the left.
    const double half = 0.5 * x[i].Width * side;
    x[i].SecondEdgePoint = Along(x[i].Centre, half, h - kHalfPi);
    x[i].FirstEdgePoint = Along(x[i].Centre, half, h + kHalfPi);
  }
}

// The arc radius of the reference edge between s and e, and its centre; a
// huge radius when the normals do not cross.
double ReferenceRadius(const VehiclePathData* data, uint32_t s, uint32_t e, int32_t edge, sPoint* centre) {
  if (!NormalsCross(data, s, e, edge, centre)) return std::numeric_limits<double>::infinity();
  return std::min(Dist(PointOf(data->Slices[s], edge), *centre), Dist(PointOf(data->Slices[e], edge), *centre));
}

}  // namespace

// Both s and e are passed by pointer because the run may grow, and the caller goes on with the
// larger run even when no centre is moved. A run whose normals do not cross has an infinite radius
// and is left as it is.
bool FitMinimumRadiusArc(VehiclePathData* data, uint32_t* s, uint32_t* e, double least) {
  const int32_t edge = LongerEdge(data, *s, *e);
  sPoint c;
  double radius = ReferenceRadius(data, *s, *e, edge, &c);
  if (radius >= least) return false;
  // The run grows by one slice at both ends until the arc is wide enough. At one end of the
  // corridor only the other side still grows; when the whole corridor is used up the loop ends
  // with the radius it has then.
  while (radius < least && (*s > 0 || *e + 1 < data->Count)) {
    if (*s > 0) --*s;
    if (*e + 1 < data->Count) ++*e;
    radius = ReferenceRadius(data, *s, *e, edge, &c);
  }
  if (!std::isfinite(radius)) return false;
  CorridorSlice* x = data->Slices;
  const sPoint cs = x[*s].Centre;
  const sPoint ce = x[*e].Centre;
  const double rs = Dist(cs, c), re = Dist(ce, c);
  const double ws = x[*s].Width, we = x[*e].Width;
  // The radius was judged on the longer edge, but from here on the centres are moved, so the
  // limits are taken from the distances of the two end centres to c.
  const bool firstShorter = edge == 1;
  bool changed = false;
  for (uint32_t i = *s; i < *e; ++i) {
    const double t = TurnShare(c, cs, ce, x[i].Centre);
    const double limit = rs + t * (re - rs);
    if (Dist(x[i].Centre, c) <= limit) continue;
    x[i].Centre = Along(c, limit, Bearing(c, x[i].Centre));
    // The width is spread over the turn in the same way as the radius. With widths 4 and 6 at the
    // ends, a centre at share 0.25 gets 4.5.
    x[i].Width = ws + t * (we - ws);
    x[i].Flags = (firstShorter ? x[i].Flags & ~kSliceWalkingFirst : x[i].Flags | kSliceWalkingFirst) | kSliceMoved;
    changed = true;
  }
  if (changed) ReplaceSliceEdges(data, *s, *e);
  return changed;
}

namespace {

double PolylineLength(const sPLine& line) {
  double length = 0;
  for (const sPLineVertex* v = line.FirstVertex; v && v->Next; v = v->Next) length += Dist(v->Point, v->Next->Point);
  return length;
}

// The centres from `from` up to (not including) `to`, each remembering its
// slice.
std::vector<std::pair<sPoint, uint32_t>> CentreChain(const VehiclePathData* data, uint32_t from, uint32_t to) {
  std::vector<std::pair<sPoint, uint32_t>> chain;
  for (uint32_t i = from; i < to && i < data->Count; ++i) chain.emplace_back(data->Slices[i].Centre, i);
  return chain;
}

// Reports the first hit in the order of the trace's segments. The chain should leave out the
// centre the trace starts from, because a shared start point would count as a crossing at once.
bool TraceCrossesChain(const sPLine& trace, const std::vector<std::pair<sPoint, uint32_t>>& chain, sPoint* at,
                       size_t* segment) {
  for (const sPLineVertex* v = trace.FirstVertex; v && v->Next; v = v->Next)
    for (size_t j = 0; j + 1 < chain.size(); ++j)
      if (SegmentsCross(v->Point, v->Next->Point, chain[j].first, chain[j + 1].first, at)) {
        if (segment) *segment = j;
        return true;
      }
  return false;
}

// The callback takes its start and headings from the data and leaves the curve in data->Trace.
// Success requires at least two vertices, which the callers rely on when they read the second one.
bool Trace(VehiclePathData* data, const sPoint& start, double heading, double exit) {
  data->TraceStart = start;
  data->TraceStartHeading = heading;
  data->TraceEndHeading = exit;
  return data->TraceCallback(data) == 1 && sPLine::Vertexes(&data->Trace) >= 2;
}

}  // namespace

// Replaces the centres of a bend by a curve from the trace callback. It first steps back from s to
// a start whose curve stays clear of the centre line, then forwards to the first start whose curve
// meets it. That curve is shifted to end on the centre line, and the slices are laid on it.
// Without a callback, or with fewer than three steps between s and e, nothing is done.
bool FitTransitionCurve(VehiclePathData* data, uint32_t s, uint32_t* e) {
  if (!data->TraceCallback || *e < s + 3) return false;
  CorridorSlice* x = data->Slices;
  const uint32_t n = data->Count;
  const double m = data->SliceLengthInUse;
  const bool firstShorter = LongerEdge(data, s, *e) == 1;
  const double exit = TravelAt(data, *e, 2, false);
  int64_t span = kTraceSpanBeforeTrace;
  bool traced = false;
  int64_t accepted = -1;
  // With s at 20, curves from 20 and 19 that cross and one from 18 that does not, 18 is accepted.
  // The forward loop then begins at 19, so the chosen start lies next to one that is known to
  // clear the line.
  for (int64_t c = s; c >= 0; --c) {
    const auto i = static_cast<uint32_t>(c);
    if (!Trace(data, x[i].Centre, TravelAt(data, i, 2, true), exit)) break;
    if (!traced) {
      traced = true;
      // The first trace tells how far ahead crossings have to be sought: a curve 60 long with
      // slices of 2 gives 2 * 60 / 2 = 60 slices beyond e. This limits the pairs compared per
      // attempt.
      if (m > 0) span = static_cast<int64_t>(2 * PolylineLength(data->Trace) / m);
    }
    const auto to = static_cast<uint32_t>(std::min<int64_t>(*e + span, n - 1));
    const auto chain = CentreChain(data, i + 1, to);
    sPoint at;
    // A curve that misses the centre line may also have set off to the wrong side. The second
    // vertex must therefore lie on the same side of the starting direction as the centre of slice
    // e.
    const sPoint& second = data->Trace.FirstVertex->Next->Point;
    const sPoint ahead = Along(x[i].Centre, 1, TravelAt(data, i, 2, true));
    if (!TraceCrossesChain(data->Trace, chain, &at, nullptr) &&
        SideOfLine(&x[i].Centre, &ahead, &second) == SideOfLine(&x[i].Centre, &ahead, &x[*e].Centre)) {
      accepted = c;
      break;
    }
  }
  if (accepted < 0) return false;
  for (uint32_t k = static_cast<uint32_t>(accepted) + 1; k <= s && k < n; ++k) {
    const double heading = Bearing(x[k - 1].Centre, x[k].Centre);
    if (!Trace(data, x[k].Centre, heading, exit)) break;
    const auto to = static_cast<uint32_t>(std::min<int64_t>(*e + span, n - 1));
    const auto chain = CentreChain(data, k + 1, to);
    sPoint at;
    if (!TraceCrossesChain(data->Trace, chain, &at, nullptr)) continue;
    // The trace's overshoot past the centre line, measured back along the
    // heading it started on over a slice width: the curve then starts that
    // much earlier and ends on the centre line.
    const sPoint end = data->Trace.LastVertex->Point;
    // The search runs back from the curve's end against the starting heading, over the width of
    // the first slice. If no centre line is met there the overshoot stays 0 and the curve is not
    // shifted.
    const sPoint back = Along(end, -x[0].Width, heading);
    sPoint crossing;
    double overshoot = 0;
    for (size_t j = 0; j + 1 < chain.size(); ++j)
      if (SegmentsCross(end, back, chain[j].first, chain[j + 1].first, &crossing)) {
        overshoot = Dist(end, crossing);
        break;
      }
    const double away = heading + kPi;
    // The start centre and the trace's vertices move by the same amount in the same direction, so
    // the curve keeps its shape and still begins at slice k. If the end lay 3 past the centre
    // line, it now lies on it.
    x[k].Centre = Along(x[k].Centre, overshoot, away);
    for (sPLineVertex* v = data->Trace.FirstVertex; v; v = v->Next) {
      const sPoint moved = Along(v->Point, overshoot, away);
      v->x = moved.x;
      v->y = moved.y;
    }
    // The slice nearest to the shifted curve's end is the last one to be laid on the curve; slices
    // after it keep their centres.
    uint32_t last = k;
    double best = -1;
    for (uint32_t j = k; j < n; ++j) {
      const double d = Dist2(x[j].Centre, data->Trace.LastVertex->Point);
      if (best < 0 || d < best) {
        best = d;
        last = j;
      }
    }
    // Centres go to their nearest point on the curve but keep their own height. The flags mark the
    // longer edge as the one the slice follows.
    for (uint32_t j = k; j <= last; ++j) {
      sPoint nearest;
      double distance = 0;
      if (MinDistanceTosPLine(&data->Trace, &x[j].Centre, &nearest, &distance, nullptr, nullptr, nullptr) == 1)
        x[j].Centre = sPoint{nearest.x, nearest.y, x[j].Centre.z};
      x[j].Flags = firstShorter ? (x[j].Flags | kSliceSecondEdgeMoved) & ~kSliceWalkingFirst
                                : (x[j].Flags & ~kSliceSecondEdgeMoved) | kSliceWalkingFirst;
    }
    // The edges have to follow the new centres, using the widths the slices already had.
    // Afterwards e is raised to the last changed slice so that the caller resumes behind it.
    ReplaceSliceEdges(data, k, last);
    *e = std::max(*e, last);
    return true;
  }
  return false;
}

namespace {

// Looks for runs of slices whose steps on the two edges differ too much and passes them through
// the three repairs. The order matters: the outer edge is evened first, the radius repair may then
// widen the run, and the transition curve works on that wider run.
void RepairBendRuns(VehiclePathData* data) {
  const double limit = Value(data->StepRatioLimit, kDefaultStepRatioLimit);
  if ((data->Options & kCorridorNoRepair) || !(limit > 0) || data->Count < 2) return;
  CorridorSlice* x = data->Slices;
  auto uneven = [&](uint32_t i) {
    const double a = Dist(x[i].FirstEdgePoint, x[i + 1].FirstEdgePoint);
    const double b = Dist(x[i].SecondEdgePoint, x[i + 1].SecondEdgePoint);
    const double most = std::max(a, b);
    // The difference is taken as a share of the longer step. With the default limit of 0.2, steps
    // of 10 and 7.5 are uneven (0.25), while 10 and 8.5 are not (0.15).
    return most > 0 && std::fabs(a - b) / most > limit;
  };
  bool changed = false;
  int64_t start = -1;
  uint32_t end = 0;
  uint32_t run = 0;
  for (uint32_t i = 0; i + 1 < data->Count; ++i) {
    if (uneven(i)) {
      if (start < 0) {
        start = i;
        run = 0;
      }
      ++run;
      end = i;
      continue;
    }
    // A run is handled when the first even step after it is reached, and only if it holds at least
    // two uneven steps. A single one is let pass.
    if (start >= 0 && run >= 2) {
      auto s = static_cast<uint32_t>(start);
      uint32_t e = end;
      changed |= FitOuterEdgeArc(data, s, e);
      if (data->MinimumRadius) changed |= FitMinimumRadiusArc(data, &s, &e, *data->MinimumRadius);
      changed |= FitTransitionCurve(data, s, &e);
      // Repairs can reach past the run, so the scan goes on behind the last slice they covered
      // instead of judging the repaired slices again.
      i = std::max(i, e);
    }
    start = -1;
  }
  // The mark is set only for callers that asked for it.
  if (changed && (data->Options & kCorridorReportRepair)) data->Options |= kCorridorRepaired;
}

// Draws the slices and both edges as one unbroken polyline, which is why some stretches are run
// over twice. An arrow head sits at the end of the slice whose edge was walked. The old vertices
// are dropped first, so a later call replaces the drawing.
void DrawSliceDiagnostics(VehiclePathData* data) {
  sPLine* line = data->SliceDiagnostics;
  if (!line) return;
  DropsPLineVertexList(line);
  const double arrow = data->SliceLengthInUse / 4;
  auto head = [&](const sPoint& at, const sPoint& from) {
    const double a = Bearing(from, at) + kPi;
    line->Add(&at);
    const sPoint l = Along(at, arrow, a + kPi / 7);
    const sPoint r = Along(at, arrow, a - kPi / 7);
    line->Add(&l);
    line->Add(&r);
    line->Add(&at);
  };
  for (uint32_t i = 0; i < data->Count; ++i) {
    const CorridorSlice& s = data->Slices[i];
    line->Add(&s.FirstEdgePoint);
    if (s.Flags & kSliceWalkingFirst) head(s.FirstEdgePoint, s.SecondEdgePoint);
    line->Add(&s.SecondEdgePoint);
    if (!(s.Flags & kSliceWalkingFirst)) head(s.SecondEdgePoint, s.FirstEdgePoint);
    if (i > 0) {
      line->Add(&data->Slices[i - 1].SecondEdgePoint);
      line->Add(&s.SecondEdgePoint);
    }
    line->Add(&s.FirstEdgePoint);
  }
}

// ---------------------------------------------------------------------------
// The walk

class Slicer {
 public:
  Slicer(VehiclePathData* data, Edge& a, Edge& b, double m)
      : data_(data), edges_{&a, &b}, m_(m), side_(SideOf(data)) {
    const double scale = ScaleOf(data);
    back_ = data->LookBack > 0 ? data->LookBack : kDefaultLookBack * scale;
    ahead_ = data->LookAhead > 0 ? data->LookAhead : kDefaultLookAhead * scale;
  }

  // Walks one edge in steps of the slice length and takes the nearest point on the other as the
  // partner. The walk begins on the first edge at startA; the second edge's start is sought over
  // its whole length, since it may overhang the first. It ends when the walked edge runs out with
  // no takeover, no partner is found or the array is full.
  void Run(double startA) {
    pos_[0] = startA;
    sPoint partner;
    double along = 0;
    size_t lo, hi;
    edges_[1]->Window(0, 0, edges_[1]->Length(), &lo, &hi);
    if (!edges_[1]->Nearest(edges_[0]->At(startA), lo, hi, &partner, &along)) return;
    pos_[1] = along;
    Append(data_, edges_[0]->At(startA), partner, kSliceMade | kSliceWalkingFirst);
    Mark();
    int32_t walker = 0;
    bool justSwitched = false;
    bool appendedSinceSwitch = false;
    while (data_->Count < data_->Capacity) {
      Edge& w = *edges_[walker];
      Edge& p = *edges_[1 - walker];
      // The remainder is compared with a tolerance that grows with the slice length, so that
      // rounding in the summed distances cannot cause a last, practically empty step.
      if (w.Length() - pos_[walker] <= 1e-9 * std::max(1.0, m_)) {
        // The walker ran out: walking the second edge, the first takes over
        // while it goes on (unless the second ended without a slice).
        if (walker == 1 && edges_[0]->Length() - pos_[0] > 1e-9 * std::max(1.0, m_) && appendedSinceSwitch) {
          Reposition();
          walker = 0;
          justSwitched = true;
          appendedSinceSwitch = false;
          continue;
        }
        break;
      }
      // The last step is shortened to the end of the edge.
      pos_[walker] = std::min(w.Length(), pos_[walker] + m_);
      const sPoint wp = w.At(pos_[walker]);
      // Searching only near the partner's present place keeps the slice from leaping to a later
      // stretch of the edge that happens to lie closer, as in a hairpin, and keeps the cost of a
      // step small.
      p.Window(pos_[1 - walker], back_, ahead_, &lo, &hi);
      sPoint pp;
      if (!p.Nearest(wp, lo, hi, &pp, &along)) break;
      pos_[1 - walker] = along;
      if (data_->Options & kCorridorSquareSlices) Square(walker, wp, lo, hi, &pp);
      // A walker that falls behind its partner hands over.
      if (!justSwitched) {
        const double advanceW = pos_[walker] - mark_[walker];
        const double advanceP = pos_[1 - walker] - mark_[1 - walker];
        // On a bend the inner edge's partner runs ahead, so this hands the walk to the outer edge.
        // With a slice length of 1000, a walker that advanced 1000 against 1060 hands over;
        // against 1040 it carries on. The tentative step is dropped and both positions return to
        // the last slice. The test is skipped until a slice follows the switch, so the edges
        // cannot swap without progress.
        if (advanceP - advanceW > kSwitchShare * m_) {
          Reposition();
          walker = 1 - walker;
          justSwitched = true;
          appendedSinceSwitch = false;
          continue;
        }
      }
      const sPoint first = walker == 0 ? wp : pp;
      const sPoint second = walker == 0 ? pp : wp;
      // A slice that would cut the previous one is left out, yet the positions stay advanced. The
      // marks are not renewed, so the next comparison of advances covers the skipped steps too.
      if (!CrossesLast(first, second)) {
        Append(data_, first, second, kSliceMade | (walker == 0 ? kSliceWalkingFirst : 0));
        justSwitched = false;
        appendedSinceSwitch = true;
        Mark();
      }
    }
  }

 private:
  void Mark() {
    mark_[0] = pos_[0];
    mark_[1] = pos_[1];
  }

  bool CrossesLast(const sPoint& first, const sPoint& second) const {
    if (data_->Count == 0) return false;
    const CorridorSlice& last = data_->Slices[data_->Count - 1];
    // Neighbouring slices that share an end point do not cross. This is usual on the inside of a
    // bend, where several slices fan out from one corner.
    if (Dist2(first, last.FirstEdgePoint) == 0 || Dist2(second, last.SecondEdgePoint) == 0 ||
        Dist2(first, last.SecondEdgePoint) == 0 || Dist2(second, last.FirstEdgePoint) == 0)
      return false;
    const double rx = second.x - first.x, ry = second.y - first.y;
    const double sx = last.SecondEdgePoint.x - last.FirstEdgePoint.x;
    const double sy = last.SecondEdgePoint.y - last.FirstEdgePoint.y;
    const double det = rx * sy - ry * sx;
    if (std::fabs(det) < kVanishingDeterminant) return false;
    const double qx = last.FirstEdgePoint.x - first.x, qy = last.FirstEdgePoint.y - first.y;
    const double t = (qx * sy - qy * sx) / det;
    const double u = (qx * ry - qy * rx) / det;
    return t > 0 && t < 1 && u > 0 && u < 1;
  }

  // Squares the slice to the edges: the partner point moves so that the
  // slice meets both edges at about the same angle.
  void Square(int32_t walker, const sPoint& w, size_t lo, size_t hi, sPoint* p) {
    const Edge& partner = *edges_[1 - walker];
    const Edge& walked = *edges_[walker];
    // Squaring compares the slice's angle with the edge behind it at both ends and turns the slice
    // about the walked point by half the difference. Angles of 90 at the partner and 80 at the
    // walker differ by 10, so a turn of 5 makes both 85 on parallel edges.
    const size_t r = partner.SegmentAt(pos_[1 - walker]);
    sPoint back = partner.P[r];
    if (Dist2(back, *p) < m_ / 10) {
      if (r > 0)
        back = partner.P[r - 1];
      else if (data_->Count > 0)
        back = walker == 0 ? data_->Slices[data_->Count - 1].SecondEdgePoint
                           : data_->Slices[data_->Count - 1].FirstEdgePoint;
    }
    const double atP = std::fabs(modAngle(Bearing(*p, w) - Bearing(*p, back)));
    // Slices that meet the partner edge more than 5 degrees away from square are left alone, as
    // are those whose correction would be 0.01 radians or less.
    if (std::fabs(atP - kHalfPi) > kSquareWithin) return;
    sPoint vertex = walked.P[walked.SegmentAt(pos_[walker])];
    if (Dist2(vertex, w) == 0 && walked.SegmentAt(pos_[walker]) > 0) vertex = walked.P[walked.SegmentAt(pos_[walker]) - 1];
    const double atW = std::fabs(modAngle(Bearing(w, *p) - Bearing(w, vertex)));
    const double half = (atP - atW) / 2;
    if (std::fabs(half) <= kSquareLeast) return;
    // The turn changes sign with the hand the first edge lies on and with the edge being walked,
    // because each of these mirrors the picture.
    const double turn = half * side_ * (walker == 1 ? -1 : 1);
    // The turned line is made twice as long as the slice so that it reaches the partner edge. If
    // it still finds no crossing in the window, the nearest point stays the partner.
    const sPoint far = Along(w, 2 * Dist(w, *p), Bearing(w, *p) + turn);
    sPoint crossing;
    double along = 0;
    if (partner.FirstCrossing(w, far, lo, hi, &crossing, &along)) {
      *p = crossing;
      pos_[1 - walker] = along;
    }
  }

  // Both edges are put on the line of the last slice.
  void Reposition() {
    if (data_->Count == 0) return;
    const CorridorSlice& last = data_->Slices[data_->Count - 1];
    const double angle = Bearing(last.FirstEdgePoint, last.SecondEdgePoint);
    // The line of the last slice is extended by one width at both ends, so that an edge point
    // slightly off the chain of chords is still met.
    const sPoint from = Along(last.FirstEdgePoint, -last.Width, angle);
    const sPoint to = Along(last.SecondEdgePoint, last.Width, angle);
    for (int32_t k = 0; k < 2; ++k) {
      const Edge& edge = *edges_[k];
      const size_t current = edge.SegmentAt(pos_[k]);
      const size_t lo = current > static_cast<size_t>(kRestartBack) ? current - kRestartBack : 0;
      const size_t hi = std::min(edge.Count() - 1, current + kRestartAhead + 1);
      sPoint crossing;
      double along = 0;
      if (edge.FirstCrossing(from, to, lo, hi, &crossing, &along)) {
        pos_[k] = along;
      } else {
        const sPoint& slicePoint = k == 0 ? last.FirstEdgePoint : last.SecondEdgePoint;
        // Without a crossing the position is estimated from the window's first vertex plus the
        // straight distance to the slice's point, and is held within the edge.
        pos_[k] = std::min(edge.Length(), edge.Cum[lo] + Dist(edge.P[lo], slicePoint));
      }
    }
    Mark();
  }

  VehiclePathData* data_;
  Edge* edges_[2];
  double m_;
  double side_;
  double back_ = 0;
  double ahead_ = 0;
  // The distances reached along the first and the second edge. They include the step being tried,
  // while mark_ holds the distances at the last slice; their difference is the advance used to
  // decide a handover.
  double pos_[2] = {0, 0};
  double mark_[2] = {0, 0};
};

// ---------------------------------------------------------------------------
// Bends

double MeanSliceBend(const VehiclePathData* data, uint32_t a, uint32_t window, double shareAfter, double shareBefore,
                     double jump) {
  const CorridorSlice* x = data->Slices;
  const int64_t count = data->Count;
  if (count == 0) return 0;
  // With a window of 5 and shares of 0.5, both halves become 2. For slice 10 the mean then covers
  // slices 8 to 11, the end being excluded.
  const auto after = static_cast<int64_t>(window * std::clamp(shareAfter, 0.0, 1.0));
  const auto before = static_cast<int64_t>(window * std::clamp(shareBefore, 0.0, 1.0));
  int64_t start = std::max<int64_t>(static_cast<int64_t>(a) - before, 0);
  int64_t end = std::min<int64_t>(static_cast<int64_t>(a) + after, count);
  const int64_t half = window / 2;
  // A range shorter than half the window is stretched backwards. For slice 1 with both shares 0
  // and a window of 5, the range 1 to 1 starts at -1 and is then shifted to slices 0 and 1.
  if (end - start < half) {
    start -= half;
    if (start <= 0) {
      end = std::min(end - start, count);
      start = 0;
    }
  }
  double sum = 0;
  int64_t used = 0;
  for (int64_t j = start; j < end; ++j) {
    // Slices whose gradient jumps from the one before are left out, so that a single kink does not
    // pass for a bend. A jump of 0 or less turns this off.
    if (jump > 0 && j > 0 && !(std::fabs(x[j].Gradient - x[j - 1].Gradient) < jump)) continue;
    sum += std::atan(x[j].Gradient);
    ++used;
  }
  double result = used ? sum / static_cast<double>(used) : x[0].Gradient;
  // The sign is turned to suit the first edge's side: with positive factors a positive mean moves
  // the vehicle line towards the first edge.
  if (data->Header && data->Header->DrivingConvention != 2) result = -result;
  return result;
}

}  // namespace

// Finds the bends from the smoothed gradient and evens the width through each of them, with a ramp
// before and after. The edge mostly walked in the bend stays put; the opposite edge, the centre
// and the width are set anew. Gradients are read but not updated, so the caller recalculates them.
bool WidenBends(VehiclePathData* data) {
  CorridorSlice* x = data->Slices;
  const uint32_t n = data->Count;
  if (n < 3) return false;
  // The list is the corridor's start, a pair of start and end per bend, and the corridor's end.
  // One bend from 30 to 50 in 100 slices gives 0, 30, 50, 99. A bend still open at the end is
  // closed with the last slice, which is why that index can appear twice.
  std::vector<uint32_t> markers{0};
  bool inBend = false;
  for (uint32_t i = 1; i + 1 < n; ++i) {
    x[i].Flags &= ~(kSliceBendStart | kSliceBendEnd | kSliceWidened);
    const double bend = std::fabs(MeanSliceBend(data, i, kWidenWindow, 0.5, 0.5, kWidenJumpLimit));
    if (!inBend && bend > kBendStarts) {
      x[i].Flags |= kSliceBendStart;
      markers.push_back(i);
      inBend = true;
    } else if (inBend && bend < kBendStarts) {
      x[i].Flags |= kSliceBendEnd;
      markers.push_back(i);
      inBend = false;
    }
  }
  if (inBend) markers.push_back(n - 1);
  markers.push_back(n - 1);
  const double vehicleLength =
      data->Path && data->Path->SpineVehicle ? data->Path->SpineVehicle->OverallLength : 0;
  bool widened = false;
  for (size_t k = 1; k + 2 < markers.size(); k += 2) {
    const uint32_t p = markers[k - 1], s = markers[k], e = markers[k + 1], q = markers[k + 2];
    uint32_t walkedFirst = 0;
    for (uint32_t i = s; i <= e; ++i)
      if (x[i].Flags & kSliceWalkingFirst) ++walkedFirst;
    const bool first = walkedFirst * 2 > e - s + 1;
    auto walked = [&](uint32_t i) -> sPoint& { return first ? x[i].FirstEdgePoint : x[i].SecondEdgePoint; };
    auto other = [&](uint32_t i) -> sPoint& { return first ? x[i].SecondEdgePoint : x[i].FirstEdgePoint; };
    auto lengthAlong = [&](uint32_t from, uint32_t to) {
      double l = 0;
      for (uint32_t i = from; i < to; ++i) l += Dist(walked(i), walked(i + 1));
      return l;
    };
    // A ramp begins no earlier than halfway to the previous bend and ends no later than halfway to
    // the next, so the ranges of two bends do not overlap. With bends 30 to 50 and 70 to 80 the
    // first range stops at 60, where the second may begin. Both ramps are then shortened to five
    // vehicle lengths.
    uint32_t j = (p + s) / 2;
    while (j < s && lengthAlong(j, s) > kWidenRampLengths * vehicleLength) ++j;
    uint32_t k2 = (e + q) / 2;
    while (k2 > e && lengthAlong(e, k2) > kWidenRampLengths * vehicleLength) --k2;
    // Both half widths are read before the loop below starts overwriting the widths.
    const double C = 0.5 * x[j].Width;
    const double D = 0.5 * x[k2].Width;
    const double F = C != D ? lengthAlong(j, k2) : 0;
    for (uint32_t i = j; i < k2; ++i) {
      // The half width changes evenly with the length along the walked edge. From 2 to 3 over a
      // length of 50, a slice 20 along gets 2.4 and so a full width of 4.8. Equal ends give a
      // constant width.
      const double half = F > 0 ? C + lengthAlong(j, i) / F * (D - C) : C;
      const sPoint from = walked(i);
      const double towards = Bearing(from, other(i));
      x[i].HalfWidth = half;
      x[i].WidenedCentre = Along(from, half, towards);
      x[i].Flags = (first ? x[i].Flags | kSliceWalkingFirst : x[i].Flags & ~kSliceWalkingFirst) | kSliceWidened;
      other(i) = Along(from, 2 * half, towards);
      x[i].Width = 2 * half;
      x[i].Centre = x[i].WidenedCentre;
      widened = true;
    }
  }
  // Slices outside the ranges take over their present centre and width, since repairs may have
  // changed these after the slice was made.
  for (uint32_t i = 0; i < n; ++i) {
    if (x[i].Flags & kSliceWidened) continue;
    x[i].WidenedCentre = x[i].Centre;
    x[i].HalfWidth = 0.5 * x[i].Width;
  }
  if (data->WidenedCentreLine)
    for (uint32_t i = 0; i < n; ++i) data->WidenedCentreLine->Add(&x[i].WidenedCentre);
  return widened;
}

// Removes a slice that crowds or crosses the one before it. Crowded means closer than half a slice
// length on both edges. The first and the last slice are kept, and so is the pair formed by the
// first two.
void RemoveCrossedSlices(VehiclePathData* data) {
  if (data->Count < 4) return;
  CorridorSlice* x = data->Slices;
  const double m = data->SliceLengthInUse;
  for (uint32_t i = 1; i + 2 < data->Count; ++i) {
    const CorridorSlice& a = x[i];
    const CorridorSlice& b = x[i + 1];
    bool remove = m > 0 && Dist(a.FirstEdgePoint, b.FirstEdgePoint) < m / 2 &&
                  Dist(a.SecondEdgePoint, b.SecondEdgePoint) < m / 2;
    if (!remove) {
      sPoint at;
      if (SegmentsCross(a.FirstEdgePoint, a.SecondEdgePoint, b.FirstEdgePoint, b.SecondEdgePoint, &at)) {
        // Slices that meet within a hundredth of the width from an end merely touch at an edge and
        // are kept.
        const double near = a.Width / 100;
        remove = Dist(at, a.FirstEdgePoint) > near && Dist(at, a.SecondEdgePoint) > near;
      }
    }
    if (!remove) continue;
    std::copy(x + i + 2, x + data->Count, x + i + 1);
    --data->Count;
    // The same slice is checked again against its new neighbour, so that no
    // crossed or crowded pair is left behind a removal.
    --i;
  }
}

// ---------------------------------------------------------------------------
// Slicing

uint32_t SliceCorridor(VehiclePathData* data, const sPLine* first, const sPLine* second) {
  // Builds the slices from the two edges and returns their number, or 0 when there is no usable
  // corridor. Slices left from an earlier run are freed first, so data must hold either none or an
  // array from calloc.
  if (!data) return 0;
  // 1.
  FreeSlices(data);
  if (!first || !second || !first->FirstVertex || !second->FirstVertex) return 0;
  const double scale = ScaleOf(data);
  // 4. (the slice length first: the edges are walked in pieces of it)
  double m = Value(data->SliceLength, kDefaultSliceLength * scale);
  // The factor applies only to a length the caller gave, not to the default. A result that is not
  // finite and positive falls back to the default.
  if (data->SliceLength && data->SliceLengthFactor > 0) m *= data->SliceLengthFactor;
  if (!std::isfinite(m) || !(m > 0)) m = kDefaultSliceLength * scale;
  Edge a, b;
  a.Build(first, m * kChordShare);
  b.Build(second, m * kChordShare);
  if (a.Count() < 2 || b.Count() < 2) return 0;
  // 2.
  // Edges that start together and then cross each other again and again
  // give no corridor.
  size_t nearestA = 0, nearestB = 0;
  double apartA = 0, apartB = 0;
  const double dA = StartDistanceAlong(a, b.P[0], &nearestA, &apartA);
  const double dB = StartDistanceAlong(b, a.P[0], &nearestB, &apartB);
  if ((apartA < kCloseStarts * scale || apartB < kCloseStarts * scale) &&
      CountCrossings(a, b, kMostStartCrossings) > kMostStartCrossings)
    return 0;
  // If b's start lies further along a than a's start lies along b, the first edge overhangs and
  // the walk begins at its vertex nearest to b's start. Otherwise it begins at a's own start and
  // the walk looks up the matching place on b.
  const double startA = dA > dB ? a.Cum[nearestA] : 0;
  // 3.
  const double lengthA = a.Length() - startA;
  const double lengthB = b.Length();
  if (lengthA > kLongestEdge * scale || lengthB > kLongestEdge * scale) return 0;
  // 5.
  double n = (lengthA + lengthB) / m;
  // Edges of 100 and 110 with slices of 2 give n = 105. As one walk covers only about half of the
  // combined length, some 55 slices are expected, and the capacity of 210 leaves ample room. A
  // combined length of no more than one slice gives no corridor.
  if (!(n > 1)) return 0;
  if (2 * n > kMostCorridorSlices) {
    // Too many slices: the whole corridor is sliced with longer ones.
    m = (lengthA + lengthB) / (kMostCorridorSlices / 2);
    n = kMostCorridorSlices / 2;
  }
  // The length really used is kept here, since it may be longer than the requested one; later
  // steps measure crowding, narrowness and arrow sizes by it.
  data->SliceLengthInUse = m;
  const auto capacity = static_cast<uint32_t>(std::min<double>(2 * n, kMostCorridorSlices));
  data->Slices = static_cast<CorridorSlice*>(std::calloc(capacity, sizeof(CorridorSlice)));
  if (!data->Slices) return 0;
  data->Capacity = capacity;
  data->Count = 0;
  // 6. - 10.
  Slicer(data, a, b, m).Run(startA);
  if (data->Count + 1 >= data->Capacity) {
    // Full: the last slices may be half made.
    data->Count -= std::min(kDroppedWhenFull, data->Count);
    if (data->Count < 2) {
      FreeSlices(data);
      return 0;
    }
    DrawSliceDiagnostics(data);
    return data->Count;
  }
  if (data->Count == 0) {
    FreeSlices(data);
    return 0;
  }
  // 11. - 12.
  RepairBendRuns(data);
  // Gradients are taken after the repairs because those move the centres.
  CalcSliceGradients(data, false);
  return data->Count;
}

// The offset is measured from the first edge. Width 4, bend 0.05 and factor 5 give a shift of
// 0.25, so the result is 2 - 1 = 1. The clamp keeps the unscaled offset between 0 and the width; a
// clearance then only limits how near it may come to the second edge.
double CorridorCentreOffset(double width, double bend, double factor, const double* scale, const double* clearance) {
  double r = 0.5 * width - width * std::clamp(bend * factor, -0.5, 0.5);
  if (scale) r *= *scale;
  if (clearance) r = std::min(width - *clearance, r);
  return r;
}

// Slices the corridor, cleans and optionally widens the slices, and writes the vehicle's line into
// CentreLine. Returns 1 on success and -1 when an argument is missing or the edges form no
// corridor. CentreLine is emptied before slicing, so a failure after that leaves it empty.
int32_t CreateVehiclePathInCorridor(VehiclePathData* data, DwgEntityPLine* firstEdge, DwgEntityPLine* secondEdge) {
  // 1.
  if (!data || !firstEdge || !secondEdge || !firstEdge->PLine.FirstVertex || !secondEdge->PLine.FirstVertex ||
      !data->CentreLine)
    return -1;
  DropsPLineVertexList(data->CentreLine);
  // 2.
  double b = 0;
  // The caller's own factor comes first, then one derived from the turning rate of the path's last
  // model, then the default.
  if (data->BendFactor) {
    b = *data->BendFactor * kBendFactorScale;
  } else if (const PathModel* model = data->Path ? LastModel(data->Path) : nullptr;
             model && model->Modes[kForwards] && model->StorageInterval > 0) {
    b = model->Modes[kForwards]->MaxStepAngularRate / model->StorageInterval * kBendFactorScale;
  } else {
    b = data->DefaultBendFactor > 0 ? data->DefaultBendFactor : kDefaultBendFactor;
  }
  const double c = data->BendPercentage ? *data->BendPercentage / 100 : 1.0;
  // 3.
  double clearance = 0;
  double least = 0;
  const bool ownClearance = !data->EdgeClearance && data->ClearanceCallback;
  // The callback writes through a pointer to a local variable that is lent to data for this call.
  // Each return from here on must go through restore, or data would keep a pointer to a variable
  // that no longer exists. The same holds for the minimum radius below.
  if (ownClearance) {
    data->EdgeClearance = &clearance;
    data->ClearanceCallback(data, c);
  }
  const bool ownRadius = !data->MinimumRadius && data->MinimumRadiusCallback;
  if (ownRadius) {
    data->MinimumRadius = &least;
    data->MinimumRadiusCallback(data);
  }
  const double d = data->EdgeClearance ? *data->EdgeClearance : 0;
  auto restore = [&] {
    if (ownClearance) data->EdgeClearance = nullptr;
    if (ownRadius) data->MinimumRadius = nullptr;
  };
  // 4.
  if (SliceCorridor(data, &firstEdge->PLine, &secondEdge->PLine) == 0) {
    restore();
    return -1;
  }
  RemoveCrossedSlices(data);
  DrawSliceDiagnostics(data);
  // 5.
  uint32_t narrow = 0;
  for (uint32_t i = 0; i < data->Count; ++i)
    if (data->Slices[i].Width < data->SliceLengthInUse / 1000) ++narrow;
  // When more than half of the slices have practically no width, the two edges coincide and there
  // is nothing to drive in. Of 101 slices, 51 narrow ones are enough to refuse.
  if (narrow > data->Count / 2) {
    FreeSlices(data);
    restore();
    return -1;
  }
  // 6.
  if ((data->Options & kCorridorWidenBends) && data->Path && data->Path->SpineVehicle && WidenBends(data) &&
      !(data->Options & kCorridorKeepGradients))
    CalcSliceGradients(data, true);
  // 7.
  if (!(data->Options & kCorridorNoLine) && data->Count >= 3) {
    std::vector<sPoint> control;
    control.reserve(data->Count);
    const double after = Value(data->BendWindowAfter, 0.5);
    const double before = Value(data->BendWindowBefore, 0.5);
    // The first and last slice give no control point, so the line starts and ends one slice inside
    // the corridor.
    for (uint32_t i = 1; i + 1 < data->Count; ++i) {
      const CorridorSlice& s = data->Slices[i];
      // Without a significant clearance the plain centres are used and the bend shift is left out
      // altogether.
      if (std::fabs(d) > kClearanceSignificant) {
        const double g = MeanSliceBend(data, i, data->BendWindow, after, before, kShiftJumpLimit);
        const double h = s.Width;
        const double shift = std::min(std::max(b * c * g, -0.5), 0.5);
        // With width 4 and a shift of 0.2 the point lies 2 - 0.8 = 1.2 from the first edge. A
        // clearance of 0.5 would cap it at 3.5, that is 0.5 short of the second edge.
        const double along = std::min(h - d, 0.5 * h - h * shift);
        const double angle = Bearing(s.FirstEdgePoint, s.SecondEdgePoint);
        sPoint point = Along(s.FirstEdgePoint, along, angle);
        point.z = 0;
        control.push_back(point);
      } else {
        control.push_back(sPoint{s.Centre.x, s.Centre.y, 0});
      }
    }
    cCubicSpline spline(ScaleOf(data));
    const auto count = static_cast<int32_t>(control.size());
    // Three slices leave a single control point, which is too few for a spline. In that case, or
    // when the spline fails, the control points themselves become the line.
    if (count >= 2 && spline.MakeSpline(count, control.data(), count, 0)) {
      for (int32_t i = 0; i < spline.GetSplinePointCount(); ++i) data->CentreLine->Add(spline.GetSplinePoint(i));
    } else {
      for (const sPoint& p : control) data->CentreLine->Add(&p);
    }
  }
  // 8.
  restore();
  return 1;
}

// Frees the slices only and leaves the other settings in data alone. It can be called again, or
// with null, and returns 1 in either case.
int32_t ResetVehiclePathData(VehiclePathData* data) {
  if (!data) return 1;
  if (data->Capacity != 0) std::free(data->Slices);
  data->Slices = nullptr;
  data->Capacity = 0;
  data->Count = 0;
  return 1;
}

// Slices two edges without a vehicle and appends the edge points to the output in pairs, first
// edge then second. The return value is 1 even if no slices came about, so a caller must look at
// the output to tell.
int32_t CreateSlicedPathData(HostInterfaceData* header, const sPLine* firstEdge, const sPLine* secondEdge,
                             double sliceLength, sPLine* output) {
  if (!header || !firstEdge || !secondEdge || !output) return 1;
  VehiclePathData data;
  data.Header = header;
  double length = sliceLength;
  data.SliceLength = &length;
  if (SliceCorridor(&data, firstEdge, secondEdge) > 0) {
    uint32_t narrowest = 0, widest = 0;
    for (uint32_t i = 1; i < data.Count; ++i) {
      if (data.Slices[i].Width < data.Slices[narrowest].Width) narrowest = i;
      if (data.Slices[i].Width > data.Slices[widest].Width) widest = i;
    }
    for (uint32_t i = 0; i < data.Count; ++i) {
      const CorridorSlice& s = data.Slices[i];
      // The narrowest slice is marked -1 and the widest 1; among equals the first one is taken. If
      // the widths are all the same, slice 0 is both and gets -1.
      const int16_t mark = i == narrowest ? -1 : i == widest ? 1 : 0;
      sPLine::Add(output, &s.FirstEdgePoint, 0.0, s.Index, mark, const_cast<sPLine*>(firstEdge));
      sPLine::Add(output, &s.SecondEdgePoint);
    }
  }
  // The slice array belongs to the local data and has to be released here, also when slicing gave
  // nothing.
  ResetVehiclePathData(&data);
  return 1;
}
