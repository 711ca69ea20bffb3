// The parking module's self-test suite: the checks of the parking standards
// files in the global pool, the standard P of the root folder's "US_1400.kts"
// with its lists, and the conversions of that file between the binary
// container and JSON in each unit system.
#include <string>

#include "DrawingSettings.h"
#include "Parking.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_sChar.h"
#include "clay/selftest/CLAY_StandardFileChecks.h"
#include "clay/selftest/CLAY_UnitTests.h"
#include "db/DB_Records.h"
#include "platform/paths.h"

namespace {

constexpr int32_t kParkingStandardFiles = 16;
constexpr char16_t kUsStandardsFile[] = u"US_1400.kts";
constexpr char16_t kStandardP[] = u"8e98d3c9-c7dd-4a9a-b5e2-1d4b363521e2";
// The standards "US_1400.kts" holds.
constexpr int32_t kUsStandards = 2;

// Unit systems of the parking standards writer.
constexpr int32_t kBinary = 0;
constexpr int32_t kMetricKmh = 1;
constexpr int32_t kMetricMph = 2;
constexpr int32_t kImperial = 3;

constexpr int32_t kStructIdParkingLayoutStandard = 1251;
constexpr int32_t kStructIdParkingLayoutStandardGroup = 1261;

struct ParkingTraits {
  using File = ParkingLayoutStandardFile;
  static constexpr const char16_t* kCountTitle = u"Parking Standard File Count Test";
  static constexpr const char16_t* kLockTitle = u"Starting PRK None-Locked Standard Check";
  static constexpr const char16_t* kNotLockedText =
      u"=====================> Library is NOT a BRDL Locked parking standard:- %ls\n";
  static constexpr const char16_t* kUnsetTitle = u"parking Standards with unset GUID Test";
  static constexpr const char16_t* kUnsetText = u"=====================> Parking Standard has UNSET GUIDS:- %ls\n";
  static constexpr const char16_t* kDuplicatedTitle = u"Parking Standard Duplicated GUID Test";
  static constexpr const char16_t* kWriteReadTitle = u"Parking Standard New File Format write-read test";
  static constexpr const char16_t* kTestFileFormat = u"%ls%lsParkingStandard%li.kts";

  static LinkedList& Pool() { return Settings->ParkingStandards; }
  static bool IsStandard(const void* item) { return HeaderOf(item)->StructID == kStructIdParkingLayoutStandard; }
  static bool IsGroup(const void* item) { return HeaderOf(item)->StructID == kStructIdParkingLayoutStandardGroup; }
  static int32_t ItemID(const void* item) { return static_cast<const ParkingStandardTreeItem*>(item)->ID; }
  static int32_t ItemParentID(const void* item) { return static_cast<const ParkingStandardTreeItem*>(item)->ParentID; }
  static const sChar* ItemGUID(const void* item) { return static_cast<const ParkingLayoutStandard*>(item)->GUID; }
  static const sChar* ItemName(const void* item) { return static_cast<const ParkingLayoutStandard*>(item)->Name; }
  static const sChar* UserName(const void* user) { return static_cast<const User*>(user)->General.Name; }
  static int32_t UserAccessLevel(const void* user) { return static_cast<const User*>(user)->AccessLevel; }
  static int32_t Write(File* file, const char16_t* path) { return WriteOutParkingStandard(file, path, kBinary); }
  static int32_t Read(const char16_t* path, File** file) { return ReadInParkingStandard(path, 0, nullptr, file); }
  static void Drop(File** file) { DropParkingLayoutStandardFile(file); }
};

int32_t CountStandards(const ParkingLayoutStandardFile* file) {
  int32_t count = 0;
  for (const void* item = file ? file->Items.Head : nullptr; item; item = HeaderOf(item)->Next)
    if (ParkingTraits::IsStandard(item)) ++count;
  return count;
}

ParkingLayoutStandard* FindStandard(ParkingLayoutStandardFile* file, const char16_t* guid) {
  for (void* item = file ? file->Items.Head : nullptr; item; item = HeaderOf(item)->Next)
    if (ParkingTraits::IsStandard(item) && sCharString(ParkingTraits::ItemGUID(item)) == guid)
      return static_cast<ParkingLayoutStandard*>(item);
  return nullptr;
}

// The root folder's "US_1400.kts": the pool's file of that name, else the
// file read (then owned by the caller: `read` is set).
ParkingLayoutStandardFile* UsStandardsFile(const std::u16string& path, bool* read) {
  *read = false;
  const std::u16string name = platform::FileNameOf(path);
  for (auto* file = static_cast<ParkingLayoutStandardFile*>(Settings->ParkingStandards.Head); file;
       file = static_cast<ParkingLayoutStandardFile*>(HeaderOf(file)->Next))
    if (standard_file_checks::SameNameNoCase(platform::FileNameOf(file->FilePath), name.c_str())) return file;
  ParkingLayoutStandardFile* file = nullptr;
  if (ReadInParkingStandard(path.c_str(), 0, nullptr, &file) != 1 && file) DropParkingLayoutStandardFile(&file);
  *read = file != nullptr;
  return file;
}

// The expected size of each list of standard P.
struct ListCount {
  const char16_t* Title;
  LinkedList ParkingLayoutStandard::*List;
  int32_t Expected;
};
constexpr ListCount kStandardPLists[] = {
    {u"SafetyZone count", &ParkingLayoutStandard::SafetyZones, 2},
    {u"BayMarking count", &ParkingLayoutStandard::BayMarkings, 1},
    {u"BaySymbol count", &ParkingLayoutStandard::BaySymbols, 2},
    {u"BayType count", &ParkingLayoutStandard::BayTypes, 2},
    {u"ServiceType count", &ParkingLayoutStandard::ServiceTypes, 4},
    {u"VehicleClass count", &ParkingLayoutStandard::VehicleClasses, 2},
    {u"ValidAngle count", &ParkingLayoutStandard::ValidAngles, 4},
    {u"BaySize; count", &ParkingLayoutStandard::BaySizes, 32},
};

void StandardTests(const UnitTestCounters& c, const char16_t* root, const char16_t* options) {
  const std::u16string path = FormatUnitTestMessage(u"%ls/%ls", root, kUsStandardsFile);
  bool owned = false;
  ParkingLayoutStandardFile* file = UsStandardsFile(path, &owned);
  if (StartUnitTest(c.Started, u"Count US Standards in default file", options) == 1)
    EndUnitTestWith(c, CountStandards(file) == kUsStandards);

  if (StartUnitTest(c.Started, u"Check default standard exists", options) == 1) {
    DrawingSettings* drawing = CurrentDrawingSettingsPtr();
    ParkingLayoutStandard* standard = drawing ? FindStandard(drawing->ParkingStandardPool, kStandardP) : nullptr;
    if (!standard) standard = FindStandard(file, kStandardP);
    if (standard) {
      uint32_t sub = 0;
      for (const ListCount& list : kStandardPLists)
        SubUnitTest(c.Result, *c.Started, c.Failed, &sub, list.Title,
                    CountLListElements(&(standard->*list.List)) == list.Expected ? 1 : 0);
    }
    EndUnitTestWith(c, standard != nullptr);
  }
  if (owned) DropParkingLayoutStandardFile(&file);
}

// Reads a parking standards file; the file, or null.
ParkingLayoutStandardFile* ReadStandards(const char16_t* path) {
  ParkingLayoutStandardFile* file = nullptr;
  if (ReadInParkingStandard(path, 0, nullptr, &file) != 1 && file) DropParkingLayoutStandardFile(&file);
  return file;
}

void ConversionTests(const UnitTestCounters& c, const char16_t* root, const char16_t* output,
                     const char16_t* options) {
  const std::u16string source = FormatUnitTestMessage(u"%ls%ls%ls", root, u"\\", kUsStandardsFile);
  TemporaryUnitTestFile imperial(output, u"PRKSTD");
  TemporaryUnitTestFile kmh(output, u"PRKSTD");
  TemporaryUnitTestFile mph(output, u"PRKSTD");
  TemporaryUnitTestFile fromKmh(output, u"PRKSTD");
  TemporaryUnitTestFile fromMph(output, u"PRKSTD");
  ParkingLayoutStandardFile* held = ReadStandards(source.c_str());
  // Each step passes when a standards file is held after it.
  auto step = [&](const char16_t* title, auto&& action) {
    if (StartUnitTest(c.Started, title, options) != 1) return;
    action();
    EndUnitTestWith(c, held != nullptr);
  };
  auto write = [&](const TemporaryUnitTestFile& to, int32_t unitSystem) {
    if (held && (!to.Made() || WriteOutParkingStandard(held, to.Path(), unitSystem) != 1))
      DropParkingLayoutStandardFile(&held);
  };
  auto read = [&](const TemporaryUnitTestFile& from) {
    if (held) DropParkingLayoutStandardFile(&held);
    held = ReadStandards(from.Path());
  };
  step(u"Convert Parking Standards: Binary Format to JSON Format", [&] { write(imperial, kImperial); });
  step(u"Reading JSON Parking Standards (Imperial)", [&] { read(imperial); });
  step(u"Convert JSON Parking Standards: Imperial to Metric: Meter|Km/h", [&] { write(kmh, kMetricKmh); });
  step(u"Convert JSON Parking Standards: Imperial to Metric: Meter|Mph", [&] { write(mph, kMetricMph); });
  step(u"Reading JSON Parking Standards (Metric: Meter|Km/h)", [&] { read(kmh); });
  step(u"Write JSON Parking Standards (Imperial)", [&] { write(fromKmh, kImperial); });
  step(u"Reading JSON Parking Standards (Metric: Meter|mph)", [&] { read(mph); });
  step(u"Write JSON Parking Standards (Imperial)", [&] { write(fromMph, kImperial); });
  if (held) DropParkingLayoutStandardFile(&held);
  if (StartUnitTest(c.Started, u"Compare JSON format Parking Standards", options) == 1)
    EndUnitTestWith(c, CompareFilesByteForByte(imperial.Path(), fromKmh.Path()) == 1 &&
                           CompareFilesByteForByte(imperial.Path(), fromMph.Path()) == 1);
}

}  // namespace

int32_t RunPRKUnitTests(int32_t* result, uint32_t* started, int32_t* passed, int32_t* failed,
                        const char16_t* rootFolder, const char16_t* outputFolder, const char16_t* options) {
  const UnitTestCounters c{result, started, passed, failed};
  PrintUnitTestMessage(u"Starting PRK Unit tests\n");
  if (Settings) {
    standard_file_checks::RunStandardFileChecks<ParkingTraits>(c, outputFolder, options, kParkingStandardFiles);
    StandardTests(c, rootFolder, options);
    ConversionTests(c, rootFolder, outputFolder, options);
  }
  PrintUnitTestMessage(u"Finishing PRK Unit tests\n");
  return 1;
}
