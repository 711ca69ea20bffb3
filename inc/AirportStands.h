#pragma once
// Airport stands and boarding bridges.
//
// A stand (struct id 1420) is a drawing object: after the common head it
// holds its origin, apron marking and descriptive texts and three lists of
// placed items: centre lines (1421) with their stop points (1422), at each
// stop point the aircraft docked there (1430, with its outlines 1431 and
// attributes 1432); boarding bridges (1424); apron service points (1423).
// Items refer to each other only by their UniqueID (doors to attributes and
// bridges, docked slots to bridges).
//
// Boarding-bridge libraries are trees: the library file (1400) at the root,
// groups (1401) inside, definitions (1402) as leaves, each definition a
// chain of legs (1403) from the terminal outwards. Each drawing keeps one
// library as its pool; a placed bridge keeps a private copy of its
// definition.
//
// Placed geometry is in drawing units and radians (anticlockwise from x);
// definition values, StopPointMarkerLength and service distances are int32
// micrometres and thousandths of a degree, turned into drawing units by the
// stand's distance factor (a factor of exactly 0 counts as 1).
//
// The slot services are declared in Slots.h; the rest of the module's
// operations in pbb/PBB_AirportStand.h, pbb/PBB_Library.h and
// pbb/PBB_Kinematics.h.
#include <cstdint>

#include "CorvaldCadEntity.h"
#include "ObjectAttribs.h"
#include "StructHeader.h"
#include "sPoint.h"

struct DrawingSettings;
struct ScalingUnitDetails;
struct sChar;

constexpr int32_t kStructIdBoardingBridgeLibraryFile = 1400;
constexpr int32_t kStructIdBoardingBridgeLibraryGroup = 1401;
constexpr int32_t kStructIdBoardingBridgeDefinition = 1402;
constexpr int32_t kStructIdBoardingBridgeLeg = 1403;
constexpr int32_t kStructIdAirportStand = 1420;
constexpr int32_t kStructIdAirportStandCentreLine = 1421;
constexpr int32_t kStructIdAirportStandStopPoint = 1422;
constexpr int32_t kStructIdAirportStandService = 1423;
constexpr int32_t kStructIdAirportStandBoardingBridge = 1424;
constexpr int32_t kStructIdAirportStandAircraft = 1430;
constexpr int32_t kStructIdAirportStandAircraftOutline = 1431;
constexpr int32_t kStructIdAirportStandObjectAttrib = 1432;

// ---------------------------------------------------------------------------
// Boarding-bridge definitions

// Levels of a joint limit: level 0 physical, 1 recommended, 2 preferred,
// each defined by its bit of LimitDefined.
constexpr int32_t kLimitPhysical = 0x1;
constexpr int32_t kLimitRecommended = 0x2;
constexpr int32_t kLimitPreferred = 0x4;
constexpr int32_t kLimitLevels = 3;

struct BoardingBridgeLimit {
  int32_t LimitDefined;  // kLimit... bits
  int32_t MinPhysical;
  int32_t MinRecomended;
  int32_t MinPreferred;
  int32_t MaxPhysical;
  int32_t MaxRecomended;
  int32_t MaxPreferred;
};

// Leg flags; other bits are kept and filed as they are.
constexpr int32_t kLegServicePlatform = 0x8;      // a service platform and stairs
constexpr int32_t kLegServiceOnLeft = 0x10;       // platform and stairs left of the leg's direction
constexpr int32_t kLegCabBuffer = 0x40;           // the leg ends in the cab with its buffer
constexpr int32_t kLegSecondHeadAfter = 0x200;    // a second head branches after this leg

// A leg holds at most this many telescopic box sections (numbered from 1).
constexpr int32_t kMaxTunnelBoxSections = 4;

struct TunnelSection {
  int32_t SectionLength;
  int32_t SectionWidth;
  int32_t SectionHeight;
};

struct BoardingBridgeLeg {  // struct id 1403
  StructHeader Header;
  int32_t ParkedLength;
  int32_t ParkedHorizontalAngle;  // relative to the parent leg (the first leg: to the bridge base)
  int32_t ParkedVerticalAngle;
  int32_t TunnelHeight;
  int32_t TunnelWidth;
  int32_t Flags;  // kLeg... bits
  int32_t TunnelBoxSections;  // 0-4; 0: sections drawn from the length limits
  TunnelSection Sections[kMaxTunnelBoxSections + 1];  // 1..4; slot 0 holds nothing
  int32_t DropBetweenSections;
  BoardingBridgeLimit LengthLimits;
  BoardingBridgeLimit HorizontalAngleLimits;
  BoardingBridgeLimit VerticalAngleLimits;
  BoardingBridgeLimit DoubleHeadedGapLimits;  // angle between the two heads (kLegSecondHeadAfter)
  int32_t RotundaDiamater;
  int32_t StartFixedWidth;
  int32_t StartFixedHeight;
  int32_t StartVerticalPivotOffset;
  int32_t EndFixedWidth;
  int32_t EndFixedHeight;
  int32_t EndVerticalPivotOffset;
  int32_t TyreDiameter;
  int32_t TyreWidth;
  int32_t AxleWidth;
  int32_t SupportOffset;
  int32_t SupportWidth;
  int32_t SupportLength;
  int32_t SupportAngle;
  int32_t ServicePlatformOffset;
  int32_t ServicePlatformWidth;
  int32_t ServicePlatformLength;
  int32_t ServicePlatformStep;
  int32_t ServiceStairsOffset;
  int32_t ServiceStairsWidth;
  int32_t ServiceStairsLength;
  int32_t ServiceStairNumberOfSteps;
  sChar* BufferName;  // owned
  int32_t BufferHeight;
  int32_t BufferWidth;
  int32_t BufferParkedLength;
  int32_t BufferParkedHorizontalAngle;  // relative to the leg
  int32_t BufferParkedVerticalAngle;
  BoardingBridgeLimit BufferLengthLimits;
  BoardingBridgeLimit BufferHorizontalAngleLimits;
  BoardingBridgeLimit BufferVerticalAngleLimits;
};

struct BoardingBridgeLibraryFile;

// The common start of the three kinds of tree node (file, group,
// definition). The pointers are rebuilt from ParentID after a read
// (ValidateBoardingBridgeLibraryFile).
struct BoardingBridgeTreeNode {
  StructHeader Header;
  BoardingBridgeLibraryFile* File;     // the owning library file (a file: itself)
  BoardingBridgeLibraryFile* Library;  // the same
  BoardingBridgeTreeNode* ParentNode;  // the file for top-level nodes; null for the file
  BoardingBridgeTreeNode* NextSibling;
  BoardingBridgeTreeNode* FirstChild;
  int32_t ParentID;  // ID of the parent node (0 for the file)
  int32_t ID;        // unique within the library
  int32_t PointerID;  // run-time cache (ResetBoardingBridgePointerIDs); never filed
  ::VersionData VersionData;  // filed for files and definitions
  sChar* Name;
  sChar* Notes;
  sChar* Source;
  sChar* Description;
  sChar* WebSite;
  sChar* PictureFilename;
  sChar* GUID;
};

constexpr int32_t kBoardingBridgePathChars = 512;
// Access levels of a library file.
constexpr int32_t kBoardingBridgeAccessRead = 1;  // read from a file
constexpr int32_t kBoardingBridgeAccessPool = 3;  // a drawing's pool
// The most users a library file holds; a body with more is refused.
constexpr int32_t kMaxBoardingBridgeUsers = 1000;
// The most groups and definitions a library file holds.
constexpr int32_t kMaxBoardingBridgeItems = 100000;

struct BoardingBridgeDefinition;

struct BoardingBridgeLibraryFile : BoardingBridgeTreeNode {  // struct id 1400
  sChar* Version;  // the library's version text
  char16_t FilePath[kBoardingBridgePathChars];  // empty for a pool
  LinkedList Items;  // every group and definition, in file order
  BoardingBridgeDefinition* DefaultDefinition;  // offered first when a bridge is added
  DrawingSettings* Owner;  // the drawing settings whose pool this is; null for a file
  int32_t LibraryType;
  uint8_t Modified;  // cleared after every read and write
  uint8_t IsPool;
  int32_t AccessLevel;  // 1 read from a file, 3 a pool; above 1 a file holds its lock
  int32_t CurrentIDCounter;  // the last ID handed out
  int32_t SavedIDCounter;    // CurrentIDCounter at the last read or write
  int32_t CurrentUserID;
  LinkedList Users;  // User records (db/DB_Records.h)
};

struct BoardingBridgeLibraryGroup : BoardingBridgeTreeNode {  // struct id 1401
  uint8_t IsNotes;
};

struct BoardingBridgeDefinition : BoardingBridgeTreeNode {  // struct id 1402
  ScalingUnitDetails* EditingUnits;  // the length unit the definition is edited in
  // Two texts kept in memory and copied with the definition, never filed.
  sChar* EditorText1;
  sChar* EditorText2;
  LinkedList Legs;  // BoardingBridgeLeg, from the terminal outwards
  int32_t DefaultTerminalGateCillHeight;
  int32_t VerticalSpeed;
  int32_t HorizontalSpeed;
  int32_t CabRotationRate;
  int32_t ParkZoneWidth;
  int32_t ParkZoneLength;
};

// ---------------------------------------------------------------------------
// Stands

// The label of a stand or an item.
struct ApronMarking {
  sChar* ApronText;
  sPoint Offset;  // relative to the owner
  double Angle;
  int32_t Flags;
};

// Item draw flags.
constexpr int16_t kStandItemHidden = 0x2;   // not drawn, no grips
constexpr int16_t kStandItemNoGrips = 0x4;

// The common start of the items 1421-1424.
struct AirportStandItemHead {
  StructHeader Header;
  int16_t DrawFlags;  // kStandItem... bits
  int16_t UniqueID;   // unique within the item's list, from 1
  sChar* Name;
  sChar* Notes;
  ApronMarking Marking;
  sPoint Location;  // the item's origin (a stop point: its place on the centre line)
};

struct AirportStandCentreLine : AirportStandItemHead {  // struct id 1421
  double Angle;   // direction of the line
  double Length;  // the line runs from Location for Length at Angle
  LinkedList StopPoints;  // AirportStandStopPoint
};

struct AirportStandStopPoint : AirportStandItemHead {  // struct id 1422
  double Offset;  // distance along the centre line from its Location
  LinkedList Aircraft;  // AirportStandAircraft docked here
};

struct AirportStandService : AirportStandItemHead {  // struct id 1423
  int32_t ServiceType;
  int32_t MinDistance;  // radii about the service point, micrometres
  int32_t MinWarningDistance;
  int32_t MaxWarningDistance;
  int32_t MaxDistance;
  int32_t Mode;
};

// One joint of a posed bridge: a leg or its cab buffer. A bridge's slots
// form a tree from slot 0 (BuildBoardingBridgePoseChain); the used slots are
// those from 0 up to the first without a leg.
constexpr int32_t kBoardingBridgePoseSlots = 16;
struct BoardingBridgeLegPose {
  double Length;           // current length of the leg, drawing units
  double HorizontalAngle;  // plan angle relative to the parent
  double VerticalAngle;    // slope
  sPoint RotundaPoint;     // plan position of the far end
  double RotundaHeight;    // height of the far end
  double Angle;            // absolute plan angle
  double PlanLength;       // Length times the cosine of VerticalAngle
  int32_t IsCabinBuffer;   // 1: the slot stands for the cab buffer of its leg
  BoardingBridgeLeg* Leg;  // a leg of the owning bridge's definition copy; null ends the used slots
  BoardingBridgeLegPose* Parent;      // null for the first leg
  BoardingBridgeLegPose* Next;        // the next leg of the same head, or the cab buffer
  BoardingBridgeLegPose* SecondHead;  // the first leg of the second head of a double-headed bridge
};

// The slots in use: from slot 0 up to the first without a leg.
inline int32_t UsedPoseSlots(const BoardingBridgeLegPose* slots) {
  int32_t used = 0;
  while (slots && used < kBoardingBridgePoseSlots && slots[used].Leg) ++used;
  return used;
}

struct AirportStandBoardingBridge : AirportStandItemHead {  // struct id 1424
  double CillAngle;   // plan direction of the base, from which the first leg's angle is measured
  double CillHeight;  // floor height at the base
  BoardingBridgeDefinition Definition;  // a private copy with its own legs
  BoardingBridgeLegPose Poses[kBoardingBridgePoseSlots];  // the parked or edited pose
};

// Which bridge serves which door of an aircraft.
constexpr int32_t kAircraftDoorSlots = 5;
struct AircraftDoor {
  int16_t DoorAttribUniqueID;  // UniqueID of the door's attribute; 0: a free slot
  int16_t BridgeUniqueID;      // the serving bridge; 0: none
  int16_t BridgeCabinBuffer;
  int16_t Reserved;
};

// The pose of one bridge docked to the aircraft.
struct DockedBridge {
  int16_t DockedDoors;  // doors this bridge serves
  int16_t Valid;        // 1 once posed against a door
  int16_t BridgeUniqueID;
  int16_t Reserved;
  BoardingBridgeLegPose Poses[kBoardingBridgePoseSlots];
};

constexpr int16_t kAircraftHidden = 0x2;

struct AirportStandAircraft {  // struct id 1430
  StructHeader Header;
  int16_t DrawFlags;  // kAircraftHidden
  int32_t NoseWheelOffsetFromStopPoint;
  LinkedList Attributes;  // AirportStandObjectAttrib
  LinkedList Outlines;    // AirportStandAircraftOutline
  sChar* Name;
  sChar* Notes;
  sChar* Source;
  AircraftDoor Doors[kAircraftDoorSlots];
  DockedBridge DockedBridges[kAircraftDoorSlots];
};

// Outline kinds (DataType); any other value is a normal outline.
constexpr int16_t kOutlineSimple = 1;
constexpr int16_t kOutlineWheels = 2;
constexpr int16_t kOutlineIdleJetBlastVelocity = 3;
constexpr int16_t kOutlineIdleJetBlastTemperature = 4;
constexpr int16_t kOutlineSafetyZone = 5;

// A vertex in polar form about the stop point, the angle measured from the
// centre line's direction.
struct AircraftOutlineVertex {
  double Angle;
  double Distance;
};

// A plan outline (struct id 1431), allocated with room for its
// NumberOfVertexes vertices and one further zero pair, which follow the
// record (VertexesOf).
struct AirportStandAircraftOutline {
  StructHeader Header;
  int16_t Drawn;  // transient marker of the drawing
  int16_t DataType;
  int16_t Closed;
  int16_t NumberOfVertexes;
};
inline AircraftOutlineVertex* VertexesOf(AirportStandAircraftOutline* outline) {
  return reinterpret_cast<AircraftOutlineVertex*>(outline + 1);
}
inline const AircraftOutlineVertex* VertexesOf(const AirportStandAircraftOutline* outline) {
  return reinterpret_cast<const AircraftOutlineVertex*>(outline + 1);
}
inline int32_t AircraftOutlineBytes(int32_t vertexes) {
  return static_cast<int32_t>(sizeof(AirportStandAircraftOutline) +
                              sizeof(AircraftOutlineVertex) * static_cast<size_t>(vertexes + 1));
}

struct AirportStandObjectAttrib {  // struct id 1432
  StructHeader Header;
  int16_t DrawFlags;
  int16_t UniqueID;  // 1, 2, ... in the order of the aircraft type's attributes
  ObjectAttribData Data;
};

// Starts as every CorvaldCadEntity does.
struct AirportStand {  // struct id 1420
  StructHeader Header;
  HostInterfaceData HostData;
  sPoint Location;  // the stand origin
  ApronMarking Marking;
  int32_t StopPointMarkerLength;  // micrometres; also the least length of every centre line
  sChar* Terminal;
  sChar* GateNumber;
  sChar* CAADesignation;
  int32_t ApronLevel;
  LinkedList CentreLines;  // AirportStandCentreLine, in creation order
  LinkedList Bridges;      // AirportStandBoardingBridge
  LinkedList Services;     // AirportStandService
};

// The factor that turns a stand's micrometres into its drawing units; a
// factor of exactly 0 counts as 1.
inline double StandDistanceFactor(const AirportStand* stand) {
  const double factor = stand ? stand->HostData.DBUToDUFactorDistance : 1.0;
  return factor != 0 ? factor : 1.0;
}
