#pragma once
// Creating junctions and arms and adding arms to a junction, with the small
// helpers of junction editing. CreateJunction (1378), CreateJunctionArm
// (1382) and AddJunctionArm (1380) are slot services, declared in Slots.h:
//
// - CreateJunction (object number or 0 for the lowest free one, drawing
//   settings, address of the result, kind 20 or 21, standard): a new
//   roundabout or intersection in the drawing's object list, holding one use
//   of the settings, with its number, scale data and name ("Roundabout %1",
//   message 10928, with its number); a roundabout gets its default flags. The
//   standard is not attached yet. -1, and the caller's pointer untouched,
//   when the pointer already holds a record, the settings are missing, the
//   kind is another or memory runs out.
// - CreateJunctionArm (junction, address of the result, key, name suffix): a
//   new arm with a GUID, named "Arm %1" (message 10940) with the first
//   number no arm of the junction bears (letter case aside), " - " and the
//   suffix after it when one is given; not yet in the junction. -1 without
//   an address or memory.
// - AddJunctionArm (junction, arm, recalculate, picked point, alignment to
//   copy in, mode): refuses (-1) with message 10887 when the junction has 16
//   arms, with message 10223 when the arm's alignment (after the given one is
//   copied in) has zero length, freeing the arm's alignment in both cases, and
//   for a record that is not a roundabout or intersection. Otherwise extends
//   the alignment at both ends by 1 km plus the junction's OuterRadius along
//   its end directions (not in mode kAddJunctionArmAsFiled, for an arm read
//   from a file, whose alignment was extended when it was first added),
//   numbers the arm after the largest ArmIndex when its
//   own is below 1, appends it to the arm list (not the table), sets bit 0x2
//   of the junction's sight-line option flags and clears its recalculation
//   state; 1.
#include <cstdint>

#include "Junctions.h"

// ResetPolyline, which frees a polyline's vertices and clears it, is the
// polyline kernel's (dwg/DWG_pline.h).

// The largest ArmIndex of the junction's arms, walking the arm list (or,
// with fromTable, the table entries that hold an arm); 1 is added to *count
// for each arm seen when count is given. 0 without junction or arms.
int32_t GetMaxArmId(const Junction* junction, bool fromTable, int32_t* count);

// The arm of the list whose ArmIndex is id, or null.
JunctionArm* FindArmById(const Junction* junction, int32_t id);

// The direction of the arm's blend point seen from the junction centre, in
// [0, 2 pi); 0 without junction or arm.
double GetArmAngle(const Junction* junction, const JunctionArm* arm);

// True for the records of the two junction kinds (struct ids 1500, 1506).
bool IsJunctionRecord(const void* record);

// -1 for left-hand traffic (driving convention 2), else +1.
int32_t DrivingSideSign(const Junction* junction);

// The compass word of the arm's sector (message 10785 + (ArmNameIndex and
// 15)) within capacity characters; empty for a null arm.
void ArmCompassDirectionText(const JunctionArm* arm, char16_t* text, int32_t capacity);

// The straight-section length of the arm's alignment: the construction
// triangle length when the section is extended, plus the additional length.
double GetArmStraightSectionLength(const JunctionArm* arm);

// The interim move of an arm's deviation point (grip 113): the arm's
// DeviationPoint becomes the point; nothing else changes yet. 1; -1 without
// arm or point.
int32_t ProcessArmDeviationGrip(Junction* junction, JunctionArm* arm, const sPoint* point);
