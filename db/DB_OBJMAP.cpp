// The object map of a library: validation and its caches, the OMID and
// PreviousID indexes, adding and storing entries, the iterators over the
// children of an entry, and the offsets of entries from their datums.
#include <algorithm>
#include <climits>
#include <set>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Components.h"
#include "db/DB_ObjectMap.h"
#include "db/DB_Reference.h"
#include "platform/clock.h"

namespace {

// Keeps a library's object map, the flat list of entries that places its records in a tree,
// consistent and quick to search. ValidateObjectMap ties live entries to their records, deletes
// those without one and, when the map is not current, relinks the tree, the vehicle chain and the
// vertex chains. The tree and both indexes remember the CurrentIDCounter they were built at, so
// drawing an ID makes them stale. Lookups rebuild their index on demand; the iterators follow the
// tree when it is usable and scan the list otherwise. Changes that draw no ID need
// RemoveObjectMapCaches or ForceObjectMapRebuild before the links follow them.
constexpr char kSource[] = "..\\db\\DB_OBJMAP";
// Offsets are summed along at most this many FromOMID steps.
constexpr int32_t kMaxDatumSteps = 20;
// Walks up a tree stop after this many steps: a map read from a file may
// hold a cycle of parents.
constexpr int32_t kMaxAncestorSteps = 256;
// The spare slots an index array is allocated with.
constexpr int32_t kIndexSpareSlots = 8;

// One flag for all libraries, off until SetObjectMapProgressShown turns it on. Progress::Step
// reads it, so the validation itself runs the same either way.
bool progressShown = false;

// An unchecked cast: use it on items of the ObjectMap list or after the record's StructID has been
// tested.
ObjectMapEntry* AsEntry(void* record) { return static_cast<ObjectMapEntry*>(record); }

// Null counts as no entry, which lets a climb along Parent links end at the root without a test of
// its own.
bool IsEntry(const void* record) { return record && HeaderOf(record)->StructID == kStructIdObjectMapEntry; }

// Null, the library or any library record stand for the root level.
bool IsRootParent(const void* parent) {
  // Whatever is neither null nor a library is taken for an entry by LevelOf without a further
  // test, so callers must pass nothing else as a parent.
  return !parent || HeaderOf(parent)->StructID == kStructIdLibraryFileDetails;
}

// A locked tree goes on serving walks although the counter has moved on, so that a walk can add
// entries without losing its footing. Entries added meanwhile are not in the chains until the next
// relinking.
bool TreeUsable(const LibraryFileDetails* library) { return library->TreeLocked || ObjectMapIsCurrent(library); }

// The OMID of the parent level and its first child in the tree.
struct Level {
  int32_t OMID;
  ObjectMapEntry* FirstChild;
};
// OMID 0 stands for the root level, matching the ParentOMID of root entries. FirstChild is taken
// as it stands and may be out of date, so callers ask TreeUsable before following it.
Level LevelOf(LibraryFileDetails* library, void* parent) {
  if (IsRootParent(parent)) return {0, library->FirstRootEntry};
  ObjectMapEntry* entry = AsEntry(parent);
  return {entry->General.ID, entry->FirstChild};
}

// The advance of the please-wait indicator over passes 3 and 5.
class Progress {
 public:
  // Step divides by the total, so a total of 0 is raised to 1.
  explicit Progress(int32_t total) : total_(std::max(total, 1)) {}
  void Step() {
    ++steps_;
    // Only each 32nd step updates the dialog, and the passes fill the part from 40 upwards. With a
    // total of 640, step 320 shows 40 + 60 * 321 / 640 = 70. The 60LL keeps the product from
    // overflowing 32 bits on large maps.
    if (progressShown && steps_ % 32 == 0)
      UpdatePleaseWaitDialog(static_cast<int32_t>(40 + 60LL * (steps_ + 1) / total_));
  }

 private:
  int32_t total_;
  int32_t steps_ = 0;
};

// Frees an index array and its keys.
void FreeIndex(ObjectMapEntry*** index, int32_t** keys, int32_t* count) {
  // Frees the arrays alone; the entries they point to belong to the library's list. The pointers
  // are cleared so that a second call finds nothing to free.
  delete[] *index;
  delete[] *keys;
  *index = nullptr;
  *keys = nullptr;
  *count = 0;
}

// An index array of the live entries the filter takes, sorted by the key
// (list order kept among equal keys), with spare null slots after them, and
// the keys in the same order.
template <typename Filter, typename Key>
void BuildIndex(const LibraryFileDetails* library, ObjectMapEntry*** index, int32_t** keys, int32_t* count,
                Filter filter, Key key) {
  FreeIndex(index, keys, count);
  // The entries are counted before the array is allocated, so the filter must give the same
  // answers in both passes; otherwise the second pass would fill more slots than were counted.
  int32_t live = 0;
  for (void* item = library->ObjectMap.Head; item; item = HeaderOf(item)->Next)
    if (filter(AsEntry(item))) ++live;
  *index = new ObjectMapEntry*[static_cast<size_t>(live + kIndexSpareSlots)]();
  int32_t n = 0;
  for (void* item = library->ObjectMap.Head; item; item = HeaderOf(item)->Next)
    if (filter(AsEntry(item))) (*index)[n++] = AsEntry(item);
  // The stable sort matters where keys repeat: a lookup lands on the first of the equal keys,
  // which is then the earliest in the map list.
  std::stable_sort(*index, *index + n, [&](const ObjectMapEntry* a, const ObjectMapEntry* b) { return key(a) < key(b); });
  *keys = new int32_t[static_cast<size_t>(n + 1)];
  // Searches read this plain array of keys and touch an entry only on a hit. The keys are copies:
  // an ID changed after the build is not seen until the index is built again.
  for (int32_t i = 0; i < n; ++i) (*keys)[i] = key((*index)[i]);
  *count = n;
}

// Notes the counter the index is built at; FindObjectMapStruct compares it with the current one to
// tell whether the index still serves.
void RebuildOMIDIndex(LibraryFileDetails* library) {
  library->OMIDIndexCounter = library->CurrentIDCounter;
  BuildIndex(
      library, &library->OMIDIndex, &library->OMIDIndexKeys, &library->OMIDIndexCount,
      [](const ObjectMapEntry* e) { return !e->General.Deleted; },
      [](const ObjectMapEntry* e) { return e->General.ID; });
}

// Entries with PreviousID 0 came from no other entry and are left out, so a search for 0 finds
// nothing. Several entries may share one PreviousID.
void RebuildPreviousIDIndex(LibraryFileDetails* library) {
  library->PreviousIDIndexCounter = library->CurrentIDCounter;
  BuildIndex(
      library, &library->PreviousIDIndex, &library->PreviousIDIndexKeys, &library->PreviousIDIndexCount,
      [](const ObjectMapEntry* e) { return !e->General.Deleted && e->General.PreviousID != 0; },
      [](const ObjectMapEntry* e) { return e->General.PreviousID; });
}

// The first position whose key is not below the value. Without branches
// on the keys: lookups come in no predictable order.
int32_t LowerBound(const int32_t* keys, int32_t count, int32_t value) {
  // The last line reads *base, so an empty array has to be answered before it.
  if (count <= 0) return 0;
  const int32_t* base = keys;
  // Narrows the range to one key while keeping the answer at base or just after it. For the keys
  // 2, 5, 5, 9 and the value 5, neither step moves base, and since 2 is below 5 the result is 1,
  // the first 5.
  for (int32_t n = count; n > 1;) {
    const int32_t half = n / 2;
    base = base[half] < value ? base + half : base;
    n -= half;
  }
  // A value above all keys gives `count`, so callers must compare the result with the count before
  // using it as a position. With the keys 2, 5, 5, 9 the value 10 ends on the 9 and gives 4.
  return static_cast<int32_t>(base - keys) + (*base < value ? 1 : 0);
}

// The key by which ordered walks visit siblings: the order, then the place
// in the map list.
struct SiblingKey {
  int32_t Order;
  int32_t Position;
  // The place in the list tells siblings of equal order apart. If two keys could tie, a walk that
  // asks for the next greater key would skip one of them.
  bool operator<(const SiblingKey& other) const {
    return Order != other.Order ? Order < other.Order : Position < other.Position;
  }
};
SiblingKey KeyOf(const ObjectMapEntry* entry) { return {entry->ObjectOrder, entry->ListPosition}; }

// Visits the candidates of an ordered walk: the live children of the level
// of the kind (0 any), active ones only when asked, from the child chain
// when the tree serves, else from the whole list.
template <typename Visit>
void ForEachCandidate(LibraryFileDetails* library, void* parent, int32_t activeOnly, int32_t structID, Visit visit) {
  const Level level = LevelOf(library, parent);
  auto take = [&](ObjectMapEntry* entry) {
    // Deletion and parent are tested for chained entries as well, since an entry may have been
    // deleted or given another parent after the chain was linked.
    if (entry->General.Deleted || entry->ParentOMID != level.OMID) return;
    if (structID != 0 && entry->ObjectStructID != structID) return;
    if (activeOnly && entry->ObjectStatus != kEntryActive) return;
    visit(entry);
  };
  // A level without a first child goes to the scan even when the tree is usable. That costs a pass
  // over the list, but it finds children added under a locked tree that are not chained yet.
  if (TreeUsable(library) && level.FirstChild) {
    for (ObjectMapEntry* entry = level.FirstChild; entry; entry = entry->NextSibling) take(entry);
  } else {
    for (void* item = library->ObjectMap.Head; item; item = HeaderOf(item)->Next) take(AsEntry(item));
  }
}

// The name an entry's record sorts by ("" for a kind without names).
const char16_t* SortName(LibraryFileDetails* library, ObjectMapEntry* entry, void* record) {
  const ComponentKind* kind = FindComponentKind(entry->ObjectStructID);
  return kind && kind->Name ? sCharPtr(kind->Name(record)) : u"";
}

// The sorted walk's order: by name without regard to case, entries of equal
// names by address, higher first.
bool SortsBefore(const char16_t* nameA, const ObjectMapEntry* a, const char16_t* nameB, const ObjectMapEntry* b) {
  const int32_t compared = CompareTextNoCase(nameA, nameB);
  if (compared != 0) return compared < 0;
  // The address only serves to break ties, so that a walk can step through equal names one by one.
  // The order among them may differ from one run to the next.
  return a > b;
}

template <typename Row>
void DeleteDuplicateRows(const LinkedList& list) {
  std::set<std::pair<int32_t, int32_t>> seen;
  for (void* item = list.Head; item; item = HeaderOf(item)->Next) {
    auto* row = static_cast<Row*>(item);
    // Skipped before its key is noted, so a deleted row cannot cause a live one with the same key
    // to be deleted.
    if (row->General.Deleted) continue;
    // The ID alone does not make a repeat: of the rows (3, 7), (3, 8) and (3, 7) only the third is
    // marked. Rows are marked and not unlinked, so the walk over the list can go on.
    if (!seen.insert({row->General.ID, row->RelatedStructID}).second) row->General.Deleted = 1;
  }
}

// Pass 5.3: the vertex chains of the shapes. Every list is a step of the
// progress, chained or not.
void ChainVertexLists(LibraryFileDetails* library, RecordIdIndex& shapes, Progress& progress) {
  // The last shape and list placed are remembered as a starting point for the next, which spares
  // most searches when the lists are stored in order. They are shortcuts only; lists in any order
  // end up chained by number.
  Shape* previousShape = nullptr;
  VertexList* previous = nullptr;
  for (void* item = library->Vertices.Head; item; item = HeaderOf(item)->Next) {
    auto* list = static_cast<VertexList*>(item);
    progress.Step();
    if (list->ShapeID == 0 || list->Number == 0) continue;
    Shape* shape = nullptr;
    if (previousShape && previousShape->General.ID == list->ShapeID) {
      shape = previousShape;
    } else if (previousShape) {
      // Lists are mostly stored shape by shape.
      void* next = HeaderOf(previousShape)->Next;
      while (next && static_cast<Shape*>(next)->General.Deleted) next = HeaderOf(next)->Next;
      // Deleted shapes were passed over above, so this tests the next live shape of the list
      // before turning to the search.
      if (next && static_cast<Shape*>(next)->General.ID == list->ShapeID) shape = static_cast<Shape*>(next);
    }
    if (!shape) {
      // Searches the index's entries directly instead of calling Find, because Find would add to
      // the shape's UseCount and a vertex list is not a use of its shape.
      const auto& entries = shapes.Entries();
      auto hit = std::lower_bound(entries.begin(), entries.end(), list->ShapeID,
                                  [](const std::pair<int32_t, void*>& e, int32_t id) { return e.first < id; });
      if (hit != entries.end() && hit->first == list->ShapeID) shape = static_cast<Shape*>(hit->second);
    }
    if (!shape) continue;  // lost: its shape is missing
    // A list holds one point plus its further ones, so FurtherPoints of 4 adds 5; a negative
    // number counts as 0. The sum starts from the 0 set by ValidateObjectMap.
    shape->PointCount += 1 + std::max<int32_t>(list->FurtherPoints, 0);
    VertexList* after = nullptr;
    // Looks for a list with a lower number to start from: the one just placed if it belongs to the
    // same shape, else the head of the chain. If neither is lower, the list becomes the new head.
    if (previous && previousShape == shape && previous->Number < list->Number) {
      after = previous;
    } else if (shape->FirstVertexList && shape->FirstVertexList->Number < list->Number) {
      after = shape->FirstVertexList;
    }
    if (after) {
      while (after->NextInShape && after->NextInShape->Number < list->Number) after = after->NextInShape;
      // Numbers arriving as 1, 3, 2 end as 1, 2, 3: for the 2, the 3 just placed is not lower, so
      // the walk starts at 1 and stops before 3. Of two lists with equal numbers the later one
      // lands in front.
      list->NextInShape = after->NextInShape;
      after->NextInShape = list;
    } else {
      list->NextInShape = shape->FirstVertexList;
      shape->FirstVertexList = list;
    }
    previousShape = shape;
    previous = list;
  }
}

// Pass 5.2: the tree of the live entries and the chain of vehicle entries.
void LinkTree(LibraryFileDetails* library, Progress& progress) {
  // Relies on ValidateObjectMap having cleared the links of all entries and both chain heads; old
  // links left in place would mix with the new ones.
  ObjectMapEntry* lastParent = nullptr;
  ObjectMapEntry* previousLive = nullptr;
  for (void* item = library->ObjectMap.Head; item; item = HeaderOf(item)->Next) {
    ObjectMapEntry* entry = AsEntry(item);
    progress.Step();
    if (entry->General.Deleted) continue;
    if (entry->ObjectStructID == kStructIdVehicle) {
      // Added at the head, which needs no walk to the end, so the chain runs against the order of
      // the map list.
      entry->NextVehicleEntry = library->FirstVehicleEntry;
      library->FirstVehicleEntry = entry;
    }
    if (entry->ParentOMID == 0) {
      // Siblings are chained at the head too: roots stored as A, B, C are linked C, B, A. Callers
      // that need an order use GetNextOrderedChild or GetNextSortedChild.
      entry->NextSibling = library->FirstRootEntry;
      library->FirstRootEntry = entry;
    } else {
      // Maps stored parent first find the parent among the last ones.
      ObjectMapEntry* parent = nullptr;
      // The parent is sought in three places, cheapest first: the parent of the last entry
      // attached, then the previous live entry and its ancestors, then the OMID index.
      if (lastParent && lastParent->General.ID == entry->ParentOMID) parent = lastParent;
      ObjectMapEntry* up = previousLive;
      for (int32_t steps = 0; !parent && up && steps < kMaxAncestorSteps; ++steps, up = up->Parent)
        if (up->General.ID == entry->ParentOMID) parent = up;
      if (!parent) parent = FindObjectMapStruct(library, entry->ParentOMID);
      // An entry that names itself or a missing parent stays live in the list but gets no place in
      // the tree. Entries that name each other in a circle are linked together, yet no walk from
      // the root reaches them.
      if (parent && parent != entry) {
        entry->Parent = parent;
        entry->NextSibling = parent->FirstChild;
        parent->FirstChild = entry;
        lastParent = parent;
      }
    }
    previousLive = entry;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Indexes of records by ID

void RecordIdIndex::Build(const LinkedList& list) {
  entries_.clear();
  for (void* item = list.Head; item; item = HeaderOf(item)->Next) {
    RecordStamp* stamp = StampOf(item);
    // Building the index also resets the uses, for deleted records too, so that the calls of Find
    // that follow count from 0.
    stamp->UseCount = 0;
    if (!stamp->Deleted) entries_.emplace_back(stamp->ID, item);
  }
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const std::pair<int32_t, void*>& a, const std::pair<int32_t, void*>& b) {
                     return a.first < b.first;
                   });
}

// Besides finding the record this counts a use of it, so call it once for each real reference.
// Where IDs repeat, the first record in list order is found.
void* RecordIdIndex::Find(int32_t id) {
  auto hit = std::lower_bound(entries_.begin(), entries_.end(), id,
                              [](const std::pair<int32_t, void*>& e, int32_t v) { return e.first < v; });
  if (hit == entries_.end() || hit->first != id) return nullptr;
  ++StampOf(hit->second)->UseCount;
  return hit->second;
}

void SetObjectMapProgressShown(bool shown) { progressShown = shown; }
bool ObjectMapProgressShown() { return progressShown; }

// ---------------------------------------------------------------------------
// Validation and caches

int32_t ValidateObjectMap(LibraryFileDetails* library) {
  if (!library) return -1;
  const int64_t started = platform::PerformanceCounter();

  // 1. The records of each kind by ID, their uses counted afresh.
  int32_t kindCount = 0;
  const ComponentKind* kinds = ComponentKinds(&kindCount);
  std::vector<RecordIdIndex> indexes(static_cast<size_t>(kindCount));
  for (int32_t k = 0; k < kindCount; ++k) indexes[static_cast<size_t>(k)].Build(library->*kinds[k].List);
  for (void* item = library->Features.Head; item; item = HeaderOf(item)->Next) StampOf(item)->UseCount = 0;
  // Points into the vector of indexes, which must not be resized from here on. It stays null when
  // no kind has shapes, and the vertex chains are then left out.
  RecordIdIndex* shapes = nullptr;
  for (int32_t k = 0; k < kindCount; ++k)
    if (kinds[k].StructID == kStructIdShape) shapes = &indexes[static_cast<size_t>(k)];

  // 2. Counts; the entries' own uses and records are found again.
  const int32_t vertices = CountLListElements(&library->Vertices);
  int32_t entries = 0;
  for (void* item = library->ObjectMap.Head; item; item = HeaderOf(item)->Next) {
    ObjectMapEntry* entry = AsEntry(item);
    entry->General.UseCount = 0;
    entry->MappedRecord = nullptr;
    // Positions run from 1 in list order, and AppendObjectMapEntry counts on from the last one, so
    // entries added later sort behind those already there.
    entry->ListPosition = ++entries;
  }
  library->LastListPosition = entries;

  // 3. Every live entry finds its record; one without is deleted.
  const bool rebuild = !ObjectMapIsCurrent(library);
  // A rebuild steps over the entries twice, here and in LinkTree, and over the vertex lists once:
  // 100 entries and 40 lists make 241. Without a rebuild only this pass counts.
  Progress progress(rebuild ? vertices + 2 * entries + 1 : entries + 1);
  int32_t result = 1;
  for (void* item = library->ObjectMap.Head; item; item = HeaderOf(item)->Next) {
    ObjectMapEntry* entry = AsEntry(item);
    progress.Step();
    if (entry->General.Deleted) continue;
    RecordIdIndex* index = nullptr;
    for (int32_t k = 0; k < kindCount && !index; ++k)
      if (kinds[k].StructID == entry->ObjectStructID) index = &indexes[static_cast<size_t>(k)];
    // A kind without an index makes the result -1, though validation carries on. An entry of a
    // known kind whose record is missing is deleted just the same but leaves the result at 1.
    if (!index) result = -1;
    entry->MappedRecord = index ? index->Find(entry->ObjectID) : nullptr;
    // Marked before the tree is linked, so the entry stays out of it. Its children then find no
    // live parent and stay outside the tree as well.
    if (!entry->MappedRecord) entry->General.Deleted = 1;
  }

  // 4. Repeated reference rows: the first of an ID and kind stays.
  DeleteDuplicateRows<ObjectType>(library->Types);
  DeleteDuplicateRows<ObjectClassification>(library->Classifications);
  DeleteDuplicateRows<ObjectCategory>(library->Categories);

  // 5. The tree, the vehicle chain and the vertex chains.
  if (rebuild) {
    // Set before LinkTree runs, because FindObjectMapStruct rebuilds its index on each call while
    // this counter differs from the current one. With OMIDIndexCounter at 0 below, the first
    // lookup builds the index and later ones reuse it.
    library->ValidatedIDCounter = library->CurrentIDCounter;
    library->FirstRootEntry = nullptr;
    library->FirstVehicleEntry = nullptr;
    library->OMIDIndexCounter = 0;
    library->PreviousIDIndexCounter = 0;
    for (void* item = library->ObjectMap.Head; item; item = HeaderOf(item)->Next) {
      ObjectMapEntry* entry = AsEntry(item);
      // All entries are cleared before any is linked: LinkTree climbs Parent links while it works,
      // and an old one would lead it into the former tree.
      entry->Parent = entry->NextSibling = entry->FirstChild = entry->NextVehicleEntry = nullptr;
    }
    for (void* item = library->Vertices.Head; item; item = HeaderOf(item)->Next)
      static_cast<VertexList*>(item)->NextInShape = nullptr;
    for (void* item = library->Shapes.Head; item; item = HeaderOf(item)->Next) {
      static_cast<Shape*>(item)->FirstVertexList = nullptr;
      static_cast<Shape*>(item)->PointCount = 0;
    }
    LinkTree(library, progress);
    if (shapes) ChainVertexLists(library, *shapes, progress);
  }

  // Only the low 32 bits of the counter are kept, so the stamp tells one validation from another
  // but does not order them in time.
  library->ValidationStamp = static_cast<int32_t>(static_cast<uint32_t>(started));
  return result;
}

// Marks the caches as stale without freeing the index arrays, which are freed when they are next
// built. The links inside the entries also stay until the next validation clears them.
int32_t RemoveObjectMapCaches(LibraryFileDetails* library) {
  if (!library) return -1;
  library->FirstRootEntry = nullptr;
  library->FirstVehicleEntry = nullptr;
  library->ValidatedIDCounter = 0;
  library->OMIDIndexCounter = 0;
  library->PreviousIDIndexCounter = 0;
  return 1;
}

int32_t ForceObjectMapRebuild(LibraryFileDetails* library) {
  RemoveObjectMapCaches(library);
  return ValidateObjectMap(library);
}

int32_t OptionalObjectMapRebuild(LibraryFileDetails* library) {
  // Null gives 1 here, while ForceObjectMapRebuild gives -1 for it.
  if (!library || ObjectMapIsCurrent(library)) return 1;
  return ForceObjectMapRebuild(library);
}

int32_t BringObjectMapUpToDate(LibraryFileDetails* library) {
  // Differs from OptionalObjectMapRebuild in going straight to the validation, without dropping
  // the caches first.
  if (!library || ObjectMapIsCurrent(library)) return 1;
  return ValidateObjectMap(library);
}

ObjectMapEntry* FindObjectMapStruct(LibraryFileDetails* library, int32_t omid) {
  if (!library) return nullptr;
  // The index serves only while the map is validated as well. After an ID has been drawn each
  // lookup sorts the index anew until the next validation, so validate before looking up many
  // entries.
  if (!library->OMIDIndex || library->CurrentIDCounter != library->OMIDIndexCounter ||
      library->CurrentIDCounter != library->ValidatedIDCounter)
    RebuildOMIDIndex(library);
  const int32_t at = LowerBound(library->OMIDIndexKeys, library->OMIDIndexCount, omid);
  if (at == library->OMIDIndexCount || library->OMIDIndexKeys[at] != omid) return nullptr;
  // An entry deleted since the index was built is not found.
  ObjectMapEntry* entry = library->OMIDIndex[at];
  return entry->General.Deleted ? nullptr : entry;
}

ObjectMapEntry* FindPreviousIDObjectMapStruct(LibraryFileDetails* library, int32_t previousID) {
  if (!library) return nullptr;
  if (!library->PreviousIDIndex || library->CurrentIDCounter != library->PreviousIDIndexCounter ||
      library->CurrentIDCounter != library->ValidatedIDCounter)
    RebuildPreviousIDIndex(library);
  // Copies of one entry share its ID as their PreviousID. If entry 7 was copied twice and the
  // first copy is deleted, the loop moves on along the equal keys and returns the second.
  for (int32_t at = LowerBound(library->PreviousIDIndexKeys, library->PreviousIDIndexCount, previousID);
       at < library->PreviousIDIndexCount && library->PreviousIDIndexKeys[at] == previousID; ++at)
    if (!library->PreviousIDIndex[at]->General.Deleted) return library->PreviousIDIndex[at];
  return nullptr;
}

// ---------------------------------------------------------------------------
// Entries

void AppendObjectMapEntry(LibraryFileDetails* library, ObjectMapEntry* entry) {
  // Puts the entry last in the list and gives it its place there. It draws no ID and links nothing
  // into the tree; both are left to the caller and the next validation.
  entry->Header.Parent = library;
  entry->General.Library = library;
  entry->ListPosition = ++library->LastListPosition;
  AddToLList(entry, &library->ObjectMap);
}

ObjectMapEntry* NewObjectMapEntry(LibraryFileDetails* library) {
  if (!library) return nullptr;
  auto* entry = AllocateRecord<ObjectMapEntry>(kStructIdObjectMapEntry, kSource, __LINE__);
  if (!entry) return nullptr;
  // Drawing the ID is also what makes the tree and the indexes stale. Parent, record and status
  // are left for the caller to fill in.
  entry->General.ID = ++library->CurrentIDCounter;
  AppendObjectMapEntry(library, entry);
  return entry;
}

// The anchor and relation are turned into a parent OMID and an order, the siblings from that order
// on move up by one, and the entry takes the gap. A null argument, a library not open with full
// access or a relation that does not suit the anchor gives null, before anything is changed.
ObjectMapEntry* AddObjectToObjectMap(LibraryFileDetails* library, void* anchor, int32_t relation, void* record) {
  if (!library || !anchor || !record || library->AccessMode != kAccessFull) return nullptr;
  int32_t parentOMID = 0;
  int32_t order = 1;
  // Reads the whole list rather than the child chain, which may be out of date. A level without
  // live children gives 0, so its first entry gets order 1.
  auto highestOrder = [&](int32_t parent) {
    int32_t highest = 0;
    for (void* item = library->ObjectMap.Head; item; item = HeaderOf(item)->Next) {
      const ObjectMapEntry* entry = AsEntry(item);
      if (!entry->General.Deleted && entry->ParentOMID == parent) highest = std::max<int32_t>(highest, entry->ObjectOrder);
    }
    return highest;
  };
  const int16_t anchorKind = HeaderOf(anchor)->StructID;
  if (anchorKind == kStructIdLibraryFileDetails) {
    if (relation == kMapFirstChild)
      order = 1;
    else if (relation == kMapLastChild)
      order = 1 + highestOrder(0);
    else
      return nullptr;
  } else if (anchorKind == kStructIdObjectMapEntry) {
    const ObjectMapEntry* at = AsEntry(anchor);
    switch (relation) {
      case kMapFirstChild: parentOMID = at->General.ID; order = 1; break;
      case kMapLastChild: parentOMID = at->General.ID; order = 1 + highestOrder(parentOMID); break;
      case kMapBefore: parentOMID = at->ParentOMID; order = at->ObjectOrder; break;
      // With siblings of orders 1, 2 and 3, adding after the first gives order 2, and the old 2
      // and 3 become 3 and 4. Adding before the second also gives 2, since the anchor itself moves
      // up.
      case kMapAfter: parentOMID = at->ParentOMID; order = at->ObjectOrder + 1; break;
      default: return nullptr;
    }
  } else {
    return nullptr;
  }
  // Allocated before the siblings are renumbered, so a failure leaves their orders as they were.
  auto* entry = AllocateRecord<ObjectMapEntry>(kStructIdObjectMapEntry, kSource, __LINE__);
  if (!entry) return nullptr;
  // Make room among the siblings.
  for (void* item = library->ObjectMap.Head; item; item = HeaderOf(item)->Next) {
    ObjectMapEntry* sibling = AsEntry(item);
    if (!sibling->General.Deleted && sibling->ParentOMID == parentOMID && sibling->ObjectOrder >= order)
      ++sibling->ObjectOrder;
  }
  // Appended after the renumbering, so that the new entry is not among the siblings moved up.
  AppendObjectMapEntry(library, entry);
  SetRowUpdateStamps(library, entry, kStampNew);
  entry->General.UseCount = 1;
  entry->ParentOMID = parentOMID;
  entry->ObjectID = StampOf(record)->ID;
  entry->ObjectStructID = HeaderOf(record)->StructID;
  entry->ObjectOrder = static_cast<int16_t>(order);
  entry->ObjectStatus = kEntryActive;
  entry->MappedRecord = record;
  entry->Direction = -2;
  entry->MyFeatureID = -102;
  entry->FromFeatureID = -102;
  return entry;
}

ObjectMapEntry* GetUpdatedObjectMapEntry(LibraryFileDetails* library, const ObjectMapEntry* edited, void* record,
                                         int32_t* storedOMID) {
  if (storedOMID) *storedOMID = 0;
  if (!library || !edited) return nullptr;
  // An ID of 0, or one that no live entry has, makes the edited entry a new one.
  ObjectMapEntry* target = edited->General.ID != 0 ? FindObjectMapStruct(library, edited->General.ID) : nullptr;
  const bool isNew = !target;
  if (!target) {
    // A new entry needs a live parent entry and a record; without either the result is null and
    // nothing is stored.
    ObjectMapEntry* parent = FindObjectMapStruct(library, edited->ParentOMID);
    target = parent ? AddObjectToObjectMap(library, parent, kMapLastChild, record) : nullptr;
    if (!target) return nullptr;
  }
  UpdateRecordStamp(library, &edited->General, &target->General, isNew ? 1 : 0);
  target->DistanceX = edited->DistanceX;
  target->DistanceY = edited->DistanceY;
  target->DistanceZ = edited->DistanceZ;
  target->Direction = edited->Direction;
  target->MyFeatureID = edited->MyFeatureID;
  target->FromFeatureID = edited->FromFeatureID;
  target->FromOMID = edited->FromOMID;
  target->LinkedToOMID = edited->LinkedToOMID;
  target->AngleLimited = edited->AngleLimited;
  target->Vertical = edited->Vertical;
  target->Horizontal = edited->Horizontal;
  target->Twist = edited->Twist;
  // Only the parent's OMID changes; the Parent and sibling links keep their former values until
  // the tree is linked again.
  target->ParentOMID = edited->ParentOMID;
  target->ObjectStatus = edited->ObjectStatus;
  // An order of 0 means none was given: a new entry keeps its place as the last child and an old
  // one keeps the order it had.
  if (edited->ObjectOrder != 0) target->ObjectOrder = edited->ObjectOrder;
  if (record) {
    target->ObjectID = StampOf(record)->ID;
    target->ObjectStructID = HeaderOf(record)->StructID;
    target->MappedRecord = record;
  } else {
    // Without a record the stored entry is deleted. It is still returned and its OMID still
    // reported, so a result other than null does not mean a live entry.
    target->General.Deleted = 1;
    target->ObjectID = 0;
    target->ObjectStructID = 0;
    target->MappedRecord = nullptr;
  }
  if (storedOMID) *storedOMID = target->General.ID;
  return target;
}

int32_t CopyObjectMapEntry(const ObjectMapEntry* source, LibraryFileDetails* library, ObjectMapEntry** copy) {
  if (copy) *copy = nullptr;
  if (!source || !library) return -1;
  auto* entry = AllocateRecord<ObjectMapEntry>(kStructIdObjectMapEntry, kSource, __LINE__);
  if (!entry) return -1;
  // The assignment below copies the header too, whose list links belong to the source's list. The
  // copy's own header is put back before it is appended, or the lists would run into each other.
  const StructHeader header = entry->Header;
  *entry = *source;
  entry->Header = header;
  // Has to follow the assignment, which would otherwise overwrite the library and the list
  // position set here.
  AppendObjectMapEntry(library, entry);
  // Lets FindPreviousIDObjectMapStruct lead from an old OMID to its copy. ParentOMID, FromOMID and
  // LinkedToOMID still hold the source's numbers, so the caller has to translate them: a copied
  // child of 7 goes on naming 7 until then.
  entry->General.PreviousID = source->General.ID;
  entry->General.UserID = library->CurrentUserID;
  entry->General.DateStamp = GetDateStamp();
  entry->General.TimeStamp = GetTimeStamp();
  entry->General.ID = ++library->CurrentIDCounter;
  // These links came over with the assignment and point at entries of the source's tree.
  entry->Parent = entry->NextSibling = entry->FirstChild = entry->NextVehicleEntry = nullptr;
  entry->MoveUpMark = 0;
  if (copy) *copy = entry;
  return 1;
}

// Sorts by parent, then kind, order and ID, so entries with different IDs do not compare as equal.
// The values are compared and not subtracted, since a difference could overflow.
int32_t CompareObjectMapEntries(const ObjectMapEntry* a, const ObjectMapEntry* b) {
  if (a->ParentOMID != b->ParentOMID) return a->ParentOMID < b->ParentOMID ? -1 : 1;
  if (a->ObjectStructID != b->ObjectStructID) return a->ObjectStructID < b->ObjectStructID ? -1 : 1;
  if (a->ObjectOrder != b->ObjectOrder) return a->ObjectOrder < b->ObjectOrder ? -1 : 1;
  if (a->General.ID != b->General.ID) return a->General.ID < b->General.ID ? -1 : 1;
  return 0;
}

int32_t LapPerformanceCounter(int64_t* stored) {
  const int64_t now = platform::PerformanceCounter();
  // The difference is taken on the low 32 bits without sign, so it stays right when they wrap:
  // from 0xFFFFFFF0 to 0x00000010 is 32. With a null `stored` the result is the counter's low bits
  // themselves.
  const uint32_t before = stored ? static_cast<uint32_t>(*stored) : 0;
  if (stored) *stored = now;
  return static_cast<int32_t>(static_cast<uint32_t>(now) - before);
}

// ---------------------------------------------------------------------------
// Iterators

ObjectMapEntry* GetNextChild(LibraryFileDetails* library, void* parent, ObjectMapEntry* previous) {
  if (!library) return nullptr;
  const Level level = LevelOf(library, parent);
  // The chain gives the children in the reverse of the list order that the scan below gives, so
  // callers must not rely on either. It is followed as it was linked: an entry deleted since then
  // is still returned, and the caller has to test for it.
  if (TreeUsable(library)) return previous ? previous->NextSibling : level.FirstChild;
  for (void* item = previous ? HeaderOf(previous)->Next : library->ObjectMap.Head; item;
       item = HeaderOf(item)->Next) {
    ObjectMapEntry* entry = AsEntry(item);
    if (!entry->General.Deleted && entry->ParentOMID == level.OMID) return entry;
  }
  return nullptr;
}

ObjectMapEntry* GetNextOrderedChild(LibraryFileDetails* library, void* parent, int32_t activeOnly, int32_t structID,
                                    ObjectMapEntry* previous) {
  if (!library) return nullptr;
  // Siblings of one order are all visited, in the order of the map list.
  const SiblingKey bound = previous ? KeyOf(previous) : SiblingKey{0, INT32_MAX};
  ObjectMapEntry* best = nullptr;
  ForEachCandidate(library, parent, activeOnly, structID, [&](ObjectMapEntry* entry) {
    const SiblingKey key = KeyOf(entry);
    // Without a previous entry the bound is order 0 at the highest position, so the walk starts
    // with orders of 1 and up. Entries with keys (1, 4), (1, 9) and (2, 3) come in that order.
    // Each call visits the whole level again and keeps no state but `previous`.
    if (!(bound < key)) return;
    if (!best || key < KeyOf(best)) best = entry;
  });
  return best;
}

ObjectMapEntry* GetNextSortedChild(LibraryFileDetails* library, void* parent, int32_t activeOnly, int32_t structID,
                                   ObjectMapEntry* previous) {
  if (!library) return nullptr;
  void* previousRecord = previous ? MappedRecordOf(library, previous) : nullptr;
  const char16_t* previousName = previousRecord ? SortName(library, previous, previousRecord) : nullptr;
  ObjectMapEntry* best = nullptr;
  const char16_t* bestName = nullptr;
  ForEachCandidate(library, parent, activeOnly, structID, [&](ObjectMapEntry* entry) {
    if (entry == previous) return;
    void* record = MappedRecordOf(library, entry);
    // Entries whose record cannot be found have no name to sort by and are left out.
    if (!record) return;
    const char16_t* name = SortName(library, entry, record);
    // What sorts up to the previous entry has been returned already; of the rest the line below
    // keeps the first. After "bus" among "Van", "bus" and "Car", both others pass and "Car" is
    // kept.
    if (previousRecord && !SortsBefore(previousName, previous, name, entry)) return;
    if (!best || SortsBefore(name, entry, bestName, best)) {
      best = entry;
      bestName = name;
    }
  });
  return best;
}

// The entry itself is tested first, so one that already has the kind is returned unchanged. Null,
// a record of another type or the end of the Parent links gives null.
ObjectMapEntry* GetParentLevelDetails(int32_t structID, ObjectMapEntry* entry) {
  for (int32_t steps = 0; IsEntry(entry) && steps < kMaxAncestorSteps; ++steps) {
    if (entry->ObjectStructID == structID) return entry;
    LibraryFileDetails* library = entry->General.Library;
    // Parent can be followed only in a tree that is current, so the entry's own library is
    // validated before the step up.
    if (library && !ObjectMapIsCurrent(library)) ValidateObjectMap(library);
    entry = entry->Parent;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Offsets

int32_t CalcOffsetFromDatum(LibraryFileDetails* library, const ObjectMapEntry* entry, sPoint* offset, double scale) {
  sPoint sum{0, 0, 0};
  // The sum is handed out on failure as well, holding whatever was added until then, so callers
  // must test the status before using the offset.
  auto done = [&](int32_t status) {
    if (offset) *offset = sum;
    return status;
  };
  if (!entry) return done(-1);
  auto add = [&](const ObjectMapEntry* e) {
    sum.x += e->DistanceX * scale;
    sum.y += e->DistanceY * scale;
    sum.z += e->DistanceZ * scale;
  };
  add(entry);
  const ObjectMapEntry* current = entry;
  // The chain ends at an entry whose FromOMID is its own ID, and that entry's distance is part of
  // the sum. If 5 is measured from 3 and 3 from itself, with X distances of 2 and 10 and a scale
  // of 0.5, the result is 6.
  for (int32_t steps = 0; current->FromOMID != current->General.ID;) {
    if (!library || current->FromOMID == 0) return done(-1);
    const ObjectMapEntry* from = FindObjectMapStruct(library, current->FromOMID);
    if (!from) return done(-1);
    add(from);
    current = from;
    // A chain must reach its end within 19 steps; the twentieth gives -1, which also ends chains
    // that run in a circle.
    if (++steps == kMaxDatumSteps) return done(-1);
  }
  return done(1);
}

int32_t CalcOffsetFromSpineDatum(LibraryFileDetails* library, int32_t unitOMID, const ObjectMapEntry* entry,
                                 sPoint* offset, double scale, const sPoint* adjustment) {
  sPoint sum{0, 0, 0};
  // On failure the partial sum is passed on without the front reference taken off.
  if (CalcOffsetFromDatum(library, entry, &sum, scale) == -1) {
    if (offset) *offset = sum;
    return -1;
  }
  // The unit's front reference: its active front coupling, else its active
  // front axle group.
  const ObjectMapEntry* coupling = nullptr;
  const ObjectMapEntry* axleGroup = nullptr;
  // The first active match of each kind is kept. The axle group is remembered even after a
  // coupling was found or before one is, and the choice between them is made after the walk.
  auto consider = [&](const ObjectMapEntry* child) {
    if (child->General.Deleted || child->ObjectStatus != kEntryActive) return;
    if (!coupling && child->ObjectStructID == kStructIdCoupling) {
      const auto* record = static_cast<const Coupling*>(MappedRecordOf(library, child));
      if (record && record->Position == -2) coupling = child;
    } else if (!axleGroup && child->ObjectStructID == kStructIdAxleGroup) {
      const auto* record = static_cast<const AxleGroup*>(MappedRecordOf(library, child));
      if (record && record->Position == -1) axleGroup = child;
    }
  };
  if (!library) {
    // Without a library there are no children to look at.
  } else if (ObjectMapIsCurrent(library)) {
    // A unit that is not found has no children to consider; the offset is then left as measured
    // from the datum and the status is still 1.
    if (const ObjectMapEntry* unit = FindObjectMapStruct(library, unitOMID))
      for (const ObjectMapEntry* child = unit->FirstChild; child; child = child->NextSibling) consider(child);
  } else {
    for (void* item = library->ObjectMap.Head; item; item = HeaderOf(item)->Next)
      if (AsEntry(item)->ParentOMID == unitOMID) consider(AsEntry(item));
  }
  // Moves the origin along X alone. An entry 9 from the datum with the front reference at 1.5 and
  // a scale of 2 gives 18 - 3 = 15.
  if (const ObjectMapEntry* front = coupling ? coupling : axleGroup) sum.x -= scale * front->DistanceX;
  if (adjustment) {
    // The adjustment is given in the same unscaled units as the entries' distances, so it is
    // scaled before it is added.
    sum.x += scale * adjustment->x;
    sum.y += scale * adjustment->y;
    sum.z += scale * adjustment->z;
  }
  if (offset) *offset = sum;
  return 1;
}
