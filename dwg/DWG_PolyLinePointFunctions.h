#pragma once
// A point and a polyline: the foot of a point on a polyline, a vertex
// inserted at a point, and whether a point lies inside a closed polyline.
//
// Plan computations; a segment vertex output is the vertex at which the
// segment holding the found point starts. Sections run from a start vertex
// up to and including an end vertex (null: the first and the last); a start
// vertex that is not the polyline's is replaced by the first vertex.
//
// ProjectPointOntoPolylineOrNearVertex and PointWithinClosedPolyline are
// services of the function table, declared in Slots.h.
#include <cstdint>
#include <vector>

#include "lib_dwg.h"

// The nearest perpendicular foot on the section's segments: on an arc the
// point of its circle towards the point, when on the arc's side of the chord;
// on a straight segment the foot on its line, when between the ends or within
// 1e-8 of one. With useFirstPointFound the first foot found is taken; a foot
// on a straight segment within 1e-10 ends the search. The foot has z 0.
// A point beyond a convex corner, with no foot on either segment, finds none.
bool ProjectPointOntoPolyline(const sPLine* polyline, const sPoint* point, bool useFirstPointFound,
                              sPoint* projectedPoint, sPLineVertex** projectedPointSegment,
                              const sPLineVertex* startVertex, const sPLineVertex* endVertex);
// The same on the section inside the square point +- halfSize; false when no
// vertex lies in it.
bool ProjectPointOntoPolylineNear(const sPLine* polyline, const sPoint* point, bool useFirstPointFound, double halfSize,
                                  sPoint* projectedPoint, sPLineVertex** projectedPointSegment);
bool ProjectPointOntoPolylineOrNearVertexNear(const sPLine* polyline, const sPoint* point, bool useFirstPointFound,
                                              double halfSize, sPoint* projectedPoint,
                                              sPLineVertex** projectedPointSegment);
// A vertex of one polyline projected onto a section of another (the best
// foot, else the nearest vertex). With takeZ the z is read off the found
// segment's chord at the foot, else it is 0.
bool ProjectVertexOntoPolyline(const sPLine* vertexPolyline, const sPLineVertex* vertex, const sPLine* targetPolyline,
                               const sPLineVertex* targetStartVertex, const sPLineVertex* targetEndVertex, bool takeZ,
                               sPoint* projectedPoint);
bool ProjectVertexOntoPolylineNear(const sPLine* vertexPolyline, const sPLineVertex* vertex,
                                   const sPLine* targetPolyline, double halfSize, bool takeZ, sPoint* projectedPoint);

// ProjectPointOntoPolylineOrNearVertex (the nearest foot, not the first
// found) of many points in turn on one section: the same foot, segment and
// fallback vertex, found without trying every segment for every point. The
// segments are kept in runs with boxes; a run lying farther from the point
// than a foot on the segments beside the last point's foot is passed over,
// which pays where the points walk along the section. Valid while the
// polyline is unchanged.
class sPLineSectionFeet {
 public:
  sPLineSectionFeet(const sPLine* polyline, const sPLineVertex* startVertex, const sPLineVertex* endVertex);
  bool Project(const sPoint* point, sPoint* projectedPoint, sPLineVertex** projectedPointSegment);
  // ProjectVertexOntoPolyline of a vertex of another polyline on the section.
  bool ProjectVertex(const sPLine* vertexPolyline, const sPLineVertex* vertex, bool takeZ, sPoint* projectedPoint);
  // The same on a part of the section: from its vertex at position first to
  // the one at position last (counted from the section's start, first not
  // after last; a last past the section's end stands for its end), as
  // ProjectPointOntoPolylineOrNearVertex and ProjectVertexOntoPolyline give
  // with those two vertices. One set of runs then serves points that each
  // ask for a part of their own.
  bool Project(const sPoint* point, size_t first, size_t last, sPoint* projectedPoint,
               sPLineVertex** projectedPointSegment);
  bool ProjectVertex(const sPLine* vertexPolyline, const sPLineVertex* vertex, size_t first, size_t last, bool takeZ,
                     sPoint* projectedPoint);

 private:
  static constexpr size_t kRunSegments = 16;
  // The search over segments [lo, hi); with no foot there, the nearest
  // vertex from `from` to `to`, as NearestSectionVertex finds it.
  bool Search(const sPoint* point, size_t lo, size_t hi, const sPLineVertex* from, const sPLineVertex* to,
              sPoint* projectedPoint, sPLineVertex** projectedPointSegment);
  struct Run {
    double minX, minY, maxX, maxY;
  };
  const sPLine* polyline_;
  const sPLineVertex* start_;
  const sPLineVertex* end_;
  std::vector<const sPLineVertex*> segments_;
  std::vector<Run> boxes_;  // each segment's, grown as its run's
  std::vector<Run> runs_;
  int32_t last_ = -1;  // the segment of the last point's foot
};

// The vertex at a point of the vertex's segment: the segment's start or end
// when the point lies within the tolerance of it (measured along the
// segment), else a new vertex at the point, which splits an arc into two arcs
// of the same circle. Null when the point is not on the segment, the arc
// cannot be split or no vertex could be made; the polyline is then unchanged.
sPLineVertex* InsertsPLineVertexAtPoint(sPLine* polyline, sPLineVertex* segmentVertex, const sPoint* point,
                                        double tolerance);
// The same at the best foot of the point from startVertex on. With
// setStation, a vertex other than the first without a positive station gets
// its predecessor's station plus that segment's length.
sPLineVertex* InsertsPLineVertexAtProjectedPoint(sPLine* polyline, const sPoint* point, double tolerance,
                                                 const sPLineVertex* startVertex, bool setStation);
// The length from the first foot of the point to the polyline's end; the
// vertex inserted at the foot stays. 0 when any step fails.
double LengthFromPointTosPLineEnd(sPLine* polyline, const sPoint* point, double tolerance);

// PointWithinClosedPolyline (polyline, point): whether the point lies inside
// a polyline closed by its last vertex (within 1e-6 of the first) or by its
// flag; false for an open one. The crossings of an upward ray are counted,
// arcs with their true circles. Each straight edge or x-monotone piece of an
// arc counts where the point's x lies in its x span, the lower end included
// and the upper excluded, and the crossing lies strictly above the point; a
// vertical edge, and a ray that only touches an arc's circle, count nothing.
// So a point on the boundary is classed as the point a hair above it (on a
// vertical edge or at a vertex, a hair above and to the right): inside on a
// bottom or left edge, outside on a top or right one.
