// Blocks of the working drawing through the extension: their names, block
// definitions found by name or inserted from block files of the folders the
// search walks, the external-reference test and the vehicles of old drawings.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "ExtensionFixture.h"
#include "ExtractedData.h"
#include "db/DB_Library.h"
#include "host/krx/KRX_Blocks.h"
#include "host/krx/KRX_ObjectOps.h"
#include "host/krx/KRX_TemplateBlocks.h"
#include "kovex/kvdbents.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/paths.h"

using namespace extension_test;
namespace fs = std::filesystem;
using testing_support::U16;

namespace {

// A drawing file holding one line, saved in the host's own format whatever
// its name says.
void WriteBlockFile(const fs::path& path) {
  fs::create_directories(path.parent_path());
  KvDbDatabase drawing(true, true);
  auto* line = new KvDbLine({0, 0, 0}, {4, 0, 0});
  KvDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(kvdbOpenObject(model, drawing.modelSpaceId(), Kv::kForWrite), Kv::eOk);
  ASSERT_EQ(model->appendKvDbEntity(line), Kv::eOk);
  line->close();
  model->close();
  ASSERT_EQ(drawing.saveAs(U16(path.string()), KvDbSaveFormat::kKvxd), Kv::eOk);
}

std::u16string NameOf(const CADObjectIdentifier& id) {
  KvDbBlockTableRecord* block = nullptr;
  if (kvdbOpenObject(block, KvDbObjectIdFromCADObjectId(&id), Kv::kForRead) != Kv::eOk) return u"";
  std::u16string name = block->getName();
  block->close();
  return name;
}

class BlocksTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    std::memcpy(savedProduct_, Settings->ProductLibraryDir, sizeof savedProduct_);
    std::memcpy(savedPublic_, Settings->PublicLibraryDir, sizeof savedPublic_);
    Folder(Settings->ProductLibraryDir, "product");
    Folder(Settings->PublicLibraryDir, "public");
  }
  void TearDown() override {
    std::memcpy(Settings->ProductLibraryDir, savedProduct_, sizeof savedProduct_);
    std::memcpy(Settings->PublicLibraryDir, savedPublic_, sizeof savedPublic_);
    ExtensionTest::TearDown();
  }
  void Folder(char16_t* field, const char* name) {
    const std::u16string path = U16((dir_.path() / name).string());
    std::memset(field, 0, 512 * sizeof(char16_t));
    std::memcpy(field, path.data(), path.size() * sizeof(char16_t));
  }
  std::u16string Path(const std::string& relative) const { return U16((dir_.path() / relative).string()); }
  // The folder of the open example vehicle library, as the library names it
  // (its separators are the system's own) and as a path of this system.
  static std::u16string LibraryFolderName() {
    auto* library = static_cast<LibraryFileDetails*>(Settings->LibraryDatabases.Head);
    EXPECT_NE(library, nullptr);
    std::u16string folder = platform::FolderOf(library ? library->FilePath : u"");
    if (!folder.empty()) folder.pop_back();
    return folder;
  }
  static fs::path LibraryFolder() {
    std::u16string folder = LibraryFolderName();
    for (char16_t& c : folder)
      if (c == u'\\') c = u'/';
    return fs::path(testing_support::U8(folder));
  }

  testing_support::TempDir dir_;
  char16_t savedProduct_[512];
  char16_t savedPublic_[512];
};

TEST_F(BlocksTest, FoldersAreTriedInTheirOrder) {
  const std::vector<std::u16string> folders = BlockFileFolders(Path("given").c_str(), u"blocks");
  ASSERT_GE(folders.size(), 8u);
  const std::u16string library = LibraryFolderName();
  const std::vector<std::u16string> expected = {
      Path("given"),   Path("given") + u"\\blocks",   Path("product"), Path("product") + u"\\blocks",
      Path("public"),  Path("public") + u"\\blocks",  library,         library + u"\\blocks"};
  EXPECT_EQ(std::vector<std::u16string>(folders.begin(), folders.begin() + 8), expected);
  // Without a given folder the product's folders come first.
  EXPECT_EQ(BlockFileFolders(nullptr, u"blocks").front(), Path("product"));
}

TEST_F(BlocksTest, ABlockIsFoundInAVehicleLibrarysSubFolder) {
  const fs::path file = LibraryFolder() / "blocks" / "Bus.dwg";
  WriteBlockFile(file);
  CADObjectIdentifier id{};
  int32_t scaling = 0;
  EXPECT_EQ(ValidateBlockCADID(CurrentDrawingSettingsPtr(), nullptr, u"blocks", nullptr, u"Coach", u"Bus (12 m)",
                               u".3db", &id, &scaling),
            1);
  fs::remove_all(file.parent_path());
  // "Bus (12 m)" was also tried as "Bus".
  EXPECT_EQ(NameOf(id), u"Bus");
  EXPECT_EQ(scaling, 1);
  // A plain block file never goes through the descrambler, which would
  // have made it unreadable.

  // The definition is there now: a valid id is kept as it is.
  scaling = 0;
  EXPECT_EQ(ValidateBlockCADID(CurrentDrawingSettingsPtr(), nullptr, u"blocks", nullptr, u"Coach", u"Bus (12 m)",
                               u".3db", &id, &scaling),
            1);
  EXPECT_EQ(scaling, 0);
}

TEST_F(BlocksTest, ABlockOfTheDrawingIsTakenByNameWithThePostFixFirst) {
  WriteBlockFile(dir_.path() / "product" / "Van_L.dwg");
  WriteBlockFile(dir_.path() / "product" / "Van.dwg");
  CADObjectIdentifier id{};
  int32_t scaling = 0;
  EXPECT_EQ(ValidateBlockCADID(CurrentDrawingSettingsPtr(), nullptr, nullptr, u"_L", u"Van", nullptr, nullptr, &id,
                               &scaling),
            1);
  EXPECT_EQ(NameOf(id), u"Van_L");
  // A stale id is replaced by the definition the drawing now holds.
  id.Identity[0] ^= 0x5A;
  id.Identity[8] ^= 0x5A;
  fs::remove(dir_.path() / "product" / "Van_L.dwg");
  EXPECT_EQ(ValidateBlockCADID(CurrentDrawingSettingsPtr(), nullptr, nullptr, nullptr, u"Van_L", nullptr, nullptr,
                               &id, &scaling),
            1);
  EXPECT_EQ(NameOf(id), u"Van_L");
}

// A secondary name is also tried without its part in parentheses; a block
// found sets the scaling flag, an id that still names a block leaves it.
TEST_F(BlocksTest, ASecondaryNameIsTriedWithoutItsBracketedPart) {
  WriteBlockFile(dir_.path() / "product" / "Truck.dwg");
  CADObjectIdentifier id{};
  int32_t scaling = 0;
  EXPECT_EQ(ValidateBlockCADID(CurrentDrawingSettingsPtr(), nullptr, nullptr, nullptr, u"Nothing", u"  Truck  (Euro 6)",
                               nullptr, &id, &scaling),
            1);
  EXPECT_EQ(NameOf(id), u"Truck");
  EXPECT_EQ(scaling, 1);
  scaling = 7;
  EXPECT_EQ(ValidateBlockCADID(CurrentDrawingSettingsPtr(), nullptr, nullptr, nullptr, u"Nothing", u"Truck (Euro 6)",
                               nullptr, &id, &scaling),
            1);
  EXPECT_EQ(NameOf(id), u"Truck");
  EXPECT_EQ(scaling, 7);
  // No name of the three anywhere: no block, and the flag stays.
  CADObjectIdentifier none{};
  scaling = 0;
  EXPECT_NE(ValidateBlockCADID(CurrentDrawingSettingsPtr(), nullptr, nullptr, nullptr, u"Nothing", u"Bus (City)",
                               nullptr, &none, &scaling),
            1);
  EXPECT_EQ(none.Present, 0);
  EXPECT_EQ(scaling, 0);
}

// The temporary drawings of the descrambler in the user's temporary folder.
std::vector<std::u16string> TemporaryDrawings() {
  std::vector<std::u16string> names;
  for (const platform::FoundFile& found : platform::FindFiles(platform::UserTemporaryFolder(), u"SWP*.dwg"))
    names.push_back(found.Name);
  return names;
}

TEST_F(BlocksTest, AScrambledBlockIsDescrambledAndInserted) {
  WriteBlockFile(dir_.path() / "plain" / "Lorry.dwg");
  fs::create_directories(dir_.path() / "product");
  ASSERT_EQ(BlockScrambleCopy(Path("product/Lorry.3db"), Path("plain/Lorry.dwg")), 1);
  const std::vector<std::u16string> before = TemporaryDrawings();
  CADObjectIdentifier id{};
  EXPECT_EQ(InsertFileBlock(CurrentDrawingSettingsPtr(), nullptr, nullptr, 1, u"Lorry", u".3db", &id), 1);
  EXPECT_EQ(NameOf(id), u"Lorry");
  // The temporary drawing it was descrambled into is gone again.
  EXPECT_EQ(TemporaryDrawings(), before);
}

TEST_F(BlocksTest, AScrambledNameHoldingAPlainDrawingIsNoBlock) {
  WriteBlockFile(dir_.path() / "product" / "Lorry.3db");
  CADObjectIdentifier id{};
  EXPECT_EQ(InsertFileBlock(CurrentDrawingSettingsPtr(), nullptr, nullptr, 1, u"Lorry", u".3db", &id), 0);
  EXPECT_EQ(id.Present, 0);
}

TEST_F(BlocksTest, NamesThatLeaveTheFolderAreNoFileNames) {
  WriteBlockFile(dir_.path() / "Outside.dwg");
  const struct {
    const char* Name;
    const char16_t* BlockName;
  } cases[] = {
      {"a parent folder", u"..\\Outside"}, {"a slash", u"../Outside"}, {"a drive", u"C:Outside"},
      {"empty", u""},                      {"dots", u".."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    CADObjectIdentifier id{};
    EXPECT_EQ(InsertFileBlock(CurrentDrawingSettingsPtr(), Path("product").c_str(), nullptr, 0, c.BlockName, nullptr,
                              &id),
              0);
    EXPECT_EQ(id.Present, 0);
  }
}

TEST_F(BlocksTest, AFileThatIsNoDrawingIsPassedOver) {
  fs::create_directories(dir_.path() / "product");
  std::FILE* bad = std::fopen((dir_.path() / "product" / "Kart.dwg").string().c_str(), "w");
  ASSERT_NE(bad, nullptr);
  std::fputs("not a drawing", bad);
  std::fclose(bad);
  WriteBlockFile(dir_.path() / "public" / "Kart.dwg");
  CADObjectIdentifier id{};
  EXPECT_EQ(InsertFileBlock(CurrentDrawingSettingsPtr(), nullptr, nullptr, 0, u"Kart", nullptr, &id), 1);
  EXPECT_EQ(NameOf(id), u"Kart");
}

TEST_F(BlocksTest, EveryBlockNameIsListed) {
  WriteBlockFile(dir_.path() / "product" / "Tram.dwg");
  CADObjectIdentifier id{};
  ASSERT_EQ(InsertFileBlock(CurrentDrawingSettingsPtr(), nullptr, nullptr, 0, u"Tram", nullptr, &id), 1);
  LinkedList list;
  EXPECT_EQ(GetBlockNamesFromDrawing(CurrentDrawingSettingsPtr(), &list), 1);
  std::vector<std::u16string> names;
  for (auto* item = static_cast<ExtractedData*>(list.Head); item; item = static_cast<ExtractedData*>(item->Header.Next)) {
    EXPECT_EQ(item->Header.StructID, kStructIdExtractedData);
    names.push_back(sCharPtr(item->Text));
  }
  KvDbBlockTable* table = nullptr;
  ASSERT_EQ(Drawing()->getBlockTable(table, Kv::kForRead), Kv::eOk);
  EXPECT_EQ(names, table->names());
  table->close();
  EXPECT_NE(std::find(names.begin(), names.end(), u"Tram"), names.end());
  void* first = list.Head;
  void* last = list.Tail;
  EXPECT_EQ(ReleaseExtractedData(&first, &last), 1);
  EXPECT_EQ(first, nullptr);
}

TEST_F(BlocksTest, AnAttachedDrawingIsAnExternalReference) {
  DrawingSettings settings{};
  EXPECT_EQ(IsXRefDrawing(&settings), 1);
  EXPECT_EQ(settings.XRefLayerNames, 0);

  // The settings of a drawing attached to the working one: a block that is
  // an external reference not yet loaded names it.
  KvDbBlockTable* table = nullptr;
  ASSERT_EQ(Drawing()->getBlockTable(table, Kv::kForWrite), Kv::eOk);
  auto* reference = new KvDbBlockTableRecord();
  ASSERT_EQ(reference->setName(u"SitePlan"), Kv::eOk);
  reference->setBlockFlags(4);
  reference->setPathName(u"siteplan.dxf");
  KvDbObjectId id;
  ASSERT_EQ(table->add(id, reference), Kv::eOk);
  reference->close();
  table->close();
  KvDbDatabase attached(true, true);
  settings.OwnerDatabase = &attached;
  settings.ParentDatabase = Drawing();
  EXPECT_EQ(IsXRefDrawing(&settings), 1);
  EXPECT_EQ(settings.XRefLayerNames, 1);
  EXPECT_EQ(std::u16string(settings.XRefName), u"SitePlan");
  // The settings of the drawing itself are no reference.
  settings.OwnerDatabase = settings.ParentDatabase;
  EXPECT_EQ(IsXRefDrawing(&settings), 1);
  EXPECT_EQ(settings.XRefLayerNames, 0);
}

TEST_F(BlocksTest, ATemporaryBlockIsNamedForTheTableToNumber) {
  char16_t name[8] = u"xxxxxxx";
  EXPECT_EQ(GetTempBlockName(nullptr, name, 8), 1);
  EXPECT_EQ(std::u16string(name), u"*U");
}

TEST_F(BlocksTest, OldVehiclesAreNotImported) {
  EXPECT_EQ(FindOldSweptonVehicles(CurrentDrawingSettingsPtr()), 1);
  EXPECT_EQ(ImportOldSweptonVehicle(nullptr, 0, u"old.dwg"), 1);
}

}  // namespace
