// The in-memory registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry.h"

namespace {

using namespace platform;

// These tests drive the registry through its free functions and check each status code along with
// the data it hands back. The tree is state shared by the whole process, so the fixture empties it
// before and after each test; without that, keys made by one test would be found by the next. A
// test opens a key with the create flag set, works through the handle it receives, and closes it
// at the end.
class RegistryTest : public testing::Test {
 protected:
  void SetUp() override { RegistryClear(); }
  void TearDown() override { RegistryClear(); }
};

TEST_F(RegistryTest, KeysAndValuesAreFoundWithoutRegardToCase) {
  RegistryKey key = 0;
  // Run before anything is created, this shows that a plain open neither succeeds nor makes the
  // key. The next call, with the create flag, makes all three levels at once.
  EXPECT_EQ(RegistryOpenKey(RegistryRoot::kLocalMachine, u"Software\\Kovex", false, &key), kRegistryNotFound);
  ASSERT_EQ(RegistryOpenKey(RegistryRoot::kLocalMachine, u"Software\\Kovex\\R23.0", true, &key), kRegistrySuccess);
  EXPECT_EQ(RegistrySetString(key, u"LangAbbrev", u"ENU"), kRegistrySuccess);
  EXPECT_EQ(RegistrySetNumber(key, u"LOADCTRLS", 15), kRegistrySuccess);
  RegistryCloseKey(key);

  ASSERT_EQ(RegistryOpenKey(RegistryRoot::kLocalMachine, u"SOFTWARE\\kovex\\r23.0", false, &key), kRegistrySuccess);
  std::u16string text;
  EXPECT_EQ(RegistryGetString(key, u"langabbrev", &text), kRegistrySuccess);
  EXPECT_EQ(text, u"ENU");
  uint32_t number = 0;
  EXPECT_EQ(RegistryGetNumber(key, u"LoadCtrls", &number), kRegistrySuccess);
  EXPECT_EQ(number, 15u);
  EXPECT_EQ(RegistryGetNumber(key, u"LangAbbrev", &number), kRegistryNotFound);  // a string, not a number
  RegistryCloseKey(key);
  // The current user is a tree of its own.
  EXPECT_EQ(RegistryOpenKey(RegistryRoot::kCurrentUser, u"Software\\Kovex\\R23.0", false, &key), kRegistryNotFound);
}

TEST_F(RegistryTest, ValuesAreCutToTheCallersSizeAndAlwaysTerminated) {
  RegistryKey key = 0;
  ASSERT_EQ(RegistryOpenKey(RegistryRoot::kCurrentUser, u"Profiles", true, &key), kRegistrySuccess);
  // The empty name is a value like others: it is stored here and read back below under the same
  // empty name.
  RegistrySetString(key, u"", u"<<Unnamed Profile>>");
  struct Case {
    // The size is in bytes and includes the terminator. The text has 19 characters, so it needs
    // (19 + 1) * 2 = 40 bytes; 8 bytes hold three characters and the terminator, 2 bytes the
    // terminator alone.
    uint32_t bytes;
    int32_t status;
    std::u16string text;
  } cases[] = {{40, kRegistrySuccess, u"<<Unnamed Profile>>"},
               {8, kRegistryMoreData, u"<<U"},
               {2, kRegistryMoreData, u""},
               {1, kRegistryInvalidParameter, u""}};
  for (const Case& c : cases) {
    char16_t buffer[20];
    // The filler makes a missing terminator or an unwanted write visible. The buffer's 20 units
    // are exactly the 40 bytes of the largest case, so a larger case needs a larger buffer.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    EXPECT_EQ(RegistryGetString(key, u"", buffer, c.bytes), c.status) << c.bytes;
    if (c.bytes >= 2) {
      EXPECT_EQ(std::u16string(buffer), c.text) << c.bytes;
    } else {
      EXPECT_EQ(buffer[0], u'#');  // too small even for the terminator: untouched
    }
  }
  RegistryCloseKey(key);
}

TEST_F(RegistryTest, EnumeratingAndDeletingASubtree) {
  RegistryKey apps = 0;
  ASSERT_EQ(RegistryOpenKey(RegistryRoot::kLocalMachine, u"Product\\Applications", true, &apps), kRegistrySuccess);
  RegistryKey deep = 0, other = 0;
  ASSERT_EQ(RegistryOpenSubKey(apps, u"SWPA_Swepton\\Commands", true, &deep), kRegistrySuccess);
  RegistrySetString(deep, u"lndcDrive", u"Drive");
  ASSERT_EQ(RegistryOpenSubKey(apps, u"Other", true, &other), kRegistrySuccess);
  std::vector<std::u16string> names;
  std::u16string name;
  for (uint32_t i = 0; RegistryEnumKey(apps, i, &name) == kRegistrySuccess; ++i) names.push_back(name);
  // Only direct children are listed, in the order they were made: Commands, one level further
  // down, does not appear.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"SWPA_Swepton", u"Other"}));
  EXPECT_EQ(RegistryEnumValue(deep, 0, &name), kRegistrySuccess);
  EXPECT_EQ(name, u"lndcDrive");
  EXPECT_EQ(RegistryEnumValue(deep, 1, &name), kRegistryNoMoreItems);

  // An empty path is refused, so the key behind the handle cannot be deleted by way of itself.
  EXPECT_EQ(RegistryDeleteTree(apps, u""), kRegistryBadKey);
  EXPECT_EQ(RegistryDeleteTree(apps, u"swpa_swepton"), kRegistrySuccess);
  EXPECT_EQ(RegistryDeleteTree(apps, u"SWPA_Swepton"), kRegistryNotFound);
  // A key open below the deleted one is gone too.
  EXPECT_EQ(RegistrySetString(deep, u"x", u"y"), kRegistryNotFound);
  // Indexes close up after a deletion: Other moves from 1 to 0.
  EXPECT_EQ(RegistryEnumKey(apps, 0, &name), kRegistrySuccess);
  EXPECT_EQ(name, u"Other");
  EXPECT_EQ(RegistryEnumKey(apps, 1, &name), kRegistryNoMoreItems);
  EXPECT_EQ(RegistryDeleteTree(RegistryRoot::kLocalMachine, u"Product"), kRegistrySuccess);
  EXPECT_EQ(RegistrySetString(other, u"x", u"y"), kRegistryNotFound);
  for (RegistryKey key : {apps, deep, other}) RegistryCloseKey(key);
}

TEST_F(RegistryTest, DeletingAValueKeepsTheOthersFoundAndInTheirOrder) {
  RegistryKey key = 0;
  ASSERT_EQ(RegistryOpenKey(RegistryRoot::kCurrentUser, u"Order", true, &key), kRegistrySuccess);
  for (uint32_t i = 0; i < 5; ++i) RegistrySetNumber(key, u"v" + std::u16string(1, static_cast<char16_t>(u'0' + i)), i);
  EXPECT_EQ(RegistryDeleteValue(key, u"V1"), kRegistrySuccess);
  EXPECT_EQ(RegistryDeleteValue(key, u"v1"), kRegistryNotFound);
  // The name keeps its first spelling, so the list below still shows v3 though the value is now
  // 33.
  RegistrySetNumber(key, u"V3", 33);  // an existing name, in other case: replaced where it stands
  RegistrySetNumber(key, u"v1", 11);  // made again: last
  std::vector<std::u16string> names;
  std::u16string name;
  for (uint32_t i = 0; RegistryEnumValue(key, i, &name) == kRegistrySuccess; ++i) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"v0", u"v2", u"v3", u"v4", u"v1"}));
  const std::pair<const char16_t*, uint32_t> expected[] = {{u"V0", 0}, {u"v1", 11}, {u"v2", 2}, {u"v3", 33}, {u"V4", 4}};
  for (const auto& [valueName, value] : expected) {
    // 99 is none of the expected values, so a read that leaves the number unset fails the
    // comparison.
    uint32_t number = 99;
    EXPECT_EQ(RegistryGetNumber(key, valueName, &number), kRegistrySuccess);
    EXPECT_EQ(number, value);
  }
  RegistryCloseKey(key);
}

}  // namespace
