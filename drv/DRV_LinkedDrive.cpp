// Drives linked to a junction: the route request a path sends to the
// junction engine, the drive of a path along such a route, the placing of a
// start or a target by following a route, and the path's answers when the
// junction it is linked to changes.
#include "drv/DRV_LinkedDrive.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CorvaldCadEntity.h"
#include "JunctionAccessors.h"
#include "Junctions.h"
#include "SpineVehicle.h"
#include "drv/DRV_FOLLOW.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_PATHCMD.h"
#include "drv/DRV_PathGrips.h"
#include "dwg/DWG_Drawing.h"
#include "lib_geom.h"

namespace {

// Route vertices this near the route's end are passed over; targets along
// the route lie at least this far apart (micrometres, times the scale).
constexpr double kEndReach = 2500000;
// Both lengths are straight-line distances, not lengths along the route. DriveJunctionRoute also
// passes over a vertex exactly this far from the last target, but keeps one exactly kEndReach from
// the end.
constexpr double kTargetSpacing = 5000000;
// The tolerance with which a point on the circulatory carriageway is found
// again (micrometres, times the scale).
constexpr double kCirculatoryTolerance = 100000;
// The bend percentage and the slice length factor of a junction route, and
// its bend window in slices.
constexpr double kJunctionBendPercentage = 65;
constexpr double kJunctionSliceLengthFactor = 4.0;
constexpr uint32_t kJunctionBendWindow = 30;
// Written to the forward path-unit offset by ApplyFollowSettings and, on its scratch path, by
// PositionPathOnRoute, so that placing by a route and driving along one use the same offset type.
constexpr int32_t kPathOffsetType = 11;
constexpr int32_t kPathOffsetPosition = 10;
constexpr int32_t kLeftHandTraffic = 2;
// Stored vehicle angles are thousandths of a degree: 35000 stands for 35 degrees.
// kDegreesToRadians is still needed before a sine or cosine is taken.
constexpr double kDegreesPerLibraryAngleUnit = 1.0 / 1000;

PathHeader* AsPath(void* record) { return AsPathRecord(record); }

// Guards the casts to Junction below. The kind is read from the record header, so the pointer has
// to be null or point at a record that begins with one.
bool IsJunctionRecord(const void* record) {
  if (!record) return false;
  const int32_t id = HeaderOf(record)->StructID;
  return id == kStructIdJunctionRoundabout || id == kStructIdJunctionIntersection;
}

// The section's own model goes before the path's last one, as the model may change along the path.
// Without a model the step is 0, and tolerances taken as a fraction of it become 0 too.
double StepLengthOf(const PathHeader* path, const PathSection* section) {
  const PathModel* model = section && section->Model ? section->Model : LastModel(path);
  return model ? model->StorageIntervalInDU : 0;
}

// The flags of two links compared without the junction-drive flag.
bool SameLinkPlace(const CommandDetails& a, const CommandDetails& b) {
  // The value is compared exactly, which works because the sections of one drive are all given the
  // same position. The junction-drive flag is masked out because DriveJunctionRoute clears it on
  // the drive's final section while the sections before it keep it.
  return a.ID == b.ID && a.Section == b.Section && a.SubSection == b.SubSection && a.Value == b.Value &&
         (a.Flags & ~kLinkJunctionDrive) == (b.Flags & ~kLinkJunctionDrive);
}

// The first vertex of the section's predecessor to restart a drive from.
PathSection* DriveStartSection(PathHeader* path, int32_t mode) {
  // In mode 1, or when the last section is fresh or has no command yet, that section is the one to
  // be driven, so the drive starts from the one before it. Null means that the drive starts at the
  // path's first point.
  PathSection* section = LastSection(path);
  if (section && (mode == 1 || (section->StatusFlags & kSectionFresh) || section->Command == kCommandNone))
    section = PreviousSection(section);
  return section;
}

// The place of the first unit at the first point, or the zero point when the path has no points.
sPoint StartLocation(const PathHeader* path) {
  const PathPoint* first = FirstPoint(path);
  return first ? UnitLocationsOf(first)[0].Point : sPoint{};
}

int32_t DrivingConvention(const CorvaldCadEntity* junction) {
  return junction ? junction->HostData.DrivingConvention : 0;
}

// Cuts the route before the point nearest the start: the vertex before it
// takes the point, every vertex before that one goes.
void CutRouteStart(sPLine* route, const sPoint& start) {
  // When no nearest point is found the route is left whole.
  sPoint nearest{};
  sPLineVertex* vertex = nullptr;
  if (MinDistanceTosPLine(route, &start, &nearest, nullptr, &vertex, nullptr, nullptr) != 1 || !vertex) return;
  vertex->x = nearest.x;
  vertex->y = nearest.y;
  // A vertex's bulge shapes the segment to the next vertex. That segment has just been shortened,
  // so the old bulge would bend a different arc over the new chord; a straight piece takes its
  // place.
  vertex->Bulge = 0;
  while (route->FirstVertex && route->FirstVertex != vertex) DropsPLineVertex(route->FirstVertex);
}

// Cuts the route after the point nearest the given point, so that it ends
// there: the vertex after it takes the point (the vertex before it when the
// point is that vertex), every vertex after that one goes.
void CutRouteEnd(sPLine* route, const sPoint& end, double tolerance) {
  sPoint nearest{};
  sPLineVertex* vertex = nullptr;
  if (MinDistanceTosPLine(route, &end, &nearest, nullptr, &vertex, nullptr, nullptr) != 1 || !vertex) return;
  // With vertices at 0, 10 and 20 and the end at 13, the vertex found is 10, so 20 is moved back
  // to 13 and the route ends 0, 10, 13. With the end at 10, within the tolerance, vertex 10 itself
  // is kept as the last and 20 goes.
  sPLineVertex* keeper = vertex;
  if (Distance2D(&nearest, &vertex->Point) > tolerance && vertex->Next) keeper = vertex->Next;
  keeper->x = nearest.x;
  keeper->y = nearest.y;
  // The segment that now ends at the moved vertex is shorter than its arc was, so it is made
  // straight. The keeper's own bulge is cleared as well, since no segment follows it.
  if (keeper != vertex) vertex->Bulge = 0;
  keeper->Bulge = 0;
  while (route->LastVertex && route->LastVertex != keeper) DropsPLineVertex(route->LastVertex);
}

// One target of a junction drive: driven to and linked.
void DriveToRouteTarget(PathHeader* path, const sPoint& target, ControlEntity* link, CorvaldCadEntity* junction,
                        int32_t exitArm, int32_t exitLane, int32_t flag, double position) {
  // The section is fetched after the command, because the link belongs on whichever section the
  // command left last.
  PathCommand(path, '`', 0, 0, target.x, target.y, target.z, nullptr);
  PathSection* section = LastSection(path);
  if (!section) return;
  const sPoint centre = IsJunctionRecord(junction) ? static_cast<const Junction*>(junction)->Location : sPoint{};
  // Linked before the checks below, so that a section that fails still carries its link and is
  // found again when the junction changes.
  SetJunctionLink(&section->ControllingObjectData, link ? link->ID : 0,
                  kLinkJunctionDrive | (flag ? kLinkEntrySide : 0), exitArm, exitLane, position, centre);
  // A target the section did not reach marks it failed, so that the
  // path's status tells of it.
  const PathPoint* start = section->StartPoint;
  // Nothing more is judged when the section has no start, its start already carries an error, no
  // point was placed after the start, or the section is already marked failed.
  PathPoint* last = LastPoint(path);
  if (!start || (start->StatusFlags & kPointErrors) || start == last || (section->StatusFlags & kSectionFailed))
    return;
  // Two signs of a missed target: the section's requested point ended up more than a tenth of a
  // step away from it, or the run is over twice the straight distance. For a target 10 m off, a
  // half circle of 15.7 m passes and a loop of 21 m fails.
  const double step = StepLengthOf(path, section);
  const double driven = last->DistanceFromStartofPathInDU - start->DistanceFromStartofPathInDU;
  const sPoint& from = UnitLocationsOf(start)[0].Point;
  if (Distance2D(&section->RequestedPoint, &target) > step / 10 || driven > 2 * Distance2D(&from, &target)) {
    // The target is written back after the placed details are dropped, so the failed section still
    // tells where it was meant to go. The last point is then looked up anew, because the one held
    // in `last` may be among those dropped.
    PathDropLocationDetails(path, section);
    section->RequestedPoint = target;
    section->StatusFlags |= kSectionFailed;
    if (PathPoint* end = LastPoint(path)) end->StatusFlags |= kPointTurnTooTight;
  }
}

}  // namespace

// Arm, lane and flags are narrowed to 16 bits, so they must fit; the arm -1 of the circulatory
// carriageway does. An id of 0 leaves the record unlinked, as the searches for a link reject that
// id.
void SetJunctionLink(CommandDetails* record, int16_t id, int32_t flags, int32_t arm, int32_t lane, double position,
                     const sPoint& centre) {
  if (!record) return;
  record->ID = id;
  record->Flags = static_cast<int16_t>(flags);
  record->Section = static_cast<int16_t>(arm);
  record->SubSection = static_cast<int16_t>(lane);
  record->Value = position;
  record->Point = centre;
}

// ---------------------------------------------------------------------------
// The request

double PathBendRatio(const PathHeader* path) {
  // The largest turn per unit of length the last model allows forwards: a rate of 0.05 over a
  // storage interval of 0.25 gives 0.2. A missing mode, a calculation mode of 3 or not above 0, or
  // an interval not above 0 gives 1, which also keeps the division from meeting zero.
  const PathModel* model = path ? LastModel(path) : nullptr;
  const CalculatedModelMode* mode = model ? model->Modes[kForwards] : nullptr;
  if (!mode || mode->CalculationMode == 3 || mode->CalculationMode <= 0 || model->StorageInterval <= 0) return 1;
  return mode->MaxStepAngularRate / model->StorageInterval;
}

// Fills just those outputs whose pointers the caller has set. Without a path nothing is written
// and the answer is still 1; null data gives -1.
int32_t JunctionClearanceCallback(VehiclePathData* data, double) {
  if (!data) return -1;
  PathHeader* path = data->Path;
  if (!path) return 1;
  const PathModel* model = data->Model ? data->Model : LastModel(path);
  const SpineVehicle* vehicle = path->SpineVehicle;
  if (data->EdgeClearance && vehicle && vehicle->NumberOfSpines > 0) {
    const SpineUnit& unit = SpineUnitsOf(vehicle)[0];
    // The sideways reach of the first unit's body corner when the body is turned by its largest
    // virtual wheel angle. With a width of 2.5 m, a BodyMinX of -1.4 m and 30 degrees it is 0.866
    // * 1.25 + 0.5 * 1.4, about 1.78 m.
    const double a = unit.CalculatedMaxVirtualWheelAngle * kDegreesPerLibraryAngleUnit * kDegreesToRadians;
    *data->EdgeClearance = std::cos(a) * (unit.BodyMaxY - unit.BodyMinY) / 2 - std::sin(a) * unit.BodyMinX;
  }
  if (data->BendFactor) *data->BendFactor = PathBendRatio(path);
  if (data->BendPercentage) *data->BendPercentage = kJunctionBendPercentage;
  if (data->SliceLength && model) *data->SliceLength = model->StorageIntervalInDU;
  return 1;
}

// Answers -1 whenever it cannot write a radius: no path, no output pointer, no vehicle or a
// vehicle without units. The radius comes from the first unit alone.
int32_t JunctionMinimumRadiusCallback(VehiclePathData* data) {
  if (!data || !data->Path || !data->MinimumRadius) return -1;
  const SpineVehicle* vehicle = data->Path->SpineVehicle;
  if (!vehicle || vehicle->NumberOfSpines < 1) return -1;
  const SpineUnit& unit = SpineUnitsOf(vehicle)[0];
  *data->MinimumRadius = unit.TurnRadius - unit.OverallWidth;
  return 1;
}

// The request keeps pointers into `values` and to `route`, and the callbacks write through them,
// so both must outlive every use of the request. JunctionRoute holds the request and the values
// side by side for the one call.
void FillJunctionRequest(JunctionPathData* request, PathHeader* path, JunctionRouteValues* values, sPLine* route,
                         CorvaldCadEntity* junction, int32_t entryArm, int32_t entryLane, int32_t exitArm,
                         int32_t exitLane) {
  if (!request || !values) return;
  *request = JunctionPathData{};
  VehiclePathData& corridor = request->Corridor;
  const PathModel* model = path ? LastModel(path) : nullptr;
  // The bend ratio and slice length come from the path's last model, so changes to that model have
  // to be made before the request is filled.
  values->BendFactor = PathBendRatio(path);
  values->BendPercentage = kJunctionBendPercentage;
  values->SliceLength = model ? model->StorageIntervalInDU : 0;
  corridor.Path = path;
  corridor.BendFactor = &values->BendFactor;
  corridor.BendPercentage = &values->BendPercentage;
  corridor.SliceLength = &values->SliceLength;
  corridor.BendWindow = kJunctionBendWindow;
  corridor.Options = kCorridorSquareSlices | kCorridorNoRepair;
  corridor.SliceLengthFactor = kJunctionSliceLengthFactor;
  corridor.ClearanceCallback = JunctionClearanceCallback;
  corridor.MinimumRadiusCallback = JunctionMinimumRadiusCallback;
  corridor.CentreLine = route;
  request->Roundabout = AsRoundabout(junction);
  request->EntryArm = entryArm;
  request->EntryLane = entryLane;
  request->ExitArm = exitArm;
  request->ExitLane = exitLane;
}

namespace {

// Asks the junction for a route; true with the route in `route` (two
// vertices at least). The request's slices are freed.
bool JunctionRoute(PathHeader* path, CorvaldCadEntity* junction, int32_t entryArm, int32_t entryLane, int32_t exitArm,
                   int32_t exitLane, bool trace, sPLine* route) {
  JunctionPathData request;
  JunctionRouteValues values;
  FillJunctionRequest(&request, path, &values, route, junction, entryArm, entryLane, exitArm, exitLane);
  if (trace) request.Corridor.TraceCallback = TransitionCurveCallback;
  const int32_t status = CallService<slot::JunctionCalculateVehiclePath>(&request);
  // Slices and trace are released before the status is looked at, so a failed call gives them back
  // too. The route belongs to the caller, who drops it in either case.
  if (request.Corridor.Capacity && request.Corridor.Slices) CallService<slot::ResetVehiclePathData>(&request.Corridor);
  sPLine::Drop(&request.Corridor.Trace);
  // Two vertices are the least that give a direction; PositionPathOnRoute takes its heading from
  // the first to the second.
  return status == 1 && sPLine::Vertexes(route) >= 2;
}

}  // namespace

// ---------------------------------------------------------------------------
// Follow settings and turning round a centre

void ApplyFollowSettings(PathHeader* path, PathSection* section) {
  // Without a section the settings go to the first model, as the drive then starts at the path's
  // beginning.
  if (!path) return;
  PathModel* model = section ? section->Model : FirstModel(path);
  if (!model) return;
  const PathModelUnitOffset& forward = model->UnitOffset[kForwards];
  // Leaving here when the settings already hold saves splitting the model for nothing.
  if (forward.PathUnitOffsetType == kPathOffsetType && forward.PathUnitOffsetDirection == 0) return;
  // The split gives the section a model to change without altering the one the sections before it
  // use.
  if (section) model = SplitSectionModel(path, section);
  if (!model) return;
  model->UnitOffset[kForwards].PathUnitOffsetType = kPathOffsetType;
  model->UnitOffset[kForwards].PathUnitOffsetDirection = 0;
  CalculateModelValues(path, model);
  // The first point's spine points depend on the first model's values, so they are worked out
  // again when that model changed.
  if (model == FirstModel(path) && FirstPoint(path)) CalculateSpinePointsFromAngles(path, FirstPoint(path), 1);
}

// Lays the units out along a circle about the centre, from the front one to the rear one. `at`
// carries the front of the unit in hand and `r` its distance from the centre; both move to the
// rear coupling for the next unit.
void TurnUnitsRoundCentre(PathHeader* path, const sPoint& centre, double r, double heading, int32_t convention) {
  if (!path || !FirstPoint(path)) return;
  // Unit angles run from the front of a unit to its rear, so this quarter turn is opposite to the
  // one DriveJunctionRoute uses for the heading: for left-hand traffic it heads at the bearing
  // less 90 degrees, and the units lie at the bearing plus 90.
  const double q = convention == 1 ? -kHalfPi : kHalfPi;
  const double side = convention == 1 ? -1 : 1;
  const int32_t units = UnitCountOf(path);
  const int32_t steered = path->SpineVehicle->SteeredSpineUnit;
  sPoint at = UnitLocationsOf(FirstPoint(path))[0].Point;
  double previous = heading + kPi;
  for (int32_t i = 0; i < units; ++i) {
    const SpineUnit* unit = SpineUnitOf(path, i);
    const double d = unit->EFAxleOffset;
    const double toUnit = CalcAngle(&centre, &at);
    // Turns the unit until its axle, d behind its front, touches a circle about the centre. With d
    // = 5, r = 10 and side 1, asin(0.5) is 30 degrees, so the unit lies at the bearing plus 120.
    // With r not above d no such angle exists and the unit takes the angle of the one ahead, the
    // first one the reversed heading.
    const double angle = r != 0 && r > d ? toUnit + side * std::asin(d / r) + q : previous;
    PathCommand(path, '>', i, angle, 0, 0, 0, nullptr);
    // The steering is what remains between the circle's tangent at the unit's front and the unit
    // itself: -30 degrees in the case of d = 5 and r = 10 with side 1.
    if (i == steered) PathCommand(path, '=', 0, modAngle(toUnit + q - angle), 0, 0, 0, nullptr);
    previous = angle;
    VectorEnd(&at, unit->RearCouplingOffset, angle, &at);
    r = Distance2D(&centre, &at);
  }
}

// ---------------------------------------------------------------------------
// Placing by a route

int32_t PositionPathOnRoute(PathHeader* path, PathSection* section, const sPLine* route, const sPoint* point) {
  // 1.
  if (!path || !route || !point || path->VerticalClearance || sPLine::Vertexes(route) < 2) return -1;
  // 2.
  PathHeader* scratch = nullptr;
  // The route is followed by a scratch copy, so the path stays as it is until the pose on the
  // route is known.
  if (CreatePath(0, 0, 0.0, 0, path->HostData.DrawingSettings, &scratch) != 1 || !scratch) return -1;
  const uint8_t suppressed = path->SuppressStatusText;
  path->SuppressStatusText = 1;
  scratch->SuppressStatusText = 1;
  if (ClonePathData(scratch, path, 0, 1, 0) != 1 || !FirstModel(scratch) || !FirstPoint(scratch) ||
      UnitCountOf(scratch) < 1) {
    // From here on every way out has to drop the scratch path and restore the path's status text
    // setting.
    DropPath(&scratch);
    path->SuppressStatusText = suppressed;
    return -1;
  }
  scratch->SuppressStatusText = 1;
  // 3.
  PathModel* model = FirstModel(scratch);
  // These settings go to the scratch model; the path's own models keep theirs.
  model->LimitSteeringMode = 0;
  model->LimitArticMode = 0;
  model->Steering[kForwards].SelectedMode = 0;
  PathModelUnitOffset& offset = model->UnitOffset[kForwards];
  offset.PathUnitOffsetType = kPathOffsetType;
  offset.PathUnitNumber = 0;
  offset.PathUnitOffsetX = offset.PathUnitOffsetY = offset.PathUnitOffsetZ = 0;
  offset.PathUnitOffsetLeft = offset.PathUnitOffsetRight = 0;
  offset.PathUnitOffsetDirection = 0;
  offset.PathUnitOffsetTypePosition = kPathOffsetPosition;
  CalculateModelValues(scratch, model);
  // 4.
  PathPoint* first = FirstPoint(scratch);
  first->PhysicalSteeringAngle = 0;
  first->VirtualSteeringAngle = 0;
  const sPoint& a = route->FirstVertex->Point;
  const double heading = CalcAngle(&a, &route->FirstVertex->Next->Point);
  const CalculatedModelMode* mode = model->Modes[kForwards];
  // The followed point may lie away from the first unit's location. The polar offset places the
  // unit so that the followed point begins on the route's first vertex; without a mode the offset
  // is 0 and the unit starts on the vertex itself.
  const sPolarPoint polar{mode ? mode->PathLocationPointLength : 0, mode ? mode->PathLocationPointXYAngle : 0, 0, 0};
  UnitLocation* locations = UnitLocationsOf(first);
  OffsetPolarToPoint2D(&a, heading + kPi, &polar, &locations[0].Point);
  locations[0].Point.z = a.z;
  // There is one location more than there are units, hence the `<=`: two units fill three entries.
  // The copy back to the path further down adds one for the same reason.
  for (int32_t i = 0; i <= UnitCountOf(scratch); ++i) locations[i].Angle = modAngle(heading + kPi);
  // Derives the remaining points of the vehicle from the angles just set, so it has to come before
  // the route is followed.
  CalculateSpinePointsFromAngles(scratch, first, 1);
  // 5.
  CreateFollowSegment(scratch, 1, 0, kForwards, 0, route);
  // 6.
  PathPoint* nearest = nullptr;
  double best = 0;
  // Squared distances serve as well for comparing and save the roots. Of two points equally near,
  // the earlier one is kept.
  for (PathPoint* p = FirstPoint(scratch); p; p = NextPoint(p)) {
    const double d = Distance2DSQRD(&p->Location[kForwards], point);
    if (!nearest || d < best) {
      nearest = p;
      best = d;
    }
  }
  const int32_t units = std::min(PathPointUnitCount(nearest), UnitCountOf(path));
  // With a section, just its target moves. The scratch point is worked out again with the
  // section's own model first, since the scratch model's offset would give the location of another
  // point of the vehicle.
  if (section) {
    nearest->Model = section->Model;
    CalculatePathPointLocations(nearest);
    section->RequestedPoint = nearest->Location[section->Direction == kReverse ? kReverse : kForwards];
  } else if (PathPoint* start = FirstPoint(path)) {
    // Without a section the whole pose goes to the path's first point: steering, locations and
    // unit angles. The count copied is limited to what both points and the path hold.
    start->PhysicalSteeringAngle = nearest->PhysicalSteeringAngle;
    start->VirtualSteeringAngle = nearest->VirtualSteeringAngle;
    start->Location[0] = nearest->Location[0];
    start->Location[1] = nearest->Location[1];
    std::memcpy(static_cast<void*>(UnitLocationsOf(start)), UnitLocationsOf(nearest),
                sizeof(UnitLocation) * static_cast<size_t>(std::min(units, PathPointUnitCount(start)) + 1));
    CalculateSpinePointsFromAngles(path, start, 1);
  }
  // 7.
  DropPath(&scratch);
  // `nearest` belongs to the scratch path, so that path is dropped after the last use of it. The
  // status text setting is restored before the recalculation, which therefore runs under the
  // path's own setting.
  path->SuppressStatusText = suppressed;
  RecalculatePath(path, section ? section : FirstSection(path), 1, 0, 0, 0);
  return 1;
}

int32_t PositionPathOnRouteDwgPline(PathHeader* path, PathSection* section, DwgEntityPLine* route,
                                    const sPoint* point) {
  if (!route) return -1;
  return PositionPathOnRoute(path, section, &route->PLine, point);
}

// ---------------------------------------------------------------------------
// Driving along a junction route

int32_t DriveJunctionRoute(PathHeader* path, int32_t mode, ControlEntity* link, CorvaldCadEntity* junction,
                           int32_t givenEntryArm, int32_t givenExitArm, int32_t exitArm, int32_t exitLane,
                           int32_t flag, double position, const sPoint* point, sPLine* route) {
  // The route is altered by the cuts below and stays the caller's to drop.
  if (!path || !FirstPoint(path) || sPLine::Vertexes(route) < 2) return -1;
  const double scale = PathScale(path);
  PathSection* from = DriveStartSection(path, mode);
  const sPoint start = from ? from->RequestedPoint : StartLocation(path);
  const sPoint centre = IsJunctionRecord(junction) ? static_cast<const Junction*>(junction)->Location : sPoint{};
  const int32_t convention = DrivingConvention(junction);
  // 3.
  sPoint nearest{};
  if (MinDistanceTosPLine(route, &start, &nearest, nullptr, nullptr, nullptr, nullptr) != 1) return -1;
  // Targets are spaced from where the drive starts: the path's start, or the
  // point of the route it is placed on.
  sPoint last = start;
  // Just a drive that begins the path without an entry arm may move the path; otherwise the start
  // is given and the route is cut to it.
  if (!from && givenEntryArm < 0) {
    double heading = 0;
    const PathSection* firstSection = FirstSection(path);
    if (givenEntryArm == -givenExitArm && !(firstSection && firstSection->ControllingPLine.FirstVertex)) {
      // The heading is the tangent at the nearest point of the route, a quarter turn from its
      // bearing at the centre: clockwise for left-hand traffic, anticlockwise otherwise. At
      // bearing 0 that is -90 or +90 degrees.
      heading = CalcAngle(&centre, &nearest) + (convention == kLeftHandTraffic ? -kHalfPi : kHalfPi);
      if (mode == 1) path->ControllingObjectData.SubSection = static_cast<int16_t>(exitLane);
    }
    // The path is placed first because the turning of the units reads the place of the first one.
    // `start` keeps the old place, whose nearest route point is where the path now stands, so the
    // cut below falls there.
    PositionPathAtPoint(path, &nearest, heading);
    TurnUnitsRoundCentre(path, centre, Distance2D(&centre, &nearest), heading, convention);
    last = StartLocation(path);
  }
  // 4.
  const double step = StepLengthOf(path, from);
  CutRouteStart(route, start);
  // Without a point the drive runs to the route's end. A point within a hundredth of a step of
  // that end needs no cut.
  if (point && Distance2D(&route->LastVertex->Point, point) > step / 100) CutRouteEnd(route, *point, step / 100);
  // 5.
  const sPoint end = route->LastVertex->Point;
  // At scale 1, with vertices on a line at 0, 3, 6, 9, 12 and 13 m and a start at 0, the targets
  // are 6 and 13: 3 is too near the start, 9 too near 6, and 12 too near the end. The end itself
  // is left to the drive after the loop.
  for (const sPLineVertex* v = route->FirstVertex; v && v != route->LastVertex; v = v->Next) {
    if (Distance2D(&v->Point, &end) < kEndReach * scale) continue;
    if (Distance2D(&v->Point, &last) <= kTargetSpacing * scale) continue;
    DriveToRouteTarget(path, v->Point, link, junction, exitArm, exitLane, flag, position);
    last = v->Point;
  }
  // 6.
  DriveToRouteTarget(path, end, link, junction, exitArm, exitLane, flag, position);
  // Clearing the flag on the final section sets it apart from the intermediate targets. The link
  // is compared first, because the path's last section need not be the one this drive linked.
  if (PathSection* section = LastSection(path)) {
    CommandDetails& d = section->ControllingObjectData;
    if (link && d.ID == link->ID && LinkArm(d) == exitArm && LinkLane(d) == exitLane && d.Value == position)
      d.Flags = static_cast<int16_t>(d.Flags & ~kLinkJunctionDrive);
  }
  return 1;
}

int32_t DriveJunctionPath(PathHeader* path, int32_t mode, ControlEntity* link, CorvaldCadEntity* junction,
                          int32_t entryArm, int32_t entryLane, int32_t exitArm, int32_t exitLane, int32_t flag,
                          double position, const sPoint* point) {
  if (!path || !FirstPoint(path)) return -1;
  // The arms as given are kept, since a negative entry arm tells DriveJunctionRoute that the path
  // may be placed on the route, which the filled-in arm would hide.
  const int32_t givenEntry = entryArm;
  const int32_t givenExit = exitArm;
  // 1.
  if (entryArm < 0 && exitArm > 0) entryArm = exitArm;
  // A missing arm takes the other one: entry -1 with exit 2 asks for a route from arm 2 to arm 2.
  if (exitArm < 0 && entryArm > 0) exitArm = entryArm;
  // Has to come before the route is asked for, as the request reads the bend ratio and slice
  // length of the model this may replace.
  ApplyFollowSettings(path, DriveStartSection(path, mode));
  // 2.
  sPLine route;
  if (!JunctionRoute(path, junction, entryArm, entryLane, exitArm, exitLane, false, &route)) {
    route.Drop();
    return -1;
  }
  // 3. - 6.
  const int32_t status =
      DriveJunctionRoute(path, mode, link, junction, givenEntry, givenExit, exitArm, exitLane, flag, position, point,
                         &route);
  route.Drop();
  return status;
}

// ---------------------------------------------------------------------------
// Re-placing linked points

namespace {

// Where a linked place lies on the junction's lanes, and the heading there:
// on an arm's lane as the junction gives it; on the circulatory carriageway
// (arm -1) the point at the link's bearing on the circle through the middle
// of the outermost lane, found again on the lanes. False when there is none.
bool FindLinkedLanePoint(CorvaldCadEntity* junction, int32_t arm, int32_t lane, int32_t flag, double position,
                         sPoint* point, double* heading) {
  if (arm >= 0)
    return CallService<slot::FindVehiclePointInJunction>(junction, arm, lane, flag, position, 0.0, point, heading) == 1;
  const JunctionRoundabout* roundabout = AsRoundabout(junction);
  // The lane must exist on the carriageway, counted from 0; an intersection has no circulatory
  // lanes to search.
  if (!roundabout || lane < 0 || lane >= roundabout->CirculatoryLanes) return false;
  const double scale = CorvaldCadEntity::LengthScale(junction);
  // Keeps the sum below within the array of lane widths, whatever number of lanes the roundabout
  // gives.
  const int32_t lanes = std::clamp(roundabout->CirculatoryLanes, 1, kOutsideRadiusLanes);
  // With an island 20 m across, an apron of 1, an inside offset of 0.5 and lanes of 4 and 5 m, the
  // radius is 10 + 1 + 0.5 + 4 + 2.5 = 18 m. The inner lanes count in full, the outermost one by
  // half.
  double radius = roundabout->CentreIslandDiameter / 2 + roundabout->ApronWidth + roundabout->InsideLaneOffset;
  for (int32_t i = 0; i < lanes - 1; ++i) radius += roundabout->CirculatoryLaneWidths[i];
  radius += roundabout->CirculatoryLaneWidths[lanes - 1] / 2;
  // On the carriageway the link's position is a bearing in radians from the centre, not a
  // distance. The point is a guess that the search then replaces with the one on the lanes.
  const sPoint guess{roundabout->Location.x + radius * std::cos(position),
                     roundabout->Location.y + radius * std::sin(position), roundabout->Location.z};
  int32_t foundArm = 0;
  int32_t foundLane = 0;
  return CallService<slot::FindPositionInJunction>(junction, &guess, kCirculatoryTolerance * scale, 0, &foundArm,
                                                   &foundLane, nullptr, point, heading, nullptr) == 1;
}

}  // namespace

// With a section its target is moved, without one the path's start. Nothing is changed when the
// place cannot be found on the junction.
int32_t RepositionLinkedPoint(PathHeader* path, PathSection* section, CorvaldCadEntity* junction, int32_t arm,
                              int32_t lane, int32_t flag, double position) {
  const JunctionRoundabout* roundabout = AsRoundabout(junction);
  if (!path || path->VerticalClearance || !roundabout || roundabout->Type != kJunctionKindRoundabout) return -1;
  // 1.
  sPoint point{};
  double heading = 0;
  if (!FindLinkedLanePoint(junction, arm, lane, flag, position, &point, &heading)) return -1;
  // 2.
  if (section)
    section->RequestedPoint = point;
  else
    PositionPathAtPoint(path, &point, heading);
  // 3.
  if (arm < 0) {
    // The units are turned just for the path's start; a section's vehicle pose comes from driving
    // to its new target.
    if (!section)
      TurnUnitsRoundCentre(path, roundabout->Location, Distance2D(&roundabout->Location, &point), heading,
                           roundabout->HostData.DrivingConvention);
    RecalculatePath(path, section ? section : FirstSection(path), 1, 0, 0, 0);
  } else {
    sPLine route;
    // The route runs from the linked lane to the same lane, so the vehicle can be settled along it
    // at the point. PositionPathOnRoute recalculates the path itself, which is why the call above
    // belongs to the other branch alone.
    if (JunctionRoute(path, junction, arm, lane, arm, lane, true, &route))
      PositionPathOnRoute(path, section, &route, &point);
    route.Drop();
  }
  return 1;
}

// ---------------------------------------------------------------------------
// The object-kind entries

int32_t IsPathLinkedTo(void* controlled, ControlEntity* link) {
  // An id of 0 is rejected, as it would match every record that has no link.
  const PathHeader* path = AsPath(controlled);
  if (!path || !link || link->ID == 0) return -1;
  if (path->ControllingObjectData.ID == link->ID) return 1;
  for (const PathSection* s = FirstSection(path); s; s = NextSection(s))
    if (s->ControllingObjectData.ID == link->ID) return 1;
  return -1;
}

namespace {

// Sections and models behind a section, taken off the path's lists for a
// re-drive and put back behind what the re-drive made.
class DetachedTail {
 public:
  // While the tail is off, the section and its model are the last ones of the path, so code that
  // asks for the last section or model works on them. Records are unhooked, not freed, so pointers
  // to them stay good.
  DetachedTail(PathHeader* path, PathSection* section) : path_(path) {
    sections_ = NextSection(section);
    if (sections_) {
      sectionsTail_ = LastSection(path);
      Cut(path->Sections, section, sections_);
    }
    if (PathModel* model = section->Model; model && NextModel(model)) {
      models_ = NextModel(model);
      modelsTail_ = LastModel(path);
      Cut(path->Models, model, models_);
    }
  }
  // Joins behind whatever is last by then, so sections and models the drive added come before
  // those put back.
  ~DetachedTail() {
    if (models_) Join(path_->Models, models_, modelsTail_);
    if (sections_) Join(path_->Sections, sections_, sectionsTail_);
  }
  // A copy would put the same records back a second time and close the lists into a loop.
  DetachedTail(const DetachedTail&) = delete;
  DetachedTail& operator=(const DetachedTail&) = delete;
  PathSection* First() const { return sections_; }

 private:
  static void Cut(LinkedList& list, void* keep, void* first) {
    HeaderOf(keep)->Next = nullptr;
    // The last record of the tail needs no change: it ended the list before and so has nothing
    // after it.
    HeaderOf(first)->Previous = nullptr;
    list.Tail = keep;
  }
  static void Join(LinkedList& list, void* first, void* last) {
    if (list.Tail) {
      HeaderOf(list.Tail)->Next = first;
      HeaderOf(first)->Previous = list.Tail;
    } else {
      list.Head = first;
    }
    list.Tail = last;
  }
  PathHeader* path_;
  PathSection* sections_ = nullptr;
  void* sectionsTail_ = nullptr;
  PathModel* models_ = nullptr;
  void* modelsTail_ = nullptr;
};

// The lane point a linked section is placed on, found again: on an arm's
// lane or on the circulatory carriageway alike.
bool LanePoint(CorvaldCadEntity* junction, const CommandDetails& link, sPoint* point) {
  double heading = 0;
  return FindLinkedLanePoint(junction, LinkArm(link), LinkLane(link), (link.Flags & kLinkEntrySide) ? 1 : 0,
                             link.Value, point, &heading);
}

// Drives a linked section through the junction again; the first section
// after what the drive made (none at the path's end).
PathSection* RedriveSection(PathHeader* path, PathSection* section, const CommandDetails& before,
                            ControlEntity* link, CorvaldCadEntity* junction) {
  // Copied because the drive writes new links to the section, while the target is needed up to the
  // call that starts it.
  const CommandDetails target = section->ControllingObjectData;
  PathDropLocationDetails(path, section);
  // Later sections at the same place of the lane go: the drive makes them
  // again.
  while (PathSection* next = NextSection(section)) {
    // Stops at the first section with another place, so a later visit to the same lane further
    // along the path is kept.
    if (!SameLinkPlace(next->ControllingObjectData, target)) break;
    PathDropSection(path, next, 0);
  }
  PathSection* rejoined = nullptr;
  {
    DetachedTail tail(path, section);
    // Taken while the tail exists, for use after its destructor has hooked the sections back in.
    rejoined = tail.First();
    // Makes the section look unstarted, so that the drive fills it and starts from the section
    // before it.
    section->StatusFlags |= kSectionFresh;
    section->Command = kCommandNone;
    sPoint point{};
    const bool found = LanePoint(junction, target, &point);
    // Without a lane point the drive goes to the end of the route.
    DriveJunctionPath(path, 1, link, junction, LinkArm(before), LinkLane(before), LinkArm(target), LinkLane(target),
                      (target.Flags & kLinkEntrySide) ? 1 : 0, target.Value, found ? &point : nullptr);
  }
  // The sections put back are driven on from where the re-drive ended: the
  // reset left them without a start, which stepping the section before them
  // would have given.
  if (rejoined) {
    const PathSection* before = PreviousSection(rejoined);
    // A failed predecessor gives no start, so the sections behind it are not set going from a
    // place that was not reached.
    if (!rejoined->StartPoint && before && !(before->StatusFlags & kSectionFailed))
      rejoined->StartPoint = LastPoint(path);
    RecalculatePath(path, rejoined, 1, 0, 0, 0);
  }
  return rejoined;
}

}  // namespace

int32_t PathControllingObjectChanged(void* controlling, void* controlled, ControlEntity* link, int32_t) {
  PathHeader* path = AsPath(controlled);
  if (!path || !IsJunctionRecord(controlling) || !link || link->ID == 0) return -1;
  auto* junction = static_cast<CorvaldCadEntity*>(controlling);
  // 1. The sections stay as they are while they are walked: no merging.
  CorvaldCadEntity* controller = path->CurrentController;
  const uint8_t suppressed = path->SuppressStatusText;
  const uint8_t gripMove = path->GripMove;
  // Saved above and put back at the end; there is no way out between here and there.
  path->CurrentController = junction;
  path->SuppressStatusText = 1;
  path->GripMove = 1;
  // 2.
  const CommandDetails& own = path->ControllingObjectData;
  // The path's own start goes first, because the sections are driven on from it.
  if (own.ID == link->ID)
    RepositionLinkedPoint(path, nullptr, junction, LinkArm(own), LinkLane(own), (own.Flags & kLinkEntrySide) ? 1 : 0,
                          own.Value);
  // 3.
  for (PathSection* section = FirstSection(path); section;) {
    // A copy, as re-placing or driving the section again may rewrite its link.
    const CommandDetails d = section->ControllingObjectData;
    if (d.ID != link->ID) {
      section = NextSection(section);
      continue;
    }
    const PathSection* previous = PreviousSection(section);
    const CommandDetails before = previous ? previous->ControllingObjectData : path->ControllingObjectData;
    const bool bothCirculating = (before.Flags & kLinkCirculatory) && (d.Flags & kLinkCirculatory);
    // A section reached from outside the junction, or from one circulating place to another, just
    // has its target moved. One whose predecessor is linked to the same junction was driven
    // through it and is driven again: with junction 7, a section after an unlinked start is moved,
    // and the next one linked to 7 is redriven.
    if (before.ID != link->ID || bothCirculating) {
      RepositionLinkedPoint(path, section, junction, LinkArm(d), LinkLane(d), (d.Flags & kLinkEntrySide) ? 1 : 0,
                            d.Value);
      section = NextSection(section);
    } else {
      // The sections the drive made are done; the walk goes on behind them.
      section = RedriveSection(path, section, before, link, junction);
    }
  }
  // 4.
  MarkClearanceStale(path);
  ++path->HostData.UpdateCounter;
  path->CurrentController = controller;
  path->SuppressStatusText = suppressed;
  path->GripMove = gripMove;
  return -1;
}
