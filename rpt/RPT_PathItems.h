#pragma once
// The items a driving path draws of its own, besides its reports: the path
// line with its labels, the errored line, warning symbols with the 3D
// clearance results, the maxima, tow lines and overturn grip lines, section
// and model markers, and the nose with its secondary-steering trace. While an
// interactive drive highlights the vehicle a highlight symbol replaces them.
#include <cstdint>

#include "DoFuncData.h"

struct PathHeader;

// Draws the path items of the context's path (its CoreObject); with
// `drawBareLine` only the path line, plainly. 1, or the first other result of
// a pass. SubReport is cleared for the call and restored; ZDepth ends at 0.
int32_t ProcessPathItems(DoFuncData* context, int32_t drawBareLine);

// The overturn grip lines of the path's sections (up to the first fresh or
// empty one), in the tow-line block's attributes: the answer of the last line
// drawn, 1 when none.
int32_t DrawOverturnGripLines(DoFuncData* context);

// How many drawable blocks of the path are switched on: the path's own items
// (warning symbols and maxima aside) and the blocks of every enabled
// sub-report of its enabled main reports that the vehicle can show.
int32_t CountEnabledReportItems(PathHeader* path);
