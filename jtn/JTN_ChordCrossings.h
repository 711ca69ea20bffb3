#pragma once
// The segments of a polyline that a chord crosses, walked forward from a
// vertex as the roundabout path builder walks its edge lines: the side of the
// chord's line each vertex lies on, and at each change of side a segment
// whose box meets the chord's box is tried for a crossing within both.
//
// Every chord of a refinement pass walks both edge lines to their ends,
// although a chord's line passes through few of their segments. The line is
// held as runs of segments, each with the box about its vertices; a run is
// passed over when no segment of it could be tried: when its box misses the
// chord's box (every segment's box then misses it too), or when the whole box
// lies on one side of the chord's line. The side of a point is the sign of a
// cross product that, computed in floating point, never falls as the point
// moves across the box towards the corner where it is least (each rounding
// keeps the order of what it rounds), so a box whose least corner lies to the
// left has every vertex to the left, and likewise to the right. A run with a
// NaN or an infinity among its vertices is always walked segment by segment.
// The segments tried, and so every crossing found, are those of the plain
// walk.
#include <cstdint>
#include <vector>

#include "lib_dwg.h"

struct ChordCrossingOptions {
  // Segments in a run (at least 1).
  int32_t RunSegments = 16;
};

class ChordCrossingRuns {
 public:
  // The line must outlive the runs and stay unchanged while they are used.
  explicit ChordCrossingRuns(const sPLine* line, const ChordCrossingOptions& options = {});

  // The vertex's place along the line from its first vertex; -1 for a vertex
  // of another line or null.
  int32_t IndexOf(const sPLineVertex* vertex) const;
  int32_t VertexCount() const { return static_cast<int32_t>(vertices_.size()); }
  const sPLineVertex* Vertex(int32_t index) const { return vertices_[static_cast<size_t>(index)]; }

  // One walk: from the vertex at `from` on, the first segment whose ends lie
  // on different sides of the line p-q, whose box meets the box of p-q and
  // which LinesIntersectWithinLength finds crossing p-q, with that crossing
  // in *at; the index of its first vertex, or -1 when the walk reaches the
  // line's end. *at is written only by the crossings tried.
  int32_t NextCrossing(int32_t from, const sPoint* p, const sPoint* q, sPoint* at) const;

 private:
  struct Run {
    double minX, maxX, minY, maxY;
    bool finite;
  };

  const sPLine* line_ = nullptr;
  std::vector<const sPLineVertex*> vertices_;
  std::vector<Run> runs_;
  int32_t runSegments_ = 1;
};
