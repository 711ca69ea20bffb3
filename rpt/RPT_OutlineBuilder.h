#pragma once
// The outline builder: turns a path's vehicle (its spine and its library
// shapes) into the elements of an outline model (RPT_OutlineModel.h) for one
// drawing request. GetShapeOutLine (a slot service, Slots.h) is the entry;
// the pieces it is made of are declared here for one another and for tests.
//
// Frames: every element is in the local frame of a unit of the spine, x
// growing towards the rear (the front of a unit at lower x, the nose of a
// vehicle towards -x), y positive on the left of the unit's heading.
//
// Request kinds (negative codes). Whole-vehicle kinds draw once; every other
// kind walks the units from the last to the first.
#include <cstdint>
#include <initializer_list>
#include <span>

#include "ShapeOutlines.h"
#include "Slots.h"
#include "SpineVehicle.h"

struct LibraryFileDetails;
struct ObjectMapEntry;
struct PathHeader;
struct SubReport_Header;

namespace outline_kind {
inline constexpr int32_t kSafetyBox = -33;
inline constexpr int32_t kSteeringMarks = -32;
inline constexpr int32_t kTyreTracksInner = -31;
inline constexpr int32_t kVehicleLine = -30;
inline constexpr int32_t kSideRunningGear = -28;
inline constexpr int32_t kCrossedSquare = -27;
inline constexpr int32_t kHitchArrows = -26;
inline constexpr int32_t kCriticalPoints = -25;
inline constexpr int32_t kProfileFrame = -23;
inline constexpr int32_t kTyreRectangles = -22;
inline constexpr int32_t kProfileDimensions = -20;
inline constexpr int32_t kIdentityLabel = -19;
inline constexpr int32_t kNameLabel = -18;
inline constexpr int32_t kSquare = -17;
inline constexpr int32_t kTowLines = -14;
inline constexpr int32_t kCross = -13;
inline constexpr int32_t kTyreCentres = -12;
inline constexpr int32_t kTyreEdges = -11;
inline constexpr int32_t kTyreTracks = -10;
inline constexpr int32_t kWheels = -9;
inline constexpr int32_t kShapes = -8;
inline constexpr int32_t kChassis = -7;
inline constexpr int32_t kReverseIndicator = -6;
inline constexpr int32_t kForwardIndicator = -5;
inline constexpr int32_t kOctagon = -4;
inline constexpr int32_t kReverseMarker = -2;
inline constexpr int32_t kForwardMarker = -1;
inline constexpr int32_t kSideElevation = -39;
}  // namespace outline_kind

// Path display flags that change the steering indicator.
constexpr int32_t kDisplaySteeringLine = 0x100;
constexpr int32_t kDisplaySteeringPercentage = 0x200;
// Sub-report outline flag: draw the driver with the shapes and the chassis.
constexpr int32_t kOutlineWithDriver = 0x10000;

// What one build works with.
struct OutlineBuild {
  PathHeader* Path = nullptr;
  SubReport_Header* SubReport = nullptr;
  LibraryFileDetails* Library = nullptr;
  SpineVehicle* Spine = nullptr;
  ShapeOutlines* Model = nullptr;
  ObjectMapEntry** ShapeGroups = nullptr;  // null-terminated, or null
  int32_t CalcOnly = 0;
  double Scale = 1;  // library to drawing
  double M = 0;      // half the largest absolute track of any axle: the symbol size
  int32_t UnitCount() const { return Spine ? Spine->NumberOfSpines : 0; }
  SpineUnit& Unit(int32_t i) const { return SpineUnitsOf(Spine)[i]; }
};

// Half of the largest absolute track over every axle of every unit (0 without
// axles).
double SymbolSizeOf(const SpineVehicle* spine);

// A polyline of the given unit-frame points on a unit, located at (lx, ly);
// its DrawFlags and Closed as given. 1, or -1 when no record was made.
struct PolylineSpec {
  int32_t Unit = 0;
  int32_t Attach = kAttachHeading;
  int32_t SubIndex = -1;
  double LocationX = 0;
  double LocationY = 0;
  int32_t DrawFlags = 0;
  int32_t Closed = 0;
};
int32_t AddPolylinePoints(ShapeOutlines* model, int32_t calcOnly, const PolylineSpec& spec,
                          std::span<const sPoint> points);
inline int32_t AddPolylinePoints(ShapeOutlines* model, int32_t calcOnly, const PolylineSpec& spec,
                                 std::initializer_list<sPoint> points) {
  return AddPolylinePoints(model, calcOnly, spec, std::span<const sPoint>(points.begin(), points.size()));
}
// The polar form of a unit-frame location.
sPolarPoint LocationAt(double x, double y);

// The shapes of the selected groups of one unit (those whose parent is the
// unit's map entry): the status of the last placement, 1 when there was none.
int32_t DrawShapeGroups(LibraryFileDetails* library, SpineVehicle* spine, int32_t unit, int32_t elevationMode,
                        int32_t calcOnly, ObjectMapEntry** shapeGroups, ShapeOutlines* model);

// The per-unit running gear kinds (-32, -31, -28, -26, -22, -12, -11, -10,
// -9, -7) and the driver figure; 1.
int32_t AddUnitRunningGear(const OutlineBuild& build, int32_t unit, int32_t kind);
int32_t AddDriverSymbol(const OutlineBuild& build, int32_t unit);

// Symbols of size b at a location (unit, attach and the calc-only flag as
// given, SubIndex -1).
struct SymbolPlace {
  int32_t Unit = 0;
  int32_t CalcOnly = 0;
  double X = 0;
  double Y = 0;
  int32_t Attach = kAttachHeading;
};
int32_t AddDiamond(ShapeOutlines* model, const SymbolPlace& at, double b);
int32_t AddOctagon(ShapeOutlines* model, const SymbolPlace& at, double b);
int32_t AddHitchArrows(ShapeOutlines* model, const SymbolPlace& at, double c, double b);
int32_t AddDriverFigure(ShapeOutlines* model, const SymbolPlace& at, double b);
int32_t AddCouplingMark(ShapeOutlines* model, const SymbolPlace& at, double c, double d, double b, int32_t cross);
int32_t AddSideWheel(ShapeOutlines* model, const SymbolPlace& at, double x, double diameter, int32_t axleFlags,
                     int32_t groupKind, int32_t subIndex);

// One axle of a group and one wheel of an axle (see RPT_RunningGear.cpp).
struct AxleDrawing {
  int32_t Unit = 0;
  int32_t AxleNumber = 1;  // 1-based over both groups, front first
  const SpineAxle* Axle = nullptr;
  int32_t GroupKind = 0;
  int32_t WheelStyle = 0;
  double GroupX = 0;
  double SubaxleSpacing = 0;  // signed: negative for the front group
  int32_t RequestKind = 0;    // the wheel style of the request, 0 none
  int32_t AxleLine = 0;
  int32_t Wheels = 0;
};
int32_t AddAxleGroupOutline(const OutlineBuild& build, const AxleDrawing& axle);
int32_t AddWheelOutline(const OutlineBuild& build, const AxleDrawing& axle, double x, double y,
                        const sPolarPoint& location, int32_t attach, int32_t side);

// The safety box of an aircraft as an element of the model (kind -33); 1.
int32_t BuildSafetyBoxOutline(PathHeader* path, SubReport_Header* subReport, ShapeOutlines* model);

// The x where a unit's chassis ends: front (lower x) or rear.
double ChassisEnd(const SpineUnit& u, bool front);

// The side elevation of one unit (-39): its elevation shape groups when the
// request carries any for it, else its default drawing stretched to its
// sizes, else its chassis line; 1, or the status of the group placement.
int32_t AddSideElevation(const OutlineBuild& build, int32_t unit);
// The unit's chassis line in side view, at its base height.
int32_t AddElevationChassisLine(const OutlineBuild& build, int32_t unit);
// The height of a unit's datum above the ground: its own, else (when 0)
// that of the unit in front, else that of the unit behind.
double ElevationBaseHeight(const SpineVehicle* spine, int32_t unit);
// One dimension of the profile: from x `start` over `length` on the line y
// `lineY`, its extension lines from the base y `baseY` overshooting the line
// by 0.525 text heights; its text the length in the selected length unit.
// Nothing for a length that is not positive.
struct DimensionPlace {
  int32_t Unit = 0;
  double LocationX = 0;
  double LocationY = 0;
  int32_t Attach = kAttachHeading;
};
int32_t AddDimension(const OutlineBuild& build, int32_t unitsFlag, const DimensionPlace& at, double baseY,
                     double start, double lineY, double length, double textHeight);
// The profile kinds: -20 (unit lengths above the elevation; axle chains,
// coupling positions, steered-group offsets and articulation limits below
// it; then the vehicle's details table) and -23 (the frame around the
// model). A text height of 0 leaves its part out.
int32_t AddProfileFrame(const OutlineBuild& build, int32_t dimensionTextHeight, int32_t detailsTextHeight);
int32_t AddProfileDimensions(const OutlineBuild& build, int32_t unitsFlag, int32_t dimensionTextHeight,
                             int32_t detailsTextHeight);
