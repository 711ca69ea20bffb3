// The pieces of one envelope side: candidate selection, bridging, insertion,
// attaching, stepping, and the behaviours of the two point algorithms that
// the ground-truth tests do not single out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CaptureSink.h"
#include "EngineFixture.h"
#include "EnvelopeFixture.h"
#include "GlobalVariables.h"
#include "clay/CLAY_EventLog.h"
#include "rpt/RPT_Envelope.h"
#include "rpt/RPT_EnvelopeSides.h"

namespace {

using namespace envelope_fixture;

constexpr double kStep = 0.25 * kMetre;

std::vector<std::string> traceLines;
void CaptureTrace(const char16_t* text) {
  std::string line;
  for (const char16_t* c = text; *c; ++c) line += static_cast<char>(*c);
  traceLines.push_back(line);
}

class EnvelopeSidesTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    traceLines.clear();
    SetDebugTraceHook(&CaptureTrace);
  }
  void TearDown() override {
    SetDebugTraceHook(nullptr);
    EngineTest::TearDown();
  }
  // A bare side over the context's side polyline (the first for side 2).
  static EnvelopeSide BareSide(DoFuncData* context, double bridge, double prune, int32_t side = 2) {
    EnvelopeSide work{};
    work.Context = context;
    work.Line = side == 2 ? &context->EnvelopeLine1 : &context->EnvelopeLine2;
    work.Side = side;
    work.Sign = side == 2 ? -1 : 1;
    work.Bridge = bridge;
    work.BridgeSquared = bridge * bridge;
    work.Prune = prune;
    work.PruneSquared = prune * prune;
    return work;
  }
  // The neutral pose on the scratch point: every unit at the origin facing +x
  // (heading pi), or at another heading.
  static void NeutralPose(SyntheticPath* path, double heading = kPi) {
    PathPoint* pose = path->path->ScratchPoint;
    for (int32_t i = 0; i <= UnitCountOf(path->path); ++i) {
      UnitLocationsOf(pose)[i].Point = sPoint{0, 0, 0};
      UnitLocationsOf(pose)[i].Angle = heading;
    }
  }
  static std::vector<sPoint> Selected(SyntheticPath* path, ShapeOutlines* model, int32_t side, int32_t* hasEdges,
                                      double heading = kPi) {
    DoFuncData context;
    path->Prepare(&context);
    NeutralPose(path, heading);
    std::vector<EnvelopePointLocation> records(static_cast<size_t>(CountOutlineVertices(model)) + 4);
    EnvelopePointLocation* free = nullptr;
    for (EnvelopePointLocation& r : records) {
      r.UnitListNext = free;
      free = &r;
    }
    EnvelopePointLocation* result = nullptr;
    SelectEnvelopeCandidates(&context, model, side, 0.0, &free, &result, hasEdges);
    std::vector<sPoint> out;
    for (EnvelopePointLocation* c = result; c; c = c->Next) out.push_back(c->Position);
    return out;
  }
};

TEST_F(EnvelopeSidesTest, AGapIsBridgedByEvenlySpacedVerticesInPowersOfTwo) {
  struct Case {
    double Gap;  // in bridge distances
    int32_t Inserted;
  };
  // A gap of exactly one bridge distance is left; the count doubles where
  // the gap plus half a bridge distance reaches 2, 4 ... bridge distances.
  for (const Case& c : {Case{3.4, 3}, Case{1.2, 1}, Case{0.9, 0}, Case{7.0, 7}, Case{1.0, 0}, Case{1.4999, 1},
                        Case{1.5, 3}, Case{3.5, 7}}) {
    SCOPED_TRACE(c.Gap);
    DoFuncData context;
    EnvelopeSide work = BareSide(&context, 100.0, 30.0);
    sPLineVertex* a = work.Line->Add(0.0, 0.0);
    sPLineVertex* b = work.Line->Add(c.Gap * 80.0, c.Gap * 60.0);  // c.Gap * 100 long
    BridgeEnvelopeGap(&work, a, b);
    const std::vector<sPoint> v = Vertices(*work.Line);
    ASSERT_EQ(v.size(), static_cast<size_t>(c.Inserted + 2));
    for (size_t i = 0; i < v.size(); ++i) {
      EXPECT_NEAR(v[i].x, c.Gap * 80.0 * static_cast<double>(i) / static_cast<double>(v.size() - 1), 1e-9);
      EXPECT_NEAR(v[i].y, c.Gap * 60.0 * static_cast<double>(i) / static_cast<double>(v.size() - 1), 1e-9);
    }
  }
}

// Each inserted vertex is, to the bit, the midpoint of the two vertices its
// halving splits, whatever the depth (shallow gaps, the deepest bridging asks
// for, and one deeper still), on coordinates whose halves round.
TEST_F(EnvelopeSidesTest, AGapIsHalvedToTheBitAtEveryDepth) {
  for (int32_t depth : {1, 2, 3, 6, 7, kDeepestEnvelopeGap, kDeepestEnvelopeGap + 1}) {
    SCOPED_TRACE(depth);
    DoFuncData context;
    EnvelopeSide work = BareSide(&context, 1.0, 0.1);
    const sPoint from{0.1, -7.3e5, 1.0 / 3.0};
    const sPoint to{1234.567, 0.3, -2.0 / 7.0};
    sPLineVertex* a = work.Line->Add(from.x, from.y, from.z);
    sPLineVertex* b = work.Line->Add(to.x, to.y, to.z);
    SubdivideEnvelopeGap(&work, a, b, depth);
    std::vector<sPoint> expected{from};
    auto halve = [&](auto& self, const sPoint& l, const sPoint& r, int32_t d) -> void {
      if (d == 0) return;
      const sPoint m{(l.x + r.x) / 2, (l.y + r.y) / 2, (l.z + r.z) / 2};
      self(self, l, m, d - 1);
      expected.push_back(m);
      self(self, m, r, d - 1);
    };
    halve(halve, from, to, depth);
    expected.push_back(to);
    const std::vector<sPoint> got = Vertices(*work.Line);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].x, expected[i].x) << i;
      EXPECT_EQ(got[i].y, expected[i].y) << i;
      EXPECT_EQ(got[i].z, expected[i].z) << i;
    }
  }
}

// A run deleted at once leaves the line, the candidates' vertices, their
// order on each vertex and the moved chain as deleting its vertices one by
// one in the walk's order does.
TEST_F(EnvelopeSidesTest, ARunGoesAsItsVerticesDeletedOneByOne) {
  struct Case {
    int32_t First;
    int32_t Last;
    int32_t TowardStart;
    int32_t Forward;  // target of the Forward candidates: 0 the one beyond the run's last, 1 the neighbour
  };
  const Case cases[] = {{1, 3, 0, 0}, {1, 3, 0, 1}, {4, 2, 1, 0}, {4, 2, 1, 1}, {2, 2, 0, 0},
                        {0, 4, 0, 1}, {5, 1, 1, 0}, {5, 1, 1, 1}};
  struct Outcome {
    std::vector<double> Line;
    std::vector<double> At;          // x of each candidate's vertex, NaN when lost
    std::vector<int32_t> Moved;      // sequence numbers along the moved chain
    std::vector<int32_t> FirstOnes;  // the first candidate of each vertex left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.First << ".." << c.Last << (c.TowardStart ? " back" : " on"));
    auto run = [&](bool atOnce) {
      DoFuncData context;
      EnvelopeSide work = BareSide(&context, 1e9, 0.0);
      std::vector<sPLineVertex*> v;
      for (int32_t i = 0; i < 6; ++i) v.push_back(work.Line->Add(i, 0.0));
      std::vector<EnvelopePointLocation> candidates(12);
      for (int32_t i = 0; i < 12; ++i) {
        candidates[static_cast<size_t>(i)].SequenceNumber = i;
        candidates[static_cast<size_t>(i)].Forward = i % 3 == 0;
        AttachEnvelopePoint(&candidates[static_cast<size_t>(i)], v[static_cast<size_t>(i % 6)]);
      }
      const int32_t step = c.TowardStart ? -1 : 1;
      sPLineVertex* first = v[static_cast<size_t>(c.First)];
      sPLineVertex* last = v[static_cast<size_t>(c.Last)];
      sPLineVertex* neighbour = c.First - step >= 0 && c.First - step < 6 ? v[static_cast<size_t>(c.First - step)] : nullptr;
      sPLineVertex* beyond = c.Last + step >= 0 && c.Last + step < 6 ? v[static_cast<size_t>(c.Last + step)] : nullptr;
      sPLineVertex* forwardTarget = c.Forward ? neighbour : beyond;
      sPLineVertex* otherTarget = c.Forward ? beyond : neighbour;
      if (atOnce) {
        DeleteEnvelopeRun(&work, first, last, c.TowardStart, forwardTarget, otherTarget);
      } else {
        for (int32_t i = c.First;; i += step) {
          DeleteEnvelopeVertex(&work, v[static_cast<size_t>(i)], forwardTarget, otherTarget);
          if (i == c.Last) break;
        }
      }
      Outcome out;
      for (const sPoint& p : Vertices(*work.Line)) out.Line.push_back(p.x);
      for (const EnvelopePointLocation& k : candidates) out.At.push_back(k.EnvelopeVertex ? k.EnvelopeVertex->x : NAN);
      for (auto* k = static_cast<EnvelopePointLocation*>(context.EnvelopeMovedPoints); k; k = k->MovedNext)
        out.Moved.push_back(k->SequenceNumber);
      for (const sPLineVertex* w = work.Line->FirstVertex; w; w = w->Next)
        out.FirstOnes.push_back(w->UserPtr ? static_cast<EnvelopePointLocation*>(w->UserPtr)->SequenceNumber : -1);
      ClearMovedCandidates(&work);
      for (EnvelopePointLocation& k : candidates) DetachEnvelopePoint(&k);
      return out;
    };
    const Outcome once = run(true);
    const Outcome each = run(false);
    EXPECT_EQ(once.Line, each.Line);
    ASSERT_EQ(once.At.size(), each.At.size());
    for (size_t i = 0; i < once.At.size(); ++i)
      EXPECT_TRUE(once.At[i] == each.At[i] || (std::isnan(once.At[i]) && std::isnan(each.At[i]))) << i;
    EXPECT_EQ(once.Moved, each.Moved);
    EXPECT_EQ(once.FirstOnes, each.FirstOnes);
    EXPECT_FALSE(once.Moved.empty());
  }
}

// Looking the likelier way first finds the same end first as looking both
// ways in turn: near and far apart (several stretches), either way round,
// with either guess, and on two polylines (no answer).
TEST_F(EnvelopeSidesTest, LookingOneWayFirstFindsTheSameEndFirst) {
  struct Case {
    int32_t U;
    int32_t X;  // -1: on the other polyline
  };
  const Case cases[] = {{3, 4}, {4, 3}, {0, 299}, {299, 0}, {150, 10}, {10, 150}, {100, 131}, {131, 100},
                        {5, -1}};
  DoFuncData context;
  std::vector<sPLineVertex*> v;
  for (int32_t i = 0; i < 300; ++i) v.push_back(context.EnvelopeLine1.Add(i, 0.0));
  sPLineVertex* elsewhere = context.EnvelopeLine2.Add(0.0, 1.0);
  for (const Case& c : cases) {
    for (bool behindFirst : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.U << " " << c.X << (behindFirst ? " behind first" : " ahead first"));
      EnvelopePointLocation u{};
      EnvelopePointLocation x{};
      u.EnvelopeVertex = v[static_cast<size_t>(c.U)];
      x.EnvelopeVertex = c.X >= 0 ? v[static_cast<size_t>(c.X)] : elsewhere;
      EnvelopePointLocation* both = FirstAlongEnvelope(&u, &x);
      EXPECT_EQ(FirstAlongEnvelopeLooking(&u, &x, behindFirst), both);
      EXPECT_EQ(both, c.X < 0 ? nullptr : c.U < c.X ? &u : &x);
    }
  }
}

// The thresholds tell the same depth as measuring the gap, on gaps at, just
// either side of and within the margin of every power of two of the ratio,
// along an axis and on a slant, for ordinary and extreme bridge lengths.
TEST_F(EnvelopeSidesTest, GapThresholdsTellTheMeasuredDepth) {
  for (double bridge : {0.3125, 1.0, 0.1, 7.0e-5, 3.0e6}) {
    SCOPED_TRACE(bridge);
    DoFuncData context;
    EnvelopeSide measured = BareSide(&context, bridge, 0.1);
    EnvelopeSide told = measured;
    SetEnvelopeGapThresholds(&told);
    ASSERT_EQ(told.GapThresholdsBridge, bridge);
    sPLineVertex* a = context.EnvelopeLine1.Add(0.0, 0.0);
    sPLineVertex* b = context.EnvelopeLine1.Add(0.0, 0.0);
    int32_t deepest = 0;
    for (int32_t k = -1; k < kGapThresholds + 2; ++k) {
      const double reach = (std::ldexp(1.0, k) - 0.5) * bridge;
      for (double length : {reach, std::nextafter(reach, 0.0), std::nextafter(reach, 1e300), reach * (1 - 1e-6),
                            reach * (1 + 1e-6), reach * (1 - 4e-10), reach * (1 + 4e-10), reach * (1 - 6e-10),
                            reach * (1 + 6e-10)}) {
        for (bool slant : {false, true}) {
          b->x = slant ? 0.6 * length : length;
          b->y = slant ? 0.8 * length : 0.0;
          const int32_t depth = EnvelopeGapDepth(&measured, a, b);
          EXPECT_EQ(EnvelopeGapDepth(&told, a, b), depth) << k << " " << length << " " << slant;
          deepest = std::max(deepest, depth);
        }
      }
    }
    EXPECT_EQ(deepest, kDeepestEnvelopeGap);
  }
}

TEST_F(EnvelopeSidesTest, APointWithinThePruneDistanceOfTheEndVertexMovesItInsteadOfAddingOne) {
  struct Case {
    const char* Name;
    double X;
    int32_t After;
    int32_t Vertices;
    int32_t MovedIndex;  // the vertex now at the candidate
    double Y = 10.0;
  };
  const Case cases[] = {
      {"near the last", 1030.0, 0, 2, 1},
      {"beyond the last", 1200.0, 0, 3, 2},
      {"near the first", 20.0, 1, 2, 0},
      {"before the first", -200.0, 1, 3, 0},
      // 30 and 40 from the last vertex: exactly the prune distance still moves it.
      {"at the prune distance", 1030.0, 0, 2, 1, 40.0},
      {"just beyond the prune distance", 1030.0, 0, 3, 2, 40.001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DoFuncData context;
    EnvelopeSide work = BareSide(&context, 1e9, 50.0);
    work.Line->Add(0.0, 0.0);
    work.Line->Add(1000.0, 0.0);
    EnvelopePointLocation candidate{};
    candidate.Position = sPoint{c.X, c.Y, 0};
    sPLineVertex* used = AddEnvelopePoint(&work, &candidate, nullptr, c.After);
    ASSERT_EQ(sPLine::Vertexes(work.Line), c.Vertices);
    EXPECT_EQ(used, sPLine::GetVertex(work.Line, c.MovedIndex));
    EXPECT_EQ(used->x, c.X);
    EXPECT_EQ(candidate.EnvelopeVertex, used);
    EXPECT_EQ(used->UserPtr, &candidate);
    DetachEnvelopePoint(&candidate);
  }
}

TEST_F(EnvelopeSidesTest, ACandidateLeftWithoutAVertexIsReportedAndStaysDetached) {
  DoFuncData context;
  sPLineVertex* v = context.EnvelopeLine1.Add(0.0, 0.0);
  EnvelopePointLocation a{};
  EnvelopePointLocation b{};
  AttachEnvelopePoint(&a, v);
  AttachEnvelopePoint(&b, v);
  EXPECT_EQ(v->UserPtr, &b);
  EXPECT_TRUE(traceLines.empty());
  AttachEnvelopePoint(&b, nullptr);
  EXPECT_EQ(b.EnvelopeVertex, nullptr);
  EXPECT_EQ(v->UserPtr, &a);
  EXPECT_EQ(a.NextAttached, nullptr);
  ASSERT_EQ(traceLines.size(), 1u);
  EXPECT_EQ(traceLines[0], "Lost Envelope point");
  DetachEnvelopePoint(&a);
}

TEST_F(EnvelopeSidesTest, FastDrawingTakesEverySecondPointButNeverSkipsTheEndOrTheLastPoint) {
  std::vector<Pose> poses;
  for (int32_t i = 0; i < 7; ++i) poses.push_back(RigidPose(i * kStep, 0, 0));
  SyntheticPath path(poses, kForwards, kStep);
  std::vector<PathPoint*> points;
  for (PathPoint* p = FirstPoint(path.path); p; p = NextPoint(p)) points.push_back(p);
  struct Case {
    const char* Name;
    int32_t Fast;
    int32_t End;  // index of the end point; -1 the path's last
    std::vector<int32_t> Visited;
  };
  const Case cases[] = {
      {"normal", 0, -1, {1, 2, 3, 4, 5, 6}},
      {"fast to an even end", 1, -1, {2, 4, 6}},
      {"fast to an odd end", 1, 5, {2, 4, 5}},
      {"fast to the next point", 1, 1, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EnvelopeSide work{};
    work.Fast = c.Fast;
    PathPoint* end = c.End < 0 ? points.back() : points[static_cast<size_t>(c.End)];
    std::vector<int32_t> visited;
    for (PathPoint* p = NextEnvelopeStep(&work, points[0], end); p; p = NextEnvelopeStep(&work, p, end))
      visited.push_back(static_cast<int32_t>(std::find(points.begin(), points.end(), p) - points.begin()));
    EXPECT_EQ(visited, c.Visited);
  }
  // The wider constants of fast drawing.
  Outline outline;
  outline.Add(0, Body());
  outline.Finish();
  for (int32_t fast : {0, 1}) {
    path.path->HostData.FastDrawing = static_cast<uint8_t>(fast);
    DoFuncData context;
    path.Prepare(&context);
    NeutralPose(&path);
    EnvelopeSide work;
    ASSERT_EQ(BeginEnvelopeSide(&work, &context, outline.model, points[0], 2), 1);
    EXPECT_DOUBLE_EQ(work.Prune, (fast ? 0.75 : 0.33) * kStep);
    EXPECT_DOUBLE_EQ(work.Bridge, (fast ? 2.5 : 1.25) * kStep);
    EndEnvelopeSide(&work);
  }
}

TEST_F(EnvelopeSidesTest, OnlyPolylinesOfTwoOrMoreVerticesGiveTheOutlineEdges) {
  SyntheticPath path({RigidPose(0, 0, 0)}, kForwards, kStep);
  struct Case {
    const char* Name;
    std::vector<std::vector<sPoint>> Polylines;
    int32_t HasEdges;
  };
  const Case cases[] = {
      {"single points", {{{0, 1, 0}}, {{-2, 1.5, 0}}, {{-4, -1, 0}}}, 0},
      {"a point and a polyline", {{{0, 1, 0}}, Body()}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Outline outline;
    for (const auto& p : c.Polylines) outline.Add(0, p, p.size() > 1);
    outline.Finish();
    int32_t hasEdges = -1;
    const std::vector<sPoint> chosen = Selected(&path, outline.model, 2, &hasEdges);
    EXPECT_EQ(hasEdges, c.HasEdges);
    EXPECT_FALSE(chosen.empty());
    for (size_t i = 1; i < chosen.size(); ++i) EXPECT_LE(chosen[i - 1].x, chosen[i].x);
  }
}

TEST_F(EnvelopeSidesTest, InnerPointsNoHigherThanBothNeighboursGoAndEachSideMirrorsTheOther) {
  // Unconnected points of one unit, so that only the thinning by neighbours
  // acts: side 2 drops every inner point whose y is at most both
  // neighbours' (level ones too), side 3 every one at least both; the
  // mirrored points on side 3 give the mirrored choice. Level points lie on
  // the unit's axis ahead of its origin, where heading 0 places them
  // exactly (any other offset comes back through its polar form).
  SyntheticPath path({RigidPose(0, 0, 0)}, kForwards, kStep);
  struct Case {
    const char* Name;
    std::vector<sPoint> Points;  // for side 2; side 3 gets them mirrored
    std::vector<sPoint> Kept;    // by ascending x
  };
  const Case cases[] = {
      {"a level run keeps its ends",
       {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}},
       {{1, 0, 0}, {5, 0, 0}}},
      {"a level top keeps its ends, each beside a lower neighbour",
       {{1, -1, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, -1, 0}},
       {{1, -1, 0}, {2, 0, 0}, {4, 0, 0}, {5, -1, 0}}},
      {"a level step loses its inner point", {{1, 0, 0}, {2, 0, 0}, {3, 1, 0}}, {{1, 0, 0}, {3, 1, 0}}},
      {"a dip goes", {{1, 1, 0}, {2, 0.5, 0}, {3, 1, 0}}, {{1, 1, 0}, {3, 1, 0}}},
      {"a peak stays", {{1, 0, 0}, {2, 1, 0}, {3, 0, 0}}, {{1, 0, 0}, {2, 1, 0}, {3, 0, 0}}},
  };
  for (const Case& c : cases) {
    for (int32_t side : {2, 3}) {
      SCOPED_TRACE(std::string(c.Name) + ", side " + std::to_string(side));
      const double sign = side == 2 ? 1 : -1;
      Outline outline;
      for (const sPoint& p : c.Points) outline.Add(0, {{p.x, sign * p.y, 0}}, 0);
      outline.Finish();
      int32_t hasEdges = -1;
      const std::vector<sPoint> chosen = Selected(&path, outline.model, side, &hasEdges, 0);
      EXPECT_EQ(hasEdges, 0);
      ASSERT_EQ(chosen.size(), c.Kept.size());
      for (size_t i = 0; i < chosen.size(); ++i) {
        EXPECT_NEAR(chosen[i].x, c.Kept[i].x * kMetre, 1e-3) << i;
        EXPECT_NEAR(chosen[i].y, sign * c.Kept[i].y * kMetre, 1e-3) << i;
      }
    }
  }
}

TEST_F(EnvelopeSidesTest, APointBehindAnOutlineEdgeIsHiddenWithAHalfPercentMargin) {
  // The edge (0,0)-(10,10) of a unit and a lone point R = (5, r) of the same
  // unit between its ends: seen across side 2, R is hidden when the edge's
  // slope 1 exceeds 1.005 times the slope r/5 to R, that is for r below
  // 4.9751; side 3 gets the points mirrored and hides R while -1 lies below
  // 0.995 times -r/5, that is for r below 5.0251.
  SyntheticPath path({RigidPose(0, 0, 0)}, kForwards, kStep);
  struct Case {
    double R;
    int32_t Side;
    bool Hidden;
  };
  for (const Case& c : {Case{2.0, 2, true}, Case{4.97, 2, true}, Case{4.98, 2, false}, Case{4.98, 3, true},
                        Case{5.02, 3, true}, Case{5.03, 3, false}}) {
    SCOPED_TRACE(std::to_string(c.R) + " side " + std::to_string(c.Side));
    const double sign = c.Side == 2 ? 1 : -1;
    Outline outline;
    outline.Add(0, {{0, 0, 0}, {10, sign * 10, 0}}, 0);
    outline.Add(0, {{5, sign * c.R, 0}}, 0);
    outline.Finish();
    int32_t hasEdges = 0;
    const std::vector<sPoint> chosen = Selected(&path, outline.model, c.Side, &hasEdges, 0);
    ASSERT_EQ(chosen.size(), c.Hidden ? 2u : 3u);
    if (!c.Hidden) {
      EXPECT_NEAR(chosen[1].y, sign * c.R * kMetre, 1e-3);
    }
  }
}

TEST_F(EnvelopeSidesTest, AnInnerPointCloserThanTheMinimumSpacingToANeighbourGoes) {
  // Points (1,1) and (1.5,1.25) lie 0.3125 apart squared; both stay at that
  // very spacing and the first of them goes when it is a little more.
  SyntheticPath path({RigidPose(0, 0, 0)}, kForwards, kStep);
  struct Case {
    double SpacingSquared;  // square metres
    std::vector<double> KeptX;
  };
  for (const Case& c : {Case{0.3125, {0, 1, 1.5, 3}}, Case{0.3126, {0, 1.5, 3}}}) {
    SCOPED_TRACE(c.SpacingSquared);
    Outline outline;
    for (const sPoint& p : std::vector<sPoint>{{0, 0, 0}, {1, 1, 0}, {1.5, 1.25, 0}, {3, 0, 0}}) outline.Add(0, {p}, 0);
    outline.Finish();
    DoFuncData context;
    path.Prepare(&context);
    NeutralPose(&path, 0);
    std::vector<EnvelopePointLocation> records(static_cast<size_t>(CountOutlineVertices(outline.model)) + 4);
    EnvelopePointLocation* free = nullptr;
    for (EnvelopePointLocation& r : records) {
      r.UnitListNext = free;
      free = &r;
    }
    EnvelopePointLocation* result = nullptr;
    int32_t hasEdges = 0;
    SelectEnvelopeCandidates(&context, outline.model, 2, c.SpacingSquared * kMetre * kMetre, &free, &result,
                             &hasEdges);
    std::vector<double> kept;
    for (EnvelopePointLocation* r = result; r; r = r->Next) kept.push_back(std::round(r->Position.x / kMetre * 1000) / 1000);
    EXPECT_EQ(kept, c.KeptX);
  }
}

TEST_F(EnvelopeSidesTest, AChassisReportKeepsOnlyTheSidesOwnHalfBetweenTheExtremes) {
  // An octagon across both halves.
  const std::vector<sPoint> octagon = {{0, 0.5, 0},  {-1, 1.2, 0}, {-3, 1.2, 0}, {-4, 0.5, 0},
                                       {-4, -0.5, 0}, {-3, -1.2, 0}, {-1, -1.2, 0}, {0, -0.5, 0}};
  for (int16_t kind : {kSubReportOutlineWithLoci, kSubReportChassis}) {
    SyntheticPath path({RigidPose(0, 0, 0)}, kForwards, kStep, kind);
    for (int32_t side : {2, 3}) {
      SCOPED_TRACE(std::to_string(kind) + " side " + std::to_string(side));
      Outline outline;
      outline.Add(0, octagon);
      outline.Finish();
      int32_t hasEdges = 0;
      const std::vector<sPoint> chosen = Selected(&path, outline.model, side, &hasEdges);
      ASSERT_GE(chosen.size(), 2u);
      int32_t ownHalf = 0;
      for (size_t i = 1; i + 1 < chosen.size(); ++i) {
        const bool own = side == 2 ? chosen[i].y >= 0 : chosen[i].y <= 0;
        if (kind == kSubReportChassis) {
          EXPECT_TRUE(own) << chosen[i].x << "," << chosen[i].y;
        }
        ownHalf += own;
      }
      EXPECT_GT(ownHalf, 0);
    }
  }
}

TEST_F(EnvelopeSidesTest, TheSecondSelectionFollowsTheChainCachedInTheModel) {
  SyntheticPath path({RigidPose(0, 0, 0)}, kForwards, kStep);
  Outline outline;
  outline.Add(0, Body());
  outline.Finish();
  int32_t hasEdges = 0;
  const std::vector<sPoint> first = Selected(&path, outline.model, 3, &hasEdges);
  ASSERT_GE(first.size(), 2u);
  EXPECT_EQ(outline.model->EnvelopeCandidateCount[1], static_cast<int32_t>(first.size()));
  EXPECT_EQ(outline.model->EnvelopeCandidateCount[0], 0);  // the other side is chosen apart
  int32_t cachedEdges = 0;
  const std::vector<sPoint> second = Selected(&path, outline.model, 3, &cachedEdges);
  ASSERT_EQ(second.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(second[i].x, first[i].x);
    EXPECT_EQ(second[i].y, first[i].y);
  }
  EXPECT_EQ(cachedEdges, hasEdges);
  // Cut the cached chain after its first vertex: no selection runs again.
  static_cast<ReportVertexPoint*>(outline.model->EnvelopeCandidateFirst[1])->NextEnvelopeCandidate[1] = nullptr;
  EXPECT_EQ(Selected(&path, outline.model, 3, &cachedEdges).size(), 1u);
}

// The joined line of a span through the poses.
std::vector<sPoint> Envelope(const std::vector<Pose>& poses, int32_t mode, int32_t direction = kForwards,
                             int32_t sides = 0, void (*adjust)(SyntheticPath*) = nullptr) {
  SyntheticPath path(poses, direction, kStep);
  if (adjust) adjust(&path);
  Outline outline;
  outline.Add(0, Body());
  outline.Finish();
  DoFuncData context;
  path.Prepare(&context);
  context.EnvelopeSides = sides;
  EXPECT_EQ(CalcEnvelopeSpan(&context, outline.model, path.section, nullptr, mode), 1);
  return path.Base() ? Vertices(path.Base()->Line) : std::vector<sPoint>{};
}

TEST_F(EnvelopeSidesTest, AStandingVehicleKeepsItsOutlineInBothAlgorithms) {
  const std::vector<Pose> still(8, RigidPose(3 * kMetre, 2 * kMetre, 0.3));
  for (int32_t mode : {kEnvelopeModeOriginal, kEnvelopeModeNoTrig}) {
    SCOPED_TRACE(mode);
    const std::vector<sPoint> line = Envelope(still, mode);
    EXPECT_NEAR(Area(line), 12.5 * kMetre * kMetre, 1e6);
  }
}

TEST_F(EnvelopeSidesTest, ACandidateMovingSidewaysRemovesNoVertex) {
  // The vehicle faces +x and slides to its left: every candidate moves across
  // its unit, and the trailing right side keeps what it had.
  std::vector<Pose> poses = {RigidPose(0, 0, 0)};
  const std::vector<sPoint> alone = Envelope(poses, kEnvelopeModeOriginal, kForwards, 1);
  for (int32_t i = 1; i <= 3; ++i) poses.push_back(RigidPose(0, i * 0.1 * kMetre, 0));
  const std::vector<sPoint> slid = Envelope(poses, kEnvelopeModeOriginal, kForwards, 1);
  EXPECT_GE(slid.size(), alone.size());
  for (const sPoint& p : alone) {
    bool kept = false;
    for (const sPoint& q : slid) kept |= q.x == p.x && q.y == p.y;
    EXPECT_TRUE(kept) << p.x << "," << p.y;
  }
}

// A candidate of another vertex: where it hangs before and after, and the
// movement that decides where it goes when its vertex is deleted (set so that
// no bridging moves it on).
struct Hanging {
  int32_t Old;  // vertex index before
  int32_t Forward;
  sPoint At;
  double Travel;
  int32_t New;  // vertex index after
};

// Hangs the candidates on a fresh side polyline of the given points.
std::vector<sPLineVertex*> HangOn(EnvelopeSide* work, const std::vector<sPoint>& line,
                                  const std::vector<Hanging>& hanging, std::vector<EnvelopePointLocation>* records) {
  std::vector<sPLineVertex*> vertices;
  for (const sPoint& p : line) vertices.push_back(work->Line->Add(p.x, p.y));
  records->assign(hanging.size(), EnvelopePointLocation{});
  for (size_t i = 0; i < hanging.size(); ++i) {
    EnvelopePointLocation& r = (*records)[i];
    r.Forward = hanging[i].Forward;
    r.Position = hanging[i].At;
    r.TravelDirection = hanging[i].Travel;
    AttachEnvelopePoint(&r, vertices[static_cast<size_t>(hanging[i].Old)]);
  }
  return vertices;
}

void ExpectLine(const sPLine& line, const std::vector<sPoint>& expected) {
  const std::vector<sPoint> got = Vertices(line);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, expected[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, expected[i].y, 1e-9) << i;
  }
}

// A moved candidate walks from its old vertex, Forward ones towards the
// line's start and the others towards its end, with the bearing B from each
// vertex to it against its travel direction: a run of vertices where the
// side's sign times B is above 0 (towards the start) or below 0 (towards the
// end) goes when a vertex of the other sign follows, the gap there bridged;
// the walk stops at a vertex with |B| of 90 degrees or more, deletes a run
// still open there, and the candidate becomes a new vertex beside it when B
// there has the run's sign (or the walk ran off the line), else it hangs on
// that vertex, the gap the run left bridged. The candidates of a deleted run
// go, Forward ones, to the vertex that ends the run (towards the end) or the
// one it started beside (towards the start), the others the opposite way.
// Bridge length 150, prune distance 1: a gap of 200 gets its midpoint
// (int(200 / 150 + 0.5) = 1, one binary digit), one of 253 or 300 three
// vertices (int 2, two digits).
TEST_F(EnvelopeSidesTest, AMovedCandidateDeletesTheRunsItPassesAndStopsWhereAVertexLiesAbeam) {
  struct Case {
    const char* Name;
    int32_t Side;
    std::vector<sPoint> Line;
    int32_t From;  // the vertex its previous position hung on
    sPoint At;
    double Travel;
    int32_t Forward;
    std::vector<Hanging> Others;
    std::vector<sPoint> After;
    int32_t Settles;  // the vertex it hangs on at the end
  };
  const std::vector<sPoint> bump = {{0, 0, 0}, {100, 0, 0}, {200, 80, 0}, {300, 0, 0}, {400, 0, 0}};
  const Case cases[] = {
      // B at (100,0) +6.5 deg, (200,80) -9.1 (opens), (300,0) +14.9 (closes),
      // (400,0) +38.7; off the end: a new last vertex. Of the bump's
      // candidates the Forward one goes to (300,0), from where the bridge
      // takes it one vertex back along its travel to the midpoint; the other
      // to (100,0).
      {"towards the end on side 3, a run closed by a vertex of the other sign",
       3,
       bump,
       1,
       {450, 40, 0},
       0.0,
       0,
       {{2, 0, {200, 80, 0}, kPi, 1}, {2, 1, {200, 80, 0}, kPi, 2}},
       {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}, {400, 0, 0}, {450, 40, 0}},
       5},
      // The same walk on side 2: (100,0) opens and (200,80) closes, the gap
      // of 215 to it gets its midpoint; (300,0) and (400,0) open a run the
      // walk runs off with; the candidate becomes the last vertex, 253 from
      // (200,80).
      {"towards the end on side 2, the runs of the other sign",
       2,
       bump,
       1,
       {450, 40, 0},
       0.0,
       0,
       {},
       {{0, 0, 0}, {100, 40, 0}, {200, 80, 0}, {262.5, 70, 0}, {325, 60, 0}, {387.5, 50, 0}, {450, 40, 0}},
       6},
      // Travelling along -x from (400,0), where B is +4.6 deg: on side 2 the
      // run opens at (300,-60) (B -14.9) and (200,-60) (-38.7) and the walk
      // stops at (100,0) (B 158.2) with the run open: it goes, the candidate
      // hangs on (100,0), and the gap of 300 from there to (400,0) gets three
      // vertices. The run's Forward candidate goes to (400,0), the other to
      // (100,0).
      {"towards the start on side 2, a run open at the stop goes and the candidate hangs there",
       2,
       {{0, 0, 0}, {100, 0, 0}, {200, -60, 0}, {300, -60, 0}, {400, 0, 0}},
       4,
       {150, -20, 0},
       kPi,
       1,
       {{3, 1, {500, 0, 0}, kPi, 5}, {2, 0, {0, 50, 0}, 0.0, 1}},
       {{0, 0, 0}, {100, 0, 0}, {175, 0, 0}, {250, 0, 0}, {325, 0, 0}, {400, 0, 0}},
       1},
      // On side 3 below the line: (300,0) (its own vertex, B 11.3 deg) and
      // (200,0) (31.0) open the run, (100,0) stops it with B 149.0, of the
      // run's sign: the candidate becomes a new vertex after (100,0), and
      // the gap of 252 on to (400,0) gets three vertices.
      {"towards the start on side 3, the stop vertex lies inside: a new vertex after it",
       3,
       {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}, {400, 0, 0}},
       3,
       {150, -30, 0},
       kPi,
       1,
       {},
       {{0, 0, 0}, {100, 0, 0}, {150, -30, 0}, {212.5, -22.5, 0}, {275, -15, 0}, {337.5, -7.5, 0}, {400, 0, 0}},
       2},
      // On side 3 towards the start from (400,0): B is -1.1 and -1.4 deg at
      // (400,0) and (300,0), +7.6 at (200,50) (opens), -2.9 at (100,0)
      // (closes: the bump goes and the gap of 200 gets its midpoint), -5.7
      // at (0,0); off the start, a new first vertex. The bump's Forward
      // candidate goes to (300,0), the vertex after the run, the other to
      // (100,0), where the walk closed it.
      {"towards the start on side 3, a run closed by a vertex of the other sign",
       3,
       {{0, 0, 0}, {100, 0, 0}, {200, 50, 0}, {300, 0, 0}, {400, 0, 0}},
       4,
       {-100, 10, 0},
       kPi,
       1,
       {{2, 1, {400, 50, 0}, kPi, 4}, {2, 0, {0, 50, 0}, 0.0, 2}},
       {{-100, 10, 0}, {0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}, {400, 0, 0}},
       0},
      // Above the line on side 3, B is -4.6, -7.6 and -21.8 deg at (200,0),
      // (100,0) and (0,0): nothing opens, the walk runs off the start and the
      // candidate becomes the first vertex.
      {"towards the start, off the line's start: a new first vertex",
       3,
       {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}},
       2,
       {-50, 20, 0},
       kPi,
       1,
       {},
       {{-50, 20, 0}, {0, 0, 0}, {100, 0, 0}, {200, 0, 0}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DoFuncData context;
    EnvelopeSide work = BareSide(&context, 150.0, 1.0, c.Side);
    std::vector<EnvelopePointLocation> others;
    const std::vector<sPLineVertex*> before = HangOn(&work, c.Line, c.Others, &others);
    EnvelopePointLocation moved{};
    moved.Position = c.At;
    moved.TravelDirection = c.Travel;
    moved.Forward = c.Forward;
    AttachEnvelopePoint(&moved, before[static_cast<size_t>(c.From)]);
    PlaceMovedCandidateOriginal(&work, &moved, before[static_cast<size_t>(c.From)]);
    ExpectLine(*work.Line, c.After);
    EXPECT_EQ(moved.EnvelopeVertex, sPLine::GetVertex(work.Line, c.Settles));
    for (size_t i = 0; i < others.size(); ++i)
      EXPECT_EQ(others[i].EnvelopeVertex, sPLine::GetVertex(work.Line, c.Others[i].New)) << "other " << i;
    EXPECT_EQ(context.EnvelopeMovedPoints, nullptr);
    DetachEnvelopePoint(&moved);
    for (EnvelopePointLocation& r : others) DetachEnvelopePoint(&r);
  }
}

// The edge pass between the vertices of two candidates joined by an outline
// edge, from (100,0) to (500,0), whichever of the two comes first in the
// list: the angle C at the first candidate from the other one to each vertex
// between is +16.7 deg at (200,30), -8.5 at (300,-30), +7.6 at (400,40). On
// side 3 the runs of C above 0 go: (200,30), closed by (300,-30), and
// (400,40), ended by the stretch; each gap of 202 left gets its midpoint. On
// side 2 the run below 0, (300,-30), goes, and the gap of 200.2 gets its
// midpoint. The candidates of a deleted run go as a walk towards the end
// sends them: Forward ones to the vertex that ends the run, the others to
// the one before it.
TEST_F(EnvelopeSidesTest, TheEdgePassDeletesTheRunsBeyondAnOutlineEdgeBetweenItsTwoCandidates) {
  struct Case {
    const char* Name;
    int32_t Side;
    int32_t ListFromFirst;  // the list starts with the candidate at (100,0)
    std::vector<Hanging> Others;
    std::vector<sPoint> After;
  };
  const std::vector<sPoint> line = {{0, 0, 0},     {100, 0, 0},  {200, 30, 0}, {300, -30, 0},
                                    {400, 40, 0}, {500, 0, 0}, {600, 0, 0}};
  const std::vector<sPoint> side3 = {{0, 0, 0},     {100, 0, 0},  {200, -15, 0}, {300, -30, 0},
                                     {400, -15, 0}, {500, 0, 0}, {600, 0, 0}};
  const std::vector<Hanging> side3Others = {{2, 1, {200, 30, 0}, 0.0, 3}, {4, 0, {400, 40, 0}, kPi, 3}};
  const Case cases[] = {
      {"side 3", 3, 1, side3Others, side3},
      {"side 3, the later candidate first in the list", 3, 0, side3Others, side3},
      {"side 2",
       2,
       1,
       {{3, 0, {300, -30, 0}, kPi, 2}, {2, 1, {200, 30, 0}, 0.0, 2}, {4, 0, {400, 40, 0}, kPi, 4}},
       {{0, 0, 0}, {100, 0, 0}, {200, 30, 0}, {300, 35, 0}, {400, 40, 0}, {500, 0, 0}, {600, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DoFuncData context;
    EnvelopeSide work = BareSide(&context, 150.0, 1.0, c.Side);
    std::vector<EnvelopePointLocation> others;
    const std::vector<sPLineVertex*> before = HangOn(&work, line, c.Others, &others);
    EnvelopePointLocation low{};
    EnvelopePointLocation high{};
    low.Position = sPoint{100, 0, 0};
    high.Position = sPoint{500, 0, 0};
    AttachEnvelopePoint(&low, before[1]);
    AttachEnvelopePoint(&high, before[5]);
    EnvelopePointLocation* head = c.ListFromFirst ? &low : &high;
    EnvelopePointLocation* tail = c.ListFromFirst ? &high : &low;
    head->Next = tail;
    head->NextOfUnit = tail;
    EnvelopeEdgePassOriginal(&work, head);
    ExpectLine(*work.Line, c.After);
    EXPECT_EQ(low.EnvelopeVertex, sPLine::GetVertex(work.Line, 1));
    EXPECT_EQ(high.EnvelopeVertex, sPLine::GetVertex(work.Line, 5));
    for (size_t i = 0; i < others.size(); ++i)
      EXPECT_EQ(others[i].EnvelopeVertex, sPLine::GetVertex(work.Line, c.Others[i].New)) << "other " << i;
    DetachEnvelopePoint(&low);
    DetachEnvelopePoint(&high);
    for (EnvelopePointLocation& r : others) DetachEnvelopePoint(&r);
  }
}

// A run removed by the no-trigonometry algorithm, on the line 0, 100, 200,
// 300, 400 (bridge length 150): towards the start from 300 to 100, the
// Forward candidates of 300 and 200 go to 400 (the vertex that followed the
// run's start) and the others to 100 (its end); towards the end from 100 to
// 300, the Forward ones go to 300 (its end) and the others to 0 (the vertex
// before its start). The gap of 300 left is bridged by three vertices
// (int(300 / 150 + 0.5) = 2, two binary digits). Far points on the
// candidates' positions keep the bridging from moving them on.
TEST_F(EnvelopeSidesTest, ARunRemovedWithoutAnglesSendsForwardCandidatesOneWayAndTheOthersTheOther) {
  struct Case {
    const char* Name;
    int32_t TowardStart;
    int32_t Start, End;
    std::vector<sPoint> After;
    int32_t ForwardTo, OtherTo;  // vertex indices after
  };
  const Case cases[] = {
      {"towards the start", 1, 3, 1, {{0, 0, 0}, {100, 0, 0}, {175, 0, 0}, {250, 0, 0}, {325, 0, 0}, {400, 0, 0}}, 5, 1},
      {"towards the end", 0, 1, 3, {{0, 0, 0}, {75, 0, 0}, {150, 0, 0}, {225, 0, 0}, {300, 0, 0}, {400, 0, 0}}, 4, 0},
  };
  const std::vector<sPoint> line = {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}, {400, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DoFuncData context;
    EnvelopeSide work = BareSide(&context, 150.0, 1.0, 3);
    std::vector<EnvelopePointLocation> records;
    const std::vector<Hanging> hanging = {
        {c.Start, 1, {0, 0, 0}, 0.0, c.ForwardTo}, {c.Start, 0, {0, 0, 0}, 0.0, c.OtherTo},
        {2, 1, {0, 0, 0}, 0.0, c.ForwardTo},       {2, 0, {0, 0, 0}, 0.0, c.OtherTo}};
    const std::vector<sPLineVertex*> before = HangOn(&work, line, hanging, &records);
    for (EnvelopePointLocation& r : records) r.FarPoint = r.Position;
    RemoveEnvelopeRun(&work, before[static_cast<size_t>(c.Start)], before[static_cast<size_t>(c.End)], c.TowardStart);
    ExpectLine(*work.Line, c.After);
    for (size_t i = 0; i < records.size(); ++i)
      EXPECT_EQ(records[i].EnvelopeVertex, sPLine::GetVertex(work.Line, hanging[i].New)) << "candidate " << i;
    EXPECT_EQ(context.EnvelopeMovedPoints, nullptr);
    for (EnvelopePointLocation& r : records) DetachEnvelopePoint(&r);
  }
}

// Bridging the gap from 0 to 300 (vertices at 75, 150, 225 come in): a moved
// candidate on the first end that is not Forward, its far point 1000 ahead
// along +x, walks on while its vertex lies beyond it seen from there (at a
// lower x), stopping at a vertex level with it or at the other end; a
// Forward one on the other end, its far point 1000 behind, walks back the
// same way. A Forward candidate on the first end and one that is not on the
// other end stay.
TEST_F(EnvelopeSidesTest, ABridgedGapMovesACandidateOnWhileItsVertexLiesBeyondItSeenFromItsFarPoint) {
  struct Case {
    double X;  // both moved candidates' x (y 10)
    int32_t FromFirst, FromLast;  // the vertices they settle on
  };
  const Case cases[] = {{200, 3, 2}, {225, 3, 3}, {260, 4, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.X);
    DoFuncData context;
    EnvelopeSide work = BareSide(&context, 150.0, 1.0, 3);
    std::vector<EnvelopePointLocation> records;
    const sPoint at{c.X, 10, 0};
    const std::vector<Hanging> hanging = {{0, 0, at, 0.0, c.FromFirst},
                                          {1, 1, at, 0.0, c.FromLast},
                                          {0, 1, at, 0.0, 0},
                                          {1, 0, at, 0.0, 4}};
    const std::vector<sPLineVertex*> ends = HangOn(&work, {{0, 0, 0}, {300, 0, 0}}, hanging, &records);
    for (size_t i = 0; i < records.size(); ++i) {
      records[i].FarPoint = sPoint{c.X + (i % 2 == 0 ? 1000 : -1000), 10, 0};
      PushMovedCandidate(&work, &records[i]);
    }
    BridgeEnvelopeGapNoTrig(&work, ends[0], ends[1]);
    ExpectLine(*work.Line, {{0, 0, 0}, {75, 0, 0}, {150, 0, 0}, {225, 0, 0}, {300, 0, 0}});
    for (size_t i = 0; i < records.size(); ++i)
      EXPECT_EQ(records[i].EnvelopeVertex, sPLine::GetVertex(work.Line, hanging[i].New)) << "candidate " << i;
    EXPECT_EQ(context.EnvelopeMovedPoints, nullptr);
    for (EnvelopePointLocation& r : records) DetachEnvelopePoint(&r);
  }
}

// A moved candidate of the no-trigonometry algorithm on side 3 (outer sign
// +1), the unit facing +x (heading pi, pointing rearwards), no bridging
// (bridge 1000): its far point lies ahead of it in its travel, so it walks
// from its old vertex over the vertices behind it (forwards towards the
// line's end, reversing towards its start) to the first vertex level with or
// ahead of it. On the way, vertices left of its movement line (pointing to
// the unit's front) open a run, and a vertex on the line or right of it
// closes the run, which goes. At the vertex it stops at it hangs on, the run
// still open going, unless that vertex lies left of the movement and the
// candidate outside both edges there: then it becomes a new vertex beside it
// (before it forwards, after it reversing) and the open run goes up to that.
TEST_F(EnvelopeSidesTest, AMovedCandidateWithoutAnglesWalksOverTheVerticesBehindIt) {
  struct Case {
    const char* Name;
    int32_t Reversing;
    std::vector<sPoint> Line;
    int32_t From;
    sPoint Previous, At;
    std::vector<sPoint> After;
    int32_t Settles;
    double FarX;  // the far point's x, less the candidate's
  };
  const Case cases[] = {
      {"forwards: a run closed on the way, then hung on the vertex ahead",
       0,
       {{0, 0, 0}, {100, 0, 0}, {200, 10, 0}, {230, -10, 0}, {300, 0, 0}, {400, 0, 0}},
       1,
       {100, 0, 0},
       {250, 0, 0},
       {{0, 0, 0}, {100, 0, 0}, {230, -10, 0}, {300, 0, 0}, {400, 0, 0}},
       3,
       1e6},
      {"forwards: outside, a new vertex before the one ahead",
       0,
       {{0, 0, 0}, {100, 0, 0}, {200, 10, 0}, {300, 0, 0}, {400, 0, 0}},
       1,
       {100, 0, 0},
       {250, -20, 0},
       {{0, 0, 0}, {100, 0, 0}, {250, -20, 0}, {300, 0, 0}, {400, 0, 0}},
       2,
       1e6},
      {"forwards: on the line of the edge before the vertex ahead, so not outside it",
       0,
       {{0, 0, 0}, {100, 0, 0}, {200, -10, 0}, {300, 0, 0}, {400, 0, 0}},
       1,
       {100, 0, 0},
       {250, -5, 0},
       {{0, 0, 0}, {100, 0, 0}, {200, -10, 0}, {300, 0, 0}, {400, 0, 0}},
       3,
       1e6},
      {"reversing: the run still open goes up to the vertex it hangs on",
       1,
       {{0, 0, 0}, {100, 0, 0}, {200, 10, 0}, {300, 0, 0}, {400, 0, 0}},
       3,
       {300, 0, 0},
       {150, 0, 0},
       {{0, 0, 0}, {100, 0, 0}, {300, 0, 0}, {400, 0, 0}},
       1,
       -1e6},
  };
  const std::vector<sPoint> headings = {{-1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DoFuncData context;
    EnvelopeSide work = BareSide(&context, 1000.0, 1.0, 3);
    std::vector<EnvelopePointLocation> none;
    const std::vector<sPLineVertex*> before = HangOn(&work, c.Line, {}, &none);
    EnvelopePointLocation candidate{};
    candidate.UnitIndex = 0;
    candidate.Position = c.At;
    AttachEnvelopePoint(&candidate, before[static_cast<size_t>(c.From)]);
    PlaceMovedCandidateNoTrig(&work, &candidate, before[static_cast<size_t>(c.From)], c.Previous, headings,
                              c.Reversing != 0);
    ExpectLine(*work.Line, c.After);
    EXPECT_EQ(candidate.EnvelopeVertex, sPLine::GetVertex(work.Line, c.Settles));
    EXPECT_EQ(candidate.Forward, c.Reversing);
    EXPECT_NEAR(candidate.FarPoint.x - c.At.x, c.FarX, 1e-6);
    EXPECT_NEAR(candidate.FarPoint.y, c.At.y, 1e-6);
    DetachEnvelopePoint(&candidate);
  }
}

// The no-trigonometry edge pass between the vertices of two candidates
// joined by an outline edge, (100,0) and (500,0), whichever of the two the
// edge starts from, no bridging (bridge 1000). On side 3 a vertex is outside
// the edge below it (y < 0), on side 2 above it; a vertex whose foot falls
// beyond the edge's end after one fell within it is outside too. The others
// go, a run at a time, up to the next vertex outside or to the stretch's end,
// and the vertex before each run loses its keep mark.
TEST_F(EnvelopeSidesTest, TheEdgePassWithoutAnglesRemovesTheRunsInsideAnOutlineEdge) {
  struct Case {
    const char* Name;
    int32_t Side;
    bool FromLater;  // the edge starts from the candidate at (500,0)
    sPoint Fourth;   // the vertex between (300,-30) and (500,0)
    std::vector<sPoint> After;
    std::vector<int16_t> Keep;
  };
  const std::vector<sPoint> side3 = {{0, 0, 0}, {100, 0, 0}, {300, -30, 0}, {500, 0, 0}, {600, 0, 0}};
  const Case cases[] = {
      {"side 3", 3, false, {400, 40, 0}, side3, {1, 0, 0, 1, 1}},
      {"side 3, from the later candidate", 3, true, {400, 40, 0}, side3, {1, 0, 0, 1, 1}},
      {"side 3, a foot beyond the edge",
       3,
       false,
       {550, 40, 0},
       {{0, 0, 0}, {100, 0, 0}, {300, -30, 0}, {550, 40, 0}, {500, 0, 0}, {600, 0, 0}},
       {1, 0, 1, 1, 1, 1}},
      {"side 2",
       2,
       false,
       {400, 40, 0},
       {{0, 0, 0}, {100, 0, 0}, {200, 30, 0}, {400, 40, 0}, {500, 0, 0}, {600, 0, 0}},
       {1, 1, 0, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    DoFuncData context;
    EnvelopeSide work = BareSide(&context, 1000.0, 1.0, c.Side);
    std::vector<EnvelopePointLocation> none;
    const std::vector<sPLineVertex*> before =
        HangOn(&work, {{0, 0, 0}, {100, 0, 0}, {200, 30, 0}, {300, -30, 0}, c.Fourth, {500, 0, 0}, {600, 0, 0}}, {},
               &none);
    for (sPLineVertex* v : before) v->UserData1 = 1;
    EnvelopePointLocation low{}, high{}, lowTwin{}, highTwin{};
    low.Position = sPoint{100, 0, 0};
    high.Position = sPoint{500, 0, 0};
    low.Twin = &lowTwin;
    high.Twin = &highTwin;
    AttachEnvelopePoint(&low, before[1]);
    AttachEnvelopePoint(&high, before[5]);
    EnvelopePointLocation* from = c.FromLater ? &high : &low;
    from->NextOfUnit = c.FromLater ? &low : &high;
    EnvelopeEdgeNoTrig(&work, from);
    ExpectLine(*work.Line, c.After);
    std::vector<int16_t> keep;
    for (const sPLineVertex* v = work.Line->FirstVertex; v; v = v->Next) keep.push_back(static_cast<int16_t>(v->UserData1));
    EXPECT_EQ(keep, c.Keep);
    EXPECT_EQ(low.EnvelopeVertex, sPLine::GetVertex(work.Line, 1));
    EXPECT_EQ(high.EnvelopeVertex, sPLine::GetVertex(work.Line, static_cast<int32_t>(c.After.size()) - 2));
    DetachEnvelopePoint(&low);
    DetachEnvelopePoint(&high);
  }
}

std::vector<Pose> Turn(int32_t steps, double radius = 10.75 * kMetre) {
  std::vector<Pose> poses;
  for (int32_t i = 0; i <= steps; ++i) {
    const double phi = -kHalfPi + i * kStep / radius;
    poses.push_back(RigidPose(radius * std::cos(phi), radius * std::sin(phi), phi + kHalfPi));
  }
  return poses;
}

struct SideVertex {
  double X, Y;
  int16_t Keep;
};

// One side polyline computed by the no-trigonometry algorithm as a context
// asking for `sides` would have it.
std::vector<SideVertex> NoTrigSide(const std::vector<Pose>& poses, int32_t direction, int32_t side, int32_t sides) {
  SyntheticPath path(poses, direction, kStep);
  Outline outline;
  outline.Add(0, Body());
  outline.Finish();
  DoFuncData context;
  path.Prepare(&context);
  context.EnvelopeSides = sides;
  PathPoint* pose = path.path->ScratchPoint;
  UnitLocationsOf(pose)[0].Point = sPoint{0, 0, 0};
  UnitLocationsOf(pose)[0].Angle = kPi;
  EXPECT_EQ(CalcEnvelopeSideNoTrig(&context, outline.model, FirstPoint(path.path), nullptr, side, direction), 1);
  std::vector<SideVertex> out;
  const sPLine& line = side == 2 ? context.EnvelopeLine1 : context.EnvelopeLine2;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) out.push_back({v->x, v->y, v->UserData1});
  return out;
}

// Both sides stepped together give, to the bit, the two polylines the sides
// give one after the other: turning and weaving, forwards and in reverse,
// every point or every second one.
TEST_F(EnvelopeSidesTest, BothSidesTogetherGiveEachSideAsAlone) {
  const std::vector<Pose> turn = Turn(60);
  std::vector<Pose> wiggle;
  for (int32_t i = 0; i <= 80; ++i) {
    const double x = i * kStep;
    wiggle.push_back(RigidPose(x, 0.8 * kMetre * std::sin(x / (3 * kMetre)), 0.8 / 3 * std::cos(x / (3 * kMetre))));
  }
  for (const std::vector<Pose>* forwards : {&turn, static_cast<const std::vector<Pose>*>(&wiggle)}) {
    for (int32_t direction : {kForwards, kReverse}) {
      for (int16_t fast : {0, 1}) {
        SCOPED_TRACE(testing::Message() << (forwards == &turn ? "turn" : "wiggle") << " " << direction << " fast "
                                        << fast);
        std::vector<Pose> poses = *forwards;
        if (direction == kReverse) std::reverse(poses.begin(), poses.end());
        auto sides = [&](bool together) {
          std::vector<std::vector<SideVertex>> out(2);
          auto run = [&](DoFuncData* context, SyntheticPath* path, ShapeOutlines* model, int32_t side) {
            path->Prepare(context);
            path->path->HostData.FastDrawing = fast;
            PathPoint* pose = path->path->ScratchPoint;
            UnitLocationsOf(pose)[0].Point = sPoint{0, 0, 0};
            UnitLocationsOf(pose)[0].Angle = kPi;
            if (side == 0)
              EXPECT_EQ(CalcEnvelopeBothSidesNoTrig(context, model, FirstPoint(path->path), nullptr, direction), 1);
            else
              EXPECT_EQ(CalcEnvelopeSideNoTrig(context, model, FirstPoint(path->path), nullptr, side, direction), 1);
          };
          auto collect = [&](const sPLine& line, std::vector<SideVertex>* to) {
            for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) to->push_back({v->x, v->y, v->UserData1});
          };
          if (together) {
            SyntheticPath path(poses, direction, kStep);
            Outline outline;
            outline.Add(0, Body());
            outline.Finish();
            DoFuncData context;
            run(&context, &path, outline.model, 0);
            collect(context.EnvelopeLine1, &out[0]);
            collect(context.EnvelopeLine2, &out[1]);
          } else {
            for (int32_t side : {2, 3}) {
              SyntheticPath path(poses, direction, kStep);
              Outline outline;
              outline.Add(0, Body());
              outline.Finish();
              DoFuncData context;
              run(&context, &path, outline.model, side);
              collect(side == 2 ? context.EnvelopeLine1 : context.EnvelopeLine2, &out[static_cast<size_t>(side - 2)]);
            }
          }
          return out;
        };
        const auto together = sides(true);
        const auto alone = sides(false);
        for (size_t k = 0; k < 2; ++k) {
          ASSERT_GT(alone[k].size(), 2u);
          ASSERT_EQ(together[k].size(), alone[k].size()) << k;
          for (size_t i = 0; i < alone[k].size(); ++i) {
            EXPECT_EQ(together[k][i].X, alone[k][i].X) << k << " " << i;
            EXPECT_EQ(together[k][i].Y, alone[k][i].Y) << k << " " << i;
            EXPECT_EQ(together[k][i].Keep, alone[k][i].Keep) << k << " " << i;
          }
        }
      }
    }
  }
}

TEST_F(EnvelopeSidesTest, OneSideAloneIsTrimmedWhereItsKeptStretchEnds) {
  for (int32_t direction : {kForwards, kReverse}) {
    for (int32_t sides : {1, 2}) {
      const int32_t side = sides == 2 ? 2 : 3;
      SCOPED_TRACE(std::to_string(direction) + " side " + std::to_string(side));
      std::vector<Pose> poses = Turn(60);
      if (direction == kReverse) std::reverse(poses.begin(), poses.end());
      const std::vector<SideVertex> whole = NoTrigSide(poses, direction, side, 0);
      const std::vector<SideVertex> trimmed = NoTrigSide(poses, direction, side, sides);
      ASSERT_GT(trimmed.size(), 1u);
      ASSERT_LE(trimmed.size(), whole.size());
      // Forwards the kept stretch from the first vertex, in reverse the one
      // up to the last; cut at the first vertex without the keep mark.
      const size_t skip = direction == kReverse ? whole.size() - trimmed.size() : 0;
      for (size_t i = 0; i < trimmed.size(); ++i) {
        EXPECT_EQ(trimmed[i].X, whole[skip + i].X);
        EXPECT_EQ(trimmed[i].Y, whole[skip + i].Y);
        EXPECT_EQ(whole[skip + i].Keep, 1);
      }
      if (trimmed.size() < whole.size()) {
        const size_t cut = direction == kReverse ? skip - 1 : trimmed.size();
        EXPECT_EQ(whole[cut].Keep, 0);
      }
    }
  }
}

// The edge pass of the no-trigonometry algorithm. Over its last point a span
// processes every outline edge anyway, so these spans stop early (the
// diagnostic point limit) to show which edges the points before it took.
struct EdgePassCase {
  const char* Name;
  int32_t Arrangement;
  int32_t VerticalClearance;
  int32_t AlternatingSteering;
  int32_t Flags;
};

std::vector<sPoint> EdgePassEnvelope(const EdgePassCase& c) {
  std::vector<Pose> poses = Turn(80);
  for (size_t i = 0; i < poses.size(); ++i) poses[i].Steering = c.AlternatingSteering && i % 2 ? -0.3 : 0.3;
  SyntheticPath path(poses, kForwards, kStep);
  path.vehicle->ArrangementCode = c.Arrangement;
  path.path->VerticalClearance = c.VerticalClearance;
  Settings->EnvelopeDiagnosisPointLimit = 60;
  Settings->EnvelopeDiagnosisFlags = c.Flags;
  Outline outline;
  // A body with a chamfered front.
  outline.Add(0, {{0, 1.25, 0}, {-2, 1.25, 0}, {-5, 1.0, 0}, {-5, -1.0, 0}, {-2, -1.25, 0}, {0, -1.25, 0}});
  outline.Finish();
  DoFuncData context;
  path.Prepare(&context);
  context.KeepEnvelopePoints = 1;
  EXPECT_EQ(CalcEnvelopeSpan(&context, outline.model, path.section, nullptr, kEnvelopeModeNoTrig), 1);
  Settings->EnvelopeDiagnosisPointLimit = 0;
  Settings->EnvelopeDiagnosisFlags = 0;
  return Vertices(path.Base()->Line);
}

bool SameLine(const std::vector<sPoint>& a, const std::vector<sPoint>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

TEST_F(EnvelopeSidesTest, TheEdgePassTakesEveryEdgeAtEveryPointUnlessAPlainVehicleKeepsItsTurn) {
  const std::vector<sPoint> bandOnly = EdgePassEnvelope({"plain vehicle, steady turn", 1, 0, 0, 0});
  const EdgePassCase everyEdge[] = {
      {"special arrangement", 0, 0, 0, 0},
      {"vertical clearance", 1, 1, 0, 0},
      {"steering changes sign at every point", 1, 0, 1, 0},
  };
  const std::vector<sPoint> reference = EdgePassEnvelope(everyEdge[0]);
  EXPECT_FALSE(SameLine(reference, bandOnly));
  for (const EdgePassCase& c : everyEdge) {
    SCOPED_TRACE(c.Name);
    EXPECT_TRUE(SameLine(EdgePassEnvelope(c), reference));
  }
  // Flag 0x20 skips the pass: the arrangement no longer matters.
  const std::vector<sPoint> skipped = EdgePassEnvelope({"no edge pass", 0, 0, 0, 0x20});
  EXPECT_TRUE(SameLine(EdgePassEnvelope({"no edge pass, plain", 1, 0, 0, 0x20}), skipped));
  EXPECT_FALSE(SameLine(skipped, reference));
  EXPECT_FALSE(SameLine(skipped, bandOnly));
}

// A tractor and semi-trailer in steady state on a left turn: the tractor's
// rear axle (the fifth wheel) on a circle of 15 m, the trailer's axle 10 m
// behind it on the circle the trailer then follows.
std::vector<Pose> SemiTrailerTurn(int32_t steps) {
  const double r1 = 15 * kMetre;
  const double kingpin = 10 * kMetre;
  const double r2 = std::sqrt(r1 * r1 - kingpin * kingpin);
  std::vector<Pose> poses;
  for (int32_t i = 0; i <= steps; ++i) {
    const double phi = -kHalfPi + i * kStep / r1;
    const double psi = phi - std::atan(kingpin / r2);
    Pose pose = RigidPose(r1 * std::cos(phi), r1 * std::sin(phi), phi + kHalfPi);
    pose.Units.push_back(RigidPose(r2 * std::cos(psi), r2 * std::sin(psi), psi + kHalfPi).Units[0]);
    pose.Steering = 0.3;
    poses.push_back(pose);
  }
  return poses;
}

TEST_F(EnvelopeSidesTest, APlainVehiclesCutinEdgesGiveTheEnvelopeOfEveryEdgeOnATurn) {
  // Every unit turns to the same side here, the trailer by its articulation
  // to the tractor; the edges on the inside of the turn are the ones taken.
  std::vector<sPoint> lines[2];
  for (int32_t arrangement : {0, 1}) {
    SyntheticPath path(SemiTrailerTurn(100), kForwards, kStep);
    path.vehicle->ArrangementCode = arrangement;
    Settings->EnvelopeDiagnosisPointLimit = 90;
    Outline outline;
    outline.Add(0, {{1, 1.25, 0}, {-5, 1.25, 0}, {-5, -1.25, 0}, {1, -1.25, 0}});
    outline.Add(1, {{2, 1.25, 0}, {-11, 1.25, 0}, {-11, -1.25, 0}, {2, -1.25, 0}});
    outline.Finish();
    DoFuncData context;
    path.Prepare(&context);
    context.KeepEnvelopePoints = 1;
    EXPECT_EQ(CalcEnvelopeSpan(&context, outline.model, path.section, nullptr, kEnvelopeModeNoTrig), 1);
    Settings->EnvelopeDiagnosisPointLimit = 0;
    lines[arrangement] = Vertices(path.Base()->Line);
  }
  // Within a thousandth; taking the outer edges instead loses a fifth.
  EXPECT_NEAR(Area(lines[1]), Area(lines[0]), 1e-3 * Area(lines[0]));
}

TEST_F(EnvelopeSidesTest, TheDiagnosticFlagsDrawTheCandidatesOfOneSide) {
  struct Case {
    int32_t Flags;
    bool Drawn;
  };
  for (const Case& c : {Case{0, false}, Case{0x40, true}, Case{0x80, true}}) {
    SCOPED_TRACE(c.Flags);
    SyntheticPath path(Turn(12), kForwards, kStep);
    Outline outline;
    outline.Add(0, Body());
    outline.Finish();
    DoFuncData context;
    path.Prepare(&context);
    testing_support::CaptureSink sink;
    sink.Attach(&context);
    Settings->EnvelopeDiagnosisFlags = c.Flags;
    EXPECT_EQ(CalcEnvelopeSpan(&context, outline.model, path.section, nullptr, kEnvelopeModeNoTrig), 1);
    Settings->EnvelopeDiagnosisFlags = 0;
    std::vector<std::string> numbers;
    std::vector<std::string> colours;
    for (const std::string& line : sink.Lines()) {
      if (line.rfind("5 text", 0) == 0) {
        const size_t quote = line.find('"');
        numbers.push_back(line.substr(quote, line.find(" closed=") - quote));
      }
      colours.push_back(line.substr(line.find("rgb=")));
    }
    EXPECT_EQ(!numbers.empty(), c.Drawn);
    for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], "\"" + std::to_string(i) + "\"");
    if (c.Drawn) {
      // Each candidate in a colour of its own: the first and last lines differ.
      EXPECT_NE(colours.front(), colours.back());
    }
  }
}

}  // namespace

namespace {

// One outline edge to the next candidate of its unit as the cut-in band
// marks it: its ends in the neutral pose (metres), whether it lies in the
// band and the side it was given.
struct BandEdge {
  double X1, Y1, X2, Y2;
  int32_t On;
  int32_t Side;
};

std::vector<BandEdge> CutinBandEdges(const std::vector<sPoint>& unitOutline, int32_t side) {
  SyntheticPath path(Turn(4), kForwards, kStep);
  Outline outline;
  outline.Add(0, unitOutline);
  outline.Finish();
  DoFuncData context;
  path.Prepare(&context);
  PathPoint* pose = path.path->ScratchPoint;
  UnitLocationsOf(pose)[0].Point = sPoint{0, 0, 0};
  UnitLocationsOf(pose)[0].Angle = kPi;
  EnvelopeSide work;
  EXPECT_EQ(BeginEnvelopeSide(&work, &context, outline.model, FirstPoint(path.path), side), 1);
  MarkEnvelopeCutinBand(&work, FirstPoint(path.path), kForwards);
  std::vector<BandEdge> edges;
  auto metres = [](double v) { return std::round(v / kMetre * 1000) / 1000; };
  for (const EnvelopePointLocation* c = work.Lists[0]; c; c = c->Next)
    if (const EnvelopePointLocation* n = c->NextOfUnit)
      edges.push_back({metres(c->Position.x), metres(c->Position.y), metres(n->Position.x), metres(n->Position.y),
                       c->OnCutinBand, c->CutinSide});
  EndEnvelopeSide(&work);
  return edges;
}

// Edges in the cut-in band of a unit that cuts in at its datum (both cut-in
// offsets 0): the band runs a step (0.25 m) either side of the datum, x -0.25
// m to 0.25 m in the neutral pose, where the body below lies from x 0 to 5.
// An edge whose ends share an x never lies in the band, and a point on the
// unit's axis is on neither side, though the pose's half turn leaves both a
// rounding off in the last places. An edge that ends exactly at the band's
// end (a step from the datum, ahead or behind) still reaches into it, that
// rounding notwithstanding; a millimetre further it does not.
TEST_F(EnvelopeSidesTest, AnEdgeAcrossTheUnitIsNeverInTheCutinBandAndAnAxisPointHasNoSide) {
  const std::vector<sPoint> nose = {{-0.1, 0, 0}, {-5, 1.25, 0}, {-5, -1.25, 0}};
  const std::vector<sPoint> aheadFromStep = {{-0.25, 1.25, 0}, {-5, 1.25, 0}, {-5, -1.25, 0}, {-0.25, -1.25, 0}};
  const std::vector<sPoint> aheadBeyondStep = {{-0.251, 1.25, 0}, {-5, 1.25, 0}, {-5, -1.25, 0}, {-0.251, -1.25, 0}};
  const std::vector<sPoint> behindToStep = {{5, 1.25, 0}, {0.25, 1.25, 0}, {0.25, -1.25, 0}, {5, -1.25, 0}};
  const std::vector<sPoint> behindBeyondStep = {{5, 1.25, 0}, {0.251, 1.25, 0}, {0.251, -1.25, 0}, {5, -1.25, 0}};
  const std::vector<sPoint> body = Body();
  struct Case {
    const char* Name;
    const std::vector<sPoint>* Outline;
    int32_t Side;
    BandEdge Edge;
  };
  const Case cases[] = {
      {"across the unit at its datum", &body, 2, {0, -1.25, 0, 1.25, 0, 0}},
      {"along the unit, its right", &body, 2, {0, 1.25, 5, 1.25, 1, -1}},
      {"along the unit, its left", &body, 3, {0, -1.25, 5, -1.25, 1, 1}},
      {"across the unit at its far end", &body, 3, {5, -1.25, 5, 1.25, 0, 0}},
      {"from the axis to the right", &nose, 2, {0.1, 0, 5, 1.25, 1, 0}},
      {"from the axis to the left", &nose, 3, {0.1, 0, 5, -1.25, 1, 0}},
      {"from the band's upper end", &aheadFromStep, 2, {0.25, 1.25, 5, 1.25, 1, -1}},
      {"from a millimetre above it", &aheadBeyondStep, 2, {0.251, 1.25, 5, 1.25, 0, 0}},
      {"to the band's lower end", &behindToStep, 2, {-5, 1.25, -0.25, 1.25, 1, -1}},
      {"to a millimetre below it", &behindBeyondStep, 2, {-5, 1.25, -0.251, 1.25, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    bool found = false;
    for (const BandEdge& e : CutinBandEdges(*c.Outline, c.Side)) {
      if (std::fabs(e.X1 - c.Edge.X1) > 1e-9 || std::fabs(e.Y1 - c.Edge.Y1) > 1e-9 ||
          std::fabs(e.X2 - c.Edge.X2) > 1e-9 || std::fabs(e.Y2 - c.Edge.Y2) > 1e-9)
        continue;
      found = true;
      EXPECT_EQ(e.On, c.Edge.On);
      EXPECT_EQ(e.Side, c.Edge.Side);
    }
    EXPECT_TRUE(found);
  }
}

// An outline of points alone has no edges: one side alone keeps the trace
// the points leave behind and is cut where the vertices the points still hold
// at the last point begin. A point 1.25 m to the right of a unit driven 2 m
// straight along x, a step (0.25 m) at a time, leaves vertices at x 0, 0.25,
// ... 2; the vertex of the last position goes, at the end of the line driving
// forwards and at its start in reverse.
TEST_F(EnvelopeSidesTest, OneSideOfPointsAloneKeepsTheirTraceUpToWhereTheyStop) {
  struct Case {
    const char* Name;
    int32_t Direction;
    double FirstX, LastX;
  };
  for (const Case& c : {Case{"forwards", kForwards, 0, 1.75}, Case{"reverse", kReverse, 0.25, 2}}) {
    SCOPED_TRACE(c.Name);
    std::vector<Pose> poses;
    for (int32_t i = 0; i <= 8; ++i) poses.push_back(RigidPose(i * kStep, 0, 0));
    if (c.Direction == kReverse) std::reverse(poses.begin(), poses.end());
    SyntheticPath path(poses, c.Direction, kStep);
    Outline outline;
    outline.Add(0, {{0, 1.25, 0}}, 0);
    outline.Finish();
    DoFuncData context;
    path.Prepare(&context);
    context.EnvelopeSides = 1;
    PathPoint* pose = path.path->ScratchPoint;
    UnitLocationsOf(pose)[0].Point = sPoint{0, 0, 0};
    UnitLocationsOf(pose)[0].Angle = kPi;
    EXPECT_EQ(CalcEnvelopeSideNoTrig(&context, outline.model, FirstPoint(path.path), nullptr, 3, c.Direction), 1);
    const std::vector<sPoint> line = Vertices(context.EnvelopeLine2);
    ASSERT_EQ(line.size(), 8u);
    for (size_t i = 0; i < line.size(); ++i) {
      EXPECT_NEAR(line[i].x, (c.FirstX + 0.25 * static_cast<double>(i)) * kMetre, 1e-6) << i;
      EXPECT_NEAR(line[i].y, -1.25 * kMetre, 1e-6) << i;
    }
    EXPECT_NEAR(line.back().x, c.LastX * kMetre, 1e-6);
  }
}

}  // namespace
