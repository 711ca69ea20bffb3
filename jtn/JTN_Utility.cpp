#include "jtn/JTN_Utility.h"

#include <algorithm>
#include <cmath>

namespace {

// The chord from a to b, of unit length unless it has none.
void Chord(const sPLineVertex* a, const sPLineVertex* b, double* x, double* y) {
  *x = b->x - a->x;
  *y = b->y - a->y;
  const double length = std::sqrt(*x * *x + *y * *y);
  if (length > 0.0) {
    *x /= length;
    *y /= length;
  }
}

}  // namespace

double SegmentBulgeAngle(const sPLineVertex* vertex) {
  if (!vertex || !vertex->Previous || !vertex->Next) return 0.0;
  double inX, inY, outX, outY;
  Chord(vertex->Previous, vertex, &inX, &inY);
  Chord(vertex, vertex->Next, &outX, &outY);
  // Rounding can take the product of two unit chords a hair past 1.
  return std::acos(std::clamp(inX * outX + inY * outY, -1.0, 1.0));
}

void ResetPolyline(sPLine* polyline) { sPLine::Drop(polyline); }
