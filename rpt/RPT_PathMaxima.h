#pragma once
// Path maximum markers: where along a path the steering or an articulation
// peaks, a wedge opening by the angle (at the steered axle, or at the
// coupling) and a radius line from the steered axle to the centre of the
// turn, drawn with the context's attribute block (the path's maximum
// attributes). The path-items stage runs PathMaximumStep for each kind; the
// markers themselves are complete but no stage draws them yet.
#include <cstdint>

#include "sPoint.h"

struct DoFuncData;
struct PathPoint;

// Marker kinds.
constexpr int32_t kMaximumArticulation = 256;  // a wedge at each coupling
constexpr int32_t kMaximumSteering = 512;      // a wedge at the steered axle
constexpr int32_t kMaximumRadius = 1024;       // a radius line to the turn centre
// Kinds of a line with an arrowhead at each end, which have no values and
// mark nothing.
constexpr int32_t kMaximumArrowLine1 = 2048;
constexpr int32_t kMaximumArrowLine2 = 4096;
constexpr int32_t kMaximumArrowLine3 = 8192;

// Peaks of a magnitude up to this (radians) are not marked.
constexpr double kMaximumMarkerThreshold = 0.01;

// One marker kind's step of the path-items stage: the status it is given,
// nothing drawn.
int32_t PathMaximumStep(int32_t status, DoFuncData* context, int32_t kind);

// Marks every peak of the kind's value along the context's path (its
// CoreObject): the largest value of each run of one sign, when above the
// threshold; `unit` is the coupling's rear unit for the articulation kind.
// 1.
int32_t DrawPathMaximumMarkers(DoFuncData* context, int32_t unit, int32_t kind);
// The kind's marker at one step, with the forward or reverse attributes by
// the step's direction; 1 when the kind applies, -1 otherwise.
int32_t DrawPathMaximumMarker(DoFuncData* context, const PathPoint* step, int32_t unit, int32_t kind);
// The kind's value at a step: the articulation between unit and the unit
// before it, or the steering angle. 1, or -1 when the kind has no value
// there or `value` is null.
int32_t GetPathMaximumAngle(DoFuncData* context, const PathPoint* step, int32_t unit, int32_t kind,
                            double* value);

// The wedge of radius r (the vehicle's width / 5 x 2.5) at the point, from
// the start angle through the sweep: the sink's answer.
int32_t DrawMaximumAngleWedge(DoFuncData* context, const sPoint* point, double startAngle, double sweep);
// An open arrowhead at the tip (arms of the vehicle's width / 5) pointing
// along the line from the other end, or away from it when reversed: the
// sink's answer.
int32_t DrawMaximumArrowHead(DoFuncData* context, int32_t reversed, const sPoint* tip, const sPoint* otherEnd);
// The line between two points, cut to the limit (drawing units, scaled by
// the drawing's unit) when that is shorter; `shortened` tells whether it
// was. The sink's answer; 1 without drawing when a point is missing.
int32_t DrawMaximumLeader(DoFuncData* context, const PathPoint* step, const sPoint* from, const sPoint* to,
                          double limit, int32_t* shortened);
// The radius line from the steered axle A to the turn centre C, its
// arrowhead at A and a cross at C. 1.
int32_t DrawMaximumRadiusLine(DoFuncData* context, const PathPoint* step, const sPoint* axle, const sPoint* centre);
// A line with an arrowhead at each end. 1.
int32_t DrawMaximumArrowLine(DoFuncData* context, const PathPoint* step, const sPoint* first, const sPoint* second);
// A cross of the vehicle's width / 5 across at the point: the first line's
// answer when not 1, else the second's.
int32_t DrawMaximumCross(DoFuncData* context, const sPoint* point);

// Points of the steered unit at a step: its steered axle, its cut-in point,
// and the centre of the turn (-1 for a steering angle of 0). 1 otherwise.
int32_t CalcSteeredAxlePoint(DoFuncData* context, const PathPoint* step, sPoint* point);
int32_t CalcCutInPoint(DoFuncData* context, const PathPoint* step, sPoint* point);
int32_t CalcTurnCentrePoint(DoFuncData* context, const PathPoint* step, sPoint* point);
