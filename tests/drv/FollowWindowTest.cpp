// The follow drive's window tests told by cross products give the bearings'
// answers: guide points on and beside the middle and end vertices' radii
// and the start's line (where the folded bearings change side), on straight
// windows (whose circle is a nudged one, a thousand million metres across),
// nearly straight and tight ones, turning either way; and the heading's side
// test beside the heading's line, for small and large headings.
#include <gtest/gtest.h>

#include <math.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "drv/DRV_FollowWindow.h"
#include "dwg/DWG_Circles.h"
#include "lib_geom.h"

namespace {

// Holds quick answers worked out by cross products against those worked out from bearings.
// Windows() supplies triples of points; the progress tests find the circle through each triple,
// set up one window for the quick answer and one for the exact, and compare the two over many
// guide points. The heading test does likewise for single directions, and the last test pins down
// FollowSideOf by itself. Two tests also count the cases settled without bearings, so that falling
// back on bearings throughout would fail.
struct Window {
  const char* name;
  sPoint from, middle, end;
};

// The point turned about the centre by an angle and moved out along its
// radius by a share of it.
sPoint Turned(const sPoint& centre, const sPoint& p, double angle, double out) {
  // The point is rebuilt from its offset to the centre, so even a zero angle and share can shift
  // it by rounding, around 1e-7 m with a centre 1e9 m away.
  const double dx = p.x - centre.x, dy = p.y - centre.y;
  const double c = std::cos(angle), s = std::sin(angle);
  return {centre.x + (dx * c - dy * s) * (1 + out), centre.y + (dx * s + dy * c) * (1 + out), 0};
}

std::vector<Window> Windows() {
  const double kStep = 0.25;
  std::vector<Window> windows = {
      {"straight along x", {10, 0, 0}, {10.25, 0, 0}, {10.5, 0, 0}},
      {"straight along -y", {160.75, 0.5, 0}, {160.75, 0.25, 0}, {160.75, 0, 0}},
      {"straight slanted far out", {1e5 + 0.3, 2e5 + 0.4, 0}, {1e5 + 0.45, 2e5 + 0.6, 0}, {1e5 + 0.6, 2e5 + 0.8, 0}},
      {"nearly straight left", {0, 0, 0}, {kStep, 1e-9, 0}, {2 * kStep, 4e-9, 0}},
      {"nearly straight right", {0, 0, 0}, {kStep, -1e-7, 0}, {2 * kStep, -4e-7, 0}},
  };
  // Arcs of 30 m and 3 m radius, turning either way, one starting off the
  // line's vertex (the first window starts at the vehicle).
  for (double radius : {30.0, 3.0}) {
    for (double turn : {1.0, -1.0}) {
      // The sign in the angle and the factor turn cancel in x, so both turnings run towards +x;
      // only y changes sides.
      const double a = turn * kStep / radius;
      auto on = [&](double k) {
        return sPoint{100 + radius * std::sin(k * a) * turn, 50 + radius * (1 - std::cos(k * a)) * turn, 0};
      };
      windows.push_back({radius > 10 ? (turn > 0 ? "30 m left" : "30 m right") : (turn > 0 ? "3 m left" : "3 m right"),
                         on(0), on(1), on(2)});
      // Pushes the start outwards by 1e-4 of the radius, 3 mm at 30 m and 0.3 mm at 3 m, so the
      // circle through the three points differs slightly from the nominal one.
      windows.push_back({"arc from off the line", Turned({100, 50 + radius * turn, 0}, on(0), 0, 1e-4), on(1), on(2)});
    }
  }
  // Each of them backwards.
  const size_t count = windows.size();
  // The count is fixed beforehand because the loop grows the vector: 13 windows become 26.
  for (size_t i = 0; i < count; ++i)
    windows.push_back({windows[i].name, windows[i].end, windows[i].middle, windows[i].from});
  return windows;
}

TEST(FollowWindowTest, ProgressIsTheBearingsAnswerNearEveryRadius) {
  constexpr double kU = std::numeric_limits<double>::epsilon();
  const double offsets[] = {0,         kU,         -kU,       4 * kU,    -4 * kU,   32 * kU,  -32 * kU,
                            128 * kU,  -128 * kU,  1e-13,     -1e-13,    1e-12,     -1e-12,   1e-10,
                            -1e-10,    1e-9,       -1e-9,     1e-6,      -1e-6,     0.01,     -0.01,
                            kPi,       kPi - 1e-15, kPi + 1e-15, kPi - 1e-12, kPi + 1e-12, 0.5 * kPi};
  // Shares of the radius, 3 cm at 30 m; moving along the radius leaves the bearing from the centre
  // unchanged but for rounding.
  const double outs[] = {0, 1e-3, -1e-3};
  // 26 windows, 3 base points, 27 offsets and 3 shares make 6318 cases, of which more than 3159
  // must be decided.
  int64_t decided = 0, cases = 0;
  for (const Window& w : Windows()) {
    SCOPED_TRACE(w.name);
    sPoint centre;
    Circle3PRun run;
    Circle3PRadiusSQRD(&w.from, &w.middle, &w.end, &centre, &run);
    // The guide points are turned about this centre, so they would be meaningless if it were not
    // finite.
    ASSERT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y));
    for (const sPoint* base : {&w.from, &w.middle, &w.end}) {
      for (double offset : offsets) {
        for (double out : outs) {
          const sPoint guide = Turned(centre, *base, offset, out);
          // Both windows are set anew for each guide point, so the flags read below tell of this
          // point alone.
          FollowWindow fast, exact;
          SetFollowWindow(&fast, centre, w.from, w.middle, w.end);
          SetFollowWindow(&exact, centre, w.from, w.middle, w.end);
          const FollowProgress f = FollowProgressOf(&fast, guide);
          const FollowProgress e = FollowProgressOfExact(&exact, guide);
          EXPECT_EQ(f.Passed, e.Passed) << "offset " << offset << " out " << out;
          EXPECT_EQ(f.Beyond, e.Beyond) << "offset " << offset << " out " << out;
          ++cases;
          if (!fast.Bearings && !fast.MiddleKnown) ++decided;
        }
      }
    }
  }
  // The cross products decide all but the points on (or within rounding of)
  // a radius.
  EXPECT_GT(decided, cases / 2);
}

TEST(FollowWindowTest, ProgressIsTheBearingsAnswerForRandomGuidePoints) {
  // One generator with a fixed seed serves all windows in turn, so adding a window changes the
  // points drawn for those after it.
  std::mt19937_64 random(20261214);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (const Window& w : Windows()) {
    SCOPED_TRACE(w.name);
    sPoint centre;
    Circle3PRadiusSQRD(&w.from, &w.middle, &w.end, &centre);
    // Here the windows are kept for all 2000 points, so an answer must not depend on the points
    // asked about before.
    FollowWindow fast, exact;
    SetFollowWindow(&fast, centre, w.from, w.middle, w.end);
    SetFollowWindow(&exact, centre, w.from, w.middle, w.end);
    for (int32_t i = 0; i < 2000; ++i) {
      const sPoint* base = i % 3 == 0 ? &w.from : i % 3 == 1 ? &w.middle : &w.end;
      // Spreads the scale evenly over the powers of ten from 1e-16 to 0.1; a draw of 0 gives 10 to
      // the power -8.5.
      const double scale = std::pow(10.0, -16 + 15 * (unit(random) + 1) / 2);
      const sPoint guide = {base->x + scale * unit(random), base->y + scale * unit(random), 0};
      const FollowProgress f = FollowProgressOf(&fast, guide);
      const FollowProgress e = FollowProgressOfExact(&exact, guide);
      ASSERT_EQ(f.Passed, e.Passed) << i;
      ASSERT_EQ(f.Beyond, e.Beyond) << i;
    }
  }
}

TEST(FollowWindowTest, HeadingSideIsTheBearingsAnswer) {
  // Near 1.25e9 doubles lie about 2.4e-7 apart, so a guide point 0.25 m from such a centre is
  // coarsely rounded; both tests get the same rounded point.
  const sPoint centres[] = {{0, 0, 0}, {130.5, -30.25, 0}, {0.25, 1.25e9, 0}, {-1.25e9, 30.4, 0}};
  const double headings[] = {0, 0.3, kHalfPi, -kHalfPi, kPi, -kPi, 2.5, -3.1, 7.0, -40.0, 1e3};
  const double offsets[] = {0, 1e-16, -1e-16, 1e-15, -1e-15, 1e-14, -1e-14, 1e-13, -1e-13, 1e-9, -1e-9, 0.5 * kPi,
                            -0.5 * kPi, kPi - 1e-15, -kPi + 1e-15, kPi - 1e-13, 1.0, -2.0};
  int64_t decided = 0, cases = 0;
  for (const sPoint& centre : centres) {
    for (double heading : headings) {
      // Cosine first, then sine, as FollowSideOf takes x before y; sincos writes the sine first,
      // hence the swapped addresses.
      double turn[2];
      ::sincos(heading, &turn[1], &turn[0]);
      for (double offset : offsets) {
        for (double length : {0.25, 12.0, 1.25e9}) {
          // The smallest offsets vanish beside large headings: at 1e3 doubles are 1.1e-13 apart,
          // so adding 1e-14 changes nothing.
          const double bearing = heading + offset;
          const sPoint g{centre.x + length * std::cos(bearing), centre.y + length * std::sin(bearing), 0};
          const bool exact = FollowRightOfHeadingExact(centre, g, heading);
          EXPECT_EQ(FollowRightOfHeading(centre, g, heading, turn), exact)
              << "heading " << heading << " offset " << offset << " length " << length;
          EXPECT_EQ(FollowRightOfHeading(centre, g, heading, nullptr), exact);
          ++cases;
          const double dx = g.x - centre.x, dy = g.y - centre.y;
          // The answer alone doesn't show how it was reached, so the side test is repeated here,
          // with a slack that widens as the heading grows.
          if (FollowSideOf(turn[0], turn[1], dx, dy, follow_window::kSlack *
                                                         (1 + std::fabs(heading))) != 0)
            ++decided;
        }
      }
    }
  }
  EXPECT_GT(decided, cases / 2);
}

TEST(FollowWindowTest, SideOfTellsOnlyBeyondItsSlack) {
  // Side 1 means b lies counter-clockwise of a, -1 clockwise, and 0 that it can't be told: nearly
  // parallel or opposite directions, a zero vector, NAN, or products such as 1e300 * 1e300 that
  // overflow.
  struct Case {
    double ax, ay, bx, by, slack;
    int32_t side;
  } cases[] = {
      {1, 0, 0, 1, 1e-3, 1},          {1, 0, 0, -1, 1e-3, -1},      {1, 0, 1, 1e-6, 1e-3, 0},
      {1, 0, -1, 1e-6, 1e-3, 0},      {1, 0, 1, 1e-2, 1e-3, 1},     {1, 0, -1, -1e-2, 1e-3, -1},
      {0, 0, 1, 1, 1e-3, 0},          {1, 0, NAN, 1, 1e-3, 0},      {1e300, 0, 0, 1e300, 1e-3, 0},
      {1e9, 1, 1e9, 1.25, 1e-14, 1},  {1e9, 1, 1e9, 1, 1e-14, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FollowSideOf(c.ax, c.ay, c.bx, c.by, c.slack), c.side)
        << c.ax << " " << c.ay << " " << c.bx << " " << c.by;
}

}  // namespace
