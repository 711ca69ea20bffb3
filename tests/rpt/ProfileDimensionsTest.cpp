// The profile's dimensions and frame, and lengths formatted for them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "OutlineTestSupport.h"
#include "GlobalVariables.h"
#include "Units.h"

namespace {

using namespace outline_testing;

// Checks the dimension lines, the details table and the frame that are added to an outline model
// of a path's vehicle. The set-up makes a rigid truck path and a model, and ties both into one
// build record that the drawing calls work on. A test changes fields of the spine unit, makes the
// call, and reads the polylines and labels back out of the model. New elements go on the end of
// the model, so tests note the count beforehand or start with an empty model. Tests that read
// formatted lengths switch to metres first, because the label texts depend on the library's units.
class ProfileDimensionsTest : public OutlineBuilderTest {
 protected:
  void SetUp() override {
    OutlineBuilderTest::SetUp();
    path_ = RigidTruckPath();
    // A factor of 1 keeps drawing units equal to database units, so expected coordinates can be
    // written in the same numbers as the inputs.
    path_->SpineVehicle->DBUToDUFactor = 1;
    model_ = Build(path_, k::kSquare);  // any model to add to
    b_.Path = path_;
    b_.Library = path_->VehicleData;
    b_.Spine = path_->SpineVehicle;
    // The build record holds its own pointer to the model. A test that swaps the model must change
    // this one, and also model_ if it reads through a helper that uses it.
    b_.Model = model_;
  }
  // Metres as micrometres: the formatting unit is the metre.
  void UseMetres() {
    metres_.Kind = 1;
    // With this factor a stored length of 2500000 reads as 2.500.
    metres_.Factor = 1000000;
    DrawingSettings* s = path_->HostData.DrawingSettings;
    ASSERT_NE(s, nullptr);
    // The settings keep the address of a fixture member, so this unit is valid only as long as the
    // test object lives.
    s->LibraryUnits = &metres_;
  }
  PathHeader* path_ = nullptr;
  ShapeOutlines* model_ = nullptr;
  OutlineBuild b_;
  ScalingUnitDetails metres_{};
};

TEST_F(ProfileDimensionsTest, ADimensionIsItsExtensionLinesArrowsLineAndCentredLabel) {
  UseMetres();
  struct Case {
    const char* name;
    double base;
    double ends;
    double boxBottom;  // a negative height hangs the text under its point
  };
  // The extension lines run past the dimension line at 5e6 by 0.525 text heights, away from the
  // base. With the base at 0 they end at 5e6 + 0.525e6 = 5.525e6; with the base at 10e6, above the
  // line, they end at 5e6 - 0.525e6 = 4.475e6.
  const Case cases[] = {{"above its base", 0, 5.525e6, 5.525e6 - 0.45e6},
                        {"below its base", 10e6, 4.475e6, 4.475e6 - 0.55e6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = Polylines(model_).size();
    const size_t labelsBefore = OfKind<ShapeLabel>(model_, kStructIdShapeLabel).size();
    // After the base come the start x of 0, the line's y of 5e6, the length of 10e6 and the text
    // height of 1e6.
    ASSERT_EQ(AddDimension(b_, 0, DimensionPlace{}, c.base, 0, 5e6, 10e6, 1e6), 1);
    const std::vector<ShapePolyLine*> all = Polylines(model_);
    // Must stop the test on a mismatch, because the pointer arithmetic below reads five entries
    // past the old count.
    ASSERT_EQ(all.size(), before + 5);
    const ShapePolyLine* const* p = all.data() + before;
    ExpectPoints(p[0], {{0, c.ends}, {0, c.base}}, 1e-3);
    // An arrow is an open three-point line with its tip in the middle. At a text height of 1e6 it
    // is 0.2625e6 long and spreads 0.13125e6 to either side.
    ExpectPoints(p[1], {{0.2625e6, 5.13125e6}, {0, 5e6}, {0.2625e6, 4.86875e6}}, 1e-3);
    ExpectPoints(p[2], {{0, 5e6}, {10e6, 5e6}}, 1e-3);
    ExpectPoints(p[3], {{9.7375e6, 5.13125e6}, {10e6, 5e6}, {9.7375e6, 4.86875e6}}, 1e-3);
    ExpectPoints(p[4], {{10e6, c.ends}, {10e6, c.base}}, 1e-3);
    const std::vector<ShapeLabel*> labels = OfKind<ShapeLabel>(model_, kStructIdShapeLabel);
    ASSERT_EQ(labels.size(), labelsBefore + 1);
    const ShapeLabel* label = labels.back();
    // 10e6 micrometres is 10 metres, and the label drops the trailing decimals that the metre
    // would otherwise show.
    EXPECT_EQ(std::u16string(label->Text), u"10");
    EXPECT_DOUBLE_EQ(label->Height, 1e6);
    // The box counts one text height per character: two characters make 2e6, so it starts 1e6 left
    // of the middle at 5e6.
    EXPECT_NEAR(Cartesian(label->CornerLow).x, 5e6 - 1e6, 1e-3) << "centred, two characters wide";
    EXPECT_NEAR(Cartesian(label->CornerLow).y, c.boxBottom, 1e-3);
  }
}

TEST_F(ProfileDimensionsTest, ALengthThatIsNotPositiveAddsNothing) {
  UseMetres();
  for (double length : {0.0, -1e6}) {
    const size_t before = ElementsOf(model_).size();
    // A skipped dimension still returns 1, so a caller can't tell from the result whether anything
    // was drawn.
    EXPECT_EQ(AddDimension(b_, 0, DimensionPlace{}, 0, 0, 5e6, length, 1e6), 1);
    EXPECT_EQ(ElementsOf(model_).size(), before);
  }
}

TEST_F(ProfileDimensionsTest, FormattedValuesTakeTheUnitsDecimalsAndAreBounded) {
  UseMetres();
  char16_t text[32];
  EXPECT_EQ(std::u16string(GetFormatedValue(path_, 0, 2500000, 1, 0, 0, text, 32)), u"2.500");
  // Half of 5000000 is 2.5 metres, and this call also drops the trailing zeros that the call above
  // keeps.
  EXPECT_EQ(std::u16string(GetFormatedValue(path_, 0, 5000000, 2, 1, 0, text, 32)), u"2.5");
  char16_t tiny[3];
  GetFormatedValue(path_, 0, 123456789, 1, 0, 1, tiny, 3);
  // The size passed includes the terminator, so a buffer of three holds two characters of the
  // longer text.
  EXPECT_EQ(std::u16string(tiny).size(), 2u);
}

TEST_F(ProfileDimensionsTest, NoDimensionTextHeightMeansNoDimensions) {
  UseMetres();
  const size_t before = ElementsOf(model_).size();
  EXPECT_EQ(AddProfileDimensions(b_, 0, 0, 0), 1);
  EXPECT_EQ(ElementsOf(model_).size(), before);
  // A positive body length gives the second call something to draw, since lengths of zero or less
  // add nothing.
  SpineUnitOf(path_, 0)->BodyLength = 8e6;
  AddProfileDimensions(b_, 0, 1, 0);
  EXPECT_GT(ElementsOf(model_).size(), before);
}

TEST_F(ProfileDimensionsTest, TheFrameEnclosesTheModelByTheLargerTextHeight) {
  // As the expected frame shows, these stand for y from -1e6 to 2e6 and x from -4e6 to 3e6. The
  // frame adds the larger text height, 800000, on all sides: the right edge is 3e6 + 0.8e6 = 3.8e6
  // and the bottom is -1e6 - 0.8e6 = -1.8e6.
  ShapeOutlineExtents extents{2e6, -1e6, 3e6, -4e6};
  ShapeOutlines* model = nullptr;
  ASSERT_EQ(GetShapeOutLine(path_, nullptr, &extents, 0, 500000, 800000, k::kProfileFrame, 0, nullptr, nullptr,
                            &model),
            1);
  models_.push_back(model);
  const std::vector<ShapePolyLine*> lines = Polylines(model);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->ComponentMask, 1);
  EXPECT_EQ(lines[0]->UnitIndex, 0);
  // The frame is closed by repeating its first point, and it starts at the top right. The last
  // test in the file relies on this order when it takes points 0 and 2 as opposite corners.
  ExpectPoints(lines[0], {{3.8e6, 2.8e6}, {-4.8e6, 2.8e6}, {-4.8e6, -1.8e6}, {3.8e6, -1.8e6}, {3.8e6, 2.8e6}}, 1e-3);
}

// The details table: label texts in the label column (flag 1, at the
// column's x) and the values beside them.
struct TableRow {
  std::u16string Label;
  std::u16string Value;
  // The height of the point the text was placed at, not of the bottom of its box.
  double Y;
};

// Turns the loose labels of a drawn details table back into rows, so that tests can compare label,
// value and height row by row.
class DetailsTableTest : public ProfileDimensionsTest {
 protected:
  // Looks only at labels added by this call. A label lower than the last row opens a new row; one
  // at the same height is that row's value. This relies on rows being drawn from the top down,
  // with the label before its value.
  std::vector<TableRow> Table(int32_t dimensionHeight, int32_t detailsHeight) {
    const size_t before = OfKind<ShapeLabel>(model_, kStructIdShapeLabel).size();
    AddProfileDimensions(b_, 0, dimensionHeight, detailsHeight);
    std::vector<ShapeLabel*> labels = OfKind<ShapeLabel>(model_, kStructIdShapeLabel);
    std::vector<TableRow> rows;
    double column = 0;
    for (size_t i = before; i < labels.size(); ++i) {
      const ShapeLabel* l = labels[i];
      if (l->LabelFlags != 1) continue;
      const sPoint low = Cartesian(l->CornerLow);
      // A label's box starts 0.45 text heights below its point, so adding that back gives the
      // height of the row.
      const double y = low.y + 0.45 * l->Height;
      if (rows.empty() || y < rows.back().Y - 1e-9) {
        rows.push_back({l->Text, u"", y});
        column = low.x;
      } else {
        rows.back().Value = l->Text;
        valueOffset_ = low.x - column;
      }
    }
    return rows;
  }
  static std::vector<std::u16string> Labels(const std::vector<TableRow>& rows) {
    std::vector<std::u16string> labels;
    for (const TableRow& r : rows) labels.push_back(r.Label);
    return labels;
  }
  void TearDown() override {
    // The language is kept in the global settings and not in the fixture, so it is put back here,
    // where it also happens after a test that stopped at a failed check.
    if (Settings) Settings->ActiveSystemSettings.UserUILanguageID = 0;
    ProfileDimensionsTest::TearDown();
  }
  // Distance from the label column to the value column, taken from the last row that had a value.
  // It survives between calls to Table until another value is read.
  double valueOffset_ = 0;
};

TEST_F(DetailsTableTest, SteeringRowsFollowTheSteeringUnitsTimesAndTurningRadius) {
  UseMetres();
  struct Case {
    const char* name;
    int32_t steered;
    double forwardTime, reverseTime;
    int32_t autoCalc, kind;
    std::vector<std::u16string> steeringRows;
    // Times and angles with five decimals, the radius with the metre's three.
    std::vector<std::u16string> steeringValues;
  };
  // Equal lock-to-lock times share one row, while 2.5 against 3 gives a forward and a reverse row.
  // The kind then picks the last row: -2 wall to wall, -1 curb to curb, -3 wheel angle. With
  // automatic calculation at 0 the kind is passed over and the virtual steering angle is shown.
  const Case cases[] = {
      {"no steering unit", -1, 2.5, 2.5, 1, -2, {}, {}},
      {"wall to wall", 0, 2.5, 2.5, 1, -2, {u"Lock-to-lock time", u"Wall to Wall Turning Radius"},
       {u"2.50000s", u"12.250"}},
      {"curb to curb, two times", 0, 2.5, 3, 1, -1,
       {u"Lock-to-Lock Time (Forward)", u"Lock-to-Lock Time (Reverse)", u"Curb to Curb Turning Radius"},
       {u"2.50000s", u"3.00000s", u"12.250"}},
      {"wheel angle", 0, 2.5, 2.5, 1, -3, {u"Lock-to-lock time", u"Max Wheel Angle"},
       {u"2.50000s", u"45.00000\u00B0"}},
      {"no turning radius", 0, 2.5, 2.5, 0, -1, {u"Lock-to-lock time", u"Max Steering Angle (Virtual)"},
       {u"2.50000s", u"30.00000\u00B0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    path_->SpineVehicle->SteeredSpineUnit = c.steered;
    SpineUnit* u = SpineUnitOf(path_, 0);
    u->LtoLTime[kForwards] = c.forwardTime;
    u->LtoLTime[kReverse] = c.reverseTime;
    u->AutoCalcSteering = c.autoCalc;
    u->AutoCalcType = c.kind;
    u->CalculatedMaxWheelAngle = 45000;  // thousandths of a degree
    // This angle is held in radians, unlike the one above: pi / 6 is printed as 30 degrees.
    u->MaxVirtualSteeringAngle = 3.14159265358979323846 / 6;
    u->TurnRadius = 12.25e6;
    // A dimension height above 0 draws the axle chains too, which is what brings in the track
    // width row.
    const std::vector<TableRow> rows = Table(1, 1);
    std::vector<std::u16string> expected = {path_->SpineVehicle->VehicleName,
                                            u"Overall Length",
                                            u"Overall Width",
                                            u"Overall Body Height",
                                            u"Min Body Ground Clearance",
                                            u"Track Width"};
    expected.insert(expected.end(), c.steeringRows.begin(), c.steeringRows.end());
    EXPECT_EQ(Labels(rows), expected);
    ASSERT_EQ(rows.size(), expected.size());
    EXPECT_EQ(rows[0].Value, u"") << "the name has no value";
    std::vector<std::u16string> values;
    // The first six rows are the vehicle's name and five measurements, so the steering values
    // start at index 6.
    for (size_t i = 6; i < rows.size(); ++i) values.push_back(rows[i].Value);
    EXPECT_EQ(values, c.steeringValues);
  }
}

// With the chains drawn the table names the track: its largest value, as
// the maximum when the axles' tracks differ; its top row 3.2 text heights
// below the lowest dimension line.
TEST_F(DetailsTableTest, TheTrackRowTakesTheLargestTrackBelowTheLowestLine) {
  UseMetres();
  // Without a steering unit there are no steering rows, which leaves the track row as the sixth
  // and last.
  path_->SpineVehicle->SteeredSpineUnit = -1;
  struct Case {
    const char* name;
    double frontTrack, rearTrack;
    std::u16string label, value;
  };
  const Case cases[] = {{"differing", 2.4e6, 2.6e6, u"Max Track Width", u"2.600"},
                        {"equal", 2.5e6, 2.5e6, u"Track Width", u"2.500"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeOutlines* model = NewShapeOutlines(0, 0);
    models_.push_back(model);
    model->MinY = 0;
    model->MaxY = 3;
    // Both pointers must move to the new model: the drawing call writes through b_.Model, and
    // Table reads through model_.
    model_ = b_.Model = model;
    SpineUnit* u = SpineUnitOf(path_, 0);
    ASSERT_EQ(u->TotalAxlesFront, 1);
    ASSERT_EQ(u->TotalAxlesRear, 1);
    // Axles are numbered from 1 in these arrays, so the first axle is at index 1.
    u->FrontAxles[1].Track = c.frontTrack;
    u->RearAxles[1].Track = c.rearTrack;
    // Dimension height 1 puts the lowest line at -(0.4 + 2.5 + 1.6 + 1.6) = -6.1. Table height 2
    // gives the drop of 3.2 x 2 = 6.4 and the row distance of 1.25 x 2 = 2.5.
    const std::vector<TableRow> rows = Table(1, 2);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[5].Label, c.label);
    EXPECT_EQ(rows[5].Value, c.value);
    // Line 3 at -6.1; rows 2.5 apart from 6.4 below it.
    EXPECT_NEAR(rows[0].Y, -6.1 - 6.4, 1e-9);
    EXPECT_NEAR(rows[5].Y, -6.1 - 6.4 - 5 * 2.5, 1e-9);
  }
}

TEST_F(DetailsTableTest, WithoutDimensionsTheTableStartsBelowTheElevation) {
  UseMetres();
  path_->SpineVehicle->SteeredSpineUnit = -1;
  // Read before the table is added, so the expected rows are measured from the elevation alone.
  const double minY = model_->MinY;
  const std::vector<TableRow> rows = Table(0, 2);
  ASSERT_GE(rows.size(), 5u);
  EXPECT_NEAR(rows[0].Y, minY - 6.4, 1e-9);
  EXPECT_NEAR(rows[1].Y, minY - 6.4 - 2.5, 1e-9);
  EXPECT_EQ(Labels(rows).size(), 5u) << "no track row without the chains";
  EXPECT_EQ(Polylines(model_).size(), 1u) << "no dimension was added";
}

TEST_F(DetailsTableTest, WideScriptLanguagesMoveTheValueColumnFurtherRight) {
  UseMetres();
  ASSERT_NE(Settings, nullptr);
  Settings->ActiveSystemSettings.UserUILanguageID = 1;
  Table(0, 1);
  const double narrow = valueOffset_;
  // Without this check an offset of 0 would make the comparisons below pass for nothing, as 1.75
  // times 0 is still 0.
  ASSERT_GT(narrow, 0);
  for (int32_t language : {7, 11, 12, 13}) {
    SCOPED_TRACE(language);
    Settings->ActiveSystemSettings.UserUILanguageID = language;
    // The tables pile up on one model, but Table skips the labels that were there before its call.
    Table(0, 1);
    EXPECT_NEAR(valueOffset_, 1.75 * narrow, 1e-9);
  }
}

TEST_F(ProfileDimensionsTest, TheAxleChainRunsFromTheNoseThroughEachAxle) {
  UseMetres();
  SpineUnit* u = SpineUnitOf(path_, 0);
  ASSERT_EQ(u->TotalAxlesFront, 1);
  ASSERT_EQ(u->TotalAxlesRear, 1);
  u->OverallMinX = -2;
  u->FrontAxles[1].Offset.x = 0;
  u->RearAxles[1].Offset.x = 5;
  const double h = 1;
  // The second line below the elevation: a gap of 0.4 text heights to the base, 2.5 to the first
  // line and 1.6 more to the second.
  const double line2 = model_->MinY - 0.4 * h - 2.5 * h - 1.6 * h;
  AddProfileDimensions(b_, 0, 1, 0);
  std::vector<std::vector<XY>> chain;
  for (ShapePolyLine* p : Polylines(model_)) {
    const std::vector<XY> points = Plan(Corners(p));
    // Asking for two points that both lie on the line leaves out the arrows, which have three
    // points, and the upright extension lines.
    if (points.size() == 2 && std::fabs(points[0].y - line2) < 1e-9 && std::fabs(points[1].y - line2) < 1e-9)
      chain.push_back(points);
  }
  ASSERT_EQ(chain.size(), 2u);
  EXPECT_NEAR(chain[0][0].x, -2, 1e-9);
  EXPECT_NEAR(chain[0][1].x, 0, 1e-9);
  EXPECT_NEAR(chain[1][0].x, 0, 1e-9);
  EXPECT_NEAR(chain[1][1].x, 5, 1e-9);
}

// The dimension lines (start and end x) lying on a line y, in the order
// drawn; a dimension line is the only two-point element along its line.
std::vector<XY> DimensionsOn(const ShapeOutlines* model, double y, double locationX = 0) {
  std::vector<XY> spans;
  for (const ShapePolyLine* p : Polylines(model)) {
    const std::vector<XY> points = Plan(Corners(p));
    // Points are measured from their element's own location, so two chains can share a y and still
    // belong to different places. The location has to match as well.
    if (points.size() == 2 && std::fabs(points[0].y - y) < 1e-9 && std::fabs(points[1].y - y) < 1e-9 &&
        std::fabs(Cartesian(p->Location).x - locationX) < 1e-9)
      spans.push_back({points[0].x, points[1].x});
  }
  return spans;
}

// Each XY is a span here, with x its start and y its end. A mismatch in size ends this helper but
// not the test that called it.
void ExpectSpans(const std::vector<XY>& got, const std::vector<XY>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, expected[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, expected[i].y, 1e-9) << i;
  }
}

// Above the elevation: the body's length from its rear end, and on the same
// line the longer of the two overhangs, behind the body when that one is
// longer, else in front of it; no overhang when the body starts at the
// datum or ends where the unit does.
TEST_F(ProfileDimensionsTest, TheLengthLineAddsTheLongerOverhangBesideTheBody) {
  UseMetres();
  struct Case {
    const char* name;
    double bodyRear, bodyFront, overallRear, overallFront;
    std::vector<XY> spans;
  };
  // In the first case the body leaves 1 behind (-2 to -1) and 0.5 in front (7 to 7.5), so the rear
  // overhang is drawn. Equal overhangs go to the front. In the last case 1 is left behind but
  // nothing in front, and no overhang is drawn.
  const Case cases[] = {{"longer behind", -1, 7, -2, 7.5, {{-1, 7}, {-2, -1}}},
                        {"longer in front", -1, 7, -1.2, 7.5, {{-1, 7}, {7, 7.5}}},
                        {"as long both ways", -1, 7, -1.5, 7.5, {{-1, 7}, {7, 7.5}}},
                        {"body from the datum", 0, 8, -1, 8.5, {{0, 8}}},
                        {"body to the unit's end", -1, 7, -2, 7, {{-1, 7}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeOutlines* model = NewShapeOutlines(0, 0);
    models_.push_back(model);
    model->MinY = 0;
    model->MaxY = 3;
    b_.Model = model;
    SpineUnit* u = SpineUnitOf(path_, 0);
    u->BodyMinX = c.bodyRear;
    u->BodyMaxX = c.bodyFront;
    // The lengths are stored apart from the ends, so they are set along with them to keep the unit
    // consistent.
    u->BodyLength = c.bodyFront - c.bodyRear;
    u->OverallMinX = c.overallRear;
    u->OverallMaxX = c.overallFront;
    u->OverallLength = c.overallFront - c.overallRear;
    AddProfileDimensions(b_, 0, 1, 0);
    // One unit, counted 1: its line 2h above the base 0.4h over the top.
    ExpectSpans(DimensionsOn(model, 3 + 0.4 + 2), c.spans);
  }
}

// A steered (offset) group is dimensioned in the chain only to its own
// place; below that chain its axles are chained by their offsets from it,
// through the place itself where they pass from ahead of it to behind it.
TEST_F(ProfileDimensionsTest, ASteeredGroupsAxlesAreChainedFromItsOwnPlace) {
  UseMetres();
  struct Case {
    const char* name;
    std::vector<double> axles;
    std::vector<XY> offsets;  // located at the group's place
  };
  // With the group's place at 5.2, axles at 4.5, 5 and 5.5 lie at -0.7, -0.2 and 0.3, and 0 is put
  // in where the chain crosses the place. Axles at 5.3 and 5.6 are both behind it, so that chain
  // is just 0.1 to 0.4.
  const Case cases[] = {{"either side", {4.5, 5, 5.5}, {{-0.7, -0.2}, {-0.2, 0}, {0, 0.3}}},
                        {"one at the place", {5.2, 5.5}, {{0, 0.3}}},
                        {"all behind it", {5.3, 5.6}, {{0.1, 0.4}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeOutlines* model = NewShapeOutlines(0, 0);
    models_.push_back(model);
    model->MinY = 0;
    model->MaxY = 3;
    b_.Model = model;
    SpineUnit* u = SpineUnitOf(path_, 0);
    ASSERT_EQ(u->TotalAxlesFront, 1);
    u->OverallMinX = -2;
    u->FrontAxles[1].Offset.x = 0;
    u->AxleTypeRear = -22;
    u->RearAxlePivotOffset = 5.2;
    u->TotalAxlesRear = static_cast<int32_t>(c.axles.size());
    for (size_t i = 0; i < c.axles.size(); ++i) {
      // Further axles start as copies of the first and then get their own x, so they differ in
      // nothing else.
      u->RearAxles[i + 1] = u->RearAxles[1];
      u->RearAxles[i + 1].Offset.x = c.axles[i];
    }
    AddProfileDimensions(b_, 0, 1, 0);
    // Below: base -0.4, line 1 at -2.9, line 2 at -4.5, line 3 at -6.1; the
    // first unit (counted 1) chains on line 2 and offsets on line 3.
    ExpectSpans(DimensionsOn(model, -4.5), {{-2, 0}, {0, 5.2}});
    ExpectSpans(DimensionsOn(model, -6.1, 5.2), c.offsets);
    for (const ShapePolyLine* p : Polylines(model)) {
      if (std::fabs(Cartesian(p->Location).x - 5.2) < 1e-9) {
        // The single front axle is number 1, so numbering goes on with 2 at the rear.
        EXPECT_EQ(p->Attach, 2) << "the first rear axle's number";
      }
    }
  }
}

TEST_F(ProfileDimensionsTest, ArticulationLimitsAreLabelledUnlessNoneOrHalfATurn) {
  UseMetres();
  // The rigid truck has no second unit to articulate, so the build is pointed at a tractor and
  // trailer while the model stays the same.
  PathHeader* path = TractorTrailerPath();
  path->SpineVehicle->DBUToDUFactor = 1;
  b_.Path = path;
  b_.Library = path->VehicleData;
  b_.Spine = path->SpineVehicle;
  struct Case {
    const char* name;
    double horizontal, vertical;
    std::vector<std::u16string> expected;
  };
  const double pi = 3.14159265358979323846;
  // Both 0 and a half turn (pi) mean that there is no limit to print. Other angles are shown in
  // degrees with up to five decimals and no trailing zeros: 12.345672 gives 12.34567, and 7.5
  // stays 7.5.
  const Case cases[] = {{"none", 0, pi, {}},
                        {"thirty degrees", pi / 6, 0, {u"Max 30\u00B0 Horiz"}},
                        {"both", pi / 2, pi / 12, {u"Max 90\u00B0 Horiz", u"Max 15\u00B0 Vert"}},
                        {"five decimals", 12.345672 * pi / 180, 7.5 * pi / 180,
                         {u"Max 12.34567\u00B0 Horiz", u"Max 7.5\u00B0 Vert"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpineUnitOf(path, 1)->MaxArticulationAngle = c.horizontal;
    SpineUnitOf(path, 1)->MaxVerticalArticulationAngle = c.vertical;
    const size_t before = OfKind<ShapeLabel>(model_, kStructIdShapeLabel).size();
    AddProfileDimensions(b_, 0, 1, 0);
    std::vector<std::u16string> found;
    const std::vector<ShapeLabel*> labels = OfKind<ShapeLabel>(model_, kStructIdShapeLabel);
    for (size_t i = before; i < labels.size(); ++i)
      if (std::u16string(labels[i]->Text).starts_with(u"Max")) found.push_back(labels[i]->Text);
    EXPECT_EQ(found, c.expected);
  }
}

TEST_F(ProfileDimensionsTest, TheFrameBuiltAfterTheDimensionsEnclosesThem) {
  UseMetres();
  ShapeOutlines* model = Build(path_, k::kSideElevation);
  // The dimensions must go into the model before the frame is asked for, because the frame is
  // sized by what the model holds at that moment.
  ASSERT_EQ(GetShapeOutLine(path_, nullptr, nullptr, 0, 1, 2, k::kProfileDimensions, 0, nullptr, nullptr, &model), 1);
  ASSERT_EQ(GetShapeOutLine(path_, nullptr, nullptr, 0, 1, 2, k::kProfileFrame, 0, nullptr, nullptr, &model), 1);
  const ShapePolyLine* frame = Polylines(model).back();
  ASSERT_EQ(frame->ComponentMask, 1);
  const std::vector<sPoint> box = Corners(frame);
  const double maxX = box[0].x, maxY = box[0].y, minX = box[2].x, minY = box[2].y;
  // Labels are tested by both corners of their box. Elements of other kinds leave the point list
  // empty and are not tested.
  for (ShapeElement* e : ElementsOf(model)) {
    std::vector<sPoint> points;
    if (e->Header.StructID == kStructIdShapePolyLine && e != frame)
      points = Corners(static_cast<ShapePolyLine*>(e));
    else if (e->Header.StructID == kStructIdShapeLabel)
      points = {Cartesian(static_cast<ShapeLabel*>(e)->CornerLow), Cartesian(static_cast<ShapeLabel*>(e)->CornerHigh)};
    for (const sPoint& p : points) {
      // The margin is the larger of the text heights 1 and 2; asking for more than 1.9 leaves a
      // little room for rounding.
      EXPECT_LT(p.x, maxX - 1.9);
      EXPECT_GT(p.x, minX + 1.9);
      EXPECT_LT(p.y, maxY - 1.9);
      EXPECT_GT(p.y, minY + 1.9);
    }
  }
}

}  // namespace
