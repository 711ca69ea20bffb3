// Registration, identification and shut-down of the DB module.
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
  StoreSlot<992>(record, DBSystemSize);
  StoreSlot<993>(record, DBSystemDebug);
  StoreSlot<994>(record, GetDBDetails);
  StoreSlot<996>(record, ShutDownDatabase);
  StoreSlot<1088>(record, ReadInVehicleLibrary);
  StoreSlot<1089>(record, WriteOutVehicleLibrary);
  StoreSlot<1090>(record, ReadInParkingStandard);
  StoreSlot<1091>(record, WriteOutParkingStandard);
  StoreSlot<1092>(record, ReadInBoardingBridgeLibrary);
  StoreSlot<1093>(record, WriteOutBoardingBridgeLibrary);
  StoreSlot<1094>(record, ReadInJunctionStandard);
  StoreSlot<1095>(record, WriteOutJunctionStandard);
  StoreSlot<1096>(record, LockCurrentCADDwgDatabasePtr);
  StoreSlot<1097>(record, FreeCurrentCADDwgDatabasePtr);
  StoreSlot<1098>(record, WriteOutExportedData);
  StoreSlot<1099>(record, ReadInExportedData);
  StoreSlot<1100>(record, ReadInDwgEntityDrawing);
  StoreSlot<1101>(record, WriteOutDwgEntityDrawing);
  StoreSlot<1102>(record, WriteJunctionDetailsToStream);
  StoreSlot<1103>(record, ReadJunctionDetailsFromStream);
  StoreSlot<1104>(record, WriteParkingRowDetailsToStream);
  StoreSlot<1105>(record, ReadParkingRowDetailsFromStream);
  StoreSlot<1106>(record, ReadPathDetailsFromStream);
  StoreSlot<1107>(record, WritePathDetailsToStream);
  StoreSlot<1108>(record, WriteAirportStandToStream);
  StoreSlot<1109>(record, ReadAirportStandFromStream);
  StoreSlot<1110>(record, ReadDrawingSettingsFromStream);
  StoreSlot<1111>(record, WriteDrawingSettingsToStream);
  StoreSlot<1112>(record, ReadLongFromStream);
  StoreSlot<1113>(record, WriteLongToStream);
  StoreSlot<1114>(record, InitWriteStreamToBuffer);
  StoreSlot<1115>(record, FreeWriteStreamToBuffer);
  StoreSlot<1116>(record, ReadMicroStationLinkedEntitiesFromStream);
  StoreSlot<1117>(record, ReadMicroStationCADObjectIDFromStream);
  StoreSlot<1130>(record, DropHostInterfaceData);
  StoreSlot<997>(record, CreateLibraryDatabaseInMemory);
  StoreSlot<999>(record, OpenLibraryDatabase);
  StoreSlot<1071>(record, RemoveObjectMapCaches);
  StoreSlot<1001>(record, CloseLibraryDatabase);
  StoreSlot<1138>(record, DropCorvaldCadEntityData);
  return 1;
}

int32_t ShutDownDatabase() {
  if (!Settings) return 1;
  NotifyShutDown(u"DB");
  while (void* head = Settings->LibraryDatabases.Head) {
    auto* library = static_cast<LibraryFileDetails*>(head);
    if (CloseLibraryDatabase(nullptr, &library) == -1 || Settings->LibraryDatabases.Head == head) break;
  }
  Settings->ModuleDown[kDownDB] = 1;
  *SlotCell(Settings, 996) = nullptr;
  return 1;
}
