// The data module's self-test suite and the acceptance tests.
#include "db/selftest/DB_UnitTests.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "DrawingSettings.h"
#include "Grips.h"
#include "StructHeader.h"
#include "clay/CLAY_LibraryKinds.h"
#include "clay/CLAY_Lists.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_Grips.h"
#include "db/DB_DataFiles.h"
#include "platform/binaryfile.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;

// The data version that the test file names carry.
constexpr int32_t kTestDataVersion = 190010;

// The settings option of the export files the suite writes and reads.
constexpr int32_t kAllSettings = 1;
// Unit systems of the export writer: 0 the binary container, 1 JSON.
constexpr int32_t kBinary = 0;
constexpr int32_t kJson = 1;

std::u16string TestFileName(const char16_t* folder, const char16_t* stem, const char16_t* extension) {
  return FormatUnitTestMessage(u"%ls%ls%ls%li.%ls", folder, u"\\", stem, kTestDataVersion, extension);
}

std::u16string Upper(std::u16string text) {
  for (char16_t& ch : text)
    if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
  return text;
}

bool EndsWithType(const std::u16string& name, const char16_t* type) {
  const std::u16string suffix = u"." + Upper(type);
  const std::u16string upper = Upper(name);
  return upper.size() > suffix.size() && upper.compare(upper.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A new drawing settings record, a copy of the defaults, that no drawing
// owns: keyed by the caller's local, never by the current drawing (whose
// own record that would be, to be read into and have its pools emptied).
DrawingSettings* NewTestDrawingSettings(int32_t* owner) { return AllocateDrawingSettings(owner, 0); }

// Empties a drawing settings record's library pools (each kind's pool is
// replaced by an empty one).
void EmptyPools(DrawingSettings* settings) {
  DropDrawingPools(settings);
  MakeDrawingPools(settings, nullptr);
}

// "Settings File Format write-read test".
void SettingsWriteReadTest(const UnitTestCounters& c, const char16_t* output, const char16_t* options) {
  if (StartUnitTest(c.Started, u"Settings File Format write-read test", options) != 1) return;
  const std::u16string file = TestFileName(output, u"Settings", u"ktx");
  PrintUnitTestMessage(u"Created Test Settings Filename:- %ls\n", file);
  platform::DeleteFile(file);
  if (platform::PathExists(file)) {
    PrintUnitTestMessage(u"Settings Failed to delete:- %ls\n", file);
    EndUnitTestWith(c, false);
    return;
  }
  // Writing reads the defaults and leaves them as they are.
  if (WriteOutExportedData(&Settings->DefaultDrawingSettings, file.c_str(), 0, kAllSettings, kBinary) != 1) {
    PrintUnitTestMessage(u"Settings Failed to write:- %ls\n", file);
    EndUnitTestWith(c, false);
    return;
  }
  int32_t owner = 0;
  DrawingSettings* read = NewTestDrawingSettings(&owner);
  const bool ok =
      read && ReadInExportedData(read, file.c_str(), nullptr, 0, kAllSettings, 1, 1, 0, 0, 0, 0) == 1;
  if (!ok) PrintUnitTestMessage(u"Settings Failed to read:- %ls\n", file);
  if (read) ReleaseDrawingSettings(&read);
  EndUnitTestWith(c, ok);
}

// The JSON tests, on a copy of the default drawing settings: the global
// defaults are never emptied or read into.
void SettingsJsonTests(const UnitTestCounters& c, const char16_t* output, const char16_t* options) {
  int32_t defaultsOwner = 0;
  DrawingSettings* defaults = NewTestDrawingSettings(&defaultsOwner);
  if (defaults) {
    AddMissingDefaultReportStyles(defaults);
    EmptyPools(defaults);
  }
  TemporaryUnitTestFile first(output, u"DWGSETTING");
  TemporaryUnitTestFile second(output, u"DWGSETTING");

  bool wroteDefaults = false;
  if (StartUnitTest(c.Started, u"Write Default Drawing Settings to JSON file Test", options) == 1) {
    wroteDefaults = defaults && second.Made() &&
                    WriteOutExportedData(defaults, second.Path(), 0, kAllSettings, kJson) == 1;
    EndUnitTestWith(c, wroteDefaults);
  }

  if (StartUnitTest(c.Started, u"Write JSON Drawing Settings to JSON file Test", options) == 1) {
    int32_t owner = 0;
    DrawingSettings* read = NewTestDrawingSettings(&owner);
    bool ok = read && wroteDefaults &&
              ReadInExportedData(read, second.Path(), nullptr, 0, kAllSettings, 1, 1, 0, 0, 0, 0) == 1;
    // The pools read are those written, which were empty: remade pools would
    // carry new identities and stamps, and the two files could never agree.
    ok = ok && first.Made() && WriteOutExportedData(read, first.Path(), 0, kAllSettings, kJson) == 1;
    if (read) ReleaseDrawingSettings(&read);
    EndUnitTestWith(c, ok);
  }

  if (StartUnitTest(c.Started, u"Compare JSON format Drawing Settings", options) == 1)
    EndUnitTestWith(c, CompareFilesByteForByte(first.Path(), second.Path()) == 1);
  if (defaults) ReleaseDrawingSettings(&defaults);
}

// The checks of a read drawing; false when the file fails.
bool CheckDrawing(DwgEntityDrawing* drawing, platform::BinaryFile* results) {
  auto line = [results](const std::u16string& text) {
    if (!results || !results->IsOpen()) return;
    const std::string bytes = platform::Utf16ToUtf8(text);
    results->Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  };
  PrintUnitTestMessage(u"Starting Tests On DwgEntity Drawing\n");
  bool pass = true;
  DwgEntityView* view = WorldViewPtr(drawing);
  if (!view) {
    PrintUnitTestMessage(u"Failed due to no world view\n");
    pass = false;
  } else {
    const int32_t entities = CountLListElements(&view->Entities);
    line(FormatUnitTestMessage(u"Entities in DWG:   %li\n", entities));
    if (entities == 0) PrintUnitTestMessage(u"Failed due to no Entities in world view\n");
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    CalcViewExtents(view, &minX, &minY, &maxX, &maxY);
    line(FormatUnitTestMessage(u"Extents in DWG:   MinX %f, MinY %f, MaxX %f, MaxY %f\n", minX, minY, maxX, maxY));
    const double gripSize = CurrentViewGripSize();
    int32_t grips = 0;
    for (void* entity = view->Entities.Head; entity; entity = HeaderOf(entity)->Next) {
      DwgEntityGripList list{};
      DwgEntityDefineGrips(&list, 1, 0, gripSize, entity);
      const int32_t count = CountLListElements(&list.Grips);
      ReleaseDwgEntityGripList(&list);
      if (count == 0) {
        PrintUnitTestMessage(u"Entity has no grips\n");
        pass = false;
      }
      grips += count;
    }
    line(FormatUnitTestMessage(u"Grips in DWG:   %li\n", grips));
  }
  PrintUnitTestMessage(u"Finishing Tests On DwgEntity Drawing\n");
  return pass;
}

// Reads a file of a type into a new drawing; null when it cannot be read
// (the failure is printed).
DwgEntityDrawing* ReadAcceptanceDrawing(const std::u16string& type, const char16_t* path, bool* handled) {
  *handled = true;
  if (type == u"CVC") {
    DwgEntityDrawing* drawing = NewDwgDrawing(0);
    if (drawing && ReadInDwgEntityDrawing(drawing, nullptr, path) == 1) return drawing;
    if (drawing) DropDwgDrawing(&drawing);
    PrintUnitTestMessage(u"Drawing Failed to read:- %ls\n", path);
    return nullptr;
  }
  if (type == u"KTX") {
    DwgEntityDrawing* drawing = NewDwgDrawing(0);
    DrawingSettings* settings = drawing ? AttachDrawingSettings(drawing) : nullptr;
    if (settings && ReadInExportedData(settings, path, nullptr, 0, kAllSettings, 1, 1, 1, 1, 1, 1) == 1)
      return drawing;
    if (drawing) DropDwgDrawing(&drawing);
    PrintUnitTestMessage(u"Exported File Failed to read:- %ls\n", path);
    return nullptr;
  }
  if (type == u"DXF") {
    if (DwgEntityDrawing* drawing = ReadDXF(path)) return drawing;
    PrintUnitTestMessage(u"DXF File Failed to read:- %ls\n", path);
    return nullptr;
  }
  *handled = false;
  PrintUnitTestMessage(u"Skipped %ls No Handler\n", type);
  return nullptr;
}

bool ContainsOutput(const char16_t* options) {
  return options && Upper(options).find(u"OUTPUT") != std::u16string::npos;
}

// Walks a folder and its sub-folders for the files of a type. Symbolic
// links are not followed, the walk goes at most kAcceptanceMaxDepth levels
// down, and a file over kAcceptanceMaxFileBytes is reported and skipped.
void WalkAcceptanceFolder(const UnitTestCounters& c, uint32_t* subTest, const fs::path& folder, int32_t depth,
                          const char16_t* type, const char16_t* options) {
  if (depth > kAcceptanceMaxDepth) {
    PrintUnitTestMessage(u"Folder too deep, not searched:- %ls\n", platform::Utf8ToUtf16(folder.string()));
    return;
  }
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
  for (const fs::directory_entry& entry : entries) {
    if (entry.is_symlink(ec)) continue;
    const std::u16string path = platform::Utf8ToUtf16(entry.path().string());
    if (entry.is_directory(ec)) {
      WalkAcceptanceFolder(c, subTest, entry.path(), depth + 1, type, options);
      continue;
    }
    if (!entry.is_regular_file(ec) || !EndsWithType(platform::Utf8ToUtf16(entry.path().filename().string()), type))
      continue;
    const auto size = entry.file_size(ec);
    if (ec || size > static_cast<uintmax_t>(kAcceptanceMaxFileBytes)) {
      PrintUnitTestMessage(u"File too large, skipped:- %ls\n", path);
      continue;
    }
    RunAcceptanceTestOnFile(c, subTest, type, path.c_str(), options);
  }
}

}  // namespace

int32_t RunAcceptanceTestOnFile(const UnitTestCounters& c, uint32_t* subTest, const char16_t* type,
                                const char16_t* path, const char16_t* options) {
  PrintUnitTestMessage(u"Options [%s] \n", options ? options : u"");
  platform::BinaryFile results;
  if (ContainsOutput(options)) {
    const std::u16string resultsFile = std::u16string(path) + u".results.txt";
    platform::DeleteFile(resultsFile);
    results = platform::BinaryFile::CreateForWriting(resultsFile);
    const std::string first =
        platform::Utf16ToUtf8(FormatUnitTestMessage(u"FileName:   %ls\n", platform::FileNameOf(path)));
    if (results.IsOpen()) results.Write(first.data(), static_cast<int64_t>(first.size()));
  }
  const std::u16string upperType = Upper(type ? type : u"");
  PrintUnitTestMessage(u"Starting old Format %ls And Entity Recalculation Tests on File %ls\n", upperType, path);
  bool handled = false;
  DwgEntityDrawing* drawing = ReadAcceptanceDrawing(upperType, path, &handled);
  bool pass = drawing != nullptr;
  if (drawing) {
    pass = CheckDrawing(drawing, &results);
    DropDwgDrawing(&drawing);
  }
  PrintUnitTestMessage(u"Finishing old Format %ls And Entity Recalculation Tests on File %ls\n", upperType, path);
  results.Close();
  SubUnitTest(c.Result, *c.Started, c.Failed, subTest, u"Processed File", pass ? 1 : 0);
  return pass ? 1 : -1;
}

int32_t RunAcceptanceTests(int32_t* result, uint32_t* started, int32_t* passed, int32_t* failed,
                           const char16_t* rootFolder, const char16_t* /*outputFolder*/, const char16_t* options) {
  const UnitTestCounters c{result, started, passed, failed};
  if (StartUnitTest(started, u"Starting old Format And Entity Recalculation Tests", options) != 1) return *result;
  const std::u16string folder = std::u16string(rootFolder ? rootFolder : u"") + u"\\..\\..\\Test\\AcceptanceTest";
  // The walk goes over the folder as the file system names it.
  const fs::path native = fs::path(platform::ResolveExistingPath(folder)).lexically_normal();
  uint32_t subTest = 0;
  for (const char16_t* type : {u"KTX", u"DXF", u"CVC"}) {
    PrintUnitTestMessage(u"Checking old Format %ls And Entity Recalculation Tests on Folder %ls\n", type, folder);
    WalkAcceptanceFolder(c, &subTest, native, 0, type, options);
  }
  EndUnitTestWith(c, true);
  return *result;
}

int32_t RunDBUnitTests(int32_t* result, uint32_t* started, int32_t* passed, int32_t* failed,
                       const char16_t* /*rootFolder*/, const char16_t* outputFolder, const char16_t* options) {
  const UnitTestCounters c{result, started, passed, failed};
  PrintUnitTestMessage(u"Starting DB Unit tests\n");
  if (Settings) {
    SettingsWriteReadTest(c, outputFolder, options);
    SettingsJsonTests(c, outputFolder, options);
  }
  PrintUnitTestMessage(u"Finishing DB Unit tests\n");
  return 1;
}
