// Sight markers along driven paths: when they are drawn, how far they look
// and how many lines each one is.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DoFuncData.h"
#include "PathModel.h"
#include "Reports.h"
#include "rpt/RPT_SightLines.h"
#include "tests/drv/PathTestSupport.h"

namespace {

using namespace library_builder;

struct Line {
  sPoint From;
  sPoint To;
  double Length() const { return std::hypot(To.x - From.x, To.y - From.y); }
};

int32_t CollectLine(DoFuncData* context) {
  auto* lines = static_cast<std::vector<Line>*>(context->SinkData);
  if (context->PrimitiveKind == kPrimitivePolyline && context->PolyLine && context->PolyLine->FirstVertex &&
      context->PolyLine->LastVertex) {
    const sPLineVertex* a = context->PolyLine->FirstVertex;
    const sPLineVertex* b = context->PolyLine->LastVertex;
    lines->push_back({{a->x, a->y, 0}, {b->x, b->y, 0}});
  }
  context->PrimitiveKind = kPrimitiveNone;
  return 1;
}

// A rigid truck driven in metres; sight settings in micrometres.
class SightLinesTest : public path_testing::PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    context_.EmitPrimitive = CollectLine;
    context_.SinkData = &lines_;
    sub_.Header.StructID = kSubReportSightLines;
  }
  PathHeader* Driven(std::initializer_list<testing_support::DriveLeg> legs) {
    RigidTruckDimensions dims;
    dims.BodyFront = -1000000;
    dims.BodyLength = 8000000;
    dims.BodyWidth = 2500000;
    PathHeader* path = NewPath(library_, AddRigidTruck(library_, dims).Vehicle);
    EXPECT_EQ(testing_support::DrivePath(path, legs), 1);
    context_.CoreObject = path;
    return path;
  }
  int32_t DrawRun(PathHeader* path) {
    return DrawSightLines(&context_, &sub_, FirstSection(path), nullptr, nullptr);
  }
  int32_t DrawAt(PathPoint* point) { return DrawSightLines(&context_, &sub_, nullptr, nullptr, point); }
  DoFuncData context_;
  SubReport_SightLines sub_{};
  std::vector<Line> lines_;
};

TEST_F(SightLinesTest, NoSpacingOrNoStoppingRateDrawsNothing) {
  PathHeader* path = Driven({{0, 20}});
  struct Case {
    const char* name;
    int32_t spacing, flags, stopRate;
  };
  const Case cases[] = {{"no spacing", 0, 0, 0}, {"stopping distance without a rate", 1000000, 0x10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sub_.SpacedOutlineNominalDistance = c.spacing;
    sub_.DisplayFlags = c.flags;
    sub_.StopRate = c.stopRate;
    sub_.ForwardsTravelDistance = 3000000;
    sub_.ReactionTime = 1000;
    FirstModel(path)->Steering[kForwards].SpeedInUnits = 1000000;
    EXPECT_EQ(DrawRun(path), 1);
    EXPECT_TRUE(lines_.empty());
  }
}

TEST_F(SightLinesTest, TheFirstPointGetsALadderThenOneMarkerPerSpacing) {
  PathHeader* path = Driven({{0, 20}});
  sub_.SpacedOutlineNominalDistance = 1000000;
  sub_.ForwardsTravelDistance = 3000000;
  ASSERT_EQ(DrawRun(path), 1);
  const double step = FirstModel(path)->StorageIntervalInDU;
  ASSERT_GT(step, 0);
  ASSERT_LE(step, 0.5);
  ASSERT_GE(lines_.size(), 4u);
  // The ladder at 2 and 1 spacings, then the full distance, all from the start.
  const double ladder[] = {2, 1, 3};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(lines_[i].Length(), ladder[i], step + 1e-9) << "marker " << i;
    EXPECT_NEAR(lines_[i].From.x, lines_[0].From.x, 1e-9);
    EXPECT_NEAR(lines_[i].From.y, lines_[0].From.y, 1e-9);
  }
  // Then one marker for each spacing of travel, looking 3 m ahead until the
  // path's end comes nearer than that.
  const sPoint end = lines_.back().To;
  for (size_t i = 3; i < lines_.size(); ++i) {
    const double travelled = std::hypot(lines_[i].From.x - lines_[i - 1].From.x, lines_[i].From.y - lines_[i - 1].From.y);
    EXPECT_NEAR(travelled, 1, step + 1e-9) << "marker " << i;
    const double toEnd = std::hypot(end.x - lines_[i].From.x, end.y - lines_[i].From.y);
    if (toEnd > 3 + step) {
      EXPECT_NEAR(lines_[i].Length(), 3, step + 1e-9) << "marker " << i;
    } else {
      EXPECT_NEAR(lines_[i].To.x, end.x, 1e-9) << "near the end the target is the last point";
      EXPECT_NEAR(lines_[i].To.y, end.y, 1e-9);
    }
  }
  EXPECT_NEAR(static_cast<double>(lines_.size() - 3), 20, 1.5) << "one per metre of 20 m";
}

TEST_F(SightLinesTest, TheStoppingDistanceFollowsTheSpeed) {
  PathHeader* path = Driven({{0, 20}});
  sub_.SpacedOutlineNominalDistance = 100000000;  // no ladder, no second marker
  sub_.DisplayFlags = 0x10;
  sub_.ReactionTime = 1000;
  sub_.StopRate = 2000000;
  struct Case {
    double speed;
    double expected;  // metres: speed x 1 s + speed^2 / (2 x rate)
  };
  const Case cases[] = {{2000000, 3}, {1000000, 1.25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    lines_.clear();
    FirstModel(path)->Steering[kForwards].SpeedInUnits = c.speed;
    FirstModel(path)->Steering[kForwards].SpeedUnits = nullptr;
    ASSERT_EQ(DrawAt(FirstPoint(path)), 1);
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_NEAR(lines_[0].Length(), c.expected, FirstModel(path)->StorageIntervalInDU + 1e-9);
  }
}

TEST_F(SightLinesTest, TheTargetStopsAtTheEndOrWhereTheDirectionChanges) {
  struct Case {
    const char* name;
    std::vector<testing_support::DriveLeg> legs;
  };
  const Case cases[] = {{"the path ends", {{0, 5}}}, {"the vehicle reverses", {{0, 5}, {0, 5, kReverse}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lines_.clear();
    PathHeader* path = c.legs.size() == 1 ? Driven({c.legs[0]}) : Driven({c.legs[0], c.legs[1]});
    sub_.SpacedOutlineNominalDistance = 1000000;
    sub_.ForwardsTravelDistance = 20000000;
    sub_.ReverseTravelDistance = 20000000;
    ASSERT_EQ(DrawAt(FirstPoint(path)), 1);
    ASSERT_FALSE(lines_.empty());
    // The full-distance marker, the last one, reaches 5 m and no further.
    EXPECT_NEAR(lines_.back().Length(), 5, 1e-6);
  }
}

TEST_F(SightLinesTest, TheReversingRunLooksBackFromThePointWhereItStarts) {
  // 5 m forwards, then 5 m in reverse: the point at 5 m ends the forward
  // section and starts the reversing one, and its markers look backwards.
  PathHeader* path = Driven({{0, 5}, {0, 5, kReverse}});
  sub_.SpacedOutlineNominalDistance = 1000000;
  sub_.ForwardsTravelDistance = 2000000;
  sub_.ReverseTravelDistance = 2000000;
  PathSection* forwards = FirstSection(path);
  PathSection* reverse = NextSection(forwards);
  ASSERT_NE(reverse, nullptr);
  PathPoint* cusp = reverse->StartPoint;
  ASSERT_NEAR(cusp->DistanceFromStartofPathInDU, 5, 1e-9);
  // The eye at the front, 1 m ahead of the truck's datum at x = 5; the
  // targets are the truck's rear, 7 m behind its datum, after 1 m and 2 m of
  // reversing (the ladder, then the full distance).
  struct Case {
    const char* name;
    PathSection* first;
    PathPoint* point;
  };
  const Case cases[] = {{"the reversing run", reverse, nullptr}, {"the point alone", nullptr, cusp}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lines_.clear();
    ASSERT_EQ(DrawSightLines(&context_, &sub_, c.first, nullptr, c.point), 1);
    ASSERT_GE(lines_.size(), 2u);
    const double targets[] = {4 - 7, 3 - 7};
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(lines_[i].From.x, 6, 1e-9) << "marker " << i;
      EXPECT_NEAR(lines_[i].To.x, targets[i], 1e-9) << "marker " << i;
    }
  }
  EXPECT_EQ(lines_.size(), 2u) << "the point alone draws its ladder and its marker once";
  // Then one marker for each metre of reversing: from the datum at 4 m.
  lines_.clear();
  ASSERT_EQ(DrawSightLines(&context_, &sub_, reverse, nullptr, nullptr), 1);
  ASSERT_GE(lines_.size(), 3u);
  EXPECT_NEAR(lines_[2].From.x, 5, 1e-9);
  EXPECT_NEAR(lines_[2].To.x, 2 - 7, 1e-9);
}

TEST_F(SightLinesTest, CornersOrAnOffsetMakeTwoLinesPerMarker) {
  PathHeader* path = Driven({{0, 20}});
  sub_.SpacedOutlineNominalDistance = 100000000;
  sub_.ForwardsTravelDistance = 5000000;
  struct Case {
    const char* name;
    int32_t flags;
    int32_t offset;
    int32_t verticalClearance;
    size_t lines;
    double halfSpread;  // sideways distance of each end from the axis
  };
  const Case cases[] = {{"neither", 0, 0, 0, 1, 0},
                        {"an offset", 0, 500000, 0, 2, 0.5},
                        {"corners", 0x1, 0, 0, 2, 1.25},
                        {"corners and an offset", 0x1, 500000, 0, 2, 1.75},
                        {"vertical clearance ignores both", 0x1, 500000, 1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lines_.clear();
    sub_.DisplayFlags = c.flags;
    sub_.AdditionalOffset = c.offset;
    path->VerticalClearance = c.verticalClearance;
    ASSERT_EQ(DrawAt(FirstPoint(path)), 1);
    ASSERT_EQ(lines_.size(), c.lines);
    // The path runs along x: the ends lie off it by the spread.
    const double axisY = FirstPoint(path)->Location[0].y;
    for (const Line& line : lines_) EXPECT_NEAR(std::fabs(line.To.y - axisY), c.halfSpread, 1e-6);
  }
  path->VerticalClearance = 0;
}

// The leading end is the further of the body's and the overall extent
// along the unit (the front's smaller x, the rear's larger), and the corners
// lie at the further of the body's side and half the wider of the two
// widths. Here the body reaches 1.5 m ahead of the datum and 7 m behind it,
// the overall 1 m and 7.5 m; the body's sides 1.2 m left and 2 m right, the
// widths 2.5 m and 3 m (half the wider: 1.5 m). Heading pi: x runs
// rearwards, y to the right.
TEST_F(SightLinesTest, TheLeadingEndTakesTheFurthestExtents) {
  struct Case {
    const char* name;
    int32_t reverse;
    double endX;         // of both lines' ends
    double leftY, rightY;
  };
  const Case cases[] = {{"forwards, 5 m on from the start", 0, 5 + 1.5, -1.5, 2},
                        {"reversing, 2 m back from the cusp", 1, 3 - 7.5, -1.5, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lines_.clear();
    PathHeader* path = c.reverse ? Driven({{0, 5}, {0, 5, kReverse}}) : Driven({{0, 20}});
    SpineUnit& u = SpineUnitsOf(path->SpineVehicle)[0];
    u.BodyMinX = -1.5;
    u.OverallMinX = -1;
    u.BodyMaxX = 7;
    u.OverallMaxX = 7.5;
    u.BodyMaxY = 1.2;
    u.BodyMinY = -2;
    u.OverallWidth = 2.5;
    u.BodyWidth = 3;
    sub_.SpacedOutlineNominalDistance = 100000000;
    sub_.ForwardsTravelDistance = 5000000;
    sub_.ReverseTravelDistance = 2000000;
    sub_.DisplayFlags = 0x1;
    PathPoint* at = c.reverse ? NextSection(FirstSection(path))->StartPoint : FirstPoint(path);
    ASSERT_EQ(DrawAt(at), 1);
    ASSERT_EQ(lines_.size(), 2u);
    EXPECT_NEAR(lines_[0].To.x, c.endX, 1e-9);
    EXPECT_NEAR(lines_[0].To.y, c.leftY, 1e-9);
    EXPECT_NEAR(lines_[1].To.x, c.endX, 1e-9);
    EXPECT_NEAR(lines_[1].To.y, c.rightY, 1e-9);
  }
  sub_.DisplayFlags = 0;
}

TEST_F(SightLinesTest, TheEyeIsTheDriversWhenAskedOrOnAVerticalClearancePath) {
  PathHeader* path = Driven({{0, 20}});
  sub_.SpacedOutlineNominalDistance = 100000000;
  sub_.ForwardsTravelDistance = 5000000;
  SpineVehicle* spine = path->SpineVehicle;
  ASSERT_EQ(spine->SteeredSpineUnit, 0);
  spine->PilotOffsetX = 0.5;
  spine->PilotOffsetY = 0.75;
  const UnitLocation& at = UnitLocationsOf(FirstPoint(path))[0];
  const double c = std::cos(at.Angle), s = std::sin(at.Angle);
  const sPoint eye{at.Point.x + 0.5 * c - 0.75 * s, at.Point.y + 0.5 * s + 0.75 * c, 0};
  struct Case {
    const char* name;
    int32_t flags;
    int32_t verticalClearance;
  };
  const Case cases[] = {{"eye flag", 0x2, 0}, {"vertical clearance", 0, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    lines_.clear();
    sub_.DisplayFlags = k.flags;
    path->VerticalClearance = k.verticalClearance;
    ASSERT_EQ(DrawAt(FirstPoint(path)), 1);
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_NEAR(lines_[0].From.x, eye.x, 1e-9);
    EXPECT_NEAR(lines_[0].From.y, eye.y, 1e-9);
  }
  path->VerticalClearance = 0;
}

}  // namespace
