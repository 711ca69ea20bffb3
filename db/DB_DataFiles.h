#pragma once
// The data files of each kind: vehicle libraries, parking standards,
// boarding-bridge libraries, junction standards, export data and exported
// internal drawings. Each operation (slots 1088-1101, declared in Slots.h) is
// a frame that opens or writes the file, walks its blocks and hands each
// block to the record functions of the record's owner. The frames also take
// their record functions as a table (the ...With forms), which the slot
// operations fill with the owners' functions.
//
// Ownership: a reader hands back the record it made only with status 1;
// otherwise it frees it. A junction standard file that was made but not read
// whole is the exception: it is handed back with its load-failure flag set.
// The host services that a frame calls go through their stubs: slot 435
// (FlushCADGraphics), 445 (CurrentDrawingSettingsPtr), 493
// (IsCorvaldCadEntityErased), 530 (InsertCorvaldCadEntityIntoDwgOrSaveUndoData),
// 564 and 565 (InsertPathIntoDrawing, RecoverPathLayersAndLinetypes).
#include <cstdint>

#include "db/DB_FileRecords.h"
#include "Junctions.h"
#include "Slots.h"

// Block types and the keys that the frames hand to the record functions.
constexpr int32_t kBlockVehicleLibrary = 100;
constexpr int32_t kBlockParkingStandard = 1250;
constexpr int32_t kBlockBoardingBridgeLibrary = 1400;
constexpr int32_t kBlockJunctionStandard = 1510;
constexpr int32_t kBlockDrawingSettings = 500;
constexpr int32_t kBlockPath = 203;
constexpr int32_t kBlockParkingRow = 1100;
constexpr int32_t kBlockAirportStand = 1420;
constexpr int32_t kBlockRoundabout = 1500;
constexpr int32_t kBlockIntersection = 1506;
constexpr int32_t kBlockEntityDrawing = 800;

struct VehicleLibraryFileFunctions {
  decltype(&::CreateLibraryDatabaseInMemory) Create;
  decltype(&::CloseLibraryDatabase) Close;
  decltype(&::ReadLibraryDetailsFromStream) Read;
  decltype(&::WriteLibraryDetailsToStream) Write;
};

// The three kinds of standards file: a creator, a drop, the record set.
template <typename File>
struct StandardFileFunctions {
  File* (*New)(DrawingSettings* settings, const char16_t* name);
  int32_t (*Drop)(File** file);
  int32_t (*Read)(ReadStreamDetails* reader, const char16_t* key, int32_t option, File* file);
  int32_t (*Write)(WriteStreamDetails* writer, const char16_t* key, File* file);
};
using ParkingStandardFileFunctions = StandardFileFunctions<ParkingLayoutStandardFile>;
using BoardingBridgeFileFunctions = StandardFileFunctions<BoardingBridgeLibraryFile>;
using JunctionStandardFileFunctions = StandardFileFunctions<LibraryStandardFile>;

struct ExportDataFunctions {
  decltype(&::ReadDrawingSettingsFromStream) ReadSettings;
  decltype(&::WriteDrawingSettingsToStream) WriteSettings;
  decltype(&::CreateLibraryDatabaseInMemory) CreateLibrary;
  decltype(&::CloseLibraryDatabase) CloseLibrary;
  decltype(&::CreatePath) NewPath;
  decltype(&::ReadPathDetailsFromStream) ReadPath;
  decltype(&::WritePathDetailsToStream) WritePath;
  decltype(&::CreateParkingRow) NewParkingRow;
  decltype(&::ReadParkingRowDetailsFromStream) ReadParkingRow;
  decltype(&::WriteParkingRowDetailsToStream) WriteParkingRow;
  decltype(&::CreateAirportStand) NewAirportStand;
  decltype(&::ReadAirportStandFromStream) ReadAirportStand;
  decltype(&::WriteAirportStandToStream) WriteAirportStand;
  decltype(&::CreateJunction) NewJunction;
  decltype(&::ReadJunctionDetailsFromStream) ReadJunction;
  decltype(&::WriteJunctionDetailsToStream) WriteJunction;
  // What a roundabout read for the scaling host needs: its long arm
  // segments subdivided (the junction kind's read hook).
  int32_t (*SubdivideArms)(CorvaldCadEntity* junction);
  decltype(&::DropCorvaldCadEntityData) DropObject;
};

struct DwgEntityDrawingFileFunctions {
  decltype(&::ReadEntityDrawingFromStream) ReadDrawing;
  decltype(&::WriteEntityDrawingToStream) WriteDrawing;
  decltype(&::ReadDrawingSettingsFromStream) ReadSettings;
  decltype(&::WriteDrawingSettingsToStream) WriteSettings;
  decltype(&::CreatePath) NewPath;
  decltype(&::ReadPathDetailsFromStream) ReadPath;
  decltype(&::DropCorvaldCadEntityData) DropObject;
  decltype(&::NewDwgProxyBlock) NewProxyBlock;
};

// What a kind of drawing object needs once a data file has read one of its
// records (the junction kind: the long segments of a roundabout's arms are
// subdivided). The module that owns the kind registers it when it starts; a
// second registration for a struct id keeps the first. 1, or -1 when no more
// fit.
using ObjectReadHook = int32_t (*)(CorvaldCadEntity* object);
int32_t RegisterObjectReadHook(int32_t structId, ObjectReadHook hook);
// Runs the hook registered for the object's struct id: its result, or 1
// when none is.
int32_t RunObjectReadHook(CorvaldCadEntity* object);

// The settings of an internal drawing (the drawing stands for their
// database), found or made, held by the drawing with one count; null when
// they cannot be had.
DrawingSettings* AttachDrawingSettings(DwgEntityDrawing* drawing);

// The owners' functions, as the slot operations use them.
const VehicleLibraryFileFunctions& OwnerVehicleLibraryFileFunctions();
const ParkingStandardFileFunctions& OwnerParkingStandardFileFunctions();
const BoardingBridgeFileFunctions& OwnerBoardingBridgeFileFunctions();
const JunctionStandardFileFunctions& OwnerJunctionStandardFileFunctions();
const ExportDataFunctions& OwnerExportDataFunctions();
const DwgEntityDrawingFileFunctions& OwnerDwgEntityDrawingFileFunctions();

int32_t ReadInVehicleLibraryWith(const VehicleLibraryFileFunctions& functions, const char16_t* path,
                                 int32_t readOption, int32_t* legacyDatabase, int32_t* legacyCompression,
                                 LibraryFileDetails** library);
int32_t WriteOutVehicleLibraryWith(const VehicleLibraryFileFunctions& functions, LibraryFileDetails* library,
                                   const char16_t* path);
int32_t ReadInParkingStandardWith(const ParkingStandardFileFunctions& functions, const char16_t* path,
                                  int32_t readOption, int32_t* legacyCompression, ParkingLayoutStandardFile** file);
int32_t WriteOutParkingStandardWith(const ParkingStandardFileFunctions& functions, ParkingLayoutStandardFile* file,
                                    const char16_t* path, int32_t unitSystem);
int32_t ReadInBoardingBridgeLibraryWith(const BoardingBridgeFileFunctions& functions, const char16_t* path,
                                        int32_t readOption, BoardingBridgeLibraryFile** library);
int32_t WriteOutBoardingBridgeLibraryWith(const BoardingBridgeFileFunctions& functions,
                                          BoardingBridgeLibraryFile* library, const char16_t* path);
int32_t ReadInJunctionStandardWith(const JunctionStandardFileFunctions& functions, const char16_t* path,
                                   int32_t readOption, LibraryStandardFile** file);
int32_t WriteOutJunctionStandardWith(const JunctionStandardFileFunctions& functions, LibraryStandardFile* file,
                                     const char16_t* path, int32_t unitSystem);
int32_t WriteOutExportedDataWith(const ExportDataFunctions& functions, DrawingSettings* settings,
                                 const char16_t* path, int32_t scale, int32_t settingsOption, int32_t unitSystem);
int32_t ReadInExportedDataWith(const ExportDataFunctions& functions, DrawingSettings* settings, const char16_t* path,
                               int32_t* legacyCompression, int32_t scale, int32_t settingsOption,
                               int32_t readSettings, int32_t keepVehiclePool, int32_t readPaths,
                               int32_t readParkingRows, int32_t readJunctions, int32_t readAirportStands);
int32_t ReadInDwgEntityDrawingWith(const DwgEntityDrawingFileFunctions& functions, DwgEntityDrawing* drawing,
                                   int32_t* legacyCompression, const char16_t* path);
int32_t WriteOutDwgEntityDrawingWith(const DwgEntityDrawingFileFunctions& functions, DwgEntityDrawing* drawing,
                                     const char16_t* path);
