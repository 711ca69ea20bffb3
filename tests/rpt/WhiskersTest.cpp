// Steering whiskers of a dragged path: which whiskers the settings and the
// vehicle allow, in which order and with which envelope side, the largest
// whisker steering of an articulated vehicle, and that the dragged path and
// the internal report are left as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "CaptureSink.h"
#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "GlobalVariables.h"
#include "LibraryBuilder.h"
#include "PathBuilder.h"
#include "PathModel.h"
#include "Paths.h"
#include "Reports.h"
#include "Slots.h"
#include "SystemSettings.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Lists.h"
#include "lib_geom.h"
#include "rpt/RPT_Whiskers.h"

namespace {

using testing_support::CaptureSink;

// What the report pipeline was asked to draw for one whisker.
struct Drawn {
  int32_t kind;
  int32_t direction;  // of the whisker's section
  int32_t turn;
  int32_t sides;
  int32_t forward, reverse;
  double steering;
  int64_t stamp;
  int32_t steps;
  bool temporary;  // drawn for a path other than the dragged one
  int32_t envelopeRGB;
  int32_t offsetOn;
  int32_t offset;
  int32_t discreteOn;    // the sub-report's own discrete outlines, as drawn
  int32_t outlineFlags;  // its DiscreteOutlineFlags, as drawn
};

std::vector<Drawn> drawn;
PathHeader* dragged = nullptr;
testing_support::FakeServices* services = nullptr;
bool abortOnDraw = false;

int32_t RecordSubReport(DoFuncData* context, ShapeOutlineExtents*, int32_t, MainReport*, SubReport_Header*,
                        SubReport_Header* subReport) {
  if (context->Abort) return 0;  // as the pipeline answers an aborted drawing
  auto* path = static_cast<PathHeader*>(context->CoreObject);
  const PathSection* section = context->FirstSection;
  int32_t steps = 0;
  for (const PathPoint* p = FirstPoint(path); p; p = NextPoint(p)) steps += p->Section == section ? 1 : 0;
  const auto* loci = static_cast<SubReport_OutlineWithLoci*>(subReport);
  drawn.push_back({subReport->Header.StructID, section ? section->Direction : -1, context->WhiskerTurn,
                   context->EnvelopeSides, context->HasForwardSections, context->HasReverseSections,
                   section ? section->RequestedSteeringAngle : 0, path->ChangeStamp, steps, path != dragged,
                   loci->Envelopes.EnvelopeAttributes.Attributes[0].RGB,
                   loci->Envelopes.EnvelopeOffset1Attributes.ReportFlags & 1, loci->Envelopes.EnvelopeOffset1,
                   subReport->DiscreteOutlineAttributes.ReportFlags & 1, subReport->DiscreteOutlineFlags});
  ++services->counter;  // time passes between whiskers
  if (abortOnDraw) context->Abort = 1;
  return 1;
}

class WhiskersTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_.emplace();
    library_.emplace();
    truck_ = library_builder::AddRigidTruck(*library_).Vehicle;
    artic_ = library_builder::AddTractorSemiTrailer(*library_).Vehicle;
    drawn.clear();
    services = &services_;
    abortOnDraw = false;
    StoreSlot<slot::ProcessSubReport>(Settings, RecordSubReport);
    sink_.Attach(&context_);
  }
  void TearDown() override {
    drawing_.reset();
    library_.reset();
    EngineTest::TearDown();
  }
  SystemSettings& System() { return Settings->ActiveSystemSettings; }
  PathHeader* Dragged(const ObjectMapEntry* vehicle) {
    PathHeader* path = drawing_->NewPath(*library_, vehicle);
    EXPECT_NE(path, nullptr);
    EXPECT_EQ(testing_support::DrivePath(path, {{0.1, 20}, {-0.1, 15}}), 1);
    dragged = path;
    context_.CoreObject = path;
    return path;
  }
  int32_t PolyLines() const {
    int32_t n = 0;
    for (const std::string& line : sink_.Lines()) n += line.rfind("7 poly", 0) == 0 ? 1 : 0;
    return n;
  }

  std::optional<testing_support::PathDrawing> drawing_;
  std::optional<library_builder::Library> library_;
  ObjectMapEntry* truck_ = nullptr;
  ObjectMapEntry* artic_ = nullptr;
  DoFuncData context_;
  CaptureSink sink_;
};

TEST_F(WhiskersTest, TheSettingsChooseTheEndsAndTheFractionsThePairs) {
  struct Case {
    const char* name;
    int32_t show;
    int32_t end1, end2;
    std::vector<int32_t> directions;  // of the end whiskers, in order
    int32_t sectionStartLines;
  };
  const Case cases[] = {
      {"defaults", 0, -80000, 100000, {}, 0},
      {"front", 1, -80000, 100000, {0, 0}, 2},
      {"rear", 2, -80000, 100000, {1, 1}, 2},
      {"both ends", 3, -80000, 100000, {0, 0, 1, 1}, 2},
      {"two fractions", 1, 50000, 100000, {0, 0, 0, 0}, 2},
      {"one fraction twice", 1, 100000, 100000, {0, 0}, 2},
      {"fractions beyond the full lock", 1, 150000, 100000, {0, 0}, 2},
      {"negative fractions", 3, -80000, -1, {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = Dragged(truck_);
    System().CatsWhiskersShow = c.show;
    System().CatsWhiskersSectionEndPercent1 = c.end1;
    System().CatsWhiskersSectionEndPercent2 = c.end2;
    drawn.clear();
    sink_ = CaptureSink();
    sink_.Attach(&context_);
    ASSERT_EQ(DrawWhiskers(&context_), 1);
    std::vector<int32_t> directions;
    for (const Drawn& d : drawn) directions.push_back(d.direction);
    EXPECT_EQ(directions, c.directions);
    EXPECT_EQ(PolyLines(), c.sectionStartLines);
    for (size_t i = 0; i < drawn.size(); ++i) {
      const Drawn& d = drawn[i];
      SCOPED_TRACE(i);
      EXPECT_TRUE(d.temporary);
      EXPECT_EQ(d.kind, kSubReportOutlineWithLoci);
      EXPECT_EQ(d.turn, i % 2 == 0 ? 1 : 0);
      // Side 3 alone for a front whisker turning one way or a rear one the
      // other, side 2 alone otherwise.
      EXPECT_EQ(d.sides, (d.turn == 1) == (d.direction == 0) ? 1 : 2);
      // And steered to that side: minus at the front and plus at the rear
      // for the turn flag 1.
      EXPECT_NE(d.steering, 0);
      EXPECT_EQ(d.steering > 0, (d.turn == 1) == (d.direction == 1));
      EXPECT_EQ(d.forward, d.direction == 0 ? 1 : 0);
      EXPECT_EQ(d.reverse, d.direction == 1 ? 1 : 0);
      EXPECT_GT(d.steps, 1);
      if (i > 0) {
        EXPECT_GT(d.stamp, drawn[i - 1].stamp);
      }
    }
    if (drawn.size() == 4 && c.end1 > 0) {  // the full-lock pair first
      EXPECT_GT(std::fabs(drawn[0].steering), std::fabs(drawn[2].steering) * 1.5);
    }
    EXPECT_EQ(context_.EnvelopeSides, 0);
    drawing_->Drop(path);
  }
}

// A section-start whisker is the line its trial drive takes from the start
// of the last section: from the vehicle's front reference point when that
// section drives forwards, from its rear one when it reverses.
TEST_F(WhiskersTest, SectionStartWhiskersLeaveFromTheEndThatLeads) {
  library_builder::RigidTruckDimensions dims;
  dims.BodyFront = -1400000;
  dims.BodyLength = 9000000;
  dims.BodyWidth = 2500000;
  const ObjectMapEntry* bodied = library_builder::AddRigidTruck(*library_, dims).Vehicle;
  for (int32_t direction : {kForwards, kReverse}) {
    SCOPED_TRACE(direction);
    PathHeader* path = drawing_->NewPath(*library_, bodied);
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(testing_support::DrivePath(path, {{0.1, 20}, {-0.1, 15, direction}}), 1);
    dragged = path;
    context_.CoreObject = path;
    System().CatsWhiskersShow = 1;
    System().CatsWhiskersSectionEndShow = 0;
    drawn.clear();
    sink_ = CaptureSink();
    sink_.Attach(&context_);
    ASSERT_EQ(DrawWhiskers(&context_), 1);
    const PathPoint* at = LastSection(path)->StartPoint;
    ASSERT_GT(Distance2D(&at->Location[kForwards], &at->Location[kReverse]), 5);
    const sPoint& from = at->Location[direction];
    const std::string start = "7 poly (" + testing_support::Rounded(from.x) + "," +
                              testing_support::Rounded(from.y) + "," + testing_support::Rounded(from.z) + ") ";
    int32_t lines = 0;
    for (const std::string& line : sink_.Lines()) {
      if (line.rfind("7 poly", 0) != 0) continue;
      ++lines;
      EXPECT_EQ(line.rfind(start, 0), 0u) << line;
    }
    EXPECT_EQ(lines, 2);
    System().CatsWhiskersSectionEndShow = 1;
    drawing_->Drop(path);
  }
}

TEST_F(WhiskersTest, SectionStartWhiskersAtFullLockTakeTheErroredColourAndTheOthersThePathColourAt75Percent) {
  // Fractions 50000 and 100000 from the start of a last section driven
  // forwards: the full-lock pair in 75 % of the errored-path colour (200 to
  // 150 a channel), then the half-lock pair in 75 % of the path colour
  // (100 to 75). The dragged path's own colours stay.
  PathHeader* path = Dragged(truck_);
  ASSERT_EQ(LastSection(path)->Direction, kForwards);
  path->Graphics.ErroredPathAttributes.Attributes[0].RGB = 0xC8C8C8;
  path->Graphics.PathAttributes.Attributes[0].RGB = 0x646464;
  System().CatsWhiskersShow = 1;
  System().CatsWhiskersSectionEndShow = 0;
  System().CatsWhiskersSectionStartPercent1 = 50000;
  System().CatsWhiskersSectionStartPercent2 = 100000;
  sink_ = CaptureSink();
  sink_.Attach(&context_);
  ASSERT_EQ(DrawWhiskers(&context_), 1);
  std::vector<std::string> colours;
  for (const std::string& line : sink_.Lines()) {
    if (line.rfind("7 poly", 0) != 0) continue;
    const size_t at = line.find(" rgb=");
    ASSERT_NE(at, std::string::npos);
    colours.push_back(line.substr(at + 5, line.find(' ', at + 5) - at - 5));
  }
  const std::vector<std::string> expected = {"0x969696", "0x969696", "0x4b4b4b", "0x4b4b4b"};
  EXPECT_EQ(colours, expected);
  EXPECT_EQ(path->Graphics.ErroredPathAttributes.Attributes[0].RGB, 0xC8C8C8);
  EXPECT_EQ(path->Graphics.PathAttributes.Attributes[0].RGB, 0x646464);
  System().CatsWhiskersSectionEndShow = 1;
  System().CatsWhiskersSectionStartPercent1 = -80000;
  System().CatsWhiskersSectionStartPercent2 = 100000;
  drawing_->Drop(path);
}

TEST_F(WhiskersTest, ALastSectionOfOneStepHasSectionStartWhiskers) {
  // The last section's points: the one it starts from and its own steps
  // (the step length is 0.25 m): one point alone draws none, two draw a pair.
  struct Case {
    const char* name;
    double length;
    bool noSteps;
    int32_t lines;
  };
  const Case cases[] = {{"no step", 0.25, true, 0}, {"one step", 0.25, false, 2}, {"two steps", 0.5, false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = drawing_->NewPath(*library_, truck_);
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(testing_support::DrivePath(path, {{0.1, 20}, {-0.1, c.length}}), 1);
    if (c.noSteps) CreatePathSection(path, nullptr, nullptr);
    dragged = path;
    context_.CoreObject = path;
    System().CatsWhiskersShow = 1;
    System().CatsWhiskersSectionEndShow = 0;
    sink_ = CaptureSink();
    sink_.Attach(&context_);
    ASSERT_EQ(DrawWhiskers(&context_), 1);
    EXPECT_EQ(PolyLines(), c.lines);
    System().CatsWhiskersSectionEndShow = 1;
    drawing_->Drop(path);
  }
}

TEST_F(WhiskersTest, VehiclesAndPathsThatAllowNoWhiskers) {
  struct Case {
    const char* name;
    bool articulatedTwice;
    int32_t vertical;
    int32_t arrangement;  // 0: as built
    bool unsteered;
    bool emptyLastSection;
    size_t endWhiskers;
    int32_t sectionStartLines;
  };
  const Case cases[] = {
      {"three units: front only", true, 0, 0, false, false, 2, 2},
      {"last section without steps", false, 0, 0, false, true, 4, 0},
      {"vertical clearance", false, 1, 0, false, false, 0, 0},
      {"arrangement 0x4", false, 0, 0x5, false, false, 0, 0},
      {"arrangement 0x8", false, 0, 0x9, false, false, 0, 0},
      {"no steered unit", false, 0, 0, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = c.articulatedTwice ? Dragged(library_builder::AddTractorTwoSemiTrailers(*library_).Vehicle)
                                          : Dragged(truck_);
    path->VerticalClearance = c.vertical;
    if (c.arrangement) path->SpineVehicle->ArrangementCode = c.arrangement;
    if (c.unsteered) path->SpineVehicle->SteeredSpineUnit = -1;
    if (c.emptyLastSection) CreatePathSection(path, nullptr, nullptr);
    System().CatsWhiskersShow = 3;
    drawn.clear();
    sink_ = CaptureSink();
    sink_.Attach(&context_);
    ASSERT_EQ(DrawWhiskers(&context_), 1);
    EXPECT_EQ(drawn.size(), c.endWhiskers);
    for (const Drawn& d : drawn) EXPECT_EQ(d.direction, c.articulatedTwice ? 0 : d.direction);
    EXPECT_EQ(PolyLines(), c.sectionStartLines);
    drawing_->Drop(path);
  }
}

TEST_F(WhiskersTest, TheDraggedPathAndTheInternalReportAreLeftAsTheyWere) {
  PathHeader* path = Dragged(artic_);
  System().CatsWhiskersShow = 3;
  System().DriveShowReportAOutlinesFlags = 0x1 | 0x4;
  System().ClearanceDistance = 500000;
  auto* reference = static_cast<SubReport_OutlineWithLoci*>(Settings->InternalSubReports[kInternalOutline2]);
  auto* chassis = static_cast<SubReport_Chassis*>(Settings->InternalSubReports[kInternalChassis]);
  ASSERT_NE(reference, nullptr);
  ASSERT_NE(chassis, nullptr);
  reference->Envelopes.EnvelopeAttributes.Attributes[0].RGB = 0xC8C8C8;
  // Both with their discrete outlines on, and neither with bit 0x20.
  reference->DiscreteOutlineAttributes.ReportFlags |= 1;
  chassis->DiscreteOutlineAttributes.ReportFlags |= 1;
  reference->DiscreteOutlineFlags = 0x8;
  chassis->DiscreteOutlineFlags = 0x8;
  const SubReport_OutlineWithLoci referenceBefore = *reference;
  const SubReport_Chassis chassisBefore = *chassis;
  const PathPoint* last = LastPoint(path);
  const sPoint lastPoint = last->Location[0];
  const int32_t sections = CountLListElements(&path->Sections);
  const int32_t points = CountLListElements(&path->Points);
  PathSection* firstSection = FirstSection(path);
  context_.FirstSection = firstSection;

  ASSERT_EQ(DrawWhiskers(&context_), 1);
  ASSERT_FALSE(drawn.empty());
  bool sawChassis = false, sawRear = false;
  for (const Drawn& d : drawn) {
    sawChassis |= d.kind == kSubReportChassis;
    sawRear |= d.direction == kReverse && d.steps > 1;  // the pair reversed by its articulation
    if (d.kind == kSubReportOutlineWithLoci) {
      EXPECT_EQ(d.envelopeRGB, DimRGBColour(0xC8C8C8, 66));
    }
    EXPECT_EQ(d.offsetOn, 1);
    EXPECT_EQ(d.offset, 500000);
    // A whisker shows the envelope alone: the discrete outlines are off
    // while it draws, and only the reference outline takes bit 0x20.
    EXPECT_EQ(d.discreteOn, 0);
    EXPECT_EQ(d.outlineFlags, d.kind == kSubReportOutlineWithLoci ? 0x8 | 0x20 : 0x8);
  }
  EXPECT_TRUE(sawChassis);
  EXPECT_TRUE(sawRear);
  EXPECT_EQ(context_.CoreObject, path);
  EXPECT_EQ(context_.FirstSection, firstSection);
  EXPECT_EQ(path->SuppressStatusText, 0);
  EXPECT_EQ(CountLListElements(&path->Sections), sections);
  EXPECT_EQ(CountLListElements(&path->Points), points);
  EXPECT_EQ(LastPoint(path), last);
  EXPECT_EQ(LastPoint(path)->Location[0].x, lastPoint.x);
  EXPECT_EQ(reference->DiscreteOutlineFlags, referenceBefore.DiscreteOutlineFlags);
  EXPECT_EQ(reference->DiscreteOutlineAttributes.ReportFlags, referenceBefore.DiscreteOutlineAttributes.ReportFlags);
  EXPECT_EQ(reference->Envelopes.EnvelopeAttributes.Attributes[0].RGB, 0xC8C8C8);
  EXPECT_EQ(reference->Envelopes.EnvelopeOffset1, referenceBefore.Envelopes.EnvelopeOffset1);
  EXPECT_EQ(reference->Envelopes.EnvelopeOffset1Attributes.ReportFlags,
            referenceBefore.Envelopes.EnvelopeOffset1Attributes.ReportFlags);
  EXPECT_EQ(chassis->DiscreteOutlineFlags, chassisBefore.DiscreteOutlineFlags);
  EXPECT_EQ(chassis->DiscreteOutlineAttributes.ReportFlags & 1, 1);
  EXPECT_EQ(chassis->Envelopes.EnvelopeOffset1Attributes.Attributes[1].RGB,
            chassisBefore.Envelopes.EnvelopeOffset1Attributes.Attributes[1].RGB);

  // An abort after the first whisker ends the drawing but still puts
  // everything back (and frees the temporary path).
  abortOnDraw = true;
  drawn.clear();
  EXPECT_EQ(DrawWhiskers(&context_), 0);
  EXPECT_EQ(drawn.size(), 1u);
  EXPECT_EQ(context_.CoreObject, path);
  EXPECT_EQ(context_.FirstSection, firstSection);
  EXPECT_EQ(path->SuppressStatusText, 0);
}

TEST_F(WhiskersTest, ThePathsCopyOfTheSettingsFollowsTheSystemForProducts1And6OrWhileItHasNone) {
  // The path's copy says "no whiskers"; the system says the front pair.
  struct Case {
    const char* name;
    int32_t product;
    uint8_t initialised;
    int32_t show;  // the path's copy afterwards
    size_t whiskers;
  };
  const Case cases[] = {
      {"product 1", 1, 1, 1, 2},
      {"product 6", 6, 1, 1, 2},
      {"another product keeps its copy", 2, 1, 0, 0},
      {"another product, no copy yet", 2, 0, 1, 2},
  };
  const int32_t product = Settings->HostProductCode;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = Dragged(truck_);
    Settings->HostProductCode = c.product;
    System().CatsWhiskersShow = 1;
    System().CatsWhiskersSectionStartShow = 0;
    path->Whiskers = PathWhiskerSettings{};
    path->Whiskers.Initialised = c.initialised;
    drawn.clear();
    ASSERT_EQ(DrawWhiskers(&context_), 1);
    EXPECT_EQ(path->Whiskers.Show, c.show);
    EXPECT_EQ(path->Whiskers.Initialised, 1);
    EXPECT_EQ(drawn.size(), c.whiskers);
    System().CatsWhiskersSectionStartShow = 1;
    drawing_->Drop(path);
  }
  Settings->HostProductCode = product;
}

TEST_F(WhiskersTest, AnEndWhiskerNeedsAFullLockRadiusOfAtLeastFourTenthsOfTheVehiclesWidth) {
  // 1.25 times the radius at full lock against half the width 2.5 m: a
  // radius of exactly 1 m still draws, 1 micrometre less does not.
  struct Case {
    double radius;
    size_t drawn;
  };
  PathHeader* path = Dragged(truck_);
  System().DriveShowReportAOutlinesFlags = 0x1;
  path->SpineVehicle->OverallWidth = 2500000;
  CalculatedModelMode* mode = LastModel(path)->Modes[kForwards];
  const double radius = mode->MinCenterLineRadius;
  for (const Case& c : {Case{1000000, 1}, Case{999999, 0}, Case{1000001, 1}}) {
    SCOPED_TRACE(c.radius);
    mode->MinCenterLineRadius = c.radius;
    drawn.clear();
    EXPECT_EQ(DrawWhisker(&context_, path, 0, 1, 0, 1.0), 1);
    EXPECT_EQ(drawn.size(), c.drawn);
  }
  mode->MinCenterLineRadius = radius;
  drawing_->Drop(path);
}

// The drag-report flag word picks the sub-reports an end whisker draws:
// bit 0x1 the reference outline with loci, bit 0x4 the chassis, in that
// order; neither bit draws none.
TEST_F(WhiskersTest, TheDragReportFlagsPickTheSubReportsOfAnEndWhisker) {
  struct Case {
    int32_t flags;
    std::vector<int32_t> kinds;
  };
  const Case cases[] = {{0x0, {}},
                        {0x1, {kSubReportOutlineWithLoci}},
                        {0x4, {kSubReportChassis}},
                        {0x5, {kSubReportOutlineWithLoci, kSubReportChassis}},
                        {0x2, {}}};
  PathHeader* path = Dragged(truck_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    System().DriveShowReportAOutlinesFlags = c.flags;
    drawn.clear();
    EXPECT_EQ(DrawWhisker(&context_, path, 0, 1, 0, 1.0), 1);
    std::vector<int32_t> kinds;
    for (const Drawn& d : drawn) kinds.push_back(d.kind);
    EXPECT_EQ(kinds, c.kinds);
  }
  drawing_->Drop(path);
}

TEST_F(WhiskersTest, TheLargestWhiskerSteeringKeepsTheTrailerWithinItsLimit) {
  PathHeader* truck = drawing_->NewPath(*library_, truck_);
  ASSERT_NE(truck, nullptr);
  PathSection* section = CreatePathSection(truck, nullptr, nullptr);
  EXPECT_EQ(MaxWhiskerSteeringAngle(truck, section),
            RestrictRequestedSteeringAngle(truck, section->Model, section, 0, 0, 0, 1, 1.0));

  PathHeader* artic = drawing_->NewPath(*library_, artic_);
  ASSERT_NE(artic, nullptr);
  section = CreatePathSection(artic, nullptr, nullptr);
  UnitLocation* at = UnitLocationsOf(FirstPoint(artic));
  at[0].EFCutInPtOffset = 4.2;
  at[1].EFCutInPtOffset = 9;
  SpineUnitOf(artic, 0)->RearCouplingOffset = 3.6;
  SpineUnitOf(artic, 1)->MaxArticulationAngle = std::numbers::pi / 3;
  FirstModel(artic)->LimitArticMode = 0;
  ASSERT_GT(RestrictRequestedSteeringAngle(artic, section->Model, section, 0, 0, 0, 1, 1.0), 0.4);
  EXPECT_NEAR(MaxWhiskerSteeringAngle(artic, section), 0.99 * std::atan(4.2 / std::sqrt(108 - 0.36)), 1e-9);
  EXPECT_NEAR(0.99 * std::atan(4.2 / std::sqrt(108 - 0.36)), 0.380808, 1e-6);

  // Reversing the pair steers the trailer's articulation: with the whisker
  // steering theta above, R = 4.2 / tan(theta), e = sqrt(0.6^2 + R^2), and
  // three quarters of asin(9 / e), times the fraction, negated for the turn
  // flag 0; reversing in drive mode 1 for 2.5 (4 from a section start)
  // vehicle lengths.
  const double theta = 0.99 * std::atan(4.2 / std::sqrt(108 - 0.36));
  const double R = 4.2 / std::tan(theta);
  const double articulation = 0.75 * std::asin(9 / std::sqrt(0.36 + R * R));
  EXPECT_NEAR(articulation, 0.771329, 1e-6);
  struct Case {
    int32_t turn, sectionStart;
    double fraction;
    int32_t stopFlags;
    double lengths;
  };
  for (const Case& c : {Case{1, 0, 1.0, 1, 2.5}, Case{0, 0, 0.5, 1, 2.5}, Case{1, 1, 0.5, 65, 4}}) {
    SCOPED_TRACE(c.turn * 10 + c.sectionStart);
    PathSection* whisker = CreatePathSection(artic, nullptr, nullptr);
    ASSERT_EQ(SetupWhiskerSection(artic, whisker, 1, c.turn, c.sectionStart, c.fraction), 1);
    EXPECT_NEAR(whisker->RequestedSteeringAngle, (c.turn ? 1 : -1) * c.fraction * articulation, 1e-9);
    EXPECT_EQ(whisker->Direction, kReverse);
    EXPECT_EQ(whisker->DriveMode, 1);
    EXPECT_EQ(whisker->StopFlags, c.stopFlags);
    EXPECT_DOUBLE_EQ(whisker->RequestedLengthInDU, c.lengths * artic->SpineVehicle->OverallLength);
    PathDropSection(artic, whisker, 0);
  }

  // A tractor without cut-in gives no angle: no whisker, and nothing driven.
  at[0].EFCutInPtOffset = 0;
  const int32_t points = CountLListElements(&artic->Points);
  EXPECT_EQ(SetupWhiskerSection(artic, section, 1, 1, 0, 1.0), -1);
  EXPECT_EQ(CountLListElements(&artic->Points), points);
}

}  // namespace
