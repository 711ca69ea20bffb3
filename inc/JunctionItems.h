#pragma once
// What a calculated junction carries beside its arms and that the user may
// edit: sign locations with their signs (JunctionSignageLocation 1702,
// Signage 1700, in the junction's JunctionSignage container 1701), road
// marking lines with their polylines (Linage 1800 in the JunctionLinage
// container 1801) and the items of the sight-line option tree
// (JunctionVisibilityOption 1671). Creation, copying and freeing are slot
// services of the junction module (NewSignageLocation, NewSignage, NewLinage,
// CloneJunctionSignage, DropJunctionSignage ...), declared in Slots.h.
#include <cstdint>

#include "StructHeader.h"
#include "lib_dwg.h"
#include "sPoint.h"

struct CorvaldCadEntity;
struct DesignStandard_Linage;
struct DesignStandard_Signage;
struct DesignStandard_SignageLocation;
struct JunctionArm;
struct sChar;

constexpr int16_t kStructIdSignage = 1700;
constexpr int16_t kStructIdJunctionSignage = 1701;
constexpr int16_t kStructIdJunctionSignageLocation = 1702;
constexpr int16_t kStructIdLinage = 1800;
constexpr int16_t kStructIdJunctionLinage = 1801;
constexpr int16_t kStructIdJunctionVisibilityOption = 1671;
// Marking polylines are allocated under the polyline kind.
constexpr int16_t kStructIdLinagePolyline = 710;

// JunctionLinage Flags: the generated polylines are to be simplified; every
// new junction asks for it.
constexpr int32_t kLinageSimplify = 0x4;

constexpr int32_t kLinageHostHandleChars = 256;

// How the posts of a sign location are placed (the same block in a location
// and in its standard).
struct SignageConfig {
  int32_t PositionMethod;
  int32_t LateralMethod;
  int32_t LongitudalMethod;
  int32_t HeightMethod;
  double LateralOffset;
  double LongitudalOffset;
  double ViewpointOffset;
  int32_t NumberOfPosts;
  double PostSeparation;
  double Height;
  double PostRadius;
};

// One sign plate (struct id 1700); owns its texts.
struct Signage {
  StructHeader Header;
  int32_t UniqueID;
  int32_t Type;  // 1 fixed, 2 dynamic
  sChar* Name;
  sChar* Reference;
  uint32_t Flags;  // 0x1 shown, 0x2 set on creation, 0x8 mandatory
  int32_t EntityID;
  int32_t SubEntityID;
  int32_t LocationID;
  int32_t EntityLevel;
  sChar* ExtendedName;
  sChar* Notes;
  sChar* BlockName;
  sChar* BlockFolder;  // not filed
  int32_t StandardID;
  DesignStandard_Signage* Standard;  // not filed, not owned
  int32_t SizeMethod;
  int32_t Shape;
  double Width;
  double Height;
  double MountHeight;
  double MountOffset;
  double Rotation;
  double CalloutAngle;
  sPoint CalloutRectangle[5];
  // Owners; not filed, refilled whenever missing.
  CorvaldCadEntity* Junction;
  JunctionArm* Arm;
  struct JunctionSignageLocation* SignLocation;
};

// A group of posts at one place (struct id 1702); owns its texts and signs.
struct JunctionSignageLocation {
  StructHeader Header;
  int32_t UniqueID;
  int32_t Type;
  sChar* Name;
  sChar* Reference;
  uint32_t Flags;        // 0x1 shown, 0x2 set on creation, 0x10 placing failed, 0x200 callout
  uint32_t LayoutFlags;  // not filed
  int32_t EntityID;      // the junction's number
  int32_t SubEntityID;   // ArmIndex of its arm
  int32_t LocationID;
  int32_t EntityLevel;
  int32_t StandardID;
  DesignStandard_SignageLocation* Standard;  // not filed, not owned
  ::SignageConfig SignageConfig;
  sPoint Location;
  sPoint AssociateLocation;
  sPoint DatumPoint;
  sPoint BaselinePoint;
  sPoint OriginPoint;
  double TrafficDirection;
  double Alignment;
  double Rotation;
  LinkedList Signs;  // Signage records
  // Owners; not filed, refilled whenever missing.
  CorvaldCadEntity* Junction;
  JunctionArm* Arm;
  double CalloutGap;          // millimetres; 0 or less: 300
  double CalloutSectorAngle;  // degrees; 0 or less: four sectors
  sPoint CalloutBox[5];
};

// The sign locations of a junction, held inside the junction record.
struct JunctionSignage {  // struct id 1701
  StructHeader Header;
  LinkedList Locations;  // JunctionSignageLocation records; owned
  int32_t Flags;
  // The last identifier given to a sign location or sign; not filed. Each
  // generation run that creates records first raises it to the largest
  // identifier held, so records read from a file keep theirs unique.
  int32_t NextUniqueID;
};

// One polyline of a marking line (allocated under struct id 710).
struct LinagePolyline {
  StructHeader Header;
  sPLine PLine;
  int32_t Flags;  // 0x1 hatched, 0x2 hole, 0x10 type override, 0x20 sub-type override, 0x80 hidden
  int32_t HatchStyle;
  double HatchShadeFactor;
  double HatchOffsetAngle;  // radians
  int32_t TypeOverride;
  int32_t SegmentCode;
  char16_t HostHandle[kLinageHostHandleChars];
};

// One road-marking line (struct id 1800); owns its texts and polylines.
struct Linage {
  StructHeader Header;
  int32_t Type;
  int32_t SubType;
  int32_t SolutionID;
  int16_t SolutionMode;
  int16_t SolutionCtrl;
  int32_t ID;
  int32_t ParentID;
  sChar* Name;
  sChar* ExtendedName;
  sChar* Reference;
  sChar* Notes;
  sChar* InfoName;
  sChar* Filter;
  int32_t Flags;  // 0x1 visible, 0x4 mandatory, 0x10 derived, 0x20 hidden copies, 0x100000 deleted
  int32_t Options;
  int32_t EntityID;
  int32_t SubEntityID;  // ArmIndex of its arm, -1 for the whole junction
  int32_t LocationID;
  int32_t EntityLevel;
  int32_t StyleID;
  int32_t StandardID;
  // Not filed, not owned.
  DesignStandard_Linage* Standard;
  CorvaldCadEntity* Junction;
  JunctionArm* Arm;
  double Percent;
  double LongitudinalOffset;
  double LateralOffset;
  double AngularOffset;
  double TangentialOffset;
  int32_t LateralOffsetMethod;
  int32_t LongitudalOffsetMethod;
  LinkedList Polylines;  // LinagePolyline records; owned
  sPoint TransitionPoint;
  int64_t TransitionPointSet;
};

// The marking lines of a junction, held inside the junction record.
struct JunctionLinage {  // struct id 1801
  StructHeader Header;
  int32_t Flags;      // kLinageSimplify
  LinkedList Lines;   // Linage records; owned
};

// One item of a junction's sight-line option tree (struct id 1671).
struct JunctionVisibilityOption {
  StructHeader Header;
  int32_t ItemLevel;
  int32_t ItemIndex;
  uint8_t Active;
  uint8_t Expanded;
};
