// The layer names of new controlled objects and the line-design data of
// road-marking polylines.
#include "host/landrix/net/LANDRIX_Controlled.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/text.h"

namespace {

constexpr char16_t kRemovedFromLayerNames[] = u"`,:;=?*<>/\\|'\"";

// Versions below this one get a pair of texts, this one and later a single text. It also stands in
// for a version of zero or less.
constexpr int32_t kSingleTextVersion = 1003;
constexpr double kDefaultWidth = 0.075;
// The marking runs over the whole line: from just after its start to just
// before its end, as fractions of its length.
constexpr double kStart = 1e-05;
constexpr double kEnd = 0.99999;

// A number as the C library's "%.<digits>f" writes it.
std::u16string Fixed(double value, int32_t digits) {
  char buffer[64];
  // A value that is not finite is written as zero, and snprintf cuts a very long number to the
  // buffer, terminator included.
  std::snprintf(buffer, sizeof buffer, "%.*f", digits, std::isfinite(value) ? value : 0.0);
  return platform::Utf8ToUtf16(buffer);
}

// The leading number of a text; false when it starts with none.
bool ParseNumber(const std::u16string& text, double* value) {
  const std::string narrow = platform::Utf16ToUtf8(text);
  char* end = nullptr;
  const double parsed = std::strtod(narrow.c_str(), &end);
  // strtod leaves end at the start when it finds no number. Trailing text is accepted, so "0.1m"
  // reads as 0.1. On failure the value is not touched, which keeps the caller's default.
  if (end == narrow.c_str() || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

bool IsHexDigit(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

}  // namespace

std::u16string CleanControlledLayerName(std::u16string_view name) {
  std::u16string clean;
  for (const char16_t c : name)
    if (std::u16string_view(kRemovedFromLayerNames).find(c) == std::u16string_view::npos) clean.push_back(c);
  // Tested after the removal, so a name made up of removed characters, such as "**", also becomes
  // "0", while "A:B*" becomes "AB".
  if (clean.empty()) clean = u"0";
  if (clean.size() > kMaxLayerNameChars) clean.resize(kMaxLayerNameChars);
  return clean;
}

// Takes the first "[name=value]" out of the text: with W, "1004[W=0.1]" yields "0.1" and leaves
// "1004". A missing closing bracket makes the value run to the end.
bool ExtractParameter(std::u16string* text, std::u16string_view name, size_t maxChars, std::u16string* value) {
  if (!text) return false;
  const std::u16string opening = u"[" + std::u16string(name) + u"=";
  const size_t at = text->find(opening);
  if (at == std::u16string::npos) return false;
  const size_t from = at + opening.size();
  size_t close = text->find(u']', from);
  if (close == std::u16string::npos) close = text->size();
  if (value) *value = text->substr(from, std::min(close - from, maxChars));
  // The whole parameter goes even when its value was cut to maxChars. The min matters for an
  // unclosed one, where close + 1 would pass the end.
  text->erase(at, std::min(close + 1, text->size()) - at);
  return true;
}

// Each extraction shortens the text, and what remains at the end is the line code. X, E and CTRL
// all set the terminal, so their order matters: a later one overrides an earlier one.
std::vector<std::u16string> LineDesignTexts(int32_t version, std::u16string_view parameters, int32_t flags) {
  if (parameters.empty()) return {};
  if (version <= 0) version = kSingleTextVersion;
  double width = kDefaultWidth, gap = 0.0;
  const std::u16string side = (flags & 1) ? u"Bt" : u"Tp";
  std::u16string terminal, value;
  std::u16string text(parameters);
  if (ExtractParameter(&text, u"W", 64, &value)) ParseNumber(value, &width);
  if (ExtractParameter(&text, u"G", 64, &value)) ParseNumber(value, &gap);
  if (ExtractParameter(&text, u"X", kMaxTerminalCodeChars, &value)) terminal = value;
  // Digits 0 to 4 replace the terminal that X gave, 0 by clearing it; other hex digits leave it as
  // it is.
  if (ExtractParameter(&text, u"E", 64, &value) && !value.empty() && IsHexDigit(value[0])) {
    switch (value[0]) {
      case u'0': terminal.clear(); break;
      case u'1': terminal = u"N"; break;
      case u'2': terminal = u"L"; break;
      case u'3': terminal = u"R"; break;
      case u'4': terminal = u"B"; break;
      default: break;  // no end shape of its own
    }
  }
  if (ExtractParameter(&text, u"CTRL", 64, &value)) {
    double control = 0;
    // CTRL decides whenever it is present: a number above zero gives T, while zero, a negative or
    // no number gives F.
    terminal = ParseNumber(value, &control) && control > 0 ? u"T" : u"F";
  }
  const std::u16string& lineCode = text;
  // The pair carries neither gap nor terminal. "1004[W=0.1]" with flags 0 gives
  // "$1004$Tp$0.000010$0.100" and "$1004$Tp$0.999990$0.100".
  if (version < kSingleTextVersion) {
    const std::u16string tail = u"$" + Fixed(width, 3);
    return {u"$" + lineCode + u"$" + side + u"$" + Fixed(kStart, 6) + tail,
            u"$" + lineCode + u"$" + side + u"$" + Fixed(kEnd, 6) + tail};
  }
  std::u16string single =
      u"$Simple$" + lineCode + u"$" + side + u"$" + Fixed(kStart, 6) + u"$" + Fixed(kEnd, 6);
  // The same input at version 1003 gives "$Simple$1004$Tp$0.000010$0.999990$0.100", with no gap or
  // terminal because neither was set.
  if (width > 0) single += u"$" + Fixed(width, 3);
  if (gap > 0) single += u"$" + Fixed(gap, 3);
  if (!terminal.empty()) single += u"$" + terminal;
  return {single};
}
