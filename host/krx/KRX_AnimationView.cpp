#include "host/krx/KRX_AnimationView.h"

#include <cmath>
#include <numbers>

#include "GlobalVariables.h"
#include "PathModel.h"
#include "Paths.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegrees = 180.0 / kPi;
// Value-prompt ids.
constexpr int32_t kPromptCommand = 100;
constexpr int32_t kPromptSteer = 200, kPromptSteerOn = 202, kPromptTurnOut = 201;
constexpr int32_t kPromptBearing = 300, kPromptBearingOn = 302, kPromptHeadingOut = 301;
constexpr int32_t kPromptRelative = 800, kPromptRelativeOn = 802;
constexpr int32_t kLinePickCommand = 1115;
constexpr int32_t kDriveToPointCommand = 1100;
constexpr int32_t kBearingDriveFlags = 16;
constexpr int32_t kPassTargetStop = 0x100;

double Normal(double angle) {
  angle = std::fmod(angle, 2 * kPi);
  if (angle > kPi) angle -= 2 * kPi;
  if (angle <= -kPi) angle += 2 * kPi;
  return angle;
}

bool PromptValue(int32_t id, double* value) { return GetValuePromptValue(id, value) == 1; }
bool PromptOn(int32_t id) {
  double on = 0;
  return PromptValue(id, &on) && on != 0;
}

// A bearing measured from north clockwise (degrees) as an angle from the x
// axis counter-clockwise (radians).
double FromNorthClockwise(double degrees) { return (90.0 - degrees) / kDegrees; }
double ToNorthClockwise(double radians) {
  double degrees = 90.0 - radians * kDegrees;
  degrees = std::fmod(degrees, 360.0);
  return degrees < 0 ? degrees + 360.0 : degrees;
}

// The heading of a unit at a point: along the unit from rear to front.
double HeadingOf(const PathPoint* point, int32_t unit) { return UnitLocationsOf(point)[unit].Angle + kPi; }

void WriteBack(const PathHeader* path) {
  const PathPoint* last = LastPoint(path);
  if (!last) return;
  SetValuePromptValue(kPromptHeadingOut, ToNorthClockwise(HeadingOf(last, 0)));
  const PathSection* section = LastSection(path);
  double turn = 0;
  if (section && section->StartPoint) turn = Normal(HeadingOf(last, 0) - HeadingOf(section->StartPoint, 0));
  SetValuePromptValue(kPromptTurnOut, turn * kDegrees);
}

}  // namespace

int32_t InteractiveDriveHandlerResetPath(PathHeader* path, int32_t keptSections) {
  if (!path) return 1;
  int32_t count = 0;
  for (PathSection* s = FirstSection(path); s; s = NextSection(s)) ++count;
  // From the end backwards, so that each drop leaves a path that ends with
  // a driven section.
  for (; count > keptSections && count > 0; --count) PathDropSection(path, LastSection(path), 0);
  return 1;
}

int32_t InteractiveDriveHandler(PathHeader* path, int32_t* command, int32_t* direction, const sPoint* picked,
                                PathSection** section) {
  if (section) *section = nullptr;
  if (!path || !picked || !LastPoint(path)) return -1;
  double asked = 0;
  if (PromptValue(kPromptCommand, &asked) && static_cast<int32_t>(asked) == kLinePickCommand) {
    if (command) *command = kLinePickCommand;
    return 1;
  }
  const PathPoint* last = LastPoint(path);
  const int32_t units = UnitCountOf(path);
  const sPoint& lead = UnitLocationsOf(last)[0].Point;
  const PathModel* model = LastModel(path);
  const double tolerance = model ? model->MaxDriveToErrorInDU : 0;
  const double dx = picked->x - lead.x, dy = picked->y - lead.y;
  // A point at the path's end asks for nothing new.
  if (dx * dx + dy * dy <= 10.0 * tolerance * tolerance) {
    WriteBack(path);
    return 1;
  }
  int32_t travel = direction ? *direction : 0;
  const double offLead = std::fabs(Normal(std::atan2(dy, dx) - HeadingOf(last, 0)));
  const sPoint& rear = UnitLocationsOf(last)[units > 0 ? units - 1 : 0].Point;
  const double offRear =
      std::fabs(Normal(std::atan2(picked->y - rear.y, picked->x - rear.x) - HeadingOf(last, units > 0 ? units - 1 : 0)));
  if (offLead > 0.75 * kPi && offRear > 0.25 * kPi)
    travel = 1;
  else if (offLead <= 0.25 * kPi)
    travel = 0;
  if (direction) *direction = travel;

  PathSection* current = LastSection(path);
  if (!current || !(current->StatusFlags & kSectionFresh) || current->Command != kCommandNone)
    current = CreatePathSection(path, nullptr, nullptr);
  if (!current) return -1;
  current->Direction = travel;

  const int32_t mode = command ? *command : kDriveToPointCommand;
  double value = 0;
  bool bearingGiven = false;
  double bearing = 0;
  if (PromptOn(kPromptSteerOn) && PromptValue(kPromptSteer, &value)) {
    bearing = HeadingOf(last, 0) + value / kDegrees;
    bearingGiven = true;
  } else if (PromptOn(kPromptBearingOn) && PromptValue(kPromptBearing, &value)) {
    bearing = FromNorthClockwise(value);
    bearingGiven = true;
  } else if (PromptOn(kPromptRelativeOn) && PromptValue(kPromptRelative, &value)) {
    bearing = std::atan2(dy, dx) + value / kDegrees;
    bearingGiven = true;
  } else if (mode == 1101 && Settings && Settings->PickedDriveBearingActive) {
    bearing = Settings->PickedDriveBearing;
    bearingGiven = true;
  } else if (mode == 1101 && Settings && Settings->PresetDriveBearingActive) {
    bearing = FromNorthClockwise(Settings->PresetDriveBearing);
    bearingGiven = true;
  }
  const bool toPoint = !PromptValue(kPromptCommand, &asked) || static_cast<int32_t>(asked) == kDriveToPointCommand;
  if (!bearingGiven && (toPoint || mode == kDriveToPointCommand)) {
    PathCommand(path, '`', 0, 0, picked->x, picked->y, 0, current);
  } else if (!bearingGiven) {
    PathCommand(path, 'a', 0, 0, picked->x, picked->y, 0, current);
  } else {
    current->Command = kCommandBearing;
    current->RequestedBearing = bearing;
    current->RequestedDriveFlags |= kBearingDriveFlags;
    current->RequestedPoint = *picked;
    current->StopFlags = kPassTargetStop;
    CalculateSectionSteps(path, current, 1);
  }
  WriteBack(path);
  if (section) *section = current;
  return 1;
}
