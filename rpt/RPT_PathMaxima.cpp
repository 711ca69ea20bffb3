// Path maximum markers.
#include "rpt/RPT_PathMaxima.h"

int32_t PathMaximumStep(int32_t status, DoFuncData* context, int32_t kind) {
  (void)context;
  (void)kind;
  return status;
}
