// Categories (struct id 112): the built-in rows, their lookups and matching.
#include "db/DB_ReferenceRows.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_CATEGORY";

// ID, kind, message.
constexpr ReferenceRow kCategoryRows[] = {
    {-1, 0, 10112},  // (Unspecified)
    {-2, 103, 10275},  // Passenger Car (Small)
    {-21, 103, 10297},  // Passenger Car (Large)
    {-4, 103, 10277},  // Limousine
    {-5, 103, 10276},  // 4x4 Car
    {-6, 103, 10278},  // Articulated Vehicle Tractor (Small)
    {-16, 103, 10292},  // Articulated Vehicle Tractor (Medium)
    {-7, 103, 10279},  // Articulated Vehicle Tractor (Large)
    {-30, 103, 10306},  // Articulated Vehicle Tractor (Large Sleeper Cab)
    {-9, 103, 10284},  // Articulated Vehicle Semi-Trailer
    {-27, 103, 10302},  // Tanker Trailer
    {-28, 103, 10303},  // Low Loader Trailer
    {-10, 103, 10285},  // Refuse / Garbage Truck (Small)
    {-11, 103, 10286},  // Boat Trailer
    {-22, 103, 10301},  // Caravan / Camper Trailer (Small)
    {-12, 103, 10287},  // Caravan / Camper Trailer (Large)
    {-13, 103, 10288},  // Articulated Bus Tractor
    {-14, 103, 10289},  // Articulated Bus Trailer
    {-23, 103, 10298},  // Bus / Coach (Small)
    {-15, 103, 10290},  // Bus / Coach (Medium)
    {-24, 103, 10299},  // Bus / Coach (Large)
    {-25, 103, 10300},  // Bus (Double Decker)
    {-18, 103, 10293},  // Drawbar Trailer
    {-19, 103, 10294},  // Motorhome
    {-20, 103, 10295},  // Rigid Truck (Small)
    {-26, 103, 10304},  // Rigid Truck (Large)
    {-29, 103, 10305},  // Removals Van
    {-32, 103, 10308},  // Excavator
    {-34, 103, 10307},  // Refuse / Garbage Truck (Large)
    {-31, 103, 10309},  // Fire Tender
    {-33, 103, 10310},  // Mobile Crane (Small)
    {-38, 103, 10315},  // Mobile Crane (Medium)
    {-39, 103, 10316},  // Mobile Crane (Large)
    {-35, 103, 10311},  // Tipper (Large)
    {-36, 103, 10312},  // Mixer (Medium)
    {-37, 103, 10313},  // Passenger Car (Medium)
    {-40, 103, 10314},  // Passenger Car (Estate)
    {-42, 103, 10317},  // Skip Truck (Small)
    {-43, 103, 10319},  // Inspection Platform
    {-44, 103, 10320},  // Aircraft Tug (Type 1)
    {-45, 103, 10321},  // Forklift Truck (Small)
    {-46, 103, 10322},  // Container Straddle Carrier
    {-47, 103, 10323},  // London Taxi (Black Cab)
    {-48, 103, 10324},  // Ambulance
    {-49, 103, 10325},  // Panel Van (Small)
    {-50, 103, 10326},  // Milk Float
    {-51, 103, 10327},  // Pickup Truck (Small)
    {-52, 103, 10328},  // Micro Van
    {-53, 103, 10329},  // Car Derived Van
    {-54, 103, 10330},  // Car Transporter (Drawbar Type) Tractor
    {-55, 103, 10331},  // Car Transporter (Drawbar Type) Trailer
    {-56, 103, 10332},  // Car Transporter Semi-Trailer
    {-41, 103, 10318},  // Dumper Truck (Large)
    {-80, 103, 10764},  // Dumper Truck (Oversize)
    {-58, 103, 10336},  // Flatbed Semi-Trailer
    {-57, 103, 10335},  // Wheelchair
    {-59, 103, 10398},  // Passenger Aircraft (Medium)
    {-60, 103, 10399},  // Passenger Aircraft (Large)
    {-61, 103, 10400},  // Light Rail Unit Front (Single Front Bogie)
    {-62, 103, 10401},  // Light Rail Unit Front (Front and Rear Bogies)
    {-63, 103, 10402},  // Light Rail Unit Back (Single Rear Bogie)
    {-64, 103, 10403},  // Light Rail Unit Back (Front and Rear Bogies)
    {-65, 103, 10406},  // Light Rail Unit Intermediate (Suspended)
    {-66, 103, 10404},  // Light Rail Unit Intermediate (Single Front Bogie)
    {-67, 103, 10405},  // Light Rail Unit Intermediate (Single Rear Bogie)
    {-68, 103, 10409},  // Light Rail Unit Intermediate (Front and Rear Bogies)
    {-69, 103, 10413},  // Rigid Tanker
    {-70, 103, 10417},  // Land Rover
    {-71, 103, 10675},  // Mobility Scooter
    {-72, 103, 10681},  // Farm Tractor
    {-73, 103, 10682},  // Ambulance (US Style)
    {-74, 103, 10684},  // School Bus
    {-76, 103, 10683},  // Tipper (Medium)
    {-77, 103, 10761},  // Fire Truck
    {-79, 103, 10763},  // People Carrier (MPV)
    {-81, 103, 10765},  // Articulated Hauler Tractor
    {-83, 103, 10189},  // Wind Farm Tower Trailer
    {-82, 103, 10766},  // Articulated Hauler Trailer
    {-84, 103, 11126},  // Lowboy Trailer
    {-85, 103, 11127},  // Lowboy Dolly
    {-86, 103, 10239},  // Flatbed Load Carrier
    {-87, 103, 10744},  // Baggage Trailer (Small)
    {-88, 103, 10745},  // Baggage Tug (Type 1)
    {-89, 103, 10746},  // Aircraft Tug (Type 2)
    {-90, 103, 10747},  // Aircraft Fuel Tanker
    {-91, 103, 10748},  // Aircraft Ground Power Unit (Small)
    {-92, 103, 10749},  // Pallet Dolly
    {-93, 103, 10750},  // Aircraft Jet Starter
    {-94, 103, 10751},  // Baggage Tug (Type 2)
    {-95, 103, 10752},  // Aircraft Tug (Type 3)
    {-1, 105, 10342},  // Rail wheels
    {-2, 105, 10343},  // Generic tired wheels
    {-3, 105, 10679},  // Truck wheels
    {-4, 105, 10678},  // Car wheels
    {-5, 105, 10677},  // Aircraft wheels
    {-6, 105, 10680},  // Go-kart wheels
};
static_assert(std::size(kCategoryRows) == 96);

}  // namespace

ReferenceRows BuiltInCategoryRows() { return {kCategoryRows, static_cast<int32_t>(std::size(kCategoryRows))}; }

int32_t AddDefaultCategories(LibraryFileDetails* library) {
  if (!library) return -1;
  return reference_rows::AddBuiltIn<ObjectCategory>(library, &library->Categories, kStructIdObjectCategory,
                                                    BuiltInCategoryRows(), kSource, __LINE__);
}

ObjectCategory* FindCategoryStruct(LibraryFileDetails* library, int32_t categoryID) {
  return library ? reference_rows::Find<ObjectCategory>(library->Categories, categoryID) : nullptr;
}

int32_t GetMatchingCategoryID(LibraryFileDetails* library, const ObjectCategory* category) {
  LinkedList* rows = library ? &library->Categories : nullptr;
  return reference_rows::GetMatchingID(library, rows, kStructIdObjectCategory, category, kSource, __LINE__);
}

int32_t FindMatchingCategoryID(LibraryFileDetails* library, const ObjectCategory* category) {
  return reference_rows::FindMatchingID(library ? &library->Categories : nullptr, category);
}

void AddMissingCategory(LibraryFileDetails* library, const ObjectCategory* category) {
  if (!category || category->General.ID < 0) return;
  if (category->General.ID > 0 && FindMatchingCategoryID(library, category) != 0) return;
  GetMatchingCategoryID(library, category);
}

bool CategoriesMatch(LibraryFileDetails* libraryA, int32_t a, LibraryFileDetails* libraryB, int32_t b) {
  return reference_rows::Match<ObjectCategory>(libraryA ? &libraryA->Categories : nullptr, a,
                                               libraryB ? &libraryB->Categories : nullptr, b);
}
