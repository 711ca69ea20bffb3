// The docked aircraft built from a library vehicle: texts, attributes and
// plan outlines in polar form, with the safety zone of its body.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "LibraryBuilder.h"
#include "VehicleSelection.h"
#include "rpt/RPT_OutlineBuilder.h"
#include "tests/pbb/StandTestSupport.h"

namespace {

using namespace stand_testing;
using namespace library_builder;

// An aircraft's plan outline (metres), nose towards -x: a fuselage 4 m wide,
// swept wings reaching 18 m out, a short tail.
const std::vector<std::pair<double, double>> kAircraft = {
    {-20, 0}, {-19, 1}, {-17, 2},  {-12, 2}, {-5, 2},  {5, 18},   {8, 18},   {5, 2},    {18, 2},
    {20, 0},  {18, -2}, {5, -2},   {8, -18}, {5, -18}, {-5, -2},  {-12, -2}, {-17, -2}, {-19, -1}};

struct XY {
  double x;
  double y;
};

std::vector<XY> Cartesian(const AirportStandAircraftOutline* outline) {
  std::vector<XY> points;
  for (int32_t i = 0; i < outline->NumberOfVertexes; ++i) {
    const AircraftOutlineVertex& v = VertexesOf(outline)[i];
    points.push_back({v.Distance * std::cos(v.Angle), v.Distance * std::sin(v.Angle)});
  }
  return points;
}

bool Holds(const std::vector<XY>& points, XY wanted) {
  for (const XY& p : points)
    if (std::fabs(p.x - wanted.x) < 1e-6 && std::fabs(p.y - wanted.y) < 1e-6) return true;
  return false;
}

class DockAircraftTest : public StandTest {
 protected:
  void SetUp() override {
    StandTest::SetUp();
    library_.emplace();
    stand_ = NewStand();
  }
  void TearDown() override {
    for (AirportStandAircraft*& aircraft : built_) FreeStandAircraft(aircraft);
    built_.clear();
    library_.reset();
    StandTest::TearDown();
  }
  Aircraft NewAircraft() {
    std::vector<VertexPoint> outline;
    for (const auto& [x, y] : kAircraft) outline.push_back({Metres(x), Metres(y), 0});
    Aircraft aircraft = library_builder::AddAircraft(library_->get(), outline);
    CopyTosChar(kFile, __LINE__, &RecordOf<Vehicle>(aircraft.Vehicle)->General.Notes, u"Test notes");
    AddAttribute(aircraft.Unit, 1, Metres(-15), Metres(2), 0, u"L1");
    AddAttribute(aircraft.Unit, 1, Metres(5), Metres(2), Degrees(10), u"L2");
    return aircraft;
  }
  AirportStandAircraft* Build(const ObjectMapEntry* vehicle) {
    const VehicleSelection selection{library_->get(), vehicle->General.ID};
    AirportStandAircraft* aircraft = BuildAircraftDockOutline(stand_, &selection);
    if (aircraft) built_.push_back(aircraft);
    return aircraft;
  }
  std::vector<AirportStandAircraftOutline*> OfType(const AirportStandAircraft* aircraft, int16_t type) {
    std::vector<AirportStandAircraftOutline*> found;
    for (void* item = aircraft->Outlines.Head; item; item = HeaderOf(item)->Next)
      if (static_cast<AirportStandAircraftOutline*>(item)->DataType == type)
        found.push_back(static_cast<AirportStandAircraftOutline*>(item));
    return found;
  }
  std::optional<Library> library_;
  AirportStand* stand_ = nullptr;
  std::vector<AirportStandAircraft*> built_;
};

TEST_F(DockAircraftTest, AnAircraftTakesItsTextsAttributesOutlinesAndSafetyZone) {
  const Aircraft vehicle = NewAircraft();
  AirportStandAircraft* aircraft = Build(vehicle.Vehicle);
  ASSERT_NE(aircraft, nullptr);
  EXPECT_EQ(Text(aircraft->Name), u"Aircraft");
  EXPECT_EQ(Text(aircraft->Notes), u"Test notes");
  ASSERT_EQ(CountLListElements(&aircraft->Attributes), 2);
  auto* first = static_cast<AirportStandObjectAttrib*>(aircraft->Attributes.Head);
  auto* second = static_cast<AirportStandObjectAttrib*>(aircraft->Attributes.Tail);
  EXPECT_EQ(first->UniqueID, 1);
  EXPECT_EQ(second->UniqueID, 2);
  EXPECT_EQ(Text(second->Data.Name), u"L2");
  EXPECT_EQ(second->Data.x, Metres(5));
  EXPECT_EQ(second->Data.Angle, Degrees(10));

  // The body in polar form about the datum, in metres of the drawing.
  const std::vector<AirportStandAircraftOutline*> bodies = OfType(aircraft, kOutlineSimple);
  ASSERT_EQ(bodies.size(), 1u);
  const std::vector<XY> body = Cartesian(bodies[0]);
  EXPECT_EQ(body.size(), kAircraft.size());
  for (const auto& [x, y] : kAircraft) EXPECT_TRUE(Holds(body, {x, y})) << x << "," << y;
  // A line shape outlines as an open polyline, and the outline keeps that.
  EXPECT_EQ(bodies[0]->Closed, 0);
  EXPECT_FALSE(OfType(aircraft, kOutlineWheels).empty());

  // The safety zone clears the tail by 2 m and the wing tips by 4 m.
  const std::vector<AirportStandAircraftOutline*> zones = OfType(aircraft, kOutlineSafetyZone);
  ASSERT_EQ(zones.size(), 1u);
  EXPECT_EQ(zones[0]->Closed, 1);
  const std::vector<XY> zone = Cartesian(zones[0]);
  EXPECT_TRUE(Holds(zone, {22, 22}));
  EXPECT_TRUE(Holds(zone, {22, -22}));
  for (const XY& p : zone) EXPECT_GE(p.x, -21 - 1e-9);
}

// The safety zone's clearances (tail 2,000,000 and wing tip 4,000,000) are
// turned into drawing units by the path's own factor, 0 counting as 1; the
// body keeps the scale its vehicle was built with (metres here).
TEST_F(DockAircraftTest, TheSafetyZoneTakesThePathsFactor) {
  const Aircraft vehicle = NewAircraft();
  // The wing's leading edge runs from its root (-5, 2) to its tip corner
  // (5, 18), along (5, 8) / sqrt(89); its clearance line lies w ahead of it
  // (towards the nose, the left normal (-8, 5) / sqrt(89)), so at height y it
  // passes x = -5 + (5 (y - 2) - w sqrt(89)) / 8.
  const auto wingLineX = [](double y, double w) { return -5 + (5 * (y - 2) - w * std::sqrt(89.0)) / 8; };
  struct Row {
    const char* name;
    double factor;  // the path's, set after its vehicle was built in metres
    XY tailTip;     // (tail 20 + tail clearance, wing tip 18 + tip clearance)
    // (nose -20 - nose clearance, fuselage side 2 + side clearance); left
    // out where the wing's clearance line reaches further forward
    std::optional<XY> nose;
    // Where the wing's clearance line (wing clearance 2,000,000) meets the
    // side's clearance line and the tip's: the zone's second and third
    // corners; left out where the figures are a million metres
    std::optional<XY> cabinWing;
    std::optional<XY> wingTip;
  } rows[] = {
      {"the drawing's factor", 1e-6, {22, 22}, XY{-21, 3}, XY{wingLineX(3, 2), 3}, XY{wingLineX(22, 2), 22}},
      {"twice the drawing's factor", 2e-6, {24, 26}, XY{-22, 4}, XY{wingLineX(4, 4), 4}, XY{wingLineX(26, 4), 26}},
      {"0, read as 1: a million metres", 0, {20 + 2e6, 18 + 4e6}, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PathHeader* path = nullptr;
    ASSERT_EQ(CreatePath(1, 0, 0.0, 0, settings_, &path), 1);
    ASSERT_EQ(SetPathVehicle(path, library_->get(), vehicle.Vehicle->General.ID), 1);
    path->HostData.DBUToDUFactorDistance = row.factor;
    auto* aircraft = AllocateRecord<AirportStandAircraft>(kStructIdAirportStandAircraft, kFile, __LINE__);
    built_.push_back(aircraft);
    EXPECT_EQ(DockAircraftOutlineFromPath(aircraft, path, kOutlineSimple, outline_kind::kShapes), 1);
    DropPath(&path);
    const std::vector<AirportStandAircraftOutline*> bodies = OfType(aircraft, kOutlineSimple);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_TRUE(Holds(Cartesian(bodies[0]), {20, 0}));
    const std::vector<AirportStandAircraftOutline*> zones = OfType(aircraft, kOutlineSafetyZone);
    ASSERT_EQ(zones.size(), 1u);
    const std::vector<XY> zone = Cartesian(zones[0]);
    EXPECT_TRUE(Holds(zone, row.tailTip));
    EXPECT_TRUE(Holds(zone, {row.tailTip.x, -row.tailTip.y}));
    if (row.nose) {
      // The zone starts at the nose corner and closes on it.
      ASSERT_GE(zone.size(), 2u);
      EXPECT_NEAR(zone.front().x, row.nose->x, 1e-9);
      EXPECT_NEAR(zone.front().y, row.nose->y, 1e-9);
      EXPECT_NEAR(zone.back().x, row.nose->x, 1e-9);
      EXPECT_NEAR(zone.back().y, row.nose->y, 1e-9);
    }
    if (row.cabinWing && row.wingTip) {
      // Nose, side and wing, wing and tip, tail corner; mirrored; the nose.
      ASSERT_EQ(zone.size(), 9u);
      EXPECT_NEAR(zone[1].x, row.cabinWing->x, 1e-9);
      EXPECT_NEAR(zone[1].y, row.cabinWing->y, 1e-9);
      EXPECT_NEAR(zone[2].x, row.wingTip->x, 1e-9);
      EXPECT_NEAR(zone[2].y, row.wingTip->y, 1e-9);
      EXPECT_NEAR(zone[6].x, row.cabinWing->x, 1e-9);
      EXPECT_NEAR(zone[6].y, -row.cabinWing->y, 1e-9);
      EXPECT_NEAR(zone[5].x, row.wingTip->x, 1e-9);
      EXPECT_NEAR(zone[5].y, -row.wingTip->y, 1e-9);
    }
  }
}

// The outline comes from the unit's body groups; a detailed body stands in
// only where the unit has no body group, and no other group is drawn.
TEST_F(DockAircraftTest, TheBodyGroupsOutlineTheAircraftAheadOfADetailedBody) {
  // A 6 m square about the datum, held by a second group of the unit.
  std::vector<VertexPoint> square;
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{{-3, -3}, {3, -3}, {3, 3}, {-3, 3}})
    square.push_back({Metres(x), Metres(y), 0});
  struct Row {
    const char* name;
    int32_t aircraftGroup;  // the kind of the group holding the aircraft's outline
    int32_t squareGroup;    // the kind of the group holding the square
  } rows[] = {
      {"a body beside a detailed body", -2, -13},
      {"a detailed body beside a load outline", -13, -5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Aircraft vehicle = NewAircraft();
    RecordOf<ShapeGroup>(vehicle.Body)->General.TypeID = row.aircraftGroup;
    ObjectMapEntry* other = Place(AddShapeGroup(library_->get(), vehicle.Unit, row.squareGroup), 0, vehicle.Body);
    AddLineShape(library_->get(), other, 0, 0, square);
    AirportStandAircraft* aircraft = Build(vehicle.Vehicle);
    ASSERT_NE(aircraft, nullptr);
    const std::vector<AirportStandAircraftOutline*> bodies = OfType(aircraft, kOutlineSimple);
    ASSERT_EQ(bodies.size(), 1u);
    const std::vector<XY> body = Cartesian(bodies[0]);
    EXPECT_EQ(body.size(), kAircraft.size());
    EXPECT_TRUE(Holds(body, {-20, 0}));
    EXPECT_TRUE(Holds(body, {20, 0}));
    EXPECT_FALSE(Holds(body, {3, 3}));
    // The safety zone is the aircraft's: 2 m past the tail, 4 m past a tip.
    const std::vector<AirportStandAircraftOutline*> zones = OfType(aircraft, kOutlineSafetyZone);
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_TRUE(Holds(Cartesian(zones[0]), {22, 22}));
  }
}

// A path whose spine lists the aircraft's one unit twice (a path read from a
// file may hold such a spine): the unit's body group is collected once, and
// the outline builder draws the groups of each spine unit, so the body comes
// out once per spine unit: two outlines of its 18 vertices, and no safety
// zone, the body not being the model's only element.
TEST_F(DockAircraftTest, AUnitListedTwiceInTheSpineGivesItsBodyGroupOnce) {
  const Aircraft vehicle = NewAircraft();
  PathHeader* path = nullptr;
  ASSERT_EQ(CreatePath(1, 0, 0.0, 0, settings_, &path), 1);
  ASSERT_EQ(SetPathVehicle(path, library_->get(), vehicle.Vehicle->General.ID), 1);
  SpineVehicle* single = path->SpineVehicle;
  ASSERT_NE(single, nullptr);
  ASSERT_EQ(single->NumberOfSpines, 1);
  auto* twice =
      static_cast<SpineVehicle*>(AllocateMemory(kStructIdSpineVehicle, SpineVehicleBytes(2), kFile, __LINE__));
  ASSERT_NE(twice, nullptr);
  const StructHeader header = twice->Header;
  std::memcpy(static_cast<void*>(twice), single, sizeof(SpineVehicle));
  twice->Header = header;
  twice->NumberOfSpines = 2;
  SpineUnitsOf(twice)[0] = SpineUnitsOf(single)[0];
  SpineUnitsOf(twice)[1] = SpineUnitsOf(single)[0];
  path->SpineVehicle = twice;
  auto* aircraft = AllocateRecord<AirportStandAircraft>(kStructIdAirportStandAircraft, kFile, __LINE__);
  built_.push_back(aircraft);
  EXPECT_EQ(DockAircraftOutlineFromPath(aircraft, path, kOutlineSimple, outline_kind::kShapes), 1);
  // The copy shares the texts of the path's own spine: only its block goes.
  path->SpineVehicle = single;
  ReleaseMemory(twice, kFile, __LINE__);
  DropPath(&path);
  const std::vector<AirportStandAircraftOutline*> bodies = OfType(aircraft, kOutlineSimple);
  ASSERT_EQ(bodies.size(), 2u);
  for (const AirportStandAircraftOutline* body : bodies) {
    EXPECT_EQ(body->NumberOfVertexes, static_cast<int16_t>(kAircraft.size()));
    EXPECT_TRUE(Holds(Cartesian(body), {-20, 0}));
  }
  EXPECT_EQ(CountLListElements(&aircraft->Outlines), 2);
}

// A choice that names no library takes the vehicle of that id from the
// drawing's vehicle pool; an id the pool does not hold gives no aircraft.
TEST_F(DockAircraftTest, AChoiceWithoutALibraryTakesTheDrawingsVehiclePool) {
  ASSERT_NE(settings_->VehiclePool, nullptr);
  std::vector<VertexPoint> outline;
  for (const auto& [x, y] : kAircraft) outline.push_back({Metres(x), Metres(y), 0});
  const Aircraft pooled = library_builder::AddAircraft(settings_->VehiclePool, outline);
  CopyTosChar(kFile, __LINE__, &RecordOf<Vehicle>(pooled.Vehicle)->General.Name, u"Pooled jet");
  AddAttribute(pooled.Unit, 1, Metres(-15), Metres(2), 0, u"L1");
  const VehicleSelection choice{nullptr, pooled.Vehicle->General.ID};
  AirportStandAircraft* aircraft = BuildAircraftDockOutline(stand_, &choice);
  ASSERT_NE(aircraft, nullptr);
  built_.push_back(aircraft);
  EXPECT_EQ(Text(aircraft->Name), u"Pooled jet");
  ASSERT_EQ(CountLListElements(&aircraft->Attributes), 1);
  EXPECT_EQ(Text(static_cast<AirportStandObjectAttrib*>(aircraft->Attributes.Head)->Data.Name), u"L1");
  const std::vector<AirportStandAircraftOutline*> bodies = OfType(aircraft, kOutlineSimple);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_TRUE(Holds(Cartesian(bodies[0]), {-20, 0}));
  const VehicleSelection missing{nullptr, 999999};
  EXPECT_EQ(BuildAircraftDockOutline(stand_, &missing), nullptr);
}

TEST_F(DockAircraftTest, OnlyAOneUnitAircraftIsTaken) {
  // A tractor with its semi-trailer called an aircraft, and a truck.
  const TractorSemiTrailer twoUnits = AddTractorSemiTrailer(library_->get());
  RecordOf<Vehicle>(twoUnits.Vehicle)->General.TypeID = -5;
  const RigidTruck truck = AddRigidTruck(library_->get());
  const int32_t objects = CountLListElements(&settings_->Objects);
  EXPECT_EQ(Build(twoUnits.Vehicle), nullptr);
  EXPECT_EQ(Build(truck.Vehicle), nullptr);
  const VehicleSelection none{library_->get(), 999999};
  EXPECT_EQ(BuildAircraftDockOutline(stand_, &none), nullptr);
  EXPECT_EQ(BuildAircraftDockOutline(nullptr, &none), nullptr);
  // The temporary paths are gone.
  EXPECT_EQ(CountLListElements(&settings_->Objects), objects);
  EXPECT_NE(Build(NewAircraft().Vehicle), nullptr);
  EXPECT_EQ(CountLListElements(&settings_->Objects), objects);
}

}  // namespace
