// The reader of the feature-line code file.
#include "host/landrix/net/LANDRIX_FeatureLineCodeFile.h"

#include <limits>

namespace {

// The leading number of a field as the C library reads it: blanks, a sign,
// digits; 0 when there are none. Numbers beyond int32 stop at its limits.
int32_t LeadingNumber(std::u16string_view field) {
  size_t at = 0;
  while (at < field.size() && (field[at] == u' ' || field[at] == u'\t')) ++at;
  bool negative = false;
  // Either sign is consumed, but only a minus is remembered.
  if (at < field.size() && (field[at] == u'-' || field[at] == u'+')) negative = field[at++] == u'-';
  int64_t value = 0;
  // One above the largest int32, so that -2147483648 is still reached exactly. Capping after each
  // digit also keeps the int64 from overflowing on long input; "99999999999" ends as 2147483647.
  constexpr int64_t kLimit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
  for (; at < field.size() && field[at] >= u'0' && field[at] <= u'9'; ++at)
    value = std::min<int64_t>(value * 10 + (field[at] - u'0'), kLimit);
  if (negative) return static_cast<int32_t>(-value);
  return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

}  // namespace

std::u16string_view NextFLCodeParameter(std::u16string_view text, size_t start, size_t* nextStart) {
  // Keeps substr from throwing when the start lies beyond the text.
  if (start > text.size()) start = text.size();
  const size_t comma = text.find(u',', start);
  if (comma == std::u16string_view::npos) {
    // After the last field the position does not advance, so another call returns that field
    // again. For "7,A,B" the original code and the description both come out as "B".
    if (nextStart) *nextStart = start;
    return text.substr(start);
  }
  if (nextStart) *nextStart = comma + 1;
  return text.substr(start, comma - start);
}

bool ParseFeatureLineCodeLine(std::u16string_view line, FeatureLineCodeEntry* entry) {
  while (!line.empty() && (line.back() == u'\n' || line.back() == u'\r')) line.remove_suffix(1);
  if (line.empty() || line.front() == u'/') return false;
  size_t commas = 0;
  for (const char16_t c : line) commas += c == u',';
  // Two commas make the three fields that a line must have; the description may be absent.
  if (commas < 2) return false;
  size_t next = 0;
  const int32_t number = LeadingNumber(NextFLCodeParameter(line, 0, &next));
  // Also drops lines whose first field has no leading digits, as these read as 0.
  if (number == 0) return false;
  // Without an entry the call only tests the line.
  if (!entry) return true;
  entry->Number = number;
  entry->LocalizedCode = NextFLCodeParameter(line, next, &next);
  entry->OriginalCode = NextFLCodeParameter(line, next, &next);
  entry->Description = NextFLCodeParameter(line, next, &next);
  return true;
}

std::vector<FeatureLineCodeEntry> ParseFeatureLineCodeFile(std::string_view bytes) {
  std::vector<FeatureLineCodeEntry> codes;
  // The size is checked before the two mark bytes are read; anything but FF FE at the start gives
  // an empty list.
  if (bytes.size() > kMaxFeatureLineCodeFileBytes || bytes.size() < 2 || static_cast<uint8_t>(bytes[0]) != 0xFF ||
      static_cast<uint8_t>(bytes[1]) != 0xFE)
    return codes;
  std::u16string line;
  bool tooLong = false;
  const auto finishLine = [&] {
    FeatureLineCodeEntry entry;
    if (!tooLong && ParseFeatureLineCodeLine(line, &entry)) codes.push_back(std::move(entry));
    line.clear();
    tooLong = false;
  };
  // Two bytes make a character, low byte first: 41 00 is "A". An odd byte at the end is ignored.
  for (size_t at = 2; at + 1 < bytes.size(); at += 2) {
    const auto c = static_cast<char16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
    if (c == u'\n') {
      finishLine();
    } else if (line.size() < kMaxFeatureLineCodeLineChars) {
      line.push_back(c);
    } else {
      // An overlong line is dropped whole, not cut; the flag holds until finishLine resets it.
      tooLong = true;
    }
  }
  // Takes in a last line that has no newline; an empty one is rejected by the parser.
  finishLine();
  return codes;
}
