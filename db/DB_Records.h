#pragma once
// The records of a vehicle library: the headers every library record starts
// with, users, the reference rows (types, categories, classifications,
// features), object-map entries, the component records (vehicle groups,
// vehicles, units, axles, axle groups, couplings, shapes, shape groups,
// linkages, vertex lists), object attributes, the centre-of-gravity record
// and the legacy unit description the converter takes.
//
// Every library record begins with its StructHeader (whose Parent is the
// owning library) and then its `General` header, so that the record stamp
// lies at the same place in every kind (StampOf).
#include <cstdint>

#include "CommandDetails.h"
#include "ObjectAttribs.h"
#include "StructHeader.h"
#include "lib_dwg.h"

struct sChar;
struct LibraryFileDetails;

constexpr int16_t kStructIdVehicleGroup = 101;
constexpr int16_t kStructIdVehicle = 102;
constexpr int16_t kStructIdUnit = 103;
constexpr int16_t kStructIdAxle = 104;
constexpr int16_t kStructIdAxleGroup = 105;
constexpr int16_t kStructIdCoupling = 106;
constexpr int16_t kStructIdShape = 107;
constexpr int16_t kStructIdShapeGroup = 108;
constexpr int16_t kStructIdLinkage = 109;
constexpr int16_t kStructIdObjectType = 110;
constexpr int16_t kStructIdObjectClassification = 111;
constexpr int16_t kStructIdObjectCategory = 112;
constexpr int16_t kStructIdFeature = 113;
constexpr int16_t kStructIdUser = 114;
constexpr int16_t kStructIdObjectMapEntry = 115;
constexpr int16_t kStructIdVertexList = 116;
constexpr int16_t kStructIdOldSweptonVertex = 119;
constexpr int16_t kStructIdObjectAttrib = 120;

// The record stamp: the first eight fields of every library record's header.
struct RecordStamp {
  LibraryFileDetails* Library;  // the owning library (null in users)
  int16_t UseCount;             // references held by map entries and other records
  int16_t Deleted;              // non-zero: the record is deleted, skipped by lookups and not filed
  int32_t PreviousID;           // the record this one was copied from; memory only
  int32_t ID;                   // unique within the kind in its library; 0: not stored yet
  int32_t UserID;               // who changed it last
  int32_t DateStamp;            // UTC, YYYYMMDD
  int32_t TimeStamp;            // UTC, HHMM x 10000 + a sequence number
};

// The short header of running gear, connections and shapes: the stamp and
// the references, no texts.
struct ClassifiedHeader : RecordStamp {
  int32_t CategoryID;        // an ObjectCategory; -1 none
  int32_t ClassificationID;  // an ObjectClassification; -1 none
  int32_t TypeID;            // an ObjectType; -1 none
  int32_t Status;
};

// The full header of vehicle groups, vehicles, units, users and the library
// itself.
struct ComponentHeader : ClassifiedHeader {
  sChar* Name;
  sChar* Description;
  sChar* Source;
  sChar* Notes;
  sChar* PictureFilename;
  sChar* PlanPictureFilename;
  sChar* ElevationPictureFilename;
  sChar* WebSite;
};

// The stamp of any library record (every kind above, users and map entries).
inline RecordStamp* StampOf(void* record) {
  return reinterpret_cast<RecordStamp*>(static_cast<char*>(record) + sizeof(StructHeader));
}
inline const RecordStamp* StampOf(const void* record) {
  return reinterpret_cast<const RecordStamp*>(static_cast<const char*>(record) + sizeof(StructHeader));
}

// A user of a library or standards file (struct id 114). The password is
// held scrambled in memory (ScrambleUserPassword); it is a salted hash once
// it has been filed, and plain (without the hash's prefix) while it was only
// set in memory or read in clear from an older file.
struct User {
  StructHeader Header;  // Parent: the owning library or standards file
  ComponentHeader General;
  sChar* Password;
  int32_t AccessLevel;  // 3 full, 1 read only
};

// A centre of gravity, or a weight and where it acts ("CG").
struct CG {
  int32_t Weight;
  int32_t DistanceX;
  int32_t DistanceY;
  int32_t DistanceZ;
  int32_t Direction;
  int32_t FromFeatureID;
  bool operator==(const CG&) const = default;
};

// ---------------------------------------------------------------------------
// Reference rows. The kind (RelatedStructID) is the struct id of the records
// a row applies to, 0 for any; IDs are unique only together with the kind.

constexpr int32_t kReferenceTextChars = 250;

struct ObjectType {  // struct id 110
  StructHeader Header;
  RecordStamp General;
  int32_t RelatedStructID;
  sChar* Name;  // filed as "Text"
};

struct ObjectClassification {  // struct id 111
  StructHeader Header;
  RecordStamp General;
  int32_t RelatedStructID;
  char16_t Text[kReferenceTextChars];
};

struct ObjectCategory {  // struct id 112
  StructHeader Header;
  RecordStamp General;
  int32_t RelatedStructID;
  char16_t Text[kReferenceTextChars];
};

struct Feature {  // struct id 113
  StructHeader Header;
  RecordStamp General;
  int32_t RelatedStructID;
  sChar* Name;  // filed as "Text"
};

// ---------------------------------------------------------------------------
// The object map

// One node of a library's object map (struct id 115): it places the record
// (ObjectStructID, ObjectID) under its parent entry, in an order among its
// siblings, at an offset from the entry FromOMID names. Its ID is the OMID.
struct ObjectMapEntry {
  StructHeader Header;
  RecordStamp General;  // PreviousID: the OMID this entry was copied from
  int32_t DistanceX;
  int32_t DistanceY;
  int32_t DistanceZ;
  int32_t Direction;      // -2 for a new entry
  int32_t MyFeatureID;    // the feature this entry provides
  int32_t FromFeatureID;  // the feature its offset is measured from
  int32_t FromOMID;       // the entry the offset is measured from; itself for a datum
  int32_t LinkedToOMID;   // 0 none
  int16_t AngleLimited;
  int32_t Vertical;
  int32_t Horizontal;
  int32_t Twist;
  int32_t ParentOMID;  // 0: a root entry
  int32_t ObjectID;
  int16_t ObjectStructID;  // 101-109
  int16_t DrivenCounter;
  int16_t ObjectOrder;   // among the siblings, 1 for the first
  int16_t ObjectStatus;  // -1 active
  // Caches, not filed: the mapped record and the tree (ValidateObjectMap).
  void* MappedRecord;
  ObjectMapEntry* Parent;
  ObjectMapEntry* NextSibling;
  ObjectMapEntry* FirstChild;
  ObjectMapEntry* NextVehicleEntry;
  // Not filed: the entry's place in the map list (ties of ObjectOrder are
  // walked in it), and the mark of a sibling that a copy moves up.
  int32_t ListPosition;
  int16_t MoveUpMark;
};

// ---------------------------------------------------------------------------
// Component records

// A folder of vehicles (struct id 101).
struct VehicleGroup {
  StructHeader Header;
  ComponentHeader General;
  uint8_t IsNotes;
  sChar* GUID;
};

// One summary value of a vehicle, computed by the spine build; not filed.
struct VehicleProperty {
  int16_t PropertyID;  // 0: a free slot
  int16_t ValueKind;
  int32_t Value;
  int32_t Extra;
  sChar* Text;
};
constexpr int32_t kVehiclePropertySlots = 32;

// One vehicle (struct id 102); its units hang below its map entry.
struct Vehicle {
  StructHeader Header;
  ComponentHeader General;  // TypeID: a vehicle type (-3 rigid vehicle ...)
  int32_t Flags;
  sChar* IDCode;
  sChar* LibraryIDCode;
  sChar* GUID;
  VehicleProperty Properties[kVehiclePropertySlots];
};

// One unit of a vehicle (struct id 103): tractor, trailer, towbar ...
struct Unit {
  StructHeader Header;
  ComponentHeader General;  // TypeID: the unit type; CategoryID chooses the eye height
  struct CG CG;
  int32_t Flags;  // bit 0: the driver's side follows the driving side
  // The driver's eye from the reference datum; a 0 asks for the default.
  int32_t DistanceX;
  int32_t DistanceY;
  int32_t DistanceZ;
  int32_t Direction;
  int32_t FromFeatureID;
  int32_t DatumID;  // -1 front axle group, -2 front coupling, -4 rear axle group, -5 rear coupling
  int32_t MaxVirtualSteeringAngle;
  int32_t AutoCalcSteering;
  int32_t AutoCalcType;
  int32_t KerbTurnRadius;
  int32_t KerbTurnBasis;
  int32_t KerbTurnAxle;
  int32_t KerbTurnSpeed;
  int32_t WallTurnRadius;
  int32_t WallTurnBasis;
  int32_t WallTurnShape;
  int32_t WallTurnSpeed;
  int32_t AutoCalcEFA;
  int32_t AutoCalcERA;
  int32_t EFAOffset;
  int32_t ERAOffset;
  int32_t FrontAxle;
  int32_t RearAxle;
  int32_t LockToLockTimeFwd;
  int32_t LockToLockTimeRev;
  int32_t SecondarySteeringLtoLTime;
  int32_t OverallHeight;
  int32_t GroundClearance;
  sChar* BlockName;
  int32_t SteeringOverrideFlags;
  int32_t MaxFwdManualLinkageSpeed;
  int32_t MaxRevManualLinkageSpeed;
  int32_t MinManualLinkage;
  int32_t MaxManualLinkage;
  int32_t DefaultTemplateTransitionType;
  int32_t DefaultTemplateTransitionValue;
  LinkedList Attributes;  // ObjectAttrib (struct id 120), owned by the unit
};

constexpr int32_t kAxleSubaxleSlots = 21;

// One axle of an axle group (struct id 104).
struct Axle {
  StructHeader Header;
  ClassifiedHeader General;
  struct CG CG;
  int32_t Track;
  int32_t TotalSubaxles;                       // at most 21
  int32_t SubaxleSpacing[kAxleSubaxleSlots];   // entry i: the spacing before sub-axle i; entry 0 unused
  int32_t StubAxleLength;
  int32_t TotalWheels;
  int32_t WheelPlacement;  // -41 ends, -42 evenly, -46 at WheelSpacing
  int32_t TyreDiameter;
  int32_t TyreWidth;
  int32_t Flags;  // bit 0 self-steering; bits 3 and 4 its friction factor forwards / in reverse
  int32_t SelfSteeredFrictionFactor;
  int32_t WheelSpacing;
  int32_t TotalBogieAxles;
  int32_t BogieAxleSpacing;
  int32_t BogiePivotOffset;
};

// A group of axles of a unit (struct id 105); TypeID its axle-group type,
// CategoryID its wheel category, ClassificationID guided or steered.
struct AxleGroup {
  StructHeader Header;
  ClassifiedHeader General;
  struct CG CG;
  int16_t AngleLimited;
  int32_t MaxSteeringAngle;
  int32_t MaxSteeringAxle;
  int32_t MaxSteeringSpeed;
  int32_t TotalAxles;
  int32_t Position;  // -1 front, -2 rear
  int32_t Identical;
  int32_t EvenlySpaced;
  int32_t Spacing;
  int32_t DrawbarLength;
  int32_t DrawbarArtAng;
  int32_t PivotOffset;
  int32_t PivotHeight;
  int32_t SecondarySteeringFlags;
};

// A coupling at the front or rear of a unit (struct id 106).
struct Coupling {
  StructHeader Header;
  ClassifiedHeader General;
  struct CG CG;
  int16_t AngleLimited;
  int32_t Vertical;
  int32_t Horizontal;
  int32_t Twist;
  int32_t Position;    // -2 front, -3 rear
  int32_t Capability;  // -11 either end, -13 front only, -12 rear only
  int32_t HeightAsPrecedingUnit;
  int32_t MaxLoadWeight;
};

// One entry of the linked steering of an axle group (struct id 109).
struct Linkage {
  StructHeader Header;
  ClassifiedHeader General;
  int32_t Basis;  // -2 angle entry, -1 speed entry
  int32_t Scope;  // -11 or -12 forwards, else in reverse
  int32_t Speed;
  int32_t Angle;
  int32_t Proportion;       // thousandths, or a length for ProportionBasis -3
  int32_t ProportionBasis;  // -1 angle, -2 tangent, -3 fixed offset
  int32_t IncrementType;    // -2 interpolate, else step
};

struct VertexList;

// One shape of a shape group (struct id 107): a rectangle, line, circle,
// arc, text or parametric body by its TypeID.
struct Shape {
  StructHeader Header;
  ClassifiedHeader General;
  struct CG CG;
  sChar* Text;
  int32_t TextHeight;
  int32_t TextWidth;
  int32_t Dim1, Dim2, Dim3, Dim4, Dim5, Dim6, Dim7, Dim8;
  int32_t Dim9, Dim10, Dim11, Dim12, Dim13, Dim14, Dim15, Dim16;
  int32_t AttributesID;
  int32_t Flags;  // bit 0: drawn again mirrored about the unit's centre line
  // Not filed: the chain of the shape's vertex lists (ValidateObjectMap).
  VertexList* FirstVertexList;
  int32_t PointCount;
};

// The sixteen dimensions of a shape in order, for walking them.
inline constexpr int32_t Shape::*kShapeDims[16] = {
    &Shape::Dim1,  &Shape::Dim2,  &Shape::Dim3,  &Shape::Dim4,  &Shape::Dim5,  &Shape::Dim6,
    &Shape::Dim7,  &Shape::Dim8,  &Shape::Dim9,  &Shape::Dim10, &Shape::Dim11, &Shape::Dim12,
    &Shape::Dim13, &Shape::Dim14, &Shape::Dim15, &Shape::Dim16};

// A group of shapes of a unit by purpose (struct id 108).
struct ShapeGroup {
  StructHeader Header;
  ClassifiedHeader General;  // TypeID: the shape-group type
  struct CG CG;
  sChar* Name;
  sChar* Group;
  int32_t ZOrder;
};

// One point of a vertex list, in micrometres.
struct VertexPoint {
  int32_t x;
  int32_t y;
  int32_t z;
  bool operator==(const VertexPoint&) const = default;
};

// A run of points of a line shape (struct id 116), allocated with room for
// exactly its 1 + FurtherPoints points, which follow the record.
struct VertexList {
  StructHeader Header;
  int32_t ShapeID;
  VertexList* NextInShape;  // not filed: the chain of the shape (ValidateObjectMap)
  int16_t Number;           // order within the shape from 1; 0 is never chained
  int16_t FurtherPoints;
};
inline VertexPoint* PointsOf(VertexList* list) { return reinterpret_cast<VertexPoint*>(list + 1); }
inline const VertexPoint* PointsOf(const VertexList* list) { return reinterpret_cast<const VertexPoint*>(list + 1); }
inline int32_t VertexListBytes(int32_t points) {
  return static_cast<int32_t>(sizeof(VertexList) + sizeof(VertexPoint) * static_cast<size_t>(points));
}

// ---------------------------------------------------------------------------
// Object attributes of a unit

struct ObjectAttrib {  // struct id 120
  StructHeader Header;  // Parent: the owning unit
  ObjectAttribData Data;
};

// ---------------------------------------------------------------------------
// The unit description of the former product's drawings, filled by the
// caller of GetUnitBasedOnOldSweptonUnit.

constexpr int32_t kOldSweptonNameChars = 250;
constexpr int32_t kOldSweptonMaxAxles = 20;

// One point of a legacy body outline (struct id 119), linked through its header.
struct OldSweptonVertex {
  StructHeader Header;
  double x, y, z;  // micrometres
  int32_t FigureFlag;  // non-zero: the vertex starts a new figure
};

struct OldSweptonAxle {
  int32_t Position;  // forwards from the effective rear axle
  int32_t Track;
  int32_t Unused;
  int32_t TyreDiameter;
  int32_t TyreWidth;
};

struct OldSweptonUnit {
  char16_t UnitName[kOldSweptonNameChars];
  char16_t MakerName[kOldSweptonNameChars];  // "BRDL": supplied by the maker
  int32_t IsTractor;
  int32_t TurnRadius;
  int32_t SteeringAngle;
  int32_t FrontSteeringShare;  // thousandths of the steering on the front axles
  int32_t LockToLockTime;
  int32_t CouplingToRearAxle;
  int32_t RearCouplingAhead;
  int32_t AxleCount;  // 1..20
  OldSweptonAxle Axles[kOldSweptonMaxAxles + 1];  // entries 1..AxleCount
  int32_t OutlineMode;  // 5 relaxes the rectangle test
  OldSweptonVertex* Outline;
};

