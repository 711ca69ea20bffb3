#pragma once
// The vehicle-path request of a corridor (VehiclePathData): what a caller
// asks of the corridor centre line (drv/DRV_CorridorPath.h) and what that
// fills in, with the cross-section slices it works on (CorridorSlice); the
// junction route request that begins with it (JunctionPathData); and the
// transition curve: the curve a path's vehicle traces when it turns at full
// lock from a start heading until its steered wheels point along a target
// bearing, which the centre line asks for through the request's trace
// callback.
//
// The request is owned by its caller, zeroed before use (a default-made one
// is); the caller sets what it wants. A field that points to a double
// selects its default when null. Lengths are drawing units, angles radians.
#include <cstddef>
#include <cstdint>

#include "Paths.h"
#include "lib_dwg.h"

struct HostInterfaceData;
struct JunctionRoundabout;
struct VehiclePathData;

using VehiclePathCallback = int32_t (*)(VehiclePathData* data);
using VehiclePathClearanceCallback = int32_t (*)(VehiclePathData* data, double percentageFactor);
using VehiclePathValueCallback = double (*)(VehiclePathData* data);

// CorridorSlice Flags.
constexpr uint32_t kSliceMade = 0x1;
constexpr uint32_t kSliceMoved = 0x2;            // moved by a bend-run repair
constexpr uint32_t kSliceWalkingFirst = 0x8;     // made walking the first edge (repairs: their reference edge)
constexpr uint32_t kSliceSecondEdgeMoved = 0x20;
constexpr uint32_t kSliceBendStart = 0x200;
constexpr uint32_t kSliceBendEnd = 0x400;
constexpr uint32_t kSliceWidened = 0x800;

// One cross-section of a corridor: an element of the request's slice array.
struct CorridorSlice {
  int16_t Index;  // the slice count when it was made
  sPoint FirstEdgePoint;
  sPoint SecondEdgePoint;
  sPoint Centre;
  sPoint WidenedCentre;
  double Gradient;   // bulge of the arc through the neighbouring centres
  double Width;      // distance between the edge points
  double HalfWidth;  // distance of WidenedCentre from the walked edge
  uint32_t Flags;
};
static_assert(sizeof(CorridorSlice) == 136);

// Options.
constexpr uint32_t kCorridorSquareSlices = 0x1;
constexpr uint32_t kCorridorNoRepair = 0x2;
constexpr uint32_t kCorridorKeepGradients = 0x4;
constexpr uint32_t kCorridorWidenBends = 0x8;
constexpr uint32_t kCorridorNoLine = 0x10;
constexpr uint32_t kCorridorReportRepair = 0x100;
constexpr uint32_t kCorridorRepaired = 0x200;

struct VehiclePathData {
  HostInterfaceData* Header = nullptr;  // DrivingConvention (2: keep left) and the scale (0 reads as 1)
  double* BendWindowAfter = nullptr;    // share of the bend window after a slice (0..1); 0.5
  double* BendWindowBefore = nullptr;   // share before it; 0.5
  double* EdgeClearance = nullptr;      // least distance from the second edge; null: ClearanceCallback
  double* ValueReference = nullptr;     // the junction caller's: what ValueCallback writes
  double* BendFactor = nullptr;         // the factor used is the value x 50,000,000
  double* BendPercentage = nullptr;     // applied to the bend shift; 100
  double* SliceLength = nullptr;        // times SliceLengthFactor when that is above 0; 1 m
  double* MinimumRadius = nullptr;      // least radius on a bend run; null: MinimumRadiusCallback
  double* StepRatioLimit = nullptr;     // relative step difference that makes a bend run; 0.2
  PathHeader* Path = nullptr;           // the driven path: its vehicle and last model
  PathModel* Model = nullptr;           // the path's first model, set by the corridor drive
  CorridorSlice* Slices = nullptr;      // owned: a flat array from the heap
  uint32_t Capacity = 0;
  uint32_t Count = 0;
  uint32_t BendWindow = 0;  // slices in the bend window
  double SliceLengthInUse = 0;
  // The trace: TraceCallback drives from TraceStart at TraceStartHeading
  // until the steered wheels point along TraceEndHeading, and returns what
  // the lead unit traced in Trace, ending at TraceEnd.
  sPoint TraceStart{};
  sPoint TraceEnd{};
  double TraceStartHeading = 0;
  double TraceEndHeading = 0;
  double RunTurn = 0;
  sPLine Trace;
  // Trim distances of the corridor path lines: kept before the start point,
  // after it, before the end point and after it.
  double* TrimBeforeStart = nullptr;
  double* TrimAfterStart = nullptr;
  double* TrimBeforeEnd = nullptr;
  double* TrimAfterEnd = nullptr;
  sPLine* ConstructionLine = nullptr;            // the junction caller's construction polyline
  VehiclePathCallback ValueCallback = nullptr;   // the junction caller's: 1 when it wrote ValueReference
  sPLine* CentreLine = nullptr;                  // the result (required)
  sPLine* CorridorDiagnostics = nullptr;         // the corridor drive's, left alone here
  sPLine* WidenedCentreLine = nullptr;           // receives the widened centres (optional)
  sPLine* SliceDiagnostics = nullptr;            // receives a drawing of the slices (optional)
  void* CorridorDrive = nullptr;                 // the corridor drive's own
  // The junction caller's three values.
  int64_t ShowConstruction = 0;
  double CorridorOverrun = 0;
  double CorridorSearchDistance = 0;
  uint32_t Options = 0;
  double DefaultBendFactor = 0;  // when neither BendFactor nor a path model gives one (0 or less: 7.5)
  double SliceLengthFactor = 0;
  double LookBack = 0;   // how far behind the current vertex the partner edge is searched (0 or less: 2 m)
  double LookAhead = 0;  // how far ahead (0 or less: 40 m)
  VehiclePathClearanceCallback ClearanceCallback = nullptr;  // stores through EdgeClearance; 1
  VehiclePathCallback MinimumRadiusCallback = nullptr;       // stores through MinimumRadius; 1
  VehiclePathValueCallback RunWidthCallback = nullptr;
  VehiclePathCallback TraceCallback = nullptr;  // 1 when it traced
};
static_assert(sizeof(VehiclePathData) == 432, "the junction route request begins with it");

// The junction route request: the corridor request, then the junction and
// the entry and exit arm and lane of the route through it.
struct JunctionPathData {
  VehiclePathData Corridor;
  JunctionRoundabout* Roundabout = nullptr;
  int32_t EntryArm = 0;
  int32_t EntryLane = 0;
  int32_t ExitArm = 0;
  int32_t ExitLane = 0;
};
static_assert(offsetof(JunctionPathData, Corridor) == 0 && sizeof(JunctionPathData) == 456);

// Drives a scratch copy of the record's path at full lock towards the side
// of TraceEndHeading; the stepping's status (1: driven to its end), or -1
// when the record or its path is missing or the scratch path cannot be made.
// Trace and TraceEnd show the curve as far as it was driven.
int32_t TransitionCurveCallback(VehiclePathData* data);
