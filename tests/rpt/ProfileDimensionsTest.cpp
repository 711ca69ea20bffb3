// The profile's dimensions and frame, and lengths formatted for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OutlineTestSupport.h"
#include "Units.h"

namespace {

using namespace outline_testing;

class ProfileDimensionsTest : public OutlineBuilderTest {
 protected:
  void SetUp() override {
    OutlineBuilderTest::SetUp();
    path_ = RigidTruckPath();
    path_->SpineVehicle->DBUToDUFactor = 1;
    model_ = Build(path_, k::kSquare);  // any model to add to
    b_.Path = path_;
    b_.Library = path_->VehicleData;
    b_.Spine = path_->SpineVehicle;
    b_.Model = model_;
  }
  // Metres as micrometres: the formatting unit is the metre.
  void UseMetres() {
    metres_.Kind = 1;
    metres_.Factor = 1000000;
    DrawingSettings* s = path_->HostData.DrawingSettings;
    ASSERT_NE(s, nullptr);
    s->LibraryUnits = &metres_;
  }
  PathHeader* path_ = nullptr;
  ShapeOutlines* model_ = nullptr;
  OutlineBuild b_;
  ScalingUnitDetails metres_{};
};

TEST_F(ProfileDimensionsTest, ADimensionIsItsExtensionLinesArrowsLineAndCentredLabel) {
  UseMetres();
  struct Case {
    const char* name;
    double base;
    double ends;
    double boxBottom;  // a negative height hangs the text under its point
  };
  const Case cases[] = {{"above its base", 0, 5.525e6, 5.525e6 - 0.45e6},
                        {"below its base", 10e6, 4.475e6, 4.475e6 - 0.55e6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = Polylines(model_).size();
    const size_t labelsBefore = OfKind<ShapeLabel>(model_, kStructIdShapeLabel).size();
    ASSERT_EQ(AddDimension(b_, 0, DimensionPlace{}, c.base, 0, 5e6, 10e6, 1e6), 1);
    const std::vector<ShapePolyLine*> all = Polylines(model_);
    ASSERT_EQ(all.size(), before + 5);
    const ShapePolyLine* const* p = all.data() + before;
    ExpectPoints(p[0], {{0, c.ends}, {0, c.base}}, 1e-3);
    ExpectPoints(p[1], {{0.2625e6, 5.13125e6}, {0, 5e6}, {0.2625e6, 4.86875e6}}, 1e-3);
    ExpectPoints(p[2], {{0, 5e6}, {10e6, 5e6}}, 1e-3);
    ExpectPoints(p[3], {{9.7375e6, 5.13125e6}, {10e6, 5e6}, {9.7375e6, 4.86875e6}}, 1e-3);
    ExpectPoints(p[4], {{10e6, c.ends}, {10e6, c.base}}, 1e-3);
    const std::vector<ShapeLabel*> labels = OfKind<ShapeLabel>(model_, kStructIdShapeLabel);
    ASSERT_EQ(labels.size(), labelsBefore + 1);
    const ShapeLabel* label = labels.back();
    EXPECT_EQ(std::u16string(label->Text), u"10");
    EXPECT_DOUBLE_EQ(label->Height, 1e6);
    EXPECT_NEAR(Cartesian(label->CornerLow).x, 5e6 - 1e6, 1e-3) << "centred, two characters wide";
    EXPECT_NEAR(Cartesian(label->CornerLow).y, c.boxBottom, 1e-3);
  }
}

TEST_F(ProfileDimensionsTest, ALengthThatIsNotPositiveAddsNothing) {
  UseMetres();
  for (double length : {0.0, -1e6}) {
    const size_t before = ElementsOf(model_).size();
    EXPECT_EQ(AddDimension(b_, 0, DimensionPlace{}, 0, 0, 5e6, length, 1e6), 1);
    EXPECT_EQ(ElementsOf(model_).size(), before);
  }
}

TEST_F(ProfileDimensionsTest, FormattedValuesTakeTheUnitsDecimalsAndAreBounded) {
  UseMetres();
  char16_t text[32];
  EXPECT_EQ(std::u16string(GetFormatedValue(path_, 0, 2500000, 1, 0, 0, text, 32)), u"2.500");
  EXPECT_EQ(std::u16string(GetFormatedValue(path_, 0, 5000000, 2, 1, 0, text, 32)), u"2.5");
  char16_t tiny[3];
  GetFormatedValue(path_, 0, 123456789, 1, 0, 1, tiny, 3);
  EXPECT_EQ(std::u16string(tiny).size(), 2u);
}

TEST_F(ProfileDimensionsTest, NoDimensionTextHeightMeansNoDimensions) {
  UseMetres();
  const size_t before = ElementsOf(model_).size();
  EXPECT_EQ(AddProfileDimensions(b_, 0, 0, 0), 1);
  EXPECT_EQ(ElementsOf(model_).size(), before);
  SpineUnitOf(path_, 0)->BodyLength = 8e6;
  AddProfileDimensions(b_, 0, 1, 0);
  EXPECT_GT(ElementsOf(model_).size(), before);
}

TEST_F(ProfileDimensionsTest, TheFrameEnclosesTheModelByTheLargerTextHeight) {
  ShapeOutlineExtents extents{2e6, -1e6, 3e6, -4e6};
  ShapeOutlines* model = nullptr;
  ASSERT_EQ(GetShapeOutLine(path_, nullptr, &extents, 0, 500000, 800000, k::kProfileFrame, 0, nullptr, nullptr,
                            &model),
            1);
  models_.push_back(model);
  const std::vector<ShapePolyLine*> lines = Polylines(model);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->ComponentMask, 1);
  EXPECT_EQ(lines[0]->UnitIndex, 0);
  ExpectPoints(lines[0], {{3.8e6, 2.8e6}, {-4.8e6, 2.8e6}, {-4.8e6, -1.8e6}, {3.8e6, -1.8e6}, {3.8e6, 2.8e6}}, 1e-3);
}

}  // namespace
