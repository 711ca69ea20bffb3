// Whether a box's corners straddle the lines of sight from an eye.
#include <gtest/gtest.h>

#include "jtn/JTN_VehiclePath.h"

namespace {

struct StraddleCase {
  const char* name;
  sPoint a, b, eye;
  bool straddles;
};

// The box from (1, 1) to (3, 2); c = (3, 1), d = (1, 2). From the origin b
// seen along eye-d and c seen along eye-a both lie to the right: false at
// once. From (2, 1.5) they lie on opposite sides, and b seen along eye-c
// (left) differs from d seen along eye-a (right): true. From (0, 1.5) they
// lie on opposite sides, but b along eye-c and d along eye-a both lie to
// the left: false. From (2, 0) the first test is again equal (right).
TEST(BoxCornersStraddleTest, OnlyAnEyeInsideTheBoxIsStraddled) {
  const StraddleCase cases[] = {
      {"eye below and left of the box", {1, 1, 0}, {3, 2, 0}, {0, 0, 0}, false},
      {"eye inside the box", {1, 1, 0}, {3, 2, 0}, {2, 1.5, 0}, true},
      {"eye level with the box, to its left", {1, 1, 0}, {3, 2, 0}, {0, 1.5, 0}, false},
      {"eye below the box", {1, 1, 0}, {3, 2, 0}, {2, 0, 0}, false},
      {"corners given the other way round, eye inside", {3, 2, 0}, {1, 1, 0}, {2, 1.5, 0}, true},
      {"corners given the other way round, eye outside", {3, 2, 0}, {1, 1, 0}, {4, 1.5, 0}, false},
      {"the other diagonal, eye inside", {1, 2, 0}, {3, 1, 0}, {1.5, 1.2, 0}, true},
  };
  for (const StraddleCase& c : cases) EXPECT_EQ(BoxCornersStraddle(&c.a, &c.b, &c.eye), c.straddles) << c.name;
  const sPoint p{0, 0, 0};
  EXPECT_FALSE(BoxCornersStraddle(nullptr, &p, &p));
}

}  // namespace
