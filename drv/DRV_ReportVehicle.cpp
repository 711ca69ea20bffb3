// What the report records ask of a path's vehicle: whether it is an
// aircraft, whether its units carry an object attribute, and its shape
// groups unit by unit. Registered with the report records when the module
// starts.
#include <vector>

#include "Paths.h"
#include "Slots.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Components.h"
#include "db/DB_Records.h"
#include "drv/DRV_Main.h"

namespace {

// Answers questions about a path's vehicle by going from its spine vehicle and spine units back to
// the library records through the object map. IsAircraft reads the vehicle record, while
// CarriesObjectAttribute and ShapeGroups walk the units through ForEachUnitRecord.
// SameShapeGroupNames takes two entries such as ShapeGroups hands out and compares their records.
// RegisterReportVehicle passes the four functions on as one set, and no state is kept here between
// calls.
constexpr int32_t kVehicleAircraft = -5;

const char16_t* TextOf(const sChar* text) { return text ? sCharText(text) : nullptr; }

// The library unit records of the path's vehicle; a unit without a record
// (a drawbar) is skipped.
template <typename Visit>
void ForEachUnitRecord(PathHeader* path, Visit visit) {
  if (!path || !path->SpineVehicle || !path->VehicleData) return;
  ValidateObjectMap(path->VehicleData);
  for (int32_t i = 0; i < UnitCountOf(path); ++i) {
    // The lookup stores the entry it finds in the spine unit, so a later walk over the same path
    // need not search by id again.
    ObjectMapEntry* entry = GetSpineUnitsOMEntry(path->VehicleData, SpineUnitOf(path, i));
    if (const Unit* unit = MappedRecordAs<const Unit>(path->VehicleData, entry, kStructIdUnit)) visit(i, entry, *unit);
  }
}

int32_t IsAircraft(PathHeader* path) {
  if (!path || !path->SpineVehicle || !path->VehicleData) return 0;
  ValidateObjectMap(path->VehicleData);
  const auto* vehicle = MappedRecordAs<const Vehicle>(
      path->VehicleData, GetSpineVehiclesOMEntry(path->VehicleData, path->SpineVehicle), kStructIdVehicle);
  return vehicle && vehicle->General.TypeID == kVehicleAircraft ? 1 : 0;
}

int32_t CarriesObjectAttribute(PathHeader* path, int32_t attribTypeId) {
  bool found = false;
  ForEachUnitRecord(path, [&](int32_t, ObjectMapEntry*, const Unit& unit) {
    // The flag is shared by all units: once it is set, the remaining units are still visited but
    // their lists are not entered.
    for (void* record = unit.Attributes.Head; record && !found; record = HeaderOf(record)->Next) {
      const int32_t id = static_cast<const ObjectAttrib*>(record)->Data.ObjectAttribTypeID;
      // An attribute matches by its own id or by its id without the last two digits: asking for 12
      // finds 12 itself and also 1203, since 1203 / 100 is 12.
      found = id == attribTypeId || id / 100 == attribTypeId;
    }
  });
  return found ? 1 : 0;
}

void ShapeGroups(PathHeader* path, std::vector<ReportShapeGroup>* groups) {
  if (!groups) return;
  ForEachUnitRecord(path, [&](int32_t index, ObjectMapEntry* unitEntry, const Unit&) {
    for (ObjectMapEntry* child = GetNextOrderedChild(path->VehicleData, unitEntry, 1, kStructIdShapeGroup, nullptr);
         child; child = GetNextOrderedChild(path->VehicleData, unitEntry, 1, kStructIdShapeGroup, child)) {
      const auto* group = MappedRecordAs<const ShapeGroup>(path->VehicleData, child, kStructIdShapeGroup);
      // The index is the unit's place in the spine, so it skips a number where a unit has no
      // record. Groups are appended, and what the caller's vector already held stays.
      if (group) groups->push_back({index, group->General.TypeID, child->General.ID, child});
    }
  });
}

int32_t SameShapeGroupNames(PathHeader* path, const ObjectMapEntry* a, const ObjectMapEntry* b) {
  if (!path || !a || !b) return 0;
  const auto* first = MappedRecordAs<const ShapeGroup>(path->VehicleData, a, kStructIdShapeGroup);
  const auto* second = MappedRecordAs<const ShapeGroup>(path->VehicleData, b, kStructIdShapeGroup);
  if (!first || !second) return 0;
  return CompareTextNoCase(TextOf(first->Name), TextOf(second->Name)) == 0 &&
                 CompareTextNoCase(TextOf(first->Group), TextOf(second->Group)) == 0
             ? 1
             : 0;
}

}  // namespace

void RegisterReportVehicle() {
  RegisterReportVehicleQueries({IsAircraft, CarriesObjectAttribute, ShapeGroups, SameShapeGroupNames});
}
