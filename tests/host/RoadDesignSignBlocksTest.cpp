// The pieces of the lane-arrow and sign blocks that stand on their own: an
// arrow placed once is not rewritten at any rotation, and sign backs by
// shape.
#include <gtest/gtest.h>

#include <numbers>

#include "host/landrix/net/LANDRIX_SignBlocks.h"

namespace {

constexpr double kDegree = std::numbers::pi / 180;
constexpr double kMillimetre = 0.001;

TEST(TurnArrowBlocks, AnArrowPlacedOnceIsNotRewrittenAtAnyRotation) {
  // A block of extents 2 x 6 drawn as an arrow 1 wide and 3 high.
  for (const double degrees : {0.0, 30.0, 45.0, 90.0, 135.0, 200.0}) {
    SCOPED_TRACE(degrees);
    const double rotation = degrees * kDegree;
    ArrowReference placed{{10, 20, 0}, rotation, 1, 1, 2, 6};
    TurnArrowScale(1, 3, 2, 6, &placed.ScaleX, &placed.ScaleY);
    EXPECT_EQ(placed.ScaleX, 0.5);
    EXPECT_EQ(placed.ScaleY, 0.5);
    EXPECT_FALSE(TurnArrowBlockInDrawingNeedUpdating(placed, {10, 20, 0}, rotation, 1, 3, kMillimetre));
    // What makes it out of step.
    EXPECT_TRUE(TurnArrowBlockInDrawingNeedUpdating(placed, {10, 20, 0}, rotation, 1.5, 3, kMillimetre));
    EXPECT_TRUE(TurnArrowBlockInDrawingNeedUpdating(placed, {10, 20, 0}, rotation, 1, 2.9, kMillimetre));
    EXPECT_TRUE(TurnArrowBlockInDrawingNeedUpdating(placed, {10.002, 20, 0}, rotation, 1, 3, kMillimetre));
    EXPECT_TRUE(TurnArrowBlockInDrawingNeedUpdating(placed, {10, 20, 0}, rotation + 0.002, 1, 3, kMillimetre));
    // The same rotation a full turn on, and a move within the tolerance.
    EXPECT_FALSE(TurnArrowBlockInDrawingNeedUpdating(placed, {10.0009, 20, 0}, rotation - 2 * std::numbers::pi, 1,
                                                      3, kMillimetre));
  }
}

// A position that differs on any axis by the tolerance or more is out of
// step; less than the tolerance on every axis is not.
TEST(TurnArrowBlocks, APositionIsOutOfStepFromTheToleranceOn) {
  ArrowReference placed{{0, 0, 0}, 0, 1, 1, 2, 6};
  TurnArrowScale(1, 3, 2, 6, &placed.ScaleX, &placed.ScaleY);
  const struct {
    const char* Name;
    KvGePoint3d Position;
    bool OutOfStep;
  } cases[] = {
      {"x by the tolerance", {kMillimetre, 0, 0}, true},
      {"y by the tolerance", {0, -kMillimetre, 0}, true},
      {"z by the tolerance", {0, 0, kMillimetre}, true},
      {"z by the tolerance below", {0, 0, -kMillimetre}, true},
      {"z by less", {0, 0, 0.0009}, false},
      {"each axis by less", {0.0009, -0.0009, 0.0009}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TurnArrowBlockInDrawingNeedUpdating(placed, c.Position, 0, 1, 3, kMillimetre), c.OutOfStep) << c.Name;
  }
}

TEST(TurnArrowBlocks, ABlockOfNoExtentKeepsItsScale) {
  double x = 0, y = 0;
  TurnArrowScale(1, 3, 0, 6, &x, &y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 0.5);
}

TEST(SignBlocks, BacksByShape) {
  const struct {
    int32_t shape;
    const char16_t* flat;
    const char16_t* solid;
  } cases[] = {
      {1, u"SignBackCircle-2d", u"SignBackCircle-2d"},     {2, u"SignBackTriangle-2d", u"SignBackTriangle-2d"},
      {3, u"SignBackTriangle-2d", u"SignBackTriangle-2d"}, {5, u"SignBackDiamond-2d", u""},
      {6, u"SignBackOctagon-2d", u"SignBackOctagon-2d"},   {4, u"SignBackRectangle-2d", u"SignBackRectangle-2d"},
      {0, u"SignBackRectangle-2d", u"SignBackRectangle-2d"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SignBackBlockNameFromShape(c.shape, false), c.flat) << c.shape;
    EXPECT_EQ(SignBackBlockNameFromShape(c.shape, true), c.solid) << c.shape;
  }
}

}  // namespace
