// Planar entities whose drawing file holds their points in the system of
// their normal (the arbitrary-axis rule): the host gives their points, draws
// them and measures their extents in the world, and saves them as it read
// them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "KovexTestSupport.h"
#include "TestSupport.h"
#include "kovex/display.h"
#include "platform/text.h"

namespace {

using kovex_test::DxfWithEntities;
using kovex_test::ReadText;
using kovex_test::WriteText;
using testing_support::TempDir;
using testing_support::U16;

constexpr double kPi = std::numbers::pi;

// A normal pointing down, as a mirror writes it: the plane's x axis is the
// world's -x, its y the world's y, its z the world's -z.
const std::string kDown = "210\r\n0\r\n220\r\n0\r\n230\r\n-1\r\n";
// A tilted normal (0.6, 0, 0.8): the plane's x axis is the world's y,
// its y (-0.8, 0, 0.6), its z the normal.
const std::string kTilted = "210\r\n0.6\r\n220\r\n0\r\n230\r\n0.8\r\n";

struct Case {
  const char* name;
  std::string handle;
  std::string groups;  // after the handle
  std::vector<std::pair<double, KvGePoint3d>> points;  // parameter (corner of a solid), world point
  KvGePoint3d low, high;                                // drawn, in the world
  bool boxed = true;  // whether the drawn extents are checked
};

std::string Record(const char* type, const std::string& handle, const std::string& groups) {
  return std::string("  0\r\n") + type + "\r\n  5\r\n" + handle + "\r\n  8\r\n0\r\n" + groups;
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // From (10, 0) to (20, 0) of its plane, a half circle to the right of
      // the chord in the plane (bulge 1), at elevation 2.
      {"LWPOLYLINE down", "B0",
       " 90\r\n2\r\n 70\r\n0\r\n 38\r\n2\r\n 10\r\n10\r\n 20\r\n0\r\n 42\r\n1\r\n 10\r\n20\r\n 20\r\n0\r\n" + kDown,
       {{0, {-10, 0, -2}}, {0.5, {-15, -5, -2}}, {1, {-20, 0, -2}}},
       {-20, -5, -2},
       {-10, 0, -2}},
      {"CIRCLE down", "B1", " 10\r\n5\r\n 20\r\n1\r\n 30\r\n0\r\n 40\r\n2\r\n" + kDown,
       {{0, {-7, 1, 0}}, {kPi / 2, {-5, 3, 0}}},
       {-7, -1, 0},
       {-3, 3, 0}},
      {"ARC down", "B2", " 10\r\n5\r\n 20\r\n0\r\n 30\r\n0\r\n 40\r\n2\r\n 50\r\n0\r\n 51\r\n90\r\n" + kDown,
       {{0, {-7, 0, 0}}, {kPi / 2, {-5, 2, 0}}},
       {-7, 0, 0},
       {-5, 2, 0}},
      {"SOLID down", "B3",
       " 10\r\n0\r\n 20\r\n0\r\n 30\r\n1\r\n 11\r\n4\r\n 21\r\n0\r\n 31\r\n1\r\n 12\r\n0\r\n 22\r\n2\r\n 32\r\n1\r\n"
       " 13\r\n4\r\n 23\r\n2\r\n 33\r\n1\r\n" +
           kDown,
       {{1, {-4, 0, -1}}, {2, {0, 2, -1}}},
       {-4, 0, -1},
       {0, 2, -1}},
      // An ellipse's centre and axis are in the world; its normal turns it
      // clockwise seen from above.
      {"ELLIPSE down", "B4",
       " 10\r\n5\r\n 20\r\n0\r\n 30\r\n0\r\n 11\r\n2\r\n 21\r\n0\r\n 31\r\n0\r\n 40\r\n0.5\r\n 41\r\n0\r\n 42\r\n" +
           std::to_string(2 * kPi) + "\r\n" + kDown,
       {{0, {7, 0, 0}}, {kPi / 2, {5, -1, 0}}},
       {3, -1, 0},
       {7, 1, 0}},
      {"POLYLINE down", "B5",
       " 66\r\n1\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n 70\r\n0\r\n" + kDown +
           Record("VERTEX", "B6", " 10\r\n10\r\n 20\r\n0\r\n 30\r\n0\r\n 70\r\n0\r\n") +
           Record("VERTEX", "B7", " 10\r\n20\r\n 20\r\n0\r\n 30\r\n0\r\n 70\r\n0\r\n") + Record("SEQEND", "B8", ""),
       {{0, {-10, 0, 0}}, {1, {-20, 0, 0}}},
       {-20, 0, 0},
       {-10, 0, 0}},
      // (1, 2, 3) of the tilted plane is 1 (0, 1, 0) + 2 (-0.8, 0, 0.6) +
      // 3 (0.6, 0, 0.8) = (0.2, 1, 3.6) of the world.
      {"LWPOLYLINE tilted", "B9",
       " 90\r\n2\r\n 70\r\n0\r\n 38\r\n3\r\n 10\r\n1\r\n 20\r\n2\r\n 10\r\n1\r\n 20\r\n5\r\n" + kTilted,
       {{0, {0.2, 1, 3.6}}, {1, {-2.2, 1, 5.4}}},
       {-2.2, 1, 3.6},
       {0.2, 1, 5.4}},
      // (The box of a circle seen aslant is the graphics' own estimate.)
      {"CIRCLE tilted", "BA", " 10\r\n1\r\n 20\r\n2\r\n 30\r\n3\r\n 40\r\n1\r\n" + kTilted,
       {{0, {0.2, 2, 3.6}}, {kPi / 2, {-0.6, 1, 4.2}}},
       {},
       {},
       false},
  };
  return cases;
}

std::string Entities() {
  std::string all;
  for (const Case& c : Cases()) {
    const std::string type = std::string(c.name).substr(0, std::string(c.name).find(' '));
    all += Record(type.c_str(), c.handle, c.groups);
  }
  return all;
}

void ExpectNear(const KvGePoint3d& a, const KvGePoint3d& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-9) << what;
  EXPECT_NEAR(a.y, b.y, 1e-9) << what;
  EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

std::unique_ptr<KvDbDatabase> Read(const TempDir& dir, const char* name) {
  auto database = std::make_unique<KvDbDatabase>(false);
  EXPECT_EQ(database->readDwgFile(U16((dir.path() / name).string())), Kv::eOk)
      << platform::Utf16ToUtf8(database->lastFileError());
  return database;
}

// Every case's points and drawn extents, in the world.
void ExpectWorldPlaces(KvDbDatabase& database) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    KvDbEntity* entity = nullptr;
    ASSERT_EQ(kvdbOpenObject(entity, KvDbObjectId{database.serial(), std::stoull(c.handle, nullptr, 16)}, Kv::kForRead),
              Kv::eOk);
    for (const auto& [at, world] : c.points) {
      KvGePoint3d point;
      if (const auto* solid = KvDbSolid::cast(entity)) {
        ASSERT_EQ(solid->getPointAt(static_cast<uint16_t>(at), point), Kv::eOk);
      } else {
        ASSERT_EQ(KvDbCurve::cast(entity)->getPointAtParam(at, point), Kv::eOk);
      }
      ExpectNear(point, world, "point");
    }
    KvGePoint3d low, high;
    EXPECT_TRUE(kovex::EntityGeomExtents(*entity, &low, &high));
    entity->close();
    if (!c.boxed) continue;
    // Arcs are drawn as chords: their extents are near the curve's.
    EXPECT_NEAR(low.x, c.low.x, 1e-6);
    EXPECT_NEAR(low.y, c.low.y, 1e-6);
    EXPECT_NEAR(high.x, c.high.x, 1e-6);
    EXPECT_NEAR(high.y, c.high.y, 1e-6);
  }
}

// The text of the record with the handle, up to the next record.
std::string RecordText(const std::string& dxf, const std::string& handle) {
  const size_t at = dxf.find("  5\r\n" + handle + "\r\n");
  if (at == std::string::npos) return {};
  return dxf.substr(at, dxf.find("  0\r\n", at) - at);
}

TEST(ObjectCoordinatesTest, PlanarEntitiesGiveTheirPointsInTheWorld) {
  TempDir dir;
  WriteText(dir.path() / "planes.dxf", DxfWithEntities(Entities()));
  auto database = Read(dir, "planes.dxf");
  ExpectWorldPlaces(*database);

  // A polyline's vertices and grips, and a circle's centre and its snap.
  KvDbPolyline* polyline = nullptr;
  ASSERT_EQ(kvdbOpenObject(polyline, KvDbObjectId{database->serial(), 0xB0}, Kv::kForRead), Kv::eOk);
  KvGePoint3d vertex;
  ASSERT_EQ(polyline->getPointAt(1, vertex), Kv::eOk);
  ExpectNear(vertex, {-20, 0, -2}, "vertex");
  KvGePoint2d held;
  ASSERT_EQ(polyline->getPointAt(1, held), Kv::eOk);
  EXPECT_EQ(held.x, 20);
  std::vector<KvGePoint3d> grips;
  std::vector<int32_t> modes, ids;
  polyline->getGripPoints(grips, modes, ids);
  ASSERT_EQ(grips.size(), 2u);
  ExpectNear(grips[0], {-10, 0, -2}, "grip");
  polyline->close();
  KvDbCircle* circle = nullptr;
  ASSERT_EQ(kvdbOpenObject(circle, KvDbObjectId{database->serial(), 0xB1}, Kv::kForRead), Kv::eOk);
  ExpectNear(circle->center(), {-5, 1, 0}, "centre");
  std::vector<KvGePoint3d> snaps;
  circle->getOsnapPoints(kOsModeNear, 0, {-5, 10, 0}, {}, KvGeMatrix3d{}, snaps, ids);
  ASSERT_EQ(snaps.size(), 1u);
  ExpectNear(snaps[0], {-5, 3, 0}, "nearest");
  circle->close();
}

// Moved, turned or mirrored, each entity's points go where the transform
// puts them in the world: turned a quarter about z, (x, y, z) goes to
// (-y, x, z); mirrored in x, to (-x, y, z).
TEST(ObjectCoordinatesTest, MovedAndTurnedEntitiesStayWhereTheTransformPutsThem) {
  TempDir dir;
  WriteText(dir.path() / "planes.dxf", DxfWithEntities(Entities()));
  const struct {
    const char* name;
    KvGeMatrix3d transform;
    KvGePoint3d (*moved)(const KvGePoint3d&);
    bool mirror;  // an arc then runs the other way: its ends change places
  } transforms[] = {
      {"moved by (1, 2, 3)", KvGeMatrix3d::translation({1, 2, 3}),
       [](const KvGePoint3d& p) { return KvGePoint3d{p.x + 1, p.y + 2, p.z + 3}; }, false},
      {"turned a quarter", KvGeMatrix3d::rotation(kPi / 2, {0, 0, 1}),
       [](const KvGePoint3d& p) { return KvGePoint3d{-p.y, p.x, p.z}; }, false},
      {"mirrored in x", KvGeMatrix3d::scaling(-1, 1, 1), [](const KvGePoint3d& p) { return KvGePoint3d{-p.x, p.y, p.z}; },
       true},
  };
  for (const auto& t : transforms) {
    auto database = Read(dir, "planes.dxf");
    for (const Case& c : Cases()) {
      SCOPED_TRACE(std::string(t.name) + ", " + c.name);
      KvDbEntity* entity = nullptr;
      ASSERT_EQ(kvdbOpenObject(entity, KvDbObjectId{database->serial(), std::stoull(c.handle, nullptr, 16)},
                               Kv::kForWrite),
                Kv::eOk);
      ASSERT_EQ(entity->transformBy(t.transform), Kv::eOk);
      // A circle's or an arc's parameter is its angle in its plane, which a
      // turn changes: its points lie on it, and an arc runs between its
      // ends moved.
      const bool round = KvDbCircle::cast(entity) || KvDbArc::cast(entity);
      for (const auto& [at, world] : c.points) {
        KvGePoint3d point;
        double param = 0;
        if (const auto* solid = KvDbSolid::cast(entity)) {
          ASSERT_EQ(solid->getPointAt(static_cast<uint16_t>(at), point), Kv::eOk);
        } else if (round) {
          EXPECT_EQ(KvDbCurve::cast(entity)->getParamAtPoint(t.moved(world), param), Kv::eOk);
          continue;
        } else {
          ASSERT_EQ(KvDbCurve::cast(entity)->getPointAtParam(at, point), Kv::eOk);
        }
        ExpectNear(point, t.moved(world), "point");
      }
      if (const auto* arc = KvDbArc::cast(entity)) {
        KvGePoint3d start, end;
        ASSERT_EQ(arc->getStartPoint(start), Kv::eOk);
        ASSERT_EQ(arc->getEndPoint(end), Kv::eOk);
        ExpectNear(start, t.moved((t.mirror ? c.points.back() : c.points.front()).second), "start");
        ExpectNear(end, t.moved((t.mirror ? c.points.front() : c.points.back()).second), "end");
      }
      entity->close();
    }
  }
}

// Saved as DXF the entities keep their normal and the points of their
// plane; through KVXD and back they stand where they stood.
TEST(ObjectCoordinatesTest, SavedEntitiesKeepTheirPlane) {
  TempDir dir;
  WriteText(dir.path() / "planes.dxf", DxfWithEntities(Entities()));
  auto database = Read(dir, "planes.dxf");
  ASSERT_EQ(database->saveAs(U16((dir.path() / "saved.dxf").string()), KvDbSaveFormat::kDxf), Kv::eOk);
  ASSERT_EQ(database->saveAs(U16((dir.path() / "saved.kvxd").string()), KvDbSaveFormat::kKvxd), Kv::eOk);
  const std::string saved = ReadText(dir.path() / "saved.dxf");
  const struct {
    const char* handle;
    std::vector<std::string> groups;
  } kept[] = {
      {"B0", {" 38\r\n2\r\n", " 10\r\n10\r\n 20\r\n0\r\n 42\r\n1\r\n", kDown}},
      {"B1", {" 10\r\n5\r\n 20\r\n1\r\n", kDown}},
      {"B3", {" 11\r\n4\r\n 21\r\n0\r\n 31\r\n1\r\n", kDown}},
      {"B5", {kDown}},
      {"B6", {" 10\r\n10\r\n"}},
      {"B9", {" 10\r\n1\r\n 20\r\n2\r\n", kTilted}},
  };
  for (const auto& record : kept) {
    const std::string text = RecordText(saved, record.handle);
    for (const std::string& group : record.groups)
      EXPECT_NE(text.find(group), std::string::npos) << record.handle << " lacks " << group << " in\n" << text;
  }
  for (const char* name : {"saved.dxf", "saved.kvxd"}) {
    SCOPED_TRACE(name);
    auto back = Read(dir, name);
    ExpectWorldPlaces(*back);
  }
}

// A block inserted with a normal pointing down, inside a block inserted the
// same way: the two mirrors undo each other. Block B holds a polyline from
// (0, 0) to (1, 0) of a plane facing down, that is (0, 0) to (-1, 0) of B;
// C inserts B at (10, 0) of a plane facing down, at (-10, 0) of C, mirrored:
// the polyline runs from (-10, 0) to (-9, 0) of C; the drawing inserts C at
// (0, 5) facing down: from (10, 5) to (9, 5) of the world.
TEST(ObjectCoordinatesTest, NestedMirroredInsertsDrawWhereTheyStand) {
  KvDbDatabase database(false);
  ASSERT_EQ(database.readDwgFile(U16(std::string(PATHORA_TESTS_DIR) + "/kovex/data/mirrored-extrusion-nested-inserts.dxf")),
            Kv::eOk)
      << platform::Utf16ToUtf8(database.lastFileError());
  KvDbEntity* insert = nullptr;
  ASSERT_EQ(kvdbOpenObject(insert, KvDbObjectId{database.serial(), 0xC1}, Kv::kForRead), Kv::eOk);
  KvGePoint3d low, high;
  EXPECT_TRUE(kovex::EntityGeomExtents(*insert, &low, &high));
  insert->close();
  ExpectNear(low, {9, 5, 0}, "low");
  ExpectNear(high, {10, 5, 0}, "high");
}

}  // namespace
