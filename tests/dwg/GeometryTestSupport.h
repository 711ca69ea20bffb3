#pragma once
// Small fixtures for the geometry tests: polylines that drop themselves and
// point comparisons with a tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>

#include "lib_dwg.h"

namespace geometry_test {

constexpr double pi = std::numbers::pi;

struct V {
  double x, y, bulge;
};

struct Poly : sPLine {
  Poly() = default;
  Poly(std::initializer_list<V> vertices, bool closed = false) {
    for (const V& v : vertices) Add(v.x, v.y, 0.0, v.bulge);
    Closed = closed ? 1 : 0;
  }
  Poly(const Poly&) = delete;
  ~Poly() { Drop(); }
  sPLineVertex* At(int32_t index) const { return GetVertex(index); }
};

inline sPoint P(double x, double y, double z = 0.0) { return sPoint{x, y, z}; }

inline ::testing::AssertionResult Near(const sPoint& got, const sPoint& expected, double tolerance = 1e-9) {
  if (std::fabs(got.x - expected.x) <= tolerance && std::fabs(got.y - expected.y) <= tolerance &&
      std::fabs(got.z - expected.z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << ") expected ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

}  // namespace geometry_test
