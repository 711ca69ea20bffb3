#pragma once
// The data-file kinds as the fuzz targets read them: a file at a path read
// as one kind with the engine's own per-kind reader, and everything the read
// made freed again.
#include <cstdint>
#include <string>

#include "AirportStands.h"
#include "DrawingSettings.h"
#include "Junctions.h"
#include "Parking.h"
#include "Slots.h"
#include "db/DB_DataFile.h"
#include "db/DB_Library.h"
#include "dwg/DWG_Drawing.h"

namespace fuzz_support {

// The readers, in the order of the kind numbers of the inputs.
enum class FuzzFileKind : uint8_t {
  VehicleLibrary,
  ParkingStandard,
  BoardingBridgeLibrary,
  JunctionStandard,
  ExportData,
  InternalDrawing,
  Count
};

// The banner that a body of the kind is filed under.
inline const char* BannerOf(FuzzFileKind kind) {
  switch (kind) {
    case FuzzFileKind::VehicleLibrary: return DataFileBannersOf(DataFileKind::VehicleLibrary).Current;
    case FuzzFileKind::ParkingStandard: return DataFileBannersOf(DataFileKind::ParkingStandard).Current;
    case FuzzFileKind::BoardingBridgeLibrary: return DataFileBannersOf(DataFileKind::BoardingBridgeLibrary).Current;
    case FuzzFileKind::JunctionStandard: return DataFileBannersOf(DataFileKind::JunctionStandard).Current;
    default: return DataFileBannersOf(DataFileKind::ExportData).Current;
  }
}

// Releases settings that an input was read into. Settings that refused
// newer data are kept by the engine for as long as the process runs (so that
// the drawing is refused again, silently): here the drawing goes with the
// input, and so do they.
inline void ReleaseSettings(DrawingSettings** settings) {
  if (!*settings) return;
  (*settings)->IncompatibleData = 0;
  ReleaseDrawingSettings(settings);
}

// Reads the file as the kind; the status.
inline int32_t ReadDataFileAs(FuzzFileKind kind, const std::u16string& path) {
  const char16_t* file = path.c_str();
  switch (kind) {
    case FuzzFileKind::VehicleLibrary: {
      LibraryFileDetails* library = nullptr;
      const int32_t status = ReadInVehicleLibrary(file, 0, nullptr, nullptr, &library);
      if (library) CloseLibraryDatabase(nullptr, &library);
      return status;
    }
    case FuzzFileKind::ParkingStandard: {
      ParkingLayoutStandardFile* standards = nullptr;
      const int32_t status = ReadInParkingStandard(file, 0, nullptr, &standards);
      if (standards) DropParkingLayoutStandardFile(&standards);
      return status;
    }
    case FuzzFileKind::BoardingBridgeLibrary: {
      BoardingBridgeLibraryFile* library = nullptr;
      const int32_t status = ReadInBoardingBridgeLibrary(file, 0, &library);
      if (library) DropBoardingBridgeLibraryFile(&library);
      return status;
    }
    case FuzzFileKind::JunctionStandard: {
      LibraryStandardFile* standards = nullptr;
      const int32_t status = ReadInJunctionStandard(file, 0, &standards);
      if (standards) DropJunctionStandardFile(&standards);
      return status;
    }
    case FuzzFileKind::ExportData: {
      int owner = 0;
      DrawingSettings* settings = AllocateDrawingSettings(&owner, 0);
      const int32_t status = ReadInExportedData(settings, file, nullptr, 0, 0, 1, 0, 1, 1, 1, 1);
      ReleaseSettings(&settings);
      return status;
    }
    case FuzzFileKind::InternalDrawing: {
      DwgEntityDrawing* drawing = NewDwgDrawing(0);
      const int32_t status = ReadInDwgEntityDrawing(drawing, nullptr, file);
      ReleaseSettings(&drawing->Settings);
      DropDwgDrawing(&drawing);
      return status;
    }
    default:
      return -1;
  }
}

}  // namespace fuzz_support
