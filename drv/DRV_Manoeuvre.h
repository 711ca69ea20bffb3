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

// The steady jack-knife of a reversing vehicle: the steering (66 % of the
// lock) and the articulation at which the trailer settles, both positive.
int32_t CalcJackknifeSetPoint(PathHeader* path, PathSection* section, double* steering, double* articulation);
// Drives with a fixed steering until the articulation reaches the target.
int32_t StepToArticulation(PathHeader* path, PathSection* section, double length, double steering, double target,
                           int32_t expected, int32_t* sign, int32_t* cannotReach, int32_t* crossed,
                           int32_t* reached);
// Brings the steering and the articulation together within a budget,
// steering at full lock first; the budget is reduced by what was driven.
int32_t SteerToArticulation(PathHeader* path, PathSection* section, double steering, double target, double* budget);
// Drives a length at a fixed steering holding the articulation exactly.
int32_t DriveAtArticulation(PathHeader* path, PathSection* section, double steering, double articulation,
                            double length);
// One reverse turn into the jack-knife, round and out, within a budget.
int32_t DriveArticulatedReverseTurn(PathHeader* path, PathSection* section, int32_t toPoint, int32_t fitPoint,
                                    double* budget);
// Where the trailer ends up when the vehicle straightens out from a point.
int32_t ProbeStraightenFromPoint(PathHeader* path, PathSection* section, PathPoint* from, double length,
                                 double steering, double* trailerAngle, sPoint* reverseLocation,
                                 const sPoint* target, double* nearest);
// Where the line through a segment meets the circle about a centre through
// the target; -1 when it misses.
int32_t CircleLineCrossing(const sPoint* start, const sPoint* end, const sPoint* centre, const sPoint* target,
                           int32_t counterClockwise, double* angle, double* distance, int32_t* within);
double ArcLengthClockwise(double radius, int32_t swap, double a, double b);
double DistanceToNearestOnSegment(const PathPoint* p, const PathPoint* q, const sPoint* target);

// The section budget: MaxPathSectionSteps steps of the storage interval.
double SectionBudget(const PathSection* section);

// What the solver did, for tests and benchmarks that watch its searches.
struct ManoeuvreTrace {
  int32_t TrialSteps = 0;      // steps taken by trial drives and probes
  int32_t ApproachPasses = 0;  // refinement passes of the approach search
  int32_t LeadInProbes = 0;    // probes of the overturn lead-in search
};
ManoeuvreTrace& ManoeuvreTracing();
