// Types (struct id 110): the built-in rows, their lookups and matching, and
// the texts of the built-in rows by type and kind.
#include "db/DB_ReferenceRows.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_TYPES";

// ID, kind, message.
constexpr ReferenceRow kTypeRows[] = {
    {-1, 101, 10092},  // (Unspecified)
    {-4, 102, 10116},  // Passenger car
    {-7, 102, 10249},  // Car and trailer
    {-8, 102, 10250},  // Small van
    {-2, 102, 10114},  // Articulated vehicle
    {-3, 102, 10115},  // Rigid vehicle
    {-5, 102, 10117},  // Aircraft
    {-6, 102, 10118},  // Road train
    {-11, 102, 10251},  // Fork lift truck
    {-9, 102, 10252},  // Bus
    {-10, 102, 10253},  // Articulated bus
    {-12, 102, 10266},  // Large van
    {-13, 102, 10267},  // Mobile crane
    {-14, 102, 10268},  // Excavator
    {-16, 102, 10269},  // Refuse vehicle
    {-17, 102, 10270},  // Tipper
    {-18, 102, 10345},  // Tram
    {-19, 102, 10767},  // Helicopter
    {-1, 103, 10027},  // Tractor (with driver controlled steering)
    {-2, 103, 10028},  // Trailer (no driver-controlled steering)
    {-4, 103, 10094},  // Tractor used as Trailer
    {-3, 103, 10029},  // Suspended unit (no wheels)
    {-6, 103, 10334},  // Tram / guided unit (no steering)
    {-5, 103, 10107},  // Towbar
    {-21, 105, 10030},  // Ackerman (axles fixed, wheels turn)
    {-23, 105, 10033},  // Fixed
    {-25, 105, 10034},  // Drawbar (common axle pivot)
    {-22, 105, 10031},  // Bogie (common axle pivot)
    {-30, 105, 10407},  // Tandem bogies (multiple pivots)
    {-32, 105, 10418},  // Drawbar (axles fixed, wheels turn)
    {-26, 105, 10035},  // Nosewheel (common axle pivot)
    {-29, 105, 10392},  // Undercarriage (fixed)
    {-33, 105, 10419},  // Undercarriage (Ackerman turning)
    {-31, 105, 10408},  // Pendel axles (side-by-side bogies)
    {-1, 106, 10087},  // Generic
    {-2, 106, 10088},  // Kingpin / 5th Wheel
    {-3, 106, 10089},  // Towball / Towhook
    {-4, 106, 10337},  // Active steerable coupling
    {-2, 108, 10254},  // Body outline (plan)
    {-13, 108, 10396},  // Body detail (plan)
    {-5, 108, 10255},  // Load outline (plan)
    {-11, 108, 10333},  // Pantograph
    {-6, 108, 10256},  // Jet exhaust temperature contours
    {-7, 108, 10257},  // Jet exhaust velocity contours
    {-9, 108, 10259},  // Field of vision
    {-8, 108, 10258},  // Noise contour
    {-12, 108, 10339},  // Legacy Servicing Points
    {-24, 108, 10676},  // Legacy servicing vehicles
    {-4, 108, 10264},  // Body outline (side elevation)
    {-21, 108, 10261},  // User Defined 1
    {-22, 108, 10262},  // User Defined 2
    {-23, 108, 10263},  // User Defined 3
    {-41, 107, 10090},  // Rectangle
    {-42, 107, 10091},  // Line
    {-43, 107, 10260},  // Circle
    {-44, 107, 10265},  // Circular arc
    {-45, 107, 10296},  // Arc Segment (e.g. field of vision)
    {-54, 107, 10344},  // Text
    {-51, 107, 10271},  // Stretch line (front)
    {-52, 107, 10272},  // Stretch line (middle)
    {-53, 107, 10273},  // Stretch line (rear)
    {-57, 107, 10410},  // Stretch line (upper)
    {-58, 107, 10411},  // Stretch line (lower)
    {-46, 107, 10394},  // Tram or rail car body
    {-55, 107, 10395},  // Aircraft body
    {-59, 107, 10671},  // Tractor Body
    {-60, 107, 10672},  // Jet blast contour
    {-61, 107, 10673},  // Wing mirror
};
static_assert(std::size(kTypeRows) == 68);

}  // namespace

ReferenceRows BuiltInTypeRows() { return {kTypeRows, static_cast<int32_t>(std::size(kTypeRows))}; }

int32_t AddDefaultTypes(LibraryFileDetails* library) {
  if (!library) return -1;
  return reference_rows::AddBuiltIn<ObjectType>(library, &library->Types, kStructIdObjectType, BuiltInTypeRows(),
                                                kSource, __LINE__);
}

ObjectType* FindTypeStruct(LibraryFileDetails* library, int32_t kind, int32_t typeID) {
  return library ? reference_rows::Find<ObjectType>(library->Types, typeID, &kind) : nullptr;
}

int32_t GetMatchingTypeID(LibraryFileDetails* library, const ObjectType* type) {
  LinkedList* rows = library ? &library->Types : nullptr;
  return reference_rows::GetMatchingID(library, rows, kStructIdObjectType, type, kSource, __LINE__);
}

int32_t FindMatchingTypeID(LibraryFileDetails* library, const ObjectType* type) {
  return reference_rows::FindMatchingID(library ? &library->Types : nullptr, type);
}

bool TypesMatch(LibraryFileDetails* libraryA, int32_t a, LibraryFileDetails* libraryB, int32_t b, int32_t kind) {
  if (a == b && a < 1) return true;
  return reference_rows::Match<ObjectType>(libraryA ? &libraryA->Types : nullptr, a,
                                           libraryB ? &libraryB->Types : nullptr, b, &kind);
}

int32_t GetTypeText(int32_t typeID, int32_t kind, char16_t* buffer, int32_t bufferBytes, int32_t* messageID) {
  for (const ReferenceRow& row : kTypeRows) {
    if (row.ID != typeID || (kind != 0 && row.Kind != kind)) continue;
    if (messageID) *messageID = row.MessageID;
    if (buffer) GetQZCoreString(row.MessageID, buffer, bufferBytes, nullptr, nullptr, nullptr, nullptr);
    return 1;
  }
  return -1;
}
