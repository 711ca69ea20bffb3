// The in-memory registry.
#include "platform/registry.h"

#include <algorithm>
#include <map>
#include <memory>
#include <variant>
#include <vector>

#include "platform/text.h"

namespace platform {

namespace {

struct Node {
  // Names as written; looked up in upper case.
  std::vector<std::pair<std::u16string, std::shared_ptr<Node>>> keys;
  std::vector<std::pair<std::u16string, std::variant<std::u16string, uint32_t>>> values;
  bool deleted = false;
};

struct Registry {
  std::shared_ptr<Node> roots[2] = {std::make_shared<Node>(), std::make_shared<Node>()};
  std::map<RegistryKey, std::shared_ptr<Node>> open;
  RegistryKey next = 1;
};

Registry& State() {
  static Registry registry;
  return registry;
}

// Names compare with ASCII letters folded, without making upper-case copies:
// every lookup walks its key's names.
bool Same(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x == y) continue;
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - (u'a' - u'A'));
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - (u'a' - u'A'));
    if (x != y) return false;
  }
  return true;
}

std::shared_ptr<Node> NodeOf(RegistryKey key) {
  auto it = State().open.find(key);
  if (it == State().open.end() || it->second->deleted) return nullptr;
  return it->second;
}

int32_t Walk(std::shared_ptr<Node> node, std::u16string_view path, bool create, RegistryKey* key) {
  if (!key) return kRegistryInvalidParameter;
  *key = 0;
  if (!node) return kRegistryNotFound;
  while (!path.empty()) {
    const size_t cut = path.find(u'\\');
    const std::u16string_view name = path.substr(0, cut);
    path = cut == std::u16string_view::npos ? std::u16string_view() : path.substr(cut + 1);
    if (name.empty()) continue;
    auto it = std::find_if(node->keys.begin(), node->keys.end(), [&](const auto& entry) { return Same(entry.first, name); });
    if (it == node->keys.end()) {
      if (!create) return kRegistryNotFound;
      node->keys.emplace_back(std::u16string(name), std::make_shared<Node>());
      it = node->keys.end() - 1;
    }
    node = it->second;
  }
  *key = State().next++;
  State().open[*key] = node;
  return kRegistrySuccess;
}

void MarkDeleted(Node& node) {
  node.deleted = true;
  for (auto& [name, child] : node.keys) MarkDeleted(*child);
}

template <typename T>
const T* Value(const Node& node, std::u16string_view name) {
  for (const auto& [own, value] : node.values)
    if (Same(own, name)) return std::get_if<T>(&value);
  return nullptr;
}

int32_t Set(RegistryKey key, std::u16string_view name, std::variant<std::u16string, uint32_t> value) {
  const std::shared_ptr<Node> node = NodeOf(key);
  if (!node) return kRegistryNotFound;
  for (auto& [own, held] : node->values) {
    if (Same(own, name)) {
      held = std::move(value);
      return kRegistrySuccess;
    }
  }
  node->values.emplace_back(std::u16string(name), std::move(value));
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

int32_t RegistryEnumKey(RegistryKey key, uint32_t index, std::u16string* name) {
  const std::shared_ptr<Node> node = NodeOf(key);
  if (!node || !name) return node ? kRegistryInvalidParameter : kRegistryNotFound;
  if (index >= node->keys.size()) return kRegistryNoMoreItems;
  *name = node->keys[index].first;
  return kRegistrySuccess;
}

int32_t RegistryEnumValue(RegistryKey key, uint32_t index, std::u16string* name) {
  const std::shared_ptr<Node> node = NodeOf(key);
  if (!node || !name) return node ? kRegistryInvalidParameter : kRegistryNotFound;
  if (index >= node->values.size()) return kRegistryNoMoreItems;
  *name = node->values[index].first;
  return kRegistrySuccess;
}

int32_t RegistryDeleteValue(RegistryKey key, std::u16string_view name) {
  const std::shared_ptr<Node> node = NodeOf(key);
  if (!node) return kRegistryNotFound;
  const auto before = node->values.size();
  std::erase_if(node->values, [&](const auto& entry) { return Same(entry.first, name); });
  return node->values.size() == before ? kRegistryNotFound : kRegistrySuccess;
}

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
    RegistryCloseKey(parentKey);
  }
  const std::u16string_view name = cut == std::u16string_view::npos ? subKey : subKey.substr(cut + 1);
  auto it = std::find_if(parent->keys.begin(), parent->keys.end(), [&](const auto& entry) { return Same(entry.first, name); });
  if (it == parent->keys.end()) return kRegistryNotFound;
  MarkDeleted(*it->second);
  parent->keys.erase(it);
  return kRegistrySuccess;
}

int32_t RegistryDeleteTree(RegistryRoot root, std::u16string_view path) {
  RegistryKey key = 0;
  if (const int32_t status = RegistryOpenKey(root, u"", false, &key); status != kRegistrySuccess) return status;
  const int32_t status = RegistryDeleteTree(key, path);
  RegistryCloseKey(key);
  return status;
}

void RegistryClear() {
  for (auto& [key, node] : State().open) MarkDeleted(*node);
  for (auto& root : State().roots) {
    MarkDeleted(*root);
    root = std::make_shared<Node>();
  }
}

}  // namespace platform
