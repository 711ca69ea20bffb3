/*
 * Turns the host's current selection into engine records, and sets or empties that selection. The
 * three readers share SelectedRecords, which takes one set, filters it by kind and hands back
 * plain record pointers; the single-object readers then refuse several hits with a message, while
 * the multiple-path reader cuts the list to the caller's slots. The pick of a line to follow is
 * passed on to UserSelectObject.
 */
#include "host/krx/KRX_Selection.h"

#include <string>
#include <vector>

#include "CorvaldCadEntity.h"
#include "Paths.h"
#include "clay/CLAY_Text.h"
#include "host/krx/KRX_Dispatcher.h"
#include "host/krx/KRX_Input.h"
#include "host/krx/KRX_ObjectOps.h"
#include "kovex/kved.h"

namespace {

constexpr int32_t kStructIdPath = 203;
constexpr int32_t kSeveralPathsMessage = 341;
constexpr int32_t kSeveralObjectsMessage = 409;

// A selection set of the host, freed on every path out.
class SelectionSet {
 public:
  SelectionSet() = default;
  ~SelectionSet() {
    // A zero first half means the host never filled the name, so there is no set to free.
    if (name_[0]) kvedSSFree(name_);
  }
  // A copy would carry the same name and free the host's set twice.
  SelectionSet(const SelectionSet&) = delete;
  SelectionSet& operator=(const SelectionSet&) = delete;
  int64_t* name() { return name_; }
  bool present() const { return name_[0] != 0; }

 private:
  kv_name name_ = {0, 0};
};

// The engine records of the system's objects of a kind (0: any) in the
// gripped set, else in the pick-first set, in selection order.
std::vector<CorvaldCadEntity*> SelectedRecords(int32_t structId) {
  SelectionSet gripped, pickFirst;
  kvedSSGetFirst(gripped.name(), pickFirst.name());
  // The choice is made on whether a gripped set exists, not on what it holds: a gripped set
  // without an object of the wanted kind gives an empty result even when the pick-first set has
  // one.
  SelectionSet& set = gripped.present() ? gripped : pickFirst;
  std::vector<CorvaldCadEntity*> records;
  int32_t length = 0;
  if (!set.present() || kvedSSLength(set.name(), length) != kKvNormal) return records;
  for (int32_t i = 0; i < length; ++i) {
    kv_name entity = {0, 0};
    KvDbObjectId id;
    KvDbObject* object = nullptr;
    // An entry that cannot be named, identified or opened is passed over and the rest are still
    // read.
    if (kvedSSName(set.name(), i, entity) != kKvNormal || kvdbGetObjectId(id, entity) != Kv::eOk ||
        kvdbOpenObject(object, id, Kv::kForRead) != Kv::eOk)
      continue;
    CorvaldCadEntity* record = CoreRecordOfEntity(object);
    // Closed before the kind is tested, so that a record of another kind does not leave its object
    // open.
    object->close();
    if (record && (structId == 0 || record->Header.StructID == structId)) records.push_back(record);
  }
  return records;
}

}  // namespace

CorvaldCadEntity* _impGetCurrentSelectionSetCorvaldCadEntity(int32_t structId, int32_t* selectedCount) {
  const std::vector<CorvaldCadEntity*> records = SelectedRecords(structId);
  // Written before the test for several, so a caller that gets null can tell nothing selected (0)
  // from too many (2 or more).
  if (selectedCount) *selectedCount = static_cast<int32_t>(records.size());
  if (records.size() > 1) {
    DisplayCADResourceIDText(kSeveralObjectsMessage);
    return nullptr;
  }
  return records.empty() ? nullptr : records.back();
}

int32_t _impGetCurrentSelectionSetPath(PathHeader** path) {
  const std::vector<CorvaldCadEntity*> records = SelectedRecords(kStructIdPath);
  // Cleared first, so the refusal below leaves null in the caller's pointer too.
  if (path) *path = nullptr;
  if (records.size() > 1) {
    DisplayCADResourceIDText(kSeveralPathsMessage);
    return -1;
  }
  if (path && !records.empty()) *path = reinterpret_cast<PathHeader*>(records.back());
  return 1;
}

int32_t _impGetCurrentSelectionSetMultiplePaths(PathHeader** paths) {
  if (!paths) return 1;
  const std::vector<CorvaldCadEntity*> records = SelectedRecords(kStructIdPath);
  int32_t filled = 0;
  for (CorvaldCadEntity* record : records) {
    // With 60 paths selected and 50 slots, the first 49 are stored and the others dropped without
    // a message.
    if (filled == kCommandPathSlots - 1) break;
    paths[filled++] = reinterpret_cast<PathHeader*>(record);
  }
  // The null ends the list; slots after it keep their old contents.
  paths[filled] = nullptr;
  return 1;
}

int32_t _impDropCurrentSelectionSet(int32_t) {
  kvedSSSetFirst(nullptr, nullptr);
  FlushCADGraphics();
  return 1;
}

int32_t _impMakeCurrentSelectionSetEqualCorvaldCadEntity(CorvaldCadEntity* object) {
  if (!object) {
    kvedSSSetFirst(nullptr, nullptr);
    return 1;
  }
  const KvDbObjectId id = HostObjectIdOf(VoidIsValidCorvaldCadEntity(object));
  kv_name entity = {0, 0};
  // Each failure returns before kvedSSSetFirst, so the selection in force stays as it was.
  if (id.isNull() || kvdbGetEntityName(entity, id) != Kv::eOk) return -1;
  SelectionSet set;
  if (kvedSSAdd(entity, nullptr, set.name()) != kKvNormal) return -1;
  kvedSSSetFirst(set.name(), nullptr);
  return 1;
}

int32_t _impUserSelectObjectToFollow(int32_t forVerticalClearance, int32_t forBodyImport, const char16_t* options,
                                     int32_t promptId, int32_t errorTextId, int32_t* option, LinkedList* followPts,
                                     sPoint* pickedPoint, PathHeader** pickedPath, CADObjectIdentifier* pickedObject,
                                     char16_t* pickedBlockName) {
  std::u16string blockName;
  SelectObjectOutputs outputs;
  outputs.Option = option;
  outputs.FollowPoints = followPts;
  outputs.PickedPoint = pickedPoint;
  outputs.PickedPath = pickedPath;
  outputs.PickedObject = pickedObject;
  outputs.PickedObjectName = pickedBlockName ? &blockName : nullptr;
  const int32_t result =
      UserSelectObject(forVerticalClearance, forBodyImport, options, promptId, errorTextId, 0, nullptr, outputs);
  // Copied whatever the result, so the caller's buffer must be of full size even for a pick that
  // fails.
  if (pickedBlockName) CopyText(pickedBlockName, kPickedBlockNameChars, blockName);
  return result;
}
