#pragma once
// Construction helpers shared by the steps of the junction calculation and
// by the junction drawing: scaled lengths, diagnostic lines, the tightest
// arc on a polyline, the fastest-line offsets, crossing lines, splitter
// island edges, the kerb-radius arc centre, the roundel width test, the
// design vehicle's swept radius and the fastest-line speed text.
//
// Lengths are doubles in drawing units; a null junction counts as a length
// scale of 1.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Junctions.h"

// DiagnosticSwitches bits.
constexpr int32_t kDiagnosticEntryBody = 0x1;
constexpr int32_t kDiagnosticExitBody = 0x2;
constexpr int32_t kDiagnosticAlignments = 0x4;
constexpr int32_t kDiagnosticTestVehiclePath = 0x200;
// Each splitter island's corner centres with spokes to their tangent points.
constexpr int32_t kDiagnosticIslandCorners = 0x1000;
constexpr int32_t kDiagnosticKeepLines = 0x20000000;
// With the test vehicle path: its corridor edges are not shown.
constexpr int32_t kDiagnosticTestPathQuiet = 0x200000;
// The arms a test path may leave by: not dropped, not without an exit.
constexpr int32_t kTestPathExitMask = kArmExcluded | kArmNoExit;

// The arm's arc segment length (millimetres; 300 without an arm or when
// unset) in drawing units.
double GetArmScaledLength(const Junction* junction, const JunctionArm* arm);
// How far from the junction centre the straight runs of an arm's lines are
// sampled at that length: the blend point (the inner search circle, or where
// the user fixed it) and twice the arm search length beyond it, which holds
// every construction along the arm. Farther out a straight run keeps its
// ends only.
double GetArmSampledReach(const Junction* junction, const JunctionArm* arm);
// Millimetres in the object's drawing units.
double GetPhysicalDistancemm(const CorvaldCadEntity* object, double millimetres);

// The 0-based index of the vertex that starts the segment of the line
// nearest the point, with that nearest point in *nearest when asked; -1 (and
// *nearest untouched) for an empty line.
int32_t NearestSegmentVertexIndex(const sPLine* line, const sPoint* point, sPoint* nearest);

// True while the junction is dragged or one of its grips is; false for null.
bool IsJunctionBeingDragged(const Junction* junction);

// The next free diagnostic slot (none once 16 are used); emptying them all;
// copying a line into the next slot while DiagnosticSwitches keeps lines.
sPLine* NextDiagnosticLine(Junction* junction);
void ClearDiagnosticLines(Junction* junction);
void CopyToDiagnosticLine(Junction* junction, const sPLine* line);

// The point at distance x from the line's end, walking back, with the
// direction of its segment (later vertex to earlier) turned by sign x pi/2.
// False when the line is shorter than x.
bool PointAtDistanceAlongPolyline(const sPLine* line, double x, int32_t sign, sPoint* point, double* angle);

// The tightest arc through three points of the line span s long (a vertex,
// the point s/2 along and the point s along), trying each vertex from
// startVertex (the first when null) to endVertex (the last when null). With
// a centre given, a limit x > 0 excludes arc centres within the circle
// (centre, x), x < 0 those outside (centre, |x|). 1 with the radius, the
// middle point and the centre of the winner (the earlier on ties); -1 with
// nothing written.
int32_t FindTightestArcOnPolyline(const sPLine* line, double* radius, sPoint* middle, sPoint* centre, double span,
                                  const sPLineVertex* startVertex, const sPLineVertex* endVertex, double limit,
                                  const sPoint* limitCentre);

// The junction's fastest-line settings with the island, entry and exit
// offsets clamped to the room the circulatory carriageway and the given
// arms' entry (entryArm) and exit (exitArm) leave.
void ClampFastestLineOffsets(const Junction* junction, const JunctionArm* entryArm, const JunctionArm* exitArm,
                             JunctionFastestLineSettings* out);

// The offset pieces the fastest-path boundary lines are joined from, kept
// over one calculation of a roundabout's fastest paths: an arm's entry
// (exit) side takes part in the path to (from) every other arm, and its
// piece is the same offset of the same line each time. A piece is kept
// under everything its offset is made from (the line, the vertices and the
// offsets), so a piece asked for again is a copy of the same points. The
// lines offset must stay unchanged while the pieces are in use.
class FastestPathBoundaryPieces {
 public:
  FastestPathBoundaryPieces();
  ~FastestPathBoundaryPieces();
  FastestPathBoundaryPieces(const FastestPathBoundaryPieces&) = delete;
  FastestPathBoundaryPieces& operator=(const FastestPathBoundaryPieces&) = delete;

  // SortedPolylineIntersections, the first time for each line, vertices and
  // offsets; again a copy of that answer.
  bool Offset(sPLine* out, const sPLine* source, sPLineVertex* const* vertices, const double* offsets,
              int32_t count, double tolerance);
  // The kept piece itself (made the first time it is asked for), to be read
  // and not changed; null when SortedPolylineIntersections gives none or for
  // more vertices than a piece keeps.
  const sPLine* KeptPiece(const sPLine* source, sPLineVertex* const* vertices, const double* offsets, int32_t count,
                      double tolerance);
  // GetInnerDefinitionLineVertexAtPoint of the side, found once.
  sPLineVertex* YieldVertex(const Junction* junction, const JunctionArm* arm, const JunctionArmSideValues* side);
  // The vertex MinDistanceTosPLine gives for the line and a vertex's point
  // (null when it gives none), found once.
  sPLineVertex* NearestVertex(const sPLine* line, const sPLineVertex* to);

 private:
  struct Piece;
  std::vector<std::unique_ptr<Piece>> pieces_;
  std::vector<std::pair<const JunctionArmSideValues*, sPLineVertex*>> yields_;
  struct Nearest {
    const sPLine* line;
    const sPLineVertex* to;
    sPLineVertex* vertex;
  };
  std::vector<Nearest> nearest_;
};

// The fastest-path boundary lines between the entry arm's entry and the
// exit arm's exit (polyline items, struct id 834, the caller's to free), or
// null when a line they need is missing. Pieces (optional) keeps the offset
// pieces for the other paths of the same calculation.
struct DwgEntityPLine;
DwgEntityPLine* BuildFastestPathInnerBoundary(Junction* junction, JunctionArm* entryArm, JunctionArm* exitArm,
                                              double chord, FastestPathBoundaryPieces* pieces = nullptr);
DwgEntityPLine* BuildFastestPathOuterBoundary(Junction* junction, JunctionArm* entryArm, JunctionArm* exitArm,
                                              double chord, FastestPathBoundaryPieces* pieces = nullptr);

// The crossing's inner and outer lines across the carriageway between the
// kerb a and the line b (c a fallback for either), placed Offset back from
// a's end; see the notes with the definition. angleOverride (optional)
// replaces the direction found on the line: the crossing is built at it, and
// it is the angle reported.
bool BuildCrossingLines(JunctionArmCrossing* crossing, const sPLine* a, const sPLine* b, const sPLine* c,
                        int32_t sideSign, double* angle, const double* angleOverride);
// The exit crossing that continues the entry crossing across the splitter
// island; false, nothing written, unless all four of its points are found.
bool BuildContinuationCrossing(Junction* junction, JunctionArm* arm);
void UpdateCrossingGripPoints(JunctionArmCrossing* crossing);

// An edge of the arm's splitter island on the roundabout side: kind 0 the
// arc about the centre between the two OuterETWICDIntersect points, 1 the
// arc from entry to exit PointA through IntersectPoint, 2 the arc between
// the OuterETWICDIntersect points through the entry PointA.
void BuildSplitterIslandEdge(const Junction* junction, const JunctionArm* arm, sPLine* out, int32_t kind);
// Empties a side's inner, outer and centre lines and its 16 lane lines.
void ClearSideCalculatedLines(JunctionArmCalculatedLines* lines);

// The centre of the kerb-radius arc (radius c, the kerb offset by b + c) of
// a side; stored as the side's PointBArcCentre. The start vertex of the
// kerb's segment nearest it, or null.
sPLineVertex* FindKerbRadiusArcCentre(const Junction* junction, const JunctionArm* arm,
                                      JunctionArmIntersectPoints* points, const sPLine* kerb, int32_t sign,
                                      double offset, double radius, sPoint* point, sPoint* centre);
sPLineVertex* FindKerbRadiusArcCentreForSide(const Junction* junction, const JunctionArm* arm,
                                             JunctionArmSideValues* side, int32_t sign, double offset, double radius,
                                             sPoint* point, sPoint* centre);

// Every table arm's entry and exit width is at most 1.1 x the inscribed
// radius. The first form answers false for anything but a roundabout.
bool IsRoundaboutWithinRoundel(const Junction* junction);
bool IsRoundaboutWithinRoundel2(const Junction* junction);

// The design vehicle's outer swept radius from the inner one (mode 0) or the
// inner from the outer (mode 1); 1, or -1 when the vehicle cannot turn so.
int32_t CalcDesignVehicleSweptRadius(const JunctionDesignVehicle* vehicle, double* outerRadius, double* innerRadius,
                                     int32_t mode);

// n + (n - 1) + ... + 1; 0 below 1.
int32_t TriangularNumber(int32_t n);

// A speed (in the drawing's speed unit) as text: message id with the number
// and the unit's name, or the two joined by a blank for an id <= 0; size is
// the output's size in bytes. Below 0 the number reads "< 0", above
// 160 km/h "> " and that limit; both give -1, else 1.
int32_t FormatJunctionValue(const Junction* junction, double value, char16_t* out, int32_t size, int32_t messageId);

// Runs the junction's test vehicle path when DiagnosticSwitches asks: from
// lane 0 of the first table arm with an entry to lane 0 of the next arm
// with an exit, its corridor and path in the diagnostic lines.
void CalculateJunctionTestVehiclePath(Junction* junction);
