// Taking the system out of a drawing: its objects (their geometry kept when
// asked), the proxies left for them, its settings and applications, and the
// refusal of every later command.
#include <string>
#include <vector>

#include "ExtensionFixture.h"
#include "Paths.h"
#include "VehicleSelection.h"
#include "kovex/host.h"
#include "kovex/kvdbents.h"

using namespace extension_test;

namespace {

// Checks what SweptonPurge leaves in a drawing by comparing it before and after the call. The
// fixture builds a driven path on the road example, and a test may add a proxy; the test then
// gives the answer and calls the purge. ModelSpace and HasSettingsDictionary read the drawing
// back, while the two recorders stand in for message text and message box, so Calls() shows what
// the user was told and in which order. The purge returns 1 when done, 0 when declined and -1 when
// stopped.
int32_t RecordText(int32_t id) {
  Calls().push_back("Text " + std::to_string(id));
  return 1;
}
int32_t RecordBox(WindowHandle, int32_t id, int32_t, int32_t, const char16_t*, const char16_t*) {
  Calls().push_back("Box " + std::to_string(id));
  return 1;
}

// What model space holds: class names, proxies by their class.
std::vector<std::u16string> ModelSpace() {
  // An empty list also stands for a model space that could not be opened.
  std::vector<std::u16string> kinds;
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, kvdbWorkingDatabase()->modelSpaceId(), Kv::kForRead) != Kv::eOk) return kinds;
  for (const KvDbObjectId& id : model->entityIds()) {
    KvDbEntity* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
    // A proxy is listed by the class name it carries in its data, so a test can tell which class
    // it stands for.
    if (const KvDbProxyEntity* proxy = KvDbProxyEntity::cast(entity))
      kinds.push_back(u"proxy " + proxy->proxyData().className);
    else
      kinds.push_back(entity->isA()->name());
    // Each object is closed again because one still open for reading makes a later purge stop with
    // -1.
    entity->close();
  }
  model->close();
  return kinds;
}

// False also when the named objects dictionary itself cannot be opened.
bool HasSettingsDictionary() {
  KvDbDictionary* named = nullptr;
  if (kvdbWorkingDatabase()->getNamedObjectsDictionary(named, Kv::kForRead) != Kv::eOk) return false;
  const bool has = named->has(u"CVD_PATHORA_DATA");
  named->close();
  return has;
}

class PurgeTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    Settings->ActiveSystemSettings.ShowDialogs = 0;
  }
  void TearDown() override {
    EndUndoBlock();
    ExtensionTest::TearDown();
  }
  // The road line and a driven rigid truck.
  PathHeader* AddDrivenPath() {
    // Null as soon as the selection, the creation, the section or the '`' drive fails, so callers
    // assert on the result before going on.
    OpenExampleDrawing("road.dxf");
    VehicleSelection vehicle{};
    Answer({u"Rigid truck"});
    if (SelectVehicle(&vehicle) != 1) return nullptr;
    PathHeader* path = nullptr;
    if (CreatePathInDrawing(&path, &vehicle, 0, 0, 0) != 1) return nullptr;
    PathCommand(path, '>', 0, 3.141592653589793, 0, 0, 0, nullptr);
    PathSection* section = CreatePathSection(path, nullptr, nullptr);
    if (!section || PathCommand(path, '`', 0, 0, 30, 0, 0, section) != 1) return nullptr;
    WritePathToDrawing(path, 1);
    return path;
  }
  // A failed ASSERT in here leaves only this helper; the calling test runs on with the failure
  // recorded.
  static void AddProxy(const std::u16string& className) {
    auto* proxy = new KvDbProxyEntity();
    proxy->proxyData().className = className;
    proxy->proxyData().dxfName = className;
    proxy->proxyData().isEntity = true;
    KvDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(kvdbOpenObject(model, kvdbWorkingDatabase()->modelSpaceId(), Kv::kForWrite), Kv::eOk);
    ASSERT_EQ(model->appendKvDbEntity(proxy), Kv::eOk);
    proxy->close();
    model->close();
  }
  // Members of the fixture, so both recorders are in place before SetUp and last until after
  // TearDown.
  SlotDouble texts_{slot::DisplayCADResourceIDText, RecordText};
  SlotDouble boxes_{slot::DisplayMsgBox, RecordBox};
};

TEST_F(PurgeTest, TheSystemLeavesTheDrawingAndNoCommandRunsAfter) {
  ASSERT_NE(AddDrivenPath(), nullptr);
  AddProxy(u"PathoraJunction");
  const std::vector<std::u16string> before = ModelSpace();
  ASSERT_EQ(std::count(before.begin(), before.end(), u"swpaPathData"), 1);
  ASSERT_TRUE(HasSettingsDictionary());
  Answer({u"Yes"});
  EXPECT_EQ(SweptonPurge(), 1);
  const std::vector<std::u16string> after = ModelSpace();
  // The path and the proxy are the two that go, and the rest must be polylines: three entries
  // before leave exactly one "KvDbPolyline".
  EXPECT_EQ(after, (std::vector<std::u16string>(before.size() - 2, u"KvDbPolyline")));
  EXPECT_FALSE(HasSettingsDictionary());
  EXPECT_EQ(Settings->RecordBusy, 1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Text 636", "Text 1064", "Box 41745"}));

  // Cleared so that the next comparison sees the refused command alone. RunCommand still returns
  // true; the refusal shows as the same box the purge ended with.
  Calls().clear();
  ASSERT_TRUE(kovex::RunCommand(u"ViewZoomIn"));
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Box 41745"}));
}

TEST_F(PurgeTest, KeptGeometryStaysInModelSpace) {
  ASSERT_NE(AddDrivenPath(), nullptr);
  AddProxy(u"PathoraJunction");
  // Counts the path and the proxy too. With 3 before, one other object stays, and the last check
  // wants more than 2 after, so the path must leave at least two pieces.
  const size_t before = ModelSpace().size();
  Answer({u"Keep"});
  EXPECT_EQ(SweptonPurge(), 1);
  const std::vector<std::u16string> after = ModelSpace();
  EXPECT_EQ(std::count(after.begin(), after.end(), u"swpaPathData"), 0);
  EXPECT_EQ(std::count(after.begin(), after.end(), u"proxy PathoraJunction"), 0);
  // The path's pieces take its place; the junction's proxy leaves nothing.
  EXPECT_GT(after.size(), before - 1);
}

// Kept geometry is kept for every kind of object: a stand and a junction
// leave, in model space, the pieces they explode into, as a path does.
TEST_F(PurgeTest, StandsAndJunctionsLeaveTheirPiecesWhenTheGeometryIsKept) {
  const struct {
    const char* Drawing;
    const char16_t* ClassName;
  } cases[] = {{"stand.dxf", u"swpaAirportStand"}, {"roundabout.dxf", u"swpaJunction"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Drawing);
    OpenExampleDrawing(c.Drawing);
    // A finished purge leaves this at 1 and later commands are refused, so each case starts from
    // 0.
    Settings->RecordBusy = 0;
    // What each object of the kind explodes into, counted before the purge.
    size_t objects = 0, pieces = 0;
    KvDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(kvdbOpenObject(model, kvdbWorkingDatabase()->modelSpaceId(), Kv::kForRead), Kv::eOk);
    // The ids are copied out so that model space can be closed before its objects are opened one
    // by one.
    const std::vector<KvDbObjectId> ids = model->entityIds();
    model->close();
    for (const KvDbObjectId& id : ids) {
      KvDbEntity* entity = nullptr;
      ASSERT_EQ(kvdbOpenObject(entity, id, Kv::kForRead), Kv::eOk);
      if (entity->isA()->name() == c.ClassName) {
        std::vector<KvDbEntity*> exploded;
        entity->explode(exploded);
        ++objects;
        pieces += exploded.size();
        // The pieces were never appended to the drawing, so they are deleted here; they were
        // needed just for their number.
        for (KvDbEntity* piece : exploded) delete piece;
      }
      entity->close();
    }
    // Without an object and a piece to count, the sum at the end would hold even if the purge did
    // nothing.
    ASSERT_GE(objects, 1u);
    ASSERT_GE(pieces, 1u);
    const size_t before = ModelSpace().size();
    Answer({u"Keep"});
    EXPECT_EQ(SweptonPurge(), 1);
    const std::vector<std::u16string> after = ModelSpace();
    EXPECT_EQ(std::count(after.begin(), after.end(), c.ClassName), 0);
    // Each object goes and its pieces come: 5 entries with one object of 4 pieces become 5 - 1 + 4
    // = 8.
    EXPECT_EQ(after.size(), before - objects + pieces);
  }
  Settings->RecordBusy = 0;
}

TEST_F(PurgeTest, AnObjectThatCannotBeWrittenStopsThePurge) {
  PathHeader* path = AddDrivenPath();
  ASSERT_NE(path, nullptr);
  kv_name name;
  EntityName(reinterpret_cast<CorvaldCadEntity*>(path), name);
  KvDbObjectId id;
  ASSERT_EQ(kvdbGetObjectId(id, name), Kv::eOk);
  KvDbObject* held = nullptr;
  // Held open for reading across the purge, which then cannot open the path for writing.
  ASSERT_EQ(kvdbOpenObject(held, id, Kv::kForRead), Kv::eOk);
  Answer({u"Yes"});
  EXPECT_EQ(SweptonPurge(), -1);
  held->close();
  // Two texts and no box: the closing message of a finished purge is not shown, and the settings
  // stay.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Text 426", "Text 429"}));
  EXPECT_TRUE(HasSettingsDictionary());
  EXPECT_EQ(Settings->RecordBusy, 0);
}

TEST_F(PurgeTest, NoPurgeWithoutTheUsersYes) {
  ASSERT_NE(AddDrivenPath(), nullptr);
  const std::vector<std::u16string> before = ModelSpace();
  Answer({u"No"});
  EXPECT_EQ(SweptonPurge(), 0);
  // The whole list is compared, so a changed order or class would fail as well as a missing
  // object.
  EXPECT_EQ(ModelSpace(), before);
  EXPECT_TRUE(HasSettingsDictionary());
  EXPECT_EQ(Settings->RecordBusy, 0);
}

}  // namespace
