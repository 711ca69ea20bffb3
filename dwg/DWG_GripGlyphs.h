#pragma once
// The polylines a grip glyph is built into (GetDwgEntityGripGlyph,
// DropDwgEntityGripGlyph, declared in Slots.h); the shapes use the first
// three. The caller owns the record.
#include <cstdint>

#include "lib_dwg.h"

constexpr int32_t kGripGlyphLines = 8;
struct DwgEntityGripGlyph {
  sPLine Lines[kGripGlyphLines];
};
