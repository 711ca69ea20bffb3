#pragma once
// Junction design standards: the standard files (LibraryStandardFile, struct
// id 1510) with their groups (JunctionStandardGroup, 1511) and standards
// (JunctionStandard, 1503 roundabout or 1507 intersection), and every design
// value a standard holds. A file is a library read from disk (in the global
// list of junction standard files) or the pool of one drawing, into which
// every standard its junctions use is copied.
//
// Design values are int32 in internal units: micrometres, thousandths of a
// degree, thousandths of a percent, micrometres per second; counts plain,
// ratios in thousandths (a taper of 1 in 50 is 50000). Fields are in record
// order; the filed order is the stream's (db/DB_JunctionStandards.cpp).
//
// The records are made, copied and freed by the junction module
// (jtn/JTN_Standards.h) and reached by the other modules through its slots.
#include <cstdint>

#include "CorvaldCadEntity.h"
#include "StructHeader.h"

struct DrawingSettings;
struct ScalingUnitDetails;
struct sChar;

constexpr int32_t kStructIdJunctionStandardFile = 1510;
constexpr int32_t kStructIdJunctionStandardRoundabout = 1503;
constexpr int32_t kStructIdJunctionStandardIntersection = 1507;
constexpr int32_t kStructIdJunctionStandardGroup = 1511;
// Groups of the oldest files, filed like the groups above.
constexpr int32_t kStructIdJunctionStandardLegacyGroup = 1051;
constexpr int32_t kStructIdDesignStandardsValue = 345;
constexpr int32_t kStructIdDesignStandardVehicle = 1550;
constexpr int32_t kStructIdDesignStandardVehicleList = 1551;
constexpr int32_t kStructIdDesignStandardSignage = 1710;
constexpr int32_t kStructIdDesignStandardJunctionSignage = 1711;
constexpr int32_t kStructIdDesignStandardSignageLocation = 1712;
constexpr int32_t kStructIdDesignStandardLinage = 1810;
constexpr int32_t kStructIdDesignStandardJunctionLinage = 1811;
constexpr int32_t kJunctionStandardPathChars = 512;

// The junction type of a roundabout standard; only it files its values.
constexpr int32_t kJunctionStandardTypeRoundabout = 20;

// Bits of a design value.
constexpr int32_t kValueDefaultSet = 0x2;
constexpr int32_t kValueMinimumSet = 0x4;
constexpr int32_t kValueMaximumSet = 0x8;

// Access bits of a file's and a standard's Flags. They describe a library to
// the user interface; nothing grants or refuses an operation on them.
constexpr int32_t kStandardMakerLocked = 0x1;
constexpr int32_t kStandardPoolCopyOfLocked = 0x2;
constexpr int32_t kStandardNoFullAccessWithoutPassword = 0x4;
constexpr int32_t kStandardPasswordProtected = 0x8;
constexpr int32_t kStandardPoolCopyOfProtected = 0x10;
constexpr int32_t kStandardFlag100 = 0x100;
constexpr int32_t kStandardFileRenumbered = 0x1000;

// Options: slip-lane values filled from older data.
constexpr int32_t kStandardOptionSlipLanesCompleted = 0x40000000;

constexpr int32_t kCirculatoryLaneSlots = 16;
constexpr int32_t kIslandKerbEntries = 3;
constexpr int32_t kArmCrossingEntries = 5;
constexpr int32_t kSlipLaneEntries = 2;
constexpr int32_t kSlipLaneRegions = 3;
constexpr int32_t kLaneTurnArrowKinds = 14;

// A double cut toward zero into an int32, held to the int32 range.
inline int32_t JunctionStandardTruncated(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(value);
}

// A design value: each of the three numbers counts only while its bit is set.
struct DesignStandardsValue {
  int32_t ValueBits;
  int32_t MinValue;
  int32_t MaxValue;
  int32_t DefaultValue;
};

// A length tied to the inscribed circle diameter: the distance and the ratio
// (thousandths of the diameter), kept consistent by the two operations
// below.
struct DesignStandard_DistanceICRRatio {
  DesignStandardsValue Distance;
  DesignStandardsValue Ratio;

  // The distance follows the ratio when the arm standard says so, else the
  // ratio follows the distance.
  void CalculateLinkedValue(int32_t inscribedDiameter, bool useRatios) {
    if (useRatios)
      Distance.DefaultValue = JunctionStandardTruncated(static_cast<double>(Ratio.DefaultValue) / 1000.0 *
                                                        static_cast<double>(inscribedDiameter));
    else
      SetRatioFormDistance(inscribedDiameter);
  }
  // The ratio from the distance (0 for no diameter), with the distance's
  // default bit.
  void SetRatioFormDistance(int32_t inscribedDiameter) {
    Ratio.DefaultValue = inscribedDiameter == 0
                             ? 0
                             : JunctionStandardTruncated(static_cast<double>(Distance.DefaultValue) /
                                                         static_cast<double>(inscribedDiameter) * 1000.0);
    Ratio.ValueBits = (Ratio.ValueBits & ~kValueDefaultSet) | (Distance.ValueBits & kValueDefaultSet);
  }
};

struct DesignStandard_JunctionIsland {  // 1520
  DesignStandardsValue InscribedDiameter;
  DesignStandardsValue CentreIslandDiameter;
  DesignStandardsValue ApronDiameter;
  DesignStandardsValue ApronWidth;
  DesignStandardsValue InsideLaneOffset;
  DesignStandardsValue CurbOffset;
  DesignStandardsValue CirculatoryWidth;
  DesignStandardsValue CirculatoryLanes;
  DesignStandardsValue CirculatoryLaneWidth[kCirculatoryLaneSlots];  // innermost first
};

// The island's derived values follow its others after every read: the
// apron diameter, the circulatory width (the first CirculatoryLanes widths,
// at most 16) and the inscribed diameter, each with its default bit.
inline void ApplyJunctionIslandInvariants(DesignStandard_JunctionIsland* island) {
  if (!island) return;
  // Sums in 64 bits, held to the int32 range: the values come from files.
  auto held = [](int64_t v) { return JunctionStandardTruncated(static_cast<double>(v)); };
  island->ApronDiameter.DefaultValue =
      held(int64_t{island->CentreIslandDiameter.DefaultValue} + 2 * int64_t{island->ApronWidth.DefaultValue});
  int32_t lanes = island->CirculatoryLanes.DefaultValue;
  if (lanes > kCirculatoryLaneSlots) lanes = kCirculatoryLaneSlots;
  int64_t width = 0;
  for (int32_t i = 0; i < lanes; ++i) width += island->CirculatoryLaneWidth[i].DefaultValue;
  island->CirculatoryWidth.DefaultValue = held(width);
  island->InscribedDiameter.DefaultValue =
      held(int64_t{island->ApronDiameter.DefaultValue} +
           2 * (int64_t{island->CurbOffset.DefaultValue} + island->InsideLaneOffset.DefaultValue +
                island->CirculatoryWidth.DefaultValue));
  island->ApronDiameter.ValueBits |= kValueDefaultSet;
  island->CirculatoryWidth.ValueBits |= kValueDefaultSet;
  island->InscribedDiameter.ValueBits |= kValueDefaultSet;
}

struct DesignStandard_JunctionArmSideSettings {
  DesignStandardsValue RoadLanes;
  DesignStandardsValue RoadLaneWidth;
  DesignStandardsValue Lanes;
  DesignStandardsValue LaneWidth;
  DesignStandardsValue MultiLaneWidth;
  DesignStandardsValue Width;
  DesignStandard_DistanceICRRatio SplitterRoundelRadius;
  DesignStandard_DistanceICRRatio SplitterStartRadius;
  DesignStandard_DistanceICRRatio OuterETWRoundelRadius;
  DesignStandard_DistanceICRRatio OuterETWStartRadius;
  DesignStandardsValue FlareLaneLength;
  DesignStandardsValue FlareLaneTaperLengthRatio;
  DesignStandardsValue FlareLaneWidth;
  DesignStandardsValue CurbOffset;
  DesignStandardsValue CurbTaperOffset;
  DesignStandardsValue CurbTaperLengthRatio;
  DesignStandardsValue CurbTaperOuterRadius;
  DesignStandardsValue CurbTaperInnerRadius;
  DesignStandardsValue SpeedLimit;
};

struct DesignStandard_JunctionArm {  // 1521
  DesignStandard_JunctionArmSideSettings Entry;
  DesignStandard_JunctionArmSideSettings Exit;
  DesignStandardsValue RoadSpeedLimit;
  DesignStandardsValue RoadCentreGapWidth;
  DesignStandardsValue DeviationPointOffset;
  DesignStandardsValue Deflection;
  DesignStandard_DistanceICRRatio EntryExitRadius;
  DesignStandardsValue StraightSectionAdditionalLength;
  DesignStandardsValue TransitionArcRadius;
  int32_t SplitterTargetMode;
  int32_t SplitterCalculationMode;
  int32_t OuterETWCalculationMode;
  uint8_t UseConstructionRatios;
  uint8_t ExtendStraightSection;
  DesignStandard_DistanceICRRatio ConstructionTriangleWidth;
  DesignStandard_DistanceICRRatio ConstructionTriangleLength;
  DesignStandard_DistanceICRRatio ConstructionTriangleStartOffset;
  DesignStandard_DistanceICRRatio ConstructionTriangleICDOffset;
};

struct DesignStandard_JunctionArmLane {  // 1522
  DesignStandardsValue ArrowDistanceAlongCentre;
};

struct DesignStandard_JunctionArmSplitterIsland {  // 1532
  DesignStandardsValue Width;
  DesignStandardsValue Length;
};

struct DesignStandard_JunctionArmIslandKerb {  // 1523
  DesignStandardsValue Radius;
  DesignStandardsValue StartOffset;
  DesignStandardsValue EndOffset;
  DesignStandardsValue FilletRadius;
};

struct DesignStandard_JunctionArmIslandCrossing {  // 1525
  DesignStandardsValue RefugeWidth;
  DesignStandardsValue CurbFilletRadius;
  DesignStandardsValue CurbOffset;
  DesignStandardsValue EntryCornerRadius;
  DesignStandardsValue InternalCornerRadius;
  DesignStandardsValue ExternalCornerRadius;
};

struct DesignStandard_JunctionArmCrossing {  // 1524
  DesignStandardsValue Offset;
  DesignStandardsValue Width;
  DesignStandardsValue Angle;
};

// Rumble strips (1526) and speed stripes (1527).
struct DesignStandard_JunctionArmRumbleStrip {
  DesignStandardsValue OuterOffset;
  DesignStandardsValue OuterSpacing;
  DesignStandardsValue InnerOffset;
  DesignStandardsValue InnerSpacing;
  DesignStandardsValue Length;
  DesignStandardsValue Angle;
};
using DesignStandard_JunctionArmSpeedStriping = DesignStandard_JunctionArmRumbleStrip;

struct DesignStandard_JunctionVehiclePaths {  // 1529
  int16_t Flags;
  DesignStandardsValue VehiclePathClearance;
  DesignStandardsValue SeparatorLineOffset;
  DesignStandardsValue EntryTurnRadius;
  DesignStandardsValue Turn180Radius;
  DesignStandardsValue ExitTurnRadius;
  DesignStandardsValue Turn270Radius;
  DesignStandardsValue Turn90Radius;
  DesignStandardsValue FastestLineRadius;
  DesignStandardsValue EntryTurnSpeed;
  DesignStandardsValue Turn180Speed;
  DesignStandardsValue ExitTurnSpeed;
  DesignStandardsValue Turn270Speed;
  DesignStandardsValue Turn90Speed;
  DesignStandardsValue FastestLineSpeed;
};

struct DesignStandard_JunctionFastestLine {  // 1530
  DesignStandardsValue StartDistanceFromIntersect;
  DesignStandardsValue StartOffsetFromCentreline;
  DesignStandardsValue EntryOffset;
  DesignStandardsValue IslandOffset;
  DesignStandardsValue ExitOffset;
  DesignStandardsValue EndOffsetFromCentreline;
  DesignStandardsValue EndDistanceFromIntersect;
  DesignStandardsValue RadiusCalculationLength;
  DesignStandardsValue Count;  // only its default is filed
};

struct DesignStandard_JunctionCrownLines {  // 1533
  int32_t Flags;
  DesignStandardsValue PrimaryOffset;
  DesignStandardsValue SecondaryOffset;
  DesignStandardsValue ApproachingOffset;
  DesignStandardsValue DepartingOffset;
  DesignStandardsValue EntryOffset;
  DesignStandardsValue ExitOffset;
};

struct DesignStandard_JunctionSurfaceLevels {  // 1534
  int32_t Flags;
  DesignStandardsValue OverallCrossSlope;
  DesignStandardsValue ApronCrossSlope;
  DesignStandardsValue ApronToCrownCrossSlope;
  DesignStandardsValue InterCrownCrossSlope;
  DesignStandardsValue CrownToICDCrossSlope;
  DesignStandardsValue Grade;
  DesignStandardsValue CrownToEntrySideCrossSlope;
  DesignStandardsValue CrownToExitSideCrossSlope;
  DesignStandardsValue VerticalTransitionRadius;
  int32_t EntryTransitionMode;
  int32_t ExitTransitionMode;
  DesignStandardsValue EntryTransitionDistance;
  DesignStandardsValue ExitTransitionDistance;
};

// Arrow kinds: 0 through, 1 left, 2 right, 3 through and left, 4 through and
// right, 5 left and right, 6 all three; another value draws no arrow.
struct DesignStandard_JunctionArmLaneTurnArrows {  // 1535
  uint8_t LaneTurnArrowStyle;
  DesignStandardsValue OffsetFromIntersect;
  DesignStandardsValue DistanceBeforeCrossWalk;
  DesignStandardsValue DistanceAfterCrossWalk;
  DesignStandardsValue Length;
  DesignStandardsValue Width;
  uint8_t TwoLaneArrowType[2];
  uint8_t ThreeLaneArrowType[3];
  uint8_t FourLaneArrowType[4];
  uint8_t FiveLaneArrowType[5];
};

// An entry region (1537, its length the deceleration region's) or an exit
// region (1538, the acceleration region's) of a slip lane.
struct DesignStandard_SlipLaneRegion {
  DesignStandardsValue RegionLength;
  DesignStandardsValue OuterFlareLengthRatio;
  DesignStandardsValue GapLength;
  DesignStandardsValue DistanceFromRoundel;
  DesignStandardsValue DistanceToBlendPoint;
  DesignStandardsValue InnerFlareRadius;
  DesignStandardsValue OuterFlareRadius;
  DesignStandardsValue InnerTaperLengthRatio;
  int32_t AdjustCurbOffsetWithFlare;
};

struct DesignStandard_SlipLaneCurve {  // 1539
  DesignStandardsValue InnerCurbOffset;
  DesignStandardsValue OuterCurbOffset;
  DesignStandardsValue EntryRadius;
  DesignStandardsValue MiddleRadius;
  DesignStandardsValue ExitRadius;
  DesignStandardsValue EntryIslandRadius;
  DesignStandardsValue ExitIslandRadius;
  DesignStandardsValue EntryIslandWidth;
  DesignStandardsValue ExitIslandWidth;
  DesignStandardsValue MaxIslandWidth;
  int32_t hasSlipLaneIsland;
};

struct DesignStandard_JunctionArmSlipLane {  // 1536
  int32_t EntryNewLaneNumber;
  int32_t ExitNewLaneNumber;
  DesignStandardsValue RoadWidth;
  DesignStandardsValue InnerLaneWidth;
  DesignStandardsValue OuterLaneWidth;
  DesignStandard_SlipLaneRegion EntryRegions[kSlipLaneRegions];
  DesignStandard_SlipLaneCurve Curve;
  DesignStandard_SlipLaneRegion ExitRegions[kSlipLaneRegions];
};

// The keys keep their filed spelling "Transtion".
struct DesignStandard_JunctionArmSlipLaneElevations {  // 1541
  DesignStandardsValue MiddleElevationAdjustment;
  DesignStandardsValue EntryElevationAdjustment;
  DesignStandardsValue EntryElevationAdjustmentOffset;
  DesignStandardsValue ExitElevationAdjustment;
  DesignStandardsValue ExitElevationAdjustmentOffset;
  DesignStandardsValue EntryTranstionDistance;
  DesignStandardsValue EntryRegionCrossSlope;
  DesignStandardsValue EntryCurveTranstionDistance;
  DesignStandardsValue EntryCurveCrossSlope;
  DesignStandardsValue MiddleCurveCrossSlope;
  DesignStandardsValue ExitTranstionDistance;
  DesignStandardsValue ExitRegionCrossSlope;
  DesignStandardsValue ExitCurveTranstionDistance;
  DesignStandardsValue ExitCurveCrossSlope;
};

// A design vehicle of a standard (1550): plain lengths in micrometres.
struct DesignStandard_DesignVehicle {
  StructHeader Header;
  int32_t TypeID;
  sChar* Name;  // owned
  int32_t OverallWidth;
  int32_t FrontOverhang;
  int32_t RearOverhang;
  int32_t TractorWheelbase;
  int32_t TrailerWheelbase;
  int32_t KingpinOffset;
  int32_t DrawbarLength;
};

struct DesignStandard_DesignVehicleList {  // 1551, embedded
  StructHeader Header;
  LinkedList Vehicles;  // DesignStandard_DesignVehicle
};

// Where a sign location's posts stand; the junction's sign locations file the
// same record.
struct DesignStandard_SignageConfig {
  int32_t PositionMethod;
  int32_t LateralMethod;
  int32_t LongitudalMethod;
  int32_t HeightMethod;
  double LateralOffset;  // internal length units
  double LongitudalOffset;
  double ViewpointOffset;
  double Height;
  int32_t NumberOfPosts;
  double PostSeparation;
  double PostRadius;
};

// A sign of a sign-location standard (1710); owns its texts.
struct DesignStandard_Signage {
  StructHeader Header;
  int32_t ID;
  sChar* Name;
  sChar* BlockName;
  int32_t Type;
  int32_t Flags;  // 0x100000: not kept when read
  int32_t ParentID;
  int32_t MountMethod;
  int32_t SizeMethod;
  int32_t Shape;
  double Width;  // internal length units
  double Height;
  DesignStandardsValue MountHeight;
  DesignStandardsValue MountOffset;
  DesignStandardsValue Rotation;
  // Not filed, owned: a description, and a block folder that every
  // generation run hands to the signs made from this entry.
  sChar* Description;
  sChar* BlockFolder;
};
constexpr int32_t kSignageStandardNotKept = 0x100000;

// A sign location of a standard (1712) with its signs.
struct DesignStandard_SignageLocation {
  StructHeader Header;
  int32_t ID;
  sChar* Name;  // owned
  int32_t Flags;
  int32_t LinkedID;
  int32_t ParentID;
  DesignStandard_SignageConfig SignageConfig;
  DesignStandardsValue LateralOffset;
  DesignStandardsValue LongitudalOffset;
  DesignStandardsValue ViewpointOffset;
  DesignStandardsValue Height;
  DesignStandardsValue Rotation;
  DesignStandardsValue NumberOfPosts;
  DesignStandardsValue PostSeparation;
  DesignStandardsValue PostRadius;
  LinkedList Signs;  // DesignStandard_Signage, owned
};

struct DesignStandard_JunctionSignage {  // 1711, embedded
  StructHeader Header;
  int32_t Flags;
  LinkedList Locations;  // DesignStandard_SignageLocation, owned
};

// A road-marking entry of a standard (1810); owns its texts.
struct DesignStandard_Linage {
  StructHeader Header;
  int32_t Type;
  int32_t SubType;
  int32_t ID;
  sChar* Name;
  int16_t SolutionMode;
  int16_t SolutionCtrl;
  int32_t SolutionID;
  sChar* InfoName;
  sChar* Filter;
  int32_t Flags;
  int32_t Options;
  int32_t LateralOffsetMethod;
  int32_t LongitudalOffsetMethod;
  DesignStandardsValue LateralOffset;
  DesignStandardsValue LongitudinalOffset;
  DesignStandardsValue AngularOffset;
  DesignStandardsValue TangentialOffset;
  DesignStandardsValue Percent;
};

struct DesignStandard_JunctionLinage {  // 1811, embedded
  StructHeader Header;
  int32_t Flags;
  LinkedList Entries;  // DesignStandard_Linage, owned
};

struct LibraryStandardFile;

// The fields that groups and standards begin with: their file and their
// place in its tree (built from ParentID, never filed).
struct JunctionStandardTreeItem {
  StructHeader Header;
  LibraryStandardFile* File;
  void* Parent;       // the file or a group
  void* NextSibling;  // in the parent's child chain
  void* FirstChild;
  int32_t ParentID;  // the parent's ID; 0 or the file's ID in the file itself
  int32_t ID;
};

struct LibraryStandardFile {  // struct id 1510
  StructHeader Header;
  void* Owner;       // itself, as the owner of its items
  void* FirstChild;  // the tree: the first group or standard directly in the file
  int32_t ParentID;
  int32_t ID;
  int32_t Flags;
  VersionData Version;
  sChar* Name;
  sChar* Notes;
  sChar* Source;
  sChar* Description;
  sChar* WebSite;
  sChar* PictureFilename;
  sChar* GUID;
  char16_t FilePath[kJunctionStandardPathChars];  // not filed
  LinkedList Items;  // groups and standards mixed, in creation or file order
  void* CurrentStandard;
  ::DrawingSettings* DrawingSettings;  // the owner of a pool; null for a library
  int32_t DataUnits;    // of a JSON file: 1 metric km/h, 2 metric mph, 3 imperial
  int32_t LibraryType;  // filed only by the library form
  uint8_t Modified;     // renumbered by validation; cleared after reading or writing
  uint8_t Pool;         // made for a drawing without a name
  int32_t LoadFailed;
  // 1 after the file record was read, 3 for a pool; above 1 the file's lock
  // file goes with the record.
  int32_t EditState;
  int32_t IDCounter;       // the highest ID given out in the file
  int32_t SavedIDCounter;  // the counter at the last read or write
  LinkedList Users;        // User records
  // The access level granted and the one the file was loaded with, and the
  // change flag that the drawing settings' reader clears.
  int32_t AccessLevel;
  int32_t LoadedAccessLevel;
  int32_t Changed;
};

// A group of standards (struct id 1511).
struct JunctionStandardGroup {
  StructHeader Header;
  LibraryStandardFile* File;
  void* Parent;
  void* NextSibling;
  void* FirstChild;
  int32_t ParentID;
  int32_t ID;
  int32_t Flags;
  sChar* Name;
  sChar* Notes;
  sChar* Source;
  sChar* Description;
  sChar* WebSite;
  sChar* PictureFilename;
  sChar* GUID;
  uint8_t IsNotes;
};

// A junction design standard (1503 roundabout, 1507 intersection). Both
// kinds hold every sub-standard; only a standard of Type 20 files them.
struct JunctionStandard {
  StructHeader Header;
  LibraryStandardFile* File;
  void* Parent;
  void* NextSibling;
  void* FirstChild;
  int32_t ParentID;
  int32_t ID;
  LibraryStandardFile* OwningFile;
  int32_t SourceID;  // the library standard a pool copy was made from; not filed
  int32_t Flags;
  int32_t UseCount;       // junctions attached by validation; not filed
  int32_t HighestItemID;  // of the signs, markings and sight lines read; not filed
  VersionData Version;
  int64_t CreatedTime;   // seconds since 1970; set by the pool copy, not filed
  int64_t ModifiedTime;
  sChar* Name;
  sChar* Notes;
  sChar* Source;
  sChar* Description;
  sChar* WebSite;
  sChar* PictureFilename;
  sChar* GUID;  // how junctions and pools find a library standard
  ScalingUnitDetails* EditingUnits;
  int32_t Type;
  int32_t SubType;
  int32_t Options;
  sChar* RegionCode;
  LinkedList TableDataList;     // TableData, owned
  LinkedList EquationDataList;  // EquationData, owned
  LinkedList VisibilityList;    // DesignStandard_Visibility, owned
  DesignStandard_JunctionSignage JunctionSignageStandard;
  DesignStandard_JunctionLinage JunctionLinageStandard;
  DesignStandard_DesignVehicleList DesignVehicles;
  int32_t EntryCrossingType;
  int32_t ExitCrossingType;
  int32_t IslandCrossingType;
  // The sub-standards.
  DesignStandard_JunctionIsland Island;
  DesignStandard_JunctionArm Arm;
  DesignStandard_JunctionArmLane ArmLane;
  DesignStandard_JunctionArmSplitterIsland SplitterIsland;
  DesignStandard_JunctionArmIslandKerb IslandKerbs[kIslandKerbEntries];
  DesignStandard_JunctionArmIslandCrossing IslandCrossings[kArmCrossingEntries];
  DesignStandard_JunctionArmCrossing Crossings[kArmCrossingEntries];
  DesignStandard_JunctionArmRumbleStrip RumbleStrips[kArmCrossingEntries];
  DesignStandard_JunctionArmSpeedStriping SpeedStripes[kArmCrossingEntries];
  DesignStandard_JunctionVehiclePaths VehiclePaths;
  DesignStandard_JunctionFastestLine FastestLine;
  DesignStandard_JunctionCrownLines CrownLines;
  DesignStandard_JunctionSurfaceLevels SurfaceLevels;
  DesignStandard_JunctionArmLaneTurnArrows LaneTurnArrows;
  // The slip-lane part (roundabout standards).
  DesignStandard_JunctionArmSlipLane SlipLanes[kSlipLaneEntries];
  DesignStandard_JunctionArmSlipLaneElevations SlipLaneElevations;
};

inline bool IsJunctionStandardKind(int32_t structId) {
  return structId == kStructIdJunctionStandardRoundabout || structId == kStructIdJunctionStandardIntersection;
}
inline bool IsJunctionStandardGroupKind(int32_t structId) {
  return structId == kStructIdJunctionStandardGroup || structId == kStructIdJunctionStandardLegacyGroup;
}

// One request of GetDesignStandardsValues; a null Value ends the table.
struct DesignStandardsValueRequest {
  const DesignStandardsValue* Value;
  int32_t Kind;   // 1 int32 target, 2 double target
  int32_t Which;  // kValueDefaultSet, kValueMinimumSet or kValueMaximumSet
  void* Target;
  double Scale;
  uint8_t Skip;  // non-zero: the entry is left alone
};
