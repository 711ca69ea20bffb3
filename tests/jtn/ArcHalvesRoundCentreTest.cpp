// Joining two line ends with the halves of an arc round a centre: where the
// middle falls for each driving side and turning direction, the sampling of
// the halves, and the short gaps and missing input that append nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "EngineFixture.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "jtn/JTN_Utility.h"

namespace {
namespace jtn_arc_halves_round_centre_test {

namespace {

using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr double kMetre = 1000000.0;

int32_t Count(const sPLine& line) {
  int32_t n = 0;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) ++n;
  return n;
}

class ArcHalvesRoundCentreTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    junction_ = JunctionBuilder(drawing_->Settings()).Arms({0, 90, 180}).Build();
    ASSERT_TRUE(junction_);
    junction_->HostData.DBUToDUFactorDistance = 1;
    junction_->HostData.DrivingConvention = 1;
  }
  void TearDown() override {
    sPLine::Drop(&first_);
    sPLine::Drop(&second_);
    junction_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }
  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
  sPLine first_{};
  sPLine second_{};
};

struct MiddleCase {
  const char* name;
  int16_t drivingSide;
  double t;
  double qRadius;       // metres; P lies at 10 m on the x axis, Q at 90 degrees
  double middleDegrees;  // expected bearing of M from C
  double middleRadius;
};

TEST_F(ArcHalvesRoundCentreTest, BothLinesEndOnTheMiddleOfTheArc) {
  const MiddleCase cases[] = {
      {"right-hand traffic, by the driving side", 1, 0.0, 10, -45, 10},
      {"left-hand traffic mirrors the middle", 2, 0.0, 10, 45, 10},
      {"an explicit anticlockwise turn", 1, 1.0, 10, 45, 10},
      {"an explicit clockwise turn", 2, -1.0, 10, -45, 10},
      {"radii 10 m and 12 m meet at their mean", 1, 0.0, 12, -45, 11},
  };
  const sPoint C{0, 0, 3};
  for (const MiddleCase& c : cases) {
    SCOPED_TRACE(c.name);
    sPLine::Drop(&first_);
    sPLine::Drop(&second_);
    junction_->HostData.DrivingConvention = c.drivingSide;
    const sPoint P{10 * kMetre, 0, 0};
    const sPoint Q{0, c.qRadius * kMetre, 0};
    ASSERT_TRUE(AppendArcHalvesRoundCentre(junction_.get(), &first_, &second_, &P, &Q, &C, c.t));
    const double a = c.middleDegrees * std::numbers::pi / 180;
    const sPoint M{c.middleRadius * kMetre * std::cos(a), c.middleRadius * kMetre * std::sin(a), 3};
    for (const sPLine* line : {&first_, &second_}) {
      ASSERT_NE(line->LastVertex, nullptr);
      EXPECT_NEAR(line->LastVertex->x, M.x, 1e-6);
      EXPECT_NEAR(line->LastVertex->y, M.y, 1e-6);
      EXPECT_EQ(line->LastVertex->z, 3);
    }
    EXPECT_NEAR(first_.FirstVertex->x, P.x, 1e-6);
    EXPECT_NEAR(first_.FirstVertex->y, P.y, 1e-6);
    EXPECT_NEAR(second_.FirstVertex->x, Q.x, 1e-6);
    EXPECT_NEAR(second_.FirstVertex->y, Q.y, 1e-6);
    // Arcs sampled at 300 mm: a whole number of chords of about that (the
    // radius drifting from one end to the middle stretches them a little).
    for (const sPLine* line : {&first_, &second_}) {
      double length = 0;
      for (const sPLineVertex* v = line->FirstVertex; v && v->Next; v = v->Next) {
        const double chord = std::hypot(v->Next->x - v->x, v->Next->y - v->y);
        EXPECT_LE(chord, 0.3 * kMetre * 1.1);
        length += chord;
      }
      EXPECT_GE(Count(*line), static_cast<int32_t>(length / (0.3 * kMetre)));
    }
  }
}

TEST_F(ArcHalvesRoundCentreTest, TheChordFollowsTheDrawingUnit) {
  junction_->HostData.DBUToDUFactorDistance = 0.001;  // millimetre drawing: 300 mm = 300 units
  const sPoint C{0, 0, 0};
  const sPoint P{10000, 0, 0};
  const sPoint Q{0, 10000, 0};
  ASSERT_TRUE(AppendArcHalvesRoundCentre(junction_.get(), &first_, nullptr, &P, &Q, &C, 0.0));
  for (const sPLineVertex* v = first_.FirstVertex; v && v->Next; v = v->Next)
    EXPECT_LE(std::hypot(v->Next->x - v->x, v->Next->y - v->y), 300.0 * 1.02);
  EXPECT_GE(Count(first_), 20);
}

TEST_F(ArcHalvesRoundCentreTest, CloseEndsAndMissingInput) {
  const sPoint C{0, 0, 0};
  const sPoint P{10, 0, 0};
  const sPoint veryClose{10.00005, 0, 0};
  const sPoint close{10.005, 0, 0};
  second_.Add(7.0, 8.0, 9.0);

  EXPECT_TRUE(AppendArcHalvesRoundCentre(junction_.get(), &first_, &second_, &P, &veryClose, &C, 0.0));
  EXPECT_EQ(Count(first_), 0);
  EXPECT_EQ(Count(second_), 1);

  EXPECT_TRUE(AppendArcHalvesRoundCentre(junction_.get(), &first_, &second_, &P, &close, &C, 0.0));
  ASSERT_EQ(Count(first_), 1);
  EXPECT_EQ(first_.LastVertex->x, 7.0);
  EXPECT_EQ(first_.LastVertex->y, 8.0);
  EXPECT_EQ(Count(second_), 1);

  // One line only: nothing is appended for a short gap.
  EXPECT_TRUE(AppendArcHalvesRoundCentre(junction_.get(), &first_, nullptr, &P, &close, &C, 0.0));
  EXPECT_TRUE(AppendArcHalvesRoundCentre(junction_.get(), nullptr, &second_, &P, &close, &C, 0.0));
  EXPECT_EQ(Count(first_), 1);
  EXPECT_EQ(Count(second_), 1);

  const sPoint Q{0, 10, 0};
  EXPECT_FALSE(AppendArcHalvesRoundCentre(junction_.get(), &first_, &second_, nullptr, &Q, &C, 0.0));
  EXPECT_FALSE(AppendArcHalvesRoundCentre(junction_.get(), &first_, &second_, &P, nullptr, &C, 0.0));
  EXPECT_FALSE(AppendArcHalvesRoundCentre(junction_.get(), &first_, &second_, &P, &Q, nullptr, 0.0));
  EXPECT_FALSE(AppendArcHalvesRoundCentre(junction_.get(), nullptr, nullptr, &P, &Q, &C, 0.0));
  EXPECT_EQ(Count(first_), 1);
  EXPECT_EQ(Count(second_), 1);
  // Without a junction: right-hand traffic and a 300 unit chord.
  EXPECT_TRUE(AppendArcHalvesRoundCentre(nullptr, nullptr, &second_, &P, &Q, &C, 0.0));
  EXPECT_NEAR(std::atan2(second_.LastVertex->y, second_.LastVertex->x), -std::numbers::pi / 4, 1e-9);
}



// The gap limits are exclusive: a gap of exactly 0.0001 is not "nothing to
// do" and one of exactly 0.01 is closed by arcs; a turning direction of
// exactly 0.0001 is taken as given.
TEST_F(ArcHalvesRoundCentreTest, GapAndTurnLimitsAreExclusive) {
  struct GapCase {
    const char* name;
    double gap;
    int32_t firstCount;  // vertices on the first line afterwards
  };
  const GapCase gaps[] = {
      {"just under 0.0001: nothing", 0.0000999, 0},
      {"exactly 0.0001: the second line's end", 0.0001, 1},
      {"just under 0.01: the second line's end", 0.0099, 1},
      {"exactly 0.01: the arc's halves", 0.01, 2},
  };
  // C off the gap so that the arcs are short: P at 225 degrees from C.
  const sPoint C{5, 5, 0};
  const sPoint P{0, 0, 0};
  for (const GapCase& c : gaps) {
    SCOPED_TRACE(c.name);
    sPLine::Drop(&first_);
    sPLine::Drop(&second_);
    second_.Add(7.0, 8.0, 9.0);
    const sPoint Q{c.gap, 0, 0};
    ASSERT_TRUE(AppendArcHalvesRoundCentre(junction_.get(), &first_, &second_, &P, &Q, &C, 0.0));
    ASSERT_EQ(Count(first_), c.firstCount);
    if (c.firstCount == 1) {
      EXPECT_EQ(first_.LastVertex->x, 7.0);
      EXPECT_EQ(first_.LastVertex->y, 8.0);
      EXPECT_EQ(Count(second_), 1);
    }
    if (c.firstCount == 2) {
      // Half the 0.0573 degree sweep clockwise from P at the mean radius
      // (7.0711 + 7.0640) / 2: (0, 0.005) to a micrometre.
      EXPECT_NEAR(first_.LastVertex->x, 0.0, 1e-5);
      EXPECT_NEAR(first_.LastVertex->y, 0.005, 1e-5);
      EXPECT_NEAR(second_.LastVertex->x, 0.0, 1e-5);
      EXPECT_NEAR(second_.LastVertex->y, 0.005, 1e-5);
    }
  }

  struct TurnCase {
    double t;
    double middleDegrees;  // P at 0, Q at 90 degrees round C, 10 m out
  };
  const TurnCase turns[] = {{0.0001, 0.0001 * 45}, {-0.0001, -0.0001 * 45}, {0.0000999, -45}};
  const sPoint C0{0, 0, 0};
  const sPoint P0{10 * kMetre, 0, 0};
  const sPoint Q0{0, 10 * kMetre, 0};
  for (const TurnCase& c : turns) {
    SCOPED_TRACE(c.t);
    sPLine::Drop(&first_);
    ASSERT_TRUE(AppendArcHalvesRoundCentre(junction_.get(), &first_, nullptr, &P0, &Q0, &C0, c.t));
    EXPECT_NEAR(std::atan2(first_.LastVertex->y, first_.LastVertex->x), c.middleDegrees * std::numbers::pi / 180,
                1e-12);
  }
}

}  // namespace

}  // namespace jtn_arc_halves_round_centre_test
}  // namespace
