// Drawing files: DXF and KVXD round trips, proxies, demand loading,
// handles, and files that must be refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "KovexTestSupport.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {
namespace kovex_drawing_file_test {

namespace {

using namespace kovex_test;
using testing_support::TempDir;
using testing_support::U16;

// Joins a file name to the test's folder and gives the path as UTF-16, the form saveAs,
// readDwgFile and fileName work with. ReadText, ReadBytes and WriteText take the filesystem path
// itself, so both forms appear side by side in the tests.
std::u16string PathOf(const TempDir& dir, const char* name) { return U16((dir.path() / name).string()); }

// A foreign entity of a class the file describes but no module registers.
KvDbObjectId AddForeignProxy(KvDbDatabase& database) {
  // The proxy's data is filled by hand the way a DXF reader would have left it: the class
  // description first, then the entity's groups in file order, starting at its first subclass
  // marker. Handle and owner are not among the items; the proxy gets them when it is appended to
  // model space.
  auto* proxy = new KvDbProxyEntity();
  KvDbProxyData& data = proxy->proxyData();
  data.className = u"ForeignThing";
  data.dxfName = u"FOREIGNTHING";
  data.appName = u"FOREIGN_App |Product Desc: another program";
  data.isEntity = true;
  data.fromDxf = true;
  data.items = {{100, std::u16string(u"AcDbEntity")}, {8, std::u16string(u"0")},
                {100, std::u16string(u"ForeignThing")}, {1, std::u16string(u"kept as it came")}, {40, 2.5}};
  // The checks in this helper are EXPECT and not ASSERT because it returns a value: GoogleTest's
  // ASSERT macros return from the function without one and compile only where the return type is
  // void. Read, Summary and patched keep to EXPECT for the same reason.
  KvDbBlockTableRecord* model = nullptr;
  EXPECT_EQ(kvdbOpenObject(model, database.modelSpaceId(), Kv::kForWrite), Kv::eOk);
  KvDbObjectId id;
  EXPECT_EQ(model->appendKvDbEntity(id, proxy), Kv::eOk);
  // The appended entity is still open, and so is the block that took it, so both are closed before
  // the id is handed back. Left open, they would stand in the way of later opens, such as the
  // reads Summary makes of each object.
  proxy->close();
  model->close();
  return id;
}

// Every live object's class, owner, reactors and DXF items, by handle.
struct ObjectSummary {
  std::u16string className;
  // Owner and reactors are held as bare handles. An id also carries the serial of its database, so
  // the ids of the same object in two drawings would differ, while the handles are what the files
  // keep.
  uint64_t owner;
  std::vector<uint64_t> reactors;
  std::vector<KvDbDxfFiler::Item> items;
};

// Builds a picture of a drawing that can be compared with that of another one. Each id from
// objectIds() is opened for reading, written through a DXF filer into memory, and closed again
// before the next is opened, so nothing of the database stays open or referenced when the map is
// returned.
std::map<uint64_t, ObjectSummary> Summary(KvDbDatabase& database) {
  std::map<uint64_t, ObjectSummary> summary;
  for (const KvDbObjectId& id : database.objectIds()) {
    KvDbObject* object = nullptr;
    EXPECT_EQ(kvdbOpenObject(object, id, Kv::kForRead), Kv::eOk);
    ObjectSummary entry;
    entry.className = object->isA()->name();
    entry.owner = object->ownerId().handle;
    for (const KvDbObjectId& reactor : object->getPersistentReactors()) entry.reactors.push_back(reactor.handle);
    // The filer collects the groups dxfOutFields writes instead of putting them into a file. Its
    // items are copied into the entry, and the ids among them then have their database serial set
    // to 0: handle A0 in drawing 3 and handle A0 in drawing 4 both become {0, A0} and compare
    // equal.
    KvDbDxfFiler filer(&database);
    object->dxfOutFields(&filer);
    entry.items = filer.items();
    // Ids compare by handle across the two databases.
    for (auto& item : entry.items)
      if (auto* held = std::get_if<KvDbObjectId>(&item.value)) held->databaseSerial = 0;
    object->close();
    summary.emplace(id.handle, std::move(entry));
  }
  return summary;
}

// Order counts as well as content: the groups are compared position by position. Values are
// variants, so the same number held as an integer on one side and as a double on the other is a
// difference, and doubles must match exactly, without a tolerance.
bool SameItems(const std::vector<KvDbDxfFiler::Item>& a, const std::vector<KvDbDxfFiler::Item>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].code != b[i].code || a[i].value != b[i].value) return false;
  return true;
}

class DrawingFileTest : public testing::Test {
 protected:
  // The registry and the record of demand loads are emptied before the module is loaded, so
  // entries from another test cannot decide what happens in this one. If the module does not load,
  // the ASSERT makes GoogleTest skip the test's body, but TearDown still runs.
  void SetUp() override {
    platform::RegistryClear();
    kovex::ForgetDemandLoads();
    ASSERT_TRUE(LoadKvtest());
  }
  void TearDown() override {
    // An ASSERT that fails between the two SetWorkingDatabase calls of MakeDrawing returns early
    // and leaves the working database set to a drawing that is then destroyed. Setting it to null
    // comes first, before the module is unloaded.
    kovex::SetWorkingDatabase(nullptr);
    UnloadKvtest();
    platform::RegistryClear();
    kovex::ForgetDemandLoads();
  }

  // A drawing filled by the test module, with a proxy; saved as a.dxf.
  void MakeDrawing() {
    // The default constructor gives a drawing that already has its model space, so it can be
    // filled at once. The constructor called with false, as in Read, gives one without objects,
    // which readDwgFile needs.
    auto drawing = std::make_unique<KvDbDatabase>();
    kovex::SetWorkingDatabase(drawing.get());
    // The command takes no database as an argument; it works on the working database, which is why
    // that is set just before and cleared right after.
    ASSERT_TRUE(kovex::RunCommand(u"KVTESTFILL"));
    kovex::SetWorkingDatabase(nullptr);
    proxy_ = AddForeignProxy(*drawing);
    // The line is added and then erased so that the drawing has held an object that must not reach
    // the file. Its handle stays in erased_, and the round-trip test looks for it among the
    // handles read back and must not find it.
    erased_ = AddLine(*drawing, {5, 5, 0}, {6, 6, 0});
    KvDbObject* line = nullptr;
    ASSERT_EQ(kvdbOpenObject(line, erased_, Kv::kForWrite), Kv::eOk);
    line->erase();
    line->close();
    ASSERT_EQ(drawing->saveAs(PathOf(dir_, "a.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  }

  // Reads a file of the test's folder into a new, empty database. A failed read is reported with
  // the database's own error text, but the database is returned all the same, so the calling test
  // goes on and may fail again on what is absent.
  std::unique_ptr<KvDbDatabase> Read(const char* name) {
    auto database = std::make_unique<KvDbDatabase>(false);
    EXPECT_EQ(database->readDwgFile(PathOf(dir_, name)), Kv::eOk) << platform::Utf16ToUtf8(database->lastFileError());
    return database;
  }

  // GoogleTest builds a new fixture for each test, so each has its own dir_, and names such as
  // a.dxf or again.dxf can be used in several tests without meeting.
  TempDir dir_;
  // These ids were given out by the drawing MakeDrawing has since destroyed. Their serial matches
  // no database read later, so the tests use just their handles.
  KvDbObjectId proxy_, erased_;
};

// Two ways lead from a.dxf to a DXF file: read and saved at once (a2.dxf), and read, saved as
// KVXD, read again and saved (c.dxf). The bytes of both must agree, and a2.dxf must also equal
// a.dxf, so neither format may lose, reorder or renumber anything that the DXF writer shows.
TEST_F(DrawingFileTest, DxfToKvxdToDxfEqualsDxfToDxf) {
  MakeDrawing();
  auto direct = Read("a.dxf");
  ASSERT_EQ(direct->saveAs(PathOf(dir_, "a2.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  auto through = Read("a.dxf");
  ASSERT_EQ(through->saveAs(PathOf(dir_, "b.kvxd"), KvDbSaveFormat::kKvxd), Kv::eOk);
  auto back = Read("b.kvxd");
  ASSERT_EQ(back->saveAs(PathOf(dir_, "c.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  EXPECT_EQ(ReadBytes(dir_.path() / "a2.dxf"), ReadBytes(dir_.path() / "c.dxf"));
  // Handles, and the next one to be given out, are kept across files.
  EXPECT_EQ(ReadBytes(dir_.path() / "a.dxf"), ReadBytes(dir_.path() / "a2.dxf"));
  EXPECT_EQ(back->fileName(), PathOf(dir_, "c.dxf"));  // the last save names it

  // The same objects under the same handles, with their owners, reactors
  // and data (references resolved to the same objects).
  const auto left = Summary(*direct);
  const auto right = Summary(*back);
  // Equal sizes, together with each handle of the left side being found on the right, mean that
  // both drawings hold the same set of handles. Without the size check an extra object on the
  // right would go unnoticed.
  ASSERT_EQ(left.size(), right.size());
  for (const auto& [handle, entry] : left) {
    auto it = right.find(handle);
    ASSERT_NE(it, right.end()) << handle;
    EXPECT_EQ(entry.className, it->second.className) << handle;
    EXPECT_EQ(entry.owner, it->second.owner) << handle;
    EXPECT_EQ(entry.reactors, it->second.reactors) << handle;
    EXPECT_TRUE(SameItems(entry.items, it->second.items)) << handle;
  }
  // The custom objects are their classes' own, each a reactor of the other;
  // the proxy stays a proxy; the erased line is not filed.
  std::map<std::u16string, int32_t> classes;
  // The counts are read back with operator[], which gives 0 for a class that did not occur, so an
  // absent class shows up as a plain mismatch of 0 against 1.
  for (const auto& [handle, entry] : left) ++classes[entry.className];
  EXPECT_EQ(classes[u"KvTestEntity"], 1);
  EXPECT_EQ(classes[u"KvTestObject"], 1);
  EXPECT_EQ(classes[u"KvDbProxyEntity"], 1);
  EXPECT_EQ(classes[u"KvDbGridSurface"], 1);
  EXPECT_EQ(left.count(erased_.handle), 0u);
  EXPECT_EQ(left.count(proxy_.handle), 1u);
  // Follows the first reactor of the test entity and asks for the class of the object it names.
  // left.at throws when the handle belongs to no object of the summary, and GoogleTest reports
  // that as a failure too, so a reactor that names nothing cannot pass.
  bool linked = false;
  for (const auto& [handle, entry] : left)
    if (entry.className == u"KvTestEntity") linked = !entry.reactors.empty() && left.at(entry.reactors[0]).className == u"KvTestObject";
  EXPECT_TRUE(linked);

  // The drawing settings' entry survives both files.
  KvDbDictionary* names = nullptr;
  // The path runs from the named objects dictionary to the folder's dictionary and on to the
  // settings' id. The last getAt yields an id and opens no object, so just the folder and the
  // dictionary need closing. The handle is looked up in right, since that summary was made from
  // the same database, back.
  ASSERT_EQ(back->getNamedObjectsDictionary(names, Kv::kForRead), Kv::eOk);
  KvDbObject* folder = nullptr;
  ASSERT_EQ(names->getAt(u"CVD_PATHORA_DATA", folder, Kv::kForRead), Kv::eOk);
  KvDbObjectId settings;
  EXPECT_EQ(KvDbDictionary::cast(folder)->getAt(u"DrawingSettings", settings), Kv::eOk);
  EXPECT_EQ(right.at(settings.handle).className, u"KvTestObject");
  folder->close();
  names->close();
  // The databases hold objects of the test module's classes, so they are released while the module
  // is still loaded; TearDown unloads it afterwards.
  direct.reset();
  through.reset();
  back.reset();
}

// Drawings written with "KvDb..." subclass markers where the standard has
// "AcDb..." (as the engine's own drawing writer once wrote them) read as the
// same drawing, nothing kept as a proxy, and are saved with the standard
// markers.
TEST_F(DrawingFileTest, SubclassMarkersSpelledKvDbReadAsTheStandardOnes) {
  {
    // The test module's drawing (a proxy would keep its markers as they
    // came, and is left out).
    auto drawing = std::make_unique<KvDbDatabase>();
    // The drawing is filled by the command alone, without MakeDrawing, so no foreign proxy is in
    // it. The block around it destroys the drawing once a.dxf is written, and the rest of the test
    // works from the file.
    kovex::SetWorkingDatabase(drawing.get());
    ASSERT_TRUE(kovex::RunCommand(u"KVTESTFILL"));
    kovex::SetWorkingDatabase(nullptr);
    ASSERT_EQ(drawing->saveAs(PathOf(dir_, "a.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  }
  const std::string standard = ReadText(dir_.path() / "a.dxf");
  std::string other = standard;
  size_t renamed = 0;
  // Each match begins with the five characters of "100", CR and LF, so at + 5 is the start of the
  // marker's name: "AcDbLine" becomes "KvDbLine". Four characters replace four, so the offsets of
  // the rest do not move, and the search can go on from at + 1.
  for (size_t at = other.find("100\r\nAcDb"); at != std::string::npos; at = other.find("100\r\nAcDb", at + 1)) {
    other.replace(at + 5, 4, "KvDb");
    ++renamed;
  }
  // Tables, records, entities, objects: far more than a handful.
  ASSERT_GT(renamed, 20u);
  WriteText(dir_.path() / "other.dxf", other);
  // The transcript is emptied just before the read, so the search below sees the messages of this
  // read alone. The absence of "cannot be read" means that no record was turned down by its class
  // and kept as a proxy.
  kovex::ClearTranscript();
  auto read = Read("other.dxf");
  EXPECT_EQ(kovex::Transcript().find(u"cannot be read"), std::u16string::npos)
      << platform::Utf16ToUtf8(kovex::Transcript());
  auto original = Read("a.dxf");
  const auto left = Summary(*original);
  const auto right = Summary(*read);
  ASSERT_EQ(left.size(), right.size());
  for (const auto& [handle, entry] : left) {
    auto it = right.find(handle);
    ASSERT_NE(it, right.end()) << handle;
    EXPECT_EQ(entry.className, it->second.className) << handle;
    EXPECT_TRUE(SameItems(entry.items, it->second.items)) << handle;
  }
  ASSERT_EQ(read->saveAs(PathOf(dir_, "again.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  // The save must give the text of the standard file again, character for character. That covers
  // owners and reactors as far as the file shows them, which the loop above does not compare, and
  // shows that the other spelling is accepted on reading but not written.
  EXPECT_EQ(ReadText(dir_.path() / "again.dxf"), standard);
}

// The class names a saved DXF file's CLASSES section lists.
std::vector<std::string> ListedClasses(const std::string& text) {
  // First the text is cut into lines, with or without a CR before the LF; then the lines are taken
  // two at a time as group code and value. A last line without its end is still added, and a text
  // that ends in a line feed gives no extra empty line.
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  std::vector<std::string> names;
  bool inClasses = false, inClass = false;
  // The pairs are found by position, so one line too many or too few before the section would swap
  // codes and values. Codes are written with leading spaces, as in "  2", which are cut off before
  // comparing. A code line with nothing but spaces would make substr throw, so the text must be
  // well formed.
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    const std::string code = lines[i].substr(lines[i].find_first_not_of(' '));
    const std::string& value = lines[i + 1];
    if (code == "2" && value == "CLASSES") inClasses = true;
    if (!inClasses) continue;
    // A group 0 inside the section either opens a class entry or ends the section. The name is
    // taken from group 2 while inside an entry; the section's own name is a group 2 as well, but
    // it comes before the first entry and is therefore not collected.
    if (code == "0") {
      if (value == "ENDSEC") break;
      inClass = value == "CLASS";
    } else if (inClass && code == "2") {
      names.push_back(value);
    }
  }
  // Sorted, the names can be compared with a fixed list whatever order the file puts them in. A
  // class listed twice would still show, as duplicates are kept.
  std::sort(names.begin(), names.end());
  return names;
}

// A module's class stays in the file's class list while an object of it is
// left; with its last object gone the list no longer names it. A class of
// another program, which the host does not know, stays as the file listed
// it.
TEST_F(DrawingFileTest, AModulesClassLeavesTheClassListWithItsLastObject) {
  // The list names the proxy's class as ForeignThing, the name in its data, and not by the proxy
  // class that holds it in memory.
  MakeDrawing();
  const std::vector<std::string> written = ListedClasses(ReadText(dir_.path() / "a.dxf"));
  ASSERT_EQ(written, (std::vector<std::string>{"ForeignThing", "KvDbGridSurface", "KvTestEntity", "KvTestObject"}));
  auto drawing = Read("a.dxf");
  // Read and saved again, the list is the same.
  ASSERT_EQ(drawing->saveAs(PathOf(dir_, "same.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  EXPECT_EQ(ListedClasses(ReadText(dir_.path() / "same.dxf")), written);
  // Every entity of the module's entity class erased.
  const KvRxClass* entityClass = kvrxClassDictionaryFind(u"KvTestEntity");
  // The class description found by name is compared by address with what isA() answers, so the
  // loop erases objects of exactly this class and would leave those of a derived class alone.
  ASSERT_NE(entityClass, nullptr);
  int32_t erased = 0;
  for (const KvDbObjectId& id : drawing->objectIds()) {
    KvDbObject* object = nullptr;
    if (kvdbOpenObject(object, id, Kv::kForWrite) != Kv::eOk) continue;
    if (object->isA() == entityClass && object->erase() == Kv::eOk) ++erased;
    object->close();
  }
  // Without this check a loop that erased nothing would pass unseen until the class list came out
  // unchanged. The drawing holds one such entity; the module's KvTestObject stays, and so its
  // class must stay in the list.
  ASSERT_GT(erased, 0);
  ASSERT_EQ(drawing->saveAs(PathOf(dir_, "b.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  const std::vector<std::string> left = {"ForeignThing", "KvDbGridSurface", "KvTestObject"};
  EXPECT_EQ(ListedClasses(ReadText(dir_.path() / "b.dxf")), left);
  // Through a KVXD file the same.
  ASSERT_EQ(drawing->saveAs(PathOf(dir_, "b.kvxd"), KvDbSaveFormat::kKvxd), Kv::eOk);
  auto back = Read("b.kvxd");
  ASSERT_EQ(back->saveAs(PathOf(dir_, "c.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  EXPECT_EQ(ListedClasses(ReadText(dir_.path() / "c.dxf")), left);
}

// A fit-point spline's end tangents are its DXF groups 12 and 13 and go
// through DXF and KVXD files, so it is the same curve when read back.
TEST_F(DrawingFileTest, AFitSplinesTangentsGoThroughBothFiles) {
  {
    // The drawing lives inside this block, so everything checked afterwards comes from the files.
    // The start tangent has length 2 and the end tangent a length other than 1 on purpose: a
    // writer that normalised them would give other numbers.
    KvDbDatabase drawing;
    auto* spline = new KvDbSpline();
    ASSERT_EQ(spline->setFitData({{0, 0, 0}, {10, 5, 0}, {20, 0, 0}}, 3, {0, 2, 0}, {1, -1, 0}), Kv::eOk);
    AddEntity(drawing, spline);
    ASSERT_EQ(drawing.saveAs(PathOf(dir_, "spline.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  }
  const std::string text = ReadText(dir_.path() / "spline.dxf");
  // The start tangent (0, 2, 0) is expected as groups 12, 22, 32 and the end tangent (1, -1, 0) as
  // 13, 23 and so on, right after one another and with their lengths kept. The text begins at a
  // code line and ends with a whole value line, so longer numbers do not match by accident.
  EXPECT_NE(text.find(" 12\r\n0\r\n 22\r\n2\r\n 32\r\n0\r\n 13\r\n1\r\n 23\r\n-1\r\n"), std::string::npos);
  auto viaDxf = Read("spline.dxf");
  // The KVXD file is made from the drawing that came out of the DXF file, so viaKvxd has been
  // through both formats, and a tangent lost on either way shows up in the loop.
  ASSERT_EQ(viaDxf->saveAs(PathOf(dir_, "spline.kvxd"), KvDbSaveFormat::kKvxd), Kv::eOk);
  auto viaKvxd = Read("spline.kvxd");
  for (KvDbDatabase* drawing : {viaDxf.get(), viaKvxd.get()}) {
    KvDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(kvdbOpenObject(model, drawing->modelSpaceId(), Kv::kForRead), Kv::eOk);
    const std::vector<KvDbObjectId> ids = model->entityIds();
    model->close();
    ASSERT_EQ(ids.size(), 1u);
    KvDbSpline* spline = nullptr;
    ASSERT_EQ(kvdbOpenObject(spline, ids[0], Kv::kForRead), Kv::eOk);
    EXPECT_EQ(spline->startFitTangent(), (KvGeVector3d{0, 2, 0}));
    EXPECT_EQ(spline->endFitTangent(), (KvGeVector3d{1, -1, 0}));
    // Leaving straight up, as the tangent says.
    KvGePoint3d near;
    // The curve starts at the origin, so x / y of a point just after the start is its direction
    // there. For the start tangent (0, 2, 0) that quotient is close to 0; a curve that set out
    // with a real sideways part would give a value far above the tolerance of 1e-5.
    ASSERT_EQ(spline->getPointAtParam(1e-6, near), Kv::eOk);
    EXPECT_NEAR(near.x / near.y, 0, 1e-5);
    spline->close();
  }
  ASSERT_EQ(viaKvxd->saveAs(PathOf(dir_, "again.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  EXPECT_NE(ReadText(dir_.path() / "again.dxf").find(" 12\r\n0\r\n 22\r\n2\r\n"), std::string::npos);
}

TEST_F(DrawingFileTest, ADemandLoadEntryForProxyDetectionLoadsTheModule) {
  MakeDrawing();
  // MakeDrawing needed the module for its command; from this point the module must be absent, so
  // that its presence after a read proves that the read itself loaded it.
  UnloadKvtest();
  // The application's own entry and its object enabler's ("KVTEST_App_DBX"):
  // -1 for no entry; a loader "missing" names a module that is not there.
  struct Case {
    const char* name;
    // The reasons are bits that are later cast to uint32_t. The wider signed type leaves -1 free
    // to mean that no entry is written, distinct from each value an entry can hold. In the table,
    // bit 1 is the one whose presence in an entry with a loadable module decides the outcome.
    int64_t appReasons;
    const char* appLoader;
    int64_t enablerReasons;
    bool loads;
  } cases[] = {
      {"no entry", -1, "", -1, false},
      {"other reasons", 2 | 4 | 8, "kvtest.dbx", -1, false},
      {"proxy detection", 1, "kvtest.dbx", -1, true},
      {"the object enabler's entry alone", -1, "", 1, true},
      {"an extension's entry without the proxy bit, the enabler's with it", 2 | 8, "missing.krx", 1, true},
      {"the application's module missing, the enabler's loads", 1 | 2 | 8, "missing.krx", 1, true},
      {"the object enabler's entry without the proxy bit", 2 | 8, "missing.krx", 2 | 8, false},
  };
  for (const Case& c : cases) {
    // Each case starts with no entries and nothing remembered about earlier demand loads.
    // Otherwise an entry from the case before, or its finished or failed load, could decide the
    // result of this one.
    platform::RegistryClear();
    kovex::ForgetDemandLoads();
    if (c.appReasons >= 0)
      kovex::WriteDemandLoadEntry(u"KVTEST_App", U16((BinFolder() / c.appLoader).string()),
                                  static_cast<uint32_t>(c.appReasons), u"kvtest");
    if (c.enablerReasons >= 0)
      kovex::WriteDemandLoadEntry(u"KVTEST_App_DBX", U16((BinFolder() / "kvtest.dbx").string()),
                                  static_cast<uint32_t>(c.enablerReasons), u"kvtest");
    kovex::ClearTranscript();
    auto drawing = Read("a.dxf");
    EXPECT_EQ(kvrxDynamicLinker()->getModuleHandle(u"kvtest.dbx") != nullptr, c.loads) << c.name;
    int32_t custom = 0, proxies = 0;
    for (const auto& [handle, entry] : Summary(*drawing)) {
      // Each comparison gives true or false, which is added as 1 or 0, so the two sums count the
      // module's own objects and the proxies of either kind.
      custom += entry.className == u"KvTestEntity" || entry.className == u"KvTestObject";
      proxies += entry.className == u"KvDbProxyEntity" || entry.className == u"KvDbProxyObject";
    }
    // The drawing holds one KvTestEntity, one KvTestObject and the foreign proxy. With the module
    // loaded that makes 2 custom objects and 1 proxy; without it the two become proxies as well,
    // giving 0 and 3.
    EXPECT_EQ(custom, c.loads ? 2 : 0) << c.name;
    EXPECT_EQ(proxies, c.loads ? 1 : 3) << c.name;
    if (!c.loads) {
      EXPECT_NE(kovex::Transcript().find(u"of class KvTestEntity has no module; it is kept as a proxy"), std::u16string::npos);
      // The proxies are saved back as they came.
      ASSERT_EQ(drawing->saveAs(PathOf(dir_, "proxies.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
    }
    // The drawing may hold objects whose classes belong to the module, so it is destroyed before
    // the module is unloaded. The unload also makes the next case begin without it.
    drawing.reset();
    UnloadKvtest();
  }
  // proxies.dxf is overwritten by each case that does not load the module, the last case being one
  // of them. Its text must equal that of a save made with the module present, which shows that
  // keeping the objects as proxies changes nothing in the file.
  ASSERT_TRUE(LoadKvtest());
  auto known = Read("a.dxf");
  ASSERT_EQ(known->saveAs(PathOf(dir_, "known.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  EXPECT_EQ(ReadText(dir_.path() / "proxies.dxf"), ReadText(dir_.path() / "known.dxf"));
}

TEST_F(DrawingFileTest, ObjectsTheirClassesCannotReadStayProxiesWithTheirData) {
  MakeDrawing();
  const std::string text = ReadText(dir_.path() / "a.dxf");
  struct Case {
    const char* name;
    // Each case swaps the first occurrence of one piece of a.dxf for another. The pieces hold
    // whole lines with their ends, so that, for example, the value 42 is not matched inside 420.
    // The same replacement is later looked for in the saved file.
    std::string from, to;
  } cases[] = {
      {"reader answers 301", " 90\r\n42\r\n", " 90\r\n-301\r\n"},
      {"subclass marker missing (52)", "100\r\nKvTestEntity\r\n", "100\r\nKvTestEntityX\r\n"},
  };
  for (const Case& c : cases) {
    std::string broken = text;
    const size_t at = broken.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.name;
    broken.replace(at, c.from.size(), c.to);
    WriteText(dir_.path() / "broken.dxf", broken);
    kovex::ClearTranscript();
    auto drawing = Read("broken.dxf");
    EXPECT_NE(kovex::Transcript().find(u"of class KvTestEntity cannot be read; it is kept as a proxy"),
              std::u16string::npos)
        << c.name;
    ASSERT_EQ(drawing->saveAs(PathOf(dir_, "again.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
    const std::string again = ReadText(dir_.path() / "again.dxf");
    // The altered piece must come out as it went in: the proxy keeps the data its class turned
    // down instead of dropping or mending it. The check of again2.dxf below asks the same after a
    // trip through KVXD, this time for the whole file.
    EXPECT_NE(again.find(c.to), std::string::npos) << c.name;
    // Through KVXD too.
    ASSERT_EQ(drawing->saveAs(PathOf(dir_, "again.kvxd"), KvDbSaveFormat::kKvxd), Kv::eOk);
    auto back = Read("again.kvxd");
    ASSERT_EQ(back->saveAs(PathOf(dir_, "again2.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
    EXPECT_EQ(ReadText(dir_.path() / "again2.dxf"), again) << c.name;
  }
}

TEST_F(DrawingFileTest, ForeignHandlesThatRepeatOrLackGetNewOnesAndAbsentReferencesAreNull) {
  const std::string line =
      "  0\r\nLINE\r\n  5\r\nA0\r\n330\r\n1F\r\n100\r\nAcDbEntity\r\n  8\r\nWalls\r\n100\r\nAcDbLine\r\n"
      " 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n 11\r\n1\r\n 21\r\n0\r\n 31\r\n0\r\n";
  const std::string again =
      "  0\r\nCIRCLE\r\n  5\r\nA0\r\n102\r\n{ACAD_REACTORS\r\n330\r\nDEAD\r\n102\r\n}\r\n100\r\nAcDbEntity\r\n"
      "  8\r\n0\r\n100\r\nAcDbCircle\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n 40\r\n3\r\n";
  const std::string unnamed =
      "  0\r\nPOINT\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbPoint\r\n 10\r\n4\r\n 20\r\n5\r\n 30\r\n6\r\n";
  // Three entities come in this order: a line with handle A0 on a layer the file does not list, a
  // circle that repeats A0 and names DEAD as a reactor, and a point without a handle. All three
  // must arrive in model space, the line included, though it names 1F as its owner.
  WriteText(dir_.path() / "foreign.dxf", DxfWithEntities(line + again + unnamed));
  kovex::ClearTranscript();
  auto drawing = Read("foreign.dxf");
  const std::u16string transcript = kovex::Transcript();
  EXPECT_NE(transcript.find(u"repeats handle A0"), std::u16string::npos) << platform::Utf16ToUtf8(transcript);
  EXPECT_NE(transcript.find(u"has no handle"), std::u16string::npos);
  KvDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(kvdbOpenObject(model, drawing->modelSpaceId(), Kv::kForRead), Kv::eOk);
  const std::vector<KvDbObjectId> ids = model->entityIds();
  model->close();
  ASSERT_EQ(ids.size(), 3u);
  // The ids come in the order of the file, so the first entity with handle A0 keeps it, and the
  // circle that repeats it is the one that gets a new handle.
  EXPECT_EQ(ids[0].handle, 0xA0u);
  // The new handles lie above every handle of the file.
  EXPECT_GT(ids[1].handle, 0xA0u);
  EXPECT_GT(ids[2].handle, 0xA0u);
  EXPECT_NE(ids[1].handle, ids[2].handle);
  KvDbCircle* circle = nullptr;
  ASSERT_EQ(kvdbOpenObject(circle, ids[1], Kv::kForRead), Kv::eOk);
  EXPECT_TRUE(circle->getPersistentReactors().empty());  // DEAD names no object
  EXPECT_EQ(circle->radius(), 3);
  circle->close();
  // A layer the file does not list is made.
  KvDbLayerTable* layers = nullptr;
  ASSERT_EQ(drawing->getLayerTable(layers, Kv::kForRead), Kv::eOk);
  EXPECT_TRUE(layers->has(u"Walls"));
  layers->close();
  // The next handle to be given out must already lie beyond those assigned during the read, or an
  // object added later would get a handle that is in use.
  EXPECT_GT(drawing->handseed().value, ids[2].handle);
}

// A reference names an object only when a record of the file holds its
// handle, whether the file's handles lie close together or far apart: one
// below, between or beyond them is null.
TEST_F(DrawingFileTest, AReferenceNamesAnObjectOnlyWhenTheFileHoldsItsHandle) {
  auto lineAt = [](const std::string& handle) {
    return "  0\r\nLINE\r\n  5\r\n" + handle + "\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbLine\r\n"
           " 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n 11\r\n1\r\n 21\r\n0\r\n 31\r\n0\r\n";
  };
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string circle;
    // Handles the circle's reactor group lists, some of them held by records of the file and some
    // not. In the first case A1 and A4 exist; 9F lies below the file's handles, A3 and A5 between
    // them, and 1A0 beyond them, with the same low byte as A0. What stays is A1 and A4, in that
    // order.
    std::vector<std::string> named;     // by the circle's reactors
    std::vector<uint64_t> referenced;  // what the reactors name once read
  } cases[] = {
      {"close together", {"A0", "A1", "A2", "A4"}, "A8", {"A1", "A3", "9F", "A5", "1A0", "A4"}, {0xA1, 0xA4}},
      {"far apart", {"A0", "A1", "5000", "9000"}, "C000", {"A1", "A3", "9F", "9001", "5000", "4FFF"}, {0xA1, 0x5000}},
  };
  for (const Case& c : cases) {
    std::string entities;
    for (const std::string& handle : c.lines) entities += lineAt(handle);
    entities += "  0\r\nCIRCLE\r\n  5\r\n" + c.circle + "\r\n102\r\n{ACAD_REACTORS\r\n";
    for (const std::string& handle : c.named) entities += "330\r\n" + handle + "\r\n";
    entities += "102\r\n}\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbCircle\r\n 10\r\n0\r\n 20\r\n0\r\n"
                " 30\r\n0\r\n 40\r\n3\r\n";
    WriteText(dir_.path() / "references.dxf", DxfWithEntities(entities));
    auto drawing = Read("references.dxf");
    KvDbCircle* circle = nullptr;
    // An id is made from the serial of the database just read and the handle, which the table
    // gives as hexadecimal text. The same handle with another drawing's serial would not name this
    // object.
    const KvDbObjectId id{drawing->serial(), std::stoull(c.circle, nullptr, 16)};
    ASSERT_EQ(kvdbOpenObject(circle, id, Kv::kForRead), Kv::eOk) << c.name;
    std::vector<uint64_t> referenced;
    // Null references do not appear in the list at all, so the expected vector holds just the
    // handles that were found, and the comparison also checks their order.
    for (const KvDbObjectId& id : circle->getPersistentReactors()) referenced.push_back(id.handle);
    circle->close();
    EXPECT_EQ(referenced, c.referenced) << c.name;
  }
}

// An entity that names no owner belongs to model space, unless its group 67
// puts it into paper space.
TEST_F(DrawingFileTest, EntitiesWithoutAnOwnerGoToPaperSpaceByGroup67) {
  // Makes a point without an owner. A null space leaves group 67 out altogether, which is a
  // different case from a group 67 of 0; both must lead to model space.
  auto point = [](const char* handle, const char* space) {
    std::string groups = std::string("  0\r\nPOINT\r\n  5\r\n") + handle + "\r\n100\r\nAcDbEntity\r\n";
    if (space) groups += std::string(" 67\r\n") + space + "\r\n";
    return groups + "  8\r\n0\r\n100\r\nAcDbPoint\r\n 10\r\n1\r\n 20\r\n2\r\n 30\r\n0\r\n";
  };
  WriteText(dir_.path() / "spaces.dxf", DxfWithEntities(point("B1", "1") + point("B2", "0") + point("B3", nullptr)));
  auto drawing = Read("spaces.dxf");
  auto entitiesOf = [&](const KvDbObjectId& space) {
    KvDbBlockTableRecord* block = nullptr;
    EXPECT_EQ(kvdbOpenObject(block, space, Kv::kForRead), Kv::eOk);
    std::vector<uint64_t> handles;
    // The lambda returns a value and so can use just EXPECT, which does not stop it. If the block
    // did not open, the empty list returned here makes the comparison below fail instead of
    // following a null pointer.
    if (!block) return handles;
    for (const KvDbObjectId& id : block->entityIds()) handles.push_back(id.handle);
    block->close();
    return handles;
  };
  EXPECT_EQ(entitiesOf(drawing->paperSpaceId()), std::vector<uint64_t>{0xB1});
  EXPECT_EQ(entitiesOf(drawing->modelSpaceId()), (std::vector<uint64_t>{0xB2, 0xB3}));
}

// A hatch's polyline loop holds a bulge (group 42) after each vertex only
// when its has-bulge flag (group 72) is set: without the flag the loop's
// edges are straight, and a 42 that follows its vertices is no bulge of the
// last one.
TEST_F(DrawingFileTest, AHatchLoopsVerticesCarryBulgesOnlyWhenItsFlagSaysSo) {
  struct Case {
    const char* name;
    std::string vertices;
    std::vector<double> bulges;
  };
  // Both cases have the same three vertices. In the first, each is followed by its own 42; in the
  // second there is no group 72, and a single 42 of 0.5 follows the last vertex. A reader that
  // took it regardless would answer {0, 0, 0.5}. The expected {0, 0, 0} also says that a loop
  // without the flag still has one bulge for each vertex.
  const Case cases[] = {
      {"flag set: a bulge after each vertex",
       " 72\r\n1\r\n 73\r\n1\r\n 93\r\n3\r\n 10\r\n0\r\n 20\r\n0\r\n 42\r\n0.5\r\n"
       " 10\r\n4\r\n 20\r\n0\r\n 42\r\n0\r\n 10\r\n4\r\n 20\r\n3\r\n 42\r\n-0.25\r\n",
       {0.5, 0, -0.25}},
      {"no flag: a 42 after the vertices is no bulge",
       " 73\r\n1\r\n 93\r\n3\r\n 10\r\n0\r\n 20\r\n0\r\n 10\r\n4\r\n 20\r\n0\r\n"
       " 10\r\n4\r\n 20\r\n3\r\n 42\r\n0.5\r\n",
       {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string hatch =
        "  0\r\nHATCH\r\n  5\r\nC1\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbHatch\r\n 10\r\n0\r\n"
        " 20\r\n0\r\n 30\r\n0\r\n210\r\n0\r\n220\r\n0\r\n230\r\n1\r\n  2\r\nSOLID\r\n 70\r\n1\r\n 71\r\n0\r\n"
        " 91\r\n1\r\n 92\r\n2\r\n" +
        c.vertices + " 97\r\n0\r\n 75\r\n0\r\n 76\r\n1\r\n 98\r\n0\r\n";
    WriteText(dir_.path() / "hatch.dxf", DxfWithEntities(hatch));
    auto drawing = Read("hatch.dxf");
    KvDbHatch* read = nullptr;
    ASSERT_EQ(kvdbOpenObject(read, KvDbObjectId{drawing->serial(), 0xC1}, Kv::kForRead), Kv::eOk);
    ASSERT_EQ(read->numLoops(), 1);
    const KvDbHatch::Loop& loop = read->loops()[0];
    const std::vector<KvGePoint2d> corners = {{0, 0}, {4, 0}, {4, 3}};
    ASSERT_EQ(loop.vertices.size(), corners.size());
    // The coordinates, and the bulges 0.5 and -0.25 as well, are exact in binary, so plain
    // equality can be asked for.
    for (size_t i = 0; i < corners.size(); ++i) {
      EXPECT_EQ(loop.vertices[i].x, corners[i].x) << i;
      EXPECT_EQ(loop.vertices[i].y, corners[i].y) << i;
    }
    EXPECT_EQ(loop.bulges, c.bulges);
    EXPECT_TRUE(loop.closed);
    read->close();
  }
}

// A viewport record's view direction is filed under 16, 26, 36 and its
// target under 17, 27, 37: a file that gives them so reads as it says, and a
// save writes them there again.
TEST_F(DrawingFileTest, TheActiveViewportsDirectionAndTargetUseTheirOwnGroups) {
  // The file has a TABLES section and nothing else, and its record has no handle. The target's
  // three numbers differ from each other and from the direction's, so a mix-up of groups 16 to 36
  // with 17 to 37 would change the result.
  const std::string vport =
      "  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\nTABLE\r\n  2\r\nVPORT\r\n 70\r\n1\r\n"
      "  0\r\nVPORT\r\n  2\r\n*ACTIVE\r\n 70\r\n0\r\n 12\r\n3\r\n 22\r\n4\r\n"
      " 16\r\n1\r\n 26\r\n-1\r\n 36\r\n1\r\n 17\r\n5\r\n 27\r\n6\r\n 37\r\n7\r\n 40\r\n10\r\n 41\r\n1.5\r\n"
      "  0\r\nENDTAB\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  WriteText(dir_.path() / "vport.dxf", vport);
  auto drawing = Read("vport.dxf");
  // Returns its results through pointers because it uses ASSERT, which needs a function that
  // returns void. When it stops early, direction and target keep their initial values and the
  // checks after the call fail. The record is spelled *ACTIVE in the file and is found as *Active.
  auto active = [](KvDbDatabase& database, KvGeVector3d* direction, KvGePoint3d* target) {
    KvDbViewportTable* table = nullptr;
    ASSERT_EQ(database.getViewportTable(table, Kv::kForRead), Kv::eOk);
    KvDbSymbolTableRecord* record = nullptr;
    ASSERT_EQ(table->getAt(u"*Active", record, Kv::kForRead), Kv::eOk);
    table->close();
    ASSERT_NE(KvDbViewportTableRecord::cast(record), nullptr);
    *direction = KvDbViewportTableRecord::cast(record)->viewDirection();
    *target = KvDbViewportTableRecord::cast(record)->target();
    record->close();
  };
  KvGeVector3d direction;
  KvGePoint3d target;
  active(*drawing, &direction, &target);
  EXPECT_EQ(direction, (KvGeVector3d{1, -1, 1}));
  EXPECT_EQ(target, (KvGePoint3d{5, 6, 7}));
  ASSERT_EQ(drawing->saveAs(PathOf(dir_, "vport-again.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  const std::string saved = ReadText(dir_.path() / "vport-again.dxf");
  EXPECT_NE(saved.find(" 16\r\n1\r\n 26\r\n-1\r\n 36\r\n1\r\n 17\r\n5\r\n 27\r\n6\r\n 37\r\n7\r\n"), std::string::npos);
}

// An associative hatch names the entities its loops follow by soft
// references (as their DXF group 330 says). The file was saved by the host
// from a DXF drawing of a line (handle B0) and a solid hatch (C1), both on
// layer 0, whose one loop (0,0) (4,0) (4,3) follows the line; drawings
// saved so must keep reading with the hatch's source.
TEST_F(DrawingFileTest, AKvxdDrawingKeepsTheSourceOfAnAssociativeHatchsLoop) {
  KvDbDatabase drawing(false);
  ASSERT_EQ(drawing.readDwgFile(U16(KOVEX_TEST_DATA "/associative-hatch.kvxd")), Kv::eOk)
      << platform::Utf16ToUtf8(drawing.lastFileError());
  KvDbHatch* hatch = nullptr;
  ASSERT_EQ(kvdbOpenObject(hatch, KvDbObjectId{drawing.serial(), 0xC1}, Kv::kForRead), Kv::eOk);
  EXPECT_TRUE(hatch->associative());
  ASSERT_EQ(hatch->numLoops(), 1);
  // The source is compared as a whole id, serial included: the reference must have been resolved
  // to the line within this database and not just have kept the number B0.
  EXPECT_EQ(hatch->loops()[0].sources, (std::vector<KvDbObjectId>{KvDbObjectId{drawing.serial(), 0xB0}}));
  EXPECT_EQ(hatch->loops()[0].vertices.size(), 3u);
  hatch->close();
}

TEST_F(DrawingFileTest, TextsOutsideAsciiRoundTripExactly) {
  // Each text is a hard case of its own: characters inside and outside code page 1252, one that
  // takes two UTF-16 units, a control character, a lone backslash, and spaces at both ends. The
  // third looks like an escape already and must come back as typed, not as "aAb".
  const std::u16string texts[] = {u"Stra\u00DFe \u00B0 \u20AC", u"\u4E2D\U0001F600", u"a\\U+0041b", u"tab\there",
                                  u"\\", u" leading and trailing "};
  KvDbDatabase database;
  std::vector<KvDbObjectId> ids;
  KvDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(kvdbOpenObject(model, database.modelSpaceId(), Kv::kForWrite), Kv::eOk);
  for (const std::u16string& text : texts) {
    auto* entity = new KvDbText();
    entity->setTextString(text);
    entity->setHeight(1);
    KvDbObjectId id;
    model->appendKvDbEntity(id, entity);
    entity->close();
    ids.push_back(id);
  }
  model->close();
  ASSERT_EQ(database.saveAs(PathOf(dir_, "texts.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  const std::string file = ReadText(dir_.path() / "texts.dxf");
  // char may be signed, and then a byte such as 0xC3 would be negative and pass as smaller than
  // 0x80. The cast to uint8_t makes the comparison see its real value.
  for (char c : file) EXPECT_LT(static_cast<uint8_t>(c), 0x80) << "a byte outside ASCII";
  EXPECT_NE(file.find("Stra\\U+00DFe"), std::string::npos);
  auto back = Read("texts.dxf");
  for (size_t i = 0; i < ids.size(); ++i) {
    KvDbText* text = nullptr;
    // The ids were given out by the first database. Their handles survive the file, so each is
    // paired with the new database's serial to open the same text again.
    ASSERT_EQ(kvdbOpenObject(text, KvDbObjectId{back->serial(), ids[i].handle}, Kv::kForRead), Kv::eOk);
    EXPECT_EQ(text->textString(), texts[i]) << i;
    text->close();
  }
}

// The AC1021 and AC1024 files hold their text as UTF-8, the AC1015 file in code page 1252; all
// must read as the same string. The final "e" stands in a literal of its own because it is a
// hexadecimal digit and would otherwise be taken into the escape before it.
TEST_F(DrawingFileTest, CodePagesByVersion) {
  // "Straße" in UTF-8 and in code page 1252.
  const std::string utf8 = "Stra\xC3\x9F" "e", ansi = "Stra\xDF" "e";
  auto text = [](const std::string& value) {
    return "  0\r\nTEXT\r\n  5\r\nB0\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbText\r\n 10\r\n0\r\n 20\r\n0\r\n"
           " 30\r\n0\r\n 40\r\n1\r\n  1\r\n" + value + "\r\n100\r\nAcDbText\r\n";
  };
  // Header variables of its own may come before the version; the version
  // still counts while it is among the file's first 4096 groups.
  auto after = [](std::string file, int32_t groups) {
    std::string before;
    if (groups % 2 == 1) before = "  9\r\n$BEFOREPOINT\r\n 10\r\n0\r\n 20\r\n0\r\n";
    // A variable with group 70 is two groups, and the point variable is three, which makes odd
    // numbers possible. For 4093 the point gives 3 and the loop (4093 - 3) / 2 = 2045 variables,
    // or 4090 groups, 4093 together. For 0 nothing is put in. An odd number below 3 cannot be met.
    for (int32_t i = 0; i < (groups - 3 * (groups % 2)) / 2; ++i)
      before += "  9\r\n$BEFORE" + std::to_string(i) + "\r\n 70\r\n0\r\n";
    file.insert(file.find("  9\r\n$ACADVER"), before);
    return file;
  };
  struct Case {
    const char* version;
    std::string bytes;
    int32_t groupsBefore;  // between the section's name and the version (4093: the version is the 4096th group)
  } cases[] = {{"AC1021", utf8, 0}, {"AC1024", utf8, 0}, {"AC1015", ansi, 0}, {"AC1021", utf8, 4093}};
  for (const Case& c : cases) {
    WriteText(dir_.path() / "text.dxf", after(DxfWithEntities(text(c.bytes), c.version), c.groupsBefore));
    auto drawing = Read("text.dxf");
    KvDbText* read = nullptr;
    ASSERT_EQ(kvdbOpenObject(read, KvDbObjectId{drawing->serial(), 0xB0}, Kv::kForRead), Kv::eOk) << c.version;
    EXPECT_EQ(read->textString(), u"Stra\u00DFe") << c.version << " after " << c.groupsBefore;
    read->close();
  }
}

// Values are read whole whatever their length and whichever line ends the
// file uses, with or without an end to its last line.
TEST_F(DrawingFileTest, ValuesOfAnyLengthReadWholeWithEitherLineEnd) {
  auto text = [](const std::string& value) {
    return "  0\r\nTEXT\r\n  5\r\nB0\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbText\r\n 10\r\n0\r\n"
           " 20\r\n0\r\n 30\r\n0\r\n 40\r\n1\r\n  1\r\n" + value + "\r\n100\r\nAcDbText\r\n";
  };
  struct Case {
    const char* name;
    size_t length;
    bool lineFeedsOnly;
    bool lastLineEnded;
  };
  const Case cases[] = {
      {"short, CR LF", 12, false, true},
      {"short, LF, no end to the last line", 12, true, false},
      {"one below the mark, CR LF", 65534, false, true},
      {"at the mark, CR LF", 65535, false, true},
      {"at the mark, LF", 65535, true, true},
      {"beyond the mark, CR LF, no end to the last line", 65536, false, false},
      {"far beyond the mark, LF", 200001, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string value;
    // The letters run through the alphabet again and again, so a piece that was lost, doubled or
    // joined in the wrong place changes the length or the sequence. A single repeated letter would
    // hide a wrong order.
    for (size_t i = 0; i < c.length; ++i) value += static_cast<char>('a' + i % 26);
    std::string file = DxfWithEntities(text(value));
    if (c.lineFeedsOnly) std::erase(file, '\r');
    ASSERT_EQ(file.back(), '\n');
    // Cuts off the end of the last line, one byte for LF and two for CR LF, so that the file stops
    // right after EOF. The ASSERT before it makes sure that there is a line end to remove.
    if (!c.lastLineEnded) file.erase(file.size() - (c.lineFeedsOnly ? 1 : 2));
    WriteText(dir_.path() / "long.dxf", file);
    auto drawing = Read("long.dxf");
    KvDbText* read = nullptr;
    ASSERT_EQ(kvdbOpenObject(read, KvDbObjectId{drawing->serial(), 0xB0}, Kv::kForRead), Kv::eOk);
    EXPECT_EQ(read->textString(), platform::Utf8ToUtf16(value));
    read->close();
  }
}

// The file is read in blocks of 64 KiB: a line whose end (its CR, its LF, or
// both) falls on either side of a block's end is one line all the same.
TEST_F(DrawingFileTest, ALineEndAtTheEndOfABlockOfTheFileIsOneLineEnd) {
  constexpr size_t kBlock = size_t{1} << 16;
  for (const bool lineFeedsOnly : {false, true}) {
    std::string before = DxfWithEntities("  0\r\nTEXT\r\n  5\r\nB0\r\n100\r\nAcDbEntity\r\n  8\r\n0\r\n100\r\nAcDbText\r\n"
                                         " 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n 40\r\n1\r\n  1\r\n@\r\n100\r\nAcDbText\r\n");
    if (lineFeedsOnly) std::erase(before, '\r');
    // The @ stands for the text's value. Searching for it together with the line feed before it
    // finds it with either line end, and the 1 added skips that line feed, so at is the offset at
    // which the value begins.
    const size_t at = before.find("\n@") + 1;
    ASSERT_LT(at, kBlock);
    // endAt is the offset of the first byte after the value. With CR LF, kBlock - 2 puts both
    // bytes at the end of the first block, kBlock - 1 parts them, CR in the first and LF in the
    // second, and kBlock puts both into the second. With kBlock + 1 the last byte of the value
    // itself lies in the second block.
    for (const size_t endAt : {kBlock - 2, kBlock - 1, kBlock, kBlock + 1}) {
      const std::string value(endAt - at, 'v');
      const std::string file = before.substr(0, at) + value + before.substr(at + 1);
      WriteText(dir_.path() / "block.dxf", file);
      auto drawing = Read("block.dxf");
      KvDbText* read = nullptr;
      ASSERT_EQ(kvdbOpenObject(read, KvDbObjectId{drawing->serial(), 0xB0}, Kv::kForRead), Kv::eOk);
      EXPECT_EQ(read->textString(), platform::Utf8ToUtf16(value)) << endAt << (lineFeedsOnly ? " LF" : " CR LF");
      read->close();
    }
  }
}

TEST_F(DrawingFileTest, BadFilesFailCleanlyWithWhereAndLeaveNothing) {
  MakeDrawing();
  auto drawing = Read("a.dxf");
  ASSERT_EQ(drawing->saveAs(PathOf(dir_, "b.kvxd"), KvDbSaveFormat::kKvxd), Kv::eOk);
  drawing.reset();
  const std::string dxf = ReadText(dir_.path() / "a.dxf");
  const std::vector<uint8_t> kvxd = ReadBytes(dir_.path() / "b.kvxd");

  // Works on its own copy of the text and changes the first occurrence. If the piece is not found,
  // the EXPECT names it and the text is returned unchanged, so a change in what the writer puts
  // out is noticed here.
  auto patched = [](std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  };
  // Cases made by cutting rely on how a.dxf ends: the last five bytes are EOF with its CR and LF,
  // so removing them leaves a group code without its value. 2147483648 is 2^31, one more than a
  // signed 32-bit number holds.
  struct Case {
    const char* name;
    std::string dxf;
    const char* where;
  } dxfCases[] = {
      {"cut in a section", dxf.substr(0, dxf.size() / 2), "line "},
      {"cut before its end marker", dxf.substr(0, dxf.rfind("  0\r\nEOF")), "line "},
      {"a value line missing", dxf.substr(0, dxf.size() - 5), "line "},
      {"a count of 2^31", patched(dxf, " 90\r\n3\r\n", " 90\r\n2147483648\r\n"), "line "},
      {"a broken group code", patched(dxf, "100\r\nAcDbLine", "1x0\r\nAcDbLine"), "line "},
      {"a group code beyond 16 bits", patched(dxf, "100\r\nAcDbLine", "99999\r\nAcDbLine"), "line "},
      {"a number that is not one", patched(dxf, " 40\r\n2\r\n", " 40\r\n2x\r\n"), "line "},
      {"a handle that is not one", patched(dxf, "330\r\n0\r\n100\r\nAcDbSymbolTable", "330\r\nXYZ\r\n100\r\nAcDbSymbolTable"), "line "},
      // Nothing to read is no drawing: opened as an empty one and saved, it
      // would replace a drawing with nothing.
      {"empty", "", "line 1: the file is empty: it is not a drawing"},
      {"a comment alone", "999\r\nwritten by hand\r\n", "line 1: the file holds no group: it is not a drawing"},
  };
  for (const Case& c : dxfCases) {
    WriteText(dir_.path() / "bad.dxf", c.dxf);
    KvDbDatabase database(false);
    EXPECT_NE(database.readDwgFile(PathOf(dir_, "bad.dxf")), Kv::eOk) << c.name;
    const std::string why = platform::Utf16ToUtf8(database.lastFileError());
    EXPECT_NE(why.find("bad.dxf: " + std::string(c.where)), std::string::npos) << c.name << ": " << why;
    // A refused file must not leave a half-filled drawing: whatever was read before the fault has
    // to be gone from the database again.
    EXPECT_TRUE(database.objectIds(true).empty()) << c.name;
  }

  // Writes over bytes of a copy without changing its size, so each other offset worked out below
  // stays valid, and the fault lies in the one field that was changed.
  auto bytes = [&](size_t at, std::vector<uint8_t> value) {
    std::vector<uint8_t> copy = kvxd;
    std::copy(value.begin(), value.end(), copy.begin() + static_cast<ptrdiff_t>(at));
    return copy;
  };
  // Where the object count lies: after the header and class tapes.
  auto lengthAt = [&](size_t at) {
    // Reads a 32-bit length stored with its lowest byte first. The top byte is widened before the
    // shift because a uint8_t is otherwise shifted as an int, where a value of 0x80 or more would
    // reach the sign bit.
    return static_cast<size_t>(kvxd[at]) | kvxd[at + 1] << 8 | kvxd[at + 2] << 16 | static_cast<size_t>(kvxd[at + 3]) << 24;
  };
  // The header's length lies at offset 12 and its tape begins at 16; the class tape has its own
  // four-byte length in front, and the object count follows. With a header of 100 bytes and
  // classes of 50, classes would be 116, count 116 + 4 + 50 = 170 and firstRecord 174.
  const size_t classes = 16 + lengthAt(12);
  const size_t count = classes + 4 + lengthAt(classes);
  const size_t firstRecord = count + 4;
  // The header's roots lie one after another, each a tag byte and a handle:
  // the root after the one that names `before` is made to name `now`.
  uint64_t vports = 0, layers = 0, named = 0;
  {
    // The sound file is read once to learn the handles of the roots; they are then searched for as
    // bytes in the header.
    KvDbDatabase read(false);
    EXPECT_EQ(read.readDwgFile(PathOf(dir_, "b.kvxd")), Kv::eOk);
    vports = read.viewportTableId().handle;
    layers = read.layerTableId().handle;
    named = read.namedObjectsDictionaryId().handle;
  }
  // Finds the eight bytes of `before`, lowest first, in the header tape and writes `now` over the
  // handle of the root that follows. That handle begins nine bytes further on: eight for the
  // handle found and one for the next root's tag. A match at offset 20 gives next = 29. Searching
  // for vports therefore changes the view table's root, and searching for named changes model
  // space's.
  auto rooted = [&](uint64_t before, uint64_t now) {
    uint8_t handle[8];
    for (int32_t i = 0; i < 8; ++i) handle[i] = static_cast<uint8_t>(before >> (8 * i));
    const auto header = kvxd.begin() + 16, end = kvxd.begin() + static_cast<ptrdiff_t>(classes);
    const auto at = std::search(header, end, handle, handle + 8);
    std::vector<uint8_t> copy = kvxd;
    EXPECT_LT(at + 18, end);
    const size_t next = static_cast<size_t>(at - kvxd.begin()) + 9;
    for (int32_t i = 0; i < 8; ++i) copy[next + static_cast<size_t>(i)] = static_cast<uint8_t>(now >> (8 * i));
    return copy;
  };
  // The patched numbers are stored lowest byte first: {0, 0, 0, 0x80} is 2^31, and {0xF0, 0xFF,
  // 0xFF, 0x7F} is 0x7FFFFFF0, still positive as a signed 32-bit number but far more than the file
  // can hold. The reader has to weigh such counts and lengths against the bytes that are left.
  struct ByteCase {
    const char* name;
    std::vector<uint8_t> file;
    const char* why;
  } kvxdCases[] = {
      {"cut", std::vector<uint8_t>(kvxd.begin(), kvxd.begin() + static_cast<ptrdiff_t>(kvxd.size() / 2)), "byte offset"},
      {"a newer format", bytes(8, {4, 0, 0, 0}), "newer than this host reads"},
      {"an object count of 2^31", bytes(count, {0, 0, 0, 0x80}), "byte offset"},
      {"a class index beyond the table", bytes(firstRecord, {0xFF, 0xFF, 0, 0}), "byte offset"},
      {"a reactor count past the end", bytes(firstRecord + 20, {0xF0, 0xFF, 0xFF, 0x7F}), "byte offset"},
      {"a data length past the end", bytes(firstRecord + 25, {0xF0, 0xFF, 0xFF, 0x7F}), "byte offset"},
      {"a header length past the end", bytes(12, {0xFF, 0xFF, 0xFF, 0xFF}), "byte offset"},
      // It would read, and save the viewport table twice in a file that does not reopen.
      {"the view table's root naming the viewport table", rooted(vports, vports), "a header root that names"},
      {"model space's root naming the layer table", rooted(named, layers), "a header root that names"},
  };
  for (const ByteCase& c : kvxdCases) {
    WriteBytes(dir_.path() / "bad.kvxd", c.file);
    KvDbDatabase database(false);
    EXPECT_NE(database.readDwgFile(PathOf(dir_, "bad.kvxd")), Kv::eOk) << c.name;
    const std::string why = platform::Utf16ToUtf8(database.lastFileError());
    EXPECT_NE(why.find("bad.kvxd: "), std::string::npos) << c.name << ": " << why;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
    EXPECT_TRUE(database.objectIds(true).empty()) << c.name;
  }

  KvDbDatabase database(false);
  EXPECT_EQ(database.readDwgFile(PathOf(dir_, "missing.dxf")), Kv::eFileAccessError);
  // A default-constructed database already has objects such as its model space. Reading into it
  // must be refused with a status of its own, even though a.dxf itself is a good file.
  KvDbDatabase full;
  EXPECT_EQ(full.readDwgFile(PathOf(dir_, "a.dxf")), Kv::eInvalidInput);  // only into an empty database
}

TEST_F(DrawingFileTest, AFailedSaveKeepsWhatWasThere) {
  KvDbDatabase database;
  // A folder under the wanted name makes the save fail at the point where the file would take its
  // place. The folder must still be there afterwards.
  std::filesystem::create_directory(dir_.path() / "taken.dxf");
  EXPECT_EQ(database.saveAs(PathOf(dir_, "taken.dxf"), KvDbSaveFormat::kDxf), Kv::eFileAccessError);
  EXPECT_NE(database.lastFileError().find(u"taken.dxf"), std::u16string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "taken.dxf"));
  EXPECT_EQ(database.saveAs(PathOf(dir_, "no/such/folder/x.dxf"), KvDbSaveFormat::kDxf), Kv::eFileAccessError);
  // No temporary file is left behind.
  int32_t files = 0;
  // The folder taken.dxf is not a regular file and adds 0, so a count above 0 would mean that a
  // failed save left something behind.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 0);
  // A save that succeeds names the drawing, as the first test checks; one that fails must leave
  // the name as it was, which is empty for a drawing not yet saved.
  EXPECT_TRUE(database.fileName().empty());
}

TEST_F(DrawingFileTest, InsertCopiesAnotherDrawingAsABlock) {
  MakeDrawing();
  auto side = Read("a.dxf");
  KvDbDatabase target;
  KvDbObjectId block;
  // The entities of the side drawing's model space become those of a new block in target. A second
  // insert under the same name must be refused and not replace or extend the block.
  ASSERT_EQ(target.insert(block, u"IMPORTED", side.get()), Kv::eOk);
  KvDbObjectId duplicate;
  EXPECT_EQ(target.insert(duplicate, u"IMPORTED", side.get()), Kv::eDuplicateKey);
  KvDbBlockTableRecord* record = nullptr;
  ASSERT_EQ(kvdbOpenObject(record, block, Kv::kForRead), Kv::eOk);
  KvDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(kvdbOpenObject(model, side->modelSpaceId(), Kv::kForRead), Kv::eOk);
  EXPECT_EQ(record->entityIds().size(), model->entityIds().size());
  model->close();
  // Layers come along by name, and entities are on them.
  KvDbLayerTable* layers = nullptr;
  ASSERT_EQ(target.getLayerTable(layers, Kv::kForRead), Kv::eOk);
  EXPECT_TRUE(layers->has(u"Red"));
  KvDbObjectId red;
  layers->getAt(u"Red", red);
  layers->close();
  bool onRed = false;
  for (const KvDbObjectId& id : record->entityIds()) {
    KvDbEntity* entity = nullptr;
    ASSERT_EQ(kvdbOpenObject(entity, id, Kv::kForRead), Kv::eOk);
    // The owner is compared as a whole id, so the copied entities must belong to the new block of
    // target and no longer to anything in the side drawing.
    EXPECT_EQ(entity->ownerId(), block);
    onRed = onRed || entity->layerId() == red;
    entity->close();
  }
  record->close();
  EXPECT_TRUE(onRed);
  ASSERT_EQ(target.saveAs(PathOf(dir_, "target.dxf"), KvDbSaveFormat::kDxf), Kv::eOk);
  // Read checks that the file opens without error, so the result of an insert has to be a drawing
  // that can be filed and read back.
  auto again = Read("target.dxf");
  // The side drawing is destroyed while target is still alive, so what was inserted has to stand
  // without it.
  side.reset();
}

}  // namespace

// A bad file names the line of its fault, the same whichever line ends it
// uses and whether its last line ends; a fault that ends the reading of a
// section is told before what the section holds is read.
TEST_F(DrawingFileTest, BadFilesNameTheSameLineWithEitherLineEnd) {
  // The shift binds tighter than the bar, so tooLong has 2^20 + 1 = 1048577 characters and longest
  // 2^20 = 1048576. The two lie on either side of the reader's limit: the first must be refused
  // and the second must read.
  const std::string tooLong(size_t{1} << 20 | 1, 'x');
  const std::string longest(size_t{1} << 20, 'x');
  struct Case {
    const char* name;
    std::string lines;  // ended by "\n"
    const char* why;    // "" when the file reads
    bool everyEnd = true;  // false: CR LF with the last line ended only
  } cases[] = {
      {"a code that is not a number", "0\nSECTION\n2\nENTITIES\nx\nLINE\n", "line 5: a group code that is not a number of the reference's range"},
      {"a code beyond 16 bits", "0\nSECTION\n2\nENTITIES\n40000\nLINE\n", "line 5: a group code that is not a number of the reference's range"},
      {"a code without its value", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\n", "line 7: a group code without its value"},
      {"a group before any section", "5\nAB\n0\nEOF\n", "line 2: a group where a section was expected"},
      {"no section", "0\nLINE\n0\nEOF\n", "line 2: a section was expected"},
      {"a section without a name", "0\nSECTION\n0\nENDSEC\n", "line 2: a section without a name"},
      {"a section cut by the next", "0\nSECTION\n2\nHEADER\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n", "line 6: a section without its end"},
      {"a section cut by the file's end", "0\nSECTION\n2\nENTITIES\n0\nPOINT\n",
       "line 6: the file ends inside its ENTITIES section, begun at line 2"},
      {"a file cut in its second section", "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n",
       "line 14: the file ends inside its TABLES section, begun at line 8"},
      {"a picture", "\x89PNG\n\x1a\n\x00\x00\x00\x0dIHDR\n", "line 1: neither an ASCII DXF file (its first line is no group code) nor a KVXD file"},
      {"a binary DXF file", "AutoCAD Binary DXF\n\x1a\x00\x00\x00SECTION\n",
       "line 1: a binary DXF file: the host reads ASCII DXF and KVXD files"},
      {"a comment before a bad code", "999\nmade by hand\nx\nSECTION\n", "line 3: a group code that is not a number of the reference's range"},
      {"an open section before a bad number", "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\nzz\n0\nEOF\n", "line 10: a section without its end"},
      {"a bad number in a closed section", "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\nzz\n0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\nEOF\n", "line 8: a number that does not read"},
      {"an open section after a bad number", "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\nzz\n0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n", "line 8: a number that does not read"},
      {"tables without the file's end", "0\nSECTION\n2\nTABLES\n0\nENDSEC\n999\nnothing more\n", "line 6: the file ends before its end marker (EOF)"},
      {"a table without its end", "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nENDSEC\n0\nEOF\n", "line 6: a table without its end"},
      {"a block without its end", "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nPOINT\n0\nENDSEC\n0\nEOF\n", "line 6: a block without its end"},
      {"a block outside the blocks", "0\nSECTION\n2\nENTITIES\n0\nPOINT\n0\nBLOCK\n2\nB\n0\nENDSEC\n0\nEOF\n", "line 8: a BLOCK outside the BLOCKS section"},
      {"a line too long", "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\n" + tooLong + "\n0\nENDSEC\n0\nEOF\n", "line 8: a line longer than the reader takes", false},
      {"the longest line", "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\n" + longest + "\n0\nENDSEC\n0\nEOF\n", "", false},
      {"a comment and a byte-order mark", "\xEF\xBB\xBF" "999\nmade by hand\n0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1\n0\nENDSEC\n0\nEOF\n", ""},
      {"an empty line at the end", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n\n", ""},
  };
  // Each case is written in up to four ways, LF or CR LF and the last line ended or not, and must
  // give the same message each time. Cases with everyEnd false run just once, with CR LF and an
  // ended last line, as their files are over a megabyte long.
  for (const Case& c : cases) {
    for (const bool crlf : {false, true}) {
      for (const bool lastEnded : {true, false}) {
        if (!c.everyEnd && (!crlf || !lastEnded)) continue;
        std::string file;
        for (const char ch : c.lines) file += ch == '\n' && crlf ? std::string("\r\n") : std::string(1, ch);
        if (!lastEnded) file.erase(file.size() - (crlf ? 2 : 1));
        WriteText(dir_.path() / "bad.dxf", file);
        KvDbDatabase database(false);
        const Kv::ErrorStatus status = database.readDwgFile(PathOf(dir_, "bad.dxf"));
        const std::string why = platform::Utf16ToUtf8(database.lastFileError());
        const std::string expected = *c.why ? "bad.dxf: " + std::string(c.why) : "";
        const std::string where = std::string(c.name) + (crlf ? ", CR LF" : ", LF") + (lastEnded ? "" : ", last line open");
        EXPECT_EQ(status, *c.why ? Kv::eBadFileFormat : Kv::eOk) << where;
        // The message begins with the file's path, which differs with the temporary folder, so it
        // is cut at the last "bad.dxf". What remains must equal the expected text to its end, a
        // stricter check than a search. An empty message stays empty, as expected of a file that
        // reads.
        EXPECT_EQ(why.substr(why.empty() ? 0 : why.rfind("bad.dxf")), expected) << where;
        if (*c.why) {
          EXPECT_TRUE(database.objectIds(true).empty()) << where;
        }
      }
    }
  }
}

}  // namespace kovex_drawing_file_test
}  // namespace
