// The extents of a spine unit: the body box of its shapes by kind and
// reference end, the overall box with its wheels, overhangs and wheelbase.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "EngineFixture.h"
#include "LibraryBuilder.h"
#include "drv/DRV_SPINEVH.h"

using namespace library_builder;
using testing_support::EngineTest;

namespace {

class SpineExtentsTest : public EngineTest {
 protected:
  // A unit measured from its front coupling, and its spine unit (no axles).
  void SetUp() override {
    EngineTest::SetUp();
    owner_ = std::make_unique<Library>();
    library_ = owner_->get();
    ObjectMapEntry* vehicle = AddVehicle(library_, nullptr);
    unit_ = AddUnit(library_, vehicle, false);
    datum_ = AddCouplingAt(library_, unit_, -2, 0);
    spine_ = std::make_unique<SpineUnit>();
    spine_->UnitOMID = unit_->General.ID;
  }
  void TearDown() override {
    spine_.reset();
    owner_.reset();
    EngineTest::TearDown();
  }
  ObjectMapEntry* Group(int32_t type) { return Place(AddShapeGroup(library_, unit_, type), 0, datum_); }
  // A shape of the group at (x, y) from the unit's datum.
  ObjectMapEntry* ShapeAt(ObjectMapEntry* group, int32_t type, int32_t x, int32_t y, int32_t dim1, int32_t dim2 = 0) {
    return Place(AddShape(library_, group, type, dim1, dim2), x, group, y);
  }
  void Extents() { CalculateSpineUnitBodyExtents(library_, spine_.get(), 1.0); }

  std::unique_ptr<Library> owner_;
  LibraryFileDetails* library_ = nullptr;
  ObjectMapEntry* unit_ = nullptr;
  ObjectMapEntry* datum_ = nullptr;
  std::unique_ptr<SpineUnit> spine_;
};

TEST_F(SpineExtentsTest, ShapeKindsAndTheirReferenceEnds) {
  struct Case {
    const char* what;
    int32_t type;
    int32_t x, y, dim1, dim2, dim3, dim4;
    int32_t feature;
    double minX, minY, maxX, maxY;
    double factor = 1.0;  // library units to drawing units
  };
  const Case cases[] = {
      {"rectangle from its front", -41, 5000, 0, 2000, 1000, 0, 0, -61, 5000, -500, 7000, 500},
      {"rectangle from its rear end", -41, 5000, 0, 2000, 1000, 0, 0, -62, 3000, -500, 5000, 500},
      {"circle", -43, 1000, 200, 300, 0, 0, 0, -61, 700, -100, 1300, 500},
      {"jet blast and its mirror image", -60, 0, 3000, 6000, 4000, 0, 0, -61, 0, -5000, 6000, 5000},
      {"jet blast from its rear end", -60, 0, 3000, 6000, 4000, 0, 0, -62, -6000, -5000, 0, 5000},
      {"quarter arc from 0 to 90 degrees", -44, 0, 0, 0, 90000, 1000, 0, -61, 0, 0, 1000, 1000},
      {"field of vision from a point", -45, 0, 0, 0, 0, 90000, 1000, -61, 0, -707.10678118654755, 1000,
       707.10678118654755},
      // The arc's centre 1,000 behind the base, its radius 2,000; the base
      // corners 1,000 to the sides.
      {"field of vision from a base 2,000 wide", -45, 0, 0, 2000, 0, 90000, 1000, -61, 0, -1414.2135623730951, 1000,
       1414.2135623730951},
      // Library millimetres drawn in metres: the place and every size shrink.
      {"rectangle from its rear end in metres", -41, 5000, 0, 2000, 1000, 0, 0, -62, 3, -0.5, 5, 0.5, 0.001},
      {"quarter arc in metres about (2, 1)", -44, 2000, 1000, 0, 90000, 1000, 0, -61, 2, 1, 3, 2, 0.001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ObjectMapEntry* group = Group(-2);
    ObjectMapEntry* shape = ShapeAt(group, c.type, c.x, c.y, c.dim1, c.dim2);
    shape->MyFeatureID = c.feature;
    RecordOf<Shape>(shape)->Dim3 = c.dim3;
    RecordOf<Shape>(shape)->Dim4 = c.dim4;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    EXPECT_EQ(GetShapeGroupExtents(library_, spine_.get(), c.factor, -2, &minX, &minY, &maxX, &maxY), 1);
    EXPECT_NEAR(minX, c.minX, 1e-6);
    EXPECT_NEAR(minY, c.minY, 1e-6);
    EXPECT_NEAR(maxX, c.maxX, 1e-6);
    EXPECT_NEAR(maxY, c.maxY, 1e-6);
    group->ObjectStatus = -2;  // out of the next case
  }
  double minX = 1;
  EXPECT_EQ(GetShapeGroupExtents(library_, spine_.get(), 1.0, -9, &minX, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(minX, 0);
}

TEST_F(SpineExtentsTest, AnArcAcrossZeroDegreesTakesTheAxisPoint) {
  ExtentsBox box;
  const sPoint centre{0, 0, 0};
  const double degree = std::numbers::pi / 180;
  AddArcExtents(&centre, 1000, 350 * degree, 10 * degree, &box);
  EXPECT_DOUBLE_EQ(box.MaxX, 1000);
  EXPECT_NEAR(box.MinX, 1000 * std::cos(10 * degree), 1e-9);
  EXPECT_NEAR(box.MaxY, 1000 * std::sin(10 * degree), 1e-9);
  ExtentsBox other;
  AddArcExtents(&centre, 1000, 10 * degree, 350 * degree, &other);
  EXPECT_NEAR(other.MinX, -1000, 1e-9);
  EXPECT_NEAR(other.MaxY, 1000, 1e-9);
  EXPECT_NEAR(other.MinY, -1000, 1e-9);
}

TEST_F(SpineExtentsTest, TheBodyDetailServesWhenThereIsNoOutline) {
  ShapeAt(Group(-13), -41, 500, 0, 4000, 2000);
  ShapeAt(Group(-5), -41, -9000, 0, 20000, 9000);  // a load is not the body
  Extents();
  EXPECT_DOUBLE_EQ(spine_->BodyMinX, 500);
  EXPECT_DOUBLE_EQ(spine_->BodyMaxX, 4500);
  EXPECT_DOUBLE_EQ(spine_->BodyWidth, 2000);
  // An outline takes precedence.
  ShapeAt(Group(-2), -41, 0, 0, 3000, 1000);
  Extents();
  EXPECT_DOUBLE_EQ(spine_->BodyMinX, 0);
  EXPECT_DOUBLE_EQ(spine_->BodyLength, 3000);
}

TEST_F(SpineExtentsTest, WithoutShapesTheWheelsAndTheDatumSpanTheUnit) {
  SpineAxle& axle = spine_->RearAxles[1];
  spine_->TotalAxlesRear = 1;
  axle.Offset.x = 5000;
  axle.TyreDiameter = 1000;
  Extents();
  EXPECT_EQ(spine_->BodyLength, 0);
  EXPECT_EQ(spine_->BodyMaxX, 0);
  EXPECT_EQ(spine_->OverallMinX, 0);
  EXPECT_EQ(spine_->OverallMaxX, 5500);
  EXPECT_EQ(spine_->RearOverhang, 0);
  EXPECT_EQ(spine_->AxleCenterLine, 500);
  EXPECT_EQ(spine_->WheelBase, 5000);
}

// The axle height is the mean tyre radius over the front and the rear
// axles: tyres of 1,400 at the front and of 1,000 and 1,200 at the rear
// give (700 + 500 + 600) / 3 = 600.
TEST_F(SpineExtentsTest, TheAxleHeightIsTheMeanTyreRadiusOfEveryAxle) {
  spine_->TotalAxlesFront = 1;
  spine_->FrontAxles[1].TyreDiameter = 1400;
  spine_->TotalAxlesRear = 2;
  spine_->RearAxles[1].Offset.x = 5000;
  spine_->RearAxles[1].TyreDiameter = 1000;
  spine_->RearAxles[2].Offset.x = 6300;
  spine_->RearAxles[2].TyreDiameter = 1200;
  Extents();
  EXPECT_DOUBLE_EQ(spine_->AxleCenterLine, 600);
}

TEST_F(SpineExtentsTest, TandemBogiesReachBeyondTheirAxle) {
  SpineAxle& front = spine_->FrontAxles[1];
  spine_->TotalAxlesFront = 1;
  front.Type = -30;
  front.Offset.x = 1000;
  front.TotalBogieAxles = 2;
  front.BogieAxleSpacing = 1200;
  front.TyreDiameter = 800;
  Extents();
  EXPECT_EQ(spine_->OverallMinX, -600);
  EXPECT_EQ(spine_->OverallMaxX, 1400);
  // At the rear they reach back: three bogie axles 1,000 apart behind an
  // axle at 5,000.
  SpineAxle& rear = spine_->RearAxles[1];
  spine_->TotalAxlesRear = 1;
  rear.Type = -30;
  rear.Offset.x = 5000;
  rear.TotalBogieAxles = 3;
  rear.BogieAxleSpacing = 1000;
  rear.TyreDiameter = 800;
  Extents();
  EXPECT_EQ(spine_->OverallMinX, -600);
  EXPECT_EQ(spine_->OverallMaxX, 7400);
}

TEST_F(SpineExtentsTest, OverhangsAndWheelbase) {
  ShapeAt(Group(-2), -41, -1000, 0, 12000, 2500);
  spine_->TotalAxlesFront = 2;
  spine_->FrontAxles[1].Offset.x = 0;
  spine_->FrontAxles[2].Offset.x = 1500;
  spine_->TotalAxlesRear = 2;
  spine_->RearAxles[1].Offset.x = 7000;
  spine_->RearAxles[2].Offset.x = 6000;
  spine_->RearCouplingOffset = 12000;
  spine_->RearCouplingLength = 500;
  Extents();
  EXPECT_EQ(spine_->FrontOverhang, 1500 + 1000);
  EXPECT_EQ(spine_->WheelBase, 6000 - 1500);
  EXPECT_EQ(spine_->RearOverhang, 11000 - 6000);
  EXPECT_EQ(spine_->OverallMinX, -1000);
  EXPECT_EQ(spine_->OverallMaxX, 12500);
  EXPECT_EQ(spine_->OverallWidth, 2500);
  // Without rear axles, from the rear coupling when there is one.
  spine_->TotalAxlesRear = 0;
  spine_->PhysicalRearCoupling = 1;
  spine_->RearCouplingOffset = 9000;
  Extents();
  EXPECT_EQ(spine_->WheelBase, 9000 - 1500);
  EXPECT_EQ(spine_->RearOverhang, 11000 - 9000);
  spine_->PhysicalRearCoupling = 0;
  Extents();
  EXPECT_EQ(spine_->WheelBase, 11000);
  EXPECT_EQ(spine_->RearOverhang, 0);
  // The rearmost front axle wherever it stands in the list.
  spine_->FrontAxles[1].Offset.x = 1500;
  spine_->FrontAxles[2].Offset.x = 0;
  spine_->TotalAxlesRear = 2;
  Extents();
  EXPECT_EQ(spine_->FrontOverhang, 1500 + 1000);
  EXPECT_EQ(spine_->WheelBase, 6000 - 1500);
}

}  // namespace
