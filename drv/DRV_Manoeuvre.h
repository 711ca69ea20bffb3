#pragma once
// The manoeuvre solver: turning onto a bearing (Command 3), reaching a point
// on a bearing (Command 4) and driving hands off (Command 8). A planner tries
// drives on the path itself, measures them, takes them back and writes a
// short plan; the plan is then replayed with the full per-step checks of the
// standard stepping. Reversing an articulated vehicle drives the section
// directly instead.
#include <cstdint>

#include "drv/DRV_PATH.h"

// One step of a plan.
struct ManoeuvreStep {
  int32_t StepActive;    // 0 ends the plan
  int32_t OverturnMark;  // 0, +-1 side grip, +-2 forward grip; negative: the negative side
  int32_t HoldBearing;   // driven with section StatusFlags 0x04
  int32_t TurnToBearing;  // driven with 0x08 (read when HoldBearing is 0)
  double StepSteeringAngle;
  double StepBearing;
  double EndDistanceInDU;  // the path distance at which the step ends
};

constexpr int32_t kManoeuvreSteps = 100;

struct ManoeuvrePlan {
  ManoeuvreStep Steps[kManoeuvreSteps];
};

// The state of a section and of its path's last point at one moment; lives
// on the caller's stack, zeroed, and must be released before it goes.
struct SectionSnapshot {
  PathSection SectionCopy;
  PathPoint* SavedPoint;       // pooled, owned
  PathPoint* LastPointAtSave;  // not owned
  PathHeader* OwnerPath;
};

// Registers the manoeuvre stepping for Commands 3, 4 and 8.
void RegisterManoeuvreStepping();

int32_t DriveManoeuvre(PathHeader* path, PathSection* section, int32_t passTarget);

int32_t ClearManoeuvrePlan(ManoeuvrePlan* plan);
// Fills the step at the cursor from the section and the path's last point,
// advances the cursor and zeroes the step after it; 1.
int32_t AddManoeuvreStep(PathHeader* path, PathSection* section, ManoeuvrePlan* plan, int32_t* cursor,
                         int32_t holdBearing, int32_t turnToBearing, int32_t overturnMark);

int32_t ClearSectionSnapshot(SectionSnapshot* snapshot);
int32_t SaveSectionSnapshot(PathHeader* path, PathSection* section, SectionSnapshot* snapshot);
int32_t RestoreSectionSnapshot(PathHeader* path, PathSection* section, SectionSnapshot* snapshot);
int32_t ReleaseSectionSnapshot(SectionSnapshot* snapshot);

// Trial drives: no stop test, steering limit or budget check applies.
int32_t DriveTrialChunk(PathHeader* path, PathSection* section, int32_t driveMode, double* remaining,
                        double chunk);
int32_t RetakeLastStep(PathHeader* path, PathSection* section, double* budget, double length);
int32_t TrimToNearestApproach(PathHeader* path, PathSection* section, const sPoint* target, ManoeuvrePlan* plan);

// Planners for one steered vehicle.
int32_t PlanManoeuvreSteerLeading(PathHeader* path, PathSection* section, double overturnAngle, ManoeuvrePlan* plan);
int32_t BuildManoeuvreSteerLeading(PathHeader* path, PathSection* section, double approach, int32_t fitPoint,
                                   int32_t toPoint, double* targetBearing, double overturnAngle, ManoeuvrePlan* plan);
int32_t ProbeOverturnReach(PathHeader* path, PathSection* section, int32_t leadIn, double limit, double* reach);
int32_t PlanManoeuvreSteerTrailing(PathHeader* path, PathSection* section, ManoeuvrePlan* plan);
int32_t BuildManoeuvreSteerTrailing(PathHeader* path, PathSection* section, double approach, int32_t fitPoint,
                                    int32_t toPoint, double* targetBearing, ManoeuvrePlan* plan);
int32_t ProbeStraightenedHeading(PathHeader* path, PathSection* section, double* heading, sPoint* location);

// Reversing a vehicle of two or more units: drives the section itself and
// leaves the plan empty.
int32_t PlanArticulatedReverse(PathHeader* path, PathSection* section, ManoeuvrePlan* plan);

// The section budget: MaxPathSectionSteps steps of the storage interval.
double SectionBudget(const PathSection* section);

// What the solver did, for tests and benchmarks that watch its searches.
struct ManoeuvreTrace {
  int32_t TrialSteps = 0;      // steps taken by trial drives and probes
  int32_t ApproachPasses = 0;  // refinement passes of the approach search
  int32_t LeadInProbes = 0;    // probes of the overturn lead-in search
};
ManoeuvreTrace& ManoeuvreTracing();
