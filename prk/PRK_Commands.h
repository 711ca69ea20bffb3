#pragma once
// The row operations that grips, the road cut and the join share: extending
// or trimming a row to a point, inserting and removing vertices with their
// special-bay overrides, and transforming a row by a matrix.
// ExtendParkingRow and TransformParkingRow are slot services, declared in
// Slots.h.
#include <cstdint>

#include "Parking.h"

// A new vertex after `vertex` (at the start for none), at the point of the
// vertex it follows; the overrides of later vertices move up by one. Null
// without a row.
ParkingVertexDetails* InsertParkingVertexAfter(ParkingRowDetails* row, ParkingVertexDetails* vertex);
ParkingVertexDetails* InsertParkingVertexAtStart(ParkingRowDetails* row);
// Removes the vertex with its overrides and the bays laid out on its
// segment; the overrides of later vertices move down by one. 1; -1 for a
// vertex not of the row.
int32_t DropParkingRowVertex(ParkingRowDetails* row, ParkingVertexDetails* vertex);
// The 1-based position of the vertex in its row; 0 when it is not there.
int32_t ParkingVertexPosition(const ParkingRowDetails* row, const ParkingVertexDetails* vertex);
