// The steering graph drawn for paths with chosen steps: labels and peaks of
// the curves, grids, the direction band, body locations, what a
// vertical-clearance path leaves out, and what every redraw leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "CaptureSink.h"
#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "LibraryBuilder.h"
#include "PathBuilder.h"
#include "PathModel.h"
#include "Paths.h"
#include "Reports.h"
#include "Slots.h"
#include "Units.h"
#include "clay/CLAY_Memory.h"
#include "drv/DRV_PATH.h"
#include "rpt/RPT_GraphLayout.h"
#include "rpt/RPT_SteeringGraph.h"

namespace {
namespace rpt_steering_graph_test {

namespace {

using testing_support::CaptureSink;
using testing_support::Rounded;

constexpr double kStep = 5;  // metres between the chosen steps

class SteeringGraphTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_.emplace();
    library_.emplace();
    truck_ = library_builder::AddRigidTruck(*library_).Vehicle;
    artic_ = library_builder::AddTractorSemiTrailer(*library_).Vehicle;
    DrawingSettings* settings = drawing_->Settings();
    settings->ReportingAngularUnits = Unit(41);  // radians: texts read as the values given
    settings->ReportingUnits = Unit(12);         // metres
    graph_.Header.StructID = kSubReportSteeringGraph;
    graph_.ScaleX = 1;
    graph_.ScaleY = 1;
    graph_.DimentionTextHeight = 1000000;
    graph_.DetailsTextHeight = 1000000;
    sink_.Attach(&context_);
    context_.SubReport = &graph_;
    context_.Settings = settings;
  }
  void TearDown() override {
    ReleaseMemory(graph_.Footer, "SteeringGraphTest", 0);
    drawing_.reset();
    library_.reset();
    EngineTest::TearDown();
  }
  static ScalingUnitDetails* Unit(int32_t id) {
    ScalingUnitDetails* unit = nullptr;
    EXPECT_EQ(FindScalingUnitFromID(id, &unit), 1);
    return unit;
  }

  // A path of the vehicle standing at its first point.
  PathHeader* Path(const ObjectMapEntry* vehicle) {
    PathHeader* path = drawing_->NewPath(*library_, vehicle);
    EXPECT_NE(path, nullptr);
    EXPECT_NE(FirstPoint(path), nullptr);
    return path;
  }
  // Appends one section whose steps follow the last one kStep apart along x
  // with these steering angles; a path's first steering value goes to its
  // first point when it has no section yet.
  PathSection* AddSection(PathHeader* path, std::vector<double> steering, int32_t direction = kForwards) {
    PathPoint* start = LastPoint(path);
    if (!FirstSection(path) && !steering.empty()) {
      start->PhysicalSteeringAngle = steering.front();
      steering.erase(steering.begin());
    }
    PathSection* section = CreatePathSection(path, nullptr, nullptr);
    section->Direction = direction;
    section->StartPoint = start;
    double d = start->DistanceFromStartofPathInDU;
    for (double angle : steering) {
      PathPoint* point = GetFreePathPoint(path, section);
      d += kStep;
      point->Section = section;
      point->Model = section->Model;
      point->DistanceFromStartofPathInDU = d;
      point->Location[0] = point->Location[1] = sPoint{d, 0, 0};
      point->PhysicalSteeringAngle = angle;
    }
    section->StartPoint = start;
    return section;
  }

  int32_t Draw(PathHeader* path) { return DrawSteeringGraph(&context_, path); }
  // The texts drawn, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const std::string& line : sink_.Lines()) {
      const size_t quote = line.find('"');
      if (line.rfind("5 text", 0) == 0 && quote != std::string::npos)
        texts.push_back(line.substr(quote + 1, line.rfind('"') - quote - 1));
    }
    return texts;
  }
  size_t Count(const std::string& text) const {
    const std::vector<std::string> texts = Texts();
    return static_cast<size_t>(std::count(texts.begin(), texts.end(), text));
  }
  bool HasTextStarting(const std::string& start) const {
    for (const std::string& text : Texts())
      if (text.rfind(start, 0) == 0) return true;
    return false;
  }
  size_t Circles() const {
    return static_cast<size_t>(std::count_if(sink_.Lines().begin(), sink_.Lines().end(),
                                             [](const std::string& l) { return l.rfind("4 circle", 0) == 0; }));
  }
  // The chart x of every full-height distance line (a two-vertex line from
  // +90 to -90 degrees), with ScaleY 1 and no rotation.
  std::vector<std::string> DistanceLines(PathHeader* path) {
    sPoint zero;
    CalcGraphZeroPoint(path, &graph_, &zero);
    std::vector<std::string> xs;
    for (const std::string& line : sink_.Lines()) {
      double x1, y1, z1, x2, y2, z2;
      if (std::sscanf(line.c_str(), "7 poly (%lf,%lf,%lf) (%lf,%lf,%lf) closed", &x1, &y1, &z1, &x2, &y2, &z2) != 6)
        continue;
      if (x1 == x2 && std::fabs(y1 - zero.y - 90) < 1e-6 && std::fabs(y2 - zero.y + 90) < 1e-6)
        xs.push_back(Rounded(x1 - zero.x));
    }
    return xs;
  }

  std::optional<testing_support::PathDrawing> drawing_;
  std::optional<library_builder::Library> library_;
  ObjectMapEntry* truck_ = nullptr;
  ObjectMapEntry* artic_ = nullptr;
  SubReport_SteeringGraph graph_{};
  DoFuncData context_;
  CaptureSink sink_;
};

TEST_F(SteeringGraphTest, LabelsAndPeaksStandWhereTheSteeringTurnsBack) {
  struct Case {
    const char* name;
    std::vector<double> steering;
    std::vector<std::string> labels;  // every angle text of the curve, in order
    size_t peaks;
  };
  const Case cases[] = {
      {"within a hundredth of a radian", {0.005, -0.01, 0.009, 0, -0.003}, {}, 0},
      // Start and end labels, then the peaks at 0.2 and -0.3.
      {"two peaks", {0.1, 0.2, 0.1, -0.05, -0.3, -0.1}, {"0.1rad", "-0.1rad", "0.2rad", "-0.3rad"}, 2},
      // The turn back at -0.3 is the last step: its end label only.
      {"a peak at the last step", {0.1, 0.2, 0.1, -0.05, -0.1, -0.3}, {"0.1rad", "-0.3rad", "0.2rad"}, 1},
      // A hundredth itself carries no label; 0.0108 does: the end and the
      // run that turns back at -0.0108.
      {"a hundredth and just over it", {0.01, 0.3, -0.0108, 0.0108}, {"0.01rad", "0.3rad", "-0.01rad"}, 2},
      // Two steps are enough for an end label.
      {"two steps", {0.1, 0.2}, {"0.1rad", "0.2rad"}, 0},
      // An equal value later does not move the peak onto the last step.
      {"a peak held", {0.1, 0.2, 0.2}, {"0.1rad", "0.2rad", "0.2rad"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = Path(truck_);
    AddSection(path, c.steering);
    graph_.GraphDataFlags = 0x1 | 0x10 | 0x80;
    sink_ = CaptureSink();
    sink_.Attach(&context_);
    ASSERT_EQ(Draw(path), 1);
    std::vector<std::string> labels;
    for (const std::string& text : Texts())
      if (text.find("rad") != std::string::npos && text.rfind("Steering", 0) != 0) labels.push_back(text);
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(Circles(), c.peaks);
    drawing_->Drop(path);
  }
}

// A coupling's articulation (leading unit's angle less the trailing one's)
// of 0.1, 0.25, 0.1, -0.2, -0.3, -0.05 rad every 5 m against a limit of
// 0.5 rad, in a chart of 1 per metre and per degree with texts 1 high (0.3
// wide a character). Each text's lower left corner from the zero point.
TEST_F(SteeringGraphTest, ACurveCarriesItsLimitsEndLabelsAndPeaksAsShares) {
  PathHeader* path = Path(artic_);
  AddSection(path, std::vector<double>(6, 0));
  SpineUnitOf(path, 1)->MaxArticulationAngle = 0.5;
  const double articulation[] = {0.1, 0.25, 0.1, -0.2, -0.3, -0.05};
  size_t k = 0;
  for (PathPoint* p = FirstPoint(path); p; p = NextPoint(p), ++k) {
    ASSERT_LT(k, std::size(articulation));
    UnitLocationsOf(p)[0].Angle = articulation[k];
    UnitLocationsOf(p)[1].Angle = 0;
  }
  graph_.GraphDataFlags = 0x4 | 0x8 | 0x10 | 0x80 | 0x100;
  graph_.ArticulationAttribs.RGB = 0xFF0000;
  ASSERT_EQ(Draw(path), 1);
  sPoint zero;
  ASSERT_EQ(CalcGraphZeroPoint(path, &graph_, &zero), 1);
  auto at = [&](const std::string& text) {
    for (const std::string& line : sink_.Lines()) {
      double x, y;
      if (line.find("\"" + text + "\"") != std::string::npos &&
          std::sscanf(line.c_str(), "5 text (%lf,%lf", &x, &y) == 2)
        return Rounded(x - zero.x) + "," + Rounded(y - zero.y);
    }
    return std::string("missing");
  };
  struct Case {
    const char* text;
    const char* position;
  };
  const Case cases[] = {
      // The limit's texts end at the axis, centred on +-28.64789 degrees.
      {"0.5rad", "-1.8,28.14789"},
      {"-0.5rad", "-2.1,-29.14789"},
      // The start ends at the axis: its share standing on the curve at
      // 5.729578 degrees, its angle hanging from it.
      {"20%", "-0.9,5.729578"},
      {"0.1rad", "-1.8,4.729578"},
      // The end starts at the path's 25 m, at -2.864789 degrees.
      {"-10%", "25,-2.864789"},
      {"-0.05rad", "25,-3.864789"},
      // Peaks centred on their step, a degree above and below the curve.
      {"50%", "4.55,15.323945"},
      {"0.25rad", "3.95,12.323945"},
      {"-60%", "19.4,-16.188734"},
      {"-0.3rad", "18.95,-19.188734"},
  };
  for (const Case& c : cases) EXPECT_EQ(at(c.text), c.position) << c.text;
  EXPECT_EQ(Circles(), 2u);
  for (const char* circle : {"4 circle (5,14.323945,0) r0.5 ", "4 circle (20,-17.188734,0) r0.5 "}) {
    bool found = false;
    for (const std::string& l : sink_.Lines()) {
      double x, y;
      if (std::sscanf(l.c_str(), "4 circle (%lf,%lf", &x, &y) == 2)
        found |= ("4 circle (" + Rounded(x - zero.x) + "," + Rounded(y - zero.y) + ",0) r" +
                  l.substr(l.find(" r") + 2, l.find(' ', l.find(" r") + 1) - l.find(" r") - 2) + " ") == circle;
    }
    EXPECT_TRUE(found) << circle << "\n" << sink_.Text();
  }
  EXPECT_EQ(Count("Spine 1 to Spine 2 Articulation Angle (Min -0.3rad/-60.00%, Max 0.25rad/50.00%)"), 1u);
  // The limit lines cross the whole length in the colour dimmed to half.
  for (double level : {28.64789, -28.64789}) {
    const std::string line = "7 poly (" + Rounded(zero.x) + "," + Rounded(zero.y + level) + ",0) (" +
                             Rounded(zero.x + 25) + "," + Rounded(zero.y + level) + ",0) closed=0";
    bool found = false;
    for (const std::string& l : sink_.Lines())
      found |= l.rfind(line, 0) == 0 && l.find("rgb=0x7f0000") != std::string::npos;
    EXPECT_TRUE(found) << line << "\n" << sink_.Text();
  }
}

// Both units of a tractor and semi-trailer standing straight have linked
// steering: curves and legends start at the second unit (the frame still
// keeps a row for the first).
TEST_F(SteeringGraphTest, LinkedSteeringIsDrawnFromTheSecondUnitOn) {
  PathHeader* path = Path(artic_);
  AddSection(path, {0, 0, 0});
  SpineUnitOf(path, 0)->TotalLinkages = 1;
  SpineUnitOf(path, 1)->TotalLinkages = 1;
  graph_.GraphDataFlags = 0x100000;
  ASSERT_EQ(Draw(path), 1);
  EXPECT_EQ(Count("Spine 1 Linked Steering Angle (Min 0rad, Max 0rad)"), 1u);
  EXPECT_FALSE(HasTextStarting("Spine 0"));
  // One curve and its legend line.
  EXPECT_EQ(std::count_if(sink_.Lines().begin(), sink_.Lines().end(),
                          [](const std::string& l) { return l.rfind("7 poly", 0) == 0; }),
            2);
}

// A trailer with linked steering turning ever harder ends its curve on a
// linked angle: the curve has its angle label and no share of a limit.
TEST_F(SteeringGraphTest, ALinkedCurveCarriesAnglesButNoShares) {
  PathHeader* path = Path(artic_);
  AddSection(path, {0, 0, 0, 0, 0});
  SpineUnitOf(path, 1)->TotalLinkages = 1;
  int32_t k = 0;
  for (PathPoint* p = FirstPoint(path); p; p = NextPoint(p), ++k) {
    UnitLocation* u = UnitLocationsOf(p);
    u[0].Angle = u[1].Angle = std::numbers::pi + 0.1 * k * k;
    u[1].Point = sPoint{5.0 * k, 0.5 * k * k, 0};
  }
  graph_.GraphDataFlags = 0x100000 | 0x10 | 0x80 | 0x100;
  ASSERT_EQ(Draw(path), 1);
  size_t angles = 0;
  for (const std::string& text : Texts()) {
    EXPECT_EQ(text.find('%'), std::string::npos) << text;
    if (text.rfind("Spine", 0) != 0 && text.find("rad") != std::string::npos) ++angles;
  }
  EXPECT_GE(angles, 1u);
}

// Steering and articulation at the body locations at 5 and 10 m, against a
// steering limit of 0.4 rad and an articulation limit of 0.5 rad: the
// values at 5 m are labelled, the steering of a hundredth at 10 m is not.
TEST_F(SteeringGraphTest, BodyLocationsCarryTheValuesOfTheirStep) {
  PathHeader* path = Path(artic_);
  AddSection(path, {0, 0.2, 0.01, 0});
  CalculatedModelMode* mode = FirstModel(path)->Modes[kForwards];
  ASSERT_NE(mode, nullptr);
  mode->MaxLockAngle = 0.4;
  mode->MaximumLockFactor = 1;
  SpineUnitOf(path, 1)->MaxArticulationAngle = 0.5;
  const double articulation[] = {0, 0.1, 0.3, 0};
  size_t k = 0;
  for (PathPoint* p = FirstPoint(path); p; p = NextPoint(p), ++k) {
    ASSERT_LT(k, std::size(articulation));
    UnitLocationsOf(p)[0].Angle = articulation[k];
    UnitLocationsOf(p)[1].Angle = 0;
  }
  SubReportDiscreteOffset offsets[2]{};
  offsets[0].DiscreteOffset = 5000000;
  offsets[1].DiscreteOffset = 10000000;
  offsets[0].Header.Next = &offsets[1];
  context_.DiscreteOffsets = offsets;
  graph_.GraphDataFlags = 0x20000 | 0x80 | 0x100;
  ASSERT_EQ(Draw(path), 1);
  sPoint zero;
  ASSERT_EQ(CalcGraphZeroPoint(path, &graph_, &zero), 1);
  std::vector<std::string> labels;
  for (const std::string& line : sink_.Lines()) {
    double x, y;
    const size_t quote = line.find('"');
    if (std::sscanf(line.c_str(), "5 text (%lf,%lf", &x, &y) == 2 && line.find("\"Path ") == std::string::npos)
      labels.push_back(line.substr(quote + 1, line.rfind('"') - quote - 1) + " " + Rounded(x - zero.x) + "," +
                       Rounded(y - zero.y));
  }
  // Each starts at its location: a share standing on the value, an angle
  // hanging from it (0.2 rad = 11.459156, 0.1 = 5.729578, 0.3 = 17.188734
  // degrees).
  EXPECT_EQ(labels, (std::vector<std::string>{"50% 5,11.459156", "0.2rad 5,10.459156", "20% 5,5.729578",
                                              "0.1rad 5,4.729578", "60% 10,17.188734", "0.3rad 10,16.188734"}));
  context_.DiscreteOffsets = nullptr;
}

// The secondary steering curve is that of the last unit that has secondary
// steering: its limit lines are that unit's.
TEST_F(SteeringGraphTest, SecondarySteeringIsThatOfTheLastUnitWithIt) {
  struct Case {
    const char* name;
    double tractor, trailer;  // MaxVirtualSecondarySteeringAngle
    const char* limit;        // the upper limit's text; none without a curve
  };
  const Case cases[] = {
      {"the tractor alone", 0.2, 0, "0.2rad"},
      {"both: the trailer's", 0.2, 0.3, "0.3rad"},
      {"neither", 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = Path(artic_);
    AddSection(path, {0, 0, 0});
    SpineUnitOf(path, 0)->MaxVirtualSecondarySteeringAngle = c.tractor;
    SpineUnitOf(path, 1)->MaxVirtualSecondarySteeringAngle = c.trailer;
    graph_.GraphDataFlags = 0x40000 | 0x80000;
    sink_ = CaptureSink();
    sink_.Attach(&context_);
    ASSERT_EQ(Draw(path), 1);
    EXPECT_EQ(HasTextStarting("Secondary Steering Angle"), c.limit != nullptr);
    if (c.limit) {
      EXPECT_EQ(Count(c.limit), 1u);
      EXPECT_EQ(Count(std::string("-") + c.limit), 1u);
    }
    drawing_->Drop(path);
  }
}

TEST_F(SteeringGraphTest, TheDistanceGridStepsTenMetresAndEndsAtThePathsLength) {
  struct Case {
    const char* name;
    size_t steps;  // 5 m apart
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"25 m", 6, {"0", "10", "20", "25"}},
      // A multiple of the spacing that is the length is drawn once, as the end.
      {"20 m", 5, {"0", "10", "20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = Path(truck_);
    AddSection(path, std::vector<double>(c.steps, 0));
    graph_.GraphDataFlags = 0x2000;
    sink_ = CaptureSink();
    sink_.Attach(&context_);
    ASSERT_EQ(Draw(path), 1);
    EXPECT_EQ(DistanceLines(path), c.lines);
    drawing_->Drop(path);
  }
}

TEST_F(SteeringGraphTest, TheBandJoinsSectionsOfEqualDirectionAndSpeed) {
  struct Case {
    const char* name;
    std::vector<int32_t> directions;
    int32_t mode;
    std::vector<std::string> words;
    std::string suffix;
    const char* footnote;
  };
  const Case cases[] = {
      {"two forward sections", {kForwards, kForwards}, 1, {"Forward"}, "", nullptr},
      {"a reverse between them", {kForwards, kReverse, kForwards}, 1, {"Forward", "Reverse", "Forward"}, "", nullptr},
      {"no transition curves", {kForwards}, 0, {"Forward"}, " *", "*  Section contains turns with no transition"},
      {"distance transitions", {kForwards}, 2, {"Forward"}, " **", "** Section contains turns with non speed"},
  };
  drawing_->Settings()->ReportingSpeedUnits = nullptr;  // speeds as stored, without a unit
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = Path(truck_);
    PathModel* model = FirstModel(path);
    for (PathModelSteering& steering : model->Steering) {
      steering.SelectedMode = c.mode;
      steering.SpeedInUnits = 10;
      steering.SpeedUnits = nullptr;
    }
    for (int32_t direction : c.directions) AddSection(path, {0, 0, 0}, direction);
    graph_.GraphDataFlags = 0x200;
    sink_ = CaptureSink();
    sink_.Attach(&context_);
    ASSERT_EQ(Draw(path), 1);
    std::vector<std::string> words;
    for (const std::string& text : Texts())
      if (text == "Forward" || text == "Reverse") words.push_back(text);
    EXPECT_EQ(words, c.words);
    EXPECT_EQ(Count("10" + c.suffix), c.words.size());
    EXPECT_EQ(c.footnote != nullptr, c.footnote && HasTextStarting(c.footnote));
    // Every boundary between spans carries a full-height line.
    EXPECT_EQ(DistanceLines(path).size(), c.words.size() - 1);
    drawing_->Drop(path);
  }
}

TEST_F(SteeringGraphTest, EachSpanShowsTheSpeedOfItsDirection) {
  drawing_->Settings()->ReportingSpeedUnits = nullptr;  // speeds as stored, without a unit
  PathHeader* path = Path(truck_);
  PathModel* model = FirstModel(path);
  for (PathModelSteering& steering : model->Steering) {
    steering.SelectedMode = 1;
    steering.SpeedUnits = nullptr;
  }
  model->Steering[kForwards].SpeedInUnits = 10;
  model->Steering[kReverse].SpeedInUnits = 4;
  for (int32_t direction : {kForwards, kReverse, kForwards}) AddSection(path, {0, 0, 0}, direction);
  // Forward again, at 12 under a model of its own: a span of its own.
  PathModel* faster = CallService<slot::CreatePathModel>(path, model);
  ASSERT_NE(faster, nullptr);
  faster->Steering[kForwards].SpeedInUnits = 12;
  AddSection(path, {0, 0, 0})->Model = faster;
  graph_.GraphDataFlags = 0x200;
  ASSERT_EQ(Draw(path), 1);
  EXPECT_EQ(Count("10"), 2u);
  EXPECT_EQ(Count("4"), 1u);
  EXPECT_EQ(Count("12"), 1u);
  EXPECT_EQ(Count("Forward"), 3u);
  drawing_->Drop(path);
}

TEST_F(SteeringGraphTest, BodyLocationsAreLetteredAndOffsetsOffThePathDrawNothing) {
  PathHeader* path = Path(truck_);
  AddSection(path, std::vector<double>(40, 0));  // steps every 5 m up to 195 m
  std::vector<SubReportDiscreteOffset> offsets(31);
  for (size_t i = 0; i < offsets.size(); ++i) {
    offsets[i] = SubReportDiscreteOffset{};
    // The first offset lies on the first step; the next 28 on steps 2-29;
    // the last two beyond the end.
    offsets[i].DiscreteOffset = i == 0 ? 0 : i < 29 ? static_cast<int32_t>(i * 5000000 + 1) : 900000000;
    if (i + 1 < offsets.size()) offsets[i].Header.Next = &offsets[i + 1];
  }
  context_.DiscreteOffsets = offsets.data();
  graph_.GraphDataFlags = 0x20000 | 0x10000;
  ASSERT_EQ(Draw(path), 1);
  std::string letters;
  for (const std::string& text : Texts())
    if (text.size() == 1) letters += text;
  // Each letter three times: above and below the chart and on the path.
  std::string expected;
  for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZab")) expected += std::string(3, c);
  EXPECT_EQ(letters, expected);
  EXPECT_EQ(DistanceLines(path).size(), 28u);
  EXPECT_EQ(DistanceLines(path).front(), "10");
}

TEST_F(SteeringGraphTest, ALeaderRunsFromTheNearerEndOfTheLocationLineToThePath) {
  PathHeader* path = Path(truck_);
  AddSection(path, std::vector<double>(6, 0));  // along x, steps every 5 m
  drawing_->Settings()->PathLabelHeight = 1000000;  // letters 1 m high: circles of 1.5 m
  SubReportDiscreteOffset offset{};
  offset.DiscreteOffset = 10000000;  // the step at 10 m
  context_.DiscreteOffsets = &offset;
  struct Case {
    const char* name;
    int32_t flags;
    double reach;  // how far the leader stops short of the path
    bool level;    // the chart's zero line level with the path: both ends equally far
  };
  const Case cases[] = {
      // The chart well above the path: its -90 end is nearer.
      {"to the path", 0x8000, 0, false},
      {"to the letter's circle", 0x8000 | 0x10000, 1.5, false},
      // Equally far, the +90 end stays.
      {"from the top when both ends are as near", 0x8000, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    graph_.GraphDataFlags = 0x20000 | c.flags;
    graph_.BasePoint[1] = 0;
    sPoint zero;
    CalcGraphZeroPoint(path, &graph_, &zero);
    graph_.BasePoint[1] = c.level ? -zero.y : 300;
    sink_ = CaptureSink();
    sink_.Attach(&context_);
    ASSERT_EQ(Draw(path), 1);
    CalcGraphZeroPoint(path, &graph_, &zero);
    // From the staying end at 10 m towards the step at (10, 0), stopping
    // `reach` short of it.
    const double end = zero.y + (c.level ? 90 : -90);
    const double dx = 10 - (zero.x + 10), dy = 0 - end;
    const double k = c.reach / std::hypot(dx, dy);
    const std::string leader = "7 poly (" + Rounded(zero.x + 10) + "," + Rounded(end) + ",0) (" +
                               Rounded(10 - dx * k) + "," + Rounded(-dy * k) + ",0) closed=0";
    bool found = false;
    for (const std::string& line : sink_.Lines()) found |= line.rfind(leader, 0) == 0;
    EXPECT_TRUE(found) << leader << "\n" << sink_.Text();
  }
}

// Texts 1 high in a chart of 1 per metre and per degree: the rows below the
// plot start 90 + 1.5 down, the distance labels' row is left by 2.25, the
// band's by 3, each legend's and footnote's by 1.5; the footer stands half a
// row lower, 1.95 left of the axis.
TEST_F(SteeringGraphTest, RowsBelowThePlotStepDownFromTheDistanceLabelsToTheFooter) {
  drawing_->Settings()->ReportingSpeedUnits = nullptr;  // speeds as stored, without a unit
  PathHeader* path = Path(truck_);
  for (PathModelSteering& steering : FirstModel(path)->Steering) {
    steering.SelectedMode = 0;
    steering.SpeedInUnits = 10;
    steering.SpeedUnits = nullptr;
  }
  AddSection(path, {0.1, 0.2, 0.1, 0});        // 0 to 15 m
  AddSection(path, {0, 0, 0}, kReverse);       // 15 to 30 m
  graph_.GraphDataFlags = 0x1 | 0x200 | 0x400 | 0x800;
  ASSERT_EQ(CopyTosChar("SteeringGraphTest", __LINE__, &graph_.Footer, u"Foot"), 1);
  ASSERT_EQ(Draw(path), 1);
  sPoint zero;
  ASSERT_EQ(CalcGraphZeroPoint(path, &graph_, &zero), 1);
  // Each text's position (its lower left corner) from the zero point.
  auto at = [&](const std::string& prefix) {
    for (const std::string& line : sink_.Lines()) {
      double x, y;
      if (line.find("\"" + prefix) != std::string::npos && std::sscanf(line.c_str(), "5 text (%lf,%lf", &x, &y) == 2)
        return Rounded(x - zero.x) + "," + Rounded(y - zero.y);
    }
    return std::string("missing");
  };
  struct Case {
    const char* text;
    const char* position;
  };
  const Case cases[] = {
      {"15m", "14.55,-92"},             // centred on (15, -91.5), 0.9 wide
      {"30m", "29.55,-92"},
      {"Forward", "6.45,-93.45"},       // centred on 7.5, its baseline 0.3 above -93.75
      {"10 *", "6.9,-95.05"},           // its top 0.3 below -93.75
      {"Reverse", "21.45,-93.45"},
      {"Steering Angle", "4.5,-97.25"},  // centred on -96.75
      {"*  Section contains", "0,-98.75"},
      {"Foot\"", "-1.95,-101"},         // centred on -99.75 - 0.75
      // The title stands half its height above the +90 line.
      {"Path ", "0,90.5"},
      // The axis labels end at the axis, centred on their lines.
      {"0rad", "-1.2,-0.5"},
      {"1.57rad", "-2.1,89.5"},
      {"-1.57rad", "-2.4,-90.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(at(c.text), c.position) << c.text;
  // The band's ticks reach a text height above and below its row at the
  // start, at the change of direction and at the end.
  for (double x : {0.0, 15.0, 30.0}) {
    const std::string tick = "7 poly (" + Rounded(zero.x + x) + "," + Rounded(zero.y - 92.75) + ",0) (" +
                             Rounded(zero.x + x) + "," + Rounded(zero.y - 94.75) + ",0) closed=0";
    bool found = false;
    for (const std::string& l : sink_.Lines()) found |= l.rfind(tick, 0) == 0;
    EXPECT_TRUE(found) << tick;
  }
}

TEST_F(SteeringGraphTest, AVerticalClearancePathShowsArticulationButNoSteering) {
  PathHeader* path = Path(artic_);
  AddSection(path, {0.2, 0.3, 0.2});
  path->VerticalClearance = 1;
  graph_.GraphDataFlags = 0x1 | 0x4 | 0x80 | 0x200 | 0x400 | 0x800 | 0x2000 | 0x40000 | 0x100000;
  graph_.DisplayFlags = 0x2;
  ASSERT_EQ(CopyTosChar("SteeringGraphTest", __LINE__, &graph_.Footer, u"Footer"), 1);
  ASSERT_EQ(Draw(path), 1);
  EXPECT_FALSE(HasTextStarting("Steering Angle"));
  EXPECT_FALSE(HasTextStarting("Secondary"));
  EXPECT_EQ(Count("Forward"), 0u);
  EXPECT_TRUE(HasTextStarting("Spine 1 to Spine 2 Articulation Angle"));
  EXPECT_EQ(Count("Footer"), 1u);
  EXPECT_TRUE(HasTextStarting("Path "));
}

TEST_F(SteeringGraphTest, APathWithoutStepsKeepsItsFrameAxesAndLegendsAtTheirStartValues) {
  PathHeader* path = drawing_->NewPath();  // no vehicle, no steps
  ASSERT_NE(path, nullptr);
  graph_.GraphDataFlags = 0x1 | 0x4 | 0x10 | 0x80 | 0x800 | 0x2000;
  graph_.DisplayFlags = 0x2 | 0x80;
  ASSERT_EQ(Draw(path), 1);
  EXPECT_EQ(Count("Steering Angle (Min 3.14rad, Max -3.14rad)"), 1u);
  EXPECT_EQ(Circles(), 0u);
  EXPECT_EQ(Count("0rad"), 1u);  // the zero axis label
  // The frame comes first: five corners, closed by hand.
  const std::string& frame = sink_.Lines().front();
  EXPECT_EQ(frame.rfind("7 poly", 0), 0u);
  EXPECT_EQ(std::count(frame.begin(), frame.end(), '('), 5);
}

TEST_F(SteeringGraphTest, OnlyASteeringGraphIsDrawnAndARefusingSinkDoesNotStopIt) {
  PathHeader* path = Path(truck_);
  AddSection(path, {0.1, 0.2, 0.1});
  context_.SubReport = nullptr;
  EXPECT_EQ(Draw(path), -1);
  SubReport_Profile profile{};
  profile.Header.StructID = kSubReportProfile;
  context_.SubReport = &profile;
  EXPECT_EQ(Draw(path), -1);
  EXPECT_EQ(sink_.Calls(), 0);

  context_.SubReport = &graph_;
  graph_.GraphDataFlags = 0x1 | 0x80 | 0x800;
  sink_.StopAt(1);
  EXPECT_EQ(Draw(path), 1);
  EXPECT_GT(sink_.Calls(), 5);
}

TEST_F(SteeringGraphTest, EveryRedrawIsTheSameAndLeavesTheStoredValuesAsTheyWere) {
  PathHeader* path = Path(artic_);
  AddSection(path, {0.1, 0.2, 0.1});
  path->HostData.DBUToDUFactorDistance = 1 / 304800.0;  // a feet drawing
  graph_.ScaleY = 0.1;
  graph_.DisplayFlags = 0x2;
  graph_.GraphDataFlags = 0x4 | 0x80 | 0x800 | 0x100000;
  graph_.LinkedSteeringAttribs.RGB = 0x123456;
  graph_.ArticulationAttribs.RGB = 0x654321;
  ASSERT_EQ(Draw(path), 1);
  const std::vector<std::string> first = sink_.Lines();
  ASSERT_EQ(Draw(path), 1);
  const std::vector<std::string> second(sink_.Lines().begin() + static_cast<long>(first.size()),
                                        sink_.Lines().end());
  EXPECT_EQ(first, second);
  EXPECT_EQ(graph_.ScaleY, 0.1);
  // Drawn at 0.1 micrometres per degree in feet: 0.328 feet per degree.
  EXPECT_NEAR(graph_.Height, 180 * 0.1 / 0.3048, 1e-9);
  // The corners that grips and picks ask for are those of the drawn frame.
  sPoint c[4];
  ASSERT_EQ(CalcSubReportCorners(path, &graph_, &c[0], &c[1], &c[2], &c[3]), 1);
  std::string frame = "7 poly";
  for (int32_t i : {0, 3, 2, 1, 0}) frame += " (" + Rounded(c[i].x) + "," + Rounded(c[i].y) + "," + Rounded(c[i].z) + ")";
  EXPECT_EQ(first.front().rfind(frame + " closed", 0), 0u) << first.front() << "\n" << frame;
  EXPECT_EQ(graph_.ScaleY, 0.1);
  EXPECT_EQ(graph_.LinkedSteeringAttribs.RGB, 0x123456);
  EXPECT_EQ(graph_.ArticulationAttribs.RGB, 0x654321);
}

}  // namespace

}  // namespace rpt_steering_graph_test
}  // namespace
