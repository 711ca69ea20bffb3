// The host's entity operations on the custom entities: erase, list, grips,
// transforms, the modified notification, object snaps and explode. So far
// each answers as the host's own entity does.
#include "Slots.h"
#include "host/common/HOST_ObjectClasses.h"

Kv::ErrorStatus swpaCorvaldGeneralEntity::subErase(bool erasing) { return KvDbEntity::subErase(erasing); }

void swpaCorvaldGeneralEntity::subList() const { KvDbEntity::subList(); }

Kv::ErrorStatus swpaCorvaldGeneralEntity::subTransformBy(const KvGeMatrix3d& transform) {
  return KvDbEntity::subTransformBy(transform);
}

Kv::ErrorStatus swpaCorvaldGeneralEntity::subGetGripPoints(KvDbGripDataPtrArray& grips, double curViewUnitSize,
                                                           int32_t gripSize, const KvGeVector3d& curViewDir,
                                                           int32_t bitflags) const {
  return KvDbEntity::subGetGripPoints(grips, curViewUnitSize, gripSize, curViewDir, bitflags);
}

Kv::ErrorStatus swpaCorvaldGeneralEntity::subGetGripPoints(std::vector<KvGePoint3d>& points,
                                                           std::vector<int32_t>& osnapModes,
                                                           std::vector<int32_t>& geomIds) const {
  return KvDbEntity::subGetGripPoints(points, osnapModes, geomIds);
}

Kv::ErrorStatus swpaCorvaldGeneralEntity::subMoveGripPointsAt(const std::vector<int32_t>& indices,
                                                              const KvGeVector3d& offset) {
  return KvDbEntity::subMoveGripPointsAt(indices, offset);
}

Kv::ErrorStatus swpaCorvaldGeneralEntity::subMoveGripPointsAt(const KvDbVoidPtrArray& appData,
                                                              const KvGeVector3d& offset, int32_t bitflags) {
  return KvDbEntity::subMoveGripPointsAt(appData, offset, bitflags);
}

void swpaCorvaldGeneralEntity::subGripStatus(int32_t status) { KvDbEntity::subGripStatus(status); }

void swpaCorvaldGeneralEntity::modified(const KvDbObject* object) { KvDbEntity::modified(object); }

Kv::ErrorStatus swpaCorvaldGeneralEntity::subGetOsnapPoints(int32_t osnapMode, int32_t gsSelectionMark,
                                                            const KvGePoint3d& pickPoint,
                                                            const KvGePoint3d& lastPoint,
                                                            const KvGeMatrix3d& viewXform,
                                                            std::vector<KvGePoint3d>& snapPoints,
                                                            std::vector<int32_t>& geomIds) const {
  return KvDbEntity::subGetOsnapPoints(osnapMode, gsSelectionMark, pickPoint, lastPoint, viewXform, snapPoints,
                                       geomIds);
}

Kv::ErrorStatus swpaCorvaldGeneralEntity::subExplode(std::vector<KvDbEntity*>& entitySet) const {
  return KvDbEntity::subExplode(entitySet);
}

int32_t swpaCorvaldGeneralEntity::ExplodeIntoDrawing() {
  std::vector<KvDbEntity*> entities;
  const Kv::ErrorStatus status = explode(entities);
  if (status == Kv::eNotApplicable) return 2;
  KvDbDatabase* database = static_cast<KvDbDatabase*>(GetCurrentCADDwgDatabasePtr());
  KvDbBlockTableRecord* model = nullptr;
  if (status == Kv::eOk && !entities.empty() && database &&
      kvdbOpenObject(model, database->modelSpaceId(), Kv::kForWrite) == Kv::eOk) {
    // The set's last entity goes in first.
    for (auto it = entities.rbegin(); it != entities.rend(); ++it) {
      KvDbObjectId id;
      if (model->appendKvDbEntity(id, *it) == Kv::eOk) {
        (*it)->close();
        *it = nullptr;
      }
    }
    model->close();
  }
  for (KvDbEntity* left : entities) delete left;
  return 0;
}
