// A pool kept for a module's lifetime outlives every other static object:
// when its keeper goes it gives back its idle chunks, keeps serving, and
// gives back every other chunk with the chunk's last record, so that a record
// released by a static object destroyed after it neither touches a destroyed
// pool nor leaves a heap block behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "EngineFixture.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_RecordPool.h"

namespace {

constexpr int64_t kPerChunk = 4;  // records a chunk of these tests holds

struct Payload {
  StructHeader Header;
  double Values[2];
};

class LastingRecordPoolTest : public testing_support::EngineTest {};

void ExpectCounts(const RecordPool& pool, int64_t live, int64_t spare, int64_t chunks, const char* when) {
  const RecordPool::Counts counts = pool.Count();
  EXPECT_EQ(counts.Live, live) << when;
  EXPECT_EQ(counts.Spare, spare) << when;
  EXPECT_EQ(counts.Chunks, chunks) << when;
}

TEST_F(LastingRecordPoolTest, ARetiredPoolGivesAChunkBackWithItsLastRecord) {
  LastingRecordPool::Storage storage;
  std::optional<LastingRecordPool> keeper(std::in_place, storage, static_cast<int32_t>(sizeof(Payload)),
                                          static_cast<int32_t>(kPerChunk));
  RecordPool& pool = keeper->Get();
  // The pool lives in this case's storage: it leaves the list of pools with
  // the case, whatever the case came to.
  struct Unlist {
    std::optional<LastingRecordPool>& keeper;
    RecordPool& pool;
    ~Unlist() {
      keeper.reset();
      pool.~RecordPool();
    }
  } unlist{keeper, pool};
  // Three chunks: the first and the last with a record in use, the middle
  // one idle once its records are back.
  std::vector<void*> records;
  for (int64_t i = 0; i < 2 * kPerChunk + 1; ++i) records.push_back(pool.Allocate(1104, "f", 1));
  for (int64_t i = 1; i < 2 * kPerChunk; ++i) pool.Release(records[static_cast<size_t>(i)]);
  ExpectCounts(pool, 2, 2 * kPerChunk - 1 + kPerChunk - 1, 3, "before retiring");

  keeper.reset();
  // The idle chunk has gone; the two in use stay, with nothing kept spare.
  ExpectCounts(pool, 2, 0, 2, "retired");
  auto* kept = static_cast<Payload*>(records.front());
  EXPECT_EQ(kept->Header.StructID, 1104);
  EXPECT_EQ(kept->Header.Self, kept);

  pool.Release(records.back());
  ExpectCounts(pool, 1, 0, 1, "the newest chunk's last record back");
  // The pool still serves after retiring: from a chunk of its own, which
  // goes again with its record.
  auto* late = static_cast<Payload*>(pool.Allocate(1105, "g", 2));
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->Header.StructID, 1105);
  EXPECT_EQ(late->Values[1], 0.0);
  ExpectCounts(pool, 2, kPerChunk - 1, 2, "served after retiring");
  pool.Release(late);
  ExpectCounts(pool, 1, 0, 1, "the late record back");
  pool.Release(records.front());
  ExpectCounts(pool, 0, 0, 0, "every record back");
}

// The order of the real exit: an object made before the pool is destroyed
// after the pool's keeper, and releases its record then. The process ends
// normally (under the sanitizers: with no use of freed memory and no leak).
struct RecordHolder {
  RecordPool* pool = nullptr;
  void* record = nullptr;
  ~RecordHolder() {
    if (!pool) return;
    pool->Release(record);
    const RecordPool::Counts counts = pool->Count();
    std::fprintf(stderr, "released at exit: live %lld, chunks %lld, spare %lld\n",
                 static_cast<long long>(counts.Live), static_cast<long long>(counts.Chunks),
                 static_cast<long long>(counts.Spare));
  }
};

RecordPool& ExitOrderPool() {
  static LastingRecordPool::Storage storage;
  static const LastingRecordPool pool(storage, static_cast<int32_t>(sizeof(Payload)),
                                      static_cast<int32_t>(kPerChunk));
  return pool.Get();
}

void HoldARecordUntilExit() {
  static RecordHolder holder;  // made first, so destroyed last
  RecordPool& pool = ExitOrderPool();
  holder.pool = &pool;
  holder.record = pool.Allocate(1104, "f", 1);
  void* dropped = pool.Allocate(1104, "f", 2);
  pool.Release(dropped);
  std::exit(0);
}

TEST(LastingRecordPoolExitTest, ARecordReleasedAfterThePoolsKeeperWentFindsThePoolWhole) {
  EXPECT_EXIT(HoldARecordUntilExit(), testing::ExitedWithCode(0),
              "released at exit: live 0, chunks 0, spare 0");
}

}  // namespace
