// The junction recalculation. Until the geometry engine lands it changes
// nothing and answers -1, so that callers see that nothing was calculated.
#include "Junctions.h"
#include "Slots.h"

int32_t RecalculateJunction(CorvaldCadEntity*, int32_t) { return -1; }
