// The host's entities drawn through the graphics interface: each kind of the
// database, block references, and kvtest's custom entity through the draw
// driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "KovexTestSupport.h"
#include "TestSupport.h"
#include "kovex/girecording.h"
#include "kovex/kvrx.h"

namespace {
namespace kovex_entity_graphics_test {

using kovex::GiKind;
using kovex_test::AddEntity;
using kovex::GiRecording;

namespace {

constexpr double kPi = std::numbers::pi;


// Draws an entity of the database into a recording of the given options.
void Draw(const KvDbObjectId& id, GiRecording& recording) {
  KvDbEntity* entity = nullptr;
  ASSERT_EQ(kvdbOpenObject(entity, id, Kv::kForRead), Kv::eOk);
  recording.drawEntity(*entity);
  entity->close();
}

std::vector<KvGePoint3d> PointsOf(const GiRecording& r, const kovex::GiPrimitive& p) {
  return {r.points().begin() + p.first, r.points().begin() + p.first + p.count};
}

const char kTraits[] = " | layer=0 colour=ByLayer linetype=ByLayer ltscale=1 lineweight=-1 fill=never marker=0\n";

TEST(EntityGraphicsTest, SimpleKindsDrawAsTheirPrimitive) {
  struct Case {
    const char* name;
    std::function<KvDbEntity*()> make;
    std::string dump;
  } cases[] = {
      {"line", [] { return new KvDbLine({0, 0, 0}, {10, 0, 0}); },
       std::string("polyline 2 (0,0,0) (10,0,0) normal=none marker=-1") + kTraits},
      {"circle: three points on it", [] { return new KvDbCircle({5, 5, 0}, KvGeVector3d::kZAxis(), 2); },
       std::string("circle (7,5,0) (5,7,0) (3,5,0)") + kTraits},
      {"arc: start, middle, end", [] { return new KvDbArc({0, 0, 1}, 2, 0, kPi / 2); },
       std::string("circularArc (2,0,1) (1.414214,1.414214,1) (0,2,1)") + kTraits},
      {"arc over the zero angle", [] { return new KvDbArc({0, 0, 0}, 1, 3 * kPi / 2, kPi / 2); },
       std::string("circularArc (0,-1,0) (1,0,0) (0,1,0)") + kTraits},
      {"point: a dot", [] { return new KvDbPoint({1, 2, 3}); },
       std::string("polyline 1 (1,2,3) normal=none marker=-1") + kTraits},
      {"text",
       [] {
         auto* text = new KvDbText();
         text->setPosition({1, 2, 0});
         text->setTextString(u"Swept");
         text->setHeight(2.5);
         text->setRotation(kPi / 6);
         text->setWidthFactor(0.8);
         return text;
       },
       std::string("text (1,2,0) normal=(0,0,1) direction=(0.866025,0.5,0) height=2.5 width=0.8 oblique=0 \"Swept\"") +
           kTraits},
      {"3D face: its visible edges",
       [] {
         auto* face = new KvDbFace({0, 0, 0}, {4, 0, 0}, {4, 3, 1}, {0, 3, 1});
         face->makeEdgeInvisibleAt(1);
         return face;
       },
       std::string("polyline 2 (0,0,0) (4,0,0) normal=none marker=-1") + kTraits +
           "polyline 2 (4,3,1) (0,3,1) normal=none marker=-1" + kTraits +
           "polyline 2 (0,3,1) (0,0,0) normal=none marker=-1" + kTraits},
      {"3D polyline, closed",
       [] { return new KvDb3dPolyline(std::vector<KvGePoint3d>{{0, 0, 0}, {1, 0, 2}, {1, 1, 3}}, true); },
       std::string("polyline 4 (0,0,0) (1,0,2) (1,1,3) (0,0,0) normal=none marker=-1") + kTraits},
      {"proxy: nothing", [] { return new KvDbProxyEntity(); }, ""},
  };
  for (const Case& c : cases) {
    KvDbDatabase db;
    const KvDbObjectId id = AddEntity(db, c.make());
    GiRecording recording;
    Draw(id, recording);
    EXPECT_EQ(recording.dump(), c.dump) << c.name;
  }
}

TEST(EntityGraphicsTest, BulgesSplinesAndTextLinesAreTessellated) {
  KvDbDatabase db;
  // A half circle bulge from (0,0) to (10,0): 32 segments of the 64 a turn,
  // below the chord (counter-clockwise from the start).
  auto* light = new KvDbPolyline();
  light->addVertexAt(0, {0, 0}, 1);
  light->addVertexAt(1, {10, 0});
  light->setElevation(2);
  // A cubic spline of two spans: 64 segments each.
  auto* spline = new KvDbSpline();
  spline->setNurbsData(3, false, false, false, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}, {6, 1, 0}},
                       {0, 0, 0, 0, 1, 2, 2, 2, 2}, {});
  // Multi-line text: its lines, 5/3 of the height apart, top left at the
  // location.
  auto* mtext = new KvDbMText();
  mtext->setLocation({0, 10, 0});
  mtext->setTextHeight(3);
  mtext->setContents(u"first\\Psecond\\Pthird");
  const KvDbObjectId ids[3] = {AddEntity(db, light), AddEntity(db, spline), AddEntity(db, mtext)};

  GiRecording r;
  for (const KvDbObjectId& id : ids) Draw(id, r);
  ASSERT_EQ(r.primitives().size(), 5u);

  const std::vector<KvGePoint3d> arc = PointsOf(r, r.primitives()[0]);
  ASSERT_EQ(arc.size(), 33u);
  for (const KvGePoint3d& p : arc) {
    EXPECT_NEAR(std::hypot(p.x - 5, p.y), 5, 1e-9);
    EXPECT_LE(p.y, 1e-9);
    EXPECT_EQ(p.z, 2);
  }
  EXPECT_NEAR(arc[16].x, 5, 1e-9);
  EXPECT_NEAR(arc[16].y, -5, 1e-9);

  const std::vector<KvGePoint3d> curve = PointsOf(r, r.primitives()[1]);
  ASSERT_EQ(curve.size(), 129u);
  EXPECT_NEAR(curve.front().x, 0, 1e-9);
  EXPECT_NEAR(curve.back().x, 6, 1e-9);
  EXPECT_NEAR(curve.back().y, 1, 1e-9);

  const char* lines[3] = {"first", "second", "third"};
  for (int i = 0; i < 3; ++i) {
    const kovex::GiPrimitive& p = r.primitives()[2 + i];
    ASSERT_EQ(p.kind, GiKind::kText);
    EXPECT_EQ(testing_support::U8(r.texts()[p.extra].string), lines[i]);
    EXPECT_NEAR(r.points()[p.first].y, 10 - 3 - i * 5, 1e-9);
    EXPECT_NEAR(r.texts()[p.extra].height, 3, 1e-12);
  }
}

// The distance from a point to the drawn run of points.
double DistanceToRun(const std::vector<KvGePoint3d>& run, const KvGePoint3d& p) {
  double best = 1e300;
  for (size_t i = 0; i + 1 < run.size(); ++i) {
    const KvGeVector3d along = run[i + 1] - run[i];
    const double l2 = along.dot(along);
    const double t = l2 > 0 ? std::clamp((p - run[i]).dot(along) / l2, 0.0, 1.0) : 0.0;
    best = std::min(best, p.distanceTo(run[i] + along * t));
  }
  return best;
}

// A spline known by its fit points only is the smooth cubic through them,
// its parameter running along the chords, with free (natural) ends or the
// tangents it is given; it is drawn as that curve, not as the chords.
// Worked by hand: through (0,0), (1,1), (2,0) with free ends (chords of
// length h = sqrt 2, directions c0 = (1,1)/h and c1 = (1,-1)/h) the
// derivatives are D0 = (1, 1.5)/h, D1 = (1, 0)/h and D2 = (1, -1.5)/h, so the
// middle of the first span lies at (P0 + P1)/2 + h (D0 - D1)/8 = (0.5, 0.6875),
// not on the chord at (0.5, 0.5). From (0,0) to (1,0) leaving along +y and
// arriving along -y the middle is at (0.5, 0.25). Every degree above 1 gives
// that one curve: a quadratic fit spline too has its free ends and smooth
// inner points (only degree 1 is the chain of chords).
TEST(EntityGraphicsTest, AFitPointSplineIsTheSmoothCurveThroughItsPoints) {
  const double h = std::sqrt(2.0);
  struct Case {
    const char* name;
    int32_t degree;
    std::vector<KvGePoint3d> fit;
    KvGeVector3d start, end;
    double midParam;  // the middle of the first span
    KvGePoint3d mid;
    KvGeVector3d leaving, arriving;  // the directions at the ends
  };
  const Case cases[] = {
      {"free ends", 3, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {}, {}, h / 2, {0.5, 0.6875, 0}, {1, 1.5, 0}, {1, -1.5, 0}},
      {"free ends, degree 2",
       2,
       {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}},
       {},
       {},
       h / 2,
       {0.5, 0.6875, 0},
       {1, 1.5, 0},
       {1, -1.5, 0}},
      {"given tangents, of any length",
       3,
       {{0, 0, 0}, {1, 0, 0}},
       {0, 3, 0},
       {0, -0.5, 0},
       0.5,
       {0.5, 0.25, 0},
       {0, 1, 0},
       {0, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KvDbDatabase db;
    auto* spline = new KvDbSpline();
    ASSERT_EQ(spline->setFitData(c.fit, c.degree, c.start, c.end), Kv::eOk);
    const KvDbObjectId id = AddEntity(db, spline);
    KvDbSpline* read = nullptr;
    ASSERT_EQ(kvdbOpenObject(read, id, Kv::kForRead), Kv::eOk);
    KvGePoint3d p;
    ASSERT_EQ(read->getPointAtParam(c.midParam, p), Kv::eOk);
    EXPECT_NEAR(p.x, c.mid.x, 1e-12);
    EXPECT_NEAR(p.y, c.mid.y, 1e-12);
    // It passes through every fit point, at the chord length before it.
    ASSERT_EQ(read->fitParameters().size(), c.fit.size());
    for (size_t i = 0; i < c.fit.size(); ++i) {
      ASSERT_EQ(read->getPointAtParam(read->fitParameters()[i], p), Kv::eOk);
      EXPECT_NEAR(p.distanceTo(c.fit[i]), 0, 1e-12) << i;
    }
    // The curve leaves and arrives in the directions worked out (a given
    // tangent's own).
    double end = 0;
    ASSERT_EQ(read->getEndParam(end), Kv::eOk);
    const double step = end * 1e-6;
    KvGePoint3d first, last;
    ASSERT_EQ(read->getPointAtParam(step, first), Kv::eOk);
    ASSERT_EQ(read->getPointAtParam(end - step, last), Kv::eOk);
    EXPECT_NEAR((first - c.fit.front()).normal().dot(c.leaving.normal()), 1, 1e-9);
    EXPECT_NEAR((c.fit.back() - last).normal().dot(c.arriving.normal()), 1, 1e-9);
    read->close();

    // The drawing runs through the fit points and along the curve.
    GiRecording r;
    Draw(id, r);
    ASSERT_EQ(r.primitives().size(), 1u);
    const std::vector<KvGePoint3d> run = PointsOf(r, r.primitives()[0]);
    ASSERT_EQ(run.size(), 64 * (c.fit.size() - 1) + 1);
    for (const KvGePoint3d& fit : c.fit) EXPECT_NEAR(DistanceToRun(run, fit), 0, 1e-12);
    EXPECT_LT(DistanceToRun(run, c.mid), 1e-3);
    EXPECT_GT(DistanceToRun(run, KvGePoint3d{(c.fit[0].x + c.fit[1].x) / 2, (c.fit[0].y + c.fit[1].y) / 2, 0}), 0.1);
  }
}

// Collinear fit points give the straight line, however unevenly spaced, and
// a repeated fit point holds no span of its own.
TEST(EntityGraphicsTest, AFitPointSplineOnALineStaysOnIt) {
  auto* spline = new KvDbSpline();
  ASSERT_EQ(spline->setFitData({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {7, 0, 0}, {10, 0, 0}}, 3), Kv::eOk);
  EXPECT_EQ(spline->fitParameters(), (std::vector<double>{0, 1, 7, 10}));
  for (double t = 0; t <= 10; t += 0.25) {
    KvGePoint3d p;
    ASSERT_EQ(spline->getPointAtParam(t, p), Kv::eOk);
    EXPECT_NEAR(p.x, t, 1e-12);
    EXPECT_NEAR(p.y, 0, 1e-12);
  }
  KvGePoint3d beyond;
  EXPECT_EQ(spline->getPointAtParam(10.5, beyond), Kv::eInvalidInput);
  delete spline;
}

// The parameter of a point on a curve is found among evenly spaced samples
// of the curve and refined between the sample's neighbours, so a point
// between two samples gets its exact parameter; a point off the curve has
// none. The lightweight polyline (0,0)-(10,0)-(10,10)-(0,10) has parameter
// k at its vertex k and straight edges between: 0.3 and 2.75 lie between
// samples, 1.5 on one.
TEST(EntityGraphicsTest, APointOnAPolylineGetsItsParameterBetweenTheSamples) {
  KvDbPolyline line;
  const KvGePoint2d corners[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  for (uint32_t i = 0; i < 4; ++i) ASSERT_EQ(line.addVertexAt(i, corners[i]), Kv::eOk);
  struct Case {
    KvGePoint3d point;
    Kv::ErrorStatus status;
    double param;
  };
  const Case cases[] = {
      {{3, 0, 0}, Kv::eOk, 0.3}, {{10, 5, 0}, Kv::eOk, 1.5}, {{2.5, 10, 0}, Kv::eOk, 2.75},
      {{0, 0, 0}, Kv::eOk, 0},   {{0, 10, 0}, Kv::eOk, 3},   {{3, 1, 0}, Kv::eInvalidInput, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.point.x << ", " << c.point.y << ")");
    double param = -1;
    EXPECT_EQ(line.getParamAtPoint(c.point, param), c.status);
    EXPECT_NEAR(param, c.param, 1e-9);
  }
}

TEST(EntityGraphicsTest, HatchesMeshesVertexPolylinesAndGrids) {
  KvDbDatabase db;
  // A solid hatch of a square with a square hole: one fill of both loops.
  auto* solid = new KvDbHatch();
  solid->appendLoop(KvDbHatch::kExternal, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {});
  solid->appendLoop(KvDbHatch::kPolyline, {{4, 4}, {6, 4}, {6, 6}, {4, 6}}, {});
  // A pattern hatch shows its loop.
  auto* pattern = new KvDbHatch();
  pattern->setPattern(KvDbHatch::kPreDefined, u"ANSI31");
  pattern->appendLoop(KvDbHatch::kExternal, {{0, 0}, {2, 0}, {2, 2}}, {});
  // A 2 x 3 mesh: two rows and three columns of edges.
  auto* mesh = new KvDbPolygonMesh(2, 3);
  KvDbObjectId vertexId;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 3; ++j) mesh->appendVertex(vertexId, new KvDbPolygonMeshVertex({double(j), double(i), 0}));
  // A closed 2D polyline with a quarter-circle bulge: 16 segments.
  auto* poly2d = new KvDb2dPolyline();
  poly2d->appendVertex(vertexId, new KvDb2dVertex({0, 0, 0}, std::tan(kPi / 8)));
  poly2d->appendVertex(vertexId, new KvDb2dVertex({1, 1, 0}));
  poly2d->makeClosed();
  // A 3 x 2 grid: its boundary at the grid's elevations.
  auto* grid = new KvDbGridSurface();
  grid->setGrid({0, 0, 1}, 10, 5, 3, 2, {0, 1, 2, 3, 4, 5});
  const KvDbObjectId ids[] = {AddEntity(db, solid), AddEntity(db, pattern), AddEntity(db, mesh),
                              AddEntity(db, poly2d), AddEntity(db, grid)};

  GiRecording r;
  for (const KvDbObjectId& id : ids) Draw(id, r);
  const auto& p = r.primitives();
  ASSERT_EQ(p.size(), 1u + 1u + 5u + 1u + 1u);
  EXPECT_EQ(p[0].kind, GiKind::kPolyPolygon);
  EXPECT_EQ(p[0].loops, 2u);
  EXPECT_EQ(r.traitsOf(p[0]).fill, kKvGiFillAlways);
  EXPECT_EQ(p[0].count, 8u);
  EXPECT_EQ(p[1].kind, GiKind::kPolygon);
  EXPECT_EQ(p[1].count, 3u);
  EXPECT_EQ(r.traitsOf(p[1]).fill, kKvGiFillNever);
  // Rows of three points, then columns of two.
  for (int i = 2; i < 4; ++i) EXPECT_EQ(p[i].count, 3u);
  for (int i = 4; i < 7; ++i) EXPECT_EQ(p[i].count, 2u);
  EXPECT_EQ(PointsOf(r, p[6]).back(), (KvGePoint3d{2, 1, 0}));
  // The bulged segment (16 segments) and the straight one back.
  const std::vector<KvGePoint3d> closed = PointsOf(r, p[7]);
  ASSERT_EQ(closed.size(), 18u);
  EXPECT_EQ(closed.front(), closed.back());
  // Counter-clockwise about the centre (0,1), left of the chord.
  EXPECT_NEAR(closed[8].x, std::sin(kPi / 4), 1e-9);
  EXPECT_NEAR(closed[8].y, 1 - std::cos(kPi / 4), 1e-9);
  const std::vector<KvGePoint3d> boundary = PointsOf(r, p[8]);
  const std::vector<KvGePoint3d> expected = {{0, 0, 1},  {10, 0, 2}, {20, 0, 3}, {20, 5, 6},
                                             {10, 5, 5}, {0, 5, 4},  {0, 0, 1}};
  EXPECT_EQ(boundary, expected);
}

TEST(EntityGraphicsTest, BlockReferencesDrawTheirBlockTransformed) {
  KvDbDatabase db;
  KvDbBlockTable* blocks = nullptr;
  ASSERT_EQ(db.getBlockTable(blocks, Kv::kForWrite), Kv::eOk);
  auto* record = new KvDbBlockTableRecord();
  record->setName(u"B");
  record->setOrigin({1, 0, 0});
  KvDbObjectId blockId;
  ASSERT_EQ(blocks->add(blockId, record), Kv::eOk);
  record->close();
  blocks->close();
  // (Entities given a layer keep their own traits when they are added.)
  auto* inner = new KvDbLine({1, 0, 0}, {2, 0, 0});
  inner->setLayer(db.layerZero());
  inner->setColor(KvCmColor::byBlock());
  AddEntity(db, inner, blockId);
  // A block that inserts itself draws a bounded number of times.
  AddEntity(db, new KvDbBlockReference({0, 0, 0}, blockId), blockId);

  auto* reference = new KvDbBlockReference({100, 0, 0}, blockId);
  reference->setRotation(kPi / 2);
  reference->setScaleFactors({3, 3, 3});
  reference->setLayer(db.layerZero());
  reference->setColor(KvCmColor::fromIndex(4));
  const KvDbObjectId id = AddEntity(db, reference);

  GiRecording r;
  Draw(id, r);
  ASSERT_GE(r.primitives().size(), 1u);
  EXPECT_LE(r.primitives().size(), 40u);
  // The block's origin lands on the insert's position, turned and scaled.
  const std::vector<KvGePoint3d> line = PointsOf(r, r.primitives()[0]);
  EXPECT_NEAR(line[0].x, 100, 1e-9);
  EXPECT_NEAR(line[0].y, 0, 1e-9);
  EXPECT_NEAR(line[1].x, 100, 1e-9);
  EXPECT_NEAR(line[1].y, 3, 1e-9);
  // Drawn by block, inside the insert of colour 4.
  const kovex::GiPrimitive& first = r.primitives()[0];
  EXPECT_EQ(r.traitsOf(first).color, KvCmColor::byBlock());
  ASSERT_GE(first.frame, 0);
  EXPECT_EQ(r.traits()[r.frames()[first.frame].traits].color, KvCmColor::fromIndex(4));
}

// kvtest's entity draws as the engine's custom entities do: world draw only
// for explode and proxy graphics, else it answers false and the driver calls
// its viewport draw.
TEST(EntityGraphicsTest, TheDriverCallsViewportDrawWhenWorldDrawAnswersFalse) {
  ASSERT_TRUE(kovex_test::LoadKvtest());
  void* module = kvrxDynamicLinker()->getModuleHandle(u"kvtest.dbx");
  auto takeLog =
      reinterpret_cast<const char* (*)()>(kvrxDynamicLinker()->getSymbolAddress(module, "kvtest_TakeDrawLog"));
  ASSERT_NE(takeLog, nullptr);
  {
    KvDbDatabase db;
    auto* entity = KvDbEntity::cast(kvrxClassDictionaryFind(u"KvTestEntity")->create());
    ASSERT_NE(entity, nullptr);
    const KvDbObjectId id = AddEntity(db, entity);
    struct Case {
      KvGiRegenType regenType;
      const char* calls;
      int64_t marker;
      size_t primitives;  // the square, and for proxy graphics two shapes of three points
    } cases[] = {
        {kKvGiStandardDisplay, "world viewport ", 0, 1},
        {kKvGiHideOrShadeCommand, "world viewport ", 0, 1},
        {kKvGiForExplode, "world ", 1, 1},
        {kKvGiSaveWorldDrawForProxy, "world ", 1, 3},
    };
    takeLog();
    for (const Case& c : cases) {
      GiRecording r({.regenType = c.regenType});
      Draw(id, r);
      EXPECT_STREQ(takeLog(), c.calls) << c.regenType;
      ASSERT_EQ(r.primitives().size(), c.primitives) << c.regenType;
      EXPECT_EQ(r.traitsOf(r.primitives()[0]).marker, c.marker) << c.regenType;
      EXPECT_EQ(r.traitsOf(r.primitives()[0]).color, KvCmColor::fromRgb(255, 0, 255));
      EXPECT_EQ(r.traitsOf(r.primitives()[0]).fill, kKvGiFillAlways);
    }
  }
  kovex_test::UnloadKvtest();
}

}  // namespace

}  // namespace kovex_entity_graphics_test
}  // namespace
