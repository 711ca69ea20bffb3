#include "platform/paths.h"

namespace platform {

namespace {

constexpr char16_t kSeparators[] = u"\\/";

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace

std::u16string FolderOf(std::u16string_view path) {
  const size_t cut = path.find_last_of(kSeparators);
  return cut == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, cut + 1));
}

std::u16string FileNameOf(std::u16string_view path) {
  const size_t cut = path.find_last_of(kSeparators);
  return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

std::u16string ExtensionOf(std::u16string_view path) {
  const std::u16string name = FileNameOf(path);
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
}

std::u16string BaseNameOf(std::u16string_view path) {
  std::u16string name = FileNameOf(path);
  const size_t dot = name.rfind(u'.');
  if (dot != std::u16string::npos) name.resize(dot);
  return name;
}

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string joined(folder);
  if (!joined.empty() && !IsSeparator(joined.back())) joined += u'\\';
  joined += name;
  return joined;
}

}  // namespace platform
