// Boarding-bridge libraries: library files (the global list and the pools of
// drawings), groups, definitions and their legs, the tree rebuilt from the
// parent ids, the default definition of the settings and the limit levels of
// the joints.
#include "pbb/PBB_Library.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AirportStands.h"
#include "clay/CLAY_Ini.h"
#include "clay/CLAY_LibraryKinds.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_LibraryTree.h"
#include "db/DB_Records.h"
#include "DrawingSettings.h"
#include "pbb/PBB_Main.h"

namespace {

// Passed with __LINE__ to the allocation, text and release calls below, to name the place each
// came from.
constexpr char kSource[] = "..\\pbb\\PBB_Library";

constexpr int32_t kPoolMessage = 10731;             // "Pool"
constexpr int32_t kUnnamedLibraryMessage = 10732;   // "(Unnamed)"
constexpr int32_t kUnnamedGroupMessage = 10733;     // "(Unnamed)"
constexpr int32_t kUnnamedDefinitionMessage = 10735;  // "(Unnamed)"
constexpr int32_t kDefaultBridgeNameMessage = 11582;
constexpr int32_t kDefaultBridgeSourceMessage = 11583;
constexpr int32_t kDefaultBridgeNotesMessage = 11584;

constexpr char16_t kIniSection[] = u"BoardingBridge";
constexpr char16_t kIniDefinitionKey[] = u"DefaultBoardingBridgeDefintionID";
constexpr char16_t kIniLibraryKey[] = u"DefaultBoardingBridgeLibraryFile";

void Free(sChar** text) { CopyTosChar(kSource, __LINE__, text, nullptr); }
// Turns a text pointer shared through a struct assignment into a copy of its own. The field is
// nulled before CopysChars writes to it, so the source's text is not mistaken for an old value of
// this field. A null text stays null.
void Own(sChar** text) {
  const sChar* shared = *text;
  *text = nullptr;
  if (shared) CopysChars(kSource, __LINE__, text, shared);
}

// The seven texts every tree node carries.
void FreeNodeTexts(BoardingBridgeTreeNode* node) {
  for (sChar** text : {&node->Name, &node->Notes, &node->Source, &node->Description, &node->WebSite,
                       &node->PictureFilename, &node->GUID})
    Free(text);
}

// Where the file, its groups and its definitions keep the tree's fields:
// all three begin alike. Every node holds children; a parent id of 0 names
// no node.
#define BRIDGE_TREE_NODE(structId)                                                                              \
  {structId,                                 offsetof(BoardingBridgeTreeNode, File),                            \
   offsetof(BoardingBridgeTreeNode, ParentNode), offsetof(BoardingBridgeTreeNode, NextSibling),                \
   offsetof(BoardingBridgeTreeNode, FirstChild), offsetof(BoardingBridgeTreeNode, ParentID),                   \
   offsetof(BoardingBridgeTreeNode, ID)}
constexpr LibraryTreeNodeLayout kTreeNodes[] = {
    BRIDGE_TREE_NODE(kStructIdBoardingBridgeLibraryFile),
    BRIDGE_TREE_NODE(kStructIdBoardingBridgeLibraryGroup),
    BRIDGE_TREE_NODE(kStructIdBoardingBridgeDefinition),
};
#undef BRIDGE_TREE_NODE
constexpr LibraryTreeKind kTree = {kTreeNodes, static_cast<int32_t>(std::size(kTreeNodes)), false,
                                   LibraryTreeOrder::DepthFirst};

// Takes the node out of the tree: out of its parent's children, and its
// children are left outside the tree.
void DetachNode(BoardingBridgeTreeNode* node) {
  // Unchaining works from the node's own parent and sibling links, so callers detach a node before
  // they release its memory.
  LibraryTreeUnchain(kTree, node);
  LibraryTreeReleaseChildren(kTree, node);
}

// Links a new group or definition under its parent (the file when none is
// given) with the next id, and appends it to the file's items.
void LinkNewItem(BoardingBridgeLibraryFile* file, void* parent, BoardingBridgeTreeNode* node) {
  // Both callers check LibraryTreeIDsLeft before they allocate, since nothing here can refuse a
  // file that has run out of ids.
  node->Library = file;
  LibraryTreeAddItem(kTree, file, parent, node, &file->CurrentIDCounter, &file->Items);
}

// The user list: freed as a chain, then emptied.
void ReleaseUsers(LinkedList* users) {
  // ReleaseUserList gets only the first user, so the list's head and tail would still point at
  // freed users without the reset that follows.
  ReleaseUserList(static_cast<User*>(users->Head));
  *users = LinkedList();
}

// Reads the fields of one level without looking at LimitDefined; whether the level is defined is
// for the caller to decide. Any level other than 0 and 1 reads the preferred fields.
int32_t LimitValue(const BoardingBridgeLimit* limit, int32_t maximum, int32_t level) {
  switch (level) {
    case 0:
      return maximum ? limit->MaxPhysical : limit->MinPhysical;
    case 1:
      return maximum ? limit->MaxRecomended : limit->MinRecomended;
    default:
      return maximum ? limit->MaxPreferred : limit->MinPreferred;
  }
}

// The bit is a mask, 1 << level, not the level number itself.
bool DefinesLevel(const BoardingBridgeLimit& limit, int32_t bit) { return (limit.LimitDefined & bit) != 0; }

int32_t DefaultDefinitionID() { return Settings ? Settings->ActiveSystemSettings.DefaultBoardingBridgeDefintionID : 0; }

// Forgets the settings' default definition, in memory and in the system ini.
void ResetDefaultDefinitionSettings() {
  if (!Settings) return;
  // Both blocks are cleared so that neither the active nor the stored settings still name a
  // definition that could not be found.
  for (SystemSettings* block : {&Settings->ActiveSystemSettings, &Settings->StoredSystemSettings}) {
    block->DefaultBoardingBridgeDefintionID = 0;
    block->DefaultBoardingBridgeLibraryFile[0] = u'\0';
  }
  const char16_t* ini = Settings->CurrentSystemINIFile;
  // Without an ini path only the settings in memory are reset.
  if (!ini || !ini[0]) return;
  QZWritePrivateProfileInt(kIniSection, kIniDefinitionKey, 0, ini);
  QZWritePrivateProfileString(kIniSection, kIniLibraryKey, u"", ini);
}

}  // namespace

// ---------------------------------------------------------------------------
// Library files

BoardingBridgeLibraryFile* NewBoardingBridgeLibraryFile(DrawingSettings* settings, const char16_t* name) {
  // With drawing settings the new file is a drawing's pool: it gets the pool access level and
  // stays out of the global list, and the caller has to store it in the drawing. Without them it
  // is an open library and joins the global list.
  auto* file = AllocateRecord<BoardingBridgeLibraryFile>(kStructIdBoardingBridgeLibraryFile, kSource, __LINE__);
  if (!file) return nullptr;
  // The file is the root of its own tree: it names itself as file and library, holds id 1 and has
  // parent id 0, which names no node. The counter starts from the id already used here.
  file->File = file;
  file->Library = file;
  file->CurrentIDCounter = 1;
  file->ID = 1;
  file->ParentID = 0;
  file->Owner = settings;
  AddDefaultUserToUsersTable(&file->Users.Head, &file->Users.Tail, file, 0);
  // The user just added is the last one of the table and becomes the current one; the check covers
  // a table that stayed empty.
  if (file->Users.Tail) file->CurrentUserID = static_cast<User*>(file->Users.Tail)->General.ID;
  if (settings) file->AccessLevel = kBoardingBridgeAccessPool;
  // Tested before the file joins the global list further down, so the first library opened still
  // finds the list empty and becomes the default.
  if (Settings && (!Settings->BoardingBridgeLibraries.Head || !Settings->DefaultBoardingBridge))
    Settings->DefaultBoardingBridge = file;
  if (name && name[0]) {
    CopyTosChar(kSource, __LINE__, &file->Name, name);
  } else if (settings) {
    CoreResourceIDTosChar(kSource, __LINE__, &file->Name, kPoolMessage);
    file->IsPool = 1;
  } else {
    CoreResourceIDTosChar(kSource, __LINE__, &file->Name, kUnnamedLibraryMessage);
  }
  if (!settings && Settings) AddToLList(file, &Settings->BoardingBridgeLibraries);
  return file;
}

// Empties the file but keeps the record itself with its list links, id and id counter;
// DropBoardingBridgeLibraryFile releases the record afterwards.
int32_t ReleaseBoardingBridgeLibraryFileData(BoardingBridgeLibraryFile* file) {
  if (!file) return 1;
  FreeNodeTexts(file);
  Free(&file->Version);
  file->FilePath[0] = u'\0';
  // These two point at items the loop below frees, so they are cleared first.
  file->DefaultDefinition = nullptr;
  file->FirstChild = nullptr;
  // The head is read anew on each turn, because every drop takes its item out of the list. The
  // loop ends only if each turn removes the head.
  while (void* item = file->Items.Head) {
    if (HeaderOf(item)->StructID == kStructIdBoardingBridgeDefinition) {
      DropBoardingBridgeDefinition(static_cast<BoardingBridgeDefinition*>(item));
    } else {
      auto* group = static_cast<BoardingBridgeLibraryGroup*>(item);
      DropBoardingBridgeLibraryGroup(&group);
    }
    // A record of another kind would stay: take it out all the same.
    if (file->Items.Head == item) {
      RemoveFromList(item);
      ReleaseMemory(item, kSource, __LINE__);
    }
  }
  ReleaseUsers(&file->Users);
  return 1;
}

int32_t DropBoardingBridgeLibraryFile(BoardingBridgeLibraryFile** file) {
  if (!file || !*file) return 1;
  BoardingBridgeLibraryFile* dropping = *file;
  RemoveFromList(dropping);
  // The unlocking has to come before the data is released, because that clears FilePath. Only a
  // file that has a path and more than read access is unlocked.
  if (dropping->FilePath[0] && dropping->AccessLevel > kBoardingBridgeAccessRead)
    UnlockCorvaldFile(dropping->FilePath);
  ReleaseBoardingBridgeLibraryFileData(dropping);
  // Without this the settings would keep a pointer to freed memory. No other library is chosen in
  // its place.
  if (Settings && Settings->DefaultBoardingBridge == dropping) Settings->DefaultBoardingBridge = nullptr;
  ReleaseMemory(dropping, kSource, __LINE__);
  *file = nullptr;
  return 1;
}

// ---------------------------------------------------------------------------
// Groups, definitions and legs

BoardingBridgeLibraryGroup* NewBoardingBridgeLibraryGroup(BoardingBridgeLibraryFile* file, void* parent,
                                                          const char16_t* name) {
  // Checked before the allocation, so a file without ids left needs no record undone.
  if (!file || !LibraryTreeIDsLeft(file->CurrentIDCounter)) return nullptr;
  auto* group = AllocateRecord<BoardingBridgeLibraryGroup>(kStructIdBoardingBridgeLibraryGroup, kSource, __LINE__);
  if (!group) return nullptr;
  if (name && name[0])
    CopyTosChar(kSource, __LINE__, &group->Name, name);
  else
    CoreResourceIDTosChar(kSource, __LINE__, &group->Name, kUnnamedGroupMessage);
  LinkNewItem(file, parent, group);
  return group;
}

// Drops the group alone. Its children are not freed: they leave the tree but stay in the file's
// items, and the file still owns them.
int32_t DropBoardingBridgeLibraryGroup(BoardingBridgeLibraryGroup** group) {
  if (!group || !*group) return 1;
  BoardingBridgeLibraryGroup* dropping = *group;
  DetachNode(dropping);
  FreeNodeTexts(dropping);
  RemoveFromList(dropping);
  ReleaseMemory(dropping, kSource, __LINE__);
  *group = nullptr;
  return 1;
}

BoardingBridgeDefinition* NewBoardingBridgeDefinition(BoardingBridgeLibraryFile* file, void* parent,
                                                      DrawingSettings* settings,
                                                      const BoardingBridgeDefinition* source) {
  // Without a file the definition goes into the drawing's pool; with neither a file nor a pool the
  // result is null.
  if (!file && settings) file = settings->BoardingBridgePool;
  if (!file || !LibraryTreeIDsLeft(file->CurrentIDCounter)) return nullptr;
  auto* definition = AllocateRecord<BoardingBridgeDefinition>(kStructIdBoardingBridgeDefinition, kSource, __LINE__);
  if (!definition) return nullptr;
  // The clone comes before the linking: it overwrites the whole record and nulls the tree links,
  // so in the other order it would undo the link and replace the new id with the source's.
  if (source)
    CloneBoardingBridgeDefinition(definition, source, 0, 0);
  else
    CoreResourceIDTosChar(kSource, __LINE__, &definition->Name, kUnnamedDefinitionMessage);
  // Taken before the linking, after which the item list is no longer empty. A file whose default
  // definition was dropped gets the next new definition as its default.
  const bool first = !file->Items.Head || !file->DefaultDefinition;
  LinkNewItem(file, parent, definition);
  if (first) file->DefaultDefinition = definition;
  // The units come from the drawing, else from the global default drawing settings, else there are
  // none. The definition only shares the pointer, and releasing its contents leaves it alone.
  const DrawingSettings* units = settings ? settings : (Settings ? &Settings->DefaultDrawingSettings : nullptr);
  definition->EditingUnits = units ? units->LibraryUnits : nullptr;
  if (!source) {
    CoreResourceIDTosChar(kSource, __LINE__, &definition->Name, kDefaultBridgeNameMessage);
    CoreResourceIDTosChar(kSource, __LINE__, &definition->Source, kDefaultBridgeSourceMessage);
    CoreResourceIDTosChar(kSource, __LINE__, &definition->Notes, kDefaultBridgeNotesMessage);
  }
  return definition;
}

// Frees the texts and legs but keeps the record, its header and its tree links, so it serves both
// the drop and the clone, which refills the same record.
int32_t ReleaseBoardingBridgeDefinitionContents(BoardingBridgeDefinition* definition) {
  if (!definition) return 1;
  FreeNodeTexts(definition);
  Free(&definition->EditorText1);
  Free(&definition->EditorText2);
  while (void* head = definition->Legs.Head) {
    auto* leg = static_cast<BoardingBridgeLeg*>(head);
    DropBoardingBridgeLeg(&leg);
  }
  definition->Legs = LinkedList();
  return 1;
}

// Takes the pointer by value, unlike the group and leg drops, so the caller's pointer is not
// nulled and must not be used afterwards.
int32_t DropBoardingBridgeDefinition(BoardingBridgeDefinition* definition) {
  if (!definition) return 1;
  // Done while the definition still names its file; otherwise the file's default would point at
  // freed memory.
  if (BoardingBridgeLibraryFile* file = definition->File) {
    if (file->DefaultDefinition == definition) file->DefaultDefinition = nullptr;
  }
  DetachNode(definition);
  ReleaseBoardingBridgeDefinitionContents(definition);
  RemoveFromList(definition);
  ReleaseMemory(definition, kSource, __LINE__);
  return 1;
}

BoardingBridgeLeg* NewBoardingBridgeLeg(BoardingBridgeDefinition* definition) {
  if (!definition) return nullptr;
  auto* leg = AllocateRecord<BoardingBridgeLeg>(kStructIdBoardingBridgeLeg, kSource, __LINE__);
  if (!leg) return nullptr;
  // A new leg starts with one box section, which draws as a single tunnel outline; with none, the
  // outlines would follow from its length limits.
  leg->TunnelBoxSections = 1;
  leg->Header.Parent = definition;
  AddToLList(leg, &definition->Legs);
  return leg;
}

int32_t DropBoardingBridgeLeg(BoardingBridgeLeg** leg) {
  if (!leg || !*leg) return 1;
  Free(&(*leg)->BufferName);
  RemoveFromList(*leg);
  ReleaseMemory(*leg, kSource, __LINE__);
  *leg = nullptr;
  return 1;
}

int32_t CloneBoardingBridgeDefinition(BoardingBridgeDefinition* destination, const BoardingBridgeDefinition* source,
                                      int32_t, int32_t) {
  // Cloning a definition onto itself has to stop here, since the release below would free the very
  // texts and legs to be copied.
  if (!destination || !source || destination == source) return 1;
  ReleaseBoardingBridgeDefinitionContents(destination);
  // The header holds the destination's own list links. The assignment overwrites them with the
  // source's, so they are saved and put back.
  const StructHeader header = destination->Header;
  *destination = *source;
  destination->Header = header;
  // The copied links lead into the source's tree and are cleared. The source's id stays in the
  // copy until LinkNewItem gives a new one.
  destination->File = nullptr;
  destination->Library = nullptr;
  destination->ParentNode = nullptr;
  destination->NextSibling = nullptr;
  destination->FirstChild = nullptr;
  for (sChar** text : {&destination->Name, &destination->Notes, &destination->Source, &destination->Description,
                       &destination->WebSite, &destination->PictureFilename, &destination->GUID,
                       &destination->EditorText1, &destination->EditorText2})
    Own(text);
  // After the assignment this list is still the source's, and appending to it would tie new legs
  // to the source's chain.
  destination->Legs = LinkedList();
  int32_t status = 1;
  for (const void* item = source->Legs.Head; item; item = HeaderOf(item)->Next) {
    auto* leg = AllocateRecord<BoardingBridgeLeg>(kStructIdBoardingBridgeLeg, kSource, __LINE__);
    if (!leg) {
      // The legs copied so far stay in the destination, complete with their own texts: if the
      // third of three legs cannot be allocated, the clone has two legs and the result is -1.
      status = -1;
      break;
    }
    const StructHeader legHeader = leg->Header;
    *leg = *static_cast<const BoardingBridgeLeg*>(item);
    leg->Header = legHeader;
    leg->Header.Parent = destination;
    // The buffer name is the one text a leg owns, and DropBoardingBridgeLeg frees it, so two legs
    // must not share it.
    Own(&leg->BufferName);
    AddToLList(leg, &destination->Legs);
  }
  return status;
}

int32_t ResetBoardingBridgePointerIDs(BoardingBridgeDefinition* definition) {
  if (definition) definition->PointerID = 0;
  return 1;
}

// ---------------------------------------------------------------------------
// The tree

int32_t ValidateBoardingBridgeLibraryFile(BoardingBridgeLibraryFile* file) {
  if (!file) return -1;
  // A cycle of parent ids, or a second node with an id already met, leaves
  // its items outside the tree.
  LibraryTreeRelink(kTree, file, file->Items);
  for (void* item = file->Items.Head; item; item = HeaderOf(item)->Next) {
    auto* node = static_cast<BoardingBridgeTreeNode*>(item);
    // Only nodes that found a parent are given the file as their library; those left outside the
    // tree keep the value they had.
    if (node->ParentNode) node->Library = file;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// The default definition

BoardingBridgeDefinition* GetDefaultBoardingBridgeDefinition() {
  // Works in two steps: the library by its path, among the open ones or read from disk, then the
  // definition by its id. A failure in either step resets the settings, so the next call stops at
  // the empty path instead of reading the file again.
  if (!Settings) return nullptr;
  const char16_t* path = Settings->ActiveSystemSettings.DefaultBoardingBridgeLibraryFile;
  if (!path[0]) return nullptr;
  BoardingBridgeLibraryFile* library = nullptr;
  for (void* item = Settings->BoardingBridgeLibraries.Head; item && !library; item = HeaderOf(item)->Next) {
    auto* open = static_cast<BoardingBridgeLibraryFile*>(item);
    if (CompareTextNoCase(open->FilePath, path) == 0) library = open;
  }
  if (!library) {
    HourGlassCursorOn();
    BoardingBridgeLibraryFile* read = nullptr;
    if (ReadInBoardingBridgeLibrary(path, 0, &read) == 1) library = read;
    HourGlassCursorOff();
    // The library read joins the open ones.
    if (library) AddToLList(library, &Settings->BoardingBridgeLibraries);
  }
  if (library) {
    // The library becomes the default one even if the wanted id is then not found in it.
    Settings->DefaultBoardingBridge = library;
    const int32_t id = DefaultDefinitionID();
    for (void* item = library->Items.Head; item; item = HeaderOf(item)->Next) {
      // The first item with the id settles the search. If it is a group, the loop ends and the
      // default is reset.
      if (static_cast<BoardingBridgeTreeNode*>(item)->ID != id) continue;
      if (HeaderOf(item)->StructID == kStructIdBoardingBridgeDefinition)
        return static_cast<BoardingBridgeDefinition*>(item);
      break;
    }
  }
  ResetDefaultDefinitionSettings();
  return nullptr;
}

// ---------------------------------------------------------------------------
// Limits

int32_t GetBoardingBridgeLimitValue(const BoardingBridgeLimit* limit, int32_t maximum) {
  // Gives the effective bound. Physical limits win alone; otherwise recommended and preferred are
  // merged into the wider range: recommended 100 to 200 with preferred 80 to 150 gives 80 to 200.
  // With no level defined both bounds are 0, so a caller must check for a defined level first, as
  // AimBoardingBridgeLeg does.
  if (!limit) return 0;
  const int32_t defined = limit->LimitDefined;
  if (!(defined & (kLimitPhysical | kLimitRecommended | kLimitPreferred))) return 0;
  if (defined & kLimitPhysical) return maximum ? limit->MaxPhysical : limit->MinPhysical;
  if (defined & kLimitRecommended) {
    const int32_t recommended = maximum ? limit->MaxRecomended : limit->MinRecomended;
    if (!(defined & kLimitPreferred)) return recommended;
    return maximum ? std::max(recommended, limit->MaxPreferred) : std::min(recommended, limit->MinPreferred);
  }
  return maximum ? limit->MaxPreferred : limit->MinPreferred;
}

int32_t GetBoardingBridgeLimitLevelValue(const BoardingBridgeLimit* limit, int32_t maximum, int32_t level) {
  if (!limit || !(limit->LimitDefined & (kLimitPhysical | kLimitRecommended | kLimitPreferred))) return 0;
  // Falls back from the wanted level to the next lower one defined: asked for level 2 where only
  // levels 0 and 1 are set, it gives the recommended value. A level beyond the last counts as the
  // last.
  for (int32_t l = std::min(level, kLimitLevels - 1); l >= 1; --l)
    if (limit->LimitDefined & (1 << l)) return LimitValue(limit, maximum, l);
  return LimitValue(limit, maximum, 0);
}

int32_t BoardingBridgeDefinitionHasLimitLevel(const BoardingBridgeDefinition* definition, int32_t level) {
  if (!definition || level < 0 || level >= kLimitLevels) return 0;
  const int32_t bit = 1 << level;
  for (const void* item = definition->Legs.Head; item; item = HeaderOf(item)->Next) {
    const auto& leg = *static_cast<const BoardingBridgeLeg*>(item);
    if (DefinesLevel(leg.LengthLimits, bit) || DefinesLevel(leg.HorizontalAngleLimits, bit) ||
        DefinesLevel(leg.VerticalAngleLimits, bit))
      return 1;
    // Buffer limits count only on a leg flagged as having a cab buffer, as only such a leg gets a
    // buffer slot in the pose chain.
    if ((leg.Flags & kLegCabBuffer) &&
        (DefinesLevel(leg.BufferLengthLimits, bit) || DefinesLevel(leg.BufferHorizontalAngleLimits, bit) ||
         DefinesLevel(leg.BufferVerticalAngleLimits, bit)))
      return 1;
  }
  return 0;
}

// The two values may come in either order: 300 and 100 are stored as minimum 100 and maximum 300.
// The level's bit is added and the other levels stay as they are. An unknown level changes nothing
// and gives 0.
int32_t SetBoardingBridgeLimit(BoardingBridgeLimit* limit, int32_t level, int32_t value1, int32_t value2) {
  if (!limit || level < 0 || level >= kLimitLevels) return 0;
  limit->LimitDefined |= 1 << level;
  const int32_t low = std::min(value1, value2);
  const int32_t high = std::max(value1, value2);
  switch (level) {
    case 0:
      limit->MinPhysical = low;
      limit->MaxPhysical = high;
      break;
    case 1:
      limit->MinRecomended = low;
      limit->MaxRecomended = high;
      break;
    default:
      limit->MinPreferred = low;
      limit->MaxPreferred = high;
      break;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// The library kind

namespace {

// Adapts the reader to the form the library kind takes; the integer pointer is not used.
int32_t ReadBoardingBridgeLibraryFile(const char16_t* path, int32_t*, BoardingBridgeLibraryFile** file) {
  return ReadInBoardingBridgeLibrary(path, 1, file);
}

}  // namespace

int32_t RegisterBoardingBridgeLibraryKind() {
  // Static, so the row is built once, at the first call, and stays valid after the function
  // returns. It ties the global list, the drawing's pool and the create, drop and read functions
  // to this library type.
  static const LibraryKind kind =
      StandardsKind<BoardingBridgeLibraryFile, &GlobalVariables::BoardingBridgeLibraries,
                    &DrawingSettings::BoardingBridgePool, NewBoardingBridgeLibraryFile, DropBoardingBridgeLibraryFile,
                    ReadBoardingBridgeLibraryFile>::Row(kLibraryTypeBoardingBridge, u"KTB");
  return RegisterLibraryKind(kind);
}
