// The transition curve, driven on a scratch path that lives only for the
// call: the source path's vehicle, first model and first point are shared
// or copied, the lead unit is put on the start point and heading, and one
// steered section at full lock runs until the steered wheels point along the
// target bearing or the section budget is used up.
#include "drv/DRV_TransitionCurve.h"

#include "drv/DRV_PATH.h"
#include "drv/DRV_PATHCMD.h"
#include "drv/DRV_SectionSteps.h"
#include "lib_geom.h"

namespace {

// Stop when the length is used up or the steered wheels reach the bearing.
constexpr int32_t kTransitionStops = kStopLength | kStopSteeredHeading;
constexpr double kTargetReach = 10000;  // drawing units along the target bearing

}  // namespace

int32_t TransitionCurveCallback(VehiclePathData* data) {
  // 1. - 2.
  if (!data || !data->Path) return -1;
  PathHeader* source = data->Path;
  DropsPLineVertexList(&data->Trace);
  sPLine::Zap(&data->Trace);
  data->TraceEnd = data->TraceStart;
  // 3. - 4.
  PathHeader* scratch = nullptr;
  if (CreatePath(0, 0, 0.0, source->VerticalClearance, source->HostData.DrawingSettings, &scratch) != 1 || !scratch)
    return -1;
  scratch->SuppressStatusText = 1;
  // A copy without a vehicle or a first point cannot be driven: it failed.
  if (ClonePathData(scratch, source, 0, 1, 0) != 1 || !scratch->SpineVehicle || !FirstPoint(scratch) ||
      UnitCountOf(scratch) < 1) {
    DropPath(&scratch);
    return -1;
  }
  scratch->SuppressStatusText = 1;
  // 5.
  PathSection* section = CreatePathSection(scratch, nullptr, nullptr);
  if (!section || !section->Model) {
    DropPath(&scratch);
    return -1;
  }
  PathModel* model = section->Model;
  // 6.
  PathPoint* first = FirstPoint(scratch);
  first->PhysicalSteeringAngle = 0;
  first->VirtualSteeringAngle = 0;
  UnitLocation* locations = UnitLocationsOf(first);
  locations[0].Point = data->TraceStart;
  for (int32_t i = 0; i < UnitCountOf(scratch); ++i) locations[i].Angle = modAngle(data->TraceStartHeading + kPi);
  CalculateSpinePointsFromAngles(scratch, first, 1);
  // 7. Full lock towards the side the target bearing lies on; a target on
  // the vehicle's axis counts as the right-hand side.
  sPoint target;
  VectorEnd(&locations[0].Point, kTargetReach, data->TraceEndHeading, &target);
  const int32_t side = SideOfLine(&locations[0].Point, &locations[1].Point, &target);
  section->RequestedSteeringAngle = RestrictRequestedSteeringAngle(
      scratch, model, section, section->DriveMode, section->Direction, 0, 1, side < 0 ? 1.0 : -1.0);
  // 8.
  section->Command = kCommandSteered;
  section->Direction = kForwards;
  section->StopFlags = kTransitionStops;
  section->RequestedLengthInDU = model->MaxPathSectionSteps * model->StorageIntervalInDU;
  section->RequestedBearing = data->TraceEndHeading;
  section->RequestedUnitAngle = data->TraceEndHeading;
  section->RequestedUnitA = 0;
  section->RequestedUnitB = 0;
  section->DriveMode = 0;
  section->StatusFlags = 0;
  // 9.
  const int32_t status = CalculateStandardSectionSteps(scratch, section, 0);
  // 10. - 11.
  for (PathPoint* point = FirstPoint(scratch); point; point = NextPoint(point))
    sPLine::Add(&data->Trace, &UnitLocationsOf(point)[0].Point);
  data->TraceEnd = UnitLocationsOf(LastPoint(scratch))[0].Point;
  // 12.
  DropPath(&scratch);
  return status;
}
