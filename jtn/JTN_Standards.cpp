#include "jtn/JTN_Standards.h"

#include <algorithm>

#include "clay/CLAY_LibraryKinds.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "DrawingSettings.h"

namespace {
constexpr char kSource[] = "..\\jtn\\JTN_Standards";
constexpr int32_t kRenumberedFlag = 0x1000;

bool IsStandard(const void* item) {
  const int32_t kind = HeaderOf(item)->StructID;
  return kind == kStructIdJunctionStandardRoundabout || kind == kStructIdJunctionStandardIntersection;
}

// Standards and groups share their leading fields.
JunctionStandard* AsItem(void* item) { return static_cast<JunctionStandard*>(item); }

int32_t ParentIdOf(LibraryStandardFile* file, void* parent) {
  return StandardsParentID<JunctionStandardGroup>(file, parent, kStructIdJunctionStandardGroup);
}
}  // namespace

LibraryStandardFile* NewJunctionStandardFile(DrawingSettings*, const char16_t* name) {
  return NewNamedRecord<LibraryStandardFile>(kStructIdJunctionStandardFile, name, kSource, __LINE__);
}

int32_t DropJunctionStandardFile(LibraryStandardFile** file) {
  if (!file || !*file) return 1;
  LibraryStandardFile* dropping = *file;
  while (void* head = dropping->Items.Head) DropJunctionStandardItem(&head);
  if (dropping->FilePath[0]) UnlockCorvaldFile(dropping->FilePath);
  ReleaseNamedRecord(file, kSource, __LINE__);
  return 1;
}

JunctionStandard* NewJunctionStandard(LibraryStandardFile* file, int32_t kind, void* parent, DrawingSettings*,
                                      const JunctionStandard* source) {
  if (!file || (kind != kStructIdJunctionStandardRoundabout && kind != kStructIdJunctionStandardIntersection))
    return nullptr;
  auto* standard = static_cast<JunctionStandard*>(
      AllocateMemory(kind, static_cast<int32_t>(sizeof(JunctionStandard)), kSource, __LINE__));
  if (!standard) return nullptr;
  standard->File = file;
  standard->ID = ++file->IDCounter;
  standard->ParentID = ParentIdOf(file, parent);
  if (source) CopysChars(kSource, __LINE__, &standard->Name, source->Name);
  AddToLList(standard, &file->Items);
  return standard;
}

JunctionStandardGroup* NewJunctionStandardGroup(LibraryStandardFile* file, void* parent, const char16_t* name) {
  return NewStandardsGroup<JunctionStandardGroup>(file, &file->Items, kStructIdJunctionStandardGroup, parent, name,
                                                  kSource, __LINE__);
}

int32_t DropJunctionStandardItem(void** item) {
  if (!item || !*item) return 1;
  // Standards and groups share their leading fields, the name among them.
  JunctionStandard* dropping = AsItem(*item);
  ReleaseNamedRecord(&dropping, kSource, __LINE__);
  *item = nullptr;
  return 1;
}

int32_t ValidateJunctionStandardFile(LibraryStandardFile* file) {
  if (!file) return -1;
  for (void* item = file->Items.Head; item; item = HeaderOf(item)->Next)
    file->IDCounter = std::max(file->IDCounter, AsItem(item)->ID);
  // A standard whose number an earlier one already has gets a new number
  // above every other.
  for (void* item = file->Items.Head; item; item = HeaderOf(item)->Next) {
    if (!IsStandard(item)) continue;
    for (void* earlier = file->Items.Head; earlier != item; earlier = HeaderOf(earlier)->Next) {
      if (!IsStandard(earlier) || AsItem(earlier)->ID != AsItem(item)->ID) continue;
      AsItem(item)->ID = ++file->IDCounter;
      file->Flags |= kRenumberedFlag;
      break;
    }
  }
  return 1;
}

namespace {

// A standard file that was not read whole is handed back marked (and then
// not kept).
int32_t ReadJunctionStandardFile(const char16_t* path, int32_t*, LibraryStandardFile** file) {
  return ReadInJunctionStandard(path, 1, file);
}

}  // namespace

int32_t RegisterJunctionStandardKind() {
  static const LibraryKind kind =
      StandardsKind<LibraryStandardFile, &GlobalVariables::JunctionStandards, &DrawingSettings::JunctionStandardPool,
                    NewJunctionStandardFile, DropJunctionStandardFile,
                    ReadJunctionStandardFile>::Row(kLibraryTypeJunction, u"KTJ");
  return RegisterLibraryKind(kind);
}
