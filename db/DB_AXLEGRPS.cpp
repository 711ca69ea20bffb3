// Axle groups (struct id 105): their store and default.
#include <tuple>

#include "db/DB_ComponentStore.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_AXLEGRPS";
constexpr int32_t kTramVehicle = -18;
constexpr int32_t kAircraftVehicle = -5;
constexpr int32_t kFrontGroup = -1;

// The tuple holds references into g, so nothing is copied, but it must not outlive the group.
// SameGroup and AxleGroupsMatch both compare through it: a field left out here would let two
// groups that differ in it count as equal. Status is included, so groups alike in everything else
// but Status do not match.
auto GroupFields(const AxleGroup& g) {
  return std::tie(g.General.Status, g.CG, g.AngleLimited, g.MaxSteeringAngle, g.MaxSteeringAxle, g.MaxSteeringSpeed,
                  g.TotalAxles, g.Position, g.Identical, g.EvenlySpaced, g.Spacing, g.DrawbarLength,
                  g.DrawbarArtAng, g.PivotOffset, g.PivotHeight, g.SecondarySteeringFlags);
}

// The tuples are compared first, so ReferencesMatch runs only for groups whose own fields already
// agree. Child axles and linkages play no part here; AxleGroupsMatch compares those.
bool SameGroup(LibraryFileDetails* library, const AxleGroup* stored, const AxleGroup* group) {
  return GroupFields(*stored) == GroupFields(*group) &&
         ReferencesMatch(library, stored->General, component_store::LibraryOf(group, library), group->General,
                         kStructIdAxleGroup);
}

}  // namespace

AxleGroup* CreateAxleGroup(LibraryFileDetails* library) {
  return library ? component_store::Create<AxleGroup>(library, &library->AxleGroups, kStructIdAxleGroup, kSource,
                                                      __LINE__)
                 : nullptr;
}

AxleGroup* FindAxleGroupStruct(LibraryFileDetails* library, int32_t id) {
  return library ? component_store::FindLive<AxleGroup>(library->AxleGroups, id) : nullptr;
}

int32_t FindMatchingAxleGroupID(LibraryFileDetails* library, const AxleGroup* group) {
  return library ? component_store::FindIdenticalID(library, library->AxleGroups, group, SameGroup) : 0;
}

// Supplies the shared update with what is particular to axle groups: the search for an identical
// group, the header update and the payload copy.
AxleGroup* GetUpdatedAxleGroup(LibraryFileDetails* library, const AxleGroup* edited, int32_t* storedID) {
  if (!library) return nullptr;
  return component_store::GetUpdated(library, &library->AxleGroups, kStructIdAxleGroup, edited, storedID,
                                     FindMatchingAxleGroupID, UpdateClassifiedHeader,
                                     component_store::CopyPayload<AxleGroup>, kSource, __LINE__);
}

// The empty lambda means axle groups add no step of their own to the shared clone. A null
// destination gives -1.
int32_t CloneAxleGroup(const AxleGroup* group, LibraryFileDetails* destination, AxleGroup** copy, int32_t reuse) {
  if (!destination) return -1;
  return component_store::Clone(group, destination, &destination->AxleGroups, kStructIdAxleGroup, copy, reuse, 0,
                                FindMatchingAxleGroupID, [](AxleGroup*) {}, kSource, __LINE__);
}

AxleGroup* GetDefaultAxleGroup(LibraryFileDetails* library, int32_t tractor, int32_t position, int32_t vehicleType) {
  if (!library) return nullptr;
  auto* group = AllocateRecord<AxleGroup>(kStructIdAxleGroup, kSource, __LINE__);
  if (!group) return nullptr;
  // Only trams and aircraft are told apart; every other vehicle type takes
  // the general groups.
  const bool tram = vehicleType == kTramVehicle;
  const bool aircraft = vehicleType == kAircraftVehicle;
  // The tram test comes first, so a tram gets -22 at any position. tractor counts only for the
  // front group of other vehicles: position -1 with vehicle type -5 gives -26 either way, while a
  // general vehicle gets -21 with tractor set and -25 with 0.
  if (tram)
    group->General.TypeID = -22;  // bogie
  else if (position == kFrontGroup)
    group->General.TypeID = aircraft ? -26 : tractor ? -21 : -25;  // nosewheel, Ackerman, drawbar
  else
    group->General.TypeID = aircraft ? -29 : -23;  // undercarriage, fixed
  // Rail wheels, guided; else generic tyred wheels, steered.
  group->General.CategoryID = tram ? -1 : -2;
  group->General.ClassificationID = tram ? -1 : -2;
  group->General.Status = -1;
  group->MaxSteeringAxle = 1;
  group->TotalAxles = 1;
  // Kept as passed in, even for a tram, whose type ignored it.
  group->Position = position;
  group->Identical = 1;
  group->EvenlySpaced = 1;
  return component_store::StoreNew(library, &library->AxleGroups, group);
}

bool AxleGroupsMatch(LibraryFileDetails* library, ObjectMapEntry* entry, LibraryFileDetails* other,
                     ObjectMapEntry* otherEntry) {
  // Only a is tested before both are dereferenced, so MappedPair has to yield both records or a
  // null a.
  const auto [a, b] = component_store::MappedPair<AxleGroup>(library, entry, other, otherEntry, kStructIdAxleGroup);
  return a && PlacementsMatch(entry, otherEntry) && GroupFields(*a) == GroupFields(*b) &&
         ReferencesMatch(library, a->General, other, b->General, kStructIdAxleGroup) &&
         ChildrenMatch(library, entry, other, otherEntry, kStructIdAxle, AxlesMatch) &&
         ChildrenMatch(library, entry, other, otherEntry, kStructIdLinkage, LinkagesMatch);
}
