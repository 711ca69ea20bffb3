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

int32_t OpenBoardingBridgeLibrary(const char16_t* path, int32_t*, void** library) {
  BoardingBridgeLibraryFile* file = nullptr;
  if (ReadInBoardingBridgeLibrary(path, 1, &file) != 1) file = nullptr;
  if (file) AddToLList(file, &Settings->BoardingBridgeLibraries);
  *library = file;
  return file ? 1 : -1;
}

using BoardingBridgesRow =
    StandardsKindRow<BoardingBridgeLibraryFile, NewBoardingBridgeLibraryFile, DropBoardingBridgeLibraryFile>;

const LibraryKind kBoardingBridgeLibraries{
    kLibraryTypeBoardingBridge,
    u"KTB",
    &GlobalVariables::BoardingBridgeLibraries,
    [](const DrawingSettings* settings) -> void* { return settings->BoardingBridgePool; },
    [](DrawingSettings* settings, void* library) {
      settings->BoardingBridgePool = static_cast<BoardingBridgeLibraryFile*>(library);
    },
    BoardingBridgesRow::NewPool,
    OpenBoardingBridgeLibrary,
    BoardingBridgesRow::Drop,
    BoardingBridgesRow::FilePath,
    BoardingBridgesRow::Title,
    BoardingBridgesRow::AccessLevel,
};

}  // namespace

int32_t RegisterBoardingBridgeLibraryKind() { return RegisterLibraryKind(kBoardingBridgeLibraries); }
