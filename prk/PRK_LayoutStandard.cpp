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
  zone->ID = pool ? ++pool->CurrentIDCounter : 1;
  CoreResourceIDTosChar(kSource, __LINE__, &zone->Name, kUnnamedMessage);
  AddToLList(zone, &settings->ParkingLayoutZones);
  return zone;
}

int32_t DropParkingLayoutZone(ParkingLayoutZone** zone) {
  ReleaseNamedRecord(zone, kSource, __LINE__);
  return 1;
}

namespace {

int32_t ReadParkingStandardFile(const char16_t* path, int32_t* legacyFormat, ParkingLayoutStandardFile** file) {
  return ReadInParkingStandard(path, 1, legacyFormat, file);
}

}  // namespace

int32_t RegisterParkingStandardKind() {
  static const LibraryKind kind =
      StandardsKind<ParkingLayoutStandardFile, &GlobalVariables::ParkingStandards, &DrawingSettings::ParkingStandardPool,
                    NewParkingLayoutStandardFile, DropParkingLayoutStandardFile,
                    ReadParkingStandardFile>::Row(kLibraryTypeParking, u"KTS");
  return RegisterLibraryKind(kind);
}
