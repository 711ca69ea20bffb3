// The child chains of the libraries' shared tree: children appended in
// order at the end of their parent's chain and taken out of it anywhere,
// for a kind whose items keep their sibling link at one place and for one
// whose items keep it at different places.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "StructHeader.h"
#include "clay/CLAY_Memory.h"
#include "db/DB_LibraryTree.h"

namespace {
namespace db_library_tree_chains_test {

namespace {

constexpr char kTest[] = "LibraryTreeChainsTest";

constexpr int32_t kFolderId = 30101;
constexpr int32_t kLeafId = 30102;
constexpr int32_t kOtherLeafId = 30103;
constexpr int32_t kBranchId = 30104;

struct Folder {
  StructHeader Header;
  void* FirstChild;
  int32_t ParentID;
  int32_t ID;
};
struct Leaf {
  StructHeader Header;
  void* File;
  void* Parent;
  void* NextSibling;
  int32_t ParentID;
  int32_t ID;
};
// Its links lie in another order, the sibling link last.
struct Branch {
  StructHeader Header;
  void* FirstChild;
  void* Parent;
  void* File;
  int32_t ParentID;
  int32_t ID;
  void* NextSibling;
};

constexpr LibraryTreeNodeLayout kFolderNode = {
    kFolderId, -1, -1, -1, offsetof(Folder, FirstChild), offsetof(Folder, ParentID), offsetof(Folder, ID)};
constexpr LibraryTreeNodeLayout LeafNode(int32_t structId) {
  return {structId, offsetof(Leaf, File), offsetof(Leaf, Parent), offsetof(Leaf, NextSibling), -1,
          offsetof(Leaf, ParentID), offsetof(Leaf, ID)};
}
constexpr LibraryTreeNodeLayout kBranchNode = {kBranchId,
                                               offsetof(Branch, File),
                                               offsetof(Branch, Parent),
                                               offsetof(Branch, NextSibling),
                                               offsetof(Branch, FirstChild),
                                               offsetof(Branch, ParentID),
                                               offsetof(Branch, ID)};

// Two kinds of leaf laid out alike.
constexpr LibraryTreeNodeLayout kAlikeNodes[] = {kFolderNode, LeafNode(kLeafId), LeafNode(kOtherLeafId)};
constexpr LibraryTreeKind kAlike = {kAlikeNodes, 3, true, LibraryTreeOrder::ChildrenFirst};
// A leaf and a branch whose sibling links lie at different places.
constexpr LibraryTreeNodeLayout kMixedNodes[] = {kFolderNode, LeafNode(kLeafId), kBranchNode};
constexpr LibraryTreeKind kMixed = {kMixedNodes, 3, true, LibraryTreeOrder::ChildrenFirst};

struct Case {
  const char* name;
  const LibraryTreeKind* kind;
  int32_t secondId;  // the struct id of the second child (the others are leaves)
};

void* NewNode(int32_t structId) {
  const size_t size = structId == kFolderId ? sizeof(Folder) : structId == kBranchId ? sizeof(Branch) : sizeof(Leaf);
  return AllocateMemory(structId, static_cast<int32_t>(size), kTest, __LINE__);
}

void* NextOf(void* node) {
  return HeaderOf(node)->StructID == kBranchId ? static_cast<Branch*>(node)->NextSibling
                                               : static_cast<Leaf*>(node)->NextSibling;
}
void* ParentOf(void* node) {
  return HeaderOf(node)->StructID == kBranchId ? static_cast<Branch*>(node)->Parent : static_cast<Leaf*>(node)->Parent;
}
std::vector<void*> Chain(Folder* folder) {
  std::vector<void*> chain;
  for (void* node = folder->FirstChild; node && chain.size() < 10; node = NextOf(node)) chain.push_back(node);
  return chain;
}

TEST(LibraryTreeChainsTest, ChildrenAreAppendedInOrderAndTakenOutAnywhere) {
  const Case cases[] = {
      {"items laid out alike", &kAlike, kOtherLeafId},
      {"sibling links at different places", &kMixed, kBranchId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* folder = static_cast<Folder*>(NewNode(kFolderId));
    void* a = NewNode(kLeafId);
    void* b = NewNode(c.secondId);
    void* d = NewNode(kLeafId);
    for (void* node : {a, b, d}) LibraryTreeAppendChild(*c.kind, folder, node);
    EXPECT_EQ(Chain(folder), (std::vector<void*>{a, b, d}));
    for (void* node : {a, b, d}) EXPECT_EQ(ParentOf(node), folder);

    // Out of the middle: its neighbours close up, its own links are cleared.
    LibraryTreeUnchain(*c.kind, b);
    EXPECT_EQ(Chain(folder), (std::vector<void*>{a, d}));
    EXPECT_EQ(ParentOf(b), nullptr);
    EXPECT_EQ(NextOf(b), nullptr);
    // Out of the end, then back at the end behind the first.
    LibraryTreeUnchain(*c.kind, d);
    EXPECT_EQ(Chain(folder), (std::vector<void*>{a}));
    LibraryTreeAppendChild(*c.kind, folder, b);
    LibraryTreeAppendChild(*c.kind, folder, d);
    EXPECT_EQ(Chain(folder), (std::vector<void*>{a, b, d}));
    // Out of the head: the chain starts at the next.
    LibraryTreeUnchain(*c.kind, a);
    EXPECT_EQ(Chain(folder), (std::vector<void*>{b, d}));
    EXPECT_EQ(ParentOf(a), nullptr);

    for (void* node : {a, b, d}) ReleaseMemory(node, kTest, __LINE__);
    ReleaseMemory(folder, kTest, __LINE__);
  }
}

}  // namespace

}  // namespace db_library_tree_chains_test
}  // namespace
