#pragma once
// Arm alignments from picked lines and the simple junction sub-commands of
// the interactive roundabout commands. Slot services, declared in Slots.h:
//
// - SetJunctionArmAlignment (1383: arm, drawing polyline): the arm's
//   alignment becomes a copy of the polyline's vertices; -1 for a missing
//   argument.
// - JunctionProcessArmAlignment (1385: junction, picked points as FollowPts
//   nodes, out polylines 1 and 2, out count): the picked line with its
//   corners rounded at 0.3 m, cut at the junction's InnerRadius circle into
//   alignments that run towards the centre: the whole line (count 1) when
//   it stays outside, the part outside (count 1) when one end lies inside,
//   the parts before and after the circle, the second reversed (count 2),
//   when it passes through; 0 when no vertex lies outside. The result is
//   always -1: the count tells what was made.
// - UpdateJunctionArmAlignment (1395: junction, ArmIndex, polyline,
//   recalculate, compare only, skip flags): compare only: 1 when the arm's
//   alignment differs from the polyline in any vertex (bulge, x, y, z) or in
//   their number, -1 when equal or there is no such arm; else the alignment
//   is replaced, the blend point placed on the new line nearest the old one
//   and the junction recalculated when asked: 1, -1 for no such arm.
// - JunctionProcessSimpleCommand (1386: junction, code, cursor, test): the
//   roundabout sub-commands 5004-5036 on the arm whose sector holds the
//   cursor; while the junction is dragged (a preview) the removals only
//   mark what would go. With test set only says whether the code is
//   available (1) or not (-1). -1 for anything but a roundabout.
#include <cstdint>

#include "Junctions.h"

// The arm whose sector holds the point: over the arm table (arms in
// angular order, an arm claiming the point between its yield-line rays
// first) or over the arm list. Null when none.
JunctionArm* FindJunctionArmAtPoint(const Junction* junction, const sPoint* point, bool fromTable);

// How far along the arm's entry the cursor lies, measured from the entry
// PointF1: 0 on the junction side of the intersection point; between the
// centre and the line across the arm `offset` on from the blend point, the
// distance to the cursor's foot on the entry inner definition line; beyond
// it, the distance to the first vertex of the entry outer definition line.
double CursorDistanceAlongArm(const Junction* junction, const JunctionArm* arm, const sPoint* cursor, double offset);

// The part of the polyline between two distances along it, arcs kept as
// arcs; false when nothing of it lies between them.
bool CopyPolylineRange(const sPLine* polyline, double from, double to, sPLine* output);
