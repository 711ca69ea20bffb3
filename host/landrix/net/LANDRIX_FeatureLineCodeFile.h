#pragma once
// The file of feature-line codes of the road-design host's stock
// subassemblies: UTF-16 text with a byte-order mark, one code a line,
// "number,localised code,untranslated code,description".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A file beyond this size is not read (the table stays empty); a line
// longer than this many characters (64 KiB of text) is skipped whole.
inline constexpr size_t kMaxFeatureLineCodeFileBytes = 4u * 1024 * 1024;
inline constexpr size_t kMaxFeatureLineCodeLineChars = 32u * 1024;

struct FeatureLineCodeEntry {
  int32_t Number = 0;
  std::u16string LocalizedCode, OriginalCode, Description;
};

// The field that starts at `start`, cut at its comma; `nextStart` is set
// past the comma, or left at `start` when the field is the last one (so
// that a missing field repeats the last).
std::u16string_view NextFLCodeParameter(std::u16string_view text, size_t start, size_t* nextStart);

// One line, its line breaks removed: false when it is empty, starts with
// "/", holds fewer than two commas or its leading number reads as 0.
bool ParseFeatureLineCodeLine(std::u16string_view line, FeatureLineCodeEntry* entry);

// Every code of a file's bytes, in file order; none when the file is over
// the size limit or does not start with the UTF-16 LE byte-order mark.
std::vector<FeatureLineCodeEntry> ParseFeatureLineCodeFile(std::string_view bytes);
