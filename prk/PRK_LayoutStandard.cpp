#include "prk/PRK_LayoutStandard.h"

#include "DrawingSettings.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "db/DB_Library.h"

namespace {
constexpr char kSource[] = "..\\prk\\PRK_LayoutStandard";
constexpr int32_t kUnnamedMessage = 10429;  // "(Unnamed)"
}  // namespace

ParkingLayoutStandardFile* NewParkingLayoutStandardFile(DrawingSettings*, const char16_t* name) {
  auto* file = AllocateRecord<ParkingLayoutStandardFile>(kStructIdParkingLayoutStandardFile, kSource, __LINE__);
  if (!file) return nullptr;
  if (name && name[0]) {
    CopyTosChar(kSource, __LINE__, &file->Name, name);
    if (!file->Name) {
      ReleaseMemory(file, kSource, __LINE__);
      return nullptr;
    }
  }
  return file;
}

int32_t DropParkingLayoutStandardFile(ParkingLayoutStandardFile** file) {
  if (!file || !*file) return 1;
  ParkingLayoutStandardFile* dropping = *file;
  ReleaseListMemory(dropping->Standards.Head, nullptr, kSource, __LINE__);
  dropping->Standards = LinkedList();
  CopyTosChar(kSource, __LINE__, &dropping->Name, nullptr);
  RemoveFromList(dropping);
  ReleaseMemory(dropping, kSource, __LINE__);
  *file = nullptr;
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
  if (!zone || !*zone) return 1;
  ParkingLayoutZone* dropping = *zone;
  CopyTosChar(kSource, __LINE__, &dropping->Name, nullptr);
  RemoveFromList(dropping);
  ReleaseMemory(dropping, kSource, __LINE__);
  *zone = nullptr;
  return 1;
}
