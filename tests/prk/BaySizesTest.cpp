// Bay sizes: the record of a combination where it gives a value, the
// defaults of the vehicle class and service type otherwise, and the depth
// square to the row derived from width, length and angle.
#include <gtest/gtest.h>

#include <cmath>

#include "ParkingTestSupport.h"
#include "prk/PRK_BaySizes.h"

namespace {

using parking_test::DrawingTest;

class BaySizesTest : public DrawingTest {};

TEST_F(BaySizesTest, SizesComeFromTheRecordTheDefaultsOrTheAngle) {
  ParkingLayoutStandard* s = PoolStandard();
  ASSERT_NE(s, nullptr);
  ParkingLayoutStandardValidAngle* angle = s->DefaultAngle;
  ParkingLayoutStandardBaySize* size = NewParkingLayoutStandardBaySize(s, nullptr);
  size->ServiceType = s->DefaultServiceType;
  size->VehicleClass = s->DefaultVehicleClass;
  size->Angle = angle;

  struct Case {
    const char* name;
    int32_t degrees;  // thousandths
    int32_t depth;    // of the record, 0 not given
    int32_t length;
    double width, length_, depth_;
    int32_t widthSource, lengthSource, depthSource;
  };
  const Case cases[] = {
      {"square, defaults only", 90000, 0, 0, 2.4, 4.8, 4.8, 1, 1, 2},
      {"45 degrees", 45000, 0, 0, 2.4, 4.8, 5.0912, 1, 1, 2},
      {"45 degrees, depth given", 45000, 5000000, 0, 2.4, 4.6711, 5.0, 1, 2, 0},
      {"45 degrees, depth and length given", 45000, 5500000, 5000000, 2.7782, 5.0, 5.5, 2, 0, 0},
      {"square, depth given", 90000, 5000000, 0, 2.4, 5.0, 5.0, 1, 2, 0},
      // At 60 degrees sine and cosine differ: the depth 0.5 x 2.4 + 0.866 x
      // 4.8; the length (5.0 - 0.5 x 2.4) / 0.866; the width (5.5 - 0.866 x
      // 5.0) / 0.5.
      {"60 degrees", 60000, 0, 0, 2.4, 4.8, 5.356922, 1, 1, 2},
      {"60 degrees, depth given", 60000, 5000000, 0, 2.4, 4.387862, 5.0, 1, 2, 0},
      {"60 degrees, depth and length given", 60000, 5500000, 5000000, 2.339746, 5.0, 5.5, 2, 0, 0},
      {"parallel", 0, 0, 0, 4.8, 2.4, 2.4, 1, 1, 2},
      // Parallel bays with a depth: the length (the vehicle's width) comes
      // from the depth.
      {"parallel, depth given", 0, 3000000, 0, 4.8, 3.0, 3.0, 1, 2, 0},
      // A square bay whose length is given takes its depth from that length,
      // whatever depth the record gives.
      {"square, depth and length given", 90000, 6000000, 5000000, 2.4, 5.0, 5.0, 1, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    angle->Angle = c.degrees;
    size->BayDepth = c.depth;
    size->BayLength = c.length;
    BaySizeData data{};
    ASSERT_EQ(GetBaySizeData(s, s->DefaultServiceType, s->DefaultVehicleClass, angle, 1e-6, 1e-6, &data), 1);
    EXPECT_EQ(data.BaySize, size);
    EXPECT_NEAR(data.Width, c.width, 5e-5);
    EXPECT_NEAR(data.Length, c.length_, 5e-5);
    EXPECT_NEAR(data.Depth, c.depth_, 5e-5);
    EXPECT_EQ(data.WidthSource, c.widthSource);
    EXPECT_EQ(data.LengthSource, c.lengthSource);
    EXPECT_EQ(data.DepthSource, c.depthSource);
    EXPECT_NEAR(data.AisleWidthOneWay, 5.0, 1e-9);
    EXPECT_NEAR(data.AisleWidthTwoWay, 6.0, 1e-9);
    EXPECT_EQ(data.AisleWidthOneWaySource, 1);
  }

  // A record's aisle widths win over the service type's.
  angle->Angle = 90000;
  size->AisleWidthTwoWay = 7000000;
  BaySizeData data{};
  ASSERT_EQ(GetBaySizeData(s, s->DefaultServiceType, s->DefaultVehicleClass, angle, 1e-6, 1e-6, &data), 1);
  EXPECT_NEAR(data.AisleWidthTwoWay, 7.0, 1e-9);
  EXPECT_EQ(data.AisleWidthTwoWaySource, 0);
  EXPECT_EQ(data.AisleWidthOneWaySource, 1);
}

// Widths, depths and aisles scale by the width factor, lengths by the
// length factor: 45 degrees on the defaults (2.4 m by 4.8 m).
TEST_F(BaySizesTest, WidthsAndLengthsTakeTheirOwnFactors) {
  ParkingLayoutStandard* s = PoolStandard();
  s->DefaultAngle->Angle = 45000;
  BaySizeData data{};
  ASSERT_EQ(GetBaySizeData(s, s->DefaultServiceType, s->DefaultVehicleClass, s->DefaultAngle, 2e-6, 1e-6, &data), 1);
  EXPECT_NEAR(data.Width, 4.8, 1e-9);
  EXPECT_NEAR(data.Length, 4.8, 1e-9);
  EXPECT_NEAR(data.Depth, 2 * (2.4 + 4.8) * std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(data.AisleWidthOneWay, 10.0, 1e-9);
  EXPECT_NEAR(data.AisleWidthTwoWay, 12.0, 1e-9);
}

TEST_F(BaySizesTest, AMissingInputGivesNoSizes) {
  ParkingLayoutStandard* s = PoolStandard();
  BaySizeData data{};
  data.Width = 99;
  EXPECT_EQ(GetBaySizeData(s, s->DefaultServiceType, nullptr, s->DefaultAngle, 1e-6, 1e-6, &data), -1);
  EXPECT_EQ(data.Width, 0);
  EXPECT_EQ(data.Length, 0);
  EXPECT_EQ(data.Depth, 0);
  EXPECT_EQ(data.Standard, s);
  EXPECT_EQ(data.VehicleClass, nullptr);
  EXPECT_EQ(GetBaySizeDefaultData(s, nullptr, s->DefaultVehicleClass, s->DefaultAngle, 1, 1, &data), -1);
}

TEST_F(BaySizesTest, TheDefaultDataShowWhatTheDefaultsWouldGive) {
  ParkingLayoutStandard* s = PoolStandard();
  ParkingLayoutStandardValidAngle* angle = s->DefaultAngle;
  angle->Angle = 45000;
  ParkingLayoutStandardBaySize* size = NewParkingLayoutStandardBaySize(s, nullptr);
  size->ServiceType = s->DefaultServiceType;
  size->VehicleClass = s->DefaultVehicleClass;
  size->Angle = angle;
  size->BayWidth = 2500000;
  size->BayDepth = 5000000;
  BaySizeData data{};
  ASSERT_EQ(GetBaySizeDefaultData(s, s->DefaultServiceType, s->DefaultVehicleClass, angle, 1e-6, 1e-6, &data), 1);
  EXPECT_NEAR(data.Width, 2.4, 1e-9);  // the vehicle class's
  EXPECT_EQ(data.WidthSource, 1);
  // The length that the record's depth gives with its width.
  EXPECT_NEAR(data.Length, (5.0 - 2.5 * std::sqrt(0.5)) / std::sqrt(0.5), 1e-9);
  EXPECT_EQ(data.LengthSource, 2);
  // The depth of the record's width and the default length.
  EXPECT_NEAR(data.Depth, (2.5 + 4.8) * std::sqrt(0.5), 1e-9);
  EXPECT_EQ(data.DepthSource, 2);
}

}  // namespace
