// Boarding-bridge kinematics: the pose tree of a bridge, its parked pose and
// forward kinematics, the aiming of one leg within its limits, the docking
// of every bridge that serves a door of an aircraft at a stop point, and the
// docked aircraft built from a library vehicle.
#include "pbb/PBB_Kinematics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "AirportStands.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Components.h"
#include "db/DB_Library.h"
#include "db/DB_ObjectMap.h"
#include "DrawingSettings.h"
#include "lib_dwg.h"
#include "Paths.h"
#include "pbb/PBB_AirportStand.h"
#include "pbb/PBB_Library.h"
#include "rpt/RPT_OutlineBuilder.h"
#include "ShapeOutlines.h"
#include "SpineVehicle.h"
#include "VehicleSelection.h"

namespace {

constexpr char kSource[] = "..\\pbb\\PBB_Kinematics";
constexpr double kMilliDegreesToRadians = kPi / 180000.0;
constexpr int32_t kAircraftVehicleType = -5;
constexpr int32_t kBodyGroup = -2;
constexpr int32_t kDetailedBodyGroup = -13;

// The clearances of an aircraft's safety zone, micrometres.
constexpr double kSafetyNose = 1000000;
constexpr double kSafetySide = 1000000;
constexpr double kSafetyTail = 2000000;
constexpr double kSafetyWing = 2000000;
constexpr double kSafetyWingTip = 4000000;

void ClearLinks(BoardingBridgeLegPose& slot) {
  slot.Leg = nullptr;
  slot.Parent = nullptr;
  slot.Next = nullptr;
  slot.SecondHead = nullptr;
  slot.IsCabinBuffer = 0;
}

BoardingBridgeLeg* NextLeg(const BoardingBridgeLeg* leg) { return static_cast<BoardingBridgeLeg*>(leg->Header.Next); }

// The parent's end: the point, absolute angle and height a slot starts from.
struct Base {
  sPoint Point;
  double Angle;
  double Height;
};
Base BaseOf(const AirportStandBoardingBridge* bridge, const BoardingBridgeLegPose* slot) {
  if (slot->Parent) return {slot->Parent->RotundaPoint, slot->Parent->Angle, slot->Parent->RotundaHeight};
  return {bridge->Location, bridge->CillAngle, bridge->CillHeight};
}

bool AnyLevel(const BoardingBridgeLimit& limit) {
  return (limit.LimitDefined & (kLimitPhysical | kLimitRecommended | kLimitPreferred)) != 0;
}

// The horizontal angle of a slot that is one of two heads, kept within the
// gap limits of the leg they branch from, measured from the other head: the
// next head lies from g1 to g2 past the second one, the second head that
// much short of the next. Angles are not normalised, so the angle is first
// taken to its turn nearest the middle of the range; a range of a whole turn
// (a gap maximum of 0 allows 0 to 360 degrees) leaves every angle as it is.
double WithinHeadGap(const BoardingBridgeLegPose* slot, double f) {
  const BoardingBridgeLegPose* parent = slot->Parent;
  if (!parent || !parent->Next || !parent->SecondHead || !parent->Leg) return f;
  const BoardingBridgeLimit& gap = parent->Leg->DoubleHeadedGapLimits;
  double g1 = GetBoardingBridgeLimitValue(&gap, 0) * kMilliDegreesToRadians;
  double g2 = GetBoardingBridgeLimitValue(&gap, 1) * kMilliDegreesToRadians;
  if (g2 == 0) {
    g1 = 0;
    g2 = kTwoPi;
  } else {
    g2 = std::max(g1, g2);
  }
  double low = 0;
  double high = 0;
  if (slot == parent->Next) {
    const double o = parent->SecondHead->HorizontalAngle;
    low = o + g1;
    high = o + g2;
  } else if (slot == parent->SecondHead) {
    const double o = parent->Next->HorizontalAngle;
    low = o - g2;
    high = o - g1;
  } else {
    return f;
  }
  if (high - low >= kTwoPi) return f;
  const double middle = (low + high) / 2;
  return std::clamp(middle + modAngle(f - middle), low, high);
}

// The door of an aircraft at a stop point: where it lies and the direction
// it faces.
struct Door {
  sPoint Point;
  double Direction;
};
Door DoorOf(const AirportStand* stand, const AirportStandCentreLine* line, const AirportStandStopPoint* stop,
            const AirportStandObjectAttrib* attribute) {
  const double f = StandDistanceFactor(stand);
  const double x = attribute->Data.x * f;
  const double y = attribute->Data.y * f;
  const double r = std::sqrt(x * x + y * y);
  const double t = std::atan2(static_cast<double>(attribute->Data.y), static_cast<double>(attribute->Data.x));
  sPoint stopPoint;
  VectorEnd(&line->Location, stop->Offset, line->Angle, &stopPoint);
  Door door{};
  VectorEnd(&stopPoint, r, t + line->Angle, &door.Point);
  door.Direction = attribute->Data.Angle * kMilliDegreesToRadians + (attribute->Data.y > 0 ? kHalfPi : -kHalfPi) +
                   line->Angle;
  return door;
}

void DockAircraft(AirportStand* stand, AirportStandCentreLine* line, AirportStandStopPoint* stop,
                  AirportStandAircraft* aircraft) {
  for (DockedBridge& docked : aircraft->DockedBridges) {
    docked.DockedDoors = 0;
    docked.Valid = 0;
    docked.BridgeUniqueID = 0;
  }
  // One docked slot per serving bridge, counting the doors it serves.
  for (int32_t i = kAircraftDoorSlots - 1; i >= 0; --i) {
    const AircraftDoor& door = aircraft->Doors[i];
    if (!door.DoorAttribUniqueID || !door.BridgeUniqueID) continue;
    DockedBridge* slot = nullptr;
    for (DockedBridge& docked : aircraft->DockedBridges)
      if (docked.BridgeUniqueID == door.BridgeUniqueID) slot = &docked;
    if (!slot) {
      for (int32_t j = kAircraftDoorSlots - 1; j >= 0 && !slot; --j)
        if (aircraft->DockedBridges[j].BridgeUniqueID == 0) slot = &aircraft->DockedBridges[j];
      if (!slot) continue;
      slot->BridgeUniqueID = door.BridgeUniqueID;
    }
    ++slot->DockedDoors;
  }
  // Each door re-parks the bridge: a bridge that serves several doors ends
  // posed to the first of them.
  for (int32_t j = kAircraftDoorSlots - 1; j >= 0; --j) {
    DockedBridge& docked = aircraft->DockedBridges[j];
    if (docked.DockedDoors <= 0) continue;
    for (int32_t i = kAircraftDoorSlots - 1; i >= 0; --i) {
      const AircraftDoor& door = aircraft->Doors[i];
      if (!door.DoorAttribUniqueID || door.BridgeUniqueID != docked.BridgeUniqueID) continue;
      auto* bridge = static_cast<AirportStandBoardingBridge*>(
          FindStandItemByUniqueID(&stand->Bridges, docked.BridgeUniqueID));
      const auto* attribute = static_cast<const AirportStandObjectAttrib*>(
          FindStandItemByUniqueID(&aircraft->Attributes, door.DoorAttribUniqueID));
      if (!bridge || !attribute) continue;
      docked.Valid = 1;
      const Door at = DoorOf(stand, line, stop, attribute);
      DockBridgeAtPoint(stand, bridge, docked.Poses, &at.Point, at.Direction);
    }
  }
}

void DockStopPoint(AirportStand* stand, AirportStandCentreLine* line, AirportStandStopPoint* stop,
                   AirportStandAircraft* aircraft) {
  if (aircraft) {
    DockAircraft(stand, line, stop, aircraft);
    return;
  }
  for (void* item = stop->Aircraft.Head; item; item = HeaderOf(item)->Next)
    DockAircraft(stand, line, stop, static_cast<AirportStandAircraft*>(item));
}

void DockLine(AirportStand* stand, AirportStandCentreLine* line, AirportStandStopPoint* stop,
              AirportStandAircraft* aircraft) {
  if (stop) {
    DockStopPoint(stand, line, stop, aircraft);
    return;
  }
  for (void* item = line->StopPoints.Head; item; item = HeaderOf(item)->Next)
    DockStopPoint(stand, line, static_cast<AirportStandStopPoint*>(item), nullptr);
}

// The body shape groups of the path's vehicle (the detailed body when it has
// none), null-terminated; empty when there are none.
std::vector<ObjectMapEntry*> BodyGroups(PathHeader* path) {
  std::vector<ObjectMapEntry*> groups;
  SpineVehicle* spine = path->SpineVehicle;
  LibraryFileDetails* library = path->VehicleData;
  if (!spine || !library) return groups;
  for (int32_t kind : {kBodyGroup, kDetailedBodyGroup}) {
    for (int32_t i = 0; i < spine->NumberOfSpines; ++i) {
      SpineUnit& unit = SpineUnitsOf(spine)[i];
      if (i > 0 && SpineUnitsOf(spine)[i - 1].UnitOMID == unit.UnitOMID) continue;
      ObjectMapEntry* unitEntry = GetSpineUnitsOMEntry(library, &unit);
      if (!unitEntry) continue;
      for (ObjectMapEntry* g = GetNextOrderedChild(library, unitEntry, 1, kStructIdShapeGroup, nullptr); g;
           g = GetNextOrderedChild(library, unitEntry, 1, kStructIdShapeGroup, g)) {
        const auto* group = MappedRecordAs<const ShapeGroup>(library, g, kStructIdShapeGroup);
        if (group && group->General.TypeID == kind) groups.push_back(g);
      }
    }
    if (!groups.empty()) break;
  }
  if (!groups.empty()) groups.push_back(nullptr);
  return groups;
}

// A point of an element of the outline model in the vehicle's frame.
sPoint ElementPoint(const ShapePolyLine* polyline, int32_t i) {
  sPoint origin;
  sPoint offset;
  PolarToPoint2D(&polyline->Location, &origin);
  PolarToPoint2D(&VerticesOf(polyline)[i].Offset, &offset);
  return {origin.x + offset.x, origin.y + offset.y, 0};
}

// A new outline of the points, in polar form, appended to the aircraft.
int32_t AddOutline(AirportStandAircraft* aircraft, int16_t dataType, int16_t closed, const std::vector<sPoint>& points) {
  if (points.empty() || points.size() > static_cast<size_t>(INT16_MAX)) return -1;
  const auto count = static_cast<int32_t>(points.size());
  auto* outline = static_cast<AirportStandAircraftOutline*>(
      AllocateMemory(kStructIdAirportStandAircraftOutline, AircraftOutlineBytes(count), kSource, __LINE__));
  if (!outline) return -1;
  outline->DataType = dataType;
  outline->Closed = closed;
  outline->NumberOfVertexes = static_cast<int16_t>(count);
  for (int32_t i = 0; i < count; ++i) {
    VertexesOf(outline)[i].Angle = std::atan2(points[i].y, points[i].x);
    VertexesOf(outline)[i].Distance = std::sqrt(points[i].x * points[i].x + points[i].y * points[i].y);
  }
  outline->Header.Parent = aircraft;
  AddToLList(outline, &aircraft->Outlines);
  return 1;
}

// The one unit of the path's vehicle that the library knows, or null when it
// has more or none.
Unit* SingleUnitOf(PathHeader* path) {
  SpineVehicle* spine = path->SpineVehicle;
  if (!spine || spine->NumberOfSpines <= 0) return nullptr;
  const SpineUnit* units = SpineUnitsOf(spine);
  for (int32_t i = 1; i < spine->NumberOfSpines; ++i)
    if (units[i].UnitOMID != units[0].UnitOMID) return nullptr;
  ObjectMapEntry* entry = GetSpineUnitsOMEntry(path->VehicleData, SpineUnitsOf(spine));
  return entry ? MappedRecordAs<Unit>(path->VehicleData, entry, kStructIdUnit) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The pose tree

int32_t BuildBoardingBridgePoseChain(AirportStand*, AirportStandBoardingBridge* bridge, BoardingBridgeLegPose* slots) {
  if (!bridge || !slots) return -1;
  for (int32_t i = 0; i < kBoardingBridgePoseSlots; ++i) ClearLinks(slots[i]);
  auto* leg = static_cast<BoardingBridgeLeg*>(bridge->Definition.Legs.Head);
  int32_t current = 0;
  BoardingBridgeLegPose* parent = nullptr;
  BoardingBridgeLegPose* pending = nullptr;
  while (leg && current < kBoardingBridgePoseSlots) {
    BoardingBridgeLegPose& slot = slots[current];
    slot.Parent = parent;
    slot.Leg = leg;
    BoardingBridgeLeg* further = NextLeg(leg);
    if (leg->Flags & kLegCabBuffer) {
      if (current + 1 >= kBoardingBridgePoseSlots) return current + 1;
      BoardingBridgeLegPose& buffer = slots[current + 1];
      slot.Next = &buffer;
      buffer.Parent = &slot;
      buffer.Leg = leg;
      buffer.IsCabinBuffer = 1;
      // The second head, when one is pending, continues after the buffer.
      if (!pending || !further || current + 2 >= kBoardingBridgePoseSlots) return current + 2;
      pending->SecondHead = &slots[current + 2];
      parent = pending;
      pending = nullptr;
      current += 2;
    } else {
      if (!further || current + 1 >= kBoardingBridgePoseSlots) return current + 1;
      slot.Next = &slots[current + 1];
      if (leg->Flags & kLegSecondHeadAfter) pending = &slot;
      parent = &slot;
      current += 1;
    }
    leg = further;
  }
  return current;
}

int32_t SetParkedLegPoses(AirportStand* stand, AirportStandBoardingBridge* bridge, BoardingBridgeLegPose* first) {
  if (!first || !first->Leg) return 1;
  const double f = StandDistanceFactor(stand);
  const BoardingBridgeLeg& leg = *first->Leg;
  if (first->IsCabinBuffer) {
    first->Length = f * leg.BufferParkedLength;
    first->HorizontalAngle = leg.BufferParkedHorizontalAngle * kMilliDegreesToRadians;
    first->VerticalAngle = leg.BufferParkedVerticalAngle * kMilliDegreesToRadians;
  } else {
    first->Length = f * leg.ParkedLength;
    first->HorizontalAngle = leg.ParkedHorizontalAngle * kMilliDegreesToRadians;
    first->VerticalAngle = leg.ParkedVerticalAngle * kMilliDegreesToRadians;
  }
  if (first->Next) SetParkedLegPoses(stand, bridge, first->Next);
  if (first->SecondHead) SetParkedLegPoses(stand, bridge, first->SecondHead);
  return 1;
}

int32_t ComputeLegPositions(AirportStand* stand, AirportStandBoardingBridge* bridge, BoardingBridgeLegPose* slot,
                            double baseHeight, double baseAngle, const sPoint* basePoint) {
  if (!slot || !basePoint) return 1;
  slot->Angle = baseAngle + slot->HorizontalAngle;
  slot->PlanLength = slot->Length * std::cos(slot->VerticalAngle);
  slot->RotundaHeight = baseHeight + slot->Length * std::sin(slot->VerticalAngle);
  VectorEnd(basePoint, slot->PlanLength, slot->Angle, &slot->RotundaPoint);
  const sPoint end = slot->RotundaPoint;
  if (slot->Next) ComputeLegPositions(stand, bridge, slot->Next, slot->RotundaHeight, slot->Angle, &end);
  if (slot->SecondHead) ComputeLegPositions(stand, bridge, slot->SecondHead, slot->RotundaHeight, slot->Angle, &end);
  return 1;
}

int32_t PoseBoardingBridge(AirportStand* stand, AirportStandBoardingBridge* bridge, BoardingBridgeLegPose* slots) {
  if (!bridge) return -1;
  if (!slots) slots = bridge->Poses;
  BuildBoardingBridgePoseChain(stand, bridge, slots);
  if (slots[0].Leg)
    ComputeLegPositions(stand, bridge, &slots[0], bridge->CillHeight, bridge->CillAngle, &bridge->Location);
  return 1;
}

int32_t BuildBridgeFromDefinition(AirportStand* stand, AirportStandBoardingBridge* bridge,
                                  BoardingBridgeLegPose* slots) {
  if (!bridge) return -1;
  if (!slots) slots = bridge->Poses;
  BuildBoardingBridgePoseChain(stand, bridge, bridge->Poses);
  if (slots != bridge->Poses) BuildBoardingBridgePoseChain(stand, bridge, slots);
  if (!slots[0].Leg) return 1;
  SetParkedLegPoses(stand, bridge, &slots[0]);
  ComputeLegPositions(stand, bridge, &slots[0], bridge->CillHeight, bridge->CillAngle, &bridge->Location);
  return 1;
}

int32_t AimBoardingBridgeLeg(AirportStand* stand, AirportStandBoardingBridge* bridge, BoardingBridgeLegPose* slot,
                             const sPoint* target) {
  if (!bridge || !slot || !slot->Leg || !target) return -1;
  const Base base = BaseOf(bridge, slot);
  const BoardingBridgeLeg& leg = *slot->Leg;
  const BoardingBridgeLimit& turning = slot->IsCabinBuffer ? leg.BufferHorizontalAngleLimits : leg.HorizontalAngleLimits;
  const BoardingBridgeLimit& length = slot->IsCabinBuffer ? leg.BufferLengthLimits : leg.LengthLimits;

  double direction = slot->Angle;  // a leg without turning limits keeps its direction
  if (AnyLevel(turning)) {
    const double d = modAngle(std::atan2(target->y - base.Point.y, target->x - base.Point.x) - base.Angle);
    const double most = GetBoardingBridgeLimitValue(&turning, 1) * kMilliDegreesToRadians;
    const double least = GetBoardingBridgeLimitValue(&turning, 0) * kMilliDegreesToRadians;
    double f = std::min(most, std::max(d, least));
    f = WithinHeadGap(slot, f);
    slot->HorizontalAngle = f;
    direction = modAngle(f + base.Angle);
  }
  if (AnyLevel(length)) {
    sPoint along;
    NearestPointOnBearing(&base.Point, direction, 1, target, &along);
    double l = std::hypot(along.x - base.Point.x, along.y - base.Point.y);
    const double f = StandDistanceFactor(stand);
    const double most = GetBoardingBridgeLimitValue(&length, 1) * f;
    const double least = GetBoardingBridgeLimitValue(&length, 0) * f;
    if (l >= most) l = most;
    if (l <= least) l = least;
    slot->Length = l;
    slot->PlanLength = l;
  }
  return ComputeLegPositions(stand, bridge, slot, base.Height, base.Angle, &base.Point);
}

// ---------------------------------------------------------------------------
// Stands and docking

int32_t RecalculateAirportStand(AirportStand* stand) {
  if (!stand) return -1;
  ++stand->HostData.UpdateCounter;
  for (void* item = stand->Bridges.Head; item; item = HeaderOf(item)->Next)
    PoseBoardingBridge(stand, static_cast<AirportStandBoardingBridge*>(item), nullptr);
  return DockStandAircraft(stand, nullptr, nullptr, nullptr);
}

int32_t DockStandAircraft(AirportStand* stand, AirportStandCentreLine* line, AirportStandStopPoint* stop,
                          AirportStandAircraft* aircraft) {
  if (!stand || !stand->Bridges.Head || !stand->CentreLines.Head) return 1;
  if (line) {
    DockLine(stand, line, stop, aircraft);
    return 1;
  }
  for (void* item = stand->CentreLines.Head; item; item = HeaderOf(item)->Next)
    DockLine(stand, static_cast<AirportStandCentreLine*>(item), nullptr, nullptr);
  return 1;
}

int32_t DockBridgeAtPoint(AirportStand* stand, AirportStandBoardingBridge* bridge, BoardingBridgeLegPose* slots,
                          const sPoint* point, double direction) {
  if (!bridge || !slots || !point) return -1;
  BuildBridgeFromDefinition(stand, bridge, slots);
  for (int32_t i = 0; i < kBoardingBridgePoseSlots; ++i) {
    BoardingBridgeLegPose& slot = slots[i];
    if (!slot.IsCabinBuffer) {
      if (slot.Parent || slot.Next || slot.SecondHead) continue;
      break;
    }
    if (!slot.Parent) break;
    // The cab leg reaches the buffer's length short of the door, and the
    // buffer turns to point back at it.
    sPoint target;
    VectorEnd(point, slot.Length, direction, &target);
    AimBoardingBridgeLeg(stand, bridge, slot.Parent, &target);
    slot.HorizontalAngle = modAngle(modAngle(direction + kPi) - slot.Parent->Angle);
    ComputeLegPositions(stand, bridge, &slot, slot.Parent->RotundaHeight, slot.Parent->Angle,
                        &slot.Parent->RotundaPoint);
    break;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Aircraft from a library vehicle

int32_t DockAircraftOutlineFromPath(AirportStandAircraft* aircraft, PathHeader* path, int16_t dataType,
                                    int32_t component) {
  if (!aircraft || !path) return -1;
  std::vector<ObjectMapEntry*> groups = BodyGroups(path);
  ShapeOutlines* model = nullptr;
  GetShapeOutLine(path, nullptr, nullptr, 0, 0, 0, component, 1, groups.empty() ? nullptr : groups.data(), nullptr,
                  &model);
  if (!model) return -1;
  int32_t elements = 0;
  const ShapePolyLine* only = nullptr;
  for (void* e = model->Elements.Head; e; e = HeaderOf(e)->Next) {
    ++elements;
    if (HeaderOf(e)->StructID != kStructIdShapePolyLine) continue;
    const auto* polyline = static_cast<const ShapePolyLine*>(e);
    if (polyline->VertexCount < 1) continue;
    if (elements == 1) only = polyline;
    std::vector<sPoint> points;
    for (int32_t i = 0; i < polyline->VertexCount; ++i) points.push_back(ElementPoint(polyline, i));
    AddOutline(aircraft, dataType, static_cast<int16_t>(polyline->Closed ? 1 : 0), points);
  }
  if (component == outline_kind::kShapes && elements == 1 && only) {
    // The safety zone of the body: its polygon closed, as the clearance
    // construction takes it.
    sPLine body;
    for (int32_t i = only->VertexCount - 1; i >= 0; --i) {
      const sPoint p = ElementPoint(only, i);
      sPLine::Add(&body, p.x, p.y, 0);
    }
    body.Closed = 1;
    // The clearances are micrometres turned into the path's drawing units
    // (a factor of 0 counting as 1).
    const double f = PathScale(path);
    sPLine box;
    if (CalcAirCraftSafetyBox(&body, &box, kSafetyNose * f, kSafetySide * f, kSafetyTail * f, kSafetyWing * f,
                              kSafetyWingTip * f) == 1) {
      std::vector<sPoint> points;
      for (const sPLineVertex* v = box.FirstVertex; v; v = v->Next) points.push_back({v->x, v->y, 0});
      AddOutline(aircraft, kOutlineSafetyZone, static_cast<int16_t>(box.Closed ? 1 : 0), points);
    }
    box.Drop();
    body.Drop();
  }
  ReleaseShapeOutline(&model);
  return 1;
}

AirportStandAircraft* BuildAircraftDockOutline(AirportStand* stand, const VehicleSelection* vehicle) {
  // A choice without a library takes the vehicle from the drawing's own
  // vehicle pool, as every path given a vehicle does.
  if (!stand || !vehicle || !stand->HostData.DrawingSettings) return nullptr;
  // A path of the stand's drawing that lives only while the aircraft is
  // built; as an internal one it takes no object number and no copy of the
  // library.
  PathHeader* path = nullptr;
  if (CreatePath(1, 0, 0.0, 0, stand->HostData.DrawingSettings, &path) != 1 || !path) return nullptr;
  AirportStandAircraft* aircraft = nullptr;
  const Vehicle* record = nullptr;
  Unit* unit = nullptr;
  if (SetPathVehicle(path, vehicle->Library, vehicle->VehicleID) == 1 && path->SpineVehicle) {
    ObjectMapEntry* entry = FindObjectMapStruct(path->VehicleData, path->SpineVehicle->VehicleOMID);
    record = entry ? MappedRecordAs<const Vehicle>(path->VehicleData, entry, kStructIdVehicle) : nullptr;
    unit = SingleUnitOf(path);
  }
  if (record && unit && record->General.TypeID == kAircraftVehicleType)
    aircraft = AllocateRecord<AirportStandAircraft>(kStructIdAirportStandAircraft, kSource, __LINE__);
  if (aircraft) {
    CopysChars(kSource, __LINE__, &aircraft->Name, record->General.Name);
    CopysChars(kSource, __LINE__, &aircraft->Notes, record->General.Notes);
    CopysChars(kSource, __LINE__, &aircraft->Source, record->General.Source);
    int16_t number = 0;
    for (void* item = unit->Attributes.Head; item && number < INT16_MAX; item = HeaderOf(item)->Next) {
      auto* attribute =
          AllocateRecord<AirportStandObjectAttrib>(kStructIdAirportStandObjectAttrib, kSource, __LINE__);
      if (!attribute) break;
      attribute->UniqueID = ++number;
      CopyObjectAttribData(&attribute->Data, &static_cast<const ObjectAttrib*>(item)->Data);
      attribute->Header.Parent = aircraft;
      AddToLList(attribute, &aircraft->Attributes);
    }
    DockAircraftOutlineFromPath(aircraft, path, kOutlineSimple, outline_kind::kShapes);
    DockAircraftOutlineFromPath(aircraft, path, kOutlineWheels, outline_kind::kTyreRectangles);
  }
  DropPath(&path);
  return aircraft;
}
