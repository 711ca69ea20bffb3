// The order a user's list gives names: letters without case first, then
// lower case before upper case; other characters by value. And UTF-16 text
// as the operating system's UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/text.h"

namespace {

TEST(CompareStringsLocaleTest, OrdersLikeAUsersList) {
  struct Case {
    std::u16string_view A;
    std::u16string_view B;
    int Sign;
  };
  for (const Case& c : {Case{u"apple", u"Banana", -1}, Case{u"Zebra", u"apple", 1}, Case{u"abc", u"ABC", -1},
                        Case{u"ABC", u"abc", 1}, Case{u"abc", u"abc", 0}, Case{u"ab", u"abc", -1},
                        Case{u"Ab", u"aB", 1}, Case{u"a1", u"a2", -1}, Case{u"", u"a", -1},
                        Case{u"\u00e9t\u00e9", u"\u00c9T\u00c9", -1},
                        // Texts that are the starts of longer ones end where they end.
                        Case{std::u16string_view(u"abX", 2), std::u16string_view(u"abY", 2), 0}}) {
    const int r = platform::CompareStringsLocale(c.A, c.B);
    EXPECT_EQ((r > 0) - (r < 0), c.Sign) << platform::Utf16ToUtf8(c.A) << " " << platform::Utf16ToUtf8(c.B);
  }
}

TEST(TextConversionTest, Utf16ToUtf8EncodesEachCharacterAndReplacesUnpairedSurrogates) {
  struct Case {
    const char* Name;
    std::u16string Text;
    std::string Utf8;
  };
  const Case cases[] = {
      {"ASCII", u"A", "A"},
      {"the last of one byte", u"\x7F", "\x7F"},
      {"the first of two bytes", u"\x80", "\xC2\x80"},
      {"two bytes", u"\u00e9", "\xC3\xA9"},
      {"the last of two bytes", u"\u07ff", "\xDF\xBF"},
      {"the first of three bytes", u"\u0800", "\xE0\xA0\x80"},
      {"three bytes", u"\u20ac", "\xE2\x82\xAC"},
      {"the last of three bytes", u"\uffff", "\xEF\xBF\xBF"},
      {"the first of four bytes", {char16_t(0xD800), char16_t(0xDC00)}, "\xF0\x90\x80\x80"},
      {"a surrogate pair, four bytes", {char16_t(0xD83D), char16_t(0xDE00)}, "\xF0\x9F\x98\x80"},
      {"the last character", {char16_t(0xDBFF), char16_t(0xDFFF)}, "\xF4\x8F\xBF\xBF"},
      {"a high surrogate before a letter", {char16_t(0xD800), u'x'}, "\xEF\xBF\xBDx"},
      {"a low surrogate alone", {char16_t(0xDC00)}, "\xEF\xBF\xBD"},
      {"a high surrogate at the end", {u'a', char16_t(0xD83D)}, "a\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::Utf16ToUtf8(c.Text), c.Utf8) << c.Name;
}

// Each well-formed sequence gives its character (two units above U+FFFF);
// each malformed one, a lead byte with the continuation bytes it takes, gives
// one U+FFFD, and decoding goes on after it.
TEST(TextConversionTest, Utf8ToUtf16DecodesEachSequenceAndReplacesMalformedOnes) {
  struct Case {
    const char* Name;
    std::string Utf8;
    std::u16string Text;
  };
  const Case cases[] = {
      {"empty", "", u""},
      {"ASCII", "Ab", u"Ab"},
      {"the last of one byte", "\x7F", u"\x7F"},
      {"the first of two bytes", "\xC2\x80", u"\x80"},
      {"two bytes", "\xC3\xA9", u"\u00e9"},
      {"the last of two bytes", "\xDF\xBF", u"\u07ff"},
      {"the first of three bytes", "\xE0\xA0\x80", u"\u0800"},
      {"three bytes", "\xE2\x82\xAC", u"\u20ac"},
      {"the last of three bytes", "\xEF\xBF\xBF", u"\uffff"},
      {"the first of four bytes", "\xF0\x90\x80\x80", {char16_t(0xD800), char16_t(0xDC00)}},
      {"four bytes", "\xF0\x9F\x98\x80", {char16_t(0xD83D), char16_t(0xDE00)}},
      {"four bytes, a lead above F0", "\xF1\x80\x80\x80", {char16_t(0xD8C0), char16_t(0xDC00)}},
      {"the last character", "\xF4\x8F\xBF\xBF", {char16_t(0xDBFF), char16_t(0xDFFF)}},
      {"a stray continuation byte", "a\x80z", u"a\ufffdz"},
      {"a byte that starts nothing", "\xFFz", u"\ufffdz"},
      {"a lead byte and a letter", "\xC3(", u"\ufffd("},
      {"a sequence cut by a letter", "\xE2\x82z", u"\ufffdz"},
      {"a sequence cut by the end", "z\xE2\x82", u"z\ufffd"},
      {"an overlong two bytes", "\xC1\xBFz", u"\ufffdz"},
      {"an overlong three bytes", "\xE0\x9F\xBFz", u"\ufffdz"},
      {"an overlong four bytes", "\xF0\x8F\xBF\xBFz", u"\ufffdz"},
      {"a surrogate", "\xED\xA0\x80z", u"\ufffdz"},
      {"the last before the surrogates", "\xED\x9F\xBF", u"\ud7ff"},
      {"the first after the surrogates", "\xEE\x80\x80", u"\ue000"},
      {"above U+10FFFF", "\xF4\x90\x80\x80z", u"\ufffdz"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::Utf8ToUtf16(c.Utf8), c.Text) << c.Name;
}

// The machine's wide characters are UTF-32 here: each becomes one unit, or
// a surrogate pair above U+FFFF; what is no character becomes U+FFFD.
TEST(TextConversionTest, WideTextBecomesUtf16) {
  struct Case {
    const char* Name;
    std::wstring Wide;
    std::u16string Text;
  };
  const Case cases[] = {
      {"empty", L"", u""},
      {"ASCII and Latin-1", {L'A', wchar_t(0xE9)}, u"A\u00e9"},
      {"the last before the surrogates", {wchar_t(0xD7FF)}, u"\ud7ff"},
      {"a lone high surrogate", {wchar_t(0xD800), L'x'}, u"\ufffdx"},
      {"a lone low surrogate", {wchar_t(0xDFFF)}, u"\ufffd"},
      {"the first after the surrogates", {wchar_t(0xE000)}, u"\ue000"},
      {"the last of one unit", {wchar_t(0xFFFF)}, u"\uffff"},
      {"the first of a pair", {wchar_t(0x10000)}, {char16_t(0xD800), char16_t(0xDC00)}},
      {"a pair", {wchar_t(0x1F600)}, {char16_t(0xD83D), char16_t(0xDE00)}},
      {"the last character", {wchar_t(0x10FFFF)}, {char16_t(0xDBFF), char16_t(0xDFFF)}},
      {"beyond the last character", {wchar_t(0x110000), L'x'}, u"\ufffdx"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::WcharToUtf16(c.Wide), c.Text) << c.Name;
}

// Only the ASCII letters change case; the characters either side of each
// letter range, and letters beyond ASCII, stay.
TEST(TextConversionTest, AsciiCaseChangesOnlyAsciiLetters) {
  EXPECT_EQ(platform::AsciiLower(u"@AZ[`az{\u00c9\u00e9"), u"@az[`az{\u00c9\u00e9");
  EXPECT_EQ(platform::AsciiUpper(u"@AZ[`az{\u00c9\u00e9"), u"@AZ[`AZ{\u00c9\u00e9");
  EXPECT_EQ(platform::NativePath(u"C:\\Data\\\u00e9t\u00e9/x"), "C:/Data/\xC3\xA9t\xC3\xA9/x");
}

}  // namespace
