// Road-design surfaces seen from the engine's side: elevations on and near
// a TIN, ground profiles, erased and stale surfaces, picks and lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NamedCadObject.h"
#include "Paths.h"
#include "RoadDesignFixture.h"
#include "TestSupport.h"
#include "VehicleSelection.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "host/landrix/net/LANDRIX_Surfaces.h"
#include "kovex/kvdbents.h"
#include "lib_dwg.h"

namespace {

using road_design_test::RoadDesignTest;
using testing_support::U8;

// The height the tests expect of the square surface at a point. At its corners (0, 0), (10, 0),
// (10, 10) and (0, 10) this gives 1, 2, 4 and 3. Both triangles lie in the one plane, so it holds
// on either side of the diagonal and on it.
double Plane(double x, double y) { return 1 + 0.1 * x + 0.2 * y; }

// Each test starts with one surface, "Ground", and one path that asks for its levels. The engine
// calls take the path as a plain entity, so owner_ and path_ are the same object under two types.
class RoadDesignSurfaceTest : public RoadDesignTest {
 protected:
  void SetUp() override {
    RoadDesignTest::SetUp();
    surfaceId_ = AddSquareSurface(u"Ground");
    SetIdentifier(&surface_, surfaceId_, kRoadDesignSurfaceKind);
    path_ = AddPath();
    ASSERT_NE(path_, nullptr);
    owner_ = reinterpret_cast<CorvaldCadEntity*>(path_);
  }
  void TearDown() override {
    // The cached boundary hangs on the settings, so it is dropped before the base fixture takes
    // its own things down.
    DropCachedSurfaceEdges(settings_);
    RoadDesignTest::TearDown();
  }

  // Asks for the level at (x, y) with 0.5 added, so an expected value is the surface's height plus
  // 0.5. The answer is 1 for a level found and -1 for none. A `never` of 1 forbids the level of a
  // nearby boundary point when the point is off the surface.
  int32_t ElevationAt(double x, double y, double* z, int32_t never = 0) {
    const sPoint point{x, y, 0};
    return GetGroundElevationAtPointLandrix(nullptr, owner_, &surface_, 0, &point, z, 0.5, never);
  }

  KvDbObjectId surfaceId_;
  CADObjectIdentifier surface_{};
  PathHeader* path_ = nullptr;
  CorvaldCadEntity* owner_ = nullptr;
};

// Off the surface the level is that of the nearest boundary corner, not of the nearest point on a
// side: (12, 2) lies beside (10, 2), where the plane is 2.4, yet takes the 2 of corner (10, 0) and
// so gives 2.5. Likewise (-3, 14) is 5 away from (0, 10) and gives 3 + 0.5.
TEST_F(RoadDesignSurfaceTest, OnTheSurfaceItsLevelAndJustOffItTheNearestBoundaryLevel) {
  const struct {
    const char* Name;
    double X, Y;
    double Expected;
  } cases[] = {
      {"inside", 7, 2, Plane(7, 2) + 0.5},
      {"on the diagonal", 5, 5, Plane(5, 5) + 0.5},
      {"east of the surface: the corner (10, 0)", 12, 2, Plane(10, 0) + 0.5},
      {"north-west: the corner (0, 10)", -3, 14, Plane(0, 10) + 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    double z = 0;
    ASSERT_EQ(ElevationAt(c.X, c.Y, &z), 1);
    EXPECT_NEAR(z, c.Expected, 1e-9);
  }
  // A polyline's vertices all get theirs.
  sPLine line;
  // The first vertex is on the surface and the second is off its east side, so one call has to
  // take both ways of finding a level: 1.6 + 0.5 and 2 + 0.5.
  for (const double x : {2.0, 12.0}) {
    sPLineVertex* v = NewsPLineVertex(&line, "test", __LINE__);
    v->x = x;
    v->y = 2;
  }
  ASSERT_EQ(GetGroundElevationsAtsPlineLandrix(nullptr, owner_, &surface_, &line, 0.5, 0), 1);
  EXPECT_NEAR(line.FirstVertex->z, Plane(2, 2) + 0.5, 1e-9);
  EXPECT_NEAR(line.LastVertex->z, Plane(10, 0) + 0.5, 1e-9);
  sPLine::Drop(&line);
}

TEST_F(RoadDesignSurfaceTest, NoNearLevelWhenItMustNotBeUsed) {
  double z = 0;
  EXPECT_EQ(ElevationAt(12, 2, &z, 1), -1);
  EXPECT_EQ(z, -10000.0);
  // The setting forbids the near level for every caller, even with the argument left at 0. It is
  // put back before the last check, so that one tries the argument alone.
  Settings->NeverUseNearSurfaceZWhenOffSurface = 1;
  EXPECT_EQ(ElevationAt(12, 2, &z), -1);
  Settings->NeverUseNearSurfaceZWhenOffSurface = 0;
  // Inside the flag changes nothing.
  EXPECT_EQ(ElevationAt(7, 2, &z, 1), 1);
}

// The near level is allowed here, but an empty surface has no corner to take it from. The answer
// is -1 as when it is forbidden, but z is not set to -10000.
TEST_F(RoadDesignSurfaceTest, ASurfaceWithoutBoundaryGivesNoLevelRatherThanAMadeUpOne) {
  landrix::LndcSurface* tin = nullptr;
  ASSERT_EQ(kvdbOpenObject(tin, surfaceId_, Kv::kForWrite), Kv::eOk);
  ASSERT_EQ(tin->setTin({}, {}), Kv::eOk);
  tin->close();
  double z = 0;
  EXPECT_EQ(ElevationAt(12, 2, &z), -1);
  EXPECT_NE(z, -10000.0);
}

std::vector<std::u16string> logged;
// Adds two entries a call, the file and the first text, so a `logged` of size 2 means one log
// line. A null text is kept as an empty string.
int32_t LogDouble(const char* file, int32_t, const char16_t* text0, const char16_t*, const char16_t*,
                  const char16_t*) {
  logged.push_back(testing_support::U16(file));
  logged.push_back(text0 ? text0 : u"");
  return 1;
}

// A boundary whose collection fails is logged and gives no level; the entry
// is no longer stale, so later points just off the surface get no level
// either (no walk of the surface again, no further log line) until the
// surface changes. Points on the surface keep their level throughout.
TEST_F(RoadDesignSurfaceTest, ABoundaryThatCouldNotBeCollectedIsNotCollectedAgainUntilTheSurfaceChanges) {
  // The list outlives a test, so it is emptied before the double goes in.
  logged.clear();
  extension_test::SlotDouble log(slot::EventLog, LogDouble);
  double z = 0;
  landrix::ThrowOnNext(u"edges");
  EXPECT_EQ(ElevationAt(12, 2, &z), -1);
  EXPECT_EQ(z, 0.5);  // the ground level starts as the added height
  EXPECT_EQ(logged, (std::vector<std::u16string>{u"HOST\\LANDRIX\\net\\SurfaceExtract", u".Net Exception called"}));
  EXPECT_EQ(kvTransactionManager()->numActiveTransactions(), 0);
  // Set back to 0 so that the 0.5 found below must come from the second call.
  z = 0;
  EXPECT_EQ(ElevationAt(12, 2, &z), -1);
  EXPECT_EQ(z, 0.5);
  EXPECT_EQ(logged.size(), 2u);
  ASSERT_EQ(ElevationAt(7, 2, &z), 1);
  EXPECT_NEAR(z, Plane(7, 2) + 0.5, 1e-9);
  // The surface changes: its boundary is collected again.
  landrix::LndcSurface* tin = nullptr;
  ASSERT_EQ(kvdbOpenObject(tin, surfaceId_, Kv::kForWrite), Kv::eOk);
  // These are the heights the surface had already, so only the fact of the change can bring the
  // boundary back, not a new shape.
  ASSERT_EQ(tin->setTin({{0, 0, 1}, {10, 0, 2}, {10, 10, 4}, {0, 10, 3}}, {{0, 1, 2}, {0, 2, 3}}), Kv::eOk);
  tin->close();
  ASSERT_EQ(ElevationAt(12, 2, &z), 1);
  EXPECT_NEAR(z, 2 + 0.5, 1e-9);  // the corner (10, 0)
}

// The first call fills the cache. If it were kept after the change, (22, 0) would still find the
// corner (10, 0) and give 2.5 instead of 5.5.
TEST_F(RoadDesignSurfaceTest, TheCacheFollowsChangesOfTheSurface) {
  double z = 0;
  ASSERT_EQ(ElevationAt(12, 2, &z), 1);
  EXPECT_NEAR(z, Plane(10, 0) + 0.5, 1e-9);
  // The surface grows east: the nearest boundary point is now (20, 0).
  landrix::LndcSurface* tin = nullptr;
  ASSERT_EQ(kvdbOpenObject(tin, surfaceId_, Kv::kForWrite), Kv::eOk);
  ASSERT_EQ(tin->setTin({{0, 0, 1}, {20, 0, 5}, {20, 10, 6}, {0, 10, 2}}, {{0, 1, 2}, {0, 2, 3}}), Kv::eOk);
  tin->close();
  ASSERT_EQ(ElevationAt(22, 0, &z), 1);
  EXPECT_NEAR(z, 5.5, 1e-9);
}

// The point is well inside, so the -1 comes from the erasure alone. The call also clears Present
// in the identifier it was handed, which is how the owner loses its tie to the surface.
TEST_F(RoadDesignSurfaceTest, AnErasedSurfaceIsForgottenByItsOwner) {
  KvDbObject* tin = nullptr;
  ASSERT_EQ(kvdbOpenObject(tin, surfaceId_, Kv::kForWrite), Kv::eOk);
  ASSERT_EQ(tin->erase(), Kv::eOk);
  tin->close();
  double z = 0;
  EXPECT_EQ(ElevationAt(7, 2, &z), -1);
  EXPECT_EQ(surface_.Present, 0);
}

TEST_F(RoadDesignSurfaceTest, APathWithItsVerticalClearanceSetIsRefused) {
  path_->VerticalClearance = 1;
  double z = 0;
  EXPECT_EQ(ElevationAt(7, 2, &z), -1);
  path_->VerticalClearance = 0;
}

// Copies the points in chain order, so the count can be checked before any is compared by index.
std::vector<sPoint> Vertices(const sPLine& line) {
  std::vector<sPoint> points;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) points.push_back(v->Point);
  return points;
}

TEST_F(RoadDesignSurfaceTest, GroundProfileFromAToBThroughEveryCrossing) {
  const double mm = CorvaldCadEntity::_1mm(owner_);
  // Along y = 4 the surface begins at x = 0, its diagonal is crossed at x = 4 and it ends at x =
  // 10. A run from 1 to 15 therefore gives 1, 4 and 10: the end at 15 has no level, and the
  // crossing at 10 closes the profile.
  const struct {
    const char* Name;
    sPoint A, B;
    std::vector<double> Xs;  // the x of each vertex (y is 4 throughout)
  } cases[] = {
      {"inside to inside", {1, 4, 0}, {9, 4, 0}, {1, 4, 9}},
      {"from the west side: its crossing is A itself, not doubled", {0, 4, 0}, {9, 4, 0}, {0, 4, 9}},
      {"the diagonal crossed 3 mm past A is not doubled", {4 - 3 * mm, 4, 0}, {9, 4, 0}, {4 - 3 * mm, 9}},
      {"B off the surface is left out", {1, 4, 0}, {15, 4, 0}, {1, 4, 10}},
      {"A off the surface is left out", {-5, 4, 0}, {9, 4, 0}, {0, 4, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    sPLine profile;
    ASSERT_EQ(GetElevationProfileFromSurfaceLandrix(owner_, &surface_, &c.A, &c.B, &profile), 1);
    const std::vector<sPoint> got = Vertices(profile);
    ASSERT_EQ(got.size(), c.Xs.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.Xs[i], 1e-6);
      EXPECT_NE(got[i].z, -10000.0);
      // A profile carries the bare surface height with nothing added: at x = 9 it is 1 + 0.9 + 0.8
      // = 2.7.
      EXPECT_NEAR(got[i].z, Plane(got[i].x, 4), 1e-6);
    }
    sPLine::Drop(&profile);
  }
}

// Here -1 means that nothing needs rebuilding and 1 that something does.
TEST_F(RoadDesignSurfaceTest, StaleReferencesAndOutOfDateSurfacesNeedRebuilding) {
  owner_->HostData.SurfaceCADObjectID = surface_;
  EXPECT_EQ(DoSurfacesNeedRebuilding(owner_), -1);
  landrix::LndcSurface* tin = nullptr;
  ASSERT_EQ(kvdbOpenObject(tin, surfaceId_, Kv::kForWrite), Kv::eOk);
  tin->setReference(true, true);
  tin->close();
  EXPECT_EQ(DoSurfacesNeedRebuilding(owner_), 1);
  ASSERT_EQ(kvdbOpenObject(tin, surfaceId_, Kv::kForWrite), Kv::eOk);
  // The stale mark is taken off before the surface is put out of date, so the next 1 can only come
  // from the latter.
  tin->setReference(true, false);
  tin->setOutOfDate(true);
  tin->close();
  EXPECT_EQ(DoSurfacesNeedRebuilding(owner_), 1);
  EXPECT_EQ(RebuildSurfaces(owner_), 1);
  EXPECT_EQ(DoSurfacesNeedRebuilding(owner_), -1);
  owner_->HostData.SurfaceCADObjectID = CADObjectIdentifier{};
}

TEST_F(RoadDesignSurfaceTest, ListsCarryTheRoadDesignKind) {
  AddSquareSurface(u"Design");
  LinkedList list;
  ASSERT_EQ(ListOfSurfacesLandrix(settings_, &list, 1), 1);
  std::vector<std::u16string> names;
  for (const void* at = list.Head; at; at = HeaderOf(at)->Next) {
    const auto* named = static_cast<const NamedCadObject*>(at);
    names.emplace_back(sCharPtr(named->Name));
    EXPECT_EQ(named->CADObjectID.ObjectType, kRoadDesignSurfaceKind);
  }
  // "Design" was added after "Ground" and still comes first, so the list does not follow the order
  // of adding.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Design", u"Ground"}));
  // Through the type service: the list is emptied first.
  ASSERT_EQ(ListCadObjectsOfType(settings_, kCadObjectSurface, &list), 1);
  int count = 0;
  for (const void* at = list.Head; at; at = HeaderOf(at)->Next) ++count;
  EXPECT_EQ(count, 2);
  DropNamedCadObjectLList(&list);
  CADObjectIdentifier id{};
  // The name is given in lower case: the lookup finds "Ground" whatever the case of its letters.
  ASSERT_EQ(GetNamedSurfaceObjectId(settings_, u"ground", &id), 1);
  EXPECT_EQ(IdOfIdentifier(&id), surfaceId_);
  EXPECT_EQ(id.ObjectType, kRoadDesignSurfaceKind);
}

TEST_F(RoadDesignSurfaceTest, PickingASurfaceAsksAgainUntilOneIsPicked) {
  auto* line = new KvDbLine();
  line->setStartPoint({20, 20, 0});
  line->setEndPoint({30, 20, 0});
  Add(line);
  // A line, an empty answer, then the surface's south edge.
  Answer({u"25,20", u"", u"5,0"});
  CADObjectIdentifier id{};
  ASSERT_EQ(PickSurface(settings_, &id), 1);
  EXPECT_EQ(IdOfIdentifier(&id), surfaceId_);
  EXPECT_EQ(id.ObjectType, kRoadDesignSurfaceKind);
  const std::u16string& transcript = kovex::Transcript();
  size_t complaints = 0;
  for (size_t at = transcript.find(u"That object is not a surface."); at != std::u16string::npos;
       at = transcript.find(u"That object is not a surface.", at + 1))
    ++complaints;
  EXPECT_EQ(complaints, 2u) << U8(transcript);
  Answer({u"^C"});
  EXPECT_EQ(PickSurface(settings_, &id), 0);
  EXPECT_EQ(id.Present, 0);
  // Emptied so that the prompts of the earlier picks are not found below. Without an identifier to
  // fill, the pick answers 1 and asks nothing.
  kovex::ClearTranscript();
  EXPECT_EQ(PickSurface(settings_, nullptr), 1);
  EXPECT_EQ(kovex::Transcript().find(u"Select a surface"), std::u16string::npos);
}

TEST_F(RoadDesignSurfaceTest, ADriveTiesTheSurfacesTheSettingsNameToThemUnlessAlreadyTied) {
  AddSquareSurface(u"Design");
  settings_->AutoCheckScale = 0;
  ASSERT_EQ(CopyTosChar(__FILE__, __LINE__, &settings_->SurfaceName, u"Ground"), 1);
  ASSERT_EQ(CopyTosChar(__FILE__, __LINE__, &settings_->EGSurfaceName, u"Design"), 1);
  settings_->SurfaceCADObjectID = CADObjectIdentifier{};
  // The existing ground is already tied to the first surface: it stays so.
  SetIdentifier(&settings_->EGSurfaceCADObjectID, surfaceId_, kRoadDesignSurfaceKind);
  VehicleSelection vehicle{};
  Answer({u"Car"});
  ASSERT_EQ(SelectVehicle(&vehicle), 1);
  // With no answer left the placement of the new vehicle is given up.
  DriveVehicle(1100, &vehicle);
  EXPECT_EQ(IdOfIdentifier(&settings_->SurfaceCADObjectID), surfaceId_);
  EXPECT_EQ(settings_->SurfaceCADObjectID.ObjectType, kRoadDesignSurfaceKind);
  EXPECT_EQ(IdOfIdentifier(&settings_->EGSurfaceCADObjectID), surfaceId_);

  // A name no surface of the drawing carries leaves the surface untied.
  ASSERT_EQ(CopyTosChar(__FILE__, __LINE__, &settings_->SurfaceName, u"Nowhere"), 1);
  // The first drive tied this one, and a tied surface is left alone, so it is untied again for the
  // unknown name to be looked up at all.
  settings_->SurfaceCADObjectID = CADObjectIdentifier{};
  DriveVehicle(1100, &vehicle);
  EXPECT_EQ(settings_->SurfaceCADObjectID.Present, 0);

  // The names and the remaining tie are taken back out of the settings, leaving them without a
  // surface.
  CopyTosChar(__FILE__, __LINE__, &settings_->SurfaceName, nullptr);
  CopyTosChar(__FILE__, __LINE__, &settings_->EGSurfaceName, nullptr);
  settings_->EGSurfaceCADObjectID = CADObjectIdentifier{};
}

}  // namespace
