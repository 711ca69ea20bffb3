#pragma once
// The element tree of a menu customisation file and its bounded reader.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kovex {

inline constexpr uint64_t kMenuMaxBytes = 16u << 20;
inline constexpr size_t kMenuMaxNesting = 64;
inline constexpr size_t kMenuMaxName = 256;
inline constexpr size_t kMenuMaxText = 4096;
inline constexpr size_t kMenuMaxAttributes = 64;
inline constexpr size_t kMenuMaxElements = 100000;

struct XmlElement {
  std::u16string name;
  std::vector<std::pair<std::u16string, std::u16string>> attributes;
  std::u16string text;  // the element's own text, references resolved
  std::vector<XmlElement> children;
  size_t line = 0;

  // The first child of the name (null when none), and an attribute's value
  // (empty when missing).
  const XmlElement* child(std::u16string_view childName) const;
  std::u16string attribute(std::u16string_view attributeName) const;
};

// Reads the file's bytes into the tree: true, or false with "line <n>:
// <why>" in `error`.
bool ParseMenuXml(std::string_view bytes, XmlElement* root, std::u16string* error);

}  // namespace kovex
