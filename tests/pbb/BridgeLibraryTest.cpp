// Boarding-bridge libraries: files and pools, groups, definitions and legs,
// the tree rebuilt from parent ids, limits, and the default definition of
// the settings.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include "clay/CLAY_Ini.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Text.h"
#include "db/DB_Records.h"
#include "platform/text.h"
#include "tests/pbb/StandTestSupport.h"

namespace {

using namespace stand_testing;

// Fixture for tests on library files. A library made through NewFile is remembered in files_ and
// dropped in TearDown; a library or pool that a test makes directly is not tracked, so the test
// has to drop it itself.
class BridgeLibraryTest : public StandTest {
 protected:
  void TearDown() override {
    // The loop takes each slot by reference because the drop clears the pointer it is given. A
    // test may already have dropped a slot, so this call can also receive the address of a null
    // pointer.
    for (BoardingBridgeLibraryFile*& file : files_) DropBoardingBridgeLibraryFile(&file);
    files_.clear();
    // The base teardown comes last because dropping a library still updates Settings, for example
    // its current library.
    StandTest::TearDown();
  }
  // Passing no drawing settings makes an open library rather than a pool. The returned pointer is
  // a copy of the one in files_, so a test that drops the library early must do it through the
  // files_ slot, or TearDown would drop it again.
  BoardingBridgeLibraryFile* NewFile(const char16_t* name = nullptr) {
    BoardingBridgeLibraryFile* file = NewBoardingBridgeLibraryFile(nullptr, name);
    files_.push_back(file);
    return file;
  }
  // Collects the direct children in sibling order. The stop at 100 lets a sibling chain that runs
  // in a circle end in a failed comparison instead of an endless loop.
  static std::vector<BoardingBridgeTreeNode*> Children(const BoardingBridgeTreeNode* node) {
    std::vector<BoardingBridgeTreeNode*> children;
    for (BoardingBridgeTreeNode* child = node->FirstChild; child && children.size() < 100; child = child->NextSibling)
      children.push_back(child);
    return children;
  }
  std::vector<BoardingBridgeLibraryFile*> files_;
};

TEST_F(BridgeLibraryTest, APoolIsNamedPoolAndKeptOutOfTheOpenLibraries) {
  BoardingBridgeLibraryFile* pool = NewBoardingBridgeLibraryFile(settings_, nullptr);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(Text(pool->Name), u"Pool");
  EXPECT_EQ(pool->IsPool, 1);
  EXPECT_EQ(pool->AccessLevel, 3);
  EXPECT_EQ(pool->Owner, settings_);
  // A pool hangs on its drawing through Owner. Header.Owner names the list a record is linked
  // into, and null here shows that the pool is in none.
  EXPECT_EQ(pool->Header.Owner, nullptr);
  DropBoardingBridgeLibraryFile(&pool);
  EXPECT_EQ(pool, nullptr);
}

TEST_F(BridgeLibraryTest, ALibraryFileStartsWithItsIdsUsersAndBecomesCurrentWhenNoneIs) {
  // A new library becomes current only when there is no current one, so the slot is emptied first.
  Settings->DefaultBoardingBridge = nullptr;
  BoardingBridgeLibraryFile* file = NewFile();
  EXPECT_EQ(Text(file->Name), u"(Unnamed)");
  EXPECT_EQ(file->IsPool, 0);
  EXPECT_EQ(file->Header.Owner, &Settings->BoardingBridgeLibraries);
  EXPECT_EQ(Settings->DefaultBoardingBridge, file);
  // The counter holds the last id handed out: the file itself took 1, so the next node made in it
  // gets 2.
  EXPECT_EQ(file->CurrentIDCounter, 1);
  EXPECT_EQ(file->ID, 1);
  EXPECT_EQ(file->File, file);
  ASSERT_EQ(CountLListElements(&file->Users), 2);
  // The current user is the last one in the list, not the first.
  EXPECT_EQ(file->CurrentUserID, static_cast<User*>(file->Users.Tail)->General.ID);
  // A current library stays current.
  BoardingBridgeLibraryFile* second = NewFile(u"Second");
  EXPECT_EQ(Text(second->Name), u"Second");
  EXPECT_EQ(Settings->DefaultBoardingBridge, file);
  // Dropping the current library leaves none current.
  DropBoardingBridgeLibraryFile(&files_[0]);
  EXPECT_EQ(Settings->DefaultBoardingBridge, nullptr);
}

// A library, a group and a pool made without a name each take the text of
// their own message; in the user's language those texts may differ.
TEST_F(BridgeLibraryTest, EachNamelessNodeTakesItsOwnMessage) {
  // 10731 names a pool, 10732 a library and 10733 a group. Three different texts show a mix-up
  // that the shared "(Unnamed)" of library and group would hide.
  const CoreStringRow rows[] = {{10731, u"Vorrat"}, {10732, u"(Bibliothek ohne Namen)"}, {10733, u"(Gruppe ohne Namen)"}};
  SetLanguageMessageRows(4, rows, 3);
  const int32_t user = Settings->ActiveSystemSettings.UserUILanguageID;
  Settings->ActiveSystemSettings.UserUILanguageID = 4;
  BoardingBridgeLibraryFile* file = NewFile();
  BoardingBridgeLibraryGroup* group = NewBoardingBridgeLibraryGroup(file, nullptr, nullptr);
  BoardingBridgeLibraryFile* pool = NewBoardingBridgeLibraryFile(settings_, nullptr);
  // Language and message rows are put back before the first ASSERT, since a failing ASSERT leaves
  // the test at once and would skip the restoring.
  Settings->ActiveSystemSettings.UserUILanguageID = user;
  SetLanguageMessageRows(4, nullptr, 0);
  ASSERT_NE(group, nullptr);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(Text(file->Name), u"(Bibliothek ohne Namen)");
  EXPECT_EQ(Text(group->Name), u"(Gruppe ohne Namen)");
  EXPECT_EQ(Text(pool->Name), u"Vorrat");
  DropBoardingBridgeLibraryFile(&pool);
}

TEST_F(BridgeLibraryTest, GroupsDefinitionsAndLegsTakeTheirDefaults) {
  BoardingBridgeLibraryFile* file = NewFile();
  BoardingBridgeLibraryGroup* group = NewBoardingBridgeLibraryGroup(file, nullptr, nullptr);
  EXPECT_EQ(Text(group->Name), u"(Unnamed)");
  EXPECT_EQ(group->ID, 2);
  // Without a parent group the node hangs directly under the file, whose own id is 1.
  EXPECT_EQ(group->ParentID, 1);
  EXPECT_EQ(group->ParentNode, file);

  // Third id of the file, after the file (1) and the group (2). The parent id is the group's, and
  // the node is also linked as the group's child at once.
  BoardingBridgeDefinition* definition = NewBoardingBridgeDefinition(file, group, nullptr, nullptr);
  EXPECT_EQ(Text(definition->Name), u"Default Passanger Bridge");
  EXPECT_EQ(Text(definition->Source), u"Unknown");
  EXPECT_EQ(Text(definition->Notes),
            u"This bridge definition contains the default values used for definitions created by clicking New.");
  EXPECT_EQ(definition->Legs.Head, nullptr);
  EXPECT_EQ(definition->ID, 3);
  EXPECT_EQ(definition->ParentID, 2);
  EXPECT_EQ(Children(group), std::vector<BoardingBridgeTreeNode*>{definition});
  // The first definition of a file without a default becomes it.
  EXPECT_EQ(file->DefaultDefinition, definition);
  BoardingBridgeDefinition* second = NewBoardingBridgeDefinition(file, nullptr, nullptr, definition);
  EXPECT_EQ(file->DefaultDefinition, definition);
  EXPECT_EQ(Text(second->Name), u"Default Passanger Bridge");

  BoardingBridgeLeg* leg = NewBoardingBridgeLeg(definition);
  EXPECT_EQ(leg->TunnelBoxSections, 1);
  EXPECT_EQ(definition->Legs.Tail, leg);
  // Without a file a definition goes into the pool of the drawing.
  BoardingBridgeDefinition* pooled = NewBoardingBridgeDefinition(nullptr, nullptr, settings_, nullptr);
  EXPECT_EQ(pooled->File, settings_->BoardingBridgePool);
  // With neither a file nor a drawing there is no place to put the definition, so none is made.
  EXPECT_EQ(NewBoardingBridgeDefinition(nullptr, nullptr, nullptr, nullptr), nullptr);
  // A counter at the top of its range (read from a file) hands out no id.
  file->CurrentIDCounter = INT32_MAX;
  EXPECT_EQ(NewBoardingBridgeLibraryGroup(file, nullptr, nullptr), nullptr);
  EXPECT_EQ(NewBoardingBridgeDefinition(file, nullptr, nullptr, nullptr), nullptr);
  // The group and two definitions. The pooled definition belongs to another file, and the two
  // refused calls must leave nothing behind in the list.
  EXPECT_EQ(CountLListElements(&file->Items), 3);
}

TEST_F(BridgeLibraryTest, ACopiedDefinitionOwnsItsTextsAndLegs) {
  BoardingBridgeLibraryFile* file = NewFile();
  BoardingBridgeDefinition* source = NewBoardingBridgeDefinition(file, nullptr, nullptr, nullptr);
  CopyTosChar(kFile, __LINE__, &source->GUID, u"{guid}");
  BoardingBridgeLeg* leg = NewBoardingBridgeLeg(source);
  leg->Flags = kLegCabBuffer;
  CopyTosChar(kFile, __LINE__, &leg->BufferName, u"Cab");
  BoardingBridgeDefinition* copy = NewBoardingBridgeDefinition(file, nullptr, nullptr, source);
  EXPECT_NE(copy->ID, source->ID);
  // The source goes before the copy is read: a text or leg shared between the two would be gone by
  // now, so the checks below hold only for a deep copy.
  DropBoardingBridgeDefinition(source);
  EXPECT_EQ(Text(copy->GUID), u"{guid}");
  ASSERT_EQ(CountLListElements(&copy->Legs), 1);
  EXPECT_EQ(Text(static_cast<BoardingBridgeLeg*>(copy->Legs.Head)->BufferName), u"Cab");
  // The source was the file's first definition and so its default. Dropping it clears the default;
  // the copy does not move up into its place.
  EXPECT_EQ(file->DefaultDefinition, nullptr);
}

TEST_F(BridgeLibraryTest, RelinkingBuildsTheTreeFromTheParentIds) {
  BoardingBridgeLibraryFile* file = NewFile();
  auto* group = NewBoardingBridgeLibraryGroup(file, nullptr, u"G");
  auto* under = NewBoardingBridgeDefinition(file, nullptr, nullptr, nullptr);
  auto* stray = NewBoardingBridgeDefinition(file, nullptr, nullptr, nullptr);
  auto* top = NewBoardingBridgeDefinition(file, nullptr, nullptr, nullptr);
  // Two groups naming each other stay outside the tree.
  auto* loopA = NewBoardingBridgeLibraryGroup(file, nullptr, u"A");
  auto* loopB = NewBoardingBridgeLibraryGroup(file, nullptr, u"B");
  auto* inLoop = NewBoardingBridgeDefinition(file, nullptr, nullptr, nullptr);
  // The ids are overwritten after the nodes were linked, so only a rebuild from ParentID can give
  // the expected tree. The group becomes 7 and keeps parent 1, "under" points at 7, "stray" at 99,
  // which no node has, and 20 and 21 point at each other.
  group->ID = 7;
  under->ParentID = 7;
  stray->ParentID = 99;
  top->ParentID = 1;
  loopA->ID = 20;
  loopA->ParentID = 21;
  loopB->ID = 21;
  loopB->ParentID = 20;
  inLoop->ParentID = 20;
  ASSERT_EQ(ValidateBoardingBridgeLibraryFile(file), 1);
  // Children come in the order in which the nodes were made: the group first, then "top".
  EXPECT_EQ(Children(file), (std::vector<BoardingBridgeTreeNode*>{group, top}));
  EXPECT_EQ(Children(group), std::vector<BoardingBridgeTreeNode*>{under});
  EXPECT_EQ(under->ParentNode, group);
  // "inLoop" names an existing parent, 20, but that group cannot be reached from the file, so it
  // stays out as well. All four remain in the file's Items list; only their tree links are
  // missing.
  for (BoardingBridgeTreeNode* outside : std::vector<BoardingBridgeTreeNode*>{stray, loopA, loopB, inLoop}) {
    EXPECT_EQ(outside->ParentNode, nullptr);
    EXPECT_EQ(outside->Header.Owner, &file->Items);
  }
}

TEST_F(BridgeLibraryTest, RelinkingAttachesANodeOnceWhenTwoShareAnId) {
  BoardingBridgeLibraryFile* file = NewFile();
  auto* first = NewBoardingBridgeLibraryGroup(file, nullptr, u"First");
  auto* second = NewBoardingBridgeLibraryGroup(file, nullptr, u"Second");
  auto* child = NewBoardingBridgeDefinition(file, nullptr, nullptr, nullptr);
  // Both groups now answer to the child's parent id. A node has a single ParentNode and
  // NextSibling, so it can sit in one child list only, and the earlier group gets it.
  second->ID = first->ID;
  child->ParentID = first->ID;
  ASSERT_EQ(ValidateBoardingBridgeLibraryFile(file), 1);
  EXPECT_EQ(Children(first), std::vector<BoardingBridgeTreeNode*>{child});
  EXPECT_TRUE(Children(second).empty());
}

TEST_F(BridgeLibraryTest, LimitBoundsFollowTheLevelsDefined) {
  struct Case {
    const char* name;
    BoardingBridgeLimit limit;  // defined, min physical, recommended, preferred, max physical, recommended, preferred
    int32_t min;
    int32_t max;
  };
  // Bit 0x1 marks the physical level, 0x2 the recommended and 0x4 the preferred one. A defined
  // physical level decides alone. Otherwise the widest defined bounds count: for 0x6 with -20 and
  // -30 below and 40 and 50 above the result is -30 to 50, while -5 and 30 as preferred values
  // leave -20 to 40. Values of undefined levels are ignored, and with no level both bounds are 0.
  const Case cases[] = {
      {"none", {0, 1, 2, 3, 4, 5, 6}, 0, 0},
      {"physical only", {0x1, -10, -20, -30, 10, 20, 30}, -10, 10},
      {"physical wins over the others", {0x7, -10, -20, -30, 10, 20, 30}, -10, 10},
      {"recommended widened by preferred", {0x6, 0, -20, -30, 0, 40, 50}, -30, 50},
      {"preferred narrower than recommended", {0x6, 0, -20, -5, 0, 40, 30}, -20, 40},
      {"recommended only", {0x2, 0, -20, -30, 0, 40, 50}, -20, 40},
      {"preferred only", {0x4, 0, -20, -30, 0, 40, 50}, -30, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The second argument picks the bound: 0 the lower, 1 the upper.
    EXPECT_EQ(GetBoardingBridgeLimitValue(&c.limit, 0), c.min);
    EXPECT_EQ(GetBoardingBridgeLimitValue(&c.limit, 1), c.max);
  }
}

TEST_F(BridgeLibraryTest, LevelBoundsFallBackToLowerLevelsAndThePhysicalOne) {
  const BoardingBridgeLimit physical{0x1, -10, -20, -30, 10, 20, 30};
  const BoardingBridgeLimit recommended{0x3, -10, -20, -30, 10, 20, 30};
  const BoardingBridgeLimit none{0, -10, -20, -30, 10, 20, 30};
  // The last argument is the level: 0 physical, 1 recommended, 2 preferred. Preferred and
  // recommended are both undefined here, so the search ends at the physical 10.
  EXPECT_EQ(GetBoardingBridgeLimitLevelValue(&physical, 1, 2), 10);
  EXPECT_EQ(GetBoardingBridgeLimitLevelValue(&physical, 0, 1), -10);
  // The preferred 30 is stored but not marked as defined, so the next lower level, the recommended
  // 20, is returned.
  EXPECT_EQ(GetBoardingBridgeLimitLevelValue(&recommended, 1, 2), 20);
  EXPECT_EQ(GetBoardingBridgeLimitLevelValue(&recommended, 0, 0), -10);
  // With no level defined the answer is 0, although the fields hold other values.
  EXPECT_EQ(GetBoardingBridgeLimitLevelValue(&none, 1, 2), 0);
}

TEST_F(BridgeLibraryTest, SettingALimitOrdersItsValues) {
  BoardingBridgeLimit limit{};
  // Given as 25 and 10, the values are stored as minimum 10 and maximum 25. Level 1 sets bit 1,
  // hence 0x2.
  EXPECT_EQ(SetBoardingBridgeLimit(&limit, 1, 25, 10), 1);
  EXPECT_EQ(limit.LimitDefined, 0x2);
  EXPECT_EQ(limit.MinRecomended, 10);
  EXPECT_EQ(limit.MaxRecomended, 25);
  // Levels run from 0 to 2. A level outside that range is refused with 0 and leaves the limit as
  // it was.
  EXPECT_EQ(SetBoardingBridgeLimit(&limit, 3, 1, 2), 0);
  EXPECT_EQ(SetBoardingBridgeLimit(&limit, -1, 1, 2), 0);
  EXPECT_EQ(limit.LimitDefined, 0x2);
}

TEST_F(BridgeLibraryTest, ABuffersLevelCountsOnlyOnACabLeg) {
  BoardingBridgeDefinition* definition = NewDefinition({{}});
  auto* leg = static_cast<BoardingBridgeLeg*>(definition->Legs.Head);
  // The buffer's preferred limit is set while the leg has no cab buffer flag, so it does not count
  // until the flag is added below.
  SetBoardingBridgeLimit(&leg->BufferLengthLimits, 2, 1, 2);
  EXPECT_EQ(BoardingBridgeDefinitionHasLimitLevel(definition, 2), 0);
  leg->Flags = kLegCabBuffer;
  EXPECT_EQ(BoardingBridgeDefinitionHasLimitLevel(definition, 2), 1);
  EXPECT_EQ(BoardingBridgeDefinitionHasLimitLevel(definition, 1), 0);
  // The leg's vertical angle limit now supplies the recommended level that the line above found
  // missing.
  SetBoardingBridgeLimit(&leg->VerticalAngleLimits, 1, 1, 2);
  EXPECT_EQ(BoardingBridgeDefinitionHasLimitLevel(definition, 1), 1);
  EXPECT_EQ(BoardingBridgeDefinitionHasLimitLevel(definition, 3), 0);
}

// A library opened for editing (access above 1) holds the lock of its file,
// which dropping it gives back; one only read, or one of no file, touches no
// lock.
TEST_F(BridgeLibraryTest, DroppingALibraryOpenedForEditingRemovesItsLock) {
  struct Case {
    const char* name;
    int32_t access;
    bool named;
    bool lockKept;
  };
  const Case cases[] = {
      {"opened for editing", 2, true, false},
      {"read only", 1, true, true},
      {"no file", 3, false, true},
  };
  const std::u16string path = (root_.path() / "Locked.KTB").u16string();
  // The lock's name is the library's full file name with "Locked" appended.
  const std::filesystem::path lock = root_.path() / "Locked.KTBLocked";
  BoardingBridgeLibraryFile* written = NewFile(u"Locked");
  ASSERT_EQ(WriteOutBoardingBridgeLibrary(written, path.c_str()), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows that keep the lock leave it on disk, so each round removes it first and makes its
    // own.
    std::filesystem::remove(lock);
    ASSERT_EQ(WarnIfCorvaldFileIsLocked(nullptr, path.c_str(), nullptr), 1);
    ASSERT_TRUE(std::filesystem::exists(lock));
    // Made without NewFile because this round drops it through a local pointer, which would leave
    // a stale entry in files_.
    BoardingBridgeLibraryFile* file = NewBoardingBridgeLibraryFile(nullptr, u"Open");
    // The row without a file has editing access (3) but an empty path, so access alone must not
    // remove the lock.
    if (c.named) CopyText(file->FilePath, kBoardingBridgePathChars, path.c_str());
    file->AccessLevel = c.access;
    EXPECT_EQ(DropBoardingBridgeLibraryFile(&file), 1);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(std::filesystem::exists(lock), c.lockKept);
  }
}

// The default definition named by the settings.
class DefaultDefinitionTest : public BridgeLibraryTest {
 protected:
  // Writes a library with one group and one definition to disk and drops it again. The tests
  // therefore start with it closed, and the lookup has to open it from the file; only the ids are
  // kept, as the nodes go with the library.
  void SetUp() override {
    BridgeLibraryTest::SetUp();
    BoardingBridgeLibraryFile* file = NewBoardingBridgeLibraryFile(nullptr, u"Defaults");
    group_ = NewBoardingBridgeLibraryGroup(file, nullptr, u"Group")->ID;
    definition_ = NewBoardingBridgeDefinition(file, nullptr, nullptr, nullptr)->ID;
    path_ = (root_.path() / "Defaults.KTB").u16string();
    ASSERT_EQ(WriteOutBoardingBridgeLibrary(file, path_.c_str()), 1);
    DropBoardingBridgeLibraryFile(&file);
  }
  // Sets the pair in memory only. The INI stays untouched, so whatever a test finds there was
  // written by the lookup or by the test itself.
  void Name(const std::u16string& path, int32_t id) {
    SystemSettings& active = Settings->ActiveSystemSettings;
    CopyText(active.DefaultBoardingBridgeLibraryFile, kSettingsPathChars, path.c_str());
    active.DefaultBoardingBridgeDefintionID = id;
  }
  static int32_t IniId() {
    // The fallback -7 marks a missing key and so tells "never written" from a stored 0.
    return QZGetPrivateProfileInt(u"BoardingBridge", u"DefaultBoardingBridgeDefintionID", -7,
                                  Settings->CurrentSystemINIFile);
  }
  static std::u16string IniPath() {
    char16_t text[512];
    // The fallback "unset" does the same for the path, telling a missing key from one stored
    // empty.
    QZGetPrivateProfileString(u"BoardingBridge", u"DefaultBoardingBridgeLibraryFile", u"unset", text, 512,
                              Settings->CurrentSystemINIFile);
    return text;
  }
  std::u16string path_;
  int32_t group_ = 0;
  int32_t definition_ = 0;
};

TEST_F(DefaultDefinitionTest, AValidPairGivesTheDefinitionAndMakesItsLibraryCurrent) {
  Name(path_, definition_);
  BoardingBridgeDefinition* found = GetDefaultBoardingBridgeDefinition();
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->ID, definition_);
  EXPECT_EQ(Settings->DefaultBoardingBridge, found->File);
  EXPECT_EQ(found->File->Header.Owner, &Settings->BoardingBridgeLibraries);
  // Found again among the open libraries, in any letter case.
  std::u16string upper = path_;
  // "Defaults.KTB" has 12 characters, so only the file name changes its case and the folder stays
  // as it was.
  upper.replace(upper.size() - 12, 12, u"DEFAULTS.KTB");
  Name(upper, definition_);
  EXPECT_EQ(GetDefaultBoardingBridgeDefinition(), found);
  // Still one open library: the second lookup reused it instead of reading the file again.
  EXPECT_EQ(CountLListElements(&Settings->BoardingBridgeLibraries), 1);
  // A successful lookup writes nothing to the INI, so the key is still missing.
  EXPECT_EQ(IniId(), -7);
}

TEST_F(DefaultDefinitionTest, AStaleNameIsForgottenInMemoryAndInTheIni) {
  struct Case {
    const char* name;
    std::u16string path;
    int32_t id;
  };
  const Case cases[] = {
      {"an id naming a group", path_, group_},
      {"an id naming nothing", path_, 99},
      {"a library that cannot be read", (root_.path() / "missing.KTB").u16string(), definition_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeded with 5 in each round, so the 0 expected below must have been written by this lookup
    // and cannot be left from the previous row.
    QZWritePrivateProfileInt(u"BoardingBridge", u"DefaultBoardingBridgeDefintionID", 5,
                             Settings->CurrentSystemINIFile);
    Name(c.path, c.id);
    // The first two rows fail only after the library was found, the third because there is no file
    // to read. In each case both the path and the id are cleared, even where one of them was
    // valid.
    EXPECT_EQ(GetDefaultBoardingBridgeDefinition(), nullptr);
    EXPECT_EQ(Settings->ActiveSystemSettings.DefaultBoardingBridgeDefintionID, 0);
    EXPECT_EQ(Settings->ActiveSystemSettings.DefaultBoardingBridgeLibraryFile[0], u'\0');
    EXPECT_EQ(IniId(), 0);
    EXPECT_EQ(IniPath(), u"");
  }
  Name(u"", definition_);
  EXPECT_EQ(GetDefaultBoardingBridgeDefinition(), nullptr);
}

}  // namespace
