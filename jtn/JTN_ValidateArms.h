#pragma once
// The design check of a roundabout, its shared run state and the checks of
// an arm's features (splitter island and its crossing, crossings, rumble
// strips and speed stripes, turn arrows, slip lanes, crown lines, the flare
// against the circulatory width, the faults the calculation flagged, the
// arm's surface and its construction geometry).
//
// CheckJunctionDesign (JTN_Validate.h) runs the arm features for every arm
// that is not invalid.
#include <cstdint>

#include "jtn/JTN_Validate.h"

struct ScalingUnitDetails;

// How a designed value compares with its standard value:
// - Length: drawing units against micrometres x the length scale;
// - Ratio: a plain ratio against thousandths, shown by the percent unit
//   with the label " ";
// - Percent: a ratio x 100 against thousandths of a percent, shown by the
//   percent unit with the label "%";
// - Speed: metres per second against micrometres per second, shown in the
//   drawing's speed unit;
// - Angle: radians against thousandths of a degree, shown in the drawing's
//   angle unit with the label "°";
// - TaperRatio: a plain ratio against thousandths, shown by the reporting
//   length unit without a unit label.
enum class CheckKind { Length, Ratio, Percent, Speed, Angle, TaperRatio };

// The state of one run of the design check of a roundabout.
struct DesignCheckRun {
  DesignCheckContext* Context;
  ::Junction* Junction;
  JunctionStandard* Standard;
  sPoint IslandPoint;  // a quarter of the island diameter from the centre at -45 degrees
  sPoint Where;        // the place of the next warning (the context points here)
  double PercentDivisor;
  double AngleDivisor;
  double SpeedDivisor;
  const ScalingUnitDetails* SpeedUnit;
};

// The arm in hand: its index for CustomID1, its display name, whether
// traffic enters and leaves by it, and its points E1 and E2 (the side's
// PointA a tenth of a lane width towards its PointB).
struct ArmCheck {
  JunctionArm* Arm;
  int16_t Index;
  char16_t Name[kCheckItemNameChars];
  bool HasEntry;
  bool HasExit;
  sPoint E1;
  sPoint E2;
};

// Sets up a run over the junction's standard (which must have editing
// units): the island point, the unit divisors and the context.
void BeginDesignCheckRun(DesignCheckRun* run, DesignCheckContext* context, ::Junction* junction);
// The next warnings go to the point.
void CheckAt(DesignCheckRun* run, const sPoint& point);
// One comparison of the kind; the result of CheckValueRange.
int32_t CheckDesignValue(DesignCheckRun* run, CheckKind kind, int16_t test, int16_t customId1, int16_t customId2,
                         double value, const DesignStandardsValue& limits);
// A warning of the type and test at the point without values (the remarks
// and findings of the check), with the item texts given (or none).
void AddCheckFinding(::Junction* junction, int16_t type, int16_t test, int16_t customId1, const char16_t* name,
                     const sPoint& at);
// The arm's index, name, traffic and points.
void PrepareArmCheck(DesignCheckRun* run, JunctionArm* arm, ArmCheck* check);
// The feature checks of one arm, with the item texts reset to its name.
void CheckArmFeatures(DesignCheckRun* run, ArmCheck* arm);
