// The offset of a polyline as the boundary of the region it sweeps on the
// offset side: the raw offset cut where it crosses itself, the parts nearer
// the source than the distance (or inside a mitre) dropped, the rest chained.
#include "dwg/DWG_PolylineOffsetBoundary.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_PolyLineIntersections.h"
#include "dwg/DWG_PolylineOffsets.h"
#include "dwg/DWG_Vectors.h"
#include "lib_dwg.h"
#include "lib_geom.h"

namespace {

constexpr char kSource[] = "..\\dwg\\DWG_PolylineOffsetBoundary";

constexpr double kParallelSine = 1e-12;  // tangents this near parallel make no corner
constexpr double kSplitEnd = 1e-12;      // a cut this near an end of a piece (in its parameter) is that end
constexpr double kNodeMatch = 1e-9;      // x scale: ends of kept parts this close meet
constexpr double kKeepMargin = 1e-9;     // x scale: a part this much nearer the source than the distance still counts
constexpr double kRoundingShare = 1e-3;  // x distance from the origin: the least scale, for rounding
constexpr double kCircleRoundOff = 1e-15;  // x radius: how well a circle pins its points
constexpr double kMostCells = 2097152;     // the most cells a grid of pieces may have

sPoint Plan(double x, double y) { return sPoint{x, y, 0.0}; }
sPoint Minus(const sPoint& a, const sPoint& b) { return Plan(a.x - b.x, a.y - b.y); }
sPoint Along(const sPoint& p, double f, const sPoint& v) { return Plan(p.x + f * v.x, p.y + f * v.y); }
double Dot(const sPoint& a, const sPoint& b) { return a.x * b.x + a.y * b.y; }
double Cross(const sPoint& a, const sPoint& b) { return a.x * b.y - a.y * b.x; }
double Length(const sPoint& v) { return std::hypot(v.x, v.y); }
sPoint Unit(const sPoint& v) {
  const double l = Length(v);
  return l > 0.0 ? Plan(v.x / l, v.y / l) : Plan(0.0, 0.0);
}
// The signed angle from direction u to direction w, in (-pi, pi].
double TurnFrom(const sPoint& u, const sPoint& w) { return std::atan2(Cross(u, w), Dot(u, w)); }

// ------------------------------------------------------------ the source

// A segment of the source that has a length: from the last vertex of one run
// of coincident vertices to the first of the next, with the bulge of the
// former (a bulge too flat for an arc makes it straight).
struct Segment {
  sPoint a, b;
  bool arc = false;
  double bulge = 0.0;
  sPoint centre{};
  double radius = 0.0;  // positive
  sPoint tangentA{}, tangentB{};  // unit, in the direction of travel
};

bool MakeSegment(const sPLineVertex* from, const sPoint& to, Segment* s) {
  s->a = Plan(from->x, from->y);
  s->b = Plan(to.x, to.y);
  s->bulge = from->Bulge;
  s->arc = !BulgeIsStraight(from->Bulge);
  if (s->arc) {
    double r;
    if (!CircleFromsPLineSegmentEndPointsAndBulge(&s->a, &s->b, s->bulge, &s->centre, &r)) return false;
    s->radius = std::fabs(r);
    // Counter-clockwise for a positive bulge: the tangent is the radius turned left.
    const double turn = s->bulge > 0.0 ? 1.0 : -1.0;
    const sPoint ra = Unit(Minus(s->a, s->centre)), rb = Unit(Minus(s->b, s->centre));
    s->tangentA = Plan(-turn * ra.y, turn * ra.x);
    s->tangentB = Plan(-turn * rb.y, turn * rb.x);
  } else {
    s->tangentA = s->tangentB = Unit(Minus(s->b, s->a));
    if (Length(Minus(s->b, s->a)) == 0.0) return false;
  }
  return true;
}

// The plan distance from a point to a segment of the source.
double DistanceTo(const Segment& s, const sPoint& p) {
  if (s.arc) {
    const sPoint radial = Minus(p, s.centre);
    const double fromCentre = Length(radial);
    if (fromCentre > 0.0) {
      const sPoint foot = Along(s.centre, s.radius / fromCentre, radial);
      if (PointLiesOnBulgeArc(&s.a, &s.b, s.bulge, &foot)) return std::fabs(fromCentre - s.radius);
    }
    return std::fmin(Length(Minus(p, s.a)), Length(Minus(p, s.b)));
  }
  const sPoint d = Minus(s.b, s.a);
  const double t = std::clamp(Dot(Minus(p, s.a), d) / Dot(d, d), 0.0, 1.0);
  return Length(Minus(p, Along(s.a, t, d)));
}

// Whether a point lies nearer a segment of the source than the limit: the
// test DistanceTo(s, p) < limit, with the square root of a straight
// segment's distance taken only where the square cannot tell (the square is
// off by a few units in the last place, the margin by far more).
bool NearerThan(const Segment& s, const sPoint& p, double limit) {
  constexpr double kSquareMargin = 1e-12;
  if (s.arc || !(limit > 0.0)) return DistanceTo(s, p) < limit;
  const sPoint d = Minus(s.b, s.a);
  const double t = std::clamp(Dot(Minus(p, s.a), d) / Dot(d, d), 0.0, 1.0);
  const sPoint off = Minus(p, Along(s.a, t, d));
  const double square = off.x * off.x + off.y * off.y, limitSquare = limit * limit;
  if (square < limitSquare * (1.0 - kSquareMargin)) return true;
  if (square > limitSquare * (1.0 + kSquareMargin)) return false;
  return Length(off) < limit;
}

// ------------------------------------------------------------ the raw offset

// A piece of the raw offset: straight, or an arc about a centre from the
// angle `start` through the signed `sweep`. Consecutive kept parts of pieces
// with one carrier (a source segment's line or circle, or one round join)
// merge; a connector through a source vertex has none (-1).
struct Piece {
  sPoint p0, p1;
  bool arc = false;
  sPoint centre{};
  double radius = 0.0;
  double start = 0.0;
  double sweep = 0.0;  // also kept by a straight piece of a nearly straight arc
  int32_t carrier = -1;
  int32_t home = -1;  // the source segment whose offset, or whose join with the next, it belongs to

  double Bulge() const { return arc ? std::tan(sweep / 4.0) : 0.0; }
  sPoint At(double t) const {
    if (!arc) return Plan(p0.x + t * (p1.x - p0.x), p0.y + t * (p1.y - p0.y));
    const double angle = start + t * sweep;
    return Plan(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
  }
  // The parameter of a point on the piece, 0 at p0 and 1 at p1.
  double ParameterOf(const sPoint& p) const {
    if (!arc) {
      const sPoint d = Minus(p1, p0);
      return std::clamp(Dot(Minus(p, p0), d) / Dot(d, d), 0.0, 1.0);
    }
    double turned = std::atan2(p.y - centre.y, p.x - centre.x) - start;
    if (sweep < 0.0) turned = -turned;
    turned = std::fmod(turned, kTwoPi);
    if (turned < 0.0) turned += kTwoPi;
    const double span = std::fabs(sweep);
    if (turned <= span) return turned / span;
    // Past the end, or a rounding error before the start: the nearer end.
    return turned - span < kTwoPi - turned ? 1.0 : 0.0;
  }
};

Piece StraightPiece(const sPoint& p0, const sPoint& p1, int32_t carrier) {
  Piece piece;
  piece.p0 = p0;
  piece.p1 = p1;
  piece.carrier = carrier;
  return piece;
}

// The arc about the centre from p0 to p1 through the sweep; straight where
// that sweep makes a bulge too flat for an arc (it keeps the sweep, for the
// parts of one carrier to add up).
Piece ArcPiece(const sPoint& centre, double radius, const sPoint& p0, const sPoint& p1, double sweep,
               int32_t carrier) {
  Piece piece = StraightPiece(p0, p1, carrier);
  piece.sweep = sweep;
  if (BulgeIsStraight(std::tan(sweep / 4.0))) return piece;
  piece.arc = true;
  piece.centre = centre;
  piece.radius = radius;
  piece.start = std::atan2(p0.y - centre.y, p0.x - centre.x);
  piece.sweep = sweep;
  return piece;
}

// Where the corner at a source vertex stands out as a mitre (or the pieces
// next to an arc are run on to meet), the corner's area belongs to the swept
// region: the area from the vertex through the two piece ends and the corner
// point, bounded between the piece ends and the corner by the pieces run on
// (an arc there bulges away from its centre: into the area where the centre
// lies outside the chord, out of it where inside).
struct CornerArea {
  sPoint corners[4];  // the vertex, the first piece's end, the corner, the second piece's start
  Piece runOn[2];     // from the first piece's end to the corner, and on to the second's start
  double minX, minY, maxX, maxY;

  bool StrictlyInside(const sPoint& p, double margin) const {
    double area = 0.0;
    for (int32_t i = 0; i < 4; ++i) area += Cross(corners[i], corners[(i + 1) % 4]);
    const double sense = area >= 0.0 ? 1.0 : -1.0;
    for (int32_t i = 0; i < 4; ++i) {
      const sPoint edge = Minus(corners[(i + 1) % 4], corners[i]);
      const double length = Length(edge);
      if (length == 0.0) continue;
      bool inner = sense * Cross(edge, Minus(p, corners[i])) > margin * length;
      if ((i == 1 || i == 2) && runOn[i - 1].arc) {
        // Inside the circle and beyond the chord lies the arc's segment.
        const Piece& arc = runOn[i - 1];
        const double fromCentre = Length(Minus(p, arc.centre));
        if (sense * Cross(edge, Minus(arc.centre, corners[i])) > 0.0)
          inner = inner || fromCentre < arc.radius - margin;
        else
          inner = inner && fromCentre > arc.radius + margin;
      }
      if (!inner) return false;
    }
    return true;
  }
};

// The offset of a source segment: its parallel at the distance.
bool OffsetOf(const Segment& s, double distance, int32_t carrier, Piece* piece) {
  if (!s.arc) {
    const sPoint n = Plan(s.tangentA.y, -s.tangentA.x);  // right of travel
    *piece = StraightPiece(Along(s.a, distance, n), Along(s.b, distance, n), carrier);
    return true;
  }
  const double radius = s.bulge > 0.0 ? s.radius + distance : s.radius - distance;
  if (!(radius > 0.0)) return false;  // offset past its centre
  const sPoint p0 = Along(s.centre, radius / s.radius, Minus(s.a, s.centre));
  const sPoint p1 = Along(s.centre, radius / s.radius, Minus(s.b, s.centre));
  *piece = ArcPiece(s.centre, radius, p0, p1, 4.0 * std::atan(s.bulge), carrier);
  return true;
}

// The piece along a segment's offset line or circle from p to q, the short
// way round a circle.
Piece OnCarrier(const Piece& offset, const sPoint& p, const sPoint& q) {
  if (!offset.arc) return StraightPiece(p, q, offset.carrier);
  const double sweep = TurnFrom(Minus(p, offset.centre), Minus(q, offset.centre));
  return ArcPiece(offset.centre, offset.radius, p, q, sweep, offset.carrier);
}

// The points where the offset carriers of two pieces meet (infinite lines,
// full circles): 0 to 2.
int32_t CarriersMeet(const Piece& one, const Piece& two, sPoint points[2]) {
  if (!one.arc && !two.arc) {
    sPoint x;
    if (Intersect2Lines2D(&one.p0, &one.p1, &two.p0, &two.p1, &x) == 0) return 0;
    points[0] = Plan(x.x, x.y);
    return 1;
  }
  if (one.arc != two.arc) {
    const Piece& line = one.arc ? two : one;
    const Piece& circle = one.arc ? one : two;
    return IntersectLineAndCircle(&line.p0, &line.p1, &circle.centre, circle.radius, points, nullptr);
  }
  return IntersectCircleAndCircle(&one.centre, one.radius, &two.centre, two.radius, points);
}

struct RawOffset {
  std::vector<Piece> pieces;
  std::vector<CornerArea> corners;
};

// The pieces from the offset of segment one's end to that of segment two's
// start, round the source vertex between them. False for a reversal.
bool AddJoin(const Segment& one, const Segment& two, const Piece& offsetOne, const Piece& offsetTwo,
             double distance, int32_t joinCarrier, RawOffset* raw) {
  const sPoint pe = offsetOne.p1, ps = offsetTwo.p0;
  const sPoint vertex = one.b;
  const double cross = Cross(one.tangentB, two.tangentA);
  const double dot = Dot(one.tangentB, two.tangentA);
  if (std::fabs(cross) <= kParallelSine) {
    if (dot < 0.0) return false;  // turning back on itself: no offset
    if (Length(Minus(pe, ps)) > 0.0) raw->pieces.push_back(StraightPiece(pe, ps, -1));
    return true;
  }
  // Right of travel (a positive distance) lies outside a left turn.
  if (cross * distance > 0.0) {
    sPoint meet[2];
    const int32_t n = CarriersMeet(offsetOne, offsetTwo, meet);
    if (n == 0) {
      // Next to an arc the pieces may no longer meet: a round join.
      const double sweep = TurnFrom(Minus(pe, vertex), Minus(ps, vertex));
      raw->pieces.push_back(ArcPiece(vertex, std::fabs(distance), pe, ps, sweep, joinCarrier));
      return true;
    }
    const sPoint corner = n == 2 && Length(Minus(meet[1], pe)) < Length(Minus(meet[0], pe)) ? meet[1] : meet[0];
    // The pieces run on to the corner; where they already cross instead, the
    // corner is on their inside.
    const double margin = kSplitEnd * (Length(Minus(pe, vertex)) + Length(Minus(corner, vertex)));
    if (Dot(Minus(corner, pe), one.tangentB) >= -margin && Dot(Minus(ps, corner), two.tangentA) >= -margin) {
      raw->pieces.push_back(OnCarrier(offsetOne, pe, corner));
      raw->pieces.push_back(OnCarrier(offsetTwo, corner, ps));
      CornerArea area{{vertex, pe, corner, ps}, {raw->pieces[raw->pieces.size() - 2], raw->pieces.back()}, 0, 0, 0, 0};
      area.minX = std::fmin(std::fmin(vertex.x, pe.x), std::fmin(corner.x, ps.x));
      area.minY = std::fmin(std::fmin(vertex.y, pe.y), std::fmin(corner.y, ps.y));
      area.maxX = std::fmax(std::fmax(vertex.x, pe.x), std::fmax(corner.x, ps.x));
      area.maxY = std::fmax(std::fmax(vertex.y, pe.y), std::fmax(corner.y, ps.y));
      raw->corners.push_back(area);
      return true;
    }
  }
  // On the inside of a bend the pieces are joined through the vertex: where
  // they cross, the crossing cuts the part between away.
  raw->pieces.push_back(StraightPiece(pe, vertex, -1));
  raw->pieces.push_back(StraightPiece(vertex, ps, -1));
  return true;
}

// ------------------------------------------------------------ a grid of boxes

// Ids of boxes by the cells of a uniform grid they touch; a box that would
// fill too many cells is kept aside and offered to every query.
class BoxGrid {
 public:
  BoxGrid(double minX, double minY, double maxX, double maxY, int64_t expected) {
    const double width = std::fmax(maxX - minX, DBL_MIN), height = std::fmax(maxY - minY, DBL_MIN);
    const double cells = static_cast<double>(std::max<int64_t>(expected, 1));
    cell_ = std::sqrt(width * height / cells);
    if (!(cell_ > 0.0) || !std::isfinite(cell_)) cell_ = std::fmax(width, height);
    nx_ = static_cast<int64_t>(std::clamp(std::ceil(width / cell_), 1.0, 4096.0));
    ny_ = static_cast<int64_t>(std::clamp(std::ceil(height / cell_), 1.0, 4096.0));
    cellX_ = width / static_cast<double>(nx_);
    cellY_ = height / static_cast<double>(ny_);
    minX_ = minX;
    minY_ = minY;
    cells_.resize(static_cast<size_t>(nx_ * ny_));
  }

  void Insert(int32_t id, double minX, double minY, double maxX, double maxY) {
    const int64_t x0 = Column(minX), x1 = Column(maxX), y0 = Row(minY), y1 = Row(maxY);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > 64) {
      everywhere_.push_back(id);
      return;
    }
    for (int64_t y = y0; y <= y1; ++y)
      for (int64_t x = x0; x <= x1; ++x) cells_[static_cast<size_t>(y * nx_ + x)].push_back(id);
  }

  // Offers the ids to f until it returns true.
  template <typename F>
  void Visit(const sPoint& p, F f) const {
    for (int32_t id : everywhere_)
      if (f(id)) return;
    const int64_t x = Column(p.x), y = Row(p.y);
    for (int32_t id : cells_[static_cast<size_t>(y * nx_ + x)])
      if (f(id)) return;
  }

 private:
  int64_t Column(double x) const {
    const double c = std::floor((x - minX_) / cellX_);
    return static_cast<int64_t>(std::clamp(std::isfinite(c) ? c : 0.0, 0.0, static_cast<double>(nx_ - 1)));
  }
  int64_t Row(double y) const {
    const double c = std::floor((y - minY_) / cellY_);
    return static_cast<int64_t>(std::clamp(std::isfinite(c) ? c : 0.0, 0.0, static_cast<double>(ny_ - 1)));
  }

  double cell_ = 1.0, cellX_ = 1.0, cellY_ = 1.0, minX_ = 0.0, minY_ = 0.0;
  int64_t nx_ = 1, ny_ = 1;
  std::vector<std::vector<int32_t>> cells_;
  std::vector<int32_t> everywhere_;
};

struct Box {
  double minX, minY, maxX, maxY;
};

Box BoxOf(const Piece& piece) {
  Box box{std::fmin(piece.p0.x, piece.p1.x), std::fmin(piece.p0.y, piece.p1.y), std::fmax(piece.p0.x, piece.p1.x),
          std::fmax(piece.p0.y, piece.p1.y)};
  if (piece.arc) {
    // Each of the circle's four extremes that the arc passes.
    for (int32_t k = 0; k < 4; ++k) {
      const double angle = k * kHalfPi;
      double turned = angle - piece.start;
      if (piece.sweep < 0.0) turned = -turned;
      turned = std::fmod(turned, kTwoPi);
      if (turned < 0.0) turned += kTwoPi;
      if (turned > std::fabs(piece.sweep)) continue;
      const double x = piece.centre.x + piece.radius * std::cos(angle);
      const double y = piece.centre.y + piece.radius * std::sin(angle);
      box.minX = std::fmin(box.minX, x), box.maxX = std::fmax(box.maxX, x);
      box.minY = std::fmin(box.minY, y), box.maxY = std::fmax(box.maxY, y);
    }
  }
  return box;
}

// ------------------------------------------------------------ cutting

struct Cut {
  double t;
  sPoint point;
};

// The parts of the pieces between the points where the raw offset crosses
// itself, in the raw offset's order.
struct Part {
  int32_t piece;
  double t0, t1;
  sPoint from, to;
};

// Every crossing of two pieces of the raw offset that do not follow each
// other, as a cut of both, and every crossing of a piece with a cutter (the
// pieces after the first n), as a cut of the piece. The pieces are taken
// along the longer side of their whole box, in order of their own boxes'
// lower edges there.
std::vector<std::vector<Cut>> CutsOf(const std::vector<Piece>& pieces, int32_t n, bool ring, double margin) {
  const auto all = static_cast<int32_t>(pieces.size());
  std::vector<std::vector<Cut>> cuts(static_cast<size_t>(n));
  std::vector<Box> boxes(static_cast<size_t>(all));
  std::vector<int32_t> order(static_cast<size_t>(all));
  Box whole{DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX};
  for (int32_t i = 0; i < all; ++i) {
    const Box b = BoxOf(pieces[static_cast<size_t>(i)]);
    boxes[static_cast<size_t>(i)] = b;
    order[static_cast<size_t>(i)] = i;
    whole = Box{std::fmin(whole.minX, b.minX), std::fmin(whole.minY, b.minY), std::fmax(whole.maxX, b.maxX),
                std::fmax(whole.maxY, b.maxY)};
  }
  // Swept along y, a box is read with its sides swapped.
  const bool alongX = whole.maxX - whole.minX >= whole.maxY - whole.minY;
  if (!alongX)
    for (Box& b : boxes) b = Box{b.minY, b.minX, b.maxY, b.maxX};
  std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    return boxes[static_cast<size_t>(a)].minX < boxes[static_cast<size_t>(b)].minX;
  });
  // The pairs whose boxes meet (within the margin) are found through a grid
  // over the whole box rather than by the sweep alone: along a long straight
  // run every piece's box overlaps every other's across the sweep, and the
  // sweep alone would compare them all. The pairs are then taken in the
  // sweep's order, so that the cuts come out as the sweep gives them.
  std::vector<int32_t> rank(static_cast<size_t>(all));
  for (int32_t k = 0; k < all; ++k) rank[static_cast<size_t>(order[static_cast<size_t>(k)])] = k;
  const double spanX = std::fmax(whole.maxX - whole.minX, 0.0) + 2 * margin;
  const double spanY = std::fmax(whole.maxY - whole.minY, 0.0) + 2 * margin;
  const double originX = alongX ? whole.minX - margin : whole.minY - margin;
  const double originY = alongX ? whole.minY - margin : whole.minX - margin;
  const double widthX = alongX ? spanX : spanY, widthY = alongX ? spanY : spanX;
  // Cells about the size of a typical piece's box hold few boxes each: the
  // pieces lie along a line, and cells sized by their count alone held
  // dozens. Their number stays within a multiple of the pieces' (and a
  // bound of its own).
  std::vector<double> extents(static_cast<size_t>(all));
  for (int32_t i = 0; i < all; ++i) {
    const Box& b = boxes[static_cast<size_t>(i)];
    extents[static_cast<size_t>(i)] = std::fmax(b.maxX - b.minX, b.maxY - b.minY) + 2 * margin;
  }
  std::nth_element(extents.begin(), extents.begin() + all / 2, extents.end());
  double cell = extents[static_cast<size_t>(all / 2)];
  if (!(cell > 0.0)) cell = std::fmax(std::fmax(widthX, widthY), 1.0);
  const double mostCells = std::fmin(64.0 * all + 64.0, kMostCells);
  auto cellsAcross = [&](double width) { return std::floor(width / cell) + 1.0; };
  while (cellsAcross(widthX) * cellsAcross(widthY) > mostCells) cell *= 2.0;
  const auto nx = static_cast<int32_t>(cellsAcross(widthX)), ny = static_cast<int32_t>(cellsAcross(widthY));
  auto cellOf = [&](double v, double origin, int32_t count) {
    const double c = std::floor((v - origin) / cell);
    if (!(c > 0)) return 0;  // NaN too
    return c >= count - 1 ? count - 1 : static_cast<int32_t>(c);
  };
  struct Span {
    int32_t x0, x1, y0, y1;
    int64_t Cells() const { return static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1); }
  };
  auto spanOf = [&](const Box& b) {
    return Span{cellOf(b.minX - margin, originX, nx), cellOf(b.maxX + margin, originX, nx),
                cellOf(b.minY - margin, originY, ny), cellOf(b.maxY + margin, originY, ny)};
  };
  // A box over more cells than this is kept aside and offered to every query.
  constexpr int64_t kWideBox = 64;
  // The offset's own pieces and the cutters are kept in separate grids: two
  // cutters never cut each other, and the cutters (the circles about every
  // source vertex above all) outnumber the pieces. The pieces lie along a
  // line, so nearly every cell is empty: each grid holds, column by column in
  // one array, the boxes crossing the column with the rows they span there,
  // in order of their lowest row, and a query reads only its own columns from
  // the lowest row a box reaching its rows can start at. Its memory and work
  // follow the boxes, not the cells.
  // A box later in the sweep starts in a column no lower than the query's
  // first; it meets the query's columns only if its own first column is one
  // of them, so a query takes each later box from that column alone, and
  // once (a box without a start in numbers, from every column, once).
  enum : uint8_t { kFollowing = 0, kLeading = 1, kEveryColumn = 2 };
  struct Entry {
    int32_t id, rank, y0, y1;
    uint8_t column;  // kLeading in the box's first column
  };
  struct Grid {
    std::vector<int32_t> first;  // per column, then one past the last column
    std::vector<Entry> entries;
    std::vector<int32_t> wide;
    int32_t tallest = 0;  // the most rows an entry spans, less one
  };
  auto build = [&](int32_t from, int32_t to) {
    Grid grid;
    grid.first.assign(static_cast<size_t>(nx) + 1, 0);
    for (int32_t pass = 0; pass < 2; ++pass) {
      for (int32_t i = from; i < to; ++i) {
        const Span c = spanOf(boxes[static_cast<size_t>(i)]);
        if (c.Cells() > kWideBox) {
          if (pass == 0) grid.wide.push_back(i);
          continue;
        }
        for (int32_t x = c.x0; x <= c.x1; ++x) {
          if (pass == 0)
            ++grid.first[static_cast<size_t>(x) + 1];
          else
            grid.entries[static_cast<size_t>(grid.first[static_cast<size_t>(x)]++)] =
                Entry{i, rank[static_cast<size_t>(i)], c.y0, c.y1,
                      std::isnan(boxes[static_cast<size_t>(i)].minX) ? kEveryColumn
                      : x == c.x0                                     ? kLeading
                                                                      : kFollowing};
        }
      }
      if (pass == 0) {
        for (size_t x = 0; x < static_cast<size_t>(nx); ++x) grid.first[x + 1] += grid.first[x];
        grid.entries.resize(static_cast<size_t>(grid.first[static_cast<size_t>(nx)]));
      } else {
        // Filling moved each column's start to the next column's: move them back.
        for (size_t x = static_cast<size_t>(nx); x > 0; --x) grid.first[x] = grid.first[x - 1];
        grid.first[0] = 0;
      }
    }
    for (size_t x = 0; x < static_cast<size_t>(nx); ++x)
      std::sort(grid.entries.begin() + grid.first[x], grid.entries.begin() + grid.first[x + 1],
                [](const Entry& a, const Entry& b) { return a.y0 < b.y0; });
    for (const Entry& e : grid.entries) grid.tallest = std::max(grid.tallest, e.y1 - e.y0);
    return grid;
  };
  const Grid pieceGrid = build(0, n), cutterGrid = build(n, all);
  std::vector<double> bulges(static_cast<size_t>(all));
  for (int32_t i = 0; i < all; ++i) bulges[static_cast<size_t>(i)] = pieces[static_cast<size_t>(i)].Bulge();
  // For each piece in sweep order, the later pieces it meets, in sweep
  // order: those sharing a cell with it, each once.
  std::vector<int32_t> seen(static_cast<size_t>(all), -1);
  std::vector<int32_t> later;
  for (int32_t k = 0; k < all; ++k) {
    const int32_t i = order[static_cast<size_t>(k)];
    const Box& bi = boxes[static_cast<size_t>(i)];
    later.clear();
    // A later box whose box meets this one's (within the margin).
    auto take = [&](int32_t j, int32_t m) {
      const Box& bj = boxes[static_cast<size_t>(j)];
      if (bj.minX > bi.maxX + margin || bi.minX > bj.maxX + margin) return;
      if (bj.minY > bi.maxY + margin || bj.maxY < bi.minY - margin) return;
      later.push_back(m);
    };
    auto offer = [&](int32_t j) {
      const int32_t m = rank[static_cast<size_t>(j)];
      if (m <= k || seen[static_cast<size_t>(j)] == k) return;
      seen[static_cast<size_t>(j)] = k;
      take(j, m);
    };
    const Span c = spanOf(bi);
    auto meeting = [&](const Grid& grid, int32_t from, int32_t to) {
      if (c.Cells() > kWideBox) {
        // A wide box is offered everything rather than its many cells.
        for (int32_t j = from; j < to; ++j) offer(j);
        return;
      }
      for (int32_t j : grid.wide) offer(j);
      const Entry* const entries = grid.entries.data();
      const int32_t* const first = grid.first.data();
      const int32_t lowest = c.y0 - grid.tallest;
      for (int32_t x = c.x0; x <= c.x1; ++x) {
        const Entry* end = entries + first[x + 1];
        const Entry* e = std::lower_bound(entries + first[x], end, lowest,
                                          [](const Entry& entry, int32_t y) { return entry.y0 < y; });
        for (; e != end && e->y0 <= c.y1; ++e)
          if (e->y1 >= c.y0 && e->rank > k && e->column != kFollowing) {  // a later box, a cell in common
            if (e->column == kLeading)
              take(e->id, e->rank);  // met in this column only
            else
              offer(e->id);
          }
      }
    };
    meeting(pieceGrid, 0, n);
    if (i < n) meeting(cutterGrid, n, all);
    std::sort(later.begin(), later.end());
    for (int32_t m : later) {
      const int32_t j = order[static_cast<size_t>(m)];
      const int32_t lo = std::min(i, j), hi = std::max(i, j);
      if (hi < n && (hi - lo == 1 || (ring && lo == 0 && hi == n - 1))) continue;  // neighbours share an end
      const Piece& a = pieces[static_cast<size_t>(i)];
      const Piece& b = pieces[static_cast<size_t>(j)];
      sPoint points[2];
      const int32_t found = IntersectPolylineSegments(&a.p0, &a.p1, bulges[static_cast<size_t>(i)], &b.p0, &b.p1,
                                                      bulges[static_cast<size_t>(j)], points);
      for (int32_t f = 0; f < found; ++f) {
        const sPoint x = Plan(points[f].x, points[f].y);
        if (i < n) cuts[static_cast<size_t>(i)].push_back(Cut{a.ParameterOf(x), x});
        if (j < n) cuts[static_cast<size_t>(j)].push_back(Cut{b.ParameterOf(x), x});
      }
    }
  }
  return cuts;
}

// Cuts within `apart` of the last one (or of an end) are that one: parts
// shorter than the ends of kept parts may be apart would join ambiguously.
std::vector<Part> PartsOf(const std::vector<Piece>& pieces, std::vector<std::vector<Cut>>* cuts, double apart) {
  // Made at its full size at once: grown part by part, each step would take
  // fresh memory from the system and hand the last back.
  std::vector<Part> parts;
  size_t most = pieces.size();
  for (size_t i = 0; i < pieces.size(); ++i) most += (*cuts)[i].size();
  parts.reserve(most);
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::vector<Cut>& at = (*cuts)[i];
    std::sort(at.begin(), at.end(), [](const Cut& a, const Cut& b) { return a.t < b.t; });
    double t = 0.0;
    sPoint from = pieces[i].p0;
    for (const Cut& cut : at) {
      if (cut.t <= t + kSplitEnd || cut.t >= 1.0 - kSplitEnd || Length(Minus(cut.point, from)) <= apart ||
          Length(Minus(cut.point, pieces[i].p1)) <= apart)
        continue;
      parts.push_back(Part{static_cast<int32_t>(i), t, cut.t, from, cut.point});
      t = cut.t;
      from = cut.point;
    }
    parts.push_back(Part{static_cast<int32_t>(i), t, 1.0, from, pieces[i].p1});
  }
  return parts;
}

// ------------------------------------------------------------ the result

// Kept parts merged along one carrier: a straight piece, or an arc through
// the sweep its parts add up to.
struct Stretch {
  sPoint from;
  double sweep;
  int32_t carrier;
};

}  // namespace

bool OffsetBoundaryPline(sPLine* result, const sPLine* source, double distance) {
  if (!result || !source || result == source) return false;
  sPLine::Drop(result);
  if (!source->FirstVertex || !(distance != 0.0) || !std::isfinite(distance)) return false;
  // Nothing here is made of a point that is not one (and boxes with a NaN
  // could not be sorted).
  for (const sPLineVertex* v = source->FirstVertex; v; v = v->Next)
    if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(v->Bulge)) return false;

  // The runs of coincident vertices and the segments between them.
  std::vector<const sPLineVertex*> runs;
  for (const sPLineVertex* v = source->FirstVertex; v; v = NextDistinctsPLineVertex(v)) runs.push_back(v);
  if (runs.size() < 2) return false;
  const bool ring = sPLine::IsClosed(source);
  std::vector<Segment> segments;
  for (size_t k = 1; k < runs.size(); ++k) {
    Segment s;
    if (!MakeSegment(runs[k]->Previous, runs[k]->Point, &s)) return false;
    segments.push_back(s);
  }
  if (ring) {
    // The closing segment leaves the last run from the source's last vertex,
    // unless that run repeats the first point.
    const sPoint& first = source->FirstVertex->Point;
    if (Distance2D(&runs.back()->Point, &first) >= kOffsetCoincidence) {
      Segment s;
      if (!MakeSegment(source->LastVertex, first, &s)) return false;
      segments.push_back(s);
    }
    if (segments.size() < 2) return false;
  }
  const auto count = static_cast<int32_t>(segments.size());

  // The tolerances follow the shape's size, not where it stands: a shape
  // far from the origin is judged as the same shape near it. Only the
  // rounding of its coordinates grows with its distance from the origin, so
  // the scale is never below a thousandth of that distance (some ten million
  // times the rounding there).
  double largestRadius = 0.0, farthest = 0.0;
  double lowX = HUGE_VAL, lowY = HUGE_VAL, highX = -HUGE_VAL, highY = -HUGE_VAL;
  for (const Segment& s : segments) {
    for (const sPoint* p : {&s.a, &s.b}) {
      lowX = std::fmin(lowX, p->x), highX = std::fmax(highX, p->x);
      lowY = std::fmin(lowY, p->y), highY = std::fmax(highY, p->y);
      farthest = std::fmax(farthest, std::fmax(std::fabs(p->x), std::fabs(p->y)));
    }
    if (s.arc) largestRadius = std::fmax(largestRadius, s.radius);
  }
  const double size = std::fmax(highX - lowX, highY - lowY);
  const double scale = std::fmax(std::fmax(std::fabs(distance), size), std::fmax(1.0, kRoundingShare * farthest));

  // The raw offset: each segment's parallel and the joins between them.
  std::vector<Piece> offsets(static_cast<size_t>(count));
  for (int32_t k = 0; k < count; ++k)
    if (!OffsetOf(segments[static_cast<size_t>(k)], distance, k, &offsets[static_cast<size_t>(k)])) return false;
  RawOffset raw;
  raw.pieces.reserve(3 * static_cast<size_t>(count));  // an offset and up to two join pieces each
  for (int32_t k = 0; k < count; ++k) {
    const size_t before = raw.pieces.size();
    raw.pieces.push_back(offsets[static_cast<size_t>(k)]);
    const bool last = k + 1 == count;
    if (!last || ring) {
      const int32_t next = last ? 0 : k + 1;
      if (!AddJoin(segments[static_cast<size_t>(k)], segments[static_cast<size_t>(next)],
                   offsets[static_cast<size_t>(k)], offsets[static_cast<size_t>(next)], distance, count + next, &raw))
        return false;
    }
    for (size_t p = before; p < raw.pieces.size(); ++p) raw.pieces[p].home = k;
  }
  std::vector<Piece>& pieces = raw.pieces;
  // A piece whose ends meet as one node has no length to keep: the join of
  // two segments that are collinear but for rounding is such a sliver, and
  // kept it would start a second part at the node its neighbour starts at,
  // which reads as a branch. A long arc whose ends meet is no sliver.
  const double sliver = kNodeMatch * scale;
  pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                              [&](const Piece& p) {
                                return (p.p0.x == p.p1.x && p.p0.y == p.p1.y) ||
                                       (Length(Minus(p.p1, p.p0)) <= sliver &&
                                        (!p.arc || std::fabs(p.sweep) * p.radius <= sliver));
                              }),
               pieces.end());
  if (pieces.empty()) return false;

  // Cut where it crosses itself, and where it crosses the rest of the swept
  // region's edge: the offset on the far side and the circles about the
  // vertices (an open offset's ends, or a bend, can reach into the region
  // across them). Keep the parts outside that region.
  const auto pathCount = static_cast<int32_t>(pieces.size());
  std::vector<Piece> cutting;
  cutting.reserve(pieces.size() + 3 * segments.size());  // a far offset and up to two half circles each
  cutting.insert(cutting.end(), pieces.begin(), pieces.end());
  // A vertex that ends one segment and starts the next is given its circle
  // once: a second copy would only cut where the first does.
  bool anyCircle = false;
  sPoint circled{};
  for (const Segment& s : segments) {
    Piece far;
    if (OffsetOf(s, -distance, -1, &far)) cutting.push_back(far);
    for (const sPoint& v : {s.a, s.b}) {
      if (anyCircle && circled.x == v.x && circled.y == v.y) continue;
      anyCircle = true;
      circled = v;
      const sPoint east = Plan(v.x + std::fabs(distance), v.y), west = Plan(v.x - std::fabs(distance), v.y);
      cutting.push_back(ArcPiece(v, std::fabs(distance), east, west, kPi, -1));
      cutting.push_back(ArcPiece(v, std::fabs(distance), west, east, kPi, -1));
    }
  }
  const double nodeMatch = kNodeMatch * scale;
  std::vector<std::vector<Cut>> cuts = CutsOf(cutting, pathCount, ring, nodeMatch);
  // The cutters go before the parts are made, which then take their memory.
  std::vector<Piece>().swap(cutting);
  const std::vector<Part> parts = PartsOf(pieces, &cuts, 2.0 * nodeMatch);

  double minX = DBL_MAX, minY = DBL_MAX, maxX = -DBL_MAX, maxY = -DBL_MAX;
  for (const Piece& p : pieces) {
    const Box b = BoxOf(p);
    minX = std::fmin(minX, b.minX), minY = std::fmin(minY, b.minY);
    maxX = std::fmax(maxX, b.maxX), maxY = std::fmax(maxY, b.maxY);
  }
  const double reach = std::fabs(distance);
  BoxGrid near(minX, minY, maxX, maxY, static_cast<int64_t>(count + raw.corners.size()) * 2);
  for (int32_t k = 0; k < count; ++k) {
    const Segment& s = segments[static_cast<size_t>(k)];
    Box b = s.arc ? BoxOf(ArcPiece(s.centre, s.radius, s.a, s.b, 4.0 * std::atan(s.bulge), -1))
                  : Box{std::fmin(s.a.x, s.b.x), std::fmin(s.a.y, s.b.y), std::fmax(s.a.x, s.b.x),
                        std::fmax(s.a.y, s.b.y)};
    near.Insert(k, b.minX - reach, b.minY - reach, b.maxX + reach, b.maxY + reach);
  }
  for (size_t c = 0; c < raw.corners.size(); ++c) {
    // An arc run on to the corner may bulge past the corners' box.
    const CornerArea& a = raw.corners[c];
    const Box one = BoxOf(a.runOn[0]), two = BoxOf(a.runOn[1]);
    near.Insert(count + static_cast<int32_t>(c), std::fmin(a.minX, std::fmin(one.minX, two.minX)),
                std::fmin(a.minY, std::fmin(one.minY, two.minY)), std::fmax(a.maxX, std::fmax(one.maxX, two.maxX)),
                std::fmax(a.maxY, std::fmax(one.maxY, two.maxY)));
  }
  const double keepMargin = kKeepMargin * scale + kCircleRoundOff * largestRadius;
  std::vector<char> kept(parts.size(), 0);
  int64_t keptCount = 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    const Part& part = parts[i];
    const sPoint mid = pieces[static_cast<size_t>(part.piece)].At((part.t0 + part.t1) / 2.0);
    auto within = [&](int32_t id) {
      if (id < count) return NearerThan(segments[static_cast<size_t>(id)], mid, reach - keepMargin);
      return raw.corners[static_cast<size_t>(id - count)].StrictlyInside(mid, keepMargin);
    };
    // Most parts that lie within the region lie within reach of the source
    // segments next to their own: those are asked first, the grid's cell
    // only when none of them holds the part.
    bool inside = false;
    const int32_t home = pieces[static_cast<size_t>(part.piece)].home;
    for (int32_t step = -1; step <= 1 && !inside; ++step) {
      int32_t id = home + step;
      if (ring) id = (id + count) % count;
      if (home >= 0 && id >= 0 && id < count) inside = within(id);
    }
    if (!inside) near.Visit(mid, [&](int32_t id) { return inside = within(id); });
    kept[i] = inside ? 0 : 1;
    keptCount += kept[i];
  }
  if (keptCount == 0) return false;
  // A part kept only by the margin, a little nearer a source segment other
  // than its own than the distance, is in doubt: at a corner that all but
  // runs straight on, the offsets either side overhang the point where they
  // cross by a hair and lie inside the region by far less than the margin.
  // Parts in doubt give way where the chain would otherwise branch or start
  // twice, and are the only kept parts it may leave out.
  std::vector<char> doubtful(parts.size(), 0);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!kept[i]) continue;
    const Piece& piece = pieces[static_cast<size_t>(parts[i].piece)];
    const sPoint mid = piece.At((parts[i].t0 + parts[i].t1) / 2.0);
    // Its own segments: the one it offsets, or the two that a round join joins.
    int32_t own = -1, alsoOwn = -1;
    if (piece.carrier >= count) {
      alsoOwn = piece.carrier - count;
      own = alsoOwn > 0 ? alsoOwn - 1 : count - 1;
    } else {
      own = piece.carrier;
    }
    near.Visit(mid, [&](int32_t id) {
      if (id >= count || id == own || id == alsoOwn) return false;
      doubtful[i] = NearerThan(segments[static_cast<size_t>(id)], mid, reach) ? 1 : 0;
      return doubtful[i] != 0;
    });
  }

  // Chain the kept parts: each ends where exactly one kept part starts, or
  // (an open offset) nowhere.
  // The kept parts by the grid cell of their start. A node matches within
  // nodeMatch each way, so its matches lie in the 3 x 3 cells about it; a
  // sort by x alone scanned every part of a boundary running along y.
  const double cell = nodeMatch > 0.0 ? 2.0 * nodeMatch : 1.0;
  auto cellOf = [&](double v) -> int64_t {
    const double c = std::floor(v / cell);
    if (!(c > -4e18)) return INT64_MIN / 2;
    if (!(c < 4e18)) return INT64_MAX / 2;
    return static_cast<int64_t>(c);
  };
  struct CellKey {
    int64_t x, y;
    bool operator==(const CellKey&) const = default;
  };
  struct CellHash {
    size_t operator()(const CellKey& k) const {
      return std::hash<int64_t>()(k.x) * 0x9E3779B97F4A7C15ULL ^ std::hash<int64_t>()(k.y);
    }
  };
  std::unordered_map<CellKey, std::vector<size_t>, CellHash> byCell;
  for (size_t i = 0; i < parts.size(); ++i)
    if (kept[i]) byCell[CellKey{cellOf(parts[i].from.x), cellOf(parts[i].from.y)}].push_back(i);
  auto startingAt = [&](const sPoint& p, bool firmOnly, size_t* found) {
    const int64_t cx = cellOf(p.x), cy = cellOf(p.y);
    int32_t matches = 0;
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy) {
        auto bucket = byCell.find(CellKey{cx + dx, cy + dy});
        if (bucket == byCell.end()) continue;
        for (size_t i : bucket->second)
          if (std::fabs(parts[i].from.x - p.x) <= nodeMatch && std::fabs(parts[i].from.y - p.y) <= nodeMatch &&
              !(firmOnly && doubtful[i])) {
            ++matches;
            *found = i;
          }
      }
    return matches;
  };
  // The kept part that a part ending at p leads into: the one starting
  // there, or of several the one not in doubt. More than one: it branches.
  auto leadsTo = [&](const sPoint& p, size_t* found) {
    const int32_t matches = startingAt(p, false, found);
    size_t firm;
    if (matches <= 1 || startingAt(p, true, &firm) != 1) return matches;
    *found = firm;
    return 1;
  };
  // An open offset starts at the kept part that no kept part leads into (of
  // several, the one not in doubt); a ring at any part not in doubt.
  size_t first = parts.size();
  if (ring) {
    for (size_t i = 0; i < parts.size() && first == parts.size(); ++i)
      if (kept[i] && !doubtful[i]) first = i;
    for (size_t i = 0; i < parts.size() && first == parts.size(); ++i)
      if (kept[i]) first = i;
  } else {
    std::vector<char> ledInto(parts.size(), 0);
    for (size_t i = 0; i < parts.size(); ++i) {
      size_t next;
      if (kept[i] && leadsTo(parts[i].to, &next) == 1) ledInto[next] = 1;
    }
    int32_t starts = 0, firmStarts = 0;
    size_t anyStart = parts.size(), firmStart = parts.size();
    for (size_t i = 0; i < parts.size(); ++i)
      if (kept[i] && !ledInto[i]) {
        ++starts;
        anyStart = i;
        if (!doubtful[i]) {
          ++firmStarts;
          firmStart = i;
        }
      }
    first = starts == 1 ? anyStart : firmStarts == 1 ? firmStart : parts.size();
    if (first == parts.size()) return false;
  }
  std::vector<size_t> chain;
  std::vector<char> used(parts.size(), 0);
  for (size_t at = first;;) {
    if (used[at]) return false;
    used[at] = 1;
    chain.push_back(at);
    size_t next = parts.size();
    const int32_t matches = leadsTo(parts[at].to, &next);
    if (matches > 1) return false;  // the boundary branches: no one offset
    if (matches == 0) {
      if (ring) return false;
      break;
    }
    if (next == first) {
      if (!ring) return false;
      break;
    }
    at = next;
  }
  for (size_t i = 0; i < parts.size(); ++i)
    if (kept[i] && !used[i] && !doubtful[i]) return false;  // more than one piece

  // Merge the parts along one carrier and write the vertices.
  std::vector<Stretch> stretches;
  for (size_t i : chain) {
    const Part& part = parts[i];
    const Piece& piece = pieces[static_cast<size_t>(part.piece)];
    const double sweep = piece.sweep * (part.t1 - part.t0);
    if (!stretches.empty() && piece.carrier >= 0 && stretches.back().carrier == piece.carrier) {
      stretches.back().sweep += sweep;
      continue;
    }
    stretches.push_back(Stretch{part.from, sweep, piece.carrier});
  }
  if (ring && stretches.size() > 1 && stretches.front().carrier >= 0 &&
      stretches.front().carrier == stretches.back().carrier) {
    stretches.front().from = stretches.back().from;
    stretches.front().sweep += stretches.back().sweep;
    stretches.pop_back();
  }
  if (ring) {
    // A ring starts where the offset of the source's first segment starts.
    const auto at = std::find_if(stretches.begin(), stretches.end(), [](const Stretch& s) { return s.carrier == 0; });
    if (at != stretches.end()) std::rotate(stretches.begin(), at, stretches.end());
  }
  for (const Stretch& s : stretches) {
    sPLineVertex* v = NewsPLineVertex(result, kSource, __LINE__);
    if (!v) {
      sPLine::Drop(result);
      return false;
    }
    v->x = s.from.x;
    v->y = s.from.y;
    v->z = 0.0;
    v->Bulge = std::tan(s.sweep / 4.0);
  }
  if (ring) {
    result->Closed = 1;
  } else {
    const sPoint end = parts[chain.back()].to;
    sPLineVertex* v = NewsPLineVertex(result, kSource, __LINE__);
    if (!v) {
      sPLine::Drop(result);
      return false;
    }
    v->x = end.x;
    v->y = end.y;
    v->z = 0.0;
    v->Bulge = 0.0;
  }
  return true;
}
