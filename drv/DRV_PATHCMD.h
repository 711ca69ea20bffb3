#pragma once
// The command layer of a path and the kinematics of one step: where a unit's
// centre of turn lies, how headings change along an arc, how a trailing unit
// follows the unit that pulls it, how much steering and articulation the
// model allows, the taking of one step and the search for the steering that
// reaches a target. The slot services (PathCommand, RecalculatePath,
// CalculateSectionSteps, CalcCenterOfTurn, RestrictRequestedSteeringAngle ...)
// are declared in Slots.h.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "drv/DRV_PATH.h"

// Two directions count as the same when their normalised difference is at
// most this.
constexpr double kSameDirection = 1e-11;

// The heading at Q of the arc that leaves P with heading h; with either flag
// the chord P-Q gives the bearing, otherwise the point `offset` ahead of P.
double ArcEndHeading(double heading, double offset, const sPoint* p, const sPoint* q, int32_t flag1, int32_t flag2);
// The steering that takes a unit (heading h, cut-in a, steered axle b, wheel
// base c, point P) from S on a circle through T; signed.
double CalcSteeringAngleToPoint(double heading, double a, double b, double c, const sPoint* p, const sPoint* target,
                                const sPoint* start);
// The aiming angle of a unit (heading h, cut-in a, point P) towards T from S.
double CalcAimAngleToPoint(double heading, double a, const sPoint* p, const sPoint* target, const sPoint* start);
// Places the entry after a unit: its rear coupling and, along the trailing
// unit's heading, the coupling length; 1. `turn`, where given, is the cosine
// and sine of the location's heading, which a caller that stepped it knows
// (sincos's bits: the step keeps it for the point's path line points).
int32_t PlaceTrailingUnit(const SpineUnit* unit, int32_t first, double steering, const UnitLocation* before,
                          const UnitLocation* location, UnitLocation* next, const double* turn = nullptr);
// The speed of a model's direction of travel in the units CutinOffset takes,
// negative in reverse; 0 without a model.
double SignedSpeed(const PathModel* model, int32_t direction);
// The two path line points of a point; 1.
int32_t CalculatePathPointLocations(PathPoint* point);
// 1 when the steering may change without a rate limit at the last point.
int32_t IsInstantSteeringAllowed(PathHeader* path, PathSection* section);

// One step: appends a point; 1, or -1 when a limit was broken (the point
// stays, flagged).
int32_t TakePathStep(PathHeader* path, PathSection* section, int32_t driveMode, double length, int32_t check);
int32_t StepSteeredUnit(PathHeader* path, PathSection* section, StepWork* work, int32_t driveMode, double length,
                        PathPoint* previous, const UnitLocation* previousLocation, PathPoint* point,
                        UnitLocation* location, UnitLocation* after, double* steering);
int32_t ArcStep(PathSection* section, StepWork* work, const SpineUnit* unit, const UnitLocation* previous,
                const sPoint* previousAxle, double length, double steering, double offset, UnitLocation* location,
                sPoint* axle);
// ArcStep for a search that tries many steerings from one place: what does
// not depend on the steering is worked out once by StartArcTrials, and each
// ArcTrial gives ArcStep's location and axle bit for bit, with the cosine and
// sine of the location's heading.
struct ArcTrials {
  StepWork* Work;
  double AxleOffset;  // the unit's steered axle offset
  double Heading;     // the previous location's
  double Length;
  double Offset;
  sPoint PreviousAxle;
  bool BearingReached;  // the axle's end does not depend on the steering
  sPoint Straight;      // the axle's end straight on, or on the bearing reached
  sPoint Ahead;         // the point `Offset` ahead of the previous axle
  double HeadingCos, HeadingSin;  // of Heading
};
// `headingTurn`, where given, is the cosine and sine of the previous
// location's heading (the last step's try knew them).
void StartArcTrials(const PathSection* section, StepWork* work, const SpineUnit* unit, const UnitLocation* previous,
                    const sPoint* previousAxle, double length, double offset, ArcTrials* out,
                    const double* headingTurn = nullptr);
int32_t ArcTrial(const ArcTrials& trials, double steering, UnitLocation* location, sPoint* axle, double* cosine,
                 double* sine);
// ArcTrial for a few steerings at once, for a search that knows its next
// tries before it knows the last one's answer: each lane's arithmetic is
// ArcTrial's, bit for bit, and the lanes' library calls alternate so that
// the tries overlap rather than wait on one another. False, with nothing
// done, where a lane would not take the arc (the bearing reached, no cut-in
// offset, a steering within the straight limit): ArcTrial each then.
constexpr int32_t kArcTrialLanes = 3;
bool ArcTrialLanes(const ArcTrials& trials, int32_t count, const double* steering, UnitLocation* location,
                   sPoint* axle, double* cosine, double* sine);
// A try estimated without the library's trigonometry, for a search that only
// needs to know which side of a line a far try lands on: the axle's end, the
// unit's point and a point at `pointLength` from it at the angle whose cosine
// and sine are given from the unit's heading, each within Error along each
// axis of the exact values that ArcTrial's arithmetic rounds. False where the
// estimate does not apply (the bearing reached, no cut-in offset, steering
// or arcs too large for its series, an ill-conditioned heading).
struct ArcEstimate {
  sPoint Axle;
  sPoint Point;
  sPoint Guide;
  double Error;
};
bool EstimateArcTrial(const ArcTrials& trials, double steering, double pointLength, double pointCos, double pointSin,
                      ArcEstimate* out);
// EstimateArcTrial in two parts: the try in the previous heading's frame
// about the previous axle, which depends only on the steering, the arc's
// length and offsets and the point's, with the error of its own arithmetic;
// and its turn into place for one step's trials. False where the estimate
// does not apply.
struct ArcEstimateFrame {
  sPoint Axle;
  sPoint Point;
  sPoint Guide;
  double Error;
};
bool EstimateArcFrame(double offset, double length, double axleOffset, double steering, double pointLength,
                      double pointCos, double pointSin, ArcEstimateFrame* out);
// The frame's estimate turned into place: the previous heading's turn about
// the previous axle, whose rounding (a unit or two in the last place of the
// placed points) is added to the frame's error.
[[gnu::always_inline]] inline bool PlaceArcEstimate(const ArcTrials& trials, const ArcEstimateFrame& frame,
                                                    ArcEstimate* out) {
  constexpr double u = std::numeric_limits<double>::epsilon();
  const double c = trials.HeadingCos, s = trials.HeadingSin;
  const sPoint& p = trials.PreviousAxle;
  // Both coordinates at once: x + c fx - s fy and y + s fx + c fy, each
  // rounded as written out one at a time.
  using Pair = double __attribute__((vector_size(16)));
  const Pair from = {p.x, p.y}, along = {c, s}, across = {-s, c};
  auto place = [&](const sPoint& f) {
    const Pair r = (from + along * f.x) + across * f.y;
    return sPoint{r[0], r[1], 0};
  };
  out->Axle = place(frame.Axle);
  out->Point = place(frame.Point);
  out->Guide = place(frame.Guide);
  out->Error = frame.Error + 2 * u * (std::fabs(p.x) + std::fabs(p.y) + std::fabs(out->Guide.x) +
                                      std::fabs(out->Guide.y) + std::fabs(out->Point.x) + std::fabs(out->Point.y));
  return std::isfinite(out->Error) && std::isfinite(out->Guide.x) && std::isfinite(out->Guide.y);
}
// EstimateArcTrial, bit for bit, for a search that estimates the same few
// steerings step after step with the same arc length and offsets: the
// frame's part is worked out once for each steering and kept, and every
// kept frame is dropped when the arc's length or offsets change.
class ArcEstimateFrames {
 public:
  ArcEstimateFrames(double pointLength, double pointCos, double pointSin)
      : pointLength_(pointLength), pointCos_(pointCos), pointSin_(pointSin) {}
  [[gnu::always_inline]] bool Estimate(const ArcTrials& trials, double steering, ArcEstimate* out) {
    if (trials.BearingReached) return false;
    if (std::bit_cast<uint64_t>(trials.Offset) != offset_ || std::bit_cast<uint64_t>(trials.Length) != length_ ||
        std::bit_cast<uint64_t>(trials.AxleOffset) != axleOffset_)
      Drop(trials);
    const uint64_t key = std::bit_cast<uint64_t>(steering);
    const Entry* found = nullptr;
    for (int32_t k = 0; k < entries_; ++k) {
      if (entry_[k].Steering == key) {
        found = &entry_[k];
        break;
      }
    }
    if (!found) found = Add(trials, steering);
    return found->Applies && PlaceArcEstimate(trials, found->Frame, out);
  }

 private:
  static constexpr int32_t kEntries = 6;
  struct Entry {
    uint64_t Steering;
    bool Applies;
    ArcEstimateFrame Frame;
  };
  void Drop(const ArcTrials& trials);
  const Entry* Add(const ArcTrials& trials, double steering);
  double pointLength_, pointCos_, pointSin_;
  // The arc's offset, length and axle offset of the kept frames, as bits.
  uint64_t offset_ = ~uint64_t{0}, length_ = ~uint64_t{0}, axleOffset_ = ~uint64_t{0};
  Entry entry_[kEntries];
  int32_t entries_ = 0, next_ = 0;
};
int32_t FinishPathStep(PathSection* section, int32_t driveMode, int32_t driven, int32_t check, int32_t steeringDone,
                       int32_t force, double steering, PathPoint* previous, PathPoint* point);
int32_t CalculateSecondarySteeringStep(PathSection* section, PathPoint* previous, PathPoint* point, int32_t unitIndex,
                                       const SpineUnit* unit, double cutin, const UnitLocation* previousLocation,
                                       UnitLocation* locations);

// The steering search for a target point; 1 with the section's
// RequestedSteeringAngle set, -1.
int32_t SteerToTargetPoint(PathHeader* path, PathSection* section, int32_t driveMode, PathPoint* start,
                           int32_t* notExact);
// One trial drive of the section's steering from the start point, leaving the
// section as it found it: code 1 on target, 2 the target inside the turn, 3
// outside.
int32_t SteerTrialDrive(PathHeader* path, PathSection* section, int32_t driveMode, PathPoint* start, int32_t* code,
                        int32_t* noSecondSign, int32_t* side);
// 1 when the point reached the section's target or passed it (with the
// fraction of its step at which it was abreast), 0 not yet.
int32_t IsTargetPointReached(PathPoint* previous, PathPoint* point, PathSection* section, int32_t* reached,
                             double* fraction, int32_t radius);
int32_t IsTargetPointPassed(PathPoint* previous, PathPoint* point, PathSection* section, double* fraction);

// Clears a section's step work and marks it for the section.
void ResetStepWork(PathHeader* path, PathSection* section, StepWork* work);

// The stepping of a section by its command. Drives with a stepping of their
// own (guided, follow-line, the manoeuvre solver, vertical clearance)
// register it; a section whose command has none registered fails.
using SectionStepper = int32_t (*)(PathHeader* path, PathSection* section, int32_t option);
constexpr int32_t kSteppingVertical = -1;  // every section of a vertical-clearance path
void RegisterSectionStepping(int32_t command, SectionStepper stepper);
