#pragma once
// Layout of the bays of one row segment: the straight-segment routines
// (PRK_LayoutStraight.cpp) and the curved-segment routines
// (PRK_LayoutArc.cpp). Each routine appends the segment's bays to the row's
// bay list in placement order; numbering and polygons come later.
#include <cstdint>

#include "Parking.h"

// No segment side holds more bays than this, whatever sizes a standard read
// from a file gives.
constexpr int32_t kMaxParkingBaysPerRun = 100000;

// How one bay is put down by AddParkingRowBay.
struct ParkingBayPlacement {
  int32_t VertexBayNumber = 0;
  ParkingLayoutStandardBayType* BayType = nullptr;
  double BayDirection = 0;
  int32_t FirstEnd = 0;  // the end (0 or 1) whose side line starts at the given point
  double WidthDirection = 0;
  // 0: Corner is where the first side line starts. 1: Reference is the
  // middle of the bay's width, or with AcrossRowLine the middle of the side
  // line, which is then centred on the row line.
  int32_t FromReference = 0;
  int32_t AcrossRowLine = 0;
  sPoint Corner{};
  sPoint Reference{};
  double WidthAlongRow = 0;
  double StartZone = 0;
  int32_t SharedZone = 0;
  double EndZone = 0;
  double ZoneDepth = 0;
};

// Makes one bay of the side at the vertex and adds 1 to the counter; the
// bay, or null when it cannot be made.
ParkingBayDetails* AddParkingRowBay(ParkingRowDetails* row, int32_t side, ParkingVertexDetails* vertex,
                                    const ParkingBayPlacement& placement, int32_t* bayCount);

// Straight segments. Each returns 1 and adds the bays made to *bayCount.
int32_t LayoutSideBaysOnStraight(ParkingRowDetails* row, int32_t side, ParkingVertexDetails* vertex,
                                 int32_t* bayCount);
int32_t LayoutAlignedBaysOnStraight(ParkingRowDetails* row, ParkingVertexDetails* vertex, int32_t* bayCount);
int32_t LayoutStaggeredBaysOnStraight(ParkingRowDetails* row, ParkingVertexDetails* vertex, int32_t* bayCount);
int32_t LayoutCentredBaysOnStraight(ParkingRowDetails* row, ParkingVertexDetails* vertex, int32_t* bayCount);
// The side routine (centred: the centred one) with its run starting at the
// given distance along the segment instead of at the start clearance: a
// straight that continues a bend smoothly runs on from the bays before it.
int32_t LayoutBaysOnStraightFrom(ParkingRowDetails* row, int32_t side, bool centred, ParkingVertexDetails* vertex,
                                 double start, int32_t* bayCount);
// Bays alternating between the sides from startSide; *nextStartSide is the
// side the next bay would take. With retry, a segment that takes no bay is
// tried once more from the other side.
int32_t LayoutAlternatingBaysOnStraight(ParkingRowDetails* row, ParkingVertexDetails* vertex, int32_t* bayCount,
                                        int32_t retry, int32_t startSide, int32_t* nextStartSide);

// Curved segments. Each returns the number of bays made.
// The vertex continues the previous segment smoothly; the chords to its
// neighbours go to the optional outputs.
bool IsSmoothParkingVertex(const ParkingVertexDetails* vertex, double* previousChord, double* nextChord);
// One side (sideSelector 1: side 0, 0: side 1) of the segment and those
// continuing it smoothly; aligned in an aligned row of two sides.
int32_t LayoutBaysOnArcSide(ParkingRowDetails* row, ParkingVertexDetails* vertex, int32_t sideSelector,
                            int32_t aligned);
int32_t LayoutBaysOnCurvedSegment(ParkingRowDetails* row, ParkingVertexDetails* vertex);
int32_t LayoutSideBaysOnArc(ParkingRowDetails* row, ParkingVertexDetails* vertex);
int32_t LayoutCentredBaysOnArc(ParkingRowDetails* row, ParkingVertexDetails* vertex);
