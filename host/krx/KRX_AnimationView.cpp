/*
 * Adds one interactive step to a driven path and sets the host's view for animation cameras. The
 * drive handler reads the value prompts, picks the travel direction, fills or creates the path's
 * last section, drives it, and writes the resulting heading and turn back to the prompts. The
 * camera code works out an eye and a target from a path point and passes them through SetCamera
 * and SetUpCameraView to the host. Stored views live in a list in the drawing's settings, where
 * the base view must be saved before the default view can be derived from it.
 */
#include "host/krx/KRX_AnimationView.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <variant>

#include "Animation3d.h"
#include "DrawingSettings.h"
#include "GlobalVariables.h"
#include "PathModel.h"
#include "Paths.h"
#include "Visibility.h"
#include "host/krx/KRX_Views.h"
#include "kovex/kved.h"
#include "host/krx/KRX_Lists.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDegrees = 180.0 / kPi;
// Value-prompt ids.
constexpr int32_t kPromptCommand = 100;
// A typed value counts only while its matching "On" prompt holds a nonzero value. The "Out"
// prompts are written by WriteBack and are not read here.
constexpr int32_t kPromptSteer = 200, kPromptSteerOn = 202, kPromptTurnOut = 201;
constexpr int32_t kPromptBearing = 300, kPromptBearingOn = 302, kPromptHeadingOut = 301;
constexpr int32_t kPromptRelative = 800, kPromptRelativeOn = 802;
// The drive model's overturn angle (degrees), the length of a step to a
// bearing, the lengths driven before and after turning past the bearing,
// and the rear steering of the step (0 to 1, 0.5 straight).
constexpr int32_t kPromptOverturnAngle = 501;
constexpr int32_t kPromptLength = 600, kPromptSideOverturn = 700, kPromptForwardOverturn = 701;
constexpr int32_t kPromptRearSteering = 900;
constexpr double kMostOverturnDegrees = 90;
// Lengths beyond this (drawing units) are taken as this.
constexpr double kMostLength = 1e7;
constexpr int32_t kLinePickCommand = 1115;
constexpr int32_t kDriveToPointCommand = 1100;
constexpr int32_t kBearingDriveFlags = 16;
constexpr int32_t kPassTargetStop = 0x100;

// Brings an angle into the range above -pi up to and including pi. fmod keeps the sign of its
// input, so both ends need correcting: 270 degrees becomes -90, and -180 becomes 180.
double Normal(double angle) {
  angle = std::fmod(angle, 2 * kPi);
  if (angle > kPi) angle -= 2 * kPi;
  if (angle <= -kPi) angle += 2 * kPi;
  return angle;
}

// The value may be used only when this returns true; an infinite or NaN entry counts as no entry.
bool PromptValue(int32_t id, double* value) { return GetValuePromptValue(id, value) == 1 && std::isfinite(*value); }
// A value of the prompt within bounds; `fallback` when it holds none.
double BoundedPromptValue(int32_t id, double low, double high, double fallback) {
  // The bounds apply to the typed value alone. The fallback is returned as it stands, so callers
  // must pass one that already suits them.
  double value = 0;
  if (!PromptValue(id, &value)) return fallback;
  return std::clamp(value, low, high);
}
bool PromptOn(int32_t id) {
  double on = 0;
  return PromptValue(id, &on) && on != 0;
}

// A bearing measured from north clockwise (degrees) as an angle from the x
// axis counter-clockwise (radians).
double FromNorthClockwise(double degrees) { return (90.0 - degrees) / kDegrees; }
// The inverse of FromNorthClockwise, with a negative remainder lifted by a full turn. An angle of
// pi (due west) gives 90 - 180 = -90, which is returned as 270.
double ToNorthClockwise(double radians) {
  double degrees = 90.0 - radians * kDegrees;
  degrees = std::fmod(degrees, 360.0);
  return degrees < 0 ? degrees + 360.0 : degrees;
}

// The heading of a unit at a point: along the unit from rear to front.
double HeadingOf(const PathPoint* point, int32_t unit) { return UnitLocationsOf(point)[unit].Angle + kPi; }

// Shows the lead unit's heading at the path's end and the turn made over the last section. A path
// without points leaves both prompts as they were.
void WriteBack(const PathHeader* path) {
  const PathPoint* last = LastPoint(path);
  if (!last) return;
  SetValuePromptValue(kPromptHeadingOut, ToNorthClockwise(HeadingOf(last, 0)));
  const PathSection* section = LastSection(path);
  double turn = 0;
  // The turn is the net change of heading, counter-clockwise positive, so it cannot show more than
  // half a turn: a section that swings 270 degrees to the left reads as -90.
  if (section && section->StartPoint) turn = Normal(HeadingOf(last, 0) - HeadingOf(section->StartPoint, 0));
  SetValuePromptValue(kPromptTurnOut, turn * kDegrees);
}

}  // namespace

// Cuts the path back to its first keptSections sections so that a step can be driven again. With 2
// kept out of 5, the third section and those after it go. A null path is accepted and also gives
// 1.
int32_t InteractiveDriveHandlerResetPath(PathHeader* path, int32_t keptSections) {
  if (!path) return 1;
  PathSection* first = FirstSection(path);
  // Leaves first on the earliest section to drop, or null when the path has no more sections than
  // are to be kept, in which case nothing is dropped.
  for (int32_t kept = 0; first && kept < keptSections; ++kept) first = NextSection(first);
  // The sections kept stay driven: the path ends where the step started.
  if (first) PathDropSectionToEnd(path, first);
  return 1;
}

// Drives the next step of the path towards the picked point. It gives -1 when there is no path,
// picked point or starting point, or no section can be made. A result of 1 with a null section
// means that no step was driven: the line pick was asked for, or the point lay at the path's end.
int32_t InteractiveDriveHandler(PathHeader* path, int32_t* command, int32_t* direction, const sPoint* picked,
                                PathSection** section) {
  if (section) *section = nullptr;
  if (!path || !picked || !LastPoint(path)) return -1;
  double asked = 0;
  // A request for the line pick ends the call before the path is touched; the caller learns of it
  // through the command it passed in.
  if (PromptValue(kPromptCommand, &asked) && static_cast<int32_t>(asked) == kLinePickCommand) {
    if (command) *command = kLinePickCommand;
    return 1;
  }
  const PathPoint* last = LastPoint(path);
  const int32_t units = UnitCountOf(path);
  const sPoint& lead = UnitLocationsOf(last)[0].Point;
  const PathModel* model = LastModel(path);
  // The test below compares squares, so the radius that counts as "at the end" is the square root
  // of 10, about 3.16, times this tolerance. Without a model the tolerance is 0 and only an exact
  // hit counts.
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
  // The step reverses when the point is more than 135 degrees off the lead unit's heading and also
  // more than 45 degrees off the last unit's heading as seen from that unit. A point within 45
  // degrees of the lead heading drives forward. In between, say at 90 degrees, the caller's
  // direction stays, so the drive does not flip back and forth as the point moves alongside.
  if (offLead > 0.75 * kPi && offRear > 0.25 * kPi)
    travel = 1;
  else if (offLead <= 0.25 * kPi)
    travel = 0;
  if (direction) *direction = travel;

  PathSection* current = LastSection(path);
  // A fresh last section without a command is filled in rather than followed by another, so
  // repeated calls do not leave empty sections in the path.
  if (!current || !(current->StatusFlags & kSectionFresh) || current->Command != kCommandNone)
    current = CreatePathSection(path, nullptr, nullptr);
  if (!current) return -1;
  current->Direction = travel;
  // Without a typed value the section keeps the rear steering it already has.
  current->RequestedRearSteering = BoundedPromptValue(kPromptRearSteering, 0, 1, current->RequestedRearSteering);

  const int32_t mode = command ? *command : kDriveToPointCommand;
  double value = 0;
  // A bearing typed into the value prompt shapes a step to that bearing.
  bool bearingGiven = false;
  double bearing = 0;
  // The first prompt that is switched on and holds a value wins: steer, then bearing, then
  // relative. Steer is added to the lead unit's heading and relative to the line from the lead
  // unit to the picked point, both counter-clockwise, while the bearing is read clockwise from
  // north. A steer of 30 on a heading of 90 degrees thus gives 120.
  if (PromptOn(kPromptSteerOn) && PromptValue(kPromptSteer, &value)) {
    bearing = HeadingOf(last, 0) + value / kDegrees;
    bearingGiven = true;
  } else if (PromptOn(kPromptBearingOn) && PromptValue(kPromptBearing, &value)) {
    bearing = FromNorthClockwise(value);
    bearingGiven = true;
  } else if (PromptOn(kPromptRelativeOn) && PromptValue(kPromptRelative, &value)) {
    bearing = std::atan2(dy, dx) + value / kDegrees;
    bearingGiven = true;
  }
  // Without one, the bearing drive arrives at the picked point on the
  // bearing of its picked line or the bearing it was started with.
  bool arrivalGiven = false;
  double arrival = 0;
  // A picked line's bearing takes precedence over the preset one. It is used as it stands, as an
  // angle from the x axis, whereas the preset is in degrees clockwise from north and has to be
  // converted.
  if (mode == 1101 && Settings && Settings->PickedDriveBearingActive) {
    arrival = Settings->PickedDriveBearing;
    arrivalGiven = true;
  } else if (mode == 1101 && Settings && Settings->PresetDriveBearingActive) {
    arrival = FromNorthClockwise(Settings->PresetDriveBearing);
    arrivalGiven = true;
  }
  // The command prompt can ask for a plain drive to the point even when the caller's mode is 1101;
  // an arrival bearing found above is then left unused.
  const bool toPoint = mode == kDriveToPointCommand ||
                       (PromptValue(kPromptCommand, &asked) && static_cast<int32_t>(asked) == kDriveToPointCommand);
  if (!bearingGiven && (toPoint || !arrivalGiven)) {
    PathCommand(path, '`', 0, 0, picked->x, picked->y, 0, current);
  } else if (!bearingGiven) {
    // The bearing goes onto the section before the command runs, because the call itself carries
    // just the point and the section.
    current->RequestedBearing = Normal(arrival);
    PathCommand(path, 'a', 0, 0, picked->x, picked->y, 0, current);
  } else {
    current->Command = kCommandBearing;
    current->RequestedBearing = bearing;
    current->RequestedDriveFlags |= kBearingDriveFlags;
    current->RequestedPoint = *picked;
    // This assignment replaces the section's earlier stop conditions, so it must come before the
    // length stop is added below.
    current->StopFlags = kPassTargetStop;
    // A length ends the step there, whether or not it reached the bearing.
    current->RequestedLengthInDU = BoundedPromptValue(kPromptLength, 0, kMostLength, 0);
    if (current->RequestedLengthInDU > 0) current->StopFlags |= kStopLength;
    current->RequestedSideOverturnInDU = BoundedPromptValue(kPromptSideOverturn, 0, kMostLength, 0);
    current->RequestedForwardOverturnInDU = BoundedPromptValue(kPromptForwardOverturn, 0, kMostLength, 0);
    // The model holds the angle in thousandths of a degree: 45.5 is stored as 45500. With no typed
    // value the model keeps its angle, unlike the lengths above, which fall back to 0. It has to
    // be set before the steps are calculated.
    if (PathModel* model = current->Model; model && PromptValue(kPromptOverturnAngle, &value))
      model->MaxOverturnAngle =
          static_cast<int32_t>(std::lround(std::clamp(value, 0.0, kMostOverturnDegrees) * 1000.0));
    CalculateSectionSteps(path, current, 1);
  }
  WriteBack(path);
  if (section) *section = current;
  return 1;
}

// ---------------------------------------------------------------------------
// Animation views and cameras.

namespace {

constexpr char kViewSource[] = "HOST\\KRX\\ANIMATIONVIEW";
// The two views kept by this code have negative ids, which keeps them apart from the named views,
// numbered from 1 upwards.
constexpr int32_t kBaseViewId = -1;
constexpr int32_t kDefaultViewId = -2;
constexpr int32_t kCameraViewFlags = 4 | 8;
// The frame of the lens rule: a 35 mm by 26 mm picture.
constexpr double kFrameHeight = 35.0, kFrameWidth = 26.0;
constexpr double kDriversEyeLens = 50.0;
constexpr double kDefaultViewLens = 18.0;
constexpr double kMirrorLens = 28.0;
constexpr double kMirrorTargetMetres = 10.0;
constexpr double kMirrorTurn = 0.2;
constexpr double kMirrorClearanceMetres = 0.5;
constexpr double kAheadMetres = 20.0;
// The cross product of two steps must pass this before it counts as a turn; smaller values are
// treated as straight travel.
constexpr double kTurnSense = 1e-8;
constexpr double kEyeOfBodyHeight = 0.95;

bool Finite(const sPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
sPoint Minus(const sPoint& a, const sPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
sPoint Cross(const sPoint& a, const sPoint& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const sPoint& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
sPoint Normalised(const sPoint& a) {
  const double l = Length(a);
  return l > 0 ? sPoint{a.x / l, a.y / l, a.z / l} : a;
}

// Drawing units per metre of a path's drawing.
double MetreFactor(const PathHeader* path) { return PathScale(path) * 1e6; }

void AppendView(DrawingSettings* settings, AnimationView* view) {
  LinkedList* list = &settings->AnimationViews;
  AppendToList(list, view);
}

// The view joins the settings' list at once, before its values are filled in, so callers copy the
// values straight afterwards. Gives null when the memory cannot be had.
AnimationView* NewView(DrawingSettings* settings, int32_t id, const char16_t* name) {
  auto* view = static_cast<AnimationView*>(
      AllocateMemory(kStructIdAnimationView, sizeof(AnimationView), kViewSource, __LINE__));
  if (!view) return nullptr;
  view->ID = id;
  if (name) CopyTosChar(kViewSource, __LINE__, &view->Name, name);
  AppendView(settings, view);
  return view;
}

// The width-to-height ratio of the host's screen (1 when it cannot be told).
double ScreenAspect() {
  KvEdValue value;
  // Both sizes must be positive, which keeps the division from failing on an empty screen size.
  if (kvedGetVar(u"SCREENSIZE", value) == kKvNormal)
    if (const auto* size = std::get_if<KvGePoint2d>(&value); size && size->y > 0 && size->x > 0)
      return size->x / size->y;
  return 1.0;
}

// The current host view into the view's fields from the flags to the
// twist; the other fields stay.
bool ReadHostView(AnimationView* view) { return GetCADView(ScreenAspect(), view) == 1; }

// The fields a view compares and copies: from the flags to the last value.
void CopyViewValues(AnimationView* to, const AnimationView* from) {
  to->Flags = from->Flags;
  to->ImageStyle = from->ImageStyle;
  to->Camera = from->Camera;
  to->Target = from->Target;
  to->ViewDir = from->ViewDir;
  to->FrontClipDistance = from->FrontClipDistance;
  to->BackClipDistance = from->BackClipDistance;
  to->LensLength = from->LensLength;
  to->ViewHeight = from->ViewHeight;
  to->ViewWidth = from->ViewWidth;
  to->ViewTwist = from->ViewTwist;
  to->ViewCentre = from->ViewCentre;
  to->UpVector = from->UpVector;
  to->LastViewValue = from->LastViewValue;
}

// Sets a camera view on the host: 1, or the host's failure; 0 when no view
// can be made of the values.
int32_t SetCamera(const sPoint& camera, const sPoint& target, double lens, bool reversed = false) {
  // A temporary view is used, so moving the camera from frame to frame adds nothing to the
  // settings' list.
  AnimationView view{};
  if (!SetUpCameraView(&view, camera, target, lens, CurrentDrawingSettingsPtr())) return 0;
  // Only the view direction is turned round; the up vector and the view's size keep the values
  // worked out for the direction before the turn.
  if (reversed) view.ViewDir = {-view.ViewDir.x, -view.ViewDir.y, -view.ViewDir.z};
  return ChangeCADView(&view);
}

// The unit's location at the point, or null for a unit the point lacks.
const UnitLocation* LocationOf(const PathPoint* point, int32_t unit) {
  // An index equal to the unit count is let through on purpose of the caller VehicleTargetPoint,
  // which asks for the location after the last unit as the vehicle's rear.
  if (!point || unit < 0 || unit > PathPointUnitCount(point)) return nullptr;
  return &UnitLocationsOf(point)[unit];
}

// Falls back to the first unit when there is no vehicle or its steered unit lies outside the
// path's units.
int32_t SteeredUnit(const PathHeader* path) {
  const int32_t steered = path && path->SpineVehicle ? path->SpineVehicle->SteeredSpineUnit : 0;
  return steered >= 0 && steered < UnitCountOf(path) ? steered : 0;
}

// The unit the camera follows, held to the vehicle.
int32_t CameraUnit(const PathHeader* path, int32_t unit) {
  const int32_t units = UnitCountOf(path);
  if (unit < 0 || unit >= units) return SteeredUnit(path);
  return unit;
}

// The driver's eye at the point: over the steered unit's location, moved by
// the driver-eye offsets in the unit's frame, at eye height above the
// ground there.
sPoint DriversEye(PathHeader* path, const PathPoint* point) {
  const int32_t unit = SteeredUnit(path);
  const UnitLocation* at = LocationOf(point, unit);
  if (!at || !path->SpineVehicle) return {};
  const SpineVehicle* vehicle = path->SpineVehicle;
  const double x = vehicle->PilotOffsetX, y = vehicle->PilotOffsetY;
  // The unit's angle runs from front to rear, opposite to its heading, so a positive x offset
  // moves the eye backwards and a positive y offset moves it to the right of the heading. With
  // heading 0 the angle is pi, and an offset of (2, 0) puts the eye 2 behind the location.
  const double distance = std::sqrt(x * x + y * y), angle = std::atan2(y, x) + at->Angle;
  double height = vehicle->PilotOffsetZ;
  double bodyMax = 0, bodyMin = 0;
  // An eye offset exactly equal to the body's top would sit on the roof, so it is lowered to 95
  // percent of the height: 3.0 becomes 2.85.
  if (CaluclateSpineVehiclesNuturalBodyHeight(path, unit, &bodyMax, &bodyMin) == 1 && bodyMax == height)
    height = kEyeOfBodyHeight * bodyMax;
  return {at->Point.x + distance * std::cos(angle), at->Point.y + distance * std::sin(angle),
          height + at->Elevation};
}

// The point of the vehicle a camera looks at: 1 the driver's eye for the
// first unit, else the unit's location; 2 half-way to the next unit (the
// rear location for the last); 3 the next unit's location.
sPoint VehicleTargetPoint(PathHeader* path, const PathPoint* point, int32_t unit, int32_t which) {
  const UnitLocation* at = LocationOf(point, unit);
  if (!at) return {};
  const UnitLocation* next = LocationOf(point, unit + 1);
  // With no next location the unit stands in for it, so kinds 2 and 3 both end at the unit's own
  // position.
  if (!next) next = at;
  switch (which) {
    case 2:
      return {(at->Point.x + next->Point.x) / 2, (at->Point.y + next->Point.y) / 2, at->Point.z + at->Elevation};
    case 3:
      return {next->Point.x, next->Point.y, next->Point.z + next->Elevation};
    default:
      if (unit == 0) return DriversEye(path, point);
      return {at->Point.x, at->Point.y, at->Point.z + at->Elevation};
  }
}

// The heading of a unit: along it from rear to front.
double UnitHeading(const PathPoint* point, int32_t unit) {
  const UnitLocation* at = LocationOf(point, unit);
  return at ? at->Angle + kPi : 0;
}

// Uses the same direction value, 1, that the drive handler stores on a reversing section. A null
// point or one without a section counts as driving forward.
bool Reversing(const PathPoint* point) { return point && point->Section && point->Section->Direction == 1; }

// The mirror view at the point: the outside mirror on the side the vehicle
// turns to over its next two steps, looking back along the vehicle.
int32_t MirrorView(PathHeader* path, const PathPoint* point) {
  const int32_t unit = SteeredUnit(path);
  const UnitLocation* at = LocationOf(point, unit);
  if (!at || !path->SpineVehicle) return 0;
  const PathPoint* second = NextPoint(point);
  const PathPoint* third = second ? NextPoint(second) : nullptr;
  // Stays 0, meaning straight, when fewer than two steps follow. Otherwise its sign follows the
  // direction of movement, so in reverse a negative value is a swing towards the vehicle's own
  // left. Heading along x and backing by (-1, 0) and then (-1, 0.1) gives -0.1, and the left
  // mirror is taken.
  double sense = 0;
  if (second && third) {
    const sPoint a = Minus(LocationOf(second, unit)->Point, at->Point);
    const sPoint b = Minus(LocationOf(third, unit)->Point, LocationOf(second, unit)->Point);
    sense = a.x * b.y - a.y * b.x;
  }
  const bool passenger = (path->AnimationFlags & kAnimationPassengerMirror) != 0;
  // The passenger flag matters just when the travel is nearly straight: a sense of 0 is below
  // 1e-8, giving the left mirror with the flag, but not below -1e-8, giving the right mirror
  // without it.
  const bool left = sense < (passenger ? kTurnSense : -kTurnSense);
  const double f = MetreFactor(path);
  const double heading = at->Angle + kPi;
  // Half the clearance falls on either side: a vehicle 2.5 m wide has its mirror 1.5 m from the
  // centre line, 0.25 m outside the body. The sign is positive to the left of the heading.
  const double side = (path->SpineVehicle->OverallWidth + kMirrorClearanceMetres * f) / 2 * (left ? 1 : -1);
  const double back = path->SpineVehicle->PilotOffsetX;
  const sPoint eye = DriversEye(path, point);
  const sPoint mirror{at->Point.x - back * std::cos(heading) - side * std::sin(heading),
                      at->Point.y - back * std::sin(heading) + side * std::cos(heading), eye.z};
  // Backwards, turned towards the vehicle.
  const double look = heading + kPi + (left ? kMirrorTurn : -kMirrorTurn);
  // The turn of 0.2 radians brings the sight line about 2 m inwards over the 10 m to the target.
  // The target shares the mirror's z, so the view is level.
  const sPoint target{mirror.x + kMirrorTargetMetres * f * std::cos(look),
                      mirror.y + kMirrorTargetMetres * f * std::sin(look), mirror.z};
  return SetCamera(mirror, target, kMirrorLens, true);
}

// The driver's view at the point, as the path's animation flags ask.
int32_t DriversView(PathHeader* path, PathPoint* point, double lookAhead) {
  if (!path || !point || UnitCountOf(path) == 0) return 0;
  const int32_t flags = path->AnimationFlags;
  // Reversing without the mirror flag carries on below and looks along the unit's heading, since
  // the look along the path is for forward travel.
  if (Reversing(point) && (flags & kAnimationMirrorWhenReversing)) return MirrorView(path, point);
  const int32_t unit = SteeredUnit(path);
  const sPoint eye = DriversEye(path, point);
  const double f = MetreFactor(path);
  const double heading = UnitHeading(point, unit);
  sPoint target{};
  if ((flags & kAnimationLookAlongPath) && !Reversing(point)) {
    // The look-ahead is in metres and is turned into drawing units here, to compare with the
    // distances stored on the points; zero or less means 20 m.
    const double wanted = (lookAhead > 0 ? lookAhead : kAheadMetres) * f;
    const double start = point->DistanceFromStartofPathInDU;
    const PathPoint* last = point;
    const PathPoint* found = nullptr;
    // The search ends at the first point far enough along or at the first reversing point, because
    // beyond that the path doubles back and would pull the view round.
    for (const PathPoint* p = NextPoint(point); p; p = NextPoint(p)) {
      if (Reversing(p)) break;
      last = p;
      if (p->DistanceFromStartofPathInDU - start >= wanted) {
        found = p;
        break;
      }
    }
    if (found) {
      target = LocationOf(found, unit)->Point;
    } else {
      // Past the end: along the last step.
      const PathPoint* before = last != point ? PreviousPoint(last) : nullptr;
      const sPoint end = LocationOf(last, unit)->Point;
      sPoint direction{std::cos(heading), std::sin(heading), 0};
      if (before && LocationOf(before, unit)) direction = Normalised(Minus(end, LocationOf(before, unit)->Point));
      // What the path did not cover is added in a straight line: with 20 m wanted and 12 m of path
      // left, the target lies 8 m beyond the last point. If no forward point follows, the full
      // length is laid along the heading.
      const double remaining = wanted - (last->DistanceFromStartofPathInDU - start);
      target = {end.x + direction.x * remaining, end.y + direction.y * remaining, 0};
    }
  } else {
    double angle = heading;
    if (flags & kAnimationLookLeft) angle += kPi / 4;
    if (flags & kAnimationLookRight) angle -= kPi / 4;
    target = {eye.x + kAheadMetres * f * std::cos(angle), eye.y + kAheadMetres * f * std::sin(angle), 0};
  }
  // Replaces the ground z of either branch, so the driver's sight line stays level at eye height.
  target.z = eye.z;
  return SetCamera(eye, target, kDriversEyeLens);
}

// The path's animation flags from a driver's-eye camera.
void SetDriversFlags(PathHeader* path, const AnimationCamera* camera) {
  // The view flags are cleared first, so choices of a previous camera do not linger; the path's
  // other animation flags are kept.
  int32_t flags = path->AnimationFlags & ~kAnimationViewFlags;
  switch (camera->TargetKind) {
    case 3: flags |= kAnimationLookAlongPath; break;
    case 9: flags |= kAnimationLookLeft; break;
    case 10: flags |= kAnimationLookRight; break;
    default: break;
  }
  if (camera->Options & kCameraMirrorViewWhenReversing) flags |= kAnimationMirrorWhenReversing | kAnimationMirrorInUse;
  const bool rightSeat = path->SpineVehicle && path->SpineVehicle->PilotOffsetY >= 0;
  const bool passengerDefault = (camera->Options & kCameraDefaultMirrorIsPassengerMirror) != 0;
  // In MirrorView this flag means the left mirror on a straight. A right-hand seat with the
  // passenger mirror as default sets it, and so does a left-hand seat with the driver's own mirror
  // as default; the two other combinations leave it clear, giving the right mirror.
  if (rightSeat == passengerDefault) flags |= kAnimationPassengerMirror;
  path->AnimationFlags = flags;
}

// Places the camera at a fixed distance behind, beside and above the followed unit, measured along
// that unit's heading, so it swings round with the vehicle. The camera's own lengths are in metres
// and the host's in drawing units, with f converting between them.
int32_t TrackingView(PathHeader* path, PathPoint* point, AnimationCamera* camera) {
  const int32_t unit = CameraUnit(path, camera->Unit);
  const double h = UnitHeading(point, unit);
  const double f = MetreFactor(path);
  const sPoint target = VehicleTargetPoint(path, point, unit, camera->VehicleTargetPoint);
  if (camera->DeriveOffsets) {
    const double dx = target.x / f - camera->CameraLocation.x, dy = target.y / f - camera->CameraLocation.y;
    // The distance behind is the part of the camera-to-target line that runs along the heading,
    // and the side offset is the rest. With heading 0, target (10, 5) and camera (0, 8), it is 10
    // behind and 3 to the side. The stored offset supplies the sign, positive being left; max
    // keeps rounding from passing a negative number to the square root.
    const double behind = dx * std::cos(h) + dy * std::sin(h);
    const double side = std::sqrt(std::max(0.0, dx * dx + dy * dy - behind * behind));
    camera->DistanceBehind = behind;
    camera->SideOffset = camera->SideOffset < 0 ? -side : side;
    // Cleared so that the offsets are derived once and then held for the following frames.
    camera->DeriveOffsets = 0;
  }
  const double b = camera->DistanceBehind * f, s = camera->SideOffset * f;
  const sPoint at{target.x - b * std::cos(h) - s * std::sin(h), target.y - b * std::sin(h) + s * std::cos(h),
                  target.z + camera->Height * f};
  const int32_t result = SetCamera(at, target, camera->LensLength);
  // The position goes back into the camera in metres, which is also what a later derivation of the
  // offsets starts from.
  camera->CameraLocation = {at.x / f, at.y / f, at.z / f};
  camera->TargetPoint = {target.x / f, target.y / f, target.z / f};
  return result;
}

// Keeps the camera in place and aims it at the vehicle for target kind 1, or at the stored target
// point otherwise; kinds 4 and 5 set no view. The factor f turns the camera's coordinates into
// drawing units, and is 1 when they already are.
int32_t FixedView(PathHeader* path, PathPoint* point, AnimationCamera* camera, double f) {
  const sPoint at{camera->CameraLocation.x * f, camera->CameraLocation.y * f, camera->CameraLocation.z * f};
  switch (camera->TargetKind) {
    case 1:
      if (!path || !point) return 0;
      return SetCamera(at, VehicleTargetPoint(path, point, CameraUnit(path, camera->Unit), camera->VehicleTargetPoint),
                       camera->LensLength);
    case 4:
    case 5:
      return 0;
    default:
      return SetCamera(at, {camera->TargetPoint.x * f, camera->TargetPoint.y * f, camera->TargetPoint.z * f},
                       camera->LensLength);
  }
}

}  // namespace

// Fills a view from an eye, a target and a lens length, and returns false, leaving the view
// untouched, when these cannot define one: a value that is not finite, a lens of zero or less, or
// an eye that lies on the target.
bool SetUpCameraView(AnimationView* view, const sPoint& camera, const sPoint& target, double lens,
                     const DrawingSettings* settings) {
  if (!view || !Finite(camera) || !Finite(target) || !std::isfinite(lens) || !(lens > 0)) return false;
  const sPoint d = Minus(camera, target);
  const double m = Length(d);
  if (!(m > 0) || !std::isfinite(m)) return false;
  view->Camera = camera;
  view->Target = target;
  view->ViewDir = d;
  view->LensLength = lens;
  // Looking straight up or down, the cross product with the vertical is zero and gives no up
  // vector, so the y axis is taken. Otherwise the result is square to the view direction and leans
  // upwards: (3, 0, 4) gives (-0.8, 0, 0.6).
  if (d.x == 0 && d.y == 0)
    view->UpVector = {0, 1, 0};
  else
    view->UpVector = Normalised(Cross(d, Normalised(Cross(d, {0, 0, -1}))));
  // Similar triangles scale the picture to the target's distance: with a 50 mm lens and a target
  // 20 away, the sizes are 35 * 20 / 50 = 14 and 26 * 20 / 50 = 10.4.
  view->ViewHeight = kFrameHeight * m / lens;
  view->ViewWidth = kFrameWidth * m / lens;
  view->ViewCentre = {-view->ViewHeight / 2, -view->ViewWidth / 2, 0};
  view->ViewTwist = 0;
  // Clipping cannot be told from the eye and target, so it comes from the saved base view; without
  // one the view keeps its own values.
  if (const AnimationView* base = FindAnimationView(settings, kBaseViewId)) {
    view->FrontClipDistance = base->FrontClipDistance;
    view->BackClipDistance = base->BackClipDistance;
    view->LastViewValue = base->LastViewValue;
  }
  view->Flags |= kCameraViewFlags;
  if (settings && settings->AnimationPerspectiveMode)
    view->Flags |= 1;
  else
    view->Flags &= ~1;
  if (settings) view->ImageStyle = settings->AnimationImageStyle;
  return true;
}

// Compares exactly, with no tolerance, the same fields that CopyViewValues copies, so a field
// added to one belongs in the other. Id and name are left out, which lets a view just read from
// the host match a stored one. Two nulls match.
bool ViewsMatch(const AnimationView* a, const AnimationView* b) {
  if (!a || !b) return !a && !b;
  const auto same = [](const sPoint& p, const sPoint& q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
  return a->Flags == b->Flags && a->ImageStyle == b->ImageStyle && same(a->Camera, b->Camera) &&
         same(a->Target, b->Target) && same(a->ViewDir, b->ViewDir) &&
         a->FrontClipDistance == b->FrontClipDistance && a->BackClipDistance == b->BackClipDistance &&
         a->LensLength == b->LensLength && a->ViewHeight == b->ViewHeight && a->ViewWidth == b->ViewWidth &&
         a->ViewTwist == b->ViewTwist && same(a->ViewCentre, b->ViewCentre) && same(a->UpVector, b->UpVector) &&
         a->LastViewValue == b->LastViewValue;
}

AnimationView* FindAnimationView(const DrawingSettings* settings, int32_t id) {
  if (!settings) return nullptr;
  for (void* item = settings->AnimationViews.Head; item; item = HeaderOf(item)->Next)
    if (static_cast<AnimationView*>(item)->ID == id) return static_cast<AnimationView*>(item);
  return nullptr;
}

int32_t _impCalculateDefaultViewValues(double targetHeight) {
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  // The default view is built on the saved base view, so this fails with -1 until that has been
  // saved.
  const AnimationView* base = FindAnimationView(settings, kBaseViewId);
  if (!base) return -1;
  AnimationView* view = FindAnimationView(settings, kDefaultViewId);
  if (!view && !(view = NewView(settings, kDefaultViewId, nullptr))) return -1;
  CopyViewValues(view, base);
  const double e = settings->AnimationViewAngle / kDegrees;
  const double s = base->ViewHeight;
  const double twist = base->ViewTwist;
  // Tilts the base view to the set angle above the ground, turned with its twist, with the base
  // view's height as the vector's length. Without twist, at 30 degrees and a height of 100, it is
  // (0, -86.6, 50): seen from the negative y side.
  view->ViewDir = {-std::sin(twist) * std::cos(e) * s, -std::cos(twist) * std::cos(e) * s, std::sin(e) * s};
  view->LensLength = kDefaultViewLens;
  view->Target.z = targetHeight;
  if (settings->AnimationPerspectiveMode)
    view->Flags |= 1;
  else
    view->Flags &= ~1;
  return 1;
}

int32_t _impSaveBaseAndCalculateDefaultViewValues() {
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  if (!settings) return -1;
  AnimationView current{};
  // The host is read before the base view is looked up or made, so a failed read leaves the stored
  // views as they were.
  if (!ReadHostView(&current)) return -1;
  AnimationView* base = FindAnimationView(settings, kBaseViewId);
  if (!base && !(base = NewView(settings, kBaseViewId, nullptr))) return -1;
  CopyViewValues(base, &current);
  // The default view copies this 0 too. A host view read with another image style will not match
  // the base view, so restoring then sets it again.
  base->ImageStyle = 0;
  return _impCalculateDefaultViewValues(base->Target.z);
}

// Having no base view counts as success, as there is nothing to go back to. A host view that
// already matches is left alone; if it cannot be read, the base view is set regardless.
int32_t _impRestoreBaseView() {
  const AnimationView* base = FindAnimationView(CurrentDrawingSettingsPtr(), kBaseViewId);
  if (!base) return 1;
  AnimationView current{};
  if (ReadHostView(&current) && ViewsMatch(&current, base)) return 1;
  return ChangeCADView(base);
}

// Returns the first stored view equal to what the host shows, or null. The base and default views
// are in the same list and can be the answer too.
AnimationView* _impViewExists() {
  const DrawingSettings* settings = CurrentDrawingSettingsPtr();
  AnimationView current{};
  if (!settings || !ReadHostView(&current)) return nullptr;
  for (void* item = settings->AnimationViews.Head; item; item = HeaderOf(item)->Next)
    if (ViewsMatch(&current, static_cast<AnimationView*>(item))) return static_cast<AnimationView*>(item);
  return nullptr;
}

int32_t _impSetAnimationView(AnimationView* view) {
  if (view) return ChangeCADView(view);
  const DrawingSettings* settings = CurrentDrawingSettingsPtr();
  const AnimationView* base = FindAnimationView(settings, kBaseViewId);
  const AnimationView* standard = FindAnimationView(settings, kDefaultViewId);
  // A plan view looks straight along z. When the setting keeps the user's own view, a plan still
  // gives way to the default view; without a default view, or with a base view that is not a plan,
  // the base view is restored.
  const bool plan = base && base->ViewDir.x == 0 && base->ViewDir.y == 0 && base->ViewDir.z != 0;
  if (standard && (!settings->AnimationSetViewOnlyWhenNotDefined || plan)) return ChangeCADView(standard);
  return _impRestoreBaseView();
}

AnimationView* _impNewAnimationView(const char16_t* name) {
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  if (!settings) return nullptr;
  // Starting from 0 skips the negative ids of the base and default views: ids -1, -2, 1 and 4 lead
  // to 5, and the first named view gets 1.
  int32_t largest = 0;
  for (void* item = settings->AnimationViews.Head; item; item = HeaderOf(item)->Next)
    largest = std::max(largest, static_cast<AnimationView*>(item)->ID);
  AnimationView current{};
  if (!ReadHostView(&current)) return nullptr;
  AnimationView* view = NewView(settings, largest + 1, name);
  if (view) CopyViewValues(view, &current);
  return view;
}

int32_t _impSetDriversEyeView(PathHeader* path, PathPoint* point, int32_t argument, double lookAhead) {
  if (!path || !point) return 0;
  // The argument is the camera's target kind; the mirror flags stay.
  path->AnimationFlags &= ~(kAnimationLookAlongPath | kAnimationLookLeft | kAnimationLookRight);
  // An argument other than 3, 9 or 10 leaves the three look flags off, which gives the view
  // straight ahead. The flags stay on the path after the call.
  if (argument == 3) path->AnimationFlags |= kAnimationLookAlongPath;
  if (argument == 9) path->AnimationFlags |= kAnimationLookLeft;
  if (argument == 10) path->AnimationFlags |= kAnimationLookRight;
  return DriversView(path, point, lookAhead);
}

// Picks the view by camera mode and gives 0 when none can be set. The tracking and driver's-eye
// modes need a path with units and a point; the fixed modes can do without, taking the camera's
// coordinates unscaled when there is no path.
int32_t _impSetCameraView(PathHeader* path, PathPoint* point, int32_t, double value, AnimationCamera* camera) {
  if (!camera) return 0;
  switch (camera->CameraMode) {
    case kCameraTracking:
      if (!path || !point || UnitCountOf(path) == 0) return 0;
      return TrackingView(path, point, camera);
    case kCameraDriversEye: {
      if (!path || !point || UnitCountOf(path) == 0) return 0;
      // These target kinds look from the moving driver's eye to a point that stands still, and so
      // leave the path's animation flags alone.
      if (camera->TargetKind == 6 || camera->TargetKind == 7 || camera->TargetKind == 8) {
        const double f = MetreFactor(path);
        return SetCamera(DriversEye(path, point),
                         {camera->TargetPoint.x * f, camera->TargetPoint.y * f, camera->TargetPoint.z * f},
                         kDriversEyeLens);
      }
      SetDriversFlags(path, camera);
      // The camera's own look-ahead comes first, then the caller's value, and DriversView falls
      // back to 20 m when neither is positive.
      return DriversView(path, point, camera->LookAheadDistance > 0 ? camera->LookAheadDistance : value);
    }
    case kCameraFixed:
    case kCameraSightLine:
    case kCameraFixedToo:
      return FixedView(path, point, camera, path ? MetreFactor(path) : 1.0);
    default:
      return 0;
  }
}

int32_t _impSetCameraViewForVisibility(const CorvaldVisibility* visibility, DrawingSettings*) {
  if (!visibility) return 0;
  // The record's points are drawing coordinates already and lie on the
  // ground (their z); the eye and target heights are stored lengths, so
  // they stand above that ground by the owner's drawing-unit factor.
  double scale = 1.0;
  // The owner's scale comes first, then the record's own unit, where 1000 gives a factor of 1; a
  // unit that is zero, negative or not finite leaves the heights unscaled.
  if (visibility->OwnerObject)
    scale = CorvaldCadEntity::LengthScale(visibility->OwnerObject);
  else if (visibility->LengthUnit > 0 && std::isfinite(visibility->LengthUnit))
    scale = visibility->LengthUnit / 1000.0;
  const VisibilityLocation& eye = visibility->Subject;
  const VisibilityLocation& seen = visibility->Object;
  AnimationCamera camera{};
  camera.CameraMode = kCameraSightLine;
  camera.TargetKind = 6;
  camera.LensLength = kDriversEyeLens;
  camera.CameraLocation = {eye.Point.x, eye.Point.y, eye.Point.z + eye.Height * scale};
  camera.TargetPoint = {seen.Point.x, seen.Point.y, seen.Point.z + seen.Height * scale};
  // The factor is 1 because the points are already in drawing units. Target kind 6 takes
  // FixedView's default branch, which needs neither path nor point.
  return FixedView(nullptr, nullptr, &camera, 1.0);
}
