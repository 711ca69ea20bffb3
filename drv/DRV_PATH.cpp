// Making a driving path in a drawing.
#include "drv/DRV_PATH.h"

#include "DrawingSettings.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"

namespace {
constexpr char kSource[] = "..\\drv\\DRV_PATH";
}  // namespace

int32_t CreatePath(int32_t, int32_t, double, int32_t, DrawingSettings* settings, PathHeader** path) {
  if (!path) return -1;
  *path = nullptr;
  if (!settings) return -1;
  auto* created = AllocateRecord<PathHeader>(kStructIdPathHeader, kSource, __LINE__);
  if (!created) return -1;
  created->HostData.DrawingSettings = settings;
  AddToLList(created, &settings->Objects);
  *path = created;
  return 1;
}
