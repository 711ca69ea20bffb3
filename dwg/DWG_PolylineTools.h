#pragma once
// Polyline tools for lists: joining the polylines of a list end to end, the
// area of a closed polyline with bulge arcs, and the release of the lists of
// named host objects. IntegratePolylinesList, PolylineArea,
// DropNamedCadObjectData and DropNamedCadObjectLList are services of the
// function table, declared in Slots.h.
//
// IntegratePolylinesList (list of DwgEntityPLine, tolerance,
// allowOpposingPolylineDirectionAtJoins, priorityPolyLine): two polylines
// meet where an end of one lies within the tolerance of an end of the other
// in both x and y. Each polyline is joined to the one whose start meets its
// end (and, when opposing directions are allowed, to one whose start meets
// its start or whose end meets its end, reversing it); chains of joins are
// followed to their end, and a ring of joins is followed once round. The
// polylines of a chain are appended to its head, in order; the absorbed
// elements are unlinked from the list and left to the caller, their polylines
// without the vertex that repeats the joint. With a priority polyline its
// chain is joined first and its links win over others. The result is the
// number of elements absorbed.
//
// PolylineArea: the area enclosed by a polyline closed by its flag or by a
// last point within 1e-6 of its first; false for an open polyline.
#include "lib_dwg.h"

// The same area signed: positive where the polyline runs counter-clockwise.
bool PolylineSignedArea(const sPLine* polyLine, double* area);
