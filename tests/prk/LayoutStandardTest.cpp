// Parking layout standards: the built-in default standard, files, groups and
// pools, copies, the repairs after reading and the lookups.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Ini.h"
#include "LineDetails.h"
#include "ParkingTestSupport.h"
#include "clay/CLAY_Text.h"
#include "prk/PRK_BaySizes.h"
#include "prk/PRK_LayoutStandard.h"
#include "TestSupport.h"

namespace {

using parking_test::DrawingTest;
using parking_test::Records;
using parking_test::SetText;
using parking_test::Text;
using testing_support::U16;

// Global standard files hang on the process-wide Settings and not on a drawing, so they outlive a
// test unless it clears them. Tests in this fixture may therefore leave the files they create
// there behind.
class LayoutStandardTest : public DrawingTest {
 protected:
  // The global files go while the drawing and its settings still exist, hence before the base
  // class tears those down. A file left in the list would also be the current one for the next
  // test and upset its checks on the current file and on the number of files.
  void TearDown() override {
    // The head is read afresh on each pass because dropping a file unlinks it and nulls the
    // pointer passed in. Walking on from the dropped record would read freed memory.
    while (auto* file = static_cast<ParkingLayoutStandardFile*>(Settings->ParkingStandards.Head))
      DropParkingLayoutStandardFile(&file);
    DrawingTest::TearDown();
  }
};

// A missing line type gives 0, which matches no row of the table below (they expect 1 or 2), so a
// lost link shows up as a failed comparison and not as a null dereference.
int32_t LineTypeOf(const NamedEntityAttribDetails& a) {
  return a.Attributes.LineType ? a.Attributes.LineType->StandardID : 0;
}

TEST_F(LayoutStandardTest, TheBuiltInDefaultStandardHoldsItsValues) {
  ParkingLayoutStandard* s = PoolStandard();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Text(s->Name), u"Default Standard");
  EXPECT_EQ(Text(s->Source), u"Unknown");
  EXPECT_EQ(Text(s->Notes), u"This standard contains the default values used for standards created by clicking New.");
  EXPECT_EQ(s->ConstructionFlags, 0xf);
  EXPECT_NE(Text(s->GUID), u"");

  const auto bayTypes = Records<ParkingLayoutStandardBayType>(s->BayTypes);
  const auto services = Records<ParkingLayoutStandardServiceType>(s->ServiceTypes);
  const auto vehicles = Records<ParkingLayoutStandardVehicleClass>(s->VehicleClasses);
  const auto angles = Records<ParkingLayoutStandardValidAngle>(s->ValidAngles);
  const auto zones = Records<ParkingLayoutStandardSafetyZone>(s->SafetyZones);
  const auto markings = Records<ParkingLayoutStandardBayMarking>(s->BayMarkings);
  const auto symbols = Records<ParkingLayoutStandardBaySymbol>(s->BaySymbols);
  // The counts are asserted and not just expected, since the checks below index straight into
  // these vectors; a missing record has to end the test here.
  ASSERT_EQ(bayTypes.size(), 2u);
  ASSERT_EQ(services.size(), 1u);
  ASSERT_EQ(vehicles.size(), 1u);
  ASSERT_EQ(angles.size(), 1u);
  ASSERT_EQ(zones.size(), 1u);
  ASSERT_EQ(markings.size(), 1u);
  ASSERT_EQ(symbols.size(), 2u);
  // The standard starts without bay sizes. The bay size test further down relies on this when it
  // adds three of its own and counts exactly three.
  EXPECT_EQ(s->BaySizes.Head, nullptr);

  EXPECT_EQ(Text(bayTypes[0]->Name), u"Standard");
  // The two built-in bay types differ in a single flag bit: 0x1ec for "Standard" is 0x1e8 for
  // "Accessible" plus 0x4. Otherwise they share the safety zone and the marking and differ in name
  // and symbol.
  EXPECT_EQ(bayTypes[0]->Flags, 0x1ec);
  EXPECT_EQ(bayTypes[0]->BaySymbol, symbols[0]);
  EXPECT_EQ(Text(bayTypes[1]->Name), u"Accessible");
  EXPECT_EQ(bayTypes[1]->Flags, 0x1e8);
  EXPECT_EQ(bayTypes[1]->BaySymbol, symbols[1]);
  for (auto* bayType : bayTypes) {
    EXPECT_EQ(bayType->SafetyZone, zones[0]);
    EXPECT_EQ(bayType->BayMarking, markings[0]);
  }
  EXPECT_EQ(Text(services[0]->Name), u"(Unnamed)");
  // Lengths are in millionths of a metre, so 5000000 is an aisle 5 m wide and the bay of 4800000
  // by 2400000 further down is 4.8 m by 2.4 m.
  EXPECT_EQ(services[0]->DefaultAisleWidthOneWay, 5000000);
  EXPECT_EQ(services[0]->DefaultAisleWidthTwoWay, 6000000);
  EXPECT_EQ(services[0]->DefaultAccessRoadWidthOneWay, 3000000);
  EXPECT_EQ(services[0]->DefaultAccessRoadWidthTwoWay, 5500000);
  EXPECT_EQ(services[0]->DefaultFootpathWidth, 2000000);
  EXPECT_EQ(vehicles[0]->DefaultBayLength, 4800000);
  EXPECT_EQ(vehicles[0]->DefaultBayWidth, 2400000);
  EXPECT_EQ(angles[0]->Angle, 90000);
  EXPECT_EQ(Text(zones[0]->Name), u"None");
  EXPECT_EQ(zones[0]->Flags, 8);
  EXPECT_EQ(zones[0]->SafetyZoneHatchGap, 500000);
  EXPECT_EQ(zones[0]->SafetyZoneHatchAngle, 45000);
  EXPECT_EQ(zones[0]->SafetyZoneCrossHatchAngle, -45000);
  EXPECT_EQ(Text(markings[0]->Name), u"Default");
  EXPECT_EQ(markings[0]->Flags, 0xdc);
  EXPECT_EQ(markings[0]->SidelineOffset, 500000);
  EXPECT_EQ(markings[0]->SidelineHairpinSeparation, 100000);
  EXPECT_EQ(Text(symbols[0]->Name), u"Default");
  EXPECT_EQ(symbols[0]->Flags, 0x44);
  EXPECT_EQ(symbols[0]->SymbolHeight, 1500000);
  EXPECT_EQ(symbols[0]->SymbolWidth, 1500000);
  EXPECT_EQ(symbols[0]->SymbolOffset, 2000000);
  EXPECT_EQ(Text(symbols[1]->Name), u"Accessible");
  EXPECT_EQ(symbols[1]->SymbolID, -1);

  // The first record of each kind is the default.
  EXPECT_EQ(s->DefaultBayType, bayTypes[0]);
  EXPECT_EQ(s->DefaultServiceType, services[0]);
  EXPECT_EQ(s->DefaultVehicleClass, vehicles[0]);
  EXPECT_EQ(s->DefaultAngle, angles[0]);
  EXPECT_EQ(s->DefaultSafetyZone, zones[0]);
  EXPECT_EQ(s->DefaultBayMarking, markings[0]);
  EXPECT_EQ(s->DefaultBaySymbol, symbols[0]);
  // A default is held twice, as a pointer and as an id. The two have to name the same record,
  // because the id is what remains meaningful once the standard has been written to a file.
  EXPECT_EQ(s->DefaultBayTypeID, bayTypes[0]->ID);

  EXPECT_EQ(s->EndIslandData.Flags, 0x13);
  EXPECT_EQ(s->EndIslandData.CurbMinWidth, 2000000);
  EXPECT_EQ(s->EndIslandData.InternalMinWidth, 500000);
  EXPECT_EQ(s->BendIslandData.Flags, 0x11);
  EXPECT_EQ(s->BendIslandData.CurbMinWidth, 500000);
  EXPECT_EQ(s->BendIslandData.InternalMinWidth, 100000);
  EXPECT_EQ(s->WheelStopOffset, 760000);
  EXPECT_EQ(s->WheelStopWidth, 200000);

  // Every attribute set: its colour, standard line type and element.
  struct Set {
    const char* name;
    const NamedEntityAttribDetails* attributes;
    int32_t colour;
    int32_t lineType;
    int32_t element;
  };
  // The last column runs from 1 to 20 without a repeat. Many sets share colour and line type, for
  // example the marking's side line and base line with 2 and 1, so the element number is what
  // reveals two sets that were swapped.
  const Set sets[] = {
      {"safety zone", &zones[0]->SafetyZoneAttribs, 2, 1, 1},
      {"marking global", &markings[0]->GlobalAttribs, 2, 1, 2},
      {"marking side line", &markings[0]->SidelineAttribs, 2, 1, 3},
      {"marking base line", &markings[0]->BaselineAttribs, 2, 1, 4},
      {"marking entrance", &markings[0]->EntranceLineAttribs, 2, 1, 5},
      {"marking T-bar", &markings[0]->TBarAttribs, 2, 1, 6},
      {"symbol", &symbols[0]->SymbolAttribs, 1, 1, 7},
      {"symbol text", &symbols[0]->TextAttribs, 1, 1, 8},
      {"flow direction", &s->FlowDirectionAttribs, 2, 1, 9},
      {"aisle width", &s->AsleWidthAttribs, 5, 2, 10},
      {"row definition line", &s->RowDefinitionLineAttribs, 3, 2, 11},
      {"lot boundary", &s->LotBoundaryLineAttribs, 18, 2, 12},
      {"bay number", &s->BayNumberAttribs, 1, 1, 13},
      {"curb bay number", &s->CurbBayNumberAttribs, 2, 1, 14},
      {"wheel stop", &s->WheelStopAttribs, 5, 1, 15},
      {"privacy post", &s->PrivacyPostAttribs, 3, 1, 16},
      {"safety post", &s->SafetyPostAttribs, 3, 1, 17},
      {"parking meter", &s->ParkingMeterAttribs, 3, 1, 18},
      {"end island", &s->EndIslandData.Attribs, 5, 1, 19},
      {"bend island", &s->BendIslandData.Attribs, 5, 1, 20},
  };
  for (const Set& set : sets) {
    SCOPED_TRACE(set.name);
    EXPECT_EQ(set.attributes->Type, set.element);
    EXPECT_EQ(set.attributes->Attributes.RGB, GetRGBColour(set.colour));
    EXPECT_EQ(LineTypeOf(*set.attributes), set.lineType);
    EXPECT_EQ(set.attributes->Attributes.LineTypeScale, 1000);
    // Its line type is one of the drawing's.
    ASSERT_NE(set.attributes->Attributes.LineType, nullptr);
    // A record's header holds the address of the list it is linked into, so comparing that address
    // proves membership without walking the drawing's line types.
    EXPECT_EQ(set.attributes->Attributes.LineType->Header.Owner, &settings_->LineTypes);
  }
}

// The first argument decides where a file goes: without drawing settings it is linked into the
// global list, with them it becomes that drawing's pool and is linked nowhere.
TEST_F(LayoutStandardTest, FilesJoinTheGlobalPoolAndDrawingPoolsStayOutOfIt) {
  ParkingLayoutStandardFile* first = NewParkingLayoutStandardFile(nullptr, u"");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Text(first->Name), u"(Unnamed)");
  EXPECT_EQ(first->Header.Owner, &Settings->ParkingStandards);
  EXPECT_EQ(CurrentParkingStandardFile(), first);
  EXPECT_EQ(first->Pool, 0);
  EXPECT_EQ(CountLListElements(&first->Users), 2);
  ParkingLayoutStandardFile* second = NewParkingLayoutStandardFile(nullptr, u"Second");
  EXPECT_EQ(Text(second->Name), u"Second");
  // Being added does not make a file current when there is one already; the first file keeps that
  // place until it is dropped.
  EXPECT_EQ(CurrentParkingStandardFile(), first);

  ParkingLayoutStandardFile* pool = NewParkingLayoutStandardFile(settings_, u"");
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(Text(pool->Name), u"Pool");
  EXPECT_EQ(pool->Pool, 1);
  EXPECT_EQ(pool->OpenMode, 3);
  EXPECT_EQ(pool->DrawingSettings, settings_);
  EXPECT_EQ(pool->Header.Owner, nullptr);
  EXPECT_EQ(CurrentParkingStandardFile(), first);
  // This pool has no owning list, so the loop in TearDown would not reach it. The test has to drop
  // it itself.
  DropParkingLayoutStandardFile(&pool);

  ParkingLayoutStandardGroup* group = NewParkingLayoutStandardGroup(first, nullptr, u"");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(Text(group->Name), u"(Unnamed)");
  // A group at the top level carries the id of its file as parent, not 0. The value 0 turns up in
  // older data and is handled when the tree is relinked.
  EXPECT_EQ(group->ParentID, first->ID);

  // Dropping the current file makes the pool's first file current.
  DropParkingLayoutStandardFile(&first);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(CurrentParkingStandardFile(), second);
}

TEST_F(LayoutStandardTest, CopiesTakeNewIdsAndKeepTheirSourcesGuid) {
  ParkingLayoutStandardFile* file = NewParkingLayoutStandardFile(nullptr, u"F");
  ParkingLayoutStandard* source = NewParkingLayoutStandard(file, nullptr, nullptr, nullptr);
  ASSERT_NE(source, nullptr);
  // The source's bay types lose their safety zone: a second zone that the
  // "Standard" bay type uses goes, the default stays.
  ParkingLayoutStandardSafetyZone* extra = NewParkingLayoutStandardSafetyZone(source, nullptr);
  auto* standardBay = static_cast<ParkingLayoutStandardBayType*>(source->BayTypes.Head);
  auto* accessibleBay = static_cast<ParkingLayoutStandardBayType*>(source->BayTypes.Tail);
  // Both bay types are moved to the extra zone so that its removal leaves them without one. The
  // copies made below must then fill the gap, which they could not show if the bay types still had
  // the default zone.
  standardBay->SafetyZone = extra;
  accessibleBay->SafetyZone = extra;
  ParkingLayoutStandardSafetyZone* kept = source->DefaultSafetyZone;
  DropParkingLayoutStandardSafetyZone(&extra);
  EXPECT_EQ(standardBay->SafetyZone, nullptr);
  // The new name tells a zone copied from the source apart from a freshly built default zone,
  // which would be called "None".
  SetText(&kept->Name, u"Kept zone");

  // The destination decides the name: a copy within global files is marked "Copy of", while a copy
  // into a drawing's pool keeps the plain name. Both share the source's GUID, which is how a later
  // lookup by GUID recognises the pool's copy as the same standard.
  ParkingLayoutStandard* inFile = NewParkingLayoutStandard(file, nullptr, nullptr, source);
  ParkingLayoutStandard* inPool = NewParkingLayoutStandard(Pool(), nullptr, settings_, source);
  ASSERT_NE(inFile, nullptr);
  ASSERT_NE(inPool, nullptr);
  EXPECT_EQ(Text(inFile->Name), u"Copy of Default Standard");
  EXPECT_EQ(Text(inPool->Name), u"Default Standard");
  EXPECT_EQ(Text(inFile->GUID), Text(source->GUID));
  EXPECT_EQ(Text(inPool->GUID), Text(source->GUID));
  EXPECT_NE(inFile->ID, source->ID);

  for (ParkingLayoutStandard* copy : {inFile, inPool}) {
    SCOPED_TRACE(copy == inFile ? "in its file" : "in the pool");
    EXPECT_EQ(copy->File, copy == inFile ? file : Pool());
    const auto bays = Records<ParkingLayoutStandardBayType>(copy->BayTypes);
    const auto sourceBays = Records<ParkingLayoutStandardBayType>(source->BayTypes);
    // Copying keeps the order of the records, so copy and source can be compared index by index.
    // Equal sizes are required first, or the loop could run past the shorter vector.
    ASSERT_EQ(bays.size(), sourceBays.size());
    for (size_t i = 0; i < bays.size(); ++i) {
      EXPECT_EQ(bays[i]->CopiedFromID, sourceBays[i]->ID);
      EXPECT_EQ(Text(bays[i]->Name), Text(sourceBays[i]->Name));
      // A bay type whose zone went points at the copy's default zone.
      EXPECT_EQ(bays[i]->SafetyZone, copy->DefaultSafetyZone);
      EXPECT_EQ(bays[i]->BayMarking, copy->DefaultBayMarking);
    }
    EXPECT_EQ(Text(copy->DefaultSafetyZone->Name), u"Kept zone");
    EXPECT_EQ(copy->DefaultSafetyZone->CopiedFromID, kept->ID);
    EXPECT_EQ(bays[1]->BaySymbol->CopiedFromID, accessibleBay->BaySymbol->ID);
    // The id beside the symbol pointer must be translated too. If it kept the source's value,
    // relinking by id after a read would miss the copied symbol or hit a different record.
    EXPECT_EQ(bays[1]->SymbolID, bays[1]->BaySymbol->ID);
    // Every copied record has an id of its own copy's file.
    for (const LinkedList* list : {&copy->SafetyZones, &copy->BayMarkings, &copy->BaySymbols, &copy->BayTypes,
                                   &copy->ServiceTypes, &copy->VehicleClasses, &copy->ValidAngles})
      for (auto* record : Records<ParkingStandardSubRecord>(*list)) {
        EXPECT_NE(record->CopiedFromID, 0);
        EXPECT_NE(record->ID, record->CopiedFromID);
        // The file's counter holds the highest id handed out so far, so an id above it would be
        // given out a second time later on.
        EXPECT_LE(record->ID, copy->File->IDCounter);
      }
  }
  // The copies' texts are their own: the source goes, they stay.
  DropParkingLayoutStandard(&source);
  EXPECT_EQ(Text(inFile->DefaultSafetyZone->Name), u"Kept zone");
}

TEST_F(LayoutStandardTest, AGlobalStandardFoundByGuidIsCopiedIntoTheDrawingOnce) {
  ParkingLayoutStandardFile* file = NewParkingLayoutStandardFile(nullptr, u"Global");
  struct Case {
    int32_t flags;
    int32_t copied;
  };
  // The copy's flags are derived from the source's. 0x8 becomes 0x10, and 0x1 beside it adds 0x2,
  // so 0x9 gives 0x12. A 0x2 already in the source stays, while a 0x10 is not carried over and
  // leaves 0.
  for (const Case& c : {Case{0x9, 0x12}, Case{0x8, 0x10}, Case{0x2, 0x2}, Case{0x10, 0x0}}) {
    SCOPED_TRACE(c.flags);
    // Each case needs a new global standard with a GUID of its own. With a GUID met before, the
    // lookup would return the earlier case's copy from the pool, with the earlier flags.
    ParkingLayoutStandard* global = NewParkingLayoutStandard(file, nullptr, nullptr, nullptr);
    global->Flags = c.flags;
    const std::u16string guid = Text(global->GUID);
    const int32_t before = CountLListElements(&Pool()->Items);
    ParkingLayoutStandard* copy = FindParkingStandardFromGUID(settings_, guid.c_str(), 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->File, Pool());
    EXPECT_EQ(copy->Flags, c.copied);
    // The second lookup has to find the copy in the pool ahead of the global original. Otherwise
    // the drawing would gain another copy on each call, and the count below would rise by 2.
    EXPECT_EQ(FindParkingStandardFromGUID(settings_, guid.c_str(), 0), copy);
    EXPECT_EQ(CountLListElements(&Pool()->Items), before + 1);
  }
  EXPECT_EQ(FindParkingStandardFromGUID(settings_, u"no such guid", 0), nullptr);
  EXPECT_EQ(FindParkingStandardFromGUID(nullptr, u"no such guid", 0), nullptr);
}

TEST_F(LayoutStandardTest, FullSourcesAndPathsNameTheFileAndTheGroups) {
  ParkingLayoutStandardFile* file = NewParkingLayoutStandardFile(nullptr, u"F");
  ParkingLayoutStandardGroup* group = NewParkingLayoutStandardGroup(file, nullptr, u"G");
  ParkingLayoutStandardGroup* inner = NewParkingLayoutStandardGroup(file, group, u"H");
  ParkingLayoutStandard* top = NewParkingLayoutStandard(file, nullptr, nullptr, nullptr);
  ParkingLayoutStandard* grouped = NewParkingLayoutStandard(file, group, nullptr, nullptr);
  ParkingLayoutStandard* deep = NewParkingLayoutStandard(file, inner, nullptr, nullptr);
  SetText(&deep->Name, u"Deep");
  sChar* text = nullptr;
  struct Case {
    ParkingLayoutStandard* standard;
    const char16_t* separator;
    const char16_t* source;
    const char16_t* document;
  };
  // The full source joins the file and the groups from the outside in, and the source document is
  // the last of those names. For the standard in H inside G inside F this gives "F / G / H" and
  // "H"; directly in the file both are "F".
  for (const Case& c : {Case{top, u"|", u"F", u"F"}, Case{grouped, u"|", u"F|G", u"G"},
                        Case{deep, u" / ", u"F / G / H", u"H"}}) {
    EXPECT_EQ(GetParkingStandardFullSource(c.standard, &text, c.separator), 1);
    EXPECT_EQ(Text(text), c.source);
    EXPECT_EQ(GetParkingStandardSourceDocument(c.standard, &text), 1);
    EXPECT_EQ(Text(text), c.document);
  }
  // The buffer still holds "H" from the last case, so the empty text afterwards proves that a
  // failed call clears it and does not leave an old answer behind.
  EXPECT_EQ(GetParkingStandardFullSource(nullptr, &text, u"|"), -1);
  EXPECT_EQ(Text(text), u"");

  // A path without a name yields the first standard directly in that place. G also contains the
  // group H, which was created earlier, yet the answer is the standard in G and not the one nested
  // in H.
  EXPECT_EQ(FindParkingStandardByPath(nullptr, u"F|G", u""), grouped);
  EXPECT_EQ(FindParkingStandardByPath(file, u"F|G|H", u""), deep);
  EXPECT_EQ(FindParkingStandardByPath(nullptr, u"", u"Deep"), deep);
  // A given path limits the search to that level: "Deep" lies two groups below F and is not found
  // there, although the empty path above finds it anywhere.
  EXPECT_EQ(FindParkingStandardByPath(nullptr, u"F", u"Deep"), nullptr);
  EXPECT_EQ(FindParkingStandardByPath(nullptr, u"", u""), top);
  CopyTosChar(__FILE__, __LINE__, &text, nullptr);
}

// A tree whose parent ids loop: the file's tree is linked once, and the
// records of the loop stay in the list outside it.
TEST_F(LayoutStandardTest, RelinkingTheTreeEndsOnParentIdsThatLoop) {
  ParkingLayoutStandardFile* file = NewParkingLayoutStandardFile(nullptr, u"F");
  ParkingLayoutStandardGroup* good = NewParkingLayoutStandardGroup(file, nullptr, u"Good");
  ParkingLayoutStandard* inGood = NewParkingLayoutStandard(file, good, nullptr, nullptr);
  ParkingLayoutStandardGroup* a = NewParkingLayoutStandardGroup(file, nullptr, u"A");
  ParkingLayoutStandardGroup* b = NewParkingLayoutStandardGroup(file, nullptr, u"B");
  ParkingLayoutStandardGroup* self = NewParkingLayoutStandardGroup(file, nullptr, u"Self");
  // This standard is put under a before the loop is closed. It is not part of the loop itself, but
  // its chain of parents runs into it, so it must end up outside the tree as well.
  ParkingLayoutStandard* inLoop = NewParkingLayoutStandard(file, a, nullptr, nullptr);
  a->ParentID = b->ID;
  b->ParentID = a->ID;
  self->ParentID = self->ID;
  // Older data names no parent for the records in the file itself.
  good->ParentID = 0;
  // A zeroed counter forces the check to work out the highest id from the records, as the checks
  // at the end require.
  file->IDCounter = 0;

  EXPECT_EQ(ValidateParkingStandardFile(file), 1);
  EXPECT_EQ(good->Parent, file);
  EXPECT_EQ(inGood->Parent, good);
  EXPECT_EQ(good->FirstChild, inGood);
  EXPECT_EQ(file->FirstChild, good);
  // Although a, b and self were created directly in the file, their changed parent ids take them
  // out of its children, so good has no sibling left.
  EXPECT_EQ(good->NextSibling, nullptr);
  for (void* outside : {static_cast<void*>(a), static_cast<void*>(b), static_cast<void*>(self),
                        static_cast<void*>(inLoop)})
    EXPECT_EQ(static_cast<ParkingStandardTreeItem*>(outside)->Parent, nullptr);
  // The six are four groups and two standards. Just good and inGood are linked into the tree; the
  // other four stay in the list, so a damaged tree costs no data.
  EXPECT_EQ(CountLListElements(&file->Items), 6);
  // The counter is past every id of the file, sub-records included.
  int32_t highest = 0;
  for (auto* item : Records<ParkingStandardTreeItem>(file->Items)) highest = std::max(highest, item->ID);
  // The zones of inLoop count although their standard hangs outside the tree. Taking the highest
  // id from a walk of the tree would miss them and allow duplicates.
  for (auto* zone : Records<ParkingStandardSubRecord>(inLoop->SafetyZones)) highest = std::max(highest, zone->ID);
  EXPECT_GE(file->IDCounter, highest);
  EXPECT_GT(NewParkingLayoutStandardGroup(file, nullptr, u"Next")->ID, highest);
}

// The zones of a drawing take their ids from its pool: after a read, the
// pool's counter is past the zones read too.
TEST_F(LayoutStandardTest, ADrawingPoolNumbersPastItsZones) {
  ParkingLayoutZone* zone = NewParkingLayoutZone(settings_);
  zone->ID = 50;
  PoolStandard();
  Pool()->IDCounter = 0;
  ASSERT_EQ(ValidateParkingStandardFile(Pool()), 1);
  // Zones and the pool's own records draw on one counter: the zone with id 50 lifts it to 50, the
  // next zone gets 51 and the group after it 52. Separate counters would let a zone and a group
  // share an id.
  EXPECT_EQ(NewParkingLayoutZone(settings_)->ID, 51);
  EXPECT_EQ(NewParkingLayoutStandardGroup(Pool(), nullptr, u"")->ID, 52);
}

TEST_F(LayoutStandardTest, OnlyAFileOpenedForEditingRemovesItsLockWhenDropped) {
  testing_support::TempDir folder;
  const std::u16string path = U16((folder.path() / "Locked.KTS").string());
  ParkingLayoutStandardFile* written = NewParkingLayoutStandardFile(nullptr, u"Locked");
  // The file has to exist on disk before a lock can be taken on it. The record used for writing is
  // dropped at once so that it plays no part in the passes below.
  ASSERT_EQ(WriteOutParkingStandard(written, path.c_str(), 0), 1);
  DropParkingLayoutStandardFile(&written);
  const std::filesystem::path lock = folder.path() / "Locked.KTSLocked";
  // Mode 1 leaves the lock in place and mode 3, opened for editing, removes it. In this order the
  // second pass starts with the lock left by the first, which is why any answer from 0 upwards is
  // accepted when locking.
  for (int32_t mode : {1, 3}) {
    SCOPED_TRACE(mode);
    // Locked by this user (a lock of this user already there counts).
    int32_t readOnly = 0;
    ASSERT_GE(WarnIfCorvaldFileIsLocked(nullptr, path.c_str(), &readOnly), 0);
    // Without this assertion mode 3 could pass for the wrong reason, its lock being absent from
    // the start.
    ASSERT_TRUE(std::filesystem::exists(lock));
    ParkingLayoutStandardFile* file = NewParkingLayoutStandardFile(nullptr, u"Locked");
    // The record is not read from disk; it is merely given the path and the open mode, which are
    // what dropping it has to go by when it deals with the lock.
    CopyText(file->FilePath, kParkingPathChars, path);
    file->OpenMode = mode;
    DropParkingLayoutStandardFile(&file);
    EXPECT_EQ(std::filesystem::exists(lock), mode == 1);
  }
}

// SetUp leaves a standard file on disk and nothing of it in memory. Tests then name a default
// through the ini and the settings, and the lookup must fetch it from the file.
class DefaultStandardTest : public LayoutStandardTest {
 protected:
  void SetUp() override {
    LayoutStandardTest::SetUp();
    ParkingLayoutStandardFile* file = NewParkingLayoutStandardFile(nullptr, u"Defaults");
    // Ids are kept in place of pointers, because the records go at the end of SetUp while the ids
    // survive writing and reading. The group's id serves as one that exists in the file but is not
    // a standard's.
    group_ = NewParkingLayoutStandardGroup(file, nullptr, u"Group")->ID;
    standard_ = NewParkingLayoutStandard(file, nullptr, nullptr, nullptr)->ID;
    path_ = U16((folder_.path() / "Defaults.KTS").string());
    ASSERT_EQ(WriteOutParkingStandard(file, path_.c_str(), 0), 1);
    DropParkingLayoutStandardFile(&file);
  }
  // The ini's default and the memory's, as the start read them.
  void Name(const std::u16string& path, int32_t id) {
    const char16_t* ini = Settings->CurrentSystemINIFile;
    QZWritePrivateProfileString(u"Parking", u"DefaultParkingLayoutStandardFile", path.c_str(), ini);
    QZWritePrivateProfileInt(u"Parking", u"DefaultParkingLayoutStandardID", id, ini);
    // Stored and active settings both get the default, matching the ini, so a lookup that clears
    // just one of the three places is noticed.
    for (SystemSettings* block : {&Settings->StoredSystemSettings, &Settings->ActiveSystemSettings}) {
      CopyText(block->DefaultParkingLayoutStandardFile, kSettingsPathChars, path);
      block->DefaultParkingLayoutStandardID = id;
    }
  }
  std::u16string IniFile() const {
    char16_t text[512];
    // The fallback "?" separates a missing entry from an empty one. The test expects an empty
    // text, so an entry that could not be read would fail; the -5 for the id below does the same
    // against the expected 0.
    QZGetPrivateProfileString(u"Parking", u"DefaultParkingLayoutStandardFile", u"?", text, 512,
                              Settings->CurrentSystemINIFile);
    return text;
  }
  int32_t IniId() const {
    return QZGetPrivateProfileInt(u"Parking", u"DefaultParkingLayoutStandardID", -5, Settings->CurrentSystemINIFile);
  }
  testing_support::TempDir folder_;
  std::u16string path_;
  int32_t group_ = 0;
  int32_t standard_ = 0;
};

TEST_F(DefaultStandardTest, ADefaultThatCannotBeFoundIsForgottenInTheIniAndInMemory) {
  struct Case {
    const char* name;
    bool readable;
    bool group;
  };
  // The two cases fail at different stages: in the first the file cannot be read although the id
  // is valid, in the second the file is read but its record with that id is a group.
  for (const Case& c : {Case{"unreadable file", false, false}, Case{"id of a group", true, true}}) {
    SCOPED_TRACE(c.name);
    const std::u16string path = c.readable ? path_ : U16((folder_.path() / "Missing.KTS").string());
    Name(path, c.group ? group_ : standard_);
    EXPECT_EQ(GetDefaultParkingLayoutStandard(), nullptr);
    EXPECT_EQ(IniFile(), u"");
    EXPECT_EQ(IniId(), 0);
    EXPECT_EQ(Settings->ActiveSystemSettings.DefaultParkingLayoutStandardFile[0], u'\0');
    EXPECT_EQ(Settings->ActiveSystemSettings.DefaultParkingLayoutStandardID, 0);
    EXPECT_EQ(Settings->StoredSystemSettings.DefaultParkingLayoutStandardID, 0);
    // Forgotten: the next lookup reads nothing.
    EXPECT_EQ(GetDefaultParkingLayoutStandard(), nullptr);
  }
}

TEST_F(DefaultStandardTest, AValidDefaultIsReadOnceAndItsFileBecomesCurrent) {
  // Another file is made current first, so the lookup has to switch the current file and cannot
  // pass because the pool was empty.
  ParkingLayoutStandardFile* other = NewParkingLayoutStandardFile(nullptr, u"Other");
  ASSERT_EQ(CurrentParkingStandardFile(), other);
  Name(path_, standard_);
  ParkingLayoutStandard* found = GetDefaultParkingLayoutStandard();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->ID, standard_);
  EXPECT_EQ(Text(found->Name), u"Default Standard");
  EXPECT_EQ(CurrentParkingStandardFile(), found->File);
  EXPECT_EQ(CountLListElements(&Settings->ParkingStandards), 2);
  // The file already in the pool is found by its path, in any letter case.
  std::u16string upper = path_;
  for (char16_t& c : upper) c = FoldUpper(c);
  Name(upper, standard_);
  // Getting the same pointer back, with the count still at 2, proves that the upper-case path
  // matched the loaded file. A second read would have produced a new record and a third file.
  EXPECT_EQ(GetDefaultParkingLayoutStandard(), found);
  EXPECT_EQ(CountLListElements(&Settings->ParkingStandards), 2);
  EXPECT_EQ(IniId(), standard_);
}

TEST_F(LayoutStandardTest, LaterBaySizesOfACombinationGoOnlyWhenTheStandardIsRepaired) {
  ParkingLayoutStandard* s = PoolStandard();
  ParkingLayoutStandardBaySize* first = NewParkingLayoutStandardBaySize(s, nullptr);
  ParkingLayoutStandardBaySize* second = NewParkingLayoutStandardBaySize(s, nullptr);
  ParkingLayoutStandardBaySize* other = NewParkingLayoutStandardBaySize(s, nullptr);
  // Pointers and ids are set together so that they agree whichever of them is consulted. Ids left
  // at their initial values could make the repair treat the records as something other than the
  // same combination.
  for (ParkingLayoutStandardBaySize* size : {first, second, other}) {
    size->ServiceType = s->DefaultServiceType;
    size->VehicleClass = s->DefaultVehicleClass;
    size->Angle = s->DefaultAngle;
    size->ServiceTypeID = s->DefaultServiceTypeID;
    size->VehicleClassID = s->DefaultVehicleClassID;
    size->AngleID = s->DefaultAngleID;
  }
  // The depths differ on purpose: bay sizes clash through their service type, vehicle class and
  // angle, whatever measurements they hold. The repair must keep the 5 m entry because it comes
  // first.
  first->BayDepth = 5000000;
  second->BayDepth = 6000000;
  ParkingLayoutStandardValidAngle* angle = NewParkingLayoutStandardValidAngle(s, nullptr);
  other->Angle = angle;
  other->AngleID = angle->ID;

  // The lookup finds the first and changes nothing.
  EXPECT_EQ(FindParkingBaySize(s, s->DefaultVehicleClass, s->DefaultServiceType, s->DefaultAngle), first);
  EXPECT_EQ(CountLListElements(&s->BaySizes), 3);
  EXPECT_EQ(ValidateParkingStandard(s), 1);
  // Comparing the whole list checks the order as well as the removal: second goes, and other stays
  // behind first because its angle record makes it a combination of its own.
  EXPECT_EQ(Records<ParkingLayoutStandardBaySize>(s->BaySizes),
            (std::vector<ParkingLayoutStandardBaySize*>{first, other}));
}

}  // namespace
