#include "pbb/PBB_Library.h"

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"

namespace {
constexpr char kSource[] = "..\\pbb\\PBB_Library";
}  // namespace

BoardingBridgeLibraryFile* NewBoardingBridgeLibraryFile(DrawingSettings*, const char16_t* name) {
  auto* file = AllocateRecord<BoardingBridgeLibraryFile>(kStructIdBoardingBridgeLibraryFile, kSource, __LINE__);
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

int32_t DropBoardingBridgeLibraryFile(BoardingBridgeLibraryFile** file) {
  if (!file || !*file) return 1;
  BoardingBridgeLibraryFile* dropping = *file;
  CopyTosChar(kSource, __LINE__, &dropping->Name, nullptr);
  RemoveFromList(dropping);
  ReleaseMemory(dropping, kSource, __LINE__);
  *file = nullptr;
  return 1;
}
