// The run state of a roundabout's design check and the checks of an arm's
// features (see JTN_ValidateArms.h).
#include "jtn/JTN_ValidateArms.h"

#include <cmath>
#include <initializer_list>

#include "DrawingSettings.h"
#include "JunctionAccessors.h"
#include "JunctionStandards.h"
#include "Slots.h"
#include "Units.h"
#include "db/DB_WarningSymbols.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_ArmLines.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_DRAW.h"
#include "jtn/JTN_FastestPaths.h"
#include "jtn/JTN_LaneTurnArrows.h"
#include "jtn/JTN_OuterDefinitionLine.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "jtn/JTN_SlipLanes.h"
#include "lib_geom.h"

namespace {

// Filed under tests 420 and 440, where the arm and the standard use different calculation modes: a
// finding without any values to show.
constexpr int16_t kTypeStandardRemark = 2;
// The three ids go to SetCheckItem as the sub-name message; an id of 0 there leaves the sub-name
// empty.
constexpr int32_t kMessageSlipLane = 11693;
constexpr int32_t kMessageEntry = 11048;
constexpr int32_t kMessageExit = 10983;

// Arm Flags.
constexpr int32_t kArmSplitterIsland = 0x4;
constexpr int32_t kArmCrossings = 0x8;
constexpr int32_t kArmRumbleStrips = 0x40;
constexpr int32_t kArmSpeedStripes = 0x80;
// Arm Flags2: the entry lanes carry turn arrows.
constexpr int32_t kArmTurnArrows = 0x100;
// Island Flags: the entry, exit and roundel-end kerbs were built; the
// faults the calculation found.
constexpr int32_t kIslandEntryKerb = 0x4;
constexpr int32_t kIslandExitKerb = 0x8;
constexpr int32_t kIslandRoundelKerb = 0x10;
constexpr int32_t kIslandTooShort = 0x400;
constexpr int32_t kIslandTooNarrow = 0x800;
constexpr int32_t kIslandNoseFault = 0x1000;
// Island crossing Flags.
constexpr int32_t kCrossingFailed = 0x2;
constexpr int32_t kCrossingRefugeFault = 0x4;
constexpr int32_t kCrossingTooNearEntry = 0x100;
constexpr int32_t kCrossingTooNearExit = 0x200;
constexpr int32_t kCrossingDivides = 0x400;
// This is a value of the crossing's Type and is compared whole, unlike the flag bits above it.
constexpr int32_t kCrossingWithRefuge = 3;
// Stripe-set Flags: no outer spacing.
constexpr int32_t kStripesOneSpacing = 0x2;
// Crown-line settings: on, island to island, the crown runs into the arms.
constexpr int32_t kCrownOn = 0x1;
constexpr int32_t kCrownArmMask = 0x108;
constexpr int32_t kCrownIntoArms = 0x100;

// These labels stand in for the length unit in the value texts. The ratio label is a single space
// because it has to count as set: a ratio then shows no unit, instead of falling back to the
// abbreviation of the value unit.
const char16_t kPercentLabel[] = u"%";
const char16_t kRatioLabel[] = u" ";
const char16_t kAngleLabel[] = u"\u00B0";

// The result is used as a divisor, so a missing unit and a factor that is zero or negative both
// give the fallback.
double UnitFactor(const ScalingUnitDetails* unit, double fallback) {
  return unit && unit->Factor > 0.0 ? unit->Factor : fallback;
}

// Measured in plan; z plays no part.
double Distance(const sPoint& a, const sPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// a moved towards b by d.
sPoint Towards(const sPoint& a, const sPoint& b, double d) {
  // The step is not limited to the distance between the points, so a d greater than the length
  // goes past b. From (0, 0) towards (10, 0) by 2 gives (2, 0). The height stays that of a.
  const double length = Distance(a, b);
  // Coinciding points give no direction and would divide by zero. Written as a negated comparison,
  // the test also catches a length that is not a number.
  if (!(length > 0.0)) return a;
  return sPoint{a.x + (b.x - a.x) * d / length, a.y + (b.y - a.y) * d / length, a.z};
}

// Replaces all three item texts of the shared context, so it also removes a sub-name left by the
// previous check. The name is that of the given ArmCheck, which need not be the arm being checked:
// the slip lane check passes the next arm's.
void Item(DesignCheckRun* run, const ArmCheck* arm, int32_t subNameMessage) {
  SetCheckItem(run->Context, arm->Name, subNameMessage, 0);
}

// ---------------------------------------------------------------------------
// 1. The splitter island and its crossing

void CheckSplitterIsland(DesignCheckRun* run, ArmCheck* check) {
  // Each kerb is compared only when its build flag is set, so the figures of a kerb that was not
  // built raise no warnings. The location is set once for each group and holds for all values of
  // that group.
  const JunctionArm* arm = check->Arm;
  const JunctionArmSplitterIsland& island = arm->SplitterIsland;
  const JunctionStandard* S = run->Standard;
  const int16_t id = check->Index;
  const JunctionIslandCorner& entry = island.Corners[kIslandEntryCorner];
  const JunctionIslandCorner& exit = island.Corners[kIslandExitCorner];
  const JunctionIslandCorner& nose = island.Corners[kIslandNoseCorner];
  // Everything here is a length with a second custom id of 0. The location is not an argument: it
  // is whatever CheckAt set last, so CheckAt has to come before the group it belongs to.
  auto length = [&](int16_t test, double value, const DesignStandardsValue& limits) {
    CheckDesignValue(run, CheckKind::Length, test, id, 0, value, limits);
  };
  // A length of zero or less is left out; compared, it would fall below any positive minimum.
  if (island.IslandLength > 0.0) {
    CheckAt(run, nose.Centre);
    length(93, island.IslandLength, S->SplitterIsland.Length);
  }
  // Row 0 of the standard is the entry kerb, row 1 the exit kerb and row 2 the kerb at the roundel
  // end.
  const DesignStandard_JunctionArmIslandKerb* kerbs = S->IslandKerbs;
  if (island.Flags & kIslandEntryKerb) {
    CheckAt(run, entry.Centre);
    // Two kerbs meet at each corner, and OffsetA and OffsetB there belong to one kerb each. At the
    // entry corner A is the entry kerb's and B the roundel kerb's; at the exit corner A is the
    // roundel kerb's and B the exit kerb's; at the nose A is the exit kerb's and B the entry
    // kerb's. Swapping them would compare an offset with the limits of the neighbouring kerb.
    length(208, island.EntryKerb.Radius, kerbs[0].Radius);
    length(209, entry.OffsetA, kerbs[0].EndOffset);
    length(210, nose.OffsetB, kerbs[0].StartOffset);
    length(217, entry.FilletRadius, kerbs[0].FilletRadius);
  }
  if (island.Flags & kIslandExitKerb) {
    CheckAt(run, exit.Centre);
    length(211, island.ExitKerb.Radius, kerbs[1].Radius);
    length(212, exit.OffsetB, kerbs[1].EndOffset);
    length(213, nose.OffsetA, kerbs[1].StartOffset);
    length(218, exit.FilletRadius, kerbs[1].FilletRadius);
  }
  if (island.Flags & kIslandRoundelKerb) {
    CheckAt(run, nose.Centre);
    length(214, island.ICDKerb.Radius, kerbs[2].Radius);
    length(215, entry.OffsetB, kerbs[2].EndOffset);
    length(216, exit.OffsetA, kerbs[2].StartOffset);
    length(219, nose.FilletRadius, kerbs[2].FilletRadius);
  }
  const JunctionIslandCrossing& crossing = island.Crossing;
  // Both conditions are needed: the arm's flag switches its crossings on, and type 0 means that
  // the island itself has none.
  if (!(arm->Flags & kArmCrossings) || crossing.Type == 0) return;
  const DesignStandard_JunctionArmIslandCrossing& standard = S->IslandCrossings[0];
  CheckAt(run, entry.Centre);
  length(95, crossing.KerbOffset, standard.CurbOffset);
  CheckAt(run, crossing.IntersectPoints[0]);
  length(198, crossing.EntryCornerRadius, standard.EntryCornerRadius);
  // The refuge width and the internal and external corner radii are compared for type 3 alone; the
  // other types stop after the entry corner radius.
  if (crossing.Type == kCrossingWithRefuge) {
    length(94, crossing.RefugeWidth, standard.RefugeWidth);
    length(199, crossing.InternalCornerRadius, standard.InternalCornerRadius);
    length(200, crossing.ExternalCornerRadius, standard.ExternalCornerRadius);
  }
}

// ---------------------------------------------------------------------------
// 2. and 3. Crossings, rumble strips and speed stripes

void CheckCrossings(DesignCheckRun* run, ArmCheck* check) {
  // Both sides are held against the same row of the standard and differ only in their test
  // numbers: 312 to 314 for the entry and 315 to 317 for the exit, in the order offset, width,
  // angle.
  const DesignStandard_JunctionArmCrossing& standard = run->Standard->Crossings[0];
  const int16_t id = check->Index;
  const struct {
    const JunctionArmCrossing* Crossing;
    int16_t FirstTest;
  } sides[] = {{&check->Arm->Entry.Crossing, 312}, {&check->Arm->Exit.Crossing, 315}};
  for (const auto& side : sides) {
    const JunctionArmCrossing& c = *side.Crossing;
    // The sides are independent: an entry without a crossing does not keep the exit from being
    // checked.
    if (c.Type == 0) continue;
    CheckAt(run, c.InnerGripPoint);
    CheckDesignValue(run, CheckKind::Length, side.FirstTest, id, 0, c.Offset, standard.Offset);
    CheckDesignValue(run, CheckKind::Length, static_cast<int16_t>(side.FirstTest + 1), id, 0, c.Width, standard.Width);
    CheckDesignValue(run, CheckKind::Angle, static_cast<int16_t>(side.FirstTest + 2), id, 0, c.Angle, standard.Angle);
  }
}

// Serves both stripe kinds, which differ in their first test and first grip. Rumble strips use
// tests 320 to 325 with grips 160 to 164, speed stripes tests 330 to 335 with grips 170 to 174.
void CheckStripes(DesignCheckRun* run, ArmCheck* check, const JunctionArmStripeSet& set,
                  const DesignStandard_JunctionArmRumbleStrip& standard, int16_t firstTest, int32_t firstGrip) {
  const int16_t id = check->Index;
  const sPoint start = check->Arm->Entry.IntersectPoints.PointA;
  struct Row {
    int16_t Test;
    int32_t Grip;
    double Value;
    const DesignStandardsValue* Limits;
    bool Checked;
  };
  // The rows run in grip order, which is not test order: for rumble strips grips 160, 161, 162,
  // 163, 164 go with tests 320, 321, 323, 322, 324. The casts are required, as the sum of an
  // int16_t and an int is an int and may not be narrowed inside braces.
  const Row rows[] = {
      {firstTest, firstGrip, set.InnerOffset, &standard.InnerOffset, true},
      {static_cast<int16_t>(firstTest + 1), firstGrip + 1, set.InnerSpacing, &standard.InnerSpacing, true},
      {static_cast<int16_t>(firstTest + 3), firstGrip + 2, set.OuterSpacing, &standard.OuterSpacing,
       !(set.Flags & kStripesOneSpacing)},
      {static_cast<int16_t>(firstTest + 2), firstGrip + 3, set.OuterOffset, &standard.OuterOffset, true},
      {static_cast<int16_t>(firstTest + 4), firstGrip + 4, set.Length, &standard.Length, true},
  };
  for (const Row& row : rows) {
    if (!row.Checked) continue;
    // The point is handed over holding the entry side's PointA and may come back changed, so it is
    // set again for each row; otherwise one grip would be worked out from the one before.
    sPoint at = start;
    GetStripeGripPoint(run->Junction, &at, &set, row.Grip);
    CheckAt(run, at);
    CheckDesignValue(run, CheckKind::Length, row.Test, id, 0, row.Value, *row.Limits);
  }
  // The angle has no grip of its own and is reported at the last row's place, the length grip.
  // That row is always checked, so the place does not depend on the spacing flag.
  CheckDesignValue(run, CheckKind::Angle, static_cast<int16_t>(firstTest + 5), id, 0, set.Angle, standard.Angle);
}

// ---------------------------------------------------------------------------
// 4. Turn arrows

void CheckTurnArrows(DesignCheckRun* run, ArmCheck* check) {
  // The warnings go to the midpoint between outline points 3 and 4. When no outline can be made
  // the values are still compared, and their warnings stay at the place the previous check used.
  sPoint outline[5] = {};
  if (GetTurnArrowOutline(run->Junction, check->Arm, 0, outline))
    CheckAt(run, sPoint{(outline[3].x + outline[4].x) / 2, (outline[3].y + outline[4].y) / 2,
                        (outline[3].z + outline[4].z) / 2});
  const JunctionArmLaneTurnArrows& arrows = check->Arm->LaneTurnArrows;
  const DesignStandard_JunctionArmLaneTurnArrows& standard = run->Standard->LaneTurnArrows;
  const int16_t id = check->Index;
  CheckDesignValue(run, CheckKind::Length, 340, id, 0, arrows.OffsetFromIntersect, standard.OffsetFromIntersect);
  CheckDesignValue(run, CheckKind::Length, 341, id, 0, arrows.DistanceBeforeCrossWalk,
                   standard.DistanceBeforeCrossWalk);
  CheckDesignValue(run, CheckKind::Length, 342, id, 0, arrows.DistanceAfterCrossWalk, standard.DistanceAfterCrossWalk);
  CheckDesignValue(run, CheckKind::Length, 343, id, 0, arrows.Length, standard.Length);
  CheckDesignValue(run, CheckKind::Length, 344, id, 0, arrows.Width, standard.Width);
}

// ---------------------------------------------------------------------------
// 5. Slip lanes

struct ValueRow {
  // Limits points into the standard's record and is not copied. The rows live only for the length
  // of the CheckRows call they are written in.
  int16_t Test;
  CheckKind Kind;
  double Value;
  const DesignStandardsValue* Limits;
};

// Checks the rows in the order given, all at the current location and with the current item texts,
// so CheckAt and Item must be called beforehand. Every row gets the same arm index and a second
// custom id of 0.
void CheckRows(DesignCheckRun* run, int16_t id, std::initializer_list<ValueRow> rows) {
  for (const ValueRow& row : rows) CheckDesignValue(run, row.Kind, row.Test, id, 0, row.Value, *row.Limits);
}

double AlignmentLength(const JunctionArm* arm) {
  // An adjusted alignment that is not a line counts as length 0 and is not measured.
  return sPLine::IsALine(&arm->AdjustedAlignment) ? sPLineLength(&arm->AdjustedAlignment, nullptr) : 0.0;
}

// A slip lane touches two arms, so the item name changes several times on the way: this arm for
// the entry half and the curve, the next exit arm for the exit half, this arm again for the entry
// and middle elevations, and the next arm for the exit elevations. The caller has to restore the
// plain arm name afterwards.
void CheckSlipLanes(DesignCheckRun* run, ArmCheck* check) {
  Junction* J = run->Junction;
  JunctionArm* arm = check->Arm;
  const JunctionArmSlipLane& lane = arm->SlipLane;
  // The sub-standards are chosen by values read from files: outside their
  // tables nothing is compared.
  const int32_t type = lane.General.SlipLaneType;
  // This return leaves out the elevations as well, although their limits do not depend on the
  // type. An entry or exit row outside its table, further down, skips only its own block.
  if (type < 0 || type >= kSlipLaneEntries) return;
  const DesignStandard_JunctionArmSlipLane& S = run->Standard->SlipLanes[type];
  const int32_t entryRow = lane.Entry.EntryNewLaneNumber;
  const int32_t exitRow = lane.Exit.ExitNewLaneNumber;
  const int16_t id = check->Index;
  Item(run, check, kMessageSlipLane);

  // The answer decides where warnings are placed: the calculated curve points are used only when
  // the curve exists, otherwise the arm's blend point stands in.
  const bool entryCurve = HasSlipLaneEntryCurve(J, arm, kSlipLaneEntrySide);
  const JunctionArmCalculatedLines& entryLines = arm->Entry.CalculatedLines;
  CheckAt(run, entryCurve ? entryLines.SLPointAC : arm->BlendPoint);
  // Every type other than 0 counts the outer lane into the road width: lanes of 3.5 and 3.0 give
  // 6.5, while type 0 gives 3.5.
  const double overall =
      type != 0 ? lane.General.InnerLaneWidth + lane.General.OuterLaneWidth : lane.General.InnerLaneWidth;
  CheckDesignValue(run, CheckKind::Length, 240, id, 0, overall, S.RoadWidth);
  CheckDesignValue(run, CheckKind::Length, 241, id, 0, lane.General.InnerLaneWidth, S.InnerLaneWidth);
  if (type == 1) CheckDesignValue(run, CheckKind::Length, 242, id, 0, lane.General.OuterLaneWidth, S.OuterLaneWidth);

  if (entryRow >= 0 && entryRow < kSlipLaneRegions) {
    const DesignStandard_SlipLaneRegion& region = S.EntryRegions[entryRow];
    const JunctionArmSlipLaneEntry& e = lane.Entry;
    if (entryCurve) CheckAt(run, entryLines.SLPointMerge);
    // Test 285 compares a derived value, the stretch left between the region and the blend point:
    // an alignment of 80 with a distance from the roundel of 30 gives 50. The two ratio rows come
    // last and have their own kind, as ratios are compared in thousandths and not in drawing
    // units.
    CheckRows(run, id,
              {{243, CheckKind::Length, e.EntryDecelerationRegionLength, &region.RegionLength},
               {245, CheckKind::Length, e.EntryGapLength, &region.GapLength},
               {246, CheckKind::Length, e.EntryDistanceFromRoundel, &region.DistanceFromRoundel},
               {285, CheckKind::Length, AlignmentLength(arm) - e.EntryDistanceFromRoundel,
                &region.DistanceToBlendPoint},
               {247, CheckKind::Length, e.EntryInnerFlareRadius, &region.InnerFlareRadius},
               {248, CheckKind::Length, e.EntryOuterFlareRadius, &region.OuterFlareRadius},
               {244, CheckKind::Ratio, e.EntryOuterFlareLengthRatio, &region.OuterFlareLengthRatio},
               {271, CheckKind::Ratio, e.EntryInnerTaperLengthRatio, &region.InnerTaperLengthRatio}});
  }

  const JunctionArmSlipLaneCurve& c = lane.Curve;
  const DesignStandard_SlipLaneCurve& curve = S.Curve;
  if (entryCurve) CheckAt(run, entryLines.SLPointAC);
  // A middle curve made of a single arc does not use the entry and exit radii, so tests 251 and
  // 253 are left out for it. That is why these five checks are written singly and not as rows.
  const bool arcOnly = JunctionArm::SlipLaneMiddleCurveIsArcOnly(arm);
  CheckDesignValue(run, CheckKind::Length, 249, id, 0, c.InnerCurbOffset, curve.InnerCurbOffset);
  CheckDesignValue(run, CheckKind::Length, 250, id, 0, c.OuterCurbOffset, curve.OuterCurbOffset);
  if (!arcOnly) CheckDesignValue(run, CheckKind::Length, 251, id, 0, c.EntryRadius, curve.EntryRadius);
  CheckDesignValue(run, CheckKind::Length, 252, id, 0, c.MiddleRadius, curve.MiddleRadius);
  if (!arcOnly) CheckDesignValue(run, CheckKind::Length, 253, id, 0, c.ExitRadius, curve.ExitRadius);
  CheckRows(run, id,
            {{254, CheckKind::Length, c.EntryIslandRadius, &curve.EntryIslandRadius},
             {255, CheckKind::Length, c.ExitIslandRadius, &curve.ExitIslandRadius},
             {256, CheckKind::Length, c.EntryIslandWidth, &curve.EntryIslandWidth},
             {257, CheckKind::Length, c.ExitIslandWidth, &curve.ExitIslandWidth},
             {258, CheckKind::Length, c.MaxIslandWidth, &curve.MaxIslandWidth}});

  // The exit half joins the next arm that traffic leaves by: its values are
  // reported in that arm's name.
  JunctionArm* next = JunctionArm::GetNextExitArm(arm, J);
  // Declared outside the block because the exit elevations at the end use the same name and index
  // again.
  ArmCheck nextCheck{};
  bool exitCurve = false;
  // Without a next exit arm the whole exit half is skipped and exitCurve stays false; the exit
  // elevations end at the same condition further down.
  if (next) {
    // Gives the next arm its own index, which becomes the first custom id of the exit warnings, so
    // that they belong to the arm they are named after.
    PrepareArmCheck(run, next, &nextCheck);
    Item(run, &nextCheck, kMessageSlipLane);
    exitCurve = HasSlipLaneEntryCurve(J, next, kSlipLaneExitSide);
    CheckAt(run, exitCurve ? next->Exit.CalculatedLines.SLPointMerge : next->BlendPoint);
    if (exitRow >= 0 && exitRow < kSlipLaneRegions) {
      const DesignStandard_SlipLaneRegion& region = S.ExitRegions[exitRow];
      const JunctionArmSlipLaneExit& x = lane.Exit;
      // The values compared are stored in this arm's slip lane, while the index, the name, the
      // location and the alignment length are the next arm's. In test 286 the distance from the
      // roundel is therefore taken from the length of the next arm's alignment.
      CheckRows(run, nextCheck.Index,
                {{259, CheckKind::Length, x.ExitAccelerationRegionLength, &region.RegionLength},
                 {261, CheckKind::Length, x.ExitGapLength, &region.GapLength},
                 {262, CheckKind::Length, x.ExitDistanceFromRoundel, &region.DistanceFromRoundel},
                 {286, CheckKind::Length, AlignmentLength(next) - x.ExitDistanceFromRoundel,
                  &region.DistanceToBlendPoint},
                 {263, CheckKind::Length, x.ExitInnerFlareRadius, &region.InnerFlareRadius},
                 {264, CheckKind::Length, x.ExitOuterFlareRadius, &region.OuterFlareRadius},
                 {260, CheckKind::Ratio, x.ExitOuterFlareLengthRatio, &region.OuterFlareLengthRatio},
                 {272, CheckKind::Ratio, x.ExitInnerTaperLengthRatio, &region.InnerTaperLengthRatio}});
    }
  }

  const JunctionArmSlipLaneElevations& v = lane.Elevations;
  const DesignStandard_JunctionArmSlipLaneElevations& levels = run->Standard->SlipLaneElevations;
  // Needed because the exit half has put the next arm's name into the context; without it the
  // entry and middle elevations would be reported under the wrong arm.
  Item(run, check, kMessageSlipLane);
  if (exitCurve) CheckAt(run, entryLines.SLPointAC);
  CheckRows(run, id,
            {{350, CheckKind::Length, v.MiddleElevationAdjustment, &levels.MiddleElevationAdjustment},
             {351, CheckKind::Length, v.EntryElevationAdjustment, &levels.EntryElevationAdjustment},
             {352, CheckKind::Length, v.EntryElevationAdjustmentOffset, &levels.EntryElevationAdjustmentOffset}});
  if (exitCurve) CheckAt(run, entryLines.SLPointTE);
  CheckRows(run, id,
            {{355, CheckKind::Length, v.EntryTranstionDistance, &levels.EntryTranstionDistance},
             {357, CheckKind::Length, v.EntryCurveTranstionDistance, &levels.EntryCurveTranstionDistance},
             {356, CheckKind::Percent, v.EntryRegionCrossSlope, &levels.EntryRegionCrossSlope},
             {358, CheckKind::Percent, v.EntryCurveCrossSlope, &levels.EntryCurveCrossSlope},
             {359, CheckKind::Percent, v.MiddleCurveCrossSlope, &levels.MiddleCurveCrossSlope}});
  if (!next) return;
  // Back to the next arm for the exit elevations, matching the index passed with these rows.
  Item(run, &nextCheck, kMessageSlipLane);
  if (exitCurve) CheckAt(run, next->Exit.CalculatedLines.SLPointTE);
  CheckRows(run, nextCheck.Index,
            {{353, CheckKind::Length, v.ExitElevationAdjustment, &levels.ExitElevationAdjustment},
             {354, CheckKind::Length, v.ExitElevationAdjustmentOffset, &levels.ExitElevationAdjustmentOffset},
             {361, CheckKind::Length, v.ExitCurveTranstionDistance, &levels.ExitCurveTranstionDistance},
             {363, CheckKind::Length, v.ExitTranstionDistance, &levels.ExitTranstionDistance},
             {360, CheckKind::Percent, v.ExitCurveCrossSlope, &levels.ExitCurveCrossSlope},
             {362, CheckKind::Percent, v.ExitRegionCrossSlope, &levels.ExitRegionCrossSlope}});
}

// ---------------------------------------------------------------------------
// 6. to 9. Crown lines, flares, faults and the arm surface

void CheckCrownLines(DesignCheckRun* run, ArmCheck* check) {
  const int32_t crown = run->Junction->Surface.Flags;
  // Two bits are tested together: 0x100 must be set and 0x8 clear. With the switch bit, flags of
  // 0x101 go on to the checks, while 0x109 gives 0x108 under the mask and returns.
  if (!(crown & kCrownOn) || (crown & kCrownArmMask) != kCrownIntoArms) return;
  const JunctionArm* arm = check->Arm;
  const DesignStandard_JunctionCrownLines& S = run->Standard->CrownLines;
  const int16_t id = check->Index;
  // A side closed by its flag has no crown offsets to compare; the other side is still checked.
  if (!(arm->Flags & kArmNoEntry)) {
    Item(run, check, kMessageEntry);
    CheckAt(run, arm->Entry.IntersectPoints.PointH1);
    CheckDesignValue(run, CheckKind::Length, 142, id, 0, arm->CrownOffsets[0], S.ApproachingOffset);
    CheckAt(run, arm->Entry.IntersectPoints.PointA);
    // The offset along the arm is a length, but the one at PointA is a fraction of the width shown
    // as a percentage: 0.5 is compared as 50.
    CheckDesignValue(run, CheckKind::Percent, 144, id, 0, arm->CrownFractions[0], S.EntryOffset);
  }
  if (!(arm->Flags & kArmNoExit)) {
    Item(run, check, kMessageExit);
    CheckAt(run, arm->Exit.IntersectPoints.PointH1);
    CheckDesignValue(run, CheckKind::Length, 143, id, 0, arm->CrownOffsets[1], S.DepartingOffset);
    CheckAt(run, arm->Exit.IntersectPoints.PointA);
    CheckDesignValue(run, CheckKind::Percent, 145, id, 0, arm->CrownFractions[1], S.ExitOffset);
  }
  // Takes the side's sub-name off again, so the context leaves with the bare arm name it had on
  // entry.
  Item(run, check, 0);
}

// Finds a flared entry or exit that is wider than the circulatory road. No value of the standard
// is involved, so the warning is filed directly and not through the context: its texts, location
// and display values are all prepared here.
void CheckFlareFits(DesignCheckRun* run, ArmCheck* check) {
  Junction* J = run->Junction;
  const JunctionArm* arm = check->Arm;
  const double available = CalculateCirculatoryWidth(J);
  const double s = CorvaldCadEntity::LengthScale(J);
  const DrawingSettings* settings = J->HostData.DrawingSettings;
  // Turns drawing units into the reporting unit in one division: the length scale takes the value
  // back to micrometres and the unit's factor takes it on to the unit. With a scale of 0.000001
  // and a factor of 1000000 the divisor is 1, so 7.3 is shown as 7.3. Without a usable unit the
  // values are shown in metres.
  const double shown = s * UnitFactor(settings ? settings->ReportingUnits : nullptr, 1000000.0);
  const struct {
    const JunctionArmSideValues* Side;
    int32_t Lanes;
    int32_t Label;
    const sPoint* At;
  } sides[] = {{&arm->Entry, JunctionArm::EffectiveTotalEntryLanes(arm, false), kWarningLabelEntry, &check->E1},
               {&arm->Exit, JunctionArm::EffectiveTotalExitLanes(arm, J, false), kWarningLabelExit, &check->E2}};
  for (const auto& side : sides) {
    const JunctionArmSideValues& v = *side.Side;
    // A flare counts only when it has both a length and a width; zero in either means the side is
    // not flared.
    if (!(v.FlareLaneLength > 0.0) || !(v.FlareLaneWidth > 0.0)) continue;
    // Two lanes of 3.5 with a flare of 3 need 10. A circulatory width of 8 gives a warning, one of
    // exactly 10 does not, and there is no allowance for rounding.
    const double required = side.Lanes * v.LaneWidth + v.FlareLaneWidth;
    if (!(required > available)) continue;
    char16_t name[kCheckItemNameChars] = {};
    char16_t sideText[kCheckItemSubNameChars] = {};
    FormatArmWarningLabel(arm, side.Label, 0, name, kCheckItemNameChars, sideText, kCheckItemSubNameChars, nullptr,
                          0);
    // The road's width is the actual value and the side's need the standard, which makes the
    // below-minimum type fit: 8 where 10 is required.
    const double actual = available / shown, standard = required / shown;
    AddWarningSymbol(&J->Warnings, kWarningTypeBelowMinimum, 64, check->Index, 0, name, sideText, nullptr, &actual,
                     nullptr, &standard, nullptr, side.At, nullptr, &J->HostData, nullptr);
  }
}

// Measures nothing itself: it turns the fault bits left by the geometry calculation into findings,
// so the arm must have been calculated before. An arm lacking an entry, an exit or the island is
// passed over.
void CheckFaults(DesignCheckRun* run, ArmCheck* check) {
  const JunctionArm* arm = check->Arm;
  if (!check->HasEntry || !check->HasExit || !(arm->Flags & kArmSplitterIsland)) return;
  Junction* J = run->Junction;
  const JunctionArmSplitterIsland& island = arm->SplitterIsland;
  auto fault = [&](int16_t test, const sPoint& at) {
    AddCheckFinding(J, kWarningTypeFinding, test, check->Index, check->Name, at);
  };
  const sPoint& exitA = arm->Exit.IntersectPoints.PointA;
  // The three island faults do not exclude each other; an island can be reported for all of them.
  if (island.Flags & kIslandTooShort) fault(90, exitA);
  if (island.Flags & kIslandTooNarrow) fault(91, exitA);
  if (island.Flags & kIslandNoseFault) fault(92, island.Corners[kIslandNoseCorner].Centre);
  const JunctionIslandCrossing& crossing = island.Crossing;
  if (crossing.Type == 0) return;
  // A crossing that failed, or that divides the island, hides the finer faults, which describe a
  // crossing that was built. Flags of 0x302 give test 96 alone, while 0x300 gives both 98 and 99.
  if (crossing.Flags & kCrossingFailed) {
    fault(96, arm->IntersectPoint);
  } else if (crossing.Flags & kCrossingDivides) {
    fault(201, arm->IntersectPoint);
  } else {
    if (crossing.Flags & kCrossingTooNearEntry) fault(98, arm->IntersectPoint);
    if (crossing.Flags & kCrossingTooNearExit) fault(99, arm->IntersectPoint);
    if (crossing.Type == kCrossingWithRefuge && (crossing.Flags & kCrossingRefugeFault))
      fault(97, crossing.IntersectPoints[0]);
  }
}

// The grades and cross slopes are kept as fractions and compared as percentages, so a grade of
// 0.02 is held against the limits as 2. The transition radius and distances are lengths.
void CheckArmSurface(DesignCheckRun* run, ArmCheck* check) {
  const JunctionArm* arm = check->Arm;
  const DesignStandard_JunctionSurfaceLevels& S = run->Standard->SurfaceLevels;
  const int16_t id = check->Index;
  Item(run, check, 0);
  CheckAt(run, arm->BlendPoint);
  CheckDesignValue(run, CheckKind::Percent, 175, id, 0, arm->GradeAtStart, S.Grade);
  CheckAt(run, arm->Entry.IntersectPoints.OuterETWICDIntersect);
  CheckRows(run, id,
            {{176, CheckKind::Percent, arm->CrownToEntrySideCrossSlope, &S.CrownToEntrySideCrossSlope},
             {177, CheckKind::Percent, arm->CrownToExitSideCrossSlope, &S.CrownToExitSideCrossSlope},
             {178, CheckKind::Length, arm->VerticalTransitionRadius, &S.VerticalTransitionRadius}});
  // Each side's transition distance is shown where that side's cross-slope
  // transition starts; a side without such a point keeps the last location.
  const struct {
    int32_t Side;
    int16_t Test;
    double Value;
    const DesignStandardsValue* Limits;
  } sides[] = {{kEntrySide, 370, arm->EntryTransitionDistance, &S.EntryTransitionDistance},
               {kExitSide, 371, arm->ExitTransitionDistance, &S.ExitTransitionDistance}};
  for (const auto& side : sides) {
    sPoint at{};
    if (GetArmSideTransitionPoint(run->Junction, check->Arm, side.Side, &at, nullptr, nullptr, nullptr))
      CheckAt(run, at);
    CheckDesignValue(run, CheckKind::Length, side.Test, id, 0, side.Value, *side.Limits);
  }
}

// ---------------------------------------------------------------------------
// 10. Calculation modes and construction geometry

void RefreshArmSideLinkedValues(JunctionArmSideValues* side, const Junction* J, const JunctionArm* arm) {
  // Each pair holds a distance and its ratio, and the linked one is worked out again for the
  // present junction. This happens in place, so running the check updates the arm as well as
  // reading it.
  for (ArmDistanceICRRatio* pair : {&side->SplitterRoundelRadius, &side->SplitterStartRadius,
                                    &side->OuterRoundelRadius, &side->OuterStartRadius})
    ArmDistanceICRRatio::CalculateLinkedValue(pair, J, arm);
}

// The counterpart for the standard's pairs, worked out from a diameter in stored integers. The
// flag tells each pair whether the ratios or the distances lead.
void RefreshStandardSideLinkedValues(DesignStandard_JunctionArmSideSettings* side, int32_t diameter, bool ratios) {
  for (DesignStandard_DistanceICRRatio* pair : {&side->SplitterRoundelRadius, &side->SplitterStartRadius,
                                                &side->OuterETWRoundelRadius, &side->OuterETWStartRadius})
    pair->CalculateLinkedValue(diameter, ratios);
}

// Compares the construction measures both as distances and as ratios. The arm and the standard are
// refreshed first, in place, which is why neither is taken as const here.
void CheckConstruction(DesignCheckRun* run, ArmCheck* check) {
  Junction* J = run->Junction;
  JunctionArm* arm = check->Arm;
  DesignStandard_JunctionArm& S = run->Standard->Arm;
  const int16_t id = check->Index;
  // A differing mode is only remarked on, at the island point. The comparisons below still run,
  // and the arm's own mode, not the standard's, decides which.
  if (arm->SplitterCalculationMode != S.SplitterCalculationMode)
    AddCheckFinding(J, kTypeStandardRemark, 420, id, check->Name, run->IslandPoint);

  // Distances and ratios follow the present outside radius before they
  // are compared.
  RefreshArmSideLinkedValues(&arm->Entry, J, arm);
  RefreshArmSideLinkedValues(&arm->Exit, J, arm);
  for (ArmDistanceICRRatio* pair : {&arm->ConstructionTriangleWidth, &arm->ConstructionTriangleLength,
                                    &arm->ConstructionTriangleStartOffset, &arm->ConstructionTriangleICDOffset,
                                    &arm->EntryExitRadius})
    ArmDistanceICRRatio::CalculateLinkedValue(pair, J, arm);
  // The standard's pairs follow its own default diameter and not the one designed, so its limits
  // do not move with the junction. The value is a stored integer in micrometres: 40 m is 40000000.
  const int32_t diameter = run->Standard->Island.InscribedDiameter.DefaultValue;
  const bool ratios = S.UseConstructionRatios != 0;
  RefreshStandardSideLinkedValues(&S.Entry, diameter, ratios);
  RefreshStandardSideLinkedValues(&S.Exit, diameter, ratios);
  for (DesignStandard_DistanceICRRatio* pair : {&S.ConstructionTriangleWidth, &S.ConstructionTriangleLength,
                                                &S.ConstructionTriangleStartOffset, &S.ConstructionTriangleICDOffset,
                                                &S.EntryExitRadius})
    pair->CalculateLinkedValue(diameter, ratios);

  // Mode 0 runs tests 425 and 427 only; mode 1 adds 421, 422 and 424; mode 2 runs all eight. The
  // ratio tests follow the same choice.
  const int32_t mode = arm->SplitterCalculationMode;
  const sPoint& entryA = arm->Entry.IntersectPoints.PointA;
  const sPoint& entryH = arm->Entry.IntersectPoints.PointH;
  const sPoint& exitA = arm->Exit.IntersectPoints.PointA;
  const sPoint& exitH = arm->Exit.IntersectPoints.PointH;
  struct Row {
    int16_t Test;
    bool Run;
    const sPoint* At;  // null: where the last one was
    const ArmDistanceICRRatio* Value;
    const DesignStandard_DistanceICRRatio* Standard;
  };
  // The order matters for test 423, which has no place of its own. It runs in mode 2 only, when
  // 422 has always run just before it, so its warning lands on the entry's PointH. Moving the row
  // would move the warning.
  const Row rows[] = {
      {421, mode != 0, &entryA, &arm->ConstructionTriangleWidth, &S.ConstructionTriangleWidth},
      {422, mode != 0, &entryH, &arm->ConstructionTriangleLength, &S.ConstructionTriangleLength},
      {423, mode == 2, nullptr, &arm->ConstructionTriangleStartOffset, &S.ConstructionTriangleStartOffset},
      {424, mode != 0, &entryA, &arm->ConstructionTriangleICDOffset, &S.ConstructionTriangleICDOffset},
      {425, true, &entryA, &arm->Entry.SplitterRoundelRadius, &S.Entry.SplitterRoundelRadius},
      {427, true, &exitA, &arm->Exit.SplitterRoundelRadius, &S.Exit.SplitterRoundelRadius},
      {426, mode == 2, &entryH, &arm->Entry.SplitterStartRadius, &S.Entry.SplitterStartRadius},
      {428, mode == 2, &exitH, &arm->Exit.SplitterStartRadius, &S.Exit.SplitterStartRadius},
  };
  // The distances, then the ratios (their tests 8 further on) in the same
  // order and places.
  for (bool ratio : {false, true}) {
    for (const Row& row : rows) {
      if (!row.Run) continue;
      if (row.At) CheckAt(run, *row.At);
      if (!ratio) {
        CheckDesignValue(run, CheckKind::Length, row.Test, id, 0, row.Value->Distance, row.Standard->Distance);
        continue;
      }
      // Test 421 has its ratio in 429 and test 428 in 436, which keeps the range clear of the
      // outer edge tests from 440 on.
      CheckDesignValue(run, CheckKind::Ratio, static_cast<int16_t>(row.Test + 8), id, 0, row.Value->Ratio,
                       row.Standard->Ratio);
    }
  }

  // The outer edge has its own mode: in mode 0 only the radii at the roundel are compared, in any
  // other the start radii too.
  const int32_t outerMode = arm->OuterETWCalculationMode;
  if (outerMode != S.OuterETWCalculationMode)
    AddCheckFinding(J, kTypeStandardRemark, 440, id, check->Name, run->IslandPoint);
  const JunctionArmIntersectPoints& entry = arm->Entry.IntersectPoints;
  const JunctionArmIntersectPoints& exit = arm->Exit.IntersectPoints;
  const Row outer[] = {
      {441, true, &entry.PointB, &arm->Entry.OuterRoundelRadius, &S.Entry.OuterETWRoundelRadius},
      {443, true, &exit.PointB, &arm->Exit.OuterRoundelRadius, &S.Exit.OuterETWRoundelRadius},
      {442, outerMode != 0, &entry.PointG1, &arm->Entry.OuterStartRadius, &S.Entry.OuterETWStartRadius},
      {444, outerMode != 0, &exit.PointG1, &arm->Exit.OuterStartRadius, &S.Exit.OuterETWStartRadius},
  };
  // Distances first and ratios second, as above, but the ratio tests lie 4 further on: 441 to 444
  // become 445 to 448.
  for (bool ratio : {false, true}) {
    for (const Row& row : outer) {
      if (!row.Run) continue;
      // Every outer row has a place, so unlike the loop above this one needs no null test.
      CheckAt(run, *row.At);
      if (ratio)
        CheckDesignValue(run, CheckKind::Ratio, static_cast<int16_t>(row.Test + 4), id, 0, row.Value->Ratio,
                         row.Standard->Ratio);
      else
        CheckDesignValue(run, CheckKind::Length, row.Test, id, 0, row.Value->Distance, row.Standard->Distance);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Run state

void BeginDesignCheckRun(DesignCheckRun* run, DesignCheckContext* context, ::Junction* junction) {
  *run = DesignCheckRun{};
  // The context is set up to point into the run, so the run must stay at its address for as long
  // as the context is used; copying it would leave the context looking at the old one.
  run->Context = context;
  run->Junction = junction;
  // May be null here, and only the editing units below allow for that. The arm checks read the
  // standard without testing it, so the caller must make sure there is one before running them.
  run->Standard = junction->Standard;
  const JunctionRoundabout* r = AsRoundabout(junction);
  const double island = r ? r->CentreIslandDiameter : 0.0;
  // A quarter of the diameter is half the island's radius: a diameter of 20 puts the point 5 from
  // the centre, well within the island. For anything but a roundabout the distance is 0 and the
  // point is the centre itself.
  VectorEnd(&junction->Location, island / 4.0, -kPi / 4.0, &run->IslandPoint);
  run->IslandPoint.z = junction->Location.z;
  // The first location, so that a check made before any CheckAt still has a place for its warning.
  run->Where = run->IslandPoint;
  const DrawingSettings* settings = junction->HostData.DrawingSettings;
  // The stored percentages and angles are in thousandths, so the fallback of 1000 shows a stored
  // 2500 as 2.5.
  run->PercentDivisor = UnitFactor(settings ? settings->ReportingPercentageUnits : nullptr, 1000.0);
  run->AngleDivisor = UnitFactor(settings ? settings->ReportingAngularUnits : nullptr, 1000.0);
  run->SpeedUnit = settings ? settings->ReportingSpeedUnits : nullptr;
  run->SpeedDivisor = JunctionSpeedUnitFactor(junction);
  InitDesignCheckContext(context, run->Standard, run->Standard ? run->Standard->EditingUnits : nullptr, junction,
                         &junction->Warnings);
  SetCheckLocation(context, &run->Where, nullptr);
}

void CheckAt(DesignCheckRun* run, const sPoint& point) {
  // The point is copied into the run and the context refers to that copy, which lets callers pass
  // a temporary or a local variable. It stays in force until the next call, and any associate
  // point is cleared.
  run->Where = point;
  SetCheckLocation(run->Context, &run->Where, nullptr);
}

// The one way from the arm checks to the range checks: the kind chooses the compare factor, the
// display divisor and the unit text. Labels and units set for a kind are cleared again before
// returning, because the context is shared and the next length would otherwise be shown with a
// percent sign. The result is 1 when a warning was added.
int32_t CheckDesignValue(DesignCheckRun* run, CheckKind kind, int16_t test, int16_t customId1, int16_t customId2,
                         double value, const DesignStandardsValue& limits) {
  DesignCheckContext* c = run->Context;
  int32_t result = 0;
  switch (kind) {
    case CheckKind::Length:
      // Without factors the value is compared as a length in drawing units and shown in the
      // junction's reporting unit.
      result = CheckValueRange(c, test, customId1, customId2, value, &limits, nullptr, nullptr);
      break;
    case CheckKind::Ratio:
    case CheckKind::TaperRatio:
    case CheckKind::Percent: {
      // Percentages arrive as fractions and are raised by 100, ratios are passed as they are. A
      // slope of 0.025 becomes 2.5 and meets a stored limit of 2500, which the factor also turns
      // into 2.5.
      const bool percent = kind == CheckKind::Percent;
      SetCheckUnitsLabel(c, percent ? kPercentLabel : kRatioLabel);
      result = CheckValueRange(c, test, customId1, customId2, percent ? value * 100.0 : value, &limits,
                               &kCheckFactorThousandths,
                               kind == CheckKind::TaperRatio ? nullptr : &run->PercentDivisor);
      SetCheckUnitsLabel(c, nullptr);
      break;
    }
    case CheckKind::Speed:
      // Speeds come in metres per second, stored as millionths: 10 is compared with a stored
      // 10000000. They have a real unit record, so the value unit is switched and no fixed label
      // is used.
      SetCheckValueUnit(c, run->SpeedUnit);
      result = CheckValueRange(c, test, customId1, customId2, value, &limits, &kCheckFactorMillionths,
                               &run->SpeedDivisor);
      SetCheckValueUnit(c, nullptr);
      break;
    case CheckKind::Angle:
      // The value must be in radians. A right angle of 1.5708 meets a stored limit of 90000, and
      // the angle divisor of 1000 shows it as 90.
      SetCheckUnitsLabel(c, kAngleLabel);
      result = CheckValueRange(c, test, customId1, customId2, value, &limits, &kCheckFactorAngle,
                               &run->AngleDivisor);
      SetCheckUnitsLabel(c, nullptr);
      break;
  }
  return result;
}

void AddCheckFinding(::Junction* junction, int16_t type, int16_t test, int16_t customId1, const char16_t* name,
                     const sPoint& at) {
  // Goes past the context: the item texts, units and location set there do not apply, and the
  // finding carries only the name and point given here, with no values.
  AddWarningSymbol(&junction->Warnings, type, test, customId1, 0, name, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, &at, nullptr, &junction->HostData, nullptr);
}

void PrepareArmCheck(DesignCheckRun* run, JunctionArm* arm, ArmCheck* check) {
  *check = ArmCheck{};
  check->Arm = arm;
  check->Index = static_cast<int16_t>(arm->ArmIndex);
  FormatArmWarningLabel(arm, kWarningLabelNoSide, 0, check->Name, kCheckItemNameChars, nullptr, 0, nullptr, 0);
  const Junction* J = run->Junction;
  // A side counts as present only with at least one lane and without its closing flag; the fault
  // check relies on both answers.
  check->HasEntry = JunctionArm::EffectiveTotalEntryLanes(arm, false) >= 1 && !(arm->Flags & kArmNoEntry);
  check->HasExit = JunctionArm::EffectiveTotalExitLanes(arm, J, false) >= 1 && !(arm->Flags & kArmNoExit);
  const JunctionArmIntersectPoints& entry = arm->Entry.IntersectPoints;
  const JunctionArmIntersectPoints& exit = arm->Exit.IntersectPoints;
  // The places of the flare warnings: a tenth of a lane width in from PointA, so 0.35 for a lane
  // of 3.5. Where PointA and PointB coincide the place is PointA itself.
  check->E1 = Towards(entry.PointA, entry.PointB, arm->Entry.LaneWidth / 10.0);
  check->E2 = Towards(exit.PointA, exit.PointB, arm->Exit.LaneWidth / 10.0);
}

// Runs all feature checks of one arm. The run must have been begun with a standard, and the check
// filled by PrepareArmCheck. The location carries over from one check to the next, so changing the
// order can move warnings that set no place of their own.
void CheckArmFeatures(DesignCheckRun* run, ArmCheck* check) {
  JunctionArm* arm = check->Arm;
  Item(run, check, 0);
  if (arm->Flags & kArmSplitterIsland) CheckSplitterIsland(run, check);
  if (arm->Flags & kArmCrossings) CheckCrossings(run, check);
  if (arm->Flags & kArmRumbleStrips)
    CheckStripes(run, check, arm->RumbleStrip, run->Standard->RumbleStrips[0], 320, 160);
  if (arm->Flags & kArmSpeedStripes)
    CheckStripes(run, check, arm->SpeedStriping, run->Standard->SpeedStripes[0], 330, 170);
  if (arm->Flags2 & kArmTurnArrows) CheckTurnArrows(run, check);
  if (JunctionArm::HasSlipLanes(arm)) {
    CheckSlipLanes(run, check);
    // The slip lane check ends with its own sub-name and possibly the next arm's name in the
    // context; this puts back the arm's plain name.
    Item(run, check, 0);
  }
  // From here on the calls are unconditional, since each check decides for itself whether it
  // applies to the arm.
  CheckCrownLines(run, check);
  CheckFlareFits(run, check);
  CheckFaults(run, check);
  CheckArmSurface(run, check);
  // Comes last, so its refresh of the linked distances and ratios takes place after the other
  // checks have read the arm.
  CheckConstruction(run, check);
}
