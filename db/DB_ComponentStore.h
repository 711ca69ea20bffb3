#pragma once
// The component store: the operations every component kind offers (create,
// find by id, find an identical record, store an edited copy, copy into a
// library, make a default record), written once here over the kind's list
// and the kind's own identity test, payload copy and texts. The kinds'
// sources instantiate them; the kinds themselves are declared in
// DB_Components.h.
#include <cstdint>
#include <utility>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Components.h"
#include "db/DB_Reference.h"

namespace component_store {

// The first live record of the list with the ID.
template <typename R>
R* FindLive(const LinkedList& list, int32_t id) {
  for (void* item = list.Head; item; item = HeaderOf(item)->Next) {
    auto* record = static_cast<R*>(item);
    if (!record->General.Deleted && record->General.ID == id) return record;
  }
  return nullptr;
}

// The library a record of a kind's list is compared in: its own, else the
// one it is being compared with.
template <typename R>
LibraryFileDetails* LibraryOf(const R* record, LibraryFileDetails* otherwise) {
  return record->General.Library ? record->General.Library : otherwise;
}

// The ID of the first live record of the list that the test finds identical
// to the record (test(library, stored, record)), or 0.
template <typename R, typename Same>
int32_t FindIdenticalID(LibraryFileDetails* library, const LinkedList& list, const R* record, Same same) {
  if (!library || !record) return 0;
  for (void* item = list.Head; item; item = HeaderOf(item)->Next) {
    auto* stored = static_cast<R*>(item);
    if (!stored->General.Deleted && same(library, stored, record)) return stored->General.ID;
  }
  return 0;
}

// The references of a default record: no category or classification, the
// type and the status given.
inline void SetDefaultReferences(ClassifiedHeader* header, int32_t typeID, int32_t status = -1) {
  header->CategoryID = -1;
  header->ClassificationID = -1;
  header->TypeID = typeID;
  header->Status = status;
}

// Links a record into its library's list as the library's.
template <typename R>
void Adopt(LibraryFileDetails* library, LinkedList* list, R* record) {
  record->Header.Parent = library;
  record->General.Library = library;
  AddToLList(record, list);
}

// A zeroed record with the next ID at the end of the list; no stamps, no use.
template <typename R>
R* Create(LibraryFileDetails* library, LinkedList* list, int16_t structId, const char* file, int32_t line) {
  if (!library) return nullptr;
  auto* record = AllocateRecord<R>(structId, file, line);
  if (!record) return nullptr;
  record->General.ID = ++library->CurrentIDCounter;
  Adopt(library, list, record);
  return record;
}

// Stores a record made by a default maker: stamped as new (next ID, user,
// date, time), use count 1, appended.
template <typename R>
R* StoreNew(LibraryFileDetails* library, LinkedList* list, R* record) {
  if (!library || !record) return record;
  record->General.Library = library;
  record->Header.Parent = library;
  SetRowUpdateStamps(library, record, kStampNew);
  record->General.UseCount = 1;
  AddToLList(record, list);
  return record;
}

// Stores a new record unless an identical live one exists: then that one
// gains a use and the new one is freed (with release(record) first).
template <typename R, typename FindMatching, typename Release>
R* StoreNewOrIdentical(LibraryFileDetails* library, LinkedList* list, R* record, FindMatching findMatching,
                       Release release, const char* file, int32_t line) {
  if (!library || !record) return record;
  if (const int32_t id = findMatching(library, record))
    if (R* identical = FindLive<R>(*list, id)) {
      release(record);
      ReleaseMemory(record, file, line);
      ++identical->General.UseCount;
      return identical;
    }
  return StoreNew(library, list, record);
}

// Copies the payload (everything after the headers) of one record over
// another of its kind; texts and lists are then shared and are the caller's
// to duplicate or restore.
template <typename R>
void CopyPayload(R* destination, const R* source) {
  if (destination == source) return;
  const StructHeader header = destination->Header;
  const auto general = destination->General;
  *destination = *source;
  destination->Header = header;
  destination->General = general;
}

// The copy-on-write store of an edited working copy: the stored record of
// the copy's ID when only one user holds it, else an identical live record,
// else a new one; its header is refreshed (refresh(library, source header,
// destination header, isNew)) and its payload copied (copy(target, working)).
template <typename R, typename FindMatching, typename Refresh, typename Copy>
R* GetUpdated(LibraryFileDetails* library, LinkedList* list, int16_t structId, const R* working, int32_t* storedID,
              FindMatching findMatching, Refresh refresh, Copy copy, const char* file, int32_t line) {
  if (storedID) *storedID = 0;
  if (!library || !working) return nullptr;
  R* target = nullptr;
  if (working->General.ID != 0)
    if (R* stored = FindLive<R>(*list, working->General.ID)) {
      const int16_t uses = stored->General.UseCount;
      stored->General.UseCount = static_cast<int16_t>(uses - 1);
      // Held by this user alone: changed in place (the map validation
      // recounts its uses).
      if (uses <= 1) {
        target = stored;
        target->General.UseCount = 0;
      }
    }
  if (!target)
    if (const int32_t id = findMatching(library, working))
      if ((target = FindLive<R>(*list, id))) ++target->General.UseCount;
  bool isNew = false;
  if (!target) {
    target = AllocateRecord<R>(structId, file, line);
    if (!target) return nullptr;
    target->General.ID = ++library->CurrentIDCounter;
    target->General.UseCount = 1;
    Adopt(library, list, target);
    isNew = true;
  }
  refresh(library, &working->General, &target->General, isNew ? 1 : 0);
  copy(target, working);
  if (storedID) *storedID = target->General.ID;
  return target;
}

// The records two map entries (each of its own library) place, when both
// are of the kind; else two nulls.
template <typename R>
std::pair<const R*, const R*> MappedPair(LibraryFileDetails* library, const ObjectMapEntry* entry,
                                         LibraryFileDetails* other, const ObjectMapEntry* otherEntry,
                                         int16_t structId) {
  const void* a = MappedRecordOf(library, entry);
  const void* b = MappedRecordOf(other, otherEntry);
  if (!a || !b || HeaderOf(a)->StructID != structId || HeaderOf(b)->StructID != structId) return {nullptr, nullptr};
  return {static_cast<const R*>(a), static_cast<const R*>(b)};
}

// The rename of a copy whose texts are its own: "Copy of" and the source's
// name.
void RenameAsCopy(ComponentHeader* header, const ComponentHeader* source);

// Copies a record into a library: with reuse (and no rename) an identical
// live record of the destination (findMatching(destination, source)) takes
// the source's ID as its PreviousID and is the copy; otherwise a new record
// with the source's payload, its texts duplicated (duplicate(copy)), renamed
// when asked, stamped in the destination with the next ID and the source's
// ID as PreviousID, its references translated from the source's library.
template <typename R, typename FindMatching, typename Duplicate>
int32_t Clone(const R* source, LibraryFileDetails* destination, LinkedList* list, int16_t structId, R** copy,
              int32_t reuse, int32_t rename, FindMatching findMatching, Duplicate duplicate, const char* file,
              int32_t line) {
  if (copy) *copy = nullptr;
  if (!source || !destination) return -1;
  if (reuse && !rename)
    if (const int32_t id = findMatching(destination, source))
      if (R* identical = FindLive<R>(*list, id)) {
        identical->General.PreviousID = source->General.ID;
        if (copy) *copy = identical;
        return 1;
      }
  auto* made = AllocateRecord<R>(structId, file, line);
  if (!made) return -1;
  const StructHeader header = made->Header;
  *made = *source;
  made->Header = header;
  duplicate(made);
  if constexpr (requires { made->General.Name; }) {
    if (rename) RenameAsCopy(&made->General, &source->General);
  }
  made->General.UseCount = 0;
  made->General.Deleted = 0;
  made->General.PreviousID = source->General.ID;
  made->General.UserID = destination->CurrentUserID;
  made->General.DateStamp = GetDateStamp();
  made->General.TimeStamp = GetTimeStamp();
  made->General.ID = ++destination->CurrentIDCounter;
  LibraryFileDetails* from = source->General.Library;
  Adopt(destination, list, made);
  TranslateReferences(from, destination, &made->General, structId);
  destination->Modified = 1;
  if (copy) *copy = made;
  return 1;
}

}  // namespace component_store
