#pragma once
// Parking records. A parking row (ParkingRowDetails, struct id 1100) is a
// drawing object: a polyline of row vertices (1101) along which bays are laid
// out on up to two sides by a parking layout standard, with user overrides
// of bay runs (special bays, 1263) and the calculated bays (1102) and hatched
// polygons (1103, with their vertices 1104). Parking layout standards (1251)
// live in standards files (1250), a tree of groups (1261) and standards, each
// standard with eight kinds of sub-record (1252-1259). Zones (1262) belong to
// a drawing. The operations are slot services declared in Slots.h.
//
// Lengths are int32 micrometres and angles int32 thousandths of a degree
// unless said otherwise; doubles holding angles are radians.
#include <cstdint>

#include "CorvaldCadEntity.h"
#include "sPoint.h"
#include "StructHeader.h"
#include "Styles.h"

struct DrawingSettings;
struct ScalingUnitDetails;
struct sChar;

constexpr int32_t kStructIdParkingRowDetails = 1100;
constexpr int32_t kStructIdParkingVertexDetails = 1101;
constexpr int32_t kStructIdParkingBayDetails = 1102;
constexpr int32_t kStructIdParkingPolygonDetails = 1103;
constexpr int32_t kStructIdParkingPolygonVertex = 1104;
constexpr int32_t kStructIdParkingLayoutStandardFile = 1250;
constexpr int32_t kStructIdParkingLayoutStandard = 1251;
constexpr int32_t kStructIdParkingLayoutStandardBayType = 1252;
constexpr int32_t kStructIdParkingLayoutStandardServiceType = 1253;
constexpr int32_t kStructIdParkingLayoutStandardVehicleClass = 1254;
constexpr int32_t kStructIdParkingLayoutStandardValidAngle = 1255;
constexpr int32_t kStructIdParkingLayoutStandardBaySize = 1256;
constexpr int32_t kStructIdParkingLayoutStandardSafetyZone = 1257;
constexpr int32_t kStructIdParkingLayoutStandardBayMarking = 1258;
constexpr int32_t kStructIdParkingLayoutStandardBaySymbol = 1259;
constexpr int32_t kStructIdParkingLayoutStandardGroup = 1261;
constexpr int32_t kStructIdParkingLayoutZone = 1262;
constexpr int32_t kStructIdParkingSpecialBayDetails = 1263;
constexpr int32_t kParkingPathChars = 512;

struct ParkingLayoutStandard;
struct ParkingLayoutStandardFile;
struct ParkingLayoutStandardBayType;
struct ParkingLayoutStandardServiceType;
struct ParkingLayoutStandardVehicleClass;
struct ParkingLayoutStandardValidAngle;
struct ParkingLayoutZone;

// ---------------------------------------------------------------------------
// Rows

// The island block that a standard keeps for end islands and for bend
// islands, and that each row vertex keeps for the island standing at it.
struct ParkingIslandData {
  NamedEntityAttribDetails Attribs;
  int32_t CurbMinWidth;
  int32_t InternalMinWidth;
  int32_t Radius;
  int32_t InnerRadius;
  int32_t CurbGap;
  int32_t HatchGap;
  int32_t HatchAngle;
  int32_t CrossHatchAngle;
  int32_t Flags;
  int32_t Spare;  // the word after the flags; carried along, not filed
};

// One side of a row: side 0 lies to the left of the row's direction of
// definition, side 1 to the right.
struct ParkingSideDetails {
  int32_t SideDetailsID;  // 0 or 1; bays name their side by it in files
  ParkingLayoutStandardBayType* BayType;
  int32_t BayTypeID;
  ParkingLayoutStandardServiceType* ServiceType;
  int32_t ServiceTypeID;
  ParkingLayoutStandardVehicleClass* VehicleClass;
  int32_t VehicleClassID;
  ParkingLayoutStandardValidAngle* Angle;
  int32_t AngleID;
  ParkingLayoutZone* Zone;  // a zone of the drawing, or none
  int32_t ZoneID;           // 0 for none
  int32_t StartCurbAngle;   // the side's first and last bay edge against the row; 90000 is square
  int32_t EndCurbAngle;
  int32_t BaysAngledAgainstFlow;
  int32_t Enabled;
  int32_t StartBayNumber;     // negative numbers count from the far end of the row
  int32_t DirectionOfTravel;  // 0 automatic by the driving convention, else 1 or 2
  // Calculated.
  double SideDepth;
  double SinBayAngle;
  double CosBayAngle;
  double BayDirectionOffset;  // radians, negated on side 1
  int32_t CentredBays;
};

struct ParkingRowDetails {  // struct id 1100
  StructHeader Header;  // links the row into its drawing's object list
  HostInterfaceData HostData;
  ParkingRowDetails* JigCloneRow;   // the working copy last cloned from this row for dragging
  ParkingRowDetails* JigSourceRow;  // in a working copy: the row it was cloned from
  int32_t JigCloneSuperseded;       // a newer working copy of the same source exists
  int32_t ReportingBayCounts;       // 1 while the bay-count dialog is refreshed for this row
  ParkingLayoutStandard* Standard;  // a standard of the drawing's pool, or none
  int32_t ParkingStandardID;        // what is filed in place of the pointer
  // Positive: a footpath between the two sides. Zero or negative: none; a
  // negative value keeps the last width, so that switching the footpath on
  // again restores it.
  int32_t FootPathWidth;
  int32_t EndCurbAnglesLocked;
  int32_t StartCurbAnglesLocked;
  int32_t AnglesLocked;
  int32_t BayInterlockMode;
  int32_t BayPathEdgeMode;
  ParkingSideDetails Sides[2];
  LinkedList SpecialBays;  // ParkingSpecialBayDetails
  LinkedList Vertices;     // ParkingVertexDetails, in row order
  LinkedList Bays;         // ParkingBayDetails (calculated)
  LinkedList Polygons;     // ParkingPolygonDetails (calculated)
  int32_t CreatePreviewMode;
  sPoint PreviewPoint;
  int32_t OffsetPreviewMode;
  int32_t BothSidesForced;  // not filed
  int32_t RoadCutMark;      // not filed: 1 while the current road cut has changed the row
  // Flags of the drawing: the row is not drawn, or drawn as its outline only
  // (a working copy being dragged); set while the row is read from a stream.
  uint8_t DoNotDraw;
  uint8_t OutlineOnly;
  uint8_t Reading;
  uint8_t HoldsSettings;  // the row holds one use of its drawing's settings
};

struct ParkingVertexDetails {  // struct id 1101
  StructHeader Header;
  int32_t Number;  // 1-based position in the row, rewritten by every recalculation
  sPoint Point;
  double Bulge;  // of the segment to the next vertex
  ParkingIslandData IslandData;
  int32_t Tangential;  // calculated
};

// A user override of the bay type and width of a run of bays.
struct ParkingSpecialBayDetails {  // struct id 1263
  StructHeader Header;
  ParkingLayoutStandardBayType* BayType;
  int32_t BayTypeID;
  int32_t VertexNumber;  // the row vertex that starts the segment; 0: inactive
  int32_t BayNumber;     // the run's first bay within the segment, from 1; 0: inactive
  int32_t BayCount;
  int32_t Side;   // 0, 1, or -1 for both sides
  int32_t Width;  // 0 keeps the bay type's width
};

// One side line of a bay: from Point in the direction Angle for Length.
struct ParkingBaySideLine {
  double Length;
  int32_t SafetyZoneShaired;  // the safety zone is shared with the neighbouring bay
  double SafetyZoneCurbWidth;
  double Angle;
  sPoint Point;
};

struct ParkingBayDetails {  // struct id 1102
  StructHeader Header;
  ParkingVertexDetails* Vertex;  // the vertex whose segment holds the bay
  ParkingSideDetails* Side;      // one of the same row's sides
  ParkingLayoutStandardBayType* BayType;
  int32_t BayTypeID;
  int32_t Number;           // printed; 0 for an unnumbered bay
  int32_t VertexBayNumber;  // position within its segment
  double SafetyZoneDepth;
  ParkingBaySideLine SideLines[2];
};

constexpr int32_t kParkingPolygonHatch = 0x2;
constexpr int32_t kParkingPolygonCrossHatch = 0x4;

struct ParkingPolygonDetails {  // struct id 1103
  StructHeader Header;
  NamedEntityAttribDetails PolygonAttribs;
  double HatchBaseAngle;  // radians
  int32_t HatchGap;
  int32_t HatchAngle;
  int32_t CrossHatchAngle;
  int32_t Flags;
  LinkedList Vertices;  // ParkingPolygonVertex
};

struct ParkingPolygonVertex {  // struct id 1104
  StructHeader Header;
  sPoint Point;
};

// A zone of a drawing that sides may name; numbered by the counter of the
// drawing's standard pool.
struct ParkingLayoutZone {  // struct id 1262
  StructHeader Header;
  int32_t ID;
  sChar* Name;
};

// ---------------------------------------------------------------------------
// Standards files, groups and standards
//
// Groups and standards of one file share their leading fields (the tree
// links, ParentID, ID), so that the file's one mixed list can be walked as
// either.

struct ParkingLayoutStandardFile {  // struct id 1250
  StructHeader Header;  // Parent: the file itself
  void* FirstChild;     // the tree: the first group or standard directly in the file
  int32_t ParentID;     // always 0
  int32_t ID;
  VersionData Version;
  sChar* Name;
  sChar* Notes;
  sChar* Source;
  sChar* Description;
  sChar* WebSite;
  sChar* PictureFilename;
  sChar* GUID;
  char16_t FilePath[kParkingPathChars];  // the data file it was read from
  LinkedList Items;  // its groups and standards, in creation or file order
  ParkingLayoutStandard* CurrentStandard;
  ::DrawingSettings* DrawingSettings;  // the owner of a drawing pool; null in the global pool
  int32_t FileType;
  uint8_t Modified;  // cleared after writing and after reading
  uint8_t Pool;      // 1 for a drawing pool
  // 1 read from a file, 3 a drawing pool; above 1 a file with a path has a
  // lock file of its own, which dropping the record removes.
  int32_t OpenMode;
  int32_t IDCounter;       // the last id given to a record of the file
  int32_t SavedIDCounter;  // the counter at the last save
  LinkedList Users;        // User records
  // The access level granted and the one the file was loaded with, and the
  // change flag that the drawing settings' reader clears.
  int32_t AccessLevel;
  int32_t LoadedAccessLevel;
  int32_t Changed;
};

// The fields that groups and standards begin with.
struct ParkingStandardTreeItem {
  StructHeader Header;
  ParkingLayoutStandardFile* File;
  void* Parent;       // the file or a group
  void* NextSibling;  // in the parent's child chain
  int32_t ParentID;   // 0 for the file
  int32_t ID;
};

struct ParkingLayoutStandardGroup {  // struct id 1261
  StructHeader Header;
  ParkingLayoutStandardFile* File;
  void* Parent;
  void* NextSibling;
  int32_t ParentID;
  int32_t ID;
  void* FirstChild;
  sChar* Name;
  sChar* Notes;
  sChar* Source;
  sChar* Description;
  sChar* WebSite;
  sChar* PictureFilename;
  sChar* GUID;
  uint8_t IsNotes;
};

// The fields that every sub-record of a standard begins with.
struct ParkingStandardSubRecord {
  StructHeader Header;  // Parent: the owning standard
  int32_t ID;
  int32_t CopiedFromID;  // the ID of the record it was copied from; 0 when made new
  int32_t UseCount;      // rebuilt by ResetParkingStandardPointerIDs
};

struct ParkingLayoutStandardSafetyZone {  // struct id 1257
  StructHeader Header;
  int32_t ID;
  int32_t CopiedFromID;
  int32_t UseCount;
  sChar* Name;
  int32_t Flags;
  int32_t SafetyZoneRadius;
  int32_t SafetyZoneBayOffset;
  int32_t DriverSafetyZoneWidth;
  int32_t PassangerSafetyZoneWidth;
  int32_t EntranceSafetyZoneDepth;
  int32_t SafetyZoneHatchGap;
  int32_t SafetyZoneHatchAngle;
  int32_t SafetyZoneCrossHatchAngle;
  NamedEntityAttribDetails SafetyZoneAttribs;  // element 1
};

struct ParkingLayoutStandardBayMarking {  // struct id 1258
  StructHeader Header;
  int32_t ID;
  int32_t CopiedFromID;
  int32_t UseCount;
  sChar* Name;
  int32_t Flags;
  NamedEntityAttribDetails GlobalAttribs;        // element 2
  NamedEntityAttribDetails SidelineAttribs;      // 3
  NamedEntityAttribDetails BaselineAttribs;      // 4
  NamedEntityAttribDetails EntranceLineAttribs;  // 5
  NamedEntityAttribDetails TBarAttribs;          // 6
  int32_t SidelineOffset;
  int32_t SidelineHairpinSeparation;
  int32_t TBarWidth;
  int32_t TBarLength;
  int32_t BayMarkingHatchGap;
  int32_t BayMarkingHatchAngle;
  int32_t BayMarkingCrossHatchAngle;
};

struct ParkingLayoutStandardBaySymbol {  // struct id 1259
  StructHeader Header;
  int32_t ID;
  int32_t CopiedFromID;
  int32_t UseCount;
  sChar* Name;
  int32_t Flags;
  NamedEntityAttribDetails SymbolAttribs;  // element 7
  NamedEntityAttribDetails TextAttribs;    // element 8
  int32_t SymbolID;
  int32_t SymbolHeight;
  int32_t SymbolWidth;
  int32_t SymbolOffset;
  sChar* Text;
  int32_t TextHeight;
  int32_t TextWidth;
  int32_t TextRotation;
  int32_t TextOffset;
};

// Bay type flags read by the layout (the other bits by the drawing).
constexpr int32_t kBayTypeOwnWidth = 0x1;   // BayWidth, when positive, replaces the size table's width
constexpr int32_t kBayTypeMarked = 0x2;     // marked to callers of the bay lookup
constexpr int32_t kBayTypeFirst = 0x4;      // tested by the first-bay lookup
constexpr int32_t kBayTypeLast = 0x8;       // tested by the last-bay lookup
constexpr int32_t kBayTypeUnnumbered = 0x10;

struct ParkingLayoutStandardBayType {  // struct id 1252
  StructHeader Header;
  int32_t ID;
  int32_t CopiedFromID;
  int32_t UseCount;
  sChar* Name;
  ParkingLayoutStandardSafetyZone* SafetyZone;
  int32_t SafetyZoneID;
  ParkingLayoutStandardBayMarking* BayMarking;
  int32_t BayMarkingID;
  ParkingLayoutStandardBaySymbol* BaySymbol;
  int32_t SymbolID;
  int32_t Flags;
  int32_t BayWidth;
};

struct ParkingLayoutStandardServiceType {  // struct id 1253
  StructHeader Header;
  int32_t ID;
  int32_t CopiedFromID;
  int32_t UseCount;
  sChar* Name;
  int32_t DefaultAisleWidthOneWay;
  int32_t DefaultAisleWidthTwoWay;
  int32_t DefaultAccessRoadWidthOneWay;
  int32_t DefaultAccessRoadWidthTwoWay;
  int32_t DefaultFootpathWidth;
};

struct ParkingLayoutStandardVehicleClass {  // struct id 1254
  StructHeader Header;
  int32_t ID;
  int32_t CopiedFromID;
  int32_t UseCount;
  sChar* Name;
  int32_t DefaultBayLength;
  int32_t DefaultBayWidth;
};

struct ParkingLayoutStandardValidAngle {  // struct id 1255
  StructHeader Header;
  int32_t ID;
  int32_t CopiedFromID;
  int32_t UseCount;
  int32_t Angle;
};

// The sizes of one combination of service type, vehicle class and angle; a
// value of 0 is not given.
struct ParkingLayoutStandardBaySize {  // struct id 1256
  StructHeader Header;
  int32_t ID;
  int32_t CopiedFromID;
  int32_t UseCount;
  ParkingLayoutStandardServiceType* ServiceType;
  ParkingLayoutStandardVehicleClass* VehicleClass;
  ParkingLayoutStandardValidAngle* Angle;
  int32_t ServiceTypeID;
  int32_t VehicleClassID;
  int32_t AngleID;
  int32_t BayWidth;
  int32_t BayDepth;
  int32_t BayLength;
  int32_t AisleWidthOneWay;
  int32_t AisleWidthTwoWay;
};

// Standard flags that change when a standard is copied into a drawing.
constexpr int32_t kParkingStandardFlag1 = 0x1;
constexpr int32_t kParkingStandardFlag2 = 0x2;
constexpr int32_t kParkingStandardFlag8 = 0x8;
constexpr int32_t kParkingStandardFlag10 = 0x10;

struct ParkingLayoutStandard {  // struct id 1251
  StructHeader Header;
  ParkingLayoutStandardFile* File;
  void* Parent;
  void* NextSibling;
  int32_t ParentID;
  int32_t ID;
  int32_t Flags;
  int32_t RowCount;  // rows using it; rebuilt by ResetParkingStandardPointerIDs
  VersionData Version;
  sChar* Name;
  sChar* Notes;
  sChar* Source;
  sChar* Description;
  sChar* WebSite;
  sChar* PictureFilename;
  sChar* GUID;
  ScalingUnitDetails* EditingUnits;

  NamedEntityAttribDetails BayNumberAttribs;
  int32_t BayNumberOffset;
  int32_t BayNumberWidth;
  int32_t BayNumberHeight;
  int32_t BayNumberRotation;
  int32_t BayNumberFlags;

  NamedEntityAttribDetails CurbBayNumberAttribs;
  int32_t CurbBayNumberOffsetFromSideline;
  int32_t CurbBayNumberOffset;
  int32_t CurbBayNumberWidth;
  int32_t CurbBayNumberHeight;
  int32_t CurbBayNumberRotation;
  int32_t CurbBayNumberFlags;

  NamedEntityAttribDetails WheelStopAttribs;
  int32_t WheelStopOffset;
  int32_t WheelStopWidth;
  int32_t WheelStopLength;
  int32_t WheelStopEdgeOffset;
  int32_t WheelStopInnerBoxWidthIndent;
  int32_t WheelStopInnerBoxLengthIndent;
  int32_t WheelStopFlags;

  NamedEntityAttribDetails ParkingMeterAttribs;
  int32_t ParkingMeterOffset;
  int32_t ParkingMeterOffsetFromSideline;
  int32_t ParkingMeterMeterWidth;
  int32_t ParkingMeterMeterLength;
  int32_t ParkingMeterPostRadius;
  int32_t ParkingMeterMeterSeperator;
  int32_t ParkingMeterFlags;

  NamedEntityAttribDetails SafetyPostAttribs;
  int32_t SafetyPostOffset;
  int32_t SafetyPostWidth;
  int32_t SafetyPostLength;
  int32_t SafetyPostRadius;
  int32_t SafetyPostFlags;

  NamedEntityAttribDetails PrivacyPostAttribs;
  int32_t PrivacyPostOffset;
  int32_t PrivacyPostWidth;
  int32_t PrivacyPostLength;
  int32_t PrivacyPostRadius;
  int32_t PrivacyPostFlags;

  ParkingIslandData EndIslandData;
  ParkingIslandData BendIslandData;

  int32_t ConstructionFlags;  // which row lines are drawn
  NamedEntityAttribDetails FlowDirectionAttribs;
  NamedEntityAttribDetails AsleWidthAttribs;
  NamedEntityAttribDetails RowDefinitionLineAttribs;
  NamedEntityAttribDetails LotBoundaryLineAttribs;

  ParkingLayoutStandardBayType* DefaultBayType;
  ParkingLayoutStandardServiceType* DefaultServiceType;
  ParkingLayoutStandardVehicleClass* DefaultVehicleClass;
  ParkingLayoutStandardValidAngle* DefaultAngle;
  ParkingLayoutStandardSafetyZone* DefaultSafetyZone;
  ParkingLayoutStandardBayMarking* DefaultBayMarking;
  ParkingLayoutStandardBaySymbol* DefaultBaySymbol;
  int32_t DefaultBayTypeID;
  int32_t DefaultServiceTypeID;
  int32_t DefaultVehicleClassID;
  int32_t DefaultAngleID;
  int32_t DefaultSafetyZoneID;
  int32_t DefaultBayMarkingID;
  int32_t DefaultBaySymbolID;

  LinkedList SafetyZones;
  LinkedList BayMarkings;
  LinkedList BaySymbols;
  LinkedList BayTypes;
  LinkedList ServiceTypes;
  LinkedList VehicleClasses;
  LinkedList ValidAngles;
  LinkedList BaySizes;
};

// The values in force for one combination of a standard (GetBaySizeData) or
// what the defaults would give (GetBaySizeDefaultData). A source is 0 from
// the bay-size record, 1 from the defaults, 2 derived.
struct BaySizeData {
  ParkingLayoutStandard* Standard;
  ParkingLayoutStandardServiceType* ServiceType;
  ParkingLayoutStandardVehicleClass* VehicleClass;
  ParkingLayoutStandardValidAngle* Angle;
  ParkingLayoutStandardBaySize* BaySize;
  double Width;  // at angle 0 the bay's length along the row
  int32_t WidthSource;
  double Length;
  int32_t LengthSource;
  double Depth;  // square to the row
  int32_t DepthSource;
  double AisleWidthOneWay;
  int32_t AisleWidthOneWaySource;
  double AisleWidthTwoWay;
  int32_t AisleWidthTwoWaySource;
};

// Sources of BaySizeData values.
constexpr int32_t kBaySizeFromRecord = 0;
constexpr int32_t kBaySizeFromDefaults = 1;
constexpr int32_t kBaySizeDerived = 2;

// ---------------------------------------------------------------------------
// Attribute sets
//
// Every attribute set of a standard draws one element of a row; the element
// number (1-20) selects the element's layer, and reading forces each set's
// Type back to it. The sub-records' sets: safety zone 1, the five bay
// marking sets 2-6, bay symbol 7 and its text 8. The standard's own twelve
// follow, with the colour (palette number) and standard line type that the
// built-in default standard gives them.
constexpr int32_t kParkingElementSafetyZone = 1;
constexpr int32_t kParkingElementBayMarking = 2;  // to 6: global, side line, base line, entrance line, T-bar
constexpr int32_t kParkingElementBaySymbol = 7;
constexpr int32_t kParkingElementBaySymbolText = 8;

struct ParkingStandardAttribRow {
  NamedEntityAttribDetails* (*Of)(ParkingLayoutStandard* standard);
  int32_t Element;
  int32_t Colour;
  int32_t LineType;
};

inline const ParkingStandardAttribRow kParkingStandardAttribs[] = {
    {[](ParkingLayoutStandard* s) { return &s->FlowDirectionAttribs; }, 9, 2, 1},
    {[](ParkingLayoutStandard* s) { return &s->AsleWidthAttribs; }, 10, 5, 2},
    {[](ParkingLayoutStandard* s) { return &s->RowDefinitionLineAttribs; }, 11, 3, 2},
    {[](ParkingLayoutStandard* s) { return &s->LotBoundaryLineAttribs; }, 12, 18, 2},
    {[](ParkingLayoutStandard* s) { return &s->BayNumberAttribs; }, 13, 1, 1},
    {[](ParkingLayoutStandard* s) { return &s->CurbBayNumberAttribs; }, 14, 2, 1},
    {[](ParkingLayoutStandard* s) { return &s->WheelStopAttribs; }, 15, 5, 1},
    {[](ParkingLayoutStandard* s) { return &s->PrivacyPostAttribs; }, 16, 3, 1},
    {[](ParkingLayoutStandard* s) { return &s->SafetyPostAttribs; }, 17, 3, 1},
    {[](ParkingLayoutStandard* s) { return &s->ParkingMeterAttribs; }, 18, 3, 1},
    {[](ParkingLayoutStandard* s) { return &s->EndIslandData.Attribs; }, 19, 5, 1},
    {[](ParkingLayoutStandard* s) { return &s->BendIslandData.Attribs; }, 20, 5, 1},
};
constexpr int32_t kParkingStandardAttribCount = 12;
static_assert(sizeof kParkingStandardAttribs / sizeof kParkingStandardAttribs[0] == kParkingStandardAttribCount);
