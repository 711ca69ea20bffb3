#include "platform/folders.h"

#include <filesystem>

#include "platform/text.h"

namespace platform {

namespace {
std::u16string& Root() {
  static std::u16string root;
  return root;
}
}  // namespace

void SetKnownFolderRoot(std::u16string_view root) { Root() = root; }

std::u16string KnownFolderRoot() {
  if (Root().empty()) {
    std::error_code ec;
    Root() = Utf8ToUtf16((std::filesystem::current_path(ec) / "kovex-root").string());
  }
  return Root();
}

}  // namespace platform
