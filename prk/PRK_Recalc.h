#pragma once
// Recalculation of a parking row and the geometric rules that the layout,
// the islands, the drawing and the grips share: the direction and length of
// a segment, the corner lines at the vertices, the clearances a side keeps
// at a vertex, the sizes of the bay at a side position and the points of a
// bay's side lines. RecalcParkingRow, GetParkingRowSideValues,
// GetParkingVertexAngle, GetBaySidePoints and GetBayBoxPoints are slot
// services, declared in Slots.h.
//
// Every length is in drawing units (stored values times the row's distance
// factor, a factor of 0 counting as 1); angles are radians.
#include <cstdint>
#include <unordered_map>

#include "Parking.h"

// Effective layout modes.
constexpr int32_t kParkingModeIndependent = 0;
constexpr int32_t kParkingModeAligned = 1;
constexpr int32_t kParkingModeStaggered = 2;
constexpr int32_t kParkingModeCentred = 3;
constexpr int32_t kParkingModeAlternateFrom0 = 6;
constexpr int32_t kParkingModeAlternateFrom1 = 7;

// Island flags of a vertex and of island data.
constexpr int32_t kIslandAtVertex = 0x01;     // the vertex's own flags: an island stands here
constexpr int32_t kIslandTakesShare = 0x10;   // the island grows by a share of the leftover length
constexpr int32_t kIslandOwnData = 0x20;      // the vertex's own flags: use its own island data
constexpr int32_t kIslandSplitSides = 0x40;   // the vertex's own flags: one ring per side beside a footpath
constexpr int32_t kIslandNotHatched = 0x80;   // the island keeps its space but is not drawn

// Safety-zone flags.
constexpr int32_t kSafetyZoneDrawn = 0x08;
constexpr int32_t kSafetyZoneShared = 0x40;

// Bay type flags read by the layout besides those of Parking.h.
constexpr int32_t kBayTypeStretch = 0x2;

// The sizes of the bay at one position of a side.
struct ParkingBayValues {
  ParkingLayoutStandardBayType* BayType = nullptr;
  double Length = 0;
  double Width = 0;
  double WidthAlongRow = 0;  // the width divided by the side's SinBayAngle
  int32_t Stretch = 0;
  int32_t SharedZone = 0;
  double ZoneDepth = 0;
  double FirstZoneWidth = 0;  // the zone before the bay
  double FirstZoneAlongRow = 0;
  double SecondZoneWidth = 0;  // the zone after it
  double SecondZoneAlongRow = 0;
};

// Rows recalculated one after another while this lives (a road cut across
// every row of a drawing) report their bay counts and have their standard's
// use counts recounted once, when it ends, instead of once a row: both walk
// every row of the drawing. The last row recalculated is the one reported,
// as it would have been. Batches nest; the outermost one reports.
class ParkingRecalcBatch {
 public:
  ParkingRecalcBatch();
  ~ParkingRecalcBatch();
  ParkingRecalcBatch(const ParkingRecalcBatch&) = delete;
  ParkingRecalcBatch& operator=(const ParkingRecalcBatch&) = delete;
  // Whether a batch takes over the row's report (RecalcParkingRow's end).
  static bool Defer(ParkingRowDetails* row, bool tooLong);
};
// The status line and the bay-count dialog after a row's recalculation.
void ReportRecalculatedRow(ParkingRowDetails* row, bool tooLong);

// The row's distance factor, 1 for 0.
double ParkingRowFactor(const ParkingRowDetails* row);
// Points closer than this (1 mm) are one point.
double ParkingTolerance(const ParkingRowDetails* row);

int32_t ParkingRowVertexCount(const ParkingRowDetails* row);
ParkingVertexDetails* NextParkingVertex(const ParkingVertexDetails* vertex);
ParkingVertexDetails* PreviousParkingVertex(const ParkingVertexDetails* vertex);

// The effective layout mode of the row (the constants above).
int32_t GetParkingRowLayoutMode(const ParkingRowDetails* row);
// Depth, bay angle and interlock of one side, from its bays and the mode.
void CalcParkingRowSideGeometry(ParkingRowDetails* row, int32_t side);
// Lays out every segment. 1, or -1 when a curved segment got no bay: the
// layout stops there and the later segments stay empty.
int32_t PlaceParkingRowBays(ParkingRowDetails* row);

// The bay at a position (vertex number and bay number, both from 1; 0 and 0
// for the side's default) of a side. False without a row or side.
bool GetParkingBayValues(const ParkingRowDetails* row, int32_t side, int32_t vertexNumber, int32_t bayNumber,
                         ParkingBayValues* values);

// Length of the segment from the vertex to the next: the arc length of a
// bulged segment, else the chord; 0 at the last vertex.
double GetParkingSegmentLength(const ParkingVertexDetails* vertex);

// The island data in force at a vertex: its own with flag 0x20, else the
// standard's bend island at an inner vertex, else its end island.
const ParkingIslandData* GetVertexIslandData(const ParkingLayoutStandard* standard,
                                             const ParkingVertexDetails* vertex);
// The island at the vertex takes a share of the leftover length.
bool IslandTakesShare(const ParkingRowDetails* row, const ParkingVertexDetails* vertex);

// Absolute direction of the line bounding the side's bays at the vertex;
// the angle relative to the row and its sine go to the optional outputs.
double ParkingCornerLineAngle(const ParkingRowDetails* row, const ParkingVertexDetails* vertex, int32_t side,
                              double* relative, double* relativeSine);
// Points on the corner line at the footpath edge and at the bays' outer edge.
void ParkingInnerCornerPoint(const ParkingRowDetails* row, const ParkingVertexDetails* vertex, int32_t side,
                             sPoint* point);
void ParkingOuterCornerPoint(const ParkingRowDetails* row, const ParkingVertexDetails* vertex, int32_t side,
                             sPoint* point);
// Points on the corner line at 4/3 and 5/3 of the side's full depth.
void ParkingCornerHandlePoints(const ParkingRowDetails* row, const ParkingVertexDetails* vertex, int32_t side,
                               sPoint* first, sPoint* second);

// The length along the segment that a side keeps free at the vertex: at the
// start of the vertex's own segment, and at the end of the segment ending
// at the vertex. Island widths and the slant of the corner line count.
double ParkingSegmentStartClearance(const ParkingRowDetails* row, int32_t side, const ParkingVertexDetails* vertex);
double ParkingSegmentEndClearance(const ParkingRowDetails* row, int32_t side, const ParkingVertexDetails* vertex);
// The length along the row that an island at the vertex keeps free of bays
// beyond the corner line: the wider of its widths (half of each at a bend)
// and its gap; 0 without an island.
double ParkingVertexIslandRoom(const ParkingRowDetails* row, const ParkingVertexDetails* vertex);

// The aisle width of a side, along the row for angled bays.
double ParkingSideAisleWidth(const ParkingRowDetails* row, int32_t side);

// The middle of the aisle of a run of bays from first to last: half an aisle
// beyond their entrances (beyond their backs for the back side of a centred
// row), halfway between the run's ends. The flow arrow and the travel
// direction grip of the run stand there. `start`, when given, receives the
// aisle point level with the run's first bay.
sPoint ParkingRunAisleMiddle(ParkingRowDetails* row, ParkingBayDetails* first, ParkingBayDetails* last, int32_t side,
                             bool back, sPoint* start = nullptr);

// The first (last) bay in list order of the side (any for -1) and vertex
// (any for null); with needFirst only a numbered bay whose type has flag
// 0x4, with needLast going on to one that also has flag 0x8.
ParkingBayDetails* FindFirstParkingBay(const ParkingRowDetails* row, int32_t side, const ParkingVertexDetails* vertex,
                                       bool needFirst, bool needLast);
ParkingBayDetails* FindLastParkingBay(const ParkingRowDetails* row, int32_t side, const ParkingVertexDetails* vertex,
                                      bool needFirst, bool needLast);

// The first and last bays in list order of every vertex and side of a row,
// found in one walk over its bays: what FindFirstParkingBay and
// FindLastParkingBay (needFirst and needLast false) answer, without a walk
// of the whole list at every question, which cost a row its bay count once
// for every segment. Valid while the row's bay list stays as it was.
class ParkingBayEnds {
 public:
  explicit ParkingBayEnds(const ParkingRowDetails* row);
  // The side (any for -1) and vertex (any for null) as for the walks.
  ParkingBayDetails* First(int32_t side, const ParkingVertexDetails* vertex) const;
  ParkingBayDetails* Last(int32_t side, const ParkingVertexDetails* vertex) const;

 private:
  // Slot 0 any side, 1 side 0, 2 side 1.
  struct Ends {
    ParkingBayDetails* First[3] = {nullptr, nullptr, nullptr};
    ParkingBayDetails* Last[3] = {nullptr, nullptr, nullptr};
  };
  const Ends* EndsOf(const ParkingVertexDetails* vertex) const;

  const ParkingRowDetails* row_;
  Ends any_;
  std::unordered_map<const ParkingVertexDetails*, Ends> byVertex_;
};

// The direction from the row into the bay.
double ParkingBayDepthDirection(const ParkingRowDetails* row, const ParkingBayDetails* bay);
// The side (0 or 1) a bay stands on.
int32_t ParkingBaySide(const ParkingBayDetails* bay);

inline double MirrorAngle(double angle) { return 3.14159265358979323846 - angle; }
