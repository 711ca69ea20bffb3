// Registration, identification and shut-down of the PBB module.
#include "pbb/PBB_Main.h"

#include "AirportStands.h"
#include "clay/CLAY_Main.h"
#include "clay/CLAY_Version.h"
#include "db/DB_DataFiles.h"
#include "pbb/PBB_AirportStand.h"
#include "pbb/PBB_Commands.h"
#include "pbb/PBB_Draw.h"
#include "pbb/PBB_DWGCODE.h"

namespace {

// Read hook for stands: a null object or one with another StructID is left untouched and answered
// with 1, and for a stand the result is that of RelinkStandPoses. The StructID test must come
// before the cast, since the hook is handed a plain CorvaldCadEntity.
int32_t RelinkReadStand(CorvaldCadEntity* object) {
  if (!object || object->Header.StructID != kStructIdAirportStand) return 1;
  return RelinkStandPoses(reinterpret_cast<AirportStand*>(object));
}

}  // namespace

int32_t PBBSystemSize() { return kSystemSize; }
int32_t PBBSystemDebug() { return 0; }
int32_t GetPBBDetails(char16_t* name, int32_t* versionMain, int32_t* versionSub, int32_t* versionBuild, int32_t* beta,
                      int32_t* size, int32_t* debug, char16_t* svnDetails, char16_t* buildDate,
                      char16_t* buildTime, char16_t* location) {
  return FillModuleDetails(u"PBB", u"06:06:40", name, versionMain, versionSub, versionBuild, beta, size, debug,
                           svnDetails, buildDate, buildTime, location);
}

// Gives 1 once the slots are stored and the stand and library kinds are registered, or -1 when the
// binding check refuses.
int32_t InitialisePBBModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record) {
  // Checked before anything is stored, so a refused binding returns with no slot of this module
  // written here and no hook or library kind registered.
  if (CheckModuleBinding(systemSize, version, check, record, 10885, 10886, nullptr, nullptr) != 1) return -1;
  STORE_SLOT(record, PBBSystemSize);
  STORE_SLOT(record, PBBSystemDebug);
  STORE_SLOT(record, GetPBBDetails);
  STORE_SLOT(record, ShutDownPBB);
  STORE_SLOT(record, DropBoardingBridgeLeg);
  STORE_SLOT(record, DropBoardingBridgeDefinition);
  STORE_SLOT(record, DropBoardingBridgeLibraryGroup);
  STORE_SLOT(record, DropAirportStandData);
  STORE_SLOT(record, DropAirportStand);
  STORE_SLOT(record, DropBoardingBridgeLibraryFile);
  STORE_SLOT(record, NewBoardingBridgeLibraryGroup);
  STORE_SLOT(record, CloneAirportStand);
  STORE_SLOT(record, CloneBoardingBridgeDefinition);
  STORE_SLOT(record, ValidateBoardingBridgeLibraryFile);
  STORE_SLOT(record, NewBoardingBridgeLibraryFile);
  STORE_SLOT(record, NewBoardingBridgeDefinition);
  STORE_SLOT(record, NewBoardingBridgeLeg);
  STORE_SLOT(record, ReleaseBoardingBridgeLibraryFileData);
  STORE_SLOT(record, ResetBoardingBridgePointerIDs);
  STORE_SLOT(record, CreateAirportStand);
  STORE_SLOT(record, DrawAirportStand);
  STORE_SLOT(record, DefineAirportStandGrips);
  STORE_SLOT(record, MoveAirportStandGrip);
  STORE_SLOT(record, CreateAirportStandInDrawing);
  STORE_SLOT(record, StartBoardingBridgeCommand);
  STORE_SLOT(record, GetUniqueName);
  STORE_SLOT(record, TidyUpAirportStandCommand);
  STORE_SLOT(record, AirportStandProcessSimpleCommand);
  STORE_SLOT(record, AddBoardingBridgeStopLine);
  STORE_SLOT(record, RunPBBUnitTests);
  RegisterAirportStandEntityFunctions();
  // A stand read from a file has its pose slots linked to its bridges again.
  RegisterObjectReadHook(kStructIdAirportStand, RelinkReadStand);
  RegisterBoardingBridgeLibraryKind();
  return 1;
}

// Drops the loaded bridge libraries, then ends the module. The result is 1 on every path: without
// Settings there is nothing to do, and a library that cannot be dropped only ends the loop early.
int32_t ShutDownPBB() {
  if (!Settings) return 1;
  NotifyShutDown(u"PBB");
  // The head is read afresh on each pass because dropping a library is expected to unlink it,
  // which brings the next one to the front.
  while (void* head = Settings->BoardingBridgeLibraries.Head) {
    auto* library = static_cast<BoardingBridgeLibraryFile*>(head);
    // A drop that fails with -1, or that leaves the same head in place, ends the loop; otherwise
    // it would try the same library forever.
    if (DropBoardingBridgeLibraryFile(&library) == -1 || Settings->BoardingBridgeLibraries.Head == head) break;
  }
  // Comes last, as the loop above still reads the library list through Settings.
  EndModuleShutDown<slot::ShutDownPBB>(Settings, kDownPBB);
  return 1;
}
