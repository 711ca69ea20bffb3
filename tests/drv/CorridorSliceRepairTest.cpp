// The slices of a corridor and what reworks them, on slice arrays and edges
// small enough to work by hand: the outer edge pulled onto its arc, the
// least radius widening a run and pulling its centres onto a circle, the
// transition curve that replaces the centres before a corner, bends widened
// along the walked edge, crowded and crossed slices dropped, slices squared
// to tapering edges, and the walk handing over to the edge that runs ahead.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Paths.h"
#include "SpineVehicle.h"
#include "drv/DRV_CorridorPath.h"
#include "lib_geom.h"

namespace {

constexpr double kTight = 1e-9;

struct Pair {
  sPoint First;
  sPoint Second;
};

// A request holding the given slices (their centre the midpoint, their
// width the distance of the edge points) with the given flags.
class Slices {
 public:
  Slices(const std::vector<Pair>& pairs, uint32_t flags) {
    data_.Slices = static_cast<CorridorSlice*>(std::calloc(pairs.size(), sizeof(CorridorSlice)));
    data_.Capacity = static_cast<uint32_t>(pairs.size());
    data_.Count = data_.Capacity;
    for (size_t i = 0; i < pairs.size(); ++i) {
      CorridorSlice& s = data_.Slices[i];
      s.Index = static_cast<int16_t>(i);
      s.FirstEdgePoint = pairs[i].First;
      s.SecondEdgePoint = pairs[i].Second;
      s.Centre = {(pairs[i].First.x + pairs[i].Second.x) / 2, (pairs[i].First.y + pairs[i].Second.y) / 2, 0};
      s.WidenedCentre = s.Centre;
      s.Width = std::hypot(pairs[i].First.x - pairs[i].Second.x, pairs[i].First.y - pairs[i].Second.y);
      s.HalfWidth = s.Width / 2;
      s.Flags = flags;
    }
  }
  ~Slices() {
    ResetVehiclePathData(&data_);
    data_.Trace.Drop();
  }
  Slices(const Slices&) = delete;
  Slices& operator=(const Slices&) = delete;
  VehiclePathData* operator->() { return &data_; }
  VehiclePathData* get() { return &data_; }
  CorridorSlice& operator[](uint32_t i) { return data_.Slices[i]; }

 private:
  VehiclePathData data_;
};

sPoint Polar(double radius, double degrees) {
  const double a = degrees * kPi / 180;
  return {radius * std::cos(a), radius * std::sin(a), 0};
}

void ExpectPoint(const sPoint& p, double x, double y, double tolerance = kTight) {
  EXPECT_NEAR(p.x, x, tolerance);
  EXPECT_NEAR(p.y, y, tolerance);
}

// ---------------------------------------------------------------------------
// The outer edge on its arc

// A quarter turn left about the origin: the first edge (left of travel) at
// radius 5, the second at the radii given for the slices at 30, 60 and 90
// degrees (10 at 0 degrees); a slice each on the straights before (travel
// +y) and after (travel -x) the run 1..4. Mirrored in the y axis with the
// edges swapped it is the same turn to the right, the first edge outside.
std::vector<Pair> QuarterTurn(double at30, double at60, double at90, bool right) {
  std::vector<Pair> pairs = {
      {{5, -2, 0}, {10, -2, 0}},
      {{5, 0, 0}, {10, 0, 0}},
      {Polar(5, 30), Polar(at30, 30)},
      {Polar(5, 60), Polar(at60, 60)},
      {{0, 5, 0}, {0, at90, 0}},
      {{-2, 5, 0}, {-2, at90, 0}},
  };
  if (right)
    for (Pair& p : pairs) p = {{-p.Second.x, p.Second.y, 0}, {-p.First.x, p.First.y, 0}};
  return pairs;
}

TEST(CorridorSliceRepairTest, TheOuterEdgeIsPulledOntoItsArc) {
  struct Case {
    const char* name;
    double at30, at60, at90;
    bool right;
    uint32_t moved;   // the slice pulled in
    double radius;    // onto this radius about the origin
    double degrees;   // at its own bearing
    uint32_t flags;   // added
  };
  // The normals at slice 1 (y = 0) and slice 4 (x = 0) cross at the origin;
  // the arc runs from radius 10 to the radius at 90 degrees by the share of
  // the quarter turn: 10 + (12 - 10) x 2/3 = 11.333... at 60 degrees.
  const Case cases[] = {
      {"a point beyond a circle", 12, 9.9, 10, false, 2, 10, 30, kSliceMoved | kSliceSecondEdgeMoved},
      {"a point beyond a widening arc", 10.5, 13, 12, false, 3, 10 + 2.0 * 2 / 3, 60,
       kSliceMoved | kSliceSecondEdgeMoved},
      {"the first edge outside", 12, 9.9, 10, true, 2, 10, 150, kSliceMoved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Slices slices(QuarterTurn(c.at30, c.at60, c.at90, c.right), kSliceMade);
    const std::vector<Pair> before = QuarterTurn(c.at30, c.at60, c.at90, c.right);
    EXPECT_TRUE(FitOuterEdgeArc(slices.get(), 1, 4));
    const CorridorSlice& s = slices[c.moved];
    const sPoint outer = c.right ? s.FirstEdgePoint : s.SecondEdgePoint;
    const sPoint inner = c.right ? s.SecondEdgePoint : s.FirstEdgePoint;
    const sPoint onArc = Polar(c.radius, c.degrees);
    ExpectPoint(outer, onArc.x, onArc.y);
    ExpectPoint(s.Centre, (onArc.x + inner.x) / 2, (onArc.y + inner.y) / 2);
    EXPECT_NEAR(s.Width, c.radius - 5, kTight);
    EXPECT_EQ(s.Flags, kSliceMade | c.flags);
    // Every other slice stays as it was.
    for (uint32_t i = 0; i < 6; ++i) {
      if (i == c.moved) continue;
      SCOPED_TRACE(i);
      ExpectPoint(slices[i].FirstEdgePoint, before[i].First.x, before[i].First.y, 0);
      ExpectPoint(slices[i].SecondEdgePoint, before[i].Second.x, before[i].Second.y, 0);
      EXPECT_EQ(slices[i].Flags, kSliceMade);
    }
  }
  // Every point already within its arc: nothing changes.
  Slices within(QuarterTurn(9, 9.9, 10, false), kSliceMade);
  EXPECT_FALSE(FitOuterEdgeArc(within.get(), 1, 4));
  ExpectPoint(within[2].SecondEdgePoint, Polar(9, 30).x, Polar(9, 30).y, 0);
}

// ---------------------------------------------------------------------------
// The least radius

// A sharp left corner: the first edge along x = 5 then y = 5, the second
// along x = 10 then y = 10, slices every 2 on the legs (travel +y, then
// -x) and one across the corner (indices 0..4 at y = -4..4, 5 the corner,
// 6..10 at x = 4..-4).
std::vector<Pair> SharpCorner() {
  std::vector<Pair> pairs;
  for (double y = -4; y <= 4; y += 2) pairs.push_back({{5, y, 0}, {10, y, 0}});
  pairs.push_back({{5, 5, 0}, {10, 10, 0}});
  for (double x = 4; x >= -4; x -= 2) pairs.push_back({{x, 5, 0}, {x, 10, 0}});
  return pairs;
}

TEST(CorridorSliceRepairTest, TheLeastRadiusWidensTheRunAndPullsItsCentresOntoACircle) {
  // The second edge is the longer between slices 4 and 6. Its normals at
  // slices a from the corner on either leg cross at (10 - a, 10 - a), a
  // from both points: 6 for slices 4 and 6, 8 for 3 and 7, 10 for 2 and 8.
  Slices enough(SharpCorner(), kSliceMade | kSliceWalkingFirst);
  uint32_t s = 4, e = 6;
  EXPECT_FALSE(FitMinimumRadiusArc(enough.get(), &s, &e, 5.5));
  EXPECT_EQ(s, 4u);
  EXPECT_EQ(e, 6u);
  ExpectPoint(enough[5].Centre, 7.5, 7.5, 0);
  // A radius of exactly the least one is enough too. The corner turned to
  // the right (mirrored in the y axis, the first edge now the outer one,
  // along x = -10 then y = 10): its normals at slices 4 and 6 cross at
  // (-4, 4), 6 from both points. The corner slice's centre, 3.5 x sqrt 2
  // from there where its neighbours' lie 3.5 off, keeps its place.
  std::vector<Pair> right = SharpCorner();
  for (Pair& p : right) p = {{-p.Second.x, p.Second.y, 0}, {-p.First.x, p.First.y, 0}};
  Slices exactly(right, kSliceMade | kSliceWalkingFirst);
  EXPECT_FALSE(FitMinimumRadiusArc(exactly.get(), &s, &e, 6));
  EXPECT_EQ(s, 4u);
  EXPECT_EQ(e, 6u);
  ExpectPoint(exactly[5].Centre, -7.5, 7.5, 0);
  EXPECT_EQ(exactly[5].Flags, kSliceMade | kSliceWalkingFirst);

  Slices slices(SharpCorner(), kSliceMade | kSliceWalkingFirst);
  EXPECT_TRUE(FitMinimumRadiusArc(slices.get(), &s, &e, 9.5));
  EXPECT_EQ(s, 2u);
  EXPECT_EQ(e, 8u);
  // About the origin the centres at slices 2 and 8, (7.5, 0) and (0, 7.5),
  // give the radius 7.5; the centres of 3..7 lie beyond it and move onto
  // it at their own bearings, with the width of slices 2 and 8, 5.
  struct Moved {
    uint32_t slice;
    double x, y;  // the centre before
  };
  for (const Moved& m : {Moved{3, 7.5, 2}, Moved{4, 7.5, 4}, Moved{5, 7.5, 7.5}, Moved{6, 4, 7.5}, Moved{7, 2, 7.5}}) {
    SCOPED_TRACE(m.slice);
    const double r = std::hypot(m.x, m.y);
    ExpectPoint(slices[m.slice].Centre, 7.5 * m.x / r, 7.5 * m.y / r, 1e-7);
    EXPECT_NEAR(slices[m.slice].Width, 5, 1e-7);
    // The first edge is the shorter: the slices no longer take it as
    // their reference.
    EXPECT_EQ(slices[m.slice].Flags, kSliceMade | kSliceMoved);
  }
  ExpectPoint(slices[2].Centre, 7.5, 0, 0);
  EXPECT_EQ(slices[2].Flags, kSliceMade | kSliceWalkingFirst);
  // The edges are placed again about the centres: the corner slice lies
  // half-way between its neighbours on the circle, so it heads along the
  // circle's tangent (135 degrees) and its edges stand 2.5 either side,
  // the second to the right of the travel, at radius 10 and 5.
  ExpectPoint(slices[5].SecondEdgePoint, Polar(10, 45).x, Polar(10, 45).y, 1e-7);
  ExpectPoint(slices[5].FirstEdgePoint, Polar(5, 45).x, Polar(5, 45).y, 1e-7);
  // Slices outside the widened run keep their edges.
  ExpectPoint(slices[1].FirstEdgePoint, 5, -2, 0);
  ExpectPoint(slices[9].SecondEdgePoint, -2, 10, 0);
}

// ---------------------------------------------------------------------------
// The transition curve

// A centre line along +x from (0, 0) to the corner (10, 0), then along +y
// to (10, 14), slices 1 apart and 4 wide (indices 0..10 on the first leg,
// 11..24 on the second), the first edge to the left.
std::vector<Pair> LeftCorner() {
  std::vector<Pair> pairs;
  for (int i = 0; i < 10; ++i) pairs.push_back({{double(i), 2, 0}, {double(i), -2, 0}});
  pairs.push_back({{8, 2, 0}, {12, -2, 0}});
  for (int i = 1; i <= 14; ++i) pairs.push_back({{8, double(i), 0}, {12, double(i), 0}});
  return pairs;
}

struct TraceCall {
  sPoint start;
  double heading;
  double exit;
};
std::vector<TraceCall> gTraces;

// Traces a left turn of radius 2.6 from the start heading to the exit
// heading, in chords of half a degree.
int32_t ArcTrace(VehiclePathData* data) {
  gTraces.push_back({data->TraceStart, data->TraceStartHeading, data->TraceEndHeading});
  constexpr double kRadius = 2.6;
  const double sweep = modAngle(data->TraceEndHeading - data->TraceStartHeading);
  const sPoint centre = {data->TraceStart.x + kRadius * std::cos(data->TraceStartHeading + kPi / 2),
                         data->TraceStart.y + kRadius * std::sin(data->TraceStartHeading + kPi / 2), 0};
  data->Trace.Drop();
  const int pieces = static_cast<int>(std::ceil(sweep / (kPi / 360)));
  for (int i = 0; i <= pieces; ++i) {
    const double a = data->TraceStartHeading - kPi / 2 + sweep * i / pieces;
    const sPoint p = {centre.x + kRadius * std::cos(a), centre.y + kRadius * std::sin(a), 0};
    data->Trace.Add(&p);
  }
  data->TraceEnd = data->Trace.LastVertex->Point;
  return 1;
}

TEST(CorridorSliceRepairTest, TheTransitionCurveStartsWhereItEndsOnTheCentreLine) {
  gTraces.clear();
  Slices slices(LeftCorner(), kSliceMade | kSliceWalkingFirst);
  slices->SliceLengthInUse = 1;
  slices->TraceCallback = ArcTrace;
  uint32_t e = 12;
  EXPECT_TRUE(FitTransitionCurve(slices.get(), 8, &e));
  // From slice 8 the arc (centre (8, 2.6)) runs through the second leg; from
  // slice 7 it ends at (9.6, 2.6), short of it, and on its left like the
  // run's end: 7 is the start. The next candidate, 8, traced heading +x,
  // ends at (10.6, 2.6), 0.6 past the second leg measured back along +x;
  // the curve moves back by that: it starts at (7.4, 0) and ends at
  // (10, 2.6), nearest to slice 13 (10, 3).
  ASSERT_EQ(gTraces.size(), 3u);
  const double starts[] = {8, 7, 8};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ExpectPoint(gTraces[i].start, starts[i], 0, 0);
    EXPECT_NEAR(gTraces[i].heading, 0, kTight);
    EXPECT_NEAR(gTraces[i].exit, kPi / 2, kTight);  // the centre line at slice 12
  }
  EXPECT_EQ(e, 13u);
  // Slices 8..13 stand on the arc about (7.4, 2.6), each at the arc's point
  // nearest to it (13 beyond the arc's end, at its end).
  struct OnArc {
    uint32_t slice;
    double x, y;
  };
  const double r = 2.6;
  auto nearest = [&](double x, double y) {
    const double dx = x - 7.4, dy = y - 2.6, d = std::hypot(dx, dy);
    return sPoint{7.4 + r * dx / d, 2.6 + r * dy / d, 0};
  };
  const OnArc arc[] = {{8, 7.4, 0},
                       {9, nearest(9, 0).x, nearest(9, 0).y},
                       {10, nearest(10, 0).x, nearest(10, 0).y},
                       {11, nearest(10, 1).x, nearest(10, 1).y},
                       {12, nearest(10, 2).x, nearest(10, 2).y},
                       {13, 10, 2.6}};
  for (const OnArc& a : arc) {
    SCOPED_TRACE(a.slice);
    // Half-degree chords stand within 2.6 x (1 - cos 0.25 degree) of the
    // arc; along it the nearest-point search settles within a thousandth or
    // so, which moves the distance from the slice's old centre by far less.
    const sPoint& centre = slices[a.slice].Centre;
    EXPECT_NEAR(std::hypot(centre.x - 7.4, centre.y - 2.6), r, 3e-5);
    ExpectPoint(centre, a.x, a.y, 2e-3);
    // The first edge is the shorter of the run: the second is taken as the
    // one moved.
    EXPECT_EQ(slices[a.slice].Flags, kSliceMade | kSliceSecondEdgeMoved);
    // The edges stand half the width either side of the centre (the corner
    // slice, 10, is 4 x sqrt 2 wide).
    const CorridorSlice& s = slices[a.slice];
    const double width = a.slice == 10 ? 4 * std::sqrt(2.0) : 4;
    EXPECT_NEAR((s.FirstEdgePoint.x + s.SecondEdgePoint.x) / 2, s.Centre.x, 1e-9);
    EXPECT_NEAR((s.FirstEdgePoint.y + s.SecondEdgePoint.y) / 2, s.Centre.y, 1e-9);
    EXPECT_NEAR(std::hypot(s.FirstEdgePoint.x - s.SecondEdgePoint.x, s.FirstEdgePoint.y - s.SecondEdgePoint.y),
                width, 1e-9);
  }
  ExpectPoint(slices[7].Centre, 7, 0, 0);
  ExpectPoint(slices[14].Centre, 10, 4, 0);
  EXPECT_EQ(slices[14].Flags, kSliceMade | kSliceWalkingFirst);

  // A run of fewer than four slices, or no callback, is left alone.
  gTraces.clear();
  Slices short_run(LeftCorner(), kSliceMade);
  short_run->SliceLengthInUse = 1;
  short_run->TraceCallback = ArcTrace;
  e = 10;
  EXPECT_FALSE(FitTransitionCurve(short_run.get(), 8, &e));
  short_run->TraceCallback = nullptr;
  e = 12;
  EXPECT_FALSE(FitTransitionCurve(short_run.get(), 8, &e));
  EXPECT_TRUE(gTraces.empty());
  EXPECT_EQ(e, 12u);
}

// The first trace from slice 8 is half a unit long, straight to the right
// (the wrong side); the one from slice 7 bends left through (7.5, 0.5) and
// runs on to (11, 10), across the second leg at y = 7.3; the trace from 8
// asked again is the arc; no other start can be traced.
int32_t ShortThenLongTrace(VehiclePathData* data) {
  gTraces.push_back({data->TraceStart, data->TraceStartHeading, data->TraceEndHeading});
  const sPoint& start = data->TraceStart;
  const size_t calls = gTraces.size();
  if (start.x == 8 && calls == 1) {
    data->Trace.Drop();
    data->Trace.Add(8.0, 0.0);
    data->Trace.Add(8.0, -0.5);
    return 1;
  }
  if (start.x == 7) {
    data->Trace.Drop();
    for (const sPoint& p : {sPoint{7, 0, 0}, sPoint{7.5, 0.5, 0}, sPoint{11, 10, 0}}) data->Trace.Add(&p);
    return 1;
  }
  if (start.x == 8) {
    gTraces.pop_back();  // the arc notes its own call
    return ArcTrace(data);
  }
  return 0;
}

TEST(CorridorSliceRepairTest, TheFirstTraceSetsHowFarOnTheCentresAreLookedAt) {
  // The first trace, 0.5 long, sets the span to 2 x 0.5 / 1 = 1 slice: the
  // trace from 7 is tried against the centres 8..12 only (up to, not
  // including, e + 1 = 13), which it does not cross, so 7 is the start. The
  // arc from 8 then reaches those centres; the slice nearest its end
  // (10.6, 2.6) is 13, (10, 3): the run now ends there.
  gTraces.clear();
  Slices slices(LeftCorner(), kSliceMade | kSliceWalkingFirst);
  slices->SliceLengthInUse = 1;
  slices->TraceCallback = ShortThenLongTrace;
  uint32_t e = 12;
  EXPECT_TRUE(FitTransitionCurve(slices.get(), 8, &e));
  EXPECT_EQ(e, 13u);
  std::vector<double> starts;
  for (const TraceCall& t : gTraces) starts.push_back(t.start.x);
  EXPECT_EQ(starts, (std::vector<double>{8, 7, 8}));
  ExpectPoint(slices[8].Centre, 8, 0, 1e-9);
  EXPECT_EQ(slices[8].Flags, kSliceMade | kSliceSecondEdgeMoved);
  gTraces.clear();
}

// ---------------------------------------------------------------------------
// Widened bends

// 21 slices along +x, the first edge at y = 3 and the second below it: 4
// wide up to slice 9, 6 wide from slice 10; a bend (gradient 0.05) over
// slices 8..12.
std::vector<Pair> WideningRoad() {
  std::vector<Pair> pairs;
  for (int i = 0; i <= 20; ++i) pairs.push_back({{double(i), 3, 0}, {double(i), i < 10 ? -1.0 : -3.0, 0}});
  return pairs;
}

TEST(CorridorSliceRepairTest, BendsWidenAlongTheWalkedEdge) {
  // The mean bend about slice i is over slices i - 2..i + 1: a quarter of
  // atan 0.05 from slice 7 (which holds 8) to 14 (which holds 12), none at
  // 15: the bend runs from 7 to 15, between the markers 0 and 20. The ramp
  // runs from (0 + 7) / 2 = 3 to (15 + 20) / 2 = 17, pulled in where it is
  // more than five vehicle lengths along the first edge from the bend: with
  // a vehicle of 0.5 its start moves on to 5 (2 from 7), its end stays.
  struct Case {
    const char* name;
    double vehicleLength;
    uint32_t from;  // the ramp's first slice; 17 is past its last
  };
  for (const Case& c : {Case{"a long vehicle", 10, 3}, Case{"a short vehicle", 0.5, 5}}) {
    SCOPED_TRACE(c.name);
    Slices slices(WideningRoad(), kSliceMade | kSliceWalkingFirst);
    for (uint32_t i = 8; i <= 12; ++i) slices[i].Gradient = 0.05;
    SpineVehicle vehicle{};
    vehicle.OverallLength = c.vehicleLength;
    PathHeader path{};
    path.SpineVehicle = &vehicle;
    slices->Path = &path;
    sPLine widened;
    slices->WidenedCentreLine = &widened;
    EXPECT_TRUE(WidenBends(slices.get()));
    EXPECT_EQ(slices[7].Flags & (kSliceBendStart | kSliceBendEnd), kSliceBendStart);
    EXPECT_EQ(slices[15].Flags & (kSliceBendStart | kSliceBendEnd), kSliceBendEnd);
    for (uint32_t i = 1; i < 20; ++i) {
      if (i != 7 && i != 15) {
        EXPECT_EQ(slices[i].Flags & (kSliceBendStart | kSliceBendEnd), 0u) << i;
      }
    }
    // The half width runs from 2 at the ramp's start to 3 at slice 17 by
    // the length along the first edge.
    for (uint32_t i = 0; i <= 20; ++i) {
      SCOPED_TRACE(i);
      const CorridorSlice& s = slices[i];
      if (i < c.from || i >= 17) {
        const double half = i < 10 ? 2 : 3;
        EXPECT_EQ(s.Flags & kSliceWidened, 0u);
        EXPECT_DOUBLE_EQ(s.HalfWidth, half);
        ExpectPoint(s.WidenedCentre, i, 3 - half, 0);
        ExpectPoint(s.SecondEdgePoint, i, 3 - 2 * half, 0);
        continue;
      }
      const double half = 2 + double(i - c.from) / (17 - c.from);
      EXPECT_EQ(s.Flags, kSliceMade | kSliceWalkingFirst | kSliceWidened | (i == 7 ? kSliceBendStart : 0) |
                             (i == 15 ? kSliceBendEnd : 0));
      EXPECT_NEAR(s.HalfWidth, half, kTight);
      EXPECT_NEAR(s.Width, 2 * half, kTight);
      ExpectPoint(s.WidenedCentre, i, 3 - half);
      ExpectPoint(s.Centre, i, 3 - half);
      ExpectPoint(s.FirstEdgePoint, i, 3, 0);
      ExpectPoint(s.SecondEdgePoint, i, 3 - 2 * half);
    }
    ASSERT_EQ(sPLine::Vertexes(&widened), 21);
    ExpectPoint(widened.FirstVertex->Point, 0, 1, 0);
    ExpectPoint(widened.LastVertex->Point, 20, 0, 0);
    widened.Drop();
  }
  // Without a bend nothing is widened.
  Slices straight(WideningRoad(), kSliceMade | kSliceWalkingFirst);
  SpineVehicle vehicle{};
  PathHeader path{};
  path.SpineVehicle = &vehicle;
  straight->Path = &path;
  EXPECT_FALSE(WidenBends(straight.get()));
  EXPECT_DOUBLE_EQ(straight[12].HalfWidth, 3);
}

// ---------------------------------------------------------------------------
// Crowded and crossed slices

TEST(CorridorSliceRepairTest, CrowdedAndCrossedSlicesAreDropped) {
  // Slices 1 long, across a corridor along +x (first edge at y = 2, second
  // at y = -2) at the x given, or with the ends given.
  struct Slice {
    double x;
    bool skew = false;
    Pair ends{};
  };
  struct Case {
    const char* name;
    std::vector<Slice> slices;
    std::vector<double> kept;  // the x of the first edge point of those kept
  };
  const Pair across{{3.5, 2, 0}, {0.5, -2, 0}};    // crosses the slice at x 2 at (2, 0)
  const Pair grazing{{1, 2.99, 0}, {3, 0.99, 0}};  // crosses it 0.01 from its first end
  const Case cases[] = {
      {"a slice 0.3 on", {{0}, {1}, {2}, {2.3}, {3}, {4}, {5}}, {0, 1, 2, 3, 4, 5}},
      {"two slices 0.2 on", {{0}, {1}, {2}, {2.2}, {2.4}, {3}, {4}, {5}}, {0, 1, 2, 3, 4, 5}},
      {"two slices after the second", {{0}, {1}, {1.2}, {1.4}, {2}, {3}, {4}}, {0, 1, 2, 3, 4}},
      {"a crossing slice", {{0}, {1}, {2}, {0, true, across}, {4}, {5}, {6}}, {0, 1, 2, 4, 5, 6}},
      {"a slice crossing at an end", {{0}, {1}, {2}, {0, true, grazing}, {4}, {5}, {6}}, {0, 1, 2, 1, 4, 5, 6}},
      {"the last slice is never dropped", {{0}, {1}, {2}, {3}, {3.1}}, {0, 1, 2, 3, 3.1}},
      {"fewer than four slices", {{0}, {0.1}, {0.2}}, {0, 0.1, 0.2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Pair> pairs;
    for (const Slice& s : c.slices) pairs.push_back(s.skew ? s.ends : Pair{{s.x, 2, 0}, {s.x, -2, 0}});
    Slices slices(pairs, kSliceMade);
    slices->SliceLengthInUse = 1;
    RemoveCrossedSlices(slices.get());
    std::vector<double> kept;
    for (uint32_t i = 0; i < slices->Count; ++i) kept.push_back(slices[i].FirstEdgePoint.x);
    EXPECT_EQ(kept, c.kept);
  }
}

// ---------------------------------------------------------------------------
// Slicing: squared slices and the walker's hand-over

sPLine Line(std::initializer_list<sPoint> points) {
  sPLine line;
  for (const sPoint& p : points) line.Add(&p);
  return line;
}

TEST(CorridorSliceRepairTest, SquaredSlicesMeetTaperingEdgesAtEqualAngles) {
  // The first edge along +x, the second from (0, -4) falling 1 in 5. From
  // (5, 0) the nearest point of the second edge is the foot of the
  // perpendicular, (4.2 / 1.04, -4 - 0.2 x 4.2 / 1.04); squared, the slice
  // runs at right angles to the edges' bisector, heading
  // -(90 degrees + atan(0.2) / 2) from (5, 0).
  sPLine first = Line({{0, 0, 0}, {10, 0, 0}});
  sPLine second = Line({{0, -4, 0}, {10, -6, 0}});
  const double heading = -(kPi / 2 + std::atan(0.2) / 2);
  const double t = 5 / -(std::sin(heading) + 0.2 * std::cos(heading));
  const sPoint squared = {5 + t * std::cos(heading), t * std::sin(heading), 0};
  struct Case {
    const char* name;
    uint32_t options;
    sPoint at5;
  };
  const Case cases[] = {
      {"nearest", kCorridorNoRepair, {4.2 / 1.04, -4 - 0.2 * 4.2 / 1.04, 0}},
      {"squared", kCorridorNoRepair | kCorridorSquareSlices, squared},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VehiclePathData data;
    double length = 1;
    data.SliceLength = &length;
    data.Options = c.options;
    ASSERT_EQ(SliceCorridor(&data, &first, &second), 11u);
    ExpectPoint(data.Slices[0].FirstEdgePoint, 0, 0, 0);
    ExpectPoint(data.Slices[0].SecondEdgePoint, 0, -4, 0);
    ExpectPoint(data.Slices[5].FirstEdgePoint, 5, 0, 0);
    ExpectPoint(data.Slices[5].SecondEdgePoint, c.at5.x, c.at5.y, 1e-9);
    EXPECT_EQ(data.Slices[5].Flags, kSliceMade | kSliceWalkingFirst);
    ResetVehiclePathData(&data);
  }
  first.Drop();
  second.Drop();
}

// A trace asked for and refused.
int32_t RefusedTrace(VehiclePathData* data) {
  gTraces.push_back({data->TraceStart, data->TraceStartHeading, data->TraceEndHeading});
  return 0;
}

TEST(CorridorSliceRepairTest, ALoneUnevenStepIsNoRunToRepair) {
  // The first edge along +x; the second 5 to its right, turning away by
  // atan(0.1) at x = 10. From (11, 0) its nearest point is the foot of the
  // perpendicular, 0.5 / 1.01 along from the corner: the second edge's step
  // from slice 10 to 11 is 0.5 / sqrt(1.01), uneven against the first's 1;
  // every other step is even (1, or 1 / sqrt(1.01) beyond the corner). One
  // uneven step makes no run: with a least radius and a trace to fit, nothing
  // is repaired and nothing traced.
  sPLine first = Line({{0, 0, 0}, {20, 0, 0}});
  sPLine second = Line({{0, -5, 0}, {10, -5, 0}, {20, -6, 0}});
  VehiclePathData data;
  double length = 1, least = 20;
  data.SliceLength = &length;
  data.MinimumRadius = &least;
  data.TraceCallback = RefusedTrace;
  data.Options = kCorridorReportRepair;
  gTraces.clear();
  ASSERT_EQ(SliceCorridor(&data, &first, &second), 21u);
  ExpectPoint(data.Slices[10].SecondEdgePoint, 10, -5);
  ExpectPoint(data.Slices[11].SecondEdgePoint, 10 + 0.5 / 1.01, -5 - 0.05 / 1.01);
  ExpectPoint(data.Slices[12].SecondEdgePoint, 10 + 1.5 / 1.01, -5 - 0.15 / 1.01);
  EXPECT_EQ(gTraces.size(), 0u);
  EXPECT_EQ(data.Options & kCorridorRepaired, 0u);
  ResetVehiclePathData(&data);
  data.Trace.Drop();
  first.Drop();
  second.Drop();
}

TEST(CorridorSliceRepairTest, TheWalkHandsOverToTheEdgeThatRunsAhead) {
  // The second edge steps out into a bay 6 deep and 1 wide at x 5..6. From
  // (6, 0) its nearest point is (6, -4), 13 along it from the last slice's
  // (5, -4): it runs ahead by more than 5 % of the slice length, so it
  // becomes the walker from the last slice's line, without a slice there.
  // Walking it, the first edge's nearest point never runs ahead by more;
  // when the second edge ends at (20, -4) the first goes on to 22, so it
  // walks again from the last slice.
  sPLine first = Line({{0, 0, 0}, {22, 0, 0}});
  sPLine second = Line({{0, -4, 0}, {5, -4, 0}, {5, -10, 0}, {6, -10, 0}, {6, -4, 0}, {20, -4, 0}});
  VehiclePathData data;
  double length = 1;
  data.SliceLength = &length;
  data.Options = kCorridorNoRepair;
  // Six slices walking the first edge (x 0..5), 27 walking the second (5 to
  // 32 along it), two walking the first again (x 21, 22).
  ASSERT_EQ(SliceCorridor(&data, &first, &second), 35u);
  struct Expected {
    uint32_t slice;
    sPoint first, second;
    uint32_t flags;
  };
  const uint32_t walkingFirst = kSliceMade | kSliceWalkingFirst;
  const Expected expected[] = {
      {0, {0, 0, 0}, {0, -4, 0}, walkingFirst},   {5, {5, 0, 0}, {5, -4, 0}, walkingFirst},
      {6, {5, 0, 0}, {5, -5, 0}, kSliceMade},     {11, {5, 0, 0}, {5, -10, 0}, kSliceMade},
      {12, {6, 0, 0}, {6, -10, 0}, kSliceMade},   {18, {6, 0, 0}, {6, -4, 0}, kSliceMade},
      {19, {7, 0, 0}, {7, -4, 0}, kSliceMade},    {32, {20, 0, 0}, {20, -4, 0}, kSliceMade},
      {33, {21, 0, 0}, {20, -4, 0}, walkingFirst}, {34, {22, 0, 0}, {20, -4, 0}, walkingFirst},
  };
  for (const Expected& x : expected) {
    SCOPED_TRACE(x.slice);
    const CorridorSlice& s = data.Slices[x.slice];
    ExpectPoint(s.FirstEdgePoint, x.first.x, x.first.y, 1e-9);
    ExpectPoint(s.SecondEdgePoint, x.second.x, x.second.y, 1e-9);
    EXPECT_EQ(s.Flags, x.flags);
    EXPECT_EQ(s.Index, static_cast<int16_t>(x.slice));
  }
  ResetVehiclePathData(&data);
  first.Drop();
  second.Drop();
}

}  // namespace
