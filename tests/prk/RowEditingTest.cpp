// Editing a parking row: extending and trimming, vertex insertion and
// removal with their overrides, transforms, the kind's handler record and
// the grips with what dragging each one does.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EntityFunctions.h"
#include "Grips.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Registry.h"
#include "db/DB_DataFiles.h"
#include "dwg/DWG_Drawing.h"
#include "lib_geom.h"
#include "prk/PRK_Commands.h"
#include "prk/PRK_Grips.h"
#include "tests/prk/ParkingTestSupport.h"

namespace {

using namespace parking_test;

std::vector<std::u16string>& Events() {
  static std::vector<std::u16string> events;
  return events;
}
int32_t RecordWayPoint(const char16_t* event, const char16_t* state, const char16_t* const* keys,
                       const char16_t* const* values, int32_t pairs) {
  Events().push_back(event);
  Events().push_back(state);
  for (int32_t i = 0; i < pairs; ++i) Events().push_back(std::u16string(keys[i]) + u"=" + values[i]);
  return 1;
}
int32_t tutorPage = 0;
int32_t RecordTutor(WindowHandle, int32_t page) {
  tutorPage = page;
  return 1;
}

class RowEditingTest : public LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    Events().clear();
    tutorPage = 0;
    StoreSlot<slot::LogDesktopAnalyticsWayPoint>(Settings, RecordWayPoint);
    StoreSlot<slot::ShowTutorPage>(Settings, RecordTutor);
  }
  std::vector<sPoint> Points(ParkingRowDetails* row) {
    std::vector<sPoint> points;
    for (ParkingVertexDetails* v : Records<ParkingVertexDetails>(row->Vertices)) points.push_back(v->Point);
    return points;
  }
  struct Grip {
    int32_t Type;
    sPoint Point;
  };
  std::vector<Grip> Grips(ParkingRowDetails* row) {
    DwgEntityGripList list{};
    EXPECT_EQ(DefineParkingRowGrips(row, &list), 1);
    std::vector<Grip> grips;
    int32_t n = 0;
    for (DwgEntityGrip* g : Records<DwgEntityGrip>(list.Grips)) {
      EXPECT_EQ(g->Number, n++);
      grips.push_back({g->Type, g->Point});
    }
    ReleaseDwgEntityGripList(&list);
    return grips;
  }
  int32_t Move(ParkingRowDetails* row, int32_t number, sPoint to) {
    DwgEntityGripList list{};
    DefineParkingRowGrips(row, &list);
    DwgEntityGrip* grip = Records<DwgEntityGrip>(list.Grips).at(number);
    const int32_t status = MoveParkingRowGrip(row, grip, &to);
    ReleaseDwgEntityGripList(&list);
    return status;
  }
  static sPoint Off(const sPoint& p, double degrees, double length) {
    return {p.x + length * std::cos(degrees * kDegreesToRadians), p.y + length * std::sin(degrees * kDegreesToRadians),
            0};
  }
};

void ExpectPoint(const sPoint& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-3);
  EXPECT_NEAR(p.y, y, 1e-3);
}

TEST_F(RowEditingTest, ExtendingMovesTheEndOntoItsSegmentOrCutsTheVerticesBeyond) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {10000000, 0, 0}, {20000000, 10000000, 0}});
  const sPoint beyond{30000000, 25000000, 0};
  const sPoint end = Points(row).back();
  ASSERT_EQ(ExtendParkingRow(row, &end, &beyond), 1);
  // Onto the end segment's extension (the 45 degree line).
  ExpectPoint(Points(row).back(), 32500000, 22500000);
  // Near the inner first segment: the vertices beyond it go.
  const sPoint near{5000000, 1000000, 0};
  const sPoint last = Points(row).back();
  ASSERT_EQ(ExtendParkingRow(row, &last, &near), 1);
  ASSERT_EQ(Points(row).size(), 2u);
  ExpectPoint(Points(row).back(), 5000000, 0);
  // At the start: the first vertex moves back along the first segment.
  const sPoint first = Points(row).front();
  const sPoint before{-4000000, 3000000, 0};
  ASSERT_EQ(ExtendParkingRow(row, &first, &before), 1);
  ExpectPoint(Points(row).front(), -4000000, 0);
  // A row of one vertex is left alone.
  ParkingRowDetails* single = Row({{1, 2, 0}});
  EXPECT_EQ(ExtendParkingRow(single, &first, &before), -1);
  ExpectPoint(Points(single).front(), 1, 2);
}

TEST_F(RowEditingTest, VertexInsertionAndRemovalKeepOverridesOnTheirVertices) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {10000000, 0, 0}, {20000000, 0, 0}, {30000000, 0, 0}});
  std::vector<ParkingSpecialBayDetails*> specials;
  for (int32_t vertex : {1, 2, 3, 4}) {
    ParkingSpecialBayDetails* special = CreateParkingSpecialBayDetails(row);
    special->VertexNumber = vertex;
    specials.push_back(special);
  }
  auto numbers = [&] {
    std::vector<int32_t> n;
    for (ParkingSpecialBayDetails* s : Records<ParkingSpecialBayDetails>(row->SpecialBays)) n.push_back(s->VertexNumber);
    return n;
  };
  ASSERT_NE(InsertParkingVertexAfter(row, VertexOf(row, 1)), nullptr);
  EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 2, 4, 5}));
  EXPECT_EQ(ParkingRowVertexCount(row), 5);
  ASSERT_EQ(DropParkingRowVertex(row, VertexOf(row, 1)), 1);
  EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 3, 4}));
  ASSERT_NE(InsertParkingVertexAtStart(row), nullptr);
  EXPECT_EQ(numbers(), (std::vector<int32_t>{2, 4, 5}));
  EXPECT_EQ(DropParkingRowVertex(row, nullptr), -1);
}

TEST_F(RowEditingTest, TransformTurnsVerticesBaysAndPolygonsAndMirrorsArcs) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}});
  RecalcParkingRow(row);
  ParkingPolygonDetails* polygon = CreateParkingPolygonDetails(row);
  CreateParkingPolygonVertex(polygon)->Point = {1000000, 2000000, 0};
  const ParkingBayDetails* bay = BaysOf(row, 0)[0];
  const double angle = bay->SideLines[0].Angle;
  sMatrix matrix;
  MatrixInit(&matrix);
  MatrixXYRotateAboutRad(&matrix, kHalfPi, 0, 0, 0);
  ASSERT_EQ(TransformParkingRow(row, &matrix), 1);
  ExpectPoint(Points(row)[1], 0, 30000000);
  EXPECT_NEAR(modAngle(bay->SideLines[0].Angle), modAngle(angle + kHalfPi), 1e-9);
  ExpectPoint(static_cast<ParkingPolygonVertex*>(polygon->Vertices.Head)->Point, -2000000, 1000000);
  // A mirror turns every arc the other way.
  VertexOf(row, 0)->Bulge = 0.5;
  MatrixInit(&matrix);
  MatrixScale(&matrix, -1, 1, 1);
  ASSERT_EQ(TransformParkingRow(row, &matrix), 1);
  EXPECT_EQ(VertexOf(row, 0)->Bulge, -0.5);
}

TEST_F(RowEditingTest, TheKindIsRegisteredWithItsHandlers) {
  for (int32_t id : {901, 1100}) {
    DwgExternalEntityFunctions* kind = FindExternalFuncFromID(id);
    ASSERT_NE(kind, nullptr) << id;
    EXPECT_EQ(kind->NameMessageID, 10424);
    EXPECT_EQ(kind->DwgStructID, 901);
    EXPECT_EQ(kind->CoreStructID, 1100);
  }
  DwgExternalEntityFunctions* kind = FindExternalFuncFromID(1100);
  ParkingRowDetails* row = Row({{3, 4, 0}, {30000000, 0, 0}});
  // Type test (the listing entry), base point, explodable, and the refusal
  // of other records.
  ASSERT_NE(kind->ListFunc, nullptr);
  EXPECT_EQ(CallEntityHandler<ListHandlerFn>(kind->ListFunc, static_cast<void*>(row)), 1);
  EXPECT_EQ(CallEntityHandler<ListHandlerFn>(kind->ListFunc, static_cast<void*>(settings_)), -1);
  sPoint base{9, 9, 9};
  EXPECT_EQ(CallEntityHandler<BasePointHandlerFn>(kind->BasePointFunc, static_cast<void*>(row), &base), 1);
  ExpectPoint(base, 3, 4);
  ParkingRowDetails* empty = Row({});
  EXPECT_EQ(CallEntityHandler<BasePointHandlerFn>(kind->BasePointFunc, static_cast<void*>(empty), &base), 1);
  ExpectPoint(base, 0, 0);
  EXPECT_EQ(CallEntityHandler<GripEditStoppedHandlerFn>(kind->GripEditStoppedFunc), 1);
  EXPECT_EQ(CallEntityHandler<DropHandlerFn>(kind->DropFunc, static_cast<void*>(row)), -1);
  for (EntityHandlerFn entry : {kind->DxfOutFunc, kind->ExtentsFunc, kind->DrawFunc3, kind->DrawFunc4,
                                kind->DrawFunc5, kind->IdentifyUsedFunc, kind->ExplodeFunc, kind->TransformFunc,
                                kind->DefineGripsFunc, kind->MoveGripFunc, kind->UpdateInfoDialogsFunc})
    EXPECT_NE(entry, nullptr);
  // The entries that change a row refuse any other record.
  void* other = static_cast<void*>(settings_);
  sMatrix identity{};
  EXPECT_EQ(CallEntityHandler<TransformHandlerFn>(kind->TransformFunc, other, &identity), -1);
  EXPECT_EQ(CallEntityHandler<DefineGripsHandlerFn>(kind->DefineGripsFunc, other, 1.0, nullptr), -1);
  EXPECT_EQ(CallEntityHandler<MoveGripHandlerFn>(kind->MoveGripFunc, other, nullptr, &base, nullptr), -1);
  // Called straight through the function table without a row, the grip
  // services fail with the failure status too.
  EXPECT_EQ(DefineParkingRowGrips(nullptr, nullptr), -1);
  EXPECT_EQ(MoveParkingRowGrip(nullptr, nullptr, &base), -1);
  // A row is linked to nothing it would test, and takes no part in the
  // entries kept for other kinds.
  for (EntityHandlerFn entry : {kind->ElementLayerNameFunc, kind->QuitFunc, kind->CommandEndedFunc,
                                kind->IsLinkedToFunc, kind->ControllingObjectChangedFunc, kind->GripStatusFunc,
                                kind->DrawingHook1, kind->DrawingOpenedFunc, kind->DrawingClosingFunc,
                                kind->DrawingSavedFunc1, kind->DrawingSavedFunc2})
    EXPECT_EQ(entry, nullptr);
}

TEST_F(RowEditingTest, ATwoVertexRowListsItsGripsInOrder) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}}, true);
  RecalcParkingRow(row);
  std::vector<int32_t> types;
  for (const Grip& g : Grips(row)) types.push_back(g.Type);
  EXPECT_EQ(types, (std::vector<int32_t>{10, 2, 3, 2, 3, 1, 1, 4, 5, 4, 5, 4, 5, 4, 5, 7, 8, 9, 7}));
  // Staggered rows take no curve grips; a second valid angle adds the bay
  // angle grips.
  ParkingLayoutStandardValidAngle* angle45 = AddAngle(45000);
  types.clear();
  for (const Grip& g : Grips(row)) types.push_back(g.Type);
  EXPECT_EQ(std::count(types.begin(), types.end(), kRowGripBayAngle), 2);
  row->BayInterlockMode = 2;
  row->BayPathEdgeMode = 1;
  row->Sides[0].Angle = row->Sides[1].Angle = angle45;
  row->Sides[0].DirectionOfTravel = row->Sides[1].DirectionOfTravel = 1;
  RecalcParkingRow(row);
  ASSERT_EQ(GetParkingRowLayoutMode(row), kParkingModeStaggered);
  types.clear();
  for (const Grip& g : Grips(row)) types.push_back(g.Type);
  EXPECT_EQ(std::count(types.begin(), types.end(), kRowGripVertexCurve), 0);
  EXPECT_EQ(types.back(), kRowGripAdjustVertex);
}

TEST_F(RowEditingTest, ChangeDirectionFollowsTheDragAngle) {
  struct Case {
    double degrees;
    int32_t travel;
  };
  for (const Case& c : {Case{40, 1}, Case{140, 2}, Case{90, 0}}) {
    ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}}, true);
    RecalcParkingRow(row);
    const sPoint at = Grips(row)[5].Point;
    ASSERT_EQ(Move(row, 5, Off(at, c.degrees, 2000000)), 1);
    EXPECT_EQ(row->Sides[0].DirectionOfTravel, c.travel) << c.degrees;
  }
}

TEST_F(RowEditingTest, GripMovesEditTheRow) {
  // A bay-angle drag at 50 degrees picks 45 out of 45 and 90.
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}});
  AddAngle(45000);
  RecalcParkingRow(row);
  std::vector<Grip> grips = Grips(row);
  size_t bayAngle = 0;
  while (bayAngle < grips.size() && grips[bayAngle].Type != kRowGripBayAngle) ++bayAngle;
  ASSERT_LT(bayAngle, grips.size());
  const ParkingBayDetails* bay = BaysOf(row, 0)[0];
  ASSERT_EQ(Move(row, static_cast<int32_t>(bayAngle), Off(bay->SideLines[0].Point, 50, 3000000)), 1);
  ASSERT_NE(row->Sides[0].Angle, nullptr);
  EXPECT_EQ(row->Sides[0].Angle->Angle, 45000);

  // An island drag on both sides: this side d, the other 180 - d, locked.
  row = Row({{0, 0, 0}, {30000000, 0, 0}}, true);
  RecalcParkingRow(row);
  row->StartCurbAnglesLocked = 0;
  ASSERT_EQ(Grips(row)[7].Type, kRowGripIslandBothSides);
  ASSERT_EQ(Move(row, 7, Off({0, 0, 0}, 60, 5000000)), 1);
  EXPECT_EQ(row->Sides[0].StartCurbAngle, 60000);
  EXPECT_EQ(row->Sides[1].StartCurbAngle, 120000);
  EXPECT_EQ(row->StartCurbAnglesLocked, 1);

  // A vertex moved into line with its neighbours goes.
  row = Row({{0, 0, 0}, {10000000, 5000000, 0}, {30000000, 0, 0}});
  RecalcParkingRow(row);
  grips = Grips(row);
  size_t second = 0;
  int32_t seen = 0;
  for (; second < grips.size(); ++second)
    if (grips[second].Type == kRowGripAdjustVertex && ++seen == 2) break;
  ASSERT_EQ(Move(row, static_cast<int32_t>(second), {15000000, 100000, 0}), 1);
  EXPECT_EQ(ParkingRowVertexCount(row), 2);

  // A curve grip that gives almost no bulge makes the segment straight.
  row = Row({{0, 0, 0}, {30000000, 0, 0}});
  VertexOf(row, 0)->Bulge = 0.3;
  RecalcParkingRow(row);
  grips = Grips(row);
  ASSERT_EQ(grips[grips.size() - 2].Type, kRowGripVertexCurve);
  ASSERT_EQ(Move(row, static_cast<int32_t>(grips.size() - 2), {15000000, 1000, 0}), 1);
  EXPECT_EQ(VertexOf(row, 0)->Bulge, 0);

  // Move Row: the row moves with the grip.
  grips = Grips(row);
  ASSERT_EQ(Move(row, 0, Off(grips[0].Point, 0, 1000000)), 1);
  ExpectPoint(Points(row).front(), 1000000, 0);
}

// A bay-angle drag on a row running east under right-hand traffic (side 0
// flows with the row, side 1 against it) from 90 and 45 degrees: the angle
// nearest the drag folded into [0, 90], and the lean: side 0 leans with a
// drag of at most 90 degrees, side 1 with one beyond, each the other way when
// its flow is reversed; square bays never lean. With the angles locked side
// 1 follows, leaning as side 0 when the flows differ.
TEST_F(RowEditingTest, ABayAngleDragChoosesTheNearestAngleAndItsLean) {
  struct Case {
    const char* name;
    int32_t side;
    double degrees;      // of the drag from the first bay's end 0 point
    int32_t direction0;  // side 0's direction of travel
    int32_t locked;
    int32_t angle;
    int32_t against0, against1;
  };
  const Case cases[] = {
      {"side 0 at 50", 0, 50, 0, 0, 45000, 1, 0},
      {"side 0 at 130", 0, 130, 0, 0, 45000, 0, 0},
      {"side 0 at -130", 0, -130, 0, 0, 45000, 1, 0},
      {"side 0 at 50 flowing back", 0, 50, 2, 0, 45000, 0, 0},
      {"side 0 at 80 is square", 0, 80, 0, 0, 90000, 0, 0},
      {"side 1 at -50, locked", 1, -50, 0, 1, 45000, 0, 0},
      {"side 1 at 50, locked", 1, 50, 0, 1, 45000, 1, 1},
      {"side 0 at 50, locked, both flowing with the row", 0, 50, 0, 1, 45000, 1, 0},
  };
  for (const Case& c : cases) {
    ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}}, true);
    if (!row->Standard->ValidAngles.Head || row->Standard->ValidAngles.Head == row->Standard->ValidAngles.Tail)
      AddAngle(45000);
    row->Sides[0].DirectionOfTravel = c.direction0;
    row->AnglesLocked = c.locked;
    if (std::string(c.name).find("both flowing") != std::string::npos) row->Sides[1].DirectionOfTravel = 1;
    RecalcParkingRow(row);
    const std::vector<Grip> grips = Grips(row);
    int32_t number = -1;
    int32_t seen = 0;
    for (size_t i = 0; i < grips.size(); ++i)
      if (grips[i].Type == kRowGripBayAngle && seen++ == c.side) number = static_cast<int32_t>(i);
    ASSERT_GE(number, 0) << c.name;
    const ParkingBayDetails* bay = BaysOf(row, c.side).front();
    ASSERT_EQ(Move(row, number, Off(bay->SideLines[0].Point, c.degrees, 3000000)), 1) << c.name;
    ASSERT_NE(row->Sides[c.side].Angle, nullptr) << c.name;
    EXPECT_EQ(row->Sides[c.side].Angle->Angle, c.angle) << c.name;
    EXPECT_EQ(row->Sides[0].BaysAngledAgainstFlow, c.against0) << c.name;
    EXPECT_EQ(row->Sides[1].BaysAngledAgainstFlow, c.against1) << c.name;
    if (c.locked) {
      ASSERT_NE(row->Sides[1 - c.side].Angle, nullptr) << c.name;
      EXPECT_EQ(row->Sides[1 - c.side].Angle->Angle, c.angle) << c.name;
    }
    DropParkingRow(&row);
  }
}

// A travel-direction drag that turns a side's flow round in a row of
// centred bays turns the other side's lean round too; one that keeps the
// flow leaves it.
TEST_F(RowEditingTest, TurningTheFlowOfACentredRowTurnsTheOtherSidesLean) {
  struct Case {
    double degrees;
    int32_t travel;
    int32_t against1;
  };
  for (const Case& c : {Case{140, 2, 1}, Case{40, 1, 0}}) {
    ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}}, true);
    row->BayInterlockMode = 3;
    RecalcParkingRow(row);
    ASSERT_EQ(GetParkingRowLayoutMode(row), kParkingModeCentred);
    const std::vector<Grip> grips = Grips(row);
    ASSERT_EQ(grips[5].Type, kRowGripChangeDirection);
    ASSERT_EQ(grips[6].Type, kRowGripChangeDirection);
    ASSERT_EQ(Move(row, 5, Off(grips[5].Point, c.degrees, 2000000)), 1) << c.degrees;
    EXPECT_EQ(row->Sides[0].DirectionOfTravel, c.travel) << c.degrees;
    EXPECT_EQ(row->Sides[1].BaysAngledAgainstFlow, c.against1) << c.degrees;
    DropParkingRow(&row);
  }
}

// A staggered row has no curve grips: each vertex takes two numbers (the
// last one), and the second vertex's insert grip inserts after it.
TEST_F(RowEditingTest, AStaggeredRowsSecondInsertGripInsertsAfterTheSecondVertex) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}, {60000000, 10000000, 0}}, true);
  ParkingLayoutStandardValidAngle* angle45 = AddAngle(45000);
  row->BayInterlockMode = 2;
  row->BayPathEdgeMode = 1;
  row->Sides[0].Angle = row->Sides[1].Angle = angle45;
  row->Sides[0].DirectionOfTravel = row->Sides[1].DirectionOfTravel = 1;
  RecalcParkingRow(row);
  ASSERT_EQ(GetParkingRowLayoutMode(row), kParkingModeStaggered);
  const std::vector<Grip> grips = Grips(row);
  ASSERT_GE(grips.size(), 5u);
  std::vector<int32_t> tail;
  for (size_t i = grips.size() - 5; i < grips.size(); ++i) tail.push_back(grips[i].Type);
  EXPECT_EQ(tail, (std::vector<int32_t>{7, 8, 7, 8, 7}));
  const int32_t insert = static_cast<int32_t>(grips.size()) - 2;
  ExpectPoint(grips[static_cast<size_t>(insert)].Point, 45000000, 5000000);
  ASSERT_EQ(Move(row, insert, {45000000, -3000000, 0}), 1);
  const std::vector<sPoint> points = Points(row);
  ASSERT_EQ(points.size(), 4u);
  ExpectPoint(points[1], 30000000, 0);
  ExpectPoint(points[2], 45000000, -3000000);
  ExpectPoint(points[3], 60000000, 10000000);
}

// A curve drag on the second segment of (0,0) - (20,0) - (40,20) m, through
// the middle of an arc whose start leaves the straight before it at 0.05
// radian: within 0.07 of tangency, the arc becomes the tangent quarter
// circle, bulge tan(pi/8). At 0.1 radian it keeps the bulge through the
// three points: tan((pi/2 - 0.2) / 4) = 0.356777.
TEST_F(RowEditingTest, ACurveDragNearlyTangentToTheSegmentBeforeIsMadeTangent) {
  struct Case {
    double off;
    sPoint through;
    double bulge;
  };
  for (const Case& c : {Case{0.05, {33852184.5377, 6147815.4623, 0}, std::tan(kPi / 8)},
                        Case{0.1, {33567766.0484, 6432233.9516, 0}, 0.35677660484}}) {
    ParkingRowDetails* row = Row({{0, 0, 0}, {20000000, 0, 0}, {40000000, 20000000, 0}});
    RecalcParkingRow(row);
    const std::vector<Grip> grips = Grips(row);
    const int32_t curve = static_cast<int32_t>(grips.size()) - 2;
    ASSERT_EQ(grips[static_cast<size_t>(curve)].Type, kRowGripVertexCurve);
    ASSERT_EQ(Move(row, curve, c.through), 1) << c.off;
    EXPECT_NEAR(VertexOf(row, 1)->Bulge, c.bulge, 1e-9) << c.off;
    EXPECT_EQ(VertexOf(row, 0)->Bulge, 0) << c.off;
    DropParkingRow(&row);
  }
}

TEST_F(RowEditingTest, AnEndVertexBesideATangentArcSlidesAlongTheTangent) {
  const double m = 1000000;
  const double quarter = std::tan(kPi / 8);  // the bulge of a quarter circle turning left
  auto adjustGrip = [&](ParkingRowDetails* row, bool last) {
    std::vector<Grip> grips = Grips(row);
    int32_t found = -1;
    for (size_t i = 0; i < grips.size(); ++i)
      if (grips[i].Type == kRowGripAdjustVertex && (last || found < 0)) found = static_cast<int32_t>(i);
    return found;
  };
  // The first vertex: a straight run into a quarter circle from (20,0) to
  // (40,20), tangent along +x. Dragged to (-5,7) it stays on the tangent,
  // as far from (20,0) as the drag point.
  ParkingRowDetails* row = Row({{0, 0, 0}, {20 * m, 0, 0}, {40 * m, 20 * m, 0}});
  VertexOf(row, 1)->Bulge = quarter;
  RecalcParkingRow(row);
  ASSERT_EQ(Move(row, adjustGrip(row, false), {-5 * m, 7 * m, 0}), 1);
  ExpectPoint(Points(row).front(), 20 * m - std::hypot(25 * m, 7 * m), 0);
  // The last vertex: a quarter circle from (0,0) to (20,20) ending along
  // +y, then a straight run: dragged to (25,45) it stays on x = 20.
  row = Row({{0, 0, 0}, {20 * m, 20 * m, 0}, {20 * m, 40 * m, 0}});
  VertexOf(row, 0)->Bulge = quarter;
  RecalcParkingRow(row);
  ASSERT_EQ(Move(row, adjustGrip(row, true), {25 * m, 45 * m, 0}), 1);
  ExpectPoint(Points(row).back(), 20 * m, 20 * m + std::hypot(5 * m, 25 * m));
  // An end whose straight run meets the arc at a corner goes where it is
  // dragged.
  row = Row({{0, 0, 0}, {20 * m, 0, 0}, {40 * m, 20 * m, 0}});
  VertexOf(row, 1)->Bulge = -quarter;
  RecalcParkingRow(row);
  ASSERT_EQ(Move(row, adjustGrip(row, false), {-5 * m, 7 * m, 0}), 1);
  ExpectPoint(Points(row).front(), -5 * m, 7 * m);
}

TEST_F(RowEditingTest, AMoveReportsItsUsageUnlessDraggedAndShowsItsTutorPage) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}}, true);
  RecalcParkingRow(row);
  const sPoint at = Grips(row)[5].Point;
  ASSERT_EQ(Move(row, 5, Off(at, 90, 1000000)), 1);
  EXPECT_EQ(Events(), (std::vector<std::u16string>{u"ORV.GRIP", u"ORV.GRIP_STATE", u"ORV.GRIPTYPE=GripMove",
                                                   u"ORV.MENUKEYDOWN=false", u"ORV.CONTROLKEYDOWN=false",
                                                   u"ORV.GRIPNAME=ChangeDirection", u"ORV.OBJECTTYPE=ParkingRow"}));
  EXPECT_EQ(tutorPage, 4040);
  Events().clear();
  row->HostData.IsDragging = 1;
  ASSERT_EQ(Move(row, 5, Off(at, 90, 1000000)), 1);
  EXPECT_TRUE(Events().empty());
}

TEST_F(RowEditingTest, AGripWhoseNumberNowNamesAnotherKindChangesNothing) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}}, true);
  RecalcParkingRow(row);
  DwgEntityGripList list{};
  DefineParkingRowGrips(row, &list);
  DwgEntityGrip* island = Records<DwgEntityGrip>(list.Grips).at(7);
  ASSERT_EQ(island->Type, kRowGripIslandBothSides);
  // The row loses side 1's bays: every later number shifts.
  row->Sides[1].Enabled = 0;
  RecalcParkingRow(row);
  const int32_t before = row->Sides[0].StartCurbAngle;
  const sPoint to = Off({0, 0, 0}, 60, 5000000);
  EXPECT_EQ(MoveParkingRowGrip(row, island, &to), -1);
  EXPECT_EQ(row->Sides[0].StartCurbAngle, before);
  ReleaseDwgEntityGripList(&list);
}

TEST_F(RowEditingTest, ClonesArePlainCopiesOrPreviewsAndOtherKindsAreRefused) {
  DwgEntityDrawing* drawing = NewDwgDrawing(1);
  ASSERT_NE(drawing, nullptr);
  DwgEntityView* world = WorldViewPtr(drawing);
  ParkingRowDetails* row = nullptr;
  ASSERT_EQ(CreateParkingRow(0, AttachDrawingSettings(drawing), &row), 1);
  for (const sPoint& p : {sPoint{0, 0, 0}, sPoint{30, 0, 0}}) CreateParkingVertexDetails(row)->Point = p;
  DwgExternalEntity* source = NewDwgExternalEntity(world, kStructIdDwgEntitySweptonParkingRow);
  source->EngineRecord = row;
  row->HostData.WrapperEntity = source;
  struct Case {
    int32_t mode;
    bool preview;
  };
  for (const Case c : {Case{0, false}, Case{1234, false}, Case{1, true}}) {
    SCOPED_TRACE(c.mode);
    auto* copy = static_cast<DwgExternalEntity*>(CloneDrawingEntity(drawing, world, source, c.mode));
    ASSERT_NE(copy, nullptr);
    auto* cloned = static_cast<ParkingRowDetails*>(copy->EngineRecord);
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(cloned, row);
    EXPECT_EQ(ParkingRowVertexCount(cloned), 2);
    EXPECT_EQ(cloned->HostData.IsDragging, c.preview ? 1 : 0);
    EXPECT_EQ(cloned->OutlineOnly, c.preview ? 1 : 0);
    EXPECT_EQ(cloned->JigSourceRow, c.preview ? row : nullptr);
    EXPECT_EQ(cloned->HostData.WrapperEntity, copy);
  }
  DwgExternalEntityFunctions* kind = FindExternalFuncFromID(901);
  DwgExternalEntity* other = NewDwgExternalEntity(world, kStructIdDwgEntitySweptonPath);
  EXPECT_EQ(CallEntityHandler<CloneHandlerFn>(kind->CloneFunc, other, source, 0), -1);
  EXPECT_EQ(CallEntityHandler<DropHandlerFn>(kind->DropFunc, other), -1);
  DropDwgDrawing(&drawing);
}

// The bay counts seen while a grip of another row is moved.
bool otherCounted = true;
ParkingRowDetails* watched = nullptr;
int32_t SeeDialog(DrawingSettings*) {
  if (watched) otherCounted = watched->HostData.IsInternal == 0;
  return 1;
}

TEST_F(RowEditingTest, AGripOfAnotherRowKeepsThatRowOutOfTheCountWhileItMoves) {
  ParkingRowDetails* row = Row({{0, 0, 0}, {30000000, 0, 0}});
  ParkingRowDetails* other = Row({{0, 9000000, 0}, {30000000, 9000000, 0}});
  RecalcParkingRow(row);
  DwgEntityGripList list{};
  DefineParkingRowGrips(row, &list);
  DwgEntityGrip* grip = Records<DwgEntityGrip>(list.Grips).at(0);
  grip->Entity = other;
  watched = other;
  StoreSlot<slot::UpdateParkingBayCountReportDialog>(Settings, SeeDialog);
  DwgExternalEntityFunctions* kind = FindExternalFuncFromID(1100);
  const sPoint to{grip->Point.x + 1, grip->Point.y, 0};
  int16_t result = 0;
  EXPECT_EQ(CallEntityHandler<MoveGripHandlerFn>(kind->MoveGripFunc, static_cast<void*>(row), grip, &to, &result), 1);
  EXPECT_FALSE(otherCounted);
  EXPECT_EQ(other->HostData.IsInternal, 0);
  watched = nullptr;
  ReleaseDwgEntityGripList(&list);
}

}  // namespace
