#pragma once
// The engine with the object classes registered and a working drawing: the
// ground of the object enabler's in-process tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "EngineFixture.h"
#include "kovex/kvdb.h"

class swpaCorvaldGeneralEntity;
class swpaPathData;
struct DrawingSettings;

namespace objects_test {

class ObjectsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new drawing (the working one unless told otherwise), kept until the
  // test ends.
  KvDbDatabase* NewDrawing(bool working = true);
  // Reads a drawing file into a new database (not the working one); null
  // when the file does not read.
  KvDbDatabase* ReadDrawing(const std::filesystem::path& path);

  KvDbDatabase* db_ = nullptr;  // the first drawing, working
  std::vector<std::unique_ptr<KvDbDatabase>> drawings_;
};

// Appends the entity to the drawing's model space; it stays open for write
// (the caller closes it).
void AppendToModelSpace(KvDbDatabase* database, KvDbEntity* entity);

// A path entity with a core record in the drawing's model space (closed);
// its id.
KvDbObjectId AddPath(KvDbDatabase* database);

// The host's grid surface z = 0.1x + 0.2y + 3 over [0, 100] x [0, 100] in
// the drawing's model space (closed); its id.
KvDbObjectId AddPlaneSurface(KvDbDatabase* database);
double PlaneSurfaceZ(double x, double y);

// The first entity of model space that is of class T, opened for read (the
// caller closes it); null when there is none.
template <typename T>
T* FirstOfClass(KvDbDatabase* database);

// The settings object's settings of a drawing, made when missing.
DrawingSettings* SettingsOf(KvDbDatabase* database, KvDbObjectId* id = nullptr);

std::u16string Text(const char16_t* text);

}  // namespace objects_test

#include "ObjectsTestSupport.inl"
