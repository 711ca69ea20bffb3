// The feature switches of the process: a word of flag bits that every
// deliverable reads through the function table.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "Slots.h"
#include "clay/CLAY_Main.h"

namespace {

using FeaturesTest = testing_support::EngineTest;

// The engine starts with no feature on; switching features on keeps those
// already on; a reset switches every one off.
TEST_F(FeaturesTest, FeaturesAddUpUntilTheyAreReset) {
  EXPECT_EQ(FeaturesEnabled(), 0);
  const struct {
    int32_t Enable;
    int32_t Enabled;
  } steps[] = {{0x5, 0x5}, {0x2, 0x7}, {0x4, 0x7}, {0, 0x7}, {0x100, 0x107}};
  for (const auto& step : steps) {
    EXPECT_EQ(EnableFeatures(step.Enable), 1);
    EXPECT_EQ(FeaturesEnabled(), step.Enabled) << step.Enable;
  }
  EXPECT_EQ(ResetFeatures(), 1);
  EXPECT_EQ(FeaturesEnabled(), 0);
}

// A start zeroes the record, so features switched on before a shut-down
// are off after the next start.
TEST_F(FeaturesTest, ANewStartBeginsWithNoFeature) {
  ASSERT_EQ(EnableFeatures(0x3), 1);
  ShutDown();
  EXPECT_EQ(FeaturesEnabled(), 0);  // no record: nothing is on
  EXPECT_EQ(EnableFeatures(0x3), 1);
  ASSERT_EQ(testing_support::StartTestEngine(root_.path()), 1);
  EXPECT_EQ(FeaturesEnabled(), 0);
}

}  // namespace
