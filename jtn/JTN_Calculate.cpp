// The junction recalculation pipeline.
#include "jtn/JTN_Calculate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "DrawingSettings.h"
#include "GlobalVariables.h"
#include "JunctionAccessors.h"
#include "Slots.h"
#include "db/DB_JunctionRecords.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_ArmBody.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_CapacityValues.h"
#include "jtn/JTN_Crossovers.h"
#include "jtn/JTN_CrossingsStripes.h"
#include "jtn/JTN_DRAW.h"
#include "jtn/JTN_FastestPaths.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_Linage.h"
#include "jtn/JTN_OuterKerb.h"
#include "jtn/JTN_Quantities.h"
#include "jtn/JTN_RoadSurface.h"
#include "jtn/JTN_SightLines.h"
#include "jtn/JTN_Signage.h"
#include "jtn/JTN_SlipLanes.h"
#include "jtn/JTN_SplitterIsland.h"
#include "jtn/JTN_Validate.h"
#include "lib_geom.h"

namespace {

// Arm Flags read by the per-arm steps.
constexpr int32_t kArmLeftOut = 0x1;
constexpr int32_t kArmDropped = 0x2;
constexpr int32_t kArmSplitterIsland = 0x4;
constexpr int32_t kArmCrossings = 0x8;
constexpr int32_t kArmRumbleStrips = 0x40;
constexpr int32_t kArmSpeedStripes = 0x80;
// Arm CalculationFlags set by them.
constexpr int32_t kCalcSplitterIslandBuilt = 0x800;
constexpr int32_t kCalcCrossingsBuilt = 0x1000;
constexpr int32_t kCalcRumbleStripsBuilt = 0x2000;
constexpr int32_t kCalcSpeedStripesBuilt = 0x4000;
// Head-up display flags: the junction table shows every arm (Flags), R1
// labels are shown (Flags2).
constexpr int32_t kHudJunctionTable = 0x10;
constexpr int32_t kHudR1Labels = 0x30;
constexpr int32_t kDiagnosticPositionTest = 0x400;
// The surface flags: levels are in use (0x1) with transitions (0x100).
constexpr int32_t kSurfaceLevels = 0x1;
constexpr int32_t kSurfaceTransitions = 0x100;
// A yield line that turned more than this (radians) against the surface
// line is built again on it.
constexpr double kYieldLineTurnLimit = 0.2;

bool FirstDragByte(const Junction* junction) { return junction->HostData.IsDragging != 0; }
bool SecondDragByte(const Junction* junction) { return junction->HostData.GripEditActive != 0; }

bool HasEntry(const JunctionArm* arm) {
  return JunctionArm::EffectiveTotalEntryLanes(arm, false) >= 1 && !(arm->Flags & kArmNoEntry);
}
bool HasExit(const Junction* junction, const JunctionArm* arm) {
  return JunctionArm::EffectiveTotalExitLanes(arm, junction, false) >= 1 && !(arm->Flags & kArmNoExit);
}

// The standard's stripe entry for the record: by the record's Type where it
// names one of the standard's entries, else the first.
const DesignStandard_JunctionArmRumbleStrip* StripeStandard(const Junction* junction, const JunctionArmStripeSet& set,
                                                            bool rumble) {
  const JunctionStandard* standard = junction->Standard;
  if (!standard) return nullptr;
  const int32_t i = set.Type >= 0 && set.Type < kArmCrossingEntries ? set.Type : 0;
  return rumble ? &standard->RumbleStrips[i] : &standard->SpeedStripes[i];
}

void DeactivateHudGrips(cHeadUpDisplay* display) {
  display->MoveGrip.Active = 0;
  display->ZoomGrip.Active = 0;
}

// Builds the arm table from the arm list; the number of arms in it.
int32_t BuildArmTable(Junction* junction) {
  int32_t m = GetMaxArmId(junction, false, nullptr);
  std::memset(static_cast<void*>(junction->ArmTable), 0, sizeof junction->ArmTable);
  int32_t n = 0;
  for (void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
    auto* arm = static_cast<JunctionArm*>(item);
    if (arm->Flags & kArmLeftOut) {
      arm->ArmIndex = 0;
      continue;
    }
    if (n >= kJunctionMaxArms) continue;  // the table holds 16; more arms are never calculated
    if (arm->ArmIndex < 1) arm->ArmIndex = ++m;
    JunctionArmTableEntry& entry = junction->ArmTable[n++];
    entry.Index = arm->ArmIndex;
    entry.Arm = arm;
    entry.RotationAngle = 0.0;
  }
  return n;
}

void FastestPathStep(Junction* junction, int32_t n, int32_t f) {
  if (f & kSkipFastestPaths) {
    junction->RecalculationState &= ~kStateFastestPaths;
    for (int32_t i = 0; i < n; ++i) {
      JunctionArm* arm = junction->ArmTable[i].Arm;
      if (!arm) continue;
      FreeArmFastestPaths(arm);
      arm->HUDValues.FastestLineSpeed = 0.0;
      arm->HUDValues.FastestLineRadius = 0.0;
    }
    return;
  }
  if (junction->RecalculationState & kStateFastestPaths) return;
  CalculateFastestPaths(junction, n);
  junction->RecalculationState |= kStateFastestPaths;
  const double unit = JunctionSpeedUnitFactor(junction) * 0.000001;
  for (int32_t i = 0; i < n; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!arm) continue;
    if (const JunctionArmFastestLineMinRadius* best = GetArmFastestPathRecord(junction, arm)) {
      arm->HUDValues.FastestLineSpeed = best->MaxSpeedAtMinRadius / unit;
      arm->HUDValues.FastestLineRadius = best->MinRadius;
      EvaluateFastestPathRadii(junction, arm, best);
    }
    for (int32_t k = 0; k < n && k < kArmFastestPaths; ++k) EvaluateFastestPathRadii(junction, arm, &arm->FastestLines[k]);
  }
}

// The entry's inner definition line as GetInnerDefinitionLine gives it,
// made when first asked for: the crossings and both stripe sets start from
// it, and none of them changes the arm's lines or its PointA.
class EntryInnerLine {
 public:
  EntryInnerLine(Junction* junction, JunctionArm* arm) : junction_(junction), arm_(arm) {}
  EntryInnerLine(const EntryInnerLine&) = delete;
  EntryInnerLine& operator=(const EntryInnerLine&) = delete;
  ~EntryInnerLine() { sPLine::Drop(&line_); }
  const sPLine* Get() {
    if (!made_) GetInnerDefinitionLine(junction_, arm_, 0, &line_);
    made_ = true;
    return &line_;
  }

 private:
  Junction* junction_;
  JunctionArm* arm_;
  sPLine line_{};
  bool made_ = false;
};

void CrossingStep(Junction* junction, JunctionArm* arm, bool hasEntry, bool hasExit, EntryInnerLine* entryInner) {
  JunctionIslandCrossing& islandCrossing = arm->SplitterIsland.Crossing;
  const bool island = hasEntry && hasExit && (arm->Flags & kArmSplitterIsland) && islandCrossing.Type != 0;
  if (!island && !(arm->Flags & kArmCrossings)) {
    if (islandCrossing.Type != 0) {
      sPLine::Drop(&islandCrossing.InnerLine);
      sPLine::Drop(&islandCrossing.OuterLine);
    }
    return;
  }
  const bool force = island && (arm->Entry.Crossing.Type == 0 || arm->Exit.Crossing.Type == 0);
  if (CalculateArmCrossings(junction, arm, force, entryInner->Get())) arm->CalculationFlags |= kCalcCrossingsBuilt;
  for (JunctionArmCrossing* crossing : {&arm->Entry.Crossing, &arm->Exit.Crossing}) {
    if ((arm->Flags & kArmCrossings) && crossing->Type != 0) continue;
    sPLine::Drop(&crossing->InnerLine);
    sPLine::Drop(&crossing->OuterLine);
  }
}

void SurfaceEdgeStep(Junction* junction, JunctionArm* arm) {
  if (arm->Flags & kArmDropped) return;
  const double L = sPLine::IsALine(&arm->AdjustedAlignment) ? sPLineLength(&arm->AdjustedAlignment, nullptr) : 0.0;
  const int32_t surface = junction->Surface.Flags;
  const bool plain = !(surface & kSurfaceLevels) || !(surface & kSurfaceTransitions);
  for (int32_t* mode : {&arm->EntryTransitionMode, &arm->ExitTransitionMode})
    if (*mode == 2 && plain) *mode = 3;
  arm->EntryTransitionDistance = std::min(arm->EntryTransitionDistance, L);
  arm->ExitTransitionDistance = std::min(arm->ExitTransitionDistance, L);
  if (!(arm->Flags & kArmNoEntry)) BuildArmSurfaceEdge(junction, arm, kSlipLaneEntrySide, &arm->EntryTransitionDistance);
  if (!(arm->Flags & kArmNoExit)) BuildArmSurfaceEdge(junction, arm, kSlipLaneExitSide, &arm->ExitTransitionDistance);
}

int32_t WarningCount(const Junction* junction) {
  int32_t count = 0;
  for (const void* item = junction->Warnings.Head; item; item = HeaderOf(item)->Next) ++count;
  return count;
}

// A side whose kerb no slip lane reaches: its owner (the arm for the entry,
// the preceding entry arm for the exit) has none.
bool PlainKerbSide(const Junction* junction, JunctionArm* arm, bool entry) {
  JunctionArm* owner = entry ? arm : JunctionArm::GetPrecedingEntryArm(arm, junction);
  return !JunctionArm::HasSlipLanes(owner);
}

// The outer kerb of one side, unless it is a plain side kept from the last
// run; a plain side's new warnings are noted.
void OuterKerbStep(Junction* junction, JunctionArm* arm, bool entry, bool keepPlainKerbs, bool* plainWarned) {
  const bool plain = PlainKerbSide(junction, arm, entry);
  if (plain && keepPlainKerbs) return;
  const int32_t before = plain ? WarningCount(junction) : 0;
  CalculateArmOuterKerb(junction, arm, entry ? kSlipLaneEntrySide : kSlipLaneExitSide);
  if (plain && WarningCount(junction) != before) *plainWarned = true;
}

void PerArmSteps(Junction* junction, int32_t n, int32_t f, bool keepPlainKerbs, bool* plainWarned) {
  for (int32_t i = 0; i < n; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!arm) continue;
    const bool hasEntry = HasEntry(arm);
    const bool hasExit = HasExit(junction, arm);
    if (hasEntry && (junction->HUD.Flags2 & kHudR1Labels) && !(f & kSkipHudAndR1)) CalculateArmR1Max(junction, arm);
    if (hasEntry && hasExit && (arm->Flags & kArmSplitterIsland) && CalculateSplitterIsland(junction, arm))
      arm->CalculationFlags |= kCalcSplitterIslandBuilt;
    EntryInnerLine entryInner(junction, arm);
    CrossingStep(junction, arm, hasEntry, hasExit, &entryInner);
    if ((arm->Flags & kArmRumbleStrips) && !(f & kSkipStripes) &&
        CalculateArmStripes(junction, arm, &arm->RumbleStrip, StripeStandard(junction, arm->RumbleStrip, true),
                            entryInner.Get()))
      arm->CalculationFlags |= kCalcRumbleStripsBuilt;
    if ((arm->Flags & kArmSpeedStripes) && !(f & kSkipStripes) &&
        CalculateArmStripes(junction, arm, &arm->SpeedStriping, StripeStandard(junction, arm->SpeedStriping, false),
                            entryInner.Get()))
      arm->CalculationFlags |= kCalcSpeedStripesBuilt;
    sPLine::Drop(&arm->Exit.CalculatedLines.YieldLine);  // an exit has no yield line
    if (!(junction->HUD.Flags & kHudJunctionTable) && !(f & kSkipHudAndR1)) UpdateJunctionHud(junction, arm);
    JunctionArm* preceding = JunctionArm::GetPrecedingEntryArm(arm, junction);
    const bool ownsSlipLane = JunctionArm::HasSlipLanes(arm);
    const bool receivesSlipLane = preceding && JunctionArm::HasSlipLanes(preceding);
    // Each half's outer curve starts from the stations its inner curve found.
    SlipLaneStations entryStations, exitStations;
    if (ownsSlipLane)
      CalculateSlipLaneInnerDefinitionCurveKeepingStations(junction, arm, kSlipLaneEntrySide, &entryStations);
    if (receivesSlipLane)
      CalculateSlipLaneInnerDefinitionCurveKeepingStations(junction, arm, kSlipLaneExitSide, &exitStations);
    if (ownsSlipLane)
      CalculateSlipLaneOuterDefinitionCurveFromStations(junction, arm, kSlipLaneEntrySide, &entryStations);
    if (receivesSlipLane)
      CalculateSlipLaneOuterDefinitionCurveFromStations(junction, arm, kSlipLaneExitSide, &exitStations);
    if (ownsSlipLane) {
      CalculateSlipLaneKerbs(junction, arm, kSlipLaneEntrySide);
      CalculateSlipLaneLaneLines(junction, arm, kSlipLaneEntrySide);
    }
    if (receivesSlipLane) {
      CalculateSlipLaneKerbs(junction, arm, kSlipLaneExitSide);
      CalculateSlipLaneLaneLines(junction, arm, kSlipLaneExitSide);
    }
    OuterKerbStep(junction, arm, true, keepPlainKerbs, plainWarned);
    OuterKerbStep(junction, arm, false, keepPlainKerbs, plainWarned);
    SurfaceEdgeStep(junction, arm);
  }
}

void SlipLaneJoinStep(Junction* junction, int32_t n, bool keepPlainKerbs, bool* plainWarned) {
  for (int32_t i = 0; i < n; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    JunctionArm* preceding = arm ? JunctionArm::GetPrecedingEntryArm(arm, junction) : nullptr;
    if (!arm || !preceding) continue;
    if (!JunctionArm::HasSlipLanes(preceding)) {
      // Both kerbs of the corner are plain sides.
      if (keepPlainKerbs) continue;
      const int32_t before = WarningCount(junction);
      JoinOuterKerbsAtCorner(junction, preceding, arm);
      if (WarningCount(junction) != before) *plainWarned = true;
      continue;
    }
    bool kept = false;
    if (HasSlipLaneEntryCurve(junction, preceding, kSlipLaneEntrySide) &&
        HasSlipLaneExitCurve(junction, preceding, kSlipLaneEntrySide)) {
      CheckSlipLaneGeometry(junction, preceding, arm);
      JoinOuterKerbsAtSlipLane(junction, preceding, arm);
      kept = CheckSlipLaneKerbJoin(junction, preceding, arm) == 1;
    }
    if (!kept) DropSlipLaneLines(preceding, arm);
  }
}

// The yield lines of the entries are built again against the surface line
// where they turned away from it.
void SurfaceYieldLines(Junction* junction, int32_t n, EntryLinesReuse* reuse) {
  for (int32_t i = 0; i < n; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!arm) continue;
    sPLine line;
    GetArmSurfaceLine(junction, arm, &line, 1);  // the whole edge
    const sPLine& yield = arm->Entry.CalculatedLines.YieldLine;
    if (!sPLine::IsEmpty(&line) && sPLine::IsALine(&yield)) {
      const sPoint* a = &arm->Entry.IntersectPoints.PointA;
      const double ud = Distance2D(a, &junction->Location);
      const double vd = Distance2D(&yield.FirstVertex->Point, &yield.LastVertex->Point);
      if (ud > 0.0 && vd > 0.0) {
        const double dot = ((junction->Location.x - a->x) * (yield.LastVertex->x - yield.FirstVertex->x) +
                            (junction->Location.y - a->y) * (yield.LastVertex->y - yield.FirstVertex->y)) /
                           (ud * vd);
        const double turn = std::acos(std::clamp(dot, -1.0, 1.0));
        if (std::fabs(std::fabs(arm->Entry.CalculatedLines.YieldLineAngle) - std::fabs(turn)) > kYieldLineTurnLimit) {
          BuildArmYieldLine(junction, arm, &line);
          BuildArmEntryLaneLines(junction, arm, &line, &reuse[i]);
          junction->RecalculationState &= ~kStateArmLinesAsBuilt;
        }
      }
    }
    sPLine::Drop(&line);
  }
}

// The diagnostic position test: where the first table arm's entry lies
// between its PointH1 and PointG1, found as a vehicle position would be, its
// construction kept in the next diagnostic slot.
void PositionTest(Junction* junction) {
  const JunctionArm* arm = junction->ArmTable[0].Arm;
  if (!arm) return;
  const sPoint& h = arm->Entry.IntersectPoints.PointH1;
  const sPoint& g = arm->Entry.IntersectPoints.PointG1;
  const sPoint middle{(h.x + g.x) / 2.0, (h.y + g.y) / 2.0, 0.0};
  int32_t armIndex = 0, lane = 0;
  double along = 0.0, heading = 0.0;
  sPoint onLane{};
  FindPositionInJunction(junction, &middle, 0.0, 0, &armIndex, &lane, &along, &onLane, &heading,
                         NextDiagnosticLine(junction));
}

}  // namespace

void DropVehicleConflictList(LinkedList* list) { DropJunctionPolylineList(list); }

int32_t CalculateRoundabout(CorvaldCadEntity* record, int32_t f) {
  Junction* junction = AsJunction(record);
  if (!junction || junction->Type != kJunctionKindRoundabout || !AsRoundabout(record)) return -1;
  // A slip-lane grip dragged changes nothing the fastest paths or the
  // stripes are built from (the arms' definition lines and values): while
  // dragging they are kept from the last calculation instead of being
  // built again for every move event.
  const bool slipLaneDrag = (junction->RecalculationState & kStateSlipLaneEdit) && IsJunctionBeingDragged(junction);
  junction->RecalculationState &= ~kStateSlipLaneEdit;
  PrepareRoundaboutCalculation(junction);
  if (junction->Flags & kJunctionCalculationDisabled) return 1;
  // Skip flags that count only together with another.
  if (!(f & kSkipQuantities)) f &= ~kSkipSurfaceLines;
  if (!(f & kSkipHudAndR1)) f &= ~(kSkipCapacityValues | kSkipFastestPaths);
  junction->Flags |= kJunctionCalculating;

  int32_t n = 0;
  // The entries' lane and centre lines are built again against the road
  // surface's edge: what the crossover step built them from is kept for that.
  std::array<EntryLinesReuse, kJunctionMaxArms> laneReuse;
  if (!(junction->RecalculationState & kStateArmGeometry)) {
    const bool keepFastestPaths = slipLaneDrag && (junction->RecalculationState & kStateFastestPaths);
    // Nor does a slip-lane value reach the arm lines before the per-arm
    // steps: kept as the last run built them, when it raised no warning
    // there (the warnings are all dropped below), no diagnostic run added
    // lines of its own and nothing changed them after (the surface step's
    // yield lines, the capacity values' conflict lines).
    const bool keepArmLines = keepFastestPaths && (junction->RecalculationState & kStateArmLinesAsBuilt) &&
                              junction->DiagnosticSwitches == 0 && junction->ArmTable[0].Arm;
    // The kerbs of the sides without slip lanes and their corners follow
    // only the kept lines and values no slip-lane grip writes.
    const bool keepPlainKerbs = keepArmLines && (junction->RecalculationState & kStatePlainKerbsAsBuilt);
    if (keepFastestPaths) f |= kSkipStripes;
    junction->RecalculationState &=
        ~((keepFastestPaths ? 0 : kStateFastestPaths) | kStateSurfaceLines | kStateArmLinesAsBuilt |
          kStatePlainKerbsAsBuilt);
    DropWarningSymbolList(&junction->Warnings);
    ClearDiagnosticLines(junction);
    junction->Flags |= kJunctionCalculating | kJunctionArmGeometryRun | kJunctionSightLinesDue;
    // The crossovers' conflict paths are of the kept lines.
    if (!keepArmLines) DropVehicleConflictList(&junction->VehicleConflictPathList);
    DropVehicleConflictList(&junction->VehicleConflictTangentList);
    DeactivateHudGrips(&junction->HUD.Display);
    for (void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next)
      DeactivateHudGrips(&static_cast<JunctionArm*>(item)->HeadUpDisplay);

    if (keepArmLines) {
      // The table as the kept run left it, dropped arms already out of it.
      while (n < kJunctionMaxArms && junction->ArmTable[n].Arm) ++n;
    } else {
      n = BuildArmTable(junction);
    }
    const bool tabled = n > 0;
    if (!tabled) {
      std::memset(static_cast<void*>(junction->ArmTable), 0, sizeof junction->ArmTable);
    } else if (!keepArmLines) {
      for (int32_t i = 0; i < n; ++i) {
        JunctionArm* arm = junction->ArmTable[i].Arm;
        if (!PrepareJunctionArm(junction, arm)) return arm->CalculationError;
      }
      IntersectJunctionArms(junction, n);
      SortJunctionArms(junction, n);
      const int32_t r = CalculateArmGeometry(junction, n);
      if (r != 1) return r;
      DropCloseJunctionArms(junction, &n);
      CalculateArmCrossovers(junction, n, laneReuse.data());
      CalculateYieldLines(junction, n);
      if (junction->DiagnosticSwitches & kDiagnosticTestVehiclePath) CalculateJunctionTestVehiclePath(junction);
    }
    if (tabled) {
      // Kept lines stay as built, with no warning of their own.
      if (!junction->Warnings.Head && junction->DiagnosticSwitches == 0)
        junction->RecalculationState |= kStateArmLinesAsBuilt;
      // Kept fastest paths keep the values read from them.
      for (int32_t i = 0; i < n && !keepFastestPaths; ++i) {
        JunctionArm* arm = junction->ArmTable[i].Arm;
        if (!arm) continue;
        arm->HUDValues.FastestLineSpeed = 0.0;
        std::memset(static_cast<void*>(arm->HUDValues.Paths), 0, sizeof arm->HUDValues.Paths);
      }
      FastestPathStep(junction, n, f);
      if (!(f & kSkipCapacityValues) &&
          (!IsJunctionBeingDragged(junction) || (AsRoundabout(junction)->ArcadyFlags & kArcadyLinkEnabled))) {
        CalculateCapacityValues(junction, n);
        // Its lines join the crossovers' conflict paths.
        junction->RecalculationState &= ~kStateArmLinesAsBuilt;
      }
      bool plainWarned = false;
      PerArmSteps(junction, n, f, keepPlainKerbs, &plainWarned);
      SlipLaneJoinStep(junction, n, keepPlainKerbs, &plainWarned);
      if (!plainWarned && (junction->RecalculationState & kStateArmLinesAsBuilt))
        junction->RecalculationState |= kStatePlainKerbsAsBuilt;
      if (!(f & kSkipHudAndR1) && (junction->HUD.Flags & kHudJunctionTable)) UpdateJunctionHud(junction, nullptr);
      if (junction->DiagnosticSwitches & kDiagnosticPositionTest) PositionTest(junction);
      junction->RecalculationState |= kStateArmGeometry;
    }
  }

  if (!(junction->RecalculationState & kStateSurfaceLines) && !(f & kSkipSurfaceLines)) {
    if (SecondDragByte(junction)) return 1;
    if (!FirstDragByte(junction)) {
      junction->RecalculationState &= ~kStatePlainKerbsAsBuilt;
      BuildSurfaceConstructionLines(junction);
      if (SecondDragByte(junction)) return 1;
      SurfaceYieldLines(junction, n, laneReuse.data());
    }
  }
  if (!FirstDragByte(junction) && !SecondDragByte(junction) && !(f & kSkipQuantities))
    CalculateJunctionQuantities(junction);
  return 1;
}

void SendJunctionToCapacityLink(CorvaldCadEntity* record, int32_t geometry) {
  JunctionRoundabout* roundabout = AsRoundabout(record);
  if (!roundabout) return;
  roundabout->ArcadyFlags |= kArcadyGeometrySent;
  if (!(roundabout->ArcadyLinkState & kArcadyConstructSent)) SendJunctionConstruct(roundabout, 0, 0);
  SendJunctionGeometry(roundabout, 0, 0, geometry);
  roundabout->ArcadyFlags &= ~kArcadySendAsked;
}

int32_t CalculateJunctionSections(CorvaldCadEntity* record, int32_t f) {
  Junction* junction = AsJunction(record);
  if (!junction) return -1;
  ++junction->HostData.UpdateCounter;
  int32_t r = -1;
  if (JunctionRoundabout* roundabout = junction->Type == kJunctionKindRoundabout ? AsRoundabout(record) : nullptr) {
    r = CalculateRoundabout(junction, f);
    junction->Flags &= ~kJunctionCalculating;
    if (r == 1) UpdateRoundaboutReportDialog(junction);
    const int32_t link = Settings ? Settings->CapacityLinkState : 0;
    ClearJunctionMarkers(junction, kMarkerCapacityLink);
    if ((link & kCapacityLinkMarkers) && (roundabout->ArcadyFlags & kArcadyLinkEnabled))
      AddJunctionMarker(junction, kMarkerCapacityLink, &junction->Location);
    DrawingSettings* settings = junction->HostData.DrawingSettings;
    bool send = !junction->HostData.UpdateGuard && junction->HostData.OwningEntityId.Present &&
                (roundabout->ArcadyFlags & kArcadyLinkEnabled) &&
                (!(link & kCapacityLinkRestricted) || (roundabout->ArcadyFlags & kArcadySendAsked) ||
                 (settings && (settings->ArcadyLinkFlags & kDrawingLinkSendAllowed)));
    if (send && IsJunctionBeingDragged(junction) && !(link & kCapacityLinkSendWhileDragged)) send = false;
    if (roundabout->ArcadyFlags & kArcadySuppressSend) send = false;
    else junction->Flags |= kJunctionCapacityStale;
    if (send) SendJunctionToCapacityLink(junction, 1);
    roundabout->ArcadyFlags &= ~(kArcadyRecalculated | kArcadySuppressSend);
    if (settings) settings->SettingsModified = 1;
  }
  if ((junction->Flags & kJunctionSightLinesDue) && !(f & kSkipSightLines)) {
    CalculateVisibility(junction);
    junction->Flags &= ~kJunctionSightLinesDue;
  }
  if (!(f & kSkipSignage)) {
    CalculateSignage(junction);
    junction->Flags &= ~kJunctionSignageDue;
  }
  if (!(f & kSkipMarkings)) {
    CalculateLinage(junction);
    junction->Flags &= ~kJunctionMarkingsDue;
  }
  if (!(f & kSkipDesignCheck)) CreateJunctionExceptionList(junction);
  return r;
}

int32_t RecalculateJunction(CorvaldCadEntity* record, int32_t skipFlags) {
  if (!record) return -1;
  const int32_t result = CalculateJunctionSections(record, skipFlags);
  if (Junction* junction = AsJunction(record); junction && junction->HostData.DrawingSettings) {
    junction->HostData.ObjectChanged = 1;
    junction->HostData.DrawingSettings->SettingsModified = 1;
  }
  UpdateControlEntities(record, 4, nullptr);
  return result;
}
