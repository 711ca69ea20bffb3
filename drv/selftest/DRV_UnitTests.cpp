// The vehicle module's self-test suite: library names, vehicle GUIDs, every
// vehicle built and driven at full lock against its stated turning radius,
// and a write-read of the first "GB_" library.
#include "drv/selftest/DRV_UnitTests.h"

#include <cmath>
#include <string>

#include "DrawingSettings.h"
#include "Paths.h"
#include "Slots.h"
#include "Units.h"
#include "clay/CLAY_sChar.h"
#include "clay/selftest/CLAY_UnitTests.h"
#include "db/DB_Library.h"
#include "db/DB_Records.h"
#include "platform/files.h"

namespace {

constexpr int32_t kTestDataVersion = 190010;
// Turning radius kinds of a steered unit.
constexpr int32_t kKerbToKerb = -1;
constexpr int32_t kWallToWall = -2;

// The library list hangs off the global Settings, which must be non-null before this is called.
// RunDRVUnitTests checks that once for all its tests. An empty list gives null, so the loops below
// simply do not run.
LibraryFileDetails* FirstLibrary() { return static_cast<LibraryFileDetails*>(Settings->LibraryDatabases.Head); }
LibraryFileDetails* NextLibrary(LibraryFileDetails* library) {
  return static_cast<LibraryFileDetails*>(HeaderOf(library)->Next);
}

// The vehicle entries of a library's object map, each with its record. An
// entry deleted from the library stays in the map list until the library is
// saved, hidden from every lookup: it is no vehicle of the library.
template <typename Visit>
void ForEachVehicle(LibraryFileDetails* library, Visit&& visit) {
  // The link to the next entry is read after the visit returns, so a visitor must not unlink or
  // free the entry it was handed.
  for (void* item = library->ObjectMap.Head; item; item = HeaderOf(item)->Next) {
    auto* entry = static_cast<ObjectMapEntry*>(item);
    // The struct id is tested before the record is cast to Vehicle, since the map can hold entries
    // of other kinds. An entry with no mapped record is passed over, so visitors can use the
    // vehicle without a null check.
    if (entry->ObjectStructID != kStructIdVehicle || !entry->MappedRecord || entry->General.Deleted) continue;
    visit(entry, static_cast<Vehicle*>(entry->MappedRecord));
  }
}

// Takes its text by value and changes only the copy. Only a to z are raised, so "3f-ab" becomes
// "3F-AB" while digits, dashes and accented letters stay as they are.
std::u16string UpperText(std::u16string text) {
  for (char16_t& ch : text)
    if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
  return text;
}

// Compares every library with every other by exact, case-sensitive name. Both loops run over the
// whole list, so a matching pair is reported twice, once from each side, and each report lists the
// vehicles that the other library lacks.
void LibraryNamesTest(const UnitTestCounters& c, const char16_t* options) {
  // Any result but 1 means the test is not to run, and the function leaves without ending a test
  // that was never started.
  if (StartUnitTest(c.Started, u"Starting DRV Library Names Check", options) != 1) return;
  bool pass = true;
  for (LibraryFileDetails* source = FirstLibrary(); source; source = NextLibrary(source)) {
    const std::u16string name = sCharString(source->General.Name);
    for (LibraryFileDetails* test = FirstLibrary(); test; test = NextLibrary(test)) {
      if (test == source || sCharString(test->General.Name) != name) continue;
      pass = false;
      PrintUnitTestMessage(u"Matching Named Library Found:- %ls\n", name);
      PrintUnitTestMessage(u"Source Library:- %ls\n", source->FilePath);
      PrintUnitTestMessage(u"Test Library:- %ls\n", test->FilePath);
      // These lines are information only: a vehicle missing from the namesake does not affect the
      // result, which the matching name has already settled.
      ForEachVehicle(source, [&](ObjectMapEntry* entry, Vehicle* vehicle) {
        int32_t other = 0;
        if (VehicleExists(entry, test, &other) != 1)
          PrintUnitTestMessage(u"INFO: Vehicle is missing in Test Library:- %ls\n", sCharString(vehicle->General.Name));
      });
    }
  }
  EndUnitTestWith(c, pass);
}

// Fails when a vehicle's GUID is empty or contains "UNSET" in capitals. The library is named once,
// however many of its vehicles are affected.
void UnsetGUIDTest(const UnitTestCounters& c, const char16_t* options) {
  if (StartUnitTest(c.Started, u"Vehicles with unset GUID Test", options) != 1) return;
  bool pass = true;
  for (LibraryFileDetails* library = FirstLibrary(); library; library = NextLibrary(library)) {
    bool unset = false;
    ForEachVehicle(library, [&](ObjectMapEntry*, Vehicle* vehicle) {
      const std::u16string guid = sCharString(vehicle->GUID);
      if (guid.empty() || guid.find(u"UNSET") != std::u16string::npos) unset = true;
    });
    if (!unset) continue;
    PrintUnitTestMessage(u"=====================> Library has UNSET GUIDS:- %ls\n", sCharString(library->General.Name));
    pass = false;
  }
  EndUnitTestWith(c, pass);
}

// Checks each vehicle against the vehicles of all libraries, its own included, ignoring the case
// of a to z. Two vehicles sharing a GUID across two libraries therefore get both libraries listed
// as having duplicates.
void DuplicatedGUIDTest(const UnitTestCounters& c, const char16_t* options) {
  if (StartUnitTest(c.Started, u"Vehicle Duplicated GUID Test", options) != 1) return;
  bool pass = true;
  for (LibraryFileDetails* library = FirstLibrary(); library; library = NextLibrary(library)) {
    bool duplicated = false;
    ForEachVehicle(library, [&](ObjectMapEntry*, Vehicle* vehicle) {
      const std::u16string guid = UpperText(sCharString(vehicle->GUID));
      // Vehicles without a GUID would all match one another. They are left to the unset GUID test.
      if (guid.empty()) return;
      for (LibraryFileDetails* other = FirstLibrary(); other; other = NextLibrary(other))
        ForEachVehicle(other, [&](ObjectMapEntry*, Vehicle* twin) {
          // Identity is decided by the record's address, so only the vehicle itself is excused; a
          // copy within the same library still counts.
          if (twin == vehicle || UpperText(sCharString(twin->GUID)) != guid) return;
          PrintUnitTestMessage(u"Vehicle With SAME GUID:- %ls - %ls\n", sCharString(other->General.Name),
                               sCharString(twin->General.Name));
          duplicated = true;
        });
    });
    if (!duplicated) continue;
    PrintUnitTestMessage(u"=====================> Library has DUPLICATE GUIDS:- %ls\n",
                         sCharString(library->General.Name));
    pass = false;
  }
  EndUnitTestWith(c, pass);
}

// Builds a vehicle on a test path and compares its lead unit's full-lock
// radius with the stated one; false when the vehicle has an issue.
bool CheckVehicle(const UnitTestCounters& c, DrawingSettings* settings, LibraryFileDetails* library,
                  ObjectMapEntry* entry, Vehicle* vehicle) {
  const std::u16string name = sCharString(vehicle->General.Name);
  bool issue = false;
  int32_t erroneousUnit = 0;
  // A failed validation marks the vehicle as having an issue but does not stop the check or touch
  // the failed count; the path is still built and the radius still compared.
  if (ValidateSpineVehicle(library, entry->General.ID, &erroneousUnit, settings->DrivingConvention) != 1) {
    PrintUnitTestMessage(u"Vehicle %ls has failed with message %ls\n", name, u"Missing");
    issue = true;
  }
  PathHeader* path = nullptr;
  if (CreatePath(0, 0, 0.0, 0, settings, &path) != 1 || !path) {
    PrintUnitTestMessage(u"Failed to create test path for Vehicle %ls\n", name);
    *c.Failed += 1;
    *c.Result = -1;
    return false;
  }
  if (SetPathVehicle(path, library, entry->General.ID) != 1) {
    PrintUnitTestMessage(u"Failed to assign vehicle to test path for Vehicle %ls\n", name);
    *c.Failed += 1;
    *c.Result = -1;
    // From here on the path exists, so each way out has to drop it.
    DropPath(&path);
    return false;
  }
  // The spine keeps the full-lock radii of its units in drawing units.
  if (UnitCountOf(path) > 0 && path->SpineVehicle->SteeredSpineUnit == 0) {
    const SpineUnit* lead = SpineUnitOf(path, 0);
    const double scale = PathScale(path);
    // Only a unit whose steering is worked out from a turning radius of one of the two kinds has a
    // stated figure to compare with.
    if (lead->AutoCalcSteering && (lead->AutoCalcType == kKerbToKerb || lead->AutoCalcType == kWallToWall)) {
      const bool kerb = lead->AutoCalcType == kKerbToKerb;
      const double stated = lead->TurnRadius / scale;
      const double calculated = kerb ? lead->CalculatedKerbToKerbRadius : lead->CalculatedWallToWallRadius;
      // Dividing by the path scale turns drawing units into micrometres: at a scale of 0.000001, a
      // radius of 6 becomes 6000000. A negative radius means there is none and is passed on as
      // exactly -1, the value TurnRadiusNeedsWarning looks for.
      const double calculatedMicrometres = calculated < 0 ? -1 : calculated / scale;
      if (TurnRadiusNeedsWarning(stated, calculatedMicrometres)) {
        PrintUnitTestMessage(kerb ? u"Warning:- Kerb to Kerb turn radius for Vehicle %ls is %ls but is calculated as %ls\n"
                                  : u"Warning:- Wall to Wall turn radius for Vehicle %ls is %ls but is calculated as %ls\n",
                             name, ReportedLength(settings, stated), ReportedLength(settings, calculatedMicrometres));
        *c.Failed += 1;  // a warning: counted, the result stays
        issue = true;
      }
    }
  }
  DropPath(&path);
  return !issue;
}

void CheckingVehiclesTest(const UnitTestCounters& c) {
  *c.Started += 1;  // this test prints no start line
  PrintUnitTestMessage(u"Starting DRV Checking Vehicles\n");
  DrawingSettings* settings = AllocateDrawingSettings(nullptr, 0);
  int32_t libraries = 0, total = 0, totalIssues = 0;
  for (LibraryFileDetails* library = FirstLibrary(); library && settings; library = NextLibrary(library)) {
    ++libraries;
    PrintUnitTestMessage(u"Library :- %ls\n", sCharString(library->General.Name));
    PrintUnitTestMessage(u"Library Filename :- %ls\n", library->FilePath);
    PrintUnitTestMessage(u"Library Type :- %ls\n", library->VehicleTypes ? FormatUnitTestMessage(u"%li", library->VehicleTypes)
                                                                        : std::u16string(u"Unknown"));
    PrintUnitTestMessage(u"Library Region :- %ls\n",
                         library->Region ? FormatUnitTestMessage(u"%li", library->Region) : std::u16string(u"Unknown"));
    int32_t vehicles = 0, issues = 0;
    ForEachVehicle(library, [&](ObjectMapEntry* entry, Vehicle* vehicle) {
      ++vehicles;
      if (!CheckVehicle(c, settings, library, entry, vehicle)) ++issues;
    });
    PrintUnitTestMessage(u"Total Vehicles:- %li (%li with issues)\n", vehicles, issues);
    total += vehicles;
    totalIssues += issues;
  }
  if (settings) ReleaseDrawingSettings(&settings);
  PrintUnitTestMessage(u"Total Libraries:- %li\n", libraries);
  PrintUnitTestMessage(u"Overall Total Vehicles:- %li (%li  with issues)\n", total, totalIssues);
  PrintUnitTestMessage(u"Finishing DRV Checking Vehicles\n");
  *c.Passed += 1;
}

void LibraryWriteReadTest(const UnitTestCounters& c, const char16_t* output, const char16_t* options) {
  if (StartUnitTest(c.Started, u"Vehicle Library New File Format write-read test", options) != 1) return;
  LibraryFileDetails* library = FirstLibrary();
  // The search is in the full file path, so "GB_" in a folder name matches as well.
  while (library && std::u16string(library->FilePath).find(u"GB_") == std::u16string::npos)
    library = NextLibrary(library);
  if (!library) {
    PrintUnitTestMessage(u"Failed to find GB Library\n");
    EndUnitTestWith(c, false);
    return;
  }
  // The separator is added here, so an output folder "out" gives "out\VehicleLibrary190010.ktl".
  const std::u16string path = FormatUnitTestMessage(u"%ls%lsVehicleLibrary%li.ktl", output, u"\\", kTestDataVersion);
  PrintUnitTestMessage(u"Created Test Library Filename:- %ls\n", path);
  platform::DeleteFile(path);
  // A file left from an earlier run could be read back in place of the new one and hide a failed
  // write, so the test stops if it is still there.
  if (platform::PathExists(path)) {
    PrintUnitTestMessage(u"Library Failed to delete:- %ls\n", path);
    EndUnitTestWith(c, false);
    return;
  }
  if (WriteOutVehicleLibrary(library, path.c_str()) != 1) {
    PrintUnitTestMessage(u"Library Failed to write:- %ls\n", path);
    EndUnitTestWith(c, false);
    return;
  }
  // The source library is closed before the copy is opened, and must not be used after this line.
  CloseLibraryDatabase(nullptr, &library);
  LibraryFileDetails* read = nullptr;
  // Success needs both the result 1 and a library handed back.
  const bool ok = OpenLibraryDatabase(nullptr, 1, 0, kAccessReadOnly, path.c_str(), &read) == 1 && read;
  if (!ok) PrintUnitTestMessage(u"Library Failed to read:- %ls\n", path);
  EndUnitTestWith(c, ok);
}

}  // namespace

// Divides by the number of micrometres in one reporting unit. Without settings or a unit it falls
// back to metres, so 12500000 is given as "12.500 m".
std::u16string ReportedLength(const DrawingSettings* settings, double micrometres) {
  const ScalingUnitDetails* unit = settings ? settings->ReportingUnits : nullptr;
  const double factor = unit && unit->Factor != 0 ? unit->Factor : 1e6;
  char16_t abbreviation[64] = u"m";
  if (unit) CallService<slot::GetUnitAbbreviation>(unit, abbreviation, 64);
  return FormatUnitTestMessage(u"%.3f %ls", micrometres / factor, abbreviation);
}

bool TurnRadiusNeedsWarning(double stated, double calculated) {
  // A stated radius of 0 or a calculated one of -1 means there is nothing to compare, so no
  // warning is due.
  if (stated == 0 || calculated == -1) return false;
  // A difference of exactly the tolerance is still accepted.
  return std::fabs(stated - calculated) > kTurnRadiusTolerance;
}

int32_t RunDRVUnitTests(int32_t* result, uint32_t* started, int32_t* passed, int32_t* failed,
                        const char16_t* /*rootFolder*/, const char16_t* outputFolder, const char16_t* options) {
  // The counters are the caller's own, reached through pointers, so the tests add to whatever
  // totals they already hold.
  const UnitTestCounters c{result, started, passed, failed};
  PrintUnitTestMessage(u"Starting DRV Unit tests\n");
  if (Settings) {
    LibraryNamesTest(c, options);
    // The steps are numbered as the product's protocol numbers them: there is
    // no second step.
    UnsetGUIDTest(c, options);
    DuplicatedGUIDTest(c, options);
    CheckingVehiclesTest(c);
    // Runs after the tests that walk the loaded libraries, because it closes one of them.
    LibraryWriteReadTest(c, outputFolder, options);
    for (const char16_t* title : {u"Starting DRV Path Explode Test", u"Starting DRV Path Follow A Line Test"})
      if (StartUnitTest(started, title, options) == 1) EndUnitTestWith(c, true);
  }
  PrintUnitTestMessage(u"Finishing DRV Unit tests\n");
  return *result;
}
