// Library databases and their files: saving to a new file and in place, and
// the import of a legacy library index.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clay/CLAY_Text.h"
#include "clay/CLAY_Utilities.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_ComponentStore.h"
#include "db/DB_ObjectMap.h"
#include "db/DB_Reference.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/paths.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_DBFILE";
// A line of a legacy index holds at most this many characters; a longer
// line is read as several.
constexpr size_t kLegacyLineChars = 250;
// Larger files are not legacy indexes.
constexpr size_t kMaxLegacyIndexBytes = 16u << 20;
constexpr char16_t kTemporaryFilePrefix[] = u"$WT";

// A drawing name taken from an index is a plain file name: no folder, no
// drive, no way up.
bool IsPlainFileName(std::u16string_view name) {
  return !name.empty() && name.find_first_of(u"\\/:") == std::u16string_view::npos &&
         name.find(u"..") == std::u16string_view::npos;
}

// The lines of the index as a fixed buffer of kLegacyLineChars reads them.
std::vector<std::u16string> LegacyIndexLines(const std::string& bytes) {
  std::vector<std::u16string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = at;
    while (end < bytes.size() && end - at < kLegacyLineChars && bytes[end] != '\n') ++end;
    if (end < bytes.size() && bytes[end] == '\n' && end - at < kLegacyLineChars) ++end;
    lines.push_back(WidenBytes(bytes.substr(at, end - at).c_str()));
    at = end;
  }
  return lines;
}

// A new vehicle group of the name as the last root of the map; the OMID of
// its entry, 0 when none was made.
int32_t AddLegacyVehicleGroup(LibraryFileDetails* library, const char16_t* name) {
  auto* group = AllocateRecord<VehicleGroup>(kStructIdVehicleGroup, kSource, __LINE__);
  if (!group) return 0;
  CopyTosChar(kSource, __LINE__, &group->General.Name, name);
  component_store::SetDefaultReferences(&group->General, -1);
  SetRowUpdateStamps(library, group, kStampNew);
  group->General.UseCount = 1;
  AddToLList(group, &library->VehicleGroups);
  const ObjectMapEntry* entry = AddObjectToObjectMap(library, library, kMapLastChild, group);
  return entry ? entry->General.ID : 0;
}

}  // namespace

int32_t CreateLibraryDatabaseFile(WindowHandle, LibraryFileDetails* library, const char16_t* path) {
  if (!library) return -1;
  std::u16string target = path ? path : u"";
  const bool temporary = target.empty();
  if (temporary) target = platform::CreateUniqueTemporaryFile(platform::UserTemporaryFolder(), kTemporaryFilePrefix);
  if (target.empty() || target.size() >= static_cast<size_t>(kLibraryPathChars)) {
    if (temporary && !target.empty()) platform::DeleteFile(target);
    return -1;
  }
  // The file is replaced only by a whole save (the data-file writer writes
  // beside it first), so a save that fails leaves it and the library as
  // they were.
  char16_t oldPath[kLibraryPathChars];
  CopyText(oldPath, kLibraryPathChars, library->FilePath);
  const int32_t oldType = library->DBType;
  const int32_t oldMode = library->AccessMode;
  const int32_t oldVersion = library->DBFileVersion;
  const int32_t oldLegacy = library->LegacyImport;
  const uint8_t oldTemporary = library->TemporaryFileMade;
  CopyText(library->FilePath, kLibraryPathChars, target);
  library->DBType = kLibraryFile;
  // A library whose password was not given stays closed to its user.
  if (library->AccessMode != kAccessNone) library->AccessMode = kAccessFull;
  library->DBFileVersion = kLibraryFileVersion;
  library->LegacyImport = 0;
  library->TemporaryFileMade = temporary ? 1 : 0;
  const int32_t status = WriteOutVehicleLibrary(library, library->FilePath);
  if (status == 1) {
    library->Modified = 0;
    return status;
  }
  if (temporary) platform::DeleteFile(target);
  CopyText(library->FilePath, kLibraryPathChars, oldPath);
  library->DBType = oldType;
  library->AccessMode = oldMode;
  library->DBFileVersion = oldVersion;
  library->LegacyImport = oldLegacy;
  library->TemporaryFileMade = oldTemporary;
  return status;
}

int32_t UpdateLibraryDatabase(WindowHandle, LibraryFileDetails* library) {
  if (!library) return -1;
  if (library->AccessMode != kAccessFull) return kStatusReadOnly;
  if (library->LegacyImport) return 1;
  const int32_t status = WriteOutVehicleLibrary(library, library->FilePath);
  if (status == 1) library->Modified = 0;
  return status;
}

int32_t ImportLegacyLibraryDefinition(LibraryFileDetails* library) {
  if (!library || !library->FilePath[0]) return -1;
  const std::optional<std::string> bytes = platform::ReadWholeFile(library->FilePath);
  if (!bytes || bytes->size() > kMaxLegacyIndexBytes) return -1;
  const std::u16string folder = platform::FolderOf(library->FilePath);
  int32_t status = 1;
  int32_t groupOMID = 0;
  for (std::u16string& line : LegacyIndexLines(*bytes)) {
    const size_t end = line.find_first_of(u"\r\n");
    if (end != std::u16string::npos) line.resize(end);
    Trim(line.data());
    line.resize(TextLength(line.c_str()));
    const size_t space = line.find(u' ');
    if (space == std::u16string::npos) continue;
    const std::u16string keyword = line.substr(0, space);
    std::u16string rest = line.substr(space + 1);
    Trim(rest.data());
    rest.resize(TextLength(rest.c_str()));
    if (CompareTextNoCase(keyword.c_str(), u"CLASS") == 0) {
      groupOMID = AddLegacyVehicleGroup(library, rest.c_str());
      continue;
    }
    // A name that would lead out of the index's folder is a missing drawing.
    if (!IsPlainFileName(keyword)) continue;
    const std::u16string drawing = folder + keyword + u".DWG";
    if (!platform::FileExists(drawing)) continue;
    status = ImportOldSweptonVehicle(library, groupOMID, drawing.c_str());
    if (status != 1) break;
  }
  return status;
}

int32_t SumAndXorBytes(const uint8_t* bytes, int32_t count, int32_t* sum, int32_t* xorValue) {
  if (!bytes || !sum) return count;
  uint32_t total = static_cast<uint32_t>(*sum);
  for (int32_t i = 0; i < count; ++i) {
    total += bytes[i];
    if (xorValue) *xorValue ^= bytes[i];
  }
  *sum = static_cast<int32_t>(total);
  return count;
}
