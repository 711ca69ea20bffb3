#include "platform/paths.h"

namespace platform {

namespace {

constexpr char16_t kSeparators[] = u"\\/";

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// Where the file name starts: after the last separator, else after a drive
// ("C:name" lies in the current folder of drive C:), else at the start.
size_t NameStart(std::u16string_view path) {
  const size_t cut = path.find_last_of(kSeparators);
  if (cut != std::u16string_view::npos) return cut + 1;
  const bool drive = path.size() >= 2 && path[1] == u':' &&
                     ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
  return drive ? 2 : 0;
}

}  // namespace

std::u16string FolderOf(std::u16string_view path) { return std::u16string(path.substr(0, NameStart(path))); }

std::u16string FileNameOf(std::u16string_view path) { return std::u16string(path.substr(NameStart(path))); }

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
