// The built-in values of the system settings and of the default drawing
// settings, set before any file is read.
#include <string>

#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_sChar.h"
#include "clay/CLAY_Settings.h"
#include "clay/CLAY_SystemSettings.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Units.h"
#include "DrawingSettings.h"
#include "platform/paths.h"

namespace {

constexpr char kSource[] = "..\\clay\\CLAY_Defaults";
constexpr int32_t kUnnamedReportMessage = 10575;  // "(Unnamed)"
// Negative, so it cannot be mistaken for an index into InternalSubReports.
constexpr int32_t kNoPointer = -1;

// The object attribute types that get a service sub-report, in order.
constexpr int32_t kServiceAttribTypes[] = {10101, 10102, 10103, 10104, 10301, 10302, 10303, 10304, 10305,
                                           10306, 10307, 10308, 10309, 10350, 10401, 10402, 10403, 10404,
                                           10405, 10406, 10407, 10408, 10409, 10410, 10411, 10412, 10450};

// A pair of colour numbers, handed on as the last two arguments of SetReportAttribDefaults.
struct Colours {
  int32_t Forward;
  int32_t Reverse;
};

// Loci and envelopes: loci colours, envelope colours, the colours of the two
// envelope offsets, and the hatch angle.
struct EnvelopeSet {
  Colours Loci;
  Colours Envelope;
  Colours Offset1;
  Colours Offset2;
  // One angle serves the envelope and both of its offsets.
  int32_t HatchAngle;
};
// Used for outlines -2, -4, -11, -21, -22 and -23. The pairs are chained: the first offset's
// reverse colour is the envelope's forward colour (3), and the second offset's forward colour is
// the envelope's reverse colour (18).
constexpr EnvelopeSet kE1 = {{19, 25}, {3, 18}, {12, 3}, {18, 24}, 45000};
// Follows the same chaining with 1 and 16. The hatch angle has the opposite sign to the outline
// sets, so chassis and outline hatching slope differently where they overlap.
constexpr EnvelopeSet kEChassis = {{20, 26}, {1, 16}, {10, 1}, {16, 22}, -45000};
constexpr EnvelopeSet kE5 = {{20, 26}, {6, 21}, {15, 6}, {21, 27}, 45000};
// Shared by outlines -6 and -7. Forward and reverse are equal in each pair, so direction does not
// show in the colour.
constexpr EnvelopeSet kE67 = {{20, 20}, {6, 6}, {15, 15}, {21, 21}, 45000};

// One sub-report of a default report.
struct SubReportDefault {
  // Passed to CreateSubReport; SetKindValues later switches on the same constants in the new
  // record's StructID.
  int16_t Kind;
  int32_t Group;  // the outline id of the outline kinds
  int32_t Flags;
  int32_t DiscreteFlags;
  Colours Discrete;
  int32_t DiscreteReportFlags;
  int32_t SpacedFlags;
  int32_t SpacedDistance;
  Colours Spaced;
  int32_t SpacedReportFlags;
  // Null for rows that set no loci or envelope values.
  const EnvelopeSet* Envelopes;
  int32_t Pointer;  // the internal report's pointer to it, or kNoPointer
};

constexpr int16_t kWithLoci = kSubReportOutlineWithLoci;
constexpr int16_t kWithoutLoci = kSubReportOutlineWithoutLoci;

// clang-format off
const SubReportDefault kDefaultReport[] = {
    {kWithLoci, -2, 1, 1794, {4, 19}, 1, 66, 1500, {4, 19}, 0, &kE1, kNoPointer},
    {kWithLoci, -11, 1, 64, {4, 19}, 1, 64, 1500, {4, 19}, 0, &kE1, kNoPointer},
    {kWithLoci, -4, 1, 770, {4, 19}, 1, 64, 1500, {4, 19}, 0, &kE1, kNoPointer},
    {kSubReportChassis, 0, 1, 66, {3, 18}, 0, 66, 1500, {3, 18}, 0, &kEChassis, kNoPointer},
    {kSubReportSymbols, 0, 0, 1280, {3, 18}, 0, 0, 10000000, {3, 18}, 1, nullptr, kNoPointer},
    {kSubReportSafetyBox, 0, 1, 1792, {1, 1}, 1, 0, 10000000, {1, 1}, 0, nullptr, kNoPointer},
    {kWithLoci, -5, 1, 64, {14, 5}, 1, 64, 1500, {5, 14}, 0, &kE5, kNoPointer},
    {kWithLoci, -6, 0, 64, {16, 16}, 1, 64, 1500, {16, 16}, 0, &kE67, kNoPointer},
    {kWithLoci, -7, 0, 64, {9, 9}, 1, 64, 1500, {9, 9}, 0, &kE67, kNoPointer},
    {kWithoutLoci, -8, 0, 64, {17, 23}, 1, 64, 1500, {17, 23}, 0, nullptr, kNoPointer},
    {kWithoutLoci, -9, 0, 64, {4, 19}, 1, 64, 1500, {4, 19}, 0, nullptr, kNoPointer},
    {kWithoutLoci, -12, 0, 64, {14, 5}, 1, 64, 1500, {14, 5}, 0, nullptr, kNoPointer},
    {kWithLoci, -21, 0, 64, {4, 19}, 1, 64, 1500, {4, 19}, 0, &kE1, kNoPointer},
    {kWithLoci, -22, 0, 64, {4, 19}, 1, 64, 1500, {4, 19}, 0, &kE1, kNoPointer},
    {kWithLoci, -23, 0, 64, {4, 19}, 1, 64, 1500, {4, 19}, 0, &kE1, kNoPointer},
    {kSubReportSightLines, 0, 0, 0, {9, 9}, 0, 0, 2500000, {45, 45}, 1, nullptr, kNoPointer},
    {kSubReportText, 0, 1, 256, {8, 8}, 1, 0, 50000000, {2, 2}, 0, nullptr, kNoPointer},
    {kSubReportProfile, 0, 0, 256, {5, 5}, 1, 64, 1500, {1, 1}, 0, nullptr, kNoPointer},
    {kSubReportSteeringGraph, 0, 0, 256, {5, 5}, 1, 64, 1500, {1, 1}, 0, nullptr, kNoPointer},
};

// The internal report differs from the default one in more than its pointers: each row names an
// InternalSubReports slot, SpacedFlags is 0 throughout, and there is an origin row that the
// default report lacks. The rows are created in table order. A row added here needs a slot of its
// own, since a repeated one would overwrite the earlier pointer.
const SubReportDefault kInternalReport[] = {
    {kWithLoci, -2, 1, 1794, {4, 19}, 1, 0, 1500, {4, 19}, 0, &kE1, kInternalOutline2},
    {kWithLoci, -11, 1, 64, {4, 19}, 1, 0, 1500, {4, 19}, 0, &kE1, kInternalOutline11},
    {kWithLoci, -4, 1, 1794, {4, 19}, 1, 0, 1500, {4, 19}, 0, &kE1, kInternalOutline4},
    {kSubReportChassis, 0, 1, 66, {3, 18}, 1, 0, 1500, {3, 18}, 0, &kEChassis, kInternalChassis},
    {kSubReportSymbols, 0, 1, 1280, {3, 18}, 0, 0, 10000000, {3, 18}, 1, nullptr, kInternalSymbols},
    {kSubReportOrigin, 0, 1, 1280, {1, 16}, 0, 0, 10000000, {1, 16}, 1, nullptr, kInternalOrigin},
    {kSubReportProfile, 0, 1, 64, {5, 20}, 1, 0, 1500, {1, 16}, 0, nullptr, kInternalProfile},
    {kSubReportSteeringGraph, 0, 1, 64, {5, 5}, 1, 0, 1500, {1, 1}, 0, nullptr, kInternalSteeringGraph},
    {kSubReportSafetyBox, 0, 1, 1792, {1, 1}, 1, 0, 10000000, {1, 1}, 0, nullptr, kInternalSafetyBox},
    {kWithLoci, -5, 1, 64, {14, 5}, 1, 0, 1500, {14, 5}, 0, &kE5, kInternalOutline5},
    {kWithLoci, -7, 1, 64, {9, 9}, 1, 0, 1500, {9, 9}, 0, &kE67, kInternalOutline7},
    {kWithLoci, -6, 1, 64, {16, 16}, 1, 0, 1500, {16, 16}, 0, &kE67, kInternalOutline6},
    {kWithLoci, -21, 0, 64, {4, 19}, 1, 0, 1500, {4, 19}, 0, &kE1, kInternalOutline21},
    {kWithLoci, -22, 0, 64, {4, 19}, 1, 0, 1500, {4, 19}, 0, &kE1, kInternalOutline22},
    {kWithLoci, -23, 0, 64, {4, 19}, 1, 0, 1500, {4, 19}, 0, &kE1, kInternalOutline23},
    {kWithoutLoci, -8, 1, 64, {17, 23}, 1, 0, 1500, {17, 23}, 0, nullptr, kInternalOutline8},
    {kWithoutLoci, -9, 1, 64, {4, 19}, 1, 0, 1500, {4, 19}, 0, nullptr, kInternalOutline9},
    {kWithoutLoci, -12, 1, 64, {14, 5}, 1, 0, 1500, {14, 5}, 0, nullptr, kInternalOutline12},
    {kSubReportSightLines, 0, 1, 0, {9, 9}, 1, 0, 2500000, {45, 45}, 1, nullptr, kInternalSightLines},
    {kSubReportText, 0, 1, 768, {11, 2}, 1, 0, 50000000, {2, 17}, 0, nullptr, kInternalText},
};

// The colours of the twelve graph blocks of a steering graph, in their order.
constexpr int32_t kSteeringGraphColours[kSteeringGraphBlockCount] = {26, 4, 5, 5, 3, 6, 5, 4, 1, 7, 7, 2};
// clang-format on

void SetEnvelopes(DrawingSettings* settings, SubReportEnvelopes* envelopes, const EnvelopeSet& set) {
  // The loci and both offsets pass 0 as the report flags; only the envelope itself passes 1.
  SetReportAttribDefaults(settings, &envelopes->LociAttributes, 0, 1, 1000, 1000, set.Loci.Forward,
                          set.Loci.Reverse);
  envelopes->EnvelopeFlags = 16;
  envelopes->EnvelopeHatchAngle = set.HatchAngle;
  envelopes->EnvelopeHatchColourFactor = 50000;
  SetReportAttribDefaults(settings, &envelopes->EnvelopeAttributes, 1, 1, 1000, 1000, set.Envelope.Forward,
                          set.Envelope.Reverse);
  // The second offset lies at twice the distance of the first (300000 and 600000). Apart from
  // distance and colours the two are set alike, so a change to one usually belongs in the other
  // too.
  envelopes->EnvelopeOffset1 = 300000;
  envelopes->EnvelopeOffset1Flags = 16;
  envelopes->EnvelopeOffset1HatchAngle = set.HatchAngle;
  envelopes->EnvelopeOffset1HatchColourFactor = 50000;
  SetReportAttribDefaults(settings, &envelopes->EnvelopeOffset1Attributes, 0, 1, 1000, 1000, set.Offset1.Forward,
                          set.Offset1.Reverse);
  envelopes->EnvelopeOffset2 = 600000;
  envelopes->EnvelopeOffset2Flags = 16;
  envelopes->EnvelopeOffset2HatchAngle = set.HatchAngle;
  envelopes->EnvelopeOffset2HatchColourFactor = 50000;
  SetReportAttribDefaults(settings, &envelopes->EnvelopeOffset2Attributes, 0, 1, 1000, 1000, set.Offset2.Forward,
                          set.Offset2.Reverse);
}

// The values of the kinds that carry their own.
void SetKindValues(DrawingSettings* settings, SubReport_Header* subReport, bool internal) {
  // The StructID decides which record type the pointer is cast to, so each case must cast to the
  // type that belongs to its kind. Kinds without a case keep the values they got from
  // CreateSubReport and the table row.
  switch (subReport->Header.StructID) {
    case kSubReportSightLines: {
      auto* sight = static_cast<SubReport_SightLines*>(subReport);
      // No additional offset, 50 m ahead, 20 m in reverse, a reaction time of
      // 1,500 ms and a stop rate of 1,875,000.
      sight->DisplayFlags = 0;
      sight->AdditionalOffset = 0;
      // Distances here count 1,000,000 to the metre, so 50,000,000 is the 50 m ahead and
      // 20,000,000 the 20 m in reverse.
      sight->ForwardsTravelDistance = 50000000;
      sight->ReverseTravelDistance = 20000000;
      sight->ReactionTime = 1500;
      sight->StopRate = 1875000;
      break;
    }
    case kSubReportProfile: {
      auto* profile = static_cast<SubReport_Profile*>(subReport);
      // The internal profile skips these two and keeps the flags and rotation that CreateSubReport
      // left in it.
      if (!internal) {
        profile->DisplayFlags = 9;
        profile->Rotation = -5.0;
      }
      profile->Scale = 1.0;
      profile->DetailsTextHeight = 300000;
      profile->DimentionTextHeight = 500000;
      break;
    }
    case kSubReportSteeringGraph: {
      auto* graph = static_cast<SubReport_SteeringGraph*>(subReport);
      graph->DisplayFlags = 138;
      graph->ScaleX = 5.0;
      graph->DetailsTextHeight = 300000;
      // The internal graph starts at a fifth of the default report's vertical scale, and below it
      // also gets its own set of data flags.
      graph->ScaleY = internal ? 0.1 : 0.5;
      graph->DimentionTextHeight = 500000;
      graph->Height = 0.1;
      graph->GraphDataFlags = internal ? 212991 : 2047999;
      graph->AngleGridSpacing = 0;
      for (int32_t i = 0; i < kSteeringGraphBlockCount; ++i) {
        EntityAttribDetails* block = SteeringGraphBlocks(graph, i);
        // Line types and weights are looked up in the settings' own lists, so those lists must be
        // loaded before any graph is set up.
        block->LineType = FindStandardLineType(settings, 1);
        block->LineTypeScale = 1000;
        block->LineWeightID = 1000;
        // LineWeightID stays 1000 even if the lookup falls back to the record with id 0 or finds
        // nothing and gives null. The pointer refers to a record in the settings' list and must
        // not be used after ReleaseLineWeightList.
        block->LineWeight = FindMatchingLineWeight(settings, 1000);
        // The block holds the resolved colour, not the number: block 0 has colour number 26,
        // 0x00004C as RRGGBB, stored packed as 0x4C0000.
        block->RGB = GetRGBColour(kSteeringGraphColours[i]);
      }
      break;
    }
    default:
      break;
  }
}

// Creates one sub-report per table row and fills it from that row. The table is taken by reference
// with its size as a template argument, so rows can be added or removed without keeping a count in
// step.
template <size_t N>
void AddTableSubReports(DrawingSettings* settings, MainReport* report, const SubReportDefault (&rows)[N],
                        bool internal) {
  // For the first default row this creates outline -2 with Flags 1, discrete flags 1794 in colours
  // 4 and 19, spaced flags 66 at a distance of 1500 in the same colours, and then the envelopes of
  // kE1.
  for (const SubReportDefault& row : rows) {
    SubReport_Header* subReport = CreateSubReport(report, row.Kind, row.Group);
    // Stored before the null check on purpose of the slot: if creation fails, the slot becomes
    // null instead of keeping an older pointer.
    if (row.Pointer != kNoPointer) Settings->InternalSubReports[row.Pointer] = subReport;
    if (!subReport) continue;
    subReport->Flags = row.Flags;
    subReport->DiscreteOutlineFlags = row.DiscreteFlags;
    SetReportAttribDefaults(settings, &subReport->DiscreteOutlineAttributes, row.DiscreteReportFlags, 1, 1000, 1000,
                            row.Discrete.Forward, row.Discrete.Reverse);
    subReport->SpacedOutlineFlags = row.SpacedFlags;
    subReport->SpacedOutlineNominalDistance = row.SpacedDistance;
    SetReportAttribDefaults(settings, &subReport->SpacedOutlineAttributes, row.SpacedReportFlags, 1, 1000, 1000,
                            row.Spaced.Forward, row.Spaced.Reverse);
    // Both conditions are needed: the row must carry an envelope set, and the created record must
    // be of a kind for which EnvelopesOf returns a place to put it.
    if (row.Envelopes)
      if (SubReportEnvelopes* envelopes = EnvelopesOf(subReport)) SetEnvelopes(settings, envelopes, *row.Envelopes);
    SetKindValues(settings, subReport, internal);
  }
}

void SetPathGraphicDefaults(DrawingSettings* settings) {
  PathGraphicDetails& graphics = settings->DefaultPathGraphicSettings;
  SetPathGraphicsAttribTypeFlags(&graphics);
  graphics.Flags = 1;
  SetReportAttribDefaults(settings, &graphics.PathAttributes, 257, 1, 1000, 1000, 5, 20);
  SetReportAttribDefaults(settings, &graphics.ErroredPathAttributes, 1, 1, 1000, 1000, 1, 16);
  SetReportAttribDefaults(settings, &graphics.ModelMarkerAttributes, 1, 1, 1000, 1000, 4, 19);
  SetReportAttribDefaults(settings, &graphics.SectionMarkerAttributes, 1, 1, 1000, 1000, 4, 19);
  SetReportAttribDefaults(settings, &graphics.WarningSymbolAttributes, 1, 1, 1000, 1000, 2, 2);
  SetReportAttribDefaults(settings, &graphics.PathMaximumAttributes, 1793, 1, 1000, 1000, 7, 7);
  // The tow line is the one path graphic that passes 2 as its fourth argument; the others pass 1.
  SetReportAttribDefaults(settings, &graphics.TowLineAttributes, 769, 2, 1000, 1000, 4, 4);
  SetReportAttribDefaults(settings, &graphics.NoseAttributes, 513, 1, 1000, 1000, 6, 6);
}

// Sets the model field by field, so a field not named here keeps what it held before the call.
void SetModelDefaults(PathModel& model, int32_t measurementSystem) {
  model.LimitSteeringMode = 0;
  model.LimitSteeringLockRatePercent = 8000;
  model.LimitSteeringPercent = -8000;
  model.LimitSteeringAngle = 30000;
  model.LimitSteeringRadius = 10000000;
  model.LimitSteeringRadiusBasis = -1;
  model.LimitArticMode = 0;
  model.LimitArticPercent = -8000;
  model.LimitArticAngle = 45000;
  model.StorageInterval = 250000;
  model.MaxDriveToError = 100;
  model.MaxPathSectionLength = 250000000;
  model.MaxOverturnAngle = 45000;
  // Each number is used for both the speed and the lock-to-lock distance of its steering entry and
  // is not converted. Entry 0 is 5.0 of whatever units the measurement system selects, so the
  // physical value differs between systems.
  const double steering[2] = {5.0, 2.5};
  for (int32_t i = 0; i < 2; ++i) {
    model.Steering[i].SelectedMode = 1;
    model.Steering[i].SpeedInUnits = steering[i];
    model.Steering[i].LtoLDistanceInUnits = steering[i];
    model.Steering[i].SpeedUnits = FindDefaultUnit(kUnitSpeed, measurementSystem);
    model.Steering[i].LtoLUnits = FindDefaultUnit(kUnitLength, measurementSystem);
  }
  const int32_t offsetTypes[2] = {11, 20};
  for (int32_t i = 0; i < 2; ++i) {
    // The whole record is reset first, so only the type and the unit number below differ from an
    // empty one.
    model.UnitOffset[i] = PathModelUnitOffset{};
    model.UnitOffset[i].PathUnitOffsetType = offsetTypes[i];
    model.UnitOffset[i].PathUnitNumber = -1;
  }
  model.LimitForDynamics = 0;
  model.DynamicsReference = -6;
  model.DynamicsContext = -91;
  model.DynamicsFlags = 47;
  model.DynamicsSideFrictionFactor = 0;
  model.DynamicsSuperElevation = 0;
  model.DynamicsMinSpeed = 0;
  model.DynamicsMinRadius = 0;
}

// Used for both reports, so each starts with the same title, read from the message resource and
// not written in the code.
void NameReport(MainReport* report) {
  CoreResourceIDTosChar(kSource, __LINE__, &report->Title, kUnnamedReportMessage);
  report->Flags = 1;
}

}  // namespace

// Needs the global record to be bound already; without it nothing is set, yet the result is still
// 1, so the return value does not tell the caller whether defaults were applied. The steps depend
// on each other: the line lists come first because later steps look up line types and weights in
// them, and the sub-report templates come last because they are taken from the finished default
// report.
int32_t SetSystemDefaults(int32_t measurementSystem) {
  if (!Settings) return 1;
  DrawingSettings* defaults = &Settings->DefaultDrawingSettings;

  // 1. The host's line weights and line types.
  GetLoadedLineWeights(defaults);
  GetLoadedLineTypes(defaults);

  // 2. The system settings: every key's default, and the few settings that
  // have no key.
  SystemSettings& stored = Settings->StoredSystemSettings;
  // This fills the stored system settings, not the active ones. The assignments that follow cover
  // the fields no key reaches.
  ApplySystemSettingsKeyDefaults(&stored);
  stored.DriveShowReportUnkeyedFlags[0] = 5;
  stored.DriveShowReportUnkeyedFlags[1] = 6;
  stored.ViewUnkeyedDoubles[0] = 90.0;
  stored.ViewUnkeyedDoubles[1] = 0.0;
  const int32_t viewInts[5] = {0, 0, 0, 10000000, -1};
  for (int32_t i = 0; i < 5; ++i) stored.ViewUnkeyedInts[i] = viewInts[i];

  // 3. The scripts folder.
  CopyText(Settings->ScriptsDir, 512, platform::JoinPath(Settings->ProductApplicationDataDir, u"Scripts"));

  // 4. Units for the measurement system.
  defaults->DrawingUnits = FindDefaultUnit(kUnitLength, measurementSystem);
  // For each quantity the library and reporting units start out equal. Length alone has a third,
  // the drawing units.
  defaults->LibraryUnits = FindDefaultUnit(kUnitLength, measurementSystem);
  defaults->ReportingUnits = FindDefaultUnit(kUnitLength, measurementSystem);
  defaults->LibrarySpeedUnits = FindDefaultUnit(kUnitSpeed, measurementSystem);
  defaults->ReportingSpeedUnits = FindDefaultUnit(kUnitSpeed, measurementSystem);
  defaults->LibraryAngularUnits = FindDefaultUnit(kUnitAngle, measurementSystem);
  defaults->ReportingAngularUnits = FindDefaultUnit(kUnitAngle, measurementSystem);
  defaults->LibraryTimeUnits = FindDefaultUnit(kUnitTime, measurementSystem);
  defaults->ReportingTimeUnits = FindDefaultUnit(kUnitTime, measurementSystem);
  defaults->LibraryPercentageUnits = FindDefaultUnit(kUnitPercentage, measurementSystem);
  defaults->ReportingPercentageUnits = FindDefaultUnit(kUnitPercentage, measurementSystem);

  // 5. The rest of the default drawing settings.
  defaults->AnimationSetViewAngle = 1;
  defaults->AnimationSetViewOnlyWhenNotDefined = 1;
  defaults->AnimationViewAngle = 30;
  defaults->AnimationRevertOnClose = 1;
  defaults->AnimationPerspectiveMode = 1;
  defaults->AnimationImageStyle = 6;
  defaults->AnimationHideAllLayersDuringAnimation = 1;
  defaults->AnimationEnableAccelerationAndDeceleration = 1;
  defaults->AnimationAccelerateAtStartOfPath = 1;
  defaults->AnimationDecelerateAtEndOfPath = 1;
  defaults->AnimationAccelerateAndDecelerateAtPauses = 1;
  defaults->AnimationRateOfAcceleration = 1000000;
  defaults->AnimationRateOfDeceleration = 1750000;
  defaults->Animation3DBlocks = 0;
  defaults->SurfaceConstructionFlags = 0x419501;
  defaults->LinageSolution = 0;
  defaults->DrivingConvention = 1;
  defaults->VehicleLabelHeight = 1000000;
  defaults->PathLabelHeight = 500000;
  // HostFlags must be set before this call; any value other than 0 is reduced to 1.
  defaults->UseHostDrawingSettings = Settings->HostFlags != 0 ? 1 : 0;
  defaults->UnitsPerDrawingUnit = 1.0;
  defaults->PlotConstructionLines = 0;
  defaults->AutoCheckScale = 1;
  defaults->PromptScale = 1;
  defaults->LayeringConvention = 3;
  defaults->LayeringPromptMode = 0;
  CopyText(defaults->AnimationLayerName, kDrawingSettingsNameChars, u"0");
  CopyText(defaults->CorvaldPathBaseLayerName, kDrawingSettingsNameChars, u"SWP#");
  // Writing the terminator is enough to make the text empty; the rest of the buffer is left as it
  // was.
  defaults->ProjectTitle[0] = u'\0';
  defaults->ProjectNotes[0] = u'\0';

  // 6. The default drive settings.
  SetModelDefaults(defaults->DefaultModelSettings, measurementSystem);

  // 7. The remaining drive settings of the system settings have keys: step 2
  // gave them their defaults.

  // 8. The path display record.
  SetPathGraphicDefaults(defaults);

  // 9. The default main report and the internal report, each with a service
  // sub-report for every object attribute type.
  MainReport* defaultReport = &defaults->DefaultMainReportSettings;
  // This report belongs to the global record and not to the drawing settings, but it is still
  // built with the default drawing settings, whose line types and weights it uses.
  MainReport* internalReport = &Settings->InternalReport;
  NameReport(defaultReport);
  NameReport(internalReport);
  // One call per type serves both reports, so their service sub-reports are added in the same
  // order, ahead of the table rows.
  for (int32_t type : kServiceAttribTypes)
    AddDefaultServiceSubReports(defaults, defaultReport, internalReport, type, 9, 9);

  // 10. Their sub-reports.
  AddTableSubReports(defaults, defaultReport, kDefaultReport, false);
  // Passing true selects the internal variants in SetKindValues. The pointers in
  // InternalSubReports are filled during this call and cannot be relied on before it.
  AddTableSubReports(defaults, internalReport, kInternalReport, true);

  // 11. One template of every default sub-report, from which reports that
  // lack one are completed.
  SetDefaultSubReportTemplates(defaults, defaultReport);
  return 1;
}
