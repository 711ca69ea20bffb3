#include "Parking.h"
#include "prk/PRK_Main.h"

#include <algorithm>

#include "clay/CLAY_LibraryKinds.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Library.h"
#include "DrawingSettings.h"

namespace {
constexpr char kSource[] = "..\\prk\\PRK_LayoutStandard";
constexpr int32_t kUnnamedMessage = 10429;       // "(Unnamed)" of a zone

int32_t ParentIdOf(ParkingLayoutStandardFile* file, void* parent) {
  return StandardsParentID<ParkingLayoutStandardGroup>(file, parent, kStructIdParkingLayoutStandardGroup);
}
}  // namespace

ParkingLayoutStandardFile* NewParkingLayoutStandardFile(DrawingSettings*, const char16_t* name) {
  return NewNamedRecord<ParkingLayoutStandardFile>(kStructIdParkingLayoutStandardFile, name, kSource, __LINE__);
}

int32_t DropParkingLayoutStandardFile(ParkingLayoutStandardFile** file) {
  if (!file || !*file) return 1;
  ParkingLayoutStandardFile* dropping = *file;
  while (void* head = dropping->Standards.Head) {
    auto* standard = static_cast<ParkingLayoutStandard*>(head);
    DropParkingLayoutStandard(&standard);
  }
  while (void* head = dropping->Groups.Head) {
    auto* group = static_cast<ParkingLayoutStandardGroup*>(head);
    DropParkingLayoutStandardGroup(&group);
  }
  if (dropping->FilePath[0]) UnlockCorvaldFile(dropping->FilePath);
  ReleaseNamedRecord(file, kSource, __LINE__);
  return 1;
}

ParkingLayoutStandard* NewParkingLayoutStandard(ParkingLayoutStandardFile* file, void* parent, DrawingSettings*,
                                                const ParkingLayoutStandard* source) {
  if (!file) return nullptr;
  auto* standard = AllocateRecord<ParkingLayoutStandard>(kStructIdParkingLayoutStandard, kSource, __LINE__);
  if (!standard) return nullptr;
  standard->File = file;
  standard->ID = ++file->IDCounter;
  standard->ParentID = ParentIdOf(file, parent);
  if (source) CopysChars(kSource, __LINE__, &standard->Name, source->Name);
  AddToLList(standard, &file->Standards);
  return standard;
}

int32_t DropParkingLayoutStandard(ParkingLayoutStandard** standard) {
  ReleaseNamedRecord(standard, kSource, __LINE__);
  return 1;
}

ParkingLayoutStandardGroup* NewParkingLayoutStandardGroup(ParkingLayoutStandardFile* file, void* parent,
                                                          const char16_t* name) {
  return NewStandardsGroup<ParkingLayoutStandardGroup>(file, &file->Groups, kStructIdParkingLayoutStandardGroup,
                                                       parent, name, kSource, __LINE__);
}

int32_t DropParkingLayoutStandardGroup(ParkingLayoutStandardGroup** group) {
  ReleaseNamedRecord(group, kSource, __LINE__);
  return 1;
}

int32_t ValidateParkingStandardFile(ParkingLayoutStandardFile* file) {
  if (!file) return 0;
  // Numbers handed out later must not repeat one that was read.
  for (void* item = file->Standards.Head; item; item = HeaderOf(item)->Next)
    file->IDCounter = std::max(file->IDCounter, static_cast<ParkingLayoutStandard*>(item)->ID);
  for (void* item = file->Groups.Head; item; item = HeaderOf(item)->Next)
    file->IDCounter = std::max(file->IDCounter, static_cast<ParkingLayoutStandardGroup*>(item)->ID);
  return 1;
}

ParkingLayoutZone* NewParkingLayoutZone(DrawingSettings* settings) {
  if (!settings) return nullptr;
  auto* zone = AllocateRecord<ParkingLayoutZone>(kStructIdParkingLayoutZone, kSource, __LINE__);
  if (!zone) return nullptr;
  LibraryFileDetails* pool = settings->VehiclePool;
  zone->ID = pool ? ++pool->IDCounter : 1;
  CoreResourceIDTosChar(kSource, __LINE__, &zone->Name, kUnnamedMessage);
  AddToLList(zone, &settings->ParkingLayoutZones);
  return zone;
}

int32_t DropParkingLayoutZone(ParkingLayoutZone** zone) {
  ReleaseNamedRecord(zone, kSource, __LINE__);
  return 1;
}

namespace {

int32_t OpenParkingStandard(const char16_t* path, int32_t* legacyFormat, void** library) {
  ParkingLayoutStandardFile* file = nullptr;
  int32_t legacy = 0;
  if (ReadInParkingStandard(path, 1, &legacy, &file) != 1) file = nullptr;
  if (legacyFormat) *legacyFormat = legacy;
  if (file) AddToLList(file, &Settings->ParkingStandards);
  *library = file;
  return file ? 1 : -1;
}

using ParkingStandardsRow =
    StandardsKindRow<ParkingLayoutStandardFile, NewParkingLayoutStandardFile, DropParkingLayoutStandardFile>;

const LibraryKind kParkingStandards{
    kLibraryTypeParking,
    u"KTS",
    &GlobalVariables::ParkingStandards,
    [](const DrawingSettings* settings) -> void* { return settings->ParkingStandardPool; },
    [](DrawingSettings* settings, void* library) {
      settings->ParkingStandardPool = static_cast<ParkingLayoutStandardFile*>(library);
    },
    ParkingStandardsRow::NewPool,
    OpenParkingStandard,
    ParkingStandardsRow::Drop,
    ParkingStandardsRow::FilePath,
    ParkingStandardsRow::Title,
    ParkingStandardsRow::AccessLevel,
};

}  // namespace

int32_t RegisterParkingStandardKind() { return RegisterLibraryKind(kParkingStandards); }
