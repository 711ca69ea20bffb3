/*
 * Maps the Windows known folders, the temporary folder and %NAME% references onto directories
 * below one root path. That root is shared state for the whole process: the folder functions read
 * it through KnownFolderRoot, so a root set later affects only paths built after it. Asking for a
 * folder also creates it on disk, and expanding %APPDATA% therefore does so too.
 */
#include "platform/folders.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/files.h"
#include "platform/random.h"
#include "platform/text.h"

namespace platform {

namespace {
std::u16string& Root() {
  static std::u16string root;
  return root;
}

const char* RelativePath(KnownFolder folder) {
  switch (folder) {
    case KnownFolder::CommonAppData: return "ProgramData";
    case KnownFolder::RoamingAppData: return "AppData/Roaming";
    case KnownFolder::Documents: return "Documents";
    case KnownFolder::PublicDocuments: return "Public/Documents";
  }
  return "";
}
}  // namespace

void SetKnownFolderRoot(std::u16string_view root) { Root() = root; }

std::u16string KnownFolderRoot() {
  // An empty root means "not set". The default is stored at first use, so a later change of the
  // current directory does not move the folders.
  if (Root().empty()) {
    std::error_code ec;
    Root() = Utf8ToUtf16((std::filesystem::current_path(ec) / "kovex-root").string());
  }
  return Root();
}

std::u16string KnownFolderPath(KnownFolder folder) {
  const std::filesystem::path path = std::filesystem::path(NativePath(KnownFolderRoot())) / RelativePath(folder);
  std::error_code ec;
  // An error here is dropped and the path is returned regardless; callers learn of a missing
  // folder only when they use it.
  std::filesystem::create_directories(path, ec);
  return Utf8ToUtf16(path.string());
}

// Replaces known references and leaves unknown ones as written. In "%FOO%APPDATA%" with FOO unset,
// "%FOO" is copied and the scan resumes at the second "%", so APPDATA is still expanded. Names are
// upper-cased before the lookup, so an environment variable with lower-case letters in its name is
// not found.
std::u16string ExpandEnvironmentStrings(std::u16string_view text) {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find(u'%', i);
    if (open == std::u16string_view::npos) break;
    const size_t close = text.find(u'%', open + 1);
    if (close == std::u16string_view::npos) break;
    out.append(text.substr(i, open - i));
    const std::u16string name = AsciiUpper(text.substr(open + 1, close - open - 1));
    std::u16string value;
    bool known = true;
    if (name == u"APPDATA") {
      value = KnownFolderPath(KnownFolder::RoamingAppData);
    } else if (name == u"PROGRAMDATA" || name == u"ALLUSERSPROFILE") {
      value = KnownFolderPath(KnownFolder::CommonAppData);
    } else if (const char* env = name.empty() ? nullptr : std::getenv(Utf16ToUtf8(name).c_str())) {
      value = Utf8ToUtf16(env);
    } else {
      known = false;
    }
    if (known) {
      out += value;
      i = close + 1;
    } else {
      // The text stays; the closing "%" may open the next reference.
      out.append(text.substr(open, close - open));
      i = close;
    }
  }
  out.append(text.substr(i));
  return out;
}

// Makes one level only: a missing parent or an existing folder gives false. Trailing slashes are
// dropped, but a lone "/" is kept.
bool CreateFolder(std::u16string_view path) {
  std::string native = NativePath(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return !native.empty() && ::mkdir(native.c_str(), 0777) == 0;
}

std::u16string UserTemporaryFolder() {
  const std::filesystem::path path = std::filesystem::path(NativePath(KnownFolderRoot())) / "AppData/Local/Temp";
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // Unlike KnownFolderPath, this reports a folder that could not be made, by an empty result.
  if (!std::filesystem::is_directory(path, ec)) return u"";
  return Utf8ToUtf16(path.string());
}

// Builds names from up to three prefix characters, four hex digits and ".TMP": prefix "abcd" with
// seed bytes 01 and AB starts at "abc01AB.TMP".
std::u16string CreateUniqueTemporaryFile(std::u16string_view folder, std::u16string_view prefix) {
  if (folder.empty() || !DirectoryExists(folder)) return u"";
  std::u16string base(folder);
  if (base.back() != u'/' && base.back() != u'\\') base += u'/';
  base += prefix.substr(0, 3);
  uint8_t seed[2] = {};
  RandomBytes(seed, sizeof seed);
  const uint32_t start = static_cast<uint32_t>(seed[0]) << 8 | seed[1];
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  for (uint32_t i = 0; i < 0x10000; ++i) {
    // The mask wraps FFFF round to 0, which is skipped, so the loop tries each value from 1 to
    // FFFF at most once.
    const uint32_t unique = (start + i) & 0xFFFF;
    if (unique == 0) continue;
    std::u16string path = base;
    for (int shift = 12; shift >= 0; shift -= 4) path += kDigits[(unique >> shift) & 0xF];
    path += u".TMP";
    if (CreateNewFile(path, std::string())) return path;
    // Only a name that is taken is worth another try.
    if (!PathExists(path)) return u"";
  }
  return u"";
}

}  // namespace platform
