// The single-line emitter: how one or two lines become polyline primitives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CaptureSink.h"
#include "EngineFixture.h"
#include "EnvelopeFixture.h"
#include "GlobalVariables.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "Paths.h"
#include "rpt/RPT_OutlineModel.h"
#include "rpt/RPT_OutlinePlacement.h"

namespace {

using testing_support::CaptureSink;

// Shares one drawing context, one capturing sink and two input lines among the emitter tests. A
// test fills the lines, points the context at them and compares the text the sink recorded.
class OutlinePlacementTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The host code sits in the global settings, which outlive a test, so it is saved here and put
    // back in TearDown. Without that, a case run under host 5 would change how later tests draw.
    savedHost_ = Settings->HostProductCode;
    sink_.Attach(&context_);
    attributes_.RGB = 0xff;
    // The context holds only a pointer to the attributes, so they are a member of the fixture and
    // live as long as the context does.
    context_.CurrentAttributes = &attributes_;
  }
  void TearDown() override {
    Settings->HostProductCode = savedHost_;
    // The lines are dropped before the base class takes the engine down, the reverse of the order
    // in SetUp.
    left_.Drop();
    right_.Drop();
    EngineTest::TearDown();
  }
  // Appends to what the line already holds, so a line used twice must be dropped in between.
  static void Fill(sPLine& line, std::initializer_list<sPoint> points) {
    for (const sPoint& p : points) line.Add(&p);
  }
  DoFuncData context_;
  CaptureSink sink_;
  EntityAttribDetails attributes_{};
  sPLine left_;
  sPLine right_;
  int32_t savedHost_ = 0;
};

// Builds the exact text the sink records for a polyline. Only points, closing and pair number
// vary; the colour must agree with the 0xff set in SetUp, and the other fields stay at their
// defaults.
std::string Poly(const std::string& points, int closed, int pair) {
  return "7 poly " + points + " closed=" + std::to_string(closed) +
         " fill=0 unit=0 label=0 rgb=0xff layer= z=0 items=0 pair=" + std::to_string(pair);
}

// The right line is filled from x 0 to x 10 but expected from 10 back to 0, even when it is drawn
// alone. Run that way, it continues from the end of the left line, and the two make one outline.
TEST_F(OutlinePlacementTest, LinesBecomeOnePolylineOrPairSidesWithCaps) {
  struct Case {
    const char* Name;
    bool Left, Right;
    int32_t Host, Pair, Closed;
    std::vector<std::string> Expected;
  };
  // In the host 5 pair case the caps join start to start, (0,0) to (0,2), and end to end, (10,0)
  // to (10,2). The sides carry pair=1 and the caps pair=0, and all four pieces are open although
  // the context says closed. A single line keeps pair=1 but gets no caps.
  const std::vector<Case> cases = {
      {"both lines: left forwards, right backwards", true, true, 0, 1, 1,
       {Poly("(0,0,0) (10,0,0) (10,2,0) (0,2,0)", 1, 0)}},
      {"pair flag without host 5: one polyline", true, true, 3, 1, 0,
       {Poly("(0,0,0) (10,0,0) (10,2,0) (0,2,0)", 0, 0)}},
      {"host 5 without the pair flag: one polyline", true, true, 5, 0, 0,
       {Poly("(0,0,0) (10,0,0) (10,2,0) (0,2,0)", 0, 0)}},
      {"host 5 pair: two sides and two caps", true, true, 5, 1, 1,
       {Poly("(0,0,0) (10,0,0)", 0, 1), Poly("(10,2,0) (0,2,0)", 0, 1), Poly("(0,0,0) (0,2,0)", 0, 0),
        Poly("(10,0,0) (10,2,0)", 0, 0)}},
      {"one line under host 5 with the pair flag", false, true, 5, 1, 0, {Poly("(10,2,0) (0,2,0)", 0, 1)}},
      {"one line elsewhere", true, false, 0, 1, 0, {Poly("(0,0,0) (10,0,0)", 0, 0)}},
      {"no lines: nothing, 1", false, false, 5, 1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new sink for each case takes over the shared context, so the lines of earlier cases do not
    // count towards this one.
    CaptureSink sink;
    sink.Attach(&context_);
    left_.Drop();
    right_.Drop();
    Fill(left_, {{0, 0, 0}, {10, 0, 0}});
    Fill(right_, {{0, 2, 0}, {10, 2, 0}});
    Settings->HostProductCode = c.Host;
    context_.LeftLine = c.Left ? &left_ : nullptr;
    context_.RightLine = c.Right ? &right_ : nullptr;
    context_.Closed = c.Closed;
    // The result is 1 even when both lines are null; success does not mean that something was
    // drawn.
    EXPECT_EQ(EmitSingleLine(&context_, c.Pair, nullptr, nullptr), 1);
    EXPECT_EQ(sink.Lines(), c.Expected);
    // With no cursor given, the outline is built in the context's own line, which must be empty
    // again afterwards or the next outline would start with old vertices.
    EXPECT_EQ(sPLine::Vertexes(&context_.OutputLine), 0);
  }
}

TEST_F(OutlinePlacementTest, OffsetModeMovesEveryVertexToTheLeftOfTheWayTheOutlineRuns) {
  // An open L: the corner moves along the bisector, the ends square to their segment.
  Fill(left_, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  context_.LeftLine = &left_;
  context_.OffsetMode = 1;
  context_.OffsetDistance = 1.0;
  EXPECT_EQ(EmitSingleLine(&context_, 0, nullptr, nullptr), 1);
  // The corner moves the whole distance along the bisector, not to the crossing of the two shifted
  // segments. At distance 1 the corner (10,0) goes to (9.293,0.707), where a mitred corner would
  // lie at (9,1). The ends move square: (0,0) to (0,1) and (10,10) to (9,10).
  const double d = 1.0 / std::sqrt(2.0);
  ASSERT_EQ(sink_.Lines().size(), 1u);
  EXPECT_EQ(sink_.Lines()[0], Poly("(0,1,0) (" + testing_support::Rounded(10 - d) + "," +
                                       testing_support::Rounded(d) + ",0) (9,10,0)",
                                   0, 0));
  // A closed square run anticlockwise shrinks inwards on both lines' vertices.
  sink_ = CaptureSink();
  // The sink was replaced to forget the first outline, so the new one is attached before anything
  // is drawn.
  sink_.Attach(&context_);
  left_.Drop();
  Fill(left_, {{0, 0, 0}, {10, 0, 0}});
  Fill(right_, {{0, 10, 0}, {10, 10, 0}});
  context_.RightLine = &right_;
  context_.Closed = 1;
  // A move of sqrt(2) along the bisector of a right angle is 1 in x and 1 in y, so (0,0) becomes
  // (1,1) and (10,10) becomes (9,9). Being closed, the outline turns its first and last vertices
  // along a bisector too.
  context_.OffsetDistance = std::sqrt(2.0);
  EXPECT_EQ(EmitSingleLine(&context_, 0, nullptr, nullptr), 1);
  ASSERT_EQ(sink_.Lines().size(), 1u);
  EXPECT_EQ(sink_.Lines()[0], Poly("(1,1,0) (9,1,0) (9,9,0) (1,9,0)", 1, 0));
}

TEST_F(OutlinePlacementTest, OffsetModeEndsEachLineOfAnOpenBandOnItsOwnSegment) {
  // Left along +x moves up, right run backwards along -x moves down; the
  // ends do not turn towards the other line.
  Fill(left_, {{0, 0, 0}, {10, 0, 0}});
  Fill(right_, {{0, 10, 0}, {10, 10, 0}});
  context_.LeftLine = &left_;
  context_.RightLine = &right_;
  context_.OffsetMode = 1;
  context_.OffsetDistance = 1.0;
  EXPECT_EQ(EmitSingleLine(&context_, 0, nullptr, nullptr), 1);
  ASSERT_EQ(sink_.Lines().size(), 1u);
  // Were the band treated as one run of vertices, (10,0) would be a corner and move along its
  // bisector to about (9.293,0.707). It goes to (10,1) instead, and (10,10) to (10,9).
  EXPECT_EQ(sink_.Lines()[0], Poly("(0,1,0) (10,1,0) (10,9,0) (0,9,0)", 0, 0));
}

TEST_F(OutlinePlacementTest, ACursorTargetIsFilledAndKeptAndTheSinksAnswerHandedUp) {
  Fill(left_, {{0, 0, 0}, {5, 0, 0}});
  context_.LeftLine = &left_;
  sPLine lines[2];
  // The cursor names the next free line of the caller's array and lines + 2 is its end. Each
  // outline takes one line and moves the cursor on by one.
  sPLine* cursor = lines;
  EXPECT_EQ(EmitSingleLine(&context_, 0, &cursor, lines + 2), 1);
  EXPECT_EQ(cursor, lines + 1);
  EXPECT_EQ(sPLine::Vertexes(&lines[0]), 2);  // the caller's line keeps what was drawn
  // Counted from the first outline above, the next one is the sink's second call and is answered
  // with 7. That answer comes back unchanged, and the cursor still moves on because the line was
  // filled.
  sink_.StopAt(2, 7);
  EXPECT_EQ(EmitSingleLine(&context_, 0, &cursor, lines + 2), 7);
  EXPECT_EQ(cursor, lines + 2);
  // At the end of the caller's lines the context's own line serves and is emptied.
  EXPECT_EQ(EmitSingleLine(&context_, 0, &cursor, lines + 2), 0);  // aborted by the sink above
  EXPECT_EQ(cursor, lines + 2);
  EXPECT_EQ(sPLine::Vertexes(&context_.OutputLine), 0);
  // The emitter leaves its vertices in lines that belong to the caller, so the caller has to drop
  // them.
  for (sPLine& line : lines) line.Drop();
}

}  // namespace

namespace {

class LabelPlaceholderTest : public testing_support::EngineTest {};

TEST_F(LabelPlaceholderTest, PlaceholdersAreFilledFromThePathAndThePoint) {
  CalculatedModelMode forwards{}, reverse{};
  forwards.MaxLockAngle = 30.0 * M_PI / 180.0;
  reverse.MaxLockAngle = 20.0 * M_PI / 180.0;
  PathModel model{};
  // The modes are indexed by the section's direction, 0 forwards and 1 reverse. The percentage is
  // the point's steering angle over the lock of that mode: 15 of 30 degrees gives 50%, 15 of 20
  // gives 75%.
  model.Modes[0] = &forwards;
  model.Modes[1] = &reverse;
  PathSection section{};
  section.Model = &model;
  PathHeader path{};
  path.HostData.ID = 42;
  PathPoint point{};
  point.PhysicalSteeringAngle = 15.0 * M_PI / 180.0;
  DoFuncData context;
  context.CoreObject = &path;

  struct Case {
    const char* Name;
    int32_t Direction;
    double MaxLock;  // degrees, forwards
    bool WithPoint;
    const char16_t* Text;
    std::u16string Expected;
  };
  // A missing point and a missing lock differ: without a point the placeholder vanishes, while a
  // lock of 0 reads 0% instead of dividing by zero.
  const std::vector<Case> cases = {
      {"half the lock, no leading spaces", 0, 30, true, u"s=##steeringpercentage", u"s=50%"},
      {"reverse takes the reverse lock", 1, 30, true, u"##steeringpercentage", u"75%"},
      {"an empty text", 0, 30, true, u"", u""},
      {"without a point nothing", 0, 30, false, u"[##steeringpercentage]", u"[]"},
      {"no steering at all reads 0", 0, 0, true, u"##steeringpercentage", u"0%"},
      {"every occurrence, both kinds", 0, 30, true, u"##HostData.ObjectNumber/##steeringpercentage/##HostData.ObjectNumber",
       u"42/50%/42"},
      {"a format in the text stays text", 0, 30, true, u"%s%n ##HostData.ObjectNumber", u"%s%n 42"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    section.Direction = c.Direction;
    forwards.MaxLockAngle = c.MaxLock * M_PI / 180.0;
    // Starting from old text shows that the result replaces the string and is not appended to it,
    // which matters most for the empty text.
    std::u16string out = u"old";
    EXPECT_EQ(ExpandLabelPlaceholders(&context, &section, c.WithPoint ? &point : nullptr, c.Text, out), 1);
    EXPECT_EQ(out, c.Expected);
  }
  // A text far longer than any fixed buffer is rebuilt whole.
  std::u16string longText;
  for (int i = 0; i < 2000; ++i) longText += u"##HostData.ObjectNumber";
  std::u16string out;
  ExpandLabelPlaceholders(&context, &section, &point, longText.c_str(), out);
  // Each of the 2000 placeholders shrinks from 23 characters to the two of "42", which makes 4000.
  EXPECT_EQ(out.size(), 4000u);
}

}  // namespace

namespace {

using envelope_fixture::kMetre;

class ShapeAtPointTest : public testing_support::EngineTest {};

// The envelope fixture builds calculation-only outlines; here they are drawn.
std::vector<ShapeElement*> ElementsOfModel(ShapeOutlines* model) {
  std::vector<ShapeElement*> out;
  // The link to the next element is in a header reached through HeaderOf, not in the element
  // itself.
  for (void* e = model->Elements.Head; e; e = HeaderOf(e)->Next) out.push_back(static_cast<ShapeElement*>(e));
  return out;
}

// A straight forward run along +x, one pose per step.
std::vector<envelope_fixture::Pose> Straight(int32_t steps, double step) {
  std::vector<envelope_fixture::Pose> poses;
  // The bound is inclusive, so n steps give n + 1 poses: two steps of a metre stand at 0, 1 and 2
  // m.
  for (int32_t i = 0; i <= steps; ++i) poses.push_back(envelope_fixture::RigidPose(i * step, 0, 0));
  return poses;
}

TEST_F(ShapeAtPointTest, TheDirectionAndTheDrawFlagsChooseWhatIsDrawn) {
  struct Case {
    const char* Name;
    int32_t Direction, Flags, DrawFlags;
    size_t Lines;
  };
  // Flags has bit 1 for forwards and bit 2 for reverse, and the bit of the section's direction
  // must be set. The element's own draw flags can then still rule that direction out. Direction -1
  // draws even with no bit set.
  const std::vector<Case> cases = {
      {"forwards, forward flag", 0, 1, 0, 1},
      {"forwards, reverse flag only", 0, 2, 0, 0},
      {"reverse, reverse flag", 1, 2, 0, 1},
      {"reverse skips a forwards-only element", 1, 2, kDrawForwardOnly, 0},
      {"reverse draws a reverse-only element", 1, 2, kDrawReverseOnly, 1},
      {"forwards skips a reverse-only element", 0, 1, kDrawReverseOnly, 0},
      {"neither bit never draws", 0, 1, kDrawWithoutSection, 0},
      {"either direction passes", -1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    envelope_fixture::SyntheticPath path(Straight(2, kMetre), c.Direction, kMetre);
    envelope_fixture::Outline outline;
    outline.Add(0, {{0, 1, 0}, {-2, 1, 0}, {-2, -1, 0}});
    outline.Finish();
    // The fixture's elements are marked for calculation only, and the mark is cleared so that they
    // reach the sink.
    for (ShapeElement* e : ElementsOfModel(outline.model)) e->CalcOnly = 0;
    static_cast<ShapeElement*>(outline.model->Elements.Head)->DrawFlags = c.DrawFlags;
    DoFuncData context;
    CaptureSink sink;
    sink.Attach(&context);
    EntityAttribDetails attributes{};
    context.CurrentAttributes = &attributes;
    context.CoreObject = path.path;
    PathPoint* last = LastPoint(path.path);
    // A skipped element is no failure: the call answers 1 whether or not anything was drawn, so
    // the count of lines is checked separately.
    EXPECT_EQ(CalculateShapePolyLine(&context, outline.model, last, c.Flags, nullptr), 1);
    ASSERT_EQ(sink.Lines().size(), c.Lines);
    // A closed three-vertex element arrives as a closed triangle, placed at the point.
    if (c.Lines) {
      // A local (x, y) lies at (2 - x, -y) m, so (-2,-1) is drawn at (4,1) and (0,1) at (2,-1).
      // The vertices arrive in the reverse of the order they were added. The 84 is the length of
      // the expected text and must change with it.
      EXPECT_EQ(sink.Lines()[0].substr(0, 84),
                "7 poly (4000000,1000000,0) (4000000,-1000000,0) (2000000,-1000000,0) closed=1 fill=0");
    }
  }
}

// An arc-segment element as it is filed: the arc's centre, radius and
// angles, its start, middle and end points and its two side points.
struct ArcSegmentElement : ShapeElement {
  // The type is local to this test and the engine receives only the base element, so it finds
  // these fields by their position. Their order and types must match the layout it reads.
  sPolarPoint Centre;
  double Radius;
  double StartAngle;
  double EndAngle;
  sPolarPoint ArcPoints[3];
  sPolarPoint Sides[2];
};

TEST_F(ShapeAtPointTest, AnArcSegmentIsPlacedWithBothItsSidePoints) {
  // A half circle of 1 m about the unit's datum, closed through (-1, -1)
  // and (-1, 1) m of the unit's frame. The datum stands at (2, 0) m and the
  // frame's x runs along -x: a local (x, y) lies at (2 - x, -y) m.
  envelope_fixture::SyntheticPath path(Straight(2, kMetre), 0, kMetre);
  envelope_fixture::Outline outline;
  auto* segment = static_cast<ArcSegmentElement*>(
      AllocateMemory(408, static_cast<int32_t>(sizeof(ArcSegmentElement)), "OutlinePlacementTest", __LINE__));
  ASSERT_NE(segment, nullptr);
  segment->UnitIndex = 0;
  segment->Attach = kAttachHeading;
  segment->SubIndex = -1;
  XYZToPolar(0, 0, 0, &segment->Centre);
  segment->Radius = kMetre;
  segment->StartAngle = -M_PI / 2;
  segment->EndAngle = M_PI / 2;
  // The three points agree with the angles above: -90 degrees at (0,-1) m, 0 at (1,0) m and 90 at
  // (0,1) m.
  XYZToPolar(0, -kMetre, 0, &segment->ArcPoints[0]);
  XYZToPolar(kMetre, 0, 0, &segment->ArcPoints[1]);
  XYZToPolar(0, kMetre, 0, &segment->ArcPoints[2]);
  XYZToPolar(-kMetre, -kMetre, 0, &segment->Sides[0]);
  XYZToPolar(-kMetre, kMetre, 0, &segment->Sides[1]);
  AddToLList(segment, &outline.model->Elements);
  DoFuncData context;
  CaptureSink sink;
  sink.Attach(&context);
  EntityAttribDetails attributes{};
  context.CurrentAttributes = &attributes;
  context.CoreObject = path.path;
  EXPECT_EQ(CalculateShapePolyLine(&context, outline.model, LastPoint(path.path), 1, nullptr), 1);
  ASSERT_EQ(sink.Lines().size(), 1u);
  EXPECT_NE(sink.Lines()[0].find("segment (2000000,0,0) r1000000 "), std::string::npos) << sink.Lines()[0];
  // The side points (-1,-1) and (-1,1) m become (3,1) and (3,-1) m, in the order they were stored.
  EXPECT_NE(sink.Lines()[0].find(" sides (3000000,1000000,0) (3000000,-1000000,0)"), std::string::npos)
      << sink.Lines()[0];
}

TEST_F(ShapeAtPointTest, TheAccumulatorDrawsAtTheFirstStoredPointAtOrBeyondEachSpacing) {
  const double step = 0.7 * kMetre;
  envelope_fixture::SyntheticPath path(Straight(50, step), 0, step);
  // The distance is gathered from the step lengths stored in the points, so they are set by hand.
  // The first point has no step leading to it and is left alone.
  for (void* p = path.path->Points.Head; p; p = HeaderOf(p)->Next)
    if (HeaderOf(p)->Previous) static_cast<PathPoint*>(p)->StepLengthInDU = step;
  envelope_fixture::Outline outline;
  outline.Add(0, {{0, 0, 0}, {-1, 0, 0}}, 0);
  outline.Finish();
  for (ShapeElement* e : ElementsOfModel(outline.model)) e->CalcOnly = 0;
  DoFuncData context;
  CaptureSink sink;
  sink.Attach(&context);
  EntityAttribDetails attributes{};
  context.CurrentAttributes = &attributes;
  context.CoreObject = path.path;
  context.StepMode = 1;
  context.StepSpacing = 10 * kMetre;
  // One accumulator serves the whole loop, because the distance since the last drawing has to
  // survive from call to call.
  double accumulator = 0;
  std::vector<std::string> at;
  for (void* p = path.path->Points.Head; p; p = HeaderOf(p)->Next) {
    const size_t before = sink.Lines().size();
    EXPECT_EQ(CalculateShapePolyLine(&context, outline.model, static_cast<PathPoint*>(p), 1, &accumulator), 1);
    if (sink.Lines().size() > before)
      at.push_back(testing_support::Rounded(static_cast<PathPoint*>(p)->DistanceFromStartofPathInDU / kMetre));
  }
  // Points lie 0.7 m apart, so 10 m is first reached at step 15, 10.5 m. The surplus 0.5 m is
  // carried over: the next drawings come at steps 29 and 43. Starting again from zero would give
  // 21 and 31.5 m instead.
  EXPECT_EQ(at, (std::vector<std::string>{"10.5", "20.3", "30.1"}));
}

TEST_F(ShapeAtPointTest, AnAbortedDrawingStopsAtOnce) {
  envelope_fixture::SyntheticPath path(Straight(1, kMetre), 0, kMetre);
  envelope_fixture::Outline outline;
  outline.Add(0, {{0, 1, 0}, {-2, 1, 0}});
  outline.Add(0, {{0, -1, 0}, {-2, -1, 0}});
  outline.Finish();
  for (ShapeElement* e : ElementsOfModel(outline.model)) e->CalcOnly = 0;
  DoFuncData context;
  CaptureSink sink;
  sink.Attach(&context);
  EntityAttribDetails attributes{};
  context.CurrentAttributes = &attributes;
  context.CoreObject = path.path;
  // The sink answers its first call with 0, which must end the loop over the elements and come
  // back as the result.
  sink.StopAt(1);
  EXPECT_EQ(CalculateShapePolyLine(&context, outline.model, FirstPoint(path.path), 1, nullptr), 0);
  EXPECT_EQ(sink.Calls(), 1);  // the second polyline never reaches the sink
}

}  // namespace

namespace {

class PathNumberLabelTest : public testing_support::EngineTest {};

TEST_F(PathNumberLabelTest, ShortNumbersAreRingedAndDraggingDrawsNothing) {
  struct Case {
    const char* Name;
    int32_t Number, Dragging;
    std::vector<std::string> Kinds;  // the first word of each line
    std::string Circle;              // the circle's line start, when one
  };
  // h = 3 x 2 x 0.5 = 3
  const std::vector<Case> cases = {
      {"three digits: no circle", 123, 0, {"5"}, ""},
      {"two digits: a circle of 1.2 h", 42, 0, {"5", "4"}, "4 circle (10,20,0) r3.6 "},
      {"dragging: nothing", 42, 1, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    envelope_fixture::SyntheticPath path(Straight(1, kMetre), 0, kMetre);
    path.path->HostData.ID = c.Number;
    path.vehicle->DBUToDUFactor = 0.5;
    DrawingSettings settings{};
    settings.PathLabelHeight = 2;
    PathPoint* point = FirstPoint(path.path);
    // The circle is expected around this location, which differs from the pose the path was built
    // with.
    point->Location[0] = sPoint{10, 20, 0};
    DoFuncData context;
    CaptureSink sink;
    sink.Attach(&context);
    EntityAttribDetails attributes{};
    context.CurrentAttributes = &attributes;
    context.CoreObject = path.path;
    context.Settings = &settings;
    context.Dragging = c.Dragging;
    EXPECT_EQ(DrawPathNumberLabel(&context, point, 0), 1);
    std::vector<std::string> kinds;
    for (const std::string& line : sink.Lines()) kinds.push_back(line.substr(0, line.find(' ')));
    EXPECT_EQ(kinds, c.Kinds);
    if (!c.Circle.empty()) {
      ASSERT_EQ(sink.Lines().size(), 2u);
      // Only the start of the line is compared, so the attributes recorded after the radius are
      // left open.
      EXPECT_EQ(sink.Lines()[1].substr(0, c.Circle.size()), c.Circle);
    }
  }
}

}  // namespace

namespace {

class LabelAtPointTest : public testing_support::EngineTest {};

// Turning over means half a turn added or taken away, whichever brings the angle within a quarter
// turn: 100 - 180 = -80 and -135 + 180 = 45. The cases at 89.9 and 90.1 degrees hold the limit
// from both sides.
TEST_F(LabelAtPointTest, ALabelTurnedPastAQuarterTurnIsDrawnUprightWithItsFlippedText) {
  struct Case {
    const char* Name;
    double RotationDegrees;
    double DrawnDegrees;
    bool Flipped;
  };
  const std::vector<Case> cases = {
      {"100 degrees reads -80, flipped", 100, -80, true},
      {"30 degrees stays", 30, 30, false},
      {"-135 degrees reads 45, flipped", -135, 45, true},
      // Only an angle beyond a quarter turn either way is turned over.
      {"89.9 degrees stays", 89.9, 89.9, false},
      {"90.1 degrees reads -89.9, flipped", 90.1, -89.9, true},
      {"-89.9 degrees stays", -89.9, -89.9, false},
      {"-90.1 degrees reads 89.9, flipped", -90.1, 89.9, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    envelope_fixture::SyntheticPath path(Straight(1, kMetre), 0, kMetre);  // the unit heads along +x
    ShapeOutlines* model = NewShapeOutlines(1, 0);
    AddShapeLabel(model, 0, 0, nullptr, kAttachHeading, 0, 0, 0, c.RotationDegrees * kPi / 180.0, 0, 1000, 0, u"AB");
    FinishShapeOutlines(model, nullptr);
    auto* label = static_cast<ShapeLabel*>(model->Elements.Head);
    ASSERT_NE(label, nullptr);
    // The flipped text is overwritten after the model is finished, so the recorded line shows
    // which of the two texts was chosen. The copy writes no terminator, hence the zero at index 7.
    std::u16string(u"flipped").copy(label->FlippedText, 7);
    label->FlippedText[7] = 0;
    DoFuncData context;
    CaptureSink sink;
    sink.Attach(&context);
    EntityAttribDetails attributes{};
    context.CurrentAttributes = &attributes;
    context.CoreObject = path.path;
    EXPECT_EQ(CalculateShapePolyLine(&context, model, FirstPoint(path.path), 1, nullptr), 1);
    ASSERT_EQ(sink.Lines().size(), 1u);
    EXPECT_NE(sink.Lines()[0].find(c.Flipped ? "flipped" : "AB"), std::string::npos) << sink.Lines()[0];
    // The blanks on both sides make the search match the whole number, not the beginning of a
    // longer one.
    const std::string angle = " a" + testing_support::Rounded(c.DrawnDegrees * kPi / 180.0) + " ";
    EXPECT_NE(sink.Lines()[0].find(angle), std::string::npos) << sink.Lines()[0];
    // This model is made by hand for each case, so each case releases it.
    ReleaseShapeOutline(&model);
  }
}

}  // namespace
