// Aircraft attribute symbols: markers, servicing-vehicle symbols, labels
// whose leaders avoid one another, and the selection of a service report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DoFuncData.h"
#include "Reports.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Records.h"
#include "lib_geom.h"
#include "rpt/RPT_ServiceReport.h"
#include "tests/drv/PathTestSupport.h"

namespace {

using namespace library_builder;

// Passed together with __LINE__ to the memory and string helpers as the place of the call.
constexpr char kTest[] = "ServiceReportTest";

// One primitive as the sink received it. Kind decides which of the other fields were filled; the
// rest keep their zero defaults, so a test should pick by Kind before it reads a centre, a text or
// a point list.
struct Primitive {
  int32_t Kind = 0;
  std::vector<sPoint> Points;
  int32_t Closed = 0;
  int32_t PairPart = 0;
  sPoint Centre{};
  double Radius = 0;
  sPoint TextPosition{}, TextAlign{};
  double TextAngle = 0, TextHeight = 0, TextWidth = 0;
  std::u16string Text;
};

// Sink callback installed by SetUp: turns the context's current primitive into a Primitive and
// appends it to the vector behind SinkData, so the vector keeps the drawing order that several
// tests index into. The values are copied out because the context's fields are reused for the next
// primitive.
int32_t Collect(DoFuncData* context) {
  auto* out = static_cast<std::vector<Primitive>*>(context->SinkData);
  Primitive p;
  p.Kind = context->PrimitiveKind;
  if (p.Kind == kPrimitivePolyline) {
    // The vertices form a linked list that ends at null. Only x and y are taken, and z is set to
    // 0.
    for (const sPLineVertex* v = context->PolyLine->FirstVertex; v; v = v->Next) p.Points.push_back({v->x, v->y, 0});
    p.Closed = context->Closed;
    p.PairPart = context->PairPart;
  } else if (p.Kind == kPrimitiveCircle) {
    p.Centre = context->CircleCentre;
    p.Radius = context->CircleRadius;
  } else if (p.Kind == kPrimitiveText) {
    p.TextPosition = context->TextPosition;
    p.TextAlign = context->TextAlignPoint;
    p.TextAngle = context->TextAngle;
    p.TextHeight = context->TextHeight;
    p.TextWidth = context->TextWidth;
    p.Text = context->TextString;
  }
  out->push_back(p);
  // Marks the primitive as consumed; the 1 returned below is the same success value the tests
  // expect from the drawing functions.
  context->PrimitiveKind = kPrimitiveNone;
  return 1;
}

// Compares x and y to within 1e-6 drawing units and ignores z. The label says which point was
// wrong when a check fails.
void ExpectAt(const sPoint& got, double x, double y, const char* what) {
  EXPECT_NEAR(got.x, x, 1e-6) << what;
  EXPECT_NEAR(got.y, y, 1e-6) << what;
}

// Takes degrees and returns radians, the unit of the headings and text angles here: 180 gives kPi.
double Degrees(double d) { return d * kPi / 180; }

// Routes everything drawn through context_ into drawn_. Two kinds of state build up during a test:
// drawn_ holds the primitives, and context_.TempRecords holds the text boxes that later labels are
// checked against. Clearing one does not clear the other, so a test with several cases has to
// decide which of them to reset.
class ServiceReportTest : public path_testing::PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    context_.EmitPrimitive = Collect;
    context_.SinkData = &drawn_;
  }
  // Releases the kept text boxes and empties the list, then clears the names copied by Attribute
  // while attributes_ still holds their records. The base class is torn down last.
  void TearDown() override {
    ReleaseListMemory(context_.TempRecords.Head, nullptr, kTest, __LINE__);
    context_.TempRecords = LinkedList();
    for (ObjectAttribData& a : attributes_) CopyTosChar(kTest, __LINE__, &a.Name, nullptr);
    PathTest::TearDown();
  }
  // Builds an attribute at x, y in millionths of a metre (1000000 is 1 m) and returns a reference
  // into attributes_. A later push_back that has to grow the vector would invalidate that
  // reference, so tests that hold several of them, or loop over cases, reserve room first. The
  // name copied into the local record passes to the stored one, which TearDown clears.
  ObjectAttribData& Attribute(int32_t type, int32_t x, int32_t y, const char16_t* name, int32_t symbol = 0) {
    ObjectAttribData a{};
    a.ObjectAttribTypeID = type;
    a.ObjectAttribSymbolID = symbol;
    a.x = x;
    a.y = y;
    if (name) CopyTosChar(kTest, __LINE__, &a.Name, name);
    attributes_.push_back(a);
    return attributes_.back();
  }
  // With the default heading and unit position the unit's frame coincides with the drawing's, so
  // an attribute's x and y can be compared directly with the drawn coordinates.
  int32_t Draw(const ObjectAttribData& a, double heading = 0, sPoint unit = {0, 0, 0}, int32_t unitIndex = 0) {
    return DrawObjectAttribData(&context_, unitIndex, 1, &unit, heading, &a);
  }
  // Returns copies in drawing order. For a labelled marker the polylines therefore come as the
  // tick first and the leader second.
  std::vector<Primitive> Of(int32_t kind) const {
    std::vector<Primitive> found;
    for (const Primitive& p : drawn_)
      if (p.Kind == kind) found.push_back(p);
    return found;
  }
  // Picks the text boxes out of the temporary records by StructID, in list order. The pointers
  // refer to records owned by the list and are dangling once TempRecords is released.
  std::vector<const TextBox*> Boxes() const {
    std::vector<const TextBox*> boxes;
    for (void* r = context_.TempRecords.Head; r; r = HeaderOf(r)->Next)
      if (HeaderOf(r)->StructID == kStructIdTextBox) boxes.push_back(static_cast<const TextBox*>(r));
    return boxes;
  }
  DoFuncData context_;
  std::vector<Primitive> drawn_;
  std::vector<ObjectAttribData> attributes_ = std::vector<ObjectAttribData>();
};

TEST_F(ServiceReportTest, ADoorIsAMarkerWithItsNameOnALeaderLeaningToItsSide) {
  struct Case {
    const char* name;
    int32_t y;
    double lean;
  };
  // Positive y is the left side and leans the leader by +72 degrees, negative y the right side by
  // -72. The two labels lie about 5 m apart, so the box kept from the first case does not lengthen
  // the second leader.
  const Case cases[] = {{"left", 2000000, 72}, {"right", -2000000, -72}};
  attributes_.reserve(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drawn_.clear();
    ASSERT_EQ(Draw(Attribute(10101, 1000000, c.y, u"L1")), 1);
    const std::vector<Primitive> circles = Of(kPrimitiveCircle);
    ASSERT_EQ(circles.size(), 1u);
    ExpectAt(circles[0].Centre, 1000000, c.y, "marker");
    EXPECT_DOUBLE_EQ(circles[0].Radius, 200000);
    const std::vector<Primitive> lines = Of(kPrimitivePolyline);
    ASSERT_EQ(lines.size(), 2u);
    // The tick points against the attribute's angle (0 here): backwards.
    ExpectAt(lines[0].Points.at(1), 800000, c.y, "tick");
    const Primitive& leader = lines[1];
    ASSERT_EQ(leader.Points.size(), 3u);
    EXPECT_EQ(leader.PairPart, 1);
    // The slanted part of the leader is 500000 long. For the left door the bend is at 1000000 +
    // 500000 cos 72 = 1154508.5 and 2000000 + 500000 sin 72 = 2475528.3; a level piece of 200000
    // then ends at x = 1354508.5.
    const double bx = 1000000 + 500000 * std::cos(Degrees(c.lean));
    const double by = c.y + 500000 * std::sin(Degrees(c.lean));
    ExpectAt(leader.Points[1], bx, by, "leader bend");
    ExpectAt(leader.Points[2], bx + 200000, by, "leader end");
    const std::vector<Primitive> texts = Of(kPrimitiveText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Text, u"L1");
    EXPECT_DOUBLE_EQ(texts[0].TextHeight, 400000);
    // The width is the number of characters times the height times 0.3: 2 * 400000 * 0.3 = 240000
    // for "L1".
    EXPECT_DOUBLE_EQ(texts[0].TextWidth, 2 * 400000 * 0.3);
    // The leader ends at the middle of the text's near edge, so the corner lies half a text
    // height, 200000, below it.
    ExpectAt(texts[0].TextPosition, bx + 200000, by - 200000, "near-right corner");
    EXPECT_NEAR(texts[0].TextAngle, 0, 1e-12);
  }
}

TEST_F(ServiceReportTest, OverlappingLabelsOfAUnitGetLongerLeadersThatAreKeptForTheDrawing) {
  attributes_.reserve(3);
  const ObjectAttribData& first = Attribute(10101, 1000000, 2000000, u"L1");
  const ObjectAttribData& second = Attribute(10101, 1100000, 2000000, u"L2");
  // Same place as the second label but drawn for unit 1, so its leader stays at the first length
  // although the boxes coincide.
  const ObjectAttribData& other = Attribute(10101, 1100000, 2000000, u"L3");
  ASSERT_EQ(Draw(first), 1);
  ASSERT_EQ(Draw(second), 1);
  ASSERT_EQ(Draw(other, 0, {0, 0, 0}, 1), 1);  // another unit's labels do not count
  std::vector<const TextBox*> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_DOUBLE_EQ(boxes[0]->LeaderLength, 500000);
  // The labels are only 100000 apart along the unit, less than a box's length, so the second
  // leader grows by 450000. At 72 degrees that moves its box 450000 sin 72 = 427975 across, just
  // past the 420000 (1.05 * 400000) that a box takes up.
  EXPECT_DOUBLE_EQ(boxes[1]->LeaderLength, 950000);
  EXPECT_DOUBLE_EQ(boxes[2]->LeaderLength, 500000);
  // The next position of the path draws the same leaders and keeps no more
  // boxes.
  drawn_.clear();
  // The second label is drawn first on purpose: were the lengths worked out afresh, it would meet
  // no box and get 500000. Only drawn_ was cleared, so the boxes kept from the first position
  // supply the lengths.
  ASSERT_EQ(Draw(second, Degrees(30), {5e6, 1e6, 0}), 1);
  ASSERT_EQ(Draw(first, Degrees(30), {5e6, 1e6, 0}), 1);
  EXPECT_EQ(Boxes().size(), 3u);
  const std::vector<Primitive> lines = Of(kPrimitivePolyline);
  ASSERT_EQ(lines.size(), 4u);
  // Measures the slanted part only, from the leader's start to its bend, without the level end
  // piece. Being a distance, it is unaffected by the unit's new heading and position.
  auto length = [](const Primitive& leader) {
    return std::hypot(leader.Points[1].x - leader.Points[0].x, leader.Points[1].y - leader.Points[0].y);
  };
  EXPECT_NEAR(length(lines[1]), 950000, 1e-6);
  EXPECT_NEAR(length(lines[3]), 500000, 1e-6);
}

// A label's box is 1.05 text heights across the unit's axis and 1.1 text
// widths along it ("L1": height 400000, width 240000): a second label of the
// unit whose box would reach into the first one's gets the longer leader,
// one that keeps clear of it the first length.
TEST_F(ServiceReportTest, ALabelBoxReachesItsMarginsAcrossAndAlongTheUnit) {
  struct Case {
    const char* name;
    int32_t dx, dy;  // the second attribute from the first, at (1000000, 2000000)
    double leader;
  };
  // The limits are 1.05 * 400000 = 420000 across and 1.1 * 240000 = 264000 along, and the cases
  // lie on either side of them: 415000 and 430000, 250000 and 270000. Both labels lean the same
  // way and have names of equal length, so their boxes are offset by exactly dx and dy.
  const Case cases[] = {{"across, within 1.05 heights", 0, 415000, 950000},
                        {"across, beyond 1.05 heights", 0, 430000, 500000},
                        {"along, within 1.1 widths", 250000, 0, 950000},
                        {"along, beyond 1.1 widths", 270000, 0, 500000}};
  attributes_.reserve(2 * std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case puts its first label at the same place, so boxes left from the case before would
    // lengthen its leader. drawn_ can stay, because only the boxes are read here.
    ReleaseListMemory(context_.TempRecords.Head, nullptr, kTest, __LINE__);
    context_.TempRecords = LinkedList();
    ASSERT_EQ(Draw(Attribute(10101, 1000000, 2000000, u"L1")), 1);
    ASSERT_EQ(Draw(Attribute(10101, 1000000 + c.dx, 2000000 + c.dy, u"L2")), 1);
    const std::vector<const TextBox*> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_DOUBLE_EQ(boxes[0]->LeaderLength, 500000);
    EXPECT_DOUBLE_EQ(boxes[1]->LeaderLength, c.leader);
  }
}

TEST_F(ServiceReportTest, ALabelAtAHeadingOf120DegreesIsWrittenUprightFromItsFarLeftCorner) {
  ASSERT_EQ(Draw(Attribute(10101, 0, 1000000, u"Door"), Degrees(120)), 1);
  const std::vector<Primitive> texts = Of(kPrimitiveText);
  ASSERT_EQ(texts.size(), 1u);
  // Upright means turned by half a turn: 120 + 180 = 300 degrees.
  EXPECT_NEAR(modAngle(texts[0].TextAngle - Degrees(300)), 0, 1e-12);
  const std::vector<Primitive> lines = Of(kPrimitivePolyline);
  // The leader is the last polyline drawn, and its last point is where the text is attached.
  const sPoint end = lines.back().Points.back();
  const double t = Degrees(120);
  const double h = 400000, w = 4 * h * 0.3;
  // The near-right corner is half a height to the right of the heading from the leader's end, and
  // the far-left corner is a full height to the left and one width along from there. At 120
  // degrees with w = 480000 the first step is (173205, 100000) and the second (-586410, 215692).
  const sPoint nearRight{end.x + h / 2 * std::cos(t - kHalfPi), end.y + h / 2 * std::sin(t - kHalfPi), 0};
  const sPoint farLeft{nearRight.x + h * std::cos(t + kHalfPi) + w * std::cos(t),
                       nearRight.y + h * std::sin(t + kHalfPi) + w * std::sin(t), 0};
  ExpectAt(texts[0].TextPosition, farLeft.x, farLeft.y, "written from the far-left corner");
  ExpectAt(texts[0].TextAlign, nearRight.x, nearRight.y, "aligned on the near-right corner");
}

// Whichever way the heading comes (a turn more or less), a label is written
// upright: from its near-right corner along the heading when that lies within
// 90 degrees of 0, else from its far-left corner along the heading turned
// round.
TEST_F(ServiceReportTest, ALabelReadsUprightHoweverItsHeadingIsGiven) {
  struct Case {
    const char* name;
    double heading;  // degrees
    bool fromFarLeft;
    double angle;  // degrees, up to a whole turn
  };
  // The heading is first seen modulo a turn: -300 is 60, within 90 degrees of 0, and keeps its
  // direction, while 200 is 160 away from 0 and is turned to 380, that is 20. Exactly 90 counts as
  // outside and is turned.
  const Case cases[] = {{"120 degrees", 120, true, 300},
                        {"90 degrees, not within", 90, true, 270},
                        {"300 degrees", 300, false, 300},
                        {"-60 degrees", -60, false, 300},
                        {"-300 degrees", -300, false, 60},
                        {"200 degrees", 200, true, 20}};
  attributes_.reserve(std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drawn_.clear();
    ASSERT_EQ(Draw(Attribute(10101, 0, 1000000, u"Door"), Degrees(c.heading)), 1);
    const std::vector<Primitive> texts = Of(kPrimitiveText);
    ASSERT_EQ(texts.size(), 1u);
    // The remainder lies within half a turn of 0, so angles that differ by whole turns, such as
    // -60 and 300, compare equal without a jump at the wrap.
    EXPECT_NEAR(std::remainder(texts[0].TextAngle - Degrees(c.angle), 2 * kPi), 0, 1e-12);
    // Boxes of earlier cases are still kept and these labels share one place, so a later leader
    // may be longer. Measuring from the end of the leader actually drawn keeps the corner checks
    // independent of its length.
    const sPoint end = Of(kPrimitivePolyline).back().Points.back();
    const double t = Degrees(c.heading);
    const double h = 400000, w = 4 * h * 0.3;
    const sPoint nearRight{end.x + h / 2 * std::cos(t - kHalfPi), end.y + h / 2 * std::sin(t - kHalfPi), 0};
    const sPoint farLeft{nearRight.x + h * std::cos(t + kHalfPi) + w * std::cos(t),
                         nearRight.y + h * std::sin(t + kHalfPi) + w * std::sin(t), 0};
    const sPoint& from = c.fromFarLeft ? farLeft : nearRight;
    const sPoint& to = c.fromFarLeft ? nearRight : farLeft;
    ExpectAt(texts[0].TextPosition, from.x, from.y, "written from");
    ExpectAt(texts[0].TextAlign, to.x, to.y, "aligned on");
  }
}

TEST_F(ServiceReportTest, SymbolsByCode) {
  struct Case {
    const char* name;
    int32_t symbol;
    size_t polylines, circles;
  };
  // Code -102 draws nothing yet still returns 1, so an empty symbol is not a failure. An unlisted
  // code gets one polyline and one circle, the same counts as an unlabelled marker.
  const Case cases[] = {{"belt loader", -101, 8, 3},
                        {"service vehicle", -104, 2, 0},
                        {"service vehicle, other code", -103, 2, 0},
                        {"turned round", -105, 2, 0},
                        {"nothing", -102, 0, 0},
                        {"any other code", -7, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drawn_.clear();
    ASSERT_EQ(DrawAttributeSymbol(&context_, 1, {0, 0, 0}, 0, 1, c.symbol), 1);
    EXPECT_EQ(Of(kPrimitivePolyline).size(), c.polylines);
    EXPECT_EQ(Of(kPrimitiveCircle).size(), c.circles);
  }
  // The service vehicle: 2.4 m across and 9 m along, its cross line 1.5 m
  // from the position; turned round, the same ground with the line 1.5 m from
  // the far end.
  auto corners = [](const Primitive& p) {
    std::vector<std::pair<double, double>> c;
    for (const sPoint& q : p.Points) c.push_back({std::round(q.x), std::round(q.y)});
    std::sort(c.begin(), c.end());
    return c;
  };
  drawn_.clear();
  DrawAttributeSymbol(&context_, 1, {0, 0, 0}, 0, 1, -104);
  DrawAttributeSymbol(&context_, 1, {0, 0, 0}, 0, 1, -105);
  // Two primitives per vehicle, the closed outline and then the cross line: indices 0 and 1 belong
  // to -104, 2 and 3 to -105.
  ASSERT_EQ(drawn_.size(), 4u);
  EXPECT_EQ(drawn_[0].Closed, 1);
  const std::vector<std::pair<double, double>> ground = {{0, -1200000}, {0, 1200000}, {9000000, -1200000}, {9000000, 1200000}};
  EXPECT_EQ(corners(drawn_[0]), ground);
  EXPECT_EQ(corners(drawn_[2]), ground);
  EXPECT_NEAR(drawn_[1].Points[0].x, 1500000, 1e-6);
  // 9000000 - 1500000, the same distance measured from the far end.
  EXPECT_NEAR(drawn_[3].Points[0].x, 7500000, 1e-6);
  // The belt loader's bed: 1.7 m across, 3 m along, its first joint 3 m out.
  drawn_.clear();
  DrawAttributeSymbol(&context_, 1, {0, 0, 0}, 0, 1, -101);
  // The belt loader's order is fixed by the indices used below: two polylines and the first joint
  // at 2, then for each of the two sections three polylines and a joint, at 6 and 10. That makes
  // the 8 polylines and 3 circles counted above.
  EXPECT_EQ(corners(drawn_[0]),
            (std::vector<std::pair<double, double>>{{0, -850000}, {0, 850000}, {3000000, -850000}, {3000000, 850000}}));
  ExpectAt(drawn_[2].Centre, 3000000, 0, "first joint");
  // On the left side (side > 0) the conveyor turns to the right.
  EXPECT_LT(drawn_.back().Centre.y, 0);
  // Each section: a 1.5 m line at -5 degrees from the joint, then 2.7 m on
  // at -10 degrees to the next joint; the second section turns 10 degrees
  // more. From (3, 0) m: 3 + 1.5 cos 5 and -1.5 sin 5, then 2.7 at -10
  // degrees, 1.5 at -15 and 2.7 at -20.
  ASSERT_EQ(drawn_.size(), 11u);
  // Looser than ExpectAt because the expected values are written out to three decimals only.
  auto near = [](const sPoint& got, double x, double y, const char* what) {
    EXPECT_NEAR(got.x, x, 1e-3) << what;
    EXPECT_NEAR(got.y, y, 1e-3) << what;
  };
  near(drawn_[3].Points.at(1), 4494292.047, -130733.614, "first line's end");
  near(drawn_[6].Centre, 7153272.980, -599583.694, "second joint");
  near(drawn_[7].Points.at(1), 8602161.720, -987812.261, "second line's end");
  near(drawn_[10].Centre, 11139331.796, -1911266.648, "last joint");
}

TEST_F(ServiceReportTest, AnUnknownTypeGetsItsMarkerButNoLabel) {
  // The single polyline is the tick; without a label there is no leader either.
  ASSERT_EQ(Draw(Attribute(55555, 0, 1000000, u"X")), 1);
  EXPECT_EQ(Of(kPrimitiveCircle).size(), 1u);
  EXPECT_EQ(Of(kPrimitivePolyline).size(), 1u);
  EXPECT_TRUE(Of(kPrimitiveText).empty());
  // With Abort set the same attribute, which was drawn successfully a moment ago, makes the call
  // return 0.
  context_.Abort = 1;
  EXPECT_EQ(Draw(attributes_.back()), 0);
}

// A truck whose unit carries attributes of several types, drawn in metres.
class ServiceSelectionTest : public ServiceReportTest {
 protected:
  // Hangs the attributes on the unit's own list rather than in attributes_, and makes the new path
  // the context's CoreObject for DrawServiceReport. All of them sit at y = 1000000, so their
  // labels compete for the same place; the selection tests look only at the texts.
  PathHeader* TruckWithAttributes() {
    RigidTruck truck = AddRigidTruck(library_);
    Unit* unit = RecordOf<Unit>(truck.Unit);
    const struct {
      int32_t type;
      const char16_t* name;
    } rows[] = {{10101, u"P1"}, {10102, u"C1"}, {10104, u"U1"}, {10301, u"AC"}, {10410, u"BC"}, {10411, u"CT"}};
    for (const auto& row : rows) {
      auto* a = AllocateRecord<ObjectAttrib>(kStructIdObjectAttrib, kTest, __LINE__);
      a->Data.ObjectAttribTypeID = row.type;
      a->Data.y = 1000000;
      CopyTosChar(kTest, __LINE__, &a->Data.Name, row.name);
      AddToLList(a, &unit->Attributes);
    }
    PathHeader* path = NewPath(library_, truck.Vehicle);
    context_.CoreObject = path;
    return path;
  }
  // Sorted, so the checks do not depend on the order in which attributes are drawn. The expected
  // lists must be written in the same order, where a digit comes before a letter: C1 before CT.
  std::vector<std::u16string> Labels() const {
    std::vector<std::u16string> labels;
    for (const Primitive& p : Of(kPrimitiveText)) labels.push_back(p.Text);
    std::sort(labels.begin(), labels.end());
    return labels;
  }
};

TEST_F(ServiceSelectionTest, TheReportsTypeSelectsItselfAndItsChildren) {
  PathHeader* path = TruckWithAttributes();
  SubReport_ServiceReport service{};
  // The report is a local, not a record from AllocateRecord, so its StructID is set by hand.
  service.Header.StructID = kSubReportServiceReport;
  struct Case {
    int32_t type;
    std::vector<std::u16string> labels;
  };
  // Type 101 takes in 10101, 10102 and 10104; 10410 takes only itself and not its neighbour 10411;
  // 0 selects all six.
  const Case cases[] = {{101, {u"C1", u"P1", u"U1"}},
                        {10410, {u"BC"}},
                        {0, {u"AC", u"BC", u"C1", u"CT", u"P1", u"U1"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    drawn_.clear();
    service.ObjectAttribTypeID = c.type;
    ASSERT_EQ(DrawServiceReport(&context_, &service, FirstPoint(path)), 1);
    EXPECT_EQ(Labels(), c.labels);
  }
}

TEST_F(ServiceSelectionTest, AReportsOwnListIsDrawnWithoutSelection) {
  PathHeader* path = TruckWithAttributes();
  SubReport_ServiceReport service{};
  service.Header.StructID = kSubReportServiceReport;
  // This type would select BC from the unit, but the matched list takes its place: S1 is drawn
  // although its type is 10103, and none of the truck's own attributes appear.
  service.ObjectAttribTypeID = 10410;
  ObjectAttrib own{};
  own.Data.ObjectAttribTypeID = 10103;
  CopyTosChar(kTest, __LINE__, &own.Data.Name, u"S1");
  ServiceReportMatches matches;
  // A match is an attribute and the index of the unit that carries it. The list points at the
  // local record, which therefore has to outlive the drawing call.
  matches.Matches.push_back({&own, 0});
  matches.Matches.push_back({&own, 7});  // no such unit: left out
  service.MatchedAttribs = &matches;
  ASSERT_EQ(DrawServiceReport(&context_, &service, FirstPoint(path)), 1);
  EXPECT_EQ(Labels(), std::vector<std::u16string>{u"S1"});
  // This attribute is not in attributes_, so TearDown does not reach its name and it is cleared
  // here.
  CopyTosChar(kTest, __LINE__, &own.Data.Name, nullptr);
}

}  // namespace
