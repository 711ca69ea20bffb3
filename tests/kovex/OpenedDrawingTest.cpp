// A drawing just read from a file behaves as one made in the session: its
// edits are told to reactors and recorded for undo; and what a proxy keeps
// (the records that followed it) comes back whole from either file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KovexTestSupport.h"

namespace {
namespace kovex_opened_drawing_test {

namespace {

using namespace kovex_test;
using testing_support::TempDir;
using testing_support::U16;

std::u16string PathOf(const TempDir& dir, const char* name) { return U16((dir.path() / name).string()); }

std::unique_ptr<KvDbDatabase> Read(const std::u16string& path) {
  auto database = std::make_unique<KvDbDatabase>(false);
  EXPECT_EQ(database->readDwgFile(path), Kv::eOk) << platform::Utf16ToUtf8(database->lastFileError());
  return database;
}

KvDbObjectId IdOf(const KvDbDatabase& database, uint64_t handle) {
  KvDbObjectId id;
  EXPECT_EQ(database.getObjectId(id, KvDbHandle{handle}), Kv::eOk) << handle;
  return id;
}

KvGePoint3d StartOf(const KvDbObjectId& id) {
  KvDbObject* object = nullptr;
  EXPECT_EQ(kvdbOpenObject(object, id, Kv::kForRead), Kv::eOk);
  if (!object) return {};
  const KvGePoint3d start = KvDbLine::cast(object)->startPoint();
  object->close();
  return start;
}

TEST(OpenedDrawingTest, EditsOfADrawingJustReadAreToldAndUndone) {
  struct Row {
    const char* name;
    const char* file;
    KvDbSaveFormat format;
  } rows[] = {
      {"KVXD", "lines.kvxd", KvDbSaveFormat::kKvxd},
      {"DXF", "lines.dxf", KvDbSaveFormat::kDxf},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    RecordingReactor reactor;  // outlives the drawing it watches
    uint64_t handle = 0;
    {
      KvDbDatabase made;
      handle = AddLine(made, {1, 2, 0}, {3, 4, 0}).handle;
      ASSERT_EQ(made.saveAs(PathOf(dir, row.file), row.format), Kv::eOk);
    }
    auto drawing = Read(PathOf(dir, row.file));
    const KvDbObjectId line = IdOf(*drawing, handle);
    ASSERT_FALSE(line.isNull());
    KvDbObject* object = nullptr;
    ASSERT_EQ(kvdbOpenObject(object, line, Kv::kForRead), Kv::eOk);
    object->addReactor(&reactor);
    object->close();

    drawing->startUndoGroup();
    ASSERT_EQ(kvdbOpenObject(object, line, Kv::kForWrite), Kv::eOk);
    EXPECT_EQ(KvDbLine::cast(object)->setStartPoint({7, 8, 0}), Kv::eOk);
    object->close();
    drawing->endUndoGroup();
    EXPECT_EQ(reactor.modifiedCalls, 1);
    EXPECT_EQ(drawing->undoGroupCount(), 1);
    EXPECT_EQ(StartOf(line).x, 7);

    EXPECT_TRUE(drawing->undo());
    EXPECT_EQ(StartOf(line).x, 1);
    EXPECT_EQ(StartOf(line).y, 2);
    EXPECT_EQ(reactor.undoneCalls, 1);

    ASSERT_EQ(kvdbOpenObject(object, line, Kv::kForRead), Kv::eOk);
    object->removeReactor(&reactor);
    object->close();
  }
}

// An entity of no module whose record says that records follow it (66):
// a vertex and the end marker, kept as the proxy's followers. Its KVXD
// record ends with that list.
TEST(OpenedDrawingTest, AProxyWhoseRecordEndsWithItsFollowersReadsBackWhole) {
  const std::string entities =
      "  0\r\nFOREIGNTHING\r\n  5\r\nC1\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n 66\r\n1\r\n"
      "100\r\nForeignThing\r\n  1\r\nkept as it came\r\n"
      "  0\r\nVERTEX\r\n  5\r\nC2\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbVertex\r\n"
      "100\r\nAcDb2dVertex\r\n 10\r\n1\r\n 20\r\n2\r\n 30\r\n0\r\n"
      "  0\r\nSEQEND\r\n  5\r\nC3\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n";
  TempDir dir;
  WriteText(dir.path() / "foreign.dxf", DxfWithEntities(entities));
  auto followersOf = [](const KvDbDatabase& database) {
    std::vector<uint64_t> handles;
    KvDbObject* object = nullptr;
    EXPECT_EQ(kvdbOpenObject(object, IdOf(database, 0xC1), Kv::kForRead), Kv::eOk);
    if (!object) return handles;
    if (auto* proxy = KvDbProxyEntity::cast(object))
      for (const KvDbObjectId& id : proxy->proxyData().followers) handles.push_back(id.handle);
    object->close();
    return handles;
  };
  const std::vector<uint64_t> expected = {0xC2, 0xC3};
  auto fromDxf = Read(PathOf(dir, "foreign.dxf"));
  EXPECT_EQ(followersOf(*fromDxf), expected);
  ASSERT_EQ(fromDxf->saveAs(PathOf(dir, "foreign.kvxd"), KvDbSaveFormat::kKvxd), Kv::eOk);
  auto fromKvxd = Read(PathOf(dir, "foreign.kvxd"));
  EXPECT_EQ(followersOf(*fromKvxd), expected);
}

}  // namespace

}  // namespace kovex_opened_drawing_test
}  // namespace
