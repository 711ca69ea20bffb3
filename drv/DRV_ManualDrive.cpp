// The classic drive: the user steers a vehicle move by move from the drive
// controller. A move extends the current steered section while the wheels
// keep turning the same way in the same direction, else it starts a new
// one; the path is recalculated from that section at once.
// ClassicDriveStart, ClassicMove and ClassicDriveFinish are slot services
// (Slots.h).
#include <cmath>

#include "clay/CLAY_sChar.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_PATHCMD.h"
#include "lib_geom.h"

namespace {

constexpr char kSource[] = "..\\drv\\DRV_ManualDrive";
constexpr double kNoDistance = 1e-20;

// Which section a move drives: the current one grown, or a new one.
bool ReuseSection(PathHeader* path, const PathSection* section, int32_t newSection, int32_t direction,
                  bool handsOff, double steering) {
  if ((section->StatusFlags & kSectionFresh) || section->Command == kCommandNone) return true;
  if (section->Direction != direction) return false;
  if (!section->StartPoint) return true;
  if (newSection) return false;
  if (handsOff) return section->Command == kCommandHandsOff;
  const PathPoint* last = LastPoint(path);
  const int32_t steered = path->SpineVehicle->SteeredSpineUnit;
  const double turned =
      modAngle(UnitLocationsOf(section->StartPoint)[steered].Angle - UnitLocationsOf(last)[steered].Angle);
  if (std::fabs(turned) > kHalfPi) return false;
  if (section->Model && section->TotalSteps >= section->Model->MaxPathSectionSteps / 2) return false;
  if (section->Command != kCommandSteered) return false;
  const double r = section->RequestedSteeringAngle;
  if (r == steering) return true;
  if (last->StatusFlags & kPointSteeringSettled) return false;
  const double p = last->PhysicalSteeringAngle;
  return (r > p && steering >= p) || (r < p && steering <= p);
}

}  // namespace

int32_t ClassicDriveStart(PathHeader* path) {
  if (!path) return 1;
  CopyTosChar(kSource, __LINE__, &path->HostData.StatusText, u"");
  path->ActiveMainReport = nullptr;
  path->ActiveSubReport = nullptr;
  return 1;
}

int32_t ClassicMove(PathHeader* path, int32_t newSection, int32_t direction, int32_t handsOff, double steering,
                    double distance) {
  // 1. A path whose last point failed takes no move until it is mended.
  const PathPoint* last = path ? LastPoint(path) : nullptr;
  if (!last || !(distance >= kNoDistance) || (last->StatusFlags & kPointErrors)) return 1;
  const SpineVehicle* vehicle = path->SpineVehicle;
  if (!vehicle || vehicle->SteeredSpineUnit < 0) return 1;
  const int32_t d = direction == kReverse ? kReverse : kForwards;
  // 2. Hands off only while the steered axle leads.
  const bool rearSteered = SpineUnitOf(path, vehicle->SteeredSpineUnit)->RearSteered != 0;
  const bool leads = rearSteered ? d == kReverse : d == kForwards;
  PathSection* section = LastSection(path);
  const bool free = handsOff && leads;
  double c = 0;
  if (!free) {
    PathModel* model = section ? section->Model : FirstModel(path);
    c = RestrictRequestedSteeringAngle(path, model, section, 0, d, 0, 1, steering);
  }
  // 3.
  if (section && ReuseSection(path, section, newSection, d, free, c))
    PathDropLocationDetails(path, section);
  else
    section = CreatePathSection(path, nullptr, nullptr);
  if (!section) return -1;
  // 4.
  section->RequestedSteeringAngle = c;
  section->Direction = d;
  section->DriveMode = 0;
  section->Command = free ? kCommandHandsOff : kCommandSteered;
  section->RequestedLengthInDU += distance * (section->Model ? section->Model->StorageIntervalInDU : 0);
  // 5.
  return CalculateSectionSteps(path, section, 0);
}

int32_t ClassicDriveFinish(PathHeader* path) {
  if (!path) return 1;
  WritePathToDrawing(path, 1);
  return 1;
}
