// Junction creation and arm editing: the editing helpers, creating
// junctions and arms from a standard, adding and removing arms, the arm
// alignment services and the roundabout sub-commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "EngineRun.h"
#include "FollowPts.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "RoundaboutSteps.h"
#include "Slots.h"
#include "Styles.h"
#include "Visibility.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_DWGCODE.h"
#include "jtn/JTN_GripEdits.h"
#include "jtn/JTN_Junction.h"
#include "jtn/JTN_Signage.h"
#include "jtn/JTN_SubCommands.h"

namespace {
namespace jtn_junction_editing_test {

namespace {

using testing_support::ArmAt;
using testing_support::CommandLineCapture;
using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;
using testing_support::U8;

constexpr double kPi = std::numbers::pi;
constexpr char kFile[] = "JunctionEditingTest";

std::string Text(const sChar* text) { return U8(sCharString(text)); }

// What the user-interface services were asked, in order.
std::vector<std::string>& UiCalls() {
  static std::vector<std::string> calls;
  return calls;
}
int32_t RecordEdit(WindowHandle, int32_t type, int32_t number, int32_t, void*) {
  UiCalls().push_back("edit " + std::to_string(type) + " " + std::to_string(number));
  return 1;
}
int32_t RecordUpdate(CorvaldCadEntity*, void*) {
  UiCalls().push_back("update");
  return 1;
}
int32_t RecordArmChange(CorvaldCadEntity*, JunctionArm*, int32_t code) {
  UiCalls().push_back("arm change " + std::to_string(code));
  return 1;
}

class JunctionEditingTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    UiCalls().clear();
    CommandLineCapture().clear();
    StoreSlot<slot::EditJunction>(Settings, RecordEdit);
    StoreSlot<slot::UpdateEditJunction>(Settings, RecordUpdate);
    StoreSlot<slot::SendJunctionArmChange>(Settings, RecordArmChange);
  }
  void TearDown() override {
    junction_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }
  // A roundabout of arms at the directions (degrees), ready for the
  // calculation and, with calculate, calculated (which takes a while).
  Junction* Calculated(std::vector<double> degrees, bool calculate = true) {
    junction_ = JunctionBuilder(drawing_->Settings()).Calculable().Arms(std::move(degrees)).Build();
    EXPECT_TRUE(junction_);
    junction_->HostData.DrawingSettings = drawing_->Settings();
    m_ = CorvaldCadEntity::_1m(junction_.get());
    if (calculate) {
      EXPECT_EQ(RecalculateJunction(junction_.get(), 0), 1);
    }
    UiCalls().clear();
    return junction_.get();
  }
  Junction* Plain(std::vector<double> degrees) {
    junction_ = JunctionBuilder(drawing_->Settings()).Arms(std::move(degrees)).Build();
    EXPECT_TRUE(junction_);
    m_ = CorvaldCadEntity::_1m(junction_.get());
    return junction_.get();
  }
  sPoint At(double metres, double degrees) const {
    return sPoint{metres * m_ * std::cos(degrees * kPi / 180), metres * m_ * std::sin(degrees * kPi / 180), 0};
  }
  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
  double m_ = 1;
};

// ---------------------------------------------------------------------------
// Helpers

TEST_F(JunctionEditingTest, LengthsOfAJunctionFollowItsScaleAndAreMillimetresWithoutOne) {
  Junction* junction = Plain({});
  struct Case {
    const CorvaldCadEntity* Object;
    double Scale;
    double Metre;
    double TenMetres;
  };
  for (const Case& c : {Case{junction, 0.0, 1e6, 1e7}, Case{junction, 1e-6, 1.0, 10.0}, Case{nullptr, 0, 1000, 10000}}) {
    junction->HostData.DBUToDUFactorDistance = c.Scale;
    EXPECT_DOUBLE_EQ(CorvaldCadEntity::_1m(c.Object), c.Metre) << c.Scale;
    EXPECT_DOUBLE_EQ(CorvaldCadEntity::_10m(c.Object), c.TenMetres) << c.Scale;
  }
  EXPECT_DOUBLE_EQ(JunctionLength100mm(nullptr), 100);
}

TEST_F(JunctionEditingTest, ArmLookupsSkipDeletedArmsAndCountTheRest) {
  Junction* junction = Plain({0, 90, 180});
  ArmAt(junction, 2)->ArmIndex = 5;
  int32_t count = 0;
  EXPECT_EQ(GetMaxArmId(junction, false, &count), 5);
  EXPECT_EQ(count, 3);
  // A deleted arm of the same ArmIndex is passed over, in the list and in
  // the table.
  ArmAt(junction, 1)->ArmIndex = 5;
  ArmAt(junction, 1)->Flags |= kArmBeingFreed;
  EXPECT_EQ(FindArmById(junction, 5), ArmAt(junction, 2));
  junction->ArmTable[0].Arm = ArmAt(junction, 1);
  junction->ArmTable[1].Arm = ArmAt(junction, 2);
  EXPECT_EQ(FindArmById(junction, 5, true), ArmAt(junction, 2));
  EXPECT_EQ(FindArmById(junction, 9, true), nullptr);
  junction->ArmTable[0].Arm = junction->ArmTable[1].Arm = nullptr;
  // The bearing is the intersection point's.
  ArmAt(junction, 0)->IntersectPoint = sPoint{-1, -1, 0};
  EXPECT_NEAR(GetArmAngle(junction, ArmAt(junction, 0)), 5 * kPi / 4, 1e-12);
}

// The arm's angle is the bearing from the junction's centre of its
// intersection point; an arm not calculated yet has none (it still lies at
// the origin, or at the centre), and its blend point gives the bearing, on
// whichever side of the origin the junction stands.
TEST_F(JunctionEditingTest, TheArmAngleIsTheBearingOfItsIntersectionPointOrElseItsBlendPoint) {
  Junction* junction = Plain({0});
  JunctionArm* arm = ArmAt(junction, 0);
  const struct Case {
    const char* name;
    sPoint centre, intersect, blend;  // metres
    double angle;
  } cases[] = {
      {"calculated, centre off the origin", {0, 50, 0}, {-10, 50, 0}, {30, 90, 0}, kPi},
      {"calculated, centre at the origin", {0, 0, 0}, {-1, -1, 0}, {30, 90, 0}, 5 * kPi / 4},
      {"not calculated, centre north of the origin", {0, 50, 0}, {0, 0, 0}, {30, 90, 0}, std::atan2(40.0, 30.0)},
      {"not calculated, centre east of the origin", {40, 0, 0}, {0, 0, 0}, {40, -30, 0}, 3 * kPi / 2},
      {"not calculated, centre off both axes", {40, 50, 0}, {0, 0, 0}, {10, 50, 0}, kPi},
      {"not calculated, at the centre", {0, 50, 0}, {0, 50, 0}, {0, 80, 0}, kPi / 2},
      {"not calculated, centre at the origin", {0, 0, 0}, {0, 0, 0}, {0, -5, 0}, 3 * kPi / 2},
  };
  auto scaled = [&](const sPoint& p) { return sPoint{p.x * m_, p.y * m_, 0}; };
  for (const Case& c : cases) {
    junction->Location = scaled(c.centre);
    arm->IntersectPoint = scaled(c.intersect);
    arm->BlendPoint = scaled(c.blend);
    EXPECT_NEAR(GetArmAngle(junction, arm), c.angle, 1e-12) << c.name;
  }
}

TEST_F(JunctionEditingTest, MarkersFillEightSlotsAtPointsOrPolylineMiddles) {
  Junction* junction = Plain({});
  sPLine bend;
  for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}}) bend.Add(x, y);
  ASSERT_EQ(AddJunctionMarker(junction, 2, nullptr, &bend), 1);
  EXPECT_EQ(junction->Markers[0].Kind, 2);
  EXPECT_NEAR(junction->Markers[0].Point.x, 10, 1e-9);
  EXPECT_NEAR(junction->Markers[0].Point.y, 0, 1e-9);
  sPLine line;
  line.Add(0.0, 20.0);
  line.Add(4.0, 20.0);
  ASSERT_EQ(AddJunctionMarker(junction, 1, nullptr, &bend, &line), 1);
  EXPECT_NEAR(junction->Markers[1].Point.x, 6, 1e-9);
  EXPECT_NEAR(junction->Markers[1].Point.y, 10, 1e-9);
  EXPECT_EQ(AddJunctionMarker(junction, 1, nullptr), -1);
  // A line of one segment is marked between its ends, also when the
  // segment is an arc (a half circle from (0, 30) to (10, 30)).
  sPLine arc;
  arc.Add(0.0, 30.0, 0.0, 1.0);
  arc.Add(10.0, 30.0);
  ASSERT_EQ(AddJunctionMarker(junction, 1, nullptr, &arc), 1);
  EXPECT_NEAR(junction->Markers[2].Point.x, 5, 1e-9);
  EXPECT_NEAR(junction->Markers[2].Point.y, 30, 1e-9);
  junction->Markers[2] = JunctionMarker{};
  DropsPLineVertexList(&arc);
  const sPoint p{1, 2, 0};
  for (int32_t i = 2; i < kJunctionMarkers; ++i) EXPECT_EQ(AddJunctionMarker(junction, 3, &p), 1);
  EXPECT_EQ(AddJunctionMarker(junction, 3, &p), -1);  // the ninth
  ClearJunctionMarkers(junction, 3);
  EXPECT_EQ(junction->Markers[2].Kind, 0);
  EXPECT_EQ(junction->Markers[0].Kind, 2);
  ClearJunctionMarkers(junction, -1);
  for (const JunctionMarker& marker : junction->Markers) EXPECT_EQ(marker.Kind, 0);
  DropsPLineVertexList(&bend);
  DropsPLineVertexList(&line);
}

TEST_F(JunctionEditingTest, GripDimensionStylesSetTheirFlagsInTheFirstFreeDimension) {
  Junction* junction = Plain({});
  const sPoint a{0, 0, 0}, b{5, 0, 0};
  struct Case {
    int32_t Style;
    int32_t Flags;
    int32_t Want;
  };
  const Case cases[] = {{1, 0x31, 0x1}, {2, 0, 0x31}, {3, 0, 0x32}, {4, 0, 0x33}, {5, 0, 0x2}, {7, 0, 0x30}};
  int32_t n = 0;
  for (const Case& c : cases) {
    ASSERT_EQ(SetGripDimensionLinear(junction, c.Style, &a, &b, 5, u"%.2f", c.Flags, nullptr), 1) << c.Style;
    EXPECT_EQ(junction->DragDimensions[n].DimensionFlags & 0x33, c.Want) << c.Style;
    EXPECT_EQ(junction->DragDimensions[n].DimensionType, 1);
    ++n;
  }
  ASSERT_EQ(SetGripDimensionLinear(junction, 2, &a, &b, 5, u"%.2f", 0, junction), 1);
  EXPECT_EQ(junction->DragDimensions[n].DimensionFlags & 0x1000, 0x1000);
  ClearGripDimensions(junction);
  for (const CorvaldDimension& dimension : junction->DragDimensions) EXPECT_EQ(dimension.DimensionType, 0);
}

// ---------------------------------------------------------------------------
// Creation

TEST_F(JunctionEditingTest, ARoundaboutTakesItsDefaultsAndItsStandardsValues) {
  auto standard = roundabout_steps::AttachBlankStandard(Plain({}));
  junction_.reset();
  standard->Island.CentreIslandDiameter.DefaultValue = 20000000;
  standard->Island.ApronWidth.DefaultValue = 2000000;
  standard->Island.CirculatoryLanes.DefaultValue = 2;
  standard->Island.CirculatoryLaneWidth[0].DefaultValue = 5000000;
  standard->SurfaceLevels.Flags = 0x4;  // a cross-sloped roundel
  standard->FastestLine.RadiusCalculationLength.DefaultValue = 10000000;
  standard->FastestLine.Count.DefaultValue = 3;  // the calculation type
  standard->CrownLines.Flags = 0x1;
  standard->CrownLines.PrimaryOffset = DesignStandardsValue{0x2, 0, 0, 60000};
  standard->CrownLines.SecondaryOffset = DesignStandardsValue{0x0, 0, 0, 30000};
  auto* bus = AllocateRecord<DesignStandard_DesignVehicle>(1550, kFile, __LINE__);
  CopyTosChar(kFile, __LINE__, &bus->Name, u"Bus");
  bus->OverallWidth = 2550000;
  AddToLList(bus, &standard->DesignVehicles.Vehicles);

  CorvaldCadEntity* record = nullptr;
  ASSERT_EQ(CreateJunction(0, drawing_->Settings(), &record, kJunctionKindRoundabout, standard.get()), 1);
  OwnedJunction junction(static_cast<Junction*>(record));
  auto* roundabout = AsRoundabout(record);
  const double scale = CorvaldCadEntity::LengthScale(record);
  EXPECT_EQ(Text(record->HostData.Title), "Roundabout 1");
  EXPECT_EQ(roundabout->Flags, 0x16800 | 0x20000);
  EXPECT_EQ(roundabout->Flags2, 0x50);
  EXPECT_EQ(roundabout->ArcadyFlags, 0xF00);
  EXPECT_EQ(roundabout->HUD.Flags, 0xF3FFE05);
  EXPECT_EQ(roundabout->HUD.Flags2, 0x43);
  EXPECT_EQ(roundabout->HUD.ShortValue, 80);
  // Its table asks to be built (rebuild requested), not turned absolutely.
  EXPECT_EQ(roundabout->HUD.Display.HudFlags & 0x2, 0x2);
  EXPECT_EQ(roundabout->HUD.Display.DisplayOptions & 0x2, 0);
  EXPECT_DOUBLE_EQ(roundabout->CentreIslandDiameter, 20000000 * scale);
  EXPECT_DOUBLE_EQ(roundabout->ApronWidth, 2000000 * scale);
  EXPECT_EQ(roundabout->CirculatoryLanes, 2);
  EXPECT_DOUBLE_EQ(roundabout->CirculatoryLaneWidths[0], 5000000 * scale);
  // The fastest-line lengths take the drawing's scale; the calculation type
  // is a plain number and is taken as it stands.
  EXPECT_DOUBLE_EQ(roundabout->FastestLine.RadiusCalculationLength, 10000000 * scale);
  EXPECT_EQ(roundabout->FastestLine.CalculationType, 3);
  // The standard's cross-sloped roundel goes to the surface-level flags; the
  // crown-line flags are the standard's own (0x1 primary only: its 0x4, the
  // secondary line, stays clear), the primary line at 60 % of the
  // carriageway (60000 thousandths of a percent); the secondary line's
  // offset has no default, so its share stays 0.
  EXPECT_EQ(roundabout->Surface.LevelFlags & 0x4, 0x4);
  EXPECT_EQ(roundabout->Surface.Flags, 0x1);
  EXPECT_DOUBLE_EQ(roundabout->Surface.Fraction[0], 0.6);
  EXPECT_DOUBLE_EQ(roundabout->Surface.Fraction[1], 0.0);
  ASSERT_EQ(CountLListElements(&roundabout->DesignVehicles), 1);
  const auto* vehicle = static_cast<const JunctionDesignVehicle*>(roundabout->DesignVehicles.Head);
  EXPECT_EQ(vehicle->Flags, 0x3);
  EXPECT_DOUBLE_EQ(vehicle->OverallWidth, 2550000 * scale);
  // Another kind makes nothing, and says 1 all the same: the empty pointer
  // tells the caller.
  CorvaldCadEntity* none = nullptr;
  EXPECT_EQ(CreateJunction(0, drawing_->Settings(), &none, 22, standard.get()), 1);
  EXPECT_EQ(none, nullptr);
  junction.reset();
  RemoveFromList(bus);
  CopyTosChar(kFile, __LINE__, &bus->Name, nullptr);
  ReleaseMemory(bus, kFile, __LINE__);
}

// Rebuilding the design vehicles: delete-first alone takes away only those
// that came from the standard (0x2), delete-all every one; then each of the
// standard's vehicles is appended, scaled, with flags 0x3.
TEST_F(JunctionEditingTest, DesignVehiclesFromTheStandardAreReplacedAndTheUsersKept) {
  Junction* junction = Plain({});
  auto standard = roundabout_steps::AttachBlankStandard(junction);
  auto* bus = AllocateRecord<DesignStandard_DesignVehicle>(1550, kFile, __LINE__);
  CopyTosChar(kFile, __LINE__, &bus->Name, u"Bus");
  bus->TypeID = 7;
  bus->DrawbarLength = 1000000;
  AddToLList(bus, &standard->DesignVehicles.Vehicles);
  auto names = [&] {
    std::vector<std::string> found;
    for (void* item = junction->DesignVehicles.Head; item; item = HeaderOf(item)->Next)
      found.push_back(Text(static_cast<JunctionDesignVehicle*>(item)->Name));
    return found;
  };
  ASSERT_EQ(AddJunctionDesignVehicles(junction, 1, 1), 1);
  auto* own = AllocateRecord<JunctionDesignVehicle>(kStructIdJunctionDesignVehicle, kFile, __LINE__);
  CopyTosChar(kFile, __LINE__, &own->Name, u"Mine");
  own->Flags = 0x1;
  AddToLList(own, &junction->DesignVehicles);
  EXPECT_EQ(names(), (std::vector<std::string>{"Bus", "Mine"}));
  ASSERT_EQ(AddJunctionDesignVehicles(junction, 1, 0), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"Mine", "Bus"}));
  const auto* made = static_cast<const JunctionDesignVehicle*>(junction->DesignVehicles.Tail);
  EXPECT_EQ(made->Flags, 0x3);
  EXPECT_EQ(made->TypeID, 7);
  EXPECT_DOUBLE_EQ(made->DrawbarLength, 1000000 * CorvaldCadEntity::LengthScale(junction));
  EXPECT_EQ(junction->Flags & 0x20000, 0x20000);
  ASSERT_EQ(AddJunctionDesignVehicles(junction, 0, 0), 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"Mine", "Bus", "Bus"}));
  ASSERT_EQ(AddJunctionDesignVehicles(junction, 1, 1), 1);
  EXPECT_EQ(names(), std::vector<std::string>{"Bus"});
  EXPECT_EQ(AddJunctionDesignVehicles(nullptr, 1, 1), -1);
  junction->Standard = nullptr;
  RemoveFromList(bus);
  CopyTosChar(kFile, __LINE__, &bus->Name, nullptr);
  ReleaseMemory(bus, kFile, __LINE__);
}

namespace {

// Lane-arrow rows of a standard unlike the built-in ones.
void LaneTurnArrowRows(JunctionStandard* standard) {
  DesignStandard_JunctionArmLaneTurnArrows& rows = standard->LaneTurnArrows;
  const uint8_t two[] = {4, 3}, three[] = {2, 5, 1}, four[] = {5, 0, 3, 4}, five[] = {4, 3, 6, 0, 1};
  std::copy(std::begin(two), std::end(two), rows.TwoLaneArrowType);
  std::copy(std::begin(three), std::end(three), rows.ThreeLaneArrowType);
  std::copy(std::begin(four), std::end(four), rows.FourLaneArrowType);
  std::copy(std::begin(five), std::end(five), rows.FiveLaneArrowType);
}

}  // namespace

TEST_F(JunctionEditingTest, AnArmWithoutAStandardHasBuiltInLanesAndArrows) {
  Junction* junction = Plain({});
  JunctionArm* arm = nullptr;
  ASSERT_EQ(CreateJunctionArm(junction, &arm, nullptr, nullptr), 1);
  EXPECT_DOUBLE_EQ(arm->Entry.LaneWidth, 3.5 * m_);
  EXPECT_DOUBLE_EQ(arm->Exit.RoadLaneWidth, 3.0 * m_);
  EXPECT_EQ(arm->Flags & 0x10100000, 0x10100000);
  EXPECT_EQ(arm->Flags2 & 0x1010, 0x1010);
  EXPECT_EQ(arm->Entry.Lanes, 1);
  EXPECT_EQ(arm->ModeValue, 1);
  EXPECT_EQ(arm->IndexWord, -1);
  const std::vector<std::vector<int>> arrows = {{6, 6, 6, 6, 6}, {3, 4, 4, 4, 4}, {1, 0, 2, 2, 2},
                                                {1, 0, 0, 2, 2}, {1, 1, 0, 2, 2}};
  for (int32_t lanes = 1; lanes <= 5; ++lanes) {
    arm->Entry.Lanes = lanes;
    SetDefaultLaneArrows(arm, nullptr);
    std::vector<int> got(arm->LaneTurnArrows.ArrowTypes, arm->LaneTurnArrows.ArrowTypes + 5);
    EXPECT_EQ(got, arrows[lanes - 1]) << lanes;
  }
  DropJunctionArm(&arm);

  // Option bits 20 and 21 of a standard give crossings and a splitter island.
  auto standard = roundabout_steps::AttachBlankStandard(junction);
  standard->Options = (1 << 20) | (1 << 21);
  ASSERT_EQ(CreateJunctionArm(junction, &arm, nullptr, nullptr), 1);
  EXPECT_EQ(arm->Flags & 0xC, 0xC);

  // With a standard its two- to five-lane rows are taken (one lane stays
  // all kinds), each entry beyond the lanes copying the one before; none
  // of these rows is one an arm without a standard takes.
  LaneTurnArrowRows(standard.get());
  const std::vector<std::vector<int>> standards = {{6, 6, 6, 6, 6}, {4, 3, 3, 3, 3}, {2, 5, 1, 1, 1},
                                                   {5, 0, 3, 4, 4}, {4, 3, 6, 0, 1}};
  for (int32_t lanes = 1; lanes <= 5; ++lanes) {
    arm->Entry.Lanes = lanes;
    SetDefaultLaneArrows(arm, standard.get());
    std::vector<int> got(arm->LaneTurnArrows.ArrowTypes, arm->LaneTurnArrows.ArrowTypes + 5);
    EXPECT_EQ(got, standards[lanes - 1]) << lanes << " lanes with the standard";
  }
  DropJunctionArm(&arm);
  junction->Standard = nullptr;
}

// ---------------------------------------------------------------------------
// Adding and removing arms

TEST_F(JunctionEditingTest, APickedBlendPointIsPlacedInsideTheRing) {
  Junction* junction = Plain({});
  junction->FastestPathSettings.InnerRadius = 40 * m_;
  junction->FastestPathSettings.OuterRadius = 100 * m_;
  auto* roundabout = AsRoundabout(junction);
  roundabout->CentreIslandDiameter = 10 * m_;
  roundabout->ApronWidth = roundabout->InsideLaneOffset = 0;
  roundabout->CirculatoryLanes = 1;
  roundabout->CirculatoryLaneWidths[0] = 5 * m_;
  junction->CurbOffset = 0;  // R + kerb offset 10 m: the inner limit is 40 m
  struct Case {
    double Picked;  // metres out along the x axis
    double Want;
    bool Moved;
  };
  for (const Case& c : {Case{120, 95, true}, Case{30, 40, true}, Case{60, 60, false}, Case{60.5, 60.5, false}}) {
    JunctionArm* arm = nullptr;
    ASSERT_EQ(CreateJunctionArm(junction, &arm, nullptr, nullptr), 1);
    sPLine line;
    line.Add(200 * m_, 0.0);
    line.Add(0.0, 0.0);
    const sPoint picked{c.Picked * m_, 0.3 * m_, 0};
    CommandLineCapture().clear();
    ASSERT_EQ(AddJunctionArm(junction, arm, 0, &picked, &line, 0), 1) << c.Picked;
    DropsPLineVertexList(&line);
    EXPECT_NEAR(arm->BlendPoint.x, c.Want * m_, 1e-6 * m_) << c.Picked;
    EXPECT_NEAR(arm->BlendPoint.y, 0, 1e-6 * m_);
    EXPECT_EQ(arm->Flags & 0x100, 0x100);
    EXPECT_EQ(!CommandLineCapture().empty(), c.Moved) << c.Picked;
    // The next arm's blend point may lie anywhere: this one goes.
    ASSERT_EQ(RemoveJunctionArm(junction, arm, 0, 0), 1);
  }
}

TEST_F(JunctionEditingTest, AnAlignmentThroughTheCentreComesFromThePickedSide) {
  Junction* junction = Plain({});
  junction->FastestPathSettings.InnerRadius = 40 * m_;
  junction->FastestPathSettings.OuterRadius = 100 * m_;
  // A line along the x axis through the centre, picked either side: the arm
  // comes in from the side picked, whichever way the line was drawn and
  // whichever end lies further out.
  struct Case {
    double From;
    double To;
    double Picked;
  };
  for (const Case& c : {Case{200, -200, -60}, Case{200, -200, 60}, Case{-200, 200, 60}, Case{-200, 200, -60},
                        Case{300, -200, -60}, Case{-200, 300, -60}}) {
    JunctionArm* arm = nullptr;
    ASSERT_EQ(CreateJunctionArm(junction, &arm, nullptr, nullptr), 1);
    sPLine line;
    line.Add(c.From * m_, 0.0);
    line.Add(c.To * m_, 0.0);
    const sPoint picked{c.Picked * m_, 0, 0};
    ASSERT_EQ(AddJunctionArm(junction, arm, 0, &picked, &line, 0), 1) << c.From << " " << c.Picked;
    DropsPLineVertexList(&line);
    ASSERT_NE(arm->Alignment.FirstVertex, nullptr);
    EXPECT_GT(arm->Alignment.FirstVertex->x * c.Picked, 0) << c.From << " " << c.Picked;
    EXPECT_LT(arm->Alignment.LastVertex->x * c.Picked, 0) << c.From << " " << c.Picked;
    ASSERT_EQ(RemoveJunctionArm(junction, arm, 0, 0), 1);
  }
}

TEST_F(JunctionEditingTest, ABlendPointNearAnotherArmsIsRefusedAndTheJunctionKeptAsItWas) {
  Junction* junction = Plain({});
  junction->FastestPathSettings.InnerRadius = 10 * m_;
  junction->FastestPathSettings.OuterRadius = 200 * m_;
  auto add = [&](double x, double y) {
    JunctionArm* arm = nullptr;
    EXPECT_EQ(CreateJunctionArm(junction, &arm, nullptr, nullptr), 1);
    sPLine line;
    line.Add(x * m_, 300 * m_);
    line.Add(x * m_, 0.0);
    const sPoint picked{x * m_, y * m_, 0};
    const int32_t result = AddJunctionArm(junction, arm, 0, &picked, &line, 0);
    DropsPLineVertexList(&line);
    if (result != 1) DropJunctionArm(&arm);
    return result;
  };
  ASSERT_EQ(add(0, 100), 1);
  CommandLineCapture().clear();
  EXPECT_EQ(add(24, 100), -1);
  EXPECT_EQ(U8(CommandLineCapture()), "Cannot add new roundabout arm - alignment too close to existing arm blend point");
  EXPECT_EQ(CountLListElements(&junction->Arms), 1);
  EXPECT_EQ(add(25, 100), 1);
  EXPECT_EQ(CountLListElements(&junction->Arms), 2);
}

// A picked point outside the ring is moved onto the 0.95 OuterRadius circle
// (here 190 m): at x = 10 m it lands at y = sqrt(190^2 - 10^2) = 189.74 m,
// some 60 m from the pick, and 10.03 m from the blend point of the arm at
// (0, 189): the user is told of the move first, then of the refusal.
TEST_F(JunctionEditingTest, AMovedPickIsToldBeforeItsRefusalNearAnotherArm) {
  Junction* junction = Plain({});
  junction->FastestPathSettings.InnerRadius = 10 * m_;
  junction->FastestPathSettings.OuterRadius = 200 * m_;
  auto add = [&](double x, double y) {
    JunctionArm* arm = nullptr;
    EXPECT_EQ(CreateJunctionArm(junction, &arm, nullptr, nullptr), 1);
    sPLine line;
    line.Add(x * m_, 300 * m_);
    line.Add(x * m_, 0.0);
    const sPoint picked{x * m_, y * m_, 0};
    const int32_t result = AddJunctionArm(junction, arm, 0, &picked, &line, 0);
    DropsPLineVertexList(&line);
    if (result != 1) DropJunctionArm(&arm);
    return result;
  };
  CommandLineCapture().clear();
  ASSERT_EQ(add(0, 189), 1);
  EXPECT_EQ(U8(CommandLineCapture()), "");
  const std::string moved =
      "The picked blend point has been moved as the arm cannot be constructed at the selected location.";
  const std::string tooClose = "Cannot add new roundabout arm - alignment too close to existing arm blend point";
  CommandLineCapture().clear();
  EXPECT_EQ(add(10, 250), -1);
  const std::string told = U8(CommandLineCapture());
  const size_t first = told.find(moved);
  const size_t second = told.find(tooClose);
  ASSERT_NE(first, std::string::npos) << told;
  ASSERT_NE(second, std::string::npos) << told;
  EXPECT_LT(first, second) << told;
  EXPECT_EQ(CountLListElements(&junction->Arms), 1);
}

TEST_F(JunctionEditingTest, AnAddWithRecalculationTellsTheCapacityLinkAndRecalculates) {
  Junction* junction = Calculated({0, 90, 180}, false);
  auto* roundabout = AsRoundabout(junction);
  roundabout->ArcadyLinkState = 0x1;
  JunctionArm* arm = nullptr;
  ASSERT_EQ(CreateJunctionArm(junction, &arm, nullptr, nullptr), 1);
  sPLine line;
  line.Add(0.0, -100 * m_);
  line.Add(0.0, -20 * m_);
  ASSERT_EQ(AddJunctionArm(junction, arm, 1, nullptr, &line, 0), 1);
  DropsPLineVertexList(&line);
  // The junction editor is refreshed and the capacity link told.
  EXPECT_EQ(UiCalls(), (std::vector<std::string>{"edit -1 -1", "arm change 2"}));
  EXPECT_EQ(roundabout->ArcadyLinkState, 0x10);
  EXPECT_EQ(roundabout->ArcadyFlags & 0x1000000, 0x1000000);
  EXPECT_EQ(GetArmCount(junction), 4);  // recalculated: the table holds it
}

TEST_F(JunctionEditingTest, TheOnlyArmCanBeRemovedButNotAnArmOfAnEmptyJunction) {
  Junction* junction = Plain({0});
  JunctionArm* arm = ArmAt(junction, 0);
  ASSERT_EQ(RemoveJunctionArm(junction, arm, 0, 0), 1);
  EXPECT_EQ(junction->Arms.Head, nullptr);
  JunctionArm* loose = nullptr;
  ASSERT_EQ(CreateJunctionArm(junction, &loose, nullptr, nullptr), 1);
  CommandLineCapture().clear();
  EXPECT_EQ(RemoveJunctionArm(junction, loose, 0, 0), -1);
  EXPECT_EQ(U8(CommandLineCapture()), "Cannot remove last remaining arm from roundabout.");
  DropJunctionArm(&loose);
}

TEST_F(JunctionEditingTest, RemovingAFurnishedArmFreesItsSignsSightLinesAndMarkings) {
  junction_ = JunctionBuilder(drawing_->Settings()).Arms({0, 90}).Furnished().Build();
  ASSERT_TRUE(junction_);
  Junction* junction = junction_.get();
  // Whatever the builder gave the arms is freed with them (the sanitiser
  // sees a leak otherwise).
  while (junction->Arms.Head) ASSERT_EQ(RemoveJunctionArm(junction, static_cast<JunctionArm*>(junction->Arms.Head), 0, 0), 1);
  EXPECT_EQ(junction->ArmTable[0].Arm, nullptr);
}

TEST_F(JunctionEditingTest, RemovingAnArmDropsTheSightLinesLinkedToItOrNamingItByIndex) {
  Junction* junction = Plain({0, 90, 180});
  JunctionArm* doomed = ArmAt(junction, 0);
  JunctionArm* kept = ArmAt(junction, 1);
  ASSERT_GT(doomed->ArmIndex, 0);
  ASSERT_NE(doomed->ArmIndex, kept->ArmIndex);
  struct Row {
    int32_t Id;
    JunctionArm* Arm;
    int32_t ArmIndex;
  };
  // Linked to the arm; naming it only by index (not yet linked); another
  // arm's; the junction-wide one.
  const Row rows[] = {{1, doomed, doomed->ArmIndex}, {2, nullptr, doomed->ArmIndex}, {3, kept, kept->ArmIndex},
                      {4, nullptr, 0}};
  for (const Row& row : rows) {
    CorvaldVisibility* record = nullptr;
    ASSERT_EQ(NewVisibility(&record, kStructIdJunctionVisibility, nullptr, kFile, __LINE__), 1);
    record->ID = row.Id;
    record->Arm = row.Arm;
    record->ArmIndex = row.ArmIndex;
    record->OwnerObject = row.Arm ? junction : nullptr;
    AddToLList(record, &junction->HostData.Visibilities);
  }
  ASSERT_EQ(RemoveJunctionArm(junction, doomed, 0, 0), 1);
  std::vector<int32_t> left;
  for (void* item = junction->HostData.Visibilities.Head; item; item = HeaderOf(item)->Next)
    left.push_back(static_cast<CorvaldVisibility*>(item)->ID);
  EXPECT_EQ(left, (std::vector<int32_t>{3, 4}));
}

TEST_F(JunctionEditingTest, AMovedBlendPointStartsTheAdjustedAlignmentThatEndsAtTheCentre) {
  Junction* junction = Plain({0});
  junction->FastestPathSettings.OuterRadius = 80 * m_;
  JunctionArm* arm = ArmAt(junction, 0);
  const sPoint picked{150 * m_, 2 * m_, 0};
  arm->CalculationFlags = 0xFFFF;
  arm->Flags &= ~0x100;
  junction->RecalculationState = 0xF;
  ASSERT_EQ(AdjustJunctionArmBlendPoint(junction, arm, &picked), 1);
  // The arm keeps only its 0x40 of the calculation; the junction redoes its
  // arm order (0x1) and blend points (0x4); the point is the user's.
  EXPECT_EQ(arm->CalculationFlags, 0x40);
  EXPECT_EQ(junction->RecalculationState, 0xA);
  EXPECT_EQ(arm->Flags & 0x100, 0x100);
  EXPECT_NEAR(arm->BlendPoint.x, 80 * m_, 0.1 * m_);
  ASSERT_TRUE(arm->AdjustedAlignment.LastVertex);
  EXPECT_NEAR(arm->AdjustedAlignment.FirstVertex->x, arm->BlendPoint.x, 1e-6 * m_);
  EXPECT_NEAR(arm->AdjustedAlignment.LastVertex->x, junction->Location.x, 1e-9);
  EXPECT_NEAR(arm->AdjustedAlignment.LastVertex->y, junction->Location.y, 1e-9);
  EXPECT_EQ(AdjustJunctionArmBlendPoint(junction, arm, nullptr), -1);
}

// The largest deflection of an arm aimed at the centre from d out (its target
// point, here its blend point, and the direction there): the circle through
// the target tangent to the arm's line that just touches the outside circle
// R from outside has the radius f = (d^2 - R^2) / (2 R) and touches it
// R f / (f + R) = R (d^2 - R^2) / (d^2 + R^2) beside the line. With R = 27 m:
// 27 * 871/2329 = 10.10 m from 40 m; from 1 km 26.96 m, held to R - 1 m =
// 26 m. Without an approach (no alignment, or a target inside the circle)
// half the radius.
TEST_F(JunctionEditingTest, TheLargestDeflectionIsWhereTheApproachArcTouchesTheCircle) {
  Junction* junction = Calculated({0, 90, 180, 270}, false);
  const double R = JunctionRoundabout::OutsideETWRadius(junction);
  ASSERT_NEAR(R, 27 * m_, 1e-6 * m_);
  for (int32_t i = 0; i < 4; ++i) {
    JunctionArm* arm = ArmAt(junction, i);
    arm->DeviationPointOffset = 0;
    arm->BlendPoint = At(40, 90 * i);
    arm->BlendPointAngle = (90 * i + 180) * kPi / 180;
    EXPECT_NEAR(GetMaxArmDeflection(junction, arm), 27 * 871.0 / 2329 * m_, 1e-6 * m_) << i;
  }
  JunctionArm* east = ArmAt(junction, 0);
  east->BlendPoint = At(1000, 0);
  EXPECT_NEAR(GetMaxArmDeflection(junction, east), 26 * m_, 1e-6 * m_);
  east->BlendPoint = At(20, 0);
  EXPECT_DOUBLE_EQ(GetMaxArmDeflection(junction, east), R / 2);
  JunctionArm* bare = nullptr;
  ASSERT_EQ(CreateJunctionArm(junction, &bare, nullptr, nullptr), 1);
  EXPECT_DOUBLE_EQ(GetMaxArmDeflection(junction, bare), R / 2);
  DropJunctionArm(&bare);
}

// Dragging the deflection grip of the arm from the east, aimed at the centre
// from 100 m: the drag's distance left of the line into the centre (right
// for left-hand traffic) is held to 27 (100^2 - 27^2) / (100^2 + 27^2) =
// 27 * 9271/10729 = 23.33 m with the drag's sign.
TEST_F(JunctionEditingTest, TheDeflectionGripIsHeldWhereTheApproachArcTouchesTheCircle) {
  const double limit = 27 * 9271.0 / 10729;
  const struct {
    const char* name;
    int32_t drivingConvention;
    double across;  // metres, y of the dragged point
    double deflection;
  } cases[] = {
      {"within the limit", 1, -10, 10},
      {"beyond it on the left", 1, -25, limit},
      {"beyond it on the right", 1, 25, -limit},
      {"left-hand traffic", 2, -25, -limit},
  };
  for (const auto& c : cases) {
    Junction* junction = Calculated({0, 90, 180, 270}, false);
    junction->HostData.DrivingConvention = c.drivingConvention;
    JunctionArm* east = ArmAt(junction, 0);
    east->DeviationPointOffset = 0;
    east->BlendPoint = At(100, 0);
    east->BlendPointAngle = kPi;
    const sPoint dragged{50 * m_, c.across * m_, 0};
    ASSERT_EQ(ProcessArmDeflectionGrip(junction, east, &dragged), 1) << c.name;
    EXPECT_NEAR(east->Deflection, c.deflection * m_, 1e-6 * m_) << c.name;
  }
}

// The same on a calculated roundabout, whose blend point search places the
// target points: the limit follows the target's distance from the centre,
// not half the radius.
TEST_F(JunctionEditingTest, ACalculatedArmIsHeldWhereItsApproachArcTouchesTheCircle) {
  Junction* junction = Calculated({0, 90, 180, 270});
  const double R = JunctionRoundabout::OutsideETWRadius(junction);
  for (int32_t i = 0; i < 4; ++i) {
    JunctionArm* arm = ArmAt(junction, i);
    const double d = std::hypot(arm->DeviationPoint.x - junction->Location.x,
                                arm->DeviationPoint.y - junction->Location.y);
    // Aimed at the centre: the direction there runs along the line to it.
    const double aim = std::atan2(junction->Location.y - arm->DeviationPoint.y,
                                  junction->Location.x - arm->DeviationPoint.x);
    ASSERT_NEAR(std::remainder(arm->DeviationPointAngle - aim, 2 * kPi), 0, 1e-9) << i;
    const double most = GetMaxArmDeflection(junction, arm);
    EXPECT_NEAR(most, R * (d * d - R * R) / (d * d + R * R), 1e-6 * m_) << i;
    EXPECT_GT(std::fabs(most - R / 2), m_) << i;
  }
}

// ---------------------------------------------------------------------------
// Alignments

class PickedLine {
 public:
  explicit PickedLine(std::vector<sPoint> points) {
    for (const sPoint& p : points) {
      auto* node = AllocateRecord<FollowPts>(kStructIdFollowPts, kFile, __LINE__);
      node->Point = p;
      AddToLList(node, &list_);
    }
  }
  ~PickedLine() {
    while (list_.Head) {
      void* node = list_.Head;
      RemoveFromList(node);
      ReleaseMemory(node, kFile, __LINE__);
    }
  }
  const LinkedList* List() const { return &list_; }

 private:
  LinkedList list_{};
};

TEST_F(JunctionEditingTest, APickedLineIsCutAtTheInnerCircleIntoAlignmentsTowardsTheCentre) {
  Junction* junction = Plain({});
  junction->FastestPathSettings.InnerRadius = 40 * m_;
  struct Case {
    const char* Name;
    std::vector<sPoint> Points;
    int32_t Count;
  };
  const Case cases[] = {
      {"through", {At(100, 180), At(100, 0)}, 2},
      {"ends inside", {At(100, 0), At(10, 0)}, 1},
      {"starts inside", {At(10, 90), At(100, 90)}, 1},
      {"outside", {At(100, 0), sPoint{100 * m_, 100 * m_, 0}, At(100, 90)}, 1},
  };
  for (const Case& c : cases) {
    PickedLine picked(c.Points);
    sPLine first, second;
    int32_t count = -5;
    EXPECT_EQ(JunctionProcessArmAlignment(junction, picked.List(), &first, &second, &count), -1) << c.Name;
    EXPECT_EQ(count, c.Count) << c.Name;
    if (c.Count == 2 || std::string(c.Name) != "outside") {
      // Each runs towards the centre and stops at the circle.
      for (const sPLine* line : {&first, &second}) {
        if (!line->LastVertex) continue;
        EXPECT_GT(std::hypot(line->FirstVertex->x, line->FirstVertex->y), 99 * m_) << c.Name;
        EXPECT_NEAR(std::hypot(line->LastVertex->x, line->LastVertex->y), 40 * m_, 1e-3 * m_) << c.Name;
      }
    } else {
      EXPECT_EQ(sPLine::Vertexes(&first), 4) << c.Name;  // the corner rounded
      EXPECT_NE(first.FirstVertex->Next->Bulge, 0) << c.Name;
    }
    DropsPLineVertexList(&first);
    DropsPLineVertexList(&second);
  }
}

TEST_F(JunctionEditingTest, ComparingAnAlignmentFindsAnyDifferentVertexOrCount) {
  Junction* junction = Plain({0});
  const JunctionArm* arm = ArmAt(junction, 0);
  sPLine copy;
  CopyListStructsPline(&copy, &arm->Alignment, kFile, __LINE__, false);
  EXPECT_EQ(UpdateJunctionArmAlignment(junction, arm->ArmIndex, &copy, 0, 1, 0), -1);
  copy.FirstVertex->Bulge = 0.1;
  EXPECT_EQ(UpdateJunctionArmAlignment(junction, arm->ArmIndex, &copy, 0, 1, 0), 1);
  copy.FirstVertex->Bulge = 0;
  copy.Add(1.0, 1.0);
  EXPECT_EQ(UpdateJunctionArmAlignment(junction, arm->ArmIndex, &copy, 0, 1, 0), 1);
  EXPECT_EQ(UpdateJunctionArmAlignment(junction, 99, &copy, 0, 0, 0), -1);
  DropsPLineVertexList(&copy);
}

// ---------------------------------------------------------------------------
// Layer names

TEST_F(JunctionEditingTest, ElementLayerNamesComeFromTheTemplateTheElementAndThePrefix) {
  Junction* junction = Plain({});
  junction->HostData.ID = 12;
  ReportingStyle style{};
  style.Header.StructID = 750;
  junction->HostData.ReportingStyle = &style;
  DrawingSettings* settings = drawing_->Settings();
  struct Case {
    const char16_t* Template;
    const char16_t* Element;
    int32_t XRef;
    int32_t Result;
    const char16_t* Want;
  };
  const Case cases[] = {{u"JCT#-A", u"", 0, 1, u"JCT12-A"},
                        {u"JCT#-A", u"+Kerb", 0, 1, u"JCT12-AKerb"},
                        {u"JCT#-A", u"+Kerb", 1, 1, u"P|JCT12-AKerb"},
                        {u"JCT%s%n#", u"", 0, 1, u"JCT%s%n12"},
                        {u"", u"+Kerb", 1, -1, u"P|0Kerb"},
                        {u"", u"Own", 0, -1, u"Own"}};
  CopyText(settings->XRefName, kDrawingSettingsPathChars, u"P");
  for (const Case& c : cases) {
    CopyTosChar(kFile, __LINE__, &style.LayerNamePrefix, c.Template);
    settings->XRefLayerNames = c.XRef;
    char16_t name[kJunctionLayerNameChars];
    EXPECT_EQ(BuildJunctionLayerName(junction, c.Element, name, kJunctionLayerNameChars), c.Result);
    EXPECT_EQ(std::u16string(name), c.Want);
  }
  // A name beyond 512 characters is cut.
  CopyTosChar(kFile, __LINE__, &style.LayerNamePrefix, std::u16string(2000, u'J').c_str());
  char16_t name[kJunctionLayerNameChars + 8];
  std::fill(std::begin(name), std::end(name), u'x');
  EXPECT_EQ(BuildJunctionLayerName(junction, u"+Kerb", name, kJunctionLayerNameChars), 1);
  EXPECT_EQ(std::u16string(name).size(), static_cast<size_t>(kJunctionLayerNameChars - 1));
  EXPECT_EQ(name[kJunctionLayerNameChars], u'x');
  CopyTosChar(kFile, __LINE__, &style.LayerNamePrefix, nullptr);
  junction->HostData.ReportingStyle = nullptr;
  settings->XRefLayerNames = 0;
}

// ---------------------------------------------------------------------------
// Sub-commands

TEST_F(JunctionEditingTest, SubCommandsAreAvailableByWhatTheArmsHave) {
  Junction* junction = Calculated({0, 90, 180, 270}, false);
  struct Case {
    int32_t Code;
    int32_t Want;
  };
  for (const Case& c : {Case{5004, 1}, Case{5010, 1}, Case{5012, 1}, Case{5013, 1}, Case{5015, -1}, Case{5024, -1},
                        Case{5026, -1}, Case{5029, -1}, Case{5036, -1}, Case{5030, 1}, Case{5033, 1}, Case{5099, -1}})
    EXPECT_EQ(JunctionProcessSimpleCommand(junction, c.Code, &junction->Location, 1), c.Want) << c.Code;
  ArmAt(junction, 2)->Flags |= 0x40;
  EXPECT_EQ(JunctionProcessSimpleCommand(junction, 5024, &junction->Location, 1), 1);
  OwnedJunction crossing = JunctionBuilder(drawing_->Settings(), kJunctionKindIntersection).Build();
  EXPECT_EQ(JunctionProcessSimpleCommand(crossing.get(), 5004, &junction->Location, 1), -1);
}

TEST_F(JunctionEditingTest, MovingTheJunctionRecalculatesItAlsoWhilePreviewing) {
  Junction* junction = Plain({});
  for (uint8_t dragged : {0, 1}) {
    junction->HostData.IsDragging = dragged;
    const sPoint to{5.0 * m_ * (dragged + 1), 0, 0};
    EXPECT_EQ(JunctionProcessSimpleCommand(junction, 5004, &to, 0), -1);
    EXPECT_EQ(junction->Location.x, to.x);
  }
  junction->HostData.IsDragging = 0;
}

TEST_F(JunctionEditingTest, RemovingAnArmIsPreviewedByAMarkerAtItsIntersectionPoint) {
  Junction* junction = Plain({0, 90, 180, 270});
  const sPoint cursor = At(60, 92);
  junction->HostData.IsDragging = 1;
  ASSERT_EQ(JunctionProcessSimpleCommand(junction, 5012, &cursor, 0), 1);
  JunctionArm* north = ArmAt(junction, 1);
  EXPECT_EQ(junction->Markers[0].Kind, 2);
  EXPECT_NEAR(junction->Markers[0].Point.x, north->IntersectPoint.x, 1e-6);
  EXPECT_NEAR(junction->Markers[0].Point.y, north->IntersectPoint.y, 1e-6);
  EXPECT_EQ(CountLListElements(&junction->Arms), 4);
  junction->HostData.IsDragging = 0;
  ASSERT_EQ(JunctionProcessSimpleCommand(junction, 5012, &cursor, 0), 1);
  EXPECT_EQ(CountLListElements(&junction->Arms), 3);
  EXPECT_EQ(FindArmById(junction, 2), nullptr);
  EXPECT_EQ(junction->Markers[0].Kind, 0);
  EXPECT_NE(std::find(UiCalls().begin(), UiCalls().end(), "update"), UiCalls().end());
}

TEST_F(JunctionEditingTest, AddingCrossingsAndStripesTakesTheCursorDistance) {
  Junction* junction = Calculated({0, 90, 180, 270});
  JunctionArm* east = ArmAt(junction, 0);
  // On the eastern arm, well out along its approach.
  const sPoint cursor = At(45, -2);
  ASSERT_EQ(JunctionProcessSimpleCommand(junction, 5013, &cursor, 0), 1);
  EXPECT_EQ(east->Flags & 0x8, 0x8);
  EXPECT_EQ(east->Entry.Crossing.Type, 1);
  EXPECT_EQ(east->Exit.Crossing.Type, 99);
  EXPECT_DOUBLE_EQ(east->Entry.Crossing.Width, 2.5 * m_);
  EXPECT_GT(east->Entry.Crossing.Offset, 0);
  EXPECT_DOUBLE_EQ(east->Exit.Crossing.Offset, east->Entry.Crossing.Offset);
  EXPECT_EQ(east->PreviewFlags & 0x8, 0);

  // Rumble strips with no band yet: 20 m ending at the cursor, from 0 at
  // least.
  east->RumbleStrip.OuterOffset = east->RumbleStrip.InnerOffset = east->RumbleStrip.Length = 0;
  junction->HostData.IsDragging = 1;
  ASSERT_EQ(JunctionProcessSimpleCommand(junction, 5022, &cursor, 0), 1);
  EXPECT_EQ(east->PreviewFlags & 0x40, 0x40);
  junction->HostData.IsDragging = 0;
  ASSERT_EQ(JunctionProcessSimpleCommand(junction, 5022, &cursor, 0), 1);
  EXPECT_EQ(east->PreviewFlags & 0x40, 0);
  EXPECT_EQ(east->Flags & 0x40, 0x40);
  EXPECT_DOUBLE_EQ(east->RumbleStrip.Length, 20 * m_);
  EXPECT_NEAR(east->RumbleStrip.OuterOffset - east->RumbleStrip.InnerOffset, 20 * m_, 1e-6);
  EXPECT_GE(east->RumbleStrip.InnerOffset, 0);

  // Speed stripes on an arm with rumble strips: refused, a marker shown.
  const int32_t flags = east->Flags;
  junction->HostData.IsDragging = 1;
  ASSERT_EQ(JunctionProcessSimpleCommand(junction, 5027, &cursor, 0), 1);
  EXPECT_EQ(east->Flags, flags);
  junction->HostData.IsDragging = 0;
}

TEST_F(JunctionEditingTest, RemovingCrossingsOrAnIslandFreesTheSignsPlacedByThem) {
  Junction* junction = Plain({0, 90, 180, 270});
  JunctionArm* east = ArmAt(junction, 0);
  east->Flags |= 0x8 | 0x4;
  east->SplitterIsland.Flags2 = 0x40000;
  // Signs of the east arm: one measured from its crossing, one at its
  // island, one from its intersection point.
  struct Placement {
    int32_t Position, Longitudinal;
    const char16_t* Name;
  };
  for (const Placement& p : {Placement{1, 21, u"crossing"}, Placement{50, 20, u"island"}, Placement{1, 20, u"kept"}}) {
    JunctionSignageLocation* l = nullptr;
    ASSERT_EQ(NewSignageLocation(&l, kStructIdJunctionSignageLocation, nullptr, "JunctionEditingTest", __LINE__), 1);
    CopyTosChar("JunctionEditingTest", __LINE__, &l->Name, p.Name);
    l->Junction = junction;
    l->Arm = east;
    l->SubEntityID = east->ArmIndex;
    l->SignageConfig.PositionMethod = p.Position;
    l->SignageConfig.LongitudalMethod = p.Longitudinal;
    AddToLList(l, &junction->Signage.Locations);
  }
  auto names = [&] {
    std::vector<std::u16string> found;
    for (void* item = junction->Signage.Locations.Head; item; item = HeaderOf(item)->Next)
      found.push_back(sCharString(static_cast<JunctionSignageLocation*>(item)->Name));
    return found;
  };
  const sPoint cursor = At(60, 2);
  ASSERT_EQ(JunctionProcessSimpleCommand(junction, 5015, &cursor, 0), 1);
  EXPECT_EQ(east->Flags & 0x8, 0);
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"island", u"kept"}));
  ASSERT_EQ(JunctionProcessSimpleCommand(junction, 5026, &cursor, 0), 1);
  EXPECT_EQ(east->Flags & 0x4, 0);
  EXPECT_EQ(east->SplitterIsland.Flags2, 0);
  EXPECT_EQ(names(), std::vector<std::u16string>{u"kept"});
}

// Adding an island to an arm without one starts its island afresh (its own
// flag word cleared) and asks for the island to be built; an arm that has
// one already is left as it is.
TEST_F(JunctionEditingTest, AnAddedIslandStartsWithoutItsOldSettings) {
  struct Case {
    const char* Name;
    int32_t Flags;   // the arm's island bit before
    int32_t Flags2;  // the island's flag word after
    int32_t Calculation;  // the arm's calculation flags after
  };
  const Case cases[] = {
      {"no island yet", 0, 0, 0x1},
      {"an island already", 0x4, 0x40000, 0x801},
  };
  for (const Case& c : cases) {
    Junction* junction = Plain({0, 90, 180, 270});
    JunctionArm* east = ArmAt(junction, 0);
    east->Flags = (east->Flags & ~0x4) | c.Flags;
    east->SplitterIsland.Flags2 = 0x40000;
    east->CalculationFlags = 0x801;
    junction->RecalculationState = 0x3;
    const sPoint cursor = At(60, 2);
    ASSERT_EQ(JunctionProcessSimpleCommand(junction, 5025, &cursor, 0), 1) << c.Name;
    EXPECT_EQ(east->Flags & 0x4, 0x4) << c.Name;
    EXPECT_EQ(east->SplitterIsland.Flags2, c.Flags2) << c.Name;
    EXPECT_EQ(east->CalculationFlags, c.Calculation) << c.Name;
    // A change asks for everything again; no change leaves the state.
    EXPECT_EQ(junction->RecalculationState, c.Flags ? 0x3 : 0) << c.Name;
  }
}

TEST_F(JunctionEditingTest, ACursorInNoSectorChangesNothing) {
  Junction* junction = Calculated({0, 90, 180, 270}, false);
  // The centre itself lies in front of no arm.
  const sPoint centre = junction->Location;
  EXPECT_EQ(JunctionProcessSimpleCommand(junction, 5012, &centre, 0), -1);
  EXPECT_EQ(JunctionProcessSimpleCommand(junction, 5013, &centre, 0), 1);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(ArmAt(junction, i)->Flags & 0x8, 0);
  EXPECT_EQ(CountLListElements(&junction->Arms), 4);
}

TEST_F(JunctionEditingTest, AnArmAddedAtTheCursorRunsToTheCentre) {
  Junction* junction = Plain({0, 90, 180});
  junction->FastestPathSettings.InnerRadius = 40 * m_;
  junction->FastestPathSettings.OuterRadius = 80 * m_;
  const sPoint cursor = At(60, 270);
  ASSERT_EQ(JunctionProcessSimpleCommand(junction, 5010, &cursor, 0), 1);
  EXPECT_EQ(CountLListElements(&junction->Arms), 4);
  const auto* arm = static_cast<const JunctionArm*>(junction->Arms.Tail);
  EXPECT_EQ(arm->ArmIndex, 4);
  EXPECT_NEAR(arm->BlendPoint.x, 0, 1e-3 * m_);
  EXPECT_LT(arm->BlendPoint.y, 0);
  // A cursor on the centre gives no alignment.
  CommandLineCapture().clear();
  EXPECT_EQ(JunctionProcessSimpleCommand(junction, 5010, &junction->Location, 0), -1);
  EXPECT_EQ(U8(CommandLineCapture()), "Cannot add roundabout arm: Zero Length or Invalid Alignment");
  EXPECT_EQ(CountLListElements(&junction->Arms), 4);
}

}  // namespace

}  // namespace jtn_junction_editing_test
}  // namespace
