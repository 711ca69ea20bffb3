#include "host/krx/KRX_TemplateBlocks.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/binaryfile.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

constexpr int64_t kChunkBytes = 64 * 1024;

// The key stream of the scrambling: one byte per file position, from a
// fixed seed, so that scrambling again restores every byte.
class KeyStream {
 public:
  uint8_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<uint8_t>(state_ >> 24);
  }

 private:
  uint32_t state_ = 0x5EC3B10Du;
};

// Whether two paths name one file: the same text without regard to case
// (as the file system of the drawings' users sees it), or one existing file.
bool SameFile(const std::u16string& a, const std::u16string& b) {
  if (platform::AsciiLower(a) == platform::AsciiLower(b)) return true;
  const std::string nativeA = platform::ResolveExistingPath(a), nativeB = platform::ResolveExistingPath(b);
  if (nativeA == nativeB) return true;
  std::error_code error;
  return std::filesystem::equivalent(nativeA, nativeB, error) && !error;
}

bool HasExtension(const std::u16string& name, const std::u16string& lowerExtension) {
  return name.size() > lowerExtension.size() &&
         platform::AsciiLower(name.substr(name.size() - lowerExtension.size())) == lowerExtension;
}

// The files of the folder whose extension is exactly `lowerExtension` (the
// folder listing also answers longer extensions that begin with it).
std::vector<std::u16string> FilesWithExtension(const std::u16string& folder, const std::u16string& lowerExtension) {
  std::vector<std::u16string> names;
  for (const platform::FoundFile& found : platform::FindFiles(folder, u"*" + lowerExtension))
    if (!found.Folder && HasExtension(found.Name, lowerExtension)) names.push_back(found.Name);
  return names;
}

}  // namespace

int32_t BlockScrambleCopy(const std::u16string& destination, const std::u16string& source) {
  if (destination.empty() || source.empty() || SameFile(destination, source)) return -1;
  platform::BinaryFile in = platform::BinaryFile::OpenForReading(source);
  if (!in.IsOpen()) return -1;
  const int64_t size = in.Size();
  if (size < 0 || size > kMaxScrambledBlockFileBytes) return -1;
  const std::u16string temporary = platform::CreateTemporaryFileBeside(destination);
  if (temporary.empty()) return -1;
  platform::BinaryFile out = platform::BinaryFile::CreateForWriting(temporary);
  bool ok = out.IsOpen();
  KeyStream key;
  std::vector<uint8_t> buffer(kChunkBytes);
  int64_t total = 0;
  while (ok) {
    const int64_t read = in.Read(buffer.data(), kChunkBytes);
    if (read < 0) ok = false;
    if (read <= 0) break;
    // A file that grows while it is copied stops at the limit too.
    total += read;
    if (total > kMaxScrambledBlockFileBytes) {
      ok = false;
      break;
    }
    for (int64_t i = 0; i < read; ++i) buffer[i] ^= key.Next();
    ok = out.Write(buffer.data(), read);
  }
  ok = out.Close() && ok;
  if (!ok || !platform::ReplaceFile(temporary, destination)) {
    platform::DeleteFile(temporary);
    return -1;
  }
  return 1;
}

int32_t ScrambleBlockDir(const std::u16string& folder, const std::u16string& extension, int32_t deleteExisting) {
  std::u16string wanted = extension.empty() ? std::u16string(u".3db") : extension;
  if (wanted.front() != u'.') wanted.insert(wanted.begin(), u'.');
  const std::u16string lower = platform::AsciiLower(wanted);
  if (lower == u"." || lower == u".dwg" || lower.size() > kMaxScrambledExtensionChars ||
      lower.find_first_of(u"*?/\\:\"<>|", 1) != std::u16string::npos || lower.find(u'.', 1) != std::u16string::npos)
    return -1;
  if (folder.empty()) return -1;
  if (deleteExisting)
    for (const std::u16string& name : FilesWithExtension(folder, lower))
      platform::DeleteFile(platform::JoinPath(folder, name));
  int32_t result = 1;
  for (const std::u16string& name : FilesWithExtension(folder, u".dwg")) {
    const std::u16string target = platform::JoinPath(folder, name.substr(0, name.size() - 4) + wanted);
    if (BlockScrambleCopy(target, platform::JoinPath(folder, name)) != 1) result = -1;
  }
  return result;
}
