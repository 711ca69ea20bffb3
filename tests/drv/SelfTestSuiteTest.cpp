/*
 * Checks the drawing self-test suite from outside, through the text it prints and the result it
 * hands back. Two table-driven tests first cover the helpers for turning-radius warnings: when a
 * warning is due, and how its length is written. The suite tests then open in-memory libraries,
 * each with one truck of a chosen GUID, and run the whole suite over them. The run is given no
 * library pointer, so the libraries must be open before it starts. Expectations search the
 * captured output for fragments, some spanning several lines to fix the order of the checks.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "LibraryBuilder.h"
#include "Slots.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Library.h"
#include "db/DB_Records.h"
#include "drv/selftest/DRV_UnitTests.h"

using testing_support::EngineTest;
using testing_support::U16;

namespace {

// The limit is 10,000 micrometres in either direction and is itself still allowed: 12,510,000
// against 12,500,000 passes, while 12,520,000 and 12,480,000 both warn. A stated radius of 0 or a
// calculated one of -1 means there is nothing to compare, so no warning follows however large the
// difference.
TEST(TurnRadiusRuleTest, WarnsOnlyBeyondTenMillimetres) {
  struct Case {
    const char* name;
    double stated, calculated;  // micrometres
    bool warns;
  };
  const Case cases[] = {
      {"half a centimetre more", 12500000, 12505000, false},
      {"two centimetres more", 12500000, 12520000, true},
      {"two centimetres less", 12500000, 12480000, true},
      {"exactly ten millimetres", 12500000, 12510000, false},
      {"no stated radius", 0, 12520000, false},
      {"radius not known", 12500000, -1, false},
  };
  for (const Case& t : cases) EXPECT_EQ(TurnRadiusNeedsWarning(t.stated, t.calculated), t.warns) << t.name;
}

// A turning-radius warning gives its lengths in the drawing's reporting unit.
TEST_F(EngineTest, TurnRadiusWarningsSpeakTheReportingUnit) {
  struct Case {
    const char* name;
    const char16_t* unit;  // abbreviation, null for a drawing without a reporting unit
    const char* text;
  };
  // The feet case also pins the rounding: 12,500,000 / 304,800 is 41.010499, just under the half,
  // so three decimals give 41.010 and not 41.011.
  const Case cases[] = {
      {"metres", u"m", "12.500 m"},         // 12,500,000 um / 1,000,000
      {"feet", u"ft", "41.010 ft"},         // 12,500,000 um / 304,800 = 41.0105
      {"millimetres", u"mm", "12500.000 mm"},
      {"no unit: metres", nullptr, "12.500 m"},
  };
  auto settings = std::make_unique<DrawingSettings>();
  for (const Case& t : cases) {
    settings->ReportingUnits = t.unit ? FindUnitFromAbreviation(1, t.unit) : nullptr;
    // A failed lookup would leave null, which reports in metres, so the metres case could pass
    // without its unit ever being found.
    if (t.unit) {
      ASSERT_NE(settings->ReportingUnits, nullptr) << t.name;
    }
    EXPECT_EQ(testing_support::U8(ReportedLength(settings.get(), 12500000)), t.text) << t.name;
  }
}

class DrvSelfTestSuiteTest : public EngineTest {
 protected:
  // An open library of the name with one rigid truck of the GUID.
  LibraryFileDetails* OpenLibrary(const char16_t* name, const char16_t* guid) {
    LibraryFileDetails* library = nullptr;
    EXPECT_EQ(CreateLibraryDatabaseInMemory(nullptr, kLibraryBare, name, &library), 1);
    CopyTosChar(__FILE__, __LINE__, &library->General.Name, name);
    const library_builder::RigidTruck truck = library_builder::AddRigidTruck(library);
    auto* vehicle = static_cast<Vehicle*>(truck.Vehicle->MappedRecord);
    CopyTosChar(__FILE__, __LINE__, &vehicle->GUID, guid);
    return library;
  }
  // Runs the suite over whatever libraries the test has opened and returns its printed text.
  // Capturing has to begin before the run, and fetching the text ends it. The output directory
  // lies under the fixture's root and is created beforehand.
  std::string Run() {
    const std::string output = (root_.path() / "out").string();
    std::filesystem::create_directories(output);
    testing::internal::CaptureStdout();
    RunDRVUnitTests(&result_, &started_, &passed_, &failed_, u"", U16(output).c_str(), u"");
    return testing::internal::GetCapturedStdout();
  }
  // Starts at 1 so that the -1 expected after a failed check can only have been written by the
  // run.
  int32_t result_ = 1;
  uint32_t started_ = 0;
  int32_t passed_ = 0;
  int32_t failed_ = 0;
};

// Both libraries share name and GUID, so their vehicles give no difference to report; the repeated
// name alone must fail the first check.
TEST_F(DrvSelfTestSuiteTest, LibrariesOfOneNameFailEvenWithEqualVehicles) {
  OpenLibrary(u"Same", u"guid-1");
  OpenLibrary(u"Same", u"guid-1");
  const std::string out = Run();
  EXPECT_NE(out.find("starting test 1: Starting DRV Library Names Check\nMatching Named Library Found:- Same\n"),
            std::string::npos)
      << out;
  // One fragment runs from the end of test 1 to the verdict of test 2, showing that a failure does
  // not stop the checks after it.
  EXPECT_NE(out.find("Test Library:- \nfinished test: FAILED\nstarting test 2: Vehicles with unset GUID Test\n"
                     "finished test: PASSED"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Vehicle is missing"), std::string::npos) << out;
  EXPECT_EQ(result_, -1);
}

// The second and third GUIDs differ in letter case alone and must still count as the same. Both
// libraries holding the pair are then listed as having duplicates, not just the one where the
// repeat was noticed.
TEST_F(DrvSelfTestSuiteTest, UnsetAndRepeatedGUIDsAreReported) {
  OpenLibrary(u"First", u"UNSET-1");
  OpenLibrary(u"Second", u"abc-123");
  OpenLibrary(u"Third", u"ABC-123");
  const std::string out = Run();
  EXPECT_NE(out.find("=====================> Library has UNSET GUIDS:- First\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Vehicle With SAME GUID:- Third - "), std::string::npos) << out;
  EXPECT_NE(out.find("=====================> Library has DUPLICATE GUIDS:- Second\n"), std::string::npos) << out;
  EXPECT_NE(out.find("=====================> Library has DUPLICATE GUIDS:- Third\n"), std::string::npos) << out;
  // The numbers follow the counter: the vehicle check counts without a line.
  EXPECT_NE(out.find("starting test 5: Vehicle Library New File Format write-read test\nFailed to find GB Library"),
            std::string::npos)
      << out;
  EXPECT_EQ(result_, -1);
}

// A vehicle deleted from an open library stays in its map until the library
// is saved; the suite neither counts nor checks it, and a vehicle put back
// in its place with the same GUID is no duplicate.
TEST_F(DrvSelfTestSuiteTest, ADeletedVehicleIsNoVehicleOfItsLibrary) {
  LibraryFileDetails* library = OpenLibrary(u"Fleet", u"guid-7");
  const ObjectMapEntry* deleted = nullptr;
  // Walks the library's linked object map and stops at the first vehicle entry, which is the truck
  // OpenLibrary added.
  for (const void* item = library->ObjectMap.Head; item && !deleted; item = HeaderOf(item)->Next)
    if (static_cast<const ObjectMapEntry*>(item)->ObjectStructID == kStructIdVehicle)
      deleted = static_cast<const ObjectMapEntry*>(item);
  ASSERT_NE(deleted, nullptr);
  ASSERT_EQ(DeleteObjectTreeObject(library, deleted->General.ID), 1);
  // The replacement takes the deleted truck's GUID, so a check that still read the deleted entry
  // would find guid-7 twice.
  const library_builder::RigidTruck again = library_builder::AddRigidTruck(library);
  CopyTosChar(__FILE__, __LINE__, &static_cast<Vehicle*>(again.Vehicle->MappedRecord)->GUID, u"guid-7");
  const std::string out = Run();
  EXPECT_NE(out.find("starting test 3: Vehicle Duplicated GUID Test\nfinished test: PASSED\n"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("Vehicle With SAME GUID"), std::string::npos) << out;
  // The opening bracket closes off the number, so a count such as 10 cannot match.
  EXPECT_NE(out.find("Total Vehicles:- 1 ("), std::string::npos) << out;
  EXPECT_NE(out.find("Overall Total Vehicles:- 1 ("), std::string::npos) << out;
}

}  // namespace
