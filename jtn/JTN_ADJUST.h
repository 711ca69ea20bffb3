#pragma once
// Creating junctions and arms and adding arms to a junction, with the small
// helpers of junction editing. CreateJunction (1378), CreateJunctionArm
// (1382), DropUnlinkedJunctionArm (1379) and AddJunctionArm (1380) are slot
// services, declared in Slots.h:
//
// - CreateJunction (object number or 0 for the lowest free one, drawing
//   settings, address of the result, kind 20 or 21, standard): a new
//   roundabout or intersection in the drawing's object list, holding one use
//   of the settings, with its number, scale data and name ("Roundabout %1",
//   message 10928, with its number); a roundabout gets its default flags and,
//   with a standard, the standard attached, its island, path and surface
//   values and its design vehicles. -1 without an address or settings; 1
//   and the record kept when the address already holds one; 1 with the
//   address left empty for another kind and when memory runs out.
// - CreateJunctionArm (junction, address of the result, key, name suffix): a
//   new arm with a GUID, named "Arm %1" (message 10940) with the first
//   number no arm of the junction bears, alone or before a suffix (letter
//   case aside), " - " and the suffix after it when one is given, so that
//   arms named after their roads keep numbers of their own; filled from the
//   junction's standard
//   (or the default standard, or built-in values: one lane each way of 3.5 m
//   on 3.0 m road lanes, the default lane arrows); not yet in the junction.
//   -1 without an address or memory.
// - DropUnlinkedJunctionArm (address of an arm): frees an arm that
//   CreateJunctionArm made and that never went into its junction (given up
//   by the user, or refused by AddJunctionArm, which leaves the arm the
//   caller's) with all it owns, and clears the caller's pointer; 1, also for
//   null. Refuses (-1, the arm kept) a record that is no arm and an arm that
//   is in a list or in its junction's arm table.
// - AddJunctionArm (junction, arm, recalculate, picked blend point,
//   alignment to copy in, mode): refuses (-1) with message 10887 when the
//   junction has 16 arms, with message 10223 when the arm's alignment (after
//   the given one is copied in) has zero length, with message 10890 when the
//   blend point lies within 25 m of another arm's, freeing the arm's
//   alignment, and for a record that is not a roundabout or intersection; the
//   junction is unchanged then. Otherwise extends the alignment at both ends
//   by 1 km plus the junction's OuterRadius (not in mode
//   kAddJunctionArmAsFiled, for an arm read from a file), places a picked
//   blend point on the alignment inside the ring of InnerRadius, 0.95
//   OuterRadius and four times the inscribed radius (message 11953 when it
//   moves 1 m or more, unless the mode is kAddJunctionArmPlacedByCaller),
//   numbers the arm after the largest ArmIndex when its
//   own is below 1, appends it to the arm list, asks for a full
//   recalculation and, with recalculate, tells the capacity link (code 2)
//   and recalculates; 1.
// - RemoveJunctionArm (junction, arm, recalculate, skip flags): takes the arm
//   out of the table and list and frees it with its sign locations, sight
//   lines and road markings; also the only arm. -1 with message 10834 for a
//   junction without arms, -1 for an arm of another junction.
// - AdjustJunctionArmBlendPoint (junction, arm, point): the blend point
//   moves to the alignment's point nearest the point (pulled inside
//   OuterRadius) and the adjusted alignment runs from it to the centre.
// - GetMaxArmDeflection (junction, arm): the largest deflection the arm's
//   approach can take, at most the outside radius less 1 m; half the outside
//   radius when it cannot be constructed.
#include <cstdint>

#include "Junctions.h"

// ResetPolyline, which frees a polyline's vertices and clears it, is the
// polyline kernel's (dwg/DWG_pline.h).

// The largest ArmIndex of the junction's arms, walking the arm list (or,
// with fromTable, the table entries that hold an arm); 1 is added to *count
// for each arm seen when count is given. 0 without junction or arms.
int32_t GetMaxArmId(const Junction* junction, bool fromTable, int32_t* count);

// The first arm that is not being freed whose ArmIndex is id: of the arm
// table with fromTable, else of the arm list; null when none.
JunctionArm* FindArmById(const Junction* junction, int32_t id, bool fromTable = false);

// The direction of the arm's intersection point seen from the junction
// centre, in [0, 2 pi) (the blend point's before the first calculation); 0
// without junction or arm.
double GetArmAngle(const Junction* junction, const JunctionArm* arm);

// 100 mm in the junction's drawing units (100 without a junction).
double JunctionLength100mm(const CorvaldCadEntity* junction);

// Design vehicles from the junction's standard (Flags 0x3), the list
// emptied first (all with deleteAll, else those from a standard) with
// deleteFirst; the junction's Flags gain 0x20000. The slot form passes
// deleteFirst for both. -1 without junction.
int32_t AddJunctionDesignVehicles(CorvaldCadEntity* junction, int32_t deleteFirst, int32_t deleteAll);
// The lane arrows of the arm's entry lanes (up to five; those beyond the
// lane count repeat the last): the standard's rows for two to five lanes,
// without one {6}, {3, 4}, {1, 0, 2}, {1, 0, 0, 2}, {1, 1, 0, 2, 2}; one
// lane always {6}.
void SetDefaultLaneArrows(JunctionArm* arm, const JunctionStandard* standard);
// The slip-lane values of the arm's slip-lane type from the standard. 1; -1
// for a missing argument.
int32_t ApplySlipLaneStandard(Junction* junction, JunctionArm* arm, const JunctionStandard* standard);

// The eight marker slots: the point, the midpoint by length of one
// polyline, or the midpoint between the midpoints of two, stored in the
// first free slot. -1 when every slot is used or nothing is given.
int32_t AddJunctionMarker(Junction* junction, int32_t kind, const sPoint* point, const sPLine* first = nullptr,
                          const sPLine* second = nullptr);
// Frees the slots of the kind, every slot for a negative kind.
void ClearJunctionMarkers(Junction* junction, int32_t kind);

// The drag dimensions. Styles: 1 clears flag bits 0x30, 2, 3, 4 set 0x31,
// 0x32, 0x33, 5 sets 0x2, any other 0x30; an object adds 0x1000. The
// three-point form adds 64 (66 for style 3). Each fills the first free of
// the 16 dimensions; -1 for a missing point or when all are in use.
constexpr int32_t kDimensionOneShot = 0x400;  // shown in one drawing pass only
void ClearGripDimensions(Junction* junction);
int32_t SetGripDimensionLinear(Junction* junction, int32_t style, const sPoint* a, const sPoint* b, double value,
                               const char16_t* format, int32_t flags, const void* object);
int32_t SetGripDimensionAlongPolyline(Junction* junction, int32_t style, const sPoint* a, const sPoint* b,
                                      const sPLine* polyline, double value, const char16_t* format, int32_t flags,
                                      const void* object);
// The angular form with the value and its ratio shown alike.
inline int32_t SetGripDimensionAngular(Junction* junction, int32_t style, const sPoint* a, const sPoint* b,
                                       const sPLine* polyline, double value, const char16_t* format, int32_t flags,
                                       const void* object) {
  return SetGripDimensionAlongPolyline(junction, style, a, b, polyline, value, format, flags, object);
}
int32_t SetGripDimensionThreePoint(Junction* junction, int32_t style, const sPoint* a, const sPoint* b,
                                   const sPoint* c, double value, const char16_t* format, int32_t flags);
// True when the junction's style shows element 20017 "Dimensions" while
// the junction is dragged.
bool IsDimensionElementShownWhileDragging(const Junction* junction);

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


// The inter-arm arc of radius EntryExitRadius through the two ends of the
// arm's entry yield line: its apex (radius - h from the chord's middle, at
// right angles to the chord turned by the side sign) and, when asked, its
// centre (h the other way), h being the distance from the chord's middle
// to the centre. -1 without an entry yield line or with a radius shorter
// than half the chord.
int32_t GetArmYieldPoint(const Junction* junction, const JunctionArm* arm, int32_t sign, sPoint* point,
                         sPoint* start);
