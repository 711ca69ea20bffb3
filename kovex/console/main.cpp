// kovex: the headless console of the stand-in CAD host.
//
//   kovex [-l MODULE]... [-s SCRIPT] [-i DRAWING] [-o OUTPUT] [--plot PICTURE]
//         [--root DIR [--create-root]] [--registry-key TEXT] [--landrix]
//
// Modules are loaded in the order given; the drawing is opened (-i: a DXF or
// KVXD file, told by its contents; else a new drawing); the script runs one
// command (or prompt answer) per line; the drawing's model space is plotted
// (--plot: a ".png", ".svg" or ".pdf" picture); the drawing is saved (-o:
// ".dxf" or ".kvxd"); the host quits. The command-line transcript goes to
// standard output; a run that fails also names its failure on standard
// error ("kovex: ..."). Exit code: 0 on success, 1 when a module cannot be loaded
// or refuses to load, 2 for a usage error (also a script larger than 16 MiB
// or with a line longer than 4,096 characters, a root folder that is not
// there without --create-root, or a plot with no drawing open), 3 when the
// script fails (an unknown command, a prompt still waiting when it ends, an
// answer of the wrong kind or one that picks nothing, a command that throws
// or says it failed, a script that ended while the first dialog of its last
// command waited: nothing is plotted or saved then; the line is named), 4
// when the drawing cannot be read (an empty file is none), 5 when it or the
// picture cannot be saved
// (the old file then stays; a target whose folder is not there or cannot be
// written in is refused before the script runs), 6 when the host aborts.
// "-s -" reads the script from standard input; otherwise nothing is read
// from it, and lines piped to it are said to be left unread.
//
// --landrix runs the console as the road-design edition of the host: its
// product key names that edition, the road-design classes are registered
// before any module loads or drawing opens, and a new drawing gets its
// road-design document.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "kovex/host.h"
#include "kovex/kvdb.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"
#include "kovex/kved.h"
#include "kovex/kvrx.h"
#include "kovex/plot.h"
#include "platform/binaryfile.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/folders.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/services.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;

// The product key of the host's road-design edition.
constexpr char16_t kRoadDesignProductKey[] = u"Software\\Kovex\\Kovex\\R23.0\\KOVEX-2000:409";
using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

// Message boxes of a headless host: printed on the command line and answered
// by the next script line when it is an answer word, else by the default
// button.
class ConsoleServices : public platform::DefaultServices {
 public:
  int32_t MessageBox(platform::WindowHandle, std::u16string_view text, std::u16string_view caption,
                     uint32_t type) override {
    kvutPrintf(u"[" + std::u16string(caption) + u"] " + std::u16string(text) + u"\n");
    auto& script = kovex::ScriptLines();
    if (!script.empty()) {
      if (const int32_t answer = platform::ParseMessageBoxAnswer(script.front())) {
        kvutPrintf(u"> " + script.front() + u"\n");
        script.pop_front();
        return answer;
      }
    }
    return platform::DefaultMessageBoxAnswer(type);
  }
  // The console starts no program: the request goes on the transcript.
  bool ShellOpen(std::u16string_view verb, std::u16string_view target) override {
    if (target.empty()) return false;
    kvutPrintf(u"[" + std::u16string(verb) + u" " + std::u16string(target) + u"]\n");
    return true;
  }
};

constexpr char kUsage[] =
    "usage: kovex [-l MODULE]... [-s SCRIPT] [-i DRAWING] [-o OUTPUT] [--plot PICTURE] [--root DIR [--create-root]] "
    "[--registry-key TEXT] [--landrix]\n";

int Usage(const char* problem) {
  std::fprintf(stderr, "kovex: %s\n", problem);
  std::fputs(kUsage, stderr);
  return 2;
}

// A failure of the run: said in the transcript, and named on standard error
// too, where a caller that keeps only the errors finds why the run failed.
void SayFailure(const std::u16string& text) {
  kvutPrintf(text + u"\n");
  std::fprintf(stderr, "kovex: %s\n", Utf16ToUtf8(text).c_str());
  std::fflush(stderr);
}

// Whether lines wait on standard input that nothing read: it is a pipe or a
// file (not a terminal, where reading would wait for the user, nor
// /dev/null) and holds a byte now. Asked at the end of the run, when what
// was piped has been written.
bool UnreadStandardInput() {
  struct stat info {};
  if (isatty(STDIN_FILENO) || fstat(STDIN_FILENO, &info) != 0) return false;
  if (!S_ISFIFO(info.st_mode) && !S_ISREG(info.st_mode)) return false;
  pollfd ready{STDIN_FILENO, POLLIN, 0};
  if (poll(&ready, 1, 0) != 1 || !(ready.revents & POLLIN)) return false;
  char byte = 0;
  return read(STDIN_FILENO, &byte, 1) == 1;
}

// --help: what the console does, its options and its exit codes.
int Help() {
  std::fputs(kUsage, stdout);
  std::fputs(
      "\n"
      "The headless console of the Kovex CAD host: loads modules, opens a drawing, runs a script, plots and\n"
      "saves, in that order, and quits. The command-line transcript goes to standard output; a run\n"
      "that fails also names its failure on standard error.\n"
      "\n"
      "Options:\n"
      "  -l MODULE            load a module (a file name beside the console, with or without its extension,\n"
      "                       or a path); may be given more than once, loaded in the order given\n"
      "  -s SCRIPT            run a script: one command or prompt answer per line (-s -: read it from\n"
      "                       standard input, whole, before it runs; without it standard input is not read)\n"
      "  -i DRAWING           open a drawing: an ASCII DXF (R12 to R2018, or only an ENTITIES section) or a\n"
      "                       KVXD file, told by its contents; without -i a new drawing\n"
      "  -o OUTPUT            save the drawing as DXF (AC1015, a name ending in .dxf) or KVXD (.kvxd)\n"
      "  --plot PICTURE       plot model space into a .png, .svg or .pdf picture\n"
      "  --root DIR           the folder under which the machine's and the user's known folders lie; it\n"
      "                       must be there\n"
      "  --create-root        make the --root folder when it is not there\n"
      "  --registry-key TEXT  the object enabler's registry key\n"
      "  --landrix            run as the road-design host\n"
      "  -h, --help           print this help and exit\n"
      "  --version            print the host's version and exit\n"
      "\n"
      "Exit codes:\n"
      "  0  success\n"
      "  1  a module cannot be loaded or refuses to load\n"
      "  2  a usage error (also a plot with no drawing open, a script over 16 MiB or with a line over\n"
      "     4,096 characters, a --root folder that is not there without --create-root)\n"
      "  3  the script fails: a command failed, an answer did not serve or the script ended early, at a\n"
      "     prompt or at the first dialog of its last command (the line is named; nothing is plotted or\n"
      "     saved then)\n"
      "  4  the drawing cannot be read or kept whole, an empty file among them (the file, the line or\n"
      "     byte offset and why are named; nothing is saved then)\n"
      "  5  the drawing or the picture cannot be saved (the old file stays; a folder that is not there\n"
      "     or cannot be written in is refused before the script runs)\n"
      "  6  the host aborts\n",
      stdout);
  return 0;
}

// --version: the host's version.
int Version() {
  KvEdValue version;
  const std::u16string* text =
      kvedGetVar(u"KOVEXVER", version) == kKvNormal ? std::get_if<std::u16string>(&version) : nullptr;
  std::printf("kovex %s\n", text ? Utf16ToUtf8(*text).c_str() : "?");
  return 0;
}

// A module named on the command line: a path, or a file name in the console's
// own folder, with or without one of the module extensions. Empty, with the
// places looked in said, when there is no such file.
constexpr const char* kModuleExtensions[] = {"", ".krx", ".dbx", ".crx", ".dll"};

std::u16string ResolveModule(const std::string& name, const fs::path& binFolder, std::u16string* why) {
  std::error_code ec;
  for (const char* ext : kModuleExtensions) {
    const fs::path candidate = fs::path(name + ext);
    if (fs::exists(candidate, ec) && candidate.has_parent_path()) return Utf8ToUtf16(candidate.string());
    if (fs::exists(binFolder / candidate, ec)) return Utf8ToUtf16((binFolder / candidate).string());
  }
  const fs::path given(name);
  std::string where;
  if (!given.is_absolute()) {
    where = " in " + binFolder.string() + ", where modules are looked for";
    if (given.has_parent_path()) where = " in " + fs::current_path(ec).string() + " or" + where;
  }
  *why = Utf8ToUtf16("Cannot load the module " + name + ": there is no file " + name +
                     " (nor with .krx, .dbx, .crx or .dll added)" + where + ".");
  return {};
}

// The road-design edition's library, in the console's own folder.
constexpr char kRoadDesignLibrary[] = "liblandrix.so";

// Loads an edition's library and takes its table; says why not and answers
// null when the library or its entry is missing. The library stays loaded for
// the rest of the run: its classes are the drawing's.
const kovex::KvHostEdition* LoadEdition(const fs::path& library) {
  const std::u16string path = Utf8ToUtf16(library.string());
  platform::ModuleHandle module = platform::LoadModule(path);
  if (!module) {
    SayFailure(u"Cannot load " + path + u": " + platform::LastModuleError());
    return nullptr;
  }
  auto entry = reinterpret_cast<kovex::KvHostEditionEntry>(platform::FindExport(module, kovex::kKvHostEditionEntry));
  const kovex::KvHostEdition* edition = entry ? entry() : nullptr;
  if (!edition || !edition->start || !edition->newDrawing || !edition->stop) {
    SayFailure(path + u" is not an edition of the host.");
    platform::FreeModule(module);
    return nullptr;
  }
  return edition;
}

// The format a drawing is saved in, by its extension (any letter case).
bool SaveFormatOf(const std::string& path, KvDbSaveFormat* format) {
  std::string extension = fs::path(path).extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".dxf") *format = KvDbSaveFormat::kDxf;
  else if (extension == ".kvxd") *format = KvDbSaveFormat::kKvxd;
  else return false;
  return true;
}

// What model space holds, by kind in the order met: "1 LWPOLYLINE, 2
// PathoraPath"; objects kept as proxies count under their own class's name
// with " (proxy)", so a user sees what opened as itself and what did not.
std::u16string ModelSpaceContents(const KvDbDatabase& drawing) {
  KvDbBlockTableRecord* model = nullptr;
  if (kvdbOpenObject(model, drawing.modelSpaceId(), Kv::kForRead) != Kv::eOk) return u"nothing readable";
  std::vector<std::pair<std::u16string, int32_t>> kinds;
  for (const KvDbObjectId& id : model->entityIds()) {
    KvDbEntity* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
    std::u16string kind;
    if (const KvDbProxyEntity* proxy = KvDbProxyEntity::cast(entity)) {
      const KvDbProxyData& data = proxy->proxyData();
      kind = (data.dxfName.empty() ? data.className : data.dxfName) + u" (proxy)";
    } else if (const KvRxClass* type = entity->isA()) {
      kind = type->dxfName().empty() ? type->name() : type->dxfName();
    }
    entity->close();
    auto found = kinds.begin();
    while (found != kinds.end() && found->first != kind) ++found;
    if (found == kinds.end())
      kinds.emplace_back(kind, 1);
    else
      ++found->second;
  }
  model->close();
  if (kinds.empty()) return u"nothing";
  std::u16string text;
  for (const auto& [kind, count] : kinds)
    text += (text.empty() ? u"" : u", ") + Utf8ToUtf16(std::to_string(count)) + u" " + kind;
  return text;
}

// Why a file cannot be written where it is asked for: its folder is not
// there (a file there, or nothing), or nothing can be made in it (a file
// made and taken away again beside the target tells); empty when it can.
std::string UnwritableFolderOf(const std::string& target) {
  std::error_code ec;
  fs::path folder = fs::absolute(fs::path(target), ec);
  if (ec) folder = fs::path(target);
  folder = folder.parent_path();
  if (folder.empty()) return {};
  if (!fs::is_directory(folder, ec)) return "the folder " + folder.string() + " does not exist";
  const std::u16string trial = platform::CreateTemporaryFileBeside(Utf8ToUtf16(target));
  if (trial.empty()) return "nothing can be written in the folder " + folder.string();
  platform::DeleteFile(trial);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> modules;
  std::string script, drawingIn, drawingOut, picture, root, registryKey;
  bool haveRegistryKey = false, roadDesign = false, createRoot = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    if (arg == "-h" || arg == "--help") return Help();
    if (arg == "--version") return Version();
    if (arg == "-l") {
      std::string module;
      if (!value(module)) return Usage("-l needs a module");
      modules.push_back(module);
    } else if (arg == "-s") {
      if (!value(script)) return Usage("-s needs a script file");
    } else if (arg == "-i") {
      if (!value(drawingIn)) return Usage("-i needs a drawing");
    } else if (arg == "-o") {
      if (!value(drawingOut)) return Usage("-o needs an output drawing");
    } else if (arg == "--plot") {
      if (!value(picture)) return Usage("--plot needs a picture");
    } else if (arg == "--root") {
      if (!value(root)) return Usage("--root needs a folder");
    } else if (arg == "--registry-key") {
      if (!value(registryKey)) return Usage("--registry-key needs a text");
      haveRegistryKey = true;
    } else if (arg == "--create-root") {
      createRoot = true;
    } else if (arg == "--landrix") {
      roadDesign = true;
    } else {
      return Usage(("unknown argument " + arg).c_str());
    }
  }
  KvDbSaveFormat saveFormat = KvDbSaveFormat::kDxf;
  if (!drawingOut.empty() && !SaveFormatOf(drawingOut, &saveFormat))
    return Usage("-o takes a drawing ending in .dxf or .kvxd");
  if (!picture.empty() && kovex::PlotFormatOf(Utf8ToUtf16(picture)) == kovex::PlotFormat::kUnknown)
    return Usage("--plot takes a picture ending in .png, .svg or .pdf");

  // Quoted, so that no argument (or the program's path) reads as a switch
  // of the host.
  std::vector<std::u16string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8ToUtf16(argv[i]));
  platform::SetCommandLine(kovex::QuotedCommandLine(arguments));
  if (createRoot && root.empty()) return Usage("--create-root needs --root");
  if (!root.empty()) {
    // A mistyped root would be a new, empty one: the run would go on without
    // the libraries and settings of the root meant, and fail far from the
    // cause. A root is made only when asked for.
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
      if (fs::exists(root, ec)) return Usage(("the root " + root + " is not a folder").c_str());
      if (!createRoot)
        return Usage(("the root folder " + root + " does not exist (--create-root makes it)").c_str());
      if (!fs::create_directories(root, ec) && !fs::is_directory(root))
        return Usage(("the root folder " + root + " cannot be made").c_str());
    }
    platform::SetKnownFolderRoot(Utf8ToUtf16(fs::absolute(root, ec).string()));
  }
  if (haveRegistryKey) kovex::SetObjectDBXRegistryKey(Utf8ToUtf16(registryKey));
  std::u16string scriptError;
  if (!script.empty() && !kovex::LoadScript(Utf8ToUtf16(script), &scriptError))
    return Usage(("cannot run the script: " + Utf16ToUtf8(scriptError)).c_str());

  static ConsoleServices services;
  platform::InstallServices(&services);
  kovex::SetTranscriptSink([](const std::u16string& text) {
    std::fputs(Utf16ToUtf8(text).c_str(), stdout);
    std::fflush(stdout);
  });

  // The registry kept under the root from run to run; a damaged file is set
  // aside, and the run goes on with the installation's values. A temporary
  // file a killed run left while it kept the registry goes first.
  std::u16string registryFile;
  if (!root.empty()) {
    std::error_code ec;
    registryFile = Utf8ToUtf16((fs::absolute(root, ec) / "kovex-registry.txt").string());
    platform::RemoveStaleTemporaryFilesBeside(registryFile);
    std::u16string why;
    if (platform::RegistryLoadFile(registryFile, &why) == platform::RegistryFileResult::kDamaged) {
      const std::u16string aside = registryFile + u".bad";
      fs::rename(Utf16ToUtf8(registryFile), Utf16ToUtf8(aside), ec);
      kvutPrintf(u"The registry file " + registryFile + u" is damaged (" + why + u"); " +
                 (ec ? u"it is left as it is" : u"it was set aside as " + aside) +
                 u" and the installation's values serve.\n");
    }
  }
  const fs::path binFolder = fs::path(Utf16ToUtf8(platform::HostExecutablePath())).parent_path();
  // The road-design edition lives in a library of its own beside the console.
  const kovex::KvHostEdition* edition = nullptr;
  if (roadDesign) {
    edition = LoadEdition(binFolder / kRoadDesignLibrary);
    if (!edition) return 1;
    kovex::SetProductKey(kRoadDesignProductKey);
    edition->start();
  }
  kovex::WriteInstallationRegistry(Utf8ToUtf16(binFolder.string()));
  // The road-design edition's content folder, which holds the feature-line
  // codes of its stock subassemblies; the value ends with its separator.
  if (roadDesign) {
    platform::RegistryKey product = 0;
    if (platform::RegistryOpenKey(platform::RegistryRoot::kLocalMachine, kRoadDesignProductKey, true, &product) ==
        platform::kRegistrySuccess) {
      platform::RegistrySetString(product, u"LNDCContent_Dir", Utf8ToUtf16((binFolder / "landrix").string()) + u"/");
      platform::RegistryCloseKey(product);
    }
  }
  // The menu groups the profile lists, as the last run left them.
  kovex::LoadListedMenus();
  int exitCode = 0;
  std::vector<std::u16string> loaded;
  for (const std::string& module : modules) {
    std::u16string why;
    const std::u16string path = ResolveModule(module, binFolder, &why);
    if (path.empty()) {
      SayFailure(why);
      exitCode = 1;
      break;
    }
    if (!kvrxDynamicLinker()->loadModule(path, true)) {
      // The loader said why in the transcript.
      std::fprintf(stderr, "kovex: %s\n", Utf16ToUtf8(kovex::LastModuleLoadFailure()).c_str());
      exitCode = 1;
      break;
    }
    loaded.push_back(path);
  }

  // The drawing: read from -i, else a new one; the host keeps it until it
  // quits. Modules are unloaded only after it is gone, as its objects may be
  // of their classes.
  KvDbDatabase* drawing = nullptr;
  if (exitCode == 0) {
    if (drawingIn.empty()) {
      drawing = kovex::NewDocument();
      if (drawing && edition) edition->newDrawing(drawing);
    } else {
      std::u16string error;
      drawing = kovex::OpenDocument(Utf8ToUtf16(drawingIn), &error);
      if (!drawing) {
        SayFailure(u"Cannot open the drawing: " + error);
        exitCode = kovex::kExitUnreadableDrawing;
      } else {
        kvutPrintf(u"Opened " + Utf8ToUtf16(drawingIn) + u": model space holds " + ModelSpaceContents(*drawing) +
                   u".\n");
      }
    }
  }

  // A drawing or picture that cannot be written where it is asked for is
  // refused before the script changes anything.
  if (exitCode == 0) {
    for (const auto& [target, what] : {std::pair{&drawingOut, u"Cannot save the drawing"},
                                       std::pair{&picture, u"Cannot plot"}}) {
      if (target->empty()) continue;
      if (const std::string why = UnwritableFolderOf(*target); !why.empty()) {
        SayFailure(std::u16string(what) + u": " + Utf8ToUtf16(why) + u".");
        exitCode = kovex::kExitFailedSave;
        break;
      }
    }
  }

  if (exitCode == 0) {
    exitCode = kovex::RunScript();
    // The transcript said it where it happened.
    if (exitCode == kovex::kExitScriptFailed)
      std::fprintf(stderr, "kovex: the script failed: %s\n", Utf16ToUtf8(kovex::ScriptFailure()).c_str());
  }

  // The plot, of the drawing the script left open.
  if (exitCode == 0 && !picture.empty()) {
    if (KvDbDatabase* working = kvdbWorkingDatabase()) {
      const kovex::PlotResult plot = kovex::PlotDrawing(*working, Utf8ToUtf16(picture));
      if (!plot.written) {
        SayFailure(u"Cannot plot: " + plot.error);
        exitCode = kovex::kExitFailedSave;
      } else {
        if (plot.window.empty) kvutPrintf(u"nothing to plot\n");
        kvutPrintf(u"Plotted " + Utf8ToUtf16(picture) + u".\n");
      }
    } else {
      SayFailure(u"Cannot plot: no drawing is open.");
      exitCode = 2;
    }
  }

  // The drawing saved is the one the script left current: the script may
  // have closed the drawing it began with.
  drawing = kvdbWorkingDatabase();
  if (exitCode == 0 && !drawingOut.empty() && !drawing) {
    SayFailure(u"Cannot save: no drawing is open.");
    exitCode = 2;
  }
  if (exitCode == 0 && !drawingOut.empty()) {
    if (kovex::SaveDocument(drawing, Utf8ToUtf16(drawingOut), saveFormat) != Kv::eOk) {
      SayFailure(u"Cannot save the drawing: " + drawing->lastFileError());
      exitCode = kovex::kExitFailedSave;
    } else {
      kvutPrintf(u"Saved " + Utf8ToUtf16(drawingOut) + u".\n");
    }
  }
  kovex::Quit();

  // Host exit: the modules the console loaded go first, last loaded first; a
  // module takes down what it loaded itself.
  for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) kvrxDynamicLinker()->unloadModule(*it, true);
  kvrxDynamicLinker()->unloadAll();
  // Kept for the next run, whatever this one came to.
  if (!registryFile.empty() && !platform::RegistrySaveFile(registryFile))
    kvutPrintf(u"Cannot keep the registry in " + registryFile + u".\n");
  if (edition) edition->stop();
  platform::InstallServices(nullptr);
  // Commands piped to a console that does not read them would otherwise be
  // dropped without a word.
  if (script != "-" && UnreadStandardInput())
    std::fputs("kovex: standard input was not read: its lines did not run (-s - runs them as the script)\n",
               stderr);
  return exitCode;
}
