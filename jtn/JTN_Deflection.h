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
