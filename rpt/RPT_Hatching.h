#pragma once
// Hatching of closed areas: parallel lines at an angle (radians) and a
// spacing (internal length units), emitted as straight segments with the
// colour dimmed by a shade factor (0 and 1 leave it; any other f gives
// (|int(100 f)| mod 100) per cent). HatchsPLine, DrawHatchsPLine,
// HatchDataLine, HatchDwgPLine and GetHatchDefaultHatchSpacing are slot
// services, declared in Slots.h:
// - HatchsPLine (result, region, excluded or null, angle, spacing): the
//   segments as consecutive vertex pairs, sorted along each scan line, the
//   lines following each other across the region; an open region is closed
//   by its first point; a scan line with an odd crossing count is skipped;
//   one hatch has at most 10,000 scan lines (the spacing is widened). 1.
// - DrawHatchsPLine (context, hatch, shade): emits every pair, ZDepth
//   restored before each; the last emit's result (1 when nothing).
// - HatchDataLine (context, angle, spacing, shade): hatches the context's
//   PolyLine and emits it.
// - HatchDwgPLine (context, reserved, angle, spacing, shade): hatches the
//   band or outline of LeftLine and RightLine (offset by OffsetDistance with
//   OffsetMode); nothing for shade 0, no spacing or a dragged object.
// - GetHatchDefaultHatchSpacing (path or null): 330,000 up to a vehicle 2 m
//   wide, 495,000 to 4 m, times 1.5 for each of 4, 8, 16 and 32 m exceeded.
#include <cstdint>

#include "DoFuncData.h"

struct CachedEnvelopeLine;

// Fills an envelope cache record with the hatch of a closed line: angle in
// thousandths of a degree, spacing in internal units before the path's scale
// (0: the default spacing). 1.
int32_t HatchEnvelopeLine(DoFuncData* context, CachedEnvelopeLine* record, const sPLine* source, int32_t angle,
                          int32_t spacing);
