#pragma once
// Follow drives: a vehicle driven along a picked line with its guide point
// held on the line. The line is resampled at the step length into a
// follow-line section (Command 10) whose stepping bisects the steering at
// every step; a failure from turning too fast under a speed or lock-to-lock
// limit may be answered by a search for the fastest speed that follows.
// FollowPointList (slot 931) is declared in Slots.h.
#include <cstdint>

#include "FollowPts.h"
#include "Paths.h"
#include "lib_dwg.h"

// ---------------------------------------------------------------------------
// Geometry of a bulged polyline segment

// The points of a segment at a distance from a centre: the one further along
// the segment (forward) and the one nearer its start (backward), with their
// positions along the segment (PointsAtDistanceOnSegment, in one record).
struct SegmentPointsAtDistance {
  sPoint Forward{};
  sPoint Backward{};
  int32_t ForwardFound = 0;
  int32_t BackwardFound = 0;
  double ForwardPosition = 0;
  double BackwardPosition = 0;
};
void FindPointsAtDistanceOnSegment(const sPoint& p0, const sPoint& p1, double bulge, const sPoint& centre,
                                   double distance, SegmentPointsAtDistance* out);

// ---------------------------------------------------------------------------
// The follow-line section

// Fills the current section's ControllingPLine with the polyline resampled
// at the step length, walked from its last vertex when reversed; 1.
int32_t CreateSectionVertexListFromPLine(PathHeader* path, int32_t direction, int32_t reversed, const sPLine* line);
// The stepping of a Command 10 section (none: the current one). With a
// maximum above 0 and a counter the please-wait indicator shows the windows
// done and may cancel the drive.
int32_t DriveFollowLine(PathHeader* path, PathSection* section, int32_t maximum, int32_t* counter);
// Prepares the section's model (rate limits off for this drive, or the
// speed or lock-to-lock value of a search) and drives the section.
int32_t DriveFollowSection(PathHeader* path, int32_t direction, PathSection* section, int32_t rateLimitsOff,
                           int32_t speedMode, int32_t lockToLockMode, double value, int32_t maximum,
                           int32_t* counter);
// Adds a follow-line section that follows the polyline and drives it; -1 for
// a polyline of fewer than two vertices. Silent runs show no indicator and
// ask nothing.
int32_t CreateFollowSegment(PathHeader* path, int32_t silent, int32_t rateLimitsOff, int32_t direction,
                            int32_t reversed, const sPLine* line);
// The nodes from `first` to the end of their list as a polyline, followed.
int32_t FollowPointListAsLine(PathHeader* path, int32_t direction, int32_t reversed, FollowPts* first,
                              FollowPts* last);

// ---------------------------------------------------------------------------
// The editable follow: target-point sections along the line

// Targets every segment length along the line (and its end node), each
// added as a target-point section and driven; -1 when the path ends in an
// error. The minimum length is the shortest distance between targets and
// the largest miss before a rerun without rate limits is offered.
int32_t FollowByTargetPoints(PathHeader* path, int32_t direction, double minimum, int32_t reversed, FollowPts* first,
                             FollowPts* last, double segmentLength);
// Targets on the line's own nodes; -1 when the path ends in an error.
int32_t FollowByLineNodes(PathHeader* path, int32_t direction, double minimum, int32_t reversed, FollowPts* first,
                          FollowPts* last);
// Merges neighbouring sections after the anchor (none: from the first) that
// steer alike while they fit three quarters of a section's budget, pass by
// pass (a merge count above 0 allows one pass fewer than it says); 1, or -1
// with the count of passes made when merging lengthened the path by more
// than a circle of the tightest radius.
int32_t OptimiseFollowSections(PathHeader* path, PathSection* anchor, int32_t* mergeCount);

// How a follow step finds its steering: by bisection alone, or by a secant
// search that answers exactly what the bisection answers in a few steps
// (the default). The bisection stays to compare with.
enum class FollowSteeringSearch { kHalving, kSecant };
void SetFollowSteeringSearch(FollowSteeringSearch search);
FollowSteeringSearch GetFollowSteeringSearch();
// The steps tried by follow drives so far, for comparing the searches.
int64_t FollowSteeringTries();
// A bound on the rounding in a follow try's distance outside the circle:
// d2 - r2, with d2 the squared distance from the circle's centre of the
// guide point `guide`, `guideLength` from the unit's point `point`, after a
// step at the steering from `trials` with the steered axle's end at `axle`.
struct ArcTrials;
double OutsideRounding(const ArcTrials& trials, double steering, const sPoint& point, const sPoint& axle,
                       const sPoint& guide, double guideLength, double d2);

// Registers the follow-line stepping for Command 10 sections.
void RegisterFollowStepping();
