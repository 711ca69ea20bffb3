#pragma once
// The head-up display table's record operations and the junction's drag
// dimensions.
#include <cstdint>

#include "HeadUpDisplay.h"

struct Junction;

// Sets the table to 10 columns of 35 lines and points its cell, column-style
// and column-point references at its own arrays; true (false for null).
bool InitHeadUpDisplay(cHeadUpDisplay* table);

// Makes `copy` the source's table: every value, its own copies of the cell
// texts and references into its own arrays; the draw context in hand is not
// copied. The copy is taken to own no cell texts yet (a cleared table, or a
// byte copy whose texts still belong to the source). True; false for a
// missing table.
bool CopyHeadUpDisplay(cHeadUpDisplay* copy, const cHeadUpDisplay* source);

// Frees the cell texts, zeroes the cells, column styles and points, keeps
// only the HudFlags bits 0x400 and 0x800, resets the drawing passes, colours
// and outline, and sets the table up again (InitHeadUpDisplay). Location,
// zoom, rotation, grips and options stay. Nothing for null.
void ClearJunctionHUD(cHeadUpDisplay* table);

// Resets drag dimension n of the junction (its kind to 0, its polyline
// freed); nothing for an n outside the 16 dimensions.
void ClearGripDimensions(Junction* junction, int32_t n);

struct JunctionArm;
struct JunctionArmStripeSet;
struct sPLine;
struct sPoint;
struct JunctionArmIntersectPoints;

// Refreshes the head-up display of the junction, or of one arm (roundabouts
// only). The display content is not built yet: the call is recorded.
void UpdateJunctionHud(Junction* junction, JunctionArm* arm);
// The junction's marker slots of a kind: emptied, or one more marker. Not
// built yet: the calls are recorded.
void ClearJunctionMarkers(Junction* junction, int32_t kind);
void AddJunctionMarker(Junction* junction, int32_t kind, const sPoint* point);
// The smallest offset along the entry's inner definition line at which a
// stripe of the record's angle clears the yield area. Until the stripe
// drawing is built the record's InnerOffset is answered unchanged.
double BuildStripePolyline(Junction* junction, const JunctionArmStripeSet* stripes, const sPLine* innerLine,
                           const sPLine* outerLine, const sPLine* yieldLine, const JunctionArmIntersectPoints* points,
                           int32_t sign);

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
// when drawn or nothing to draw, 0 when the drawing was aborted.
int32_t DrawElementPolyline(DoFuncData* context, Junction* junction, const JunctionArm* arm, int32_t elementId,
                            int32_t colourOverride, const sPLine* polyline);
