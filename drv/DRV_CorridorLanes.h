#pragma once
// The lane search of a corridor drive: from a picked point near a corridor
// it finds the baseline under it, the offside line of the carriageway (the
// offside edge of the travelled way, else the centre line), the nearside
// line (the nearside edge of the travelled way, else the road edge, else a
// line at the road width), counts the lanes from the lane separators or the
// lane width, finds the lane of the point and builds that lane's two path
// lines, both running in the driving direction. It also turns a point into
// an alignment station with a signed lane number and back.
//
// Sides are those of SideOfLine (1 left of a line's direction); distances are
// plan distances in drawing units.
#include <cstdint>
#include <string>

#include "drv/DRV_Corridor.h"

struct VehiclePathData;

// The baseline under the point among those that suit drive mode `mode`,
// with a feature line of it and that line's point nearest the point (with
// several lines of the winning code, the line and point nearest the start of
// the alignment); null when no baseline has lines.
cBaseLine* FindNearestBaseline(cCorridorData* corridor, const sPoint* point, int32_t mode, sPoint* nearest,
                               DwgEntityPLine** line);

// The offside line of the baseline at the point (offside edge, else centre
// line), its point nearest the point; fills the drive path's offside code,
// feature line and side.
DwgEntityPLine* FindOffsideLine(cCorridorData* corridor, cBaseLine* baseline, const sPoint* point, sPoint* nearest,
                                cDrivePathData* drive);

// The nearside line; `offsidePoint` moves to the offside line's point
// abreast of the nearside line. A request whose path has a vehicle sets the
// corridor's vehicle width and length. Null when no line can be found or
// made.
DwgEntityPLine* FindNearsideLine(cCorridorData* corridor, cBaseLine* baseline, const sPoint* point,
                                 sPoint* offsidePoint, DwgEntityPLine* offsideLine, sPoint* nearsidePoint,
                                 cDrivePathData* drive, VehiclePathData* request);

// Appends the lines of code `code` (0..9), or of every code but -code for a
// negative one, to the array with their distance from the reference point;
// with a side only the lines the reference point is not on that side of.
// Sorted by `order` (1 ascending, 2 descending) and thinned to `spacing`.
// The entry count.
int32_t BuildArray(cFeatureLineArray* array, cBaseLine* baseline, int32_t code, const sPoint* reference, int32_t side,
                   double spacing, int32_t order);

// The lane of the point and its two path lines into the drive path; the
// lane number, 0 when the drive path lacks its offside or nearside line.
int32_t CreatePathLines(cCorridorData* corridor, cBaseLine* baseline, const sPoint* point, const sPoint* offsidePoint,
                        const sPoint* nearsidePoint, cDrivePathData* drive, bool trace);

// The whole lane search at the point into the drive path; whether it is set.
bool GeneratePath(cCorridorData* corridor, cDrivePathData* drive, const sPoint* point, VehiclePathData* request);

// The alignment, station and signed lane of the record's point; whether the
// lane was found.
bool GetAlignmentStation(cCorridorData* corridor, cCorridorStation* station);
bool GetAlignmentStation(cCorridorData* corridor, const sPoint* point, CADObjectIdentifier* alignment,
                         double* stationValue, int16_t* lane);

// The point in the middle of the record's lane at its station; whether one
// was placed.
bool VehiclePositionFromStation(cCorridorData* corridor, cCorridorStation* station);
