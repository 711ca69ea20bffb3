// Writing the default elevation tables from a library's built-in types.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EngineRun.h"
#include "OutlineTestSupport.h"
#include "TestSupport.h"
#include "rpt/RPT_DefaultElevations.h"

namespace {

using namespace outline_testing;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::U16;

int32_t g_answersBeforeCancel = -1;  // -1 never cancels
int32_t HostShow(WindowHandle, const char16_t*, const char16_t*, int32_t, int32_t) { return 1; }
int32_t HostQuiet(int32_t) { return 1; }
int32_t HostKill() { return 1; }
int32_t CancelAfter() {
  if (g_answersBeforeCancel < 0) return 0;
  return g_answersBeforeCancel-- == 0 ? 1 : 0;
}

class DefaultElevationWriterTest : public OutlineBuilderTest {
 protected:
  void SetUp() override {
    OutlineBuilderTest::SetUp();
    g_answersBeforeCancel = -1;
    // The please-wait indicator of a host whose user cancels on cue.
    StoreSlot<slot::HostShowPleaseWaitDialog>(Settings, HostShow);
    StoreSlot<slot::HostUpdatePleaseWaitDialog>(Settings, HostQuiet);
    StoreSlot<slot::HostKillPleaseWaitDialog>(Settings, HostKill);
    StoreSlot<slot::HostIsPleaseWaitDialogCancelling>(Settings, CancelAfter);
  }
  // A unit of a built-in type (-7) whose elevation group holds a rectangle,
  // a circle, a front cutline and a three-point polyline, plus a line shape
  // without points.
  ObjectMapEntry* BuiltInUnit(int32_t type) {
    RigidTruck truck = AddRigidTruck(library_);
    RecordOf<Unit>(truck.Unit)->General.TypeID = type;
    ObjectMapEntry* group = Place(AddShapeGroup(library_, truck.Unit, -4), 0, truck.Front);
    AddShapeAt(library_, group, -41, 1000000, 200000, Dims({2570000, 150000}));
    AddShapeAt(library_, group, -43, 500000, 700000, Dims({300000}));
    AddShapeAt(library_, group, -51, -1000000, 0, Dims({3310000}));
    AddLineShape(library_, group, 0, 100000, {{0, 0, 0}, {10, 20, 0}, {30, 40, 0}});
    AddShapeAt(library_, group, -42, 0, 0, Dims({}));
    return truck.Unit;
  }
  std::string Shapes() const { return ReadBytes(folder_.path() / "RPT_defelv.h"); }
  std::string Vertices() const { return ReadBytes(folder_.path() / "RPT_defelvvx.h"); }
  int32_t Write() { return WriteDefaultElevationHeaderFiles(library_, U16(folder_.path().string()).c_str()); }
  TempDir folder_;
};

std::string ShapeRow(const char* name, std::initializer_list<long> v) {
  std::string row = "{ ";
  auto it = v.begin();
  char cell[32];
  std::snprintf(cell, sizeof cell, "%10li, ", *it++);
  row += cell;
  std::string padded = std::string("SH_TYPE_") + name;
  padded.resize(22, ' ');
  row += padded + ", ";
  for (; it != v.end(); ++it) {
    std::snprintf(cell, sizeof cell, "%10li, ", *it);
    row += cell;
  }
  return row + "},\n";
}

TEST_F(DefaultElevationWriterTest, RowsOfEveryWrittenShapeInTheGeneratedFormats) {
  ObjectMapEntry* unit = BuiltInUnit(-7);
  std::vector<ObjectMapEntry*> shapes;
  for (ObjectMapEntry* group : Ordered(library_, unit, kStructIdShapeGroup))
    shapes = Ordered(library_, group, kStructIdShape);
  ASSERT_EQ(shapes.size(), 5u);
  auto id = [&](int i) { return static_cast<long>(shapes[i]->General.ID); };
  ASSERT_EQ(Write(), 1);
  EXPECT_EQ(Shapes(), "//Auto Generated file Do Not Edit\n" +
                          ShapeRow("Rectangle", {-7, id(0), 1000000, 200000, 0, 0, 2570000, 150000, 0, 0, 0}) +
                          ShapeRow("Circle", {-7, id(1), 500000, 700000, 0, 0, 300000, 0, 0, 0, 0}) +
                          ShapeRow("CutlineFront", {-7, id(2), -1000000, 0, 0, 0, 3310000, 0, 0, 0, 0}) +
                          ShapeRow("Polyline", {-7, id(3), 0, 100000, 0, 3, 0, 0, 0, 0, 0}));
  char rows[256];
  std::snprintf(rows, sizeof rows, "{ %10li, %10li, %10li, %10li },\n{ %10li, %10li, %10li, %10li },\n"
                "{ %10li, %10li, %10li, %10li },\n\n",
                id(3), 0L, 0L, 0L, id(3), 10L, 20L, 0L, id(3), 30L, 40L, 0L);
  EXPECT_EQ(Vertices(), std::string("//Auto Generated file Do Not Edit\n") + rows);
  EXPECT_EQ(ShapeRow("CutlineLower", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}).substr(0, 38),
            "{          1, SH_TYPE_CutlineLower  , ");
}

TEST_F(DefaultElevationWriterTest, UnitsSharingATypeAndUnitsOfOtherTypesContributeNothing) {
  BuiltInUnit(-9);
  BuiltInUnit(-9);
  BuiltInUnit(-1);
  ASSERT_EQ(Write(), 1);
  EXPECT_EQ(Shapes(), "//Auto Generated file Do Not Edit\n");
  EXPECT_EQ(Vertices(), "//Auto Generated file Do Not Edit\n");
}

TEST_F(DefaultElevationWriterTest, BodiesAreSkippedWithAMessage) {
  RigidTruck truck = AddRigidTruck(library_);
  RecordOf<Unit>(truck.Unit)->General.TypeID = -7;
  ObjectMapEntry* group = Place(AddShapeGroup(library_, truck.Unit, -4), 0, truck.Front);
  AddShapeAt(library_, group, -55, 0, 0, Dims({10000000, 2500000}));
  testing_support::CommandLineCapture().clear();
  ASSERT_EQ(Write(), 1);
  EXPECT_EQ(Shapes(), "//Auto Generated file Do Not Edit\n");
  EXPECT_NE(testing_support::CommandLineCapture().find(
                u"Some profile outlines contained SH_TYPE_TractorUnitBody, SH_TYPE_TramBody or SH_TYPE_AircraftBody "
                u"these were skipped"),
            std::u16string::npos);
}

TEST_F(DefaultElevationWriterTest, ACancelKeepsWhatWasWrittenInBothFiles) {
  BuiltInUnit(-7);
  BuiltInUnit(-8);
  // The walk asks before every entry: cancel once the first unit is done.
  int32_t entriesOfFirstVehicle = 0;
  for (void* e = library_->ObjectMap.Head; e; e = HeaderOf(e)->Next) {
    ++entriesOfFirstVehicle;
    if (static_cast<ObjectMapEntry*>(e)->ObjectStructID == kStructIdUnit) break;
  }
  g_answersBeforeCancel = entriesOfFirstVehicle;
  ASSERT_EQ(Write(), 1);
  EXPECT_NE(Shapes().find("-7, "), std::string::npos);
  EXPECT_EQ(Shapes().find("-8, "), std::string::npos);
  EXPECT_NE(Vertices().find("},\n\n"), std::string::npos);
}

TEST_F(DefaultElevationWriterTest, AFolderThatCannotTakeTheFilesFailsAndLeavesNothing) {
  BuiltInUnit(-7);
  const std::u16string missing = U16((folder_.path() / "missing").string());
  EXPECT_EQ(WriteDefaultElevationHeaderFiles(library_, missing.c_str()), -1);
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

TEST_F(DefaultElevationWriterTest, OldFilesAreReplacedWhole) {
  {
    std::FILE* f = std::fopen((folder_.path() / "RPT_defelv.h").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("old rows\n", f);
    std::fclose(f);
  }
  ASSERT_EQ(Write(), 1);
  EXPECT_EQ(Shapes(), "//Auto Generated file Do Not Edit\n");
  int32_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.path())) ++files;
  EXPECT_EQ(files, 2) << "no temporary file is left behind";
}

}  // namespace
