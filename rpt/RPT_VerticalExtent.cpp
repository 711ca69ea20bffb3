// The measuring sink of the vertical extent.
#include "rpt/RPT_VerticalExtent.h"

#include <algorithm>

#include <vector>

#include "DoFuncData.h"
#include "Paths.h"
#include "ShapeOutlines.h"
#include "Slots.h"
#include "SpineVehicle.h"
#include "db/DB_Components.h"
#include "db/DB_Records.h"
#include "drv/DRV_PATH.h"
#include "lib_dwg.h"
#include "lib_geom.h"
#include "rpt/RPT_OutlineBuilder.h"

namespace {

// Widens the measured range by one y. Max starts at -1e32 and Min at 1e32, so the first y taken
// sets both. Found tells the caller that these starting values have been replaced.
void Take(HeightMeasure* m, double y) {
  m->Max = std::max(m->Max, y);
  m->Min = std::min(m->Min, y);
  m->Found = 1;
}

// The object-map id of a unit, else of the unit behind it (a drawbar unit
// has none of its own).
int32_t UnitOMIDAt(const SpineVehicle* spine, int32_t unit) {
  // A unit outside the vehicle gives 0. The sink relies on this: a UnitNumber of 0 becomes unit
  // -1, whose id 0 cannot match a non-zero filter.
  if (!spine || unit < 0 || unit >= spine->NumberOfSpines) return 0;
  const SpineUnit* units = SpineUnitsOf(spine);
  // The last unit has nothing behind it, so its own id is returned even when that is 0.
  if (units[unit].UnitOMID != 0 || unit + 1 >= spine->NumberOfSpines) return units[unit].UnitOMID;
  return units[unit + 1].UnitOMID;
}

constexpr int32_t kElevationGroup = -4;

// The elevation groups of every unit whose map entry differs from the one
// behind it, from the last unit to the first, null-terminated.
std::vector<ObjectMapEntry*> ElevationGroupsOf(PathHeader* path) {
  std::vector<ObjectMapEntry*> groups;
  LibraryFileDetails* library = path->VehicleData;
  SpineVehicle* spine = path->SpineVehicle;
  const int32_t n = spine->NumberOfSpines;
  // With raw ids 5, 5, 7 the walk takes 7, then the second 5, and skips the first unit because it
  // repeats the id behind it. Only neighbours are compared.
  for (int32_t i = n - 1; i >= 0; --i) {
    SpineUnit& u = SpineUnitsOf(spine)[i];
    if (i + 1 < n && SpineUnitsOf(spine)[i + 1].UnitOMID == u.UnitOMID) continue;
    ObjectMapEntry* unitEntry = library ? GetSpineUnitsOMEntry(library, &u) : nullptr;
    if (!unitEntry) continue;
    // Passing the previous child back in resumes the walk after it; the null in the first call
    // starts at the beginning.
    for (ObjectMapEntry* e = GetNextOrderedChild(library, unitEntry, 1, kStructIdShapeGroup, nullptr); e;
         e = GetNextOrderedChild(library, unitEntry, 1, kStructIdShapeGroup, e)) {
      const auto* group = MappedRecordAs<const ShapeGroup>(library, e, kStructIdShapeGroup);
      if (group && group->General.TypeID == kElevationGroup) groups.push_back(e);
    }
  }
  // The groups are handed on as a bare pointer without a count, so the null entry marks the end,
  // also when no group was found.
  groups.push_back(nullptr);
  return groups;
}

// Measures the side elevation with the scratch point placed; 1 or the
// status of the profile positioning.
int32_t MeasureAt(PathHeader* path, PathPoint* point, int32_t unitSelector, HeightMeasure* measure) {
  SpineVehicle* spine = path->SpineVehicle;
  point->Header.Parent = path;  // the placement finds the vehicle through it
  if (unitSelector > 0) {
    const int32_t id = NthDistinctUnitOMID(spine, unitSelector);
    // A filter of 0 would count every unit, so a selector beyond the last distinct unit must
    // become something other than 0.
    measure->UnitFilter = id != 0 ? id : -1;  // no such unit: nothing counts
    UnitLocation* locations = UnitLocationsOf(point);
    // The bound is inclusive: one location more than there are units is reset, so that no angle
    // left in the scratch point bends the vehicle when the locations are recalculated.
    for (int32_t i = 0; i <= spine->NumberOfSpines; ++i) locations[i] = UnitLocation{};
    CalculateSpinePointsFromAngles(path, point, 1);
  } else {
    // A failed positioning leaves before anything is drawn. Found then stays 0, and the caller's
    // heights keep their zeros.
    const int32_t status = CalculateProfileViewSpineAngles(path, point);
    if (status != 1) return status;
  }
  point->Location[0].y = 0;
  std::vector<ObjectMapEntry*> groups = ElevationGroupsOf(path);
  ShapeOutlines* model = nullptr;
  GetShapeOutLine(path, nullptr, nullptr, 0, 0, 0, outline_kind::kSideElevation, 0, groups.data(), nullptr, &model);
  // Having no outline is not a failure: the status is 1 and the measure stays empty.
  if (!model) return 1;
  DoFuncData context;
  context.CoreObject = path;
  context.Settings = path->HostData.DrawingSettings;
  AttachHeightMeasure(&context, measure);
  CalculateShapePolyLine(&context, model, point, 3, nullptr);
  ReleaseShapeOutline(&model);
  return 1;
}

}  // namespace

int32_t CaluclateSpineVehiclesNuturalBodyHeight(PathHeader* path, int32_t unitSelector, double* maxHeight,
                                                double* minHeight) {
  // Cleared before the checks, so that each early return leaves defined values in the outputs.
  if (maxHeight) *maxHeight = 0;
  if (minHeight) *minHeight = 0;
  if (!path || !path->SpineVehicle) return -1;
  PathPoint* point = GetFreeFloatingPathPoint(path);
  if (!point) return -1;
  HeightMeasure measure;
  measure.Spine = path->SpineVehicle;
  const int32_t status = MeasureAt(path, point, unitSelector, &measure);
  if (path->PointPool && path->PointPool->UnitCount == UnitCountOf(path)) ReleasePathPointRun(point);
  if (measure.Found) {
    if (maxHeight) *maxHeight = measure.Max;
    if (minHeight) *minHeight = measure.Min;
  }
  // The status tells about the positioning, not about the measurement: 1 with both heights 0 can
  // mean that nothing was drawn.
  return status;
}

// Counts changes of id along the vehicle. Ids 0, 5, 5, 7 resolve to 5, 5, 5, 7, so n = 1 gives 5,
// n = 2 gives 7 and n = 3 gives 0. An id that returns after a different one is counted again.
int32_t NthDistinctUnitOMID(const SpineVehicle* spine, int32_t n) {
  if (!spine || n <= 0) return 0;
  int32_t previous = 0;
  int32_t seen = 0;
  for (int32_t i = 0; i < spine->NumberOfSpines; ++i) {
    const int32_t id = UnitOMIDAt(spine, i);
    if (id == 0 || id == previous) continue;
    previous = id;
    if (++seen == n) return id;
  }
  return 0;
}

// Only the pointer is stored, so the measure must outlive all drawing through the context.
void AttachHeightMeasure(DoFuncData* context, HeightMeasure* measure) {
  context->EmitPrimitive = MeasureHeightPrimitive;
  context->SinkData = measure;
}

int32_t MeasureHeightPrimitive(DoFuncData* context) {
  auto* m = static_cast<HeightMeasure*>(context->SinkData);
  if (!m) return 1;
  if (m->UnitFilter != 0) {
    // UnitNumber counts the units from 1.
    if (UnitOMIDAt(m->Spine, context->UnitNumber - 1) != m->UnitFilter) return 1;
  }
  switch (context->PrimitiveKind) {
    case kPrimitiveArc: {
      Take(m, context->ArcStartPoint.y);
      Take(m, context->ArcEndPoint.y);
      // The ends alone can miss the extremes. An arc with centre y 2, radius 1 and both ends at y
      // 2 reaches 3 only if its sweep passes the top, and 1 only if it passes the bottom.
      if (ClockWiseAngleInside(context->ArcStartAngle, context->ArcEndAngle, kHalfPi))
        Take(m, context->ArcCentre.y + context->ArcRadius);
      if (ClockWiseAngleInside(context->ArcStartAngle, context->ArcEndAngle, -kHalfPi))
        Take(m, context->ArcCentre.y - context->ArcRadius);
      break;
    }
    case kPrimitiveCircle:
      Take(m, context->CircleCentre.y + context->CircleRadius);
      Take(m, context->CircleCentre.y - context->CircleRadius);
      break;
    case kPrimitivePolyline:
      for (const sPLineVertex* v = context->PolyLine ? context->PolyLine->FirstVertex : nullptr; v; v = v->Next)
        Take(m, v->y);
      break;
    default: break;
  }
  // With the kind cleared, a second call for the same primitive would measure nothing.
  context->PrimitiveKind = kPrimitiveNone;
  return 1;
}
