#pragma once
// The editor's inner parts shared by the runtime's sources: the running
// commands, the script's failure, the reading of answers, the parsing of
// points and numbers, keyword lists, the user coordinate system, picks and
// the pick-first set, host variables the editor reads itself, and editor
// reactor events.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kovex/host.h"
#include "kovex/kved.h"

namespace kovex {

// ---------------------------------------------------------------------------
// Commands

// A command running now (outermost first): its name as reactors are told it,
// whether a prompt of it was cancelled, and (on the outermost) whether it read
// the pick-first and gripped sets.
struct CommandFrame {
  std::u16string name;
  bool cancelled = false;
  bool readSelection = false;
  // The name as the user gave it, for messages.
  std::u16string shown;
  // An answer the command could not use and that no later answer made
  // good: the command fails with it when it ends.
  std::u16string unserved;
  // A command the script started from its lines, and how many lines the
  // script had given when it started: whether it was given an answer since.
  bool fromScript = false;
  int64_t linesTakenAtStart = 0;
};
std::vector<CommandFrame>& Frames();
inline constexpr size_t kMaxCommandNesting = 16;

// What a command run came to.
enum class Outcome { kEnded, kCancelled, kFailed, kUnknown, kRefused };
// Runs a command by name (prefixes "_", ".", "-" and "'" allowed), demand
// loading its module when a registry entry lists it.
Outcome RunNamedCommand(std::u16string_view name);
// Whether the name (with its prefixes) is a command that may run at a
// prompt: "'" and any command that may run transparently, or a registered
// transparent command without the "'".
bool IsTransparentAnswer(std::u16string_view line);
// Runs the expressions queued by kvedQueueExpr (not while a command runs).
void RunQueuedExpressions();
// Marks the innermost running command as cancelled.
void MarkCancelled();

// The host's own commands.
struct BuiltInCommand {
  const char16_t* name;
  int32_t flags;
  void (*run)();
};
const BuiltInCommand* FindBuiltIn(std::u16string_view upperName);

// Loads the module whose demand-load entry lists the command (once per
// application and run); true when one was loaded.
bool DemandLoadCommand(const std::u16string& upperName);
// Whether a demand-load entry not tried yet lists the command (nothing is
// loaded).
bool DemandLoadListsCommand(const std::u16string& upperName);

// ---------------------------------------------------------------------------
// The script and answers

// An answer the running command could not use (a pick on nothing, a snap
// that finds nothing): unless a later answer serves it, the command fails
// when it ends, naming the answer (`what`: "\"15,50\" (line 3) picks
// nothing"). Every answer taken first forgets the one before.
void NoteUnservedAnswer(const std::u16string& what);
void NoteAnswerTaken();
// The command line's prompts: a prompt is printed and waits for its answer;
// text printed before the answer (a status line, a message) starts a line
// of its own, and the answer then follows the prompt printed again.
void PrintPrompt(const std::u16string& prompt);
void PrintAnswer(const std::u16string& answer);
void ClosePrompt();

// The script fails: the message (when not empty) is printed on a line of
// its own and every later prompt answers cancel at once.
void FailScript(const std::u16string& message);
bool Failed();
// A line that moves the cursor of a drag (":move x,y").
bool IsCursorMove(std::u16string_view text);
// Where a line came from, for messages: "(line 3)".
std::u16string WhereOf(const ScriptQueue::Line& line);
// Takes the next line for a reader (`what` names what is waited for: "a
// point"; null between commands, where the end of the script is no
// failure). Cursor moves are passed over unless `forDrag`. False, with the
// script failed, when the script ended (or too many sent lines came without
// a script line between).
bool NextLine(const char16_t* what, bool forDrag, ScriptQueue::Line* line);
// The answer to a prompt: prints the prompt, takes the next line, echoes
// it, and runs commands given at the prompt (then asks again). False when
// the script has failed or ends (the caller answers cancel).
struct Keywords;
bool ReadAnswer(const std::u16string& prompt, const char16_t* what, bool transparentNeedsQuote,
                const Keywords* keywords, ScriptQueue::Line* line);
// An answer of the wrong kind: printed with its line; the script fails and
// the prompt answers cancel.
int32_t WrongAnswer(const ScriptQueue::Line& line, const char16_t* what);
// The cancel answer of a prompt (the running command counts as cancelled).
int32_t CancelAnswer();
inline bool IsCancelText(std::u16string_view text) { return text == u"^C"; }

// ---------------------------------------------------------------------------
// Parsing answers

std::u16string Trimmed(std::u16string_view text);
// A finite number ("+" or "-", digits, point, exponent); nothing else.
bool ParseNumber(std::u16string_view text, double* value);
bool ParseInteger(std::u16string_view text, int64_t* value);
// "x,y[,z]" as numbers.
bool ParseCoordinates(std::u16string_view text, KvGePoint3d* point);

// A point answer in world coordinates: absolute or "@" relative UCS
// coordinates, optionally after a snap word.
enum class PointParse { kPoint, kNotAPoint, kNoSnap };
PointParse ParsePointAnswer(std::u16string_view text, KvGePoint3d* world);
// The snap modes of the snap words (0 for another word).
int32_t SnapModeOfWord(std::u16string_view word);
// The snap point of a mode nearest the pick among the entities in the pick
// box; false when there is none.
bool SnapPoint(int32_t mode, const KvGePoint3d& pickWorld, KvGePoint3d* snapped);

// A keyword list of kvedInitGet.
struct Keywords {
  std::vector<std::u16string> local, global;
  bool empty() const { return local.empty() && global.empty(); }
  // The 1-based position of an answer and the keyword it reads back as; 0
  // when it is none of the list.
  int32_t match(std::u16string_view answer, std::u16string* readBack) const;
};
Keywords ParseKeywords(std::u16string_view list);
// The keywords of the next prompt (taken: the list is then empty).
Keywords TakeKeywords();
void SetLastKeyword(const std::u16string& keyword);

// ---------------------------------------------------------------------------
// Coordinates and angles

KvGePoint3d UcsToWorld(const KvGePoint3d& point);
KvGePoint3d WorldToUcs(const KvGePoint3d& point);
KvGeVector3d UcsToWorld(const KvGeVector3d& vector);
// An angle brought into [0, 2 pi).
double NormalAngle(double angle);
// ANGBASE and ANGDIR of the working drawing (0 and counter-clockwise
// without one).
double AngleBase();
bool AngleClockwise();
// A typed angle (degrees, from ANGBASE in the ANGDIR sense) as radians
// counter-clockwise from ANGBASE.
double TypedAngle(double degrees);
// The direction of a vector in the UCS's plane (radians from its x axis).
double UcsDirection(const KvGePoint3d& fromWorld, const KvGePoint3d& toWorld);
// LASTPOINT in world coordinates.
KvGePoint3d LastPoint();
void SetLastPoint(const KvGePoint3d& world);

// ---------------------------------------------------------------------------
// Picks and selection

// The drawing units of a pixel in the working drawing's view.
double UnitsPerPixel();
// The entities of the current space drawn within PICKBOX pixels of a world
// point, the topmost first; and the topmost alone (null id when none).
std::vector<KvDbObjectId> EntitiesAtPick(const KvGePoint3d& world);
KvDbObjectId PickEntity(const KvGePoint3d& world);
// The last entity of the current space that is not erased.
KvDbObjectId LastEntity();
// The current space's entities: all, or those whose extents lie inside
// (crossing: touch) the box between two world points.
std::vector<KvDbObjectId> SpaceEntities();
std::vector<KvDbObjectId> EntitiesInBox(const KvGePoint3d& first, const KvGePoint3d& second, bool crossing);
// The host's pick-first and gripped sets.
std::vector<KvDbObjectId>& PickFirstSet();
std::vector<KvDbObjectId>& GrippedSet();
// The members of both sets, each once.
std::vector<KvDbObjectId> SelectedEntities();
// A command that read the sets ends: what it selected for itself (the path
// it drove, the object it picked) goes with it, and the sets keep only what
// was selected when it started.
void EndCommandSelection(const std::vector<KvDbObjectId>& selectedBefore);
// Entities of a set that still exist and are not erased.
std::vector<KvDbObjectId> LiveEntities(const std::vector<KvDbObjectId>& ids);

// ---------------------------------------------------------------------------
// Host variables the editor reads itself.
int32_t HostInt(const char16_t* name, int32_t fallback);
void ResetHostVariables();
// The SETVAR command.
void SetVarCommand();

// The display coordinate system of the working drawing's active viewport
// (its axes in world coordinates); false without one.
struct DisplayAxes {
  KvGeVector3d x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  KvGePoint3d origin;
};
bool DisplaySystem(DisplayAxes* axes);

// ---------------------------------------------------------------------------
// The file commands.
void OpenCommand();
void NewCommand();
void SaveAsCommand();
void QSaveCommand();
void ExportCommand();
void CloseCommand();
// The menu commands.
void CuiLoadCommand();
void CuiUnloadCommand();
void ToolbarCommand();
// Closes a drawing the host opened (the one opened last of the others
// becomes current when it was); false for one it did not open.
bool CloseOwnedDocument(KvDbDatabase* database);

// ---------------------------------------------------------------------------
// Editor reactors.
void NotifyCommand(void (KvEditorReactor::*event)(const std::u16string&), const std::u16string& name);

// Resets of the parts of the editor.
void ResetPrompts();
void ResetSelection();
void ResetCommands();
void ResetDrag();
void ResetView();
void ResetStatus();

}  // namespace kovex
