/*
 * Exercises conversions between packed RGB values, colour numbers and the 256-entry palette, then
 * the line weight list inside a drawing's settings. The colour tests call plain functions and
 * compare the results with tables of expected values, so they run without the engine fixture. The
 * line weight tests do use it: each has its own settings record, whose list is filled by the
 * loaded UI module or by hand and emptied again at teardown. A few checks go through the function
 * slots in Settings, to show that the same functions are reachable there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Main.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"

using testing_support::EngineTest;
using testing_support::U16;

namespace {

// Red goes into the low byte and blue into the third, so Rgb(1, 2, 3) is 0x030201. Nothing is
// masked, so each channel must already lie in 0 to 255.
constexpr int32_t Rgb(int32_t red, int32_t green, int32_t blue) { return red | (green << 8) | (blue << 16); }

TEST(ColourTest, PaletteAndColourNumberTables) {
  const KovexPaletteEntry* palette = KovexPalette();
  // Index equals position, which lets the later tests use a pen number directly as a subscript.
  for (int32_t i = 0; i < 256; ++i) EXPECT_EQ(palette[i].Index, i);
  EXPECT_EQ(palette[0].Rgb, 0);
  EXPECT_EQ(palette[30].Rgb, Rgb(0xFF, 0x7F, 0x00));
  EXPECT_EQ(palette[171].Rgb, Rgb(0x7F, 0x7F, 0xFF));
  EXPECT_EQ(palette[249].Rgb, Rgb(0x4C, 0x26, 0x2F));
  EXPECT_EQ(palette[254].Rgb, Rgb(0xD6, 0xD6, 0xD6));
  EXPECT_EQ(palette[255].Rgb, 0);
  EXPECT_EQ(ColourNumberCount(), 37);
}

// A channel keeps only its low eight bits: 256 becomes 0 and does not spill into green. Dimming
// scales each channel by a percentage and clamps it, so 200 at 50% is 100, 200 at 200% would be
// 400 but stops at 255, and a negative percentage ends at 0. Colour numbers of zero or below give
// white.
TEST(ColourTest, ChannelsColourNumbersAndDimming) {
  const struct {
    const char* what;
    int32_t got, expected;
  } cases[] = {
      {"RGB(255,0,0)", GetRGBfromRedGreenBlue(255, 0, 0), 255},
      {"RGB(256,0,0)", GetRGBfromRedGreenBlue(256, 0, 0), 0},
      {"RGB(1,2,3)", GetRGBfromRedGreenBlue(1, 2, 3), 0x030201},
      {"red", GetRedfromRGB(0x030201), 1},
      {"green", GetGreenfromRGB(0x030201), 2},
      {"blue", GetBluefromRGB(0x030201), 3},
      {"colour 1", GetRGBColour(1), Rgb(255, 0, 0)},
      {"colour 5", GetRGBColour(5), Rgb(0, 0, 255)},
      {"colour 7", GetRGBColour(7), Rgb(255, 255, 255)},
      {"colour 28", GetRGBColour(28), Rgb(255, 255, 255)},
      {"colour 31", GetRGBColour(31), Rgb(0xFF, 0x7F, 0x00)},
      {"colour 46", GetRGBColour(46), Rgb(0x10, 0x10, 0x10)},
      {"colour 0", GetRGBColour(0), Rgb(255, 255, 255)},
      {"colour -3", GetRGBColour(-3), Rgb(255, 255, 255)},
      {"dim 50%", DimRGBColour(Rgb(200, 200, 200), 50), Rgb(100, 100, 100)},
      {"dim 0%", DimRGBColour(Rgb(200, 10, 99), 0), 0},
      // Brightening saturates instead of wrapping round to a dark colour.
      {"dim 200%", DimRGBColour(Rgb(200, 200, 200), 200), Rgb(255, 255, 255)},
      {"dim 200% of 100", DimRGBColour(Rgb(100, 20, 0), 200), Rgb(200, 40, 0)},
      {"dim -50%", DimRGBColour(Rgb(200, 200, 200), -50), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

// Every colour number the style tables name, written as RRGGBB; the numbers
// between them (28-30, 35-40) and past them are white.
TEST(ColourTest, EveryColourNumberGivesItsColour) {
  const struct {
    int32_t number;
    int32_t rrggbb;
  } cases[] = {
      {1, 0xFF0000},  {2, 0xFFFF00},  {3, 0x00FF00},  {4, 0x00FFFF},  {5, 0x0000FF},  {6, 0xFF00FF},
      {7, 0xFFFFFF},  {8, 0x333333},  {9, 0x808080},  {10, 0xCC0033}, {11, 0xCCCC00}, {12, 0x00CC00},
      {13, 0x00CCCC}, {14, 0x0000CC}, {15, 0xCC00CC}, {16, 0x7F001F}, {17, 0x7F7F00}, {18, 0x007F00},
      {19, 0x007F7F}, {20, 0x00007F}, {21, 0x7F007F}, {22, 0x4C0000}, {23, 0x4C4C00}, {24, 0x004C00},
      {25, 0x004C4C}, {26, 0x00004C}, {27, 0x4C004C}, {28, 0xFFFFFF}, {30, 0xFFFFFF}, {31, 0xFF7F00},
      {32, 0xC86400}, {33, 0xFFA041}, {34, 0xFFB464}, {35, 0xFFFFFF}, {40, 0xFFFFFF}, {41, 0xF08C0A},
      {42, 0xA5B4C3}, {43, 0xA56441}, {44, 0x404040}, {45, 0x202020}, {46, 0x101010}, {47, 0xFFFFFF},
  };
  // The rows put red in the high byte while the engine keeps it in the low one, so the channels
  // are split and packed again: 0xFF7F00 becomes 0xFF, 0x7F, 0x00 and then 0x007FFF.
  for (const auto& c : cases)
    EXPECT_EQ(GetRGBColour(c.number), Rgb(c.rrggbb >> 16, (c.rrggbb >> 8) & 0xFF, c.rrggbb & 0xFF)) << c.number;
}

// Pens 0, 256 and 257 share the red of pen 1, whereas 255 and -1 come out black. An ordinary pen
// such as 30 gives its palette entry.
TEST(ColourTest, HostPensToColours) {
  const struct {
    int32_t pen, expected;
  } cases[] = {{0, Rgb(255, 0, 0)},   {256, Rgb(255, 0, 0)}, {257, Rgb(255, 0, 0)},
               {255, 0},              {7, Rgb(255, 255, 255)}, {-1, 0},
               {30, Rgb(0xFF, 0x7F, 0)}};
  for (const auto& c : cases) EXPECT_EQ(GetRGBFromKovexPen(c.pen), c.expected) << c.pen;
}

TEST(ColourTest, NearestPenIsNeverZeroOr255AndTiesGoLow) {
  EXPECT_EQ(GetKovexPenFromRGB(Rgb(255, 255, 255)), 7);
  EXPECT_EQ(GetKovexPenFromRGB(Rgb(255, 0, 0)), 1);
  EXPECT_EQ(GetKovexPenFromRGB(0), 18);  // 4C0000: black's own entries are never chosen
  // One step of green away from entry 30, which is (255, 127, 0), so an inexact colour still finds
  // its neighbour.
  EXPECT_EQ(GetKovexPenFromRGB(Rgb(255, 128, 0)), 30);
  // Every palette colour finds its first entry of that colour.
  const KovexPaletteEntry* palette = KovexPalette();
  // Entries 0 and 255 are left out because the search never returns them. Where a colour occurs
  // twice the lower entry wins, hence pen <= i and a comparison of colours instead of indexes.
  for (int32_t i = 1; i <= 254; ++i) {
    const int32_t pen = GetKovexPenFromRGB(palette[i].Rgb);
    EXPECT_LE(pen, i);
    EXPECT_GE(pen, 1);
    EXPECT_EQ(palette[pen].Rgb, palette[i].Rgb) << i;
  }
  // The near-black 0x010101 matters here: its closest match would be entry 0 or 255 if those took
  // part.
  for (int32_t rgb : {0x123456, 0x00FFFFFF, 0x7F7F7F, 0x010101})
    EXPECT_TRUE(GetKovexPenFromRGB(rgb) >= 1 && GetKovexPenFromRGB(rgb) <= 254) << rgb;
}

TEST(ColourTest, ColourWheel) {
  // Black has no brightest channel to carry on, and gives the same full green that follows full
  // red.
  EXPECT_EQ(NextRGBColourFromColourWheel(0), Rgb(0, 255, 0));
  std::vector<int32_t> sequence;
  int32_t colour = Rgb(255, 0, 0);
  // Each result is fed back in. The wheel counts in three bits, with red as 1, green as 2 and blue
  // as 4: red (1) leads to green (2), yellow (3), blue (4) and so on up to white (7), then starts
  // again at red with the brightness halved from 255 to 127.
  for (int i = 0; i < 8; ++i) sequence.push_back(colour = NextRGBColourFromColourWheel(colour));
  EXPECT_EQ(sequence, (std::vector<int32_t>{Rgb(0, 255, 0), Rgb(255, 255, 0), Rgb(0, 0, 255), Rgb(255, 0, 255),
                                            Rgb(0, 255, 255), Rgb(255, 255, 255), Rgb(127, 0, 0),
                                            Rgb(0, 127, 0)}));
  // The brightest channel carries on to the next combination of channels.
  EXPECT_EQ(NextRGBColourFromColourWheel(Rgb(10, 200, 0)), Rgb(0, 0, 200));
  // All three channels are lit, which is 7, so the count wraps to red alone at half the brightest
  // channel: 200 / 2 = 100.
  EXPECT_EQ(NextRGBColourFromColourWheel(Rgb(10, 200, 30)), Rgb(100, 0, 0));
}

class LineWeightTest : public EngineTest {
 protected:
  // The list is emptied before the base fixture's teardown, because its records were allocated
  // while the engine was up.
  void TearDown() override {
    ReleaseLineWeightList(&settings_);
    EngineTest::TearDown();
  }
  // Appends at the tail, so the order of calls is the order of the list. The list holds the record
  // from then on; the returned pointer is only for comparing.
  static LineWeightDetails* Add(LinkedList* list, int32_t id, int32_t value) {
    auto* weight = AllocateRecord<LineWeightDetails>(303, __FILE__, __LINE__);
    weight->LineWeightID = id;
    weight->Value = value;
    AddToLList(weight, list);
    return weight;
  }
  DrawingSettings settings_{};
};

TEST_F(LineWeightTest, HostFillsTheTwentySixLineWeightsOnce) {
  CopyText(Settings->ModuleFolder, 512, U16(PATHORA_BIN_DIR) + u"/");
  ASSERT_EQ(LoadUIModule(), 1);
  ASSERT_EQ(GetLoadedLineWeights(&settings_), 1);
  ASSERT_EQ(CountLListElements(&settings_.LineWeights), 26);
  const std::vector<std::u16string> millimetres = {
      u"0.00mm", u"0.05mm", u"0.09mm", u"0.13mm", u"0.15mm", u"0.18mm", u"0.20mm", u"0.25mm",
      u"0.30mm", u"0.35mm", u"0.40mm", u"0.50mm", u"0.53mm", u"0.60mm", u"0.70mm", u"0.80mm",
      u"0.90mm", u"1.00mm", u"1.06mm", u"1.20mm", u"1.40mm", u"1.58mm", u"2.00mm", u"2.11mm"};
  int32_t id = 0;
  for (auto* weight = static_cast<LineWeightDetails*>(settings_.LineWeights.Head); weight;
       weight = static_cast<LineWeightDetails*>(weight->Header.Next), ++id) {
    EXPECT_EQ(weight->Header.StructID, 303);
    EXPECT_EQ(weight->LineWeightID, id);
    const std::u16string name = weight->Name;
    if (id == 0) {
      EXPECT_EQ(name, u"Default");
      EXPECT_EQ(weight->Value, -3);
    } else if (id == 25) {
      EXPECT_EQ(name, u"ByLayer");
      EXPECT_EQ(weight->Value, -1);
    } else {
      EXPECT_EQ(name, millimetres[id - 1]);
      // The value is the name's millimetres in hundredths.
      EXPECT_EQ(weight->Value, std::stoi(testing_support::U8(name.substr(0, 1) + name.substr(2, 2))));
    }
  }
  // An unchanged head shows that the second call kept the records and did not build an equal list
  // anew.
  void* head = settings_.LineWeights.Head;
  EXPECT_EQ(GetLoadedLineWeights(&settings_), 1);
  EXPECT_EQ(settings_.LineWeights.Head, head);
  EXPECT_EQ(CountLListElements(&settings_.LineWeights), 26);
}

TEST_F(LineWeightTest, AListThatHoldsAnyLineWeightIsLeftAlone) {
  Add(&settings_.LineWeights, 4, 13);
  EXPECT_EQ(GetLoadedLineWeights(&settings_), 1);
  EXPECT_EQ(CountLListElements(&settings_.LineWeights), 1);
  EXPECT_EQ(GetLoadedLineWeights(nullptr), 1);
}

TEST_F(LineWeightTest, MatchingFallsBackToTheLastDefaultEntry) {
  EXPECT_EQ(FindMatchingLineWeight(&settings_, 3), nullptr);  // empty list
  LineWeightDetails* firstDefault = Add(&settings_.LineWeights, 0, -3);
  LineWeightDetails* three = Add(&settings_.LineWeights, 3, 9);
  LineWeightDetails* lastDefault = Add(&settings_.LineWeights, 0, -3);
  EXPECT_EQ(FindMatchingLineWeight(&settings_, 3), three);
  EXPECT_EQ(FindMatchingLineWeight(&settings_, 0), firstDefault);
  // Number 17 is not in the list, so the later of the two entries numbered 0 is returned, while
  // asking for 0 itself stops at the first.
  EXPECT_EQ(FindMatchingLineWeight(&settings_, 17), lastDefault);
  // Null settings use the process-wide list of the active settings.
  EXPECT_EQ(FindMatchingLineWeight(nullptr, 3), nullptr);
  LineWeightDetails* shared = Add(&Settings->ActiveSystemSettings.LineWeights, 0, -3);
  EXPECT_EQ(FindMatchingLineWeight(nullptr, 3), shared);
  // Reached through the slot too.
  EXPECT_EQ(reinterpret_cast<SlotTraits<slot::FindMatchingLineWeight>::Fn>(*SlotCell(Settings, slot::FindMatchingLineWeight))(&settings_, 3), three);
}

TEST_F(LineWeightTest, ColourSlotsAreStoredByTheDwgRegistration) {
  EXPECT_EQ(reinterpret_cast<SlotTraits<slot::GetRGBFromKovexPen>::Fn>(*SlotCell(Settings, slot::GetRGBFromKovexPen))(256), Rgb(255, 0, 0));
  EXPECT_EQ(reinterpret_cast<SlotTraits<slot::GetKovexPenFromRGB>::Fn>(*SlotCell(Settings, slot::GetKovexPenFromRGB))(Rgb(255, 128, 0)), 30);
}

}  // namespace
