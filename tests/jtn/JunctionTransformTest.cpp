// Moving and rotating a junction's stored geometry, and arm lines prolonged
// outwards along the arm's approach.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "DrawingTest.h"
#include "EngineFixture.h"
#include "PathBuilder.h"
#include "RoundaboutSteps.h"
#include "CorvaldDimension.h"
#include "Visibility.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_AnalysisDims.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_CapacityValues.h"
#include "jtn/JTN_Transform.h"

namespace {
namespace jtn_junction_transform_test {

namespace {

using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr double kPi = std::numbers::pi;

// The pointer reaches into the line's own first vertex and is null for an empty line. A caller
// that needs the value from before a move has to copy the point.
const sPoint* First(const sPLine& line) { return line.FirstVertex ? &line.FirstVertex->Point : nullptr; }
// Casts the list head without a check, so the junction needs at least one arm.
JunctionArm* FirstArm(Junction& j) { return static_cast<JunctionArm*>(j.Arms.Head); }

// One place of the junction that holds a point; null when the junction has
// none there.
struct Probe {
  const char* name;
  // Hands back a pointer into the live junction, not a copy. The move test therefore stores the
  // values first and asks again after the move.
  std::function<const sPoint*(Junction&)> at;
};

// Builds the table afresh on each call but in a fixed order, so index i names the same place
// before and after a move. Apart from First(), the lookups dereference list heads unchecked and
// rely on Furnish having filled those lists.
std::vector<Probe> Probes() {
  return {
      {"centre", [](Junction& j) { return &j.Location; }},
      {"arm alignment", [](Junction& j) { return First(FirstArm(j)->Alignment); }},
      {"adjusted alignment", [](Junction& j) { return First(FirstArm(j)->AdjustedAlignment); }},
      {"yield line", [](Junction& j) { return First(FirstArm(j)->Entry.CalculatedLines.YieldLine); }},
      {"outer definition line",
       [](Junction& j) { return First(FirstArm(j)->Entry.CalculatedLines.OuterDefinitionLine); }},
      {"blend point", [](Junction& j) { return &FirstArm(j)->BlendPoint; }},
      {"intersect point", [](Junction& j) { return &FirstArm(j)->IntersectPoint; }},
      {"entry point F1", [](Junction& j) { return &FirstArm(j)->Entry.IntersectPoints.PointF1; }},
      {"yield centre point", [](Junction& j) { return &FirstArm(j)->Entry.IntersectPoints.YieldRoadCentreIntersect; }},
      {"fastest path",
       [](Junction& j) -> const sPoint* {
         // Takes the first record with a path. Furnish gives record 0 a line when it is empty, so
         // after it the loop stops at record 0.
         for (const JunctionArmFastestLineMinRadius& record : FirstArm(j)->FastestLines)
           if (First(record.Path)) return First(record.Path);
         // The other return yields a const sPoint*, so the lambda needs its explicit return type
         // for this nullptr to compile.
         return nullptr;
       }},
      {"rumble stripe", [](Junction& j) { return First(FirstArm(j)->RumbleStrip.Stripes[0]); }},
      {"crossing", [](Junction& j) { return First(FirstArm(j)->Entry.Crossing.InnerLine); }},
      {"sign location",
       [](Junction& j) { return &static_cast<JunctionSignageLocation*>(j.Signage.Locations.Head)->Location; }},
      {"sign callout",
       [](Junction& j) {
         auto* location = static_cast<JunctionSignageLocation*>(j.Signage.Locations.Head);
         // Corner 2 is the one Furnish sets; the test looks at no other corner of the callout.
         return &static_cast<Signage*>(location->Signs.Head)->CalloutRectangle[2];
       }},
      {"marking",
       [](Junction& j) {
         auto* line = static_cast<Linage*>(j.Linage.Lines.Head);
         return First(static_cast<LinagePolyline*>(line->Polylines.Head)->PLine);
       }},
      {"sight line end", [](Junction& j) { return &static_cast<CorvaldVisibility*>(j.HostData.Visibilities.Head)->Subject.Point; }},
      {"sight line splay",
       [](Junction& j) {
         auto* sight = static_cast<CorvaldVisibility*>(j.HostData.Visibilities.Head);
         return First(static_cast<DwgEntityPLine*>(sight->SplayLineList.Head)->PLine);
       }},
      {"warning symbol", [](Junction& j) { return &static_cast<WarningSymbol*>(j.Warnings.Head)->DisplayLocation; }},
      {"display", [](Junction& j) { return &j.HUD.Display.Location; }},
      {"display grip", [](Junction& j) { return &j.HUD.Display.MoveGrip.Point; }},
      {"arm display", [](Junction& j) { return &FirstArm(j)->HeadUpDisplay.Location; }},
      {"conflict path",
       [](Junction& j) { return First(static_cast<DwgEntityPLine*>(j.VehicleConflictPathList.Head)->PLine); }},
      {"inscribed diameter point", [](Junction& j) { return &FirstArm(j)->InscribedDiameterPoint; }},
      {"display path centre", [](Junction& j) { return &FirstArm(j)->HUDValues.Paths[1].Centre; }},
      {"display path point", [](Junction& j) { return &FirstArm(j)->HUDValues.Paths[1].Point; }},
      {"display path label centre", [](Junction& j) { return &FirstArm(j)->HUDValues.Paths[1].DisplayCentre; }},
      {"crown at the outside edge", [](Junction& j) { return &FirstArm(j)->SurfaceConstruction.CrownEtwPoint[0]; }},
  };
}

// The stored angles with their expected turn under a plan rotation.
struct AngleProbe {
  const char* name;
  // Returns a reference so that the rotation test can write its own angles through the same probe
  // it later reads.
  std::function<double&(Junction&)> at;
  // True when a rotation by some angle must add that angle to the stored value, false when the
  // value must stay as it is.
  bool turns;
};

std::vector<AngleProbe> Angles() {
  return {
      {"BlendPointAngle", [](Junction& j) -> double& { return FirstArm(j)->BlendPointAngle; }, true},
      {"DeviationPointAngle", [](Junction& j) -> double& { return FirstArm(j)->DeviationPointAngle; }, true},
      {"EntryAngle", [](Junction& j) -> double& { return FirstArm(j)->Entry.IntersectPoints.EntryAngle; }, true},
      {"CentreLineTangent",
       [](Junction& j) -> double& { return FirstArm(j)->Entry.IntersectPoints.CentreLineTangent; }, true},
      {"ArmAngle", [](Junction& j) -> double& { return FirstArm(j)->ArmAngle; }, true},
      {"YieldLineAngle", [](Junction& j) -> double& { return FirstArm(j)->Entry.CalculatedLines.YieldLineAngle; },
       false},
  };
}

// Brings a finite angle into (-pi, pi] by whole turns, so two angles that differ by a full turn
// compare as equal: 3 pi / 2 becomes -pi / 2, -2 pi becomes 0, and -pi becomes pi.
double Wrapped(double angle) {
  while (angle > kPi) angle -= 2 * kPi;
  while (angle <= -kPi) angle += 2 * kPi;
  return angle;
}

// Holds one junction at a time with the standard attached to it. SetUp builds none: a test calls
// MakeRoundabout, which also sets the metre scale m_ that the tests measure with.
class JunctionTransformTest : public testing_support::DrawingTest {
 protected:
  void TearDown() override {
    // The junction goes first, because it points at the drawing's settings and has the standard
    // attached. Left to the destructors, both would outlive the base TearDown, and standard_,
    // declared later, would go before junction_.
    junction_.reset();
    standard_.reset();
    DrawingTest::TearDown();
  }
  // A recalculated four-arm roundabout with one of each derived item
  // (sign, marking, sight line, warning) and its displays placed.
  Junction* MakeRoundabout(int32_t kind = kJunctionKindRoundabout, bool recalculate = false) {
    // Three arms, at 0, 120 and 240. The assignment releases any junction built earlier, so
    // pointers into that one end here.
    junction_ = JunctionBuilder(drawing_->Settings(), kind).Calculable().Arms({0, 120, 240}).Build();
    standard_ = roundabout_steps::AttachBlankStandard(junction_.get());
    // Drawing units per metre. It has to be set before the distances below and before Furnish,
    // which scale everything by it.
    m_ = CorvaldCadEntity::_1m(junction_.get());
    junction_->HostData.DrawingSettings = drawing_->Settings();
    junction_->FastestLine.StartDistanceFromIntersect = 20 * m_;
    junction_->FastestLine.EndDistanceFromIntersect = 20 * m_;
    if (recalculate) {
      // An EXPECT, since gtest's ASSERT macros need a function that returns void. A failed
      // calculation is reported, and the furnishing still runs.
      EXPECT_EQ(RecalculateJunction(junction_.get(), 0), 1);
    }
    // Comes after the calculation so that calculated lines and points are kept and just the gaps
    // are filled.
    Furnish();
    return junction_.get();
  }
  // Gives the junction one item in each list the probes read, then fills the lines and points of
  // the first arm that are still empty. It appends to the lists, so a second call on the same
  // junction would add second items.
  void Furnish() {
    Junction* j = junction_.get();
    // One point, 3 m by 4 m from the origin, serves the sign, its callout corner, the sight line's
    // end and the warning.
    const sPoint p{3 * m_, 4 * m_, 0};
    JunctionSignageLocation* location = nullptr;
    NewSignageLocation(&location, kStructIdJunctionSignageLocation, nullptr, __FILE__, __LINE__);
    location->Location = p;
    Signage* sign = nullptr;
    NewSignage(&sign, kStructIdSignage, nullptr, __FILE__, __LINE__);
    sign->CalloutRectangle[2] = p;
    AddToLList(sign, &location->Signs);
    AddToLList(location, &j->Signage.Locations);
    Linage* marking = nullptr;
    NewLinage(&marking, nullptr, __FILE__, __LINE__);
    auto* piece = AllocateRecord<LinagePolyline>(kStructIdLinagePolyline, __FILE__, __LINE__);
    // With the factor m_ / 1e6 the coordinates are in metres: this line runs from x = 20 m to x =
    // 60 m.
    testing_support::AddLine(&piece->PLine, m_ / 1e6, 20, 0, 60, 0);
    AddToLList(piece, &marking->Polylines);
    AddToLList(marking, &j->Linage.Lines);
    CorvaldVisibility* sight = nullptr;
    NewVisibility(&sight, kStructIdJunctionVisibility, nullptr, __FILE__, __LINE__);
    sight->Subject.Point = p;
    auto* splay = AllocateRecord<DwgEntityPLine>(kStructIdPolylineItem, __FILE__, __LINE__);
    testing_support::AddLine(&splay->PLine, m_ / 1e6, 30, 5, 0, 30);
    AddToLList(splay, &sight->SplayLineList);
    AddToLList(sight, &j->HostData.Visibilities);
    auto* conflict = AllocateRecord<DwgEntityPLine>(kStructIdPolylineItem, __FILE__, __LINE__);
    testing_support::AddLine(&conflict->PLine, m_ / 1e6, -10, 0, 10, 0);
    AddToLList(conflict, &j->VehicleConflictPathList);
    AddWarningSymbol(&j->Warnings, 0, 7, 1, -1, u"Warned", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &p,
                     nullptr, &j->HostData, nullptr);
    // The symbol was created at p, but the probe reads DisplayLocation, which is set here
    // separately.
    static_cast<WarningSymbol*>(j->Warnings.Head)->DisplayLocation = p;
    j->HUD.Display.Location = sPoint{50 * m_, 50 * m_, 0};
    // The grip sits 1 m beside the display, so the two probes expect different positions.
    j->HUD.Display.MoveGrip.Point = sPoint{51 * m_, 50 * m_, 0};
    JunctionArm* arm = FirstArm(*j);
    arm->HeadUpDisplay.Location = sPoint{70 * m_, 5 * m_, 0};
    // What the calculation leaves out for this layout.
    if (sPLine::IsEmpty(&arm->RumbleStrip.Stripes[0]))
      testing_support::AddLine(&arm->RumbleStrip.Stripes[0], m_ / 1e6, 50, 6, 50, 9);
    if (sPLine::IsEmpty(&arm->Entry.Crossing.InnerLine))
      testing_support::AddLine(&arm->Entry.Crossing.InnerLine, m_ / 1e6, 30, 2, 30, 8);
    // Exactly (0, 0) counts as not calculated and is replaced by (27, 3) m. A point that differs
    // from zero in either coordinate keeps its calculated value.
    for (sPoint* point : {&arm->Entry.IntersectPoints.PointF1, &arm->Entry.IntersectPoints.YieldRoadCentreIntersect,
                          &arm->DeviationPoint, &arm->InscribedDiameterPoint, &arm->HUDValues.Paths[1].Centre,
                          &arm->HUDValues.Paths[1].Point, &arm->HUDValues.Paths[1].DisplayCentre,
                          &arm->SurfaceConstruction.CrownEtwPoint[0]})
      if (point->x == 0 && point->y == 0) *point = sPoint{27 * m_, 3 * m_, 0};
    if (sPLine::IsEmpty(&arm->Entry.CalculatedLines.YieldLine))
      testing_support::AddLine(&arm->Entry.CalculatedLines.YieldLine, m_ / 1e6, 27, 1, 27, 7);
    if (sPLine::IsEmpty(&arm->Entry.CalculatedLines.OuterDefinitionLine))
      testing_support::AddLine(&arm->Entry.CalculatedLines.OuterDefinitionLine, m_ / 1e6, 60, 8, 27, 8);
    // Filling record 0 ensures the fastest path probe finds a line even when the calculation made
    // none.
    if (sPLine::IsEmpty(&arm->FastestLines[0].Path))
      testing_support::AddLine(&arm->FastestLines[0].Path, m_ / 1e6, 60, 3, 0, 3);
  }
  OwnedJunction junction_;
  roundabout_steps::OwnedStandard standard_;
  // Stays 1 until a junction is built, so lengths multiplied by it before then are not metres.
  double m_ = 1;
};

// Compares each probe's place before and after one move by (12, -5) m. Recalculating first means
// that real results, not merely the furnished stand-by values, are moved where the calculation
// gives them.
TEST_F(JunctionTransformTest, AMoveShiftsEveryPointByTheVectorAndKeepsEveryAngle) {
  Junction* j = MakeRoundabout(kJunctionKindRoundabout, true);
  std::vector<sPoint> before;
  for (const Probe& probe : Probes()) {
    const sPoint* point = probe.at(*j);
    // A missing point ends the test here, since the loop after the move dereferences without
    // checking.
    ASSERT_NE(point, nullptr) << probe.name << " holds nothing to move";
    before.push_back(*point);
  }
  std::vector<double> angles;
  for (const AngleProbe& probe : Angles()) angles.push_back(probe.at(*j));
  // With the start at the origin, the move vector equals the end point.
  const sPoint from{0, 0, 0}, to{12 * m_, -5 * m_, 0};
  ASSERT_EQ(MoveJunction(j, &from, &to), 1);
  const std::vector<Probe> probes = Probes();
  for (size_t i = 0; i < probes.size(); ++i) {
    // Fetched again because the earlier pointer need not still be the place the junction now uses.
    const sPoint* point = probes[i].at(*j);
    EXPECT_NEAR(point->x, before[i].x + 12 * m_, 1e-6 * m_) << probes[i].name;
    EXPECT_NEAR(point->y, before[i].y - 5 * m_, 1e-6 * m_) << probes[i].name;
  }
  const std::vector<AngleProbe> angleProbes = Angles();
  for (size_t i = 0; i < angleProbes.size(); ++i)
    EXPECT_NEAR(Wrapped(angleProbes[i].at(*j) - angles[i]), 0, 1e-9) << angleProbes[i].name;
}

// Checks a dimension built after the move from the moved geometry. If the centre and the kerb had
// shifted by different amounts, its length would no longer be half the diameter measured before
// the move.
TEST_F(JunctionTransformTest, AfterAMoveTheInscribedRadiusDimensionStillRunsFromTheCentreToTheKerb) {
  Junction* j = MakeRoundabout(kJunctionKindRoundabout, true);
  JunctionArm* arm = j->ArmTable[0].Arm;
  ASSERT_NE(arm, nullptr);
  // Measured before the move, so that the expected length does not depend on the geometry under
  // test.
  const double diameter = CalculateArmInscribedDiameter(j, arm);
  ASSERT_GT(diameter, 0);
  const sPoint from{0, 0, 0}, to{12 * m_, -5 * m_, 0};
  ASSERT_EQ(MoveJunction(j, &from, &to), 1);
  CorvaldDimension dimensions[20] = {};
  const int32_t n = BuildArmGeometryDimensions(j, arm, dimensions, 20);
  // The one dimension that starts at the centre is ICD/2: a move changes no
  // length, so it still measures half the diameter.
  int32_t found = 0;
  for (int32_t i = 0; i < n; ++i) {
    const CorvaldDimension& d = dimensions[i];
    // Dimensions are picked by position, not by index: one whose start lies more than 1e-6 m from
    // the moved centre is skipped.
    if (std::hypot(d.StartPoint.x - j->Location.x, d.StartPoint.y - j->Location.y) > 1e-6 * m_) continue;
    ++found;
    EXPECT_NEAR(std::hypot(d.EndPoint.x - d.StartPoint.x, d.EndPoint.y - d.StartPoint.y), diameter / 2, 1e-6 * m_);
  }
  EXPECT_EQ(found, 1);
  // Just EXPECTs follow the building of the dimensions, so this release is reached even when a
  // check fails.
  ClearDimensionArray(dimensions, 20);
}

TEST_F(JunctionTransformTest, ARotationAboutTheCentreTurnsEachAngleOnce) {
  Junction* j = MakeRoundabout();
  // Give the angles distinct values so that a double turn or a missed one
  // shows.
  double seed = 0.1;
  // The six angles become 0.4, 0.7, 1.0, 1.3, 1.6 and 1.9. They are read back in a separate pass,
  // after all the writes, so the stored starting values are what the junction really holds.
  for (const AngleProbe& probe : Angles()) probe.at(*j) = (seed += 0.3);
  std::vector<double> angles;
  for (const AngleProbe& probe : Angles()) angles.push_back(probe.at(*j));
  // Copied, because the rotation receives a pointer to its centre while it rewrites the junction's
  // points, Location among them.
  const sPoint centre = j->Location;
  const sPoint yieldPoint = FirstArm(*j)->Entry.IntersectPoints.YieldRoadCentreIntersect;
  ASSERT_EQ(RotateJunction(j, &centre, kPi / 2), 1);
  const std::vector<AngleProbe> probes = Angles();
  // The rest is the difference from the expected turn, modulo a full turn. ArmAngle goes from 1.6
  // to 3.171; stored as -3.112 it gives -6.283, which wraps to 0. An angle turned twice would
  // leave pi / 2, and so would a missed one.
  for (size_t i = 0; i < probes.size(); ++i)
    EXPECT_NEAR(Wrapped(probes[i].at(*j) - angles[i] - (probes[i].turns ? kPi / 2 : 0)), 0, 1e-9) << probes[i].name;
  // Points turn about the centre: (x, y) -> (-y, x) relative to it.
  const sPoint turned = FirstArm(*j)->Entry.IntersectPoints.YieldRoadCentreIntersect;
  // For a yield point 27 m right of the centre and 3 m above it, the quarter turn must give 3 m
  // left and 27 m above.
  EXPECT_NEAR(turned.x - centre.x, -(yieldPoint.y - centre.y), 1e-6 * m_);
  EXPECT_NEAR(turned.y - centre.y, yieldPoint.x - centre.x, 1e-6 * m_);
  EXPECT_NEAR(j->Location.x, centre.x, 1e-6 * m_);
}

TEST_F(JunctionTransformTest, AnIntersectionLeavesTheRoundaboutListAloneAndAnUnknownTypeStillMovesItsCommonParts) {
  // An intersection has no unfiled list of its own; its arms move.
  Junction* j = MakeRoundabout(kJunctionKindIntersection);
  // Copied by value, since the move changes the vertex this was read from.
  const sPoint alignment = *First(FirstArm(*j)->Alignment);
  const sPoint from{0, 0, 0}, to{12 * m_, -5 * m_, 0};
  EXPECT_EQ(MoveJunction(j, &from, &to), 1);
  EXPECT_NEAR(First(FirstArm(*j)->Alignment)->x, alignment.x + 12 * m_, 1e-6 * m_);

  // A roundabout's unfiled warnings move with it; under an unknown Type
  // only the common parts move and the result is -1.
  junction_.reset();
  j = MakeRoundabout();
  // Taken while Type still says roundabout. The pointer stays in use below, after Type has been
  // changed.
  auto* roundabout = AsRoundabout(j);
  const sPoint at{1 * m_, 1 * m_, 0};
  AddWarningSymbol(&roundabout->UnfiledWarnings, 0, 7, 1, -1, u"Unfiled", nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, &at, nullptr, &j->HostData, nullptr);
  EXPECT_EQ(MoveJunction(j, &from, &to), 1);
  // The warning was created at x = 1 m, and the 12 m move brings it to 13 m.
  EXPECT_NEAR(static_cast<WarningSymbol*>(roundabout->UnfiledWarnings.Head)->Location.x, 13 * m_, 1e-6 * m_);

  // A value that must match no known kind. The positions below are read after the earlier move, so
  // they are the starting point for the second one.
  j->Type = 99;
  const sPoint centre = j->Location;
  const sPoint sign = static_cast<JunctionSignageLocation*>(j->Signage.Locations.Head)->Location;
  const sPoint display = j->HUD.Display.Location;
  const sPoint arm = *First(FirstArm(*j)->Alignment);
  const sPoint unfiled = static_cast<WarningSymbol*>(roundabout->UnfiledWarnings.Head)->Location;
  // The -1 does not mean that nothing happened: the centre, the signs and the display have moved,
  // as the next checks show. A caller cannot treat it as an untouched junction.
  EXPECT_EQ(MoveJunction(j, &from, &to), -1);
  EXPECT_NEAR(j->Location.x, centre.x + 12 * m_, 1e-6 * m_);
  EXPECT_NEAR(static_cast<JunctionSignageLocation*>(j->Signage.Locations.Head)->Location.x, sign.x + 12 * m_,
              1e-6 * m_);
  EXPECT_NEAR(j->HUD.Display.Location.y, display.y - 5 * m_, 1e-6 * m_);
  // Exact equality instead of a tolerance: the arm must not have been touched at all, not just
  // moved back.
  EXPECT_EQ(First(FirstArm(*j)->Alignment)->x, arm.x);
  EXPECT_EQ(static_cast<WarningSymbol*>(roundabout->UnfiledWarnings.Head)->Location.x, unfiled.x);
  // Put back so that the calls below and the release in TearDown see the junction's real kind.
  j->Type = kJunctionKindRoundabout;

  // A null junction is refused with -1, while a null transform on a valid junction counts as
  // success.
  EXPECT_EQ(TransformJunction(nullptr, nullptr), -1);
  EXPECT_EQ(TransformJunction(j, nullptr), 1);  // nothing to apply
}

// Moves the same junction twice by 1 m, first without the 0x4 flag and then with it. The kerb line
// should start at 30 m, stay there, then go to 31 m; the corner centre goes 25, 25, 26.
TEST_F(JunctionTransformTest, TheIslandGeometryMovesOnlyWithItsArmFlag) {
  Junction* j = MakeRoundabout();
  JunctionArm* arm = FirstArm(*j);
  // Emptied first, so that the vertex read by First() is the 30 m one added next.
  sPLine::Drop(&arm->SplitterIsland.KerbLine0);
  testing_support::AddLine(&arm->SplitterIsland.KerbLine0, m_ / 1e6, 30, 0, 22, 0);
  arm->SplitterIsland.Corners[1].Centre = sPoint{25 * m_, 0, 0};
  const sPoint from{0, 0, 0}, to{1 * m_, 0, 0};
  for (const bool flagged : {false, true}) {
    // Changes the one bit and leaves the arm's other flags as they were.
    arm->Flags = flagged ? (arm->Flags | 0x4) : (arm->Flags & ~0x4);
    // Read anew in each round, so each check measures a single move and not the sum of both.
    const double kerb = First(arm->SplitterIsland.KerbLine0)->x;
    const double corner = arm->SplitterIsland.Corners[1].Centre.x;
    ASSERT_EQ(MoveJunction(j, &from, &to), 1);
    EXPECT_NEAR(First(arm->SplitterIsland.KerbLine0)->x - kerb, flagged ? m_ : 0, 1e-6 * m_) << flagged;
    EXPECT_NEAR(arm->SplitterIsland.Corners[1].Centre.x - corner, flagged ? m_ : 0, 1e-6 * m_) << flagged;
  }
}

// ---------------------------------------------------------------------------
// Prolonged arm lines

class ExtendedArmAlignmentTest : public JunctionTransformTest {
 protected:
  // An arm along the x axis coming in from 100 m; its adjusted alignment
  // starts at 40 m. A lane line 3.5 m to its side runs from 38 m to 20 m.
  void SetUp() override {
    // The base goes first because the builder needs the drawing's settings. The junction here is
    // neither calculated nor furnished, so the probes above do not apply to it.
    JunctionTransformTest::SetUp();
    junction_ = JunctionBuilder(drawing_->Settings()).Arms({0}).Build();
    m_ = CorvaldCadEntity::_1m(junction_.get());
    // Drawn inwards, so the lane's first vertex is its outer end. The tests on prolongation depend
    // on this direction.
    testing_support::AddLine(&lane_, m_ / 1e6, 38, 3.5, 20, 3.5);
  }
  void TearDown() override {
    // The fixture owns the lane. The alignments that were given its address are locals of the test
    // bodies and are gone by now.
    sPLine::Drop(&lane_);
    JunctionTransformTest::TearDown();
  }
  sPLine lane_;
};

TEST_F(ExtendedArmAlignmentTest, APointBesideTheLaneIsAnsweredOnItAndOneBeyondItOnTheProlongation) {
  JunctionArm* arm = FirstArm(*junction_);
  // The last argument selects the kind: false gives kind 0 and true gives kind 1, as the test of
  // repeated builds shows.
  cExtendedArmAlignment alignment(junction_.get(), arm, &lane_, false);
  const double mm = m_ / 1000;
  struct Case {
    const char* name;
    sPoint point;
    bool found;
    bool onExtended;
  } cases[] = {
      {"20 mm beside the lane", {30 * m_, 3.5 * m_ + 20 * mm, 0}, true, false},
      {"30 mm beyond the lane's outer end", {38 * m_ + 30 * mm, 3.5 * m_, 0}, true, true},
      {"far out on the prolongation", {90 * m_, 3.5 * m_, 0}, true, true},
      {"beside the prolongation by 1 m", {90 * m_, 4.5 * m_, 0}, false, false},
  };
  // An offset of 20 mm to the side still counts as on the lane. A point 30 mm past its outer end
  // is answered by the prolongation, and one 1 m beside the prolongation by neither.
  for (const Case& c : cases) {
    double station = -1;
    // Reset for each case, so that a hit on the prolongation cannot carry over into the next one.
    bool onExtended = false;
    EXPECT_EQ(alignment.StationAtPoint(&c.point, false, &station, nullptr, &onExtended), c.found) << c.name;
    EXPECT_EQ(onExtended, c.onExtended) << c.name;
  }
  // On the prolongation, the station runs along it: the lane's own start
  // lies 30 mm further on than the point beyond it.
  double beyond = 0, start = 0;
  bool on = false;
  const sPoint beyondPoint{38 * m_ + 30 * mm, 3.5 * m_, 0};
  const sPoint startPoint{38 * m_, 3.5 * m_, 0};
  ASSERT_TRUE(ExtendedArmStationAtPoint(&alignment, &beyondPoint, false, &beyond, nullptr, nullptr, &on));
  ASSERT_TRUE(ExtendedArmStationAtPoint(&alignment, &startPoint, false, &start, nullptr, nullptr, &on));
  EXPECT_NEAR(start - beyond, 30 * mm, 1e-6 * m_);
  // The prolongation runs parallel to the arm, 3.5 m to the side, and ends
  // in the lane itself.
  const sPLine* extended = alignment.Extended();
  ASSERT_NE(extended, nullptr);
  EXPECT_NEAR(extended->FirstVertex->y, 3.5 * m_, 1e-6 * m_);
  // The outer end comes first and lies more than 1000 m out, which is why stations grow towards
  // the roundabout.
  EXPECT_GT(extended->FirstVertex->x, 1000 * m_);
  // The last vertex is the lane's own inner end at 20 m, so the lane has been joined on.
  EXPECT_NEAR(extended->LastVertex->x, 20 * m_, 1e-6 * m_);
}

// The result keeps the lane's direction: with the lane running outwards, the prolongation is added
// after its last vertex instead of before its first.
TEST_F(ExtendedArmAlignmentTest, ALaneThatRunsOutwardsIsProlongedAtItsOuterEnd) {
  JunctionArm* arm = FirstArm(*junction_);
  ReversesPLine(&lane_);  // now from 20 m out to 38 m
  sPLine out;
  ASSERT_TRUE(BuildExtendedArmAlignment(junction_.get(), arm, &lane_, &out, true, 0));
  EXPECT_NEAR(out.FirstVertex->x, 20 * m_, 1e-6 * m_);
  // The far end is now the last vertex, the reverse of the inward lane's result.
  EXPECT_GT(out.LastVertex->x, 1000 * m_);
  EXPECT_NEAR(out.LastVertex->y, 3.5 * m_, 1e-6 * m_);
  // Without the join only the prolongation is built.
  sPLine bare;
  ASSERT_TRUE(BuildExtendedArmAlignment(junction_.get(), arm, &lane_, &bare, false, 0));
  // Nothing of the lane from 20 m to 38 m may be included, so the line starts at the lane's outer
  // end or beyond it.
  EXPECT_GE(bare.FirstVertex->x, 38 * m_ - 1e-6 * m_);
  // Both lines belong to the test, which has to release their vertices itself.
  sPLine::Drop(&out);
  sPLine::Drop(&bare);
}

TEST_F(ExtendedArmAlignmentTest, ASecondBuildOfTheSameKindDoesNoWork) {
  JunctionArm* arm = FirstArm(*junction_);
  cExtendedArmAlignment alignment(junction_.get(), arm, &lane_, true);
  ASSERT_NE(alignment.Extended(), nullptr);
  // The address of the first vertex serves as the mark of a rebuild: a build that does no work
  // leaves the same vertex in place.
  const sPLineVertex* first = alignment.Extended()->FirstVertex;
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(alignment.Build(true, 0));
  EXPECT_EQ(alignment.Extended()->FirstVertex, first);
  EXPECT_EQ(alignment.Kind(), 1);
  // The other kind builds again; asked for the prolongation, the base is
  // not what comes back.
  EXPECT_TRUE(alignment.Build(false, 0));
  // From here on the vertex held in first may have been released, so it is not compared again.
  EXPECT_EQ(alignment.Kind(), 0);
  bool isExtended = false;
  // The returned pointer must be the object's own prolonged line, and the flag must agree with
  // that choice.
  EXPECT_EQ(alignment.GetAlignmentInfo(false, 0, &isExtended, nullptr), alignment.Extended());
  EXPECT_TRUE(isExtended);
}

TEST_F(ExtendedArmAlignmentTest, WithoutAnAdjustedAlignmentNothingIsBuilt) {
  JunctionArm* arm = FirstArm(*junction_);
  // Removes the line the prolongation is derived from, before the alignment object is created.
  sPLine::Drop(&arm->AdjustedAlignment);
  cExtendedArmAlignment alignment(junction_.get(), arm, &lane_, false);
  // Lies 22 m beyond the lane's outer end, where a hit could come from a prolongation alone.
  const sPoint beyond{60 * m_, 3.5 * m_, 0};
  double station = 0;
  // Starts as true, so the check below proves that a failed lookup clears it.
  bool onExtended = true;
  EXPECT_FALSE(alignment.StationAtPoint(&beyond, false, &station, nullptr, &onExtended));
  EXPECT_FALSE(onExtended);
  // Accepts the object's own line if it has one and the lane itself otherwise, so the caller gets
  // a usable pointer either way.
  EXPECT_EQ(alignment.GetAlignment(false, 0), alignment.Extended() ? alignment.Extended() : &lane_);
  sPLine out;
  // The lead-in depends on the adjusted alignment too and reports failure without it. The next
  // call fails on its null junction.
  EXPECT_FALSE(BuildArmLeadInAlignment(junction_.get(), arm, &out, true, false, false));
  EXPECT_FALSE(BuildExtendedArmAlignment(nullptr, arm, &lane_, &out, true, 0));
  sPLine::Drop(&out);
}

}  // namespace

}  // namespace jtn_junction_transform_test
}  // namespace
