#pragma once
// The driving path (PathHeader, struct id 203): the common drawing-object
// head (HostInterfaceData) and the path part: the path's own copy of the
// vehicle (a private pool library and the SpineVehicle built from it), its
// drive settings (PathModel, PathModel.h), its drive instructions
// (PathSection, 205) and its computed steps (PathPoint, 206, one UnitLocation
// per unit and one more). Points come from pools per vehicle unit count that
// the driving module keeps (drv/DRV_PATH.h).
//
// Lengths in fields ending in InDU are drawing units; angles in points,
// sections and modes are radians; a unit location's Angle points along the
// unit from front to rear, so the unit faces Angle + pi driving forwards.
// The slot services (CreatePath, SetPathVehicle, PathCommand ...) are
// declared in Slots.h.
#include <cstdint>

#include "CommandDetails.h"
#include "CorvaldCadEntity.h"
#include "PathModel.h"
#include "Reports.h"
#include "SpineVehicle.h"
#include "StructHeader.h"
#include "lib_dwg.h"
#include "sPoint.h"

struct LibraryFileDetails;
struct PathHeader;
struct PathPointBufferHolder;
struct SubReport_Header;

constexpr int32_t kStructIdPathSection = 205;
constexpr int32_t kStructIdPathPoint = 206;
constexpr int32_t kStructIdPathClearanceData = 220;
constexpr int32_t kStructIdPathClearanceUnitBody = 221;
constexpr int32_t kStructIdPathClearanceUnitBodyFace = 222;
constexpr int32_t kStructIdPathClearanceGroundLine = 223;
constexpr int32_t kStructIdPathClearanceVehicleProfile = 225;
constexpr int32_t kStructIdPathCrossSectionGroundedSection = 226;
// The progress callback of the clearance analysis: the percentage done
// (0..100), the step's text and the caller's value; 0 asks it to stop.
using ClearanceProgressFn = int32_t (*)(int32_t percent, const char16_t* text, void* user);
// The depth contours of a clearance analysis.
constexpr int32_t kClearanceContours = 6;

// Section Command codes.
enum PathCommandCode : int32_t {
  kCommandNone = 0,           // fresh section at the end of the path
  kCommandTargetPoint = 1,    // drive to RequestedPoint
  kCommandSteered = 2,        // RequestedSteeringAngle over RequestedLengthInDU
  kCommandBearing = 3,        // drive to RequestedBearing
  kCommandPointBearing = 4,   // to RequestedPoint arriving at RequestedBearing
  kCommandHandsOff = 8,       // steering released
  kCommandGuided = 9,         // along ControllingPLine
  kCommandFollow = 10,        // follow ControllingPLine
  kCommandNoStepping = 11,    // keeps what it has
  kCommandVertical = 12,
};

// Section StatusFlags.
constexpr int32_t kSectionFresh = 0x02;
constexpr int32_t kSectionBearingReached = 0x04;
constexpr int32_t kSectionHeadingStop = 0x08;
constexpr int32_t kSectionBearingToTarget = 0x10;
constexpr int32_t kSectionTargetSearch = 0x20;
constexpr int32_t kSectionFailed = 0x40;

// Section StopFlags.
constexpr int32_t kStopLength = 0x001;
constexpr int32_t kStopTargetPoint = 0x004;
constexpr int32_t kStopBearing = 0x008;
constexpr int32_t kStopSteeredHeading = 0x020;
constexpr int32_t kStopUnitHeading = 0x040;
constexpr int32_t kStopArticulation = 0x080;
constexpr int32_t kStopPassTarget = 0x100;
constexpr int32_t kStopBearingToTarget = 0x200;

// RequestedDriveFlags.
constexpr int32_t kDriveTurnLeft = 1;
constexpr int32_t kDriveTurnRight = 2;
constexpr int32_t kDriveStaysBearing = 0x10;
constexpr int32_t kDriveTrackReversed = 0x40;  // the track was sampled from the picked line's last node

// Point StatusFlags: the low six bits are errors.
constexpr int32_t kPointOverSteered = 0x01;
constexpr int32_t kPointTurnedTooFast = 0x02;
constexpr int32_t kPointOverArticulated = 0x04;
constexpr int32_t kPointSectionTooLong = 0x08;
constexpr int32_t kPointTurnTooTight = 0x10;
constexpr int32_t kPointInternalError = 0x20;
constexpr int32_t kPointErrors = 0x3f;
constexpr int32_t kPointArticulationStop = 0x80;
constexpr int32_t kPointSteeringSettled = 0x100;
constexpr int32_t kPointTargetReached = 0x200;
constexpr int32_t kPointHeadingReached = 0x400;
constexpr int32_t kPointLengthDriven = 0x1000;
constexpr int32_t kPointUnitHeadingReached = 0x2000;
constexpr int32_t kPointSecondarySteering = 0x4000;
constexpr int32_t kPointSecondaryOnTarget = 0x8000;
constexpr int32_t kPointSecondaryFree = 0x10000;
constexpr int32_t kPointSecondaryBits = 0x1c000;

// The 3D clearance results of a path: the terrain surface they were found
// against, the depth contours of the analysis, the vehicle bodies placed
// along the path and the ground lines (cross-sections of the terrain with the
// vehicle's profile) with the stretches where the vehicle grounds.
struct PathClearanceContour {
  uint8_t Valid;
  int32_t Depth;
  int32_t RGB;
};

struct PathClearanceUnitBodyFace {  // struct id 222; owner: its unit body's face list
  StructHeader Header;
  int16_t FaceNo;
  int16_t Side;
  sPoint FaceDefinition[4];
  // Scratch, neither filed nor copied: the corners placed at the path point
  // being analysed.
  sPoint WorldCorners[4];
};

struct PathClearanceUnitBody {  // struct id 221; owner: the clearance data's body list
  StructHeader Header;
  int16_t UnitNo;
  double InRangeDistSQRD;
  double InRangeDist;
  double MidPointOffset;
  LinkedList Faces;  // PathClearanceUnitBodyFace
};

// A stretch of a ground line, by stations along it.
struct PathCrossSectionGroundedSection {  // struct id 226
  StructHeader Header;
  double StartStation;
  double EndStation;
};

struct PathClearanceGroundLine {  // struct id 223; owner: the clearance data's ground-line list
  StructHeader Header;
  int32_t Flags;
  double ProfileZScale;
  sPoint StartPt;
  double Angle;
  double Length;
  sPoint EndPt;
  double PathLineStation;
  sPLine SurfaceCrossSection;
  sPLine SurfaceProfile;
  sPLine VehicleBottomProfile;
  sPLine VehicleTopProfile;
  double StartVehicleFaceStation;
  double EndVehicleFaceStation;
  double MinDistMaxDepth;
  sPoint MinSurfacePoint;
  sPoint MinVehiclePoint;
  LinkedList GroundedSections;                     // where the vehicle grounds
  LinkedList ContourSections[kClearanceContours];  // where it comes within each contour's depth
  // Neither filed nor copied with the results; released with the line.
  LinkedList SectionProfiles;  // PathClearanceVehicleProfile: faces cut by the line, when the analysis keeps them
  LinkedList SpareProfiles;    // PathClearanceVehicleProfile: further profiles the section drawing shows
  // Scratch of the analysis, neither filed nor copied. Stations are plan
  // distances from StationOrigin, StationOriginOffset (100 m) behind
  // StartPt, less that offset, so that they never change sign near the line.
  double StationOriginOffset;
  sPoint StationOrigin;
  sPoint MidPoint;
  double HalfLength;
  uint8_t NearBody;  // the line is near the body being placed
};

// One face of the vehicle cut by a ground line. The unit is the profile's
// group; Side holds the face's kind (5 a top face, 6 a bottom face); the
// section runs between the ends of the cut in section coordinates
// (x the station, y the elevation).
struct PathClearanceVehicleProfile {  // struct id 225; owner: a ground line's profile list
  StructHeader Header;
  int32_t Reserved;  // left 0
  int32_t UnitNo;
  int32_t FaceNo;
  int32_t Side;
  sPLine Section;
};

struct PathClearanceData {  // struct id 220; Header.Parent: the path
  StructHeader Header;
  uint8_t Changed;  // 1: the path's points changed since the analysis
  CADObjectIdentifier SurfaceCADObjectID;
  sPoint FirstProfileOriginPoint;
  PathClearanceContour Contours[kClearanceContours];
  LinkedList UnitBodies;  // PathClearanceUnitBody
  LinkedList GroundLines;  // PathClearanceGroundLine
};

// Where one unit is at a step.
struct UnitLocation {
  sPoint Point;  // the unit's reference point (its datum)
  double Angle;  // along the unit from front to rear
  double Elevation;  // elevation, slope and tilt of the 3D clearance analysis
  double Slope;
  double Tilt;
  double EFCutInPtOffset;  // the unit's effective cut-in offset here
  double AxleHeightAdjustment[5];  // vertical-clearance paths
  double FrontBogieAngle;
  double RearBogieAngle;
};

// One computed step.
struct PathPoint {  // struct id 206; Header.Parent: the path
  StructHeader Header;
  PathModel* Model;
  PathSection* Section;  // none for the first point
  int32_t StatusFlags;
  int32_t SavedSectionFlags;  // the section's StatusFlags when the point was added
  double StepLengthInDU;
  double DistanceFromStartofPathInDU;
  double PhysicalSteeringAngle;
  double VirtualSteeringAngle;
  double VirtualSecondarySteeringAngle;
  int32_t DriveModeUsed;
  sPoint Location[2];  // the path line point forwards, in reverse
  // followed by UnitLocation[units + 1] (UnitLocationsOf): index i is unit i,
  // the extra last entry the rear coupling point of the last unit
};

inline int32_t PathPointBytes(int32_t units) {
  return static_cast<int32_t>(sizeof(PathPoint) + sizeof(UnitLocation) * static_cast<size_t>(units + 1));
}
inline UnitLocation* UnitLocationsOf(PathPoint* point) { return reinterpret_cast<UnitLocation*>(point + 1); }
inline const UnitLocation* UnitLocationsOf(const PathPoint* point) {
  return reinterpret_cast<const UnitLocation*>(point + 1);
}
// The unit count a point was made for, from its size.
inline int32_t PathPointUnitCount(const PathPoint* point) {
  return static_cast<int32_t>((HeaderOf(point)->Size - static_cast<int32_t>(sizeof(PathPoint))) /
                              static_cast<int32_t>(sizeof(UnitLocation))) -
         1;
}

// The working values of the step calculation of one section.
struct StepWork {
  PathHeader* Path;
  PathSection* Section;
  double CachedSteering;  // the section's RequestedSteeringAngle when started
  int32_t StepCount;
  int32_t ArcCount;
  double CachedStepLength;
  UnitLocation CachedLocation;
  sPoint CachedAxlePoint;
  double TangentRadiusSquared;
  int32_t TangentCircleSet;
  sPoint TangentCentre;
};

// One drive instruction.
struct PathSection {  // struct id 205; Header.Parent: the path
  StructHeader Header;
  int32_t SectionNumber;
  PathModel* Model;
  sChar* Title;
  sChar* Comment;
  int32_t StatusFlags;
  int32_t StopFlags;
  int32_t ResetStepWork;
  int32_t DriveMode;
  int32_t Command;
  int32_t TotalSteps;
  double TotalLengthInDU;
  int32_t Direction;  // 0 forwards, 1 reverse
  CommandDetails ControllingObjectData;
  double RequestedRearSteering;  // 0..1, 0.5 straight
  double RequestedLengthInDU;    // 0: until the stop condition
  double RequestedSteeringAngle;
  double RequestedBearing;
  double RequestedRadius;
  int32_t RequestedUnitA;
  int32_t RequestedUnitB;
  double RequestedUnitAngle;
  sPoint RequestedPoint;
  int32_t RequestedDriveFlags;
  double RequestedSideOverturnInDU;
  sPoint RequestedSideOverturnGripPoint;
  double RequestedSideOverturnGripLineAngle;
  double RequestedForwardOverturnInDU;
  sPoint RequestedForwardOverturnGripPoint;
  double RequestedForwardOverturnGripLineAngle;
  PathPoint* StartPoint;
  sPLine ControllingPLine;
  double ControllingPLineStartOffset;
  double ControllingPLineEndOffset;
  double OptimiseLength;
  ::StepWork StepWork;
};

// A drag that a click at one end of a path asks of the interactive drive:
// kind 1 re-places the start, kind 4 drags the end; not filed.
struct PathDragRequest {
  int32_t Kind;
  sPoint Point;
  double Z;
  uint8_t Pending;
};

// The whisker settings a path draws with while it is dragged: its own copy
// of the seven system settings, refreshed from them before a drawing (in
// memory only, never filed).
struct PathWhiskerSettings {
  uint8_t Initialised;
  int32_t Show;
  int32_t SectionStartShow;
  int32_t SectionStartPercent1;
  int32_t SectionStartPercent2;
  int32_t SectionEndShow;
  int32_t SectionEndPercent1;
  int32_t SectionEndPercent2;
};

struct PathHeader {  // struct id 203
  StructHeader Header;  // links the path into its drawing's object list
  HostInterfaceData HostData;
  int32_t VerticalClearance;
  PathGraphicDetails Graphics;
  LibraryFileDetails* VehicleData;  // the private pool library (an internal path: the source library)
  ::SpineVehicle* SpineVehicle;
  LinkedList MainReports;
  LinkedList Models;    // the first is never removed while the path lives
  LinkedList Sections;  // in driving order; the tail is the current section
  LinkedList Points;    // the head is the start position, the tail the last step
  CommandDetails ControllingObjectData;
  PathClearanceData* ClearanceData;
  PathHeader* NextSharer;  // the ring of paths sharing one vehicle
  PathHeader* PreviousSharer;
  PathPointBufferHolder* PointPool;
  PathPoint* ScratchPoint;
  uint8_t HideNose;
  uint8_t HideTowLine;
  uint8_t SuppressStatusText;
  uint8_t DragInProgress;
  int16_t ReportDrawState;
  int64_t ChangeStamp;
  // The fixed frame of outline elements drawn unrotated at one place of the
  // drawing whatever the step (kFrameOrigin); not filed.
  sPoint DrawingOrigin;
  MainReport* ActiveMainReport;
  SubReport_Header* ActiveSubReport;
  // State of the report drawing and the host object.
  uint8_t ReportState;
  uint8_t HostObjectState;
  // Set by the model reader when old data gave a speed per second, which the
  // host layer warns about once (and clears).
  uint8_t PerSecondSpeedNotice;
  // Set when reading the path had to recalculate it; the next command tells
  // the user once per drawing and clears it (not filed).
  uint8_t RecalculatedOnLoad;
  // The path is being edited (from its creation or an opened edit until the
  // edit is closed); the draw context copies it.
  uint8_t InEdit;
  // Report drawing state, not filed. In fast-drawing mode only the
  // remembered section and the one after it are drawn.
  PathSection* FastDrawSection;
  uint8_t ReportsSuppressed;  // draw the path's own items only (cleared by each draw outside a jig)
  // Set while an interactive drive highlights the vehicle: 2, 3 and 4 choose
  // the symbol and its colour; 0 off.
  int32_t HighlightMode;
  // Set while the vehicle is drawn as a highlight of its position.
  uint8_t HighlightDrawing;
  // Chooses what the user-interface module's outline-value hook draws; 1234
  // marks the hook's own drawing of the path.
  int16_t OutlineValueCode;
  // The drag-report flag pair (F, G) of this path; both 0: the system's
  // default pair.
  int32_t DragReportFlags[2];
  PathWhiskerSettings Whiskers;
  // Grip editing and linked drives; not filed.
  PathSection* EditedSection;  // the section the last grip edit recalculated from
  uint8_t GripMove;            // a grip move is running: OptimizePath merges no sections
  PathDragRequest DragRequest;
  // The object whose change the path is following while it follows it.
  CorvaldCadEntity* CurrentController;
  // The 3D animation's view flags (look along the path 32, mirror when
  // reversing 64, mirror in use 128, passenger mirror 256, look left 512,
  // look right 1024); not filed.
  int32_t AnimationFlags;
  // The 3D animation's model of the vehicle (not filed, not copied): its
  // block references (InsertedAnimationObjectData), the point it stands at,
  // the options of its last build and whether it must be built again.
  LinkedList AnimationObjects;
  PathPoint* CurrentAnimationPoint;
  int32_t AnimationBuildDetail;
  int32_t AnimationBuildShowBody;
  int32_t AnimationBuildOutside;
  uint8_t AnimationBuilt;
  uint8_t AnimationOutOfDate;
  // The path's change stamp when the model was built: a changed path
  // rebuilds its model at the next frame.
  int64_t AnimationBuildStamp;
  // Set while an interactive command places, drives or edits the path, and
  // on the copy a pick shows at the picked place; not filed.
  uint8_t Positioning;
  // The point of another path at which a pick last showed this path (its
  // start was moved there); not filed, not owned.
  PathPoint* MarkedPathPoint;
  // Set while the path is drawn into a turning template; not filed.
  uint8_t DrawingTemplate;
};

// ---------------------------------------------------------------------------
// Walking the records

inline PathPoint* FirstPoint(const PathHeader* path) { return static_cast<PathPoint*>(path->Points.Head); }
inline PathPoint* LastPoint(const PathHeader* path) { return static_cast<PathPoint*>(path->Points.Tail); }
inline PathPoint* NextPoint(const PathPoint* point) { return static_cast<PathPoint*>(point->Header.Next); }
inline PathPoint* PreviousPoint(const PathPoint* point) { return static_cast<PathPoint*>(point->Header.Previous); }
inline PathSection* FirstSection(const PathHeader* path) { return static_cast<PathSection*>(path->Sections.Head); }
inline PathSection* LastSection(const PathHeader* path) { return static_cast<PathSection*>(path->Sections.Tail); }
inline PathSection* NextSection(const PathSection* section) {
  return static_cast<PathSection*>(section->Header.Next);
}
inline PathSection* PreviousSection(const PathSection* section) {
  return static_cast<PathSection*>(section->Header.Previous);
}
inline PathModel* FirstModel(const PathHeader* path) { return static_cast<PathModel*>(path->Models.Head); }
inline PathModel* LastModel(const PathHeader* path) { return static_cast<PathModel*>(path->Models.Tail); }
inline PathModel* NextModel(const PathModel* model) { return static_cast<PathModel*>(model->Header.Next); }
inline PathModel* PreviousModel(const PathModel* model) { return static_cast<PathModel*>(model->Header.Previous); }
inline PathHeader* PathOf(const PathPoint* point) { return static_cast<PathHeader*>(point->Header.Parent); }

// The record as a path, or null: a record of another kind, or one too
// small to be a path.
inline PathHeader* AsPathRecord(void* record) {
  if (!record || HeaderOf(record)->StructID != kStructIdPathHeader) return nullptr;
  const int32_t size = HeaderOf(record)->Size;
  if ((size < 0 ? -static_cast<int64_t>(size) : size) < static_cast<int64_t>(sizeof(PathHeader))) return nullptr;
  return static_cast<PathHeader*>(record);
}

// The vehicle's unit count; 0 without a vehicle.
inline int32_t UnitCountOf(const PathHeader* path) {
  return path && path->SpineVehicle ? path->SpineVehicle->NumberOfSpines : 0;
}
// The path's drawing-unit factor; 0 counts as 1.
inline double PathScale(const PathHeader* path) {
  const double s = path ? path->HostData.DBUToDUFactorDistance : 0;
  return s == 0 ? 1.0 : s;
}
// A unit's spine record.
inline SpineUnit* SpineUnitOf(const PathHeader* path, int32_t index) {
  return &SpineUnitsOf(path->SpineVehicle)[index];
}

