#pragma once
// Polyline levels and graded vertical curves.
//
// Plan distances; distances along arcs are arc lengths. A segment vertex
// output is the vertex at which the segment holding the point starts. Only
// the list's own links are walked: the closing segment of a polyline closed
// by its flag is not walked here.
#include <cstdint>

#include "lib_dwg.h"

// Levels are the vertices' z. Chainages come from the stored stations when
// the polyline carries them, otherwise from the segment lengths.

// Levels between A and B (null: the first, the last vertex) interpolated by
// chainage from A's to B's. False, with the levels unchanged, when B does not
// follow A or both lie at the same chainage.
bool InterpolatesPLineZBetweenVertices(sPLine* polyline, sPLineVertex* vertexA, sPLineVertex* vertexB);
bool SetsPLineZ(sPLine* polyline, double level);
// Every level becomes the most common of the first ten (the earliest of
// equals; a value met more than five times wins at once).
bool SetsPLineZToCommonValue(sPLine* polyline);
// Copies the levels of A onto B's section from B1 to B2 (each inserted at
// the foot of P1 / P2 when null): vertex by vertex while B's vertices lie
// within the tolerance of A's, then from A's nearest vertex running the same
// way. False when the section cannot be found or the walk runs off B.
bool MatchsPLineSectionToOther(const sPLine* polylineA, sPLine* polylineB, double tolerance, sPLineVertex** vertexB1,
                               sPLineVertex** vertexB2, const sPoint* point1, const sPoint* point2);
// Levels of the section from start to end where lines from its vertices
// along the direction cross the road profile S -> G: on the straight grade
// from T to G by plan fraction, on the vertical curve from the sphere of
// radius R about K. True when at least one level came from the sphere.
bool SetsPLineSectionZ(sPLine* polyline, sPLineVertex* startVertex, sPLineVertex* endVertex, const sPoint* curveStart,
                       const sPoint* tangentPoint, const sPoint* gradeEnd, double sphereRadius,
                       const sPoint* sphereCentre, const sPoint* direction);
// The vertical circle of radius R that touches the grade g at P and bends
// towards Q, and the point T where the grade from Q touches it. The outputs
// but the centre are optional; direction (optional) is set to the plan
// direction P -> Q, normalised. False for R <= 0, Q on the grade's slope,
// Q inside the circle or P and Q at one plan point.
bool GradedTangentPoints3D(const sPoint* P, double gradient, double radius, const sPoint* Q, sPoint* centre,
                           sPoint* tangentPoint, sPoint* planeNormal, sPoint* curveNormal, sPoint* direction);
// The radius (made 1e-6 smaller) of the circle through A and B that touches
// the grade at A; false for A = B or B on the grade through A.
bool GradedCircleRadius3D(const sPoint* A, double gradient, const sPoint* B, double* radius);
