#pragma once
// The parallels of the two kerbs that meet at a corner between arms, as far
// as the corner's join looks at them.
//
// The join offsets each kerb whole (by the corner radius, at both its ends)
// and keeps only the first crossing of the entry kerb's parallel with the
// exit kerb's, walking both from their starts, or, where they do not cross,
// each parallel's last vertex. A kerb runs from far up its arm to the
// roundabout; most of its parallel lies far from the other kerb's and can
// take no part in a crossing, yet offsetting it is the greater part of the
// join's work.
//
// KerbCornerParallels offsets each kerb only from a window start on: the
// stretch before it is left out where it is proved that its parallel stays
// clear of the other parallel. The parallel of that stretch is bounded
// without building it: each of its corners is a straight-to-straight corner
// that turns by less than 60 degrees and is either well conditioned or so
// nearly straight that the walk takes its offset lines as parallel. Such a
// corner lies where the offset lines of its two segments cross, |offset|
// tan(turn / 2) from the first one's end, or at an end of one, with a
// rounding allowance (the gap); so the stretch's parallel lies in the box
// of its segments' offset ends grown by those reaches. The window's
// parallel is the whole parallel's from the window's second corner on,
// vertex for vertex: the walk's corners there depend only on the kerb's
// segments beside them. The window's start point and the whole parallel's
// stretch up to that second corner both lie in that box together with the
// window's two first vertices. Where the box stays clear (by the gap) of
// all of the other parallel as built and of the other's own left-out box,
// every crossing the search could find lies between the common parts, in
// the same order, at the same point; and the last vertices are the same.
// Otherwise both kerbs are offset whole. The entry kerb's window is chosen
// against the bound of the exit kerb's whole parallel (or, where that has a
// corner beyond the bound, the exit kerb's box grown by 1.16 times the
// offset), the exit kerb's then against the entry parallel as built.
#include <cstdint>

#include "lib_dwg.h"

struct KerbCornerParallelOptions {
  // The least clearance, in drawing units, between a left-out stretch's box
  // and the other parallel; also the rounding allowance of a corner. Far
  // above the crossing test's slack.
  double gap = 0.0;
  // A kerb whose left-out stretch would be shorter than this many vertices
  // is offset whole: the window would save less than the bounding costs.
  int32_t fewestLeftOut = 16;
};

// The parallels of the entry and exit kerbs at their signed offsets (left
// of the direction of travel positive, as VariableOffsetBetweenVertices
// takes them), with the closeness that function takes. entryParallel and
// exitParallel are passed empty. The number of kerb vertices left out of
// both (0 when each kerb was offset whole).
int32_t KerbCornerParallels(const sPLine* entryKerb, double entryOffset, const sPLine* exitKerb, double exitOffset,
                            double closeness, const KerbCornerParallelOptions& options, sPLine* entryParallel,
                            sPLine* exitParallel);
