// Airport stands: creation, copies and frees of a stand and its items, the
// items' numbers, and the revalidation of the pose slots that point into the
// bridges' definition copies.
#include "pbb/PBB_AirportStand.h"

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <string>

#include "AirportStands.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_HostData.h"
#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "dwg/DWG_Drawing.h"
#include "pbb/PBB_Kinematics.h"
#include "pbb/PBB_Library.h"
#include "Slots.h"

namespace {

constexpr char kSource[] = "..\\pbb\\PBB_AirportStand";
constexpr int32_t kStandTitleMessage = 10892;  // "Stand %1"
constexpr int32_t kFirstMarkerLength = 1000000;
constexpr int32_t kLargestItemID = INT16_MAX;

// Items and attributes share the place of their number, so that one lookup
// and one numbering serve both.
static_assert(offsetof(AirportStandItemHead, UniqueID) == offsetof(AirportStandObjectAttrib, UniqueID));
static_assert(offsetof(AirportStandItemHead, DrawFlags) == offsetof(AirportStandObjectAttrib, DrawFlags));

// Reads the number of any record that starts like an item head; the assertions above make this
// hold for attributes too.
int16_t UniqueIDOf(const void* item) { return static_cast<const AirportStandItemHead*>(item)->UniqueID; }

void Free(sChar** text) { CopyTosChar(kSource, __LINE__, text, nullptr); }
// Gives a field copied with its record a string of its own.
void Own(sChar** text) {
  const sChar* shared = *text;
  *text = nullptr;
  // The field was set to null first, so the copy starts from an empty field and not from the
  // source's string. A null text stays null.
  if (shared) CopysChars(kSource, __LINE__, text, shared);
}

// Serves bridges, services, centre lines and stop points, which share this head. Aircraft have
// other text fields and free them on their own.
void FreeItemTexts(AirportStandItemHead* item) {
  Free(&item->Name);
  Free(&item->Notes);
  Free(&item->Marking.ApronText);
}
// Must follow CopyPayload on a fresh record. Until it has run, both records point at the same
// strings, and freeing one would leave the other with dangling pointers.
void OwnItemTexts(AirportStandItemHead* item) {
  Own(&item->Name);
  Own(&item->Notes);
  Own(&item->Marking.ApronText);
}

// Copies a record's payload over a fresh one of the same kind, keeping the
// fresh one's header (the record sizes may differ only for outlines, whose
// sizes the caller matches).
template <typename T>
void CopyPayload(T* destination, const T* source) {
  // The header holds the list links and the parent. Taking the source's would tie the copy into
  // the source's list. All else is copied as it stands, pointers, lists and UniqueID included, so
  // each caller must then replace whatever the source owns.
  const StructHeader header = destination->Header;
  *destination = *source;
  destination->Header = header;
}

template <typename T>
T* NewItem(int32_t structId, void* parent) {
  // The record gets its parent but is in no list yet; the caller links it with AddToLList. A
  // failed allocation gives null.
  auto* item = AllocateRecord<T>(structId, kSource, __LINE__);
  if (item) item->Header.Parent = parent;
  return item;
}

// A definition copied with its record still points at the source's texts
// and legs: it forgets them before it is given copies of its own.
void ForgetDefinitionContents(BoardingBridgeDefinition* definition) {
  for (sChar** text : {&definition->Name, &definition->Notes, &definition->Source, &definition->Description,
                       &definition->WebSite, &definition->PictureFilename, &definition->GUID,
                       &definition->EditorText1, &definition->EditorText2})
    *text = nullptr;
  // The list is reset without freeing, because its legs still belong to the source.
  definition->Legs = LinkedList();
}

// Clears only the links of each slot; the other values in it stay.
void ClearPoseLinks(BoardingBridgeLegPose* slots) {
  for (int32_t i = 0; i < kBoardingBridgePoseSlots; ++i) {
    slots[i].Leg = nullptr;
    slots[i].Parent = nullptr;
    slots[i].Next = nullptr;
    slots[i].SecondHead = nullptr;
  }
}

int32_t CopyBridge(AirportStand* stand, AirportStandBoardingBridge* destination,
                   const AirportStandBoardingBridge* source) {
  // The order matters: the payload brings in the source's pointers, the next two calls detach
  // them, and only then is the definition cloned. The pose chain comes last because it needs the
  // copy's own legs, and it is rebuilt even when the clone fails, so the slots do not keep links
  // to the source's legs.
  CopyPayload(destination, source);
  OwnItemTexts(destination);
  ForgetDefinitionContents(&destination->Definition);
  const int32_t status = CloneBoardingBridgeDefinition(&destination->Definition, &source->Definition, 0, 0);
  // The pose values stay as copied; the links go to the copy's own legs.
  BuildBoardingBridgePoseChain(stand, destination, destination->Poses);
  return status;
}

}  // namespace

// ---------------------------------------------------------------------------
// Stands

int32_t CreateAirportStand(int32_t internal, DrawingSettings* settings, AirportStand** stand) {
  // Nowhere to put a stand is a caller's fault, not a stand made: -1.
  if (!stand) return -1;
  // A pointer that already holds a stand is left alone and counts as success, so the caller must
  // set it to null to get a new one.
  if (*stand) return 1;
  if (!settings) return -1;
  auto* created = AllocateRecord<AirportStand>(kStructIdAirportStand, kSource, __LINE__);
  if (!created) return -1;
  // The stand holds one use of its drawing's settings; DropAirportStand gives
  // it back.
  if (FindDrawingSettings(settings->OwnerDatabase) == settings) ++settings->UsedCounter;
  AddToLList(created, &settings->Objects);
  SetHostDataDrawingScaleData(reinterpret_cast<CorvaldCadEntity*>(created), internal, 0, settings, 0.0);
  // The title is made from the ID in the host data, so this follows the call that sets that data
  // up. ID 12 gives "Stand 12".
  const std::u16string number = DecimalText(created->HostData.ID);
  CoreResourceIDTosCharFormat(kSource, __LINE__, &created->HostData.Title, kStandTitleMessage, number.c_str(),
                              nullptr, nullptr);
  created->StopPointMarkerLength = kFirstMarkerLength;
  *stand = created;
  return 1;
}

// Empties a stand but keeps the record itself, so that CloneAirportStand can refill it. The loops
// take the head of each list until none is left, which ends only because each free function
// removes its item from the list. Freeing a centre line also frees its stop points and their
// aircraft.
int32_t DropAirportStandData(AirportStand* stand) {
  if (!stand) return 1;
  DropHostInterfaceData(&stand->HostData);
  Free(&stand->Terminal);
  Free(&stand->GateNumber);
  Free(&stand->CAADesignation);
  Free(&stand->Marking.ApronText);
  while (void* bridge = stand->Bridges.Head) FreeStandBridge(static_cast<AirportStandBoardingBridge*>(bridge));
  while (void* service = stand->Services.Head) FreeStandService(static_cast<AirportStandService*>(service));
  while (void* line = stand->CentreLines.Head) FreeStandCentreLine(static_cast<AirportStandCentreLine*>(line));
  return 1;
}

int32_t DropAirportStand(AirportStand** stand) {
  if (!stand || !*stand) return 1;
  // A record of another kind is refused before anything changes, and the caller keeps its pointer.
  if ((*stand)->Header.StructID != kStructIdAirportStand) return -1;
  AirportStand* dropping = *stand;
  *stand = nullptr;
  // An internal drawing's entity that wraps the stand loses its core object.
  if (DwgExternalEntity* wrapper = dropping->HostData.WrapperEntity) {
    // The wrapper is cleared only if it still refers to this stand; it may have been given another
    // record.
    if (wrapper->EngineRecord == dropping) wrapper->EngineRecord = nullptr;
    dropping->HostData.WrapperEntity = nullptr;
  }
  RemoveFromList(dropping);
  DropAirportStandData(dropping);
  // The settings are given back through a local pointer while the stand's record still exists,
  // since the record is released next.
  DrawingSettings* settings = dropping->HostData.DrawingSettings;
  ReleaseDrawingSettings(&settings);
  ReleaseMemory(dropping, kSource, __LINE__);
  return 1;
}

// Replaces all the contents of destination with copies of source's. On failure it returns a status
// other than 1 and leaves the items copied so far linked in destination, where dropping that stand
// frees them.
int32_t CloneAirportStand(AirportStand* destination, const AirportStand* source, int32_t, int32_t,
                          int32_t renumber) {
  // Cloning a stand onto itself must stop here, as the drop below would empty the source.
  if (!destination || !source || destination == source) return 1;
  AirportStand* d = destination;
  // The copy keeps its own drawing, wrapper and kind of drawing.
  DrawingSettings* settings = d->HostData.DrawingSettings;
  DwgExternalEntity* wrapper = d->HostData.WrapperEntity;
  const uint8_t internal = d->HostData.IsInternal;
  // The old texts and items have to go before the payload overwrites the only pointers to them.
  DropAirportStandData(d);
  CopyPayload(d, source);
  CloneHostInterfaceData(&d->HostData, &source->HostData);
  // The payload and the host data came from the source, so the three saved values are put back
  // after both copies.
  d->HostData.DrawingSettings = settings;
  d->HostData.WrapperEntity = wrapper;
  d->HostData.IsInternal = internal;
  for (sChar** text : {&d->Terminal, &d->GateNumber, &d->CAADesignation, &d->Marking.ApronText}) Own(text);
  // The lists still lead to the source's items. They are reset and not freed, and must be empty
  // before the first AddToLList below.
  d->CentreLines = LinkedList();
  d->Bridges = LinkedList();
  d->Services = LinkedList();
  if (renumber) SetUniqueObjectNumber(reinterpret_cast<CorvaldCadEntity*>(d));

  int32_t status = 1;
  // Bridges are copied before centre lines, because each copied aircraft looks up its docked
  // bridges by number in this stand's own list. The copies keep their UniqueID, so those numbers
  // still match.
  for (const void* item = source->Bridges.Head; item && status == 1; item = HeaderOf(item)->Next) {
    auto* bridge = NewItem<AirportStandBoardingBridge>(kStructIdAirportStandBoardingBridge, d);
    if (!bridge) {
      status = -1;
      break;
    }
    // The bridge is linked before it is filled, so a copy that fails halfway still belongs to the
    // stand and is freed with it.
    AddToLList(bridge, &d->Bridges);
    status = CopyBridge(d, bridge, static_cast<const AirportStandBoardingBridge*>(item));
  }
  for (const void* item = source->Services.Head; item && status == 1; item = HeaderOf(item)->Next) {
    auto* service = NewItem<AirportStandService>(kStructIdAirportStandService, d);
    if (!service) {
      status = -1;
      break;
    }
    AddToLList(service, &d->Services);
    status = CopyStandService(d, service, static_cast<const AirportStandService*>(item));
  }
  // The last list to copy, since it reaches down to the aircraft and their docked poses. It is
  // skipped if an earlier item failed.
  for (const void* item = source->CentreLines.Head; item && status == 1; item = HeaderOf(item)->Next) {
    auto* line = NewItem<AirportStandCentreLine>(kStructIdAirportStandCentreLine, d);
    if (!line) {
      status = -1;
      break;
    }
    AddToLList(line, &d->CentreLines);
    status = CopyStandCentreLine(d, line, static_cast<const AirportStandCentreLine*>(item));
  }
  return status;
}

// ---------------------------------------------------------------------------
// Items

int32_t CreateBoardingBridge(AirportStand* stand, const AirportStandBoardingBridge* templateBridge,
                             const BoardingBridgeDefinition* definition, const sPoint* base) {
  if (!stand || !base) return -1;
  auto* bridge = NewItem<AirportStandBoardingBridge>(kStructIdAirportStandBoardingBridge, stand);
  if (!bridge) return -1;
  // The definition is embedded in the bridge and not allocated by itself, so its record kind is
  // set by hand.
  bridge->Definition.Header.StructID = kStructIdBoardingBridgeDefinition;
  // The number is given before the bridge joins the list. On failure nothing else hangs on the
  // record yet, so releasing its memory is enough.
  if (SetNextUniqueID(bridge, &stand->Bridges) != 1) {
    ReleaseMemory(bridge, kSource, __LINE__);
    return -1;
  }
  AddToLList(bridge, &stand->Bridges);
  bridge->Location = *base;
  // The template gives only the name and the cill values. The number, the location and the
  // definition come from elsewhere.
  if (templateBridge) {
    CopysChars(kSource, __LINE__, &bridge->Name, templateBridge->Name);
    bridge->CillAngle = templateBridge->CillAngle;
    bridge->CillHeight = templateBridge->CillHeight;
  }
  int32_t status = 1;
  // If the clone fails, its status is returned but the bridge stays in the stand.
  if (definition) status = CloneBoardingBridgeDefinition(&bridge->Definition, definition, 0, 0);
  BuildBridgeFromDefinition(stand, bridge, bridge->Poses);
  return status;
}

// The destination must be a fresh record: its pointers are overwritten without being freed. The
// service keeps the source's number.
int32_t CopyStandService(AirportStand*, AirportStandService* destination, const AirportStandService* source) {
  if (!destination || !source) return -1;
  CopyPayload(destination, source);
  OwnItemTexts(destination);
  return 1;
}

// Copies the line, then its stop points, and through them their aircraft. A return of -1 leaves a
// partial copy linked under the line, so freeing the line frees that as well.
int32_t CopyStandCentreLine(AirportStand* stand, AirportStandCentreLine* destination,
                            const AirportStandCentreLine* source) {
  if (!destination || !source) return -1;
  CopyPayload(destination, source);
  OwnItemTexts(destination);
  // Reset after the payload copy; otherwise the new stop points would be added to a list that
  // leads to the source's.
  destination->StopPoints = LinkedList();
  for (const void* item = source->StopPoints.Head; item; item = HeaderOf(item)->Next) {
    auto* stop = NewItem<AirportStandStopPoint>(kStructIdAirportStandStopPoint, destination);
    if (!stop) return -1;
    AddToLList(stop, &destination->StopPoints);
    if (CopyStandStopPoint(stand, stop, static_cast<const AirportStandStopPoint*>(item)) != 1) return -1;
  }
  return 1;
}

int32_t CopyStandStopPoint(AirportStand* stand, AirportStandStopPoint* destination,
                           const AirportStandStopPoint* source) {
  if (!destination || !source) return -1;
  CopyPayload(destination, source);
  OwnItemTexts(destination);
  // As with the stop points of a line, the copied list head still refers to the source's aircraft
  // and must be emptied before use.
  destination->Aircraft = LinkedList();
  for (const void* item = source->Aircraft.Head; item; item = HeaderOf(item)->Next) {
    auto* aircraft = NewItem<AirportStandAircraft>(kStructIdAirportStandAircraft, destination);
    if (!aircraft) return -1;
    AddToLList(aircraft, &destination->Aircraft);
    if (CopyStandAircraft(stand, aircraft, static_cast<const AirportStandAircraft*>(item)) != 1) return -1;
  }
  return 1;
}

// Copies the texts, outlines and attributes, then points the docked poses at the bridges of the
// given stand. Those bridges must already be in its list with their final numbers, or the docking
// is cleared.
int32_t CopyStandAircraft(AirportStand* stand, AirportStandAircraft* destination,
                          const AirportStandAircraft* source) {
  if (!destination || !source) return -1;
  CopyPayload(destination, source);
  for (sChar** text : {&destination->Name, &destination->Notes, &destination->Source}) Own(text);
  destination->Outlines = LinkedList();
  destination->Attributes = LinkedList();
  int32_t status = 1;
  for (const void* item = source->Outlines.Head; item && status == 1; item = HeaderOf(item)->Next) {
    const auto* from = static_cast<const AirportStandAircraftOutline*>(item);
    // A negative count is taken as 0, so the size and the loop below agree on an outline without
    // vertexes.
    const int32_t vertexes = from->NumberOfVertexes > 0 ? from->NumberOfVertexes : 0;
    // An outline carries its vertexes in the same block, after the fixed part, so the size depends
    // on their number and NewItem cannot be used.
    auto* outline = static_cast<AirportStandAircraftOutline*>(AllocateMemory(
        kStructIdAirportStandAircraftOutline, AircraftOutlineBytes(vertexes), kSource, __LINE__));
    if (!outline) {
      status = -1;
      break;
    }
    CopyPayload(outline, from);
    // Assigning the record copies only its fixed part; the vertexes behind it are copied one by
    // one.
    for (int32_t i = 0; i < vertexes; ++i) VertexesOf(outline)[i] = VertexesOf(from)[i];
    outline->Header.Parent = destination;
    AddToLList(outline, &destination->Outlines);
  }
  for (const void* item = source->Attributes.Head; item && status == 1; item = HeaderOf(item)->Next) {
    const auto* from = static_cast<const AirportStandObjectAttrib*>(item);
    auto* attribute = NewItem<AirportStandObjectAttrib>(kStructIdAirportStandObjectAttrib, destination);
    if (!attribute) {
      status = -1;
      break;
    }
    attribute->DrawFlags = from->DrawFlags;
    attribute->UniqueID = from->UniqueID;
    // The attribute's data has its own copy function, matched by DropObjectAttribData when the
    // aircraft is freed.
    CopyObjectAttribData(&attribute->Data, &from->Data);
    AddToLList(attribute, &destination->Attributes);
  }
  // Runs whatever the status is, because the payload copy left the docked poses linked to legs of
  // the source's bridges.
  RevalidateDockedBridges(stand, destination);
  return status;
}

// The bridge leaves its list while its links are still there to read, then its texts and
// definition contents go, and the record last. Docked aircraft still carry its number, and their
// poses its legs, until RevalidateDockedBridges or RelinkStandPoses runs.
int32_t FreeStandBridge(AirportStandBoardingBridge* bridge) {
  if (!bridge) return 1;
  RemoveFromList(bridge);
  FreeItemTexts(bridge);
  ReleaseBoardingBridgeDefinitionContents(&bridge->Definition);
  ReleaseMemory(bridge, kSource, __LINE__);
  return 1;
}

int32_t FreeStandService(AirportStandService* service) {
  if (!service) return 1;
  RemoveFromList(service);
  FreeItemTexts(service);
  ReleaseMemory(service, kSource, __LINE__);
  return 1;
}

int32_t FreeStandAircraft(AirportStandAircraft* aircraft) {
  if (!aircraft) return 1;
  RemoveFromList(aircraft);
  for (sChar** text : {&aircraft->Name, &aircraft->Notes, &aircraft->Source}) Free(text);
  // An outline is a single block with its vertexes, so nothing inside it needs freeing first.
  while (void* outline = aircraft->Outlines.Head) {
    RemoveFromList(outline);
    ReleaseMemory(outline, kSource, __LINE__);
  }
  while (void* item = aircraft->Attributes.Head) {
    // The data is dropped while the attribute still exists, as its contents are reached only
    // through the record.
    DropObjectAttribData(&static_cast<AirportStandObjectAttrib*>(item)->Data);
    RemoveFromList(item);
    ReleaseMemory(item, kSource, __LINE__);
  }
  ReleaseMemory(aircraft, kSource, __LINE__);
  return 1;
}

// The aircraft are freed before the stop point, because the head of their list lies in its record.
int32_t FreeStandStopPoint(AirportStandStopPoint* stop) {
  if (!stop) return 1;
  RemoveFromList(stop);
  FreeItemTexts(stop);
  while (void* aircraft = stop->Aircraft.Head) FreeStandAircraft(static_cast<AirportStandAircraft*>(aircraft));
  ReleaseMemory(stop, kSource, __LINE__);
  return 1;
}

int32_t FreeStandCentreLine(AirportStandCentreLine* line) {
  if (!line) return 1;
  RemoveFromList(line);
  FreeItemTexts(line);
  while (void* stop = line->StopPoints.Head) FreeStandStopPoint(static_cast<AirportStandStopPoint*>(stop));
  ReleaseMemory(line, kSource, __LINE__);
  return 1;
}

// ---------------------------------------------------------------------------
// Numbers

void* FindStandItemByUniqueID(const LinkedList* list, int32_t id) {
  // Number 0 stands for no item: RevalidateDockedBridges writes it for an aircraft without a
  // bridge, so it must never match one.
  if (!list || id == 0) return nullptr;
  for (void* item = list->Head; item; item = HeaderOf(item)->Next)
    if (UniqueIDOf(item) == id) return item;
  return nullptr;
}

// Gives the item one more than the highest number in the list: 1, 2 and 5 lead to 6, and an empty
// list to 1. The item itself is passed over, so it may already be in the list. The result is -1,
// with the number unchanged, for a null argument or when all numbers are taken.
int32_t SetNextUniqueID(void* item, const LinkedList* list) {
  if (!item || !list) return -1;
  int32_t largest = 0;
  for (const void* other = list->Head; other; other = HeaderOf(other)->Next)
    if (other != item) largest = std::max<int32_t>(largest, UniqueIDOf(other));
  auto* head = static_cast<AirportStandItemHead*>(item);
  if (largest < kLargestItemID) {
    head->UniqueID = static_cast<int16_t>(largest + 1);
    return 1;
  }
  // The numbers run out at the top of the int16 range: the lowest one free.
  std::bitset<kLargestItemID + 1> taken;
  // Numbers of 0 or less are left out; a negative one would turn into a huge index. With 1, 2, 4
  // and 32767 in use, the search below returns 3.
  for (const void* other = list->Head; other; other = HeaderOf(other)->Next)
    if (other != item && UniqueIDOf(other) > 0) taken.set(static_cast<size_t>(UniqueIDOf(other)));
  for (int32_t id = 1; id <= kLargestItemID; ++id) {
    if (!taken.test(static_cast<size_t>(id))) {
      head->UniqueID = static_cast<int16_t>(id);
      return 1;
    }
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Pose slots

int32_t RevalidateDockedBridges(AirportStand* stand, AirportStandAircraft* aircraft) {
  if (!aircraft) return 1;
  for (DockedBridge& docked : aircraft->DockedBridges) {
    auto* bridge = stand ? static_cast<AirportStandBoardingBridge*>(
                               FindStandItemByUniqueID(&stand->Bridges, docked.BridgeUniqueID))
                         : nullptr;
    if (!bridge) {
      // No pointer may lead into a bridge that the stand does not hold.
      docked.BridgeUniqueID = 0;
      // The number is cleared along with the links, so a bridge that later gets the same number is
      // not taken for the one docked before.
      ClearPoseLinks(docked.Poses);
      continue;
    }
    BuildBoardingBridgePoseChain(stand, bridge, docked.Poses);
  }
  return 1;
}

// Rebuilds all pose links in the stand: each bridge's own slots first, then the slots of aircraft
// under each centre line and stop point. The slots hold plain pointers to legs, so they are stale
// once those legs have been replaced or moved.
int32_t RelinkStandPoses(AirportStand* stand) {
  if (!stand) return 1;
  for (void* item = stand->Bridges.Head; item; item = HeaderOf(item)->Next) {
    auto* bridge = static_cast<AirportStandBoardingBridge*>(item);
    BuildBoardingBridgePoseChain(stand, bridge, bridge->Poses);
  }
  for (void* line = stand->CentreLines.Head; line; line = HeaderOf(line)->Next)
    for (void* stop = static_cast<AirportStandCentreLine*>(line)->StopPoints.Head; stop; stop = HeaderOf(stop)->Next)
      for (void* aircraft = static_cast<AirportStandStopPoint*>(stop)->Aircraft.Head; aircraft;
           aircraft = HeaderOf(aircraft)->Next)
        RevalidateDockedBridges(stand, static_cast<AirportStandAircraft*>(aircraft));
  return 1;
}
