#pragma once
// The handler table of the path kind of drawing object.
#include <cstdint>

// Registers the kind's handler record in the object-kind registry (once per
// record); 1.
int32_t RegisterPathEntityFunctions();
