// Vehicle groups (struct id 101): the folders of vehicles at the root of a
// library's map.
#include "db/DB_ComponentStore.h"
#include "db/DB_Components.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_VEHGRPS";
constexpr int32_t kUnnamedMessage = 10025;  // "(Unnamed)"

// The GUID is left out of the comparison on purpose of reuse: GetDefaultVehicleGroup gives each
// new group a fresh GUID, and comparing it would keep two default groups from ever being found
// alike.
bool SameGroup(LibraryFileDetails* library, const VehicleGroup* stored, const VehicleGroup* group) {
  return stored->General.Status == group->General.Status &&
         ComponentHeaderTextEqual(&stored->General, &group->General) == 1 &&
         ReferencesMatch(library, stored->General, component_store::LibraryOf(group, library), group->General,
                         kStructIdVehicleGroup);
}

// Handed to StoreNewOrIdentical, which needs a way to free the texts of a group it does not keep.
int32_t ReleaseGroupTexts(VehicleGroup* group) {
  DropComponentHeaderText(&group->General);
  CopyTosChar(kSource, __LINE__, &group->GUID, nullptr);
  return 1;
}

}  // namespace

VehicleGroup* FindVehicleGroupStruct(LibraryFileDetails* library, int32_t id) {
  return library ? component_store::FindLive<VehicleGroup>(library->VehicleGroups, id) : nullptr;
}

// Gives 0 without a library. It is also the search that the default and clone functions below pass
// to the component store.
int32_t FindMatchingVehicleGroupID(LibraryFileDetails* library, const VehicleGroup* group) {
  return library ? component_store::FindIdenticalID(library, library->VehicleGroups, group, SameGroup) : 0;
}

// The group is filled in completely before it is stored, since the search for an identical one
// compares its name, status and references.
VehicleGroup* GetDefaultVehicleGroup(LibraryFileDetails* library) {
  if (!library) return nullptr;
  auto* group = AllocateRecord<VehicleGroup>(kStructIdVehicleGroup, kSource, __LINE__);
  if (!group) return nullptr;
  CoreResourceIDTosChar(kSource, __LINE__, &group->General.Name, kUnnamedMessage);
  component_store::SetDefaultReferences(&group->General, -1);
  GetsCharGUID(&group->GUID);
  // Default groups are all alike: one record serves them all.
  return component_store::StoreNewOrIdentical(library, &library->VehicleGroups, group, FindMatchingVehicleGroupID,
                                              ReleaseGroupTexts, kSource, __LINE__);
}

int32_t CloneVehicleGroup(const VehicleGroup* group, LibraryFileDetails* destination, VehicleGroup** copy,
                          int32_t reuse, int32_t rename) {
  // Must come before the call below, which takes the address of a list inside the destination.
  if (!destination) return -1;
  return component_store::Clone(
      group, destination, &destination->VehicleGroups, kStructIdVehicleGroup, copy, reuse, rename,
      FindMatchingVehicleGroupID,
      [](VehicleGroup* made) {
        // Source and target are the same record here: the text pointers it holds are replaced by
        // duplicates, so that the copy has texts of its own to release.
        CloneComponentHeaderText(&made->General, &made->General);
        CopyListStructsChars(kSource, __LINE__, &made->GUID, made->GUID);
      },
      kSource, __LINE__);
}
