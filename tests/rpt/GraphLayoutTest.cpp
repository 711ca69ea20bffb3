// Size and placement of the steering graph: scales fixed by the frame's size
// or the other way round, the margins grown by a long title, corners and
// zero point of a turned graph, and the small queries on grids and values.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "Paths.h"
#include "Reports.h"
#include "Slots.h"
#include "Units.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Memory.h"
#include "rpt/RPT_GraphDrawing.h"
#include "rpt/RPT_GraphLayout.h"
#include "CaptureSink.h"
#include "LibraryBuilder.h"
#include "PathBuilder.h"
#include <optional>

namespace {

constexpr char kFile[] = "GraphLayoutTest";

class GraphLayoutTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    graph_.Header.StructID = kSubReportSteeringGraph;
  }
  void TearDown() override {
    ReleaseMemory(graph_.Title, kFile, 0);
    graph_.Title = nullptr;
    EngineTest::TearDown();
  }
  void SetTitle(const char16_t* text) { ASSERT_EQ(CopyTosChar(kFile, __LINE__, &graph_.Title, text), 1); }
  static ScalingUnitDetails* Unit(int32_t id) {
    ScalingUnitDetails* unit = nullptr;
    EXPECT_EQ(FindScalingUnitFromID(id, &unit), 1);
    return unit;
  }
  PathHeader path_{};  // no steps, no vehicle
  SubReport_SteeringGraph graph_{};
};

TEST_F(GraphLayoutTest, AFixedSizeSetsTheScaleAndAScaleSetsTheSize) {
  SetTitle(u"T");
  graph_.Height = 90;
  graph_.DisplayFlags = 0x20;
  CalcGraphLayout(&path_, &graph_);
  EXPECT_DOUBLE_EQ(graph_.ScaleY, 0.5);

  graph_.DisplayFlags = 0;
  graph_.Height = 0;
  graph_.ScaleY = 0.5;
  CalcGraphLayout(&path_, &graph_);
  EXPECT_DOUBLE_EQ(graph_.Height, 90);

  // A fixed width on a path without steps has no length to divide.
  graph_.DisplayFlags = 0x10;
  graph_.Width = 40;
  graph_.ScaleX = 5;
  CalcGraphLayout(&path_, &graph_);
  EXPECT_EQ(graph_.ScaleX, 0);
  EXPECT_TRUE(std::isfinite(graph_.FrameWidth));
}

TEST_F(GraphLayoutTest, ALongTitleWidensTheFrameOnTheRight) {
  SetTitle(u"ABCDEFGHIJKLMNOPQRST");  // 20 characters
  path_.HostData.DBUToDUFactorDistance = 0.001;  // a millimetre drawing
  graph_.DetailsTextHeight = 5000;
  graph_.DimentionTextHeight = 1000;
  graph_.Width = 10;
  graph_.DisplayFlags = 0x10;
  CalcGraphLayout(&path_, &graph_);
  const double m = 1.0 * 5 * 0.3 * 1.5;
  const double v = 21 * 5 * 0.3;
  ASSERT_DOUBLE_EQ(v, 31.5);
  ASSERT_GT(v - graph_.Width, m);
  EXPECT_DOUBLE_EQ(graph_.FrameWidth, m + v);
  // Title band and the one row every graph has.
  EXPECT_DOUBLE_EQ(graph_.FrameHeight, 2 * 5.0 + graph_.Height + 1.5);

  // A footer of 119 characters 1 high is wider still: 120 x 1 x 0.3 = 36.
  ASSERT_EQ(CopyTosChar(kFile, __LINE__, &graph_.Footer, std::u16string(119, u'f').c_str()), 1);
  CalcGraphLayout(&path_, &graph_);
  EXPECT_DOUBLE_EQ(graph_.FrameWidth, m + 36);
  ReleaseMemory(graph_.Footer, kFile, 0);
  graph_.Footer = nullptr;
}

TEST_F(GraphLayoutTest, ATurnedGraphKeepsItsCornersAndZeroPointAboutTheBasePoint) {
  SetTitle(u"Graph");
  graph_.BasePoint[0] = 100;
  graph_.BasePoint[1] = 50;
  graph_.BasePoint[2] = 7;
  graph_.ScaleY = 2;  // drawing units per degree (below 1 it would be micrometres)
  graph_.DimentionTextHeight = 1000000;
  graph_.DetailsTextHeight = 1000000;
  graph_.Rotation = std::numbers::pi / 2;
  sPoint c[4];
  ASSERT_EQ(CalcSubReportCorners(&path_, &graph_, &c[0], &c[1], &c[2], &c[3]), 1);
  EXPECT_DOUBLE_EQ(c[0].x, 100);
  EXPECT_DOUBLE_EQ(c[0].y, 50);
  EXPECT_LT(c[1].x, c[0].x);  // up the frame turns to the left
  EXPECT_NEAR(c[1].y, c[0].y, 1e-9);
  EXPECT_GT(c[3].y, c[0].y);  // along the frame turns upwards
  EXPECT_NEAR(c[3].x, c[0].x, 1e-9);
  EXPECT_LT(c[2].x, c[0].x);
  EXPECT_GT(c[2].y, c[0].y);
  for (const sPoint& corner : c) EXPECT_EQ(corner.z, 7);
  sPoint zero;
  ASSERT_EQ(CalcGraphZeroPoint(&path_, &graph_, &zero), 1);
  EXPECT_LT(zero.x, 100);
  EXPECT_GT(zero.y, 50);

  // 0x8 without steps: no reference point to add, the stored base point holds.
  graph_.DisplayFlags = 0x8;
  ASSERT_EQ(CalcSubReportCorners(&path_, &graph_, &c[0], &c[1], &c[2], &c[3]), 1);
  EXPECT_DOUBLE_EQ(c[0].x, 100);
  EXPECT_DOUBLE_EQ(c[0].y, 50);
}

TEST_F(GraphLayoutTest, CornersAreOnlyForASteeringGraph) {
  sPoint c[4]{{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
  EXPECT_EQ(CalcSubReportCorners(&path_, nullptr, &c[0], &c[1], &c[2], &c[3]), -1);
  SubReport_Profile profile{};
  profile.Header.StructID = kSubReportProfile;
  EXPECT_EQ(CalcSubReportCorners(&path_, &profile, &c[0], &c[1], &c[2], &c[3]), -1);
  EXPECT_EQ(c[0].x, 1);
  EXPECT_EQ(c[3].z, 3);
  // Read as a graph, a smaller sub-report would be read past its end.
  EXPECT_EQ(CalcGraphZeroPoint(&path_, nullptr, &c[0]), -1);
  EXPECT_EQ(CalcGraphZeroPoint(&path_, &profile, &c[0]), -1);
  EXPECT_EQ(c[0].x, 1);
}

TEST_F(GraphLayoutTest, UnsetGridSpacingsFollowTheDrawingsUnits) {
  struct Case {
    const char* name;
    int32_t angleUnit;
    int32_t lengthUnit;
    int32_t angleSpacing;
    const char16_t* angleWord;
    int32_t distanceSpacing;
    const char16_t* distanceWord;
  };
  const Case cases[] = {
      {"degrees and metres", 40, 12, 10000, u"deg", 10000000, u"m"},
      {"radians and feet", 41, 21, 11459, u"rad", 9144000, u"ft"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingSettings settings{};
    settings.ReportingAngularUnits = Unit(c.angleUnit);
    settings.ReportingUnits = Unit(c.lengthUnit);
    std::u16string word;
    EXPECT_EQ(GetGraphAngleGridSpacing(&settings, &graph_, &word), c.angleSpacing);
    EXPECT_EQ(word, c.angleWord);
    EXPECT_EQ(GetGraphDistanceGridSpacing(&settings, &graph_, &word), c.distanceSpacing);
    EXPECT_EQ(word, c.distanceWord);
  }
  // A set spacing is used as it stands.
  graph_.AngleGridSpacing = 5000;
  std::u16string word;
  EXPECT_EQ(GetGraphAngleGridSpacing(nullptr, &graph_, &word), 5000);
}

TEST_F(GraphLayoutTest, ValuesAreWrittenInTheDrawingsAngleUnit) {
  DrawingSettings settings{};
  struct Case {
    int32_t unit;
    const char16_t* degrees;  // 45 degrees
    const char16_t* radians;  // pi / 4
  };
  const Case cases[] = {
      {40, u"45\u00b0", u"45\u00b0"},
      {42, u"50gra", u"50gra"},
      {41, u"0.79rad", u"0.79rad"},
  };
  for (const Case& c : cases) {
    settings.ReportingAngularUnits = Unit(c.unit);
    EXPECT_EQ(FormatGraphAngleDegrees(45, &settings), c.degrees);
    EXPECT_EQ(FormatGraphAngle(std::numbers::pi / 4, &settings), c.radians);
  }
  EXPECT_EQ(FormatGraphPercentage(3, 0), u"0%");
  EXPECT_EQ(FormatGraphPercentage(1, 8), u"12.5%");
}

TEST_F(GraphLayoutTest, CurveColoursSkipTheColoursOfTheMainCurvesAndGrid) {
  // Take the four colours the wheel would give next and hand them to the
  // steering, secondary, axis and grid lines.
  int32_t start = 0xFF0000;
  int32_t wheel = start;
  EntityAttribDetails* taken[] = {&graph_.SteeringAttribs, &graph_.SecondarySteeringAttribs, &graph_.AxisAttribs,
                                  &graph_.GridAttribs};
  for (EntityAttribDetails* attribs : taken) attribs->RGB = wheel = NextRGBColourFromColourWheel(wheel);
  int32_t colour = start;
  ASSERT_EQ(NextGraphCurveColour(&graph_, &colour), 1);
  for (EntityAttribDetails* attribs : taken) EXPECT_NE(colour, attribs->RGB);
  EXPECT_EQ(colour, NextRGBColourFromColourWheel(wheel));
}

}  // namespace

// The chart's drawing operations, turned with the graph.
namespace {

class GraphDrawingTest : public GraphLayoutTest {
 protected:
  void SetUp() override {
    GraphLayoutTest::SetUp();
    sink_.Attach(&context_);
    context_.SubReport = &graph_;
    graph_.ScaleY = 0.5;
    graph_.ScaleX = 2;
  }
  DoFuncData context_;
  testing_support::CaptureSink sink_;
  EntityAttribDetails attributes_{};
};

TEST_F(GraphDrawingTest, LinesTextsAndCirclesArePlacedFromTheZeroPointAndTurnedWithTheGraph) {
  const sPoint zero{10, 20, 5};
  graph_.Rotation = std::numbers::pi / 2;
  // A path without steps: the level line keeps its first vertex only.
  EXPECT_EQ(DrawGraphLevelLine(&context_, &path_, &attributes_, zero, 10), 1);
  EXPECT_EQ(DrawGraphDistanceLine(&context_, &attributes_, zero, 4), 1);
  EXPECT_EQ(DrawGraphCircle(&context_, &attributes_, zero, 2, 0, 1.5), 1);
  // Width 3 x 2 x 0.3 = 1.8: ending at x 4 it starts at 2.2; centred
  // vertically it sits 1 below y 6.
  EXPECT_EQ(DrawGraphText(&context_, &attributes_, zero, 2, 4, kGraphTextEnd, 6, kGraphTextMiddle, u"abc"), 1);
  EXPECT_EQ(DrawGraphText(&context_, &attributes_, zero, 2, 0, 0, 0, 0, u""), 1);
  ASSERT_EQ(sink_.Lines().size(), 4u);
  EXPECT_EQ(sink_.Lines()[0].rfind("7 poly (5,20,0) closed=0", 0), 0u) << sink_.Lines()[0];
  EXPECT_NE(sink_.Lines()[1].find("(-35,24,0) (55,24,0) closed=0"), std::string::npos);
  EXPECT_EQ(sink_.Lines()[2].rfind("4 circle (10,22,0) r1.5 ", 0), 0u);
  EXPECT_EQ(sink_.Lines()[3].rfind("5 text (5,22.2,0) h2 w1.8 a1.570796 \"abc\"", 0), 0u);
  EXPECT_EQ(context_.WorkLine.FirstVertex, nullptr);
}

TEST_F(GraphDrawingTest, WithoutAGraphInHandVerticesStayAtTheOrigin) {
  context_.SubReport = nullptr;
  AddGraphVertex(&context_, sPoint{10, 20, 5}, 3, 4);
  ASSERT_NE(context_.WorkLine.FirstVertex, nullptr);
  EXPECT_EQ(context_.WorkLine.FirstVertex->Point.x, 0);
  EXPECT_EQ(context_.WorkLine.FirstVertex->Point.y, 0);
  EXPECT_EQ(EmitGraphLine(&context_, &attributes_), 1);
  EXPECT_EQ(sink_.Lines().size(), 1u);
}

TEST_F(GraphDrawingTest, AnAbortedDrawingSendsTheSinkNoFurtherGraphLines) {
  context_.Abort = 1;
  EXPECT_EQ(DrawGraphDistanceLine(&context_, &attributes_, sPoint{10, 20, 5}, 4), 0);
  EXPECT_EQ(DrawGraphLevelLine(&context_, &path_, &attributes_, sPoint{10, 20, 5}, 30), 0);
  EXPECT_EQ(sink_.Calls(), 0);
  EXPECT_EQ(context_.WorkLine.FirstVertex, nullptr);
}

}  // namespace

// A driven truck: the graph's length, title and the balloon line to the
// nearest step.
namespace {

class DrivenGraphTest : public GraphDrawingTest {
 protected:
  void SetUp() override {
    GraphDrawingTest::SetUp();
    drawing_.emplace();
    library_.emplace();
    path_ = drawing_->NewPath(*library_, library_builder::AddRigidTruck(*library_).Vehicle);
    ASSERT_NE(path_, nullptr);
    ASSERT_EQ(testing_support::DrivePath(path_, {{0, 25}}), 1);
  }
  void TearDown() override {
    drawing_.reset();
    library_.reset();
    GraphDrawingTest::TearDown();
  }
  std::optional<testing_support::PathDrawing> drawing_;
  std::optional<library_builder::Library> library_;
  PathHeader* path_ = nullptr;
};

TEST_F(DrivenGraphTest, TheTitleNamesThePathAndItsVehicleWhenNoneIsSet) {
  const std::u16string title = GetGraphTitle(path_, &graph_);
  EXPECT_EQ(title.rfind(u"Path ", 0), 0u);
  EXPECT_NE(title.find(path_->SpineVehicle->VehicleName), std::u16string::npos);
  SetTitle(u"Mine");
  EXPECT_EQ(GetGraphTitle(path_, &graph_), u"Mine");
}

// Of steps and corners equally near, the first step and the first corner in
// the order c3, c2, c1, c0 give the balloon line.
TEST_F(DrivenGraphTest, TheBalloonLineTakesTheFirstOfEquallyNearStepsAndCorners) {
  for (PathPoint* p = FirstPoint(path_); p; p = NextPoint(p)) p->Location[0] = p->Location[1] = sPoint{1000, 1000, 0};
  // Each 50 (squared) from two corners: the first below c0 and c3, the
  // second above c1 and c2.
  FirstPoint(path_)->Location[0] = sPoint{5, -5, 0};
  NextPoint(FirstPoint(path_))->Location[0] = NextPoint(FirstPoint(path_))->Location[1] = sPoint{5, 15, 0};
  const sPoint corners[4] = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}};
  ASSERT_EQ(DrawGraphBalloonLine(&context_, path_, &attributes_, corners), 1);
  ASSERT_EQ(sink_.Lines().size(), 1u);
  EXPECT_EQ(sink_.Lines()[0].rfind("7 poly (5,-5,0) (10,0,0) closed=0", 0), 0u) << sink_.Lines()[0];
}

TEST_F(DrivenGraphTest, AFixedWidthSpreadsThePathsLengthAndTheFrameCarriesTheBalloonLine) {
  double range[4];
  ASSERT_EQ(GetGraphRange(path_, &range[0], &range[1], &range[2], &range[3]), 1);
  EXPECT_EQ(range[0], -90.0);
  EXPECT_EQ(range[1], 90.0);
  EXPECT_EQ(range[2], 0.0);
  EXPECT_NEAR(range[3], 25, 1e-6);
  graph_.Width = 50;
  graph_.DisplayFlags = 0x10 | 0x2 | 0x80;
  graph_.BasePoint[0] = -100;  // the frame well behind the start
  graph_.BasePoint[1] = -3;
  ASSERT_EQ(DrawGraphFrame(&context_, path_, &graph_, graph_.DisplayFlags, &graph_.OuterBoxAttribs,
                           &graph_.BalloonLineAttribs),
            1);
  EXPECT_NEAR(graph_.ScaleX, 2, 1e-6);
  ASSERT_EQ(sink_.Lines().size(), 2u);
  // The frame's lower-right corner is the one nearest to the path's start.
  sPoint c[4];
  CalcSubReportCorners(path_, &graph_, &c[0], &c[1], &c[2], &c[3]);
  const sPoint start = FirstPoint(path_)->Location[0];
  const std::string balloon = "7 poly (" + testing_support::Rounded(start.x) + "," +
                              testing_support::Rounded(start.y) + "," + testing_support::Rounded(start.z) + ") (" +
                              testing_support::Rounded(c[3].x) + "," + testing_support::Rounded(c[3].y) + ",";
  EXPECT_EQ(sink_.Lines()[1].rfind(balloon, 0), 0u) << sink_.Lines()[1];
}

}  // namespace

namespace {

struct GridCase {
  const char* name;
  int32_t angleUnit;
  int32_t angleSpacing;
  int32_t distanceSpacing;
  int32_t angleLines;     // -1: only bounded
  int32_t distanceLines;  // -1: only bounded
  double topLevel;        // the highest level line, degrees (0: not checked)
};

TEST_F(DrivenGraphTest, GridsFollowTheSpacingAndAFineSpacingIsCapped) {
  const GridCase cases[] = {
      {"unset, degrees", 40, 0, 0, 20, 4, 90},
      {"unset, radians", 41, 0, 0, 16, 4, 80.213},
      {"one thousandth of a degree, one micrometre", 40, 1, 1, -1, -1, 0},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.name);
    DrawingSettings settings{};
    settings.ReportingAngularUnits = Unit(c.angleUnit);
    settings.ReportingUnits = Unit(12);
    context_.Settings = &settings;
    graph_.AngleGridSpacing = c.angleSpacing;
    graph_.DistanceGridSpacing = c.distanceSpacing;
    graph_.ScaleY = 1;
    graph_.ScaleX = 1;
    const sPoint zero{0, 0, 0};
    const size_t before = sink_.Lines().size();
    const int32_t angleLines = DrawGraphAngleGrid(&context_, path_, zero);
    const int32_t distanceLines = DrawGraphDistanceGrid(&context_, path_, zero);
    EXPECT_EQ(sink_.Lines().size() - before, static_cast<size_t>(angleLines + distanceLines));
    if (c.angleLines >= 0) {
      EXPECT_EQ(angleLines, c.angleLines);
    }
    if (c.distanceLines >= 0) {
      EXPECT_EQ(distanceLines, c.distanceLines);
    }
    EXPECT_LE(angleLines, kMaxGraphGridLines);
    EXPECT_LE(distanceLines, kMaxGraphGridLines);
    if (c.topLevel != 0) {
      // The last upward level line is the angle-grid line just before the
      // zero line starts the downward walk.
      const std::string& top = sink_.Lines()[before + angleLines / 2 - 1];
      EXPECT_NE(top.find("," + testing_support::Rounded(c.topLevel).substr(0, 6)), std::string::npos) << top;
    }
    context_.Settings = nullptr;
  }
}

}  // namespace

namespace {

TEST_F(DrivenGraphTest, FootnotesOfUnlimitedAndDistanceModesAddARowEach) {
  PathSection* section = FirstSection(path_);
  ASSERT_NE(section, nullptr);
  ASSERT_NE(section->Model, nullptr);
  graph_.DimentionTextHeight = 1000000;  // rows of 1.5 in the metre drawing
  const double row = 1.5 * 1000000 * GraphDistanceFactor(path_);
  struct Case {
    int32_t mode;
    double extraRows;
  };
  const Case cases[] = {{1, 0}, {0, 1}, {2, 1}, {3, 1}};
  section->Model->Steering[kForwards].SelectedMode = 1;
  CalcGraphLayout(path_, &graph_);
  const double plain = graph_.FrameHeight;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    section->Model->Steering[kForwards].SelectedMode = c.mode;
    CalcGraphLayout(path_, &graph_);
    EXPECT_NEAR(graph_.FrameHeight - plain, c.extraRows * row, 1e-9);
  }
}

}  // namespace

// A tractor and semi-trailer driven 25 m in the metre drawing: the rows the
// frame keeps below the plot for what the graph shows, and the zero point
// under the title band.
namespace {

class TwoUnitGraphTest : public GraphDrawingTest {
 protected:
  void SetUp() override {
    GraphDrawingTest::SetUp();
    drawing_.emplace();
    library_.emplace();
    path_ = drawing_->NewPath(*library_, library_builder::AddTractorSemiTrailer(*library_).Vehicle);
    ASSERT_NE(path_, nullptr);
    ASSERT_EQ(testing_support::DrivePath(path_, {{0, 25}}), 1);
    ASSERT_EQ(path_->SpineVehicle->NumberOfSpines, 2);
    // A mode that notes no footnote; title 2 and dimension texts 1 high.
    FirstSection(path_)->Model->Steering[kForwards].SelectedMode = 1;
    graph_.DetailsTextHeight = 2000000;
    graph_.DimentionTextHeight = 1000000;
    graph_.ScaleX = 1;
    graph_.ScaleY = 1;
  }
  void TearDown() override {
    ReleaseMemory(graph_.Footer, kFile, 0);
    graph_.Footer = nullptr;
    drawing_.reset();
    library_.reset();
    GraphDrawingTest::TearDown();
  }
  std::optional<testing_support::PathDrawing> drawing_;
  std::optional<library_builder::Library> library_;
  PathHeader* path_ = nullptr;
};

TEST_F(TwoUnitGraphTest, RowsBelowThePlotFollowWhatTheGraphShows) {
  struct Case {
    const char* name;
    int32_t flags;
    bool footer;
    bool verticalClearance;
    bool secondarySteering;  // the trailer steers its wheels
    int32_t rows;            // of 1.5 (the row pitch) below the plot
    bool linked = false;     // both units' steering is linked
  };
  const Case cases[] = {
      {"nothing shown: the last row", 0, false, false, false, 1},
      {"steering legend", 0x1, false, false, false, 2},
      {"axes", 0x800, false, false, false, 3},
      {"section lines and the band", 0x400, false, false, false, 6},
      {"band", 0x200, false, false, false, 4},
      {"one coupling", 0x4, false, false, false, 2},
      {"a footer", 0, true, false, false, 3},
      {"secondary steering without a steering trailer", 0x40000, false, false, false, 1},
      {"secondary steering", 0x40000, false, false, true, 2},
      {"steering, couplings, band and axes", 0x1 | 0x4 | 0x200 | 0x800, false, false, false, 8},
      {"no band for vertical clearance", 0x1 | 0x200, false, true, false, 2},
      {"no section band for vertical clearance", 0x400, false, true, false, 3},
      // A row for every unit with linked steering, the first included.
      {"linked steering", 0x100000, false, false, false, 3, true},
      {"linked steering beside a secondary steering not shown", 0x100000, false, false, true, 3, true},
      {"secondary steering shown in place of the trailer's linked", 0x40000 | 0x100000, false, false, true, 3, true},
  };
  SpineUnit* tractor = SpineUnitsOf(path_->SpineVehicle);
  SpineUnit* trailer = SpineUnitsOf(path_->SpineVehicle) + 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    graph_.GraphDataFlags = c.flags;
    path_->VerticalClearance = c.verticalClearance ? 1 : 0;
    trailer->MaxVirtualSecondarySteeringAngle = c.secondarySteering ? 0.3 : 0;
    tractor->TotalLinkages = trailer->TotalLinkages = c.linked ? 1 : 0;
    ReleaseMemory(graph_.Footer, kFile, 0);
    graph_.Footer = nullptr;
    if (c.footer) {
      ASSERT_EQ(CopyTosChar(kFile, __LINE__, &graph_.Footer, u"Footer"), 1);
    }
    CalcGraphLayout(path_, &graph_);
    // Title band 2 x 2 and the plot of 180 x 1 above the rows.
    EXPECT_DOUBLE_EQ(graph_.FrameHeight, 4 + 180 + c.rows * 1.5);
  }
}

TEST_F(TwoUnitGraphTest, TextsScaledWithTheGraphSizeTheFrameAndPlaceTheZeroPoint) {
  SetTitle(u"ABCDEFGHIJKLMNOPQRST");  // 20 characters
  graph_.GraphDataFlags = 0x4000;
  graph_.ScaleY = 2;  // texts 20 times their height
  graph_.BasePoint[0] = 100;
  graph_.BasePoint[1] = 50;
  graph_.BasePoint[2] = 7;
  CalcGraphLayout(path_, &graph_);
  // Title band 2 x 2 x 20, plot 360, one row of 1.5 x 20.
  EXPECT_DOUBLE_EQ(graph_.FrameHeight, 80 + 360 + 30);
  // Margins of 2.25 x 20 on both sides of the 25 m plot: the title, 21 x 2 x
  // 0.3 = 12.6 wide, is narrower than the plot.
  EXPECT_NEAR(graph_.FrameWidth, 45 + 25 + 45, 1e-9);
  sPoint zero{};
  ASSERT_EQ(CalcGraphZeroPoint(path_, &graph_, &zero), 1);
  // 2.25 x 20 right of the base point; the +90 line 2 x 40 below the top.
  EXPECT_DOUBLE_EQ(zero.x, 145);
  EXPECT_DOUBLE_EQ(zero.y, 50 + 470 - 80 - 180);
  EXPECT_EQ(zero.z, 7);

  // With 0x8 the base point is an offset from the reference point of the
  // first unit at the path's first step, as a profile's is; the path line's
  // point, here ahead of it, is not what the graph hangs from.
  UnitLocationsOf(FirstPoint(path_))[0].Point = sPoint{3, 4, 1};
  FirstPoint(path_)->Location[0] = sPoint{9, -2, 0};
  graph_.DisplayFlags = 0x8;
  ASSERT_EQ(CalcGraphZeroPoint(path_, &graph_, &zero), 1);
  EXPECT_DOUBLE_EQ(zero.x, 148);
  EXPECT_DOUBLE_EQ(zero.y, 264);
  EXPECT_EQ(zero.z, 8);
  sPoint c[4];
  ASSERT_EQ(CalcSubReportCorners(path_, &graph_, &c[0], &c[1], &c[2], &c[3]), 1);
  EXPECT_DOUBLE_EQ(c[0].x, 103);
  EXPECT_DOUBLE_EQ(c[0].y, 54);
  EXPECT_EQ(c[0].z, 8);

  // The estimated title width grows with the horizontal scale: 21 x 10 x 0.3
  // x ScaleX, beside a left margin of 2.25 x 2.
  graph_.DetailsTextHeight = 10000000;
  graph_.ScaleY = 0.2;
  struct Case {
    double scaleX;
    double frameWidth;  // m + v
  };
  for (const Case& c : {Case{1, 4.5 + 63}, Case{2, 4.5 + 126}}) {
    graph_.ScaleX = c.scaleX;
    CalcGraphLayout(path_, &graph_);
    EXPECT_NEAR(graph_.FrameWidth, c.frameWidth, 1e-9);
  }
}

TEST_F(TwoUnitGraphTest, TheTitleCarriesThePathsOwnTitle) {
  path_->HostData.ID = 42;
  EXPECT_EQ(GetGraphTitle(path_, &graph_), u"Path 42 Tractor and semi-trailer");
  ASSERT_EQ(CopyTosChar(kFile, __LINE__, &path_->HostData.Title, u"Lane 2"), 1);
  EXPECT_EQ(GetGraphTitle(path_, &graph_), u"Path 42 Tractor and semi-trailer - Lane 2");
  ReleaseMemory(path_->HostData.Title, kFile, 0);
  path_->HostData.Title = nullptr;
  double heights[3];
  ASSERT_EQ(GetGraphTextHeights(path_, &graph_, &heights[0], &heights[1], &heights[2]), 1);
  EXPECT_DOUBLE_EQ(heights[0], 2);
  EXPECT_DOUBLE_EQ(heights[1], 1);
  EXPECT_DOUBLE_EQ(heights[2], 1.5);
}

}  // namespace
