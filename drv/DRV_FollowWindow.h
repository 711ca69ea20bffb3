#pragma once
// The window of a follow drive: the circle through the start of the window,
// its middle vertex and its end vertex, and the sides a step's guide point
// takes against it. The drive asks only which side of a radius (or of the
// heading) a point lies, which the signs of cross products answer without
// the bearings wherever they are far enough from zero that the bearings'
// rounding cannot change the answer; elsewhere the bearings are worked out
// as the reference functions below do, so that every answer is theirs.
#include <cmath>
#include <cstdint>
#include <limits>

#include "lib_dwg.h"

// The bearing from p to q in [0, 2 pi), as the follow drive measures the
// bearings of its line and its windows; straight up or down when dx is 0
// (3 pi / 2 for dy <= 0, else pi / 2).
double BearingOfLine(const sPoint& p, const sPoint& q);

// The side of the line through the origin along a on which b lies: 1 to the
// left (anticlockwise), -1 to the right, 0 when the angle from a to b lies
// within `slack` radians of 0 or pi (or cannot be told). The rounding of the
// cross product itself is allowed for.
int32_t FollowSideOf(double ax, double ay, double bx, double by, double slack);

// Whether g, seen from the centre, lies clockwise of the heading by less
// than half a turn: modAngle(BearingOfLine(centre, g) - heading) < 0. turn
// is the heading's cosine and sine as sincos gives them, or null (then the
// bearing is worked out).
inline bool FollowRightOfHeading(const sPoint& centre, const sPoint& g, double heading, const double* turn);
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
  // The points, which outlive the window.
  const sPoint* Centre;
  const sPoint* From;
  const sPoint* Middle;
  const sPoint* End;
  // The radii's directions from the centre (the middle's and end's turned
  // into the start's left half) and whether the cross products decide.
  bool Fast;
  bool Flipped;  // the end's radius lies before the middle's
  double U0x, U0y, Mx, My, Ex, Ey;
  double N0, Nm, Ne;  // their sizes (|x| + |y|)
  double B0, Bm, Be;  // the bounds of a cross product with each, per size of the other vector
  // The reference's bearings, worked out when first needed.
  bool MiddleKnown;
  double MiddleBearing;
  bool Bearings;
  double A0, T, O;
};

inline void SetFollowWindow(FollowWindow* window, const sPoint& centre, const sPoint& from, const sPoint& middle,
                            const sPoint& end);
inline FollowProgress FollowProgressOf(FollowWindow* window, const sPoint& guide);
// The reference: the bearings of the start, middle and end from the centre.
FollowProgress FollowProgressOfExact(FollowWindow* window, const sPoint& guide);

// ---------------------------------------------------------------------------
// The cross products' tests, inline for the drive's steps.

namespace follow_window {

// The rounding of the bearings, in epsilons (e, 2^-52) of an angle, with
// the differences from the centre taken as given (both ways of working work
// from the same ones): a bearing is within 5.4 e of the true one (the
// slope's rounding e/4, atan 2 e, the half turn or the whole turn added 3.1
// e with the constants' own error); a difference of two, brought into
// [-pi, pi] and folded into half a turn, within 18.4 e (2 e the difference,
// 3.2 e the turn taken off, 1.6 e the half turn added). Two folded bearings
// are in the true order when the true angles lie 36.8 e apart, and fold as
// the true ones do when these lie 16.8 e from 0 and from half a turn. The
// heading's test rounds the difference from the heading by e/2 of its size
// and the remainder of a turn by 0.2 e of it, and sincos's turn points
// within 1.5 e of the heading: 14.5 e and e per radian of the heading.
inline constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
inline constexpr double kSlack = 64 * kEpsilon;  // radians: the rounding above, with a margin
inline constexpr double kTiny = 0x1p-900;        // below this the products' rounding is not relative
inline constexpr double kTinySize = 0x1p-450;    // vectors above this size multiply above kTiny

inline double Size(double x, double y) { return std::fabs(x) + std::fabs(y); }
// The bound of a cross product per size of both vectors.
inline constexpr double Bound(double slack) { return slack + 8 * kEpsilon; }

// FollowSideOf with the vectors' sizes given. The cross product rounds by at
// most an epsilon of na nb; beyond that and slack times na nb (at least the
// product of the lengths) the sine of the angle exceeds slack, and so does
// the angle's distance from 0 and from half a turn.
inline int32_t Side(double ax, double ay, double na, double bx, double by, double nb, double slack) {
  const double scale = na * nb;
  if (!(scale > kTiny)) return 0;
  const double c = ax * by - ay * bx;
  const double bound = Bound(slack) * scale;
  if (c > bound) return 1;
  if (c < -bound) return -1;
  return 0;
}

}  // namespace follow_window

// A guide point within the bearings' rounding of the middle vertex's radius,
// on the end's side `end` (as FollowSideOf tells it).
FollowProgress FollowProgressOnMiddle(FollowWindow* window, const sPoint& guide, int32_t end);

inline bool FollowRightOfHeading(const sPoint& centre, const sPoint& g, double heading, const double* turn) {
  using namespace follow_window;
  if (turn) {
    const double dx = g.x - centre.x, dy = g.y - centre.y;
    const int32_t side =
        Side(turn[0], turn[1], Size(turn[0], turn[1]), dx, dy, Size(dx, dy), kSlack * (1 + std::fabs(heading)));
    if (side) return side < 0;
  }
  return FollowRightOfHeadingExact(centre, g, heading);
}

inline void SetFollowWindow(FollowWindow* w, const sPoint& centre, const sPoint& from, const sPoint& middle,
                            const sPoint& end) {
  using namespace follow_window;
  w->Centre = &centre;
  w->From = &from;
  w->Middle = &middle;
  w->End = &end;
  w->Bearings = false;
  w->MiddleKnown = false;
  w->Fast = false;
  // The differences are the bearings' own.
  w->U0x = from.x - centre.x;
  w->U0y = from.y - centre.y;
  w->Mx = middle.x - centre.x;
  w->My = middle.y - centre.y;
  w->Ex = end.x - centre.x;
  w->Ey = end.y - centre.y;
  w->N0 = Size(w->U0x, w->U0y);
  w->Nm = Size(w->Mx, w->My);
  w->Ne = Size(w->Ex, w->Ey);
  if (!(w->N0 > kTinySize && w->Nm > kTinySize && w->Ne > kTinySize)) return;
  w->B0 = Bound(kSlack) * w->N0;
  w->Bm = Bound(kSlack) * w->Nm;
  w->Be = Bound(kSlack) * w->Ne;
  // Side's tests. A radius on the start's line folds to 0 or to half a turn
  // as the bearings round: those windows are the bearings'.
  const double m = w->U0x * w->My - w->U0y * w->Mx;
  const double e = w->U0x * w->Ey - w->U0y * w->Ex;
  if (!(std::fabs(m) > w->B0 * w->Nm && std::fabs(e) > w->B0 * w->Ne)) return;
  if (m < 0) w->Mx = -w->Mx, w->My = -w->My;
  if (e < 0) w->Ex = -w->Ex, w->Ey = -w->Ey;
  const double order = w->Mx * w->Ey - w->My * w->Ex;
  if (!(std::fabs(order) > w->Bm * w->Ne)) return;
  w->Fast = true;
  w->Flipped = order < 0;
}

inline FollowProgress FollowProgressOf(FollowWindow* w, const sPoint& guide) {
  using namespace follow_window;
  // Side's tests with the window's share of the bounds worked out once.
  double gx = guide.x - w->Centre->x, gy = guide.y - w->Centre->y;
  const double ng = Size(gx, gy);
  if (w->Fast && ng > kTinySize) {
    const double side = w->U0x * gy - w->U0y * gx;
    if (std::fabs(side) > w->B0 * ng) {
      if (side < 0) gx = -gx, gy = -gy;
      // Both now lie in the start's left half: the angle from the middle's
      // radius (the end's) to the guide point's has the cross product's sign.
      const double middle = w->Mx * gy - w->My * gx;
      const double end = w->Ex * gy - w->Ey * gx;
      const bool endTold = std::fabs(end) > w->Be * ng;
      if (endTold && std::fabs(middle) > w->Bm * ng) {
        if (w->Flipped) return {middle < 0, end < 0};
        return {middle > 0, end > 0};
      }
      if (endTold) return FollowProgressOnMiddle(w, guide, end > 0 ? 1 : -1);
    }
  }
  return FollowProgressOfExact(w, guide);
}
