#pragma once
// Drawing settings and system defaults. The slot services
// (AllocateDrawingSettings, FindDrawingSettings, CopyDrawingSettings,
// ReleaseDrawingSettings) are declared in Slots.h.
#include <cstdint>

#include "Slots.h"

// Gives every setting of the global record and of its default drawing
// settings its built-in value for the measurement system (1 metric, 2
// imperial), before any ini file is read; 1. Needs the unit list and the
// product data folder.
int32_t SetSystemDefaults(int32_t measurementSystem);
