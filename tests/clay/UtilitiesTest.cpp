/*
 * Checks the text, number, UTF-8 and file helpers, mostly by running tables of cases through them.
 * Two rules recur: a capacity counts the terminator, so text is cut to one character less, and
 * several formatters given a null output return a buffer of their own. Functions that edit in
 * place get a writable copy of each literal. Only the elapsed-time test replaces the system
 * services, and only the file test touches the disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "TestSupport.h"
#include "clay/CLAY_Utilities.h"

using testing_support::U16;
using testing_support::U8;

namespace {

TEST(UtilitiesTest, RotatingBuffersAreHandedOutInTurn) {
  // The order of the buffers is collected as one string of indexes, so a mismatch prints the whole
  // sequence and not just one wrong step.
  std::u16string order;
  const char16_t* first = nullptr;
  for (int32_t call = 0; call < 17; ++call) {
    char16_t* buffer = NextFreeFormatString();
    if (!first) first = buffer;
    // Stays -1 if the address belongs to none of the ring's buffers, which then shows up in the
    // compared text.
    int32_t index = -1;
    for (int32_t i = 0; i < kFormatStringBuffers; ++i)
      if (FormatStringBuffer(i) == buffer) index = i;
    order += DecimalText(index) + u" ";
    EXPECT_EQ(buffer[0], u'\0');
    buffer[0] = u'x';  // emptied again when it comes round
  }
  // The ring is process-wide, so it may start anywhere: each call takes the
  // next buffer, and after a full turn the first comes round again.
  std::u16string expected;
  // Finds where the ring stood at the first call, since earlier formatting in the same process may
  // have moved it on.
  const int32_t start = [&] {
    for (int32_t i = 0; i < kFormatStringBuffers; ++i)
      if (FormatStringBuffer(i) == first) return i;
    return -1;
  }();
  // Without a valid start the expected sequence below would be meaningless, so the test stops
  // here.
  ASSERT_GE(start, 0);
  for (int32_t call = 0; call < 17; ++call) expected += DecimalText((start + call) % kFormatStringBuffers) + u" ";
  EXPECT_EQ(order, expected);
}

TEST(UtilitiesTest, NumbersAsText) {
  struct Case {
    // A negative width pads on the right: 1.5 at width -6 is "1.5" and three spaces. Decimals of
    // -1 mean the usual six, and removeZeros drops trailing zeros together with a bare decimal
    // point.
    double value;
    int32_t width, decimals;
    bool removeZeros;
    const char16_t* expected;
  };
  const Case cases[] = {
      {2.5, 0, -1, true, u"2.5"},         {3.0, 0, 2, true, u"3"},
      {-0.25, 7, 3, false, u" -0.250"},   {2.5, 0, -1, false, u"2.500000"},
      {2.5, 10, -1, false, u"  2.500000"}, {1.5, -6, 1, false, u"1.5   "},
      {100.0, 0, 0, true, u"100"},        {0.0, 0, -1, false, u"0.000000"},
      {1e300, 0, 2, false, nullptr},  // longer than the narrow buffer: cut
  };
  for (const Case& c : cases) {
    char16_t out[kFormatStringChars];
    const std::u16string text = FormatDouble(c.value, c.width, c.decimals, c.removeZeros, out);
    if (c.expected) {
      EXPECT_EQ(text, c.expected) << c.value;
    } else {
      // Printed in full, 1e300 with two decimals has 301 digits, a point and two more digits, 304
      // characters. It is cut to 111.
      EXPECT_EQ(text.size(), 111u);
    }
  }
  // A huge number of decimals must not overrun the buffer. Whatever zeros are printed are then
  // removed, which leaves "1".
  EXPECT_EQ(std::u16string(FormatDouble(1.0, 0, 2000000000, true, nullptr)), u"1");

  char16_t out[kFormatStringChars];
  EXPECT_EQ(std::u16string(FormatDoubleUnits(1.25, u"m", 0, 3, true, out)), u"1.25m");
  // 1.25 is an exact tie in binary and is printed as 1.2, the even digit. RoundDouble, which
  // rounds halves away from zero, gives 1.3 for the same value.
  EXPECT_EQ(std::u16string(FormatDoubleUnits(1.25, nullptr, 0, 1, false, nullptr)), u"1.2");
  EXPECT_EQ(std::u16string(FormatLong(-42, nullptr)), u"-42");
  struct Case2 {
    const char16_t* text;
    const char16_t* expected;
  };
  // Zeros are removed only behind a decimal point: "100" keeps its zeros, while "7.000" loses the
  // point as well.
  for (const Case2& c : {Case2{u"10.500", u"10.5"}, Case2{u"100", u"100"}, Case2{u"7.000", u"7"},
                         Case2{u"0.0", u"0"}, Case2{u"", u""}}) {
    std::u16string text(c.text);
    text.push_back(u'\0');
    EXPECT_EQ(std::u16string(RemoveZeros(text.data())), c.expected);
  }

  struct Point {
    double x, y, z;
  } point{1.5, -2.0, 0.25};
  EXPECT_EQ(std::u16string(FormatSPointXYZ(&point, 0, 3, true, out)), u"1.5,-2,0.25");
  // The cast keeps the point type on the null pointer, which a bare nullptr would not carry. A
  // null point gives empty text, with or without an output buffer.
  EXPECT_EQ(std::u16string(FormatSPointXYZ(static_cast<const Point*>(nullptr), 0, 3, true, out)), u"");
  EXPECT_EQ(std::u16string(FormatSPointXYZ(static_cast<const Point*>(nullptr), 0, 3, true, nullptr)), u"");
}

TEST(UtilitiesTest, ElapsedTimeInTenthsOfAMillisecond) {
  testing_support::FakeServices services;
  services.frequency = 10000000;
  // 12345678 ticks after the start value 1000, at 10000000 ticks per second, are 1.2345678
  // seconds. The expected "1.2345" shows that the fifth decimal is cut off; rounding would give
  // 1.2346.
  services.counter = 1000 + 12345678;
  EXPECT_EQ(std::u16string(FormatedThousandthSecText(1000)), u"1.2345");
  services.counter = 5000000000000;  // large values do not overflow
  EXPECT_EQ(std::u16string(FormatedThousandthSecText(0)), u"500000.0000");
  // A frequency of 0 must give a zero time and not a division by zero.
  services.frequency = 0;
  EXPECT_EQ(std::u16string(FormatedThousandthSecText(0)), u"0.0000");
}

// Runs an in-place text operation on a copy of the text.
template <typename Op>
std::u16string InPlace(const char16_t* text, Op op) {
  std::u16string buffer(text);
  buffer.push_back(u'\0');
  // The pointer returned by the operation is ignored. The result is read from the start of the
  // buffer, so an operation that only returned a pointer past leading spaces would fail.
  op(buffer.data());
  // Built from c_str() to end at the first terminator; returning the buffer itself would keep its
  // old length and never equal a shortened text.
  return std::u16string(buffer.c_str());
}

TEST(UtilitiesTest, TextEditsInPlace) {
  struct Case {
    const char* name;
    char16_t* (*op)(char16_t*);
    const char16_t* text;
    const char16_t* expected;
  };
  // Trim takes spaces only and leaves tabs. DirTrim removes one line end, then spaces, then
  // trailing slashes of either kind: the newline has to go first, because it hides the space and
  // the backslashes before it.
  const Case cases[] = {
      {"Trim", Trim, u"  a b  ", u"a b"},
      {"Trim", Trim, u"\ta\t", u"\ta\t"},
      {"Trim", Trim, u"   ", u""},
      {"DirTrim", DirTrim, u" C:\\Data\\\\ \n", u"C:\\Data"},
      {"DirTrim", DirTrim, u"/home/x//", u"/home/x"},
      {"DirTrim", DirTrim, u"x\r\n", u"x\r"},  // one CR or LF only
      {"RemoveTrailingCRLFs", RemoveTrailingCRLFs, u"a\r\n", u"a\r"},
      {"RemoveTrailingCRLFs", RemoveTrailingCRLFs, u"a", u"a"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InPlace(c.text, c.op), c.expected) << c.name << " " << U8(c.text);
  // Wrapped in lambdas because the second argument does not fit the table's function type. That
  // argument is a set of characters, not a substring: "_-" removes both although they never stand
  // together.
  EXPECT_EQ(InPlace(u"a&ż&b", [](char16_t* t) { return RemoveCharacters(t, u"&"); }), u"ażb");
  EXPECT_EQ(InPlace(u"a-b_c", [](char16_t* t) { return RemoveCharacters(t, u"_-"); }), u"abc");
  EXPECT_EQ(Trim(nullptr), nullptr);
  EXPECT_EQ(RemoveCharacters(nullptr, u"x"), nullptr);
}

TEST(UtilitiesTest, ReplaceFirstOccurrenceWithinTheCapacity) {
  struct Case {
    const char16_t* text;
    int32_t capacity;
    const char16_t* key;
    const char16_t* replacement;
    // 1 also when the key does not occur and the text stays as it is. A null or empty key, a null
    // text or a capacity of 0 gives -1.
    int32_t result;
    const char16_t* expected;
  };
  // Only the first match is replaced, and a null replacement deletes the key. With a capacity of
  // 5, "aXYZc" would need six places, so the end is cut to "aXYZ".
  const Case cases[] = {
      {u"a.b.c", 32, u".", u"::", 1, u"a::b.c"},  {u"abc", 32, u"x", u"y", 1, u"abc"},
      {u"abc", 32, u"", u"y", -1, u"abc"},        {u"abc", 32, nullptr, u"y", -1, u"abc"},
      {u"abc", 5, u"b", u"XYZ", 1, u"aXYZ"},      {u"abc", 32, u"abc", nullptr, 1, u""},
      {u"abc", 0, u"b", u"y", -1, u"abc"},
  };
  for (const Case& c : cases) {
    std::u16string buffer(c.text);
    // Gives the buffer more room than the largest capacity in the table, since a replacement may
    // be longer than its key.
    buffer.resize(40, u'\0');
    EXPECT_EQ(ReplaceSubString(buffer.data(), c.capacity, c.key, c.replacement), c.result) << U8(c.text);
    EXPECT_EQ(std::u16string(buffer.c_str()), c.expected) << U8(c.text);
  }
  EXPECT_EQ(ReplaceSubString(nullptr, 10, u"a", u"b"), -1);
}

TEST(UtilitiesTest, JoiningIsBoundedByTheOutputCapacity) {
  char16_t out[8] = u"zzzzzzz";
  EXPECT_EQ(CatStrings(u"abc", u"defgh", out, 6), out);
  EXPECT_EQ(std::u16string(out), u"abcde");
  // The capacity passed was 6, so the place behind it must still hold its old character although
  // the array is larger.
  EXPECT_EQ(out[6], u'z');
  EXPECT_EQ(std::u16string(CatStrings(nullptr, u"q", out, 8)), u"q");
  EXPECT_EQ(CatStrings(u"a", u"b", nullptr, 8), nullptr);

  // A null part is skipped and does not end the list: "cd" is still joined.
  EXPECT_EQ(std::u16string(JoinTCHARS(out, 8, false, u"ab", nullptr, u"cd")), u"abcd");
  // With true the parts are added to the text already there. The capacity covers the whole result,
  // so "abcd" leaves room for three more characters.
  EXPECT_EQ(std::u16string(JoinTCHARS(out, 8, true, u"ef", u"ghij")), u"abcdefg");
  EXPECT_EQ(JoinTCHARS(nullptr, 8, false, u"ab"), nullptr);
}

TEST(UtilitiesTest, CaseTolerantSearch) {
  struct Case {
    const char16_t* text;
    const char16_t* pattern;
    int32_t at;  // -1: not found
  };
  // An empty pattern is found at 0 in a text that has characters, but not in an empty text.
  // Letters outside ASCII are folded too, as the umlaut shows.
  const Case cases[] = {
      {u"Hello World", u"world", 6}, {u"Hello World", u"WORLD", 6}, {u"Hello World", u"wOrLd", 6},
      {u"ÄRGER", u"ärger", 0},       {u"abc", u"", 0},              {u"", u"", -1},
      {u"abc", u"abcd", -1},         {u"aab", u"ab", 1},            {u"abc", nullptr, -1},
  };
  for (const Case& c : cases) {
    const char16_t* found = strstr_ci(c.text, c.pattern);
    EXPECT_EQ(found ? static_cast<int32_t>(found - c.text) : -1, c.at) << U8(c.text);
  }
  EXPECT_EQ(strstr_ci(nullptr, u"a"), nullptr);

  struct Wide {
    const char16_t* text;
    int32_t expected;
  };
  // Only characters above U+00FF count: the sharp s is U+00DF and gives 0, the dotted z is U+017C
  // and gives 1.
  for (const Wide& c : {Wide{u"plain", 0}, Wide{u"Straße", 0}, Wide{u"ażb", 1}, Wide{u"", 0}, Wide{nullptr, 0}})
    EXPECT_EQ(TCharContainsUnicodeChars(c.text), c.expected);
}

TEST(UtilitiesTest, Utf8Conversions) {
  char16_t out[16];
  // The literal is split because a hex escape takes in every hex digit that follows, and "b" is
  // one. The bytes C5 BC decode to U+017C.
  EXPECT_EQ(std::u16string(chartoTCHAR(out, 16, "a\xC5\xBC" "b")), u"ażb");
  EXPECT_EQ(std::u16string(chartoTCHAR(out, 3, "abcdef")), u"ab");
  EXPECT_EQ(std::u16string(chartoTCHAR(nullptr, 0, "shared")), u"shared");
  // Each UTF-8 byte goes into a char16_t of its own, so one letter becomes the two units 00C5 and
  // 00BC. UTF8toTCHAR reverses this and gives an empty text when a unit is too large to be a byte.
  EXPECT_EQ(std::u16string(TCHARtoUTF8(out, 16, u"ażb")), u"a\u00C5\u00BCb");
  EXPECT_EQ(std::u16string(TCHARtoUTF8(nullptr, 0, nullptr)), u"");
  EXPECT_EQ(std::u16string(UTF8toTCHAR(out, 16, u"a\u00C5\u00BCb")), u"ażb");
  EXPECT_EQ(std::u16string(UTF8toTCHAR(out, 16, u"ażb")), u"");  // not bytes
  EXPECT_EQ(std::u16string(UTF8toTCHAR(nullptr, 0, u"abc")), u"abc");
  // A long text is cut to the shared buffer.
  const std::string longText(30000, 'x');
  // 20479 characters and the terminator fill 20480 places.
  EXPECT_EQ(std::u16string(chartoTCHAR(nullptr, 0, longText.c_str())).size(), 20479u);
  EXPECT_EQ(std::u16string(FormatSourceCodeFileNameChar("..\\clay\\x", nullptr, 0)), u"..\\clay\\x");
  EXPECT_EQ(std::u16string(FormatSourceCodeFunctionNameChar("Function", out, 5)), u"Func");
}

TEST(UtilitiesTest, FilesAndFolders) {
  testing_support::TempDir folder;
  const std::u16string base = U16(folder.path().string());
  // The temporary stream is closed at the end of the statement, so all five bytes are on disk
  // before the checks.
  std::ofstream(folder.path() / "five.txt") << "12345";
  const std::u16string file = base + u"/five.txt";
  EXPECT_EQ(DirExists(base.c_str()), 1);
  EXPECT_EQ(DirExists(file.c_str()), 0);
  // FileExists accepts folders as well; DirExists is the one that tells the two apart.
  EXPECT_EQ(FileExists(base.c_str()), 1);
  EXPECT_EQ(FileExists(file.c_str()), 1);
  EXPECT_EQ(FileExists((base + u"\\FIVE.TXT").c_str()), 1);  // Windows paths ignore case
  EXPECT_EQ(FileExists((base + u"/none").c_str()), 0);
  EXPECT_EQ(FileExists(nullptr), 0);
  EXPECT_EQ(FileSize(file.c_str()), 5);
  EXPECT_EQ(FileSize((base + u"/none").c_str()), -1);
  // Sets a fixed time so that the expected value does not depend on when the test runs. The result
  // is in seconds since 1970.
  std::filesystem::last_write_time(folder.path() / "five.txt",
                                   std::filesystem::file_time_type::clock::from_sys(
                                       std::chrono::sys_seconds(std::chrono::seconds(1570000000))));
  EXPECT_EQ(FileModifiedTime(file.c_str()), 1570000000);
  EXPECT_EQ(FileModifiedTime((base + u"/none").c_str()), -1);
}

// The folder comes from the settings path and the base name from the drawing. A settings path
// without a folder falls back to the drawing's own folder, and an empty extension becomes .ARC8.
// Null stands for empty in the extension and the prefix, but an empty name or settings path is
// refused.
TEST(UtilitiesTest, CapacityProgramFileName) {
  struct Case {
    const char16_t* name;
    const char16_t* settings;
    const char16_t* extension;
    int32_t capacity;
    const char16_t* prefix;
    int32_t result;
    const char16_t* expected;
  };
  // The last two cases mark the exact limit: "D:\A\x.ARC8" has 11 characters and needs 12 places
  // with the terminator, so 11 fails and 12 succeeds.
  const Case cases[] = {
      {u"C:\\Jobs\\Site 1.dwg", u"D:\\Arcady\\x", u"", 260, u"", 1, u"D:\\Arcady\\Site 1.ARC8"},
      {u"C:\\Jobs\\Site 1.dwg", u"x", u"", 260, u"", 1, u"C:\\Jobs\\Site 1.ARC8"},
      {u"C:\\Jobs\\Site 1.dwg", u"D:\\Arcady\\x", u"", 20, u"", -1, nullptr},
      {u"C:\\Jobs\\Site 1.dwg", u"D:\\Arcady\\x", nullptr, 260, nullptr, 1, u"D:\\Arcady\\Site 1.ARC8"},
      {u"C:\\Jobs\\Site 1.dwg", u"\\\\server\\share\\x", u".ARC7", 260, u"Link ", 1,
       u"\\\\server\\share\\Link Site 1.ARC7"},
      {u"/home/me/jobs/Site.dwg", u"/srv/arcady/settings.ini", u"", 260, u"", 1, u"/srv/arcady/Site.ARC8"},
      {u"/home/me/jobs/Site.dwg", u"settings.ini", u"", 260, u"", 1, u"/home/me/jobs/Site.ARC8"},
      {u"C:/Jobs/Site", u"x", u"", 260, u"", 1, u"C:/Jobs/Site.ARC8"},
      {u"C:\\Jobs\\Site 1.dwg", u"", u"", 260, u"", -1, nullptr},
      {u"", u"x", u"", 260, u"", -1, nullptr},
      // The estimate leaves room for the given extension only; the default
      // one must still not run past the buffer.
      {u"x.dwg", u"D:\\A\\", u"", 11, u"", -1, nullptr},
      {u"x.dwg", u"D:\\A\\", u"", 12, u"", 1, u"D:\\A\\x.ARC8"},
  };
  for (const Case& c : cases) {
    // Longer than the largest capacity of 260, so out[capacity] exists in each case and serves as
    // a guard behind the permitted area.
    std::u16string out(300, u'#');
    EXPECT_EQ(BuildFullArcadyFileName(c.name, c.settings, c.extension, out.data(), c.capacity, c.prefix),
              c.result)
        << U8(c.name) << " " << U8(c.settings) << " " << c.capacity;
    // A refused call promises nothing about the buffer's content, so only the guard character is
    // checked then.
    if (c.expected) {
      EXPECT_EQ(std::u16string(out.c_str()), c.expected);
    }
    EXPECT_EQ(out[static_cast<size_t>(c.capacity)], u'#');
  }
  EXPECT_EQ(BuildFullArcadyFileName(u"a.dwg", u"x", nullptr, nullptr, 10, nullptr), -1);
}

}  // namespace
