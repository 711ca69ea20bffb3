// The warning tables of a driving path.
#include "rpt/RPT_WarningTables.h"

#include <iterator>

namespace {

const WarningSymbolTestIDMap kPathTests[] = {
    {kPathWarningTestVehicleGrounded, 11743, 0, 0, 11744, 11745, nullptr, nullptr, nullptr},
    {-1, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr},
};

}  // namespace

const WarningSymbolTestIDMap* GetPathWarningTestIDMap(int32_t* count) {
  if (count) *count = static_cast<int32_t>(std::size(kPathTests));
  return kPathTests;
}

// A path raises the same kinds of warning as any object: its types are the
// built-in rows.
const WarningSymbolTypeMap* GetPathWarningTypeMap(int32_t* count) { return BuiltInWarningSymbolTypeMap(count); }
