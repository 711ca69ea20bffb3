// Shape groups (struct id 108): the groups of a unit's shapes by purpose;
// their store, default and compare.
#include <tuple>

#include "db/DB_ComponentStore.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_SHAPEGRP";
constexpr int32_t kBodyOutline = -2;
constexpr int32_t kUserDefinedMessage = 11535;  // "User defined"

// The name of a default group by its type.
struct GroupName {
  int32_t Type;
  int32_t MessageID;
};
constexpr GroupName kGroupNames[] = {
    {-2, 11529},   // Body
    {-3, 11532},   // Chassis
    {-4, 11533},   // Elevation
    {-5, 11534},   // Load
    {-6, 11540},   // Jet exhaust temperature contour
    {-7, 11539},   // Jet exhaust velocity contour
    {-8, 11538},   // Noise contour
    {-9, 11537},   // Field of vision
    {-11, 11531},  // Pantograph
    {-12, 11536},  // Servicing points
    {-13, 11530},  // Detailed Body
};

bool SameFields(const ShapeGroup& a, const ShapeGroup& b) {
  return a.General.Status == b.General.Status && a.ZOrder == b.ZOrder && a.CG == b.CG &&
         SameRecordText(a.Name, b.Name) && SameRecordText(a.Group, b.Group);
}

bool SameGroup(LibraryFileDetails* library, const ShapeGroup* stored, const ShapeGroup* group) {
  return SameFields(*stored, *group) && ReferencesMatch(library, stored->General,
                                                        component_store::LibraryOf(group, library), group->General,
                                                        kStructIdShapeGroup);
}

void DuplicateGroupTexts(ShapeGroup* made) {
  CopyListStructsChars(kSource, __LINE__, &made->Name, made->Name);
  CopyListStructsChars(kSource, __LINE__, &made->Group, made->Group);
}

}  // namespace

ShapeGroup* CreateShapeGroup(LibraryFileDetails* library) {
  return library ? component_store::Create<ShapeGroup>(library, &library->ShapeGroups, kStructIdShapeGroup, kSource,
                                                       __LINE__)
                 : nullptr;
}

ShapeGroup* FindShapeGroupStruct(LibraryFileDetails* library, int32_t id) {
  return library ? component_store::FindLive<ShapeGroup>(library->ShapeGroups, id) : nullptr;
}

int32_t FindMatchingShapeGroupID(LibraryFileDetails* library, const ShapeGroup* group) {
  return library ? component_store::FindIdenticalID(library, library->ShapeGroups, group, SameGroup) : 0;
}

ShapeGroup* GetUpdatedShapeGroup(LibraryFileDetails* library, const ShapeGroup* edited, int32_t* storedID) {
  if (!library) return nullptr;
  // The header and the centre of gravity are stored; name, group and order
  // are not carried.
  return component_store::GetUpdated(
      library, &library->ShapeGroups, kStructIdShapeGroup, edited, storedID, FindMatchingShapeGroupID,
      UpdateClassifiedHeader, [](ShapeGroup* target, const ShapeGroup* working) { target->CG = working->CG; },
      kSource, __LINE__);
}

int32_t CloneShapeGroup(const ShapeGroup* group, LibraryFileDetails* destination, ShapeGroup** copy,
                        int32_t reuse) {
  if (!destination) return -1;
  return component_store::Clone(group, destination, &destination->ShapeGroups, kStructIdShapeGroup, copy, reuse, 0,
                                FindMatchingShapeGroupID, DuplicateGroupTexts, kSource, __LINE__);
}

ShapeGroup* GetDefaultShapeGroup(LibraryFileDetails* library, int32_t groupType) {
  if (!library) return nullptr;
  auto* group = AllocateRecord<ShapeGroup>(kStructIdShapeGroup, kSource, __LINE__);
  if (!group) return nullptr;
  // A type of 0 becomes a body outline but keeps the name of a group the
  // user defines: the name goes by the type asked for.
  const int32_t type = groupType == 0 ? kBodyOutline : groupType;
  int32_t message = kUserDefinedMessage;
  for (const GroupName& name : kGroupNames)
    if (name.Type == groupType) message = name.MessageID;
  CoreResourceIDTosChar(kSource, __LINE__, &group->Name, message);
  component_store::SetDefaultReferences(&group->General, type);
  return component_store::StoreNew(library, &library->ShapeGroups, group);
}

bool ShapeGroupsMatch(LibraryFileDetails* library, ObjectMapEntry* entry, LibraryFileDetails* other,
                      ObjectMapEntry* otherEntry) {
  const auto [a, b] = component_store::MappedPair<ShapeGroup>(library, entry, other, otherEntry, kStructIdShapeGroup);
  return a && PlacementsMatch(entry, otherEntry) && SameFields(*a, *b) &&
         ReferencesMatch(library, a->General, other, b->General, kStructIdShapeGroup) &&
         ChildrenMatch(library, entry, other, otherEntry, kStructIdShape, ShapesMatch);
}
