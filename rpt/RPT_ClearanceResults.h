#pragma once
// The 3D clearance results drawn on and beside a path: on every ground line
// the stretches where the vehicle comes within each depth contour, and for
// chosen ground lines a section marker on the path (the cut line, circled
// letters with view arrows, a balloon with the smallest clearance) with the
// cross-section itself stacked up from an origin point. Colours are written
// into the context's CurrentAttributes.
#include <cstdint>
#include <string>

#include "sPoint.h"

struct DoFuncData;
struct PathClearanceGroundLine;
struct sPLine;
struct sPLineVertex;

// The clearance ranges and sections of the path in hand (the context's
// CoreObject): 1. Nothing without CurrentAttributes or valid clearance data;
// the colour of CurrentAttributes is restored afterwards.
int32_t DrawPathClearanceResults(DoFuncData* context);

// The ranges alone: every station of every ground line in the colour of the
// last contour (in contour order) whose range covers it within the ranges of
// the contours before it. 1.
int32_t DrawPathClearanceRanges(DoFuncData* context);

// Every run of consecutive ground lines whose smallest clearance is at most
// `depth` as one closed polygon across the vehicle's faces, in the colour,
// hatched when the run has more than one ground line. 1.
int32_t DrawClearanceDepthZone(DoFuncData* context, int32_t rgb, double depth, double hatchAngle,
                               double hatchSpacing);

// The sections of the path: one per run of infringed ground lines, at its
// smallest clearance; without infringement the ground lines of the smallest
// clearance and of the widest vehicle profile. The origin rises and the
// label advances with every section drawn. 1.
int32_t DrawClearanceSections(DoFuncData* context, sPoint* origin, std::u16string* label);

// One section of a ground line; nothing for a null context, ground line,
// origin or label. The path's title goes above the first section, the one
// labelled "A". 1.
int32_t DrawClearanceSection(DoFuncData* context, const PathClearanceGroundLine* line, sPoint* origin,
                             std::u16string* label);

// The label after `label` in a run of markers, so that however many a path
// has no two read alike: "A" to "Z", "a" to "z", then two capitals "AA",
// "AB" ... "ZZ", three after those, and so on. Anything else starts the run
// again at "A".
std::u16string NextSectionLabel(const std::u16string& label);

// Appends the point `distance` from `point` along `bearing` to the polyline,
// at elevation 0 with no bulge, `group` as its UserData1 and `userPointer`
// as its UserPtr: the new vertex, or null for a null polyline or point.
sPLineVertex* AddVertexAtBearing(sPLine* polyline, const sPoint* point, double distance, double bearing,
                                 int16_t group, void* userPointer);
