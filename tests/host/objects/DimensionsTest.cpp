// Dimensions shown while a grip is dragged: their texts, where the text and
// the arrow heads go, the break symbol and the arc, and the arrays that hold
// them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "CorvaldCadEntity.h"
#include "DoFuncData.h"
#include "ObjectsTestSupport.h"
#include "Slots.h"
#include "Styles.h"
#include "Units.h"
#include "dwg/DWG_Drawing.h"
#include "host/common/HOST_Dimensions.h"

namespace objects_test {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kNoViewArrow = 22.5;  // fifteen pixels of 1.5 drawing units

// What reached the sink, one entry per primitive.
struct Primitive {
  int32_t kind = 0;
  std::vector<sPoint> points;  // polyline vertices; a text's position and align point; an arc's centre
  double size = 0;             // a text's height, an arc's radius
  double angle = 0;            // a text's angle
  double width = 0;            // a text's width
  std::u16string text;
  int32_t rgb = 0;
  const DwgEntityFont* font = nullptr;  // the current font of the parent entity's drawing
};
std::vector<Primitive>* drawn = nullptr;

int32_t Keep(DoFuncData* c) {
  Primitive p;
  p.kind = c->PrimitiveKind;
  p.rgb = c->CurrentAttributes->RGB;
  if (c->ParentEntity) p.font = static_cast<DwgRecord*>(c->ParentEntity)->Drawing->CurrentFont;
  if (c->PrimitiveKind == kPrimitivePolyline)
    for (const sPLineVertex* v = c->PolyLine->FirstVertex; v; v = v->Next) p.points.push_back(v->Point);
  if (c->PrimitiveKind == kPrimitiveText) {
    p.points = {c->TextPosition, c->TextAlignPoint};
    p.size = c->TextHeight;
    p.angle = c->TextAngle;
    p.width = c->TextWidth;
    p.text = c->TextString;
  }
  if (c->PrimitiveKind == kPrimitiveArc) {
    p.points = {c->ArcCentre, c->ArcStartPoint, c->ArcEndPoint};
    p.size = c->ArcRadius;
  }
  drawn->push_back(p);
  return 1;
}

double ViewHeight = 0;
double ViewPixels = 1000;
int32_t View(double* height, double* pixels, int32_t*, double*, double*) {
  if (ViewHeight <= 0) return -1;
  *height = ViewHeight;
  *pixels = ViewPixels;
  return 1;
}

void ExpectPoint(const sPoint& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

class DimensionsTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    drawn = &primitives_;
    ViewHeight = 0;
    ViewPixels = 1000;
    StoreSlot<slot::GetHostCadViewDetails>(Settings, View);
    context_.EmitPrimitive = Keep;
    context_.CurrentAttributes = &attributes_;
    attributes_.RGB = 0x112233;
  }
  void TearDown() override {
    ClearDimensionArray(dimensions_, 5);
    ObjectsTest::TearDown();
  }

  // A dimension from A to B of the kind, drawn alone.
  const std::vector<Primitive>& Draw(int32_t type, int32_t flags, sPoint a, sPoint b, double value,
                                     const char16_t* format = nullptr, const sPoint* c = nullptr) {
    EXPECT_EQ(SetDimension(&dimensions_[0], type, flags, &a, &b, c, &value, format, nullptr, nullptr), 1);
    primitives_.clear();
    EXPECT_EQ(DrawDimension(&context_, &dimensions_[0], nullptr), 1);
    return primitives_;
  }
  const Primitive* OnlyText() {
    const Primitive* found = nullptr;
    for (const Primitive& p : primitives_)
      if (p.kind == kPrimitiveText) {
        EXPECT_EQ(found, nullptr);
        found = &p;
      }
    return found;
  }
  // The arrow heads: three-vertex polylines, by their tips.
  std::vector<const Primitive*> Arrows() {
    std::vector<const Primitive*> heads;
    for (const Primitive& p : primitives_)
      if (p.kind == kPrimitivePolyline && p.points.size() == 3) heads.push_back(&p);
    return heads;
  }

  DoFuncData context_;
  EntityAttribDetails attributes_{};
  CorvaldDimension dimensions_[5] = {};
  std::vector<Primitive> primitives_;
};

TEST(DimensionTextTest, OnlyLiteralTextAndFloatingConversionsAreApplied) {
  struct Case {
    const char16_t* format;
    bool extra;
    std::u16string text;
  };
  const Case cases[] = {
      {u"%.2f", false, u"1.23"},
      {u"L=%6.1f m", false, u"L=   1.2 m"},
      {u"%+.1e", false, u"+1.2e+00"},
      {u"%lg%%", false, u"1.2345%"},
      {u"%.2f / %.1f", true, u"1.23 / 2.5"},
      {u"", false, u""},
      // Anything else shows the value as "%.2f".
      {u"%.2f / %.1f", false, u"1.23"},       // a second value without the extra bit
      {u"%f%f%f", true, u"1.23"},             // a third conversion
      {u"%d", false, u"1.23"},
      {u"%s", false, u"1.23"},
      {u"%n", false, u"1.23"},
      {u"%*.2f", false, u"1.23"},
      {u"%123.2f", false, u"1.23"},
      {u"%.2", false, u"1.23"},
      {u"%", false, u"1.23"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format, c.format + std::char_traits<char16_t>::length(c.format)));
    EXPECT_EQ(FormatDimensionText(c.format, 1.2345, 2.5, c.extra), c.text);
  }
  // A format longer than a record holds is taken to its 99th character.
  const std::u16string longFormat(150, u'x');
  EXPECT_EQ(FormatDimensionText(longFormat.c_str(), 1, 0, false), std::u16string(99, u'x'));
}

TEST_F(DimensionsTest, TheValueIsShownInDrawingUnits) {
  ScalingUnitDetails unit{};
  unit.Factor = 1;
  HostInterfaceData host{};
  host.DBUToDUFactorDistance = 1000;
  host.DrawingUnits = &unit;
  const sPoint a{0, 0, 0}, b{100, 0, 0};
  const double value = 1234.5;
  ASSERT_EQ(SetDimension(&dimensions_[0], 1, 0, &a, &b, nullptr, &value, nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(DrawDimension(&context_, &dimensions_[0], &host), 1);
  ASSERT_NE(OnlyText(), nullptr);
  EXPECT_EQ(OnlyText()->text, u"1.23");
  // With no view the text is as high as the arrow size times 1.2.
  EXPECT_NEAR(OnlyText()->size, kNoViewArrow * 1.2, 1e-9);
}

TEST_F(DimensionsTest, ArrowHeadsAreFifteenPixelsWide) {
  struct Case {
    double viewHeight;
    double pixels;
    double arrow;
  };
  // 15 pixels: a pixel is the view height over its pixel count, over 500
  // when the count is below 1.
  for (const Case& c : {Case{0, 1000, kNoViewArrow}, Case{200, 1000, 3}, Case{200, 1, 3000}, Case{200, 0.5, 6}}) {
    ViewHeight = c.viewHeight;
    ViewPixels = c.pixels;
    Draw(1, kDimensionArrowB | kDimensionTextStays, {0, 0, 0}, {100, 0, 0}, 100);
    ASSERT_EQ(Arrows().size(), 1u);
    const Primitive& head = *Arrows()[0];
    ExpectPoint(head.points[1], 100, 0);
    ExpectPoint(head.points[0], 100 - c.arrow * std::cos(kPi / 6), -c.arrow * std::sin(kPi / 6));
    ExpectPoint(head.points[2], 100 - c.arrow * std::cos(kPi / 6), c.arrow * std::sin(kPi / 6));
  }
}

TEST_F(DimensionsTest, TextNeverReadsUpsideDown) {
  // Degrees of the line, degrees of its text: turned half a turn once it
  // leans more than a right angle either way.
  const std::pair<double, double> cases[] = {{170, -10}, {91, -89}, {89, 89}, {-89, -89}, {-91, 89}, {-170, 10}};
  for (const auto& [line, text] : cases) {
    const double angle = line * kPi / 180;
    Draw(1, kDimensionTextStays, {0, 0, 0}, {100 * std::cos(angle), 100 * std::sin(angle), 0}, 100);
    ASSERT_NE(OnlyText(), nullptr) << line;
    EXPECT_NEAR(OnlyText()->angle, text * kPi / 180, 1e-9) << line;
  }
  // Exactly upright either way is a right angle, not more: kept as it is.
  for (const double y : {100.0, -100.0}) {
    Draw(1, kDimensionTextStays, {0, 0, 0}, {0, y, 0}, 100);
    ASSERT_NE(OnlyText(), nullptr) << y;
    EXPECT_NEAR(OnlyText()->angle, y > 0 ? kPi / 2 : -kPi / 2, 1e-9) << y;
  }
}

// A linear dimension of length 100 along x: where its text and arrow heads
// go for its value and flags.
TEST_F(DimensionsTest, AShortValueMovesTheTextBeyondB) {
  struct Case {
    const char* name;
    int32_t flags;
    double value;
    bool beyond;
  };
  const Case cases[] = {
      {"a long value stays in the middle", 0, 1000, false},
      {"a short value moves out", 0, 1, true},
      {"bit 0x8 keeps it in the middle", kDimensionTextStays, 1, false},
      {"bit 0x4 always moves it out", kDimensionTextBeyond, 1000, true},
      // "90.00" is five characters: g = 5 x 0.6 x 22.5 = 67.5, g + h = 90.
      {"a value of exactly text width plus height stays", 0, 90, false},
      {"a value just under it moves out", 0, 89.99, true},
      {"a value just over it stays", 0, 90.01, false},
  };
  const double h = kNoViewArrow;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Draw(1, c.flags | kDimensionArrowA | kDimensionArrowB, {0, 0, 0}, {100, 0, 0}, c.value);
    const Primitive* text = OnlyText();
    ASSERT_NE(text, nullptr);
    // The box is centred on the anchor: its left corner lies half its width
    // before it.
    const double width = static_cast<double>(text->text.size()) * h * 0.6;
    const double anchorX = text->points[0].x + width / 2;
    EXPECT_NEAR(anchorX, c.beyond ? 100 + 2 * h : 50, 1e-9);
    // Arrow heads point at their tips from inside, or from outside once the
    // text moved out.
    const std::vector<const Primitive*> heads = Arrows();
    ASSERT_EQ(heads.size(), 2u);
    ExpectPoint(heads[0]->points[1], 0, 0);
    ExpectPoint(heads[1]->points[1], 100, 0);
    EXPECT_EQ(heads[0]->points[0].x < 0, c.beyond);
    EXPECT_EQ(heads[1]->points[0].x > 100, c.beyond);
  }
}

// Without a view every size below is 22.5 (arrow F and text height h), a
// tick reaches 1.5 h = 33.75 each side, text is drawn 1.2 h = 27 high and
// 0.6 h = 13.5 wide a character. The text box lies h/2 across from its
// anchor: its lower corners are L and R = M -/+ g/2 along the text.
TEST_F(DimensionsTest, APolylineIsMeasuredWithArrowHeadsAndTicksAtItsEnds) {
  sPLine measured;
  measured.Add(0.0, 0.0);
  measured.Add(100.0, 0.0);
  measured.Add(100.0, 50.0);
  const sPoint a{0, 0, 0}, b{100, 50, 0};
  const double value = 1000;
  ASSERT_EQ(SetDimension(&dimensions_[0], 4,
                         kDimensionArrowA | kDimensionArrowB | kDimensionTickA | kDimensionTickB | kDimensionTextStays,
                         &a, &b, nullptr, &value, nullptr, &measured, nullptr),
            1);
  measured.Drop();
  ASSERT_EQ(DrawDimension(&context_, &dimensions_[0], nullptr), 1);
  const double f = kNoViewArrow;
  const double wingAlong = f * std::cos(kPi / 6), wingAcross = f * std::sin(kPi / 6);
  // The line; at its start (heading east) an arrow head of size -F and a
  // tick; at its end (heading north) an arrow head of size F and a tick
  // across the last vertex.
  const std::vector<std::vector<sPoint>> lines = {
      {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}},
      {{wingAlong, wingAcross, 0}, {0, 0, 0}, {wingAlong, -wingAcross, 0}},
      {{0, 33.75, 0}, {0, -33.75, 0}},
      {{100 + wingAcross, 50 - wingAlong, 0}, {100, 50, 0}, {100 - wingAcross, 50 - wingAlong, 0}},
      {{66.25, 50, 0}, {133.75, 50, 0}},
  };
  ASSERT_EQ(primitives_.size(), lines.size() + 1);
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(primitives_[i].kind, kPrimitivePolyline);
    ASSERT_EQ(primitives_[i].points.size(), lines[i].size());
    for (size_t j = 0; j < lines[i].size(); ++j) {
      EXPECT_NEAR(primitives_[i].points[j].x, lines[i][j].x, 1e-6);
      EXPECT_NEAR(primitives_[i].points[j].y, lines[i][j].y, 1e-6);
    }
  }
  // "1000.00" at half the length, (75, 0), along the first leg: g = 94.5.
  const Primitive& text = primitives_.back();
  ASSERT_EQ(text.kind, kPrimitiveText);
  EXPECT_EQ(text.text, u"1000.00");
  ExpectPoint(text.points[0], 27.75, 11.25);
  ExpectPoint(text.points[1], 122.25, 33.75);
  EXPECT_NEAR(text.size, 27, 1e-9);
  EXPECT_NEAR(text.width, 113.4, 1e-9);
  EXPECT_NEAR(text.angle, 0, 1e-12);
}

// A leader from a point of the measured element to the nearest corner of a
// horizontal text box.
TEST_F(DimensionsTest, ALeaderRunsToTheNearestCornerOfAHorizontalText) {
  struct Case {
    const char* name;
    int32_t type, flags;
    sPoint a, b;
    double offset, offsetAngle;
    sPoint leaderFrom, leaderTo;  // the leader; its end is the box's corner L or R
    sPoint position, align;       // the text's lower left and upper right corners
  };
  const double r = 1 / std::sqrt(2.0);
  // The polyline of the cases of kind 4: (0,0) (100,0) (100,50), 150 long;
  // the chord A-B runs at atan(1/2), its unit vector (2, 1) / sqrt(5).
  const double cx = 2 / std::sqrt(5.0), cy = 1 / std::sqrt(5.0);
  const Case cases[] = {
      // At 90 % of A-B, (90,0); 40 east absolutely: box about (130, 11.25),
      // 81 wide ("100.00").
      {"linear at 90 %, absolute offset", 1, kDimensionLeaderAt90 | kDimensionOffsetAngleAbsolute | kDimensionTextStays,
       {0, 0, 0}, {100, 0, 0}, 40, 0, {90, 0, 0}, {89.5, 11.25, 0}, {89.5, 11.25, 0}, {170.5, 33.75, 0}},
      // Along y: at 10 %, (0,10); 40 at 90 degrees to the line, (-40,10).
      {"linear at 10 %, offset turned with the line", 1, kDimensionLeaderAt10 | kDimensionTextStays, {0, 0, 0},
       {0, 100, 0}, 40, kPi / 2, {0, 10, 0}, {0.5, 21.25, 0}, {-80.5, 21.25, 0}, {0.5, 43.75, 0}},
      // At 10 % of the polyline, (15,0) heading east; 30 at 45 degrees.
      {"polyline at 10 %", 4, kDimensionLeaderAt10 | kDimensionTextStays, {0, 0, 0}, {100, 50, 0}, 30, kPi / 4,
       {15, 0, 0}, {15 + 30 * r - 47.25, 30 * r + 11.25, 0}, {15 + 30 * r - 47.25, 30 * r + 11.25, 0},
       {15 + 30 * r + 47.25, 30 * r + 33.75, 0}},
      // Text at the anchor: the middle of A and B, (50,25), not the middle of
      // the line; the leader starts at half the line's length, (75,0).
      {"polyline, text at the anchor", 4, kDimensionLeaderAtMiddle | kDimensionTextAtAnchor | kDimensionTextStays,
       {0, 0, 0}, {100, 50, 0}, 0, 0, {75, 0, 0}, {97.25, 36.25, 0}, {2.75, 36.25, 0}, {97.25, 58.75, 0}},
      // Moved out: 2h = 45 beyond B along A-B.
      {"polyline, text at the anchor beyond B", 4,
       kDimensionLeaderAtMiddle | kDimensionTextAtAnchor | kDimensionTextBeyond, {0, 0, 0}, {100, 50, 0}, 0, 0,
       {75, 0, 0}, {100 + 45 * cx - 47.25, 50 + 45 * cy + 11.25, 0}, {100 + 45 * cx - 47.25, 50 + 45 * cy + 11.25, 0},
       {100 + 45 * cx + 47.25, 50 + 45 * cy + 33.75, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sPLine measured;
    measured.Add(0.0, 0.0);
    measured.Add(100.0, 0.0);
    measured.Add(100.0, 50.0);
    const double value = c.type == 4 ? 1000 : 100;
    ClearDimension(&dimensions_[0]);
    ASSERT_EQ(SetDimension(&dimensions_[0], c.type, c.flags, &c.a, &c.b, nullptr, &value, nullptr,
                           c.type == 4 ? &measured : nullptr, nullptr),
              1);
    measured.Drop();
    dimensions_[0].TextOffset = c.offset;
    dimensions_[0].TextOffsetAngle = c.offsetAngle;
    primitives_.clear();
    ASSERT_EQ(DrawDimension(&context_, &dimensions_[0], nullptr), 1);
    // The measured element, the leader, the text.
    ASSERT_EQ(primitives_.size(), 3u);
    const Primitive& leader = primitives_[1];
    ASSERT_EQ(leader.points.size(), 2u);
    ExpectPoint(leader.points[0], c.leaderFrom.x, c.leaderFrom.y);
    ExpectPoint(leader.points[1], c.leaderTo.x, c.leaderTo.y);
    const Primitive& text = primitives_[2];
    ASSERT_EQ(text.kind, kPrimitiveText);
    ExpectPoint(text.points[0], c.position.x, c.position.y);
    ExpectPoint(text.points[1], c.align.x, c.align.y);
    EXPECT_NEAR(text.angle, 0, 1e-12);
  }
}

TEST_F(DimensionsTest, ABreakSymbolSplitsTheLineInTheMiddle) {
  Draw(5, kDimensionTextStays, {0, 0, 0}, {100, 0, 0}, 100, u"");
  const double h = kNoViewArrow;
  const sPoint q{50 - h, 0, 0}, bigQ{50 + h, 0, 0};
  const sPoint p1{q.x + h * std::cos(-1.15), h * std::sin(-1.15), 0};
  const sPoint p2{bigQ.x + h * std::cos(kPi - 1.15), h * std::sin(kPi - 1.15), 0};
  const std::vector<std::pair<sPoint, sPoint>> lines = {
      {{0, 0, 0}, q}, {bigQ, {100, 0, 0}}, {q, p1}, {p1, p2}, {bigQ, p2}};
  ASSERT_EQ(primitives_.size(), lines.size());  // an empty format draws no text
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(primitives_[i].points.size(), 2u);
    ExpectPoint(primitives_[i].points[0], lines[i].first.x, lines[i].first.y);
    ExpectPoint(primitives_[i].points[1], lines[i].second.x, lines[i].second.y);
  }
}

TEST_F(DimensionsTest, AnAngleGetsItsArcAtAQuarterOfTheFirstArm) {
  const sPoint c{10, 10, 0};
  Draw(3, kDimensionArc | kDimensionArrowB, {50, 10, 0}, {10, 30, 0}, 90, u"%.0f", &c);
  const Primitive* arc = nullptr;
  for (const Primitive& p : primitives_)
    if (p.kind == kPrimitiveArc) arc = &p;
  ASSERT_NE(arc, nullptr);
  EXPECT_NEAR(arc->size, 10, 1e-9);
  ExpectPoint(arc->points[0], 10, 10);
  ExpectPoint(arc->points[1], 20, 10);
  ExpectPoint(arc->points[2], 10, 20);
  EXPECT_EQ(Arrows().size(), 2u);
  ASSERT_NE(OnlyText(), nullptr);
  EXPECT_EQ(OnlyText()->text, u"90");
}

TEST_F(DimensionsTest, TheColourIsTheDimensionsForItsOwnPrimitivesOnly) {
  dimensions_[1].Colour = 0;
  const sPoint a{0, 0, 0}, b{100, 0, 0};
  ASSERT_EQ(SetDimension(&dimensions_[0], 1, 0, &a, &b, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  dimensions_[0].Colour = 0xff0000;
  ASSERT_EQ(DrawDimension(&context_, &dimensions_[0], nullptr), 1);
  for (const Primitive& p : primitives_) EXPECT_EQ(p.rgb, 0xff0000);
  EXPECT_EQ(attributes_.RGB, 0x112233);
  // Without attributes to draw with nothing is drawn.
  context_.CurrentAttributes = nullptr;
  primitives_.clear();
  EXPECT_EQ(DrawDimension(&context_, &dimensions_[0], nullptr), -1);
  EXPECT_EQ(DrawDimensionArray(&context_, dimensions_, 5, nullptr), -1);
  EXPECT_TRUE(primitives_.empty());
}

// With a font the text takes the font's height, and the parent entity's
// drawing has that font as its current one while the dimension is drawn.
TEST_F(DimensionsTest, AFontGivesTheTextHeightAndIsCurrentOnlyWhileDrawing) {
  DwgEntityFont previous{};
  DwgEntityFont font{};
  font.FixedHeight = 10;
  DwgEntityDrawing drawing{};
  drawing.CurrentFont = &previous;
  DwgRecord parent{};
  parent.Drawing = &drawing;
  context_.ParentEntity = &parent;
  const sPoint a{0, 0, 0}, b{100, 0, 0};
  const double value = 1000;
  ASSERT_EQ(SetDimension(&dimensions_[0], 1, kDimensionTextStays, &a, &b, nullptr, &value, nullptr, nullptr, nullptr),
            1);
  dimensions_[0].Font = &font;
  dimensions_[0].TextHeightFactor = 2;
  primitives_.clear();
  ASSERT_EQ(DrawDimension(&context_, &dimensions_[0], nullptr), 1);
  context_.ParentEntity = nullptr;
  ASSERT_NE(OnlyText(), nullptr);
  // h = 10, G = 2 x 1.2; "1000.00" is seven characters: g = 7 x 10 x 0.6.
  EXPECT_NEAR(OnlyText()->size, 24, 1e-9);
  EXPECT_NEAR(OnlyText()->width, 42 * 2.4, 1e-9);
  EXPECT_EQ(OnlyText()->font, &font);
  EXPECT_EQ(drawing.CurrentFont, &previous);
}

TEST_F(DimensionsTest, ArraysDrawTheirUsedEntriesAndFillTheFirstFree) {
  const sPoint a{0, 0, 0}, b{100, 0, 0};
  const double value = 1000;
  sPLine measured;
  measured.Add(0.0, 0.0);
  measured.Add(50.0, 0.0);
  measured.Add(50.0, 50.0);
  ASSERT_EQ(SetDimension(&dimensions_[0], 1, 0, &a, &b, nullptr, &value, nullptr, nullptr, nullptr), 1);
  ASSERT_EQ(SetDimension(&dimensions_[2], 4, 0, &a, &b, nullptr, &value, nullptr, &measured, nullptr), 1);
  measured.Drop();
  ASSERT_EQ(DrawDimensionArray(&context_, dimensions_, 5, nullptr), 1);
  int32_t texts = 0;
  for (const Primitive& p : primitives_) texts += p.kind == kPrimitiveText;
  EXPECT_EQ(texts, 2);

  // Only the first `count` entries are looked at: a free entry just past
  // them is not taken.
  EXPECT_EQ(SetDimensionArray(dimensions_, 1, 1, 0, &a, &b, nullptr, &value, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(dimensions_[1].DimensionType, 0);
  for (int32_t expected : {1, 3, 4}) {
    ASSERT_EQ(SetDimensionArray(dimensions_, 5, 1, 0, &a, &b, nullptr, &value, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(dimensions_[expected].DimensionType, 1);
  }
  EXPECT_EQ(SetDimensionArray(dimensions_, 5, 1, 0, &a, &b, nullptr, &value, nullptr, nullptr, nullptr), -1);

  // A copy owns its own polyline; clearing both frees both (the sanitizer
  // finds what is left or freed twice).
  CorvaldDimension copies[5] = {};
  ASSERT_EQ(CloneDimensionArray(copies, dimensions_, 5), 1);
  ASSERT_NE(copies[2].Polyline.FirstVertex, nullptr);
  EXPECT_NE(copies[2].Polyline.FirstVertex, dimensions_[2].Polyline.FirstVertex);
  EXPECT_EQ(sPLine::Vertexes(&copies[2].Polyline), 3);
  EXPECT_EQ(ClearDimensionArray(copies, 5), 1);
  EXPECT_EQ(copies[2].DimensionType, 0);
  EXPECT_EQ(copies[2].Polyline.FirstVertex, nullptr);
}

TEST_F(DimensionsTest, ARecordNeedsItsKindAndBothPoints) {
  const sPoint a{0, 0, 0};
  EXPECT_EQ(SetDimension(&dimensions_[0], 0, 0, &a, &a, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(SetDimension(&dimensions_[0], 1, 0, &a, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(SetDimension(nullptr, 1, 0, &a, &a, nullptr, nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(CloneDimension(nullptr, &dimensions_[0]), -1);
  ASSERT_EQ(SetDimension(&dimensions_[0], 1, 0, &a, &a, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(std::u16string(dimensions_[0].Format), u"%.2f");
}

}  // namespace
}  // namespace objects_test
