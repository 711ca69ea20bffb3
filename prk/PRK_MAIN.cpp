// Registration, identification and shut-down of the PRK module.
#include "prk/PRK_Main.h"

#include "clay/CLAY_Main.h"
#include "clay/CLAY_Version.h"
#include "Parking.h"
#include "prk/PRK_DWGCODE.h"

// Binds the parking services to the application's shared record, names the module and takes it
// down again. InitialisePRKModule checks the caller's binding, then fills the record's slots, and
// last registers the drawing entity functions and the library file kind. ShutDownParking works on
// the global Settings instead of a record passed in: it drops the parking standard files held
// there, clears the default standard and then closes the module's own shut-down. The first must
// have succeeded before callers can reach these services through slots.
int32_t PRKSystemSize() { return kSystemSize; }
int32_t PRKSystemDebug() { return 0; }
// Supplies the module's own two strings and hands every output pointer on unchanged, so how a
// pointer is filled or skipped is decided in FillModuleDetails.
int32_t GetPRKDetails(char16_t* name, int32_t* versionMain, int32_t* versionSub, int32_t* versionBuild, int32_t* beta,
                      int32_t* size, int32_t* debug, char16_t* svnDetails, char16_t* buildDate,
                      char16_t* buildTime, char16_t* location) {
  return FillModuleDetails(u"PRK", u"06:06:42", name, versionMain, versionSub, versionBuild, beta, size, debug,
                           svnDetails, buildDate, buildTime, location);
}

int32_t InitialisePRKModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record) {
  // Any result but 1 ends the call with -1 before the first slot is stored, so a refused binding
  // also makes none of the registrations below.
  if (CheckModuleBinding(systemSize, version, check, record, 10244, 10245, nullptr, nullptr) != 1) return -1;
  // A service that callers should reach through the record needs its own line in this list;
  // defining the function elsewhere does not fill its slot.
  STORE_SLOT(record, PRKSystemSize);
  STORE_SLOT(record, PRKSystemDebug);
  STORE_SLOT(record, GetPRKDetails);
  STORE_SLOT(record, ShutDownParking);
  STORE_SLOT(record, CreateParkingRow);
  STORE_SLOT(record, DropParkingRow);
  STORE_SLOT(record, CloneParkingRow);
  STORE_SLOT(record, DrawParkingRow);
  STORE_SLOT(record, GetParkingRowLayerName);
  STORE_SLOT(record, ReleaseParkingLayoutStandardData);
  STORE_SLOT(record, ValidateParkingStandard);
  STORE_SLOT(record, NewParkingLayoutStandardFile);
  STORE_SLOT(record, NewParkingLayoutStandardGroup);
  STORE_SLOT(record, NewParkingLayoutStandard);
  STORE_SLOT(record, DropParkingLayoutStandard);
  STORE_SLOT(record, NewParkingLayoutStandardBayType);
  STORE_SLOT(record, CopyParkingLayoutStandardBayType);
  STORE_SLOT(record, DropParkingLayoutStandardBayType);
  STORE_SLOT(record, NewParkingLayoutStandardSafetyZone);
  STORE_SLOT(record, CopyParkingLayoutStandardSafetyZone);
  STORE_SLOT(record, DropParkingLayoutStandardSafetyZone);
  STORE_SLOT(record, NewParkingLayoutStandardBayMarking);
  STORE_SLOT(record, DropParkingLayoutStandardBayMarking);
  STORE_SLOT(record, NewParkingLayoutStandardServiceType);
  STORE_SLOT(record, DropParkingLayoutStandardServiceType);
  STORE_SLOT(record, NewParkingLayoutStandardVehicleClass);
  STORE_SLOT(record, DropParkingLayoutStandardVehicleClass);
  STORE_SLOT(record, NewParkingLayoutStandardValidAngle);
  STORE_SLOT(record, DropParkingLayoutStandardValidAngle);
  STORE_SLOT(record, NewParkingLayoutZone);
  STORE_SLOT(record, DropParkingLayoutZone);
  STORE_SLOT(record, NewParkingLayoutStandardBaySize);
  STORE_SLOT(record, DropParkingLayoutStandardBaySize);
  STORE_SLOT(record, NewParkingLayoutStandardBaySymbol);
  STORE_SLOT(record, CopyParkingLayoutStandardBaySymbol);
  STORE_SLOT(record, DropParkingLayoutStandardBaySymbol);
  STORE_SLOT(record, CopyParkingLayoutStandardBayMarking);
  STORE_SLOT(record, CreateParkingVertexDetails);
  STORE_SLOT(record, DropParkingLayoutStandardFile);
  STORE_SLOT(record, DropParkingVertexDetails);
  STORE_SLOT(record, BaySideFlowDirection);
  STORE_SLOT(record, FindSpecialBayRecord);
  STORE_SLOT(record, CreateParkingSpecialBayDetails);
  STORE_SLOT(record, DropParkingSpecialBayDetails);
  STORE_SLOT(record, ValidateParkingStandardFile);
  STORE_SLOT(record, DropParkingLayoutStandardGroup);
  STORE_SLOT(record, ReleaseParkingLayoutStandardFileData);
  STORE_SLOT(record, ValidateParkingRowPointers);
  STORE_SLOT(record, ReleaseParkingRowData);
  STORE_SLOT(record, CreateParkingBayDetails);
  STORE_SLOT(record, CreateParkingPolygonDetails);
  STORE_SLOT(record, CreateParkingPolygonVertex);
  STORE_SLOT(record, GetBaySizeData);
  STORE_SLOT(record, GetBaySizeDefaultData);
  STORE_SLOT(record, ResetParkingStandardPointerIDs);
  STORE_SLOT(record, GetRowPathDepth);
  STORE_SLOT(record, FindParkingStandardFromGUID);
  STORE_SLOT(record, GetParkingStandardSourceDocument);
  STORE_SLOT(record, GetParkingStandardFullSource);
  STORE_SLOT(record, FindParkingStandardByPath);
  STORE_SLOT(record, GetBaySidePoints);
  STORE_SLOT(record, GetBayBoxPoints);
  STORE_SLOT(record, RecalcParkingRow);
  STORE_SLOT(record, ExtendParkingRow);
  STORE_SLOT(record, TransformParkingRow);
  STORE_SLOT(record, StartParkingRowCommand);
  STORE_SLOT(record, InsertParkingRoadCut);
  STORE_SLOT(record, JoinParkingRows);
  STORE_SLOT(record, AngleOfFollowPoint);
  STORE_SLOT(record, CreateParkingRowInDrawing);
  STORE_SLOT(record, DefineParkingRowGrips);
  STORE_SLOT(record, MoveParkingRowGrip);
  STORE_SLOT(record, GetParkingRowSideValues);
  STORE_SLOT(record, GetParkingVertexAngle);
  STORE_SLOT(record, UpdateStandardsParkingRows);
  STORE_SLOT(record, RunPRKUnitTests);
  // The results of these two registrations are not looked at, so the 1 returned below tells the
  // caller that the binding was accepted and the slots were stored, and no more.
  RegisterParkingDwgEntityFunctions();
  RegisterParkingStandardKind();
  return 1;
}

// The result is 1 on every path, also when the loop stops early, so a caller cannot learn from it
// whether all standard files were dropped.
int32_t ShutDownParking() {
  // Everything below reads through Settings; without it there is no list to empty and the call
  // counts as done.
  if (!Settings) return 1;
  NotifyShutDown(u"PRK");
  // The head is read afresh on every pass because a successful drop takes the file off the list. A
  // copy is kept in head because the drop receives the address of file and may change it. If the
  // drop fails, or the same record is still at the head, the loop ends instead of trying that file
  // for ever.
  while (void* head = Settings->ParkingStandards.Head) {
    auto* file = static_cast<ParkingLayoutStandardFile*>(head);
    if (DropParkingLayoutStandardFile(&file) == -1 || Settings->ParkingStandards.Head == head) break;
  }
  // Cleared after the loop, so that the default does not go on pointing at a standard whose file
  // has been dropped.
  Settings->DefaultParkingStandard = nullptr;
  // Comes last because the steps above still need Settings and its list of standards.
  EndModuleShutDown<slot::ShutDownParking>(Settings, kDownPRK);
  return 1;
}
