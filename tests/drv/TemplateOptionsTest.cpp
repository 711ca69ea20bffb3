// Turning-template options: the defaults of a metre drawing and the output
// file, the standard list and its vehicle rules, the word wrapping of page
// texts and the title block round a page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PathTestSupport.h"
#include "Slots.h"
#include "TurningTemplates.h"
#include "clay/CLAY_sChar.h"
#include "drv/DRV_Templates.h"
#include "dwg/DWG_Drawing.h"

namespace {

using path_testing::PathTest;

class TemplateOptionsTest : public PathTest {};

// The folder ends with its own slash because the file name is expected straight after it, with no
// separator put in between.
const char16_t* FakeDataFolder() { return u"/home/user/Documents/Pathora/"; }

TEST_F(TemplateOptionsTest, NullOptionsOrSettingsAreRefused) {
  TemplatePrinterOptions options{};
  EXPECT_EQ(GetDefaultTemplateOptions(nullptr, settings_), -1);
  EXPECT_EQ(GetDefaultTemplateOptions(&options, nullptr), -1);
}

TEST_F(TemplateOptionsTest, AMetreDrawingGetsTheDefaultsInMetres) {
  TemplatePrinterOptions options;
  // Filling the struct with a nonzero pattern makes a field that the call leaves unset show up
  // below, above all the reserved bytes, which must come back as zero.
  std::memset(static_cast<void*>(&options), 0x5A, sizeof options);
  ASSERT_EQ(GetDefaultTemplateOptions(&options, settings_), 1);
  EXPECT_EQ(options.TemplateStandard, kTemplateCustom);
  EXPECT_EQ(options.DrawingSettings, settings_);
  EXPECT_EQ(options.Selection, -1);
  // Bit i stands for the angle 30 * (i + 1), so 63, the lowest six bits, selects the turns of 30
  // to 180 degrees.
  EXPECT_EQ(options.AngleMask, 63);
  for (int i = 0; i < kTemplateAngles; ++i) EXPECT_DOUBLE_EQ(options.TurnAngles[i], 30.0 * (i + 1)) << i;
  // 51 is 0x33, that is 0x01, 0x02, 0x10 and 0x20; the 0x20 bit brings in the kerb.
  EXPECT_EQ(options.DisplayFlags, 51);
  EXPECT_DOUBLE_EQ(options.EnvelopeOffset, 0.3);
  EXPECT_DOUBLE_EQ(options.KerbDistance, 0.3);
  EXPECT_DOUBLE_EQ(options.ApproachLength, 10);
  EXPECT_DOUBLE_EQ(options.OuterCircleRadius, 12.5);
  EXPECT_DOUBLE_EQ(options.InnerCircleRadius, 5.3);
  EXPECT_DOUBLE_EQ(options.LimitRadiusValue, 10);
  EXPECT_DOUBLE_EQ(options.EndViewScale, 0.5);
  // A distance of -1 means no overturn is given, so a page's notes carry no sentence on it.
  EXPECT_DOUBLE_EQ(options.SideOverturnDistance, -1);
  EXPECT_DOUBLE_EQ(options.ExitOverturnDistance, -1);
  EXPECT_DOUBLE_EQ(options.MaxOverturnAngle, 45);
  EXPECT_EQ(options.LimitRadius, 0);
  // The basis and the transition are copied from the drawing's own model defaults rather than
  // being fixed values, so they are compared with the settings and not with numbers.
  EXPECT_EQ(options.LimitRadiusBasis, settings_->DefaultModelSettings.LimitSteeringRadiusBasis);
  EXPECT_EQ(options.TransitionMode, settings_->DefaultModelSettings.Steering[0].SelectedMode);
  // The pointers are compared, so a unit with equal contents at another address would not do: the
  // options must refer to the drawing's own unit.
  for (ScalingUnitDetails* unit : {options.UnitRefs[0], options.UnitRefs[2], options.KerbUnit, options.ApproachUnit,
                                   options.OuterCircleUnit, options.InnerCircleUnit, options.LimitRadiusUnit})
    EXPECT_EQ(unit, settings_->DrawingUnits);
  // The blocks the dialog owns start empty.
  for (uint8_t byte : options.Reserved3) ASSERT_EQ(byte, 0);
}

TEST_F(TemplateOptionsTest, TheOutputFileIsTheDataFolderAndTheTemplateName) {
  TemplatePrinterOptions options{};
  StoreSlot<slot::GetMySweptonDataFolder>(Settings, FakeDataFolder);
  ASSERT_EQ(GetDefaultTemplateOptions(&options, settings_), 1);
  EXPECT_EQ(std::u16string(options.OutputFile), u"/home/user/Documents/Pathora/template.dxf");
  // With the slot empty there is no folder to ask for, and the bare file name is the expected
  // result rather than a failure.
  ClearSlot<slot::GetMySweptonDataFolder>(Settings);
  ASSERT_EQ(GetDefaultTemplateOptions(&options, settings_), 1);
  EXPECT_EQ(std::u16string(options.OutputFile), u"template.dxf");
}

// The slot takes a plain function, which cannot capture a local, so the text lives at namespace
// scope; the pointer handed out holds until the string is next changed.
std::u16string longFolder;
const char16_t* LongDataFolder() { return longFolder.c_str(); }

TEST_F(TemplateOptionsTest, ALongDataFolderIsCutToTheFileField) {
  // The length must be at least kTemplateOutputFileChars - 1 for the cut to happen. The field's
  // last place holds the terminator, so the folder alone fills the rest and nothing of the file
  // name is left.
  longFolder.assign(600, u'd');
  StoreSlot<slot::GetMySweptonDataFolder>(Settings, LongDataFolder);
  TemplatePrinterOptions options{};
  ASSERT_EQ(GetDefaultTemplateOptions(&options, settings_), 1);
  EXPECT_EQ(std::u16string(options.OutputFile), std::u16string(kTemplateOutputFileChars - 1, u'd'));
  EXPECT_EQ(options.MaxOverturnAngle, 45);  // the fields after the file are intact
}

TEST_F(TemplateOptionsTest, TheStandardListHasFourRowsAndAnEnd) {
  const TemplateStandard* list = nullptr;
  ASSERT_EQ(GetTemplateStandardsPtr(&list), 1);
  ASSERT_NE(list, nullptr);
  // The columns are Kind, Flags, NameMessage and DescriptionMessage. The row of zeros closes the
  // list, which is handed out without a count, so a reader stops there.
  const std::vector<std::vector<int32_t>> expected = {
      {1, 1, 10149, 10150}, {2, 256, 10151, 10151}, {3, 256, 10152, 10152}, {4, 256, 10153, 10153}, {0, 0, 0, 0}};
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ((std::vector<int32_t>{list[i].Kind, list[i].Flags, list[i].NameMessage, list[i].DescriptionMessage}),
              expected[i])
        << i;
  // Unlike the options, the list accepts a null destination and still reports success.
  EXPECT_EQ(GetTemplateStandardsPtr(nullptr), 1);
  EXPECT_EQ(TemplateStandardRuleCount(), 12);
}

// Length divided by Scale gives the length in micrometres, the unit of the radii and the kick out:
// 19 / 1e-6 and 19000 / 1e-3 are both 19,000,000, so the metre and the millimetre drawing must
// pick the same row.
struct RuleCase {
  const char* Name;
  int32_t Kind;
  double Length;  // drawing units
  double Scale;
  double Angle;     // 0: no rule
  int32_t Outer;
  int32_t Inner;
  int32_t KickOut;
};

// A row's upper length is exclusive: under RDW 19 m gives an outer radius of 12.5 m, while exactly
// 20 m already gives 14.5 m. The 4 m and 60 m cases show that the EU row does not depend on the
// length, and a kind without rows gives null.
TEST(TemplateRuleTest, EachStandardPicksTheRowOfTheVehicleLength) {
  const RuleCase cases[] = {
      {"RDW 19 m", kTemplateRdw, 19, 1e-6, 120, 12500000, 5300000, 1200000},
      {"RDW exactly 20 m takes the next row", kTemplateRdw, 20, 1e-6, 120, 14500000, 6500000, 1400000},
      {"RDW short", kTemplateRdw, 16.99, 1e-6, 270, 12500000, 5300000, 800000},
      {"RDW long", kTemplateRdw, 40, 1e-6, 120, 16500000, 7500000, 1700000},
      {"TUV exactly 17.5 m", kTemplateTuv, 17.5, 1e-6, 120, 12500000, 5300000, 1100000},
      {"TUV 24 m", kTemplateTuv, 24, 1e-6, 120, 14000000, 6000000, 1400000},
      {"EU short", kTemplateEu, 4, 1e-6, 270, 12500000, 5300000, 0},
      {"EU long", kTemplateEu, 60, 1e-6, 270, 12500000, 5300000, 0},
      {"millimetre drawing", kTemplateRdw, 19000, 1e-3, 120, 12500000, 5300000, 1200000},
      {"custom has none", kTemplateCustom, 19, 1e-6, 0, 0, 0, 0},
      {"unknown kind has none", 7, 19, 1e-6, 0, 0, 0, 0},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TemplateStandardRule* rule = FindTemplateStandardRule(c.Kind, c.Length, c.Scale);
    if (c.Angle == 0) {
      EXPECT_EQ(rule, nullptr);
      continue;
    }
    // The fields are read through the pointer next, so a missing row has to end the test here; the
    // remaining cases are then not run.
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->Kind, c.Kind);
    EXPECT_EQ(rule->TurnAngle, c.Angle);
    EXPECT_EQ(rule->OuterRadius, c.Outer);
    EXPECT_EQ(rule->InnerRadius, c.Inner);
    EXPECT_EQ(rule->AllowableKickOut, c.KickOut);
    EXPECT_EQ(rule->ApproachLength, 10000000);
  }
}

// Line counts from 0. Result is 1 when that line exists and -1 when it does not, and Out is
// checked in both cases.
struct WrapCase {
  const char* Name;
  std::u16string Text;
  double Height, Width;
  int32_t Maximum, Line;
  int32_t Result;
  std::u16string Out;
};

// A character counts as 0.4 of the text height, so a height of 1 and a width of 10 hold 25
// characters; 12 + 1 + 13 = 26 would need 10.4. With a maximum given, a line breaks only when both
// limits are passed: a width of 2 holds 5 characters, yet a maximum of 7 keeps "one two" together
// and puts "three" on the next line.
TEST(TemplateTextLineTest, TextsWrapByWidthAndLength) {
  const std::u16string twentyFive(25, u'a');
  const WrapCase cases[] = {
      {"25 characters fit a width of 10", twentyFive, 1, 10, 0, 0, 1, twentyFive},
      {"a 26th character does not", u"aaaaaaaaaaaa bbbbbbbbbbbbb", 1, 10, 0, 0, 1, u"aaaaaaaaaaaa"},
      {"the word that overflowed starts line 1", u"aaaaaaaaaaaa bbbbbbbbbbbbb", 1, 10, 0, 1, 1, u"bbbbbbbbbbbbb"},
      {"a first word too long gives an empty line 0", std::u16string(30, u'x') + u" y", 1, 10, 0, 0, 1, u""},
      {"past the last line: the last line and -1", u"one two", 1, 10, 0, 3, -1, u"one two"},
      {"an empty text", u"", 1, 10, 0, 0, -1, u""},
      {"blanks only", u"   ", 1, 10, 0, 0, -1, u""},
      {"width 0 and no maximum: empty line 0", u"one two", 1, 0, 0, 0, 1, u""},
      {"width 0 and no maximum: then a word a line", u"one two", 1, 0, 0, 2, 1, u"two"},
      {"a maximum longer than the line keeps it", u"one two three", 1, 2, 20, 0, 1, u"one two three"},
      {"the maximum breaks when the width does too", u"one two three", 1, 2, 7, 0, 1, u"one two"},
      {"repeated blanks separate words once", u"one   two", 1, 100, 0, 0, 1, u"one two"},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Starting with other text shows that an empty result was really written and not just left
    // over.
    char16_t out[64] = u"junk";
    EXPECT_EQ(GetTemplateTextLine(c.Text.c_str(), c.Height, c.Width, c.Maximum, c.Line, out, 64), c.Result);
    EXPECT_EQ(std::u16string(out), c.Out);
  }
}

TEST(TemplateTextLineTest, AnyLengthWrapsAndTheOutputStaysInItsBuffer) {
  std::u16string text;
  for (int i = 0; i < 2000; ++i) text += u"word ";  // 10,000 characters
  char16_t out[8];
  // The calls are told of 6 places out of 8, so this mark changes if one writes on to the end of
  // the array. Six places hold five characters and the terminator, hence "word " below.
  out[7] = u'#';
  // Width 10: five words (24 characters) a line, 400 lines.
  EXPECT_EQ(GetTemplateTextLine(text.c_str(), 1, 10, 0, 399, out, 6), 1);
  EXPECT_EQ(std::u16string(out), u"word ");
  EXPECT_EQ(out[7], u'#');
  // The lines run from 0 to 399, so 400 is the first one that does not exist.
  EXPECT_EQ(GetTemplateTextLine(text.c_str(), 1, 10, 0, 400, out, 6), -1);
  EXPECT_EQ(GetTemplateTextLine(nullptr, 1, 10, 0, 0, out, 6), -1);
  EXPECT_EQ(out[0], u'\0');
  // Without an output buffer the call still tells whether the line exists, so it can be used to
  // count lines.
  EXPECT_EQ(GetTemplateTextLine(text.c_str(), 1, 10, 0, 0, nullptr, 6), 1);
}

// A page: a drawing whose block holds a 100 x 50 rectangle.
class TitleBlockTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = NewDwgDrawing(1);
    ASSERT_NE(drawing_, nullptr);
    view_ = static_cast<DwgEntityView*>(drawing_->Views.Head);
    ASSERT_NE(view_, nullptr);
    block_ = NewDwgBlock(drawing_);
    ASSERT_NE(block_, nullptr);
    // The rectangle goes into the block and not into the view, so the view's list stays empty
    // until a title block is made, and the tests can count what the call added.
    DwgEntityPLine* page = NewDwgPLine(block_);
    for (sPoint p : {sPoint{0, 0, 0}, sPoint{100, 0, 0}, sPoint{100, 50, 0}, sPoint{0, 50, 0}}) page->PLine.Add(&p);
    page->PLine.Closed = 1;
  }
  void TearDown() override {
    // The drawing is dropped while the engine set up by the base class is still there, the reverse
    // of the order in SetUp.
    DropDwgDrawing(&drawing_);
    EngineTest::TearDown();
  }
  // The cast goes through void* and is unchecked, so structId must be the one that belongs to T.
  // The result keeps the order of the view's list, on which the tests rely when they pick entities
  // by index.
  template <typename T>
  std::vector<T*> Entities(int16_t structId) const {
    std::vector<T*> out;
    for (auto* r = static_cast<DwgRecord*>(view_->Entities.Head); r; r = static_cast<DwgRecord*>(r->Header.Next))
      if (r->Header.StructID == structId) out.push_back(static_cast<T*>(static_cast<void*>(r)));
    return out;
  }
  // These are the stored vertices alone: a closed line does not repeat its first point, so Closed
  // has to be checked separately.
  static std::vector<sPoint> Points(const DwgEntityPLine* line) {
    std::vector<sPoint> out;
    for (const sPLineVertex* v = line->PLine.FirstVertex; v; v = v->Next) out.push_back(v->Point);
    return out;
  }
  DwgEntityDrawing* drawing_ = nullptr;
  DwgEntityView* view_ = nullptr;
  DwgEntityBlock* block_ = nullptr;
};

// The size check leaves just this helper, which protects the loop's indexing; the calling test
// carries on after the failure. Heights (z) are not compared.
void ExpectPoints(const std::vector<sPoint>& got, const std::vector<sPoint>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
  }
}

TEST_F(TitleBlockTest, TheBlockIsFramedWithATitleBoxBelow) {
  ASSERT_EQ(CreateTemplateTitleBlock(view_, block_), 1);
  const auto lines = Entities<DwgEntityPLine>(kStructIdDwgEntityPLine);
  ASSERT_EQ(lines.size(), 3u);
  // The page is 100 wide, giving a margin of 1 at the left, right and top, and 1.5 times that
  // below.
  ExpectPoints(Points(lines[0]), {{-1, -1.5, 0}, {101, -1.5, 0}, {101, 51, 0}, {-1, 51, 0}});
  EXPECT_EQ(lines[0]->PLine.Closed, 1);
  // The title box hangs from the frame's lower edge and is 10 high, from -1.5 to -11.5.
  ExpectPoints(Points(lines[1]), {{-1, -1.5, 0}, {-1, -11.5, 0}, {101, -11.5, 0}, {101, -1.5, 0}});
  EXPECT_EQ(lines[1]->PLine.Closed, 1);
  // The divider stands at 80% of the width of 102, at x = 80.6, leaving the notes on its left and
  // the title on its right.
  ExpectPoints(Points(lines[2]), {{-1 + 0.8 * 102, -1.5, 0}, {-1 + 0.8 * 102, -11.5, 0}});
  const auto texts = Entities<DwgEntityText>(kStructIdDwgEntityText);
  ASSERT_EQ(texts.size(), 2u);  // no title and no notes: the two captions
  EXPECT_EQ(sCharString(texts[0]->Text), u"Title:");
  EXPECT_NEAR(texts[0]->InsertPoint.x, -1 + 0.8 * 102 + 0.2, 1e-9);
  // A caption lies 1.2 times its height of 1 below the box's top edge: -1.5 - 1.2 = -2.7.
  EXPECT_NEAR(texts[0]->InsertPoint.y, -2.7, 1e-9);
  EXPECT_EQ(texts[0]->Height, 1);
  EXPECT_EQ(sCharString(texts[1]->Text), u"Notes:");
  EXPECT_NEAR(texts[1]->InsertPoint.x, -0.8, 1e-9);
  EXPECT_NEAR(texts[1]->InsertPoint.y, -2.7, 1e-9);
}

TEST_F(TitleBlockTest, TitleAndNotesAreWrappedIntoTheirBoxes) {
  // The title box is 102 / 5 = 20.4 wide; 1.5 high text gives 0.6 a
  // character: at most 34 characters a line.
  CopyTosChar(__FILE__, __LINE__, &view_->PlotSettings.TitleLine1, u"Articulated 21 m Articulated 21 m Articulated");
  CopyTosChar(__FILE__, __LINE__, &view_->PlotSettings.Notes, u"Turn(s) based upon a design speed.");
  ASSERT_EQ(CreateTemplateTitleBlock(view_, block_), 1);
  const auto texts = Entities<DwgEntityText>(kStructIdDwgEntityText);
  // In order these are the title caption, two title lines, the notes caption and one notes line,
  // so the indices below depend on how the title wraps.
  ASSERT_EQ(texts.size(), 5u);
  // This is 33 characters; the next word would make 45, beyond the 34 that fit, so it moves to the
  // second line.
  const std::u16string first = u"Articulated 21 m Articulated 21 m";
  EXPECT_EQ(sCharString(texts[1]->Text), first);
  EXPECT_EQ(texts[1]->Height, 1.5);
  // Lines follow the caption at 1.2 times the text height of 1.5, hence steps of 1.8.
  EXPECT_NEAR(texts[1]->InsertPoint.y, -2.7 - 1.8, 1e-9);
  // Title lines are centred here, at x = 91: the first is 33 * 0.6 = 19.8 wide and so starts at
  // 81.1. The notes keep to the left edge instead.
  const double centre = -1 + 0.9 * 102 + 0.2;
  EXPECT_NEAR(texts[1]->InsertPoint.x, centre - first.size() * 0.6 / 2, 1e-9);
  EXPECT_EQ(sCharString(texts[2]->Text), u"Articulated");
  EXPECT_NEAR(texts[2]->InsertPoint.y, -2.7 - 3.6, 1e-9);
  EXPECT_NEAR(texts[2]->InsertPoint.x, centre - 11 * 0.6 / 2, 1e-9);
  EXPECT_EQ(sCharString(texts[4]->Text), u"Turn(s) based upon a design speed.");
  EXPECT_NEAR(texts[4]->InsertPoint.x, -0.8, 1e-9);
  EXPECT_NEAR(texts[4]->InsertPoint.y, -2.7 - 1.8, 1e-9);
}

TEST_F(TitleBlockTest, WithoutABlockTheViewIsFramed) {
  DwgEntityPLine* line = NewDwgPLine(view_);
  for (sPoint p : {sPoint{10, 10, 0}, sPoint{210, 60, 0}}) line->PLine.Add(&p);
  ASSERT_EQ(CreateTemplateTitleBlock(view_, nullptr), 1);
  const auto lines = Entities<DwgEntityPLine>(kStructIdDwgEntityPLine);
  // The line drawn above is itself in the view and comes first, so the frame is at index 1.
  ASSERT_EQ(lines.size(), 4u);
  // The extents are 200 wide, so the margin doubles to 2, and to 3 below: 10 - 3 = 7.
  ExpectPoints(Points(lines[1]), {{8, 7, 0}, {212, 7, 0}, {212, 62, 0}, {8, 62, 0}});
}

TEST_F(TitleBlockTest, AnEmptyPageGetsNoTitleBlock) {
  DwgEntityBlock* empty = NewDwgBlock(drawing_);
  EXPECT_EQ(CreateTemplateTitleBlock(view_, empty), -1);
  // The refusal must come before anything is drawn, leaving no part of a frame in the view.
  EXPECT_EQ(view_->Entities.Head, nullptr);
  EXPECT_EQ(CreateTemplateTitleBlock(nullptr, block_), -1);
}

}  // namespace
