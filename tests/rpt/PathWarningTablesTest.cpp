// The warning tables of a driving path.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "db/DB_WarningSymbols.h"
#include "rpt/RPT_WarningTables.h"

namespace {

// Checks the two message tables a driving path supplies for its warnings, one keyed by test id and
// one by symbol type. Each getter returns the address of its first row and writes a row count that
// takes in the closing row, whose id is negative. The tests walk the rows by that count and
// compare them with literal numbers, so the order of the rows is held as firmly as their contents.
// The tests share no state, and the getters can be called in any order.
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
  // A null count pointer is accepted, and the address is the same on a second call, so the table
  // is one lasting array and not a copy made per call.
  EXPECT_EQ(GetPathWarningTestIDMap(nullptr), tests);
}

TEST(PathWarningTablesTest, TheTypesAreTheBuiltInRowsInOrder) {
  int32_t count = 0;
  const WarningSymbolTypeMap* types = GetPathWarningTypeMap(&count);
  ASSERT_EQ(count, 15);
  std::vector<int16_t> order;
  for (int32_t i = 0; i < count; ++i) order.push_back(types[i].Type);
  EXPECT_EQ(order, (std::vector<int16_t>{0, 1, 2, 3, 10, 11, 20, 21, 30, 31, 32, 33, 40, 50, -1}));
  // Rows are reached by position here: index 8 holds type 30, index 4 type 10 and index 2 type 2.
  // A row inserted earlier in the table would shift them.
  const WarningSymbolTypeMap& small = types[8];
  EXPECT_EQ(small.ShortTextMessage, 11144);
  EXPECT_EQ(small.DetailMessage, 11145);
  EXPECT_EQ(types[4].ShortTextMessage, 11339);
  EXPECT_EQ(types[4].DetailMessage, 11339);
  EXPECT_EQ(types[2].ShortTextFormat, nullptr);
  ASSERT_NE(types[0].ShortTextFormat, nullptr);
  // An empty format and a missing one are different answers: type 0 has a text of no characters,
  // type 2 a null pointer.
  EXPECT_EQ(types[0].ShortTextFormat[0], u'\0');
  for (int32_t i = 0; i < count; ++i) EXPECT_EQ(types[i].StyleOverride, 0);
  int32_t builtIn = 0;
  EXPECT_EQ(types, BuiltInWarningSymbolTypeMap(&builtIn));
  EXPECT_EQ(builtIn, count);
}

TEST(PathWarningTablesTest, EveryTypeRowCarriesItsMessagesAndFormats) {
  // Formats: 'e' empty texts, 'n' none.
  struct Row {
    int16_t Type;
    int32_t Short;
    int32_t Detail;
    char Formats;
  };
  const Row rows[] = {
      {0, 0, 0, 'e'},   {1, 0, 0, 'e'},   {2, 0, 0, 'n'},           {3, 0, 0, 'e'},   {10, 11339, 11339, 'n'},
      {11, 0, 0, 'e'},  {20, 0, 0, 'e'},  {21, 0, 0, 'e'},          {30, 11144, 11145, 'n'}, {31, 0, 0, 'e'},
      {32, 0, 0, 'e'},  {33, 11146, 11147, 'n'}, {40, 0, 0, 'e'},   {50, 0, 0, 'e'},
  };
  int32_t count = 0;
  const WarningSymbolTypeMap* types = GetPathWarningTypeMap(&count);
  ASSERT_EQ(count, 15);
  // Runs over the fourteen real types; the fifteenth row is the closing one and is checked after
  // the loop.
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    const WarningSymbolTypeMap& got = types[i];
    SCOPED_TRACE(row.Type);
    EXPECT_EQ(got.Type, row.Type);
    EXPECT_EQ(got.ShortTextMessage, row.Short);
    EXPECT_EQ(got.DetailMessage, row.Detail);
    EXPECT_EQ(got.StyleOverride, 0);
    if (row.Formats == 'n') {
      EXPECT_EQ(got.ShortTextFormat, nullptr);
      EXPECT_EQ(got.DetailFormat, nullptr);
    } else {
      ASSERT_NE(got.ShortTextFormat, nullptr);
      ASSERT_NE(got.DetailFormat, nullptr);
      EXPECT_EQ(got.ShortTextFormat[0], u'\0');
      EXPECT_EQ(got.DetailFormat[0], u'\0');
    }
  }
  EXPECT_LT(types[14].Type, 0) << "the end row";
}

}  // namespace
