// The in-memory registry.
#include "platform/registry.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/text.h"

namespace platform {

namespace {

// Names compare with ASCII letters folded, without making upper-case copies.
char16_t Fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - (u'a' - u'A')) : c; }

bool Same(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// Folding inside the hash keeps it in step with FoldedEqual: "Run" and "RUN" must hash alike, or a
// lookup would miss. is_transparent lets find take a view without building a string.
struct FoldedHash {
  using is_transparent = void;
  size_t operator()(std::u16string_view name) const {
    size_t hash = 14695981039346656037ull;
    for (const char16_t c : name) hash = (hash ^ Fold(c)) * 1099511628211ull;
    return hash;
  }
};
struct FoldedEqual {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const { return Same(a, b); }
};

// Entries keep the order they were made in (enumeration follows it) and an
// index by folded name, so that a key of thousands of values, as a kept
// registry file loads them, is not walked name by name on every lookup.
template <typename T>
struct NamedList {
  std::vector<std::pair<std::u16string, T>> entries;
  // Holds each entry's position in the vector, so whatever moves entries must refresh it.
  std::unordered_map<std::u16string, size_t, FoldedHash, FoldedEqual> at;

  // The pointer aims into the vector and holds only until the next Add or Erase on this list.
  T* Find(std::u16string_view name) {
    const auto it = at.find(name);
    return it == at.end() ? nullptr : &entries[it->second].second;
  }
  // Look the name up first: for a name already held, emplace would keep the old index while a
  // second entry was still appended.
  T& Add(std::u16string_view name, T value) {
    at.emplace(std::u16string(name), entries.size());
    return entries.emplace_back(std::u16string(name), std::move(value)).second;
  }
  bool Erase(std::u16string_view name) {
    const auto it = at.find(name);
    if (it == at.end()) return false;
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Erasing shifts the later entries down, so the index is rebuilt: from a, b, c, erasing a
    // moves b from 1 to 0 and c from 2 to 1.
    at.clear();
    for (size_t i = 0; i < entries.size(); ++i) at.emplace(entries[i].first, i);
    return true;
  }
};

// One key of the tree. Its parent's list and the open handles share it, so a deleted node lives on
// until the last handle to it is closed.
struct Node {
  // Names as written; looked up with ASCII letters folded.
  NamedList<std::shared_ptr<Node>> keys;
  NamedList<std::variant<std::u16string, uint32_t>> values;
  // Set by MarkDeleted and never reset; NodeOf then refuses the handles still open on the node.
  bool deleted = false;
};

struct Registry {
  // Index 1 is the current user's root; any other root value maps to index 0.
  std::shared_ptr<Node> roots[2] = {std::make_shared<Node>(), std::make_shared<Node>()};
  std::map<RegistryKey, std::shared_ptr<Node>> open;
  // Starts at 1 because Walk reports failure with a key of 0.
  RegistryKey next = 1;
};

Registry& State() {
  static Registry registry;
  return registry;
}

// Null stands for a key never opened, already closed, or whose node was deleted. The shared
// pointer keeps the node alive even if its handle is closed meanwhile.
std::shared_ptr<Node> NodeOf(RegistryKey key) {
  auto it = State().open.find(key);
  if (it == State().open.end() || it->second->deleted) return nullptr;
  return it->second;
}

// Follows the path one name at a time and opens a new handle on the node where it ends. An empty
// path opens the starting node itself, and empty names are skipped, so "A\\B" and "A\B\" both
// reach "A\B". With create, missing keys are added on the way; without it, the first missing name
// ends the walk. Each success hands out a fresh key, to be released with RegistryCloseKey.
int32_t Walk(std::shared_ptr<Node> node, std::u16string_view path, bool create, RegistryKey* key) {
  if (!key) return kRegistryInvalidParameter;
  *key = 0;
  if (!node) return kRegistryNotFound;
  while (!path.empty()) {
    const size_t cut = path.find(u'\\');
    const std::u16string_view name = path.substr(0, cut);
    path = cut == std::u16string_view::npos ? std::u16string_view() : path.substr(cut + 1);
    if (name.empty()) continue;
    std::shared_ptr<Node>* child = node->keys.Find(name);
    if (!child) {
      if (!create) return kRegistryNotFound;
      child = &node->keys.Add(name, std::make_shared<Node>());
    }
    node = *child;
  }
  *key = State().next++;
  State().open[*key] = node;
  return kRegistrySuccess;
}

// Goes down the whole subtree, so that handles open on deeper keys stop working too.
void MarkDeleted(Node& node) {
  node.deleted = true;
  for (auto& [name, child] : node.keys.entries) MarkDeleted(*child);
}

// A value held as the other type gives null, so the getters report it as kRegistryNotFound, just
// like a missing one.
template <typename T>
const T* Value(Node& node, std::u16string_view name) {
  const auto* value = node.values.Find(name);
  return value ? std::get_if<T>(value) : nullptr;
}

// An existing value is overwritten in place, even by the other type: it keeps its position in the
// enumeration and its name as first written.
int32_t Set(RegistryKey key, std::u16string_view name, std::variant<std::u16string, uint32_t> value) {
  const std::shared_ptr<Node> node = NodeOf(key);
  if (!node) return kRegistryNotFound;
  if (auto* held = node->values.Find(name))
    *held = std::move(value);
  else
    node->values.Add(name, std::move(value));
  return kRegistrySuccess;
}

}  // namespace

int32_t RegistryOpenKey(RegistryRoot root, std::u16string_view path, bool create, RegistryKey* key) {
  return Walk(State().roots[root == RegistryRoot::kCurrentUser ? 1 : 0], path, create, key);
}

int32_t RegistryOpenSubKey(RegistryKey parent, std::u16string_view path, bool create, RegistryKey* key) {
  return Walk(NodeOf(parent), path, create, key);
}

void RegistryCloseKey(RegistryKey key) { State().open.erase(key); }

int32_t RegistrySetString(RegistryKey key, std::u16string_view name, std::u16string_view value) {
  return Set(key, name, std::u16string(value));
}

int32_t RegistrySetNumber(RegistryKey key, std::u16string_view name, uint32_t value) { return Set(key, name, value); }

// The size is in bytes and includes the terminator. With 8 bytes there is room for 3 characters,
// so "hello" leaves "hel" and kRegistryMoreData. Once the buffer is accepted, a failed lookup
// leaves an empty string in it.
int32_t RegistryGetString(RegistryKey key, std::u16string_view name, char16_t* buffer, uint32_t bytes) {
  if (!buffer || bytes < sizeof(char16_t)) return kRegistryInvalidParameter;
  buffer[0] = 0;
  std::u16string value;
  if (const int32_t status = RegistryGetString(key, name, &value); status != kRegistrySuccess) return status;
  const size_t room = bytes / sizeof(char16_t) - 1;
  const size_t count = std::min(room, value.size());
  std::copy_n(value.data(), count, buffer);
  buffer[count] = 0;
  return count < value.size() ? kRegistryMoreData : kRegistrySuccess;
}

int32_t RegistryGetString(RegistryKey key, std::u16string_view name, std::u16string* value) {
  const std::shared_ptr<Node> node = NodeOf(key);
  if (!node || !value) return node ? kRegistryInvalidParameter : kRegistryNotFound;
  const std::u16string* held = Value<std::u16string>(*node, name);
  if (!held) return kRegistryNotFound;
  *value = *held;
  return kRegistrySuccess;
}

int32_t RegistryGetNumber(RegistryKey key, std::u16string_view name, uint32_t* value) {
  const std::shared_ptr<Node> node = NodeOf(key);
  if (!node || !value) return node ? kRegistryInvalidParameter : kRegistryNotFound;
  const uint32_t* held = Value<uint32_t>(*node, name);
  if (!held) return kRegistryNotFound;
  *value = *held;
  return kRegistrySuccess;
}

// Positions have no gaps: deleting a subkey moves the later ones down, so a loop that deletes
// while counting up would skip keys.
int32_t RegistryEnumKey(RegistryKey key, uint32_t index, std::u16string* name) {
  const std::shared_ptr<Node> node = NodeOf(key);
  if (!node || !name) return node ? kRegistryInvalidParameter : kRegistryNotFound;
  if (index >= node->keys.entries.size()) return kRegistryNoMoreItems;
  *name = node->keys.entries[index].first;
  return kRegistrySuccess;
}

int32_t RegistryEnumValue(RegistryKey key, uint32_t index, std::u16string* name) {
  const std::shared_ptr<Node> node = NodeOf(key);
  if (!node || !name) return node ? kRegistryInvalidParameter : kRegistryNotFound;
  if (index >= node->values.entries.size()) return kRegistryNoMoreItems;
  *name = node->values.entries[index].first;
  return kRegistrySuccess;
}

int32_t RegistryDeleteValue(RegistryKey key, std::u16string_view name) {
  const std::shared_ptr<Node> node = NodeOf(key);
  if (!node) return kRegistryNotFound;
  return node->values.Erase(name) ? kRegistrySuccess : kRegistryNotFound;
}

// The last name is split off because a key is erased from its parent's list: for "A\B\C" the walk
// opens "A\B", and C is erased there. The parent must exist, as the walk creates nothing.
int32_t RegistryDeleteTree(RegistryKey key, std::u16string_view subKey) {
  if (subKey.empty()) return kRegistryBadKey;
  const std::shared_ptr<Node> node = NodeOf(key);
  if (!node) return kRegistryNotFound;
  // The subkey's parent, then the subkey itself.
  const size_t cut = subKey.find_last_of(u'\\');
  std::shared_ptr<Node> parent = node;
  if (cut != std::u16string_view::npos) {
    RegistryKey parentKey = 0;
    if (const int32_t status = Walk(node, subKey.substr(0, cut), false, &parentKey); status != kRegistrySuccess)
      return status;
    parent = NodeOf(parentKey);
    // The parent pointer holds the node by itself, so the temporary handle can go at once.
    RegistryCloseKey(parentKey);
  }
  const std::u16string_view name = cut == std::u16string_view::npos ? subKey : subKey.substr(cut + 1);
  std::shared_ptr<Node>* child = parent->keys.Find(name);
  if (!child) return kRegistryNotFound;
  // Marking comes first: Erase destroys the list element that child points to.
  MarkDeleted(**child);
  parent->keys.Erase(name);
  return kRegistrySuccess;
}

// An empty path ends in kRegistryBadKey, so a root itself is not deleted this way.
int32_t RegistryDeleteTree(RegistryRoot root, std::u16string_view path) {
  RegistryKey key = 0;
  if (const int32_t status = RegistryOpenKey(root, u"", false, &key); status != kRegistrySuccess) return status;
  const int32_t status = RegistryDeleteTree(key, path);
  RegistryCloseKey(key);
  return status;
}

// Handles opened earlier stay in the table but are refused from now on. The key counter is not
// reset, so new handles do not take over their numbers.
void RegistryClear() {
  for (auto& [key, node] : State().open) MarkDeleted(*node);
  for (auto& root : State().roots) {
    MarkDeleted(*root);
    root = std::make_shared<Node>();
  }
}

}  // namespace platform
