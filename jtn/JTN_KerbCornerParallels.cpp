// The parallels of two kerbs meeting at a corner, each left out where it
// cannot reach the other (see JTN_KerbCornerParallels.h).
#include "jtn/JTN_KerbCornerParallels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "dwg/DWG_BulgeArcs.h"
#include "lib_geom.h"
#include "jtn/JTN_Utility.h"

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// The offset walk's own thresholds, which the bounds below must respect: two
// straight offset lines are parallel below this determinant, and then meet
// only where their ends lie within kOffsetCoincidence of each other.
constexpr double kParallelDeterminant = 1e-7;
constexpr double kCoincidence = 1e-4;
// A corner turning by at most 60 degrees lies within |offset| / cos(30
// degrees) = 1.1547 |offset| of its vertex.
constexpr double kMitreReach = 1.16;

struct Box {
  double x0 = kInfinity, y0 = kInfinity, x1 = -kInfinity, y1 = -kInfinity;

  void Add(const sPoint& p) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  void Add(const Box& b) {
    x0 = std::min(x0, b.x0);
    y0 = std::min(y0, b.y0);
    x1 = std::max(x1, b.x1);
    y1 = std::max(y1, b.y1);
  }
  bool Empty() const { return !(x0 <= x1 && y0 <= y1); }
  Box Grown(double by) const { return Empty() ? *this : Box{x0 - by, y0 - by, x1 + by, y1 + by}; }
  // Whether the boxes come within the gap of each other (an empty box meets
  // nothing).
  bool Within(const Box& b, double gap) const {
    if (Empty() || b.Empty()) return false;
    return x0 - gap <= b.x1 && b.x0 - gap <= x1 && y0 - gap <= b.y1 && b.y0 - gap <= y1;
  }
  // The larger of the gaps between the boxes along x and along y (0 where
  // they overlap); Within(b, gap) is false exactly where this exceeds gap.
  double Apart(const Box& b) const {
    return std::max({b.x0 - x1, x0 - b.x1, b.y0 - y1, y0 - b.y1, 0.0});
  }
};

Box BoxOf(const sPLine* line) {
  Box box;
  for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next) box.Add(v->Point);
  return box;
}

double LargestCoordinate(const Box& box) {
  return std::max({std::fabs(box.x0), std::fabs(box.y0), std::fabs(box.x1), std::fabs(box.y1)});
}

// Whether the walk's corner at B, between the straight segments A -> B and
// B -> C, is made without fail and lies within kMitreReach |offset| plus
// the gap of B (or within |offset| of A or B). Two such corners:
// - well conditioned (the turn's sine at least 1e-3, the determinant twice
//   the walk's parallel threshold): the offset lines
//   cross at |offset| / cos(turn / 2) from B, and rounding moves that
//   crossing by about the rounding of the coordinates over the sine, which
//   the check keeps below the gap;
// - nearly straight (the source determinant within a quarter of the
//   walk's parallel threshold, rounding of the offset lines included): the
//   walk takes the lines as parallel and the corner is an end of an offset
//   line or B's plain offset point; the check keeps the lines' ends at B
//   within kCoincidence of each other, so the corner is always made.
// A turn of more than 60 degrees, an arc on either side, a segment shorter
// than a thousandth of a unit or a corner between the two kinds leaves the
// question open (false).
bool CornerStaysNear(const sPLineVertex* A, const sPLineVertex* B, const sPLineVertex* C, double a, double b,
                     double offset, double largest, double gap, double* tanHalf) {
  if (!BulgeIsStraight(A->Bulge) || !BulgeIsStraight(B->Bulge)) return false;
  if (!(a >= 1e-3 && b >= 1e-3)) return false;
  const double ax = B->x - A->x, ay = B->y - A->y;
  const double bx = C->x - B->x, by = C->y - B->y;
  const double dot = ax * bx + ay * by;
  if (!(dot > 0.0 && dot >= 0.5 * a * b)) return false;
  const double cross = std::fabs(ax * by - ay * bx);
  const double magnitude = largest + std::fabs(offset) + a + b;
  // How far the offset lines' determinant may lie from the source's: the
  // rounding of their coordinates.
  const double rounding = 64.0 * kEpsilon * magnitude * (a + b);
  if (!(rounding <= 0.25 * kParallelDeterminant)) return false;
  const double ab = a * b;
  if (cross >= 1e-3 * ab && cross >= 2.0 * kParallelDeterminant) {
    // tan(turn / 2) = sin / (1 + cos).
    *tanHalf = cross / (ab + dot);
    return 1e3 * 64.0 * kEpsilon * magnitude <= gap;
  }
  if (!(cross <= 0.25 * kParallelDeterminant)) return false;
  // The corner is an offset line's end: no reach past it.
  *tanHalf = 0.0;
  // The turn is at most 1.21 times its sine (below 60 degrees), the sine
  // the determinant over the lengths (that of the rounded source points
  // within 4 eps a b of the one computed): the offset lines' ends lie
  // |offset| times the turn apart, and the walk needs them within
  // kCoincidence.
  return std::fabs(offset) * 1.21 * (cross + 4.0 * kEpsilon * ab) <=
         (0.5 * kCoincidence - 64.0 * kEpsilon * magnitude) * ab;
}

// The walk's distance for a VariableOffsetBetweenVertices offset: that
// function offsets to the left for a positive value, the walk to the right.
double WalkDistance(double offset) { return -offset; }

// A kerb's parallel bounded stretch by stretch from its start, without
// building it. A corner whose turn stays near (CornerStaysNear) lies on the
// offset lines of its two segments (each vertex moved square off the
// segment by the walk's distance): where they cross, |distance| tan(turn /
// 2) from the first one's offset end, else at an offset end. The parallel's
// start and end points are offset ends themselves. Every point is held with
// the gap round it, for the rounding. bounds[i] holds the parallel from its
// start through the corner at vertex i and the offset of the segment from
// it to the next; the bounds stop before the first corner that does not
// stay near, and reach the whole parallel where none does not.
struct ParallelBounds {
  std::vector<Box> bounds;
  std::vector<const sPLineVertex*> vertices;  // vertices[i] starts the segment of bounds[i]
  int32_t count = 0;                          // the kerb's vertices
  bool whole = false;
};

ParallelBounds BoundsAlong(const sPLine* kerb, double offset, double largest, double gap) {
  ParallelBounds out;
  for (const sPLineVertex* v = kerb->FirstVertex; v; v = v->Next) ++out.count;
  const double distance = WalkDistance(offset);
  const sPLineVertex* first = kerb->FirstVertex;
  if (!first || !first->Next) return out;
  out.bounds.reserve(static_cast<size_t>(out.count));
  out.vertices.reserve(static_cast<size_t>(out.count));
  Box box;
  auto hold = [&box](double x, double y, double margin) {
    box.x0 = std::min(box.x0, x - margin);
    box.y0 = std::min(box.y0, y - margin);
    box.x1 = std::max(box.x1, x + margin);
    box.y1 = std::max(box.y1, y + margin);
  };
  // The offset ends of the segment A -> B; B's goes to (ex, ey).
  double ex = 0.0, ey = 0.0;
  auto segment = [&](const sPLineVertex* A, const sPLineVertex* B, double length) {
    const double scale = distance / length;
    const double nx = (B->y - A->y) * scale, ny = -(B->x - A->x) * scale;
    hold(A->x + nx, A->y + ny, gap);
    ex = B->x + nx;
    ey = B->y + ny;
    hold(ex, ey, gap);
  };
  double in = Distance2D(&first->Point, &first->Next->Point);
  if (!(in >= 1e-3)) return out;
  segment(first, first->Next, in);
  out.bounds.push_back(box);
  out.vertices.push_back(first);
  for (const sPLineVertex* B = first->Next;; B = B->Next) {
    const sPLineVertex* C = B->Next;
    if (!C) {
      out.whole = true;
      break;
    }
    const double length = Distance2D(&B->Point, &C->Point);
    double tanHalf = 0.0;
    if (!CornerStaysNear(B->Previous, B, C, in, length, offset, largest, gap, &tanHalf)) break;
    hold(ex, ey, 1.01 * std::fabs(distance) * tanHalf + gap);
    segment(B, C, length);
    out.bounds.push_back(box);
    out.vertices.push_back(B);
    in = length;
  }
  return out;
}

// The window start: the latest vertex up to which the parallel's bound
// lies more than twice the gap from `other` along x or y, leaving at least
// three segments in the window (so that its last corners and end are the
// whole parallel's) and at least `fewest` vertices out; the kerb's first
// where there is none. envelope gets the left-out stretch's bound (the
// segment from the window start included).
const sPLineVertex* WindowStart(const sPLine* kerb, const ParallelBounds& along, const Box& other, double gap,
                                int32_t fewest, Box* envelope, int32_t* leftOut) {
  *leftOut = 0;
  // The bound only grows along the kerb: the latest clear one is found
  // from the top down.
  const int32_t top = std::min(static_cast<int32_t>(along.bounds.size()) - 1, along.count - 4);
  for (int32_t w = top; w >= std::max(fewest, 1); --w) {
    if (along.bounds[static_cast<size_t>(w)].Apart(other) > 2.0 * gap) {
      *envelope = along.bounds[static_cast<size_t>(w)];
      *leftOut = w;
      return along.vertices[static_cast<size_t>(w)];
    }
  }
  return kerb->FirstVertex;
}

// The parallel from the window start to the kerb's end, as the corner's
// join makes the whole one (the table's ends the window's).
void Parallel(const sPLine* kerb, const sPLineVertex* start, double offset, double closeness, sPLine* out) {
  sPLineVertex* ends[2] = {const_cast<sPLineVertex*>(start), kerb->LastVertex};
  const double offsets[2] = {offset, offset};
  VariableOffsetBetweenVertices(out, kerb, ends, offsets, 2, closeness, nullptr, 0);
}

// The box of the parallel's part that differs from the whole parallel's, or
// is left out of it: the left-out stretch's bound with the window's first
// two vertices. Empty where the kerb is whole.
Box DifferingPart(const Box& envelope, const sPLine* parallel) {
  if (envelope.Empty()) return envelope;
  Box box = envelope;
  int32_t n = 0;
  for (const sPLineVertex* v = parallel->FirstVertex; v && n < 2; v = v->Next, ++n) box.Add(v->Point);
  return box;
}

// One kerb's parallel from its window, chosen against the other's bound:
// the parallel, how many vertices were left out, the part of its bound that
// differs from the whole parallel's (empty where the kerb is whole), and the
// bound of everything the whole parallel could hold.
struct WindowedParallel {
  int32_t left = 0;
  Box differs;
  Box all;
};

WindowedParallel ParallelFromWindow(const sPLine* kerb, const ParallelBounds& along, const Box& against, double gap,
                                    double offset, double closeness, const KerbCornerParallelOptions& options,
                                    sPLine* parallel) {
  WindowedParallel out;
  Box envelope;
  const sPLineVertex* start = WindowStart(kerb, along, against, gap, options.fewestLeftOut, &envelope, &out.left);
  Parallel(kerb, start, offset, closeness, parallel);
  out.differs = DifferingPart(envelope, parallel);
  out.all = BoxOf(parallel);
  out.all.Add(out.differs);
  return out;
}

}  // namespace

int32_t KerbCornerParallels(const sPLine* entryKerb, double entryOffset, const sPLine* exitKerb, double exitOffset,
                            double closeness, const KerbCornerParallelOptions& options, sPLine* entryParallel,
                            sPLine* exitParallel) {
  if (!entryKerb || !exitKerb || !entryParallel || !exitParallel) return 0;
  const double offset = std::max(std::fabs(entryOffset), std::fabs(exitOffset));
  const double gap = options.gap;
  const bool boundable = std::isfinite(offset) && gap > 0.0 && std::isfinite(gap) && !entryKerb->Closed &&
                         !exitKerb->Closed && entryKerb->FirstVertex && exitKerb->FirstVertex;
  if (boundable) {
    const Box entryBox = BoxOf(entryKerb), exitBox = BoxOf(exitKerb);
    const double largest = std::max(LargestCoordinate(entryBox), LargestCoordinate(exitBox));
    // The entry kerb's stretch is left out where its parallel's bound
    // lies clear of the exit parallel's: the exit kerb's side-aware bound
    // where its corners all stay near, else its box grown by the reach of
    // any corner turning less than 60 degrees (beyond which the check
    // below finds out).
    const ParallelBounds entryAlong = BoundsAlong(entryKerb, entryOffset, largest, gap);
    const ParallelBounds exitAlong = BoundsAlong(exitKerb, exitOffset, largest, gap);
    const Box exitBound =
        exitAlong.whole ? exitAlong.bounds.back() : exitBox.Grown(kMitreReach * offset + gap);
    const WindowedParallel entrySide =
        ParallelFromWindow(entryKerb, entryAlong, exitBound, gap, entryOffset, closeness, options, entryParallel);
    // The exit kerb's, with the entry parallel built (or bounded), against
    // that.
    const WindowedParallel exitSide =
        ParallelFromWindow(exitKerb, exitAlong, entrySide.all, gap, exitOffset, closeness, options, exitParallel);
    // A window whose parallel came out shorter than its first corner and
    // end leaves its last vertices in doubt.
    const bool longEnough = (entrySide.left == 0 || sPLine::Vertexes(entryParallel) >= 3) &&
                            (exitSide.left == 0 || sPLine::Vertexes(exitParallel) >= 3);
    if (longEnough && !entrySide.differs.Within(exitSide.all, gap) && !exitSide.differs.Within(entrySide.all, gap))
      return entrySide.left + exitSide.left;
    sPLine::Drop(entryParallel);
    sPLine::Drop(exitParallel);
  }
  Parallel(entryKerb, entryKerb->FirstVertex, entryOffset, closeness, entryParallel);
  Parallel(exitKerb, exitKerb->FirstVertex, exitOffset, closeness, exitParallel);
  return 0;
}
