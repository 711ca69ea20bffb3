#pragma once
// The junction's drag dimensions (the head-up display table's record
// operations are agencode/AGENCODE_HeadUpDisplay.h's).
#include <cstdint>

#include "HeadUpDisplay.h"
#include "agencode/AGENCODE_HeadUpDisplay.h"
#include "jtn/JTN_Hud.h"

struct Junction;

// Resets drag dimension n of the junction (its kind to 0, its polyline
// freed); nothing for an n outside the 16 dimensions.
void ClearGripDimensions(Junction* junction, int32_t n);

struct JunctionArm;
struct JunctionArmStripeSet;
struct sPLine;
struct sPoint;
struct JunctionArmIntersectPoints;

// The head-up display content (UpdateJunctionHud ...) is jtn/JTN_Hud.h's.

// ---------------------------------------------------------------------------
// Drawing an element of the junction's display style

struct DoFuncData;
struct EntityAttribDetails;
struct StyleAttrib;
struct sPLine;

// The element's style attribute when the junction shows it in its present
// state (attribute flag 0x4 while dragged, else 0x1); null otherwise and for
// ids below 1.
const StyleAttrib* IsJunctionElementVisible(const Junction* junction, int32_t elementId);
// Clears the caller's record, fills it from the element (colour 5 and kind
// 21 without one; a negative colour override replaces the colour with its
// absolute value) and makes it the context's current attributes; 1.
int32_t SetJunctionElementAttributes(DoFuncData* context, Junction* junction, int32_t elementId,
                                     int32_t colourOverride, EntityAttribDetails* attributes);
// Emits the polyline (its arcs as chords) with the element's attributes; 1
// when drawn or nothing to draw, 0 when the drawing was aborted. A closed
// polyline given a hatch point is hatched too, the point's x, y and z being
// the hatch angle, spacing and shade.
int32_t DrawElementPolyline(DoFuncData* context, Junction* junction, const JunctionArm* arm, int32_t elementId,
                            int32_t colourOverride, const sPLine* polyline, const sPoint* hatch = nullptr);

// Emits a circle with the element's attributes; 1, 0 when aborted.
int32_t DrawElementCircle(DoFuncData* context, Junction* junction, int32_t elementId, int32_t colourOverride,
                          const sPoint* centre, double radius);
// Emits the polyline with its arcs kept as arc primitives and its straight
// runs as open polylines (a closed polyline's run ends back at its first
// vertex); while the junction is dragged, vertices on the spot of the last
// one kept are left out and a next vertex's z beyond 1e8 counts as 0. 1, 0
// when aborted.
int32_t DrawPolylineWithArcs(DoFuncData* context, Junction* junction, const sPLine* polyline);
// The same with the element's attributes; a closed polyline given a hatch
// point is hatched as DrawElementPolyline does.
int32_t DrawElementPolylineWithArcs(DoFuncData* context, Junction* junction, int32_t elementId, int32_t colourOverride,
                                    const sPLine* polyline, const sPoint* hatch = nullptr);
// A text of the element: its corner points 1 m from the point at -135 and
// +45 degrees. 1, 0 when aborted.
int32_t DrawElementText(DoFuncData* context, Junction* junction, int32_t elementId, const char16_t* text,
                        const sPoint* point, double height, double width, double angle);
// From the centre points[0], the corners of a rectangle `length` along the
// angle and `width` across: [1] and [3] at +length/2, [2] and [4] at
// -length/2, [1] and [2] on the side at angle - 90 degrees. -1 without
// points.
int32_t HalfWidthRectangle(sPoint* points, double angle, double length, double width);
// A rectangle emitted filled, then as its outline; the context's fill flag
// is restored.
int32_t DrawFilledRectangle(DoFuncData* context, const sPoint& centre, double angle, double length, double width);
// The add (kind 1), remove (2) and refused (3) symbols of the junction's
// marker slots; true when any slot is in use.
bool DrawJunctionPickMarkers(DoFuncData* context, Junction* junction);
// A two-point line with the element's attributes (as they are for 0).
void DrawSignPostSymbol(DoFuncData* context, const sPoint* from, const sPoint* to, int32_t elementId,
                        Junction* junction);
// The layer of the element in hand (GetJunctionLayerName), "0" when none.
int32_t JunctionLayerNameCallback(DoFuncData* context, char16_t* text);

// DrawJunction (slot 1403, declared in Slots.h): nothing (-1) for a missing
// or suppressed (Flags 0x1) or erased junction, for a grips-only pass and
// while pick markers are shown (only they are drawn); otherwise the drag
// dimensions (one-shot ones are freed after this pass), a roundabout's body
// (DrawRoundabout) and, within its roundel, its road markings. 1 when the
// body was drawn, -1 for an intersection, 0 when the drawing was aborted.

// The body of a roundabout (jtn/JTN_DrawRoundabout.cpp); 1, 0 when aborted.
int32_t DrawRoundabout(DoFuncData* context, Junction* junction);

// ---------------------------------------------------------------------------
// Places the design check puts its warnings at

// The head-up display's default place: in the middle of the largest gap
// between the arms, just outside the inscribed circle (a tenth of its radius
// beyond it). 1 when the point was moved there; -1 without a junction, a
// point or a gap (the point is kept).
int32_t GetHudDefaultLocation(const Junction* junction, sPoint* point, int32_t reserved);
// The point of a rumble-strip (grip kinds 160-164) or speed-stripe (170-174)
// grip on the stripes in use: the start of the first, the second, the last
// but one and the last stripe, and the end of the first. 1 when the point
// was set; -1 for another kind, no stripes or no point (the point is kept).
int32_t GetStripeGripPoint(const Junction* junction, sPoint* point, const JunctionArmStripeSet* stripes,
                           int32_t gripKind);
