#pragma once
// The design check of a junction: the tables that give its warnings their
// words, the context and value checks every comparison with the junction's
// design standard goes through, the labels of arm warnings, and the checks
// of the fastest paths and the design vehicles.
//
// A value check compares one designed value with the minimum or maximum of a
// standard value (DesignStandardsValue: stored integers, lengths in
// micrometres) and files a violation as a warning symbol of type 30 (below
// the minimum) or 33 (above the maximum) in the context's warning list, with
// the value texts in the context's display unit. Lengths are compared in
// drawing units and allow half a millimetre; values turned into ratios,
// percentages, metres per second or radians by one of the named factors
// below allow half of one stored unit. The checks find nothing (0) for a
// missing value record, an unset limit or a refused warning; a context
// without a junction answers -1.
#include <cstdint>

#include "Junctions.h"

struct DesignStandardsValue;
struct JunctionStandard;
struct LinkedList;
struct ScalingUnitDetails;
struct WarningSymbol;
struct WarningSymbolTestIDMap;
struct WarningSymbolTypeMap;

// ---------------------------------------------------------------------------
// Warning types and tables

inline constexpr int16_t kWarningTypeFinding = 0;        // described by the test's own message
inline constexpr int16_t kWarningTypeBelowMinimum = 30;  // "%s too small"
inline constexpr int16_t kWarningTypeAboveMaximum = 33;  // "%s too large"

// Rows of the two tables, their end rows included (slots 1408 and 1407:
// GetJunctionWarningSymbolTypeMap and GetJunctionWarningSymbolTestIDMap take
// an optional out count and give the first row; declared in Slots.h).
inline constexpr int32_t kJunctionWarningTypeRows = 15;
inline constexpr int32_t kJunctionWarningTestRows = 299;

// ---------------------------------------------------------------------------
// Context and value checks

inline constexpr int32_t kCheckItemNameChars = 100;
inline constexpr int32_t kCheckItemSubNameChars = 50;
inline constexpr int32_t kCheckItemLaneChars = 50;
inline constexpr int32_t kCheckUnitsLabelChars = 50;

// The state of one run of the design check; zero-filled before use.
struct DesignCheckContext {
  JunctionStandard* Standard;
  const DesignStandardsValue* DefaultValue;  // used by a check given no value record
  ScalingUnitDetails* EditingUnits;          // the unit record of every warning
  const ScalingUnitDetails* ValueUnit;       // labels and scales the value texts; null: the reporting unit
  ::Junction* Junction;
  LinkedList* WarningList;
  const sPoint* Location;   // where the next warning is placed
  const sPoint* Associate;  // its associate point, or null
  WarningSymbol* LastSymbol;
  int16_t TestID;
  int16_t CustomID1;
  int16_t CustomID2;
  char16_t ItemName[kCheckItemNameChars];
  char16_t ItemSubName[kCheckItemSubNameChars];
  char16_t ItemLaneText[kCheckItemLaneChars];
  char16_t UnitsLabel[kCheckUnitsLabelChars];  // when set, follows every value text instead of the unit
};

// The factors that turn stored values into the compared ones. A check knows
// which kind it was given by the address, so pass these very objects; any
// other factor (the junction's unit scale) compares lengths.
inline constexpr double kCheckFactorThousandths = 0.001;                  // ratios, percentages
inline constexpr double kCheckFactorMillionths = 0.000001;                // speeds, to metres per second
inline constexpr double kCheckFactorAngle = 0.000017453292519943296;      // thousandths of a degree, to radians

// Each given (non-null) value replaces the member.
void InitDesignCheckContext(DesignCheckContext* context, JunctionStandard* standard, ScalingUnitDetails* editingUnits,
                            ::Junction* junction, LinkedList* warningList);
// Clears the three item texts; the name (at most 99 characters), the text
// of the sub-name message when its id is positive and "Lane n" for a lane
// above 0.
void SetCheckItem(DesignCheckContext* context, const char16_t* name, int32_t subNameMessage, int32_t lane);
// The name (at most 99 characters) and sub-name (at most 49); the lane text
// is cleared. Either may be null.
void SetCheckItemTexts(DesignCheckContext* context, const char16_t* name, const char16_t* subName);
void SetCheckLocation(DesignCheckContext* context, const sPoint* location, const sPoint* associate);
void SetCheckValueUnit(DesignCheckContext* context, const ScalingUnitDetails* unit);
void SetCheckEditingUnits(DesignCheckContext* context, ScalingUnitDetails* unit);
// Copies the label (cut to 49 characters), or clears it for null.
void SetCheckUnitsLabel(DesignCheckContext* context, const char16_t* label);
// The units label when set, else the abbreviation of the value unit (or of
// the junction's reporting unit); returns the text.
char16_t* GetCheckUnitsLabel(const DesignCheckContext* context, char16_t* text, int32_t capacity);

// Real values. value is in drawing units for lengths (factor null or the unit
// scale), else in the factor's unit; displayFactor (null: the factor of the
// junction's reporting unit) divides the displayed values after the factor
// (or the unit scale) has been taken out. 1 when a warning was added.
int32_t CheckValueBelowMinimum(DesignCheckContext* context, int16_t testId, int16_t customId1, int16_t customId2,
                               double value, const DesignStandardsValue* limits, const double* factor,
                               const double* displayFactor);
int32_t CheckValueAboveMaximum(DesignCheckContext* context, int16_t testId, int16_t customId1, int16_t customId2,
                               double value, const DesignStandardsValue* limits, const double* factor,
                               const double* displayFactor);
// The minimum check; the maximum only when that added nothing.
int32_t CheckValueRange(DesignCheckContext* context, int16_t testId, int16_t customId1, int16_t customId2,
                        double value, const DesignStandardsValue* limits, const double* factor,
                        const double* displayFactor);
// Counts, against the stored integers, without allowance. 1 when a warning
// was added, else 0 (also for a context without a junction).
int32_t CheckCountBelowMinimum(DesignCheckContext* context, int16_t testId, int16_t customId1, int16_t customId2,
                               int32_t count, const DesignStandardsValue* limits);
int32_t CheckCountAboveMaximum(DesignCheckContext* context, int16_t testId, int16_t customId1, int16_t customId2,
                               int32_t count, const DesignStandardsValue* limits);
int32_t CheckCountRange(DesignCheckContext* context, int16_t testId, int16_t customId1, int16_t customId2,
                        int32_t count, const DesignStandardsValue* limits);

// A warning of the type from the context's test, item texts, location and
// units; the new symbol becomes LastSymbol. The result of
// AddWarningSymbolData.
int32_t AddRangeWarning(DesignCheckContext* context, double standard, double actual, int16_t type);
int32_t AddCountRangeWarning(DesignCheckContext* context, int32_t standard, int32_t actual, int16_t type);
// DisplayText, ActualValueText and StandardValueText of LastSymbol from the
// given values (2 decimals without trailing zeros, then the units label;
// "%d" for counts); nothing for a missing value or symbol.
void SetWarningValueTexts(DesignCheckContext* context, const double* display, const double* actual,
                          const double* standard);
void SetWarningCountTexts(DesignCheckContext* context, const int32_t* display, const int32_t* actual,
                          const int32_t* standard);

// ---------------------------------------------------------------------------
// Labels and roundel measures

inline constexpr int32_t kWarningLabelNoSide = -1;
inline constexpr int32_t kWarningLabelEntry = 0;
inline constexpr int32_t kWarningLabelExit = 1;

// The texts of an arm's warning: its display name (GetJunctionArmName),
// "Entry" (side 0) or "Exit" (any other side from 0 up; none for -1) and
// "Lane n" for a lane above 0, each cut to its capacity (terminator
// included). The side and lane outputs are optional; nothing is written for
// a null arm or name buffer.
void FormatArmWarningLabel(const JunctionArm* arm, int32_t side, int32_t lane, char16_t* name, int32_t nameCapacity,
                           char16_t* sideText, int32_t sideCapacity, char16_t* laneText, int32_t laneCapacity);

// The width of the first n circulatory lanes, n = CirculatoryLanes within
// 1..4; 0 for anything but a roundabout.
double CalculateCirculatoryWidth(const ::Junction* junction);
// Island radius + apron + inside lane offset + circulatory width + kerb
// offset; 0 for anything but a roundabout.
double CalculateInscribedRadius(const ::Junction* junction);

// Rebuilds the junction's warning list after a calculation (slot 1389): the
// warnings of the earlier check and the copies of earlier pending warnings
// go, those the calculation filed directly stay; the pending warnings are
// copied in (with their associate point only where they have one) and the
// pending list emptied; a roundabout is checked against its standard
// (CheckJunctionDesign); the symbols are then placed clear of the
// junction's grips. 1 always.
int32_t CreateJunctionExceptionList(CorvaldCadEntity* junction);
// Checks a roundabout against its standard: without one a single type 1
// warning (test 1); remarks on the standard (tests 7, 6) and without editing
// units a type 1 warning (test 2) and no more; the roundel's dimensions;
// with the arms within the roundel each valid arm's road, entry, exit and
// features (an invalid arm gets test 20 alone), then the signage, marking,
// fastest-path and design-vehicle checks. 1.
int32_t CheckJunctionDesign(CorvaldCadEntity* junction);

// ---------------------------------------------------------------------------
// Fastest paths and design vehicles

// Movement kinds of the arc slots: the entry, circulating and exit arcs of a
// through movement, the 270 and 90 degree turns and the arm's governing
// fastest line. Kinds 0, 6, 7 and 8 are never measured.
inline constexpr int32_t kPathArcEntry = 1;
inline constexpr int32_t kPathArcCirculating = 2;
inline constexpr int32_t kPathArcExit = 3;
inline constexpr int32_t kPathArcTurn270 = 4;
inline constexpr int32_t kPathArcTurn90 = 5;
inline constexpr int32_t kPathArcGoverning = 9;
inline constexpr int32_t kPathArcSlots = 10;

// Measures the tightest arcs of one fastest path into work slots 1-5 (at
// least six slots): on entry Active 1 asks for the kind, CalcCentre for the
// label point (DisplayCentre, the radius-calculation length from the arc's
// point towards its centre). Which kinds a path has follows from the angle
// from the entry arm to the exit arm in the driving direction: above 225
// degrees 1, 3, 4; above 135 degrees 1, 2, 3; above 45 degrees 1, 3, 5;
// else none. On return Active is 1 for each kind fitted (slot 0 always 0),
// with Radius, Centre, Point and Speed (the drawing's speed unit). False
// when nothing was found, for a null argument, an exit index outside 0-15
// or an empty table entry.
bool CalculateFastestPathArc(::Junction* junction, JunctionArm* arm, const JunctionArmFastestLineMinRadius* record,
                             int32_t exitArm, double radiusCalculationLength, JunctionArmPathRadius* work);
// The line through the side's PointA and PointB, lengthened by half their
// distance at each end; false for missing input.
bool GetFastestPathSplitLine(const JunctionArmIntersectPoints* points, sPoint* line);
// Compares the entry, exit, turn and through radii and speeds of every arm's
// fastest paths with the standard's vehicle-path limits (tests 110-115 and
// 130-135); true, false for a null argument.
bool CheckFastestPaths(::Junction* junction, const JunctionStandard* standard);
// Mandatory design vehicles left out (test 104), and whether each enabled
// design vehicle fits the circulatory road (100, 102) and each of several
// circulatory lanes (101, 103); always false.
bool CheckDesignVehicles(::Junction* junction);
