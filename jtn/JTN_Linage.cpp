// A junction's road-marking lines: creation with an optional copy, copying
// and freeing the junction's list.
#include "jtn/JTN_Linage.h"

#include "JunctionAccessors.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_ArmOrder.h"

#include <cmath>
#include <numbers>
#include <string>

#include "DrawingSettings.h"
#include "JunctionStandards.h"
#include "lib_geom.h"
#include "platform/clock.h"

namespace {

// Manages the life of marking lines and of the standard entries they are made from, and names,
// totals and links them. Records sit in intrusive lists through their header's Next, so a record
// belongs to one list at a time and is unlinked before it is freed or moved while its list stays
// in use. A line owns its texts and polylines, while Junction, Arm and Standard are plain links
// that have to be set again after copying. Lines start from an entry in InitLinageFromStandard,
// are found again by StandardID, Type and SubType, and may later hand polylines to derived lines.
// Arms must exist before lines are cloned or relinked, because both look arms up by SubEntityID.
constexpr char kSource[] = "..\\jtn\\JTN_Linage";

// Takes the address of the text so that the field is null afterwards and a second release does
// nothing.
void ReleaseText(sChar** text) {
  if (!*text) return;
  ReleaseMemory(*text, kSource, __LINE__);
  *text = nullptr;
}

// After a structure copy the field still points at the source's text. The pointer is taken out and
// a copy made in its place; without this, freeing either record would free the other's text too.
void OwnText(sChar** text) {
  const sChar* shared = *text;
  *text = nullptr;
  if (shared) CopysChars(kSource, __LINE__, text, shared);
}

// The single list of texts a marking line owns, used for both freeing and copying. A new owned
// text field has to be added here, or copies would share it with their source. The callback gets
// the field's address because it replaces the pointer.
template <typename Line, typename F>
void ForEachText(Line* line, F f) {
  for (auto* text : {&line->Name, &line->ExtendedName, &line->Reference, &line->Notes, &line->InfoName,
                     &line->Filter})
    f(text);
}

// Checks the stored size as well as the struct id, so a record too short for the fields of a
// LinagePolyline is never read as one.
bool IsMarkingPolyline(const void* item) {
  return HeaderOf(item)->StructID == kStructIdLinagePolyline &&
         HeaderOf(item)->Size >= static_cast<int32_t>(sizeof(LinagePolyline));
}

// Frees the polylines of a marking line along the chain and empties the list.
void DropPolylines(LinkedList* polylines) {
  for (void* item = polylines->Head; item;) {
    // Next lies in the record that is about to be released, so it is read first.
    void* next = HeaderOf(item)->Next;
    // The vertices are separate records owned by the polyline. A record of another kind has no
    // known contents here, so only its own memory is released.
    if (IsMarkingPolyline(item)) DropsPLineVertexList(&static_cast<LinagePolyline*>(item)->PLine);
    ReleaseMemory(item, kSource, __LINE__);
    item = next;
  }
  *polylines = LinkedList();
}

// Nodes are freed without being unlinked one by one, which works only because the whole list is
// reset at the end. To remove a single line use UnlinkAndDrop.
void DropLineList(LinkedList* lines) {
  for (void* item = lines->Head; item;) {
    void* next = HeaderOf(item)->Next;
    DropLinage(static_cast<Linage*>(item));
    item = next;
  }
  *lines = LinkedList();
}

}  // namespace

void DropLinage(Linage* line) {
  if (!line) return;
  // The struct id guards the contents only: texts and polylines are touched just for a real
  // marking line, while the release below is reached for either kind.
  if (line->Header.StructID == kStructIdLinage) {
    ForEachText(line, ReleaseText);
    DropPolylines(&line->Polylines);
  }
  ReleaseMemory(line, kSource, __LINE__);
}

int32_t NewLinage(Linage** line, const Linage* source, const char* file, int32_t sourceLine) {
  if (!line || (source && source->Header.StructID != kStructIdLinage)) return -1;
  // File and line are chosen as a pair, so without a caller's file both name this place and never
  // a mix of the two.
  auto* made = static_cast<Linage*>(AllocateMemory(kStructIdLinage, static_cast<int32_t>(sizeof(Linage)),
                                                   file ? file : kSource, file ? sourceLine : __LINE__));
  if (!made) return -1;
  if (source) {
    CopyListStruct(made, source);
    ForEachText(made, OwnText);
    // The structure copy also brought over the source's list head and tail. They are cleared
    // before appending, or the copies would be linked into the source's own list.
    made->Polylines = LinkedList();
    for (const void* item = source->Polylines.Head; item; item = HeaderOf(item)->Next) {
      if (!IsMarkingPolyline(item)) continue;
      // A polyline that cannot be copied is left out rather than losing the
      // whole line with the user's settings: the next calculation builds its
      // polylines again.
      auto* copy = AllocateRecord<LinagePolyline>(kStructIdLinagePolyline, kSource, __LINE__);
      if (!copy) continue;
      const auto* from = static_cast<const LinagePolyline*>(item);
      // The fields are copied one by one into a fresh record, so the header links of the source
      // polyline do not come along. A field added to LinagePolyline that must survive copying
      // needs a line here.
      copy->Flags = from->Flags;
      copy->HatchStyle = from->HatchStyle;
      copy->HatchShadeFactor = from->HatchShadeFactor;
      copy->HatchOffsetAngle = from->HatchOffsetAngle;
      CopyListStructsPline(&copy->PLine, &from->PLine, kSource, __LINE__, false);
      AddToLList(copy, &made->Polylines);
    }
  }
  *line = made;
  return 1;
}

int32_t CloneJunctionLinage(CorvaldCadEntity* destinationRecord, const CorvaldCadEntity* sourceRecord,
                            const char* file, int32_t sourceLine) {
  Junction* destination = AsJunction(destinationRecord);
  const Junction* source = AsJunction(sourceRecord);
  // Cloning a junction onto itself is refused, since the next step frees the destination's lines
  // and would destroy the source.
  if (!destination || !source || destination == source) return -1;
  DropLineList(&destination->Linage.Lines);
  for (const void* item = source->Linage.Lines.Head; item; item = HeaderOf(item)->Next) {
    Linage* copy = nullptr;
    if (NewLinage(&copy, static_cast<const Linage*>(item), file, sourceLine) != 1) {
      DropLineList(&destination->Linage.Lines);
      return -1;
    }
    // The copy still names the source junction and its arm. The arm is looked up in the
    // destination by SubEntityID, so the destination's arms must already be in place; an id of 0
    // or below, such as the -1 of a junction-wide line, gives no arm. Standard is not set here;
    // RelinkLinageStandards does that.
    copy->Junction = destination;
    copy->EntityID = destination->HostData.ID;
    copy->Arm = copy->SubEntityID > 0 ? FindArmById(destination, copy->SubEntityID) : nullptr;
    AddToLList(copy, &destination->Linage.Lines);
  }
  return 1;
}

int32_t DropJunctionLinage(CorvaldCadEntity* record) {
  Junction* junction = AsJunction(record);
  if (!junction) return -1;
  DropLineList(&junction->Linage.Lines);
  return 1;
}

// ---------------------------------------------------------------------------
// The marking entries of a junction standard

namespace {

void DropLinageStandard(DesignStandard_Linage* entry) {
  // These three texts are the ones an entry owns. NewLinageStandard must copy the same three, so
  // change both lists together.
  for (sChar** text : {&entry->Name, &entry->InfoName, &entry->Filter}) ReleaseText(text);
  ReleaseMemory(entry, kSource, __LINE__);
}

}  // namespace

int32_t NewLinageStandard(DesignStandard_Linage** entry, const DesignStandard_Linage* source, const char* file,
                          int32_t sourceLine) {
  if (!entry) return -1;
  auto* made = static_cast<DesignStandard_Linage*>(
      AllocateMemory(kStructIdDesignStandardLinage, static_cast<int32_t>(sizeof(DesignStandard_Linage)),
                     file ? file : kSource, file ? sourceLine : __LINE__));
  if (!made) return -1;
  if (source) {
    CopyListStruct(made, source);
    for (sChar** text : {&made->Name, &made->InfoName, &made->Filter}) OwnText(text);
  }
  *entry = made;
  return 1;
}

int32_t DropLinageStandardList(LinkedList* entries, const char*, int32_t) {
  // Nothing to free is not a failure.
  if (!entries) return 1;
  for (void* item = entries->Head; item;) {
    void* next = HeaderOf(item)->Next;
    DropLinageStandard(static_cast<DesignStandard_Linage*>(item));
    item = next;
  }
  *entries = LinkedList();
  return 1;
}

// Does not empty the destination first, so existing entries stay in front of the copies. If a copy
// fails, those earlier entries are freed as well, and the flags have already been replaced.
int32_t CloneLinageStandard(DesignStandard_JunctionLinage* destination, const DesignStandard_JunctionLinage* source) {
  if (!destination || !source || destination == source) return -1;
  destination->Flags = source->Flags;
  for (const void* item = source->Entries.Head; item; item = HeaderOf(item)->Next) {
    DesignStandard_Linage* copy = nullptr;
    if (NewLinageStandard(&copy, static_cast<const DesignStandard_Linage*>(item), kSource, __LINE__) != 1) {
      DropLinageStandardList(&destination->Entries);
      return -1;
    }
    AddToLList(copy, &destination->Entries);
  }
  return 1;
}

int32_t RelinkLinageStandards(CorvaldCadEntity* record) {
  Junction* junction = AsJunction(record);
  if (!junction) return -1;
  const JunctionStandard* standard = junction->Standard;
  for (void* item = junction->Linage.Lines.Head; item; item = HeaderOf(item)->Next) {
    auto* line = static_cast<Linage*>(item);
    line->Junction = junction;
    line->EntityID = junction->HostData.ID;
    line->Arm = line->SubEntityID > 0 ? FindArmById(junction, line->SubEntityID) : nullptr;
    // Cleared before the search so that a line without a match, or a junction without a standard,
    // keeps no pointer to an entry that may be gone.
    line->Standard = nullptr;
    if (!standard) continue;
    for (void* e = standard->JunctionLinageStandard.Entries.Head; e; e = HeaderOf(e)->Next) {
      auto* entry = static_cast<DesignStandard_Linage*>(e);
      // All three values must agree, and the first matching entry wins. A line that
      // SplitLinageByItemType gave another kind than its entry therefore does not match that entry
      // here.
      if (entry->ID == line->StandardID && entry->Type == line->Type && entry->SubType == line->SubType) {
        line->Standard = entry;
        break;
      }
    }
  }
  return 1;
}


// ---------------------------------------------------------------------------
// Marking kinds

// The kinds in lookup order: a sub-kind of 0 finds the first row of its
// type, so each type's plain row comes before its sub-kinds. Rows without a
// name have no text; the three hatch rows (sub-kind 100) give the element
// of a kind's hatched polylines.
const LinageTypeRow kLinageTypeTable[kLinageTypeRows] = {
    {2, 0, 1, 0, nullptr, 20005},
    {3, 0, 1, 0, nullptr, 20004},
    {4, 0, 1, 0, nullptr, 20004},
    {100, 0, 1, 11441, u"Entry Nearside", 20050},
    {106, 0, 1, 10894, u"Entry Offside", 20073},
    {101, 0, 1, 11442, u"Exit Nearside", 20051},
    {107, 0, 1, 10895, u"Exit Offside", 20074},
    {103, 0, 1, 11443, u"Arm Splitter", 20052},
    {104, 0, 1, 11444, u"Central Reservation Hatching", 20053},
    {105, 0, 1, 11445, u"Splitter Island", 20054},
    {110, 0, 1, 11446, u"Road Center", 20055},
    {111, 0, 1, 11447, u"Entry Lane", 20056},
    {112, 0, 1, 11448, u"Exit Lane", 20057},
    {113, 0, 1, 11449, u"Yield Line", 20058},
    {114, 0, 1, 11450, u"Yield Lane", 20059},
    {130, 0, 1, 11451, u"Rumple Strips", 20060},
    {131, 0, 1, 11452, u"Speed Stripes", 20061},
    {201, 0, 0, 11453, u"Central Roundel", 20062},
    {202, 0, 0, 11454, u"Central Roundel Apron", 20063},
    {203, 0, 0, 11455, u"Central Roundel Apron Hatching", 20064},
    {205, 0, 1, 11456, u"Circulatory Nearside", 20065},
    {206, 0, 1, 10757, u"Circulatory Splitter", 20078},
    {204, 0, 1, 11457, u"Circulatory Lane", 20066},
    {230, 0, 1, 11749, u"Slip Lane Entry Nearside", 20079},
    {231, 0, 1, 11751, u"Slip Lane Exit Nearside", 20080},
    {232, 0, 1, 11750, u"Slip Lane Entry Separator", 20081},
    {233, 0, 1, 11752, u"Slip Lane Exit Separator", 20082},
    {234, 0, 1, 11757, u"Slip Lane Entry Offside", 20083},
    {235, 0, 1, 11758, u"Slip Lane Exit Offside", 20084},
    {204, 101, 0, 11458, u"Circulatory Lane - Concentric Full", 20066},
    {204, 102, 1, 11459, u"Circulatory Lane - Concentric Splitter", 20067},
    {204, 103, 1, 11460, u"Circulatory Lane - Concentric Splitter (Tapered)", 20067},
    {204, 104, 1, 11461, u"Circulatory Lane - Concentric Between Arms", 20069},
    {204, 106, 1, 11462, u"Circulatory Lane - Spiral Entry Tails", 20071},
    {204, 105, 1, 11463, u"Circulatory Lane - Spiral Exit Tails", 20070},
    {204, 107, 1, 10893, u"Circulatory Lane - Spiral Full", 20072},
    {204, 121, 1, 10371, u"Circulatory Lane - Entry Path", 20075},
    {204, 123, 1, 10371, u"Circulatory Lane - Entry Path", 20077},
    {104, 100, 1, 0, nullptr, 20053},
    {203, 100, 0, 0, nullptr, 20064},
    {204, 100, 1, 0, nullptr, 20064},
};

// Two passes over the table. For example, (204, 105) finds its own row and (204, 0) the plain row
// 204; (204, 999) fails the first pass and gets the plain row only with fallback. A negative
// sub-kind never falls back.
const LinageTypeRow* FindLinageTypeRow(int32_t type, int32_t subType, bool fallback) {
  for (const LinageTypeRow& row : kLinageTypeTable)
    if (row.Type == type && (subType == 0 || row.SubType == subType)) return &row;
  if (!fallback || subType <= 0) return nullptr;
  for (const LinageTypeRow& row : kLinageTypeTable)
    if (row.Type == type) return &row;
  return nullptr;
}

int32_t IsLinageTypePerArm(int32_t type, int32_t subType) {
  const LinageTypeRow* row = FindLinageTypeRow(type, subType);
  return row ? row->PerArm : 0;
}

// Compares directly instead of using FindLinageTypeRow, whose fallback would return the plain
// row's element for a kind without a hatch row. Type 203 gives 20064, type 101 gives 0.
int32_t GetLinageHatchElement(int32_t type) {
  for (const LinageTypeRow& row : kLinageTypeTable)
    if (row.Type == type && row.SubType == kLinageHatchSubType) return row.Element;
  return 0;
}

// The result is kept in StyleID, so a value of 1 or more wins over the table, and a later change
// of Type or SubType does not alter it. The lookup runs without fallback: an unknown sub-kind such
// as (204, 999) gets the fallback element, not the 20066 of the plain row.
int32_t GetLinageDisplayElement(Linage* line) {
  if (!line) return kLinageFallbackElement;
  if (line->StyleID < 1)
    if (const LinageTypeRow* row = FindLinageTypeRow(line->Type, line->SubType, false)) line->StyleID = row->Element;
  if (line->StyleID < 1) line->StyleID = kLinageFallbackElement;
  return line->StyleID;
}

namespace {

void AppendText(std::u16string& out, const char16_t* text) {
  if (text) out += text;
}

const char16_t* TypeName(int32_t type, int32_t subType) {
  const LinageTypeRow* row = FindLinageTypeRow(type, subType);
  return row && row->Name ? row->Name : u"";
}

}  // namespace

// The lookup uses the fallback, so an unknown sub-kind gets its type's name: (101, 7) gives "Exit
// Nearside". On failure the buffer holds an empty string.
int32_t GetLinageTypeText(int32_t type, int32_t subType, char16_t* buffer, int32_t size) {
  if (!buffer || size < 1) return -1;
  buffer[0] = u'\0';
  const LinageTypeRow* row = FindLinageTypeRow(type, subType);
  if (!row || !row->Name) return -1;
  CopyText(buffer, static_cast<size_t>(size), row->Name);
  return 1;
}

// With title "J1", arm "North", name "Edge" and kind 101 the text is "J1 - North - Edge [Exit
// Nearside]". Missing parts leave their separators in place, so without a junction the text starts
// with " - ". It is built at full length and cut only by the final copy.
void GetLinageDisplayName(const Linage* line, char16_t* buffer, int32_t size) {
  if (!buffer || size < 1) return;
  buffer[0] = u'\0';
  if (!line) return;
  std::u16string text;
  const Junction* junction = AsJunction(line->Junction);
  if (junction) AppendText(text, sCharPtr(junction->HostData.Title));
  text += u" - ";
  if (line->Arm) {
    char16_t arm[kArmNameCapacity + 1] = {};
    GetJunctionArmName(line->Arm, arm, kArmNameCapacity + 1);
    text += arm;
    text += u" - ";
  }
  AppendText(text, sCharPtr(line->Name));
  text += u" [";
  text += TypeName(line->Type, line->SubType);
  text += u"]";
  CopyText(buffer, static_cast<size_t>(size), text.c_str());
}

// ---------------------------------------------------------------------------
// Lines made from the standard

namespace {

// A standard value counts only when its default bit is set; otherwise the setting becomes 0,
// whatever DefaultValue holds.
double Default(const DesignStandardsValue& value) {
  return (value.ValueBits & kValueDefaultSet) ? static_cast<double>(value.DefaultValue) : 0.0;
}

bool SameEntry(const Linage* line, const DesignStandard_Linage* entry) {
  return line->StandardID == entry->ID && line->Type == entry->Type && line->SubType == entry->SubType;
}

}  // namespace

void InitLinageFromStandard(Linage* line, Junction* junction, JunctionArm* arm, const DesignStandard_Linage* entry) {
  if (!line || !entry) return;
  line->ID = static_cast<int32_t>(platform::PerformanceCounter());
  line->Type = entry->Type;
  line->SubType = entry->SubType;
  line->EntityLevel = 3;
  line->StandardID = entry->ID;
  line->EntityID = junction ? junction->HostData.ID : 0;
  // The -1 of a junction-wide line is below the "greater than 0" tests in CloneJunctionLinage and
  // RelinkLinageStandards, so such a line stays without an arm there.
  line->SubEntityID = arm ? arm->ArmIndex : -1;
  line->Standard = const_cast<DesignStandard_Linage*>(entry);
  line->Junction = junction;
  line->Arm = arm;
  line->SolutionMode = entry->SolutionMode;
  line->SolutionCtrl = entry->SolutionCtrl;
  line->SolutionID = entry->SolutionID;
  line->Options = entry->Options;
  line->LateralOffsetMethod = entry->LateralOffsetMethod;
  line->LongitudalOffsetMethod = entry->LongitudalOffsetMethod;
  // The line needs its own texts because DropLinage releases them independently of the entry.
  CopysChars(kSource, __LINE__, &line->Name, entry->Name);
  CopysChars(kSource, __LINE__, &line->Filter, entry->Filter);
  CopysChars(kSource, __LINE__, &line->InfoName, entry->InfoName);
  const double scale = CorvaldCadEntity::LengthScale(junction);
  // Only the two lengths follow the junction's length scale; the angles and the percentage below
  // do not.
  line->LateralOffset = Default(entry->LateralOffset) * scale;
  line->LongitudinalOffset = Default(entry->LongitudinalOffset) * scale;
  // The entry holds angles in thousandths of a degree and the line holds radians: 90000 becomes pi
  // / 2.
  line->AngularOffset = Default(entry->AngularOffset) * std::numbers::pi / 180000.0;
  line->TangentialOffset = Default(entry->TangentialOffset) * std::numbers::pi / 180000.0;
  // Stored in thousandths: 500 becomes 0.5.
  line->Percent = Default(entry->Percent) * 0.001;
  // The visible bit has different values on the two records, 0x2 on the entry and 0x1 on the line,
  // so it is translated, while 0x2 and 0x4 are also copied as they are. Entry flags 0x6 give line
  // flags 0x7, and 0x4 gives 0x4. Other line bits, such as the derived mark, are kept.
  line->Flags &= ~(kLinageVisible | kLinageStandardFlags);
  if (entry->Flags & kLinageEntryVisible) line->Flags |= kLinageVisible;
  line->Flags |= entry->Flags & kLinageStandardFlags;
}

Linage* FindOrCreateArmLinage(Junction* junction, JunctionArm* arm, const DesignStandard_Linage* entry, bool create,
                              const char* file, int32_t sourceLine) {
  if (!junction || !entry) return nullptr;
  for (void* item = junction->Linage.Lines.Head; item; item = HeaderOf(item)->Next) {
    auto* line = static_cast<Linage*>(item);
    // The arm is compared by index, not by pointer, so a line whose Arm link is still empty is
    // found and then linked below. Without an arm, the first line of the entry matches whichever
    // arm it belongs to.
    if (!SameEntry(line, entry) || (arm && line->SubEntityID != arm->ArmIndex)) continue;
    if (!line->Junction) line->Junction = junction;
    if (!line->Arm) line->Arm = arm;
    return line;
  }
  if (!create) return nullptr;
  Linage* line = nullptr;
  if (NewLinage(&line, nullptr, file, sourceLine) != 1) return nullptr;
  InitLinageFromStandard(line, junction, arm, entry);
  AddToLList(line, &junction->Linage.Lines);
  return line;
}

namespace {

bool IsSlipLaneEntryKind(int32_t type) { return type == 230 || type == 232 || type == 234; }
bool IsSlipLaneExitKind(int32_t type) { return type == 231 || type == 233 || type == 235; }

void UnlinkAndDrop(Linage* line) {
  RemoveFromList(line);
  DropLinage(line);
}

}  // namespace

Linage* FindOrCreateSlipLaneLinage(Junction* junction, JunctionArm* arm, const DesignStandard_Linage* entry,
                                   const char* file, int32_t sourceLine) {
  if (!junction || !entry) return nullptr;
  // Only searches, so a line is never made for an entry that turns out not to be a slip-lane kind.
  Linage* line = FindOrCreateArmLinage(junction, arm, entry, false, file, sourceLine);
  bool entryKind = IsSlipLaneEntryKind(entry->Type);
  if (!entryKind && !IsSlipLaneExitKind(entry->Type)) return line;
  // Entry kinds depend on the slip lanes of the arm itself. Exit kinds belong to the arm where the
  // slip lane comes out, so the lanes are looked up on the entry arm before it.
  const JunctionArm* holder = entryKind ? arm : JunctionArm::GetPrecedingEntryArm(arm, junction);
  const bool slipLanes = holder && JunctionArm::HasSlipLanes(holder);
  // Returns straight after freeing, so the line is not made again in the same call. Any pointer
  // the caller still holds to the old line is then invalid.
  if (line && (!(line->Flags & kLinageVisible) || !slipLanes)) {
    UnlinkAndDrop(line);
    return nullptr;
  }
  if (!line && slipLanes) line = FindOrCreateArmLinage(junction, arm, entry, true, file, sourceLine);
  return line;
}

int32_t SplitLinageByItemType(Linage* line) {
  if (!line) return -1;
  Junction* junction = AsJunction(line->Junction);
  if (!junction) return 1;
  for (void* item = line->Polylines.Head; item;) {
    // Read before the piece moves, because appending it to the target's list rewrites its links.
    void* next = HeaderOf(item)->Next;
    auto* piece = static_cast<LinagePolyline*>(item);
    if (!(piece->Flags & (kLinagePieceTypeOverride | kLinagePieceSubTypeOverride))) {
      item = next;
      continue;
    }
    // Each override replaces only its own half of the kind, and the sub-kind comes from
    // SegmentCode. On a 204/104 line, a piece with just the sub-kind override and SegmentCode 105
    // goes to the 204/105 line.
    const int32_t type = (piece->Flags & kLinagePieceTypeOverride) ? piece->TypeOverride : line->Type;
    const int32_t subType = (piece->Flags & kLinagePieceSubTypeOverride) ? piece->SegmentCode : line->SubType;
    Linage* target = nullptr;
    for (void* other = junction->Linage.Lines.Head; other; other = HeaderOf(other)->Next) {
      auto* candidate = static_cast<Linage*>(other);
      // Entry and arm must match as well as the kind, so that pieces from different entries or
      // arms never end up in one line. The line being split is excluded, so it keeps its place in
      // the list.
      if (candidate != line && candidate->Standard == line->Standard && candidate->StandardID == line->StandardID &&
          candidate->Arm == line->Arm && candidate->Type == type && candidate->SubType == subType) {
        target = candidate;
        break;
      }
    }
    if (!target) {
      // Pieces moved before a failure stay with their new lines; this one and those after it
      // remain here.
      if (NewLinage(&target, nullptr, kSource, __LINE__) != 1) return -1;
      InitLinageFromStandard(target, junction, line->Arm, line->Standard);
      // Has to follow the initialisation, which sets the entry's own kind. Where the new kind
      // differs from the entry's, SameEntry no longer matches, so FindOrCreateArmLinage does not
      // take this line for the entry's regular one.
      target->Type = type;
      target->SubType = subType;
      AddToLList(target, &junction->Linage.Lines);
    }
    target->Flags |= kLinageDerived;
    RemoveFromList(piece);
    AddToLList(piece, &target->Polylines);
    RemoveFromList(target);
    AddToLList(target, &junction->Linage.Lines);
    item = next;
  }
  return 1;
}

// Empties the line for a rebuild while its settings, texts and place in the junction's list
// remain.
void DropLinagePolylines(Linage* line) {
  if (line && line->Header.StructID == kStructIdLinage) DropPolylines(&line->Polylines);
}

int32_t DropLinageList(LinkedList* lines) {
  if (lines) DropLineList(lines);
  return 1;
}

int32_t DropArmLinage(CorvaldCadEntity* record, const JunctionArm* arm) {
  Junction* junction = AsJunction(record);
  if (!junction) return -1;
  for (void* item = junction->Linage.Lines.Head; item;) {
    void* next = HeaderOf(item)->Next;
    auto* line = static_cast<Linage*>(item);
    // Matches by the Arm pointer, not by SubEntityID, so lines must be linked to their arms
    // beforehand. Without an arm nothing is freed, which protects the junction-wide lines, whose
    // Arm is null.
    if (arm && line->Arm == arm) UnlinkAndDrop(line);
    item = next;
  }
  return 1;
}

// Only sets the flag on the junction's marking data; no polyline is changed here.
void SetJunctionLinageDirty(CorvaldCadEntity* record) {
  if (Junction* junction = AsJunction(record)) junction->Linage.Flags |= kLinageSimplify;
}

// Works on bare lists and copies no flags, unlike CloneLinageStandard, which takes the whole
// marking standard.
int32_t CloneLinageStandardList(LinkedList* destination, const LinkedList* source, const char* file,
                                int32_t sourceLine) {
  if (!destination || !source || destination == source) return -1;
  for (const void* item = source->Head; item; item = HeaderOf(item)->Next) {
    DesignStandard_Linage* copy = nullptr;
    if (NewLinageStandard(&copy, static_cast<const DesignStandard_Linage*>(item), file, sourceLine) != 1) {
      DropLinageStandardList(destination);
      return -1;
    }
    AddToLList(copy, destination);
  }
  return 1;
}

int32_t TidyUpLinageStandard(DesignStandard_JunctionLinage* standard, const char*, int32_t) {
  if (!standard) return -1;
  for (void* item = standard->Entries.Head; item;) {
    void* next = HeaderOf(item)->Next;
    auto* entry = static_cast<DesignStandard_Linage*>(item);
    if (entry->Flags & kLinageDeleted) {
      // Unlinked first because the list lives on with the remaining entries, unlike in
      // DropLinageStandardList, which resets it.
      RemoveFromList(entry);
      DropLinageStandard(entry);
    }
    item = next;
  }
  for (void* item = standard->Entries.Head; item; item = HeaderOf(item)->Next)
    static_cast<DesignStandard_Linage*>(item)->Flags &= ~kLinageDeleted;
  return 1;
}

// ---------------------------------------------------------------------------
// Totals and the marking solution

int32_t GetLinageLineLength(CorvaldCadEntity* record, const JunctionArm* arm, LinageLength* rows, int32_t maximum) {
  const Junction* junction = AsJunction(record);
  if (!junction || !rows || maximum < 1 || !(junction->Flags2 & kJunctionMarkingsShown)) return 0;
  int32_t filled = 0;
  for (const void* item = junction->Linage.Lines.Head; item; item = HeaderOf(item)->Next) {
    const auto* line = static_cast<const Linage*>(item);
    if (!(line->Flags & kLinageVisible) || (arm && line->Arm != arm)) continue;
    // The arm's own switch applies only to lines that have an arm; junction-wide lines depend on
    // the junction's switch alone.
    if (line->Arm && !(line->Arm->Flags2 & kArmMarkingsShown)) continue;
    LinageLength* row = nullptr;
    for (int32_t i = 0; i < filled && !row; ++i)
      if (rows[i].Type == line->Type && rows[i].SubType == line->SubType) row = &rows[i];
    // Lines of the same kind share a row, so the markings of several arms add up. A visible line
    // without polylines still opens a row, with length 0.
    if (!row) {
      if (filled >= maximum) break;
      row = &rows[filled++];
      *row = LinageLength{};
      row->Type = line->Type;
      row->SubType = line->SubType;
      GetLinageTypeText(line->Type, line->SubType, row->Text, kLinageLengthTextChars);
    }
    // Piece flags are not consulted, so hidden, hatched and hole polylines count towards the
    // length too.
    for (const void* piece = line->Polylines.Head; piece; piece = HeaderOf(piece)->Next)
      if (IsMarkingPolyline(piece)) row->Length += sPLineLength(&static_cast<const LinagePolyline*>(piece)->PLine, nullptr);
  }
  return filled;
}

int32_t IsLinageSolutionSupported(CorvaldCadEntity* record) {
  const Junction* junction = AsJunction(record);
  const DrawingSettings* settings = junction ? junction->HostData.DrawingSettings : nullptr;
  if (!settings) return -1;
  // Without the global settings the product code is 0, which leaves solution 0 as the only
  // supported one. Solution 2 needs product code 1 or 6.
  const int32_t product = ::Settings ? ::Settings->HostProductCode : 0;
  const int32_t solution = settings->LinageSolution;
  const bool supported = solution == 0 || (solution == 2 && (product == 1 || product == 6));
  return supported ? 1 : -1;
}

bool IsPointOnPolylineSide(const sPLine* polyline, const sPoint* point, sPoint* found, double* direction,
                           sPLineVertex** vertex) {
  if (!sPLine::IsALine(polyline) || !point) return false;
  const sPLineVertex* last = polyline->LastVertex;
  // The reference side is that of the first vertex against the last segment, taken from its end to
  // its start. The loop tests each segment in the same backward direction, so the sides can be
  // compared.
  const int32_t s0 = SideOfLine(&last->Point, &last->Previous->Point, &polyline->FirstVertex->Point);
  for (sPLineVertex* k = polyline->LastVertex; k && k->Previous; k = k->Previous) {
    sPLineVertex* before = k->Previous;
    // For the polyline (0,0), (10,0), (10,10), the point (20,5) lies across the last segment,
    // giving (10,10), direction pi / 2 and vertex (10,0). The point (5,-5) is on the first
    // vertex's side there, so the walk goes on to the segment before and gives (10,0), direction 0
    // and vertex (0,0).
    if (SideOfLine(&k->Point, &before->Point, point) == s0) continue;
    if (found) *found = k->Point;
    // The direction runs forward along the polyline, from the segment's start to its end, although
    // the walk goes backwards.
    if (direction) *direction = std::atan2(k->y - before->y, k->x - before->x);
    if (vertex) *vertex = before;
    return true;
  }
  return false;
}
