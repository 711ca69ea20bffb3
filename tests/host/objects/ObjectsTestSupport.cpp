#include "ObjectsTestSupport.h"

#include "DrawingSettings.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_Services.h"
#include "host/common/HOST_SettingsObject.h"
#include "kovex/host.h"
#include "kovex/kvdbents.h"
#include "LibraryBuilder.h"

namespace objects_test {

// A path is filed with its vehicle: a rigid truck of a library of its own
// (the path keeps a copy).
inline void GiveTruck(PathHeader* path) {
  LibraryFileDetails* library = nullptr;
  CreateLibraryDatabaseInMemory(nullptr, kLibraryInMemoryPool, u"Trucks", &library);
  const library_builder::RigidTruck truck = library_builder::AddRigidTruck(library);
  SetPathVehicle(path, library, truck.Vehicle->General.ID);
  CloseLibraryDatabase(nullptr, &library);
}

void ObjectsTest::SetUp() {
  EngineTest::SetUp();
  RegisterDbxClasses();
  db_ = NewDrawing();
}

void ObjectsTest::TearDown() {
  // The drawings go while the engine is up: their objects hold its records.
  kovex::SetWorkingDatabase(nullptr);
  drawings_.clear();
  db_ = nullptr;
  // The engine keeps some settings for the life of the process: those of
  // newer data, and those it made for a drawing whose settings entry names
  // no settings object. The next test starts the engine afresh, so they go
  // here, now that no drawing of this test holds them.
  while (Settings && Settings->DrawingSettingsList.Head) {
    auto* record = static_cast<DrawingSettings*>(Settings->DrawingSettingsList.Head);
    record->IncompatibleData = 0;
    record->UsedCounter = 1;
    DrawingSettings* released = record;
    ReleaseDrawingSettings(&released);
    if (Settings->DrawingSettingsList.Head == record) break;
  }
  UnregisterDbxClasses();
  EngineTest::TearDown();
}

KvDbDatabase* ObjectsTest::NewDrawing(bool working) {
  drawings_.push_back(std::make_unique<KvDbDatabase>(true));
  if (working) kovex::SetWorkingDatabase(drawings_.back().get());
  return drawings_.back().get();
}

KvDbDatabase* ObjectsTest::ReadDrawing(const std::filesystem::path& path) {
  auto database = std::make_unique<KvDbDatabase>(false);
  if (database->readDwgFile(path.u16string()) != Kv::eOk) {
    ADD_FAILURE() << testing_support::U8(database->lastFileError());
    return nullptr;
  }
  drawings_.push_back(std::move(database));
  return drawings_.back().get();
}

void AppendToModelSpace(KvDbDatabase* database, KvDbEntity* entity) {
  KvDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(kvdbOpenObject(model, database->modelSpaceId(), Kv::kForWrite), Kv::eOk);
  KvDbObjectId id;
  ASSERT_EQ(model->appendKvDbEntity(id, entity), Kv::eOk);
  model->close();
}

KvDbObjectId AddPath(KvDbDatabase* database) {
  auto* path = new swpaPathData();
  AppendToModelSpace(database, path);
  EXPECT_EQ(path->CreatePathDataInDrawing(0, 0, database), 1);
  GiveTruck(path->Path());
  const KvDbObjectId id = path->objectId();
  path->close();
  return id;
}

double PlaneSurfaceZ(double x, double y) { return 0.1 * x + 0.2 * y + 3; }

KvDbObjectId AddPlaneSurface(KvDbDatabase* database) {
  auto* grid = new KvDbGridSurface();
  std::vector<double> z;
  for (int32_t row = 0; row <= 10; ++row)
    for (int32_t column = 0; column <= 10; ++column) z.push_back(PlaneSurfaceZ(10.0 * column, 10.0 * row));
  EXPECT_EQ(grid->setGrid({0, 0, 0}, 10, 10, 11, 11, z), Kv::eOk);
  AppendToModelSpace(database, grid);
  const KvDbObjectId id = grid->objectId();
  grid->close();
  return id;
}

DrawingSettings* SettingsOf(KvDbDatabase* database, KvDbObjectId* id) {
  return GetDrawingSettingsFromDatabase(database, id);
}

std::u16string Text(const char16_t* text) { return text ? text : u""; }

}  // namespace objects_test
