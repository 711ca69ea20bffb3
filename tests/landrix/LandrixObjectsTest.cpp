// The stand-in road-design host: alignment geometry, TIN surfaces, profiles
// and views, the document, armed exceptions, and filing in both drawing
// formats with the limits a file must keep to.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "LandrixFixture.h"
#include "TestSupport.h"
#include "kovex/host.h"
#include "kovex/kvdb.h"
#include "landrix/landrix.h"
#include "platform/text.h"

namespace {

using namespace landrix;
using testing_support::TempDir;
using testing_support::U16;

constexpr double kPi = std::numbers::pi;

// The makers below return plain new objects that belong to nobody yet. A test either puts one in a
// unique_ptr or hands it to a database through Add, never both.
class LandrixObjects : public landrix_test::LandrixTest {
 protected:
  // The road: 30 m east, a quarter circle of 20 m turning left, 30 m north.
  static LndcAlignment* Road() {
    // The pieces are added in travel order and each starts where the one before it ends, so
    // stations run on without a gap. The curve's start direction (1, 0, 0) puts its centre at (30,
    // 20), and it leaves heading north, in line with the last piece.
    auto* road = new LndcAlignment();
    road->setName(u"Road A");
    road->addFixedLine({0, 0, 0}, {30, 0, 0});
    road->addFixedCurve({30, 0, 0}, {50, 20, 0}, {1, 0, 0});
    road->addFixedLine({50, 20, 0}, {50, 50, 0});
    return road;
  }

  // Two triangles over (0,0)-(10,10) of the plane z = 1 + 0.1 x + 0.2 y.
  static LndcSurface* Square() {
    auto* surface = new LndcSurface();
    surface->setName(u"Ground");
    auto z = [](double x, double y) { return 1 + 0.1 * x + 0.2 * y; };
    // The triangles share the diagonal from vertex 0 at (0, 0) to vertex 2 at (10, 10). EXPECT is
    // used and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_EQ(surface->setTin({{0, 0, z(0, 0)}, {10, 0, z(10, 0)}, {10, 10, z(10, 10)}, {0, 10, z(0, 10)}},
                              {{0, 1, 2}, {0, 2, 3}}),
              Kv::eOk);
    return surface;
  }
};

TEST_F(LandrixObjects, AlignmentPointsStationsAndOffsetsFollowItsLinesAndCurve) {
  std::unique_ptr<LndcAlignment> road(Road());
  const double arc = 20 * kPi / 2;
  EXPECT_NEAR(road->length(), 60 + arc, 1e-9);
  // Offsets are positive on the left of the direction of travel and negative on the right. The
  // point outside the bend lies 25 from the centre (30, 20) of a curve of radius 20; outside a
  // left turn is the right side, hence -5. At (60, 40) the road runs north along x = 50, so the
  // point is 10 to the right and 20 past the bend.
  struct Case {
    const char* name;
    KvGePoint3d point;
    double station, offset;
  } cases[] = {
      {"beside the first line, left", {15, 5, 0}, 15, 5},
      {"in the bend's middle, outside", {30 + 25 * std::sin(kPi / 4), 20 - 25 * std::cos(kPi / 4), 0},
       30 + arc / 2, -5},
      {"beside the last line, right", {60, 40, 0}, 30 + arc + 20, -10},
      {"beyond the end: the end, not extended", {50, 70, 0}, 60 + arc, 0},
      {"before the start: the start", {-10, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StationOffset at = road->stationOffset(c.point);
    EXPECT_NEAR(at.station, c.station, 1e-9);
    EXPECT_NEAR(at.offset, c.offset, 1e-9);
  }
  KvGePoint3d point;
  // The distance is measured along the road, so half the arc past the first line is 45 degrees
  // into the bend, at about (44.14, 5.86).
  ASSERT_TRUE(road->pointAtDistance(30 + arc / 2, &point));
  EXPECT_NEAR(point.x, 30 + 20 * std::sin(kPi / 4), 1e-9);
  EXPECT_NEAR(point.y, 20 - 20 * std::cos(kPi / 4), 1e-9);
  ASSERT_TRUE(road->pointAtDistance(road->length(), &point));
  EXPECT_NEAR(point.x, 50, 1e-9);
  EXPECT_NEAR(point.y, 50, 1e-9);
  // The end itself still counts as on the road, but nothing past it does. This differs from
  // stationOffset, which falls back to the nearer end for such points.
  EXPECT_FALSE(road->pointAtDistance(road->length() + 0.01, &point));
  EXPECT_FALSE(road->pointAtDistance(-0.01, &point));
  // A start station moves every station.
  road->setStartStation(1000);
  EXPECT_NEAR(road->stationOffset({15, 5, 0}).station, 1015, 1e-9);
}

TEST_F(LandrixObjects, CurveTurnsRightWhenItsEndLiesRightOfTheStartDirection) {
  LndcAlignment road;
  // The centre must lie square to the start direction, so it has x = 0, and equal distances to
  // both ends put it at (0, -20). The radius is then 20 and the quarter circle 10 pi long, about
  // 31.42.
  ASSERT_EQ(road.addFixedCurve({0, 0, 0}, {20, -20, 0}, {1, 0, 0}), Kv::eOk);
  ASSERT_EQ(road.segments().size(), 1u);
  EXPECT_FALSE(road.segments()[0].ccw);
  EXPECT_NEAR(road.segments()[0].centre.y, -20, 1e-9);
  EXPECT_NEAR(road.length(), 10 * kPi, 1e-9);
  // An end straight ahead gives a line.
  ASSERT_EQ(road.addFixedCurve({20, -20, 0}, {20, -40, 0}, {0, -1, 0}), Kv::eOk);
  // The second piece heads south from (20, -20) to a point due south. No circle of finite radius
  // fits that, so the arc flag must be off.
  EXPECT_FALSE(road.segments()[1].arc);
}

TEST_F(LandrixObjects, SurfaceGivesPlaneElevationsInsideAndNoneOutside) {
  std::unique_ptr<LndcSurface> surface(Square());
  // The lower triangle is the half where y is less than x. Borders and corners count as inside,
  // while a point 0.001 past the east side is already outside, so any tolerance at the border must
  // be smaller than that.
  struct Case {
    const char* name;
    double x, y;
    bool found;
  } cases[] = {{"inside the lower triangle", 7, 2, true}, {"inside the upper triangle", 2, 7, true},
               {"on the diagonal", 5, 5, true},          {"a corner", 10, 10, true},
               {"just east", 10.001, 2, false},          {"far away", -50, 300, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The surface's elevations run from 1 to 4, so -1 can't pass for a result if elevationAt
    // reports success without writing one.
    double z = -1;
    EXPECT_EQ(surface->elevationAt(c.x, c.y, &z), c.found);
    if (c.found) {
      EXPECT_NEAR(z, 1 + 0.1 * c.x + 0.2 * c.y, 1e-9);
    }
  }
}

TEST_F(LandrixObjects, SurfaceEdgesKnowTheirTrianglesAndSegmentsCrossThem) {
  std::unique_ptr<LndcSurface> surface(Square());
  const auto edges = surface->edges();
  // Two triangles have six sides, but the diagonal belongs to both and is listed once, which
  // leaves five edges.
  ASSERT_EQ(edges.size(), 5u);
  int boundary = 0;
  // A negative right index marks an edge with no triangle on that side. The four outer sides have
  // one; the diagonal has a triangle on either side.
  for (const auto& edge : edges) boundary += edge.right < 0 ? 1 : 0;
  EXPECT_EQ(boundary, 4);
  // From outside the west side, across the diagonal, to outside the east
  // side: the west side, the diagonal and the east side, in that order.
  const auto crossings = surface->sampleElevations({-5, 4, 0}, {15, 4, 0});
  // The segment runs along y = 4, so it meets the diagonal, where x equals y, at x = 4.
  ASSERT_EQ(crossings.size(), 3u);
  EXPECT_NEAR(crossings[0].x, 0, 1e-9);
  EXPECT_NEAR(crossings[1].x, 4, 1e-9);
  EXPECT_NEAR(crossings[2].x, 10, 1e-9);
  // The elevations are those of the surface, not the 0 of the segment's own ends: 1.8 at the west
  // side, 2.2 on the diagonal and 2.8 at the east side.
  for (const auto& p : crossings) EXPECT_NEAR(p.z, 1 + 0.1 * p.x + 0.2 * p.y, 1e-9);
}

TEST_F(LandrixObjects, SurfaceRefusesTrianglesOfMissingVertices) {
  LndcSurface surface;
  // With three vertices the valid corners are 0 to 2. Index 3 is the first one past the end, and
  // -1 checks the lower bound separately.
  EXPECT_EQ(surface.setTin({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 3}}), Kv::eInvalidInput);
  EXPECT_EQ(surface.setTin({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, -1, 2}}), Kv::eInvalidInput);
  // A refused call must not leave triangles behind that point at vertices the surface doesn't
  // have.
  EXPECT_TRUE(surface.triangles().empty());
}

TEST_F(LandrixObjects, ProfileGivesElevationAndGradeWithinItsStations) {
  LndcAlignment road;
  road.addFixedLine({0, 0, 0}, {50, 0, 0});
  std::unique_ptr<LndcProfile> profile(LndcProfile::createByLayout(u"Design", road));
  // The points are pairs of station and elevation. The second tangent runs to station 60 although
  // the road is only 50 long: the profile takes its range from its own tangents, not from the
  // alignment.
  ASSERT_EQ(profile->addFixedTangent({0, 100}, {50, 101}), Kv::eOk);
  ASSERT_EQ(profile->addFixedTangent({50, 101}, {60, 100}), Kv::eOk);
  // A tangent must start where the last one ended.
  EXPECT_EQ(profile->addFixedTangent({70, 100}, {80, 100}), Kv::eInvalidInput);
  double elevation = 0, grade = 0;
  // Station 25 is halfway along a rise of 1 over 50, giving 100.5. The grade is a plain ratio, 1 /
  // 50 = 0.02, and not a percentage; the falling tangent gives -1 / 10.
  ASSERT_TRUE(profile->elevationAt(25, &elevation));
  ASSERT_TRUE(profile->gradeAt(25, &grade));
  EXPECT_NEAR(elevation, 100.5, 1e-12);
  EXPECT_NEAR(grade, 0.02, 1e-12);
  ASSERT_TRUE(profile->gradeAt(55, &grade));
  EXPECT_NEAR(grade, -0.1, 1e-12);
  // The accepted tangents cover stations 0 to 60. The refused one from 70 to 80 must not have
  // widened that range.
  EXPECT_FALSE(profile->elevationAt(60.5, &elevation));
  EXPECT_FALSE(profile->elevationAt(-0.5, &elevation));
}

TEST_F(LandrixObjects, SurfaceProfileLeavesOutWhatLiesOffTheSurface) {
  KvDbDatabase database;
  LndcAlignment* road = new LndcAlignment();
  // The road is 20 long and passes over the surface only between x = 0 and x = 10, which are its
  // stations 5 and 15.
  road->addFixedLine({-5, 4, 0}, {15, 4, 0});
  const KvDbObjectId roadId = Add(database, road);
  const KvDbObjectId groundId = Add(database, Square());
  LndcAlignment* alignment = nullptr;
  LndcSurface* ground = nullptr;
  ASSERT_EQ(kvdbOpenObject(alignment, roadId, Kv::kForRead), Kv::eOk);
  ASSERT_EQ(kvdbOpenObject(ground, groundId, Kv::kForRead), Kv::eOk);
  // Both objects are already in the database, so the profile can refer to the surface by its id.
  // It is used below after both have been closed, so its levels must not depend on them staying
  // open.
  std::unique_ptr<LndcProfile> profile(LndcProfile::createFromSurface(u"Road Ground", *alignment, *ground));
  alignment->close();
  ground->close();
  EXPECT_EQ(profile->profileType(), 0);
  EXPECT_EQ(profile->surface(), groundId);
  // Two levels are the least that span a range. The exact number is left open, since the surface's
  // diagonal at station 9 may add one of its own.
  ASSERT_GE(profile->levels().size(), 2u);
  EXPECT_NEAR(profile->startStation(), 5, 1e-9);
  EXPECT_NEAR(profile->endStation(), 15, 1e-9);
  double elevation = 0;
  ASSERT_TRUE(profile->elevationAt(10, &elevation));  // x = 5
  EXPECT_NEAR(elevation, 1 + 0.5 + 0.8, 1e-9);
}

TEST_F(LandrixObjects, ViewPointsScaleElevationsByTheExaggeration) {
  LndcProfileView view;
  view.setOrigin({0, -80, 0});
  view.setStartStation(10);
  view.setDatum(95);
  view.setExaggeration(10);
  // Comparing two view points cancels the origin and the datum and leaves the scale alone: one
  // station is 1 across, one unit of elevation is 10 up.
  const KvGePoint3d a = view.viewPoint(10, 0), b = view.viewPoint(11, 1);
  EXPECT_NEAR(b.x - a.x, 1, 1e-12);
  EXPECT_NEAR(b.y - a.y, 10, 1e-12);
  // The origin stands for station 10 at the datum 95, so elevation 100 lies (100 - 95) * 10 = 50
  // above y = -80, at -30.
  EXPECT_NEAR(view.viewPoint(20, 100).y, -30, 1e-12);
  // A factor of zero would draw every elevation at the same height, so it is refused.
  EXPECT_EQ(view.setExaggeration(0), Kv::eInvalidInput);
}

TEST_F(LandrixObjects, EveryChangeBumpsTheFingerprint) {
  std::unique_ptr<LndcAlignment> road(Road());
  // The value is taken anew after each change, so each comparison covers just the one change
  // before it. Only a difference is asked for, not a particular step.
  int32_t last = road->fingerprint();
  road->addFixedLine({50, 50, 0}, {50, 60, 0});
  EXPECT_NE(road->fingerprint(), last);
  last = road->fingerprint();
  road->setName(u"Road B");
  EXPECT_NE(road->fingerprint(), last);
  last = road->fingerprint();
  (void)road->length();
  // Reading must leave the fingerprint alone, or an unchanged road would look changed to whoever
  // compares it.
  EXPECT_EQ(road->fingerprint(), last);
}

TEST_F(LandrixObjects, AnArmedOperationThrowsOnceWithItsTexts) {
  std::unique_ptr<LndcAlignment> road(Road());
  ThrowOnNext(u"length");
  try {
    (void)road->length();
    // Without this line a call that returned normally would skip the handler, and the test would
    // pass without checking anything.
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_NE(e.message().find(u"length"), std::u16string::npos);
    EXPECT_FALSE(e.source().empty());
    EXPECT_NE(e.fullText().find(e.message()), std::u16string::npos);
  }
  // The throw has used up the arming, so the same call on the same object works again.
  EXPECT_NO_THROW((void)road->length());
}

TEST_F(LandrixObjects, DocumentIsRootOfTheNamedObjectsAndOnlyWhileRegistered) {
  KvDbDatabase database;
  EXPECT_TRUE(GetLandrixDocument(&database).isNull());
  const KvDbObjectId root = CreateLandrixDocument(&database);
  ASSERT_FALSE(root.isNull());
  EXPECT_EQ(GetLandrixDocument(&database), root);
  // Creating is repeatable: a second call finds the existing root and returns its id instead of
  // adding another document.
  EXPECT_EQ(CreateLandrixDocument(&database), root);
  LndcDocument* document = nullptr;
  ASSERT_EQ(kvdbOpenObject(document, root, Kv::kForRead), Kv::eOk);
  EXPECT_EQ(document->unitType(), 2);
  EXPECT_EQ(document->alignmentLabelSets().size(), 2u);
  document->close();
  // The document stays in the database, but the lookup depends on the registered classes and so
  // finds nothing. They are registered again at the end, before the database is destroyed.
  UnregisterClasses();
  EXPECT_TRUE(GetLandrixDocument(&database).isNull());
  RegisterClasses();
}

// A drawing with every kind of road-design object.
void FillDrawing(KvDbDatabase& database, KvDbObjectId* roadId) {
  const KvDbObjectId root = CreateLandrixDocument(&database);
  LndcDocument* document = nullptr;
  ASSERT_EQ(kvdbOpenObject(document, root, Kv::kForWrite), Kv::eOk);
  document->setUnitType(30);
  document->setDrivingDirection(1);
  document->addSite(u"Site 1");
  document->addAlignmentStyle(Style{u"Ours", 0x7, 0x3, 1});
  // Passing true creates the folder if it is missing. The index is kept because the road has no id
  // yet; the document is closed now and opened again once there is an id to put in the folder.
  const int32_t folder = document->folderIndex(u"Roundabout 1", true);
  document->close();
  LndcAlignment* road = new LndcAlignment();
  road->setName(u"Road A");
  road->addFixedLine({0, 0, 0}, {30, 0, 0});
  road->addFixedCurve({30, 0, 0}, {50, 20, 0}, {1, 0, 0});
  road->setStartStation(100);
  KvDbBlockTableRecord* model = nullptr;
  ASSERT_EQ(kvdbOpenObject(model, database.modelSpaceId(), Kv::kForWrite), Kv::eOk);
  // Appending gives the road its id but leaves it open. The order matters: the profile made from
  // it next must refer to that id, and addProfile still has to write to the road before it is
  // closed.
  ASSERT_EQ(model->appendKvDbEntity(*roadId, road), Kv::eOk);
  auto* profile = LndcProfile::createByLayout(u"Road A Design", *road);
  // The road's start station is 100, so the profile's stations begin there too. Elevation 10 to 11
  // over 30 makes station 115 read 10.5 after reloading.
  profile->addFixedTangent({100, 10}, {130, 11});
  KvDbObjectId profileId;
  ASSERT_EQ(model->appendKvDbEntity(profileId, profile), Kv::eOk);
  profile->close();
  road->addProfile(profileId);
  road->close();
  ASSERT_EQ(kvdbOpenObject(document, root, Kv::kForWrite), Kv::eOk);
  document->addToFolder(folder, *roadId);
  document->close();
  auto* surface = new LndcSurface();
  surface->setName(u"Ground");
  surface->setTin({{0, 0, 1}, {10, 0, 2}, {10, 10, 3}}, {{0, 1, 2}});
  KvDbObjectId surfaceId;
  ASSERT_EQ(model->appendKvDbEntity(surfaceId, surface), Kv::eOk);
  surface->close();
  model->close();
}

TEST_F(LandrixObjects, DrawingsKeepEveryRoadDesignObjectInBothFormats) {
  TempDir dir;
  for (const auto format : {KvDbSaveFormat::kDxf, KvDbSaveFormat::kKvxd}) {
    SCOPED_TRACE(format == KvDbSaveFormat::kDxf ? "DXF" : "KVXD");
    const std::u16string path =
        U16((dir.path() / (format == KvDbSaveFormat::kDxf ? "road.dxf" : "road.kvxd")).string());
    // This outlives the inner block on purpose. The first database is gone before the file is
    // read, so everything checked afterwards comes from the file, and only this number is carried
    // over for comparison.
    int32_t fingerprint = 0;
    {
      KvDbDatabase database;
      KvDbObjectId roadId;
      FillDrawing(database, &roadId);
      LndcAlignment* road = nullptr;
      ASSERT_EQ(kvdbOpenObject(road, roadId, Kv::kForRead), Kv::eOk);
      fingerprint = road->fingerprint();
      road->close();
      ASSERT_EQ(database.saveAs(path, format), Kv::eOk);
    }
    KvDbDatabase again(false);
    ASSERT_EQ(again.readDwgFile(path), Kv::eOk) << platform::Utf16ToUtf8(again.lastFileError());
    LndcDocument* document = nullptr;
    ASSERT_EQ(kvdbOpenObject(document, GetLandrixDocument(&again), Kv::kForRead), Kv::eOk);
    EXPECT_EQ(document->unitType(), 30);
    EXPECT_EQ(document->drivingDirection(), 1);
    ASSERT_EQ(document->sites().size(), 1u);
    // A new document already has one style, so the added one is found at index 1.
    ASSERT_EQ(document->alignmentStyles().size(), 2u);
    EXPECT_EQ(document->alignmentStyles()[1].planComponents, 0x7u);
    ASSERT_EQ(document->folders().size(), 1u);
    ASSERT_EQ(document->folders()[0].alignments.size(), 1u);
    // The id has to come from the database just read; the one FillDrawing returned belonged to the
    // first. Following it from the folder also shows that references between objects survive
    // filing, and the search by class below must find the same object.
    const KvDbObjectId roadId = document->folders()[0].alignments[0];
    document->close();
    const auto roads = ObjectsOfClass(&again, LndcAlignment::desc());
    ASSERT_EQ(roads.size(), 1u);
    EXPECT_EQ(roads[0], roadId);
    LndcAlignment* road = nullptr;
    ASSERT_EQ(kvdbOpenObject(road, roadId, Kv::kForRead), Kv::eOk);
    EXPECT_EQ(road->name(), u"Road A");
    EXPECT_EQ(road->fingerprint(), fingerprint);
    EXPECT_NEAR(road->length(), 30 + 10 * kPi, 1e-9);
    EXPECT_NEAR(road->startStation(), 100, 0);
    ASSERT_EQ(road->profiles().size(), 1u);
    LndcProfile* profile = nullptr;
    ASSERT_EQ(kvdbOpenObject(profile, road->profiles()[0], Kv::kForRead), Kv::eOk);
    road->close();
    double elevation = 0;
    ASSERT_TRUE(profile->elevationAt(115, &elevation));
    EXPECT_NEAR(elevation, 10.5, 1e-12);
    EXPECT_EQ(profile->alignment(), roadId);
    profile->close();
    const auto surfaces = ObjectsOfClass(&again, LndcSurface::desc());
    ASSERT_EQ(surfaces.size(), 1u);
    LndcSurface* surface = nullptr;
    ASSERT_EQ(kvdbOpenObject(surface, surfaces[0], Kv::kForRead), Kv::eOk);
    EXPECT_EQ(surface->triangles().size(), 1u);
    EXPECT_TRUE(surface->elevationAt(9, 1, &elevation));
    surface->close();
  }
}

TEST_F(LandrixObjects, WithoutTheClassesRoadDesignObjectsReadAsProxies) {
  TempDir dir;
  const std::u16string path = U16((dir.path() / "road.dxf").string());
  {
    KvDbDatabase database;
    KvDbObjectId roadId;
    FillDrawing(database, &roadId);
    ASSERT_EQ(database.saveAs(path, KvDbSaveFormat::kDxf), Kv::eOk);
  }
  // The file is written with the classes present and read without them, so the first database must
  // be finished with before they go.
  UnregisterClasses();
  KvDbDatabase again(false);
  ASSERT_EQ(again.readDwgFile(path), Kv::eOk);
  EXPECT_TRUE(GetLandrixDocument(&again).isNull());
  int proxies = 0;
  for (const KvDbObjectId& id : again.objectIds()) {
    KvDbObject* object = nullptr;
    ASSERT_EQ(kvdbOpenObject(object, id, Kv::kForRead), Kv::eOk);
    // Both kinds of proxy are counted, because the document is not a drawn entity while the
    // objects in model space are. The drawing's ordinary objects are visited as well and add
    // nothing.
    proxies += (KvDbProxyEntity::cast(object) || KvDbProxyObject::cast(object)) ? 1 : 0;
    object->close();
  }
  EXPECT_EQ(proxies, 4);  // the document, the alignment, the profile, the surface
  RegisterClasses();
}

// The DXF items of a surface with one item changed, read into a new one.
Kv::ErrorStatus ReadTampered(int16_t code, int32_t occurrence, KvDbDxfFiler::Value value) {
  std::unique_ptr<LndcSurface> surface(new LndcSurface());
  surface->setName(u"Ground");
  surface->setTin({{0, 0, 1}, {10, 0, 2}, {10, 10, 3}}, {{0, 1, 2}});
  KvDbDxfFiler out;
  EXPECT_EQ(surface->dxfOutFields(&out), Kv::eOk);
  auto items = out.takeItems();
  int32_t seen = 0;
  // The position is counted only among items of the wanted code, since seen goes up only after the
  // code has matched. Occurrence 0 is the first such item, and one past the last leaves the list
  // as written.
  for (auto& item : items)
    if (item.code == code && seen++ == occurrence) item.value = value;
  KvDbDxfFiler in;
  in.setItems(std::move(items));
  LndcSurface read;
  const Kv::ErrorStatus status = read.dxfInFields(&in);
  // A refused read must leave the surface without triangles, so a caller that ignores the status
  // never gets half a surface.
  EXPECT_TRUE(read.triangles().empty() || status == Kv::eOk);
  return status;
}

TEST_F(LandrixObjects, FilesBeyondTheLimitsAreRefused) {
  // The surface has three vertices and one triangle, so corner 3 is just out of range. The two
  // large counts test separate checks: one more than the limit fails the limit itself, while the
  // limit exactly passes it and fails because only three points follow. The first case names a
  // sixth text of code 1 so that nothing is replaced, which shows that the untouched items read
  // back.
  struct Case {
    const char* name;
    int16_t code;
    int32_t occurrence;
    KvDbDxfFiler::Value value;
    Kv::ErrorStatus expected;
  } cases[] = {
      {"as written", 1, 5, std::u16string(u"unused"), Kv::eOk},
      {"a corner of no vertex", 98, 0, int32_t{3}, Kv::eUnreadableData},
      {"a negative corner", 96, 0, int32_t{-1}, Kv::eUnreadableData},
      {"more points than allowed", 94, 0, int32_t{kMaxFiledVertices + 1}, Kv::eUnreadableData},
      {"more points than the file holds", 94, 0, int32_t{kMaxFiledVertices}, Kv::eUnreadableData},
      {"a negative triangle count", 95, 0, int32_t{-2}, Kv::eUnreadableData},
      {"a name too long", 1, 0, std::u16string(kMaxFiledName + 1, u'n'), Kv::eUnreadableData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadTampered(c.code, c.occurrence, c.value), c.expected);
  }
}

}  // namespace
