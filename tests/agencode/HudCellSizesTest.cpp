// What one head-up display cell draws, measured: its text's height, width
// and box, the text turned to read upright, and the value bar's length and
// height for ratios below, above and at a full bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "DoFuncData.h"
#include "EngineFixture.h"
#include "HudTableFixture.h"
#include "agencode/AGENCODE_HeadUpDisplay.h"
#include "rpt/RPT_DrawContext.h"

namespace {


constexpr double kPi = std::numbers::pi;

struct Drawn {
  int32_t Kind = 0;
  int32_t Fill = 0;
  int32_t RGB = 0;
  std::vector<sPoint> Points;
  std::u16string Text;
  double Height = 0, Width = 0, Angle = 0;
  sPoint Position{}, Align{};
};

struct Recorder {
  std::vector<Drawn> shapes;
  static int32_t Emit(DoFuncData* context) {
    auto* self = static_cast<Recorder*>(context->SinkData);
    Drawn d;
    d.Kind = context->PrimitiveKind;
    d.Fill = context->Fill;
    d.RGB = context->CurrentAttributes ? context->CurrentAttributes->RGB : -1;
    if (d.Kind == kPrimitivePolyline) {
      for (const sPLineVertex* v = sPLine::GetFirstVertex(context->PolyLine); v; v = v->Next) d.Points.push_back(v->Point);
    } else if (d.Kind == kPrimitiveText) {
      d.Text = context->TextString ? context->TextString : u"";
      d.Height = context->TextHeight;
      d.Width = context->TextWidth;
      d.Angle = context->TextAngle;
      d.Position = context->TextPosition;
      d.Align = context->TextAlignPoint;
    }
    self->shapes.push_back(d);
    return 1;
  }
};

class HudCellSizesTest : public hud_fixture::HudTableTest {
 protected:
  // One cell "RFC: 1.2" (8 characters) at the origin: with characters of
  // 0.33 its text wants (8 + 2) x 0.33 = 3.3, so the narrowest width 10
  // holds; lines are 1.5 high.
  cHeadUpDisplayCell* OneCell() {
    cHeadUpDisplayCell* cell = SetHudValueCell(table_.get(), 0, 0, u"RFC: ", u"1.2", 0x00ffff, true);
    const sPoint origin{0, 0, 0};
    EXPECT_TRUE(LayoutHeadUpDisplay(table_.get(), &origin, 1.5, 10, 100, 0.33, false));
    return cell;
  }
  Recorder Draw() {
    Recorder recorder;
    DoFuncData context;
    context.EmitPrimitive = &Recorder::Emit;
    context.SinkData = &recorder;
    DrawHeadUpDisplay(table_.get(), &context);
    return recorder;
  }
};

TEST_F(HudCellSizesTest, TheTextIsSixtyFivePercentOfTheLineInABoxOfNinetyFiveByFifty) {
  OneCell();
  const Recorder drawn = Draw();
  ASSERT_EQ(drawn.shapes.size(), 1u);  // no bar, no background: the text alone
  const Drawn& text = drawn.shapes[0];
  ASSERT_EQ(text.Kind, kPrimitiveText);
  EXPECT_EQ(text.Text, u"RFC: 1.2");
  EXPECT_EQ(text.RGB, 0x00ffff);
  EXPECT_NEAR(text.Height, 0.975, 1e-12);      // 0.65 x 1.5
  EXPECT_NEAR(text.Width, 0.975 / 3 * 8, 1e-12);  // a third of the height per character
  EXPECT_NEAR(text.Angle, 0, 1e-12);
  // The box: 0.95 x 10 along, 0.5 x 1.5 across, centred on the cell.
  for (const sPoint& corner : {text.Position, text.Align}) {
    EXPECT_NEAR(std::fabs(corner.x), 4.75, 1e-9);
    EXPECT_NEAR(std::fabs(corner.y), 0.375, 1e-9);
  }
  EXPECT_NEAR(text.Position.x + text.Align.x, 0, 1e-9);
  EXPECT_NEAR(text.Position.y + text.Align.y, 0, 1e-9);
}

TEST_F(HudCellSizesTest, AnUprightCellTurnedBeyondAQuarterReadsTheOtherWay) {
  struct Case {
    const char* name;
    double extra;
    bool upright;
    double angle;
  };
  for (const Case& c : {Case{"upright, turned half round", kPi, true, 0},
                        Case{"upright, turned a little", kPi / 4, true, kPi / 4},
                        Case{"not upright, turned half round", kPi, false, kPi}}) {
    ClearJunctionHUD(table_.get());
    SetHudOrientation(table_.get(), c.extra, false);
    SetHudValueCell(table_.get(), 0, 0, u"RFC: ", u"1.2", 0x00ffff, c.upright);
    const sPoint origin{0, 0, 0};
    ASSERT_TRUE(LayoutHeadUpDisplay(table_.get(), &origin, 1.5, 10, 100, 0.33, false));
    const Recorder drawn = Draw();
    ASSERT_EQ(drawn.shapes.size(), 1u) << c.name;
    const double turn = std::remainder(drawn.shapes[0].Angle - c.angle, 2 * kPi);
    EXPECT_NEAR(turn, 0, 1e-9) << c.name;
  }
}

TEST_F(HudCellSizesTest, TheBarRunsItsShareOfTheCellLessTwoPercentOfTheLine) {
  struct Case {
    const char* name;
    double ratio;
    bool full;
    double length;  // ratio (at most 1) x 10 - 0.02 x 1.5
  };
  for (const Case& c : {Case{"half", 0.5, false, 4.97}, Case{"above its limit", 2.5, false, 9.97},
                        Case{"marked full", 0.3, true, 9.97}}) {
    ClearJunctionHUD(table_.get());
    cHeadUpDisplayCell* cell = OneCell();
    SetHudCellBar(cell, true, c.ratio, 0x00ff00);
    if (c.full) cell->Flags |= kHudCellFullBar;
    const Recorder drawn = Draw();
    const Drawn* bar = nullptr;
    for (const Drawn& d : drawn.shapes)
      if (d.Kind == kPrimitivePolyline && d.Fill && d.RGB == 0x00ff00) bar = &d;
    ASSERT_NE(bar, nullptr) << c.name;
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const sPoint& p : bar->Points) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
    EXPECT_NEAR(minX, -5, 1e-9) << c.name;  // from the cell's start
    EXPECT_NEAR(maxX - minX, c.length, 1e-9) << c.name;
    EXPECT_NEAR(maxY - minY, 0.99 * 1.5, 1e-9) << c.name;
    // A bar cell has its outline drawn round the whole cell, 10 by 1.5.
    bool outline = false;
    for (const Drawn& d : drawn.shapes) {
      if (d.Kind != kPrimitivePolyline || d.Fill || d.Points.size() != 4) continue;
      double lo = 1e9, hi = -1e9;
      for (const sPoint& p : d.Points) {
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
      }
      outline = outline || std::fabs(hi - lo - 10) < 1e-9;
    }
    EXPECT_TRUE(outline) << c.name;
  }
}

}  // namespace
