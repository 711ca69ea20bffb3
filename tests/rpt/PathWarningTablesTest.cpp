// The warning tables of a driving path.
#include <gtest/gtest.h>

#include <vector>

#include "db/DB_WarningSymbols.h"
#include "rpt/RPT_WarningTables.h"

namespace {

TEST(PathWarningTablesTest, OneTestOfAGroundedVehicle) {
  int32_t count = 0;
  const WarningSymbolTestIDMap* tests = GetPathWarningTestIDMap(&count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(tests[0].TestID, 23);
  EXPECT_EQ(tests[0].NameMessage, 11743);
  EXPECT_EQ(tests[0].CustomID1FormatMessage, 0);
  EXPECT_EQ(tests[0].CustomID2FormatMessage, 0);
  EXPECT_EQ(tests[0].DescriptionMessage, 11744);
  EXPECT_EQ(tests[0].DetailMessage, 11745);
  EXPECT_EQ(tests[1].TestID, -1) << "the end row";
  EXPECT_EQ(GetPathWarningTestIDMap(nullptr), tests);
}

TEST(PathWarningTablesTest, TheTypesAreTheBuiltInRowsInOrder) {
  int32_t count = 0;
  const WarningSymbolTypeMap* types = GetPathWarningTypeMap(&count);
  ASSERT_EQ(count, 15);
  std::vector<int16_t> order;
  for (int32_t i = 0; i < count; ++i) order.push_back(types[i].Type);
  EXPECT_EQ(order, (std::vector<int16_t>{0, 1, 2, 3, 10, 11, 20, 21, 30, 31, 32, 33, 40, 50, -1}));
  const WarningSymbolTypeMap& small = types[8];
  EXPECT_EQ(small.ShortTextMessage, 11144);
  EXPECT_EQ(small.DetailMessage, 11145);
  EXPECT_EQ(types[4].ShortTextMessage, 11339);
  EXPECT_EQ(types[4].DetailMessage, 11339);
  EXPECT_EQ(types[2].ShortTextFormat, nullptr);
  ASSERT_NE(types[0].ShortTextFormat, nullptr);
  EXPECT_EQ(types[0].ShortTextFormat[0], u'\0');
  for (int32_t i = 0; i < count; ++i) EXPECT_EQ(types[i].StyleOverride, 0);
  int32_t builtIn = 0;
  EXPECT_EQ(types, BuiltInWarningSymbolTypeMap(&builtIn));
  EXPECT_EQ(builtIn, count);
}

}  // namespace
