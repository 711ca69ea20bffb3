// Parking layout standards: files, groups, standards and their sub-records,
// the built-in default standard, the repairs after reading, the pools and
// the lookups.
#include "prk/PRK_LayoutStandard.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <initializer_list>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Ini.h"
#include "clay/CLAY_LibraryKinds.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Library.h"
#include "db/DB_LibraryTree.h"
#include "db/DB_Records.h"
#include "DrawingSettings.h"
#include "platform/dialogs.h"
#include "prk/PRK_Main.h"
#include "prk/PRK_ParkingRow.h"

namespace {

constexpr char kSource[] = "..\\prk\\PRK_LayoutStandard";

constexpr int32_t kGroupUnnamedMessage = 10420;    // "(Unnamed)"
constexpr int32_t kDefaultStandardMessage = 10421;  // "Default Standard"
constexpr int32_t kUnknownSourceMessage = 10422;    // "Unknown"
constexpr int32_t kDefaultNotesMessage = 10423;
constexpr int32_t kFileUnnamedMessage = 10425;  // "(Unnamed)"
constexpr int32_t kZoneUnnamedMessage = 10429;  // "(Unnamed)"
constexpr int32_t kPoolMessage = 10430;         // "Pool"
constexpr int32_t kDefaultMessage = 10456;      // "Default"
constexpr int32_t kCopyOfMessage = 10457;       // "Copy of %1"
constexpr int32_t kAccessibleMessage = 10542;
constexpr int32_t kSubUnnamedMessage = 10543;  // "(Unnamed)"
constexpr int32_t kStandardBayMessage = 10544;  // "Standard"
constexpr int32_t kNoneMessage = 10545;
constexpr int32_t kSupersededFormatMessage = 10768;

constexpr int32_t kOpenModeRead = 1;
constexpr int32_t kOpenModeDrawingPool = 3;

// What GetParkingStandardFullSource gives for a standard whose GUID is its
// file's name.
constexpr char16_t kFixedSourceText[] = u"ZO Zidudad Uviradidu";
constexpr char16_t kParkingSection[] = u"Parking";

void SetText(sChar** text, const char16_t* value) { CopyTosChar(kSource, __LINE__, text, value); }
void SetMessage(sChar** text, int32_t id) { CoreResourceIDTosChar(kSource, __LINE__, text, id); }
void FreeText(sChar** text) { CopyTosChar(kSource, __LINE__, text, nullptr); }
// A text that was copied with its record's bytes becomes a text of its own.
void OwnText(sChar** text) {
  const sChar* shared = *text;
  *text = nullptr;
  if (shared) CopysChars(kSource, __LINE__, text, shared);
}


DrawingSettings* GlobalDefaults() { return Settings ? &Settings->DefaultDrawingSettings : nullptr; }
DrawingSettings* SettingsOf(const ParkingLayoutStandardFile* file) {
  return file && file->DrawingSettings ? file->DrawingSettings : GlobalDefaults();
}
DrawingSettings* SettingsOf(const ParkingLayoutStandard* standard) {
  return SettingsOf(standard ? standard->File : nullptr);
}

int32_t NextId(ParkingLayoutStandardFile* file) { return file ? LibraryTreeNextID(&file->IDCounter) : 0; }

bool IsStandard(const void* item) { return item && HeaderOf(item)->StructID == kStructIdParkingLayoutStandard; }
bool IsGroup(const void* item) { return item && HeaderOf(item)->StructID == kStructIdParkingLayoutStandardGroup; }
ParkingStandardTreeItem* AsItem(void* item) { return static_cast<ParkingStandardTreeItem*>(item); }
const ParkingStandardTreeItem* AsItem(const void* item) { return static_cast<const ParkingStandardTreeItem*>(item); }

// Where the file, its groups and its standards keep the tree's fields; a
// standard holds no children.
constexpr LibraryTreeNodeLayout kTreeNodes[] = {
    {kStructIdParkingLayoutStandardFile, -1, -1, -1, offsetof(ParkingLayoutStandardFile, FirstChild),
     offsetof(ParkingLayoutStandardFile, ParentID), offsetof(ParkingLayoutStandardFile, ID)},
    {kStructIdParkingLayoutStandardGroup, offsetof(ParkingLayoutStandardGroup, File),
     offsetof(ParkingLayoutStandardGroup, Parent), offsetof(ParkingLayoutStandardGroup, NextSibling),
     offsetof(ParkingLayoutStandardGroup, FirstChild), offsetof(ParkingLayoutStandardGroup, ParentID),
     offsetof(ParkingLayoutStandardGroup, ID)},
    {kStructIdParkingLayoutStandard, offsetof(ParkingLayoutStandard, File), offsetof(ParkingLayoutStandard, Parent),
     offsetof(ParkingLayoutStandard, NextSibling), -1, offsetof(ParkingLayoutStandard, ParentID),
     offsetof(ParkingLayoutStandard, ID)},
};
constexpr LibraryTreeKind kTree = {kTreeNodes, static_cast<int32_t>(std::size(kTreeNodes)), true,
                                   LibraryTreeOrder::ChildrenFirst};

// ---------------------------------------------------------------------------
// Attribute sets

void SetAttribs(NamedEntityAttribDetails* a, DrawingSettings* settings, int32_t colour, int32_t lineType,
                int32_t element) {
  constexpr int32_t kScale = 1000;
  constexpr int32_t kWeight = 1000;
  a->Type = element;
  a->Attributes.RGB = GetRGBColour(colour);
  a->Attributes.LineType = FindStandardLineType(settings, lineType);
  a->Attributes.LineTypeScale = kScale;
  a->Attributes.LineWeightID = kWeight;
  a->Attributes.LineWeight = FindMatchingLineWeight(settings, kWeight);
}

// ---------------------------------------------------------------------------
// Sub-records: what each kind holds besides its values.

template <typename T>
struct SubKind;
template <>
struct SubKind<ParkingLayoutStandardSafetyZone> {
  static constexpr int32_t kStructId = kStructIdParkingLayoutStandardSafetyZone;
  static LinkedList& List(ParkingLayoutStandard* s) { return s->SafetyZones; }
  static ParkingLayoutStandardSafetyZone** Default(ParkingLayoutStandard* s) { return &s->DefaultSafetyZone; }
  static int32_t* DefaultId(ParkingLayoutStandard* s) { return &s->DefaultSafetyZoneID; }
};
template <>
struct SubKind<ParkingLayoutStandardBayMarking> {
  static constexpr int32_t kStructId = kStructIdParkingLayoutStandardBayMarking;
  static LinkedList& List(ParkingLayoutStandard* s) { return s->BayMarkings; }
  static ParkingLayoutStandardBayMarking** Default(ParkingLayoutStandard* s) { return &s->DefaultBayMarking; }
  static int32_t* DefaultId(ParkingLayoutStandard* s) { return &s->DefaultBayMarkingID; }
};
template <>
struct SubKind<ParkingLayoutStandardBaySymbol> {
  static constexpr int32_t kStructId = kStructIdParkingLayoutStandardBaySymbol;
  static LinkedList& List(ParkingLayoutStandard* s) { return s->BaySymbols; }
  static ParkingLayoutStandardBaySymbol** Default(ParkingLayoutStandard* s) { return &s->DefaultBaySymbol; }
  static int32_t* DefaultId(ParkingLayoutStandard* s) { return &s->DefaultBaySymbolID; }
};
template <>
struct SubKind<ParkingLayoutStandardBayType> {
  static constexpr int32_t kStructId = kStructIdParkingLayoutStandardBayType;
  static LinkedList& List(ParkingLayoutStandard* s) { return s->BayTypes; }
  static ParkingLayoutStandardBayType** Default(ParkingLayoutStandard* s) { return &s->DefaultBayType; }
  static int32_t* DefaultId(ParkingLayoutStandard* s) { return &s->DefaultBayTypeID; }
};
template <>
struct SubKind<ParkingLayoutStandardServiceType> {
  static constexpr int32_t kStructId = kStructIdParkingLayoutStandardServiceType;
  static LinkedList& List(ParkingLayoutStandard* s) { return s->ServiceTypes; }
  static ParkingLayoutStandardServiceType** Default(ParkingLayoutStandard* s) { return &s->DefaultServiceType; }
  static int32_t* DefaultId(ParkingLayoutStandard* s) { return &s->DefaultServiceTypeID; }
};
template <>
struct SubKind<ParkingLayoutStandardVehicleClass> {
  static constexpr int32_t kStructId = kStructIdParkingLayoutStandardVehicleClass;
  static LinkedList& List(ParkingLayoutStandard* s) { return s->VehicleClasses; }
  static ParkingLayoutStandardVehicleClass** Default(ParkingLayoutStandard* s) { return &s->DefaultVehicleClass; }
  static int32_t* DefaultId(ParkingLayoutStandard* s) { return &s->DefaultVehicleClassID; }
};
template <>
struct SubKind<ParkingLayoutStandardValidAngle> {
  static constexpr int32_t kStructId = kStructIdParkingLayoutStandardValidAngle;
  static LinkedList& List(ParkingLayoutStandard* s) { return s->ValidAngles; }
  static ParkingLayoutStandardValidAngle** Default(ParkingLayoutStandard* s) { return &s->DefaultAngle; }
  static int32_t* DefaultId(ParkingLayoutStandard* s) { return &s->DefaultAngleID; }
};
template <>
struct SubKind<ParkingLayoutStandardBaySize> {
  static constexpr int32_t kStructId = kStructIdParkingLayoutStandardBaySize;
  static LinkedList& List(ParkingLayoutStandard* s) { return s->BaySizes; }
  static ParkingLayoutStandardBaySize** Default(ParkingLayoutStandard*) { return nullptr; }
  static int32_t* DefaultId(ParkingLayoutStandard*) { return nullptr; }
};

// The texts a sub-record owns (its name, a symbol's text, the layer names of
// its attribute sets) and its attribute sets.
std::vector<sChar**> TextsOf(ParkingLayoutStandardSafetyZone& r) {
  return {&r.Name, &r.SafetyZoneAttribs.Attributes.LayerName};
}
std::vector<sChar**> TextsOf(ParkingLayoutStandardBayMarking& r) {
  return {&r.Name,
          &r.GlobalAttribs.Attributes.LayerName,
          &r.SidelineAttribs.Attributes.LayerName,
          &r.BaselineAttribs.Attributes.LayerName,
          &r.EntranceLineAttribs.Attributes.LayerName,
          &r.TBarAttribs.Attributes.LayerName};
}
std::vector<sChar**> TextsOf(ParkingLayoutStandardBaySymbol& r) {
  return {&r.Name, &r.Text, &r.SymbolAttribs.Attributes.LayerName, &r.TextAttribs.Attributes.LayerName};
}
std::vector<sChar**> TextsOf(ParkingLayoutStandardBayType& r) { return {&r.Name}; }
std::vector<sChar**> TextsOf(ParkingLayoutStandardServiceType& r) { return {&r.Name}; }
std::vector<sChar**> TextsOf(ParkingLayoutStandardVehicleClass& r) { return {&r.Name}; }
std::vector<sChar**> TextsOf(ParkingLayoutStandardValidAngle&) { return {}; }
std::vector<sChar**> TextsOf(ParkingLayoutStandardBaySize&) { return {}; }

std::vector<NamedEntityAttribDetails*> AttribsOf(ParkingLayoutStandardSafetyZone& r) { return {&r.SafetyZoneAttribs}; }
std::vector<NamedEntityAttribDetails*> AttribsOf(ParkingLayoutStandardBayMarking& r) {
  return {&r.GlobalAttribs, &r.SidelineAttribs, &r.BaselineAttribs, &r.EntranceLineAttribs, &r.TBarAttribs};
}
std::vector<NamedEntityAttribDetails*> AttribsOf(ParkingLayoutStandardBaySymbol& r) {
  return {&r.SymbolAttribs, &r.TextAttribs};
}
template <typename T>
std::vector<NamedEntityAttribDetails*> AttribsOf(T&) {
  return {};
}

// The values of a sub-record made without a source.
void FillDefaults(ParkingLayoutStandard* standard, ParkingLayoutStandardSafetyZone* r) {
  SetMessage(&r->Name, kDefaultMessage);
  r->Flags = 8;
  r->SafetyZoneHatchGap = 500000;
  r->SafetyZoneHatchAngle = 45000;
  r->SafetyZoneCrossHatchAngle = -45000;
  SetAttribs(&r->SafetyZoneAttribs, SettingsOf(standard), 2, 1, kParkingElementSafetyZone);
}
void FillDefaults(ParkingLayoutStandard* standard, ParkingLayoutStandardBayMarking* r) {
  SetMessage(&r->Name, kDefaultMessage);
  r->Flags = 0xdc;
  r->SidelineOffset = 500000;
  r->SidelineHairpinSeparation = 100000;
  r->TBarWidth = 500000;
  r->TBarLength = 500000;
  r->BayMarkingHatchGap = 500000;
  r->BayMarkingHatchAngle = 45000;
  r->BayMarkingCrossHatchAngle = -45000;
  int32_t element = kParkingElementBayMarking;
  for (NamedEntityAttribDetails* a : AttribsOf(*r)) SetAttribs(a, SettingsOf(standard), 2, 1, element++);
}
void FillDefaults(ParkingLayoutStandard* standard, ParkingLayoutStandardBaySymbol* r) {
  SetMessage(&r->Name, kDefaultMessage);
  r->Flags = 0x44;
  r->SymbolID = 0;
  r->SymbolHeight = 1500000;
  r->SymbolWidth = 1500000;
  r->SymbolOffset = 2000000;
  r->TextHeight = 1000000;
  r->TextWidth = 2000000;
  r->TextRotation = 0;
  r->TextOffset = 500000;
  SetAttribs(&r->SymbolAttribs, SettingsOf(standard), 1, 1, kParkingElementBaySymbol);
  SetAttribs(&r->TextAttribs, SettingsOf(standard), 1, 1, kParkingElementBaySymbolText);
}
void FillDefaults(ParkingLayoutStandard* standard, ParkingLayoutStandardBayType* r) {
  r->SafetyZone = standard->DefaultSafetyZone;
  r->BayMarking = standard->DefaultBayMarking;
  r->BaySymbol = standard->DefaultBaySymbol;
  r->SafetyZoneID = r->SafetyZone ? r->SafetyZone->ID : 0;
  r->BayMarkingID = r->BayMarking ? r->BayMarking->ID : 0;
  r->SymbolID = r->BaySymbol ? r->BaySymbol->ID : 0;
}
template <typename T>
void FillDefaults(ParkingLayoutStandard*, T*) {}

// The copy of `record` among the records of the list whose copied-from id is
// its id; null when there is none.
template <typename T>
T* CopyOf(LinkedList& list, const T* record) {
  if (!record) return nullptr;
  for (void* item = list.Head; item; item = HeaderOf(item)->Next)
    if (static_cast<T*>(item)->CopiedFromID == record->ID) return static_cast<T*>(item);
  return nullptr;
}

// The record of a list with the id, or null.
template <typename T>
T* WithId(LinkedList& list, int32_t id) {
  for (void* item = list.Head; item; item = HeaderOf(item)->Next)
    if (static_cast<T*>(item)->ID == id) return static_cast<T*>(item);
  return nullptr;
}

// A copied bay type or bay size points into its source's standard: when
// that is another standard, it takes this standard's defaults until the
// caller aims it at its own copies.
void AimAtStandard(ParkingLayoutStandard* standard, const void* sourceOwner, ParkingLayoutStandardBayType* r) {
  if (sourceOwner == standard) return;
  r->SafetyZone = standard->DefaultSafetyZone;
  r->BayMarking = standard->DefaultBayMarking;
  r->BaySymbol = standard->DefaultBaySymbol;
}
void AimAtStandard(ParkingLayoutStandard* standard, const void* sourceOwner, ParkingLayoutStandardBaySize* r) {
  if (sourceOwner == standard) return;
  r->ServiceType = standard->DefaultServiceType;
  r->VehicleClass = standard->DefaultVehicleClass;
  r->Angle = standard->DefaultAngle;
}
template <typename T>
void AimAtStandard(ParkingLayoutStandard*, const void*, T*) {}

template <typename T>
T* NewSubRecord(ParkingLayoutStandard* standard, const T* source) {
  if (!standard) return nullptr;
  T* record = AllocateRecord<T>(SubKind<T>::kStructId, kSource, __LINE__);
  if (!record) return nullptr;
  // Only the first record of its kind becomes the default: a standard whose
  // default was deleted keeps none until one is chosen.
  const bool firstOfKind = SubKind<T>::List(standard).Head == nullptr;
  if (source) {
    CopyListStruct(record, source);
    record->CopiedFromID = source->ID;
    record->UseCount = 0;
    for (sChar** text : TextsOf(*record)) OwnText(text);
    DrawingSettings* settings = SettingsOf(standard);
    for (NamedEntityAttribDetails* a : AttribsOf(*record)) {
      const NamedEntityAttribDetails copied = *a;
      CopyEntityAttribDetailsToDrawing(settings, a, &copied);
    }
    AimAtStandard(standard, source->Header.Parent, record);
  } else {
    FillDefaults(standard, record);
  }
  record->Header.Parent = standard;
  record->ID = NextId(standard->File);
  AddToLList(record, &SubKind<T>::List(standard));
  if (T** fallback = SubKind<T>::Default(standard); fallback && firstOfKind) {
    *fallback = record;
    *SubKind<T>::DefaultId(standard) = record->ID;
  }
  return record;
}

// Every pointer of the standard (its defaults, its bay types and bay sizes)
// and of the drawing's rows to a record that goes is forgotten; the ids stay,
// so that the repairs find the record's replacement.
void Forget(ParkingLayoutStandard* standard, const void* record) {
  auto clear = [record](auto*& pointer) {
    if (pointer == record) pointer = nullptr;
  };
  clear(standard->DefaultBayType);
  clear(standard->DefaultServiceType);
  clear(standard->DefaultVehicleClass);
  clear(standard->DefaultAngle);
  clear(standard->DefaultSafetyZone);
  clear(standard->DefaultBayMarking);
  clear(standard->DefaultBaySymbol);
  for (void* item = standard->BayTypes.Head; item; item = HeaderOf(item)->Next) {
    auto* bayType = static_cast<ParkingLayoutStandardBayType*>(item);
    clear(bayType->SafetyZone);
    clear(bayType->BayMarking);
    clear(bayType->BaySymbol);
  }
  for (void* item = standard->BaySizes.Head; item; item = HeaderOf(item)->Next) {
    auto* size = static_cast<ParkingLayoutStandardBaySize*>(item);
    clear(size->ServiceType);
    clear(size->VehicleClass);
    clear(size->Angle);
  }
  ForgetParkingRowReferences(standard, record, false);
}

template <typename T>
void FreeSubRecord(T* record) {
  for (sChar** text : TextsOf(*record)) FreeText(text);
  RemoveFromList(record);
  ReleaseMemory(record, kSource, __LINE__);
}

template <typename T>
int32_t DropSubRecord(T** record) {
  if (!record || !*record) return 1;
  T* dropping = *record;
  *record = nullptr;
  if (auto* standard = static_cast<ParkingLayoutStandard*>(dropping->Header.Parent);
      standard && HeaderOf(standard)->StructID == kStructIdParkingLayoutStandard)
    Forget(standard, dropping);
  FreeSubRecord(dropping);
  return 1;
}

template <typename T>
void FreeSubList(LinkedList& list) {
  while (void* head = list.Head) FreeSubRecord(static_cast<T*>(head));
}

// ---------------------------------------------------------------------------
// Standards

std::vector<sChar**> TextsOf(ParkingLayoutStandard& s) {
  std::vector<sChar**> texts = {&s.Name, &s.Notes, &s.Source, &s.Description, &s.WebSite, &s.PictureFilename, &s.GUID};
  for (const ParkingStandardAttribRow& row : kParkingStandardAttribs) texts.push_back(&row.Of(&s)->Attributes.LayerName);
  return texts;
}
std::vector<sChar**> TextsOf(ParkingLayoutStandardGroup& g) {
  return {&g.Name, &g.Notes, &g.Source, &g.Description, &g.WebSite, &g.PictureFilename, &g.GUID};
}
std::vector<sChar**> TextsOf(ParkingLayoutStandardFile& f) {
  return {&f.Name, &f.Notes, &f.Source, &f.Description, &f.WebSite, &f.PictureFilename, &f.GUID};
}

void ClearDefaults(ParkingLayoutStandard* s) {
  s->DefaultBayType = nullptr;
  s->DefaultServiceType = nullptr;
  s->DefaultVehicleClass = nullptr;
  s->DefaultAngle = nullptr;
  s->DefaultSafetyZone = nullptr;
  s->DefaultBayMarking = nullptr;
  s->DefaultBaySymbol = nullptr;
}

template <typename T>
int32_t IdOfRecord(const T* record) {
  return record ? record->ID : 0;
}

// The seven default ids from the default pointers.
void RefreshDefaultIds(ParkingLayoutStandard* s) {
  s->DefaultBayTypeID = IdOfRecord(s->DefaultBayType);
  s->DefaultServiceTypeID = IdOfRecord(s->DefaultServiceType);
  s->DefaultVehicleClassID = IdOfRecord(s->DefaultVehicleClass);
  s->DefaultAngleID = IdOfRecord(s->DefaultAngle);
  s->DefaultSafetyZoneID = IdOfRecord(s->DefaultSafetyZone);
  s->DefaultBayMarkingID = IdOfRecord(s->DefaultBayMarking);
  s->DefaultBaySymbolID = IdOfRecord(s->DefaultBaySymbol);
}

// Copies every record of one list of the source into the standard, and makes
// the copy of the source's default the standard's default.
template <typename T>
void CopyList(ParkingLayoutStandard* standard, ParkingLayoutStandard* source) {
  for (void* item = SubKind<T>::List(source).Head; item; item = HeaderOf(item)->Next)
    NewSubRecord<T>(standard, static_cast<const T*>(item));
  if (T** fallback = SubKind<T>::Default(standard)) {
    if (T* copy = CopyOf(SubKind<T>::List(standard), *SubKind<T>::Default(source))) *fallback = copy;
  }
}

void CopySubRecords(ParkingLayoutStandard* standard, ParkingLayoutStandard* source) {
  CopyList<ParkingLayoutStandardSafetyZone>(standard, source);
  CopyList<ParkingLayoutStandardBayMarking>(standard, source);
  CopyList<ParkingLayoutStandardBaySymbol>(standard, source);
  CopyList<ParkingLayoutStandardBayType>(standard, source);
  CopyList<ParkingLayoutStandardServiceType>(standard, source);
  CopyList<ParkingLayoutStandardVehicleClass>(standard, source);
  CopyList<ParkingLayoutStandardValidAngle>(standard, source);
  CopyList<ParkingLayoutStandardBaySize>(standard, source);
  // The copies point at the copies of what their sources pointed at, else
  // at the new defaults.
  for (void* item = standard->BayTypes.Head; item; item = HeaderOf(item)->Next) {
    auto* copy = static_cast<ParkingLayoutStandardBayType*>(item);
    const auto* from = WithId<ParkingLayoutStandardBayType>(source->BayTypes, copy->CopiedFromID);
    copy->SafetyZone = from ? CopyOf(standard->SafetyZones, from->SafetyZone) : nullptr;
    copy->BayMarking = from ? CopyOf(standard->BayMarkings, from->BayMarking) : nullptr;
    copy->BaySymbol = from ? CopyOf(standard->BaySymbols, from->BaySymbol) : nullptr;
    if (!copy->SafetyZone) copy->SafetyZone = standard->DefaultSafetyZone;
    if (!copy->BayMarking) copy->BayMarking = standard->DefaultBayMarking;
    if (!copy->BaySymbol) copy->BaySymbol = standard->DefaultBaySymbol;
    copy->SafetyZoneID = IdOfRecord(copy->SafetyZone);
    copy->BayMarkingID = IdOfRecord(copy->BayMarking);
    copy->SymbolID = IdOfRecord(copy->BaySymbol);
  }
  for (void* item = standard->BaySizes.Head; item; item = HeaderOf(item)->Next) {
    auto* copy = static_cast<ParkingLayoutStandardBaySize*>(item);
    const auto* from = WithId<ParkingLayoutStandardBaySize>(source->BaySizes, copy->CopiedFromID);
    copy->ServiceType = from ? CopyOf(standard->ServiceTypes, from->ServiceType) : nullptr;
    copy->VehicleClass = from ? CopyOf(standard->VehicleClasses, from->VehicleClass) : nullptr;
    copy->Angle = from ? CopyOf(standard->ValidAngles, from->Angle) : nullptr;
    if (!copy->ServiceType) copy->ServiceType = standard->DefaultServiceType;
    if (!copy->VehicleClass) copy->VehicleClass = standard->DefaultVehicleClass;
    if (!copy->Angle) copy->Angle = standard->DefaultAngle;
    copy->ServiceTypeID = IdOfRecord(copy->ServiceType);
    copy->VehicleClassID = IdOfRecord(copy->VehicleClass);
    copy->AngleID = IdOfRecord(copy->Angle);
  }
  RefreshDefaultIds(standard);
}

void FillIsland(ParkingIslandData* island, int32_t flags, int32_t curbMin, int32_t internalMin) {
  island->Flags |= flags;
  island->CurbMinWidth = curbMin;
  island->InternalMinWidth = internalMin;
  island->Radius = 600000;
  island->InnerRadius = 25000;
  island->CurbGap = 100000;
  island->HatchGap = 500000;
  island->HatchAngle = 45000;
  island->CrossHatchAngle = -45000;
}

// The values of a standard made without a source.
void FillDefaultStandard(ParkingLayoutStandard* s, DrawingSettings* settings) {
  SetMessage(&s->Name, kDefaultStandardMessage);
  SetMessage(&s->Source, kUnknownSourceMessage);
  SetMessage(&s->Notes, kDefaultNotesMessage);
  s->ConstructionFlags |= 0xf;
  for (const ParkingStandardAttribRow& row : kParkingStandardAttribs)
    SetAttribs(row.Of(s), settings, row.Colour, row.LineType, row.Element);

  s->BayNumberFlags |= 0x18;
  s->BayNumberOffset = 300000;
  s->BayNumberWidth = 0;
  s->BayNumberHeight = 600000;
  s->BayNumberRotation = 0;
  s->CurbBayNumberFlags |= 0xfa;
  s->CurbBayNumberOffsetFromSideline = 0;
  s->CurbBayNumberOffset = 300000;
  s->CurbBayNumberWidth = 100000;
  s->CurbBayNumberHeight = 200000;
  s->WheelStopFlags |= 0x2;
  s->WheelStopOffset = 760000;
  s->WheelStopWidth = 200000;
  s->WheelStopLength = 500000;
  s->WheelStopEdgeOffset = 100000;
  s->WheelStopInnerBoxWidthIndent = 50000;
  s->WheelStopInnerBoxLengthIndent = 50000;
  s->ParkingMeterFlags = 0;
  s->ParkingMeterOffset = 500000;
  s->ParkingMeterOffsetFromSideline = 0;
  s->ParkingMeterMeterWidth = 50000;
  s->ParkingMeterMeterLength = 100000;
  s->ParkingMeterPostRadius = 25000;
  s->ParkingMeterMeterSeperator = 75000;
  s->SafetyPostFlags |= 0xc;
  s->SafetyPostOffset = 500000;
  s->SafetyPostWidth = 200000;
  s->SafetyPostLength = 600000;
  s->SafetyPostRadius = 100000;
  s->PrivacyPostFlags |= 0x2;
  s->PrivacyPostOffset = 200000;
  s->PrivacyPostWidth = 100000;
  s->PrivacyPostLength = 400000;
  s->PrivacyPostRadius = 50000;
  FillIsland(&s->EndIslandData, 0x13, 2000000, 500000);
  FillIsland(&s->BendIslandData, 0x11, 500000, 100000);

  // Made in this order, so that the first of each kind is the default.
  if (auto* service = NewParkingLayoutStandardServiceType(s, nullptr)) {
    SetMessage(&service->Name, kSubUnnamedMessage);
    service->DefaultAisleWidthOneWay = 5000000;
    service->DefaultAisleWidthTwoWay = 6000000;
    service->DefaultAccessRoadWidthOneWay = 3000000;
    service->DefaultAccessRoadWidthTwoWay = 5500000;
    service->DefaultFootpathWidth = 2000000;
  }
  if (auto* vehicle = NewParkingLayoutStandardVehicleClass(s, nullptr)) {
    SetMessage(&vehicle->Name, kSubUnnamedMessage);
    vehicle->DefaultBayLength = 4800000;
    vehicle->DefaultBayWidth = 2400000;
  }
  if (auto* angle = NewParkingLayoutStandardValidAngle(s, nullptr)) angle->Angle = 90000;
  if (auto* zone = NewParkingLayoutStandardSafetyZone(s, nullptr)) SetMessage(&zone->Name, kNoneMessage);
  NewParkingLayoutStandardBayMarking(s, nullptr);
  NewParkingLayoutStandardBaySymbol(s, nullptr);
  if (auto* standard = NewParkingLayoutStandardBayType(s, nullptr)) {
    SetMessage(&standard->Name, kStandardBayMessage);
    standard->Flags |= 0x1ec;
  }
  auto* accessibleSymbol = NewParkingLayoutStandardBaySymbol(s, nullptr);
  if (accessibleSymbol) {
    SetMessage(&accessibleSymbol->Name, kAccessibleMessage);
    accessibleSymbol->SymbolID = -1;
  }
  if (auto* accessible = NewParkingLayoutStandardBayType(s, nullptr)) {
    SetMessage(&accessible->Name, kAccessibleMessage);
    accessible->Flags |= 0x1e8;
    accessible->BaySymbol = accessibleSymbol;
    accessible->SymbolID = IdOfRecord(accessibleSymbol);
  }
  RefreshDefaultIds(s);
}

// The file's first standard, or null.
ParkingLayoutStandard* FirstStandard(const ParkingLayoutStandardFile* file) {
  for (void* item = file->Items.Head; item; item = HeaderOf(item)->Next)
    if (IsStandard(item)) return static_cast<ParkingLayoutStandard*>(item);
  return nullptr;
}

void FreeStandard(ParkingLayoutStandard* standard) {
  ReleaseParkingLayoutStandardData(standard);
  for (sChar** text : TextsOf(*standard)) FreeText(text);
  LibraryTreeUnchain(kTree, standard);
  RemoveFromList(standard);
  ReleaseMemory(standard, kSource, __LINE__);
}

// ---------------------------------------------------------------------------
// The global pool

// The global pool's current file: the record's entry beside the pool.
ParkingLayoutStandardFile* CurrentFile() {
  return Settings ? static_cast<ParkingLayoutStandardFile*>(Settings->DefaultParkingStandard) : nullptr;
}
void SetCurrentFile(ParkingLayoutStandardFile* file) {
  if (Settings) Settings->DefaultParkingStandard = file;
}

ParkingLayoutStandardFile* FileInPoolWithPath(const char16_t* path) {
  if (!Settings) return nullptr;
  for (void* item = Settings->ParkingStandards.Head; item; item = HeaderOf(item)->Next) {
    auto* file = static_cast<ParkingLayoutStandardFile*>(item);
    if (CompareTextNoCase(file->FilePath, path) == 0) return file;
  }
  return nullptr;
}

// Forgets the ini's default standard, in memory and in the ini file.
void ForgetDefaultStandard() {
  if (!Settings) return;
  for (SystemSettings* block : {&Settings->StoredSystemSettings, &Settings->ActiveSystemSettings}) {
    block->DefaultParkingLayoutStandardID = 0;
    block->DefaultParkingLayoutStandardFile[0] = u'\0';
  }
  const char16_t* ini = Settings->CurrentSystemINIFile;
  if (!ini) return;
  QZWritePrivateProfileString(kParkingSection, u"DefaultParkingLayoutStandardFile", u"", ini);
  QZWritePrivateProfileInt(kParkingSection, u"DefaultParkingLayoutStandardID", 0, ini);
}

// The full source of a standard: the names of the groups above it and of its
// file, top first, joined by the separator.
std::u16string FullSourceOf(const ParkingLayoutStandard* standard, const char16_t* separator) {
  const ParkingLayoutStandardFile* file = standard->File;
  if (file && CompareTextNoCase(sCharPtr(standard->GUID), sCharPtr(file->Name)) == 0) return kFixedSourceText;
  const std::u16string join = separator ? separator : u"";
  std::u16string text;
  auto putInFront = [&](const sChar* name) {
    text = text.empty() ? std::u16string(sCharPtr(name)) : sCharPtr(name) + join + text;
  };
  // Each group is visited once, so that a chain of parents that loops ends.
  std::unordered_set<const void*> seen;
  for (const void* parent = standard->Parent; IsGroup(parent) && seen.insert(parent).second;
       parent = AsItem(parent)->Parent) {
    const auto* group = static_cast<const ParkingLayoutStandardGroup*>(parent);
    if (sCharLen(group->Name) > 0) putInFront(group->Name);
  }
  if (file) putInFront(file->Name);
  return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Attribute sets

int32_t CopyEntityAttribDetailsToDrawing(DrawingSettings* settings, NamedEntityAttribDetails* destination,
                                         const NamedEntityAttribDetails* source) {
  if (!destination || !source) return -1;
  constexpr int32_t kProductWithLayerNumbers = 5;
  const EntityAttribDetails& from = source->Attributes;
  EntityAttribDetails& to = destination->Attributes;
  destination->Type = source->Type;
  to.RGB = from.RGB;
  to.LineTypeScale = from.LineTypeScale;
  to.LineWeightID = from.LineWeight ? from.LineWeight->LineWeightID : from.LineWeightID;
  to.LineType = from.LineType ? FindMatchingLineType(settings, from.LineType) : nullptr;
  to.LineWeight = FindMatchingLineWeight(settings, to.LineWeightID);
  to.LayerNumber = Settings && Settings->HostProductCode == kProductWithLayerNumbers ? from.LayerNumber : 0;
  return 1;
}

// ---------------------------------------------------------------------------
// Files

ParkingLayoutStandardFile* NewParkingLayoutStandardFile(DrawingSettings* settings, const char16_t* name) {
  auto* file = AllocateRecord<ParkingLayoutStandardFile>(kStructIdParkingLayoutStandardFile, kSource, __LINE__);
  if (!file) return nullptr;
  file->ID = NextId(file);
  file->ParentID = 0;
  file->Header.Parent = file;
  GetsCharGUID(&file->GUID);
  AddDefaultUserToUsersTable(&file->Users.Head, &file->Users.Tail, file, 0);
  if (settings) {
    file->DrawingSettings = settings;
    file->OpenMode = kOpenModeDrawingPool;
  }
  if (name && name[0]) {
    SetText(&file->Name, name);
  } else if (settings) {
    SetMessage(&file->Name, kPoolMessage);
    file->Pool = 1;
  } else {
    SetMessage(&file->Name, kFileUnnamedMessage);
  }
  // A drawing's pool stays out of the global pool, and so never becomes its
  // current file.
  if (!settings && Settings) {
    AddToLList(file, &Settings->ParkingStandards);
    if (!CurrentFile()) SetCurrentFile(file);
  }
  return file;
}

int32_t ReleaseParkingLayoutStandardFileData(ParkingLayoutStandardFile* file) {
  if (!file) return -1;
  for (sChar** text : TextsOf(*file)) FreeText(text);
  if (file->Users.Head) ReleaseUserList(static_cast<User*>(file->Users.Head));
  file->Users = LinkedList();
  file->CurrentStandard = nullptr;
  while (void* head = file->Items.Head) {
    if (IsStandard(head)) {
      FreeStandard(static_cast<ParkingLayoutStandard*>(head));
    } else {
      auto* group = static_cast<ParkingLayoutStandardGroup*>(head);
      DropParkingLayoutStandardGroup(&group);
      if (file->Items.Head == head) RemoveFromList(head);  // not a group: nothing here frees it
    }
  }
  file->FirstChild = nullptr;
  return 1;
}

int32_t DropParkingLayoutStandardFile(ParkingLayoutStandardFile** file) {
  if (!file || !*file) return 1;
  ParkingLayoutStandardFile* dropping = *file;
  *file = nullptr;
  // Only a file opened for editing holds a lock of its own; a file that is
  // merely read leaves another editor's lock alone.
  if (dropping->FilePath[0] && dropping->OpenMode > kOpenModeRead) UnlockCorvaldFile(dropping->FilePath);
  ReleaseParkingLayoutStandardFileData(dropping);
  RemoveFromList(dropping);
  if (Settings && CurrentFile() == dropping)
    SetCurrentFile(static_cast<ParkingLayoutStandardFile*>(Settings->ParkingStandards.Head));
  ReleaseMemory(dropping, kSource, __LINE__);
  return 1;
}

ParkingLayoutStandardFile* CurrentParkingStandardFile() { return CurrentFile(); }

// ---------------------------------------------------------------------------
// Groups

ParkingLayoutStandardGroup* NewParkingLayoutStandardGroup(ParkingLayoutStandardFile* file, void* parent,
                                                          const char16_t* name) {
  if (!file || !LibraryTreeIDsLeft(file->IDCounter)) return nullptr;
  auto* group = AllocateRecord<ParkingLayoutStandardGroup>(kStructIdParkingLayoutStandardGroup, kSource, __LINE__);
  if (!group) return nullptr;
  group->Header.Parent = file;
  GetsCharGUID(&group->GUID);
  if (name && name[0])
    SetText(&group->Name, name);
  else
    SetMessage(&group->Name, kGroupUnnamedMessage);
  LibraryTreeAddItem(kTree, file, parent, group, &file->IDCounter, &file->Items);
  return group;
}

int32_t DropParkingLayoutStandardGroup(ParkingLayoutStandardGroup** group) {
  if (!group || !*group) return 1;
  ParkingLayoutStandardGroup* dropping = *group;
  *group = nullptr;
  for (sChar** text : TextsOf(*dropping)) FreeText(text);
  // The children stay in the file's list; they lose only their parent.
  LibraryTreeReleaseChildren(kTree, dropping);
  LibraryTreeUnchain(kTree, dropping);
  RemoveFromList(dropping);
  ReleaseMemory(dropping, kSource, __LINE__);
  return 1;
}

// ---------------------------------------------------------------------------
// Standards

ParkingLayoutStandard* NewParkingLayoutStandard(ParkingLayoutStandardFile* file, void* parent,
                                                DrawingSettings* settings, const ParkingLayoutStandard* source) {
  if (!file || !LibraryTreeIDsLeft(file->IDCounter)) return nullptr;
  auto* standard = AllocateRecord<ParkingLayoutStandard>(kStructIdParkingLayoutStandard, kSource, __LINE__);
  if (!standard) return nullptr;
  if (source) {
    // The copy starts from the source's values; what the source owns (texts,
    // sub-records, its place in its file) is not the copy's.
    CopyListStruct(standard, source);
    for (sChar** text : TextsOf(*standard)) *text = nullptr;
    ClearDefaults(standard);
    for (LinkedList* list : {&standard->SafetyZones, &standard->BayMarkings, &standard->BaySymbols,
                             &standard->BayTypes, &standard->ServiceTypes, &standard->VehicleClasses,
                             &standard->ValidAngles, &standard->BaySizes})
      *list = LinkedList();
    standard->RowCount = 0;
  } else {
    GetsCharGUID(&standard->GUID);
  }
  standard->Header.Parent = file;
  if (!file->Items.Head || !file->CurrentStandard) file->CurrentStandard = standard;
  LibraryTreeAddItem(kTree, file, parent, standard, &file->IDCounter, &file->Items);

  if (!settings) settings = GlobalDefaults();
  standard->EditingUnits = settings ? settings->DrawingUnits : nullptr;
  if (source) {
    if (source->File == file) {
      CoreResourceIDTosCharFormat(kSource, __LINE__, &standard->Name, kCopyOfMessage, sCharPtr(source->Name), nullptr,
                                  nullptr);
    } else {
      CopysChars(kSource, __LINE__, &standard->Name, source->Name);
    }
    CopysChars(kSource, __LINE__, &standard->Source, source->Source);
    CopysChars(kSource, __LINE__, &standard->Notes, source->Notes);
    CopysChars(kSource, __LINE__, &standard->Description, source->Description);
    CopysChars(kSource, __LINE__, &standard->WebSite, source->WebSite);
    CopysChars(kSource, __LINE__, &standard->PictureFilename, source->PictureFilename);
    CopysChars(kSource, __LINE__, &standard->GUID, source->GUID);
    for (const ParkingStandardAttribRow& row : kParkingStandardAttribs)
      CopyEntityAttribDetailsToDrawing(settings, row.Of(standard),
                                       row.Of(const_cast<ParkingLayoutStandard*>(source)));
    CopySubRecords(standard, const_cast<ParkingLayoutStandard*>(source));
  } else {
    FillDefaultStandard(standard, settings);
  }
  return standard;
}

int32_t ReleaseParkingLayoutStandardData(ParkingLayoutStandard* standard) {
  if (!standard) return -1;
  ForgetParkingRowReferences(standard, nullptr, false);
  FreeSubList<ParkingLayoutStandardSafetyZone>(standard->SafetyZones);
  FreeSubList<ParkingLayoutStandardBayMarking>(standard->BayMarkings);
  FreeSubList<ParkingLayoutStandardBaySymbol>(standard->BaySymbols);
  FreeSubList<ParkingLayoutStandardBayType>(standard->BayTypes);
  FreeSubList<ParkingLayoutStandardServiceType>(standard->ServiceTypes);
  FreeSubList<ParkingLayoutStandardVehicleClass>(standard->VehicleClasses);
  FreeSubList<ParkingLayoutStandardValidAngle>(standard->ValidAngles);
  FreeSubList<ParkingLayoutStandardBaySize>(standard->BaySizes);
  ClearDefaults(standard);
  return 1;
}

int32_t DropParkingLayoutStandard(ParkingLayoutStandard** standard) {
  if (!standard || !*standard) return 1;
  ParkingLayoutStandard* dropping = *standard;
  *standard = nullptr;
  ParkingLayoutStandardFile* file = dropping->File;
  ForgetParkingRowReferences(dropping, nullptr, true);
  FreeStandard(dropping);
  if (file && file->CurrentStandard == dropping) file->CurrentStandard = FirstStandard(file);
  return 1;
}

// ---------------------------------------------------------------------------
// Sub-records

ParkingLayoutStandardBayType* NewParkingLayoutStandardBayType(ParkingLayoutStandard* standard,
                                                              const ParkingLayoutStandardBayType* source) {
  return NewSubRecord(standard, source);
}
ParkingLayoutStandardSafetyZone* NewParkingLayoutStandardSafetyZone(ParkingLayoutStandard* standard,
                                                                    const ParkingLayoutStandardSafetyZone* source) {
  return NewSubRecord(standard, source);
}
ParkingLayoutStandardBayMarking* NewParkingLayoutStandardBayMarking(ParkingLayoutStandard* standard,
                                                                    const ParkingLayoutStandardBayMarking* source) {
  return NewSubRecord(standard, source);
}
ParkingLayoutStandardServiceType* NewParkingLayoutStandardServiceType(ParkingLayoutStandard* standard,
                                                                      const ParkingLayoutStandardServiceType* source) {
  return NewSubRecord(standard, source);
}
ParkingLayoutStandardVehicleClass* NewParkingLayoutStandardVehicleClass(
    ParkingLayoutStandard* standard, const ParkingLayoutStandardVehicleClass* source) {
  return NewSubRecord(standard, source);
}
ParkingLayoutStandardValidAngle* NewParkingLayoutStandardValidAngle(ParkingLayoutStandard* standard,
                                                                    const ParkingLayoutStandardValidAngle* source) {
  return NewSubRecord(standard, source);
}
ParkingLayoutStandardBaySize* NewParkingLayoutStandardBaySize(ParkingLayoutStandard* standard,
                                                              const ParkingLayoutStandardBaySize* source) {
  return NewSubRecord(standard, source);
}
ParkingLayoutStandardBaySymbol* NewParkingLayoutStandardBaySymbol(ParkingLayoutStandard* standard,
                                                                  const ParkingLayoutStandardBaySymbol* source) {
  return NewSubRecord(standard, source);
}

int32_t DropParkingLayoutStandardBayType(ParkingLayoutStandardBayType** bayType) { return DropSubRecord(bayType); }
int32_t DropParkingLayoutStandardSafetyZone(ParkingLayoutStandardSafetyZone** safetyZone) {
  return DropSubRecord(safetyZone);
}
int32_t DropParkingLayoutStandardBayMarking(ParkingLayoutStandardBayMarking** bayMarking) {
  return DropSubRecord(bayMarking);
}
int32_t DropParkingLayoutStandardServiceType(ParkingLayoutStandardServiceType** serviceType) {
  return DropSubRecord(serviceType);
}
int32_t DropParkingLayoutStandardVehicleClass(ParkingLayoutStandardVehicleClass** vehicleClass) {
  return DropSubRecord(vehicleClass);
}
int32_t DropParkingLayoutStandardValidAngle(ParkingLayoutStandardValidAngle** validAngle) {
  return DropSubRecord(validAngle);
}
int32_t DropParkingLayoutStandardBaySize(ParkingLayoutStandardBaySize** baySize) { return DropSubRecord(baySize); }
int32_t DropParkingLayoutStandardBaySymbol(ParkingLayoutStandardBaySymbol** baySymbol) {
  return DropSubRecord(baySymbol);
}

int32_t CopyParkingLayoutStandardBayType(DrawingSettings*, const ParkingLayoutStandardBayType* source,
                                         ParkingLayoutStandardBayType* destination) {
  if (!source || !destination) return -1;
  CopysChars(kSource, __LINE__, &destination->Name, source->Name);
  destination->SafetyZone = source->SafetyZone;
  destination->BayMarking = source->BayMarking;
  destination->BaySymbol = source->BaySymbol;
  return 1;
}

int32_t CopyParkingLayoutStandardSafetyZone(DrawingSettings* settings, const ParkingLayoutStandardSafetyZone* source,
                                            ParkingLayoutStandardSafetyZone* destination) {
  if (!source || !destination) return -1;
  CopysChars(kSource, __LINE__, &destination->Name, source->Name);
  destination->SafetyZoneRadius = source->SafetyZoneRadius;
  destination->SafetyZoneBayOffset = source->SafetyZoneBayOffset;
  destination->DriverSafetyZoneWidth = source->DriverSafetyZoneWidth;
  destination->PassangerSafetyZoneWidth = source->PassangerSafetyZoneWidth;
  destination->EntranceSafetyZoneDepth = source->EntranceSafetyZoneDepth;
  destination->SafetyZoneHatchGap = source->SafetyZoneHatchGap;
  destination->SafetyZoneHatchAngle = source->SafetyZoneHatchAngle;
  destination->SafetyZoneCrossHatchAngle = source->SafetyZoneCrossHatchAngle;
  destination->Flags = source->Flags;
  CopyEntityAttribDetailsToDrawing(settings, &destination->SafetyZoneAttribs, &source->SafetyZoneAttribs);
  return 1;
}

int32_t CopyParkingLayoutStandardBayMarking(DrawingSettings* settings, const ParkingLayoutStandardBayMarking* source,
                                            ParkingLayoutStandardBayMarking* destination) {
  if (!source || !destination) return -1;
  CopysChars(kSource, __LINE__, &destination->Name, source->Name);
  destination->TBarLength = source->TBarLength;
  destination->TBarWidth = source->TBarWidth;
  destination->BayMarkingHatchAngle = source->BayMarkingHatchAngle;
  destination->BayMarkingCrossHatchAngle = source->BayMarkingCrossHatchAngle;
  destination->BayMarkingHatchGap = source->BayMarkingHatchGap;
  // The side-line offsets are values of the marking like the others.
  destination->SidelineOffset = source->SidelineOffset;
  destination->SidelineHairpinSeparation = source->SidelineHairpinSeparation;
  destination->Flags = source->Flags;
  auto* from = const_cast<ParkingLayoutStandardBayMarking*>(source);
  const std::vector<NamedEntityAttribDetails*> to = AttribsOf(*destination);
  const std::vector<NamedEntityAttribDetails*> sets = AttribsOf(*from);
  for (size_t i = 0; i < to.size(); ++i) CopyEntityAttribDetailsToDrawing(settings, to[i], sets[i]);
  return 1;
}

int32_t CopyParkingLayoutStandardBaySymbol(DrawingSettings* settings, const ParkingLayoutStandardBaySymbol* source,
                                           ParkingLayoutStandardBaySymbol* destination) {
  if (!source || !destination) return -1;
  CopysChars(kSource, __LINE__, &destination->Name, source->Name);
  destination->SymbolOffset = source->SymbolOffset;
  destination->SymbolHeight = source->SymbolHeight;
  destination->SymbolWidth = source->SymbolWidth;
  destination->TextHeight = source->TextHeight;
  destination->TextWidth = source->TextWidth;
  destination->TextOffset = source->TextOffset;
  destination->TextRotation = source->TextRotation;
  destination->Flags = source->Flags;
  CopyEntityAttribDetailsToDrawing(settings, &destination->SymbolAttribs, &source->SymbolAttribs);
  CopyEntityAttribDetailsToDrawing(settings, &destination->TextAttribs, &source->TextAttribs);
  return 1;
}

// ---------------------------------------------------------------------------
// Repairs after reading

int32_t ValidateParkingStandardFile(ParkingLayoutStandardFile* file) {
  if (!file) return 0;
  // Records naming themselves or their descendants as parent stay in the
  // list outside the tree. Records of older data name no parent (0) when
  // they lie in the file itself.
  LibraryTreeRelink(kTree, file, file->Items);
  // Ids handed out later must not repeat one that was read.
  int32_t highest = LibraryTreeHighestID(kTree, file->IDCounter, file->Users, file->Items);
  for (void* item = file->Items.Head; item; item = HeaderOf(item)->Next) {
    if (!IsStandard(item)) continue;
    auto* standard = static_cast<ParkingLayoutStandard*>(item);
    for (LinkedList* list : {&standard->SafetyZones, &standard->BayMarkings, &standard->BaySymbols,
                             &standard->BayTypes, &standard->ServiceTypes, &standard->VehicleClasses,
                             &standard->ValidAngles, &standard->BaySizes})
      for (void* record = list->Head; record; record = HeaderOf(record)->Next)
        highest = std::max(highest, static_cast<ParkingStandardSubRecord*>(record)->ID);
  }
  // A drawing's zones are numbered by its pool too.
  if (file->DrawingSettings)
    for (void* zone = file->DrawingSettings->ParkingLayoutZones.Head; zone; zone = HeaderOf(zone)->Next)
      highest = std::max(highest, static_cast<ParkingLayoutZone*>(zone)->ID);
  file->IDCounter = highest;
  file->SavedIDCounter = highest;
  if (!file->CurrentStandard) file->CurrentStandard = FirstStandard(file);
  // The drawing's rows find their standards again.
  if (file->DrawingSettings)
    ForEachParkingRow(file->DrawingSettings, [](ParkingRowDetails* row) { ValidateParkingRowPointers(row, 0); });
  return 1;
}

int32_t ValidateParkingStandard(ParkingLayoutStandard* standard) {
  if (!standard) return -1;
  ParkingLayoutStandard* s = standard;
  s->DefaultBayType = WithId<ParkingLayoutStandardBayType>(s->BayTypes, s->DefaultBayTypeID);
  s->DefaultServiceType = WithId<ParkingLayoutStandardServiceType>(s->ServiceTypes, s->DefaultServiceTypeID);
  s->DefaultVehicleClass = WithId<ParkingLayoutStandardVehicleClass>(s->VehicleClasses, s->DefaultVehicleClassID);
  s->DefaultAngle = WithId<ParkingLayoutStandardValidAngle>(s->ValidAngles, s->DefaultAngleID);
  s->DefaultSafetyZone = WithId<ParkingLayoutStandardSafetyZone>(s->SafetyZones, s->DefaultSafetyZoneID);
  s->DefaultBayMarking = WithId<ParkingLayoutStandardBayMarking>(s->BayMarkings, s->DefaultBayMarkingID);
  s->DefaultBaySymbol = WithId<ParkingLayoutStandardBaySymbol>(s->BaySymbols, s->DefaultBaySymbolID);
  for (void* item = s->BayTypes.Head; item; item = HeaderOf(item)->Next) {
    auto* bayType = static_cast<ParkingLayoutStandardBayType*>(item);
    bayType->BayMarking = WithId<ParkingLayoutStandardBayMarking>(s->BayMarkings, bayType->BayMarkingID);
    if (!bayType->BayMarking) bayType->BayMarking = s->DefaultBayMarking;
    bayType->BaySymbol = WithId<ParkingLayoutStandardBaySymbol>(s->BaySymbols, bayType->SymbolID);
    if (!bayType->BaySymbol) bayType->BaySymbol = s->DefaultBaySymbol;
    bayType->SafetyZone = WithId<ParkingLayoutStandardSafetyZone>(s->SafetyZones, bayType->SafetyZoneID);
    if (!bayType->SafetyZone) bayType->SafetyZone = s->DefaultSafetyZone;
  }
  for (void* item = s->BaySizes.Head; item; item = HeaderOf(item)->Next) {
    auto* size = static_cast<ParkingLayoutStandardBaySize*>(item);
    size->Angle = WithId<ParkingLayoutStandardValidAngle>(s->ValidAngles, size->AngleID);
    if (!size->Angle) size->Angle = s->DefaultAngle;
    size->ServiceType = WithId<ParkingLayoutStandardServiceType>(s->ServiceTypes, size->ServiceTypeID);
    if (!size->ServiceType) size->ServiceType = s->DefaultServiceType;
    size->VehicleClass = WithId<ParkingLayoutStandardVehicleClass>(s->VehicleClasses, size->VehicleClassID);
    if (!size->VehicleClass) size->VehicleClass = s->DefaultVehicleClass;
  }
  // One size per combination: a later record for a combination that an
  // earlier one has already is never found, and goes here rather than during
  // a lookup, where a holder of it might still use it.
  std::set<std::tuple<const void*, const void*, const void*>> combinations;
  for (void* item = s->BaySizes.Head; item;) {
    void* next = HeaderOf(item)->Next;
    auto* size = static_cast<ParkingLayoutStandardBaySize*>(item);
    if (!combinations.emplace(size->ServiceType, size->VehicleClass, size->Angle).second)
      DropParkingLayoutStandardBaySize(&size);
    item = next;
  }
  if (s->File && s->File->DrawingSettings) {
    ForEachParkingRow(s->File->DrawingSettings, [s](ParkingRowDetails* row) {
      if (row->ParkingStandardID != s->ID) return;
      row->Standard = s;
      ValidateParkingRowPointers(row, 0);
    });
  }
  return ResetParkingStandardPointerIDs(s);
}

int32_t ResetParkingStandardPointerIDs(ParkingLayoutStandard* standard) {
  if (!standard) return -1;
  ParkingLayoutStandard* s = standard;
  s->RowCount = 0;
  for (LinkedList* list : {&s->SafetyZones, &s->BayMarkings, &s->BaySymbols, &s->BayTypes, &s->ServiceTypes,
                           &s->VehicleClasses, &s->ValidAngles, &s->BaySizes})
    for (void* record = list->Head; record; record = HeaderOf(record)->Next)
      static_cast<ParkingStandardSubRecord*>(record)->UseCount = 0;
  RefreshDefaultIds(s);
  auto use = [](auto* record) {
    if (record) ++record->UseCount;
  };
  use(s->DefaultBayType);
  use(s->DefaultServiceType);
  use(s->DefaultVehicleClass);
  use(s->DefaultAngle);
  use(s->DefaultSafetyZone);
  use(s->DefaultBayMarking);
  use(s->DefaultBaySymbol);
  for (void* item = s->BayTypes.Head; item; item = HeaderOf(item)->Next) {
    auto* bayType = static_cast<ParkingLayoutStandardBayType*>(item);
    bayType->BayMarkingID = IdOfRecord(bayType->BayMarking);
    bayType->SymbolID = IdOfRecord(bayType->BaySymbol);
    bayType->SafetyZoneID = IdOfRecord(bayType->SafetyZone);
    use(bayType->BayMarking);
    use(bayType->BaySymbol);
    use(bayType->SafetyZone);
  }
  if (s->File && s->File->DrawingSettings) {
    ForEachParkingRow(s->File->DrawingSettings, [s](ParkingRowDetails* row) {
      if (row->Standard == s) RefreshParkingRowIds(row, true);
    });
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Default standard and lookups

ParkingLayoutStandard* GetDefaultParkingLayoutStandard() {
  if (!Settings) return nullptr;
  const SystemSettings& active = Settings->ActiveSystemSettings;
  if (!active.DefaultParkingLayoutStandardFile[0]) return nullptr;
  const std::u16string path = active.DefaultParkingLayoutStandardFile;
  ParkingLayoutStandardFile* file = FileInPoolWithPath(path.c_str());
  if (!file) {
    HourGlassCursorOn();
    int32_t superseded = 0;
    ParkingLayoutStandardFile* read = nullptr;
    if (ReadInParkingStandard(path.c_str(), 1, &superseded, &read) != 1) {
      read = nullptr;
      if (superseded)
        MessageBoxById(nullptr, kSupersededFormatMessage, 0, platform::MB_OK | platform::MB_ICONSTOP, path.c_str(),
                       nullptr);
    } else if (read) {
      AddToLList(read, &Settings->ParkingStandards);  // in the pool once, at its end
    }
    HourGlassCursorOff();
    file = read;
  }
  void* found = nullptr;
  if (file) {
    SetCurrentFile(file);
    for (void* item = file->Items.Head; item && !found; item = HeaderOf(item)->Next)
      if (AsItem(item)->ID == active.DefaultParkingLayoutStandardID) found = item;
  }
  if (!IsStandard(found)) {
    ForgetDefaultStandard();
    return nullptr;
  }
  return static_cast<ParkingLayoutStandard*>(found);
}

ParkingLayoutStandard* FindParkingStandardInPoolsByGUID(const char16_t* guid) {
  if (!Settings || !guid) return nullptr;
  for (void* file = Settings->ParkingStandards.Head; file; file = HeaderOf(file)->Next)
    for (void* item = static_cast<ParkingLayoutStandardFile*>(file)->Items.Head; item; item = HeaderOf(item)->Next)
      if (IsStandard(item) && std::u16string_view(sCharPtr(static_cast<ParkingLayoutStandard*>(item)->GUID)) == guid)
        return static_cast<ParkingLayoutStandard*>(item);
  return nullptr;
}

ParkingLayoutStandard* FindParkingStandardFromGUID(DrawingSettings* settings, const char16_t* guid, int32_t autoload) {
  if (!settings || !guid) return nullptr;
  ParkingLayoutStandardFile* pool = settings->ParkingStandardPool;
  if (pool) {
    for (void* item = pool->Items.Head; item; item = HeaderOf(item)->Next)
      if (IsStandard(item) && std::u16string_view(sCharPtr(static_cast<ParkingLayoutStandard*>(item)->GUID)) == guid)
        return static_cast<ParkingLayoutStandard*>(item);
  }
  ParkingLayoutStandard* global = FindParkingStandardInPoolsByGUID(guid);
  if (!global && autoload) {
    AutoloadLibraries(kLibraryTypeParking, 0, 1);
    global = FindParkingStandardInPoolsByGUID(guid);
  }
  if (!global || !pool) return nullptr;
  ParkingLayoutStandard* copy = NewParkingLayoutStandard(pool, nullptr, settings, global);
  if (!copy) return nullptr;
  int32_t flags = copy->Flags;
  flags = (flags & (kParkingStandardFlag1 | kParkingStandardFlag2)) ? flags | kParkingStandardFlag2
                                                                    : flags & ~kParkingStandardFlag2;
  flags &= ~kParkingStandardFlag1;
  flags = (flags & kParkingStandardFlag8) ? flags | kParkingStandardFlag10 : flags & ~kParkingStandardFlag10;
  flags &= ~kParkingStandardFlag8;
  copy->Flags = flags;
  return copy;
}

int32_t GetParkingStandardFullSource(const ParkingLayoutStandard* standard, sChar** text, const char16_t* separator) {
  if (!text) return -1;
  if (!standard) {
    SetText(text, u"");
    return -1;
  }
  SetText(text, FullSourceOf(standard, separator).c_str());
  return 1;
}

int32_t GetParkingStandardSourceDocument(const ParkingLayoutStandard* standard, sChar** text) {
  if (!text) return -1;
  if (!standard) {
    SetText(text, u"");
    return -1;
  }
  const ParkingLayoutStandardFile* file = standard->File;
  if (file && CompareTextNoCase(sCharPtr(standard->GUID), sCharPtr(file->Name)) == 0) {
    SetText(text, kFixedSourceText);
  } else if (IsGroup(standard->Parent)) {
    CopysChars(kSource, __LINE__, text, static_cast<const ParkingLayoutStandardGroup*>(standard->Parent)->Name);
  } else {
    CopysChars(kSource, __LINE__, text, file ? file->Name : nullptr);
  }
  return 1;
}

ParkingLayoutStandard* FindParkingStandardByPath(ParkingLayoutStandardFile* file, const char16_t* path,
                                                 const char16_t* name) {
  const std::u16string_view wantedPath = path ? path : u"";
  const std::u16string_view wantedName = name ? name : u"";
  if (!file) {
    if (!Settings) return nullptr;
    for (void* item = Settings->ParkingStandards.Head; item; item = HeaderOf(item)->Next)
      if (ParkingLayoutStandard* found =
              FindParkingStandardByPath(static_cast<ParkingLayoutStandardFile*>(item), path, name))
        return found;
    return nullptr;
  }
  for (void* item = file->Items.Head; item; item = HeaderOf(item)->Next) {
    if (!IsStandard(item)) continue;
    auto* standard = static_cast<ParkingLayoutStandard*>(item);
    if (standard->ParentID != 0 && !standard->Parent) continue;
    if (!wantedName.empty() && wantedName != sCharPtr(standard->Name)) continue;
    if (!wantedPath.empty() && wantedPath != FullSourceOf(standard, u"|")) continue;
    return standard;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Zones

ParkingLayoutZone* NewParkingLayoutZone(DrawingSettings* settings) {
  if (!settings) return nullptr;
  auto* zone = AllocateRecord<ParkingLayoutZone>(kStructIdParkingLayoutZone, kSource, __LINE__);
  if (!zone) return nullptr;
  ParkingLayoutStandardFile* pool = settings->ParkingStandardPool;
  zone->ID = pool ? NextId(pool) : 1;
  SetMessage(&zone->Name, kZoneUnnamedMessage);
  AddToLList(zone, &settings->ParkingLayoutZones);
  return zone;
}

int32_t DropParkingLayoutZone(ParkingLayoutZone** zone) {
  if (!zone || !*zone) return 1;
  ParkingLayoutZone* dropping = *zone;
  *zone = nullptr;
  FreeText(&dropping->Name);
  RemoveFromList(dropping);
  ReleaseMemory(dropping, kSource, __LINE__);
  return 1;
}

// ---------------------------------------------------------------------------
// The library kind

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
