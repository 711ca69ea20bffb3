// A junction's sign locations and signs: the records and their standards,
// placement of a location from the calculated junction geometry, generation
// from the junction's standard with the callout layout, and the folders in
// which sign blocks and the sibling sign-design program are found.
#include "jtn/JTN_Signage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <string>
#include <vector>

#include "CADAlignmentControl.h"
#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "Grips.h"
#include "JunctionAccessors.h"
#include "Slots.h"
#include "Units.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Utilities.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Circles.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_PolylineWalk.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_Accessors.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_CallRecord.h"
#include "jtn/JTN_DRAW.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "jtn/JTN_Standards.h"
#include "jtn/JTN_Utility.h"
#include "jtn/JTN_Validate.h"
#include "lib_geom.h"
#include "platform/registry.h"
#include "platform/services.h"

namespace {

// Keeps the sign locations of a junction and the signs they carry, from the rules of the
// junction's design standard to the host's objects. CalculateSignage finds or makes a location per
// arm and standard entry, has CalculateSignLocationPosition place it and then finds or makes its
// signs. Drawing, hand-over, grips and checks read the stored Location, Alignment and Rotation, so
// they depend on that placement. Edits run the other way: the move methods turn a picked point
// back into the offsets of SignageConfig, and the location is then placed again. Records live in
// linked lists that own them, while their pointers to junction, arm and standard are only
// borrowed.
constexpr char kSource[] = "..\\jtn\\JTN_Signage";

// Flags of a location and a sign.
constexpr uint32_t kSignShown = 0x1;
// Set by MakeLocation and MakeSign on the records they create, together with the shown bit.
constexpr uint32_t kSignNew = 0x2;
// The same bit serves in the standard's sign Flags and in the sign's own: MakeSign copies it
// across, while CheckJunctionSignage tests it in the standard.
constexpr uint32_t kSignMandatory = 0x8;
constexpr uint32_t kLocationPlacingFailed = 0x10;
// Set from bit 0x08 of the standard's location by MakeLocation. Without it no callout is laid out,
// drawn or handed over.
constexpr uint32_t kLocationHasCallout = 0x200;
// LayOutSignCallouts sets it at its end, and DrawSign lays the callouts out on demand while it is
// clear.
constexpr uint32_t kLocationCalloutLaidOut = 0x2;  // LayoutFlags
// A mark on a standard's record, not on a junction's; TidyUpSignageStandard takes the marked
// records out.
constexpr int32_t kStandardMarkedForRemoval = 0x100000;

// Arm flags the placement reads.
constexpr int32_t kArmSplitterIslandPresent = 0x4;
constexpr int32_t kArmCrossingPresent = 0x8;
constexpr int32_t kArmLaneMarkingReference = 0x2;  // Flags2
constexpr int32_t kIslandSingleNose = 0x10000;
constexpr int32_t kArmNavigationMask = 0x403;

// Crown-line settings of the junction's surface word.
constexpr int32_t kCrownLinesEnabled = 0x1;
constexpr int32_t kCrownIslandToIsland = 0x8;
constexpr int32_t kCrownDiroraduv = 0x100;

constexpr int16_t kTestSignBeyondBlendPoint = 158;

// Host objects of signage are keyed by identifier + 4000 in a window that
// ends at 4999.
constexpr int32_t kLargestSignIdentifier = 999;

constexpr int32_t kExtendedNameChars = 250;
constexpr int32_t kFolderChars = 260;
// Counted in bytes: 510 bytes are 255 two-byte characters, the last of which ReadValue keeps for
// the terminator.
constexpr int32_t kRegistryValueBytes = 510;
// The most signs laid out in one callout sector; further ones keep the callout rectangle they had.
constexpr int32_t kCalloutSectorSigns = 50;

// The pointer is set to null after the release, so a second call on the same field does nothing.
void ReleaseText(sChar** text) {
  if (!*text) return;
  ReleaseMemory(*text, kSource, __LINE__);
  *text = nullptr;
}

// A record whose texts were copied with its payload gets its own copies.
void OwnText(sChar** text) {
  // After a payload copy the field still points at the source's text. It is cleared before
  // copying, so that a copy that fails cannot leave two records owning one text, which would then
  // be released twice.
  const sChar* shared = *text;
  *text = nullptr;
  if (shared) CopysChars(kSource, __LINE__, text, shared);
}

// Like OwnText, but tells the caller whether the copy worked. A record without a text counts as a
// success.
bool OwnTextChecked(sChar** text) {
  const sChar* shared = *text;
  *text = nullptr;
  return !shared || (CopysChars(kSource, __LINE__, text, shared) == 1 && *text);
}

// Fresh records are used without being cleared here: MakeLocation, for example, ORs bits into
// Flags and releases the old Name. The callers therefore rely on AllocateMemory giving zeroed
// memory with the StructID set. A null file means that this file and line are noted as the place
// of allocation.
template <typename T>
T* Allocate(int32_t structId, const char* file, int32_t line) {
  return static_cast<T*>(AllocateMemory(structId, static_cast<int32_t>(sizeof(T)), file ? file : kSource,
                                        file ? line : __LINE__));
}

// The texts are released only when the StructID says that the record is a sign; of another record
// just the memory goes, since its fields would be read wrongly.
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
    // The link is read before the record is freed, because it lies inside the record.
    void* next = HeaderOf(item)->Next;
    DropSign(static_cast<Signage*>(item));
    item = next;
  }
  *signs = LinkedList();
}

// Each location takes its own signs with it through DropSignageLocation. Items are not unlinked
// one by one; the list header is simply emptied afterwards.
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

// Answers 1 with the new sign, or -1 with the output untouched. A copy owns its texts but keeps
// the source's pointers to junction, arm, standard and location, so the caller has to bind it
// again, as CloneSignageLocation and CloneJunctionSignage do.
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

// Gives the destination its own copies of the source's signs. When one copy fails, the copies made
// so far are dropped and the destination is left without signs.
int32_t CloneSignageLocation(JunctionSignageLocation* destination, const JunctionSignageLocation* source,
                             const char* file, int32_t line) {
  if (!destination || !source) return -1;
  // Overwritten without freeing: after the payload copy in NewSignageLocation this header still
  // names the source's signs, which belong to the source. A destination with signs of its own must
  // have dropped them before.
  destination->Signs = LinkedList();
  for (const void* item = source->Signs.Head; item; item = HeaderOf(item)->Next) {
    Signage* copy = nullptr;
    if (NewSignage(&copy, kStructIdSignage, static_cast<const Signage*>(item), file, line) != 1) {
      DropSignList(&destination->Signs);
      return -1;
    }
    // The copied sign still points at the source's location; GetSignPlatePosition reads the post
    // through this pointer.
    copy->SignLocation = destination;
    AddToLList(copy, &destination->Signs);
  }
  return 1;
}

// With a source it copies the payload, the two texts and the signs, and answers 1 only when the
// signs came across completely. The new location is in no list yet and belongs to the caller;
// Junction and Arm still point to the source's owners.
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
      // The list is emptied before the drop, so that DropSignageLocation cannot walk into signs
      // the copy does not own.
      made->Signs = LinkedList();
      DropSignageLocation(made);
      return -1;
    }
  }
  *location = made;
  return 1;
}

// Frees the location with its texts and signs. It does not unlink: a location that stands in a
// list must go through RemoveFromList first, as DropArmLocations does, unless the whole list is
// being dropped.
int32_t DropSignageLocation(JunctionSignageLocation* location) {
  if (!location || location->Header.StructID != kStructIdJunctionSignageLocation) return -1;
  ReleaseText(&location->Name);
  ReleaseText(&location->Reference);
  DropSignList(&location->Signs);
  ReleaseMemory(location, kSource, __LINE__);
  return 1;
}

// Nothing is left to do here, since NewSignage already copies the payload and the texts.
int32_t CloneSignage(Signage*, const Signage*) { return 1; }

int32_t DropSignage(Signage* sign) {
  if (!sign || sign->Header.StructID != kStructIdSignage) return -1;
  DropSign(sign);
  return 1;
}

// Replaces the destination's locations by copies of the source's and binds them to the
// destination. The two must differ, because the destination's list is dropped before the source's
// is read. On a failed copy the destination ends with no locations, not with some of them.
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
    // The arm is looked up by index in the destination, so its arms must have been copied before
    // its signage.
    copy->Arm = FindArmById(destination, copy->SubEntityID);
    for (void* sign = copy->Signs.Head; sign; sign = HeaderOf(sign)->Next) {
      auto* s = static_cast<Signage*>(sign);
      s->Junction = destination;
      s->EntityID = destination->HostData.ID;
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

// The size is given in bytes, not characters. An unknown type gets the same message as type 0.
// When the message cannot be read the text is empty, yet the answer is still 1.
int32_t GetSignageTypeText(const Signage* sign, char16_t* buffer, int32_t bytes) {
  // Two bytes a character: the room must hold at least the terminator.
  if (!sign || !buffer || bytes < 2) return -1;
  struct Row {
    int32_t type;
    int32_t message;
  };
  static constexpr Row kRows[] = {{0, 10481}, {1, 10210}, {2, 10211}, {-1, 10191}};
  int32_t message = 10481;
  for (const Row& row : kRows)
    if (row.type == sign->Type) message = row.message;
  if (GetQZCoreString(message, buffer, bytes, nullptr, nullptr, nullptr, nullptr) != 1) buffer[0] = u'\0';
  return 1;
}

// ---------------------------------------------------------------------------
// The sign-location standards of a junction standard

namespace {

void FreeSignStandard(DesignStandard_Signage* sign) {
  for (sChar** text : {&sign->Name, &sign->BlockName, &sign->Description, &sign->BlockFolder}) ReleaseText(text);
  ReleaseMemory(sign, kSource, __LINE__);
}

// Reads each link before freeing the record that holds it, and leaves an empty list.
void FreeSignStandardList(LinkedList* signs) {
  for (void* item = signs->Head; item;) {
    void* next = HeaderOf(item)->Next;
    auto* sign = static_cast<DesignStandard_Signage*>(item);
    if (sign->Header.StructID == kStructIdDesignStandardSignage)
      FreeSignStandard(sign);
    else
      ReleaseMemory(item, kSource, __LINE__);
    item = next;
  }
  *signs = LinkedList();
}

void FreeLocationStandard(DesignStandard_SignageLocation* location) {
  FreeSignStandardList(&location->Signs);
  ReleaseText(&location->Name);
  ReleaseMemory(location, kSource, __LINE__);
}

void FreeLocationStandardList(LinkedList* locations) {
  for (void* item = locations->Head; item;) {
    void* next = HeaderOf(item)->Next;
    auto* location = static_cast<DesignStandard_SignageLocation*>(item);
    if (location->Header.StructID == kStructIdDesignStandardSignageLocation)
      FreeLocationStandard(location);
    else
      ReleaseMemory(item, kSource, __LINE__);
    item = next;
  }
  *locations = LinkedList();
}

}  // namespace

// Stricter than NewSignage: a text that cannot be copied makes the whole copy fail, and what was
// made of it is freed. The output is written only on success.
int32_t NewSignageStandard(DesignStandard_Signage** record, int32_t structId, const DesignStandard_Signage* source,
                           const char* file, int32_t line) {
  if (!record || structId != kStructIdDesignStandardSignage) return -1;
  if (source && source->Header.StructID != kStructIdDesignStandardSignage) return -1;
  auto* made = Allocate<DesignStandard_Signage>(structId, file, line);
  if (!made) return -1;
  if (source) {
    CopyListStruct(made, source);
    bool ok = true;
    for (sChar** text : {&made->Name, &made->BlockName, &made->Description, &made->BlockFolder})
      if (!OwnTextChecked(text)) ok = false;
    if (!ok) {
      FreeSignStandard(made);
      return -1;
    }
  }
  *record = made;
  return 1;
}

int32_t NewSignageLocationStandard(DesignStandard_SignageLocation** record, int32_t structId,
                                   const DesignStandard_SignageLocation* source, const char* file, int32_t line) {
  if (!record || structId != kStructIdDesignStandardSignageLocation) return -1;
  if (source && source->Header.StructID != kStructIdDesignStandardSignageLocation) return -1;
  auto* made = Allocate<DesignStandard_SignageLocation>(structId, file, line);
  if (!made) return -1;
  if (source) {
    CopyListStruct(made, source);
    // The copied header names the source's signs. It is emptied first because
    // CloneSignageStandardList appends to what it finds, and because a failure frees whatever the
    // list holds.
    made->Signs = LinkedList();
    // A copy that lost some of its signs would pass for a complete one: it
    // is not handed out.
    if (!OwnTextChecked(&made->Name) || CloneSignageStandardList(&made->Signs, &source->Signs) != 1) {
      FreeLocationStandard(made);
      return -1;
    }
  }
  *record = made;
  return 1;
}

// Appends copies to what the destination already holds. A failure empties the whole destination,
// including records that were there before the call.
int32_t CloneSignageStandardList(LinkedList* destination, const LinkedList* source) {
  if (!destination || !source || destination == source) return -1;
  for (const void* item = source->Head; item; item = HeaderOf(item)->Next) {
    DesignStandard_Signage* copy = nullptr;
    if (NewSignageStandard(&copy, kStructIdDesignStandardSignage, static_cast<const DesignStandard_Signage*>(item),
                           kSource, __LINE__) != 1) {
      FreeSignStandardList(destination);
      return -1;
    }
    AddToLList(copy, destination);
  }
  return 1;
}

int32_t CloneSignageLocationStandardList(LinkedList* destination, const LinkedList* source) {
  if (!destination || !source || destination == source) return -1;
  for (const void* item = source->Head; item; item = HeaderOf(item)->Next) {
    DesignStandard_SignageLocation* copy = nullptr;
    if (NewSignageLocationStandard(&copy, kStructIdDesignStandardSignageLocation,
                                   static_cast<const DesignStandard_SignageLocation*>(item), kSource,
                                   __LINE__) != 1) {
      // As with the signs, a failed copy leaves the destination empty rather than partly filled.
      FreeLocationStandardList(destination);
      return -1;
    }
    AddToLList(copy, destination);
  }
  return 1;
}

// Does nothing for null or for a record of another kind. It does not unlink the record either;
// TidyUpSignageStandard does that itself before the call.
void DropSignageStandard(DesignStandard_Signage* record) {
  if (record && record->Header.StructID == kStructIdDesignStandardSignage) FreeSignStandard(record);
}

void DropSignageStandardList(LinkedList* list) {
  if (list) FreeSignStandardList(list);
}

void DropSignageLocationStandard(DesignStandard_SignageLocation* record) {
  if (record && record->Header.StructID == kStructIdDesignStandardSignageLocation) FreeLocationStandard(record);
}

void DropSignageLocationStandardList(LinkedList* list) {
  if (list) FreeLocationStandardList(list);
}

// Copies the flags and appends the locations, so the destination's list should be empty when it is
// meant to become an equal copy.
int32_t CloneSignageStandard(DesignStandard_JunctionSignage* destination,
                             const DesignStandard_JunctionSignage* source) {
  if (!destination || !source || destination == source) return -1;
  destination->Flags = source->Flags;
  return CloneSignageLocationStandardList(&destination->Locations, &source->Locations);
}

// Takes out the records marked for removal. A marked location takes its signs along whether they
// are marked or not; in an unmarked location only the marked signs go. Signs in a junction that
// point at a removed standard are not touched here.
int32_t TidyUpSignageStandard(DesignStandard_JunctionSignage* standard) {
  if (!standard) return -1;
  for (void* item = standard->Locations.Head; item;) {
    void* nextLocation = HeaderOf(item)->Next;
    auto* location = static_cast<DesignStandard_SignageLocation*>(item);
    const bool locationMarked = (location->Flags & kStandardMarkedForRemoval) != 0;
    for (void* s = location->Signs.Head; s;) {
      void* nextSign = HeaderOf(s)->Next;
      auto* sign = static_cast<DesignStandard_Signage*>(s);
      if (locationMarked || (sign->Flags & kStandardMarkedForRemoval)) {
        // Unlinked before it is freed, since RemoveFromList works on the links in the record and
        // its neighbours would otherwise keep pointing at freed memory.
        RemoveFromList(sign);
        DropSignageStandard(sign);
      } else {
        sign->Flags &= ~kStandardMarkedForRemoval;
      }
      s = nextSign;
    }
    if (locationMarked) {
      RemoveFromList(location);
      DropSignageLocationStandard(location);
    }
    item = nextLocation;
  }
  return 1;
}

int32_t FindSignageStandard() { return -1; }

// ---------------------------------------------------------------------------
// Placement

namespace {

// What one placement or move works on, gathered so that the helpers share it. It owns nothing and
// holds a copy of the junction's centre, so it must not outlive the call that built it.
struct Placement {
  JunctionSignageLocation* location;
  Junction* junction;
  JunctionArm* arm;
  // Multiplies every quarter turn and lateral offset that depends on the driving side, so one set
  // of formulas serves both.
  double s;        // +1, or -1 on a mirrored junction
  sPoint centre;
};

// The point at direction a, distance d from p (p's z kept).
sPoint At(const sPoint& p, double a, double d) {
  sPoint out{};
  VectorEnd(&p, d, a, &out);
  return out;
}

double Distance(const sPoint& a, const sPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Files warning 158 in the junction's pending list, once per location.
void WarnBeyondBlendPoint(const Placement& p) {
  Junction* junction = p.junction;
  JunctionRoundabout* roundabout = AsRoundabout(junction);
  // A roundabout collects these warnings in its own unfiled list; any other junction takes them
  // straight into Warnings.
  LinkedList* list = roundabout ? &roundabout->UnfiledWarnings : &junction->Warnings;
  const char16_t* armName = sCharPtr(p.arm->Name);
  const char16_t* locationName = sCharPtr(p.location->Name);
  WarningSymbol* found = nullptr;
  while (FindWarningSymbol(list, kTestSignBeyondBlendPoint, 0, 0, &found) == 1 && found) {
    // Arm name and location name together identify the warning, so placing the same location again
    // adds no second one. Two locations of one arm that share a name also share the warning.
    if (sCharString(found->EntityName) == armName && sCharString(found->EntitySubName1) == locationName) return;
    found = static_cast<WarningSymbol*>(found->Header.Next);
    // The search resumes from the record in found. A null there is how the search began, so going
    // on with it would start from the head again and never end.
    if (!found) break;
  }
  const sPoint at = p.location->Location;
  AddWarningSymbol(list, 0, kTestSignBeyondBlendPoint, 0, 0, armName, locationName, nullptr, nullptr, nullptr,
                   nullptr, nullptr, &at, &at, &junction->HostData, nullptr);
}

// The reference points of a side, before the choice by lateral method.
struct Reference {
  bool ok = false;
  sPoint a{};
  sPoint b{};
  bool crossing = false;  // A and B come from a crossing
};

// The longitudinal reference of a side, by method: 20 the side's own
// points, 21 the crossing (none without one), 22 the crossing or else the
// side's points, 23 the centre, 24 the lane-marking reference, 25 that
// reference where the arm uses it or else the side's points. Each source
// fills r; false for an unknown method.
template <typename SideRef, typename LaneRef, typename CrossingRef>
bool PickReference(int32_t method, bool crossing, bool laneMarkings, const sPoint& centre, Reference& r,
                   SideRef side, LaneRef lane, CrossingRef crossingRef) {
  // The answer only tells whether the method is known. Method 21 on an arm without a crossing
  // returns true but leaves r.ok false, so callers have to test both.
  switch (method) {
    case 20: side(); break;
    case 21:
      if (crossing) crossingRef();
      break;
    case 22:
      if (crossing)
        crossingRef();
      else
        side();
      break;
    case 23:
      r.a = r.b = centre;
      r.ok = true;
      break;
    case 24: lane(); break;
    case 25:
      if (laneMarkings)
        lane();
      else
        side();
      break;
    default: return false;
  }
  return true;
}

// False for an empty line, with the point left as it was.
bool LastVertex(const sPLine* line, sPoint* point) {
  if (sPLine::IsEmpty(line)) return false;
  *point = line->LastVertex->Point;
  return true;
}

// Longitudinal placement along the base line, shared by both sides: false
// when the offset runs past the start of the line.
bool PlaceAlong(const Placement& p, const sPLine* base, const sPLine* offset, const sPoint& reference) {
  JunctionSignageLocation* l = p.location;
  const double longitudinal = l->SignageConfig.LongitudalOffset;
  // Written before anything can fail, so the origin is up to date even when the location is not
  // placed.
  l->OriginPoint = reference;
  double t = 0;
  if (!NearestOnPolyline(base, reference, nullptr, &t)) return false;
  const double length = sPLineLength(base, nullptr);
  // Positive offsets run back from the reference towards the start of the base line. With the
  // reference 50 m along the line, an offset of 20 m gives 30 m; an offset of 60 m gives -10 m,
  // which is before the start and fails.
  double d = t - longitudinal;
  // The nearest-point walk and the length add the same segments in the same
  // order, but keep a rounding difference from failing an exact fit.
  const double slack = 1e-6 * std::max(1.0, length) * 1e-3;
  // Within the tolerance the post stands exactly at the start of the line. The tolerance is a
  // thousand-millionth of the length, or of 1 for shorter lines.
  if (d < 0 && d > -slack) d = 0;
  if (length < longitudinal - slack || d < 0) {
    // The post is parked at the start of the line so that the warning has a position to show; the
    // false answer still marks the location as not placed.
    l->Location = base->FirstVertex->Point;
    WarnBeyondBlendPoint(p);
    return false;
  }
  sPoint baseline{};
  // When no point is found at distance d, the foot of the location's previous position on the base
  // line is taken instead.
  if (GetPointAlongOnsPLine(base, nullptr, 0.0, 0, 0, d, nullptr, nullptr, &baseline, nullptr) != 1 &&
      !NearestOnPolyline(base, l->Location, &baseline))
    return false;
  l->BaselinePoint = baseline;
  double direction = 0;
  // The post itself stands on the offset line, at the point nearest to the baseline point, and
  // takes that line's direction there as its Alignment.
  if (!NearestOnPolyline(offset, baseline, &l->Location, nullptr, &direction)) return false;
  l->Alignment = direction;
  return true;
}

// The base line offset by the lateral distance (a copy at distance 0).
struct OffsetLine {
  // Owns the vertices for the length of one placement: zeroed on construction and dropped on
  // destruction, whichever way the method returns. Copying is ruled out because two objects would
  // then free the same vertices.
  sPLine line;
  OffsetLine() { sPLine::Zap(&line); }
  ~OffsetLine() { sPLine::Drop(&line); }
  OffsetLine(const OffsetLine&) = delete;
  OffsetLine& operator=(const OffsetLine&) = delete;
  bool Build(const sPLine* base, double distance) {
    // A distance of 0 makes a plain copy, so callers can use the line in the same way with and
    // without an offset. An empty result counts as a failure.
    if (distance == 0) return CopysPline(&line, base, kSource, __LINE__, false, nullptr, nullptr) == 1 &&
                              !sPLine::IsEmpty(&line);
    return CreateOffsetsPline(&line, base, distance, true, false, false) && !sPLine::IsEmpty(&line);
  }
};

// The longitudinal reference of an entry-side location. A post's move
// measures from the same reference, so that the post lands where it was
// dropped.
bool EntryReference(const Placement& p, sPoint* reference) {
  const JunctionArm* arm = p.arm;
  const SignageConfig& c = p.location->SignageConfig;
  const JunctionArmCalculatedLines& lines = arm->Entry.CalculatedLines;
  Reference r;
  // The flag alone is not enough: without a calculated outer line there are no vertices to read,
  // and the arm is treated as having no crossing.
  const bool crossing = (arm->Flags & kArmCrossingPresent) && !sPLine::IsEmpty(&arm->Entry.Crossing.OuterLine);
  auto yieldReference = [&]() {
    r.ok = LastVertex(&lines.YieldLine, &r.a);
    r.b = arm->Entry.IntersectPoints.PointA;
  };
  auto laneReference = [&]() {
    // Without a lane-marking reference or a yield line r.ok stays false. Method 24 then fails,
    // while method 25 reaches this only when the arm uses the reference.
    if (!(arm->Flags2 & kArmLaneMarkingReference) || sPLine::IsEmpty(&lines.YieldLine)) return;
    r.b = arm->Entry.IntersectPoints.PointA;
    r.ok = FindLaneMarkingReferencePoint(&r.a, arm, &lines, arm->Entry.FlareLaneLength > 0) == 1;
  };
  auto crossingReference = [&]() {
    r.a = arm->Entry.Crossing.OuterLine.LastVertex->Point;
    r.b = arm->Entry.Crossing.OuterLine.FirstVertex->Point;
    r.ok = r.crossing = true;
  };
  if (!PickReference(c.LongitudalMethod, crossing, arm->Flags2 & kArmLaneMarkingReference, p.centre, r,
                     yieldReference, laneReference, crossingReference))
    return false;
  if (!r.ok) return false;
  const int32_t m = c.LateralMethod;
  // Lateral methods 12 and 13 measure from the inner edge and so take the second point. Method 14
  // takes it only at a crossing; from a yield line it uses the line's last vertex. The other
  // methods, 60 to 65 included, use the first point.
  const bool useB = r.crossing ? (m == 12 || m == 13 || m == 14) : (m == 12 || m == 13);
  *reference = useB ? r.b : r.a;
  return true;
}

// The same for an exit-side location.
bool ExitReference(const Placement& p, sPoint* out) {
  const JunctionArm* arm = p.arm;
  const SignageConfig& c = p.location->SignageConfig;
  const JunctionArmCalculatedLines& lines = arm->Exit.CalculatedLines;
  Reference r;
  const JunctionArmIntersectPoints& points = arm->Exit.IntersectPoints;
  // Both crossing lines must exist although only the inner one is read below.
  const bool crossing = (arm->Flags & kArmCrossingPresent) && !sPLine::IsEmpty(&arm->Exit.Crossing.OuterLine) &&
                        !sPLine::IsEmpty(&arm->Exit.Crossing.InnerLine);
  auto pointReference = [&]() {
    r.a = points.PointB;
    r.b = points.PointA;
    r.ok = true;
  };
  auto laneReference = [&]() {
    // The exit side measures from the entry's yield line too.
    if (!(arm->Flags2 & kArmLaneMarkingReference) || sPLine::IsEmpty(&arm->Entry.CalculatedLines.YieldLine)) return;
    r.b = points.PointA;
    r.ok = FindLaneMarkingReferencePoint(&r.a, arm, &lines, arm->Exit.FlareLaneLength > 0) == 1;
  };
  auto crossingReference = [&]() {
    r.a = arm->Exit.Crossing.InnerLine.LastVertex->Point;
    r.b = arm->Exit.Crossing.InnerLine.FirstVertex->Point;
    r.ok = r.crossing = true;
  };
  if (!PickReference(c.LongitudalMethod, crossing, arm->Flags2 & kArmLaneMarkingReference, p.centre, r,
                     pointReference, laneReference, crossingReference))
    return false;
  if (!r.ok) return false;
  const int32_t m = c.LateralMethod;
  sPoint reference = r.a;
  if (r.crossing) {
    if (m >= 12 && m <= 14) reference = r.b;
  } else if (c.LongitudalMethod != 23) {
    // Without a crossing, method 14 measures from the point where the arm meets the junction,
    // which has no counterpart on the entry side. Method 23 skips this choice because both of its
    // points are the centre.
    if (m == 12 || m == 13)
      reference = r.b;
    else if (m == 14)
      reference = arm->IntersectPoint;
  }
  *out = reference;
  return true;
}

// Chooses a base line and a signed lateral distance by the lateral method, offsets the line by it
// and lets PlaceAlong find the point on it. False leaves the failure flag to
// CalculateSignLocationPosition.
bool PositionOnEntryLine(const Placement& p) {
  JunctionSignageLocation* l = p.location;
  const JunctionArm* arm = p.arm;
  const SignageConfig& c = l->SignageConfig;
  const double o = c.LateralOffset;
  const double s = p.s;
  const sPLine* base = nullptr;
  double lateral = o;
  double k = s;
  const JunctionArmCalculatedLines& lines = arm->Entry.CalculatedLines;
  switch (c.LateralMethod) {
    case 10: base = &lines.OuterDefinitionLine; break;
    case 11:
      base = &lines.OuterDefinitionLine;
      lateral = o + p.junction->CurbOffset;
      break;
    case 12:
    case 13:
    case 60:
      base = &lines.InnerDefinitionLine;
      // The inner line has the carriageway on its other side, so the sign of the offset turns
      // round for a positive offset to lead away from the traffic again.
      k = -s;
      break;
    case 14: base = &arm->AdjustedAlignment; break;
    case 61:
      // Method 61 stands the post in the middle of the flare lane, so an entry without one cannot
      // be placed.
      if (arm->Entry.IntersectPoints.FlareLane < 1) return false;
      base = &lines.OuterDefinitionLine;
      lateral = o + arm->Entry.FlareLaneWidth / 2;
      break;
    case 62:
    case 63:
    case 64:
    case 65: {
      // The centre of entry lane n, counted out from the inner line: every
      // lane lies on the carriageway side of that line, whatever its number.
      const int32_t n = c.LateralMethod - 62;
      // Methods 62 to 65 stand for lanes 0 to 3. On an entry with two lanes, method 64 asks for
      // lane 2 and is refused.
      if (n >= JunctionArm::EffectiveTotalEntryLanes(arm, false)) return false;
      base = &lines.InnerDefinitionLine;
      const double w = arm->Entry.LaneWidth;
      // Half a lane past the inner edges of the lanes before it. With lanes 3.5 m wide and no
      // offset, method 63 gives 1 x 3.5 + 1.75 = 5.25 m from the inner line.
      lateral = n * w + o + w / 2;
      k = s;
      break;
    }
    default: return false;
  }
  if (!sPLine::IsALine(base)) return false;
  OffsetLine offset;
  if (!offset.Build(base, lateral * k)) return false;

  sPoint reference{};
  if (!EntryReference(p, &reference)) return false;
  if (!PlaceAlong(p, base, &offset.line, reference)) return false;
  l->TrafficDirection = l->Alignment;
  return true;
}

// The counterpart of PositionOnEntryLine with the lateral signs reversed, and without the flare
// and lane methods 60 to 65, which are refused here.
bool PositionOnExitLine(const Placement& p) {
  JunctionSignageLocation* l = p.location;
  const JunctionArm* arm = p.arm;
  const SignageConfig& c = l->SignageConfig;
  const double o = c.LateralOffset;
  const double s = p.s;
  const JunctionArmCalculatedLines& lines = arm->Exit.CalculatedLines;
  const sPLine* base = nullptr;
  double lateral = o;
  double k = -s;
  switch (c.LateralMethod) {
    case 10: base = &lines.OuterDefinitionLine; break;
    case 11:
      base = &lines.OuterDefinitionLine;
      lateral = o + p.junction->CurbOffset;
      break;
    case 12:
    case 13:
      base = &lines.InnerDefinitionLine;
      k = s;
      break;
    case 14: base = &arm->AdjustedAlignment; break;
    default: return false;
  }
  if (!sPLine::IsALine(base)) return false;
  OffsetLine offset;
  if (!offset.Build(base, lateral * k)) return false;

  sPoint reference{};
  if (!ExitReference(p, &reference)) return false;
  if (!PlaceAlong(p, base, &offset.line, reference)) return false;
  // PlaceAlong left the direction of the offset line. On the exit side the opposite direction is
  // wanted, for the Alignment and the TrafficDirection alike.
  l->Alignment += kPi;
  l->TrafficDirection = l->Alignment;
  return true;
}

// Places a post round a roundabout's centre: first the angle t by position method, then the radius
// by lateral method, then a turn along the circle for the longitudinal offset. False for a
// junction that is not a roundabout.
bool PositionRadially(const Placement& p) {
  JunctionSignageLocation* l = p.location;
  const JunctionRoundabout* r = AsRoundabout(p.junction);
  if (!r) return false;
  const SignageConfig& c = l->SignageConfig;
  const JunctionArm* arm = p.arm;
  double t = 0;
  switch (c.PositionMethod) {
    case 2: t = arm->ArmAngle; break;
    case 3: {
      const JunctionArm* next = GetNextArm(p.junction, const_cast<JunctionArm*>(arm), kArmNavigationMask);
      // The search comes back to the arm itself when no other arm is usable, and then there is no
      // gap between two arms to stand in.
      if (!next || next == arm) return false;
      // The line from this entry to the next exit runs along the gap; a quarter turn from it gives
      // the direction outward from the centre. With a line at 0 degrees and s = 1, t is -90
      // degrees.
      t = CalcAngle(&arm->Entry.IntersectPoints.PointA, &next->Exit.IntersectPoints.PointA) - p.s * kHalfPi;
      break;
    }
    case 4: t = CalcAngle(&p.centre, &arm->Entry.IntersectPoints.YieldRoadCentreIntersect); break;
    default: return false;
  }
  // Posts measured from the centre island keep this reversed direction, while the two outer
  // methods replace it by t.
  double alignment = t + kPi;
  const double o = c.LateralOffset;
  const double outside = JunctionRoundabout::OutsideETWRadius(p.junction);
  double radius = 0, b = 0;
  switch (c.LateralMethod) {
    case 10:
      radius = outside;
      // radius is the edge the offset counts from and b the circle the post stands on. An outside
      // radius of 20 m with an offset of 2 m gives b = 22 m.
      b = radius + o;
      alignment = t;
      break;
    case 11:
      radius = outside + p.junction->CurbOffset;
      b = radius + o;
      alignment = t;
      break;
    case 12:
      radius = r->CentreIslandDiameter / 2 + r->ApronWidth + r->InsideLaneOffset;
      b = radius - o;
      break;
    case 13:
      radius = r->CentreIslandDiameter / 2;
      // From the island a positive offset leads inward: a diameter of 30 m with an offset of 2 m
      // gives b = 13 m.
      b = radius - o;
      break;
    default: return false;
  }
  // An offset past the centre would stand the post on the far side of the
  // island, facing away from it; at the centre itself the post stands, but
  // there is no circle to turn it along.
  if (!(b >= 0) || (b == 0 && c.LongitudalOffset != 0)) return false;
  l->Alignment = alignment;
  l->BaselinePoint = At(p.centre, t, radius);
  // Taken before the longitudinal turn, because MoveRadially measures the turn of a dragged post
  // from this point.
  l->OriginPoint = At(p.centre, t, b);
  const double longitudinal = c.LongitudalOffset;
  if (longitudinal != 0) {
    // The longitudinal offset is an arc length on the post's own circle: 2.2 m at b = 22 m turns
    // the post by 0.1 radians.
    t += p.s * longitudinal / b;
    l->BaselinePoint = At(p.centre, t, radius);
  }
  l->Location = At(p.centre, t, b);
  return true;
}

// The corner P an island location measures from, with the directions f
// (lateral) and g (longitudinal) of its method; false for another method.
bool IslandFrame(const Placement& p, sPoint* basePoint, double* lateral, double* longitudinal) {
  const JunctionArmSplitterIsland& island = p.arm->SplitterIsland;
  const sPoint& c1 = island.Corners[0].Centre;
  const sPoint& c2 = island.Corners[1].Centre;
  const sPoint& c3 = island.Corners[2].Centre;
  const sPoint& c4 = island.Corners[3].Centre;
  // An island with a single nose has no fourth corner of its own; the third stands in for it
  // below.
  const bool single = (island.Flags & kIslandSingleNose) != 0;
  sPoint base{};
  double f = 0, g = 0;
  switch (p.location->SignageConfig.PositionMethod) {
    case 50:
      base = c1;
      f = CalcAngle(&base, &c2);
      g = CalcAngle(&base, &c3);
      break;
    case 51:
      base = c2;
      f = CalcAngle(&base, &c1);
      g = CalcAngle(&base, single ? &c3 : &c4);
      break;
    case 52:
      base = c3;
      g = CalcAngle(&base, &c1);
      // With a single nose there is no second corner at this end to aim at, so the lateral
      // direction is square to the longitudinal one. With g at 90 degrees and s = 1, f is 180
      // degrees.
      f = single ? g + p.s * kHalfPi : CalcAngle(&base, &c4);
      break;
    case 53:
      base = single ? c3 : c4;
      g = CalcAngle(&base, &c2);
      f = single ? g - p.s * kHalfPi : CalcAngle(&base, &c3);
      break;
    default: return false;
  }
  *basePoint = base;
  *lateral = f;
  *longitudinal = g;
  return true;
}

// Steps from the corner along f by the lateral offset and along g by the longitudinal one. The two
// directions need not be square to each other, and MoveAtIsland solves for the same two steps.
bool PositionAtIsland(const Placement& p) {
  JunctionSignageLocation* l = p.location;
  sPoint base{};
  double f = 0, g = 0;
  if (!IslandFrame(p, &base, &f, &g)) return false;
  sPoint location = base;
  if (l->SignageConfig.LateralOffset != 0) location = At(location, f, l->SignageConfig.LateralOffset);
  if (l->SignageConfig.LongitudalOffset != 0) location = At(location, g, l->SignageConfig.LongitudalOffset);
  l->Location = location;
  const int32_t m = l->SignageConfig.PositionMethod;
  // At corners 50 and 53 the sign is turned against the longitudinal direction, at 51 and 52 it
  // looks along it.
  l->Alignment = (m == 50 || m == 53) ? g + kPi : g;
  l->TrafficDirection = l->Alignment;
  return true;
}

sPoint NearestOr(const sPLine* line, const sPoint& p, const sPoint& fallback) {
  sPoint foot{};
  return NearestOnPolyline(line, p, &foot) ? foot : fallback;
}

// Finds the point whose road height the post takes, by HeightMethod. It starts as the location
// itself and stays there whenever a method does not apply. It needs Location and BaselinePoint
// from the placement, so it runs after that, and only when it succeeded.
void CalculateDatum(const Placement& p) {
  JunctionSignageLocation* l = p.location;
  const SignageConfig& c = l->SignageConfig;
  const Junction* j = p.junction;
  const JunctionArm* arm = p.arm;
  l->DatumPoint = l->Location;
  const int32_t position = c.PositionMethod;
  const int32_t lateral = c.LateralMethod;
  const int32_t surface = j->Surface.Flags;
  const bool crownEnabled = (surface & kCrownLinesEnabled) != 0;
  const bool islandToIsland = (surface & kCrownIslandToIsland) != 0;
  // The arms' own crown lines count only when crowns are enabled and do not run from island to
  // island.
  const bool diroraduv = crownEnabled && (surface & kCrownDiroraduv) && !islandToIsland;
  const double outside = JunctionRoundabout::OutsideETWRadius(j);

  if (AsRoundabout(const_cast<Junction*>(j)) && position >= 2 && position <= 4) {
    const JunctionRoundabout* r = AsRoundabout(const_cast<Junction*>(j));
    const double toLocation = CalcAngle(&p.centre, &l->Location);
    switch (c.HeightMethod) {
      case 30: l->DatumPoint = l->BaselinePoint; break;
      case 31:
        // With crown lines switched off there is no crown to take a height from, and the datum
        // stays at the post.
        if (!crownEnabled) break;
        if (islandToIsland) {
          // The crown runs island to island: the nearest point of every
          // arm's line joined into one, or the centre without any line.
          sPLine joined{};
          const double metre = CorvaldCadEntity::_1m(j);
          for (void* item = j->Arms.Head; item; item = HeaderOf(item)->Next)
            BuildIslandToIslandLine(p.junction, static_cast<JunctionArm*>(item), metre, 0.0, &joined, false);
          l->DatumPoint = NearestOr(&joined, l->Location, p.centre);
          DropsPLineVertexList(&joined);
        } else {
          const double apron = r->CentreIslandDiameter / 2 + r->ApronWidth;
          // The crown lies at a fraction of the carriageway between apron and outside edge. With
          // the apron's edge at 15 m, the outside at 20 m and a fraction of 0.5, the datum is 17.5
          // m from the centre, in the direction of the post.
          l->DatumPoint = At(p.centre, toLocation, apron + j->Surface.Fraction[0] * (outside - apron));
        }
        break;
      case 32:
        // Without a kerb offset the edge and the kerb coincide, so the baseline point already is
        // the point wanted.
        if (j->CurbOffset == 0) {
          l->DatumPoint = l->BaselinePoint;
          break;
        }
        if (lateral == 10)
          l->DatumPoint = At(p.centre, toLocation, outside);
        else if (lateral == 11)
          l->DatumPoint = At(p.centre, toLocation, outside + j->CurbOffset);
        else if (lateral == 12 || lateral == 13)
          l->DatumPoint = l->BaselinePoint;
        break;
      default: break;
    }
    return;
  }
  // Island locations keep the post itself as datum, whatever their height method.
  if (position >= 50 && position <= 53) return;
  switch (c.HeightMethod) {
    case 30: l->DatumPoint = l->BaselinePoint; break;
    case 31: {
      const sPLine* line = &arm->AdjustedAlignment;
      if (diroraduv) {
        const JunctionArm* owner = arm;
        // On an exit the crown line is taken from the previous arm, if there is one; otherwise the
        // arm's own is used.
        if (position == 5)
          if (const JunctionArm* previous = GetPreviousArm(j, arm, kArmNavigationMask)) owner = previous;
        const sPLine* crown = &owner->SurfaceConstruction.ConstructionDiroraduvCrownLine;
        // A crown line with fewer than two vertices has no course to measure against, so the arm's
        // adjusted alignment is kept.
        if (sPLine::Vertexes(crown) >= 2) line = crown;
      }
      l->DatumPoint = NearestOr(line, l->Location, l->Location);
      break;
    }
    case 32:
      if (lateral == 10 || lateral == 11) {
        if (j->CurbOffset == 0) {
          l->DatumPoint = l->BaselinePoint;
        } else {
          // Goes from the post towards the baseline point and stops one kerb offset short of it. A
          // post 1.5 m from the baseline with a kerb offset of 0.5 m gets its datum 1.0 m away.
          const double d = Distance(l->Location, l->BaselinePoint) - j->CurbOffset;
          l->DatumPoint = At(l->Location, CalcAngle(&l->Location, &l->BaselinePoint), d);
        }
      } else if (lateral == 12 || lateral == 13) {
        l->DatumPoint = l->BaselinePoint;
        // With a splitter island the nearer of its two kerb lines replaces the baseline point.
        // Either line may give no foot, and at equal distances the second is taken.
        if (arm->Flags & kArmSplitterIslandPresent) {
          sPoint k0{}, k1{};
          double d0 = 0, d1 = 0;
          const bool has0 = NearestOnPolyline(&arm->SplitterIsland.KerbLine0, l->Location, &k0, nullptr, nullptr, &d0);
          const bool has1 = NearestOnPolyline(&arm->SplitterIsland.KerbLine1, l->Location, &k1, nullptr, nullptr, &d1);
          if (has0 && (!has1 || d0 < d1))
            l->DatumPoint = k0;
          else if (has1)
            l->DatumPoint = k1;
        }
      } else if (lateral == 14) {
        l->DatumPoint = NearestOr(&arm->AdjustedAlignment, l->Location, l->Location);
      }
      break;
    case 34: l->DatumPoint = NearestOr(&arm->AdjustedAlignment, l->Location, l->Location); break;
    default: break;
  }
}

}  // namespace

int32_t FindLaneMarkingReferencePoint(sPoint* result, const JunctionArm* arm, const JunctionArmCalculatedLines* lines,
                                      bool hasFlare) {
  // Extends the line across the entry, from PointA towards PointB, from the end of a lane marking
  // until it meets the outer line. Answers -1 with the result untouched when it does not meet it.
  if (!result || !arm || !lines) return -1;
  const sPoint& p = arm->Entry.IntersectPoints.PointA;
  const sPoint& q = arm->Entry.IntersectPoints.PointB;
  const double a = CalcAngle(&p, &q);
  const double c = Distance(p, q);
  sPoint x = p;
  for (int32_t k = 0; k < kArmLanes; ++k) {
    // A later lane replaces an earlier one, so the order decides. With a flare the walk goes
    // upwards and the highest lane that has a marking wins; without one it goes downwards and the
    // lowest wins. With no marking at all x stays at PointA.
    const JunctionArmLane& lane = lines->Lanes[hasFlare ? k : kArmLanes - 1 - k];
    if (!sPLine::IsEmpty(&lane.LaneMarkingLine)) x = lane.LaneMarkingLine.LastVertex->Point;
  }
  // A tenth longer than the distance from PointA to PointB, so that the line reaches past the
  // outer edge: 4 m become 4.4 m.
  const sPoint e = At(x, a, 1.1 * c);
  sPLine hits;
  sPLine::Zap(&hits);
  int32_t found = -1;
  if (IntersectsPLineAndLine(&hits, &lines->OuterDefinitionLine, &x, &e, false, nullptr, nullptr) > 0 &&
      hits.FirstVertex) {
    *result = hits.FirstVertex->Point;
    found = 1;
  }
  sPLine::Drop(&hits);
  return found;
}

// Answers 1 when the location is placed and -1 otherwise, and keeps the failure bit in step with
// the answer. A failure does not undo fields already written, so Location alone does not show
// whether a placement holds; readers have to test the bit.
int32_t CalculateSignLocationPosition(JunctionSignageLocation* location) {
  if (!location) return -1;
  Junction* junction = AsJunction(location->Junction);
  JunctionArm* arm = location->Arm;
  bool placed = false;
  if (junction && arm) {
    const Placement p{location, junction, arm, static_cast<double>(DrivingSideSign(junction)), junction->Location};
    switch (location->SignageConfig.PositionMethod) {
      case 1: placed = PositionOnEntryLine(p); break;
      case 5: placed = PositionOnExitLine(p); break;
      case 2:
      case 3:
      case 4: placed = PositionRadially(p); break;
      case 50:
      case 51:
      case 52:
      // The corners are meaningful only while the arm has its splitter island, so the flag is
      // tested before they are read.
      case 53: placed = (arm->Flags & kArmSplitterIslandPresent) && PositionAtIsland(p); break;
      default: break;
    }
    if (placed) CalculateDatum(p);
  }
  if (!placed) {
    location->Flags |= kLocationPlacingFailed;
    return -1;
  }
  location->Flags &= ~kLocationPlacingFailed;
  return 1;
}

// Answers 0 when the post stands on the wrong side of an outer line that has a slip lane beside
// it. What cannot be judged, such as a location without junction or arm, counts as clear.
int32_t IsSignLocationClearOfSlipLanes(const JunctionSignageLocation* location) {
  if (!location) return 1;
  const Junction* junction = AsJunction(location->Junction);
  const JunctionArm* arm = location->Arm;
  if (!junction || !arm) return 1;
  const sPoint& post = location->Location;
  // Posts within the outside circle are not affected by slip lanes, which lie beside the arms.
  if (Distance(post, junction->Location) <= JunctionRoundabout::OutsideETWRadius(junction)) return 1;
  const bool rightHand = DrivingSideSign(junction) == 1;
  const double tolerance = CorvaldCadEntity::_1mm(junction);
  auto sideOf = [&](const sPLine* line, int32_t* side) {
    return !sPLine::IsEmpty(line) && FindsPLineSectionNearPoint(line, &post, 0.0, tolerance, side);
  };
  int32_t side = 0;
  // Sides 0 and 2 are the two sides of the line, and the driving side decides which is the right
  // one. A post that is not near any section of the line is not refused.
  if (JunctionArm::HasSlipLanes(arm) && sideOf(&arm->Entry.CalculatedLines.OuterDefinitionLine, &side) &&
      side != (rightHand ? 0 : 2))
    return 0;
  // The slip lane along this arm's exit belongs to the entry before it, so that arm is asked,
  // while the line is this arm's exit line with the two sides swapped.
  const JunctionArm* previous = JunctionArm::GetPrecedingEntryArm(arm, junction);
  if (previous && JunctionArm::HasSlipLanes(previous) &&
      sideOf(&arm->Exit.CalculatedLines.OuterDefinitionLine, &side) && side != (rightHand ? 2 : 0))
    return 0;
  return 1;
}

// ---------------------------------------------------------------------------
// Callouts

namespace {

// The rectangle of length `length` along direction a and width `width` about
// a centre: 0 the centre; 1 and 3 ahead, right and left; 2 and 4 behind.
void HalfWidthBox(const sPoint& centre, double a, double length, double width, sPoint box[5]) {
  const sPoint ahead = At(centre, a, length / 2);
  const sPoint behind = At(centre, a + kPi, length / 2);
  box[0] = centre;
  box[1] = At(ahead, a - kHalfPi, width / 2);
  box[3] = At(ahead, a + kHalfPi, width / 2);
  box[2] = At(behind, a - kHalfPi, width / 2);
  box[4] = At(behind, a + kHalfPi, width / 2);
}

}  // namespace

// Lays the shown signs out flat around the post, sector by sector, and then works out the box that
// encloses them. It needs a shown and placed location, and has to run again when signs or the
// placement change.
void LayOutSignCallouts(JunctionSignageLocation* l) {
  if (!l || !(l->Flags & kSignShown) || (l->Flags & kLocationPlacingFailed)) return;
  const Junction* junction = AsJunction(l->Junction);
  const double s = DrivingSideSign(junction);
  const double scale = CorvaldCadEntity::LengthScale(junction);
  // A sector is at least a degree wide.
  const int32_t n =
      l->CalloutSectorAngle > 0 ? std::max(1, static_cast<int32_t>(std::min(360.0 / l->CalloutSectorAngle, 360.0))) : 4;
  // A sector angle of 90 gives four sectors, as does one that is not set. An angle of 0.5 would
  // give 720 and is held at 360.
  const double eDegrees = 360.0 / n;
  const double e = kTwoPi / n;
  // A gap that is not positive becomes 300, the same unit as CalloutGap, before the conversion to
  // drawing units.
  const double gap = (l->CalloutGap > 0 ? l->CalloutGap : 300.0) * 1000.0 * scale;
  auto offsetPost = [&](const Signage* sign) {
    sPoint p = l->Location;
    if (sign->MountOffset != 0) p = At(p, l->Rotation + l->Alignment + s * kHalfPi, -sign->MountOffset);
    return p;
  };

  for (int32_t i = 0; i < n; ++i) {
    std::vector<Signage*> sector;
    for (void* item = l->Signs.Head; item; item = HeaderOf(item)->Next) {
      auto* sign = static_cast<Signage*>(item);
      if (!(sign->Flags & kSignShown)) continue;
      double r = modAngle(sign->Rotation) * kRadiansToDegrees;
      if (r < 0) r += 360.0;
      // Half a sector is added so that each sector is centred on its direction. With four sectors
      // a rotation of 50 degrees gives (45 + 50) / 90 = 1.05, sector 1; 350 degrees gives 4.39,
      // sector 4, which the remainder brings back to 0.
      const int32_t index = static_cast<int32_t>((eDegrees / 2 + r) / eDegrees) % n;
      if (index != i) continue;
      if (static_cast<int32_t>(sector.size()) >= kCalloutSectorSigns) break;
      sector.push_back(sign);
    }
    if (sector.empty()) continue;
    std::stable_sort(sector.begin(), sector.end(), [](const Signage* x, const Signage* y) {
      // The highest mounted sign comes first, and of two at one height the taller. The first one
      // then sets the top edge of the sector; equal signs keep their list order.
      if (x->MountHeight != y->MountHeight) return x->MountHeight > y->MountHeight;
      return x->Height > y->Height;
    });
    // The sector's own angle is used for its signs rather than their exact rotation, so they line
    // up in one row.
    const double g = modAngle(-(i * e * s));
    const double a = l->Alignment + kPi + l->Rotation + g;
    const double top = sector.front()->MountHeight + sector.front()->Height;
    for (Signage* sign : sector) {
      sign->CalloutAngle = g;
      // The row starts one gap from the post with the highest sign and works outward as heights
      // fall. With plates of 0.6 m at 3.0 m and 0.75 m at 2.1 m and a gap of 0.3 m, the top is 3.6
      // m and the centres lie at 0.6 m and 1.425 m.
      sPoint centre = At(l->Location, a, top + gap - sign->MountHeight - sign->Height / 2);
      if (sign->MountOffset != 0) centre = At(centre, l->Rotation + l->Alignment + s * kHalfPi, -sign->MountOffset);
      HalfWidthBox(centre, a, sign->Height, sign->Width, sign->CalloutRectangle);
    }
  }

  // Starts from the post, so a location without shown signs still gets a box, of no size.
  double minX = l->Location.x, maxX = l->Location.x, minY = l->Location.y, maxY = l->Location.y;
  auto grow = [&](const sPoint& q) {
    minX = std::min(minX, q.x);
    maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y);
    maxY = std::max(maxY, q.y);
  };
  for (void* item = l->Signs.Head; item; item = HeaderOf(item)->Next) {
    const auto* sign = static_cast<const Signage*>(item);
    if (!(sign->Flags & kSignShown)) continue;
    sPoint footprint[5];
    // The plate seen from above: its width across the facing direction and the post's diameter
    // deep. It is included so that the box also encloses the sign where it really stands.
    HalfWidthBox(offsetPost(sign), l->Alignment + l->Rotation - s * sign->Rotation + kHalfPi, sign->Width,
                 2 * std::max(0.0, l->SignageConfig.PostRadius), footprint);
    for (int32_t k = 1; k < 5; ++k) grow(footprint[k]);
    for (int32_t k = 1; k < 5; ++k) grow(sign->CalloutRectangle[k]);
  }
  const double z = l->Location.z;
  l->CalloutBox[0] = l->Location;
  l->CalloutBox[1] = sPoint{minX, maxY, z};
  l->CalloutBox[2] = sPoint{maxX, maxY, z};
  l->CalloutBox[3] = sPoint{minX, minY, z};
  l->CalloutBox[4] = sPoint{maxX, minY, z};
  l->LayoutFlags |= kLocationCalloutLaidOut;
}

// ---------------------------------------------------------------------------
// Sign block folders and the sibling programs

namespace {

constexpr int32_t kFolderEntries = 5;  // the last one ends the table

// The folder of a table entry: 1 and the folder (possibly empty), or -1 at
// the end of the table. A library folder whose name with "\Signs" would not
// fit into `capacity` characters (terminator included) is left empty.
int32_t FolderOfEntry(int32_t entry, std::u16string* folder, size_t capacity) {
  folder->clear();
  // Without settings the four entries exist but are empty, and the fifth still ends the table, so
  // callers loop in the same way.
  if (!Settings) return entry < kFolderEntries - 1 ? 1 : -1;
  const char16_t* library = nullptr;
  switch (entry) {
    case 0: library = Settings->ProductLibraryDir; break;
    case 1: library = Settings->PublicLibraryDir; break;
    case 2: library = Settings->MyDocumentsLibraryDir; break;
    case 3: {
      char16_t buffer[kFolderChars] = {};
      // The fourth folder comes from the installed sign program, through a named registry value.
      // Not finding it is no error: the entry stays empty.
      if (ValidateSolution(1, buffer, kFolderChars, u"ZuviVor64") == 1) {
        const std::u16string value(buffer);
        *folder = value.substr(0, capacity > 0 ? capacity - 1 : 0);
      }
      return 1;
    }
    default: return -1;
  }
  // The settings arrays are fixed; a name filling one is not trusted.
  const size_t length = std::char_traits<char16_t>::length(library);
  if (length == 0 || length >= 512) return 1;
  std::u16string joined = std::u16string(library, length) + u"\\Signs";
  if (joined.size() < capacity) *folder = std::move(joined);
  return 1;
}

// A block name is joined into a path: only a plain file name may be.
bool IsPlainFileName(const std::u16string& name) {
  if (name.empty() || name.size() >= static_cast<size_t>(kFolderChars)) return false;
  if (name == u"." || name == u"..") return false;
  // Two dots are refused anywhere in the name, so a name like "a..b" does not pass either.
  if (name.find(u"..") != std::u16string::npos) return false;
  for (char16_t ch : name)
    if (ch == u'\\' || ch == u'/' || ch == u':' || ch < 0x20) return false;
  return true;
}

// Progress lines are shown only in the hidden testing mode; otherwise the text is built and thrown
// away.
void Show(const std::u16string& text) {
  if (Settings && Settings->HiddenTestingMode) CallService<slot::DisplayCADText>(text.c_str());
}

// Changes only the letters A to Z and leaves accented letters as they are.
std::u16string Lower(std::u16string text) {
  for (char16_t& ch : text)
    if (ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch - u'A' + u'a');
  return text;
}

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

// A string value of an open key, at most 510 bytes with its terminator.
bool ReadValue(platform::RegistryKey key, const std::u16string& name, std::u16string* value) {
  char16_t buffer[kRegistryValueBytes / 2] = {};
  if (platform::RegistryGetString(key, name, buffer, kRegistryValueBytes) != platform::kRegistrySuccess) return false;
  // The last character is set to zero whatever the registry call wrote, so the text always ends
  // inside the buffer.
  buffer[kRegistryValueBytes / 2 - 1] = u'\0';
  *value = buffer;
  return true;
}

}  // namespace

// Tries the folders in table order, and the first that holds the block's .info file wins: product
// library, public library, the user's documents, then the sign program's folder. BlockFolder is
// replaced only on a hit; when none is found the old folder stays and the answer is false.
bool FindSignBlockFolder(Signage* sign) {
  if (!sign || !sign->BlockName) return false;
  const std::u16string name = sCharString(sign->BlockName);
  if (!IsPlainFileName(name)) return false;
  for (int32_t entry = 0; entry < kFolderEntries; ++entry) {
    std::u16string folder;
    if (FolderOfEntry(entry, &folder, kFolderChars) != 1) break;
    if (folder.empty()) continue;
    const std::u16string file = folder + u"\\" + name + u".info";
    // A path that would not fit the limit is passed over, and the next folder is still tried.
    if (file.size() >= static_cast<size_t>(kFolderChars)) continue;
    if (FileExists(file.c_str()) == 1) {
      ReleaseText(&sign->BlockFolder);
      CopyTosChar(kSource, __LINE__, &sign->BlockFolder, folder.c_str());
      return true;
    }
  }
  return false;
}

// The caller starts with position 0 and calls again until -1. An entry without a folder answers 1
// with an empty buffer, so an empty text means skip this one and not the end. A capacity of 0 only
// steps on.
int32_t EnumateSignageDirectories(int32_t* position, char16_t* buffer, int32_t capacity) {
  if (!position || !buffer || *position < 0 || *position >= kFolderEntries) return -1;
  if (capacity > 0) buffer[0] = u'\0';
  std::u16string folder;
  if (FolderOfEntry(*position, &folder, capacity > 0 ? static_cast<size_t>(capacity) : 0) != 1) return -1;
  if (capacity > 0) {
    const size_t n = std::min(folder.size(), static_cast<size_t>(capacity) - 1);
    std::copy_n(folder.begin(), n, buffer);
    buffer[n] = u'\0';
  }
  ++*position;
  return 1;
}

// Finds an installed sibling program in the registry and answers 1 with the path of its module, or
// with the named value when one is asked for. Type 1 or 2 chooses the program, and the running
// host and its version choose the entry to read. -1 leaves the buffer untouched.
int32_t ValidateSolution(int32_t type, char16_t* buffer, int32_t capacity, const char16_t* valueName) {
  if (type != 1 && type != 2) return -1;
  if (!Settings || !buffer || capacity <= 0) return -1;
  const std::u16string key =
      type == 1 ? u"Software\\TessaroSoftware\\Tessign" : u"Software\\TessaroSoftware\\Tessline";
  std::u16string executable;
  if (Settings->HostProductCode == 0) {
    char text[64];
    // Two digits each for the main and the sub version: version 24 and sub version 1 give 2401.
    std::snprintf(text, sizeof text, "EXECUTABLE_PATHORA%02d%02d", Settings->VersionMain % 100,
                  Settings->VersionSub % 100);
    executable = Ascii(text);
  } else if (Settings->HostProductCode == 1 && Settings->HostVersionMain == 18) {
    executable = u"EXECUTABLE_Kovex2010";
  } else if (Settings->HostProductCode == 1 && Settings->HostVersionMain == 19) {
    executable = u"EXECUTABLE_Kovex2013";
  } else {
    // A host outside these cases has no entry to look for.
    return -1;
  }
  executable += u"_64";
  Show(u"Checking registry entry - " + key + u"\\" + executable);

  platform::RegistryKey handle = 0;
  if (platform::RegistryOpenKey(platform::RegistryRoot::kLocalMachine, key, false, &handle) !=
      platform::kRegistrySuccess)
    return -1;
  std::u16string path;
  std::u16string result;
  bool ok = ReadValue(handle, executable, &path);
  if (ok) {
    const bool exists = FileExists(path.c_str()) == 1;
    Show(u" entry found - " + path + (exists ? u" and exists" : u" does not exist"));
    if (!exists) {
      // Installations of the host edition name their language module after
      // it.
      const std::u16string lower = Lower(path);
      size_t at = lower.find(u"uk.dll");
      if (at != std::u16string::npos) {
        // The end of the name from the match on is replaced, so that "...uk.dll" gains the
        // edition's suffix before its extension. The whole path is in lower case by then, which
        // Windows file names tolerate.
        path = lower.substr(0, at) + u"uk_Kovex.dll";
      } else if ((at = lower.find(u"uk_2013.dll")) != std::u16string::npos) {
        path = lower.substr(0, at) + u"uk_Kovex_2013.dll";
      } else {
        // No language module to rename: the path is tried (and reported) in
        // lower case as it stands.
        path = lower;
      }
      const bool adjusted = FileExists(path.c_str()) == 1;
      Show(u" entry found - " + path +
           (adjusted ? u" and ADJUSTED FILE exists" : u" and ADJUSTED FILE does not exist"));
      ok = adjusted;
    }
  }
  if (ok) {
    if (valueName && valueName[0]) {
      ok = ReadValue(handle, valueName, &result);
      // The named value must be readable, but whether its file exists is only reported. The module
      // itself must have existed before this point.
      if (ok) {
        const bool exists = FileExists(result.c_str()) == 1;
        Show(u" option '" + std::u16string(valueName) + u"' found - " + result +
             (exists ? u" and exists" : u" does not exist"));
      }
    } else {
      result = path;
    }
  }
  // Reached on each path after the key was opened, so the handle is not left open when a value was
  // not found.
  platform::RegistryCloseKey(handle);
  if (!ok) return -1;
  // A result too long for the buffer is cut without notice; the answer is still 1.
  const size_t n = std::min(result.size(), static_cast<size_t>(capacity) - 1);
  std::copy_n(result.begin(), n, buffer);
  buffer[n] = u'\0';
  return 1;
}

// ---------------------------------------------------------------------------
// Generation

namespace {

// Locations and signs draw their identifiers from one series, so both are searched.
int32_t LargestIdentifier(const Junction* junction) {
  int32_t largest = 0;
  for (const void* item = junction->Signage.Locations.Head; item; item = HeaderOf(item)->Next) {
    const auto* location = static_cast<const JunctionSignageLocation*>(item);
    largest = std::max(largest, location->UniqueID);
    for (const void* sign = location->Signs.Head; sign; sign = HeaderOf(sign)->Next)
      largest = std::max(largest, static_cast<const Signage*>(sign)->UniqueID);
  }
  return largest;
}

// The next identifier, or 0 when it would leave the host's sign key window.
int32_t NextIdentifier(Junction* junction) {
  // NextUniqueID holds the identifier given last, and new ones go up by two: 2, 4 and so on up to
  // 998. The next would be 1000, beyond the limit, and gives 0 with the counter unchanged. The sum
  // is made in 64 bits so that a large stored number cannot overflow.
  const int64_t next = static_cast<int64_t>(junction->Signage.NextUniqueID) + 2;
  if (next > kLargestSignIdentifier) return 0;
  junction->Signage.NextUniqueID = static_cast<int32_t>(next);
  return junction->Signage.NextUniqueID;
}

// Reads the default of a standard's value, multiplied by the factor. The result starts at 0, which
// is what remains when nothing is written.
double StandardValue(const DesignStandardsValue& value, double factor) {
  double result = 0;
  const int32_t dummy = 0;
  GetDesignStandardsValueDouble(&dummy, &value, kValueDefaultSet, &result, &factor);
  return result;
}

// Builds "title - arm - sign [type]" and cuts it at 250 characters. The arm is left out when the
// sign belongs to none. The checks report signs by this name.
void NameSign(const Junction* junction, const JunctionArm* arm, Signage* sign) {
  char16_t type[64] = {};
  GetSignageTypeText(sign, type, static_cast<int32_t>(sizeof type));
  const std::u16string title = sCharString(junction->HostData.Title);
  std::u16string name = title + u" - ";
  if (sign->SubEntityID >= 1 && arm) name += sCharString(arm->Name) + u" - ";
  name += sCharString(sign->Name) + u" [" + type + u"]";
  if (name.size() > static_cast<size_t>(kExtendedNameChars)) name.resize(kExtendedNameChars);
  ReleaseText(&sign->ExtendedName);
  CopyTosChar(kSource, __LINE__, &sign->ExtendedName, name.c_str());
}

void CopyTextFrom(sChar** destination, const sChar* source) {
  // The old text is released first, so the source must not be the destination's own text. A null
  // source clears the field.
  ReleaseText(destination);
  if (source) CopysChars(kSource, __LINE__, destination, source);
}

// Makes a location from a standard's entry, bound to junction and arm but in no list yet: the
// caller adds it. It is not placed here either; only the offsets and methods that placing needs
// are filled in.
JunctionSignageLocation* MakeLocation(Junction* j, JunctionArm* arm, DesignStandard_SignageLocation* s,
                                      int32_t identifier, double scale) {
  JunctionSignageLocation* l = nullptr;
  if (NewSignageLocation(&l, kStructIdJunctionSignageLocation, nullptr, kSource, __LINE__) != 1) return nullptr;
  l->Standard = s;
  l->StandardID = s->ID;
  l->UniqueID = identifier;
  l->EntityID = j->HostData.ID;
  l->SubEntityID = arm->ArmIndex;
  l->EntityLevel = 2;
  // The standard keeps these bits at other positions than the location does: 0x08 becomes the
  // callout bit 0x200.
  if (s->Flags & 0x08) l->Flags |= 0x200;
  if (s->Flags & 0x10) l->Flags |= 0x100;
  if (s->Flags & 0x20) l->Flags |= 0x80;
  CopyTextFrom(&l->Name, s->Name);
  const DesignStandard_SignageConfig& c = s->SignageConfig;
  // Filled by position, so the order here must follow the order of the fields in SignageConfig.
  // The offsets, height, separation, radius and post count are then overwritten with the
  // standard's default values in drawing units.
  l->SignageConfig = SignageConfig{c.PositionMethod, c.LateralMethod, c.LongitudalMethod, c.HeightMethod,
                                   c.LateralOffset,  c.LongitudalOffset, c.ViewpointOffset, c.NumberOfPosts,
                                   c.PostSeparation, c.Height,           c.PostRadius};
  l->SignageConfig.LateralOffset = StandardValue(s->LateralOffset, scale);
  l->SignageConfig.LongitudalOffset = StandardValue(s->LongitudalOffset, scale);
  l->SignageConfig.Height = StandardValue(s->Height, scale);
  l->SignageConfig.PostSeparation = StandardValue(s->PostSeparation, scale);
  l->SignageConfig.PostRadius = StandardValue(s->PostRadius, scale);
  l->Rotation = StandardValue(s->Rotation, 0.001) * kDegreesToRadians;
  {
    int32_t posts = 0;
    const int32_t dummy = 0;
    GetDesignStandardsValueInt(&dummy, &s->NumberOfPosts, kValueDefaultSet, &posts, nullptr);
    l->SignageConfig.NumberOfPosts = posts;
  }
  l->Junction = j;
  l->Arm = arm;
  l->Flags |= kSignShown | kSignNew;
  return l;
}

// Makes a sign from a standard's sign, bound to its location but not added to it. Later changes to
// the standard's sizes do not reach it, since CalculateSignage refreshes only the names and block
// texts of signs it finds.
Signage* MakeSign(Junction* j, JunctionArm* arm, JunctionSignageLocation* l, DesignStandard_Signage* g,
                  int32_t identifier, double scale) {
  Signage* n = nullptr;
  if (NewSignage(&n, kStructIdSignage, nullptr, kSource, __LINE__) != 1) return nullptr;
  n->Standard = g;
  n->StandardID = g->ID;
  n->UniqueID = identifier;
  n->EntityID = j->HostData.ID;
  n->SubEntityID = arm->ArmIndex;
  n->EntityLevel = 3;
  n->LocationID = l->UniqueID;
  n->Type = g->Type;
  n->SizeMethod = g->SizeMethod;
  n->Shape = g->Shape;
  // The standard's sizes are scaled by a million before the drawing's scale: a width of 0.6
  // becomes 600,000 times the scale.
  n->Width = g->Width * 1000000.0 * scale;
  n->Height = g->Height * 1000000.0 * scale;
  if (g->Flags & static_cast<int32_t>(kSignMandatory)) n->Flags |= kSignMandatory;
  n->MountHeight = StandardValue(g->MountHeight, scale);
  n->MountOffset = StandardValue(g->MountOffset, scale);
  n->Rotation = StandardValue(g->Rotation, 0.001) * kDegreesToRadians;
  CopyTextFrom(&n->Name, g->Name);
  CopyTextFrom(&n->BlockName, g->BlockName);
  CopyTextFrom(&n->BlockFolder, g->BlockFolder);
  n->Junction = j;
  n->Arm = arm;
  n->SignLocation = l;
  n->Flags |= kSignShown | kSignNew;
  return n;
}

}  // namespace

// Brings the junction's locations and signs into line with its standard; it may be run again at
// any time. Records that already exist keep their offsets, rotation and sizes, which may have been
// edited, and are only bound and placed again. -1 without an active junction or a standard.
int32_t CalculateSignage(CorvaldCadEntity* record) {
  RecordJunctionCall("CalculateSignage");
  Junction* j = AsJunction(record);
  if (!j || !IsActiveJunction(record, true) || !j->Standard) return -1;
  const double scale = CorvaldCadEntity::LengthScale(j);
  // The counter is not filed: records read from a file keep their
  // identifiers, so new ones continue above the largest held.
  j->Signage.NextUniqueID = std::max(j->Signage.NextUniqueID, LargestIdentifier(j));
  const int32_t arms = std::min(CountJunctionArms(j), kJunctionMaxArms);
  for (int32_t c = 0; c < arms; ++c) {
    JunctionArm* arm = j->ArmTable[c].Arm;
    // The arm table is filled from the front, so the first empty entry ends it.
    if (!arm || !j->Standard) break;
    for (void* item = j->Standard->JunctionSignageStandard.Locations.Head; item; item = HeaderOf(item)->Next) {
      auto* s = static_cast<DesignStandard_SignageLocation*>(item);
      JunctionSignageLocation* l = nullptr;
      for (void* found = j->Signage.Locations.Head; found; found = HeaderOf(found)->Next) {
        auto* candidate = static_cast<JunctionSignageLocation*>(found);
        // The pointer and the identifier must both agree, so a location left over from a standard
        // entry that was replaced is not taken for this one.
        if (candidate->Standard == s && candidate->StandardID == s->ID && candidate->SubEntityID == arm->ArmIndex) {
          l = candidate;
          break;
        }
      }
      const bool created = !l;
      if (created) {
        const int32_t identifier = NextIdentifier(j);
        // No identifier is left for a new location. The loop goes on, because locations that
        // already exist still have to be placed.
        if (identifier == 0) continue;
        l = MakeLocation(j, arm, s, identifier, scale);
        if (!l) return -1;
        AddToLList(l, &j->Signage.Locations);
      }
      // Records that were read or copied may hold stale owners, and the placement below reads
      // them, so they are set first.
      l->Junction = j;
      l->EntityID = j->HostData.ID;
      l->Arm = FindArmById(j, l->SubEntityID);
      for (void* sign = l->Signs.Head; sign; sign = HeaderOf(sign)->Next) {
        auto* n = static_cast<Signage*>(sign);
        n->Junction = j;
        n->EntityID = j->HostData.ID;
        n->Arm = l->Arm;
        n->SignLocation = l;
      }
      if (CalculateSignLocationPosition(l) != 1) {
        // Only a location made in this run is dropped again. An older one stays with its failure
        // flag, so it can be placed later when the geometry allows it.
        if (created) {
          // A location dropped in the run that made it gives its identifier
          // back: a standard some arm cannot place would otherwise use up
          // identifiers on every calculation until the host's key window is
          // spent and no new sign could be made.
          if (j->Signage.NextUniqueID == l->UniqueID) j->Signage.NextUniqueID -= 2;
          RemoveFromList(l);
          DropSignageLocation(l);
        }
        continue;
      }
      for (void* signItem = s->Signs.Head; signItem; signItem = HeaderOf(signItem)->Next) {
        auto* g = static_cast<DesignStandard_Signage*>(signItem);
        Signage* n = nullptr;
        for (void* found = l->Signs.Head; found; found = HeaderOf(found)->Next) {
          auto* candidate = static_cast<Signage*>(found);
          if (candidate->Standard == g && candidate->StandardID == g->ID &&
              candidate->SubEntityID == arm->ArmIndex) {
            n = candidate;
            break;
          }
        }
        if (n) {
          // An existing sign takes the block name and folder from the standard again; its size,
          // mounting and rotation stay as they are. The long name is built anew below for old and
          // new signs alike.
          ReleaseText(&n->ExtendedName);
          CopyTextFrom(&n->BlockName, g->BlockName);
          CopyTextFrom(&n->BlockFolder, g->BlockFolder);
          n->Junction = j;
          n->Arm = arm;
          n->SignLocation = l;
        } else {
          const int32_t identifier = NextIdentifier(j);
          if (identifier == 0) continue;
          n = MakeSign(j, arm, l, g, identifier, scale);
          if (!n) continue;
          AddToLList(n, &l->Signs);
        }
        NameSign(j, arm, n);
      }
      // Done after the sign loop, because the layout of a sector depends on the heights of the
      // signs in it.
      if (l->Flags & kLocationHasCallout) LayOutSignCallouts(l);
    }
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Drawing and hand-over to the host

namespace {

constexpr int32_t kJunctionSignageOn = 0x10000;       // junction Flags
constexpr int32_t kArmStandardApplied = 0x10000000;   // arm Flags
constexpr int32_t kArmLeftOut = 0x1 | 0x2;            // arm Flags: freed, or dropped by the calculation
constexpr int32_t kElementSignSymbol = 20034;
constexpr int32_t kElementSignDatum = 20035;
constexpr int32_t kElementSignBox = 20040;
// Honoured by DrawSignage only; the hand-over to the host looks at the shown bit alone.
constexpr uint32_t kSignHidden = 0x10;
// Added to identifiers on the way to the host and taken off again by
// UpdateJunctionArmSignLocation. The largest identifier given out, 998, becomes 4998 and stays in
// the window.
constexpr int32_t kSignKeyBase = 4000;
constexpr int32_t kSignPostColour = 9;
// A post row read from a file is drawn and handed over up to this many posts.
constexpr int32_t kMostPosts = 100;

// Kinds, stages and part numbers of the sign records handed to the host.
constexpr int32_t kControlSignContainer = 40;
constexpr int32_t kControlSignBlock = 41;
constexpr int32_t kControlSignPost = 42;
constexpr int32_t kControlSignEnd = 43;
// A location goes to the host in up to two stages: the posts with their plates, and the laid-out
// callout. The stage also forms part of the record's key.
constexpr int32_t kStagePosts = 10;
constexpr int32_t kStageCallout = 20;
// Posts are numbered 100 to 199 at most, which keeps them apart from the plate part 50.
constexpr int32_t kFirstPostNumber = 100;
constexpr int32_t kSignPlatePart = 50;

template <typename T, typename F>
void ForEachIn(const LinkedList& list, F&& f) {
  // The link is read after f has run, so f must not free or unlink the item it is given.
  for (void* item = list.Head; item; item = HeaderOf(item)->Next) f(static_cast<T*>(item));
}

// Fills only pointers that are null, so an owner already set is never replaced.
void FillOwners(Junction* junction, JunctionSignageLocation* l) {
  if (!l->Junction) l->Junction = junction;
  if (!l->Arm) l->Arm = FindArmById(junction, l->SubEntityID);
}

// Copies from the location, so FillOwners has to run on that one first.
void FillSignOwners(JunctionSignageLocation* l, Signage* n) {
  if (!n->SignLocation) n->SignLocation = l;
  if (!n->Junction) n->Junction = l->Junction;
  if (!n->Arm) n->Arm = l->Arm;
}

bool ArmCarriesSigns(const JunctionArm* arm) {
  return arm && !(arm->Flags & kArmLeftOut) && (arm->Flags & kArmStandardApplied);
}

// Shown, placed, on a usable arm and clear of slip lanes.
bool LocationQualifies(const JunctionSignageLocation* l) {
  return (l->Flags & kSignShown) && !(l->Flags & kLocationPlacingFailed) && ArmCarriesSigns(l->Arm) &&
         IsSignLocationClearOfSlipLanes(l) == 1;
}

// The same sign as DrivingSideSign, but 1 when the location has no junction, so that it can be
// used before the owners are known.
double SideSign(const JunctionSignageLocation* l) {
  const Junction* junction = AsJunction(l->Junction);
  return junction && DrivingSideSign(junction) == -1 ? -1.0 : 1.0;
}

// Limits the count upward only; zero or a negative count passes through, and callers treat it as
// no posts.
int32_t PostCount(const JunctionSignageLocation* l) {
  return std::min(l->SignageConfig.NumberOfPosts, kMostPosts);
}

double PostRadius(const JunctionSignageLocation* l) { return std::max(0.0, l->SignageConfig.PostRadius); }

// Half the row of n posts d apart, so that the row is centred on the
// location.
double HalfRow(int32_t n, double d) { return ((n - 1) / 2) * d + (n % 2 == 0 ? d / 2 : 0.0); }

// Square to the way the sign faces, towards the side given by the driving side, so that the posts
// stand side by side behind the plate.
double RowDirection(const JunctionSignageLocation* l) {
  return l->Rotation + l->Alignment + SideSign(l) * kHalfPi;
}

// A position in the location's own frame: the post at the origin, its
// facing along the y axis.
sPoint InLocationFrame(const JunctionSignageLocation* l, const sPoint& position) {
  const double d = Distance(l->Location, position);
  // The post itself has no bearing from the post, so it is answered before the angle is
  // calculated.
  if (d == 0) return sPoint{0, 0, 0};
  const double b = CalcAngle(&l->Location, &position);
  // Subtracting the facing and adding a quarter turn brings the facing onto the y axis. A point
  // straight ahead of the post has b equal to Rotation + Alignment and ends at 90 degrees.
  return At(sPoint{0, 0, 0}, b + kHalfPi - (l->Rotation + l->Alignment), d);
}

// The block record through which a sign, post or container goes to the
// host. The sign description sits in the block's unnamed middle part, at
// the byte positions the extensions read.
struct SignControl {
  // The record starts zeroed, so a field not written below reaches the host as 0. Values are
  // copied in as bytes because the positions lie in an unnamed block and need not suit the
  // alignment of the type.
  CADAlignmentControl record{};
  void Double(size_t offset, double value) {
    std::memcpy(reinterpret_cast<uint8_t*>(&record) + offset, &value, sizeof value);
  }
  void Int(size_t offset, int32_t value) {
    std::memcpy(reinterpret_cast<uint8_t*>(&record) + offset, &value, sizeof value);
  }
  void Point(size_t offset, const sPoint& p) {
    Double(offset, p.x);
    Double(offset + 8, p.y);
    Double(offset + 16, p.z);
  }
};
// Stops the build when a field before the sign description changes size, since the host reads the
// description at fixed byte positions.
static_assert(offsetof(CADAlignmentControl, SignFields) == 168);
static_assert(std::is_standard_layout_v<CADAlignmentControl>);

// Byte positions of the sign description, shared with the host.
using namespace cad_sign;

// The values every record of a location carries.
SignControl LocationRecord(const JunctionSignageLocation* l, int32_t kind, int32_t stage) {
  SignControl c;
  c.record.Kind = kind;
  // The post stage starts from the datum, which carries the road height; the callout is laid out
  // around the post.
  c.Point(kAtDatum, stage == kStagePosts ? l->DatumPoint : l->Location);
  c.Point(kAtLocation, l->Location);
  c.Double(kAtBlockRotation, l->Alignment + l->Rotation - kHalfPi);
  c.Double(kAtPostRadius, PostRadius(l));
  c.Double(kAtRotation, l->Rotation);
  c.record.ContainerId = l->UniqueID + kSignKeyBase;
  c.record.SubPartKind = stage;
  c.record.UniqueID = l->UniqueID + kSignKeyBase;
  c.record.SubPartID = stage;
  c.record.UserData = l->SubEntityID;
  return c;
}

// Reduces the host's answers to 1 or -1, so that anything but 1 counts as refused.
int32_t HandOver(Junction* junction, int32_t mode, void* progress, SignControl& c) {
  return MaintainControlledSubEntity(junction, mode, progress, &c.record) == 1 ? 1 : -1;
}

// The tallest of the post's own height and its shown plates' tops (with 30
// mm above the highest); 0 without posts.
double PostHeight(const Junction* junction, const JunctionSignageLocation* l) {
  // A post of 2.5 m with a plate of 0.75 m mounted at 2.1 m becomes 2.88 m high: 2.1 + 0.75 and
  // 0.03 above. Hidden plates do not count.
  if (l->SignageConfig.NumberOfPosts <= 0) return 0;
  double h = l->SignageConfig.Height;
  const double above = 30 * CorvaldCadEntity::_1mm(junction);
  ForEachIn<const Signage>(l->Signs, [&](const Signage* n) {
    if (n->Flags & kSignShown) h = std::max(h, n->MountHeight + n->Height + above);
  });
  return h;
}

// The posts of a location; false at the first refused one.
bool HandOverPosts(Junction* junction, int32_t mode, void* progress, const JunctionSignageLocation* l, double height) {
  const int32_t n = PostCount(l);
  const double d = l->SignageConfig.PostSeparation;
  const int32_t colour = GetRGBColour(kSignPostColour);
  auto post = [&](int32_t number, double offset) {
    SignControl c = LocationRecord(l, kControlSignPost, kStagePosts);
    c.Double(kAtPostHeight, height);
    c.Int(kAtPostColour, colour);
    c.Point(kAtPostPosition, offset == 0 ? l->Location : At(l->Location, RowDirection(l), offset));
    c.Double(kAtPostRowOffset, -offset);
    c.record.SubPartID = number;
    return HandOver(junction, mode, progress, c) == 1;
  };
  // Without a usable separation the posts would all stand at one point, so a single one is handed
  // over.
  if (n == 1 || d <= 0) return post(kFirstPostNumber, 0);
  // Half the row's length. Three posts 1 m apart give h = 1 and the offsets 1, 0, -1; four give
  // 1.5 and the offsets 1.5, 0.5, -0.5, -1.5.
  const double h = HalfRow(n, d);
  for (int32_t i = 0; i < n; ++i)
    if (!post(kFirstPostNumber + i, h - i * d)) return false;
  return true;
}

// A sign's block name is joined into a path by the host: a name that is not
// a plain file name is not handed over. A sign without a block name is (the
// host keeps its place and makes no block for it).
bool HandsOverBlock(const Signage* n) {
  const std::u16string name = sCharString(n->BlockName);
  return name.empty() || IsPlainFileName(name);
}

// The shown signs of a location in one stage; false at the first refused
// one.
bool HandOverSigns(Junction* junction, int32_t mode, void* progress, JunctionSignageLocation* l, int32_t stage) {
  const int32_t colour = GetRGBColour(kSignPostColour);
  bool all = true;
  for (void* item = l->Signs.Head; item && all; item = HeaderOf(item)->Next) {
    auto* n = static_cast<Signage*>(item);
    if (!(n->Flags & kSignShown)) continue;
    FillSignOwners(l, n);
    // A sign without a folder gets one looked up here and keeps it in the record, so the search is
    // not repeated once it has succeeded.
    if (!n->BlockFolder || sCharString(n->BlockFolder).empty()) FindSignBlockFolder(n);
    if (!HandsOverBlock(n)) continue;
    SignControl c = LocationRecord(l, kControlSignBlock, stage);
    // These two strings must live until HandOver returns, since the record only points at their
    // characters.
    const std::u16string name = sCharString(n->BlockName);
    const std::u16string folder = sCharString(n->BlockFolder);
    c.record.Name = name.c_str();
    c.record.Folder = folder.c_str();
    c.Double(kAtSignHeight, n->Height);
    c.Double(kAtSignWidth, n->Width);
    sPoint position{};
    double direction = 0;
    if (stage == kStagePosts) {
      GetSignPlatePosition(n, &position, &direction, 1.0);
      // In the post stage the direction is given relative to the location's own, as the host turns
      // the whole block by that. In the callout stage the sector angle already is relative.
      c.Double(kAtPlateDirection, direction - (l->Rotation + l->Alignment));
      // A plate without a mounting height of its own is hung at the height of the post.
      c.Double(kAtMountHeight, n->MountHeight > 0 ? n->MountHeight : l->SignageConfig.Height);
    } else {
      position = n->CalloutRectangle[0];
      c.Double(kAtPlateDirection, n->CalloutAngle);
    }
    c.Point(kAtPlatePosition, position);
    c.Point(kAtPlateInFrame, InLocationFrame(l, position));
    c.Int(kAtShape, n->Shape);
    c.Int(kAtSignColour, colour);
    // The sign's own key replaces that of the location, while ContainerId still names the location
    // it belongs to.
    c.record.UniqueID = n->UniqueID + kSignKeyBase;
    c.record.SubPartID = stage == kStagePosts ? kSignPlatePart : 0;
    all = HandOver(junction, mode, progress, c) == 1;
  }
  return all;
}

}  // namespace

// Gives the middle of the plate and the way it faces: sideways from the post by MountOffset, then
// one post radius against the facing when there are posts. Without a location it answers false and
// writes nothing; either output may be null. The factor scales the two distances, not the
// location.
bool GetSignPlatePosition(const Signage* sign, sPoint* position, double* direction, double factor) {
  const JunctionSignageLocation* l = sign ? sign->SignLocation : nullptr;
  if (!l) return false;
  const double s = SideSign(l);
  sPoint p = l->Location;
  if (sign->MountOffset != 0) p = At(p, l->Rotation + l->Alignment + s * kHalfPi, -sign->MountOffset * factor);
  const double a = l->Rotation + l->Alignment - s * sign->Rotation;
  if (l->SignageConfig.NumberOfPosts > 0) p = At(p, a, -PostRadius(l) * factor);
  if (position) *position = p;
  if (direction) *direction = a;
  return true;
}

// Draws the posts as circles and the datum as a cross joined to the post. 0 means that drawing was
// stopped; a location with nothing to draw answers 1.
int32_t DrawSignLocation(DoFuncData* context, JunctionSignageLocation* l) {
  if (!context || !l) return 1;
  Junction* junction = AsJunction(l->Junction);
  if (!junction) return 1;
  const double r = PostRadius(l);
  const int32_t n = PostCount(l);
  const double d = l->SignageConfig.PostSeparation;
  if (IsJunctionElementVisible(junction, kElementSignSymbol)) {
    // A row needs several posts, a separation and a radius. When one of them is lacking, a single
    // circle at the location stands for them all.
    if (n > 1 && d > 0 && r > 0) {
      const double h = HalfRow(n, d);
      for (int32_t i = 0; i < n; ++i) {
        const sPoint centre = At(l->Location, RowDirection(l), -h + i * d);
        if (DrawElementCircle(context, junction, kElementSignSymbol, 0, &centre, r) == 0) return 0;
      }
    } else if (n > 0) {
      if (DrawElementCircle(context, junction, kElementSignSymbol, 0, &l->Location, r) == 0) return 0;
    }
  }
  if (IsJunctionElementVisible(junction, kElementSignDatum)) {
    DrawSignPostSymbol(context, &l->Location, &l->DatumPoint, kElementSignDatum, junction);
    // Two diagonals through the datum, each two radii long, make the cross.
    for (const double a : {kPi / 4, 3 * kPi / 4}) {
      const sPoint from = At(l->DatumPoint, a, r);
      const sPoint to = At(l->DatumPoint, a, -r);
      DrawSignPostSymbol(context, &from, &to, kElementSignDatum, junction);
    }
  }
  return context->Abort ? 0 : 1;
}

int32_t DrawSign(DoFuncData* context, Signage* sign) {
  if (!context || !sign || !sign->SignLocation) return 1;
  JunctionSignageLocation* l = sign->SignLocation;
  Junction* junction = AsJunction(l->Junction);
  if (!junction || !IsJunctionElementVisible(junction, kElementSignSymbol)) return 1;
  // A sign without a width is still shown, as a bar one metre long.
  const double w = sign->Width > 0 ? sign->Width : CorvaldCadEntity::_1m(junction);
  const double s = SideSign(l);
  sPoint p{};
  double a = 0;
  GetSignPlatePosition(sign, &p, &a, 1.0);
  const sPoint from = At(p, a + s * kHalfPi, w / 2);
  const sPoint to = At(p, a - s * kHalfPi, w / 2);
  DrawSignPostSymbol(context, &from, &to, kElementSignSymbol, junction);
  if ((l->Flags & kLocationHasCallout) && IsJunctionElementVisible(junction, kElementSignBox)) {
    // A location read from a drawing may not have been laid out yet, and the rectangles drawn
    // below would then hold no layout.
    if (!(l->LayoutFlags & kLocationCalloutLaidOut)) {
      ForEachIn<Signage>(l->Signs, [&](Signage* n) { FillSignOwners(l, n); });
      LayOutSignCallouts(l);
    }
    sPLine box;
    // The corners are numbered in pairs, right before left, so 2, 1, 3, 4 and back to 2 goes round
    // the edge; 1, 2, 3, 4 would cross over.
    for (const int32_t k : {2, 1, 3, 4, 2}) box.Add(sign->CalloutRectangle[k].x, sign->CalloutRectangle[k].y,
                                                    sign->CalloutRectangle[k].z);
    const int32_t status = DrawElementPolyline(context, junction, l->Arm, kElementSignBox, 0, &box);
    DropsPLineVertexList(&box);
    if (status == 0) return 0;
  }
  return context->Abort ? 0 : 1;
}

// Draws the shown signs of locations that qualify. A junction with its signage switched off is a
// success with nothing drawn, and only an inactive junction gives -1.
int32_t DrawSignage(CorvaldCadEntity* record, DoFuncData* context) {
  if (!IsActiveJunction(record, true)) return -1;
  Junction* junction = AsJunction(record);
  if (!context || !(junction->Flags & kJunctionSignageOn) || !IsJunctionElementVisible(junction, kElementSignSymbol))
    return 1;
  for (void* item = junction->Signage.Locations.Head; item && !context->Abort; item = HeaderOf(item)->Next) {
    auto* l = static_cast<JunctionSignageLocation*>(item);
    FillOwners(junction, l);
    if (!LocationQualifies(l)) continue;
    if (DrawSignLocation(context, l) == 0) break;
    for (void* sign = l->Signs.Head; sign && !context->Abort; sign = HeaderOf(sign)->Next) {
      auto* n = static_cast<Signage*>(sign);
      FillSignOwners(l, n);
      if ((n->Flags & kSignShown) && !(n->Flags & kSignHidden)) DrawSign(context, n);
    }
  }
  return 1;
}

// Hands each qualifying location to the host as a container record, its posts and plates, and an
// end record, then the same for a callout. The first location that fails ends the run; locations
// handed over before it are not withdrawn.
int32_t OutputJunctionSignage(CorvaldCadEntity* record, int32_t mode, void* progress) {
  if (!IsActiveJunction(record, true)) return -1;
  Junction* junction = AsJunction(record);
  if (!IsRoundaboutWithinRoundel(junction)) return -1;
  if (!(junction->Flags & kJunctionSignageOn) || !IsJunctionElementVisible(junction, kElementSignSymbol)) return 1;
  for (void* item = junction->Signage.Locations.Head; item; item = HeaderOf(item)->Next) {
    auto* l = static_cast<JunctionSignageLocation*>(item);
    FillOwners(junction, l);
    if (!LocationQualifies(l)) continue;
    int32_t result = 1;
    const double height = PostHeight(junction, l);
    SignControl container = LocationRecord(l, kControlSignContainer, kStagePosts);
    if (HandOver(junction, mode, progress, container) != 1) return -1;
    // Posts go before the plates, and refused posts skip the plates. A height of 0 means the
    // location has no posts, which is no failure.
    const bool posts = height <= 0 || HandOverPosts(junction, mode, progress, l, height);
    if (!posts || !HandOverSigns(junction, mode, progress, l, kStagePosts)) result = -1;
    // The end record is sent even when a post or a plate was refused, so that the container opened
    // above is closed before the failure is returned.
    SignControl end = LocationRecord(l, kControlSignEnd, kStagePosts);
    if (HandOver(junction, mode, progress, end) != 1) return -1;
    if (result != 1) return result;
    if (!(l->Flags & kLocationHasCallout)) continue;
    SignControl callout = LocationRecord(l, kControlSignContainer, kStageCallout);
    if (HandOver(junction, mode, progress, callout) != 1) return -1;
    if (!HandOverSigns(junction, mode, progress, l, kStageCallout)) result = -1;
    SignControl calloutEnd = LocationRecord(l, kControlSignEnd, kStageCallout);
    if (HandOver(junction, mode, progress, calloutEnd) != 1) return -1;
    if (result != 1) return result;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Editing, transformation and arm edits

namespace {

Placement PlacementOf(JunctionSignageLocation* l) {
  Junction* junction = AsJunction(l->Junction);
  return Placement{l, junction, l->Arm, static_cast<double>(DrivingSideSign(junction)), junction->Location};
}

// The inverse of PlaceAlong and the two line placements: finds the offsets that would put the post
// at the picked point. The offsets change only on success. Lateral methods 60 to 65 cannot be
// moved and give -1.
int32_t MoveAlongLine(JunctionSignageLocation* l, const sPoint& picked) {
  const Placement p = PlacementOf(l);
  const JunctionArm* arm = p.arm;
  const SignageConfig& c = l->SignageConfig;
  const bool exit = c.PositionMethod == 5;
  const JunctionArmCalculatedLines& lines = exit ? arm->Exit.CalculatedLines : arm->Entry.CalculatedLines;
  const sPLine* base = nullptr;
  switch (c.LateralMethod) {
    case 10:
    case 11: base = &lines.OuterDefinitionLine; break;
    case 12:
    case 13: base = &lines.InnerDefinitionLine; break;
    case 14: base = &arm->AdjustedAlignment; break;
    default: return -1;
  }
  sPoint reference{};
  if (!(exit ? ExitReference(p, &reference) : EntryReference(p, &reference))) return -1;
  sPoint q{};
  double tq = 0, b = 0, tr = 0;
  if (!NearestOnPolyline(base, picked, &q, &tq, &b) || !NearestOnPolyline(base, reference, nullptr, &tr)) return -1;
  sPoint x{};
  // Crosses the line square to the base at its nearest point with a parallel through the picked
  // point. Only the sideways distance counts this way, even when the point lies beyond the end of
  // the base line.
  if (CalcBearingsIntersectionPt(&q, b + kHalfPi, &picked, b, &x) != 0) x = picked;
  const double d = Distance(q, x);
  int32_t side = SideOfBearing(&q, b, &x);
  if (side == 0) side = 1;
  // The reversals repeat the signs with which the placement offsets the inner line and the exit
  // lines, so that the post comes back on the side it was dropped on.
  if (c.LateralMethod == 12 || c.LateralMethod == 13) side = -side;
  if (exit) side = -side;
  const double kerb = c.LateralMethod == 11 ? p.junction->CurbOffset : 0.0;
  // The placement adds the kerb offset again for method 11, so it is taken off here: 2.0 m from
  // the line with a kerb offset of 0.5 m stores a size of 1.5 m.
  l->SignageConfig.LateralOffset = -side * p.s * (d - kerb);
  // Both distances run along the base line. A reference at 50 m and a foot at 30 m give an offset
  // of 20 m, which PlaceAlong turns back into 30 m.
  l->SignageConfig.LongitudalOffset = tr - tq;
  return 1;
}

// The inverse of PositionRadially: the distance from the centre gives the lateral offset by the
// same radii, and the turn from OriginPoint the longitudinal one. OriginPoint must therefore come
// from an earlier placement.
int32_t MoveRadially(JunctionSignageLocation* l, const sPoint& picked) {
  const Placement p = PlacementOf(l);
  const JunctionRoundabout* r = AsRoundabout(p.junction);
  if (!r) return -1;
  const double a = Distance(p.centre, picked);
  const double outside = JunctionRoundabout::OutsideETWRadius(p.junction);
  double lateral = 0;
  switch (l->SignageConfig.LateralMethod) {
    case 10: lateral = a - outside; break;
    case 11: lateral = a - (outside + p.junction->CurbOffset); break;
    case 12: lateral = r->CentreIslandDiameter / 2 + r->ApronWidth + r->InsideLaneOffset - a; break;
    case 13: lateral = r->CentreIslandDiameter / 2 - a; break;
    // A refused move leaves the location as it was.
    default: return -1;
  }
  const double turn = CalcIncludedAngleWithCenter(&l->OriginPoint, &picked, &p.centre);
  l->SignageConfig.LateralOffset = lateral;
  // Stored as an arc length on the circle through the picked point. The placement divides by that
  // same radius and multiplies by s again, and so gets the turn back.
  l->SignageConfig.LongitudalOffset = turn * a * p.s;
  // With the Control key held the sign also turns with the post round the circle, since the
  // Alignment itself does not follow the longitudinal offset.
  if (platform::CurrentServices().ControlKeyDown()) l->Rotation = turn;
  return 1;
}

// The inverse of PositionAtIsland: crosses the line through the corner along g with the one
// through the picked point along f and measures both steps from there. Parallel directions have no
// such point and leave the offsets as they were.
int32_t MoveAtIsland(JunctionSignageLocation* l, const sPoint& picked) {
  const Placement p = PlacementOf(l);
  sPoint base{};
  double f = 0, g = 0;
  if (!IslandFrame(p, &base, &f, &g)) return -1;
  sPoint x{};
  if (CalcBearingsIntersectionPt(&base, g, &picked, f, &x) != 0) return -1;
  double lateral = Distance(picked, x);
  double longitudinal = Distance(base, x);
  const int32_t sideG = SideOfBearing(&base, g, &picked);
  const int32_t sideF = SideOfBearing(&base, f, &picked);
  const int32_t m = l->SignageConfig.PositionMethod;
  // At these two corners the directions lie mirrored to those at the other two, so both signs turn
  // round.
  if (m == 50 || m == 53) {
    lateral = -(sideG * p.s * lateral);
    longitudinal = sideF * p.s * longitudinal;
  } else {
    lateral = sideG * p.s * lateral;
    longitudinal = -(sideF * p.s * longitudinal);
  }
  l->SignageConfig.LateralOffset = lateral;
  l->SignageConfig.LongitudalOffset = longitudinal;
  return 1;
}

// Frees the junction's locations of the arm that match.
template <typename Match>
int32_t DropArmLocations(CorvaldCadEntity* record, const JunctionArm* arm, Match match) {
  Junction* junction = AsJunction(record);
  if (!junction || !arm) return -1;
  for (void* item = junction->Signage.Locations.Head; item;) {
    void* next = HeaderOf(item)->Next;
    auto* l = static_cast<JunctionSignageLocation*>(item);
    // The pointer decides when there is one. The arm index is asked only for a location not bound
    // yet, and an index of 0 or less belongs to no arm.
    const bool ofArm = l->Arm ? l->Arm == arm : (l->SubEntityID > 0 && l->SubEntityID == arm->ArmIndex);
    if (ofArm && match(l->SignageConfig)) {
      RemoveFromList(item);
      DropSignageLocation(l);
    }
    item = next;
  }
  return 1;
}

}  // namespace

// Changes only the stored offsets and, for a radial move, possibly the rotation. Location stays
// where it is until CalculateSignLocationPosition runs, which is left to the caller.
int32_t MoveSignLocation(JunctionSignageLocation* location, const sPoint* point, int32_t method) {
  if (!location || !point || !AsJunction(location->Junction) || !location->Arm) return -1;
  const sPoint picked{point->x, point->y, 0};
  switch (method) {
    case 1:
    case 5: return MoveAlongLine(location, picked);
    case 2:
    case 3:
    case 4: return MoveRadially(location, picked);
    case 50:
    case 51:
    case 52:
    case 53: return MoveAtIsland(location, picked);
    default: return -1;
  }
}

int32_t MoveJunctionSignGrip(CorvaldCadEntity* record, DwgEntityGrip* grip, const sPoint* point) {
  Junction* junction = AsJunction(record);
  if (!junction || !grip || !point) return -1;
  auto* l = static_cast<JunctionSignageLocation*>(grip->Entity);
  if (!l || HeaderOf(l)->StructID != kStructIdJunctionSignageLocation) {
    // The host's object layer hands the grip back with its own record as the
    // entity: the grip's number is the location's place in the list.
    void* item = junction->Signage.Locations.Head;
    for (int32_t i = 0; item && i < grip->Number; ++i) item = HeaderOf(item)->Next;
    if (!item || grip->Number < 0) return -1;
    l = static_cast<JunctionSignageLocation*>(item);
  }
  bool own = false;
  // The location is looked for by its address, as a grip may belong to another copy of the
  // junction, whose records must not be changed here.
  for (void* item = junction->Signage.Locations.Head; item && !own; item = HeaderOf(item)->Next) own = item == l;
  if (!own) {
    // A grip of another copy of the junction: the location at the same place
    // in this junction's list.
    int32_t position = 0;
    bool found = false;
    const Junction* other = AsJunction(l->Junction);
    if (other)
      for (void* item = other->Signage.Locations.Head; item; item = HeaderOf(item)->Next, ++position)
        if (item == l) {
          found = true;
          break;
        }
    // The location is not in the list of its own junction either, so it has no place that could be
    // matched.
    if (!found) return -1;
    void* item = junction->Signage.Locations.Head;
    for (int32_t i = 0; item && i < position; ++i) item = HeaderOf(item)->Next;
    if (!item) return -1;
    l = static_cast<JunctionSignageLocation*>(item);
  }
  FillOwners(junction, l);
  if (grip->Type == kGripSignMove) {
    const int32_t moved = MoveSignLocation(l, point, l->SignageConfig.PositionMethod);
    if (moved != 1) return moved;
  } else if (grip->Type == kGripSignRotate) {
    // The Alignment comes from the geometry and is set at each placement, so only the difference
    // is stored as the user's turn.
    l->Rotation = CalcAngle(&l->Location, point) - l->Alignment;
  } else {
    return -1;
  }
  // The answer is 1 even when the new offsets cannot be placed. The edit stays in the record and
  // the failure flag tells of it.
  CalculateSignLocationPosition(l);
  return 1;
}

// Takes back a change the user made to the host's block. With testOnly it changes no offsets and
// answers 1 when the block has moved or turned, -1 when it still stands as placed. Otherwise it
// takes over position and rotation and places the location again.
int32_t UpdateJunctionArmSignLocation(CorvaldCadEntity* record, int32_t armIndex, int32_t identifier,
                                      const sPoint* point, double rotation, int32_t recalculate, int32_t testOnly) {
  Junction* junction = AsJunction(record);
  if (!junction || !point) return -1;
  const sPoint p{point->x, point->y, 0};
  JunctionArm* arm = FindArmById(junction, armIndex);
  if (!arm) return -1;
  // Accepts the host's key as well as the plain identifier: 4012 becomes 12.
  if (identifier >= kSignKeyBase) identifier -= kSignKeyBase;
  if (identifier <= 0) return -1;
  JunctionSignageLocation* l = nullptr;
  for (void* item = junction->Signage.Locations.Head; item && !l; item = HeaderOf(item)->Next) {
    auto* candidate = static_cast<JunctionSignageLocation*>(item);
    if (candidate->UniqueID == identifier && candidate->SubEntityID == arm->ArmIndex) l = candidate;
  }
  if (!l) return -1;
  FillOwners(junction, l);
  ForEachIn<Signage>(l->Signs, [&](Signage* n) { FillSignOwners(l, n); });
  auto refresh = [&] {
    if (CalculateSignLocationPosition(l) == 1 && (l->Flags & kLocationHasCallout)) LayOutSignCallouts(l);
  };
  if (testOnly) {
    // A block at -90 degrees stands as one at 270: the turn is compared
    // round the circle.
    const double turn = std::fabs(modAngle(rotation - (l->Rotation + l->Alignment - kHalfPi)));
    // More than one millimetre or a tenth of a degree counts as a change; less is taken for
    // rounding in the host.
    if (Distance(p, l->Location) > CorvaldCadEntity::_1mm(junction) || turn > 0.1 * kDegreesToRadians) return 1;
    if (recalculate) refresh();
    return -1;
  }
  // A move the location's method refuses leaves its offsets as they were;
  // the block's turn is taken all the same (the inverse of the turn the
  // block was handed over with).
  MoveSignLocation(l, &p, l->SignageConfig.PositionMethod);
  // The block went out turned by Alignment + Rotation - 90 degrees. With an Alignment of 30
  // degrees and a block at -50, the Rotation is -50 - 30 + 90 = 10 degrees.
  l->Rotation = rotation - l->Alignment + kHalfPi;
  refresh();
  return 1;
}

// Moves the stored results along with the drawing, the callout layout included, so the signs stay
// right without a new calculation. The offsets in SignageConfig are not touched.
int32_t TransformSignage(CorvaldCadEntity* record, const sMatrix* matrix) {
  Junction* junction = AsJunction(record);
  if (!IsActiveJunction(record, false) || !junction || !matrix) return -1;
  ForEachIn<JunctionSignageLocation>(junction->Signage.Locations, [&](JunctionSignageLocation* l) {
    // Angles turn about the post before it moves; Rotation is relative to
    // Alignment and stays.
    MatrixTransformAngle(matrix, &l->Location, &l->Alignment);
    MatrixTransformAngle(matrix, &l->Location, &l->TrafficDirection);
    for (sPoint* q : {&l->Location, &l->AssociateLocation, &l->DatumPoint, &l->BaselinePoint, &l->OriginPoint})
      MatrixTransformPt(matrix, q);
    for (sPoint& q : l->CalloutBox) MatrixTransformPt(matrix, &q);
    ForEachIn<Signage>(l->Signs, [&](Signage* n) {
      for (sPoint& q : n->CalloutRectangle) MatrixTransformPt(matrix, &q);
    });
  });
  return 1;
}

// Only method 21 depends on the crossing alone. Method 22 falls back to the side's own points, so
// those locations survive the removal of a crossing.
int32_t DropArmCrossingSignLocations(CorvaldCadEntity* junction, const JunctionArm* arm) {
  return DropArmLocations(junction, arm, [](const SignageConfig& c) {
    return (c.PositionMethod == 1 || c.PositionMethod == 5) && c.LongitudalMethod == 21;
  });
}

// These positions are measured from the island's corners and cannot be placed once the island is
// gone.
int32_t DropArmIslandSignLocations(CorvaldCadEntity* junction, const JunctionArm* arm) {
  return DropArmLocations(junction, arm,
                          [](const SignageConfig& c) { return c.PositionMethod >= 50 && c.PositionMethod <= 53; });
}

int32_t DropArmSignLocations(CorvaldCadEntity* junction, const JunctionArm* arm) {
  return DropArmLocations(junction, arm, [](const SignageConfig&) { return true; });
}

// Adds a move and a rotate grip for each shown and placed location. Signage that is switched off
// gets none and still answers 1.
int32_t AddSignLocationGrips(CorvaldCadEntity* record, DwgEntityGripList* list) {
  Junction* junction = AsJunction(record);
  if (!junction || !list) return -1;
  if (!(junction->Flags & kJunctionSignageOn) || !IsJunctionElementVisible(junction, kElementSignSymbol)) return 1;
  int32_t number = 0;
  // The number counts the skipped locations too, because MoveJunctionSignGrip uses it as the place
  // in the list.
  for (void* item = junction->Signage.Locations.Head; item; item = HeaderOf(item)->Next, ++number) {
    auto* l = static_cast<JunctionSignageLocation*>(item);
    FillOwners(junction, l);
    if (!ArmCarriesSigns(l->Arm) || (l->Flags & (kSignShown | kLocationPlacingFailed)) != kSignShown) continue;
    const std::u16string name = sCharString(l->Name);
    const std::u16string move = u"Pathora Roundabout\nMove Sign\n'" + name + u"'";
    const std::u16string rotate = u"Pathora Roundabout\nRotate Sign\n'" + name + u"'";
    if (DwgEntityGrip* grip = NewDwgEntityGrip(list, l, kGripSignMove, number, &l->Location, 0, move.c_str()))
      grip->Colour = 5;
    // One metre from the post in the direction it faces, so a rotate grip that is not dragged
    // gives back the present rotation.
    const sPoint aim = At(l->Location, l->Rotation + l->Alignment, CorvaldCadEntity::_1m(junction));
    if (DwgEntityGrip* grip = NewDwgEntityGrip(list, l, kGripSignRotate, number, &aim, 0, rotate.c_str())) {
      grip->Colour = 18;
      grip->AnchorPoint = l->Location;
      grip->AnchorFlag = 1;
    }
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Design check

namespace {

constexpr int16_t kTestLateralOffset = 150;
constexpr int16_t kTestLongitudinalOffset = 151;
constexpr int16_t kTestPostHeight = 152;
constexpr int16_t kTestPostRotation = 153;
constexpr int16_t kTestNumberOfPosts = 154;
constexpr int16_t kTestPostSeparation = 155;
constexpr int16_t kTestPostRadius = 156;
constexpr int16_t kTestInRoadway = 157;
constexpr int16_t kTestOppositeSide = 159;
constexpr int16_t kTestMountHeight = 160;
constexpr int16_t kTestMountOffset = 161;
constexpr int16_t kTestSignRotation = 162;
constexpr int16_t kTestMandatorySign = 163;
constexpr int16_t kTestPlateOverlap = 164;
// Limits the signs checked for each location, and with that the comparison of pairs, to 50.
constexpr int32_t kCheckedSigns = 50;
constexpr int32_t kArmNameChars = 100;

// Empty for a null arm; the last character is always the terminator.
std::u16string ArmName(JunctionArm* arm) {
  char16_t text[kArmNameChars] = {};
  if (arm) GetJunctionArmName(arm, text, kArmNameChars);
  text[kArmNameChars - 1] = u'\0';
  return text;
}

// Null when the drawing has no angular units set; the checks then get no display factor.
const double* AngularDisplayFactor(const Junction* junction) {
  const DrawingSettings* settings = junction->HostData.DrawingSettings;
  return settings && settings->ReportingAngularUnits ? &settings->ReportingAngularUnits->Factor : nullptr;
}

void Warn(Junction* junction, int16_t test, const std::u16string& name, const char16_t* subName, const sPoint& at) {
  AddWarningSymbol(&junction->Warnings, kWarningTypeFinding, test, 0, 0, name.c_str(), subName, nullptr, nullptr,
                   nullptr, nullptr, nullptr, &at, nullptr, &junction->HostData, nullptr);
}

// Where a roundabout post stands against the circulatory carriageway: 0
// clear, else the warning.
int16_t RoundaboutPostFinding(const Junction* junction, const JunctionSignageLocation* l) {
  const JunctionRoundabout* r = AsRoundabout(const_cast<Junction*>(junction));
  const SignageConfig& c = l->SignageConfig;
  const double post = PostRadius(l);
  const double o = c.LateralOffset;
  const double outside = JunctionRoundabout::OutsideETWRadius(junction);
  const double kerb = junction->CurbOffset;
  double g = r->CentreIslandDiameter / 2;
  bool in = false;
  switch (c.LateralMethod) {
    case 10:
    case 12:
    // An offset counts as in the carriageway only when it reaches more than a post's diameter past
    // the edge. With a radius of 0.05 m, -0.08 m still passes and -0.15 m does not.
    case 13: in = o < -2 * post; break;
    case 11:
      g += kerb;
      in = o < kerb - 2 * post;
      break;
    default: break;
  }
  // Tells a post in the carriageway from one beyond it. With an island radius of 10 m, an outside
  // radius of 20 m and a kerb offset of 0.5 m the limit is -10.5 m: an offset of -3 m is in the
  // roadway, one of -12 m on the opposite side.
  if (in) return g - (outside + kerb) > o ? kTestOppositeSide : kTestInRoadway;
  // The two end posts of a row: those set outward of the carriageway stand
  // in it when they reach inside the outside circle; the others when they
  // reach beyond the island.
  const int32_t n = PostCount(l);
  const double d = c.PostSeparation;
  if (n < 2 || d <= 0) return 0;
  const double h = HalfRow(n, d);
  const bool outward = c.LateralMethod == 10 || c.LateralMethod == 11;
  // Checking both ends is meant to cover the row, whose other posts stand between them.
  for (const double offset : {-h, h}) {
    const sPoint end = At(l->Location, RowDirection(l), offset);
    const double fromCentre = Distance(end, junction->Location);
    const bool endIn = outward ? fromCentre - post < outside : fromCentre > g - post;
    if (endIn) return (g - post) - (outside + kerb) > o ? kTestOppositeSide : kTestInRoadway;
  }
  return 0;
}

int16_t LinePostFinding(const Junction* junction, const JunctionSignageLocation* l) {
  const SignageConfig& c = l->SignageConfig;
  const double post = PostRadius(l);
  const double circle = JunctionRoundabout::OutsideETWRadius(junction) + junction->CurbOffset;
  if (PointInCircle(&junction->Location, circle, &l->Location) < post) return kTestInRoadway;
  if (c.LateralMethod < 10 || c.LateralMethod > 13) return 0;
  const bool entry = c.PositionMethod == 1;
  // A post away from the arm's lanes has nothing to be measured against and gives no finding.
  if (!JunctionPointNearArmLanes(junction, l->Arm, entry, &l->Location)) return 0;
  const JunctionArmCalculatedLines& lines = entry ? l->Arm->Entry.CalculatedLines : l->Arm->Exit.CalculatedLines;
  const bool outer = c.LateralMethod <= 11;
  const sPLine* own = outer ? &lines.OuterDefinitionLine : &lines.InnerDefinitionLine;
  const sPLine* other = outer ? &lines.InnerDefinitionLine : &lines.OuterDefinitionLine;
  sPoint q{};
  // Without a foot on its own edge the side cannot be told, and the nearer finding is reported.
  if (!NearestOnPolyline(own, l->Location, &q)) return kTestInRoadway;
  int32_t crossings = 0;
  if (!sPLine::IsEmpty(other)) {
    sPLine hits;
    sPLine::Zap(&hits);
    // Counts how often the way from the post to its own edge crosses the other one. One crossing
    // means that the post stands beyond the far edge; none or two mean that it is between them. A
    // negative answer is taken as no crossing.
    crossings = std::max(0, IntersectsPLineAndLine(&hits, other, &l->Location, &q, false, nullptr, nullptr));
    sPLine::Drop(&hits);
  }
  return crossings % 2 == 1 ? kTestOppositeSide : kTestInRoadway;
}

// Compares the sign's mounting values with the ranges of its standard. A sign without a standard
// has no ranges and is left alone.
void CheckSign(Junction* junction, DesignCheckContext* context, Signage* n) {
  const DesignStandard_Signage* g = n->Standard;
  if (!g) return;
  const JunctionSignageLocation* l = n->SignLocation;
  const std::u16string name = ArmName(n->Arm);
  char16_t type[64] = {};
  GetSignageTypeText(n, type, static_cast<int32_t>(sizeof type));
  const std::u16string subName = sCharString(n->Name) + u" [" + type + u"]";
  SetCheckItemTexts(context, name.c_str(), subName.c_str());
  SetCheckLocation(context, l ? &l->Location : nullptr, nullptr);
  const double scale = CorvaldCadEntity::LengthScale(junction);
  const int16_t arm = static_cast<int16_t>(n->Arm ? n->Arm->ArmIndex : 0);
  CheckValueRange(context, kTestMountHeight, arm, 0, n->MountHeight, &g->MountHeight, &scale, nullptr);
  CheckValueRange(context, kTestMountOffset, arm, 0, n->MountOffset, &g->MountOffset, &scale, nullptr);
  SetCheckUnitsLabel(context, u"\u00b0");
  CheckValueRange(context, kTestSignRotation, arm, 0, n->Rotation, &g->Rotation, &kCheckFactorAngle,
                  AngularDisplayFactor(junction));
  // Taken back at once, or the lengths checked next would be labelled in degrees.
  SetCheckUnitsLabel(context, nullptr);
}

}  // namespace

// Compares the plates as two lines seen from above and leaves their heights to the caller. Plates
// without a width never cross.
bool SignPlatesCross(const Signage* first, const Signage* second) {
  if (!first || !second || !(first->Width > 0) || !(second->Width > 0)) return false;
  sPoint ends[2][2];
  const Signage* signs[2] = {first, second};
  for (int32_t i = 0; i < 2; ++i) {
    sPoint p{};
    double a = 0;
    if (!GetSignPlatePosition(signs[i], &p, &a, 1.0)) return false;
    const double s = SideSign(signs[i]->SignLocation);
    ends[i][0] = At(p, a + s * kHalfPi, signs[i]->Width / 2);
    ends[i][1] = At(p, a - s * kHalfPi, signs[i]->Width / 2);
  }
  return LinesIntersectWithinLength(&ends[0][0], &ends[0][1], &ends[1][0], &ends[1][1], nullptr) == 1;
}

bool CheckSignLocation(Junction* junction, DesignCheckContext* context, JunctionSignageLocation* l) {
  if (!junction || !context || !l) return true;
  const std::u16string name = ArmName(l->Arm);
  SetCheckItemTexts(context, name.c_str(), sCharPtr(l->Name));
  SetCheckLocation(context, &l->Location, nullptr);
  // The range checks need a standard, while the findings on where the post stands follow in either
  // case.
  if (const DesignStandard_SignageLocation* s = l->Standard) {
    const double scale = CorvaldCadEntity::LengthScale(junction);
    const SignageConfig& c = l->SignageConfig;
    const int16_t arm = static_cast<int16_t>(l->Arm ? l->Arm->ArmIndex : 0);
    CheckValueRange(context, kTestLateralOffset, arm, 0, c.LateralOffset, &s->LateralOffset, &scale, nullptr);
    CheckValueRange(context, kTestLongitudinalOffset, arm, 0, c.LongitudalOffset, &s->LongitudalOffset, &scale,
                    nullptr);
    CheckValueRange(context, kTestPostHeight, arm, 0, c.Height, &s->Height, &scale, nullptr);
    CheckValueRange(context, kTestPostSeparation, arm, 0, c.PostSeparation, &s->PostSeparation, &scale, nullptr);
    CheckValueRange(context, kTestPostRadius, arm, 0, c.PostRadius, &s->PostRadius, &scale, nullptr);
    CheckCountRange(context, kTestNumberOfPosts, arm, 0, c.NumberOfPosts, &s->NumberOfPosts);
    SetCheckUnitsLabel(context, u"\u00b0");
    CheckValueRange(context, kTestPostRotation, arm, 0, l->Rotation, &s->Rotation, &kCheckFactorAngle,
                    AngularDisplayFactor(junction));
    SetCheckUnitsLabel(context, nullptr);
  }
  const int32_t position = l->SignageConfig.PositionMethod;
  int16_t finding = 0;
  if (HeaderOf(junction)->StructID == kStructIdJunctionRoundabout && position >= 2 && position <= 4)
    finding = RoundaboutPostFinding(junction, l);
  else if (l->Arm && (position == 1 || position == 5))
    finding = LinePostFinding(junction, l);
  // The arm and the location name the finding, as the placement's warning
  // beyond the blend point does.
  if (finding) Warn(junction, finding, name, sCharPtr(l->Name), l->Location);
  return true;
}

// Checks locations and signs in two passes. The first, on ranges, positions and overlaps, runs
// only with signage switched on. The second, on mandatory signs, runs regardless, because a sign
// that must be there is also to be reported when signage is off.
int32_t CheckJunctionSignage(Junction* junction, DesignCheckContext* context) {
  if (!junction || !context) return 1;
  if (junction->Flags & kJunctionSignageOn) {
    for (void* item = junction->Signage.Locations.Head; item; item = HeaderOf(item)->Next) {
      auto* l = static_cast<JunctionSignageLocation*>(item);
      FillOwners(junction, l);
      // Unlike LocationQualifies this does not ask whether the placing succeeded, so a location
      // with a failed placement still has its values checked.
      if (!ArmCarriesSigns(l->Arm) || !(l->Flags & kSignShown) || IsSignLocationClearOfSlipLanes(l) != 1) continue;
      CheckSignLocation(junction, context, l);
      std::vector<Signage*> shown;
      for (void* sign = l->Signs.Head; sign && static_cast<int32_t>(shown.size()) < kCheckedSigns;
           sign = HeaderOf(sign)->Next) {
        auto* n = static_cast<Signage*>(sign);
        if (!(n->Flags & kSignShown)) continue;
        FillSignOwners(l, n);
        CheckSign(junction, context, n);
        shown.push_back(n);
      }
      // The same order as in the callout layout, so of each pair below the first is mounted
      // higher, or equally high and no less tall.
      std::stable_sort(shown.begin(), shown.end(), [](const Signage* a, const Signage* b) {
        if (a->MountHeight != b->MountHeight) return a->MountHeight > b->MountHeight;
        return a->Height > b->Height;
      });
      for (size_t i = 0; i < shown.size(); ++i) {
        for (size_t j = i + 1; j < shown.size(); ++j) {
          const Signage* upper = shown[i];
          const Signage* lower = shown[j];
          // Plates facing the same way, or crossing when seen from above, overlap when the lower
          // one's top passes the upper one's bottom. A plate of 0.75 m at 2.1 m reaches 2.85 m and
          // collides with one mounted at 2.8 m; plates that just touch do not count.
          if ((upper->Rotation == lower->Rotation || SignPlatesCross(lower, upper)) &&
              lower->MountHeight + lower->Height > upper->MountHeight) {
            Warn(junction, kTestPlateOverlap, sCharString(upper->ExtendedName), nullptr, l->Location);
          }
        }
      }
    }
  }
  for (void* item = junction->Signage.Locations.Head; item; item = HeaderOf(item)->Next) {
    auto* l = static_cast<JunctionSignageLocation*>(item);
    FillOwners(junction, l);
    // Arms that are left out need no signs. A location whose arm is not found is still checked.
    if (l->Arm && (l->Arm->Flags & kArmLeftOut)) continue;
    for (void* sign = l->Signs.Head; sign; sign = HeaderOf(sign)->Next) {
      auto* n = static_cast<Signage*>(sign);
      if (!n->Standard || !(n->Standard->Flags & static_cast<int32_t>(kSignMandatory))) continue;
      // Hiding the whole location hides its signs as well, so either bit being clear brings the
      // warning.
      if (!(n->Flags & kSignShown) || !(l->Flags & kSignShown))
        Warn(junction, kTestMandatorySign, sCharString(n->ExtendedName), nullptr, l->Location);
    }
  }
  return 1;
}
