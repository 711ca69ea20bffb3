#pragma once
// The swept-envelope engine: the envelope of one span of a path (a run of
// sections driven in one direction) for one outline sub-report (kinds 506
// and 508), its two offsets and their hatches, computed once and kept in the
// sub-report's cache of CachedEnvelopeLine records until the path's change
// stamp moves, and emitted through the draw context.
//
// Statuses: 1 done, 0 the drawing was aborted, -1 a point algorithm failed
// (the failed record is not cached, so the next draw computes again).
#include <cstdint>

#include "DoFuncData.h"
#include "EnvelopeLines.h"
#include "ShapeOutlines.h"

struct PathSection;

// Point algorithms.
constexpr int32_t kEnvelopeModeOriginal = 1;  // angle-based
constexpr int32_t kEnvelopeModeNoTrig = 2;    // sign tests only
constexpr int32_t kEnvelopeModeMathematical = 3;  // named but computes nothing

// The mode for a "UseNoneTrigEnvCode" value: bit 0x1 picks the
// no-trigonometry algorithm for normal drawing, bit 0x2 for fast drawing.
int32_t ChooseEnvelopeMode(int32_t useNoneTrigEnvCode, bool fastDrawing);

// Drops the cache when the path changed (or it holds another path's lines),
// chooses the mode and draws the span from `first` up to `after` (null: to
// the path's end).
int32_t CalcEnvelope(DoFuncData* context, ShapeOutlines* model, PathSection* first, PathSection* after);
int32_t CalcEnvelopeSpan(DoFuncData* context, ShapeOutlines* model, PathSection* first, PathSection* after,
                         int32_t mode);

// Joins side 2 (first to last) and side 3 (last to first) into the record's
// line: points within the tolerance of the last one taken are skipped;
// unless every point is kept, near-collinear points within 150 tolerances
// are merged. 1.
int32_t JoinEnvelopeSides(CachedEnvelopeLine* record, const sPLine* side2, const sPLine* side3, int32_t closed,
                          int32_t keepEveryPoint, double tolerance);

// The cached offset line or hatch of an output (0 the base, 1 and 2 the
// offsets) of the base record's span, computed when missing or when its
// offset, angle or spacing changed.
CachedEnvelopeLine* GetEnvelopeOutputLine(DoFuncData* context, int32_t outputIndex, int32_t offset, int32_t isHatch,
                                          int32_t hatchAngle, int32_t hatchSpacing, CachedEnvelopeLine* base);

// Emits a record (a hatch as segments) with the current attributes' colour
// dimmed to factor / 1000 per cent when the factor is not 0.
int32_t DrawEnvelopeLine(DoFuncData* context, CachedEnvelopeLine* record, int32_t colourFactor);
