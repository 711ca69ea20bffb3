// The parallels of two kerbs meeting at a corner, each left out where it
// cannot reach the other (see JTN_KerbCornerParallels.h).
#include "jtn/JTN_KerbCornerParallels.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
                     double offset, double largest, double gap) {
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
  if (cross >= 1e-3 * a * b && cross >= 2.0 * kParallelDeterminant) return 1e3 * 64.0 * kEpsilon * magnitude <= gap;
  if (!(cross <= 0.25 * kParallelDeterminant)) return false;
  // The turn is at most 1.21 times its sine (below 60 degrees), the sine
  // the determinant over the lengths (that of the rounded source points
  // within 4 eps a b of the one computed): the offset lines' ends lie
  // |offset| times the turn apart, and the walk needs them within
  // kCoincidence.
  const double turn = 1.21 * (cross + 4.0 * kEpsilon * a * b) / (a * b);
  return std::fabs(offset) * turn + 64.0 * kEpsilon * magnitude <= 0.5 * kCoincidence;
}

// The leading stretch of the kerb that can be left out: the window start
// vertex (the kerb's first where nothing can be), every corner from the
// second vertex to the window start staying near, and the box of the
// stretch's vertices (the window start's next included) at least `clear`
// from the other kerb's box along x or y. envelope gets that box.
const sPLineVertex* WindowStart(const sPLine* kerb, double offset, const Box& other, double clear, double largest,
                                double gap, int32_t fewest, Box* envelope, int32_t* leftOut) {
  *leftOut = 0;
  const sPLineVertex* first = kerb->FirstVertex;
  if (!first || !first->Next) return first;
  Box box;
  box.Add(first->Point);
  box.Add(first->Next->Point);
  if (box.Apart(other) < clear) return first;
  // Invariant: the corners at vertices 1 .. index of `start` stay near, and
  // the box of the vertices to start->Next is clear. in: the length of the
  // segment into B.
  const sPLineVertex* start = first;
  int32_t index = 0;
  double in = Distance2D(&first->Point, &first->Next->Point);
  Box kept = box;
  for (const sPLineVertex* B = first->Next; B->Next && B->Next->Next; B = B->Next) {
    const sPLineVertex* C = B->Next;
    box.Add(C->Point);
    const double out = Distance2D(&B->Point, &C->Point);
    if (box.Apart(other) < clear || !CornerStaysNear(B->Previous, B, C, in, out, offset, largest, gap)) break;
    start = B;
    ++index;
    in = out;
    kept = box;
  }
  // The window keeps at least three segments, so that its last corners and
  // end are the whole parallel's.
  int32_t remaining = 0;
  for (const sPLineVertex* v = start; v && remaining < 4; v = v->Next) ++remaining;
  if (index < std::max(fewest, 1) || remaining < 4) return first;
  *envelope = kept;
  *leftOut = index;
  return start;
}

// The parallel from the window start to the kerb's end, as the corner's
// join makes the whole one (the table's ends the window's).
void Parallel(const sPLine* kerb, const sPLineVertex* start, double offset, double closeness, sPLine* out) {
  sPLineVertex* ends[2] = {const_cast<sPLineVertex*>(start), kerb->LastVertex};
  const double offsets[2] = {offset, offset};
  VariableOffsetBetweenVertices(out, kerb, ends, offsets, 2, closeness, nullptr, 0);
}

// The box of the parallel's part that differs from the whole parallel's, or
// is left out of it: the left-out stretch's box grown by the corners' reach,
// with the window's first two vertices. Empty where the kerb is whole.
Box DifferingPart(const Box& envelope, const sPLine* parallel, double reach) {
  if (envelope.Empty()) return envelope;
  Box box = envelope.Grown(reach);
  int32_t n = 0;
  for (const sPLineVertex* v = parallel->FirstVertex; v && n < 2; v = v->Next, ++n) box.Add(v->Point);
  return box;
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
    const double reach = kMitreReach * offset + gap;
    // The entry kerb's stretch is left out where it lies this far from the
    // exit kerb's box: its parallel is then clear of the exit parallel
    // wherever that one's corners are as near their kerb.
    Box entryEnvelope;
    int32_t entryLeft = 0;
    const sPLineVertex* entryStart = WindowStart(entryKerb, entryOffset, exitBox, 2.0 * reach + 2.0 * gap, largest,
                                                 gap, options.fewestLeftOut, &entryEnvelope, &entryLeft);
    Parallel(entryKerb, entryStart, entryOffset, closeness, entryParallel);
    const Box entryDiffers = DifferingPart(entryEnvelope, entryParallel, reach);
    Box entryAll = BoxOf(entryParallel);
    entryAll.Add(entryDiffers);
    // The exit kerb's, with the entry parallel built (or bounded), need
    // only keep its own parallel clear of that.
    Box exitEnvelope;
    int32_t exitLeft = 0;
    const sPLineVertex* exitStart = WindowStart(exitKerb, exitOffset, entryAll, reach + 2.0 * gap, largest, gap,
                                                options.fewestLeftOut, &exitEnvelope, &exitLeft);
    Parallel(exitKerb, exitStart, exitOffset, closeness, exitParallel);
    const Box exitDiffers = DifferingPart(exitEnvelope, exitParallel, reach);
    Box exitAll = BoxOf(exitParallel);
    exitAll.Add(exitDiffers);
    // A window whose parallel came out shorter than its first corner and
    // end leaves its last vertices in doubt.
    const bool longEnough = (entryLeft == 0 || sPLine::Vertexes(entryParallel) >= 3) &&
                            (exitLeft == 0 || sPLine::Vertexes(exitParallel) >= 3);
    if (longEnough && !entryDiffers.Within(exitAll, gap) && !exitDiffers.Within(entryAll, gap))
      return entryLeft + exitLeft;
    sPLine::Drop(entryParallel);
    sPLine::Drop(exitParallel);
  }
  Parallel(entryKerb, entryKerb->FirstVertex, entryOffset, closeness, entryParallel);
  Parallel(exitKerb, exitKerb->FirstVertex, exitOffset, closeness, exitParallel);
  return 0;
}
