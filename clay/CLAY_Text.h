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
