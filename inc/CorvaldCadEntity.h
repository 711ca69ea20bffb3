#pragma once
// CorvaldCadEntity: the common start of the engine records that drawing
// objects wrap (paths, parking rows, airport stands and junctions): the record
// header, then the host data of the object, with the host-side records that
// the host data holds.
#include <cstdint>

#include "Grips.h"
#include "sPoint.h"
#include "StructHeader.h"

struct DrawingSettings;
struct DwgEntityDrawing;
struct DwgExternalEntity;
struct ReportingStyle;
struct ScalingUnitDetails;
struct sChar;

constexpr int16_t kStructIdControlEntity = 124;
constexpr int16_t kStructIdAuditException = 340;

constexpr int32_t kCADObjectIdentityBytes = 72;

// A reference to a host object, kept as the host's own identity bytes.
struct CADObjectIdentifier {
  int16_t Present;     // non-zero when the identifier names an object (filed as the count 72 or 0)
  int16_t ObjectType;  // the kind of the host object, 0 when not known
  uint8_t Identity[kCADObjectIdentityBytes];
};

// The version of an object's filed data.
constexpr int32_t kHostDetailsChars = 250;
constexpr int32_t kSavedVersionsEntries = 12;
struct VersionData {
  char16_t HostDetails[kHostDetailsChars];
  // Program versions that saved the data, the latest first, -1 for an
  // unknown earlier one; 0-terminated.
  int32_t SavedVersions[kSavedVersionsEntries];
};

// A design-check result of an object (struct id 340).
struct AuditException {
  StructHeader Header;
  int16_t OwnerStructID;  // struct id of the engine record that holds it; not filed
  int32_t AuditRef;
  int16_t CustomID1;
  int16_t CustomID2;
  int16_t MinMax;
  sChar* ResultValues2;
  sChar* ResultValues3;
  sChar* ResultValues3Sub1;
  sChar* ResultValues3Sub2;
  int32_t AuditTestNo;
  int32_t Flags;  // bit 0: justified
  int32_t ChangedDate;
  sChar* ResultValues;
  sChar* Justification;
  sChar* JustifiedBy;
  sChar* JustifiedDate;
  sChar* ApprovedBy;
  sChar* ApprovedDate;
  sChar* Comments;
  sChar* Computer;
};

// A host object that controls an engine object (struct id 124).
constexpr int16_t kControlEntityHasDatumPoint = 0x20;
struct ControlEntity {
  StructHeader Header;
  int16_t ID;
  int16_t ObjectType;
  int32_t ObjectID;
  int16_t Flags;  // 0x20: ElevationDatumPoint is set
  int32_t Data;
  sChar* Options;
  int32_t ObjectIndex;
  int32_t ObjectCRC;
  int32_t CADObjectCRC;
  sPoint ElevationDatumPoint;
  CADObjectIdentifier CADObjectID;
  sChar* ObjectGUID;
  uint8_t Marked;  // not filed: picked for an update of the objects it links
  // Not filed: making the link attached the owning object's entity as a
  // persistent reactor of the host object.
  uint8_t ReactorAttached;
  // Not filed: the system itself moved the host object; the change that
  // reports the move is its own and is not taken back into the object.
  uint8_t Moved;
  // Not filed: this pass switched the automatic rebuild of the road-design
  // corridor the link names off, or asked for a rebuild of it; the end of
  // the pass rebuilds it and switches it back on.
  uint8_t AutoRebuildSwitchedOff;
  uint8_t RebuildRequested;
  // Not filed: set on every link when a maintain pass starts and cleared
  // when a handler finds the link's object still wanted; the pass erases
  // the objects of links left unconfirmed.
  uint8_t Unconfirmed;
  // Not filed: the height above the junction's surface at which the maintain
  // pass stood the sign container the link names (known once a pass has
  // handled the link), so that a change of the surface lifts or lowers the
  // container by the surface's change alone. The z of ElevationDatumPoint
  // cannot serve: it is the z of the point the ground is taken at, which is
  // the container's height above the ground only where the junction takes
  // the ground at the container's own place (a location's datum may be a
  // point of the baseline, of a kerb or of an arm's line instead).
  uint8_t MountOffsetKnown;
  double MountOffset;
};

// The option bit of a host data's LinkedFlags that suspends the
// maintenance of the host objects the object controls.
constexpr int16_t kLinkedFlagMaintenanceSuspended = 0x200;

// The common head of every drawing object, filed as its "HostData".
struct HostInterfaceData {
  VersionData Version;
  int16_t UpdateCounter;
  int16_t UpdateCounterAtLastAudit;
  int32_t ID;  // the object's number among the objects of its kind in its drawing
  ::ReportingStyle* ReportingStyle;  // when set, its id is filed instead of ReportingStyleID
  int32_t ReportingStyleID;
  sChar* Title;
  sChar* Comment;
  sChar* Draftsman;
  sChar* Description;
  sChar* Notes;  // not filed
  sChar* StatusText;
  int16_t DrivingConvention;
  int16_t LayeringConvention;
  int32_t LevelNumber;
  ScalingUnitDetails* DrawingUnits;
  double UnitToDUFactor;
  double DBUToDUFactorDistance;  // 0 counts as 1
  LinkedList AuditResults;       // AuditException records
  LinkedList WarningSymbols;     // WarningSymbol records
  LinkedList ControlEntities;    // ControlEntity records
  int16_t LinkedFlags;           // bit 2 is cleared after each write
  CADObjectIdentifier SurfaceCADObjectID;
  int32_t SurfaceFlags;
  CADObjectIdentifier EGSurfaceCADObjectID;
  ::DrawingSettings* DrawingSettings;  // the owning drawing's settings; not filed
  CADObjectIdentifier OwningEntityId;  // the host entity that shows the object; not filed
  uint8_t ReadFromFile;                // 1 once the head was read
  // The beta number of the build that last filed the object; the path reader
  // consults it. Kept here so that reading an object never changes the
  // running build's own beta number.
  int32_t SystemBetaVersion;
  // The internal-drawing entity that wraps the object while it lies in an
  // internal drawing; set when the wrapped object is read or cloned.
  DwgExternalEntity* WrapperEntity;
  // Grip editing: the object's grips (rebuilt by its kind's define-grips
  // handler) and the grip in hand, which the interactive layer sets.
  DwgEntityGripList GripList;
  DwgEntityGrip* CurrentGrip;
  uint8_t InJig;           // the object is being placed or edited interactively
  uint8_t IsDragging;      // the object is being dragged
  uint8_t FastDrawing;     // a path driven interactively draws only its remembered section and the next
  uint8_t GripEditActive;  // a grip of the object is being dragged
  uint8_t GripsCurrent;    // the grip list matches the object; cleared before the grips are rebuilt
  // The object is internal (its number is -1): it lives in an internal
  // drawing, not the host's, or is drawn as such for the length of a draw;
  // the objects it controls are not kept in step with it.
  uint8_t IsInternal;
  uint8_t UpdateGuard;  // set while the object updates the objects it links
  // Not filed: what the host data owns beside the filed lists, and the state
  // of deferred updates and host edits.
  LinkedList Visibilities;    // CorvaldVisibility records (1600, 1601)
  // Junctions: the items of the sight-line option tree
  // (JunctionVisibilityOption, 1671) and its flags word (0x2 an arm was
  // added, 0x8 set after every read), and the byte set while the junction is
  // being read.
  LinkedList VisibilityOptions;
  int32_t VisibilityOptionFlags;
  uint8_t BeingRead;
  LinkedList FurtherRecords;  // records of any struct id, copied by their size
  double PendingTransform[4][4];
  int16_t PendingReactorType;
  int16_t LastUpdateStamp;  // the command stamp of the object's last update
  uint8_t PendingTransformSet;
  uint8_t UpdatePending;
  uint8_t ObjectChanged;  // the engine changed the object: the host object must be filed again
  uint8_t InHostTransform;  // set while the kind's transform or move-grip handler runs
  uint8_t EraseSilently;    // the next erase asks nothing about linked entities
  DwgEntityDrawing* InternalDrawing;  // owned, may be null
  // The id the object has in another program that hands it over (the
  // road-design host's model exchange), by which a later hand-over finds it
  // again; filed behind its presence bit of the filed LinkedFlags.
  sChar* ExternalID;
  // Work the editor reactor does at the end of a command (not filed): the
  // update of the object's control links (kind, and the point it is made at
  // when set), the maintenance of the host objects it controls, whether an
  // arm alignment changed, and the kind's undo hook after an undo command.
  int16_t ControlUpdateKind;
  uint8_t ControlUpdateAtPoint;
  sPoint ControlUpdatePoint;
  uint8_t NeedsMaintenance;
  uint8_t AlignmentChanged;
  uint8_t UndoHookPending;
  // Not filed: the state of the maintenance of the host objects the object
  // controls. A pass in progress (no second pass inside it), a pass forced
  // through the skip and suspend switches, the next pass skipped once, a
  // pass that erases unconfirmed objects without messages, and the warning
  // about an object that could not be erased shown once.
  uint8_t MaintainInProgress;
  uint8_t ForceMaintain;
  uint8_t SkipNextMaintain;
  uint8_t QuietMaintain;
  uint8_t EraseWarningShown;
};

struct CorvaldCadEntity {
  StructHeader Header;
  HostInterfaceData HostData;

  // The object's length scale: drawing units per micrometre, 0 (and a
  // missing object) counting as 1.
  static double LengthScale(const CorvaldCadEntity* object) {
    const double scale = object ? object->HostData.DBUToDUFactorDistance : 0.0;
    return scale != 0.0 ? scale : 1.0;
  }
  // 1 mm, 1 cm, 1 m and 10 m in the object's drawing units. Without an
  // object every length is a plain number of millimetres (1, 10, 1,000 and
  // 10,000), as fixed lengths are given.
  static double _1mm(const CorvaldCadEntity* object) { return object ? 1000.0 * LengthScale(object) : 1.0; }
  static double _1cm(const CorvaldCadEntity* object) { return 10.0 * _1mm(object); }
  static double _1m(const CorvaldCadEntity* object) { return 1000.0 * _1mm(object); }
  static double _10m(const CorvaldCadEntity* object) { return 10000.0 * _1mm(object); }
};
