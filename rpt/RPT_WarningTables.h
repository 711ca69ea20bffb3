#pragma once
// The warning tables of a driving path: what its own warning types and its
// one design-check test mean (a vehicle that grounds while it performs a
// vertical-clearance manoeuvre). The path's items hand them to
// DrawWarningSymbols.
#include <cstdint>

#include "db/DB_WarningSymbols.h"

constexpr int16_t kPathWarningTestVehicleGrounded = 23;

// The path's test table; `count` (optional) receives its row count, the end
// row included.
const WarningSymbolTestIDMap* GetPathWarningTestIDMap(int32_t* count);
// The path's type table: the rows of the built-in type table.
const WarningSymbolTypeMap* GetPathWarningTypeMap(int32_t* count);
