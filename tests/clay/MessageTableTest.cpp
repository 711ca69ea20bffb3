/*
 * Checks the table of US-English message texts from two sides: the raw rows as stored, and the
 * finished text that GetQZCoreString gives its callers. The first test walks the whole table for
 * structure, the second compares chosen rows with their exact wording, and the third sends two
 * rows through lookup and formatting. Wording is compared on the raw rows because formatting
 * replaces %1 and %%.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "clay/CLAY_Messages.h"

namespace {

// Rows of the US-English table.
constexpr int32_t kRecordedRowCount = 1739;

// Scans from the start instead of relying on the id order, so the wording checks do not depend on
// the sorting that another test verifies. The result is the row's own unformatted text, or null
// when no row has the id.
const char16_t* RawText(int32_t id) {
  const CoreStringRow* rows = UsEnglishMessageRows();
  for (int32_t i = 0; i < UsEnglishMessageRowCount(); ++i)
    if (rows[i].Id == id) return rows[i].Text;
  return nullptr;
}

TEST(MessageTableTest, RowsAreSortedUniqueInRangeAndNonEmpty) {
  const CoreStringRow* rows = UsEnglishMessageRows();
  const int32_t count = UsEnglishMessageRowCount();
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(count, kRecordedRowCount);
  for (int32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(rows[i].Id);
    EXPECT_GE(rows[i].Id, 10001);
    EXPECT_LE(rows[i].Id, 12081);
    if (i > 0) {
      EXPECT_LT(rows[i - 1].Id, rows[i].Id);  // sorted, hence unique
    }
    // Stops the test on a null text because the next checks read through the pointer; the id
    // checks above only record a failure and go on.
    ASSERT_NE(rows[i].Text, nullptr);
    EXPECT_NE(rows[i].Text[0], u'\0');
    // Every text reads as words: no "[message <id>]" stand-in is left.
    const std::u16string text = rows[i].Text;
    EXPECT_EQ(text.find(u"[message"), std::u16string::npos);
  }
}

TEST(MessageTableTest, SpotChecksKeepTheExactWording) {
  const struct {
    int32_t id;
    const char16_t* text;
  } cases[] = {
      {10001, u"%%"},
      {10005, u"Load Aborted:-CLAY.DLL is out of date."},
      {10023, u"Load Aborted:- DB.DLL is out of date."},
      {10243, u"This library was produced in a beta release of Pathora. "},  // trailing blank kept
      {10552, u"\u00B0 Horiz"},
      {10568, u"Loading %1.  Please wait..."},
      {10570, u"%1 loaded."},
      {10598, u" turn left"},  // leading blank kept
      {10768,
       u"The file you are trying to open (%1) is in a superceded format (Pre Version 9) of Pathora.\n\n"
       u"To upgrade the file to a supported format, open it in ANY V9 or V10 copy of Pathora and resave."},
      {10785, u"East"},
      {10800, u"ESE"},
      {10830,
       u"Your Shared Data directory is unavailable.\n\nThe local copy you are using might be out of date, it will "
       u"be updated next time you run Pathora."},
      {11100,
       u"No suitable version of ARCADY is installed on this computer.\n\nPlease contact your ARCADY supplier for a "
       u"version that supports the data link with Pathora."},
      {11247, u"Pathora is out of memory."},
      {11264,
       u"Cannot connect to ARCADY.\r\nThe data link is currently disabled in the system settings.\r\n\r\nDo you "
       u"want to enable the link?"},
      {12081, u"Exit out definition construction: could not construct the requested arc."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const char16_t* text = RawText(c.id);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text), std::u16string(c.text));
  }
}

TEST(MessageTableTest, LookupFormatsATranscribedText) {
  char16_t buffer[64];
  // The size is passed in bytes, not characters: 64 units of two bytes make 128.
  ASSERT_EQ(GetQZCoreString(10570, buffer, sizeof buffer, u"Pathora", nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(std::u16string(buffer), u"Pathora loaded.");
  ASSERT_EQ(GetQZCoreString(10001, buffer, sizeof buffer, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(std::u16string(buffer), u"%");
}

}  // namespace
