#include "db/DB_Library.h"

#include <algorithm>

#include "clay/CLAY_LibraryKinds.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Text.h"
#include "db/DB_Records.h"
#include "DrawingSettings.h"

namespace {
constexpr char kSource[] = "..\\db\\DB_Library";
constexpr int32_t kAlreadyOpenMessage = 10024;  // "Library File (%1) is already open"
constexpr int32_t kLegacyFormatMessage = 10769;  // "Autoload skipped Pre V9 format file (%1)."

void FreeText(sChar** text) { CopyTosChar(kSource, __LINE__, text, nullptr); }
}  // namespace

int32_t ReleaseUser(User** user) {
  if (!user || !*user) return 1;
  User* releasing = *user;
  ComponentHeader& general = releasing->General;
  for (sChar** text : {&general.Name, &general.Description, &general.Source, &general.Notes,
                       &general.PictureFilename, &general.PlanPictureFilename, &general.ElevationPictureFilename,
                       &general.WebSite, &releasing->Password})
    FreeText(text);
  RemoveFromList(releasing);
  ReleaseMemory(releasing, kSource, __LINE__);
  *user = nullptr;
  return 1;
}

int32_t CreateLibraryDatabaseInMemory(WindowHandle, int32_t, const char16_t* name, LibraryFileDetails** library) {
  if (!library) return -1;
  *library = nullptr;
  auto* created = AllocateRecord<LibraryFileDetails>(kStructIdLibraryFileDetails, kSource, __LINE__);
  if (!created) return -1;
  if (name && name[0]) {
    CopyTosChar(kSource, __LINE__, &created->Title, name);
    if (!created->Title) {
      ReleaseMemory(created, kSource, __LINE__);
      return -1;
    }
  }
  *library = created;
  return 1;
}

int32_t OpenLibraryDatabase(WindowHandle window, int32_t quiet, int32_t autoload, int32_t accessLevel,
                            const char16_t* path, LibraryFileDetails** library) {
  if (library) *library = nullptr;
  if (!Settings || !path || !path[0]) return -1;
  for (void* open = Settings->LibraryDatabases.Head; open; open = HeaderOf(open)->Next) {
    if (CompareTextNoCase(static_cast<LibraryFileDetails*>(open)->FilePath, path) != 0) continue;
    if (!quiet && !autoload) MessageBoxById(window, kAlreadyOpenMessage, 0, 0, path, nullptr);
    return -1;
  }
  int32_t legacyDatabase = 0;
  int32_t legacyCompression = 0;
  LibraryFileDetails* opened = nullptr;
  if (ReadInVehicleLibrary(path, 0, &legacyDatabase, &legacyCompression, &opened) != 1 || !opened) {
    if (autoload && (legacyDatabase || legacyCompression)) PrintMessageById(kLegacyFormatMessage, path, nullptr);
    return -1;
  }
  CopyText(opened->FilePath, kLibraryPathChars, path);
  opened->AccessLevel = accessLevel;
  AddToLList(opened, &Settings->LibraryDatabases);
  if (library) *library = opened;
  return 1;
}

int32_t CloseLibraryDatabase(WindowHandle, LibraryFileDetails** library) {
  if (!library || !*library || (*library)->Header.StructID != kStructIdLibraryFileDetails) return -1;
  LibraryFileDetails* closing = *library;
  while (void* head = closing->Users.Head) {
    auto* user = static_cast<User*>(head);
    ReleaseUser(&user);
  }
  if (closing->FilePath[0]) UnlockCorvaldFile(closing->FilePath);
  CopyTosChar(kSource, __LINE__, &closing->Title, nullptr);
  RemoveFromList(closing);
  ReleaseMemory(closing, kSource, __LINE__);
  *library = nullptr;
  return 1;
}

int32_t RemoveObjectMapCaches(LibraryFileDetails* library) { return library ? 1 : -1; }

int32_t ValidateLibrary(LibraryFileDetails* library) {
  if (!library) return -1;
  for (void* user = library->Users.Head; user; user = HeaderOf(user)->Next)
    library->IDCounter = std::max(library->IDCounter, static_cast<User*>(user)->General.ID);
  return 1;
}

namespace {

int32_t OpenVehicleLibrary(const char16_t* path, int32_t*, void** library) {
  LibraryFileDetails* opened = nullptr;
  const int32_t result = OpenLibraryDatabase(nullptr, 0, 1, 1, path, &opened);
  *library = result == 1 ? opened : nullptr;
  return *library ? 1 : -1;
}

int32_t CloseVehicleLibrary(void** library) {
  auto* closing = static_cast<LibraryFileDetails*>(*library);
  const int32_t result = CloseLibraryDatabase(nullptr, &closing);
  *library = closing;
  return result;
}

const LibraryKind kVehicleLibraries{
    kLibraryTypeVehicle,
    u"KTL",
    &GlobalVariables::LibraryDatabases,
    [](const DrawingSettings* settings) -> void* { return settings->VehiclePool; },
    [](DrawingSettings* settings, void* library) { settings->VehiclePool = static_cast<LibraryFileDetails*>(library); },
    [](DrawingSettings*, const char16_t*) -> void* {
      LibraryFileDetails* pool = nullptr;
      return CreateLibraryDatabaseInMemory(nullptr, kLibraryInMemoryPool, nullptr, &pool) == 1 ? pool : nullptr;
    },
    OpenVehicleLibrary,
    CloseVehicleLibrary,
    [](void* library) { return static_cast<LibraryFileDetails*>(library)->FilePath; },
    [](const void* library) -> const sChar* { return static_cast<const LibraryFileDetails*>(library)->Title; },
    [](const void* library) { return static_cast<const LibraryFileDetails*>(library)->AccessLevel; },
};

}  // namespace

int32_t RegisterVehicleLibraryKind() { return RegisterLibraryKind(kVehicleLibraries); }
