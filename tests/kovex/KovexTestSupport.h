#pragma once
// Helpers of the host's tests: a custom class of the test program that
// counts its notifications, a transient reactor that records them, the test
// module kvtest, and drawings as DXF text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "kovex/host.h"
#include "kovex/kvdb.h"
#include "kovex/kved.h"
#include "kovex/kvrx.h"
#include "platform/text.h"

namespace kovex_test {

// An object of the test program: a value, and how often it was told of
// changes of the objects it is a persistent reactor of (opened for notify
// when told).
class Counter : public KvDbObject {
 public:
  static KvRxClass* desc();
  KvRxClass* isA() const override { return desc(); }
  static Counter* cast(const KvRxObject* object) {
    return object && object->isKindOf(desc()) ? const_cast<Counter*>(static_cast<const Counter*>(object)) : nullptr;
  }
  int32_t value = 0;
  int32_t modifiedCalls = 0;
  bool notifyOpenWhenTold = false;
  Kv::ErrorStatus dwgOutFields(KvDbDwgFiler* filer) const override;
  Kv::ErrorStatus dwgInFields(KvDbDwgFiler* filer) override;
  void modified(const KvDbObject* object) override;
};

class RecordingReactor : public KvDbObjectReactor {
 public:
  void modified(const KvDbObject*) override { ++modifiedCalls; }
  void modifyUndone(const KvDbObject*) override { ++undoneCalls; }
  int32_t modifiedCalls = 0, undoneCalls = 0;
};

// Adds a counter with the value to the database (closed); its id.
KvDbObjectId AddCounter(KvDbDatabase& database, int32_t value);
int32_t ValueOf(const KvDbObjectId& id);
// Opens, sets the value, closes.
void SetValue(const KvDbObjectId& id, int32_t value);
// Whether the object opens for read (closed again at once).
bool Opens(const KvDbObjectId& id);

// Appends a closed line to the database's model space.
KvDbObjectId AddLine(KvDbDatabase& database, const KvGePoint3d& start, const KvGePoint3d& end);
// Appends an entity (closed afterwards) to a block, model space by default.
KvDbObjectId AddEntity(KvDbDatabase& database, KvDbEntity* entity, const KvDbObjectId& block = {});

// The test module: loaded for the test's life (and unloaded after the
// drawings of the test are gone).
std::filesystem::path BinFolder();
bool LoadKvtest();
void UnloadKvtest();

// Files as bytes and text.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::string ReadText(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, const std::string& text);

// The DXF of a new drawing with `entities` (DXF text, CR LF lines) added at
// the end of its ENTITIES section.
std::string DxfWithEntities(const std::string& entities, const std::string& version = "AC1015");

}  // namespace kovex_test
