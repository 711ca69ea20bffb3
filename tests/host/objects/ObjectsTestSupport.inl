#pragma once
#include "kovex/kvdbsymtb.h"

namespace objects_test {

template <typename T>
T* FirstOfClass(KvDbDatabase* database) {
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, database->modelSpaceId(), Kv::kForRead) != Kv::eOk) return nullptr;
  T* found = nullptr;
  for (const KvDbObjectId& id : model->entityIds()) {
    if (kvdbOpenObject(found, id, Kv::kForRead) == Kv::eOk) break;
    found = nullptr;
  }
  model->close();
  return found;
}

}  // namespace objects_test
