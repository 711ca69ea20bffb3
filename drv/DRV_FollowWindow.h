#pragma once
// The window of a follow drive: the circle through the start of the window,
// its middle vertex and its end vertex, and the sides a step's guide point
// takes against it. The drive asks only which side of a radius (or of the
// heading) a point lies, which the signs of cross products answer without
// the bearings wherever they are far enough from zero that the bearings'
// rounding cannot change the answer; elsewhere the bearings are worked out
// as the reference functions below do, so that every answer is theirs.
#include <cstdint>

#include "lib_dwg.h"

// The side of the line through the origin along a on which b lies: 1 to the
// left (anticlockwise), -1 to the right, 0 when the angle from a to b lies
// within `slack` radians of 0 or pi (or cannot be told). The rounding of the
// cross product itself is allowed for.
int32_t FollowSideOf(double ax, double ay, double bx, double by, double slack);

// Whether g, seen from the centre, lies clockwise of the heading by less
// than half a turn: modAngle(BearingOfLine(centre, g) - heading) < 0. turn
// is the heading's cosine and sine as sincos gives them, or null (then the
// bearing is worked out).
bool FollowRightOfHeading(const sPoint& centre, const sPoint& g, double heading, const double* turn);
bool FollowRightOfHeadingExact(const sPoint& centre, const sPoint& g, double heading);

// Where a guide point lies along a window: past the radius through the
// middle vertex (the window is done) and past the radius through the end
// vertex (the step overshoots), the bearings from the centre taken from the
// start's and folded into half a turn.
struct FollowProgress {
  bool Passed;
  bool Beyond;
};

struct FollowWindow {
  sPoint Centre;
  sPoint From;
  sPoint Middle;
  sPoint End;
  // The radii's directions from the centre (the middle's and end's turned
  // into the start's left half) and whether the cross products decide.
  bool Fast;
  bool Flipped;  // the end's radius lies before the middle's
  double U0x, U0y, Mx, My, Ex, Ey;
  double N0, Nm, Ne;  // their sizes (|x| + |y|)
  // The reference's bearings, worked out when first needed.
  bool MiddleKnown;
  double Bm;
  bool Bearings;
  double A0, T, O;
};

void SetFollowWindow(FollowWindow* window, const sPoint& centre, const sPoint& from, const sPoint& middle,
                     const sPoint& end);
FollowProgress FollowProgressOf(FollowWindow* window, const sPoint& guide);
// The reference: the bearings of the start, middle and end from the centre.
FollowProgress FollowProgressOfExact(FollowWindow* window, const sPoint& guide);
