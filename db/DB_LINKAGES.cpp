// Linkages (struct id 109): the entries of an axle group's linked steering;
// their store and default.
#include <tuple>

#include "db/DB_ComponentStore.h"

namespace {

// Gives linkage records their create, find, match, update, clone and default operations by handing
// the library's Linkages list, the struct id and a matching function to the shared component_store
// templates. Two linkages are compared in two parts: LinkageFields covers the plain values, and
// LinkageReferencesMatch covers the category and classification, whose IDs mean something only
// inside their own library. SameLinkage joins the two parts for FindMatchingLinkageID, which the
// update and clone paths in turn use to look for an identical stored record.
constexpr char kSource[] = "..\\db\\DB_LINKAGES";

// A field added to Linkage must be added here too, or linkages that differ only in it count as
// identical. The tuple holds references, so it must not outlive the record.
auto LinkageFields(const Linkage& l) {
  // Linkage types are compared as plain numbers.
  return std::tie(l.General.Status, l.General.TypeID, l.Basis, l.Scope, l.Speed, l.Angle, l.Proportion,
                  l.ProportionBasis, l.IncrementType);
}

bool LinkageReferencesMatch(LibraryFileDetails* library, const Linkage& a, LibraryFileDetails* other,
                            const Linkage& b) {
  return CategoriesMatch(library, a.General.CategoryID, other, b.General.CategoryID) &&
         ClassificationsMatch(library, a.General.ClassificationID, other, b.General.ClassificationID);
}

// The plain fields are tested first, so the references are looked up only when those agree. The
// candidate may come from another library, hence LibraryOf instead of assuming the library
// searched.
bool SameLinkage(LibraryFileDetails* library, const Linkage* stored, const Linkage* linkage) {
  return LinkageFields(*stored) == LinkageFields(*linkage) &&
         LinkageReferencesMatch(library, *stored, component_store::LibraryOf(linkage, library), *linkage);
}

}  // namespace

Linkage* CreateLinkage(LibraryFileDetails* library) {
  return library ? component_store::Create<Linkage>(library, &library->Linkages, kStructIdLinkage, kSource, __LINE__)
                 : nullptr;
}

Linkage* FindLinkageStruct(LibraryFileDetails* library, int32_t id) {
  return library ? component_store::FindLive<Linkage>(library->Linkages, id) : nullptr;
}

int32_t FindMatchingLinkageID(LibraryFileDetails* library, const Linkage* linkage) {
  return library ? component_store::FindIdenticalID(library, library->Linkages, linkage, SameLinkage) : 0;
}

Linkage* GetUpdatedLinkage(LibraryFileDetails* library, const Linkage* edited, int32_t* storedID) {
  if (!library) return nullptr;
  return component_store::GetUpdated(library, &library->Linkages, kStructIdLinkage, edited, storedID,
                                     FindMatchingLinkageID, UpdateClassifiedHeader,
                                     component_store::CopyPayload<Linkage>, kSource, __LINE__);
}

int32_t CloneLinkage(const Linkage* linkage, LibraryFileDetails* destination, Linkage** copy, int32_t reuse) {
  if (!destination) return -1;
  return component_store::Clone(linkage, destination, &destination->Linkages, kStructIdLinkage, copy, reuse, 0,
                                FindMatchingLinkageID, [](Linkage*) {}, kSource, __LINE__);
}

// The record is filled in completely before StoreNew puts it on the list. A null library or a
// failed allocation gives null with nothing stored.
Linkage* GetDefaultLinkage(LibraryFileDetails* library, int32_t linkageType) {
  if (!library) return nullptr;
  auto* linkage = AllocateRecord<Linkage>(kStructIdLinkage, kSource, __LINE__);
  if (!linkage) return nullptr;
  component_store::SetDefaultReferences(&linkage->General, linkageType);
  linkage->Basis = -2;  // an angle entry
  linkage->Scope = -11;
  linkage->Proportion = 1000;
  linkage->ProportionBasis = -2;
  linkage->IncrementType = -2;
  return component_store::StoreNew(library, &library->Linkages, linkage);
}

// Placement counts here, unlike in SameLinkage. Only a is tested, which relies on MappedPair
// giving both records or neither.
bool LinkagesMatch(LibraryFileDetails* library, ObjectMapEntry* entry, LibraryFileDetails* other,
                   ObjectMapEntry* otherEntry) {
  const auto [a, b] = component_store::MappedPair<Linkage>(library, entry, other, otherEntry, kStructIdLinkage);
  return a && PlacementsMatch(entry, otherEntry) && LinkageFields(*a) == LinkageFields(*b) &&
         LinkageReferencesMatch(library, *a, other, *b);
}
