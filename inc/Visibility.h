#pragma once
// Sight-line records: a CorvaldVisibility is one sight-line check from a
// subject point (a driver's eye) to an object point, with the splay lines
// and visible areas that the sight-line calculation produces; a
// DesignStandard_Visibility is the rule a junction standard gives for one
// kind of check. Junctions keep their records in the visibility list of
// their host data. The memory services (NewVisibility ... GetVisibilityName)
// are slot services of the VIZ module, declared in Slots.h.
#include <cstdint>

#include "StructHeader.h"
#include "sPoint.h"

struct CorvaldCadEntity;
struct JunctionArm;
struct sChar;

constexpr int16_t kStructIdVisibility = 1600;
constexpr int16_t kStructIdJunctionVisibility = 1601;
constexpr int16_t kStructIdDesignStandardVisibility = 1650;
constexpr int16_t kStructIdDesignStandardJunctionVisibility = 1651;

// TidyUpVisibilityStandardList: a standard marked for removal.
constexpr int32_t kVisibilityStandardMarked = 0x4;

inline bool IsVisibilityRecordKind(int32_t structId) {
  return structId == kStructIdVisibility || structId == kStructIdJunctionVisibility;
}
inline bool IsVisibilityStandardKind(int32_t structId) {
  return structId == kStructIdDesignStandardVisibility || structId == kStructIdDesignStandardJunctionVisibility;
}

// Where a rule places one end of a sight line.
struct VisibilityLocationRule {
  int32_t PositionMethod;
  int32_t LateralMethod;
  int32_t LongitudalMethod;
  int32_t LaneNumber;
  int32_t LateralOffset;     // micrometres
  int32_t LongitudalOffset;  // micrometres
  int32_t HeightMethod;
  int32_t FixedHeight;  // micrometres
  int32_t FixedHeightMin;
  int32_t FixedHeightMax;
  int32_t Symbol;
};

// A visibility standard (struct id 1650, or 1651 as junction standards hold
// it); owns its texts.
struct DesignStandard_Visibility {
  StructHeader Header;
  int32_t ID;
  sChar* Name;
  sChar* Notes;
  int32_t Type;
  int32_t Flags;  // kVisibilityStandardMarked
  int32_t DistanceMethod;
  int32_t EquationID;
  int32_t FixedDistance;  // micrometres
  int32_t TableID;
  int32_t SpeedMethod;
  int32_t FixedSpeed;  // micrometres per second
  VisibilityLocationRule Subject;
  VisibilityLocationRule Object;
  int32_t LinkedID;
  int32_t ParentID;
  int32_t NearSideFieldOfVisionMethod;
  int32_t OffSideFieldOfVisionMethod;
};

// One end of a sight line.
struct VisibilityLocation {
  int32_t Symbol;
  uint8_t Active;
  sPoint Point;
  double Height;  // micrometres above the point
  double Range;
  double SymbolHeight;  // drawing units
  double Direction;
  sPoint Grip;
  uint8_t GripSet;
};

// A sight-line record (struct id 1601 in a junction, 1600 otherwise).
struct CorvaldVisibility {
  StructHeader Header;
  int32_t ID;
  sChar* Name;   // owned
  sChar* Notes;  // owned
  int32_t Type;  // 999: an ad hoc sight line
  int32_t Flags;
  int32_t ArmIndex;
  int32_t LaneIndex;
  double VehicleSpeed;
  double GapTime;
  double LengthUnit;  // the owner's 1 mm; not filed
  // Not filed, not owned: re-bound from ArmIndex and StandardID whenever the
  // junction's sight lines are validated.
  CorvaldCadEntity* OwnerObject;
  JunctionArm* Arm;
  int32_t StandardID;
  DesignStandard_Visibility* Standard;
  // A standard of this record alone (ad hoc checks); owned, not filed.
  DesignStandard_Visibility* OwnStandard;
  VisibilityLocation Subject;
  VisibilityLocation Object;
  LinkedList SplayLineList;       // DwgEntityPLine items; owned
  LinkedList VisibilityAreaList;  // DwgEntityPLine items; owned
  // Not filed: the message id of why the last calculation failed, 0 when it
  // succeeded; navigation passes over failed records.
  int32_t FailureMessage;
};
