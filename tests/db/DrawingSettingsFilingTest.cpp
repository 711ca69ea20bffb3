// Filing of the drawing settings: the newest layout written and read back in
// binary and JSON, the older layouts written by a test-only legacy writer,
// the version refusals, and failures that leave the settings as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "AirportStands.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_sChar.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Units.h"
#include "db/DB_Library.h"
#include "db/DB_Password.h"
#include "db/DB_SettingsRecords.h"
#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "JunctionStandards.h"
#include "LibraryBuilder.h"
#include "LineDetails.h"
#include "Parking.h"
#include "Paths.h"
#include "prk/PRK_ParkingRow.h"
#include "tests/db/StreamTestSupport.h"
#include "TestSupport.h"
#include "Slots.h"
#include "Status.h"

namespace {
namespace db_drawing_settings_filing_test {

using stream_test::BufferWriter;
using stream_test::ByteReader;
using stream_test::JsonReader;
using stream_test::JsonWriter;
using stream_test::RawBytes;
using testing_support::CommandLineCapture;
using testing_support::EngineTest;

namespace {

constexpr char kTest[] = "DrawingSettingsFilingTest";

// Replaces the text that target points to, so the argument is the address of the record's text
// field and not the field itself.
void Text(sChar** target, const char16_t* text) { CopyTosChar(kTest, __LINE__, target, text); }

// The struct id and T must name the same kind of record. Nothing here compares them, and Records
// later casts the list's nodes by T alone.
template <typename T>
T* Append(int32_t structId, LinkedList* list) {
  auto* record = AllocateRecord<T>(structId, kTest, __LINE__);
  AddToLList(record, list);
  return record;
}

// Follows the Next links of the record headers and casts without looking at StructID, so the list
// must hold records of type T only. The vector holds pointers to the list's own records, which
// stay valid only as long as the list keeps them.
template <typename T>
std::vector<T*> Records(const LinkedList& list) {
  std::vector<T*> records;
  for (void* r = list.Head; r; r = HeaderOf(r)->Next) records.push_back(static_cast<T*>(r));
  return records;
}

// Gives null when the lookup leaves the pointer alone. The checks compare units by address, so
// they rely on the same id leading to the same unit record before and after a read.
ScalingUnitDetails* Unit(int32_t id) {
  ScalingUnitDetails* unit = nullptr;
  FindScalingUnitFromID(id, &unit);
  return unit;
}

// Holds two independent drawing settings: the tests fill and write source_, then read into target_
// and check that one. Both start as freshly allocated settings, with the default records these
// bring along.
class DrawingSettingsFilingTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SetPasswordHashIterations(1000);
    source_ = AllocateDrawingSettings(&sourceOwner_, 0);
    target_ = AllocateDrawingSettings(&targetOwner_, 0);
    // A fatal failure here skips the test body, but googletest still runs TearDown, which is why
    // TearDown tests both pointers for null before using them.
    ASSERT_TRUE(source_ && target_);
  }
  void TearDown() override {
    // Tests of refused data leave IncompatibleData set, so it is cleared before the drawings are
    // taken apart.
    if (source_) source_->IncompatibleData = 0;
    if (target_) target_->IncompatibleData = 0;
    // The drawings close: their paths go (each holds its drawing's
    // settings), then the settings.
    for (DrawingSettings* settings : {source_, target_})
      while (auto* object = settings ? static_cast<CorvaldCadEntity*>(settings->Objects.Head) : nullptr)
        DropCorvaldCadEntityData(&object);
    // The settings go last because the paths dropped above still refer to them. The loop above
    // takes the head of the object list again and again, so it ends only because dropping an
    // object also takes it off the list.
    ReleaseDrawingSettings(&source_);
    ReleaseDrawingSettings(&target_);
    SetPasswordHashIterations(0);
    EngineTest::TearDown();
  }

  // The source's settings written and read into the target through the
  // JSON backend or the binary one.
  void RoundTrip(bool json) {
    // An ASSERT in here leaves RoundTrip only, not the test that called it. Callers that go on to
    // use the target therefore ask HasFatalFailure() first.
    if (json) {
      JsonWriter out(kUnitSystemMetricKmh, 0);
      ASSERT_EQ(WriteDrawingSettingsToStream(&out.writer, u"DrawingSettings", source_, 0), 1);
      // The document is turned into text and parsed again, so the reader sees what a stored
      // document would give it and not the writer's own objects.
      JsonReader in(JsonReader::Parse(out.Text()), 0);
      ASSERT_EQ(ReadDrawingSettingsFromStream(&in.reader, u"DrawingSettings", target_, 0), 1);
    } else {
      BufferWriter out(30720, 0);
      // The name written is empty and the one read is "DwgSettings", and the read still succeeds:
      // the binary layout goes by position and does not match names. The JSON branch has to use
      // the same name on both sides.
      ASSERT_EQ(WriteDrawingSettingsToStream(&out.writer, u"", source_, 0), 1);
      ByteReader in(out.Finish(), 0, 1000);
      ASSERT_EQ(ReadDrawingSettingsFromStream(&in.reader, u"DwgSettings", target_, 0), 1);
    }
  }

  // Every filed field of the source with a value other than its default,
  // and one or two records of each kind the settings own.
  void FillSource();

  DrawingSettings* source_ = nullptr;
  DrawingSettings* target_ = nullptr;
  // Only the addresses of these two members are used: they give the two settings different owners.
  char sourceOwner_ = 0;
  char targetOwner_ = 0;
  // Stays null until FillSource creates the path. TearDown does not release it through this
  // pointer but by emptying the object list of source_.
  PathHeader* sourcePath_ = nullptr;
};

// ExpectFixedPart and ExpectOwnedRecords check the values set here as literals, so a value changed
// here has to be changed there too. Where possible the values differ from the defaults; otherwise
// a field that was never read would look as if it had been.
void DrawingSettingsFilingTest::FillSource() {
  DrawingSettings* s = source_;
  s->DefaultPathGraphicSettings.ZOrder = 4;
  s->DefaultPathGraphicSettings.WarningSymbolHeight = 2500000;
  s->DefaultPathGraphicSettings.PathAttributes.Attributes[1].RGB = 0x123456;
  Text(&s->DefaultMainReportSettings.Title, u"Default report");
  s->DefaultModelSettings.LimitSteeringAngle = 41000;
  s->DefaultModelSettings.Steering[1].SpeedInUnits = 12.5;
  CopyText(s->ProjectTitle, kDrawingSettingsNameChars, u"Depot");
  CopyText(s->ProjectNotes, kDrawingSettingsNotesChars, u"North yard, phase 2");
  s->UseHostDrawingSettings = 0;
  // Units are held as pointers to unit records. The length units here share id 21, while the
  // angular, speed and time units have ids of their own, so units of different kinds that got
  // mixed up would show in the checks.
  s->DrawingUnits = Unit(21);
  s->UnitsPerDrawingUnit = 2.5;
  s->DrawingUnitsPerMasterUnit = 0.25;
  s->LibraryUnits = Unit(21);
  s->LibraryAngularUnits = Unit(40);
  s->LibrarySpeedUnits = Unit(32);
  s->LibraryTimeUnits = Unit(50);
  s->ReportingUnits = Unit(21);
  s->ReportingAngularUnits = Unit(40);
  s->ReportingSpeedUnits = Unit(32);
  s->ReportingTimeUnits = Unit(50);
  s->VehicleLabelHeight = 1234000;
  s->PathLabelHeight = 765000;
  s->PlotConstructionLines = 1;
  s->SurfaceFlags = 5;
  Text(&s->SurfaceName, u"Existing ground");
  s->SurfaceCADObjectID.Present = 72;
  s->SurfaceCADObjectID.ObjectType = 2000;
  // The surface identity is marked at entry 0 and the second surface's at entry 71, the last of
  // 72. Between them the two marks show a read that starts late or stops short.
  s->SurfaceCADObjectID.Identity[0] = 9;
  Text(&s->EGSurfaceName, u"Finished ground");
  s->EGSurfaceCADObjectID.Present = 72;
  s->EGSurfaceCADObjectID.Identity[71] = 7;
  s->AutoCheckScale = 0;
  s->PromptScale = 0;
  s->DrivingConvention = 2;
  s->SkipScaleChecks = 1;
  s->LayeringConvention = 2;
  s->LayeringPromptMode = 1;
  s->LevelNumber = 12;
  CopyText(s->AnimationLayerName, kDrawingSettingsNameChars, u"ANIM");
  CopyText(s->CorvaldPathBaseLayerName, kDrawingSettingsNameChars, u"PATH#");
  s->ScriptCommandChanged = 1;
  CopyText(s->ScriptFileName, kDrawingSettingsPathChars, u"C:\\Scripts\\depot.scr");
  s->AnimationSetViewAngle = 15000;
  s->AnimationSetViewOnlyWhenNotDefined = 0;
  s->AnimationViewAngle = 45000;
  s->AnimationRevertOnClose = 0;
  s->AnimationPerspectiveMode = 0;
  s->AnimationImageStyle = 3;
  s->AnimationHideAllLayersDuringAnimation = 0;
  s->AnimationEnableAccelerationAndDeceleration = 0;
  s->AnimationAccelerateAtStartOfPath = 0;
  s->AnimationDecelerateAtEndOfPath = 0;
  s->AnimationAccelerateAndDecelerateAtPauses = 0;
  s->AnimationRateOfAcceleration = 2000000;
  s->AnimationRateOfDeceleration = 3000000;
  s->Animation3DBlocks = 1;

  // A zone instead of the first one.
  auto* first = static_cast<ParkingLayoutZone*>(s->ParkingLayoutZones.Head);
  // New settings already hold one zone. It is dropped so that the list ends up with just the zone
  // numbered 9, as ExpectOwnedRecords counts exactly one.
  DropParkingLayoutZone(&first);
  auto* zone = Append<ParkingLayoutZone>(kStructIdParkingLayoutZone, &s->ParkingLayoutZones);
  zone->ID = 9;
  Text(&zone->Name, u"North");
  for (const char16_t* text : {u"DRIVE 10", u"STOP"})
    CopyText(Append<ScriptCommandDetails>(kStructIdScriptCommandDetails, &s->ScriptCommands)->Command,
             kSettingsCommandChars, text);

  // Two main reports of their own.
  while (auto* report = static_cast<MainReport*>(s->MainReports.Head)) ReleaseMainReport(&report);
  for (const char16_t* title : {u"Envelopes", u"Outlines"}) {
    auto* report = Append<MainReport>(kStructIdMainReport, &s->MainReports);
    Text(&report->Title, title);
    // The first letter picks the number: "Envelopes" gets 3 and "Outlines" gets 5. The check looks
    // for 5 on the second report, which also shows that the order of the reports is kept.
    report->ReportNumber = title[0] == u'E' ? 3 : 5;
    SubReport_Header* sub = CreateSubReport(report, kSubReportOutlineWithLoci, -2);
    sub->SpacedOutlineNominalDistance = 1500000;
    // This angle sits in the envelope part of the sub-report and not in its header, so it checks
    // that the nested part is filed as well.
    EnvelopesOf(sub)->EnvelopeHatchAngle = 45000;
  }

  // A user style with two attributes.
  auto* style = Append<ReportingStyle>(kStructIdReportingStyle, &s->ReportingStyles);
  // The checks find the style by this number and not by its position, since the settings may hold
  // other styles beside it.
  style->ID = 1001;
  // A kind that no built-in style completes with attributes of its own.
  style->TypeID = 999;
  style->Flags = 0x0004;
  Text(&style->Name, u"Site style");
  Text(&style->LayerNamePrefix, u"SITE-#");
  style->LevelNumber = 3;
  // The two attributes differ only in id and colour. Finding blue, 0x0000FF, on the second one
  // after the read therefore shows that their order was kept.
  for (int32_t id : {20007, 20008}) {
    auto* attribute = Append<StyleAttrib>(kStructIdStyleAttrib, &style->Attribs);
    attribute->ID = id;
    attribute->AttribFlags = 0x0C;
    attribute->RGB = id == 20007 ? 0x00FF00 : 0x0000FF;
    attribute->FontID = 2;
    attribute->FontScale = 1500;
    Text(&attribute->LayerName, u"+KERB");
    attribute->HatchAngle = 30000;
    attribute->HatchSpacing = 250000;
    // Line type and line weight point into the tables of the source settings. After a read they
    // have to point into the target's own tables, or they would dangle once the source is
    // released.
    attribute->LineType = FindStandardLineType(s, 2);
    attribute->LineTypeScale = 2000;
    attribute->LineWeight = FindMatchingLineWeight(s, 5);
    attribute->LineWeightID = 5;
  }

  // An animation view, and an animation with a command and a path that
  // drives the drawing's path number 7.
  auto* view = Append<AnimationView>(kStructIdAnimationView, &s->AnimationViews);
  view->ID = 4;
  Text(&view->Name, u"Gate");
  view->Flags = 1;
  view->ImageStyle = 2;
  view->Camera = {10, 20, 30};
  view->Target = {1, 2, 3};
  view->ViewDir = {0, 0, 1};
  view->FrontClipDistance = 0.5;
  view->BackClipDistance = 100;
  view->LensLength = 50;
  view->ViewHeight = 12;
  view->ViewWidth = 16;
  view->ViewTwist = 0.25;
  ASSERT_EQ(CreatePath(0, 0, 0.0, 0, s, &sourcePath_), 1);
  // The animation path below is filed with this number in place of the pointer. AddPathSeven gives
  // the target a path with the same number, so the reader can find its counterpart.
  sourcePath_->HostData.ID = 7;
  auto* animation = Append<Animation>(kStructIdAnimation, &s->Animations);
  CopyText(animation->Title, kSettingsTextChars, u"Arrival");
  animation->AnimateIn3D = 1;
  // The counter holds the last number given out, here that of the path numbered 101 below.
  animation->CurrentIDCounter = 101;
  // The current animation is one of the list's own records. After a read it must be the target's
  // copy, which ExpectOwnedRecords checks by address.
  s->CurrentAnimation = animation;
  auto* command = Append<AnimationCommand>(kStructIdAnimationCommand, &animation->Commands);
  command->PositionX = 3;
  command->PositionY = 4;
  command->Width = 2000000;
  command->Height = 1000000;
  command->Time = 1.5;
  command->Type = 2;
  CopyText(command->Command, kSettingsCommandChars, u"PAUSE");
  command->PauseTime = 2.25;
  command->ObjectID = 8;
  auto* path = Append<AnimationPath>(kStructIdAnimationPath, &animation->Paths);
  path->ID = 101;
  path->Path = sourcePath_;  // its number is filed
  CopyText(path->PathTitle, kSettingsTextChars, u"Bus");
  path->HiddenDistanceAtStartOfPath = 1.25;
  path->HiddenDistanceAtEndOfPath = 2.5;
  path->AnimationStartDelay = 0.75;
  path->AnimationFlags = 6;
  CopyText(path->VehicleSideText, kSettingsTextChars, u"Nearside");
  auto* delay = Append<AnimationDelay>(kStructIdAnimationDelay, &path->Delays);
  delay->Distance = 12.5;
  delay->DelayTime = 3;
  auto* subReport = Append<AnimationSubReport>(kStructIdAnimationSubReport, &path->SubReports);
  subReport->SubReportType = 506;
  subReport->Enabled = 1;
  subReport->Colour = 4;
  // Three ids are set and the entries after them stay 0. The check of entry 3 shows that the read
  // stops at the end of the ids and leaves nothing behind them.
  subReport->OutlineOMID[0] = 11;
  subReport->OutlineOMID[1] = 12;
  subReport->OutlineOMID[2] = 13;

  s->ArcadyFlags = 3;
  Text(&s->ArcadyFilePath, u"C:\\Capacity\\Depot.arc8");
  s->HUD_ZoomLevel = 1.25;
  s->SurfaceConstructionFlags = 0x100001;
  s->SignageSolution = 2;
  s->LinageSolution = 3;
}

// The target holds a path numbered 7 for the animation to find.
PathHeader* AddPathSeven(DrawingSettings* settings) {
  // The path has to be there before the settings are read, because it is during the read that the
  // animation path looks for number 7. The path belongs to the settings; the pointer returned
  // serves only for comparison.
  PathHeader* path = nullptr;
  CreatePath(0, 0, 0.0, 0, settings, &path);
  path->HostData.ID = 7;
  return path;
}

// Checks the values that FillSource gave the settings' own fields. The json flag matters only for
// the surface identities, which come back from the binary layout alone.
void ExpectFixedPart(const DrawingSettings& s, bool json) {
  // The writer files the running host.
  EXPECT_EQ(std::u16string(s.Version.HostDetails), std::u16string(Settings->HostDescription));
  EXPECT_EQ(s.DefaultPathGraphicSettings.ZOrder, 4);
  EXPECT_EQ(s.DefaultPathGraphicSettings.WarningSymbolHeight, 2500000);
  EXPECT_EQ(s.DefaultPathGraphicSettings.PathAttributes.Attributes[1].RGB, 0x123456);
  // The attributes point back to the record that holds them. A plain copy of the source's bytes
  // would leave this pointer on the source's settings, so the address has to be that of the
  // settings just read.
  EXPECT_EQ(s.DefaultPathGraphicSettings.PathAttributes.Attributes[1].OwnerRecord, &s.DefaultPathGraphicSettings);
  EXPECT_EQ(sCharString(s.DefaultMainReportSettings.Title), u"Default report");
  EXPECT_EQ(s.DefaultModelSettings.LimitSteeringAngle, 41000);
  EXPECT_EQ(s.DefaultModelSettings.Steering[1].SpeedInUnits, 12.5);
  EXPECT_EQ(std::u16string(s.ProjectTitle), u"Depot");
  EXPECT_EQ(std::u16string(s.ProjectNotes), u"North yard, phase 2");
  EXPECT_EQ(s.UseHostDrawingSettings, 0);
  // Compares addresses, not ids: the read has to find the existing unit record again and not make
  // one of its own.
  EXPECT_EQ(s.DrawingUnits, Unit(21));
  EXPECT_EQ(s.UnitsPerDrawingUnit, 2.5);
  EXPECT_EQ(s.DrawingUnitsPerMasterUnit, 0.25);
  EXPECT_EQ(s.LibraryUnits, Unit(21));
  EXPECT_EQ(s.LibraryAngularUnits, Unit(40));
  EXPECT_EQ(s.LibrarySpeedUnits, Unit(32));
  EXPECT_EQ(s.LibraryTimeUnits, Unit(50));
  EXPECT_EQ(s.ReportingUnits, Unit(21));
  EXPECT_EQ(s.ReportingAngularUnits, Unit(40));
  EXPECT_EQ(s.ReportingSpeedUnits, Unit(32));
  EXPECT_EQ(s.ReportingTimeUnits, Unit(50));
  EXPECT_EQ(s.VehicleLabelHeight, 1234000);
  EXPECT_EQ(s.PathLabelHeight, 765000);
  EXPECT_EQ(s.PlotConstructionLines, 1);
  EXPECT_EQ(s.SurfaceFlags, 5);
  EXPECT_EQ(sCharString(s.SurfaceName), u"Existing ground");
  // JSON holds no host identity.
  EXPECT_EQ(s.SurfaceCADObjectID.Present, json ? 0 : 72);
  if (!json) {
    EXPECT_EQ(s.SurfaceCADObjectID.ObjectType, 2000);
    EXPECT_EQ(s.SurfaceCADObjectID.Identity[0], 9);
    EXPECT_EQ(s.EGSurfaceCADObjectID.Identity[71], 7);
  }
  EXPECT_EQ(sCharString(s.EGSurfaceName), u"Finished ground");
  EXPECT_EQ(s.AutoCheckScale, 0);
  EXPECT_EQ(s.PromptScale, 0);
  EXPECT_EQ(s.DrivingConvention, 2);
  EXPECT_EQ(s.SkipScaleChecks, 1);
  EXPECT_EQ(s.LayeringConvention, 2);
  EXPECT_EQ(s.LayeringPromptMode, 1);
  EXPECT_EQ(s.LevelNumber, 12);
  EXPECT_EQ(std::u16string(s.AnimationLayerName), u"ANIM");
  EXPECT_EQ(std::u16string(s.CorvaldPathBaseLayerName), u"PATH#");
  EXPECT_EQ(s.ScriptCommandChanged, 1);
  EXPECT_EQ(std::u16string(s.ScriptFileName), u"C:\\Scripts\\depot.scr");
  EXPECT_EQ(s.AnimationSetViewAngle, 15000);
  EXPECT_EQ(s.AnimationSetViewOnlyWhenNotDefined, 0);
  EXPECT_EQ(s.AnimationViewAngle, 45000);
  EXPECT_EQ(s.AnimationRevertOnClose, 0);
  EXPECT_EQ(s.AnimationPerspectiveMode, 0);
  EXPECT_EQ(s.AnimationImageStyle, 3);
  EXPECT_EQ(s.AnimationHideAllLayersDuringAnimation, 0);
  EXPECT_EQ(s.AnimationEnableAccelerationAndDeceleration, 0);
  EXPECT_EQ(s.AnimationAccelerateAtStartOfPath, 0);
  EXPECT_EQ(s.AnimationDecelerateAtEndOfPath, 0);
  EXPECT_EQ(s.AnimationAccelerateAndDecelerateAtPauses, 0);
  EXPECT_EQ(s.AnimationRateOfAcceleration, 2000000);
  EXPECT_EQ(s.AnimationRateOfDeceleration, 3000000);
  EXPECT_EQ(s.Animation3DBlocks, 1);
}

// Checks the records the settings own. With animations false the views and animations must be
// absent, as in a settings file, and pathSeven is not looked at. An ASSERT ends this function
// only, so later records go unchecked after a missing one.
void ExpectOwnedRecords(const DrawingSettings& s, bool animations, const PathHeader* pathSeven) {
  const auto zones = Records<ParkingLayoutZone>(s.ParkingLayoutZones);
  ASSERT_EQ(zones.size(), 1u);
  EXPECT_EQ(zones[0]->ID, 9);
  EXPECT_EQ(sCharString(zones[0]->Name), u"North");
  const auto commands = Records<ScriptCommandDetails>(s.ScriptCommands);
  ASSERT_EQ(commands.size(), 2u);
  // Looking at the second command only is enough to show that both were read and that their order
  // was kept.
  EXPECT_EQ(std::u16string(commands[1]->Command), u"STOP");
  const auto reports = Records<MainReport>(s.MainReports);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(sCharString(reports[0]->Title), u"Envelopes");
  EXPECT_EQ(reports[1]->ReportNumber, 5);
  auto* sub = static_cast<SubReport_Header*>(reports[1]->SubReports.Head);
  ASSERT_NE(sub, nullptr);
  // The sub-report has no title or number of its own to go by; the shape group -2 and the values
  // below are what FillSource gave it.
  EXPECT_EQ(sub->ShapeGroupTypeID, -2);
  EXPECT_EQ(sub->SpacedOutlineNominalDistance, 1500000);
  EXPECT_EQ(EnvelopesOf(sub)->EnvelopeHatchAngle, 45000);

  ReportingStyle* style = nullptr;
  for (ReportingStyle* candidate : Records<ReportingStyle>(s.ReportingStyles))
    if (candidate->ID == 1001) style = candidate;
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->Flags, 0x0004);
  EXPECT_EQ(sCharString(style->LayerNamePrefix), u"SITE-#");
  const auto attributes = Records<StyleAttrib>(style->Attribs);
  ASSERT_EQ(attributes.size(), 2u);
  for (StyleAttrib* attribute : attributes) {
    EXPECT_EQ(attribute->HatchAngle, 30000);
    EXPECT_EQ(attribute->HatchSpacing, 250000);
    EXPECT_EQ(sCharString(attribute->LayerName), u"+KERB");
    // Line type and line weight are the settings' own records.
    ASSERT_NE(attribute->LineType, nullptr);
    EXPECT_EQ(attribute->LineType->StandardID, 2);
    // The owner is the list the record hangs in. Comparing it with the list of these settings
    // rules out a pointer into the source's tables, which would hold equal values.
    EXPECT_EQ(attribute->LineType->Header.Owner, &s.LineTypes);
    ASSERT_NE(attribute->LineWeight, nullptr);
    EXPECT_EQ(attribute->LineWeight->LineWeightID, 5);
    EXPECT_EQ(attribute->LineWeight->Header.Owner, &s.LineWeights);
  }
  EXPECT_EQ(attributes[1]->RGB, 0x0000FF);

  if (!animations) {
    EXPECT_EQ(s.AnimationViews.Head, nullptr);
    EXPECT_EQ(s.Animations.Head, nullptr);
  } else {
    const auto views = Records<AnimationView>(s.AnimationViews);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(sCharString(views[0]->Name), u"Gate");
    EXPECT_EQ(views[0]->Camera.y, 20);
    EXPECT_EQ(views[0]->ViewTwist, 0.25);
    const auto animationList = Records<Animation>(s.Animations);
    ASSERT_EQ(animationList.size(), 1u);
    const Animation* animation = animationList[0];
    EXPECT_EQ(s.CurrentAnimation, animation);
    EXPECT_EQ(animation->CurrentIDCounter, 101);
    const auto commandList = Records<AnimationCommand>(animation->Commands);
    ASSERT_EQ(commandList.size(), 1u);
    EXPECT_EQ(commandList[0]->Width, 2000000);
    EXPECT_EQ(commandList[0]->PauseTime, 2.25);
    EXPECT_EQ(commandList[0]->ObjectID, 8);
    const auto paths = Records<AnimationPath>(animation->Paths);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0]->PathID, 7);
    // The number filed is turned back into a pointer to the target's own path 7, not to the path
    // of the source that has the same number.
    EXPECT_EQ(paths[0]->Path, pathSeven);
    EXPECT_EQ(std::u16string(paths[0]->VehicleSideText), u"Nearside");
    const auto delays = Records<AnimationDelay>(paths[0]->Delays);
    ASSERT_EQ(delays.size(), 1u);
    EXPECT_EQ(delays[0]->Distance, 12.5);
    const auto subReports = Records<AnimationSubReport>(paths[0]->SubReports);
    ASSERT_EQ(subReports.size(), 1u);
    EXPECT_EQ(subReports[0]->OutlineOMID[0], 11);
    EXPECT_EQ(subReports[0]->OutlineOMID[2], 13);
    EXPECT_EQ(subReports[0]->OutlineOMID[3], 0);
  }
  // These last fields are checked after both branches, so they are expected in a settings file
  // too, although the animations are not.
  EXPECT_EQ(s.ArcadyFlags, 3);
  EXPECT_EQ(sCharString(s.ArcadyFilePath), u"C:\\Capacity\\Depot.arc8");
  EXPECT_EQ(s.HUD_ZoomLevel, 1.25);
  EXPECT_EQ(s.SurfaceConstructionFlags, 0x100001);
  EXPECT_EQ(s.SignageSolution, 2);
  EXPECT_EQ(s.LinageSolution, 3);
}

TEST_F(DrawingSettingsFilingTest, BinaryRoundTripWithItsTrailer) {
  FillSource();
  PathHeader* seven = AddPathSeven(target_);
  // The order of the two passes matters. The first leaves views and animations in the target, and
  // the second reads a settings file over them, so the empty lists expected then also show that a
  // read clears what was there.
  for (int32_t settingsFile : {0, 1}) {
    SCOPED_TRACE(settingsFile);
    BufferWriter out(30720, 0);
    ASSERT_EQ(WriteDrawingSettingsToStream(&out.writer, u"", source_, settingsFile), 1);
    const std::vector<uint8_t> bytes = out.Finish();
    // The set closes with four values of 4 bytes, 16 bytes in all. LegacyWriter::End writes the
    // same four from version 420 on, and the test of a wrong trailer changes the last one.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 16, bytes.end()),
              RawBytes().Long(24680).Long(13579).Long(97531).Long(86420).bytes);
    ByteReader in(bytes, 0, 1000);
    EXPECT_EQ(ReadDrawingSettingsFromStream(&in.reader, u"DwgSettings", target_, settingsFile), 1);
    // Nothing may be left over: a reader that skipped a field could still return 1 but would not
    // end on the last byte.
    EXPECT_EQ(in.Unread(), 0u);
    ExpectFixedPart(*target_, false);
    ExpectOwnedRecords(*target_, settingsFile == 0, seven);
  }
}

TEST_F(DrawingSettingsFilingTest, JsonRoundTripInMetricUnits) {
  FillSource();
  PathHeader* seven = AddPathSeven(target_);
  for (int32_t settingsFile : {0, 1}) {
    SCOPED_TRACE(settingsFile);
    JsonWriter out(kUnitSystemMetricKmh, 0);
    ASSERT_EQ(WriteDrawingSettingsToStream(&out.writer, u"DrawingSettings", source_, settingsFile), 1);
    // The text is parsed anew on each pass, so nothing of the first document reaches the second
    // read.
    JsonReader in(JsonReader::Parse(out.Text()), 0);
    EXPECT_EQ(ReadDrawingSettingsFromStream(&in.reader, u"DrawingSettings", target_, settingsFile), 1);
    ExpectFixedPart(*target_, true);
    ExpectOwnedRecords(*target_, settingsFile == 0, seven);
  }
}

// Each standard pool read with the settings is as loaded: unchanged, with
// its access level as the level it was loaded with, however changed the
// pools written and the pools read over were.
TEST_F(DrawingSettingsFilingTest, ReadPoolsAreUnchangedAndLoadedAtTheirAccessLevel) {
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "JSON" : "binary");
    // The marks are set again for each backend, because the first round trip has already reset
    // those of the target. Setting them on both sides catches a read that takes them from the data
    // as well as one that leaves the old ones in place.
    for (DrawingSettings* s : {source_, target_}) {
      s->ParkingStandardPool->Changed = 1;
      s->JunctionStandardPool->Changed = 1;
      s->ParkingStandardPool->LoadedAccessLevel = -1;
      s->JunctionStandardPool->LoadedAccessLevel = -1;
    }
    RoundTrip(json);
    ASSERT_FALSE(HasFatalFailure());
    // The pools are fetched only after the round trip, so the checks look at the pools the
    // settings hold now, even when the read has put new ones in place of the old.
    const ParkingLayoutStandardFile* parking = target_->ParkingStandardPool;
    const LibraryStandardFile* junction = target_->JunctionStandardPool;
    ASSERT_TRUE(parking && junction);
    EXPECT_EQ(parking->Changed, 0);
    EXPECT_EQ(junction->Changed, 0);
    EXPECT_EQ(parking->LoadedAccessLevel, parking->AccessLevel);
    EXPECT_EQ(junction->LoadedAccessLevel, junction->AccessLevel);
  }
}

// The pools read with the settings are those settings' pools, each knowing
// the settings it belongs to, whichever backend they came through.
TEST_F(DrawingSettingsFilingTest, ReadPoolsBelongToTheSettingsTheyWereReadInto) {
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "JSON" : "binary");
    RoundTrip(json);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(target_->ParkingStandardPool, nullptr);
    ASSERT_NE(target_->JunctionStandardPool, nullptr);
    ASSERT_NE(target_->BoardingBridgePool, nullptr);
    EXPECT_EQ(target_->ParkingStandardPool->DrawingSettings, target_);
    EXPECT_EQ(target_->JunctionStandardPool->DrawingSettings, target_);
    EXPECT_EQ(target_->BoardingBridgePool->Owner, target_);
    // The bridge pool must be the target's own. One shared with the source would be released twice
    // when TearDown releases both settings.
    EXPECT_NE(target_->BoardingBridgePool, source_->BoardingBridgePool);
  }
}

// The parking standards of the settings' pool go with the settings and come
// back into the pool of the settings read, through either backend.
TEST_F(DrawingSettingsFilingTest, TheParkingPoolsStandardsAreReadBack) {
  // The standard is added to the source once and goes through both backends, so the JSON pass
  // reads it over a target that already has it from the binary pass.
  ParkingLayoutStandard* standard = NewParkingLayoutStandard(source_->ParkingStandardPool, nullptr, source_, nullptr);
  ASSERT_NE(standard, nullptr);
  Text(&standard->Name, u"Lorry bays");
  standard->ID = 4;
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "JSON" : "binary");
    RoundTrip(json);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(target_->ParkingStandardPool, nullptr);
    // Collecting the ids of all matches catches both kinds of error: a lost standard gives an
    // empty list, and one left over from the binary pass gives {4, 4} in place of {4}.
    std::vector<int32_t> lorryBays;
    for (void* item = target_->ParkingStandardPool->Items.Head; item; item = HeaderOf(item)->Next) {
      // The pool's list can hold records of several kinds, so the cast below is made only after
      // the struct id has been compared.
      if (HeaderOf(item)->StructID != kStructIdParkingLayoutStandard) continue;
      const auto* read = static_cast<const ParkingLayoutStandard*>(item);
      if (sCharString(read->Name) == u"Lorry bays") lorryBays.push_back(read->ID);
    }
    EXPECT_EQ(lorryBays, std::vector<int32_t>{4});
  }
}

TEST_F(DrawingSettingsFilingTest, JsonLayoutOfTheListsAndPools) {
  FillSource();
  JsonWriter out(kUnitSystemMetricKmh, 0);
  ASSERT_EQ(WriteDrawingSettingsToStream(&out.writer, u"DrawingSettings", source_, 0), 1);
  const orv::Dom* settings = out.writer.Document.find("DrawingSettings");
  ASSERT_NE(settings, nullptr);
  // The style's flags: one list of both values.
  const orv::Dom* styles = settings->find("ReportingStyles");
  ASSERT_TRUE(styles && styles->isArray());
  // FillSource appended its style last, so it is found at the back of the list whatever styles
  // stand before it.
  const orv::Dom& style = styles->array().back();
  const orv::Dom* flags = style.find("Flags");
  ASSERT_TRUE(flags && flags->isArray());
  EXPECT_EQ(flags->size(), 2u);
  EXPECT_EQ(style.find("StyleAttributes")->size(), 2u);
  // Zones and the vehicle pool where the reader looks for them; the
  // animation's commands and paths inside it.
  ASSERT_NE(settings->find("ParkingLayoutZones"), nullptr);
  EXPECT_TRUE(settings->find("ParkingLayoutZones")->isArray());
  ASSERT_NE(settings->find("VehiclePool"), nullptr);
  EXPECT_TRUE(settings->find("VehiclePool")->isObject());
  const orv::Dom* animations = settings->find("Animations");
  ASSERT_TRUE(animations && animations->isArray());
  // The paths have to be inside their animation and, as the next check says, must not appear
  // beside it, or the document would not tell which animation they belong to.
  EXPECT_NE(animations->array()[0].find("AnimationPaths"), nullptr);
  EXPECT_EQ(settings->find("AnimationPaths"), nullptr);
  // The legacy report has no key of its own: JSON never holds one.
  EXPECT_EQ(std::u16string(GetStructIDJsonKey(501)), u"");
}

TEST_F(DrawingSettingsFilingTest, JsonPoolStandardsWithoutAKindReadAsRoundaboutStandards) {
  JunctionStandard* standard = CallService<slot::NewJunctionStandard>(
      source_->JunctionStandardPool, kStructIdJunctionStandardRoundabout, nullptr, source_,
      static_cast<const JunctionStandard*>(nullptr));
  ASSERT_NE(standard, nullptr);
  Text(&standard->Name, u"Compact 28");
  // The last of the four values is DefaultValue, the one compared at the end of the test.
  standard->Island.CentreIslandDiameter = {0x2, 0, 0, 28000000};
  JsonWriter out(kUnitSystemMetricKmh, 0);
  ASSERT_EQ(WriteDrawingSettingsToStream(&out.writer, u"DrawingSettings", source_, 0), 1);
  // The pool as a document without this writer's kind member holds it.
  std::string text = out.Text();
  // The member must really be gone from the text; otherwise the test would only repeat an ordinary
  // round trip and say nothing about the kind the reader falls back on.
  ASSERT_EQ(stream_test::StripJsonMember(text, "StandardKind"), 1);
  JsonReader in(JsonReader::Parse(text), 0);
  ASSERT_EQ(ReadDrawingSettingsFromStream(&in.reader, u"DrawingSettings", target_, 0), 1);
  const JunctionStandard* read = nullptr;
  for (void* item = target_->JunctionStandardPool->Items.Head; item; item = HeaderOf(item)->Next)
    if (sCharString(static_cast<const JunctionStandard*>(item)->Name) == u"Compact 28")
      read = static_cast<const JunctionStandard*>(item);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Header.StructID, kStructIdJunctionStandardRoundabout);
  EXPECT_EQ(read->Type, 20);
  EXPECT_EQ(read->Island.CentreIslandDiameter.DefaultValue, 28000000);
}

// The junction standards pool files its groups among its records; a group
// read back is one more record of the pool, and the settings read on.
TEST_F(DrawingSettingsFilingTest, PoolGroupsComeBackWithTheSettings) {
  auto* group = CallService<slot::NewJunctionStandardGroup>(source_->JunctionStandardPool,
                                                            source_->JunctionStandardPool, nullptr);
  ASSERT_NE(group, nullptr);
  Text(&group->Name, u"Urban");
  // Written as binary, where the group stands among the pool's other records. A group read with
  // the wrong length would shift all that follows, which the return value and Unread() below would
  // show.
  BufferWriter out(30720, 0);
  ASSERT_EQ(WriteDrawingSettingsToStream(&out.writer, u"", source_, 0), 1);
  ByteReader in(out.Finish(), 0, 1000);
  EXPECT_EQ(ReadDrawingSettingsFromStream(&in.reader, u"DwgSettings", target_, 0), 1);
  EXPECT_EQ(in.Unread(), 0u);
  int32_t groups = 0;
  // The struct id is compared first and && stops there when it differs, so the cast to a group is
  // made for group records only.
  for (void* item = target_->JunctionStandardPool->Items.Head; item; item = HeaderOf(item)->Next)
    if (HeaderOf(item)->StructID == group->Header.StructID &&
        sCharString(static_cast<const JunctionStandardGroup*>(item)->Name) == u"Urban")
      ++groups;
  EXPECT_EQ(groups, 1);
}

TEST_F(DrawingSettingsFilingTest, JsonStyleWithoutAttributesReadsAsOneWithNone) {
  auto* style = Append<ReportingStyle>(kStructIdReportingStyle, &source_->ReportingStyles);
  style->ID = 1002;
  // The same kind as in FillSource, one that no built-in style completes. With a kind that is
  // completed, the empty attribute list expected below could not be told apart from one filled in
  // by the reader.
  style->TypeID = 999;
  Text(&style->Name, u"Bare");
  JsonWriter out(kUnitSystemMetricKmh, 0);
  ASSERT_EQ(WriteDrawingSettingsToStream(&out.writer, u"DrawingSettings", source_, 0), 1);
  JsonReader in(JsonReader::Parse(out.Text()), 0);
  ASSERT_EQ(ReadDrawingSettingsFromStream(&in.reader, u"DrawingSettings", target_, 0), 1);
  ReportingStyle* read = nullptr;
  for (ReportingStyle* candidate : Records<ReportingStyle>(target_->ReportingStyles))
    if (candidate->ID == 1002) read = candidate;
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(sCharString(read->Name), u"Bare");
  // A style filed without attributes has to come back with an empty list; a missing list must not
  // fail the read.
  EXPECT_EQ(read->Attribs.Head, nullptr);
}

TEST_F(DrawingSettingsFilingTest, PoolUsersAreFiledWithHashedPasswords) {
  auto* user = Append<User>(kStructIdUser, &source_->VehiclePool->Users);
  user->General.ID = 12;
  Text(&user->General.Name, u"Planner");
  Text(&user->Password, u"secret");
  // A password is kept scrambled in memory, so the plain text set above is scrambled before the
  // pool is written, as the writer expects it.
  ScrambleUserPassword(user->Password);
  user->AccessLevel = 2;
  // Run once for each backend on the same target. The second run would find the planner of the
  // first if users were added to those present, and the count of three would no longer hold.
  auto check = [this](const std::string& what) {
    SCOPED_TRACE(what);
    // The filed users (the pool's two default ones and the planner) replace
    // the target pool's own.
    const auto users = Records<User>(target_->VehiclePool->Users);
    ASSERT_EQ(users.size(), 3u);
    User* planner = users[2];
    EXPECT_EQ(sCharString(planner->General.Name), u"Planner");
    EXPECT_EQ(planner->AccessLevel, 2);
    EXPECT_TRUE(VerifyUserPassword(planner, u"secret"));
    // The stored password is the scrambled hash. This call uncovers it so that its form can be
    // checked, and the same call afterwards scrambles it again, leaving the user as it was read.
    ScrambleUserPassword(planner->Password);
    EXPECT_TRUE(IsHashedPassword(sCharString(planner->Password)));
    ScrambleUserPassword(planner->Password);
  };
  BufferWriter binary(30720, 0);
  ASSERT_EQ(WriteDrawingSettingsToStream(&binary.writer, u"", source_, 0), 1);
  const std::vector<uint8_t> bytes = binary.Finish();
  // The string is built from the whole range of bytes, so zero bytes in the binary data do not end
  // the search early.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("secret"), std::string::npos);
  ByteReader in(bytes, 0);
  ASSERT_EQ(ReadDrawingSettingsFromStream(&in.reader, u"", target_, 0), 1);
  check("binary");

  JsonWriter json(kUnitSystemMetricKmh, 0);
  ASSERT_EQ(WriteDrawingSettingsToStream(&json.writer, u"DrawingSettings", source_, 0), 1);
  EXPECT_EQ(json.Text().find("secret"), std::string::npos);
  JsonReader jsonIn(JsonReader::Parse(json.Text()), 0);
  ASSERT_EQ(ReadDrawingSettingsFromStream(&jsonIn.reader, u"DrawingSettings", target_, 0), 1);
  check("json");
}

TEST_F(DrawingSettingsFilingTest, PoolVehiclesComeBackWithTheirTree) {
  const library_builder::ArticulatedVehicle artic =
      library_builder::AddArticulatedVehicle(source_->VehiclePool, nullptr, u"Pool artic");
  // Compares the target with the source's vehicle, which stays alive during the test, and runs
  // after each backend on the same target. A read that added to the pool would leave two roots
  // after the JSON pass and fail the first count.
  auto check = [&](const std::string& what) {
    SCOPED_TRACE(what);
    LibraryFileDetails* pool = target_->VehiclePool;
    // Giving the pool itself as the parent yields the vehicles at the top of the tree; the call
    // further down takes the vehicle as parent and yields its units.
    const auto roots = library_builder::Ordered(pool, pool);
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->General.ID, artic.Vehicle->General.ID);
    const auto units = library_builder::Ordered(pool, roots[0], kStructIdUnit);
    ASSERT_EQ(units.size(), 2u);
    EXPECT_EQ(units[1]->General.ID, artic.Trailer->General.ID);
    // The counter has to travel with the records. If it came back lower, numbers already used by
    // the vehicles read could be given out again.
    EXPECT_EQ(pool->CurrentIDCounter, source_->VehiclePool->CurrentIDCounter);
  };
  BufferWriter binary(30720, 0);
  ASSERT_EQ(WriteDrawingSettingsToStream(&binary.writer, u"", source_, 0), 1);
  ByteReader in(binary.Finish(), 0, 500);
  ASSERT_EQ(ReadDrawingSettingsFromStream(&in.reader, u"", target_, 0), 1);
  check("binary");

  JsonWriter json(kUnitSystemMetricKmh, 0);
  ASSERT_EQ(WriteDrawingSettingsToStream(&json.writer, u"DrawingSettings", source_, 0), 1);
  JsonReader jsonIn(JsonReader::Parse(json.Text()), 0);
  ASSERT_EQ(ReadDrawingSettingsFromStream(&jsonIn.reader, u"DrawingSettings", target_, 0), 1);
  check("json");
}

// ---------------------------------------------------------------------------
// Older layouts

// Writes settings record sets in the layout that data of a given version
// holds, value by value, as the settings of that version were filed.
class LegacyWriter {
 public:
  // The version is kept twice. version_ has its sign and is what gets filed, while v_ is the
  // magnitude that chooses the layout, so -90002 is laid out like 90002. The magnitude is taken in
  // 64 bits because INT_MIN cannot be negated in 32.
  explicit LegacyWriter(int32_t version) : version_(version), v_(version < 0 ? -int64_t(version) : version) {}

  RawBytes bytes;
  // These three values are written by FixedPart, so a test has to set them before it calls
  // FixedPart.
  double unitsPerDrawingUnit = 1;
  double drawingUnitsPerMasterUnit = 0;
  int32_t animation3DBlocks = 0;

  LegacyWriter& Long(int32_t value) {
    bytes.Long(value);
    return *this;
  }
  // Up to version 503 a short value takes four bytes, and two from 504 on. Callers use Short
  // wherever the newer layout has one and leave the width to this method.
  LegacyWriter& Short(int16_t value) {
    if (v_ <= 503)
      bytes.Long(value);
    else
      bytes.Short(value);
    return *this;
  }
  LegacyWriter& Double(double value) {
    bytes.Double(value);
    return *this;
  }
  // Before version 755 a text is its plain bytes followed by a zero byte, so it must not contain a
  // zero itself. From 755 on it takes the form that RawBytes::Text writes.
  LegacyWriter& Text(const std::string& text) {
    if (v_ >= 755) {
      bytes.Text(text);
    } else {
      for (char c : text) bytes.Byte(static_cast<uint8_t>(c));
      bytes.Byte(0);
    }
    return *this;
  }

  // From version 150050 on a unit is filed by its id. Before that a whole unit record stood in its
  // place, written here with empty values and a factor of 1; the id given is then not used.
  void Unit(int32_t id) {
    if (v_ >= 150050) {
      Long(id);
      return;
    }
    Long(0).Long(0).Long(0).Long(0).Long(0).Text("").Text("").Double(1);
  }
  // The order of the lines is the order in the data, and a condition on the wrong side of its
  // version shifts all that follows. Version 304, for example, gets ten longs and two texts, while
  // 190010 gets one short, six longs and two texts.
  void DisplayAttributes() {
    if (v_ >= 88001) Short(0);
    if (v_ < 303) Long(0);
    Long(0);  // colour
    Long(0);  // standard line type
    if (v_ < 150050) Long(0);
    Text("");
    if (v_ < 88001) Long(0);
    if (v_ >= 303) Long(0);
    Long(1000);  // scale
    if (v_ < 88001) Long(0);
    if (v_ < 302) {
      Long(0).Long(0);
    } else {
      Long(0);
      if (v_ < 88001) Long(0);
    }
    if (v_ < 303) Text("").Text("").Text("");
    Text("");
    if (v_ >= 303) Long(0);
  }
  // A leading 1 and two sets of display attributes; the larger records below are built from this
  // group, so a change here reaches all of them.
  void ReportAttributes() {
    Long(1);
    DisplayAttributes();
    DisplayAttributes();
  }
  // The single-record report: chassis flags 0 and 4, body flags 1 and 2.
  void LegacyReport(const std::string& title) {
    Long(2).Long(1);
    if (v_ < 303) Text("").Text("").Text("");
    Text("").Text(title).Text("");
    const auto offsets = [this] {
      if (v_ >= 301) Long(0).Text("");
    };
    // The envelope group is the same for chassis and body: one value with its attributes, then
    // twice two values with theirs. The symbols at the end have no such group.
    const auto envelopes = [this] {
      Long(0);
      ReportAttributes();
      for (int i = 0; i < 2; ++i) {
        Long(0).Long(0);
        ReportAttributes();
      }
    };
    Long(0).Long(0).Long(4);  // no chassis units; the chassis flags
    offsets();
    ReportAttributes();
    Long(0);
    ReportAttributes();
    ReportAttributes();
    envelopes();
    // The two body flags, 1 and 2, meet again in the version 304 test, where the converted outline
    // flags are (1 & 3) | 2 = 3.
    Long(0).Long(1).Long(2);  // no body outlines; the body flags
    offsets();
    ReportAttributes();
    Long(0);
    ReportAttributes();
    ReportAttributes();
    envelopes();
    Long(0).Long(0).Long(0);  // no symbol outlines; size and flags
    offsets();
    ReportAttributes();
    Long(0);
    ReportAttributes();
  }
  // The path display record.
  void PathDisplay() {
    if (v_ >= 80300) Long(0);
    Long(0);
    // Only versions before 305 hold these two blocks. Each has five longs and four doubles, 20 +
    // 32 bytes, so 104 bytes disappear from the record at 305.
    if (v_ < 305)
      for (int d = 0; d < 2; ++d) Long(0).Long(0).Long(0).Long(0).Long(0).Double(0).Double(0).Double(0).Double(0);
    Text("");
    ReportAttributes();
    ReportAttributes();
    // Version 80300 adds two attribute groups here, which makes eight in the record where there
    // were six.
    if (v_ >= 80300) {
      ReportAttributes();
      Long(0);
      ReportAttributes();
      Long(0).Long(0).Long(0);
    }
    for (int i = 0; i < 4; ++i) ReportAttributes();
  }
  // A model of the drawing (no calculated values).
  void Model() {
    // Written at two places in the model. Before version 303 it is empty, from 303 to 702 it has
    // two values, and from 703 on just the second.
    const auto mode = [this] {
      if (v_ >= 303) {
        if (v_ < 703) Long(1);
        Long(0);
      }
    };
    mode();
    if (v_ >= 92200) Long(0);
    Long(0);
    if (v_ >= 303) Long(0).Long(0).Long(0);
    // A value that exists in a closed range of versions only. Version 392 is the last that holds
    // it and also the first with the nine values further down, so data of 392 has both.
    if (v_ >= 305 && v_ <= 392) Long(0);
    mode();
    Long(0);
    if (v_ >= 303) Long(0);
    Long(0).Long(0).Long(0);
    if (v_ >= 703) Long(0);
    // Two steering entries, as the settings hold them. Their units are filed by Unit and so change
    // from whole records to ids at version 150050.
    for (int i = 0; i < 2; ++i) {
      Long(0).Double(0);
      Unit(0);
      Double(0);
      Unit(0);
      if (v_ >= 305) Long(0).Long(0).Long(0).Long(0).Long(0);
      if (v_ >= 410) Long(0).Long(0).Long(0).Long(0);
    }
    if (v_ >= 392)
      for (int i = 0; i < 9; ++i) Long(0);
    if (v_ >= 802)
      for (int i = 0; i < 5; ++i) Long(0);
    if (v_ >= 80300) Long(0);
    if (v_ >= 305) Long(0);
  }

  // The fixed part, up to the sub-records.
  LegacyWriter& FixedPart() {
    // The version stands first, with its sign, because the reader needs it before it can tell any
    // of the layout. Before 160001 it is followed by a second copy and two texts.
    Long(version_);
    if (v_ < 160001) Long(version_).Text("").Text("");
    Text("Old host");
    if (v_ >= 80300) Long(0);
    if (v_ >= 80300 && v_ < 160001) Long(0);
    PathDisplay();
    // From version 305 on the default report has the newer form, here without sub-reports. Before
    // that it is the single-record report, which the reader has to convert.
    if (v_ >= 305) {
      Long(1);
      if (v_ >= 80300) Long(0);
      Long(1).Text("").Text("Default").Text("").Long(0);
    } else {
      LegacyReport("Old default");
    }
    Model();
    if (v_ < 87500) Long(0);
    Text("Old project").Text("");
    if (v_ >= 92200) Long(0);
    Unit(12);
    Double(unitsPerDrawingUnit);
    if (v_ >= 303) Double(drawingUnitsPerMasterUnit);
    for (int i = 0; i < 8; ++i) Unit(12);
    // Label heights are first filed at version 305. For older data the reader takes those of the
    // default drawing settings, which the version 304 test sets to values of its own.
    if (v_ >= 305) Long(2000000).Long(1000000);
    if (v_ >= 305 && v_ <= 392) Long(0);
    if (v_ >= 87500) Long(0);
    if (v_ >= 88000) Long(0).Text("");
    if (v_ >= 92300) {
      Short(0);
      Text("");
      Short(0);
    }
    Long(1).Long(1);
    // The driving convention, filed as 1. The field test puts 2 in the settings beforehand, so the
    // value changes from 2 to 1 exactly at version 675.
    if (v_ >= 675) Long(1);
    Long(0).Long(3).Long(0);
    if (v_ >= 420) Long(0);
    if (v_ >= 88000) Text("0").Text("SWP#");
    if (v_ >= 303) Long(0).Text("");
    // The last of the six, 6, is the animation image style that the field test expects from
    // version 751 on in place of the 5 it held.
    if (v_ >= 751) Long(1000).Long(1).Long(30000).Long(1).Long(1).Long(6);
    if (v_ >= 756) {
      for (int i = 0; i < 7; ++i) Long(0);
      // Version 756 brought the seven values above, and 85102 this one. In between, the reader has
      // to set the 3D blocks to their default, as nothing is filed for them.
      if (v_ >= 85102) Long(animation3DBlocks);
    }
    // Before version 392 the header of the vehicle pool is part of the fixed part and not a record
    // after it. The version 304 test finds its name, "Old pool", in the pool that was read.
    if (v_ < 392) LibraryHeader("Old pool");
    return *this;
  }

  // The vehicle pool's library header.
  void LibraryHeader(const std::string& name) {
    Long(1);
    if (v_ < 302) Long(0).Long(0).Long(0).Long(0).Long(0);
    Long(1).Long(20000101).Long(0).Text(name);
    if (v_ >= 305) Text("").Text("").Text("");
    Long(-1).Long(-1).Long(-1).Long(0);
    if (v_ >= 80300) Text("");
    if (v_ >= 85102) Text("").Text("");
    if (v_ >= 80300) Text("");
    // The library header repeats the version of the settings, sign included.
    Long(version_);  // DBFileVersion
    if (v_ < 80300) Text("");          // Notes
    if (v_ >= 180133) Text("");        // GUID
    Text("").Long(0).Long(1000);       // IDCode, Version, CurrentIDCounter
    if (v_ >= 420) Long(0);
    if (v_ >= 701) Long(-2);
  }

  // Like the other sub-records, a zone starts with the number of its kind and goes on with its
  // fields. No length is filed, so a reader that does not know a kind cannot tell where the next
  // record starts.
  LegacyWriter& Zone(int32_t id, const std::string& name) {
    Long(1262).Long(id).Text(name);
    return *this;
  }
  // A parking standard without sub-records, directly in the pool.
  LegacyWriter& ParkingStandard(int32_t id, const std::string& name) {
    Long(1251);
    if (v_ < 160001) Long(version_).Text("").Text("");  // version data
    Text("");
    if (v_ >= 80300) Long(0);
    if (v_ >= 80300 && v_ < 160001) Long(0);
    Long(0).Long(id).Text(name).Text("").Text("");  // parent, id, name, source, notes
    if (v_ >= 180133) Text("").Text("").Text("");
    if (v_ >= 150051) Text("");
    Unit(12);
    Long(0);  // construction flags
    if (v_ >= 80201)
      for (int i = 0; i < 4; ++i) NamedAttributes();  // the row lines
    // Bay numbers, curb bay numbers, wheel stops, meters, safety and privacy
    // posts, end and bend islands: each attributes and its values.
    for (int values : {5, 6, 7, 7, 5, 5, 9, 9}) {
      // One attribute group before the values of each of the eight parts. The counts add up to 53
      // values in all, so a wrong count would shift the records that follow this standard.
      NamedAttributes();
      for (int i = 0; i < values; ++i) Long(0);
    }
    for (int i = 0; i < 7; ++i) Long(0);  // no defaults
    Long(0);                              // no sub-records
    return *this;
  }
  // Close to DisplayAttributes but not the same layout: it starts with one more value from version
  // 675 on and has no cases for versions before 303. At 87499 it comes to eleven longs and two
  // texts.
  void NamedAttributes() {
    if (v_ >= 675) Long(0);
    if (v_ >= 88001) Short(0);
    Long(0);  // colour
    Long(0);  // standard line type
    if (v_ < 150050) Long(0);
    Text("");
    if (v_ < 88001) Long(0);
    Long(0).Long(1000);
    if (v_ < 88001) Long(0);
    Long(0);
    if (v_ < 88001) Long(0);
    Text("").Long(0);
  }
  LegacyWriter& Style(int32_t id) {
    // The kind 999 is the one FillSource uses, which no built-in style completes, so the
    // attributes found after a read are those that were filed.
    Long(750).Long(id).Long(999).Short(0).Short(0).Text("Style").Text("").Text("").Text("").Long(0);
    return *this;
  }
  LegacyWriter& Attribute(int32_t id) {
    Long(751).Long(id).Short(0).Short(0).Long(0x00FF00).Long(0).Long(1000).Text("").Long(0);
    // The hatch angle and spacing are filed from version 92200 on. For older data the reader
    // supplies 45000 and 500000, which differ from both values here.
    if (v_ >= 92200) Long(30000).Long(100000);
    Long(1);
    if (v_ < 150050) Long(0);
    Text("").Long(0).Long(1000).Long(0);
    return *this;
  }
  LegacyWriter& Surface(int32_t flags) {
    Long(343).Long(flags);
    return *this;
  }
  LegacyWriter& Arcady(double zoom) {
    Long(342).Long(1).Text("site.arc8");
    // The zoom level follows the path from version 90002 on; in older data the record ends with
    // the path, and the settings keep the level they had.
    if (v_ >= 90002) Double(zoom);
    return *this;
  }
  LegacyWriter& View(int32_t id, const std::string& name) {
    Long(426).Long(id).Text(name).Long(0).Long(0);
    // Fifteen doubles: three points or directions of three coordinates each, and six single values
    // such as clip distances and the view's size.
    for (int i = 0; i < 9 + 6; ++i) Double(0);
    return *this;
  }
  LegacyWriter& AnimationCommand() {
    Long(421).Long(0).Long(0).Long(0).Long(0).Double(0).Long(0).Text("").Double(0);
    if (v_ >= 755) Long(0);
    return *this;
  }
  // A current of 1 makes this the current animation of the settings. The paths, commands and other
  // records that belong to the animation are not nested in it but follow as records of their own.
  LegacyWriter& Animation(const std::string& title, int32_t current) {
    Long(420).Text(title).Long(current);
    if (v_ >= 755) Long(0).Long(300);
    return *this;
  }
  LegacyWriter& AnimationPath(int32_t id, int32_t pathId) {
    Long(422);
    // The path's number is filed from version 755 on. For older versions the id given is ignored,
    // and the reader numbers the path itself.
    if (v_ >= 755) Long(id);
    Long(pathId).Text("Run").Double(0).Double(0).Double(0).Long(0);
    if (v_ >= 88000) Text("Left");
    return *this;
  }
  LegacyWriter& AnimationDelay(double distance, double time) {
    Long(423).Double(distance).Double(time);
    return *this;
  }
  // A sub-report whose outline ids are the one given, then the 0 that ends
  // them.
  LegacyWriter& AnimationSubReport(int32_t type, int32_t outline) {
    Long(424).Long(type).Long(1).Long(4).Long(outline).Long(0);
    return *this;
  }
  LegacyWriter& LegacyMainReport(const std::string& title) {
    Long(501);
    LegacyReport(title);
    return *this;
  }
  // The end of the sub-records and, from 420 on, the trailer.
  std::vector<uint8_t> End(int32_t lastCheck = 86420) {
    // A 0 where the number of the next kind would stand ends the sub-records. Data before version
    // 420 stops there; later data adds the trailer, whose last value a test can choose in order to
    // spoil it.
    Long(0);
    if (v_ >= 420) Long(24680).Long(13579).Long(97531).Long(lastCheck);
    return bytes.bytes;
  }

 private:
  int32_t version_;
  int64_t v_;
};

class LegacySettingsTest : public DrawingSettingsFilingTest {
 protected:
  // The captured command line is cleared before the read, so a message found afterwards comes from
  // this read. The reader is local: a test that wants to know whether all bytes were used has to
  // make its own.
  int32_t Read(const std::vector<uint8_t>& bytes, int32_t settingsFile = 0) {
    ByteReader in(bytes, 0, 700);
    CommandLineCapture().clear();
    return ReadDrawingSettingsFromStream(&in.reader, u"DrawingSettings", target_, settingsFile);
  }
};

TEST_F(LegacySettingsTest, Version304ConvertsTheOldReportAndTakesTheDefaultLabelHeights) {
  // Both are set before the read, because the reader takes them while it reads data too old to
  // hold label heights.
  Settings->DefaultDrawingSettings.VehicleLabelHeight = 777000;
  Settings->DefaultDrawingSettings.PathLabelHeight = 333000;
  ASSERT_EQ(Read(LegacyWriter(304).FixedPart().LegacyMainReport("Old report").End()), 1);
  EXPECT_EQ(sCharString(target_->DefaultMainReportSettings.Title), u"Old default");
  // Body, chassis and symbols, then every other default sub-report,
  // switched off.
  const auto subReports = Records<SubReport_Header>(target_->DefaultMainReportSettings.SubReports);
  // The old report gives three sub-reports, and the rest up to the number of templates are added.
  // Bit 0 of the flags is the one that switches a sub-report on, so it must be clear from the
  // fourth on.
  ASSERT_EQ(subReports.size(), static_cast<size_t>(CountLListElements(&Settings->DefaultSubReportTemplates)));
  for (size_t i = 3; i < subReports.size(); ++i) EXPECT_EQ(subReports[i]->Flags & 1, 0) << i;
  EXPECT_EQ(subReports[0]->Header.StructID, kSubReportOutlineWithLoci);
  EXPECT_EQ(subReports[0]->ShapeGroupTypeID, -2);
  EXPECT_EQ(subReports[0]->DiscreteOutlineFlags, 3);  // (1 & 3) | 2
  EXPECT_EQ(subReports[1]->Header.StructID, kSubReportChassis);
  EXPECT_EQ(subReports[2]->Header.StructID, kSubReportSymbols);
  EXPECT_EQ(target_->VehicleLabelHeight, 777000);
  EXPECT_EQ(target_->PathLabelHeight, 333000);
  const auto reports = Records<MainReport>(target_->MainReports);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(sCharString(reports[0]->Title), u"Old report");
  // Fields of later versions take their defaults.
  EXPECT_EQ(std::u16string(target_->ProjectTitle), u"Old project");
  EXPECT_EQ(target_->PlotConstructionLines, 1);
  // Version 304 files neither this switch nor the base layer name below, so the values expected
  // here are the reader's defaults and not data.
  EXPECT_EQ(target_->UseHostDrawingSettings, 1);
  EXPECT_EQ(target_->LevelNumber, 0);
  EXPECT_EQ(std::u16string(target_->CorvaldPathBaseLayerName), u"SWP#");
  EXPECT_EQ(sCharString(target_->VehiclePool->General.Name), u"Old pool");
}

// At each version that first filed a field, and one below it: the record set
// is read to its last byte, and the field is read, keeps the value the
// settings held, or takes its default, as its version says.
TEST_F(LegacySettingsTest, EachFieldIsReadFromTheVersionThatFirstFiledIt) {
  // The versions come as neighbouring pairs on both sides of a change. At 85101, for example, the
  // 3D blocks take their default 0, and at 85102 the filed 2 is read; the image style changes from
  // 5 to 6 between 750 and 751.
  struct Case {
    int32_t Version;
    double DrawingUnitsPerMasterUnit;
    const char16_t* ScriptFileName;
    int32_t DrivingConvention, AnimationImageStyle, Animation3DBlocks, PlotConstructionLines, UseHostDrawingSettings,
        SurfaceFlags;
    double HudZoomLevel;
  };
  // Held before the read: 0.5, "kept.scr", 2, 5, 1, 0, 0, 9, 7.5. Filed by
  // the writer: 0, "", 1, 6, 2, 0, 0, 0, 2.5. Defaults: 3D blocks 0, plot 1,
  // host settings 1.
  const Case cases[] = {
      {302, 0.5, u"kept.scr", 2, 5, 0, 1, 1, 9, 7.5},    {303, 0, u"", 2, 5, 0, 1, 1, 9, 7.5},
      {392, 0, u"", 2, 5, 0, 1, 1, 9, 7.5},              {393, 0, u"", 2, 5, 0, 1, 1, 9, 7.5},
      {419, 0, u"", 2, 5, 0, 1, 1, 9, 7.5},              {420, 0, u"", 2, 5, 0, 1, 1, 9, 7.5},
      {674, 0, u"", 2, 5, 0, 1, 1, 9, 7.5},              {675, 0, u"", 1, 5, 0, 1, 1, 9, 7.5},
      {750, 0, u"", 1, 5, 0, 1, 1, 9, 7.5},              {751, 0, u"", 1, 6, 0, 1, 1, 9, 7.5},
      {755, 0, u"", 1, 6, 0, 1, 1, 9, 7.5},              {756, 0, u"", 1, 6, 0, 1, 1, 9, 7.5},
      {85101, 0, u"", 1, 6, 0, 1, 1, 9, 7.5},            {85102, 0, u"", 1, 6, 2, 1, 1, 9, 7.5},
      {87499, 0, u"", 1, 6, 2, 1, 1, 9, 7.5},            {87500, 0, u"", 1, 6, 2, 0, 1, 9, 7.5},
      {87999, 0, u"", 1, 6, 2, 0, 1, 9, 7.5},            {88000, 0, u"", 1, 6, 2, 0, 1, 0, 7.5},
      {90001, 0, u"", 1, 6, 2, 0, 1, 0, 7.5},            {90002, 0, u"", 1, 6, 2, 0, 1, 0, 2.5},
      {92199, 0, u"", 1, 6, 2, 0, 1, 0, 2.5},            {92200, 0, u"", 1, 6, 2, 0, 0, 0, 2.5},
      {92299, 0, u"", 1, 6, 2, 0, 0, 0, 2.5},            {92300, 0, u"", 1, 6, 2, 0, 0, 0, 2.5},
      {150049, 0, u"", 1, 6, 2, 0, 0, 0, 2.5},           {150050, 0, u"", 1, 6, 2, 0, 0, 0, 2.5},
      {-90001, 0, u"", 1, 6, 2, 0, 1, 0, 7.5},           {-90002, 0, u"", 1, 6, 2, 0, 1, 0, 2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Version);
    // The values are put back for each version, as the read before has replaced some of them.
    target_->DrawingUnitsPerMasterUnit = 0.5;
    CopyText(target_->ScriptFileName, kDrawingSettingsPathChars, u"kept.scr");
    target_->DrivingConvention = 2;
    target_->AnimationImageStyle = 5;
    // The held value 1, the filed 2 and the default 0 all differ, so the result tells which of the
    // three ways the reader took.
    target_->Animation3DBlocks = 1;
    target_->PlotConstructionLines = 0;
    target_->UseHostDrawingSettings = 0;
    target_->SurfaceFlags = 9;
    target_->HUD_ZoomLevel = 7.5;
    LegacyWriter writer(c.Version);
    writer.animation3DBlocks = 2;
    // The attribute comes straight after a style because it needs one to belong to. Both are here
    // so that their layouts too are read to the last byte at each version.
    writer.FixedPart().Arcady(2.5).Style(1005).Attribute(20007);
    ByteReader in(writer.End(), 0, 700);
    ASSERT_EQ(ReadDrawingSettingsFromStream(&in.reader, u"DrawingSettings", target_, 0), 1);
    EXPECT_EQ(in.Unread(), 0u);
    EXPECT_EQ(target_->DrawingUnitsPerMasterUnit, c.DrawingUnitsPerMasterUnit);
    EXPECT_EQ(std::u16string(target_->ScriptFileName), c.ScriptFileName);
    EXPECT_EQ(target_->DrivingConvention, c.DrivingConvention);
    EXPECT_EQ(target_->AnimationImageStyle, c.AnimationImageStyle);
    EXPECT_EQ(target_->Animation3DBlocks, c.Animation3DBlocks);
    EXPECT_EQ(target_->PlotConstructionLines, c.PlotConstructionLines);
    EXPECT_EQ(target_->UseHostDrawingSettings, c.UseHostDrawingSettings);
    EXPECT_EQ(target_->SurfaceFlags, c.SurfaceFlags);
    EXPECT_EQ(target_->HUD_ZoomLevel, c.HudZoomLevel);
  }
}

TEST_F(LegacySettingsTest, Version87499DropsARepeatedParkingStandard) {
  ASSERT_EQ(Read(LegacyWriter(87499)
                     .FixedPart()
                     .ParkingStandard(3, "Bays")
                     .ParkingStandard(3, "Bays again")
                     .ParkingStandard(4, "Lorry bays")
                     .End()),
            1);
  // The number decides, not the name: "Bays again" has number 3 like the standard before it and is
  // dropped, and the read goes on with number 4.
  const auto standards = Records<ParkingLayoutStandard>(target_->ParkingStandardPool->Items);
  ASSERT_EQ(standards.size(), 2u);
  EXPECT_EQ(sCharString(standards[0]->Name), u"Bays");
  EXPECT_EQ(standards[1]->ID, 4);

  // From 87500 on a repeated number is kept.
  ASSERT_EQ(Read(LegacyWriter(87500).FixedPart().ParkingStandard(3, "A").ParkingStandard(3, "B").End()), 1);
  // The target still held the two standards of the first read. A count of 2 and not 4 shows that a
  // read replaces the pool's contents.
  EXPECT_EQ(CountLListElements(&target_->ParkingStandardPool->Items), 2);
}

TEST_F(LegacySettingsTest, Version92199StyleAttributesGetTheOldHatch) {
  ASSERT_EQ(Read(LegacyWriter(92199).FixedPart().Style(1005).Attribute(20007).End()), 1);
  ReportingStyle* style = nullptr;
  for (ReportingStyle* candidate : Records<ReportingStyle>(target_->ReportingStyles))
    if (candidate->ID == 1005) style = candidate;
  ASSERT_NE(style, nullptr);
  auto* attribute = static_cast<StyleAttrib*>(style->Attribs.Head);
  ASSERT_NE(attribute, nullptr);
  // Nothing was filed for the hatch at this version; the angle and the spacing below come from the
  // reader.
  EXPECT_EQ(attribute->HatchAngle, 45000);
  EXPECT_EQ(attribute->HatchSpacing, 500000);
  EXPECT_EQ(attribute->RGB, 0x00FF00);

  ASSERT_EQ(Read(LegacyWriter(92200).FixedPart().Style(1005).Attribute(20007).End()), 1);
  for (ReportingStyle* candidate : Records<ReportingStyle>(target_->ReportingStyles)) {
    if (candidate->ID == 1005) {
      EXPECT_EQ(static_cast<StyleAttrib*>(candidate->Attribs.Head)->HatchAngle, 30000);
    }
  }
}

TEST_F(LegacySettingsTest, SurfaceConstructionFlagsOfVersion180141) {
  // A filed 0x104000 loses the bit 0x4000 at both versions and reads as 0x100000. A filed 0
  // differs: at 180141 it turns into 0x400000, while from 180142 on it is taken as it stands.
  struct Case {
    int32_t Version, Filed, Read;
  };
  const Case cases[] = {{180141, 0x104000, 0x100000}, {180141, 0, 0x400000}, {180142, 0x104000, 0x100000},
                        {180142, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Version);
    ASSERT_EQ(Read(LegacyWriter(c.Version).FixedPart().Surface(c.Filed).End()), 1);
    EXPECT_EQ(target_->SurfaceConstructionFlags, c.Read);
  }
}

TEST_F(LegacySettingsTest, BetaDataOfTheCurrentLayoutReadsLikeIt) {
  // The negative version is filed as it is, and the records follow the layout of 190010. The zoom
  // level shows that a field of a late version is read for it too.
  ASSERT_EQ(Read(LegacyWriter(-190010).FixedPart().Zone(5, "Beta zone").Arcady(2.5).End()), 1);
  ASSERT_EQ(CountLListElements(&target_->ParkingLayoutZones), 1);
  EXPECT_EQ(sCharString(static_cast<ParkingLayoutZone*>(target_->ParkingLayoutZones.Head)->Name), u"Beta zone");
  EXPECT_EQ(target_->HUD_ZoomLevel, 2.5);
}

TEST_F(LegacySettingsTest, NewerDataIsRefusedOnceWithItsMessageAndBeforeAnythingChanges) {
  CopyText(target_->ProjectTitle, kDrawingSettingsNameChars, u"Kept");
  const int32_t zones = CountLListElements(&target_->ParkingLayoutZones);
  // The data is the version and nothing else, four bytes. The refusal therefore has to come from
  // the version alone, before any other value is asked for.
  const std::vector<uint8_t> newer = RawBytes().Long(190011).bytes;
  EXPECT_EQ(Read(newer), kStatusNewerData);
  EXPECT_NE(CommandLineCapture().find(u"This drawing file contains data produced in a newer version"),
            std::u16string::npos);
  EXPECT_EQ(target_->HighestDataVersionSeen, 190011);
  // Refused silently from now on; the highest version seen keeps the larger.
  EXPECT_EQ(Read(RawBytes().Long(190020).bytes), kStatusNewerData);
  EXPECT_EQ(CommandLineCapture(), u"");
  // A lower version than the one before: the highest version seen has to stay at 190020.
  EXPECT_EQ(Read(newer), kStatusNewerData);
  EXPECT_EQ(target_->HighestDataVersionSeen, 190020);
  EXPECT_EQ(std::u16string(target_->ProjectTitle), u"Kept");
  EXPECT_EQ(CountLListElements(&target_->ParkingLayoutZones), zones);

  // A settings file says so in its own words.
  target_->IncompatibleData = 0;
  // IncompatibleData was cleared just above, since a drawing that is already refused prints
  // nothing and the other wording would not appear.
  EXPECT_EQ(Read(newer, 1), kStatusNewerData);
  EXPECT_NE(CommandLineCapture().find(u"Your Pathora settings file contains data produced in a newer version"),
            std::u16string::npos);
}

TEST_F(LegacySettingsTest, BetaAndEmptyVersionsAreRefused) {
  struct Case {
    int32_t Version;
    bool Message;
  };
  for (const Case& c : {Case{10, true}, Case{299, true}, Case{0, false}}) {
    SCOPED_TRACE(c.Version);
    // Both marks are cleared for each case. A drawing still marked by the case before would be
    // refused without a message, and with another status while IncompatibleData is set.
    target_->IncompatibleData = 0;
    target_->BetaDataFlag = 0;
    EXPECT_EQ(Read(RawBytes().Long(c.Version).bytes), -1);
    const bool printed = CommandLineCapture().find(u"beta release of Pathora") != std::u16string::npos;
    EXPECT_EQ(printed, c.Message);
    EXPECT_EQ(target_->BetaDataFlag, c.Message ? 1 : 0);
  }
}

TEST_F(LegacySettingsTest, AWrongTrailerFailsAndTheSettingsStayAsTheyWere) {
  // The capture has to exist before the read, whose two log entries are looked for below.
  testing_support::EventLogCapture log;
  CopyText(target_->ProjectTitle, kDrawingSettingsNameChars, u"Kept");
  const int32_t reports = CountLListElements(&target_->MainReports);
  const int32_t zones = CountLListElements(&target_->ParkingLayoutZones);
  // The address is kept, not the contents: a failed read must leave the very same pool object in
  // the settings.
  LibraryFileDetails* pool = target_->VehiclePool;

  // The trailer ends in 86421 where 86420 is expected. By then the project title and the zone have
  // been read, so the settings stay as they were only if nothing is handed over to them before the
  // trailer has been checked.
  EXPECT_EQ(Read(LegacyWriter(190010).FixedPart().Zone(5, "Lost").End(86421)), -1);
  EXPECT_NE(log.Text().find("Data is truncated"), std::string::npos);
  EXPECT_NE(log.Text().find("Data is corrupt"), std::string::npos);
  EXPECT_EQ(std::u16string(target_->ProjectTitle), u"Kept");
  EXPECT_EQ(CountLListElements(&target_->MainReports), reports);
  EXPECT_EQ(CountLListElements(&target_->ParkingLayoutZones), zones);
  EXPECT_EQ(target_->VehiclePool, pool);
}

TEST_F(LegacySettingsTest, RecordsThatNeedAnEarlierOneFail) {
  // The sets are complete and end in a correct trailer, so the -1 comes from the record itself: a
  // command without an animation here, an attribute without a style below.
  EXPECT_EQ(Read(LegacyWriter(190010).FixedPart().AnimationCommand().End()), -1);
  EXPECT_EQ(Read(LegacyWriter(190010).FixedPart().Attribute(20007).End()), -1);
  // A record kind that nobody reads cannot be passed over.
  EXPECT_EQ(Read(LegacyWriter(190010).FixedPart().Long(999).End()), -1);
}

// A delay or a sub-report belongs to the animation path read last, also when
// an animation without paths came between; only one with no path before it
// at all fails the read.
TEST_F(LegacySettingsTest, DelaysAndSubReportsBelongToThePathReadLast) {
  struct Case {
    const char* Name;
    // Adds the records of the case to a writer that already holds the fixed part; Read then gets
    // the finished set.
    std::function<void(LegacyWriter&)> Records;
    int32_t Status;
    std::vector<int32_t> PathsPerAnimation;
    size_t Delays, SubReports;  // on the first animation's path
  };
  const Case cases[] = {
      {"delay after a new animation",
       [](LegacyWriter& w) { w.Animation("A", 1).AnimationPath(101, 0).Animation("B", 0).AnimationDelay(12.5, 3); },
       1, {1, 0}, 1, 0},
      {"sub-report after a new animation",
       [](LegacyWriter& w) {
         w.Animation("A", 1).AnimationPath(101, 0).Animation("B", 0).AnimationSubReport(506, 11);
       },
       1, {1, 0}, 0, 1},
      {"delay in its own animation",
       [](LegacyWriter& w) { w.Animation("A", 1).AnimationPath(101, 0).AnimationDelay(12.5, 3).Animation("B", 0); },
       1, {1, 0}, 1, 0},
      {"delay with no path before it", [](LegacyWriter& w) { w.Animation("A", 1).AnimationDelay(12.5, 3); }, -1, {}, 0,
       0},
      {"sub-report with no path before it",
       [](LegacyWriter& w) { w.Animation("A", 1).Animation("B", 0).AnimationSubReport(506, 11); }, -1, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    LegacyWriter writer(190010);
    writer.FixedPart();
    c.Records(writer);
    ASSERT_EQ(Read(writer.End()), c.Status);
    // A refused set has no animations to compare, and its expected lists are empty.
    if (c.Status != 1) continue;
    const auto animations = Records<Animation>(target_->Animations);
    std::vector<int32_t> paths;
    for (Animation* animation : animations) paths.push_back(CountLListElements(&animation->Paths));
    // This also protects the lines below: both the first animation and its path must exist before
    // they are used.
    ASSERT_EQ(paths, c.PathsPerAnimation);
    const auto* path = static_cast<const AnimationPath*>(animations[0]->Paths.Head);
    const auto delays = Records<AnimationDelay>(path->Delays);
    const auto subReports = Records<AnimationSubReport>(path->SubReports);
    ASSERT_EQ(delays.size(), c.Delays);
    ASSERT_EQ(subReports.size(), c.SubReports);
    if (!delays.empty()) {
      EXPECT_EQ(delays[0]->Distance, 12.5);
      EXPECT_EQ(delays[0]->DelayTime, 3);
    }
    if (!subReports.empty()) {
      EXPECT_EQ(subReports[0]->SubReportType, 506);
      EXPECT_EQ(subReports[0]->OutlineOMID[0], 11);
      // The writer files one outline id and the 0 that ends them, so the second entry has to be 0.
      EXPECT_EQ(subReports[0]->OutlineOMID[1], 0);
    }
  }
}

TEST_F(LegacySettingsTest, OfTwoViewsWithOneNumberTheFirstStays) {
  ASSERT_EQ(Read(LegacyWriter(190010).FixedPart().View(4, "First").View(4, "Second").View(5, "Other").End()), 1);
  const auto views = Records<AnimationView>(target_->AnimationViews);
  // "Second" has the number 4 that "First" already took and is dropped, but its fields still have
  // to be read so that "Other" is found after it.
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(sCharString(views[0]->Name), u"First");
  EXPECT_EQ(sCharString(views[1]->Name), u"Other");
}

TEST_F(LegacySettingsTest, BeforeVersion503TheMasterUnitsScaleTheUnitsPerDrawingUnitForTheHostThatAsks) {
  // Host 5 asks for the scaling and host 1 does not. At version 502 host 5 turns 2.0 and 3.0 into
  // 6.0, while at 503 the filed 2.0 stays; without master units 0.5 is raised to 1.0 and 2.0 is
  // left alone.
  struct Case {
    int32_t Host, Version;
    double UnitsPerDrawingUnit, DrawingUnitsPerMasterUnit, Read;
  };
  const Case cases[] = {
      {5, 502, 2.0, 3.0, 6.0},  // multiplied
      {5, 502, 0.5, 0.0, 1.0},  // without master units: at least 1
      {5, 502, 2.0, 0.0, 2.0},  {5, 503, 2.0, 3.0, 2.0}, {5, 503, 0.5, 0.0, 0.5},
      {1, 502, 2.0, 3.0, 2.0},  {1, 502, 0.5, 0.0, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.Host) + " " + std::to_string(c.Version) + " " +
                 std::to_string(c.UnitsPerDrawingUnit) + " " + std::to_string(c.DrawingUnitsPerMasterUnit));
    // The reader looks at the running host and not at one named in the data, so the code has to be
    // set before the read.
    Settings->HostProductCode = c.Host;
    LegacyWriter writer(c.Version);
    writer.unitsPerDrawingUnit = c.UnitsPerDrawingUnit;
    writer.drawingUnitsPerMasterUnit = c.DrawingUnitsPerMasterUnit;
    ASSERT_EQ(Read(writer.FixedPart().End()), 1);
    EXPECT_EQ(target_->UnitsPerDrawingUnit, c.Read);
    // The scaling changes only the units per drawing unit; the master units come back as they were
    // filed.
    EXPECT_EQ(target_->DrawingUnitsPerMasterUnit, c.DrawingUnitsPerMasterUnit);
  }
}

TEST_F(LegacySettingsTest, BeforeVersion755AnimationPathsAreNumberedFromTheAnimationsCounter) {
  ASSERT_EQ(Read(LegacyWriter(751)
                     .FixedPart()
                     .Animation("First", 1)
                     .AnimationPath(0, 0)
                     .AnimationPath(0, 0)
                     .Animation("Second", 0)
                     .AnimationPath(0, 0)
                     .End()),
            1);
  const auto animations = Records<Animation>(target_->Animations);
  ASSERT_EQ(animations.size(), 2u);
  EXPECT_EQ(target_->CurrentAnimation, animations[0]);
  struct Expected {
    int32_t Counter;
    std::vector<int32_t> PathIDs;
  };
  // Each animation counts for itself from 101 on. The two paths of the first get 101 and 102, the
  // one of the second gets 101 again, and the counter stays at the last number given out.
  const Expected expected[] = {{102, {101, 102}}, {101, {101}}};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(animations[i]->CurrentIDCounter, expected[i].Counter);
    std::vector<int32_t> ids;
    for (AnimationPath* path : Records<AnimationPath>(animations[i]->Paths)) ids.push_back(path->ID);
    EXPECT_EQ(ids, expected[i].PathIDs);
  }
}

TEST_F(LegacySettingsTest, ARecordSetWhoseVersionCannotBeReadEndsUnlogged) {
  // Two bytes are too few for the four of a version, so the first two cases end without a log
  // entry. A version of 0 can be read but is refused, and that is logged.
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    bool Logged;
  };
  const Case cases[] = {
      {"two bytes", {1, 2}, false},
      {"nothing", {}, false},
      {"version 0", RawBytes().Long(0).bytes, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new capture for each case, so an entry from one case cannot be found in the next.
    testing_support::EventLogCapture log;
    EXPECT_EQ(Read(c.Bytes), -1);
    EXPECT_EQ(log.Text().find("Data is corrupt") != std::string::npos, c.Logged);
  }
}

}  // namespace

}  // namespace db_drawing_settings_filing_test
}  // namespace
