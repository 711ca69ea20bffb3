#pragma once
// Small text helpers for UTF-16 text held in fixed-capacity buffers.
#include <cstdint>
#include <string>
#include <string_view>

// The number in decimal.
std::u16string DecimalText(int64_t value);
// Copies text into a buffer of `capacity` characters, cutting it to fit and
// always terminating it (nothing for a null buffer or a capacity below 1).
void CopyText(char16_t* buffer, size_t capacity, std::u16string_view text);
// Length of a zero-terminated text (0 for null).
size_t TextLength(const char16_t* text);
// The narrow text widened byte by byte.
std::u16string WidenBytes(const char* text);

// Letter case of one character: ASCII, Latin-1, Greek and basic Cyrillic
// letters fold; every other character is its own case.
char16_t FoldLower(char16_t c);
char16_t FoldUpper(char16_t c);
// Compares two texts without regard to letter case (each character lowered
// first): -1, 0 or 1. A null text reads as the empty text.
int32_t CompareTextNoCase(const char16_t* a, const char16_t* b);
