#include "db/DB_Library.h"

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"

namespace {
constexpr char kSource[] = "..\\db\\DB_Library";
}  // namespace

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

int32_t CloseLibraryDatabase(WindowHandle, LibraryFileDetails** library) {
  if (!library || !*library || (*library)->Header.StructID != kStructIdLibraryFileDetails) return -1;
  LibraryFileDetails* closing = *library;
  CopyTosChar(kSource, __LINE__, &closing->Title, nullptr);
  RemoveFromList(closing);
  ReleaseMemory(closing, kSource, __LINE__);
  *library = nullptr;
  return 1;
}
