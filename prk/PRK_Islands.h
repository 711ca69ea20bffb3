#pragma once
// The hatched polygons of a parking row: islands at the row's ends and
// bends, and the safety zones beside the bays. Every polygon is built point
// by point through AddIslandPolygonPoint, which rounds its corners as it
// goes.
#include <cstdint>
#include <vector>

#include "Parking.h"

// A polygon being built with its working values (none of them filed).
struct IslandPolygon {
  ParkingPolygonDetails* Polygon = nullptr;
  // Takes no points and is deleted when closed: the island keeps its space
  // but is not drawn.
  bool Suppressed = false;
  double PendingRadius = 0;  // the radii of the last point given
  double PendingFallback = 0;
  double FirstRadius = 0;  // the radii of the first point
  double FirstFallback = 0;
};

// A point kept for the second half of a ring.
struct IslandReturnPoint {
  sPoint Point;
  double Radius;
};

// Builds the island polygons of the row by its layout mode. 1.
int32_t BuildParkingRowIslands(ParkingRowDetails* row);
// Builds the safety-zone polygons of the row's bays. 1.
int32_t BuildBaySafetyZonePolygons(ParkingRowDetails* row);

// Appends a point unless it lies within the tolerance of the last one (or
// absurdly far from it) and rounds the corner at the previous last point
// with that point's radii. 1.
int32_t AddIslandPolygonPoint(double tolerance, IslandPolygon* polygon, const sPoint& point, double radius,
                              double fallbackRadius);
// Keeps a point for the way back; the list holds at most `limit` points.
void AddIslandReturnPoint(std::vector<IslandReturnPoint>* list, size_t limit, const sPoint& point, double radius);
// Closes the ring with the return points in reverse order and the first
// point, rounding the closing corner; a suppressed polygon is deleted. The
// caller's polygon is emptied.
int32_t CloseIslandPolygon(double tolerance, IslandPolygon* polygon, std::vector<IslandReturnPoint>* list,
                           double fallbackRadius);
// Rounds the corner before the newest vertex, or with none the closing
// corner at the first vertex. A corner that takes neither radius stays
// sharp.
void RoundIslandPolygonCorner(IslandPolygon* polygon, ParkingPolygonVertex* newest, double radius,
                              double fallbackRadius);
// Rounds the far end of a safety-zone ring, the edge from its last vertex
// back to its first: both corners take the radius, or an end too narrow for
// that becomes a half circle. Nothing for a radius of 0.
void RoundSafetyZoneEnd(IslandPolygon* polygon, double radius);
