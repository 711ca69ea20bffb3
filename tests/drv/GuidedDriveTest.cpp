// The guided drive: a picked line sampled into a track, trams placed on it
// by their guided axles and bogies, carried modules, the guided-axle table,
// the start of the drive, over-articulation; the small services beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "FollowPts.h"
#include "GlobalVariables.h"
#include "PathHostFakes.h"
#include "PathTestSupport.h"
#include "Slots.h"
#include "Status.h"
#include "drv/DRV_GUIDED.h"
#include "clay/CLAY_Text.h"
#include "lib_geom.h"

namespace {
namespace drv_guided_drive_test {

using namespace library_builder;
using namespace path_testing;

namespace {

// A picked line: nodes with the bulge of the arc to the next node.
class Line {
 public:
  Line& Node(double x, double y, double bulge = 0) {
    nodes_.push_back(FollowPts{});
    FollowPts& node = nodes_.back();
    node.Header.StructID = kStructIdFollowPts;
    node.Point = sPoint{x, y, 0};
    node.Bulge = bulge;
    if (nodes_.size() > 1) {
      FollowPts& before = nodes_[nodes_.size() - 2];
      before.Header.Next = &node;
      node.Header.Previous = &before;
    }
    return *this;
  }
  FollowPts* First() { return &nodes_.front(); }
  FollowPts* Last() { return &nodes_.back(); }

 private:
  std::deque<FollowPts> nodes_;  // stable addresses
};

// 20 m straight, a 60-degree arc of radius 25 m turning left, 20 m straight.
Line SCurve() {
  const double turn = 60 * kDegreesToRadians;
  const sPoint c{20 + 25 * std::sin(turn), 25 - 25 * std::cos(turn), 0};
  Line line;
  line.Node(0, 0).Node(20, 0, std::tan(turn / 4)).Node(c.x, c.y).Node(c.x + 20 * std::cos(turn),
                                                                         c.y + 20 * std::sin(turn));
  return line;
}

double DistanceToTrack(const sPLine& track, const sPoint& p) {
  double best = 1e300;
  for (const sPLineVertex* v = track.FirstVertex; v && v->Next; v = v->Next)
    best = std::min(best, std::sqrt(DistanceToLine2DSQRD(&v->Point, &v->Next->Point, 1, &p)));
  return best;
}

std::vector<sPoint> Vertices(const sPLine& track) {
  std::vector<sPoint> out;
  for (const sPLineVertex* v = track.FirstVertex; v; v = v->Next) out.push_back(v->Point);
  return out;
}

sPoint At(const UnitLocation& l, double offset) {
  return sPoint{l.Point.x + offset * std::cos(l.Angle), l.Point.y + offset * std::sin(l.Angle), 0};
}

TramGuide Single(int32_t x) { return TramGuide{true, x, 0}; }
TramGuide Bogie(int32_t x, int32_t range) { return TramGuide{true, x, range}; }

class GuidedDriveTest : public PathTest {
 protected:
  PathHeader* Tram(const std::vector<TramModule>& modules) {
    PathHeader* path = NewPath(library_, AddGuidedTram(library_, modules));
    if (path) PositionPathAtPoint(path, &start_, 0);
    return path;
  }
  // Module 1 on guided axles 0 and 10 m, coupling at 12 m; module 2 riding
  // on that coupling with a guided rear axle 9 m behind it.
  PathHeader* TwoModuleTram() {
    return Tram({TramModule{12000000, Single(0), Single(10000000)}, TramModule{11000000, {}, Single(9000000)}});
  }
  // Guides every unit's guided axles sit on, from the spine's table.
  std::vector<sPoint> GuidePoints(PathHeader* path, const PathPoint* point) {
    std::vector<sPoint> out;
    const UnitLocation* l = UnitLocationsOf(point);
    for (int32_t i = 0; i < UnitCountOf(path); ++i) {
      const SpineUnit* unit = SpineUnitOf(path, i);
      // Reversing, the table measures from the unit's rear coupling.
      const bool reverse = LastSection(path)->Direction == kReverse;
      for (int32_t k = 0; k < unit->NumberOfGuidedAxles; ++k) {
        const double pivot = unit->GuidedAxlePivotOffset[k];
        out.push_back(At(l[i], reverse ? unit->RearCouplingOffset - pivot : pivot));
      }
    }
    return out;
  }
  int32_t Drive(PathHeader* path, Line& line) {
    return GuidedPointList(&path, nullptr, line.First(), line.Last(), nullptr);
  }

  sPoint start_{0, 0, 0};
};

TEST_F(GuidedDriveTest, TrackIsSampledInChordsOfOneStepFromTheStartNode) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  ASSERT_NE(path, nullptr);
  PositionPathAtPoint(path, &start_, 0);
  const double step = FirstModel(path)->StorageIntervalInDU;
  ASSERT_GT(step, 0);
  struct Case {
    const char* Name;
    double Length;  // of a straight line along x, in steps
    int32_t Reversed;
    size_t Samples;
    bool EndAppended;
  };
  const Case cases[] = {
      {"end node well beyond the last chord", 5.5, 0, 7, true},
      {"end node within a fiftieth of a step", 5.01, 0, 6, false},
      {"end node on the last chord", 5.0, 0, 6, true},
      {"walked from the last node", 5.5, 1, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Line line;
    line.Node(0, 0).Node(c.Length * step / 2, 0).Node(c.Length * step, 0);
    PathSection* section = CreatePathSection(path, nullptr, nullptr);
    section->RequestedDriveFlags = c.Reversed ? 0 : 0x40;
    ASSERT_EQ(CreateSectionVertexListUsingFollowPts(path, 0, c.Reversed, line.First(), line.Last(), 10.0), 1);
    const std::vector<sPoint> v = Vertices(section->ControllingPLine);
    ASSERT_EQ(v.size(), c.Samples);
    const double from = c.Reversed ? c.Length * step : 0;
    const double sign = c.Reversed ? -1 : 1;
    for (size_t i = 0; i + (c.EndAppended ? 1 : 0) < v.size(); ++i) EXPECT_NEAR(v[i].x, from + sign * step * i, 1e-9);
    if (c.EndAppended) {
      EXPECT_NEAR(v.back().x, c.Reversed ? 0 : c.Length * step, 1e-12);
    }
    EXPECT_EQ(section->RequestedDriveFlags & 0x40, c.Reversed ? 0x40 : 0);
    PathDropSection(path, section, 0);
  }
}

TEST_F(GuidedDriveTest, NodeListClosingOnItselfIsWalkedOnce) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  PositionPathAtPoint(path, &start_, 0);
  Line loop;
  loop.Node(0, 0).Node(10, 0).Node(10, 10);
  loop.Last()->Header.Next = loop.First();
  loop.First()->Header.Previous = loop.Last();
  Line elsewhere;
  elsewhere.Node(100, 100);
  PathSection* section = CreatePathSection(path, nullptr, nullptr);
  EXPECT_EQ(CreateSectionVertexListUsingFollowPts(path, 0, 0, loop.First(), elsewhere.First(), 10.0), 1);
  const std::vector<sPoint> v = Vertices(section->ControllingPLine);
  ASSERT_GE(v.size(), 2u);
  EXPECT_NEAR(v.back().x, 100, 1e-12);
  EXPECT_LT(v.size(), 200u);
}

TEST_F(GuidedDriveTest, ArcIsSampledByChordsOfOneStep) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  PositionPathAtPoint(path, &start_, 0);
  const double step = FirstModel(path)->StorageIntervalInDU;
  Line line = SCurve();
  PathSection* section = CreatePathSection(path, nullptr, nullptr);
  ASSERT_EQ(CreateSectionVertexListUsingFollowPts(path, 0, 0, line.First(), line.Last(), 10.0), 1);
  const std::vector<sPoint> v = Vertices(section->ControllingPLine);
  ASSERT_GT(v.size(), 60u);
  const sPoint centre{20, 25, 0};
  for (size_t i = 1; i + 1 < v.size(); ++i) EXPECT_NEAR(Distance(v[i - 1], v[i]), step, 1e-9) << i;
  for (const sPoint& p : v) {
    // Every sample lies on the line: on a straight or on the arc.
    const bool onArc = std::fabs(Distance(p, centre) - 25) < 1e-9;
    const bool onStraight = std::fabs(p.y) < 1e-9 || std::fabs(DistanceToBearing(&line.Last()->Point, kPi / 3, &p)) < 1e-9;
    EXPECT_TRUE(onArc || onStraight) << p.x << "," << p.y;
  }
}

TEST_F(GuidedDriveTest, TwoModuleTramRunsWithEveryGuidedAxleOnTheTrack) {
  PathHeader* path = TwoModuleTram();
  ASSERT_NE(path, nullptr);
  Line line = SCurve();
  ASSERT_EQ(Drive(path, line), 1);
  PathSection* section = LastSection(path);
  ASSERT_EQ(section->Command, kCommandGuided);
  EXPECT_EQ(section->TotalSteps, 0);
  const sPLine& track = section->ControllingPLine;
  int32_t points = 0;
  double length = 0;
  const PathPoint* previous = nullptr;
  for (const PathPoint* p = FirstPoint(path); p; p = NextPoint(p), ++points) {
    const UnitLocation* l = UnitLocationsOf(p);
    for (const sPoint& g : GuidePoints(path, p)) EXPECT_LT(DistanceToTrack(track, g), 1e-9);
    // Module 1 heads along its two guided axles, module 2 from the
    // coupling to its guided axle.
    const sPoint a0 = At(l[0], 0), a1 = At(l[0], 10);
    EXPECT_NEAR(modAngle(CalcAngle(&a0, &a1) - l[0].Angle), 0, 1e-9);
    const sPoint g2 = At(l[1], 9);
    EXPECT_NEAR(modAngle(CalcAngle(&l[1].Point, &g2) - l[1].Angle), 0, 1e-9);
    EXPECT_NEAR(Distance(l[1].Point, At(l[0], 12)), 0, 1e-9);
    // The track guides the tram: no point carries a steering.
    EXPECT_EQ(p->PhysicalSteeringAngle, 0);
    EXPECT_EQ(p->VirtualSteeringAngle, 0);
    EXPECT_EQ(p->VirtualSecondarySteeringAngle, 0);
    if (previous) length += Distance(previous->Location[0], p->Location[0]);
    previous = p;
  }
  EXPECT_GT(points, 50);
  EXPECT_NEAR(section->TotalLengthInDU, length, 1e-9);
  EXPECT_NEAR(LastPoint(path)->DistanceFromStartofPathInDU, length, 1e-9);
  // The path's first point stands on the track, where the whole tram fits.
  EXPECT_LT(DistanceToTrack(track, FirstPoint(path)->Location[0]), 1e-9);
  EXPECT_GT(FirstPoint(path)->Location[0].x, 20.0);
}

TEST_F(GuidedDriveTest, RecalculationDrivesTheTrackAgain) {
  PathHeader* path = TwoModuleTram();
  Line line = SCurve();
  ASSERT_EQ(Drive(path, line), 1);
  const int32_t points = Count(path->Points);
  const sPoint end = LastPoint(path)->Location[0];
  const double length = LastSection(path)->TotalLengthInDU;
  EXPECT_EQ(RecalculatePath(path, nullptr, 1, 0, 0, 0), 1);
  EXPECT_EQ(Count(path->Points), points);
  EXPECT_NEAR(Distance(LastPoint(path)->Location[0], end), 0, 1e-12);
  EXPECT_NEAR(LastSection(path)->TotalLengthInDU, length, 1e-9);
}

// A bogie 0.5 m behind the track's last vertex with wheelsets 1.8 m apart:
// the wheelset behind lies on the track, the one ahead 0.4 m past its end,
// so no bogie is found there.
TEST_F(GuidedDriveTest, ABogieWhoseWheelsetAheadRunsOffTheTrackIsNotFound) {
  // The straight track ends at the drawing origin, the point a wheelset never
  // found would hold were it read.
  Line curve = SCurve();
  Line straight;
  straight.Node(-30, 0).Node(0, 0);
  for (Line* line : {&curve, &straight}) {
    SCOPED_TRACE(line == &curve ? "S-curve" : "straight to the origin");
    PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
    PositionPathAtPoint(path, &start_, 0);
    PathSection* section = CreatePathSection(path, nullptr, nullptr);
    CreateSectionVertexListUsingFollowPts(path, 0, 0, line->First(), line->Last(), 10.0);
    sPLineVertex* last = section->ControllingPLine.LastVertex;
    for (const double distance : {0.5, 0.95}) {
      SCOPED_TRACE(distance);
      sPLineVertex* v = nullptr;
      sPoint pivot;
      double bearing = 0;
      ASSERT_EQ(FindBogieOnTrack(last, &last->Point, distance, 1.8, &v, &pivot, &bearing, nullptr), 1);
      if (distance < 0.9) {
        EXPECT_EQ(v, nullptr);
      } else {
        EXPECT_NE(v, nullptr);
      }
    }
  }
}

TEST_F(GuidedDriveTest, BogieWheelsetsLieOnTheTrackAndThePivotOnTheirChord) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  PositionPathAtPoint(path, &start_, 0);
  Line line = SCurve();
  PathSection* section = CreatePathSection(path, nullptr, nullptr);
  CreateSectionVertexListUsingFollowPts(path, 0, 0, line.First(), line.Last(), 10.0);
  sPLineVertex* last = section->ControllingPLine.LastVertex;
  for (double range : {1.8, 3.0}) {
    sPLineVertex* v = nullptr;
    sPoint pivot;
    double bearing = 0;
    int32_t passes = 0;
    ASSERT_EQ(FindBogieOnTrack(last, &last->Point, 30, range, &v, &pivot, &bearing, &passes), 1);
    ASSERT_NE(v, nullptr);
    EXPECT_LE(passes, 16);
    EXPECT_NEAR(Distance(pivot, last->Point), 30, 1e-9);
    // The wheelsets at the chord ends: range apart, both on the track, the
    // one behind (towards the track's start) along the bearing.
    const sPoint behind{pivot.x + range / 2 * std::cos(bearing), pivot.y + range / 2 * std::sin(bearing), 0};
    const sPoint ahead{pivot.x - range / 2 * std::cos(bearing), pivot.y - range / 2 * std::sin(bearing), 0};
    EXPECT_LT(DistanceToTrack(section->ControllingPLine, behind), 1e-6);
    EXPECT_LT(DistanceToTrack(section->ControllingPLine, ahead), 1e-6);
    EXPECT_GT(Distance(ahead, last->Point), Distance(behind, last->Point) - range - 1e-6);
    EXPECT_LT(Distance(behind, last->Point), Distance(ahead, last->Point) + range + 1e-6);
    EXPECT_GT(Distance(behind, last->Point), 30);
  }
}

TEST_F(GuidedDriveTest, BogieTramPutsEveryPivotOnTheTrack) {
  PathHeader* path = Tram({TramModule{15000000, Bogie(0, 1800000), Bogie(12000000, 1800000)},
                           TramModule{13000000, {}, Bogie(10000000, 1800000)}});
  ASSERT_NE(path, nullptr);
  Line line = SCurve();
  // The front bogie runs out of track half its spacing before the end: the
  // drive ends there, having driven the track.
  const int32_t driven = Drive(path, line);
  ASSERT_EQ(driven, 1);
  const sPLine& track = LastSection(path)->ControllingPLine;
  int32_t points = 0;
  for (const PathPoint* p = NextPoint(FirstPoint(path)); p; p = NextPoint(p), ++points) {
    const UnitLocation* l = UnitLocationsOf(p);
    // A bogie's pivot lies on the chord between its wheelsets, off the
    // sampled track on the arc by about the chord's sagitta.
    const double sagitta = 1.8 * 1.8 / (8 * 25);
    EXPECT_LT(DistanceToTrack(track, At(l[0], 12)), 1.05 * sagitta);
    EXPECT_LT(DistanceToTrack(track, At(l[1], 10)), 1.05 * sagitta);
  }
  EXPECT_GT(points, 50);
}

// The path line runs through the guide point where the tram stands: a
// single guided axle stands on the track sample itself, a bogie's pivot on
// the chord between its wheelsets, which on the arc lies inside the track.
// Every step is measured between those points. On the S-curve the tram on
// single axles stands at 180 samples, 179 steps of 0.25 m; the tram on
// 1.8 m bogies stands at 158 samples (from the one whose rear bogie's
// wheelset behind just reaches the track's first segment to the one 0.9 m
// short of its end), and its front bogie's pivot, 16.5 mm inside the
// samples at most, runs 39.236728 m, not the samples' 157 steps of 39.25 m.
TEST_F(GuidedDriveTest, PathLineRunsThroughTheLeadingGuide) {
  struct Case {
    const char* Name;
    std::vector<TramModule> Modules;
    int32_t Points;
    double Length;
  };
  const Case cases[] = {
      {"single guided axles",
       {TramModule{12000000, Single(0), Single(10000000)}, TramModule{11000000, {}, Single(9000000)}},
       180,
       44.75},
      {"bogies of 1.8 m",
       {TramModule{15000000, Bogie(0, 1800000), Bogie(12000000, 1800000)},
        TramModule{13000000, {}, Bogie(10000000, 1800000)}},
       158,
       39.236728},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = Tram(c.Modules);
    ASSERT_NE(path, nullptr);
    Line line = SCurve();
    ASSERT_EQ(Drive(path, line), 1);
    const PathSection* section = LastSection(path);
    EXPECT_EQ(Count(path->Points), c.Points);
    EXPECT_NEAR(section->TotalLengthInDU, c.Length, 1e-5);
    EXPECT_NEAR(LastPoint(path)->DistanceFromStartofPathInDU, c.Length, 1e-5);
    double length = 0;
    const PathPoint* previous = nullptr;
    for (const PathPoint* p = FirstPoint(path); p; previous = p, p = NextPoint(p)) {
      // The front guide stands at unit 0's reference point.
      EXPECT_NEAR(Distance(p->Location[0], UnitLocationsOf(p)[0].Point), 0, 1e-12);
      if (previous) {
        EXPECT_NEAR(p->StepLengthInDU, Distance(p->Location[0], previous->Location[0]), 1e-12);
        length += p->StepLengthInDU;
      }
    }
    EXPECT_NEAR(length, c.Length, 1e-5);
    EXPECT_NEAR(Distance(section->RequestedPoint, LastPoint(path)->Location[0]), 0, 1e-12);
    Drop(path);
  }
}

TEST_F(GuidedDriveTest, CarriedMiddleModuleMeetsTheNextModuleAtItsCoupling) {
  PathHeader* path = Tram({TramModule{15000000, Single(0), Single(12000000)}, TramModule{6000000, {}, {}},
                           TramModule{12000000, Single(2000000), Single(10000000)}});
  ASSERT_NE(path, nullptr);
  Line line = SCurve();
  ASSERT_EQ(Drive(path, line), 1);
  const double fit = 100 * PathScale(path);
  int32_t points = 0;
  for (const PathPoint* p = NextPoint(FirstPoint(path)); p; p = NextPoint(p), ++points) {
    const UnitLocation* l = UnitLocationsOf(p);
    EXPECT_LT(Distance(At(l[1], 6), l[2].Point), fit);
    EXPECT_LT(Distance(l[1].Point, At(l[0], 15)), 1e-9);
    for (const sPoint& g : GuidePoints(path, p)) EXPECT_LT(DistanceToTrack(LastSection(path)->ControllingPLine, g), 1e-9);
  }
  EXPECT_GT(points, 40);
}

// A single module on guided axles 0 and 10 m (its rear coupling on the rear
// axle) on a straight track along +x, placed from the track point at x = 50
// heading +x. With the anchor on its front axle the front bearing comes from
// the track and the rear guide lies 10 m behind; with the anchor 2 m ahead of
// the front axle both guides are found from the anchor (2 and 12 m behind it)
// and the module's own reference point is its front axle, 2 m behind the
// anchor, not the anchor itself.
TEST_F(GuidedDriveTest, ModuleStandsOnItsGuidesWhereverTheAnchorLies) {
  struct Case {
    const char* name;
    double anchorOffset;
    double frontX, rearX;
  };
  const Case cases[] = {
      {"anchor on the front guide", 0, 50, 40},
      {"anchor 2 m ahead of the front guide", -2, 48, 38},
  };
  PathHeader* path = Tram({TramModule{12000000, Single(0), Single(10000000)}});
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(BuildGuidedAxleTable(path, 0), 1);
  sPLine track;
  sPLineVertex* anchor = nullptr;
  for (int32_t x = 0; x <= 100; ++x) {
    sPLineVertex* v = track.Add(x, 0);
    if (x == 50) anchor = v;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathPoint* point = FirstPoint(path);
    double misfit = 0;
    ASSERT_EQ(GuidedPlaceUnits(path, 0, point, 0, anchor, &anchor->Point, c.anchorOffset, &misfit), 1);
    const UnitLocation* l = UnitLocationsOf(point);
    EXPECT_NEAR(l[0].Point.x, c.frontX, 1e-9);
    EXPECT_NEAR(l[0].Point.y, 0, 1e-9);
    EXPECT_NEAR(l[1].Point.x, c.rearX, 1e-9);
    EXPECT_NEAR(std::fabs(l[0].Angle), kPi, 1e-12);
    EXPECT_NEAR(misfit, 0, 1e-9);
    // Bogie bearings run from the guide ahead to the one behind, turned by
    // pi driving forwards: along +x.
    EXPECT_NEAR(modAngle(l[0].FrontBogieAngle - kPi), 0, 1e-12);
    EXPECT_NEAR(modAngle(l[0].RearBogieAngle - kPi), 0, 1e-12);
  }
  track.Drop();
}

TEST_F(GuidedDriveTest, GuidedAxleTable) {
  // Module 2 of the two-module tram gets a guide at its front coupling; in
  // the first case module 1 keeps only its front guide.
  struct Case {
    const char* Name;
    bool FirstKeepsRearGuide;
    int32_t Status;
    int32_t FirstEntries;
  };
  const Case cases[] = {
      {"guide at offset 0 moves to the unit in front", false, 1, 2},
      {"a unit with three entries", true, -1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = TwoModuleTram();
    ASSERT_NE(path, nullptr);
    SpineUnit* front = SpineUnitOf(path, 0);
    SpineUnit* second = SpineUnitOf(path, 1);
    if (!c.FirstKeepsRearGuide) front->AxleClassificationRear = 0;
    second->AxleClassificationFront = -1;
    second->FrontGuidOffset = 0;
    second->FrontGuidRange = 0;
    EXPECT_EQ(BuildGuidedAxleTable(path, 0), c.Status);
    EXPECT_EQ(front->NumberOfGuidedAxles, c.FirstEntries);
    EXPECT_EQ(second->NumberOfGuidedAxles, 1);
    if (c.Status == 1) {
      // The moved guide sits at the front unit's rear coupling, listed for
      // the unit that owns it.
      EXPECT_EQ(front->GuidedAxlePivotOffset[1], front->RearCouplingOffset);
      EXPECT_EQ(front->GuidedAxleUnitNumber[1], 1);
      EXPECT_EQ(front->GuidedAxleRearFlag[1], 0);
    }
    Line line = SCurve();
    const int32_t points = Count(path->Points);
    EXPECT_EQ(Drive(path, line), c.Status);
    if (c.Status != 1) {
      EXPECT_EQ(Count(path->Points), points);
    } else {
      EXPECT_GT(Count(path->Points), 50);
    }
    Drop(path);
  }
}

// Which unit each guide is listed for, and where: forwards measured from the
// unit's reference point, in reverse from its rear coupling. A guide standing
// on a coupling is listed for the unit on the far side of the coupling in
// the direction of travel (ahead forwards, behind in reverse) at that unit's
// end of the coupling.
TEST_F(GuidedDriveTest, GuidedAxleTableOwnersInBothDirections) {
  struct Entry {
    double Pivot;  // metres
    int32_t Unit;
    int32_t Rear;
  };
  struct Case {
    const char* Name;
    std::vector<TramModule> Modules;
    int32_t Reverse;
    std::vector<Entry> First;
    std::vector<Entry> Second;  // pivots from the second unit's rear coupling in reverse
  };
  const Case cases[] = {
      {"forwards, each guide with its own unit",
       {{12000000, Single(0), Single(10000000)}, {11000000, {}, Single(9000000)}},
       0,
       {{0, 0, 0}, {10, 0, 1}},
       {{9, 1, 1}}},
      {"forwards, the second unit's front guide on the coupling goes ahead",
       {{12000000, Single(0), {}}, {11000000, Single(0), Single(9000000)}},
       0,
       {{0, 0, 0}, {12, 1, 0}},
       {{9, 1, 1}}},
      {"reverse, each guide with its own unit, nearest the rear coupling first",
       {{12000000, Single(0), Single(10000000)}, {11000000, {}, Single(9000000)}},
       1,
       {{2, 0, 1}, {12, 0, 0}},
       {{-9, 1, 1}}},
      {"reverse, the first unit's rear guide on the coupling goes behind",
       {{12000000, Single(0), Single(12000000)}, {11000000, {}, Single(9000000)}},
       1,
       {{12, 0, 0}},
       {{-9, 1, 1}, {0, 0, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = Tram(c.Modules);
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(BuildGuidedAxleTable(path, c.Reverse), 1);
    const double secondCoupling = SpineUnitOf(path, 1)->RearCouplingOffset;
    for (int32_t u = 0; u < 2; ++u) {
      SCOPED_TRACE(u);
      const SpineUnit* unit = SpineUnitOf(path, u);
      const std::vector<Entry>& expected = u == 0 ? c.First : c.Second;
      ASSERT_EQ(unit->NumberOfGuidedAxles, static_cast<int32_t>(expected.size()));
      for (size_t k = 0; k < expected.size(); ++k) {
        // The second unit's reverse pivots are given from its front.
        const double pivot = u == 1 && c.Reverse ? secondCoupling + expected[k].Pivot : expected[k].Pivot;
        EXPECT_NEAR(unit->GuidedAxlePivotOffset[k], pivot, 1e-9) << k;
        EXPECT_EQ(unit->GuidedAxleUnitNumber[k], expected[k].Unit) << k;
        EXPECT_EQ(unit->GuidedAxleRearFlag[k], expected[k].Rear) << k;
      }
    }
    Drop(path);
  }
}

TEST_F(GuidedDriveTest, ShortTrackUsesOnlyItsFirstSample) {
  PathHeader* path = TwoModuleTram();
  Line line;
  const double step = FirstModel(path)->StorageIntervalInDU;
  line.Node(30, 0).Node(30 + step * 0.9, 0);
  start_ = sPoint{30, 0, 0};
  ASSERT_EQ(Drive(path, line), 1);
  // No track behind the first sample for the tram's guides: no point.
  EXPECT_EQ(Count(path->Points), 1);
}

TEST_F(GuidedDriveTest, OverArticulationEndsTheDrive) {
  PathHeader* path = TwoModuleTram();
  SpineUnitOf(path, 1)->MaxArticulationAngle = 2 * kDegreesToRadians;
  Line line = SCurve();
  EXPECT_EQ(Drive(path, line), -1);
  const PathPoint* last = LastPoint(path);
  EXPECT_EQ(last->StatusFlags & kPointOverArticulated, kPointOverArticulated);
  EXPECT_LT(last->Location[0].x, 40);
}

TEST_F(GuidedDriveTest, ReversingTramLeadsWithItsLastModule) {
  PathHeader* path = TwoModuleTram();
  Settings->ActiveSystemSettings.GuidedDirection = 3;
  Line line = SCurve();
  const int32_t status = Drive(path, line);
  Settings->ActiveSystemSettings.GuidedDirection = 0;
  ASSERT_EQ(status, 1);
  PathSection* section = LastSection(path);
  EXPECT_EQ(section->Direction, kReverse);
  EXPECT_EQ(section->Model->UnitOffset[kReverse].PathUnitOffsetType, 24);
  int32_t points = 0;
  for (const PathPoint* p = FirstPoint(path); p; p = NextPoint(p), ++points) {
    const UnitLocation* l = UnitLocationsOf(p);
    for (const sPoint& g : GuidePoints(path, p)) EXPECT_LT(DistanceToTrack(section->ControllingPLine, g), 100 * PathScale(path));
    EXPECT_NEAR(Distance(l[1].Point, At(l[0], 12)), 0, 1e-9);
    // The last module leads with its guided axle on the sample. Its only
    // guide is the anchor, so it is carried: its front meets the front
    // module's rear coupling within 0.1 mm.
    EXPECT_LT(Distance(At(l[1], 9), p->Location[kReverse]), 100 * PathScale(path));
    EXPECT_LT(l[0].Point.x, l[1].Point.x + 1e-9);
  }
  EXPECT_GT(points, 50);
}

TEST_F(GuidedDriveTest, NewPathIsMadeInTheDrawingAndPlacedOnTheLine) {
  PathHostFakes fakes(library_, settings_);
  HostCalls().VehicleID =
      AddGuidedTram(library_, {TramModule{12000000, Single(0), Single(10000000)}, TramModule{11000000, {}, Single(9000000)}})
          ->General.ID;
  Line line = SCurve();
  PathHeader* path = nullptr;
  int owner = 0;
  EXPECT_EQ(GuidedPointList(&path, &owner, line.First(), line.Last(), nullptr), 1);
  ASSERT_NE(path, nullptr);
  Adopt(path);
  EXPECT_EQ(HostCalls().Creations, 1);
  EXPECT_EQ(HostCalls().Number, 0);
  EXPECT_EQ(HostCalls().Vertical, 0);
  EXPECT_EQ(HostCalls().Interactive, 1);
  EXPECT_EQ(LastSection(path)->Command, kCommandGuided);
  EXPECT_GT(Count(path->Points), 50);
  // Without a path and without an owner nothing is made.
  PathHeader* none = nullptr;
  EXPECT_EQ(GuidedPointList(&none, nullptr, line.First(), line.Last(), nullptr), 1);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(HostCalls().Creations, 1);
}

// Cutting a guided path trims its track where the leading bogie stands:
// forwards the first module's front bogie (at its datum), in reverse the
// last module's rear bogie (10 m behind its coupling). A cut at the end
// moves the end of the nearest segment there and drops what lies beyond;
// a cut at the start moves the start of that segment and drops what lies
// before.
TEST_F(GuidedDriveTest, CutsTrimTheTrackAtTheLeadingBogie) {
  struct Case {
    const char* Name;
    int32_t Direction;
    bool AtEnd;
    int32_t Unit;  // the leading guided unit
    double Offset;  // its bogie's pivot along it
  };
  const Case cases[] = {
      {"forwards, cut at the end", 0, true, 0, 0},
      {"reverse, cut at the end", 3, true, 1, 10},
      {"forwards, cut at the start", 0, false, 0, 0},
      {"reverse, cut at the start", 3, false, 1, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = Tram({TramModule{15000000, Bogie(0, 1800000), Bogie(12000000, 1800000)},
                             TramModule{13000000, {}, Bogie(10000000, 1800000)}});
    ASSERT_NE(path, nullptr);
    Settings->ActiveSystemSettings.GuidedDirection = c.Direction;
    Line line = SCurve();
    const int32_t status = Drive(path, line);
    Settings->ActiveSystemSettings.GuidedDirection = 0;
    ASSERT_EQ(status, 1);
    PathSection* section = LastSection(path);
    ASSERT_EQ(section->Command, kCommandGuided);
    const std::vector<sPoint> before = Vertices(section->ControllingPLine);
    sPLine old{};
    for (const sPoint& v : before) sPLine::Add(&old, v.x, v.y);
    PathPoint* cut = FirstPoint(path);
    for (int32_t k = Count(path->Points) / 2; k > 0; --k) cut = NextPoint(cut);
    const sPoint guide = At(UnitLocationsOf(cut)[c.Unit], c.Offset);
    // The leading bogie's pivot stands on the chord of its wheelsets.
    EXPECT_LT(DistanceToTrack(old, guide), 0.02);
    const sPLineVertex* nearest = FindNearestPLineSegment(&section->ControllingPLine, &guide);
    ASSERT_NE(nearest, nullptr);
    size_t index = 0;
    for (const sPLineVertex* v = section->ControllingPLine.FirstVertex; v != nearest; v = v->Next) ++index;
    ASSERT_EQ(c.AtEnd ? DeleteToEndOfPath(path, cut, 0) : DeleteFromStartOfPath(path, cut, 0), 1);
    const std::vector<sPoint> after = Vertices(LastSection(path)->ControllingPLine);
    if (c.AtEnd) {
      ASSERT_EQ(after.size(), index + 2);
      EXPECT_NEAR(Distance(after.back(), guide), 0, 1e-9);
      for (size_t k = 0; k <= index; ++k) EXPECT_EQ(Distance(after[k], before[k]), 0) << k;
    } else {
      ASSERT_EQ(after.size(), before.size() - index);
      EXPECT_NEAR(Distance(after.front(), guide), 0, 1e-9);
      for (size_t k = 1; k < after.size(); ++k) EXPECT_EQ(Distance(after[k], before[index + k]), 0) << k;
    }
    sPLine::Drop(&old);
    Drop(path);
  }
}

TEST_F(GuidedDriveTest, VehicleThatIsNotGuidedIsRefused) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  PositionPathAtPoint(path, &start_, 0);
  Line line = SCurve();
  const int32_t sections = Count(path->Sections);
  EXPECT_EQ(GuidedPointList(&path, nullptr, line.First(), line.Last(), nullptr), -1);
  EXPECT_EQ(Count(path->Sections), sections);
}

TEST_F(GuidedDriveTest, SmallServices) {
  SafetyReportOffsets offsets{};
  EXPECT_EQ(GetDefaultSafetyReportOffsets(nullptr, &offsets), 1);
  for (int32_t value : {offsets.NoseOffset, offsets.TailOffset, offsets.CabinOffset, offsets.WingOffset,
                        offsets.WingTipOffset})
    EXPECT_EQ(value, 2000000);
  struct Name {
    int32_t Kind;
    std::u16string Text;
  };
  for (const Name& n : {Name{0, u"N/A"}, Name{-1, u"SG_TYPE_Unspecified"}, Name{-13, u"SG_TYPE_DetailedBody"},
                        Name{-21, u"SG_TYPE_UserDefined1"}, Name{-23, u"SG_TYPE_UserDefined3"}, Name{-14, u"Unknown"},
                        Name{-20, u"Unknown"}, Name{1, u"Unknown"}})
    EXPECT_EQ(GetShapeGroupTypeName(n.Kind), n.Text) << n.Kind;
  EXPECT_EQ(DebugPath(nullptr), -1);
  EXPECT_EQ(DebugPath(TwoModuleTram()), 1);
}

TEST_F(GuidedDriveTest, DebugDumpListsTheReportsOutlineKinds) {
  PathHeader* path = NewPath();
  ASSERT_NE(path, nullptr);
  MainReport report{};
  SubReport_Header detailed{};
  SubReport_Header other{};
  detailed.Header.StructID = 507;
  detailed.ShapeGroupTypeID = -13;
  other.Header.StructID = 506;
  other.ShapeGroupTypeID = -30;
  detailed.Header.Next = &other;
  report.SubReports.Head = &detailed;
  report.SubReports.Tail = &other;
  path->MainReports.Head = path->MainReports.Tail = &report;
  const std::vector<std::u16string> lines = DebugPathLines(path);
  path->MainReports.Head = path->MainReports.Tail = nullptr;
  const std::vector<std::u16string> expected = {
      std::u16string(36, u'V'),
      u"Debug Dump of path <No Spine Vehicle> at location " + DecimalText(path->HostData.ID),
      u"New Report",
      u"507, -13 <SG_TYPE_DetailedBody>",
      u"506, -30 <Unknown>",
      std::u16string(36, u'^')};
  EXPECT_EQ(lines, expected);
}

}  // namespace

}  // namespace drv_guided_drive_test
}  // namespace
