// Terrain under drawing objects: elevations at points and polyline vertices
// and ground profiles, from the host's grid surface z = 0.1x + 0.2y + 3 over
// [0, 100] x [0, 100], and the road-design host's surfaces, recognised by
// their class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvaldCadEntity.h"
#include "ObjectsTestSupport.h"
#include "Paths.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "host/common/HOST_ObjectIds.h"
#include "host/common/HOST_Terrain.h"
#include "kovex/kvdbents.h"
#include "kovex/kvrx.h"

// An entity of a class the road-design host would register: its DXF name
// is its own, its parent's is the road-design surface's.
class TestRoadSurface : public KvDbEntity {
 public:
  KVRX_DECLARE_MEMBERS(TestRoadSurface)
};
// The descriptor is looked up by name on each call, so it resolves to the class that
// RoadDesignSurfaceTest::SetUp registers at run time. isA() passes on the same descriptor, which
// lets an instance report that class and its chain of parents.
KvRxClass* TestRoadSurface::desc() { return kvrxClassDictionaryFind(u"TestRoadSurface"); }
KvRxClass* TestRoadSurface::isA() const { return desc(); }

namespace objects_test {
namespace {

// Gives the expected heights: at (10, 20) it is 1 + 4 + 3 = 8, the number written out in the first
// test.
double Plane(double x, double y) { return PlaneSurfaceZ(x, y); }

class TerrainTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    // The object refers to its surface through this identifier alone. The base SetUp has to run
    // first, because the surface goes into the inherited db_.
    SetCADObjectIdfromObjectId(&object_.HostData.SurfaceCADObjectID, AddPlaneSurface(db_));
  }
  void TearDown() override {
    // The loop takes pointers so that the members themselves are dropped, not copies. Tests can
    // therefore leave vertices in either line, and a line that was never filled is dropped as
    // well.
    for (sPLine* line : {&profile_, &polyline_}) line->Drop();
    ObjectsTest::TearDown();
  }

  CorvaldCadEntity object_{};
  sPLine profile_;
  sPLine polyline_;
};

TEST_F(TerrainTest, APointTakesTheGroundUnderIt) {
  struct Case {
    const char* name;
    sPoint point;
    double added;
    int32_t result;
    double elevation;
  };
  // The point's own z is ignored: 55 in the first case still gives 8. The added height goes on
  // top, 8 + 1.5 = 9.5, and the edge counts as inside. Outside, the call fails and sets the
  // elevation to 0, without the added 1.5.
  const Case cases[] = {
      {"on the surface", {10, 20, 55}, 0, 1, 8},
      {"with an added height", {10, 20, 0}, 1.5, 1, 9.5},
      {"on its edge", {100, 100, 0}, 0, 1, Plane(100, 100)},
      {"outside it", {150, 20, 0}, 1.5, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A value no case expects, set afresh for each one, so that the 0 of the outside case is known
    // to have been written by the call.
    double elevation = 42;
    EXPECT_EQ(GetGroundElevationAtPoint(nullptr, &object_, 0, 0, &c.point, &elevation, c.added, 0), c.result);
    EXPECT_NEAR(elevation, c.elevation, 1e-9);
  }
  // The surface was recognised as the host's on the first query.
  EXPECT_EQ(object_.HostData.SurfaceCADObjectID.ObjectType, kSurfaceKindHost);
  // The existing ground names nothing: the caller's value stays.
  double elevation = 42;
  const sPoint point{10, 20, 0};
  // The third argument is 1 here and selects the existing ground, for which SetUp names no
  // surface.
  EXPECT_EQ(GetGroundElevationAtPoint(nullptr, &object_, 1, 0, &point, &elevation, 0, 0), -1);
  EXPECT_EQ(elevation, 42);
  EXPECT_EQ(GetGroundElevationAtPoint(nullptr, nullptr, 0, 0, &point, &elevation, 0, 0), -1);
}

TEST_F(TerrainTest, APolylineHalfOverTheSurfaceChangesOnlyWhatIsOverIt) {
  // With the surface spanning x from 0 to 100, the first and last vertices lie off it and the
  // middle two over it.
  for (double x : {-20.0, 30.0, 60.0, 130.0}) polyline_.Add(x, 50.0, 7.0);
  // The added height of 1 reaches just the vertices that get an elevation: 3 + 10 + 3 + 1 = 17 at
  // x = 30 and 20 at x = 60. Success means at least one vertex was over the surface, not all of
  // them.
  EXPECT_EQ(GetGroundElevationsAtsPline(nullptr, &object_, 0, &polyline_, 1, 0), 1);
  std::vector<double> z;
  for (const sPLineVertex* v = polyline_.FirstVertex; v; v = v->Next) z.push_back(v->z);
  EXPECT_EQ(z[0], 7);
  EXPECT_NEAR(z[1], Plane(30, 50) + 1, 1e-9);
  EXPECT_NEAR(z[2], Plane(60, 50) + 1, 1e-9);
  EXPECT_EQ(z[3], 7);
  // Wholly off the surface: nothing changes.
  sPLine off;
  off.Add(200.0, 0.0, 7.0);
  EXPECT_EQ(GetGroundElevationsAtsPline(nullptr, &object_, 0, &off, 1, 0), -1);
  EXPECT_EQ(off.FirstVertex->z, 7);
  // TearDown drops the fixture's members only, so this local line is dropped here.
  off.Drop();
}

TEST_F(TerrainTest, ASegmentProfileIsSampledAtMostAHundredTimes) {
  // The segment enters the surface at x = 0, halfway along, and ends inside it.
  const sPoint start{-50, 50, 0}, end{50, 50, 0};
  profile_.Add(0.0, 0.0, 0.0);  // a profile is appended to
  GetElevationProfileFromSurface(&object_, 0, &start, &end, &profile_);
  // One is taken off for the vertex put in beforehand, which must survive the call.
  const int32_t samples = sPLine::Vertexes(&profile_) - 1;
  EXPECT_GT(samples, 1);
  EXPECT_LE(samples, kProfileSamples);
  // Only the half over the surface, from its edge to the end.
  const sPLineVertex* first = profile_.FirstVertex->Next;
  EXPECT_NEAR(first->x, 0, 1e-6);
  EXPECT_NEAR(profile_.LastVertex->x, 50, 1e-9);
  for (const sPLineVertex* v = first; v; v = v->Next) {
    // Checked at the vertex's own x and y, so the test does not depend on how the samples are
    // spaced.
    EXPECT_NEAR(v->z, Plane(v->x, v->y), 1e-9);
    EXPECT_EQ(v->Bulge, 0);
  }
  // A segment wholly outside appends nothing.
  const sPoint far1{200, 200, 0}, far2{300, 300, 0};
  GetElevationProfileFromSurface(&object_, 0, &far1, &far2, &profile_);
  EXPECT_EQ(sPLine::Vertexes(&profile_), samples + 1);
}

TEST_F(TerrainTest, OnlyTheGroundLinesOverTheSurfaceGetCrossSectionsWhichTheAnalysisReads) {
  PathClearanceGroundLine lines[3] = {};
  LinkedList chain{};
  // The middle line alone crosses the surface; the others run below y = 0 and above y = 100.
  const double y[3] = {-40, 50, 140};
  for (int32_t i = 0; i < 3; ++i) {
    lines[i].StartPt = {10, y[i], 0};
    lines[i].EndPt = {90, y[i], 0};
    lines[i].SurfaceCrossSection.Add(1.0, 2.0, 3.0);  // an old cross-section, replaced
    AddToLList(&lines[i], &chain);
  }
  // Passing the head of the chain handles all three lines, and the call succeeds although two of
  // them miss the surface.
  EXPECT_EQ(GetElevationProfilesFromSurface(&object_, 0, &lines[0]), 1);
  // The old vertex goes even when nothing replaces it, so a line off the surface ends with 0
  // vertices, not 1.
  EXPECT_EQ(sPLine::Vertexes(&lines[0].SurfaceCrossSection), 0);
  EXPECT_EQ(sPLine::Vertexes(&lines[1].SurfaceCrossSection), kProfileSamples);
  EXPECT_EQ(sPLine::Vertexes(&lines[2].SurfaceCrossSection), 0);
  EXPECT_NEAR(lines[1].SurfaceCrossSection.LastVertex->z, Plane(90, 50), 1e-9);
  for (PathClearanceGroundLine& line : lines) {
    RemoveFromList(&line);
    line.SurfaceCrossSection.Drop();
  }
}

TEST_F(TerrainTest, WithoutASurfaceEveryServiceFails) {
  // Undoes the reference made in SetUp, leaving an identifier that names no object.
  object_.HostData.SurfaceCADObjectID = CADObjectIdentifier{};
  double elevation = 42;
  const sPoint a{10, 20, 0}, b{20, 20, 0};
  polyline_.Add(&a);
  PathClearanceGroundLine line{};
  line.StartPt = a;
  line.EndPt = b;
  EXPECT_EQ(GetGroundElevationAtPoint(nullptr, &object_, 0, 0, &a, &elevation, 0, 0), -1);
  EXPECT_EQ(GetGroundElevationsAtsPline(nullptr, &object_, 0, &polyline_, 0, 0), -1);
  EXPECT_EQ(GetElevationProfileFromSurface(&object_, 0, &a, &b, &profile_), -1);
  EXPECT_EQ(GetElevationProfilesFromSurface(&object_, 0, &line), -1);
  // Without a surface the caller's value is kept, unlike a point outside an existing surface,
  // which sets it to 0.
  EXPECT_EQ(elevation, 42);
  EXPECT_EQ(sPLine::Vertexes(&profile_), 0);
}

TEST_F(TerrainTest, AnErasedSurfaceGivesNoElevation) {
  const sPoint point{10, 20, 0};
  double elevation = 42;
  // This first query must succeed, so that the later failure can be put down to the erasure.
  ASSERT_EQ(GetGroundElevationAtPoint(nullptr, &object_, 0, 0, &point, &elevation, 0, 0), 1);
  KvDbObjectId id;
  ASSERT_EQ(GetCADObjectId(&object_.HostData.SurfaceCADObjectID, id), 1);
  KvDbObject* surface = nullptr;
  ASSERT_EQ(kvdbOpenObject(surface, id, Kv::kForWrite), Kv::eOk);
  surface->erase();
  // The surface is closed again before the next query, which then meets an erased object rather
  // than one still open for writing.
  surface->close();
  // The first query left 8 here, so the marker value has to be restored.
  elevation = 42;
  EXPECT_EQ(GetGroundElevationAtPoint(nullptr, &object_, 0, 0, &point, &elevation, 0, 0), -1);
  EXPECT_EQ(elevation, 42);
}

class RoadDesignSurfaceTest : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    // A chain of classes: the road-design surface's DXF name 16 classes up
    // from the last.
    newKvRxClass(u"TestRoadSurfaceBase", u"KvDbEntity", 0, 0, 0, nullptr, u"LNDC_Surface");
    std::u16string parent = u"TestRoadSurfaceBase";
    for (int32_t i = 1; i <= 16; ++i) {
      const std::u16string name = u"TestRoadSurface" + std::u16string(1, static_cast<char16_t>(u'A' + i));
      // The names run from TestRoadSurfaceB (i = 1) to TestRoadSurfaceQ (i = 16), each the parent
      // of the next. They share a DXF name that differs from the base's, so finding LNDC_Surface
      // takes a climb to the very top.
      newKvRxClass(name, parent, 0, 0, 0, nullptr, u"TESTSURFACE");
      parent = name;
    }
    // Hung below TestRoadSurfaceC, this class has LNDC_Surface three steps up: C, B, then the
    // base.
    newKvRxClass(u"TestRoadSurface", u"TestRoadSurfaceC", 0, 0, 0, nullptr, u"TESTROADSURFACE");
    // Runs after all the registrations, since the parents were given by name and the ancestor
    // search needs the finished chain.
    kvrxBuildClassHierarchy();
  }
  // The index equals the number of steps up to TestRoadSurfaceBase: Chain(3) is TestRoadSurfaceD,
  // with C, B and the base above it.
  static const KvRxClass* Chain(int32_t i) {
    return kvrxClassDictionaryFind(u"TestRoadSurface" + std::u16string(1, static_cast<char16_t>(u'A' + i)));
  }
};

TEST_F(RoadDesignSurfaceTest, AClassIsKnownByItsOwnOrAnAncestorsName) {
  struct Case {
    const char* name;
    const KvRxClass* descriptor;
    const char16_t* dxfName;
    const char16_t* className;
    int32_t result;
  };
  // The search covers the class itself and 15 ancestors, so Chain(15) still reaches the base and
  // Chain(16) does not. Either name is enough for a match, whatever its case, and a null or empty
  // name matches nothing.
  const Case cases[] = {
      {"its own DXF name", Chain(3), u"TESTSURFACE", nullptr, 1},
      {"an ancestor's, without regard to case", Chain(3), u"lndc_surface", nullptr, 1},
      {"15 classes up", Chain(15), u"LNDC_Surface", nullptr, 1},
      {"16 classes up is too far", Chain(16), u"LNDC_Surface", nullptr, -1},
      {"a class name", Chain(5), u"", u"testroadsurfaceb", 1},
      {"a name nobody has", Chain(5), u"OTHER", u"Other", -1},
      {"no names", Chain(5), nullptr, u"", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null descriptor would mean the class was not registered, so the test stops before using
    // it.
    ASSERT_NE(c.descriptor, nullptr);
    EXPECT_EQ(IsEntityKovexNamedDXFEntity(c.descriptor, c.dxfName, c.className), c.result);
  }
}

TEST_F(RoadDesignSurfaceTest, ItsSurfacesGoToTheRoadDesignHost) {
  auto* surface = new TestRoadSurface();
  // The surface joins the database before its identifier is taken, and is closed before the query
  // looks it up.
  AppendToModelSpace(db_, surface);
  CorvaldCadEntity object{};
  SetCADObjectIdfromObject(&object.HostData.SurfaceCADObjectID, surface);
  surface->close();
  const sPoint point{10, 20, 0};
  double elevation = 42;
  // The road-design host registered nothing: its stub's answer comes back.
  EXPECT_EQ(GetGroundElevationAtPoint(nullptr, &object, 0, 0, &point, &elevation, 0, 0), kStatusNotAvailable);
  // The kind is recorded on the identifier even though the query itself gave no elevation.
  EXPECT_EQ(object.HostData.SurfaceCADObjectID.ObjectType, kSurfaceKindRoadDesign);
}

}  // namespace
}  // namespace objects_test
