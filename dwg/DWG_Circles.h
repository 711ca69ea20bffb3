#pragma once
// Circle constructions from points, angles and circles.
//
// Plan computations: only x and y take part and constructed points have z 0.
// Angles are radians anticlockwise from +x. Lines through parallel angles are
// pulled apart by a hair so that they meet far away rather than not at all:
// three points in a line give a very distant centre, not a failure.
#include <cstdint>
#include <limits>

#include "lib_dwg.h"

// The crossing of the line through P1 at P1SlopeAngle and the line through
// P2 at P2SlopeAngle (z 0).
void PtAndAngleIntersection(const sPoint* P1, double P1SlopeAngle, const sPoint* P2, double P2SlopeAngle,
                            sPoint* Intersection);

// The centre of the circle through three points: the crossing of the
// perpendicular bisectors of P1-P2 and P2-P3.
void Circle3PCenter(const sPoint* P1, const sPoint* P2, const sPoint* P3, sPoint* Center);
// Its radius (or squared radius): the plan distance from P1; the centre goes
// to Center when given.
double Circle3PRadius(const sPoint* P1, const sPoint* P2, const sPoint* P3, sPoint* Center);
double Circle3PRadiusSQRD(const sPoint* P1, const sPoint* P2, const sPoint* P3, sPoint* Center);
// Circles through a run of points taken three at a time (P1 P2 P3, then
// P2 P3 P4, ...) share a chord with the circle before: `run` keeps the last
// circle's second chord and its bisector, and the tangents of the angles the
// last circle intersected its bisectors at, so that each is worked out once
// (on a straight run, whose bisectors are parallel and nudged apart, the
// same two nudged angles come again while the chords' bearing stays the
// same). The same squared radius and centre as above.
struct Circle3PRun {
  struct Tangents {
    double Angle[2];
    double Slope[2];  // NaN where not worked out
  };
  bool Known = false;
  sPoint From{}, To{};  // the chord
  sPoint Mid{};
  double Angle = 0;
  Tangents Last{{0, 0}, {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()}};
};
double Circle3PRadiusSQRD(const sPoint* P1, const sPoint* P2, const sPoint* P3, sPoint* Center, Circle3PRun* run);
// The circle through three points, when there is one: false, with nothing
// written, when two of them coincide or the three lie in a line.
bool CircleThrough3Points(const sPoint* P1, const sPoint* P2, const sPoint* P3, sPoint* Center, double* Radius);

// The centre of the circle through P1 and P2 whose tangent at P2 runs at the
// angle P2Tangent.
void Circle2PAndTangentCenter(const sPoint* P1, const sPoint* P2, double P2Tangent, sPoint* Center);
double Circle2PAndTangentRadius(const sPoint* P1, const sPoint* P2, double P2Tangent, sPoint* Center);
double Circle2PAndTangentRadiusSQRD(const sPoint* P1, const sPoint* P2, double P2Tangent, sPoint* Center);

// 1 with the two crossing points of the circles (i1 left of the line from c1
// to c2, i2 right of it), 0 when they do not cross: apart or only touching
// from outside, one inside the other, or on one centre. centre_to_centre is
// the centres' distance when positive; otherwise it is worked out.
int32_t CircleIntersect(const sPoint* c1, double r1, const sPoint* c2, double r2, double centre_to_centre,
                        sPoint* i1, sPoint* i2);

// 1 with the point where the line through p1 at `angle` enters the circle
// (going along the angle) and the circle's tangent angle there, each
// optional; 0 when the line misses the circle.
int32_t LineToCircleIntersect(const sPoint* centre, double radius, const sPoint* p1, double angle, sPoint* intersect,
                              double* tangent_angle);

// The plan distance of p1 from the centre minus the radius: negative inside.
// A point on the centre (within 1e-6 in x and y) gives -1e-6; a null point
// 2 x radius.
double PointInCircle(const sPoint* centre, double radius, const sPoint* p1);
