/*
 * Exercises the polyline services: the vertex pool, list editing, reversing, joining, copying,
 * checksums and the function-table stubs. A polyline is a doubly linked list of vertices, and
 * those vertices live in blocks of 180 that hang off the polyline itself, so the tests check the
 * list and the pool side by side. They build a line, call one service, then compare the points
 * with Contents and the links with ExpectWellFormed. Allocation behaviour is observed through a
 * global hook, which HookGuard installs and removes. Many tests also pin down what a null, empty,
 * foreign or already free argument does.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "EngineFixture.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Memory.h"
#include "dwg/DWG_Predicates.h"
#include "dwg/DWG_pline.h"
#include "lib_dwg.h"

namespace {
namespace dwg_pline_test {

using testing_support::EngineTest;

namespace {

// The part of a vertex that the tests write as literals and compare. z, Station and the user
// fields are left out, so a test that cares about them has to check them separately.
struct V {
  double x, y, bulge;
};

// A polyline that drops itself.
struct Poly : sPLine {
  Poly() = default;
  // The vertices go in one at a time with z = 0 and the user fields left at their defaults. The
  // flag is set directly, so closing a line here adds no repeated end point.
  explicit Poly(const std::vector<V>& vertices, bool closed = false) {
    for (const V& v : vertices) Add(v.x, v.y, 0.0, v.bulge);
    Closed = closed ? 1 : 0;
  }
  // A member-wise copy would hold the same vertex and block pointers as the original, and both
  // destructors would then drop the same blocks.
  Poly(const Poly&) = delete;
  ~Poly() { Drop(); }
};

// Follows the forward links alone, so a broken Previous or LastVertex does not show here. That is
// why tests that edit the list call ExpectWellFormed as well.
std::vector<V> Contents(const sPLine& pline) {
  std::vector<V> out;
  for (const sPLineVertex* v = pline.FirstVertex; v; v = v->Next) out.push_back({v->x, v->y, v->Bulge});
  return out;
}

// Walks the list both ways and checks every link, owner and back-pointer.
void ExpectWellFormed(const sPLine& pline) {
  // Trails one step behind the walk. It is null at the first vertex, which must have no Previous,
  // and after the loop it holds the last vertex reached.
  const sPLineVertex* previous = nullptr;
  int32_t forward = 0;
  for (const sPLineVertex* v = pline.FirstVertex; v; v = v->Next, ++forward) {
    EXPECT_EQ(v->StructID, 711);
    EXPECT_EQ(v->Previous, previous);
    EXPECT_EQ(v->Owner, pline.VertexList());
    EXPECT_EQ(v->PLine, &pline);
    previous = v;
  }
  // For an empty list the loop never runs and previous is still null, so this also demands a null
  // LastVertex.
  EXPECT_EQ(pline.LastVertex, previous);
  EXPECT_EQ(pline.FirstVertex == nullptr, pline.LastVertex == nullptr);
  int32_t backward = 0;
  for (const sPLineVertex* v = pline.LastVertex; v; v = v->Previous) ++backward;
  EXPECT_EQ(forward, backward);
}

// Compares the doubles exactly, without a tolerance. A zero bulge that was negated to -0.0 still
// equals 0.0, so straight segments match after a reversal.
bool operator==(const V& a, const V& b) { return a.x == b.x && a.y == b.y && a.bulge == b.bulge; }
// GoogleTest finds this by its name and argument type, and uses it to show readable vertices when
// a comparison of two lists fails.
void PrintTo(const V& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", b " << v.bulge << ")"; }

// Counts the vertex blocks the allocator hands out; fails them when asked.
std::map<int32_t, int32_t> allocations;
// Applies to blocks (StructID 712) only; other allocations go on working while it is set.
bool failBlocks = false;
// Returning true makes the allocation fail. A refused block leaves before the counter, so the map
// holds only the requests that were let through.
bool CountingHook(int32_t structId, int32_t) {
  if (structId == 712 && failBlocks) return true;
  ++allocations[structId];
  return false;
}

// The hook, the counts and the flag are global, so they are reset on entry and the hook is taken
// out on every way out of the scope, including an early return from a failed ASSERT. Only one
// guard should be alive at a time, since the destructor sets the hook to null rather than to the
// one before it.
struct HookGuard {
  HookGuard() {
    allocations.clear();
    failBlocks = false;
    SetAllocationFailureHook(CountingHook);
  }
  ~HookGuard() { SetAllocationFailureHook(nullptr); }
};

// Returns the block at a position in the list, counted from 0 at the head. The links are in the
// record headers, not in the polyline, so each call walks from the start; an index past the end
// gives null.
sPLineVertexBuffer* Block(const sPLine& pline, int32_t index) {
  void* record = pline.Blocks.Head;
  for (int32_t i = 0; i < index && record; ++i) record = HeaderOf(record)->Next;
  return static_cast<sPLineVertexBuffer*>(record);
}

// ------------------------------------------------------------------ pool

TEST(PlineTest, FirstBlockHandsOutItsVerticesInAddressOrderAndThe181stOpensASecond) {
  Poly p;
  std::vector<sPLineVertex*> made;
  // The loop index is passed as the source line, so the block's header can later tell which
  // request caused it to be allocated.
  for (int32_t i = 0; i < 180; ++i) made.push_back(NewsPLineVertex(&p, "test", i));
  EXPECT_EQ(CountLListElements(&p.Blocks), 1);
  // The 180 vertices are all in use and none was given back, so the free list is empty. There is
  // still just one block: a new one comes with the next request, not in advance.
  EXPECT_EQ(p.FreeVertices, nullptr);
  sPLineVertexBuffer* first = Block(p, 0);
  EXPECT_EQ(first->Header.StructID, 712);
  EXPECT_EQ(first->Header.SourceLine, 0);  // tagged with the call that needed it
  for (int32_t i = 0; i < 180; ++i) EXPECT_EQ(made[i], &first->Vertices[i]) << i;

  sPLineVertex* next = NewsPLineVertex(&p, "test", 181);
  EXPECT_EQ(CountLListElements(&p.Blocks), 2);
  EXPECT_EQ(next, &Block(p, 1)->Vertices[0]);
  EXPECT_EQ(Block(p, 1)->Header.SourceLine, 181);
  EXPECT_EQ(p.Vertexes(), 181);
  ExpectWellFormed(p);
}

TEST(PlineTest, BlockCountFollowsTheVertexCountAndNoneOutliveTheDrop) {
  // The counts sit on both sides of a block's end: 180 vertices fit in one block and 181 need two,
  // 360 fit in two and 361 need three.
  for (int32_t n : {1, 179, 180, 181, 360, 361, 1000}) {
    SCOPED_TRACE(n);
    // Declared inside the loop so that the counts start from zero for every n.
    HookGuard hook;
    sPLine p;
    for (int32_t i = 0; i < n; ++i) ASSERT_NE(p.Add(i, 0), nullptr);
    // Integer division rounded up. For n = 181 it is 360 / 180 = 2, and for n = 1000 it is 1179 /
    // 180 = 6.
    const int32_t blocks = (n + 179) / 180;
    EXPECT_EQ(allocations[712], blocks);
    EXPECT_EQ(CountLListElements(&p.Blocks), blocks);
    // Add takes no source position from its caller. It passes on a fixed name and line of its own,
    // and these end up in the block's header.
    EXPECT_EQ(Block(p, 0)->Header.SourceFile, std::string("lib_dwg"));
    EXPECT_EQ(Block(p, 0)->Header.SourceLine, 349);
    // Set so that the comparison below also shows that the drop clears the flag, not just the list
    // and the pool.
    p.Closed = 1;
    EXPECT_EQ(DropsPLineVertexList(&p), 1);
    // The header is all zero again (and LeakSanitizer sees every block freed).
    const sPLine zero{};
    EXPECT_EQ(std::memcmp(&p, &zero, sizeof p), 0);
  }
}

// Past its first 256 blocks a polyline's blocks come from chunks of many
// blocks: the pool must keep its contract across that change and over more
// than one chunk (520 blocks need two).
TEST(PlineTest, LongPolylinesKeepThePoolsOrderReuseAndRelease) {
  // That makes 520 * 180 = 93600 vertices. The first 256 blocks come singly, and the other 264 are
  // more than one chunk holds.
  constexpr int32_t kBlocks = 520;
  constexpr int32_t n = kBlocks * 180;
  // The count covers chunks of other polylines too, so the test compares against the value at its
  // start instead of against zero.
  const int64_t chunksBefore = LiveVertexChunks();
  sPLine p;
  // Passing i / 180 gives each block its own index as source line: vertices 0 to 179 pass 0,
  // vertex 180 passes 1. The header check below relies on it.
  for (int32_t i = 0; i < n; ++i) ASSERT_NE(NewsPLineVertex(&p, "test", i / 180), nullptr);
  EXPECT_EQ(LiveVertexChunks(), chunksBefore + 2);
  int32_t i = 0;
  for (sPLineVertex* v = p.FirstVertex; v; v = v->Next, ++i) {
    // The whole line is filled before anything is read back. If two blocks overlapped, the later
    // write would have replaced the earlier value, and the checks below would meet the wrong
    // number.
    v->x = i;
    v->Station = -i;
  }
  ASSERT_EQ(CountLListElements(&p.Blocks), kBlocks);
  for (int32_t b = 0; b < kBlocks; ++b) {
    SCOPED_TRACE(b);
    const sPLineVertexBuffer* block = Block(p, b);
    ASSERT_EQ(block->Header.StructID, 712);
    EXPECT_EQ(block->Header.Self, block);
    EXPECT_EQ(block->Header.SourceLine, b);
    // Every vertex in address order in its block, and none overwritten by a
    // neighbouring block.
    for (int32_t j = 0; j < 180; ++j) {
      ASSERT_EQ(block->Vertices[j].x, b * 180 + j) << j;
      ASSERT_EQ(block->Vertices[j].Station, -(b * 180 + j)) << j;
    }
  }
  ExpectWellFormed(p);
  // The blocks after the 256th follow one another in memory, in a first and
  // a second chunk: the test runs through the chunks, not single blocks.
  for (const int32_t b : {257, 518})
    EXPECT_EQ(reinterpret_cast<const char*>(Block(p, b + 1)) - reinterpret_cast<const char*>(Block(p, b)),
              static_cast<std::ptrdiff_t>(sizeof(sPLineVertexBuffer)))
        << b;

  // Given-back vertices are handed out again before any new block.
  std::vector<sPLineVertex*> dropped;
  // Drops every other vertex, 46800 in total. The vertex to go on with is fetched before the drop,
  // because a dropped vertex no longer has its place in the list.
  for (sPLineVertex* v = p.FirstVertex; v;) {
    sPLineVertex* next = v->Next ? v->Next->Next : nullptr;
    dropped.push_back(v);
    DropsPLineVertex(v);
    v = next;
  }
  // The free list works as a stack: the vertex dropped last comes back first. With 46800 dropped,
  // k = 0 expects index 46799 and the last round expects index 0.
  for (size_t k = 0; k < dropped.size(); ++k)
    ASSERT_EQ(NewsPLineVertex(&p, "test", 0), dropped[dropped.size() - 1 - k]) << k;
  EXPECT_EQ(CountLListElements(&p.Blocks), kBlocks);
  EXPECT_EQ(p.Vertexes(), n);

  // A copy builds its own blocks the same way and matches.
  sPLine copy;
  // The false leaves UserPtr out of the copy, and the two null vertices ask for the whole line
  // from first to last.
  ASSERT_EQ(CopysPline(&copy, &p, "test", 1, false, nullptr, nullptr), 1);
  EXPECT_EQ(Contents(copy), Contents(p));
  ExpectWellFormed(copy);
  EXPECT_EQ(DropsPLineVertexList(&copy), 1);

  // Dropping the vertices one by one releases the blocks with the last.
  while (p.FirstVertex) DropsPLineVertex(p.LastVertex);
  // Once the last vertex is gone, the blocks go too, and the free list must be cleared with them
  // since its entries lay inside those blocks.
  EXPECT_EQ(p.Blocks.Head, nullptr);
  EXPECT_EQ(p.FreeVertices, nullptr);
  EXPECT_EQ(LiveVertexChunks(), chunksBefore);
  // A refill starts over from the heap and is dropped whole.
  for (int32_t k = 0; k < n; ++k) ASSERT_NE(p.Add(k, 0), nullptr);
  // The count starts again at the first block, so the refill again takes single blocks before
  // chunks and ends with the same 520.
  EXPECT_EQ(CountLListElements(&p.Blocks), kBlocks);
  EXPECT_EQ(DropsPLineVertexList(&p), 1);
  EXPECT_EQ(LiveVertexChunks(), chunksBefore);
  const sPLine zero{};
  EXPECT_EQ(std::memcmp(&p, &zero, sizeof p), 0);
}

// The 200 vertices fill the first block and put 20 in the second. The blocks must stay for as long
// as one vertex of the polyline is in use, whichever block it is in, and go together with the last
// one.
TEST(PlineTest, DroppingEveryVertexOneByOneReleasesTheBlocks) {
  sPLine p;
  std::vector<sPLineVertex*> made;
  for (int32_t i = 0; i < 200; ++i) made.push_back(p.Add(i, i));
  // Middle ones first, then the ends.
  for (int32_t i = 1; i < 199; ++i) {
    EXPECT_EQ(DropsPLineVertex(made[i]), 1);
    ASSERT_EQ(CountLListElements(&p.Blocks), 2);
  }
  ExpectWellFormed(p);
  // The two survivors are in different blocks: vertex 0 in the first and vertex 199 in the second.
  EXPECT_EQ(Contents(p), (std::vector<V>{{0, 0, 0}, {199, 199, 0}}));
  DropsPLineVertex(made[0]);
  // The first block now has no vertex in use, yet the pool is kept because vertex 199 still is.
  EXPECT_NE(p.Blocks.Head, nullptr);
  DropsPLineVertex(made[199]);
  EXPECT_EQ(p.FirstVertex, nullptr);
  EXPECT_EQ(p.LastVertex, nullptr);
  EXPECT_EQ(p.Blocks.Head, nullptr);
  EXPECT_EQ(p.Blocks.Tail, nullptr);
  EXPECT_EQ(p.FreeVertices, nullptr);
  // A null vertex counts as nothing to do and reports success.
  EXPECT_EQ(DropsPLineVertex(nullptr), 1);
}

TEST(PlineTest, DroppingOneOfTwoKeepsTheBlockAndReusesTheVertexNext) {
  Poly p({{0, 0, 0}, {1, 0, 0}});
  sPLineVertex* second = p.LastVertex;
  // Leftover values, so that the checks after the reuse can tell a zeroed vertex from one that was
  // merely linked in again.
  second->UserData1 = 9;
  second->Station = 4;
  void* block = p.Blocks.Head;
  DropsPLineVertex(second);
  EXPECT_EQ(p.Blocks.Head, block);
  EXPECT_EQ(p.Vertexes(), 1);
  // Dropping it again must not put it on the free list twice.
  DropsPLineVertex(second);
  sPLineVertex* again = NewsPLineVertex(&p, "test", 1);
  EXPECT_EQ(again, second);
  EXPECT_EQ(again->UserData1, 0);
  EXPECT_EQ(again->Station, 0);
  // Had the second drop queued the vertex again, this request would return the same vertex while
  // it is already in the list.
  EXPECT_NE(NewsPLineVertex(&p, "test", 2), second);
  ExpectWellFormed(p);
}

// A vertex given back is handed out again before the block's vertices that
// were never taken, which then follow on in address order in the same block.
TEST(PlineTest, GivenBackVerticesComeBeforeTheBlocksUntakenOnesWhichKeepTheirOrder) {
  Poly p({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  sPLineVertexBuffer* block = Block(p, 0);
  sPLineVertex* middle = p.FirstVertex->Next;
  DropsPLineVertex(middle);
  EXPECT_EQ(NewsPLineVertex(&p, "test", 1), middle);
  // The three vertices of the constructor took places 0 to 2, and the given-back one has just been
  // used up, so the next in line is place 3.
  EXPECT_EQ(NewsPLineVertex(&p, "test", 2), &block->Vertices[3]);
  EXPECT_EQ(NewsPLineVertex(&p, "test", 3), &block->Vertices[4]);
  EXPECT_EQ(CountLListElements(&p.Blocks), 1);
  ExpectWellFormed(p);
}

// Emptying keeps the blocks for the next fill: no new block for as many
// vertices as before, every vertex handed out zeroed, and a vertex of the
// emptied line is free (dropping it again changes nothing).
TEST(PlineTest, EmptyingKeepsTheBlocksAndRefillsFromThem) {
  sPLine p;
  // The bulge and user values are there to be found again: if the refill handed out vertices
  // without zeroing them, 0.5, 7 and 8 would show up in the checks below.
  for (int32_t i = 0; i < 200; ++i) p.Add(i, i, 0.0, 0.5, 7, 8);
  p.Closed = 1;
  void* first = p.Blocks.Head;
  ASSERT_EQ(CountLListElements(&p.Blocks), 2);
  // This pointer still points into a live block after Empty, because Empty keeps the blocks. After
  // Drop it would not.
  sPLineVertex* old = p.LastVertex;
  p.Empty();
  EXPECT_EQ(p.FirstVertex, nullptr);
  EXPECT_EQ(p.LastVertex, nullptr);
  EXPECT_EQ(p.Closed, 0);
  EXPECT_EQ(p.Vertexes(), 0);
  EXPECT_EQ(DropsPLineVertex(old), 1);
  EXPECT_EQ(CountLListElements(&p.Blocks), 2) << "a free vertex dropped again releases nothing";
  for (int32_t i = 0; i < 200; ++i) p.Add(-i, i);
  EXPECT_EQ(CountLListElements(&p.Blocks), 2);
  // The same count could also come from freeing two blocks and allocating two others, so the
  // address of the first is compared as well.
  EXPECT_EQ(p.Blocks.Head, first);
  for (const sPLineVertex* v = p.FirstVertex; v; v = v->Next) {
    EXPECT_EQ(v->Bulge, 0.0);
    EXPECT_EQ(v->UserData1, 0);
    EXPECT_EQ(v->UserData2, 0);
  }
  ExpectWellFormed(p);
  p.Empty();
  p.Empty();  // an empty line stays empty
  EXPECT_EQ(p.Vertexes(), 0);
  p.Drop();
  EXPECT_EQ(p.Blocks.Head, nullptr);
}

// The services and the static member forms accept a null polyline and answer with null, so callers
// can chain them without a test of their own.
TEST(PlineTest, NewsPLineVertexOfANullPolylineIsNull) {
  EXPECT_EQ(NewsPLineVertex(nullptr, "test", 1), nullptr);
  EXPECT_EQ(NewsPLineInsertedVertex(nullptr, nullptr, "test", 1), nullptr);
  EXPECT_EQ(NewsPLineVertexFromVector(nullptr, 1, 0, "test", 1), nullptr);
  EXPECT_EQ(sPLine::Add(nullptr, 1.0, 2.0), nullptr);
  // A typed null pointer selects the overload of Add that takes a point. It must return before a
  // vertex is taken, hence the count of 0 afterwards.
  const sPoint* noPoint = nullptr;
  Poly p;
  EXPECT_EQ(p.Add(noPoint), nullptr);
  EXPECT_EQ(p.Vertexes(), 0);
}

// ------------------------------------------------------ inserting, building

TEST(PlineTest, InsertedVertexWithoutPredecessorStartsTheList) {
  Poly p;
  sPLineVertex* only = NewsPLineInsertedVertex(&p, nullptr, "test", 1);
  ASSERT_NE(only, nullptr);
  EXPECT_EQ(p.FirstVertex, only);
  EXPECT_EQ(p.LastVertex, only);
  only->x = 1;
  // A null predecessor means "in front", not "at the end": this vertex goes before the one made
  // first.
  sPLineVertex* front = NewsPLineInsertedVertex(&p, nullptr, "test", 2);
  front->x = 0;
  sPLineVertex* middle = NewsPLineInsertedVertex(&p, front, "test", 3);
  middle->x = 0.5;
  EXPECT_EQ(Contents(p), (std::vector<V>{{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}}));
  ExpectWellFormed(p);
  // A predecessor from another polyline would tie the two lists together.
  Poly other({{5, 5, 0}});
  // Refused before anything is taken, so both the target and the line that owns the predecessor
  // keep their lists.
  EXPECT_EQ(NewsPLineInsertedVertex(&p, other.FirstVertex, "test", 4), nullptr);
  EXPECT_EQ(p.Vertexes(), 3);
  ExpectWellFormed(other);
}

// A chain goes in where as many single insertions after the same vertex
// would put it, every new vertex zeroed, including across a block's end.
TEST(PlineTest, VertexChainGoesInWhereSingleInsertionsWouldPutIt) {
  struct Case {
    int32_t Initial;  // vertices at x = 10, 20, ...
    int32_t After;    // index of the vertex the chain follows, -1 none
    int32_t Count;
  };
  // The last case is the one that crosses a block's end: 1 + 200 vertices do not fit in 180. The
  // others cover an empty line, the front, the middle and the end.
  for (const Case c : {Case{0, -1, 1}, Case{0, -1, 3}, Case{3, -1, 2}, Case{3, 0, 7}, Case{3, 1, 1},
                       Case{3, 2, 3}, Case{1, 0, 200}}) {
    Poly p;
    std::vector<sPLineVertex*> initial;
    for (int32_t i = 0; i < c.Initial; ++i) initial.push_back(p.Add(10.0 * (i + 1), 0));
    // Leftovers in the vertices the chain is about to take show if any is not zeroed.
    for (sPLineVertex* v : initial) {
      v->UserData1 = 3;
      v->Station = 2;
    }
    // The spare is given back with leftovers in it, so it waits on the free list as the next
    // vertex to be handed out. An empty line is skipped, because dropping its only vertex would
    // release the block and leave nothing to reuse.
    if (!initial.empty()) {
      sPLineVertex* spare = NewsPLineVertex(&p, "test", 1);
      spare->UserPtr = &p;
      spare->Bulge = 0.5;
      DropsPLineVertex(spare);
    }
    sPLineVertex* after = c.After >= 0 ? initial[static_cast<size_t>(c.After)] : nullptr;
    sPLineVertex* first = InsertsPLineVertexChain(&p, after, c.Count, "test", 2);
    ASSERT_NE(first, nullptr);
    ExpectWellFormed(p);
    // With no predecessor, after is null, and the chain's first vertex must then be the head of
    // the list.
    EXPECT_EQ(first->Previous, after);
    EXPECT_EQ(p.Vertexes(), c.Initial + c.Count);
    std::vector<double> xs;
    const sPLineVertex* v = first;
    for (int32_t i = 0; i < c.Count; ++i, v = v->Next) {
      EXPECT_EQ((std::vector<double>{v->x, v->y, v->z, v->Bulge, v->Station}), (std::vector<double>(5, 0.0)));
      EXPECT_EQ(v->UserPtr, nullptr);
      EXPECT_EQ(v->UserData1, 0);
    }
    for (const sPLineVertex* w = p.FirstVertex; w; w = w->Next) xs.push_back(w->x);
    // Builds the x values the list should show, with the chain's vertices as zeros. For {3, 0, 7}
    // that is 10, seven zeros, 20, 30; for {3, -1, 2} it is 0, 0, 10, 20, 30.
    std::vector<double> expected;
    for (int32_t i = 0; i < c.Initial; ++i) {
      if (i == 0 && c.After < 0) expected.insert(expected.end(), static_cast<size_t>(c.Count), 0.0);
      expected.push_back(10.0 * (i + 1));
      if (i == c.After) expected.insert(expected.end(), static_cast<size_t>(c.Count), 0.0);
    }
    // With no initial vertices the loop above never runs, so the line consists of the chain alone.
    if (c.Initial == 0) expected.assign(static_cast<size_t>(c.Count), 0.0);
    EXPECT_EQ(xs, expected) << c.Initial << " " << c.After << " " << c.Count;
  }
}

// With points given, the new vertices take x, y and z from the array in order, while their bulge
// stays 0.
TEST(PlineTest, VertexChainTakesItsPointsInOrder) {
  Poly p({{0, 0, 0}, {9, 0, 0}});
  const sPoint points[] = {{1, 2, 3}, {4, 5, 6}, {7, 8, -9}};
  sPLineVertex* first = InsertsPLineVertexChain(&p, p.FirstVertex, 3, "test", 1, points);
  ASSERT_NE(first, nullptr);
  ExpectWellFormed(p);
  std::vector<std::vector<double>> got;
  for (const sPLineVertex* v = p.FirstVertex; v; v = v->Next) got.push_back({v->x, v->y, v->z, v->Bulge});
  EXPECT_EQ(got, (std::vector<std::vector<double>>{
                     {0, 0, 0, 0}, {1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, -9, 0}, {9, 0, 0, 0}}));
}

// A null polyline, a count of zero or less and a predecessor from another line are each answered
// with null, before any link is changed.
TEST(PlineTest, VertexChainIsRefusedWithThePolylineUnchanged) {
  Poly p({{1, 0, 0}, {2, 0, 0}});
  Poly other({{5, 5, 0}});
  EXPECT_EQ(InsertsPLineVertexChain(nullptr, nullptr, 2, "test", 1), nullptr);
  EXPECT_EQ(InsertsPLineVertexChain(&p, p.FirstVertex, 0, "test", 1), nullptr);
  EXPECT_EQ(InsertsPLineVertexChain(&p, p.FirstVertex, -3, "test", 1), nullptr);
  EXPECT_EQ(InsertsPLineVertexChain(&p, other.FirstVertex, 2, "test", 1), nullptr);
  EXPECT_EQ(Contents(p), (std::vector<V>{{1, 0, 0}, {2, 0, 0}}));
  ExpectWellFormed(p);
  ExpectWellFormed(other);
}

// A run goes as its vertices dropped one by one would, and its vertices are
// handed out again before the block's untaken ones.
TEST(PlineTest, VertexRunDropsAsItsVerticesOneByOne) {
  // First and Last are indexes into six vertices at x = 0 to 5, both included in the run. Left
  // holds the x values that remain.
  struct Case {
    int32_t First;
    int32_t Last;
    std::vector<double> Left;
  };
  const std::vector<Case> cases{{2, 3, {0, 1, 4, 5}}, {0, 1, {2, 3, 4, 5}}, {4, 5, {0, 1, 2, 3}},
                                {3, 3, {0, 1, 2, 4, 5}}, {0, 5, {}}};
  for (const Case& c : cases) {
    Poly p;
    std::vector<sPLineVertex*> made;
    for (int32_t i = 0; i < 6; ++i) made.push_back(p.Add(i, 0));
    EXPECT_EQ(DropsPLineVertexRun(made[static_cast<size_t>(c.First)], made[static_cast<size_t>(c.Last)]), 1);
    ExpectWellFormed(p);
    std::vector<double> xs;
    for (const sPLineVertex* v = p.FirstVertex; v; v = v->Next) xs.push_back(v->x);
    EXPECT_EQ(xs, c.Left) << c.First << ".." << c.Last;
    // Dropping the whole line releases its block, so the pointers in made no longer point at live
    // vertices. The checks below would read them and must be skipped.
    if (c.Left.empty()) {
      EXPECT_EQ(p.Blocks.Head, nullptr);
      EXPECT_EQ(p.FreeVertices, nullptr);
      continue;
    }
    // The + 1 is there because the run includes its last vertex while an iterator range excludes
    // its end.
    std::vector<sPLineVertex*> dropped(made.begin() + c.First, made.begin() + c.Last + 1);
    for (size_t i = 0; i < dropped.size(); ++i) {
      EXPECT_EQ(dropped[i]->Owner, nullptr);
      sPLineVertex* again = NewsPLineVertex(&p, "test", 1);
      // Only membership is checked: the order in which a run's vertices come back is left open,
      // unlike the last-in, first-out order of single drops.
      EXPECT_NE(std::find(dropped.begin(), dropped.end(), again), dropped.end());
    }
    // The run's vertices are used up by now. Six places of the block were taken at the start, so
    // the next is place 6.
    EXPECT_EQ(NewsPLineVertex(&p, "test", 1), &Block(p, 0)->Vertices[6]);
    ExpectWellFormed(p);
  }
}

// The run must lead from its first to its last vertex along the Next links of one polyline.
// Anything else returns -1 and drops nothing, not even the vertices up to where the walk failed.
TEST(PlineTest, VertexRunIsRefusedWithThePolylineUnchanged) {
  Poly p({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  Poly other({{5, 5, 0}});
  sPLineVertex* second = p.FirstVertex->Next;
  EXPECT_EQ(DropsPLineVertexRun(nullptr, second), -1);
  EXPECT_EQ(DropsPLineVertexRun(second, nullptr), -1);
  EXPECT_EQ(DropsPLineVertexRun(p.LastVertex, p.FirstVertex), -1);  // the last does not follow
  EXPECT_EQ(DropsPLineVertexRun(second, other.FirstVertex), -1);
  EXPECT_EQ(DropsPLineVertexRun(other.FirstVertex, second), -1);
  DropsPLineVertex(second);
  // The vertex is still in the block's memory but belongs to no list, so it cannot start a run.
  EXPECT_EQ(DropsPLineVertexRun(second, second), -1);  // already free
  EXPECT_EQ(Contents(p), (std::vector<V>{{0, 0, 0}, {2, 0, 0}}));
  ExpectWellFormed(p);
  ExpectWellFormed(other);
}

TEST(PlineTest, VertexFromVectorStartsAtTheOriginThenFollowsTheVector) {
  Poly p;
  // With no vertex to start from, the distance 5 and the angle 1 are ignored and the vertex lies
  // at the origin.
  sPLineVertex* first = NewsPLineVertexFromVector(&p, 5, 1, "test", 1);
  EXPECT_EQ(first->x, 0);
  EXPECT_EQ(first->y, 0);
  EXPECT_EQ(first->z, 0);
  first->x = 1;
  first->y = 2;
  first->z = 3;
  // The angle is in radians: from (1, 2, 3), a distance of 2 at a quarter turn leads to (1, 4, 3).
  // z comes from the previous vertex.
  sPLineVertex* second = NewsPLineVertexFromVector(&p, 2, std::numbers::pi / 2, "test", 2);
  // The cosine of pi / 2 is not exactly zero in doubles, so x may differ from 1 in its last
  // digits.
  EXPECT_NEAR(second->x, 1, 1e-15);
  EXPECT_DOUBLE_EQ(second->y, 4);
  EXPECT_EQ(second->z, 3);
}

// ---------------------------------------------------- reversing and joining

TEST(PlineTest, ReverseCarriesEachArcToItsSegment) {
  struct Case {
    bool closed;
    std::vector<V> in;
    std::vector<V> out;
  };
  // A bulge belongs to the segment that starts at its vertex. Read backwards, that segment starts
  // at its other end, so the bulge moves by one vertex and changes sign: the 0.5 between x = 1 and
  // x = 2 becomes -0.5 at x = 2. On a closed line the 0.75 of the closing segment ends up as -0.75
  // at the new last vertex.
  const std::vector<Case> cases = {
      {false, {{0, 0, 0.25}, {1, 0, 0.5}, {2, 0, 0}}, {{2, 0, -0.5}, {1, 0, -0.25}, {0, 0, 0}}},
      // The last bulge of an open polyline belongs to no segment.
      {false, {{0, 0, 0.25}, {1, 0, 0.5}, {2, 0, 0.75}}, {{2, 0, -0.5}, {1, 0, -0.25}, {0, 0, 0}}},
      {true, {{0, 0, 0.25}, {1, 0, 0.5}, {2, 0, 0.75}}, {{2, 0, -0.5}, {1, 0, -0.25}, {0, 0, -0.75}}},
      {false, {{3, 4, 0.5}}, {{3, 4, 0}}},
  };
  for (const Case& c : cases) {
    Poly p(c.in, c.closed);
    for (sPLineVertex* v = p.FirstVertex; v; v = v->Next) {
      // Tying z to x lets the check below work without knowing the new order. The user fields and
      // Station are filled to show that a reversal does not carry them over.
      v->z = v->x + 10;
      v->UserData1 = 1;
      v->UserData2 = 2;
      v->UserPtr = &p;
      v->Station = 3;
    }
    EXPECT_EQ(ReversesPLine(&p), 1);
    EXPECT_EQ(Contents(p), c.out);
    EXPECT_EQ(p.Closed, c.closed ? 1 : 0);
    for (const sPLineVertex* v = p.FirstVertex; v; v = v->Next) {
      EXPECT_EQ(v->z, v->x + 10);
      EXPECT_EQ(v->UserData1, 0);
      EXPECT_EQ(v->UserData2, 0);
      EXPECT_EQ(v->UserPtr, nullptr);
      EXPECT_EQ(v->Station, 0);
    }
    ExpectWellFormed(p);
  }
  EXPECT_EQ(ReversesPLine(nullptr), 1);
  Poly empty;
  EXPECT_EQ(ReversesPLine(&empty), 1);
  // An empty line is finished at once, without allocating a block for it.
  EXPECT_EQ(empty.Blocks.Head, nullptr);
}

// Each reversal builds 100 new vertices while the old 100 are still there. That needs 200 places,
// so two blocks, and later rounds must live on what the previous one gave back. After four rounds,
// an even number, the original order is back.
TEST(PlineTest, ReverseRecyclesTheOldVertices) {
  Poly p;
  for (int32_t i = 0; i < 100; ++i) p.Add(i, 0);
  for (int32_t round = 0; round < 4; ++round) ReversesPLine(&p);
  EXPECT_EQ(CountLListElements(&p.Blocks), 2);
  EXPECT_EQ(p.FirstVertex->x, 0);
  EXPECT_EQ(p.LastVertex->x, 99);
  ExpectWellFormed(p);
}

// The third argument asks for the second line backwards, and the fourth drops the second line
// after a successful join.
TEST(PlineTest, JoinReversedAppendsTheSecondBackwardsWithItsArcsReversed) {
  Poly a({{-1, 0, 0}});
  Poly b({{0, 0, 0.25}, {1, 1, 0.5}, {2, 0, 0}}, true);
  EXPECT_EQ(JoinsPLines(&a, &b, true, false), 1);
  EXPECT_EQ(Contents(a), (std::vector<V>{{-1, 0, 0}, {2, 0, -0.5}, {1, 1, -0.25}, {0, 0, 0}}));
  // The second line was closed, but a join takes over its vertices only, not its flag.
  EXPECT_EQ(a.Closed, 0);
  EXPECT_EQ(b.Vertexes(), 3);

  EXPECT_EQ(JoinsPLines(&a, &b, false, true), 1);
  // Four vertices from before plus three make seven. This time they go in forwards, so the last is
  // the one at x = 2.
  EXPECT_EQ(a.Vertexes(), 7);
  EXPECT_EQ(a.LastVertex->x, 2);
  EXPECT_EQ(b.FirstVertex, nullptr);
  EXPECT_EQ(b.Blocks.Head, nullptr);
  ExpectWellFormed(a);

  // Nothing to do: same polyline, or an empty second one (which is kept).
  EXPECT_EQ(JoinsPLines(&a, &a, false, true), 1);
  // Joining a line to itself must not drop it either, although the fourth argument asks for the
  // second line to go.
  EXPECT_EQ(a.Vertexes(), 7);
  EXPECT_EQ(JoinsPLines(&a, nullptr, false, true), 1);
}

TEST(PlineTest, ReversedAppendEqualsAppendingTheReversedCopy) {
  Poly arcs({{0, 0, 0.3}, {2, 0, -0.7}, {3, 1, 0}, {4, 4, 1.2}, {6, 3, 0.9}});
  Poly viaAppend({{-5, 0, 0.1}});
  EXPECT_EQ(AppendsPLineVertices(&viaAppend, &arcs, true), 1);

  Poly reversed;
  CopysPline(&reversed, &arcs, "test", 1, false, nullptr, nullptr);
  ReversesPLine(&reversed);
  // Both targets start with the same vertex, so only the appended part can make the two lists
  // differ.
  Poly viaReverse({{-5, 0, 0.1}});
  AppendsPLineVertices(&viaReverse, &reversed, false);
  EXPECT_EQ(Contents(viaAppend), Contents(viaReverse));

  // A straight source reads the same backwards with either rule.
  Poly straight({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  Poly out;
  AppendsPLineVertices(&out, &straight, true);
  EXPECT_EQ(Contents(out), (std::vector<V>{{1, 1, 0}, {1, 0, 0}, {0, 0, 0}}));
}

TEST(PlineTest, AppendCopiesPointsAndBulgesOnly) {
  Poly source({{0, 0, 0.5}, {1, 0, 0}});
  source.FirstVertex->z = 7;
  source.FirstVertex->UserData1 = 3;
  source.FirstVertex->Station = 2;
  Poly dest;
  EXPECT_EQ(AppendsPLineVertices(&dest, &source, false), 1);
  EXPECT_EQ(Contents(dest), Contents(source));
  EXPECT_EQ(dest.FirstVertex->z, 7);
  EXPECT_EQ(dest.FirstVertex->UserData1, 0);
  EXPECT_EQ(dest.FirstVertex->Station, 0);
  // Source and target are the same list here. The call does nothing and reports success, so the
  // count stays at 2.
  EXPECT_EQ(AppendsPLineVertices(&dest, &dest, false), 1);
  EXPECT_EQ(dest.Vertexes(), 2);
}

// ------------------------------------------------------------------ copying

TEST(PlineTest, CopyRunsFromStartThroughEndOrToTheLast) {
  Poly source({{0, 0, 0}, {1, 0, 0.5}, {2, 0, 0}, {3, 0, 0}}, true);
  sPLineVertex* v1 = source.GetVertex(1);
  sPLineVertex* v2 = source.GetVertex(2);
  v1->UserPtr = &source;
  v1->UserData2 = 5;
  v1->Station = 10;
  // The vertex at (9, 9) shows that a copy replaces what the target held instead of adding to it.
  Poly dest({{9, 9, 0}});

  // The true asks for UserPtr to be copied. The range includes both of its ends, unlike that of
  // AppendsPLineVertexRange.
  EXPECT_EQ(CopysPline(&dest, &source, "test", 1, true, v1, v2), 1);
  EXPECT_EQ(Contents(dest), (std::vector<V>{{1, 0, 0.5}, {2, 0, 0}}));
  EXPECT_EQ(dest.Closed, 1);  // also for a part
  EXPECT_EQ(dest.FirstVertex->UserPtr, &source);
  EXPECT_EQ(dest.FirstVertex->UserData2, 5);
  EXPECT_EQ(dest.FirstVertex->Station, 10);

  // An end before the start: the copy runs to the last vertex.
  EXPECT_EQ(CopysPline(&dest, &source, "test", 1, false, v2, v1), 1);
  EXPECT_EQ(Contents(dest), (std::vector<V>{{2, 0, 0}, {3, 0, 0}}));
  EXPECT_EQ(CopysPline(&dest, &source, "test", 1, false, v1, nullptr), 1);
  EXPECT_EQ(dest.Vertexes(), 3);
  // UserPtr is left out when the flag is false, whereas Station is copied in either case.
  EXPECT_EQ(dest.FirstVertex->UserPtr, nullptr);
  EXPECT_EQ(dest.FirstVertex->Station, 10);
  ExpectWellFormed(dest);
}

// The start and end vertices are checked before the target is touched, so a refused copy leaves
// the old contents in place. A foreign start vertex is refused even when the source is null.
TEST(PlineTest, CopyRefusesVerticesOfAnotherPolylineAndLeavesDestAlone) {
  Poly source({{0, 0, 0}, {1, 0, 0}});
  Poly other({{5, 5, 0}});
  Poly dest({{9, 9, 0}});
  EXPECT_EQ(CopysPline(&dest, &source, "test", 1, false, other.FirstVertex, nullptr), -1);
  EXPECT_EQ(CopysPline(&dest, &source, "test", 1, false, nullptr, other.FirstVertex), -1);
  EXPECT_EQ(CopysPline(&dest, nullptr, "test", 1, false, other.FirstVertex, nullptr), -1);
  EXPECT_EQ(CopysPline(nullptr, &source, "test", 1, false, nullptr, nullptr), -1);
  EXPECT_EQ(Contents(dest), (std::vector<V>{{9, 9, 0}}));
  // A null source empties Dest.
  EXPECT_EQ(CopysPline(&dest, nullptr, "test", 1, false, nullptr, nullptr), 1);
  EXPECT_TRUE(dest.IsEmpty());
}

// The range lies in the very list that is to be replaced, so its vertices have to be copied before
// the old ones are given up.
TEST(PlineTest, CopyOntoItselfKeepsTheRange) {
  Poly p({{0, 0, 0}, {1, 0, 0.5}, {2, 0, 0}, {3, 0, 0}});
  EXPECT_EQ(CopysPline(&p, &p, "test", 1, false, p.GetVertex(1), p.GetVertex(2)), 1);
  EXPECT_EQ(Contents(p), (std::vector<V>{{1, 0, 0.5}, {2, 0, 0}}));
  ExpectWellFormed(p);
  EXPECT_EQ(CopyListStructsPline(&p, &p, "test", 1, false), 1);
  EXPECT_EQ(p.Vertexes(), 2);
}

TEST(PlineTest, RecordCopyOverAByteCopiedHeaderLeavesTheSourceIntact) {
  Poly source({{0, 0, 0.5}, {1, 2, 0}}, true);
  source.FirstVertex->UserPtr = &source;
  sPLine dest;
  // From here both headers point at the same vertices and blocks. The copy must treat the target's
  // pointers as not its own: freeing them would destroy the source.
  std::memcpy(static_cast<void*>(&dest), &source, sizeof dest);  // as a record copy leaves it
  EXPECT_EQ(CopyListStructsPline(&dest, &source, "test", 1, false), 1);
  EXPECT_NE(dest.FirstVertex, source.FirstVertex);
  EXPECT_NE(dest.Blocks.Head, source.Blocks.Head);
  EXPECT_EQ(Contents(dest), Contents(source));
  EXPECT_EQ(dest.Closed, 1);
  // The source's UserPtr points at the source itself; with false the copy does not keep it.
  EXPECT_EQ(dest.FirstVertex->UserPtr, nullptr);
  ExpectWellFormed(source);
  ExpectWellFormed(dest);
  // Dropping the copy is the final proof that the two no longer share a block: the source must
  // still read the same afterwards.
  DropsPLineVertexList(&dest);
  EXPECT_EQ(Contents(source), (std::vector<V>{{0, 0, 0.5}, {1, 2, 0}}));
  EXPECT_EQ(CopyListStructsPline(nullptr, &source, "test", 1, false), -1);
  EXPECT_EQ(CopyListStructsPline(&dest, nullptr, "test", 1, false), 1);
  EXPECT_TRUE(dest.IsEmpty());
}

TEST(PlineTest, AppendRangeStopsBeforeTheEndVertex) {
  Poly source({{0, 0, 0.1}, {1, 0, 0.2}, {2, 0, 0.3}, {3, 0, 0.4}});
  sPLineVertex* v1 = source.GetVertex(1);
  sPLineVertex* v2 = source.GetVertex(2);
  struct Case {
    const sPLineVertex* start;
    const sPLineVertex* end;
    int32_t result;
    std::vector<V> appended;
  };
  // The end vertex itself is left out, so v1 to v2 yields one vertex. With two nulls the range
  // runs from the first vertex up to, but not including, the last, so x = 3 is missing. An end
  // that comes before the start is refused.
  const std::vector<Case> cases = {
      {v1, v2, 1, {{1, 0, 0.2}}},
      {v1, v1, 1, {{1, 0, 0.2}, {2, 0, 0.3}, {3, 0, 0.4}}},  // the same vertex: to the last
      {nullptr, nullptr, 1, {{0, 0, 0.1}, {1, 0, 0.2}, {2, 0, 0.3}}},
      {v2, v1, -1, {}},
  };
  for (const Case& c : cases) {
    Poly dest;
    EXPECT_EQ(AppendsPLineVertexRange(&dest, &source, c.start, c.end), c.result);
    EXPECT_EQ(Contents(dest), c.appended);
  }
  Poly other({{5, 5, 0}});
  Poly dest;
  EXPECT_EQ(AppendsPLineVertexRange(&dest, &source, other.FirstVertex, nullptr), -1);
  // Appending a range of a line to itself is an error here, whereas AppendsPLineVertices accepts
  // the same line and does nothing.
  EXPECT_EQ(AppendsPLineVertexRange(&source, &source, nullptr, nullptr), -1);
  EXPECT_EQ(AppendsPLineVertexRange(&dest, &dest, nullptr, nullptr), -1);
  EXPECT_EQ(AppendsPLineVertexRange(&dest, nullptr, nullptr, nullptr), -1);
}

// The second line goes in as a whole, so its first vertex becomes the new first and its order is
// kept. Inserting its vertices one after another at the front would turn it around.
TEST(PlineTest, PrependPutsTheSecondInFrontInItsOwnOrder) {
  Poly p({{10, 0, 0}});
  Poly second({{0, 0, 0.5}, {1, 0, 0}, {2, 0, 0.25}});
  EXPECT_EQ(PrependsPLineVertices(&p, &second), 1);
  EXPECT_EQ(Contents(p), (std::vector<V>{{0, 0, 0.5}, {1, 0, 0}, {2, 0, 0.25}, {10, 0, 0}}));
  ExpectWellFormed(p);
  // Putting a line in front of itself reports success and changes nothing.
  EXPECT_EQ(PrependsPLineVertices(&p, &p), 1);
  EXPECT_EQ(p.Vertexes(), 4);
}

// ----------------------------------------------------------- circle, CRC

TEST(PlineTest, CircleHasAtLeastSixteenPointsAndRepeatsTheFirstWhenOpen) {
  const sPoint centre{1, 2, 3};
  Poly closed;
  EXPECT_EQ(sPLineFromCircle(&closed, &centre, 2, 4, true), 1);
  // Four points were asked for and raised to the minimum of 16.
  EXPECT_EQ(closed.Vertexes(), 16);
  EXPECT_EQ(closed.Closed, 1);
  for (const sPLineVertex* v = closed.FirstVertex; v; v = v->Next) {
    EXPECT_NEAR(std::hypot(v->x - 1, v->y - 2), 2, 1e-12);
    EXPECT_EQ(v->z, 3);
    EXPECT_EQ(v->Bulge, 0);
  }
  // The first point lies at angle 0, so x is 1 + 2 = 3. With 16 points, index 4 is a quarter of
  // the way round, where y is 2 + 2 = 4.
  EXPECT_EQ(closed.FirstVertex->x, 3);
  EXPECT_NEAR(closed.GetVertex(4)->y, 4, 1e-12);  // a quarter turn counter-clockwise

  Poly open;
  EXPECT_EQ(sPLineFromCircle(&open, &centre, 2, 4, false), 1);
  EXPECT_EQ(open.Vertexes(), 17);
  EXPECT_EQ(open.Closed, 0);
  // The comparison is exact, so the closing point has to repeat the first one's values. A sine of
  // a full turn would miss them by rounding.
  EXPECT_EQ(Contents(open).back(), Contents(open).front());
  // The flag is 0, but IsClosed also accepts a line whose last point repeats its first.
  EXPECT_TRUE(open.IsClosed());

  Poly many;
  sPLineFromCircle(&many, &centre, 1, 40, true);
  EXPECT_EQ(many.Vertexes(), 40);
  // Without a centre nothing is built, the call reports success, and the 40 vertices from before
  // stay.
  EXPECT_EQ(sPLineFromCircle(&many, nullptr, 1, 40, true), 1);
  EXPECT_EQ(many.Vertexes(), 40);
}

// The byte sequence stored as a drawing's checksum, built independently.
uint32_t ReferenceCrc(const sPLine& p) {
  // The flag takes up four bytes, the flag itself and three zeros. Each vertex adds four doubles,
  // 32 bytes, so the three-vertex line in the test below gives 4 + 96 = 100 bytes.
  std::vector<unsigned char> bytes = {p.Closed, 0, 0, 0};
  for (const sPLineVertex* v = p.FirstVertex; v; v = v->Next)
    for (double d : {v->x, v->y, v->z, v->Bulge}) {
      const uint64_t bits = std::bit_cast<uint64_t>(d);
      // Shifting takes the lowest byte first, so the sequence is the same whatever the byte order
      // of the machine.
      for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
    }
  return static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

TEST(PlineTest, CrcCoversClosedFlagPointsAndBulgesOnly) {
  EXPECT_EQ(sPLineCRC(nullptr), 0u);
  Poly empty;
  // The checksum of four zero bytes: an empty, open line still contributes its flag. A null
  // polyline gives 0 instead.
  EXPECT_EQ(sPLineCRC(&empty), 0x2144DF1Cu);

  Poly p({{1.5, -2, 0.25}, {3, 4, 0}, {-7e10, 1e-9, -1}}, true);
  p.GetVertex(1)->z = 12.5;
  const uint32_t crc = sPLineCRC(&p);
  EXPECT_EQ(crc, ReferenceCrc(p));
  // These fields are not part of the byte sequence, so changing them must leave the checksum as it
  // was.
  p.FirstVertex->UserData1 = 4;
  p.FirstVertex->UserPtr = &p;
  p.FirstVertex->Station = 8;
  EXPECT_EQ(sPLineCRC(&p), crc);
  p.Closed = 0;
  EXPECT_NE(sPLineCRC(&p), crc);
  EXPECT_EQ(sPLineCRC(&p), ReferenceCrc(p));
}

TEST(PlineTest, CalcCRC32AgreesWithZlib) {
  // A fixed seed keeps the bytes the same from run to run, so a failure can be repeated.
  std::srand(42);
  std::vector<unsigned char> bytes(5000);
  for (unsigned char& b : bytes) b = static_cast<unsigned char>(std::rand());
  for (int32_t length : {1, 3, 64, 1001, 5000}) {
    const auto expected = static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(length)));
    EXPECT_EQ(CalcCRC32(bytes.data(), length), expected) << length;
    // In pieces through the running value.
    uint32_t running = 0xFFFFFFFFu;
    // The running value starts with all bits set and is carried from call to call, while the
    // return value is the finished checksum. For length 1 the first piece is empty and the second
    // holds the single byte.
    UpdateCRC32(&running, bytes.data(), length / 2);
    EXPECT_EQ(UpdateCRC32(&running, bytes.data() + length / 2, length - length / 2), expected);
  }
  EXPECT_EQ(CalcCRC32(bytes.data(), 0), 0u);
  uint32_t running = 0x1234u;
  UpdateCRC32(&running, bytes.data(), 0);
  // An empty piece must leave the running value alone, whatever it is.
  EXPECT_EQ(running, 0x1234u);
}

// ------------------------------------------------------------ inline members

TEST(PlineTest, IsClosedFollowsTheFlagAndRepeatedEnds) {
  struct Case {
    std::vector<V> vertices;
    bool flag;
    bool closed;
  };
  // With three or more vertices either the flag or a repeated first point is enough. Two vertices
  // enclose an area only if a segment is curved, so the flag on a straight pair does not count,
  // and one vertex or none is never closed.
  const std::vector<Case> cases = {
      {{}, true, false},
      {{{0, 0, 0}}, true, false},
      {{{0, 0, 0}, {0, 0, 0}}, false, false},      // two identical points, straight
      {{{0, 0, 0}, {1, 0, 0}}, true, false},       // two straight vertices, even flagged
      {{{0, 0, 0.5}, {1, 0, 0}}, true, true},      // two vertices with an arc
      {{{0, 0, 0.5}, {0, 0, 0}}, false, true},     // ... or repeating the point
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, true, true},
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, false, false},
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, false, true},  // a triangle repeating its first point
  };
  for (const Case& c : cases) {
    Poly p(c.vertices, c.flag);
    EXPECT_EQ(p.IsClosed(), c.closed) << c.vertices.size() << " vertices, flag " << c.flag;
  }
  EXPECT_FALSE(sPLine::IsClosed(nullptr));
  Poly tri({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}});
  // The ends now agree in x and y only. z takes part in the comparison, so the triangle is open.
  tri.LastVertex->z = 1;
  EXPECT_FALSE(tri.IsClosed());
}

TEST(PlineTest, QueriesOnEmptyAndNullPolylines) {
  Poly empty;
  EXPECT_EQ(empty.Vertexes(), 0);
  EXPECT_EQ(empty.GetVertex(0), nullptr);
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_FALSE(empty.IsALine());
  // The static forms take the polyline as an argument, so they can be asked about a null one. It
  // behaves like an empty line.
  EXPECT_EQ(sPLine::Vertexes(nullptr), 0);
  EXPECT_EQ(sPLine::GetVertex(nullptr, 0), nullptr);
  EXPECT_TRUE(sPLine::IsEmpty(nullptr));
  EXPECT_FALSE(sPLine::IsALine(nullptr));
  EXPECT_FALSE(sPLine::HasBulges(nullptr));
  EXPECT_EQ(sPLine::GetFirstVertex(nullptr), nullptr);
  EXPECT_EQ(sPLine::GetLastVertex(nullptr), nullptr);
  EXPECT_EQ(sPLineVertex::NextVertex(nullptr), nullptr);
  EXPECT_EQ(sPLineVertex::PreviousVertex(nullptr), nullptr);
  EXPECT_FALSE(sPLine::VertexBelongs(nullptr, nullptr));
  sPLine::Zap(nullptr);
  sPLine::Drop(nullptr);

  Poly p({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  EXPECT_EQ(p.Vertexes(), 3);
  EXPECT_EQ(p.GetVertex(2), p.LastVertex);
  // Indexes run from 0 to the count less one; anything outside gives null instead of the nearest
  // vertex.
  EXPECT_EQ(p.GetVertex(3), nullptr);
  EXPECT_EQ(p.GetVertex(-1), nullptr);
  EXPECT_TRUE(p.IsALine());
  EXPECT_EQ(p.GetVertex(1)->NextVertex(), p.LastVertex);
  EXPECT_TRUE(p.VertexBelongs(p.GetVertex(1)));
  EXPECT_FALSE(empty.VertexBelongs(p.GetVertex(1)));
  EXPECT_FALSE(p.HasBulges());
  // On an open line this bulge belongs to no segment, and a reversal would discard it, yet
  // HasBulges still reports it.
  p.LastVertex->Bulge = 0.1;  // counts even on an open polyline
  EXPECT_TRUE(p.HasBulges());
}

TEST(PlineTest, AddFormsFillTheVertex) {
  Poly p;
  int marker = 0;
  sPLineVertex* a = p.Add(1, 2, 3, 0.5, 7, 8, &marker);
  const sPoint point{4, 5, 6};
  sPLineVertex* b = p.Add(&point, 0.25, 9);
  // A pointer as the sixth argument selects the overload that fills UserPtr and leaves UserData2
  // at 0.
  sPLineVertex* c = p.Add(0.0, 0.0, 0.0, 0.0, 11, &marker);
  EXPECT_EQ((std::vector<double>{a->x, a->y, a->z, a->Bulge}), (std::vector<double>{1, 2, 3, 0.5}));
  EXPECT_EQ(a->UserData1, 7);
  EXPECT_EQ(a->UserData2, 8);
  EXPECT_EQ(a->UserPtr, &marker);
  EXPECT_EQ((std::vector<double>{b->x, b->y, b->z, b->Bulge}), (std::vector<double>{4, 5, 6, 0.25}));
  EXPECT_EQ(b->UserData1, 9);
  EXPECT_EQ(c->UserData1, 11);
  EXPECT_EQ(c->UserData2, 0);
  EXPECT_EQ(c->UserPtr, &marker);
  sPLineVertex copy{};
  // The false leaves UserPtr out. Owner stays null because the copy is a value on the stack that
  // belongs to no list.
  copy.Copy(a, false);
  EXPECT_EQ(copy.UserPtr, nullptr);
  EXPECT_EQ(copy.Owner, nullptr);
  EXPECT_EQ(copy.UserData2, 8);
}

TEST(PlineTest, TransformMovesPointsAndKeepsBulges) {
  Poly p({{0, 0, 0.5}, {1, 2, -0.25}});
  sMatrix m;
  MatrixInit(&m);
  MatrixTranslate(&m, 10, -1, 2);
  EXPECT_EQ(TransformsPLine(&m, &p), 1);
  // The shift of (10, -1) takes (1, 2) to (11, 1). A bulge describes the shape of an arc and not
  // its place, so a shift leaves it alone.
  EXPECT_EQ(Contents(p), (std::vector<V>{{10, -1, 0.5}, {11, 1, -0.25}}));
  EXPECT_EQ(p.FirstVertex->z, 2);
  EXPECT_EQ(TransformsPLine(&m, nullptr), 1);
}

// -------------------------------------------------------- allocation failure

class PlineAllocationTest : public EngineTest {};

// With blocks refused, each service must stop with -1 or null and leave well-formed lists behind.
// The source and the first target are filled before the hook goes in, since they need blocks of
// their own.
TEST_F(PlineAllocationTest, NoBlockMeansNoVertexAndCopiesStop) {
  Poly source;
  for (int32_t i = 0; i < 200; ++i) source.Add(i, 0);
  Poly dest({{-1, 0, 0}});  // one block, 179 vertices free
  HookGuard hook;
  failBlocks = true;

  Poly fresh;
  EXPECT_EQ(NewsPLineVertex(&fresh, "test", 1), nullptr);
  EXPECT_EQ(fresh.Add(1, 2), nullptr);
  EXPECT_TRUE(fresh.IsEmpty());
  EXPECT_EQ(fresh.Blocks.Head, nullptr);
  EXPECT_NE(testing_support::CommandLineCapture().find(u"out of memory"), std::u16string::npos);

  // An append takes what the block still holds, then stops and says so.
  EXPECT_EQ(AppendsPLineVertices(&dest, &source, false), -1);
  EXPECT_EQ(dest.Vertexes(), 180);
  EXPECT_EQ(dest.LastVertex->x, 178);
  ExpectWellFormed(dest);

  // This line owns no block, so every service below that has to add a vertex to it fails on the
  // first one.
  Poly partial;
  EXPECT_EQ(CopysPline(&partial, &source, "test", 1, false, nullptr, nullptr), -1);
  EXPECT_EQ(CopyListStructsPline(&partial, &source, "test", 1, false), -1);
  EXPECT_EQ(AppendsPLineVertices(&partial, &source, true), -1);
  EXPECT_EQ(JoinsPLines(&partial, &source, false, true), -1);
  EXPECT_EQ(source.Vertexes(), 200);  // a join cut short does not drop the second polyline
  EXPECT_EQ(PrependsPLineVertices(&partial, &source), -1);
  EXPECT_EQ(sPLineFromCircle(&partial, &source.FirstVertex->Point, 1, 16, true), -1);

  // A chain that needs a block it cannot have leaves the polyline as it
  // was and gives back what it took.
  const std::vector<V> held = Contents(dest);
  // The block is full, so even a chain of one needs a new block.
  EXPECT_EQ(InsertsPLineVertexChain(&dest, dest.FirstVertex, 1, "test", 1), nullptr);
  EXPECT_EQ(Contents(dest), held);
  ExpectWellFormed(dest);
  // Giving back two vertices makes room for exactly two. A chain of three takes both and then
  // fails; the chain of two afterwards succeeds only if both were given back.
  DropsPLineVertex(dest.LastVertex);
  DropsPLineVertex(dest.LastVertex);
  const std::vector<V> shorter = Contents(dest);
  EXPECT_EQ(InsertsPLineVertexChain(&dest, dest.FirstVertex, 3, "test", 1), nullptr);
  EXPECT_EQ(Contents(dest), shorter);
  ExpectWellFormed(dest);
  ASSERT_NE(InsertsPLineVertexChain(&dest, dest.FirstVertex, 2, "test", 1), nullptr);
  EXPECT_EQ(dest.Vertexes(), 180);
  ExpectWellFormed(dest);
  Poly empty;
  EXPECT_EQ(InsertsPLineVertexChain(&empty, nullptr, 3, "test", 1), nullptr);
  EXPECT_TRUE(empty.IsEmpty());
  // No block may be left hanging on an empty line after the failed attempt.
  EXPECT_EQ(empty.Blocks.Head, nullptr);

  // Reversing needs fresh vertices: the polyline stays as it was.
  const std::vector<V> before = Contents(source);
  source.FirstVertex->UserData1 = 5;
  // The source holds 200 of the 360 places in its two blocks. The 160 that are free are too few
  // for 200 new vertices, so a third block is needed and refused.
  EXPECT_EQ(ReversesPLine(&source), -1);
  EXPECT_EQ(Contents(source), before);
  // A reversal clears the user fields, so the 5 shows that the original vertices are still the
  // ones in the list.
  EXPECT_EQ(source.FirstVertex->UserData1, 5);
  ExpectWellFormed(source);
  failBlocks = false;
  EXPECT_EQ(ReversesPLine(&source), 1);
  EXPECT_EQ(source.FirstVertex->x, 199);
  ExpectWellFormed(source);
}

// ------------------------------------------------------------ function table

class PlineSlotsTest : public EngineTest {};

// Calls the services through the table instead of directly. The casts turn the test's Poly into
// the plain sPLine pointer that the entries take.
TEST_F(PlineSlotsTest, StubsReachThePolylineServices) {
  Poly p;
  sPLineVertex* made = CallSlot<slot::NewsPLineVertex, sPLineVertex*>(static_cast<sPLine*>(&p), "test", 1);
  EXPECT_EQ(made, p.FirstVertex);
  made = CallSlot<slot::NewsPLineInsertedVertex, sPLineVertex*>(static_cast<sPLine*>(&p), static_cast<sPLineVertex*>(nullptr), "t", 1);
  // With no predecessor the new vertex goes in front of the one made before, so it is the first.
  EXPECT_EQ(made, p.FirstVertex);
  p.FirstVertex->Bulge = 0.5;
  EXPECT_EQ((CallSlot<slot::ReversesPLine, int32_t>(static_cast<sPLine*>(&p))), 1);
  EXPECT_EQ((CallSlot<slot::sPLineCRC, uint32_t>(static_cast<const sPLine*>(&p))), sPLineCRC(&p));
  // The line has two vertices, and the arc of 0.5 started at the old first one. Reversed, it
  // starts at the other end with the opposite sign.
  EXPECT_EQ(p.FirstVertex->Bulge, -0.5);  // reversed
  // The angle is twice the arc tangent of the bulge, about -0.927 radians for -0.5.
  EXPECT_EQ((CallSlot<slot::GetBulgeAngleFromVertex, double>(static_cast<const sPLineVertex*>(p.FirstVertex))), 2 * std::atan(-0.5));
  for (int32_t slot : {625, 661, 662, 663, 664, 665, 680, 690, 691, 695, 703, 704, 720, 721, 722, 723, 733})
    EXPECT_NE(*SlotCell(Settings, slot), nullptr) << slot;

  // With the module marked as down, the stubs answer by themselves: -11 in the return type of the
  // call, which as an unsigned 32-bit number is 4294967285, and null where a pointer is returned.
  Settings->ModuleDown[kDownDWG] = 1;
  EXPECT_EQ((CallSlot<slot::sPLineCRC, uint32_t>(static_cast<const sPLine*>(&p))), static_cast<uint32_t>(-11));
  EXPECT_EQ((CallSlot<slot::GetBulgeAngleFromVertex, double>(static_cast<const sPLineVertex*>(p.FirstVertex))), -11.0);
  EXPECT_EQ((CallSlot<slot::NewsPLineVertex, sPLineVertex*>(static_cast<sPLine*>(&p), "test", 1)), nullptr);
  // Cleared again so that the mark does not outlast the checks that need it.
  Settings->ModuleDown[kDownDWG] = 0;
}

}  // namespace

}  // namespace dwg_pline_test
}  // namespace
