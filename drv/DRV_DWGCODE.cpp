// The path kind of drawing object: its entry in the object-kind registry
// with the handlers the generic drawing code calls.
#include "drv/DRV_DWGCODE.h"

#include <cmath>

#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Registry.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_PathList.h"

namespace {

// The base point of a path: the first point's forward path line point.
int32_t PathBasePoint(void* core, sPoint* point) {
  const PathPoint* first = core && point ? FirstPoint(static_cast<PathHeader*>(core)) : nullptr;
  if (!first) return -1;
  *point = first->Location[0];
  return 1;
}

// Moves every point of the path (unit locations and both path line points),
// every section's target and followed line.
int32_t TransformPathHandler(void* core, const sMatrix* matrix) {
  auto* path = static_cast<PathHeader*>(core);
  if (!path || !matrix) return -1;
  const int32_t entries = UnitCountOf(path) + 1;
  for (PathPoint* point = FirstPoint(path); point; point = NextPoint(point)) {
    MatrixTransformPt(matrix, &point->Location[0]);
    MatrixTransformPt(matrix, &point->Location[1]);
    UnitLocation* units = UnitLocationsOf(point);
    for (int32_t i = 0; i < entries; ++i) {
      // The heading turns with the matrix: carry a point along it.
      sPoint ahead{units[i].Point.x + std::cos(units[i].Angle), units[i].Point.y + std::sin(units[i].Angle),
                   units[i].Point.z};
      MatrixTransformPt(matrix, &units[i].Point);
      MatrixTransformPt(matrix, &ahead);
      units[i].Angle = std::atan2(ahead.y - units[i].Point.y, ahead.x - units[i].Point.x);
    }
  }
  for (PathSection* section = FirstSection(path); section; section = NextSection(section)) {
    MatrixTransformPt(matrix, &section->RequestedPoint);
    TransformsPLine(matrix, &section->ControllingPLine);
  }
  return 1;
}

}  // namespace

int32_t RegisterPathEntityFunctions() {
  DwgExternalEntityFunctions* kind = RegisterEntityKind(900, 203, 10529, "..\\drv\\DRV_DWGCODE", 503);
  if (!kind) return -1;
  kind->BasePointFunc = reinterpret_cast<EntityHandlerFn>(&PathBasePoint);
  kind->TransformFunc = reinterpret_cast<EntityHandlerFn>(&TransformPathHandler);
  kind->ListFunc = reinterpret_cast<EntityHandlerFn>(&ListPathEntry);
  return 1;
}
