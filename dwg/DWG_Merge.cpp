// Cloning a block into a drawing, and merging the marked tables, blocks and
// model-space entities of one drawing into another. Every record added to the
// target is recorded as created, so that one undo removes a whole merge made
// under one command number.
//
// While a merge runs, each table record of the source carries in MergeTarget
// the record of the target that stands for it, and the blocks of both
// drawings carry scratch numbers in LoadedID: source blocks 1, 2, 3 ..., the
// target's own 0, a fresh clone its source's number until the inserts that
// name it are resolved.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>

#include "Slots.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Drawing.h"

namespace {

constexpr char kSource[] = "..\\dwg\\DWG_Merge";
constexpr char16_t kWorldViewName[] = u"**WORLD**";
constexpr int32_t kLargestBlockNumber = std::numeric_limits<int32_t>::max();

bool IsMarked(const DwgRecord* record) { return record->CommandID != 0; }

bool StartsWithNoCase(const std::u16string& text, const std::u16string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (FoldLower(text[i]) != FoldLower(prefix[i])) return false;
  return true;
}

// The leading decimal number of a text, 0 without one; a number too large
// for the printed form counts as the largest.
int64_t LeadingNumber(const char16_t* text) {
  int64_t value = 0;
  for (; *text >= u'0' && *text <= u'9'; ++text) {
    value = value * 10 + (*text - u'0');
    if (value > kLargestBlockNumber) return kLargestBlockNumber;
  }
  return value;
}

// The number that makes `name` unique among the target's blocks: one more
// than the largest number that follows the name in a block name. Names read
// from files may already carry the largest number; then the smallest number
// not in use is taken.
int32_t NextBlockNumber(const DwgEntityDrawing* target, const std::u16string& name) {
  int64_t largest = 0;
  for (auto* block = static_cast<DwgEntityBlock*>(target->Blocks.Head); block; block = NextDwgRecord(block)) {
    const std::u16string other = sCharPtr(block->BlockName);
    if (StartsWithNoCase(other, name)) largest = std::max(largest, LeadingNumber(other.c_str() + name.size()));
  }
  if (largest < kLargestBlockNumber) return static_cast<int32_t>(largest + 1);
  int32_t n = 1;
  while (FindDwgBlock(target, (name + DecimalText(n)).c_str())) ++n;
  return n;
}

void PrintDuplicate(const char16_t* what, const char16_t* name) {
  // The name is an argument of the line, never its format.
  DisplayCADText((std::u16string(u"Duplicate ") + what + u" " + name + u" Ignored\n").c_str());
}

// Step for one table: each marked record of the source maps to the target's
// record of its name, or to a clone of it.
template <typename T>
void MergeTable(DwgEntityDrawing* target, const LinkedList& source, const char16_t* what,
                T* (*find)(const DwgEntityDrawing*, const char16_t*), int32_t imported) {
  for (auto* record = static_cast<T*>(source.Head); record; record = NextDwgRecord(record)) {
    if (!IsMarked(record)) continue;
    T* into = find(target, DwgTableRecordName(record));
    if (into) {
      PrintDuplicate(what, DwgTableRecordName(record));
    } else if ((into = static_cast<T*>(CloneDrawingEntity(target, nullptr, record, 0)))) {
      into->ImportedData = static_cast<int16_t>(imported);
      SaveEntityForUndo(into, 1);
    }
    record->MergeTarget = into;
  }
}

template <typename T>
void ClearMergeTargets(const LinkedList& list) {
  for (auto* record = static_cast<T*>(list.Head); record; record = NextDwgRecord(record)) record->MergeTarget = nullptr;
}

// Inserts of the new clones that name a block cloned after them take it
// now; then the scratch numbers go.
void ResolveClonedInserts(DwgEntityDrawing* target) {
  std::unordered_map<int16_t, DwgEntityBlock*> byNumber;
  for (auto* block = static_cast<DwgEntityBlock*>(target->Blocks.Head); block; block = NextDwgRecord(block))
    if (block->LoadedID != 0) byNumber.emplace(block->LoadedID, block);
  for (const auto& [number, block] : byNumber) {
    for (auto* entity = static_cast<DwgEntity*>(block->Entities.Head); entity; entity = NextDwgRecord(entity)) {
      if (DwgKindOf(entity) != kStructIdDwgEntityBlockInsert) continue;
      auto* insert = static_cast<DwgEntityBlockInsert*>(entity);
      if (insert->Block || insert->LoadedBlockID == 0) continue;
      if (auto it = byNumber.find(insert->LoadedBlockID); it != byNumber.end()) {
        insert->Block = it->second;
        insert->LoadedBlockID = 0;
      }
    }
  }
  for (auto* block = static_cast<DwgEntityBlock*>(target->Blocks.Head); block; block = NextDwgRecord(block))
    block->LoadedID = 0;
}

}  // namespace

DwgEntityBlock* CloneDwgBlockIntoDwgDrawing(DwgEntityDrawing* target, const DwgEntityBlock* block) {
  if (!target || DwgKindOf(block) != kStructIdDwgEntityBlock) return nullptr;
  std::u16string name = sCharPtr(block->BlockName);
  if (FindDwgBlock(target, name.c_str())) name += DecimalText(NextBlockNumber(target, name));
  auto* clone = static_cast<DwgEntityBlock*>(CloneDrawingEntity(target, WorldViewPtr(target), block, 0));
  if (!clone) return nullptr;
  CopyTosChar(kSource, __LINE__, &clone->BlockName, name.c_str());
  SaveEntityForUndo(clone, 1);
  for (auto* entity = static_cast<const DwgEntity*>(block->Entities.Head); entity; entity = NextDwgRecord(entity))
    if (void* copy = CloneDrawingEntity(target, clone, entity, 0)) SaveEntityForUndo(copy, 1);
  return clone;
}

int32_t MergeDwgDrawingIntoDwgDrawing(DwgEntityDrawing* target, DwgEntityDrawing* source, int32_t all,
                                      int32_t imported) {
  if (!target || !source) return 1;
  if (all) ClearUsedDwgEntityFlags(source, 1);
  DwgEntityView* world = WorldViewPtr(target);

  // Line types first, so that layers and entities map their line types.
  MergeTable<DwgLineType>(target, source->LineTypes, u"Line Type", FindDwgLineType, imported);
  MergeTable<DwgEntityFont>(target, source->Fonts, u"Font", FindDwgFont, imported);
  MergeTable<DwgLayer>(target, source->Layers, u"Layer", FindDwgLayer, imported);

  int16_t number = 0;
  for (auto* block = static_cast<DwgEntityBlock*>(source->Blocks.Head); block; block = NextDwgRecord(block)) {
    block->LoadedID = ++number;
    block->MergeTarget = nullptr;
  }
  for (auto* block = static_cast<DwgEntityBlock*>(target->Blocks.Head); block; block = NextDwgRecord(block))
    block->LoadedID = 0;

  for (auto* block = static_cast<DwgEntityBlock*>(source->Blocks.Head); block; block = NextDwgRecord(block)) {
    if (!IsMarked(block)) continue;
    DwgEntityBlock* into = FindDwgBlock(target, sCharPtr(block->BlockName));
    if (into) {
      PrintDuplicate(u"Block", sCharPtr(block->BlockName));
    } else if ((into = CloneDwgBlockIntoDwgDrawing(target, block))) {
      into->ImportedData = static_cast<int16_t>(imported);
      into->LoadedID = block->LoadedID;
    }
    block->MergeTarget = into;
  }
  ResolveClonedInserts(target);

  // Model space only; entities added here are not visited again.
  if (DwgEntityView* sourceWorld = FindDwgView(source, kWorldViewName); sourceWorld && world) {
    const auto* last = static_cast<const DwgEntity*>(sourceWorld->Entities.Tail);
    for (auto* entity = static_cast<DwgEntity*>(sourceWorld->Entities.Head); entity; entity = NextDwgRecord(entity)) {
      if (IsMarked(entity)) {
        if (auto* copy = static_cast<DwgEntity*>(CloneDrawingEntity(target, world, entity, 0))) {
          copy->Attribs.ImportedData = static_cast<int16_t>(imported);
          SaveEntityForUndo(copy, 1);
        }
      }
      if (entity == last) break;
    }
  }

  ClearMergeTargets<DwgLineType>(source->LineTypes);
  ClearMergeTargets<DwgEntityFont>(source->Fonts);
  ClearMergeTargets<DwgLayer>(source->Layers);
  ClearMergeTargets<DwgEntityBlock>(source->Blocks);
  return 1;
}
