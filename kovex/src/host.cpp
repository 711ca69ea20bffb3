// The host's state: registry key, transcript, script, command stack, classes.
#include <algorithm>
#include <map>
#include <vector>

#include "kovex/host.h"
#include "kovex/kved.h"
#include "kovex/kvrx.h"
#include "platform/text.h"

namespace kovex {

namespace {

struct Command {
  std::u16string group, globalName, localName;
  int32_t flags;
  KvEdCommandFn run;
};

struct HostState {
  std::u16string registryKey = DefaultObjectDBXRegistryKey();
  std::u16string transcript;
  std::function<void(const std::u16string&)> sink;
  std::deque<std::u16string> script;
  std::vector<Command> commands;
};

HostState& State() {
  static HostState state;
  return state;
}

bool SameName(const std::u16string& a, const std::u16string& b) {
  return platform::AsciiUpper(a) == platform::AsciiUpper(b);
}

}  // namespace

void SetObjectDBXRegistryKey(const std::u16string& key) { State().registryKey = key; }
std::u16string DefaultObjectDBXRegistryKey() { return kvrxProductKey() + u"\\ObjectDBX"; }

const std::u16string& Transcript() { return State().transcript; }
void ClearTranscript() { State().transcript.clear(); }
void SetTranscriptSink(std::function<void(const std::u16string&)> sink) { State().sink = std::move(sink); }
std::deque<std::u16string>& ScriptLines() { return State().script; }

bool RunCommand(const std::u16string& name) {
  // A command may change the stack while it runs: take a copy of its body.
  for (const Command& command : State().commands) {
    if (SameName(command.globalName, name) || SameName(command.localName, name)) {
      KvEdCommandFn run = command.run;
      run();
      return true;
    }
  }
  return false;
}

std::u16string RegisteredClassesText() {
  std::u16string text;
  for (const KvRxClass* descriptor : kvrxClasses())
    if (descriptor->isCustom()) text += descriptor->name() + u":" + descriptor->parentName() + u"\n";
  return text;
}

}  // namespace kovex

using kovex::State;

std::u16string kvrxObjectDBXRegistryKey() { return State().registryKey; }

int32_t kvutPrintf(const std::u16string& text) {
  State().transcript += text;
  if (State().sink) State().sink(text);
  return 1;
}

bool kvedAddCommand(const std::u16string& group, const std::u16string& globalName, const std::u16string& localName,
                    int32_t flags, KvEdCommandFn command) {
  if (globalName.empty() || !command || kvedHasCommand(globalName)) return false;
  State().commands.push_back({group, globalName, localName, flags, std::move(command)});
  return true;
}

bool kvedRemoveGroup(const std::u16string& group) {
  auto& commands = State().commands;
  const auto before = commands.size();
  commands.erase(std::remove_if(commands.begin(), commands.end(),
                                [&](const kovex::Command& c) { return kovex::SameName(c.group, group); }),
                 commands.end());
  return commands.size() != before;
}

bool kvedHasCommand(const std::u16string& name) {
  for (const auto& command : State().commands)
    if (kovex::SameName(command.globalName, name) || kovex::SameName(command.localName, name)) return true;
  return false;
}

bool kvedGetString(const std::u16string& prompt, std::u16string& answer) {
  kvutPrintf(prompt);
  auto& script = State().script;
  if (script.empty()) {
    kvutPrintf(u"\n");
    return false;
  }
  answer = script.front();
  script.pop_front();
  kvutPrintf(answer + u"\n");
  return true;
}

