// Junction design standards: the value getters, the linked pairs and the
// island's derived values, new standards and their copies, the pool copy,
// the lookups, the default standard of the ini and the validation of a file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "PathBuilder.h"
#include "JunctionAccessors.h"
#include "JunctionStandards.h"
#include "Slots.h"
#include "clay/CLAY_Ini.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Records.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_Junction.h"
#include "jtn/JTN_Linage.h"
#include "jtn/JTN_Standards.h"

namespace {

using testing_support::CommandLineCapture;
using testing_support::EngineTest;
using testing_support::U16;

constexpr char kFile[] = "JunctionStandardsTest";

std::u16string Text(const sChar* text) { return sCharString(text); }
void SetText(sChar** text, const char16_t* value) { CopyTosChar(kFile, __LINE__, text, value); }

DesignStandardsValue Value(int32_t bits, int32_t minimum, int32_t maximum, int32_t preferred) {
  return {bits, minimum, maximum, preferred};
}

// ---------------------------------------------------------------------------
// Values

TEST(DesignValues, TheSingleGettersReportOnlyTheNumbersWhoseBitIsSet) {
  const int context = 0;
  struct Case {
    const char* name;
    DesignStandardsValue value;
    int32_t which;
    int32_t result;
    double doubleTarget;  // from 7.5
    int32_t intTarget;    // from 99
  };
  const double half = 0.5;
  const Case cases[] = {
      {"default asked of a minimum only", Value(0x4, 10, 0, 30), 2, -1, 7.5, 0},
      {"minimum asked of a minimum only", Value(0x4, 10, 0, 30), 4, 1, 5.0, 5},
      {"maximum of all three", Value(0xE, 10, 20, 30), 8, 1, 10.0, 10},
      {"default of all three", Value(0xE, 10, 20, 30), 2, 1, 15.0, 15},
      {"another selector", Value(0xE, 10, 20, 30), 3, -1, 7.5, 0},
      {"no bit at all", Value(0x1, 10, 20, 30), 2, -1, 7.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double d = 7.5;
    int32_t i = 99;
    EXPECT_EQ(GetDesignStandardsValueDouble(&context, &c.value, c.which, &d, &half), c.result);
    EXPECT_EQ(GetDesignStandardsValueInt(&context, &c.value, c.which, &i, &half), c.result);
    EXPECT_EQ(d, c.doubleTarget);
    EXPECT_EQ(i, c.intTarget);
  }
}

TEST(DesignValues, ThePreferredValueIsTheDefaultElseTheMinimumElseTheMaximum) {
  const int context = 0;
  struct Case {
    DesignStandardsValue value;
    int32_t expected;
    int32_t result;
  };
  for (const Case& c : {Case{Value(0xE, 1, 2, 3), 3, 1}, Case{Value(0xC, 1, 2, 3), 1, 1},
                        Case{Value(0x8, 1, 2, 3), 2, 1}, Case{Value(0x0, 1, 2, 3), 0, -1}}) {
    SCOPED_TRACE(c.value.ValueBits);
    int32_t i = 77;
    double d = 77;
    const double scale = 10;
    EXPECT_EQ(GetDesignStandardsPreferredValueInt(&context, &c.value, &i), c.result);
    EXPECT_EQ(GetDesignStandardsPreferredValueDouble(&context, &c.value, &d, &scale), c.result);
    EXPECT_EQ(i, c.expected);
    EXPECT_EQ(d, c.expected * 10.0);
  }
}

TEST(DesignValues, TheTableGetterFillsSetValuesAndPassesOverSkippedAndUnknownEntries) {
  const DesignStandardsValue set = Value(0x2, 0, 0, 40);
  const DesignStandardsValue unset = Value(0x4, 5, 0, 40);
  double d[4] = {-1, -1, -1, -1};
  int32_t i[3] = {-1, -1, -1};
  const DesignStandardsValueRequest table[] = {
      {&set, 2, 2, &d[0], 0.5, 0},    // set: 20
      {&unset, 2, 2, &d[1], 0.5, 0},  // a double target of an unset value stays
      {&set, 2, 2, &d[2], 0.5, 1},    // skipped
      {&set, 3, 2, &d[3], 0.5, 0},    // an unknown kind
      {&set, 1, 2, &i[0], 0.5, 0},    // an int target takes the value unscaled
      {&unset, 1, 2, &i[1], 0.5, 0},  // an int target of an unset value is 0
      {&set, 1, 2, &i[2], 0.5, 1},    // skipped
      {nullptr, 0, 0, nullptr, 0, 0},
  };
  EXPECT_EQ(GetDesignStandardsValues(table), 1);
  EXPECT_EQ(GetDesignStandardsValues(nullptr), 1);
  EXPECT_EQ(d[0], 20.0);
  EXPECT_EQ(d[1], -1.0);
  EXPECT_EQ(d[2], -1.0);
  EXPECT_EQ(d[3], -1.0);
  EXPECT_EQ(i[0], 40);
  EXPECT_EQ(i[1], 0);
  EXPECT_EQ(i[2], -1);
}

TEST(DesignValues, ALinkedPairFollowsItsRatioOrItsDistance) {
  DesignStandard_DistanceICRRatio pair{};
  pair.Ratio = Value(0x2, 0, 0, 250);
  pair.CalculateLinkedValue(40000000, true);
  EXPECT_EQ(pair.Distance.DefaultValue, 10000000);

  pair.Ratio = Value(0, 0, 0, 0);
  pair.Distance.ValueBits = 0x2;
  pair.CalculateLinkedValue(40000000, false);
  EXPECT_EQ(pair.Ratio.DefaultValue, 250);
  EXPECT_EQ(pair.Ratio.ValueBits & 0x2, 0x2);

  // The distance's default bit goes with it, cleared as well as set.
  pair.Distance.ValueBits = 0x4;
  pair.Ratio.ValueBits = 0x2 | 0x8;
  pair.SetRatioFormDistance(0);
  EXPECT_EQ(pair.Ratio.DefaultValue, 0);
  EXPECT_EQ(pair.Ratio.ValueBits, 0x8);
}

TEST(DesignValues, TheIslandsDerivedValuesFollowItsOthers) {
  DesignStandard_JunctionIsland island{};
  island.CentreIslandDiameter.DefaultValue = 20000000;
  island.ApronWidth.DefaultValue = 2000000;
  island.CurbOffset.DefaultValue = 500000;
  island.InsideLaneOffset.DefaultValue = 250000;
  for (int32_t k = 0; k < kCirculatoryLaneSlots; ++k) island.CirculatoryLaneWidth[k].DefaultValue = 1000000 + k;
  struct Case {
    int32_t lanes;
    int32_t width;
  };
  // 20 lanes count 16; none or fewer than none count no width.
  for (const Case& c : {Case{20, 16000000 + 120}, Case{3, 3000000 + 3}, Case{0, 0}, Case{-2, 0}}) {
    SCOPED_TRACE(c.lanes);
    island.CirculatoryLanes.DefaultValue = c.lanes;
    island.ApronDiameter = island.CirculatoryWidth = island.InscribedDiameter = Value(0, 0, 0, -9);
    ApplyJunctionIslandInvariants(&island);
    EXPECT_EQ(island.ApronDiameter.DefaultValue, 24000000);
    EXPECT_EQ(island.CirculatoryWidth.DefaultValue, c.width);
    EXPECT_EQ(island.InscribedDiameter.DefaultValue, 24000000 + 2 * (750000 + c.width));
    for (const DesignStandardsValue* v : {&island.ApronDiameter, &island.CirculatoryWidth, &island.InscribedDiameter})
      EXPECT_EQ(v->ValueBits, 0x2);
  }
}

// ---------------------------------------------------------------------------
// Records

class StandardsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    settings_ = &Settings->DefaultDrawingSettings;
  }
  JunctionStandard* Roundabout(LibraryStandardFile* file, void* parent, const char16_t* name) {
    JunctionStandard* s = NewJunctionStandard(file, kStructIdJunctionStandardRoundabout, parent, nullptr, nullptr);
    SetText(&s->Name, name);
    s->Type = kJunctionStandardTypeRoundabout;
    return s;
  }
  // A standard with one of everything it owns.
  JunctionStandard* Stocked(LibraryStandardFile* file) {
    JunctionStandard* s = Roundabout(file, nullptr, u"Stocked");
    s->Island.CirculatoryLanes = Value(0x2, 0, 0, 2);
    auto* vehicle = AllocateRecord<DesignStandard_DesignVehicle>(kStructIdDesignStandardVehicle, kFile, __LINE__);
    SetText(&vehicle->Name, u"Bus");
    vehicle->OverallWidth = 2550000;
    AddToLList(vehicle, &s->DesignVehicles.Vehicles);
    auto* location = AllocateRecord<DesignStandard_SignageLocation>(kStructIdDesignStandardSignageLocation, kFile,
                                                                    __LINE__);
    SetText(&location->Name, u"Give way");
    auto* sign = AllocateRecord<DesignStandard_Signage>(kStructIdDesignStandardSignage, kFile, __LINE__);
    SetText(&sign->Name, u"Plate");
    AddToLList(sign, &location->Signs);
    AddToLList(location, &s->JunctionSignageStandard.Locations);
    DesignStandard_Linage* marking = nullptr;
    NewLinageStandard(&marking, nullptr, kFile, __LINE__);
    SetText(&marking->Name, u"Edge");
    AddToLList(marking, &s->JunctionLinageStandard.Entries);
    SetText(&s->Description, u"Described");
    return s;
  }
  DrawingSettings* settings_ = nullptr;
};

TEST_F(StandardsTest, ANewRoundaboutStandardHasTheDefaultTextsArrowsAndNothingElseSet) {
  LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"Lib");
  JunctionStandard* s = NewJunctionStandard(file, kStructIdJunctionStandardRoundabout, nullptr, nullptr, nullptr);
  JunctionStandard* other = NewJunctionStandard(file, kStructIdJunctionStandardRoundabout, nullptr, nullptr, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Text(s->Name), u"Default Standard");
  EXPECT_EQ(Text(s->Source), u"Unknown");
  EXPECT_FALSE(Text(s->Notes).empty());
  EXPECT_FALSE(Text(s->GUID).empty());
  EXPECT_NE(Text(s->GUID), Text(other->GUID));
  EXPECT_EQ(file->CurrentStandard, s);
  const DesignStandard_JunctionArmLaneTurnArrows& a = s->LaneTurnArrows;
  EXPECT_EQ(a.OffsetFromIntersect.DefaultValue, 50000000);
  EXPECT_EQ(a.DistanceBeforeCrossWalk.DefaultValue, 25000000);
  EXPECT_EQ(a.DistanceAfterCrossWalk.DefaultValue, 5000000);
  EXPECT_EQ(a.Length.DefaultValue, 3500000);
  EXPECT_EQ(a.Width.DefaultValue, 1000000);
  EXPECT_EQ(a.Width.ValueBits, 0x2);
  EXPECT_EQ(std::vector<int>(a.TwoLaneArrowType, a.TwoLaneArrowType + 2), (std::vector<int>{3, 4}));
  EXPECT_EQ(std::vector<int>(a.ThreeLaneArrowType, a.ThreeLaneArrowType + 3), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(std::vector<int>(a.FourLaneArrowType, a.FourLaneArrowType + 4), (std::vector<int>{1, 0, 0, 2}));
  EXPECT_EQ(std::vector<int>(a.FiveLaneArrowType, a.FiveLaneArrowType + 5), (std::vector<int>{1, 0, 0, 2, 2}));
  EXPECT_EQ(s->Island.InscribedDiameter.ValueBits, 0);
  EXPECT_EQ(s->Arm.Entry.Lanes.ValueBits, 0);
  // An intersection standard gets no arrows; any other kind no standard.
  JunctionStandard* crossing =
      NewJunctionStandard(file, kStructIdJunctionStandardIntersection, nullptr, nullptr, nullptr);
  EXPECT_EQ(crossing->LaneTurnArrows.Width.ValueBits, 0);
  EXPECT_EQ(NewJunctionStandard(file, 1500, nullptr, nullptr, nullptr), nullptr);
  DropJunctionStandardFile(&file);
}

TEST_F(StandardsTest, ACopySharesNothingWithItsSourceAndOutlivesIt) {
  LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"Lib");
  LibraryStandardFile* other = NewJunctionStandardFile(nullptr, u"Other");
  JunctionStandard* source = Stocked(file);
  JunctionStandard* sameFile = NewJunctionStandard(file, 0, nullptr, nullptr, source);
  JunctionStandard* otherFile = NewJunctionStandard(other, 0, nullptr, nullptr, source);
  ASSERT_NE(sameFile, nullptr);
  ASSERT_NE(otherFile, nullptr);
  EXPECT_EQ(Text(sameFile->Name), u"Copy of Stocked");
  EXPECT_EQ(Text(otherFile->Name), u"Stocked");
  EXPECT_EQ(Text(sameFile->GUID), Text(source->GUID));
  EXPECT_NE(sameFile->GUID, source->GUID);
  EXPECT_EQ(sameFile->Header.StructID, kStructIdJunctionStandardRoundabout);
  EXPECT_NE(sameFile->ID, source->ID);
  // Kept as it always was: a copy has no region code.
  SetText(&source->RegionCode, u"GB");
  JunctionStandard* third = NewJunctionStandard(file, 0, nullptr, nullptr, source);
  EXPECT_EQ(third->RegionCode, nullptr);
  JunctionStandard* dropping = source;
  DropJunctionStandard(&dropping);
  EXPECT_EQ(dropping, nullptr);
  for (JunctionStandard* copy : {sameFile, otherFile}) {
    ASSERT_EQ(CountLListElements(&copy->DesignVehicles.Vehicles), 1);
    const auto* vehicle = static_cast<DesignStandard_DesignVehicle*>(copy->DesignVehicles.Vehicles.Head);
    EXPECT_EQ(Text(vehicle->Name), u"Bus");
    EXPECT_EQ(vehicle->OverallWidth, 2550000);
    ASSERT_EQ(CountLListElements(&copy->JunctionSignageStandard.Locations), 1);
    const auto* location =
        static_cast<DesignStandard_SignageLocation*>(copy->JunctionSignageStandard.Locations.Head);
    EXPECT_EQ(Text(location->Name), u"Give way");
    ASSERT_EQ(CountLListElements(&location->Signs), 1);
    EXPECT_EQ(Text(static_cast<DesignStandard_Signage*>(location->Signs.Head)->Name), u"Plate");
    ASSERT_EQ(CountLListElements(&copy->JunctionLinageStandard.Entries), 1);
    EXPECT_EQ(Text(static_cast<DesignStandard_Linage*>(copy->JunctionLinageStandard.Entries.Head)->Name), u"Edge");
    EXPECT_EQ(Text(copy->Description), u"Described");
  }
  DropJunctionStandardFile(&file);
  DropJunctionStandardFile(&other);
}

TEST_F(StandardsTest, DroppingTheCurrentStandardOrAGroupLeavesTheRestOfTheFile) {
  LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"Lib");
  JunctionStandard* first = Roundabout(file, nullptr, u"First");
  JunctionStandardGroup* group = NewJunctionStandardGroup(file, nullptr, u"Group");
  JunctionStandard* child = Roundabout(file, group, u"Child");
  EXPECT_EQ(file->CurrentStandard, first);
  EXPECT_EQ(child->Parent, group);
  EXPECT_EQ(child->ParentID, group->ID);
  DropJunctionStandard(&first);
  EXPECT_EQ(file->CurrentStandard, file->Items.Head);
  EXPECT_EQ(file->Items.Head, group);
  DropJunctionStandardGroup(&group);
  EXPECT_EQ(group, nullptr);
  EXPECT_EQ(child->Parent, nullptr);
  EXPECT_EQ(file->Items.Head, child);
  // An orphan is not found by path.
  EXPECT_EQ(FindRoundaboutStandard(file, u"", u"Child"), nullptr);
  DropJunctionStandardFile(&file);
}

// ---------------------------------------------------------------------------
// The pool

class PoolTest : public StandardsTest {
 protected:
  void SetUp() override {
    StandardsTest::SetUp();
    pool_ = NewJunctionStandardFile(settings_, nullptr);
    library_ = NewJunctionStandardFile(nullptr, u"Library");
    standard_ = Stocked(library_);
    CommandLineCapture().clear();
  }
  void TearDown() override {
    DropJunctionStandardFile(&pool_);
    DropJunctionStandardFile(&library_);
    StandardsTest::TearDown();
  }
  LibraryStandardFile* pool_ = nullptr;
  LibraryStandardFile* library_ = nullptr;
  JunctionStandard* standard_ = nullptr;
};

TEST_F(PoolTest, ANewPoolIsNamedPoolAndStaysOutOfTheLibraries) {
  EXPECT_EQ(Text(pool_->Name), u"Pool");
  EXPECT_EQ(pool_->Pool, 1);
  EXPECT_EQ(pool_->EditState, 3);
  EXPECT_EQ(pool_->Flags & 0x4, 0);
  EXPECT_EQ(pool_->Header.Owner, nullptr);
  EXPECT_EQ(library_->Header.Owner, &Settings->JunctionStandards);
}

TEST_F(PoolTest, ChoosingALibraryStandardTwiceCopiesItOnce) {
  JunctionStandard* first = CopyJunctionStandardToPool(settings_, pool_, standard_);
  JunctionStandard* second = CopyJunctionStandardToPool(settings_, pool_, standard_);
  ASSERT_NE(first, standard_);
  EXPECT_EQ(first->File, pool_);
  EXPECT_EQ(second, first);
  EXPECT_EQ(CountLListElements(&pool_->Items), 1);
  const std::string out = testing_support::U8(CommandLineCapture());
  EXPECT_NE(out.find("Junction Standard 'Stocked' copied from 'Library' to pool"), std::string::npos) << out;
  EXPECT_NE(out.find("Junction Standard 'Stocked' already in pool"), std::string::npos) << out;
}

TEST_F(PoolTest, ChoosingAStandardOfThePoolCopiesNothing) {
  JunctionStandard* inPool = CopyJunctionStandardToPool(settings_, pool_, standard_);
  CommandLineCapture().clear();
  EXPECT_EQ(CopyJunctionStandardToPool(settings_, pool_, inPool), inPool);
  EXPECT_EQ(CountLListElements(&pool_->Items), 1);
  EXPECT_NE(testing_support::U8(CommandLineCapture()).find("Junction Standard 'Stocked' selected from pool"),
            std::string::npos);
}

TEST_F(PoolTest, APoolCopyCarriesTheAccessOfItsSourceTheClockAndTheSourcesID) {
  struct Case {
    const char* name;
    int32_t sourceFlags;
    int32_t copyFlags;
  };
  const Case cases[] = {
      {"maker-locked", 0x1 | 0x4, 0x2 | 0x10},
      {"password-protected", 0x8, 0x10},
      {"a copy of a locked one", 0x2, 0x2},
      {"open", 0x100, 0x100},
  };
  services_.now = {2026, 1, 2, 3, 4, 5, 0};
  int32_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standard_->Flags = c.sourceFlags;
    // A different content for each case, so that each is copied.
    standard_->Island.ApronWidth.DefaultValue = ++n;
    JunctionStandard* copy = CopyJunctionStandardToPool(settings_, pool_, standard_);
    ASSERT_NE(copy, standard_);
    EXPECT_EQ(copy->Flags, c.copyFlags);
    EXPECT_EQ(copy->SourceID, standard_->ID);
    EXPECT_EQ(copy->CreatedTime, 1767323045);
    EXPECT_EQ(copy->ModifiedTime, 1767323045);
  }
  // Missing arguments give the standard back.
  EXPECT_EQ(CopyJunctionStandardToPool(nullptr, pool_, standard_), standard_);
  EXPECT_EQ(CopyJunctionStandardToPool(settings_, nullptr, standard_), standard_);
}

TEST_F(PoolTest, TheChecksumTellsContentsApart) {
  const int32_t before = JunctionStandardChecksum(standard_);
  EXPECT_EQ(JunctionStandardChecksum(nullptr), 0);
  struct Case {
    const char* name;
    void (*change)(JunctionStandard*);
  };
  const Case cases[] = {
      {"name", [](JunctionStandard* s) { SetText(&s->Name, u"Other"); }},
      {"GUID", [](JunctionStandard* s) { SetText(&s->GUID, u"{x}"); }},
      {"vehicle width",
       [](JunctionStandard* s) {
         static_cast<DesignStandard_DesignVehicle*>(s->DesignVehicles.Vehicles.Head)->OverallWidth += 1;
       }},
      {"island value", [](JunctionStandard* s) { s->Island.CentreIslandDiameter.MaxValue += 1; }},
      {"slip lane value", [](JunctionStandard* s) { s->SlipLanes[1].ExitRegions[2].GapLength.DefaultValue += 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JunctionStandard* copy = NewJunctionStandard(library_, 0, nullptr, nullptr, standard_);
    SetText(&copy->Name, u"Stocked");
    EXPECT_EQ(JunctionStandardChecksum(copy), before);
    c.change(copy);
    EXPECT_NE(JunctionStandardChecksum(copy), before);
    DropJunctionStandard(&copy);
  }
  // The checksum is the wrapping sum of one CRC-32 an item: renaming the
  // vehicle from "Bus" to "Coach" adds the CRC-32 of "Coach"'s UTF-16 bytes
  // (0xD8D3037F) and takes away that of "Bus" (0xABA1705F).
  JunctionStandard* renamed = NewJunctionStandard(library_, 0, nullptr, nullptr, standard_);
  SetText(&renamed->Name, u"Stocked");
  auto* vehicle = static_cast<DesignStandard_DesignVehicle*>(renamed->DesignVehicles.Vehicles.Head);
  ASSERT_NE(vehicle, nullptr);
  ASSERT_EQ(Text(vehicle->Name), u"Bus");
  SetText(&vehicle->Name, u"Coach");
  EXPECT_EQ(static_cast<uint32_t>(JunctionStandardChecksum(renamed)) - static_cast<uint32_t>(before),
            0xD8D3037Fu - 0xABA1705Fu);
  DropJunctionStandard(&renamed);
  // An intersection standard's values are not its content.
  JunctionStandard* crossing = NewJunctionStandard(library_, kStructIdJunctionStandardIntersection, nullptr,
                                                   nullptr, nullptr);
  const int32_t crossingSum = JunctionStandardChecksum(crossing);
  crossing->Island.ApronWidth.DefaultValue = 5;
  EXPECT_EQ(JunctionStandardChecksum(crossing), crossingSum);
}

// ---------------------------------------------------------------------------
// Attaching

TEST_F(PoolTest, AJunctionTakesItsStandardFromThePoolAndAResetRebuildsItsLists) {
  testing_support::PathDrawing drawing;
  DrawingSettings* settings = drawing.Settings();
  ASSERT_NE(settings->JunctionStandardPool, nullptr);
  CorvaldCadEntity* record = nullptr;
  ASSERT_EQ(CreateJunction(0, settings, &record, kJunctionKindRoundabout, nullptr), 1);
  Junction* junction = AsJunction(record);
  // A marking line naming the standard's entry, and one naming none.
  const auto* entry = static_cast<DesignStandard_Linage*>(standard_->JunctionLinageStandard.Entries.Head);
  Linage* named = nullptr;
  Linage* unnamed = nullptr;
  NewLinage(&named, nullptr, kFile, __LINE__);
  NewLinage(&unnamed, nullptr, kFile, __LINE__);
  named->StandardID = entry->ID;
  unnamed->StandardID = entry->ID + 1;
  AddToLList(named, &junction->Linage.Lines);
  AddToLList(unnamed, &junction->Linage.Lines);

  // Without reset: the pool's copy is attached and the lines find their
  // entries in it.
  ASSERT_EQ(ReplaceJunctionStandard(record, standard_, 0), 1);
  JunctionStandard* attached = junction->Standard;
  ASSERT_NE(attached, nullptr);
  EXPECT_EQ(attached->File, settings->JunctionStandardPool);
  EXPECT_EQ(junction->StandardID, attached->ID);
  EXPECT_EQ(named->Standard, attached->JunctionLinageStandard.Entries.Head);
  EXPECT_EQ(unnamed->Standard, nullptr);
  EXPECT_EQ(junction->DesignVehicles.Head, nullptr);

  // With reset: the lists go and the design vehicles come from the standard,
  // scaled to the drawing.
  settings->SettingsModified = 0;
  ASSERT_EQ(ReplaceJunctionStandard(record, attached, 1), 1);
  EXPECT_EQ(junction->Standard, attached);
  EXPECT_EQ(junction->Linage.Lines.Head, nullptr);
  ASSERT_EQ(CountLListElements(&junction->DesignVehicles), 1);
  const auto* vehicle = static_cast<JunctionDesignVehicle*>(junction->DesignVehicles.Head);
  EXPECT_EQ(Text(vehicle->Name), u"Bus");
  EXPECT_DOUBLE_EQ(vehicle->OverallWidth, 2550000 * CorvaldCadEntity::LengthScale(record));
  EXPECT_EQ(settings->SettingsModified, 1);
  EXPECT_EQ(ReplaceJunctionStandard(nullptr, attached, 0), -1);
  EXPECT_EQ(ReplaceJunctionStandard(record, nullptr, 0), -1);
  EXPECT_EQ(DropJunction(&record), 1);

  // A roundabout made with a standard takes it, its island and its vehicles.
  ASSERT_EQ(CreateJunction(0, settings, &record, kJunctionKindRoundabout, attached), 1);
  auto* roundabout = static_cast<JunctionRoundabout*>(AsJunction(record));
  EXPECT_EQ(roundabout->Standard, attached);
  EXPECT_EQ(roundabout->CirculatoryLanes, 2);
  EXPECT_EQ(CountLListElements(&roundabout->DesignVehicles), 1);
  EXPECT_EQ(DropJunction(&record), 1);
}

// ---------------------------------------------------------------------------
// Lookups

TEST_F(PoolTest, AStandardFoundByGUIDIsARoundaboutStandardCopiedIntoThePool) {
  SetText(&standard_->GUID, u"{G}");
  standard_->Flags = 0x1 | 0x8;
  // An intersection standard of the same GUID, earlier in a library, is
  // never the answer.
  LibraryStandardFile* early = NewJunctionStandardFile(nullptr, u"Early");
  AddToLListStart(early, &Settings->JunctionStandards);
  JunctionStandard* crossing = NewJunctionStandard(early, kStructIdJunctionStandardIntersection, nullptr, nullptr,
                                                   nullptr);
  SetText(&crossing->GUID, u"{G}");
  // The drawing's pool is the test's for the while.
  struct Lend {
    DrawingSettings* settings;
    LibraryStandardFile* own;
    ~Lend() { settings->JunctionStandardPool = own; }
  } lend{settings_, settings_->JunctionStandardPool};
  settings_->JunctionStandardPool = pool_;
  JunctionStandard* found = FindJunctionStandardFromGUID(settings_, u"{G}", 0);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->File, pool_);
  EXPECT_EQ(found->Header.StructID, kStructIdJunctionStandardRoundabout);
  EXPECT_EQ(found->Flags & (0x1 | 0x2 | 0x8 | 0x10), 0x2 | 0x10);
  // Now the pool has it.
  EXPECT_EQ(FindJunctionStandardFromGUID(settings_, u"{G}", 0), found);
  EXPECT_EQ(CountLListElements(&pool_->Items), 1);
  EXPECT_EQ(FindJunctionStandardFromGUID(settings_, u"{none}", 0), nullptr);
  DropJunctionStandardFile(&early);
}

// A standard fetched by GUID is never locked or protected in the pool: it
// is marked as the copy of a locked (0x2) or protected (0x10) one, and the
// marks its source carries stay; other bits are copied.
TEST_F(PoolTest, AStandardFetchedByGUIDIsMarkedAsTheCopyOfALockedOrProtectedOne) {
  struct Case {
    const char16_t* guid;
    int32_t sourceFlags;
    int32_t copyFlags;
  };
  const Case cases[] = {
      {u"{maker-locked}", 0x1, 0x2 | 0x10},
      {u"{protected}", 0x8, 0x10},
      {u"{a copy of a locked one}", 0x2, 0x2},
      {u"{a copy of a protected one}", 0x10, 0x10},
      {u"{open, without full access}", 0x4, 0x4},
  };
  struct Lend {
    DrawingSettings* settings;
    LibraryStandardFile* own;
    ~Lend() { settings->JunctionStandardPool = own; }
  } lend{settings_, settings_->JunctionStandardPool};
  settings_->JunctionStandardPool = pool_;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing_support::U8(c.guid));
    JunctionStandard* source = Roundabout(library_, nullptr, u"Fetched");
    SetText(&source->GUID, c.guid);
    source->Flags = c.sourceFlags;
    JunctionStandard* found = FindJunctionStandardFromGUID(settings_, c.guid, 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->File, pool_);
    EXPECT_EQ(found->Flags, c.copyFlags);
  }
}

// A standard of the pool that hangs under nothing has no way up to the pool:
// choosing it finds it among the pool's standards and copies nothing.
TEST_F(PoolTest, ChoosingAPoolStandardWithoutAParentFindsItInThePool) {
  JunctionStandard* inPool = CopyJunctionStandardToPool(settings_, pool_, standard_);
  ASSERT_EQ(inPool->File, pool_);
  inPool->ParentID = 0;
  CommandLineCapture().clear();
  EXPECT_EQ(CopyJunctionStandardToPool(settings_, pool_, inPool), inPool);
  EXPECT_EQ(CountLListElements(&pool_->Items), 1);
  EXPECT_NE(testing_support::U8(CommandLineCapture()).find("Junction Standard 'Stocked' already in pool"),
            std::string::npos)
      << testing_support::U8(CommandLineCapture());
}

TEST_F(StandardsTest, StandardsAreFoundByGroupPathAndName) {
  LibraryStandardFile* none = NewJunctionStandardFile(nullptr, u"Empty");
  NewJunctionStandard(none, kStructIdJunctionStandardIntersection, nullptr, nullptr, nullptr)->Type = 21;
  LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"File");
  JunctionStandardGroup* top = NewJunctionStandardGroup(file, nullptr, u"Top");
  JunctionStandardGroup* sub = NewJunctionStandardGroup(file, top, u"Sub");
  JunctionStandard* plain = NewJunctionStandard(file, kStructIdJunctionStandardRoundabout, nullptr, nullptr, nullptr);
  JunctionStandard* first = Roundabout(file, nullptr, u"First");
  JunctionStandard* deep = Roundabout(file, sub, u"Deep");
  struct Case {
    const char16_t* path;
    const char16_t* name;
    JunctionStandard* expected;
  };
  // A standard of another Type than 20 is passed over.
  EXPECT_EQ(plain->Type, 20);
  plain->Type = 0;
  const Case cases[] = {
      {u"", u"", first},
      {u"File|Top|Sub", u"", deep},
      {u"", u"Deep", deep},
      {u"File|Top", u"Deep", nullptr},
      {u"file|top|sub", u"Deep", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing_support::U8(std::u16string(c.path) + u"/" + c.name));
    EXPECT_EQ(FindRoundaboutStandard(nullptr, c.path, c.name), c.expected);
  }
  sChar* text = nullptr;
  EXPECT_EQ(GetRoundaboutStandardFullSource(deep, &text, u"|"), 1);
  EXPECT_EQ(Text(text), u"File|Top|Sub");
  EXPECT_EQ(GetRoundaboutStandardSourceDocument(deep, &text), 1);
  EXPECT_EQ(Text(text), u"Sub");
  EXPECT_EQ(GetRoundaboutStandardSourceDocument(first, &text), 1);
  EXPECT_EQ(Text(text), u"File");
  SetText(&deep->GUID, u"FILE");
  EXPECT_EQ(GetRoundaboutStandardFullSource(deep, &text, u"|"), 1);
  EXPECT_EQ(Text(text), u"US Federal Highways Administration");
  EXPECT_EQ(GetRoundaboutStandardSourceDocument(deep, &text), 1);
  EXPECT_EQ(Text(text), u"US Federal Highways Administration");
  EXPECT_EQ(GetRoundaboutStandardFullSource(nullptr, &text, u"|"), -1);
  EXPECT_EQ(Text(text), u"");
  EXPECT_EQ(FindLibraryStandardItemByID(sub->ID, file), sub);
  EXPECT_EQ(FindLibraryStandardItemByID(999, file), nullptr);
  CopyTosChar(kFile, __LINE__, &text, nullptr);
  DropJunctionStandardFile(&file);
  DropJunctionStandardFile(&none);
}

// A name that is empty adds nothing to the group path, the file's as a
// group's: a standard is then found by the path of the names there are.
TEST_F(StandardsTest, TheGroupPathLeavesOutEmptyNames) {
  struct Case {
    const char16_t* file;
    const char16_t* top;
    const char16_t* sub;
    const char16_t* path;
  };
  const Case cases[] = {
      {u"File", u"Top", u"Sub", u"File|Top|Sub"},
      {u"", u"Top", u"Sub", u"Top|Sub"},
      {u"File", u"", u"Sub", u"File|Sub"},
      {u"", u"Top", u"", u"Top"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing_support::U8(std::u16string(c.path)));
    LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"Named");
    JunctionStandardGroup* top = NewJunctionStandardGroup(file, nullptr, u"Named");
    JunctionStandardGroup* sub = NewJunctionStandardGroup(file, top, u"Named");
    JunctionStandard* deep = Roundabout(file, sub, u"Deep");
    SetText(&file->Name, c.file);
    SetText(&top->Name, c.top);
    SetText(&sub->Name, c.sub);
    sChar* text = nullptr;
    EXPECT_EQ(GetRoundaboutStandardFullSource(deep, &text, u"|"), 1);
    EXPECT_EQ(Text(text), c.path);
    CopyTosChar(kFile, __LINE__, &text, nullptr);
    EXPECT_EQ(FindRoundaboutStandard(file, c.path, u"Deep"), deep);
    EXPECT_EQ(FindRoundaboutStandard(nullptr, c.path, u"Deep"), deep);
    DropJunctionStandardFile(&file);
  }
}

// The default standard of the system ini: a library file at a path under the
// run's root holding a roundabout standard, an intersection standard and a
// group, and the ini naming one of its items, in the ini file and in the
// settings read from it at start-up.
class DefaultStandardTest : public StandardsTest {
 protected:
  void SetUp() override {
    StandardsTest::SetUp();
    file_ = NewJunctionStandardFile(nullptr, u"Defaults");
    roundabout_ = Roundabout(file_, nullptr, u"R");
    intersection_ = NewJunctionStandard(file_, kStructIdJunctionStandardIntersection, nullptr, nullptr, nullptr);
    group_ = NewJunctionStandardGroup(file_, nullptr, u"G");
    path_ = U16((root_.path() / "Defaults.KTJ").string());
    CopyText(file_->FilePath, kJunctionStandardPathChars, path_);
  }
  void TearDown() override {
    DropJunctionStandardFile(&file_);
    StandardsTest::TearDown();
  }
  void Name(const std::u16string& path, int32_t id) {
    const char16_t* ini = Settings->CurrentSystemINIFile;
    QZWritePrivateProfileString(u"Junction", u"DefaultJunctionStandardFile", path.c_str(), ini);
    QZWritePrivateProfileInt(u"Junction", u"DefaultJunctionStandardID", id, ini);
    for (SystemSettings* block : {&Settings->StoredSystemSettings, &Settings->ActiveSystemSettings}) {
      CopyText(block->DefaultJunctionStandardFile, kSettingsPathChars, path);
      block->DefaultJunctionStandardID = id;
    }
  }
  // The default as the ini file and the active settings hold it; both must
  // agree.
  std::pair<std::u16string, int32_t> Named() {
    const char16_t* ini = Settings->CurrentSystemINIFile;
    char16_t text[512];
    QZGetPrivateProfileString(u"Junction", u"DefaultJunctionStandardFile", u"?", text, 512, ini);
    const int32_t id = QZGetPrivateProfileInt(u"Junction", u"DefaultJunctionStandardID", -5, ini);
    const SystemSettings& active = Settings->ActiveSystemSettings;
    EXPECT_EQ(std::u16string(active.DefaultJunctionStandardFile), std::u16string(text));
    EXPECT_EQ(active.DefaultJunctionStandardID, id);
    return {text, id};
  }
  LibraryStandardFile* file_ = nullptr;
  JunctionStandard* roundabout_ = nullptr;
  JunctionStandard* intersection_ = nullptr;
  JunctionStandardGroup* group_ = nullptr;
  std::u16string path_;
};

TEST_F(DefaultStandardTest, KindZeroOrBelowAsksForARoundaboutStandardAndAnotherKindLeavesTheIniAsItWas) {
  struct Case {
    const char* name;
    bool namesRoundabout;  // else the intersection standard
    int32_t kind;
    bool found;
  };
  const Case cases[] = {
      {"kind 0", true, 0, true},
      {"kind -1", true, -1, true},
      {"roundabout kind", true, kStructIdJunctionStandardRoundabout, true},
      {"intersection kind", true, kStructIdJunctionStandardIntersection, false},
      {"a roundabout's junction type", true, kJunctionKindRoundabout, false},
      {"intersection kind of an intersection standard", false, kStructIdJunctionStandardIntersection, true},
      {"kind 0 of an intersection standard", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JunctionStandard* named = c.namesRoundabout ? roundabout_ : intersection_;
    Name(path_, named->ID);
    Settings->DefaultJunctionStandard = nullptr;  // no current file
    EXPECT_EQ(GetDefaultJunctionStandard(c.kind), c.found ? named : nullptr);
    EXPECT_EQ(CurrentJunctionStandardFile(), file_);
    EXPECT_EQ(Named(), std::make_pair(path_, named->ID));
  }
}

TEST_F(DefaultStandardTest, ADefaultThatNamesNoStandardIsForgottenInTheIniAndInMemory) {
  struct Case {
    const char* name;
    std::u16string path;
    int32_t id;
  };
  const Case cases[] = {
      {"a file that is neither loaded nor on disk", U16((root_.path() / "Missing.KTJ").string()), roundabout_->ID},
      {"an ID the file does not hold", path_, 999},
      {"the ID of a group", path_, group_->ID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Name(c.path, c.id);
    EXPECT_EQ(GetDefaultJunctionStandard(0), nullptr);
    EXPECT_EQ(Named(), std::make_pair(std::u16string(), 0));
    // Forgotten, it names nothing more.
    EXPECT_EQ(GetDefaultJunctionStandard(0), nullptr);
  }
}

// A junction read from a drawing makes its arms before its standard is
// attached: they take the ini's default standard, of the kind the junction
// takes, and the ini keeps naming it.
TEST_F(DefaultStandardTest, AnArmMadeWithoutAStandardTakesTheDefaultOneAndTheIniKeepsIt) {
  roundabout_->Arm.RoadCentreGapWidth.DefaultValue = 1500000;  // 1.5 m
  roundabout_->Arm.RoadCentreGapWidth.ValueBits |= kValueDefaultSet;
  Name(path_, roundabout_->ID);
  testing_support::PathDrawing drawing;
  CorvaldCadEntity* record = nullptr;
  ASSERT_EQ(CreateJunction(0, drawing.Settings(), &record, kJunctionKindRoundabout, nullptr), 1);
  ASSERT_EQ(AsJunction(record)->Standard, nullptr);
  JunctionArm* arm = nullptr;
  ASSERT_EQ(CreateJunctionArm(record, &arm, u"JunctionArms", nullptr), 1);
  EXPECT_DOUBLE_EQ(arm->RoadCentreGapWidth, 1500000 * CorvaldCadEntity::LengthScale(record));
  EXPECT_EQ(Named(), std::make_pair(path_, roundabout_->ID));
  DropJunctionArm(&arm);
  EXPECT_EQ(DropJunction(&record), 1);
  // An intersection takes an intersection standard: there is none by
  // default, and the user's default stays.
  ASSERT_EQ(CreateJunction(0, drawing.Settings(), &record, kJunctionKindIntersection, nullptr), 1);
  ASSERT_EQ(CreateJunctionArm(record, &arm, nullptr, nullptr), 1);
  EXPECT_NE(arm->RoadCentreGapWidth, 1500000 * CorvaldCadEntity::LengthScale(record));
  EXPECT_EQ(Named(), std::make_pair(path_, roundabout_->ID));
  DropJunctionArm(&arm);
  EXPECT_EQ(DropJunction(&record), 1);
}

// Standards hold speeds in millionths of a metre per second; an arm holds
// them in metres per second.
TEST_F(DefaultStandardTest, AnArmTakesTheStandardsSpeedLimitsInMetresPerSecond) {
  struct {
    DesignStandardsValue* value;
    int32_t stored;
  } const values[] = {{&roundabout_->Arm.Entry.SpeedLimit, 13888889},  // 50 km/h
                      {&roundabout_->Arm.Exit.SpeedLimit, 8333333},    // 30 km/h
                      {&roundabout_->Arm.RoadSpeedLimit, 16666667}};   // 60 km/h
  for (const auto& v : values) {
    v.value->DefaultValue = v.stored;
    v.value->ValueBits |= kValueDefaultSet;
  }
  Name(path_, roundabout_->ID);
  testing_support::PathDrawing drawing;
  CorvaldCadEntity* record = nullptr;
  ASSERT_EQ(CreateJunction(0, drawing.Settings(), &record, kJunctionKindRoundabout, nullptr), 1);
  JunctionArm* arm = nullptr;
  ASSERT_EQ(CreateJunctionArm(record, &arm, u"JunctionArms", nullptr), 1);
  EXPECT_NEAR(arm->Entry.SpeedLimit, 13.888889, 1e-9);
  EXPECT_NEAR(arm->Exit.SpeedLimit, 8.333333, 1e-9);
  EXPECT_NEAR(arm->RoadSpeedLimit, 16.666667, 1e-9);
  DropJunctionArm(&arm);
  EXPECT_EQ(DropJunction(&record), 1);
}

// ---------------------------------------------------------------------------
// Validation

TEST_F(StandardsTest, ValidationRenumbersRepeatedAndNonPositiveIDsAndRebuildsTheTree) {
  LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"File");
  JunctionStandardGroup* group = NewJunctionStandardGroup(file, nullptr, u"G");
  JunctionStandard* a = Roundabout(file, group, u"A");
  JunctionStandard* b = Roundabout(file, nullptr, u"B");
  JunctionStandard* c = Roundabout(file, nullptr, u"C");
  JunctionStandard* d = Roundabout(file, nullptr, u"D");
  JunctionStandard* e = Roundabout(file, nullptr, u"E");
  // As a file may hold them: links gone, numbers repeated or missing.
  for (void* item = file->Items.Head; item; item = HeaderOf(item)->Next) {
    auto* node = static_cast<JunctionStandardTreeItem*>(item);
    node->Parent = node->NextSibling = node->FirstChild = nullptr;
  }
  file->FirstChild = nullptr;
  b->ID = 5;
  c->ID = 5;
  d->ID = 0;
  e->ID = -3;
  file->IDCounter = 0;
  ASSERT_EQ(ValidateJunctionStandardFile(file), 1);
  EXPECT_EQ(b->ID, 5);
  std::vector<int32_t> ids;
  for (void* item = file->Items.Head; item; item = HeaderOf(item)->Next)
    ids.push_back(static_cast<JunctionStandardTreeItem*>(item)->ID);
  std::vector<int32_t> sorted = ids;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
  for (JunctionStandard* renumbered : {c, d, e}) EXPECT_GT(renumbered->ID, a->ID);
  EXPECT_GT(c->ID, 5);
  EXPECT_NE(file->Flags & 0x1000, 0);
  EXPECT_EQ(file->Modified, 1);
  EXPECT_EQ(file->IDCounter, *std::max_element(ids.begin(), ids.end()));
  EXPECT_EQ(a->Parent, group);
  EXPECT_EQ(group->FirstChild, a);
  EXPECT_EQ(group->Parent, file);
  EXPECT_EQ(file->FirstChild, group);
  // A second pass changes nothing.
  file->Flags = 0;
  ValidateJunctionStandardFile(file);
  EXPECT_EQ(file->Flags & 0x1000, 0);
  DropJunctionStandardFile(&file);
}

TEST_F(StandardsTest, TheAccessBitsFollowTheUsers) {
  struct Case {
    const char* name;
    int32_t makerLevel;  // -1: no maker user
    int32_t otherLevel;
    const char16_t* otherPassword;
    int32_t fileFlags;
    int32_t standardFlags;
  };
  const Case cases[] = {
      {"maker and a full user", 3, 3, nullptr, 0, 0},
      {"maker with only a reader", 3, 1, nullptr, 0x1 | 0x4 | 0x8, 0x1 | 0x4},
      {"a full user with a password", -1, 3, u"secret", 0x4 | 0x8, 0x4 | 0x8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LibraryStandardFile* file = NewJunctionStandardFile(nullptr, u"File");
    JunctionStandard* s = Roundabout(file, nullptr, u"S");
    s->Flags = 0x100;
    file->Flags = 0x100;
    User* maker = static_cast<User*>(file->Users.Head);
    User* other = static_cast<User*>(HeaderOf(maker)->Next);
    if (c.makerLevel < 0)
      maker->AccessLevel = 1;
    else
      maker->AccessLevel = c.makerLevel;
    if (c.makerLevel < 0) SetText(&maker->General.Name, u"someone");
    other->AccessLevel = c.otherLevel;
    if (c.otherPassword) SetText(&other->Password, c.otherPassword);
    ValidateJunctionStandardFile(file);
    EXPECT_EQ(file->Flags & 0xF, c.fileFlags);
    EXPECT_EQ(s->Flags & 0xF, c.standardFlags);
    // 0x100 goes whenever the file is protected.
    EXPECT_EQ((file->Flags & 0x100) != 0, (c.fileFlags & 0x8) == 0);
    EXPECT_EQ((s->Flags & 0x100) != 0, (c.fileFlags & 0x8) == 0);
    DropJunctionStandardFile(&file);
  }
}

}  // namespace
