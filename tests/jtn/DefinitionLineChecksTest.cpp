#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "EngineFixture.h"
#include "jtn/selftest/JTN_DefinitionLineChecks.h"
#include "lib_dwg.h"
#include "tests/dwg/GeometryTestSupport.h"

using testing_support::EngineTest;

namespace {

using Vertex = geometry_test::V;
using Line = geometry_test::Poly;

class DefinitionLineChecksTest : public EngineTest {};

// Lines in drawing units of one per metre (a millimetre is 0.001), each with
// what the checks must find.
TEST_F(DefinitionLineChecksTest, EachLineIsFoundCoincidentOrBrokenAsItIs) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* Name;
    std::vector<Vertex> Vertices;
    bool Coincident;
    bool Broken;
  };
  const Case cases[] = {
      {"no line: a side without one", {}, false, false},
      {"a lone point", {{0, 0, 0}}, false, true},
      {"a straight run", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, false, false},
      {"a bend short of a right angle", {{0, 0, 0}, {10, 0, 0}, {10 + 1.7, 10, 0}}, false, false},
      {"a bend past a right angle turns back", {{0, 0, 0}, {10, 0, 0}, {10 - 1.8, -10, 0}}, false, true},
      {"a hairpin", {{0, 0, 0}, {10, 0, 0}, {0, 0.5, 0}}, false, true},
      // A half circle leaves (0, 0) heading down and arrives at (2, 0)
      // heading up: going on up is smooth, going down turns back, although
      // both chords meet at a right angle.
      {"a half circle and on along its end", {{0, 0, 1}, {2, 0, 0}, {2, 1, 0}}, false, false},
      {"a half circle and back against its end", {{0, 0, 1}, {2, 0, 0}, {2, -1, 0}}, false, true},
      {"a clockwise half circle and on", {{0, 0, -1}, {2, 0, 0}, {2, -1, 0}}, false, false},
      // A tenth of a millimetre is the least distance between two points.
      {"points 0.05 mm apart", {{0, 0, 0}, {5, 0, 0}, {5.00005, 0, 0}, {10, 0, 0}}, true, false},
      {"points 0.2 mm apart", {{0, 0, 0}, {5, 0, 0}, {5.0002, 0, 0}, {10, 0, 0}}, false, false},
      // A repeated point has no direction of its own: the run goes on
      // unbroken past it, and a turn back after it still counts.
      {"a repeated point on a straight", {{10, 0, 0}, {5, 0, 0}, {5, 0, 0}, {0, 0, 0}}, true, false},
      {"a repeated point before a hairpin", {{0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {0, 0.5, 0}}, true, true},
      {"a point that is not a number", {{0, 0, 0}, {nan, 0, 0}, {10, 0, 0}}, false, true},
      {"a bulge that is not a number", {{0, 0, nan}, {10, 0, 0}}, false, true},
  };
  for (const Case& c : cases) {
    const Line line(c.Vertices);
    const DefinitionLineFaults faults = CheckDefinitionLine(line, 0.001);
    EXPECT_EQ(faults.CoincidentPoints, c.Coincident) << c.Name;
    EXPECT_EQ(faults.Broken, c.Broken) << c.Name;
  }
}

// The least distance follows the drawing's millimetre.
TEST_F(DefinitionLineChecksTest, CoincidenceIsMeasuredInTheDrawingsMillimetres) {
  const Line line({{0, 0, 0}, {5000, 0, 0}, {5000.05, 0, 0}, {10000, 0, 0}});
  const DefinitionLineFaults inMillimetres = CheckDefinitionLine(line, 1.0);
  const DefinitionLineFaults inMetres = CheckDefinitionLine(line, 0.001);
  EXPECT_TRUE(inMillimetres.CoincidentPoints);
  EXPECT_FALSE(inMetres.CoincidentPoints);
}

}  // namespace
