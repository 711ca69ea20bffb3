// The call record keeps the last names noted, oldest first, however long a
// run notes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jtn/JTN_CallRecord.h"

namespace {

// The number makes the names differ, so a record shifted by one place fails the comparison below
// instead of passing by luck.
std::string NameOf(int32_t i) { return "a call with a name too long for a short string " + std::to_string(i); }

TEST(CallRecordTest, AFullRecordDropsItsOldestNamesAndKeepsTheOrder) {
  ClearJunctionCallRecord();
  const int32_t extra = 5;
  // Five names more than the record holds: names 0 to 4 fall out, and place i then holds name i +
  // 5. So name 4 must count 0 and name 5, now the oldest, must count 1.
  for (int32_t i = 0; i < kJunctionCallRecordLimit + extra; ++i) RecordJunctionCall(NameOf(i).c_str());
  const std::vector<std::string> record = JunctionCallRecord();
  ASSERT_EQ(record.size(), static_cast<size_t>(kJunctionCallRecordLimit));
  for (int32_t i = 0; i < kJunctionCallRecordLimit; ++i) ASSERT_EQ(record[i], NameOf(i + extra)) << i;
  EXPECT_EQ(CountJunctionCalls(NameOf(extra - 1).c_str()), 0);
  EXPECT_EQ(CountJunctionCalls(NameOf(extra).c_str()), 1);
  ClearJunctionCallRecord();
}

TEST(CallRecordTest, AClearedRecordStartsAgainFromItsFirstName) {
  ClearJunctionCallRecord();
  // The record is filled past its limit before the clear, so a start position left over from the
  // overflow would show in the order below.
  for (int32_t i = 0; i < kJunctionCallRecordLimit + 3; ++i) RecordJunctionCall("filler");
  ClearJunctionCallRecord();
  RecordJunctionCall("first");
  RecordJunctionCall("second");
  RecordJunctionCall("first");
  const std::vector<std::string> record = JunctionCallRecord();
  const std::vector<std::string> expected{"first", "second", "first"};
  EXPECT_EQ(record, expected);
  EXPECT_EQ(CountJunctionCalls("first"), 2);
  EXPECT_EQ(CountJunctionCalls("filler"), 0);
  // A null name is passed over: the size stays 3.
  RecordJunctionCall(nullptr);
  EXPECT_EQ(JunctionCallRecord().size(), 3u);
  ClearJunctionCallRecord();
}

}  // namespace
