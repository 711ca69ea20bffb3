// A roundabout's grip list, the names of its grip kinds and the dispatch of
// a moved grip.
#include "jtn/JTN_Grips.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "Grips.h"
#include "DoFuncData.h"
#include "JunctionAccessors.h"
#include "Slots.h"
#include "Styles.h"
#include "agencode/AGENCODE_HeadUpDisplay.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_ArmLines.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_DRAW.h"
#include "jtn/JTN_Deflection.h"
#include "jtn/JTN_GripEdits.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_LaneTurnArrows.h"
#include "jtn/JTN_OuterDefinitionLine.h"
#include "jtn/JTN_OuterKerb.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "jtn/JTN_SightLines.h"
#include "jtn/JTN_Signage.h"
#include "jtn/JTN_SlipLaneGrips.h"
#include "jtn/JTN_SlipLanes.h"
#include "jtn/JTN_SplitterIsland.h"
#include "jtn/JTN_SubCommands.h"
#include "jtn/JTN_Transform.h"
#include "lib_dwg.h"
#include "lib_geom.h"
#include "platform/services.h"

namespace {


// One row of the name table. GetJunctionGripName scans the rows from the top and returns the first
// match, so a second row with the same number would never be reached.
struct GripName {
  int32_t kind;
  const char16_t* name;
};

// The names of the grip kinds, as the usage events report them.
constexpr GripName kGripNames[] = {
    {0, u"JunctionMove"},
    {1, u"CentrePoint"},
    {2, u"CirculatoryLane"},
    {10, u"RoundelCrossSlope"},
    {100, u"ArmAlignment"},
    {110, u"Deflection"},
    {112, u"ArmBlendPoint"},
    {113, u"ArmDeviationPoint"},
    {114, u"ArmBlendPointInvalid"},
    {115, u"ArmEntryLineRadius"},
    {116, u"ArmExitLineRadius"},
    {117, u"ArmInterArmRadius"},
    {118, u"ArmEntrySplitterRadius"},
    {119, u"ArmExitSplitterRadius"},
    {122, u"ArmEntryRoadWidth"},
    {123, u"ArmExitRoadWidth"},
    {124, u"ArmCentralGapWidth"},
    {125, u"ArmEntryieldIntersect"},
    {126, u"ArmEntryieldLineBulge"},
    {127, u"ArmExitYieldIntersect"},
    {128, u"ArmExitYieldLineBulge"},
    {130, u"ArmEntryFlareLaneLength"},
    {132, u"ArmEntryFlareLaneTaperLength"},
    {134, u"StraightSectionLength"},
    {140, u"ArmEntryCrossingOffset"},
    {141, u"ArmEntryCrossingWidth"},
    {142, u"ArmEntryCrossingAngle"},
    {150, u"ArmExitCrossingOffset"},
    {151, u"ArmExitCrossingWidth"},
    {152, u"ArmExitCrossingAngle"},
    {160, u"ArmRumbleStripInnerOffset"},
    {161, u"ArmRumbleStripInnerSpacing"},
    {162, u"ArmRumbleStripOuterSpacing"},
    {163, u""},
    {164, u"ArmRumbleStripAngle"},
    {170, u"ArmSpeedStripInnerOffset"},
    {171, u"ArmSpeedStripInnerSpacing"},
    {172, u"ArmSpeedStripOuterSpacing"},
    {173, u"ArmSpeedStripOuterOffset"},
    {174, u"ArmSpeedStripAngle"},
    {180, u"EntryTransistionDistance"},
    {181, u"ExitTransistionDistance"},
    {200, u"IslandEntryCentre"},
    {201, u"IslandExitCentre"},
    {203, u"IslandTailCentre"},
    {204, u"IslandTailEntry"},
    {205, u"IslandTailExit"},
    {300, u"IslandCrossingRefugeWidth"},
    {301, u"IslandCrossingRefugeWidthEntry"},
    {302, u"IslandCrossingRefugeWidthExit"},
    {310, u"JunctionHUDLocation"},
    {311, u"JunctionHUDZoom"},
    {312, u"ArmHUDLocation"},
    {313, u"ArmHUDZoom"},
    {314, u"JunctionHUDRotateFree"},
    {315, u"JunctionHUDRotateStepped"},
    {316, u"ArmHUDRotateFree"},
    {317, u"ArmHUDRotateStepped"},
    {320, u"ConstructionTriangleLength"},
    {321, u"ConstructionTriangleStartOffset"},
    {322, u"ConstructionTriangleWidth"},
    {323, u"ConstructionTriangleCenterOffset"},
    {350, u"SignageMove"},
    {351, u"SignageRotate"},
    {352, u"SignageCallout"},
    {400, u"DiroraduvPrimary"},
    {401, u"DiroraduvSecondary"},
    {402, u"DiroraduvApproaching"},
    {403, u"DiroraduvDeparting"},
    {404, u"DiroraduvEntry"},
    {405, u"DiroraduvExit"},
    {500, u"TurnArrowLength"},
    {501, u"TurnArrowWidth"},
    {502, u"TurnArrowPosition"},
    {777, u"Debug777"},
    {778, u"Debug778"},
    {800, u"WarningSymbol"},
    {900, u"OuterCurbOffset"},
    {901, u"OuterCurbTaperOffset"},
    {902, u"OuterCurbTaperLength"},
    {950, u"SlipLaneTaperLength"},
    {951, u"SlipLaneGapLength"},
    {952, u"SlipLaneFlareStartPosition"},
    {953, u"SlipLaneFlareLength"},
    {954, u"SlipLaneDecelerationLength"},
    {955, u"SlipLaneAccelerationLength"},
    {956, u"SlipLaneIslandWidth"},
    {957, u"SlipLaneMaxIslandWidth"},
    {958, u"SlipLaneInnerCurbOffset"},
    {959, u"SlipLaneOuterCurbOffset"},
    {960, u"SlipLaneInnerLaneWidth"},
    {961, u"SlipLaneOuterLaneWidth"},
    {962, u"SlipLaneCrossSlopeTransitionEnd"},
    {963, u"SlipLaneCrossSlopeCurveTransitionEnd"},
    {964, u"SlipLaneCustomElevation"},
    {10000, u"VisibilitySubject"},
    {10001, u"VisibilityObject"},
};

// The slip lane kinds that SlipLaneGrips tries on each side of an arm, in the order their grips
// enter the list. A new kind needs an entry here to be offered and a row in kGripRows to do
// anything when it is dragged.
constexpr int32_t kSlipLaneKinds[] = {
    kGripSlipLaneTaperLength,     kGripSlipLaneGapLength,       kGripSlipLaneFlareStart,
    kGripSlipLaneFlareLength,     kGripSlipLaneDeceleration,    kGripSlipLaneAcceleration,
    kGripSlipLaneIslandWidth,     kGripSlipLaneMaxIslandWidth,  kGripSlipLaneInnerKerbOffset,
    kGripSlipLaneOuterKerbOffset, kGripSlipLaneInnerLaneWidth,  kGripSlipLaneOuterLaneWidth,
    kGripSlipLaneTransitionEnd,   kGripSlipLaneCurveTransitionEnd, kGripSlipLaneCustomElevation,
};

// Display elements whose visibility decides on grips.
constexpr int32_t kAlignmentElement = 20002;
constexpr int32_t kEntryKerbElement = 20005;
constexpr int32_t kExitKerbElement = 20007;
constexpr int32_t kYieldElement = 20010;
// Decides on the grips of the unfiled warnings, and only while kWarningElement is visible as well.
constexpr int32_t kCapacityWarningElement = 20021;
constexpr int32_t kCirculatoryLaneElement = 20024;
constexpr int32_t kWarningElement = 9001;

// ArcadyFlags: the next calculation sends the roundabout, or does not.
constexpr int32_t kLinkSendForced = 0x8000000;
// Wins over kLinkSendForced: ProcessJunctionGripEvent raises the forced bit only while this one is
// clear. It is set by the rows marked kSuppressesLink and by a table grip that changed its table.
constexpr int32_t kLinkSendSuppressed = 0x10000000;
// The junction's Flags: changed by a grip.
constexpr int32_t kJunctionGripChanged = 0x2000000;
// RecalculationState: the arm geometry is current; the arm lines are.
constexpr int32_t kArmGeometryCurrent = 0x1;
// Cleared together with kArmGeometryCurrent for the rows marked kAfterArm. The deflection, kerb
// and slip lane rows clear the geometry bit alone.
constexpr int32_t kArmLinesCurrent = 0x4;
// Arm CalculationFlags an arm grip keeps.
constexpr int32_t kArmFlagsKept = 0x40;
// Arm Flags: an arm being edited, whose alignment grips are shown again.
constexpr int32_t kArmBeingEdited = 0x4000000;
// Arm Flags: the arm has a splitter island.
constexpr int32_t kArmIsland = 0x4;
// Arm Flags2: the arm has a final straight section.
constexpr int32_t kArmStraightSection = 0x80;
// The surface-level flags (levels in use, a cross-sloped roundel) that show
// the cross-slope grip; the crown-line settings word is another.
constexpr int32_t kSurfaceCrossSlopeGrip = 0x1 | 0x4;
// The HUD settings: one table for the whole junction; shown.
constexpr int32_t kHudJunctionTable = 0x10;
constexpr int32_t kHudEnabled = 0x1;
// The table's flag that offers its rotation grips.
constexpr int32_t kHudRotateGrips = 0x20;
// The colours that tell grips apart: the normal grip colour, a value's
// grip on the approach, a shape's handle, a direction, a dropped arm, an
// arm's last alignment vertex, an inter-arm radius without its nearside
// radius grip beside it.
constexpr int32_t kGripNormal = -1;
constexpr int32_t kGripTarget = 18;
constexpr int32_t kGripHandle = 12;
constexpr int32_t kGripTurn = 11;
constexpr int32_t kGripDropped = 1;
constexpr int32_t kGripAlignmentEnd = 4;
constexpr int32_t kGripLoneInterArm = 16;
// The glyphs of the grip drawer.
constexpr int32_t kGlyphArrow = 1;
constexpr int32_t kGlyphDirection = 3;
constexpr int32_t kGlyphRotateFree = 5;
constexpr int32_t kGlyphRotateStepped = 6;

// Reduces the lookup's pointer to a yes or no; a null answer counts as hidden.
bool Visible(const Junction* junction, int32_t element) { return IsJunctionElementVisible(junction, element) != nullptr; }

// The arm of table slot n; null outside the table.
JunctionArm* ArmAt(const Junction* junction, int32_t n) {
  // The range check matters because ProcessJunctionGrip looks up an arm for whatever Number a grip
  // carries, and for some kinds that is a vertex or lane count that can run past the table.
  return n >= 0 && n < kJunctionMaxArms ? junction->ArmTable[n].Arm : nullptr;
}

// Puts one grip in the list and dresses it. The angle is used only with a glyph above 0, while the
// colour is set in any case. The answer is null when no grip was made, and RoadGrips relies on
// that to choose the colour of the inter-arm grip.
DwgEntityGrip* Add(DwgEntityGripList* list, Junction* junction, int32_t kind, int32_t number, const sPoint& point,
                   int32_t tip, int32_t glyph = 0, double angle = 0, int32_t colour = kGripNormal) {
  sPoint at = point;
  DwgEntityGrip* grip = NewDwgEntityGrip(list, junction, kind, number, &at, tip, nullptr);
  if (grip && glyph > 0) SetDwgEntityGripGlyph(grip, glyph, angle);
  if (grip) grip->Colour = colour;
  return grip;
}

// Steps from p in a direction given in radians and keeps p's height. From (10, 0), angle pi/2 and
// distance 5 give (10, 5). A negative distance steps backwards.
sPoint Along(const sPoint& p, double angle, double distance) {
  return sPoint{p.x + distance * std::cos(angle), p.y + distance * std::sin(angle), p.z};
}

// The point of the arms' outer definition lines nearest the centre (by
// vertex); false without arms or lines.
bool NearestOuterKerbPoint(const Junction* junction, sPoint* point) {
  bool found = false;
  double best = 0;
  for (int32_t n = 0; n < kJunctionMaxArms; ++n) {
    const JunctionArm* arm = ArmAt(junction, n);
    // The table is taken as filled from slot 0 without gaps, so the first empty slot ends the
    // search.
    if (!arm) break;
    for (const JunctionArmSideValues* side : {&arm->Entry, &arm->Exit})
      for (const sPLineVertex* v = side->CalculatedLines.OuterDefinitionLine.FirstVertex; v; v = v->Next) {
        const double d = Distance2D(&v->Point, &junction->Location);
        // The first vertex is taken whatever its distance, since best holds no real value until
        // then. Among equally near vertices the earliest stays.
        if (!found || d < best) {
          best = d;
          *point = v->Point;
          found = true;
        }
      }
  }
  // False leaves the caller's point untouched, so it must not be used then.
  return found;
}

// The move grip and the six radius grips.
void BodyGrips(JunctionRoundabout* r, DwgEntityGripList* list, double gap, double side) {
  // The grips are laid out from three lengths: R for the inscribed circle, reach for the outer
  // kerb, and the running sum of island radius, apron and inside offset.
  const double R = JunctionRoundabout::OutsideETWRadius(r);
  const double reach = R + r->CurbOffset;
  // Least distance from the centre for the grips placed through the lambda below. With a reach of
  // 20 it is 1, so a roundabout with an island diameter of 0 still shows its island grip clear of
  // the centre grip.
  const double nearest = reach / 20;
  const sPoint& c = r->Location;
  // The radius grips start 0.15 radians (about 8.6 degrees) off the gap angle, turned by the
  // driving side, so that they stand where the arms leave room.
  const double A = gap + side * 0.15;
  auto at = [&](double distance, double angle) { return Along(c, angle, std::max(distance, nearest)); };
  // The move grip stands a quarter turn from the gap angle at a fifth of the reach, away from the
  // centre grip, which is a different kind.
  Add(list, r, 0, 0, at(reach / 5, gap + side * kPi / 2), 10770);
  Add(list, r, 1, 0, c, 10771);
  Add(list, r, 1, 1, at(R, A), 10772);
  // This grip and the next two sit on successive edges. An island diameter of 20, an apron of 2
  // and an inside offset of 0.5 put them at 10, 12 and 12.5 from the centre.
  Add(list, r, 1, 2, at(r->CentreIslandDiameter / 2, A), 10774);
  // The extra turn of 0.25, and 0.5 for the next grip, keeps the three apart when the apron width
  // or the inside offset is 0 and their distances are equal.
  Add(list, r, 1, 3, at(r->CentreIslandDiameter / 2 + r->ApronWidth, A + side * 0.25), 10773);
  Add(list, r, 1, 4, at(r->CentreIslandDiameter / 2 + r->ApronWidth + r->InsideLaneOffset, A + side * 0.5), 11547);
  sPoint kerb{};
  // A kerb point lying on the centre would give no direction to place the grip in, hence the
  // distance test after the search.
  if (r->ArmTable[0].Arm && NearestOuterKerbPoint(r, &kerb) && Distance2D(&kerb, &c) > 0) {
    // The grip stands CurbOffset beyond the nearest kerb point. The radius handler counts on that
    // when it measures the new offset from the grip's starting point, so the two must change
    // together.
    const double d = Distance2D(&kerb, &c) + r->CurbOffset;
    Add(list, r, 1, 5, at(d, CalcAngle(&c, &kerb)), 11548);
  } else {
    // Without arms there is no kerb line to follow, so the grip goes on the circle of R plus
    // CurbOffset at a fixed angle of -0.25 radians.
    Add(list, r, 1, 5, at(reach, -0.25), 11548);
  }
}

// Offers a width grip on each boundary between circulatory lanes, and the single grip that sets
// both the direction and the size of the roundel's cross slope.
void LaneAndSlopeGrips(JunctionRoundabout* r, DwgEntityGripList* list, double gap, double side) {
  const sPoint& c = r->Location;
  const double A = gap + side * 0.15;
  if (Visible(r, kCirculatoryLaneElement) && r->CirculatoryLanes > 1) {
    // Starts at the inner edge of the innermost lane and grows by one lane width per turn of the
    // loop, so that each grip lies on the outer edge of its own lane.
    double edge = r->CentreIslandDiameter / 2 + r->ApronWidth + r->InsideLaneOffset;
    // The outermost lane gets no grip here, because its outer edge belongs to the inscribed radius
    // grip. Three lanes give grips 0 and 1. The second test keeps the index inside the width
    // array.
    for (int32_t i = 0; i + 1 < r->CirculatoryLanes && i < kCirculatoryLaneWidths; ++i) {
      edge += r->CirculatoryLaneWidths[i];
      // Half a turn away from the radius grips, and each lane a further 0.12 radians round, so
      // that narrow lanes do not stack their grips.
      Add(list, r, 2, i, Along(c, A + kPi + side * 0.12 * i, edge), 11219);
    }
  }
  // Both bits must be set; one of the two alone shows no grip.
  if ((r->Surface.LevelFlags & kSurfaceCrossSlopeGrip) == kSurfaceCrossSlopeGrip) {
    const double m = CorvaldCadEntity::_1m(r);
    // The reverse of what the handler reads from a drag: 1.5 m stands for a level roundel and each
    // further metre for 1 %. A slope of 0.02 puts the grip at 3.5 m. Changing one side without the
    // other would make the grip jump when it is released.
    Add(list, r, 10, 0, Along(c, r->Surface.CrossSlopeDirection, 1.5 * m + r->Surface.CrossSlope * 100 * m), 10222);
  }
}

// Kind 100 over the arm list, the last vertex of each arm marked by colour;
// kind 114 for each arm the calculation dropped.
void ArmListGrips(JunctionRoundabout* r, DwgEntityGripList* list) {
  // The vertex grips are left out for host product code 1, and also when there are no settings to
  // read the code from.
  if (Visible(r, kAlignmentElement) && Settings && Settings->HostProductCode != 1) {
    // Runs on across the arms and is never reset, because ProcessArmAlignmentVertexGrip counts
    // over the same list. Arms with 3 and 2 vertices give the numbers 0 to 2 and 3 to 4. Leaving
    // out a vertex here would make later grips move the wrong one.
    int32_t n = 0;
    for (void* item = r->Arms.Head; item; item = HeaderOf(item)->Next) {
      const sPLine* line = JunctionArm::ActiveAlignment(static_cast<JunctionArm*>(item));
      for (const sPLineVertex* v = line ? line->FirstVertex : nullptr; v; v = v->Next)
        Add(list, r, 100, n++, v->Point, 10775, 0, 0, v->Next ? kGripNormal : kGripAlignmentEnd);
    }
  }
  const double side = DrivingSideSign(r);
  for (void* item = r->Arms.Head; item; item = HeaderOf(item)->Next) {
    auto* arm = static_cast<JunctionArm*>(item);
    // Only arms marked as excluded get this grip; AlignmentGrips places the ordinary blend point
    // grips.
    if (!(arm->Flags & kArmExcluded)) continue;
    const sPoint at = Along(arm->BlendPoint, arm->BlendPointAngle - side * kPi / 2, arm->Exit.RoadLaneWidth / 4);
    // The number is the arm's index less 1, not a table slot. InvalidBlendPoint adds the 1 back
    // and searches by that number.
    Add(list, r, 114, arm->ArmIndex - 1, at, 10948, kGlyphDirection, arm->BlendPointAngle, kGripDropped);
  }
}

// The grips of an arm's approach: deflection target, straight section,
// blend and deviation points.
void AlignmentGrips(JunctionRoundabout* r, JunctionArm* arm, int32_t n, DwgEntityGripList* list) {
  // Besides adding grips this changes the arm: the mark of an arm being edited is dropped as soon
  // as its approach grips are listed again.
  const double side = DrivingSideSign(r);
  arm->Flags &= ~kArmBeingEdited;
  sPoint target{};
  // The deflection grip appears only where a target point can be calculated; an arm without one
  // still gets its blend and deviation grips.
  if (CalculateArmTargetPoint(r, arm, &target)) Add(list, r, 110, n, target, 10776, 0, 0, kGripTarget);
  sPoint start{};
  if ((arm->Flags2 & kArmStraightSection) && GetArmAlignmentStart(r, arm, &start, nullptr))
    Add(list, r, 134, n, start, 11738);
  const double quarter = arm->Exit.RoadLaneWidth / 4;
  // The blend grip and the deviation grip stand a quarter of the exit lane width off their points,
  // on opposite sides of the alignment. They therefore stay separately pickable when the deviation
  // offset is 0 and both points coincide.
  Add(list, r, 112, n, Along(arm->BlendPoint, arm->BlendPointAngle - side * kPi / 2, quarter), 10948, kGlyphDirection,
      arm->BlendPointAngle, kGripHandle);
  Add(list, r, 113, n, Along(arm->DeviationPoint, arm->DeviationPointAngle + side * kPi / 2, quarter), 10898,
      kGlyphDirection, arm->DeviationPointAngle, kGripHandle);
}

// A side's nearside radius is offered only while it is longer than the
// span of the side's outer arc.
bool NearsideRadiusGripped(const JunctionRoundabout* r, const JunctionArm* arm, const JunctionArmSideValues& side) {
  const sPoint* arc = side.IntersectPoints.OuterArcPoints;
  // The stored radius is first turned into a length for this arm, then compared with the straight
  // distance between the arc's first two points. Equal lengths give no grip.
  return ArmDistanceICRRatio::Length(&side.OuterRoundelRadius, r, arm) > Distance2D(&arc[0], &arc[1]);
}

// The road, radius and yield grips of an arm.
void RoadGrips(JunctionRoundabout* r, JunctionArm* arm, int32_t n, DwgEntityGripList* list) {
  // One visible kerb element is enough for the kerb grips of both sides.
  const bool kerbs = Visible(r, kEntryKerbElement) || Visible(r, kExitKerbElement);
  const JunctionArmCalculatedLines& entry = arm->Entry.CalculatedLines;
  const JunctionArmCalculatedLines& exit = arm->Exit.CalculatedLines;
  // The yield line must have been built, because its first vertex is where the road width grip is
  // placed.
  if (kerbs && JunctionArm::EntryAllowed(arm) && !sPLine::IsEmpty(&entry.YieldLine)) {
    Add(list, r, 122, n, entry.YieldLine.FirstVertex->Point, 10975);
    const JunctionArmIntersectPoints& p = arm->Entry.IntersectPoints;
    // The test and the adding of grip 115 are one expression: the grip is added only when the
    // radius qualifies, and nearside ends up true only when a grip was really made. The inter-arm
    // grip below takes its colour from it.
    const bool nearside = NearsideRadiusGripped(r, arm, arm->Entry) &&
                          Add(list, r, 115, n, p.OuterETWICDIntersect, 11220, kGlyphArrow,
                              CalcAngle(&p.YieldOuterETWIntersect, &p.OuterETWICDIntersect), kGripHandle) != nullptr;
    sPoint apex{}, centre{};
    // An answer other than 1 means that there is no usable arc to grip. The arrow points from the
    // arc's centre out through its apex, the line along which the inter-arm handler reads the
    // drag.
    if (GetArmYieldPoint(r, arm, static_cast<int32_t>(DrivingSideSign(r)), &apex, &centre) == 1)
      Add(list, r, 117, n, apex, 11245, kGlyphArrow, CalcAngle(&centre, &apex),
          nearside ? kGripHandle : kGripLoneInterArm);
  }
  // The splitter radius grips depend on the outer definition line of each side, not on whether
  // entry or exit is allowed.
  if (kerbs) {
    for (const JunctionArmSideValues* side : {&arm->Entry, &arm->Exit}) {
      const sPLine& outer = side->CalculatedLines.OuterDefinitionLine;
      if (sPLine::IsEmpty(&outer)) continue;
      const JunctionArmIntersectPoints& p = side->IntersectPoints;
      // Searches for the line's vertex nearest to PointF1. Squared distances are enough for
      // comparing, and on a tie the earlier vertex stays.
      const sPLineVertex* nearest = outer.FirstVertex;
      for (const sPLineVertex* v = outer.FirstVertex; v; v = v->Next)
        if (Distance2DSQRD(&v->Point, &p.PointF1) < Distance2DSQRD(&nearest->Point, &p.PointF1)) nearest = v;
      // The arrow runs from PointH1 through the grip, the same line along which the splitter
      // radius handler measures the drag.
      Add(list, r, side == &arm->Entry ? 118 : 119, n, nearest->Point, 11343, kGlyphArrow,
          CalcAngle(&p.PointH1, &nearest->Point), kGripHandle);
    }
  }
  // Tied to the yield element rather than to the kerbs, so this grip can show while the other road
  // grips are hidden.
  if (Visible(r, kYieldElement) && !sPLine::IsEmpty(&entry.YieldLine))
    Add(list, r, 125, n, arm->Entry.IntersectPoints.YieldOuterETWIntersect, 11097);
  // The exit mirrors the entry with width and nearside radius grips, but has no inter-arm grip,
  // since that radius is offered at the entry.
  if (kerbs && JunctionArm::ExitAllowed(arm) && !sPLine::IsEmpty(&exit.YieldLine)) {
    Add(list, r, 123, n, exit.YieldLine.FirstVertex->Point, 10975);
    const JunctionArmIntersectPoints& p = arm->Exit.IntersectPoints;
    if (NearsideRadiusGripped(r, arm, arm->Exit))
      Add(list, r, 116, n, p.OuterETWICDIntersect, 11220, kGlyphArrow,
          CalcAngle(&p.YieldOuterETWIntersect, &p.OuterETWICDIntersect), kGripHandle);
  }
  if (kerbs) {
    const double side = DrivingSideSign(r);
    // One exit lane width back from the blend point, against its direction. From there the grip
    // goes sideways by half the gap, which puts it on the gap's edge: a gap of 2 gives a grip 1
    // from the axis.
    const sPoint along = Along(arm->BlendPoint, arm->BlendPointAngle + kPi, arm->Exit.RoadLaneWidth);
    Add(list, r, 124, n, Along(along, arm->BlendPointAngle + side * kPi / 2, arm->RoadCentreGapWidth / 2), 10976);
  }
}

// The entry flare's grips: its length where the entry reaches full width,
// its taper's length where the taper begins.
void FlareGrips(JunctionRoundabout* r, JunctionArm* arm, int32_t n, DwgEntityGripList* list) {
  // The yield line needs at least two vertices here; a single point gives no flare grips.
  const sPLine& yield = arm->Entry.CalculatedLines.YieldLine;
  if (!(Visible(r, kEntryKerbElement) || Visible(r, kExitKerbElement)) || !JunctionArm::EntryAllowed(arm) ||
      sPLine::IsEmpty(&yield) || !yield.FirstVertex->Next)
    return;
  const bool flared = arm->Entry.FlareLaneLength > 0;
  sPoint at{};
  // Offered without a flare too, with another tip, so that a flare lane can be dragged out from a
  // length of 0. The taper grip below needs an existing flare.
  if (GetArmEntryExitTaperPoint(r, arm, &arm->Entry, &at)) Add(list, r, 130, n, at, flared ? 10946 : 10190);
  if (flared && GetArmFlareLanePoint(r, arm, &arm->Entry, &at)) Add(list, r, 132, n, at, 10947);
}

// The construction triangle's grips.
void TriangleGrips(JunctionRoundabout* r, JunctionArm* arm, int32_t n, DwgEntityGripList* list) {
  // The same condition under which ProcessSplitterTriangleGrip accepts a drag, so no grip is shown
  // that it would refuse for its mode.
  if (arm->SplitterCalculationMode != 1 && arm->SplitterCalculationMode != 2) return;
  sPoint apex{}, entryBase{}, exitBase{};
  if (!ArmSplitterTriangle(r, arm, &apex, &entryBase, &exitBase, false)) return;
  const sPoint base{(entryBase.x + exitBase.x) / 2, (entryBase.y + exitBase.y) / 2, 0};
  // A triangle without length has no axis to turn the glyphs by. Written as a negated comparison,
  // the test also refuses a NaN distance.
  if (!(Distance2D(&base, &apex) > 0)) return;
  const double axis = CalcAngle(&base, &apex);
  const double mm100 = JunctionLength100mm(r);
  // The axis runs from the base to the apex, so this grip lies 100 mm inside the apex and the
  // start offset grip 100 mm beyond it. At the apex itself the two would cover each other.
  Add(list, r, 320, n, Along(apex, axis + kPi, mm100), 11971, kGlyphDirection, axis, kGripHandle);
  // The start offset is offered in mode 2 only; mode 1 gets the other three grips.
  if (arm->SplitterCalculationMode == 2)
    Add(list, r, 321, n, Along(apex, axis, mm100), 11972, kGlyphDirection, axis, kGripHandle);
  Add(list, r, 322, n, entryBase, 11973, kGlyphDirection, axis, kGripHandle);
  // Set 100 mm sideways from the middle of the base, towards the side given by the driving side.
  Add(list, r, 323, n, Along(base, axis + DrivingSideSign(r) * kPi / 2, mm100), 11974, kGlyphDirection, axis,
      kGripHandle);
}

// The crossing grips of each side that has a crossing; where a side has
// none, an island crossing's lines offer its offset and width grips.
void CrossingGrips(JunctionRoundabout* r, JunctionArm* arm, int32_t n, DwgEntityGripList* list) {
  constexpr int32_t kCrossingElement = 20011;
  if (!Visible(r, kCrossingElement)) return;
  // One side's crossing and its first grip kind. Offset, width and angle are first, first + 1 and
  // first + 2, so the exit's 150 gives 150, 151 and 152. The shown mark is kept because the island
  // part below fills in only for a side without grips.
  struct Side {
    const JunctionArmSideValues* side;
    int32_t first;
    bool shown;
  };
  const bool crossings = arm->Flags & 0x8;
  // The entry takes any type above 0 but needs a lane; the exit takes types 1 to 89 and is not
  // tested for lanes.
  const Side sides[] = {{&arm->Entry, 140, crossings && arm->Entry.Lanes > 0 && arm->Entry.Crossing.Type > 0},
                        {&arm->Exit, 150, crossings && arm->Exit.Crossing.Type >= 1 && arm->Exit.Crossing.Type <= 89}};
  for (const Side& s : sides) {
    if (!s.shown) continue;
    const JunctionArmCrossing& c = s.side->Crossing;
    Add(list, r, s.first, n, c.InnerGripPoint, 10949);
    Add(list, r, s.first + 1, n, c.OuterGripPoint, 10950);
    // Stays 0 when the yield line has fewer than two vertices; the angle grip is still added, with
    // an unturned glyph.
    double along = 0;
    if (!sPLine::IsEmpty(&s.side->CalculatedLines.YieldLine) && s.side->CalculatedLines.YieldLine.FirstVertex->Next)
      along = CalcAngle(&s.side->CalculatedLines.YieldLine.FirstVertex->Point,
                        &s.side->CalculatedLines.YieldLine.FirstVertex->Next->Point);
    Add(list, r, s.first + 2, n, c.AngleGripPoint, 10951, kGlyphRotateFree, along, kGripTurn);
  }
  const JunctionIslandCrossing& island = arm->SplitterIsland.Crossing;
  if (!(arm->Flags & kArmIsland) || island.Type == 0 || sPLine::IsEmpty(&island.InnerLine) ||
      sPLine::IsEmpty(&island.OuterLine))
    return;
  // The island crossing's lines run across the arm from the entry side to the exit side: the first
  // vertices serve the entry grips and the last vertices the exit grips. No angle grip is offered
  // here.
  if (!sides[0].shown) {
    Add(list, r, 140, n, island.InnerLine.FirstVertex->Point, 10949);
    Add(list, r, 141, n, island.OuterLine.FirstVertex->Point, 10950);
  }
  // An exit type above 89 gets no grips at all, neither its own above nor those of the island
  // crossing.
  if (!sides[1].shown && arm->Exit.Crossing.Type <= 89) {
    Add(list, r, 150, n, island.InnerLine.LastVertex->Point, 10949);
    Add(list, r, 151, n, island.OuterLine.LastVertex->Point, 10950);
  }
}

// The splitter island's fillet centres: the two at the roundabout end, then
// the single tail centre or the two tail centres.
void IslandGrips(JunctionRoundabout* r, JunctionArm* arm, int32_t n, DwgEntityGripList* list) {
  constexpr int32_t kIslandElement = 20009;
  // An island is gripped only between two carriageways, so both sides need at least one lane.
  if (!(arm->Flags & kArmIsland) || arm->Entry.Lanes <= 0 || arm->Exit.Lanes <= 0 || !Visible(r, kIslandElement))
    return;
  const JunctionArmSplitterIsland& island = arm->SplitterIsland;
  // Corners the last calculation did not place have no centre to show.
  if (!(island.Flags2 & kIslandCornersPlaced)) return;
  Add(list, r, 200, n, island.Corners[kIslandEntryCorner].Centre, 10777);
  Add(list, r, 201, n, island.Corners[kIslandExitCorner].Centre, 10777);
  // The nose corner's slot serves two layouts: it is the single tail under 203, or the entry half
  // of a double tail under 204. The second nose corner is read only in the double layout.
  if (island.Flags & kIslandSingleNose) {
    Add(list, r, 203, n, island.Corners[kIslandNoseCorner].Centre, 10777);
  } else {
    Add(list, r, 204, n, island.Corners[kIslandNoseCorner].Centre, 10777);
    Add(list, r, 205, n, island.Corners[kIslandSecondNoseCorner].Centre, 10777);
  }
}

// The grips of the two sides of an island crossing's refuge.
void RefugeGrips(JunctionRoundabout* r, JunctionArm* arm, int32_t n, DwgEntityGripList* list) {
  constexpr int32_t kCrossingElement = 20011;
  constexpr int32_t kRefugeCrossing = 3;
  const JunctionIslandCrossing& c = arm->SplitterIsland.Crossing;
  if (!(arm->Flags & kArmIsland) || c.Type != kRefugeCrossing || !Visible(r, kCrossingElement)) return;
  // Points 0 and 1 are one side of the refuge, points 2 and 3 the other. Each grip takes the
  // middle of its side and the height of that side's first point.
  const sPoint* p = c.RefugePoints;
  // A refuge that was not built (crossings side by side) has no sides.
  if (!(Distance2D(&p[0], &p[1]) > 0) || !(Distance2D(&p[2], &p[3]) > 0)) return;
  Add(list, r, 301, n, sPoint{(p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2, p[0].z}, 11347);
  Add(list, r, 302, n, sPoint{(p[2].x + p[3].x) / 2, (p[2].y + p[3].y) / 2, p[2].z}, 11347);
}

// The stripe grips of a rumble strip (160-164) or speed stripes (170-174)
// on their stripe lines.
void StripeGrips(JunctionRoundabout* r, JunctionArm* arm, int32_t n, DwgEntityGripList* list) {
  const bool rumble = (arm->Flags & 0x40) && Visible(r, 20015);
  // A rumble strip shuts out the speed stripes even while its own element is hidden: the arm's
  // flag decides which set applies, and visibility only whether that set shows.
  const bool speed = !(arm->Flags & 0x40) && (arm->Flags & 0x80) && Visible(r, 20020);
  if (!rumble && !speed) return;
  const JunctionArmStripeSet& set = rumble ? arm->RumbleStrip : arm->SpeedStriping;
  const int32_t first = rumble ? 160 : 170;
  const int32_t count = JunctionArmStripeSet::UsedStripes(&set);
  // A set without stripes in use has no lines to hang grips on.
  if (count < 1) return;
  // Indexed by part, the grip's kind less the first kind of its set. The order is inner offset,
  // inner spacing, outer spacing, outer offset, angle.
  const int32_t tips[5] = {rumble ? 10952 : 10957, rumble ? 10953 : 10958, rumble ? 10955 : 10972,
                           rumble ? 10954 : 10971, rumble ? 10956 : 10973};
  // The points are the ones the design check places its stripe warnings at.
  auto add = [&](int32_t part) {
    sPoint at{};
    // A part whose point cannot be found is left out without affecting the others.
    if (GetStripeGripPoint(r, &at, &set, first + part) == 1)
      Add(list, r, first + part, n, at, tips[part], 0, 0, part == 4 ? kGripTurn : kGripNormal);
  };
  add(0);
  if (count > 3) add(1);
  // The inner spacing needs at least four stripes, the outer spacing two and a clear 0x2 flag. A
  // set of two thus offers parts 0, 2, 3 and 4, and a set of four adds part 1.
  if (!(set.Flags & 0x2) && count > 1) add(2);
  add(3);
  add(4);
}

// Serves both table owners through the first kind: 310 gives 310, 311, 314 and 315 for the
// junction, 312 gives 312, 313, 316 and 317 for an arm. The offsets +1, +4 and +5 must keep
// matching that numbering.
void HudGrips(JunctionRoundabout* r, const cHeadUpDisplay& table, int32_t first, int32_t number,
              DwgEntityGripList* list) {
  // The move grip stands for the whole table: while it is inactive the zoom and rotation grips are
  // not offered either.
  if (!table.MoveGrip.Active) return;
  Add(list, r, first, number, table.MoveGrip.Point, 11274);
  if (table.ZoomGrip.Active) Add(list, r, first + 1, number, table.ZoomGrip.Point, 11302);
  if (!(table.HudFlags & kHudRotateGrips)) return;
  const double rotation = table.Rotation;
  if (table.RotateGrip.Active) Add(list, r, first + 4, number, table.RotateGrip.Point, 10740, kGlyphRotateFree, rotation);
  if (table.StepRotateGrip.Active)
    Add(list, r, first + 5, number, table.StepRotateGrip.Point, 10740, kGlyphRotateStepped, rotation);
}

// Tries each slip lane kind on both sides of the arm. The grip stores the arm's slot but no side;
// the sides differ only in point and tip, and the handler is given the grip's own point along with
// the dragged one.
void SlipLaneGrips(Junction* junction, JunctionArm* arm, int32_t slot, DwgEntityGripList* list) {
  for (const int32_t side : {kSlipLaneEntrySide, kSlipLaneExitSide}) {
    for (const int32_t kind : kSlipLaneKinds) {
      sPoint point{};
      // The second call runs only when the first allows the grip, and a kind without a point is
      // passed over.
      if (!IsSlipLaneGripShown(junction, arm, side, kind) || !GetSlipLaneGripPoint(junction, arm, side, kind, &point))
        continue;
      NewDwgEntityGrip(list, junction, kind, slot, &point, SlipLaneGripTip(kind, side), nullptr);
    }
  }
}

// The kerb grips of each usable side: the offset grip, and the taper grips
// where the side's offset differs from the junction's by more than 25 mm
// (a taper of no height has nothing to drag).
void OuterKerbGrips(Junction* junction, JunctionArm* arm, int32_t slot, DwgEntityGripList* list) {
  // Pairs a kerb grip kind with its tip and the function that finds its point, so that one loop
  // can treat the three alike.
  struct Kind {
    int32_t kind;
    int32_t tip;
    bool (*point)(Junction*, JunctionArm*, int32_t, sPoint*);
  };
  constexpr Kind kKinds[] = {{kGripOuterKerbOffset, 11612, GetOuterKerbOffsetGripPoint},
                             {kGripOuterKerbTaperOffset, 11613, GetOuterKerbTaperOffsetGripPoint},
                             {kGripOuterKerbTaperLength, 11614, GetOuterKerbTaperLengthGripPoint}};
  for (const int32_t side : {kSlipLaneEntrySide, kSlipLaneExitSide}) {
    const JunctionArmSideValues& values = side == kSlipLaneEntrySide ? arm->Entry : arm->Exit;
    // The limit is scaled to drawing units. With a junction offset of 500 mm, a side at 520 mm
    // shows the offset grip alone, and a side at 550 mm can show the taper grips too.
    const bool taper = std::fabs(values.CurbOffset - junction->CurbOffset) > 25.0 * CorvaldCadEntity::_1mm(junction);
    for (const Kind& k : kKinds) {
      sPoint point{};
      if ((k.kind != kGripOuterKerbOffset && !taper) || !k.point(junction, arm, side, &point)) continue;
      NewDwgEntityGrip(list, junction, k.kind, slot, &point, k.tip, nullptr);
    }
  }
}

// The warning element governs both lists, so hiding it also hides the capacity warnings, whatever
// their own element says.
void WarningGrips(JunctionRoundabout* r, DwgEntityGripList* list) {
  if (!Visible(r, kWarningElement)) return;
  DrawWarningSymbolGrips(list, r, &r->Warnings, 800);
  if (Visible(r, kCapacityWarningElement)) DrawWarningSymbolGrips(list, r, &r->UnfiledWarnings, 800);
}

// ---------------------------------------------------------------------------
// The dispatch: one row per kind range, with what the junction loses after
// a change.

constexpr int32_t kAfterArm = 0x1;         // arm flags keep 0x40; state loses 0x1 and 0x4
// Unlike kAfterArm this leaves the arm lines marked as current.
constexpr int32_t kAfterDeflection = 0x2;  // arm flags keep 0x40; state loses 0x1
constexpr int32_t kAfterGeometry = 0x4;    // state loses 0x1
// The row raises kLinkSendSuppressed, which keeps ProcessJunctionGripEvent from forcing a send.
constexpr int32_t kSuppressesLink = 0x8;   // the capacity link is not told

// What a handler gets to see of one moved grip. It is built on the stack for a single dispatch and
// its point refers to a local there, so no handler may keep it.
struct GripMove {
  JunctionRoundabout* junction;
  // Its Point is passed as the starting point to the handlers that measure a drag rather than a
  // position.
  DwgEntityGrip* grip;
  const sPoint* point;  // the dragged point
  bool control;
  // Looked up for each kind, even where Number is not a slot: alignment vertex 2 also finds the
  // arm of slot 2. Handlers of such kinds ignore it, and their rows must not carry kAfterArm or
  // kAfterDeflection, which would clear the flags of an unrelated arm.
  JunctionArm* arm;  // of table slot Number, if any
};

using GripHandler = int32_t (*)(GripMove& move);

// Ties a range of kinds, both ends included, to a handler. The marks in after are applied only
// when the handler answers 1.
struct GripRow {
  int32_t first;
  int32_t last;
  GripHandler handler;
  int32_t after;
};

int32_t MoveWhole(GripMove& m) {
  MoveJunction(m.junction, &m.junction->Location, m.point);
  return 1;
}
int32_t Radius(GripMove& m) { return ProcessRoundaboutRadiusGrip(m.junction, m.grip->Number, &m.grip->Point, m.point); }
int32_t Lane(GripMove& m) { return ProcessCirculatoryLaneGrip(m.junction, m.grip->Number, m.point); }
int32_t CrossSlope(GripMove& m) { return ProcessRoundelCrossSlopeGrip(m.junction, m.point); }
int32_t AlignmentVertex(GripMove& m) { return ProcessArmAlignmentVertexGrip(m.junction, m.grip->Number, m.point); }
int32_t Deflection(GripMove& m) { return ProcessArmDeflectionGrip(m.junction, m.arm, m.point); }
// The comma drops whatever the adjustment returns: with an arm the move counts as done, without
// one it is refused.
int32_t BlendPoint(GripMove& m) { return m.arm ? (AdjustJunctionArmBlendPoint(m.junction, m.arm, m.point), 1) : -1; }
int32_t InvalidBlendPoint(GripMove& m) {
  // The arm is found by its number in this junction, never through a
  // pointer kept in the grip: a preview moves grips of a display copy.
  JunctionArm* arm = FindArmById(m.junction, m.grip->Number + 1);
  // Number + 1 undoes the subtraction made in ArmListGrips. m.arm would be wrong here, because it
  // was looked up by slot.
  return arm ? (AdjustJunctionArmBlendPoint(m.junction, arm, m.point), 1) : -1;
}
int32_t Deviation(GripMove& m) { return ProcessArmDeviationGrip(m.junction, m.arm, m.point); }
// One handler serves both sides; the grip's kind tells the exit (116) from the entry (115). The
// road width and splitter radius handlers choose their side in the same way.
int32_t NearsideRadius(GripMove& m) {
  return ProcessArmNearsideRadiusGrip(m.junction, m.arm, m.grip->Type == 116, &m.grip->Point, m.point);
}
int32_t RoadWidth(GripMove& m) { return ProcessArmRoadWidthGrip(m.junction, m.arm, m.grip->Type == 123, m.control, m.point); }
int32_t CentralGap(GripMove& m) { return ProcessArmCentralGapGrip(m.junction, m.arm, &m.grip->Point, m.control, m.point); }
int32_t InterArmRadius(GripMove& m) {
  return ProcessArmInterArmRadiusGrip(m.junction, m.arm, &m.grip->Point, m.point);
}
int32_t SplitterRadius(GripMove& m) {
  return ProcessArmSplitterRadiusGrip(m.junction, m.arm, m.grip->Type == 119, &m.grip->Point, m.point);
}
int32_t YieldLine(GripMove& m) { return ProcessArmYieldLineGrip(m.junction, m.arm, m.point); }
// Writes nothing. Answering 1 for an existing arm makes the dispatch mark that arm's geometry and
// lines as outdated, and so leads to a recalculation.
int32_t Unchanged(GripMove& m) { return m.arm ? 1 : -1; }
int32_t Flare(GripMove& m) { return ProcessArmFlareGrip(m.junction, m.arm, m.grip->Type, m.point); }
// Arms without an island are refused here, before the fillet code reads island values. The refuge
// handler does the same.
int32_t IslandFillet(GripMove& m) {
  return m.arm && (m.arm->Flags & kArmIsland)
             ? ProcessIslandFilletGrip(m.junction, m.arm, m.grip->Type, m.control, m.point)
             : -1;
}
int32_t Refuge(GripMove& m) {
  return m.arm && (m.arm->Flags & kArmIsland) ? ProcessIslandRefugeGrip(m.junction, m.arm, m.grip->Type, m.point)
                                                      : -1;
}
// The test grips run the crossing sub-commands at the point: 777 adds a
// crossing there, 778 removes the crossing there once the command's test
// allows it.
int32_t AddCrossingHere(GripMove& m) {
  // The state is zeroed, which calls for a full recalculation, only when the command succeeded.
  // The handler answers 1 either way, so the event recalculates even if no crossing was added.
  if (JunctionProcessSimpleCommand(m.junction, 5013, m.point, 0) == 1) m.junction->RecalculationState = 0;
  return 1;
}
int32_t RemoveCrossingHere(GripMove& m) {
  // The last argument is 1 for the test and 0 for the removal, and && keeps the removal from
  // running after a failed test.
  if (JunctionProcessSimpleCommand(m.junction, 5015, m.point, 1) == 1 &&
      JunctionProcessSimpleCommand(m.junction, 5015, m.point, 0) == 1)
    m.junction->RecalculationState = 0;
  return 1;
}
int32_t StraightSection(GripMove& m) { return ProcessArmStraightSectionGrip(m.junction, m.arm, m.point); }
int32_t HeadUpDisplay(GripMove& m) {
  const int32_t kind = m.grip->Type;
  // Kinds 312, 313, 316 and 317 belong to an arm's table. The rest of the range, 310, 311, 314 and
  // 315, is passed on with a null arm, which stands for the junction's table.
  const bool armTable = kind == 312 || kind == 313 || kind == 316 || kind == 317;
  if (ProcessHudGrip(m.junction, armTable ? m.arm : nullptr, kind, m.point) == 1)
    m.junction->ArcadyFlags |= kLinkSendSuppressed;
  // The table moved; the junction's geometry did not, so nothing is
  // recalculated.
  return -1;
}
int32_t Crossing(GripMove& m) { return ProcessArmCrossingGrip(m.junction, m.arm, m.grip->Type, m.control, m.point); }
int32_t Stripe(GripMove& m) { return ProcessArmStripeGrip(m.junction, m.arm, m.grip->Type, m.point); }
int32_t Triangle(GripMove& m) { return ProcessSplitterTriangleGrip(m.junction, m.arm, m.grip->Type, m.point); }
int32_t OuterKerb(GripMove& m) {
  // The kerb code works on a copy, so the move's own point stays as it was dragged. The two slip
  // lane handlers do the same.
  sPoint dragged = *m.point;
  return m.arm && ProcessOuterKerbGrip(m.junction, m.arm, m.grip->Type, &dragged) == 1 ? 1 : -1;
}
int32_t SlipLane(GripMove& m) {
  sPoint dragged = *m.point;
  // Any answer other than 1 is turned into -1, so the dispatch sees just the two values.
  return m.arm && ProcessSlipLaneGrip(m.junction, m.arm, m.grip->Type, &m.grip->Point, &dragged) == 1 ? 1 : -1;
}
// The level grips change levels only: the move answers 1 whatever it
// wrote, and the recalculation that follows redraws the levels.
int32_t SlipLaneLevels(GripMove& m) {
  sPoint dragged = *m.point;
  if (m.arm) ProcessSlipLaneGrip(m.junction, m.arm, m.grip->Type, &m.grip->Point, &dragged);
  return 1;
}
int32_t Visibility(GripMove& m) { return ProcessJunctionVisibilityGrip(m.junction, m.grip, m.point); }
int32_t Sign(GripMove& m) { return MoveJunctionSignGrip(m.junction, m.grip, m.point); }
int32_t TurnArrow(GripMove& m) { return ProcessTurnArrowGrip(m.junction, m.grip->Number, m.grip->Type, m.point); }
int32_t Transition(GripMove& m) { return ProcessArmTransitionGrip(m.junction, m.arm, m.grip->Type, m.point); }
int32_t CrownLine(GripMove& m) { return ProcessCrownLineGripIfRoundabout(m.junction, m.grip, m.point); }

// Searched from the top, first match wins, so ranges must not overlap. A range may take in numbers
// without a name, as 200 to 205 does with 202; its handler must cope with them. Kinds that have a
// name but no row, such as 127, 128 and 300, end in the dispatch's -1.
constexpr GripRow kGripRows[] = {
    {0, 0, MoveWhole, 0},
    {1, 1, Radius, 0},
    {2, 2, Lane, 0},
    {10, 10, CrossSlope, 0},
    {100, 100, AlignmentVertex, 0},
    {110, 110, Deflection, kAfterDeflection},
    {112, 112, BlendPoint, 0},
    {113, 113, Deviation, kAfterArm},
    {114, 114, InvalidBlendPoint, 0},
    {115, 116, NearsideRadius, kAfterArm},
    {117, 117, InterArmRadius, kAfterArm},
    {118, 119, SplitterRadius, kAfterArm},
    {122, 123, RoadWidth, kAfterArm},
    {124, 124, CentralGap, kAfterArm},
    {125, 125, YieldLine, kAfterArm},
    {126, 126, Unchanged, kAfterArm},
    {130, 130, Flare, kAfterArm},
    {132, 132, Flare, kAfterArm},
    {134, 134, StraightSection, kAfterGeometry},
    {140, 142, Crossing, 0},
    {150, 152, Crossing, 0},
    {160, 164, Stripe, 0},
    {170, 174, Stripe, 0},
    {kGripArmEntryTransition, kGripArmExitTransition, Transition, 0},
    {kGripCrownPrimary, kGripCrownExitFraction, CrownLine, kSuppressesLink},
    {200, 205, IslandFillet, kSuppressesLink},
    {301, 302, Refuge, kSuppressesLink},
    {310, 317, HeadUpDisplay, 0},
    {320, 323, Triangle, kAfterArm},
    {kGripSignMove, kGripSignRotate, Sign, kSuppressesLink},
    {kGripTurnArrowLength, kGripTurnArrowPosition, TurnArrow, 0},
    {777, 777, AddCrossingHere, 0},
    {778, 778, RemoveCrossingHere, 0},
    {900, 902, OuterKerb, kAfterGeometry},
    {950, 961, SlipLane, kAfterGeometry},
    {962, 964, SlipLaneLevels, 0},
    {10000, 10001, Visibility, 0},
};

}  // namespace

// The sign is ignored, so -118 gives the same name as 118. An unlisted kind gives "None", never
// null, so the text can go straight into the usage event.
const char16_t* GetJunctionGripName(int32_t kind) {
  const int32_t k = kind < 0 ? -kind : kind;
  for (const GripName& name : kGripNames)
    if (name.kind == k) return name.name;
  return u"None";
}

// Fills the list in drawing order from what the last calculation left in the junction: body,
// lanes, arm list, then slot by slot, then the junction's own items. It must therefore run after a
// recalculation, or the grips show old places. Answers -1 for anything but a roundabout.
int32_t CreateJunctionGrips(CorvaldCadEntity* record, DwgEntityGripList* list, int32_t) {
  JunctionRoundabout* r = AsRoundabout(record);
  if (!r || r->Type != kJunctionKindRoundabout) return -1;
  // A null list means the junction's own, which is emptied first. A list passed in is added to
  // without being cleared, so its owner must empty it.
  if (!list) {
    list = &r->HostData.GripList;
    ReleaseDwgEntityGripList(list);
  }
  double gap = 0;
  int32_t gapSlot = 0;
  // Without a largest gap, as may happen with no arms to measure between, the layout falls back to
  // direction 0.
  if (GetLargestJunctionGapIndex(r, &gap, &gapSlot) != 1) gap = 0;
  const double side = DrivingSideSign(r);
  BodyGrips(r, list, gap, side);
  if (!IsRoundaboutWithinRoundel2(r)) {
    // An arm reaches far beyond the roundel: its approach is what needs
    // mending, so only the approach grips are offered.
    for (int32_t n = 0; n < kJunctionMaxArms; ++n) {
      JunctionArm* arm = ArmAt(r, n);
      // This loop passes over empty slots and arms being freed and goes on, whereas the main loop
      // below stops at the first one.
      if (arm && !(arm->Flags & kArmBeingFreed)) AlignmentGrips(r, arm, n, list);
    }
    WarningGrips(r, list);
    return 1;
  }
  LaneAndSlopeGrips(r, list, gap, side);
  ArmListGrips(r, list);
  // Tables per arm and one table for the junction exclude each other: the junction table flag
  // turns these off, and that table's grips are added after the arms.
  const bool armTables = (r->HUD.Flags & kHudEnabled) && !(r->HUD.Flags & kHudJunctionTable) &&
                         Visible(r, kHudTableElement);
  for (int32_t n = 0; n < kJunctionMaxArms; ++n) {
    JunctionArm* arm = ArmAt(r, n);
    // An arm being freed ends the loop like an empty slot does, so slots behind it offer no grips
    // in this pass.
    if (!arm || (arm->Flags & kArmBeingFreed)) break;
    AlignmentGrips(r, arm, n, list);
    TriangleGrips(r, arm, n, list);
    RoadGrips(r, arm, n, list);
    FlareGrips(r, arm, n, list);
    IslandGrips(r, arm, n, list);
    CrossingGrips(r, arm, n, list);
    RefugeGrips(r, arm, n, list);
    StripeGrips(r, arm, n, list);
    if (armTables && JunctionArm::EntryAllowed(arm)) HudGrips(r, arm->HeadUpDisplay, 312, n, list);
    AddTurnArrowGrips(r, arm, n, list);
    OuterKerbGrips(r, arm, n, list);
    SlipLaneGrips(r, arm, n, list);
    AddArmRoadSurfaceGrips(r, arm, n, list);
  }
  // After the arms' grips: the junction's table, its crown lines, then the
  // warnings, signs and sight lines.
  if ((r->HUD.Flags & kHudJunctionTable) && Visible(r, kHudTableElement)) HudGrips(r, r->HUD.Display, 310, 0, list);
  AddRoadSurfaceGrips(r, list);
  WarningGrips(r, list);
  AddSignLocationGrips(r, list);
  if (r->Flags2 & kJunctionSightLinesDrawn) DrawVisibilityGrips(r, list);
  return 1;
}

// Looks at the kind before building anything, so a record that is no roundabout leaves both the
// list and the record alone.
int32_t CreateJunctionGripsIfRoundabout(CorvaldCadEntity* junction, DwgEntityGripList* list, int32_t mode) {
  const Junction* j = AsJunction(junction);
  if (!j || j->Type != kJunctionKindRoundabout) return -1;
  return CreateJunctionGrips(junction, list, mode);
}

// Runs the handler for the grip's kind and then marks what the change made outdated. It does not
// recalculate; ProcessJunctionGripEvent does that after an answer of 1.
int32_t ProcessJunctionGrip(CorvaldCadEntity* record, DwgEntityGrip* grip, const sPoint* point) {
  JunctionRoundabout* junction = AsRoundabout(record);
  if (!junction || !grip || junction->Type != kJunctionKindRoundabout) return -1;
  // A null point is read as the origin, not as a refusal.
  const sPoint dragged = point ? *point : sPoint{0, 0, 0};
  // A NaN must not get through: comparisons with it are false, so the handlers' limits would not
  // hold it back and it would end up stored in the junction.
  if (!std::isfinite(dragged.x) || !std::isfinite(dragged.y) || !std::isfinite(dragged.z)) return -1;
  // The Control key is read once here, so a handler sees one state for the whole move.
  GripMove move{junction, grip, &dragged, platform::CurrentServices().ControlKeyDown(), ArmAt(junction, grip->Number)};
  for (const GripRow& row : kGripRows) {
    if (grip->Type < row.first || grip->Type > row.last) continue;
    const int32_t result = row.handler(move);
    // A refused move leaves before the marks are touched, so a junction that was current stays so.
    if (result != 1) return result;
    if (row.after & (kAfterArm | kAfterDeflection)) {
      if (move.arm) move.arm->CalculationFlags &= kArmFlagsKept;
      // The conditional picks the bits to clear, and the complement applies to the whole bracket.
      // A state of 0x7 becomes 0x2 after kAfterArm and 0x6 after kAfterDeflection.
      junction->RecalculationState &= ~(row.after & kAfterArm ? kArmGeometryCurrent | kArmLinesCurrent : kArmGeometryCurrent);
    }
    if (row.after & kAfterGeometry) junction->RecalculationState &= ~kArmGeometryCurrent;
    if (row.after & kSuppressesLink) junction->ArcadyFlags |= kLinkSendSuppressed;
    return 1;
  }
  return -1;
}

// The full path of a moved grip: report it, let ProcessJunctionGrip change the values, then
// recalculate. An answer other than 1 stops before the recalculation, which is how the table and
// sight line grips avoid one although they may have changed something.
int32_t ProcessJunctionGripEvent(CorvaldCadEntity* record, DwgEntityGrip* grip, const sPoint* point) {
  if (!record || !grip) return -1;
  // Drag previews call this over and over, so the usage event is sent only outside a drag. It goes
  // out before the move is tried and therefore also reports moves that are then refused.
  if (!record->HostData.IsDragging) {
    const bool alt = platform::CurrentServices().AltKeyDown();
    const bool control = platform::CurrentServices().ControlKeyDown();
    const char16_t* keys[] = {u"ORV.GRIPTYPE", u"ORV.MENUKEYDOWN", u"ORV.CONTROLKEYDOWN", u"ORV.GRIPNAME",
                              u"ORV.OBJECTTYPE"};
    const char16_t* values[] = {u"GripMove", alt ? u"true" : u"false", control ? u"true" : u"false",
                                GetJunctionGripName(grip->Type), u"Roundabout"};
    LogDesktopAnalyticsWayPoint(u"ORV.GRIP", u"ORV.GRIP_STATE", keys, values, 5);
  }
  JunctionRoundabout* junction = AsRoundabout(record);
  if (!junction || junction->Type != kJunctionKindRoundabout) return -1;
  const int32_t result = ProcessJunctionGrip(junction, grip, point);
  if (result != 1) return result;
  // Must follow the dispatch, because a row or handler may just have raised the suppressing bit.
  // Both bits are settled before RecalculateJunction runs.
  if (!(junction->ArcadyFlags & kLinkSendSuppressed)) junction->ArcadyFlags |= kLinkSendForced;
  junction->Flags |= kJunctionGripChanged;
  RecalculateJunction(junction, 0);
  return 1;
}

int32_t ProcessJunctionVisibilityGrip(CorvaldCadEntity* junction, DwgEntityGrip* grip, const sPoint* point) {
  // The sight lines keep their own ends and a moved subject recalculates
  // its own sight line: the junction's geometry never changes here, so the
  // answer is always -1 and the grip dispatch recalculates nothing.
  Junction* j = AsJunction(junction);
  if (!j || !grip) return -1;
  // Only the subject and object kinds are acted on; any other type falls through to the same
  // answer.
  if (grip->Type == kVisibilitySubjectGrip) MoveVisibilitySubject(j, grip, point);
  if (grip->Type == kVisibilityObjectGrip) IgnoreVisibilityObjectGrip(j, grip, point);
  return -1;
}

// Draws the roundel's slope as an arrow from the centre with a label beyond its tip, plus a small
// mark at 1.5 m. It uses the same two level flags as the cross-slope grip, so the symbol and the
// grip appear under the same levels.
void DrawRoundelCrossSlope(DoFuncData* context, Junction* junction) {
  constexpr int32_t kCrossSlopeElement = 20041;
  if (!context || !junction || context->Abort) return;
  if ((junction->Surface.LevelFlags & kSurfaceCrossSlopeGrip) != kSurfaceCrossSlopeGrip) return;
  if (!Visible(junction, kCrossSlopeElement)) return;
  EntityAttribDetails attributes{};
  // Kept so that the last line can put it back. The new attributes are a local of this function
  // and must not stay in the context after it returns. Any early return added below has to restore
  // them as well.
  EntityAttribDetails* previous = context->CurrentAttributes;
  SetJunctionElementAttributes(context, junction, kCrossSlopeElement, 0, &attributes);
  const double m = CorvaldCadEntity::_1m(junction);
  const sPoint& c = junction->Location;
  const double direction = junction->Surface.CrossSlopeDirection;
  const double percent = junction->Surface.CrossSlope * 100;
  // Up to a slope of 0.1 % there is no arrow and no label, just the mark drawn at the end.
  if (junction->Surface.CrossSlope > 0.001) {
    // Two metres of arrow per percent: a slope of 0.02 gives 4 m.
    const double length = 2 * m * percent;
    const sPoint tip = Along(c, direction, length);
    // Shaft and head are one open polyline: centre, tip, left barb, right barb, tip. The order
    // matters, since it is what closes the head into a triangle.
    sPLine arrow;
    arrow.Add(c.x, c.y, c.z);
    arrow.Add(tip.x, tip.y, c.z);
    // The barbs lie half a metre back from the tip and a quarter of a metre to each side, whatever
    // the arrow's length.
    const sPoint left = Along(Along(tip, direction + kPi, 0.5 * m), direction + kPi / 2, 0.25 * m);
    const sPoint right = Along(Along(tip, direction + kPi, 0.5 * m), direction - kPi / 2, 0.25 * m);
    arrow.Add(left.x, left.y, c.z);
    arrow.Add(right.x, right.y, c.z);
    arrow.Add(tip.x, tip.y, c.z);
    DrawPolylineWithArcs(context, junction, &arrow);
    DropsPLineVertexList(&arrow);
    char text[32];
    // While the junction is dragged with Control held, the label shows the direction in degrees
    // instead of the slope in percent.
    const bool degrees = IsJunctionBeingDragged(junction) && platform::CurrentServices().ControlKeyDown();
    if (degrees)
      std::snprintf(text, sizeof text, "%.1f", modAngle(direction) * 180 / kPi);
    else
      std::snprintf(text, sizeof text, "%.1f%%", percent);
    // Widening character by character is enough because the formatted number is plain ASCII. The
    // degree sign is not, so it is added afterwards as a UTF-16 character.
    std::u16string label(text, text + std::char_traits<char>::length(text));
    if (degrees) label += u'\u00b0';
    // Centred along the arrow beyond 1 m, turned to read upright.
    double angle = modAngle(direction);
    // Text pointing into the left half would stand on its head, so it is turned by half a circle:
    // a direction of 150 degrees is lettered along 330.
    if (std::fabs(angle) > kPi / 2) angle = modAngle(angle + kPi);
    // At 2 % the arrow is 4 m long and the middle of the label lies 3 m from the centre.
    const sPoint at = Along(c, direction, 1 * m + length / 2);
    const double height = 0.65 * m;
    // Each character a third of a metre wide, whatever the height.
    DrawElementText(context, junction, 0, label.c_str(), &at, height, m / 3 * label.size(), angle);
  }
  sPLine tick;
  // Three points at 1.5 m, a quarter turn to either side and one straight ahead, make an open
  // angle whose middle vertex points down the slope. That vertex is where the cross-slope grip
  // lies at a slope of 0.
  for (const double turn : {kPi / 2, 0.0, -kPi / 2}) {
    const sPoint p = Along(c, direction + turn, 1.5 * m);
    tick.Add(p.x, p.y, c.z);
  }
  DrawPolylineWithArcs(context, junction, &tick);
  DropsPLineVertexList(&tick);
  // Reached with or without an arrow, so the caller's attributes are back in force for whatever is
  // drawn next.
  context->CurrentAttributes = previous;
}
