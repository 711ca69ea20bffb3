// Putting outline models into the drawing along a path: outlines at steps
// and their spacing, runs of either direction, the fast-drawing walkers,
// loci, the envelope pass and the path line with its number labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CaptureSink.h"
#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "EnvelopeFixture.h"
#include "OutlineTestSupport.h"
#include "SectionedPathFixture.h"
#include "rpt/RPT_OutlinePlacement.h"
#include "tests/drv/PathTestSupport.h"

namespace {

using sectioned_path::FirstXs;
using sectioned_path::kMetre;
using sectioned_path::Leg;
using sectioned_path::Model;
using sectioned_path::SectionedPath;
using testing_support::CaptureSink;

// A drawing context with a capture sink and a block whose forward
// attributes draw in 0xF0 and reverse ones in 0x0F.
class PathPlacementTest : public testing_support::EngineTest {
 protected:
  // Attribute slot 0 serves forward runs and slot 1 reverse ones; the two colours differ so that a
  // captured line shows which slot it was drawn with. ReportFlags 1 is the plain line setting,
  // which the label test overwrites case by case.
  void SetUp() override {
    EngineTest::SetUp();
    block_.ReportFlags = 1;
    block_.Attributes[0].RGB = 0xF0;
    block_.Attributes[1].RGB = 0x0F;
  }
  // A fresh context for the path, drawing with the test block.
  DoFuncData& Context(const SectionedPath& path) {
    // Each call replaces the context and the sink, so a reference from an earlier call is dead
    // afterwards and the lines captured so far are gone. Tests that call this twice must finish
    // their checks on the first drawing before the second call.
    context_ = std::make_unique<DoFuncData>();
    sink_ = CaptureSink();
    sink_.Attach(context_.get());
    path.Prepare(context_.get());
    // The context borrows block_, so a test may still change the block after this call and the
    // drawing will see it.
    context_->Attributes = &block_;
    return *context_;
  }
  // Cuts the text between "rgb=" and the next space out of each captured line, in drawing order:
  // "... rgb=0xf0 ..." gives "0xf0". The 4 is the length of "rgb=". Each line must contain that
  // field, as a failed find is not handled.
  std::vector<std::string> Colours() const {
    std::vector<std::string> colours;
    for (const std::string& line : sink_.Lines()) {
      const size_t at = line.find("rgb=");
      colours.push_back(line.substr(at + 4, line.find(' ', at) - at - 4));
    }
    return colours;
  }
  ReportAttribDetails block_{};
  std::unique_ptr<DoFuncData> context_;
  CaptureSink sink_;
};

// Compares as numbers because the values are text: by characters "19.9" would come before "9.9".
// The list is taken by value, so the caller's order is kept.
std::vector<std::string> SortedByValue(std::vector<std::string> xs) {
  std::sort(xs.begin(), xs.end(), [](const std::string& a, const std::string& b) { return std::stod(a) < std::stod(b); });
  return xs;
}

// A marker at the unit's position: its first vertex drawn (its last stored)
// shows where it was drawn.
ShapeOutlines* Marker(Model& model, int32_t calcOnly = 0) {
  // The last vertex sits on the unit's own origin, so the first x drawn equals the path position
  // in metres. The vertex at -1 only gives the element some length.
  model.Add({{-1, 0, 0}, {0, 0, 0}}, calcOnly);
  return model.Finish();
}

TEST_F(PathPlacementTest, SpacedOutlinesFallAtStoredPointsOrExactlyAtEachSpacing) {
  struct Case {
    const char* Name;
    double Metres, Step;
    // Mode 1 draws at stored points and mode 2 interpolates between them; the fast-drawing test
    // also uses 0, which draws at each point.
    int32_t StepMode;
    std::vector<std::string> At;  // metres from the start
  };
  // Marks lie at multiples of the spacing less a hundredth of it: 9.9, 19.9 and 29.9 m for 10 m.
  // With points 0.7 m apart, mode 1 takes the first point past each mark: 9.8 is short of 9.9, so
  // 10.5 is drawn, then 20.3 and 30.1. The next mark, 39.9, lies beyond 35 m. On the 30 m path the
  // last mark is 29.9, which is why nothing is drawn at the end itself.
  const std::vector<Case> cases = {
      {"35 m, stored points beyond each 10 m less a hundredth", 35, 0.7, 1, {"10.5", "20.3", "30.1"}},
      {"35 m, interpolated", 35, 0.7, 2, {"9.9", "19.9", "29.9"}},
      {"30 m, interpolated: none at the end", 30, 0.5, 2, {"9.9", "19.9", "29.9"}},
      {"shorter than the spacing, stored", 9, 0.5, 1, {}},
      {"shorter than the spacing, interpolated", 9, 0.5, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Rounded rather than truncated, since a quotient such as 35 / 0.7 may come out just under 50
    // and would lose the last step.
    const int32_t steps = static_cast<int32_t>(std::lround(c.Metres / c.Step));
    SectionedPath path({{kForwards, steps}}, c.Step * kMetre);
    Model model;
    DoFuncData& context = Context(path);
    context.StepMode = c.StepMode;
    context.StepSpacing = 10 * kMetre;
    // A result of 1 means the placement ran to its end, even when nothing was due to be drawn, as
    // on the 9 m paths. An aborted drawing gives 0 and a context without attributes gives -1.
    EXPECT_EQ(PlaceReportOutlines(&context, Marker(model)), 1);
    // Sorted because this test is about positions; the order of drawing is checked by the tests
    // that follow.
    EXPECT_EQ(SortedByValue(FirstXs(sink_)), c.At);
  }
}

TEST_F(PathPlacementTest, EachRunDrawsOnceWithTheAttributesOfItsDirection) {
  // Forwards, back, forwards again: the walk along the whole path serves
  // every run of one direction, so the second forward run draws nothing more.
  SectionedPath path({{kForwards, 2}, {kReverse, 2}, {kForwards, 2}}, kMetre);
  Model model;
  model.Add({{-1, 0, 0}, {0, 0, 0}});
  // Lies at the same x as the first element, so where both are drawn the x appears twice in the
  // list, and where this one is left out it appears once.
  ShapePolyLine* forwardOnly = model.Add({{-1, 1, 0}, {0, 1, 0}});
  forwardOnly->DrawFlags = kDrawForwardOnly;
  DoFuncData& context = Context(path);
  EXPECT_EQ(PlaceReportOutlines(&context, model.Finish()), 1);
  // Drawn from the end back; the start point counts as forwards.
  // A forwards-only element needs a section, which the start point lacks.
  EXPECT_EQ(FirstXs(sink_), (std::vector<std::string>{"6", "6", "5", "5", "2", "2", "1", "1", "0", "4", "3"}));
  // Nine forward draws come first: both elements at 6, 5, 2 and 1, and one at 0. The two reverse
  // draws follow. A point where the direction changes takes the colour of the run that ends there,
  // so 2 is forward and 4 is reverse.
  EXPECT_EQ(Colours(), (std::vector<std::string>{"0xf0", "0xf0", "0xf0", "0xf0", "0xf0", "0xf0", "0xf0", "0xf0",
                                                 "0xf0", "0xf", "0xf"}));
  // The colour changes between passes, yet the caller must find its own attribute pointer in the
  // context afterwards.
  EXPECT_EQ(context.Attributes, &block_);
}

TEST_F(PathPlacementTest, FastDrawingWalksOutFromTheNextSectionsStart) {
  struct Case {
    const char* Name;
    int32_t Remembered;  // index of the remembered section
    int32_t StepMode;
    std::vector<std::string> At;  // in drawing order
  };
  // Four forward sections of 5 m, a point a metre.
  const std::vector<Case> cases = {
      {"forwards to the end of the next section, back to the remembered start, alternating", 1, 0,
       {"11", "10", "12", "9", "13", "8", "14", "7", "15", "6"}},
      {"each walker keeps its own spacing", 1, 1, {"12", "8"}},
      // Forwards at each multiple of 4 m, backwards 4 cm short of one.
      {"interpolated, each walker at its own spacing", 1, 2, {"12", "7.96"}},
      {"no next section: forwards only, to the end", 3, 0, {"16", "17", "18", "19", "20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Section i covers 5i to 5i + 5 m. With section 1 remembered the walkers part at 10 m, the
    // start of section 2: one goes up to 15, the other down to 6, because the point at 5 belongs
    // to section 0.
    SectionedPath path({{kForwards, 5}, {kForwards, 5}, {kForwards, 5}, {kForwards, 5}}, kMetre);
    path.path->HostData.FastDrawing = 1;
    Model model;
    DoFuncData& context = Context(path);
    context.FirstSection = path.sections[static_cast<size_t>(c.Remembered)];
    // The range ends two sections after the remembered one, so it holds that section and the next.
    // For index 1 the end is section 3; for index 3 it would be 5, past the four sections, so the
    // end is null and the walk runs to the end of the path.
    const size_t end = static_cast<size_t>(c.Remembered) + 2;
    context.EndSection = end < path.sections.size() ? path.sections[end] : nullptr;
    context.StepMode = c.StepMode;
    // Marks count from the start of the path, not from where the walkers part. Between 5 and 15 m
    // that leaves 12 for the forward walker and 8 for the backward one; 4 and 16 fall outside.
    context.StepSpacing = 4 * kMetre;
    EXPECT_EQ(PlaceReportOutlines(&context, Marker(model)), 1);
    EXPECT_EQ(FirstXs(sink_), c.At);
  }
}

TEST_F(PathPlacementTest, LociTraceEachDistinctVertexOverItsRun) {
  SectionedPath path({{kForwards, 3}, {kReverse, 2}}, kMetre);
  Model model;
  // The third vertex repeats the first and has no trace of its own.
  model.Add({{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}, 1);
  DoFuncData& context = Context(path);
  // The outline is marked for calculation only, so it is not drawn at each point; its vertices are
  // joined along the path instead. Two distinct vertices over two runs give four open lines. Both
  // runs include the point at 3 m, so the traces meet without a gap.
  EXPECT_EQ(PlaceReportOutlines(&context, model.Finish()), 1);
  // The unit heads along +x, so a vertex 1 m to the left of its rearward
  // heading lies at y = -1.
  const std::vector<std::string> expected = {
      "7 poly (0,-1000000,0) (1000000,-1000000,0) (2000000,-1000000,0) (3000000,-1000000,0) closed=0",
      "7 poly (0,0,0) (1000000,0,0) (2000000,0,0) (3000000,0,0) closed=0",
      "7 poly (3000000,-1000000,0) (4000000,-1000000,0) (5000000,-1000000,0) closed=0",
      "7 poly (3000000,0,0) (4000000,0,0) (5000000,0,0) closed=0",
  };
  // An assertion rather than an expectation, because the loop below indexes the captured lines by
  // the expected count.
  ASSERT_EQ(sink_.Lines().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(sink_.Lines()[i].substr(0, expected[i].size()), expected[i]);
  EXPECT_EQ(Colours(), (std::vector<std::string>{"0xf0", "0xf0", "0xf", "0xf"}));
}

TEST_F(PathPlacementTest, TheEnvelopePassDrawsTheEnvelopeAlone) {
  std::vector<envelope_fixture::Pose> poses;
  // Nine poses half a metre apart, from 0 to 4 m along x, without any turn.
  for (int32_t i = 0; i <= 8; ++i) poses.push_back(envelope_fixture::RigidPose(i * 0.5 * kMetre, 0, 0));
  envelope_fixture::SyntheticPath path(poses, kForwards, 0.5 * kMetre);
  envelope_fixture::Outline outline;  // calculation outlines, which the loci would trace
  outline.Add(0, envelope_fixture::Body());
  outline.Finish();
  DoFuncData context;
  CaptureSink sink;
  sink.Attach(&context);
  path.Prepare(&context);
  ReportAttribDetails* block = &path.Cache()->EnvelopeAttributes;
  block->ReportFlags = 1;
  context.Attributes = block;
  context.EnvelopeOn = 1;
  context.FirstSection = path.section;
  context.HasForwardSections = 1;
  EXPECT_EQ(PlaceReportOutlines(&context, outline.model), 1);
  // The pass must leave a base behind on the path, besides drawing its line.
  ASSERT_NE(path.Base(), nullptr);
  // A single closed line shows that the loci were left out: they would have added open lines for
  // the same outlines.
  ASSERT_EQ(sink.Lines().size(), 1u);
  EXPECT_NE(sink.Lines()[0].find("closed=1"), std::string::npos) << sink.Lines()[0];
  EXPECT_EQ(context.Attributes, block);
}

TEST_F(PathPlacementTest, ThePathLineFollowsTheReferenceLocationOfEachRunsDirection) {
  SectionedPath path({{kForwards, 2}, {kReverse, 1}}, kMetre);
  // Moves the second reference location 1 m aside at each point, so that y tells which location a
  // run followed: 0 for the forward run, -1 m for the reverse one.
  for (PathPoint* p = FirstPoint(path.path); p; p = NextPoint(p)) p->Location[1].y = -kMetre;
  DoFuncData& context = Context(path);
  context.PathLine = 1;
  // The path line needs no outline model, so null is passed here.
  EXPECT_EQ(PlaceReportOutlines(&context, nullptr), 1);
  const std::vector<std::string> expected = {
      "7 poly (0,0,0) (1000000,0,0) (2000000,0,0) closed=0 fill=0 unit=0 label=0 rgb=0xf0",
      "7 poly (2000000,-1000000,0) (3000000,-1000000,0) closed=0 fill=0 unit=0 label=0 rgb=0xf ",
  };
  ASSERT_EQ(sink_.Lines().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(sink_.Lines()[i].substr(0, expected[i].size()), expected[i]);

  // A path without sections draws its start point alone.
  SectionedPath unsectioned({}, kMetre);
  DoFuncData& bare = Context(unsectioned);
  bare.PathLine = 1;
  EXPECT_EQ(PlaceReportOutlines(&bare, nullptr), 1);
  ASSERT_EQ(sink_.Lines().size(), 1u);
  // 23 is the length of the compared text; the comparison leaves out the fields after it.
  EXPECT_EQ(sink_.Lines()[0].substr(0, 23), "7 poly (0,0,0) closed=0");
}

TEST_F(PathPlacementTest, NumberLabelsAreSpreadAlongThePathLine) {
  struct Case {
    const char* Name;
    // Bit 0x100 turns the labels on and by itself replaces the line; 0x200 added to it brings the
    // line back.
    int32_t Flags;
    int32_t Steps;  // of 1 m
    // The leading number of each captured line. The path line is a 7; each label gives a 5
    // followed by a 4, and the 4 carries the circle.
    std::vector<std::string> Kinds;
    std::vector<std::string> Circles;  // centres, metres
  };
  // The first label is due half a spacing in, the spacing being half the length on short paths and
  // 33 m on long ones. For 10 m the thresholds are 2.5 and 7.5, so with a point each metre the
  // labels land on 3 and 8. For 100 m they are 16.5, 49.5 and 82.5, giving 17, 50 and 83; the
  // next, 115.5, is past the end.
  const std::vector<Case> cases = {
      {"line only", 0x1, 10, {"7"}, {}},
      {"labels only, a short path: at a quarter and three quarters", 0x101, 10, {"5", "4", "5", "4"}, {"3", "8"}},
      {"line and labels", 0x301, 10, {"7", "5", "4", "5", "4"}, {"3", "8"}},
      {"a long path: every 33 m from 16.5 m", 0x101, 100, {"5", "4", "5", "4", "5", "4"}, {"17", "50", "83"}},
      // The sum must pass a threshold: 12 m are labelled past 3 m and 9 m.
      {"a sum equal to a threshold waits for the next point", 0x101, 12, {"5", "4", "5", "4"}, {"4", "10"}},
      // Up to 33 m the labels go at a quarter and three quarters; from 33 m
      // on they are 33 m apart, the first at 16.5 m.
      {"32 m: halves of 16 m", 0x101, 32, {"5", "4", "5", "4"}, {"9", "25"}},
      {"33 m: one spacing of 33 m", 0x101, 33, {"5", "4"}, {"17"}},
      {"34 m: one spacing of 33 m", 0x101, 34, {"5", "4"}, {"17"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SectionedPath path({{kForwards, c.Steps}}, kMetre);
    path.path->HostData.ID = 42;
    DrawingSettings settings{};
    settings.PathLabelHeight = 1;
    DoFuncData& context = Context(path);
    // The context holds a pointer to this local, so the settings must live until the drawing call
    // has returned.
    context.Settings = &settings;
    block_.ReportFlags = c.Flags;
    EXPECT_EQ(DrawPathLine(&context, path.sections[0], nullptr), 1);
    std::vector<std::string> kinds, circles;
    for (const std::string& line : sink_.Lines()) {
      kinds.push_back(line.substr(0, line.find(' ')));
      // The number after the first bracket is the centre's x; stod stops at the comma behind it.
      if (kinds.back() == "4")
        circles.push_back(testing_support::Rounded(std::stod(line.substr(line.find('(') + 1)) / kMetre));
    }
    EXPECT_EQ(kinds, c.Kinds);
    EXPECT_EQ(circles, c.Circles);
  }
}

TEST_F(PathPlacementTest, AnAbortAtTheFirstPrimitiveEndsThePlacement) {
  SectionedPath path({{kForwards, 3}, {kReverse, 3}}, kMetre);
  Model model;
  ShapeOutlines* marker = Marker(model);
  DoFuncData& context = Context(path);
  // Both the path line and the markers are due, so the abort has to stop more than one kind of
  // drawing.
  context.PathLine = 1;
  sink_.StopAt(1);
  EXPECT_EQ(PlaceReportOutlines(&context, marker), 0);
  // One call in total: after the sink's stop, neither the rest of the forward drawing nor the
  // reverse run reaches it.
  EXPECT_EQ(sink_.Calls(), 1);
  // Without attributes nothing is drawn.
  DoFuncData& bare = Context(path);
  bare.Attributes = nullptr;
  EXPECT_EQ(PlaceReportOutlines(&bare, marker), -1);
  // The sink was renewed together with the context, so an empty list here cannot be confused with
  // the aborted drawing above.
  EXPECT_TRUE(sink_.Lines().empty());
}

}  // namespace

namespace {

using sectioned_path::FirstXs;
using sectioned_path::kMetre;
using sectioned_path::Leg;
using sectioned_path::Model;
using sectioned_path::SectionedPath;
using testing_support::CaptureSink;

// Adds nothing to the fixture; it gives the tests for single chosen points a suite name of their
// own.
class DiscretePlacementTest : public PathPlacementTest {};

TEST_F(DiscretePlacementTest, EachFlagPicksItsPointsAndEachDirectionItsPass) {
  struct Case {
    const char* Name;
    // Bits that can be combined: 0x1400 is 0x1000 with 0x400 and draws the same points as 0x1000
    // alone, and 0x2400 likewise matches 0x2000.
    int32_t Flags;
    int32_t FreshAt;  // index of a section made fresh, or -1
    // In drawing order, so the reverse pass comes last. Requests read 100, 200, 400, 300 because
    // only the third section is reverse. Section starts stay in path order: 4 belongs to the
    // forward section before it, while 6 ends the reverse one and is drawn in the second pass.
    std::vector<std::string> At;
  };
  // Sections of 2 m: forwards (model 0), forwards (model 1), reverse
  // (model 1), forwards (model 0), asked to go to 100, 200, 300 and 400 m.
  // The forward pass draws first, then the reverse one.
  const std::vector<Case> cases = {
      {"first point", 0x100, -1, {"0"}},
      {"last point", 0x200, -1, {"8"}},
      {"each section's start; a start point belongs to the section before", 0x1000, -1, {"0", "2", "4", "6"}},
      {"where the direction changes", 0x400, -1, {"4", "6"}},
      {"direction changes give way to section starts", 0x1400, -1, {"0", "2", "4", "6"}},
      {"direction changes give way to section requests", 0x2400, -1, {"100", "200", "400", "300"}},
      {"start of a later drive model", 0x800, -1, {"2"}},
      {"a later drive model at the request before it", 0x80, -1, {"100"}},
      {"each section's request", 0x2000, -1, {"100", "200", "400", "300"}},
      {"requests stop at a fresh section", 0x2000, 2, {"100", "200"}},
      {"requests stop at a section without command", 0x2000, 1, {"100"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The requests lie hundreds of metres out while the path ends at 8 m, so a drawn x shows at
    // once whether it came from a request or from a path point.
    SectionedPath path({{kForwards, 2, 0, kCommandSteered, 0, {100 * kMetre, 0, 0}},
                        {kForwards, 2, 1, kCommandSteered, 0, {200 * kMetre, 0, 0}},
                        {kReverse, 2, 1, kCommandSteered, 0, {300 * kMetre, 0, 0}},
                        {kForwards, 2, 0, kCommandSteered, 0, {400 * kMetre, 0, 0}}},
                       kMetre, 2);
    // A stop also holds for the sections behind it: with section 2 fresh, the request at 400 is
    // dropped along with the one at 300.
    if (c.FreshAt == 2) path.sections[2]->StatusFlags |= kSectionFresh;
    if (c.FreshAt == 1) path.sections[1]->Command = kCommandNone;
    Model model;
    model.Add({{-1, 0, 0}, {0, 0, 0}});
    DoFuncData& context = Context(path);
    context.PlacementFlags = c.Flags;
    EXPECT_EQ(PlaceReportOutlines(&context, model.Finish()), 1);
    EXPECT_EQ(FirstXs(sink_), c.At);
  }
}

TEST_F(DiscretePlacementTest, BothEndsOfAOnePointPathDrawOnce) {
  struct Case {
    const char* Name;
    std::vector<Leg> Legs;
    size_t Drawn;
  };
  const std::vector<Case> cases = {
      {"no section", {}, 1},
      {"a section not driven yet", {{kForwards, 0}}, 1},
      {"two points", {{kForwards, 1}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SectionedPath path(c.Legs, kMetre);
    Model model;
    model.Add({{-1, 0, 0}, {0, 0, 0}});
    DoFuncData& context = Context(path);
    // 0x100 and 0x200 together ask for the first and the last point. Where these are one and the
    // same, a single outline must result.
    context.PlacementFlags = 0x300;
    EXPECT_EQ(PlaceReportOutlines(&context, model.Finish()), 1);
    EXPECT_EQ(sink_.Lines().size(), c.Drawn);
  }
}

TEST_F(DiscretePlacementTest, ListedDistancesDrawAtTheFirstPointAtOrBeyondEach) {
  struct Case {
    const char* Name;
    int32_t First, End;  // section indexes of the range; End -1 none
    // In the first case 1 lies before the range, which starts at 3 m, and 30 lies past the 9 m
    // path. 4 is met exactly, while 4.5 and 5 are both reached at the point at 5, hence two draws
    // there.
    std::vector<double> Offsets;  // metres
    std::vector<std::string> At;
  };
  // Three forward sections of 3 m.
  const std::vector<Case> cases = {
      {"two within one step draw twice there; those before the range are skipped", 1, -1, {1, 4, 4.5, 5, 30},
       {"4", "5", "5"}},
      {"the walk ends at the start of the section that follows the range's end", 0, 1, {2, 5, 6}, {"2", "5"}},
      // Only offsets short of the range's first point (3 m) are skipped.
      {"an offset at the range's first point draws there", 1, -1, {2.999, 3, 3.001}, {"3", "4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SectionedPath path({{kForwards, 3}, {kForwards, 3}, {kForwards, 3}}, kMetre);
    // Sized once before linking, because the entries point at each other and growing the vector
    // would break the links.
    std::vector<SubReportDiscreteOffset> offsets(c.Offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) {
      offsets[i].DiscreteOffset = static_cast<int32_t>(c.Offsets[i] * kMetre);
      // The last entry keeps its null Next, which ends the list.
      if (i + 1 < offsets.size()) offsets[i].Header.Next = &offsets[i + 1];
    }
    Model model;
    model.Add({{-1, 0, 0}, {0, 0, 0}});
    DoFuncData& context = Context(path);
    context.FirstSection = path.sections[static_cast<size_t>(c.First)];
    context.EndSection = c.End < 0 ? nullptr : path.sections[static_cast<size_t>(c.End)];
    context.PlacementFlags = 0x8000;
    context.DiscreteOffsets = offsets.data();
    EXPECT_EQ(PlaceReportOutlines(&context, model.Finish()), 1);
    EXPECT_EQ(FirstXs(sink_), c.At);
  }
}

TEST_F(DiscretePlacementTest, TheErroredLineRunsFromWhereTheVehicleStoppedToTheTargetsItMissed) {
  struct Case {
    const char* Name;
    std::vector<Leg> Legs;
    std::string Line;  // empty: nothing drawn
  };
  // The targets are 5 m off the path's axis, so a corner of the line at a target cannot be
  // mistaken for a path point.
  const sPoint first{10 * kMetre, 5 * kMetre, 0}, second{20 * kMetre, 5 * kMetre, 0},
      third{30 * kMetre, 5 * kMetre, 0};
  // The first case goes from the stop at 2 m through the targets at 10, 20 and 30 m and ends at
  // the section without command. In the second, the first section's target is left out, since the
  // following section already begins where the vehicle stands.
  const std::vector<Case> cases = {
      {"stopped short: to its own target, then each one not reached, up to the fresh section",
       {{kForwards, 2, 0, kCommandTargetPoint, kSectionFailed, first},
        {kForwards, 0, 0, kCommandTargetPoint, kSectionFailed, second, false},
        {kForwards, 0, 0, kCommandTargetPoint, kSectionFailed, third, false},
        {kForwards, 0, 0, kCommandNone, 0, {}, false}},
       "7 poly (2000000,0,0) (10000000,5000000,0) (20000000,5000000,0) (30000000,5000000,0) closed=0"},
      {"the next section starts at the last point: from there to its target",
       {{kForwards, 2, 0, kCommandTargetPoint, 0, first}, {kForwards, 0, 0, kCommandTargetPoint, 0, second, true}},
       "7 poly (2000000,0,0) (20000000,5000000,0) closed=0"},
      {"only a fresh section: nothing", {{kForwards, 0, 0, kCommandNone, 0, first, false}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SectionedPath path(c.Legs, kMetre);
    DoFuncData& context = Context(path);
    context.PlacementFlags = 0x4000;
    context.ErroredItem = 1;
    EXPECT_EQ(PlaceReportOutlines(&context, nullptr), 1);
    if (c.Line.empty()) {
      EXPECT_TRUE(sink_.Lines().empty());
      continue;
    }
    ASSERT_EQ(sink_.Lines().size(), 1u);  // the reverse pass draws no second line
    EXPECT_EQ(sink_.Lines()[0].substr(0, c.Line.size()), c.Line);
  }
}

}  // namespace

namespace {

using sectioned_path::kMetre;
using testing_support::CaptureSink;

class ProfilePlacementTest : public path_testing::PathTest {};

TEST_F(ProfilePlacementTest, TheProfilePosesTheVehicleAtItsBasePoint) {
  struct Case {
    const char* Name;
    int32_t DisplayFlags;
    int32_t Forced;
    double TrailerDegrees;   // the trailer's heading as posed
    double SteeringDegrees;  // the pose's physical steering
    bool AtBase;             // the tractor stands at the base point (else at the path's start)
  };
  const std::vector<Case> cases = {
      {"plan display: fanned out by 30 degrees, wheels at -15", 0x4, 0, 30, -15, true},
      {"side display: level, no steering", 0x0, 0, 0, 0, true},
      {"forced: drawn where the path starts", 0x4, 1, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The path is not driven, so its start at the origin is where the forced case must draw.
    PathHeader* path = NewPath(library_, path_testing::AddPlainTractorAndTrailer(library_).Vehicle);
    ASSERT_NE(path, nullptr);
    MainReport report{};
    SubReport_Header* created = CreateSubReport(&report, kSubReportProfile, 0);
    // The cast relies on the kind passed to CreateSubReport just above; both pointers name the
    // same object.
    auto* profile = static_cast<SubReport_Profile*>(created);
    profile->DisplayFlags = c.DisplayFlags;
    profile->BasePoint[0] = 50 * kMetre;
    profile->BasePoint[1] = 60 * kMetre;
    sectioned_path::Model model;
    // A single vertex on the unit's origin, so the captured coordinates are the unit's position
    // itself.
    model.Add({{0, 0, 0}});
    ReportAttribDetails block{};
    DoFuncData context;
    CaptureSink sink;
    sink.Attach(&context);
    context.CoreObject = path;
    context.SubReport = created;
    context.Attributes = &block;
    context.ForceSubReport = c.Forced;
    // 256 is 0x100, the flag for the first point, which gives one outline per case.
    context.PlacementFlags = 256;
    EXPECT_EQ(PlaceReportOutlines(&context, model.Finish()), 1);
    // Drawn once, at the pose.
    ASSERT_EQ(sink.Lines().size(), 1u);
    const std::string expected = c.AtBase ? "7 poly (50000000,60000000,0)" : "7 poly (0,0,0)";
    EXPECT_EQ(sink.Lines()[0].substr(0, expected.size()), expected);
    // The forced case draws from the path's own start and not from the profile's pose, so there is
    // no pose to compare.
    if (!c.Forced) {
      const PathPoint* pose = path->ScratchPoint;
      // The trailer's heading relative to the tractor's, in radians: 30 degrees is about 0.5236.
      // Taking the difference keeps the check independent of the tractor's own heading.
      EXPECT_NEAR(UnitLocationsOf(pose)[1].Angle - UnitLocationsOf(pose)[0].Angle, c.TrailerDegrees * kPi / 180, 1e-9);
      EXPECT_NEAR(pose->PhysicalSteeringAngle, c.SteeringDegrees * kPi / 180, 1e-12);
    }
    ReleaseSubReport(&created);
  }
}

}  // namespace

namespace {

using testing_support::CaptureSink;

// Runs the placement on a path driven by the engine with a built vehicle model, where the tests
// above use hand-laid points and simple markers.
class DrivenPathPlacementTest : public outline_testing::OutlineBuilderTest {};

TEST_F(DrivenPathPlacementTest, SpacedOutlinesOfADrivenPathFollowItsRuns) {
  // 20 m forwards and 10 m back: outlines every 5 m (less a hundredth) of
  // the 30 m driven, each with the attributes of its direction.
  PathHeader* path = TractorTrailerPath();
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(testing_support::DrivePath(path, {{0, 20, kForwards}, {0, 10, kReverse}}), 1);
  ShapeOutlines* model = Build(path, outline_testing::k::kChassis);
  ASSERT_NE(model, nullptr);
  // Each placed outline draws the model's elements once, so the line counts below are multiples of
  // this number. It must not be zero, or they would hold with nothing drawn.
  const size_t elements = outline_testing::ElementsOf(model).size();
  ASSERT_GT(elements, 0u);
  ReportAttribDetails block{};
  block.Attributes[0].RGB = 0xF0;
  block.Attributes[1].RGB = 0x0F;
  DoFuncData context;
  CaptureSink sink;
  sink.Attach(&context);
  context.CoreObject = path;
  context.Attributes = &block;
  // No fixture prepares this context, so the range and both direction flags are set by hand.
  context.FirstSection = FirstSection(path);
  context.HasForwardSections = 1;
  context.HasReverseSections = 1;
  context.StepMode = 2;
  context.StepSpacing = 5;
  EXPECT_EQ(PlaceReportOutlines(&context, model), 1);
  size_t forwards = 0, reverse = 0;
  for (const std::string& line : sink.Lines()) {
    // The space after the value matters: "rgb=0xf" is also the beginning of "rgb=0xf0", and
    // without it forward lines would be counted as reverse ones too.
    if (line.find("rgb=0xf0 ") != std::string::npos) ++forwards;
    if (line.find("rgb=0xf ") != std::string::npos) ++reverse;
  }
  // Marks at 4.95, 9.95, 14.95 and 19.95 m fall in the 20 m forwards; those at 24.95 and 29.95 m
  // fall in the 10 m back.
  EXPECT_EQ(forwards, 4 * elements);
  EXPECT_EQ(reverse, 2 * elements);
  // Rules out lines in a third colour, which neither counter would have noticed.
  EXPECT_EQ(sink.Lines().size(), forwards + reverse);
}

}  // namespace
