// The design speed of a radius, iterated on the side friction, at values
// worked by hand; and the warning of an end point that lies beyond an exit
// arm's blend point: once per exit arm, at that arm's blend point, naming
// the entry arm whose path could not end there.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DrawingTest.h"
#include "EngineFixture.h"
#include "PathBuilder.h"
#include "RoundaboutSteps.h"
#include "Slots.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_FastestPaths.h"
#include "lib_geom.h"

namespace {

using roundabout_steps::CountWarnings;
using roundabout_steps::RunStepsToYieldLines;
using testing_support::DrawingTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr double kKmh = 1000000.0 / 3.6;  // micrometres per second in 1 km/h

// V = sqrt(127 R (e + f)) km/h with f = 7 / (V + 6.5) + 0.08 (0.15 above
// 100 km/h), from f = 0.5 until f changes by less than 0.01:
// - 20 m, e = 0: V 35.637, f 0.246125; V 25.003, f 0.302200; V 27.705,
//   f 0.284646; V 26.889, f 0.289652 (change 0.0050): V = sqrt(2540 f) =
//   27.124 km/h.
// - 20 m, e = 0.05: V 37.376, f 0.239539; 27.119, 0.288217; 29.310,
//   0.275477; 28.753, 0.278567 (change 0.0031): sqrt(2540 (0.05 + f)) =
//   28.889 km/h.
// - 200 m: V 112.69 > 100, f 0.15; V 61.725, f 0.182601; V 68.103,
//   f 0.173829 (change 0.0088): sqrt(25400 f) = 66.447 km/h.
// - 3000 m: V 436.46, f 0.15; V 239.06, f 0.15 (no change): 239.06 km/h.
TEST(FastestPathDesignSpeed, TheFrictionIsIteratedUntilItSettles) {
  const struct {
    const char* name;
    double radius, e, f;
  } cases[] = {
      {"20 m", 20, 0, 0.28965188627601257},
      {"20 m with superelevation", 20, 0.05, 0.27856705448429986},
      {"200 m", 200, 0, 0.17382948361489564},
      {"3000 m: friction held at 0.15", 3000, 0, 0.15},
  };
  for (const auto& c : cases) {
    const double expected = std::sqrt(127 * c.radius * (c.e + c.f));
    EXPECT_NEAR(DesignSpeedFromRadius(c.radius, c.e) / kKmh, expected, 1e-6) << c.name;
  }
  EXPECT_NEAR(DesignSpeedFromRadius(20, 0) / kKmh, 27.12408, 1e-5);
  EXPECT_NEAR(DesignSpeedFromRadius(20, 0.05) / kKmh, 28.88876, 1e-5);
  EXPECT_NEAR(DesignSpeedFromRadius(200, 0) / kKmh, 66.44749, 1e-5);
  EXPECT_NEAR(DesignSpeedFromRadius(3000, 0) / kKmh, std::sqrt(127 * 3000 * 0.15), 1e-6);
}

class FastestPathEndWarningTest : public DrawingTest {};

// Every exit's point lies nearer its arm's end than the end distance asks:
// entry 0 tries exits 1 and 2 and warns at each, entry 1 then warns at
// exit 0; exit 2, already warned, is not warned again. No path is made.
TEST_F(FastestPathEndWarningTest, AnEndBeyondTheExitWarnsOncePerExitArmNamingTheEntry) {
  OwnedJunction junction = JunctionBuilder(drawing_->Settings()).Calculable().Arms({0, 120, 240}).Build();
  ASSERT_TRUE(junction);
  auto standard = roundabout_steps::AttachBlankStandard(junction.get());
  const int32_t n = RunStepsToYieldLines(junction.get());
  ASSERT_EQ(n, 3);
  const char16_t* names[] = {u"North Street", u"Quay Lane", u"Bridge Road"};
  double along = 0;
  for (int32_t i = 0; i < n; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    CopyTosChar("FastestPathEndWarningTest", __LINE__, &arm->Name, names[i]);
    double d = 0;
    ASSERT_EQ(MinDistanceTosPLine(&arm->AdjustedAlignment, &arm->Exit.IntersectPoints.PointA, nullptr, nullptr,
                                  nullptr, &d, nullptr),
              1);
    along = std::max(along, d);
  }
  junction->FastestLine.StartDistanceFromIntersect = 0;
  junction->FastestLine.EndDistanceFromIntersect = along + CorvaldCadEntity::_1m(junction.get());
  EXPECT_EQ(CalculateFastestPaths(junction.get(), n), 1);
  EXPECT_EQ(CountWarnings(junction.get(), kTestFastestLineStart), 0);
  ASSERT_EQ(CountWarnings(junction.get(), kTestFastestLineEnd), 3);
  const struct {
    int32_t at, named;
  } expected[] = {{1, 0}, {2, 0}, {0, 1}};
  int32_t k = 0;
  for (const void* item = junction->Warnings.Head; item; item = HeaderOf(item)->Next) {
    const auto* warning = static_cast<const WarningSymbol*>(item);
    if (warning->TestID != kTestFastestLineEnd) continue;
    ASSERT_LT(k, 3);
    const JunctionArm* at = junction->ArmTable[expected[k].at].Arm;
    EXPECT_EQ(warning->CustomID1, 0) << k;
    EXPECT_EQ(warning->Location.x, at->BlendPoint.x) << k;
    EXPECT_EQ(warning->Location.y, at->BlendPoint.y) << k;
    EXPECT_EQ(warning->DisplayLocation.x, at->BlendPoint.x) << k;
    EXPECT_EQ(warning->DisplayLocation.y, at->BlendPoint.y) << k;
    EXPECT_EQ(sCharString(warning->EntityName), std::u16string(names[expected[k].named])) << k;
    ++k;
  }
  for (int32_t i = 0; i < n; ++i)
    for (const JunctionArmFastestLineMinRadius& record : junction->ArmTable[i].Arm->FastestLines)
      EXPECT_FALSE(sPLine::IsALine(&record.Path)) << i;
}

}  // namespace
