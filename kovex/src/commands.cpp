// The command stack and the running of commands: names with their prefixes,
// built-in and registered commands, demand loading by command, undo groups
// per command, editor reactor events, nesting, synchronous commands with
// their first answers, queued expressions, and the script runner.
#include <algorithm>
#include <exception>
#include <memory>
#include <unordered_map>
#include <utility>

#include "editor.h"
#include "internal.h"
#include "kovex/display.h"
#include "platform/text.h"

// ---------------------------------------------------------------------------
// The system registry

KvRxClass* KvRxDictionary::desc() {
  // The first lookup's result is kept for the rest of the process, so the class must be in the
  // class dictionary before anything calls this.
  static KvRxClass* descriptor = kvrxClassDictionaryFind(u"KvRxDictionary");
  return descriptor;
}
KvRxClass* KvRxDictionary::isA() const { return desc(); }

KvRxObject* KvRxDictionary::at(const std::u16string& key) const {
  for (const auto& [name, object] : entries_)
    if (name == key) return object;
  return nullptr;
}

// Hands back the object that was stored under the key before, without deleting it, so the caller
// decides its fate. Null means the key was new, or that it held null.
KvRxObject* KvRxDictionary::atPut(const std::u16string& key, KvRxObject* object) {
  for (auto& [name, held] : entries_) {
    if (name != key) continue;
    KvRxObject* previous = held;
    held = object;
    return previous;
  }
  entries_.emplace_back(key, object);
  return nullptr;
}

KvRxObject* KvRxDictionary::remove(const std::u16string& key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first != key) continue;
    KvRxObject* object = it->second;
    // The erase invalidates the iterator, which is why the object is read out first. It is
    // returned undeleted, as in atPut.
    entries_.erase(it);
    return object;
  }
  return nullptr;
}

KvRxDictionary* kvrxSysRegistry() {
  // Made once and never destroyed: modules may look it up while the
  // process ends.
  static KvRxDictionary* registry = [] {
    auto* made = new KvRxDictionary();
    made->atPut(kKovexRegisteredCommands, new KvEdCommandStack());
    return made;
  }();
  return registry;
}

// ---------------------------------------------------------------------------
// The command stack

KvRxClass* KvEdCommandStack::desc() {
  static KvRxClass* descriptor = kvrxClassDictionaryFind(u"KvEdCommandStack");
  return descriptor;
}
KvRxClass* KvEdCommandStack::isA() const { return desc(); }

// The vector owns the commands and fixes their order; the map only borrows pointers into it.
// Whatever takes a command out of the vector must rebuild the map, as removeGroup and removeCmd
// do.
struct KvEdCommandStack::Impl {
  std::vector<std::unique_ptr<KvEdCommand>> commands;
  // Upper-case global and local names.
  std::unordered_map<std::u16string, KvEdCommand*> byName;

  // emplace leaves an existing entry alone, so a command whose local name equals its global name
  // simply gets one entry.
  void index(KvEdCommand* command) {
    byName.emplace(platform::AsciiUpper(command->globalName()), command);
    if (!command->localName().empty()) byName.emplace(platform::AsciiUpper(command->localName()), command);
  }
};

KvEdCommandStack::KvEdCommandStack() : impl_(new Impl()) {}
KvEdCommandStack::~KvEdCommandStack() { delete impl_; }

Kv::ErrorStatus KvEdCommandStack::addCommand(const std::u16string& group, const std::u16string& globalName,
                                             const std::u16string& localName, int32_t flags,
                                             KvEdCommandFn function, KvEdUIContext*, int32_t functionCode, void*,
                                             KvEdCommand** command) {
  // Cleared before any check, so a caller that ignores the status of a refused call holds null and
  // not a stale pointer.
  if (command) *command = nullptr;
  if (globalName.empty() || !function) return Kv::eInvalidInput;
  // Both names are checked, built-in names included, before anything is stored, so a refusal
  // changes nothing. The two are not compared with each other: global "Foo" with local "foo" is
  // accepted and ends up under the single key "FOO".
  for (const std::u16string* name : {&globalName, &localName}) {
    if (name->empty()) continue;
    const std::u16string upper = platform::AsciiUpper(*name);
    if (impl_->byName.count(upper) || kovex::FindBuiltIn(upper)) return Kv::eDuplicateKey;
  }
  auto made = std::make_unique<KvEdCommand>();
  made->group_ = group;
  made->global_ = globalName;
  made->local_ = localName;
  made->flags_ = flags;
  made->function_ = std::move(function);
  made->functionCode_ = functionCode;
  // The raw pointer stays good when the unique_ptr moves into the vector below and when the vector
  // grows, because the command itself does not move.
  impl_->index(made.get());
  if (command) *command = made.get();
  impl_->commands.push_back(std::move(made));
  return Kv::eOk;
}

Kv::ErrorStatus KvEdCommandStack::removeGroup(const std::u16string& group) {
  const std::u16string upper = platform::AsciiUpper(group);
  const size_t before = impl_->commands.size();
  std::erase_if(impl_->commands, [&](const std::unique_ptr<KvEdCommand>& c) {
    return platform::AsciiUpper(c->groupName()) == upper;
  });
  if (impl_->commands.size() == before) return Kv::eKeyNotFound;
  // The map still points at the commands just destroyed. It is rebuilt from the survivors, since a
  // removed command may have had two keys.
  impl_->byName.clear();
  for (const auto& c : impl_->commands) impl_->index(c.get());
  return Kv::eOk;
}

// Matches the group and the global name without regard to ASCII case. A local name does not match
// here, although lookupCmd accepts one.
Kv::ErrorStatus KvEdCommandStack::removeCmd(const std::u16string& group, const std::u16string& globalName) {
  const std::u16string upperGroup = platform::AsciiUpper(group), upperName = platform::AsciiUpper(globalName);
  const size_t before = impl_->commands.size();
  std::erase_if(impl_->commands, [&](const std::unique_ptr<KvEdCommand>& c) {
    return platform::AsciiUpper(c->groupName()) == upperGroup && platform::AsciiUpper(c->globalName()) == upperName;
  });
  if (impl_->commands.size() == before) return Kv::eKeyNotFound;
  impl_->byName.clear();
  for (const auto& c : impl_->commands) impl_->index(c.get());
  return Kv::eOk;
}

// The pointer belongs to the stack and dangles once the command is removed, so code that runs a
// command copies what it needs first (see Find).
KvEdCommand* KvEdCommandStack::lookupCmd(const std::u16string& name) const {
  const auto it = impl_->byName.find(platform::AsciiUpper(name));
  return it == impl_->byName.end() ? nullptr : it->second;
}

std::vector<const KvEdCommand*> KvEdCommandStack::commands() const {
  std::vector<const KvEdCommand*> all;
  for (const auto& c : impl_->commands) all.push_back(c.get());
  return all;
}

bool kvedAddCommand(const std::u16string& group, const std::u16string& globalName, const std::u16string& localName,
                    int32_t flags, KvEdCommandFn command) {
  return kvedRegCmds()->addCommand(group, globalName, localName, flags, std::move(command)) == Kv::eOk;
}

bool kvedRemoveGroup(const std::u16string& group) { return kvedRegCmds()->removeGroup(group) == Kv::eOk; }

// Asks only about what is registered now: prefixes are not stripped and no module is loaded to
// find out.
bool kvedHasCommand(const std::u16string& name) {
  const std::u16string upper = platform::AsciiUpper(name);
  return kvedRegCmds()->lookupCmd(upper) || kovex::FindBuiltIn(upper);
}

namespace kovex {

namespace {

struct CommandState {
  // Running commands, outermost first. An empty list means that the next command is a top-level
  // one, which decides undo grouping, selection handling and the draining of the queue.
  std::vector<CommandFrame> frames;
  std::vector<std::vector<std::u16string>> queued;  // expressions' tokens
  // Set while RunQueuedExpressions loops, because each queued command comes back to that function
  // when it ends.
  bool draining = false;
  // Numbers the calls of kvedCommandS, so that one call's leftover answers can be dropped without
  // touching those of a call around it.
  int64_t nextBatch = 1;
  // The next command to start is one of the script's lines.
  bool scriptLine = false;
};

CommandState& Commands() {
  static CommandState state;
  return state;
}

// The name without the prefixes a user may put in front.
std::u16string_view StripPrefixes(std::u16string_view name) {
  // Takes off any number of prefixes in any order, so "'_.LINE" gives "LINE". The result is a view
  // into the argument and lives no longer than it.
  while (!name.empty() && (name[0] == u'_' || name[0] == u'.' || name[0] == u'-' || name[0] == u'\''))
    name.remove_prefix(1);
  return name;
}

bool IsUndoCommand(const std::u16string& upperName) {
  return upperName == u"U" || upperName == u"UNDO" || upperName == u"REDO" || upperName == u"MREDO";
}

// A command to run: what reactors are told, its flags, its body (a copy: a
// command may remove its own group while it runs).
struct Runnable {
  std::u16string name;
  int32_t flags = 0;
  KvEdCommandFn body;
  std::u16string shown;  // as the user gave it
};

// Registered commands are looked up before built-in ones. The runnable is written only on success,
// with the global name in upper case whichever name was typed.
bool Find(std::u16string_view typed, Runnable* runnable) {
  const std::u16string upper = platform::AsciiUpper(StripPrefixes(typed));
  if (upper.empty()) return false;
  if (const KvEdCommand* command = kvedRegCmds()->lookupCmd(upper)) {
    *runnable = {platform::AsciiUpper(command->globalName()), command->commandFlags(), command->functionAddr(),
                 std::u16string(StripPrefixes(typed))};
    return true;
  }
  if (const BuiltInCommand* builtIn = FindBuiltIn(upper)) {
    *runnable = {builtIn->name, builtIn->flags, builtIn->run, std::u16string(StripPrefixes(typed))};
    return true;
  }
  return false;
}

// Finds the command, loading the module that registers it when its
// demand-load entry lists it.
bool FindOrLoad(std::u16string_view typed, Runnable* runnable) {
  // A load that reports success does not prove that the command was registered, so the second
  // lookup has the last word.
  if (Find(typed, runnable)) return true;
  const std::u16string upper = platform::AsciiUpper(StripPrefixes(typed));
  return !upper.empty() && DemandLoadCommand(upper) && Find(typed, runnable);
}

Outcome Execute(const Runnable& runnable) {
  CommandState& state = Commands();
  // Refused before any state changes: no frame, undo group or reactor event has to be taken back.
  if (state.frames.size() >= kMaxCommandNesting) {
    kvutPrintf(u"Commands are nested more than " + platform::Utf8ToUtf16(std::to_string(kMaxCommandNesting)) +
               u" deep: " + runnable.name + u" does not run.\n");
    return Outcome::kRefused;
  }
  const bool topLevel = state.frames.empty();
  KvDbDatabase* database = kvdbWorkingDatabase();
  // The body may close the database, which would leave the pointer dangling. The serial is kept to
  // look the database up again afterwards.
  const uint64_t serial = database ? database->serial() : 0;
  // Nested commands open no group of their own, so their changes fall into the top-level command's
  // group. Commands that walk the undo history must not be recorded as a step in it.
  const bool group = topLevel && database && !IsUndoCommand(runnable.name);
  if (topLevel && !(runnable.flags & kKvCmdUsePickSet)) PickFirstSet().clear();
  // What the user had selected when the command starts: the selection a
  // command that reads it makes for itself does not outlive it, as a CAD host
  // clears the pick-first set a command used.
  const std::vector<KvDbObjectId> selectedBefore = topLevel ? SelectedEntities() : std::vector<KvDbObjectId>{};
  CommandFrame started;
  started.name = runnable.name;
  started.shown = runnable.shown;
  // The flag is taken and cleared in one go, so it marks just the one command that the script line
  // named and none that follows it.
  started.fromScript = topLevel && std::exchange(state.scriptLine, false);
  started.linesTakenAtStart = ScriptLines().takenCount();
  // The frame and the undo group are in place before commandWillStart goes out. A command that a
  // reactor starts from there counts as nested and joins the group.
  state.frames.push_back(std::move(started));
  if (group) database->startUndoGroup();
  NotifyCommand(&KvEditorReactor::commandWillStart, runnable.name);
  bool failed = false;
  // No exception may pass this point: the undo group would stay open and the frame would stay on
  // the stack, making every later command look nested.
  try {
    runnable.body();
  } catch (const std::exception& error) {
    failed = true;
    FailScript(runnable.name + u" failed: " + platform::Utf8ToUtf16(error.what()));
  } catch (...) {
    failed = true;
    FailScript(runnable.name + u" failed.");
  }
  if (group) {
    if (KvDbDatabase* still = DatabaseOfSerial(serial)) still->endUndoGroup();
  }
  // The notes that prompts left in the frame are copied out before the pop. The closing events
  // below therefore go out with the command already off the stack.
  const CommandFrame frame = Commands().frames.back();
  Commands().frames.pop_back();
  // An answer that picked nothing ends a command that then gives up as a
  // failure, not as a cancel: only "^C" cancels on purpose.
  if (!failed && !frame.cancelled && !frame.unserved.empty() && !Failed()) {
    failed = true;
    FailScript(frame.shown + u" failed: " + frame.unserved + u".");
  }
  if (topLevel && frame.readSelection) EndCommandSelection(selectedBefore);
  // Exactly one closing event answers commandWillStart, and failure outranks cancelling: a command
  // that was cancelled and then threw is reported as failed.
  if (failed) {
    NotifyCommand(&KvEditorReactor::commandFailed, frame.name);
  } else if (frame.cancelled) {
    NotifyCommand(&KvEditorReactor::commandCancelled, frame.name);
  } else {
    NotifyCommand(&KvEditorReactor::commandEnded, frame.name);
  }
  if (runnable.flags & kKvCmdRedraw) kvedRedraw(nullptr, 0);
  // Queued expressions wait until the outermost command is completely over, its closing event
  // included, so each of them starts as a top-level command.
  if (topLevel) {
    FlushDisplay();
    RunQueuedExpressions();
  }
  return failed ? Outcome::kFailed : frame.cancelled ? Outcome::kCancelled : Outcome::kEnded;
}

}  // namespace

std::vector<CommandFrame>& Frames() { return Commands().frames; }

// Holds the reason on the innermost command until NoteAnswerTaken clears it. If it is still there
// when the command ends, Execute turns the ending into a failure with this text.
void NoteUnservedAnswer(const std::u16string& what) {
  if (!Commands().frames.empty()) Commands().frames.back().unserved = what;
}

void NoteAnswerTaken() {
  if (!Commands().frames.empty()) Commands().frames.back().unserved.clear();
}

void MarkCancelled() {
  if (!Commands().frames.empty()) Commands().frames.back().cancelled = true;
}

Outcome RunNamedCommand(std::u16string_view name) {
  Runnable runnable;
  if (!FindOrLoad(name, &runnable)) return Outcome::kUnknown;
  return Execute(runnable);
}

// Uses Find and not FindOrLoad, so that testing an answer never loads a module. A line with a
// blank in it is always taken as an answer.
bool IsTransparentAnswer(std::u16string_view line) {
  const bool quoted = !line.empty() && line[0] == u'\'';
  Runnable runnable;
  if (line.find(u' ') != std::u16string_view::npos || !Find(line, &runnable)) return false;
  if (!(runnable.flags & kKvCmdTransparent)) return false;
  // Without the quote only a registered command counts: a built-in name
  // (or a keyword) is an answer then.
  return quoted || kvedRegCmds()->lookupCmd(platform::AsciiUpper(StripPrefixes(line))) != nullptr;
}

// Leaves the frames, the batch counter and the registered commands as they are.
void ResetCommands() {
  Commands().queued.clear();
  Commands().draining = false;
}

// ---------------------------------------------------------------------------
// Queued expressions

void RunQueuedExpressions() {
  CommandState& state = Commands();
  // The end of each queued command calls this again with an empty stack. Without the draining test
  // the loop would recurse once per queued command instead of iterating.
  if (state.draining || !state.frames.empty()) return;
  state.draining = true;
  // A queued command may queue another; a run that keeps doing so is
  // stopped.
  for (int32_t run = 0; !state.queued.empty() && !Failed(); ++run) {
    // Runs 0 to 999 have been executed by now, so the limit drops what would have been the 1001st
    // command and all behind it.
    if (run == 1000) {
      kvutPrintf(u"1000 queued commands ran in a row: the rest are dropped.\n");
      state.queued.clear();
      break;
    }
    // Taken out of the queue before it runs, because the command may append to the same vector and
    // move its elements.
    const std::vector<std::u16string> tokens = std::move(state.queued.front());
    state.queued.erase(state.queued.begin());
    kvutPrintf(u"Command: " + tokens.front() + u"\n");
    kvedCommandS(tokens);
  }
  state.draining = false;
}

// ---------------------------------------------------------------------------
// The script runner

namespace {

// Runs one command line; `fromScript` for a line of the script itself.
bool RunLine(const std::u16string& line, bool fromScript) {
  const std::u16string text = Trimmed(line);
  const size_t blank = text.find(u' ');
  const std::u16string name = text.substr(0, blank);
  Runnable runnable;
  // False means only that the name is unknown. A command that ran and failed still gives true, and
  // its failure is seen through Failed().
  if (!FindOrLoad(name, &runnable)) return false;
  // The rest of the line is the command's first answer, from the same line.
  if (blank != std::u16string::npos) {
    // For "CIRCLE 0,0 5" the name is "CIRCLE" and the whole of "0,0 5" goes to the front as one
    // answer, under the number of the line it came from.
    ScriptLines().pushFront({Trimmed(std::u16string_view(text).substr(blank + 1)), ScriptLines().lastNumber(),
                             ScriptQueue::Origin::kScript, 0});
  }
  // Set after any demand load, whose queued commands run first.
  Commands().scriptLine = fromScript;
  Execute(runnable);
  // Execute leaves the flag set when it refuses to run or when the command is nested, so it is
  // cleared here as well.
  Commands().scriptLine = false;
  return true;
}

}  // namespace

bool RunCommand(const std::u16string& line) { return RunLine(line, false); }

// Judges a line without running or loading anything: the demand-load entries are only consulted,
// so a listed command counts even before its module is loaded.
bool IsLineBetweenCommands(std::u16string_view line) {
  const std::u16string text = Trimmed(line);
  if (text.empty() || text[0] == u';' || IsCursorMove(text)) return true;
  const std::u16string_view name = std::u16string_view(text).substr(0, text.find(u' '));
  Runnable runnable;
  if (Find(name, &runnable)) return true;
  const std::u16string upper = platform::AsciiUpper(StripPrefixes(name));
  return !upper.empty() && DemandLoadListsCommand(upper);
}

void FailScriptWith(const std::u16string& message) { FailScript(message); }

bool ScriptEndsAtDialog() {
  const std::vector<CommandFrame>& frames = Commands().frames;
  const ScriptQueue& script = ScriptLines();
  // The outermost command must come from the script, and no line may have been taken since it
  // started. Otherwise its dialog is not what the script ended on.
  if (Failed() || frames.empty() || !frames.front().fromScript || !script.empty() ||
      script.takenCount() != frames.front().linesTakenAtStart)
    return false;
  FailScript(u"script ended while " + frames.front().shown + u" waited for the answer of its dialog (line " +
             platform::Utf8ToUtf16(std::to_string(script.lastNumber())) + u")");
  return true;
}

std::u16string WhereOfLine(const ScriptQueue::Line& line) { return WhereOf(line); }

int32_t RunScript() {
  ScriptQueue& script = ScriptLines();
  while (!Failed() && !script.empty()) {
    ScriptQueue::Line line;
    if (!NextLine(nullptr, false, &line)) break;
    const std::u16string text = Trimmed(line.text);
    if (text.empty() || text[0] == u';') continue;
    kvutPrintf(u"Command: " + text + u"\n");
    if (!RunLine(text, true)) {
      FailScript(u"Unknown command \"" + text.substr(0, text.find(u' ')) + u"\" " + WhereOf(line) + u".");
    }
  }
  return Failed() ? kExitScriptFailed : 0;
}

}  // namespace kovex

// ---------------------------------------------------------------------------
// Synchronous commands and queued expressions

int32_t kvedCommandS(const std::vector<std::u16string>& tokens) {
  if (tokens.empty() || tokens.front().empty()) return kKvError;
  if (tokens.size() > kKvCommandSMaxTokens) {
    kvutPrintf(u"A command was given more than 10 tokens; it does not run.\n");
    return kKvError;
  }
  // All limits are checked before the answers are pushed, so a refused call leaves nothing in the
  // script queue. The numbers in both messages are plain text and must follow the constants.
  for (const std::u16string& token : tokens) {
    if (token.size() > kKvCommandSMaxTokenLength) {
      kvutPrintf(u"A command was given a token longer than 249 characters; it does not run.\n");
      return kKvError;
    }
  }
  const int64_t batch = kovex::Commands().nextBatch++;
  // The first token is the command and the rest are its answers: {"CIRCLE", "0,0", "5"} pushes
  // "0,0" and "5".
  kovex::ScriptLines().pushAnswers(std::vector<std::u16string>(tokens.begin() + 1, tokens.end()), batch);
  const kovex::Outcome outcome = kovex::RunNamedCommand(tokens.front());
  // The answers are dropped whatever the outcome, or a later prompt would take them. Only the
  // message is held back for an unknown command, which has its own below.
  if (const int32_t unused = kovex::ScriptLines().dropAnswers(batch); unused > 0 && outcome != kovex::Outcome::kUnknown)
    kvutPrintf(platform::Utf8ToUtf16(std::to_string(unused)) + u" answers given to " + tokens.front() +
               u" were not used.\n");
  switch (outcome) {
    case kovex::Outcome::kEnded: return kKvNormal;
    case kovex::Outcome::kCancelled: return kKvCancel;
    case kovex::Outcome::kUnknown:
      kvutPrintf(u"Unknown command \"" + tokens.front() + u"\".\n");
      return kKvError;
    default: return kKvError;
  }
}

void kvedCommandFailed(const std::u16string& why) {
  // The first failure stands: a later one would hide the cause.
  if (kovex::Failed()) return;
  const auto& frames = kovex::Frames();
  std::u16string text = frames.empty() ? std::u16string(u"The command") : frames.back().shown;
  text += u" failed";
  if (const int32_t line = kovex::ScriptLines().lastNumber(); line > 0)
    text += u" (line " + platform::Utf8ToUtf16(std::to_string(line)) + u")";
  kovex::FailScript(text + u": " + why);
}

// Only parses and stores; whether the command exists shows when it runs. (command "LINE" "0,0"
// "1,1") becomes the three tokens LINE, 0,0 and 1,1.
int32_t kvedQueueExpr(const std::u16string& expression) {
  // (command "NAME" "answer" ...), quoted tokens without escapes.
  std::u16string_view rest = expression;
  auto skipBlanks = [&] {
    while (!rest.empty() && (rest[0] == u' ' || rest[0] == u'\t' || rest[0] == u'\n' || rest[0] == u'\r'))
      rest.remove_prefix(1);
  };
  auto refuse = [&] {
    kvutPrintf(u"The host queues only (command \"NAME\" ...) expressions.\n");
    return kKvError;
  };
  if (expression.size() > kovex::kMaxScriptLine) return refuse();
  skipBlanks();
  if (rest.empty() || rest[0] != u'(') return refuse();
  rest.remove_prefix(1);
  skipBlanks();
  if (platform::AsciiLower(rest.substr(0, 7)) != u"command") return refuse();
  rest.remove_prefix(7);
  std::vector<std::u16string> tokens;
  for (;;) {
    const size_t before = rest.size();
    skipBlanks();
    if (rest.empty()) return refuse();
    if (rest[0] == u')') break;
    // Blanks are required between tokens but not before the first: (command"LINE") passes, while
    // "LINE""0,0" is refused because skipBlanks moved nothing.
    if (rest[0] != u'"' || (before == rest.size() && !tokens.empty())) return refuse();
    const size_t close = rest.find(u'"', 1);
    if (close == std::u16string_view::npos) return refuse();
    // An empty pair of quotes gives an empty token, which is a valid answer. As the command name
    // it is refused later by kvedCommandS.
    tokens.emplace_back(rest.substr(1, close - 1));
    rest.remove_prefix(close + 1);
  }
  rest.remove_prefix(1);
  skipBlanks();
  if (!rest.empty() || tokens.empty() || tokens.size() > kKvCommandSMaxTokens) return refuse();
  kovex::Commands().queued.push_back(std::move(tokens));
  return kKvNormal;
}

void kovex::ResetEditor() {
  ScriptLines().clear();
  ClosePrompt();
  ResetPrompts();
  ResetCommands();
  ResetSelection();
  ResetDrag();
  ResetView();
  ResetStatus();
  ResetHostVariables();
}
