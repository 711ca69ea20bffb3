// Axles (struct id 104): their store and default, and the default wheel and
// axle dimensions the spine build takes where a stored one is 0.
#include <algorithm>
#include <tuple>

#include "db/DB_ComponentStore.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_AXLES";
constexpr int32_t kRailWheels = -1;
constexpr int32_t kNosewheel = -26;
constexpr int32_t kUndercarriageFixed = -29;
constexpr int32_t kUndercarriageAckerman = -33;

auto WheelFields(const Axle& a) {
  return std::tie(a.Track, a.TotalSubaxles, a.StubAxleLength, a.TotalWheels, a.WheelPlacement, a.TyreDiameter,
                  a.TyreWidth, a.Flags, a.SelfSteeredFrictionFactor, a.WheelSpacing, a.TotalBogieAxles,
                  a.BogieAxleSpacing, a.BogiePivotOffset);
}

// The fields of two axles, the sub-axle spacings up to their count (never
// beyond the record).
bool SameAxleFields(const Axle& a, const Axle& b) {
  if (a.General.Status != b.General.Status || WheelFields(a) != WheelFields(b) || !(a.CG == b.CG)) return false;
  const int32_t spacings = std::clamp(a.TotalSubaxles, 1, kAxleSubaxleSlots);
  for (int32_t i = 1; i < spacings; ++i)
    if (a.SubaxleSpacing[i] != b.SubaxleSpacing[i]) return false;
  return true;
}

bool SameAxle(LibraryFileDetails* library, const Axle* stored, const Axle* axle) {
  return SameAxleFields(*stored, *axle) &&
         ReferencesMatch(library, stored->General, component_store::LibraryOf(axle, library), axle->General,
                         kStructIdAxleGroup);
}

// The four cases of the default dimensions, in the order they are told
// apart, and the shares of the base (in percent) each takes for lengths
// (axle spacing, wheel diameter) and widths (twin-wheel spacing, wheel width).
enum Gear { kRail, kNosewheelGear, kUndercarriage, kOtherGear };
constexpr double kLengthShare[] = {47, 62, 10, 35};
constexpr double kWidthShare[] = {6.3, 30, 4, 10};

Gear GearOf(int32_t groupType, int32_t wheelCategory) {
  if (wheelCategory == kRailWheels) return kRail;
  if (groupType == kNosewheel) return kNosewheelGear;
  if (groupType == kUndercarriageFixed || groupType == kUndercarriageAckerman) return kUndercarriage;
  return kOtherGear;
}

}  // namespace

Axle* CreateAxle(LibraryFileDetails* library) {
  return library ? component_store::Create<Axle>(library, &library->Axles, kStructIdAxle, kSource, __LINE__)
                 : nullptr;
}

Axle* FindAxleStruct(LibraryFileDetails* library, int32_t id) {
  return library ? component_store::FindLive<Axle>(library->Axles, id) : nullptr;
}

int32_t FindMatchingAxleID(LibraryFileDetails* library, const Axle* axle) {
  return library ? component_store::FindIdenticalID(library, library->Axles, axle, SameAxle) : 0;
}

Axle* GetUpdatedAxle(LibraryFileDetails* library, const Axle* edited, int32_t* storedID) {
  if (!library) return nullptr;
  return component_store::GetUpdated(library, &library->Axles, kStructIdAxle, edited, storedID, FindMatchingAxleID,
                                     UpdateClassifiedHeader, component_store::CopyPayload<Axle>, kSource, __LINE__);
}

int32_t CloneAxle(const Axle* axle, LibraryFileDetails* destination, Axle** copy, int32_t reuse) {
  if (!destination) return -1;
  return component_store::Clone(axle, destination, &destination->Axles, kStructIdAxle, copy, reuse, 0,
                                FindMatchingAxleID, [](Axle*) {}, kSource, __LINE__);
}

Axle* GetDefaultAxle(LibraryFileDetails* library, int32_t groupType) {
  if (!library) return nullptr;
  auto* axle = AllocateRecord<Axle>(kStructIdAxle, kSource, __LINE__);
  if (!axle) return nullptr;
  component_store::SetDefaultReferences(&axle->General, -23);
  axle->TotalSubaxles = 2;
  const bool undercarriage = groupType == kUndercarriageFixed || groupType == kUndercarriageAckerman;
  axle->TotalWheels = undercarriage ? 4 : 2;
  axle->WheelPlacement = undercarriage ? -46 : -41;
  axle->TotalBogieAxles = 1;
  return component_store::StoreNew(library, &library->Axles, axle);
}

bool AxlesMatch(LibraryFileDetails* library, ObjectMapEntry* entry, LibraryFileDetails* other,
                ObjectMapEntry* otherEntry) {
  const auto [a, b] = component_store::MappedPair<Axle>(library, entry, other, otherEntry, kStructIdAxle);
  return a && PlacementsMatch(entry, otherEntry) && SameAxleFields(*a, *b) &&
         ReferencesMatch(library, a->General, other, b->General, kStructIdAxleGroup);
}

double DefaultAxleSpacing(int32_t groupType, int32_t wheelCategory, double base) {
  return 1.5 * base * kLengthShare[GearOf(groupType, wheelCategory)] / 100;
}

double DefaultSubaxleSpacing(int32_t, int32_t, double base) { return 1.1 * base; }

double DefaultWheelDiameter(int32_t groupType, int32_t wheelCategory, double base, int32_t wheels) {
  const Gear gear = GearOf(groupType, wheelCategory);
  // A single nosewheel is twice the size.
  const double b = gear == kNosewheelGear && wheels == 1 ? 2 * base : base;
  return b * kLengthShare[gear] / 100;
}

double DefaultWheelSpacing(int32_t groupType, int32_t wheelCategory, double base) {
  return 2 * base * kWidthShare[GearOf(groupType, wheelCategory)] / 100;
}

double DefaultWheelWidth(int32_t groupType, int32_t wheelCategory, double base, int32_t wheels) {
  const Gear gear = GearOf(groupType, wheelCategory);
  // A single tyred wheel takes the whole base.
  const double width = gear != kRail && wheels == 1 ? base : base * kWidthShare[gear] / 100;
  // The wheels must fit the base side by side.
  return wheels * width > base ? base / wheels : width;
}
