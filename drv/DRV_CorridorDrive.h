#pragma once
// Driving a path along a road-design corridor: the lane under the picked
// points, the vehicle's centre line inside it, the drive along that line,
// the path cut to the points, the link to the corridor recorded on the path
// and a warning symbol wherever the vehicle's outline leaves the lane.
//
// No command of the system drives along a corridor; the caller builds the
// cCorridorData (alignments, baselines and feature lines of the road-design
// host, the feature-line codes and option values) and picks the points.
#include <cstdint>

#include "drv/DRV_Corridor.h"

struct PathHeader;

// A drive longer than this (micrometres x scale) keeps only its last part
// of this length, unless the corridor's options keep the whole drive.
constexpr double kCorridorKeptDriveLength = 100000000;

// With `end` null the path is placed at `start` and driven along its lane's
// centre line; with `end` the path runs from the lane at `start` (found by
// an earlier call without `end`) to the lane at `end`, is cut to the two
// points, records how it was made (unless `preview`) and marks where its
// outline crosses the lane's nearside and offside edges. 1 when the path was
// driven, -1 when an argument is missing or the lane search, the centre
// line or the drive failed (the path is then left as it was where the
// failure came before the drive).
int32_t DriveCorridorPath(PathHeader* path, cCorridorData* corridor, int32_t preview, uint8_t diagnostics,
                          const sPoint* start, const sPoint* end);
