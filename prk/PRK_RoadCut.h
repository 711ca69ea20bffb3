#pragma once
// Road cuts and joins of parking rows. InsertParkingRoadCut, JoinParkingRows
// and AngleOfFollowPoint are slot services, declared in Slots.h.
#include <cstdint>
#include <vector>

#include "FollowPts.h"
#include "Parking.h"

// The most points of a road line that a cut reads; the rest are ignored.
constexpr int32_t kMostRoadPoints = 10000;

// Runs a road of the width (drawing units) across the drawing's rows:
// placement 1 centres it on the line, 0 puts it from the line to -width
// (negative to the right), any other from +width to the line. 1, or -1 for
// no drawing, a road of fewer than two points or a drawing without rows.
int32_t InsertRoadCut(DrawingSettings* settings, const FollowPts* road, double width, int32_t placement);

// The road line's points offset by the distance (positive to the left),
// straight between points; repeated points are skipped.
std::vector<sPoint> OffsetFollowPoints(const FollowPts* road, double distance);

struct RoadCrossing {
  int32_t Segment = 0;  // the row segment's index, 0 for the first
  int32_t Side = 0;     // 1 when the segment's start lies left of the edge
  sPoint Point{};
  double Angle = 0;  // edge direction less row direction, radians
};
// The first crossing of the edge with the row, in the first row segment
// that has one; a marked row ignores crossings within 1 mm of its ends.
bool FindRoadCrossing(const ParkingRowDetails* row, const std::vector<sPoint>& edge, RoadCrossing* crossing);

// Cuts the row at the crossing, keeping its start or its end; the new end's
// curb angles lie along the edge and are locked. 1, -1 for a bad segment.
int32_t TrimRowAtCrossing(ParkingRowDetails* row, int32_t segment, bool keepStart, const sPoint& point,
                          double angle);
