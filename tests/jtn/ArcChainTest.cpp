// The fastest path's chain of arcs on corridors whose widest radius is
// worked out by hand, and on one no chain fits.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "jtn/JTN_ArcChain.h"
#include "lib_dwg.h"

namespace {

struct Xy {
  double x, y;
};

class ArcChainTest : public ::testing::Test {
 protected:
  ~ArcChainTest() override {
    sPLine::Drop(&inner_);
    sPLine::Drop(&outer_);
    sPLine::Drop(&path_);
  }

  static void Fill(sPLine* line, const std::vector<Xy>& points) {
    sPLine::Drop(line);
    for (const Xy& p : points) sPLine::Add(line, p.x, p.y, 0.0);
  }

  // A corridor turning right through a quarter turn: the inner line runs
  // from (d,0) west to the corner and north to (0,d); the outer line keeps
  // `width` inside it. The island lies far to the south, clear of it all.
  ArcChainCorridor Bend(double d, double width) {
    Fill(&inner_, {{d, 0}, {0, 0}, {0, d}});
    Fill(&outer_, {{d + 2, width}, {width, width}, {width, d + 2}});
    ArcChainCorridor corridor;
    corridor.Inner = &inner_;
    corridor.Outer = &outer_;
    corridor.Centre = {d / 2, -40, 0};
    corridor.Clearance = 1;
    corridor.Unit = 1;
    corridor.Extension = 2;
    return corridor;
  }

  sPLine inner_{}, outer_{}, path_{};
};

// Through a quarter-turn corridor w wide the widest arc is tangent to both
// legs of the inner line with the outer line's corner on it: its centre
// (R, R) lies R from (w, w), so R = (2 + sqrt 2) w (34.14 m for 10 m, half
// that for 5 m). The search lands within its steps below that, never above.
TEST_F(ArcChainTest, AQuarterTurnTakesTheWidestArcTheCorridorHolds) {
  for (double width : {10.0, 5.0}) {
    ArcChain chain;
    ASSERT_TRUE(chain.Build(Bend(80, width))) << width;
    const double widest = (2 + std::sqrt(2.0)) * width;
    EXPECT_LE(chain.Radius(), widest + 0.01) << width;
    EXPECT_GE(chain.Radius(), 0.95 * widest) << width;
    // Every arc of the chain has that radius and together they turn right
    // by a quarter turn.
    double turn = 0;
    for (const ArcChain::Piece& p : chain.Pieces()) {
      if (p.Radius == 0) continue;
      EXPECT_NEAR(p.Radius, chain.Radius(), 1e-9) << width;
      turn += p.Sweep;
    }
    EXPECT_NEAR(turn, -std::numbers::pi / 2, 1e-6) << width;
  }
}

// The drawn chain starts its lead-in 2 m before the inner line's first
// vertex, runs through it, ends 2 m beyond its last; no two vertices of an
// arc lie further apart than the spacing asked for, nor of a straight than a
// metre. Its one arc meets both legs tangentially, R from the corner: the
// drawn length is 2 (2 + 80 - R) + pi R / 2.
TEST_F(ArcChainTest, TheDrawnChainRunsFromLeadInToLeadOutAtTheSpacing) {
  ArcChain chain;
  ASSERT_TRUE(chain.Build(Bend(80, 10)));
  ASSERT_TRUE(chain.AppendPathTo(&path_, 0.25));
  EXPECT_NEAR(path_.FirstVertex->x, 82, 1e-9);
  EXPECT_NEAR(path_.FirstVertex->y, 0, 1e-9);
  EXPECT_NEAR(path_.LastVertex->x, 0, 1e-9);
  EXPECT_NEAR(path_.LastVertex->y, 82, 1e-9);
  bool passesStart = false;
  double length = 0;
  for (const sPLineVertex* v = path_.FirstVertex; v && v->Next; v = v->Next) {
    length += std::hypot(v->Next->x - v->x, v->Next->y - v->y);
    EXPECT_LE(std::hypot(v->Next->x - v->x, v->Next->y - v->y), 1 + 1e-9);
    // On the arc (x and y both below 80 - 34: the single arc's tangent
    // points lie about 34 m from the corner) the spacing asked for.
    if (v->x < 45 && v->y < 45 && v->Next->x < 45 && v->Next->y < 45 && v->x > 0.5 && v->Next->y > 0.5) {
      EXPECT_LE(std::hypot(v->Next->x - v->x, v->Next->y - v->y), 0.25 + 1e-9);
    }
    passesStart = passesStart || (std::fabs(v->x - 80) < 1e-9 && std::fabs(v->y) < 1e-9);
  }
  EXPECT_TRUE(passesStart);
  const double r = chain.Radius();
  EXPECT_NEAR(length, 2 * (2 + 80 - r) + std::numbers::pi * r / 2, 0.01);
}

// An outer line on the island's side of the inner one leaves no corridor:
// no chain, nothing to draw.
TEST_F(ArcChainTest, NoChainFitsWhereTheOuterLineCrossesTheInnerOne) {
  ArcChainCorridor corridor = Bend(80, 10);
  Fill(&outer_, {{82, -3}, {20, -3}, {20, 40}, {-5, 40}, {-5, 82}});
  ArcChain chain;
  EXPECT_FALSE(chain.Build(corridor));
  EXPECT_EQ(chain.Radius(), 0);
  EXPECT_FALSE(chain.AppendPathTo(&path_, 0.25));
  EXPECT_EQ(path_.FirstVertex, nullptr);
}

}  // namespace
