// Prompts and their answers: the script's lines as answers (with the
// script's failure when it ends or an answer is of the wrong kind), the
// parsing of numbers, points and snaps, keyword lists, and the SDK's
// prompt calls.
#include <charconv>
#include <cstdio>
#include <cmath>
#include <numbers>
#include <utility>

#include "editor.h"
#include "internal.h"
#include "platform/text.h"

namespace kovex {

namespace {

// Lines sent to the command line in a row without a script line between
// before the run is stopped.
constexpr int32_t kMaxSentInARow = 1000;

struct PromptState {
  bool failed = false;
  std::u16string failure;  // the first failure's message
  int32_t sentInARow = 0;
  Keywords pending;
  std::u16string lastKeyword;
};

PromptState& Prompts() {
  static PromptState state;
  return state;
}

std::u16string Number(int64_t value) { return platform::Utf8ToUtf16(std::to_string(value)); }

// The entry a keyword reads back as: the part after "&".
std::u16string EntryText(const std::u16string& entry) {
  const size_t amp = entry.find(u'&');
  return amp == std::u16string::npos ? entry : entry.substr(amp + 1);
}

bool EntryMatches(const std::u16string& entry, const std::u16string& upperAnswer) {
  const std::u16string upper = platform::AsciiUpper(entry);
  if (upper == upperAnswer) return true;
  const size_t amp = upper.find(u'&');
  return amp != std::u16string::npos && (upper.substr(0, amp) == upperAnswer || upper.substr(amp + 1) == upperAnswer);
}

}  // namespace

// ---------------------------------------------------------------------------
// Failure and lines

bool IsCursorMove(std::u16string_view text) { return text.substr(0, 5) == u":move"; }

void FailScript(const std::u16string& message) {
  if (!message.empty()) kvutPrintf(message + u"\n");
  PromptState& state = Prompts();
  if (state.failure.empty()) {
    // A message that opens with a line break (to end a prompt's line) names
    // the failure from its text on.
    const size_t text = message.find_first_not_of(u"\n");
    if (text != std::u16string::npos) state.failure = message.substr(text);
  }
  state.failed = true;
}

bool Failed() { return Prompts().failed; }
bool ScriptFailed() { return Failed(); }
std::u16string ScriptFailure() { return Prompts().failure; }

std::u16string WhereOf(const ScriptQueue::Line& line) {
  switch (line.origin) {
    case ScriptQueue::Origin::kScript: return u"(line " + Number(line.number) + u")";
    case ScriptQueue::Origin::kSent: return u"(sent to the command line)";
    default: return u"(given with the command)";
  }
}

bool NextLine(const char16_t* what, bool forDrag, ScriptQueue::Line* line) {
  PromptState& state = Prompts();
  ScriptQueue& script = ScriptLines();
  for (;;) {
    if (state.failed) return false;
    if (script.empty()) {
      // The end of the script is no failure between commands.
      if (!what) return false;
      const std::u16string who = Frames().empty() ? std::u16string(u"the host") : Frames().back().name;
      FailScript(u"\nscript ended while " + who + u" waited for " + what + u" (line " +
                 Number(script.lastNumber()) + u")");
      return false;
    }
    if (script.frontLine().origin == ScriptQueue::Origin::kSent) {
      if (++state.sentInARow >= kMaxSentInARow) {
        script.take();
        FailScript(u"\n" + Number(kMaxSentInARow) +
                   u" lines were sent to the command line without a script line between: the run stops.");
        return false;
      }
    } else if (script.frontLine().origin == ScriptQueue::Origin::kScript) {
      state.sentInARow = 0;
    }
    *line = script.take();
    if (!forDrag && IsCursorMove(line->text)) continue;
    return true;
  }
}

bool ReadAnswer(const std::u16string& prompt, const char16_t* what, bool transparentNeedsQuote,
                const Keywords* keywords, ScriptQueue::Line* line) {
  PrintPrompt(prompt);
  for (;;) {
    if (!NextLine(what, false, line)) return false;
    PrintAnswer(line->text);
    NoteAnswerTaken();
    const std::u16string text = Trimmed(line->text);
    const bool quoted = !text.empty() && text[0] == u'\'';
    std::u16string ignored;
    const bool keyword = keywords && !quoted && keywords->match(text, &ignored) > 0;
    if (!keyword && (quoted || !transparentNeedsQuote) && IsTransparentAnswer(text)) {
      RunNamedCommand(text);
      if (Failed()) return false;
      PrintPrompt(prompt);
      continue;
    }
    return true;
  }
}

int32_t CancelAnswer() {
  MarkCancelled();
  return kKvCancel;
}

int32_t WrongAnswer(const ScriptQueue::Line& line, const char16_t* what) {
  FailScript(u"\"" + line.text + u"\" is not " + what + u" " + WhereOf(line) + u".");
  return CancelAnswer();
}

void ResetPrompts() {
  Prompts() = PromptState{};
}

// ---------------------------------------------------------------------------
// Parsing

std::u16string Trimmed(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  return std::u16string(text);
}

namespace {

// The text as ASCII; false when it holds anything else.
bool Ascii(std::u16string_view text, std::string* out) {
  out->clear();
  for (char16_t c : text) {
    if (c == 0 || c > 0x7E) return false;
    out->push_back(static_cast<char>(c));
  }
  return true;
}

}  // namespace

bool ParseNumber(std::u16string_view text, double* value) {
  std::string ascii;
  const std::u16string trimmed = Trimmed(text);
  if (!Ascii(trimmed, &ascii) || ascii.empty()) return false;
  const char* begin = ascii.data();
  if (*begin == '+') {
    ++begin;
    if (*begin == '+' || *begin == '-') return false;
  }
  double parsed = 0;
  const auto [end, error] = std::from_chars(begin, ascii.data() + ascii.size(), parsed);
  if (error != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

bool ParseInteger(std::u16string_view text, int64_t* value) {
  std::string ascii;
  const std::u16string trimmed = Trimmed(text);
  if (!Ascii(trimmed, &ascii) || ascii.empty()) return false;
  const char* begin = ascii.data() + (ascii[0] == '+' ? 1 : 0);
  int64_t parsed = 0;
  const auto [end, error] = std::from_chars(begin, ascii.data() + ascii.size(), parsed);
  if (error != std::errc() || end != ascii.data() + ascii.size() || begin == end) return false;
  *value = parsed;
  return true;
}

bool ParseCoordinates(std::u16string_view text, KvGePoint3d* point) {
  double values[3] = {0, 0, 0};
  int32_t count = 0;
  for (;;) {
    const size_t comma = text.find(u',');
    if (count == 3 || !ParseNumber(text.substr(0, comma), &values[count])) return false;
    ++count;
    if (comma == std::u16string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (count < 2) return false;
  *point = {values[0], values[1], values[2]};
  return true;
}

int32_t SnapModeOfWord(std::u16string_view word) {
  static const struct {
    const char16_t* word;
    int32_t mode;
  } kSnaps[] = {{u"END", kOsModeEnd},  {u"MID", kOsModeMid},   {u"CEN", kOsModeCen},
                {u"INS", kOsModeIns},  {u"PER", kOsModePerp},  {u"NEA", kOsModeNear}};
  const std::u16string upper = platform::AsciiUpper(word);
  for (const auto& snap : kSnaps)
    if (upper == snap.word) return snap.mode;
  return 0;
}

PointParse ParsePointAnswer(std::u16string_view text, KvGePoint3d* world) {
  std::u16string rest = Trimmed(text);
  int32_t snap = 0;
  if (const size_t blank = rest.find(u' '); blank != std::u16string::npos) {
    snap = SnapModeOfWord(std::u16string_view(rest).substr(0, blank));
    if (!snap) return PointParse::kNotAPoint;
    rest = Trimmed(std::u16string_view(rest).substr(blank + 1));
  }
  KvGePoint3d at;
  if (!rest.empty() && rest[0] == u'@') {
    KvGePoint3d offset;
    if (rest.size() > 1 && !ParseCoordinates(std::u16string_view(rest).substr(1), &offset))
      return PointParse::kNotAPoint;
    at = LastPoint() + UcsToWorld(KvGeVector3d{offset.x, offset.y, offset.z});
  } else {
    if (!ParseCoordinates(rest, &at)) return PointParse::kNotAPoint;
    at = UcsToWorld(at);
  }
  KvGePoint3d snapped = at;
  if (snap && !SnapPoint(snap, at, &snapped)) return PointParse::kNoSnap;
  *world = snapped;
  return PointParse::kPoint;
}

// ---------------------------------------------------------------------------
// Keywords

int32_t Keywords::match(std::u16string_view answer, std::u16string* readBack) const {
  std::u16string upper = platform::AsciiUpper(Trimmed(answer));
  if (upper.empty()) return 0;
  if (upper[0] == u'_') {
    upper.erase(0, 1);
    for (size_t i = 0; i < global.size(); ++i) {
      if (!EntryMatches(global[i], upper)) continue;
      *readBack = EntryText(global[i]);
      return static_cast<int32_t>(i) + 1;
    }
    return 0;
  }
  for (size_t i = 0; i < local.size(); ++i) {
    if (!EntryMatches(local[i], upper)) continue;
    *readBack = EntryText(i < global.size() ? global[i] : local[i]);
    return static_cast<int32_t>(i) + 1;
  }
  return 0;
}

Keywords ParseKeywords(std::u16string_view list) {
  Keywords keywords;
  bool global = false;
  while (!list.empty()) {
    const size_t blank = list.find(u' ');
    std::u16string_view word = list.substr(0, blank);
    list = blank == std::u16string_view::npos ? std::u16string_view() : list.substr(blank + 1);
    if (!word.empty() && word[0] == u'_') {
      global = true;
      word.remove_prefix(1);
    }
    if (!word.empty()) (global ? keywords.global : keywords.local).emplace_back(word);
  }
  return keywords;
}

Keywords TakeKeywords() { return std::exchange(Prompts().pending, Keywords{}); }
void SetLastKeyword(const std::u16string& keyword) { Prompts().lastKeyword = keyword; }

// ---------------------------------------------------------------------------
// The script file

namespace {

// Standard input, whole, up to `limit` bytes: false with the reason when it
// holds more or cannot be read.
bool ReadStandardInput(size_t limit, std::vector<uint8_t>& bytes, std::u16string& why) {
  bytes.clear();
  uint8_t chunk[1 << 16];
  for (;;) {
    const size_t read = std::fread(chunk, 1, sizeof chunk, stdin);
    if (bytes.size() + read > limit) {
      why = u"is larger than the host reads";
      return false;
    }
    bytes.insert(bytes.end(), chunk, chunk + read);
    if (read < sizeof chunk) break;
  }
  if (std::ferror(stdin)) {
    why = u"cannot be read";
    return false;
  }
  return true;
}

}  // namespace

bool LoadScript(const std::u16string& path, std::u16string* error) {
  std::vector<uint8_t> bytes;
  std::u16string why;
  // "-" is standard input, read whole before the first command runs.
  const bool standardInput = path == u"-";
  const std::u16string name = standardInput ? std::u16string(u"standard input") : path;
  if (standardInput ? !ReadStandardInput(kMaxScriptBytes, bytes, why)
                    : !ReadWholeFile(path, static_cast<int64_t>(kMaxScriptBytes), bytes, why)) {
    *error = name + u" " + (why == u"is larger than the host reads" ? u"is larger than 16 MiB" : why);
    return false;
  }
  // A byte-order mark is no part of the first command.
  const size_t first = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()) + first, bytes.size() - first);
  // Every line is checked before any is queued; the queue keeps the text.
  int64_t number = 0;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++number;
    // Only a line of more bytes than characters allowed can hold too many.
    if (end - start > kMaxScriptLine &&
        platform::Utf8ToUtf16(text.substr(start, end - start - (text[end - 1] == '\r' ? 1 : 0))).size() > kMaxScriptLine) {
      *error = name + u": line " + Number(number) + u" has more than 4,096 characters";
      return false;
    }
    start = end + 1;
  }
  ScriptLines().appendText(text);
  return true;
}

}  // namespace kovex

using kovex::Keywords;
using kovex::PointParse;
using kovex::ScriptQueue;

// ---------------------------------------------------------------------------
// The SDK's prompts

int32_t kvedInitGet(int32_t, const std::u16string& keywords) {
  kovex::Prompts().pending = kovex::ParseKeywords(keywords);
  return kKvNormal;
}

int32_t kvedGetInput(std::u16string& keyword) {
  keyword = kovex::Prompts().lastKeyword;
  return kKvNormal;
}

namespace {

// The first steps every prompt shares: the answer, Enter, cancel, a
// keyword. Answers kKvNormal when the caller is to read `text` itself.
int32_t Ask(const std::u16string& prompt, const char16_t* what, bool stringPrompt, const Keywords& keywords,
            ScriptQueue::Line* line, std::u16string* text) {
  if (!kovex::ReadAnswer(prompt, what, stringPrompt, &keywords, line)) return kovex::CancelAnswer();
  *text = stringPrompt ? line->text : kovex::Trimmed(line->text);
  if (kovex::IsCancelText(kovex::Trimmed(*text))) return kovex::CancelAnswer();
  if (text->empty() && !stringPrompt) return kKvNone;
  std::u16string readBack;
  if (!keywords.empty() && keywords.match(*text, &readBack)) {
    kovex::SetLastKeyword(readBack);
    return kKvKeyword;
  }
  return kKvNormal;
}

int32_t NoSnap(const ScriptQueue::Line& line) {
  kvutPrintf(u"No snap point answers \"" + kovex::Trimmed(line.text) + u"\" " + kovex::WhereOf(line) + u".\n");
  kovex::NoteUnservedAnswer(u"\"" + kovex::Trimmed(line.text) + u"\" " + kovex::WhereOf(line) +
                            u" finds no snap point");
  return kKvError;
}

// A point answer as a first point, then a second one asked for: the two in
// world coordinates.
int32_t SecondPoint(const KvGePoint3d& firstWorld, KvGePoint3d* secondWorld) {
  KvGePoint3d second;
  const int32_t result = kvedGetPoint(nullptr, u"Specify second point: ", second);
  if (result == kKvNormal) *secondWorld = kovex::UcsToWorld(second);
  (void)firstWorld;
  return result;
}

int32_t AskAngle(const KvGePoint3d* basePoint, const std::u16string& prompt, double& angle, bool orient) {
  const Keywords keywords = kovex::TakeKeywords();
  ScriptQueue::Line line;
  std::u16string text;
  if (const int32_t result = Ask(prompt, u"an angle", false, keywords, &line, &text); result != kKvNormal)
    return result;
  double degrees = 0;
  if (kovex::ParseNumber(text, &degrees)) {
    const double fromBase = kovex::TypedAngle(degrees);
    angle = kovex::NormalAngle(orient ? fromBase + kovex::AngleBase() : fromBase);
    return kKvNormal;
  }
  KvGePoint3d point;
  switch (kovex::ParsePointAnswer(text, &point)) {
    case PointParse::kPoint: break;
    case PointParse::kNoSnap: return NoSnap(line);
    default: return kovex::WrongAnswer(line, u"an angle");
  }
  kovex::SetLastPoint(point);
  KvGePoint3d from = point, to = point;
  if (basePoint) {
    from = kovex::UcsToWorld(*basePoint);
  } else if (const int32_t result = SecondPoint(point, &to); result != kKvNormal) {
    return result;
  }
  const double direction = kovex::UcsDirection(from, to);
  angle = kovex::NormalAngle(orient ? direction : direction - kovex::AngleBase());
  return kKvNormal;
}

}  // namespace

int32_t kvedGetPoint(const KvGePoint3d*, const std::u16string& prompt, KvGePoint3d& point) {
  const Keywords keywords = kovex::TakeKeywords();
  ScriptQueue::Line line;
  std::u16string text;
  if (const int32_t result = Ask(prompt, u"a point", false, keywords, &line, &text); result != kKvNormal)
    return result;
  KvGePoint3d world;
  switch (kovex::ParsePointAnswer(text, &world)) {
    case PointParse::kPoint:
      kovex::SetLastPoint(world);
      point = kovex::WorldToUcs(world);
      return kKvNormal;
    case PointParse::kNoSnap: return NoSnap(line);
    default: return kovex::WrongAnswer(line, u"a point");
  }
}

int32_t kvedGetDist(const KvGePoint3d* basePoint, const std::u16string& prompt, double& distance) {
  const Keywords keywords = kovex::TakeKeywords();
  ScriptQueue::Line line;
  std::u16string text;
  if (const int32_t result = Ask(prompt, u"a distance", false, keywords, &line, &text); result != kKvNormal)
    return result;
  if (kovex::ParseNumber(text, &distance)) return kKvNormal;
  KvGePoint3d point;
  switch (kovex::ParsePointAnswer(text, &point)) {
    case PointParse::kPoint: break;
    case PointParse::kNoSnap: return NoSnap(line);
    default: return kovex::WrongAnswer(line, u"a distance");
  }
  kovex::SetLastPoint(point);
  KvGePoint3d from = point, to = point;
  if (basePoint) {
    from = kovex::UcsToWorld(*basePoint);
  } else if (const int32_t result = SecondPoint(point, &to); result != kKvNormal) {
    return result;
  }
  distance = to.distanceTo(from);
  return kKvNormal;
}

int32_t kvedGetAngle(const KvGePoint3d* basePoint, const std::u16string& prompt, double& angle) {
  return AskAngle(basePoint, prompt, angle, false);
}

int32_t kvedGetOrient(const KvGePoint3d* basePoint, const std::u16string& prompt, double& angle) {
  return AskAngle(basePoint, prompt, angle, true);
}

int32_t kvedGetKword(const std::u16string& prompt, std::u16string& keyword) {
  const Keywords keywords = kovex::TakeKeywords();
  ScriptQueue::Line line;
  std::u16string text;
  const int32_t result = Ask(prompt, u"a keyword", false, keywords, &line, &text);
  if (result == kKvKeyword) {
    kvedGetInput(keyword);
    return kKvNormal;
  }
  if (result != kKvNormal) return result;
  return kovex::WrongAnswer(line, u"a keyword of the list");
}

int32_t kvedGetString(int32_t, const std::u16string& prompt, std::u16string& text) {
  const Keywords keywords = kovex::TakeKeywords();
  ScriptQueue::Line line;
  std::u16string answer;
  if (const int32_t result = Ask(prompt, u"a text", true, keywords, &line, &answer); result != kKvNormal)
    return result;
  if (answer.size() > kKvMaxStringAnswer) {
    kvutPrintf(u"The answer has more than 1,024 characters " + kovex::WhereOf(line) + u".\n");
    kovex::NoteUnservedAnswer(u"the answer " + kovex::WhereOf(line) + u" has more than 1,024 characters");
    return kKvError;
  }
  text = answer;
  return kKvNormal;
}

bool kvedGetString(const std::u16string& prompt, std::u16string& answer) {
  return kvedGetString(1, prompt, answer) == kKvNormal;
}

int32_t kvedEntSel(const std::u16string& prompt, kv_name entity, KvGePoint3d& pickPoint) {
  const Keywords keywords = kovex::TakeKeywords();
  ScriptQueue::Line line;
  std::u16string text;
  if (const int32_t result = Ask(prompt, u"an entity", false, keywords, &line, &text); result != kKvNormal)
    return result;
  KvDbObjectId id;
  if (platform::AsciiUpper(text) == u"L") {
    id = kovex::LastEntity();
  } else {
    KvGePoint3d world;
    switch (kovex::ParsePointAnswer(text, &world)) {
      case PointParse::kPoint: break;
      case PointParse::kNoSnap: return NoSnap(line);
      default: return kovex::WrongAnswer(line, u"an entity");
    }
    id = kovex::PickEntity(world);
    if (!id.isNull()) pickPoint = kovex::WorldToUcs(world);
  }
  if (id.isNull()) {
    kvutPrintf(u"Nothing is there " + kovex::WhereOf(line) + u".\n");
    kovex::NoteUnservedAnswer(u"\"" + text + u"\" " + kovex::WhereOf(line) + u" picks nothing");
    return kKvError;
  }
  kvdbGetEntityName(entity, id);
  return kKvNormal;
}
