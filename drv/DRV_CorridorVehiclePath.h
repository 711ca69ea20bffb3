#pragma once
// The centre line of a drive along a road-design corridor: the lane's path
// lines at the start point (and at an end point), joined when the two lie on
// different baselines (through a connecting feature line, an "extender", or
// where the two lanes' lines cross), trimmed to the stretch around the
// points and handed to the corridor centre-line construction
// (DRV_CorridorPath.h). Distances are drawing units.
#include <cstdint>

#include "drv/DRV_Corridor.h"

struct VehiclePathData;

// TrimPathEnds flags: cut the first path line beyond the second's end.
constexpr int32_t kTrimPathEnds = 0x2;

// Mode 0: the drive starts at the point; mode 1: the point ends a drive
// whose start mode 0 made before. The centre-line construction's result (1
// with the request's CentreLine rebuilt and copied to the corridor's vehicle
// path), or -1.
int32_t CreateVehiclePath(cCorridorData* corridor, int32_t mode, const sPoint* point, VehiclePathData* request);

// The corridor's first path line becomes the drive path's offside path, the
// second its nearside path.
void CopyPathLines(cCorridorData* corridor, cDrivePathData* drive);

// Cuts both path lines round the drive path's point by the request's trim
// distances of the start (index 0) or end (1); whether a line was cut.
bool TrimPathLines(cCorridorData* corridor, const VehiclePathData* request, int32_t index, const cDrivePathData* drive,
                   bool before, bool after);

// With kTrimPathEnds, when the two path lines end more than x apart, the
// first is cut x beyond its point abreast of the second's end; whether it
// was cut.
bool TrimPathEnds(cCorridorData* corridor, double x, int32_t flags);

// Cuts the line at the point x along it from its point nearest p: before
// (what precedes goes) or after (what follows goes); `keep` keeps the cut
// point as the new end. Whether the line was cut (not when the cut point
// lies outside the line).
bool TrimsPLineAtPoint(sPLine* line, const sPoint* p, double x, bool before, bool keep);

// Joins the start and end drive paths into the joined one; whether it could.
bool BuildCompositeEnvelope(cCorridorData* corridor, const VehiclePathData* request);

// The connecting feature line between the start and end path lines of kind
// 1 (offside) or 2 (nearside), ends within `gap`; whether one was found (the
// joined path line is then in the joined drive path).
bool FindPathExtenders(cCorridorData* corridor, int32_t kind, double gap, double tolerance);

// The baseline (other than `skip`, suiting drive mode `mode`) holding the
// feature line with an end nearest the point, with that line and its code.
cBaseLine* FindNearestFilletBaseline(cCorridorData* corridor, const sPoint* point, int32_t mode, sPoint* out,
                                     DwgEntityPLine** line, int32_t* code, const cBaseLine* skip);

// Where line B meets line A past the point of A nearest q (by at least
// `least`), else where B's start extended backwards or A's end extended
// forwards meets the other, else where the lines of A's last and B's first
// segment cross; `largest` above 0 bounds the extension. Whether they meet.
bool FindIntersection(const sPLine* a, const sPLine* b, const sPoint* q, sPoint* crossing, double least,
                      double largest);

// Copies the source's points lying after `from` and before `to` along it
// (from the start, to the end, when not given) into the target; the
// source's points nearest them are returned.
void TruncatePLine(sPLine* target, const sPLine* source, const sPoint* from, const sPoint* to, sPoint* fromOut,
                   sPoint* toOut);

// Of a vertex and its neighbour (previous one towards the end, next one
// otherwise), the one that bounds the point across the segment's normals.
sPLineVertex* FindVertex(sPLineVertex* vertex, const sPoint* point, bool towardsEnd);

// The vertex of the list nearest the polyline (testing every `step` of
// length along the list when above 0), its nearest polyline point and the
// distance.
void FindClosestPointsOn2PLines(const sPLine* list, const sPLine* polyline, double step, sPoint* onList,
                                sPoint* onPolyline, double* distance);
