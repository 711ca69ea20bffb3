/*
 * Checks reading, listing and writing of INI files through the platform's profile functions, on
 * real files. Each test works in a TempDir of its own, and files that must exist beforehand are
 * put down byte for byte. Reads are compared as UTF-16 values, mostly through Get. Writes are
 * compared as the whole file's bytes, so line endings, untouched lines and Latin-1 bytes all
 * count.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/profile.h"

using testing_support::TempDir;
using testing_support::U16;

using testing_support::ReadBytes;

namespace {

// Binary mode keeps CR LF and LF as given. The stream is a temporary, so the file is flushed and
// closed when the statement ends; a setTime that follows is not undone by a late write.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The default fallback differs from every value in the files, so a missing key can be told from an
// empty one. The result ends at the first null in the buffer, which leaves room for 255
// characters.
std::u16string Get(const std::u16string& section, const std::u16string& key, const std::filesystem::path& file,
                   const std::u16string& fallback = u"<default>") {
  char16_t buffer[256];
  platform::GetPrivateProfileString(section, key, fallback, buffer, 256, U16(file.string()));
  return buffer;
}

// The literal is split after \xDF because a hex escape takes every hex digit that follows, and the
// e of the word would become part of it. The last section repeats the first one's name in another
// case, so a read of Name also shows that the first section wins.
const char kSample[] =
    "; a comment line\r\n"
    "[General]\r\n"
    "Name = Plain value  \r\n"
    "Quoted=\"  kept blanks \"\r\n"
    "Single='x'\r\n"
    "Unmatched=\"x'\r\n"
    "  ;Hidden=1\r\n"
    "Empty=\r\n"
    "NoEquals\r\n"
    "Latin=Stra\xDF" "e\r\n"
    "[ \xC9t\xC9 ]\n"  // a section name with Latin-1 letters, LF ending
    "Key=upper\n"
    "[general]\n"
    "Name=second section of the same name\n";

TEST(ProfileTest, ReadsValuesWithWindowsRules) {
  TempDir dir;
  const auto file = dir.path() / "sample.ini";
  WriteBytes(file, kSample);
  struct Case {
    const char16_t* section;
    const char16_t* key;
    const char16_t* expected;
  };
  // One pair of equal quotes is taken off and the blanks inside it stay. Unmatched opens with a
  // double quote and closes with a single one, so both remain. Empty has an equals sign and yields
  // an empty string, whereas NoEquals is no key and yields the fallback.
  const Case cases[] = {
      {u"General", u"Name", u"Plain value"},
      {u"GENERAL", u" name ", u"Plain value"},  // names fold and are trimmed
      {u"General", u"Quoted", u"  kept blanks "},
      {u"General", u"Single", u"x"},
      {u"General", u"Unmatched", u"\"x'"},
      {u"General", u"Hidden", u"<default>"},  // a comment
      {u";Hidden", u"x", u"<default>"},
      {u"General", u"Empty", u""},
      {u"General", u"NoEquals", u"<default>"},
      {u"General", u"Latin", u"Stra\u00DFe"},
      {u"\u00E9t\u00E9", u"KEY", u"upper"},  // Latin-1 letters fold too
      {u"General", u"Missing", u"<default>"},
      {u"Missing", u"Name", u"<default>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing_support::U8(std::u16string(c.section) + u"/" + c.key));
    EXPECT_EQ(Get(c.section, c.key, file), c.expected);
  }
  EXPECT_EQ(Get(u"General", u"Name", dir.path() / "missing.ini"), u"<default>");
  // The file's name is found without regard to its letter case, as on Windows.
  EXPECT_EQ(Get(u"General", u"Name", dir.path() / "SAMPLE.INI"), u"Plain value");
}

TEST(ProfileTest, KeysOfASectionAreListedAsTheFileSpellsThem) {
  TempDir dir;
  const auto file = dir.path() / "sample.ini";
  // The added lines follow the second [general], so name=again belongs to that section and After
  // to a third. Neither may add to the list, which comes from the first section alone.
  WriteBytes(file, std::string(kSample) + "name=again\n[General]\nAfter=x\n");
  const std::u16string path = U16(file.string());
  // The first section of the name; its first key of a name; comments and
  // lines without "=" are no keys.
  EXPECT_EQ(platform::GetPrivateProfileKeys(u" GENERAL ", path),
            (std::vector<std::u16string>{u"Name", u"Quoted", u"Single", u"Unmatched", u"Empty", u"Latin"}));
  EXPECT_EQ(platform::GetPrivateProfileKeys(u"\u00C9T\u00C9", path), std::vector<std::u16string>{u"Key"});
  EXPECT_TRUE(platform::GetPrivateProfileKeys(u"Missing", path).empty());
  EXPECT_TRUE(platform::GetPrivateProfileKeys(u"General", U16((dir.path() / "none.ini").string())).empty());
}

// Reads of one file are served from its parsed form; whatever changes the
// file is seen by the next read.
TEST(ProfileTest, ReadsAfreshWhatChangedTheFile) {
  TempDir dir;
  const auto file = dir.path() / "changing.ini";
  const auto other = dir.path() / "other.ini";
  const std::u16string path = U16(file.string());
  // Whole seconds with zero nanoseconds let two files get exactly the same time. The lambda
  // returns nothing, as ASSERT_EQ requires, and a failure leaves only the lambda, not the test.
  auto setTime = [](const std::filesystem::path& at, time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, at.c_str(), times, 0), 0);
  };
  struct Case {
    const char* name;
    std::function<void()> change;
    const char16_t* expected;
  };
  // The rows build on each other and must run in this order. The values firstly, freshly and
  // thirdly have seven letters each, so the file stays at 14 bytes: the second row cannot be
  // noticed by size, and the third by neither size nor modification time, since rename keeps the
  // time set on the other file.
  const Case cases[] = {
      {"another program writes more", [&] { WriteBytes(file, "[S]\nK=firstly\n"); }, u"firstly"},
      {"another program writes as much, at another time",
       [&] {
         WriteBytes(file, "[S]\nK=freshly\n");
         setTime(file, 2000000000);
       },
       u"freshly"},
      {"another file takes its name",
       [&] {
         // As much, and as of the same time.
         WriteBytes(other, "[S]\nK=thirdly\n");
         setTime(other, 2000000000);
         std::filesystem::rename(other, file);
       },
       u"thirdly"},
      {"this process writes it", [&] { platform::WritePrivateProfileString(u"S", u"K", u"mine", path); }, u"mine"},
      {"it is deleted", [&] { std::filesystem::remove(file); }, u"<default>"},
      {"it comes back", [&] { WriteBytes(file, "[S]\nK=back\n"); }, u"back"},
  };
  WriteBytes(file, "[S]\nK=first\n");
  // A time far in the past makes the first row's rewrite differ in time as well as in size. The
  // read that follows is needed so that there is an earlier result which could wrongly be served
  // again.
  setTime(file, 1000000000);
  EXPECT_EQ(Get(u"S", u"K", file), u"first");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    // The first read must notice the change; the second, with nothing changed in between, must
    // give the same answer.
    EXPECT_EQ(Get(u"S", u"K", file), c.expected);
    EXPECT_EQ(Get(u"S", u"K", file), c.expected);
  }
}

TEST(ProfileTest, ReadCutsToTheCapacity) {
  TempDir dir;
  const auto file = dir.path() / "sample.ini";
  WriteBytes(file, kSample);
  // Capacity counts the terminating null but the returned length does not: with 5, "Plain value"
  // is cut to 4 characters. With 0 not even a null is written, so the buffer still holds the
  // earlier text.
  char16_t buffer[5] = u"junk";
  EXPECT_EQ(platform::GetPrivateProfileString(u"General", u"Name", u"", buffer, 5, U16(file.string())), 4);
  EXPECT_EQ(std::u16string(buffer), u"Plai");
  EXPECT_EQ(platform::GetPrivateProfileString(u"General", u"Name", u"", buffer, 0, U16(file.string())), 0);
  EXPECT_EQ(std::u16string(buffer), u"Plai");
}

TEST(ProfileTest, ReadsIntegers) {
  TempDir dir;
  const auto file = dir.path() / "numbers.ini";
  WriteBytes(file,
             "[N]\nplain=42\nnegative=-5\nplus=+7\ntrailing=12abc\nletters=abc\nempty=\nhuge=99999999999\n"
             "lowest=-2147483648\nbelow=-99999999999\nquoted=\"8\"\n");
  const std::u16string path = U16(file.string());
  // Digits are taken up to the first other character, so 12abc gives 12, and a value with no
  // leading digits gives 0. The default 99 is only for a missing key or file. Numbers out of range
  // stop at the limits: 99999999999 becomes INT32_MAX. Quotes come off before the number is read.
  const std::pair<const char16_t*, int32_t> cases[] = {
      {u"plain", 42},   {u"negative", -5},     {u"plus", 7},          {u"trailing", 12},
      {u"letters", 0},  {u"empty", 0},         {u"huge", INT32_MAX},  {u"lowest", INT32_MIN},
      {u"below", INT32_MIN}, {u"quoted", 8}, {u"missing", 99}};
  for (const auto& [key, expected] : cases)
    EXPECT_EQ(platform::GetPrivateProfileInt(u"N", key, 99, path), expected) << testing_support::U8(key);
  EXPECT_EQ(platform::GetPrivateProfileInt(u"N", u"plain", 99, U16((dir.path() / "none.ini").string())), 99);
}

TEST(ProfileTest, WriteCreatesTheFileWithCrLf) {
  TempDir dir;
  const auto file = dir.path() / "new.ini";
  ASSERT_TRUE(platform::WritePrivateProfileString(u"One", u"A", u"1", U16(file.string())));
  ASSERT_TRUE(platform::WritePrivateProfileString(u"Two", u"B", u"2", U16(file.string())));
  // The section is found despite its case, so C joins [One] after its last key, ahead of [Two],
  // and the header keeps its spelling.
  ASSERT_TRUE(platform::WritePrivateProfileString(u"one", u"C", u"3", U16(file.string())));
  EXPECT_EQ(ReadBytes(file), "[One]\r\nA=1\r\nC=3\r\n[Two]\r\nB=2\r\n");
  // Characters above 0xFF cannot be stored: the caller escapes them.
  ASSERT_TRUE(platform::WritePrivateProfileString(u"Two", u"B", u"\u00DF\u0141", U16(file.string())));
  // U+00DF is stored as the single byte DF, while U+0141 becomes a question mark and the write
  // still succeeds.
  EXPECT_EQ(ReadBytes(file), "[One]\r\nA=1\r\nC=3\r\n[Two]\r\nB=\xDF?\r\n");
  // Nothing but the file is left in the folder.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(ProfileTest, WriteReplacesInPlaceAndKeepsEveryOtherLine) {
  TempDir dir;
  const auto file = dir.path() / "ORV.ini";
  WriteBytes(file,
             "; header\n"
             "[Settings]\n"
             "Dir=old\n"
             "; note\n"
             "Other = kept\n"
             "\n"
             "[Testing]\n"
             "AccessTest=4");
  // The file is found without regard to the letter case of its name.
  const std::u16string path = U16((dir.path() / "orv.INI").string());
  // The replaced line takes the caller's spelling of the key, so Dir=old becomes dir=new, but the
  // section header stays as the file has it.
  ASSERT_TRUE(platform::WritePrivateProfileString(u"SETTINGS", u"dir", u"new", path));
  ASSERT_TRUE(platform::WritePrivateProfileString(u"Settings", u"Added", u"x", path));
  // The file's last line has no line ending, so one must be added before the new key, or the two
  // would run together. It is LF here, as in the rest of the file.
  ASSERT_TRUE(platform::WritePrivateProfileString(u"Testing", u"Second", u"y", path));
  EXPECT_EQ(ReadBytes(file),
            "; header\n"
            "[Settings]\n"
            "dir=new\n"
            "; note\n"
            "Other = kept\n"
            "Added=x\n"
            "\n"
            "[Testing]\n"
            "AccessTest=4\n"
            "Second=y\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "orv.INI"));

  // With CR LF endings an empty line is blank too: a new key goes after the
  // section's last key, before the empty line, and ends in CR LF.
  const auto crlf = dir.path() / "crlf.ini";
  WriteBytes(crlf, "[A]\r\nk=v\r\n\r\n[B]\r\n");
  ASSERT_TRUE(platform::WritePrivateProfileString(u"A", u"n", u"1", U16(crlf.string())));
  EXPECT_EQ(ReadBytes(crlf), "[A]\r\nk=v\r\nn=1\r\n\r\n[B]\r\n");
}

TEST(ProfileTest, WriteRefusesWhatWouldChangeTheFileStructureOrCannotBeSaved) {
  TempDir dir;
  const auto file = dir.path() / "x.ini";
  WriteBytes(file, "[S]\r\nK=1\r\n");
  const std::u16string path = U16(file.string());
  // Written as it stands, this value would end the K line early and turn its remainder into a
  // [Testing] section with a key of its own. A single CR or LF in a section or key is refused too.
  EXPECT_FALSE(platform::WritePrivateProfileString(u"S", u"K", u"1\r\n[Testing]\r\n67608=80796", path));
  EXPECT_FALSE(platform::WritePrivateProfileString(u"S\n", u"K", u"1", path));
  EXPECT_FALSE(platform::WritePrivateProfileString(u"S", u"K\r", u"1", path));
  EXPECT_FALSE(platform::WritePrivateProfileString(u"", u"K", u"1", path));
  // A key of blanks is empty once trimmed, so it is refused like the empty section name above.
  EXPECT_FALSE(platform::WritePrivateProfileString(u"S", u"  ", u"1", path));
  EXPECT_EQ(ReadBytes(file), "[S]\r\nK=1\r\n");
  // A folder that is a regular file cannot hold the file, even for root.
  EXPECT_FALSE(platform::WritePrivateProfileString(u"S", u"K", u"2", U16((file / "ORV.INI").string())));
  EXPECT_EQ(ReadBytes(file), "[S]\r\nK=1\r\n");
  // Nor can a file without a name.
  EXPECT_FALSE(platform::WritePrivateProfileString(u"S", u"K", u"2", u""));
  // Nor a folder of the file's name: it is not a file to rewrite.
  const auto folder = dir.path() / "Folder.ini";
  std::filesystem::create_directory(folder);
  EXPECT_FALSE(platform::WritePrivateProfileString(u"S", u"K", u"2", U16(folder.string())));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

}  // namespace
