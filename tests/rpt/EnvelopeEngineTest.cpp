// The envelope engine around the point algorithms: the cache and its stamps,
// the mode choice, offsets, hatches, colours and draw order, and failures.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "EnvelopeFixture.h"
#include "GlobalVariables.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_EventLog.h"
#include "clay/CLAY_Memory.h"
#include "rpt/RPT_Envelope.h"

namespace {
namespace rpt_envelope_engine_test {

namespace {

using namespace envelope_fixture;

// Spacing of the path points. Turn lays its poses out with it and the tests hand the same value to
// SyntheticPath, so the step a path states and the distance between its points agree.
constexpr double kStep = 0.25 * kMetre;

// Recorders shared by the free functions below. The hooks are plain function pointers without a
// user argument, so what they record has to live outside the fixture; SetUp resets it for the next
// test.
std::vector<std::string> traceLines;
int32_t locatorCalls = 0;
// Borrowed from the running fixture: set in SetUp and cleared in TearDown, which is why
// CountingVertexPoint tests it before use.
testing_support::FakeServices* fakeServices = nullptr;

// Narrows each UTF-16 unit to one char, which keeps the text intact only while it is plain ASCII,
// as the trace lines matched below are.
void CaptureTrace(const char16_t* text) {
  std::string line;
  for (const char16_t* c = text; *c; ++c) line += static_cast<char>(*c);
  traceLines.push_back(line);
}

// The rigid transform, counted, advancing the performance counter so that a
// computation takes ticks.
int32_t CountingVertexPoint(const PathPoint* point, const ShapePolyLine* polyline, int32_t index, sPoint* world) {
  ++locatorCalls;
  // A fixed 1000 ticks for one vertex lets a test work out the traced duration from locatorCalls,
  // for instance 50 calls give 50000 ticks.
  if (fakeServices) fakeServices->counter += 1000;
  return RigidVertexPoint(point, polyline, index, world);
}

// One primitive as the engine emitted it.
struct Emitted {
  // Values are copied out of the context when the primitive is emitted. The engine changes the
  // attributes between primitives and puts them back afterwards, so a kept pointer would show the
  // restored colour, not the one drawn with.
  int32_t Kind;
  int32_t Vertices;
  int32_t Closed;
  int32_t RGB;
  int32_t ZIndex;
  int32_t ZOverride;
};
std::vector<Emitted> emitted;

int32_t RecordEmit(DoFuncData* context) {
  emitted.push_back({context->PrimitiveKind, sPLine::Vertexes(context->PolyLine), context->Closed,
                     context->CurrentAttributes ? context->CurrentAttributes->RGB : -1, context->ZOrderOverrideIndex,
                     context->ZOrderOverride});
  return 1;
}

// A left turn on a circle of 10.75 m round the origin, starting at its lowest point with heading
// 0. The heading is the tangent, phi plus a quarter turn. It returns steps + 1 poses: Turn(40)
// gives 41 poses over 10 m of arc, about 0.023 radians apart.
std::vector<Pose> Turn(int32_t steps) {
  std::vector<Pose> poses;
  const double radius = 10.75 * kMetre;
  for (int32_t i = 0; i <= steps; ++i) {
    const double phi = -kHalfPi + i * kStep / radius;
    poses.push_back(RigidPose(radius * std::cos(phi), radius * std::sin(phi), phi + kHalfPi));
  }
  return poses;
}

// Holds the outline of one unit that the tests draw, and routes trace text, vertex location and
// emitted primitives into the recorders above. Prepare has to run before a test sets its own flags
// and offsets, as it fills in the context and the colours.
class EnvelopeEngineTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    // The base comes first here and last in TearDown, so the outline is created and released while
    // the engine environment of the base fixture is still up.
    EngineTest::SetUp();
    traceLines.clear();
    emitted.clear();
    locatorCalls = 0;
    fakeServices = &services_;
    SetDebugTraceHook(&CaptureTrace);
    outline_ = std::make_unique<Outline>();
    outline_->Add(0, Body());
    outline_->Finish();
  }
  void TearDown() override {
    SetDebugTraceHook(nullptr);
    // The hook is global. Clearing it here as well keeps a test that ends early from making
    // allocations fail in the tests after it.
    SetAllocationFailureHook(nullptr);
    fakeServices = nullptr;
    outline_.reset();
    EngineTest::TearDown();
  }
  // A context drawing the path with outputs as asked, into RecordEmit.
  void Prepare(SyntheticPath* path, DoFuncData* context) {
    path->Prepare(context);
    // Stored after path->Prepare so that the counting locator is the one left in the slot,
    // whatever that call puts there.
    StoreSlot<slot::CalculateOutlineVertexPoint>(Settings, &CountingVertexPoint);
    context->EmitPrimitive = &RecordEmit;
    context->EnvelopeOn = 1;
    SubReportEnvelopes* e = path->Cache();
    // Index 0 or 1 is the driving direction. The base line has a different colour for each, so
    // picking the wrong direction shows up in the emitted RGB; each offset has one colour for
    // both.
    e->EnvelopeAttributes.Attributes[0].RGB = 0x204080;
    e->EnvelopeAttributes.Attributes[1].RGB = 0x408020;
    e->EnvelopeOffset1Attributes.Attributes[0].RGB = 0x111111;
    e->EnvelopeOffset1Attributes.Attributes[1].RGB = 0x111111;
    e->EnvelopeOffset2Attributes.Attributes[0].RGB = 0x222222;
    e->EnvelopeOffset2Attributes.Attributes[1].RGB = 0x222222;
  }
  std::unique_ptr<Outline> outline_;
};

TEST_F(EnvelopeEngineTest, DrawingThePathTwiceComputesOnceAndTracesTheCacheHit) {
  SyntheticPath path(Turn(40), kForwards, kStep);
  DoFuncData context;
  Prepare(&path, &context);
  ASSERT_EQ(CalcEnvelope(&context, outline_->model, path.section, nullptr), 1);
  ASSERT_EQ(traceLines.size(), 1u);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(traceLines[0], m,
                               std::regex(R"(Envelope Cal took (\d+) ticks \((\d+\.\d{3}) seconds\) Mode = 2 CalcModeNoTrig)")))
      << traceLines[0];
  // Ties the traced time to the work done: the counter moves only inside CountingVertexPoint, so
  // the ticks must be 1000 times the vertices located.
  EXPECT_EQ(std::stoll(m[1].str()), static_cast<long long>(locatorCalls) * 1000);
  const size_t drawn = emitted.size();
  ASSERT_EQ(drawn, 1u);
  CachedEnvelopeLine* base = path.Base();

  locatorCalls = 0;
  ASSERT_EQ(CalcEnvelope(&context, outline_->model, path.section, nullptr), 1);
  EXPECT_EQ(locatorCalls, 0);  // no point algorithm ran
  ASSERT_EQ(traceLines.size(), 2u);
  EXPECT_TRUE(std::regex_match(traceLines[1], std::regex(R"(Envelope Cal took 0 ticks \(0\.000 seconds\) Mode = 2 Cached)")))
      << traceLines[1];
  // The same record, not an equal one: the second draw took the line from the cache. It still
  // emits, so the primitives rise from one to two.
  EXPECT_EQ(path.Base(), base);
  EXPECT_EQ(emitted.size(), 2u);
  EXPECT_EQ(emitted[1].Vertices, emitted[0].Vertices);
}

TEST_F(EnvelopeEngineTest, TheCacheIsDroppedWholeWhenThePathChangesOrAnotherPathsLineIsInIt) {
  SyntheticPath path(Turn(20), kForwards, kStep);
  SyntheticPath other(Turn(4), kForwards, kStep);
  DoFuncData context;
  Prepare(&path, &context);
  struct Case {
    const char* Name;
    int64_t Stamp;      // the path's stamp before the second draw (0: leave it)
    bool ForeignLine;   // a line of another path in the cache
    bool Dropped;
  };
  const Case cases[] = {
      {"same stamp", 0, false, false},
      {"new stamp", 99, false, true},
      {"another path's line", 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Starts each case with an empty cache, so that the sizes counted below do not depend on the
    // case before.
    ReleaseCachedEnvelopeLines(&path.Cache()->CachedEnvelopeLines);
    path.path->ChangeStamp = 5;
    ASSERT_EQ(CalcEnvelope(&context, outline_->model, path.section, nullptr), 1);
    // A line of another span of this sub-report.
    auto* extra = AllocateRecord<CachedEnvelopeLine>(kStructIdCachedEnvelopeLine, "test", __LINE__);
    extra->Path = c.ForeignLine ? other.path : path.path;
    // A distance the drawn span does not have, so this record is never taken for the span's own
    // line. It serves as a marker: two lines remain if the cache was kept, and only the recomputed
    // one if it was dropped.
    extra->StartDistance = 1234;
    AddToLList(extra, &path.Cache()->CachedEnvelopeLines);
    // The foreign-line case leaves the stamp alone, so there the line's Path is the only thing
    // that can cause the drop.
    if (c.Stamp) path.path->ChangeStamp = c.Stamp;
    locatorCalls = 0;
    ASSERT_EQ(CalcEnvelope(&context, outline_->model, path.section, nullptr), 1);
    EXPECT_EQ(path.CacheSize(), c.Dropped ? 1 : 2);
    EXPECT_EQ(locatorCalls > 0, c.Dropped);
    EXPECT_EQ(path.Cache()->EnvelopeCacheStamp, path.path->ChangeStamp);
  }
}

TEST_F(EnvelopeEngineTest, AZeroPathStampIsSetFromThePerformanceCounter) {
  SyntheticPath path(Turn(4), kForwards, kStep);
  DoFuncData context;
  Prepare(&path, &context);
  path.path->ChangeStamp = 0;
  services_.counter = 777;
  ASSERT_EQ(CalcEnvelope(&context, outline_->model, path.section, nullptr), 1);
  // Exactly 777 also shows that the stamp is read before the first vertex is located, since each
  // location moves the counter on by 1000.
  EXPECT_EQ(path.path->ChangeStamp, 777);
  EXPECT_EQ(path.Cache()->EnvelopeCacheStamp, 777);
}

TEST_F(EnvelopeEngineTest, TheModeFollowsOneBitPerDrawingSpeed) {
  struct Case {
    int32_t Code;
    int32_t Normal;
    int32_t Fast;
  };
  // Bit 1 of the code's value decides normal drawing and bit 2 fast drawing; a set bit gives mode
  // 2, a clear one mode 1. Code 1 therefore gives 2 for normal and 1 for fast drawing.
  for (const Case& c : {Case{3, 2, 2}, Case{1, 2, 1}, Case{2, 1, 2}, Case{0, 1, 1}}) {
    SCOPED_TRACE(c.Code);
    EXPECT_EQ(ChooseEnvelopeMode(c.Code, false), c.Normal);
    EXPECT_EQ(ChooseEnvelopeMode(c.Code, true), c.Fast);
    SyntheticPath path(Turn(6), kForwards, kStep);
    DoFuncData context;
    Prepare(&path, &context);
    Settings->ActiveSystemSettings.UseNoneTrigEnvCode = c.Code;
    // Both speeds draw the same path, without clearing the cache between them. With codes 3 and 0
    // the two speeds share one mode, so the tail has the expected mode whether or not the second
    // draw adds a line.
    for (int32_t fast : {0, 1}) {
      path.path->HostData.FastDrawing = static_cast<uint8_t>(fast);
      ASSERT_EQ(CalcEnvelope(&context, outline_->model, path.section, nullptr), 1);
      ASSERT_NE(path.Base(), nullptr);
      // The cache holds a line per mode; the newest is the tail.
      auto* newest = static_cast<CachedEnvelopeLine*>(path.Cache()->CachedEnvelopeLines.Tail);
      EXPECT_EQ(newest->CalcMode, fast ? c.Fast : c.Normal);
    }
  }
}

TEST_F(EnvelopeEngineTest, ChangingOneOffsetRecomputesOnlyThatOffsetAndItsHatch) {
  SyntheticPath path(Turn(30), kForwards, kStep);
  DoFuncData context;
  Prepare(&path, &context);
  SubReportEnvelopes* e = path.Cache();
  e->EnvelopeFlags = 0x8;
  e->EnvelopeOffset1 = 500000;
  e->EnvelopeOffset1Flags = 0x8;
  e->EnvelopeOffset2 = -300000;
  e->EnvelopeOffset2Flags = 0x8;
  context.EnvelopeOffset1On = 1;
  context.EnvelopeOffset2On = 1;
  ASSERT_EQ(CalcEnvelope(&context, outline_->model, path.section, nullptr), 1);
  EXPECT_EQ(path.CacheSize(), 6);  // three lines and their hatches
  CachedEnvelopeLine* base = path.Base();
  const sPLineVertex* baseFirst = base->Line.FirstVertex;
  // The record pointers are kept across the second draw. That works because a changed offset is
  // recomputed inside its existing record; if records were replaced instead, these pointers would
  // dangle.
  std::vector<CachedEnvelopeLine*> before;
  for (void* r = e->CachedEnvelopeLines.Head; r; r = HeaderOf(r)->Next)
    before.push_back(static_cast<CachedEnvelopeLine*>(r));
  // Finds the record of offset 1 among those kept: the line itself for 0, its hatch for 1.
  auto offset1 = [&](int32_t hatch) {
    for (CachedEnvelopeLine* r : before)
      if (r->OutputIndex == 1 && r->IsHatch == hatch) return r;
    return static_cast<CachedEnvelopeLine*>(nullptr);
  };
  // Copied as plain values, because the second draw rewrites the vertices of these two records.
  const double firstX = offset1(0)->Line.FirstVertex->x;
  const int32_t hatchVertices = sPLine::Vertexes(&offset1(1)->Line);

  e->EnvelopeOffset1 = 2000000;
  locatorCalls = 0;
  ASSERT_EQ(CalcEnvelope(&context, outline_->model, path.section, nullptr), 1);
  // An offset line is derived from the cached base line, so a new offset needs no vertex located
  // again.
  EXPECT_EQ(locatorCalls, 0);
  EXPECT_EQ(path.CacheSize(), 6);
  EXPECT_EQ(path.Base(), base);
  EXPECT_EQ(base->Line.FirstVertex, baseFirst);
  EXPECT_EQ(offset1(0)->Offset, 2000000);
  EXPECT_NE(offset1(0)->Line.FirstVertex->x, firstX);
  EXPECT_EQ(offset1(1)->Offset, 2000000);
  EXPECT_GT(sPLine::Vertexes(&offset1(1)->Line), hatchVertices);  // a wider area, more hatch lines
}

TEST_F(EnvelopeEngineTest, AnOffsetLineIsTheBaseOffsetOutwardsAndEmptyForNoOffsetOrNoBase) {
  SyntheticPath path(Turn(10), kForwards, kStep);
  DoFuncData context;
  Prepare(&path, &context);
  // A factor other than 1 makes a forgotten conversion visible: the offset 250000 becomes 500000
  // in drawing units. It is passed negated below, which is the outward direction for this base
  // line.
  path.path->HostData.DBUToDUFactorDistance = 2.0;
  ASSERT_EQ(CalcEnvelope(&context, outline_->model, path.section, nullptr), 1);
  CachedEnvelopeLine* base = path.Base();
  CachedEnvelopeLine* line = GetEnvelopeOutputLine(&context, 1, 250000, 0, 0, 0, base);
  sPLine expected;
  CreateOffsetsPline(&expected, &base->Line, -500000.0, true, false, true);
  ASSERT_EQ(sPLine::Vertexes(&line->Line), sPLine::Vertexes(&expected));
  // The loop tests only the first pointer; the equal vertex counts asserted above keep the second
  // from running out.
  for (const sPLineVertex *a = line->Line.FirstVertex, *b = expected.FirstVertex; a; a = a->Next, b = b->Next) {
    EXPECT_DOUBLE_EQ(a->x, b->x);
    EXPECT_DOUBLE_EQ(a->y, b->y);
  }
  EXPECT_EQ(line->Line.Closed, base->Line.Closed);
  // The outward offset encloses more.
  EXPECT_GT(Area(Vertices(line->Line)), Area(Vertices(base->Line)));
  sPLine::Drop(&expected);

  EXPECT_TRUE(sPLine::IsEmpty(&GetEnvelopeOutputLine(&context, 2, 0, 0, 0, 0, base)->Line));
  // A base of one vertex.
  CachedEnvelopeLine single{};
  single.Path = path.path;
  // Sets this base apart from the one above, for which a line of the same output and offset has
  // already been computed.
  single.StartDistance = -1;
  single.CalcMode = base->CalcMode;
  single.Line.Add(1.0, 2.0);
  EXPECT_TRUE(sPLine::IsEmpty(&GetEnvelopeOutputLine(&context, 1, 250000, 0, 0, 0, &single)->Line));
  // The record lives on the stack and belongs to no cache, so its vertex has to be dropped by
  // hand.
  sPLine::Drop(&single.Line);
}

TEST_F(EnvelopeEngineTest, OneSideAloneIsOpenAndGetsNoHatch) {
  for (int32_t sides : {1, 2}) {
    SCOPED_TRACE(sides);
    emitted.clear();
    SyntheticPath path(Turn(20), kForwards, kStep);
    DoFuncData context;
    Prepare(&path, &context);
    context.EnvelopeSides = sides;
    // Asks for a hatch, as in the offset test. A line of one side encloses no area, so the flag
    // must have no effect here.
    path.Cache()->EnvelopeFlags = 0x8;
    ASSERT_EQ(CalcEnvelope(&context, outline_->model, path.section, nullptr), 1);
    CachedEnvelopeLine* base = path.Base();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->SidesSelector, sides);
    EXPECT_FALSE(sPLine::IsClosed(&base->Line));
    EXPECT_GT(sPLine::Vertexes(&base->Line), 1);
    ASSERT_EQ(emitted.size(), 1u);  // the line; no hatch segments
    EXPECT_EQ(emitted[0].Closed, 0);
  }
}

TEST_F(EnvelopeEngineTest, HatchesTurnOnReversingSpansAndDrawInTheDimmedColourThenRestoreIt) {
  for (int32_t direction : {kForwards, kReverse}) {
    SCOPED_TRACE(direction);
    emitted.clear();
    SyntheticPath path(Turn(20), direction, kStep);
    DoFuncData context;
    Prepare(&path, &context);
    SubReportEnvelopes* e = path.Cache();
    e->EnvelopeFlags = 0x8 | 0x40;
    e->EnvelopeHatchAngle = 30000;
    e->EnvelopeHatchColourFactor = 50000;  // 50 %
    ASSERT_EQ(CalcEnvelope(&context, outline_->model, path.section, nullptr), 1);
    CachedEnvelopeLine* hatch = nullptr;
    for (void* r = e->CachedEnvelopeLines.Head; r; r = HeaderOf(r)->Next)
      if (static_cast<CachedEnvelopeLine*>(r)->IsHatch) hatch = static_cast<CachedEnvelopeLine*>(r);
    ASSERT_NE(hatch, nullptr);
    // With these flags a reversing span adds 90000 to the angle: 30000 becomes 120000, while a
    // forward span keeps 30000.
    EXPECT_EQ(hatch->HatchAngle, direction == kReverse ? 120000 : 30000);
    ASSERT_GT(emitted.size(), 2u);
    const int32_t colour = e->EnvelopeAttributes.Attributes[direction].RGB;
    EXPECT_EQ(emitted[0].RGB, colour);  // the line
    // The factor counts thousandths of a percent, so 50000 reaches DimRGBColour as 50.
    EXPECT_EQ(emitted[1].RGB, DimRGBColour(colour, 50));
    EXPECT_EQ(emitted[1].Vertices, 2);
    // Dimming goes through these shared attributes, so they must hold the full colour again
    // afterwards, or the next draw would start from the dimmed one.
    EXPECT_EQ(e->EnvelopeAttributes.Attributes[direction].RGB, colour);
  }
}

TEST_F(EnvelopeEngineTest, OutputsAreRankedByOffsetInTheDrawOrder) {
  struct Case {
    const char* Name;
    int32_t Offset1;
    int32_t Offset2;
    int32_t Direction;
    int32_t PathStartsReversing;
    int32_t Expected[3];  // z-order override index of base, offset 1, offset 2
  };
  // The base ranks as offset 0, and the lowest offset gets the lowest index. With -500 and 300 the
  // order is offset 1, base, offset 2, hence 12, 13, 14. Ties go base, offset 1, offset 2. A
  // reversing span, or a path whose first section reverses, uses the next three indices, 15 to 17.
  const Case cases[] = {
      {"-500 and 300", -500, 300, kForwards, 0, {13, 12, 14}},
      {"0 and 0", 0, 0, kForwards, 0, {12, 13, 14}},
      // Equal offsets: offset 1 goes first.
      {"300 and 300", 300, 300, kForwards, 0, {12, 13, 14}},
      {"300 and -500", 300, -500, kForwards, 0, {13, 14, 12}},
      {"reversing span", -500, 300, kReverse, 0, {16, 15, 17}},
      {"path starting in reverse", -500, 300, kForwards, 1, {16, 15, 17}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    emitted.clear();
    SyntheticPath path(Turn(12), c.Direction, kStep);
    PathSection* leading = nullptr;
    if (c.PathStartsReversing) {
      leading = AllocateRecord<PathSection>(kStructIdPathSection, "test", __LINE__);
      leading->Direction = kReverse;
      // Put at the head of the list, so the path starts in reverse while the section being drawn
      // still runs forwards.
      AddToLListStart(leading, &path.path->Sections);
    }
    DoFuncData context;
    Prepare(&path, &context);
    context.ZOrderIndex = 2;
    context.EnvelopeOffset1On = context.EnvelopeOffset2On = 1;
    path.Cache()->EnvelopeOffset1 = c.Offset1;
    path.Cache()->EnvelopeOffset2 = c.Offset2;
    ASSERT_EQ(CalcEnvelope(&context, outline_->model, path.section, nullptr), 1);
    // Offsets of 0 draw nothing; the others draw one line each, in output order.
    std::vector<int32_t> expected = {c.Expected[0]};
    // Emission keeps the fixed order base, offset 1, offset 2 whatever the ranks are; only the
    // override index carries the rank.
    if (c.Offset1) expected.push_back(c.Expected[1]);
    if (c.Offset2) expected.push_back(c.Expected[2]);
    ASSERT_EQ(emitted.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(emitted[i].ZIndex, expected[i]);
      EXPECT_EQ(emitted[i].ZOverride, 1);
    }
    // The override is set per primitive and must not leak into whatever is drawn next with this
    // context.
    EXPECT_EQ(context.ZOrderOverride, 0);
    if (c.Offset1 == 0) {
      // The ranks of equal offsets: base, offset 1, offset 2.
      CachedEnvelopeLine* base = path.Base();
      EXPECT_TRUE(sPLine::IsEmpty(&GetEnvelopeOutputLine(&context, 1, 0, 0, 0, 0, base)->Line));
    }
    if (leading) {
      // Unlinked before it is released, since the path outlives this block and would otherwise
      // keep a freed section in its list.
      RemoveFromList(leading);
      ReleaseMemory(leading, "test", __LINE__);
    }
  }
}

TEST_F(EnvelopeEngineTest, AnAbortedDrawingOrASpanWithoutPointsDrawsNothing) {
  SyntheticPath path(Turn(8), kForwards, kStep);
  DoFuncData context;
  Prepare(&path, &context);
  context.Abort = 1;
  // The return values differ: 0 for an abort, -1 for a failed computation, and 1 for success,
  // which includes a span with nothing to draw as below.
  EXPECT_EQ(CalcEnvelope(&context, outline_->model, path.section, nullptr), 0);
  // The span reports the abort itself, whichever algorithm it was given.
  for (int32_t mode : {1, 2, 3}) EXPECT_EQ(CalcEnvelopeSpan(&context, outline_->model, path.section, nullptr, mode), 0);
  context.Abort = 0;
  path.section->StartPoint = nullptr;
  EXPECT_EQ(CalcEnvelope(&context, outline_->model, path.section, nullptr), 1);
  EXPECT_TRUE(emitted.empty());
  EXPECT_EQ(path.CacheSize(), 0);
}

// Refuses allocations of one structure id and lets the rest through, so the draw fails inside the
// point algorithm and not while setting up.
bool FailCandidateBlocks(int32_t structId, int32_t) { return structId == 601; }

TEST_F(EnvelopeEngineTest, AFailedComputationIsNotCachedAndTheNextDrawComputesAgain) {
  SyntheticPath path(Turn(8), kForwards, kStep);
  DoFuncData context;
  Prepare(&path, &context);
  SetAllocationFailureHook(&FailCandidateBlocks);
  EXPECT_EQ(CalcEnvelope(&context, outline_->model, path.section, nullptr), -1);
  // Removed before the second draw, which must succeed from an empty cache; a half-built line left
  // there would have been taken as a hit.
  SetAllocationFailureHook(nullptr);
  EXPECT_EQ(path.CacheSize(), 0);
  EXPECT_TRUE(emitted.empty());
  EXPECT_EQ(CalcEnvelope(&context, outline_->model, path.section, nullptr), 1);
  ASSERT_NE(path.Base(), nullptr);
  EXPECT_GT(sPLine::Vertexes(&path.Base()->Line), 4);
  EXPECT_EQ(emitted.size(), 1u);
}

TEST_F(EnvelopeEngineTest, JoiningKeepsEveryPointOnlyWhenAsked) {
  // Side 2 a straight run of points 1 apart, side 3 a single point.
  sPLine side2;
  sPLine side3;
  for (int32_t i = 0; i <= 10; ++i) side2.Add(i * 100.0, 0.0);
  side3.Add(500.0, -400.0);
  struct Case {
    int32_t Keep;
    int32_t Vertices;
  };
  // Keeping gives 11 + 1 vertices. Without it, each point 100 further on replaces the last,
  // leaving (0,0) and (1000,0); the side 3 point lies far off that line and is added, which makes
  // 3.
  for (const Case& c : {Case{1, 12}, Case{0, 3}}) {
    SCOPED_TRACE(c.Keep);
    CachedEnvelopeLine record{};
    // Both sides are read and left intact, so the two cases can share them and they are dropped
    // only after the loop.
    JoinEnvelopeSides(&record, &side2, &side3, 1, c.Keep, 10.0);
    EXPECT_EQ(sPLine::Vertexes(&record.Line), c.Vertices);
    // Closing is a flag on the line; the first vertex is not repeated at the end, as the last one
    // still being side 3's point shows.
    EXPECT_EQ(record.Line.Closed, 1);
    EXPECT_EQ(record.Line.LastVertex->y, -400.0);
    sPLine::Drop(&record.Line);
  }
  sPLine::Drop(&side2);
  sPLine::Drop(&side3);
}

TEST_F(EnvelopeEngineTest, JoiningSkipsNearPointsAndMergesAlongTheLineThroughWhereTheLastWasTaken) {
  // Tolerance 10: points within 10 are skipped, a point within 1500 that
  // lies within 10/15 of the line through the point before the last and
  // where the last was taken replaces the last.
  struct Case {
    const char* Name;
    std::vector<std::pair<double, double>> Side2, Side3;
    std::vector<std::pair<double, double>> Expected;
  };
  // In the moved-point case (200,0.5) lies 0.5 off the line through (0,0) and (100,0), under
  // 0.667, and replaces (100,0). The next test still uses the line through (100,0): (300,1) is 1.0
  // off it and is added. Measured through (200,0.5) it would be only about 0.25 off and would
  // merge.
  const Case cases[] = {
      {"a point at exactly the tolerance is skipped", {{0, 0}, {10, 0}, {100, 5}}, {}, {{0, 0}, {100, 5}}},
      {"on the line within 150 tolerances", {{0, 0}, {100, 0}, {1599, 0}}, {}, {{0, 0}, {1599, 0}}},
      {"on the line beyond 150 tolerances", {{0, 0}, {100, 0}, {1601, 0}}, {}, {{0, 0}, {100, 0}, {1601, 0}}},
      {"off the line by more than a fifteenth", {{0, 0}, {100, 0}, {200, 0.7}}, {}, {{0, 0}, {100, 0}, {200, 0.7}}},
      {"just beyond the tolerance is taken", {{0, 0}, {10.001, 0}, {100, 5}}, {}, {{0, 0}, {10.001, 0}, {100, 5}}},
      {"exactly 150 tolerances away is not merged", {{0, 0}, {100, 0}, {1600, 0}}, {}, {{0, 0}, {100, 0}, {1600, 0}}},
      {"the line runs through the first place of a moved point",
       {{0, 0}, {100, 0}, {200, 0.5}, {300, 1.0}},
       {},
       {{0, 0}, {200, 0.5}, {300, 1.0}}},
      {"side 3 is walked back", {{0, 0}, {100, 0}}, {{0, 50}, {100, 50}}, {{0, 0}, {100, 0}, {100, 50}, {0, 50}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    sPLine side2;
    sPLine side3;
    for (const auto& [x, y] : c.Side2) side2.Add(x, y);
    for (const auto& [x, y] : c.Side3) side3.Add(x, y);
    CachedEnvelopeLine record{};
    JoinEnvelopeSides(&record, &side2, &side3, 0, 0, 10.0);
    std::vector<std::pair<double, double>> joined;
    for (const sPLineVertex* v = record.Line.FirstVertex; v; v = v->Next) joined.emplace_back(v->x, v->y);
    // Compared exactly, since joining selects input points and never computes new coordinates.
    EXPECT_EQ(joined, c.Expected);
    EXPECT_EQ(record.Line.Closed, 0);
    sPLine::Drop(&record.Line);
    sPLine::Drop(&side2);
    sPLine::Drop(&side3);
  }
}

}  // namespace

}  // namespace rpt_envelope_engine_test
}  // namespace
