#pragma once
// Sight lines from the driver to where the vehicle will be after the sight distance.
#include <cstdint>

struct DoFuncData;
struct SubReport_Header;
struct PathSection;
struct PathPoint;

// The sight lines of a run of sections (first up to, not including, after)
// or, given a point, at that point alone: 1 or the first other emit result.
// Walking the run, a marker is drawn every marker spacing of travel; where
// the sight distance or the direction changes, a ladder of markers at the
// distance less one, two ... spacings comes first. The sight distance is
// fixed per direction, or the stopping distance at the drive model's speed.
int32_t DrawSightLines(DoFuncData* context, SubReport_Header* subReport, PathSection* first, PathSection* after,
                       PathPoint* point);
// One marker: lines from the driver's eye (or the front of the first unit)
// to the leading end of the vehicle where it will be after `distance`
// driving in `direction` (0 forwards, 1 reverse), moved sideways by the
// offset, or to both corners. 1 or the emit result; nothing when the
// distance is not positive or no point of that direction lies ahead.
int32_t DrawSightLine(DoFuncData* context, PathPoint* point, int32_t direction, int32_t eye, int32_t corners,
                      double offset, double distance);
