#pragma once
// The vertical-clearance drive: a vehicle driven along a profile line drawn
// in side view (x along the road, y the elevation), every unit pitched so
// that its rear axles stand on the ground line. VerticalClearancePointList
// and CalculateProfileViewSpineAngles are slots (Slots.h).
#include <cstdint>

#include "Paths.h"

// Places every unit of the point on the track from the anchor (the track
// point at vertex T): pitch, reference point, rear coupling, and the rear
// axles' travel against a rigid unit (smallest and largest folded in). 1, or
// -1 when an axle cannot be put on the line.
int32_t VerticalPlaceUnits(PathHeader* path, PathPoint* point, sPLineVertex* vertex, const sPoint* anchor,
                           double anchorOffset, double* misfit, double* smallestTravel, double* largestTravel);
// Steps a vertical-clearance section along its ground line; 1, or -1 when
// the vehicle came out over articulated or could not be placed before the
// end of the line.
int32_t VerticalSectionSteps(PathHeader* path, PathSection* section, double* misfit, int32_t progress);
// The first rule of the vertical drive the vehicle breaks: its message, or 0
// when it may be driven.
int32_t VerticalVehicleRuleMessage(const PathHeader* path);
// Registers the stepping of vertical-clearance paths.
void RegisterVerticalStepping();
// Asks about the last unit (counting from the rear) whose height or ground
// clearance is a default value: true to go on, false when the user
// declined; true without asking when no unit has one.
bool AcceptDefaultValues(const PathHeader* path);

class cCorridorData;

// Draws the path's outline report through the report pipeline and places a
// warning symbol of type 0 (with the test and sub id) wherever an outline
// crosses the line, or, without a line, a nearside or offside feature line
// of the corridor; a crossing within 0.5 m (x scale) of a symbol already
// there adds none. The elevation byte draws the elevation outline; the drag
// byte chooses the second system outline sub-report (without elevation).
// Nothing unless the path has sections and a corridor or a line of at least
// one vertex is given. 1.
int32_t CapturePathOutlines(PathHeader* path, int32_t testId, int32_t subId, uint8_t elevation, uint8_t dragReport,
                            const sPLine* line, cCorridorData* corridor);
// What the capture does with one outline polyline drawn: a warning symbol at
// each crossing with the line (or the corridor's nearside and offside
// feature lines) that has none within 0.5 m (x scale). 1.
int32_t MarkOutlineCrossings(PathHeader* path, const sPLine* outline, int32_t testId, int32_t subId,
                             const sPLine* line, cCorridorData* corridor);
