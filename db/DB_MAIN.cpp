// Registration, identification and shut-down of the DB module.
#include "db/DB_Main.h"

#include "clay/CLAY_Main.h"
#include "clay/CLAY_Version.h"
#include "db/DB_Library.h"

int32_t DBSystemSize() { return kSystemSize; }
int32_t DBSystemDebug() { return 0; }
int32_t GetDBDetails(char16_t* name, int32_t* versionMain, int32_t* versionSub, int32_t* versionBuild, int32_t* beta,
                     int32_t* size, int32_t* debug, char16_t* svnDetails, char16_t* buildDate,
                     char16_t* buildTime, char16_t* location) {
  return FillModuleDetails(u"DB", u"06:06:07", name, versionMain, versionSub, versionBuild, beta, size, debug,
                           svnDetails, buildDate, buildTime, location);
}

int32_t InitialiseDBModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record) {
  if (CheckModuleBinding(systemSize, version, check, record, 10023, 10022, nullptr, nullptr) != 1) return -1;
  STORE_SLOT(record, DBSystemSize);
  STORE_SLOT(record, DBSystemDebug);
  STORE_SLOT(record, GetDBDetails);
  STORE_SLOT(record, ShutDownDatabase);
  STORE_SLOT(record, ReadInVehicleLibrary);
  STORE_SLOT(record, WriteOutVehicleLibrary);
  STORE_SLOT(record, ReadInParkingStandard);
  STORE_SLOT(record, WriteOutParkingStandard);
  STORE_SLOT(record, ReadInBoardingBridgeLibrary);
  STORE_SLOT(record, WriteOutBoardingBridgeLibrary);
  STORE_SLOT(record, ReadInJunctionStandard);
  STORE_SLOT(record, WriteOutJunctionStandard);
  STORE_SLOT(record, LockCurrentCADDwgDatabasePtr);
  STORE_SLOT(record, FreeCurrentCADDwgDatabasePtr);
  STORE_SLOT(record, WriteOutExportedData);
  STORE_SLOT(record, ReadInExportedData);
  STORE_SLOT(record, ReadInDwgEntityDrawing);
  STORE_SLOT(record, WriteOutDwgEntityDrawing);
  STORE_SLOT(record, WriteJunctionDetailsToStream);
  STORE_SLOT(record, ReadJunctionDetailsFromStream);
  STORE_SLOT(record, WriteParkingRowDetailsToStream);
  STORE_SLOT(record, ReadParkingRowDetailsFromStream);
  STORE_SLOT(record, ReadPathDetailsFromStream);
  STORE_SLOT(record, WritePathDetailsToStream);
  STORE_SLOT(record, WriteAirportStandToStream);
  STORE_SLOT(record, ReadAirportStandFromStream);
  STORE_SLOT(record, ReadDrawingSettingsFromStream);
  STORE_SLOT(record, WriteDrawingSettingsToStream);
  STORE_SLOT(record, ReadLongFromStream);
  STORE_SLOT(record, WriteLongToStream);
  STORE_SLOT(record, InitWriteStreamToBuffer);
  STORE_SLOT(record, FreeWriteStreamToBuffer);
  STORE_SLOT(record, ReadMicroStationLinkedEntitiesFromStream);
  STORE_SLOT(record, ReadMicroStationCADObjectIDFromStream);
  STORE_SLOT(record, DropHostInterfaceData);
  STORE_SLOT(record, CreateLibraryDatabaseInMemory);
  STORE_SLOT(record, OpenLibraryDatabase);
  STORE_SLOT(record, RemoveObjectMapCaches);
  STORE_SLOT(record, CloseLibraryDatabase);
  STORE_SLOT(record, DropCorvaldCadEntityData);
  RegisterVehicleLibraryKind();
  return 1;
}

int32_t ShutDownDatabase() {
  if (!Settings) return 1;
  NotifyShutDown(u"DB");
  while (void* head = Settings->LibraryDatabases.Head) {
    auto* library = static_cast<LibraryFileDetails*>(head);
    if (CloseLibraryDatabase(nullptr, &library) == -1 || Settings->LibraryDatabases.Head == head) break;
  }
  EndModuleShutDown<slot::ShutDownDatabase>(Settings, kDownDB);
  return 1;
}
