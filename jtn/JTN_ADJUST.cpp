// Creating junctions and arms and adding arms to a junction.
#include "jtn/JTN_ADJUST.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "DrawingSettings.h"
#include "JunctionAccessors.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_PolylineWalk.h"
#include "jtn/JTN_DRAW.h"
#include "jtn/JTN_SplitterIsland.h"
#include "jtn/JTN_Standards.h"
#include "GlobalVariables.h"
#include "Styles.h"
#include "Visibility.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_Deflection.h"
#include "jtn/JTN_Junction.h"
#include "jtn/JTN_Linage.h"
#include "jtn/JTN_SightLines.h"
#include "jtn/JTN_Utility.h"
#include "jtn/JTN_Signage.h"

namespace {

// Passed with __LINE__ to the allocation, copy and release helpers, so every such call names the
// place that made it.
constexpr char kSource[] = "..\\jtn\\JTN_ADJUST";

constexpr int32_t kRoundaboutNameMessage = 10928;     // "Roundabout %1"
constexpr int32_t kArmNameMessage = 10940;            // "Arm %1"
// ArmCompassDirectionText adds 0 to 15 to this id, so the sixteen words must keep consecutive
// message ids, 10785 to 10800, in sector order.
constexpr int32_t kCompassMessage = 10785;           // "East", the first of the 16 sector words
constexpr int32_t kTooManyArmsMessage = 10887;        // "Cannot add new roundabout arm - maximum arm count reached"
constexpr int32_t kZeroLengthArmMessage = 10223;      // "Cannot add roundabout arm: Zero Length or Invalid Alignment"

// What a new roundabout starts with.
constexpr int32_t kRoundaboutFlags = 0x16800;
constexpr int32_t kRoundaboutFlags2 = 0x50;
constexpr int32_t kRoundaboutArcadyFlags = 0xF00;
constexpr int32_t kRoundaboutHudFlags = 0xF3FFE05;
constexpr int32_t kRoundaboutHudFlags2 = 0x43;
constexpr int16_t kRoundaboutHudShortValue = 80;

// An arm's alignment runs on this far beyond both of its ends (before the
// junction's OuterRadius is added): 1 km in micrometres.
constexpr double kArmExtensionMicrometres = 1.0e9;

constexpr int32_t kBlendPointMovedMessage = 11953;  // "The picked blend point has been moved ..."
constexpr int32_t kArmTooCloseMessage = 10890;      // "... alignment too close to existing arm blend point"
constexpr int32_t kLastArmMessage = 10834;          // "Cannot remove last remaining arm from roundabout."

constexpr int32_t kHudTableRebuildRequested = 0x2;
// The same bit value as kHudTableRebuildRequested but for another word: this one goes into the
// junction's HUD.Flags, the rebuild request into HUD.Display.HudFlags. The two must not be swapped
// or merged.
constexpr int32_t kHudArmRows = 0x2;
constexpr int32_t kArmHudDefaults = 0x2 | 0x20;
constexpr int32_t kJunctionDesignVehiclesBuilt = 0x20000;
// These two bits belong to a design vehicle's own Flags, unlike kJunctionDesignVehiclesBuilt,
// which is set on the junction. The second one decides which vehicles a partial rebuild may
// delete.
constexpr int32_t kDesignVehicleInUse = 0x1;
constexpr int32_t kDesignVehicleFromStandard = 0x2;

// The capacity link: the arm set changed (state word), an arm was added
// (ArcadyFlags), and the codes of the arm-change message.
constexpr int32_t kLinkInStep = 0x1;
// Set in ArcadyLinkState while kLinkInStep is cleared, so one assignment both drops the link out
// of step and records that the arms are the reason.
constexpr int32_t kLinkArmsChanged = 0x10;
constexpr int32_t kArcadyArmAdded = 0x1000000;
constexpr int32_t kArmChangeRemoved = 1;
constexpr int32_t kArmChangeAdded = 2;

// Arm bits of this module.
constexpr int32_t kArmBlendPointByUser = 0x100;
constexpr int32_t kArmDefaultFlags = 0x10100000;
constexpr int32_t kArmDefaultFlags2 = 0x1010;

// Blend points of two arms lie at least this far apart (metres).
constexpr double kArmBlendSeparationMetres = 25.0;

// Recalculation state bits a blend-point move clears: the arm order and the
// blend points.
constexpr int32_t kRecalculationArmsOrdered = 0x1;
// AdjustJunctionArmBlendPoint clears this together with kRecalculationArmsOrdered, because a moved
// blend point can also change the order of the arms around the centre.
constexpr int32_t kRecalculationBlendPoints = 0x4;
// What an arm keeps of its calculation when only its blend point moves.
constexpr int32_t kArmCalculationKeptOnBlendMove = 0x40;

// Drag dimensions: the kinds, a dimension tied to an object, one shown in a
// single drawing pass, and the display element that shows them.
constexpr int32_t kDimensionKindLinear = 1;
constexpr int32_t kDimensionKindAngular = 3;
constexpr int32_t kDimensionKindAlongPolyline = 4;
constexpr int32_t kDimensionWithObject = 0x1000;
constexpr int32_t kDimensionsElement = 20017;
constexpr int16_t kElementShownWhileDragging = 0x4;

// Takes references where the helper of the same name in lib_geom.h takes pointers, so the argument
// types choose the overload. The z values are ignored, and hypot avoids overflow in the squares.
double Distance2D(const sPoint& a, const sPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The largest sideways deflection the arm's approach can take: the
// deflection arcs from the arm's target point along its direction onto the
// outside circle, built as the approach builder builds them (the straight
// section ahead of the circle included), asked for the whole radius on the
// arm's side; what the construction lets through is the limit. -1 when
// there is no approach to deflect (no target point, or one on or inside the
// circle) or the arcs cannot be built.
int32_t MaximumArmDeflection(Junction* junction, JunctionArm* arm, double straight, double* deflection) {
  // These start values are only filled in by GetArmDeviationPoint; when it reports no point the
  // function leaves at once and the caller's deflection stays untouched.
  sPoint target{};
  double angle = 0;
  if (!GetArmDeviationPoint(junction, arm, &target, &angle)) return -1;
  target.z = 0;
  const sPoint centre{junction->Location.x, junction->Location.y, 0};
  const double radius = JunctionRoundabout::OutsideETWRadius(junction);
  // Both tests are written as a negated "greater than", so a NaN radius or distance also ends in
  // -1 instead of reaching the arc construction.
  if (!(radius > 0) || !(Distance2D(target, centre) > radius)) return -1;
  const sPoint direction{std::cos(angle), std::sin(angle), 0};
  // The reach is worked out from the deflection the arm has now, while the construction below is
  // asked for the full radius. The limit can therefore shift a little when the arm's present
  // deflection changes.
  const double reach = ArcLengthFromOffset(radius, arm->Deflection, straight);
  // The sign carries the side: driving convention 2 asks for a negative deflection, any other for
  // a positive one. With a radius of 20 the request is -20 or 20, and fabs at the end strips the
  // sign again.
  const double requested = junction->HostData.DrivingConvention == 2 ? -radius : radius;
  sPoint arcCentre{};
  sPoint end{};
  sPoint endDirection{};
  double arcRadius = 0;
  // Starts at the whole radius, the same size as the request, and is handed to the construction by
  // address so that it can be narrowed there.
  double limit = radius;
  bool onLine = false;
  if (!ConstructArmDeflectionArcs(&target, &direction, &centre, reach, radius, requested,
                                  CorvaldCadEntity::_1mm(junction), &arcCentre, &arcRadius, &end, &endDirection,
                                  &limit, &onLine))
    return -1;
  *deflection = std::fabs(limit);
  return 1;
}

// Shared start of both junction kinds: allocates the record, gives its embedded signage and linage
// their struct ids and self pointers, and files it under the drawing settings. The settings must
// not be null, which CreateJunction checks beforehand. On a failed allocation nothing has been
// counted or linked yet, so null can be returned without undoing anything.
template <typename T>
T* NewJunction(int32_t structId, int32_t kind, DrawingSettings* settings) {
  auto* created = AllocateRecord<T>(structId, kSource, __LINE__);
  if (!created) return nullptr;
  created->Type = kind;
  created->Signage.Header.StructID = kStructIdJunctionSignage;
  created->Signage.Header.Self = &created->Signage;
  created->Linage.Header.StructID = kStructIdJunctionLinage;
  created->Linage.Header.Self = &created->Linage;
  created->Linage.Flags |= kLinageSimplify;
  InitHeadUpDisplay(&created->HUD.Display);
  // The junction holds one use of its drawing's settings; DropJunction gives
  // it back.
  if (FindDrawingSettings(settings->OwnerDatabase) == settings) ++settings->UsedCounter;
  // The pointer is stored whether or not the use was counted above; the count is only raised when
  // these settings are the ones found for their own database.
  created->HostData.DrawingSettings = settings;
  AddToLList(created, &settings->Objects);
  return created;
}

// The text of a message with one number filled in.
std::u16string MessageWithNumber(int32_t id, int32_t number) {
  char16_t text[256] = {};
  const std::u16string digits = DecimalText(number);
  // The buffer size is given in bytes, not characters: 256 characters of char16_t make 512.
  // ArmCompassDirectionText doubles its capacity for the same reason.
  GetQZCoreString(id, text, static_cast<int32_t>(sizeof text), digits.c_str(), nullptr, nullptr, nullptr);
  return text;
}

// Whether an arm of the junction carries the numbered name ("Arm 2"),
// alone or with a suffix after " - " ("Arm 2 - North Road"), letter case
// aside: arms named after their roads still take numbers of their own.
bool ArmNumberInUse(const Junction* junction, const std::u16string& numbered) {
  if (!junction) return false;
  // The separator is part of the prefix, so "Arm 2" is not taken to be in use because of an arm
  // called "Arm 21" or "Arm 2b"; only "Arm 2" itself or "Arm 2 - ..." counts.
  const std::u16string lead = numbered + u" - ";
  for (const void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
    // An arm without a name is read as an empty string, which matches no number.
    const char16_t* own = sCharPtr(static_cast<const JunctionArm*>(item)->Name);
    const std::u16string name = own ? own : u"";
    if (CompareTextNoCase(name.c_str(), numbered.c_str()) == 0) return true;
    if (name.size() >= lead.size() && CompareTextNoCase(name.substr(0, lead.size()).c_str(), lead.c_str()) == 0)
      return true;
  }
  return false;
}

// Continues the polyline beyond both ends, straight along its end
// directions, by `length`; the old last vertex starts a straight segment.
void ExtendAtBothEnds(sPLine* polyline, double length) {
  // Both tangents are fetched before anything is changed: if either is unavailable the polyline
  // stays exactly as it was, never extended at one end only.
  sPoint startTangent{};
  sPoint endTangent{};
  if (!GetsPLineEndTangent(polyline, false, &startTangent) || !GetsPLineEndTangent(polyline, true, &endTangent))
    return;
  // The end points are copied because adding vertices moves FirstVertex and LastVertex. A line
  // from (0,0) to (10,0) extended by 100 becomes (-100,0), (0,0), (10,0), (110,0), with the levels
  // of the old ends carried outwards.
  const sPoint first = polyline->FirstVertex->Point;
  const sPoint last = polyline->LastVertex->Point;
  if (sPLineVertex* before = NewsPLineInsertedVertex(polyline, nullptr, kSource, __LINE__)) {
    before->x = first.x - startTangent.x * length;
    before->y = first.y - startTangent.y * length;
    before->z = first.z;
    before->Bulge = 0;
  }
  // A vertex's bulge bends the segment that follows it. The old last vertex had no such segment,
  // so a leftover bulge would have had no effect until now and would turn the new extension into
  // an arc.
  polyline->LastVertex->Bulge = 0;
  polyline->Add(last.x + endTangent.x * length, last.y + endTangent.y * length, last.z);
}

}  // namespace

namespace {

double ScaledDefault(const DesignStandardsValue& value, double scale) { return value.DefaultValue * scale; }

// A new roundabout takes its standard: the standard attached, the island's
// dimensions, path and surface settings scaled to the drawing and the design
// vehicles.
void ApplyStandardToRoundabout(JunctionRoundabout* roundabout, JunctionStandard* standard) {
  // The standard is attached first because AddJunctionDesignVehicles, called at the end, takes its
  // vehicles from the junction's Standard and not from this parameter.
  SetJunctionStandard(roundabout, standard);
  const double scale = CorvaldCadEntity::LengthScale(roundabout);
  // Slopes and shares are stored as thousandths of a percent and used as plain fractions: a stored
  // 2500 is 2.5 percent and becomes 0.025.
  constexpr double kPercent = 0.00001;
  const DesignStandard_JunctionIsland& island = standard->Island;
  roundabout->CentreIslandDiameter = ScaledDefault(island.CentreIslandDiameter, scale);
  roundabout->ApronWidth = ScaledDefault(island.ApronWidth, scale);
  roundabout->InsideLaneOffset = ScaledDefault(island.InsideLaneOffset, scale);
  roundabout->CurbOffset = ScaledDefault(island.CurbOffset, scale);
  // The lane count comes from the standard's data and is held to the number of lane slots, so that
  // later loops over the lanes stay inside the arrays.
  roundabout->CirculatoryLanes = std::clamp(island.CirculatoryLanes.DefaultValue, 0, kCirculatoryLaneSlots);
  // The smaller of the two sizes bounds the copy, as the standard's width array and the
  // roundabout's need not be equally long.
  const int32_t widths = std::min<int32_t>(kCirculatoryLaneWidths, kCirculatoryLaneSlots);
  for (int32_t i = 0; i < widths; ++i)
    roundabout->CirculatoryLaneWidths[i] = ScaledDefault(island.CirculatoryLaneWidth[i], scale);

  roundabout->VehiclePaths.VehiclePathClearance = ScaledDefault(standard->VehiclePaths.VehiclePathClearance, scale);
  roundabout->VehiclePaths.SeparatorLineOffset = ScaledDefault(standard->VehiclePaths.SeparatorLineOffset, scale);
  const DesignStandard_JunctionFastestLine& fastest = standard->FastestLine;
  roundabout->FastestLine.StartDistanceFromIntersect = ScaledDefault(fastest.StartDistanceFromIntersect, scale);
  roundabout->FastestLine.EndDistanceFromIntersect = ScaledDefault(fastest.EndDistanceFromIntersect, scale);
  roundabout->FastestLine.StartOffset = ScaledDefault(fastest.StartOffsetFromCentreline, scale);
  roundabout->FastestLine.EndOffset = ScaledDefault(fastest.EndOffsetFromCentreline, scale);
  roundabout->FastestLine.EntryOffset = ScaledDefault(fastest.EntryOffset, scale);
  roundabout->FastestLine.ExitOffset = ScaledDefault(fastest.ExitOffset, scale);
  roundabout->FastestLine.IslandOffset = ScaledDefault(fastest.IslandOffset, scale);
  roundabout->FastestLine.RadiusCalculationLength = ScaledDefault(fastest.RadiusCalculationLength, scale);
  // The fastest-line standard's one count is the junction's calculation type,
  // a plain number that takes no scale.
  roundabout->FastestLine.CalculationType = fastest.Count.DefaultValue;

  const DesignStandard_JunctionSurfaceLevels& levels = standard->SurfaceLevels;
  roundabout->Surface.CrossSlope = ScaledDefault(levels.OverallCrossSlope, kPercent);
  roundabout->Surface.ApronCrossSlope = ScaledDefault(levels.ApronCrossSlope, kPercent);
  roundabout->Surface.ApronToCrownCrossSlope = ScaledDefault(levels.ApronToCrownCrossSlope, kPercent);
  roundabout->Surface.InterCrownCrossSlope = ScaledDefault(levels.InterCrownCrossSlope, kPercent);
  roundabout->Surface.CrownToICDCrossSlope = ScaledDefault(levels.CrownToICDCrossSlope, kPercent);
  // The crown lines as the standard draws them: which lines there are, and
  // where across the circulatory carriageway each runs (a share of its
  // width, held by the standard as a percentage).
  roundabout->Surface.Flags = standard->CrownLines.Flags;
  // The fetched value goes straight into the fraction and is scaled by kPercent, so Fraction[0]
  // holds the primary line's place across the carriageway and Fraction[1] the secondary line's.
  GetDesignStandardsValueDouble(standard, &standard->CrownLines.PrimaryOffset, kValueDefaultSet,
                                &roundabout->Surface.Fraction[0], &kPercent);
  GetDesignStandardsValueDouble(standard, &standard->CrownLines.SecondaryOffset, kValueDefaultSet,
                                &roundabout->Surface.Fraction[1], &kPercent);
  // This one bit is copied in both directions, set or cleared, while the other level flags of the
  // roundabout are left alone.
  if (levels.Flags & 0x4)
    roundabout->Surface.LevelFlags |= 0x4;
  else
    roundabout->Surface.LevelFlags &= ~0x4;
  AddJunctionDesignVehicles(roundabout, 1, 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Standards

int32_t AddJunctionDesignVehicles(CorvaldCadEntity* record, int32_t deleteFirst) {
  // The short form uses one switch for both questions: a non-zero deleteFirst removes every design
  // vehicle, also those that did not come from a standard; zero removes none and only adds.
  return AddJunctionDesignVehicles(record, deleteFirst, deleteFirst);
}

// Rebuilds the junction's design vehicles in two passes: the first removes old ones, the second
// copies each vehicle of the attached standard with its lengths scaled to the drawing. With
// deleteFirst set and deleteAll zero, only vehicles marked as coming from a standard go, so others
// survive a change of standard.
int32_t AddJunctionDesignVehicles(CorvaldCadEntity* record, int32_t deleteFirst, int32_t deleteAll) {
  Junction* junction = AsJunction(record);
  if (!junction) return -1;
  if (deleteFirst) {
    for (void* item = junction->DesignVehicles.Head; item;) {
      // The successor is read before the item may be unlinked and released; afterwards its header
      // can no longer be used.
      void* next = HeaderOf(item)->Next;
      auto* vehicle = static_cast<JunctionDesignVehicle*>(item);
      // The struct id is tested before Flags is read, so an item of another type in the list is
      // never taken for a vehicle. Such an item is removed only under deleteAll.
      const bool fromStandard = vehicle->Header.StructID == kStructIdJunctionDesignVehicle &&
                                (vehicle->Flags & kDesignVehicleFromStandard);
      if (deleteAll || fromStandard) {
        RemoveFromList(item);
        if (vehicle->Header.StructID == kStructIdJunctionDesignVehicle)
          CopyTosChar(kSource, __LINE__, &vehicle->Name, nullptr);
        ReleaseMemory(item, kSource, __LINE__);
      }
      item = next;
    }
  }
  const JunctionStandard* standard = junction->Standard;
  // Without a standard there is nothing to copy. The call still succeeds, but the deletions above
  // stand and the "built" flag is not set.
  if (!standard) return 1;
  const double scale = CorvaldCadEntity::LengthScale(junction);
  for (const void* item = standard->DesignVehicles.Vehicles.Head; item; item = HeaderOf(item)->Next) {
    const auto* from = static_cast<const DesignStandard_DesignVehicle*>(item);
    auto* vehicle = AllocateRecord<JunctionDesignVehicle>(kStructIdJunctionDesignVehicle, kSource, __LINE__);
    // A failure part way leaves the vehicles copied so far in the list and the "built" flag unset
    // by this call.
    if (!vehicle) return -1;
    vehicle->Flags = kDesignVehicleInUse | kDesignVehicleFromStandard;
    vehicle->TypeID = from->TypeID;
    CopysChars(kSource, __LINE__, &vehicle->Name, from->Name);
    vehicle->OverallWidth = from->OverallWidth * scale;
    vehicle->FrontOverhang = from->FrontOverhang * scale;
    vehicle->RearOverhang = from->RearOverhang * scale;
    vehicle->TractorWheelbase = from->TractorWheelbase * scale;
    vehicle->TrailerWheelbase = from->TrailerWheelbase * scale;
    vehicle->KingpinOffset = from->KingpinOffset * scale;
    vehicle->DrawbarLength = from->DrawbarLength * scale;
    AddToLList(vehicle, &junction->DesignVehicles);
  }
  junction->Flags |= kJunctionDesignVehiclesBuilt;
  return 1;
}

// Arms whose slip-lane islands have no width yet take the slip-lane values
// of the new standard.
int32_t ValidateJunctionNewStandardDefaults(CorvaldCadEntity* record, JunctionStandard* standard) {
  Junction* junction = AsJunction(record);
  if (!junction || !standard) return 1;
  for (void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
    auto* arm = static_cast<JunctionArm*>(item);
    // The two widths are added and compared exactly with zero, so an arm with either island width
    // set keeps all its slip-lane values. ApplySlipLaneStandard replaces the whole set, not just
    // the widths.
    if (arm->SlipLane.Curve.EntryIslandWidth + arm->SlipLane.Curve.ExitIslandWidth == 0.0)
      ApplySlipLaneStandard(junction, arm, standard);
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Junctions

int32_t CreateJunction(int32_t number, DrawingSettings* settings, CorvaldCadEntity** junction, int32_t kind,
                       JunctionStandard* standard) {
  // Only a missing argument gives -1. Several later outcomes return 1 without a new junction, so a
  // caller has to set its pointer to null before the call and look at the pointer afterwards, not
  // at the return value.
  if (!junction || !settings) return -1;
  // A record already in the caller's hands is kept, never overwritten.
  if (*junction) return 1;
  Junction* created = nullptr;
  if (kind == kJunctionKindRoundabout)
    created = NewJunction<JunctionRoundabout>(kStructIdJunctionRoundabout, kind, settings);
  else if (kind == kJunctionKindIntersection)
    created = NewJunction<JunctionIntersection>(kStructIdJunctionIntersection, kind, settings);
  // Another kind, or no memory: nothing is made, and the caller finds its
  // pointer still empty.
  if (!created) return 1;
  SetHostDataDrawingScaleData(created, 0, number, settings, 0.0);
  // The title is built from the ID found in the record after SetHostDataDrawingScaleData, not from
  // the number passed in, so title and ID agree. That is why the two steps stand in this order.
  const std::u16string digits = DecimalText(created->HostData.ID);
  CoreResourceIDTosCharFormat(kSource, __LINE__, &created->HostData.Title, kRoundaboutNameMessage, digits.c_str(),
                              nullptr, nullptr);
  // Flags, Flags2 and ArcadyFlags are added to what the record already carries, while the HUD
  // words are assigned outright and replace any earlier content.
  if (JunctionRoundabout* roundabout = AsRoundabout(created)) {
    roundabout->Flags |= kRoundaboutFlags;
    roundabout->Flags2 |= kRoundaboutFlags2;
    roundabout->ArcadyFlags |= kRoundaboutArcadyFlags;
    roundabout->HUD.Flags = kRoundaboutHudFlags;
    roundabout->HUD.Flags2 = kRoundaboutHudFlags2;
    roundabout->HUD.ShortValue = kRoundaboutHudShortValue;
    // The table asks to be built: the drawing builds the tables it has no
    // cells for, as for a junction just read.
    roundabout->HUD.Display.HudFlags |= kHudTableRebuildRequested;
  }
  SetJunctionLinageDirty(created);
  // Only roundabouts take the standard's values here; an intersection is created without them even
  // when a standard is given.
  if (JunctionRoundabout* roundabout = AsRoundabout(created); roundabout && standard)
    ApplyStandardToRoundabout(roundabout, standard);
  *junction = created;
  return 1;
}

// ---------------------------------------------------------------------------
// Arms

namespace {

// Fills the arrow of every entry lane. It reads Entry.Lanes, so it has to run after the lane count
// is final; ApplyArmStandard therefore calls it after the standard's side values are in.
void SetLaneArrowDefaults(JunctionArm* arm, const JunctionStandard* standard) {
  // Row n holds the arrow types for n + 1 lanes, first lane first. The shorter rows are padded
  // with zeros, which the fill loop below never reads because it stops at the lane count.
  static constexpr uint8_t kBuiltIn[5][5] = {{6}, {3, 4}, {1, 0, 2}, {1, 0, 0, 2}, {1, 1, 0, 2, 2}};
  // At least one lane is assumed even for an entry with none, which also guarantees that the fill
  // loop never looks back before the first arrow.
  const int32_t lanes = std::clamp(arm->Entry.Lanes, 1, kArmLaneArrows);
  uint8_t* arrows = arm->LaneTurnArrows.ArrowTypes;
  const uint8_t* row = kBuiltIn[lanes - 1];
  if (standard) {
    const DesignStandard_JunctionArmLaneTurnArrows& from = standard->LaneTurnArrows;
    // A one-lane entry has no case here and keeps the built-in row even when a standard is given.
    if (lanes == 2) row = from.TwoLaneArrowType;
    if (lanes == 3) row = from.ThreeLaneArrowType;
    if (lanes == 4) row = from.FourLaneArrowType;
    if (lanes == 5) row = from.FiveLaneArrowType;
  }
  // Slots beyond the lane count repeat the last real arrow. Two lanes with the row 3, 4 give 3, 4,
  // 4 and so on to the end of the array.
  for (int32_t i = 0; i < kArmLaneArrows; ++i) arrows[i] = i < lanes ? row[i] : arrows[i - 1];
}

// The values every arm starts from, with or without a standard.
void SetArmBuiltInValues(Junction* junction, JunctionArm* arm) {
  // All lengths below are written in metres and multiplied by the drawing units in one metre, so a
  // 3.5 m lane is 3500 in a millimetre drawing.
  const double m = CorvaldCadEntity::_1m(junction);
  // An existing positive value is kept; most of the other values here are overwritten without
  // asking.
  if (arm->ArcSegmentLength <= 0) arm->ArcSegmentLength = 300;
  JunctionArm::SetEntryLanesValue(arm, 1);
  JunctionArm::SetExitLanesValue(arm, 1);
  JunctionArm::SetApproachLanesValue(arm, 1);
  JunctionArm::SetDepartLanesValue(arm, 1);
  for (JunctionArmSideValues* side : {&arm->Entry, &arm->Exit}) {
    side->LaneWidth = 3.5 * m;
    side->RoadLaneWidth = 3.0 * m;
    side->SplitterRoundelRadius.Distance = 50 * m;
    side->OuterRoundelRadius.Distance = 60 * m;
  }
  arm->RoadCentreGapWidth = 0;
  arm->Deflection = 0;
  arm->EntryExitRadius.Distance = 10 * m;
  arm->DeviationPointOffset = 0.5 * m;
  JunctionArmSplitterIsland& island = arm->SplitterIsland;
  island.Flags = 108;
  island.EntryKerb.Radius = island.ExitKerb.Radius = island.ICDKerb.Radius = 0;
  for (JunctionIslandCorner& corner : island.Corners) {
    corner.OffsetA = corner.OffsetB = 0.5 * m;
    corner.FilletRadius = 0;
  }
  // The loop above cleared the fillet of every corner, so the two rounded corners have to be set
  // after it.
  island.Corners[0].FilletRadius = island.Corners[1].FilletRadius = 0.2 * m;
  island.Crossing.KerbOffset = 0.5 * m;
  JunctionArmLaneTurnArrows& arrows = arm->LaneTurnArrows;
  arrows.OffsetFromIntersect = 50 * m;
  arrows.DistanceBeforeCrossWalk = 25 * m;
  arrows.DistanceAfterCrossWalk = 5 * m;
  arrows.Length = 3.5 * m;
  arrows.Width = 1 * m;
}

// Standard option bits and the arm bits they set.
struct OptionBit {
  int32_t Option;
  int32_t Flags;
  int32_t Flags2;
};
constexpr OptionBit kOptionBits[] = {
    {0, 0x1000, 0},    {1, 0x4000, 0},    {2, 0x8000, 0},   {3, 0x10000, 0}, {4, 0x1000000, 0},
    {10, 0x2000, 0},   {11, 0x20000, 0},  {12, 0x40000, 0}, {13, 0x80000, 0}, {14, 0x2000000, 0},
    {20, 0x8, 0},      {21, 0x4, 0},      {22, 0x40, 0},    {23, 0x80, 0},   {24, 0, 0x2},
    {29, 0, 0x100},    {28, 0, 0x40},
};
// This option works the other way round from the table: when it is set the arm bit is cleared, and
// when it is absent the bit is set. It is therefore handled apart from kOptionBits.
constexpr int32_t kOptionNoLaneArrowFlag = 27;
constexpr int32_t kArmLaneArrowFlag2 = 0x80;

// Distances are scaled to the drawing, ratios are held in thousandths: a stored ratio of 15000
// becomes 15. Which of the two leads is settled later by CalculateLinkedValue.
void ScaleDistanceRatio(ArmDistanceICRRatio* to, const DesignStandard_DistanceICRRatio& from, double scale) {
  to->Distance = from.Distance.DefaultValue * scale;
  to->Ratio = from.Ratio.DefaultValue * 0.001;
}

// Copies one side of the arm, entry or exit, from the standard. Lane counts may come out as 0
// here, unlike the built-in values, which start every side with one lane.
void ApplySideStandard(JunctionArmSideValues* side, const DesignStandard_JunctionArmSideSettings& from,
                       double scale) {
  side->Lanes = std::clamp(from.Lanes.DefaultValue, 0, kArmLanes);
  side->RoadLanes = std::clamp(from.RoadLanes.DefaultValue, 0, kArmLanes);
  side->LaneWidth = from.LaneWidth.DefaultValue * scale;
  side->RoadLaneWidth = from.RoadLaneWidth.DefaultValue * scale;
  ScaleDistanceRatio(&side->SplitterRoundelRadius, from.SplitterRoundelRadius, scale);
  ScaleDistanceRatio(&side->SplitterStartRadius, from.SplitterStartRadius, scale);
  ScaleDistanceRatio(&side->OuterRoundelRadius, from.OuterETWRoundelRadius, scale);
  ScaleDistanceRatio(&side->OuterStartRadius, from.OuterETWStartRadius, scale);
  side->FlareLaneLength = from.FlareLaneLength.DefaultValue * scale;
  side->FlareLaneTaperLengthRatio = from.FlareLaneTaperLengthRatio.DefaultValue * 0.001;
  side->FlareLaneWidth = from.FlareLaneWidth.DefaultValue * scale;
  side->CurbOffset = from.CurbOffset.DefaultValue * scale;
  side->CurbTaperOffset = from.CurbTaperOffset.DefaultValue * scale;
  side->CurbTaperLengthRatio = from.CurbTaperLengthRatio.DefaultValue * 0.001;
  side->CurbTaperOuterRadius = from.CurbTaperOuterRadius.DefaultValue * scale;
  side->CurbTaperInnerRadius = from.CurbTaperInnerRadius.DefaultValue * scale;
  // Standards hold speeds in millionths of a metre per second.
  side->SpeedLimit = from.SpeedLimit.DefaultValue * 0.000001;
}

void ApplyStripeStandard(JunctionArmStripeSet* to, const DesignStandard_JunctionArmRumbleStrip& from, double scale) {
  to->OuterOffset = from.OuterOffset.DefaultValue * scale;
  to->OuterSpacing = from.OuterSpacing.DefaultValue * scale;
  to->InnerOffset = from.InnerOffset.DefaultValue * scale;
  to->InnerSpacing = from.InnerSpacing.DefaultValue * scale;
  to->Length = from.Length.DefaultValue * scale;
  // Angles are held in thousandths of a degree and used in radians: a stored 45000 is 45 degrees,
  // about 0.785.
  to->Angle = from.Angle.DefaultValue * 0.001 * std::numbers::pi / 180.0;
}

// The arm's values from its standard (or the built-in ones without).
void ApplyArmStandard(Junction* junction, JunctionArm* arm, const JunctionStandard* standard) {
  arm->CalculationFlags = 0;
  arm->Flags |= kArmDefaultFlags;
  arm->Flags2 |= kArmDefaultFlags2;
  if (standard) {
    // Options only add bits. An option missing from the standard does not clear a bit the arm
    // already has from the defaults or from an earlier call.
    for (const OptionBit& bit : kOptionBits)
      if (standard->Options & (1 << bit.Option)) {
        arm->Flags |= bit.Flags;
        arm->Flags2 |= bit.Flags2;
      }
    if (standard->Options & (1 << kOptionNoLaneArrowFlag))
      arm->Flags2 &= ~kArmLaneArrowFlag2;
    else
      arm->Flags2 |= kArmLaneArrowFlag2;
    arm->Entry.Crossing.Type = standard->EntryCrossingType;
    arm->Exit.Crossing.Type = standard->ExitCrossingType;
    arm->SplitterIsland.Crossing.Type = standard->IslandCrossingType;
    arm->EntryTransitionMode = standard->SurfaceLevels.EntryTransitionMode;
    arm->ExitTransitionMode = standard->SurfaceLevels.ExitTransitionMode;
  }
  SetArmBuiltInValues(junction, arm);
  if (standard) {
    const double scale = CorvaldCadEntity::LengthScale(junction);
    const DesignStandard_JunctionArm& from = standard->Arm;
    ApplySideStandard(&arm->Entry, from.Entry, scale);
    ApplySideStandard(&arm->Exit, from.Exit, scale);
    arm->RoadSpeedLimit = from.RoadSpeedLimit.DefaultValue * 0.000001;
    arm->RoadCentreGapWidth = from.RoadCentreGapWidth.DefaultValue * scale;
    arm->Deflection = from.Deflection.DefaultValue * scale;
    arm->DeviationPointOffset = from.DeviationPointOffset.DefaultValue * scale;
    ScaleDistanceRatio(&arm->EntryExitRadius, from.EntryExitRadius, scale);
    arm->StraightSectionAdditionalLength = from.StraightSectionAdditionalLength.DefaultValue * scale;
    arm->TransitionArcRadius = from.TransitionArcRadius.DefaultValue * scale;
    arm->SplitterTargetMode = from.SplitterTargetMode;
    arm->SplitterCalculationMode = from.SplitterCalculationMode;
    arm->OuterETWCalculationMode = from.OuterETWCalculationMode;
    arm->UseConstructionRatios = from.UseConstructionRatios;
    arm->ExtendStraightSection = from.ExtendStraightSection;
    ScaleDistanceRatio(&arm->ConstructionTriangleWidth, from.ConstructionTriangleWidth, scale);
    ScaleDistanceRatio(&arm->ConstructionTriangleLength, from.ConstructionTriangleLength, scale);
    ScaleDistanceRatio(&arm->ConstructionTriangleStartOffset, from.ConstructionTriangleStartOffset, scale);
    ScaleDistanceRatio(&arm->ConstructionTriangleICDOffset, from.ConstructionTriangleICDOffset, scale);
    // The order matters: the standard's first crossing entry belongs to the arm's entry side and
    // the second to its exit side.
    JunctionArmCrossing* crossings[] = {&arm->Entry.Crossing, &arm->Exit.Crossing};
    for (int32_t i = 0; i < 2 && i < kArmCrossingEntries; ++i) {
      crossings[i]->Offset = standard->Crossings[i].Offset.DefaultValue * scale;
      crossings[i]->Width = standard->Crossings[i].Width.DefaultValue * scale;
      crossings[i]->Angle = standard->Crossings[i].Angle.DefaultValue * 0.001 * std::numbers::pi / 180.0;
    }
    ApplyStripeStandard(&arm->RumbleStrip, standard->RumbleStrips[0], scale);
    ApplyStripeStandard(&arm->SpeedStriping, standard->SpeedStripes[0], scale);
    const DesignStandard_JunctionArmLaneTurnArrows& arrows = standard->LaneTurnArrows;
    arm->LaneTurnArrows.OffsetFromIntersect = arrows.OffsetFromIntersect.DefaultValue * scale;
    arm->LaneTurnArrows.DistanceBeforeCrossWalk = arrows.DistanceBeforeCrossWalk.DefaultValue * scale;
    arm->LaneTurnArrows.DistanceAfterCrossWalk = arrows.DistanceAfterCrossWalk.DefaultValue * scale;
    arm->LaneTurnArrows.Length = arrows.Length.DefaultValue * scale;
    arm->LaneTurnArrows.Width = arrows.Width.DefaultValue * scale;
    arm->EntryTransitionDistance = standard->SurfaceLevels.EntryTransitionDistance.DefaultValue * scale;
    arm->ExitTransitionDistance = standard->SurfaceLevels.ExitTransitionDistance.DefaultValue * scale;
    // Each of these pairs holds a distance and a ratio that depend on each other. They are brought
    // into line only after the lane widths and all other values are in place, because the
    // calculation is given the whole arm and junction.
    for (ArmDistanceICRRatio* value :
         {&arm->Entry.SplitterRoundelRadius, &arm->Entry.SplitterStartRadius, &arm->Entry.OuterRoundelRadius,
          &arm->Entry.OuterStartRadius, &arm->Exit.SplitterRoundelRadius, &arm->Exit.SplitterStartRadius,
          &arm->Exit.OuterRoundelRadius, &arm->Exit.OuterStartRadius, &arm->EntryExitRadius})
      ArmDistanceICRRatio::CalculateLinkedValue(value, junction, arm);
  }
  SetLaneArrowDefaults(arm, standard);
  if (standard) ApplySlipLaneStandard(junction, arm, standard);
}

// Reverses the alignment when it runs away from the centre.
void TowardsCentre(const Junction* junction, sPLine* alignment) {
  if (sPLine::IsEmpty(alignment)) return;
  const double first = Distance2D(alignment->FirstVertex->Point, junction->Location);
  const double last = Distance2D(alignment->LastVertex->Point, junction->Location);
  if (first < last) ReversesPLine(alignment);
}

// An alignment drawn through the centre, its ends on either side of it,
// cannot tell by their distances which end the arm comes from (after the
// symmetric extension a straight line through the centre has them equal):
// the end on the picked side starts it. An alignment with both ends on one
// side is left as TowardsCentre turned it.
void StartOnPickedSide(const Junction* junction, sPLine* alignment, const sPoint& picked) {
  if (sPLine::IsEmpty(alignment)) return;
  const sPoint& centre = junction->Location;
  auto towardsPick = [&](const sPoint& end) {
    return (end.x - centre.x) * (picked.x - centre.x) + (end.y - centre.y) * (picked.y - centre.y);
  };
  const double first = towardsPick(alignment->FirstVertex->Point);
  const double last = towardsPick(alignment->LastVertex->Point);
  if (first < 0 && last > 0) ReversesPLine(alignment);
}

// The point of the alignment nearest `point`, with the direction there.
bool NearestOnAlignment(const sPLine* alignment, const sPoint& point, sPoint* nearest, double* angle) {
  double distance = 0;
  double along = 0;
  double tangent = 0;
  sPLineVertex* vertex = nullptr;
  if (MinDistanceTosPLine(alignment, &point, nearest, &distance, &vertex, &along, &tangent) != 1) return false;
  if (angle) *angle = tangent;
  return true;
}

// Where the alignment crosses the circle nearest the picked point on its side
// of the centre; without such a crossing the alignment's point nearest the
// pick.
sPoint OntoCircle(const Junction* junction, const sPLine* alignment, double radius, const sPoint& picked) {
  sPLine hits;
  const sPoint centre = junction->Location;
  const int32_t count = IntersectsPLineAndCircle(&hits, alignment, &centre, radius, nullptr, nullptr);
  sPoint best{};
  double bestDistance = -1;
  if (count > 0)
    for (const sPLineVertex* v = hits.FirstVertex; v; v = v->Next) {
      // A positive dot product means the crossing lies on the same side of the centre as the pick.
      // For a line along the x axis, a circle of radius 20 about the origin and a pick at (15,3),
      // the crossings (20,0) and (-20,0) give 300 and -300, so (20,0) is taken.
      const double side = (v->x - centre.x) * (picked.x - centre.x) + (v->y - centre.y) * (picked.y - centre.y);
      if (side <= 0) continue;
      const double d = Distance2D(v->Point, picked);
      // The start value of -1 stands for "nothing found yet"; a real distance is never negative,
      // so a crossing exactly at the pick still counts.
      if (bestDistance < 0 || d < bestDistance) {
        bestDistance = d;
        best = v->Point;
      }
    }
  // The crossings are a temporary vertex list owned here. The best point was copied out, so the
  // list can be dropped before either return.
  DropsPLineVertexList(&hits);
  if (bestDistance >= 0) return best;
  // Starts as the picked point itself, which is what the caller gets back if the alignment has no
  // nearest point either.
  sPoint nearest = picked;
  NearestOnAlignment(alignment, picked, &nearest, nullptr);
  return nearest;
}

// The editor is refreshed only when the global settings exist and the host product code lies in 1
// to 5; otherwise the call does nothing.
void RefreshJunctionEditor() {
  if (::Settings && ::Settings->HostProductCode >= 1 && ::Settings->HostProductCode <= 5)
    EditJunction(nullptr, -1, -1, 0, nullptr);
}

// The arm's part of the sign locations and sight lines goes with it: the
// sight lines linked to the arm, and those that only name it by index (read
// from a file and not yet linked).
void DropArmItems(Junction* junction, JunctionArm* arm) {
  DropArmSignLocations(junction, arm);
  DropArmVisibility(junction, arm);
  LinkedList doomed;
  for (void* item = junction->HostData.Visibilities.Head; item;) {
    // AddToLList relinks the item into the local list, so its successor in the junction's list
    // must be read first or the walk would continue in the wrong list.
    void* next = HeaderOf(item)->Next;
    auto* sight = static_cast<CorvaldVisibility*>(item);
    // An index of 0 names no arm, so sight lines without an index are not swept up with an arm
    // that has none yet.
    if (sight->Arm == arm || (sight->ArmIndex > 0 && sight->ArmIndex == arm->ArmIndex)) AddToLList(item, &doomed);
    item = next;
  }
  if (doomed.Head) DropVisibilityList(&doomed);
  DropArmLinage(junction, arm);
}

}  // namespace

void SetDefaultLaneArrows(JunctionArm* arm, const JunctionStandard* standard) {
  if (arm) SetLaneArrowDefaults(arm, standard);
}

// Replaces all slip-lane values of the arm with the standard's entry for the arm's slip-lane type.
// The type itself and the arm's other settings stay as they are.
int32_t ApplySlipLaneStandard(Junction* junction, JunctionArm* arm, const JunctionStandard* standard) {
  if (!junction || !arm || !standard) return -1;
  const int32_t type = arm->SlipLane.General.SlipLaneType;
  // A type outside the table has no values to offer. That counts as success and leaves the slip
  // lane untouched; only a missing argument gives -1.
  if (type < 0 || type >= kSlipLaneEntries) return 1;
  const double scale = CorvaldCadEntity::LengthScale(junction);
  const DesignStandard_JunctionArmSlipLane& from = standard->SlipLanes[type];
  JunctionArmSlipLane& to = arm->SlipLane;
  to.Entry.EntryNewLaneNumber = from.EntryNewLaneNumber;
  to.Exit.ExitNewLaneNumber = from.ExitNewLaneNumber;
  to.General.InnerLaneWidth = from.InnerLaneWidth.DefaultValue * scale;
  to.General.OuterLaneWidth = from.OuterLaneWidth.DefaultValue * scale;
  // Of the standard's entry and exit regions only the first of each is used; the arm holds one set
  // of values per side.
  const DesignStandard_SlipLaneRegion& entry = from.EntryRegions[0];
  to.Entry.EntryDecelerationRegionLength = entry.RegionLength.DefaultValue * scale;
  to.Entry.EntryOuterFlareLengthRatio = entry.OuterFlareLengthRatio.DefaultValue * 0.001;
  to.Entry.EntryGapLength = entry.GapLength.DefaultValue * scale;
  to.Entry.EntryDistanceFromRoundel = entry.DistanceFromRoundel.DefaultValue * scale;
  to.Entry.EntryInnerFlareRadius = entry.InnerFlareRadius.DefaultValue * scale;
  to.Entry.EntryOuterFlareRadius = entry.OuterFlareRadius.DefaultValue * scale;
  to.Entry.EntryInnerTaperLengthRatio = entry.InnerTaperLengthRatio.DefaultValue * 0.001;
  to.Entry.EntryAdjustCurbOffsetWithFlare = entry.AdjustCurbOffsetWithFlare ? 1 : 0;
  const DesignStandard_SlipLaneRegion& exit = from.ExitRegions[0];
  to.Exit.ExitAccelerationRegionLength = exit.RegionLength.DefaultValue * scale;
  to.Exit.ExitOuterFlareLengthRatio = exit.OuterFlareLengthRatio.DefaultValue * 0.001;
  to.Exit.ExitGapLength = exit.GapLength.DefaultValue * scale;
  to.Exit.ExitDistanceFromRoundel = exit.DistanceFromRoundel.DefaultValue * scale;
  to.Exit.ExitInnerFlareRadius = exit.InnerFlareRadius.DefaultValue * scale;
  to.Exit.ExitOuterFlareRadius = exit.OuterFlareRadius.DefaultValue * scale;
  to.Exit.ExitInnerTaperLengthRatio = exit.InnerTaperLengthRatio.DefaultValue * 0.001;
  to.Exit.ExitAdjustCurbOffsetWithFlare = exit.AdjustCurbOffsetWithFlare ? 1 : 0;
  const DesignStandard_SlipLaneCurve& curve = from.Curve;
  to.Curve.InnerCurbOffset = curve.InnerCurbOffset.DefaultValue * scale;
  to.Curve.OuterCurbOffset = curve.OuterCurbOffset.DefaultValue * scale;
  to.Curve.EntryRadius = curve.EntryRadius.DefaultValue * scale;
  to.Curve.MiddleRadius = curve.MiddleRadius.DefaultValue * scale;
  to.Curve.ExitRadius = curve.ExitRadius.DefaultValue * scale;
  to.Curve.EntryIslandRadius = curve.EntryIslandRadius.DefaultValue * scale;
  to.Curve.ExitIslandRadius = curve.ExitIslandRadius.DefaultValue * scale;
  to.Curve.EntryIslandWidth = curve.EntryIslandWidth.DefaultValue * scale;
  to.Curve.ExitIslandWidth = curve.ExitIslandWidth.DefaultValue * scale;
  to.Curve.MaxIslandWidth = curve.MaxIslandWidth.DefaultValue * scale;
  to.Curve.hasSlipLaneIsland = curve.hasSlipLaneIsland ? 1 : 0;
  return 1;
}

// Makes an arm with its name, defaults and back references but does not put it in the junction's
// list; that is the job of AddJunctionArm. Until then the caller owns it and can give it back
// through DropUnlinkedJunctionArm. Unlike CreateJunction, a pointer already in result is
// overwritten.
int32_t CreateJunctionArm(CorvaldCadEntity* junctionRecord, JunctionArm** result, const char16_t* key,
                          const char16_t* nameSuffix) {
  if (!result) return -1;
  Junction* junction = AsJunction(junctionRecord);
  auto* arm = AllocateRecord<JunctionArm>(kStructIdJunctionArm, kSource, __LINE__);
  if (!arm) return -1;
  GetsCharGUID(&arm->GUID);
  // The first free number is at most one more than the arms there are.
  const int32_t arms = junction ? CountLListElements(&junction->Arms) : 0;
  // Gaps are filled: beside "Arm 1" and "Arm 3 - North Road" the new arm becomes "Arm 2". Two arms
  // can occupy at most two numbers, so one of 1, 2 and 3 must be free.
  for (int32_t n = 1; n <= arms + 1; ++n) {
    std::u16string name = MessageWithNumber(kArmNameMessage, n);
    if (ArmNumberInUse(junction, name)) continue;
    if (nameSuffix && nameSuffix[0]) name += u" - " + std::u16string(nameSuffix);
    CopyTosChar(kSource, __LINE__, &arm->Name, name.c_str());
    break;
  }
  if (key && key[0]) CopyTosChar(kSource, __LINE__, &arm->Description, key);
  InitHeadUpDisplay(&arm->HeadUpDisplay);
  // A junction without its own standard lends the arm the default one for its kind. It serves only
  // for this arm's values and is not attached to the junction in this function.
  const JunctionStandard* standard = junction ? junction->Standard : nullptr;
  if (!standard && junction)
    standard = GetDefaultJunctionStandard(JunctionStandardKind(junction));
  ApplyArmStandard(junction, arm, standard);
  if (junction) junction->HUD.Flags |= kHudArmRows;
  arm->HeadUpDisplay.HudFlags |= kArmHudDefaults;
  arm->ModeValue = 1;
  arm->IndexWord = -1;
  // The references point to the junction although its list does not hold the arm yet, so they do
  // not show that the arm has been added; the header's Owner does.
  arm->Header.Parent = junction;
  arm->Junction = junction;
  arm->Self = arm;
  arm->LevelPoints = {junction, arm};
  ApplySplitterIslandDefaults(junction, arm);
  *result = arm;
  return 1;
}

int32_t DropUnlinkedJunctionArm(JunctionArm** reference) {
  if (!reference || !*reference) return 1;
  JunctionArm* arm = *reference;
  // The struct id is checked before any arm field beyond the header is used, so a pointer to
  // another kind of record is refused and not released.
  if (arm->Header.StructID != kStructIdJunctionArm) return -1;
  // An arm in a list, or named by its junction's table, belongs to the
  // junction: only RemoveJunctionArm takes it out.
  if (arm->Header.Owner) return -1;
  if (const Junction* junction = arm->Junction)
    for (const JunctionArmTableEntry& entry : junction->ArmTable)
      if (entry.Arm == arm) return -1;
  return DropJunctionArm(reference);
}

// Adds an arm in stages: limit check, alignment, blend point, and only then the list and the
// junction's state. Every refusal comes before the arm is linked, so the junction is unchanged by
// a -1. The arm record is never freed here and stays with the caller in that case.
int32_t AddJunctionArm(CorvaldCadEntity* junctionRecord, JunctionArm* arm, int32_t recalculate, const sPoint* picked,
                       const sPLine* alignment, int32_t mode) {
  Junction* junction = AsJunction(junctionRecord);
  if (!junction || !arm) return -1;
  if (CountLListElements(&junction->Arms) >= kJunctionMaxArms) {
    PrintMessageById(kTooManyArmsMessage, nullptr, nullptr);
    DropsPLineVertexList(&arm->Alignment);
    return -1;
  }
  // Passing the arm's own alignment is allowed and skips the copy; without this test the list
  // would be dropped before it could be copied from.
  if (alignment && alignment != &arm->Alignment) {
    DropsPLineVertexList(&arm->Alignment);
    CopyListStructsPline(&arm->Alignment, alignment, kSource, __LINE__, false);
  }
  // The test comes before the extension on purpose: afterwards the alignment would be long, and a
  // degenerate line could no longer be told from a real one.
  if (sPLineLength(&arm->Alignment, nullptr) == 0.0) {
    PrintMessageById(kZeroLengthArmMessage, nullptr, nullptr);
    DropsPLineVertexList(&arm->Alignment);
    return -1;
  }
  if (junction->Type != kJunctionKindRoundabout && junction->Type != kJunctionKindIntersection) return -1;

  const double m = CorvaldCadEntity::_1m(junction);
  const double outer = junction->FastestPathSettings.OuterRadius;
  const double inner = junction->FastestPathSettings.InnerRadius;
  const double extension = kArmExtensionMicrometres * CorvaldCadEntity::LengthScale(junction) + outer;
  // The extension must precede the blend-point work below, as that looks for crossings with
  // circles around the centre which a short alignment might not reach. An arm added as filed is
  // taken with its alignment as it stands.
  if (mode != kAddJunctionArmAsFiled) ExtendAtBothEnds(&arm->Alignment, extension);

  if (picked) {
    const sPoint centre = junction->Location;
    sPoint point = *picked;
    // The pick is first brought between the inner and outer radius. With an outer radius of 100 a
    // pick at 150 moves to the crossing with the circle of radius 95, a little inside the limit
    // rather than on it.
    double d = Distance2D(point, centre);
    if (d > outer && outer > 0)
      point = OntoCircle(junction, &arm->Alignment, 0.95 * outer, point);
    else if (d < inner)
      point = OntoCircle(junction, &arm->Alignment, inner, point);
    d = Distance2D(point, centre);
    // A second lower bound, four times the outside radius plus kerb offset: 20 and 1 give 84. It
    // is applied last, so it wins over the limits above when they conflict.
    const double roundel = 4 * (JunctionRoundabout::OutsideETWRadius(junction) + junction->CurbOffset);
    if (d < roundel) point = OntoCircle(junction, &arm->Alignment, roundel, point);
    // The direction is settled before the angle is read from the alignment. TowardsCentre goes
    // first and StartOnPickedSide may overrule it for lines running through the centre, where the
    // distances say nothing.
    TowardsCentre(junction, &arm->Alignment);
    StartOnPickedSide(junction, &arm->Alignment, *picked);
    sPoint blend = point;
    double angle = 0;
    NearestOnAlignment(&arm->Alignment, point, &blend, &angle);
    // The user hears where the point went before anything else is said of
    // it, the refusal below included.
    if (mode != kAddJunctionArmPlacedByCaller &&
        (std::fabs(blend.x - picked->x) >= m || std::fabs(blend.y - picked->y) >= m))
      PrintMessageById(kBlendPointMovedMessage, nullptr, nullptr);
    // Compares the final blend point, after all moves, with those of the arms already present. Two
    // picks far apart can therefore still be refused when both end up on the same circle close
    // together.
    for (const void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
      const auto* other = static_cast<const JunctionArm*>(item);
      if (other != arm && Distance2D(other->BlendPoint, blend) < kArmBlendSeparationMetres * m) {
        PrintMessageById(kArmTooCloseMessage, nullptr, nullptr);
        DropsPLineVertexList(&arm->Alignment);
        return -1;
      }
    }
    arm->BlendPoint = blend;
    arm->BlendPointAngle = angle;
    // Marks the blend point as chosen by the user. An arm added without a pick does not get this
    // mark here, nor a blend point.
    arm->Flags |= kArmBlendPointByUser;
  }

  // An index the arm already brings is kept. Otherwise it gets one more than the largest in the
  // list, so indices 1 and 3 are followed by 4: gaps are not reused, unlike the numbers in the arm
  // names.
  if (arm->ArmIndex < 1) arm->ArmIndex = GetMaxArmId(junction, false, nullptr) + 1;
  AddToLList(arm, &junction->Arms);
  // Set again although CreateJunctionArm did so, because the arm may have been created without a
  // junction or for another one.
  arm->Header.Parent = junction;
  arm->Junction = junction;
  arm->Self = arm;
  arm->LevelPoints = {junction, arm};
  junction->HostData.VisibilityOptionFlags |= kVisibilityOptionsArmAdded;
  // Clearing the whole word marks every stage as undone, since a new arm affects the order, the
  // neighbours and everything drawn from them. This happens even when the caller puts the
  // recalculation off.
  junction->RecalculationState = 0;
  RefreshJunctionEditor();
  if (recalculate) {
    // The message and the link state are tied to the recalculate argument. A caller adding several
    // arms with it set to 0 sends no change messages and has to recalculate itself.
    SendJunctionArmChange(junction, arm, kArmChangeAdded);
    if (JunctionRoundabout* roundabout = AsRoundabout(junction)) {
      roundabout->ArcadyLinkState = (roundabout->ArcadyLinkState & ~kLinkInStep) | kLinkArmsChanged;
      roundabout->ArcadyFlags |= kArcadyArmAdded;
    }
    RecalculateJunction(junction, 0);
  }
  return 1;
}

int32_t RemoveJunctionArm(CorvaldCadEntity* junctionRecord, JunctionArm* arm, int32_t recalculate, int32_t skipFlags) {
  Junction* junction = AsJunction(junctionRecord);
  if (!junction || !arm) return -1;
  if (!junction->Arms.Head) {
    PrintMessageById(kLastArmMessage, nullptr, nullptr);
    return -1;
  }
  // The owner must be this junction's own list; an arm of another junction or one never added is
  // refused before anything is touched.
  if (arm->Header.Owner != &junction->Arms) return -1;
  // The message goes out while the arm is still complete and in the junction, and only when the
  // link was in step to begin with.
  if (JunctionRoundabout* roundabout = AsRoundabout(junction); roundabout && (roundabout->ArcadyLinkState & kLinkInStep))
    SendJunctionArmChange(junction, arm, kArmChangeRemoved);
  for (int32_t i = 0; i < kJunctionMaxArms; ++i) {
    if (junction->ArmTable[i].Arm != arm) continue;
    // Later entries move up by one so the table stays without gaps: A, B, C without A becomes B,
    // C, empty. The last step reads slot kJunctionMaxArms, so the table needs that one spare entry
    // behind the arms.
    for (int32_t j = i; j < kJunctionMaxArms; ++j) junction->ArmTable[j] = junction->ArmTable[j + 1];
    junction->ArmTable[kJunctionMaxArms] = JunctionArmTableEntry{};
    break;
  }
  // The sign locations, sight lines and linage refer to the arm by pointer or index, so they have
  // to go before the arm itself is released.
  DropArmItems(junction, arm);
  // DropJunctionArm works on a pointer it can change, so it is given a local copy. The caller's
  // own pointer is stale after this call.
  JunctionArm* doomed = arm;
  DropJunctionArm(&doomed);
  if (recalculate) {
    junction->RecalculationState &= ~kRecalculationArmsOrdered;
    RecalculateJunction(junction, skipFlags);
  }
  return 1;
}

// Moves the blend point of an existing arm and rebuilds the adjusted alignment from it to the
// centre. It only marks the affected stages as undone and does not recalculate, so it can run
// repeatedly during a drag.
int32_t AdjustJunctionArmBlendPoint(CorvaldCadEntity* junctionRecord, JunctionArm* arm, const sPoint* picked) {
  Junction* junction = AsJunction(junctionRecord);
  if (!junction || !arm || !picked) return -1;
  sPoint point = *picked;
  const sPoint centre = junction->Location;
  const double outer = junction->FastestPathSettings.OuterRadius;
  const double d = Distance2D(point, centre);
  if (outer > 0 && d > outer) {
    // A pick outside the outer radius is pulled straight towards the centre: with a radius of 50
    // about the origin, (100,0) becomes (50,0). The division is sound because d exceeds a positive
    // radius here.
    point.x = centre.x + (point.x - centre.x) * outer / d;
    point.y = centre.y + (point.y - centre.y) * outer / d;
  }
  sPoint blend{};
  double angle = 0;
  if (NearestOnAlignment(&arm->Alignment, point, &blend, &angle)) {
    arm->BlendPoint = blend;
    arm->BlendPointAngle = angle;
    arm->Flags |= kArmBlendPointByUser;
    DropsPLineVertexList(&arm->AdjustedAlignment);
    double along = 0;
    double distance = 0;
    double tangent = 0;
    sPLineVertex* vertex = nullptr;
    sPoint at{};
    // The blend point is located a second time to learn the vertex whose segment it lies on; the
    // vertices after that one are those still ahead on the way to the centre.
    if (MinDistanceTosPLine(&arm->Alignment, &blend, &at, &distance, &vertex, &along, &tangent) == 1 && vertex) {
      arm->AdjustedAlignment.Add(blend.x, blend.y, blend.z);
      for (const sPLineVertex* v = vertex->Next; v; v = v->Next) {
        // Only the straight run towards the centre is kept: the arm meets
        // the centre along its last direction.
        if (Distance2D(v->Point, centre) >= Distance2D(arm->AdjustedAlignment.LastVertex->Point, centre)) break;
        arm->AdjustedAlignment.Add(v->x, v->y, v->z);
      }
      // The centre always closes the adjusted alignment, whatever vertices were kept. A blend
      // point on the last segment can thus give just two points.
      arm->AdjustedAlignment.Add(centre.x, centre.y, centre.z);
    }
    if (IsJunctionBeingDragged(junction) && IsDimensionElementShownWhileDragging(junction)) {
      const double length = sPLineLength(&arm->AdjustedAlignment, nullptr);
      SetGripDimensionAlongPolyline(junction, 1, &blend, &centre, &arm->AdjustedAlignment, length, u"%.2f",
                                    kDimensionOneShot, nullptr);
    }
  }
  // Masks the word with the one kept bit, so every other calculation result of this arm counts as
  // outdated. This happens even when no nearest point was found.
  arm->CalculationFlags &= kArmCalculationKeptOnBlendMove;
  junction->RecalculationState &= ~(kRecalculationArmsOrdered | kRecalculationBlendPoints);
  return 1;
}

double GetMaxArmDeflection(CorvaldCadEntity* junctionRecord, JunctionArm* arm) {
  Junction* junction = AsJunction(junctionRecord);
  if (!junction || !arm) return 0.0;
  const double radius = JunctionRoundabout::OutsideETWRadius(junction);
  const double m = CorvaldCadEntity::_1m(junction);
  double deflection = 0;
  // When the arcs give no answer, half the outside radius serves as a cautious value. Otherwise
  // the limit is held one metre short of the radius: a radius of 20 m allows at most 19 m and
  // falls back to 10 m.
  if (MaximumArmDeflection(junction, arm, GetArmStraightSectionLength(arm), &deflection) != 1) return radius / 2;
  return std::min(deflection, radius - m);
}

// ---------------------------------------------------------------------------
// Helpers

int32_t GetMaxArmId(const Junction* junction, bool fromTable, int32_t* count) {
  if (!junction) return 0;
  int32_t largest = 0;
  auto see = [&](const JunctionArm* arm) {
    largest = std::max(largest, arm->ArmIndex);
    if (count) ++*count;
  };
  if (fromTable) {
    for (int32_t i = 0; i < kJunctionMaxArms; ++i)
      if (junction->ArmTable[i].Arm) see(junction->ArmTable[i].Arm);
  } else {
    for (const void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next)
      see(static_cast<const JunctionArm*>(item));
  }
  return largest;
}

// The table and the list are separate sources: a search of the table does not fall back to the
// list. Arms being freed are passed over in both, so a caller never receives one that is on its
// way out.
JunctionArm* FindArmById(const Junction* junction, int32_t id, bool fromTable) {
  if (!junction) return nullptr;
  if (fromTable) {
    for (int32_t i = 0; i < kJunctionMaxArms; ++i) {
      JunctionArm* arm = junction->ArmTable[i].Arm;
      if (arm && !(arm->Flags & kArmBeingFreed) && arm->ArmIndex == id) return arm;
    }
    return nullptr;
  }
  for (void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
    auto* arm = static_cast<JunctionArm*>(item);
    if (!(arm->Flags & kArmBeingFreed) && arm->ArmIndex == id) return arm;
  }
  return nullptr;
}

double GetArmAngle(const Junction* junction, const JunctionArm* arm) {
  if (!junction || !arm) return 0.0;
  // Before the first calculation the intersection point is not known yet;
  // the blend point gives the same bearing then.
  sPoint at = arm->IntersectPoint;
  if (at.x == junction->Location.x && at.y == junction->Location.y) at = arm->BlendPoint;
  // An intersection point at exactly (0,0) is taken as not yet set, unless the junction itself
  // lies at the origin.
  if ((at.x == 0 && at.y == 0) && !(junction->Location.x == 0 && junction->Location.y == 0)) at = arm->BlendPoint;
  double angle = std::atan2(at.y - junction->Location.y, at.x - junction->Location.x);
  // Brings the angle from atan2's range into 0 up to, but not including, a full turn: straight
  // down is -1.571 and becomes 4.712. Adding a full turn to a tiny negative angle can round to the
  // full turn itself, hence the last test.
  if (angle < 0) angle += 2 * std::numbers::pi;
  return angle >= 2 * std::numbers::pi ? 0.0 : angle;
}

bool IsJunctionRecord(const void* record) { return AsJunction(record) != nullptr; }

int32_t DrivingSideSign(const Junction* junction) {
  return junction && junction->HostData.DrivingConvention == 2 ? -1 : 1;
}

void ArmCompassDirectionText(const JunctionArm* arm, char16_t* text, int32_t capacity) {
  if (!text || capacity < 1) return;
  text[0] = u'\0';
  if (!arm) return;
  // Masking with 15 keeps any index on one of the sixteen words: 17 reads as 1, and -1 as 15.
  GetQZCoreString(kCompassMessage + (arm->ArmNameIndex & 15), text, capacity * 2, nullptr, nullptr, nullptr,
                  nullptr);
}

double GetArmStraightSectionLength(const JunctionArm* arm) {
  if (!arm) return 0.0;
  // The construction triangle's length counts only when extension is switched on and the splitter
  // mode is 1 or 2. A triangle of 10 and an additional length of 5 then give 15; in other cases
  // the result is 5.
  const double triangle = arm->ExtendStraightSection && (arm->SplitterCalculationMode == 1 || arm->SplitterCalculationMode == 2)
                              ? arm->ConstructionTriangleLength.Distance
                              : 0.0;
  return triangle + arm->StraightSectionAdditionalLength;
}

double JunctionLength100mm(const CorvaldCadEntity* junction) { return 100.0 * CorvaldCadEntity::_1mm(junction); }

// ---------------------------------------------------------------------------
// Markers

namespace {

// The point half way along the polyline; false for a line of no length. A
// line of one segment, straight or bent, is marked between its ends.
bool PolylineMidpoint(const sPLine* line, sPoint* point) {
  if (sPLine::IsEmpty(line) || !line->FirstVertex->Next) return false;
  // Exactly two vertices: the mean of the ends is used, which for a bent segment is the middle of
  // the chord and not a point on the arc. This branch also accepts two equal points.
  if (!line->FirstVertex->Next->Next) {
    const sPoint& a = line->FirstVertex->Point;
    const sPoint& b = line->LastVertex->Point;
    *point = sPoint{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    return true;
  }
  const double length = sPLineLength(line, nullptr);
  if (!(length > 0)) return false;
  sPLineVertex* vertex = nullptr;
  double offset = 0;
  double tangent = 0;
  return GetPointAlongOnsPLine(line, line->FirstVertex, 0, 0, 0, length / 2, &vertex, &offset, point, &tangent) == 1;
}

}  // namespace

// The position is chosen by precedence: a given point, else the point midway between the middles
// of both lines, else the middle of the one line given. The marker takes the first free slot, and
// -1 is returned when no position can be found or no slot is free.
int32_t AddJunctionMarker(Junction* junction, int32_t kind, const sPoint* point, const sPLine* first,
                          const sPLine* second) {
  if (!junction) return -1;
  sPoint at{};
  if (point) {
    at = *point;
  } else if (first && second) {
    sPoint a{};
    sPoint b{};
    if (!PolylineMidpoint(first, &a) || !PolylineMidpoint(second, &b)) return -1;
    at = sPoint{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
  } else if (first || second) {
    if (!PolylineMidpoint(first ? first : second, &at)) return -1;
  } else {
    return -1;
  }
  // Kind 0 marks a free slot, so a marker must have a non-zero kind or its slot would be handed
  // out again.
  for (JunctionMarker& marker : junction->Markers)
    if (marker.Kind == 0) {
      marker.Kind = kind;
      marker.Point = at;
      return 1;
    }
  return -1;
}

// A negative kind clears every marker. Resetting a slot to its initial value is also what makes it
// free for AddJunctionMarker.
void ClearJunctionMarkers(Junction* junction, int32_t kind) {
  if (!junction) return;
  for (JunctionMarker& marker : junction->Markers)
    if (kind < 0 || marker.Kind == kind) marker = JunctionMarker{};
}

// ---------------------------------------------------------------------------
// Drag dimensions

namespace {

// Turns a style number into flag bits on top of the caller's flags. Style 1 removes both bits of
// 0x30, styles 2 to 4 set them with a low code, and style 5 leaves them as the caller had them.
// With flags 0, style 3 gives 0x32 and an unknown style 0x30.
int32_t StyleFlags(int32_t style, int32_t flags) {
  switch (style) {
    case 1: return flags & ~0x30;
    case 2: return flags | 0x31;
    case 3: return flags | 0x32;
    case 4: return flags | 0x33;
    case 5: return flags | 0x2;
    default: return flags | 0x30;
  }
}

}  // namespace

void ClearGripDimensions(Junction* junction) {
  if (!junction) return;
  for (int32_t n = 0; n < kJunctionDragDimensions; ++n) ClearGripDimensions(junction, n);
}

int32_t SetGripDimensionLinear(Junction* junction, int32_t style, const sPoint* a, const sPoint* b, double value,
                               const char16_t* format, int32_t flags, const void* object) {
  if (!junction || !a || !b) return -1;
  int32_t used = StyleFlags(style, flags);
  // Only the fact that an object was given is recorded, as a flag; the pointer itself is not
  // passed on.
  if (object) used |= kDimensionWithObject;
  return SetDimensionArray(junction->DragDimensions, kJunctionDragDimensions, kDimensionKindLinear, used, a, b, nullptr,
                           &value, format, nullptr, nullptr);
}

int32_t SetGripDimensionAlongPolyline(Junction* junction, int32_t style, const sPoint* a, const sPoint* b,
                                      const sPLine* polyline, double value, const char16_t* format, int32_t flags,
                                      const void* object) {
  if (!junction || !a || !b) return -1;
  int32_t used = StyleFlags(style, flags);
  if (object) used |= kDimensionWithObject;
  return SetDimensionArray(junction->DragDimensions, kJunctionDragDimensions, kDimensionKindAlongPolyline, used, a, b,
                           nullptr, &value, format, polyline, nullptr);
}

int32_t SetGripDimensionThreePoint(Junction* junction, int32_t style, const sPoint* a, const sPoint* b,
                                   const sPoint* c, double value, const char16_t* format, int32_t flags) {
  if (!junction || !a || !b || !c) return -1;
  // The angular kind does not use StyleFlags: it has its own base bit, 64, and only style 3 adds a
  // further 2. Other styles all look the same here.
  const int32_t used = flags | (style == 3 ? 66 : 64);
  return SetDimensionArray(junction->DragDimensions, kJunctionDragDimensions, kDimensionKindAngular, used, a, b, c,
                           &value, format, nullptr, nullptr);
}

bool IsDimensionElementShownWhileDragging(const Junction* junction) {
  if (!junction) return false;
  // The cast is needed because GetReportStyleAttrib takes a non-const record. A missing style
  // attribute counts as not shown.
  const StyleAttrib* attribute = GetReportStyleAttrib(junction->HostData.DrawingSettings,
                                                      const_cast<Junction*>(junction), kDimensionsElement);
  return attribute && (attribute->Flags & kElementShownWhileDragging);
}

// Finds the crown of the arc of radius EntryExitRadius drawn through both ends of the yield line,
// and optionally that arc's centre. The sign picks the side of the chord on which the crown lies.
int32_t GetArmYieldPoint(const Junction* junction, const JunctionArm* arm, int32_t sign, sPoint* point,
                         sPoint* start) {
  if (!junction || !arm || !point) return -1;
  const sPLine& yield = arm->Entry.CalculatedLines.YieldLine;
  if (sPLine::IsEmpty(&yield) || !yield.FirstVertex->Next) return -1;
  const sPoint& a = yield.FirstVertex->Point;
  const sPoint& b = yield.LastVertex->Point;
  const double chord = Distance2D(a, b);
  const double radius = ArmDistanceICRRatio::Length(&arm->EntryExitRadius, junction, arm);
  // The arc through both ends needs a radius of at least half the chord.
  if (!(chord > 0) || !(radius >= chord / 2)) return -1;
  // The distance from the chord to the arc's centre. For a chord from (0,0) to (12,0) and a radius
  // of 10 it is 8, so with a positive sign the crown is (6,2) and the centre (6,-8), ten apart as
  // they must be.
  const double h = std::sqrt(radius * radius - chord * chord / 4);
  const double across = std::atan2(b.y - a.y, b.x - a.x) + (sign < 0 ? -1 : 1) * std::numbers::pi / 2;
  const sPoint middle{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
  *point = sPoint{middle.x + (radius - h) * std::cos(across), middle.y + (radius - h) * std::sin(across), middle.z};
  if (start) *start = sPoint{middle.x - h * std::cos(across), middle.y - h * std::sin(across), middle.z};
  return 1;
}
