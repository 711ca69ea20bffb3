#pragma once
// Polyline list operations that are not services of the function table (the
// others, NewsPLineVertex, CopysPline, ReversesPLine ..., are declared in
// Slots.h).
//
// Every operation that makes vertices stops when a vertex block cannot be
// allocated (the allocator has already told the user) and then returns -1.
#include <cstdint>

#include "lib_dwg.h"

// Appends copies (x, y, z, bulge) of the second polyline's vertices. With
// reverse set they are taken from its last vertex backwards, each with the
// negated bulge of its source's predecessor (the segment run backwards) and
// the copy of the first vertex with 0; a closing segment is not carried over.
// 1 when there is nothing to do (same polyline, a null one, an empty second).
int32_t AppendsPLineVertices(sPLine* PLine, const sPLine* SecondPLine, bool reverse);

// Appends copies (x, y, z, bulge) of the second polyline's vertices from
// startVertex up to, but not including, endVertex (null: its first and last
// vertex); when the two are the same vertex, from it to the last vertex.
// -1 for the same polyline, a null or empty one, a vertex not in the second
// polyline, or an end vertex before the start.
int32_t AppendsPLineVertexRange(sPLine* PLine, const sPLine* SecondPLine, const sPLineVertex* startVertex,
                                const sPLineVertex* endVertex);

// Inserts copies (x, y, z, bulge) of the second polyline's vertices, in their
// own order, in front of the first vertex.
int32_t PrependsPLineVertices(sPLine* PLine, const sPLine* SecondPLine);
