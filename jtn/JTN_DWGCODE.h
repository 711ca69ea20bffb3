#pragma once
// The handler table of the junction kind of drawing object.
#include <cstdint>

struct CorvaldCadEntity;
struct StyleAttrib;

// Registers the kind's handler record in the object-kind registry (once per
// record); 1.
int32_t RegisterJunctionEntityFunctions();

// The layer name of a junction's element, at most `capacity` characters
// with its end (longer names are cut): "0", or the style's layer template
// with its first "#" replaced by the junction's number; the element's layer
// text appended (one starting with "+") or in its place (any other); a
// referenced drawing's name and "|" before it. 1 when the style has a
// template, else -1 (the name is written either way).
constexpr int32_t kJunctionLayerNameChars = 512;
int32_t BuildJunctionLayerName(CorvaldCadEntity* junction, const char16_t* elementText, char16_t* layerName,
                               int32_t capacity);

// The layer-name handler of the junction kind: BuildJunctionLayerName with
// the attribute's layer text, into a buffer of 1,024 characters.
int32_t GetJunctionStyleLayerName(void* object, StyleAttrib* attribute, char16_t* layerName, int32_t* flag);

// GetJunctionLayerName (slot 1409): BuildJunctionLayerName of the context's
// core object for the element whose attributes the context holds, into a
// buffer of 512 characters. DrawJunction (slot 1403) is the junction
// drawing's (jtn/JTN_DRAW.cpp). Both are declared in Slots.h.
