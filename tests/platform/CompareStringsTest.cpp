// The order a user's list gives names: letters without case first, then
// lower case before upper case; other characters by value.
#include <gtest/gtest.h>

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

}  // namespace
