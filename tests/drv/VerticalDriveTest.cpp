// The vertical-clearance drive: the vehicle rules and the default-value
// questions of a new path, the profile's direction, the rebuild after
// stepping, the placement on straight and bent ground lines, the side view,
// and over-articulation.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FollowPts.h"
#include "PathHostFakes.h"
#include "PathTestSupport.h"
#include "Slots.h"
#include "clay/CLAY_Messages.h"
#include "db/DB_Library.h"
#include "drv/DRV_GUIDED.h"
#include "drv/DRV_VRTCLEAR.h"
#include "dwg/DWG_Drawing.h"
#include "lib_geom.h"

using namespace library_builder;
using namespace path_testing;

namespace {

class Line {
 public:
  Line& Node(double x, double y) {
    nodes_.push_back(FollowPts{});
    FollowPts& node = nodes_.back();
    node.Header.StructID = kStructIdFollowPts;
    node.Point = sPoint{x, y, 0};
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
  std::deque<FollowPts> nodes_;
};

double DistanceToTrack(const sPLine& track, const sPoint& p) {
  double best = 1e300;
  for (const sPLineVertex* v = track.FirstVertex; v && v->Next; v = v->Next)
    best = std::min(best, std::sqrt(DistanceToLine2DSQRD(&v->Point, &v->Next->Point, 1, &p)));
  return best;
}

sPoint At(const UnitLocation& l, double offset) {
  return sPoint{l.Point.x + offset * std::cos(l.Angle), l.Point.y + offset * std::sin(l.Angle), 0};
}

class VerticalDriveTest : public PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    fakes_.emplace(library_, settings_);
    Writes().clear();
    StoreSlot<slot::WritePathToDrawing>(Settings, RecordWrite);
  }
  void TearDown() override {
    if (made_) DropPath(&made_);
    fakes_.reset();
    ClearSlot<slot::WritePathToDrawing>(Settings);
    MessageBoxesAllowed = false;
    Settings->UIModule = nullptr;
    PathTest::TearDown();
  }
  // Boxes are shown and answered by the fake services.
  void ShowBoxes() {
    MessageBoxesAllowed = true;
    Settings->UIModule = reinterpret_cast<ModuleHandle>(this);
  }
  // A new path of the tractor (one rear axle 4 m back, its hitch 3 m back
  // and 1.2 m up) and semi-trailer (one axle and its rear coupling 8 m
  // back), the trailer's front coupling at the height given.
  PathHeader* HitchedTrailer(double frontCouplingHeight) {
    PathHeader* path = NewPath(library_, AddTractorSemiTrailer(library_).Vehicle);
    SpineUnit* tractor = SpineUnitOf(path, 0);
    SpineUnit* trailer = SpineUnitOf(path, 1);
    tractor->TotalAxlesRear = 1;
    tractor->RearAxles[1].Offset.x = 4;
    tractor->RearCouplingOffset = 3;
    tractor->RearCouplingHeight = 1.2;
    trailer->TotalAxlesRear = 1;
    trailer->RearAxles[1].Offset.x = 8;
    trailer->FrontCouplingHeight = frontCouplingHeight;
    trailer->RearCouplingOffset = 8;
    return path;
  }
  // The tractor and semi-trailer with a kingpin 1.2 m high and three rear
  // axles, heights and ground clearances set.
  void UseTractorAndTrailer() {
    host.VehicleID = AddTractorSemiTrailer(library_).Vehicle->General.ID;
  }
  int32_t Drive(Line& line, sPoint* pick = nullptr) {
    return VerticalClearancePointList(&made_, this, line.First(), line.Last(), pick, nullptr);
  }
  // Each write of a path to its drawing object, by its update flag.
  static std::vector<int32_t>& Writes() {
    static std::vector<int32_t> writes;
    return writes;
  }
  static int32_t RecordWrite(PathHeader*, int32_t update) {
    Writes().push_back(update);
    return 1;
  }

  PathHostCalls& host = HostCalls();
  std::optional<PathHostFakes> fakes_;
  PathHeader* made_ = nullptr;
};

// Clears the default-value marks the builder's units may carry.
void NoDefaults(PathHeader* path) {
  for (int32_t i = 0; i < UnitCountOf(path); ++i) {
    SpineUnitOf(path, i)->DefaultBodyAmountAboveCoupling = 0;
    SpineUnitOf(path, i)->DefaultBodyAmountBelowCoupling = 0;
  }
}

TEST_F(VerticalDriveTest, VehicleRulesRefuseTheNewPath) {
  struct Case {
    const char* Name;
    std::function<void(PathHeader*)> Change;
    int32_t Message;
  };
  const Case cases[] = {
      {"guided vehicle", [](PathHeader* p) { p->SpineVehicle->SpineVehicleCapability = 4; }, 10136},
      {"unit without rear axles", [](PathHeader* p) { SpineUnitOf(p, 1)->TotalAxlesRear = 0; }, 10137},
      {"rear drawbar, before the default-value question",
       [](PathHeader* p) {
         SpineUnitOf(p, 1)->RearCouplingLength = 1;
         SpineUnitOf(p, 1)->DefaultBodyAmountAboveCoupling = 1;
       },
       10546},
      {"tandem bogie", [](PathHeader* p) { SpineUnitOf(p, 1)->AxleTypeRear = -30; }, 10585},
      {"no front axle", [](PathHeader* p) { SpineUnitOf(p, 0)->ActiveAxlesFront = 0; }, 10138},
      {"two front axles", [](PathHeader* p) { SpineUnitOf(p, 0)->ActiveAxlesFront = 2; }, 10135},
      {"five rear axles", [](PathHeader* p) { SpineUnitOf(p, 1)->TotalAxlesRear = 5; }, 10658},
  };
  UseTractorAndTrailer();
  ShowBoxes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    host.Change = [&](PathHeader* p) {
      NoDefaults(p);
      c.Change(p);
    };
    host.Deletions = 0;
    services_.boxes.clear();
    Line line;
    line.Node(0, 0).Node(50, 0);
    Writes().clear();
    EXPECT_EQ(Drive(line), -1);
    EXPECT_EQ(made_, nullptr);
    EXPECT_EQ(host.Deletions, 1);
    EXPECT_TRUE(Writes().empty());
    ASSERT_EQ(services_.boxes.size(), 1u);
    EXPECT_EQ(services_.boxes[0].Type, 16u);
    char16_t text[512];
    GetQZCoreString(c.Message, text, sizeof text, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(services_.boxes[0].Text, text);
  }
}

TEST_F(VerticalDriveTest, DefaultValuesAreQuestioned) {
  struct Case {
    const char* Name;
    bool Height;
    bool Clearance;
    int32_t Message;
  };
  const Case cases[] = {
      {"default height", true, false, 10139},
      {"default ground clearance", false, true, 10434},
      {"both", true, true, 10435},
  };
  UseTractorAndTrailer();
  ShowBoxes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    host.Change = [&](PathHeader* p) {
      NoDefaults(p);
      SpineUnitOf(p, 1)->DefaultBodyAmountAboveCoupling = c.Height ? 1 : 0;
      SpineUnitOf(p, 1)->DefaultBodyAmountBelowCoupling = c.Clearance ? 1 : 0;
    };
    host.Deletions = 0;
    services_.boxes.clear();
    services_.answers = {7};  // No
    Line line;
    line.Node(0, 0).Node(50, 0);
    Writes().clear();
    EXPECT_EQ(Drive(line), 1);
    EXPECT_EQ(made_, nullptr);
    EXPECT_EQ(host.Deletions, 1);
    EXPECT_TRUE(Writes().empty());
    ASSERT_EQ(services_.boxes.size(), 1u);
    EXPECT_EQ(services_.boxes[0].Type, 0x34u);
    char16_t text[1024];
    GetQZCoreString(c.Message, text, sizeof text, u"2", nullptr, nullptr, nullptr);
    EXPECT_EQ(services_.boxes[0].Text, text);
    EXPECT_EQ(services_.boxes[0].Text.rfind(u"Unit 2 ", 0), 0u);
  }
}

TEST_F(VerticalDriveTest, ProfileDirectionAndTheRebuildAfterStepping) {
  UseTractorAndTrailer();
  host.Change = NoDefaults;
  struct Case {
    const char* Name;
    double From;
    double To;
    int32_t Clearance;
  };
  for (const Case& c : {Case{"drawn left to right", 0, 60, 1}, Case{"drawn right to left", 60, 0, 2}}) {
    SCOPED_TRACE(c.Name);
    Line line;
    line.Node(c.From, 0).Node(c.To, 0);
    host.Creations = 0;
    Writes().clear();
    EXPECT_EQ(Drive(line), 1);
    ASSERT_NE(made_, nullptr);
    EXPECT_EQ(host.Vertical, 1);
    // The drive ends by bringing the path's drawing object up to date.
    EXPECT_EQ(Writes(), std::vector<int32_t>{1});
    EXPECT_EQ(made_->VerticalClearance, c.Clearance);
    const PathGraphicDetails& g = made_->Graphics;
    for (const ReportAttribDetails* item : {&g.PathMaximumAttributes, &g.TowLineAttributes,
                                            &g.SectionMarkerAttributes, &g.ModelMarkerAttributes, &g.NoseAttributes})
      EXPECT_EQ(item->ReportFlags, 0);
    EXPECT_GT(Count(made_->Points), 20);
    // The vehicle faces along the line: its rear lies towards the start.
    const UnitLocation* l = UnitLocationsOf(LastPoint(made_));
    EXPECT_EQ(l[2].Point.x < l[0].Point.x, c.To > c.From);
    // Stepping again rebuilds the warning symbols from the outlines.
    const int32_t stamp = made_->VehicleData->ValidationStamp;
    PathSection* section = LastSection(made_);
    PathDropLocationDetails(made_, section);
    double misfit = 1;
    EXPECT_EQ(VerticalSectionSteps(made_, section, &misfit, 0), 1);
    EXPECT_EQ(misfit, 0);
    // The bumped stamp made the capture's outline drawing validate the
    // library again, which sets the stamp afresh.
    EXPECT_NE(made_->VehicleData->ValidationStamp, stamp + 1);
    // Any symbol marks where the side outline meets the ground line, under
    // the vertical drive's test id.
    for (auto* s = static_cast<WarningSymbol*>(made_->HostData.WarningSymbols.Head); s;
         s = static_cast<WarningSymbol*>(s->Header.Next)) {
      EXPECT_EQ(s->Type, 0);
      EXPECT_EQ(s->TestID, 23);
      EXPECT_LT(DistanceToTrack(section->ControllingPLine, s->Location), 1e-6);
    }
    DropPath(&made_);
  }
}

TEST_F(VerticalDriveTest, StraightRisingProfileKeepsEveryAxleOnTheLineWithoutTravel) {
  UseTractorAndTrailer();
  host.Change = NoDefaults;
  Line line;
  line.Node(0, 0).Node(80, 4);
  ASSERT_EQ(Drive(line), 1);
  const double bearing = std::atan2(-4.0, -80.0);  // from front to rear
  const sPLine& track = LastSection(made_)->ControllingPLine;
  int32_t points = 0;
  for (const PathPoint* p = NextPoint(FirstPoint(made_)); p; p = NextPoint(p), ++points) {
    const UnitLocation* l = UnitLocationsOf(p);
    for (int32_t u = 0; u < 2; ++u) {
      EXPECT_NEAR(modAngle(l[u].Angle - bearing), 0, 1e-9);
      const SpineUnit* unit = SpineUnitOf(made_, u);
      for (int32_t k = 0; k < unit->TotalAxlesRear; ++k) {
        EXPECT_LT(DistanceToTrack(track, At(l[u], unit->RearAxles[k + 1].Offset.x)), 1e-9);
        if (unit->TotalAxlesRear > 1) {
          EXPECT_NEAR(l[u].AxleHeightAdjustment[k], 0, 1e-9);
        }
      }
    }
  }
  EXPECT_GT(points, 20);
}

TEST_F(VerticalDriveTest, RecalculationDrivesTheProfileAgain) {
  UseTractorAndTrailer();
  host.Change = NoDefaults;
  Line line;
  line.Node(0, 0).Node(40, 2).Node(80, 0);
  ASSERT_EQ(Drive(line), 1);
  const int32_t points = Count(made_->Points);
  const sPoint end = LastPoint(made_)->Location[0];
  const int32_t symbols = Count(made_->HostData.WarningSymbols);
  EXPECT_EQ(RecalculatePath(made_, nullptr, 1, 0, 0, 0), 1);
  EXPECT_EQ(Count(made_->Points), points);
  EXPECT_NEAR(Distance(LastPoint(made_)->Location[0], end), 0, 1e-12);
  EXPECT_EQ(Count(made_->HostData.WarningSymbols), symbols);
}

TEST_F(VerticalDriveTest, CrestGivesTheOuterAxlesTravelOfOppositeSigns) {
  UseTractorAndTrailer();
  host.Change = NoDefaults;
  Line line;
  line.Node(0, 0).Node(40, 2).Node(80, 0);
  ASSERT_EQ(Drive(line), 1);
  bool opposite = false;
  for (const PathPoint* p = NextPoint(FirstPoint(made_)); p; p = NextPoint(p)) {
    const UnitLocation& trailer = UnitLocationsOf(p)[1];
    if (trailer.AxleHeightAdjustment[0] * trailer.AxleHeightAdjustment[2] < -1e-8) opposite = true;
  }
  EXPECT_TRUE(opposite);
}

TEST_F(VerticalDriveTest, EachAxleOfAGroupTravelsByItsHeightOffThePitchedUnit) {
  // Three rear axles 5, 6 and 7 from the anchor, on ground that bends by
  // 2 degrees either side of the middle axle, the whole unit pitched 30
  // degrees (driving towards decreasing x, up is the +90 degree side). The
  // axles lie at 30 + delta degrees from the anchor, so the pitch is their
  // mean, 30 degrees; the rigid axle sits on the pitched line and the far
  // point stands five unit-lengths above it, so each travel is the axle's
  // height off that line, d sin(delta), to within 2e-7.
  struct Case {
    const char* Name;
    double Delta[3];  // degrees off the pitch, axle by axle
  };
  const Case cases[] = {
      {"crest (the middle axle above the outer ones' chord)", {2, 0, -2}},
      {"sag", {-2, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
    SpineUnit* unit = SpineUnitOf(path, 0);
    unit->TotalAxlesRear = 3;
    const double offsets[3] = {5, 6, 7};
    for (int32_t k = 0; k < 3; ++k) unit->RearAxles[k + 1].Offset.x = offsets[k];
    path->VerticalClearance = 2;
    const double pitch = 30 * kDegreesToRadians;
    sPoint on[3];
    for (int32_t k = 0; k < 3; ++k) {
      const double a = pitch + c.Delta[k] * kDegreesToRadians;
      on[k] = sPoint{offsets[k] * std::cos(a), offsets[k] * std::sin(a), 0};
    }
    // The ground goes on straight beyond the last axle.
    sPLine track;
    track.Add(2 * on[2].x - on[1].x, 2 * on[2].y - on[1].y);
    for (int32_t k = 2; k >= 0; --k) track.Add(on[k].x, on[k].y);
    sPLineVertex* anchor = track.Add(0, 0);
    track.Add(-std::cos(pitch), -std::sin(pitch));
    double misfit = 0, smallest = 1e300, largest = -1e300;
    PathPoint* point = FirstPoint(path);
    ASSERT_EQ(VerticalPlaceUnits(path, point, anchor, &anchor->Point, 0, &misfit, &smallest, &largest), 1);
    const UnitLocation& l = UnitLocationsOf(point)[0];
    EXPECT_NEAR(l.Angle, pitch, 1e-9);
    double expected[3];
    for (int32_t k = 0; k < 3; ++k) {
      expected[k] = offsets[k] * std::sin(c.Delta[k] * kDegreesToRadians);
      EXPECT_NEAR(l.AxleHeightAdjustment[k], expected[k], 1e-6) << "axle " << k + 1;
    }
    EXPECT_NEAR(smallest, std::min(expected[0], expected[2]), 1e-6);
    EXPECT_NEAR(largest, std::max(expected[0], expected[2]), 1e-6);
    track.Drop();
  }
}

// A sharp bend: the ground line bends by 20 degrees at 5.5, 6.5 and 7.5 m
// from the anchor (radii and bearings below), the rear axles at 5, 6 and 7 m
// (two: 5 and 7) find the line between its vertices, the pitch is the mean
// of their bearings, and each travel is the far point's difference of
// distances to the rigid and the real axle position (the far point five
// unit-lengths out), worked out from the intersections by hand.
TEST_F(VerticalDriveTest, TravelOnASharpBendIsTheFarPointsDifferenceOfDistances) {
  struct Case {
    const char* Name;
    int32_t Axles;
    double Offset[3];
    double Bearing[4];  // degrees of the vertices at 5.5, 6.5, 7.5 and 9 m
    double Pitch;       // degrees
    double Travel[3];
  };
  const Case cases[] = {
      {"crest", 3, {5, 6, 7}, {50, 30, 10, 0}, 34.915120595, {1.3007581, 0.2652010, -2.1198345}},
      {"sag", 3, {5, 6, 7}, {10, 30, 50, 60}, 25.084879405, {-1.3017002, -0.2652021, 2.1174715}},
      {"two axles", 2, {5, 7}, {50, 30, 10, 0}, 33.648463798, {1.4069835, -1.9715636}},
  };
  const double radius[4] = {5.5, 6.5, 7.5, 9};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
    SpineUnit* unit = SpineUnitOf(path, 0);
    unit->TotalAxlesRear = c.Axles;
    for (int32_t k = 0; k < c.Axles; ++k) unit->RearAxles[k + 1].Offset.x = c.Offset[k];
    path->VerticalClearance = 2;
    sPLine track;  // searched from the anchor towards its first vertex
    for (int32_t i = 3; i >= 0; --i) {
      const double a = c.Bearing[i] * kDegreesToRadians;
      track.Add(radius[i] * std::cos(a), radius[i] * std::sin(a));
    }
    sPLineVertex* anchor = track.Add(0, 0);
    track.Add(-1, 0);
    double misfit = 0, smallest = 1e300, largest = -1e300;
    PathPoint* point = FirstPoint(path);
    ASSERT_EQ(VerticalPlaceUnits(path, point, anchor, &anchor->Point, 0, &misfit, &smallest, &largest), 1);
    const UnitLocation& l = UnitLocationsOf(point)[0];
    EXPECT_NEAR(l.Angle, c.Pitch * kDegreesToRadians, 1e-9);
    for (int32_t k = 0; k < c.Axles; ++k) EXPECT_NEAR(l.AxleHeightAdjustment[k], c.Travel[k], 1e-6) << "axle " << k + 1;
    track.Drop();
  }
}

// A pick point as far from both ends of the profile as from each other
// walks it from its last node: drawn left to right, it is then driven
// towards decreasing x.
TEST_F(VerticalDriveTest, APickAsFarFromBothNodesWalksFromTheLastNode) {
  UseTractorAndTrailer();
  host.Change = NoDefaults;
  struct Case {
    const char* Name;
    sPoint Pick;
    int32_t Clearance;
  };
  const Case cases[] = {
      {"nearer the first node", {10, 5, 0}, 1},
      {"as far from both", {30, 5, 0}, 2},
      {"nearer the last node", {50, 5, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Line line;
    line.Node(0, 0).Node(60, 0);
    sPoint pick = c.Pick;
    EXPECT_EQ(Drive(line, &pick), 1);
    ASSERT_NE(made_, nullptr);
    EXPECT_EQ(made_->VerticalClearance, c.Clearance);
    DropPath(&made_);
  }
}

// Four rear axles on a unit are driven; five are refused (above).
TEST_F(VerticalDriveTest, AUnitWithFourRearAxlesIsDriven) {
  UseTractorAndTrailer();
  ShowBoxes();
  host.Change = [](PathHeader* p) {
    NoDefaults(p);
    SpineUnit* trailer = SpineUnitOf(p, 1);
    trailer->TotalAxlesRear = 4;
    for (int32_t k = 1; k <= 4; ++k) trailer->RearAxles[k].Offset.x = 5.7 + 1.3 * k;
  };
  services_.boxes.clear();
  Line line;
  line.Node(0, 0).Node(60, 0);
  EXPECT_EQ(Drive(line), 1);
  ASSERT_NE(made_, nullptr);
  EXPECT_TRUE(services_.boxes.empty());
  EXPECT_GT(Count(made_->Points), 20);
}

TEST_F(VerticalDriveTest, PitchesEitherSideOfHalfATurnAverageToHalfATurn) {
  PathHeader* path = NewPath(library_, AddRigidTruck(library_).Vehicle);
  SpineUnit* unit = SpineUnitOf(path, 0);
  unit->TotalAxlesRear = 2;
  unit->RearAxles[1].Offset.x = 5;
  unit->RearAxles[2].Offset.x = 10;
  path->VerticalClearance = 1;
  // The first axle lies at 179 degrees from the anchor, the second at -179.
  const double a = 179 * kDegreesToRadians;
  sPLine track;
  track.Add(20 * std::cos(-a), 20 * std::sin(-a));
  track.Add(10 * std::cos(-a), 10 * std::sin(-a));
  track.Add(5 * std::cos(a), 5 * std::sin(a));
  sPLineVertex* anchor = track.Add(0, 0);
  track.Add(1, 0);
  double misfit = 0, smallest = 0, largest = 0;
  PathPoint* point = FirstPoint(path);
  ASSERT_EQ(VerticalPlaceUnits(path, point, anchor, &anchor->Point, 0, &misfit, &smallest, &largest), 1);
  EXPECT_NEAR(std::fabs(UnitLocationsOf(point)[0].Angle), kPi, 1e-9);
  track.Drop();
}

// A trailer hitched 1.2 m up: the tractor (rear axle 4 m, coupling 3 m back)
// stands on flat ground at x = 50; the trailer's reference point lies 1.2 m
// below the hitch, on the ground at the coupling, and its axle 8 m back is
// found 8.09 m from the hitch, so the coupling height does not pitch it.
// Driving towards +x (1) the units point to -x, towards -x (2) to +x.
TEST_F(VerticalDriveTest, HitchHeightLeavesTheTrailerLevelOnFlatGround) {
  PathHeader* path = HitchedTrailer(1.2);
  struct Case {
    const char* name;
    int32_t clearance;
    double heading, couplingX, rearX;
  };
  const Case cases[] = {
      {"towards increasing x", 1, kPi, 47, 39},
      {"towards decreasing x", 2, 0, 53, 61},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    path->VerticalClearance = c.clearance;
    sPLine track;  // searched from its last vertex towards its first
    sPLineVertex* anchor = nullptr;
    for (int32_t i = 0; i <= 100; ++i) {
      const int32_t x = c.clearance == 1 ? i : 100 - i;
      sPLineVertex* v = track.Add(x, 0);
      if (x == 50) anchor = v;
    }
    double misfit = 0, smallest = 0, largest = 0;
    PathPoint* point = FirstPoint(path);
    ASSERT_EQ(VerticalPlaceUnits(path, point, anchor, &anchor->Point, 0, &misfit, &smallest, &largest), 1);
    const UnitLocation* l = UnitLocationsOf(point);
    for (int32_t u = 0; u < 2; ++u) EXPECT_NEAR(modAngle(l[u].Angle - c.heading), 0, 1e-9) << "unit " << u;
    EXPECT_NEAR(l[0].Point.x, 50, 1e-9);
    EXPECT_NEAR(l[1].Point.x, c.couplingX, 1e-9);
    EXPECT_NEAR(l[1].Point.y, 0, 1e-9);
    EXPECT_NEAR(l[2].Point.x, c.rearX, 1e-9);
    EXPECT_NEAR(l[2].Point.y, 0, 1e-9);
    track.Drop();
  }
}

TEST_F(VerticalDriveTest, SideViewStandsOnFlatGround) {
  PathHeader* path = NewPath(library_, AddTractorSemiTrailer(library_).Vehicle);
  PathPoint* point = FirstPoint(path);
  UnitLocationsOf(point)[0].Angle = 1;
  UnitLocationsOf(point)[1].Angle = 2;
  EXPECT_EQ(CalculateProfileViewSpineAngles(path, point), 1);
  const UnitLocation* l = UnitLocationsOf(point);
  for (int32_t u = 0; u < 2; ++u) EXPECT_NEAR(l[u].Angle, 0, 1e-12);
  EXPECT_NEAR(l[0].Point.x, 0, 1e-12);
  EXPECT_NEAR(l[0].Point.y, 0, 1e-12);
  EXPECT_GT(l[2].Point.x, l[1].Point.x);
  EXPECT_GT(l[1].Point.x, 0);
  EXPECT_EQ(path->VerticalClearance, 0);
}

// The side view stands the vehicle with its rear towards +x and the hitch
// above the ground. A trailer whose own reference point is the hitch (front
// coupling height 0) hangs from the tractor's hitch 1.2 m up: the tractor
// (one rear axle 4 m back, hitch 3 m back) stands level at the origin, the
// trailer's reference point is the hitch at (3, 1.2) and its axle 8 m back
// stands on the ground, so the trailer dips towards its rear by asin(1.2 / 8)
// and its rear coupling, 8 m back, lies on the ground at 3 + sqrt(62.56).
TEST_F(VerticalDriveTest, SideViewHangsATrailerFromTheHitchAboveTheGround) {
  PathHeader* path = HitchedTrailer(0);
  PathPoint* point = FirstPoint(path);
  EXPECT_EQ(CalculateProfileViewSpineAngles(path, point), 1);
  const UnitLocation* l = UnitLocationsOf(point);
  EXPECT_NEAR(l[0].Angle, 0, 1e-12);
  EXPECT_NEAR(l[0].Point.x, 0, 1e-12);
  EXPECT_NEAR(l[0].Point.y, 0, 1e-12);
  EXPECT_NEAR(l[1].Angle, -std::asin(0.15), 1e-9);
  EXPECT_NEAR(l[1].Point.x, 3, 1e-9);
  EXPECT_NEAR(l[1].Point.y, 1.2, 1e-9);
  EXPECT_NEAR(l[2].Point.x, 3 + std::sqrt(62.56), 1e-9);
  EXPECT_NEAR(l[2].Point.y, 0, 1e-9);
  EXPECT_EQ(path->VerticalClearance, 0);
}

TEST_F(VerticalDriveTest, SideViewOfAUnitWithSevenRearAxlesKeepsFiveTravels) {
  // The side view does not apply the rear-axle rule: travels beyond the
  // fifth are not kept, and nothing beside them is written.
  PathHeader* path = NewPath(library_, AddTractorSemiTrailer(library_).Vehicle);
  SpineUnit* trailer = SpineUnitOf(path, 1);
  trailer->TotalAxlesRear = 7;
  for (int32_t k = 1; k <= 7; ++k) trailer->RearAxles[k].Offset.x = 5 + k;
  PathPoint* point = FirstPoint(path);
  UnitLocation& location = UnitLocationsOf(point)[1];
  location.FrontBogieAngle = 0.25;
  location.RearBogieAngle = 0.5;
  EXPECT_EQ(CalculateProfileViewSpineAngles(path, point), 1);
  EXPECT_EQ(location.FrontBogieAngle, 0.25);
  EXPECT_EQ(location.RearBogieAngle, 0.5);
  for (double travel : location.AxleHeightAdjustment) EXPECT_NEAR(travel, 0, 1e-9);
  EXPECT_NEAR(location.Angle, 0, 1e-12);
}

// The path line runs through the steered axle of the leading unit as it
// stands on the profile, not through the track sample its reference point
// stands on. The axle 1.5 m behind the reference point, the line rising 1 in
// 20 towards +x: the unit points down the line, along (-80, -4) / 80.0999, so
// the axle lies 1.498129 m back and 0.074906 m down from the reference point
// at every point, the first one included, and the section's requested point
// is the last point's.
TEST_F(VerticalDriveTest, ThePathLineRunsThroughTheSteeredAxle) {
  UseTractorAndTrailer();
  host.Change = [](PathHeader* p) {
    NoDefaults(p);
    SpineUnitOf(p, 0)->EFSteeredAxleOffset = 1.5;
  };
  Line line;
  line.Node(0, 0).Node(80, 4);
  ASSERT_EQ(Drive(line), 1);
  int32_t points = 0;
  for (const PathPoint* p = FirstPoint(made_); p; p = NextPoint(p), ++points) {
    const sPoint& reference = UnitLocationsOf(p)[0].Point;
    EXPECT_NEAR(p->Location[kForwards].x, reference.x - 1.498129, 1e-6) << "point " << points;
    EXPECT_NEAR(p->Location[kForwards].y, reference.y - 0.074906, 1e-6) << "point " << points;
  }
  EXPECT_GT(points, 20);
  const PathSection* section = LastSection(made_);
  EXPECT_EQ(section->RequestedPoint.x, LastPoint(made_)->Location[kForwards].x);
  EXPECT_EQ(section->RequestedPoint.y, LastPoint(made_)->Location[kForwards].y);
}

TEST_F(VerticalDriveTest, OverArticulationEndsTheDriveWithFailure) {
  UseTractorAndTrailer();
  host.Change = [](PathHeader* p) {
    NoDefaults(p);
    SpineUnitOf(p, 1)->MaxVerticalArticulationAngle = 0.5 * kDegreesToRadians;
  };
  Line line;
  line.Node(0, 0).Node(40, 0).Node(80, 8);
  EXPECT_EQ(Drive(line), -1);
  ASSERT_NE(made_, nullptr);
  EXPECT_EQ(LastPoint(made_)->StatusFlags & kPointOverArticulated, kPointOverArticulated);
  EXPECT_LT(LastPoint(made_)->Location[0].x, 60);
}

}  // namespace
