// The 3D clearance results drawn on and beside a path.
#include "rpt/RPT_ClearanceResults.h"

int32_t DrawPathClearanceResults(DoFuncData* context) {
  (void)context;
  return 1;
}
