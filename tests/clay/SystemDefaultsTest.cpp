/*
 * Checks what one call of SetSystemDefaults writes into the global Settings: the default drawing
 * settings, the stored system settings, the default main report and the internal report with its
 * table of sub-report pointers. Each test starts from a fixture that has undone the defaults made
 * at engine start, calls SetSystemDefaults, and then compares fields with literal values. Report
 * contents are linked lists, so helper functions walk them from head to tail and compare each
 * sub-report with a row of expected values. Tests that look for untouched fields, or that depend
 * on an input such as the host flags, must set those up before the call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_sChar.h"
#include "clay/CLAY_Settings.h"
#include "clay/CLAY_SystemSettings.h"
#include "clay/CLAY_Text.h"
#include "DrawingSettings.h"
#include "EngineFixture.h"

using testing_support::EngineTest;

namespace {

class SystemDefaultsTest : public EngineTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, because every later line works on the Settings object and
    // on the reports that the engine start has already filled.
    EngineTest::SetUp();
    // SetSystemDefaults builds directory names from this one, so it needs a known value before the
    // call. SpotValues relies on it when it expects C:\Data\Scripts.
    CopyText(Settings->ProductApplicationDataDir, 512, u"C:\\Data");
    // The defaults as before any start: the reports that the start's defaults
    // made are freed, and nothing has been copied into the active settings.
    ReleaseMainReportContents(&Settings->DefaultDrawingSettings.DefaultMainReportSettings);
    ReleaseMainReportContents(&Settings->InternalReport);
    // These pointers lead to records in the internal report's list, which the line above has just
    // released. Nulling them keeps them from dangling, and lets a later non-null check prove that
    // SetSystemDefaults filled the slot.
    for (SubReport_Header*& subReport : Settings->InternalSubReports) subReport = nullptr;
    // With all bytes zero, any write into the active settings shows up as a non-zero byte, which
    // is what OnlyTheStoredSettingsGetTheDefaults looks for.
    std::memset(static_cast<void*>(&Settings->ActiveSystemSettings), 0, sizeof(SystemSettings));
  }
};

// Reads a 32-bit integer at a byte offset into a block. Copying with memcpy avoids reading through
// a pointer of the wrong type or alignment. Nothing checks the range, so the offset plus four
// bytes must lie within the block.
int32_t IntAt(const void* block, size_t offset) {
  int32_t value;
  std::memcpy(&value, static_cast<const char*>(block) + offset, sizeof value);
  return value;
}

// The default drawing settings as bytes, with the unit pointers and the
// default main report (whose records are new at every call) blanked out.
std::vector<unsigned char> SettingsBytesWithoutUnits() {
  // Works on a copy, so the live settings keep their pointers. Other pointers, such as the line
  // types and owner records of the path graphics, stay in the bytes and therefore have to come out
  // the same in both calls that are compared.
  DrawingSettings& d = Settings->DefaultDrawingSettings;
  std::vector<unsigned char> bytes(sizeof d);
  std::memcpy(bytes.data(), static_cast<const void*>(&d), sizeof d);
  // Takes the address of a field in the live settings, turns it into a distance from their start
  // and zeroes the same range in the copy. The field must be part of d itself; an address outside
  // it would give an offset beyond the vector.
  auto blank = [&](const void* field, size_t size) {
    const size_t at = static_cast<const char*>(field) - reinterpret_cast<const char*>(&d);
    std::memset(bytes.data() + at, 0, size);
  };
  // The list holds the addresses of the pointer fields, not the units they point to, because blank
  // needs the place of each field within the settings. A new unit pointer in DrawingSettings has
  // to be added here, or the comparison between measurement systems will fail on it.
  for (ScalingUnitDetails** unit :
       {&d.DrawingUnits, &d.LibraryUnits, &d.LibraryAngularUnits, &d.LibrarySpeedUnits, &d.LibraryTimeUnits,
        &d.LibraryPercentageUnits, &d.ReportingUnits, &d.ReportingAngularUnits, &d.ReportingSpeedUnits,
        &d.ReportingTimeUnits, &d.ReportingPercentageUnits})
    blank(unit, sizeof *unit);
  for (PathModelSteering& steering : d.DefaultModelSettings.Steering) {
    blank(&steering.SpeedUnits, sizeof steering.SpeedUnits);
    blank(&steering.LtoLUnits, sizeof steering.LtoLUnits);
  }
  blank(&d.DefaultMainReportSettings, sizeof d.DefaultMainReportSettings);
  return bytes;
}

// Nothing is blanked here, unlike in SettingsBytesWithoutUnits: the stored system settings must
// match byte for byte whichever measurement system is chosen.
std::vector<unsigned char> StoredBytes() {
  std::vector<unsigned char> bytes(sizeof(SystemSettings));
  std::memcpy(bytes.data(), static_cast<const void*>(&Settings->StoredSystemSettings), bytes.size());
  return bytes;
}

TEST_F(SystemDefaultsTest, MeasurementSystemChangesOnlyTheUnits) {
  ASSERT_EQ(SetSystemDefaults(1), 1);
  // Both vectors are copies of the state after the first call, so they survive the second call,
  // which overwrites the same global settings.
  const std::vector<unsigned char> metricSettings = SettingsBytesWithoutUnits();
  const std::vector<unsigned char> metricStored = StoredBytes();
  DrawingSettings& d = Settings->DefaultDrawingSettings;
  EXPECT_EQ(d.DrawingUnits->UnitID, 12);
  EXPECT_EQ(d.ReportingSpeedUnits->UnitID, 30);
  EXPECT_EQ(d.DefaultModelSettings.Steering[1].LtoLUnits->UnitID, 12);
  EXPECT_EQ(d.LibraryPercentageUnits->UnitID, 70);

  // The second call makes new report records, so those of the first are released while the
  // settings still lead to them.
  ReleaseMainReportContents(&d.DefaultMainReportSettings);
  ReleaseMainReportContents(&Settings->InternalReport);
  ASSERT_EQ(SetSystemDefaults(2), 1);
  EXPECT_EQ(SettingsBytesWithoutUnits(), metricSettings);
  EXPECT_EQ(StoredBytes(), metricStored);
  struct Unit {
    ScalingUnitDetails* Value;
    int32_t Id;
  };
  // The table copies the pointers, so it has to be built after the second call to hold the new
  // units. Most IDs differ from those of the first call, for example 12 becomes 21 for the drawing
  // units and 30 becomes 32 for the reporting speed, while the percentage unit is 70 both times.
  const Unit units[] = {{d.DrawingUnits, 21},         {d.LibraryUnits, 21},
                        {d.ReportingUnits, 21},       {d.LibrarySpeedUnits, 32},
                        {d.ReportingSpeedUnits, 32},  {d.LibraryAngularUnits, 40},
                        {d.ReportingAngularUnits, 40}, {d.LibraryTimeUnits, 50},
                        {d.ReportingTimeUnits, 50},   {d.LibraryPercentageUnits, 70},
                        {d.ReportingPercentageUnits, 70}, {d.DefaultModelSettings.Steering[0].SpeedUnits, 32},
                        {d.DefaultModelSettings.Steering[0].LtoLUnits, 21}, {d.DefaultModelSettings.Steering[1].SpeedUnits, 32},
                        {d.DefaultModelSettings.Steering[1].LtoLUnits, 21}};
  for (const Unit& unit : units) {
    // A missing unit ends the test here, before the next line reads through the pointer.
    ASSERT_NE(unit.Value, nullptr);
    EXPECT_EQ(unit.Value->UnitID, unit.Id);
  }
}

TEST_F(SystemDefaultsTest, OnlyTheStoredSettingsGetTheDefaults) {
  ASSERT_EQ(SetSystemDefaults(1), 1);
  const auto* active = reinterpret_cast<const unsigned char*>(&Settings->ActiveSystemSettings);
  // Goes through the active settings byte by byte against the zeros from SetUp. The assertion
  // stops at the first changed byte, and the printed index is its offset in SystemSettings, which
  // leads to the field that was written.
  for (size_t i = 0; i < sizeof(SystemSettings); ++i) ASSERT_EQ(active[i], 0) << i;

  // Every keyed setting takes the default of the key table that the ini
  // reader uses.
  for (int32_t i = 0; i < SystemSettingKeyCount(); ++i) {
    const SettingKey& key = SystemSettingKeys()[i];
    // Keys of other kinds are passed over, because the comparison below reads one 32-bit integer
    // at the key's offset and has only DefaultInt to hold it against.
    if (key.Kind != SettingKind::Int && key.Kind != SettingKind::LinkFlags) continue;
    EXPECT_EQ(IntAt(&Settings->StoredSystemSettings, key.Field), key.DefaultInt) << i;
  }
  // The loop above only shows that the settings agree with the key table, so a wrong value in the
  // table would pass it. The literals from here on pin the numbers themselves and also cover
  // fields named as unkeyed.
  const SystemSettings& s = Settings->StoredSystemSettings;
  EXPECT_EQ(s.ForceEntitiesToTopOnUpdate, 1);
  EXPECT_EQ(s.ShowDialogs, -1);
  EXPECT_EQ(s.FollowSegmentLength, 2500000);
  EXPECT_EQ(s.ClearanceDistance, -500000);
  for (int32_t flags : s.AutoLoadDataTypeFlags) EXPECT_EQ(flags, 63);
  EXPECT_EQ(s.LinkFlags, 514);
  EXPECT_EQ(s.SharedDataDirectory[0], u'\0');
  EXPECT_EQ(s.DriveShowReportUnkeyedFlags[0], 5);
  EXPECT_EQ(s.DriveShowReportUnkeyedFlags[1], 6);
  EXPECT_EQ(s.ViewUnkeyedDoubles[0], 90.0);
  EXPECT_EQ(s.ViewUnkeyedInts[3], 10000000);
  EXPECT_EQ(s.ViewUnkeyedInts[4], -1);
  // The drive settings.
  EXPECT_EQ(s.AutoDriveMinFakeGripDistance, 2000000);
  EXPECT_EQ(s.FrontOverturnDistance, -1000000);
  // Colours are compared through GetRGBColour, so the test fixes which colour number is used, here
  // 5 and 1, and not the RGB value behind it.
  EXPECT_EQ(s.ManualDriveControlBKColour, GetRGBColour(5));
  EXPECT_EQ(s.ManualDriveControlFGColour, GetRGBColour(1));
  EXPECT_EQ(s.ManualDriveAutoUndoDistance, 2500000);
  EXPECT_EQ(s.ManualDriveControlInitialPosition, 5);
}

TEST_F(SystemDefaultsTest, SpotValues) {
  ASSERT_EQ(SetSystemDefaults(1), 1);
  const DrawingSettings& d = Settings->DefaultDrawingSettings;
  const PathModel& m = d.DefaultModelSettings;
  // Got and Want are 64 bits wide so that integer fields of different types fit in one table. The
  // values are copied when the table is built, which is why it comes after the call.
  struct Case {
    const char* Name;
    int64_t Got, Want;
  };
  const Case cases[] = {
      {"StorageInterval", m.StorageInterval, 250000},
      {"MaxPathSectionLength", m.MaxPathSectionLength, 250000000},
      {"DynamicsContext", m.DynamicsContext, -91},
      {"DynamicsFlags", m.DynamicsFlags, 47},
      {"DynamicsReference", m.DynamicsReference, -6},
      {"LimitSteeringRadiusBasis", m.LimitSteeringRadiusBasis, -1},
      {"PathUnitOffsetType 2", m.UnitOffset[1].PathUnitOffsetType, 20},
      {"PathUnitNumber 1", m.UnitOffset[0].PathUnitNumber, -1},
      {"SurfaceConstructionFlags", d.SurfaceConstructionFlags, 0x419501},
      {"PathLabelHeight", d.PathLabelHeight, 500000},
      {"VehicleLabelHeight", d.VehicleLabelHeight, 1000000},
      {"LayeringConvention", d.LayeringConvention, 3},
      {"UseHostDrawingSettings", d.UseHostDrawingSettings, 1},
      {"AnimationRateOfDeceleration", d.AnimationRateOfDeceleration, 1750000},
      {"AnimationImageStyle", d.AnimationImageStyle, 6},
      {"DrivingConvention", d.DrivingConvention, 1},
      {"AutoCheckScale", d.AutoCheckScale, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Got, c.Want) << c.Name;
  EXPECT_EQ(m.Steering[1].SpeedInUnits, 2.5);
  EXPECT_EQ(d.UnitsPerDrawingUnit, 1.0);
  // Wrapping the array in a string compares the text up to its terminator. Comparing the character
  // arrays directly would compare addresses.
  EXPECT_EQ(std::u16string(d.CorvaldPathBaseLayerName), u"SWP#");
  EXPECT_EQ(std::u16string(d.AnimationLayerName), u"0");
  // The expected path is the C:\Data that SetUp stored as the application data directory, with
  // \Scripts added to it.
  EXPECT_EQ(std::u16string(Settings->ScriptsDir), u"C:\\Data\\Scripts");
}

// Every whole-number default of the drawing settings and of their drive
// settings. Each field starts from a value no default has, so a field that
// the defaults leave alone (or set to 0 where 1 is due) shows.
TEST_F(SystemDefaultsTest, EveryWholeNumberDefaultOfTheDrawingAndDriveSettings) {
  DrawingSettings& d = Settings->DefaultDrawingSettings;
  PathModel& m = d.DefaultModelSettings;
  // Field is a pointer, not a copied value, because each field is used twice: once to plant a
  // marker before the call and once to read the result. The addresses stay good across the call,
  // since SetSystemDefaults fills the same global settings in place.
  struct Case {
    const char* Name;
    int32_t* Field;
    int32_t Want;
  };
  const Case cases[] = {
      {"AnimationSetViewAngle", &d.AnimationSetViewAngle, 1},
      {"AnimationSetViewOnlyWhenNotDefined", &d.AnimationSetViewOnlyWhenNotDefined, 1},
      {"AnimationViewAngle", &d.AnimationViewAngle, 30},
      {"AnimationRevertOnClose", &d.AnimationRevertOnClose, 1},
      {"AnimationPerspectiveMode", &d.AnimationPerspectiveMode, 1},
      {"AnimationImageStyle", &d.AnimationImageStyle, 6},
      {"AnimationHideAllLayersDuringAnimation", &d.AnimationHideAllLayersDuringAnimation, 1},
      {"AnimationEnableAccelerationAndDeceleration", &d.AnimationEnableAccelerationAndDeceleration, 1},
      {"AnimationAccelerateAtStartOfPath", &d.AnimationAccelerateAtStartOfPath, 1},
      {"AnimationDecelerateAtEndOfPath", &d.AnimationDecelerateAtEndOfPath, 1},
      {"AnimationAccelerateAndDecelerateAtPauses", &d.AnimationAccelerateAndDecelerateAtPauses, 1},
      {"AnimationRateOfAcceleration", &d.AnimationRateOfAcceleration, 1000000},
      {"AnimationRateOfDeceleration", &d.AnimationRateOfDeceleration, 1750000},
      {"Animation3DBlocks", &d.Animation3DBlocks, 0},
      {"SurfaceConstructionFlags", &d.SurfaceConstructionFlags, 4297985},
      {"LinageSolution", &d.LinageSolution, 0},
      {"DrivingConvention", &d.DrivingConvention, 1},
      {"VehicleLabelHeight", &d.VehicleLabelHeight, 1000000},
      {"PathLabelHeight", &d.PathLabelHeight, 500000},
      {"PlotConstructionLines", &d.PlotConstructionLines, 0},
      {"AutoCheckScale", &d.AutoCheckScale, 1},
      {"PromptScale", &d.PromptScale, 1},
      {"LayeringConvention", &d.LayeringConvention, 3},
      {"LayeringPromptMode", &d.LayeringPromptMode, 0},
      {"LimitSteeringMode", &m.LimitSteeringMode, 0},
      {"LimitSteeringLockRatePercent", &m.LimitSteeringLockRatePercent, 8000},
      {"LimitSteeringPercent", &m.LimitSteeringPercent, -8000},
      {"LimitSteeringAngle", &m.LimitSteeringAngle, 30000},
      {"LimitSteeringRadius", &m.LimitSteeringRadius, 10000000},
      {"LimitSteeringRadiusBasis", &m.LimitSteeringRadiusBasis, -1},
      {"LimitArticMode", &m.LimitArticMode, 0},
      {"LimitArticPercent", &m.LimitArticPercent, -8000},
      {"LimitArticAngle", &m.LimitArticAngle, 45000},
      {"StorageInterval", &m.StorageInterval, 250000},
      {"MaxDriveToError", &m.MaxDriveToError, 100},
      {"MaxPathSectionLength", &m.MaxPathSectionLength, 250000000},
      {"MaxOverturnAngle", &m.MaxOverturnAngle, 45000},
      {"Steering 1 SelectedMode", &m.Steering[0].SelectedMode, 1},
      {"Steering 2 SelectedMode", &m.Steering[1].SelectedMode, 1},
      {"PathUnitOffsetType 1", &m.UnitOffset[0].PathUnitOffsetType, 11},
      {"PathUnitOffsetType 2", &m.UnitOffset[1].PathUnitOffsetType, 20},
      {"PathUnitNumber 1", &m.UnitOffset[0].PathUnitNumber, -1},
      {"PathUnitNumber 2", &m.UnitOffset[1].PathUnitNumber, -1},
      {"LimitForDynamics", &m.LimitForDynamics, 0},
      {"DynamicsReference", &m.DynamicsReference, -6},
      {"DynamicsContext", &m.DynamicsContext, -91},
      {"DynamicsFlags", &m.DynamicsFlags, 47},
      {"DynamicsSideFrictionFactor", &m.DynamicsSideFrictionFactor, 0},
      {"DynamicsSuperElevation", &m.DynamicsSuperElevation, 0},
      {"DynamicsMinSpeed", &m.DynamicsMinSpeed, 0},
      {"DynamicsMinRadius", &m.DynamicsMinRadius, 0},
  };
  // No expected value in the table is 777, so a field that still holds it was not written. This
  // matters most for the rows that expect 0, such as LinageSolution, which would otherwise pass on
  // memory that was already zero.
  for (const Case& c : cases) *c.Field = 777;
  // The floating-point fields do not fit the integer table and get their own marker. 7.0 differs
  // from all the values expected below, which are 5.0, 2.5 and 1.0.
  for (PathModelSteering& steering : m.Steering) steering.SpeedInUnits = steering.LtoLDistanceInUnits = 7.0;
  d.UnitsPerDrawingUnit = 7.0;
  ASSERT_EQ(SetSystemDefaults(1), 1);
  for (const Case& c : cases) EXPECT_EQ(*c.Field, c.Want) << c.Name;
  EXPECT_EQ(m.Steering[0].SpeedInUnits, 5.0);
  EXPECT_EQ(m.Steering[0].LtoLDistanceInUnits, 5.0);
  EXPECT_EQ(m.Steering[1].SpeedInUnits, 2.5);
  EXPECT_EQ(m.Steering[1].LtoLDistanceInUnits, 2.5);
  EXPECT_EQ(d.UnitsPerDrawingUnit, 1.0);
}

TEST_F(SystemDefaultsTest, WithoutHostServicesTheHostsSettingsAreNotUsed) {
  // The flags have to be cleared before the call, because the default is worked out from them at
  // that moment. With the flags that the fixture leaves in place, SpotValues expects 1 for the
  // same field.
  Settings->HostFlags = 0;
  ASSERT_EQ(SetSystemDefaults(1), 1);
  EXPECT_EQ(Settings->DefaultDrawingSettings.UseHostDrawingSettings, 0);
}

TEST_F(SystemDefaultsTest, PathGraphics) {
  ASSERT_EQ(SetSystemDefaults(1), 1);
  // This must be a reference to the live record. The attributes point back to their owner, and the
  // check of OwnerRecord against its address would fail on a copy.
  const PathGraphicDetails& g = Settings->DefaultDrawingSettings.DefaultPathGraphicSettings;
  EXPECT_EQ(g.Flags, 1);
  // Forward and Reverse are the colour numbers of Attributes[0] and Attributes[1]. Code is the
  // attribute type that both directions carry; it runs from 100 to 107 in the order of the rows
  // and also names the block in failure messages.
  struct Case {
    const ReportAttribDetails* Block;
    int32_t Flags, LineType, Forward, Reverse, Code;
  };
  const Case cases[] = {
      {&g.PathAttributes, 257, 1, 5, 20, 100},        {&g.ErroredPathAttributes, 1, 1, 1, 16, 101},
      {&g.SectionMarkerAttributes, 1, 1, 4, 19, 102}, {&g.ModelMarkerAttributes, 1, 1, 4, 19, 103},
      {&g.TowLineAttributes, 769, 2, 4, 4, 104},      {&g.NoseAttributes, 513, 1, 6, 6, 105},
      {&g.WarningSymbolAttributes, 1, 1, 2, 2, 106},  {&g.PathMaximumAttributes, 1793, 1, 7, 7, 107},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    EXPECT_EQ(c.Block->ReportFlags, c.Flags);
    for (int32_t direction = 0; direction < 2; ++direction) {
      EXPECT_EQ(c.Block->Attributes[direction].AttribType, c.Code);
      EXPECT_EQ(c.Block->Attributes[direction].Direction, direction);
      EXPECT_EQ(c.Block->Attributes[direction].OwnerRecord, &g);
    }
    EXPECT_EQ(c.Block->Attributes[0].LineType->StandardID, c.LineType);
    EXPECT_EQ(c.Block->Attributes[0].RGB, GetRGBColour(c.Forward));
    EXPECT_EQ(c.Block->Attributes[1].RGB, GetRGBColour(c.Reverse));
    EXPECT_EQ(c.Block->Attributes[1].LineTypeScale, 1000);
    EXPECT_EQ(c.Block->Attributes[1].LineWeightID, 1000);
  }
}

// What is expected of one sub-report: Kind is compared with the StructID in its header, Group with
// ShapeGroupTypeID. The check of the internal pointers reuses this type and does not look at
// Flags.
struct KindRow {
  int32_t Kind, Group, Flags;
};

// Checks what the two reports have in common, a title, a flag and 27 service sub-reports in a
// fixed order, and then one sub-report for each row. Only serviceFlags and the rows differ between
// the callers. A failed assertion in here leaves this function only, and the calling test goes on.
void ExpectReport(const MainReport& report, int32_t serviceFlags, const std::vector<KindRow>& rows) {
  EXPECT_EQ(sCharString(report.Title), u"(Unnamed)");
  EXPECT_EQ(report.Flags, 1);
  const int32_t services[] = {10101, 10102, 10103, 10104, 10301, 10302, 10303, 10304, 10305,
                              10306, 10307, 10308, 10309, 10350, 10401, 10402, 10403, 10404,
                              10405, 10406, 10407, 10408, 10409, 10410, 10411, 10412, 10450};
  // The loop over the services follows the links without a null check, so the length has to be
  // right before it starts. The default report has 19 rows and so needs 46 sub-reports; the
  // internal report has 20 and needs 47.
  ASSERT_EQ(CountLListElements(&report.SubReports), 27 + static_cast<int32_t>(rows.size()));
  auto* sub = static_cast<SubReport_Header*>(report.SubReports.Head);
  for (int32_t type : services) {
    SCOPED_TRACE(type);
    // The kind is checked before the cast, because the fields read below exist only in a service
    // sub-report.
    ASSERT_EQ(sub->Header.StructID, kSubReportServiceReport);
    const auto* service = static_cast<SubReport_ServiceReport*>(sub);
    EXPECT_EQ(service->ObjectAttribTypeID, type);
    EXPECT_EQ(service->Flags, serviceFlags);
    EXPECT_EQ(service->DiscreteOutlineFlags, 256);
    EXPECT_EQ(service->MinCircleRadius, 5000000);
    EXPECT_EQ(service->MaxCircleRadius, 15000000);
    EXPECT_EQ(service->SpacedOutlineNominalDistance, 10000000);
    EXPECT_EQ(service->DiscreteOutlineAttributes.Attributes[0].RGB, GetRGBColour(9));
    EXPECT_EQ(service->SpacedOutlineAttributes.Attributes[1].RGB, GetRGBColour(9));
    sub = static_cast<SubReport_Header*>(sub->Header.Next);
  }
  for (const KindRow& row : rows) {
    // Joins kind and group into one number for the failure message: kind 506 with group -2 shows
    // as 50598.
    SCOPED_TRACE(row.Kind * 100 + row.Group);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->Header.StructID, row.Kind);
    EXPECT_EQ(sub->ShapeGroupTypeID, row.Group);
    EXPECT_EQ(sub->Flags, row.Flags);
    sub = static_cast<SubReport_Header*>(sub->Header.Next);
  }
}

TEST_F(SystemDefaultsTest, DefaultAndInternalReports) {
  ASSERT_EQ(SetSystemDefaults(1), 1);
  const MainReport& defaults = Settings->DefaultDrawingSettings.DefaultMainReportSettings;
  ExpectReport(defaults, 0,
               {{506, -2, 1}, {506, -11, 1}, {506, -4, 1}, {508, 0, 1}, {509, 0, 0}, {515, 0, 1}, {506, -5, 1},
                {506, -6, 0}, {506, -7, 0}, {507, -8, 0}, {507, -9, 0}, {507, -12, 0}, {506, -21, 0}, {506, -22, 0},
                {506, -23, 0}, {516, 0, 0}, {510, 0, 1}, {511, 0, 0}, {513, 0, 0}});
  ExpectReport(Settings->InternalReport, 1,
               {{506, -2, 1}, {506, -11, 1}, {506, -4, 1}, {508, 0, 1}, {509, 0, 1}, {512, 0, 1}, {511, 0, 1},
                {513, 0, 1}, {515, 0, 1}, {506, -5, 1}, {506, -7, 1}, {506, -6, 1}, {506, -21, 0}, {506, -22, 0},
                {506, -23, 0}, {507, -8, 1}, {507, -9, 1}, {507, -12, 1}, {516, 0, 1}, {510, 0, 1}});

  // E1 on the body outline.
  void* first = defaults.SubReports.Head;
  // Steps over the 27 service sub-reports that ExpectReport has counted, which leaves first at the
  // row {506, -2}. The cast below depends on landing there.
  for (int32_t i = 0; i < 27; ++i) first = HeaderOf(first)->Next;
  auto* body = static_cast<SubReport_OutlineWithLoci*>(first);
  EXPECT_EQ(body->DiscreteOutlineFlags, 1794);
  EXPECT_EQ(body->SpacedOutlineFlags, 66);
  EXPECT_EQ(body->SpacedOutlineNominalDistance, 1500);
  EXPECT_EQ(body->DiscreteOutlineAttributes.ReportFlags, 1);
  EXPECT_EQ(body->SpacedOutlineAttributes.ReportFlags, 0);
  const SubReportEnvelopes& e = body->Envelopes;
  EXPECT_EQ(e.LociAttributes.ReportFlags, 0);
  EXPECT_EQ(e.LociAttributes.Attributes[0].RGB, GetRGBColour(19));
  EXPECT_EQ(e.LociAttributes.Attributes[1].RGB, GetRGBColour(25));
  EXPECT_EQ(e.EnvelopeFlags, 16);
  EXPECT_EQ(e.EnvelopeHatchAngle, 45000);
  EXPECT_EQ(e.EnvelopeHatchColourFactor, 50000);
  EXPECT_EQ(e.EnvelopeAttributes.ReportFlags, 1);
  EXPECT_EQ(e.EnvelopeAttributes.Attributes[1].RGB, GetRGBColour(18));
  EXPECT_EQ(e.EnvelopeOffset1, 300000);
  EXPECT_EQ(e.EnvelopeOffset1Flags, 16);
  EXPECT_EQ(e.EnvelopeOffset1HatchAngle, 45000);
  EXPECT_EQ(e.EnvelopeOffset1Attributes.Attributes[0].RGB, GetRGBColour(12));
  EXPECT_EQ(e.EnvelopeOffset1Attributes.ReportFlags, 0);
  EXPECT_EQ(e.EnvelopeOffset2, 600000);
  EXPECT_EQ(e.EnvelopeOffset2Attributes.Attributes[1].RGB, GetRGBColour(24));
  EXPECT_EQ(e.LociAttributes.Attributes[1].AttribType, kAttribLoci);

  // The steering graph's twelve graph blocks.
  auto* graph = static_cast<SubReport_SteeringGraph*>(defaults.SubReports.Tail);
  ASSERT_EQ(graph->Header.StructID, kSubReportSteeringGraph);
  // One colour number for each graph block, in the index order of SteeringGraphBlocks. The table
  // and kSteeringGraphBlockCount must keep the same length.
  const int32_t colours[] = {26, 4, 5, 5, 3, 6, 5, 4, 1, 7, 7, 2};
  for (int32_t i = 0; i < kSteeringGraphBlockCount; ++i) {
    const EntityAttribDetails* block = SteeringGraphBlocks(graph, i);
    EXPECT_EQ(block->RGB, GetRGBColour(colours[i])) << i;
    EXPECT_EQ(block->LineType->StandardID, 1);
    EXPECT_EQ(block->LineTypeScale, 1000);
    EXPECT_EQ(block->LineWeightID, 1000);
  }
  EXPECT_EQ(graph->DisplayFlags, 138);
  EXPECT_EQ(graph->GraphDataFlags, 2047999);

  // The default report ends with the kinds 516, 510, 511 and 513, so the sight lines are three
  // steps back from the tail. After this line the pointer is still at 511, and its type is wrong
  // until the next line has taken the other two steps. A row added near the end of the report
  // moves the target, which the assertion then catches.
  auto* sight = static_cast<SubReport_SightLines*>(HeaderOf(defaults.SubReports.Tail)->Previous);
  sight = static_cast<SubReport_SightLines*>(HeaderOf(HeaderOf(sight)->Previous)->Previous);
  ASSERT_EQ(sight->Header.StructID, kSubReportSightLines);
  // Each default in its own field.
  EXPECT_EQ(sight->DisplayFlags, 0);
  EXPECT_EQ(sight->AdditionalOffset, 0);
  EXPECT_EQ(sight->ForwardsTravelDistance, 50000000);
  EXPECT_EQ(sight->ReverseTravelDistance, 20000000);
  EXPECT_EQ(sight->ReactionTime, 1500);
  EXPECT_EQ(sight->StopRate, 1875000);
  EXPECT_EQ(sight->SpacedOutlineAttributes.ReportFlags, 1);
  EXPECT_EQ(sight->SpacedOutlineAttributes.Attributes[0].RGB, GetRGBColour(45));

  // The internal report's pointers, by what each draws.
  const KindRow pointed[kInternalSubReportCount] = {
      {506, -2, 0}, {506, -11, 0}, {506, -4, 0}, {508, 0, 0}, {509, 0, 0}, {512, 0, 0}, {511, 0, 0},
      {513, 0, 0},  {515, 0, 0},   {506, -5, 0}, {506, -7, 0}, {506, -6, 0}, {506, -21, 0}, {506, -22, 0},
      {506, -23, 0}, {507, -8, 0}, {507, -9, 0}, {507, -12, 0}, {516, 0, 0}, {510, 0, 0}};
  for (int32_t i = 0; i < kInternalSubReportCount; ++i) {
    const SubReport_Header* sub = Settings->InternalSubReports[i];
    ASSERT_NE(sub, nullptr) << i;
    // The owner shows that the pointer leads into the internal report's own list and not to a
    // record of the same kind in the default report.
    EXPECT_EQ(sub->Header.Owner, &Settings->InternalReport.SubReports);
    EXPECT_EQ(sub->Header.StructID, pointed[i].Kind) << i;
    EXPECT_EQ(sub->ShapeGroupTypeID, pointed[i].Group) << i;
  }
  const auto* text = static_cast<const SubReport_Text*>(Settings->InternalSubReports[kInternalText]);
  EXPECT_EQ(text->DiscreteOutlineFlags, 768);
  EXPECT_EQ(text->SpacedOutlineAttributes.Attributes[1].RGB, GetRGBColour(17));
}

template <typename Kind>
Kind* FirstOfKind(const MainReport& report, int32_t kind) {
  // Walks the list from the head and returns the first match, or null when there is none, which
  // callers must check. It suits kinds that occur once, such as 508, 511 and 513; kind 506 has
  // several sub-reports told apart by their group. Nothing ties the template type to the kind
  // number, so the caller has to pass a matching pair.
  for (void* sub = report.SubReports.Head; sub; sub = HeaderOf(sub)->Next)
    if (HeaderOf(sub)->StructID == kind) return static_cast<Kind*>(sub);
  return nullptr;
}

// The values of the profile, steering-graph, sight-lines and chassis kinds,
// which differ between the default report and the internal report.
TEST_F(SystemDefaultsTest, KindValuesOfBothReports) {
  ASSERT_EQ(SetSystemDefaults(1), 1);
  const MainReport& defaults = Settings->DefaultDrawingSettings.DefaultMainReportSettings;
  SubReport_Header* const* internal = Settings->InternalSubReports;

  struct Profile {
    const char* Name;
    const SubReport_Profile* Sub;
    int32_t DisplayFlags;
    double Rotation;
  };
  // The default report has no table of pointers, so its sub-report is found by kind, while the
  // internal one comes from its slot. The graph and chassis tables below do the same.
  const Profile profiles[] = {
      {"default", FirstOfKind<SubReport_Profile>(defaults, kSubReportProfile), 9, -5.0},
      {"internal", static_cast<const SubReport_Profile*>(internal[kInternalProfile]), 0, 0.0},
  };
  for (const Profile& p : profiles) {
    SCOPED_TRACE(p.Name);
    ASSERT_NE(p.Sub, nullptr);
    EXPECT_EQ(p.Sub->DisplayFlags, p.DisplayFlags);
    EXPECT_EQ(p.Sub->Rotation, p.Rotation);
    EXPECT_EQ(p.Sub->Scale, 1.0);
    EXPECT_EQ(p.Sub->DetailsTextHeight, 300000);
    EXPECT_EQ(p.Sub->DimentionTextHeight, 500000);
  }

  // Only ScaleY and GraphDataFlags differ between the two reports, so only they are columns; the
  // other values are literals in the loop and must hold for both.
  struct Graph {
    const char* Name;
    const SubReport_SteeringGraph* Sub;
    double ScaleY;
    int32_t GraphDataFlags;
  };
  const Graph graphs[] = {
      {"default", FirstOfKind<SubReport_SteeringGraph>(defaults, kSubReportSteeringGraph), 0.5, 2047999},
      {"internal", static_cast<const SubReport_SteeringGraph*>(internal[kInternalSteeringGraph]), 0.1, 212991},
  };
  for (const Graph& g : graphs) {
    SCOPED_TRACE(g.Name);
    ASSERT_NE(g.Sub, nullptr);
    EXPECT_EQ(g.Sub->DisplayFlags, 138);
    EXPECT_EQ(g.Sub->ScaleX, 5.0);
    EXPECT_EQ(g.Sub->DetailsTextHeight, 300000);
    EXPECT_EQ(g.Sub->ScaleY, g.ScaleY);
    EXPECT_EQ(g.Sub->DimentionTextHeight, 500000);
    // EXPECT_EQ compares floating-point values exactly, so even a rounding difference in the last
    // bit would fail here.
    EXPECT_EQ(g.Sub->Height, 0.1);
    EXPECT_EQ(g.Sub->GraphDataFlags, g.GraphDataFlags);
    EXPECT_EQ(g.Sub->AngleGridSpacing, 0);
  }

  // Flags and the report flags of the discrete block are 1 here, where the default report has 0
  // for both. The travel distances, reaction time and stop rate are the same in the two reports.
  const auto* sight = static_cast<const SubReport_SightLines*>(internal[kInternalSightLines]);
  EXPECT_EQ(sight->Flags, 1);
  EXPECT_EQ(sight->DiscreteOutlineAttributes.ReportFlags, 1);
  EXPECT_EQ(sight->SpacedOutlineFlags, 0);
  EXPECT_EQ(sight->SpacedOutlineNominalDistance, 2500000);
  EXPECT_EQ(sight->ForwardsTravelDistance, 50000000);
  EXPECT_EQ(sight->ReverseTravelDistance, 20000000);
  EXPECT_EQ(sight->ReactionTime, 1500);
  EXPECT_EQ(sight->StopRate, 1875000);

  // The chassis: E(20/26, 1/16, 10/1, 16/22, -45000) in both reports; its
  // discrete block reports with flags 0 in the default report only, and its
  // spaced flags are 66 there and left 0 in the internal report.
  struct Chassis {
    const char* Name;
    const SubReport_Chassis* Sub;
    int32_t DiscreteReportFlags, SpacedFlags;
  };
  const Chassis chassis[] = {
      {"default", FirstOfKind<SubReport_Chassis>(defaults, kSubReportChassis), 0, 66},
      {"internal", static_cast<const SubReport_Chassis*>(internal[kInternalChassis]), 1, 0},
  };
  for (const Chassis& c : chassis) {
    SCOPED_TRACE(c.Name);
    ASSERT_NE(c.Sub, nullptr);
    EXPECT_EQ(c.Sub->DiscreteOutlineAttributes.ReportFlags, c.DiscreteReportFlags);
    EXPECT_EQ(c.Sub->SpacedOutlineFlags, c.SpacedFlags);
    const SubReportEnvelopes& e = c.Sub->Envelopes;
    EXPECT_EQ(e.EnvelopeHatchAngle, -45000);
    EXPECT_EQ(e.EnvelopeOffset1HatchAngle, -45000);
    EXPECT_EQ(e.EnvelopeOffset2HatchAngle, -45000);
    // Pairs each of the four envelope blocks with its forward and reverse colour numbers, so that
    // one loop can check all eight colours.
    const struct {
      const ReportAttribDetails* Block;
      int32_t Forward, Reverse;
    } colours[] = {{&e.LociAttributes, 20, 26},
                   {&e.EnvelopeAttributes, 1, 16},
                   {&e.EnvelopeOffset1Attributes, 10, 1},
                   {&e.EnvelopeOffset2Attributes, 16, 22}};
    for (const auto& block : colours) {
      EXPECT_EQ(block.Block->Attributes[0].RGB, GetRGBColour(block.Forward));
      EXPECT_EQ(block.Block->Attributes[1].RGB, GetRGBColour(block.Reverse));
    }
  }
}

}  // namespace

namespace {

// One row of the default tables: the kind and outline id, Flags, the
// discrete block (flags, colours forward/reverse, report flags), the spaced
// block (flags, nominal distance, colours, report flags) and the envelope set.
struct EnvelopeColours {
  // Each pair is the forward colour number, then the reverse one. The single hatch angle stands
  // for three fields: those of the envelope and of its two offsets.
  int32_t Loci[2], Envelope[2], Offset1[2], Offset2[2], HatchAngle;
};
// Rows are filled by position, so the order of these members must not change without the tables.
// For example, {506, -5, 1, 64, {14, 5}, 1, 64, 1500, {5, 14}, 0, &kE5} gives discrete flags 64
// with colours 14 and 5 and report flags 1, then spaced flags 64, distance 1500, colours 5 and 14
// and report flags 0.
struct TableRow {
  int32_t Kind, Group, Flags;
  int32_t DiscreteFlags, Discrete[2], DiscreteReportFlags;
  int32_t SpacedFlags, SpacedDistance, Spaced[2], SpacedReportFlags;
  // Null means that this kind of sub-report must have no envelopes at all, and ExpectTable checks
  // that too.
  const EnvelopeColours* Envelopes;
};

// Shared by the groups -2, -11, -4, -21, -22 and -23 of kind 506 in both reports, so a change here
// alters the expectation for twelve rows.
const EnvelopeColours kE1{{19, 25}, {3, 18}, {12, 3}, {18, 24}, 45000};
const EnvelopeColours kChassisSet{{20, 26}, {1, 16}, {10, 1}, {16, 22}, -45000};
const EnvelopeColours kE5{{20, 26}, {6, 21}, {15, 6}, {21, 27}, 45000};
// Has the forward colours of kE5 in both directions, so the groups -6 and -7 look the same driving
// forward and in reverse.
const EnvelopeColours kE67{{20, 20}, {6, 6}, {15, 15}, {21, 21}, 45000};

// Taking the colours as a reference to an array of two makes the compiler reject any other length.
// The line type, its scale and the line weight are fixed here because they are the same for every
// block in both reports; the path graphics, where one block uses line type 2, have their own
// check.
void ExpectBlock(const ReportAttribDetails& block, const int32_t (&colours)[2], int32_t reportFlags, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(block.ReportFlags, reportFlags);
  for (int32_t direction = 0; direction < 2; ++direction) {
    EXPECT_EQ(block.Attributes[direction].RGB, GetRGBColour(colours[direction])) << direction;
    // Guards the read of StandardID on the next line. A failure ends this function only, so
    // ExpectTable goes on with the other blocks of the row.
    ASSERT_NE(block.Attributes[direction].LineType, nullptr);
    EXPECT_EQ(block.Attributes[direction].LineType->StandardID, 1);
    EXPECT_EQ(block.Attributes[direction].LineTypeScale, 1000);
    EXPECT_EQ(block.Attributes[direction].LineWeightID, 1000);
  }
}

// The report's sub-reports after its service sub-reports, row by row.
void ExpectTable(const MainReport& report, const std::vector<TableRow>& rows) {
  // Service sub-reports are skipped by their kind, not by counting to 27, so this check does not
  // depend on their number; ExpectReport covers that.
  void* sub = report.SubReports.Head;
  while (sub && HeaderOf(sub)->StructID == kSubReportServiceReport) sub = HeaderOf(sub)->Next;
  for (const TableRow& row : rows) {
    SCOPED_TRACE(row.Kind * 100 + row.Group);
    // Catches a list that is shorter than the table. The check after the loop catches one that is
    // longer.
    ASSERT_NE(sub, nullptr);
    auto* s = static_cast<SubReport_Header*>(sub);
    EXPECT_EQ(s->Header.StructID, row.Kind);
    EXPECT_EQ(s->ShapeGroupTypeID, row.Group);
    EXPECT_EQ(s->Flags, row.Flags);
    EXPECT_EQ(s->DiscreteOutlineFlags, row.DiscreteFlags);
    ExpectBlock(s->DiscreteOutlineAttributes, row.Discrete, row.DiscreteReportFlags, "discrete");
    EXPECT_EQ(s->SpacedOutlineFlags, row.SpacedFlags);
    EXPECT_EQ(s->SpacedOutlineNominalDistance, row.SpacedDistance);
    ExpectBlock(s->SpacedOutlineAttributes, row.Spaced, row.SpacedReportFlags, "spaced");
    const SubReportEnvelopes* e = EnvelopesOf(s);
    // Compares presence in both directions: an envelope set that is missing and one that should
    // not be there both fail. Once it passes, a non-null e also means that row.Envelopes can be
    // read.
    ASSERT_EQ(e != nullptr, row.Envelopes != nullptr);
    if (e) {
      const EnvelopeColours& set = *row.Envelopes;
      // In both reports, only the envelope block itself has report flags 1; the loci and the two
      // offsets have 0. These are therefore constants here and not part of EnvelopeColours.
      ExpectBlock(e->LociAttributes, set.Loci, 0, "loci");
      ExpectBlock(e->EnvelopeAttributes, set.Envelope, 1, "envelope");
      ExpectBlock(e->EnvelopeOffset1Attributes, set.Offset1, 0, "offset 1");
      ExpectBlock(e->EnvelopeOffset2Attributes, set.Offset2, 0, "offset 2");
      EXPECT_EQ(e->EnvelopeFlags, 16);
      EXPECT_EQ(e->EnvelopeOffset1Flags, 16);
      EXPECT_EQ(e->EnvelopeOffset2Flags, 16);
      EXPECT_EQ(e->EnvelopeOffset1, 300000);
      EXPECT_EQ(e->EnvelopeOffset2, 600000);
      for (int32_t angle : {e->EnvelopeHatchAngle, e->EnvelopeOffset1HatchAngle, e->EnvelopeOffset2HatchAngle})
        EXPECT_EQ(angle, set.HatchAngle);
      for (int32_t factor :
           {e->EnvelopeHatchColourFactor, e->EnvelopeOffset1HatchColourFactor, e->EnvelopeOffset2HatchColourFactor})
        EXPECT_EQ(factor, 50000);
    }
    sub = HeaderOf(sub)->Next;
  }
  // After the last row the list must be at its end, so an extra sub-report added to the defaults
  // fails here until it gets a row.
  EXPECT_EQ(sub, nullptr);
}

// Every value of both default report tables. The internal report gives no
// spaced flags except where it says 0: the sub-report keeps the 0 it is made
// with. The sight lines give no discrete flags in either report.
TEST_F(SystemDefaultsTest, EveryRowOfBothReportTables) {
  // One call fills both reports, so the two tables below describe the result of the same run.
  ASSERT_EQ(SetSystemDefaults(1), 1);
  // clang-format off
  ExpectTable(Settings->DefaultDrawingSettings.DefaultMainReportSettings, {
      {506, -2, 1, 1794, {4, 19}, 1, 66, 1500, {4, 19}, 0, &kE1},
      {506, -11, 1, 64, {4, 19}, 1, 64, 1500, {4, 19}, 0, &kE1},
      {506, -4, 1, 770, {4, 19}, 1, 64, 1500, {4, 19}, 0, &kE1},
      {508, 0, 1, 66, {3, 18}, 0, 66, 1500, {3, 18}, 0, &kChassisSet},
      {509, 0, 0, 1280, {3, 18}, 0, 0, 10000000, {3, 18}, 1, nullptr},
      {515, 0, 1, 1792, {1, 1}, 1, 0, 10000000, {1, 1}, 0, nullptr},
      {506, -5, 1, 64, {14, 5}, 1, 64, 1500, {5, 14}, 0, &kE5},
      {506, -6, 0, 64, {16, 16}, 1, 64, 1500, {16, 16}, 0, &kE67},
      {506, -7, 0, 64, {9, 9}, 1, 64, 1500, {9, 9}, 0, &kE67},
      {507, -8, 0, 64, {17, 23}, 1, 64, 1500, {17, 23}, 0, nullptr},
      {507, -9, 0, 64, {4, 19}, 1, 64, 1500, {4, 19}, 0, nullptr},
      {507, -12, 0, 64, {14, 5}, 1, 64, 1500, {14, 5}, 0, nullptr},
      {506, -21, 0, 64, {4, 19}, 1, 64, 1500, {4, 19}, 0, &kE1},
      {506, -22, 0, 64, {4, 19}, 1, 64, 1500, {4, 19}, 0, &kE1},
      {506, -23, 0, 64, {4, 19}, 1, 64, 1500, {4, 19}, 0, &kE1},
      {516, 0, 0, 0, {9, 9}, 0, 0, 2500000, {45, 45}, 1, nullptr},
      {510, 0, 1, 256, {8, 8}, 1, 0, 50000000, {2, 2}, 0, nullptr},
      {511, 0, 0, 256, {5, 5}, 1, 64, 1500, {1, 1}, 0, nullptr},
      {513, 0, 0, 256, {5, 5}, 1, 64, 1500, {1, 1}, 0, nullptr},
  });
  // The order and some values differ from the default report, so the rows cannot be shared. Group
  // -4 has discrete flags 1794 here and 770 there, a difference of 1024, and group -5 has the
  // spaced colours 14 and 5 here but 5 and 14 there. Kind 512 appears in this report only.
  ExpectTable(Settings->InternalReport, {
      {506, -2, 1, 1794, {4, 19}, 1, 0, 1500, {4, 19}, 0, &kE1},
      {506, -11, 1, 64, {4, 19}, 1, 0, 1500, {4, 19}, 0, &kE1},
      {506, -4, 1, 1794, {4, 19}, 1, 0, 1500, {4, 19}, 0, &kE1},
      {508, 0, 1, 66, {3, 18}, 1, 0, 1500, {3, 18}, 0, &kChassisSet},
      {509, 0, 1, 1280, {3, 18}, 0, 0, 10000000, {3, 18}, 1, nullptr},
      {512, 0, 1, 1280, {1, 16}, 0, 0, 10000000, {1, 16}, 1, nullptr},
      {511, 0, 1, 64, {5, 20}, 1, 0, 1500, {1, 16}, 0, nullptr},
      {513, 0, 1, 64, {5, 5}, 1, 0, 1500, {1, 1}, 0, nullptr},
      {515, 0, 1, 1792, {1, 1}, 1, 0, 10000000, {1, 1}, 0, nullptr},
      {506, -5, 1, 64, {14, 5}, 1, 0, 1500, {14, 5}, 0, &kE5},
      {506, -7, 1, 64, {9, 9}, 1, 0, 1500, {9, 9}, 0, &kE67},
      {506, -6, 1, 64, {16, 16}, 1, 0, 1500, {16, 16}, 0, &kE67},
      {506, -21, 0, 64, {4, 19}, 1, 0, 1500, {4, 19}, 0, &kE1},
      {506, -22, 0, 64, {4, 19}, 1, 0, 1500, {4, 19}, 0, &kE1},
      {506, -23, 0, 64, {4, 19}, 1, 0, 1500, {4, 19}, 0, &kE1},
      {507, -8, 1, 64, {17, 23}, 1, 0, 1500, {17, 23}, 0, nullptr},
      {507, -9, 1, 64, {4, 19}, 1, 0, 1500, {4, 19}, 0, nullptr},
      {507, -12, 1, 64, {14, 5}, 1, 0, 1500, {14, 5}, 0, nullptr},
      {516, 0, 1, 0, {9, 9}, 1, 0, 2500000, {45, 45}, 1, nullptr},
      {510, 0, 1, 768, {11, 2}, 1, 0, 50000000, {2, 17}, 0, nullptr},
  });
  // clang-format on
}

}  // namespace
