// The road-design host's model-exchange component: the host command
// QMXIMPORT reads a record file and hands its roundabout to the first loaded
// module that takes model-exchange roundabouts.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "kovex/kvdb.h"
#include "kovex/kved.h"
#include "kovex/kvrx.h"
#include "landrix/landrix.h"
#include "landrix/qmx.h"
#include "platform/paths.h"
#include "platform/text.h"

// The export takes the record by its own type: the call is made through the
// function's exact type (the record's layout is the interface; this side
// never looks inside it).
namespace ORV_INTEROP {
struct ORVRoundaboutData;
}

namespace landrix {

namespace {

using VersionCall = bool (*)(int32_t, int32_t*, int32_t*, int32_t*);
using RoundaboutCall = bool (*)(void*, ORV_INTEROP::ORVRoundaboutData*);

std::u16string Number(int64_t value) { return platform::Utf8ToUtf16(std::to_string(value)); }
const char16_t* Truth(bool value) { return value ? u"true" : u"false"; }

// The file's bytes, refused above the largest record file before anything
// is read.
bool ReadFileBytes(const std::u16string& path, std::vector<uint8_t>& bytes, std::u16string& why) {
  const std::filesystem::path file(platform::Utf16ToUtf8(path));
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) {
    why = u"the file cannot be opened";
    return false;
  }
  if (size > kQmxMaxFileBytes) {
    why = u"the file is larger than 1 MiB";
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  bytes.assign(static_cast<size_t>(size), 0);
  if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    why = u"the file cannot be read";
    return false;
  }
  return true;
}

// A record file named without a folder is found beside the working
// drawing, as the drawing's own files are; failing that, in the current
// folder.
std::u16string RecordFilePath(const std::u16string& given) {
  if (!platform::FolderOf(given).empty()) return given;
  const KvDbDatabase* drawing = kvdbWorkingDatabase();
  const std::u16string folder = drawing ? platform::FolderOf(drawing->fileName()) : std::u16string();
  if (folder.empty()) return given;
  const std::u16string beside = platform::JoinPath(folder, given);
  std::error_code ec;
  return std::filesystem::is_regular_file(platform::NativePath(beside), ec) ? beside : given;
}

void QmxImportCommand() {
  std::u16string path;
  if (kvedGetString(0, u"Model-exchange record file: ", path) != kKvNormal || path.empty()) return;
  path = RecordFilePath(path);
  std::vector<uint8_t> bytes;
  std::u16string why;
  QmxRecord record;
  // A refused file, a module that does not take it or an import that does
  // not happen fail the command: nothing was imported.
  if (!ReadFileBytes(path, bytes, why) || !ReadQmxRecordFile(bytes, record, why)) {
    kvedCommandFailed(u"the record file " + path + u" is refused: " + why + u".");
    return;
  }
  VersionCall version = nullptr;
  RoundaboutCall roundabout = nullptr;
  for (const std::u16string& name : kvrxDynamicLinker()->loadedModules()) {
    void* module = kvrxDynamicLinker()->getModuleHandle(name);
    if (!module) continue;
    roundabout = reinterpret_cast<RoundaboutCall>(
        kvrxDynamicLinker()->getSymbolAddress(module, "orvInterOp_handleRoundabout"));
    if (!roundabout) continue;
    version = reinterpret_cast<VersionCall>(kvrxDynamicLinker()->getSymbolAddress(module, "orvInterOp_version"));
    break;
  }
  if (!roundabout || !version) {
    kvedCommandFailed(u"no loaded module takes model-exchange roundabouts.");
    return;
  }
  int32_t orvVersion = 0, orvBuild = 0, orvInterface = 0;
  const bool accepted = version(record.interfaceVersion(), &orvVersion, &orvBuild, &orvInterface);
  kvutPrintf(u"orvInterOp_version(" + Number(record.interfaceVersion()) + u"): " + Number(orvVersion) + u" " +
             Number(orvBuild) + u" " + Number(orvInterface) + u" " + Truth(accepted) + u"\n");
  if (!accepted) {
    kvedCommandFailed(u"the module refuses interface version " + Number(record.interfaceVersion()) +
                      u": nothing is imported.");
    return;
  }
  const bool imported =
      roundabout(kvdbWorkingDatabase(), static_cast<ORV_INTEROP::ORVRoundaboutData*>(record.data()));
  kvutPrintf(std::u16string(u"orvInterOp_handleRoundabout: ") + Truth(imported) + u"\n");
  if (!imported) kvedCommandFailed(u"the roundabout was not imported.");
}

constexpr char16_t kCommandGroup[] = u"LANDRIX_QMX";

}  // namespace

void RegisterModelExchangeCommands() {
  kvedRegCmds()->addCommand(kCommandGroup, u"QMXIMPORT", u"QMXIMPORT", kKvCmdModal, &QmxImportCommand);
}

void UnregisterModelExchangeCommands() { kvedRegCmds()->removeGroup(kCommandGroup); }

}  // namespace landrix
