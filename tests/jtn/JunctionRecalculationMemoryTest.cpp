// A junction's recalculation keeps the polyline blocks it works with between
// runs: a run like the one before takes no more memory from the heap, and a
// drawing opened, recalculated and closed again and again leaves the pool
// as it found it.
#include <gtest/gtest.h>

#include <vector>

#include "EngineFixture.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "RoundaboutSteps.h"
#include "clay/CLAY_RecordPool.h"
#include "dwg/DWG_PolylineBlockPool.h"
#include "jtn/JTN_Calculate.h"

namespace {

using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

class JunctionRecalculationMemoryTest : public EngineTest {};

// A four-arm roundabout in a drawing, calculated from scratch (the state
// word cleared, so that every line is built again).
struct Roundabout {
  PathDrawing drawing;
  OwnedJunction junction;
  roundabout_steps::OwnedStandard standard;

  Roundabout() {
    junction = JunctionBuilder(drawing.Settings()).Calculable().Arms({0, 90, 180, 270}).Build();
    standard = roundabout_steps::AttachBlankStandard(junction.get());
    junction->HostData.DrawingSettings = drawing.Settings();
  }
  ~Roundabout() {
    junction.reset();
    standard.reset();
  }
  int32_t Recalculate() {
    junction->RecalculationState = 0;
    return RecalculateJunction(junction.get(), 0);
  }
};

TEST_F(JunctionRecalculationMemoryTest, ARunLikeTheOneBeforeTakesNoChunkFromTheHeap) {
  RecordPool& pool = PolylineBlockPool();
  Roundabout roundabout;
  ASSERT_EQ(roundabout.Recalculate(), 1);
  // The second run starts with the first run's lines in place, as every
  // later one does.
  ASSERT_EQ(roundabout.Recalculate(), 1);
  const RecordPool::Counts second = pool.Count();
  ASSERT_GE(second.Live, 1);
  for (int32_t run = 3; run <= 6; ++run) {
    ASSERT_EQ(roundabout.Recalculate(), 1);
    const RecordPool::Counts now = pool.Count();
    EXPECT_EQ(now.Chunks, second.Chunks) << run;
    EXPECT_EQ(now.Live, second.Live) << run;
  }
}

TEST_F(JunctionRecalculationMemoryTest, OpenRecalculateCloseCyclesDoNotGrowThePool) {
  RecordPool& pool = PolylineBlockPool();
  TrimRecordPools();
  const RecordPool::Counts before = pool.Count();
  for (int32_t cycle = 0; cycle < 100; ++cycle) {
    {
      Roundabout roundabout;
      ASSERT_EQ(roundabout.Recalculate(), 1);
    }
    // The drawing has closed: its blocks are back and their chunks with them.
    const RecordPool::Counts after = pool.Count();
    EXPECT_EQ(after.Live, before.Live) << cycle;
    EXPECT_EQ(after.Chunks, before.Chunks) << cycle;
    EXPECT_EQ(after.Spare, before.Spare) << cycle;
  }
}

}  // namespace
