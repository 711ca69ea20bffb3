// The sharpest turn along a line that holds arcs: the direction in and out
// of a vertex is the arc's tangent there, and the turn between them is the
// true angle between the two directions, however long the arc before the
// vertex is. A straight that runs on from an arc along its tangent is no
// turn at all.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numbers>
#include <vector>

#include "EngineFixture.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "lib_dwg.h"

namespace {

using testing_support::EngineTest;

class SharpestTurnAfterAnArcTest : public EngineTest {
 protected:
  void TearDown() override {
    for (sPLine& line : lines_) sPLine::Drop(&line);
    EngineTest::TearDown();
  }
  std::deque<sPLine> lines_;
};

// A half circle of radius 1 from (0, 0) to (2, 0) turning left (bulge 1,
// through (1, -1)) leaves (2, 0) heading straight up; the straight after it
// runs 5 units on at the angle given from that heading. Its arc length (pi)
// differs from its tangent's length (the radius, 1), so a cosine measured
// with the arc length would come out pi times too small.
TEST_F(SharpestTurnAfterAnArcTest, TheTurnAfterAnArcIsTheAngleFromItsTangent) {
  struct Case {
    const char* Name;
    double Degrees;  // from straight up, clockwise
    double Cosine;
  };
  for (const Case& c : {Case{"runs on smoothly", 0, 1.0}, Case{"turns 60 degrees", 60, 0.5},
                        Case{"turns 120 degrees", 120, -0.5}}) {
    SCOPED_TRACE(c.Name);
    lines_.emplace_back();
    sPLine* line = &lines_.back();
    const double a = c.Degrees * std::numbers::pi / 180;
    line->Add(0.0, 0.0, 0.0)->Bulge = 1.0;
    line->Add(2.0, 0.0, 0.0);
    line->Add(2.0 + 5 * std::sin(a), 5 * std::cos(a), 0.0);
    ChainageMap map(line);
    const sPLineVertex* v = nullptr;
    double cosine = 0;
    map.FindSharpestTurn(nullptr, nullptr, &v, &cosine);
    EXPECT_NEAR(cosine, c.Cosine, 1e-9);
    if (c.Cosine < 0.99) {
      EXPECT_EQ(v, line->FirstVertex->Next);
    }
  }
}

// The same the other way round: a straight that meets an arc along its
// tangent, and one that meets it square.
TEST_F(SharpestTurnAfterAnArcTest, TheTurnIntoAnArcIsTheAngleToItsTangent) {
  struct Case {
    const char* Name;
    double FromX, FromY;
    double Cosine;
  };
  // The half circle from (2, 0) to (4, 0) turning left (through (3, -1))
  // leaves (2, 0) heading straight down.
  for (const Case& c : {Case{"along the tangent", 2, 5, 1.0}, Case{"square to it", -3, 0, 0.0}}) {
    SCOPED_TRACE(c.Name);
    lines_.emplace_back();
    sPLine* line = &lines_.back();
    line->Add(c.FromX, c.FromY, 0.0);
    line->Add(2.0, 0.0, 0.0)->Bulge = 1.0;
    line->Add(4.0, 0.0, 0.0);
    ChainageMap map(line);
    double cosine = 0;
    map.FindSharpestTurn(nullptr, nullptr, nullptr, &cosine);
    EXPECT_NEAR(cosine, c.Cosine, 1e-9);
  }
}

}  // namespace
