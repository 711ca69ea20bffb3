/*
 * Follows drawing settings records from allocation through sharing and copying to release. The
 * records sit in one engine-wide list, are looked up by their owner database and carry a count of
 * holders, so the tests release what they allocate and many finish by checking that the list is
 * empty. The host is played by a few variables and slot functions: the fixture resets and installs
 * them, and a test sets the current database or settings before it allocates. Where the order of
 * freeing matters, an observer logs the struct id of each record as it goes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AirportStands.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "clay/CLAY_Settings.h"
#include "clay/CLAY_Text.h"
#include "db/DB_Library.h"
#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "Junctions.h"
#include "LineDetails.h"
#include "Parking.h"
#include "Paths.h"

using testing_support::EngineTest;

namespace {

constexpr char kTest[] = "DrawingSettingsTest";

// Made-up addresses that serve only as distinct keys. Nothing here reads through them.
void* const kDrawingA = reinterpret_cast<void*>(0xA000);
void* const kDrawingB = reinterpret_cast<void*>(0xB000);
void* const kDrawingC = reinterpret_cast<void*>(0xC000);

// The stand-in host: its working database, its current settings, the
// reference tests it was asked for, and what the junction module saw.
void* currentDatabase = nullptr;
DrawingSettings* currentSettings = nullptr;
std::vector<DrawingSettings*> xrefAsked;
std::vector<int32_t> released;  // struct ids in the order records are freed
// Negative, so it cannot be mistaken for one of the positive struct ids logged in the same vector.
constexpr int32_t kGeometryDropped = -1473;

void* CurrentDatabase() { return currentDatabase; }
DrawingSettings* CurrentSettings() { return currentSettings; }
// Notes which record the question was about and answers 0.
int32_t RecordXRef(DrawingSettings* settings) {
  xrefAsked.push_back(settings);
  return 0;
}
// Writes its marker into the log of freed records, so the moment of the geometry drop can be
// compared with the releases around it.
int32_t RecordGeometryDrop(DrawingSettings*) {
  released.push_back(kGeometryDropped);
  return 1;
}
// The id is read during the callback, while the record's header is still there, since the pointer
// is of no use afterwards.
void RecordRelease(const void* record) { released.push_back(HeaderOf(record)->StructID); }

class DrawingSettingsTest : public EngineTest {
 protected:
  // The base fixture goes first because the slots are stored in Settings. The variables outlive a
  // single test, so each test starts by clearing what the last one left.
  void SetUp() override {
    EngineTest::SetUp();
    currentDatabase = nullptr;
    currentSettings = nullptr;
    xrefAsked.clear();
    released.clear();
    StoreSlot<slot::GetCurrentCADDwgDatabasePtr>(Settings, CurrentDatabase);
    StoreSlot<slot::CurrentDrawingSettingsPtr>(Settings, CurrentSettings);
    StoreSlot<slot::IsXRefDrawing>(Settings, RecordXRef);
  }
  // Removes the observer even when a failed ASSERT left a test early, and before the base
  // teardown, so that its releases are not logged.
  void TearDown() override {
    SetReleaseObserverHook(nullptr);
    EngineTest::TearDown();
  }

  static int32_t ListCount() { return CountLListElements(&Settings->DrawingSettingsList); }
  // Only addresses are compared; settings itself is not read, so the question can be asked about a
  // record that may already be gone.
  static bool Listed(const DrawingSettings* settings) {
    for (void* s = Settings->DrawingSettingsList.Head; s; s = HeaderOf(s)->Next)
      if (s == settings) return true;
    return false;
  }
  // Builds a bare object of the given struct id, points it back at its drawing and appends it to
  // the drawing's objects, where the release of the settings will find it.
  static CorvaldCadEntity* AddObject(DrawingSettings* settings, int32_t kind) {
    // A path record is dropped as the path it is.
    const int32_t size = kind == kStructIdPathHeader ? sizeof(PathHeader) : sizeof(CorvaldCadEntity);
    auto* object = static_cast<CorvaldCadEntity*>(AllocateMemory(kind, size, kTest, __LINE__));
    object->HostData.DrawingSettings = settings;
    AddToLList(object, &settings->Objects);
    return object;
  }
};

TEST_F(DrawingSettingsTest, OneRecordPerDatabaseCountedPerHolder) {
  DrawingSettings* first = AllocateDrawingSettings(kDrawingA, 0);
  DrawingSettings* second = AllocateDrawingSettings(kDrawingA, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  // The second request for the same database creates nothing: it returns the existing record and
  // adds a holder, 1 + 1 = 2.
  EXPECT_EQ(first->UsedCounter, 2);
  EXPECT_EQ(first->OwnerDatabase, kDrawingA);
  EXPECT_EQ(first->ParentDatabase, kDrawingA);
  EXPECT_EQ(FindDrawingSettings(kDrawingA), first);

  // A release clears the caller's pointer and takes one holder off. The record stays listed until
  // the count reaches zero, so first is still valid here.
  ReleaseDrawingSettings(&second);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(FindDrawingSettings(kDrawingA), first);
  EXPECT_EQ(first->UsedCounter, 1);
  ReleaseDrawingSettings(&first);
  EXPECT_EQ(FindDrawingSettings(kDrawingA), nullptr);
  EXPECT_EQ(ListCount(), 0);

  // Looking up an unknown database must not create a record for it, hence the second count.
  EXPECT_EQ(FindDrawingSettings(kDrawingB), nullptr);
  EXPECT_EQ(ListCount(), 0);

  // A null database is the host's working one.
  currentDatabase = kDrawingC;
  DrawingSettings* working = AllocateDrawingSettings(nullptr, 0);
  EXPECT_EQ(working->OwnerDatabase, kDrawingC);
  ReleaseDrawingSettings(&working);
}

TEST_F(DrawingSettingsTest, DetachedRecordIsNeitherFoundNorReused) {
  DrawingSettings* old = AllocateDrawingSettings(kDrawingA, 0);
  old->IsDetached = 1;
  EXPECT_EQ(FindDrawingSettings(kDrawingA), nullptr);
  // The detached record still belongs to the same database, yet a new one is made beside it with
  // its own count of 1, so the list holds two.
  DrawingSettings* fresh = AllocateDrawingSettings(kDrawingA, 0);
  EXPECT_NE(fresh, old);
  EXPECT_EQ(fresh->UsedCounter, 1);
  EXPECT_EQ(ListCount(), 2);
  // Being detached does not keep a record alive; its last holder frees it as usual.
  ReleaseDrawingSettings(&old);
  ReleaseDrawingSettings(&fresh);
  EXPECT_EQ(ListCount(), 0);
}

TEST_F(DrawingSettingsTest, AttachedDrawingHoldsTheCurrentDrawingsSettings) {
  currentDatabase = kDrawingA;
  DrawingSettings* current = AllocateDrawingSettings(kDrawingA, 0);
  // The 1 asks for an attached drawing: its owner is drawing B, but its parent is the host's
  // working database, A. The link to the parent's settings counts as a holder, which takes current
  // from 1 to 2.
  DrawingSettings* attached = AllocateDrawingSettings(kDrawingB, 1);
  EXPECT_EQ(attached->ParentDatabase, kDrawingA);
  EXPECT_EQ(attached->ParentSettings, current);
  EXPECT_EQ(current->UsedCounter, 2);
  // The host was asked about the attached record alone, not about the one allocated with 0.
  ASSERT_EQ(xrefAsked.size(), 1u);
  EXPECT_EQ(xrefAsked[0], attached);
  // Freeing the attached record gives its link back, so current drops to 1 and stays with its
  // remaining holder.
  ReleaseDrawingSettings(&attached);
  EXPECT_EQ(current->UsedCounter, 1);
  ReleaseDrawingSettings(&current);
  EXPECT_EQ(ListCount(), 0);
}

TEST_F(DrawingSettingsTest, RecordMadeAfterItsAttachedDrawingsCountsTheirLinks) {
  currentDatabase = kDrawingA;
  // The reverse order: no settings exist yet for the parent database and the host offers none, so
  // the link starts out null.
  DrawingSettings* attached = AllocateDrawingSettings(kDrawingB, 1);
  EXPECT_EQ(attached->ParentSettings, nullptr);
  // Allocating the parent afterwards fills in the waiting link and counts it: one for this caller
  // and one for the attached drawing, 2 in all.
  DrawingSettings* parent = AllocateDrawingSettings(kDrawingA, 0);
  EXPECT_EQ(attached->ParentSettings, parent);
  EXPECT_EQ(parent->UsedCounter, 2);
  ReleaseDrawingSettings(&attached);
  // Giving up the link must not free the parent, which this test still holds.
  EXPECT_TRUE(Listed(parent));
  EXPECT_EQ(parent->UsedCounter, 1);
  ReleaseDrawingSettings(&parent);
  EXPECT_EQ(ListCount(), 0);
}

TEST_F(DrawingSettingsTest, ParentFromTheHostIsCountedToo) {
  DrawingSettings* other = AllocateDrawingSettings(kDrawingC, 0);
  currentDatabase = kDrawingA;
  // No record exists for working database A, so the link falls back on the host's current
  // settings, even though those belong to drawing C.
  currentSettings = other;
  DrawingSettings* attached = AllocateDrawingSettings(kDrawingB, 1);
  EXPECT_EQ(attached->ParentSettings, other);
  EXPECT_EQ(other->UsedCounter, 2);
  ReleaseDrawingSettings(&attached);
  EXPECT_TRUE(Listed(other));
  EXPECT_EQ(other->UsedCounter, 1);

  // Settings that are not in the list (the defaults) are never linked.
  currentSettings = &Settings->DefaultDrawingSettings;
  attached = AllocateDrawingSettings(kDrawingB, 1);
  EXPECT_EQ(attached->ParentSettings, nullptr);
  ReleaseDrawingSettings(&attached);
  ReleaseDrawingSettings(&other);
  EXPECT_EQ(ListCount(), 0);
}

TEST_F(DrawingSettingsTest, NewerDataKeepsTheRecord) {
  DrawingSettings* settings = AllocateDrawingSettings(kDrawingA, 0);
  // A second pointer to the record, because the release clears the one it is given and the test
  // must still look at the record afterwards.
  DrawingSettings* holder = settings;
  settings->IncompatibleData = 1;
  ReleaseDrawingSettings(&holder);
  EXPECT_EQ(holder, nullptr);
  // The count has reached zero, but the flag for incompatible data keeps the record in the list.
  EXPECT_TRUE(Listed(settings));
  EXPECT_EQ(settings->UsedCounter, 0);
  // With the flag off and one holder restored, the next release brings the count from 1 to 0 and
  // frees the record normally.
  settings->IncompatibleData = 0;
  settings->UsedCounter = 1;
  ReleaseDrawingSettings(&settings);
  EXPECT_EQ(ListCount(), 0);
}

TEST_F(DrawingSettingsTest, ReleaseIgnoresClearedPointersAndRecordsInRelease) {
  DrawingSettings* none = nullptr;
  EXPECT_EQ(ReleaseDrawingSettings(&none), 1);
  EXPECT_EQ(ReleaseDrawingSettings(nullptr), 1);
  DrawingSettings* settings = AllocateDrawingSettings(kDrawingA, 0);
  DrawingSettings* holder = settings;
  settings->ReleaseInProgress = 1;
  // While a release is under way, another one reports success and changes nothing: neither the
  // pointer nor the count moves.
  EXPECT_EQ(ReleaseDrawingSettings(&holder), 1);
  EXPECT_EQ(holder, settings);
  EXPECT_EQ(settings->UsedCounter, 1);
  settings->ReleaseInProgress = 0;
  ReleaseDrawingSettings(&settings);
  EXPECT_EQ(ListCount(), 0);

  // The defaults are a part of Settings and not a counted record, so letting go of them only
  // clears the pointer.
  DrawingSettings* defaults = &Settings->DefaultDrawingSettings;
  EXPECT_EQ(ReleaseDrawingSettings(&defaults), 1);
  EXPECT_EQ(defaults, nullptr);
}

TEST_F(DrawingSettingsTest, NewRecordTakesTheDefaults) {
  Settings->ProductApplicationDataDir[0] = u'\0';
  ASSERT_EQ(SetSystemDefaults(1), 1);
  DrawingSettings& defaults = Settings->DefaultDrawingSettings;
  // A value the new record must not inherit. It makes the 0.0 expected below meaningful, while the
  // title shows that other defaults do carry over.
  defaults.DrawingUnitsPerMasterUnit = 3.0;
  CopyText(defaults.ProjectTitle, kDrawingSettingsNameChars, u"Ring road");

  DrawingSettings* settings = AllocateDrawingSettings(kDrawingA, 0);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->VehicleLabelHeight, 1000000);
  EXPECT_EQ(settings->PathLabelHeight, 500000);
  EXPECT_EQ(settings->DrawingUnits, defaults.DrawingUnits);
  EXPECT_EQ(settings->ReportingSpeedUnits, defaults.ReportingSpeedUnits);
  EXPECT_EQ(settings->LayeringConvention, 3);
  EXPECT_EQ(std::u16string(settings->CorvaldPathBaseLayerName), u"SWP#");
  EXPECT_EQ(std::u16string(settings->ProjectTitle), u"Ring road");
  EXPECT_EQ(settings->DefaultModelSettings.StorageInterval, 250000);
  EXPECT_EQ(settings->DrawingUnitsPerMasterUnit, 0.0);
  EXPECT_EQ(settings->Objects.Head, nullptr);
  EXPECT_EQ(CountLListElements(&settings->DefaultMainReportSettings.SubReports), 27 + 19);
  EXPECT_EQ(settings->DefaultPathGraphicSettings.PathAttributes.ReportFlags, 257);
  EXPECT_EQ(CountLListElements(&settings->LineWeights), 26);
  EXPECT_EQ(CountLListElements(&settings->LineTypes), 3);
  // The copied graphics use the record's own line types.
  EXPECT_EQ(settings->DefaultPathGraphicSettings.TowLineAttributes.Attributes[0].LineType->Header.Owner,
            &settings->LineTypes);

  ASSERT_NE(settings->ParkingStandardPool, nullptr);
  ASSERT_NE(settings->BoardingBridgePool, nullptr);
  ASSERT_NE(settings->JunctionStandardPool, nullptr);
  EXPECT_EQ(sCharString(settings->ParkingStandardPool->Name), u"Pool");
  EXPECT_EQ(sCharString(settings->BoardingBridgePool->Name), u"Pool");
  EXPECT_EQ(sCharString(settings->JunctionStandardPool->Name), u"Pool");
  ASSERT_NE(settings->VehiclePool, nullptr);
  // A new pool: named "Pool", its two default users, numbers from 1000 on.
  EXPECT_EQ(sCharString(settings->VehiclePool->General.Name), u"Pool");
  EXPECT_EQ(CountLListElements(&settings->VehiclePool->Users), 2);
  EXPECT_EQ(settings->VehiclePool->CurrentIDCounter, 1000);
  // Zones are numbered by the parking standard pool, whose own record took
  // its first number.
  ASSERT_EQ(CountLListElements(&settings->ParkingLayoutZones), 1);
  const auto* zone = static_cast<ParkingLayoutZone*>(settings->ParkingLayoutZones.Head);
  EXPECT_EQ(settings->ParkingStandardPool->ID, 1);
  EXPECT_EQ(zone->ID, 2);
  EXPECT_EQ(settings->ParkingStandardPool->IDCounter, 2);
  EXPECT_EQ(sCharString(zone->Name), u"(Unnamed)");
  ReleaseDrawingSettings(&settings);
}

// The log must show the drawing's objects first, then the junction geometry, and only after that
// the zones, the pool and the other lists.
TEST_F(DrawingSettingsTest, ReleaseFreesInOrder) {
  DrawingSettings* settings = AllocateDrawingSettings(kDrawingA, 0);
  ASSERT_EQ(AddMissingDefaultReportStyles(settings), 1);
  AddObject(settings, 203);
  AddObject(settings, 1500);
  AddObject(settings, 1506);
  StoreSlot<slot::DropJunctionGeometry>(Settings, RecordGeometryDrop);
  // The observer is set just before the release and removed right after it, so the log covers this
  // one release and nothing from the setup.
  SetReleaseObserverHook(RecordRelease);
  ReleaseDrawingSettings(&settings);
  SetReleaseObserverHook(nullptr);

  // Gives the position of the first entry with this id, or released.size() if there is none.
  auto first = [](int32_t id) { return std::find(released.begin(), released.end(), id) - released.begin(); };
  // Searches from the back. base() points one past the entry found, hence the extra - 1: for id 5
  // in {5, 7, 5} it is 3, giving position 2. An id that is absent gives -1.
  auto last = [](int32_t id) { return std::find(released.rbegin(), released.rend(), id).base() - released.begin() - 1; };
  const auto geometry = first(kGeometryDropped);
  // Stops here if the geometry was never dropped, because every comparison below is relative to
  // that position.
  ASSERT_LT(geometry, static_cast<long>(released.size()));
  for (int32_t object : {203, 1500, 1506}) EXPECT_LT(first(object), geometry) << object;
  EXPECT_GT(first(1262), geometry);  // zones
  EXPECT_GT(first(100), geometry);   // vehicle pool
  EXPECT_LT(first(100), first(1250));
  // Comparing the last of one id with the first of the next demands that a whole group is gone
  // before the following group begins.
  EXPECT_LT(last(1250), first(1400));
  EXPECT_LT(last(1400), first(1510));
  EXPECT_LT(last(1510), first(750));
  // The record with this id must go after everything else in the drawing.
  EXPECT_EQ(released.back(), 500);
  EXPECT_EQ(ListCount(), 0);
}

TEST_F(DrawingSettingsTest, PolylineRecordsGoWithTheirPolylines) {
  DrawingSettings* settings = AllocateDrawingSettings(kDrawingA, 0);
  auto* record = AllocateRecord<PolylineRecord>(kStructIdsPLine, kTest, __LINE__);
  ASSERT_NE(record, nullptr);
  // The vertices make the polyline allocate its vertex block; an empty one would give the test
  // nothing to look for.
  for (double x : {0.0, 1.0, 2.0}) ASSERT_NE(record->PLine.Add(x, x), nullptr);
  AddToLList(record, &settings->PolylineRecords);
  released.clear();
  SetReleaseObserverHook(RecordRelease);
  ReleaseDrawingSettings(&settings);
  SetReleaseObserverHook(nullptr);
  // The vertex block of the polyline goes, and before the record that held it.
  const auto block = std::find(released.begin(), released.end(), kStructIdsPLineVertexBuffer);
  const auto holder = std::find(released.begin(), released.end(), kStructIdsPLine);
  // Both ids must be in the log, otherwise the comparison of positions would be made against
  // end().
  ASSERT_NE(block, released.end());
  ASSERT_NE(holder, released.end());
  EXPECT_LT(block, holder);
}

TEST_F(DrawingSettingsTest, CopyReplacesReportsZonesAndStyles) {
  DrawingSettings& defaults = Settings->DefaultDrawingSettings;
  // Without the four built-in reports of the start.
  while (auto* report = static_cast<MainReport*>(defaults.MainReports.Head)) ReleaseMainReport(&report);
  // Two reports go into the defaults, so a new record starts out with two of its own.
  for (int32_t i = 0; i < 2; ++i)
    ASSERT_NE(AddMainReport(1, &defaults, nullptr, &defaults.MainReports.Head, &defaults.MainReports.Tail, nullptr),
              nullptr);
  DrawingSettings* settings = AllocateDrawingSettings(kDrawingA, 0);
  EXPECT_EQ(CountLListElements(&settings->MainReports), 2);
  // The record already has two reports from its allocation. Copying the same defaults again must
  // leave two; appending would give four.
  EXPECT_EQ(CopyDrawingSettings(settings, &defaults), 1);
  EXPECT_EQ(CountLListElements(&settings->MainReports), 2);

  DrawingSettings* source = AllocateDrawingSettings(kDrawingB, 0);
  ASSERT_EQ(AddMissingDefaultReportStyles(source), 1);
  // Drops the zone that a new record starts with, so that the source holds just the two named
  // below.
  auto* unnamed = static_cast<ParkingLayoutZone*>(source->ParkingLayoutZones.Head);
  DropParkingLayoutZone(&unnamed);
  for (int32_t id : {5, 6}) {
    ParkingLayoutZone* zone = NewParkingLayoutZone(source);
    // Replaces the number the zone was given, so the check further down can tell a copied number
    // from a newly assigned one.
    zone->ID = id;
    CopyTosChar(kTest, __LINE__, &zone->Name, id == 5 ? u"North" : u"South");
  }
  EXPECT_EQ(CopyDrawingSettings(settings, source), 1);
  // Two zones and not three: the unnamed zone the target had from its own allocation is gone.
  ASSERT_EQ(CountLListElements(&settings->ParkingLayoutZones), 2);
  const auto* north = static_cast<ParkingLayoutZone*>(settings->ParkingLayoutZones.Head);
  EXPECT_EQ(north->ID, 5);
  EXPECT_EQ(sCharString(north->Name), u"North");
  EXPECT_EQ(CountLListElements(&settings->ReportingStyles), 6);
  EXPECT_EQ(CountLListElements(&settings->MainReports), 2);

  // The copied styles use the copy's line types and line weights, so they
  // outlive the source.
  ReleaseDrawingSettings(&source);
  // The source has been released by now, so a style still pointing at its line types or line
  // weights would dangle. Checking the Owner of each shows that it belongs to the list in the
  // copy.
  for (void* s = settings->ReportingStyles.Head; s; s = HeaderOf(s)->Next)
    for (void* a = static_cast<ReportingStyle*>(s)->Attribs.Head; a; a = HeaderOf(a)->Next) {
      const auto* attribute = static_cast<StyleAttrib*>(a);
      // A style attribute may have no line type or no line weight, and such gaps are skipped.
      if (attribute->LineType) {
        EXPECT_EQ(attribute->LineType->Header.Owner, &settings->LineTypes);
      }
      if (attribute->LineWeight) {
        EXPECT_EQ(attribute->LineWeight->Header.Owner, &settings->LineWeights);
      }
    }
  ReleaseDrawingSettings(&settings);
  while (auto* report = static_cast<MainReport*>(defaults.MainReports.Head)) ReleaseMainReport(&report);
  EXPECT_EQ(ListCount(), 0);
}

// The copy takes the user-visible values and leaves the drawing's own
// scale, checks, surfaces, scripts, capacity link and table ids alone.
TEST_F(DrawingSettingsTest, CopyTakesTheUserVisibleValuesOnly) {
  DrawingSettings* source = AllocateDrawingSettings(kDrawingA, 0);
  DrawingSettings* copy = AllocateDrawingSettings(kDrawingB, 0);
  ASSERT_NE(source, nullptr);
  ASSERT_NE(copy, nullptr);
  // Names an integer field through a pointer to member, so one loop can set and check them all.
  // The flag tells whether the copy is expected to take the value.
  struct Field {
    const char* name;
    int32_t DrawingSettings::*member;
    bool copied;
  };
  const Field ints[] = {
      {"VehicleLabelHeight", &DrawingSettings::VehicleLabelHeight, true},
      {"PathLabelHeight", &DrawingSettings::PathLabelHeight, true},
      {"UseHostDrawingSettings", &DrawingSettings::UseHostDrawingSettings, true},
      {"LevelNumber", &DrawingSettings::LevelNumber, true},
      {"LayeringConvention", &DrawingSettings::LayeringConvention, true},
      {"LayeringPromptMode", &DrawingSettings::LayeringPromptMode, true},
      {"AutoCheckScale", &DrawingSettings::AutoCheckScale, true},
      {"PlotConstructionLines", &DrawingSettings::PlotConstructionLines, true},
      {"PromptScale", &DrawingSettings::PromptScale, true},
      {"DrivingConvention", &DrawingSettings::DrivingConvention, true},
      {"AnimationSetViewAngle", &DrawingSettings::AnimationSetViewAngle, true},
      {"AnimationSetViewOnlyWhenNotDefined", &DrawingSettings::AnimationSetViewOnlyWhenNotDefined, true},
      {"AnimationViewAngle", &DrawingSettings::AnimationViewAngle, true},
      {"AnimationRevertOnClose", &DrawingSettings::AnimationRevertOnClose, true},
      {"AnimationPerspectiveMode", &DrawingSettings::AnimationPerspectiveMode, true},
      {"AnimationImageStyle", &DrawingSettings::AnimationImageStyle, true},
      {"AnimationHideAllLayersDuringAnimation", &DrawingSettings::AnimationHideAllLayersDuringAnimation, true},
      {"AnimationEnableAccelerationAndDeceleration", &DrawingSettings::AnimationEnableAccelerationAndDeceleration,
       true},
      {"AnimationAccelerateAtStartOfPath", &DrawingSettings::AnimationAccelerateAtStartOfPath, true},
      {"AnimationDecelerateAtEndOfPath", &DrawingSettings::AnimationDecelerateAtEndOfPath, true},
      {"AnimationAccelerateAndDecelerateAtPauses", &DrawingSettings::AnimationAccelerateAndDecelerateAtPauses, true},
      {"AnimationRateOfAcceleration", &DrawingSettings::AnimationRateOfAcceleration, true},
      {"AnimationRateOfDeceleration", &DrawingSettings::AnimationRateOfDeceleration, true},
      {"Animation3DBlocks", &DrawingSettings::Animation3DBlocks, true},
      {"SurfaceConstructionFlags", &DrawingSettings::SurfaceConstructionFlags, true},
      {"SignageSolution", &DrawingSettings::SignageSolution, true},
      {"LinageSolution", &DrawingSettings::LinageSolution, true},
      {"SkipScaleChecks", &DrawingSettings::SkipScaleChecks, false},
      {"SurfaceFlags", &DrawingSettings::SurfaceFlags, false},
      {"ScriptCommandChanged", &DrawingSettings::ScriptCommandChanged, false},
      {"ArcadyFlags", &DrawingSettings::ArcadyFlags, false},
      {"HighestTableID", &DrawingSettings::HighestTableID, false},
  };
  int32_t value = 1000;
  for (const Field& field : ints) {
    // The target starts at -1 and each source field gets its own number, 1001 for the first and
    // 1002 for the next. A field copied from the wrong neighbour therefore shows as a wrong
    // number, and one that must stay alone shows as -1.
    copy->*field.member = -1;
    source->*field.member = ++value;
  }
  // A different unit for each pointer.
  const int32_t ids[11] = {10, 11, 13, 20, 22, 23, 24, 31, 33, 41, 42};
  ScalingUnitDetails* unit[11] = {};
  for (size_t i = 0; i < 11; ++i) ASSERT_EQ(FindScalingUnitFromID(ids[i], &unit[i]), 1) << ids[i];
  ScalingUnitDetails* DrawingSettings::*units[] = {
      &DrawingSettings::DrawingUnits,          &DrawingSettings::LibraryUnits,
      &DrawingSettings::LibraryAngularUnits,   &DrawingSettings::LibrarySpeedUnits,
      &DrawingSettings::LibraryTimeUnits,      &DrawingSettings::LibraryPercentageUnits,
      &DrawingSettings::ReportingUnits,        &DrawingSettings::ReportingAngularUnits,
      &DrawingSettings::ReportingSpeedUnits,   &DrawingSettings::ReportingTimeUnits,
      &DrawingSettings::ReportingPercentageUnits};
  // Pairs units and ids by position. As no two entries share a unit, swapped pointers would be
  // noticed.
  for (size_t i = 0; i < 11; ++i) source->*units[i] = unit[i];
  source->UnitsPerDrawingUnit = 2.5;
  source->DrawingUnitsPerMasterUnit = 3.0;
  // Source and target differ here and in the zoom level, so 7.0 and 9.0 surviving the copy prove
  // that neither was touched.
  copy->DrawingUnitsPerMasterUnit = 7.0;
  source->HUD_ZoomLevel = 4.0;
  copy->HUD_ZoomLevel = 9.0;
  CopyText(source->Version.HostDetails, kHostDetailsChars, u"Host 5");
  CopyText(source->AnimationLayerName, kDrawingSettingsNameChars, u"ANIM");
  CopyText(source->CorvaldPathBaseLayerName, kDrawingSettingsNameChars, u"BASE#");
  CopyText(source->ProjectTitle, kDrawingSettingsNameChars, u"Ring road");
  CopyText(source->ProjectNotes, kDrawingSettingsNotesChars, u"Phase 2");
  CopyText(source->ScriptFileName, kDrawingSettingsPathChars, u"drive.scr");
  CopyTosChar(kTest, __LINE__, &source->SurfaceName, u"Ground");

  ASSERT_EQ(CopyDrawingSettings(copy, source), 1);
  // Counts through the same sequence again. It must step for every field, copied or not, to stay
  // level with the numbers handed out above.
  value = 1000;
  for (const Field& field : ints) {
    ++value;
    EXPECT_EQ(copy->*field.member, field.copied ? value : -1) << field.name;
  }
  // The pointers themselves are compared: both drawings refer to the same unit details.
  for (size_t i = 0; i < 11; ++i) EXPECT_EQ(copy->*units[i], unit[i]) << i;
  EXPECT_EQ(copy->UnitsPerDrawingUnit, 2.5);
  EXPECT_EQ(copy->DrawingUnitsPerMasterUnit, 7.0);
  EXPECT_EQ(copy->HUD_ZoomLevel, 9.0);
  EXPECT_EQ(std::u16string(copy->Version.HostDetails), u"Host 5");
  EXPECT_EQ(std::u16string(copy->AnimationLayerName), u"ANIM");
  EXPECT_EQ(std::u16string(copy->CorvaldPathBaseLayerName), u"BASE#");
  EXPECT_EQ(std::u16string(copy->ProjectTitle), u"Ring road");
  EXPECT_EQ(std::u16string(copy->ProjectNotes), u"Phase 2");
  // The script name and the surface name were set only in the source and must remain unset in the
  // target.
  EXPECT_EQ(std::u16string(copy->ScriptFileName), u"");
  EXPECT_EQ(copy->SurfaceName, nullptr);
  // Each drawing keeps a vehicle pool of its own; sharing one would leave two records releasing
  // it.
  EXPECT_NE(copy->VehiclePool, source->VehiclePool);
  ReleaseDrawingSettings(&source);
  ReleaseDrawingSettings(&copy);
  EXPECT_EQ(ListCount(), 0);
}

TEST_F(DrawingSettingsTest, MainReportsAreNumberedAboveTheHighest) {
  DrawingSettings* settings = AllocateDrawingSettings(kDrawingA, 0);
  // A reference, since the calls below pass the addresses of this list's own head and tail. The
  // reports a new record brings along are released first, so the numbering starts from an empty
  // list.
  LinkedList& reports = settings->MainReports;
  while (auto* report = static_cast<MainReport*>(reports.Head)) ReleaseMainReport(&report);
  MainReport* first = AddMainReport(1, settings, nullptr, &reports.Head, &reports.Tail, nullptr);
  EXPECT_EQ(first->ReportNumber, 1);
  // Raising the number by hand leaves a gap. The next report gets 7 + 1 = 8, so numbers follow the
  // highest in use and not the count of reports, which would give 2.
  first->ReportNumber = 7;
  MainReport* second = AddMainReport(1, settings, nullptr, &reports.Head, &reports.Tail, first);
  EXPECT_EQ(second->ReportNumber, 8);
  // Without the address of a list head there is nowhere to add the report, and the call returns
  // null.
  EXPECT_EQ(AddMainReport(1, settings, nullptr, nullptr, &reports.Tail, first), nullptr);
  ReleaseDrawingSettings(&settings);
}

}  // namespace
