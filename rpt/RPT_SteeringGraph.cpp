// The steering graph: a chart of a driven path's steering and articulation angles.
#include "rpt/RPT_SteeringGraph.h"

int32_t DrawSteeringGraph(DoFuncData* context, PathHeader* path) {
  (void)context;
  (void)path;
  return 1;
}
