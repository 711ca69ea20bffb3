#pragma once
// Junction records: junctions as drawing objects, roundabouts
// (JunctionRoundabout, struct id 1500) and intersections
// (JunctionIntersection, struct id 1506), which share the common part
// Junction (the CorvaldCadEntity head, then what both kinds carry) and of
// which only the roundabout adds a part of its own; their arms (JunctionArm,
// 1501) with every sub-record, and their design vehicles
// (JunctionDesignVehicle, 1560). Fields are in record order; a junction is
// filed as one flat run of values in that order, so the order matters.
// Lengths are doubles in drawing units (1 mm is 1000 times the object's
// length scale, CorvaldCadEntity::LengthScale), computed angles radians.
//
// The junction design standards a junction is built from are in
// JunctionStandards.h.
//
// The accessors declared with the records are defined inline in
// JunctionAccessors.h, except those that need the polyline kernel, which the
// junction module defines (jtn/JTN_Accessors.h). Copying and freeing are the
// junction module's (jtn/JTN_Junction.h); CreateJunction, CloneJunction,
// DropJunction and the other slot services are declared in Slots.h.
#include <cstdint>

#include "CorvaldCadEntity.h"
#include "CorvaldDimension.h"
#include "HeadUpDisplay.h"
#include "JunctionItems.h"
#include "JunctionStandards.h"
#include "StructHeader.h"
#include "lib_dwg.h"
#include "sPoint.h"

struct JunctionStandard;
struct Junction;
struct sChar;

constexpr int32_t kStructIdJunctionRoundabout = 1500;
constexpr int32_t kStructIdJunctionArm = 1501;
constexpr int32_t kStructIdJunctionIntersection = 1506;
constexpr int32_t kStructIdJunctionDesignVehicle = 1560;
constexpr int16_t kStructIdPolylineItem = 834;  // DwgEntityPLine: the nodes of the conflict and sight-line lists

// The kinds of junction, as CreateJunction takes them, data files carry them
// ahead of a junction's record set and the junction's Type holds them.
constexpr int32_t kJunctionKindRoundabout = 20;
constexpr int32_t kJunctionKindIntersection = 21;

constexpr int32_t kJunctionMaxArms = 16;
constexpr int32_t kJunctionDragDimensions = 16;
constexpr int32_t kJunctionDiagnosticLines = 16;
constexpr int32_t kCirculatoryLaneWidths = 16;
// The outside edge of the circulatory carriageway counts at most this many
// lane widths (stored layouts depend on it).
constexpr int32_t kOutsideRadiusLanes = 4;
constexpr int32_t kJunctionWarningPercentages = 10;

constexpr int32_t kArmLanes = 16;
constexpr int32_t kArmSlipLaneLanes = 2;
constexpr int32_t kArmStripes = 64;
constexpr int32_t kArmFastestPaths = 16;
constexpr int32_t kArmPathRecords = 6;
constexpr int32_t kArmLaneArrows = 5;
constexpr int32_t kHudDataTextUnits = 32;  // a longer DisplayText is cut to this many units

// JunctionArm Flags bits.
constexpr int32_t kArmBeingFreed = 0x1;
constexpr int32_t kArmExcluded = 0x2;
constexpr int32_t kArmHasCrossings = 0x8;  // the arm has pedestrian crossings
constexpr int32_t kArmHasSlipLanes = 0x20;
constexpr int32_t kArmNoEntry = 0x400;
constexpr int32_t kArmNoExit = 0x800;
// JunctionArm Flags2 bits.
constexpr int32_t kArmSlipLaneMiddleArcOnly = 0x400;
constexpr int32_t kArmRebuildOffsetAlignment = 0x2000;
// Masks of the arm navigation: the nearest arm that is neither freed nor
// excluded and takes entering, or leaving, traffic.
constexpr int32_t kPrecedingEntryArmMask = kArmBeingFreed | kArmExcluded | kArmNoEntry;
constexpr int32_t kNextExitArmMask = kArmBeingFreed | kArmExcluded | kArmNoExit;

// AddJunctionArm's mode for an arm read from a file: its stored alignment
// already carries the extension that adding it first made, so it is added
// as it is.
constexpr int32_t kAddJunctionArmAsFiled = 1;
// AddJunctionArm's mode for a caller that places the arm's blend point
// itself right after the add (the model-exchange import, at the point its
// record gives): the add's own move of the picked point is not reported,
// since the caller reports where the blend point finally lands.
constexpr int32_t kAddJunctionArmPlacedByCaller = 2;

// Visibility option tree flags of the host data: an arm was added.
constexpr int32_t kVisibilityOptionsArmAdded = 0x2;

// ---------------------------------------------------------------------------
// Arm sub-records

struct JunctionArm;
struct JunctionArmSideValues;

// A length given directly or as a ratio of the outside radius of the
// circulatory carriageway; the arm's UseConstructionRatios says which one
// leads.
struct ArmDistanceICRRatio {
  double Distance;
  double Ratio;  // a plain multiple of the outside radius

  // Ratio x the outside radius when junction and arm are given and the arm
  // uses construction ratios, else Distance.
  static inline double Length(const ArmDistanceICRRatio* value, const Junction* junction, const JunctionArm* arm);
  // Brings the led value into step with the other; nothing without junction
  // or arm.
  static inline void CalculateLinkedValue(ArmDistanceICRRatio* value, const Junction* junction,
                                          const JunctionArm* arm);
  static inline void SetFromDistance(ArmDistanceICRRatio* value, const Junction* junction, double distance);
  static inline void SetFromRatio(ArmDistanceICRRatio* value, const Junction* junction, double ratio);
};

// Calculated key points of one side.
struct JunctionArmIntersectPoints {
  sPoint PointF;
  sPoint PointH;
  sPoint PointA;
  sPoint PointAArcCentre;
  sPoint PointH1;
  sPoint PointF1;
  sPoint PointB;
  sPoint PointBArcCentre;
  sPoint OuterETWICDIntersect;
  sPoint YieldOuterETWIntersect;
  sPoint PointG1;
  sPoint OuterArcPoints[3];
  sPoint YieldRoadCentreIntersect;
  double CentreLineTangent;
  int16_t FlareLane;  // the side's number of flare lanes
  sPoint FlareLaneStartPoint;
  sPoint FlareLaneTaperStartPoint;
  // The entry geometry for the capacity program.
  double EntryAngle;
  double EffectiveFlareLength;
  double SharpnessOfFlare;
  double Radius;
  double RadiusSpeed;  // not filed: the design speed on Radius (R1), metres per second
  sPoint Centre;
  sPoint ArcStart;
  sPoint ArcMid;
  sPoint ArcEnd;
  // Not filed: the entry radius the capacity step measured, with the middle
  // point and centre of its arc.
  double EntryRadius;
  sPoint EntryRadiusMiddle;
  sPoint EntryRadiusCentre;
  // Not filed: the 0-based vertex of the outer definition line on whose
  // segment PointB was found (-1 when none was).
  int32_t PointBVertex;
  // Not filed: 1 when the outer definition line's construction asked for
  // was not made (the single arc stood in, or the single arc asked for did
  // not touch its line before the line's end).
  uint8_t OuterConstructionFallback;
};

struct JunctionArmLane {
  sPLine CalculatedAlignment;
  sPLine LaneMarkingLine;
  int32_t Flags;
  double ArrowDistanceAlongCentre;
};

// The lines the calculation builds for one side.
struct JunctionArmCalculatedLines {
  sPLine InnerDefinitionLine;
  sPLine OuterDefinitionLine;
  sPLine YieldLine;
  sPLine CentreLine;
  sPLine OuterCurbLine;
  sPLine SlipLaneInnerDefinitionLine;
  sPLine SlipLaneOuterDefinitionLine;
  sPLine SlipLaneIslandCurbLine;
  sPoint SLPointA;
  sPoint SLPointAC;
  sPoint SLPointTS;
  sPoint SLPointTE;
  sPoint SLPointMerge;
  sPoint SLJoinArcCentre;
  sPoint SLMiddleArcCentre;
  sPoint SLPointGL;
  sPoint SLPointFE;
  sPoint SLMiddleIslandFillet;
  sPoint SLMiddleArcStart;
  JunctionArmLane Lanes[kArmLanes];
  JunctionArmLane SlipLaneLanes[kArmSlipLaneLanes];
  double YieldLineAngle;
};

struct JunctionArmCrossing {
  int32_t Type;
  int32_t Flags;
  int32_t LineType;
  int32_t Colour;
  double LengthScale;  // not filed: the drawing's length scale, set by the crossing step
  double Offset;
  double Width;
  double Angle;
  sPLine InnerLine;
  sPLine OuterLine;
  sPoint InnerGripPoint;
  sPoint OuterGripPoint;
  sPoint AngleGripPoint;
};

// The values of one carriageway of an arm (the same layout for the entering
// and the leaving side).
struct JunctionArmSideValues {
  int32_t Lanes;      // lanes at the junction
  int32_t RoadLanes;  // lanes of the approach road
  double LaneWidth;
  double RoadLaneWidth;
  ArmDistanceICRRatio SplitterRoundelRadius;
  ArmDistanceICRRatio SplitterStartRadius;
  ArmDistanceICRRatio OuterRoundelRadius;
  ArmDistanceICRRatio OuterStartRadius;
  double FlareLaneLength;
  double FlareLaneTaperLengthRatio;
  double FlareLaneWidth;
  double CurbOffset;
  double CurbTaperOffset;
  double CurbTaperLengthRatio;
  double CurbTaperOuterRadius;
  double CurbTaperInnerRadius;
  double SpeedLimit;
  JunctionArmIntersectPoints IntersectPoints;
  JunctionArmCalculatedLines CalculatedLines;
  JunctionArmCrossing Crossing;

  // The kerb taper length: |junction CurbOffset - CurbOffset| x
  // CurbTaperLengthRatio, without junction CurbTaperLengthRatio x CurbOffset.
  static inline double CurbTaperLength(const JunctionArmSideValues* side, const Junction* junction);
};

struct JunctionArmYieldLine {
  int32_t Flags;
  int32_t YieldLineType;
  double EntryOffset;
  double ExitOffset;
};

struct JunctionIslandKerb {
  double Radius;  // EntryRadius, ExitRadius or ICDRadius
  sPLine Line;    // filed only by old data
};

struct JunctionIslandCorner {
  double OffsetA;
  double OffsetB;
  double FilletRadius;
  sPoint Centre;
  // Not filed: where the corner's fillet meets its first and its second
  // side, set by each calculation of the island.
  sPoint TangentPointA;
  sPoint TangentPointB;
};

struct JunctionIslandCrossing {
  int32_t Type;
  int32_t Flags;
  double RefugeWidth;
  double KerbOffset;
  double KerbFilletRadius;
  double EntryCornerRadius;
  double InternalCornerRadius;
  double ExternalCornerRadius;
  sPLine OuterLine;
  sPLine InnerLine;
  sPoint IntersectPoints[4];
  sPoint RefugePoints[4];
};

constexpr int32_t kIslandConstructionLines = 4;
// The island's lines kept in ConstructionLines: the scratch copies of the
// entry and exit inner definition lines, the island's edge at the
// circulatory carriageway and the island's crown line.
constexpr int32_t kIslandEntryWorkLine = 0;
constexpr int32_t kIslandExitWorkLine = 1;
constexpr int32_t kIslandRoundelEdgeLine = 2;
constexpr int32_t kIslandCrownLine = 3;
// The corners in Corners: the two at the roundabout end, the nose (the
// entry-side one of a two-corner nose) and the exit-side nose corner.
constexpr int32_t kIslandEntryCorner = 0;
constexpr int32_t kIslandExitCorner = 1;
constexpr int32_t kIslandNoseCorner = 2;
constexpr int32_t kIslandSecondNoseCorner = 3;

struct JunctionArmSplitterIsland {
  int32_t Flags;
  double IslandLength;
  JunctionIslandKerb EntryKerb;
  JunctionIslandKerb ExitKerb;
  JunctionIslandKerb ICDKerb;
  JunctionIslandCorner Corners[4];
  JunctionIslandCrossing Crossing;
  sPLine ConstructionLines[kIslandConstructionLines];  // not filed
  sPLine KerbLine0;
  sPLine KerbLine1;
  // Not filed, rewritten by each calculation: the second flag word (0x40000
  // the corners were placed) and the code of the first failed test of the
  // island's validation (0 when none failed).
  int32_t Flags2;
  int32_t Status;
};

struct JunctionArmLaneTurnArrows {
  double OffsetFromIntersect;
  double DistanceBeforeCrossWalk;
  double DistanceAfterCrossWalk;
  double Length;
  double Width;
  uint8_t ArrowTypes[kArmLaneArrows];
};

struct JunctionArmSlipLaneGeneral {
  int32_t SlipLaneType;  // 0 one lane, 1 two lanes, else none
  double InnerLaneWidth;
  double OuterLaneWidth;
};

struct JunctionArmSlipLaneEntry {
  int32_t EntryNewLaneNumber;
  double EntryDecelerationRegionLength;
  double EntryOuterFlareLengthRatio;
  double EntryGapLength;
  double EntryDistanceFromRoundel;
  double EntryInnerFlareRadius;
  double EntryOuterFlareRadius;
  double EntryInnerTaperLengthRatio;
  uint8_t EntryAdjustCurbOffsetWithFlare;
};

struct JunctionArmSlipLaneCurve {
  double InnerCurbOffset;
  double OuterCurbOffset;
  double EntryRadius;
  double MiddleRadius;
  double ExitRadius;
  double EntryIslandRadius;
  double ExitIslandRadius;
  double EntryIslandWidth;
  double ExitIslandWidth;
  double MaxIslandWidth;
  uint8_t hasSlipLaneIsland;
};

struct JunctionArmSlipLaneExit {
  int32_t ExitNewLaneNumber;
  double ExitAccelerationRegionLength;
  double ExitOuterFlareLengthRatio;
  double ExitGapLength;
  double ExitDistanceFromRoundel;
  double ExitInnerFlareRadius;
  double ExitOuterFlareRadius;
  double ExitInnerTaperLengthRatio;
  uint8_t ExitAdjustCurbOffsetWithFlare;
};

struct JunctionArmSlipLaneElevations {
  double MiddleElevationAdjustment;
  double EntryElevationAdjustment;
  double EntryElevationAdjustmentOffset;
  double ExitElevationAdjustment;
  double ExitElevationAdjustmentOffset;
  double EntryTranstionDistance;
  double EntryRegionCrossSlope;
  double EntryCurveTranstionDistance;
  double EntryCurveCrossSlope;
  double MiddleCurveCrossSlope;
  double ExitTranstionDistance;
  double ExitRegionCrossSlope;
  double ExitCurveTranstionDistance;
  double ExitCurveCrossSlope;
};

struct JunctionArmSlipLane {
  JunctionArmSlipLaneGeneral General;
  JunctionArmSlipLaneEntry Entry;
  JunctionArmSlipLaneCurve Curve;
  JunctionArmSlipLaneExit Exit;
  JunctionArmSlipLaneElevations Elevations;
};

// Rumble strips and speed stripes. The stripes in use are the leading run of
// non-empty polylines.
struct JunctionArmStripeSet {
  int32_t Flags;
  int32_t Type;
  int32_t Colour;
  double OuterOffset;
  double OuterSpacing;
  double InnerOffset;
  double InnerSpacing;
  double Length;
  double Angle;
  sPLine Stripes[kArmStripes];
  int32_t StripeDisabledMap0;
  int32_t StripeDisabledMap1;

  // The number of stripes in use: the leading run of polylines that hold
  // vertices (0 when the first is empty, whatever follows).
  static inline int32_t UsedStripes(const JunctionArmStripeSet* set);
};

constexpr int32_t kSurfaceConstructionLines = 10;

struct JunctionArmSurfaceConstruction {
  sPLine ConstructionEntryDiroraduvCrownLine;
  sPLine ConstructionExitDiroraduvCrownLine;
  sPLine ConstructionAlignment;
  sPLine ConstructionDiroraduvCrownLine;
  sPLine ConstructionElevatedSlipLaneOuterLine;
  sPLine ConstructionElevatedSlipLaneInnerLine;
  sPLine ConstructionElevatedAlignment;
  sPLine ConstructionElevatedOuterETW;
  sPLine ConstructionElevatedOuterKerb;
  sPLine ConstructionElevatedDiroraduvCrownline;
  // Not filed: where each side's Diroraduv crown line crosses the outside
  // edge of the circulatory carriageway (index 0 the entry side, 1 the exit
  // side) and the crown-line vertex placed there. The vertex points into a
  // line of this record, so it is cleared whenever the lines are dropped and
  // never copied.
  sPoint CrownEtwPoint[2];
  sPLineVertex* CrownEtwVertex[2];
};

// Not filed: the ticks drawn across a slip lane's kerb where its levels
// start and stop changing on one side, with what they were found from, so
// that they are found again only when the kerb or its transitions change.
constexpr int32_t kSlipLaneKerbTicks = 4;
struct JunctionArmSlipLaneKerbTicks {
  int32_t KerbVertices;  // the kerb's vertex count; 0: never found
  // The kerb's points and levels summed, the side's two transition
  // distances and its three cross slopes.
  double Key[6];
  int32_t Count;
  sPoint Ticks[kSlipLaneKerbTicks][2];
};

// The tick of a slip lane's custom elevation point on one side, with what
// it was found from, so that it is found again only when these change.
struct JunctionArmSlipLaneElevationTick {
  int32_t KerbVertices;  // the kerb's vertex count; 0: never found
  double Key[3];         // the kerb's and the inner line's points summed, the elevation offset
  int32_t Found;         // 1: Tick holds the tick
  sPoint Tick[2];
};

// A value of the head-up display; its text is held in place.
struct HUDDataValue {
  int32_t Flags;  // 0x8: the legacy "temp" flag
  double Value;
  int32_t ValueType;
  int32_t Colour;
  double PercentFill;
  char16_t DisplayText[kHudDataTextUnits + 1];
};

struct JunctionArmPathRadius {
  uint8_t Active;
  double Radius;
  sPoint Centre;
  sPoint Point;
  uint8_t CalcCentre;
  sPoint DisplayCentre;
  double Speed;
};

// Capacity-program entry values and fastest-path values of an arm.
struct JunctionArmHUDValues {
  int32_t ArcadyType;  // the junction's value set when the arm was last intersected
  double E;    // entry width
  double PHI;  // entry angle
  double D;    // inscribed circle diameter
  double V;    // approach half width
  double L;    // effective flare length
  double R;    // entry radius
  uint8_t ExitOnly;
  // Derived, not filed.
  double VM;
  double LM;
  double Dist;
  double K;
  double G50;
  double ApproachWidth;  // the approach width of the second value set
  int32_t SplitterIsland;  // Flags 0x4 of the arm
  HUDDataValue LOS;
  HUDDataValue RFC;
  HUDDataValue Queue;
  HUDDataValue Delay;
  HUDDataValue PCU;
  // What the capacity program last reported for the arm; left by the link,
  // not filed.
  int32_t ResultsPresent;  // non-zero once results arrived
  int32_t ResultStatus;    // 0x1, 0x2: the arm's column status
  int32_t Sequence[2];     // the arm's place in the program's sequence: this one, of how many
  int64_t ReadTime;  // local clock of the last read; not filed
  double FastestLineSpeed;
  double FastestLineRadius;
  JunctionArmPathRadius Paths[kArmPathRecords];
};

// The fastest path through the junction from this arm to one exit; in use
// when Path holds vertices.
struct JunctionArmFastestLineMinRadius {
  int32_t ExitArm;
  double MaxSpeedAtMinRadius;
  double MinRadius;
  sPoint MinRadiusPoint;
  sPoint MinRadiusCentre;
  sPLine Path;
};

// The junction and arm whose surface level points are asked for (the
// operations are the junction module's, jtn/JTN_RoadSurfaceElevations.h).
// Neither is owned; every arm holds one naming itself.
struct ArmLevelPoints {
  ::Junction* Junction;
  JunctionArm* Arm;
};

// One approach road of a junction (struct id 1501); the junction's arm list
// owns it. The arm owns every polyline and text it holds.
struct JunctionArm {
  StructHeader Header;  // Parent: the owning junction
  int32_t ID;
  sChar* GUID;
  int32_t ArmIndex;  // unique in the junction, 1-16; the arm table binds by it
  sChar* Name;
  sChar* Description;
  sChar* Notes;
  int32_t CalculationFlags;
  int32_t Flags;   // kArmBeingFreed, kArmHasSlipLanes, kArmNoEntry, kArmNoExit, ...
  int32_t Flags2;  // kArmSlipLaneMiddleArcOnly, kArmRebuildOffsetAlignment, ...
  sPLine Alignment;
  double AlignmentOffset;
  double RoadCentreGapWidth;
  double ArcSegmentLength;  // millimetres: the chord limit of the arcs built for the arm
  JunctionArmSideValues Entry;
  JunctionArmSideValues Exit;
  ArmDistanceICRRatio EntryExitRadius;
  JunctionArmYieldLine YieldLine;
  double Deflection;
  double ArmAngle;  // not filed
  int32_t ArmNameIndex;
  sPLine AdjustedAlignment;
  sPoint BlendPoint;
  double BlendPointAngle;
  double DeviationPointOffset;
  sPoint DeviationPoint;
  double DeviationPointAngle;
  sPoint IntersectPoint;
  // Not filed: the entry kerb was joined to the next arm's exit kerb, with a
  // fillet; the fillet's centre.
  uint8_t CrossoverDone;
  uint8_t FilletDone;
  sPoint CrossoverPoint;
  JunctionArmSplitterIsland SplitterIsland;
  JunctionArmLaneTurnArrows LaneTurnArrows;
  JunctionArmSlipLane SlipLane;
  JunctionArmStripeSet SpeedStriping;
  JunctionArmStripeSet RumbleStrip;
  JunctionArmSurfaceConstruction SurfaceConstruction;
  JunctionArmHUDValues HUDValues;
  cHeadUpDisplay HeadUpDisplay;
  JunctionArmFastestLineMinRadius FastestLines[kArmFastestPaths];
  int32_t SplitterTargetMode;
  int32_t SplitterCalculationMode;
  int32_t OuterETWCalculationMode;
  uint8_t UseConstructionRatios;
  uint8_t ExtendStraightSection;
  ArmDistanceICRRatio ConstructionTriangleWidth;
  ArmDistanceICRRatio ConstructionTriangleLength;
  ArmDistanceICRRatio ConstructionTriangleStartOffset;
  ArmDistanceICRRatio ConstructionTriangleICDOffset;
  int32_t ConflictMethod;
  int32_t ConflictMethodAuto;
  int32_t ConflictMethodUsed;
  double StraightSectionAdditionalLength;
  double TransitionArcRadius;
  int32_t ElevationFlags;
  double GradeAtStart;
  double ElevationAtStart;
  double CrownToEntrySideCrossSlope;
  double CrownToExitSideCrossSlope;
  double VerticalTransitionRadius;
  CADObjectIdentifier AlignmentCADObjectID;
  CADObjectIdentifier ProfileCADObjectID;
  sPLine UserDefinedElevations;
  double CrownOffsets[2];
  double CrownFractions[2];
  int32_t EntryTransitionMode;
  double EntryTransitionDistance;
  int32_t ExitTransitionMode;
  double ExitTransitionDistance;
  // Not filed: the owning junction and the arm itself, set when the arm is
  // made or copied, and the working alignment offset by AlignmentOffset.
  ::Junction* Junction;
  JunctionArm* Self;
  sPLine OffsetAlignment;
  // Not filed: the outcome of the arm's last calculation (a status such as
  // -102, and the message id of the reason it was dropped), and the
  // inscribed diameter seen from the arm with its nearest kerb point.
  int32_t CalculationError;
  int32_t CalculationMessageId;
  double InscribedDiameter;
  sPoint InscribedDiameterPoint;
  // Not filed: what an add previewed on the arm shows though its element is
  // hidden (0x8 crossings, 0x40 rumble strips, 0x80 speed stripes).
  int32_t PreviewFlags;
  // Not filed: a mode value and an index word that every new arm starts
  // with (1 and -1); nothing in the program reads them yet.
  int32_t ModeValue;
  int32_t IndexWord;
  // Not filed: what the sight lines read of the arm, 0 when unset: a speed
  // (metres per second) for the sight-line standards that take the arm's
  // own speed, and the chord (millimetres) at which the circulatory sight
  // lines sample the arcs of their clear areas.
  double VisibilitySpeed;
  double VisibilityArcChord;
  // Not filed: the approach road's speed limit (metres per second), the
  // standard's default when the arm is made; 0 when unknown (an arm read
  // from a drawing), and then the design check leaves it alone.
  double RoadSpeedLimit;
  // Not filed: the arm's own level points, set when the arm is made or
  // copied.
  ArmLevelPoints LevelPoints;
  // Not filed: the kerb-level ticks of the slip lane on each side (0 the
  // exit side, 1 the entry side).
  JunctionArmSlipLaneKerbTicks SlipLaneKerbTicks[2];
  // Not filed: the custom elevation's tick of each side (0 the exit side, 1
  // the entry side).
  JunctionArmSlipLaneElevationTick SlipLaneElevationTicks[2];

  // Lane counts (JunctionAccessors.h). Without an arm the counts are 0 and
  // the effective counts 1; the effective counts are never below 1.
  static inline int32_t EntryLanesValue(const JunctionArm* arm);
  static inline int32_t ExitLanesValue(const JunctionArm* arm);
  static inline int32_t TotalApproachLanes(const JunctionArm* arm);
  static inline int32_t TotalDepartLanes(const JunctionArm* arm);
  static inline int32_t TotalEntryLanes(const JunctionArm* arm, bool withFlare);
  static inline int32_t TotalExitLanes(const JunctionArm* arm, bool withFlare);
  static inline int32_t NumberOfSlipLanes(const JunctionArm* arm);
  static inline int32_t NumberOfEntryDivertedSlipLanes(const JunctionArm* arm);
  static inline int32_t NumberOfExitDivertedSlipLanes(const JunctionArm* arm, const ::Junction* junction);
  static inline int32_t EffectiveTotalEntryLanes(const JunctionArm* arm, bool withFlare);
  static inline int32_t EffectiveTotalExitLanes(const JunctionArm* arm, const ::Junction* junction, bool withFlare);
  static inline int32_t EffectiveTotalApproachLanes(const JunctionArm* arm);
  static inline int32_t EffectiveTotalDepartLanes(const JunctionArm* arm, const ::Junction* junction);
  static inline int32_t* EntryLanesValuePtr(JunctionArm* arm);
  static inline int32_t* ExitLanesValuePtr(JunctionArm* arm);
  static inline int32_t* ApproachLanesValuePtr(JunctionArm* arm);
  static inline int32_t* DepartLanesValuePtr(JunctionArm* arm);
  static inline void SetEntryLanesValue(JunctionArm* arm, int32_t lanes);
  static inline void SetExitLanesValue(JunctionArm* arm, int32_t lanes);
  static inline void SetApproachLanesValue(JunctionArm* arm, int32_t lanes);
  static inline void SetDepartLanesValue(JunctionArm* arm, int32_t lanes);
  static inline void SetSlipLaneEntryNewLaneNumberValue(JunctionArm* arm, int32_t number);
  static inline void SetSlipLaneExitNewLaneNumberValue(JunctionArm* arm, int32_t number);

  // Flags (JunctionAccessors.h).
  static inline bool HasSlipLanes(const JunctionArm* arm);
  static inline void SetHasSlipLanes(JunctionArm* arm, bool on);
  static inline bool EntryAllowed(const JunctionArm* arm);
  static inline bool ExitAllowed(const JunctionArm* arm);
  static inline bool SlipLaneMiddleCurveIsArcOnly(const JunctionArm* arm);
  static inline void SetSlipLaneMiddleCurveIsArcOnly(JunctionArm* arm, bool on);

  // Alignment. The reading forms are inline (JunctionAccessors.h); the
  // building form and the measures along the alignment use the polyline
  // kernel and are the junction module's (jtn/JTN_Accessors.cpp).
  static inline sPLine* GetOffsetAlignment(JunctionArm* arm);
  static inline const sPLine* ActiveAlignment(const JunctionArm* arm);
  static sPLine* ActiveAlignment(JunctionArm* arm, const ::Junction* junction);
  static inline bool AlignmentPointAtIntersect(const JunctionArm* arm, sPoint* point);
  static bool AlignmentNormalAtIntersect(const JunctionArm* arm, sPoint* normal);
  static bool AlignmentNormalAtIntersectToEntrySide(const JunctionArm* arm, const ::Junction* junction,
                                                    sPoint* normal);
  static bool PointAlongAlignmentFromIntersect(const JunctionArm* arm, double distance, sPoint* point,
                                               sPLineVertex** vertex);
  static bool PointAndNormalAlongAlignmentFromIntersect(const JunctionArm* arm, const ::Junction* junction,
                                                        double distance, sPoint* point, sPoint* normal,
                                                        sPLineVertex** vertex);
  static double TotalWidth(const JunctionArm* arm);

  // Other values and navigation (JunctionAccessors.h).
  static inline double SplitterRoundelTargetRadius(const JunctionArm* arm, const ::Junction* junction);
  static inline JunctionArm* GetPrecedingEntryArm(const JunctionArm* arm, const ::Junction* junction);
  static inline JunctionArm* GetNextExitArm(const JunctionArm* arm, const ::Junction* junction);
  static inline int32_t JunctionArmOrderActualIndex(const JunctionArm* arm, const ::Junction* junction);
};

// ---------------------------------------------------------------------------
// Junction records

// A design vehicle of a junction (struct id 1560); owns its name.
struct JunctionDesignVehicle {
  StructHeader Header;
  int32_t Flags;
  int32_t TypeID;
  sChar* Name;
  double OverallWidth;
  double FrontOverhang;
  double RearOverhang;
  double TractorWheelbase;
  double TrailerWheelbase;
  double KingpinOffset;
  double DrawbarLength;
};

// One slot of the arm table: the arm order of the calculation. The arm
// pointer is not owned; it names an arm of the arm list whose ArmIndex is
// Index.
struct JunctionArmTableEntry {
  int32_t Index;
  JunctionArm* Arm;
  double RotationAngle;
  double CalculationAngle;  // not filed
  double OrdinalAngle;
};

struct JunctionFastestPathSettings {
  int32_t Flags;
  double InnerRadius;  // the ring in which arm blend points are placed
  double OuterRadius;
  double Threshold;
  double WarningThreshold;
  double GammaX;
  double GammaY;
  double Tension;
};

// The junction's head-up display settings and table.
struct JunctionHudSettings {
  int32_t Flags;
  int32_t Flags2;
  cHeadUpDisplay Display;
  // Not filed: a roundabout starts with 80 here; nothing reads it yet.
  int16_t ShortValue;
};

struct JunctionSurfaceValues {
  int32_t Flags;
  double Fraction[2];  // the two crown lines of the circulatory carriageway
  int32_t LevelFlags;
  double ElevationAtCenter;
  double CrossSlopeDirection;
  double CrossSlope;
  double ApronCrossSlope;
  double ApronToCrownCrossSlope;
  double InterCrownCrossSlope;
  double CrownToICDCrossSlope;
};

struct JunctionVehiclePathSettings {
  double VehiclePathClearance;
  double SeparatorLineOffset;
  double EntryTurnRadius;
  double Turn180Radius;
  double ExitTurnRadius;
  double Turn270Radius;
  double Turn90Radius;
  int16_t Flags;
};

struct JunctionFastestLineSettings {
  double StartDistanceFromIntersect;
  double EndDistanceFromIntersect;
  double StartOffset;
  double EndOffset;
  double EntryOffset;
  double ExitOffset;
  double IslandOffset;
  double RadiusCalculationLength;
  int32_t CalculationType;
};

// A symbol shown at a point while the user picks arms or arm features.
constexpr int32_t kJunctionMarkers = 8;
struct JunctionMarker {
  int32_t Kind;  // 0 free, 1 add, 2 remove, 3 refused
  sPoint Point;
};

// The common part of both kinds of junction.
struct Junction : CorvaldCadEntity {
  int32_t Type;                // kJunctionKindRoundabout or kJunctionKindIntersection
  int32_t RecalculationState;  // what the recalculation has done; 0: redo everything; not filed
  int32_t Flags;
  int32_t Flags2;
  int32_t LinkFlags;  // not filed; 0x2: the standard was attached from the drawing's pool after a read
  int32_t BaseArmIndex;
  LinkedList Arms;  // JunctionArm records; owned
  // The arm order of the calculation, and a zero entry that ends every scan.
  JunctionArmTableEntry ArmTable[kJunctionMaxArms + 1];
  JunctionFastestPathSettings FastestPathSettings;
  double CurbOffset;
  JunctionHudSettings HUD;
  sPoint Location;  // the junction centre
  JunctionStandard* Standard;  // in the drawing's standards pool; not owned
  int32_t StandardID;
  CorvaldDimension DragDimensions[kJunctionDragDimensions];  // not filed
  LinkedList Warnings;  // warning symbols of the design check; owned
  JunctionSurfaceValues Surface;
  LinkedList VehicleConflictPathList;     // polyline items; owned
  LinkedList VehicleConflictTangentList;  // polyline items; owned
  JunctionSignage Signage;
  JunctionLinage Linage;
  JunctionVehiclePathSettings VehiclePaths;
  JunctionFastestLineSettings FastestLine;
  LinkedList DesignVehicles;  // JunctionDesignVehicle records; owned
  // Not filed: diagnostic lines the calculation hands out while
  // DiagnosticSwitches has 0x20000000.
  int32_t DiagnosticSwitches;
  sPLine DiagnosticLines[kJunctionDiagnosticLines];
  int32_t DiagnosticLineCount;
  // Not filed: the symbols shown while the user picks what to add or remove
  // (kind 0 free, 1 add, 2 remove, 3 refused).
  JunctionMarker Markers[kJunctionMarkers];
  // Not filed: the corridor values handed to the vehicle paths through the
  // junction, in metres (0 leaves the corridor's own).
  double VehiclePathCorridorSearch;
  double VehiclePathCorridorOverrun;
};

struct JunctionRoundabout : Junction {  // struct id 1500
  int32_t ArcadyType;
  int32_t ArcadyFlags;  // 0x1 capacity link enabled; the top four bits are run-time state
  // Not filed: 0x1 the capacity link holds this roundabout's construct, so a
  // send needs only its geometry; 0x10 queued for sending again.
  int32_t ArcadyLinkState;
  LinkedList UnfiledWarnings;  // warning symbols; owned, not filed
  double RadiusWarningPercentage[kJunctionWarningPercentages];
  double SpeedWarningPercentage[kJunctionWarningPercentages];
  double CentreIslandDiameter;
  double ApronWidth;
  double InsideLaneOffset;
  int32_t CirculatoryLanes;
  double CirculatoryLaneWidths[kCirculatoryLaneWidths];  // innermost first

  // The radius of the outside edge of the circulatory carriageway: island
  // radius + apron + inside offset + the widths of the first
  // CirculatoryLanes lanes, counted between 1 and kOutsideRadiusLanes. 0 for
  // anything but a roundabout (JunctionAccessors.h).
  static inline double OutsideETWRadius(const ::Junction* junction);
};

struct JunctionIntersection : Junction {};  // struct id 1506

namespace junction_detail {
// The record's allocated size covers a T.
template <typename T>
inline bool Holds(const void* record) {
  const int32_t size = HeaderOf(record)->Size;
  return (size < 0 ? -static_cast<int64_t>(size) : size) >= static_cast<int64_t>(sizeof(T));
}
}  // namespace junction_detail

// The record as a junction (either kind), or null; a record of a junction
// kind too small for the junction's records is none.
inline Junction* AsJunction(void* record) {
  if (!record) return nullptr;
  const int32_t id = HeaderOf(record)->StructID;
  if (id == kStructIdJunctionRoundabout && !junction_detail::Holds<JunctionRoundabout>(record)) return nullptr;
  if (id == kStructIdJunctionIntersection && !junction_detail::Holds<JunctionIntersection>(record)) return nullptr;
  if (id != kStructIdJunctionRoundabout && id != kStructIdJunctionIntersection) return nullptr;
  return static_cast<Junction*>(static_cast<CorvaldCadEntity*>(record));
}
inline const Junction* AsJunction(const void* record) { return AsJunction(const_cast<void*>(record)); }
// The record as a roundabout, or null.
inline JunctionRoundabout* AsRoundabout(void* record) {
  if (!record || HeaderOf(record)->StructID != kStructIdJunctionRoundabout) return nullptr;
  return static_cast<JunctionRoundabout*>(AsJunction(record));
}
inline const JunctionRoundabout* AsRoundabout(const void* record) {
  return AsRoundabout(const_cast<void*>(record));
}

// The kind of a junction record (20 or 21); 0 for anything else.
inline int32_t JunctionKind(const CorvaldCadEntity* junction) {
  const Junction* j = AsJunction(junction);
  return j ? j->Type : 0;
}

