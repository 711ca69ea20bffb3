// The host's state: registry key, transcript, the script's queue of lines,
// classes.
#include <algorithm>

#include "editor.h"
#include "kovex/host.h"
#include "kovex/kved.h"
#include "kovex/kvrx.h"
#include "platform/text.h"

namespace kovex {

namespace {

// Keeps the host's state for the whole process and routes printed text and script lines through
// it. Output passes through Emit, which adds to the transcript, feeds the sink and notes whether a
// line is open; prompt, interruption and answer share the flags here so that an answer stands
// after its prompt. The script queue holds script text as UTF-8 and converts one line at a time,
// with answers and sent lines placed ahead of it.
struct HostState {
  std::u16string registryKey = DefaultObjectDBXRegistryKey();
  std::u16string transcript;
  std::function<void(const std::u16string&)> sink;
  ScriptQueue script;
  // The prompt that waits for its answer on the last line, and whether
  // anything else was printed since it.
  std::u16string prompt;
  bool promptOpen = false, promptInterrupted = false;
  bool atLineStart = true;
};

HostState& State() {
  static HostState state;
  return state;
}

}  // namespace

void SetObjectDBXRegistryKey(const std::u16string& key) { State().registryKey = key; }
// Runs while State() builds its static object, so it must not call State() itself.
std::u16string DefaultObjectDBXRegistryKey() { return kvrxProductKey() + u"\\ObjectDBX"; }

const std::u16string& Transcript() { return State().transcript; }
void ClearTranscript() { State().transcript.clear(); }

namespace {

void Emit(const std::u16string& text) {
  // Also guards text.back(), which needs at least one character.
  if (text.empty()) return;
  HostState& state = State();
  state.transcript += text;
  if (state.sink) state.sink(text);
  state.atLineStart = text.back() == u'\n';
}

}  // namespace

void PrintPrompt(const std::u16string& prompt) {
  HostState& state = State();
  // Goes straight to Emit: kvutPrintf would treat the prompt as text interrupting an earlier one.
  Emit(prompt);
  state.prompt = prompt;
  state.promptOpen = true;
  state.promptInterrupted = false;
}

void PrintAnswer(const std::u16string& answer) {
  HostState& state = State();
  if (state.promptOpen && state.promptInterrupted) {
    // Lines came between the prompt and its answer: the prompt is shown
    // again, so that the answer stands after what it answers.
    if (!state.atLineStart) Emit(u"\n");
    // Leading line breaks are dropped because the output already stands at a line start. After
    // "\nPoint: " and a printed "Loaded", the answer line reads "Point: 1,2".
    const size_t text = state.prompt.find_first_not_of(u"\r\n");
    if (text != std::u16string::npos) Emit(state.prompt.substr(text));
  }
  state.promptOpen = state.promptInterrupted = false;
  Emit(answer + u"\n");
}

// Ends a prompt that gets no answer, so later text no longer counts as an interruption.
void ClosePrompt() {
  HostState& state = State();
  state.prompt.clear();
  state.promptOpen = state.promptInterrupted = false;
}
void SetTranscriptSink(std::function<void(const std::u16string&)> sink) { State().sink = std::move(sink); }

// ---------------------------------------------------------------------------
// The script's queue

ScriptQueue& ScriptLines() { return State().script; }

// The queue must not be empty. A script line stands last in lines_, so an empty list means it has
// been used, and Next can make another.
ScriptQueue::Line ScriptQueue::take() {
  Line line = std::move(lines_.front());
  lines_.pop_front();
  if (lines_.empty()) made_ = false;
  if (line.origin == Origin::kScript) last_ = line.number;
  ++taken_;
  Next();
  return line;
}

void ScriptQueue::push_back(std::u16string text) { appendText(platform::Utf16ToUtf8(text) + "\n"); }

void ScriptQueue::appendText(std::string_view text) {
  if (text.empty()) return;
  // The text read so far goes before more is added.
  if (at_ > 0) {
    text_.erase(0, at_);
    at_ = 0;
  }
  text_ += text;
  if (text.back() != '\n') text_ += '\n';
  // Counts the lines added, including an unfinished last one: "a\nb" has one line break but counts
  // 2, matching the break appended above.
  waiting_ += static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + (text.back() != '\n');
  Next();
}

void ScriptQueue::Next() {
  // At most one script line is in lines_ at a time; the rest waits as text. A nonzero waiting_
  // also guarantees that the search below finds a line break.
  if (made_ || waiting_ == 0) return;
  const size_t end = text_.find('\n', at_);
  size_t stop = end;
  // Drops the carriage return of a CRLF ending; the first test keeps an empty line from looking at
  // the line before it.
  if (stop > at_ && text_[stop - 1] == '\r') --stop;
  lines_.push_back({platform::Utf8ToUtf16(std::string_view(text_).substr(at_, stop - at_)), ++added_, Origin::kScript, 0});
  made_ = true;
  at_ = end + 1;
  if (--waiting_ == 0) {
    text_.clear();
    text_.shrink_to_fit();
    at_ = 0;
  }
}

void ScriptQueue::clear() {
  lines_.clear();
  text_.clear();
  text_.shrink_to_fit();
  at_ = waiting_ = 0;
  made_ = false;
  // Numbering starts again at 1 for the next script; taken_ runs on.
  added_ = last_ = 0;
}

void ScriptQueue::pushSent(std::u16string text) {
  // Placed before the script's line but after answers and earlier sent lines, so sent lines keep
  // their order.
  auto at = std::find_if(lines_.begin(), lines_.end(), [](const Line& l) { return l.origin == Origin::kScript; });
  lines_.insert(at, Line{std::move(text), 0, Origin::kSent, 0});
}

void ScriptQueue::pushAnswers(const std::vector<std::u16string>& answers, int64_t batch) {
  // Pushed to the front in reverse so they come out in order: for {a, b}, b goes first and a lands
  // before it.
  for (auto it = answers.rbegin(); it != answers.rend(); ++it) lines_.push_front({*it, 0, Origin::kAnswer, batch});
}

// Removes what is left of one batch and returns how many lines that was; script and sent lines
// stay.
int32_t ScriptQueue::dropAnswers(int64_t batch) {
  const size_t before = lines_.size();
  std::erase_if(lines_, [batch](const Line& l) { return l.origin == Origin::kAnswer && l.batch == batch; });
  return static_cast<int32_t>(before - lines_.size());
}

std::u16string RegisteredClassesText() {
  std::u16string text;
  for (const KvRxClass* descriptor : kvrxClasses())
    if (descriptor->isCustom()) text += descriptor->name() + u":" + descriptor->parentName() + u"\n";
  return text;
}

std::u16string QuotedCommandLine(const std::vector<std::u16string>& arguments) {
  std::u16string line;
  for (const std::u16string& argument : arguments) {
    if (!line.empty()) line += u' ';
    line += u'"';
    // Quotes inside an argument are doubled: a"b becomes "a""b". An empty argument still appears
    // as "".
    for (char16_t c : argument) line += c == u'"' ? std::u16string(u"\"\"") : std::u16string(1, c);
    line += u'"';
  }
  return line;
}

}  // namespace kovex

using kovex::State;

std::u16string kvrxObjectDBXRegistryKey() { return State().registryKey; }

int32_t kvutPrintf(const std::u16string& text) {
  kovex::HostState& state = State();
  // Text printed while a prompt waits goes on a line of its own.
  if (state.promptOpen && !text.empty()) {
    // Breaks the line only if the prompt left it open and the text brings no line break of its
    // own.
    if (!state.atLineStart && text.front() != u'\n') kovex::Emit(u"\n");
    state.promptInterrupted = true;
  }
  kovex::Emit(text);
  return 1;
}
