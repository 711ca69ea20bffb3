// The 3D vehicle model of an animation: the blocks of bodies and wheels and
// their references moved along a path, the frame transaction, the layers
// the animation shows and puts back, and the animation's own layer.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "Animation3d.h"
#include "DrawingSettings.h"
#include "ExtensionFixture.h"
#include "Paths.h"
#include "Reports.h"
#include "SpineVehicle.h"
#include "UnitBodySlices.h"
#include "VehicleSelection.h"
#include "db/DB_Library.h"
#include "host/krx/KRX_Animation3d.h"
#include "host/krx/KRX_ObjectOps.h"
#include "host/krx/KRX_TemplateBlocks.h"
#include "host/krx/KRX_TemplateInsert.h"
#include "kovex/kvdb.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"
#include "platform/paths.h"

using namespace extension_test;
namespace fs = std::filesystem;
using testing_support::U16;

namespace {

TEST(WheelBlockNamesTest, EachWheelKindHasItsBlock) {
  const struct {
    int32_t Kind;
    const char16_t* Name;
  } cases[] = {
      {-1, u"SWPDetailedRailWheel"},     {-2, u"SWPDetailedWheel"},        {-3, u"SWPDetailedTruckWheel"},
      {-4, u"SWPDetailedCarWheel"},      {-5, u"SWPDetailedAircraftWheel"}, {-6, u"SWPDetailedGoKartWheel"},
      {7, u"SWPDetailedWheel"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::u16string(DefaultWheelBlockName(c.Kind)), c.Name) << c.Kind;
}

// A report of the test's own made the path's active one, holding only the
// sub-reports the test adds; the path's own comes back at the end.
class OwnReport {
 public:
  explicit OwnReport(PathHeader* path) : path_(path), saved_(path->ActiveMainReport) {
    const MainReport blank{};
    report_ = AddMainReport(0, CurrentDrawingSettingsPtr(), path, &reports_.Head, &reports_.Tail, &blank);
    path->ActiveMainReport = report_;
  }
  ~OwnReport() {
    path_->ActiveMainReport = saved_;
    ReleaseMainReport(&report_);
  }
  OwnReport(const OwnReport&) = delete;
  OwnReport& operator=(const OwnReport&) = delete;
  SubReport_Header* Add(int16_t kind, int32_t rgb) {
    SubReport_Header* sub = report_ ? CreateSubReport(report_, kind, 0) : nullptr;
    if (sub) sub->DiscreteOutlineAttributes.Attributes[0].RGB = rgb;
    return sub;
  }

 private:
  PathHeader* path_;
  MainReport* saved_;
  LinkedList reports_{};
  MainReport* report_ = nullptr;
};

class Animation3dTest : public ExtensionTest {
 protected:
  // A path of the vehicle in the working drawing, with its start as the
  // current animation point.
  PathHeader* VehiclePath(const char16_t* vehicleName) {
    Settings->ActiveSystemSettings.ShowDialogs = 0;
    VehicleSelection vehicle{};
    Answer({vehicleName});
    EXPECT_EQ(SelectVehicle(&vehicle), 1);
    PathHeader* path = nullptr;
    EXPECT_EQ(CreatePathInDrawing(&path, &vehicle, 0, 0, 0), 1);
    if (path) path->CurrentAnimationPoint = FirstPoint(path);
    return path;
  }
  size_t ModelSpaceCount() const {
    KvDbBlockTableRecord* model = nullptr;
    EXPECT_EQ(kvdbOpenObject(model, Drawing()->modelSpaceId(), Kv::kForRead), Kv::eOk);
    const size_t count = model->entityIds().size();
    model->close();
    return count;
  }
  static std::vector<InsertedAnimationObjectData*> Objects(const PathHeader* path) {
    std::vector<InsertedAnimationObjectData*> found;
    for (void* item = path->AnimationObjects.Head; item; item = HeaderOf(item)->Next)
      found.push_back(static_cast<InsertedAnimationObjectData*>(item));
    return found;
  }
  static KvGePoint3d PositionOf(const InsertedAnimationObjectData* record) {
    KvDbBlockReference* reference = nullptr;
    EXPECT_EQ(kvdbOpenObject(reference, KvDbObjectIdFromCADObjectId(&record->ObjectID), Kv::kForRead), Kv::eOk);
    if (!reference) return {NAN, NAN, NAN};
    const KvGePoint3d at = reference->position();
    reference->close();
    return at;
  }
  // The entities of a block, by their class names.
  static std::vector<std::u16string> BlockEntities(const CADObjectIdentifier& block) {
    std::vector<std::u16string> kinds;
    KvDbBlockTableRecord* record = nullptr;
    if (kvdbOpenObject(record, KvDbObjectIdFromCADObjectId(&block), Kv::kForRead) != Kv::eOk) return kinds;
    for (const KvDbObjectId& id : record->entityIds()) {
      KvDbEntity* entity = nullptr;
      if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
      kinds.push_back(KvDbFace::cast(entity)         ? u"face"
                      : KvDbCircle::cast(entity)     ? u"circle"
                      : KvDb3dPolyline::cast(entity) ? u"line"
                                                     : u"other");
      entity->close();
    }
    record->close();
    return kinds;
  }
  // The entities of a block, opened for read one at a time.
  template <typename Visit>
  static void ForEachInBlock(const CADObjectIdentifier& block, Visit visit) {
    KvDbBlockTableRecord* record = nullptr;
    if (kvdbOpenObject(record, KvDbObjectIdFromCADObjectId(&block), Kv::kForRead) != Kv::eOk) return;
    for (const KvDbObjectId& id : record->entityIds()) {
      KvDbEntity* entity = nullptr;
      if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
      visit(entity);
      entity->close();
    }
    record->close();
  }
  static const InsertedAnimationObjectData* BodyOf(const PathHeader* path, int32_t unit) {
    for (const InsertedAnimationObjectData* record : Objects(path))
      if (record->Axle < 0 && record->Unit == unit) return record;
    return nullptr;
  }
};

TEST_F(Animation3dTest, TheModelIsBuiltOnceAndThenMoved) {
  PathHeader* path = VehiclePath(u"Rigid truck");
  ASSERT_NE(path, nullptr);
  const size_t before = ModelSpaceCount();
  ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), 1);
  const std::vector<InsertedAnimationObjectData*> objects = Objects(path);
  ASSERT_GE(objects.size(), 3u);  // a body and at least two wheels
  EXPECT_EQ(ModelSpaceCount(), before + objects.size());
  int32_t bodies = 0;
  for (const InsertedAnimationObjectData* record : objects) {
    const std::vector<std::u16string> kinds = BlockEntities(record->BlockID);
    ASSERT_FALSE(kinds.empty());
    if (record->Axle < 0) {
      ++bodies;
      for (const std::u16string& kind : kinds) EXPECT_TRUE(kind == u"face" || kind == u"line");
    }
  }
  EXPECT_EQ(bodies, 1);

  // The same options at a point moved 10 m east: nothing added, all moved.
  std::vector<KvGePoint3d> first;
  for (const InsertedAnimationObjectData* record : objects) first.push_back(PositionOf(record));
  PathPoint* point = FirstPoint(path);
  for (int32_t u = 0; u <= UnitCountOf(path); ++u) UnitLocationsOf(point)[u].Point.x += 10;
  ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), 1);
  EXPECT_EQ(Objects(path), objects);
  EXPECT_EQ(ModelSpaceCount(), before + objects.size());
  for (size_t i = 0; i < objects.size(); ++i) {
    EXPECT_NEAR(PositionOf(objects[i]).x, first[i].x + 10, 1e-9) << i;
    EXPECT_NEAR(PositionOf(objects[i]).y, first[i].y, 1e-9) << i;
  }
  ASSERT_EQ(Drop3dAnimatedPath(path), 1);
}

TEST_F(Animation3dTest, WithShowBodyTheSteeredUnitHasNeitherBodyNorWheels) {
  PathHeader* path = VehiclePath(u"Articulated 21 m");
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 1), 1);
  const int32_t steered = path->SpineVehicle->SteeredSpineUnit;
  ASSERT_FALSE(Objects(path).empty());
  for (const InsertedAnimationObjectData* record : Objects(path)) EXPECT_NE(record->Unit, steered);
  // A changed show-body rebuilds the model with the steered unit.
  ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), 1);
  bool steeredShown = false;
  for (const InsertedAnimationObjectData* record : Objects(path)) steeredShown |= record->Unit == steered;
  EXPECT_TRUE(steeredShown);
  ASSERT_EQ(Drop3dAnimatedPath(path), 1);
}

TEST_F(Animation3dTest, DroppingErasesEveryReferenceAndForgetsTheBlocks) {
  PathHeader* path = VehiclePath(u"Rigid truck");
  ASSERT_NE(path, nullptr);
  const size_t before = ModelSpaceCount();
  ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), 1);
  const CADObjectIdentifier body = SpineUnitOf(path, 0)->Animation3dBlockID;
  EXPECT_NE(body.Present, 0);
  ASSERT_EQ(Drop3dAnimatedPath(path), 1);
  EXPECT_EQ(ModelSpaceCount(), before);
  EXPECT_TRUE(Objects(path).empty());
  EXPECT_EQ(SpineUnitOf(path, 0)->Animation3dBlockID.Present, 0);
  // The next build makes new blocks.
  ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), 1);
  EXPECT_NE(std::memcmp(SpineUnitOf(path, 0)->Animation3dBlockID.Identity, body.Identity, sizeof body.Identity), 0);
  // Without a current point the model goes.
  path->CurrentAnimationPoint = nullptr;
  EXPECT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), -1);
  EXPECT_TRUE(Objects(path).empty());
  EXPECT_EQ(ModelSpaceCount(), before);
}

// The body is the unit's own outline sliced: its faces reach from the
// unit's front to its rear and across its width, and three closed detail
// lines follow its top and its sides.
TEST_F(Animation3dTest, TheBodyFollowsTheUnitsOutline) {
  PathHeader* path = VehiclePath(u"Rigid truck");
  ASSERT_NE(path, nullptr);
  // Away from the origin and turned: the outline still lands in the unit's
  // own frame.
  PathPoint* point = FirstPoint(path);
  for (int32_t u = 0; u <= UnitCountOf(path); ++u) {
    UnitLocationsOf(point)[u].Point.x += 50;
    UnitLocationsOf(point)[u].Angle += 1;
  }
  ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), 1);
  const SpineUnit& unit = *SpineUnitOf(path, 0);
  const InsertedAnimationObjectData* body = BodyOf(path, 0);
  ASSERT_NE(body, nullptr);
  double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
  int32_t faces = 0, closedLines = 0;
  ForEachInBlock(body->BlockID, [&](KvDbEntity* entity) {
    if (auto* line = KvDb3dPolyline::cast(entity)) closedLines += line->isClosed() ? 1 : 0;
    KvDbFace* face = KvDbFace::cast(entity);
    if (!face) return;
    ++faces;
    for (uint16_t i = 0; i < 4; ++i) {
      KvGePoint3d c;
      ASSERT_EQ(face->getVertexAt(i, c), Kv::eOk);
      minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
      minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
      minZ = std::min(minZ, c.z), maxZ = std::max(maxZ, c.z);
    }
  });
  const double slice = (unit.BodyMaxX - unit.BodyMinX) / (BodySliceCount(unit.BodyMaxX - unit.BodyMinX, PathScale(path)) - 1);
  EXPECT_GE(faces, 6);
  EXPECT_NEAR(minX, unit.BodyMinX, slice);
  EXPECT_NEAR(maxX, unit.BodyMaxX, slice);
  EXPECT_NEAR(minY, unit.BodyMinY, 1e-6);
  EXPECT_NEAR(maxY, unit.BodyMaxY, 1e-6);
  EXPECT_GE(minZ, 0);
  EXPECT_GT(maxZ, minZ);
  EXPECT_EQ(closedLines, 3);
  ASSERT_EQ(Drop3dAnimatedPath(path), 1);
}

// On a ground that leans, the model stands on it as the unit does: every
// reference's up axis is the ground's normal and every wheel's hub lies a
// wheel's radius above the ground, on both sides of the vehicle.
TEST_F(Animation3dTest, TheModelLeansWithTheGroundUnderIt) {
  const struct {
    const char* Name;
    double AlongX, AlongY;  // the ground's rise per unit of x and of y
  } grounds[] = {
      {"tilted across the unit", 0, 0.1},
      {"sloping along the unit", 0.08, 0},
  };
  for (const auto& ground : grounds) {
    SCOPED_TRACE(ground.Name);
    PathHeader* path = VehiclePath(u"Rigid truck");
    ASSERT_NE(path, nullptr);
    const UnitLocation& at = UnitLocationsOf(FirstPoint(path))[0];
    ASSERT_NEAR(std::fmod(at.Angle, std::numbers::pi), 0, 1e-12);  // the unit lies along x
    // A plane 200 m square round the unit, in a grid of 20 m.
    const double metre = PathScale(path) * 1e6, spacing = 20 * metre;
    const KvGePoint3d origin{at.Point.x - 100 * metre, at.Point.y - 100 * metre, 0};
    const auto plane = [&](double x, double y) { return ground.AlongX * x + ground.AlongY * y; };
    std::vector<double> z;
    for (int32_t row = 0; row <= 10; ++row)
      for (int32_t column = 0; column <= 10; ++column)
        z.push_back(plane(origin.x + column * spacing, origin.y + row * spacing));
    auto* surface = new KvDbGridSurface();
    ASSERT_EQ(surface->setGrid(origin, spacing, spacing, 11, 11, z), Kv::eOk);
    KvDbObjectId surfaceId;
    ASSERT_EQ(InsertEntityIntoModelSpaceAndClose(Drawing(), surface, surfaceId), 0);
    kv_name name;
    kvdbGetEntityName(name, surfaceId);
    std::memcpy(path->HostData.SurfaceCADObjectID.Identity, name, sizeof name);
    path->HostData.SurfaceCADObjectID.Present = 1;

    ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), 1);
    EXPECT_NE(at.Tilt + at.Slope, 0);
    const double across = std::hypot(ground.AlongX, ground.AlongY, 1.0);
    const KvGeVector3d normal{-ground.AlongX / across, -ground.AlongY / across, 1 / across};
    SpineUnit& unit = *SpineUnitOf(path, 0);
    int32_t wheels[2] = {0, 0};
    for (const InsertedAnimationObjectData* record : Objects(path)) {
      KvDbBlockReference* reference = nullptr;
      ASSERT_EQ(kvdbOpenObject(reference, KvDbObjectIdFromCADObjectId(&record->ObjectID), Kv::kForRead), Kv::eOk);
      const KvGeMatrix3d transform = reference->blockTransform();
      reference->close();
      const KvGeVector3d up = transform.apply(KvGeVector3d::kZAxis());
      EXPECT_NEAR(up.x, normal.x, 1e-9) << record->Axle;
      EXPECT_NEAR(up.y, normal.y, 1e-9) << record->Axle;
      EXPECT_NEAR(up.z, normal.z, 1e-9) << record->Axle;
      if (record->Axle < 0) continue;
      const int32_t front = unit.TotalAxlesFront;
      const SpineAxle& axle =
          record->Axle <= front ? unit.FrontAxles[record->Axle] : unit.RearAxles[record->Axle - front];
      const KvGePoint3d hub = transform.apply(KvGePoint3d{});
      // The unit's height comes from where its tyres touch, a little off
      // the hub's foot on a slope: a centimetre is close enough.
      EXPECT_NEAR((hub.z - plane(hub.x, hub.y)) / across, axle.TyreDiameter / 2, 0.01 * metre) << record->Axle;
      ++wheels[record->Mirrored ? 1 : 0];
    }
    EXPECT_GT(wheels[0], 0);
    EXPECT_GT(wheels[1], 0);
    ASSERT_EQ(Drop3dAnimatedPath(path), 1);
  }
}

// The wheels of a unit's end that turns as a bogie follow the bogie's
// angle; those of a fixed end keep the unit's heading at a straight start.
TEST_F(Animation3dTest, BogieWheelsTurnByTheBogiesAngle) {
  const struct {
    const char* Name;
    int32_t Classification;
    double Turn;  // of the rear wheels from the unit's heading
  } cases[] = {
      {"bogie", -1, 0.3},
      {"fixed", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = VehiclePath(u"Rigid truck");
    ASSERT_NE(path, nullptr);
    SpineUnit& unit = *SpineUnitOf(path, 0);
    ASSERT_GT(unit.TotalAxlesRear, 0);
    unit.AxleClassificationRear = c.Classification;
    UnitLocation& at = UnitLocationsOf(FirstPoint(path))[0];
    at.RearBogieAngle = 0.3;
    ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), 1);
    int32_t rearWheels = 0;
    for (const InsertedAnimationObjectData* record : Objects(path)) {
      if (record->Axle <= unit.TotalAxlesFront) continue;
      KvDbBlockReference* reference = nullptr;
      ASSERT_EQ(kvdbOpenObject(reference, KvDbObjectIdFromCADObjectId(&record->ObjectID), Kv::kForRead), Kv::eOk);
      const KvGeVector3d along = reference->blockTransform().apply(KvGeVector3d::kXAxis());
      reference->close();
      EXPECT_NEAR(std::remainder(std::atan2(along.y, along.x) - at.Angle - c.Turn, 2 * std::numbers::pi), 0, 1e-9);
      ++rearWheels;
    }
    EXPECT_GT(rearWheels, 0);
    ASSERT_EQ(Drop3dAnimatedPath(path), 1);
  }
}

// The path's label stands on both sides of a long trailer or tram unit of a
// vehicle of several units.
TEST_F(Animation3dTest, LongUnitsCarryThePathsLabelOnTheirSides) {
  const struct {
    const char* Name;
    const char16_t* Vehicle;
    int32_t Kind;
    double Metres;
    const char16_t* Label;
    int32_t Texts;
    double Height = 0.6;  // metres
  } cases[] = {
      {"9 m trailer", u"Articulated 21 m", -9, 9, u"BRINDEL", 2},
      {"9 m tram unit", u"Articulated 21 m", -18, 9, u"BRINDEL", 2},
      {"exactly 8 m", u"Articulated 21 m", -9, 8, u"BRINDEL", 0},
      {"another kind", u"Articulated 21 m", -7, 9, u"BRINDEL", 0},
      {"no label", u"Articulated 21 m", -9, 9, u"", 0},
      {"one unit only", u"Rigid truck", -9, 9, u"BRINDEL", 0},
      // 30 characters 0.6 x 0.7 wide make 12.6 m, more than the unit's 9 m:
      // the height shrinks by 9 / (12.6 + 1).
      {"wider than the unit", u"Articulated 21 m", -9, 9, u"BRINDEL BRINDEL BRINDEL BRINDE", 2, 0.6 * 9 / 13.6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = VehiclePath(c.Vehicle);
    ASSERT_NE(path, nullptr);
    const int32_t labelled = UnitCountOf(path) - 1;
    OwnReport report(path);
    auto* text = static_cast<SubReport_Text*>(report.Add(kSubReportText, 0));
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(CopyTosChar(__FILE__, __LINE__, &text->DiscreteOutlineLabel, c.Label), 1);
    SpineUnit& unit = *SpineUnitOf(path, labelled);
    const double metre = PathScale(path) * 1e6;
    unit.UnitType = c.Kind;
    unit.BodyMaxX = unit.BodyMinX + c.Metres * metre;
    ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), 1);
    const InsertedAnimationObjectData* body = BodyOf(path, labelled);
    ASSERT_NE(body, nullptr);
    std::vector<double> sides;
    ForEachInBlock(body->BlockID, [&](KvDbEntity* entity) {
      KvDbText* label = KvDbText::cast(entity);
      if (!label) return;
      EXPECT_EQ(label->textString(), c.Label);
      EXPECT_NEAR(label->height(), c.Height * metre, 1e-9);
      EXPECT_NEAR(label->widthFactor(), 0.7, 1e-12);
      const double side = label->position().y - (unit.BodyMinY + unit.BodyMaxY) / 2;
      sides.push_back(side);
      // Upright on its side, facing outwards.
      const KvGeVector3d facing = label->normal();
      EXPECT_EQ(facing.x, 0);
      EXPECT_EQ(facing.z, 0);
      EXPECT_EQ(facing.y, side > 0 ? 1 : -1);
    });
    ASSERT_EQ(static_cast<int32_t>(sides.size()), c.Texts);
    if (c.Texts == 2) {
      EXPECT_NEAR(sides[0], -sides[1], 1e-9);
    }
    ASSERT_EQ(Drop3dAnimatedPath(path), 1);
  }
}

// The wheels take the chassis report's colour for their circles and that
// colour dimmed for their faces; the body the body report's colour, else
// the chassis colour; without reports the model is green.
TEST_F(Animation3dTest, TheModelTakesItsColoursFromThePathsReports) {
  const struct {
    const char* Name;
    int32_t Chassis;  // -1: no chassis report
    int32_t Body;     // -1: no body report
    // Packed colours, red in the low byte.
    int32_t Circles, WheelFaces, BodyFaces;
  } cases[] = {
      {"no reports", -1, -1, 0x00FF00, 0x007F00, 0x00FF00},
      {"a chassis report", 0x336699, -1, 0x336699, 0x19334C, 0x336699},
      {"and a body report", 0x336699, 0x0000FF, 0x336699, 0x19334C, 0x0000FF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = VehiclePath(u"Rigid truck");
    ASSERT_NE(path, nullptr);
    // An active report of the test's own, with only the case's sub-reports.
    OwnReport report(path);
    ASSERT_NE(report.Add(kSubReportSymbols, 0), nullptr);
    if (c.Chassis >= 0) {
      ASSERT_NE(report.Add(kSubReportChassis, c.Chassis), nullptr);
    }
    if (c.Body >= 0) {
      SubReport_Header* body = report.Add(kSubReportOutlineWithoutLoci, c.Body);
      ASSERT_NE(body, nullptr);
      body->ShapeGroupTypeID = -2;
    }
    ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), 1);
    for (const InsertedAnimationObjectData* record : Objects(path))
      ForEachInBlock(record->BlockID, [&](KvDbEntity* entity) {
        if (record->Axle < 0) {
          if (KvDbFace::cast(entity)) {
            EXPECT_EQ(entity->color(), HostColourOfRgb(c.BodyFaces));
          }
        } else if (KvDbCircle::cast(entity)) {
          EXPECT_EQ(entity->color(), HostColourOfRgb(c.Circles));
        } else {
          EXPECT_EQ(entity->color(), HostColourOfRgb(c.WheelFaces));
        }
      });
    ASSERT_EQ(Drop3dAnimatedPath(path), 1);
  }
}

// A path changed since its model was built gets a new model at the next
// frame, in place of the old one.
TEST_F(Animation3dTest, AChangedPathRebuildsItsModel) {
  PathHeader* path = VehiclePath(u"Rigid truck");
  ASSERT_NE(path, nullptr);
  const size_t before = ModelSpaceCount();
  ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), 1);
  const CADObjectIdentifier body = SpineUnitOf(path, 0)->Animation3dBlockID;
  const size_t objects = Objects(path).size();
  ++path->ChangeStamp;
  ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), 1);
  EXPECT_NE(std::memcmp(SpineUnitOf(path, 0)->Animation3dBlockID.Identity, body.Identity, sizeof body.Identity), 0);
  EXPECT_EQ(Objects(path).size(), objects);
  EXPECT_EQ(ModelSpaceCount(), before + objects);
  EXPECT_EQ(path->AnimationOutOfDate, 0);
  ASSERT_EQ(Drop3dAnimatedPath(path), 1);
}

// At detail setting 2 the wheels take the scrambled block file of their
// default name from the vehicle library's "blocks" folder; a unit block
// name that leaves the folder builds the built-in body instead.
TEST_F(Animation3dTest, OutsideBlocksComeFromTheLibrarysBlockFolder) {
  auto* library = static_cast<LibraryFileDetails*>(Settings->LibraryDatabases.Head);
  ASSERT_NE(library, nullptr);
  std::u16string folder = platform::FolderOf(library->FilePath);
  for (char16_t& c : folder)
    if (c == u'\\') c = u'/';
  const fs::path blocks = fs::path(testing_support::U8(folder)) / "blocks";
  fs::create_directories(blocks);
  {
    KvDbDatabase wheel(true, true);
    auto* line = new KvDbLine({0, 0, 0}, {1, 0, 0});
    KvDbBlockTableRecord* model = nullptr;
    ASSERT_EQ(kvdbOpenObject(model, wheel.modelSpaceId(), Kv::kForWrite), Kv::eOk);
    ASSERT_EQ(model->appendKvDbEntity(line), Kv::eOk);
    line->close();
    model->close();
    ASSERT_EQ(wheel.saveAs(U16((blocks / "SWPDetailedWheel.dwg").string()), KvDbSaveFormat::kKvxd), Kv::eOk);
  }
  ASSERT_EQ(ScrambleBlockDir(U16(blocks.string()), u"3db", 1), 1);
  fs::remove(blocks / "SWPDetailedWheel.dwg");
  // A file the unit's name would reach by leaving the folder.
  fs::copy_file(blocks / "SWPDetailedWheel.3db", blocks.parent_path() / "x.3db", fs::copy_options::overwrite_existing);

  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  const int32_t detail = settings->Animation3DBlocks;
  settings->Animation3DBlocks = 2;
  PathHeader* path = VehiclePath(u"Rigid truck");
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(CopyTosChar(__FILE__, __LINE__, &SpineUnitOf(path, 0)->Animation3dBlockName, u"..\\x"), 1);
  EXPECT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), 1);
  fs::remove_all(blocks);
  fs::remove(blocks.parent_path() / "x.3db");
  // Every axle, and a build after a drop, takes the one inserted block.
  for (int32_t build : {1, 2}) {
    SCOPED_TRACE(build);
    if (build == 2) {
      ASSERT_EQ(Drop3dAnimatedPath(path), 1);
      ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), 1);
    }
    int32_t wheels = 0;
    for (const InsertedAnimationObjectData* record : Objects(path)) {
      if (record->Axle < 0) {
        EXPECT_EQ(record->OutsideBlock, 0);
        EXPECT_FALSE(BlockEntities(record->BlockID).empty());
        continue;
      }
      ++wheels;
      EXPECT_EQ(record->OutsideBlock, 1);
      KvDbBlockTableRecord* block = nullptr;
      ASSERT_EQ(kvdbOpenObject(block, KvDbObjectIdFromCADObjectId(&record->BlockID), Kv::kForRead), Kv::eOk);
      EXPECT_EQ(block->getName(), u"SWPDetailedWheel");
      block->close();
    }
    EXPECT_GE(wheels, 4);
  }
  settings->Animation3DBlocks = detail;
  ASSERT_EQ(Drop3dAnimatedPath(path), 1);
}

TEST_F(Animation3dTest, AFrameIsOneTransaction) {
  KvTransactionManager* transactions = kvTransactionManager();
  const int32_t open = transactions->numActiveTransactions();
  ASSERT_EQ(StartAnimationFrame(), 1);
  EXPECT_EQ(transactions->numActiveTransactions(), open + 1);
  ASSERT_EQ(FinishAnimationFrame(), 1);
  EXPECT_EQ(transactions->numActiveTransactions(), open);
}

TEST_F(Animation3dTest, HiddenLayersComeBackAsTheyWere) {
  PathHeader* path = AddPath();
  ASSERT_NE(path, nullptr);
  ASSERT_EQ(CreateKovexLayer(u"Paths"), 1);
  KvDbEntity* entity = nullptr;
  ASSERT_EQ(kvdbOpenObject(entity, HostObjectIdOf(reinterpret_cast<CorvaldCadEntity*>(path)), Kv::kForWrite), Kv::eOk);
  ASSERT_EQ(entity->setLayer(std::u16string(u"Paths")), Kv::eOk);
  const KvDbObjectId layerId = entity->layerId();
  entity->close();
  KvDbLayerTableRecord* layer = nullptr;
  ASSERT_EQ(kvdbOpenObject(layer, layerId, Kv::kForWrite), Kv::eOk);
  layer->setIsOff(true);
  layer->setIsFrozen(true);
  layer->setIsLocked(true);
  layer->close();
  const auto state = [&] {
    KvDbLayerTableRecord* l = nullptr;
    EXPECT_EQ(kvdbOpenObject(l, layerId, Kv::kForRead), Kv::eOk);
    const std::vector<bool> s = {l->isOff(), l->isFrozen(), l->isLocked()};
    l->close();
    return s;
  };
  for (int32_t hides : {1, 2}) {
    SCOPED_TRACE(hides);
    for (int32_t i = 0; i < hides; ++i) ASSERT_EQ(HideAnimatedPathLayers(path), 1);
    EXPECT_EQ(state(), (std::vector<bool>{false, false, false}));
    ASSERT_EQ(RestoreAnimatedPathLayers(), 1);
    EXPECT_EQ(state(), (std::vector<bool>{true, true, true}));
  }
}

TEST_F(Animation3dTest, TheAnimationLayerIsMadeOrTurnedBackOn) {
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  char16_t saved[kDrawingSettingsNameChars];
  std::memcpy(saved, settings->AnimationLayerName, sizeof saved);
  const std::u16string name = u"Anim<1>";
  std::memset(settings->AnimationLayerName, 0, sizeof saved);
  std::memcpy(settings->AnimationLayerName, name.data(), name.size() * sizeof(char16_t));
  ASSERT_EQ(CreateRestoreAnimationLayer(settings), 1);
  KvDbLayerTable* table = nullptr;
  ASSERT_EQ(Drawing()->getLayerTable(table, Kv::kForRead), Kv::eOk);
  KvDbObjectId id;
  EXPECT_EQ(table->getAt(u"Anim1", id), Kv::eOk);
  table->close();
  KvDbLayerTableRecord* layer = nullptr;
  ASSERT_EQ(kvdbOpenObject(layer, id, Kv::kForWrite), Kv::eOk);
  layer->setIsOff(true);
  layer->close();
  ASSERT_EQ(CreateRestoreAnimationLayer(settings), 1);
  ASSERT_EQ(kvdbOpenObject(layer, id, Kv::kForRead), Kv::eOk);
  EXPECT_FALSE(layer->isOff());
  layer->close();
  std::memcpy(settings->AnimationLayerName, saved, sizeof saved);
}

// The built-in wheel block takes the axle's wheel category: rail wheels have
// circles at 0.28, 0.72 and 1.06 of the radius on both faces, any other
// wheel one circle of the radius on each face, the faces half the tyre's
// width either side of the wheel's middle.
TEST_F(Animation3dTest, TheWheelBlockFollowsTheAxlesWheelCategory) {
  const struct {
    const char* Name;
    int32_t Category;
    std::vector<double> Factors;
  } cases[] = {
      {"rail wheels", -1, {0.28, 0.72, 1.06}},
      {"truck wheels", -3, {1}},
      {"generic tyred wheels", -2, {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = VehiclePath(u"Rigid truck");
    ASSERT_NE(path, nullptr);
    SpineUnit& unit = *SpineUnitOf(path, 0);
    ASSERT_GE(unit.TotalAxlesFront, 1);
    SpineAxle& axle = unit.FrontAxles[1];
    axle.Category = c.Category;
    // A type of a rail wheel's number, which is not what chooses the wheel.
    axle.Type = c.Category == -1 ? -21 : -1;
    const double metre = PathScale(path) * 1e6;
    axle.TyreDiameter = 1.0 * metre;
    axle.TyreWidth = 0.4 * metre;
    ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), 1);
    const InsertedAnimationObjectData* wheel = nullptr;
    for (const InsertedAnimationObjectData* record : Objects(path))
      if (record->Unit == 0 && record->Axle == 1 && !wheel) wheel = record;
    ASSERT_NE(wheel, nullptr);
    std::vector<std::pair<double, double>> circles;  // (y of the face, radius / wheel radius)
    ForEachInBlock(wheel->BlockID, [&](KvDbEntity* entity) {
      if (const KvDbCircle* circle = KvDbCircle::cast(entity))
        circles.emplace_back(circle->center().y / metre, circle->radius() / (0.5 * metre));
    });
    std::vector<std::pair<double, double>> want;
    for (double y : {-0.2, 0.2})
      for (double factor : c.Factors) want.emplace_back(y, factor);
    std::sort(circles.begin(), circles.end());
    std::sort(want.begin(), want.end());
    ASSERT_EQ(circles.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(circles[i].first, want[i].first, 1e-9) << i;
      EXPECT_NEAR(circles[i].second, want[i].second, 1e-9) << i;
    }
    ASSERT_EQ(Drop3dAnimatedPath(path), 1);
  }
}

// A steered point: the wheels of an Ackerman axle turn by the steer the
// vehicle gives them; those of a fixed axle keep the unit's heading.
TEST_F(Animation3dTest, OnlyTurningAxlesTurnTheirWheels) {
  const struct {
    const char* Name;
    int32_t Type;
    bool Turns;
  } cases[] = {
      {"Ackerman", -21, true},
      {"fixed", -23, false},
      {"undercarriage", -29, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = VehiclePath(u"Rigid truck");
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->SpineVehicle->SteeredSpineUnit, 0);
    SpineUnit& unit = *SpineUnitOf(path, 0);
    unit.FrontAxles[1].Type = c.Type;
    unit.AxleClassificationFront = -2;
    PathPoint* point = FirstPoint(path);
    point->PhysicalSteeringAngle = 0.3;
    const UnitLocation& at = UnitLocationsOf(point)[0];
    ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), 1);
    int32_t frontWheels = 0;
    for (const InsertedAnimationObjectData* record : Objects(path)) {
      if (record->Unit != 0 || record->Axle != 1) continue;
      double steer = 0;
      sPoint points[4];
      ASSERT_EQ(GetWheelInfo(point, path->SpineVehicle, &unit.FrontAxles[1], 0, 1, record->AxleGroup, record->Wheel,
                             &steer, points, 2, nullptr),
                1);
      // The steer is the vehicle's own: here it must be a real turn.
      if (c.Turns) {
        ASSERT_GT(std::abs(steer), 0.01);
      }
      KvDbBlockReference* reference = nullptr;
      ASSERT_EQ(kvdbOpenObject(reference, KvDbObjectIdFromCADObjectId(&record->ObjectID), Kv::kForRead), Kv::eOk);
      const KvGeVector3d along = reference->blockTransform().apply(KvGeVector3d::kXAxis());
      reference->close();
      const double turn = c.Turns ? steer : 0;
      EXPECT_NEAR(std::remainder(std::atan2(along.y, along.x) - at.Angle - turn, 2 * std::numbers::pi), 0, 1e-9)
          << record->Wheel;
      ++frontWheels;
    }
    EXPECT_GE(frontWheels, 2);
    ASSERT_EQ(Drop3dAnimatedPath(path), 1);
  }
}

// Pendel axles stand for groups x wheels references, tandem bogies for
// bogie axles x wheels, any other axle for its wheels once.
TEST_F(Animation3dTest, AnAxleStandsForAWheelPerGroupAndWheel) {
  const struct {
    const char* Name;
    int32_t Type, Subaxles, BogieAxles, Wheels, References;
  } cases[] = {
      {"pendel", -31, 3, 1, 2, 6},
      {"tandem bogies", -30, 1, 2, 4, 8},
      {"fixed", -23, 3, 2, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = VehiclePath(u"Rigid truck");
    ASSERT_NE(path, nullptr);
    SpineUnit& unit = *SpineUnitOf(path, 0);
    ASSERT_GE(unit.TotalAxlesRear, 1);
    SpineAxle& axle = unit.RearAxles[1];
    axle.Type = c.Type;
    axle.TotalSubaxles = c.Subaxles;
    axle.TotalBogieAxles = c.BogieAxles;
    axle.TotalWheels = c.Wheels;
    ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 0), 1);
    const int32_t number = unit.TotalAxlesFront + 1;
    std::vector<std::pair<int32_t, int32_t>> seen;
    for (const InsertedAnimationObjectData* record : Objects(path))
      if (record->Unit == 0 && record->Axle == number) seen.emplace_back(record->AxleGroup, record->Wheel);
    EXPECT_EQ(static_cast<int32_t>(seen.size()), c.References);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
    ASSERT_EQ(Drop3dAnimatedPath(path), 1);
  }
}

// In the mirror view a show-body call keeps the steered unit (its camera
// looks backwards, not from inside it), and the mirror mark is cleared.
TEST_F(Animation3dTest, TheMirrorViewKeepsTheSteeredUnitsBody) {
  PathHeader* path = VehiclePath(u"Articulated 21 m");
  ASSERT_NE(path, nullptr);
  path->AnimationFlags |= kAnimationMirrorInUse;
  ASSERT_EQ(DrawOrMove3dAnimatedPath(path, 0, 1), 1);
  EXPECT_NE(BodyOf(path, path->SpineVehicle->SteeredSpineUnit), nullptr);
  EXPECT_EQ(path->AnimationFlags & kAnimationMirrorInUse, 0);
  ASSERT_EQ(Drop3dAnimatedPath(path), 1);
}

// What a second call with other options does: the outside-block argument
// counts only at detail setting 1; a changed detail setting always
// rebuilds.
TEST_F(Animation3dTest, TheModelIsRebuiltOnlyForOptionsThatCount) {
  const struct {
    const char* Name;
    int32_t Detail, Outside, NextDetail, NextOutside;
    bool Rebuilt;
  } cases[] = {
      {"same options", 1, 0, 1, 0, false},
      {"outside blocks asked for at 0", 0, 0, 0, 1, false},
      {"outside blocks asked for at 1", 1, 0, 1, 1, true},
      {"detail 0 to 1", 0, 0, 1, 0, true},
  };
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  const int32_t detail = settings->Animation3DBlocks;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    PathHeader* path = VehiclePath(u"Rigid truck");
    ASSERT_NE(path, nullptr);
    settings->Animation3DBlocks = c.Detail;
    ASSERT_EQ(DrawOrMove3dAnimatedPath(path, c.Outside, 0), 1);
    const CADObjectIdentifier body = SpineUnitOf(path, 0)->Animation3dBlockID;
    const std::vector<InsertedAnimationObjectData*> objects = Objects(path);
    settings->Animation3DBlocks = c.NextDetail;
    ASSERT_EQ(DrawOrMove3dAnimatedPath(path, c.NextOutside, 0), 1);
    const bool sameBlock =
        std::memcmp(SpineUnitOf(path, 0)->Animation3dBlockID.Identity, body.Identity, sizeof body.Identity) == 0;
    EXPECT_EQ(!sameBlock, c.Rebuilt);
    if (!c.Rebuilt) {
      EXPECT_EQ(Objects(path), objects);
    }
    ASSERT_EQ(Drop3dAnimatedPath(path), 1);
  }
  settings->Animation3DBlocks = detail;
}

}  // namespace
