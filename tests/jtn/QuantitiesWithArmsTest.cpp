// The quantities of a roundabout with arms, on outer kerbs and island kerbs
// laid by hand so that every area and length can be worked out on paper:
// four arms whose outer kerbs run round a 40 m square (each arm's kerb from
// its own corner to the next one's), and splitter and slip-lane islands of
// simple shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EntityFunctions.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "QuantitiesFixture.h"
#include "jtn/JTN_Quantities.h"

namespace {

using testing_support::ArmAt;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;

class QuantitiesWithArmsTest : public testing_support::QuantitiesTest {
 protected:
  // Four arms in table order; arm i's kerb runs from corner i by way of the
  // point `bulge` metres outside the middle of its side to corner i + 1.
  // The corners go anticlockwise, or clockwise when mirrored (y turned
  // over). Island 20 m, apron 2 m, two lanes of 4 m, no inside offset, kerb
  // offset 0.5 m: the outer kerb radius is 10 + 2 + 8 + 0.5 = 20.5 m.
  OwnedJunction Square(bool mirrored, double bulge = 0) {
    OwnedJunction j = JunctionBuilder(drawing_->Settings()).Arms({0, 90, 180, 270}).Build();
    if (!j) return j;
    m_ = CorvaldCadEntity::_1m(j.get());
    JunctionRoundabout* r = AsRoundabout(j.get());
    r->CentreIslandDiameter = 20 * m_;
    r->ApronWidth = 2 * m_;
    r->InsideLaneOffset = 0;
    r->CirculatoryLanes = 2;
    r->CirculatoryLaneWidths[0] = r->CirculatoryLaneWidths[1] = 4 * m_;
    j->CurbOffset = 0.5 * m_;
    const double sign = mirrored ? -1 : 1;
    const double corners[4][2] = {{20, -20}, {20, 20}, {-20, 20}, {-20, -20}};
    for (int32_t i = 0; i < 4; ++i) {
      const double* a = corners[i];
      const double* b = corners[(i + 1) % 4];
      // The point outside the side's middle: the middle pushed away from
      // the centre.
      const double mx = (a[0] + b[0]) / 2, my = (a[1] + b[1]) / 2;
      const double apexX = mx + bulge * mx / 20, apexY = my + bulge * my / 20;
      // The entry kerb ends beyond its first vertex (the join drops its end);
      // the next arm's exit kerb runs from its corner back to the apex.
      Line(&ArmAt(j.get(), i)->Entry.CalculatedLines.OuterCurbLine, a[0], sign * a[1], apexX, sign * apexY);
      Line(&ArmAt(j.get(), (i + 1) % 4)->Exit.CalculatedLines.OuterCurbLine, b[0], sign * b[1], apexX,
           sign * apexY);
    }
    return j;
  }
  void Line(sPLine* line, double ax, double ay, double bx, double by) const {
    sPLine::Drop(line);
    line->Add(ax * m_, ay * m_, 0.0);
    line->Add(bx * m_, by * m_, 0.0);
  }
};

TEST_F(QuantitiesWithArmsTest, TheOutlineRunsAlongTheArmsKerbsAndIsWidenedOutwardsOnEitherSideOfTheRoad) {
  // Widened by x outwards, each side moves out by x and the corners are cut
  // straight: (20 + 2x)^2 less four corner triangles of x^2 / 2.
  auto widened = [](double x) { return (40 + 2 * x) * (40 + 2 * x) - 2 * x * x; };
  struct Case {
    const char* name;
    bool mirrored;          // kerbs running clockwise
    int16_t convention;     // 2: left-hand traffic
    double offsetMetres;
    double areaSquareMetres;
  };
  const Case cases[] = {
      {"right-hand, no offset", false, 1, 0, 1600},
      {"right-hand, 1.5 m", false, 1, 1.5, widened(1.5)},
      {"right-hand, 1 m", false, 1, 1, 1762},
      // Left-hand traffic runs round the other way: the offset is turned
      // over so that it still widens the outline.
      {"left-hand, no offset", true, 2, 0, 1600},
      {"left-hand, 1.5 m", true, 2, 1.5, widened(1.5)},
      {"left-hand, 1 m", true, 2, 1, 1762},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedJunction j = Square(c.mirrored);
    ASSERT_TRUE(j);
    j->HostData.DrivingConvention = c.convention;
    EXPECT_NEAR(JunctionArea(j.get(), c.offsetMetres * m_), c.areaSquareMetres * m_ * m_, 1e-6 * m_ * m_);
  }
}

TEST_F(QuantitiesWithArmsTest, ArmsLeftOutOfTheOutlineAndAJunctionWithoutUsableArms) {
  // Each side's kerb bulges 5 m out: 1600 m^2 and four triangles of
  // 40 x 5 / 2 = 100 m^2.
  struct Case {
    const char* name;
    int32_t flags;  // given to the third arm
    double areaSquareMetres;
  };
  const Case cases[] = {
      {"every arm", 0, 2000},
      {"without entry", 0x400, 1900},
      {"flagged 0x1000", 0x1000, 1900},
      // An arm being freed or excluded takes no leaving traffic either: the
      // arm before it joins its kerb, by way of (-25, 0), to the corner of
      // the arm after it. The hexagon (20, -20) (25, 0) (20, 20) (-25, 0)
      // (-20, -20) (0, -25) has six shoelace terms of 500.
      {"being freed", 0x1, 1500},
      {"excluded", 0x2, 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedJunction j = Square(false, 5);
    ASSERT_TRUE(j);
    ArmAt(j.get(), 2)->Flags |= c.flags;
    EXPECT_NEAR(JunctionArea(j.get(), 0), c.areaSquareMetres * m_ * m_, 1e-6 * m_ * m_);
  }
  // No arm left: the circle of the outer kerb, widened by the offset.
  OwnedJunction j = Square(false, 5);
  ASSERT_TRUE(j);
  for (int32_t i = 0; i < 4; ++i) ArmAt(j.get(), i)->Flags |= 0x400;
  const double m2 = m_ * m_;
  EXPECT_NEAR(JunctionArea(j.get(), 0), kPi * 20.5 * 20.5 * m2, 1e-6 * m2);
  EXPECT_NEAR(JunctionArea(j.get(), 1.5 * m_), kPi * 22 * 22 * m2, 1e-6 * m2);
}

TEST_F(QuantitiesWithArmsTest, ArmIslandsKerbsAndTheCarriageway) {
  OwnedJunction j = Square(false);
  ASSERT_TRUE(j);
  const double m2 = m_ * m_;
  // A 3-4-5 triangle, left open: area 6, kerb 4 + 5 = 9.
  sPLine& triangle = ArmAt(j.get(), 0)->SplitterIsland.KerbLine0;
  triangle.Add(0.0, 0.0, 0.0);
  triangle.Add(4 * m_, 0.0, 0.0);
  triangle.Add(0.0, 3 * m_, 0.0);
  // A 2 x 1 rectangle of three sides: area 2, kerb 5.
  sPLine& box = ArmAt(j.get(), 1)->SplitterIsland.KerbLine1;
  box.Add(0.0, 0.0, 0.0);
  box.Add(2 * m_, 0.0, 0.0);
  box.Add(2 * m_, 1 * m_, 0.0);
  box.Add(0.0, 1 * m_, 0.0);
  // A half circle of radius 1 m on its diameter: area pi / 2, kerb pi.
  sPLine& half = ArmAt(j.get(), 2)->Entry.CalculatedLines.SlipLaneIslandCurbLine;
  half.Add(0.0, 0.0, 0.0, 1.0);
  half.Add(2 * m_, 0.0, 0.0);
  // A straight kerb encloses nothing: area 0, kerb 7.
  sPLine& straight = ArmAt(j.get(), 3)->Exit.CalculatedLines.SlipLaneIslandCurbLine;
  straight.Add(0.0, 0.0, 0.0);
  straight.Add(7 * m_, 0.0, 0.0);

  ASSERT_EQ(CalculateJunctionQuantities(j.get()), 1);
  EXPECT_NEAR(Q(kQuantityArmIslandArea), (6 + 2 + kPi / 2) * m2, 1e-6 * m2);
  EXPECT_NEAR(Q(kQuantityArmIslandKerb), (9 + 5 + kPi + 7) * m_, 1e-6 * m_);
  EXPECT_EQ(Q(kQuantityArmOffsideArea), 0);
  EXPECT_EQ(Q(kQuantityArmOffsideKerb), 0);
  // The nearside kerb is the arms' outer kerbs: four sides of 40 m.
  EXPECT_NEAR(Q(kQuantityNearsideKerb), 160 * m_, 1e-6 * m_);
  EXPECT_NEAR(Q(kQuantityTotalArea), 1600 * m2, 1e-6 * m2);
  // Widened by 1.5 m: 43^2 less four corner triangles of 1.5^2 / 2.
  EXPECT_NEAR(Q(kQuantityExtendedTotalArea), (43 * 43 - 4.5) * m2, 1e-6 * m2);
  // The island 10 m, the apron out to 12 m.
  EXPECT_NEAR(Q(kQuantityIslandArea), kPi * 100 * m2, 1e-6 * m2);
  EXPECT_NEAR(Q(kQuantityApronArea), kPi * (144 - 100) * m2, 1e-6 * m2);
  // What is left of the outline once the islands and the apron's circle
  // are taken out.
  EXPECT_NEAR(Q(kQuantityCarriagewayArea), (1600 - (6 + 2 + kPi / 2) - kPi * 144) * m2, 1e-6 * m2);
}

TEST_F(QuantitiesWithArmsTest, TheJunctionKindListsTheQuantitiesOfTheListedRoundabout) {
  DwgExternalEntityFunctions* kind = FindExternalFuncFromID(904);
  ASSERT_NE(kind, nullptr);
  OwnedJunction j = Square(false, 5);
  ASSERT_TRUE(j);
  ASSERT_EQ(CallEntityHandler<ListHandlerFn>(kind->ListFunc, j.get()), 1);
  // Every row, without costs: no rate is set.
  ASSERT_EQ(Printed().size(), static_cast<size_t>(kQuantityRows));
  auto value = [](const std::u16string& line, const std::u16string& name) {
    EXPECT_EQ(line.rfind(name + u" = ", 0), 0u) << std::string(line.begin(), line.end());
    const std::u16string number = line.substr(name.size() + 3);
    return std::stod(std::string(number.begin(), number.end()));
  };
  const double m2 = m_ * m_;
  EXPECT_NEAR(value(Printed()[0], u"Area of Roundel Island"), kPi * 100 * m2, 0.001 + 1e-9 * m2);
  EXPECT_NEAR(value(Printed()[9], u"Length of Nearside Curbs"), 8 * std::sqrt(20.0 * 20.0 + 5.0 * 5.0) * m_,
              0.001 + 1e-9 * m_);
  EXPECT_NEAR(value(Printed()[10], u"Total Area"), 2000 * m2, 0.001 + 1e-9 * m2);
  for (const std::u16string& line : Printed()) EXPECT_EQ(line.find(u"cost"), std::u16string::npos);
}

}  // namespace
