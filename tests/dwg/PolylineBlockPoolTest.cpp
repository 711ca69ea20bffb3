// The vertex blocks of polylines come from a pool kept between calculations:
// a dropped polyline's blocks are taken again by the next polyline instead
// of new heap blocks, idle chunks go back when the pools are trimmed, and a
// block given back is poisoned under AddressSanitizer.
#include <gtest/gtest.h>

#include <cstddef>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_RecordPool.h"
#include "dwg/DWG_PolylineBlockPool.h"
#include "dwg/DWG_pline.h"
#include "lib_dwg.h"

namespace {

void Fill(sPLine* pline, int32_t vertices) {
  for (int32_t i = 0; i < vertices; ++i) ASSERT_NE(pline->Add(i, 2 * i), nullptr);
}

// Vertex counts and the blocks they take: 180 vertices a block.
struct BlockCase {
  const char* name;
  int32_t vertices;
  int64_t blocks;
};

TEST(PolylineBlockPoolTest, APolylineTakesItsBlocksFromThePoolAndGivesThemBack) {
  const BlockCase cases[] = {
      {"one vertex", 1, 1},
      {"a full block", 180, 1},
      {"one past a block", 181, 2},
      {"ten blocks and one vertex", 1801, 11},
  };
  RecordPool& pool = PolylineBlockPool();
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RecordPool::Counts before = pool.Count();
    sPLine pline;
    Fill(&pline, c.vertices);
    EXPECT_EQ(CountLListElements(&pline.Blocks), c.blocks);
    EXPECT_EQ(pool.Count().Live, before.Live + c.blocks);
    for (void* block = pline.Blocks.Head; block; block = HeaderOf(block)->Next) {
      EXPECT_EQ(HeaderOf(block)->StructID, 712);
      EXPECT_EQ(HeaderOf(block)->Size, pool.RecordBytes());
      EXPECT_EQ(HeaderOf(block)->Parent, nullptr);
    }
    EXPECT_EQ(DropsPLineVertexList(&pline), 1);
    EXPECT_EQ(pool.Count().Live, before.Live);
    EXPECT_EQ(pline.Blocks.Head, nullptr);
  }
}

// The second polyline of the same size finds its blocks among the spares of
// the first: the pool takes no chunk from the heap for it.
TEST(PolylineBlockPoolTest, ADroppedPolylinesBlocksServeTheNextOne) {
  RecordPool& pool = PolylineBlockPool();
  sPLine first;
  Fill(&first, 3 * 180);
  DropsPLineVertexList(&first);
  const RecordPool::Counts kept = pool.Count();
  ASSERT_GE(kept.Spare, 3);
  sPLine second;
  Fill(&second, 3 * 180);
  EXPECT_EQ(pool.Count().Chunks, kept.Chunks);
  EXPECT_EQ(pool.Count().Spare, kept.Spare - 3);
  // Each vertex reads back what was written, not what the block held before.
  int32_t i = 0;
  for (const sPLineVertex* v = second.FirstVertex; v; v = v->Next, ++i) {
    EXPECT_EQ(v->x, i);
    EXPECT_EQ(v->y, 2 * i);
    EXPECT_EQ(v->Bulge, 0);
    EXPECT_EQ(v->Station, 0);
    EXPECT_EQ(v->UserPtr, nullptr);
  }
  EXPECT_EQ(i, 540);
  DropsPLineVertexList(&second);
}

// Trimming gives back every chunk none of whose blocks is in use; a chunk
// holding a live block stays. After a trim every chunk holds a live block,
// so a polyline that takes all the spares and two chunks' worth more has
// chunks of its own, and the one polyline made after it lies in the last.
TEST(PolylineBlockPoolTest, TrimmingGivesBackIdleChunksOnly) {
  RecordPool& pool = PolylineBlockPool();
  TrimRecordPools();
  const RecordPool::Counts before = pool.Count();
  sPLine dropped;
  Fill(&dropped, static_cast<int32_t>(before.Spare + 16) * 180);
  sPLine kept;
  Fill(&kept, 1);
  ASSERT_GE(pool.Count().Chunks, before.Chunks + 2);
  DropsPLineVertexList(&dropped);
  TrimRecordPools();
  EXPECT_EQ(pool.Count().Live, before.Live + 1);
  EXPECT_EQ(pool.Count().Chunks, before.Chunks + 1);
  DropsPLineVertexList(&kept);
  TrimRecordPools();
  EXPECT_EQ(pool.Count().Live, before.Live);
  EXPECT_EQ(pool.Count().Chunks, before.Chunks);
}

TEST(PolylineBlockPoolTest, ABlockGivenBackIsPoisoned) {
#if defined(PATHORA_POOL_POISONS)
  sPLine pline;
  Fill(&pline, 2);
  const char* at = static_cast<const char*>(pline.Blocks.Head);
  ASSERT_NE(at, nullptr);
  const char* vertices = at + offsetof(sPLineVertexBuffer, Vertices);
  EXPECT_EQ(__asan_address_is_poisoned(vertices), 0);
  DropsPLineVertexList(&pline);
  EXPECT_EQ(__asan_address_is_poisoned(at), 1);
  EXPECT_EQ(__asan_address_is_poisoned(vertices), 1);
  EXPECT_EQ(__asan_address_is_poisoned(vertices + sizeof(sPLineVertex)), 1);
#else
  GTEST_SKIP() << "built without AddressSanitizer";
#endif
}

}  // namespace
