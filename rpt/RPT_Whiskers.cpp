// Steering whiskers drawn while a path is dragged.
#include "rpt/RPT_Whiskers.h"

int32_t DrawWhiskers(DoFuncData* context) {
  (void)context;
  return 1;
}
