// The numbers a roundabout's calculation gives arms that have none: the
// next numbers above the largest an arm already has, in list order.
#include <gtest/gtest.h>

#include <set>

#include "CalculatedRoundabout.h"

namespace {

using namespace calculated_roundabout;
using testing_support::ArmAt;

class NewArmNumbersTest : public CalculatedRoundaboutTest {};

TEST_F(NewArmNumbersTest, ArmsWithoutANumberTakeTheNumbersAboveTheLargest) {
  ASSERT_TRUE(Make(false, false, [](Junction* j, double) {
    ArmAt(j, 0)->ArmIndex = 7;
    ArmAt(j, 1)->ArmIndex = 0;
    ArmAt(j, 2)->ArmIndex = 0;
    ArmAt(j, 3)->ArmIndex = 2;
  }));
  const int32_t expected[] = {7, 8, 9, 2};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(ArmAt(junction_.get(), i)->ArmIndex, expected[i]) << "list position " << i;
  // Each table slot names its arm by that number.
  std::set<int32_t> indexes;
  for (int32_t i = 0; i < 4; ++i) {
    const JunctionArmTableEntry& entry = junction_->ArmTable[i];
    ASSERT_NE(entry.Arm, nullptr) << i;
    EXPECT_EQ(entry.Index, entry.Arm->ArmIndex) << i;
    indexes.insert(entry.Index);
  }
  EXPECT_EQ(indexes, (std::set<int32_t>{2, 7, 8, 9}));
}

}  // namespace
