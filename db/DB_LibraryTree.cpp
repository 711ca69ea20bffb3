// The tree, the id counter and the users that the libraries of standards
// share (see the header).
#include "db/DB_LibraryTree.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Slots.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_Password.h"
#include "db/DB_Records.h"
#include "db/DB_Stream.h"
#include "db/DB_StreamJson.h"

namespace {

// Keeps trees of differing record types through tables of byte offsets: a node's struct id selects
// its layout, and the layout says where its ids and links lie, a negative offset meaning that the
// node has no such field. The tree exists twice, as parent ids on a flat item list and as parent,
// sibling and child pointers. LibraryTreeRelink rebuilds the pointers from the ids, while adding
// and taking out items maintain the pointers and the list together. Users draw on the same id
// counter as the items, so reading a user may raise it.
template <typename T>
T& Field(void* node, ptrdiff_t offset) {
  return *reinterpret_cast<T*>(static_cast<char*>(node) + offset);
}
template <typename T>
const T& Field(const void* node, ptrdiff_t offset) {
  return *reinterpret_cast<const T*>(static_cast<const char*>(node) + offset);
}

// Gives the address of the link rather than its value, so that callers can both follow and
// overwrite it. Null means that the node type has no such link.
void** Link(void* node, ptrdiff_t offset) { return offset < 0 ? nullptr : &Field<void*>(node, offset); }

}  // namespace

// The other functions rely on the null given for a null node or an unlisted struct id: they take
// it to mean "not part of this tree" and leave such a node alone.
const LibraryTreeNodeLayout* LibraryTreeLayoutOf(const LibraryTreeKind& kind, const void* node) {
  if (!node) return nullptr;
  const int32_t structId = HeaderOf(node)->StructID;
  for (int32_t n = 0; n < kind.NodeCount; ++n)
    if (kind.Nodes[n].StructID == structId) return &kind.Nodes[n];
  return nullptr;
}

int32_t LibraryTreeID(const LibraryTreeKind& kind, const void* node) {
  const LibraryTreeNodeLayout* layout = LibraryTreeLayoutOf(kind, node);
  return layout ? Field<int32_t>(node, layout->ID) : 0;
}

bool LibraryTreeHoldsChildren(const LibraryTreeKind& kind, const void* node) {
  const LibraryTreeNodeLayout* layout = LibraryTreeLayoutOf(kind, node);
  return layout && layout->FirstChild >= 0;
}

// The parent pointer is set even when the parent cannot hold children; the item is then in no
// chain. The walk moves along the addresses of the links, so an empty chain and the end of a long
// one are handled alike.
void LibraryTreeAppendChild(const LibraryTreeKind& kind, void* parent, void* item) {
  const LibraryTreeNodeLayout* layout = LibraryTreeLayoutOf(kind, item);
  if (!layout) return;
  Field<void*>(item, layout->Parent) = parent;
  Field<void*>(item, layout->NextSibling) = nullptr;
  const LibraryTreeNodeLayout* parentLayout = LibraryTreeLayoutOf(kind, parent);
  void** link = parentLayout ? Link(parent, parentLayout->FirstChild) : nullptr;
  if (!link) return;
  while (*link) {
    const LibraryTreeNodeLayout* at = LibraryTreeLayoutOf(kind, *link);
    if (!at) return;
    link = &Field<void*>(*link, at->NextSibling);
  }
  *link = item;
}

// Walks the addresses of the links, so removing the first child needs no special case. The item's
// own links are cleared even if it was not found in the chain. Its parent id stays as it was.
void LibraryTreeUnchain(const LibraryTreeKind& kind, void* item) {
  const LibraryTreeNodeLayout* layout = LibraryTreeLayoutOf(kind, item);
  if (!layout) return;
  void* parent = Field<void*>(item, layout->Parent);
  const LibraryTreeNodeLayout* parentLayout = LibraryTreeLayoutOf(kind, parent);
  void** link = parentLayout ? Link(parent, parentLayout->FirstChild) : nullptr;
  while (link && *link) {
    if (*link == item) {
      *link = Field<void*>(item, layout->NextSibling);
      break;
    }
    const LibraryTreeNodeLayout* at = LibraryTreeLayoutOf(kind, *link);
    link = at ? &Field<void*>(*link, at->NextSibling) : nullptr;
  }
  Field<void*>(item, layout->Parent) = nullptr;
  Field<void*>(item, layout->NextSibling) = nullptr;
}

// Detaches the direct children without freeing them or changing their parent ids; their own
// children stay attached to them. The next sibling is read before the link is cleared, or the walk
// would end after one child.
void LibraryTreeReleaseChildren(const LibraryTreeKind& kind, void* node) {
  const LibraryTreeNodeLayout* layout = LibraryTreeLayoutOf(kind, node);
  void** first = layout ? Link(node, layout->FirstChild) : nullptr;
  if (!first) return;
  for (void* child = *first; child;) {
    const LibraryTreeNodeLayout* at = LibraryTreeLayoutOf(kind, child);
    if (!at) break;
    void* next = Field<void*>(child, at->NextSibling);
    Field<void*>(child, at->Parent) = nullptr;
    Field<void*>(child, at->NextSibling) = nullptr;
    child = next;
  }
  *first = nullptr;
}

// A requested parent counts only if it can hold children, records its file, and that file is this
// one. Anything else, including null, an item of another file or the file node itself (Nodes[0]),
// falls back to the file.
void* LibraryTreeParentFor(const LibraryTreeKind& kind, void* file, void* parent) {
  const LibraryTreeNodeLayout* layout = LibraryTreeLayoutOf(kind, parent);
  if (layout && layout != &kind.Nodes[0] && layout->FirstChild >= 0 && layout->File >= 0 &&
      Field<void*>(parent, layout->File) == file)
    return parent;
  return file;
}

// Rebuilds all pointers from the ids. An item that cannot be reached from the file, because its
// parent id names nothing or its ids form a separate loop, stays on the flat list with its links
// null.
void LibraryTreeRelink(const LibraryTreeKind& kind, void* file, const LinkedList& items) {
  const LibraryTreeNodeLayout* fileLayout = LibraryTreeLayoutOf(kind, file);
  if (!fileLayout) return;
  for (ptrdiff_t offset : {fileLayout->Parent, fileLayout->NextSibling, fileLayout->FirstChild})
    if (void** link = Link(file, offset)) *link = nullptr;
  // The items by the node their parent id names, each list in item order.
  const int32_t fileId = Field<int32_t>(file, fileLayout->ID);
  std::unordered_map<int32_t, std::vector<void*>> byParent;
  for (void* item = items.Head; item; item = HeaderOf(item)->Next) {
    const LibraryTreeNodeLayout* layout = LibraryTreeLayoutOf(kind, item);
    if (!layout) continue;
    for (ptrdiff_t offset : {layout->Parent, layout->NextSibling, layout->FirstChild})
      if (void** link = Link(item, offset)) *link = nullptr;
    const int32_t parentId = Field<int32_t>(item, layout->ParentID);
    // With a file id of 7 and ZeroParentIsFile set, items with parent id 0 and with parent id 7
    // share one group, in list order.
    byParent[parentId == 0 && kind.ZeroParentIsFile ? fileId : parentId].push_back(item);
  }
  // Depth first from the file; the set of the nodes linked keeps each one to
  // a single place, whatever the ids say. A node's children are appended at
  // the end of its chain, which is kept at hand (a node is a parent once).
  std::unordered_set<const void*> linked = {file};
  // One parent being filled. Next lets the work resume after a child's subtree is done, and Tail
  // avoids walking the chain for each append. Candidates points into byParent, which must
  // therefore not change once frames exist.
  struct Frame {
    void* Node;
    const std::vector<void*>* Candidates;
    size_t Next;
    void** Tail;  // where the node's next child goes
  };
  auto frameOf = [&](void* node) {
    const LibraryTreeNodeLayout* layout = LibraryTreeLayoutOf(kind, node);
    void** first = layout ? Link(node, layout->FirstChild) : nullptr;
    const auto found = first ? byParent.find(Field<int32_t>(node, layout->ID)) : byParent.end();
    return Frame{node, found == byParent.end() ? nullptr : &found->second, 0, first};
  };
  // Links the frame's next candidate not linked yet; null when none is left.
  auto attachNext = [&](Frame& frame) -> void* {
    while (frame.Candidates && frame.Next < frame.Candidates->size()) {
      void* item = (*frame.Candidates)[frame.Next++];
      // Matters when ids repeat: two nodes with ID 5 share one group of candidates, and the one
      // visited first takes them.
      if (!linked.insert(item).second) continue;
      const LibraryTreeNodeLayout* layout = LibraryTreeLayoutOf(kind, item);
      Field<void*>(item, layout->Parent) = frame.Node;
      Field<void*>(item, layout->NextSibling) = nullptr;
      if (layout->File >= 0) Field<void*>(item, layout->File) = file;
      *frame.Tail = item;
      frame.Tail = &Field<void*>(item, layout->NextSibling);
      return item;
    }
    return nullptr;
  };
  // All children of a node are linked before any of them is visited; pushing them in reverse makes
  // the first child next. The two orders differ when ids repeat. Take a file with ID 1, then A (ID
  // 1, parent 1) and B (ID 2, parent 1): here both go under the file, while the other order visits
  // A first and puts B under A.
  if (kind.Order == LibraryTreeOrder::ChildrenFirst) {
    std::vector<void*> parents = {file};
    while (!parents.empty()) {
      Frame frame = frameOf(parents.back());
      parents.pop_back();
      std::vector<void*> children;
      while (void* child = attachNext(frame)) children.push_back(child);
      parents.insert(parents.end(), children.rbegin(), children.rend());
    }
    return;
  }
  // An explicit stack keeps deep nesting from using up the call stack. attachNext has finished
  // with its frame before push_back may move the frames.
  std::vector<Frame> stack = {frameOf(file)};
  while (!stack.empty()) {
    if (void* child = attachNext(stack.back()))
      stack.push_back(frameOf(child));
    else
      stack.pop_back();
  }
}

// Gives 0 when there is no counter or it is at its maximum, tested before the increment because
// signed overflow is undefined. A counter of 1000 becomes 1001, and 1001 is returned.
int32_t LibraryTreeNextID(int32_t* counter) {
  if (!counter || *counter == INT32_MAX) return 0;
  return ++*counter;
}

// The parent id is taken from the node actually used, which may be the file instead of the parent
// asked for, so ids and pointers agree. An item of an unknown type is not added at all.
void LibraryTreeAddItem(const LibraryTreeKind& kind, void* file, void* parent, void* item, int32_t* counter,
                        LinkedList* items) {
  const LibraryTreeNodeLayout* layout = LibraryTreeLayoutOf(kind, item);
  if (!layout) return;
  void* under = LibraryTreeParentFor(kind, file, parent);
  if (layout->File >= 0) Field<void*>(item, layout->File) = file;
  Field<int32_t>(item, layout->ParentID) = LibraryTreeID(kind, under);
  Field<int32_t>(item, layout->ID) = LibraryTreeNextID(counter);
  LibraryTreeAppendChild(kind, under, item);
  AddToLList(item, items);
}

// Nothing is freed. The children stay on the item list without a parent pointer, so the caller
// must deal with them as well as with the item.
void LibraryTreeTakeOut(const LibraryTreeKind& kind, void* item) {
  LibraryTreeReleaseChildren(kind, item);
  LibraryTreeUnchain(kind, item);
  RemoveFromList(item);
}

// A failed write leaves both values alone, so the library still counts as modified.
void LibraryWritten(const WriteStreamDetails* writer, int32_t counter, int32_t* savedCounter, uint8_t* modified) {
  if (writer->Status != 1) return;
  *savedCounter = counter;
  *modified = 0;
}

// Deleted users count as well, so their IDs are not given out again. The result is never below
// start.
int32_t LibraryTreeHighestID(const LibraryTreeKind& kind, int32_t start, const LinkedList& users,
                             const LinkedList& items) {
  int32_t highest = start;
  for (const void* user = users.Head; user; user = HeaderOf(user)->Next)
    highest = std::max(highest, static_cast<const User*>(user)->General.ID);
  for (const void* item = items.Head; item; item = HeaderOf(item)->Next)
    highest = std::max(highest, LibraryTreeID(kind, item));
  return highest;
}

// ---------------------------------------------------------------------------
// Users

namespace {

constexpr char kSource[] = "..\\db\\DB_LibraryTree";
// The maker's name, and the former maker's name that older files carry.
constexpr char16_t kMakerName[] = u"BRDL";
constexpr char16_t kFormerMakerName[] = u"Corvald";

}  // namespace

// Failure is reported through the reader's status alone. A limit of 0 or less means no limit; with
// a limit of 1000, the 1001st user is refused before anything is allocated.
void ReadLibraryUser(ReadStreamDetails* reader, const LibraryUsers& users) {
  if (users.MostUsers > 0 && CountLListElements(users.Users) >= users.MostUsers) {
    EventLog(kSource, __LINE__, u"Refused: a library holds more users than", DecimalText(users.MostUsers).c_str(),
             nullptr, nullptr);
    reader->Status = -1;
    return;
  }
  auto* user = AllocateRecord<User>(kStructIdUser, kSource, __LINE__);
  if (!user) {
    reader->Status = -1;
    return;
  }
  user->Header.Parent = users.Owner;
  // The user joins the list before its fields are read, so a record cut short by a bad stream
  // still has an owner that can free it.
  AddToLList(user, users.Users);
  ReadDatabaseRecordHeaderFromStream(reader, u"General", &user->General);
  user->General.Library = nullptr;
  // The maker's former name; the name itself grants nothing.
  if (reader->Status == 1 && CompareTextNoCase(sCharPtr(user->General.Name), kFormerMakerName) == 0)
    CopyTosChar(kSource, __LINE__, &user->General.Name, kMakerName);
  // A password of an older file may be in clear: it stays so in memory only,
  // scrambled, and is hashed when the user is next filed.
  ReadSCharFromStream(reader, u"Password", &user->Password);
  ScrambleUserPassword(user->Password);
  ReadLongFromStream(reader, u"AccessLevel", &user->AccessLevel);
  // The counter is only ever raised: a user with ID 1200 moves a counter of 1000 to 1200, so the
  // next new record cannot take an ID already in use.
  if (reader->Status == 1 && user->General.ID > *users.IDCounter) *users.IDCounter = user->General.ID;
}

// Deleted users are left out, so they are gone when the file is read again. Only JSON needs the
// array item around each user. The loop ends at the first failed write, and that status is
// returned.
int32_t WriteLibraryUsers(WriteStreamDetails* writer, const LinkedList& users) {
  const char16_t* key = GetStructIDJsonKey(kStructIdUser);
  for (void* item = users.Head; item && writer->Status == 1; item = HeaderOf(item)->Next) {
    auto* user = static_cast<User*>(item);
    if (user->General.Deleted) continue;
    if (writer->Json) BeginStreamArrayItem(writer, key, true);
    WriteUserToStream(writer, u"User", user);
    if (writer->Json) EndStreamArrayItem(writer, key, true);
  }
  return writer->Status;
}
