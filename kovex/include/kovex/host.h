#pragma once
// The host's own controls: what the console (and tests standing in for it) set
// up and read back. Not part of the SDK that modules use.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kovex/kovex.h"
#include "kovex/kvdb.h"

namespace kovex {

// The database of the drawing the user works in (null: no drawing is open).
// The caller keeps the database alive while it is the working one; the
// database gets a document of its own, which becomes the current one.
KOVEX_API void SetWorkingDatabase(KvDbDatabase* database);

// The object-enabler registry key the host reports.
KOVEX_API void SetObjectDBXRegistryKey(const std::u16string& key);
KOVEX_API std::u16string DefaultObjectDBXRegistryKey();
// The product registry key the host reports (kvrxProductKey), for tests of
// other variants of the host; an empty key puts the installation's back.
KOVEX_API void SetProductKey(const std::u16string& key);
KOVEX_API std::u16string DefaultProductKey();
// Test hook: called with the module's handle by the application base's
// unload handling, which a module runs while the host unloads it (null: none).
KOVEX_API void SetUnloadHook(std::function<void(void* module)> hook);

// An edition of the host: a library the console loads by name when asked to
// run as that edition (the road-design host), which adds its classes and the
// document object every drawing of the edition carries. The library exports
// `kKvHostEditionEntry`, a function returning its table.
struct KvHostEdition {
  void (*start)();                            // before any drawing is open
  void (*newDrawing)(KvDbDatabase* drawing);  // a new, empty drawing
  void (*stop)();                             // after the last drawing is gone
};
using KvHostEditionEntry = const KvHostEdition* (*)();
inline constexpr const char* kKvHostEditionEntry = "kovexHostEdition";

// The command-line transcript: everything printed since the last clear.
KOVEX_API const std::u16string& Transcript();
KOVEX_API void ClearTranscript();
// Where printed text goes besides the transcript (the console: standard
// output).
KOVEX_API void SetTranscriptSink(std::function<void(const std::u16string&)> sink);

// ---------------------------------------------------------------------------
// The script: the one queue of answer lines that every reader (commands,
// prompts, jigs, message boxes, please-wait indicators) takes from. Text
// sent to the command line and a command's first answers go in front of the
// script's own lines.
class KOVEX_API ScriptQueue {
 public:
  enum class Origin : uint8_t { kScript, kSent, kAnswer };
  struct Line {
    std::u16string text;
    int32_t number = 0;  // the script's line number (0 for other origins)
    Origin origin = Origin::kScript;
    int64_t batch = 0;   // the call that gave the answers
  };

  bool empty() const { return lines_.empty(); }
  size_t size() const { return lines_.size() + waiting_; }
  const std::u16string& front() const { return lines_.front().text; }
  const Line& frontLine() const { return lines_.front(); }
  void pop_front() { take(); }
  Line take();
  // A script line, numbered after the last one added (a line feed in it
  // starts another, as in a script's text).
  void push_back(std::u16string text);
  // The lines of a script's text (UTF-8, each ending in LF; a last line may
  // lack it), numbered after the last one added. They wait as the text
  // itself, each made a line when it comes next: a script of many short
  // lines takes little more than its size.
  void appendText(std::string_view text);
  void clear();
  // The number of the last script line taken (0 before the first).
  int32_t lastNumber() const { return last_; }
  // How many lines were taken so far, of every origin.
  int64_t takenCount() const { return taken_; }
  // A line of text sent to the command line: after the sent text still
  // waiting, before the script's lines.
  void pushSent(std::u16string text);
  // A line in front of everything (the rest of a command's line).
  void pushFront(Line line) { lines_.push_front(std::move(line)); }
  // A command's first answers, in front of everything.
  void pushAnswers(const std::vector<std::u16string>& answers, int64_t batch);
  // Drops the answers of a batch still waiting; their count.
  int32_t dropAnswers(int64_t batch);

 private:
  // Makes the next waiting line of the text the last of `lines_` when none
  // of the text's lines is there.
  void Next();
  // Every line but the text's waiting ones; the text's next line, when it
  // has been made, is the last of them (`made_`).
  std::deque<Line> lines_;
  std::string text_;  // the waiting lines from `at_` on, each ending in LF
  size_t at_ = 0, waiting_ = 0;
  bool made_ = false;
  int32_t added_ = 0, last_ = 0;
  int64_t taken_ = 0;
};
KOVEX_API ScriptQueue& ScriptLines();

// The bounds of a script: its file and each line.
inline constexpr uintmax_t kMaxScriptBytes = 16u << 20;
inline constexpr size_t kMaxScriptLine = 4096;
// Reads a script file into the queue (CR at line ends dropped); the path
// "-" reads standard input, whole, before anything runs. False, with the
// reason (naming the line) in `error`, for a file that cannot be read, is
// larger than 16 MiB or has a line longer than 4,096 characters; nothing is
// queued then.
KOVEX_API bool LoadScript(const std::u16string& path, std::u16string* error);
// Runs the queued lines as commands ("Command: X" is printed) until they run
// out or the script fails: 0, or 3 when it failed (an unknown command, a
// prompt still waiting when the script ended, an answer of the wrong kind,
// a command that threw).
KOVEX_API int32_t RunScript();
KOVEX_API bool ScriptFailed();
// The script's first failure as the transcript said it (empty while it has
// not failed): what a failed run names on standard error.
KOVEX_API std::u16string ScriptFailure();
// For a dialog about to take its answer from the script: whether the script
// ended before the command it ran last was given any answer. A user's dialog
// would wait there, as a prompt would: the script fails as at a prompt
// ("script ended while NAME waited for the answer of its dialog (line N)")
// and true is returned; the dialog then answers as it does with no line.
// False, and nothing happens, when a line waits, the command took a line of
// the script, or no command of the script runs.
KOVEX_API bool ScriptEndsAtDialog();
// The script fails with a message (printed on a line of its own); every later
// prompt answers cancel at once. For a reader outside the host (a module's
// dialog) that was given a line meant for it that it cannot take.
KOVEX_API void FailScriptWith(const std::u16string& message);
// Where a line came from, for such a message: "(line 3)".
KOVEX_API std::u16string WhereOfLine(const ScriptQueue::Line& line);
// Whether the script, reading a line between commands, passes it over (an
// empty line, a comment, a cursor move) or runs it (its first word names a
// command of the host, of a loaded module or of a demand-load entry): a
// dialog that cannot take a line asks this to tell a line left for what
// follows from one meant for itself.
KOVEX_API bool IsLineBetweenCommands(std::u16string_view line);
// Runs one command line as the script would (without "Command: "): the
// first word names the command, the rest is its first answer. False when no
// such command exists (nothing else happens then).
KOVEX_API bool RunCommand(const std::u16string& line);
// Back to a fresh editor: no script failure, waiting lines, queued
// expressions, selection sets, temporary vectors or drag record; the world
// as UCS; the host's own variables at their defaults.
KOVEX_API void ResetEditor();

// ---------------------------------------------------------------------------
// Documents the host opens and owns: the open or new drawing becomes the
// current document and the working database, its view fitted to what its
// model space draws. Opening tells editor reactors beginDwgOpen, dwgFileOpened and
// endDwgOpen; null for a drawing that cannot be read (its reason is
// `lastFileError` of a database made for it: returned in `error`).
KOVEX_API KvDbDatabase* OpenDocument(const std::u16string& path, std::u16string* error);
KOVEX_API KvDbDatabase* NewDocument();
// Saves a drawing (saveComplete after a successful save).
KOVEX_API Kv::ErrorStatus SaveDocument(KvDbDatabase* database, const std::u16string& path, KvDbSaveFormat format);
// Closes a document the host owns (its database is destroyed).
KOVEX_API void CloseDocument(KvDbDatabase* database);
// The host quits: beginQuit, quitWillStart, then every document it owns is
// closed.
KOVEX_API void Quit();

// ---------------------------------------------------------------------------
// The view (the working drawing's active viewport: VIEWCTR, VIEWSIZE) and
// the user coordinate system.
KOVEX_API void SetView(const KvGePoint2d& centre, double height);
// The view that shows the drawing's stored extents with a tenth more around
// them at the screen's aspect; 100 high around the origin when they are
// empty.
KOVEX_API void FitView(KvDbDatabase* database);
// A UCS at `origin` with the x axis along `xAxis` and the y axis towards
// `yAxis` (both made unit and square to each other).
KOVEX_API void SetUcs(const KvGePoint3d& origin, const KvGeVector3d& xAxis, const KvGeVector3d& yAxis);

// The status bar: the positions the progress meter was moved to since it
// was last started, and the texts of its numbered areas (an area without
// text is not listed).
KOVEX_API const std::vector<int32_t>& ProgressPositions();
KOVEX_API std::vector<std::pair<int32_t, std::u16string>> StatusAreas();
// The help requests since the editor was last reset, each "file topic
// command" (the topic only when one was given).
KOVEX_API const std::vector<std::u16string>& HelpRequests();

// Menus and the ribbon (tests): the ribbon framework switched off (the
// component manager then has no ribbon), and a failure of the next CUILOAD
// with the reason given.
KOVEX_API void SetRibbonAvailable(bool available);
KOVEX_API void FailNextMenuLoad(const std::u16string& reason);
// Unloads every menu group and empties the menu bar (a fresh host).
KOVEX_API void ResetMenus();
// The pull-down slots of the menu bar that hold a menu, "<n> <GROUP>.<alias>".
KOVEX_API std::vector<std::u16string> MenuBar();
// What a loaded group holds, a line each: "group <name> <file>", "pop
// <alias> <name>", "toolbar <uid> <name> [<aliases>] shown|hidden", "macro
// <uid> <command>", "panel <uid> <text>", "tab <uid> <text>" (empty for a
// group not loaded).
KOVEX_API std::u16string DescribeMenuGroup(const std::u16string& group);
// Loads the groups the profile lists whose files exist, and puts their
// menus back into the pull-down slots the profile names (at start).
KOVEX_API void LoadListedMenus();
// Reads a menu customisation file without loading it (the reader's bounds:
// 16 MiB, nesting 64, names of 256 and texts of 4,096 characters, 64
// attributes an element): true, or false with "<file> line <n>: <why>".
KOVEX_API bool CheckMenuFile(const std::u16string& path, std::u16string* error);

// What the last drag of a jig was given and did.
struct DragRecord {
  std::u16string prompt, keywords;
  int32_t controls = 0, cursor = 0;
  int32_t samples = 0, updates = 0;
  // The base point the jig asked the rubber band to be drawn from (a real
  // host draws it from there to the cursor), when it asked for one.
  bool rubberBand = false;
  KvGePoint3d rubberBandBase;
};
KOVEX_API const DragRecord& LastDrag();
// The drags since the console's last command started, oldest first (the
// last 64 of them).
KOVEX_API const std::vector<DragRecord>& DragHistory();

// Temporary vectors in world coordinates, as drawn since the last full
// redraw; and the number of full redraws.
struct TemporaryVector {
  KvGePoint3d from, to;
  int32_t color = 0;
  bool highlight = false;
};
KOVEX_API const std::vector<TemporaryVector>& TemporaryVectors();
KOVEX_API int64_t FullRedrawCount();

// The host program's command line as recorded for modules: every argument
// in double quotes (a quote inside one doubled), so that no argument reads
// as a switch of the host.
KOVEX_API std::u16string QuotedCommandLine(const std::vector<std::u16string>& arguments);

// Classes that modules registered so far, in registration order (for
// checks).
KOVEX_API std::u16string RegisteredClassesText();

// Demand loading: an application's entry names its module (`loader`, a path)
// and the reasons to load it; on proxy detection (bit 1) a drawing that
// holds objects of the application's classes loads it, on command invocation
// (bit 4) one of the commands its entry lists.
inline constexpr uint32_t kDemandLoadOnProxy = 1;
// An application's object enabler has an entry of its own, named after the
// application with this suffix; objects of the application's classes try the
// application's entry first, then this one.
inline constexpr char16_t kObjectEnablerEntrySuffix[] = u"_DBX";
KOVEX_API void WriteDemandLoadEntry(const std::u16string& application, const std::u16string& loader,
                                    uint32_t reasons, const std::u16string& description);
// The values an installation keeps in the registry: the product key's
// "LangAbbrev" and "Release", and the object enabler's demand-load entry
// "SWPA_Swepton_DBX" (its module in `binFolder`).
KOVEX_API void WriteInstallationRegistry(const std::u16string& binFolder);
// Lets every application be demand-loaded again (each is tried once per
// run).
KOVEX_API void ForgetDemandLoads();

// Why the last module that failed to load did not load, as the loader says
// it ("Unable to load PATH: ...").
KOVEX_API std::u16string LastModuleLoadFailure();

// Exit codes of the console beyond those of its usage: a failed script (3),
// an unreadable drawing (4), a failed save (5), the host's abort (6).
inline constexpr int kExitScriptFailed = 3;
inline constexpr int kExitUnreadableDrawing = 4;
inline constexpr int kExitFailedSave = 5;
inline constexpr int kExitAbort = 6;

}  // namespace kovex
