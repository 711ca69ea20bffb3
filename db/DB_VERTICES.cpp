// Vertex lists (struct id 116): the runs of points of line shapes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "db/DB_Components.h"
#include "db/DB_ObjectMap.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_VERTICES";
// FurtherPoints is an int16_t that counts the points after the first, so 32767 further points make
// 32768 in all.
constexpr int32_t kMaxPoints = 1 + INT16_MAX;

// A list has at least its first point: FurtherPoints 0 means one point, 4 means five, and a
// negative value is taken as 0.
int32_t PointsIn(const VertexList* list) { return 1 + std::max<int32_t>(list->FurtherPoints, 0); }

// The points lie in the same block as the record, so its size depends on their number and a list
// cannot grow in place.
VertexList* AllocateList(int32_t points) {
  return static_cast<VertexList*>(AllocateMemory(kStructIdVertexList, VertexListBytes(points), kSource, __LINE__));
}

// The points of the lists of a shape in a library, list by list in list
// order, and their total.
std::vector<const VertexList*> ListsOfShape(const LibraryFileDetails* library, int32_t shapeID) {
  std::vector<const VertexList*> lists;
  for (void* item = library->Vertices.Head; item; item = HeaderOf(item)->Next)
    if (static_cast<VertexList*>(item)->ShapeID == shapeID) lists.push_back(static_cast<VertexList*>(item));
  return lists;
}

// The counts must be compared first, because std::equal reads as many points from b as a has.
bool SamePoints(const VertexList* a, const VertexList* b) {
  if (PointsIn(a) != PointsIn(b)) return false;
  return std::equal(PointsOf(a), PointsOf(a) + PointsIn(a), PointsOf(b));
}

}  // namespace

// Sets the header fields and links the list into the library; writing the points is left to the
// caller. Outside 1 to 32768 points the result is null and nothing is linked. The shape's own
// chain is not touched: ChainShapeVertexLists rebuilds that.
VertexList* NewVertexList(LibraryFileDetails* library, int32_t shapeID, int16_t number, int32_t points) {
  if (!library || points < 1 || points > kMaxPoints) return nullptr;
  VertexList* list = AllocateList(points);
  if (!list) return nullptr;
  list->Header.Parent = library;
  list->ShapeID = shapeID;
  list->Number = number;
  list->FurtherPoints = static_cast<int16_t>(points - 1);
  AddToLList(list, &library->Vertices);
  return list;
}

// Shape 0 and number 0 are placeholders; a list numbered 0 is passed over when a shape's chain is
// built.
VertexList* CreateVertexList(LibraryFileDetails* library) { return NewVertexList(library, 0, 0, 1); }

// Adds a list without looking for one that already has this shape and number in the destination.
VertexList* CloneVertexList(const VertexList* list, LibraryFileDetails* destination, int32_t shapeID) {
  if (!list || !destination) return nullptr;
  VertexList* copy = NewVertexList(destination, shapeID, list->Number, PointsIn(list));
  if (copy) std::memcpy(PointsOf(copy), PointsOf(list), sizeof(VertexPoint) * static_cast<size_t>(PointsIn(list)));
  return copy;
}

// Searches by shape and number, so the list given may belong to another library; the result is
// this library's own.
VertexList* FindVertexStruct(LibraryFileDetails* library, const VertexList* list) {
  if (!library || !list) return nullptr;
  for (void* item = library->Vertices.Head; item; item = HeaderOf(item)->Next) {
    auto* candidate = static_cast<VertexList*>(item);
    if (candidate->ShapeID == list->ShapeID && candidate->Number == list->Number) return candidate;
  }
  return nullptr;
}

void ChainShapeVertexLists(LibraryFileDetails* library, Shape* shape) {
  if (!library || !shape) return;
  // The chain is built from nothing, and each list's NextInShape is overwritten as it is inserted,
  // so old links do not matter.
  shape->FirstVertexList = nullptr;
  shape->PointCount = 0;
  for (void* item = library->Vertices.Head; item; item = HeaderOf(item)->Next) {
    auto* list = static_cast<VertexList*>(item);
    if (list->ShapeID != shape->General.ID || list->Number == 0) continue;
    // Insertion by Number: lists met as 3, 1, 2 end up chained 1, 2, 3. Of two lists with the same
    // number, the one met later stands first.
    VertexList** link = &shape->FirstVertexList;
    while (*link && (*link)->Number < list->Number) link = &(*link)->NextInShape;
    list->NextInShape = *link;
    *link = list;
    shape->PointCount += PointsIn(list);
  }
}

// Replaces all lists of shapeID by copies of the source's lists for sourceShapeID. With no
// matching source lists the shape ends up with none, and the result is still 1.
int32_t GetUpdatedVertices(LibraryFileDetails* library, int32_t shapeID, const VertexList* firstSource,
                           int32_t sourceShapeID) {
  if (!library) return -1;
  // The copies are made first, so that the source may be among the lists
  // that are replaced.
  std::vector<VertexList*> copies;
  for (const void* item = firstSource; item; item = HeaderOf(item)->Next) {
    const auto* list = static_cast<const VertexList*>(item);
    if (list->ShapeID != sourceShapeID) continue;
    VertexList* copy = AllocateList(PointsIn(list));
    // The copies are not linked anywhere yet, so they can be released directly, and the library is
    // as it was before the call.
    if (!copy) {
      for (VertexList* made : copies) ReleaseMemory(made, kSource, __LINE__);
      return -1;
    }
    copy->Header.Parent = library;
    copy->ShapeID = shapeID;
    copy->Number = list->Number;
    copy->FurtherPoints = static_cast<int16_t>(PointsIn(list) - 1);
    std::memcpy(PointsOf(copy), PointsOf(list), sizeof(VertexPoint) * static_cast<size_t>(PointsIn(list)));
    copies.push_back(copy);
  }
  for (void* item = library->Vertices.Head; item;) {
    // Read before the item may be freed.
    void* next = HeaderOf(item)->Next;
    if (static_cast<VertexList*>(item)->ShapeID == shapeID) {
      RemoveFromList(item);
      ReleaseMemory(item, kSource, __LINE__);
    }
    item = next;
  }
  for (VertexList* copy : copies) AddToLList(copy, &library->Vertices);
  // The shapes of that ID must not keep a chain of freed lists.
  for (void* item = library->Shapes.Head; item; item = HeaderOf(item)->Next)
    if (static_cast<Shape*>(item)->General.ID == shapeID) ChainShapeVertexLists(library, static_cast<Shape*>(item));
  library->Modified = 1;
  return 1;
}

// If both shapes have chains, their points are compared as one run, so five points split 2 and 3
// match the same five split 4 and 1. Otherwise the lists themselves are compared, and then number
// and split must agree too.
bool VertexListsMatch(LibraryFileDetails* library, const Shape* shape, LibraryFileDetails* other,
                      const Shape* otherShape) {
  if (!library || !shape || !otherShape) return false;
  if (shape->FirstVertexList && shape->PointCount != 0 && otherShape->FirstVertexList && otherShape->PointCount != 0) {
    if (shape->PointCount != otherShape->PointCount) return false;
    std::vector<VertexPoint> a;
    std::vector<VertexPoint> b;
    for (const VertexList* list = shape->FirstVertexList; list; list = list->NextInShape)
      a.insert(a.end(), PointsOf(list), PointsOf(list) + PointsIn(list));
    for (const VertexList* list = otherShape->FirstVertexList; list; list = list->NextInShape)
      b.insert(b.end(), PointsOf(list), PointsOf(list) + PointsIn(list));
    return a == b;
  }
  const std::vector<const VertexList*> mine = ListsOfShape(library, shape->General.ID);
  // Without another library both shapes are looked up in the same one.
  const std::vector<const VertexList*> theirs = ListsOfShape(other ? other : library, otherShape->General.ID);
  auto total = [](const std::vector<const VertexList*>& lists) {
    int64_t points = 0;
    for (const VertexList* list : lists) points += PointsIn(list);
    return points;
  };
  // The search below goes from mine to theirs, so this total is what catches points that just the
  // other shape has.
  if (total(mine) != total(theirs)) return false;
  for (const VertexList* list : mine) {
    const bool found = std::any_of(theirs.begin(), theirs.end(), [&](const VertexList* candidate) {
      return candidate->Number == list->Number && SamePoints(list, candidate);
    });
    if (!found) return false;
  }
  return true;
}
