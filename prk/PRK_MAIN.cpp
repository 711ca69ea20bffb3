// Registration, identification and shut-down of the PRK module.
#include "prk/PRK_Main.h"

#include "clay/CLAY_Main.h"
#include "clay/CLAY_Version.h"
#include "Parking.h"
#include "prk/PRK_DWGCODE.h"

int32_t PRKSystemSize() { return kSystemSize; }
int32_t PRKSystemDebug() { return 0; }
int32_t GetPRKDetails(char16_t* name, int32_t* versionMain, int32_t* versionSub, int32_t* versionBuild, int32_t* beta,
                      int32_t* size, int32_t* debug, char16_t* svnDetails, char16_t* buildDate,
                      char16_t* buildTime, char16_t* location) {
  return FillModuleDetails(u"PRK", u"06:06:42", name, versionMain, versionSub, versionBuild, beta, size, debug,
                           svnDetails, buildDate, buildTime, location);
}

int32_t InitialisePRKModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record) {
  if (CheckModuleBinding(systemSize, version, check, record, 10244, 10245, nullptr, nullptr) != 1) return -1;
  STORE_SLOT(record, PRKSystemSize);
  STORE_SLOT(record, PRKSystemDebug);
  STORE_SLOT(record, GetPRKDetails);
  STORE_SLOT(record, ShutDownParking);
  STORE_SLOT(record, CreateParkingRow);
  STORE_SLOT(record, DropParkingRow);
  STORE_SLOT(record, CloneParkingRow);
  STORE_SLOT(record, DrawParkingRow);
  STORE_SLOT(record, GetParkingRowLayerName);
  STORE_SLOT(record, NewParkingLayoutStandardFile);
  STORE_SLOT(record, NewParkingLayoutStandardGroup);
  STORE_SLOT(record, NewParkingLayoutStandard);
  STORE_SLOT(record, DropParkingLayoutStandard);
  STORE_SLOT(record, NewParkingLayoutZone);
  STORE_SLOT(record, DropParkingLayoutZone);
  STORE_SLOT(record, DropParkingLayoutStandardFile);
  STORE_SLOT(record, ValidateParkingStandardFile);
  STORE_SLOT(record, DropParkingLayoutStandardGroup);
  STORE_SLOT(record, GetBaySidePoints);
  STORE_SLOT(record, GetBayBoxPoints);
  RegisterParkingDwgEntityFunctions();
  RegisterParkingStandardKind();
  return 1;
}

int32_t ShutDownParking() {
  if (!Settings) return 1;
  NotifyShutDown(u"PRK");
  while (void* head = Settings->ParkingStandards.Head) {
    auto* file = static_cast<ParkingLayoutStandardFile*>(head);
    if (DropParkingLayoutStandardFile(&file) == -1 || Settings->ParkingStandards.Head == head) break;
  }
  EndModuleShutDown<slot::ShutDownParking>(Settings, kDownPRK);
  return 1;
}
