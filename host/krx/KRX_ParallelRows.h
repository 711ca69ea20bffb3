#pragma once
// Parallel parking rows: a new row beside another row or a picked line, its
// vertices the line's points moved sideways by an offset. Beside a row the
// offset never leaves less room than the two rows' facing sides and the
// wider of their aisles need, and the new row's ends follow the source
// row's curb lines. Offsets are signed drawing-unit distances, positive to
// the left of the line's direction.
#include <cstdint>

#include "FollowPts.h"
#include "Parking.h"
#include "lib_dwg.h"

struct ParkingRowCommandData;

// The picked row becomes the source: its vertices the follow line, its
// directions of travel exchanged and its curb angles mirrored onto the new
// row. 1.
int32_t CopySelectedRowValuesForParallelParkingRow(ParkingRowCommandData* data, ParkingRowDetails* row,
                                                   ParkingRowDetails* source, const sPoint* point);
// The new row's vertices at the offset (clamped to the minimum beside a
// source row); the result of the row's recalculation, or -1 when the offset
// line cannot be made.
int32_t CalcOffsetRowPoints(ParkingRowCommandData* data, ParkingRowDetails* row, ParkingRowDetails* source,
                            double offset);
// One follow point moved by the offset: the mitre point between straight
// segments, along the curb line at the ends beside a source row. 1, or -1
// when the tangent at the end of a closing arc cannot be found.
int32_t OffsetFromFollowPoint(ParkingRowDetails* row, ParkingRowDetails* source, const FollowPts* point,
                              double offset, sPoint* result);
// A polyline of one vertex per follow point: 1, or 0 without either.
int32_t CreatesPlineFromFollowPoints(sPLine* polyline, const FollowPts* first);
bool FollowPointsCurveHasBulges(const FollowPts* first);
int32_t FollowPointsVertexCount(const FollowPts* first);

// A follow point appended to a list (null when it cannot be made).
FollowPts* AppendFollowPoint(LinkedList* list, const sPoint& point, double bulge);

// The offset step of a parallel row: the value when one is given, else the
// cursor's signed distance from the follow line (points that double back
// are dropped first). 1, or -1 when the offset fails.
int32_t OffsetRowFromCursor(ParkingRowCommandData* data, ParkingRowDetails* row, const sPoint& cursor,
                            int32_t valueValid, double value);
