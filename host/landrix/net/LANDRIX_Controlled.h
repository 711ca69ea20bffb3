#pragma once
// Pieces of the controlled host objects of a junction that stand on their
// own: the layer name of a new controlled object, and the line-design
// program's data ("TLPS") of a road-marking polyline.
#include <cstdint>
#include <string>
#include <vector>

// Longest layer name the host takes, and the longest line-design data text
// kept with the marking's record.
inline constexpr size_t kMaxLayerNameChars = 259;
inline constexpr size_t kMaxLineDesignXDataChars = 256;
// The longest terminal code of an "X" pair.
inline constexpr size_t kMaxTerminalCodeChars = 19;

// A style's layer name made fit for the host: back-quotes, commas, colons,
// semicolons, equals signs, question marks, asterisks, angle brackets,
// slashes, back-slashes, vertical bars, apostrophes and double quotes
// removed, "0" when nothing is left, cut to 259 characters.
std::u16string CleanControlledLayerName(std::u16string_view name);

// Cuts the pair "[name=value]" out of the text; the value (at most
// `maxChars` characters) and true when the pair was there.
bool ExtractParameter(std::u16string* text, std::u16string_view name, size_t maxChars, std::u16string* value);

// The texts of the line-design data of a marking line: its version (1003
// for 0 or less), its parameters ("[W=..][G=..][X=..][E=..][CTRL=..]" and
// the line code), its flags (bit 0: both sides). Two texts before version
// 1003 (start and end), one from it on; none for empty parameters.
std::vector<std::u16string> LineDesignTexts(int32_t version, std::u16string_view parameters, int32_t flags);
