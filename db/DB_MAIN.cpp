// Registration, identification and shut-down of the DB module.
#include "db/DB_Main.h"
#include "db/selftest/DB_UnitTests.h"

#include "clay/CLAY_Main.h"
#include "clay/CLAY_Version.h"
#include "db/DB_Library.h"

// Binds the DB module to the record shared with the other modules and takes it down again.
// InitialiseDBModule first passes the caller's sizes, version and check value to
// CheckModuleBinding; when that agrees, the module's functions are stored in their slots of the
// record, and the acceptance tests and the vehicle library kind are registered. ShutDownDatabase
// goes the other way: it closes the library databases still on the list of the shared Settings and
// then ends the module. Both work on state held outside these functions, so binding has to come
// first.
int32_t DBSystemSize() { return kSystemSize; }
int32_t DBSystemDebug() { return 0; }
int32_t GetDBDetails(char16_t* name, int32_t* versionMain, int32_t* versionSub, int32_t* versionBuild, int32_t* beta,
                     int32_t* size, int32_t* debug, char16_t* svnDetails, char16_t* buildDate,
                     char16_t* buildTime, char16_t* location) {
  // The module supplies its name and one fixed text; the caller's pointers are handed through
  // untouched, so FillModuleDetails decides what becomes of each of them.
  return FillModuleDetails(u"DB", u"06:06:07", name, versionMain, versionSub, versionBuild, beta, size, debug,
                           svnDetails, buildDate, buildTime, location);
}

// Returns 1 when the module is bound and -1 when it is refused. The slots below are filled only
// after the check has passed, so a refused record gets none of these functions from here.
int32_t InitialiseDBModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record) {
  // Any result but 1 counts as a refusal, and the caller is told -1 whatever the reason was.
  if (CheckModuleBinding(systemSize, version, check, record, 10023, 10022, nullptr, nullptr) != 1) return -1;
  // Each line names its slot by the function's own name, so the lines may stand in any order. An
  // exported function needs its own line here: without one its slot stays empty and callers that
  // go through the record cannot reach it.
  STORE_SLOT(record, DBSystemSize);
  STORE_SLOT(record, DBSystemDebug);
  STORE_SLOT(record, GetDBDetails);
  // The shut-down is handed out through the record like the other functions, so whoever holds the
  // record can end the module without linking to it.
  STORE_SLOT(record, ShutDownDatabase);
  STORE_SLOT(record, CreateLibraryDatabaseInMemory);
  STORE_SLOT(record, CreateLibraryDatabaseFile);
  STORE_SLOT(record, OpenLibraryDatabase);
  STORE_SLOT(record, UpdateLibraryDatabase);
  STORE_SLOT(record, CloseLibraryDatabase);
  STORE_SLOT(record, GetUserListDetails);
  STORE_SLOT(record, ValidateObjectMap);
  STORE_SLOT(record, GetDefaultAxle);
  STORE_SLOT(record, FindMatchingAxleID);
  STORE_SLOT(record, GetDefaultAxleGroup);
  STORE_SLOT(record, FindMatchingAxleGroupID);
  STORE_SLOT(record, FindMatchingUnitID);
  STORE_SLOT(record, FindMatchingShapeGroupID);
  STORE_SLOT(record, GetDefaultShapeGroup);
  STORE_SLOT(record, FindMatchingShapeID);
  STORE_SLOT(record, GetDefaultShape);
  STORE_SLOT(record, CopyObjectTreeObject);
  STORE_SLOT(record, VehicleExists);
  STORE_SLOT(record, CalcOffsetFromDatum);
  STORE_SLOT(record, CalcOffsetFromSpineDatum);
  STORE_SLOT(record, GetMatchingCategoryID);
  STORE_SLOT(record, SetRowUpdateStamps);
  STORE_SLOT(record, FindCategoryStruct);
  STORE_SLOT(record, FindTypeStruct);
  STORE_SLOT(record, GetMatchingClassificationID);
  STORE_SLOT(record, DeleteObjectTreeObject);
  STORE_SLOT(record, FindClassificationStruct);
  STORE_SLOT(record, FindObjectMapStruct);
  STORE_SLOT(record, GetUpdatedAxleGroup);
  STORE_SLOT(record, GetUpdatedAxle);
  STORE_SLOT(record, GetDefaultLinkage);
  STORE_SLOT(record, GetUpdatedLinkage);
  STORE_SLOT(record, GetUpdatedObjectMapEntry);
  STORE_SLOT(record, GetUpdatedUnit);
  STORE_SLOT(record, GetUpdatedShapeGroup);
  STORE_SLOT(record, GetUpdatedShape);
  STORE_SLOT(record, ReplaceShapes);
  STORE_SLOT(record, RemoveShapeType);
  STORE_SLOT(record, FindFirstShape);
  STORE_SLOT(record, FindVertexStruct);
  STORE_SLOT(record, GetUpdatedVertices);
  STORE_SLOT(record, GetDefaultCoupling);
  STORE_SLOT(record, GetUpdatedCoupling);
  STORE_SLOT(record, GetDefaultUnit);
  STORE_SLOT(record, GetDefaultVehicle);
  STORE_SLOT(record, GetDefaultVehicleGroup);
  STORE_SLOT(record, AddObjectToObjectMap);
  STORE_SLOT(record, CloneVehicleGroup);
  STORE_SLOT(record, GetUnitBasedOnOldSweptonUnit);
  STORE_SLOT(record, CopyLibraryGeneralData);
  STORE_SLOT(record, GetReferenceDatumOMID);
  STORE_SLOT(record, ReferenceDatumOffsetFromSpineDatum);
  STORE_SLOT(record, ChangeReferenceDatumID);
  STORE_SLOT(record, ValidatePilotLocations);
  STORE_SLOT(record, ValidateLinkages);
  STORE_SLOT(record, ValidateDrawbars);
  STORE_SLOT(record, ValidateDatums);
  STORE_SLOT(record, CalculateDefaultDriverPosition);
  STORE_SLOT(record, CalculateDefaultValues);
  // SetAxleGroupWheelTypes (1056) serves only this module's own file
  // reading: its slot stays empty, like StartUpDatabase's (995).
  STORE_SLOT(record, GetParentLevelDetails);
  STORE_SLOT(record, GetNextOrderedChild);
  STORE_SLOT(record, GetNextSortedChild);
  STORE_SLOT(record, GetNextChild);
  STORE_SLOT(record, CreateShapeGroup);
  STORE_SLOT(record, VehicleUsesShapeGroupType);
  STORE_SLOT(record, CreateShape);
  STORE_SLOT(record, DefaultWheelDiameter);
  STORE_SLOT(record, DefaultWheelWidth);
  STORE_SLOT(record, DefaultWheelSpacing);
  STORE_SLOT(record, DefaultAxleSpacing);
  STORE_SLOT(record, DefaultSubaxleSpacing);
  STORE_SLOT(record, DefaultCouplingHeight);
  STORE_SLOT(record, DefaultCouplingArticAngle);
  STORE_SLOT(record, RemoveObjectMapCaches);
  STORE_SLOT(record, FindPreviousIDObjectMapStruct);
  STORE_SLOT(record, AddDefaultUserToUsersTable);
  STORE_SLOT(record, CloneShape);
  STORE_SLOT(record, CloneShapeGroup);
  STORE_SLOT(record, CloneComponentHeaderText);
  STORE_SLOT(record, CopyComponentHeaderText);
  STORE_SLOT(record, DropComponentHeaderText);
  STORE_SLOT(record, ReleaseUserList);
  STORE_SLOT(record, OptionalObjectMapRebuild);
  STORE_SLOT(record, ForceObjectMapRebuild);
  STORE_SLOT(record, DropObjectAttrib);
  STORE_SLOT(record, CopyObjectAttrib);
  STORE_SLOT(record, DropObjectAttribData);
  STORE_SLOT(record, CopyObjectAttribData);
  STORE_SLOT(record, GetTypeText);
  // The readers and writers of whole library files go in as pairs, one pair for each of the four
  // kinds: vehicle, parking, boarding bridge and junction. A new kind needs both lines, or its
  // files could be read but not written back through the record.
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
  STORE_SLOT(record, CloneHostInterfaceData);
  STORE_SLOT(record, SetUniqueObjectNumber);
  STORE_SLOT(record, SetHostDataDrawingScaleData);
  STORE_SLOT(record, DropCorvaldCadEntityData);
  STORE_SLOT(record, LinkCorvaldCadEntities);
  STORE_SLOT(record, GetControllingObjectIDFromCADObjectID);
  STORE_SLOT(record, UpdateControlEntities);
  STORE_SLOT(record, TransformControllingObjectData);
  STORE_SLOT(record, TransformHostInterfaceData);
  STORE_SLOT(record, VoidIsValidCorvaldCadEntity);
  STORE_SLOT(record, CloneHostDataGripList);
  STORE_SLOT(record, IsCorvaldCadEntityActive);
  STORE_SLOT(record, CorvaldCadEntityExistsInDrawing);
  STORE_SLOT(record, GetCorvaldCadEntityformDwgEntity);
  STORE_SLOT(record, GetCorvaldCadEntityStructIDforDwgEntity);
  STORE_SLOT(record, GetDwgEntityStructIDforCorvaldCadEntityStructID);
  STORE_SLOT(record, GetDwgEntityStructIDforCorvaldCadEntity);
  STORE_SLOT(record, DropWarningSymbol);
  STORE_SLOT(record, DropWarningSymbolList);
  STORE_SLOT(record, AddWarningSymbolData);
  STORE_SLOT(record, AddWarningSymbol);
  STORE_SLOT(record, FindWarningSymbol);
  STORE_SLOT(record, UpdateWarningSymbolsDescriptions);
  STORE_SLOT(record, DrawWarningSymbols);
  STORE_SLOT(record, DrawWarningSymbolGrips);
  STORE_SLOT(record, FixupWarningSymbolPosition);
  STORE_SLOT(record, CloneWarningSymbolList);
  STORE_SLOT(record, RunDBUnitTests);
  // These two calls hand something to registers outside the record. They stand after the check for
  // the same reason as the slots: a refused binding must leave nothing registered.
  RegisterAcceptanceUnitTests(RunAcceptanceTests);
  RegisterVehicleLibraryKind();
  return 1;
}

// Returns 1 on every path, also when a library could not be closed, so the result does not tell
// the caller whether libraries were left open.
int32_t ShutDownDatabase() {
  // The list of open libraries hangs off Settings, so without it there is nothing to close and
  // nothing to end.
  if (!Settings) return 1;
  NotifyShutDown(u"DB");
  // Starts again from the head on each turn instead of following the links, because a closed
  // library is expected to leave the list and its own link must not be read after that.
  while (void* head = Settings->LibraryDatabases.Head) {
    auto* library = static_cast<LibraryFileDetails*>(head);
    // Two things stop the loop: a close that reports -1, and a head that is still the same after
    // the close. Without the second test a library that stays on the list would be closed again
    // without end. With A, B and C open and B failing, A is closed while B and C remain. The call
    // gets the address of the local pointer, so `head` keeps the old address for the comparison.
    if (CloseLibraryDatabase(nullptr, &library) == -1 || Settings->LibraryDatabases.Head == head) break;
  }
  // Comes last because the loop above still reads the list through Settings.
  EndModuleShutDown<slot::ShutDownDatabase>(Settings, kDownDB);
  return 1;
}
