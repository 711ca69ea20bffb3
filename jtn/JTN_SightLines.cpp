// The sight lines of a junction.
#include "jtn/JTN_SightLines.h"

#include <algorithm>
#include <vector>

#include "JunctionAccessors.h"
#include "JunctionStandards.h"
#include "Junctions.h"
#include "Slots.h"
#include "Visibility.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_CallRecord.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_LaneTurnArrows.h"
#include "jtn/JTN_LinageOutput.h"
#include "jtn/JTN_RoadSurface.h"
#include "jtn/JTN_Signage.h"
#include "clay/CLAY_sChar.h"
#include "platform/text.h"

int32_t CalculateVisibility(CorvaldCadEntity*) {
  RecordJunctionCall("CalculateVisibility");
  return 1;
}

int32_t ValidateJunctionVisibility(CorvaldCadEntity* record) {
  Junction* junction = AsJunction(record);
  if (!junction) return -1;
  const JunctionStandard* standard = junction->Standard;
  for (void* item = junction->HostData.Visibilities.Head; item; item = HeaderOf(item)->Next) {
    auto* sight = static_cast<CorvaldVisibility*>(item);
    sight->OwnerObject = record;
    if (!(sight->LengthUnit > 0)) sight->LengthUnit = CorvaldCadEntity::_1mm(record);
    if (!sight->Arm && sight->ArmIndex > 0) sight->Arm = FindArmById(junction, sight->ArmIndex);
    if (!sight->Standard && standard)
      for (void* rule = standard->VisibilityList.Head; rule && !sight->Standard; rule = HeaderOf(rule)->Next) {
        auto* candidate = static_cast<DesignStandard_Visibility*>(rule);
        if (candidate->Header.StructID == kStructIdDesignStandardJunctionVisibility && candidate->ID == sight->StandardID)
          sight->Standard = candidate;
      }
  }
  return 1;
}

// Interim: the sight-line construction is not built yet, so the
// recalculation of a junction's sight lines is recorded and answers 1.
int32_t CalculateJunctionVisibility(CorvaldCadEntity* junction, int32_t) {
  if (!AsJunction(junction)) return -1;
  RecordJunctionCall("CalculateJunctionVisibility");
  return 1;
}

// ---------------------------------------------------------------------------
// The host objects a junction controls

namespace {

// Interim hand-over of the road-surface lines, whose builder is not here
// yet: it records its call and answers 1.
int32_t InterimRoadSurfaceOutput(Junction*, int32_t, void*) {
  RecordJunctionCall("OutputRoadSurfaceLinesIfRoundabout");
  return 1;
}
int32_t SignageOutput(Junction* junction, int32_t mode, void* progress) {
  return OutputJunctionSignage(junction, mode, progress);
}
int32_t TurnArrowOutput(Junction* junction, int32_t mode, void* progress) {
  return OutputJunctionTurnArrows(junction, mode, progress);
}
int32_t SurfaceConstruction(Junction* junction) { return BuildSurfaceConstructionLines(junction); }

ControlledEntityOutputs& Outputs() {
  static ControlledEntityOutputs outputs = DefaultControlledEntityOutputs();
  return outputs;
}

}  // namespace

ControlledEntityOutputs DefaultControlledEntityOutputs() {
  return ControlledEntityOutputs{SurfaceConstruction, InterimRoadSurfaceOutput, SignageOutput, OutputJunctionLinage,
                                 TurnArrowOutput};
}

void SetControlledEntityOutputs(const ControlledEntityOutputs& outputs) { Outputs() = outputs; }

int32_t MaintainJunctionContolledEntities(CorvaldCadEntity* record, int32_t mode, void* progress) {
  Junction* junction = AsJunction(record);
  if (!junction) return -1;
  const ControlledEntityOutputs& out = Outputs();
  if (!(junction->RecalculationState & kStateSurfaceLines) && out.SurfaceConstruction) out.SurfaceConstruction(junction);
  // Each hand-over stands on its own: one that fails leaves the others to run.
  for (auto step : {out.RoadSurface, out.Signage, out.Markings, out.TurnArrows})
    if (step) step(junction, mode, progress);
  return 1;
}

// ---------------------------------------------------------------------------
// Stepping through the sight lines

namespace {

VisibilityNameComparison& NameComparison() {
  static VisibilityNameComparison compare = nullptr;
  return compare;
}

int CompareNames(const CorvaldVisibility* a, const CorvaldVisibility* b) {
  const std::u16string_view x = sCharPtr(a->Name), y = sCharPtr(b->Name);
  if (VisibilityNameComparison compare = NameComparison()) return compare(x, y);
  return platform::CompareStringsLocale(x, y);
}

// The standard a record follows: its standard's ID, or its own Type.
int32_t StandardKey(const CorvaldVisibility* record) {
  return record->Standard ? record->Standard->ID : record->Type;
}

bool Usable(const CorvaldVisibility* record, const CorvaldVisibility* current, bool sameStandard) {
  if (record->FailureMessage != 0) return false;
  return !sameStandard || !current || StandardKey(record) == StandardKey(current);
}

}  // namespace

void SetVisibilityNameComparison(VisibilityNameComparison compare) { NameComparison() = compare; }

bool CompareVisibilityRecords(const CorvaldVisibility* a, const CorvaldVisibility* b) {
  if (a->ArmIndex != b->ArmIndex) return a->ArmIndex < b->ArmIndex;
  return CompareNames(a, b) < 0;
}

int32_t ProcessVisibilityNavigation(DrawingSettings*, CorvaldCadEntity* record, int32_t subCommand) {
  Junction* junction = AsJunction(record);
  if (!junction) return -1;
  if (junction->HostData.VisibilityOptionFlags & kVisibilityRecalculateFirst) {
    CalculateJunctionVisibility(record, 0);
    junction->HostData.VisibilityOptionFlags &= ~kVisibilityRecalculateFirst;
  }
  const bool sameStandard = subCommand == kVisibilityPreviousSameStandard || subCommand == kVisibilityNextSameStandard;
  const bool backward = subCommand == kVisibilityPreviousSameStandard || subCommand == kVisibilityPrevious;
  const bool known = subCommand >= kVisibilityPreviousSameStandard && subCommand <= kVisibilityNext;
  // Every record takes part: a junction may hold any number.
  std::vector<CorvaldVisibility*> records;
  const bool armsOnly = sameStandard && GetArmCount(junction) > 0;
  for (void* item = junction->HostData.Visibilities.Head; item; item = HeaderOf(item)->Next) {
    auto* sight = static_cast<CorvaldVisibility*>(item);
    if (armsOnly && sight->ArmIndex <= 0) {
      sight->Flags &= ~kVisibilityCurrent;
      junction->Flags2 |= kJunctionSightLinesShown;
      continue;
    }
    records.push_back(sight);
  }
  if (records.empty()) return 1;
  std::stable_sort(records.begin(), records.end(), CompareVisibilityRecords);

  const int32_t n = static_cast<int32_t>(records.size());
  int32_t current = -1;
  for (int32_t i = 0; i < n; ++i)
    if (records[static_cast<size_t>(i)]->Flags & kVisibilityCurrent) {
      current = i;
      if (!backward) break;
    }
  for (CorvaldVisibility* sight : records) sight->Flags &= ~kVisibilityCurrent;

  CorvaldVisibility* found = nullptr;
  if (current < 0) {
    for (CorvaldVisibility* sight : records)
      if (Usable(sight, nullptr, false)) {
        found = sight;
        break;
      }
  } else {
    if (!known) return -1;
    const CorvaldVisibility* from = records[static_cast<size_t>(current)];
    // One full turn round the list: the current record itself is the last
    // one looked at.
    for (int32_t step = 1; step <= n && !found; ++step) {
      const int32_t i = ((current + (backward ? -step : step)) % n + n) % n;
      if (Usable(records[static_cast<size_t>(i)], from, sameStandard)) found = records[static_cast<size_t>(i)];
    }
  }
  if (!found) return -1;

  found->Flags |= kVisibilityCurrent;
  junction->Flags2 |= kJunctionSightLinesDrawn;
  JunctionArm* arm = found->ArmIndex > 0 ? (found->Arm ? found->Arm : FindArmById(junction, found->ArmIndex)) : nullptr;
  if (arm)
    arm->Flags2 |= kArmSightLinesShown;
  else
    junction->Flags2 |= kJunctionSightLinesShown;
  junction->Flags |= kJunctionSightLinesDue;
  RecalculateJunction(record, 0);
  junction->HostData.VisibilityOptionFlags |= kVisibilityNavigated;
  UpdateEditJunction(record, nullptr);
  return 1;
}
