#pragma once
// Points and polylines: sPoint, the polyline header sPLine (struct id 710),
// its vertices sPLineVertex (711) and the 180-vertex blocks they live in
// (sPLineVertexBuffer, 712), with the small inline members that the engine
// and both extensions compile alike.
//
// A polyline never allocates a single vertex: it owns a list of vertex blocks
// and a free list threaded through the vertices' next field. The list
// operations themselves (NewsPLineVertex, DropsPLineVertexList, ...) are
// services of the function table, declared in Slots.h.
//
// Member functions cannot be called on a null object in C++; every member
// that must tolerate a null polyline or vertex therefore also exists as a
// static of the same name taking the object first, e.g. sPLine::Vertexes(p).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Slots.h"
#include "StructHeader.h"
#include "sPoint.h"


inline constexpr int16_t kStructIdsPLine = 710;
inline constexpr int16_t kStructIdsPLineVertex = 711;
inline constexpr int16_t kStructIdsPLineVertexBuffer = 712;
inline constexpr int32_t kVerticesPerBlock = 180;

struct sPLine;

struct sPLineVertex {
  // The first four fields mirror the record header, so that the list
  // operations link vertices; a vertex has no other header fields.
  int16_t StructID;     // always 711
  LinkedList* Owner;    // the polyline's vertex list (&FirstVertex), null when unlinked
  sPLineVertex* Next;   // next vertex; in a free vertex the next free one
  sPLineVertex* Previous;
  sPLine* PLine;        // the polyline whose block holds this vertex
  union {
    struct {
      double x, y, z;
    };
    sPoint Point;       // the same three doubles, to pass the vertex as a point
  };
  double Bulge;         // tan(swept angle / 4) of the segment to the next vertex
  void* UserPtr;        // the caller's; never dereferenced or freed here
  int16_t UserData1;
  int16_t UserData2;
  double Station;

  static sPLineVertex* NextVertex(const sPLineVertex* vertex) { return vertex ? vertex->Next : nullptr; }
  static sPLineVertex* PreviousVertex(const sPLineVertex* vertex) { return vertex ? vertex->Previous : nullptr; }
  sPLineVertex* NextVertex() const { return Next; }
  sPLineVertex* PreviousVertex() const { return Previous; }

  // Copies the point, bulge and user fields (the user pointer only when
  // asked); the list links stay as they are.
  static void Copy(sPLineVertex* destination, const sPLineVertex* source, bool copyUserDataPtr) {
    if (!destination || !source) return;
    destination->Bulge = source->Bulge;
    destination->x = source->x;
    destination->y = source->y;
    destination->z = source->z;
    destination->UserData1 = source->UserData1;
    destination->UserData2 = source->UserData2;
    destination->Station = source->Station;
    if (copyUserDataPtr) destination->UserPtr = source->UserPtr;
  }
  void Copy(const sPLineVertex* source, bool copyUserDataPtr) { Copy(this, source, copyUserDataPtr); }
};

static_assert(std::is_standard_layout_v<sPLineVertex>);
static_assert(offsetof(sPLineVertex, StructID) == offsetof(StructHeader, StructID) &&
                  offsetof(sPLineVertex, Owner) == offsetof(StructHeader, Owner) &&
                  offsetof(sPLineVertex, Next) == offsetof(StructHeader, Next) &&
                  offsetof(sPLineVertex, Previous) == offsetof(StructHeader, Previous),
              "the list operations link vertices through the header's first four fields");
static_assert(offsetof(sPLineVertex, y) == offsetof(sPLineVertex, x) + sizeof(double) &&
              offsetof(sPLineVertex, z) == offsetof(sPLineVertex, x) + 2 * sizeof(double) &&
              offsetof(sPLineVertex, Point) == offsetof(sPLineVertex, x));

struct sPLine {
  uint8_t Closed;               // 1: the last vertex joins the first, with the last vertex's bulge
  // The vertices at the end of the newest block that were never handed out
  // and are not on the free list: they are taken in address order once the
  // free list is empty, so a block's memory is touched only as far as it is
  // used (a two-point line in a block of 180 writes one vertex, not 180).
  // It lies in the padding before FirstVertex: the record keeps its layout.
  uint16_t UntakenVertices;
  sPLineVertex* FirstVertex;    // FirstVertex and LastVertex are the vertex list's head and tail
  sPLineVertex* LastVertex;
  LinkedList Blocks;            // the sPLineVertexBuffer blocks owned by this polyline
  sPLineVertex* FreeVertices;   // free list, threaded through the vertices' next field (given-back vertices)

  sPLine() { Zap(this); }

  // The list a vertex of this polyline names as its owner.
  LinkedList* VertexList() { return reinterpret_cast<LinkedList*>(&FirstVertex); }
  const LinkedList* VertexList() const { return reinterpret_cast<const LinkedList*>(&FirstVertex); }

  // Zeroes the header without releasing anything.
  static void Zap(sPLine* pline) {
    if (pline) std::memset(static_cast<void*>(pline), 0, sizeof *pline);
  }
  void Zap() { Zap(this); }

  // Releases every block, then zeroes the header.
  static void Drop(sPLine* pline) {
    if (!pline) return;
    DropsPLineVertexList(pline);
    Zap(pline);
  }
  void Drop() { Drop(this); }

  // Gives every vertex back to this polyline's free list and keeps its
  // blocks: a scratch line that is emptied and refilled for every primitive
  // then takes its vertices from blocks it already has instead of making and
  // zeroing a block each time. The blocks go with Drop.
  static void Empty(sPLine* pline) {
    if (!pline) return;
    if (pline->FirstVertex) {
      for (sPLineVertex* v = pline->FirstVertex; v; v = v->Next) v->Owner = nullptr;
      pline->LastVertex->Next = pline->FreeVertices;
      pline->FreeVertices = pline->FirstVertex;
    }
    pline->FirstVertex = pline->LastVertex = nullptr;
    pline->Closed = 0;
  }
  void Empty() { Empty(this); }

  // The pool's hot path, inline because every vertex the engine makes passes
  // through it: a vertex from the free list, else the newest block's next
  // untaken one, written whole (zeroed apart from its links, owned by this
  // polyline but not yet linked); null when a block must be made first,
  // which only NewsPLineVertex does.
  static sPLineVertex* TakePooledVertex(sPLine* pline);
  // Links a vertex that is in no list after the last one.
  static void LinkAtTail(sPLine* pline, sPLineVertex* vertex) {
    vertex->Next = nullptr;
    vertex->Previous = pline->LastVertex;
    if (pline->LastVertex)
      pline->LastVertex->Next = vertex;
    else
      pline->FirstVertex = vertex;
    pline->LastVertex = vertex;
  }
  // NewsPLineVertex, with its hot path inline: a zeroed vertex appended at
  // the tail; null for a null polyline or when no block could be made.
  static sPLineVertex* AppendVertex(sPLine* pline, const char* file, int32_t line) {
    if (!pline) return nullptr;
    sPLineVertex* vertex = TakePooledVertex(pline);
    if (!vertex) return NewsPLineVertex(pline, file, line);
    LinkAtTail(pline, vertex);
    return vertex;
  }

  static sPLineVertex* Add(sPLine* pline, double x, double y, double z = 0.0, double bulge = 0.0,
                           int16_t userData1 = 0, int16_t userData2 = 0, void* userPtr = nullptr) {
    sPLineVertex* vertex = AppendVertex(pline, "lib_dwg", 349);
    if (!vertex) return nullptr;
    vertex->x = x;
    vertex->y = y;
    vertex->z = z;
    vertex->Bulge = bulge;
    vertex->UserData1 = userData1;
    vertex->UserData2 = userData2;
    vertex->UserPtr = userPtr;
    return vertex;
  }
  // The point forms are templates so that a literal 0 given as x never
  // reads as a null point.
  template <typename P, typename = std::enable_if_t<std::is_same_v<P, sPoint>>>
  static sPLineVertex* Add(sPLine* pline, const P* point, double bulge = 0.0, int16_t userData1 = 0,
                           int16_t userData2 = 0, void* userPtr = nullptr) {
    if (!point) return nullptr;
    return Add(pline, point->x, point->y, point->z, bulge, userData1, userData2, userPtr);
  }
  static sPLineVertex* Add(sPLine* pline, double x, double y, double z, double bulge, int16_t userData,
                           void* userPtr) {
    return Add(pline, x, y, z, bulge, userData, 0, userPtr);
  }
  sPLineVertex* Add(double x, double y, double z = 0.0, double bulge = 0.0, int16_t userData1 = 0,
                    int16_t userData2 = 0, void* userPtr = nullptr) {
    return Add(this, x, y, z, bulge, userData1, userData2, userPtr);
  }
  template <typename P, typename = std::enable_if_t<std::is_same_v<P, sPoint>>>
  sPLineVertex* Add(const P* point, double bulge = 0.0, int16_t userData1 = 0, int16_t userData2 = 0,
                    void* userPtr = nullptr) {
    return Add(this, point, bulge, userData1, userData2, userPtr);
  }
  sPLineVertex* Add(double x, double y, double z, double bulge, int16_t userData, void* userPtr) {
    return Add(this, x, y, z, bulge, userData, 0, userPtr);
  }

  static sPLineVertex* GetFirstVertex(const sPLine* pline) { return pline ? pline->FirstVertex : nullptr; }
  static sPLineVertex* GetLastVertex(const sPLine* pline) { return pline ? pline->LastVertex : nullptr; }
  sPLineVertex* GetFirstVertex() const { return FirstVertex; }
  sPLineVertex* GetLastVertex() const { return LastVertex; }

  static int32_t Vertexes(const sPLine* pline) {
    if (!pline) return 0;
    int32_t count = 0;
    for (const sPLineVertex* v = pline->FirstVertex; v; v = v->Next) ++count;
    return count;
  }
  int32_t Vertexes() const { return Vertexes(this); }

  // The vertex at a 0-based index; null for an index outside the list.
  static sPLineVertex* GetVertex(const sPLine* pline, int32_t vertexNumber) {
    if (!pline || vertexNumber < 0) return nullptr;
    sPLineVertex* v = pline->FirstVertex;
    for (int32_t i = 0; v && i < vertexNumber; ++i) v = v->Next;
    return v;
  }
  sPLineVertex* GetVertex(int32_t vertexNumber) const { return GetVertex(this, vertexNumber); }

  static bool IsEmpty(const sPLine* pline) { return !pline || !pline->FirstVertex; }
  bool IsEmpty() const { return IsEmpty(this); }

  static bool IsALine(const sPLine* pline) { return pline && pline->FirstVertex && pline->FirstVertex->Next; }
  bool IsALine() const { return IsALine(this); }

  // Any non-zero bulge, the last vertex's included even when the polyline is open.
  static bool HasBulges(const sPLine* pline) {
    if (!pline) return false;
    for (const sPLineVertex* v = pline->FirstVertex; v; v = v->Next)
      if (v->Bulge != 0.0) return true;
    return false;
  }
  bool HasBulges() const { return HasBulges(this); }

  // Closed by the flag or by a last point that repeats the first; never with
  // fewer than two vertices, nor for two vertices joined by straight segments.
  static bool IsClosed(const sPLine* pline) {
    if (!pline || pline->FirstVertex == pline->LastVertex) return false;
    const sPLineVertex* first = pline->FirstVertex;
    const sPLineVertex* last = pline->LastVertex;
    if (first->Next == last && first->Bulge == 0.0 && last->Bulge == 0.0) return false;
    if (pline->Closed) return true;
    return first->x == last->x && first->y == last->y && first->z == last->z;
  }
  bool IsClosed() const { return IsClosed(this); }

  static bool VertexBelongs(const sPLine* pline, const sPLineVertex* vertex) {
    if (!pline || !vertex || !pline->FirstVertex) return false;
    return vertex->Owner == pline->VertexList();
  }
  bool VertexBelongs(const sPLineVertex* vertex) const { return VertexBelongs(this, vertex); }
};

static_assert(std::is_standard_layout_v<sPLine>);
static_assert(offsetof(sPLine, LastVertex) == offsetof(sPLine, FirstVertex) + sizeof(void*),
              "the vertex list's head and tail lie next to each other");
static_assert(offsetof(sPLine, FirstVertex) == sizeof(void*), "the untaken count lies in the padding");

struct sPLineVertexBuffer {
  StructHeader Header;
  sPLineVertex Vertices[kVerticesPerBlock];
};

inline sPLineVertex* sPLine::TakePooledVertex(sPLine* pline) {
  sPLineVertex* vertex = pline->FreeVertices;
  if (vertex) {
    pline->FreeVertices = vertex->Next;
  } else if (pline->UntakenVertices != 0) {
    // Untaken vertices are handed out in address order, as a block threaded
    // whole onto an empty free list would hand them out.
    auto* block = static_cast<sPLineVertexBuffer*>(pline->Blocks.Tail);
    vertex = &block->Vertices[kVerticesPerBlock - pline->UntakenVertices];
    --pline->UntakenVertices;
  } else {
    return nullptr;
  }
  vertex->StructID = kStructIdsPLineVertex;
  vertex->x = vertex->y = vertex->z = 0.0;
  vertex->Bulge = 0.0;
  vertex->UserPtr = nullptr;
  vertex->UserData1 = vertex->UserData2 = 0;
  vertex->Station = 0.0;
  vertex->Owner = pline->VertexList();
  vertex->PLine = pline;
  return vertex;
}
