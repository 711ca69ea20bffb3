// The side elevation (request kind -39): elevation groups, default drawings
// stretched at their cutlines, and the chassis line.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "OutlineTestSupport.h"
#include "rpt/RPT_DefaultElevations.h"

namespace {

using namespace outline_testing;

// The tests compare this with a stretch line's LineKind to pick the ground lines out from the
// cutlines, which come back as the same element kind.
constexpr int32_t kGroundLine = -56;

// Installs drawings for one test and puts the built-in ones back.
class InstalledElevations {
 public:
  // Both vectors are taken by value and moved in, because the installed tables point straight into
  // them and the rows must live as long as this object does.
  InstalledElevations(std::vector<DefaultElevationRow> rows, std::vector<DefaultElevationVertex> vertices)
      : rows_(std::move(rows)), vertices_(std::move(vertices)) {
    // The tables carry bare pointers and no counts, so an all-zero row closes each list. Both rows
    // must be appended before data() is taken below, since push_back may reallocate. They also
    // give an empty vertex list one row to point at.
    rows_.push_back({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    vertices_.push_back({0, 0, 0, 0});
    tables_ = {rows_.data(), vertices_.data()};
    // The call hands back the tables in use until now, which the destructor reinstalls. Its body
    // runs before the vectors are destroyed, so the installed pointers never dangle.
    previous_ = UseDefaultElevations(&tables_);
  }
  ~InstalledElevations() { UseDefaultElevations(previous_); }

 private:
  std::vector<DefaultElevationRow> rows_;
  std::vector<DefaultElevationVertex> vertices_;
  DefaultElevationTables tables_{};
  const DefaultElevationTables* previous_ = nullptr;
};

// Cutlines and ground lines are an element kind of their own, so the polyline counts in these
// tests do not include them.
std::vector<ShapeStretchLine*> StretchLines(const ShapeOutlines* model) {
  return OfKind<ShapeStretchLine>(model, kStructIdShapeStretchLine);
}

class SideElevationTest : public OutlineBuilderTest {
 protected:
  // A rigid truck (front axle at x 0) at scale 1.
  PathHeader* Truck() {
    // With a factor of 1 the model keeps the input units, so expected points can be written as
    // plain numbers: 500000 is 0.5 m.
    PathHeader* path = RigidTruckPath();
    path->SpineVehicle->DBUToDUFactor = 1;
    return path;
  }
  // Without groups the unit falls back to the drawing named by its DefaultElevationID, or to a
  // chassis line when there is none.
  ShapeOutlines* Elevation(PathHeader* path, ObjectMapEntry** groups = nullptr) {
    return Build(path, k::kSideElevation, nullptr, nullptr, 0, groups);
  }
};

TEST_F(SideElevationTest, WithoutGroupsOrDrawingAUnitGetsItsChassisLineAndTheGroundLine) {
  PathHeader* path = Truck();
  SpineUnit* u = SpineUnitOf(path, 0);
  u->BaseHeight = 900000;
  ShapeOutlines* model = Elevation(path);
  const std::vector<ShapePolyLine*> lines = Polylines(model);
  ASSERT_EQ(lines.size(), 1u);
  ExpectPoints(lines[0], {{ChassisEnd(*u, true), 900000}, {ChassisEnd(*u, false), 900000}}, 1e-6);
  int32_t ground = 0;
  for (ShapeStretchLine* line : StretchLines(model)) ground += line->LineKind == kGroundLine;
  EXPECT_EQ(ground, 2);  // across at the front axle and along the ground
}

// A height of 0 counts as not set. With own 0, front 2 and behind 3 the result is 2; the unit
// behind is used only when the other two are 0.
TEST_F(SideElevationTest, TheBaseHeightFallsBackToTheUnitInFrontThenBehind) {
  struct Case {
    const char* name;
    double own, front, behind;
    int32_t unit;
    double expected;
  };
  const Case cases[] = {{"own", 1, 2, 3, 1, 1},
                        {"in front", 0, 2, 3, 1, 2},
                        {"behind", 0, 0, 3, 1, 3},
                        {"first unit: behind", 0, 0, 3, 0, 3},
                        {"nothing", 0, 0, 0, 1, 0}};
  // The units lie in the same block as the vehicle, so the buffer is sized for three of them and
  // zeroed, leaving every field the test does not set at 0.
  std::vector<uint8_t> bytes(static_cast<size_t>(SpineVehicleBytes(3)), 0);
  auto* spine = reinterpret_cast<SpineVehicle*>(bytes.data());
  spine->NumberOfSpines = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpineUnit* units = SpineUnitsOf(spine);
    const int32_t u = c.unit;
    // The buffer is shared by the cases, so heights left by the previous one are cleared first.
    units[0].BaseHeight = units[1].BaseHeight = units[2].BaseHeight = 0;
    units[u].BaseHeight = c.own;
    if (u > 0) units[u - 1].BaseHeight = c.front;
    // The tested unit is 0 or 1 of three, so there is a unit behind it in each case.
    units[u + 1].BaseHeight = c.behind;
    EXPECT_EQ(ElevationBaseHeight(spine, u), c.expected);
  }
}

// Drawing -89: two front cuts at x = -1 m and 0, each drawn 3.31 m long, and
// a polyline through points before, between and behind the cuts.
std::vector<DefaultElevationRow> Drawing89() {
  // The polyline row announces four vertices, which are found by its id 140914, and its height of
  // 500000 is added to theirs. The circle belongs to drawing -90 and must stay out of -89.
  return {{-89, SH_TYPE_CutlineFront, 140912, -1000000, 0, 0, 0, 3310000, 0, 0, 0, 0},
          {-89, SH_TYPE_CutlineFront, 140913, 0, 0, 0, 0, 3310000, 0, 0, 0, 0},
          {-89, SH_TYPE_Polyline, 140914, 0, 500000, 0, 4, 0, 0, 0, 0, 0},
          {-90, SH_TYPE_Circle, 140915, 0, 0, 0, 0, 1000000, 0, 0, 0, 0}};
}
std::vector<DefaultElevationVertex> Vertices89() {
  return {{140914, -2000000, 0, 0}, {140914, -1000000, 0, 0}, {140914, -500000, 0, 0}, {140914, 1000000, 0, 0}};
}

TEST_F(SideElevationTest, ADefaultDrawingIsStretchedAtItsFrontCutsToTheTargetLength) {
  struct Case {
    const char* name;
    double target;
    std::vector<XY> expected;
  };
  // The target is compared with one cut's drawn length: 4310000 - 3310000 leaves 1 m, shared as
  // 0.5 m by each of the two cuts. A point moves forward for each cut it lies at or in front of:
  // -2 m and -1 m pass both and move 1 m, -0.5 m passes only the cut at 0 and becomes -1 m, and 1
  // m stays.
  const Case cases[] = {
      {"drawn size", 3310000, {{-2000000, 500000}, {-1000000, 500000}, {-500000, 500000}, {1000000, 500000}}},
      {"one metre more", 4310000, {{-3000000, 500000}, {-2000000, 500000}, {-1000000, 500000}, {1000000, 500000}}}};
  InstalledElevations tables(Drawing89(), Vertices89());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = Truck();
    SpineUnit* u = SpineUnitOf(path, 0);
    // The expected x values hold only with this axle at 0, so a changed fixture fails here and not
    // in the stretching.
    ASSERT_EQ(u->FrontAxles[1].Offset.x, 0);
    u->DefaultElevationID = -89;
    u->BodyLength = 8000000;
    u->TargetFrontLength = c.target;
    ShapeOutlines* model = Elevation(path);
    const std::vector<ShapePolyLine*> lines = Polylines(model);
    ASSERT_EQ(lines.size(), 1u) << "the drawing's polyline and no chassis line, nothing of -90";
    ExpectPoints(lines[0], c.expected, 1e-6);
    EXPECT_TRUE(OfKind<ShapeCircle>(model, kStructIdShapeCircle).empty());
  }
}

TEST_F(SideElevationTest, FrontAndRearCutsOfAUnitWithoutBodyLengthDoNotStretch) {
  InstalledElevations tables(Drawing89(), Vertices89());
  PathHeader* path = Truck();
  SpineUnit* u = SpineUnitOf(path, 0);
  u->DefaultElevationID = -89;
  // The same target moved the points by up to 1 m in the test above; with no body length they keep
  // their drawn places.
  u->BodyLength = 0;
  u->TargetFrontLength = 4310000;
  ShapeOutlines* model = Elevation(path);
  ExpectPoints(Polylines(model).at(0), {{-2000000, 500000}, {-1000000, 500000}, {-500000, 500000}, {1000000, 500000}},
               1e-6);
  // The cuts are still reported as stretch lines, one for each row, although they move nothing.
  int32_t cuts = 0;
  for (ShapeStretchLine* line : StretchLines(model)) cuts += line->LineKind == kCutlineFront;
  EXPECT_EQ(cuts, 2);
}

TEST_F(SideElevationTest, RectanglesAndHeightCutsOfADefaultDrawing) {
  // A rectangle 2 m long and 1 m high at (0.5 m, 1 m); an upper cut at 1.2 m
  // drawn 0.3 m, to be 0.5 m.
  InstalledElevations tables({{-92, SH_TYPE_Rectangle, 7, 500000, 1000000, 0, 0, 2000000, 1000000, 0, 0, 0},
                              {-92, SH_TYPE_Rectangle, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                              {-92, SH_TYPE_CutlineUpper, 9, 0, 1200000, 0, 0, 300000, 0, 0, 0, 0}},
                             {});
  struct Case {
    const char* name;
    int32_t locked;
    double top;
  };
  // The rectangle is centred on its height of 1 m, so it spans 0.5 m to 1.5 m. The cut at 1.2 m
  // grows by 0.5 - 0.3 = 0.2 m, which lifts the top to 1.7 m and leaves the bottom, below the cut,
  // alone. A locked height ignores the target.
  const Case cases[] = {{"stretched", 0, 1700000}, {"height locked", 1, 1500000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PathHeader* path = Truck();
    SpineUnit* u = SpineUnitOf(path, 0);
    u->DefaultElevationID = -92;
    u->TargetUpperHeight = 500000;
    u->UpperHeightLocked = c.locked;
    const std::vector<ShapePolyLine*> lines = Polylines(Elevation(path));
    ASSERT_EQ(lines.size(), 1u) << "the empty rectangle is skipped";
    ExpectPoints(lines[0],
                 {{2500000, c.top}, {2500000, 500000}, {500000, 500000}, {500000, c.top}, {2500000, c.top}}, 1e-6);
  }
}

TEST_F(SideElevationTest, APolylineWithoutVertexRowsDrawsNothing) {
  // The polyline has id 5 and announces three vertices, but the one vertex row belongs to id 6.
  InstalledElevations tables({{-93, SH_TYPE_Polyline, 5, 0, 0, 0, 3, 0, 0, 0, 0, 0}}, {{6, 0, 0, 0}});
  PathHeader* path = Truck();
  SpineUnitOf(path, 0)->DefaultElevationID = -93;
  EXPECT_TRUE(Polylines(Elevation(path)).empty()) << "a drawing was found: no chassis line either";
}

// A truck whose elevation group holds a rectangle from x 1 m to 3 m and
// from height 0.5 m to 1.5 m, with cutlines across it.
class ElevationGroupTest : public SideElevationTest {
 protected:
  struct Truck2 {
    PathHeader* Path;
    std::vector<ObjectMapEntry*> Groups;
  };
  // Each cut is a type with its x and y, and is drawn 1 m long.
  Truck2 WithGroup(const std::vector<std::pair<int32_t, std::pair<int32_t, int32_t>>>& cuts) {
    RigidTruck truck = AddRigidTruck(library_);
    ObjectMapEntry* group = Place(AddShapeGroup(library_, truck.Unit, -4), 0, truck.Front);
    AddShapeAt(library_, group, -41, 1000000, 1000000, Dims({2000000, 1000000}));
    for (const auto& [type, at] : cuts) AddShapeAt(library_, group, type, at.first, at.second, Dims({1000000}));
    PathHeader* path = NewPath(library_, truck.Vehicle);
    path->SpineVehicle->DBUToDUFactor = 1;
    return {path, GroupsOf(path, 0)};
  }
};

TEST_F(ElevationGroupTest, GroupsAreUsedInsteadOfTheDefaultDrawing) {
  InstalledElevations tables(Drawing89(), Vertices89());
  Truck2 t = WithGroup({});
  SpineUnitOf(t.Path, 0)->DefaultElevationID = -89;
  const std::vector<ShapePolyLine*> lines = Polylines(Elevation(t.Path, t.Groups.data()));
  ASSERT_EQ(lines.size(), 1u);
  // The count tells the sources apart: a group's rectangle has 7 points with its end midpoints,
  // the drawing's polyline 4.
  EXPECT_EQ(lines[0]->VertexCount, 7) << "the group's rectangle, not the drawing's polyline";
}

TEST_F(ElevationGroupTest, GroupCutlinesStretchToTheUnitsTargets) {
  // A middle cut at x 2 m drawn 1 m; an upper cut at 1.2 m drawn 1 m.
  struct Case {
    const char* name;
    double middleTarget, upperTarget;
    double rearX, top;
  };
  // The middle cut at 2 m grows by 2 - 1 = 1 m and pushes the rear edge from 3 m to 4 m; the upper
  // cut grows by 1.5 - 1 = 0.5 m and lifts the top from 1.5 m to 2 m. An upper target of 0 means
  // no stretch, not a shrink to nothing.
  const Case cases[] = {{"no targets", 1000000, 0, 3000000, 1500000},
                        {"longer", 2000000, 0, 4000000, 1500000},
                        {"higher", 1000000, 1500000, 3000000, 2000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Truck2 t = WithGroup({{kCutlineMiddle, {2000000, 0}}, {kCutlineUpper, {0, 1200000}}});
    SpineUnit* u = SpineUnitOf(t.Path, 0);
    u->TargetMiddleLength = c.middleTarget;
    u->TargetUpperHeight = c.upperTarget;
    const std::vector<ShapePolyLine*> lines = Polylines(Elevation(t.Path, t.Groups.data()));
    ASSERT_EQ(lines.size(), 1u);
    double maxX = -1e30, maxY = -1e30;
    for (const sPoint& p : Corners(lines[0])) {
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
    }
    EXPECT_NEAR(maxX, c.rearX, 1e-6);
    EXPECT_NEAR(maxY, c.top, 1e-6);
  }
}

TEST_F(ElevationGroupTest, EachOfTwoGroupsIsDrawnOncePerGroup) {
  RigidTruck truck = AddRigidTruck(library_);
  for (int32_t i = 0; i < 2; ++i) {
    ObjectMapEntry* group = Place(AddShapeGroup(library_, truck.Unit, -4), 0, truck.Front);
    AddShapeAt(library_, group, -41, 1000000, 1000000, Dims({2000000, 1000000}));
  }
  PathHeader* path = NewPath(library_, truck.Vehicle);
  std::vector<ObjectMapEntry*> groups = GroupsOf(path, 0);
  // Each of the two rectangles appears once for each of the two groups: 2 x 2 = 4.
  EXPECT_EQ(Polylines(Elevation(path, groups.data())).size(), 4u);
}

}  // namespace
