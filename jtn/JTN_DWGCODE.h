#pragma once
// The handler table of the junction kind of drawing object.
#include <cstdint>

struct StyleAttrib;

// Registers the kind's handler record in the object-kind registry (once per
// record); 1.
int32_t RegisterJunctionEntityFunctions();

// The layer-name handler of junctions: the style's layer-name prefix with its
// first "#" replaced by the junction's number, then the attribute's layer
// name appended (a name starting with "+") or in its place (any other name);
// a referenced drawing's name and "|" before it. "0" and -1 when the style
// has no prefix. The buffer holds 1,024 characters.
int32_t GetJunctionStyleLayerName(void* object, StyleAttrib* attribute, char16_t* layerName, int32_t* flag);

// DrawJunction (slot 1403): a roundabout draws its road markings (the rest
// of a junction's drawing is not drawn yet); 1, 0 when the context was
// aborted. GetJunctionLayerName (slot 1409): the junction
// style's layer name of the context's core object (the style's own layer
// without a component), as GetJunctionStyleLayerName gives it. Both are
// declared in Slots.h.
