/*
 * Walks the polyline's segments once, carrying each measurable segment's arriving direction to the
 * next joint, and gathers faults until the end or a non-finite value.
 */
#include "jtn/selftest/JTN_DefinitionLineChecks.h"

#include <cmath>

DefinitionLineFaults CheckDefinitionLine(const sPLine& line, double millimetre) {
  DefinitionLineFaults faults;
  const double closest = 0.1 * millimetre;
  const sPLineVertex* first = sPLine::GetFirstVertex(&line);
  if (!first) return faults;
  if (!first->Next) {
    faults.Broken = true;
    return faults;
  }
  double arriving = 0;
  bool hasArriving = false;
  for (const sPLineVertex* v = first; v->Next; v = v->Next) {
    const sPLineVertex* n = v->Next;
    if (!std::isfinite(v->x) || !std::isfinite(v->y) || !std::isfinite(n->x) || !std::isfinite(n->y) ||
        !std::isfinite(v->Bulge)) {
      faults.Broken = true;
      return faults;
    }
    if (std::hypot(n->x - v->x, n->y - v->y) < closest) {
      faults.CoincidentPoints = true;
      // Leaves the arriving direction alone, so the next joint is tested across the tiny segment.
      continue;
    }
    // The segment's directions at its two ends: the chord's, turned by half
    // the arc's sweep either way.
    const double chord = std::atan2(n->y - v->y, n->x - v->x);
    // Bulge is the tangent of a quarter sweep: 1, a semicircle, gives 90 degrees here.
    const double half = 2 * std::atan(v->Bulge);
    const double leaving = chord - half;
    // The cosine makes wrapping needless: directions 350 degrees apart count as 10.
    if (hasArriving && std::cos(leaving - arriving) < 0) faults.Broken = true;
    arriving = chord + half;
    hasArriving = true;
  }
  return faults;
}
