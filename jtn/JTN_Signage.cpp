// A junction's sign locations and signs: creation with an optional copy,
// copying and freeing the junction's list.
#include "jtn/JTN_Signage.h"
#include "jtn/JTN_CallRecord.h"

#include "JunctionAccessors.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_ADJUST.h"

namespace {

constexpr char kSource[] = "..\\jtn\\JTN_Signage";

void ReleaseText(sChar** text) {
  if (!*text) return;
  ReleaseMemory(*text, kSource, __LINE__);
  *text = nullptr;
}

void OwnText(sChar** text) {
  const sChar* shared = *text;
  *text = nullptr;
  if (shared) CopysChars(kSource, __LINE__, text, shared);
}

template <typename T>
T* Allocate(int32_t structId, const char* file, int32_t line) {
  return static_cast<T*>(AllocateMemory(structId, static_cast<int32_t>(sizeof(T)), file ? file : kSource,
                                        file ? line : __LINE__));
}

void DropSign(Signage* sign) {
  if (!sign) return;
  if (sign->Header.StructID == kStructIdSignage)
    for (sChar** text : {&sign->Name, &sign->Reference, &sign->ExtendedName, &sign->Notes, &sign->BlockName,
                         &sign->BlockFolder})
      ReleaseText(text);
  ReleaseMemory(sign, kSource, __LINE__);
}

// Frees the signs of a list along the chain and empties it.
void DropSignList(LinkedList* signs) {
  for (void* item = signs->Head; item;) {
    void* next = HeaderOf(item)->Next;
    DropSign(static_cast<Signage*>(item));
    item = next;
  }
  *signs = LinkedList();
}

void DropLocationList(LinkedList* locations) {
  for (void* item = locations->Head; item;) {
    void* next = HeaderOf(item)->Next;
    auto* location = static_cast<JunctionSignageLocation*>(item);
    if (location->Header.StructID == kStructIdJunctionSignageLocation)
      DropSignageLocation(location);
    else
      ReleaseMemory(item, kSource, __LINE__);
    item = next;
  }
  *locations = LinkedList();
}

}  // namespace

int32_t NewSignage(Signage** sign, int32_t structId, const Signage* source, const char* file, int32_t line) {
  if (!sign || structId != kStructIdSignage) return -1;
  if (source && source->Header.StructID != kStructIdSignage) return -1;
  auto* made = Allocate<Signage>(structId, file, line);
  if (!made) return -1;
  if (source) {
    CopyListStruct(made, source);
    for (sChar** text : {&made->Name, &made->Reference, &made->ExtendedName, &made->Notes, &made->BlockName,
                         &made->BlockFolder})
      OwnText(text);
  }
  *sign = made;
  return 1;
}

int32_t CloneSignageLocation(JunctionSignageLocation* destination, const JunctionSignageLocation* source,
                             const char* file, int32_t line) {
  if (!destination || !source) return -1;
  destination->Signs = LinkedList();
  for (const void* item = source->Signs.Head; item; item = HeaderOf(item)->Next) {
    Signage* copy = nullptr;
    if (NewSignage(&copy, kStructIdSignage, static_cast<const Signage*>(item), file, line) != 1) {
      DropSignList(&destination->Signs);
      return -1;
    }
    copy->SignLocation = destination;
    AddToLList(copy, &destination->Signs);
  }
  return 1;
}

int32_t NewSignageLocation(JunctionSignageLocation** location, int32_t structId,
                           const JunctionSignageLocation* source, const char* file, int32_t line) {
  if (!location || structId != kStructIdJunctionSignageLocation) return -1;
  if (source && source->Header.StructID != kStructIdJunctionSignageLocation) return -1;
  auto* made = Allocate<JunctionSignageLocation>(structId, file, line);
  if (!made) return -1;
  if (source) {
    CopyListStruct(made, source);
    OwnText(&made->Name);
    OwnText(&made->Reference);
    if (CloneSignageLocation(made, source, file, line) != 1) {
      made->Signs = LinkedList();
      DropSignageLocation(made);
      return -1;
    }
  }
  *location = made;
  return 1;
}

int32_t DropSignageLocation(JunctionSignageLocation* location) {
  if (!location || location->Header.StructID != kStructIdJunctionSignageLocation) return -1;
  ReleaseText(&location->Name);
  ReleaseText(&location->Reference);
  DropSignList(&location->Signs);
  ReleaseMemory(location, kSource, __LINE__);
  return 1;
}

int32_t CloneJunctionSignage(CorvaldCadEntity* destinationRecord, const CorvaldCadEntity* sourceRecord,
                             const char* file, int32_t line) {
  Junction* destination = AsJunction(destinationRecord);
  const Junction* source = AsJunction(sourceRecord);
  if (!destination || !source || destination == source) return -1;
  DropLocationList(&destination->Signage.Locations);
  for (const void* item = source->Signage.Locations.Head; item; item = HeaderOf(item)->Next) {
    JunctionSignageLocation* copy = nullptr;
    if (NewSignageLocation(&copy, kStructIdJunctionSignageLocation, static_cast<const JunctionSignageLocation*>(item),
                           file, line) != 1) {
      DropLocationList(&destination->Signage.Locations);
      return -1;
    }
    copy->Junction = destination;
    copy->EntityID = destination->HostData.ID;
    copy->Arm = FindArmById(destination, copy->SubEntityID);
    for (void* sign = copy->Signs.Head; sign; sign = HeaderOf(sign)->Next) {
      auto* s = static_cast<Signage*>(sign);
      s->Junction = destination;
      s->Arm = copy->Arm;
      s->SignLocation = copy;
    }
    AddToLList(copy, &destination->Signage.Locations);
  }
  return 1;
}

int32_t DropJunctionSignage(CorvaldCadEntity* record) {
  Junction* junction = AsJunction(record);
  if (!junction) return -1;
  DropLocationList(&junction->Signage.Locations);
  return 1;
}

// ---------------------------------------------------------------------------
// The sign-location standards of a junction standard

namespace {

void DropSignStandard(DesignStandard_Signage* sign) {
  ReleaseText(&sign->Name);
  ReleaseText(&sign->BlockName);
  ReleaseMemory(sign, kSource, __LINE__);
}

void DropLocationStandard(DesignStandard_SignageLocation* location) {
  for (void* item = location->Signs.Head; item;) {
    void* next = HeaderOf(item)->Next;
    DropSignStandard(static_cast<DesignStandard_Signage*>(item));
    item = next;
  }
  ReleaseText(&location->Name);
  ReleaseMemory(location, kSource, __LINE__);
}

}  // namespace

int32_t DropSignageLocationStandardList(LinkedList* locations) {
  if (!locations) return -1;
  for (void* item = locations->Head; item;) {
    void* next = HeaderOf(item)->Next;
    DropLocationStandard(static_cast<DesignStandard_SignageLocation*>(item));
    item = next;
  }
  *locations = LinkedList();
  return 1;
}

int32_t CloneSignageStandard(DesignStandard_JunctionSignage* destination, const DesignStandard_JunctionSignage* source) {
  if (!destination || !source || destination == source) return -1;
  DropSignageLocationStandardList(&destination->Locations);
  destination->Flags = source->Flags;
  for (const void* item = source->Locations.Head; item; item = HeaderOf(item)->Next) {
    auto* location = AllocateRecord<DesignStandard_SignageLocation>(kStructIdDesignStandardSignageLocation, kSource,
                                                                    __LINE__);
    if (!location) {
      DropSignageLocationStandardList(&destination->Locations);
      return -1;
    }
    CopyListStruct(location, item);
    OwnText(&location->Name);
    location->Signs = LinkedList();
    AddToLList(location, &destination->Locations);
    for (const void* s = static_cast<const DesignStandard_SignageLocation*>(item)->Signs.Head; s;
         s = HeaderOf(s)->Next) {
      auto* sign = AllocateRecord<DesignStandard_Signage>(kStructIdDesignStandardSignage, kSource, __LINE__);
      if (!sign) {
        DropSignageLocationStandardList(&destination->Locations);
        return -1;
      }
      CopyListStruct(sign, s);
      OwnText(&sign->Name);
      OwnText(&sign->BlockName);
      AddToLList(sign, &location->Signs);
    }
  }
  return 1;
}

int32_t CalculateSignage(CorvaldCadEntity*) {
  RecordJunctionCall("CalculateSignage");
  return 1;
}
