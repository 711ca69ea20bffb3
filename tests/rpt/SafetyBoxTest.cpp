// The clearance polygon around an aircraft and its place in an outline.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "lib_dwg.h"
#include "tests/rpt/OutlineTestSupport.h"

namespace {

using namespace outline_testing;

// An aircraft's plan outline, nose first along the +y side (metres): a
// fuselage 4 m wide, swept wings reaching 18 m out, a short tail.
const std::vector<XY> kAircraft = {{-20, 0},  {-19, 1},  {-17, 2}, {-12, 2},  {-5, 2},  {5, 18},
                                   {8, 18},   {5, 2},    {18, 2},  {20, 0},   {18, -2}, {5, -2},
                                   {8, -18},  {5, -18},  {-5, -2}, {-12, -2}, {-17, -2}, {-19, -1}};

std::vector<XY> Points(const sPLine& line) {
  std::vector<XY> points;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) points.push_back({v->x, v->y});
  return points;
}

class SafetyBoxTest : public testing_support::EngineTest {
 protected:
  void TearDown() override {
    outline_.Drop();
    box_.Drop();
    EngineTest::TearDown();
  }
  int32_t Box(const std::vector<XY>& outline, double nose, double cabin = 2, double tail = 2, double wing = 2,
              double tip = 2, double unit = 1) {
    outline_.Drop();
    for (const XY& p : outline) sPLine::Add(&outline_, p.x * unit, p.y * unit, 0);
    outline_.Closed = 1;
    return CalcAirCraftSafetyBox(&outline_, &box_, nose * unit, cabin * unit, tail * unit, wing * unit, tip * unit);
  }
  sPLine outline_;
  sPLine box_;
};

TEST_F(SafetyBoxTest, TheBoxClearsNoseCabinWingTipAndTail) {
  const double x2 = -6.1084953, x3 = 3.8915047;
  const std::vector<XY> expected = {{-22, 4}, {x2, 4}, {x3, 20}, {22, 20}, {22, -20},
                                    {x3, -20}, {x2, -4}, {-22, -4}, {-22, 4}};
  // In metres and in micrometres.
  for (double unit : {1.0, 1e6}) {
    ASSERT_EQ(Box(kAircraft, 2, 2, 2, 2, 2, unit), 1) << unit;
    EXPECT_EQ(box_.Closed, 1);
    const std::vector<XY> got = Points(box_);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, expected[i].x * unit, 1e-6 * unit) << i;
      EXPECT_NEAR(got[i].y, expected[i].y * unit, 1e-6 * unit) << i;
    }
    for (const sPLineVertex* v = box_.FirstVertex; v; v = v->Next) EXPECT_EQ(v->z, 0);
  }
  // The wing line: 16x - 10y + 100 + 2 sqrt(356) = 0 at both of its ends.
  const std::vector<XY> got = Points(box_);
  for (size_t i : {1u, 2u})
    EXPECT_NEAR(16 * got[i].x / 1e6 - 10 * got[i].y / 1e6 + 100 + 2 * std::sqrt(356.0), 0, 1e-6);
}

TEST_F(SafetyBoxTest, ANoseCloserThanTheWingLineTakesItsX) {
  ASSERT_EQ(Box(kAircraft, -15), 1);
  const std::vector<XY> got = Points(box_);
  EXPECT_NEAR(got[0].x, -6.1084953, 1e-6);
  EXPECT_NEAR(got[0].x, got[1].x, 1e-12);
}

TEST_F(SafetyBoxTest, SixteenOutlinePointsMakeNoBox) {
  std::vector<XY> fewer;
  for (const XY& p : kAircraft)
    if (p.x != -12) fewer.push_back(p);
  ASSERT_EQ(fewer.size(), 16u);
  EXPECT_NE(Box(fewer, 2), 1);
  EXPECT_EQ(box_.FirstVertex, nullptr);
  // One of the two points back: 17 are enough.
  fewer.insert(fewer.begin() + 3, XY{-12, 2});
  ASSERT_EQ(Box(fewer, 2), 1);
  EXPECT_EQ(sPLine::Vertexes(&box_), 9);
  EXPECT_EQ(CalcAirCraftSafetyBox(nullptr, &box_, 2, 2, 2, 2, 2), -1);
  EXPECT_EQ(CalcAirCraftSafetyBox(&outline_, nullptr, 2, 2, 2, 2, 2), -1);
}

TEST_F(SafetyBoxTest, AnUnusableOutlineLeavesTheResultEmpty) {
  // A result that still holds an earlier box is emptied by every failure.
  struct Case {
    const char* name;
    std::vector<XY> outline;
    bool given;
  };
  const Case cases[] = {{"no outline", {}, false}, {"one vertex", {{1, 1}}, true}, {"no vertex", {}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    box_.Drop();
    sPLine::Add(&box_, 5, 5, 0);
    outline_.Drop();
    for (const XY& p : c.outline) sPLine::Add(&outline_, p.x, p.y, 0);
    EXPECT_EQ(CalcAirCraftSafetyBox(c.given ? &outline_ : nullptr, &box_, 2, 2, 2, 2, 2), -1);
    EXPECT_EQ(box_.FirstVertex, nullptr);
  }
}

TEST_F(SafetyBoxTest, EachOffsetMovesItsOwnSideOfTheBox) {
  // The +y half of a swept wing whose leading edge bends forward at
  // (-1, 10): the root (-5, 2) is the last sharp corner met from the tip
  // (6, 18) to the nose; the root's edge reaches the tip's y at (3, 18),
  // nearest to (4, 17), the end of the leading edge; (-1, 10) lies ahead of
  // the root-to-end line and anchors the wing line.
  const std::vector<XY> upper = {{-20, 0}, {-19, 1}, {-17, 2}, {-12, 2}, {-5, 2}, {-1, 10},
                                 {4, 17},  {6, 18},  {8, 18},  {5, 2},   {18, 2}, {20, 0}};
  std::vector<XY> outline = upper;
  for (size_t i = upper.size() - 2; i >= 1; --i) outline.push_back({upper[i].x, -upper[i].y});
  // Nose 1, cabin 3, tail 5, wing 7, wing tip 11: the cabin line at
  // y = 2 + 3, the tip line at y = 18 + 11; the wing line runs along (3, 5)
  // through (-1, 10) moved 7 to its left: 5x - 3y + 35 + (7/3) sqrt(306) = 0.
  ASSERT_EQ(Box(outline, 1, 3, 5, 7, 11), 1);
  const double k = 7.0 / 3.0 * std::sqrt(306.0);
  const double x2 = (15 - 35 - k) / 5, x3 = (87 - 35 - k) / 5;
  const std::vector<XY> expected = {{-21, 5}, {x2, 5}, {x3, 29}, {25, 29}, {25, -29},
                                    {x3, -29}, {x2, -5}, {-21, -5}, {-21, 5}};
  const std::vector<XY> got = Points(box_);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, expected[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, expected[i].y, 1e-9) << i;
  }
}

TEST_F(SafetyBoxTest, AStepAtTheRootTakesTheCornerFurtherAft) {
  // A bump on the fuselage ahead of the root: corners at (-5, 2), (-7, 2)
  // and (-9, 2) walking from the tip. The last two lie at one y and (-7, 2)
  // lies 2 further aft, more than a tenth of the 18 m half span: it is the
  // root. The fuselage top is the bump's 2.5.
  const std::vector<XY> upper = {{-20, 0}, {-19, 1}, {-17, 2}, {-12, 2}, {-9, 2}, {-8, 2.5}, {-7, 2},
                                 {-5, 2},  {5, 18},  {8, 18},  {5, 2},   {18, 2}, {20, 0}};
  std::vector<XY> outline = upper;
  for (size_t i = upper.size() - 2; i >= 1; --i) outline.push_back({upper[i].x, -upper[i].y});
  // The wing line along (0.6, 0.8) through (-7, 2) moved 2 to its left,
  // (-8.6, 3.2): 0.8x - 0.6y + 8.8 = 0; cabin line y = 4.5, tip line y = 20.
  ASSERT_EQ(Box(outline, 2), 1);
  const std::vector<XY> got = Points(box_);
  ASSERT_EQ(got.size(), 9u);
  const XY expected[] = {{-22, 4.5}, {-7.625, 4.5}, {4, 20}, {22, 20}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(got[i].x, expected[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, expected[i].y, 1e-9) << i;
  }
}

TEST_F(SafetyBoxTest, TheEarlierOfTheLastTwoCornersIsTheRootOnlyWhenLevelAndFarEnoughAft) {
  // The stepped root above with its earlier corner moved: the last two
  // corners (the earlier one and (-9, 2)) must lie within 0.18 (1 % of the
  // 18 m half span) in y, and the earlier more than 1.8 (10 %) further aft.
  // Taken, the root is the earlier corner and the wing line runs from it to
  // the tip (5, 18), moved 2 to its left, meeting the cabin line y = 4.5.
  // Not taken, the root is (-9, 2), whose leading edge along the fuselage
  // puts the wing line parallel to the cabin line: no box.
  struct Case {
    const char* Name;
    XY Earlier;
    int32_t Status;
    double P2x;
  };
  const Case cases[] = {
      {"1.81 aft", {-7.19, 2}, 1, -7.799634289767571},
      {"1.79 aft", {-7.21, 2}, 255, 0},
      {"0.17 apart in y", {-7, 2.17}, 1, 0},
      {"0.19 apart in y", {-7, 2.19}, 255, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::vector<XY> upper = {{-20, 0}, {-19, 1}, {-17, 2}, {-12, 2}, {-9, 2}, {-8, 2.5}, c.Earlier,
                                   {-5, 2},  {5, 18},  {8, 18},  {5, 2},   {18, 2}, {20, 0}};
    std::vector<XY> outline = upper;
    for (size_t i = upper.size() - 2; i >= 1; --i) outline.push_back({upper[i].x, -upper[i].y});
    ASSERT_EQ(Box(outline, 2), c.Status);
    if (c.P2x != 0) {
      EXPECT_NEAR(box_.FirstVertex->Next->x, c.P2x, 1e-9);
      EXPECT_NEAR(box_.FirstVertex->Next->y, 4.5, 1e-9);
    }
  }
}

TEST_F(SafetyBoxTest, ABoxWhoseTipLineFallsBelowTheCabinLineFails) {
  // A wing-tip clearance that brings the tip line below the cabin line.
  EXPECT_EQ(Box(kAircraft, 2, 2, 2, 2, -30), 255);
  EXPECT_EQ(box_.FirstVertex, nullptr);
}

class SafetyBoxOutlineTest : public OutlineBuilderTest {
 protected:
  std::vector<VertexPoint> Micrometres() const {
    std::vector<VertexPoint> points;
    for (const XY& p : kAircraft)
      points.push_back({static_cast<int32_t>(p.x * 1e6), static_cast<int32_t>(p.y * 1e6), 0});
    return points;
  }
};

TEST_F(SafetyBoxOutlineTest, ZeroOffsetsTakeTheVehiclesDefaults) {
  Aircraft aircraft = AddAircraft(library_, Micrometres());
  PathHeader* path = NewPath(library_, aircraft.Vehicle);
  const double s = Scale(path);
  SubReport_SafetyBox subReport{};
  subReport.Header.StructID = 515;
  ShapeOutlines* model = Build(path, k::kSafetyBox, nullptr, &subReport);
  const std::vector<ShapePolyLine*> boxes = Polylines(model);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->Closed, 1);
  EXPECT_EQ(boxes[0]->UnitIndex, kFramePathPoint);
  const std::vector<sPoint> got = Corners(boxes[0]);
  ASSERT_EQ(got.size(), 9u);
  // The body sits at the nose gear, which is the aircraft's datum.
  EXPECT_NEAR(got[0].x, -22e6 * s, 1e-6 * 1e6 * s);
  EXPECT_NEAR(got[0].y, 4e6 * s, 1e-6 * 1e6 * s);
  EXPECT_NEAR(got[3].x, 22e6 * s, 1e-6 * 1e6 * s);
  EXPECT_NEAR(got[3].y, 20e6 * s, 1e-6 * 1e6 * s);

  // The sub-report's own offsets where set: a 5 m tail clearance.
  subReport.TailOffest = 5000000;
  const std::vector<sPoint> tail = Corners(Polylines(Build(path, k::kSafetyBox, nullptr, &subReport))[0]);
  EXPECT_NEAR(tail[3].x, 25e6 * s, 1e-6 * 1e6 * s);
}

TEST_F(SafetyBoxOutlineTest, DetailedBodiesCountOnlyWhenNoUnitHasABody) {
  // An extra group of a second outline makes two polylines (no box) when
  // it is collected with the body, and is ignored when it is not.
  struct Case {
    const char* Name;
    int32_t BodyKind;   // of the aircraft's outline group
    int32_t ExtraKind;  // of a second group holding a square (0: none)
    bool Box;
  };
  const Case cases[] = {
      {"a detailed body alone", -13, 0, true},
      {"a body beside a detailed body", -2, -13, true},
      {"two detailed bodies", -13, -13, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Aircraft aircraft = AddAircraft(library_, Micrometres());
    RecordOf<ShapeGroup>(aircraft.Body)->General.TypeID = c.BodyKind;
    if (c.ExtraKind) {
      ObjectMapEntry* extra = AddShapeGroup(library_, aircraft.Unit, c.ExtraKind);
      AddLineShape(library_, extra, 0, 0, {{0, 0, 0}, {1000000, 0, 0}, {1000000, 1000000, 0}, {0, 1000000, 0}});
    }
    PathHeader* path = NewPath(library_, aircraft.Vehicle);
    const double s = Scale(path);
    SubReport_SafetyBox subReport{};
    subReport.Header.StructID = 515;
    const std::vector<ShapePolyLine*> boxes = Polylines(Build(path, k::kSafetyBox, nullptr, &subReport));
    ASSERT_EQ(boxes.size(), c.Box ? 1u : 0u);
    if (c.Box) {
      const std::vector<sPoint> got = Corners(boxes[0]);
      ASSERT_EQ(got.size(), 9u);
      EXPECT_NEAR(got[0].x, -22e6 * s, 1e-6 * 1e6 * s);
      EXPECT_NEAR(got[3].y, 20e6 * s, 1e-6 * 1e6 * s);
    }
  }
}

TEST_F(SafetyBoxOutlineTest, ABodyOfMoreThanOnePolylineGivesNoBox) {
  Aircraft aircraft = AddAircraft(library_, Micrometres());
  AddShapeAt(library_, aircraft.Body, -41, 0, 0, ShapeDims{{1000000, 1000000}});
  PathHeader* path = NewPath(library_, aircraft.Vehicle);
  SubReport_SafetyBox subReport{};
  subReport.Header.StructID = 515;
  ShapeOutlines* model = Build(path, k::kSafetyBox, nullptr, &subReport);
  EXPECT_EQ(status_, 1);
  EXPECT_TRUE(ElementsOf(model).empty());
}

}  // namespace
