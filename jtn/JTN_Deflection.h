#pragma once
// The deflection constructions of a roundabout arm's approach: where an
// approach that leaves its line at a point with a direction meets the
// outside circle of the circulatory carriageway, tangentially or deflected
// sideways, and the target the approach spline aims at. Points are plan (z
// 0); n(v) = (-v.y, v.x) is the left normal of a direction v.
#include <cstdint>

#include "Junctions.h"

// sqrt((sqrt(r^2 - b'^2) + c)^2 + b'^2), b' = min(b, r): the distance from a
// circle's centre to the point c beyond the circle on the chord at offset b'.
double ArcLengthFromOffset(double r, double b, double c);
// Q = P - e d + a n(d), e = sqrt(b^2 - a^2); false when e is not above 0.
bool DeflectionPointFromOffset(double a, const sPoint* d, const sPoint* p, double b, sPoint* q);
// The arc leaving the line through p0 along the unit direction u
// tangentially and meeting the circle (c, a): its centre g and radius rho
// (0 when c lies on the line: onLine set, t = c - a u), the meeting point t,
// and q, how far the circle (c, x) lets the meeting point move sideways.
bool ConstructArcTangentToLineAndCircle(const sPoint* p0, const sPoint* u, const sPoint* c, double x, double a,
                                        double tolerance, sPoint* g, double* rho, sPoint* t, double* q, bool* onLine);
// The approach from p0 along u onto the circle (c, a), its end moved
// sideways by the requested deflection f (cut to the limit, which the
// construction lowers to what the circle (c, b) allows): the arc's centre
// and signed radius, its end point d with the direction there (towards the
// centre), and whether p0's line runs through the centre.
bool ConstructArmDeflectionArcs(const sPoint* p0, const sPoint* u, const sPoint* c, double a, double b, double f,
                                double tolerance, sPoint* centre, double* radius, sPoint* d, sPoint* direction,
                                double* limit, bool* onLine);
// The target of an arm's approach spline seen from the junction centre: its
// bearing and distance (half the outside radius unless the search moves
// it), for the approach leaving p along w with the signed deflection x.
bool ConstructArmEntryArc(Junction* junction, JunctionArm* arm, double x, const sPoint* p, const sPoint* w,
                          double* angle, double* radius);
// The transition of a deflected approach: the circle of the arm's
// TransitionArcRadius x touching the approach's end p along w (its centre o
// on the deflection's side), and the main circle leaving z along d that
// touches it: the main circle's centre and radius and the point where the
// two touch. False when z lies inside the transition circle or the circles
// do not meet.
bool ConstructDeflectionCircle(Junction* junction, JunctionArm* arm, double x, const sPoint* w, const sPoint* p,
                               sPoint* o, const sPoint* z, const sPoint* d, sPoint* centre, sPoint* tangentPoint,
                               double* radius);

// A when it is strictly nearer to p than b (3D distance), else b.
sPoint NearerPoint(const sPoint* p, const sPoint* a, const sPoint* b);

// The point an arm's approach aims at: a quarter of the outside radius beyond
// the end of its adjusted alignment, in the direction of the centre from
// where an approach from the arm's target point meets the circle deflected
// by the arm's Deflection (cut to the outside radius). False without a last
// vertex or when the construction fails.
bool CalculateArmTargetPoint(Junction* junction, JunctionArm* arm, sPoint* point);
// Where the arm's alignment starts its straight section: the end of the
// adjusted alignment, or, with a straight section, that end moved back along
// the last segment by the straight-section length (straightEnd, optional: by
// the triangle part alone). False without the vertices needed.
bool GetArmAlignmentStart(Junction* junction, JunctionArm* arm, sPoint* point, sPoint* straightEnd);

// The deflection an arm of older data had, which its file did not keep: the
// approach from base along the unit direction meets the outside circle at
// T; the deflection is the distance of the approach point a from the line
// through the centre along centre - T (negative on the right of it). Then
// the approach recomputed with that deflection (recompute, which fills the
// recomputed approach point and says whether it could) corrects it by how
// far the recomputed point lies from a, when that is more than 20 mm.
using ArmApproachRecompute = bool (*)(void* context, double deflection, sPoint* approachPoint);
bool ArmDeflectionFromApproach(Junction* junction, const sPoint* a, const sPoint* base, const sPoint* direction,
                               ArmApproachRecompute recompute, void* context, double* deflection);
// ArmDeflectionFromApproach on the approach points that
// CalculateArmApproachPoints builds from the filed target values p1, p2.
bool RebuildArmAlignmentAfterRead(Junction* junction, JunctionArm* arm, double p1, double p2, double* deflection);
