// Undo and redo of the internal drawing, command by command. Every change is
// recorded before it is made: a created record by a DwgObject that links it,
// a changed record by a snapshot of it, a deleted record by the record
// itself. Undo and redo move the newest command's records between UndoList
// and RedoList, reversing each on the way.
//
// Records that others point to (the drawing, blocks, layers, line types,
// fonts and views) are restored in place so that those pointers stay good;
// every other record is replaced by a new one built from its snapshot, and
// the undo records that linked the old one are pointed at the new one.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "EntityFunctions.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Registry.h"
#include "dwg/DWG_Drawing.h"

// The records that the command in progress has already recorded: a command
// that transforms many entities records one snapshot each, and finding
// whether a record has one must not walk the whole command every time. The
// index is in step while it was built for the command in progress and the
// undo list still ends where the index last saw it.
struct DwgUndoIndex {
  bool Valid = false;
  uint16_t Command = 0;
  const void* Tail = nullptr;
  std::unordered_set<const void*> Recorded;
};

namespace {

constexpr char kSource[] = "..\\dwg\\DWG_Undo";

constexpr int32_t kOpCreated = 1;
constexpr int32_t kOpModified = 2;
constexpr int32_t kOpDeleted = 3;
constexpr uint16_t kOpBits = 3;

// Only the low 14 bits of the command number count: the tag is computed in
// 16 bits.
uint16_t CommandOfTag(int16_t tag) { return static_cast<uint16_t>(static_cast<uint16_t>(tag) & ~kOpBits); }
uint16_t CommandInProgress(const DwgEntityDrawing* drawing) {
  return static_cast<uint16_t>(static_cast<uint16_t>(drawing->UndoCommandNumber) << 2);
}
int16_t Tag(uint16_t command, int32_t op) { return static_cast<int16_t>(command | (static_cast<uint16_t>(op) & kOpBits)); }
int32_t OpOf(const DwgRecord* record) { return static_cast<uint16_t>(record->UndoTag) & kOpBits; }

DwgRecord* Newest(const LinkedList& list) { return static_cast<DwgRecord*>(list.Tail); }
DwgRecord* Older(const DwgRecord* record) { return static_cast<DwgRecord*>(record->Header.Previous); }

bool RestoredInPlace(int32_t kind) { return kind == kStructIdDwgEntityDrawing || IsDwgTableKind(kind); }

void DropList(LinkedList* list) {
  while (list->Head) DropDwgEntity(list->Head);
}

DwgUndoIndex* IndexInStep(DwgEntityDrawing* drawing) {
  if (!drawing->UndoIndex) drawing->UndoIndex = new DwgUndoIndex;
  DwgUndoIndex* index = drawing->UndoIndex;
  const uint16_t command = CommandInProgress(drawing);
  if (index->Valid && index->Command == command && index->Tail == drawing->UndoList.Tail) return index;
  index->Recorded.clear();
  for (DwgRecord* record = Newest(drawing->UndoList); record && CommandOfTag(record->UndoTag) == command;
       record = Older(record))
    if (record->Link) index->Recorded.insert(record->Link);
  index->Valid = true;
  index->Command = command;
  index->Tail = drawing->UndoList.Tail;
  return index;
}

void InvalidateIndex(DwgEntityDrawing* drawing) {
  if (drawing->UndoIndex) drawing->UndoIndex->Valid = false;
}

// Appends an undo record for the command in progress and keeps the index in
// step when it was.
void Append(DwgEntityDrawing* drawing, DwgRecord* undo, int32_t op) {
  DwgUndoIndex* index = drawing->UndoIndex;
  const bool inStep = index && index->Valid && index->Command == CommandInProgress(drawing) &&
                      index->Tail == drawing->UndoList.Tail;
  AddToLList(undo, &drawing->UndoList);
  undo->UndoTag = Tag(CommandInProgress(drawing), op);
  undo->CommandID = drawing->CurrentCommandID;
  if (!inStep) {
    InvalidateIndex(drawing);
    return;
  }
  if (undo->Link) index->Recorded.insert(undo->Link);
  index->Tail = undo;
}

// The kind of a wrapped object hears of its wrapper coming back.
void Notify(void* record, int32_t op) {
  if (!IsDwgExternalKind(DwgKindOf(record))) return;
  DwgExternalEntityFunctions* kind = FindExternalFuncFromObject(record);
  if (kind && kind->CommandEndedFunc)
    CallEntityHandler<UndoHandlerFn>(kind->CommandEndedFunc, static_cast<DwgExternalEntity*>(record)->EngineRecord, op);
}

// A deleted record goes back where it lived: an entity at the end of its
// container, a table record at the end of its table.
void PutBack(DwgEntityDrawing* drawing, DwgRecord* record) {
  if (record->Owner && DwgContainerEntities(record->Owner)) {
    LinkDwgEntityToOwner(static_cast<DwgEntity*>(record));
    return;
  }
  LinkedList* table = nullptr;
  switch (DwgKindOf(record)) {
    case kStructIdDwgEntityView: table = &drawing->Views; break;
    case kStructIdDwgLayer: table = &drawing->Layers; break;
    case kStructIdDwgEntityFont: table = &drawing->Fonts; break;
    case kStructIdDwgEntityBlock: table = &drawing->Blocks; break;
    case kStructIdDwgLineType: table = &drawing->LineTypes; break;
    case kStructIdDwgEntityProxyBlock: table = &drawing->ProxyBlocks; break;
    default: break;
  }
  if (table)
    AddToLList(record, table);
  else
    RemoveFromList(record);  // nowhere to go; it must leave the list in any case
}

// The undo and redo records by the record they link, built on first need
// and kept in step while one command moves.
class LinkIndex {
 public:
  LinkIndex(const LinkedList* first, const LinkedList* second) : lists_{first, second} {}

  void Add(DwgRecord* record) {
    if (built_ && record->Link) byLink_[record->Link].push_back(record);
  }
  void Forget(const DwgRecord* record) {
    if (!built_ || !record->Link) return;
    auto it = byLink_.find(record->Link);
    if (it == byLink_.end()) return;
    std::vector<DwgRecord*>& records = it->second;
    records.erase(std::remove(records.begin(), records.end(), record), records.end());
  }
  // Every record of both lists that linked `from` links `to`.
  void Relink(const void* from, DwgRecord* to) {
    if (!built_) Build();
    auto it = byLink_.find(from);
    if (it == byLink_.end()) return;
    std::vector<DwgRecord*> records = std::move(it->second);
    byLink_.erase(it);
    std::vector<DwgRecord*>& target = byLink_[to];
    for (DwgRecord* record : records) {
      record->Link = to;
      target.push_back(record);
    }
  }

 private:
  void Build() {
    built_ = true;
    for (const LinkedList* list : lists_)
      for (auto* record = static_cast<DwgRecord*>(list->Head); record; record = NextDwgRecord(record))
        Add(record);
  }

  const LinkedList* lists_[2];
  bool built_ = false;
  std::unordered_map<const void*, std::vector<DwgRecord*>> byLink_;
};

void Stamp(DwgRecord* record, uint16_t command, int32_t op, int16_t commandId) {
  record->UndoTag = Tag(command, op);
  record->CommandID = commandId;
}

// Moves the newest command of `from` to `to`, newest record first; the
// number of records moved.
int32_t MoveNewestCommand(DwgEntityDrawing* drawing, LinkedList* from, LinkedList* to) {
  if (!drawing || !from->Tail) return 0;
  drawing->Modified = 1;
  InvalidateIndex(drawing);
  const uint16_t command = CommandOfTag(Newest(*from)->UndoTag);
  LinkIndex links(from, to);
  int32_t moved = 0;
  while (DwgRecord* record = Newest(*from)) {
    if (CommandOfTag(record->UndoTag) != command) break;
    ++moved;
    const int16_t commandId = record->CommandID;
    switch (OpOf(record)) {
      case kOpCreated: {
        // The created record itself stands for its creation from now on.
        auto* created = static_cast<DwgRecord*>(record->Link);
        links.Forget(record);
        DropDwgEntity(record);
        if (!created) break;
        created->Link = nullptr;
        Stamp(created, command, kOpDeleted, commandId);
        AddToLList(created, to);
        break;
      }
      case kOpDeleted: {
        PutBack(drawing, record);
        record->UndoTag = 0;
        record->CommandID = 0;
        record->Link = nullptr;
        Notify(record, kOpDeleted);
        if (DwgObject* creation = NewDwgUndoRecord(record->Drawing, record->Owner)) {
          creation->Link = record;
          Stamp(creation, command, kOpCreated, commandId);
          AddToLList(creation, to);
          links.Add(creation);
        }
        break;
      }
      default: {
        auto* live = static_cast<DwgRecord*>(record->Link);
        if (!live) {
          links.Forget(record);
          DropDwgEntity(record);
          break;
        }
        if (RestoredInPlace(DwgKindOf(live))) {
          auto* present = static_cast<DwgRecord*>(CloneDrawingEntity(drawing, nullptr, live, 1));
          CopyDwgEntity(live, record, 1);
          links.Forget(record);
          DropDwgEntity(record);
          if (present) {
            present->Link = live;
            Stamp(present, command, kOpModified, commandId);
            AddToLList(present, to);
            links.Add(present);
          }
          break;
        }
        auto* restored = static_cast<DwgRecord*>(CloneDrawingEntity(drawing, record->Owner, record, 1234));
        links.Forget(record);
        DropDwgEntity(record);
        if (!restored) break;  // the kind cannot copy itself: the live record stays
        live->Link = restored;
        Stamp(live, command, kOpModified, commandId);
        AddToLList(live, to);
        links.Add(live);
        links.Relink(live, restored);
        Notify(restored, kOpModified);
        break;
      }
    }
  }
  return moved;
}

}  // namespace

void ReleaseDwgUndoIndex(DwgEntityDrawing* drawing) {
  if (!drawing) return;
  delete drawing->UndoIndex;
  drawing->UndoIndex = nullptr;
}

DwgObject* NewDwgUndoRecord(DwgEntityDrawing* drawing, void* owner) {
  auto* record = AllocateRecord<DwgObject>(kStructIdDwgObject, kSource, __LINE__);
  if (!record) return nullptr;
  record->Drawing = drawing;
  record->Owner = owner;
  return record;
}

int32_t SaveEntityForUndo(void* record, int32_t op) {
  if (!IsDwgRecordKind(DwgKindOf(record))) return 1;
  auto* live = static_cast<DwgRecord*>(record);
  DwgEntityDrawing* drawing = live->Drawing;
  if (!drawing) return 1;
  // The drawing cannot sit in its own undo list.
  if (op == kOpDeleted && live == drawing) return 1;
  drawing->Modified = 1;
  DropList(&drawing->RedoList);
  switch (op) {
    case kOpDeleted: Append(drawing, live, kOpDeleted); break;
    case kOpCreated: {
      DwgObject* creation = NewDwgUndoRecord(drawing, live->Owner);
      if (!creation) break;
      creation->Link = live;
      Append(drawing, creation, kOpCreated);
      break;
    }
    default: {
      // One snapshot per record per command: the first holds the state
      // before the command.
      if (IndexInStep(drawing)->Recorded.count(live) != 0) break;
      auto* snapshot = static_cast<DwgRecord*>(CloneDrawingEntity(drawing, live->Owner, live, 1234));
      if (!snapshot) break;
      snapshot->Link = live;
      Append(drawing, snapshot, kOpModified);
      break;
    }
  }
  return 1;
}

int32_t UndoLastCommand(DwgEntityDrawing* drawing) {
  return drawing ? MoveNewestCommand(drawing, &drawing->UndoList, &drawing->RedoList) : 0;
}

int32_t RedoLastUndo(DwgEntityDrawing* drawing) {
  return drawing ? MoveNewestCommand(drawing, &drawing->RedoList, &drawing->UndoList) : 0;
}

int32_t GetLastUndoCommandID(const DwgEntityDrawing* drawing, int32_t redo) {
  if (!drawing) return 0;
  const DwgRecord* last = Newest(redo ? drawing->RedoList : drawing->UndoList);
  return last ? last->CommandID : 0;
}

int32_t SaveCurrentZoomSettingsForUndo(DwgEntityView* view) {
  if (DwgKindOf(view) != kStructIdDwgEntityView) return 1;
  SaveEntityForUndo(view, kOpModified);
  // The count may come from a file: keep it inside the history.
  int32_t count = std::clamp(view->ZoomCount, 0, kDwgZoomHistoryEntries);
  if (count >= kDwgZoomHistoryEntries) {
    std::memmove(&view->ZoomHistory[0], &view->ZoomHistory[1],
                 sizeof(DwgEntityZoom) * static_cast<size_t>(kDwgZoomHistoryEntries - 1));
    count = kDwgZoomHistoryEntries - 1;
  }
  view->ZoomHistory[count] = DwgEntityZoom{view->ViewCenter, view->ViewHeight, view->ViewTwist};
  view->ZoomCount = count + 1;
  view->ZoomPosition = view->ZoomCount;
  return 1;
}
