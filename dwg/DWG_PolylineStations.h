#pragma once
// Stations: the chainage of each vertex from the first, kept in its Station
// field. A polyline carries valid stations when its first vertex has Station
// 0 and its second a positive Station; a negative Station is unset. A
// station is the sum of the segment lengths (arcs along the arc) from the
// first vertex; the closing segment of a closed polyline has none.
//
// Every operation that takes a vertex requires it to be the polyline's,
// otherwise it returns false. GetPointOnPolylineStation is a service of the
// function table, declared in Slots.h.
#include "lib_dwg.h"

// The vertex's station. The stored stations are trusted when the polyline
// carries them and the vertex's own is positive (or it is the first vertex
// with 0); otherwise every vertex's station is worked out again first.
bool GetsPLineVertexStation(sPLine* polyline, const sPLineVertex* vertex, double* station);
// The stored station when it is set (>= 0); nothing is worked out.
bool GetStoredVertexStation(const sPLine* polyline, const sPLineVertex* vertex, double* station);
// The vertex's station from its predecessor's and that segment's length; a
// first vertex gets 0 and the result is false.
bool SetsPLineVertexStation(sPLine* polyline, sPLineVertex* vertex);
// station(second) - station(first); null vertices are the first and the last.
bool StationDistanceBetweenVertices(sPLine* polyline, const sPLineVertex* firstVertex, const sPLineVertex* secondVertex,
                                    double* distance);
// Walking from the vertex (forwards for a positive distance, else backwards),
// the first vertex whose station differs from the vertex's by at least
// |distance|; remainder is by how much it does.
bool FindsPLineVertexAtStationOffset(sPLine* polyline, const sPLineVertex* vertex, double distance,
                                     sPLineVertex** foundVertex, double* remainder);
// A vertex inserted (or found within the tolerance) at |distance| along from
// the vertex, with its station set.
bool InsertsPLineVertexAtStationOffset(sPLine* polyline, const sPLineVertex* vertex, double distance, double tolerance,
                                       sPLineVertex** newVertex);
// Every vertex's Station becomes 0; true.
bool ClearsPLineStations(sPLine* polyline);
