// The construction quantities of a roundabout and their listing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "QuantitiesFixture.h"
#include "jtn/JTN_Quantities.h"

namespace {

using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;

// Checks the measured areas and kerb lengths of a roundabout, their printed listing and the lookup
// of single values. Make builds a roundabout of known size and stores the drawing units per metre
// in m_, so expected values can be worked out in metres and then scaled. Results are read from a
// table that holds one junction at a time: a calculation has to come before the values are read,
// and a later one replaces them.
class JunctionQuantitiesTest : public testing_support::QuantitiesTest {
 protected:
  // A roundabout without arms: island d metres, apron a metres, one 5 m
  // lane, kerb offset 0.5 m.
  OwnedJunction Make(double d, double a) {
    OwnedJunction junction = JunctionBuilder(drawing_->Settings()).Arms({}).Build();
    // Has to be set before the sizes below, which are all multiples of it.
    m_ = CorvaldCadEntity::_1m(junction.get());
    JunctionRoundabout* r = AsRoundabout(junction.get());
    r->CentreIslandDiameter = d * m_;
    r->ApronWidth = a * m_;
    r->InsideLaneOffset = 0;
    r->CirculatoryLanes = 1;
    r->CirculatoryLaneWidths[0] = 5 * m_;
    junction->CurbOffset = 0.5 * m_;
    return junction;
  }
};

TEST_F(JunctionQuantitiesTest, IslandAndApron) {
  const struct {
    const char* name;
    double apronMetres;
    bool apron;
  } cases[] = {
      {"no apron", 0, false},
      {"an apron of 1 mm counts as none", 0.001, false},
      {"an apron of 2 m", 2, true},
  };
  for (const auto& c : cases) {
    // Make also sets m_, so the square-metre factor is worked out only after it.
    OwnedJunction junction = Make(20, c.apronMetres);
    ASSERT_EQ(CalculateJunctionQuantities(junction.get()), 1) << c.name;
    const double m2 = m_ * m_;
    // A diameter of 20 m gives a radius of 10 m, so the area is pi * 100 and the kerb 2 * pi * 10.
    EXPECT_NEAR(Q(kQuantityIslandArea), kPi * 100 * m2, 1e-9 * m2) << c.name;
    EXPECT_NEAR(Q(kQuantityIslandKerb), 2 * kPi * 10 * m_, 1e-9 * m_) << c.name;
    if (c.apron) {
      // The apron is a ring from radius 10 to 10 + 2 = 12 m, hence 144 - 100; its kerb runs along
      // the outer edge.
      EXPECT_NEAR(Q(kQuantityApronArea), kPi * (144 - 100) * m2, 1e-9 * m2) << c.name;
      EXPECT_NEAR(Q(kQuantityApronKerb), 2 * kPi * 12 * m_, 1e-9 * m_) << c.name;
    } else {
      EXPECT_EQ(Q(kQuantityApronArea), 0) << c.name;
      EXPECT_EQ(Q(kQuantityApronKerb), 0) << c.name;
    }
  }
}

TEST_F(JunctionQuantitiesTest, ARoundaboutWithoutUsableArmsIsMeasuredByItsOuterKerb) {
  OwnedJunction junction = Make(20, 2);
  ASSERT_EQ(CalculateJunctionQuantities(junction.get()), 1);
  const double R = JunctionRoundabout::OutsideETWRadius(junction.get()) + junction->CurbOffset;
  // Island radius 10, apron 2, lane 5 and kerb offset 0.5 add up to 17.5 m.
  EXPECT_NEAR(R, (12 + 5 + 0.5) * m_, 1e-9 * m_);
  const double m2 = m_ * m_;
  EXPECT_NEAR(Q(kQuantityTotalArea), kPi * R * R, 1e-6 * m2);
  // The extended area reaches 1.5 m beyond the kerb, so its radius is 19 m.
  EXPECT_NEAR(Q(kQuantityExtendedTotalArea), kPi * (R + 1.5 * m_) * (R + 1.5 * m_), 1e-6 * m2);
  EXPECT_NEAR(Q(kQuantityNearsideKerb), 2 * kPi * R, 1e-9 * m_);
  // The carriageway is what the island and apron leave over: in units of pi, 306.25 - 100 - 44 =
  // 162.25 square metres.
  EXPECT_NEAR(Q(kQuantityCarriagewayArea),
              Q(kQuantityTotalArea) - Q(kQuantityIslandArea) - Q(kQuantityApronArea), 1e-6 * m2);
  EXPECT_EQ(Q(kQuantityArmIslandArea), 0);
  EXPECT_EQ(Q(kQuantityElevationChange), 0);
  // Only roundabouts are measured.
  EXPECT_EQ(CalculateJunctionQuantities(nullptr), -1);
  OwnedJunction crossing = JunctionBuilder(drawing_->Settings(), kJunctionKindIntersection).Arms({}).Build();
  EXPECT_EQ(CalculateJunctionQuantities(crossing.get()), -1);
  // An area has no error code: another kind of junction simply measures 0.
  EXPECT_EQ(JunctionArea(crossing.get(), 0), 0);
}

TEST_F(JunctionQuantitiesTest, TheListingMeasuresTheListedRoundaboutAndPrintsNoCostWithoutRates) {
  OwnedJunction listed = Make(20, 0);
  OwnedJunction other = Make(40, 0);
  ASSERT_EQ(CalculateJunctionQuantities(listed.get()), 1);
  ASSERT_EQ(CalculateJunctionQuantities(other.get()), 1);  // the table now holds the other one
  Printed().clear();
  ASSERT_EQ(PrintQuantities(listed.get()), 1);
  // One line for each row and no more, so no total is added when there are no rates.
  ASSERT_EQ(Printed().size(), static_cast<size_t>(kQuantityRows));
  char expected[64];
  // The listed island has radius 10, so pi * 100 is expected; the other one's pi * 400 would show
  // that the old table was printed without measuring again.
  std::snprintf(expected, sizeof expected, " = %.3f", kPi * 100 * m_ * m_);
  const std::u16string island = u"Area of Roundel Island" + std::u16string(expected, expected + std::strlen(expected));
  EXPECT_EQ(Printed()[0], island);
  for (const std::u16string& line : Printed()) {
    EXPECT_EQ(line.find(u"estimated cost"), std::u16string::npos);
    EXPECT_EQ(line.find(u"Total estimated cost"), std::u16string::npos);
  }
  // rfind from position 0 can only match at the start, which makes this a prefix test.
  EXPECT_EQ(Printed()[12].rfind(u"Average Change in Elevation = ", 0), 0u);
  EXPECT_EQ(PrintQuantities(nullptr), -1);
  // Reporting accepts a missing junction and answers 1, unlike PrintQuantities, which refuses it.
  EXPECT_EQ(ReportJunctionQuantities(nullptr), 1);
}

TEST_F(JunctionQuantitiesTest, AnIdOutsideTheTable) {
  OwnedJunction junction = Make(20, 0);
  ASSERT_EQ(CalculateJunctionQuantities(junction.get()), 1);
  for (int32_t kind : {kQuantityValue, kQuantityValueToo, kQuantityRate, kQuantityCost, 7})
    EXPECT_EQ(GetJunctionQuantityValue(junction.get(), 999, kind), 0) << kind;
  EXPECT_EQ(GetJunctionQuantityValue(junction.get(), kQuantityIslandArea, 7), 0);
  // No rates are set in this test, so a known quantity has a rate of 0.
  EXPECT_EQ(GetJunctionQuantityValue(junction.get(), kQuantityIslandArea, kQuantityRate), 0);
  char16_t name[32];
  // An unknown id is written out as its digits.
  EXPECT_EQ(std::u16string(GetQuantityName(999, name, 32)), u"999");
  EXPECT_EQ(std::u16string(GetQuantityName(kQuantityNearsideKerb, name, 32)), u"Length of Nearside Curbs");
  // The size includes the terminator, so 7 leaves room for the six letters of "Length".
  EXPECT_EQ(std::u16string(GetQuantityName(kQuantityNearsideKerb, name, 7)), u"Length");
  // Without a buffer the result is an empty string and not null, so it can still be turned into a
  // string.
  EXPECT_EQ(std::u16string(GetQuantityName(999, nullptr, 32)), u"");
  EXPECT_EQ(GetQuantityDimension(999), 0);
  EXPECT_EQ(GetQuantityDimension(kQuantityTotalArea), 2);
  EXPECT_EQ(GetQuantityDimension(kQuantityIslandKerb), 1);
  EXPECT_EQ(GetQuantityDimension(kQuantityElevationChange), 3);
}

}  // namespace
