#pragma once
// The object map of a library: the entries that place records in a forest
// (vehicle groups and vehicles at the root, units below vehicles, running
// gear and shapes below units) and the caches ValidateObjectMap builds from
// the entry list: the tree, the chain of vehicle entries, each shape's chain
// of vertex lists, the records' use counts and the indexes by OMID and by
// PreviousID. The caches are current while the library's CurrentIDCounter
// equals its ValidatedIDCounter. The slot services (ValidateObjectMap,
// AddObjectToObjectMap, GetNextOrderedChild, CalcOffsetFromDatum ...) are
// declared in Slots.h.
#include <cstdint>
#include <utility>
#include <vector>

#include "db/DB_Library.h"

// Relations of AddObjectToObjectMap to its anchor.
constexpr int32_t kMapFirstChild = -1;  // the library: first root
constexpr int32_t kMapLastChild = 0;    // the library: last root
constexpr int32_t kMapBefore = -2;
constexpr int32_t kMapAfter = -3;

// ObjectStatus of an active entry.
constexpr int16_t kEntryActive = -1;

// Whether the tree of the map is current.
inline bool ObjectMapIsCurrent(const LibraryFileDetails* library) {
  return library && library->CurrentIDCounter == library->ValidatedIDCounter;
}
// Validates the map when it is not current; 1 when it was, else the
// validation's result.
int32_t BringObjectMapUpToDate(LibraryFileDetails* library);

// Visits the children of a parent (null or the library: the roots) of one
// kind (0 any) in ObjectOrder, whatever their status.
template <typename Visit>
void ForEachOrderedChild(LibraryFileDetails* library, void* parent, int32_t structID, Visit visit) {
  for (ObjectMapEntry* child = GetNextOrderedChild(library, parent, 0, structID, nullptr); child;
       child = GetNextOrderedChild(library, parent, 0, structID, child))
    visit(child);
}

// Appends an entry to the library's map list as the library's.
void AppendObjectMapEntry(LibraryFileDetails* library, ObjectMapEntry* entry);

// A copy of an entry appended to the library's map: all fields of the
// source, the source's OMID as PreviousID, the next ID, stamped now, no tree
// links. 1, -1 when it could not be made.
int32_t CopyObjectMapEntry(const ObjectMapEntry* source, LibraryFileDetails* library, ObjectMapEntry** copy);

// An empty entry with the next ID at the end of the map.
ObjectMapEntry* NewObjectMapEntry(LibraryFileDetails* library);

// Orders entries by ParentOMID, ObjectStructID, ObjectOrder, then OMID:
// negative, 0 or positive.
int32_t CompareObjectMapEntries(const ObjectMapEntry* a, const ObjectMapEntry* b);

// Reads the high-resolution counter into the slot and returns the ticks
// since the value it held (low 32 bits of each).
int32_t LapPerformanceCounter(int64_t* stored);

// An index of the live records of one list by ID. Building it resets every
// record's use count; each lookup that finds a record counts one use of it.
class RecordIdIndex {
 public:
  void Build(const LinkedList& list);
  void* Find(int32_t id);
  void Free() { entries_.clear(); entries_.shrink_to_fit(); }
  const std::vector<std::pair<int32_t, void*>>& Entries() const { return entries_; }

 private:
  std::vector<std::pair<int32_t, void*>> entries_;
};

// Whether passes of ValidateObjectMap advance the please-wait indicator:
// set while a library is read under an open indicator.
void SetObjectMapProgressShown(bool shown);
bool ObjectMapProgressShown();
