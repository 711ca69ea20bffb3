#include "jtn/JTN_Standards.h"

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"

namespace {
constexpr char kSource[] = "..\\jtn\\JTN_Standards";
}  // namespace

LibraryStandardFile* NewJunctionStandardFile(DrawingSettings*, const char16_t* name) {
  auto* file = AllocateRecord<LibraryStandardFile>(kStructIdJunctionStandardFile, kSource, __LINE__);
  if (!file) return nullptr;
  if (name && name[0]) {
    CopyTosChar(kSource, __LINE__, &file->Name, name);
    if (!file->Name) {
      ReleaseMemory(file, kSource, __LINE__);
      return nullptr;
    }
  }
  return file;
}

int32_t DropJunctionStandardFile(LibraryStandardFile** file) {
  if (!file || !*file) return 1;
  LibraryStandardFile* dropping = *file;
  CopyTosChar(kSource, __LINE__, &dropping->Name, nullptr);
  RemoveFromList(dropping);
  ReleaseMemory(dropping, kSource, __LINE__);
  *file = nullptr;
  return 1;
}
