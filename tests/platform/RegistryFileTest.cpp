// The registry kept in a file between runs: what is saved loads back the
// same, and a damaged file is refused whole, naming its line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <signal.h>
#include <sys/resource.h>

#include "TestSupport.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace {

using namespace platform;

class RegistryFileTest : public testing::Test {
 protected:
  void SetUp() override { RegistryClear(); }
  void TearDown() override { RegistryClear(); }

  std::u16string File(const char* name) const { return testing_support::U16((dir_.path() / name).string()); }
  void Write(const char* name, const std::string& bytes) const {
    std::ofstream(dir_.path() / name, std::ios::binary) << bytes;
  }
  static std::u16string StringAt(RegistryRoot root, const std::u16string& path, const std::u16string& name) {
    RegistryKey key = 0;
    if (RegistryOpenKey(root, path, false, &key) != kRegistrySuccess) return u"(no key)";
    std::u16string value = u"(no value)";
    RegistryGetString(key, name, &value);
    RegistryCloseKey(key);
    return value;
  }

  testing_support::TempDir dir_;
};

TEST_F(RegistryFileTest, WhatIsSavedLoadsBackTheSame) {
  const std::u16string awkward = u"a=b\\c\nd\re \u00e9\u4e2d \U0001F600 %s";
  const std::u16string longText(20000, u'\u00e9');
  RegistryKey key = 0;
  ASSERT_EQ(RegistryOpenKey(RegistryRoot::kLocalMachine, u"Software\\Kovex\\Applications\\Odd=Name", true, &key),
            kRegistrySuccess);
  RegistrySetString(key, u"na=me\\", awkward);
  RegistrySetString(key, u"Long", longText);
  RegistrySetString(key, u"Empty", u"");
  RegistrySetNumber(key, u"LOADCTRLS", 4294967295u);
  RegistryCloseKey(key);
  ASSERT_EQ(RegistryOpenKey(RegistryRoot::kCurrentUser, u"Software\\Empty\\Key", true, &key), kRegistrySuccess);
  RegistryCloseKey(key);

  ASSERT_TRUE(RegistrySaveFile(File("r.txt")));
  RegistryClear();
  std::u16string error;
  ASSERT_EQ(RegistryLoadFile(File("r.txt"), &error), RegistryFileResult::kLoaded) << Utf16ToUtf8(error);
  const std::u16string path = u"SOFTWARE\\kovex\\Applications\\Odd=Name";
  EXPECT_EQ(StringAt(RegistryRoot::kLocalMachine, path, u"na=me\\"), awkward);
  EXPECT_EQ(StringAt(RegistryRoot::kLocalMachine, path, u"Long"), longText);
  EXPECT_EQ(StringAt(RegistryRoot::kLocalMachine, path, u"Empty"), u"");
  ASSERT_EQ(RegistryOpenKey(RegistryRoot::kLocalMachine, path, false, &key), kRegistrySuccess);
  uint32_t number = 0;
  EXPECT_EQ(RegistryGetNumber(key, u"LoadCtrls", &number), kRegistrySuccess);
  EXPECT_EQ(number, 4294967295u);
  RegistryCloseKey(key);
  EXPECT_EQ(RegistryOpenKey(RegistryRoot::kCurrentUser, u"Software\\Empty\\Key", false, &key), kRegistrySuccess);
  RegistryCloseKey(key);
  // A save of what was loaded writes the same bytes.
  ASSERT_TRUE(RegistrySaveFile(File("again.txt")));
  EXPECT_EQ(testing_support::ReadBytes(dir_.path() / "again.txt"), testing_support::ReadBytes(dir_.path() / "r.txt"));
  // No temporary file is left beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), std::filesystem::directory_iterator()), 2);
}

// The file is kept as drawings are saved: through a temporary file beside
// it, and the temporary file a killed save left (its process, 4194305, is
// above any process id) goes with the next save; other files stay.
TEST_F(RegistryFileTest, ASaveRemovesTheTemporaryFileAKilledSaveLeft) {
  Write("~r.txt.4194305.Ab12Cd", "kovex-registry 1\nkey HKLM\\Soft");
  Write("~other.txt.4194305.Ab12Cd", "x");
  Write("r.txt.bak", "x");
  ASSERT_TRUE(RegistrySaveFile(File("r.txt")));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "~r.txt.4194305.Ab12Cd"));
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "~other.txt.4194305.Ab12Cd"));
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "r.txt.bak"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), std::filesystem::directory_iterator()), 3);
  std::u16string error;
  EXPECT_EQ(RegistryLoadFile(File("r.txt"), &error), RegistryFileResult::kLoaded) << Utf16ToUtf8(error);
}

// Loading the file closes only the keys it opened itself: a key the caller
// holds stays open and reads the loaded value. It runs in a process of its
// own, where the caller's key is the first key the process opens.
TEST_F(RegistryFileTest, ALoadLeavesTheKeysTheCallerHoldsOpen) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        RegistryKey held = 0;
        bool ok = RegistryOpenKey(RegistryRoot::kCurrentUser, u"Software\\Held", true, &held) == kRegistrySuccess &&
                  RegistrySetString(held, u"Name", u"saved") == kRegistrySuccess && RegistrySaveFile(File("r.txt"));
        ok = ok && RegistrySetString(held, u"Name", u"changed") == kRegistrySuccess;
        ok = ok && RegistryLoadFile(File("r.txt"), nullptr) == RegistryFileResult::kLoaded;
        std::u16string value;
        ok = ok && RegistryGetString(held, u"Name", &value) == kRegistrySuccess && value == u"saved";
        std::error_code ec;
        std::filesystem::remove_all(dir_.path(), ec);
        std::_Exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(RegistryFileTest, AMissingFileIsNoDamage) {
  EXPECT_EQ(RegistryLoadFile(File("none.txt"), nullptr), RegistryFileResult::kMissing);
}

TEST_F(RegistryFileTest, ADamagedFileChangesNothingAndNamesItsLine) {
  const std::string head = "kovex-registry 1\nkey HKLM\\\\Software\n";
  std::string deep = "kovex-registry 1\nkey HKLM";
  for (int i = 0; i < 33; ++i) deep += "\\\\k";
  std::string tooLong = head + "str v=";
  for (int i = 0; i < 120; ++i) tooLong += "\nmore " + std::string(600, 'x');
  const struct {
    const char* Name;
    std::string Bytes;
    const char16_t* Why;
  } cases[] = {
      {"empty file", "", u"line 1"},
      {"not a registry file", "hello\n", u"line 1"},
      {"a value before any key", "kovex-registry 1\nstr a=b\n", u"line 2"},
      {"an unknown root", "kovex-registry 1\nkey HKXX\\\\Software\n", u"line 2"},
      {"an empty key name", "kovex-registry 1\nkey HKLM\\\\\\\\x\n", u"line 2"},
      {"a bad escape", head + "str a=b\\q\n", u"line 3"},
      {"a cut escape", head + "str a=b\\", u"line 3"},
      {"bad UTF-8", head + "str a=\xC3\x28\n", u"line 3"},
      {"an overlong form", head + "str a=\xC0\xAF\n", u"line 3"},
      {"a stray continuation byte", head + "str a=\x80\n", u"line 3"},
      {"no equals", head + "str ab\n", u"line 3"},
      {"a number too large", head + "num n=4294967296\n", u"line 3"},
      {"a negative number", head + "num n=-1\n", u"line 3"},
      {"more of a number", head + "num n=1\nmore x\n", u"line 4"},
      {"an unknown kind", head + "bin a=00\n", u"line 3"},
      {"a line too long", head + "str a=" + std::string(5000, 'x') + "\n", u"line 3"},
      {"a line of 4,097 bytes", head + "str a=" + std::string(4091, 'x') + "\n", u"line 3"},
      {"a key 33 deep", deep + "\n", u"line 2"},
      {"a value over 64 KiB", tooLong + "\n", u"line 113"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    RegistryClear();
    Write("bad.txt", c.Bytes + (c.Bytes.empty() ? "" : "key HKLM\\\\Added\n"));
    std::u16string error;
    EXPECT_EQ(RegistryLoadFile(File("bad.txt"), &error), RegistryFileResult::kDamaged);
    EXPECT_EQ(error.rfind(c.Why, 0), 0u) << Utf16ToUtf8(error);
    RegistryKey key = 0;
    EXPECT_EQ(RegistryOpenKey(RegistryRoot::kLocalMachine, u"Software", false, &key), kRegistryNotFound);
    EXPECT_EQ(RegistryOpenKey(RegistryRoot::kLocalMachine, u"Added", false, &key), kRegistryNotFound);
  }
}

// A line of 4,096 bytes, the longest the reader takes, loads.
TEST_F(RegistryFileTest, ALineOfTheLongestLengthLoads) {
  const std::string line = "str a=" + std::string(4090, 'x');
  ASSERT_EQ(line.size(), 4096u);
  Write("long.txt", "kovex-registry 1\nkey HKLM\\\\Software\n" + line + "\n");
  std::u16string error;
  ASSERT_EQ(RegistryLoadFile(File("long.txt"), &error), RegistryFileResult::kLoaded) << Utf16ToUtf8(error);
  EXPECT_EQ(StringAt(RegistryRoot::kLocalMachine, u"Software", u"a"), std::u16string(4090, u'x'));
}

// A value of 64 KiB of text, the longest the file keeps, is saved in pieces
// and loads back whole; a longer one is left out of the file.
TEST_F(RegistryFileTest, AValueOfTheLongestLengthLoads) {
  const std::u16string longest(64 * 1024, u'x');
  RegistryKey key = 0;
  ASSERT_EQ(RegistryOpenKey(RegistryRoot::kLocalMachine, u"Software", true, &key), kRegistrySuccess);
  ASSERT_EQ(RegistrySetString(key, u"Longest", longest), kRegistrySuccess);
  ASSERT_EQ(RegistrySetString(key, u"Over", std::u16string(64 * 1024 + 1, u'y')), kRegistrySuccess);
  RegistryCloseKey(key);
  ASSERT_TRUE(RegistrySaveFile(File("r.txt")));
  RegistryClear();
  std::u16string error;
  ASSERT_EQ(RegistryLoadFile(File("r.txt"), &error), RegistryFileResult::kLoaded) << Utf16ToUtf8(error);
  EXPECT_EQ(StringAt(RegistryRoot::kLocalMachine, u"Software", u"Longest"), longest);
  EXPECT_EQ(StringAt(RegistryRoot::kLocalMachine, u"Software", u"Over"), u"(no value)");
}

TEST_F(RegistryFileTest, AFileOverFourMiBIsNotRead) {
  Write("big.txt", "kovex-registry 1\n" + std::string((4u << 20), '\n'));
  std::u16string error;
  EXPECT_EQ(RegistryLoadFile(File("big.txt"), &error), RegistryFileResult::kDamaged);
  EXPECT_EQ(error, u"larger than 4 MiB");
}

TEST_F(RegistryFileTest, AFailedSaveLeavesWhatWasThere) {
  std::filesystem::create_directory(dir_.path() / "folder");
  // A folder in the file's place cannot be replaced, nor can a file be made
  // in a folder that does not exist.
  EXPECT_FALSE(RegistrySaveFile(File("folder")));
  EXPECT_FALSE(RegistrySaveFile(File("missing/r.txt")));
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "folder"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), std::filesystem::directory_iterator()), 1);
}

// While it lives, files this process writes stop growing at `bytes`: a write
// past it fails (the signal it would raise is ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t oldHandler_ = SIG_DFL;
};

// A save that cannot write all its text fails and keeps the file it would have
// replaced whole; its temporary file goes.
TEST_F(RegistryFileTest, ASaveWhoseTextCannotAllBeWrittenFailsAndKeepsTheOldFile) {
  Write("r.txt", "kovex-registry 1\n");
  RegistryKey key = 0;
  ASSERT_EQ(RegistryOpenKey(RegistryRoot::kCurrentUser, u"Software\\Brindel\\Pathora", true, &key), kRegistrySuccess);
  RegistrySetString(key, u"Folder", std::u16string(200, u'x'));
  RegistryCloseKey(key);
  {
    const FileSizeLimit limit(64);
    EXPECT_FALSE(RegistrySaveFile(File("r.txt")));
  }
  std::ifstream in(dir_.path() / "r.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kovex-registry 1\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), std::filesystem::directory_iterator()), 1);
}

}  // namespace
