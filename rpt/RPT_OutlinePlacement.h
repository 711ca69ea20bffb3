#pragma once
// Putting outline models into the drawing along a path: the primitive
// builders the placement and other drawers share.
#include <cstdint>
#include <string>

#include "DoFuncData.h"

struct PathPoint;
struct PathSection;

// Emits the context's LeftLine and RightLine (either may be null or empty)
// as polyline primitives. The target is the caller's next polyline when a
// cursor is given and is before `end` (the cursor then advances), else the
// context's OutputLine. With OffsetMode set every vertex is moved by
// OffsetDistance to the left of the way the outline runs (left forwards,
// right backwards); a pair under host product code 5 goes out as two sides
// (PairPart 1) and two end caps (PairPart 0), else as one polyline, left
// forwards then right backwards. 1 when both lines are empty, -1 without a
// context or sink, else the last sink answer.
int32_t EmitSingleLine(DoFuncData* context, int32_t pairFlag, sPLine** cursor, const sPLine* end);

// Emits the context's WorkLine alone (as LeftLine, no RightLine) with the
// given closed flag through EmitSingleLine, then empties it. The result is
// EmitSingleLine's.
int32_t EmitWorkLine(DoFuncData* context, int32_t pairFlag, int32_t closed);

// Fills the placeholders of a label text from the path in hand (the
// context's CoreObject): "##steeringpercentage" becomes the point's physical
// steering as a whole percentage of the maximum lock of the drive model the
// section (else the path's first section, else the path's first model
// forwards) uses for its direction, 0 when that lock is 0, and nothing
// without a point; "##HostData.ObjectNumber" becomes the path's object
// number. Every occurrence is replaced; texts from files are never used as
// formats and may be of any length. 1.
int32_t ExpandLabelPlaceholders(DoFuncData* context, const PathSection* section, const PathPoint* point,
                                const char16_t* text, std::u16string& output);

// Every occurrence of `pattern` in `text` replaced by `replacement` with its
// leading and trailing spaces trimmed.
void ReplaceAllText(std::u16string& text, const std::u16string& pattern, std::u16string replacement);

// The slot service CalculateShapePolyLine (declared in Slots.h) draws an
// outline model at one path point: with StepMode and an accumulator only
// once the accumulated step lengths reach StepSpacing (StepMode 2 at the
// point interpolated where they do); only for the directions the flags allow
// (1 forwards, 2 reverse); each element that its masks and draw flags let
// through, as polyline, circle, arc, arc segment, label or (in the hidden
// testing mode) stretch line. 1 or the first other sink answer; 0 on Abort.

// The path's object number as a text box centred on the point's reference
// location for the direction (0 forwards, 1 reverse), 3 x PathLabelHeight x
// the vehicle's DBUToDUFactor high; numbers of up to two characters are
// ringed by a circle of 1.2 times that height. Nothing while dragging (1);
// else the last sink answer.
int32_t DrawPathNumberLabel(DoFuncData* context, const PathPoint* point, int32_t direction);

struct ShapeOutlines;

// Puts the model (may be null) into the drawing as the context's placement
// asks: the steering graph; a profile, drawn once in its own pose at its
// base point (at the path's start when forced); the discrete placements of
// PlacementFlags, forwards then (unless errored) in reverse; or, along each
// run of forward and then reverse sections of the range (FirstSection up to,
// not including, EndSection), with the attributes of the run's direction,
// envelopes, the path line, loci and outlines at steps. 1 or the first other
// result; -1 without Attributes; 0 on Abort.
int32_t PlaceReportOutlines(DoFuncData* context, ShapeOutlines* model);

// One run of sections of one direction (flags 1 forward, 2 reverse), from
// `first` up to, not including, `after` (null: to the end of the path): its
// sight lines, or its envelope alone in the envelope pass; else its path
// line, the loci of the calculation outlines and the outlines at steps. The
// steps are walked with StepMode and StepSpacing: outside fast drawing from
// the path's end back to its start, once for every run of a direction; in
// fast drawing (the range starting at the remembered section) out from the
// start of the section after it, towards the end and back to the remembered
// section's start, each way with its own spacing.
int32_t PlaceOutlinesOnSpan(DoFuncData* context, ShapeOutlines* model, PathSection* first, PathSection* after,
                            int32_t directionFlags);

// The placements at chosen points that the context's PlacementFlags select
// (the ends of the path, section starts and requests, changes of direction
// and of drive model, listed distances); the errored line for an errored
// item.
int32_t PlaceDiscreteOutlines(DoFuncData* context, ShapeOutlines* model, int32_t directionFlags);

// The vehicle's reference line over the range (the path's start point alone
// without a first section), and with ReportFlags 0x100 the path's number
// along it (0x100 alone: the labels without the line).
int32_t DrawPathLine(DoFuncData* context, PathSection* first, PathSection* after);

// The line from where the vehicle stopped to the targets it did not reach,
// over the sections of the range up to a fresh or command-less one; 1 when
// there is none.
int32_t DrawErroredPathLine(DoFuncData* context, PathSection* first, PathSection* after);
