// The jigs' prompts and keywords, their sampling rule and the messages of
// drag results they do not expect.
#include <gtest/gtest.h>

#include <string>

#include "ExtensionFixture.h"
#include "host/krx/KRX_JigFrame.h"
#include "kovex/host.h"

namespace {

using extension_test::ExtensionTest;
using testing_support::U8;

TEST(JigKeywords, KeywordOfADisplayText) {
  const struct {
    std::u16string Option, Keyword;
  } cases[] = {
      {u"Drive click", u"Drive"},
      {u"drive Click", u"Click"},
      {u"drive", u"drive&drive"},
      {u"E(xit)", u"x&E(xit)"},
      {u"  many   blanks Here ", u"Here"},
      {u"", u""},
      // A word is cut at 99 characters.
      {std::u16string(120, u'a'), std::u16string(99, u'a') + u"&" + std::u16string(99, u'a')},
  };
  for (const auto& c : cases) {
    char16_t buffer[kJigTextChars] = {u'?', 0};
    EXPECT_EQ(MakeKeyWordFromOption(c.Option.c_str(), buffer), buffer);
    EXPECT_EQ(std::u16string(buffer), c.Keyword) << U8(c.Option);
  }
  char16_t untouched[4] = {u'k', 0};
  MakeKeyWordFromOption(nullptr, untouched);
  EXPECT_EQ(std::u16string(untouched), u"k");
  // Only characters up to 255 count as capitals.
  EXPECT_FALSE(IsCapitalInWord(u"\u0410bc"));
  EXPECT_TRUE(IsCapitalInWord(u"\u00e9A"));
}

using JigPromptTest = ExtensionTest;

TEST_F(JigPromptTest, OptionsBuildThePromptAndTheKeywordList) {
  int32_t number = 0;
  char16_t keywords[kJigTextChars], prompt[kJigTextChars];
  ASSERT_EQ(StartJigPrompt(367, &number, keywords, prompt), 1);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(std::u16string(keywords), u"");
  // A refused option leaves both texts and the numbering alone; the first
  // allowed one has no "/" before it.
  EXPECT_EQ(AddJigOption(368, 0, 0, &number, keywords, prompt), -1);
  EXPECT_EQ(std::u16string(prompt), u"Drive ");
  EXPECT_EQ(AddJigOption(368, 1, 0, &number, keywords, prompt), 1);
  EXPECT_EQ(AddJigOption(830, 1, 0, &number, keywords, prompt), 2);
  EXPECT_EQ(AddJigOption(610, 1, 1, &number, keywords, prompt), 3);
  EXPECT_EQ(number, 4);
  EXPECT_EQ(std::u16string(prompt), u"Drive Click/Bearing/<eXit>");
  EXPECT_EQ(std::u16string(keywords), u"Click Bearing eXit");
}

TEST_F(JigPromptTest, AnOptionThatDoesNotFitIsRefusedWhole) {
  int32_t number = 1;
  char16_t keywords[kJigTextChars] = {}, prompt[kJigTextChars] = {};
  // Fill the prompt to within a few characters of its end.
  const std::u16string filler(kJigTextChars - 4, u'p');
  ASSERT_TRUE(AppendJigText(prompt, filler));
  EXPECT_FALSE(AppendJigText(prompt, u"xyz!"));
  EXPECT_EQ(AddJigOption(368, 1, 0, &number, keywords, prompt), -1);
  EXPECT_EQ(std::u16string(prompt), filler);
  EXPECT_EQ(std::u16string(keywords), u"");
  EXPECT_EQ(number, 1);
}

// A jig that samples points and counts its updates.
class PointJig : public PathJigFrame {
 public:
  DragStatus sampler() override { return SamplePoint(); }
  bool update() override {
    ++Updates;
    Force = 0;
    return true;
  }
  KvDbEntity* entity() const override { return nullptr; }
  int32_t Updates = 0;
};

TEST_F(JigPromptTest, ASampleAtTheSamePlaceIsNoChangeUnlessForcedOrAskedToRedraw) {
  PointJig jig;
  jig.Force = 1;
  Answer({u":move 1,2", u":move 1,2", u":move 3,4", u"^C"});
  EXPECT_EQ(jig.drag(), KvEdJig::kCancel);
  EXPECT_EQ(jig.Updates, 2);

  // Another z at the same x and y is no change: the sample's z is 0.
  PointJig same;
  same.Sampled = {5, 6, 0};
  Answer({u":move 5,6,9", u"^C"});
  EXPECT_EQ(same.drag(), KvEdJig::kCancel);
  EXPECT_EQ(same.Updates, 0);
  EXPECT_EQ(same.Sampled.z, 0);

  // A set redraw request counts as a change and is cleared.
  Settings->RedrawRequest = 1;
  Answer({u":move 5,6", u"^C"});
  EXPECT_EQ(same.drag(), KvEdJig::kCancel);
  EXPECT_EQ(same.Updates, 1);
  EXPECT_EQ(Settings->RedrawRequest, 0);
}

TEST_F(JigPromptTest, UnexpectedDragResultsAreNamed) {
  const struct {
    int32_t Status;
    bool Pick;
    std::u16string Text;
  } cases[] = {
      {KvEdJig::kNoChange, false, u"The drag Option is kNoChange\n"},
      {KvEdJig::kOther, false, u"The drag Option is kOther\n"},
      {KvEdJig::kNoChange, true, u"The drag Optionus is kNoChange\n"},
      {KvEdJig::kOther, true, u"The drag Optionus is kOther\n"},
      {7, false, u"The drag status is 7\n"},
  };
  for (const auto& c : cases) {
    kovex::ClearTranscript();
    PrintUnexpectedDragResult(c.Status, c.Pick);
    EXPECT_NE(kovex::Transcript().find(c.Text), std::u16string::npos) << U8(c.Text);
  }
}

TEST_F(JigPromptTest, HostVariablesComeBackWhenTheGuardGoes) {
  KvEdValue before;
  ASSERT_EQ(kvedGetVar(u"ORTHOMODE", before), kKvNormal);
  ASSERT_EQ(kvedSetVar(u"ORTHOMODE", KvEdValue{int16_t{1}}), kKvNormal);
  {
    HostVariableGuard ortho(u"ORTHOMODE");
    ortho.Set(KvEdValue{int16_t{0}});
    KvEdValue during;
    kvedGetVar(u"ORTHOMODE", during);
    EXPECT_EQ(std::get<int16_t>(during), 0);
  }
  KvEdValue after;
  kvedGetVar(u"ORTHOMODE", after);
  EXPECT_EQ(std::get<int16_t>(after), 1);
  kvedSetVar(u"ORTHOMODE", before);
}

}  // namespace
