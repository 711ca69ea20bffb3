#pragma once
// Path grips: the grips a driven path shows for editing it in place, and
// what a moved grip does to the path. The slot services (DefinePathGrips,
// MovePathGrip) are declared in Slots.h; the grip records in Grips.h.
#include <cstdint>

#include "Paths.h"

// Grip kinds of a path (the grip's Type; a negative Type is a grip of the
// same kind).
enum PathGripKind : int32_t {
  kMovePointGrip = 0,
  kBodyAngleGrip = 1,
  kNosePointGrip = 2,
  kDragLineArcGrip = 3,
  kDragLineBearingGrip = 4,
  kOverTurnGrip = 5,
  kTargetPointGrip = 6,
  kFakeTargetPointGrip = 7,
  kMoveProfileGrip = 8,
  kAdjustGraphGrip = 9,
  kRotateGraphGrip = 10,
  kSnapRotateGraphGrip = 11,
  kRestrictGraphGrip = 12,
  kTrimPathStartGrip = 13,
  kTrimPathEndGrip = 14,
  kDeleteTargetGrip = 15,
  kMoveInitialLocationGrip = 16,
  kNewInitialLocationGrip = 17,
  kRearSteeringPointGrip = 18,
  kRearSteeringRemoveGrip = 19,
};

// The name a grip kind is reported by ("None" for a kind that is not one).
const char16_t* PathGripKindName(int32_t type);

// Gives the section a model of its own when sections before it share its
// model: a copy of it, which the section and the sections after it that
// used the old model take. The section's model (null without a section).
PathModel* SplitSectionModel(PathHeader* path, PathSection* section);
// Merges the model into its previous model, or else its next one, when
// their settings are equal; the model that remains.
PathModel* MergeEqualModels(PathHeader* path, PathModel* model);
