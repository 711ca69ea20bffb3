// The junction module's self-test suite: the checks of the junction
// standards files in the global pool and the conversions of a standards file
// between the binary container and JSON.
#include <string>

#include "JunctionStandards.h"
#include "clay/CLAY_sChar.h"
#include "clay/selftest/CLAY_StandardFileChecks.h"
#include "clay/selftest/CLAY_UnitTests.h"
#include "db/DB_Records.h"
#include "jtn/JTN_Standards.h"

namespace {

// The standards files that the root folder holds.
constexpr int32_t kJunctionStandardFiles = 16;
// The file the conversions start from, in the root folder.
constexpr char16_t kConversionSource[] = u"US_1400.ktj";
// Unit systems of the writer: 0 the binary container, 1 JSON.
constexpr int32_t kBinary = 0;
constexpr int32_t kJson = 1;

struct JunctionTraits {
  using File = LibraryStandardFile;
  static constexpr const char16_t* kCountTitle = u"Junction Standard File Count Test";
  static constexpr const char16_t* kLockTitle = u"Starting JTN None-Locked Standard Check";
  static constexpr const char16_t* kNotLockedText =
      u"=====================> Library is NOT a BRDL Locked junction standard:- %ls\n";
  static constexpr const char16_t* kUnsetTitle = u"Junction Standards with unset GUID Test";
  static constexpr const char16_t* kUnsetText = u"=====================> Junction Standard has UNSET GUIDS:- %ls\n";
  static constexpr const char16_t* kDuplicatedTitle = u"Junction Standard Duplicated GUID Test";
  static constexpr const char16_t* kWriteReadTitle = u"Junction Standard New File Format write-read test";
  static constexpr const char16_t* kTestFileFormat = u"%ls%lsJunctionStandard%li.ktj";

  static LinkedList& Pool() { return Settings->JunctionStandards; }
  static bool IsStandard(const void* item) {
    return HeaderOf(item)->StructID == kStructIdJunctionStandardRoundabout;
  }
  static bool IsGroup(const void* item) { return IsJunctionStandardGroupKind(HeaderOf(item)->StructID); }
  static int32_t ItemID(const void* item) { return static_cast<const JunctionStandardTreeItem*>(item)->ID; }
  static int32_t ItemParentID(const void* item) { return static_cast<const JunctionStandardTreeItem*>(item)->ParentID; }
  static const sChar* ItemGUID(const void* item) { return static_cast<const JunctionStandard*>(item)->GUID; }
  static const sChar* ItemName(const void* item) { return static_cast<const JunctionStandard*>(item)->Name; }
  static const sChar* UserName(const void* user) { return static_cast<const User*>(user)->General.Name; }
  static int32_t UserAccessLevel(const void* user) { return static_cast<const User*>(user)->AccessLevel; }
  static int32_t Write(File* file, const char16_t* path) { return WriteOutJunctionStandard(file, path, kBinary); }
  static int32_t Read(const char16_t* path, File** file) { return ReadInJunctionStandard(path, 0, file); }
  static void Drop(File** file) { DropJunctionStandardFile(file); }
};

// Reads a standards file and writes it in a unit system; true when the read
// gave a file (the conversion's pass).
bool Convert(const char16_t* from, const char16_t* to, int32_t unitSystem) {
  LibraryStandardFile* file = nullptr;
  const bool read = ReadInJunctionStandard(from, 0, &file) == 1 && file;
  const bool written = read && WriteOutJunctionStandard(file, to, unitSystem) == 1;
  if (file) DropJunctionStandardFile(&file);
  return read && written;
}

void JsonConversionTests(const UnitTestCounters& c, const char16_t* root, const char16_t* output,
                         const char16_t* options) {
  const std::u16string source = FormatUnitTestMessage(u"%ls%ls%ls", root, u"\\", kConversionSource);
  TemporaryUnitTestFile json(output, u"JTNSTD");
  TemporaryUnitTestFile binary(output, u"JTNSTD");
  TemporaryUnitTestFile jsonAgain(output, u"JTNSTD");
  struct Step {
    const char16_t* Title;
    const char16_t* From;
    const char16_t* To;
    int32_t UnitSystem;
  };
  const Step steps[] = {
      {u"Convert Junction Standards: Binary Format to JSON Format", source.c_str(), json.Path(), kJson},
      {u"Convert Junction Standards: JSON Format to Binary Format", json.Path(), binary.Path(), kBinary},
      {u"Convert Junction Standards: Binary Format back to JSON Format", binary.Path(), jsonAgain.Path(), kJson},
  };
  for (const Step& step : steps) {
    if (StartUnitTest(c.Started, step.Title, options) != 1) continue;
    EndUnitTestWith(c, json.Made() && binary.Made() && jsonAgain.Made() && Convert(step.From, step.To, step.UnitSystem));
  }
  if (StartUnitTest(c.Started, u"Compare JSON format Roundabout Standards", options) == 1)
    EndUnitTestWith(c, CompareFilesByteForByte(json.Path(), jsonAgain.Path()) == 1);
}

}  // namespace

int32_t RunJTNUnitTests(int32_t* result, uint32_t* started, int32_t* passed, int32_t* failed,
                        const char16_t* rootFolder, const char16_t* outputFolder, const char16_t* options) {
  const UnitTestCounters c{result, started, passed, failed};
  PrintUnitTestMessage(u"Starting JTN Unit tests\n");
  if (Settings) {
    standard_file_checks::RunStandardFileChecks<JunctionTraits>(c, outputFolder, options, kJunctionStandardFiles);
    JsonConversionTests(c, rootFolder, outputFolder, options);
  }
  PrintUnitTestMessage(u"Finishing JTN Unit tests\n");
  return *result;
}
