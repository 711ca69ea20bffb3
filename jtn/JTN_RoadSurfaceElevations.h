#pragma once
// The designed level of a roundabout's roundel and the surface-level inputs
// taken from the ground.
//
// The roundel falls outwards from the central island in bands: the apron,
// then (with crown lines on and not island to island) one or two bands up
// to the crown lines, then the outer band to the kerb line. A point inside a
// band falls over the part of the band it has covered, a point beyond it
// over the whole band; on top of that the whole roundel may lean as a plane.
#include <cstdint>
#include <string>
#include <vector>

#include "Junctions.h"

struct sPlineVariableOffsetPoint;
struct DwgEntityGrip;
struct DwgEntityGripList;

// Surface-level flags of a junction (JunctionSurfaceValues::LevelFlags).
inline constexpr int32_t kSurfaceLevelsOn = 0x1;
inline constexpr int32_t kSurfaceKeepCentreLevel = 0x2;
inline constexpr int32_t kSurfacePlaneCrossSlope = 0x4;
inline constexpr int32_t kSurfaceKeepCrossSlopeDirection = 0x8;
// An arm's grade flag (JunctionArm::ElevationFlags): keep the given level
// and grade.
inline constexpr int32_t kArmKeepGivenGrade = 0x1;

// The level of the roundel at the point (drawing units): 0 unless the
// junction is a roundabout with surface levels on. The third argument is
// not read.
double CalcElevationOnRoundelPoint(CorvaldCadEntity* junction, const sPoint* point, int32_t unused);
// The level at radius r from the centre in direction a (radians); 0 with
// levels off.
double RoundelElevationAt(const Junction* junction, double radius, double direction);
// The fall of one band of the given width and slope for a point `remaining`
// beyond the band's start: -min(width, remaining) x slope, and nothing for a
// band without width or slope or a point before it.
double CrossSlopeBandStep(double position, double remaining, double width, double slope);

// Takes the centre level, the direction of the plane's fall and each arm's
// level and grade at its blend point from the ground (or, for an arm with
// both profile references, from that profile), except where a flag keeps
// the given values. A sample the host cannot give keeps the stored value.
// 1; -1 without a junction or with surface levels off.
int32_t SampleSurfaceLevelsFromGround(Junction* junction);
// The direction from the centre of the lowest ground on the circle of the
// outside edge plus the kerb offset (the first of equal lows), turned by pi
// for a negative cross slope; for the roundabout form 0 when the junction is
// not a roundabout. `found` (optional) tells whether any sample was had.
double RoundaboutLowestGroundDirection(Junction* junction, bool* found = nullptr);
double JunctionLowestGroundDirection(Junction* junction, bool* found = nullptr);
// The radius of the centre of circulatory lane n (0 next to the apron);
// false for a lane the roundabout does not have or a radius not above 0.
bool CirculatoryLaneCentreRadius(const Junction* junction, int32_t lane, double* radius);

// ---------------------------------------------------------------------------
// Chainage map
//
// The chainage (distance along the line from its first vertex; arcs by
// their length) of every vertex of one polyline, indexed once by the
// vertex's address in an open-addressed table of five slots per vertex, so
// that the level calculation asks it in constant time. The map holds vertex
// addresses: its polyline must keep its vertices while the map lives, and a
// map lives on the stack of the one operation that levels that line.
class ChainageMap {
 public:
  explicit ChainageMap(const sPLine* polyline);
  ~ChainageMap();
  ChainageMap(const ChainageMap&) = delete;
  ChainageMap& operator=(const ChainageMap&) = delete;

  // The number of slots (5 per vertex; 0 without a table).
  uint32_t SlotCount() const { return count_; }
  const sPLine* Polyline() const { return polyline_; }
  // True and the vertex's chainage; false and 0 when it is not indexed.
  bool Chainage(const sPLineVertex* vertex, double* chainage) const;
  const sPLineVertex* FirstVertex() const;
  const sPLineVertex* LastVertex() const;
  // chainage(next vertex) - chainage(vertex); false unless both are indexed.
  bool SegmentLength(const sPLineVertex* vertex, double* length) const;
  // The chainage of the point's projection onto the line.
  bool ChainageAtPoint(const sPoint* point, double* chainage) const;
  // The chainage of the vertex nearest the point between the section's
  // start and end (a vertex of another line stands for this line's end);
  // with useLastVertex a point within 1e-5 of the last vertex in x and y
  // gives the last vertex's chainage at once.
  bool ChainageNearPoint(const sPoint* point, const sPLineVertex* sectionStart, bool useLastVertex,
                         const sPLineVertex* sectionEnd, double* chainage) const;
  // The chainages of the vertices nearest the point in the first half of
  // the line (up to vertex n / 2) and in the second (from it on).
  bool ChainagesNearPointByHalf(const sPoint* point, double* first, double* second) const;
  // The vertex from start (null: the first) to end (null: the last) at which
  // the line turns most, by the cosine of the turn; false, cosine 1, when
  // none turns.
  bool FindSharpestTurn(const sPLineVertex* start, const sPLineVertex* end, const sPLineVertex** vertex,
                        double* cosine) const;

 private:
  struct Slot {
    const sPLineVertex* Vertex;
    double Chainage;
  };
  void Insert(const sPLineVertex* vertex, double chainage);
  uint64_t Home(const sPLineVertex* vertex) const;
  bool Owns(const sPLineVertex* vertex) const;

  const sPLine* polyline_ = nullptr;
  uint32_t count_ = 0;
  Slot* slots_ = nullptr;
};

// The number of vertices from the first to the last, counting no more than
// the line's vertex blocks can hold (a list whose links run in a circle
// stops there).
uint32_t CountPolylineVertices(const sPLine* polyline);

// ---------------------------------------------------------------------------
// Crown stations and Diroraduv crown lines. Side: 0 the entry side of an
// arm, 1 its exit side.

inline constexpr int32_t kEntrySide = 0;
inline constexpr int32_t kExitSide = 1;

// Crown-line settings (JunctionSurfaceValues::Flags).
inline constexpr int32_t kSurfaceCrownOn = 0x1;
inline constexpr int32_t kSurfaceCrownSecondary = 0x4;
inline constexpr int32_t kSurfaceCrownIslandToIsland = 0x8;
inline constexpr int32_t kSurfaceCrownDiroraduv = 0x100;

bool CrownLinesEnabled(const Junction* junction);
bool IslandToIslandCrown(const Junction* junction);
bool DiroraduvCrownMode(const Junction* junction);
// ApronRadius + fraction x (OutsideETWRadius - ApronRadius).
double CrownRadius(const Junction* junction, double fraction);
// Half the island diameter plus the apron width.
double RoundaboutApronRadius(const Junction* junction);

// The side's crown station and the inner definition line's direction there.
bool GetArmSideCrownStation(const Junction* junction, const JunctionArm* arm, int32_t side, sPoint* station,
                            double* direction);
// The crown offset that leaves at least fraction x |PointA PointB| of the
// alignment beyond the station.
double LimitCrownOffset(const JunctionArm* arm, const JunctionArmIntersectPoints* points, double fraction,
                        double offset);
// The side's cross-slope transition point on the AdjustedAlignment, its
// distances from the alignment's start and to its end, and the alignment's
// direction there. Modes 1-3 leave a vertex at the point in the alignment.
bool GetArmSideTransitionPoint(Junction* junction, JunctionArm* arm, int32_t side, sPoint* point,
                               double* fromStart, double* toEnd, double* direction);
// Chord, or arc length for a bulge; 0 when a vertex is missing.
double VertexSegmentLength(const sPLineVertex* vertex, const sPLineVertex* next);
// Adds {start, a}, every third vertex towards end with (s / D)^1.5 x (b - a)
// and {end, b}, then orders the table along the base line without repeats.
// The new count.
int32_t BuildVariableCrownOffsets(sPlineVariableOffsetPoint* table, int32_t capacity, int32_t* count,
                                  sPLineVertex* start, double a, sPLineVertex* end, double b);
// The three Diroraduv crown lines of the pair (E's entry side, X's exit
// side) into E's surface construction, with each side's crossing of the
// outside edge.
void BuildDiroraduvCrownLines(Junction* junction, JunctionArm* entryArm, JunctionArm* exitArm, double crownRadius);

// ---------------------------------------------------------------------------
// Surface construction lines

// Appends the point with bulge 0, unless the last vertex lies within t of
// it: that vertex then takes the point's x, y and z.
sPLineVertex* AppendPointMerging(sPLine* polyline, double t, const sPoint* point);
bool BuildInterArmArc(Junction* junction, JunctionArm* arm, double step, double radialOffset, sPLine* polyline,
                      bool dropLast);
bool BuildIslandToIslandLine(Junction* junction, JunctionArm* arm, double step, double radialOffset,
                             sPLine* polyline, bool dropLast);
bool InterArmChordClear(const Junction* junction, const JunctionArm* entryArm, const JunctionArm* exitArm);
// Roundel levels for the start vertex (null: the first) and all after it:
// each its own with the roundel's cross slope, else the start's for all.
bool SetRoundelLevelsFrom(Junction* junction, sPLine* polyline, sPLineVertex* start);
bool AppendInterArmArcWithLevels(Junction* junction, JunctionArm* arm, double step, double radialOffset,
                                 sPLine* polyline, bool dropLast);
bool AppendIslandToIslandLineWithLevels(Junction* junction, JunctionArm* arm, double step, double radialOffset,
                                        sPLine* polyline, bool dropLast);
// output = the entry line without its last vertex, then the exit line
// backwards; -1 (output emptied) when either has fewer than two vertices.
int32_t JoinInterArmEdge(sPLine* output, const sPLine* entryLine, const sPLine* exitLine);
// The construction mode: 1 Diroraduv, 2 island to island, 0 arc.
constexpr int32_t kSurfaceModeArc = 0;
constexpr int32_t kSurfaceModeDiroraduv = 1;
constexpr int32_t kSurfaceModeIslandToIsland = 2;
int32_t SurfaceConstructionMode(const Junction* junction);

// ---------------------------------------------------------------------------
// Arm level points (ArmLevelPoints in Junctions.h). Each fills a point
// (x, y, level), zeroed first; false when the arm, its next exit arm or the
// geometry is missing.

bool ArmStartPoint(const ArmLevelPoints* points, sPoint* point);
bool NextArmStartPoint(const ArmLevelPoints* points, sPoint* point);
bool ArmIntersectPoint(const ArmLevelPoints* points, sPoint* point);
bool NextArmIntersectPoint(const ArmLevelPoints* points, sPoint* point);
bool EntryTransitionPoint(const ArmLevelPoints* points, sPoint* point);
bool ExitTransitionPoint(const ArmLevelPoints* points, sPoint* point);
bool EntryCrownStation(const ArmLevelPoints* points, sPoint* point);
bool ExitCrownStation(const ArmLevelPoints* points, sPoint* point);
bool EntryCrownEnd(const ArmLevelPoints* points, sPoint* point);
bool ExitCrownEnd(const ArmLevelPoints* points, sPoint* point);
bool EntryEtwIcdPoint(const ArmLevelPoints* points, sPoint* point);
bool ExitEtwIcdPoint(const ArmLevelPoints* points, sPoint* point);
bool EntryPointF(const ArmLevelPoints* points, sPoint* point);
bool ExitPointF(const ArmLevelPoints* points, sPoint* point);
// Sets the point's level from the approach (entry) or departure (exit)
// gradient between the arm start and the intersect point.
bool InterpolatedLevel(const ArmLevelPoints* points, int32_t side, sPoint* point);
// A crown station whose level came out at exactly 0 while its two
// neighbouring level points lie on one side of 0 takes the level between
// them, read linearly at its x (at its y when the neighbours share their x).
// Any other station, and one between neighbours at the same place, keeps
// its level.
void MendZeroStation(sPoint* station, const sPoint& a, const sPoint& b);
JunctionArm* LevelPointsNextArm(const ArmLevelPoints* points);

// ProjectPointOntoPolylineOrNearVertex (the nearest foot, not the first
// found; the nearest vertex when there is none) of many points on one line,
// each from a vertex of its own to the line's end: the same foot and
// segment, found run by run over the line's segments, passing over the runs
// whose boxes lie farther from the point than the nearest foot found so
// far. Valid while the line is unchanged.
class FootRuns {
 public:
  explicit FootRuns(const sPLine* line);
  bool Project(const sPoint* point, const sPLineVertex* from, sPoint* foot, sPLineVertex** segment) const;

 private:
  static constexpr size_t kRun = 16;
  // A longer line is searched whole.
  static constexpr size_t kMaxRunsSearched = 1024;
  struct Box {
    double minX, minY, maxX, maxY;
    bool always;  // not finite: never passed over
  };
  // The squared distance of the point from the box (0 for one never passed
  // over).
  static double Gap(const Box& box, const sPoint& point);
  const sPLine* line_;
  std::vector<const sPLineVertex*> vertices_;
  std::vector<Box> runs_;
};

// ---------------------------------------------------------------------------
// Surface levels

// Fills E's elevated lines (E active with an entry).
void LevelArmPair(Junction* junction, int32_t armCount, JunctionArm* arm);
struct VerticalTransition {
  bool On;
  double Grade;
  double Radius;
};
inline constexpr int32_t kLevelAlignment = 0;
inline constexpr int32_t kLevelCrown = 1;
bool LevelConstructionLine(Junction* junction, int32_t armCount, const ChainageMap* map,
                           const ArmLevelPoints* points, int32_t mode, const VerticalTransition& entry,
                           const VerticalTransition& exit, sPLine* output);
// Appends the vertices from the cursor with levels interpolated by chainage
// between A and B; the cursor is left on the last vertex appended.
bool InterpolateLevelsBetween(const ChainageMap* map, const sPoint* a, const sPoint* b,
                              const sPLineVertex** cursor, sPLine* output, const sPLineVertex* sectionEnd);
bool RoundelLevelsAlong(Junction* junction, int32_t armCount, const sPoint* target, const sPLineVertex* stop,
                        const sPLineVertex** cursor, sPLine* output);
bool ApplyVerticalCurve(sPLine* output, double anchorLevel, sPLineVertex* vertex, bool fromStart, double grade,
                        double radius);
// Appends the level point unless it lies within 1e-9 (squared) of the last.
sPLineVertex* AppendLevelPoint(sPLine* output, const sPoint* point);

// The edge and slip-lane lines levelled from the pair's reference line
// (the slip lane's outer lines from the elevated alignment). A slip-lane
// line that cannot be levelled is left empty with a warning filed.
// The short form of LevelEdgeLine finds the arm count, the next exit arm,
// the edge's chainage map and E's level points itself.
bool LevelEdgeLine(Junction* junction, JunctionArm* arm, const sPLine* edge, const sPLine* reference, sPLine* output);
bool BuildSlipLaneInnerLineLevels(Junction* junction, JunctionArm* arm, JunctionArm* next, const sPLine* edge,
                                  sPLine* output);
bool BuildSlipLaneOuterLineLevels(Junction* junction, JunctionArm* arm, JunctionArm* next, const sPLine* reference,
                                  const sPLine* inner, sPLine* output);
bool BuildSlipLaneOuterKerbLevels(Junction* junction, JunctionArm* arm, JunctionArm* next, const sPLine* reference,
                                  const sPLine* inner, sPLine* output);
// Both of them, the outer line and then the kerb, each as alone: the
// reference and the inner line are searched through one set of windows and
// feet for both.
void BuildSlipLaneOuterLevels(Junction* junction, JunctionArm* arm, JunctionArm* next, const sPLine* reference,
                              const sPLine* inner, sPLine* outerLine, sPLine* outerKerb);

// ---------------------------------------------------------------------------
// Lines built for the host

// The roundel arc of the radius from arm E's intersect bearing to its next
// exit arm's, as one bulge segment (a full circle of two half-circle bulges
// when the two ends lie within 10 mm); appended to the output. 1.
int32_t BuildInterArmBulgeArc(Junction* junction, JunctionArm* arm, double radius, sPLine* output);
// The distance of E's island-to-island chord from the centre where that
// chord is used, else the outside radius of the circulatory carriageway.
double InterArmChordRadius(const Junction* junction, const JunctionArm* arm);
// Cuts the line's ends back by x (at most a third of its length) along the
// direction from its first to its last vertex. 1; -1 for fewer than two
// vertices.
int32_t ShortenPolylineEnds(sPLine* polyline, double x);
// The point of the circle through V and its two neighbours on the bearing
// of P from that circle's centre (collinear neighbours: the point of the
// segment between them nearest P), its level interpolated between the
// neighbours. 1; -1 when V lacks a neighbour.
int32_t SnapLevelPointToVertexArc(const sPoint* point, const sPLineVertex* vertex, sPoint* output);
// Cuts the source at the vertices nearest E's intersect point (or start)
// and its next exit arm's (or end) into the parts before, between and
// after; with snap the split points are snapped onto the line's arc there.
// The split points go to the point outputs. Always 1.
int32_t SplitLineAtArmPoints(Junction* junction, JunctionArm* arm, bool snap, const sPoint* start, const sPoint* end,
                             const sPLine* source, sPLine* before, sPLine* between, sPLine* after, sPoint* startOut,
                             sPoint* endOut);

// The Diroraduv mode's inter-arm alignment of E: round the roundel from E's
// alignment end to the crown line, along it, round to the next exit arm's
// alignment end, offset by e towards the centre, with roundel levels at its
// ends and the crown's where it follows the crown line. False when a piece
// cannot be built (the crown line must cross the outside edge twice).
bool BuildDiroraduvInterArmAlignment(Junction* junction, JunctionArm* arm, double offset, sPLine* output);
// The crown line of the arm's splitter island cut back a foot at each end:
// whole into `crown`, or, for an island a crossing divides, each half's part
// into `inner` and `outer`. The outputs are emptied first; an island without
// placed corners or with invalid ones gets none. 1; -1 for missing input.
int32_t BuildIslandCrownLines(Junction* junction, JunctionArm* arm, sPLine* crown, sPLine* inner, sPLine* outer);

// One surface line handed to the host: its line (owned by the item), the
// host's key and kind, and the name pattern (%1 the junction's name, %2 the
// arm's).
struct SurfaceLineItem {
  bool Active;
  int32_t Kind;
  sPLine Line;
  int32_t UniqueID;
  const char16_t* Name;
  bool SimplifyIfFlat;
};
inline constexpr int32_t kSurfaceLineRowCount = 26;
// Names handed to the host are cut to this many characters.
inline constexpr size_t kSurfaceLineNameChars = 1000;
// The pattern with %1 and %2 replaced by the two names as plain text.
std::u16string SurfaceLineName(const char16_t* pattern, const char16_t* junctionName, const char16_t* armName);
// Simplifies a line that lies at level 0 everywhere before it goes out.
int32_t SimplifyFlatSurfaceLine(Junction* junction, sPLine* line);
// Hands the active items with lines to the host in order; false at the
// first refusal.
bool OutputSurfaceLineItems(Junction* junction, JunctionArm* arm, SurfaceLineItem* items, int32_t count,
                            int32_t control, void* progress);
// A begin record, every usable arm's 26 surface lines, an end record. 1;
// -1 for a roundabout outside its roundel or when the host refuses a record
// (the end record is still sent).
int32_t OutputRoadSurfaceLines(Junction* junction, int32_t control, void* progress);
// 1 for an erased junction or a record of another kind; -1 for a null
// record or an intersection; else OutputRoadSurfaceLines.
int32_t OutputRoadSurfaceLinesIfRoundabout(CorvaldCadEntity* junction, int32_t control, void* progress);

// ---------------------------------------------------------------------------
// Edge levels

// A level point of an edge: a vertex of the edge with its level.
struct EdgeLevelPoint {
  sPoint Point;
  const sPLineVertex* Vertex;
};
// The level of edge vertex V from the reference line: the reference's level
// where V's normal (left of the edge, right when mirrored) meets the side's
// part of it (from the cursor on, when set), less the plan distance times
// the cross slope. The level is that of the nearer end of the reference
// segment met. False when no reference point is found.
bool LevelFromReference(const sPLine* reference, double slope, const sPLineVertex* V, int32_t side,
                        const sPLineVertex* middle, bool mirrored, double metre, const sPLineVertex** cursor,
                        double* level);
// Appends the edge's vertices from first to last with their levels from
// the reference; false at the first vertex without one.
bool OffsetLevelsAlongReference(const sPLine* edge, const sPLine* reference, double slope, const sPLineVertex* first,
                                const sPLineVertex* last, int32_t side, const sPLineVertex* middle, bool mirrored,
                                double metre, sPLine* output);
// The points of an arm pair that every edge of the pair is levelled to,
// with their levels: the entry transition, the entry and exit points on the
// circulatory edge, the exit transition and the next arm's start. The same
// for every edge of the pair, so found once for all of them.
struct EdgeLevelTargets {
  sPoint EntryTransition, EntryIcd, ExitIcd, ExitTransition, NextStart;
};
bool GetEdgeLevelTargets(const ArmLevelPoints* points, EdgeLevelTargets* targets);
// The six level points of the edge: its start, the entry transition, the
// entry and exit points on the circulatory edge, the exit transition and its
// end. False unless all six are found. The pair's targets are found unless
// given.
bool GetEdgeLevelPoints(Junction* junction, const ChainageMap* map, const ArmLevelPoints* points, int32_t armCount,
                        EdgeLevelPoint Q[6], const EdgeLevelTargets* targets = nullptr);
// Levels the edge line indexed by the map from the pair's reference line
// and the roundel; true when the whole edge was levelled.
bool LevelEdgeLine(Junction* junction, int32_t armCount, JunctionArm* E, JunctionArm* X, const ChainageMap* map,
                   const sPLine* reference, const ArmLevelPoints* points, sPLine* output,
                   const EdgeLevelTargets* targets = nullptr);
// The pair's edge of carriageway and its kerb (each when its map is given),
// each levelled as LevelEdgeLine levels it, from the one reference line:
// what is found along the reference for the one serves the other.
void LevelPairEdges(Junction* junction, int32_t armCount, JunctionArm* E, JunctionArm* X, const ChainageMap* edgeMap,
                    sPLine* edgeOutput, const ChainageMap* kerbMap, sPLine* kerbOutput, const sPLine* reference,
                    const ArmLevelPoints* points, const EdgeLevelTargets* targets);

// ---------------------------------------------------------------------------
// Slip-lane levels

// Findings of the slip-lane levels, filed in the pending warning list.
inline constexpr int16_t kTestSlipLaneOffsideLevels = 278;
inline constexpr int16_t kTestSlipLaneEntryPvi = 279;
inline constexpr int16_t kTestSlipLaneExitPvi = 280;
inline constexpr int16_t kTestSlipLaneNearsideLevels = 281;
inline constexpr int16_t kTestSlipLaneEntryTransitions = 282;
inline constexpr int16_t kTestSlipLaneExitTransitions = 283;
inline constexpr int16_t kTestSlipLaneOuterKerbLevels = 284;

// The slip lane's width: both lanes for a two-lane slip lane.
double SlipLaneWidth(const JunctionArm* arm);
// Every vertex's Station becomes its chainage. False for a null line.
bool AssignVertexChainages(sPLine* line);
// The roundel's level where the line from the point to the centre meets the
// edge of the circulatory carriageway.
bool GetRoundelEdgeLevel(Junction* junction, const sPoint* point, double* level);
// Each vertex from first to last takes the level of its projection onto the
// reference (its section from..to when given, else within the window round
// the vertex) less the plan distance times the slope; a vertex without a
// projection keeps its level. False when a vertex is not the line's.
bool ProjectLevelsWithCrossSlope(const sPLine* reference, double slope, double window, const sPLineVertex* from,
                                 const sPLineVertex* to, sPLine* line, sPLineVertex* first, sPLineVertex* last);
// The same with a slope that changes linearly in chainage from the start
// slope at first to the end slope at last.
bool ProjectLevelsWithVaryingCrossSlope(const sPLine* reference, double startSlope, double endSlope, double window,
                                        sPLine* line, sPLineVertex* first, sPLineVertex* last);
// The vertex of the line across from the side's merge point (or curve
// point) on the reference line, inserted when missing. `arm` is the entry
// arm for the entry side, the exit arm for the exit side.
bool FindSlipLaneMergeVertex(Junction* junction, JunctionArm* arm, bool entry, const sPLine* reference, sPLine* line,
                             sPLineVertex** vertex);
bool FindSlipLaneCurveVertex(Junction* junction, JunctionArm* arm, bool entry, const sPLine* reference, sPLine* line,
                             sPLineVertex** vertex);
// The vertex the side's region (or curve) transition distance from the
// vertex: forwards for the entry region, backwards for the entry curve,
// by the direction flag for the exit.
bool InsertSlipLaneTransitionVertex(Junction* junction, JunctionArm* arm, bool entry, sPLine* line,
                                    sPLineVertex* vertex, sPLineVertex** out, bool forwards);
bool InsertSlipLaneCurveTransitionVertex(Junction* junction, JunctionArm* arm, bool entry, sPLine* line,
                                         sPLineVertex* vertex, sPLineVertex** out, bool forwards);
// True when the chainage between the merge and curve vertices exceeds the
// side's two transition distances; else, when reporting, warning 282/283.
bool CheckSlipLaneTransitionSpace(Junction* junction, JunctionArm* arm, bool entry, sPLine* line,
                                  sPLineVertex* merge, sPLineVertex* curve, bool report);
bool SetSlipLaneEntryKerbLevels(Junction* junction, JunctionArm* arm, const sPLine* P2, const sPLine* P3, bool report,
                                sPLineVertex* joint, sPLine* line);
bool SetSlipLaneExitKerbLevels(Junction* junction, JunctionArm* arm, const sPLine* P2, const sPLine* P3, bool report,
                               sPLineVertex* joint, sPLine* line);
// Joins the entry and exit parts into the line and levels both halves from
// the centre line P3 and the inner line P2.
bool BuildSlipLaneKerbLevels(Junction* junction, JunctionArm* entryArm, JunctionArm* exitArm, const sPLine* P3,
                             const sPLine* P2, const sPLine* entryPart, const sPLine* exitPart, bool report,
                             sPLine* line);
// The source's levels onto the target from its first vertex to the point
// (entry) or from the point to its last vertex (exit); the vertex at the
// point.
bool MatchKerbSectionLevels(const sPLine* source, const sPoint* point, bool entry, double tolerance, sPLine* target,
                            sPLineVertex** vertex);
// The vertex of the line nearest the point, from `from` up to and with `to`
// (null: the end); the first found on a tie.
const sPLineVertex* NearestVertexBetween(const sPLineVertex* from, const sPLineVertex* to, const sPoint& point);

// The four level vertices of one side of a slip-lane line, where its cross
// slope starts or stops changing: the merge vertex and the region
// transition's other end, the curve vertex and the curve transition's
// other end. On the entry side the line's order is merge, region, curve
// transition, curve; on the exit side curve, curve transition, region,
// merge.
struct SlipLaneLevelVertices {
  sPLineVertex* Merge = nullptr;
  sPLineVertex* Region = nullptr;
  sPLineVertex* CurveTransition = nullptr;
  sPLineVertex* Curve = nullptr;
};
// The level vertices of a slip-lane kerb line, inserted where missing:
// entry, the vertex the region transition distance after the merge vertex;
// exit, the one the curve transition distance after the exit curve vertex.
// With `all`, the side's four level vertices too.
bool ApplySlipLaneKerbLevelsEntry(Junction* junction, JunctionArm* arm, const sPLine* reference, sPLine* line,
                                  sPLineVertex** vertex, SlipLaneLevelVertices* all = nullptr);
bool ApplySlipLaneKerbLevelsExit(Junction* junction, JunctionArm* arm, const sPLine* reference, sPLine* line,
                                 sPLineVertex** vertex, SlipLaneLevelVertices* all = nullptr);
// The ticks that mark, across one side of a slip lane, where its kerb
// levels start and stop changing: at each end of a transition whose two
// cross slopes differ, from the level vertex of the kerb across to the
// slip lane's inner line. `arm` is the owner for the entry side, the exit
// arm for the exit side; the ticks are kept in that arm and found again
// only when the kerb, its levels or the side's transitions change. The
// number of ticks (0 without a slip lane or when none is found).
int32_t SlipLaneKerbLevelTicks(Junction* junction, JunctionArm* arm, bool entry);
// The owner's slip-lane line of the part (inner or outer definition line,
// outer kerb) joined from its entry half and the next exit arm's exit half,
// with chainages: the line the levels and their vertices are found on.
// False when either half is empty or they do not meet.
bool JoinSlipLaneHalves(Junction* junction, const JunctionArm* owner, sPLine JunctionArmCalculatedLines::*part,
                        sPLine* line);

// ---------------------------------------------------------------------------
// Crown and transition grips

inline constexpr int32_t kGripArmEntryTransition = 180;
inline constexpr int32_t kGripArmExitTransition = 181;
inline constexpr int32_t kGripCrownPrimary = 400;
inline constexpr int32_t kGripCrownSecondary = 401;
inline constexpr int32_t kGripCrownEntryOffset = 402;
inline constexpr int32_t kGripCrownExitOffset = 403;
inline constexpr int32_t kGripCrownEntryFraction = 404;
inline constexpr int32_t kGripCrownExitFraction = 405;

// The crown grips of the circulatory carriageway: on their crown circles,
// towards the first arm that has an entry followed by one with an exit.
bool GetRoundelPrimaryCrownGripPoint(const Junction* junction, sPoint* point, double* bearing);
bool GetRoundelSecondaryCrownGripPoint(const Junction* junction, sPoint* point, double* bearing);
// The side's crown station; false for a dropped arm, and for the exit one
// also outside the Diroraduv mode.
bool GetEntryCrownStationGripPoint(const Junction* junction, const JunctionArm* arm, sPoint* point, double* direction);
bool GetExitCrownStationGripPoint(const Junction* junction, const JunctionArm* arm, sPoint* point, double* direction);
// The point at the side's crown fraction from PointA to PointB (a third for
// an absent side or outside the Diroraduv mode).
bool GetArmApproachCrownGripPoint(const Junction* junction, const JunctionArm* arm, sPoint* point, double* bearing);
bool GetArmDepartureCrownGripPoint(const Junction* junction, const JunctionArm* arm, sPoint* point, double* bearing);
// A foot beyond the side's inner definition line, across from its
// transition point.
bool GetArmTransitionGripPoint(Junction* junction, JunctionArm* arm, int32_t side, sPoint* point);
// Stores what a dragged crown grip (400-405) sets. 1; -1 for another kind,
// a missing arm or input.
int32_t ProcessCrownLineGrip(Junction* junction, const DwgEntityGrip* grip, const sPoint* point);
// -1 unless the record is a roundabout.
int32_t ProcessCrownLineGripIfRoundabout(CorvaldCadEntity* junction, const DwgEntityGrip* grip, const sPoint* point);
// The side's transition distance (180 entry, 181 exit) from the dragged
// point's foot on the alignment to its end. 1; -1 for missing input.
int32_t ProcessArmTransitionGrip(Junction* junction, JunctionArm* arm, int32_t kind, const sPoint* point);
// The crown grips, while the crown lines are in use and drawn: the
// circulatory lines' (400 unless island to island, 401 for a secondary line
// that is not island to island), then in the Diroraduv mode each table
// arm's four (402-405); and an arm's transition grips (180, 181).
void AddRoadSurfaceGrips(Junction* junction, DwgEntityGripList* list);
void AddArmRoadSurfaceGrips(Junction* junction, JunctionArm* arm, int32_t slot, DwgEntityGripList* list);
