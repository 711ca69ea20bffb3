/*
 * Exercises the line type lists held by drawing and system settings: building the standard
 * records, matching or appending by id and name, describing, taking over a drawing's line types,
 * and releasing. Cases work on the fixture's own settings_, which starts empty, on the defaults
 * reached through the global Settings, or on the active system settings, which a null settings
 * pointer selects in the matching and standard lookups. Records that matching appends stay in
 * their list until it is released, so later counts in a case depend on the calls before them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_LineTypes.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Main.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "kovex/host.h"
#include "kovex/kvdb.h"

using testing_support::EngineTest;

namespace {

class LineTypesTest : public EngineTest {
 protected:
  // The list is released before the base class tears down, because ReleaseLineTypeList leaves a
  // list alone while Settings is null.
  void TearDown() override {
    // The database a case makes current is a local of that case, so the host must not go on
    // pointing at it.
    kovex::SetWorkingDatabase(nullptr);
    ReleaseLineTypeList(&settings_);
    EngineTest::TearDown();
  }
  // Builds a test record on the stack. It starts zeroed, so External is 0 and the header is
  // unlinked; it serves for comparison and is not itself put into a list.
  static LineTypeDetails Named(const std::u16string& name, int32_t standardId = 0) {
    LineTypeDetails test{};
    test.StandardID = standardId;
    CopyText(test.Name, kLineTypeNameChars, name);
    return test;
  }
  static std::u16string Describe(const LineTypeDetails* lineType) {
    char16_t text[kLineTypeNameChars];
    // The size is passed in bytes, which for char16_t is twice the number of characters.
    GetLineTypeDescription(lineType, text, sizeof text);
    return text;
  }
  // Follows the links from the head, so comparing the result checks the order of the records as
  // well as their ids.
  static std::vector<int32_t> StandardIds(const LinkedList& list) {
    std::vector<int32_t> ids;
    for (auto* lineType = static_cast<LineTypeDetails*>(list.Head); lineType;
         lineType = static_cast<LineTypeDetails*>(lineType->Header.Next))
      ids.push_back(lineType->StandardID);
    return ids;
  }
  DrawingSettings settings_{};
};

TEST_F(LineTypesTest, StartBuildsTheThreeStandardLineTypes) {
  const LinkedList& defaults = Settings->DefaultDrawingSettings.LineTypes;
  EXPECT_EQ(StandardIds(defaults), (std::vector<int32_t>{1, 2, 3}));
  auto* first = static_cast<LineTypeDetails*>(defaults.Head);
  EXPECT_EQ(first->Header.StructID, 302);
  EXPECT_EQ(std::string(first->Header.SourceFile), "CLAY_LINETYPE");
  EXPECT_EQ(first->Header.SourceLine, 65);
  // A standard record keeps its name empty; its description comes from the standard id, here 1 for
  // CONTINUOUS.
  EXPECT_EQ(first->Name[0], u'\0');
  EXPECT_EQ(Describe(first), u"CONTINUOUS");
}

TEST_F(LineTypesTest, RestrictedHostHasOnlyContinuous) {
  DrawingSettings& defaults = Settings->DefaultDrawingSettings;
  // The list built at start-up goes first, so that what follows shows just what this product code
  // yields.
  ReleaseLineTypeList(&defaults);
  Settings->HostProductCode = 5;
  EXPECT_EQ(BuildStandardLineTypeList(), 1);
  EXPECT_EQ(StandardIds(defaults.LineTypes), (std::vector<int32_t>{1}));
  // Id 2 is not in the list, so the lookup falls back to the CONTINUOUS record, id 1.
  LineTypeDetails* found = FindStandardLineType(&defaults, 2);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->StandardID, 1);
  // A DOT record made elsewhere reads as CONTINUOUS on this host.
  LineTypeDetails dot = Named(u"", 2);
  EXPECT_EQ(Describe(&dot), u"CONTINUOUS");

  Settings->HostProductCode = 1;
  ReleaseLineTypeList(&defaults);
  BuildStandardLineTypeList();
  EXPECT_EQ(StandardIds(defaults.LineTypes), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(FindStandardLineType(&defaults, 3)->StandardID, 3);
  EXPECT_EQ(FindStandardLineType(&defaults, 7)->StandardID, 1);
  // An empty list has no CONTINUOUS record to fall back on, so the answer is null even for id 1.
  EXPECT_EQ(FindStandardLineType(&settings_, 1), nullptr);
}

TEST_F(LineTypesTest, MatchingFindsByStandardIdAndNameInAnyCase) {
  const LineTypeDetails center = Named(u"Center");
  // Nothing matches yet, so the call appends a new record carrying the name; the same call below
  // finds that record again.
  LineTypeDetails* first = FindMatchingLineType(&settings_, &center);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::string(first->Header.SourceFile), "CLAY_LINETYPE");
  EXPECT_EQ(first->Header.SourceLine, 231);
  EXPECT_EQ(std::u16string(first->Name), u"Center");
  EXPECT_EQ(FindMatchingLineType(&settings_, &center), first);
  const LineTypeDetails upper = Named(u"CENTER");
  EXPECT_EQ(FindMatchingLineType(&settings_, &upper), first);
  const LineTypeDetails standard = Named(u"Center", 3);
  // Same name but id 3 instead of 0: both must agree, so a second record is appended.
  EXPECT_NE(FindMatchingLineType(&settings_, &standard), first);
  EXPECT_EQ(CountLListElements(&settings_.LineTypes), 2);

  // Without a test record every call appends an empty record.
  LineTypeDetails* empty1 = FindMatchingLineType(&settings_, nullptr);
  LineTypeDetails* empty2 = FindMatchingLineType(&settings_, nullptr);
  ASSERT_NE(empty1, nullptr);
  EXPECT_NE(empty1, empty2);
  EXPECT_EQ(empty2->StandardID, 0);
  EXPECT_EQ(empty2->Name[0], u'\0');
  EXPECT_EQ(CountLListElements(&settings_.LineTypes), 4);

  // A full name without its terminator is taken up to its capacity.
  LineTypeDetails full{};
  for (char16_t& c : full.Name) c = u'x';
  LineTypeDetails* cut = FindMatchingLineType(&settings_, &full);
  // The last place is kept for the terminator, so one character of the full name is lost.
  EXPECT_EQ(TextLength(cut->Name), static_cast<size_t>(kLineTypeNameChars - 1));

  // Makes allocations fail until the hook is cleared. The match must then return null and leave
  // the list at five records: two named Center, two empty and the full one.
  SetAllocationFailureHook([](int32_t, int32_t) { return true; });
  const LineTypeDetails other = Named(u"Other");
  EXPECT_EQ(FindMatchingLineType(&settings_, &other), nullptr);
  SetAllocationFailureHook(nullptr);
  EXPECT_EQ(CountLListElements(&settings_.LineTypes), 5);

  // Null settings: the process-wide list of the active settings.
  LineTypeDetails* shared = FindMatchingLineType(nullptr, &center);
  // That list was empty before, so the appended record is its head.
  EXPECT_EQ(Settings->ActiveSystemSettings.LineTypes.Head, shared);
  EXPECT_EQ(FindMatchingLineType(nullptr, &upper), shared);
}

// Only the standard id and the name decide the match: a line type of a
// referenced drawing is found by a test record that is not marked external,
// and the other way round.
TEST_F(LineTypesTest, TheExternalFlagDoesNotTakePartInTheMatch) {
  const LineTypeDetails xref = Named(u"Site|Dashed");
  LineTypeDetails* listed = FindMatchingLineType(&settings_, &xref);
  ASSERT_NE(listed, nullptr);
  listed->External = 1;
  EXPECT_EQ(FindMatchingLineType(&settings_, &xref), listed);
  LineTypeDetails externalTest = Named(u"HIDDEN");
  externalTest.External = 1;
  LineTypeDetails* hidden = FindMatchingLineType(&settings_, &externalTest);
  ASSERT_NE(hidden, nullptr);
  // The flag of the test record is not carried over to the record appended for it.
  EXPECT_EQ(hidden->External, 0);
  EXPECT_EQ(FindMatchingLineType(&settings_, &externalTest), hidden);
  // The name ends at its terminator: what the buffer holds after it is not
  // part of the name.
  LineTypeDetails leftovers{};
  for (char16_t& c : leftovers.Name) c = u'x';
  CopyText(leftovers.Name, kLineTypeNameChars, u"hidden");
  // "hidden" fills places 0 to 5 and its terminator place 6, so place 7 proves that old characters
  // are still there when the match runs.
  ASSERT_EQ(leftovers.Name[7], u'x');
  EXPECT_EQ(FindMatchingLineType(&settings_, &leftovers), hidden);
  EXPECT_EQ(CountLListElements(&settings_.LineTypes), 2);
  // A name filled to the last character is the same name whatever follows
  // it in the record.
  LineTypeDetails* full = FindMatchingLineType(&settings_, nullptr);
  ASSERT_NE(full, nullptr);
  for (char16_t& c : full->Name) c = u'y';
  // Makes the two records differ outside the name, which has no terminator here, so a comparison
  // running past the capacity could show up.
  full->External = 1;
  LineTypeDetails fullTest{};
  for (char16_t& c : fullTest.Name) c = u'Y';
  EXPECT_EQ(FindMatchingLineType(&settings_, &fullTest), full);
  EXPECT_EQ(CountLListElements(&settings_.LineTypes), 3);
}

TEST_F(LineTypesTest, WithoutSettingsTheStandardLookupUsesTheProcessWideList) {
  LinkedList& shared = Settings->ActiveSystemSettings.LineTypes;
  // The expected counts and null results below hold only if this list starts empty.
  ASSERT_EQ(shared.Head, nullptr);
  const LineTypeDetails dashed = Named(u"", 3);
  LineTypeDetails* dashedRecord = FindMatchingLineType(nullptr, &dashed);
  EXPECT_EQ(FindStandardLineType(nullptr, 3), dashedRecord);
  // Neither DOT nor CONTINUOUS in the list: nothing.
  EXPECT_EQ(FindStandardLineType(nullptr, 2), nullptr);
  const LineTypeDetails continuous = Named(u"", 1);
  LineTypeDetails* continuousRecord = FindMatchingLineType(nullptr, &continuous);
  // The same request that found nothing before now falls back to the CONTINUOUS record just added.
  EXPECT_EQ(FindStandardLineType(nullptr, 2), continuousRecord);
  EXPECT_EQ(CountLListElements(&shared), 2);
  // The defaults' list is not looked at.
  EXPECT_NE(FindStandardLineType(&Settings->DefaultDrawingSettings, 3), dashedRecord);
}

TEST_F(LineTypesTest, DescriptionsAndNamedLookup) {
  DrawingSettings& defaults = Settings->DefaultDrawingSettings;
  EXPECT_EQ(Describe(FindStandardLineType(&defaults, 3)), u"DASHED");
  const LineTypeDetails unknownStandard = Named(u"", 9);
  EXPECT_EQ(Describe(&unknownStandard), u"CONTINUOUS");
  const LineTypeDetails emptyName = Named(u"");
  // Starts with other text to show that an empty name still writes its terminator.
  char16_t text[16] = u"junk";
  EXPECT_EQ(GetLineTypeDescription(&emptyName, text, sizeof text), 1);
  EXPECT_EQ(std::u16string(text), u"");
  const LineTypeDetails hidden = Named(u"Hidden2");
  EXPECT_EQ(GetLineTypeDescription(&hidden, text, 8), 1);  // bytes: three characters fit
  EXPECT_EQ(std::u16string(text), u"Hid");
  EXPECT_EQ(GetLineTypeDescription(FindStandardLineType(&defaults, 2), text, sizeof text), 1);
  EXPECT_EQ(std::u16string(text), u"DOT");

  // Standard records have no name of their own, yet they are found by their description, in any
  // case.
  EXPECT_EQ(FindNamedLineType(&defaults, u"continuous"), FindStandardLineType(&defaults, 1));
  EXPECT_EQ(FindNamedLineType(&defaults, u"Dashed"), FindStandardLineType(&defaults, 3));
  EXPECT_EQ(FindNamedLineType(&defaults, u"Center"), nullptr);
  EXPECT_EQ(FindNamedLineType(nullptr, u"continuous"), nullptr);
  LineTypeDetails* center = FindMatchingLineType(&settings_, &hidden);
  EXPECT_EQ(FindNamedLineType(&settings_, u"HIDDEN2"), center);
}

TEST_F(LineTypesTest, ReleaseWaitsForTheRecord) {
  FindMatchingLineType(&settings_, nullptr);
  GlobalVariables* record = Settings;
  // Simulates a release with the global record gone: the call still returns 1 but frees nothing,
  // and the list is intact for the second attempt.
  Settings = nullptr;
  EXPECT_EQ(ReleaseLineTypeList(&settings_), 1);
  EXPECT_NE(settings_.LineTypes.Head, nullptr);
  Settings = record;
  EXPECT_EQ(ReleaseLineTypeList(&settings_), 1);
  EXPECT_EQ(settings_.LineTypes.Head, nullptr);
  EXPECT_EQ(settings_.LineTypes.Tail, nullptr);
}

TEST_F(LineTypesTest, HostAddsTheDrawingsLineTypesItDoesNotKnow) {
  // Without a drawing there is nothing to add.
  EXPECT_EQ(GetLoadedLineTypes(&settings_), 1);
  EXPECT_EQ(settings_.LineTypes.Head, nullptr);

  KvDbDatabase database;  // ByBlock, ByLayer, Continuous
  const std::u16string longName(300, u'L');
  ASSERT_TRUE(database.linetypeTable().add(u"Center"));
  ASSERT_TRUE(database.linetypeTable().add(u"Site|Dashed2"));
  ASSERT_TRUE(database.linetypeTable().add(longName));
  // The drawing's table ignores case, so this name counts as a duplicate of Center.
  EXPECT_FALSE(database.linetypeTable().add(u"CENTER"));
  kovex::SetWorkingDatabase(&database);

  DrawingSettings& defaults = Settings->DefaultDrawingSettings;
  EXPECT_EQ(GetLoadedLineTypes(&defaults), 1);
  // Continuous is the standard record already; the others come by name.
  std::vector<std::u16string> added;
  std::vector<int32_t> external;
  for (auto* lineType = static_cast<LineTypeDetails*>(defaults.LineTypes.Head); lineType;
       lineType = static_cast<LineTypeDetails*>(lineType->Header.Next)) {
    // Skips the three standard records, leaving what came from the drawing.
    if (lineType->StandardID != 0) continue;
    added.push_back(lineType->Name);
    external.push_back(lineType->External);
  }
  EXPECT_EQ(added, (std::vector<std::u16string>{u"ByBlock", u"ByLayer", u"Center", u"Site|Dashed2",
                                                longName.substr(0, kLineTypeNameChars - 1)}));
  // The one name with a bar, Site|Dashed2, is marked external.
  EXPECT_EQ(external, (std::vector<int32_t>{0, 0, 0, 1, 0}));
  EXPECT_EQ(GetLoadedLineTypes(&defaults), 1);
  // Three standard records plus five added; the second call found them all and appended nothing.
  EXPECT_EQ(CountLListElements(&defaults.LineTypes), 8);
  EXPECT_EQ(GetLoadedLineTypes(nullptr), 1);
}

TEST_F(LineTypesTest, ShutDownFreesTheSharedListsOnce) {
  // The start-up copies the stored block over the active one: both then hold
  // the same records. Records added later to the active list only are freed
  // too, and the defaults' lists go with them.
  SystemSettings& stored = Settings->StoredSystemSettings;
  auto* center = AllocateRecord<LineTypeDetails>(302, __FILE__, __LINE__);
  AddToLList(center, &stored.LineTypes);
  auto* weight = AllocateRecord<LineWeightDetails>(303, __FILE__, __LINE__);
  AddToLList(weight, &stored.LineWeights);
  // Copies the head and tail pointers, not the records, so freeing both lists separately would
  // free the same records twice.
  Settings->ActiveSystemSettings = stored;
  const LineTypeDetails later = Named(u"Later");
  ASSERT_NE(FindMatchingLineType(nullptr, &later), nullptr);
  // The new record hangs behind the shared ones, but only the active list's tail moved; the stored
  // tail still names the older record.
  EXPECT_NE(Settings->ActiveSystemSettings.LineTypes.Tail, stored.LineTypes.Tail);

  // Keeps the address so that the blocks can be inspected after the shutdown without going through
  // Settings.
  GlobalVariables* record = Settings;
  ShutDown();
  for (const SystemSettings* block : {&record->ActiveSystemSettings, &record->StoredSystemSettings}) {
    EXPECT_EQ(block->LineTypes.Head, nullptr);
    EXPECT_EQ(block->LineTypes.Tail, nullptr);
    EXPECT_EQ(block->LineWeights.Head, nullptr);
  }
  EXPECT_EQ(record->DefaultDrawingSettings.LineTypes.Head, nullptr);
  EXPECT_EQ(record->DefaultDrawingSettings.LineWeights.Head, nullptr);
}

}  // namespace
