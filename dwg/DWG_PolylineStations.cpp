// Vertex stations: reading them with lazy recomputation, setting, finding or
// inserting a vertex a distance along, and the station of a point.
#include "dwg/DWG_PolylineStations.h"

#include <cmath>

#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_Segments.h"
#include "lib_dwg.h"

namespace {

// The vertex is the polyline's own, which the caller may change.
sPLineVertex* Mutable(const sPLineVertex* vertex) { return const_cast<sPLineVertex*>(vertex); }

// Writes a running sum over the whole list: each vertex gets the total before its own segment is
// added, so segments of 3 and 4 give stations 0, 3 and 7.
void RecomputeStations(sPLine* polyline) {
  double station = 0.0;
  for (sPLineVertex* v = polyline->FirstVertex; v; v = v->Next) {
    v->Station = station;
    // Starts at zero for each vertex, so a length call that writes nothing adds nothing instead of
    // the preceding segment's length.
    double length = 0.0;
    LengthOfsPLineSegment(v, &length);
    station += length;
  }
}

}  // namespace

// The polyline is not const because a read may rewrite the Station of all its vertices. A polyline
// of one vertex has no second station to check and is worked out again at each read.
bool GetsPLineVertexStation(sPLine* polyline, const sPLineVertex* vertex, double* station) {
  if (!station || !sPLine::VertexBelongs(polyline, vertex)) return false;
  const sPLineVertex* first = polyline->FirstVertex;
  const sPLineVertex* second = first->Next;
  // Stations of 0, 0, 0, as ClearsPLineStations leaves them, fail on the second vertex, and so do
  // negative ones. A later vertex at 0 fails on its own account although the first two pass.
  const bool trusted = first->Station == 0.0 && second && second->Station > 0.0 &&
                       (vertex->Station > 0.0 || (vertex == first && vertex->Station == 0.0));
  if (!trusted) RecomputeStations(polyline);
  // Negated so that a NaN station fails as well as a negative one.
  if (!(vertex->Station >= 0.0)) return false;
  *station = vertex->Station;
  return true;
}

bool GetStoredVertexStation(const sPLine* polyline, const sPLineVertex* vertex, double* station) {
  if (!station || !sPLine::VertexBelongs(polyline, vertex) || !(vertex->Station >= 0.0)) return false;
  *station = vertex->Station;
  return true;
}

// Works from the predecessor alone, so one vertex is brought up to date without touching its
// successors; only when the predecessor's stored station does not pass does the read work out the
// whole list first.
bool SetsPLineVertexStation(sPLine* polyline, sPLineVertex* vertex) {
  if (!sPLine::VertexBelongs(polyline, vertex)) return false;
  const sPLineVertex* previous = vertex->Previous;
  if (!previous) {
    vertex->Station = 0.0;
    return false;
  }
  double station;
  if (!GetsPLineVertexStation(polyline, previous, &station)) return false;
  double length = 0.0;
  LengthOfsPLineSegment(previous, &length);
  vertex->Station = station + length;
  return true;
}

bool StationDistanceBetweenVertices(sPLine* polyline, const sPLineVertex* firstVertex, const sPLineVertex* secondVertex,
                                    double* distance) {
  if (!polyline || !distance) return false;
  double from, to;
  if (!GetsPLineVertexStation(polyline, firstVertex ? firstVertex : polyline->FirstVertex, &from) ||
      !GetsPLineVertexStation(polyline, secondVertex ? secondVertex : polyline->LastVertex, &to))
    return false;
  *distance = to - from;
  return true;
}

// Stations 0, 10 and 25 searched from the first vertex for 12 give the third vertex and a
// remainder of 13. A distance of 0 is met by the start vertex itself, and one that runs past
// either end gives false.
bool FindsPLineVertexAtStationOffset(sPLine* polyline, const sPLineVertex* vertex, double distance,
                                     sPLineVertex** foundVertex, double* remainder) {
  double start;
  if (!GetsPLineVertexStation(polyline, vertex, &start)) return false;
  const bool forwards = distance > 0.0;
  const double wanted = std::fabs(distance);
  for (const sPLineVertex* v = vertex; v; v = forwards ? v->Next : v->Previous) {
    double station;
    if (!GetsPLineVertexStation(polyline, v, &station)) return false;
    const double difference = std::fabs(station - start);
    if (difference >= wanted) {
      if (foundVertex) *foundVertex = Mutable(v);
      if (remainder) *remainder = difference - wanted;
      return true;
    }
  }
  return false;
}

bool InsertsPLineVertexAtStationOffset(sPLine* polyline, const sPLineVertex* vertex, double distance, double tolerance,
                                       sPLineVertex** newVertex) {
  if (newVertex) *newVertex = nullptr;
  sPLineVertex* found;
  double remainder;
  if (!FindsPLineVertexAtStationOffset(polyline, vertex, distance, &found, &remainder)) return false;
  // The found vertex lies the remainder beyond the point: step back towards
  // the start vertex.
  const bool forwards = distance > 0.0;
  sPoint point;
  if (!PolylineSegmentPointAtDistance(found, remainder, forwards, &point)) return false;
  // The segment to insert in starts at the vertex before the found one when walking forwards, and
  // at the found one when walking backwards. A forward distance is positive, so the found vertex
  // has a predecessor there.
  sPLineVertex* made =
      InsertsPLineVertexAtProjectedPoint(polyline, &point, tolerance, forwards ? found->Previous : found, true);
  if (newVertex) *newVertex = made;
  return made != nullptr;
}

// Zeroing the second vertex's station is what makes the next GetsPLineVertexStation work them all
// out again.
bool ClearsPLineStations(sPLine* polyline) {
  if (polyline)
    for (sPLineVertex* v = polyline->FirstVertex; v; v = v->Next) v->Station = 0.0;
  return true;
}

// Measures lengths afresh and neither reads nor writes stored stations. With segments of 10 and 15
// and a point 4 into the second, the result is 14 from the start and 11 from the end.
bool GetPointOnPolylineStation(const sPLine* polyline, const sPoint* point, double* distance,
                               const sPLineVertex* segmentPointIsIn, bool fromPolylineEnd,
                               const sPLineVertex* startVertex) {
  if (!distance) return false;
  *distance = 0.0;
  if (!polyline || !point) return false;
  sPoint at = *point;
  const sPLineVertex* segment = segmentPointIsIn;
  if (segment) {
    if (!sPLine::VertexBelongs(polyline, segment)) return false;
  } else {
    sPLineVertex* found = nullptr;
    if (!ProjectPointOntoPolylineOrNearVertex(polyline, point, false, &at, &found, startVertex, nullptr)) return false;
    segment = found;
  }
  if (!segment->Next) return false;
  double section, along;
  const bool measured = fromPolylineEnd
                            ? LengthOfsPlineSection(polyline, segment->Next, polyline->LastVertex, &section) &&
                                  DistancePointOnPolylineSegmentToEnd(&at, segment, false, &along)
                            : LengthOfsPlineSection(polyline, polyline->FirstVertex, segment, &section) &&
                                  DistancePointOnPolylineSegmentToEnd(&at, segment, true, &along);
  if (!measured) return false;
  *distance = section + along;
  return true;
}
