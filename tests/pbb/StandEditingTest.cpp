// Editing a stand: its grips and their moves, transforms, the steps of the
// stand commands, unique names, and the stand's handler table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "EntityFunctions.h"
#include "Grips.h"
#include "FollowPts.h"
#include "InteractiveCommandData.h"
#include "LibraryBuilder.h"
#include "VehicleSelection.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Registry.h"
#include "db/DB_DataFiles.h"
#include "dwg/DWG_Drawing.h"
#include "pbb/PBB_Commands.h"
#include "tests/pbb/StandTestSupport.h"

namespace {

using namespace stand_testing;

// What the doubles of the host and dialog slots were called with.
struct Recorded {
  std::vector<std::vector<std::pair<std::u16string, std::u16string>>> GripEvents;
  std::vector<std::pair<std::u16string, std::u16string>> CreationEvent;
  int32_t CreationEvents = 0;
  std::vector<int32_t> Started;  // sub-commands handed to the interactive service
  int32_t InteractiveAnswer = 1;
  int32_t DialogAnswer = 1;
  std::vector<std::u16string> Dialogs;
  int32_t ControlKind = 0;
  int32_t ControlCalls = 0;
  int32_t ScaleChecks = 0;
  int32_t ScaleAnswer = 1;
  std::vector<int32_t> ConfirmPrompts;
  double ViewHeight = 100;
  BoardingBridgeDefinition* Explored = nullptr;
  int32_t ExplorerAnswer = 0;
  DrawingSettings* Current = nullptr;
};
Recorded* recorded = nullptr;

int32_t RecordEvent(const char16_t* name, const char16_t*, const char16_t* const* keys, const char16_t* const* values,
                    int32_t pairs) {
  std::vector<std::pair<std::u16string, std::u16string>> attributes;
  for (int32_t i = 0; i < pairs; ++i) attributes.emplace_back(keys[i], values[i]);
  if (std::u16string(name) == u"ORV.GRIP") recorded->GripEvents.push_back(attributes);
  if (std::u16string(name) == u"ORV.CREATEENTITY") {
    recorded->CreationEvent = attributes;
    ++recorded->CreationEvents;
  }
  return 1;
}
int32_t RecordStart(DrawingSettings*, CorvaldCadEntity*, int32_t sub) {
  recorded->Started.push_back(sub);
  return recorded->InteractiveAnswer;
}
int32_t Dialog(const std::u16string& name) {
  recorded->Dialogs.push_back(name);
  return recorded->DialogAnswer;
}
int32_t StandDialog(WindowHandle, AirportStand*) { return Dialog(u"stand"); }
int32_t LineDialog(WindowHandle, AirportStandCentreLine*, AirportStandStopPoint*, AirportStand*) {
  return Dialog(u"line");
}
int32_t StopDialog(WindowHandle, AirportStandStopPoint*, AirportStand*) { return Dialog(u"stop"); }
int32_t BridgeDialog(WindowHandle, AirportStandBoardingBridge*, AirportStand*) { return Dialog(u"bridge"); }
int32_t ServiceDialog(WindowHandle, AirportStandService*, AirportStand*) { return Dialog(u"service"); }
int32_t EditDialog(WindowHandle, int32_t number, int32_t) {
  Dialog(u"edit " + std::u16string(1, static_cast<char16_t>(u'0' + number)));
  return 7;
}
int32_t Explorer(DrawingSettings*, int32_t choose, int32_t*, BoardingBridgeDefinition** chosen) {
  recorded->Dialogs.push_back(choose ? u"choose" : u"explore");
  if (chosen && recorded->ExplorerAnswer == 1) *chosen = recorded->Explored;
  return recorded->ExplorerAnswer;
}
int32_t RecordControl(CorvaldCadEntity*, int32_t kind, const sMatrix*) {
  recorded->ControlKind = kind;
  ++recorded->ControlCalls;
  return 1;
}
int32_t ScaleCheck(WindowHandle, DrawingSettings*, int32_t structId) {
  EXPECT_EQ(structId, kStructIdAirportStand);
  ++recorded->ScaleChecks;
  return recorded->ScaleAnswer;
}
int32_t Confirm(WindowHandle, DrawingSettings*, int32_t prompt, int32_t) {
  recorded->ConfirmPrompts.push_back(prompt);
  return 0;
}
int32_t View(double* height, double*, int32_t*, double*, double*) {
  *height = recorded->ViewHeight;
  return 1;
}
DrawingSettings* Current() { return recorded->Current; }
VehicleSelection chosenVehicle{};
int32_t ChooseVehicle(VehicleSelection* choice) {
  if (!chosenVehicle.Library) return -1;
  *choice = chosenVehicle;
  return 1;
}

class StandEditingTest : public StandTest {
 protected:
  void SetUp() override {
    StandTest::SetUp();
    recorded = &record_;
    record_.Current = settings_;
    StoreSlot<slot::LogDesktopAnalyticsWayPoint>(Settings, RecordEvent);
    StoreSlot<slot::StartInteractiveCommandInHost>(Settings, RecordStart);
    StoreSlot<slot::ShowAddPBBStandDialog>(Settings, StandDialog);
    StoreSlot<slot::ShowAddPBBStandLineDialog>(Settings, LineDialog);
    StoreSlot<slot::ShowAddPBBStopLineDialog>(Settings, StopDialog);
    StoreSlot<slot::ShowAddBoardingBridgeDialog>(Settings, BridgeDialog);
    StoreSlot<slot::ShowAddApronServicePointDialog>(Settings, ServiceDialog);
    StoreSlot<slot::EditStand>(Settings, EditDialog);
    StoreSlot<slot::BoardingBridgeExplorer>(Settings, Explorer);
    StoreSlot<slot::UpdateControlEntities>(Settings, RecordControl);
    StoreSlot<slot::CheckDrawingScale>(Settings, ScaleCheck);
    StoreSlot<slot::ConfirmScale>(Settings, Confirm);
    StoreSlot<slot::GetHostCadViewDetails>(Settings, View);
    StoreSlot<slot::CurrentDrawingSettingsPtr>(Settings, Current);
    data_ = InteractiveCommandData{};
  }
  void TearDown() override {
    TidyUpAirportStandCommand(&data_);
    recorded = nullptr;
    StandTest::TearDown();
  }

  // The example stand: a bridge at the origin, a centre line from (30,-20)
  // 60 m north with a stop point 30 m along it, a service at (40,10).
  AirportStand* ExampleStand() {
    AirportStand* stand = NewStand();
    AddBridge(stand, {{0, 4},
                      {0, 15, 0, Physical(Metres(10), Metres(25)), Physical(Degrees(-90), Degrees(90))},
                      {kLegCabBuffer, 3, 0, {}, {}, 1}});
    line_ = AddCentreLine(stand, {30, -20, 0}, kHalfPi, 60);
    stop_ = AddStopPoint(line_, 30);
    service_ = Append<AirportStandService>(kStructIdAirportStandService, &stand->Services, stand);
    service_->Location = {40, 10, 0};
    RecalculateAirportStand(stand);
    return stand;
  }
  std::vector<DwgEntityGrip*> Grips(AirportStand* stand) {
    EXPECT_EQ(DefineAirportStandGrips(stand, nullptr), 1);
    std::vector<DwgEntityGrip*> grips;
    for (void* g = stand->HostData.GripList.Grips.Head; g; g = HeaderOf(g)->Next)
      grips.push_back(static_cast<DwgEntityGrip*>(g));
    return grips;
  }
  DwgEntityGrip* Grip(AirportStand* stand, int32_t type, int32_t number) {
    for (DwgEntityGrip* g : Grips(stand))
      if (g->Type == type && g->Number == number) return g;
    return nullptr;
  }
  int32_t Prepare(AirportStand* stand, int32_t command) {
    return AirportStandProcessSimpleCommand(&data_, stand, command, nullptr, 1);
  }
  int32_t Apply(AirportStand* stand, int32_t command, sPoint at) {
    return AirportStandProcessSimpleCommand(&data_, stand, command, &at, 0);
  }

  Recorded record_;
  InteractiveCommandData data_{};
  AirportStandCentreLine* line_ = nullptr;
  AirportStandStopPoint* stop_ = nullptr;
  AirportStandService* service_ = nullptr;
};

void ExpectPoint(const sPoint& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

// ---------------------------------------------------------------------------
// Grips

TEST_F(StandEditingTest, TheExampleStandOffersItsGripsInOrder) {
  AirportStand* stand = ExampleStand();
  struct Expected {
    int32_t type, number;
    double x, y;
  };
  const AirportStandBoardingBridge* bridge = static_cast<AirportStandBoardingBridge*>(stand->Bridges.Head);
  std::vector<Expected> expected = {{0, 0, 0, 0}, {-10, 0, 0, 0}};
  for (int32_t i = 0; i < UsedPoseSlots(bridge->Poses); ++i)
    expected.push_back({11, i, bridge->Poses[i].RotundaPoint.x, bridge->Poses[i].RotundaPoint.y});
  expected.insert(expected.end(), {{-20, 0, 30, -20}, {20, 1, 30, 40}, {20, 2, 25, 10}, {20, 3, 35, 10}, {-30, 0, 40, 10}});
  const std::vector<DwgEntityGrip*> grips = Grips(stand);
  ASSERT_EQ(grips.size(), expected.size());
  for (size_t i = 0; i < grips.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(grips[i]->Type, expected[i].type);
    EXPECT_EQ(grips[i]->Number, expected[i].number);
    ExpectPoint(grips[i]->Point, expected[i].x, expected[i].y);
  }
  // The stop grips: glyph 5 along the line, the second anchored to the first.
  DwgEntityGrip* a = grips[grips.size() - 3];
  DwgEntityGrip* b = grips[grips.size() - 2];
  EXPECT_EQ(a->GlyphType, 5);
  EXPECT_EQ(b->GlyphType, 5);
  EXPECT_NEAR(a->GlyphAngle, kHalfPi, 1e-12);
  EXPECT_EQ(a->AnchorFlag, 0);
  EXPECT_NE(b->AnchorFlag, 0);
  ExpectPoint(b->AnchorPoint, 25, 10);
}

// The stop point's two grips stand five marker lengths either side of the
// centre line, whatever the marker length is.
TEST_F(StandEditingTest, StopGripsStandFiveMarkerLengthsBesideTheLine) {
  struct Row {
    const char* name;
    double marker;  // metres
    double left, right;  // x of the two grips; the line runs north at x = 30
  } rows[] = {
      {"a 2 m marker", 2, 20, 40},
      {"a 0.5 m marker", 0.5, 27.5, 32.5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AirportStand* stand = ExampleStand();
    stand->StopPointMarkerLength = Metres(row.marker);
    const std::vector<DwgEntityGrip*> grips = Grips(stand);
    ASSERT_GE(grips.size(), 3u);
    // The two stop grips come just before the service's.
    DwgEntityGrip* a = grips[grips.size() - 3];
    DwgEntityGrip* b = grips[grips.size() - 2];
    EXPECT_EQ(a->Type, 20);
    EXPECT_EQ(b->Type, 20);
    ExpectPoint(a->Point, row.left, 10);
    ExpectPoint(b->Point, row.right, 10);
    ExpectPoint(b->AnchorPoint, row.left, 10);
    Drop(stand);
  }
}

TEST_F(StandEditingTest, HiddenOrGriplessItemsOfferNoGrips) {
  for (const int16_t flags : {kStandItemHidden, kStandItemNoGrips}) {
    SCOPED_TRACE(flags);
    AirportStand* stand = ExampleStand();
    static_cast<AirportStandBoardingBridge*>(stand->Bridges.Head)->DrawFlags = flags;
    line_->DrawFlags = flags;
    service_->DrawFlags = flags;
    const std::vector<DwgEntityGrip*> grips = Grips(stand);
    ASSERT_EQ(grips.size(), 1u);
    EXPECT_EQ(grips[0]->Type, 0);
    // A visible line with a gripless stop point offers its two line grips.
    line_->DrawFlags = 0;
    stop_->DrawFlags = flags;
    EXPECT_EQ(Grips(stand).size(), 3u);
    Drop(stand);
  }
}

// A bridge of one leg without a cab buffer has no linked pose slot and so no
// leg grip; the leg grips of the next bridge are numbered from 0, and a leg
// grip moves the slot it stands on.
TEST_F(StandEditingTest, ALoneLegWithoutABufferOffersNoLegGrip) {
  AirportStand* stand = NewStand();
  AirportStandBoardingBridge* lone = AddBridge(stand, {{0, 5}});
  AirportStandBoardingBridge* pair =
      AddBridge(stand, {{0, 10, 0, Physical(Metres(5), Metres(20)), Physical(Degrees(-90), Degrees(90))}, {0, 4}},
                {0, 20, 0});
  RecalculateAirportStand(stand);
  std::vector<std::pair<int32_t, sPoint>> legs;
  for (DwgEntityGrip* g : Grips(stand))
    if (g->Type == 11) legs.emplace_back(g->Number, g->Point);
  // The pair's slots end at (10, 20) and (14, 20).
  ASSERT_EQ(legs.size(), 2u);
  EXPECT_EQ(legs[0].first, 0);
  ExpectPoint(legs[0].second, 10, 20);
  EXPECT_EQ(legs[1].first, 1);
  ExpectPoint(legs[1].second, 14, 20);
  // Leg grip 0 aims the pair's first leg at (10, 30): 45 degrees up from its
  // base at (0, 20), the projection sqrt(200) m long, within 5 m to 20 m.
  const sPoint to{10, 30, 0};
  ASSERT_EQ(MoveAirportStandGrip(stand, Grip(stand, 11, 0), &to), 1);
  EXPECT_NEAR(pair->Poses[0].HorizontalAngle, kPi / 4, 1e-12);
  EXPECT_NEAR(pair->Poses[0].Length, std::sqrt(200.0), 1e-9);
  ExpectPoint(pair->Poses[0].RotundaPoint, 10, 30);
  // The lone leg keeps its parked pose.
  EXPECT_NEAR(lone->Poses[0].HorizontalAngle, 0, 1e-12);
  ExpectPoint(lone->Poses[0].RotundaPoint, 5, 0);
  // Its base grip (bridge grip 0) moved to (0, -10): the lone leg is posed
  // again from the new base and ends 5 m east of it, at (5, -10).
  const sPoint base{0, -10, 0};
  ASSERT_EQ(MoveAirportStandGrip(stand, Grip(stand, -10, 0), &base), 1);
  ExpectPoint(lone->Location, 0, -10);
  ExpectPoint(lone->Poses[0].RotundaPoint, 5, -10);
}

// Two bridges of two legs each: leg grips 0 and 1 stand on the first bridge,
// 2 and 3 on the second, so grip 2 moves the second bridge's first leg.
TEST_F(StandEditingTest, LegGripNumbersRunOnOverTheNextBridge) {
  AirportStand* stand = NewStand();
  const std::vector<LegSpec> legs = {
      {0, 10, 0, Physical(Metres(5), Metres(20)), Physical(Degrees(-90), Degrees(90))}, {0, 4}};
  AirportStandBoardingBridge* first = AddBridge(stand, legs);
  AirportStandBoardingBridge* second = AddBridge(stand, legs, {0, 20, 0});
  RecalculateAirportStand(stand);
  // Grip 2 aims the second bridge's first leg at (10, 30): 45 degrees up from
  // its base at (0, 20), sqrt(200) m long, within its 5 m to 20 m.
  DwgEntityGrip* grip = Grip(stand, 11, 2);
  ASSERT_NE(grip, nullptr);
  ExpectPoint(grip->Point, 10, 20);
  const sPoint to{10, 30, 0};
  ASSERT_EQ(MoveAirportStandGrip(stand, grip, &to), 1);
  EXPECT_NEAR(second->Poses[0].HorizontalAngle, kPi / 4, 1e-12);
  EXPECT_NEAR(second->Poses[0].Length, std::sqrt(200.0), 1e-9);
  ExpectPoint(second->Poses[0].RotundaPoint, 10, 30);
  // The first bridge keeps its parked pose: its legs end at (10, 0), (14, 0).
  EXPECT_NEAR(first->Poses[0].HorizontalAngle, 0, 1e-12);
  ExpectPoint(first->Poses[0].RotundaPoint, 10, 0);
  ExpectPoint(first->Poses[1].RotundaPoint, 14, 0);
}

TEST_F(StandEditingTest, AConsoleHostOffersOnlyTheStandGrip) {
  AirportStand* stand = ExampleStand();
  Settings->ConsoleHost = 1;
  const size_t count = Grips(stand).size();
  Settings->ConsoleHost = 0;
  EXPECT_EQ(count, 1u);
}

TEST_F(StandEditingTest, StopAndLineGripsReshapeTheLine) {
  struct Case {
    const char* name;
    int32_t number;
    sPoint to;
    double x, y, length, offset;
  };
  const Case cases[] = {
      {"a stop dragged behind the start extends the line backwards", 2, {25, -30, 0}, 30, -30, 70, 0},
      {"a stop dragged ahead moves the start up to it", 2, {25, 20, 0}, 30, 20, 20, 0},
      {"the other stop grip does the same", 3, {35, 0, 0}, 30, 0, 40, 0},
      {"the end dragged short of the stop keeps the stop and a marker", 1, {30, -15, 0}, 30, -20, 31, 30},
      {"the end dragged beyond", 1, {30, 60, 0}, 30, -20, 80, 30},
      {"the start moves the line", 0, {0, 0, 0}, 0, 0, 60, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AirportStand* stand = ExampleStand();
    DwgEntityGrip* grip = Grip(stand, c.number == 0 ? -20 : 20, c.number);
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(MoveAirportStandGrip(stand, grip, &c.to), 1);
    ExpectPoint(line_->Location, c.x, c.y);
    EXPECT_NEAR(line_->Length, c.length, 1e-9);
    EXPECT_NEAR(stop_->Offset, c.offset, 1e-9);
    EXPECT_NEAR(line_->Angle, kHalfPi, 1e-9);
    Drop(stand);
  }
}

// A projection just ahead of the start (half a unit) is ahead all the same:
// the stop takes that offset, and the start moves up only to the nearer
// stop, 0.2 along.
TEST_F(StandEditingTest, AStopDraggedJustAheadOfTheStartMovesTheStartToTheNearestStop) {
  AirportStand* stand = ExampleStand();
  AirportStandStopPoint* nearer = AddStopPoint(line_, 0.2);
  DwgEntityGrip* grip = Grip(stand, 20, 2);
  ASSERT_NE(grip, nullptr);
  const sPoint to{25, -19.5, 0};
  EXPECT_EQ(MoveAirportStandGrip(stand, grip, &to), 1);
  ExpectPoint(line_->Location, 30, -19.8);
  EXPECT_NEAR(line_->Length, 59.8, 1e-9);
  EXPECT_NEAR(stop_->Offset, 0.3, 1e-9);
  EXPECT_NEAR(nearer->Offset, 0.0, 1e-9);
  Drop(stand);
}

// Two numbers a stop point: with stops at 30 and 50 the second stop's grips
// are 4 and 5. Dragged to a projection 40 along, it takes offset 40; the
// start then moves up to the first stop, 30 along.
TEST_F(StandEditingTest, EachStopPointTakesTheNextTwoGripNumbers) {
  for (const int32_t number : {4, 5}) {
    SCOPED_TRACE(number);
    AirportStand* stand = ExampleStand();
    AirportStandStopPoint* second = AddStopPoint(line_, 50);
    DwgEntityGrip* grip = Grip(stand, 20, number);
    ASSERT_NE(grip, nullptr);
    const sPoint to{25, 20, 0};
    EXPECT_EQ(MoveAirportStandGrip(stand, grip, &to), 1);
    ExpectPoint(line_->Location, 30, 10);
    EXPECT_NEAR(line_->Length, 30, 1e-9);
    EXPECT_NEAR(stop_->Offset, 0, 1e-9);
    EXPECT_NEAR(second->Offset, 10, 1e-9);
    Drop(stand);
  }
}

TEST_F(StandEditingTest, StandBridgeLegAndServiceGripsMoveTheirItems) {
  AirportStand* stand = ExampleStand();
  auto* bridge = static_cast<AirportStandBoardingBridge*>(stand->Bridges.Head);
  // The stand grip carries everything on it.
  const sPoint to{10, 5, 0};
  EXPECT_EQ(MoveAirportStandGrip(stand, Grip(stand, 0, 0), &to), 1);
  ExpectPoint(stand->Location, 10, 5);
  ExpectPoint(bridge->Location, 10, 5);
  ExpectPoint(service_->Location, 50, 15);
  ExpectPoint(line_->Location, 40, -15);
  // A service grip moves its service alone.
  const sPoint there{0, 50, 0};
  MoveAirportStandGrip(stand, Grip(stand, -30, 0), &there);
  ExpectPoint(service_->Location, 0, 50);
  // A bridge grip moves the bridge's base.
  const sPoint base{12, 5, 0};
  MoveAirportStandGrip(stand, Grip(stand, -10, 0), &base);
  ExpectPoint(bridge->Location, 12, 5);
  // A leg grip aims its slot at the point.
  const BoardingBridgeLegPose before = bridge->Poses[1];
  const sPoint aim{bridge->Poses[0].RotundaPoint.x + 5, bridge->Poses[0].RotundaPoint.y + 10, 0};
  MoveAirportStandGrip(stand, Grip(stand, 11, 1), &aim);
  EXPECT_GT(std::fabs(bridge->Poses[1].Angle - before.Angle), 0.1);
  // The second leg starts at the first one's end, (16, 5), facing east; the
  // point 5 m east and 10 m north lies within its turn of 90 degrees either
  // way and its reach of 10 m to 25 m, so the leg ends on it.
  ExpectPoint(bridge->Poses[0].RotundaPoint, 16, 5);
  EXPECT_NEAR(bridge->Poses[1].HorizontalAngle, std::atan2(10.0, 5.0), 1e-12);
  EXPECT_NEAR(bridge->Poses[1].Length, std::sqrt(125.0), 1e-9);
  ExpectPoint(bridge->Poses[1].RotundaPoint, 21, 15);
  // 40 m away at 120 degrees: the leg turns only to 90 degrees and reaches
  // out to its 25 m.
  const sPoint far{16 + 40 * std::cos(2 * kPi / 3), 5 + 40 * std::sin(2 * kPi / 3), 0};
  MoveAirportStandGrip(stand, Grip(stand, 11, 1), &far);
  EXPECT_NEAR(bridge->Poses[1].HorizontalAngle, kHalfPi, 1e-12);
  EXPECT_NEAR(bridge->Poses[1].Length, 25, 1e-9);
  ExpectPoint(bridge->Poses[1].RotundaPoint, 16, 30);
}

TEST_F(StandEditingTest, GripMovesAreReportedUnlessTheStandIsADragCopy) {
  AirportStand* stand = ExampleStand();
  const sPoint to{25, -30, 0};
  services_.altDown = true;
  MoveAirportStandGrip(stand, Grip(stand, 20, 2), &to);
  services_.altDown = false;
  ASSERT_EQ(record_.GripEvents.size(), 1u);
  const std::vector<std::pair<std::u16string, std::u16string>> expected = {
      {u"ORV.GRIPTYPE", u"GripMove"},
      {u"ORV.MENUKEYDOWN", u"true"},
      {u"ORV.CONTROLKEYDOWN", u"false"},
      {u"ORV.GRIPNAME", u"AdjustStopCentreLine"},
      {u"ORV.OBJECTTYPE", u"BordingBridge"}};
  EXPECT_EQ(record_.GripEvents[0], expected);
  stand->HostData.IsDragging = 1;
  MoveAirportStandGrip(stand, Grip(stand, 20, 2), &to);
  stand->HostData.IsDragging = 0;
  EXPECT_EQ(record_.GripEvents.size(), 1u);
}

// ---------------------------------------------------------------------------
// Transforms

TEST_F(StandEditingTest, RotatingTurnsEverythingPlacedAndKeepsRelativeItems) {
  AirportStand* stand = ExampleStand();
  auto* bridge = static_cast<AirportStandBoardingBridge*>(stand->Bridges.Head);
  stand->Location = {1, 0, 0};
  const double cill = bridge->CillAngle;
  const BoardingBridgeLegPose slot = bridge->Poses[2];
  const sPoint origin{0, 0, 0};
  EXPECT_EQ(RotateAirportStand(stand, &origin, kHalfPi), 1);
  ExpectPoint(stand->Location, 0, 1);
  EXPECT_NEAR(bridge->CillAngle, cill + kHalfPi, 1e-9);
  EXPECT_NEAR(std::remainder(bridge->Poses[2].Angle - slot.Angle - kHalfPi, 2 * kPi), 0, 1e-9);
  ExpectPoint(bridge->Poses[2].RotundaPoint, -slot.RotundaPoint.y, slot.RotundaPoint.x);
  ExpectPoint(service_->Location, -10, 40);
  ExpectPoint(line_->Location, 20, 30);
  EXPECT_NEAR(std::remainder(line_->Angle - kPi, 2 * kPi), 0, 1e-9);
  EXPECT_NEAR(stop_->Offset, 30, 1e-12);
  EXPECT_EQ(record_.ControlKind, 1);
  const sPoint from{0, 0, 0}, to{10, 5, 0};
  EXPECT_EQ(MoveAirportStand(stand, &from, &to), 1);
  ExpectPoint(stand->Location, 10, 6);
  ExpectPoint(service_->Location, 0, 45);
  EXPECT_NEAR(std::remainder(line_->Angle - kPi, 2 * kPi), 0, 1e-9);
  EXPECT_EQ(record_.ControlCalls, 2);
}

// ---------------------------------------------------------------------------
// Commands

TEST_F(StandEditingTest, StartingCommandsTakesTheStepOfEach) {
  struct Case {
    int32_t sub;
    int32_t explorer;
    int32_t result;
    std::vector<std::u16string> dialogs;
  };
  const Case cases[] = {
      {6000, 5, 5, {u"explore"}}, {6001, 0, 1, {}}, {6002, 0, 1, {}}, {6004, 0, 7, {u"edit 1"}},
  };
  AirportStand* stand = NewStand();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sub);
    record_.Dialogs.clear();
    record_.ExplorerAnswer = c.explorer;
    EXPECT_EQ(StartBoardingBridgeCommand(settings_, stand, c.sub, nullptr), c.result);
    EXPECT_EQ(record_.Dialogs, c.dialogs);
  }
  // Any other step goes to the interactive command with the stand.
  record_.InteractiveAnswer = 3;
  EXPECT_EQ(StartBoardingBridgeCommand(settings_, stand, 6009, nullptr), 3);
  EXPECT_EQ(record_.Started, std::vector<int32_t>{6009});
}

TEST_F(StandEditingTest, ANewStandIsKeptOnlyWhenTheInteractiveCommandTakesIt) {
  struct Case {
    const char* name;
    int32_t dialog;
    int32_t interactive;
    int32_t result;
    bool kept;
    bool posted;
  };
  const Case cases[] = {
      {"cancelled in its dialog", 0, 1, 0, false, false},
      {"no interactive extension", 1, kStatusNotAvailable, kStatusNotAvailable, false, false},
      {"placed", 1, 1, 1, true, true},
      {"placing goes on", 1, 3, 3, true, true},
      {"the interactive command refuses", 1, -1, -1, true, true},
  };
  BoardingBridgeDefinition* definition = NewDefinition({{0, 4}});
  CopyTosChar(kFile, __LINE__, &definition->Name, u"Example Bridge");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record_.DialogAnswer = c.dialog;
    record_.InteractiveAnswer = c.interactive;
    record_.CreationEvents = 0;
    record_.Started.clear();
    const int32_t before = static_cast<int32_t>(CountLListElements(&settings_->Objects));
    EXPECT_EQ(StartBoardingBridgeCommand(settings_, nullptr, 6003, definition), c.result);
    // A stand its dialog accepted is handed to the interactive command as a new stand.
    EXPECT_EQ(record_.Started, c.dialog == 1 ? std::vector<int32_t>{6003} : std::vector<int32_t>{});
    const int32_t after = static_cast<int32_t>(CountLListElements(&settings_->Objects));
    EXPECT_EQ(after - before, c.kept ? 1 : 0);
    EXPECT_EQ(record_.CreationEvents, c.posted ? 1 : 0);
    if (c.posted) {
      const std::vector<std::pair<std::u16string, std::u16string>> expected = {{u"ORV.STANDARD", u"Example Bridge"},
                                                                               {u"ORV.OBJTYPE", u"BoardingBridge"}};
      EXPECT_EQ(record_.CreationEvent, expected);
    }
    if (c.kept) stands_.push_back(static_cast<AirportStand*>(settings_->Objects.Tail));
  }
}

TEST_F(StandEditingTest, TheFirstStandChecksTheScaleAndTheViewAgainstFiftyMetres) {
  struct Case {
    const char* name;
    int32_t unit;  // 12 metres, 10 millimetres
    double view;
    std::vector<int32_t> prompts;
  };
  const Case cases[] = {
      {"metres, a view of 6 km: the bridge is small", 12, 6000, {10038}},
      {"metres, a view of 4 km", 12, 4000, {}},
      {"metres, a view of 60 m: the bridge is large", 12, 60, {10039}},
      {"millimetres, a view of 4 km", 10, 4000000, {}},
      {"millimetres, a view of 6 km", 10, 6000000, {10038}},
      // The edges: a hundredth of the view above 50 m, two thirds of it
      // below 50 m.
      {"metres, a view of 5 km: a hundredth is 50 m, not above", 12, 5000, {}},
      {"metres, a view of 5001 m: a hundredth is 50.01 m", 12, 5001, {10038}},
      {"millimetres, a view of 5000.1 m: a hundredth is 50.001 m", 10, 5000100, {10038}},
      {"metres, a view of 75 m: two thirds are 50 m, not below", 12, 75, {}},
      {"metres, a view of 74.9 m: two thirds are 49.93 m", 12, 74.9, {10039}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings_->AutoCheckScale = 1;
    settings_->PromptScale = 1;
    record_.ConfirmPrompts.clear();
    record_.ScaleChecks = 0;
    record_.ViewHeight = c.view;
    ScalingUnitDetails* unit = nullptr;
    ASSERT_EQ(FindScalingUnitFromID(c.unit, &unit), 1);
    settings_->DrawingUnits = unit;
    AirportStand* stand = nullptr;
    EXPECT_EQ(CreateAirportStandInDrawing(nullptr, 1, &stand), 1);
    ASSERT_NE(stand, nullptr);
    EXPECT_EQ(record_.ConfirmPrompts, c.prompts);
    EXPECT_EQ(record_.ScaleChecks, 1);
    // The second stand of the drawing asks no more about the drawing.
    AirportStand* second = nullptr;
    EXPECT_EQ(CreateAirportStandInDrawing(nullptr, 0, &second), 1);
    EXPECT_EQ(record_.ScaleChecks, 1);
    DropAirportStand(&second);
    DropAirportStand(&stand);
  }
  // The question for a bridge small against the view says so.
  char16_t text[256];
  ASSERT_EQ(GetQZCoreString(10038, text, sizeof text, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_NE(std::u16string(text).find(u"very small in comparison"), std::u16string::npos);
  // A scale check that is not answered with 1 gives its answer, no stand.
  record_.ScaleAnswer = -1;
  AirportStand* stand = nullptr;
  EXPECT_EQ(CreateAirportStandInDrawing(nullptr, 1, &stand), -1);
  EXPECT_EQ(stand, nullptr);
}

TEST_F(StandEditingTest, PrepareStepsRefuseWithoutTheItemsTheyNeed) {
  AirportStand* stand = NewStand();
  for (const int32_t command : {6008, 6009, 6010, 6012, 6013, 6014, 6015, 6017, 9999}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(Prepare(stand, command), -1);
  }
  for (const int32_t command : {6001, 6002, 6006, 6007}) EXPECT_EQ(Prepare(stand, command), 1) << command;
  EXPECT_TRUE(record_.Dialogs.empty());
}

TEST_F(StandEditingTest, ACancelledDialogFreesItsTemplates) {
  AirportStand* stand = ExampleStand();
  StandCommandState& state = data_.Stand;
  struct Case {
    int32_t command;
    std::u16string dialog;
    std::vector<void**> templates;
  };
  const Case cases[] = {
      {6005, u"line", {reinterpret_cast<void**>(&state.LineTemplate), reinterpret_cast<void**>(&state.StopTemplate)}},
      {6009, u"stop", {reinterpret_cast<void**>(&state.StopTemplate)}},
      {6016, u"service", {reinterpret_cast<void**>(&state.ServiceTemplate)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    record_.Dialogs.clear();
    record_.DialogAnswer = 0;
    EXPECT_EQ(Prepare(stand, c.command), 0);
    EXPECT_EQ(record_.Dialogs, std::vector<std::u16string>{c.dialog});
    for (void** field : c.templates) EXPECT_EQ(*field, nullptr);
    record_.DialogAnswer = 1;
    EXPECT_EQ(Prepare(stand, c.command), 1);
    for (void** field : c.templates) EXPECT_NE(*field, nullptr);
  }
  EXPECT_EQ(TidyUpAirportStandCommand(&data_), 1);
  EXPECT_EQ(state.LineTemplate, nullptr);
  EXPECT_EQ(state.StopTemplate, nullptr);
  EXPECT_EQ(state.ServiceTemplate, nullptr);
}

TEST_F(StandEditingTest, ANewBridgeTakesTheChosenDefinitionAsThePoolDefault) {
  AirportStand* stand = NewStand();
  // No default in the settings: the explorer chooses; without a choice -1.
  record_.ExplorerAnswer = 0;
  EXPECT_EQ(Prepare(stand, 6011), -1);
  // The pool's first definition is its default until another is chosen.
  BoardingBridgeDefinition* first = NewDefinition({{0, 4}});
  ASSERT_EQ(settings_->BoardingBridgePool->DefaultDefinition, first);
  BoardingBridgeDefinition* chosen = NewDefinition({{0, 4}, {kLegCabBuffer, 3, 0, {}, {}, 1}});
  record_.Explored = chosen;
  record_.ExplorerAnswer = 1;
  EXPECT_EQ(Prepare(stand, 6011), 1);
  EXPECT_EQ(settings_->BoardingBridgePool->DefaultDefinition, chosen);
  EXPECT_EQ(Apply(stand, 6011, {5, 6, 0}), -1);
  ASSERT_EQ(CountLListElements(&stand->Bridges), 1);
  auto* bridge = static_cast<AirportStandBoardingBridge*>(stand->Bridges.Head);
  ExpectPoint(bridge->Location, 5, 6);
  EXPECT_EQ(CountLListElements(&bridge->Definition.Legs), 2);
  EXPECT_EQ(Prepare(stand, 6013), 1);
  EXPECT_EQ(Apply(stand, 6013, {4, 6, 0}), -1);
  EXPECT_EQ(stand->Bridges.Head, nullptr);
}

TEST_F(StandEditingTest, ANewLineRunsFromTheEndNearerTheOrigin) {
  AirportStand* stand = NewStand();
  struct Case {
    sPoint base, cursor;
    double x, y, length;
  };
  const Case cases[] = {
      {{10, 0, 0}, {40, 0, 0}, 10, 0, 30},
      {{40, 0, 0}, {10, 0, 0}, 10, 0, 30},
      {{10, 0, 0}, {10.2, 0, 0}, 10, 0, 1},  // at least one marker long
  };
  for (const Case& c : cases) {
    data_.BasePoint = c.base;
    ASSERT_EQ(Prepare(stand, 6005), 1);
    EXPECT_EQ(Apply(stand, 6006, c.cursor), 1);
    auto* line = static_cast<AirportStandCentreLine*>(stand->CentreLines.Tail);
    ExpectPoint(line->Location, c.x, c.y);
    EXPECT_NEAR(line->Length, c.length, 1e-9);
    EXPECT_EQ(CountLListElements(&line->StopPoints), 1);
  }
  // Line numbers run on.
  EXPECT_EQ(static_cast<AirportStandCentreLine*>(stand->CentreLines.Tail)->UniqueID, 3);
  // Without templates the line dialog decides; Cancel takes the line away.
  record_.DialogAnswer = 0;
  const sPoint a{0, 50, 0}, b{0, 80, 0};
  EXPECT_EQ(AddStandCentreLine(stand, &a, &b, nullptr, nullptr), 0);
  EXPECT_EQ(CountLListElements(&stand->CentreLines), 3);
}

TEST_F(StandEditingTest, StopPointsAreAddedAndRemovedAlongTheNearestLine) {
  AirportStand* stand = ExampleStand();
  ASSERT_EQ(Prepare(stand, 6009), 1);
  // Behind the start: the line grows backwards and the new stop stands at 0.
  EXPECT_EQ(Apply(stand, 6009, {28, -30, 0}), -1);
  ExpectPoint(line_->Location, 30, -30);
  EXPECT_NEAR(line_->Length, 70, 1e-9);
  EXPECT_NEAR(stop_->Offset, 40, 1e-9);
  auto* added = static_cast<AirportStandStopPoint*>(line_->StopPoints.Tail);
  EXPECT_NEAR(added->Offset, 0, 1e-9);
  EXPECT_EQ(added->UniqueID, 2);
  // Beyond the end: the line reaches the new stop and a marker.
  EXPECT_EQ(Apply(stand, 6009, {31, 45, 0}), -1);
  EXPECT_NEAR(line_->Length, 76, 1e-9);
  // Removing the first stop moves the start up to the next.
  EXPECT_EQ(Apply(stand, 6010, {30, -30, 0}), -1);
  ExpectPoint(line_->Location, 30, 10);
  EXPECT_NEAR(stop_->Offset, 0, 1e-9);
  // Removing stops down to the last removes the line.
  EXPECT_EQ(Apply(stand, 6010, {30, 45, 0}), -1);
  EXPECT_EQ(Apply(stand, 6010, {30, 10, 0}), -1);
  EXPECT_EQ(stand->CentreLines.Head, nullptr);
  EXPECT_EQ(Prepare(stand, 6010), -1);
}

// The line removed is the one whose segment, not whose infinite line, passes
// nearest the cursor: (60, 0) lies on the line through the east-running
// line A, 50 m beyond its end, but 11.2 m from the start of the north-running
// line B.
TEST_F(StandEditingTest, DeletingAStandLineTakesTheSegmentNearestTheCursor) {
  AirportStand* stand = NewStand();
  AirportStandCentreLine* a = AddCentreLine(stand, {0, 0, 0}, 0, 10);
  AddCentreLine(stand, {50, 5, 0}, kHalfPi, 10);
  ASSERT_EQ(Prepare(stand, 6008), 1);
  EXPECT_EQ(Apply(stand, 6008, {60, 0, 0}), 1);
  ASSERT_EQ(CountLListElements(&stand->CentreLines), 1);
  EXPECT_EQ(stand->CentreLines.Head, a);
}

TEST_F(StandEditingTest, ServicesAreNumberedAndRemovedNearestFirst) {
  AirportStand* stand = ExampleStand();
  ASSERT_EQ(Prepare(stand, 6016), 1);
  data_.Stand.ServiceTemplate->MaxDistance = Metres(20);
  EXPECT_EQ(Apply(stand, 6016, {-5, -5, 0}), -1);
  auto* added = static_cast<AirportStandService*>(stand->Services.Tail);
  EXPECT_EQ(added->UniqueID, 2);
  EXPECT_EQ(added->MaxDistance, Metres(20));
  ExpectPoint(added->Location, -5, -5);
  EXPECT_EQ(Apply(stand, 6017, {39, 9, 0}), -1);
  EXPECT_EQ(stand->Services.Head, added);
  EXPECT_EQ(Apply(stand, 6017, {0, 0, 0}), -1);
  EXPECT_EQ(Prepare(stand, 6017), -1);
}

// Adding a stop point or a service answers -1 whatever happens; one that
// cannot be made adds nothing and leaves the line as it was.
TEST_F(StandEditingTest, AStopPointOrServiceThatCannotBeMadeAddsNothing) {
  static int32_t failing = 0;
  struct Row {
    const char* name;
    int32_t command;
    int32_t structId;
    sPoint at;
  } rows[] = {
      {"a stop point behind the line's start", 6009, kStructIdAirportStandStopPoint, {28, -30, 0}},
      {"a service", 6016, kStructIdAirportStandService, {-5, -5, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AirportStand* stand = ExampleStand();
    ASSERT_EQ(Prepare(stand, row.command), 1);
    failing = row.structId;
    SetAllocationFailureHook([](int32_t structId, int32_t) { return structId == failing; });
    const int32_t result = Apply(stand, row.command, row.at);
    SetAllocationFailureHook(nullptr);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(CountLListElements(&stand->Services), 1);
    EXPECT_EQ(stand->Services.Head, service_);
    EXPECT_EQ(CountLListElements(&line_->StopPoints), 1);
    EXPECT_EQ(line_->StopPoints.Head, stop_);
    ExpectPoint(line_->Location, 30, -20);
    EXPECT_NEAR(line_->Length, 60, 1e-9);
    EXPECT_NEAR(stop_->Offset, 30, 1e-9);
  }
}

TEST_F(StandEditingTest, AircraftAreDockedAtTheNearestStopPointAndUndockedByTheirOutline) {
  library_builder::Library library;
  const std::vector<VertexPoint> body = {
      {Metres(-20), 0, 0}, {Metres(5), Metres(2), 0}, {Metres(20), 0, 0}, {Metres(5), Metres(-2), 0}};
  const library_builder::Aircraft aircraft = library_builder::AddAircraft(library.get(), body);
  StoreSlot<slot::SelectVehicle>(Settings, ChooseVehicle);
  AirportStand* stand = ExampleStand();
  // No vehicle chosen: the selection's answer.
  chosenVehicle = {};
  EXPECT_EQ(Prepare(stand, 6014), -1);
  EXPECT_EQ(data_.Stand.AircraftTemplate, nullptr);
  chosenVehicle = VehicleSelection{library.get(), aircraft.Vehicle->General.ID};
  StoreSlot<slot::ShowDockAircraftDialog>(
      Settings, +[](WindowHandle, AirportStandAircraft*, AirportStand*) { return Dialog(u"dock"); });
  record_.DialogAnswer = 0;
  EXPECT_EQ(Prepare(stand, 6014), 0);
  EXPECT_EQ(data_.Stand.AircraftTemplate, nullptr);
  record_.DialogAnswer = 1;
  ASSERT_EQ(Prepare(stand, 6014), 1);
  ASSERT_NE(data_.Stand.AircraftTemplate, nullptr);
  EXPECT_EQ(Prepare(stand, 6015), -1);
  EXPECT_EQ(Apply(stand, 6014, {31, 12, 0}), -1);
  ASSERT_EQ(CountLListElements(&stop_->Aircraft), 1);
  EXPECT_EQ(Prepare(stand, 6015), 1);
  // A click far from every outline still takes the nearest aircraft.
  EXPECT_EQ(Apply(stand, 6015, {200, 200, 0}), -1);
  EXPECT_EQ(stop_->Aircraft.Head, nullptr);
  chosenVehicle = {};
}

TEST_F(StandEditingTest, AStopLineNeedsTwoPickedPoints) {
  AirportStand* stand = NewStand();
  auto* first = AllocateRecord<FollowPts>(kStructIdFollowPts, kFile, __LINE__);
  LinkedList points;
  AddToLList(first, &points);
  first->Point = {10, 0, 0};
  EXPECT_EQ(AddBoardingBridgeStopLine(stand, first), -1);
  auto* second = AllocateRecord<FollowPts>(kStructIdFollowPts, kFile, __LINE__);
  AddToLList(second, &points);
  second->Point = {20, 0, 0};
  // Two points are enough: the first, nearer the origin, starts the line.
  AirportStand* pair = NewStand();
  EXPECT_EQ(AddBoardingBridgeStopLine(pair, first), 1);
  auto* pairLine = static_cast<AirportStandCentreLine*>(pair->CentreLines.Head);
  ASSERT_NE(pairLine, nullptr);
  ExpectPoint(pairLine->Location, 10, 0);
  EXPECT_NEAR(pairLine->Length, 10, 1e-9);
  auto* third = AllocateRecord<FollowPts>(kStructIdFollowPts, kFile, __LINE__);
  AddToLList(third, &points);
  third->Point = {5, 0, 0};
  // The last point is nearer the origin: the last two points make the line.
  EXPECT_EQ(AddBoardingBridgeStopLine(stand, first), 1);
  auto* line = static_cast<AirportStandCentreLine*>(stand->CentreLines.Head);
  ASSERT_NE(line, nullptr);
  ExpectPoint(line->Location, 5, 0);
  EXPECT_NEAR(line->Length, 15, 1e-9);
  ReleaseListMemory(points.Head, nullptr, kFile, __LINE__);
  // The first and the last point both 10 m from the origin: the first is not
  // nearer, so the last two, (0, 20) and (10, 0), make the line; it starts at
  // (10, 0), the nearer of the two, and runs sqrt(500) m towards (0, 20).
  LinkedList tie;
  for (const sPoint& p : {sPoint{-10, 0, 0}, sPoint{0, 20, 0}, sPoint{10, 0, 0}}) {
    auto* picked = AllocateRecord<FollowPts>(kStructIdFollowPts, kFile, __LINE__);
    picked->Point = p;
    AddToLList(picked, &tie);
  }
  AirportStand* even = NewStand();
  EXPECT_EQ(AddBoardingBridgeStopLine(even, static_cast<FollowPts*>(tie.Head)), 1);
  auto* evenLine = static_cast<AirportStandCentreLine*>(even->CentreLines.Head);
  ASSERT_NE(evenLine, nullptr);
  ExpectPoint(evenLine->Location, 10, 0);
  EXPECT_NEAR(evenLine->Angle, std::atan2(20.0, -10.0), 1e-12);
  EXPECT_NEAR(evenLine->Length, std::sqrt(500.0), 1e-9);
  ReleaseListMemory(tie.Head, nullptr, kFile, __LINE__);
}

TEST_F(StandEditingTest, UniqueNamesSkipTakenNamesInAnyCase) {
  AirportStand* stand = NewStand();
  AirportStandCentreLine* a = AddCentreLine(stand, {}, 0, 1);
  AirportStandCentreLine* b = AddCentreLine(stand, {}, 0, 1);
  CopyTosChar(kFile, __LINE__, &a->Name, u"Stand 1");
  CopyTosChar(kFile, __LINE__, &b->Name, u"STAND 2");
  char16_t name[64] = {};
  EXPECT_EQ(GetUniqueName(a, 10892, name, 64), 3);
  EXPECT_EQ(std::u16string(name), u"Stand 3");
  EXPECT_EQ(GetUniqueName(nullptr, 10892, name, 64), 1);
  EXPECT_EQ(std::u16string(name), u"Stand 1");
  // The name is cut to the room given.
  char16_t small[4] = {u'x', u'x', u'x', u'x'};
  GetUniqueName(nullptr, 10892, small, 4);
  EXPECT_EQ(std::u16string(small), u"Sta");
}

// ---------------------------------------------------------------------------
// The kind

TEST_F(StandEditingTest, TheStandKindAnswersForStandsOnly) {
  DwgExternalEntityFunctions* byWrapper = FindExternalFuncFromID(902);
  DwgExternalEntityFunctions* byRecord = FindExternalFuncFromID(kStructIdAirportStand);
  ASSERT_NE(byWrapper, nullptr);
  EXPECT_EQ(byWrapper, byRecord);
  EXPECT_EQ(byWrapper->NameMessageID, 10781);
  AirportStand* stand = ExampleStand();
  stand->Location = {3, 4, 0};
  const auto linked = reinterpret_cast<IsLinkedToHandlerFn>(byWrapper->IsLinkedToFunc);
  EXPECT_EQ(linked(stand, nullptr), 1);
  EXPECT_EQ(linked(line_, nullptr), -1);
  EXPECT_EQ(linked(nullptr, nullptr), -1);
  sPoint base{};
  const auto basePoint = reinterpret_cast<BasePointHandlerFn>(byWrapper->BasePointFunc);
  EXPECT_EQ(basePoint(stand, &base), 1);
  ExpectPoint(base, 3, 4);
  EXPECT_EQ(basePoint(line_, &base), -1);
  EXPECT_EQ(reinterpret_cast<GripEditStoppedHandlerFn>(byWrapper->GripEditStoppedFunc)(), 1);
  const auto define = reinterpret_cast<DefineGripsHandlerFn>(byWrapper->DefineGripsFunc);
  EXPECT_EQ(define(service_, 0.0, nullptr), -1);
  const auto transform = reinterpret_cast<TransformHandlerFn>(byWrapper->TransformFunc);
  EXPECT_EQ(transform(line_, nullptr), -1);
}

// The stand kind fills drop, clone, the seven draw entries, the link test,
// base point, transform, the two grip entries and the explodable answer;
// nothing lists a stand, and it takes no hook of the extension.
TEST_F(StandEditingTest, TheStandKindFillsNoListOrHookEntry) {
  const DwgExternalEntityFunctions* kind = FindExternalFuncFromID(902);
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->DwgStructID, 902);
  EXPECT_EQ(kind->CoreStructID, 1420);
  const struct {
    const char* name;
    EntityHandlerFn entry;
    bool filled;
  } entries[] = {
      {"drop", kind->DropFunc, true},
      {"clone", kind->CloneFunc, true},
      {"DXF out", kind->DxfOutFunc, true},
      {"extents", kind->ExtentsFunc, true},
      {"draw 3", kind->DrawFunc3, true},
      {"draw 4", kind->DrawFunc4, true},
      {"draw 5", kind->DrawFunc5, true},
      {"identify used", kind->IdentifyUsedFunc, true},
      {"explode", kind->ExplodeFunc, true},
      {"element layer name", kind->ElementLayerNameFunc, false},
      {"quit", kind->QuitFunc, false},
      {"list", kind->ListFunc, false},
      {"command ended", kind->CommandEndedFunc, false},
      {"link test", kind->IsLinkedToFunc, true},
      {"controlling object changed", kind->ControllingObjectChangedFunc, false},
      {"base point", kind->BasePointFunc, true},
      {"transform", kind->TransformFunc, true},
      {"define grips", kind->DefineGripsFunc, true},
      {"move grip", kind->MoveGripFunc, true},
      {"grip status", kind->GripStatusFunc, false},
      {"explodable", kind->GripEditStoppedFunc, true},
      {"update info dialogs", kind->UpdateInfoDialogsFunc, false},
      {"drawing hook", kind->DrawingHook1, false},
      {"drawing opened", kind->DrawingOpenedFunc, false},
      {"drawing closing", kind->DrawingClosingFunc, false},
      {"drawing saved", kind->DrawingSavedFunc1, false},
      {"drawing saved as", kind->DrawingSavedFunc2, false},
  };
  for (const auto& e : entries) EXPECT_EQ(e.entry != nullptr, e.filled) << e.name;
}

TEST_F(StandEditingTest, ClonesOfPlacementCarryTheDragFlags) {
  DwgEntityDrawing* drawing = NewDwgDrawing(1);
  ASSERT_NE(drawing, nullptr);
  DwgEntityView* world = WorldViewPtr(drawing);
  AirportStand* stand = nullptr;
  ASSERT_EQ(CreateAirportStand(0, AttachDrawingSettings(drawing), &stand), 1);
  AddCentreLine(stand, {30, -20, 0}, kHalfPi, 60);
  DwgExternalEntity* source = NewDwgExternalEntity(world, kStructIdDwgEntitySweptonAirportStand);
  source->EngineRecord = stand;
  stand->HostData.WrapperEntity = source;
  struct Case {
    int32_t mode;
    uint8_t dragging;
  };
  for (const Case c : {Case{0, 0}, Case{1234, 0}, Case{1, 1}, Case{5, 1}}) {
    SCOPED_TRACE(c.mode);
    auto* copy = static_cast<DwgExternalEntity*>(CloneDrawingEntity(drawing, world, source, c.mode));
    ASSERT_NE(copy, nullptr);
    auto* cloned = static_cast<AirportStand*>(copy->EngineRecord);
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(cloned, stand);
    EXPECT_EQ(cloned->HostData.IsDragging, c.dragging);
    EXPECT_EQ(cloned->HostData.WrapperEntity, copy);
    EXPECT_EQ(CountLListElements(&cloned->CentreLines), 1);
    EXPECT_EQ(stand->HostData.WrapperEntity, source);
  }
  // A wrapper of another kind is refused.
  DwgExternalEntityFunctions* kind = FindExternalFuncFromID(902);
  DwgExternalEntity* other = NewDwgExternalEntity(world, kStructIdDwgEntitySweptonPath);
  EXPECT_EQ(CallEntityHandler<CloneHandlerFn>(kind->CloneFunc, other, source, 0), -1);
  EXPECT_EQ(CallEntityHandler<DropHandlerFn>(kind->DropFunc, other), -1);
  DropDwgDrawing(&drawing);
}

}  // namespace
