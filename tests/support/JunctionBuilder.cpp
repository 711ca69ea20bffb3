/*
 * Makes a complete junction without a drawing session: the engine creates the records, and this
 * code writes known geometry into them. Build creates the junction, sets the ring sizes, then
 * creates, shapes and adds one arm per direction. The arm table is filled after that, since it
 * finds arms by their position in the finished list. The optional furnishing of the junction comes
 * last because it refers to the first arm's index. An owning pointer holds the junction from its
 * creation, so any later refusal drops it together with the arms already added.
 */
#include "JunctionBuilder.h"

#include <cmath>
#include <numbers>
#include <string>

#include "Slots.h"
#include "Visibility.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_Junction.h"

namespace testing_support {

namespace {

constexpr char kFile[] = "JunctionBuilder";

void Text(sChar** text, const std::u16string& value) { CopyTosChar(kFile, __LINE__, text, value.c_str()); }

// A two-point polyline in a list record of its own, in metres times the scale as for AddLine. It
// belongs to no list until the caller adds it. Null when the allocation fails.
DwgEntityPLine* PolylineItem(double scale, double ax, double ay, double bx, double by) {
  auto* item = AllocateRecord<DwgEntityPLine>(kStructIdPolylineItem, kFile, __LINE__);
  if (item) AddLine(&item->PLine, scale, ax, ay, bx, by);
  return item;
}

// Fills the arm's owned parts in the arm's own frame, so that every arm gets the same pattern
// turned to its direction. The letter in the texts comes from the list position: 0 gives
// "Description A", 2 gives "Description C".
void FurnishArm(JunctionArm* arm, double scale, double angle, int32_t position) {
  const std::u16string n = std::u16string(1, static_cast<char16_t>(u'A' + position));
  Text(&arm->Description, u"Description " + n);
  Text(&arm->Notes, u"Notes " + n);
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // Distances run outwards from the centre along the arm, and a positive offset lies to the left
  // when looking outwards. For an arm at 90 degrees, 60 out and 2 across gives the point (-2, 60).
  auto line = [&](sPLine* target, double from, double to, double across) {
    AddLine(target, scale, from * c - across * s, from * s + across * c, to * c - across * s, to * s + across * c);
  };
  line(&arm->Entry.CalculatedLines.InnerDefinitionLine, 60, 20, 2);
  line(&arm->Entry.CalculatedLines.OuterDefinitionLine, 60, 20, 8);
  line(&arm->Exit.CalculatedLines.OuterDefinitionLine, 60, 20, -8);
  line(&arm->Entry.CalculatedLines.Lanes[3].LaneMarkingLine, 60, 25, 5);
  line(&arm->Exit.CalculatedLines.SlipLaneLanes[1].CalculatedAlignment, 60, 25, -5);
  line(&arm->Entry.Crossing.InnerLine, 30, 30, 8);
  line(&arm->Exit.Crossing.OuterLine, 30, 30, -8);
  line(&arm->SplitterIsland.ICDKerb.Line, 30, 22, 0);
  line(&arm->SplitterIsland.ConstructionLines[2], 30, 22, 1);
  line(&arm->SplitterIsland.KerbLine1, 30, 22, -1);
  line(&arm->SplitterIsland.Crossing.OuterLine, 28, 28, 3);
  line(&arm->SurfaceConstruction.ConstructionElevatedOuterKerb, 60, 20, 9);
  for (int32_t i = 0; i < 3; ++i) line(&arm->RumbleStrip.Stripes[i], 50 - i, 50 - i, 6);
  line(&arm->SpeedStriping.Stripes[0], 45, 45, 6);
  line(&arm->FastestLines[0].Path, 60, 0, 3);
  line(&arm->FastestLines[15].Path, 60, 0, -3);
  line(&arm->UserDefinedElevations, 100, 20, 0);
  line(&arm->OffsetAlignment, 100, 20, 1);
  arm->AlignmentOffset = 1000000.0 * scale;  // 1 m: the offset line is in use
  Text(&arm->HeadUpDisplay.Cells[0].Text, u"Arm " + n);
  // The last cell is filled as well as the first, so a copy or drop that stops short of the end of
  // the array misses a text.
  Text(&arm->HeadUpDisplay.Cells[kHudCells - 1].Text, u"Last " + n);
}

void FurnishJunction(Junction* junction, double scale) {
  JunctionArm* first = ArmAt(junction, 0);
  // Without arms the index is -1, and the sign location, marking and sight line below then refer
  // to no arm in the list.
  const int32_t armIndex = first ? first->ArmIndex : -1;
  Text(&junction->HUD.Display.Cells[0].Text, u"Junction");
  Text(&junction->HUD.Display.Cells[1].Text, u"Capacity");
  AddLine(&junction->DiagnosticLines[0], scale, 0, 0, 5, 5);
  junction->DiagnosticLineCount = 1;
  AddToLList(PolylineItem(scale, -10, 0, 10, 0), &junction->VehicleConflictPathList);
  AddToLList(PolylineItem(scale, 0, -10, 0, 10), &junction->VehicleConflictTangentList);
  CorvaldDimension& dimension = junction->DragDimensions[0];
  dimension.DimensionType = 4;
  AddLine(&dimension.Polyline, scale, 0, 0, 0, 7);
  for (const char16_t* name : {u"Bus", u"Car"}) {
    auto* vehicle = AllocateRecord<JunctionDesignVehicle>(kStructIdJunctionDesignVehicle, kFile, __LINE__);
    Text(&vehicle->Name, name);
    vehicle->OverallWidth = 2.5;
    AddToLList(vehicle, &junction->DesignVehicles);
  }
  const sPoint at{1, 2, 0};
  AddWarningSymbol(&junction->Warnings, 0, 7, 1, -1, u"Warned arm", nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, &at, nullptr, &junction->HostData, nullptr);

  // The sign hangs on the location's list and the location on the junction's, so a copy or drop
  // has to go down two levels to reach the sign.
  JunctionSignageLocation* location = nullptr;
  NewSignageLocation(&location, kStructIdJunctionSignageLocation, nullptr, kFile, __LINE__);
  Text(&location->Name, u"Location");
  location->SubEntityID = armIndex;
  Signage* sign = nullptr;
  NewSignage(&sign, kStructIdSignage, nullptr, kFile, __LINE__);
  Text(&sign->Name, u"Give way");
  Text(&sign->BlockName, u"GIVEWAY");
  AddToLList(sign, &location->Signs);
  AddToLList(location, &junction->Signage.Locations);

  Linage* marking = nullptr;
  NewLinage(&marking, nullptr, kFile, __LINE__);
  Text(&marking->Name, u"Entry Nearside");
  marking->Type = 100;
  marking->SubEntityID = armIndex;
  auto* piece = AllocateRecord<LinagePolyline>(kStructIdLinagePolyline, kFile, __LINE__);
  // Runs along the x axis from 20 m to 60 m, whatever the direction of the first arm.
  AddLine(&piece->PLine, scale, 20, 0, 60, 0);
  piece->HatchStyle = 3;
  AddToLList(piece, &marking->Polylines);
  AddToLList(marking, &junction->Linage.Lines);

  CorvaldVisibility* sight = nullptr;
  NewVisibility(&sight, kStructIdJunctionVisibility, nullptr, kFile, __LINE__);
  Text(&sight->Name, u"Sight A");
  sight->ArmIndex = armIndex;
  // The two lists get separate records of equal shape. A record carries its own Next link, so one
  // record cannot stand in both lists.
  AddToLList(PolylineItem(scale, 30, 5, 0, 30), &sight->SplayLineList);
  AddToLList(PolylineItem(scale, 30, 5, 0, 30), &sight->VisibilityAreaList);
  AddToLList(sight, &junction->HostData.Visibilities);

  auto* option = AllocateRecord<JunctionVisibilityOption>(kStructIdJunctionVisibilityOption, kFile, __LINE__);
  option->ItemLevel = 1;
  AddToLList(option, &junction->HostData.VisibilityOptions);
}

}  // namespace

void JunctionDropper::operator()(Junction* junction) const {
  // DropJunction takes the address of a base-class pointer, so the junction goes into a local one
  // first. unique_ptr does not call this for null.
  CorvaldCadEntity* record = junction;
  DropJunction(&record);
}

// Appends two vertices and does not clear the line first, so a second call on the same line gives
// four. At scale 1, 60 m is stored as 60000000.
void AddLine(sPLine* line, double scale, double ax, double ay, double bx, double by) {
  const double m = 1000000.0 * scale;
  line->Add(ax * m, ay * m, 0.0);
  line->Add(bx * m, by * m, 0.0);
}

// Follows Next from the head, twice for position 2. A null junction, a negative position, an empty
// list and a position past the end all give null.
JunctionArm* ArmAt(const Junction* junction, int32_t listPosition) {
  if (!junction || listPosition < 0) return nullptr;
  void* item = junction->Arms.Head;
  for (int32_t i = 0; item && i < listPosition; ++i) item = HeaderOf(item)->Next;
  return static_cast<JunctionArm*>(item);
}

OwnedJunction JunctionBuilder::Build() const {
  CorvaldCadEntity* record = nullptr;
  if (CreateJunction(0, settings_, &record, kind_, nullptr) != 1 || !record) return nullptr;
  OwnedJunction junction(static_cast<Junction*>(record));
  // The two factors are not interchangeable: scale is for AddLine, which multiplies by 1000000
  // itself, while m turns metres into lengths written straight into fields.
  const double scale = CorvaldCadEntity::LengthScale(junction.get());
  const double m = CorvaldCadEntity::_1m(junction.get());
  if (JunctionRoundabout* roundabout = AsRoundabout(junction.get())) {
    roundabout->CentreIslandDiameter = 30 * m;
    roundabout->ApronWidth = 2 * m;
    roundabout->InsideLaneOffset = 0.5 * m;
    roundabout->CirculatoryLanes = 2;
    roundabout->CirculatoryLaneWidths[0] = roundabout->CirculatoryLaneWidths[1] = 4 * m;
    // Replaces the inside offset and lane widths just set, so this has to follow them.
    if (calculable_) {
      roundabout->InsideLaneOffset = 0;
      roundabout->CirculatoryLaneWidths[0] = roundabout->CirculatoryLaneWidths[1] = 5 * m;
      roundabout->CurbOffset = 0.5 * m;
    }
  }
  // Kept by list position for the arm table below.
  std::vector<double> radians;
  for (size_t position = 0; position < degrees_.size(); ++position) {
    const double a = degrees_[position] * std::numbers::pi / 180;
    radians.push_back(a);
    JunctionArm* arm = nullptr;
    if (CreateJunctionArm(junction.get(), &arm, nullptr, nullptr) != 1) return nullptr;
    const double c = std::cos(a);
    const double s = std::sin(a);
    // Both alignments run inwards, outermost vertex first: an arm at 0 degrees goes from (100, 0)
    // to (20, 0) in metres.
    AddLine(&arm->Alignment, scale, kArmStartMetres * c, kArmStartMetres * s, kArmIntersectMetres * c,
            kArmIntersectMetres * s);
    AddLine(&arm->AdjustedAlignment, scale, kArmBlendMetres * c, kArmBlendMetres * s, kArmIntersectMetres * c,
            kArmIntersectMetres * s);
    arm->BlendPoint = sPoint{kArmBlendMetres * c * m, kArmBlendMetres * s * m, 0};
    arm->IntersectPoint = sPoint{kArmIntersectMetres * c * m, kArmIntersectMetres * s * m, 0};
    arm->Entry.Lanes = arm->Exit.Lanes = 2;
    arm->Entry.RoadLanes = arm->Exit.RoadLanes = 2;
    arm->Entry.RoadLaneWidth = arm->Exit.RoadLaneWidth = 3.5 * m;
    if (calculable_) {
      arm->Entry.LaneWidth = arm->Exit.LaneWidth = 3.5 * m;
      arm->RoadCentreGapWidth = 2 * m;
      arm->ArcSegmentLength = 300;
      for (JunctionArmSideValues* side : {&arm->Entry, &arm->Exit}) {
        side->SplitterRoundelRadius.Distance = 10 * m;
        side->OuterRoundelRadius.Distance = 20 * m;
      }
      arm->EntryExitRadius.Distance = 15 * m;
      arm->SplitterTargetMode = 3;  // the roundels aim at the outer circulatory lane
      // The blend point as a user picks it when adding the arm: fixed, at the
      // drawn alignment's start, so that the arm is built from there.
      arm->BlendPoint = sPoint{kArmStartMetres * c * m, kArmStartMetres * s * m, 0};
      // The direction from the blend point towards the centre, opposite to the arm's own: an arm
      // at 0 degrees gets pi.
      arm->BlendPointAngle = a + std::numbers::pi;
      arm->Flags |= 0x100;
      arm->ArmNameIndex = -1;
    }
    // The default of -1 matches no position. The slip lane type is set before AddJunctionArm, so
    // the arm already has it when it is added.
    if (static_cast<int32_t>(position) == slipArm_) {
      arm->Flags |= kArmHasSlipLanes;
      arm->SlipLane.General.SlipLaneType = slipType_;
    }
    if (AddJunctionArm(junction.get(), arm, 0, nullptr, nullptr, 0) != 1) {
      // The refused arm is still held here and not by the junction, so it is dropped separately.
      DropJunctionArm(&arm);
      return nullptr;
    }
    if (furnished_) FurnishArm(arm, scale, a, static_cast<int32_t>(position));
  }
  std::vector<int32_t> order = table_;
  if (order.empty())
    for (size_t i = 0; i < degrees_.size(); ++i) order.push_back(static_cast<int32_t>(i));
  // Order {2, 0, 1} puts the third arm of the list in table slot 0. Positions beyond
  // kJunctionMaxArms entries are ignored.
  for (size_t i = 0; i < order.size() && i < kJunctionMaxArms; ++i) {
    JunctionArm* arm = ArmAt(junction.get(), order[i]);
    // A position without an arm leaves its slot as it was, and later arms do not move up. Past
    // this check the position is also a valid index into radians.
    if (!arm) continue;
    JunctionArmTableEntry& entry = junction->ArmTable[i];
    entry.Index = arm->ArmIndex;
    entry.Arm = arm;
    entry.RotationAngle = radians[order[i]];
    // Holds the slot number, not an angle, so it rises in table order: the third entry gets 2.0.
    entry.OrdinalAngle = static_cast<double>(i);
  }
  if (furnished_) FurnishJunction(junction.get(), scale);
  return junction;
}

}  // namespace testing_support
