// Selection and input of the extension: keyword positions, the current
// selection as the engine reads it, picks of lines to follow and the follow
// points they give, and the follow command run through the host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "ExtensionFixture.h"
#include "FollowPts.h"
#include "SpineVehicle.h"
#include "host/krx/KRX_Input.h"
#include "host/krx/KRX_ObjectOps.h"
#include "kovex/host.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"
#include "kovex/kved.h"

namespace {

using extension_test::Calls;
using extension_test::ExtensionTest;
using extension_test::SlotDouble;

int32_t MessageDouble(int32_t id) {
  Calls().push_back("Message " + std::to_string(id));
  return 1;
}

std::vector<FollowPts> Nodes(const LinkedList& list) {
  std::vector<FollowPts> nodes;
  for (auto* node = static_cast<const FollowPts*>(list.Head); node; node = NextFollowPts(node)) nodes.push_back(*node);
  return nodes;
}

TEST(FindOptionTest, KeywordsArePlacedByTheirWholeWord) {
  const struct {
    const char16_t* Options;
    const char16_t* Value;
    int32_t Result, Option;
  } cases[] = {
      {u"Alpha Beta _Alpha Beta", u"Beta", 1, 2},
      {u"Alpha Beta _Alpha Beta", u"Alpha", 1, 1},
      {u"Alpha Beta _Alpha Beta", u"Gamma", -1, 0},
      {u"Eins Zwei _One Two", u"Two", 1, 2},
      {u"AlphaBeta Gamma", u"Beta", -1, 0},  // no keyword of its own
      {u"AlphaBeta Beta", u"Beta", 1, 2},
      {u"Alpha  Beta", u"Beta", 1, 2},
      {u"", u"Beta", -1, 0},
      {u"Alpha", u"", -1, 0},
  };
  for (const auto& c : cases) {
    int32_t option = 99;
    EXPECT_EQ(FindOption(c.Options, c.Value, &option), c.Result)
        << testing_support::U8(c.Options) << " / " << testing_support::U8(c.Value);
    EXPECT_EQ(option, c.Option) << testing_support::U8(c.Options) << " / " << testing_support::U8(c.Value);
  }
}

class SelectionInputTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    kovex::SetView({25, 25}, 60);
  }
  void TearDown() override {
    ReleaseFollowPoints(&points_);
    ExtensionTest::TearDown();
  }
  KvDbObjectId Add(KvDbEntity* entity) {
    KvDbObjectId id;
    EXPECT_EQ(InsertEntityIntoModelSpaceAndClose(Drawing(), entity, id), 0);
    return id;
  }
  // Picks a line to follow as the line drives do (prompt 414, error 415).
  int32_t PickLine(PathHeader** pickedPath = nullptr) {
    int32_t option = 0;
    sPoint picked{};
    return UserSelectObjectToFollow(0, 0, nullptr, 414, 415, &option, &points_, &picked, pickedPath, nullptr,
                                    nullptr);
  }
  LinkedList points_;
  SlotDouble message_{slot::DisplayCADResourceIDText, MessageDouble};
};

TEST_F(SelectionInputTest, SeveralSelectedPathsAreRefusedOneIsTaken) {
  PathHeader* first = AddPath();
  PathHeader* second = AddPath();
  PickFirst({first, second});
  PathHeader* path = first;
  EXPECT_EQ(GetCurrentSelectionSetPath(&path), -1);
  EXPECT_EQ(path, nullptr);
  int32_t count = 0;
  EXPECT_EQ(GetCurrentSelectionSetCorvaldCadEntity(0, &count), nullptr);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Calls(), std::vector<std::string>({"Message 341", "Message 409"}));

  PickFirst({second});
  EXPECT_EQ(GetCurrentSelectionSetPath(&path), 1);
  EXPECT_EQ(path, second);
  EXPECT_EQ(GetCurrentSelectionSetCorvaldCadEntity(203, &count), reinterpret_cast<CorvaldCadEntity*>(second));
  EXPECT_EQ(GetCurrentSelectionSetCorvaldCadEntity(1100, &count), nullptr);
  EXPECT_EQ(count, 0);
  PickFirst({});
  EXPECT_EQ(GetCurrentSelectionSetPath(&path), 1);
  EXPECT_EQ(path, nullptr);
}

TEST_F(SelectionInputTest, FiftySelectedPathsLeaveTheLastSlotEmpty) {
  std::vector<PathHeader*> paths;
  for (int32_t i = 0; i < 50; ++i) paths.push_back(AddPath());
  PickFirst(paths);
  PathHeader* slots[50];
  for (PathHeader*& slot : slots) slot = paths.front();
  EXPECT_EQ(GetCurrentSelectionSetMultiplePaths(slots), 1);
  for (int32_t i = 0; i < 49; ++i) EXPECT_EQ(slots[i], paths[i]) << i;
  EXPECT_EQ(slots[49], nullptr);
}

TEST_F(SelectionInputTest, AnObjectBecomesTheGrippedSet) {
  PathHeader* path = AddPath();
  ASSERT_EQ(MakeCurrentSelectionSetEqualCorvaldCadEntity(reinterpret_cast<CorvaldCadEntity*>(path)), 1);
  kv_name gripped = {0, 0}, pickFirst = {0, 0};
  kvedSSGetFirst(gripped, pickFirst);
  int32_t length = 0;
  ASSERT_EQ(kvedSSLength(gripped, length), kKvNormal);
  EXPECT_EQ(length, 1);
  kv_name member, expected;
  kvedSSName(gripped, 0, member);
  EntityName(reinterpret_cast<CorvaldCadEntity*>(path), expected);
  EXPECT_EQ(member[0], expected[0]);
  EXPECT_EQ(member[1], expected[1]);
  EXPECT_EQ(pickFirst[0], 0);
  kvedSSFree(gripped);
  ASSERT_EQ(MakeCurrentSelectionSetEqualCorvaldCadEntity(nullptr), 1);
  kvedSSGetFirst(gripped, pickFirst);
  EXPECT_EQ(gripped[0], 0);
}

TEST_F(SelectionInputTest, PickedCurvesGiveTheirFollowPoints) {
  auto* square = new KvDbPolyline();
  const KvGePoint2d corners[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  for (uint32_t i = 0; i < 4; ++i) square->addVertexAt(i, corners[i]);
  square->setClosed(true);
  Add(square);
  Answer({u"5,0"});
  ASSERT_EQ(PickLine(), 1);
  std::vector<FollowPts> nodes = Nodes(points_);
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_EQ(nodes[3].Closed, 1);
  EXPECT_EQ(nodes[0].Closed, 0);
  EXPECT_EQ(nodes[2].Point.x, 10);

  // A quarter arc anticlockwise round (40, 0): one bulged segment.
  const KvDbObjectId arc = Add(new KvDbArc({40, 0, 0}, 10, 0, std::numbers::pi / 2));
  const double s = 10 * std::sqrt(0.5);
  Answer({u"" + testing_support::U16(std::to_string(40 + s) + "," + std::to_string(s))});
  ASSERT_EQ(PickLine(), 1);
  nodes = Nodes(points_);
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_NEAR(nodes[0].Bulge, std::tan(std::numbers::pi / 8), 1e-12);
  EXPECT_NEAR(nodes[0].Point.x, 50, 1e-9);
  EXPECT_NEAR(nodes[1].Point.y, 10, 1e-9);

  Add(new KvDbLine({0, 30, 0}, {20, 30, 0}));
  Answer({u"10,30"});
  ASSERT_EQ(PickLine(), 1);
  EXPECT_EQ(Nodes(points_).size(), 2u);

  // The same arc given without a pick: chords of at least ten pieces.
  LinkedList chords;
  int32_t curved = 0;
  ASSERT_EQ(ExtractSelectedObjectData(arc, 0, 0, &curved, &chords, 1.0), 1);
  EXPECT_GE(CountFollowPoints(&chords), 11);
  for (const FollowPts& node : Nodes(chords)) EXPECT_NEAR(std::hypot(node.Point.x - 40, node.Point.y), 10, 1e-9);
  ReleaseFollowPoints(&chords);
  EXPECT_EQ(ExtractSelectedObjectData(arc, 0, 1, &curved, &chords, 1.0), -1);
  EXPECT_EQ(curved, 1);
  EXPECT_EQ(chords.Head, nullptr);
}

// A line no drive can follow prints the error text and asks again.
TEST_F(SelectionInputTest, AWrongPickAsksAgain) {
  Add(new KvDbCircle({30, 30, 0}, KvGeVector3d::kZAxis(), 2));
  Add(new KvDbLine({0, 40, 0}, {20, 40, 0}));
  Answer({u"32,30", u"10,40"});
  ASSERT_EQ(PickLine(), 1);
  EXPECT_EQ(Nodes(points_).size(), 2u);
  const std::u16string& transcript = kovex::Transcript();
  const size_t error = transcript.find(u"That object cannot be followed");
  ASSERT_NE(error, std::u16string::npos) << testing_support::U8(transcript);
  EXPECT_NE(transcript.find(u"Select the line to follow: 10,40", error), std::u16string::npos);
  // Cancel and Enter end the pick with 0.
  for (const char16_t* answer : {u"^C", u""}) {
    Answer({answer});
    EXPECT_EQ(PickLine(), 0);
  }
}

// A message text longer than the buffer it is asked into fills the buffer
// and no more, as the user-interface module gives its texts.
int32_t LongTextDouble(int32_t, char16_t* buffer, int32_t chars, const char16_t*, const char16_t*, const char16_t*,
                       const char16_t*) {
  if (!buffer || chars <= 0) return 0;
  for (int32_t i = 0; i < chars - 1; ++i) buffer[i] = u'x';
  buffer[chars - 1] = 0;
  return 1;
}

// A prompt given by its message id holds at most 400 characters of the
// message, however long the message is.
TEST_F(SelectionInputTest, APromptByIdHoldsAtMostFourHundredCharacters) {
  const SlotDouble text{slot::GetString, LongTextDouble};
  kovex::ClearTranscript();
  Answer({u"^C"});
  EXPECT_EQ(PickLine(), 0);
  const std::u16string& transcript = kovex::Transcript();
  EXPECT_NE(transcript.find(std::u16string(400, u'x')), std::u16string::npos) << testing_support::U8(transcript);
  EXPECT_EQ(transcript.find(std::u16string(401, u'x')), std::u16string::npos) << testing_support::U8(transcript);
}

// A pick by DXF class name takes only an object of that class: another
// object brings the error text and the prompt again.
TEST_F(SelectionInputTest, APickByClassNameTakesOnlyThatClass) {
  Add(new KvDbCircle({30, 30, 0}, KvGeVector3d::kZAxis(), 2));
  const KvDbObjectId line = Add(new KvDbLine({0, 40, 0}, {20, 40, 0}));
  kovex::ClearTranscript();
  Answer({u"32,30", u"10,40"});
  CADObjectIdentifier picked{};
  ASSERT_EQ(UserSelectNamedDxfEntity(Drawing(), u"LINE", &picked, u"Pick a line: ", u"Not a line"), 1);
  kv_name want = {0, 0};
  ASSERT_EQ(kvdbGetEntityName(want, line), Kv::eOk);
  EXPECT_NE(picked.Present, 0);
  EXPECT_EQ(std::memcmp(picked.Identity, want, sizeof want), 0);
  const std::u16string& transcript = kovex::Transcript();
  const size_t error = transcript.find(u"Not a line");
  ASSERT_NE(error, std::u16string::npos) << testing_support::U8(transcript);
  EXPECT_NE(transcript.find(u"Pick a line: 10,40", error), std::u16string::npos) << testing_support::U8(transcript);
  // Cancelled: 0; no identifier asked for: 1 at once.
  Answer({u"^C"});
  EXPECT_EQ(UserSelectNamedDxfEntity(Drawing(), u"LINE", &picked, u"Pick a line: ", u"Not a line"), 0);
  kovex::ClearTranscript();
  EXPECT_EQ(UserSelectNamedDxfEntity(Drawing(), u"LINE", nullptr, u"Pick a line: ", u"Not a line"), 1);
  EXPECT_EQ(kovex::Transcript().find(u"Pick a line"), std::u16string::npos);
}

TEST_F(SelectionInputTest, SamplingIsBoundedAndNeedsAStep) {
  const KvDbObjectId huge = Add(new KvDbArc({0, 0, 0}, 1e9, 0, 1));
  LinkedList chords;
  int32_t curved = 0;
  EXPECT_EQ(ExtractSelectedObjectData(huge, 0, 0, &curved, &chords, 1.0), -1);
  EXPECT_EQ(chords.Head, nullptr);
  const KvDbObjectId small = Add(new KvDbArc({0, 0, 0}, 5, 0, 1));
  const int32_t length = Settings->ActiveSystemSettings.FollowSegmentLength;
  Settings->ActiveSystemSettings.FollowSegmentLength = 0;
  EXPECT_EQ(ExtractSelectedObjectData(small, 0, 0, &curved, &chords, 1.0), -1);
  Settings->ActiveSystemSettings.FollowSegmentLength = length;
  EXPECT_EQ(ExtractSelectedObjectData(small, 0, 0, &curved, &chords, 1.0), 1);
  ReleaseFollowPoints(&chords);
}

// A given arc becomes n = max(10, trunc(sweep x radius / step)) chords, the
// step a tenth of the sampling length in drawing units of the drawing's
// scale: 1 m gives 0.1 m, and 0.2 drawing units at two units a metre.
TEST_F(SelectionInputTest, AGivenArcIsCutIntoChordsOfTheSamplingStepAtTheDrawingsScale) {
  DrawingSettings* drawing = CurrentDrawingSettingsPtr();
  ASSERT_NE(drawing, nullptr);
  ASSERT_NE(drawing->DrawingUnits, nullptr);
  ASSERT_EQ(drawing->DrawingUnits->Factor, 1e6);  // metres
  const int32_t length = Settings->ActiveSystemSettings.FollowSegmentLength;
  const double scale = drawing->DrawingUnitsPerMasterUnit;
  Settings->ActiveSystemSettings.FollowSegmentLength = 1000000;
  const struct {
    const char* Case;
    double Radius, Scale;
    int32_t Chords;
  } cases[] = {
      // A quarter turn of radius 10 is 15.708 long.
      {"scale 0 counts as 1: step 0.1", 10, 0, 157},
      {"two units a metre: step 0.2", 10, 2, 78},
      // 0.785 long: seven steps, but never fewer than ten chords.
      {"a short arc", 0.5, 1, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    drawing->DrawingUnitsPerMasterUnit = c.Scale;
    const KvDbObjectId arc = Add(new KvDbArc({40, 0, 0}, c.Radius, 0, std::numbers::pi / 2));
    LinkedList chords;
    int32_t curved = 7;
    ASSERT_EQ(ExtractSelectedObjectData(arc, 0, 0, &curved, &chords, 1.0), 1);
    EXPECT_EQ(curved, 0);
    const std::vector<FollowPts> nodes = Nodes(chords);
    ReleaseFollowPoints(&chords);
    ASSERT_EQ(nodes.size(), static_cast<size_t>(c.Chords) + 1);
    // The second point lies a chord's angle round from the start; the last
    // is the arc's end.
    EXPECT_NEAR(std::atan2(nodes[1].Point.y, nodes[1].Point.x - 40), std::numbers::pi / 2 / c.Chords, 1e-12);
    EXPECT_NEAR(nodes.back().Point.x, 40, 1e-9);
    EXPECT_NEAR(nodes.back().Point.y, c.Radius, 1e-9);
  }
  drawing->DrawingUnitsPerMasterUnit = scale;
  Settings->ActiveSystemSettings.FollowSegmentLength = length;
}

TEST_F(SelectionInputTest, EnterLeavesThePointAsItWas) {
  sPoint point{1, 2, 3};
  int32_t option = 5;
  Answer({u""});
  EXPECT_EQ(UserSelectPoint(u"Here There", u"Point", &option, &point, nullptr), 0);
  EXPECT_EQ(point.x, 1);
  EXPECT_EQ(point.y, 2);
  Answer({u"4,5"});
  EXPECT_EQ(UserSelectPoint(nullptr, u"Point", nullptr, &point, nullptr), 1);
  EXPECT_EQ(point.x, 4);
  EXPECT_EQ(point.y, 5);
  Answer({u"there"});
  EXPECT_EQ(UserSelectPoint(u"Here There", u"Point", &option, &point, nullptr), 1);
  EXPECT_EQ(option, 2);
}

// The main road in the host: the follow command drives the picked vehicle
// along the road line; the new path, selected while the command ran, is not
// selected once it ended (a second drive would take it); picking it gives its
// start and each section's requested point.
TEST_F(SelectionInputTest, FollowCommandDrivesTheVehicleAlongTheRoad) {
  OpenExampleDrawing("road.dxf");
  Answer({u"Rigid truck", u"15,0"});
  Settings->LastCommandResult = 0;
  ASSERT_TRUE(kovex::RunCommand(u"DriveFollow"));
  EXPECT_FALSE(kovex::ScriptFailed());
  EXPECT_EQ(Settings->LastCommandResult, 1);

  kv_name gripped = {0, 0}, pickFirst = {0, 0};
  kvedSSGetFirst(gripped, pickFirst);
  EXPECT_EQ(gripped[0], 0);
  EXPECT_EQ(pickFirst[0], 0);
  const void* only = CurrentDrawingSettingsPtr()->Objects.Head;
  ASSERT_NE(only, nullptr);
  ASSERT_EQ(HeaderOf(only)->Next, nullptr);
  auto* path = static_cast<PathHeader*>(const_cast<void*>(only));
  ASSERT_EQ(path->Header.StructID, 203);
  ASSERT_NE(path, nullptr);
  ASSERT_NE(path->SpineVehicle, nullptr);
  ASSERT_NE(path->Sections.Head, nullptr);

  // The path, picked at the side of the truck's body at its start, as a line
  // to follow.
  PathHeader* picked = nullptr;
  Answer({u"5,1.22"});
  ASSERT_EQ(PickLine(&picked), 1) << testing_support::U8(kovex::Transcript());
  EXPECT_EQ(picked, path);
  std::vector<FollowPts> nodes = Nodes(points_);
  std::vector<sPoint> expected = {static_cast<const PathPoint*>(path->Points.Head)->Location[0]};
  for (auto* section = static_cast<const PathSection*>(path->Sections.Head); section;
       section = static_cast<const PathSection*>(section->Header.Next))
    expected.push_back(section->RequestedPoint);
  ASSERT_EQ(nodes.size(), expected.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_EQ(nodes[i].Point.x, expected[i].x) << i;
    EXPECT_EQ(nodes[i].Point.y, expected[i].y) << i;
  }
}

// The path being edited, drawn over the objects under a pick at the side of
// its truck's body: the pick takes the topmost other object there (a line
// along the side: its two points, result 1); the path alone, or over an
// object no drive can follow, prints the error text and asks again.
TEST_F(SelectionInputTest, APickOnTheObjectBeingEditedTakesWhatLiesBeneathIt) {
  OpenExampleDrawing("road.dxf");
  Answer({u"Rigid truck", u"15,0"});
  ASSERT_TRUE(kovex::RunCommand(u"DriveFollow"));
  ASSERT_NE(CurrentDrawingSettingsPtr()->Objects.Head, nullptr);
  const auto* edited = static_cast<const CorvaldCadEntity*>(CurrentDrawingSettingsPtr()->Objects.Head);
  kv_name pathName;
  EntityName(edited, pathName);
  KvDbObjectId pathId;
  ASSERT_EQ(kvdbGetObjectId(pathId, pathName), Kv::eOk);
  // Puts an object in the drawing beneath the path.
  auto beneath = [&](KvDbEntity* entity) {
    const KvDbObjectId id = Add(entity);
    KvDbBlockTableRecord* model = nullptr;
    EXPECT_EQ(kvdbOpenObject(model, Drawing()->currentSpaceId(), Kv::kForWrite), Kv::eOk);
    KvDbSortentsTable* order = nullptr;
    EXPECT_EQ(model->getSortentsTable(order, Kv::kForWrite, true), Kv::eOk);
    EXPECT_EQ(order->moveToTop({pathId}), Kv::eOk);
    order->close();
    model->close();
    return id;
  };
  auto pick = [&](PathHeader** pickedPath, CADObjectIdentifier* pickedObject) {
    SelectObjectOutputs outputs;
    int32_t option = 0;
    sPoint picked{};
    outputs.Option = &option;
    outputs.FollowPoints = &points_;
    outputs.PickedPoint = &picked;
    outputs.PickedPath = pickedPath;
    outputs.PickedObject = pickedObject;
    kovex::ClearTranscript();
    return UserSelectObject(0, 0, nullptr, 414, 415, 0, edited, outputs);
  };
  auto askedAgainAfterTheError = [] {
    const std::u16string& transcript = kovex::Transcript();
    const size_t error = transcript.find(u"That object cannot be followed");
    return error != std::u16string::npos &&
           transcript.find(u"Select the line to follow: ^C", error) != std::u16string::npos;
  };
  PathHeader* pickedPath = nullptr;
  CADObjectIdentifier pickedObject{};

  // The path alone.
  Answer({u"5,1.22", u"^C"});
  EXPECT_EQ(pick(&pickedPath, &pickedObject), 0);
  EXPECT_TRUE(askedAgainAfterTheError()) << testing_support::U8(kovex::Transcript());

  // Over a circle touching the side at the pick: it cannot be followed.
  const KvDbObjectId circle = beneath(new KvDbCircle({5, 3.22, 0}, KvGeVector3d::kZAxis(), 2));
  Answer({u"5,1.22", u"^C"});
  EXPECT_EQ(pick(&pickedPath, &pickedObject), 0);
  EXPECT_TRUE(askedAgainAfterTheError()) << testing_support::U8(kovex::Transcript());
  KvDbEntity* gone = nullptr;
  ASSERT_EQ(kvdbOpenObject(gone, circle, Kv::kForWrite), Kv::eOk);
  ASSERT_EQ(gone->erase(), Kv::eOk);
  gone->close();

  // Over a line along the side.
  const KvDbObjectId line = beneath(new KvDbLine({0, 1.22, 0}, {20, 1.22, 0}));
  Answer({u"5,1.22"});
  ASSERT_EQ(pick(&pickedPath, &pickedObject), 1) << testing_support::U8(kovex::Transcript());
  EXPECT_EQ(kovex::Transcript().find(u"That object cannot be followed"), std::u16string::npos);
  EXPECT_EQ(pickedPath, nullptr);
  kv_name lineName;
  kvdbGetEntityName(lineName, line);
  EXPECT_EQ(std::memcmp(pickedObject.Identity, lineName, sizeof lineName), 0);
  const std::vector<FollowPts> nodes = Nodes(points_);
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].Point.x, 0);
  EXPECT_EQ(nodes[0].Point.y, 1.22);
  EXPECT_EQ(nodes[1].Point.x, 20);
  EXPECT_EQ(nodes[1].Point.y, 1.22);
}

TEST_F(SelectionInputTest, CancelledPickLeavesNoPath) {
  OpenExampleDrawing("road.dxf");
  Answer({u"Rigid truck", u"^C"});
  ASSERT_TRUE(kovex::RunCommand(u"lndcDriveFollow"));
  EXPECT_EQ(Settings->LastCommandResult, 0);
  EXPECT_EQ(CurrentDrawingSettingsPtr()->Objects.Head, nullptr);
}

}  // namespace
