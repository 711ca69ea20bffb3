#pragma once
// The options of a turning-template page and the list of template standards.
// The template dialog of the user-interface module fills the same record and
// reads the same list, so their layouts are fixed.
//
// Lengths are doubles in the unit beside them (value x the unit's Factor is
// micrometres); angles are degrees.
#include <cstddef>
#include <cstdint>

struct DrawingSettings;
struct ScalingUnitDetails;

constexpr int32_t kTemplateOutputFileChars = 514;
constexpr int32_t kTemplateAngles = 12;

// DisplayFlags bits.
constexpr int32_t kTemplateWheelPaths = 0x01;     // wheel paths, outer and inner wheel radius dimensions
constexpr int32_t kTemplateBodyOutline = 0x02;    // body outline, outer body radius dimension
constexpr int32_t kTemplateSecondOffset = 0x04;   // second envelope offset of the turns
constexpr int32_t kTemplateEndView = 0x08;
constexpr int32_t kTemplateStandardSet = 0x10;    // set by the defaults and every standard; tested nowhere
constexpr int32_t kTemplateKerb = 0x20;
constexpr int32_t kTemplateApproach = 0x40;
constexpr int32_t kTemplateOuterCircle = 0x80;
constexpr int32_t kTemplateInnerCircle = 0x100;

// TemplateStandard kinds.
constexpr int32_t kTemplateCustom = 1;
constexpr int32_t kTemplateEu = 2;
constexpr int32_t kTemplateRdw = 3;
constexpr int32_t kTemplateTuv = 4;

struct TemplatePrinterOptions {
  int32_t PageIndex;         // the dialog's
  int32_t TemplateStandard;  // kind; 2 to 4 apply a standard's rules
  ::DrawingSettings* DrawingSettings;
  uint8_t Reserved1[8];
  int32_t Selection;  // the dialog's
  char16_t OutputFile[kTemplateOutputFileChars];
  ScalingUnitDetails* UnitRefs[4];
  uint8_t Reserved2[8];
  int32_t LimitRadius;
  ScalingUnitDetails* LimitRadiusUnit;
  double LimitRadiusValue;
  int32_t LimitRadiusBasis;  // -1 inner wheels, -2 outer wheels, -3 front axle centre, -4/-5 inside of body
  int32_t AngleMask;         // bit i enables TurnAngles[i]
  int32_t AngleColumns;      // the dialog's
  double TurnAngles[kTemplateAngles];
  int32_t TransitionMode;  // 0 full lock at once, 1 design speed, 2 lock-to-lock distance, 3 tangential arc
  double DesignSpeed;
  ScalingUnitDetails* DesignSpeedUnit;
  double LockToLockDistance;
  ScalingUnitDetails* LockToLockUnit;
  uint8_t Reserved3[1528];
  int32_t Orientation;    // 0: the vehicle starts heading +x; else -y
  int32_t TurnDirection;  // bit 0 selects the turning side
  int32_t DisplayFlags;
  ScalingUnitDetails* EnvelopeOffsetUnit;
  double EnvelopeOffset;
  ScalingUnitDetails* KerbUnit;
  double KerbDistance;
  ScalingUnitDetails* ApproachUnit;
  double ApproachLength;
  ScalingUnitDetails* OuterCircleUnit;
  double OuterCircleRadius;
  ScalingUnitDetails* InnerCircleUnit;
  double InnerCircleRadius;
  double EndViewScale;
  ScalingUnitDetails* SideOverturnUnit;
  double SideOverturnDistance;  // 0 or less: off
  ScalingUnitDetails* ExitOverturnUnit;
  double ExitOverturnDistance;  // 0 or less: off
  double MaxOverturnAngle;
};
static_assert(sizeof(TemplatePrinterOptions) == 2944);
static_assert(offsetof(TemplatePrinterOptions, OutputFile) == 28);
static_assert(offsetof(TemplatePrinterOptions, Orientation) == 2800);

// One row of the standard list; the list ends with a row of zeros.
struct TemplateStandard {
  int32_t Kind;
  int32_t Flags;
  int32_t NameMessage;
  int32_t DescriptionMessage;
};
static_assert(sizeof(TemplateStandard) == 16);
