// Polylines and their vertex pool: taking and dropping vertices, copying,
// joining, reversing, transforming, fingerprinting.
//
// A polyline owns blocks of 180 vertices (struct id 712) and a free list
// threaded through the vertices' next field. Vertices are taken from the free
// list in block order and given back to it; blocks are freed only all
// together, when the last vertex goes or the whole list is dropped.
#include "dwg/DWG_pline.h"

#include <bit>
#include <cstring>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Memory.h"
#include "dwg/DWG_Predicates.h"
#include "lib_dwg.h"
#include "lib_geom.h"

namespace {

constexpr char kSource[] = "..\\dwg\\DWG_pline";

static_assert(sizeof(sPLineVertexBuffer) == sizeof(StructHeader) + kVerticesPerBlock * sizeof(sPLineVertex));

void** ListHead(sPLine* pline) { return reinterpret_cast<void**>(&pline->FirstVertex); }
void** ListTail(sPLine* pline) { return reinterpret_cast<void**>(&pline->LastVertex); }

// Makes one more block and puts its vertices on the free list, first vertex
// at the head.
bool AddBlock(sPLine* pline, const char* file, int32_t line) {
  auto* block = AllocateRecord<sPLineVertexBuffer>(kStructIdsPLineVertexBuffer, file, line);
  if (!block) return false;
  AddToLList(block, &pline->Blocks);
  sPLineVertex* head = pline->FreeVertices;
  for (int32_t i = kVerticesPerBlock - 1; i >= 0; --i) {
    block->Vertices[i].Next = head;
    head = &block->Vertices[i];
  }
  pline->FreeVertices = head;
  return true;
}

// A zeroed vertex appended at the tail; null when no block could be made.
sPLineVertex* TakeVertex(sPLine* pline, const char* file, int32_t line) {
  if (!pline->FreeVertices && !AddBlock(pline, file, line)) return nullptr;
  sPLineVertex* vertex = pline->FreeVertices;
  pline->FreeVertices = vertex->Next;
  // Every field is written: the vertex comes out zeroed apart from its links.
  vertex->StructID = kStructIdsPLineVertex;
  vertex->Next = nullptr;
  vertex->x = vertex->y = vertex->z = 0.0;
  vertex->Bulge = 0.0;
  vertex->UserPtr = nullptr;
  vertex->UserData1 = vertex->UserData2 = 0;
  vertex->Station = 0.0;
  // Appended as AddToList appends a record that is in no list, written out
  // here because every vertex of the system passes through this line.
  vertex->Owner = pline->VertexList();
  vertex->Previous = pline->LastVertex;
  if (pline->LastVertex)
    pline->LastVertex->Next = vertex;
  else
    pline->FirstVertex = vertex;
  pline->LastVertex = vertex;
  vertex->PLine = pline;
  return vertex;
}

// Hands a chain of vertices (linked first to last through next) to the free
// list in one splice.
void SpliceOntoFreeList(sPLine* pline, sPLineVertex* first, sPLineVertex* last) {
  if (!first) return;
  last->Next = pline->FreeVertices;
  pline->FreeVertices = first;
}

void ReleaseBlocks(sPLine* pline) {
  ReleaseListMemory(pline->Blocks.Head, nullptr, kSource, __LINE__);
  pline->Blocks.Head = pline->Blocks.Tail = nullptr;
  pline->FreeVertices = nullptr;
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
  sPLineVertex* vertex = TakeVertex(PLine, File, LineNo);
  if (!vertex) return nullptr;
  RemoveFromList(vertex);
  InsertIntoListAfterNode(vertex, PreceedingVertex, ListHead(PLine), ListTail(PLine));
  return vertex;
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
  RemoveFromList(vertex);
  if (!pline) return 1;
  vertex->Next = pline->FreeVertices;
  pline->FreeVertices = vertex;
  if (!pline->FirstVertex) ReleaseBlocks(pline);
  return 1;
}

int32_t DropsPLineVertexList(sPLine* PLine) {
  if (!PLine) return 1;
  ReleaseListMemory(PLine->Blocks.Head, nullptr, kSource, __LINE__);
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
