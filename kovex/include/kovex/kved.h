#pragma once
// Editor part of the Kovex SDK: the command line, the command stack, prompts
// and their answers, selection sets, jigs, temporary vectors, host
// variables, the user coordinate system, editor reactors and the document
// manager.
//
// The host is headless: every prompt takes its answer from the running
// script, one line per answer (see the console's documentation for the
// forms of answers).
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "kovex/kovex.h"
#include "kovex/kvdb.h"
#include "kovex/kvrx.h"

// Prints text on the host's command line (no line feed is added).
KOVEX_API int32_t kvutPrintf(const std::u16string& text);

// ---------------------------------------------------------------------------
// Results of prompts and editor calls.
enum KvEdResult : int32_t {
  kKvNormal = 5100,    // an answer of the asked kind
  kKvNone = 5000,      // Enter: no answer
  kKvError = -5001,    // an answer that cannot be used, or a refused call
  kKvCancel = -5002,   // the user (or the end of the script) cancelled
  kKvKeyword = -5005,  // a keyword of the list (read it with kvedGetInput)
};

// ---------------------------------------------------------------------------
// Command stack. A command belongs to a group and has a global and a local
// name; the host runs it by either name, in any letter case, with "_", "."
// or "-" in front. Each command that the user starts runs in an undo group
// of the working drawing; commands started inside it join that group.
enum KvEdCommandFlags : int32_t {
  kKvCmdModal = 0,
  kKvCmdTransparent = 1,  // may run at a prompt of another command
  kKvCmdUsePickSet = 2,   // keeps the pick-first set (else it is cleared at the start)
  kKvCmdRedraw = 4,       // the display is redrawn when it ends
};

using KvEdCommandFn = std::function<void()>;
class KvEdUIContext;

// A registered command.
class KOVEX_API KvEdCommand {
 public:
  const std::u16string& groupName() const { return group_; }
  const std::u16string& globalName() const { return global_; }
  const std::u16string& localName() const { return local_; }
  int32_t commandFlags() const { return flags_; }
  const KvEdCommandFn& functionAddr() const { return function_; }
  int32_t functionCode() const { return functionCode_; }

 private:
  friend class KvEdCommandStack;
  std::u16string group_, global_, local_;
  int32_t flags_ = 0;
  KvEdCommandFn function_;
  int32_t functionCode_ = -1;
};

// The host's command stack, found in the system registry under
// "KOVEX_REGISTERED_COMMANDS" (kvedRegCmds()).
class KOVEX_API KvEdCommandStack : public KvRxObject {
 public:
  KVRX_DECLARE_MEMBERS(KvEdCommandStack)
  KvEdCommandStack();
  ~KvEdCommandStack() override;
  KvEdCommandStack(const KvEdCommandStack&) = delete;
  KvEdCommandStack& operator=(const KvEdCommandStack&) = delete;

  // Adds a command. eDuplicateKey when either name is known already (as a
  // global or local name of any command, or as a built-in command);
  // eInvalidInput for an empty global name or no function. The user-interface
  // context and the resource are not used by this host.
  Kv::ErrorStatus addCommand(const std::u16string& group, const std::u16string& globalName,
                             const std::u16string& localName, int32_t flags, KvEdCommandFn function,
                             KvEdUIContext* uiContext = nullptr, int32_t functionCode = -1,
                             void* resource = nullptr, KvEdCommand** command = nullptr);
  // Removes every command of the group (any letter case); eKeyNotFound when
  // it has none. A running command of the group still finishes.
  Kv::ErrorStatus removeGroup(const std::u16string& group);
  Kv::ErrorStatus removeCmd(const std::u16string& group, const std::u16string& globalName);
  // The command of a global or local name (any letter case), or null.
  KvEdCommand* lookupCmd(const std::u16string& name) const;
  // The groups' commands in the order added.
  std::vector<const KvEdCommand*> commands() const;

 private:
  struct Impl;
  Impl* impl_;
};

// The system registry's name of the command stack.
inline constexpr char16_t kKovexRegisteredCommands[] = u"KOVEX_REGISTERED_COMMANDS";
inline KvEdCommandStack* kvedRegCmds() { return KvEdCommandStack::cast(kvrxSysRegistry()->at(kKovexRegisteredCommands)); }

// Short forms over the stack: add (false when refused), remove a group,
// whether a name (registered or built-in) is known.
KOVEX_API bool kvedAddCommand(const std::u16string& group, const std::u16string& globalName,
                              const std::u16string& localName, int32_t flags, KvEdCommandFn command);
KOVEX_API bool kvedRemoveGroup(const std::u16string& group);
KOVEX_API bool kvedHasCommand(const std::u16string& name);

// Runs a command now with its first answers: `tokens` are the command's name
// and then up to 9 answers, each at most 249 characters. Inside a running
// command the command is nested in it (at most 16 deep). kKvNormal when it
// ran, kKvCancel when it was cancelled, kKvError for an unknown name, too
// many or too long tokens, too deep a nesting or a command that failed.
// Answers the command did not take are dropped (and said so).
KOVEX_API int32_t kvedCommandS(const std::vector<std::u16string>& tokens);
inline constexpr int32_t kKvCommandSMaxTokens = 10;
inline constexpr size_t kKvCommandSMaxTokenLength = 249;

// Tells the host that the running command failed (`why`: one line, what
// went wrong). The host prints "<command> failed (line N): <why>", N the
// script line taken last; a script run stops there (every later prompt
// answers cancel) and ends with the script's failure. Once the script has
// failed nothing more is printed.
KOVEX_API void kvedCommandFailed(const std::u16string& why);

// Queues an expression for when the running command (or module load) ends:
// `(command "NAME" "answer" ...)`. kKvError for any other form.
KOVEX_API int32_t kvedQueueExpr(const std::u16string& expression);

// ---------------------------------------------------------------------------
// Prompts. Points are in the current user coordinate system (UCS); a base
// point is given in it too.

// The keywords of the next prompt: blank-separated, local ones first, then
// after "_" the global ones (the same count, in the same order). An entry
// may hold "&" ("U&Undo"): either side of it answers it. `flags` are kept
// for the next prompt and not used by this host.
KOVEX_API int32_t kvedInitGet(int32_t flags, const std::u16string& keywords);
// The keyword of the last kKvKeyword answer: the global entry when the list
// has one, else the entry (the part after "&").
KOVEX_API int32_t kvedGetInput(std::u16string& keyword);

// A point: "x,y[,z]", "@dx,dy[,dz]" from the last point, optionally after a
// snap word (END, MID, CEN, INS, PER, NEA).
KOVEX_API int32_t kvedGetPoint(const KvGePoint3d* basePoint, const std::u16string& prompt, KvGePoint3d& point);
// A distance: a number, or a point measured from the base point (without
// one, from a first point asked before).
KOVEX_API int32_t kvedGetDist(const KvGePoint3d* basePoint, const std::u16string& prompt, double& distance);
// An angle (radians) from ANGBASE, counter-clockwise, in [0, 2 pi): typed
// degrees count from ANGBASE in the ANGDIR sense; a point is seen from the
// base point.
KOVEX_API int32_t kvedGetAngle(const KvGePoint3d* basePoint, const std::u16string& prompt, double& angle);
// The same, but reported from the UCS's x axis.
KOVEX_API int32_t kvedGetOrient(const KvGePoint3d* basePoint, const std::u16string& prompt, double& angle);
// A keyword of the kvedInitGet list (the result is kKvNormal then).
KOVEX_API int32_t kvedGetKword(const std::u16string& prompt, std::u16string& keyword);
// A text: the whole answer line, blanks kept, at most 1,024 characters
// (kKvError for a longer one). `allowBlanks` is kept for callers of other
// hosts: a script line is one answer either way.
KOVEX_API int32_t kvedGetString(int32_t allowBlanks, const std::u16string& prompt, std::u16string& text);
inline constexpr size_t kKvMaxStringAnswer = 1024;
// The older short form: false unless the answer is a text.
KOVEX_API bool kvedGetString(const std::u16string& prompt, std::u16string& answer);
// An entity: a point picks the topmost entity of the current space whose
// drawing passes within PICKBOX pixels, "L" the last one (kKvError when
// nothing is there). `pickPoint` is in the UCS.
KOVEX_API int32_t kvedEntSel(const std::u16string& prompt, kv_name entity, KvGePoint3d& pickPoint);

// ---------------------------------------------------------------------------
// Selection sets: named by a kv_name of their own; the caller frees the sets
// it gets.

// Asks for objects until an empty answer: points, "L", "ALL", "W p1 p2"
// (entirely inside), "C p1 p2" (inside or crossing). kKvError when nothing
// was selected.
KOVEX_API int32_t kvedSSGet(const std::u16string& prompt, kv_name selectionSet);
// A new set of every entity under a picked point (UCS), without asking:
// those of the current space drawn within PICKBOX pixels of it, the topmost
// first, so that the first is the one kvedEntSel takes there. kKvError when
// nothing is there.
KOVEX_API int32_t kvedSSGetAtPoint(const KvGePoint3d& point, kv_name selectionSet);
// New sets holding the gripped set and the pick-first set (a set of zeros
// when the host holds none of that kind).
KOVEX_API int32_t kvedSSGetFirst(kv_name gripped, kv_name pickFirst);
// Makes copies of the sets the gripped and the pick-first sets (null: none).
KOVEX_API int32_t kvedSSSetFirst(const kv_name gripped, const kv_name pickFirst);
KOVEX_API int32_t kvedSSFree(const kv_name selectionSet);
KOVEX_API int32_t kvedSSLength(const kv_name selectionSet, int32_t& length);
// The entity at 0-based `index`.
KOVEX_API int32_t kvedSSName(const kv_name selectionSet, int32_t index, kv_name entity);
// Adds an entity to a set (null set: a new one in `result`; null entity: an
// empty new set).
KOVEX_API int32_t kvedSSAdd(const kv_name entity, const kv_name selectionSet, kv_name result);

// ---------------------------------------------------------------------------
// Jigs: an entity dragged with the cursor. `drag` shows the prompt and then
// reads answers: each cursor move (":move x,y") asks the sampler; a sample
// that changed is applied by `update`, and the entity is then drawn for the
// screen. A point (or a typed angle) ends the drag as a click.
class KOVEX_API KvEdJig {
 public:
  enum DragStatus : int32_t {
    kNormal = 0,     // a point (or an angle) was accepted
    kNull = -1,      // Enter
    kOther = -3,     // an answer that is neither a point nor a keyword
    kCancel = -4,
    kNoChange = -6,  // (from a sampler) the sample is the one before
    kKW1 = 1,        // the n-th keyword of the list is n
  };
  enum CursorType : int32_t { kNoSpecialCursor = -1, kCrosshair = 0, kRectCursor = 1, kRubberBand = 2 };

  KvEdJig();
  // The first virtual operations, in this order: destructor, sampler,
  // update, entity.
  virtual ~KvEdJig();
  virtual DragStatus sampler() = 0;
  virtual bool update() = 0;
  virtual KvDbEntity* entity() const = 0;

  DragStatus drag();
  // The cursor in world coordinates (the base point draws the rubber band).
  DragStatus acquirePoint(KvGePoint3d& point);
  DragStatus acquirePoint(KvGePoint3d& point, const KvGePoint3d& basePoint);
  // The angle from ANGBASE, counter-clockwise, in [0, 2 pi): a typed angle
  // (degrees, ANGBASE and ANGDIR), or the cursor seen from the base point
  // (from the last point without one).
  DragStatus acquireAngle(double& angle);
  DragStatus acquireAngle(double& angle, const KvGePoint3d& basePoint);
  // Appends the entity to the working drawing's current space and closes it.
  KvDbObjectId append();

  const std::u16string& dispPrompt() const { return prompt_; }
  void setDispPrompt(const std::u16string& prompt) { prompt_ = prompt; }
  const std::u16string& keywordList() const { return keywords_; }
  void setKeywordList(const std::u16string& keywords) { keywords_ = keywords; }
  int32_t userInputControls() const { return controls_; }
  void setUserInputControls(int32_t controls) { controls_ = controls; }
  int32_t specialCursorType() const { return cursor_; }
  void setSpecialCursorType(int32_t cursor) { cursor_ = cursor; }

 private:
  std::u16string prompt_, keywords_;
  int32_t controls_ = 0, cursor_ = kNoSpecialCursor;
};

// ---------------------------------------------------------------------------
// The display.

// Brings the display up to date: the entities marked modified are redrawn.
KOVEX_API void kvedUpdateDisplay();
// A temporary vector between two UCS points, until the next full redraw:
// colour -1 complements what is below (the same vector drawn again takes it
// away); `highlight` draws it highlighted.
KOVEX_API int32_t kvedGrDraw(const KvGePoint3d& from, const KvGePoint3d& to, int32_t color, int32_t highlight);
// Without an entity: a full redraw (temporary vectors go). With one: mode 1
// redraws it, 3 highlights and 4 unhighlights it.
KOVEX_API int32_t kvedRedraw(const kv_name entity, int32_t mode);

// ---------------------------------------------------------------------------
// Host variables: typed values found by name (any letter case).
using KvEdValue = std::variant<int16_t, int32_t, double, KvGePoint2d, KvGePoint3d, std::u16string>;
// kKvError for an unknown name (or one of a drawing while none is open).
KOVEX_API int32_t kvedGetVar(const std::u16string& name, KvEdValue& value);
// kKvError for an unknown or read-only name, or a value of another type.
KOVEX_API int32_t kvedSetVar(const std::u16string& name, const KvEdValue& value);

// ---------------------------------------------------------------------------
// Coordinate systems. The user coordinate system is a transform from UCS to
// world: its columns are the unit x, y and z axes and the origin.
KOVEX_API void kvedGetCurrentUCS(KvGeMatrix3d& ucsToWorld);
// eInvalidInput unless the axes are of unit length and at right angles.
KOVEX_API Kv::ErrorStatus kvedSetCurrentUCS(const KvGeMatrix3d& ucsToWorld);
// Points (or with `vector`, directions) between the UCS and the world; the
// entity system of a normal (the arbitrary-axis rule). False for a zero
// normal.
KOVEX_API bool kvdbUcs2Wcs(const KvGePoint3d& from, KvGePoint3d& to, bool vector);
KOVEX_API bool kvdbWcs2Ucs(const KvGePoint3d& from, KvGePoint3d& to, bool vector);
KOVEX_API bool kvdbWcs2Ecs(const KvGePoint3d& from, KvGePoint3d& to, const KvGeVector3d& normal, bool vector);
KOVEX_API bool kvdbEcs2Wcs(const KvGePoint3d& from, KvGePoint3d& to, const KvGeVector3d& normal, bool vector);

// ---------------------------------------------------------------------------
// Views. Display coordinates are those of the working drawing's active
// viewport: their origin is the target, their z axis the view direction,
// their x and y axes those of the direction's entity system turned by the
// view twist.
enum KvEdCoordinateSystem : int32_t { kKvWorld = 0, kKvUser = 1, kKvDisplay = 2 };
// Takes a point (or with `displacement` a vector) from one system to
// another. kKvError for an unknown system, or display coordinates without
// a working drawing.
KOVEX_API int32_t kvedTrans(const KvGePoint3d& point, int32_t from, int32_t to, bool displacement,
                            KvGePoint3d& result);
// Makes a named view the working drawing's current view: the active
// viewport takes its centre, size, target, direction, twist, lens, clipping,
// mode and visual style. eNotInDatabase without a working drawing.
KOVEX_API Kv::ErrorStatus kvedSetCurrentView(const KvDbViewTableRecord* view);
// Copies the viewports on the screen into their table records. The host's
// viewports are their records: nothing is left to copy.
KOVEX_API Kv::ErrorStatus kvedVports2VportTableRecords();

// ---------------------------------------------------------------------------
// Menus: customisation files loaded as menu groups (CUILOAD, CUIUNLOAD),
// their pull-down menus placed in the menu bar and toolbars shown or hidden.

// Whether a menu group of the name (any letter case) is loaded.
KOVEX_API bool kvedIsMenuGroupLoaded(const std::u16string& group);
// A menu command: "P<n>=+<group>.<alias>" puts the group's pop menu of the
// alias in pull-down slot n (1-25), "P<n>=-" empties the slot. kKvNormal, or
// kKvError for another form, an unknown group or menu.
KOVEX_API int32_t kvedMenuCmd(const std::u16string& command);

// ---------------------------------------------------------------------------
// Editor reactors: told of commands, drawings opened, saved and destroyed,
// and the host quitting. Each event walks a copy of the reactor list.
class KOVEX_API KvEditorReactor {
 public:
  // In this order: destructor, dwgFileOpened, databaseToBeDestroyed,
  // saveComplete, commandWillStart, commandEnded, commandCancelled,
  // commandFailed, beginDwgOpen, endDwgOpen, beginQuit, quitWillStart.
  virtual ~KvEditorReactor();
  virtual void dwgFileOpened(KvDbDatabase* database, const std::u16string& fileName);
  virtual void databaseToBeDestroyed(KvDbDatabase* database);
  virtual void saveComplete(KvDbDatabase* database, const std::u16string& savedName);
  // Commands by their global names in capitals.
  virtual void commandWillStart(const std::u16string& command);
  virtual void commandEnded(const std::u16string& command);
  virtual void commandCancelled(const std::u16string& command);
  virtual void commandFailed(const std::u16string& command);
  virtual void beginDwgOpen(const std::u16string& fileName);
  virtual void endDwgOpen(const std::u16string& fileName, KvDbDatabase* database);
  virtual void beginQuit();
  virtual void quitWillStart();
};

class KOVEX_API KvEditor {
 public:
  void addReactor(KvEditorReactor* reactor);
  void removeReactor(KvEditorReactor* reactor);
};
KOVEX_API KvEditor* kvedEditor();

// ---------------------------------------------------------------------------
// Documents: one per open drawing. The current document's database is the
// working database.
class KOVEX_API KvApDocument {
 public:
  enum LockMode : int32_t { kNone = 0, kAutoWrite = 1, kNotLocked = 2, kWrite = 4, kRead = 32 };
  // Null once the drawing is gone.
  KvDbDatabase* database() const;
  // The drawing's file (empty for a new drawing).
  std::u16string fileName() const;
  // The lock in force (the last one taken), kNotLocked without one.
  LockMode lockMode() const;
  KvTransactionManager* transactionManager() const { return kvTransactionManager(); }

 private:
  friend struct KvApDocumentAccess;
  KvApDocument() = default;
  uint64_t serial_ = 0;
  std::vector<LockMode> locks_;
};

class KOVEX_API KvApDocManager {
 public:
  KvApDocument* curDocument() const;
  KvApDocument* mdiActiveDocument() const;
  // The document of a database, or null.
  KvApDocument* document(const KvDbDatabase* database) const;
  int32_t documentCount() const;
  // Makes the document current (and with `activate` the active one), with
  // a lock of `lockMode` unless it is kNone.
  Kv::ErrorStatus setCurDocument(KvApDocument* document, KvApDocument::LockMode lockMode = KvApDocument::kNone,
                                 bool activate = false);
  // Locks for writing (kWrite) or reading (kRead); eInvalidInput for another
  // mode or no document.
  Kv::ErrorStatus lockDocument(KvApDocument* document, KvApDocument::LockMode mode = KvApDocument::kWrite,
                               const char16_t* globalCommandName = nullptr,
                               const char16_t* localCommandName = nullptr, bool prompt = true);
  // Ends the last lock; eNotApplicable when the document holds none.
  Kv::ErrorStatus unlockDocument(KvApDocument* document);
  // Text typed into the document's command line: it runs (line by line)
  // before the script's next line. eInvalidInput for no document or a line
  // longer than 4,096 characters.
  Kv::ErrorStatus sendStringToExecute(KvApDocument* document, const std::u16string& text, bool activate = true,
                                      bool wrapUpInactiveDoc = false, bool echoString = true);
};
KOVEX_API KvApDocManager* kvDocManagerPtr();

// ---------------------------------------------------------------------------
// The status bar, help and the host's windows.

// The progress meter of the status bar: started with a label and a range,
// moved to positions within it, and gone when the status bar is restored.
// 0, or -1 for an empty range (low not below high) or a meter not started.
KOVEX_API int32_t kvedSetStatusBarProgressMeter(const std::u16string& label, int32_t low, int32_t high);
// A position outside the range is taken to its nearer end.
KOVEX_API int32_t kvedSetStatusBarProgressMeterPos(int32_t position);
KOVEX_API int32_t kvedRestoreStatusBar();
// The text of a numbered area of the status bar; an empty text clears it.
// At most 1,024 characters are kept.
KOVEX_API int32_t kvedSetStatusBarText(int32_t area, const std::u16string& text);
inline constexpr size_t kKvMaxStatusText = 1024;

// Help: the host shows the topic of the help file with the help command.
// 1, or 0 for an empty file name; the request is recorded, nothing starts.
KOVEX_API int32_t kvedHtmlHelp(const std::u16string& file, const std::u16string& topic, int32_t command);

// The host's colours: model-space background first, then the crosshair,
// paper background and command-line background (each 0xRRGGBB).
struct KvColorSettings {
  uint32_t modelBackground = 0, crosshair = 0, paperBackground = 0, commandLineBackground = 0;
};
KOVEX_API bool kvedGetCurrentColors(KvColorSettings& colors);

// The host's main window and the current document's window: opaque
// handles, null while no document is open.
KOVEX_API void* kvedGetMainWindow();
KOVEX_API void* kvedGetDocWindow();
