// The window of a follow drive and the sides of its guide points; see
// DRV_FollowWindow.h.
//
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
#include "drv/DRV_FollowWindow.h"

#include <cmath>
#include <limits>

#include "drv/DRV_FOLLOW.h"
#include "lib_geom.h"

namespace {

constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
constexpr double kWindowSlack = 64 * kEpsilon;  // radians: the folded bearings' rounding, with a margin
constexpr double kTiny = 0x1p-900;                // below this the products' rounding is not relative

double Size(double x, double y) { return std::fabs(x) + std::fabs(y); }

// FollowSideOf with the vectors' sizes given. The cross product rounds by at
// most an epsilon of na nb; beyond that and slack times na nb (at least the
// product of the lengths) the sine of the angle exceeds slack, and so does
// the angle's distance from 0 and from half a turn.
int32_t Side(double ax, double ay, double na, double bx, double by, double nb, double slack) {
  const double scale = na * nb;
  if (!(scale > kTiny)) return 0;
  const double c = ax * by - ay * bx;
  const double bound = (slack + 8 * kEpsilon) * scale;
  if (c > bound) return 1;
  if (c < -bound) return -1;
  return 0;
}

double MiddleBearing(FollowWindow* w) {
  if (!w->MiddleKnown) {
    w->MiddleKnown = true;
    w->Bm = BearingOfLine(w->Centre, w->Middle);
  }
  return w->Bm;
}

void FindBearings(FollowWindow* w) {
  if (w->Bearings) return;
  w->Bearings = true;
  w->A0 = BearingOfLine(w->Centre, w->From);
  w->T = modAngle(MiddleBearing(w) - w->A0);
  w->O = modAngle(BearingOfLine(w->Centre, w->End) - w->A0);
  if (w->T < 0) w->T += kPi;
  if (w->O < 0) w->O += kPi;
}

}  // namespace

int32_t FollowSideOf(double ax, double ay, double bx, double by, double slack) {
  return Side(ax, ay, Size(ax, ay), bx, by, Size(bx, by), slack);
}

bool FollowRightOfHeadingExact(const sPoint& centre, const sPoint& g, double heading) {
  return modAngle(BearingOfLine(centre, g) - heading) < 0;
}

bool FollowRightOfHeading(const sPoint& centre, const sPoint& g, double heading, const double* turn) {
  if (turn) {
    const double slack = kWindowSlack * (1 + std::fabs(heading));
    const double dx = g.x - centre.x, dy = g.y - centre.y;
    const int32_t side = Side(turn[0], turn[1], Size(turn[0], turn[1]), dx, dy, Size(dx, dy), slack);
    if (side) return side < 0;
  }
  return FollowRightOfHeadingExact(centre, g, heading);
}

void SetFollowWindow(FollowWindow* w, const sPoint& centre, const sPoint& from, const sPoint& middle,
                     const sPoint& end) {
  w->Centre = centre;
  w->From = from;
  w->Middle = middle;
  w->End = end;
  w->Bearings = false;
  w->MiddleKnown = false;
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
  // A radius on the start's line folds to 0 or to half a turn as the
  // bearings round: those windows are the bearings'.
  const int32_t m = Side(w->U0x, w->U0y, w->N0, w->Mx, w->My, w->Nm, kWindowSlack);
  const int32_t e = Side(w->U0x, w->U0y, w->N0, w->Ex, w->Ey, w->Ne, kWindowSlack);
  w->Fast = m != 0 && e != 0;
  if (!w->Fast) return;
  if (m < 0) w->Mx = -w->Mx, w->My = -w->My;
  if (e < 0) w->Ex = -w->Ex, w->Ey = -w->Ey;
  const int32_t order = Side(w->Mx, w->My, w->Nm, w->Ex, w->Ey, w->Ne, kWindowSlack);
  w->Fast = order != 0;
  w->Flipped = order < 0;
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
  return ProgressAtBearing(w, BearingOfLine(w->Centre, guide));
}

FollowProgress FollowProgressOf(FollowWindow* w, const sPoint& guide) {
  if (w->Fast) {
    double gx = guide.x - w->Centre.x, gy = guide.y - w->Centre.y;
    const double ng = Size(gx, gy);
    const int32_t side = Side(w->U0x, w->U0y, w->N0, gx, gy, ng, kWindowSlack);
    if (side) {
      if (side < 0) gx = -gx, gy = -gy;
      // Both now lie in the start's left half: the angle from the middle's
      // radius (the end's) to the guide point's has the cross product's sign.
      const int32_t middle = Side(w->Mx, w->My, w->Nm, gx, gy, ng, kWindowSlack);
      const int32_t end = Side(w->Ex, w->Ey, w->Ne, gx, gy, ng, kWindowSlack);
      if (middle && end) {
        if (w->Flipped) return {middle < 0, end < 0};
        return {middle > 0, end > 0};
      }
      // A guide point on the middle vertex's radius to within the bearings'
      // rounding, as where a step as long as the line's spacing runs
      // straight: one whose bearing is the middle vertex's has passed it
      // (the two fold alike), whatever the start's bearing.
      if (end) {
        const double bearing = BearingOfLine(w->Centre, guide);
        if (bearing == MiddleBearing(w)) return {true, w->Flipped ? end < 0 : end > 0};
        return ProgressAtBearing(w, bearing);
      }
    }
  }
  return FollowProgressOfExact(w, guide);
}
