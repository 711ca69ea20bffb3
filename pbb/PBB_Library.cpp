#include "pbb/PBB_Library.h"

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"

namespace {
constexpr char kSource[] = "..\\pbb\\PBB_Library";
}  // namespace

BoardingBridgeLibraryFile* NewBoardingBridgeLibraryFile(DrawingSettings*, const char16_t* name) {
  return NewNamedRecord<BoardingBridgeLibraryFile>(kStructIdBoardingBridgeLibraryFile, name, kSource, __LINE__);
}

int32_t DropBoardingBridgeLibraryFile(BoardingBridgeLibraryFile** file) {
  ReleaseNamedRecord(file, kSource, __LINE__);
  return 1;
}
