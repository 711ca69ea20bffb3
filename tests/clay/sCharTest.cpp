/*
 * Exercises the sChar string functions through two pointers the fixture owns: a test passes a
 * pointer's address to a copy or append call, then looks at the record's header, capacity or text.
 * The header keeps the line number given when the record was allocated, so a changed SourceLine
 * tells a new record from a rewrite in place. TearDown releases both pointers, so a test that
 * makes them share a record has to separate them before it ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "EngineFixture.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"

using testing_support::EngineTest;

namespace {

constexpr char kFile[] = "..\\tests\\sChar";

class sCharTest : public EngineTest {
 protected:
  void TearDown() override {
    // Either pointer may still be null here, since several tests use just one of them.
    for (sChar** string : {&a_, &b_}) ReleaseMemory(*string, kFile, 0);
    EngineTest::TearDown();
  }
  sChar* a_ = nullptr;
  sChar* b_ = nullptr;
};

TEST_F(sCharTest, CopyAllocatesForTheTextAndRewritesInPlaceUpToTheCapacity) {
  EXPECT_EQ(CopyTosChar(kFile, 11, &a_, u"abcde"), 1);
  ASSERT_NE(a_, nullptr);
  EXPECT_EQ(a_->Header.StructID, 701);
  EXPECT_EQ(a_->Header.Size, 88);  // 64 + 2*5 + 10, rounded to 8
  EXPECT_EQ(a_->Header.SourceLine, 11);
  // Five characters in use and room for nine leave four spare, which the copies below and the
  // append test count on.
  EXPECT_EQ(sCharCapacity(a_), 9);
  EXPECT_EQ(sCharString(a_), u"abcde");

  sChar* first = a_;
  CopyTosChar(kFile, 12, &a_, u"123456789");
  EXPECT_EQ(a_, first);  // nine characters still fit
  EXPECT_EQ(sCharString(a_), u"123456789");
  CopyTosChar(kFile, 13, &a_, u"0123456789");
  EXPECT_EQ(a_->Header.SourceLine, 13);  // ten do not: a new record
  EXPECT_EQ(sCharString(a_), u"0123456789");

  // The empty text keeps an existing record; on a null pointer it stays null.
  sChar* kept = a_;
  CopyTosChar(kFile, 14, &a_, u"");
  EXPECT_EQ(a_, kept);
  EXPECT_EQ(sCharLen(a_), 0);
  CopyTosChar(kFile, 15, &b_, u"");
  EXPECT_EQ(b_, nullptr);
  // A null text frees the record.
  CopyTosChar(kFile, 16, &a_, nullptr);
  EXPECT_EQ(a_, nullptr);
}

TEST_F(sCharTest, AppendStaysInPlaceOnlyBelowTheCapacity) {
  struct Case {
    const char16_t* addition;
    bool inPlace;
  };
  for (const Case& c : {Case{u"xyz", true}, Case{u"wxyz", false}}) {
    // Freeing the record first makes the next copy allocate, so the capacity is that of a
    // five-character text and not one left by the previous case.
    CopyTosChar(kFile, 20, &a_, nullptr);
    CopyTosChar(kFile, 21, &a_, u"abcde");
    EXPECT_EQ(AddTosChar(kFile, 22, &a_, c.addition), 1);
    EXPECT_EQ(sCharString(a_), u"abcde" + std::u16string(c.addition));
    EXPECT_EQ(a_->Header.SourceLine, c.inPlace ? 21 : 22) << std::u16string(c.addition).size();
  }
  // Nothing added to nothing stays null; something added to null is a copy.
  AddTosChar(kFile, 23, &b_, u"");
  EXPECT_EQ(b_, nullptr);
  AddTosChar(kFile, 24, &b_, u"q");
  EXPECT_EQ(sCharString(b_), u"q");
  // A string appended to itself.
  AddTosChar(kFile, 25, &b_, sCharPtr(b_));
  // The added text lies in the record being extended, so it must stay readable until the result is
  // built. The text grows from q to qq and then to qqqq.
  AddTosChar(kFile, 25, &b_, sCharPtr(b_));
  EXPECT_EQ(sCharString(b_), u"qqqq");
}

// The count is the number of trailing spaces wanted, not the number to add: "ab " with 3 gains
// two, "ab   " with 3 gains none, and zero or a negative count changes nothing.
TEST_F(sCharTest, AddSpacesCountsTrailingSpaces) {
  struct Case {
    const char16_t* text;
    int32_t count;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"ab ", 3, u"ab   "}, {u"ab   ", 3, u"ab   "}, {u"ab", 2, u"ab  "}, {u"ab", 0, u"ab"}, {u"ab", -2, u"ab"},
  };
  for (const Case& c : cases) {
    CopyTosChar(kFile, 30, &a_, c.text);
    EXPECT_EQ(AddSpacesTosChar(kFile, 31, &a_, c.count), 1);
    EXPECT_EQ(sCharString(a_), c.expected) << c.count;
  }
  AddSpacesTosChar(kFile, 32, &b_, 3);
  EXPECT_EQ(b_, nullptr);  // a null string gets no spaces
}

TEST_F(sCharTest, CopyFromCutsToTheBufferAndWritesNothingWithoutRoom) {
  CopyTosChar(kFile, 40, &a_, u"abcdef");
  char16_t buffer[8];
  // This copy writes no terminator. The z left at index 4 later shows that a size of 4 means three
  // characters and a terminator, with nothing written beyond.
  std::u16string(u"zzzzzzz").copy(buffer, 8);
  EXPECT_EQ(CopyFromsChar(buffer, 4, a_), buffer);
  EXPECT_EQ(std::u16string(buffer), u"abc");
  EXPECT_EQ(buffer[4], u'z');
  CopyFromsChar(buffer, 8, nullptr);
  EXPECT_EQ(std::u16string(buffer), u"");
  buffer[0] = u'z';
  CopyFromsChar(buffer, 0, a_);
  EXPECT_EQ(buffer[0], u'z');
  CopyFromsChar(buffer, -3, a_);
  EXPECT_EQ(buffer[0], u'z');
}

TEST_F(sCharTest, ReadersTakeNullAsTheEmptyText) {
  EXPECT_EQ(std::u16string(sCharPtr(nullptr)), u"");
  EXPECT_EQ(sCharLen(nullptr), 0);
}

TEST_F(sCharTest, ComparisonsIgnoreCaseAndOrderNulls) {
  CopyTosChar(kFile, 50, &a_, u"Straße Ä|de-DEx");
  CopyTosChar(kFile, 51, &b_, u"STRASSE ä|fr-FRy");
  EXPECT_NE(CompairsChars(a_, b_), 0);
  CopyTosChar(kFile, 51, &b_, u"STRAßE ä|de-DEx");
  EXPECT_EQ(CompairsChars(a_, b_), 0);
  EXPECT_EQ(CompairsChars(nullptr, nullptr), 0);
  EXPECT_EQ(CompairsChars(a_, a_), 0);
  EXPECT_EQ(CompairsChars(nullptr, a_), 1);
  EXPECT_EQ(CompairsChars(a_, nullptr), -1);

  CopyTosChar(kFile, 52, &b_, u"straße ä|fr-FRautre");
  EXPECT_NE(CompairsChars(a_, b_), 0);
  // The English comparison stops at the bar, so the different language parts no longer count,
  // while the full comparison above does see them.
  EXPECT_EQ(CompareEnglishTextOfsChars(a_, b_), 0);
  EXPECT_EQ(CompareEnglishTextOfsChars(nullptr, b_), 1);
  CopyTosChar(kFile, 53, &b_, u"Strasse");
  EXPECT_LT(CompareEnglishTextOfsChars(b_, a_), 0);
}

TEST_F(sCharTest, LanguagePartsAreExtractedIntoABoundedBuffer) {
  struct Case {
    const char16_t* text;
    int32_t language;
    const char16_t* expected;
  };
  // The English text comes first, then a bar, a five-character locale code and its text for each
  // language. Language 4 selects de-DE and 2 selects fr-FR; the closing bar may be absent.
  const Case cases[] = {
      {u"Car|de-DEAuto|fr-FRVoiture|", 4, u"Auto"},  {u"Car|de-DEAuto|fr-FRVoiture|", 2, u"Voiture"},
      {u"Car|de-DEAuto|fr-FRVoiture|", 0, u"Car"},   {u"Car|de-DEAuto|fr-FRVoiture", 2, u"Voiture"},
      {u"Car|de-DEAuto|fr-FRVoiture", 4, u"Auto"},   {u"Car|de-DEAuto", 3, u"Car"},
      {u"Car|de-DEAuto", 50, u"Car"},                {u"Car", 4, u"Car"},
      // A negative number has no locale code (no absolute value is taken
      // here), and a code the text does not carry gives the English part.
      {u"Car|de-DEAuto", -4, u"Car"},                {u"Car|de-DEAuto|fr-FRVoiture", 1, u"Car"},
  };
  for (const Case& c : cases) {
    Settings->ActiveSystemSettings.UserUILanguageID = c.language;
    CopyTosChar(kFile, 60, &a_, c.text);
    char16_t buffer[32];
    EXPECT_EQ(std::u16string(ExtractUsersLanguageTextFromsChar(a_, buffer, 32)), c.expected)
        << c.language << " " << testing_support::U8(c.text);
  }
  CopyTosChar(kFile, 61, &a_, u"Lorry|de-DELastkraftwagen");
  char16_t small[6] = u"zzzzz";
  EXPECT_EQ(std::u16string(ExtractEnglishTextFromsChar(a_, small, 4)), u"Lor");
  EXPECT_EQ(small[4], u'z');
  Settings->ActiveSystemSettings.UserUILanguageID = 4;
  EXPECT_EQ(std::u16string(ExtractUsersLanguageTextFromsChar(a_, small, 6)), u"Lastk");
  // Without a buffer the result is still a readable empty text, not null, so callers can use it
  // directly.
  EXPECT_EQ(std::u16string(ExtractUsersLanguageTextFromsChar(a_, nullptr, 6)), u"");
  EXPECT_EQ(std::u16string(ExtractEnglishTextFromsChar(a_, nullptr, 6)), u"");
}

TEST_F(sCharTest, ListCopyGivesAByteCopiedPointerItsOwnRecord) {
  CopyTosChar(kFile, 70, &a_, u"shared");
  // A record copied byte-wise holds the same pointer; the fresh copy must not
  // free the source's record (ASan would report the use afterwards).
  b_ = a_;
  EXPECT_EQ(CopyListStructsChars(kFile, 71, &b_, a_), 1);
  ASSERT_NE(b_, nullptr);
  EXPECT_NE(b_, a_);
  EXPECT_EQ(sCharString(a_), u"shared");
  EXPECT_EQ(sCharString(b_), u"shared");
  ReleaseMemory(b_, kFile, 0);
  b_ = a_;
  // Copying null over the alias must just clear b_. If it freed the record, a_ would dangle and
  // TearDown would release it a second time.
  CopyListStructsChars(kFile, 72, &b_, nullptr);
  EXPECT_EQ(b_, nullptr);
  EXPECT_EQ(sCharString(a_), u"shared");

  CopysChars(kFile, 73, &b_, a_);
  EXPECT_NE(b_, a_);
  EXPECT_EQ(sCharString(b_), u"shared");
}

bool failStrings = false;
bool FailStrings(int32_t structId, int32_t) { return failStrings && structId == 701; }

TEST_F(sCharTest, FailedAllocationLeavesTheStringNull) {
  CopyTosChar(kFile, 80, &a_, u"abc");
  SetAllocationFailureHook(FailStrings);
  failStrings = true;
  EXPECT_EQ(CopyTosChar(kFile, 81, &b_, u"text"), 1);
  EXPECT_EQ(b_, nullptr);
  // The longer text needs a new record. When that fails the old text is lost too, and the call
  // still returns 1, so callers have to look at the pointer.
  EXPECT_EQ(AddTosChar(kFile, 82, &a_, u"defghijklmnop"), 1);
  EXPECT_EQ(a_, nullptr);
  // The checks above are EXPECT and not ASSERT, so a failed one still reaches this reset.
  failStrings = false;
  SetAllocationFailureHook(nullptr);
}

TEST_F(sCharTest, MessagesAreStoredByIdInTheCurrentLanguage) {
  EXPECT_EQ(CoreResourceIDTosChar(kFile, 90, &a_, 10001), 1);
  EXPECT_EQ(sCharString(a_), u"%");
  EXPECT_EQ(CoreResourceIDTosCharFormat(kFile, 91, &b_, 10044, u"German", nullptr, nullptr), 1);
  EXPECT_EQ(sCharString(b_), u"(Auto Detect) Currently German");
  // An unknown id stores the empty text.
  CoreResourceIDTosChar(kFile, 92, &a_, 9999);
  EXPECT_EQ(sCharLen(a_), 0);
}

}  // namespace
