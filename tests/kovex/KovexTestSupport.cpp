/*
 * Gives the host's tests their shared fixtures: counters and entities placed in a database, the
 * kvtest module, and files handled as raw bytes or patched DXF text. An object is created, added
 * and closed in one call, and later calls reach it again through the returned id, opening and
 * closing it around each access. The helpers that add objects report a failure with EXPECT, since
 * gtest's ASSERT macros cannot be used in a function that returns a value.
 */
#include "KovexTestSupport.h"

#include <fstream>
#include <iterator>

namespace kovex_test {

namespace {

KvRxObject* MakeCounter() { return new Counter(); }

}  // namespace

// The static is set on the first call, so isA and cast work with one and the same descriptor
// pointer.
KvRxClass* Counter::desc() {
  static KvRxClass* descriptor =
      newKvRxClass(u"KvTestCounter", u"KvDbObject", 33, 55, 0, MakeCounter, u"KVTESTCOUNTER", u"KVTEST_Counter");
  return descriptor;
}

// The base class's fields come first, and dwgInFields must read in this same order. Only value is
// filed; modifiedCalls and notifyOpenWhenTold stay out of it.
Kv::ErrorStatus Counter::dwgOutFields(KvDbDwgFiler* filer) const {
  if (const Kv::ErrorStatus status = KvDbObject::dwgOutFields(filer); status != Kv::eOk) return status;
  return filer->writeInt32(value);
}

Kv::ErrorStatus Counter::dwgInFields(KvDbDwgFiler* filer) {
  if (const Kv::ErrorStatus status = KvDbObject::dwgInFields(filer); status != Kv::eOk) return status;
  return filer->readInt32(&value);
}

// Asks for the notify state during the callback itself, and a later call overwrites the earlier
// answer.
void Counter::modified(const KvDbObject*) {
  ++modifiedCalls;
  notifyOpenWhenTold = isNotifyEnabled();
}

KvDbObjectId AddCounter(KvDbDatabase& database, int32_t value) {
  auto* counter = new Counter();
  counter->value = value;
  KvDbObjectId id;
  EXPECT_EQ(database.addKvDbObject(id, counter), Kv::eOk);
  counter->close();
  return id;
}

int32_t ValueOf(const KvDbObjectId& id) {
  Counter* counter = nullptr;
  // INT32_MIN stands for an object that did not open, so a test should not store that number in a
  // counter.
  if (kvdbOpenObject(counter, id, Kv::kForRead, true) != Kv::eOk) return INT32_MIN;
  const int32_t value = counter->value;
  counter->close();
  return value;
}

void SetValue(const KvDbObjectId& id, int32_t value) {
  Counter* counter = nullptr;
  // ASSERT_EQ leaves this function only; the calling test runs on with the old value.
  ASSERT_EQ(kvdbOpenObject(counter, id, Kv::kForWrite), Kv::eOk);
  counter->value = value;
  counter->close();
}

bool Opens(const KvDbObjectId& id) {
  KvDbObject* object = nullptr;
  if (kvdbOpenObject(object, id, Kv::kForRead) != Kv::eOk) return false;
  object->close();
  return true;
}

KvDbObjectId AddLine(KvDbDatabase& database, const KvGePoint3d& start, const KvGePoint3d& end) {
  return AddEntity(database, new KvDbLine(start, end));
}

// A null block id selects model space. The entity is closed here, so callers keep the id rather
// than the pointer.
KvDbObjectId AddEntity(KvDbDatabase& database, KvDbEntity* entity, const KvDbObjectId& block) {
  KvDbBlockTableRecord* owner = nullptr;
  EXPECT_EQ(kvdbOpenObject(owner, block.isNull() ? database.modelSpaceId() : block, Kv::kForWrite), Kv::eOk);
  KvDbObjectId id;
  EXPECT_EQ(owner->appendKvDbEntity(id, entity), Kv::eOk);
  entity->close();
  owner->close();
  return id;
}

std::filesystem::path BinFolder() { return std::filesystem::path(PATHORA_BIN_DIR); }

bool LoadKvtest() {
  return kvrxDynamicLinker()->loadModule(testing_support::U16((BinFolder() / "kvtest.dbx").string()), false);
}

// Repeats until the linker has no handle left, so one call undoes several loads and does nothing
// when the module is not loaded.
void UnloadKvtest() {
  while (kvrxDynamicLinker()->getModuleHandle(u"kvtest.dbx")) kvrxDynamicLinker()->unloadModule(u"kvtest.dbx", false);
}

// A file that cannot be opened gives an empty vector. Binary mode keeps the CR LF pairs that
// DxfWithEntities searches for.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadText(const std::filesystem::path& path) {
  const std::vector<uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string DxfWithEntities(const std::string& entities, const std::string& version) {
  testing_support::TempDir dir;
  KvDbDatabase database;
  const std::u16string path = testing_support::U16((dir.path() / "new.dxf").string());
  EXPECT_EQ(database.saveAs(path, KvDbSaveFormat::kDxf), Kv::eOk);
  std::string text = ReadText(dir.path() / "new.dxf");
  const size_t version_at = text.find("AC1015");
  text.replace(version_at, 6, version);
  // Searching for ENDSEC from the ENTITIES heading onwards finds the end of that section and not
  // of an earlier one. The new text goes before the "  0" line, so it must start with its own "
  // 0" group and finish with CR LF.
  const size_t section = text.find("ENTITIES\r\n");
  const size_t end = text.find("  0\r\nENDSEC\r\n", section);
  text.insert(end, entities);
  return text;
}

}  // namespace kovex_test
