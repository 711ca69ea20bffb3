#pragma once
// The outer kerbs of a roundabout arm's sides (the kerb on the far side of
// the carriageway from the splitter island), their joins at the corners
// between neighbouring arms, and the grips that edit them.
//
// A side's kerb runs along its source line (the slip lane's outer definition
// line when the side's slip-lane owner has slip lanes, else the side's outer
// definition line) at the side's own kerb offset, then tapers over a 1:n
// taper to the offset at the roundabout end (the owner's slip-lane outer
// kerb offset, else the junction's), rounded at both ends of the taper. The
// values that do not fit are clamped in place, so the stored arm shows the
// kerb drawn: negative offsets become 0, a ratio of 0 or less 0.001, and a
// taper that does not fit the line is shortened and its values rewritten.
//
// Sides: entrySide 1 the entry, 0 the exit. The entry side's slip-lane owner
// is the arm itself, the exit side's the arm's preceding entry arm.
#include <cstdint>

#include "Junctions.h"

// Warnings of radii the kernel could not fit (entry outer, entry inner,
// exit outer, exit inner).
inline constexpr int16_t kTestEntryKerbTaperOuterRadius = 225;
inline constexpr int16_t kTestEntryKerbTaperInnerRadius = 226;
inline constexpr int16_t kTestExitKerbTaperOuterRadius = 235;
inline constexpr int16_t kTestExitKerbTaperInnerRadius = 236;

// Grip kinds of a side's outer kerb.
inline constexpr int32_t kGripOuterKerbOffset = 900;
inline constexpr int32_t kGripOuterKerbTaperOffset = 901;
inline constexpr int32_t kGripOuterKerbTaperLength = 902;

// The side's OuterCurbLine. For the entry side the pair of arms is the arm
// and its next exit arm, for the exit side the preceding entry arm and the
// arm; a pair arm that does not allow its movement gets its kerb emptied and
// the result is false. Otherwise the flare kerb of a slip lane that adjusts
// the kerb offset with its flare, else the plain kerb with its taper.
bool CalculateArmOuterKerb(Junction* junction, JunctionArm* arm, int32_t entrySide);
bool CalculateArmOuterKerbSide(Junction* junction, JunctionArm* arm, int32_t entrySide);
bool CalculateArmOuterKerbWithSlipLane(Junction* junction, JunctionArm* arm, int32_t entrySide);

// Rounds the corner between the end of lineB and the start of lineA with a
// fillet of radius r (r <= 0: no fillet, the lines are only joined). With
// merge lineA's vertices go after lineB's and lineA becomes a copy of the
// joined line; without, lineB's vertices go after lineA's. False only when
// r > 0 and no fillet exists.
bool JoinKerbLinesWithFillet(sPLine* lineA, sPLine* lineB, double radius, double tolerance, bool merge);

// The corner between entryArm's entry kerb and exitArm's exit kerb: an arc
// split at its middle when the kerbs end more than 300 mm apart, else both
// end at their midpoint. False when either kerb is missing.
bool JoinOuterKerbsAtCorner(Junction* junction, JunctionArm* entryArm, JunctionArm* exitArm);
// The same where entryArm's slip lane comes between them: both kerbs are
// trimmed where they cross near the entry kerb's end (or where one end
// nearly touches the other kerb). True when a trim was made.
bool JoinOuterKerbsAtSlipLane(Junction* junction, JunctionArm* entryArm, JunctionArm* exitArm);

// The side's kerb source line (the slip lane's outer definition line when
// the owner has slip lanes, else the outer definition line); null without
// an arm.
sPLine* KerbSourceLine(const Junction* junction, JunctionArm* arm, int32_t entrySide);
// The kerb offset at the roundabout end of the side.
double KerbRoundaboutEndOffset(const Junction* junction, JunctionArm* arm, int32_t entrySide);

// Grips. The point functions are false when the side is not usable, its
// source line is missing or a point cannot be found; the taper grips are
// neither placed nor moved when the owner's slip lane adjusts the kerb with
// its flare.
bool GetOuterKerbOffsetGripPoint(Junction* junction, JunctionArm* arm, int32_t entrySide, sPoint* point);
bool GetOuterKerbTaperOffsetGripPoint(Junction* junction, JunctionArm* arm, int32_t entrySide, sPoint* point);
bool GetOuterKerbTaperLengthGripPoint(Junction* junction, JunctionArm* arm, int32_t entrySide, sPoint* point);
// A dragged kerb grip of the kind (900-902) on the arm: the side is the one
// the point lies on; the point may be moved to where the grip goes. 1 when
// the kind's handler succeeded, -1 for a missing argument, a point that is
// not finite, another kind or a failed handler (nothing changed).
int32_t ProcessOuterKerbGrip(Junction* junction, JunctionArm* arm, int32_t kind, sPoint* point);
int32_t ProcessOuterKerbOffsetGrip(Junction* junction, JunctionArm* arm, sPoint* point);
int32_t ProcessOuterKerbTaperOffsetGrip(Junction* junction, JunctionArm* arm, sPoint* point);
int32_t ProcessOuterKerbTaperLengthGrip(Junction* junction, JunctionArm* arm, sPoint* point);
