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

// What the capture of a path's outlines against a line was last asked; the
// outlines themselves come with the report drawing.
struct CapturedOutlinesCall {
  int32_t Calls = 0;
  PathHeader* Path = nullptr;
  int32_t Kind = 0;
  int32_t Flag1 = 0;
  int32_t Flag2 = 0;
  int32_t Option = 0;
  const sPLine* Line = nullptr;
};
int32_t CapturePathOutlines(PathHeader* path, int32_t kind, int32_t flag1, int32_t flag2, int32_t option,
                            const sPLine* line);
CapturedOutlinesCall& CapturedOutlines();
