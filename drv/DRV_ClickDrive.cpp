// Click-to-drive and snapping: where a path's start lands when it is placed,
// and what a click of an interactive drive does, when the click snaps to a
// lane of a roundabout, a parking bay or the stop point of an airport stand,
// or falls on one end of the path itself.
//
// Snapping is on when Ctrl is not held and the "DriveSnap" setting is not 0,
// or when Ctrl is held and the setting is 0: the setting turns Ctrl round.
#include <algorithm>
#include <cmath>
#include <optional>

#include "AirportStands.h"
#include "CorvaldCadEntity.h"
#include "DrawingSettings.h"
#include "Junctions.h"
#include "Parking.h"
#include "SpineVehicle.h"
#include "db/DB_Components.h"
#include "db/DB_Records.h"
#include "drv/DRV_LinkedDrive.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_PATHCMD.h"
#include "dwg/DWG_Predicates.h"
#include "lib_geom.h"
#include "platform/services.h"

namespace {

// Lane points are searched with this tolerance (micrometres, times the
// junction's scale); a lane point nearer than this many step lengths to the
// path's end does not snap.
constexpr double kLaneTolerance = 100000;
constexpr double kSnapSteps = 5;
constexpr int32_t kLeftHandTraffic = 2;
// What the drive loop does after a click that drove through a junction.
constexpr int32_t kNextCommandDrive = 1100;
constexpr int32_t kPathChanged = 5;
// A click at a path end within this share of the unit's length (squared)
// picks the end.
constexpr double kEndPickShare = 1.8;
constexpr int32_t kDragStart = 1;
constexpr int32_t kDragEnd = 4;

bool SnappingOn() {
  const bool control = platform::ControlKeyDown();
  const int32_t setting = Settings ? Settings->ActiveSystemSettings.DriveSnap : 1;
  return (!control && setting != 0) || (control && setting == 0);
}

bool BeingDragged(const CorvaldCadEntity* object) {
  return object->HostData.IsDragging || object->HostData.InJig;
}

// A lane of a roundabout at a click.
struct LaneHit {
  CorvaldCadEntity* Junction = nullptr;
  int32_t EntrySide = 0;
  int32_t Arm = 0;
  int32_t Lane = 0;
  double Position = 0;
  sPoint Point{};
  double Heading = 0;
};

std::optional<LaneHit> FindJunctionLane(PathHeader* path, const sPoint& click) {
  DrawingSettings* settings = path->HostData.DrawingSettings;
  const SpineVehicle* vehicle = path->SpineVehicle;
  if (path->VerticalClearance || !settings || !vehicle || vehicle->NumberOfSpines < 1) return std::nullopt;
  // Only a vehicle steered by its lead unit at the front follows a lane.
  if (vehicle->SteeredSpineUnit != 0 || SpineUnitsOf(vehicle)[0].RearSteered) return std::nullopt;
  std::optional<LaneHit> best;
  double bestDistance = 0;
  for (void* item = settings->Objects.Head; item; item = HeaderOf(item)->Next) {
    const Junction* junction = AsJunction(item);
    if (!junction || junction->Type != kJunctionKindRoundabout || BeingDragged(junction)) continue;
    auto* object = const_cast<CorvaldCadEntity*>(static_cast<const CorvaldCadEntity*>(junction));
    if (IsCorvaldCadEntityErased(object, 1) > 0) continue;
    const double tolerance = kLaneTolerance * CorvaldCadEntity::LengthScale(object);
    for (int32_t entrySide : {1, 0}) {
      LaneHit hit;
      hit.Junction = object;
      hit.EntrySide = entrySide;
      if (CallService<slot::FindPositionInJunction>(object, &click, tolerance, entrySide ? 0 : 1, &hit.Arm, &hit.Lane,
                                                    &hit.Position, &hit.Point, &hit.Heading, nullptr) != 1)
        continue;
      const double d = Distance2DSQRD(&hit.Point, &click);
      if (!best || d < bestDistance) {
        best = hit;
        bestDistance = d;
      }
    }
  }
  return best;
}

const sPoint& CentreOf(const CorvaldCadEntity* junction) { return static_cast<const Junction*>(junction)->Location; }

// A parking bay at a click: where the vehicle stands in it and its heading.
struct BayHit {
  CorvaldCadEntity* Row = nullptr;
  sPoint Point{};
  double Heading = 0;
};

// The clearances a parking standard keeps beside and at the end of a parked
// vehicle (micrometres), for a row without a standard. A standard keeps them
// as its wheel stop: the stop stands its offset in from the bay's end and is
// its width deep, so a vehicle backed up to it has its rear axle over the
// stop's middle.
constexpr double kBaySideClearance = 200000;
constexpr double kBayEndClearance = 760000;
constexpr int32_t kSquareBay = 90000;
constexpr int32_t kParallelBay = 0;

double BaySideClearance(const ParkingRowDetails* row) {
  return row->Standard ? row->Standard->WheelStopWidth : kBaySideClearance;
}
double BayEndClearance(const ParkingRowDetails* row) {
  return row->Standard ? row->Standard->WheelStopOffset : kBayEndClearance;
}

sPoint Ahead(const sPoint& from, double length, double angle) {
  sPoint to;
  VectorEnd(&from, length, angle, &to);
  return to;
}

std::optional<BayHit> BayAt(PathHeader* path, ParkingRowDetails* row, ParkingBayDetails* bay, const sPoint& click) {
  sPoint s0a, s0b, s1a, s1b;
  if (CallService<slot::GetBaySidePoints>(row, bay, 0, 0.0, 0, 0.0, &s0a, 0.0, &s0b) != 1 ||
      CallService<slot::GetBaySidePoints>(row, bay, 1, 0.0, 0, 0.0, &s1a, 0.0, &s1b) != 1)
    return std::nullopt;
  if (IsPointInParallelogram(&click, &s0a, &s0b, &s1b, &s1a) != 1) return std::nullopt;
  const double scale = CorvaldCadEntity::LengthScale(reinterpret_cast<const CorvaldCadEntity*>(row));
  const double side = BaySideClearance(row) * scale;
  const double end = BayEndClearance(row) * scale;
  const SpineVehicle* vehicle = path->SpineVehicle;
  const double width = vehicle->OverallWidth;
  const double length = vehicle->OverallLength;
  const double e = SpineUnitsOf(vehicle)[0].OverallMinX;
  const ParkingSideDetails* bays = bay->Side;
  const int32_t angle = bays && bays->Angle ? bays->Angle->Angle : kSquareBay;
  // A side whose travel direction is set (1 or 2) fixes the way into its
  // angled and parallel bays; one left automatic lets the click choose. On
  // the row's second side the bays' side lines point the other way across
  // the row, so a vehicle parked along them turns the other way round.
  const int32_t entry = bays ? bays->DirectionOfTravel : 0;
  const bool sideFlag = bays && bays->SideDetailsID != 0;
  // Only a click strictly nearer the bay's first end (or first side) takes
  // that way in; one halfway across takes the other.
  const bool nearStart = DistanceToLine2D(&click, &s0a, &s1a) < DistanceToLine2D(&click, &s0b, &s1b);
  const bool nearFirstSide = DistanceToLine2D(&click, &s0a, &s0b) < DistanceToLine2D(&click, &s1a, &s1b);
  int32_t approach = 0;
  if (angle == kParallelBay)
    approach = entry == 1 ? 4 : entry == 2 ? 3 : nearFirstSide ? 3 : 4;
  else if (angle != kSquareBay && entry != 0)
    approach = entry == 1 ? 1 : 2;
  else
    approach = nearStart ? 1 : 2;
  const double bayAngle = bay->SideLines[0].Angle;
  double heading = bayAngle;
  if (approach == 1) heading = bayAngle + kPi;
  if (approach == 3) heading = bayAngle + (sideFlag ? -kHalfPi : kHalfPi);
  if (approach == 4) heading = bayAngle + (sideFlag ? kHalfPi : -kHalfPi);
  heading = modAngle(heading);
  sPoint at{};
  if (approach == 3 || approach == 4) {
    at = approach == 3 ? Ahead(s0a, side + width / 2, bayAngle) : Ahead(s1a, side + width / 2, bay->SideLines[1].Angle);
    const double edge = std::min(Distance2D(&s0a, &s1a), Distance2D(&s0b, &s1b));
    const double t = edge - (length < edge ? length : side);
    at = Ahead(at, std::fabs(e) + t / 2, heading + kPi);
  } else {
    sPoint back;
    if (CallService<slot::GetBayBoxPoints>(row, bay, side / 2 + std::max(std::fabs(e), end), &at, 0.0, &back) != 1)
      return std::nullopt;
    if (approach == 2) at = Ahead(at, length + 2 * e, bayAngle);
  }
  return BayHit{reinterpret_cast<CorvaldCadEntity*>(row), at, heading};
}

// The first bay of the drawing's parking rows that holds the click.
std::optional<BayHit> FindParkingBay(PathHeader* path, const sPoint& click) {
  DrawingSettings* settings = path->HostData.DrawingSettings;
  if (!settings || !path->SpineVehicle || path->SpineVehicle->NumberOfSpines < 1) return std::nullopt;
  for (void* item = settings->Objects.Head; item; item = HeaderOf(item)->Next) {
    if (HeaderOf(item)->StructID != kStructIdParkingRowDetails) continue;
    auto* row = static_cast<ParkingRowDetails*>(item);
    auto* object = reinterpret_cast<CorvaldCadEntity*>(row);
    if (BeingDragged(object) || IsCorvaldCadEntityErased(object, 1) > 0) continue;
    for (void* b = row->Bays.Head; b; b = HeaderOf(b)->Next)
      if (std::optional<BayHit> hit = BayAt(path, row, static_cast<ParkingBayDetails*>(b), click)) return hit;
  }
  return std::nullopt;
}

// The stop point of an airport stand at a click: where an aircraft stands
// on it and its heading.
struct StopHit {
  CorvaldCadEntity* Stand;
  sPoint Point;
  double Heading;
};

// A click within this distance (micrometres, times the stand's scale) of a
// centre line snaps to the line's nearest stop point.
constexpr double kStandLineReach = 5000000;
constexpr int32_t kAircraftVehicle = -5;

// Whether the path's vehicle is an aircraft (its library record's type).
bool DrivesAircraft(PathHeader* path) {
  if (!path->SpineVehicle || !path->VehicleData) return false;
  ValidateObjectMap(path->VehicleData);
  const auto* vehicle = MappedRecordAs<const Vehicle>(
      path->VehicleData, GetSpineVehiclesOMEntry(path->VehicleData, path->SpineVehicle), kStructIdVehicle);
  return vehicle && vehicle->General.TypeID == kAircraftVehicle;
}

// The stop point nearest the click over the centre lines of the drawing's
// stands that pass within reach of it; aircraft only.
std::optional<StopHit> FindStandStopPoint(PathHeader* path, const sPoint& click) {
  DrawingSettings* settings = path->HostData.DrawingSettings;
  if (!settings || !DrivesAircraft(path)) return std::nullopt;
  std::optional<StopHit> best;
  double bestDistance = 0;
  for (void* item = settings->Objects.Head; item; item = HeaderOf(item)->Next) {
    if (HeaderOf(item)->StructID != kStructIdAirportStand) continue;
    auto* stand = static_cast<AirportStand*>(item);
    auto* object = reinterpret_cast<CorvaldCadEntity*>(stand);
    if (BeingDragged(object) || IsCorvaldCadEntityErased(object, 1) > 0) continue;
    const double reach = kStandLineReach * StandDistanceFactor(stand);
    for (void* l = stand->CentreLines.Head; l; l = HeaderOf(l)->Next) {
      const auto* line = static_cast<const AirportStandCentreLine*>(l);
      sPoint end;
      VectorEnd(&line->Location, line->Length, line->Angle, &end);
      if (DistanceToLine2DSQRD(&line->Location, &end, 1, &click) > reach * reach) continue;
      for (void* s = line->StopPoints.Head; s; s = HeaderOf(s)->Next) {
        sPoint at;
        VectorEnd(&line->Location, static_cast<const AirportStandStopPoint*>(s)->Offset, line->Angle, &at);
        const double d = Distance2DSQRD(&at, &click);
        if (!best || d < bestDistance) {
          best = StopHit{object, at, modAngle(line->Angle + kPi)};
          bestDistance = d;
        }
      }
    }
  }
  return best;
}

// The link a lane hit gives a controlling record.
void LinkToLane(CommandDetails* record, int16_t id, const LaneHit& hit, const sPoint& at) {
  const sPoint& centre = CentreOf(hit.Junction);
  if (hit.Arm == kCirculatoryArm)
    SetJunctionLink(record, id, kLinkCirculatory, hit.Arm, hit.Lane, CalcAngle(&centre, &at), centre);
  else
    SetJunctionLink(record, id, hit.EntrySide ? kLinkEntrySide : 0, hit.Arm, hit.Lane, hit.Position, centre);
}

// The junction's route along one lane, for placing on it.
bool PlaceAlongLane(PathHeader* path, const LaneHit& hit) {
  sPLine route;
  JunctionPathData request;
  JunctionRouteValues values;
  FillJunctionRequest(&request, path, &values, &route, hit.Junction, hit.Arm, hit.Lane, hit.Arm, hit.Lane);
  request.Corridor.TraceCallback = TransitionCurveCallback;
  const bool made = CallService<slot::JunctionCalculateVehiclePath>(&request) == 1 && sPLine::Vertexes(&route) >= 2;
  if (request.Corridor.Capacity && request.Corridor.Slices) CallService<slot::ResetVehiclePathData>(&request.Corridor);
  sPLine::Drop(&request.Corridor.Trace);
  if (made) PositionPathOnRoute(path, nullptr, &route, &hit.Point);
  route.Drop();
  return made;
}

// A path without terrain surfaces takes those of the object it snapped to.
void TakeSurfaces(PathHeader* path, const CorvaldCadEntity* object) {
  HostInterfaceData& host = path->HostData;
  if (!object || host.SurfaceCADObjectID.Present || host.EGSurfaceCADObjectID.Present) return;
  CopyCADObjectId(&host.SurfaceCADObjectID, &object->HostData.SurfaceCADObjectID);
  CopyCADObjectId(&host.EGSurfaceCADObjectID, &object->HostData.EGSurfaceCADObjectID);
  host.SurfaceFlags = object->HostData.SurfaceFlags;
}

// Keeps the path's status text still while a handler runs.
class QuietStatus {
 public:
  explicit QuietStatus(PathHeader* path) : path_(path), saved_(path->SuppressStatusText) {
    path->SuppressStatusText = 1;
  }
  ~QuietStatus() { path_->SuppressStatusText = saved_; }
  QuietStatus(const QuietStatus&) = delete;
  QuietStatus& operator=(const QuietStatus&) = delete;

 private:
  PathHeader* path_;
  uint8_t saved_;
};

}  // namespace

int32_t CommonInitalPathLocationHandler(PathHeader* path, const sPoint* point, int32_t* snapped) {
  if (snapped) *snapped = 0;
  if (!path || !point) return 1;
  int32_t placed = 0;
  const CorvaldCadEntity* source = nullptr;
  {
    QuietStatus quiet(path);
    if (SnappingOn() && !path->VerticalClearance) {
      if (std::optional<BayHit> bay = FindParkingBay(path, *point)) {
        PositionPathAtPoint(path, &bay->Point, bay->Heading);
        placed = 1;
        source = bay->Row;
      } else if (std::optional<LaneHit> lane = FindJunctionLane(path, *point)) {
        const sPoint& centre = CentreOf(lane->Junction);
        if (!path->HostData.IsDragging) {
          ControlEntity* link =
              LinkCorvaldCadEntities(lane->Junction, reinterpret_cast<CorvaldCadEntity*>(path), 0);
          if (link) LinkToLane(&path->ControllingObjectData, link->ID, *lane, lane->Point);
        }
        PositionPathAtPoint(path, &lane->Point, lane->Heading);
        if (lane->Arm == kCirculatoryArm)
          TurnUnitsRoundCentre(path, centre, Distance2D(&centre, &lane->Point), lane->Heading,
                               lane->Junction->HostData.DrivingConvention);
        else
          PlaceAlongLane(path, *lane);
        placed = 1;
        source = lane->Junction;
      } else if (std::optional<StopHit> stop = FindStandStopPoint(path, *point)) {
        PositionPathAtPoint(path, &stop->Point, stop->Heading);
        placed = 1;
        source = stop->Stand;
      }
    }
    if (!placed) MoveCorvaldCadEntityViaPoints(reinterpret_cast<CorvaldCadEntity*>(path), nullptr, point);
    if (placed) TakeSurfaces(path, source);
  }
  if (snapped) *snapped = placed;
  SetPathStatusText(path, 0);
  return 1;
}

namespace {

// A click that snapped to a lane of a roundabout, away from the path's end;
// 5 when the path was driven to it, 0 when the click is left to the path-end
// handling.
int32_t DriveToLane(PathHeader* path, const LaneHit& lane, int32_t* state, int32_t* nextCommand, int32_t* snapped) {
  PathSection* from = LastSection(path);
  if (from && ((from->StatusFlags & kSectionFresh) || from->Command == kCommandNone)) from = PreviousSection(from);
  ApplyFollowSettings(path, from);
  const PathPoint* last = LastPoint(path);
  if (!last) return 0;
  const sPoint reference =
      from && (from->StatusFlags & kSectionFailed) ? from->RequestedPoint : UnitLocationsOf(last)[0].Point;
  const PathModel* model = from && from->Model ? from->Model : FirstModel(path);
  const double reach = kSnapSteps * (model ? model->StorageIntervalInDU : 0);
  if (Distance2D(&lane.Point, &reference) <= reach) return 0;
  ControlEntity* link = LinkCorvaldCadEntities(lane.Junction, reinterpret_cast<CorvaldCadEntity*>(path), 0);
  if (!link) return 0;
  const sPoint& centre = CentreOf(lane.Junction);
  const int32_t convention = lane.Junction->HostData.DrivingConvention;
  const CommandDetails old = from ? from->ControllingObjectData : path->ControllingObjectData;
  const int32_t g = lane.Arm;
  const int32_t u = lane.Lane;
  const int32_t f0 = lane.EntrySide;
  if (old.ID == link->ID) {
    const int32_t o = LinkArm(old);
    const int32_t E = (old.Flags & kLinkEntrySide) ? 1 : 0;
    if (o == kCirculatoryArm && g == kCirculatoryArm) {
      // Round the circulatory carriageway: a turn of more than half a circle
      // goes by an intermediate target.
      const sPoint& was = from ? from->RequestedPoint : UnitLocationsOf(FirstPoint(path))[0].Point;
      const double a = CalcAngle(&centre, &was);
      const double radius = Distance2D(&centre, &lane.Point);
      const double to = CalcAngle(&centre, &lane.Point);
      const sPoint onRadius{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), centre.z};
      const sPoint& rear = UnitLocationsOf(last)[1].Point;
      const int32_t side = SideOfLine(&centre, &onRadius, &rear);
      if ((side > 0 && convention != kLeftHandTraffic) || (side <= 0 && convention == kLeftHandTraffic)) return 0;
      double sweep = ClockWiseAngleBetween(a, to);
      if (convention == kLeftHandTraffic) sweep = kTwoPi - sweep;
      if (sweep > kPi) {
        const double mid = ClockWiseMidAngle(a, to) + (convention == kLeftHandTraffic ? kPi : 0);
        const sPoint between{centre.x + radius * std::cos(mid), centre.y + radius * std::sin(mid), centre.z};
        PathCommand(path, '`', 0, 0, between.x, between.y, between.z, nullptr);
        if (PathSection* made = LastSection(path))
          SetJunctionLink(&made->ControllingObjectData, link->ID, kLinkCirculatory, kCirculatoryArm, u, mid, centre);
      }
    } else {
      // Through the junction, from the old place to the new.
      bool drive = false;
      int32_t entryArm = 0, entryLane = 0, exitArm = g, flag = 0;
      double position = lane.Position;
      if (o == kCirculatoryArm) {
        if (g > 0) {
          drive = true;
          entryArm = -g;
          entryLane = u;
          flag = 1;
        }
      } else if (o <= 0 || g <= 0) {
        if (g == kCirculatoryArm && o > 0 && E == 0) {
          drive = true;
          entryArm = o;
          entryLane = LinkLane(old);
          flag = f0;
          position = CalcAngle(&centre, &lane.Point);
        }
      } else {
        int32_t F = f0;
        if (E == 0 && o != g) F = 1;
        if (E == 0 && o == g && f0 == 0 && lane.Position > old.Value) F = 1;
        drive = !(E == F && o != g);
        entryArm = o;
        entryLane = LinkLane(old);
        flag = F;
      }
      if (drive) {
        if (DriveJunctionPath(path, 0, link, lane.Junction, entryArm, entryLane, exitArm, u, flag, position,
                              &lane.Point) != 1)
          return 0;
        *state = 0;
        *nextCommand = kNextCommandDrive;
        *snapped = 1;
        path->EditedSection = nullptr;
        path->HostData.InJig = 0;
        return kPathChanged;
      }
    }
  }
  PathCommand(path, '`', 0, 0, lane.Point.x, lane.Point.y, lane.Point.z, nullptr);
  if (PathSection* made = LastSection(path)) LinkToLane(&made->ControllingObjectData, link->ID, lane, lane.Point);
  *state = 0;
  *nextCommand = kNextCommandDrive;
  *snapped = 1;
  path->EditedSection = nullptr;
  path->HostData.InJig = 0;
  return kPathChanged;
}

void PostDragRequest(PathHeader* path, int32_t kind, const sPoint& at) {
  path->DragRequest.Kind = kind;
  path->DragRequest.Point = at;
  path->DragRequest.Z = at.z;
  path->DragRequest.Pending = 1;
}

// A click on one end of the path.
int32_t ClickAtPathEnd(PathHeader* path, const sPoint& click, int32_t* endIndex) {
  *endIndex = -1;
  PathPoint* last = LastPoint(path);
  const int32_t units = last ? std::min(UnitCountOf(path), PathPointUnitCount(last)) : 0;
  if (units < 1) return 1;
  const UnitLocation* l = UnitLocationsOf(last);
  const bool single = FirstPoint(path) == last;
  int32_t chosen = -1;
  double best = 0;
  for (int32_t i = 0; i < units; ++i) {
    const double angle = l[i].Angle;
    const bool fromFront = std::fabs(modAngle(CalcAngle(&l[i].Point, &click) - angle)) <= kHalfPi;
    const bool fromRear = std::fabs(modAngle(CalcAngle(&l[i + 1].Point, &click) - angle)) > kHalfPi;
    if (!fromFront || !fromRear) continue;
    const double length2 = Distance2DSQRD(&l[i].Point, &l[i + 1].Point);
    if (single) {
      for (int32_t end : {i, i + 1}) {
        const double d = Distance2DSQRD(&l[end].Point, &click);
        if (d <= length2 / kEndPickShare && (chosen < 0 || d < best)) {
          chosen = end;
          best = d;
        }
      }
      continue;
    }
    int32_t end = -1;
    if (i == 0 && Distance2DSQRD(&l[0].Point, &click) < length2) end = 0;
    if (end < 0 && i == units - 1 && Distance2DSQRD(&l[units].Point, &click) < length2) end = units;
    if (end < 0) continue;
    if (path->HostData.IsDragging) {
      PostDragRequest(path, kDragEnd, l[end].Point);
      return 1;
    }
    PathDropSection(path, LastSection(path), 1);
    return kPathChanged;
  }
  if (!single || chosen < 0) return 1;
  if (path->HostData.IsDragging) PostDragRequest(path, kDragStart, l[chosen].Point);
  *endIndex = chosen;
  return kPathChanged;
}

}  // namespace

int32_t CommonClickDriveHandler(PathHeader* path, const sPoint* point, int32_t* state, int32_t* nextCommand,
                                int32_t* endIndex, int32_t* snapped) {
  int32_t ignoredCommand = 0, ignoredIndex = 0, ignoredSnap = 0;
  if (!nextCommand) nextCommand = &ignoredCommand;
  if (!endIndex) endIndex = &ignoredIndex;
  if (!snapped) snapped = &ignoredSnap;
  *snapped = 0;
  if (!path || !point) return 1;
  int32_t result = 0;
  {
    QuietStatus quiet(path);
    // 1.
    path->DragRequest = PathDragRequest{};
    // 2.
    if (SnappingOn() && !path->VerticalClearance && state && *state == 0 && LastPoint(path))
      if (std::optional<LaneHit> lane = FindJunctionLane(path, *point))
        result = DriveToLane(path, *lane, state, nextCommand, snapped);
    // 3.
    if (result == 0) result = ClickAtPathEnd(path, *point, endIndex);
  }
  if (result == kPathChanged) SetPathStatusText(path, 0);
  return result;
}
