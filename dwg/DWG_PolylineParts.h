#pragma once
// Small helpers that the polyline walking, editing, join, clearance and level
// functions share.
#include <cstdint>

#include "lib_dwg.h"

namespace polyline_parts {

// The outputs name the caller's own vertices; nothing here writes through them.
inline sPLineVertex* Mutable(const sPLineVertex* vertex) { return const_cast<sPLineVertex*>(vertex); }

// Calls visit(v, next) for every segment of the list from `first` on, in
// order. Vertices taken one after another from a block lie side by side in
// memory, and such runs are walked by address: the next vertex is then
// loaded without waiting for the link just read, which is what limits a walk
// over the links alone.
template <class Visit>
inline void ForEachListedSegment(const sPLineVertex* first, Visit&& visit) {
  const sPLineVertex* v = first;
  while (v) {
    for (; v->Next == v + 1; ++v) visit(v, v + 1);
    const sPLineVertex* next = v->Next;
    if (!next) return;
    visit(v, next);
    v = next;
  }
}

// Calls visit(v) for every vertex from `from` on in list order, up to and
// including `to` (or to the list's end), until visit returns false; false
// then. Side-by-side runs are walked by address, as above.
template <class Visit>
inline bool ForEachListedVertex(const sPLineVertex* from, const sPLineVertex* to, Visit&& visit) {
  const sPLineVertex* v = from;
  while (v) {
    for (; v != to && v->Next == v + 1; ++v)
      if (!visit(v)) return false;
    if (!visit(v)) return false;
    if (v == to) return true;
    v = v->Next;
  }
  return true;
}

// True when `later` is `from` or follows it.
inline bool Reaches(const sPLineVertex* from, const sPLineVertex* later) {
  for (const sPLineVertex* v = from; v; v = v->Next)
    if (v == later) return true;
  return false;
}

// The polyline carries stored stations (its first vertex at 0, the next
// one beyond).
inline bool CarriesStations(const sPLine* polyline) {
  const sPLineVertex* first = polyline->FirstVertex;
  return first && first->Station == 0.0 && first->Next && first->Next->Station > 0.0;
}

// Appends a vertex (x, y, z, bulge); null when it cannot be made.
sPLineVertex* Append(sPLine* polyline, double x, double y, double z, double bulge);

}  // namespace polyline_parts
