// The user's temporary folder, uniquely named temporary files and GUIDs.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "TestSupport.h"
#include "platform/folders.h"
#include "platform/random.h"

namespace fs = std::filesystem;
using testing_support::FakeServices;
using testing_support::TempDir;
using testing_support::U16;

namespace {

TEST(TemporaryFilesTest, UniqueFilesInTheUsersTemporaryFolder) {
  TempDir root;
  platform::SetKnownFolderRoot(root.path().u16string());
  const std::u16string folder = platform::UserTemporaryFolder();
  EXPECT_EQ(folder, U16((root.path() / "AppData/Local/Temp").string()));
  EXPECT_TRUE(fs::is_directory(root.path() / "AppData/Local/Temp"));

  // The same random start each time, 0001 (the fake machine's random bytes
  // are 00 01): the names taken are passed over, counting up by one.
  std::set<std::u16string> made;
  const char* const names[] = {"$WT0001.TMP", "$WT0002.TMP", "$WT0003.TMP"};
  for (int i = 0; i < 3; ++i) {
    FakeServices services;
    const std::u16string file = platform::CreateUniqueTemporaryFile(folder, u"$WTX");
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(fs::is_regular_file(fs::path(file)));
    EXPECT_EQ(fs::file_size(fs::path(file)), 0u);
    const std::string name = fs::path(file).filename().string();
    EXPECT_EQ(name.substr(0, 3), "$WT");
    EXPECT_EQ(name.size(), 3u + 4u + 4u);
    EXPECT_EQ(name.substr(7), ".TMP");
    EXPECT_EQ(name, names[i]);
    EXPECT_TRUE(made.insert(file).second);
  }

  // No folder, or a file in its place: no file.
  EXPECT_EQ(platform::CreateUniqueTemporaryFile(U16((root.path() / "missing").string()), u"$WT"), u"");
  EXPECT_EQ(platform::CreateUniqueTemporaryFile(u"", u"$WT"), u"");
  platform::SetKnownFolderRoot(u"");
}

TEST(TemporaryFilesTest, GuidsAreVersion4TextsOfTheRandomBytes) {
  FakeServices services;
  services.nextRandomByte = 0xF0;
  const std::u16string guid = platform::NewGuidText();
  // Bytes f0 f1 ... ff, with the version and variant bits set.
  EXPECT_EQ(guid, u"f0f1f2f3-f4f5-46f7-b8f9-fafbfcfdfeff");
  // Each GUID takes sixteen bytes: the next one has bytes 00 01 ... 0f.
  EXPECT_EQ(platform::NewGuidText(), u"00010203-0405-4607-8809-0a0b0c0d0e0f");
}

TEST(TemporaryFilesTest, TheMachinesRandomBytesFillTheBufferAndNoMore) {
  // The byte after the sixteen asked for is never written: over 32 draws a
  // stray random byte there could keep the guard value by chance only once
  // in 256 to the 32nd.
  for (int draw = 0; draw < 32; ++draw) {
    uint8_t bytes[17] = {};
    bytes[16] = 0xA5;
    platform::RandomBytes(bytes, 16);
    EXPECT_EQ(bytes[16], 0xA5) << draw;
  }
}

}  // namespace
