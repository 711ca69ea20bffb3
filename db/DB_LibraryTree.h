#pragma once
// The libraries of standards -- junction design standards, parking layout
// standards and boarding-bridge libraries -- share one shape: a file that
// holds one list of groups and standards, linked into a tree by their parent
// ids; users with hashed passwords and access levels; and a counter that
// hands out the ids of the file. Each kind lays out its records in its own
// way (the layouts are the contract with the files and the user-interface
// module), so each describes where its records keep the tree's fields in a
// table of node layouts, and the links, the walks, the id counter and the
// user records are kept here once for all of them.
#include <cstddef>
#include <climits>
#include <cstdint>

#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "db/DB_CommonRecords.h"

struct ReadStreamDetails;
struct WriteStreamDetails;

// Where one kind of record (a file, a group or a standard) keeps the fields
// of the tree: byte offsets from the start of the record, -1 for a field the
// record does not have. A record without a first child holds no children.
struct LibraryTreeNodeLayout {
  int32_t StructID;
  ptrdiff_t File;         // the owning file (void*)
  ptrdiff_t Parent;       // the file or a group (void*)
  ptrdiff_t NextSibling;  // in the parent's child chain (void*)
  ptrdiff_t FirstChild;   // (void*)
  ptrdiff_t ParentID;     // the parent's ID (int32_t)
  ptrdiff_t ID;           // (int32_t)
};

// The order in which the relinking walk attaches children.
enum class LibraryTreeOrder {
  // A node's children are all attached before any of them is descended into.
  ChildrenFirst,
  // Each child is descended into as soon as it is attached, before its next
  // sibling is looked for.
  DepthFirst,
};

// A kind of library: the layouts of its file (first) and of its items.
struct LibraryTreeKind {
  const LibraryTreeNodeLayout* Nodes;
  int32_t NodeCount;
  // A parent id of 0 names the file (as older files of the kind filed it).
  bool ZeroParentIsFile;
  LibraryTreeOrder Order;
};

// The layout of a record of the kind, or null when it is none of its nodes.
const LibraryTreeNodeLayout* LibraryTreeLayoutOf(const LibraryTreeKind& kind, const void* node);
// A node's ID; 0 for a record that is no node of the kind.
int32_t LibraryTreeID(const LibraryTreeKind& kind, const void* node);
// Whether the node can hold children.
bool LibraryTreeHoldsChildren(const LibraryTreeKind& kind, const void* node);

// Appends the item as the last child of the parent (a parent that holds no
// children leaves the item with no place in the tree but its parent link).
void LibraryTreeAppendChild(const LibraryTreeKind& kind, void* parent, void* item);
// Takes the item out of its parent's child chain.
void LibraryTreeUnchain(const LibraryTreeKind& kind, void* item);
// Leaves every child of the node without a parent; they stay in the file's
// list, outside the tree.
void LibraryTreeReleaseChildren(const LibraryTreeKind& kind, void* node);
// The node a new group or standard goes under: the given node when it is a
// node of the file that holds children, else the file.
void* LibraryTreeParentFor(const LibraryTreeKind& kind, void* file, void* parent);
// Rebuilds the tree from the parent ids: every item of the list whose chain
// of parents reaches the file is linked under its parent, children in list
// order; each item is linked once, so that items whose parent id names
// nothing, parent ids that run in a circle and a second item with an id
// already met leave their items in the list, outside the tree.
void LibraryTreeRelink(const LibraryTreeKind& kind, void* file, const LinkedList& items);

// Whether the counter has an id left to give (a counter read from a file
// may stand at the top of the range).
inline bool LibraryTreeIDsLeft(int32_t counter) { return counter < INT32_MAX; }
// The next id of a file's counter, advanced; 0 when the counter stands at
// the top of the range and no id is left to give.
int32_t LibraryTreeNextID(int32_t* counter);
// Places a new group or standard in its file: under the given node of the
// file (else the file, LibraryTreeParentFor), with the next id of the
// file's counter, last among its siblings and last in the file's list.
void LibraryTreeAddItem(const LibraryTreeKind& kind, void* file, void* parent, void* item, int32_t* counter,
                        LinkedList* items);
// Takes a group or standard out of its file: out of its parent's children
// and out of the file's list; its children stay in the list without a
// parent.
void LibraryTreeTakeOut(const LibraryTreeKind& kind, void* item);
// After a library's body was written whole: the counter as it was saved,
// and the library no longer modified.
void LibraryWritten(const WriteStreamDetails* writer, int32_t counter, int32_t* savedCounter, uint8_t* modified);
// The largest of `start`, the users' IDs and the items' IDs.
int32_t LibraryTreeHighestID(const LibraryTreeKind& kind, int32_t start, const LinkedList& users,
                             const LinkedList& items);

// ---------------------------------------------------------------------------
// Users (struct id 114) of a library file

// Where a file keeps its users: the owner of the user records, their list,
// the file's id counter (raised to every user's ID read) and how many users
// the kind takes at the most (0: no bound).
struct LibraryUsers {
  void* Owner;
  LinkedList* Users;
  int32_t* IDCounter;
  int32_t MostUsers;
};

// Reads one user record into a new user appended to the file: the maker's
// former name becomes the maker's, and the password is held scrambled in
// memory; a password filed in clear by an older version stays so until the
// user is next filed, which files its hash. A file with its bound of users
// fails the read.
void ReadLibraryUser(ReadStreamDetails* reader, const LibraryUsers& users);
// Writes every user not marked as deleted (a JSON document holds them as the
// items of the users' array); the writer's status.
int32_t WriteLibraryUsers(WriteStreamDetails* writer, const LinkedList& users);

// ---------------------------------------------------------------------------
// Groups

// From this data version on a group files its texts after the name.
constexpr int32_t kLibraryGroupTextsVersion = 180133;

// The fields of a group after its name.
struct LibraryGroupTexts {
  sChar*& Notes;
  sChar*& Source;
  sChar*& Description;
  sChar*& WebSite;
  sChar*& PictureFilename;
  sChar*& GUID;
  uint8_t& IsNotes;
};

// Files the texts of a group after its name and its notes flag, with a filer
// (db/DB_Filer.h or one of its kind). Older data holds none of them: the
// group read gets a new GUID. `lineBreaks`: the description and notes read
// go through the conversion of older line breaks.
template <typename F>
void LibraryGroupTextFields(F& io, const LibraryGroupTexts& g, bool lineBreaks) {
  if (io.Version() < kLibraryGroupTextsVersion) {
    if constexpr (F::kReading)
      if (io.Good()) GetsCharGUID(&g.GUID);
    return;
  }
  io.Text(u"Notes", g.Notes);
  io.Text(u"Source", g.Source);
  io.Text(u"Description", g.Description);
  io.Text(u"WebSite", g.WebSite);
  io.Text(u"PictureFilename", g.PictureFilename);
  io.Text(u"GUID", g.GUID);
  if constexpr (F::kReading) {
    if (lineBreaks) {
      ConvertSpaceRunsToLineBreaks(io.s, &g.Description);
      ConvertSpaceRunsToLineBreaks(io.s, &g.Notes);
    }
  }
  int32_t isNotes = g.IsNotes;
  io.Long(u"IsNotes", isNotes);
  g.IsNotes = isNotes != 0 ? 1 : 0;
}
