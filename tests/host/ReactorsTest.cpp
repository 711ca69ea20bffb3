// The extension's editor reactor, the object-change service and the close
// report: what commands, undo, explode, export, drawings opened, saved and
// closed and the host quitting do to the drawing's objects and to the kinds'
// hooks, and how a change of a linked host object reaches a junction.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "EntityFunctions.h"
#include "ExtensionFixture.h"
#include "analytics/bwc3.h"
#include "host/krx/KRX_Analytics.h"
#include "JunctionAccessors.h"
#include "JunctionStandards.h"
#include "Junctions.h"
#include "Parking.h"
#include "Paths.h"
#include "clay/CLAY_Matrix.h"
#include "db/DB_Library.h"
#include "host/krx/KRX_JunctionUpdates.h"
#include "host/krx/KRX_ObjectJig.h"
#include "host/krx/KRX_ObjectOps.h"
#include "host/krx/KRX_Reactors.h"
#include "host/landrix/net/LANDRIX_Surfaces.h"
#include "kovex/host.h"
#include "kovex/kvdbents.h"
#include "platform/text.h"

using namespace extension_test;

namespace {

// ---------------------------------------------------------------------------
// A kind whose hooks record their calls, put at the head of the registry so
// that it also answers for paths.

std::string Text(const char16_t* text) { return text ? platform::Utf16ToUtf8(text) : std::string("none"); }

int32_t QuitHook(int32_t flag) {
  Calls().push_back("quit " + std::to_string(flag));
  return 1;
}
int32_t UndoHook(void* core, int32_t op) {
  Calls().push_back(std::string("undo ") + (core ? "object" : "none") + " " + std::to_string(op));
  return 1;
}
int32_t OpenedHook(DrawingSettings*, const char16_t* name) {
  Calls().push_back("opened " + Text(name));
  return 1;
}
int32_t ClosingHook(DrawingSettings*, const char16_t* name) {
  Calls().push_back("closing " + Text(name));
  return 1;
}
int32_t SavedHook(DrawingSettings*, const char16_t* name) {
  Calls().push_back("saved " + Text(name));
  return 1;
}
int32_t SavedAsHook(DrawingSettings*, const char16_t* name) {
  Calls().push_back("saved-as " + Text(name));
  return 1;
}

// The way points the analytics library was handed, as it records them:
// "reached <way point> <state> [<key>=<type>:<value>, ...]", type 1 a text
// and 3 an int32.
std::vector<std::string> Reached() {
  std::vector<std::string> lines;
  for (const std::u16string& line : bwc3::RecordedCalls())
    if (line.rfind(u"reached ", 0) == 0) lines.push_back(platform::Utf16ToUtf8(line));
  return lines;
}

size_t ReachedStartingWith(const std::string& start) {
  size_t n = 0;
  for (const std::string& line : Reached()) n += line.rfind(start, 0) == 0 ? 1 : 0;
  return n;
}

int32_t Maintain(CorvaldCadEntity*, int32_t update) {
  Calls().push_back("maintain " + std::to_string(update));
  return 1;
}

class RecordingKind {
 public:
  explicit RecordingKind(bool withSavedAs) {
    kind_ = static_cast<DwgExternalEntityFunctions*>(std::calloc(1, sizeof(DwgExternalEntityFunctions)));
    kind_->Header.StructID = 999;
    kind_->CoreStructID = 203;
    kind_->QuitFunc = reinterpret_cast<EntityHandlerFn>(QuitHook);
    kind_->CommandEndedFunc = reinterpret_cast<EntityHandlerFn>(UndoHook);
    kind_->DrawingOpenedFunc = reinterpret_cast<EntityHandlerFn>(OpenedHook);
    kind_->DrawingClosingFunc = reinterpret_cast<EntityHandlerFn>(ClosingHook);
    kind_->DrawingSavedFunc1 = reinterpret_cast<EntityHandlerFn>(SavedHook);
    if (withSavedAs) kind_->DrawingSavedFunc2 = reinterpret_cast<EntityHandlerFn>(SavedAsHook);
    LinkedList& registry = Settings->ObjectKindRegistry;
    kind_->Header.Next = registry.Head;
    if (registry.Head) HeaderOf(registry.Head)->Previous = kind_;
    registry.Head = kind_;
    if (!registry.Tail) registry.Tail = kind_;
  }
  ~RecordingKind() {
    LinkedList& registry = Settings->ObjectKindRegistry;
    registry.Head = kind_->Header.Next;
    if (registry.Head)
      HeaderOf(registry.Head)->Previous = nullptr;
    else
      registry.Tail = nullptr;
    std::free(kind_);
  }

 private:
  DwgExternalEntityFunctions* kind_;
};

// The other kinds' hooks run too; only the recorded calls are compared.
std::vector<std::string> HookCalls() {
  std::vector<std::string> calls;
  for (const std::string& call : Calls())
    if (call.rfind("ORV.", 0) != 0 && call.rfind("maintain", 0) != 0) calls.push_back(call);
  return calls;
}

class ReactorsTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    reactor_ = NewEditorReactor();
    // The library records from here on, initialised and accepting; the
    // reactor made here registers anew at its first report.
    bwc3::ResetRecorder();
    ResetDesktopAnalytics();
  }
  void TearDown() override {
    reactor_.reset();
    EndUndoBlock();
    ExtensionTest::TearDown();
  }
  DrawingSettings* Drawing() const { return CurrentDrawingSettingsPtr(); }

  std::unique_ptr<KvEditorReactor> reactor_;
  SlotDouble maintain_{slot::MaintainControlledEntities, Maintain};
};

TEST_F(ReactorsTest, UndoCommandsAreKnownByTheirWholeName) {
  const struct {
    const char16_t* Name;
    bool Undo;
  } cases[] = {{u"u", true},     {u"Undo", true},   {u"REDO", true}, {u"mredo", true},
               {u"UNDOX", false}, {u"UN", false}, {u"", false},    {u"QUNDO", false}};
  for (const auto& c : cases) EXPECT_EQ(IsUndoCommand(c.Name), c.Undo) << Text(c.Name);
}

TEST_F(ReactorsTest, EveryCommandIsStampedWithTheNextSerial) {
  Settings->CommandStamp = 1;
  ASSERT_TRUE(kovex::RunCommand(u"ViewZoomIn"));
  // Start and end each set bit 0 and add 2.
  EXPECT_EQ(Settings->CommandStamp, 5);
  Settings->CommandStamp = 0x7FFF;
  reactor_->commandWillStart(u"LINE");
  EXPECT_EQ(Settings->CommandStamp, static_cast<int16_t>(0x8001));
}

TEST_F(ReactorsTest, UndoRunsTheUndoHookOfObjectsNotErased) {
  RecordingKind kind(true);
  PathHeader* kept = AddPath();
  PathHeader* erased = AddPath();
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(erased, nullptr);
  ASSERT_NE(Drawing(), nullptr);
  kept->HostData.UndoHookPending = 1;
  reactor_->commandWillStart(u"u");
  EXPECT_EQ(Drawing()->UndoRedoActive, 1);
  EXPECT_EQ(kept->HostData.UndoHookPending, 0);
  // What the undo puts back asks for the hook.
  kept->HostData.UndoHookPending = 1;
  erased->HostData.UndoHookPending = 1;
  CorvaldCadEntity* gone = reinterpret_cast<CorvaldCadEntity*>(erased);
  ASSERT_EQ(DeleteCorvaldCadEntity(&gone), 1);
  Calls().clear();
  reactor_->commandEnded(u"u");
  EXPECT_EQ(HookCalls(), (std::vector<std::string>{"undo object 2"}));
  EXPECT_EQ(Drawing()->UndoRedoActive, 0);
  EXPECT_EQ(kept->HostData.UndoHookPending, 0);

  reactor_->commandWillStart(u"UNDOX");
  EXPECT_EQ(Drawing()->UndoRedoActive, 0);
  reactor_->commandEnded(u"UNDOX");
}

TEST_F(ReactorsTest, AnUndoneObjectTellsItsKindAtTheUndosEnd) {
  RecordingKind kind(true);
  Settings->ActiveSystemSettings.ShowDialogs = 0;
  OpenExampleDrawing("road.dxf");
  Answer({u"Rigid truck", u"15,0"});
  ASSERT_TRUE(kovex::RunCommand(u"DriveFollow"));
  auto* path = static_cast<PathHeader*>(CurrentDrawingSettingsPtr()->Objects.Head);
  ASSERT_NE(path, nullptr);
  kv_name name;
  EntityName(reinterpret_cast<CorvaldCadEntity*>(path), name);
  KvDbObjectId id;
  ASSERT_EQ(kvdbGetObjectId(id, name), Kv::eOk);
  // A change of the path's entity, recorded for undo.
  KvDbDatabase* database = kvdbWorkingDatabase();
  database->startUndoGroup();
  KvDbEntity* entity = nullptr;
  ASSERT_EQ(kvdbOpenObject(entity, id, Kv::kForWrite), Kv::eOk);
  entity->assertWriteEnabled();
  entity->close();
  database->endUndoGroup();
  Calls().clear();
  ASSERT_TRUE(kovex::RunCommand(u"U"));
  EXPECT_EQ(HookCalls(), (std::vector<std::string>{"undo object 2"}));
  EXPECT_EQ(path->HostData.UndoHookPending, 0);
  // A redo puts it back too; a command that puts nothing back tells no kind.
  Calls().clear();
  ASSERT_TRUE(kovex::RunCommand(u"REDO"));
  EXPECT_EQ(HookCalls(), (std::vector<std::string>{"undo object 2"}));
  Calls().clear();
  ASSERT_TRUE(kovex::RunCommand(u"REGEN"));
  EXPECT_TRUE(HookCalls().empty());
}

TEST_F(ReactorsTest, ExplodeIsFlaggedUntilItsEnd) {
  ASSERT_NE(AddPath(), nullptr);
  for (auto end : {&KvEditorReactor::commandEnded, &KvEditorReactor::commandCancelled,
                   &KvEditorReactor::commandFailed}) {
    reactor_->commandWillStart(u"EXPLODE");
    EXPECT_EQ(Drawing()->ExplodeActive, 1);
    ((*reactor_).*end)(u"EXPLODE");
    EXPECT_EQ(Drawing()->ExplodeActive, 0);
  }
}

TEST_F(ReactorsTest, DrawingEventsReachTheKindsHooks) {
  RecordingKind kind(true);
  PathHeader* path = AddPath();
  ASSERT_NE(path, nullptr);
  DrawingSettings* settings = Drawing();
  std::memcpy(settings->DrawingFilePath, u"/d/road.dxf", sizeof(u"/d/road.dxf"));

  reactor_->endDwgOpen(u"/d/road.dxf", kvdbWorkingDatabase());
  reactor_->dwgFileOpened(kvdbWorkingDatabase(), u"/d/road.dxf");
  EXPECT_EQ(HookCalls(), (std::vector<std::string>{"opened /d/road.dxf"}));
  // The counts reach the library as int32 attributes (type 3), in order.
  EXPECT_EQ(Reached(), (std::vector<std::string>{
                           "reached ORV.ENTITYREPORT ORV.ENTITYREPORT_STATE [ORV.NUMOFROUNDABOUT=3:0, "
                           "ORV.NUMOFSWEPTPATH=3:1, ORV.NUMOFPARKINGROW=3:0, ORV.NUMOFBOARDINGBRIDGE=3:0]"}));

  Calls().clear();
  bwc3::ResetRecorder();
  reactor_->saveComplete(kvdbWorkingDatabase(), u"/d/road.dxf");
  reactor_->saveComplete(kvdbWorkingDatabase(), u"/d/other.dxf");
  reactor_->beginQuit();
  reactor_->quitWillStart();
  reactor_->databaseToBeDestroyed(kvdbWorkingDatabase());
  EXPECT_EQ(HookCalls(), (std::vector<std::string>{"saved /d/road.dxf", "saved-as /d/other.dxf", "quit 0", "quit 1",
                                                   "closing /d/road.dxf"}));
  EXPECT_EQ(ReachedStartingWith("reached ORV.CLOSEDRAWING ORV.CLOSEDRAWING_STATE ["), 1u);
  bwc3::ResetRecorder();
  reactor_->databaseToBeDestroyed(kvdbWorkingDatabase());
  EXPECT_EQ(ReachedStartingWith("reached ORV.CLOSEDRAWING "), 0u);
}

TEST_F(ReactorsTest, AKindWithoutASavedAsHookIsToldOfTheSave) {
  RecordingKind kind(false);
  ASSERT_NE(AddPath(), nullptr);
  reactor_->saveComplete(kvdbWorkingDatabase(), u"/d/copy.dxf");
  EXPECT_EQ(HookCalls(), (std::vector<std::string>{"saved /d/copy.dxf"}));
}

TEST_F(ReactorsTest, NothingOfTheDrawingIsToldDuringAnExport) {
  RecordingKind kind(true);
  ASSERT_NE(AddPath(), nullptr);
  reactor_->commandWillStart(u"EXPORT");
  reactor_->endDwgOpen(u"/d/x.dxf", kvdbWorkingDatabase());
  reactor_->saveComplete(kvdbWorkingDatabase(), u"/d/x.dxf");
  reactor_->databaseToBeDestroyed(kvdbWorkingDatabase());
  EXPECT_TRUE(HookCalls().empty());
  EXPECT_TRUE(Reached().empty());
  reactor_->commandEnded(u"EXPORT");
  reactor_->saveComplete(kvdbWorkingDatabase(), u"/d/x.dxf");
  EXPECT_EQ(HookCalls(), (std::vector<std::string>{"saved-as /d/x.dxf"}));
}

TEST_F(ReactorsTest, NewerOrReferencedDrawingsGetNoHooks) {
  RecordingKind kind(true);
  ASSERT_NE(AddPath(), nullptr);
  for (int which = 0; which < 2; ++which) {
    Drawing()->IncompatibleData = which == 0;
    Drawing()->XRefLayerNames = which == 1;
    reactor_->saveComplete(kvdbWorkingDatabase(), u"/d/x.dxf");
    reactor_->beginQuit();
  }
  Drawing()->IncompatibleData = 0;
  Drawing()->XRefLayerNames = 0;
  EXPECT_EQ(HookCalls(), (std::vector<std::string>{"quit 0", "quit 0"}));
}

TEST_F(ReactorsTest, AHostDrawingsOpenSaveAndCloseReachTheHooks) {
  RecordingKind kind(true);
  testing_support::TempDir dir;
  const std::u16string first = testing_support::U16((dir.path() / "first.dxf").string());
  const std::u16string path = testing_support::U16((dir.path() / "paths.dxf").string());
  ASSERT_NE(AddPath(), nullptr);
  ASSERT_EQ(kovex::SaveDocument(kvdbWorkingDatabase(), path, KvDbSaveFormat::kDxf), Kv::eOk);
  Calls().clear();
  bwc3::ResetRecorder();
  std::u16string error;
  KvDbDatabase* opened = kovex::OpenDocument(path, &error);
  ASSERT_NE(opened, nullptr) << testing_support::U8(error);
  EXPECT_EQ(HookCalls(), (std::vector<std::string>{"opened " + testing_support::U8(path)}));
  EXPECT_EQ(ReachedStartingWith("reached ORV.ENTITYREPORT "), 1u);
  Calls().clear();
  bwc3::ResetRecorder();
  ASSERT_EQ(kovex::SaveDocument(opened, path, KvDbSaveFormat::kDxf), Kv::eOk);
  ASSERT_EQ(kovex::SaveDocument(opened, first, KvDbSaveFormat::kDxf), Kv::eOk);
  kovex::CloseDocument(opened);
  EXPECT_EQ(HookCalls(), (std::vector<std::string>{"saved " + testing_support::U8(path),
                                                   "saved-as " + testing_support::U8(first),
                                                   "closing " + testing_support::U8(path)}));
  EXPECT_EQ(ReachedStartingWith("reached ORV.CLOSEDRAWING "), 1u);
}

TEST_F(ReactorsTest, ARoundaboutAskingForARedrawIsRedrawnAtTheNextCommand) {
  KvDbObjectId id;
  auto* shown = new KvDbLine({0, 0, 0}, {1, 0, 0});
  ASSERT_EQ(InsertEntityIntoModelSpaceAndClose(kvdbWorkingDatabase(), shown, id), 0);
  auto* roundabout = static_cast<Junction*>(std::calloc(1, sizeof(Junction)));
  roundabout->Header.StructID = 1500;
  roundabout->Flags = 0x100000 | 0x1;
  kv_name name;
  kvdbGetEntityName(name, id);
  std::memcpy(roundabout->HostData.OwningEntityId.Identity, name, sizeof name);
  roundabout->HostData.OwningEntityId.Present = 1;
  LinkedList& objects = Drawing()->Objects;
  const LinkedList saved = objects;
  roundabout->Header.Next = objects.Head;
  objects.Head = roundabout;
  if (!objects.Tail) objects.Tail = roundabout;
  const int64_t redraws = kvdbWorkingDatabase()->graphicsModifiedCount();
  reactor_->commandWillStart(u"LINE");
  objects = saved;
  EXPECT_EQ(roundabout->Flags, 0x1);
  EXPECT_GT(kvdbWorkingDatabase()->graphicsModifiedCount(), redraws);
  std::free(roundabout);
}

TEST_F(ReactorsTest, CachedSurfaceEdgesFollowTheirSurfaces) {
  DrawingSettings* settings = Drawing();
  // Two surfaces: one a path stands on, one erased.
  KvDbObjectId kept, gone;
  for (KvDbObjectId* id : {&kept, &gone}) {
    auto* surface = new KvDbGridSurface();
    ASSERT_EQ(surface->setGrid({0, 0, 0}, 1, 1, 2, 2, {0, 0, 0, 0}), Kv::eOk);
    ASSERT_EQ(InsertEntityIntoModelSpaceAndClose(kvdbWorkingDatabase(), surface, *id), 0);
    CacheSurfaceEdge(settings, *id, {{0, 0, 0}, {1, 1, 0}});
  }
  PathHeader* path = AddPath();
  ASSERT_NE(path, nullptr);
  kv_name name;
  kvdbGetEntityName(name, kept);
  std::memcpy(path->HostData.SurfaceCADObjectID.Identity, name, sizeof name);
  path->HostData.SurfaceCADObjectID.Present = 1;
  KvDbObject* erased = nullptr;
  ASSERT_EQ(kvdbOpenObject(erased, gone, Kv::kForWrite), Kv::eOk);
  erased->erase();
  erased->close();

  reactor_->commandEnded(u"LINE");
  std::vector<CachedSurfaceEdgeKey> edges = CachedSurfaceEdgesOf(settings);
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_EQ(edges[0].Surface, kept);
  EXPECT_TRUE(edges[0].ReactorAttached);
  EXPECT_FALSE(edges[0].Stale);
  KvDbObject* surface = nullptr;
  ASSERT_EQ(kvdbOpenObject(surface, kept, Kv::kForRead), Kv::eOk);
  EXPECT_EQ(surface->reactors().size(), 1u);
  surface->close();
  // Once attached, not again.
  reactor_->commandEnded(u"LINE");
  ASSERT_EQ(kvdbOpenObject(surface, kept, Kv::kForWrite), Kv::eOk);
  EXPECT_EQ(surface->reactors().size(), 1u);
  // A change of the surface makes its edge stale.
  KvDbGridSurface::cast(surface)->setGrid({0, 0, 0}, 1, 1, 2, 2, {1, 1, 1, 1});
  surface->close();
  edges = CachedSurfaceEdgesOf(settings);
  ASSERT_EQ(edges.size(), 1u);
  EXPECT_TRUE(edges[0].Stale);
  path->HostData.SurfaceCADObjectID = CADObjectIdentifier{};
  // An edge no object stands on any more goes too.
  reactor_->commandEnded(u"LINE");
  EXPECT_TRUE(CachedSurfaceEdgesOf(settings).empty());
  RemoveDocReactor();
}

TEST_F(ReactorsTest, AFollowedLineThatMovedIsFollowedAgain) {
  // The road line runs from (0, 0) to (50, 50); the follow drive stands the
  // truck on its start. A grip of the line's far end moved: the path follows
  // it to the end. The whole line moved off the place the truck stands: the
  // line is taken, but a truck cannot step 50 mm sideways onto it, and the
  // drive's failure is the answer.
  const struct {
    const char* Name;
    bool WholeLine;
    int32_t Result;
  } cases[] = {{"far end moved", false, 1}, {"line moved off the truck", true, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Settings->ActiveSystemSettings.ShowDialogs = 0;
    OpenExampleDrawing("road.dxf");
    Answer({u"Rigid truck", u"15,0"});
    ASSERT_TRUE(kovex::RunCommand(u"DriveFollow"));
    auto* path = static_cast<PathHeader*>(CurrentDrawingSettingsPtr()->Objects.Head);
    ASSERT_NE(path, nullptr);
    auto* section = static_cast<PathSection*>(path->Sections.Tail);
    ASSERT_EQ(section->Command, kCommandFollow);
    // The road line, and the path following it as its link.
    KvDbObjectId line;
    {
      KvDbBlockTableRecord* model = nullptr;
      ASSERT_EQ(kvdbOpenObject(model, kvdbWorkingDatabase()->modelSpaceId(), Kv::kForRead), Kv::eOk);
      for (const KvDbObjectId& id : model->entityIds()) {
        KvDbEntity* entity = nullptr;
        if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
        if (KvDbPolyline::cast(entity)) line = id;
        entity->close();
      }
      model->close();
    }
    ASSERT_FALSE(line.isNull());
    KvDbPolyline* road = nullptr;
    ASSERT_EQ(kvdbOpenObject(road, line, Kv::kForWrite), Kv::eOk);
    if (c.WholeLine) {
      ASSERT_EQ(road->transformBy(KvGeMatrix3d::translation({0, 0.05, 0})), Kv::eOk);
    } else {
      const uint32_t end = road->numVerts() - 1;
      KvGePoint2d far;
      ASSERT_EQ(road->getPointAt(end, far), Kv::eOk);
      ASSERT_EQ(road->setPointAt(end, KvGePoint2d{far.x, far.y + 0.5}), Kv::eOk);
    }
    road->close();
    kv_name name;
    EntityName(reinterpret_cast<CorvaldCadEntity*>(path), name);
    KvDbObjectId pathId;
    ASSERT_EQ(kvdbGetObjectId(pathId, name), Kv::eOk);
    const sPoint first = section->ControllingPLine.FirstVertex->Point;
    const sPoint last = section->ControllingPLine.LastVertex->Point;
    KvDbEntity* entity = nullptr;
    KvDbEntity* changed = nullptr;
    ASSERT_EQ(kvdbOpenObject(changed, line, Kv::kForRead), Kv::eOk);

    // Without its link the path does not follow.
    int32_t ignored = 0;
    ASSERT_EQ(kvdbOpenObject(entity, pathId, Kv::kForNotify), Kv::eOk);
    EXPECT_EQ(_impKovexObjectChangeReactor(entity, reinterpret_cast<CorvaldCadEntity*>(path), changed, &ignored), 1);
    EXPECT_EQ(section->ControllingPLine.FirstVertex->y, first.y);

    // With it, the path takes the line's new points, is driven again and
    // is drawn again.
    section->ControllingObjectData.ID = 1;
    const int64_t redraws = kvdbWorkingDatabase()->graphicsModifiedCount();
    EXPECT_EQ(_impKovexObjectChangeReactor(entity, reinterpret_cast<CorvaldCadEntity*>(path), changed, &ignored),
              c.Result);
    EXPECT_NEAR(section->ControllingPLine.FirstVertex->y, first.y + (c.WholeLine ? 0.05 : 0), 1e-6);
    EXPECT_NEAR(section->ControllingPLine.LastVertex->y, last.y + (c.WholeLine ? 0.05 : 0.5), 1e-6);
    if (c.Result == 1) {
      const PathPoint* end = static_cast<const PathPoint*>(path->Points.Tail);
      ASSERT_NE(end, nullptr);
      EXPECT_GT(end->Location[0].y, last.y);
    }
    EXPECT_GT(kvdbWorkingDatabase()->graphicsModifiedCount(), redraws);
    EXPECT_TRUE(entity->isNotifyEnabled());
    EXPECT_FALSE(entity->isWriteEnabled());
    entity->close();
    changed->close();
    section->ControllingObjectData.ID = 0;
  }
}

// ---------------------------------------------------------------------------
// The close report

ObjectMapEntry* Pooled(LibraryFileDetails*, SpineVehicle* vehicle) {
  // The last vehicle is not in the pool.
  return reinterpret_cast<uintptr_t>(vehicle) == 2 ? nullptr : reinterpret_cast<ObjectMapEntry*>(vehicle);
}

TEST_F(ReactorsTest, TheCloseReportNamesTheSixMostUsedLibraries) {
  SlotDouble pooled(slot::GetSpineVehiclesOMEntry, Pooled);
  DrawingSettings settings{};
  settings.VehiclePool = reinterpret_cast<LibraryFileDetails*>(&settings);
  std::vector<LibraryFileDetails*> libraries;
  std::vector<PathHeader*> paths;
  const auto addPath = [&](LibraryFileDetails* library, uintptr_t vehicle) {
    auto* path = static_cast<PathHeader*>(std::calloc(1, sizeof(PathHeader)));
    path->Header.StructID = 203;
    path->VehicleData = library;
    path->SpineVehicle = reinterpret_cast<SpineVehicle*>(vehicle);
    path->Header.Previous = settings.Objects.Tail;
    if (settings.Objects.Tail) HeaderOf(settings.Objects.Tail)->Next = path;
    else settings.Objects.Head = path;
    settings.Objects.Tail = path;
    paths.push_back(path);
  };
  // Libraries L1..L7 used 7..1 times, in an order that is not theirs.
  for (int n : {3, 1, 7, 5, 2, 6, 4}) {
    auto* library = static_cast<LibraryFileDetails*>(std::calloc(1, sizeof(LibraryFileDetails)));
    const std::u16string name = u"L" + platform::Utf8ToUtf16(std::to_string(n));
    CopyTosChar("test", __LINE__, &library->General.Name, name.c_str());
    libraries.push_back(library);
    for (int i = 0; i < 8 - n; ++i) addPath(library, 1);
  }
  // A vehicle not in the pool brings no name of its own.
  auto* stranger = static_cast<LibraryFileDetails*>(std::calloc(1, sizeof(LibraryFileDetails)));
  CopyTosChar("test", __LINE__, &stranger->General.Name, u"Elsewhere");
  libraries.push_back(stranger);
  addPath(stranger, 2);

  LogDAPWhenCloseDrawing(&settings);
  // Each name a text (type 1), each count an int32 (type 3).
  std::string expected = "reached ORV.CLOSEDRAWING ORV.CLOSEDRAWING_STATE [";
  for (int n = 1; n <= 6; ++n)
    expected += std::string(n > 1 ? ", " : "") + "ORV.VEHICLE_STANDARD" + std::to_string(n) + "=1:L" +
                std::to_string(n) + ", ORV.STD" + std::to_string(n) + "_NUM_VEHICLE=3:" + std::to_string(8 - n);
  expected += "]";
  EXPECT_EQ(Reached(), (std::vector<std::string>{expected}));

  for (PathHeader* path : paths) std::free(path);
  for (LibraryFileDetails* library : libraries) {
    ReleaseMemory(library->General.Name, "test", __LINE__);
    std::free(library);
  }
}

// A parking row or a roundabout brings its standard's name into the close
// report only when a standard of that name is in the drawing's pool; a name
// there counts every object that uses it.
TEST_F(ReactorsTest, TheCloseReportNamesOnlyStandardsOfTheDrawingsPools) {
  DrawingSettings settings{};
  std::vector<void*> owned;
  const auto make = [&](size_t bytes, int32_t structId) {
    void* record = std::calloc(1, bytes);
    HeaderOf(record)->StructID = structId;
    owned.push_back(record);
    return record;
  };
  const auto append = [](void* item, LinkedList* list) {
    HeaderOf(item)->Previous = list->Tail;
    if (list->Tail) HeaderOf(list->Tail)->Next = item;
    else list->Head = item;
    list->Tail = item;
  };
  const auto named = [](sChar** name, const char16_t* text) { CopyTosChar("test", __LINE__, name, text); };

  auto* parkingPool = static_cast<ParkingLayoutStandardFile*>(make(sizeof(ParkingLayoutStandardFile), 1250));
  settings.ParkingStandardPool = parkingPool;
  auto* site = static_cast<ParkingLayoutStandard*>(make(sizeof(ParkingLayoutStandard), 1251));
  named(&site->Name, u"Site");
  append(site, &parkingPool->Items);
  // A standard of another file, used by more rows than the pool's.
  auto* foreign = static_cast<ParkingLayoutStandard*>(make(sizeof(ParkingLayoutStandard), 1251));
  named(&foreign->Name, u"Foreign");
  for (ParkingLayoutStandard* standard : {site, foreign, foreign, site, foreign}) {
    auto* row = static_cast<ParkingRowDetails*>(make(sizeof(ParkingRowDetails), 1100));
    row->Standard = standard;
    append(row, &settings.Objects);
  }

  auto* junctionPool = static_cast<LibraryStandardFile*>(make(sizeof(LibraryStandardFile), 1510));
  settings.JunctionStandardPool = junctionPool;
  auto* town = static_cast<JunctionStandard*>(make(sizeof(JunctionStandard), kStructIdJunctionStandardRoundabout));
  named(&town->Name, u"Town");
  append(town, &junctionPool->Items);
  auto* elsewhere =
      static_cast<JunctionStandard*>(make(sizeof(JunctionStandard), kStructIdJunctionStandardRoundabout));
  named(&elsewhere->Name, u"Elsewhere");
  for (JunctionStandard* standard : {elsewhere, town, elsewhere}) {
    auto* junction = static_cast<Junction*>(make(sizeof(Junction), 1500));
    junction->Standard = standard;
    append(junction, &settings.Objects);
  }

  Calls().clear();
  LogDAPWhenCloseDrawing(&settings);
  EXPECT_EQ(Reached(), (std::vector<std::string>{
                           "reached ORV.CLOSEDRAWING ORV.CLOSEDRAWING_STATE [ORV.PARKING_STANDARD1=1:Site, "
                           "ORV.STD1_NUM_PARKINGROW=3:2, ORV.ROUNDABOUT_STANDARD1=1:Town, "
                           "ORV.STD1_NUM_ROUNDABOUT=3:1]"}));

  for (sChar** name : {&site->Name, &foreign->Name, &town->Name, &elsewhere->Name})
    CopyTosChar("test", __LINE__, name, nullptr);
  for (void* record : owned) std::free(record);
}

// ---------------------------------------------------------------------------
// Object changes

class ObjectChangeTest : public ReactorsTest {
 protected:
  void SetUp() override {
    ReactorsTest::SetUp();
    junction_ = static_cast<Junction*>(std::calloc(1, sizeof(Junction)));
    junction_->Header.StructID = 1500;
    junction_->HostData.DrawingSettings = Drawing();
    // The junction's host object, as the host hands it over: open for
    // notification.
    KvDbObjectId id;
    host_ = new KvDbLine({0, 0, 0}, {1, 0, 0});
    ASSERT_EQ(InsertEntityIntoModelSpace(kvdbWorkingDatabase(), host_, id), 0);
    host_->close();
    hostId_ = id;
    ASSERT_EQ(kvdbOpenObject(host_, hostId_, Kv::kForNotify), Kv::eOk);
    sign_ = new KvDbBlockReference({5, 5, 0}, KvDbObjectId{});
    ASSERT_EQ(InsertEntityIntoModelSpace(kvdbWorkingDatabase(), sign_, signId_), 0);
    sign_->close();
    link_ = static_cast<ControlEntity*>(std::calloc(1, sizeof(ControlEntity)));
    // The link's key: unique id 4001 (a sign container), arm 1 (user data
    // 2); its own number in the list differs from the key.
    link_->ID = 1;
    link_->ObjectType = 4001;
    link_->Flags = 0x2 | 0x8;
    link_->Data = 2;
    kv_name name;
    kvdbGetEntityName(name, signId_);
    std::memcpy(link_->CADObjectID.Identity, name, sizeof name);
    link_->CADObjectID.Present = 1;
    junction_->HostData.ControlEntities.Head = junction_->HostData.ControlEntities.Tail = link_;
  }
  void TearDown() override {
    host_->close();
    std::free(link_);
    std::free(junction_);
    Drawing()->MaintenancePending = 0;
    Drawing()->UndoRedoActive = 0;
    ReactorsTest::TearDown();
  }
  int32_t Changed(int32_t* ignored) {
    KvDbObject* sign = nullptr;
    EXPECT_EQ(kvdbOpenObject(sign, signId_, Kv::kForRead), Kv::eOk);
    const int32_t result =
        _impKovexObjectChangeReactor(host_, reinterpret_cast<CorvaldCadEntity*>(junction_), sign, ignored);
    sign->close();
    return result;
  }

  // What the junction engine is handed for a moved sign block ("sign <arm>
  // <id> at x,y test|apply"): taken.
  static int32_t SignUpdate(CorvaldCadEntity*, int32_t arm, int32_t id, const sPoint* at, double, int32_t,
                            int32_t testOnly) {
    char text[96];
    std::snprintf(text, sizeof text, "sign %d %d at %g,%g %s", arm, id, at->x, at->y, testOnly ? "test" : "apply");
    Calls().push_back(text);
    return 1;
  }
  // Only the junction engine's calls.
  static std::vector<std::string> EngineCalls() {
    std::vector<std::string> calls;
    for (const std::string& call : Calls())
      if (call.rfind("sign ", 0) == 0 || call.rfind("arrow ", 0) == 0) calls.push_back(call);
    return calls;
  }

  Junction* junction_ = nullptr;
  SlotDouble signs_{slot::UpdateJunctionArmSignLocation, SignUpdate};
  KvDbEntity* host_ = nullptr;
  KvDbObjectId hostId_, signId_;
  KvDbBlockReference* sign_ = nullptr;
  ControlEntity* link_ = nullptr;
};

TEST_F(ObjectChangeTest, TheSystemsOwnMoveIsIgnoredAndTheUsersTaken) {
  link_->Moved = 1;
  int32_t ignored = 0;
  EXPECT_EQ(Changed(&ignored), -1);
  EXPECT_EQ(ignored, 1);
  EXPECT_EQ(link_->Moved, 0);
  EXPECT_TRUE(EngineCalls().empty());
  EXPECT_EQ(Drawing()->MaintenancePending, 0);

  // The user's move reaches the arm's sign, tested first.
  EXPECT_EQ(Changed(&ignored), 1);
  EXPECT_EQ(ignored, 0);
  // The block stands where it was inserted, (5,5).
  EXPECT_EQ(EngineCalls(), (std::vector<std::string>{"sign 2 4001 at 5,5 test", "sign 2 4001 at 5,5 apply"}));
  EXPECT_EQ(junction_->HostData.NeedsMaintenance, 1);
  EXPECT_EQ(Drawing()->MaintenancePending, 1);
  // The host object is back to notification.
  EXPECT_TRUE(host_->isNotifyEnabled());
  EXPECT_FALSE(host_->isWriteEnabled());
}

TEST_F(ObjectChangeTest, AMovedLaneArrowReachesItsArmAndLane) {
  SlotDouble arrows(slot::UpdateJunctionArmTurnArrowLocation,
                    +[](CorvaldCadEntity*, int32_t arm, int32_t lane, const sPoint*, double, int32_t testOnly) {
                      Calls().push_back("arrow " + std::to_string(arm) + " " + std::to_string(lane) +
                                        (testOnly ? " test" : " apply"));
                      return 1;
                    });
  link_->ObjectType = 5000;
  link_->ObjectIndex = 3;  // the lane
  int32_t ignored = 0;
  EXPECT_EQ(Changed(&ignored), 1);
  // Arm number 1 (user data 2), lane 3.
  EXPECT_EQ(EngineCalls(), (std::vector<std::string>{"arrow 1 3 test", "arrow 1 3 apply"}));
  EXPECT_EQ(Drawing()->MaintenancePending, 1);
}

TEST_F(ObjectChangeTest, NothingChangesDuringUndo) {
  Drawing()->UndoRedoActive = 1;
  int32_t ignored = 0;
  EXPECT_EQ(Changed(&ignored), 1);
  EXPECT_TRUE(EngineCalls().empty());
  EXPECT_EQ(ignored, 0);
}

TEST_F(ObjectChangeTest, PendingMaintenanceRunsOnceAtTheCommandsEnd) {
  junction_->HostData.NeedsMaintenance = 1;
  // The junction record stands in the drawing's list for the command end.
  LinkedList& objects = Drawing()->Objects;
  junction_->Header.Next = objects.Head;
  void* head = objects.Head;
  void* tail = objects.Tail;
  objects.Head = junction_;
  if (!objects.Tail) objects.Tail = junction_;
  Drawing()->MaintenancePending = 1;
  reactor_->commandWillStart(u"MOVE");
  reactor_->commandEnded(u"MOVE");
  reactor_->commandWillStart(u"MOVE");
  reactor_->commandEnded(u"MOVE");
  objects.Head = head;
  objects.Tail = tail;
  EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "maintain 1"), 1);
  EXPECT_EQ(junction_->HostData.NeedsMaintenance, 0);
  EXPECT_EQ(Drawing()->MaintenancePending, 0);
}

int32_t RecordControlUpdate(CorvaldCadEntity*, int32_t kind, const sMatrix* transform) {
  std::string call = "control " + std::to_string(kind);
  if (transform) {
    // Where the transform takes the origin.
    const double* rows = transform->Levels[transform->Level];
    char text[64];
    std::snprintf(text, sizeof text, " to %g,%g,%g", rows[3], rows[7], rows[11]);
    call += text;
  }
  Calls().push_back(call);
  return 1;
}

TEST_F(ObjectChangeTest, TheMaintenanceUpdatesTheLinksAtTheStoredPoint) {
  SlotDouble updates(slot::UpdateControlEntities, RecordControlUpdate);
  const struct {
    int16_t Kind;
    uint8_t AtPoint;
    const char* Expected;
  } cases[] = {{4, 0, "control 4"}, {1, 1, "control 1 to 3,-4,0.5"}};
  LinkedList& objects = Drawing()->Objects;
  const LinkedList saved = objects;
  junction_->Header.Next = objects.Head;
  objects.Head = junction_;
  if (!objects.Tail) objects.Tail = junction_;
  for (const auto& c : cases) {
    HostInterfaceData& host = junction_->HostData;
    host.NeedsMaintenance = 1;
    host.ControlUpdateKind = c.Kind;
    host.ControlUpdateAtPoint = c.AtPoint;
    host.ControlUpdatePoint = sPoint{3, -4, 0.5};
    Drawing()->MaintenancePending = 1;
    Calls().clear();
    reactor_->commandEnded(u"MOVE");
    std::vector<std::string> controls;
    for (const std::string& call : Calls())
      if (call.rfind("control", 0) == 0) controls.push_back(call);
    EXPECT_EQ(controls, (std::vector<std::string>{c.Expected}));
    EXPECT_EQ(host.ControlUpdateKind, 0);
    EXPECT_EQ(host.ControlUpdateAtPoint, 0);
  }
  objects = saved;
}

// A sign container kept on the junction's own (design) surface, flat at
// 3.0 under the sign, while the existing ground lies flat at 7.0: a change of
// the design surface stands the container at the design level plus the
// height above the ground the maintain pass stood it at (0.25): 3.25.
TEST_F(ObjectChangeTest, ASignContainerFollowsTheLevelOfTheChangedDesignSurface) {
  const auto flatSurface = [](double z) {
    auto* surface = new KvDbGridSurface();
    EXPECT_EQ(surface->setGrid({0, 0, 0}, 10, 10, 2, 2, {z, z, z, z}), Kv::eOk);
    KvDbObjectId id;
    EXPECT_EQ(InsertEntityIntoModelSpaceAndClose(kvdbWorkingDatabase(), surface, id), 0);
    return id;
  };
  const auto name = [](CADObjectIdentifier* identifier, const KvDbObjectId& id) {
    kv_name entityName;
    kvdbGetEntityName(entityName, id);
    std::memcpy(identifier->Identity, entityName, sizeof entityName);
    identifier->Present = 1;
  };
  const KvDbObjectId design = flatSurface(3.0), ground = flatSurface(7.0);
  name(&junction_->HostData.SurfaceCADObjectID, design);
  name(&junction_->HostData.EGSurfaceCADObjectID, ground);
  // Metres drawn in micrometres: a millimetre is 0.001.
  junction_->HostData.DBUToDUFactorDistance = 1e-6;
  link_->Flags = 0x2 | 0x8 | 0x20;
  link_->ElevationDatumPoint = sPoint{5, 5, 0};
  const auto signHeight = [&] {
    KvDbBlockReference* sign = nullptr;
    EXPECT_EQ(kvdbOpenObject(sign, signId_, Kv::kForRead), Kv::eOk);
    const double z = sign ? sign->position().z : -1;
    if (sign) sign->close();
    return z;
  };
  const auto changeOf = [&](const KvDbObjectId& surfaceId, int32_t* ignored) {
    KvDbObject* surface = nullptr;
    EXPECT_EQ(kvdbOpenObject(surface, surfaceId, Kv::kForRead), Kv::eOk);
    const int32_t result =
        _impKovexObjectChangeReactor(host_, reinterpret_cast<CorvaldCadEntity*>(junction_), surface, ignored);
    surface->close();
    return result;
  };
  const struct {
    const char* Name;
    bool OfDesign;        // the design surface changed, else the existing ground
    uint8_t OffsetKnown;  // a pass stood the container since the drawing was read
    double Before, After;
    uint8_t Moved, Maintain;
    sPoint At = {5, 5, 0};  // the container's datum point
  } cases[] = {
      {"from the old level 2.75", true, 1, 2.75, 3.25, 1, 0},
      {"1.5 mm below", true, 1, 3.2485, 3.25, 1, 0},
      {"0.5 mm below: within a millimetre", true, 1, 3.2495, 3.2495, 0, 0},
      {"0.5 mm above: within a millimetre", true, 1, 3.2505, 3.2505, 0, 0},
      // Left for the maintenance at the command's end, which knows the height.
      {"no pass since the drawing was read", true, 0, 2.75, 2.75, 0, 1},
      {"the existing ground changed", false, 1, 2.75, 2.75, 0, 0},
      // The surface has no level there to stand it at.
      {"its point beyond the design surface", true, 1, 2.75, 2.75, 0, 0, {50, 50, 0}},
  };
  // The changes the sign reports, each of which reaches the junction.
  struct Notices : KvDbObjectReactor {
    void modified(const KvDbObject*) override { ++count; }
    int32_t count = 0;
  } notices;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    KvDbBlockReference* sign = nullptr;
    ASSERT_EQ(kvdbOpenObject(sign, signId_, Kv::kForWrite), Kv::eOk);
    sign->setPosition({5, 5, c.Before});
    sign->addReactor(&notices);
    sign->close();
    notices.count = 0;
    link_->Moved = 0;
    link_->MountOffset = 0.25;
    link_->MountOffsetKnown = c.OffsetKnown;
    link_->ElevationDatumPoint = c.At;
    junction_->HostData.NeedsMaintenance = 0;
    Drawing()->MaintenancePending = 0;
    int32_t ignored = 0;
    EXPECT_EQ(changeOf(c.OfDesign ? design : ground, &ignored), -1);
    EXPECT_EQ(ignored, 0);
    EXPECT_NEAR(signHeight(), c.After, 1e-9);
    EXPECT_EQ(link_->Moved, c.Moved);
    // A sign left alone reports no change.
    EXPECT_EQ(notices.count, c.Moved);
    ASSERT_EQ(kvdbOpenObject(sign, signId_, Kv::kForRead), Kv::eOk);
    sign->removeReactor(&notices);
    sign->close();
    EXPECT_EQ(junction_->HostData.NeedsMaintenance, c.Maintain);
    EXPECT_EQ(Drawing()->MaintenancePending, c.Maintain);
    // Nothing of it reaches the junction's arms.
    EXPECT_TRUE(EngineCalls().empty());
  }
}

TEST_F(ObjectChangeTest, OtherLinksAndKindsAreNotTaken) {
  int32_t ignored = 0;
  link_->ObjectType = 7000;
  EXPECT_EQ(Changed(&ignored), -1);
  link_->ObjectType = 4001;
  link_->Flags = 0x8;  // not following its object
  EXPECT_EQ(Changed(&ignored), -1);
  EXPECT_TRUE(EngineCalls().empty());
  EXPECT_EQ(_impKovexObjectChangeReactor(host_, nullptr, host_, &ignored), -1);
  // The service stored in its slot is the same.
  EXPECT_EQ(KovexObjectChangeReactor(host_, nullptr, host_, &ignored), -1);
  junction_->Header.StructID = 1100;
  EXPECT_EQ(Changed(&ignored), -1);
}

// ---------------------------------------------------------------------------
// An arm following the road line it was built from, with the junction engine
// itself: a roundabout designed at the origin on three road lines that meet
// there, as the example's roundabout script designs it.

class ArmFollowsRoadTest : public ReactorsTest {
 protected:
  void SetUp() override {
    ReactorsTest::SetUp();
    east_ = AddRoad({30, 0}, {160, 0});
    AddRoad({0, 30}, {0, 160});
    AddRoad({-30, 0}, {-160, 0});
    ASSERT_EQ(CreateJunction(0, Drawing(), &record_, kJunctionKindRoundabout, nullptr), 1);
    // No standard: a 30 m island, a 2 m apron and one 10 m lane round it,
    // so the carriageway's outer edge lies 27 m from the centre.
    JunctionRoundabout* roundabout = AsRoundabout(record_);
    ASSERT_NE(roundabout, nullptr);
    roundabout->CentreIslandDiameter = 30;
    roundabout->ApronWidth = 2;
    roundabout->InsideLaneOffset = 0;
    roundabout->CirculatoryLanes = 1;
    roundabout->CirculatoryLaneWidths[0] = 10;
    Answer({u"0,0", u"120,0", u"0,120", u"-120,0", u"^C"});
    ASSERT_EQ(_impStartInteractiveCommandInHost(Drawing(), record_, 5004), 0);
    junction_ = AsJunction(record_);
    ASSERT_NE(junction_, nullptr);
    // The east arm: the one whose alignment link names the east road.
    for (auto* link = static_cast<ControlEntity*>(record_->HostData.ControlEntities.Head); link && !arm_;
         link = static_cast<ControlEntity*>(link->Header.Next))
      if (link->ObjectType == 3000 && KvDbObjectIdFromCADObjectId(&link->CADObjectID) == east_)
        for (void* item = junction_->Arms.Head; item; item = HeaderOf(item)->Next)
          if (static_cast<JunctionArm*>(item)->ArmIndex == link->Data) arm_ = static_cast<JunctionArm*>(item);
    ASSERT_NE(arm_, nullptr);
  }
  void TearDown() override {
    Drawing()->MaintenancePending = 0;
    ReactorsTest::TearDown();
  }
  static KvDbObjectId AddRoad(const KvGePoint2d& from, const KvGePoint2d& to) {
    auto* line = new KvDbPolyline;
    line->addVertexAt(0, from);
    line->addVertexAt(1, to);
    KvDbObjectId id;
    EXPECT_EQ(InsertEntityIntoModelSpace(kvdbWorkingDatabase(), line, id), 0);
    line->close();
    return id;
  }
  // The east road's vertices set anew, as the host's edit of it does: the
  // roundabout hears of the change as the road closes.
  void MoveEastRoad(const KvGePoint2d& from, const KvGePoint2d& to) {
    KvDbPolyline* road = nullptr;
    ASSERT_EQ(kvdbOpenObject(road, east_, Kv::kForWrite), Kv::eOk);
    road->setPointAt(0, from);
    road->setPointAt(1, to);
    road->close();
  }
  static std::vector<sPoint> Vertices(const sPLine& line) {
    std::vector<sPoint> points;
    for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) points.push_back(v->Point);
    return points;
  }

  KvDbObjectId east_;
  CorvaldCadEntity* record_ = nullptr;
  Junction* junction_ = nullptr;
  JunctionArm* arm_ = nullptr;
  SlotDouble dialog_{slot::ShowAddJunctionArmDialog, +[](WindowHandle, JunctionArm*, CorvaldCadEntity*) { return 1; }};
};

TEST_F(ArmFollowsRoadTest, TheArmFollowsItsRoadMovedNorthAndTheRoundaboutIsCalculatedAgain) {
  // 15 m island radius, 2 m apron, one 10 m lane.
  const double R = JunctionRoundabout::OutsideETWRadius(junction_);
  ASSERT_EQ(R, 27.0);
  // The road runs through the centre: the arm meets the circle due east.
  EXPECT_NEAR(arm_->IntersectPoint.x, 27.0, 1e-3);
  EXPECT_NEAR(arm_->IntersectPoint.y, 0.0, 1e-3);

  MoveEastRoad({30, 25}, {160, 25});

  // The arm's alignment is the moved road run towards the centre, its blend
  // point the new line's point nearest the old one (120,0), heading west.
  const std::vector<sPoint> line = Vertices(arm_->Alignment);
  ASSERT_EQ(line.size(), 2U);
  EXPECT_DOUBLE_EQ(line[0].x, 160.0);
  EXPECT_DOUBLE_EQ(line[0].y, 25.0);
  EXPECT_DOUBLE_EQ(line[1].x, 30.0);
  EXPECT_DOUBLE_EQ(line[1].y, 25.0);
  EXPECT_NEAR(arm_->BlendPoint.x, 120.0, 1e-9);
  EXPECT_NEAR(arm_->BlendPoint.y, 25.0, 1e-9);
  EXPECT_NEAR(std::cos(arm_->BlendPointAngle), -1.0, 1e-9);
  EXPECT_NE(arm_->Flags & 0x100, 0);
  // Calculated again on the new line: the arm's adjusted line starts at the
  // new blend point and ends on the carriageway's outer edge (within a
  // millimetre), which it now meets north of due east.
  const std::vector<sPoint> adjusted = Vertices(arm_->AdjustedAlignment);
  ASSERT_GE(adjusted.size(), 2U);
  EXPECT_NEAR(adjusted.front().x, 120.0, 1e-9);
  EXPECT_NEAR(adjusted.front().y, 25.0, 1e-9);
  EXPECT_NEAR(adjusted.back().x, arm_->IntersectPoint.x, 1e-9);
  EXPECT_NEAR(adjusted.back().y, arm_->IntersectPoint.y, 1e-9);
  EXPECT_NEAR(std::hypot(arm_->IntersectPoint.x, arm_->IntersectPoint.y), R, 1e-3);
  EXPECT_GT(arm_->IntersectPoint.y, 1.0);
  // The controlled objects are brought up to date at the command's end.
  EXPECT_EQ(record_->HostData.AlignmentChanged, 1);
  EXPECT_EQ(record_->HostData.NeedsMaintenance, 1);
  EXPECT_EQ(Drawing()->MaintenancePending, 1);
}

TEST_F(ArmFollowsRoadTest, ALineTheArmAlreadyHasOrNoLineLeavesTheArmAsItIs) {
  const std::vector<sPoint> before = Vertices(arm_->Alignment);
  const sPoint blend = arm_->BlendPoint;
  ASSERT_GE(before.size(), 2U);
  sPLine same, point;
  for (const sPoint& p : before) sPLine::Add(&same, &p, 0.0);
  sPLine::Add(&point, &before[0], 0.0);
  const struct {
    const char* Name;
    const sPLine* Line;
  } cases[] = {{"the arm's own line", &same}, {"a single point", &point}, {"no line", nullptr}};
  for (const auto& c : cases) {
    // The test refuses the line, and so does the update.
    EXPECT_EQ(UpdateArmAlignmentFromPolyline(record_, arm_->ArmIndex, c.Line, 0), -1) << c.Name;
    if (c.Line != &same) {
      EXPECT_EQ(UpdateArmAlignmentFromPolyline(record_, arm_->ArmIndex, c.Line, 1), -1) << c.Name;
    }
    const std::vector<sPoint> after = Vertices(arm_->Alignment);
    ASSERT_EQ(after.size(), before.size()) << c.Name;
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].x, before[i].x) << c.Name;
      EXPECT_EQ(after[i].y, before[i].y) << c.Name;
    }
    EXPECT_EQ(arm_->BlendPoint.x, blend.x) << c.Name;
    EXPECT_EQ(arm_->BlendPoint.y, blend.y) << c.Name;
  }
  // No arm of that number.
  EXPECT_EQ(UpdateArmAlignmentFromPolyline(record_, 99, &same, 1), -1);
  sPLine::Drop(&same);
  sPLine::Drop(&point);
}

}  // namespace
