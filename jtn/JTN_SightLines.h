#pragma once
// The sight lines of a junction.
#include <cstdint>

struct CorvaldCadEntity;

// Recalculates the junction's sight lines (the visibility service). The
// sight-line construction is not built yet: the call is recorded and
// answers 1.
int32_t CalculateVisibility(CorvaldCadEntity* junction);
