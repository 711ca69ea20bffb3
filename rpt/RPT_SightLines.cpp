// Sight lines from the driver to where the vehicle will be after the sight distance.
#include "rpt/RPT_SightLines.h"

int32_t DrawSightLines(DoFuncData* context, SubReport_Header* subReport, PathSection* first, PathSection* after,
                       PathPoint* point) {
  (void)context;
  (void)subReport;
  (void)first;
  (void)after;
  (void)point;
  return 1;
}
