// The order a user's list gives names: letters without case first, then
// lower case before upper case; other characters by value. And UTF-16 text
// as the operating system's UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace {

TEST(CompareStringsLocaleTest, OrdersLikeAUsersList) {
  struct Case {
    const char16_t* A;
    const char16_t* B;
    int Sign;
  };
  for (const Case& c : {Case{u"apple", u"Banana", -1}, Case{u"Zebra", u"apple", 1}, Case{u"abc", u"ABC", -1},
                        Case{u"ABC", u"abc", 1}, Case{u"abc", u"abc", 0}, Case{u"ab", u"abc", -1},
                        Case{u"Ab", u"aB", 1}, Case{u"a1", u"a2", -1}, Case{u"", u"a", -1},
                        Case{u"\u00e9t\u00e9", u"\u00c9T\u00c9", -1}}) {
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
      {"two bytes", u"\u00e9", "\xC3\xA9"},
      {"the last of two bytes", u"\u07ff", "\xDF\xBF"},
      {"the first of three bytes", u"\u0800", "\xE0\xA0\x80"},
      {"three bytes", u"\u20ac", "\xE2\x82\xAC"},
      {"a surrogate pair, four bytes", {char16_t(0xD83D), char16_t(0xDE00)}, "\xF0\x9F\x98\x80"},
      {"a high surrogate before a letter", {char16_t(0xD800), u'x'}, "\xEF\xBF\xBDx"},
      {"a low surrogate alone", {char16_t(0xDC00)}, "\xEF\xBF\xBD"},
      {"a high surrogate at the end", {u'a', char16_t(0xD83D)}, "a\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::Utf16ToUtf8(c.Text), c.Utf8) << c.Name;
}

}  // namespace
