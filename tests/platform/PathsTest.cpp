/*
 * Checks how paths are split into their parts and joined from them. Both tests walk a table of
 * literal paths and compare whole strings. Slash and backslash both count as separators, whatever
 * system runs the tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/paths.h"

namespace {

TEST(PathsTest, PartsOfAPath) {
  struct Case {
    const char16_t* Path;
    const char16_t* Folder;
    const char16_t* Name;
    const char16_t* Extension;
    const char16_t* Base;
  };
  // Folder keeps its closing separator or drive colon, so Folder and Name together give back Path.
  // Extension starts after the last dot: x.tar.gz gives gz and leaves x.tar as Base.
  const Case cases[] = {
      {u"C:\\Data\\lib.KTL", u"C:\\Data\\", u"lib.KTL", u"KTL", u"lib"},
      {u"/home/user/x.tar.gz", u"/home/user/", u"x.tar.gz", u"gz", u"x.tar"},
      {u"mixed/folder\\name", u"mixed/folder\\", u"name", u"", u"name"},
      {u"folder.d\\file", u"folder.d\\", u"file", u"", u"file"},  // a dot of the folder is no extension
      {u"C:lib.KTL", u"C:", u"lib.KTL", u"KTL", u"lib"},  // a drive and no folder
      {u"1:lib.KTL", u"", u"1:lib.KTL", u"KTL", u"1:lib"},  // no drive letter
      {u"name", u"", u"name", u"", u"name"},
      {u"trailing\\", u"trailing\\", u"", u"", u""},
      {u"", u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::FolderOf(c.Path), c.Folder);
    EXPECT_EQ(platform::FileNameOf(c.Path), c.Name);
    EXPECT_EQ(platform::ExtensionOf(c.Path), c.Extension);
    EXPECT_EQ(platform::BaseNameOf(c.Path), c.Base);
  }
}

TEST(PathsTest, JoiningKeepsOneSeparator) {
  struct Case {
    const char16_t* Folder;
    const char16_t* Name;
    const char16_t* Joined;
  };
  // An empty folder adds no separator, so the name stays as it is, while an empty name still
  // leaves one after C:\Data.
  const Case cases[] = {
      {u"C:\\Data", u"Library", u"C:\\Data\\Library"},
      {u"C:\\Data\\", u"Library", u"C:\\Data\\Library"},
      {u"/root/", u"Settings", u"/root/Settings"},
      {u"", u"ORV.INI", u"ORV.INI"},
      {u"C:\\Data", u"", u"C:\\Data\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::JoinPath(c.Folder, c.Name), c.Joined);
}

}  // namespace
