// The head-up display table: its layout from the cell texts, its grips
// (move, zoom, free and stepped rotation), its leader and value bars as
// drawn, its drawing order by host kind, and that a table the user placed
// stays where it is when the junction moves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>

#include "CaptureSink.h"
#include "DoFuncData.h"
#include "EngineFixture.h"
#include "HudTableFixture.h"
#include "agencode/AGENCODE_HeadUpDisplay.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_sChar.h"
#include "lib_geom.h"

namespace {

using testing_support::CaptureSink;

constexpr double kCharacter = 0.33;
constexpr double kLine = 1.5;
constexpr double kNarrowest = 10;

// A test fills table_, lays it out and only then draws it, since drawing works from the widths and
// corners the layout left. Draw gives the result back as text lines, which Count or the test
// itself searches.
class HeadUpDisplayTableTest : public hud_fixture::HudTableTest {
 protected:
  // A junction-style table: the label column and one column per arm, each
  // with `lines` lines.
  void Fill(int32_t arms, int32_t lines, const char16_t* label, const char16_t* value) {
    // Column 0 gets a label without a value and the arm columns a value without a label, so the
    // table has arms + 1 columns: four arms end at column 4.
    for (int32_t l = 0; l < lines; ++l) {
      SetHudValueCell(table_.get(), 0, l, label, nullptr, 0xffffff, true);
      for (int32_t c = 1; c <= arms; ++c) SetHudValueCell(table_.get(), c, l, nullptr, value, 0xffffff, true);
    }
  }
  // The zoom is read from the table on each call, so a changed ZoomLevel shows in the widths only
  // after another Layout.
  bool Layout(const sPoint& origin = sPoint{0, 0, 0}) {
    return LayoutHeadUpDisplay(table_.get(), &origin, kLine, kNarrowest, HudZoom(table_.get()), kCharacter, false);
  }
  // The lines the table draws.
  std::vector<std::string> Draw() {
    DoFuncData context;
    CaptureSink sink;
    sink.Attach(&context);
    DrawHeadUpDisplay(table_.get(), &context);
    return sink.Lines();
  }
  // Counts lines, not occurrences: a line holding the part twice still adds one.
  static int32_t Count(const std::vector<std::string>& lines, const std::string& part) {
    int32_t n = 0;
    for (const std::string& line : lines) n += line.find(part) != std::string::npos;
    return n;
  }

};

TEST_F(HeadUpDisplayTableTest, AJunctionTableOfFourArmsLaysOutFiveColumns) {
  // A 40-character label is wider than the narrowest column; the values are
  // not.
  Fill(4, 3, u"An approach label forty characters long.", u"12.5");
  ASSERT_TRUE(Layout());
  EXPECT_EQ(table_->OutlineLastColumn, 4);
  EXPECT_EQ(table_->OutlineLastLine, 2);
  const double label = (40 + 2) * kCharacter;
  EXPECT_NEAR(HudCell(table_.get(), 0, 0)->Width, label, 1e-9);
  for (int32_t c = 1; c <= 4; ++c) EXPECT_NEAR(HudCell(table_.get(), c, 0)->Width, kNarrowest, 1e-9) << c;
  EXPECT_NEAR(Distance2D(&table_->Outline[1], &table_->Outline[2]), label + 4 * kNarrowest, 1e-9);
  // Corner 4 is one table height from corner 2, 3 x 1.5 = 4.5, and not the diagonal away, so the
  // corners are not numbered round the outline.
  EXPECT_NEAR(Distance2D(&table_->Outline[2], &table_->Outline[4]), 3 * kLine, 1e-9);
  // Zoomed to 200 % the narrow columns stay at the minimum the caller gives.
  table_->ZoomLevel = 200;
  // The label column doubles from 13.86 to 27.72. A value would want 2 x 1.98 = 3.96, still below
  // 10.
  ASSERT_TRUE(Layout());
  EXPECT_NEAR(HudCell(table_.get(), 0, 0)->Width, 2 * label, 1e-9);
  // A table without cells does not lay out.
  ClearJunctionHUD(table_.get());
  EXPECT_FALSE(Layout());
}

TEST_F(HeadUpDisplayTableTest, AWideCellSpansColumnsAndIndicesAreClamped) {
  Fill(3, 1, u"Label", u"1");
  int32_t line = 1;
  ASSERT_TRUE(SetHudCell(table_.get(), 1, &line, 7, 0, u"Inscribed Diameter : 45.00 m"));
  EXPECT_EQ(line, 2);
  // The 28 characters want 30 x 0.33 = 9.9 and would fit one column of 10, so the width of 30
  // checked below comes from the span over columns 1 to 3 and not from the text.
  HudCell(table_.get(), 1, 1)->Span = 3;
  ASSERT_TRUE(Layout());
  EXPECT_NEAR(HudCell(table_.get(), 1, 1)->Width, 3 * kNarrowest, 1e-9);
  // Indices out of range give the nearest edge cell rather than null, so the pointers themselves
  // are compared.
  EXPECT_EQ(HudCell(table_.get(), 40, 99), HudCell(table_.get(), kHudColumns - 1, kHudLines - 1));
  EXPECT_EQ(HudCell(table_.get(), -3, -3), HudCell(table_.get(), 0, 0));
}

TEST_F(HeadUpDisplayTableTest, ZoomStaysBetweenTenAndFiveHundredPercent) {
  Fill(1, 2, u"Label", u"1");
  ASSERT_TRUE(Layout());
  const sPoint move = table_->MoveGrip.Point;
  const sPoint zoom = table_->ZoomGrip.Point;
  // A point on the line from the move grip through the zoom grip: 1 is the zoom grip itself, 2
  // twice as far out, and a negative factor lies on the opposite side of the move grip.
  auto scaled = [&](double f) {
    return sPoint{move.x + (zoom.x - move.x) * f, move.y + (zoom.y - move.y) * f, 0};
  };
  struct Case {
    double start;
    double factor;
    bool changes;
    double zoom;
  };
  // The new zoom is the old one times the cursor's share of the grip distance, held to the limits:
  // 100 x 0.01 = 1 becomes 10 and 100 x 9 = 900 becomes 500. A table already at the limit it is
  // pushed against reports no change.
  for (const Case& c : {Case{100, 0.01, true, 10}, Case{10, 0.5, false, 10}, Case{100, 9, true, 500},
                        Case{500, 2, false, 500}, Case{100, 2, true, 200}}) {
    table_->ZoomLevel = c.start;
    table_->Location = scaled(-0.5);
    const sPoint to = scaled(c.factor);
    EXPECT_EQ(ZoomHudGrip(table_.get(), &to, 1e-3), c.changes) << c.start << " x " << c.factor;
    EXPECT_NEAR(table_->ZoomLevel, c.zoom, 1e-9) << c.start << " x " << c.factor;
  }
  // The location moves away from the move grip by the factor.
  table_->ZoomLevel = 100;
  table_->Location = scaled(-1);
  const sPoint twice = scaled(2);
  ASSERT_TRUE(ZoomHudGrip(table_.get(), &twice, 1e-3));
  const sPoint expected = scaled(-2);
  EXPECT_NEAR(table_->Location.x, expected.x, 1e-9);
  EXPECT_NEAR(table_->Location.y, expected.y, 1e-9);
  // Zooming by the grip marks the table as placed by the user, as moving it does.
  EXPECT_TRUE(table_->HudFlags & kHudTableUserPlaced);
  // A zoom grip on the move grip gives no ratio: nothing changes.
  table_->ZoomGrip.Point = table_->MoveGrip.Point;
  const sPoint far{100, 100, 0};
  EXPECT_FALSE(ZoomHudGrip(table_.get(), &far, 1e-3));
  EXPECT_NEAR(table_->ZoomLevel, 200, 1e-9);
}

TEST_F(HeadUpDisplayTableTest, RotationSnapsInStepsOrFollowsTheCursor) {
  table_->MoveGrip.Point = sPoint{10, 10, 0};
  table_->Location = sPoint{12, 10, 0};
  struct Case {
    double bearing;  // degrees from the move grip
    bool stepped;
    double rotation;  // degrees
  };
  // A stepped turn takes the multiple of 45 degrees nearest the bearing, so 70 gives 90. A free
  // turn takes the bearing less 90 degrees, so 50 gives -40 and 200 gives 110.
  for (const Case& c : {Case{50, true, 45}, Case{70, true, 90}, Case{-100, true, -90}, Case{50, false, -40},
                        Case{200, false, 110}}) {
    // Each case starts again from no rotation with the location due east of the grip; only then
    // does the location's bearing afterwards equal the rotation.
    table_->Rotation = 0;
    table_->Location = sPoint{12, 10, 0};
    const double b = c.bearing * kPi / 180;
    const sPoint to{10 + 5 * std::cos(b), 10 + 5 * std::sin(b), 0};
    ASSERT_TRUE(RotateHudGrip(table_.get(), &to, c.stepped));
    EXPECT_NEAR(table_->Rotation * 180 / kPi, c.rotation, 1e-9) << c.bearing;
    // The location turns about the move grip with the table.
    EXPECT_NEAR(Distance2D(&table_->MoveGrip.Point, &table_->Location), 2, 1e-9);
    EXPECT_NEAR(CalcAngle(&table_->MoveGrip.Point, &table_->Location), table_->Rotation, 1e-9);
  }
}

TEST_F(HeadUpDisplayTableTest, AMovedTableKeepsItsPlaceWhenTheJunctionMoves) {
  Fill(1, 1, u"Label", u"1");
  table_->Location = sPoint{5, 5, 0};
  ASSERT_TRUE(Layout(table_->Location));
  sMatrix m;
  MatrixInit(&m);
  MatrixTranslate(&m, 100, 0, 0);
  // The shift carries the location and the laid-out cells together, so the cell centre is right
  // without another Layout.
  ASSERT_TRUE(TransformHeadUpDisplay(table_.get(), &m));
  EXPECT_NEAR(table_->Location.x, 105, 1e-9);
  EXPECT_NEAR(HudCell(table_.get(), 0, 0)->Centre.x, 105, 1e-9);
  const sPoint to{0, 0, 0};
  // Moving by the grip marks the table as user placed. The next transform still succeeds but
  // leaves the location exactly as it was, hence the comparison without a tolerance.
  ASSERT_TRUE(MoveHudGrip(table_.get(), &to));
  const sPoint placed = table_->Location;
  ASSERT_TRUE(TransformHeadUpDisplay(table_.get(), &m));
  EXPECT_EQ(table_->Location.x, placed.x);
  EXPECT_EQ(table_->Location.y, placed.y);
  EXPECT_FALSE(TransformHeadUpDisplay(nullptr, &m));
}

TEST_F(HeadUpDisplayTableTest, TheLeaderShowsOnlyForATargetWellAway) {
  Fill(1, 2, u"Label", u"1");
  ASSERT_TRUE(Layout());
  // The bottom edge runs from corner 2 to corner 1, 20 m long.
  const double side = Distance2D(&table_->Outline[1], &table_->Outline[2]);
  ASSERT_NEAR(side, 20, 1e-9);
  const sPoint corner = table_->Outline[2];
  struct Case {
    const char* name;
    sPoint target;
    double ratio;
    bool drawn;
  };
  const sPoint inside = table_->Outline[0];
  // With a ratio of -1 the limit is 0.75 x 20 = 15 from the corner: 10 is too near, 16 is far
  // enough. The same target at 10 is drawn once a ratio of 0.5 is given.
  for (const Case& c : {Case{"inside the outline", inside, -1, false},
                        Case{"near the corner", sPoint{corner.x, corner.y - 10, 0}, -1, false},
                        Case{"beyond 0.75 of the side", sPoint{corner.x, corner.y - 16, 0}, -1, true},
                        Case{"near with a ratio", sPoint{corner.x, corner.y - 10, 0}, 0.5, true}}) {
    SetHudLeader(table_.get(), true, &c.target, c.ratio, 0);
    const std::vector<std::string> lines = Draw();
    const std::string leader = "poly (" + testing_support::Rounded(corner.x) + "," + testing_support::Rounded(corner.y);
    // The comma after the target's y ends the number, so a longer one with the same first digits
    // does not match.
    EXPECT_EQ(Count(lines, leader) > 0 && Count(lines, "(" + testing_support::Rounded(c.target.x) + "," +
                                                           testing_support::Rounded(c.target.y) + ",") > 0,
              c.drawn)
        << c.name;
  }
}

TEST_F(HeadUpDisplayTableTest, ABarAboveItsLimitIsFullWithAtMostFourArrows) {
  struct Case {
    double ratio;
    int32_t arrows;
  };
  // A ratio of 2.5 gives two arrows; 9 is held at four.
  for (const Case& c : {Case{0.5, 0}, Case{2.5, 2}, Case{9, 4}}) {
    ClearJunctionHUD(table_.get());
    table_->DisplayOptions = kHudOptionArrows;
    cHeadUpDisplayCell* cell = SetHudValueCell(table_.get(), 0, 0, u"RFC: ", u"1.2", 0xffffff, true);
    SetHudCellBar(cell, true, c.ratio, 0x00ff00);
    ASSERT_TRUE(Layout());
    const std::vector<std::string> lines = Draw();
    // The bar is a filled rectangle (5 vertices with its closing one counted
    // as 4 points), the arrows filled triangles.
    int32_t triangles = 0;
    double barLength = 0;
    for (const std::string& line : lines) {
      if (line.find("fill=1") == std::string::npos) continue;
      int32_t points = 0;
      // Each vertex is printed with one opening bracket, so counting brackets counts vertices.
      for (size_t at = line.find('('); at != std::string::npos; at = line.find('(', at + 1)) ++points;
      if (points == 3) ++triangles;
      // The space after the colour keeps longer values such as 0xff0000 from matching.
      if (points == 4 && line.find("rgb=0xff00 ") != std::string::npos) barLength = 1;
    }
    EXPECT_EQ(triangles, c.arrows) << c.ratio;
    EXPECT_EQ(barLength, 1) << c.ratio;
  }
}

TEST_F(HeadUpDisplayTableTest, TheHostKindChoosesTheFirstPass) {
  const int32_t expected[] = {1, 0, 0, 0, 1, 1, 1};
  for (int32_t kind = 1; kind <= 7; ++kind) {
    // Clearing the flags first keeps the outline bit of one kind from showing up in the result of
    // the next.
    table_->HudFlags = 0;
    SetHudDrawOrder(table_.get(), kind);
    EXPECT_EQ(table_->FirstPass, expected[kind - 1]) << kind;
    EXPECT_EQ((table_->HudFlags & kHudTableOutlineTwice) != 0, (kind >= 2 && kind <= 5) || kind == 7) << kind;
  }
  // First pass 1: cells before the frame, and a cell's background before
  // its text; first pass 0 the other way round.
  SetHudValueCell(table_.get(), 0, 0, u"Value", nullptr, 0xffffff, true);
  SetHudCellBar(HudCell(table_.get(), 0, 0), true, 0.5, 0x00ff00);
  SetHudFrameColour(table_.get(), 0x123456);
  ASSERT_TRUE(Layout());
  for (int32_t first : {1, 0}) {
    table_->FirstPass = first;
    const std::vector<std::string> lines = Draw();
    size_t text = 0, bar = 0, frame = 0;
    // Each index keeps the last line that matches. First pass 1 must give bar, text, frame; first
    // pass 0 gives frame, text, bar.
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find("\"Value\"") != std::string::npos) text = i;
      if (lines[i].find("rgb=0xff00 ") != std::string::npos) bar = i;
      if (lines[i].find("rgb=0x123456") != std::string::npos) frame = i;
    }
    EXPECT_EQ(bar < text, first == 1) << first;
    EXPECT_EQ(text < frame, first == 1) << first;
  }
}

TEST_F(HeadUpDisplayTableTest, ACopyOwnsItsTexts) {
  SetHudValueCell(table_.get(), 2, 3, u"Deflection: ", u"1.50 m", 7, true);
  auto copy = std::make_unique<cHeadUpDisplay>();
  *copy = cHeadUpDisplay{};
  ASSERT_TRUE(CopyHeadUpDisplay(copy.get(), table_.get()));
  // Clearing the source before reading the copy shows that the copy's text does not depend on it.
  ClearJunctionHUD(table_.get());
  ASSERT_NE(HudCell(copy.get(), 2, 3)->Text, nullptr);
  EXPECT_EQ(std::u16string(sCharText(HudCell(copy.get(), 2, 3)->Text)), u"Deflection: 1.50 m");
  // The copy's table pointer must lead to its own cells; a plain member copy would leave it on
  // those of the source.
  EXPECT_EQ(copy->CellTable, copy->Cells);
  ClearJunctionHUD(copy.get());
}

TEST_F(HeadUpDisplayTableTest, ClearingBlanksEveryCellWhateverItHeld) {
  // Each case leaves one kind of trace in one cell; the clear must leave
  // that cell, like every other, all zero.
  struct Case {
    const char* Name;
    int32_t Column, Line;
    void (*Mark)(cHeadUpDisplayCell*);
  };
  // Apart from the first case no cell holds a text, so a clear that skips cells without one would
  // leave these traces. The tiny negative corner value would also slip past a check with a
  // tolerance.
  const Case cases[] = {
      {"text", 0, 0, [](cHeadUpDisplayCell* c) { SetHudCellText(c, u"Entry width: ", u"7.30 m", 5, true); }},
      {"laid-out width only", 3, 17, [](cHeadUpDisplayCell* c) { c->Width = 4.5; }},
      {"corner only", kHudColumns - 1, kHudLines - 1, [](cHeadUpDisplayCell* c) { c->Corners[3].z = -1e-300; }},
      {"spare byte only", 6, 1, [](cHeadUpDisplayCell* c) { c->Spare[2] = 1; }},
      {"span only", 1, kHudLines - 1, [](cHeadUpDisplayCell* c) { c->Span = 2; }},
      {"flags only", 9, 0, [](cHeadUpDisplayCell* c) { c->Flags = kHudCellInUse; }},
  };
  // The marked cells are all different, so one clear serves every case and a failure still names
  // its own trace.
  for (const Case& c : cases) c.Mark(HudCell(table_.get(), c.Column, c.Line));
  ClearJunctionHUD(table_.get());
  static const cHeadUpDisplayCell blank{};
  for (const Case& c : cases)
    EXPECT_EQ(std::memcmp(HudCell(table_.get(), c.Column, c.Line), &blank, sizeof blank), 0) << c.Name;
  for (const cHeadUpDisplayCell& cell : table_->Cells) ASSERT_EQ(cell.Text, nullptr);
  // A cleared table stays usable: it points to its own cells and has its full number of columns.
  EXPECT_EQ(table_->CellTable, table_->Cells);
  EXPECT_EQ(table_->Columns, kHudColumns);
}

}  // namespace
