// The undo record of a path: the stand-in host keeps no undo of engine
// records, it counts the calls.
#include <cstdint>

#include "Paths.h"
#include "host/common/HOST_Services.h"

namespace {
int32_t pathUndoSaves = 0;
}  // namespace

int32_t _impSavePathUndoData(PathHeader*) {
  ++pathUndoSaves;
  return 1;
}

int32_t PathUndoSaves() { return pathUndoSaves; }
