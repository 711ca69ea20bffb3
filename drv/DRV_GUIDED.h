#pragma once
// Drives along a track: the track of a section sampled from a picked line
// (its ControllingPLine, one chord of one step per vertex), the searches for
// points on it at a distance behind or ahead of a point, the bogie search,
// and the guided stepping that puts every guided axle and bogie on the
// track. The slot services (GuidedPointList, CreateSectionVertexListUsingFollowPts,
// GetDefaultSafetyReportOffsets, DebugPath) are declared in Slots.h.
#include <cstdint>
#include <string>
#include <vector>

#include "Paths.h"

// The plan distance from Q to the line through P0 and P1, and the position
// of Q's foot along it from P0 (negative behind P0). With clamp set the line
// is the segment: beyond P1 the distance to P1 at position |P0 P1|, before
// P0 the distance to P0 at position 0. P0 = P1 gives the distance to P0.
// Distances are measured in plan, as the vehicles drive: a track at an
// elevation keeps its points at the distances its plan gives.
double DistanceToLine(const sPoint* p0, const sPoint* p1, const sPoint* q, int32_t clamp, double* position);
// The plan distance from Q to the segment P0 -> P1 (bulge b), and the
// position along the segment of its nearest point: a straight segment as
// DistanceToLine clamped; an arc, when Q's bearing from the arc's centre
// lies on the arc, |radius - |OQ|| at the arc length to that bearing, else
// the distance to the nearer end (position 0 at P0, the arc's length at P1).
double DistanceToSegment(const sPoint* p0, const sPoint* p1, double bulge, const sPoint* q, double* position);
// The points of the segment P0 -> P1 (bulge b) at distance R from Q: the
// forward one (the later along the segment) and the backward one, each with
// its found flag and its position along the segment. 1.
int32_t PointsAtDistanceOnSegment(const sPoint* p0, const sPoint* p1, double bulge, const sPoint* q, double r,
                                  sPoint* forward, sPoint* backward, int32_t* forwardFound, int32_t* backwardFound,
                                  double* forwardPosition, double* backwardPosition);
// The arc of a bulged segment: its centre, radius, turn sign (1 anticlockwise)
// and the bearings of its ends from the centre.
struct SegmentArc {
  sPoint Centre;
  double Radius;
  double Sign;
  double Start;
  double End;
};
// A segment for many searches on it: its chord's length and, when bulged and
// of some length, its arc, worked out once.
struct SegmentShape {
  sPoint P0;
  sPoint P1;
  double Bulge;
  double Length;
  SegmentArc Arc;
};
void ShapeOfSegment(const sPoint* p0, const sPoint* p1, double bulge, SegmentShape* out);
// PointsAtDistanceOnSegment on the segment's shape, with the same results.
int32_t PointsAtDistanceOnShape(const SegmentShape& shape, const sPoint* q, double r, sPoint* forward,
                                sPoint* backward, int32_t* forwardFound, int32_t* backwardFound,
                                double* forwardPosition, double* backwardPosition);
// The forward point (ahead) or the backward one of PointsAtDistanceOnShape,
// the same bits, alone; 1 when found, else 0 and a zero point.
int32_t PointAtDistanceOnShape(const SegmentShape& shape, const sPoint* q, double r, bool ahead, sPoint* out);

// A track is walked forwards from its first vertex to its last; behind means
// towards the first. Each search gives the vertex that ends the segment the
// point lies on (none when nothing was found) and the point.
int32_t FindTrackPointBehind(sPLineVertex* from, const sPoint* centre, double distance, sPLineVertex** outVertex,
                             sPoint* outPoint, double* outBearing);
int32_t FindTrackPointAhead(sPLineVertex* from, const sPoint* centre, double distance, sPLineVertex** outVertex,
                            sPoint* outPoint);
// A guided axle (spacing 0) or bogie (wheelsets `spacing` apart) whose pivot
// lies `distance` behind the centre on the track; the bearing runs from the
// wheelset ahead to the one behind. Passes of the pivot search.
int32_t FindBogieOnTrack(sPLineVertex* from, const sPoint* centre, double distance, double spacing,
                         sPLineVertex** outVertex, sPoint* outPivot, double* outBearing, int32_t* passes = nullptr);
// One pass of the bogie search from the vertex; without a centre the pivot is
// the middle of the wheelset chord. -1 when nothing fits.
int32_t GetBogieBearing(const sPoint* centre, double distance, double spacing, sPLineVertex* from,
                        const sPoint* pivot, sPoint* outPivot, double* misfit, double* bearing);
// Stores a bogie bearing in a unit's front or rear bogie angle, turned by
// pi unless reversing. 1.
int32_t SetBogieAngle(int32_t reverse, PathPoint* point, int32_t unitIndex, double bearing, int32_t rearFlag);
// Rebuilds every unit's guided-axle entries for the direction; 1, or -1 when
// a unit collects more than two.
int32_t BuildGuidedAxleTable(PathHeader* path, int32_t reverse);
// Places every unit from the guide unit on the track; 1 when all were
// placed, -1 otherwise. The largest misfit grows.
int32_t GuidedPlaceUnits(PathHeader* path, int32_t reverse, PathPoint* point, int32_t unitIndex, sPLineVertex* vertex,
                         const sPoint* anchor, double anchorOffset, double* misfit);
// Steps a guided section along its track; 1, or -1 when a unit has more
// than two guided entries, a placement failed after the first point or the
// vehicle came out over articulated. The largest misfit grows.
int32_t GuidedSectionSteps(PathHeader* path, PathSection* section, double* misfit, int32_t progress);
// Registers the guided stepping of Command 9 sections.
void RegisterGuidedStepping();
// Takes a point placed on a track into its section: the path's first point
// takes its place when the section begins the path and nothing was placed
// yet, else the point's step and running distance are set and the section
// grows. The point kept is returned through `placed`. 1.
int32_t AcceptTrackPoint(PathHeader* path, PathSection* section, PathPoint* point, int32_t direction, bool first,
                         PathPoint** placed);
// false, with the point marked over articulated, when a unit is articulated
// beyond its limit at the point.
bool CheckArticulation(PathHeader* path, PathPoint* point, PathModel* model);
// Gives the section a model whose path-unit offset type of the direction is
// `type`: the last model when it has it, else a new model from the section
// on (or the last model itself when the section begins it). 1.
int32_t UseSectionOffsetType(PathHeader* path, PathSection* section, int32_t direction, int32_t type);
// The lines DebugPath writes to the debug trace: the path, its main reports
// and each sub-report's outline kind.
std::vector<std::u16string> DebugPathLines(const PathHeader* path);
// The name of a shape-group kind.
const char16_t* GetShapeGroupTypeName(int32_t kind);
