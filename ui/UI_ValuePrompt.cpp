#include "ui/UI_ValuePrompt.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

namespace {

// Lengths are drawing units; no drive reaches this far.
constexpr double kMaxPromptLength = 1e7;
constexpr ValuePromptField kFields[] = {
    {u"Steer", 200, kValueSteerOn, -360, 360},          // degrees turned from the heading
    {u"Bearing", 300, kValueBearingOn, 0, 360},         // degrees from north, clockwise
    {u"Relative", 800, kValueRelativeOn, -360, 360},    // degrees from the direction of the pick
    {u"OverturnAngle", 501, 0, 0, 90},                  // degrees the drive model may turn past a bearing
    {u"Length", 600, 0, 0, kMaxPromptLength},           // of a step to a bearing; 0 to the pick
    {u"SideOverturn", 700, 0, 0, kMaxPromptLength},     // before turning past a bearing
    {u"ForwardOverturn", 701, 0, 0, kMaxPromptLength},  // after turning past a bearing
    {u"RearSteering", 900, 0, 0, 1},                    // of the step; 0.5 straight
};
static_assert(std::size(kFields) == 8, "the prompt has eight values");
// The drive to the picked point, and the pick of a line whose bearing the
// drive takes.
constexpr struct {
  const char16_t* Word;
  int32_t Command;
} kCommands[] = {{u"ToPoint", 1100}, {u"ToLine", 1115}};
constexpr size_t kMostLineChars = 64;
constexpr size_t kMostNumberChars = 32;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string Trimmed(const std::u16string& text) {
  size_t first = 0, end = text.size();
  while (first < end && IsBlank(text[first])) ++first;
  while (end > first && IsBlank(text[end - 1])) --end;
  return text.substr(first, end - first);
}

bool SameWord(const std::u16string& a, const char16_t* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return i == a.size() && !b[i];
}

// A decimal number, finite, nothing after it.
bool IsDecimal(const std::u16string& text, double* value) {
  if (text.empty() || text.size() > kMostNumberChars) return false;
  char ascii[kMostNumberChars + 1] = {};
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == 0 || text[i] > 0x7E) return false;
    ascii[i] = static_cast<char>(text[i]);
  }
  char* end = nullptr;
  const double parsed = std::strtod(ascii, &end);
  if (end != ascii + text.size() || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

}  // namespace

ValuePromptAnswer ReadValuePromptLine(const std::u16string& line) {
  ValuePromptAnswer answer;
  if (line.size() > kMostLineChars) return answer;
  const std::u16string text = Trimmed(line);
  if (SameWord(text, u"ok") || SameWord(text, u"cancel")) {
    answer.What = ValuePromptAnswer::kClose;
    answer.Value = SameWord(text, u"ok") ? 1 : 0;
    return answer;
  }
  size_t blank = 0;
  while (blank < text.size() && !IsBlank(text[blank])) ++blank;
  const std::u16string word = text.substr(0, blank);
  const std::u16string rest = Trimmed(text.substr(blank));
  for (const auto& command : kCommands)
    if (rest.empty() && SameWord(word, command.Word)) {
      answer.What = ValuePromptAnswer::kCommand;
      answer.Value = command.Command;
      return answer;
    }
  // A field's word alone is left: the drive's own keywords share words.
  if (rest.empty()) return answer;
  for (const ValuePromptField& field : kFields) {
    if (!SameWord(word, field.Word)) continue;
    answer.Field = &field;
    double value = 0;
    if (IsDecimal(rest, &value) && value >= field.Low && value <= field.High) {
      answer.What = ValuePromptAnswer::kValue;
      answer.Value = value;
    } else {
      answer.What = ValuePromptAnswer::kRefused;
    }
    return answer;
  }
  return answer;
}
