#pragma once
// The sight lines of a junction.
#include <cstdint>

struct CorvaldCadEntity;

// Recalculates the junction's sight lines (the visibility service). The
// sight-line construction is not built yet: the call is recorded and
// answers 1.
int32_t CalculateVisibility(CorvaldCadEntity* junction);

// ValidateJunctionVisibility (slot 1416, declared in Slots.h): binds every
// sight line of the junction to it again after a read or a copy: its owner,
// its length unit (the junction's 1 mm when not positive), its arm by
// ArmIndex and its rule by StandardID in the design standard's list, each
// only where not bound yet. Nothing is removed: a record whose arm or rule
// is not found keeps no pointer. 1, or -1 without a junction.
