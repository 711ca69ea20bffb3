#pragma once
// Sight lines from the driver to where the vehicle will be after the sight distance.
#include <cstdint>

struct DoFuncData;
struct SubReport_Header;
struct PathSection;
struct PathPoint;

// The sight lines of a run of sections (first up to, not including, after)
// or, given a point, at that point alone: 1 or the first other emit result.
int32_t DrawSightLines(DoFuncData* context, SubReport_Header* subReport, PathSection* first, PathSection* after,
                       PathPoint* point);
