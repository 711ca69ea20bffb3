// The interactive object and parking-row commands in process: the block
// rotation transforms, the refresh of the objects of a style, the guard of
// the one command chain, the parking steps' updater (vertices, side choice,
// vertex at an end), the parking command's refusals, and the offsets of a
// parallel row.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "AirportStands.h"
#include "DrawingSettings.h"
#include "DriveTranscript.h"
#include "InteractiveCommandData.h"
#include "Junctions.h"
#include "lib_dwg.h"
#include "ExtensionFixture.h"
#include "FollowPts.h"
#include "Parking.h"
#include "Styles.h"
#include "host/krx/KRX_BlockTransforms.h"
#include "host/krx/KRX_Input.h"
#include "host/krx/KRX_ObjectJig.h"
#include "host/krx/KRX_ObjectOps.h"
#include "host/krx/KRX_ParallelRows.h"
#include "host/krx/KRX_ParkingCommands.h"
#include "Grips.h"
#include "Slots.h"
#include "kovex/kvdbents.h"
#include "kovex/host.h"
#include "kovex/kvdbsymtb.h"

namespace {
namespace host_object_commands_test {

namespace {

using extension_test::Calls;
using extension_test::ExtensionTest;
using extension_test::SlotDouble;

constexpr double kPi = std::numbers::pi;

// ---------------------------------------------------------------------------
// Rotation transforms.

KvGePoint3d Apply(const KvGeMatrix3d& m, const KvGePoint3d& p) {
  return {m.entry[0][0] * p.x + m.entry[0][1] * p.y + m.entry[0][2] * p.z + m.entry[0][3],
          m.entry[1][0] * p.x + m.entry[1][1] * p.y + m.entry[1][2] * p.z + m.entry[1][3],
          m.entry[2][0] * p.x + m.entry[2][1] * p.y + m.entry[2][2] * p.z + m.entry[2][3]};
}

// The combined forms turn about x, y and z in their own orders: a point is
// taken through each factor, rightmost first, then moved.
TEST(BlockTransforms, CombinedRotationsApplyTheirFactorsInOrder) {
  const double x = 0.3, y = -0.7, z = 1.1;
  const KvGePoint3d at{5, -2, 1}, p{1, 2, 3};
  KvGeMatrix3d rx, ry, rz;
  RotationXAxisTransform(rx, x);
  RotationYAxisTransform(ry, y);
  RotationZAxisTransform(rz, z);
  const auto moved = [&](KvGePoint3d q) { return KvGePoint3d{q.x + at.x, q.y + at.y, q.z + at.z}; };
  struct Case {
    const char* Name;
    KvGeMatrix3d Matrix;
    KvGePoint3d Want;
  };
  KvGeMatrix3d zxy, zyx, zy;
  XRotationYRotationZRotationAndTranslationTransform(zxy, x, y, z, at);
  XRotationYRotationZRotationAndTranslationTransformXYZ(zyx, x, y, z, at);
  YRotationZRotationAndTranslationTransform(zy, y, z, at);
  const Case cases[] = {
      {"Z.X.Y", zxy, moved(Apply(rz, Apply(rx, Apply(ry, p))))},
      {"Z.Y.X", zyx, moved(Apply(rz, Apply(ry, Apply(rx, p))))},
      {"Z.Y", zy, moved(Apply(rz, Apply(ry, p)))},
  };
  for (const Case& c : cases) {
    const KvGePoint3d got = Apply(c.Matrix, p);
    EXPECT_NEAR(got.x, c.Want.x, 1e-12) << c.Name;
    EXPECT_NEAR(got.y, c.Want.y, 1e-12) << c.Name;
    EXPECT_NEAR(got.z, c.Want.z, 1e-12) << c.Name;
  }
  // The two three-axis orders differ: neither stands in for the other.
  EXPECT_GT(std::abs(Apply(zxy, p).x - Apply(zyx, p).x) + std::abs(Apply(zxy, p).y - Apply(zyx, p).y), 1e-3);
  // The single-axis matrices are rotations of the right hand.
  const KvGePoint3d turned = Apply(rz, {1, 0, 0});
  EXPECT_NEAR(turned.x, std::cos(z), 1e-12);
  EXPECT_NEAR(turned.y, std::sin(z), 1e-12);
}

// A reference keeps its own scale factors, a mirrored -1 included, and
// takes the matrix's position and plan rotation.
TEST(BlockTransforms, ApplyingKeepsTheReferencesScale) {
  KvDbBlockReference reference;
  reference.setScaleFactors({-1, 2, 3});
  ApplyBlockTransformXRotationYRotationZRotationAndTranslation(&reference, 0.0, 0.0, kPi / 2, {4, 5, 6});
  EXPECT_EQ(reference.scaleFactors().x, -1);
  EXPECT_EQ(reference.scaleFactors().y, 2);
  EXPECT_EQ(reference.scaleFactors().z, 3);
  EXPECT_EQ(reference.position().x, 4);
  EXPECT_EQ(reference.position().y, 5);
  EXPECT_NEAR(reference.rotation(), kPi / 2, 1e-12);
}

// ---------------------------------------------------------------------------
// The objects of a style.

int32_t OpenDouble(void* object) {
  Calls().push_back("open " + std::to_string(reinterpret_cast<CorvaldCadEntity*>(object)->HostData.ID));
  return 1;
}
int32_t ValidateDouble(CorvaldCadEntity* object) {
  Calls().push_back("validate " + std::to_string(object->HostData.ID));
  return 1;
}
int32_t SaveDouble(void* object) {
  Calls().push_back("save " + std::to_string(reinterpret_cast<CorvaldCadEntity*>(object)->HostData.ID));
  return 1;
}
int32_t FlushDouble() {
  Calls().push_back("flush");
  return 1;
}

class ObjectCommandsTest : public ExtensionTest {};

// Of three paths with styles 3, 3 and 4, the two of style 3 are opened,
// validated and saved; the graphics are flushed once at the end.
TEST_F(ObjectCommandsTest, StyleRefreshTouchesTheObjectsOfTheStyleOnly) {
  const std::vector<PathHeader*> paths = {AddPath(), AddPath(), AddPath()};
  const int32_t styles[] = {3, 3, 4};
  for (size_t i = 0; i < paths.size(); ++i) {
    ASSERT_NE(paths[i], nullptr);
    auto* object = reinterpret_cast<CorvaldCadEntity*>(paths[i]);
    object->HostData.ReportingStyle = nullptr;
    object->HostData.ReportingStyleID = styles[i];
    object->HostData.ID = static_cast<int32_t>(i) + 1;
  }
  ReportingStyle style{};
  style.TypeID = kStructIdPathHeader;
  style.ID = 3;
  SlotDouble open(slot::OpenCorvaldCadEntityForEdit, OpenDouble);
  SlotDouble validate(slot::ValidateCorvaldCadEntityLayers, ValidateDouble);
  SlotDouble save(slot::SaveCorvaldCadEntityToDrawing, SaveDouble);
  SlotDouble flush(slot::FlushCADGraphics, FlushDouble);
  EXPECT_EQ(_impUpdateObjectsUsingStyleInDrawing(CurrentDrawingSettingsPtr(), &style), 1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"open 1", "validate 1", "save 1", "open 2", "validate 2", "save 2",
                                               "flush"}));
}

// A command started while a chain runs (here from the dialog the chain
// shows) is refused and leaves the running chain's record alone.
int32_t nestedResult = 0;
bool recordKept = false;
int32_t NestedConfigure(WindowHandle, PathHeader* path, int32_t code) {
  auto* object = reinterpret_cast<CorvaldCadEntity*>(path);
  nestedResult = _impStartInteractiveCommandInHost(CurrentDrawingSettingsPtr(), object, 4020);
  recordKept = GetInteractiveCommandDataPtr()->Object == object;
  Calls().push_back("configure " + std::to_string(code));
  return 1;
}

TEST_F(ObjectCommandsTest, AChainStartedWhileOneRunsIsRefused) {
  PathHeader* path = AddPath();
  ASSERT_NE(path, nullptr);
  GetInteractiveCommandDataPtr()->SubCommand = 0;
  SlotDouble configure(slot::ConfigurePath, NestedConfigure);
  EXPECT_EQ(_impStartInteractiveCommandInHost(CurrentDrawingSettingsPtr(), reinterpret_cast<CorvaldCadEntity*>(path),
                                              4060),
            1);
  EXPECT_EQ(nestedResult, -1);
  EXPECT_TRUE(recordKept);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"configure 4060"}));
  EXPECT_FALSE(IsCorvaldCadEntityErased(reinterpret_cast<CorvaldCadEntity*>(path), 0) == 1);
  EXPECT_FALSE(InteractiveChainRunning());
}

// ---------------------------------------------------------------------------
// Roundabouts, with the junction engine's steps recorded.

CorvaldCadEntity* roundabout = nullptr;
JunctionArm arms[4] = {};
int32_t armsMade = 0;
std::vector<int32_t> armDialogAnswers;

std::string Fixed1(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}
int32_t SimpleCommandDouble(CorvaldCadEntity* junction, int32_t code, const sPoint* at, int32_t testMode) {
  if (junction == roundabout)
    Calls().push_back("simple " + std::to_string(code) + " " + Fixed1(at->x) + "," + Fixed1(at->y) + " " +
                      std::to_string(testMode));
  return 1;
}
int32_t RecalculateDouble(CorvaldCadEntity*, int32_t) { return 1; }
int32_t CreateArmDouble(CorvaldCadEntity*, JunctionArm** arm, const char16_t*, const char16_t*) {
  if (armsMade >= 4) return -1;
  arms[armsMade].ArmIndex = armsMade + 1;
  *arm = &arms[armsMade++];
  return 1;
}
int32_t ArmDialogDouble(WindowHandle, JunctionArm*, CorvaldCadEntity*) {
  const int32_t answer = armDialogAnswers.empty() ? 1 : armDialogAnswers.front();
  if (!armDialogAnswers.empty()) armDialogAnswers.erase(armDialogAnswers.begin());
  Calls().push_back("arm dialog " + std::to_string(answer));
  return answer;
}
// "add arm <index> of <n> points, recalculated, mode <mode>": an arm drawn
// along a picked line is added as a new one (mode 0), its line extended and
// the junction recalculated.
int32_t AddArmDouble(CorvaldCadEntity*, JunctionArm* arm, int32_t recalculate, const sPoint*, const sPLine* line,
                     int32_t mode) {
  int32_t vertices = 0;
  for (const sPLineVertex* v = line ? line->FirstVertex : nullptr; v; v = v->Next) ++vertices;
  Calls().push_back("add arm " + std::to_string(arm->ArmIndex) + " of " + std::to_string(vertices) + " points" +
                    (recalculate ? ", recalculated" : "") + ", mode " + std::to_string(mode));
  return 1;
}
int32_t DropArmDouble(JunctionArm** arm) {
  Calls().push_back("drop arm " + std::to_string((*arm)->ArmIndex));
  *arm = nullptr;
  return 1;
}
int32_t LinkDouble(CorvaldCadEntity*, const CADObjectIdentifier*, int32_t type, int32_t, int32_t data, const char16_t*,
                   const char16_t*) {
  Calls().push_back("link " + std::to_string(type) + " " + std::to_string(data));
  return 1;
}

class RoundaboutCommandsTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    roundabout = nullptr;
    armsMade = 0;
    armDialogAnswers.clear();
    ASSERT_EQ(CreateJunction(0, CurrentDrawingSettingsPtr(), &roundabout, kJunctionKindRoundabout, nullptr), 1);
  }
  // A line of the drawing through the points (a polyline for more than two).
  void AddLine(std::initializer_list<KvGePoint2d> points) {
    auto* line = new KvDbPolyline;
    uint32_t i = 0;
    for (const KvGePoint2d& p : points) line->addVertexAt(i++, p);
    KvDbObjectId id;
    ASSERT_EQ(InsertEntityIntoModelSpaceAndClose(Drawing(), line, id), 0);
  }
  // The roundabouts of the drawing that are not erased.
  static int32_t Roundabouts() {
    int32_t n = 0;
    for (void* item = CurrentDrawingSettingsPtr()->Objects.Head; item; item = static_cast<StructHeader*>(item)->Next) {
      auto* object = static_cast<CorvaldCadEntity*>(item);
      if (object->Header.StructID == kStructIdJunctionRoundabout && IsCorvaldCadEntityErased(object, 0) != 1) ++n;
    }
    return n;
  }
  SlotDouble simple_{slot::JunctionProcessSimpleCommand, SimpleCommandDouble};
  SlotDouble recalculate_{slot::RecalculateJunction, RecalculateDouble};
  SlotDouble create_{slot::CreateJunctionArm, CreateArmDouble};
  SlotDouble dialog_{slot::ShowAddJunctionArmDialog, ArmDialogDouble};
  SlotDouble add_{slot::AddJunctionArm, AddArmDouble};
  SlotDouble link_{slot::AddCadObjectChangeReactor, LinkDouble};
  SlotDouble drop_{slot::DropUnlinkedJunctionArm, DropArmDouble};
};

// The centre clicked, then arm after arm along picked lines until a pick is
// cancelled; an arm given up in its dialog adds nothing, is freed, and the
// next line is asked for. A line point closer than the length unit to the
// one before is left out of the arm's line.
TEST_F(RoundaboutCommandsTest, ArmsAreAddedLineAfterLineUntilCancelled) {
  const double unit = CorvaldCadEntity::LengthScale(roundabout);
  AddLine({{100, 0}, {150, 0}});
  AddLine({{0, 100}, {0, 150}});
  AddLine({{-100, 0}, {-100 - unit / 10, unit / 10}, {-150, 0}});
  AddLine({{0, -100}, {0, -150}});
  armDialogAnswers = {0, 1, 1, 1};
  Answer({u"50,50", u"125,0", u"0,125", u"-125,0", u"0,-125", u"^C"});
  EXPECT_EQ(_impStartInteractiveCommandInHost(CurrentDrawingSettingsPtr(), roundabout, 5004), 0);
  const std::vector<std::string> want = {
      "simple 5004 50.0,50.0 0",
      "arm dialog 0",
      "drop arm 1",
      "arm dialog 1",
      "add arm 2 of 2 points, recalculated, mode 0",
      "link 3000 2",
      "arm dialog 1",
      "add arm 3 of 2 points, recalculated, mode 0",
      "link 3000 3",
      "arm dialog 1",
      "add arm 4 of 2 points, recalculated, mode 0",
      "link 3000 4"};
  EXPECT_EQ(Calls(), want);
  EXPECT_EQ(Roundabouts(), 1);
}

// Cancelled before the centre is placed, the new roundabout goes again.
TEST_F(RoundaboutCommandsTest, ARoundaboutGivenUpBeforeItsCentreGoes) {
  Answer({u"^C"});
  ASSERT_EQ(Roundabouts(), 1);
  EXPECT_EQ(_impStartInteractiveCommandInHost(CurrentDrawingSettingsPtr(), roundabout, 5004), 0);
  EXPECT_EQ(Roundabouts(), 0);
}

// What the upkeep of a junction's host objects saw of its skip flag, which it
// clears as the real upkeep does.
int32_t skipSeen = -1;
int32_t MaintainDouble(CorvaldCadEntity* object, int32_t) {
  skipSeen = object->HostData.SkipNextMaintain;
  object->HostData.SkipNextMaintain = 0;
  return 1;
}
int32_t NavigateDouble(DrawingSettings*, CorvaldCadEntity*, int32_t) { return 1; }

// Browsing the sight lines changes nothing the host objects show, so the
// upkeep its save starts is skipped once; a refresh keeps it.
TEST_F(RoundaboutCommandsTest, SightLineBrowsingSkipsTheNextUpkeepOfTheHostObjectsOnce) {
  SlotDouble maintain(slot::MaintainControlledEntities, MaintainDouble);
  SlotDouble navigate(slot::ProcessVisibilityNavigation, NavigateDouble);
  InsertCorvaldCadEntityIntoDwgOrSaveUndoData(roundabout);
  for (const auto& [code, skipped] : {std::pair{5033, 1}, std::pair{5030, 0}, std::pair{5031, 1}}) {
    skipSeen = -1;
    EXPECT_EQ(_impStartInteractiveCommandInHost(CurrentDrawingSettingsPtr(), roundabout, code), 1) << code;
    EXPECT_EQ(skipSeen, skipped) << code;
  }
}

// ---------------------------------------------------------------------------
// Stands.

class StandCommandsTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    OpenExampleDrawing("stand.dxf");
  }
  static std::vector<AirportStand*> Stands() {
    std::vector<AirportStand*> stands;
    for (void* item = CurrentDrawingSettingsPtr()->Objects.Head; item; item = static_cast<StructHeader*>(item)->Next) {
      auto* object = static_cast<CorvaldCadEntity*>(item);
      if (object->Header.StructID == kStructIdAirportStand && IsCorvaldCadEntityErased(object, 0) != 1)
        stands.push_back(reinterpret_cast<AirportStand*>(object));
    }
    return stands;
  }
};

SlotFn originalTidy = nullptr;
int32_t tidies = 0;
int32_t CountingTidy(InteractiveCommandData* data) {
  ++tidies;
  return reinterpret_cast<int32_t (*)(InteractiveCommandData*)>(originalTidy)(data);
}

// A new centre line: a plain point, then a drag from it and a click add the
// line from the point to the click; the stand commands' state is tidied
// once, and the apply's answer does not end the chain early.
TEST_F(StandCommandsTest, ANewCentreLineRunsFromThePointToTheClick) {
  const std::vector<AirportStand*> stands = Stands();
  ASSERT_EQ(stands.size(), 1u);
  AirportStand* stand = stands[0];
  std::vector<const AirportStandCentreLine*> before;
  for (auto* line = static_cast<const AirportStandCentreLine*>(stand->CentreLines.Head); line;
       line = static_cast<const AirportStandCentreLine*>(line->Header.Next))
    before.push_back(line);
  originalTidy = *SlotCell(Settings, slot::TidyUpAirportStandCommand);
  tidies = 0;
  SlotDouble tidy(slot::TidyUpAirportStandCommand, CountingTidy);
  Answer({u"60,0", u":move 60,-10", u"60,-20"});
  EXPECT_EQ(_impStartInteractiveCommandInHost(CurrentDrawingSettingsPtr(), reinterpret_cast<CorvaldCadEntity*>(stand),
                                              6005),
            1);
  std::vector<const AirportStandCentreLine*> after;
  for (auto* line = static_cast<const AirportStandCentreLine*>(stand->CentreLines.Head); line;
       line = static_cast<const AirportStandCentreLine*>(line->Header.Next))
    after.push_back(line);
  ASSERT_EQ(after.size(), before.size() + 1);
  const AirportStandCentreLine* made = after.back();
  EXPECT_NEAR(made->Location.x, 60, 1e-6);
  EXPECT_NEAR(made->Location.y, 0, 1e-6);
  EXPECT_EQ(tidies, 1);
  EXPECT_TRUE(kovex::ScriptLines().empty());
}

// A new stand given up at its placement is taken away again.
TEST_F(StandCommandsTest, ANewStandGivenUpAtItsPlacementGoes) {
  const size_t before = Stands().size();
  Answer({u"^C"});
  EXPECT_EQ(StartBoardingBridgeCommand(CurrentDrawingSettingsPtr(), nullptr, 6003, nullptr), 0);
  EXPECT_EQ(Stands().size(), before);
}

// ---------------------------------------------------------------------------
// Parking rows.

int32_t MessageDouble(int32_t id) {
  Calls().push_back("message " + std::to_string(id));
  return 1;
}

class ParkingCommandsTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    OpenExampleDrawing("parking.dxf");
  }
  // Row A of the example drawing: 60 m east from (0,0), bays 4.8 m deep on
  // both sides, no footpath.
  ParkingRowDetails* RowA() {
    ParkingRowDetails* found = nullptr;
    for (void* item = CurrentDrawingSettingsPtr()->Objects.Head; item; item = static_cast<StructHeader*>(item)->Next) {
      auto* object = static_cast<CorvaldCadEntity*>(item);
      if (object->Header.StructID != kStructIdParkingRowDetails) continue;
      auto* row = reinterpret_cast<ParkingRowDetails*>(object);
      const auto* first = static_cast<const ParkingVertexDetails*>(row->Vertices.Head);
      if (first && first->Point.x == 0 && first->Point.y == 0 && !found) found = row;
    }
    return found;
  }
  // A new row of row A's standard, not in the drawing.
  ParkingRowDetails* NewRow() {
    ParkingRowDetails* a = RowA();
    ParkingRowDetails* row = nullptr;
    if (!a || CreateParkingRowInDrawing(a->Standard, 0, &row) != 1) return nullptr;
    made_.push_back(row);
    return row;
  }
  void TearDown() override {
    for (ParkingRowDetails* row : made_) DropParkingRow(&row);
    ExtensionTest::TearDown();
  }
  static std::vector<sPoint> Vertices(const ParkingRowDetails* row) {
    std::vector<sPoint> points;
    for (auto* v = static_cast<const ParkingVertexDetails*>(row->Vertices.Head); v;
         v = static_cast<const ParkingVertexDetails*>(v->Header.Next))
      points.push_back(v->Point);
    return points;
  }
  // Applies a cursor position to the row as the given step's jig would.
  static int32_t Step(ParkingRowDetails* row, int32_t step, sPoint at, sPoint base = {}) {
    ParkingRowCommandData data{};
    data.Step = step;
    data.Row = row;
    data.BasePoint = base;
    return UpdateParkingRowObjectBeingEdited(&data, row, 1, &at, 0, 0.0);
  }

  std::vector<ParkingRowDetails*> made_;
};

// A click within 0.3 m of the last vertex moves it; farther it adds one.
TEST_F(ParkingCommandsTest, AClickNearTheLastVertexMovesIt) {
  ParkingRowDetails* row = NewRow();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(Step(row, 7020, {0, 0, 0}), 1);
  EXPECT_EQ(Step(row, 7021, {50, 0, 0}), 1);
  EXPECT_EQ(Step(row, 7021, {50.2, 0, 0}), 1);
  std::vector<sPoint> points = Vertices(row);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1].x, 50.2);
  EXPECT_EQ(Step(row, 7021, {50.6, 0, 0}), 1);
  EXPECT_EQ(Vertices(row).size(), 3u);
}

// The side choice beside row A: near the row line both sides, farther the
// side the cursor is on.
TEST_F(ParkingCommandsTest, TheSideChoiceFollowsTheCursor) {
  ParkingRowDetails* row = RowA();
  ASSERT_NE(row, nullptr);
  const struct {
    sPoint Cursor;
    int32_t Side0, Side1;
  } cases[] = {{{25, 2, 0}, 1, 1}, {{25, 3, 0}, 1, 0}, {{25, -3, 0}, 0, 1}, {{25, 0, 0}, 1, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(Step(row, 7023, c.Cursor), 1);
    EXPECT_EQ(row->Sides[0].Enabled, c.Side0) << c.Cursor.y;
    EXPECT_EQ(row->Sides[1].Enabled, c.Side1) << c.Cursor.y;
  }
}

// A vertex added at an end goes before the first vertex only when the base
// point is strictly nearer to it; halfway it goes after the last.
TEST_F(ParkingCommandsTest, AVertexAtAnEndFollowsTheNearerEnd) {
  const struct {
    double BaseX;
    bool First;
  } cases[] = {{10, true}, {25, false}, {40, false}};
  for (const auto& c : cases) {
    ParkingRowDetails* row = NewRow();
    ASSERT_NE(row, nullptr);
    Step(row, 7020, {0, 0, 0});
    Step(row, 7021, {50, 0, 0});
    EXPECT_EQ(Step(row, 7028, {-10, 0, 0}, {c.BaseX, 0, 0}), 1);
    const std::vector<sPoint> points = Vertices(row);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ((c.First ? points.front() : points.back()).x, -10) << c.BaseX;
  }
}

// A display copy has no grip in hand of its own: a grip drag moves it with
// the grip the command's row holds. Row A's Move Row grip (number 0) lies a
// third of the 4.8 m bay depth east of its first vertex, at (1.6, 0); the
// copy, a row from (0,0) to (50,0), dragged to (11.6, 5) moves by (10, 5).
TEST_F(ParkingCommandsTest, ADisplayCopyMovesWithTheGripTheRowHolds) {
  ParkingRowDetails* a = RowA();
  ASSERT_NE(a, nullptr);
  ParkingRowDetails* copy = NewRow();
  ASSERT_NE(copy, nullptr);
  Step(copy, 7020, {0, 0, 0});
  Step(copy, 7021, {50, 0, 0});
  auto* held = reinterpret_cast<CorvaldCadEntity*>(a);
  ReleaseDwgEntityGripList(&held->HostData.GripList);
  ASSERT_EQ(DefineParkingRowGrips(a, &held->HostData.GripList), 1);
  EXPECT_EQ(Step(a, 4041, {1.6, 0, 0}), 1);
  DwgEntityGrip* grip = held->HostData.CurrentGrip;
  ASSERT_NE(grip, nullptr);
  EXPECT_EQ(grip->Number, 0);
  EXPECT_NEAR(grip->Point.x, 1.6, 1e-9);
  EXPECT_NEAR(grip->Point.y, 0, 1e-9);
  ASSERT_EQ(reinterpret_cast<CorvaldCadEntity*>(copy)->HostData.CurrentGrip, nullptr);
  ParkingRowCommandData data{};
  data.Step = 4042;
  data.Row = a;
  const sPoint to{11.6, 5, 0};
  EXPECT_EQ(UpdateParkingRowObjectBeingEdited(&data, copy, 1, &to, 0, 0.0), 1);
  const std::vector<sPoint> points = Vertices(copy);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NEAR(points[0].x, 10, 1e-9);
  EXPECT_NEAR(points[0].y, 5, 1e-9);
  EXPECT_NEAR(points[1].x, 60, 1e-9);
  EXPECT_NEAR(points[1].y, 5, 1e-9);
  // Row A itself stays where it is.
  EXPECT_EQ(Vertices(a).front().x, 0);
  EXPECT_EQ(Vertices(a).front().y, 0);
  held->HostData.CurrentGrip = nullptr;
  ReleaseDwgEntityGripList(&held->HostData.GripList);
}

// A new row given up after its first point goes; one of two points with
// interlocked bays (mode 2) ends without asking for its sides; an unforced
// one asks, and a click 3 m left of the row line (beyond half of the 4.8 m
// bays) gives bays on side 0 only.
TEST_F(ParkingCommandsTest, ANewRowEndsByItsPointsAndItsInterlock) {
  const auto standingRows = [] {
    int32_t n = 0;
    for (void* item = CurrentDrawingSettingsPtr()->Objects.Head; item; item = static_cast<StructHeader*>(item)->Next) {
      auto* object = static_cast<CorvaldCadEntity*>(item);
      n += object->Header.StructID == kStructIdParkingRowDetails && IsCorvaldCadEntityErased(object, 0) == 0 &&
           !HostObjectIdOf(object).isNull();
    }
    return n;
  };
  const struct {
    const char* Name;
    int32_t Interlock;
    std::vector<std::u16string> Answers;
    int32_t RowsAdded;
    size_t SidesAsked;
  } cases[] = {
      {"Enter after one point", 0, {u"0,100", u""}, 0, 0},
      {"two points, interlocked", 2, {u"0,100", u"50,100", u""}, 1, 0},
      {"two points, free", 0, {u"0,100", u"50,100", u"", u"25,103"}, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ParkingRowDetails* a = RowA();
    ASSERT_NE(a, nullptr);
    ParkingRowDetails* row = nullptr;
    ASSERT_EQ(CreateParkingRowInDrawing(a->Standard, 0, &row), 1);
    row->BayInterlockMode = c.Interlock;
    row->BothSidesForced = 0;
    const int32_t before = standingRows();
    kovex::ClearTranscript();
    Answer(c.Answers);
    EXPECT_EQ(_impStartInteractiveParkingRowCommandInHost(CurrentDrawingSettingsPtr(), row, 7003, nullptr), 1);
    EXPECT_EQ(standingRows(), before + c.RowsAdded);
    EXPECT_EQ(drive_testing::CountInTranscript(u"Pick the side for the bays"), static_cast<int32_t>(c.SidesAsked));
    if (c.SidesAsked) {
      EXPECT_EQ(Vertices(row).size(), 2u);
      EXPECT_EQ(row->Sides[0].Enabled, 1);
      EXPECT_EQ(row->Sides[1].Enabled, 0);
    }
  }
}

// In a drawing without rows every command that needs a row says so and
// does nothing.
TEST_F(ObjectCommandsTest, ParkingCommandsWithoutRowsSaySo) {
  SlotDouble message(slot::DisplayCADMsg, MessageDouble);
  for (int32_t sub : {4010, 4020, 4030, 4040, 4050, 4080, 7005, 7006, 7007, 7008, 7009, 7010, 7011, 7012}) {
    Calls().clear();
    EXPECT_EQ(_impStartInteractiveParkingRowCommandInHost(CurrentDrawingSettingsPtr(), nullptr, sub, nullptr), 0)
        << sub;
    ASSERT_FALSE(Calls().empty()) << sub;
    EXPECT_EQ(Calls().back(), "message 169") << sub;
  }
}

int32_t KeepOpenDouble(int32_t modal, ParkingRowDetails*, int32_t* another) {
  Calls().push_back("row dialog " + std::to_string(modal));
  if (another) *another = 0;
  return 3;
}
int32_t KillDouble() {
  Calls().push_back("kill");
  return 1;
}
int32_t SaveRowDouble(void*) {
  Calls().push_back("save");
  return 1;
}

// A row dialog that keeps the command open: its 3 comes back, the row is
// not saved and no dialog is closed.
TEST_F(ParkingCommandsTest, ARowDialogKeepingTheCommandOpenLeavesItSo) {
  ParkingRowDetails* row = RowA();
  ASSERT_NE(row, nullptr);
  SlotDouble dialog(slot::ShowParkingRowPropertiesDialog, KeepOpenDouble);
  SlotDouble kill(slot::KillParkingRowPropertiesDialog, KillDouble);
  SlotDouble save(slot::SaveCorvaldCadEntityToDrawing, SaveRowDouble);
  EXPECT_EQ(_impStartInteractiveParkingRowCommandInHost(CurrentDrawingSettingsPtr(), row, 7007, nullptr), 3);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"row dialog 1"}));
}

int32_t RefuseDouble(void*) {
  Calls().push_back("refused");
  return 1;
}
int32_t RefuseInsertDouble(CorvaldCadEntity*) {
  Calls().push_back("insert refused");
  return 1;
}
int32_t DeleteDouble(CorvaldCadEntity**) {
  Calls().push_back("delete");
  return 1;
}

// A row the host does not take into the drawing is not reported as saved,
// and a step over a row without a host object ends as failed, not as if
// Enter had been pressed.
TEST_F(ParkingCommandsTest, ARowTheHostDoesNotTakeIsNotReportedSaved) {
  ParkingRowDetails* row = NewRow();
  ASSERT_NE(row, nullptr);
  SlotDouble save(slot::SaveCorvaldCadEntityToDrawing, RefuseDouble);
  SlotDouble insert(slot::InsertCorvaldCadEntityIntoDwgOrSaveUndoData, RefuseInsertDouble);
  SlotDouble erase(slot::DeleteCorvaldCadEntity, DeleteDouble);
  EXPECT_EQ(_impSaveParkingRowToDrawing(row), -1);
  Calls().clear();
  EXPECT_EQ(_impStartInteractiveParkingRowCommandInHost(CurrentDrawingSettingsPtr(), row, 7003, nullptr), -1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"insert refused", "delete"}));
}

// Bay editing on a row without bays says so and ends.
TEST_F(ParkingCommandsTest, BayEditingWithoutBaysSaysSo) {
  // A new row without vertices has no bays; the command puts it into the
  // drawing, which then owns it.
  ParkingRowDetails* a = RowA();
  ASSERT_NE(a, nullptr);
  ParkingRowDetails* row = nullptr;
  ASSERT_EQ(CreateParkingRowInDrawing(a->Standard, 0, &row), 1);
  ASSERT_EQ(row->Bays.Head, nullptr);
  SlotDouble message(slot::DisplayCADMsg, MessageDouble);
  EXPECT_EQ(_impStartInteractiveParkingRowCommandInHost(CurrentDrawingSettingsPtr(), row, 7008, nullptr), 0);
  ASSERT_FALSE(Calls().empty());
  EXPECT_EQ(Calls().back(), "message 142");
}

// ---------------------------------------------------------------------------
// Parallel rows.

// A follow line of points, linked in order, freed with the test.
class FollowLine {
 public:
  explicit FollowLine(std::initializer_list<sPoint> points) {
    for (const sPoint& p : points) AppendFollowPoint(&list, p, 0.0);
  }
  ~FollowLine() { ReleaseFollowPoints(&list); }
  FollowPts* First() const { return static_cast<FollowPts*>(list.Head); }
  LinkedList list{};
};

// The ends of an offset row: square without a source row, along the source
// row's curb line beside one, and the new row's curb angles follow.
TEST_F(ObjectCommandsTest, TheEndsOfAnOffsetRowFollowTheCurbLine) {
  FollowLine line({{0, 0, 0}, {20, 0, 0}});
  ParkingRowDetails source{};
  source.Sides[0].Enabled = 1;
  source.Sides[0].StartCurbAngle = 60000;
  ParkingRowDetails row{};
  sPoint at{};
  ASSERT_EQ(OffsetFromFollowPoint(&row, &source, line.First(), 10, &at), 1);
  const double reach = 10 / std::sin(kPi / 3);
  EXPECT_NEAR(at.x, reach * std::cos(kPi / 3), 1e-9);
  EXPECT_NEAR(at.y, reach * std::sin(kPi / 3), 1e-9);
  EXPECT_NEAR(std::hypot(at.x, at.y), 11.547, 5e-4);
  EXPECT_EQ(row.Sides[0].StartCurbAngle, 60000);
  EXPECT_EQ(row.Sides[1].StartCurbAngle, 120000);

  ASSERT_EQ(OffsetFromFollowPoint(&row, nullptr, line.First(), 10, &at), 1);
  EXPECT_NEAR(at.x, 0, 1e-9);
  EXPECT_NEAR(at.y, 10, 1e-9);
  ASSERT_EQ(OffsetFromFollowPoint(&row, nullptr, NextFollowPts(line.First()), -4, &at), 1);
  EXPECT_NEAR(at.x, 20, 1e-9);
  EXPECT_NEAR(at.y, -4, 1e-9);
}

// A zig-zag offset to the inside of its fold stops before the fold.
TEST_F(ParkingCommandsTest, AFoldedOffsetStopsBeforeTheFold) {
  ParkingRowDetails* row = NewRow();
  ASSERT_NE(row, nullptr);
  ParkingRowCommandData data{};
  FollowLine line({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {10, 3, 0}});
  data.FollowPoints = line.list;
  EXPECT_EQ(CalcOffsetRowPoints(&data, row, nullptr, 5), 1);
  line.list = data.FollowPoints;
  const std::vector<sPoint> points = Vertices(row);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NEAR(points[0].x, 0, 1e-9);
  EXPECT_NEAR(points[0].y, 5, 1e-9);
  EXPECT_NEAR(points[1].x, 10, 1e-9);
  EXPECT_NEAR(points[1].y, 5, 1e-9);
}

// Following the cursor, a line that doubles back loses the point after the
// turn; without a source row the offset is the cursor's distance.
TEST_F(ParkingCommandsTest, ALineThatDoublesBackLosesThePointAfterTheTurn) {
  ParkingRowDetails* row = NewRow();
  ASSERT_NE(row, nullptr);
  ParkingRowCommandData data{};
  FollowLine line({{0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {5, 10, 0}});
  data.FollowPoints = line.list;
  OffsetRowFromCursor(&data, row, {2, 1, 0}, 0, 0.0);
  line.list = data.FollowPoints;
  std::vector<sPoint> kept;
  for (FollowPts* f = line.First(); f; f = NextFollowPts(f)) kept.push_back(f->Point);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[1].x, 10);
  EXPECT_EQ(kept[2].y, 10);
  ASSERT_FALSE(Vertices(row).empty());
  EXPECT_NEAR(Vertices(row).front().y, 1, 1e-9);
}

// A straight line whose first segment is under 4 m goes to the polyline
// method; a line of only short segments is refused with text 499, shown
// once for the selection.
TEST_F(ParkingCommandsTest, AShortLineIsRefusedOnce) {
  ParkingRowDetails* row = NewRow();
  ASSERT_NE(row, nullptr);
  SlotDouble message(slot::DisplayCADMsg, MessageDouble);
  ParkingRowCommandData data{};
  FollowLine line({{0, 0, 0}, {3, 0, 0}, {6, 1, 0}, {9, 0, 0}});
  data.FollowPoints = line.list;
  EXPECT_EQ(CalcOffsetRowPoints(&data, row, nullptr, 5), -1);
  EXPECT_EQ(CalcOffsetRowPoints(&data, row, nullptr, 6), -1);
  line.list = data.FollowPoints;
  EXPECT_EQ(Calls(), (std::vector<std::string>{"message 499"}));
}

// Beside row A (bays 4.8 m deep, no footpath) a parallel row of its
// standard never comes closer than its own facing side, row A's facing
// side and the wider of their aisles: 4.8 + 4.8 + the aisle. A nearer
// cursor is held there; Enter (an offset of 0) puts it there on the side
// last used, right as well as left.
TEST_F(ParkingCommandsTest, AParallelRowKeepsItsAisleFromTheSourceRow) {
  ParkingRowDetails* source = RowA();
  ASSERT_NE(source, nullptr);
  ParkingRowDetails* row = NewRow();
  ASSERT_NE(row, nullptr);
  ParkingRowCommandData data{};
  ASSERT_EQ(CopySelectedRowValuesForParallelParkingRow(&data, row, source, nullptr), 1);
  row->Sides[0].Enabled = row->Sides[1].Enabled = 1;
  double footpath = -1, depth = -1, aisle = -1;
  ASSERT_EQ(GetParkingRowSideValues(source, 0, &footpath, &depth, &aisle), 1);
  EXPECT_NEAR(footpath, 0, 1e-9);
  EXPECT_NEAR(depth, 4.8, 1e-9);
  ASSERT_GT(aisle, 0);
  const double least = 4.8 + 4.8 + aisle;
  const struct {
    const char* Name;
    double Offset, Y;
  } cases[] = {
      {"near on the left", 3, least},
      {"Enter after the left", 0, least},
      {"far on the left", least + 5, least + 5},
      {"near on the right", -3, -least},
      {"Enter after the right", 0, -least},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(CalcOffsetRowPoints(&data, row, source, c.Offset), 1) << c.Name;
    const std::vector<sPoint> points = Vertices(row);
    ASSERT_FALSE(points.empty()) << c.Name;
    EXPECT_NEAR(points.front().y, c.Y, 1e-6) << c.Name;
    EXPECT_NEAR(data.LastOffset, c.Y, 1e-6) << c.Name;
  }
  ReleaseFollowPoints(&data.FollowPoints);
}

}  // namespace

}  // namespace host_object_commands_test
}  // namespace
