/*
 * Builds polylines from short (x, y, bulge) lists and compares points and polylines with a
 * tolerance, printing the actual coordinates on a mismatch. A Poly fills its sPLine base through
 * Add and calls Drop when it goes out of scope, so a test needs no cleanup of its own. The
 * comparisons return a gtest AssertionResult, which is meant to sit inside EXPECT_TRUE or
 * ASSERT_TRUE.
 */
#pragma once
// Small fixtures for the geometry tests: polylines that drop themselves and
// point comparisons with a tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <sstream>
#include <vector>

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
  // From a case table's vertices.
  explicit Poly(const std::vector<V>& vertices) {
    // This constructor leaves Closed untouched; a test that needs a closed polyline sets the flag
    // itself.
    for (const V& v : vertices) Add(v.x, v.y, 0.0, v.bulge);
  }
  // The destructor drops the vertices, so a copy sharing them would drop them a second time.
  Poly(const Poly&) = delete;
  ~Poly() { Drop(); }
  sPLineVertex* At(int32_t index) const { return GetVertex(index); }
};

inline sPoint P(double x, double y, double z = 0.0) { return sPoint{x, y, z}; }

inline ::testing::AssertionResult Near(const sPoint& got, const sPoint& expected, double tolerance = 1e-9) {
  // The tolerance applies to each axis separately, not to the distance between the points.
  if (std::fabs(got.x - expected.x) <= tolerance && std::fabs(got.y - expected.y) <= tolerance &&
      std::fabs(got.z - expected.z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << ") expected ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// The vertices of a polyline as (x, y, bulge).
inline std::vector<V> PolylineVertices(const sPLine& p) {
  std::vector<V> out;
  for (const sPLineVertex* v = p.FirstVertex; v; v = v->Next) out.push_back({v->x, v->y, v->Bulge});
  return out;
}

// The polyline holds exactly these vertices (x, y and bulge within the tolerance).
inline ::testing::AssertionResult SamePolyline(const sPLine& p, const std::vector<V>& expected,
                                               double tolerance = 1e-9) {
  const std::vector<V> got = PolylineVertices(p);
  std::ostringstream text;
  for (const V& v : got) text << " (" << v.x << ", " << v.y << ", " << v.bulge << ")";
  // Equal sizes must be settled first, because the loop below indexes both lists together.
  if (got.size() != expected.size()) return ::testing::AssertionFailure() << "got" << text.str();
  for (size_t i = 0; i < got.size(); ++i)
    if (std::fabs(got[i].x - expected[i].x) > tolerance || std::fabs(got[i].y - expected[i].y) > tolerance ||
        std::fabs(got[i].bulge - expected[i].bulge) > tolerance)
      return ::testing::AssertionFailure() << "got" << text.str();
  return ::testing::AssertionSuccess();
}

}  // namespace geometry_test
