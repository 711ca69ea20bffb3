// The drawing of a parking row: what is drawn in which order with which
// attribute set and layer, the numbers, arrows, furniture and symbols, the
// rows that draw less, and where an aborted drawing stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "DoFuncData.h"
#include "Styles.h"
#include "lib_geom.h"
#include "prk/PRK_DRAW.h"
#include "tests/prk/ParkingTestSupport.h"

namespace {
namespace prk_row_drawing_test {

namespace {

using namespace parking_test;

struct Primitive {
  int32_t Item;
  int32_t Element;
  int32_t Kind;
  std::vector<sPoint> Points;
  std::u16string Text;
  std::u16string Layer;
  sPoint Centre;
  double Radius;
  sPoint TextPosition;
  sPoint TextAlign;
  double TextWidth;
  double TextHeight;
  double TextAngle;
  int32_t Closed;
};

// Keeps every primitive with its item code, element and layer; can abort at
// the n-th primitive of an item.
class RowSink {
 public:
  void Attach(DoFuncData* context) {
    context->EmitPrimitive = &RowSink::Emit;
    context->SinkData = this;
  }
  void AbortAt(int32_t item, int32_t n) {
    abortItem_ = item;
    abortCount_ = n;
  }
  std::vector<Primitive> Of(int32_t item) const {
    std::vector<Primitive> found;
    for (const Primitive& p : all_)
      if (p.Item == item) found.push_back(p);
    return found;
  }
  // The item codes in drawing order, each run once.
  std::vector<int32_t> Items() const {
    std::vector<int32_t> items;
    for (const Primitive& p : all_)
      if (items.empty() || items.back() != p.Item) items.push_back(p.Item);
    return items;
  }
  const std::vector<Primitive>& All() const { return all_; }

 private:
  static int32_t Emit(DoFuncData* c) {
    auto* self = static_cast<RowSink*>(c->SinkData);
    if (self->abortItem_ && c->ElementTag == self->abortItem_ && --self->abortCount_ <= 0) {
      c->Abort = 1;
      return 0;
    }
    Primitive p{c->ElementTag, c->CurrentAttributes ? c->CurrentAttributes->AttribType : 0, c->PrimitiveKind, {}, {},
                {}, c->CircleCentre, c->CircleRadius, c->TextPosition, c->TextAlignPoint, c->TextWidth,
                c->TextHeight, c->TextAngle, c->Closed};
    if (c->PrimitiveKind == kPrimitivePolyline)
      for (const sPLineVertex* v = sPLine::GetFirstVertex(c->PolyLine); v; v = v->Next) p.Points.push_back(v->Point);
    if (c->PrimitiveKind == kPrimitiveText && c->TextString) p.Text = c->TextString;
    if (c->PrimitiveKind == kPrimitiveArc) p.Centre = c->ArcCentre;
    char16_t layer[kStyleLayerNameChars] = {};
    if (c->LayerNameCallback) c->LayerNameCallback(c, layer);
    p.Layer = layer;
    self->all_.push_back(p);
    return 1;
  }
  std::vector<Primitive> all_;
  int32_t abortItem_ = 0;
  int32_t abortCount_ = 0;
};

class RowDrawingTest : public LayoutTest {
 protected:
  // The 30 m row with bays on both sides, 12 a side.
  ParkingRowDetails* ExampleRow() {
    ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}}, true);
    row->HostData.LayeringConvention = 1;
    RecalcParkingRow(row);
    EXPECT_EQ(BaysOf(row, 0).size(), 12u);
    EXPECT_EQ(BaysOf(row, 1).size(), 12u);
    return row;
  }
  RowSink Draw(ParkingRowDetails* row, int32_t expected = 1) {
    RowSink sink;
    DoFuncData context;
    sink.Attach(&context);
    EXPECT_EQ(DrawParkingRow(row, &context), expected);
    return sink;
  }
  ParkingLayoutStandardBayMarking* Marking() { return standard_->DefaultBayMarking; }
  ParkingLayoutStandardBayType* AccessibleType() {
    auto types = Records<ParkingLayoutStandardBayType>(standard_->BayTypes);
    return types.size() > 1 ? types[1] : nullptr;
  }
};

void ExpectPoint(const sPoint& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-3);
  EXPECT_NEAR(p.y, y, 1e-3);
}

TEST_F(RowDrawingTest, ElementsAreDrawnInTheirOrder) {
  ParkingRowDetails* row = ExampleRow();
  row->FootPathWidth = 2000000;
  // A polygon, as the islands give, so that every element shows.
  ParkingPolygonDetails* polygon = CreateParkingPolygonDetails(row);
  polygon->PolygonAttribs = standard_->EndIslandData.Attribs;
  for (const sPoint& p : {sPoint{0, 0, 0}, sPoint{1000000, 0, 0}, sPoint{1000000, 1000000, 0}, sPoint{0, 0, 0}})
    CreateParkingPolygonVertex(polygon)->Point = p;
  const RowSink sink = Draw(row);
  EXPECT_EQ(sink.Items(), (std::vector<int32_t>{kParkingItemDefinitionLine, kParkingItemAisleLine,
                                                 kParkingItemFlowArrow, 0, kParkingItemMarking,
                                                 kParkingItemWheelStop, kParkingItemPrivacyPost,
                                                 kParkingItemSafetyPost, kParkingItemMeter, kParkingItemBayNumber,
                                                 kParkingItemCurbNumber, kParkingItemPolygon}));
  // Every element with its own attribute set.
  struct Case {
    int32_t item;
    int32_t element;
  };
  for (const Case& c : {Case{kParkingItemDefinitionLine, 11}, Case{kParkingItemAisleLine, 10},
                        Case{kParkingItemFlowArrow, 9}, Case{kParkingItemWheelStop, 15},
                        Case{kParkingItemPrivacyPost, 16}, Case{kParkingItemSafetyPost, 17},
                        Case{kParkingItemMeter, 18}, Case{kParkingItemBayNumber, 13},
                        Case{kParkingItemCurbNumber, 14}, Case{kParkingItemPolygon, 19}})
    for (const Primitive& p : sink.Of(c.item)) EXPECT_EQ(p.Element, c.element) << c.item;
  // The definition line is the row itself.
  const auto line = sink.Of(kParkingItemDefinitionLine);
  ASSERT_EQ(line.size(), 1u);
  ASSERT_EQ(line[0].Points.size(), 2u);
  ExpectPoint(line[0].Points[1], 30000000, 0);
  EXPECT_EQ(line[0].Closed, 0);  // an open polyline
}

TEST_F(RowDrawingTest, TheDefaultMarkingDrawsHairpinsBaselinesAndTBarsWithTheGlobalSet) {
  ParkingRowDetails* row = ExampleRow();
  ASSERT_EQ(Marking()->Flags, 0xdc);
  const auto marks = Draw(row).Of(kParkingItemMarking);
  // Per bay: two T-bars, two hairpins and the baseline.
  ASSERT_EQ(marks.size(), 24u * 5);
  for (const Primitive& p : marks) {
    EXPECT_EQ(p.Element, kParkingElementBayMarking);
    EXPECT_EQ(p.Layer, u"Bays");
  }
  // The first bay of side 0: bars, then hairpins 0.1 m wide joined at the
  // back (y 0), open at the entrance, then the baseline, which the side-line
  // offset keeps at the full width.
  ASSERT_EQ(marks[2].Points.size(), 4u);
  EXPECT_NEAR(std::fabs(marks[2].Points[1].x - marks[2].Points[2].x), 100000, 1e-3);
  EXPECT_NEAR(marks[2].Points[1].x + marks[2].Points[2].x, 0, 1e-3);
  EXPECT_NEAR(marks[2].Points[1].y, 0, 1e-3);
  EXPECT_NEAR(marks[2].Points[0].y, 4800000, 1e-3);
  EXPECT_NEAR(marks[2].Points[0].x, marks[2].Points[1].x, 1e-3);
  ASSERT_EQ(marks[0].Points.size(), 3u);
  ExpectPoint(marks[0].Points[0], 0, 4300000);
  ExpectPoint(marks[0].Points[1], 0, 4800000);
  ExpectPoint(marks[0].Points[2], -250000, 4800000);
  ASSERT_NE(Marking()->SidelineOffset, 0);
  ExpectPoint(marks[4].Points[0], 0, 0);
  ExpectPoint(marks[4].Points[1], 2400000, 0);

  // Without the global flag every part takes its own set and layer.
  Marking()->Flags &= ~0x80;
  struct Case {
    int32_t convention;
    std::u16string sideLineLayer;
  };
  for (const Case& c : {Case{1, u"BaySidelines"}, Case{2, u"BaySidelines"}, Case{3, u"Bays"}, Case{4, u"Bays"}}) {
    row->HostData.LayeringConvention = static_cast<int16_t>(c.convention);
    const auto own = Draw(row).Of(kParkingItemMarking);
    ASSERT_EQ(own.size(), marks.size());
    EXPECT_EQ(own[2].Element, 3);
    EXPECT_EQ(own[2].Layer, c.sideLineLayer) << c.convention;
    EXPECT_EQ(own[0].Element, 6);
    EXPECT_EQ(own[4].Element, 4);
  }
}

TEST_F(RowDrawingTest, TheLayerTableNamesEveryElementUnderEveryConvention) {
  ParkingRowDetails* row = ExampleRow();
  ASSERT_EQ(kParkingLayerRowCount, 100);
  DoFuncData context;
  context.CoreObject = row;
  EntityAttribDetails attributes{};
  context.CurrentAttributes = &attributes;
  int32_t rows = 0;
  for (const ParkingLayerRow& r : kParkingLayerRows) {
    row->HostData.LayeringConvention = static_cast<int16_t>(r.Convention);
    attributes.AttribType = r.Element;
    char16_t name[kStyleLayerNameChars] = u"x";
    int32_t level = -5;
    EXPECT_EQ(GetParkingRowLayerName(&context, name, &level), 1);
    EXPECT_EQ(std::u16string(name), std::u16string(r.Name));
    EXPECT_EQ(level, 0);
    EXPECT_EQ(r.Convention == 0, std::u16string(r.Name).empty());
    ++rows;
  }
  EXPECT_EQ(rows, 100);
  struct Case {
    int32_t convention;
    int32_t element;
    const char16_t* name;
  };
  for (const Case& c : {Case{2, 14, u"BayKerbNumbers"}, Case{3, 19, u"Islands"}, Case{0, 11, u""},
                        Case{1, 11, u"RowDefinitionLines"}, Case{4, 9, u"BayConstruction"}}) {
    row->HostData.LayeringConvention = static_cast<int16_t>(c.convention);
    attributes.AttribType = c.element;
    char16_t name[kStyleLayerNameChars] = {};
    EXPECT_EQ(GetParkingRowLayerName(&context, name, nullptr), 1);
    EXPECT_EQ(std::u16string(name), c.name);
  }
  // Prefixed names.
  settings_->XRefLayerNames = 1;
  std::u16string prefix = u"X";
  std::copy(prefix.begin(), prefix.end(), settings_->XRefName);
  row->HostData.LayeringConvention = 1;
  attributes.AttribType = 11;
  char16_t name[kStyleLayerNameChars] = {};
  EXPECT_EQ(GetParkingRowLayerName(&context, name, nullptr), 1);
  EXPECT_EQ(std::u16string(name), u"X|RowDefinitionLines");
  settings_->XRefLayerNames = 0;
  // Not set, a negative element, an unknown convention.
  attributes.AttribType = 0;
  int32_t level = 7;
  EXPECT_EQ(GetParkingRowLayerName(&context, name, &level), -1);
  EXPECT_EQ(std::u16string(name), u"");
  EXPECT_EQ(level, 0);
  attributes.AttribType = -1;
  EXPECT_EQ(GetParkingRowLayerName(&context, name, &level), 1);
  EXPECT_EQ(std::u16string(name), u"");
  row->HostData.LayeringConvention = 9;
  attributes.AttribType = 3;
  EXPECT_EQ(GetParkingRowLayerName(&context, name, &level), -1);
  context.CurrentAttributes = nullptr;
  EXPECT_EQ(GetParkingRowLayerName(&context, name, &level), -1);
}

TEST_F(RowDrawingTest, AnEmptyLayerNameFallsBackToTheWrapperOrZero) {
  ParkingRowDetails* row = ExampleRow();
  row->HostData.LayeringConvention = 0;
  const RowSink sink = Draw(row);
  ASSERT_FALSE(sink.All().empty());
  for (const Primitive& p : sink.All()) EXPECT_EQ(p.Layer, u"0");
}

TEST_F(RowDrawingTest, BayNumbersFollowTheirFlagsSizeAndPlace) {
  ParkingRowDetails* row = ExampleRow();
  auto numbers = [&] {
    std::vector<std::u16string> texts;
    for (const Primitive& p : Draw(row).Of(kParkingItemBayNumber)) texts.push_back(p.Text);
    return texts;
  };
  ASSERT_EQ(standard_->BayNumberFlags, 0x18);
  EXPECT_EQ(numbers(), (std::vector<std::u16string>{u"1", u"12", u"13", u"24"}));
  standard_->BayNumberFlags = 0x38;
  EXPECT_EQ(numbers().size(), 24u);
  standard_->BayNumberFlags = 0x10;
  EXPECT_EQ(numbers(), (std::vector<std::u16string>{u"12", u"24"}));
  // An unnumbered bay (number 0) shows no number, even where its type's flag
  // and the flag of every place would show one; the first numbered bay of
  // its side is then the next one.
  BaysOf(row, 0)[0]->Number = 0;
  standard_->BayNumberFlags = 0x38;
  std::vector<std::u16string> all;
  for (int32_t n = 2; n <= 24; ++n) all.push_back(testing_support::U16(std::to_string(n)));
  EXPECT_EQ(numbers(), all);
  standard_->BayNumberFlags = 0x18;
  EXPECT_EQ(numbers(), (std::vector<std::u16string>{u"2", u"12", u"13", u"24"}));
  BaysOf(row, 0)[0]->Number = 1;

  // "12": 0.6 m high, as wide, centred 0.3 m back from its entrance; with
  // 0x80 half-way from its first back point to its second entrance point,
  // the middle of the square bay. The bay's back lies on the row line, its
  // entrance 4.8 m out.
  struct Place {
    const char* name;
    int32_t flags;
    double y;
  };
  for (const Place& place :
       {Place{"entrance", 0x18, 4800000 - 300000}, Place{"first back to second entrance", 0x98, 2400000}}) {
    SCOPED_TRACE(place.name);
    standard_->BayNumberFlags = place.flags;
    const auto texts = Draw(row).Of(kParkingItemBayNumber);
    ASSERT_EQ(texts.size(), 4u);
    const Primitive& twelve = texts[1];
    EXPECT_NEAR(twelve.TextWidth, 600000, 1e-6);
    EXPECT_NEAR(twelve.TextHeight, 600000, 1e-6);
    const ParkingBayDetails* bay = BaysOf(row, 0)[11];
    const double entranceX = (bay->SideLines[0].Point.x + bay->SideLines[1].Point.x) / 2;
    const sPoint centre{(twelve.TextPosition.x + twelve.TextAlign.x) / 2,
                        (twelve.TextPosition.y + twelve.TextAlign.y) / 2, 0};
    ExpectPoint(centre, entranceX, place.y);
  }
}

// A bay number turns to its bay: from the bay depth direction h (the
// segment direction + 90 degrees on side 0, - 90 on side 1), side 0 reads at
// h + 90 + r and side 1 at h + 180 - (90 + r), r the standard's rotation; so
// each side's numbers read upright from its own aisle, and on a row running
// east those of side 0 (the upper side) stand upside down on the plan. The
// number, 0.6 m high, is centred 0.3 m back from its bay's entrance.
TEST_F(RowDrawingTest, BayNumbersTurnToReadFromTheirOwnAisle) {
  struct Case {
    const char* Name;
    bool West;         // the row runs west from (30,0) to (0,0)
    int32_t Rotation;  // thousandths of a degree
    double Side0, Side1;  // degrees
  };
  const Case cases[] = {
      {"east, no rotation", false, 0, 180, 0},
      {"east, 30 degrees", false, 30000, 210, -30},
      {"west, no rotation", true, 0, 0, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ParkingRowDetails* row = c.West ? Row({{30000000, 0, 0}, {0, 0, 0}}, true) : ExampleRow();
    if (c.West) RecalcParkingRow(row);
    standard_->BayNumberRotation = c.Rotation;
    const RowSink sink = Draw(row);
    for (int32_t side = 0; side < 2; ++side) {
      const std::vector<ParkingBayDetails*> bays = BaysOf(row, side);
      ASSERT_FALSE(bays.empty());
      const std::u16string first = ParkingNumberText(bays.front()->Number, false);
      const std::vector<Primitive> numbers = sink.Of(kParkingItemBayNumber);
      const Primitive* number = nullptr;
      for (const Primitive& p : numbers)
        if (p.Text == first) number = &p;
      ASSERT_NE(number, nullptr) << side;
      const double expected = (side == 0 ? c.Side0 : c.Side1) * kDegreesToRadians;
      EXPECT_NEAR(std::cos(number->TextAngle), std::cos(expected), 1e-9) << side;
      EXPECT_NEAR(std::sin(number->TextAngle), std::sin(expected), 1e-9) << side;
      // Centred 0.3 m back from the entrance, which lies 4.8 m from the row
      // line on the bay's side: above it on side 0 of a row running east.
      const ParkingBayDetails* bay = bays.front();
      const double entranceX = (bay->SideLines[0].Point.x + bay->SideLines[1].Point.x) / 2;
      const double above = (side == 0) != c.West ? 1 : -1;
      const sPoint centre{(number->TextPosition.x + number->TextAlign.x) / 2,
                          (number->TextPosition.y + number->TextAlign.y) / 2, 0};
      ExpectPoint(centre, entranceX, above * (4800000 - 300000));
    }
  }
}

TEST_F(RowDrawingTest, RomanNumeralsAndTheirLimit) {
  struct Case {
    int32_t number;
    const char16_t* text;
  };
  for (const Case& c : {Case{1, u"I"}, Case{4, u"IV"}, Case{9, u"IX"}, Case{14, u"XIV"}, Case{40, u"XL"},
                        Case{90, u"XC"}, Case{400, u"CD"}, Case{1994, u"MCMXCIV"}, Case{4000, u"MMMM"},
                        Case{4999, u"MMMMCMXCIX"}, Case{5000, u"?"}})
    EXPECT_EQ(ParkingNumberText(c.number, true), c.text) << c.number;
  EXPECT_EQ(ParkingNumberText(12, false), u"12");
}

TEST_F(RowDrawingTest, ArrowsShowTheDirectionOfTravel) {
  ParkingRowDetails* row = ExampleRow();
  row->Sides[1].Enabled = 0;
  RecalcParkingRow(row);
  row->Sides[0].DirectionOfTravel = 1;
  auto arrows = Draw(row).Of(kParkingItemFlowArrow);
  ASSERT_EQ(arrows.size(), 3u);
  // A shaft of 2 m along the row and two 0.8 m strokes at 20 degrees to the
  // tip.
  const sPoint tail = arrows[0].Points[0];
  const sPoint tip = arrows[0].Points[1];
  EXPECT_NEAR(tip.x - tail.x, 2000000, 1e-3);
  EXPECT_NEAR(tip.y - tail.y, 0, 1e-3);
  for (int i = 1; i < 3; ++i) {
    const sPoint from = arrows[i].Points[0];
    EXPECT_NEAR(Distance2D(&from, &arrows[i].Points[1]), 800000, 1e-3);
    EXPECT_NEAR(std::fabs(std::atan2(from.y - tip.y, tip.x - from.x)), 20 * kDegreesToRadians, 1e-9);
  }
  row->Sides[0].DirectionOfTravel = 2;
  arrows = Draw(row).Of(kParkingItemFlowArrow);
  ASSERT_EQ(arrows.size(), 3u);
  EXPECT_LT(arrows[0].Points[1].x, arrows[0].Points[0].x);
  // Automatic: two half arrows 0.2 m apart, one each way.
  row->Sides[0].DirectionOfTravel = 0;
  arrows = Draw(row).Of(kParkingItemFlowArrow);
  ASSERT_EQ(arrows.size(), 4u);
  EXPECT_NEAR(std::fabs(arrows[0].Points[0].y - arrows[2].Points[0].y), 200000, 1e-3);
  EXPECT_LT((arrows[0].Points[1].x - arrows[0].Points[0].x) * (arrows[2].Points[1].x - arrows[2].Points[0].x), 0);
}

// Two-way flow on a row running east, side 0 above it: the half arrow left
// of the row direction (the upper one) points forwards (east) under
// left-hand traffic and backwards (west) under right-hand traffic; the lower
// one the other way; each has a 2 m shaft.
// An aisle width line runs from the first bay's first entrance point to the
// last bay's second, each taken with its zone width, the side's aisle width
// (two-way, 6 m) beyond the entrances. The twelve 2.4 m bays run from 0 to
// 28.8 m along the row; 1 m zones beyond both outer ends of the run lengthen
// the line by 1 m at each end: from x = -1 m to 29.8 m. Bays of 4.8 m on one
// side end 4.8 m off the row, so the line lies at y = 10.8 m. A centred
// column stands across the row from -2.4 m to 2.4 m: its line beyond the
// entrances lies at 8.4 m and a second line beyond the backs at -8.4 m.
TEST_F(RowDrawingTest, AisleLinesReachOverTheZonesAtTheRunsEnds) {
  struct Case {
    const char* name;
    int32_t mode;
    std::vector<double> y;  // metres, one for each line
  };
  for (const Case& c : {Case{"bays on one side", 0, {10.8}}, Case{"a centred column", 3, {8.4, -8.4}}}) {
    SCOPED_TRACE(c.name);
    ParkingRowDetails* row = ExampleRow();
    row->Sides[1].Enabled = c.mode == 3 ? 1 : 0;
    row->BayInterlockMode = c.mode;
    RecalcParkingRow(row);
    const std::vector<ParkingBayDetails*> bays = Records<ParkingBayDetails>(row->Bays);
    ASSERT_EQ(bays.size(), 12u);
    bays.front()->SideLines[0].SafetyZoneCurbWidth = 1000000;
    bays.back()->SideLines[1].SafetyZoneCurbWidth = 1000000;
    const std::vector<Primitive> lines = Draw(row).Of(kParkingItemAisleLine);
    ASSERT_EQ(lines.size(), c.y.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(lines[i].Points.size(), 2u);
      ExpectPoint(lines[i].Points[0], -1000000, c.y[i] * 1000000);
      ExpectPoint(lines[i].Points[1], 29800000, c.y[i] * 1000000);
    }
    DropParkingRow(&row);
  }
}

TEST_F(RowDrawingTest, TwoWayArrowsKeepToTheSideTrafficDrivesOn) {
  struct Case {
    int32_t convention;
    double upperDx;  // the upper shaft's run from tail to tip
  };
  for (const Case& c : {Case{1, -2000000}, Case{2, 2000000}}) {
    ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}});
    row->HostData.DrivingConvention = c.convention;
    row->Sides[0].DirectionOfTravel = 0;
    RecalcParkingRow(row);
    const std::vector<Primitive> arrows = Draw(row).Of(kParkingItemFlowArrow);
    ASSERT_EQ(arrows.size(), 4u) << c.convention;
    // Shafts are the two-point lines along the row.
    std::vector<const Primitive*> shafts;
    for (const Primitive& p : arrows)
      if (p.Points.size() == 2 && std::fabs(p.Points[0].y - p.Points[1].y) < 1e-3) shafts.push_back(&p);
    ASSERT_EQ(shafts.size(), 2u) << c.convention;
    const Primitive* upper = shafts[0]->Points[0].y > shafts[1]->Points[0].y ? shafts[0] : shafts[1];
    const Primitive* lower = upper == shafts[0] ? shafts[1] : shafts[0];
    EXPECT_NEAR(upper->Points[1].x - upper->Points[0].x, c.upperDx, 1e-3) << c.convention;
    EXPECT_NEAR(lower->Points[1].x - lower->Points[0].x, -c.upperDx, 1e-3) << c.convention;
    EXPECT_NEAR(upper->Points[0].y - lower->Points[0].y, 200000, 1e-3) << c.convention;
    DropParkingRow(&row);
  }
}

TEST_F(RowDrawingTest, FurnitureDependsOnTheFootpathAndTheMode) {
  ParkingRowDetails* row = ExampleRow();
  EXPECT_TRUE(Draw(row).Of(kParkingItemMeter).empty());
  row->FootPathWidth = 2000000;
  RecalcParkingRow(row);
  EXPECT_FALSE(Draw(row).Of(kParkingItemMeter).empty());
  row->BayInterlockMode = 3;
  RecalcParkingRow(row);
  const RowSink centred = Draw(row);
  EXPECT_FALSE(centred.Of(kParkingItemMarking).empty());
  for (int32_t item : {kParkingItemWheelStop, kParkingItemPrivacyPost, kParkingItemSafetyPost, kParkingItemMeter,
                       kParkingItemCurbNumber})
    EXPECT_TRUE(centred.Of(item).empty()) << item;
}

TEST_F(RowDrawingTest, AccessibleBaysDrawTheirBuiltInSymbol) {
  // The table: 58 rows ended by its end row, the first ones of symbol -1.
  EXPECT_EQ(kParkingSymbolRows[kParkingSymbolRowCount - 1].Primitive, kParkingSymbolEnd);
  EXPECT_EQ(std::count_if(std::begin(kParkingSymbolRows), std::end(kParkingSymbolRows),
                          [](const ParkingSymbolRow& r) { return r.Primitive == kParkingSymbolEnd; }),
            1);
  for (int32_t id : {-1, -2, -4, -6, -7})
    EXPECT_TRUE(std::any_of(std::begin(kParkingSymbolRows), std::end(kParkingSymbolRows),
                            [id](const ParkingSymbolRow& r) { return r.SymbolID == id; }))
        << id;
  const ParkingSymbolRow& first = kParkingSymbolRows[0];
  EXPECT_EQ(first.SymbolID, -1);
  EXPECT_EQ(first.Primitive, kParkingSymbolCircle);
  EXPECT_EQ(first.Values[0], 160);
  EXPECT_EQ(first.Values[2], 40);
  EXPECT_EQ(kParkingSymbolRows[6].Primitive, kParkingSymbolArc);
  EXPECT_EQ(kParkingSymbolRows[6].Values[5], 200);

  ParkingRowDetails* row = ExampleRow();
  // Standard bays: no symbol.
  auto symbolPrimitives = [](const RowSink& sink) {
    return std::count_if(sink.All().begin(), sink.All().end(),
                         [](const Primitive& p) { return p.Element == kParkingElementBaySymbol; });
  };
  EXPECT_EQ(symbolPrimitives(Draw(row)), 0);
  ASSERT_NE(AccessibleType(), nullptr);
  ParkingSpecialBayDetails* special = CreateParkingSpecialBayDetails(row);
  special->BayType = AccessibleType();
  special->VertexNumber = 1;
  special->BayNumber = 1;
  special->BayCount = 1;
  special->Side = 0;
  RecalcParkingRow(row);
  const RowSink sink = Draw(row);
  // The first row of symbol -1 is its head: a circle inside the bay, scaled
  // to the symbol's 1.5 m height over the symbol's 540 units.
  const auto it = std::find_if(sink.All().begin(), sink.All().end(),
                               [](const Primitive& p) { return p.Element == kParkingElementBaySymbol; });
  ASSERT_NE(it, sink.All().end());
  EXPECT_EQ(it->Kind, kPrimitiveCircle);
  EXPECT_NEAR(it->Radius, 40 * 1500000.0 / 540, 1e-3);
  const ParkingBayDetails* bay = BaysOf(row, 0)[0];
  EXPECT_GT(it->Centre.x, bay->SideLines[0].Point.x);
  EXPECT_LT(it->Centre.x, bay->SideLines[1].Point.x);
  EXPECT_GT(it->Centre.y, 0);
  EXPECT_LT(it->Centre.y, 4800000);
  // Its arc through (120, 360), (70, 200) and (280, 200) has its centre at
  // (175, 255): 15 across and 225 down from the head's, at the same scale.
  const auto arc = std::find_if(sink.All().begin(), sink.All().end(), [](const Primitive& p) {
    return p.Element == kParkingElementBaySymbol && p.Kind == kPrimitiveArc;
  });
  ASSERT_NE(arc, sink.All().end());
  EXPECT_NEAR(Distance2D(&arc->Centre, &it->Centre), std::sqrt(15.0 * 15 + 225 * 225) * 1500000.0 / 540, 1e-3);
  // Its circle, five lines, the arc and the frame.
  EXPECT_EQ(symbolPrimitives(sink), 8);
}

TEST_F(RowDrawingTest, EveryBuiltInSymbolOutlineClosesOnItsFirstPoint) {
  // The outlines (polylines of more than two points) of the pictures: the
  // frames of the accessible, parking and parent-and-child bays, the
  // charging point's bolt and plug; the motorcycle is lines and circles.
  struct Case {
    int32_t id;
    size_t outlines;
  };
  for (const Case& c : {Case{-1, 1}, Case{-2, 1}, Case{-4, 2}, Case{-6, 0}, Case{-7, 1}}) {
    SCOPED_TRACE(c.id);
    RowSink sink;
    DoFuncData context;
    sink.Attach(&context);
    ASSERT_TRUE(DrawParkingSymbol(&context, c.id, sPoint{5000000, 2000000, 0}, 0.5, 1500000, 0));
    size_t outlines = 0;
    for (const Primitive& p : sink.All()) {
      if (p.Kind != kPrimitivePolyline || p.Points.size() <= 2) continue;
      ++outlines;
      EXPECT_GE(p.Points.size(), 4u);
      EXPECT_NEAR(Distance2D(&p.Points.front(), &p.Points.back()), 0, 1e-6);
    }
    EXPECT_EQ(outlines, c.outlines);
  }
}

// The hatches a drawing asks for: angle and spacing of each.
std::vector<std::pair<double, double>>& Hatches() {
  static std::vector<std::pair<double, double>> hatches;
  return hatches;
}
int32_t RecordHatch(DoFuncData*, double angle, double spacing, double) {
  Hatches().emplace_back(angle, spacing);
  return 1;
}

// A polygon is hatched (0x2) at its base angle turned by its hatch angle and
// cross-hatched (0x4, only with 0x2 and a cross-hatch angle of its own) at the
// base angle turned by its cross-hatch angle, both at its gap: here 0.5 rad,
// 30 and -60 degrees, 0.25 m.
TEST_F(RowDrawingTest, APolygonIsHatchedAtItsBaseAngleTurnedByItsOwnAngles) {
  StoreSlot<slot::HatchDataLine>(Settings, RecordHatch);
  ParkingRowDetails* row = ExampleRow();
  ParkingPolygonDetails* polygon = CreateParkingPolygonDetails(row);
  for (const sPoint& p : {sPoint{0, 0, 0}, sPoint{1000000, 0, 0}, sPoint{1000000, 1000000, 0}, sPoint{0, 1000000, 0},
                          sPoint{0, 0, 0}})
    CreateParkingPolygonVertex(polygon)->Point = p;
  polygon->HatchBaseAngle = 0.5;
  polygon->HatchAngle = 30000;
  polygon->HatchGap = 250000;
  const double along = 0.5 + std::numbers::pi / 6;
  const double across = 0.5 - std::numbers::pi / 3;
  struct Case {
    const char* name;
    int32_t flags;
    int32_t crossAngle;
    std::vector<double> angles;
  };
  const Case cases[] = {
      {"no hatch", 0x0, -60000, {}},
      {"cross hatch alone", 0x4, -60000, {}},
      {"hatch", 0x2, -60000, {along}},
      {"hatch and cross hatch", 0x6, -60000, {along, across}},
      {"a cross hatch at the same angle", 0x6, 30000, {along}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    polygon->Flags = c.flags;
    polygon->CrossHatchAngle = c.crossAngle;
    Hatches().clear();
    EXPECT_EQ(Draw(row).Of(kParkingItemPolygon).size(), 1u);
    ASSERT_EQ(Hatches().size(), c.angles.size());
    for (size_t i = 0; i < c.angles.size(); ++i) {
      EXPECT_NEAR(Hatches()[i].first, c.angles[i], 1e-12) << i;
      EXPECT_NEAR(Hatches()[i].second, 250000, 1e-9) << i;
    }
  }
}

// The outlines handed to the hatch service, with their angle and spacing.
struct HatchedOutline {
  std::vector<sPoint> Points;
  double Angle;
  double Spacing;
};
std::vector<HatchedOutline>& HatchedOutlines() {
  static std::vector<HatchedOutline> outlines;
  return outlines;
}
int32_t RecordHatchedOutline(DoFuncData* c, double angle, double spacing, double) {
  HatchedOutline outline{{}, angle, spacing};
  for (const sPLineVertex* v = sPLine::GetFirstVertex(c->PolyLine); v; v = v->Next) outline.Points.push_back(v->Point);
  HatchedOutlines().push_back(outline);
  return 1;
}

// A bay's hatch fills the bay between its side lines, each kept half the
// hairpin separation inside: with the 0.1 m separation a 2.4 m by 4.8 m
// square bay hatches 2.3 m by 4.8 m, 0.05 m in from each side line, at the
// row's direction (0) turned by the hatch angle (45 degrees), 0.5 m apart;
// the cross hatch at -45 degrees follows each.
TEST_F(RowDrawingTest, ABaysHatchFillsItInsideTheHairpinsAtTheRowsDirectionTurnedByItsAngle) {
  StoreSlot<slot::HatchDataLine>(Settings, RecordHatchedOutline);
  ParkingRowDetails* row = ExampleRow();
  ParkingLayoutStandardBayMarking* marking = Marking();
  ASSERT_EQ(marking->SidelineHairpinSeparation, 100000);
  marking->SidelineOffset = 0;
  struct Case {
    const char* name;
    int32_t flags;
    std::vector<double> angles;  // of each bay's hatches, in order
  };
  const Case cases[] = {
      {"hatch", 0x2, {std::numbers::pi / 4}},
      {"hatch and cross hatch", 0x6, {std::numbers::pi / 4, -std::numbers::pi / 4}},
      {"cross hatch alone", 0x4, {}},
  };
  const std::vector<ParkingBayDetails*> bays = Records<ParkingBayDetails>(row->Bays);
  ASSERT_EQ(bays.size(), 24u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    marking->Flags = c.flags;
    HatchedOutlines().clear();
    Draw(row);
    ASSERT_EQ(HatchedOutlines().size(), bays.size() * c.angles.size());
    for (size_t i = 0; i < HatchedOutlines().size(); ++i) {
      const HatchedOutline& outline = HatchedOutlines()[i];
      const ParkingBayDetails* bay = bays[i / c.angles.size()];
      EXPECT_NEAR(outline.Angle, c.angles[i % c.angles.size()], 1e-12) << i;
      EXPECT_NEAR(outline.Spacing, 500000, 1e-9) << i;
      ASSERT_EQ(outline.Points.size(), 4u) << i;
      double low = 1e18, high = -1e18, bottom = 1e18, top = -1e18;
      for (const sPoint& p : outline.Points) {
        low = std::min(low, p.x);
        high = std::max(high, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
      }
      // End 0 is the bay's side line nearer the row's start.
      const double x0 = bay->SideLines[0].Point.x;
      EXPECT_NEAR(low, x0 + 50000, 1e-6) << i;
      EXPECT_NEAR(high, x0 + 2350000, 1e-6) << i;
      EXPECT_NEAR(top - bottom, 4800000, 1e-6) << i;
    }
  }
}

TEST_F(RowDrawingTest, TheDefinitionLineShowsOnlyWhenAskedForOrNothingElseShows) {
  ParkingRowDetails* row = ExampleRow();
  standard_->ConstructionFlags &= ~0x4;
  EXPECT_TRUE(Draw(row).Of(kParkingItemDefinitionLine).empty());
  // The same row dragged shows it, in outline.
  row->HostData.IsDragging = 1;
  const RowSink dragged = Draw(row);
  EXPECT_EQ(dragged.Of(kParkingItemDefinitionLine).size(), 1u);
  EXPECT_TRUE(dragged.Of(kParkingItemBayNumber).empty());
  // Outline markings: side and entrance lines, shared side lines once.
  EXPECT_EQ(dragged.Of(kParkingItemMarking).size(), 2u * (1 + 12 * 2));
  row->HostData.IsDragging = 0;
  // Without a standard only the definition line and the polygons draw.
  ParkingPolygonDetails* polygon = CreateParkingPolygonDetails(row);
  for (const sPoint& p : {sPoint{0, 0, 0}, sPoint{1000000, 0, 0}, sPoint{0, 0, 0}})
    CreateParkingPolygonVertex(polygon)->Point = p;
  row->Standard = nullptr;
  for (void* item = row->Bays.Head; item; item = HeaderOf(item)->Next)
    static_cast<ParkingBayDetails*>(item)->BayType = nullptr;
  EXPECT_EQ(Draw(row).Items(), (std::vector<int32_t>{kParkingItemDefinitionLine, kParkingItemPolygon}));
}

// The boundary lines: a polyline through each end vertex, and each side's
// first side line run on into the aisle, which is left out when the row is
// set to stagger or the standard has one angle only, while that first angle
// is square.
TEST_F(RowDrawingTest, BoundaryLinesRunIntoTheAisleUnlessTheRowStaggersOrHasOneAngleAndItIsSquare) {
  struct Case {
    const char* name;
    int32_t interlock;
    bool secondAngle;  // a 45 degree angle after the standard's square one
    size_t lines;      // boundary primitives: two end polylines, and one per side run on
  };
  // The standard's one square angle first; then a second one is added.
  const Case cases[] = {
      {"aligned, one angle", 1, false, 2},
      {"set to stagger, one angle", 2, false, 2},
      {"aligned, two angles", 1, true, 4},
      {"set to stagger, two angles", 2, true, 2},
  };
  ASSERT_EQ(Records<ParkingLayoutStandardValidAngle>(standard_->ValidAngles).size(), 1u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.secondAngle && Records<ParkingLayoutStandardValidAngle>(standard_->ValidAngles).size() == 1u)
      AddAngle(45000);
    ASSERT_EQ(Records<ParkingLayoutStandardValidAngle>(standard_->ValidAngles).front()->Angle, 90000);
    ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}}, true);
    row->BayInterlockMode = c.interlock;
    RecalcParkingRow(row);
    ASSERT_EQ(row->BayInterlockMode, c.interlock);
    ASSERT_EQ(BaysOf(row, 0).size(), 12u);
    const RowSink sink = Draw(row);
    size_t lines = 0;
    for (const Primitive& p : sink.All())
      if (p.Element == 12) ++lines;
    EXPECT_EQ(lines, c.lines);
    DropParkingRow(&row);
  }
}

TEST_F(RowDrawingTest, AnAbortDuringTheBaysStopsBeforeTheNextBay) {
  ParkingRowDetails* row = ExampleRow();
  RowSink sink;
  sink.AbortAt(kParkingItemMarking, 3);
  DoFuncData context;
  sink.Attach(&context);
  EXPECT_EQ(DrawParkingRow(row, &context), 0);
  EXPECT_EQ(sink.Of(kParkingItemMarking).size(), 2u);
  EXPECT_EQ(sink.Items().back(), kParkingItemMarking);
  // An aborted context draws nothing.
  RowSink none;
  DoFuncData aborted;
  none.Attach(&aborted);
  aborted.Abort = 1;
  EXPECT_EQ(DrawParkingRow(row, &aborted), 0);
  EXPECT_TRUE(none.All().empty());
  // No row, or one not to be drawn: nothing, and success.
  EXPECT_EQ(Draw(nullptr).All().size(), 0u);
  row->DoNotDraw = 1;
  EXPECT_TRUE(Draw(row).All().empty());
}

}  // namespace

}  // namespace prk_row_drawing_test
}  // namespace
