// Polylines and their vertex pool: taking and dropping vertices, copying,
// joining, reversing, transforming, fingerprinting; and their measures:
// lengths, points along, sub-polylines, the closest point, a vertex offset
// and the flattening of arcs.
//
// A polyline owns blocks of 180 vertices (struct id 712) and a free list
// threaded through the vertices' next field. Vertices are taken from the free
// list in block order and given back to it; blocks are freed only all
// together, when the last vertex goes or the whole list is dropped.
#include "dwg/DWG_pline.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_MemoryUnfilled.h"
#include "clay/CLAY_RecordPool.h"
#include "dwg/DWG_PolylineBlockPool.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_Predicates.h"
#include "dwg/DWG_Vectors.h"
#include "lib_dwg.h"
#include "lib_geom.h"
#include "platform/memory.h"

namespace {

constexpr char kSource[] = "..\\dwg\\DWG_pline";

static_assert(sizeof(sPLineVertexBuffer) == sizeof(StructHeader) + kVerticesPerBlock * sizeof(sPLineVertex));

// A polyline that has grown past this many blocks takes its further blocks
// from large allocations of many blocks each (chunks), advised to the
// system for large pages: fresh memory comes a small page at a time, and a
// polyline of a million vertices would spend more on the system's page
// faults than on its vertices. The chunks come from the C library like the
// blocks, so a heap that keeps its memory hands them out again warm.
// Smaller polylines never reach it, and a chunk at most doubles the memory
// of the polyline that asked for it.
constexpr int32_t kHeapBlocks = 256;
// A chunk's size: twice its predecessor's, starting from two large pages
// (so that at least one whole large page lies inside), up to this many bytes.
constexpr size_t kLargestChunk = size_t{64} << 20;

// The start of a chunk, before its blocks (a whole header's room, so that
// the blocks keep the alignment of heap records).
struct Chunk {
  size_t Bytes;        // the size allocated
  char* Unused;        // where the next block goes
  Chunk* NextToFree;   // the chunks found while releasing a polyline's blocks
};
static_assert(sizeof(Chunk) <= sizeof(StructHeader));

// A chunk's blocks name the chunk as their parent; heap blocks have none.
Chunk* ChunkOf(const void* block) { return static_cast<Chunk*>(HeaderOf(block)->Parent); }

// A block's position in its polyline's list (0 for the first), kept in the
// padding of its header after the record kind, which no reader of a header
// looks at: the pool learns how many blocks a polyline has without walking
// them.
constexpr size_t kOrdinalAt = sizeof(int16_t);
static_assert(offsetof(StructHeader, Owner) >= kOrdinalAt + sizeof(uint32_t));

uint32_t OrdinalOf(const void* block) {
  uint32_t ordinal;
  std::memcpy(&ordinal, static_cast<const char*>(block) + kOrdinalAt, sizeof ordinal);
  return ordinal;
}

void SetOrdinal(void* block, uint32_t ordinal) {
  std::memcpy(static_cast<char*>(block) + kOrdinalAt, &ordinal, sizeof ordinal);
}

std::atomic<int64_t> liveChunks{0};

// The blocks of polylines that stay below the chunks come from a pool kept
// between calculations: a junction's recalculation makes and drops hundreds
// of polylines, and taking each block from the heap grew the heap, handed
// it back at the end and faulted it in again at the next run. Eight blocks
// a chunk keep a chunk below the size the C library serves from fresh
// mappings; idle chunks go back when a drawing closes.
constexpr int32_t kPooledBlocksPerChunk = 8;


// A new chunk of the given size; null when the heap has none.
Chunk* NewChunk(size_t bytes) {
  void* memory = std::malloc(bytes);
  if (!memory) return nullptr;
  liveChunks.fetch_add(1, std::memory_order_relaxed);
  platform::AdviseLargePages(memory, bytes);
  return new (memory) Chunk{bytes, static_cast<char*>(memory) + sizeof(StructHeader), nullptr};
}

// A block carved from the newest chunk, or from a new chunk twice its size;
// null when the heap gives no chunk (a single block is then asked for).
sPLineVertexBuffer* ChunkBlock(sPLine* pline, const char* file, int32_t line) {
  constexpr size_t kBlockBytes = sizeof(sPLineVertexBuffer);
  constexpr size_t kFirstChunk = 2 * platform::kLargePageBytes;
  const void* tail = pline->Blocks.Tail;
  Chunk* chunk = tail ? ChunkOf(tail) : nullptr;
  if (!chunk) {
    if (!tail || OrdinalOf(tail) + 1 < static_cast<uint32_t>(kHeapBlocks)) return nullptr;
  } else if (static_cast<size_t>(reinterpret_cast<char*>(chunk) + chunk->Bytes - chunk->Unused) < kBlockBytes) {
    chunk = NewChunk(std::min(2 * chunk->Bytes, kLargestChunk));
  }
  // The first chunk, or the heap had no memory for the next.
  if (!chunk) chunk = NewChunk(kFirstChunk);
  if (!chunk) return nullptr;
  auto* block = reinterpret_cast<sPLineVertexBuffer*>(chunk->Unused);
  chunk->Unused += kBlockBytes;
  // The header a heap block gets.
  StructHeader* header = &block->Header;
  std::memset(static_cast<void*>(header), 0, sizeof *header);
  header->StructID = kStructIdsPLineVertexBuffer;
  header->Self = block;
  header->SourceFile = file;
  header->SourceLine = line;
  header->Size = static_cast<int32_t>(kBlockBytes);
  header->Parent = chunk;
  return block;
}

// Makes one more block; its vertices are all untaken. They are not threaded
// onto the free list: that would write every vertex of the block up front.
// Kept out of line: taking a vertex, which calls it once in 180 times, is
// the pool's hot path and must stay small enough to be inlined.
[[gnu::noinline]] bool AddBlock(sPLine* pline, const char* file, int32_t line) {
  auto* block = ChunkBlock(pline, file, line);
  // Unfilled: a vertex is written whole when it is taken.
  if (!block)
    block = static_cast<sPLineVertexBuffer*>(
        PolylineBlockPool().AllocateUnfilled(kStructIdsPLineVertexBuffer, file, line));
  if (!block) return false;
  const void* tail = pline->Blocks.Tail;
  SetOrdinal(block, tail ? OrdinalOf(tail) + 1 : 0);
  AddToLList(block, &pline->Blocks);
  pline->UntakenVertices = static_cast<uint16_t>(kVerticesPerBlock);
  return true;
}

// Frees a list of blocks: the pool's one by one, the chunks' with their
// chunk once every block has been passed.
void FreeBlocks(void* first) {
  Chunk* chunks = nullptr;
  for (void* block = first; block;) {
    void* next = HeaderOf(block)->Next;
    if (Chunk* chunk = ChunkOf(block)) {
      // A chunk's blocks follow one another in the list, its first one first.
      if (block == reinterpret_cast<char*>(chunk) + sizeof(StructHeader)) {
        chunk->NextToFree = chunks;
        chunks = chunk;
      }
    } else {
      PolylineBlockPool().Release(block);
    }
    block = next;
  }
  while (chunks) {
    Chunk* next = chunks->NextToFree;
    std::free(chunks);
    liveChunks.fetch_sub(1, std::memory_order_relaxed);
    chunks = next;
  }
}

// A zeroed vertex, owned by the polyline's list but not yet linked: from the
// free list first, then the newest block's untaken vertices, then a new
// block; null when no block could be made.
sPLineVertex* FreshVertex(sPLine* pline, const char* file, int32_t line) {
  if (sPLineVertex* vertex = sPLine::TakePooledVertex(pline)) return vertex;
  if (!AddBlock(pline, file, line)) return nullptr;
  return sPLine::TakePooledVertex(pline);
}

// A zeroed vertex appended at the tail; null when no block could be made.
sPLineVertex* TakeVertex(sPLine* pline, const char* file, int32_t line) {
  sPLineVertex* vertex = FreshVertex(pline, file, line);
  if (!vertex) return nullptr;
  sPLine::LinkAtTail(pline, vertex);
  return vertex;
}

// Links a chain of the polyline's own vertices, first to last, after the
// preceding vertex (null: at the head), as InsertIntoListAfterNode links a
// record.
void LinkChainAfter(sPLine* pline, sPLineVertex* preceding, sPLineVertex* first, sPLineVertex* last) {
  sPLineVertex* next = preceding ? preceding->Next : pline->FirstVertex;
  first->Previous = preceding;
  last->Next = next;
  if (preceding)
    preceding->Next = first;
  else
    pline->FirstVertex = first;
  if (next)
    next->Previous = last;
  else
    pline->LastVertex = last;
}

// Hands a chain of vertices (linked first to last through next) to the free
// list in one splice.
void SpliceOntoFreeList(sPLine* pline, sPLineVertex* first, sPLineVertex* last) {
  if (!first) return;
  last->Next = pline->FreeVertices;
  pline->FreeVertices = first;
}

void ReleaseBlocks(sPLine* pline) {
  FreeBlocks(pline->Blocks.Head);
  pline->Blocks.Head = pline->Blocks.Tail = nullptr;
  pline->FreeVertices = nullptr;
  pline->UntakenVertices = 0;
}

// Appends a copy of the point and bulge; false when no vertex could be made.
bool AppendPointCopy(sPLine* pline, const sPLineVertex* source, double bulge, int32_t line) {
  sPLineVertex* vertex = TakeVertex(pline, kSource, line);
  if (!vertex) return false;
  vertex->x = source->x;
  vertex->y = source->y;
  vertex->z = source->z;
  vertex->Bulge = bulge;
  return true;
}

// Appends full copies of source's vertices from `from` up to and including
// `to` (or to the last vertex when `to` is not met). -1 when a vertex could
// not be made.
int32_t CopyVertices(sPLine* dest, const sPLineVertex* from, const sPLineVertex* to, const char* file,
                     int32_t line, bool copyUserData) {
  for (const sPLineVertex* v = from; v; v = v->Next) {
    sPLineVertex* copy = TakeVertex(dest, file, line);
    if (!copy) return -1;
    copy->Copy(v, copyUserData);
    if (v == to) break;
  }
  return 1;
}

void PutLittleEndian(unsigned char* out, double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  for (int32_t i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

}  // namespace

sPLineVertex* NewsPLineVertex(sPLine* PLine, const char* File, int32_t LineNo) {
  if (!PLine) return nullptr;
  return TakeVertex(PLine, File, LineNo);
}

sPLineVertex* NewsPLineInsertedVertex(sPLine* PLine, sPLineVertex* PreceedingVertex, const char* File,
                                      int32_t LineNo) {
  if (!PLine) return nullptr;
  // Linking after a vertex of another list would tie the two lists together.
  if (PreceedingVertex && !sPLine::VertexBelongs(PLine, PreceedingVertex)) return nullptr;
  // Linked straight into place: the envelope inserts tens of thousands of
  // vertices per computation.
  sPLineVertex* vertex = FreshVertex(PLine, File, LineNo);
  if (!vertex) return nullptr;
  LinkChainAfter(PLine, PreceedingVertex, vertex, vertex);
  return vertex;
}

sPLineVertex* InsertsPLineVertexChain(sPLine* PLine, sPLineVertex* PreceedingVertex, int32_t Count, const char* File,
                                     int32_t LineNo, const sPoint* Points) {
  if (!PLine || Count <= 0) return nullptr;
  if (PreceedingVertex && !sPLine::VertexBelongs(PLine, PreceedingVertex)) return nullptr;
  // The chain is built apart and linked in whole, so that a block that cannot
  // be had leaves the polyline as it was.
  sPLineVertex* first = nullptr;
  sPLineVertex* last = nullptr;
  for (int32_t i = 0; i < Count; ++i) {
    sPLineVertex* vertex = FreshVertex(PLine, File, LineNo);
    if (!vertex) {
      if (last) last->Next = nullptr;
      for (sPLineVertex* v = first; v; v = v->Next) v->Owner = nullptr;
      SpliceOntoFreeList(PLine, first, last);
      if (!PLine->FirstVertex) ReleaseBlocks(PLine);
      return nullptr;
    }
    if (Points) vertex->Point = Points[i];
    vertex->Previous = last;
    if (last)
      last->Next = vertex;
    else
      first = vertex;
    last = vertex;
  }
  LinkChainAfter(PLine, PreceedingVertex, first, last);
  return first;
}

sPLineVertex* NewsPLineVertexFromVector(sPLine* PLine, double Length, double Angle, const char* File,
                                        int32_t LineNo) {
  if (!PLine) return nullptr;
  const sPLineVertex* previous = PLine->LastVertex;
  sPLineVertex* vertex = TakeVertex(PLine, File, LineNo);
  if (!vertex) return nullptr;
  if (previous) VectorEnd(&previous->Point, Length, Angle, &vertex->Point);
  return vertex;
}

int32_t DropsPLineVertex(sPLineVertex* vertex) {
  // A vertex in no list is already free: pushing it again would hand it out twice.
  if (!vertex || !vertex->Owner) return 1;
  sPLine* pline = vertex->PLine;
  if (!pline || vertex->Owner != pline->VertexList()) {
    RemoveFromList(vertex);
    if (!pline) return 1;
  } else {
    // Unlinked in place, as RemoveFromList unlinks a record of its list.
    if (vertex->Previous)
      vertex->Previous->Next = vertex->Next;
    else if (pline->FirstVertex == vertex)
      pline->FirstVertex = vertex->Next;
    if (vertex->Next)
      vertex->Next->Previous = vertex->Previous;
    else if (pline->LastVertex == vertex)
      pline->LastVertex = vertex->Previous;
    vertex->Owner = nullptr;
  }
  vertex->Next = pline->FreeVertices;
  pline->FreeVertices = vertex;
  if (!pline->FirstVertex) ReleaseBlocks(pline);
  return 1;
}

int32_t DropsPLineVertexRun(sPLineVertex* first, sPLineVertex* last) {
  if (!first || !last || !first->Owner) return -1;
  sPLine* pline = first->PLine;
  LinkedList* owner = pline ? pline->VertexList() : nullptr;
  if (!owner || first->Owner != owner) return -1;
  // Each vertex is released as the run is walked; a run that does not reach
  // `last` is given back its owner.
  for (sPLineVertex* v = first;; v = v->Next) {
    if (!v || v->Owner != owner) {
      for (sPLineVertex* w = first; w != v; w = w->Next) w->Owner = owner;
      return -1;
    }
    v->Owner = nullptr;
    if (v == last) break;
  }
  sPLineVertex* before = first->Previous;
  sPLineVertex* after = last->Next;
  if (before)
    before->Next = after;
  else
    pline->FirstVertex = after;
  if (after)
    after->Previous = before;
  else
    pline->LastVertex = before;
  SpliceOntoFreeList(pline, first, last);
  if (!pline->FirstVertex) ReleaseBlocks(pline);
  return 1;
}

int32_t DropsPLineVertexList(sPLine* PLine) {
  if (!PLine) return 1;
  FreeBlocks(PLine->Blocks.Head);
  sPLine::Zap(PLine);
  return 1;
}

int32_t CopyListStructsPline(sPLine* Dest, const sPLine* Source, const char* File, int32_t LineNo,
                             bool CopyUserData) {
  if (!Dest) return -1;
  // A polyline is its own copy; zeroing it would lose its vertices.
  if (Dest == Source) return 1;
  // Dest may still be a byte copy of Source's header, sharing its blocks:
  // forget it without releasing anything.
  sPLine::Zap(Dest);
  if (!Source) return 1;
  Dest->Closed = Source->Closed;
  return CopyVertices(Dest, Source->FirstVertex, nullptr, File, LineNo, CopyUserData);
}

int32_t CopysPline(sPLine* Dest, const sPLine* Source, const char* File, int32_t LineNo, bool CopyUserData,
                   const sPLineVertex* startVertex, const sPLineVertex* endVertex) {
  if (!Dest) return -1;
  if (startVertex && !sPLine::VertexBelongs(Source, startVertex)) return -1;
  if (endVertex && !sPLine::VertexBelongs(Source, endVertex)) return -1;
  if (Dest == Source) {
    // Dropping Dest would drop the source under the copy: copy the range
    // aside first.
    sPLine part;
    if (CopysPline(&part, Source, File, LineNo, CopyUserData, startVertex, endVertex) != 1) {
      DropsPLineVertexList(&part);
      return -1;
    }
    DropsPLineVertexList(Dest);
    const int32_t result = CopyListStructsPline(Dest, &part, File, LineNo, true);
    DropsPLineVertexList(&part);
    return result;
  }
  DropsPLineVertexList(Dest);
  if (!Source) return 1;
  Dest->Closed = Source->Closed;
  // An end vertex before the start is never met: the copy runs to the last.
  return CopyVertices(Dest, startVertex ? startVertex : Source->FirstVertex, endVertex, File, LineNo,
                      CopyUserData);
}

int32_t AppendsPLineVertices(sPLine* PLine, const sPLine* SecondPLine, bool reverse) {
  if (!PLine || !SecondPLine || PLine == SecondPLine || !SecondPLine->FirstVertex) return 1;
  if (!reverse) {
    for (const sPLineVertex* v = SecondPLine->FirstVertex; v; v = v->Next)
      if (!AppendPointCopy(PLine, v, v->Bulge, __LINE__)) return -1;
    return 1;
  }
  // Run backwards, each segment keeps its arc: the copy of a vertex takes the
  // bulge of the segment that ended at it, negated.
  for (const sPLineVertex* v = SecondPLine->LastVertex; v; v = v->Previous)
    if (!AppendPointCopy(PLine, v, v->Previous ? -v->Previous->Bulge : 0.0, __LINE__)) return -1;
  return 1;
}

int32_t AppendsPLineVertexRange(sPLine* PLine, const sPLine* SecondPLine, const sPLineVertex* startVertex,
                                const sPLineVertex* endVertex) {
  if (!PLine || !SecondPLine || PLine == SecondPLine || !SecondPLine->FirstVertex) return -1;
  const sPLineVertex* start = startVertex ? startVertex : SecondPLine->FirstVertex;
  const sPLineVertex* end = endVertex ? endVertex : SecondPLine->LastVertex;
  if (!sPLine::VertexBelongs(SecondPLine, start) || !sPLine::VertexBelongs(SecondPLine, end)) return -1;
  const sPLineVertex* v = start;
  while (v && v != end) v = v->Next;
  if (!v) return -1;  // the end lies before the start
  // The same vertex at both ends copies from it to the last vertex.
  const sPLineVertex* stop = start == end ? nullptr : end;
  for (v = start; v != stop; v = v->Next)
    if (!AppendPointCopy(PLine, v, v->Bulge, __LINE__)) return -1;
  return 1;
}

int32_t PrependsPLineVertices(sPLine* PLine, const sPLine* SecondPLine) {
  if (!PLine || !SecondPLine || PLine == SecondPLine || !SecondPLine->FirstVertex) return 1;
  for (const sPLineVertex* v = SecondPLine->LastVertex; v; v = v->Previous) {
    sPLineVertex* copy = NewsPLineInsertedVertex(PLine, nullptr, kSource, __LINE__);
    if (!copy) return -1;
    copy->x = v->x;
    copy->y = v->y;
    copy->z = v->z;
    copy->Bulge = v->Bulge;
  }
  return 1;
}

int32_t JoinsPLines(sPLine* PLine, sPLine* SecondPLine, bool ReverseSecondPLine, bool DropSecondPLineVertexData) {
  if (!PLine || !SecondPLine || PLine == SecondPLine || !SecondPLine->FirstVertex) return 1;
  // A join cut short keeps the second polyline: its vertices are not all copied.
  if (AppendsPLineVertices(PLine, SecondPLine, ReverseSecondPLine) != 1) return -1;
  if (DropSecondPLineVertexData) DropsPLineVertexList(SecondPLine);
  return 1;
}

int32_t ReversesPLine(sPLine* PLine) {
  if (!PLine || !PLine->FirstVertex) return 1;
  sPLineVertex* oldFirst = PLine->FirstVertex;
  sPLineVertex* oldLast = PLine->LastVertex;
  // The old first vertex's copy ends the new list; it carries the closing
  // segment reversed, or nothing on an open polyline.
  const double closingBulge = PLine->Closed ? -oldLast->Bulge : 0.0;
  PLine->FirstVertex = PLine->LastVertex = nullptr;
  for (sPLineVertex* old = oldLast; old; old = old->Previous) {
    sPLineVertex* vertex = TakeVertex(PLine, kSource, __LINE__);
    if (!vertex) {
      // Put everything back as it was.
      for (sPLineVertex* v = PLine->FirstVertex; v; v = v->Next) v->Owner = nullptr;
      SpliceOntoFreeList(PLine, PLine->FirstVertex, PLine->LastVertex);
      PLine->FirstVertex = oldFirst;
      PLine->LastVertex = oldLast;
      for (sPLineVertex* v = oldFirst; v; v = v->Next) v->Owner = PLine->VertexList();
      return -1;
    }
    vertex->x = old->x;
    vertex->y = old->y;
    vertex->z = old->z;
    vertex->Bulge = old->Previous ? -old->Previous->Bulge : closingBulge;
    old->Owner = nullptr;
  }
  SpliceOntoFreeList(PLine, oldFirst, oldLast);
  return 1;
}

int32_t TransformsPLine(const sMatrix* Matrix, sPLine* PLine) {
  if (!PLine || !Matrix) return 1;
  for (sPLineVertex* v = PLine->FirstVertex; v; v = v->Next) MatrixTransformPt(Matrix, &v->Point);
  return 1;
}

uint32_t sPLineCRC(const sPLine* PLine) {
  if (!PLine) return 0;
  // The byte sequence is stored in drawings as a checksum: the closed flag as
  // a 4-byte little-endian integer, then per vertex x, y, z and bulge as
  // little-endian IEEE doubles.
  uint32_t crc = 0xFFFFFFFFu;
  const unsigned char closed[4] = {PLine->Closed, 0, 0, 0};
  UpdateCRC32(&crc, closed, 4);
  unsigned char bytes[32];
  for (const sPLineVertex* v = PLine->FirstVertex; v; v = v->Next) {
    PutLittleEndian(bytes, v->x);
    PutLittleEndian(bytes + 8, v->y);
    PutLittleEndian(bytes + 16, v->z);
    PutLittleEndian(bytes + 24, v->Bulge);
    UpdateCRC32(&crc, bytes, 32);
  }
  return ~crc;
}

int32_t sPLineFromCircle(sPLine* PLine, const sPoint* Center, double Radius, int32_t Points, bool ClosePLine) {
  if (!PLine || !Center) return 1;
  if (Points < 16) Points = 16;
  const double step = kTwoPi / Points;
  for (int32_t i = 0; i < Points; ++i) {
    sPLineVertex* vertex = TakeVertex(PLine, kSource, __LINE__);
    if (!vertex) return -1;
    VectorEnd(Center, Radius, i * step, &vertex->Point);
  }
  if (ClosePLine) {
    PLine->Closed = 1;
  } else {
    sPLineVertex* vertex = TakeVertex(PLine, kSource, __LINE__);
    if (!vertex) return -1;
    VectorEnd(Center, Radius, 0.0, &vertex->Point);
  }
  return 1;
}

// ---------------------------------------------------------------- measures
//
// A position on a polyline is (vertex, offset along the vertex's segment).
// The segment of a vertex runs to its next vertex; the last vertex of a
// closed polyline owns the closing segment to the first; the last vertex of
// an open polyline has none.

namespace {

constexpr double kLargestDouble = std::numeric_limits<double>::max();
constexpr double kReversalCosine = 1e-9;   // below this the polyline turns back on itself
constexpr double kStraightBulge = 1e-4;    // smaller bulges count as straight in section searches

// The end of the vertex's segment; null when it has none.
sPLineVertex* SegmentEnd(const sPLine* pline, const sPLineVertex* vertex) {
  if (vertex->Next) return vertex->Next;
  return pline->Closed && pline->FirstVertex != vertex ? pline->FirstVertex : nullptr;
}

// The length of the arc of a bulge segment with the radius CalcPLineBulgeArc
// gives it: the radius times the included angle 4 atan|b|. (The included
// angle, not the difference of the end angles, which two angles a rounding
// error apart would turn into a whole circle.)
double ArcLength(const sPoint* start, const sPoint* end, double bulge) {
  const double q = 2.0 * std::atan(std::fabs(bulge));
  const double chord = Distance2D(start, end);
  if (q == 0.0) return chord;
  return 0.5 * chord / std::sin(q) * 2.0 * q;
}

double SegmentLength(const sPoint* start, const sPoint* end, double bulge) {
  return BulgeIsStraight(bulge) ? Distance2D(start, end) : ArcLength(start, end, bulge);
}

struct Arc {
  sPoint centre;
  double radius;
  double startAngle;
  double endAngle;
  int32_t counterClockwise;
};

Arc ArcOf(const sPoint* start, const sPoint* end, double bulge) {
  Arc arc;
  CalcPLineBulgeArc(start, end, bulge, &arc.centre, &arc.radius, &arc.startAngle, &arc.endAngle, 0,
                    &arc.counterClockwise);
  return arc;
}

// The angle swept from the arc's start to a direction, in the arc's sense.
double SweptFromStart(const Arc& arc, double angle) {
  return arc.counterClockwise ? ClockWiseAngleBetween(arc.startAngle, angle)
                              : ClockWiseAngleBetween(angle, arc.startAngle);
}

// The direction of travel leaving an open polyline's last vertex: the end
// tangent of the segment that ends there.
double EndTangentOfIncoming(const sPLineVertex* vertex) {
  const sPLineVertex* previous = vertex->Previous;
  if (!previous) return 0.0;
  if (BulgeIsStraight(previous->Bulge)) return CalcAngle(&previous->Point, &vertex->Point);
  const Arc arc = ArcOf(&previous->Point, &vertex->Point, previous->Bulge);
  return arc.counterClockwise ? arc.endAngle + kHalfPi : arc.endAngle - kHalfPi;
}

// The tangent reported for a vertex found nearest: it depends on the vertex's
// own segment (to `end`, null when it has none).
double VertexCandidateTangent(const sPLineVertex* vertex, const sPLineVertex* end, bool ownSegmentIsArc) {
  const sPLineVertex* previous = vertex->Previous;
  if (!end) return previous ? CalcAngle(&previous->Point, &vertex->Point) + GetBulgeAngleFromVertex(previous) : 0.0;
  if (ownSegmentIsArc)
    return previous ? CalcAngle(&previous->Point, &vertex->Point) + GetBulgeAngleFromVertex(previous)
                    : CalcAngle(&vertex->Point, &end->Point) - GetBulgeAngleFromVertex(vertex);
  return previous ? CalcAngle(&previous->Point, &vertex->Point) : CalcAngle(&vertex->Point, &end->Point);
}

// Walks a distance along the polyline from (start, offset): forwards for a
// positive distance, backwards for a negative one. A walk that runs off an
// end leaves *vertex null and gives the offset from the end vertex it ran off
// (negative before the first vertex), which *computeOn names.
void WalkAlong(const sPLine* pline, sPLineVertex* start, double offset, double distance, sPLineVertex** vertex,
               double* vertexOffset, sPLineVertex** computeOn) {
  if (distance < 0.0) {
    double d = -distance;
    if (d <= offset) {
      *vertex = *computeOn = start;
      *vertexOffset = offset - d;
      return;
    }
    d -= offset;
    sPLineVertex* last = start;
    for (sPLineVertex* v = start->Previous; v; v = v->Previous) {
      const double length = sPLineVertexLength(pline, v);
      if (d <= length) {
        *vertex = *computeOn = v;
        *vertexOffset = length - d;
        return;
      }
      d -= length;
      last = v;
    }
    *vertex = nullptr;
    *computeOn = last;
    *vertexOffset = -d;
    return;
  }
  // `need` is measured from the start of v's segment.
  double need = offset + distance;
  for (sPLineVertex* v = start;; v = v->Next) {
    const double length = sPLineVertexLength(pline, v);
    if (need <= length) {
      *vertex = *computeOn = v;
      *vertexOffset = need;
      return;
    }
    if (!v->Next) {  // off the end: on a closed polyline along the closing segment
      *vertex = nullptr;
      *computeOn = v;
      *vertexOffset = need;
      return;
    }
    need -= length;
  }
}

// The left-offset direction at a vertex with the half turn (see
// sPLineVertexBisectorAngle); null neighbours are missing ones.
double BisectorAngle(const sPoint* previous, const sPoint* vertex, const sPoint* next, double* halfTurn) {
  *halfTurn = 0.0;
  if (previous && next) {
    const double in = CalcAngle(previous, vertex);
    const double out = CalcAngle(vertex, next);
    const double mid = MidAngle(in, out);
    const double turn = modAngle(in - mid);
    // Turning back on itself the polyline has no bisector, and dividing by
    // the cosine of a quarter turn would throw the vertex ~1e16 offsets away.
    if (std::fabs(std::cos(turn)) < kReversalCosine) return modAngle(in + kHalfPi);
    *halfTurn = turn;
    return modAngle(mid + kHalfPi);
  }
  if (previous) return modAngle(CalcAngle(previous, vertex) + kHalfPi);
  if (next) return modAngle(CalcAngle(vertex, next) + kHalfPi);
  return kHalfPi;
}

sPoint OffsetPoint(const sPoint* previous, const sPoint* vertex, const sPoint* next, double offset) {
  double halfTurn;
  const double angle = BisectorAngle(previous, vertex, next, &halfTurn);
  sPoint out;
  VectorEnd(vertex, offset / std::cos(halfTurn), angle, &out);
  return out;
}

void ClearUserFields(sPLineVertex* v) {
  v->UserPtr = nullptr;
  v->UserData1 = v->UserData2 = 0;
  v->Station = 0.0;
}

}  // namespace

double sPLineVertexLength(const sPLine* PLine, const sPLineVertex* Vertex) {
  if (!PLine || !Vertex) return 0.0;
  const sPLineVertex* end = SegmentEnd(PLine, Vertex);
  if (!end) return 0.0;
  return SegmentLength(&Vertex->Point, &end->Point, Vertex->Bulge);
}

double sPLineLength(const sPLine* PLine, const sPLineVertex* StartingVertex) {
  if (!PLine || !PLine->FirstVertex) return 0.0;
  double length = 0.0;
  for (const sPLineVertex* v = StartingVertex ? StartingVertex : PLine->FirstVertex; v; v = v->Next)
    length += sPLineVertexLength(PLine, v);
  return length;
}

int32_t GetPointOnsPLineVertex(const sPLine* PLine, const sPLineVertex* Vertex, double VertexOffset,
                               int32_t ExtendPLine, sPoint* PointOut, double* TangetAngleAtPoint) {
  if (!sPLine::IsALine(PLine)) return -1;
  const sPLineVertex* v = Vertex ? Vertex : PLine->FirstVertex;
  const sPLineVertex* end = SegmentEnd(PLine, v);
  sPoint point{0.0, 0.0, 0.0};
  double tangent = 0.0;
  int32_t result = 1;
  if (!end) {  // the last vertex of an open polyline
    if (ExtendPLine) {
      tangent = EndTangentOfIncoming(v);
      VectorEnd(&v->Point, VertexOffset, tangent, &point);
    } else {
      result = -1;
    }
  } else if (BulgeIsStraight(v->Bulge)) {
    tangent = CalcAngle(&v->Point, &end->Point);
    VectorEnd(&v->Point, VertexOffset, tangent, &point);
  } else {
    const Arc arc = ArcOf(&v->Point, &end->Point, v->Bulge);
    const double swept = (VertexOffset != 0.0 && arc.radius != 0.0) ? VertexOffset / arc.radius : 0.0;
    const double angle = arc.counterClockwise ? arc.startAngle + swept : arc.startAngle - swept;
    VectorEnd(&arc.centre, arc.radius, angle, &point);
    tangent = arc.counterClockwise ? angle + kHalfPi : angle - kHalfPi;
  }
  if (PointOut) *PointOut = point;
  if (TangetAngleAtPoint) *TangetAngleAtPoint = modAngle(tangent);
  return result;
}

int32_t GetMidPointOnsPLineVertex(const sPLine* PLine, const sPLineVertex* Vertex, sPoint* Point,
                                  double* TangetAngleAtPoint) {
  if (!sPLine::IsALine(PLine)) return -1;
  const sPLineVertex* v = Vertex ? Vertex : PLine->FirstVertex;
  return GetPointOnsPLineVertex(PLine, v, sPLineVertexLength(PLine, v) / 2.0, 0, Point, TangetAngleAtPoint);
}

int32_t GetPointAlongOnsPLine(const sPLine* PLine, sPLineVertex* StartPointVertex, double StartPointVertexOffset,
                              int32_t ExtendLine, int32_t StraightLineDistance, double Distance,
                              sPLineVertex** EndPointVertex, double* EndPointVertexOffset, sPoint* EndPoint,
                              double* EndPointTangent) {
  (void)StraightLineDistance;  // kept for the callers; distances are always along the polyline
  if (!EndPoint || !sPLine::IsALine(PLine)) return -1;
  sPLineVertex* start = StartPointVertex ? StartPointVertex : PLine->FirstVertex;
  sPLineVertex* vertex;
  sPLineVertex* computeOn;
  double offset;
  WalkAlong(PLine, start, StartPointVertexOffset, Distance, &vertex, &offset, &computeOn);
  if (EndPointVertex) *EndPointVertex = vertex;
  if (EndPointVertexOffset) *EndPointVertexOffset = offset;
  return GetPointOnsPLineVertex(PLine, computeOn, offset, ExtendLine && !PLine->Closed, EndPoint, EndPointTangent);
}

int32_t GetSubDwgPLine(const DwgEntityPLine* PLine, sPLineVertex* StartPointVertex, double StartPointVertexOffset,
                       double Distance, double Length, sPLineVertex** EndPointVertex, double* EndPointVertexOffset,
                       DwgEntityPLine* SubPLine) {
  // The sub-polyline is rebuilt from the source: one entity cannot be both.
  if (!PLine || !SubPLine || PLine == SubPLine || sPLine::IsEmpty(&PLine->PLine) || !(Length > 0.0)) return -1;
  const sPLine* source = &PLine->PLine;
  sPLine* sub = &SubPLine->PLine;
  DropsPLineVertexList(sub);
  auto fail = [&](double overshoot) {
    if (EndPointVertex) *EndPointVertex = nullptr;
    if (EndPointVertexOffset) *EndPointVertexOffset = overshoot;
    return -1;
  };
  if (!sPLine::IsALine(source)) return fail(0.0);

  sPLineVertex* first = StartPointVertex ? StartPointVertex : source->FirstVertex;
  sPLineVertex *startVertex, *endVertex, *computeOn;
  double startOffset, endOffset;
  sPoint startPoint, endPoint;
  // A start off either end of the polyline is no part of it.
  WalkAlong(source, first, StartPointVertexOffset, Distance, &startVertex, &startOffset, &computeOn);
  if (!startVertex || GetPointOnsPLineVertex(source, startVertex, startOffset, 0, &startPoint, nullptr) != 1)
    return fail(0.0);
  WalkAlong(source, startVertex, startOffset, Length, &endVertex, &endOffset, &computeOn);
  if (!endVertex) return fail(endOffset);
  if (GetPointOnsPLineVertex(source, endVertex, endOffset, 0, &endPoint, nullptr) != 1) return fail(endOffset);

  // The bulge of the part of a vertex's arc from offset `from` to offset `to`,
  // through the point half-way between them.
  auto partBulge = [&](const sPLineVertex* v, const sPoint* from, double fromOffset, const sPoint* to,
                       double toOffset) {
    double bulge = 0.0;
    if (BulgeIsStraight(v->Bulge)) return bulge;
    sPoint mid;
    GetPointOnsPLineVertex(source, v, (fromOffset + toOffset) / 2.0, 0, &mid, nullptr);
    Calc3PointBulge(from, &mid, to, true, &bulge);
    return bulge;
  };
  auto segmentEndPoint = [&](const sPLineVertex* v) { return &SegmentEnd(source, v)->Point; };

  bool made = true;
  if (endVertex == startVertex) {
    made = sPLine::Add(sub, &startPoint, partBulge(startVertex, &startPoint, startOffset, &endPoint, endOffset));
  } else {
    made = sPLine::Add(sub, &startPoint,
                       partBulge(startVertex, &startPoint, startOffset, segmentEndPoint(startVertex),
                                 sPLineVertexLength(source, startVertex)));
    for (const sPLineVertex* v = startVertex->Next; made && v; v = v->Next) {
      const double bulge = v == endVertex ? partBulge(v, &v->Point, 0.0, &endPoint, endOffset)
                                          : partBulge(v, &v->Point, 0.0, segmentEndPoint(v), sPLineVertexLength(source, v));
      made = sPLine::Add(sub, v->x, v->y, v->z, bulge);
      if (v == endVertex) break;
    }
  }
  if (made) made = sPLine::Add(sub, &endPoint);
  if (!made) {
    DropsPLineVertexList(sub);
    return -1;
  }
  if (EndPointVertex) *EndPointVertex = endVertex;
  if (EndPointVertexOffset) *EndPointVertexOffset = endOffset;
  return 1;
}

namespace {

// The nearest point search keeps only what it compares; distance along and
// tangent are worked out once for the winner.
struct NearestCandidate {
  enum class Kind { Start, Vertex, LineFoot, ArcFoot } kind;
  double d2;
  sPoint point;
  sPLineVertex* vertex;
  double along;  // the sum of the segments before the vertex
  double angle;  // arc foot: direction from the centre
};

NearestCandidate FirstNearestCandidate(const sPLine* pline) {
  return {NearestCandidate::Kind::Start, kLargestDouble, pline->FirstVertex->Point, pline->FirstVertex, 0.0, 0.0};
}

// The length of an arc segment, as sPLineVertexLength measures it, from
// its radius already at hand.
double NearestArcLength(const Arc& arc, double bulge) { return arc.radius * 2.0 * (2.0 * std::atan(std::fabs(bulge))); }

// Offers the vertex's segment (to `end`, null for an open polyline's last
// vertex, which is offered itself) with the length `along` before it; a foot
// inside the segment competes, else the vertex. Returns the length along
// after the segment.
double OfferNearestSegment(sPLineVertex* v, const sPLineVertex* end, double along, double px, double py,
                           NearestCandidate& best) {
  auto offerVertex = [&] {
    const double dx = v->x - px, dy = v->y - py;
    const double d2 = dx * dx + dy * dy;
    if (d2 <= best.d2) best = {NearestCandidate::Kind::Vertex, d2, v->Point, v, along, 0.0};  // a later equal vertex wins
  };
  if (!end) {
    offerVertex();
    return along;
  }
  if (!BulgeIsStraight(v->Bulge)) {
    const Arc arc = ArcOf(&v->Point, &end->Point, v->Bulge);
    const double theta = std::atan2(py - arc.centre.y, px - arc.centre.x);
    const bool inside = arc.counterClockwise ? ClockWiseAngleInside(arc.startAngle, arc.endAngle, theta)
                                             : ClockWiseAngleInside(arc.endAngle, arc.startAngle, theta);
    if (inside) {
      const sPoint foot{arc.centre.x + arc.radius * std::cos(theta), arc.centre.y + arc.radius * std::sin(theta),
                        0.0};
      const double dx = foot.x - px, dy = foot.y - py;
      const double d2 = dx * dx + dy * dy;
      if (d2 < best.d2) best = {NearestCandidate::Kind::ArcFoot, d2, foot, v, along, theta};
    } else {
      offerVertex();
    }
    return along + NearestArcLength(arc, v->Bulge);
  }
  const double dx = end->x - v->x, dy = end->y - v->y;
  const double lengthSquared = dx * dx + dy * dy;
  const double t = lengthSquared > 0.0 ? ((px - v->x) * dx + (py - v->y) * dy) / lengthSquared : -1.0;
  if (t >= 0.0 && t <= 1.0) {
    const sPoint foot{v->x + t * dx, v->y + t * dy, v->z + t * (end->z - v->z)};
    const double fx = foot.x - px, fy = foot.y - py;
    const double d2 = fx * fx + fy * fy;
    if (d2 < best.d2) best = {NearestCandidate::Kind::LineFoot, d2, foot, v, along, 0.0};
  } else {
    offerVertex();
  }
  return along + std::sqrt(lengthSquared);
}


// Arcs of bulges from this to its inverse have circles no more than some 25
// chords across: the plain search may pass them over.
constexpr double kPassedArcBulge = 0.01;

// Without branches, and so that NaN never counts as larger.
double Larger(double a, double b) { return a > b ? a : b; }
double Smaller(double a, double b) { return a < b ? a : b; }

// The winner's outputs, each optional; 1.
int32_t ReportNearest(const sPLine* PLine, const NearestCandidate& best, sPoint* ClosestPointIn,
                      double* MinDistanceIn, sPLineVertex** ClosestVertexIn, double* DistanceAlong,
                      double* TangentAngle) {
  double distanceAlong = best.along;
  double tangent = 0.0;
  // The length along and the tangent are measured only when asked for.
  if (DistanceAlong || TangentAngle) {
    const sPLineVertex* end = SegmentEnd(PLine, best.vertex);
    switch (best.kind) {
      case NearestCandidate::Kind::Start:
        break;
      case NearestCandidate::Kind::Vertex:
        tangent = VertexCandidateTangent(best.vertex, end, !BulgeIsStraight(best.vertex->Bulge));
        break;
      case NearestCandidate::Kind::LineFoot:
        distanceAlong += Distance2D(&best.vertex->Point, &best.point);
        tangent = CalcAngle(&best.vertex->Point, &end->Point);
        break;
      case NearestCandidate::Kind::ArcFoot: {
        const Arc arc = ArcOf(&best.vertex->Point, &end->Point, best.vertex->Bulge);
        distanceAlong += arc.radius * SweptFromStart(arc, best.angle);
        tangent = arc.counterClockwise ? best.angle + kHalfPi : best.angle - kHalfPi;
        break;
      }
    }
  }
  if (ClosestPointIn) *ClosestPointIn = best.point;
  if (MinDistanceIn) *MinDistanceIn = std::sqrt(best.d2);
  if (ClosestVertexIn) *ClosestVertexIn = best.vertex;
  if (DistanceAlong) *DistanceAlong = distanceAlong;
  if (TangentAngle) *TangentAngle = tangent;
  return 1;
}

}  // namespace

int32_t MinDistanceTosPLineEverySegment(const sPLine* PLine, const sPoint* Point, sPoint* ClosestPointIn,
                                        double* MinDistanceIn, sPLineVertex** ClosestVertexIn, double* DistanceAlong,
                                        double* TangentAngle) {
  if (!PLine || !PLine->FirstVertex || !Point) return -1;
  NearestCandidate best = FirstNearestCandidate(PLine);
  double along = 0.0;
  for (sPLineVertex* v = PLine->FirstVertex; v; v = v->Next) {
    const sPLineVertex* end = SegmentEnd(PLine, v);
    along = OfferNearestSegment(v, end, along, Point->x, Point->y, best);
    if (!end) break;
  }
  return ReportNearest(PLine, best, ClosestPointIn, MinDistanceIn, ClosestVertexIn, DistanceAlong, TangentAngle);
}

int32_t MinDistanceTosPLine(const sPLine* PLine, const sPoint* Point, sPoint* ClosestPointIn, double* MinDistanceIn,
                            sPLineVertex** ClosestVertexIn, double* DistanceAlong, double* TangentAngle) {
  if (!PLine || !PLine->FirstVertex || !Point) return -1;
  const double px = Point->x, py = Point->y;
  // The winner is no farther than the nearest vertex (each vertex is
  // offered, or a foot of its own segment, which is no farther), and no
  // segment lying wholly beyond one side of the square about the point
  // that spans that distance can hold it. The square is loosened by the
  // round-off of a foot, which may stray from its segment by a few of the
  // last bits of the largest coordinate. A segment wholly beyond is not
  // offered; the others are offered in order, as by the plain search, so
  // that ties fall alike. An arc lies within its chord's box grown by its
  // bulge times the chord's width and height; only arcs whose circle is no
  // more than some 25 chords across are passed over (a foot on a larger
  // circle, worked out from its far centre, may stray more). The vertices
  // are taken in chunks that stay in the cache for the second look, the
  // square drawn from the nearest vertex so far: the first of many, and
  // after it, where the polyline outgrows the cache, of a few, so that
  // each vertex is fetched from memory once.
  int32_t chunk = 4096;
  constexpr int32_t kLaterChunk = 16;
  double nearestD2 = kLargestDouble, reach = 0.0;
  double leastSlack = kLargestDouble;  // see below
  NearestCandidate best = FirstNearestCandidate(PLine);
  // The length along, when asked for, is summed only as far as it is
  // needed, segment by segment as the plain search sums it: to each arc
  // offered (the offer measures the arc) and to each new best.
  const sPLineVertex* summedTo = PLine->FirstVertex;
  double summed = 0.0;
  bool arcPassed = false;  // since summedTo: else every segment up to here is straight
  auto sumTo = [&](const sPLineVertex* vertex) {
    for (; summedTo != vertex; summedTo = summedTo->Next) {
      const sPLineVertex* end = summedTo->Next;
      if (arcPassed && !BulgeIsStraight(summedTo->Bulge)) {
        summed = summed + NearestArcLength(ArcOf(&summedTo->Point, &end->Point, summedTo->Bulge), summedTo->Bulge);
      } else {
        const double dx = end->x - summedTo->x, dy = end->y - summedTo->y;
        summed = summed + std::sqrt(dx * dx + dy * dy);
      }
    }
    arcPassed = false;
  };
  auto offer = [&](sPLineVertex* vertex, const sPLineVertex* end) {
    if (!DistanceAlong) {
      OfferNearestSegment(vertex, end, 0.0, px, py, best);
      return;
    }
    if (end && !BulgeIsStraight(vertex->Bulge)) {
      sumTo(vertex);
      summed = OfferNearestSegment(vertex, end, summed, px, py, best);
      summedTo = end;
      return;
    }
    // A new best is a new distance or another vertex (but for the first
    // vertex offered at the largest distance, whose length along is 0).
    const double heldD2 = best.d2;
    const sPLineVertex* held = best.vertex;
    OfferNearestSegment(vertex, end, 0.0, px, py, best);
    if (best.d2 != heldD2 || best.vertex != held) {
      sumTo(vertex);
      best.along = summed;
    }
  };
  sPLineVertex* v = PLine->FirstVertex;
  for (;;) {
    // The chunk's vertices and the end of its last segment.
    const sPLineVertex* w = v;
    for (int32_t i = 0; w && i <= chunk; ++i, w = w->Next) {
      const double dx = w->x - px, dy = w->y - py;
      nearestD2 = Smaller(dx * dx + dy * dy, nearestD2);
      reach = Larger(Larger(std::fabs(w->x), std::fabs(w->y)), reach);
    }
    const double loosen = kNearestBoxMargin * (1.0 + std::fabs(px) + std::fabs(py) + reach);
    const double half = std::sqrt(nearestD2) * (1.0 + 1e-6) + loosen;
    const double loX = px - half, hiX = px + half, loY = py - half, hiY = py + half;
    leastSlack = Smaller(0.25 * loosen * loosen, leastSlack);
    for (int32_t i = 0; i < chunk && v->Next; ++i, v = v->Next) {
      const sPLineVertex* end = v->Next;
      // How far the segment's box lies beyond the square, on the side it
      // lies farthest beyond; not above 0 (or NaN) when it reaches in.
      const double beyondX = Larger(Smaller(v->x, end->x) - hiX, loX - Larger(v->x, end->x));
      const double beyondY = Larger(Smaller(v->y, end->y) - hiY, loY - Larger(v->y, end->y));
      const double beyond = Larger(beyondX, beyondY);
      if (beyond > 0.0) {
        const double bulge = std::fabs(v->Bulge);
        if (bulge <= kFlatArcBulge) continue;  // straight
        if (bulge >= kPassedArcBulge && bulge <= 1.0 / kPassedArcBulge &&
            beyond > bulge * (std::fabs(end->x - v->x) + std::fabs(end->y - v->y))) {
          arcPassed = true;
          continue;
        }
      }
      offer(v, end);
    }
    if (!v->Next) break;
    chunk = kLaterChunk;
  }
  // The last vertex: the closing segment of a closed polyline, else itself.
  offer(v, SegmentEnd(PLine, v));
  // A segment passed over lies farther than this (by at least a quarter of
  // its square's loosening squared). An arc's foot, worked out from a far
  // centre, may stray from its arc more than the square was loosened for:
  // should the nearest vertex's own arc have left the winner farther, every
  // segment is offered.
  if (!(best.d2 <= nearestD2 * (1.0 + 1e-6) + leastSlack))
    return MinDistanceTosPLineEverySegment(PLine, Point, ClosestPointIn, MinDistanceIn, ClosestVertexIn, DistanceAlong,
                                           TangentAngle);
  return ReportNearest(PLine, best, ClosestPointIn, MinDistanceIn, ClosestVertexIn, DistanceAlong, TangentAngle);
}

namespace {

// Every box's NearestBoxDistanceSquared, with the same arithmetic, into `d2`; the
// boxes that bound does not pass over (not farther) are the bits set.
uint32_t BoxesWithin(const double* minX, const double* minY, const double* maxX, const double* maxY, double px,
                     double py, double bound, double* d2) {
  constexpr size_t kRun = sPLineNearestIndex::kRun;
  uint32_t within = 0;
  for (size_t i = 0; i < kRun; ++i) {
    const double dx = Larger(Larger(minX[i] - px, px - maxX[i]), 0.0);
    const double dy = Larger(Larger(minY[i] - py, py - maxY[i]), 0.0);
    d2[i] = dx * dx + dy * dy;
    within |= static_cast<uint32_t>(!(d2[i] > bound)) << i;
  }
  return within;
}

// The bits of the first `count` places of kRun.
uint32_t HeldPlaces(size_t count) {
  constexpr size_t kRun = sPLineNearestIndex::kRun;
  return count >= kRun ? (uint32_t{1} << kRun) - 1 : (uint32_t{1} << count) - 1;
}

void PlaceBox(sPLineNearestIndex::Boxes& boxes, size_t place, const double* box) {
  boxes.MinX[place] = box[0];
  boxes.MinY[place] = box[1];
  boxes.MaxX[place] = box[2];
  boxes.MaxY[place] = box[3];
}

// kRun empty places: an empty box (min above max) lies beyond every bound.
constexpr double kNoBox = std::numeric_limits<double>::infinity();
constexpr sPLineNearestIndex::Boxes kNoBoxes = {
    {kNoBox, kNoBox, kNoBox, kNoBox, kNoBox, kNoBox, kNoBox, kNoBox, kNoBox, kNoBox, kNoBox, kNoBox, kNoBox, kNoBox,
     kNoBox, kNoBox},
    {kNoBox, kNoBox, kNoBox, kNoBox, kNoBox, kNoBox, kNoBox, kNoBox, kNoBox, kNoBox, kNoBox, kNoBox, kNoBox, kNoBox,
     kNoBox, kNoBox},
    {-kNoBox, -kNoBox, -kNoBox, -kNoBox, -kNoBox, -kNoBox, -kNoBox, -kNoBox, -kNoBox, -kNoBox, -kNoBox, -kNoBox,
     -kNoBox, -kNoBox, -kNoBox, -kNoBox},
    {-kNoBox, -kNoBox, -kNoBox, -kNoBox, -kNoBox, -kNoBox, -kNoBox, -kNoBox, -kNoBox, -kNoBox, -kNoBox, -kNoBox,
     -kNoBox, -kNoBox, -kNoBox, -kNoBox}};

void GrowBox(double* box, const double* other) {
  box[0] = std::min(box[0], other[0]);
  box[1] = std::min(box[1], other[1]);
  box[2] = std::max(box[2], other[2]);
  box[3] = std::max(box[3], other[3]);
}

}  // namespace

sPLineNearestIndex::sPLineNearestIndex(const sPLine* pline) : pline_(pline) {
  if (!pline || !pline->FirstVertex) return;
  size_t count = 0;
  for (const sPLineVertex* v = pline->FirstVertex; v; v = v->Next) ++count;
  segments_.reserve(count);
  runs_.reserve((count + kRun - 1) / kRun);
  segmentBoxes_.reserve((count + kRun - 1) / kRun);
  double along = 0.0;
  for (sPLineVertex* v = pline->FirstVertex; v; v = v->Next) {
    const sPLineVertex* end = SegmentEnd(pline, v);
    const Segment segment{v, end, along};
    double box[4];
    // The length along after the segment, summed as the plain search sums it.
    double after = along;
    if (end && !BulgeIsStraight(v->Bulge)) {
      const Arc arc = ArcOf(&v->Point, &end->Point, v->Bulge);
      NearestOfferBox(v->Point, &end->Point, &arc.centre, arc.radius, box);
      after = along + NearestArcLength(arc, v->Bulge);
    } else {
      NearestOfferBox(v->Point, end ? &end->Point : nullptr, nullptr, 0.0, box);
      if (end) {
        const double dx = end->x - v->x, dy = end->y - v->y;
        after = along + std::sqrt(dx * dx + dy * dy);
      }
    }
    if (segments_.size() % kRun == 0) {
      runs_.push_back({box[0], box[1], box[2], box[3]});
      segmentBoxes_.push_back(kNoBoxes);
    }
    GrowBox(runs_.back().Box, box);
    PlaceBox(segmentBoxes_.back(), segments_.size() % kRun, box);
    segments_.push_back(segment);
    along = after;
    if (!end) break;
  }
  for (size_t r = 0; r < runs_.size(); ++r) {
    if (r % kRun == 0) {
      groups_.push_back(runs_[r]);
      runBoxes_.push_back(kNoBoxes);
    }
    GrowBox(groups_.back().Box, runs_[r].Box);
    PlaceBox(runBoxes_.back(), r % kRun, runs_[r].Box);
  }
}

int32_t MinDistanceTosPLine(const sPLineNearestIndex& index, const sPoint* Point, sPoint* ClosestPointIn,
                            double* MinDistanceIn, sPLineVertex** ClosestVertexIn, double* DistanceAlong,
                            double* TangentAngle) {
  const sPLine* pline = index.pline_;
  if (!pline || !pline->FirstVertex || !Point || index.segments_.empty()) return -1;
  const double px = Point->x, py = Point->y;
  // A bound that the winner cannot exceed: the nearest vertex of the run
  // whose box lies nearest (the winner is no farther than any vertex, each
  // vertex or a foot of its own segment being offered), loosened by the
  // round-off of a foot computed in place of its vertex.
  constexpr size_t kRun = sPLineNearestIndex::kRun;
  auto nearestBox = [&](const std::vector<sPLineNearestIndex::Run>& boxes, size_t first, size_t last) {
    size_t nearest = first;
    double nearestD2 = kLargestDouble;
    for (size_t i = first; i < last; ++i) {
      const double d2 = NearestBoxDistanceSquared(boxes[i].Box, px, py);
      if (d2 < nearestD2) {
        nearestD2 = d2;
        nearest = i;
      }
    }
    return nearest;
  };
  // Near the last question, the vertices about the last winner.
  size_t first = 0, last = 0;
  const size_t hint = index.hint_;
  const double movedX = px - index.hintX_, movedY = py - index.hintY_;
  if (hint < index.segments_.size() && movedX * movedX + movedY * movedY <= index.hintD2_) {
    first = hint > 0 ? hint - 1 : 0;
    last = std::min(hint + 3, index.segments_.size());
  } else {
    const size_t group = nearestBox(index.groups_, 0, index.groups_.size());
    const size_t nearestRun =
        nearestBox(index.runs_, group * kRun, std::min((group + 1) * kRun, index.runs_.size()));
    first = nearestRun * kRun;
    last = std::min(first + kRun, index.segments_.size());
  }
  double bound = kLargestDouble;
  for (size_t i = first; i < last; ++i) {
    const sPLineVertex* v = index.segments_[i].Vertex;
    const double dx = v->x - px, dy = v->y - py;
    bound = std::min(bound, dx * dx + dy * dy);
  }
  const double scale = kNearestBoxMargin * (1.0 + std::fabs(px) + std::fabs(py) + std::sqrt(bound));
  bound = bound * (1.0 + 1e-6) + scale * scale;
  // Every segment that could come within the bound, in the plain search's
  // order and with its comparisons, so that ties fall as they fall there.
  NearestCandidate best = FirstNearestCandidate(pline);
  size_t winner = SIZE_MAX;
  // A passed group's runs, and a passed run's segments, are measured all
  // at once (the same distances one by one would give) and then compared
  // one by one with the bound as it stands.
  double runD2[kRun], segmentD2[kRun];
  for (size_t g = 0; g < index.groups_.size(); ++g) {
    if (NearestBoxDistanceSquared(index.groups_[g].Box, px, py) > bound) continue;
    const sPLineNearestIndex::Boxes& runs = index.runBoxes_[g];
    // Only places that hold a box count (a question off every box, NaN,
    // would pass the empty ones too).
    const uint32_t runsHeld = HeldPlaces(index.runs_.size() - g * kRun);
    for (uint32_t runsWithin = BoxesWithin(runs.MinX, runs.MinY, runs.MaxX, runs.MaxY, px, py, bound, runD2) & runsHeld;
         runsWithin; runsWithin &= runsWithin - 1) {
      const size_t inGroup = static_cast<size_t>(std::countr_zero(runsWithin));
      if (runD2[inGroup] > bound) continue;
      const size_t r = g * kRun + inGroup;
      const sPLineNearestIndex::Boxes& boxes = index.segmentBoxes_[r];
      const uint32_t segmentsHeld = HeldPlaces(index.segments_.size() - r * kRun);
      for (uint32_t within =
               BoxesWithin(boxes.MinX, boxes.MinY, boxes.MaxX, boxes.MaxY, px, py, bound, segmentD2) & segmentsHeld;
           within; within &= within - 1) {
        const size_t inRun = static_cast<size_t>(std::countr_zero(within));
        if (segmentD2[inRun] > bound) continue;
        const size_t i = r * kRun + inRun;
        const sPLineNearestIndex::Segment& segment = index.segments_[i];
        const sPLineVertex* held = best.vertex;
        const double heldD2 = best.d2;
        OfferNearestSegment(segment.Vertex, segment.End, segment.Along, px, py, best);
        if (best.vertex != held || best.d2 != heldD2) winner = i;
        // What has been found is a bound too: the winner is no farther.
        bound = std::min(bound, best.d2 * (1.0 + 1e-6) + scale * scale);
      }
    }
  }
  index.hint_ = winner;
  index.hintX_ = px;
  index.hintY_ = py;
  // Near: within the last answer's distance, or a few of its segment's
  // lengths for a question on the line itself.
  if (winner < index.segments_.size()) {
    const sPLineNearestIndex::Boxes& boxes = index.segmentBoxes_[winner / kRun];
    const size_t place = winner % kRun;
    const double w = boxes.MaxX[place] - boxes.MinX[place], h = boxes.MaxY[place] - boxes.MinY[place];
    index.hintD2_ = best.d2 + 4.0 * (w * w + h * h);
  }
  return ReportNearest(pline, best, ClosestPointIn, MinDistanceIn, ClosestVertexIn, DistanceAlong, TangentAngle);
}

sPLineVertex* CloserVertexToPoint(const sPoint* point, sPLineVertex* A, sPLineVertex* B) {
  if (!point) return nullptr;
  if (!A) return B;
  if (!B) return A;
  return Distance2DSQRD(&A->Point, point) <= Distance2DSQRD(&B->Point, point) ? A : B;
}

int32_t MinDistanceTosPLineBetweenVertex(sPLineVertex* Start, const sPLineVertex* Stop, const sPoint* Point,
                                         sPoint* ClosestPointIn, double* MinDistanceIn,
                                         sPLineVertex** ClosestVertexIn, double* DistanceAlong,
                                         double* TangentAngle) {
  if (!Start || !Point) return -1;
  enum class Kind { Start, SegmentStart, SegmentEnd, LineFoot, ArcFoot };
  struct {
    Kind kind;
    double d2;
    sPoint point;
    sPLineVertex* segment;   // the start vertex of the candidate's segment
    sPLineVertex* reported;  // the vertex reported for it
    double along;            // the sum of the examined segments before it
    double length;           // its segment's length
  } best{Kind::Start, 10.0 * Distance2DSQRD(&Start->Point, Point), Start->Point, Start, Start, 0.0, 0.0};
  double along = 0.0;
  auto offerVertex = [&](Kind kind, sPLineVertex* segment, sPLineVertex* vertex, double length) {
    const double d2 = Distance2DSQRD(&vertex->Point, Point);
    if (d2 <= best.d2) best = {kind, d2, vertex->Point, segment, vertex, along, length};
  };
  for (sPLineVertex* v = Start; v != Stop && v->Next; v = v->Next) {
    sPLineVertex* next = v->Next;
    if (std::fabs(v->Bulge) > kStraightBulge) {
      sPoint centre;
      double radius;
      CalcArcCentre(v, next, &centre, &radius);
      const double length = radius * 4.0 * std::atan(std::fabs(v->Bulge));
      // The point projects onto the arc when the circle's point towards it
      // lies strictly on the arc's side of the chord (an arc is exactly the
      // part of its circle on that side).
      if (Point->x != centre.x || Point->y != centre.y) {
        sPoint direction{Point->x - centre.x, Point->y - centre.y, 0.0};
        sPointNormalize2D(&direction);
        const sPoint foot{centre.x + radius * direction.x, centre.y + radius * direction.y, 0.0};
        if (SideOfLine(&v->Point, &next->Point, &foot) == (v->Bulge > 0.0 ? -1 : 1)) {
          const double d2 = Distance2DSQRD(&foot, Point);
          if (d2 < best.d2) best = {Kind::ArcFoot, d2, foot, v, CloserVertexToPoint(Point, v, next), along, length};
        }
      }
      offerVertex(Kind::SegmentStart, v, v, length);
      offerVertex(Kind::SegmentEnd, v, next, length);
      along += length;
    } else {
      const double dx = next->x - v->x, dy = next->y - v->y;
      const double lengthSquared = dx * dx + dy * dy;
      const double length = std::sqrt(lengthSquared);
      const double t = lengthSquared > 0.0 ? ((Point->x - v->x) * dx + (Point->y - v->y) * dy) / lengthSquared : -1.0;
      if (t >= 0.0 && t <= 1.0) {
        const sPoint foot{v->x + t * dx, v->y + t * dy, v->z + t * (next->z - v->z)};
        const double d2 = Distance2DSQRD(&foot, Point);
        if (d2 < best.d2) best = {Kind::LineFoot, d2, foot, v, CloserVertexToPoint(Point, v, next), along, length};
      } else {
        offerVertex(Kind::SegmentStart, v, v, length);
        offerVertex(Kind::SegmentEnd, v, next, length);
      }
      along += length;
    }
  }

  const sPLineVertex* v = best.segment;
  const bool arc = std::fabs(v->Bulge) > kStraightBulge;
  double distanceAlong = best.along;
  double tangent = 0.0;
  switch (best.kind) {
    case Kind::Start:
      break;
    case Kind::SegmentStart:
      tangent = VertexCandidateTangent(v, v->Next, arc);
      break;
    case Kind::SegmentEnd:
      distanceAlong += best.length;
      tangent = CalcAngle(&v->Point, &v->Next->Point) + (arc ? GetBulgeAngleFromVertex(v) : 0.0);
      break;
    case Kind::LineFoot:
      distanceAlong += Distance2D(&v->Point, &best.point);
      tangent = CalcAngle(&v->Point, &v->Next->Point);
      break;
    case Kind::ArcFoot: {
      sPoint centre;
      double radius;
      CalcArcCentre(v, v->Next, &centre, &radius);
      double swept = ArcPointAngle(&v->Point, &centre, &best.point);
      if (v->Bulge < 0.0 && swept > 0.0) swept = kTwoPi - swept;
      distanceAlong += swept * radius;
      tangent = CalcAngle(&centre, &best.point) + fsign(v->Bulge) * kHalfPi;
      break;
    }
  }
  if (ClosestPointIn) *ClosestPointIn = best.point;
  // Measured to the point reported: the starting bound is no distance.
  if (MinDistanceIn) *MinDistanceIn = Distance2D(&best.point, Point);
  if (ClosestVertexIn) *ClosestVertexIn = best.reported;
  if (DistanceAlong) *DistanceAlong = distanceAlong;
  if (TangentAngle) *TangentAngle = tangent;
  return 1;
}

int32_t PointIsOnsPLine(const sPLine* PLine, const sPoint* Point, double AllowableError, double* DistanceAlong) {
  double distance;
  if (MinDistanceTosPLine(PLine, Point, nullptr, &distance, nullptr, DistanceAlong, nullptr) != 1) return -1;
  return distance <= AllowableError ? 1 : -1;
}

double sPLineVertexBisectorAngle(const sPLineVertex* previous, const sPLineVertex* vertex, const sPLineVertex* next,
                                 double* halfTurn) {
  double turn = 0.0;
  const double angle =
      vertex ? BisectorAngle(previous ? &previous->Point : nullptr, &vertex->Point, next ? &next->Point : nullptr, &turn)
             : 0.0;
  if (halfTurn) *halfTurn = turn;
  return angle;
}

int32_t OffsetsPLine(sPLine* PLine, const sPLine* SourcePLine, double Offset) {
  if (!PLine || !SourcePLine) return 1;
  const bool inPlace = PLine == SourcePLine;
  if (!inPlace) {
    DropsPLineVertexList(PLine);
    PLine->Closed = SourcePLine->Closed;
  }
  const sPLineVertex* first = SourcePLine->FirstVertex;
  if (!first) return 1;
  const bool copyOnly = Offset == 0.0 || first == SourcePLine->LastVertex;
  const bool closed = SourcePLine->Closed != 0;
  // In place, each vertex moves once its successor has been read: the old
  // points of its predecessor and of the two ends are kept aside.
  const sPoint firstOld = first->Point;
  const sPoint lastOld = SourcePLine->LastVertex->Point;
  sPoint previousOld = lastOld;
  for (sPLineVertex* v = SourcePLine->FirstVertex; v; v = v->Next) {
    const sPoint current = v->Point;
    sPoint moved = current;
    if (!copyOnly) {
      const sPoint* previous = v != first ? &previousOld : (closed ? &lastOld : nullptr);
      const sPoint* next = v->Next ? &v->Next->Point : (closed ? &firstOld : nullptr);
      moved = OffsetPoint(previous, &current, next, Offset);
    }
    previousOld = current;
    if (inPlace) {
      v->Point = moved;
      ClearUserFields(v);
    } else if (!sPLine::Add(PLine, moved.x, moved.y, moved.z, v->Bulge)) {
      return -1;
    }
  }
  return 1;
}

int32_t sPLineRemoveBulges(const sPLine* Source, sPLine* Dest, double Resolution) {
  if (!Source || !Dest || !Source->FirstVertex || !(Resolution > 0.0)) return 1;
  const bool inPlace = Source == Dest;
  if (!inPlace) {
    DropsPLineVertexList(Dest);
    Dest->Closed = Source->Closed;
  }
  sPLineVertex* v = Source->FirstVertex;
  while (v) {
    sPLineVertex* following = v->Next;
    // A closed polyline's closing arc is flattened like the others, with
    // chords towards the first vertex.
    const sPLineVertex* end = SegmentEnd(Source, v);
    if (BulgeIsStraight(v->Bulge) || !end) {
      // A segment too flat to be an arc is its chord: it comes out straight.
      const double kept = end ? 0.0 : v->Bulge;
      if (inPlace) {
        v->Bulge = kept;
        v->UserPtr = nullptr;
        v->Station = 0.0;
      } else if (!sPLine::Add(Dest, v->x, v->y, v->z, kept, v->UserData1, v->UserData2)) {
        return -1;
      }
      v = following;
      continue;
    }
    const double bulge = v->Bulge;
    const sPoint start = v->Point;
    sPoint centre{0.0, 0.0, 0.0};
    double r = 0.0;
    const bool circle = CircleFromsPLineSegmentEndPointsAndBulge(&start, &end->Point, bulge, &centre, &r);
    const double count = circle ? std::ceil(std::fabs(r) * 4.0 * std::atan(std::fabs(bulge)) / Resolution) : 0.0;
    if (!(count <= static_cast<double>(std::numeric_limits<int32_t>::max()))) return -1;
    const int32_t n = static_cast<int32_t>(count);
    if (n == 0) {  // an arc of no length leaves nothing
      if (inPlace) DropsPLineVertex(v);
      v = following;
      continue;
    }
    // The arc's start and the points dividing it into n equal angles, in its
    // direction, at the start's level.
    const double step = 4.0 * std::atan(bulge) / n;
    const double sx = start.x - centre.x, sy = start.y - centre.y;
    auto arcPoint = [&](int32_t k) {
      const double a = k * step;
      const double c = std::cos(a), s = std::sin(a);
      return sPoint{centre.x + sx * c - sy * s, centre.y + sx * s + sy * c, start.z};
    };
    if (inPlace) {
      v->Bulge = 0.0;
      ClearUserFields(v);
      sPLineVertex* after = v;
      for (int32_t k = 1; k < n; ++k) {
        after = NewsPLineInsertedVertex(Dest, after, kSource, __LINE__);
        if (!after) return -1;
        after->Point = arcPoint(k);
      }
    } else {
      for (int32_t k = 0; k < n; ++k) {
        const sPoint p = k == 0 ? start : arcPoint(k);
        if (!sPLine::Add(Dest, p.x, p.y, start.z)) return -1;
      }
    }
    v = following;
  }
  return 1;
}

int64_t LiveVertexChunks() { return liveChunks.load(std::memory_order_relaxed); }

RecordPool& PolylineBlockPool() {
  static LastingRecordPool::Storage storage;
  static const LastingRecordPool pool(storage, static_cast<int32_t>(sizeof(sPLineVertexBuffer)),
                                      kPooledBlocksPerChunk);
  return pool.Get();
}

void ResetPolyline(sPLine* polyline) { sPLine::Drop(polyline); }
