// Junction design standards: files, groups and standards, their copies, the
// lookups, attaching a standard to a junction, the validation after a read,
// the pool copy and the design value getters.
#include "jtn/JTN_Standards.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "DrawingSettings.h"
#include "JunctionAccessors.h"
#include "Visibility.h"
#include "clay/CLAY_Ini.h"
#include "clay/CLAY_LibraryKinds.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Tables.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_DataFiles.h"
#include "db/DB_LibraryTree.h"
#include "db/DB_Records.h"
#include "dwg/DWG_Predicates.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_Crossovers.h"
#include "jtn/JTN_Linage.h"
#include "jtn/JTN_SightLines.h"
#include "jtn/JTN_Signage.h"
#include "platform/clock.h"

namespace {

constexpr char kSource[] = "..\\jtn\\JTN_Standards";

constexpr int32_t kGroupUnnamedMessage = 10420;  // "(Unnamed)"
constexpr int32_t kFileUnnamedMessage = 10425;   // "(Unnamed)"
constexpr int32_t kPoolMessage = 10430;          // "Pool"
constexpr int32_t kCopyOfMessage = 10457;        // "Copy of %1"
constexpr int32_t kDefaultStandardMessage = 11579;
constexpr int32_t kUnknownSourceMessage = 11580;
constexpr int32_t kDefaultNotesMessage = 11581;

// DropJunctionStandardFile unlocks a file's path only when its EditState is above this value, so a
// file in the read state is dropped without touching a lock.
constexpr int32_t kEditStateRead = 1;
constexpr int32_t kEditStatePool = 3;
constexpr int32_t kFullAccess = 3;

// What the path and the source document of a standard whose GUID is its
// file's name read.
constexpr char16_t kFixedSourceText[] = u"US Federal Highways Administration";
constexpr char16_t kJunctionSection[] = u"Junction";

// The line number passed on is that of the helper itself, so every text set through it reports the
// same place; the same holds for SetMessage and FreeText.
void SetText(sChar** text, const char16_t* value) { CopyTosChar(kSource, __LINE__, text, value); }
void SetMessage(sChar** text, int32_t id) { CoreResourceIDTosChar(kSource, __LINE__, text, id); }
void FreeText(sChar** text) { CopyTosChar(kSource, __LINE__, text, nullptr); }
// The view borrows the characters of the sChar and is good only until that text is set again or
// freed. A null text gives an empty view, so callers need no null test, but they cannot tell a
// missing text from an empty one.
std::u16string_view TextOf(const sChar* text) {
  const char16_t* p = sCharPtr(text);
  return p ? std::u16string_view(p) : std::u16string_view();
}

// Null before the global settings exist; NewJunctionStandard then leaves EditingUnits null.
DrawingSettings* GlobalDefaults() { return Settings ? &Settings->DefaultDrawingSettings : nullptr; }

bool IsStandard(const void* item) { return item && IsJunctionStandardKind(HeaderOf(item)->StructID); }
bool IsRoundaboutStandard(const void* item) {
  return item && HeaderOf(item)->StructID == kStructIdJunctionStandardRoundabout;
}
bool IsGroup(const void* item) { return item && IsJunctionStandardGroupKind(HeaderOf(item)->StructID); }
bool IsFile(const void* item) { return item && HeaderOf(item)->StructID == kStructIdJunctionStandardFile; }
// An unchecked cast that relies on groups and standards keeping File, Parent, the sibling and
// child links and the IDs where JunctionStandardTreeItem has them. A file record is laid out
// differently, so test with IsFile before using this on a parent.
JunctionStandardTreeItem* AsItem(void* item) { return static_cast<JunctionStandardTreeItem*>(item); }
const JunctionStandardTreeItem* AsItem(const void* item) { return static_cast<const JunctionStandardTreeItem*>(item); }

// Where the file, its groups and its standards keep the tree's fields.
// Standards hold children too: a tree read from a file may hang items under
// one.
constexpr LibraryTreeNodeLayout kTreeNodes[] = {
    {kStructIdJunctionStandardFile, -1, -1, -1, offsetof(LibraryStandardFile, FirstChild),
     offsetof(LibraryStandardFile, ParentID), offsetof(LibraryStandardFile, ID)},
#define JUNCTION_TREE_ITEM(structId)                                                                          \
  {structId,                                  offsetof(JunctionStandardTreeItem, File),                       \
   offsetof(JunctionStandardTreeItem, Parent), offsetof(JunctionStandardTreeItem, NextSibling),               \
   offsetof(JunctionStandardTreeItem, FirstChild), offsetof(JunctionStandardTreeItem, ParentID),              \
   offsetof(JunctionStandardTreeItem, ID)}
    JUNCTION_TREE_ITEM(kStructIdJunctionStandardGroup),
    JUNCTION_TREE_ITEM(kStructIdJunctionStandardLegacyGroup),
    JUNCTION_TREE_ITEM(kStructIdJunctionStandardRoundabout),
    JUNCTION_TREE_ITEM(kStructIdJunctionStandardIntersection),
#undef JUNCTION_TREE_ITEM
};
constexpr LibraryTreeKind kTree = {kTreeNodes, static_cast<int32_t>(std::size(kTreeNodes)), true,
                                   LibraryTreeOrder::ChildrenFirst};

// Counts days with the year starting in March, so that a leap day falls at the end of its year,
// then adds the time of day. For 1 January 1970: y 1969, era 4, yoe 369, mp 10, doy 306, doe
// 135080, and 4 x 146097 + 135080 - 719468 = 0 days.
int64_t SecondsSince1970() {
  const platform::SystemTime t = platform::UtcNow();
  // Days from the civil date (proleptic Gregorian).
  const int32_t y = t.Year - (t.Month <= 2 ? 1 : 0);
  // An era is 400 years, after which the Gregorian calendar repeats. Integer division rounds
  // towards zero, so 399 is taken off a negative year first to round it down and keep yoe within 0
  // to 399.
  const int32_t era = (y >= 0 ? y : y - 399) / 400;
  const int32_t yoe = y - era * 400;
  // March becomes month 0, January 10 and February 11, matching the year shifted above.
  const int32_t mp = (t.Month + 9) % 12;
  // Any five months in a row from March hold 153 days (31 + 30 + 31 + 30 + 31), which the integer
  // division spreads over them. For 1 May mp is 2 and (306 + 2) / 5 = 61, the days of March and
  // April.
  const int32_t doy = (153 * mp + 2) / 5 + t.Day - 1;
  const int32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 days lie between 1 March of year 0 and 1 January 1970. The
  // product is taken in 64 bits, as is the count of seconds that follows.
  const int64_t days = int64_t{era} * 146097 + doe - 719468;
  return days * 86400 + t.Hour * 3600 + t.Minute * 60 + t.Second;
}

// ---------------------------------------------------------------------------
// A standard's contents

std::vector<sChar**> TextsOf(JunctionStandard& s) {
  // Addresses of the text pointers, so that callers can free or clear them in one loop. A text
  // field added to the record must be added here too: NewJunctionStandard uses this list to detach
  // a copy from its source's texts, and one left out would stay shared and be freed only by
  // whoever knows of it.
  return {&s.Name, &s.Notes, &s.Source, &s.Description, &s.WebSite, &s.PictureFilename, &s.GUID, &s.RegionCode};
}
std::vector<sChar**> TextsOf(JunctionStandardGroup& g) {
  return {&g.Name, &g.Notes, &g.Source, &g.Description, &g.WebSite, &g.PictureFilename, &g.GUID};
}
std::vector<sChar**> TextsOf(LibraryStandardFile& f) {
  return {&f.Name, &f.Notes, &f.Source, &f.Description, &f.WebSite, &f.PictureFilename, &f.GUID};
}

// Frees each vehicle with its name and leaves the list empty, so a second call finds nothing to
// do.
void ReleaseDesignVehicleList(LinkedList* vehicles) {
  for (void* item = vehicles->Head; item;) {
    // Read before the record is released, since the link to the next vehicle lies in the memory
    // being freed.
    void* next = HeaderOf(item)->Next;
    FreeText(&static_cast<DesignStandard_DesignVehicle*>(item)->Name);
    ReleaseMemory(item, kSource, __LINE__);
    item = next;
  }
  *vehicles = LinkedList();
}

// Frees what a standard owns besides its texts; its lists are empty after.
void ReleaseContents(JunctionStandard* s) {
  // A list reset after its release holds nothing for a second pass. ReleaseJunctionStandardData
  // can therefore empty a standard that DropJunctionStandard frees later.
  ReleaseDesignVehicleList(&s->DesignVehicles.Vehicles);
  if (s->TableDataList.Head) ReleaseTableDataList(&s->TableDataList);
  s->TableDataList = LinkedList();
  if (s->EquationDataList.Head) ReleaseEquationDataList(&s->EquationDataList, true);
  s->EquationDataList = LinkedList();
  if (s->VisibilityList.Head) DropVisibilityStandardList(&s->VisibilityList);
  s->VisibilityList = LinkedList();
  DropSignageLocationStandardList(&s->JunctionSignageStandard.Locations);
  DropLinageStandardList(&s->JunctionLinageStandard.Entries);
}

// Takes the standard out of both structures that refer to it, the tree and its file's flat list,
// before its memory goes. It does not look after the children or the file's CurrentStandard;
// DropJunctionStandard does both around this call.
void FreeStandard(JunctionStandard* standard) {
  ReleaseContents(standard);
  for (sChar** text : TextsOf(*standard)) FreeText(text);
  LibraryTreeUnchain(kTree, standard);
  RemoveFromList(standard);
  ReleaseMemory(standard, kSource, __LINE__);
}

// The defaults of a new standard made without a source: every value not set
// but the lane-turn arrows of a roundabout standard.
void FillNewStandardDefaults(JunctionStandard* s) {
  // A standard made from nothing gets a GUID of its own, whereas a copy takes over the GUID of its
  // source.
  GetsCharGUID(&s->GUID);
  SetMessage(&s->Name, kDefaultStandardMessage);
  SetMessage(&s->Source, kUnknownSourceMessage);
  SetMessage(&s->Notes, kDefaultNotesMessage);
  // An intersection standard is complete at this point; the arrow values below are for
  // roundabouts.
  if (s->Header.StructID != kStructIdJunctionStandardRoundabout) return;
  DesignStandard_JunctionArmLaneTurnArrows& a = s->LaneTurnArrows;
  // Marks the default alone as set. GetDesignStandardsValueInt and its double counterpart then
  // answer -1 when asked for the minimum or the maximum, and the preferred-value getters find the
  // default first.
  auto set = [](DesignStandardsValue& v, int32_t value) {
    v.ValueBits = kValueDefaultSet;
    v.DefaultValue = value;
  };
  a.LaneTurnArrowStyle = 0;
  set(a.OffsetFromIntersect, 50000000);
  set(a.DistanceBeforeCrossWalk, 25000000);
  set(a.DistanceAfterCrossWalk, 5000000);
  set(a.Length, 3500000);
  set(a.Width, 1000000);
  // Each table fills its target from the start and decides by its own length how many entries are
  // written, so a longer table needs a target array with room for it.
  const uint8_t two[] = {3, 4};
  const uint8_t three[] = {1, 0, 2};
  const uint8_t four[] = {1, 0, 0, 2};
  const uint8_t five[] = {1, 0, 0, 2, 2};
  std::copy(std::begin(two), std::end(two), a.TwoLaneArrowType);
  std::copy(std::begin(three), std::end(three), a.ThreeLaneArrowType);
  std::copy(std::begin(four), std::end(four), a.FourLaneArrowType);
  std::copy(std::begin(five), std::end(five), a.FiveLaneArrowType);
}

// Copies what the source owns into the new standard; false when memory ran
// out (what was copied stays with the standard and goes with it).
bool CopyContents(JunctionStandard* s, const JunctionStandard* source, DrawingSettings* settings) {
  // The target's lists must be empty on entry, as NewJunctionStandard makes them: vehicles are
  // appended, not exchanged.
  for (const void* item = source->DesignVehicles.Vehicles.Head; item; item = HeaderOf(item)->Next) {
    auto* vehicle = AllocateRecord<DesignStandard_DesignVehicle>(kStructIdDesignStandardVehicle, kSource, __LINE__);
    if (!vehicle) {
      // The vehicles copied so far are taken back, and none of the other lists has been started
      // yet.
      ReleaseDesignVehicleList(&s->DesignVehicles.Vehicles);
      return false;
    }
    // The struct copy brings the source's Name pointer along. It is cleared before CopysChars so
    // that the new vehicle gets a text of its own and the source's text is left alone.
    CopyListStruct(vehicle, item);
    vehicle->Name = nullptr;
    CopysChars(kSource, __LINE__, &vehicle->Name, static_cast<const DesignStandard_DesignVehicle*>(item)->Name);
    AddToLList(vehicle, &s->DesignVehicles.Vehicles);
  }
  // From here on a list that fails does not stop the ones after it; the result only records that
  // something is incomplete.
  bool ok = true;
  if (source->TableDataList.Head && CopyTableDataList(&s->TableDataList, &source->TableDataList, settings) != 1)
    ok = false;
  if (source->EquationDataList.Head &&
      CopyEquationDataList(&s->EquationDataList, &source->EquationDataList, settings) != 1)
    ok = false;
  if (source->VisibilityList.Head && CopyVisibilityStandardList(&s->VisibilityList, &source->VisibilityList) != 1)
    ok = false;
  // The signage and linage standards are cloned without a test for an empty list, unlike the three
  // lists above.
  if (CloneSignageStandard(&s->JunctionSignageStandard, &source->JunctionSignageStandard) != 1) ok = false;
  if (CloneLinageStandard(&s->JunctionLinageStandard, &source->JunctionLinageStandard) != 1) ok = false;
  return ok;
}

// ---------------------------------------------------------------------------
// The global list

LibraryStandardFile* CurrentFile() {
  // Despite the field's name, what it holds is the current library file and not a standard.
  return Settings ? static_cast<LibraryStandardFile*>(Settings->DefaultJunctionStandard) : nullptr;
}
void SetCurrentFile(LibraryStandardFile* file) {
  if (Settings) Settings->DefaultJunctionStandard = file;
}

// Compares the path texts as they stand, apart from case. Two spellings of one path, such as a
// relative and a full one, count as different files.
LibraryStandardFile* LibraryWithPath(const char16_t* path) {
  if (!Settings) return nullptr;
  for (void* item = Settings->JunctionStandards.Head; item; item = HeaderOf(item)->Next) {
    auto* file = static_cast<LibraryStandardFile*>(item);
    if (CompareTextNoCase(file->FilePath, path) == 0) return file;
  }
  return nullptr;
}

// Forgets the ini's default standard, in memory and in the ini file.
void ForgetDefaultStandard() {
  // Once the file name is empty, DefaultFromIni returns at its first tests and does not try the
  // same missing file or ID again.
  if (!Settings) return;
  // Both the stored and the active settings are cleared, so that neither block still holds the
  // default that has just been dropped.
  for (SystemSettings* block : {&Settings->StoredSystemSettings, &Settings->ActiveSystemSettings}) {
    block->DefaultJunctionStandardID = 0;
    block->DefaultJunctionStandardFile[0] = u'\0';
  }
  const char16_t* ini = Settings->CurrentSystemINIFile;
  if (!ini) return;
  QZWritePrivateProfileInt(kJunctionSection, u"DefaultJunctionStandardID", 0, ini);
  QZWritePrivateProfileString(kJunctionSection, u"DefaultJunctionStandardFile", u"", ini);
}

// The file named by the ini (read when it is not loaded), made current, and
// its item with the ini's ID when that is a standard of the kind. The ini's
// values are forgotten only when they name nothing: no file, or no standard
// with the ID in it. A standard of another kind is the user's default all
// the same, for the junctions of its own kind, and is kept.
JunctionStandard* DefaultFromIni(int32_t kind) {
  // Goes from the ini's path to a loaded file, reading it if need be, and from the file to the
  // item with the ini's ID. It has side effects even when it returns null: a file may be loaded
  // and become the current one, and the ini's values may be cleared.
  if (!Settings) return nullptr;
  const SystemSettings& active = Settings->ActiveSystemSettings;
  if (!active.DefaultJunctionStandardFile[0]) return nullptr;
  // Path and ID are taken out of the settings block first, so the steps below work on values of
  // their own.
  const std::u16string path = active.DefaultJunctionStandardFile;
  const int32_t id = active.DefaultJunctionStandardID;
  LibraryStandardFile* file = LibraryWithPath(path.c_str());
  if (!file) {
    HourGlassCursorOn();
    LibraryStandardFile* read = nullptr;
    // Only a result of 1 counts as read. A file handed back with any other result is dropped again
    // and is treated like one that was not found.
    if (ReadInJunctionStandard(path.c_str(), 1, &read) != 1) {
      if (read) DropJunctionStandardFile(&read);
      read = nullptr;
    } else if (read && !read->Header.Owner) {
      // Added only when the read left the file without an Owner, so that it is not linked into a
      // list twice.
      AddToLList(read, &Settings->JunctionStandards);
    }
    HourGlassCursorOff();
    file = read;
  }
  void* found = nullptr;
  if (file) {
    // Done before the ID is looked up, so the file becomes current even when the standard is
    // missing or of another kind.
    SetCurrentFile(file);
    found = FindLibraryStandardItemByID(id, file);
  }
  // The lookup by ID also returns groups, hence the test of the kind as well as for null.
  if (!found || !IsStandard(found)) {
    ForgetDefaultStandard();
    return nullptr;
  }
  // A kind of zero or less asks for the roundabout standard. On a mismatch the result is null, but
  // the ini keeps its values.
  const int32_t wanted = kind <= 0 ? kStructIdJunctionStandardRoundabout : kind;
  return HeaderOf(found)->StructID == wanted ? static_cast<JunctionStandard*>(found) : nullptr;
}

// The names of the groups above a standard and of its file, top first,
// joined by the separator.
std::u16string FullSourceOf(const JunctionStandard* standard, const char16_t* separator) {
  const LibraryStandardFile* file = standard->File;
  // A standard whose GUID equals its file's name, ignoring case, reads the fixed text and not the
  // names above it. GetRoundaboutStandardSourceDocument applies the same test, so the two must
  // change together.
  if (file && CompareTextNoCase(sCharPtr(standard->GUID), sCharPtr(file->Name)) == 0) return kFixedSourceText;
  const std::u16string join = separator ? separator : u"";
  std::u16string text;
  // The walk goes from the standard upwards, so each name is put before those already found. With
  // the separator "|", a standard in group B of group A in file F gives "B", then "A|B", then
  // "F|A|B".
  auto putInFront = [&](const sChar* name) {
    const std::u16string_view n = TextOf(name);
    text = text.empty() ? std::u16string(n) : std::u16string(n) + join + text;
  };
  // Each node is visited once, so that a chain of parents that loops ends.
  std::unordered_set<const void*> seen;
  // Stops at the file because a file record has no Parent field that AsItem could read; the file's
  // name is added after the loop from standard->File.
  for (const void* parent = standard->Parent; parent && !IsFile(parent) && seen.insert(parent).second;
       parent = AsItem(parent)->Parent) {
    // A parent that is not a group is taken to be a standard, since standards can hold children
    // too.
    const sChar* name = IsGroup(parent) ? static_cast<const JunctionStandardGroup*>(parent)->Name
                                        : static_cast<const JunctionStandard*>(parent)->Name;
    if (!TextOf(name).empty()) putInFront(name);
  }
  // A file without a name adds nothing, as a group without one does.
  if (file && !TextOf(file->Name).empty()) putInFront(file->Name);
  return text;
}

// The view is copied into a string first because SetText needs a terminated text, which a view
// does not promise.
void CopyTo(sChar** text, std::u16string_view value) { SetText(text, std::u16string(value).c_str()); }

// The comparison minds case, unlike the test of a GUID against a file's name. A standard without a
// GUID matches an empty guid, because a missing text reads as an empty one.
bool HasGuid(const void* item, const char16_t* guid) {
  return IsRoundaboutStandard(item) && TextOf(static_cast<const JunctionStandard*>(item)->GUID) == guid;
}

// Goes through the flat item list and not the tree, so a standard is found however deep it lies in
// groups; the first match in list order wins.
JunctionStandard* RoundaboutWithGuid(const LibraryStandardFile* file, const char16_t* guid) {
  for (void* item = file->Items.Head; item; item = HeaderOf(item)->Next)
    if (HasGuid(item, guid)) return static_cast<JunctionStandard*>(item);
  return nullptr;
}

JunctionStandard* LibraryRoundaboutWithGuid(const char16_t* guid) {
  if (!Settings) return nullptr;
  for (void* file = Settings->JunctionStandards.Head; file; file = HeaderOf(file)->Next)
    if (JunctionStandard* found = RoundaboutWithGuid(static_cast<LibraryStandardFile*>(file), guid)) return found;
  return nullptr;
}

// The access bits of a pool copy from those of its source: a copy is never
// locked or protected itself, it is marked as the copy of a locked or a
// protected standard.
int32_t PoolCopyFlags(int32_t copyFlags, int32_t sourceFlags) {
  // The four access bits are cleared from the copy and the two marks are worked out afresh from
  // the source. A source that is maker locked gives both marks, one that is only password
  // protected gives just kStandardPoolCopyOfProtected, and one that is itself marked as a copy of
  // a locked standard passes on that mark alone.
  int32_t flags = copyFlags & ~(kStandardMakerLocked | kStandardPasswordProtected | kStandardPoolCopyOfLocked |
                                kStandardPoolCopyOfProtected);
  if (sourceFlags & (kStandardMakerLocked | kStandardPoolCopyOfLocked)) flags |= kStandardPoolCopyOfLocked;
  if (sourceFlags & (kStandardMakerLocked | kStandardPasswordProtected)) flags |= kStandardPoolCopyOfProtected;
  return flags;
}

// The same for a copy the drawing fetches by GUID, which keeps the marks
// its source carries (the source may itself be such a copy).
int32_t GuidCopyFlags(int32_t copyFlags, int32_t sourceFlags) {
  // PoolCopyFlags drops a kStandardPoolCopyOfProtected mark that stands alone on the source, as it
  // derives that mark from the lock and password bits only. The second term puts it back.
  return PoolCopyFlags(copyFlags, sourceFlags) |
         (sourceFlags & (kStandardPoolCopyOfLocked | kStandardPoolCopyOfProtected));
}

uint32_t TextCrc(const sChar* text) {
  // The length is given in bytes, two for each character. A null and an empty text give the same
  // checksum.
  const std::u16string_view t = TextOf(text);
  return CalcCRC32(t.data(), static_cast<int32_t>(t.size() * sizeof(char16_t)));
}

void PrintLine(const std::u16string& line) {
  DisplayCADText(line.c_str());
  DisplayCADText(u"\n");
}

}  // namespace

// ---------------------------------------------------------------------------
// Files

LibraryStandardFile* NewJunctionStandardFile(DrawingSettings* settings, const char16_t* name) {
  // With settings the result is a drawing's pool, which is left out of the global list and belongs
  // to the caller; without settings it is a library file and joins Settings->JunctionStandards.
  auto* file = AllocateRecord<LibraryStandardFile>(kStructIdJunctionStandardFile, kSource, __LINE__);
  if (!file) return nullptr;
  // The file takes a number from its own counter, so the items added later continue after it and
  // share one range of IDs with the file.
  file->ID = ++file->IDCounter;
  file->ParentID = 0;
  file->Owner = file;
  file->Header.Parent = file;
  file->DrawingSettings = settings;
  GetsCharGUID(&file->GUID);
  AddDefaultUserToUsersTable(&file->Users.Head, &file->Users.Tail, file, 0);
  if (settings) {
    file->Flags &= ~kStandardNoFullAccessWithoutPassword;
    file->EditState = kEditStatePool;
  }
  // Tested before the file is added to the list further down: the first file still finds the list
  // empty and so becomes the current one.
  if (Settings && (!Settings->JunctionStandards.Head || !CurrentFile())) SetCurrentFile(file);
  if (name && name[0]) {
    SetText(&file->Name, name);
  } else if (settings) {
    SetMessage(&file->Name, kPoolMessage);
    file->Pool = 1;
  } else {
    SetMessage(&file->Name, kFileUnnamedMessage);
  }
  if (!settings && Settings) AddToLList(file, &Settings->JunctionStandards);
  return file;
}

int32_t ReleaseJunctionStandardFileData(LibraryStandardFile* file) {
  // Empties the file but keeps the record, which stays where it is linked;
  // DropJunctionStandardFile removes and frees it afterwards.
  if (!file) return 1;
  for (sChar** text : TextsOf(*file)) FreeText(text);
  if (file->Users.Head) ReleaseUserList(static_cast<User*>(file->Users.Head));
  file->Users = LinkedList();
  // Takes the head afresh on every pass, because dropping an item also changes the list. Each of
  // the three branches removes the head, and that is what ends the loop.
  while (void* head = file->Items.Head) {
    if (IsStandard(head)) {
      auto* standard = static_cast<JunctionStandard*>(head);
      DropJunctionStandard(&standard);
    } else if (IsGroup(head)) {
      auto* group = static_cast<JunctionStandardGroup*>(head);
      DropJunctionStandardGroup(&group);
    } else {
      RemoveFromList(head);  // not a record of a standard file: nothing here frees it
    }
  }
  // Cleared after the loop, since every drop of the current item moves CurrentStandard on to the
  // new head of the list.
  file->CurrentStandard = nullptr;
  file->FirstChild = nullptr;
  return 1;
}

int32_t DropJunctionStandardFile(LibraryStandardFile** file) {
  if (!file || !*file) return 1;
  // The caller's pointer is cleared before anything is freed, so it does not point at a released
  // record afterwards.
  LibraryStandardFile* dropping = *file;
  *file = nullptr;
  // The path is needed for unlocking, so this comes before the record goes. A file without a path,
  // or one no further than the read state, holds nothing to unlock here.
  if (dropping->FilePath[0] && dropping->EditState > kEditStateRead) UnlockCorvaldFile(dropping->FilePath);
  // The items go while the file record still exists, because dropping them reaches back into the
  // file for its list and its CurrentStandard.
  ReleaseJunctionStandardFileData(dropping);
  RemoveFromList(dropping);
  // Follows the removal from the list, so the head cannot be the file being dropped. When it was
  // the last one, the current file becomes null.
  if (Settings && CurrentFile() == dropping)
    SetCurrentFile(static_cast<LibraryStandardFile*>(Settings->JunctionStandards.Head));
  ReleaseMemory(dropping, kSource, __LINE__);
  return 1;
}

LibraryStandardFile* CurrentJunctionStandardFile() { return CurrentFile(); }

// ---------------------------------------------------------------------------
// Groups

JunctionStandardGroup* NewJunctionStandardGroup(LibraryStandardFile* file, void* parent, const char16_t* name) {
  // A file whose ID numbers are used up gets no new item; this is checked before anything is
  // allocated, so there is nothing to undo.
  if (!file || !LibraryTreeIDsLeft(file->IDCounter)) return nullptr;
  auto* group = AllocateRecord<JunctionStandardGroup>(kStructIdJunctionStandardGroup, kSource, __LINE__);
  if (!group) return nullptr;
  group->Header.Parent = file;
  group->File = file;
  if (name && name[0])
    SetText(&group->Name, name);
  else
    SetMessage(&group->Name, kGroupUnnamedMessage);
  GetsCharGUID(&group->GUID);
  LibraryTreeAddItem(kTree, file, parent, group, &file->IDCounter, &file->Items);
  return group;
}

int32_t DropJunctionStandardGroup(JunctionStandardGroup** group) {
  if (!group || !*group) return 1;
  JunctionStandardGroup* dropping = *group;
  *group = nullptr;
  for (sChar** text : TextsOf(*dropping)) FreeText(text);
  // The children stay in the file's list; they lose only their parent.
  LibraryTreeReleaseChildren(kTree, dropping);
  // The group is taken out of the tree and then out of the file's flat list; either one left
  // linked would refer to freed memory.
  LibraryTreeUnchain(kTree, dropping);
  RemoveFromList(dropping);
  // CurrentStandard can hold a group as well as a standard. The head is read after the removal, so
  // it is another item, or null when the file is now empty.
  if (dropping->File && dropping->File->CurrentStandard == dropping)
    dropping->File->CurrentStandard = dropping->File->Items.Head;
  ReleaseMemory(dropping, kSource, __LINE__);
  return 1;
}

// ---------------------------------------------------------------------------
// Standards

JunctionStandard* NewJunctionStandard(LibraryStandardFile* file, int32_t kind, void* parent,
                                      DrawingSettings* settings, const JunctionStandard* source) {
  // A copy has the kind of its source, whatever the caller passed.
  if (source) kind = source->Header.StructID;
  if (!file || !IsJunctionStandardKind(kind) || !LibraryTreeIDsLeft(file->IDCounter)) return nullptr;
  auto* standard = AllocateRecord<JunctionStandard>(kind, kSource, __LINE__);
  if (!standard) return nullptr;
  // The whole record is copied and then every owned pointer and list is reset, without freeing, as
  // they still belong to the source. A new owning field in JunctionStandard must be reset here and
  // copied in CopyContents, or both standards would release the same memory.
  if (source) {
    // The copy starts from the source's values; what the source owns (texts,
    // lists, its place in its file) is not the copy's.
    CopyListStruct(standard, source);
    for (sChar** text : TextsOf(*standard)) *text = nullptr;
    standard->TableDataList = LinkedList();
    standard->EquationDataList = LinkedList();
    standard->VisibilityList = LinkedList();
    standard->JunctionSignageStandard.Locations = LinkedList();
    standard->JunctionLinageStandard.Entries = LinkedList();
    standard->DesignVehicles.Vehicles = LinkedList();
    standard->FirstChild = nullptr;
    // The copy starts unused; ValidateJunctionStandard counts the junctions that refer to it.
    standard->UseCount = 0;
  }
  standard->Header.Parent = file;
  standard->OwningFile = file;
  // The first item of an empty file becomes its current one, and so does an item added while no
  // current one is set.
  if (!file->Items.Head || !file->CurrentStandard) file->CurrentStandard = standard;
  LibraryTreeAddItem(kTree, file, parent, standard, &file->IDCounter, &file->Items);

  // Without settings the units come from the global defaults. The same settings are handed to
  // CopyContents below for the tables and equations.
  if (!settings) settings = GlobalDefaults();
  standard->EditingUnits = settings ? settings->DrawingUnits : nullptr;
  if (!source) {
    standard->Type = kind == kStructIdJunctionStandardRoundabout ? kJunctionStandardTypeRoundabout
                                                                 : kJunctionKindIntersection;
    FillNewStandardDefaults(standard);
    return standard;
  }
  // Inside its own file a copy is named "Copy of" the source so that the two can be told apart; in
  // another file it keeps the name unchanged.
  if (source->File == file)
    CoreResourceIDTosCharFormat(kSource, __LINE__, &standard->Name, kCopyOfMessage, sCharPtr(source->Name), nullptr,
                                nullptr);
  else
    CopysChars(kSource, __LINE__, &standard->Name, source->Name);
  CopysChars(kSource, __LINE__, &standard->Source, source->Source);
  CopysChars(kSource, __LINE__, &standard->Notes, source->Notes);
  CopysChars(kSource, __LINE__, &standard->Description, source->Description);
  CopysChars(kSource, __LINE__, &standard->WebSite, source->WebSite);
  CopysChars(kSource, __LINE__, &standard->PictureFilename, source->PictureFilename);
  // The GUID is kept on purpose of the lookup: FindJunctionStandardFromGUID finds the pool's copy
  // by it on the next call and does not copy the library standard again.
  CopysChars(kSource, __LINE__, &standard->GUID, source->GUID);
  // Needs the lists emptied in the source branch above; otherwise the new vehicles would be
  // appended to the source's own chain.
  CopyContents(standard, source, settings);
  return standard;
}

// Frees what the standard owns but leaves the record in its tree and list, where it remains a
// valid, empty item.
int32_t ReleaseJunctionStandardData(JunctionStandard* standard) {
  if (!standard) return 1;
  ReleaseContents(standard);
  for (sChar** text : TextsOf(*standard)) FreeText(text);
  return 1;
}

int32_t DropJunctionStandard(JunctionStandard** standard) {
  if (!standard || !*standard) return 1;
  JunctionStandard* dropping = *standard;
  *standard = nullptr;
  // Read before the record is freed, because the file's CurrentStandard is updated afterwards.
  LibraryStandardFile* file = dropping->File;
  // Children of a standard (a tree read from a file may hang items under
  // it) stay in the file without a parent.
  LibraryTreeReleaseChildren(kTree, dropping);
  FreeStandard(dropping);
  if (file && file->CurrentStandard == dropping) file->CurrentStandard = file->Items.Head;
  return 1;
}

// ---------------------------------------------------------------------------
// Lookups

JunctionStandard* FindJunctionStandardFromGUID(DrawingSettings* settings, const char16_t* guid, int32_t autoload) {
  // Searches the drawing's pool, then the loaded libraries, then the libraries again after an
  // autoload if that is allowed. A library match is copied into the pool, so the result is always
  // a standard of the pool. Only roundabout standards are looked at.
  if (!settings || !guid) return nullptr;
  LibraryStandardFile* pool = settings->JunctionStandardPool;
  if (pool)
    if (JunctionStandard* inPool = RoundaboutWithGuid(pool, guid)) return inPool;
  JunctionStandard* library = LibraryRoundaboutWithGuid(guid);
  if (!library && autoload) {
    AutoloadLibraries(kLibraryTypeJunction, 0, 1);
    library = LibraryRoundaboutWithGuid(guid);
  }
  // A library match is not returned when there is no pool to copy it into.
  if (!library || !pool) return nullptr;
  JunctionStandard* copy = NewJunctionStandard(pool, library->Header.StructID, pool, settings, library);
  if (!copy) return nullptr;
  // The library standard may carry copy marks itself, so the variant that keeps them is used.
  copy->Flags = GuidCopyFlags(copy->Flags, library->Flags);
  return copy;
}

JunctionStandard* FindRoundaboutStandard(LibraryStandardFile* file, const char16_t* path, const char16_t* name) {
  // A null or empty path or name matches everything. With both empty the result is the first
  // roundabout standard that is not an orphan.
  const std::u16string_view wantedPath = path ? path : u"";
  const std::u16string_view wantedName = name ? name : u"";
  // Without a file each loaded library is searched in turn by this same function; the nested call
  // has a file, so it goes no deeper.
  if (!file) {
    if (!Settings) return nullptr;
    for (void* item = Settings->JunctionStandards.Head; item; item = HeaderOf(item)->Next)
      if (JunctionStandard* found = FindRoundaboutStandard(static_cast<LibraryStandardFile*>(item), path, name))
        return found;
    return nullptr;
  }
  for (void* item = file->Items.Head; item; item = HeaderOf(item)->Next) {
    if (!IsRoundaboutStandard(item)) continue;
    auto* standard = static_cast<JunctionStandard*>(item);
    if (standard->Type != kJunctionStandardTypeRoundabout) continue;
    if (standard->ParentID != 0 && !standard->Parent) continue;  // an orphan
    if (!wantedName.empty() && wantedName != TextOf(standard->Name)) continue;
    // The path is made of the file's and the groups' names joined by "|", top first, without the
    // standard's own name. It is built only for standards that pass the cheaper tests above.
    if (!wantedPath.empty() && wantedPath != FullSourceOf(standard, u"|")) continue;
    return standard;
  }
  return nullptr;
}

int32_t GetRoundaboutStandardFullSource(const JunctionStandard* standard, sChar** text, const char16_t* separator) {
  if (!text) return -1;
  // The text is emptied even though the call fails, so the caller does not go on showing an older
  // source.
  if (!standard) {
    SetText(text, u"");
    return -1;
  }
  CopyTo(text, FullSourceOf(standard, separator));
  return 1;
}

int32_t GetRoundaboutStandardSourceDocument(const JunctionStandard* standard, sChar** text) {
  if (!text) return -1;
  if (!standard) {
    SetText(text, u"");
    return -1;
  }
  // Gives a single name, that of the group directly above the standard or else of its file, where
  // GetRoundaboutStandardFullSource gives the whole chain.
  const LibraryStandardFile* file = standard->File;
  if (file && CompareTextNoCase(sCharPtr(standard->GUID), sCharPtr(file->Name)) == 0)
    SetText(text, kFixedSourceText);
  else if (IsGroup(standard->Parent))
    CopysChars(kSource, __LINE__, text, static_cast<const JunctionStandardGroup*>(standard->Parent)->Name);
  else
    CopysChars(kSource, __LINE__, text, file ? file->Name : nullptr);
  return 1;
}

JunctionStandard* GetDefaultJunctionStandard(int32_t kind) { return DefaultFromIni(kind); }

// Anything that is not an intersection, a null or foreign record included, counts as a roundabout.
// SetJunctionStandardByID passes its junction here without a test and relies on that.
int32_t JunctionStandardKind(const CorvaldCadEntity* record) {
  const Junction* junction = AsJunction(static_cast<const void*>(record));
  return junction && junction->Type == kJunctionKindIntersection ? kStructIdJunctionStandardIntersection
                                                                 : kStructIdJunctionStandardRoundabout;
}

// Returns standards and groups alike, so the caller must check the kind before casting. When two
// items share an ID the first in the list is found; ValidateJunctionStandardFile makes the IDs
// unique.
void* FindLibraryStandardItemByID(int32_t id, LibraryStandardFile* file) {
  if (!file) return nullptr;
  for (void* item = file->Items.Head; item; item = HeaderOf(item)->Next)
    if ((IsStandard(item) || IsGroup(item)) && AsItem(item)->ID == id) return item;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Attaching

int32_t SetJunctionStandard(CorvaldCadEntity* record, JunctionStandard* standard) {
  // Besides the junction's own pointer, its signs and lines point into records owned by the
  // standard. All of these are matched again by their stored IDs, so that none keeps pointing into
  // the previous standard. The stored IDs themselves stay as they are, even where no match is
  // found.
  Junction* junction = AsJunction(record);
  if (!junction || !standard) return -1;
  junction->Standard = standard;
  junction->StandardID = standard->ID;
  for (void* item = junction->Signage.Locations.Head; item; item = HeaderOf(item)->Next) {
    auto* location = static_cast<JunctionSignageLocation*>(item);
    // Cleared before the search, so a location unknown to the new standard ends with no standard
    // at all.
    location->Standard = nullptr;
    for (void* s = standard->JunctionSignageStandard.Locations.Head; s; s = HeaderOf(s)->Next)
      if (static_cast<DesignStandard_SignageLocation*>(s)->ID == location->StandardID) {
        location->Standard = static_cast<DesignStandard_SignageLocation*>(s);
        break;
      }
    for (void* signItem = location->Signs.Head; signItem; signItem = HeaderOf(signItem)->Next) {
      auto* sign = static_cast<Signage*>(signItem);
      sign->Standard = nullptr;
      // Signs are looked up only within their location's standard, so a location without a match
      // leaves all its signs without one.
      if (!location->Standard) continue;
      for (void* s = location->Standard->Signs.Head; s; s = HeaderOf(s)->Next)
        if (static_cast<DesignStandard_Signage*>(s)->ID == sign->StandardID) {
          sign->Standard = static_cast<DesignStandard_Signage*>(s);
          break;
        }
    }
  }
  for (void* item = junction->Linage.Lines.Head; item; item = HeaderOf(item)->Next) {
    auto* line = static_cast<Linage*>(item);
    line->Standard = nullptr;
    for (void* e = standard->JunctionLinageStandard.Entries.Head; e; e = HeaderOf(e)->Next) {
      auto* entry = static_cast<DesignStandard_Linage*>(e);
      // The ID alone is not enough for a line: Type and SubType must agree too, or the line would
      // take over the values of a different sort of marking.
      if (entry->ID == line->StandardID && entry->Type == line->Type && entry->SubType == line->SubType) {
        line->Standard = entry;
        break;
      }
    }
  }
  ValidateJunctionNewStandardDefaults(junction, standard);
  return 1;
}

// Attaches the standard through the drawing's pool and, with reset, discards what was built from
// the old one and calculates the junction again. Without reset only the references change.
int32_t ReplaceJunctionStandard(CorvaldCadEntity* record, JunctionStandard* standard, int32_t reset) {
  Junction* junction = AsJunction(record);
  if (!junction || !standard) return -1;
  DrawingSettings* settings = junction->HostData.DrawingSettings;
  if (!settings || !settings->JunctionStandardPool) return -1;
  LibraryStandardFile* pool = settings->JunctionStandardPool;
  JunctionStandard* use = standard;
  // A junction refers to its standard by an ID that is looked up in its own drawing's pool, so a
  // standard from elsewhere is brought into the pool first.
  if (standard->File != pool) {
    use = CopyJunctionStandardToPool(settings, pool, standard);
    // CopyJunctionStandardToPool hands back the standard it was given when the copy cannot be
    // made, so the file is checked as well as null.
    if (!use || use->File != pool) return -1;
  }
  SetJunctionStandard(junction, use);
  if (reset) {
    junction->RecalculationState = 0;
    // Sight lines, their options, signs and lines are removed before the recalculation, and the
    // design vehicles are added before it, so that it runs on the new standard's state.
    DropVisibilityList(&junction->HostData.Visibilities);
    for (void* item = junction->HostData.VisibilityOptions.Head; item;) {
      void* next = HeaderOf(item)->Next;
      ReleaseMemory(item, kSource, __LINE__);
      item = next;
    }
    junction->HostData.VisibilityOptions = LinkedList();
    DropJunctionSignage(junction);
    DropJunctionLinage(junction);
    AddJunctionDesignVehicles(junction, 1);
    RecalculateJunction(junction, 0);
    settings->SettingsModified = 1;
  }
  return 1;
}

int32_t SetJunctionStandardByID(CorvaldCadEntity* record, int32_t id) {
  Junction* junction = AsJunction(record);
  DrawingSettings* settings = junction ? junction->HostData.DrawingSettings : nullptr;
  LibraryStandardFile* pool = settings ? settings->JunctionStandardPool : nullptr;
  // A null pool is allowed, as the lookup then finds nothing. An item that turns out to be a group
  // is passed over and the fallback is tried.
  if (void* item = FindLibraryStandardItemByID(id, pool); item && IsStandard(item)) {
    SetJunctionStandard(junction, static_cast<JunctionStandard*>(item));
    return 1;
  }
  // The user's default comes from the ini's library file. The result of 1 does not tell whether a
  // standard was attached.
  JunctionStandard* fallback = DefaultFromIni(JunctionStandardKind(junction));
  if (fallback && junction) SetJunctionStandard(junction, fallback);
  return 1;
}

// ---------------------------------------------------------------------------
// Validation

int32_t ValidateJunctionStandard(JunctionStandard* standard) {
  // Restores what a file cannot hold, the pointers and the use count. The result is 1 when the
  // standard's file belongs to a drawing or the standard has at least one equation, otherwise -1.
  if (!standard) return -1;
  int32_t result = -1;
  LibraryStandardFile* file = standard->File;
  if (file && file->DrawingSettings) {
    standard->UseCount = 0;
    // StandardID is the lasting link between junction and standard; each junction that carries
    // this ID has its pointers set again and is counted.
    for (void* item = file->DrawingSettings->Objects.Head; item; item = HeaderOf(item)->Next) {
      Junction* junction = AsJunction(static_cast<CorvaldCadEntity*>(item));
      if (!junction || junction->StandardID != standard->ID) continue;
      SetJunctionStandard(junction, standard);
      ++standard->UseCount;
    }
    result = 1;
  }
  auto resolve = [](TableData* table) {
    if (!table) return;
    // The column count is limited to the size of the Columns array, so a value outside it cannot
    // lead the loop past the end.
    const int32_t columns = std::clamp(table->TableColumns, 0, kTableMaxColumns);
    for (int32_t c = 0; c < columns; ++c) {
      TableColumnDetails& column = table->Columns[c];
      // Cleared first, so that a column whose UnitID is zero, negative or unknown has no unit from
      // an earlier run.
      column.Unit = nullptr;
      if (column.UnitID > 0) FindScalingUnitFromID(column.UnitID, &column.Unit);
    }
  };
  for (void* item = standard->TableDataList.Head; item; item = HeaderOf(item)->Next)
    resolve(static_cast<TableData*>(item));
  for (void* item = standard->EquationDataList.Head; item; item = HeaderOf(item)->Next) {
    resolve(static_cast<EquationData*>(item)->Table);
    result = 1;
  }
  return result;
}

// Works out the access bits from the user list, copies them to the items, makes the IDs unique and
// then rebuilds the tree. The numbering comes before the relinking, because the tree is joined up
// by those IDs.
int32_t ValidateJunctionStandardFile(LibraryStandardFile* file) {
  if (!file) return -1;
  int32_t locked = 0;
  int32_t bestLevel = -1;
  int32_t passwordUsers = 0;
  if (file->Users.Head) GetUserListDetails(static_cast<User*>(file->Users.Head), &locked, &bestLevel, &passwordUsers);
  // The bits are cleared before they are decided again, so values that came with the file do not
  // survive. The renumbered bit is set again below if an ID has to change.
  int32_t flags =
      file->Flags & ~(kStandardMakerLocked | kStandardNoFullAccessWithoutPassword | kStandardFileRenumbered);
  if (locked) flags |= kStandardMakerLocked;
  if (bestLevel != kFullAccess) flags |= kStandardNoFullAccessWithoutPassword;
  // With bestLevel 2 and one password user the file is protected; with bestLevel 3 it is not,
  // unless it is locked. Without a user list bestLevel stays -1, which sets the no-full-access
  // bit, but with no password users the file is not protected.
  const bool protectedFile = locked || (bestLevel != kFullAccess && passwordUsers > 0);
  if (protectedFile)
    flags = (flags | kStandardPasswordProtected) & ~kStandardFlag100;
  else
    flags &= ~kStandardPasswordProtected;
  file->Flags = flags;

  for (void* item = file->Items.Head; item; item = HeaderOf(item)->Next) {
    int32_t& itemFlags = IsGroup(item) ? static_cast<JunctionStandardGroup*>(item)->Flags
                                       : static_cast<JunctionStandard*>(item)->Flags;
    itemFlags &= ~(kStandardMakerLocked | kStandardNoFullAccessWithoutPassword | kStandardPasswordProtected);
    itemFlags |= flags & (kStandardMakerLocked | kStandardNoFullAccessWithoutPassword);
    // Items go by the number of password users alone. With bestLevel 3 and one such user they
    // carry this bit although the file itself does not.
    if (passwordUsers > 0) itemFlags |= kStandardPasswordProtected;
    if (protectedFile) itemFlags &= ~kStandardFlag100;
  }
  // The users' IDs are taken into account with the items' and the file's, so a number given out
  // later does not meet one in use, even if the stored counter was too low.
  const int32_t highest =
      LibraryTreeHighestID(kTree, std::max(file->IDCounter, file->ID), file->Users, file->Items);
  file->IDCounter = highest;

  // Unique positive IDs: a later item with an ID already seen (or none)
  // takes the next number. A set of the IDs seen, whatever their size.
  std::unordered_set<int32_t> seen;
  for (void* item = file->Items.Head; item; item = HeaderOf(item)->Next) {
    JunctionStandardTreeItem* node = AsItem(item);
    // The first item with an ID keeps it, so references by that ID go on finding that item. With
    // the counter at 9, the IDs 5, 5 and 0 become 5, 10 and 11.
    if (node->ID > 0 && seen.insert(node->ID).second) continue;
    if (file->IDCounter == INT32_MAX) break;  // no number is left to give
    node->ID = ++file->IDCounter;
    seen.insert(node->ID);
    file->Flags |= kStandardFileRenumbered;
    file->Modified = 1;
  }

  // The tree from the file down; items naming themselves or their
  // descendants stay out of it.
  LibraryTreeRelink(kTree, file, file->Items);
  return 1;
}

// ---------------------------------------------------------------------------
// Pool copy

int32_t JunctionStandardChecksum(const JunctionStandard* s) {
  // A quick test of equal content, used to find a standard that is already in the pool. The parts
  // are added up in unsigned arithmetic, which may wrap, so the order of the vehicles does not
  // matter. RegionCode is not among the texts counted.
  if (!s) return 0;
  uint32_t sum = 0;
  for (const sChar* text : {s->Name, s->Notes, s->Source, s->Description, s->WebSite, s->PictureFilename, s->GUID})
    sum += TextCrc(text);
  for (const void* item = s->DesignVehicles.Vehicles.Head; item; item = HeaderOf(item)->Next) {
    const auto* v = static_cast<const DesignStandard_DesignVehicle*>(item);
    const int32_t dimensions[] = {v->OverallWidth,     v->FrontOverhang, v->RearOverhang, v->TractorWheelbase,
                                  v->TrailerWheelbase, v->KingpinOffset, v->DrawbarLength};
    sum += CalcCRC32(dimensions, static_cast<int32_t>(sizeof(dimensions)));
    sum += TextCrc(v->Name);
  }
  if (s->Type == kJunctionStandardTypeRoundabout) {
    // Everything from Island to the end of the record is taken as raw bytes, so the position of a
    // field decides whether it counts: one placed before Island is not covered here. For an
    // intersection standard only the texts and the vehicles count.
    const auto* begin = reinterpret_cast<const uint8_t*>(&s->Island);
    const auto* end = reinterpret_cast<const uint8_t*>(s) + sizeof(JunctionStandard);
    sum += CalcCRC32(begin, static_cast<int32_t>(end - begin));
  }
  return static_cast<int32_t>(sum);
}

JunctionStandard* CopyJunctionStandardToPool(DrawingSettings* settings, LibraryStandardFile* pool,
                                             JunctionStandard* standard) {
  // Returns the standard to use: the one given if it already hangs in the pool, a pool standard
  // with the same checksum, or else a new copy. The one given is also returned when an argument is
  // missing or the copy fails, so callers must check the result's File.
  if (!settings || !pool || !standard) return standard;
  // The names of the nodes above the standard, top first, up to its root.
  std::u16string path;
  const void* root = standard;
  std::unordered_set<const void*> seen;
  for (const void* node = standard; node && seen.insert(node).second;) {
    const void* parent = AsItem(node)->Parent;
    if (!parent || AsItem(node)->ParentID == 0) break;
    // Such a parent leaves the standard without a root, so it cannot be taken for a member of the
    // pool below.
    if (HeaderOf(parent)->StructID < 1000) {
      root = nullptr;
      break;
    }
    const sChar* name = IsFile(parent)    ? static_cast<const LibraryStandardFile*>(parent)->Name
                        : IsGroup(parent) ? static_cast<const JunctionStandardGroup*>(parent)->Name
                                          : static_cast<const JunctionStandard*>(parent)->Name;
    const std::u16string segment(TextOf(name));
    // Built upwards like the full source: a standard in group B of group A in file F gives
    // "F->A->B". The text serves only for the message at the end.
    if (!segment.empty()) path = path.empty() ? segment : segment + u"->" + path;
    root = parent;
    if (IsFile(parent)) break;
    node = parent;
  }
  if (root == pool) {
    PrintLine(u"Junction Standard '" + std::u16string(TextOf(standard->Name)) + u"' selected from pool");
    return standard;
  }
  const int32_t checksum = JunctionStandardChecksum(standard);
  // An equal checksum is taken as equal content, and the first such standard in the pool is used
  // in place of another copy.
  for (void* item = pool->Items.Head; item; item = HeaderOf(item)->Next) {
    if (!IsStandard(item) || JunctionStandardChecksum(static_cast<JunctionStandard*>(item)) != checksum) continue;
    PrintLine(u"Junction Standard '" + std::u16string(TextOf(standard->Name)) + u"' already in pool");
    return static_cast<JunctionStandard*>(item);
  }
  JunctionStandard* copy = CallService<slot::NewJunctionStandard>(pool, standard->Header.StructID, nullptr, settings,
                                                                  standard);
  if (!copy) return standard;
  const int64_t now = SecondsSince1970();
  copy->CreatedTime = now;
  copy->ModifiedTime = now;
  // Remembers the number the standard had in its own file, as the copy has been given a new one
  // from the pool's counter.
  copy->SourceID = standard->ID;
  copy->Flags = PoolCopyFlags(copy->Flags, standard->Flags) & ~kStandardNoFullAccessWithoutPassword;
  PrintLine(u"Junction Standard '" + std::u16string(TextOf(standard->Name)) + u"' copied from '" + path +
            u"' to pool");
  return copy;
}

// ---------------------------------------------------------------------------
// Values

namespace {

// Accepts exactly one of the three bits; a combination of them is refused by the getters.
bool Selects(int32_t which) {
  return which == kValueDefaultSet || which == kValueMinimumSet || which == kValueMaximumSet;
}
int32_t Selected(const DesignStandardsValue& v, int32_t which) {
  // Anything other than default or minimum falls through to the maximum, so the caller must have
  // tested with Selects or pass one of the constants.
  return which == kValueDefaultSet ? v.DefaultValue : which == kValueMinimumSet ? v.MinValue : v.MaxValue;
}

}  // namespace

int32_t GetDesignStandardsValueDouble(const void* context, const DesignStandardsValue* value, int32_t which,
                                      double* target, const double* scale) {
  // On failure the target is left untouched, so a caller can put in a fallback value first. The
  // three getters after this one set the target to 0 instead.
  if (!context || !value || !target || !Selects(which) || !(value->ValueBits & which)) return -1;
  *target = Selected(*value, which) * (scale ? *scale : 1.0);
  return 1;
}

int32_t GetDesignStandardsValueInt(const void* context, const DesignStandardsValue* value, int32_t which,
                                   int32_t* target, const double* scale) {
  if (!target) return -1;
  *target = 0;
  if (!context || !value || !Selects(which) || !(value->ValueBits & which)) return -1;
  *target = scale ? JunctionStandardTruncated(Selected(*value, which) * *scale) : Selected(*value, which);
  return 1;
}

int32_t GetDesignStandardsPreferredValueDouble(const void* context, const DesignStandardsValue* value,
                                               double* target, const double* scale) {
  if (!target) return -1;
  *target = 0;
  if (!context || !value) return -1;
  // Takes the first value that is set, in the order default, minimum, maximum. With only a minimum
  // of 300 and a maximum of 500 set, the result is 300.
  for (int32_t which : {kValueDefaultSet, kValueMinimumSet, kValueMaximumSet})
    if (value->ValueBits & which) {
      *target = Selected(*value, which) * (scale ? *scale : 1.0);
      return 1;
    }
  return -1;
}

int32_t GetDesignStandardsPreferredValueInt(const void* context, const DesignStandardsValue* value,
                                            int32_t* target) {
  if (!target) return -1;
  *target = 0;
  if (!context || !value) return -1;
  for (int32_t which : {kValueDefaultSet, kValueMinimumSet, kValueMaximumSet})
    if (value->ValueBits & which) {
      *target = Selected(*value, which);
      return 1;
    }
  return -1;
}

int32_t GetDesignStandardsValues(const DesignStandardsValueRequest* requests) {
  // The array ends at the first entry with a null Value; without that entry the loop would run
  // past it.
  for (const DesignStandardsValueRequest* r = requests; r && r->Value; ++r) {
    // An entry left out here keeps whatever its target held before.
    if (!r->Target || r->Skip || !Selects(r->Which)) continue;
    const bool set = (r->Value->ValueBits & r->Which) != 0;
    // The two kinds differ when the value is not set: an integer target becomes 0, while a double
    // target keeps its content. Only the double is multiplied by Scale.
    if (r->Kind == 1) {
      auto* target = static_cast<int32_t*>(r->Target);
      *target = set ? Selected(*r->Value, r->Which) : 0;
    } else if (r->Kind == 2 && set) {
      *static_cast<double*>(r->Target) = Selected(*r->Value, r->Which) * r->Scale;
    }
  }
  return 1;
}

double JunctionArmSearchLength(const CorvaldCadEntity* junction, const JunctionArm* arm) {
  constexpr int32_t kArmLongSearch = 0x8;
  // The product is 60,000,000 times the length scale, or 66,000,000 times it for an arm with the
  // long-search bit. The arm may be null.
  double length = CorvaldCadEntity::LengthScale(junction) * 1000000.0 * 50.0 * 1.2;
  if (arm && (arm->Flags & kArmLongSearch)) length *= 1.1;
  return length;
}

// ---------------------------------------------------------------------------
// The library kind

namespace {

// A standard file that was not read whole is handed back marked (and then
// not kept).
int32_t ReadJunctionStandardFile(const char16_t* path, int32_t*, LibraryStandardFile** file) {
  return ReadInJunctionStandard(path, 1, file);
}

}  // namespace

int32_t RegisterJunctionStandardKind() {
  // Static, so the row is built on the first call and lasts as long as the program.
  static const LibraryKind kind =
      StandardsKind<LibraryStandardFile, &GlobalVariables::JunctionStandards, &DrawingSettings::JunctionStandardPool,
                    NewJunctionStandardFile, DropJunctionStandardFile,
                    ReadJunctionStandardFile>::Row(kLibraryTypeJunction, u"KTJ");
  return RegisterLibraryKind(kind);
}

int32_t PostFilereadValidateJunction(CorvaldCadEntity* record) {
  Junction* junction = AsJunction(record);
  if (!junction) return -1;
  DrawingSettings* settings = junction->HostData.DrawingSettings;
  LibraryStandardFile* pool = settings ? settings->JunctionStandardPool : nullptr;
  void* item = pool ? FindLibraryStandardItemByID(junction->StandardID, pool) : nullptr;
  if (item && HeaderOf(item)->StructID != kStructIdJunctionStandardGroup)
    SetJunctionStandard(junction, static_cast<JunctionStandard*>(item));
  // An intersection has had its standard attached by now but still gets -1; the steps below
  // concern roundabout arms.
  if (junction->Type != kJunctionKindRoundabout) return -1;
  // The arms fill the table from the start, so the first empty entry ends the count.
  int32_t arms = 0;
  while (arms < kJunctionMaxArms && junction->ArmTable[arms].Arm) ++arms;
  if (junction->BaseArmIndex < 1 && arms > 0) junction->BaseArmIndex = junction->ArmTable[0].Arm->ArmIndex;
  for (int32_t i = 0; i < arms; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    arm->ArmAngle = GetArmAngle(junction, arm);
    // The vertex of each side's outer definition line whose segment holds
    // PointB is not filed: found again on the read line.
    for (JunctionArmSideValues* side : {&arm->Entry, &arm->Exit})
      side->IntersectPoints.PointBVertex = NearestSegmentVertexIndex(
          &side->CalculatedLines.OuterDefinitionLine, &side->IntersectPoints.PointB, nullptr);
    // A filleted entry kerb was joined to the next arm's exit kerb.
    if (arm->CalculationFlags & kCalcEntryKerbFilleted) arm->CrossoverDone = arm->FilletDone = 1;
    // The index wraps round, so with four arms the one after arm 3 is arm 0. A single arm is its
    // own neighbour.
    const JunctionArm* next = junction->ArmTable[(i + 1) % arms].Arm;
    if (arm->CrossoverDone && next)
      arm->Entry.IntersectPoints.OuterArcPoints[2] = next->Exit.IntersectPoints.OuterArcPoints[1];
  }
  // Runs after the loop, so the arm angles, vertices and joined arc points are in place by then.
  ValidateJunctionVisibility(junction);
  RelinkLinageStandards(junction);
  return 1;
}
