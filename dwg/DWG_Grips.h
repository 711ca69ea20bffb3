#pragma once
// Grips: the points that a user picks and drags to edit an object. One grip
// record serves every kind (paths, parking rows, airport stands, junctions,
// warning symbols and the internal drawing's entities); each kind builds its
// grips into a grip list with its define-grips handler. The slot services
// (NewDwgEntityGrip, SelectDwgEntityGrip, the glyphs, the grip drawer ...) are
// declared in Slots.h; the glyph record in DWG_GripGlyphs.h.
#include <cstdint>

#include "Grips.h"

// Builds a grip's tip text: the display name of its entity's kind, a new line,
// message TipID with the previous text as %1, a new line; then TipID is
// negated. Grips without an entity, and grips whose TipID is not positive,
// keep their text. NewDwgEntityGrip builds it for every grip it makes, except
// in a list that asks for its grips' places only (PlacesOnly).
void BuildDwgEntityGripTip(DwgEntityGrip* grip);

// Frees one grip with its tip text, taking it out of its list first.
void DropDwgEntityGrip(DwgEntityGrip* grip);

// The grip size of the current view in drawing units: five pixels.
double CurrentViewGripSize();
