// Copying and freeing junctions and their arms.
#include "jtn/JTN_Junction.h"

#include <algorithm>
#include <cstring>

#include "DrawingSettings.h"
#include "JunctionAccessors.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_JunctionRecords.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_DRAW.h"
#include "jtn/JTN_Linage.h"

namespace {

// Copies and frees whole junctions by one pattern: a payload copy first takes over every field,
// then each pointer that still names the source's memory is forgotten or replaced by an instance
// of its own. CloneJunction empties its destination through DropJunctionData before it fills it,
// so copying and freeing must cover the same set of parts. CloneCommonParts and ReleaseCommonParts
// do the work that roundabouts and intersections share, and go down to CloneJunctionArm and
// DropJunctionArm for each arm. The arm table refers to arms that the list owns, so it is cleared
// when they go and bound again once the new ones are linked.
constexpr char kSource[] = "..\\jtn\\JTN_Junction";

// Clears the pointer after the release, so a second call on the same text does nothing.
void ReleaseText(sChar** text) {
  if (!*text) return;
  ReleaseMemory(*text, kSource, __LINE__);
  *text = nullptr;
}

// Gives a copied text reference a string of its own.
void OwnText(sChar** text) {
  // The field is emptied before the copy is made into it, so the source's string cannot be
  // released or overwritten as the old value of the target.
  const sChar* shared = *text;
  *text = nullptr;
  if (shared) CopysChars(kSource, __LINE__, text, shared);
}

// Right after a payload copy the copy still names the source's lists,
// texts and vertex lists. This forgets every one of them (freeing nothing),
// so that each can be filled from the source and nothing of the source is
// ever freed through the copy. The host data is the host-data copy's.
void ForgetSharedReferences(Junction* copy) {
  copy->Arms = LinkedList();
  // Only the pointers go. Each entry's Index stays, because RelinkJunctionArmTable later finds the
  // new arms by it.
  for (JunctionArmTableEntry& entry : copy->ArmTable) entry.Arm = nullptr;
  for (cHeadUpDisplayCell& cell : copy->HUD.Display.Cells) cell.Text = nullptr;
  for (CorvaldDimension& dimension : copy->DragDimensions) dimension.Polyline.Zap();
  copy->Warnings = LinkedList();
  copy->VehicleConflictPathList = LinkedList();
  copy->VehicleConflictTangentList = LinkedList();
  copy->Signage.Locations = LinkedList();
  copy->Linage.Lines = LinkedList();
  copy->DesignVehicles = LinkedList();
  for (sPLine& line : copy->DiagnosticLines) line.Zap();
  if (JunctionRoundabout* roundabout = AsRoundabout(copy)) roundabout->UnfiledWarnings = LinkedList();
}

// Frees each record and leaves the list empty. A record with another StructID is released without
// looking for a Name, since its layout is not that of a design vehicle.
void DropDesignVehicles(LinkedList* list) {
  for (void* item = list->Head; item;) {
    // The next record is read before this one is released; afterwards its header is gone.
    void* next = HeaderOf(item)->Next;
    auto* vehicle = static_cast<JunctionDesignVehicle*>(item);
    if (vehicle->Header.StructID == kStructIdJunctionDesignVehicle) ReleaseText(&vehicle->Name);
    ReleaseMemory(item, kSource, __LINE__);
    item = next;
  }
  *list = LinkedList();
}

// Frees what the common part of a junction owns beside its host data, its
// warnings, signs and markings: the arms (the table's pointers are cleared
// with them), the head-up display texts, the diagnostic and conflict lines,
// the design vehicles and the drag dimensions.
void ReleaseCommonParts(Junction* junction) {
  for (void* item = junction->Arms.Head; item;) {
    // DropJunctionArm unlinks and frees the arm, so the next item has to be taken first.
    void* next = HeaderOf(item)->Next;
    auto* arm = static_cast<JunctionArm*>(item);
    if (arm->Header.StructID == kStructIdJunctionArm)
      DropJunctionArm(&arm);
    else
      ReleaseMemory(item, kSource, __LINE__);
    item = next;
  }
  junction->Arms = LinkedList();
  // Clears the pointers but keeps each Index, unlike ClearArmTable. CloneCommonParts relies on
  // this when it binds the table at its end.
  for (JunctionArmTableEntry& entry : junction->ArmTable) entry.Arm = nullptr;
  ClearJunctionHUD(&junction->HUD.Display);
  for (sPLine& line : junction->DiagnosticLines) DropsPLineVertexList(&line);
  junction->DiagnosticLineCount = 0;
  DropJunctionPolylineList(&junction->VehicleConflictPathList);
  DropJunctionPolylineList(&junction->VehicleConflictTangentList);
  DropDesignVehicles(&junction->DesignVehicles);
  for (int32_t n = 0; n < kJunctionDragDimensions; ++n) ClearGripDimensions(junction, n);
}

// Fills the destination's common parts (freed first) with copies of the
// source's, as CloneRoundaboutData describes.
void CloneCommonParts(Junction* destination, const Junction* source) {
  // Within CloneJunction the shared references have been forgotten by now, so this finds nothing
  // of the source to free. When CloneRoundaboutData is called on its own, it frees what the
  // destination really owns.
  ReleaseCommonParts(destination);
  for (const void* item = source->Arms.Head; item; item = HeaderOf(item)->Next) {
    const auto* from = static_cast<const JunctionArm*>(item);
    if (from->Header.StructID != kStructIdJunctionArm) continue;
    auto* arm = AllocateRecord<JunctionArm>(kStructIdJunctionArm, kSource, __LINE__);
    if (!arm) continue;
    arm->Header.Parent = destination;
    AddToLList(arm, &destination->Arms);
    CloneJunctionArm(arm, from);
    // The arm's payload copy brought the source's junction with it, and CloneJunctionArm built
    // LevelPoints from that. Both are therefore set again here, after the clone; setting them
    // earlier would be undone.
    arm->Junction = destination;
    arm->Self = arm;
    arm->LevelPoints = {destination, arm};
  }
  for (int32_t i = 0; i < kJunctionDiagnosticLines; ++i)
    CopyListStructsPline(&destination->DiagnosticLines[i], &source->DiagnosticLines[i], kSource, __LINE__, false);
  // ReleaseCommonParts set the count to 0, so it has to be restored even after a full payload
  // copy.
  destination->DiagnosticLineCount = source->DiagnosticLineCount;
  CloneJunctionPolylineList(&destination->VehicleConflictPathList, &source->VehicleConflictPathList);
  CloneJunctionPolylineList(&destination->VehicleConflictTangentList, &source->VehicleConflictTangentList);
  // The surface values are copied one by one because CloneRoundaboutData may be called without a
  // payload copy of the junction before it.
  destination->Surface.LevelFlags = source->Surface.LevelFlags;
  destination->Surface.ElevationAtCenter = source->Surface.ElevationAtCenter;
  destination->Surface.CrossSlopeDirection = source->Surface.CrossSlopeDirection;
  destination->Surface.CrossSlope = source->Surface.CrossSlope;
  destination->Surface.ApronCrossSlope = source->Surface.ApronCrossSlope;
  destination->Surface.ApronToCrownCrossSlope = source->Surface.ApronToCrownCrossSlope;
  destination->Surface.InterCrownCrossSlope = source->Surface.InterCrownCrossSlope;
  destination->Surface.CrownToICDCrossSlope = source->Surface.CrownToICDCrossSlope;
  for (const void* item = source->DesignVehicles.Head; item; item = HeaderOf(item)->Next) {
    const auto* from = static_cast<const JunctionDesignVehicle*>(item);
    if (from->Header.StructID != kStructIdJunctionDesignVehicle) continue;
    auto* vehicle = AllocateRecord<JunctionDesignVehicle>(kStructIdJunctionDesignVehicle, kSource, __LINE__);
    if (!vehicle) continue;
    CopyListStruct(vehicle, from);
    // Until this call the new vehicle's Name is the source's own string. It gets its own before
    // the vehicle joins the list, from where DropDesignVehicles would release it.
    OwnText(&vehicle->Name);
    AddToLList(vehicle, &destination->DesignVehicles);
  }
  CopyHeadUpDisplay(&destination->HUD.Display, &source->HUD.Display);
  CloneDimensionArray(destination->DragDimensions, source->DragDimensions, kJunctionDragDimensions);
  // Has to follow the arm loop, as it searches the destination's list. If one of five arms could
  // not be allocated, only the first four entries are bound and the fifth keeps the null set by
  // the release.
  RelinkJunctionArmTable(destination);
}

// Zeroes the whole entries, Index included, so a later relink binds nothing until the indices are
// filled again.
void ClearArmTable(Junction* junction) {
  std::memset(static_cast<void*>(junction->ArmTable), 0, sizeof junction->ArmTable);
}

}  // namespace

// ---------------------------------------------------------------------------
// Junctions

int32_t CloneJunction(CorvaldCadEntity* destination, const CorvaldCadEntity* source, int32_t copyMode,
                      int32_t shareMode, int32_t renumber) {
  Junction* d = AsJunction(destination);
  const Junction* s = AsJunction(source);
  if (!d || !s || d == s || d->Header.StructID != s->Header.StructID || d->Type != s->Type) return -1;
  // Must come before the payload copy, which would overwrite the only pointers to what the
  // destination owns.
  DropJunctionData(d);

  // The copy keeps its own drawing, wrapper and kind of drawing.
  DrawingSettings* settings = d->HostData.DrawingSettings;
  DwgExternalEntity* wrapper = d->HostData.WrapperEntity;
  const uint8_t internal = d->HostData.IsInternal;
  // From here until ForgetSharedReferences returns, both junctions name the same lists and texts,
  // so nothing may be freed through the copy in between.
  CopyListStruct(d, s);
  ForgetSharedReferences(d);
  CloneHostInterfaceData(&d->HostData, &s->HostData);
  d->HostData.DrawingSettings = settings;
  d->HostData.WrapperEntity = wrapper;
  d->HostData.IsInternal = internal;
  if (renumber) SetUniqueObjectNumber(d);
  CloneWarningSymbolList(&d->Warnings, &s->Warnings);

  // Stays -1 for a kind that is neither roundabout nor intersection, although the common parts,
  // signs and markings are copied for it too.
  int32_t result = -1;
  if (d->Type == kJunctionKindRoundabout && AsRoundabout(d)) {
    CloneWarningSymbolList(&AsRoundabout(d)->UnfiledWarnings, &AsRoundabout(s)->UnfiledWarnings);
    result = CloneRoundaboutData(d, s, copyMode, shareMode);
  } else {
    // An intersection's common part owns its arms and lists as a
    // roundabout's does.
    CloneCommonParts(d, s);
    if (d->Type == kJunctionKindIntersection) result = 1;
  }
  CloneJunctionSignage(d, s, kSource, __LINE__);
  CloneJunctionLinage(d, s, kSource, __LINE__);
  return result;
}

int32_t DropJunction(CorvaldCadEntity** reference) {
  if (!reference || !*reference) return -1;
  Junction* junction = AsJunction(*reference);
  if (!junction) return -1;
  *reference = nullptr;
  if (auto* wrapper = junction->HostData.WrapperEntity) {
    // The wrapper is detached only if it still names this junction; one that already refers to
    // another record keeps that reference.
    if (wrapper->EngineRecord == junction) wrapper->EngineRecord = nullptr;
    junction->HostData.WrapperEntity = nullptr;
  }
  RemoveFromList(junction);
  DropJunctionData(junction);
  // Read after DropJunctionData, which therefore has to leave this pointer in place. CloneJunction
  // depends on the same when it saves the destination's settings.
  DrawingSettings* settings = junction->HostData.DrawingSettings;
  ReleaseDrawingSettings(&settings);
  ReleaseMemory(junction, kSource, __LINE__);
  return 1;
}

int32_t DropJunctionData(CorvaldCadEntity* record) {
  Junction* junction = AsJunction(record);
  if (!junction) return -1;
  DropHostInterfaceData(&junction->HostData);
  DropWarningSymbolList(&junction->Warnings);
  DropJunctionSignage(junction);
  // Marking lines can point at arms, so they are dropped while the arms still exist.
  DropJunctionLinage(junction);
  if (JunctionRoundabout* roundabout = AsRoundabout(junction)) {
    DropWarningSymbolList(&roundabout->UnfiledWarnings);
    // ClearRoundaboutData frees the common parts itself, hence the early return. A record of any
    // other Type goes on to the lines below.
    if (junction->Type == kJunctionKindRoundabout) return ClearRoundaboutData(junction);
  }
  ReleaseCommonParts(junction);
  ClearArmTable(junction);
  // The -1 for another kind tells only that the kind is unexpected; its parts have been freed all
  // the same.
  return junction->Type == kJunctionKindIntersection ? 1 : -1;
}

// Neither mode changes the result. Both the record and its Type must say roundabout, on both
// sides, before anything is freed.
int32_t CloneRoundaboutData(Junction* destination, const Junction* source, int32_t, int32_t) {
  if (!AsRoundabout(destination) || !AsRoundabout(source) || destination == source) return -1;
  if (destination->Type != kJunctionKindRoundabout || source->Type != kJunctionKindRoundabout) return -1;
  CloneCommonParts(destination, source);
  return 1;
}

int32_t ClearRoundaboutData(Junction* junction) {
  if (!AsRoundabout(junction) || junction->Type != kJunctionKindRoundabout) return -1;
  ReleaseCommonParts(junction);
  ClearArmTable(junction);
  junction->FastestPathSettings = JunctionFastestPathSettings{};
  // Safe to zero only after ReleaseCommonParts has cleared the grip dimensions, since the memory
  // they hold could not be reached afterwards.
  std::memset(static_cast<void*>(junction->DragDimensions), 0, sizeof junction->DragDimensions);
  junction->HostData.ID = -99;
  return 1;
}

// ---------------------------------------------------------------------------
// Arms

int32_t CloneJunctionArm(JunctionArm* destination, const JunctionArm* source) {
  if (!destination || !source || destination == source) return 1;
  if (destination->Header.StructID != kStructIdJunctionArm || source->Header.StructID != kStructIdJunctionArm)
    return -1;
  // After this the destination's lines and texts are the source's. The steps below replace each of
  // them, so an owning field added to the arm needs its own step here and in DropJunctionArm.
  CopyListStruct(destination, source);
  ForEachArmPolyline(
      [](sPLine& to, const sPLine& from) { CopyListStructsPline(&to, &from, kSource, __LINE__, false); },
      *destination, *source);
  for (sChar** text : {&destination->Name, &destination->Description, &destination->Notes, &destination->GUID})
    OwnText(text);
  CopyHeadUpDisplay(&destination->HeadUpDisplay, &source->HeadUpDisplay);
  destination->Self = destination;
  // Uses the Junction that came with the payload, so a caller that sets another one must set
  // LevelPoints again, as CloneCommonParts does.
  destination->LevelPoints = {destination->Junction, destination};
  // The crown-line vertices named the source's lines.
  destination->SurfaceConstruction.CrownEtwVertex[0] = destination->SurfaceConstruction.CrownEtwVertex[1] = nullptr;
  return 1;
}

int32_t DropJunctionArm(JunctionArm** reference) {
  if (!reference || !*reference) return 1;
  JunctionArm* arm = *reference;
  arm->Flags |= kArmBeingFreed;
  // The arm's marking lines go with it, so that none keeps pointing at it.
  DropArmLinage(arm->Junction, arm);
  DropArmCalculatedLines(&arm->Entry.CalculatedLines);
  DropArmCalculatedLines(&arm->Exit.CalculatedLines);
  DropJunctionArmSurfaceConstruction(&arm->SurfaceConstruction);
  ForEachArmPolyline([](sPLine& line) { DropsPLineVertexList(&line); }, *arm);
  ClearJunctionHUD(&arm->HeadUpDisplay);
  FreeArmFastestPaths(arm);
  for (sChar** text : {&arm->Name, &arm->Description, &arm->Notes, &arm->GUID}) ReleaseText(text);
  // Unlinked before its memory goes, so that the list never leads to a freed record.
  RemoveFromList(arm);
  ReleaseMemory(arm, kSource, __LINE__);
  *reference = nullptr;
  return 1;
}

int32_t CloneArmCalculatedLines(JunctionArmCalculatedLines* destination, const JunctionArmCalculatedLines* source) {
  if (!destination || !source || destination == source) return 1;
  // The same visitor chooses the lines here and in DropArmCalculatedLines, so a line added to it
  // is both copied and freed.
  ForEachCalculatedLine(
      [](sPLine& to, const sPLine& from) { CopyListStructsPline(&to, &from, kSource, __LINE__, false); },
      *destination, *source);
  return 1;
}

int32_t DropArmCalculatedLines(JunctionArmCalculatedLines* lines) {
  if (!lines) return 1;
  ForEachCalculatedLine([](sPLine& line) { DropsPLineVertexList(&line); }, *lines);
  return 1;
}

JunctionArm* NextJunctionArm(const Junction* junction, JunctionArm* arm) {
  if (!junction || !arm) return arm;
  for (int32_t i = 0; i < kJunctionMaxArms; ++i) {
    if (junction->ArmTable[i].Arm != arm) continue;
    // With arms in entries 0 to 3, the arm in entry 3 finds entry 4 empty and the answer wraps to
    // entry 0. The bound check does the same for the last entry of a full table.
    if (i + 1 < kJunctionMaxArms && junction->ArmTable[i + 1].Arm) return junction->ArmTable[i + 1].Arm;
    break;
  }
  return junction->ArmTable[0].Arm;
}

int32_t RelinkJunctionArmTable(Junction* junction) {
  if (!junction) return 1;
  // The cap keeps the loop inside the table when the list holds more arms than it has entries.
  const int32_t n = std::min(CountLListElements(&junction->Arms), kJunctionMaxArms);
  for (int32_t i = 0; i < n; ++i) {
    JunctionArmTableEntry& entry = junction->ArmTable[i];
    // Cleared before the search, so an Index that no arm carries leaves null and not an old
    // pointer.
    entry.Arm = nullptr;
    if (entry.Index <= 0) continue;
    for (void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
      auto* arm = static_cast<JunctionArm*>(item);
      if (arm->ArmIndex != entry.Index) continue;
      entry.Arm = arm;
      break;
    }
  }
  return 1;
}
