#pragma once
// The console's PNG writer for its plotted pictures.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "kovex/kovex.h"

namespace kovex {

// Writes an opaque picture of 32-bit xRGB pixels in the machine's byte order
// (rows `stride` bytes apart) as an 8-bit RGB PNG, handing the bytes to
// `write` in pieces; false when `write` refuses one or the picture is empty.
// Plots are mostly paper with thin lines: rows are stored unfiltered and
// compressed as runs, which keeps the pixels exact at a fraction of the cost
// of a general-purpose encoder.
KOVEX_API bool WritePngRgb24(const unsigned char* pixels, int32_t width, int32_t height, int32_t stride,
                             const std::function<bool(const unsigned char*, size_t)>& write);

}  // namespace kovex
