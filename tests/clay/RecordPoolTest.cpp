// Records of one size handed out from chunks and kept for reuse: counts,
// zero-filled headers, chunks given back only when none of their records is
// in use, failures reported as for any record, and released records
// poisoned under AddressSanitizer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EngineFixture.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_RecordPool.h"

namespace {

using testing_support::CommandLineCapture;

constexpr int64_t kPerChunk = 1024;  // records a chunk holds

struct Payload {
  StructHeader Header;
  double Values[3];
};

bool FailKind1104(int32_t structId, int32_t) { return structId == 1104; }

class RecordPoolTest : public testing_support::EngineTest {};

TEST_F(RecordPoolTest, RecordSizesRoundLikeTrackedRecords) {
  struct Case {
    int32_t asked;
    int32_t size;
  };
  for (const Case& c : {Case{88, 88}, Case{90, 96}, Case{20, 64}, Case{64, 64}, Case{-75, 80}}) {
    RecordPool pool(c.asked);
    EXPECT_EQ(pool.RecordBytes(), c.size) << c.asked;
    auto* header = static_cast<StructHeader*>(pool.Allocate(1104, "file", 7));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->Size, c.size) << c.asked;
    pool.Release(header);
  }
}

TEST_F(RecordPoolTest, ARecordComesZeroFilledWithItsHeader) {
  RecordPool pool(sizeof(Payload));
  auto* first = static_cast<Payload*>(pool.Allocate(1104, "a source", 31));
  ASSERT_NE(first, nullptr);
  first->Values[0] = 1.5;
  first->Values[2] = -2;
  first->Header.Next = first;
  pool.Release(first);
  // Whatever slot comes back, it is as new.
  auto* again = static_cast<Payload*>(pool.Allocate(1104, "another", 32));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Header.StructID, 1104);
  EXPECT_EQ(again->Header.Self, again);
  EXPECT_STREQ(again->Header.SourceFile, "another");
  EXPECT_EQ(again->Header.SourceLine, 32);
  EXPECT_EQ(again->Header.Size, 88);
  EXPECT_EQ(again->Header.Owner, nullptr);
  EXPECT_EQ(again->Header.Next, nullptr);
  EXPECT_EQ(again->Header.Previous, nullptr);
  EXPECT_EQ(again->Header.Parent, nullptr);
  for (double v : again->Values) EXPECT_EQ(v, 0.0);
  pool.Release(again);
}

TEST_F(RecordPoolTest, CountsFollowRecordsAndChunks) {
  RecordPool pool(sizeof(Payload));
  struct Step {
    int32_t take;     // records taken (positive) or the newest released
    int64_t live;
    int64_t spare;
    int64_t chunks;
  };
  std::vector<void*> records;
  for (const Step& s : {Step{3, 3, kPerChunk - 3, 1}, Step{-1, 2, kPerChunk - 2, 1},
                        Step{kPerChunk - 2, kPerChunk, 0, 1}, Step{1, kPerChunk + 1, kPerChunk - 1, 2},
                        Step{-2, kPerChunk - 1, kPerChunk + 1, 2}}) {
    for (int32_t i = 0; i < s.take; ++i) records.push_back(pool.Allocate(1104, "f", 1));
    for (int32_t i = 0; i < -s.take; ++i) {
      pool.Release(records.back());
      records.pop_back();
    }
    const RecordPool::Counts counts = pool.Count();
    EXPECT_EQ(counts.Live, s.live) << s.take;
    EXPECT_EQ(counts.Spare, s.spare) << s.take;
    EXPECT_EQ(counts.Chunks, s.chunks) << s.take;
  }
  for (void* record : records) pool.Release(record);
}

// A chunk goes back to the heap only once none of its records is in use;
// the records still in use keep theirs.
TEST_F(RecordPoolTest, TrimGivesBackOnlyIdleChunks) {
  RecordPool pool(sizeof(Payload));
  std::vector<void*> records;
  for (int64_t i = 0; i < 2 * kPerChunk + 1; ++i) records.push_back(pool.Allocate(1104, "f", 1));
  ASSERT_EQ(pool.Count().Chunks, 3);
  // Every record but the very first released: the first chunk stays.
  for (size_t i = 1; i < records.size(); ++i) pool.Release(records[i]);
  pool.Trim();
  RecordPool::Counts counts = pool.Count();
  EXPECT_EQ(counts.Chunks, 1);
  EXPECT_EQ(counts.Live, 1);
  EXPECT_EQ(counts.Spare, kPerChunk - 1);
  // The kept record is still whole.
  EXPECT_EQ(static_cast<StructHeader*>(records[0])->StructID, 1104);
  pool.Release(records[0]);
  pool.Trim();
  counts = pool.Count();
  EXPECT_EQ(counts.Chunks, 0);
  EXPECT_EQ(counts.Live, 0);
  EXPECT_EQ(counts.Spare, 0);
  // And the pool serves again after that.
  void* record = pool.Allocate(1104, "f", 2);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(pool.Count().Chunks, 1);
  pool.Release(record);
}

TEST_F(RecordPoolTest, AFailedAllocationReportsOutOfMemoryAndGivesNull) {
  RecordPool pool(sizeof(Payload));
  SetAllocationFailureHook(FailKind1104);
  void* failed = pool.Allocate(1104, "somefile", 42);
  void* other = pool.Allocate(1103, "somefile", 43);
  SetAllocationFailureHook(nullptr);
  EXPECT_EQ(failed, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(pool.Count().Live, 1);
  EXPECT_NE(CommandLineCapture().find(u"Pathora is out of memory."), std::u16string::npos);
  pool.Release(other);
}

TEST_F(RecordPoolTest, AReleasedRecordIsPoisonedUntilHandedOutAgain) {
#if defined(PATHORA_POOL_POISONS)
  RecordPool pool(sizeof(Payload));
  auto* record = static_cast<char*>(pool.Allocate(1104, "f", 1));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(__asan_region_is_poisoned(record, sizeof(Payload)), nullptr);
  pool.Release(record);
  for (size_t at : {size_t{0}, size_t{8}, sizeof(StructHeader), sizeof(Payload) - 8})
    EXPECT_EQ(__asan_address_is_poisoned(record + at), 1) << at;
  // A record handed out again is usable whole.
  auto* fresh = static_cast<char*>(pool.Allocate(1104, "f", 2));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(__asan_region_is_poisoned(fresh, sizeof(Payload)), nullptr);
  pool.Release(fresh);
#else
  GTEST_SKIP() << "built without AddressSanitizer";
#endif
}

}  // namespace
