// The outer swept radius of the design vehicle from its inner radius, by
// hand for a rigid vehicle, an articulated one and one with a drawbar
// trailer: 2.5 m wide (e = 1.25), wheelbase 5 m and front overhang 1.2 m
// (b = 6.2), inner radius 8 m.
#include <gtest/gtest.h>

#include <cmath>

#include "jtn/JTN_CalcHelpers.h"

namespace {

TEST(DesignVehicleSweptRadius, TheOuterRadiusFromTheInnerByHand) {
  const struct {
    const char* name;
    double trailer, kingpin, drawbar;
    double outer;
  } cases[] = {
      // d = e + Ri = 9.25; Ro = sqrt(10.5^2 + 6.2^2).
      {"rigid", 0, 0, 0, 12.193850909372314},
      // g = sqrt(7.7^2 + 9.25^2), d = sqrt(g^2 - 0.5^2); Ro = sqrt((e + d)^2 + b^2).
      {"articulated", 7.7, 0.5, 0, 14.6515424070578},
      // g = sqrt(3^2 + 5^2 + 9.25^2) = 10.934463, d = g.
      {"drawbar trailer", 5.0, 0, 3.0, 13.671179892781248},
  };
  for (const auto& c : cases) {
    JunctionDesignVehicle vehicle{};
    vehicle.OverallWidth = 2.5;
    vehicle.FrontOverhang = 1.2;
    vehicle.TractorWheelbase = 5.0;
    vehicle.TrailerWheelbase = c.trailer;
    vehicle.KingpinOffset = c.kingpin;
    vehicle.DrawbarLength = c.drawbar;
    double outer = 0, inner = 8.0;
    ASSERT_EQ(CalcDesignVehicleSweptRadius(&vehicle, &outer, &inner, 0), 1) << c.name;
    EXPECT_NEAR(outer, c.outer, 1e-9) << c.name;
  }
}

// Outer to inner: a drawbar at least as long as h leaves Ri = h - e and
// answers -1; a trailer wheelbase not below h answers -1.
TEST(DesignVehicleSweptRadius, TheInnerRadiusFailsWhereTheTrailerCannotFollow) {
  JunctionDesignVehicle vehicle{};
  vehicle.OverallWidth = 2.5;
  vehicle.FrontOverhang = 1.2;
  vehicle.TractorWheelbase = 5.0;
  // Ro = sqrt(11.25^2 + b^2): t = sqrt(Ro^2 - b^2) - e = 10, h = 10 without a kingpin offset.
  double outer = std::sqrt(11.25 * 11.25 + 6.2 * 6.2), inner = 0;
  vehicle.DrawbarLength = 12;  // not below h = 10
  EXPECT_EQ(CalcDesignVehicleSweptRadius(&vehicle, &outer, &inner, 1), -1);
  EXPECT_NEAR(inner, 10 - 1.25, 1e-9);
  vehicle.DrawbarLength = 0;
  vehicle.TrailerWheelbase = 10;  // not below h = 10
  inner = 0;
  EXPECT_EQ(CalcDesignVehicleSweptRadius(&vehicle, &outer, &inner, 1), -1);
  vehicle.TrailerWheelbase = 6;  // Ri = sqrt(100 - 36) - e = 6.75
  EXPECT_EQ(CalcDesignVehicleSweptRadius(&vehicle, &outer, &inner, 1), 1);
  EXPECT_NEAR(inner, 6.75, 1e-9);
}

}  // namespace
