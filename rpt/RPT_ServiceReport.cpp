// Service reports: the selected attributes of every unit drawn as symbols at a path point.
#include "rpt/RPT_ServiceReport.h"

int32_t DrawServiceReport(DoFuncData* context, SubReport_Header* service, PathPoint* point) {
  (void)context;
  (void)service;
  (void)point;
  return 1;
}
