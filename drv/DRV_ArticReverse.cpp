// Reversing manoeuvres of articulated vehicles.
#include "drv/DRV_Manoeuvre.h"

int32_t PlanArticulatedReverse(PathHeader* path, PathSection* section, ManoeuvrePlan* plan) {
  if (!path || !section || !plan) return -1;
  ClearManoeuvrePlan(plan);
  section->StatusFlags |= kSectionFailed;
  return -1;
}
