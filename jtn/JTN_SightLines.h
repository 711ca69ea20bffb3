#pragma once
// The sight lines of a junction: the visibility types and their
// calculators, the records' names, speeds, distances and notes, the rules
// that place a sight line's ends, the calculation driver, the grip handlers
// and the removal of a dropped arm's records.
//
// Services declared in Slots.h:
// - CalculateJunctionVisibility (slot 1412: junction, flags): without a
//   design standard 1 and nothing else; with flags 0x10000 the junction's
//   pending sight-line word is taken as the flags and cleared; flags 0x1
//   suppress the calculation (1). Otherwise the records are relinked, then
//   every enabled standard of type 2 gets its junction-wide record and every
//   arm of the table (up to the first empty entry, arms meeting 0x1403
//   skipped) one record per other enabled standard whose type has a
//   calculator; each record found or made has its lines emptied, and only
//   active records (Flags 0x1) are calculated; a failed calculation clears
//   0x2. 1, or -1 without a junction.
// - ValidateJunctionVisibility (slot 1416: junction): binds every sight line
//   of the junction to it again after a read or a copy: its owner, its
//   length unit (the junction's 1 mm when not positive), its arm by
//   ArmIndex and its rule by StandardID in the design standard's list, each
//   only where not bound yet. Nothing is removed: a record whose arm or rule
//   is not found keeps no pointer. 1, or -1 without a junction.
#include <cstdint>
#include <string>

#include "sPoint.h"

struct CorvaldCadEntity;
struct CorvaldVisibility;
struct DesignStandard_Visibility;
struct DwgEntityGrip;
struct EquationData;
struct Junction;
struct JunctionArm;
struct LinkedList;
struct VisibilityLocationRule;
struct sPLine;

// CorvaldVisibility Flags beside kVisibilityCurrent (0x1): calculated and to
// be shown; hatch the clear area; a grip moved the subject.
inline constexpr int32_t kVisibilityCalculated = 0x2;
inline constexpr int32_t kVisibilityHatchArea = 0x10;
inline constexpr int32_t kVisibilityModified = 0x20;
// DesignStandard_Visibility Flags: enabled; hatch the area; build no area.
inline constexpr int32_t kVisibilityStandardEnabled = 0x1;
inline constexpr int32_t kVisibilityStandardHatch = 0x10;
inline constexpr int32_t kVisibilityStandardNoArea = 0x20;
// Arms that get no sight lines: left out, dropped, no entry, skipped.
inline constexpr int32_t kSightLineArmMask = 0x1403;
// CalculateJunctionVisibility: take the junction's pending word as flags;
// the pending word's bit that suppresses the next calculation.
inline constexpr int32_t kVisibilityUsePendingFlags = 0x10000;
inline constexpr int32_t kVisibilitySuppressNext = 0x1;
// The grips of a sight line's two ends.
inline constexpr int32_t kVisibilitySubjectGrip = 10000;
inline constexpr int32_t kVisibilityObjectGrip = 10001;
// The visibility type calculated for the whole junction (no arm).
inline constexpr int32_t kVisibilityTypeCirculatory = 2;

// Why a calculation failed: message ids left in the record.
namespace visibility_failure {
inline constexpr int32_t kFastestLinesMissing = 10166;
inline constexpr int32_t kAngleTooLarge = 10167;
inline constexpr int32_t kVehiclePathFailed = 10168;
inline constexpr int32_t kSameArm = 10169;
inline constexpr int32_t kOffsetFailed = 10170;
inline constexpr int32_t kSubjectNotLocated = 10173;
inline constexpr int32_t kNotAvailable = 10178;
inline constexpr int32_t kSpeed = 10179;
inline constexpr int32_t kDistance = 10180;
inline constexpr int32_t kObjectNotLocated = 10181;
inline constexpr int32_t kIntersectionMissing = 10182;
inline constexpr int32_t kConfiguration = 10183;
inline constexpr int32_t kCrossingMissing = 10184;
inline constexpr int32_t kNextArmMissing = 10185;
inline constexpr int32_t kPreviousArmMissing = 10186;
}  // namespace visibility_failure

// One calculator: record, standard, junction, arm (none for type 2), extra
// Flags bits (0x20 after a grip move) -> true when the record was built.
using VisibilityCalculator = bool (*)(CorvaldVisibility* record, DesignStandard_Visibility* standard,
                                      Junction* junction, JunctionArm* arm, int32_t extraFlags);

struct VisibilityTypeRow {
  int32_t Type;  // -1 ends the table
  VisibilityCalculator Calculator;
  int32_t NameMessage;   // 0: Name is the text itself
  const char16_t* Name;  // the message's text
};

// The row of a type (the first with it), or null.
const VisibilityTypeRow* FindVisibilityType(int32_t type);
// The name of a type: its message's text, the literal for ad hoc sight
// lines, empty for an unknown type or one without a name.
std::u16string VisibilityTypeName(int32_t type);

// The record of the junction whose standard, junction and arm are the ones
// given: found (its lines emptied first with reset), or with create a new
// record 1601 appended to the junction's list, named after the junction,
// the arm and the standard. Null when none was found or made.
CorvaldVisibility* FindOrCreateJunctionVisibility(Junction* junction, JunctionArm* arm,
                                                  DesignStandard_Visibility* standard, bool create, bool reset);
// "<junction> - <arm> - <standard>", each part only when not empty, cut to
// 250 characters.
std::u16string VisibilityRecordName(const Junction* junction, const JunctionArm* arm,
                                    const DesignStandard_Visibility* standard);

// The design speed (micrometres per second) the standard asks for; a
// methodOverride of -1 takes the standard's SpeedMethod. Not positive
// becomes 1.0 when the distance needs no speed (a fixed distance, or a
// roundabout's inscribed-diameter table).
double GetVisibilitySpeed(const Junction* junction, const JunctionArm* arm, const DesignStandard_Visibility* standard,
                          int32_t methodOverride = -1);
// The required sight distance in drawing units; methodOverride -1 takes the
// standard's DistanceMethod.
double GetVisibilityDistance(const Junction* junction, const JunctionArm* arm, double speed,
                             const DesignStandard_Visibility* standard, int32_t methodOverride = -1);
// The sight distance (micrometres) of an equation at the speed: 1 and the
// result, or -1 with the output untouched.
int32_t EvaluateSightDistanceEquation(const EquationData* equation, const Junction* junction, const JunctionArm* arm,
                                      double speed, double* distance);
// The speed (internal units) of the arm's head-up display path n (0-5) when
// that path is active, else 0.
double GetArmPathSpeed(const Junction* junction, const JunctionArm* arm, int32_t n);
// The record's notes (its subject grip's tooltip) for the speed and distance
// used, and its subject grip.
void SetVisibilityNotes(CorvaldVisibility* record, const Junction* junction, double speed, double distance);
// Frees every polyline item of the list and empties it.
void ReleaseVisibilityLines(LinkedList* list);

// Where a calculator found the two ends, for the completion step.
struct VisibilityEnds {
  sPoint SubjectPoint{};
  double SubjectDirection = 0;
  sPoint ObjectPoint{};
  double ObjectDirection = 0;
};
// The completion step every successful calculator ends with: both ends from
// the standard's rules, the flag bits, the notes. objectSymbolCircleOnly
// keeps only a circle symbol of the Object rule (types 15 and 999).
void CompleteVisibility(CorvaldVisibility* record, const DesignStandard_Visibility* standard,
                        const Junction* junction, const JunctionArm* arm, const VisibilityEnds& ends, double speed,
                        double distance, bool objectSymbolCircleOnly = false);

// Places a point on the arm's approach by the rule: distance along the lane
// path from the yield line (or, with a reference point, where a circle of
// that radius about it meets the path beyond the junction's side).
// lateralOverride -1 takes the rule's LateralMethod. True when placed on the
// lane path; false with the fallback (the middle of PointA-PointB) written,
// or false with nothing written for a lateral method that cannot be used.
bool LocateVisibilityPoint(Junction* junction, JunctionArm* arm, const VisibilityLocationRule* rule, double distance,
                           sPoint* point, double* direction, int32_t lateralOverride = -1,
                           const sPoint* reference = nullptr);
// The radius about a roundabout's centre at which the rule places a point
// on the circulatory carriageway; the point lies at angle 0 from the centre,
// direction 0. False for anything but a roundabout, an unknown position
// method or a radius not above 0.
bool GetCirculatoryVisibilityRadius(const Junction* junction, const VisibilityLocationRule* rule, sPoint* point,
                                    double* direction, int32_t lateralOverride = -1);
// Millimetres in the junction's drawing units (the value itself without a
// junction).
double JunctionMillimetresToDrawing(const Junction* junction, double millimetres);
// The path's tangent 3 m x k further along from the point's nearest
// position (from the first vertex without a point); the tangent at the
// nearest position when that is off the path; 0 for an empty path.
double PathDirectionAhead(const sPLine* path, double k, const sPoint* point);

// The first arm of the table that exists and has none of the masked flags.
JunctionArm* GetFirstUsableArm(const Junction* junction, int32_t mask);
// Frees the junction's records of the arm (an arm being removed): 1, or -1
// without a junction or arm.
int32_t DropArmVisibility(Junction* junction, JunctionArm* arm);
// The grip handlers: a type-2 subject moved to the point (1), anything else
// -1 with nothing changed; object grips are refused (-1).
int32_t MoveVisibilitySubject(Junction* junction, DwgEntityGrip* grip, const sPoint* point);
int32_t IgnoreVisibilityObjectGrip(Junction* junction, DwgEntityGrip* grip, const sPoint* point);

// A request for a vehicle path through the junction: zeroed, with the
// junction and the output path; the release frees the corridor slices the
// request holds.
struct JunctionPathData;
void InitJunctionPathData(JunctionPathData* request, Junction* junction, sPLine* output);
void ReleaseJunctionPathData(JunctionPathData* request);

// The calculators (jtn/JTN_SightLineCalculators.cpp).
bool CalculateApproachStoppingSightDistance(CorvaldVisibility*, DesignStandard_Visibility*, Junction*, JunctionArm*,
                                            int32_t);
bool CalculateCirculatoryVisibility(CorvaldVisibility*, DesignStandard_Visibility*, Junction*, JunctionArm*, int32_t);
bool CalculateForwardCirculatoryVisibility(CorvaldVisibility*, DesignStandard_Visibility*, Junction*, JunctionArm*,
                                           int32_t);
bool CalculateBackwardCirculatoryVisibility(CorvaldVisibility*, DesignStandard_Visibility*, Junction*, JunctionArm*,
                                            int32_t);
bool CalculateNextExitCrossingVisibility(CorvaldVisibility*, DesignStandard_Visibility*, Junction*, JunctionArm*,
                                         int32_t);
bool CalculateBackwardFastestLineVisibility(CorvaldVisibility*, DesignStandard_Visibility*, Junction*, JunctionArm*,
                                            int32_t);
bool CalculateApproachCrossingVisibility(CorvaldVisibility*, DesignStandard_Visibility*, Junction*, JunctionArm*,
                                         int32_t);
bool CalculatePreviousEntryVisibility(CorvaldVisibility*, DesignStandard_Visibility*, Junction*, JunctionArm*,
                                      int32_t);
bool CalculatePreviousEntryLineOfSight(CorvaldVisibility*, DesignStandard_Visibility*, Junction*, JunctionArm*,
                                       int32_t);
bool CalculateMinimumBackwardFastestLineVisibility(CorvaldVisibility*, DesignStandard_Visibility*, Junction*,
                                                   JunctionArm*, int32_t);
bool CalculateAdhocVisibility(CorvaldVisibility*, DesignStandard_Visibility*, Junction*, JunctionArm*, int32_t);
bool VisibilityFunctionNotAvailable(CorvaldVisibility*, DesignStandard_Visibility*, Junction*, JunctionArm*, int32_t);

// ---------------------------------------------------------------------------
// The host objects a junction controls (MaintainJunctionContolledEntities,
// slot 1411: junction, mode, progress record) and the sight-line browsing
// (ProcessVisibilityNavigation, slot 1414: unread drawing settings,
// junction, sub-command); both declared in Slots.h.
//
// The upkeep rebuilds the surface construction lines when they are not
// current, then hands the road-surface lines, the signage, the markings and
// the lane turn arrows to the host, in that order, whatever each answers;
// 1, or -1 without a junction.
#include <string_view>

// The steps of the upkeep, in their order; a test may put its own in.
struct ControlledEntityOutputs {
  int32_t (*SurfaceConstruction)(Junction* junction);
  int32_t (*RoadSurface)(Junction* junction, int32_t mode, void* progress);
  int32_t (*Signage)(Junction* junction, int32_t mode, void* progress);
  int32_t (*Markings)(Junction* junction, int32_t mode, void* progress);
  int32_t (*TurnArrows)(Junction* junction, int32_t mode, void* progress);
};
ControlledEntityOutputs DefaultControlledEntityOutputs();
void SetControlledEntityOutputs(const ControlledEntityOutputs& outputs);

// Sub-commands of the browsing: previous and next record of the current
// record's standard, previous and next record.
inline constexpr int32_t kVisibilityPreviousSameStandard = 5031;
inline constexpr int32_t kVisibilityNextSameStandard = 5032;
inline constexpr int32_t kVisibilityPrevious = 5033;
inline constexpr int32_t kVisibilityNext = 5034;
// CorvaldVisibility Flags: the record the browsing stands on.
inline constexpr int32_t kVisibilityCurrent = 0x1;
// The junction's pending sight-line flags (VisibilityOptionFlags of its
// host data): recalculate before browsing; set after a step.
inline constexpr int32_t kVisibilityRecalculateFirst = 0x10;
inline constexpr int32_t kVisibilityNavigated = 0x4;
// Junction Flags2 and arm Flags2 bits the browsing sets so that the current
// sight line is drawn.
inline constexpr int32_t kJunctionSightLinesDrawn = 0x2;
inline constexpr int32_t kJunctionSightLinesShown = 0x4;
inline constexpr int32_t kArmSightLinesShown = 0x4;

// The order of the browsing: by ArmIndex, then by name as a user's list
// orders names (platform::CompareStringsLocale unless a test sets another).
using VisibilityNameComparison = int (*)(std::u16string_view a, std::u16string_view b);
void SetVisibilityNameComparison(VisibilityNameComparison compare);
bool CompareVisibilityRecords(const CorvaldVisibility* a, const CorvaldVisibility* b);
