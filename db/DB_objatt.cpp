// Object attributes of units (struct id 120): copies, frees and equality.
#include <algorithm>
#include <iterator>

#include "clay/CLAY_sChar.h"
#include "db/DB_Reference.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_objatt";

// The heights whose names the payload owns.
int32_t OwnedHeights(const ObjectAttribData& data) { return std::clamp(data.NumHeights, 0, kObjectAttribHeights); }

// Gives the payload its own copies of the texts it shares with another.
void CloneTexts(ObjectAttribData* data) {
  // After a struct assignment these pointers still refer to the other payload's texts. Each field
  // serves as both source and target here, so the shared pointer is replaced by a duplicate.
  for (sChar** text : {&data->Name, &data->SubName, &data->Value, &data->Text})
    CopyListStructsChars(kSource, __LINE__, text, *text);
  const int32_t owned = OwnedHeights(*data);
  for (int32_t i = 0; i < kObjectAttribHeights; ++i) {
    // With NumHeights 2, names 0 and 1 are duplicated and the later ones set to null, so no
    // pointer that belongs to the source stays behind in an unused slot.
    if (i < owned)
      CopyListStructsChars(kSource, __LINE__, &data->Heights[i].Name, data->Heights[i].Name);
    else
      data->Heights[i].Name = nullptr;
  }
}

}  // namespace

// Replaces the whole payload of an existing record; its list links are not touched. A null
// argument or a copy onto itself changes nothing and still gives 1. The self check matters because
// the drop below would otherwise release the very texts about to be copied.
int32_t CopyObjectAttribData(ObjectAttribData* destination, const ObjectAttribData* source) {
  if (!destination || !source || destination == source) return 1;
  // Must come before the assignment, which overwrites the only pointers to the old texts.
  DropObjectAttribData(destination);
  *destination = *source;
  // Until this has run both payloads point to the same texts, and dropping either one would leave
  // the other with dangling pointers.
  CloneTexts(destination);
  return 1;
}

// Gives a new record that the caller owns, or null for a null source or a failed allocation. Only
// Data is carried over, so the copy does not take on the source's list links.
ObjectAttrib* CopyObjectAttrib(const ObjectAttrib* attribute) {
  if (!attribute) return nullptr;
  auto* copy = AllocateRecord<ObjectAttrib>(kStructIdObjectAttrib, kSource, __LINE__);
  if (!copy) return nullptr;
  copy->Data = attribute->Data;
  CloneTexts(&copy->Data);
  return copy;
}

// Releases the texts but keeps the record, its numbers and NumHeights.
int32_t DropObjectAttribData(ObjectAttribData* data) {
  if (!data) return 1;
  for (sChar** text : {&data->Name, &data->SubName, &data->Value, &data->Text})
    CopyTosChar(kSource, __LINE__, text, nullptr);
  const int32_t owned = OwnedHeights(*data);
  for (int32_t i = 0; i < kObjectAttribHeights; ++i) {
    // Only names below NumHeights are released. With NumHeights 1, name 0 is released and the
    // others are merely nulled, since they are not owned.
    if (i < owned) CopyTosChar(kSource, __LINE__, &data->Heights[i].Name, nullptr);
    data->Heights[i].Name = nullptr;
  }
  return 1;
}

int32_t DropObjectAttrib(ObjectAttrib* attribute) {
  if (!attribute) return 1;
  // Unlink first, while the header is still valid, then release the texts, then the memory that
  // holds their pointers. A caller walking a list must fetch the next record before this call.
  RemoveFromList(attribute);
  DropObjectAttribData(&attribute->Data);
  ReleaseMemory(attribute, kSource, __LINE__);
  return 1;
}

// Compares payloads only, not list positions. Numbers must match exactly, without a tolerance, and
// two null pointers count as equal.
int32_t ObjectAttribEqual(const ObjectAttrib* a, const ObjectAttrib* b) {
  if (!a || !b) return a == b ? 1 : 0;
  const ObjectAttribData& x = a->Data;
  const ObjectAttribData& y = b->Data;
  if (x.ObjectAttribTypeID != y.ObjectAttribTypeID || x.ObjectAttribSymbolID != y.ObjectAttribSymbolID ||
      x.x != y.x || x.y != y.y || x.z != y.z || x.Angle != y.Angle || x.TextX != y.TextX || x.TextY != y.TextY ||
      x.TextZ != y.TextZ || x.TextAngle != y.TextAngle || x.TextHeight != y.TextHeight ||
      x.TextWidth != y.TextWidth || x.TextFlags != y.TextFlags)
    return 0;
  if (CompairsChars(x.Name, y.Name) != 0 || CompairsChars(x.SubName, y.SubName) != 0 ||
      CompairsChars(x.Value, y.Value) != 0 || CompairsChars(x.Text, y.Text) != 0)
    return 0;
  for (int32_t i = 0; i < kObjectAttribHeights; ++i) {
    // Names beyond the used heights are not owned; they count as empty.
    const sChar* nameX = i < OwnedHeights(x) ? x.Heights[i].Name : nullptr;
    const sChar* nameY = i < OwnedHeights(y) ? y.Heights[i].Name : nullptr;
    // Value is compared in every slot, also beyond NumHeights, so a leftover number in an unused
    // slot makes two attributes differ. NumHeights itself is not compared.
    if (x.Heights[i].Value != y.Heights[i].Value || CompairsChars(nameX, nameY) != 0) return 0;
  }
  return 1;
}

int32_t ObjectAttribListsEqual(const ObjectAttrib* firstA, const ObjectAttrib* firstB) {
  // Two empty lists are equal; an empty and a filled one are not.
  if (!firstA || !firstB) return firstA == firstB ? 1 : 0;
  // Each attribute of the second list is searched from the start of the first, so the order of the
  // records does not matter.
  for (const void* b = firstB; b; b = HeaderOf(b)->Next) {
    bool found = false;
    for (const void* a = firstA; a && !found; a = HeaderOf(a)->Next)
      found = ObjectAttribEqual(static_cast<const ObjectAttrib*>(a), static_cast<const ObjectAttrib*>(b)) == 1;
    if (!found) return 0;
  }
  return 1;
}

namespace {

// Symbols of servicing vehicles: the belt loader and the service vehicle.
constexpr int32_t kBeltLoader = -101;
constexpr int32_t kServiceVehicle = -104;

// The second number is the TypeID of the parent row, 0 at the root: 10410 leads to 104, then 102,
// then 1. The third is a vehicle symbol, set only for 104 and the rows below it. Rows are not
// sorted by TypeID, and the zero row ends the table.
constexpr ObjectAttribType kAttribTypes[] = {
    {1, 0, 0, 10706},          // aircraft
    {100, 1, 0, 10707},        // custom
    {101, 1, 0, 10708},        // doors
    {10101, 101, 0, 10710},    // passenger doors
    {10102, 101, 0, 10709},    // cargo doors
    {10103, 101, 0, 10872},    // service doors
    {10104, 101, 0, 10876},    // upper deck passenger doors
    {102, 1, 0, 10739},        // servicing
    {103, 102, 0, 10711},      // servicing points
    {10301, 103, 0, 10712},    // air conditioning
    {10302, 103, 0, 10713},    // fueling
    {10303, 103, 0, 10714},    // hydraulics
    {10304, 103, 0, 10715},    // oil
    {10305, 103, 0, 10716},    // oxygen
    {10306, 103, 0, 10873},    // potable water
    {10307, 103, 0, 10717},    // power
    {10308, 103, 0, 10718},    // lavatory
    {10309, 103, 0, 10843},    // water
    {10350, 103, 0, 10719},    // custom
    {104, 102, kServiceVehicle, 10720},    // servicing vehicles
    {10401, 104, kServiceVehicle, 10721},  // air conditioning
    {10402, 104, kServiceVehicle, 10722},  // fueling
    {10403, 104, kServiceVehicle, 10723},  // hydraulics
    {10404, 104, kServiceVehicle, 10724},  // oil
    {10405, 104, kServiceVehicle, 10725},  // oxygen
    {10406, 104, kServiceVehicle, 10874},  // potable water
    {10407, 104, kServiceVehicle, 10726},  // power
    {10408, 104, kServiceVehicle, 10727},  // lavatory
    {10409, 104, kServiceVehicle, 10844},  // water
    {10410, 104, kBeltLoader, 10729},      // baggage and cargo
    {10411, 104, kServiceVehicle, 10730},  // catering
    {10412, 104, kServiceVehicle, 10875},  // passenger
    {10450, 104, kServiceVehicle, 10728},  // custom
    {0, 0, 0, 0},
};

}  // namespace

const ObjectAttribType* ObjectAttribTypeTree() { return kAttribTypes; }

// Leaves out the end row, so indexes from 0 up to the count less one are real types.
int32_t ObjectAttribTypeCount() { return static_cast<int32_t>(std::size(kAttribTypes)) - 1; }

// Gives a row of the static table, which must not be freed, or null for an unknown type. 0 is
// refused because it marks the end row.
const ObjectAttribType* FindObjectAttribType(int32_t typeID) {
  if (typeID == 0) return nullptr;
  for (const ObjectAttribType* row = kAttribTypes; row->TypeID != 0; ++row)
    if (row->TypeID == typeID) return row;
  return nullptr;
}
