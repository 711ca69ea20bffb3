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
  StoreSlot<997>(record, CreateLibraryDatabaseInMemory);
  StoreSlot<998>(record, CreateLibraryDatabaseFile);
  StoreSlot<999>(record, OpenLibraryDatabase);
  StoreSlot<1000>(record, UpdateLibraryDatabase);
  StoreSlot<1001>(record, CloseLibraryDatabase);
  StoreSlot<1002>(record, GetUserListDetails);
  StoreSlot<1003>(record, ValidateObjectMap);
  StoreSlot<1004>(record, GetDefaultAxle);
  StoreSlot<1005>(record, FindMatchingAxleID);
  StoreSlot<1006>(record, GetDefaultAxleGroup);
  StoreSlot<1007>(record, FindMatchingAxleGroupID);
  StoreSlot<1008>(record, FindMatchingUnitID);
  StoreSlot<1009>(record, FindMatchingShapeGroupID);
  StoreSlot<1010>(record, GetDefaultShapeGroup);
  StoreSlot<1011>(record, FindMatchingShapeID);
  StoreSlot<1012>(record, GetDefaultShape);
  StoreSlot<1013>(record, CopyObjectTreeObject);
  StoreSlot<1014>(record, VehicleExists);
  StoreSlot<1015>(record, CalcOffsetFromDatum);
  StoreSlot<1016>(record, CalcOffsetFromSpineDatum);
  StoreSlot<1017>(record, GetMatchingCategoryID);
  StoreSlot<1018>(record, SetRowUpdateStamps);
  StoreSlot<1019>(record, FindCategoryStruct);
  StoreSlot<1020>(record, FindTypeStruct);
  StoreSlot<1021>(record, GetMatchingClassificationID);
  StoreSlot<1022>(record, DeleteObjectTreeObject);
  StoreSlot<1023>(record, FindClassificationStruct);
  StoreSlot<1024>(record, FindObjectMapStruct);
  StoreSlot<1025>(record, GetUpdatedAxleGroup);
  StoreSlot<1026>(record, GetUpdatedAxle);
  StoreSlot<1027>(record, GetDefaultLinkage);
  StoreSlot<1028>(record, GetUpdatedLinkage);
  StoreSlot<1029>(record, GetUpdatedObjectMapEntry);
  StoreSlot<1030>(record, GetUpdatedUnit);
  StoreSlot<1031>(record, GetUpdatedShapeGroup);
  StoreSlot<1032>(record, GetUpdatedShape);
  StoreSlot<1033>(record, ReplaceShapes);
  StoreSlot<1034>(record, RemoveShapeType);
  StoreSlot<1035>(record, FindFirstShape);
  StoreSlot<1036>(record, FindVertexStruct);
  StoreSlot<1037>(record, GetUpdatedVertices);
  StoreSlot<1038>(record, GetDefaultCoupling);
  StoreSlot<1039>(record, GetUpdatedCoupling);
  StoreSlot<1040>(record, GetDefaultUnit);
  StoreSlot<1041>(record, GetDefaultVehicle);
  StoreSlot<1042>(record, GetDefaultVehicleGroup);
  StoreSlot<1043>(record, AddObjectToObjectMap);
  StoreSlot<1044>(record, CloneVehicleGroup);
  StoreSlot<1045>(record, GetUnitBasedOnOldSweptonUnit);
  StoreSlot<1046>(record, CopyLibraryGeneralData);
  StoreSlot<1047>(record, GetReferenceDatumOMID);
  StoreSlot<1048>(record, ReferenceDatumOffsetFromSpineDatum);
  StoreSlot<1049>(record, ChangeReferenceDatumID);
  StoreSlot<1050>(record, ValidatePilotLocations);
  StoreSlot<1051>(record, ValidateLinkages);
  StoreSlot<1052>(record, ValidateDrawbars);
  StoreSlot<1053>(record, ValidateDatums);
  StoreSlot<1054>(record, CalculateDefaultDriverPosition);
  StoreSlot<1055>(record, CalculateDefaultValues);
  StoreSlot<1056>(record, SetAxleGroupWheelTypes);
  StoreSlot<1057>(record, GetParentLevelDetails);
  StoreSlot<1058>(record, GetNextOrderedChild);
  StoreSlot<1059>(record, GetNextSortedChild);
  StoreSlot<1060>(record, GetNextChild);
  StoreSlot<1061>(record, CreateShapeGroup);
  StoreSlot<1062>(record, VehicleUsesShapeGroupType);
  StoreSlot<1063>(record, CreateShape);
  StoreSlot<1064>(record, DefaultWheelDiameter);
  StoreSlot<1065>(record, DefaultWheelWidth);
  StoreSlot<1066>(record, DefaultWheelSpacing);
  StoreSlot<1067>(record, DefaultAxleSpacing);
  StoreSlot<1068>(record, DefaultSubaxleSpacing);
  StoreSlot<1069>(record, DefaultCouplingHeight);
  StoreSlot<1070>(record, DefaultCouplingArticAngle);
  StoreSlot<1071>(record, RemoveObjectMapCaches);
  StoreSlot<1072>(record, FindPreviousIDObjectMapStruct);
  StoreSlot<1074>(record, AddDefaultUserToUsersTable);
  StoreSlot<1075>(record, CloneShape);
  StoreSlot<1076>(record, CloneShapeGroup);
  StoreSlot<1077>(record, CloneComponentHeaderText);
  StoreSlot<1078>(record, CopyComponentHeaderText);
  StoreSlot<1079>(record, DropComponentHeaderText);
  StoreSlot<1080>(record, ReleaseUserList);
  StoreSlot<1081>(record, OptionalObjectMapRebuild);
  StoreSlot<1082>(record, ForceObjectMapRebuild);
  StoreSlot<1083>(record, DropObjectAttrib);
  StoreSlot<1084>(record, CopyObjectAttrib);
  StoreSlot<1085>(record, DropObjectAttribData);
  StoreSlot<1086>(record, CopyObjectAttribData);
  StoreSlot<1087>(record, GetTypeText);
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
