// Attaching drawing objects to their drawing's settings and numbering them,
// and the undo record of a path (the stand-in host keeps no undo of engine
// records: it notes the calls).
#include <cstdint>

#include "DrawingSettings.h"
#include "clay/CLAY_Units.h"
#include "host/common/HOST_Services.h"

namespace {

// The kinds of drawing objects and the kind each is numbered with.
constexpr int16_t kPathKind = 203;
constexpr int16_t kParkingRowKind = 1100;
constexpr int16_t kStandKind = 1420;
constexpr int16_t kRoundaboutKind = 1500;
constexpr int16_t kIntersectionKind = 1506;

bool IsCoreKind(int16_t kind) {
  return kind == kPathKind || kind == kParkingRowKind || kind == kStandKind || kind == kRoundaboutKind ||
         kind == kIntersectionKind;
}

// The lowest number from 1 that no other object of the kind in the drawing
// carries; erased objects do not count.
int32_t LowestFreeNumber(const CorvaldCadEntity* object, const DrawingSettings* settings) {
  const int16_t kind = object->Header.StructID;
  for (int32_t number = 1; number < INT32_MAX; ++number) {
    bool taken = false;
    for (void* item = settings->Objects.Head; item && !taken; item = HeaderOf(item)->Next) {
      auto* other = static_cast<CorvaldCadEntity*>(item);
      if (other == object || other->Header.StructID != kind) continue;
      if (IsCorvaldCadEntityErased(other, 0) > 0) continue;
      taken = other->HostData.ID == number;
    }
    if (!taken) return number;
  }
  return INT32_MAX;
}

int32_t pathUndoSaves = 0;

}  // namespace

int32_t SetUniqueObjectNumber(CorvaldCadEntity* object) {
  if (!object || !IsCoreKind(object->Header.StructID)) return -1;
  const DrawingSettings* settings = object->HostData.DrawingSettings;
  if (!settings) return -1;
  object->HostData.ID = LowestFreeNumber(object, settings);
  return 1;
}

int32_t SetHostDataDrawingScaleData(CorvaldCadEntity* object, int32_t internal, int32_t number,
                                    DrawingSettings* settings, double extraScale) {
  if (!object || !IsCoreKind(object->Header.StructID)) return -1;
  HostInterfaceData& host = object->HostData;
  host.DrawingSettings = settings;
  host.InternalObject = internal ? 1 : 0;
  if (settings) {
    host.SurfaceFlags = settings->SurfaceFlags;
    host.SurfaceCADObjectID = settings->SurfaceCADObjectID;
    host.EGSurfaceCADObjectID = settings->EGSurfaceCADObjectID;
    host.DrivingConvention = static_cast<int16_t>(settings->DrivingConvention);
    host.DrawingUnits = settings->DrawingUnits;
    host.LayeringConvention = static_cast<int16_t>(settings->LayeringConvention);
    host.LevelNumber = settings->LevelNumber;
    double c = settings->UnitsPerDrawingUnit;
    if (Settings && Settings->HostProductCode == 5) {
      if (settings->DrawingUnitsPerMasterUnit == 0)
        settings->DrawingUnitsPerMasterUnit = CallSlot<slot::CurrentDrawingUORPerMasterUnit, double>();
      c = settings->DrawingUnitsPerMasterUnit == 0 ? c : c / settings->DrawingUnitsPerMasterUnit;
    }
    if (extraScale != 0) c /= extraScale;
    const double factor = settings->DrawingUnits ? settings->DrawingUnits->Factor : 1.0;
    host.UnitToDUFactor = c != 0 ? 1 / c : 1;
    host.DBUToDUFactorDistance = c != 0 && factor != 0 ? 1 / (c * factor) : 1;
  }
  if (internal)
    host.ID = -1;
  else if (number != 0)
    host.ID = number;
  else if (settings)
    host.ID = LowestFreeNumber(object, settings);
  return 1;
}

int32_t _impSavePathUndoData(PathHeader*) {
  ++pathUndoSaves;
  return 1;
}

int32_t PathUndoSaves() { return pathUndoSaves; }
