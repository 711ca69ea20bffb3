// The bearing a follow drive measures with, its window and the sides of its
// guide points: the reference's bearings and the cases the cross products
// leave to them (the rounding allowed for is set out in DRV_FollowWindow.h).
#include "drv/DRV_FollowWindow.h"

#include <cmath>
#include <limits>

#include "lib_geom.h"

namespace {

using follow_window::Side;
using follow_window::Size;

double MiddleBearing(FollowWindow* w) {
  if (!w->MiddleKnown) {
    w->MiddleKnown = true;
    w->MiddleBearing = BearingOfLine(*w->Centre, *w->Middle);
  }
  return w->MiddleBearing;
}

void FindBearings(FollowWindow* w) {
  if (w->Bearings) return;
  w->Bearings = true;
  w->A0 = BearingOfLine(*w->Centre, *w->From);
  w->T = modAngle(MiddleBearing(w) - w->A0);
  w->O = modAngle(BearingOfLine(*w->Centre, *w->End) - w->A0);
  if (w->T < 0) w->T += kPi;
  if (w->O < 0) w->O += kPi;
}

}  // namespace

double BearingOfLine(const sPoint& p, const sPoint& q) {
  const double dx = q.x - p.x;
  const double dy = q.y - p.y;
  if (dx == 0) return dy <= 0 ? 3 * kHalfPi : kHalfPi;
  double a = std::atan(dy / dx);
  if (dx < 0) a += kPi;
  if (a < 0) a += kTwoPi;
  return a;
}

int32_t FollowSideOf(double ax, double ay, double bx, double by, double slack) {
  return Side(ax, ay, Size(ax, ay), bx, by, Size(bx, by), slack);
}

bool FollowRightOfHeadingExact(const sPoint& centre, const sPoint& g, double heading) {
  return modAngle(BearingOfLine(centre, g) - heading) < 0;
}

namespace {

// The reference's answer for the guide point's bearing from the centre.
FollowProgress ProgressAtBearing(FollowWindow* w, double bearing) {
  FindBearings(w);
  double a = modAngle(bearing - w->A0);
  if (a < 0) a += kPi;
  double tt = w->T, oo = w->O;
  if (tt > oo) {
    a = -a;
    tt = -tt;
    oo = -oo;
  }
  return {a >= tt, a > oo};
}

}  // namespace

FollowProgress FollowProgressOfExact(FollowWindow* w, const sPoint& guide) {
  return ProgressAtBearing(w, BearingOfLine(*w->Centre, guide));
}

// A step as long as the line's spacing on a straight line leaves the guide
// point on the middle vertex's radius to far within the bearings' rounding:
// one whose bearing is the middle vertex's has passed it (the two fold
// alike), whatever the start's bearing.
FollowProgress FollowProgressOnMiddle(FollowWindow* w, const sPoint& guide, int32_t end) {
  const double bearing = BearingOfLine(*w->Centre, guide);
  if (bearing == MiddleBearing(w)) return {true, w->Flipped ? end < 0 : end > 0};
  return ProgressAtBearing(w, bearing);
}

