// Required objects of the custom entities: the layers, line types and the
// settings object an entity depends on, filed as hard pointers so that the
// host keeps them and translates their ids.
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_SettingsObject.h"

namespace {
// The list grows by this many entries at a time.
constexpr size_t kGrowthStep = 8;
}  // namespace

int32_t swpaCorvaldGeneralEntity::AddRequiredObjectId(const KvDbObjectId& id) {
  assertWriteEnabled();
  if (id == layerId()) return -1;
  for (size_t i = 0; i < RequiredObjectIds.size(); ++i)
    if (RequiredObjectIds[i] == id) return static_cast<int32_t>(i + 1);
  if (RequiredObjectIds.size() == RequiredObjectIds.capacity())
    RequiredObjectIds.reserve(RequiredObjectIds.capacity() + kGrowthStep);
  RequiredObjectIds.push_back(id);
  return static_cast<int32_t>(RequiredObjectIds.size());
}

int32_t swpaCorvaldGeneralEntity::RemoveAllRequiredObjects() {
  assertWriteEnabled();
  RequiredObjectIds.clear();
  return 1;
}

int32_t swpaCorvaldGeneralEntity::GetRequiredObject(int32_t index, KvDbObjectId& id) const {
  if (index == -1) {
    id = layerId();
    return 1;
  }
  if (index <= 0) return -1;
  if (static_cast<size_t>(index) > RequiredObjectIds.size()) {
    id = KvDbObjectId{};
    return -1;
  }
  id = RequiredObjectIds[static_cast<size_t>(index) - 1];
  if (id.isNull()) id = layerId();
  return 1;
}

int32_t swpaCorvaldGeneralEntity::ContainsRequiredObject(const KvDbObjectId& id) const {
  for (const KvDbObjectId& held : RequiredObjectIds)
    if (held == id) return 1;
  return 0;
}

int32_t swpaCorvaldGeneralEntity::GetCountOfRequiredObjects() const {
  return static_cast<int32_t>(RequiredObjectIds.size());
}

// The settings object first; the layers and line types of the object's
// reporting style follow once its layers are named.
int32_t swpaCorvaldGeneralEntity::AddStandardRequiredObjects() {
  RemoveAllRequiredObjects();
  KvDbObjectId settings;
  GetDrawingSettingsFromDatabase(database(), &settings);
  if (!settings.isNull()) AddRequiredObjectId(settings);
  return 1;
}

// A record stays with the settings it was made in until objects can move
// between drawings.
int32_t swpaCorvaldGeneralEntity::CheckIfChangedDrawing() {
  assertWriteEnabled();
  return 1;
}
