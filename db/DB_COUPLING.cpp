// Couplings (struct id 106): their store and default, and the default
// coupling height and articulation angle.
#include <tuple>

#include "db/DB_ComponentStore.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_COUPLING";
constexpr int32_t kRailWheels = -1;
constexpr int32_t kDefaultArticulationAngle = 10000;  // 10 degrees

// Builds a tuple of references, not copies, so the result must not outlive the coupling.
// SameCoupling and CouplingsMatch both compare through it: a field added to Coupling counts as a
// difference in neither until it is listed here.
auto CouplingFields(const Coupling& c) {
  return std::tie(c.General.Status, c.CG, c.AngleLimited, c.Vertical, c.Horizontal, c.Twist, c.Position,
                  c.Capability, c.HeightAsPrecedingUnit, c.MaxLoadWeight);
}

// The plain fields are compared first, so the references are resolved just for couplings that
// already agree. The two sides may belong to different libraries, hence the LibraryOf lookup for
// the second one.
bool SameCoupling(LibraryFileDetails* library, const Coupling* stored, const Coupling* coupling) {
  return CouplingFields(*stored) == CouplingFields(*coupling) &&
         ReferencesMatch(library, stored->General, component_store::LibraryOf(coupling, library), coupling->General,
                         kStructIdCoupling);
}

}  // namespace

Coupling* CreateCoupling(LibraryFileDetails* library) {
  return library ? component_store::Create<Coupling>(library, &library->Couplings, kStructIdCoupling, kSource,
                                                     __LINE__)
                 : nullptr;
}

Coupling* FindCouplingStruct(LibraryFileDetails* library, int32_t id) {
  return library ? component_store::FindLive<Coupling>(library->Couplings, id) : nullptr;
}

int32_t FindMatchingCouplingID(LibraryFileDetails* library, const Coupling* coupling) {
  return library ? component_store::FindIdenticalID(library, library->Couplings, coupling, SameCoupling) : 0;
}

// Without a library this returns before storedID is touched, so the caller's value stays as it
// was.
Coupling* GetUpdatedCoupling(LibraryFileDetails* library, const Coupling* edited, int32_t* storedID) {
  if (!library) return nullptr;
  return component_store::GetUpdated(library, &library->Couplings, kStructIdCoupling, edited, storedID,
                                     FindMatchingCouplingID, UpdateClassifiedHeader,
                                     component_store::CopyPayload<Coupling>, kSource, __LINE__);
}

// The empty callback means a coupling adds no step of its own to the shared clone. Without a
// destination the result is -1 and copy is left unset.
int32_t CloneCoupling(const Coupling* coupling, LibraryFileDetails* destination, Coupling** copy, int32_t reuse) {
  if (!destination) return -1;
  return component_store::Clone(coupling, destination, &destination->Couplings, kStructIdCoupling, copy, reuse, 0,
                                FindMatchingCouplingID, [](Coupling*) {}, kSource, __LINE__);
}

// The record is filled in completely before StoreNew gets it. The unnamed argument has no effect
// on the result.
Coupling* GetDefaultCoupling(LibraryFileDetails* library, int32_t, int32_t position) {
  if (!library) return nullptr;
  auto* coupling = AllocateRecord<Coupling>(kStructIdCoupling, kSource, __LINE__);
  if (!coupling) return nullptr;
  component_store::SetDefaultReferences(&coupling->General, -1, -2);  // generic
  coupling->Position = position;
  coupling->Capability = -11;  // usable at either end
  coupling->AngleLimited = 1;
  coupling->Horizontal = 90000;
  coupling->HeightAsPrecedingUnit = 1;
  return component_store::StoreNew(library, &library->Couplings, coupling);
}

bool CouplingsMatch(LibraryFileDetails* library, ObjectMapEntry* entry, LibraryFileDetails* other,
                    ObjectMapEntry* otherEntry) {
  // Only a is tested before both are dereferenced, so this relies on MappedPair giving either two
  // records or none.
  const auto [a, b] = component_store::MappedPair<Coupling>(library, entry, other, otherEntry, kStructIdCoupling);
  return a && PlacementsMatch(entry, otherEntry) && CouplingFields(*a) == CouplingFields(*b) &&
         ReferencesMatch(library, a->General, other, b->General, kStructIdCoupling);
}

// With a tyre diameter of 1000, the height is 1000 over the axles and 500 otherwise. Rail wheels
// get 500 in both cases.
double DefaultCouplingHeight(int32_t wheelCategory, int32_t, int32_t overAxles, double tyreDiameter, int32_t) {
  return overAxles && wheelCategory != kRailWheels ? tyreDiameter : tyreDiameter / 2;
}

int32_t DefaultCouplingArticAngle() { return kDefaultArticulationAngle; }
