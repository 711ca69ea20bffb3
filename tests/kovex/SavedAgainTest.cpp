// What a drawing read from another program keeps when the host saves it:
// the colour index beside a true colour, a polyline's flags, one owner for
// a record the host keeps as it came, and the same bytes when a saved
// drawing is saved again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KovexTestSupport.h"
#include "TestSupport.h"
#include "platform/text.h"

namespace {
namespace kovex_saved_again_test {

using kovex_test::DxfWithEntities;
using kovex_test::ReadText;
using kovex_test::WriteText;
using testing_support::TempDir;
using testing_support::U16;

// Reads `from` and saves it as DXF to `to`, in the folder; the saved text.
std::string ReadAndSave(const TempDir& dir, const char* from, const char* to) {
  KvDbDatabase database(false);
  EXPECT_EQ(database.readDwgFile(U16((dir.path() / from).string())), Kv::eOk)
      << platform::Utf16ToUtf8(database.lastFileError());
  EXPECT_EQ(database.saveAs(U16((dir.path() / to).string()), KvDbSaveFormat::kDxf), Kv::eOk);
  return ReadText(dir.path() / to);
}

// The groups of the record with the handle, from its handle up to the next
// record.
std::string RecordText(const std::string& dxf, const std::string& handle) {
  const size_t at = dxf.find("  5\r\n" + handle + "\r\n");
  if (at == std::string::npos) return {};
  return dxf.substr(at, dxf.find("  0\r\n", at) - at);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

std::string Line(const std::string& handle, const std::string& traits) {
  return "  0\r\nLINE\r\n  5\r\n" + handle + "\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n" + traits +
         "100\r\nAcDbLine\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n 11\r\n1\r\n 21\r\n0\r\n 31\r\n0\r\n";
}

TEST(SavedAgainTest, ATrueColourKeepsItsIndexAndAPolylineItsFlags) {
  TempDir dir;
  // 16711680 is pure red, the index colour 1 (the index a true colour given
  // none is saved with); 16744496 is (255, 128, 48), given index 5.
  const std::string entities =
      Line("B0", " 62\r\n5\r\n420\r\n16744496\r\n") + Line("B1", "420\r\n16711680\r\n") +
      "  0\r\nLWPOLYLINE\r\n  5\r\nB2\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbPolyline\r\n 90\r\n2\r\n"
      " 70\r\n129\r\n 10\r\n0\r\n 20\r\n0\r\n 10\r\n1\r\n 20\r\n1\r\n";
  WriteText(dir.path() / "in.dxf", DxfWithEntities(entities));
  const std::string saved = ReadAndSave(dir, "in.dxf", "saved.dxf");
  const struct {
    const char* handle;
    const char* groups;
  } cases[] = {
      {"B0", " 62\r\n5\r\n420\r\n16744496\r\n"},
      {"B1", " 62\r\n1\r\n420\r\n16711680\r\n"},
      {"B2", " 70\r\n129\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_NE(RecordText(saved, c.handle).find(c.groups), std::string::npos)
        << c.handle << " lacks " << c.groups << " in\n" << RecordText(saved, c.handle);

  KvDbDatabase database(false);
  ASSERT_EQ(database.readDwgFile(U16((dir.path() / "saved.dxf").string())), Kv::eOk);
  KvDbEntity* line = nullptr;
  ASSERT_EQ(kvdbOpenObject(line, KvDbObjectId{database.serial(), 0xB0}, Kv::kForRead), Kv::eOk);
  EXPECT_EQ(line->color().method, KvCmColor::kByColor);
  EXPECT_EQ(line->color().rgb, 0xFF8030u);
  EXPECT_EQ(line->colorIndex(), 5);
  line->close();
  KvDbPolyline* polyline = nullptr;
  ASSERT_EQ(kvdbOpenObject(polyline, KvDbObjectId{database.serial(), 0xB2}, Kv::kForRead), Kv::eOk);
  EXPECT_TRUE(polyline->isClosed());
  polyline->close();
}

// A record of a class the host does not model names an owner the file does
// not hold; it is saved in model space, with that one owner group.
TEST(SavedAgainTest, AKeptRecordWhoseOwnerIsNotInTheFileHasOneOwner) {
  TempDir dir;
  const std::string reactors = "102\r\n{ACAD_REACTORS\r\n330\r\nB1\r\n102\r\n}\r\n";
  const struct {
    const char* name;
    std::string owners;  // between the handle and the first subclass
    size_t pointers;     // 330 groups saved: the owner, and the reactor
  } cases[] = {
      {"an owner not in the file", "330\r\n51\r\n", 1},
      {"two owners, neither in the file", "330\r\n51\r\n330\r\n52\r\n", 1},
      {"no owner", "", 1},
      {"a reactor and an owner not in the file", reactors + "330\r\n51\r\n", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(dir.path() / "in.dxf",
              DxfWithEntities(Line("B1", "") + "  0\r\nOTHERTHING\r\n  5\r\nB0\r\n" + c.owners +
                              "100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbOtherThing\r\n  1\r\nhello\r\n"));
    const std::string saved = ReadAndSave(dir, "in.dxf", "saved.dxf");
    const std::string record = RecordText(saved, "B0");
    const std::string common = record.substr(0, record.find("100\r\n"));
    EXPECT_EQ(Count(common, "330\r\n"), c.pointers) << record;
    EXPECT_EQ(common.find("330\r\n0\r\n"), std::string::npos) << record;
    // Saved again, it is where it was, and the same.
    EXPECT_EQ(ReadAndSave(dir, "saved.dxf", "again.dxf"), saved);
  }
}

// Texts, circles and inserts on a tilted plane: the saved drawing holds
// the numbers the file gave, and saving it again gives the same bytes.
TEST(SavedAgainTest, TiltedEntitiesSaveTheirNumbersAndASavedDrawingSavesTheSame) {
  TempDir dir;
  const std::string tilted = "210\r\n0.1\r\n220\r\n-0.7\r\n230\r\n0.7071\r\n";
  const std::string entities =
      "  0\r\nTEXT\r\n  5\r\nB0\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbText\r\n 10\r\n1.1\r\n 20\r\n2.3\r\n"
      " 30\r\n-0.7\r\n 40\r\n0.3\r\n  1\r\nTILT\r\n 72\r\n1\r\n 11\r\n3.7\r\n 21\r\n0.1\r\n 31\r\n-0.7\r\n" +
      tilted + "100\r\nAcDbText\r\n" +
      "  0\r\nCIRCLE\r\n  5\r\nB1\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbCircle\r\n 10\r\n1.1\r\n"
      " 20\r\n2.3\r\n 30\r\n-0.7\r\n 40\r\n0.3\r\n" +
      tilted + "  0\r\nINSERT\r\n  5\r\nB2\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbBlockReference\r\n  2\r\nMARK\r\n" +
      " 10\r\n1.1\r\n 20\r\n2.3\r\n 30\r\n-0.7\r\n" + tilted;
  WriteText(dir.path() / "in.dxf", DxfWithEntities(entities));
  const std::string saved = ReadAndSave(dir, "in.dxf", "saved.dxf");
  for (const char* handle : {"B0", "B1", "B2"}) {
    const std::string record = RecordText(saved, handle);
    EXPECT_NE(record.find(" 10\r\n1.1\r\n 20\r\n2.3\r\n 30\r\n-0.7\r\n"), std::string::npos) << record;
    EXPECT_NE(record.find(tilted), std::string::npos) << record;
  }
  EXPECT_NE(RecordText(saved, "B0").find(" 11\r\n3.7\r\n 21\r\n0.1\r\n 31\r\n-0.7\r\n"), std::string::npos);
  EXPECT_EQ(ReadAndSave(dir, "saved.dxf", "again.dxf"), saved);
}

// A block's base point is saved with all three of its coordinates and read
// back as it was.
TEST(SavedAgainTest, ABlockKeepsItsBasePointInAllThreeCoordinates) {
  TempDir dir;
  {
    KvDbDatabase database;
    KvDbBlockTable* blocks = nullptr;
    ASSERT_EQ(database.getBlockTable(blocks, Kv::kForWrite), Kv::eOk);
    auto* record = new KvDbBlockTableRecord();
    record->setName(u"RAISED");
    record->setOrigin({1.5, 2.5, -0.7});
    KvDbObjectId id;
    ASSERT_EQ(blocks->add(id, record), Kv::eOk);
    record->close();
    blocks->close();
    ASSERT_EQ(database.saveAs(U16((dir.path() / "block.dxf").string()), KvDbSaveFormat::kDxf), Kv::eOk);
  }
  KvDbDatabase database(false);
  ASSERT_EQ(database.readDwgFile(U16((dir.path() / "block.dxf").string())), Kv::eOk)
      << platform::Utf16ToUtf8(database.lastFileError());
  KvDbBlockTable* blocks = nullptr;
  ASSERT_EQ(database.getBlockTable(blocks, Kv::kForRead), Kv::eOk);
  KvDbObjectId id;
  const Kv::ErrorStatus found = blocks->getAt(u"RAISED", id);
  blocks->close();
  ASSERT_EQ(found, Kv::eOk);
  KvDbBlockTableRecord* record = nullptr;
  ASSERT_EQ(kvdbOpenObject(record, id, Kv::kForRead), Kv::eOk);
  EXPECT_EQ(record->origin(), (KvGePoint3d{1.5, 2.5, -0.7}));
  record->close();
}

}  // namespace kovex_saved_again_test
}  // namespace

namespace {
namespace kovex_saved_again_test {

// Block records without handles (given handles as they are read) whose
// layouts point at handles the file does not hold, and a dimension style
// that names its text style by name: each layout names its block record
// again, and the style is saved as the text style's handle.
TEST(SavedAgainTest, BlockRecordsWithoutHandlesAndAStyleNamedByName) {
  TempDir dir;
  const std::string fixture = std::string(PATHORA_TESTS_DIR) + "/kovex/data/block-records-without-handles.dxf";
  KvDbDatabase database(false);
  ASSERT_EQ(database.readDwgFile(U16(fixture)), Kv::eOk) << platform::Utf16ToUtf8(database.lastFileError());
  for (const KvDbObjectId& space : {database.modelSpaceId(), database.paperSpaceId()}) {
    KvDbBlockTableRecord* block = nullptr;
    ASSERT_EQ(kvdbOpenObject(block, space, Kv::kForRead), Kv::eOk);
    const KvDbObjectId layoutId = block->getLayoutId();
    block->close();
    KvDbLayout* layout = nullptr;
    ASSERT_EQ(kvdbOpenObject(layout, layoutId, Kv::kForRead), Kv::eOk);
    EXPECT_EQ(layout->getBlockTableRecordId(), space);
    layout->close();
  }
  ASSERT_EQ(database.saveAs(U16((dir.path() / "saved.dxf").string()), KvDbSaveFormat::kDxf), Kv::eOk);
  const std::string saved = ReadText(dir.path() / "saved.dxf");
  // The file's text style "Standard" has handle F.
  EXPECT_NE(RecordText(saved, "F").find("  2\r\nStandard\r\n"), std::string::npos);
  const size_t style = saved.find("105\r\n11\r\n");
  ASSERT_NE(style, std::string::npos);
  EXPECT_NE(saved.substr(style, saved.find("  0\r\n", style) - style).find("340\r\nF\r\n"), std::string::npos);
}

}  // namespace kovex_saved_again_test
}  // namespace
