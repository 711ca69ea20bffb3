#pragma once
// Small polyline services of the junction code that the geometry layer uses.
#include "lib_dwg.h"

// The deflection at a vertex in radians: the angle between the chord into it
// (from its predecessor) and the chord out of it (to its successor), from 0
// (straight on) to pi (turning back). Bulges are ignored; a chord of no
// length is used as it is, which gives pi/2. 0 for a null vertex or one
// without both neighbours.
double SegmentBulgeAngle(const sPLineVertex* vertex);

// Releases the polyline's vertices and vertex blocks and zeroes its header,
// Closed included; nothing for a null polyline.
void ResetPolyline(sPLine* polyline);
