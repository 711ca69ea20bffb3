#include "AirportStands.h"
#include "pbb/PBB_Main.h"

#include "clay/CLAY_LibraryKinds.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "DrawingSettings.h"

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

namespace {

int32_t ReadBoardingBridgeLibraryFile(const char16_t* path, int32_t*, BoardingBridgeLibraryFile** file) {
  return ReadInBoardingBridgeLibrary(path, 1, file);
}

}  // namespace

int32_t RegisterBoardingBridgeLibraryKind() {
  static const LibraryKind kind =
      StandardsKind<BoardingBridgeLibraryFile, &GlobalVariables::BoardingBridgeLibraries,
                    &DrawingSettings::BoardingBridgePool, NewBoardingBridgeLibraryFile, DropBoardingBridgeLibraryFile,
                    ReadBoardingBridgeLibraryFile>::Row(kLibraryTypeBoardingBridge, u"KTB");
  return RegisterLibraryKind(kind);
}
