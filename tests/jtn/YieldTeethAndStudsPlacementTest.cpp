// Where an arm's yield teeth and crossing studs stand, worked out by hand:
// two teeth on a 2 m stretch of yield line with their gaps spread, the apex
// 0.75 m to the driving side, and three studs 0.5 m apart from 0.5 m in on a
// 2 m crossing edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "DoFuncData.h"
#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "Styles.h"
#include "clay/CLAY_Styles.h"
#include "jtn/JTN_DrawRoundabout.h"
#include "rpt/RPT_DrawContext.h"

namespace {

using testing_support::ArmAt;
using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr double kM = 1000000.0;

struct Polygon {
  int32_t Element = 0;
  int32_t Fill = 0;
  std::vector<sPoint> Points;
};

struct Recorder {
  std::vector<Polygon> shapes;
  static int32_t Emit(DoFuncData* context) {
    if (context->PrimitiveKind != kPrimitivePolyline) return 1;
    auto* self = static_cast<Recorder*>(context->SinkData);
    Polygon p;
    p.Element = context->CurrentAttributes ? context->CurrentAttributes->AttribType : 0;
    p.Fill = context->Fill;
    for (const sPLineVertex* v = sPLine::GetFirstVertex(context->PolyLine); v; v = v->Next) p.Points.push_back(v->Point);
    self->shapes.push_back(p);
    return 1;
  }
};

class YieldTeethAndStudsPlacementTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    junction_ = JunctionBuilder(drawing_->Settings()).Arms({0}).Build();
    ASSERT_TRUE(junction_);
    junction_->HostData.DBUToDUFactorDistance = 1;
    junction_->HostData.DrawingSettings = drawing_->Settings();
    junction_->HostData.DrivingConvention = 1;
    arm_ = ArmAt(junction_.get(), 0);
  }
  void TearDown() override {
    junction_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }
  void Show(int32_t element) {
    auto* attribute = const_cast<StyleAttrib*>(
        GetReportStyleAttrib(junction_->HostData.DrawingSettings, junction_.get(), element));
    ASSERT_NE(attribute, nullptr) << element;
    attribute->Flags = 0x1;
  }
  std::vector<Polygon> Draw(int32_t element) {
    Recorder recorder;
    DoFuncData context;
    context.Settings = drawing_->Settings();
    context.EmitPrimitive = &Recorder::Emit;
    context.SinkData = &recorder;
    DrawRoundaboutArm(&context, junction_.get(), arm_);
    std::vector<Polygon> found;
    for (const Polygon& p : recorder.shapes)
      if (p.Element == element) found.push_back(p);
    return found;
  }
  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
  JunctionArm* arm_ = nullptr;
};

TEST_F(YieldTeethAndStudsPlacementTest, TwoTeethOnTwoMetresWithTheirGapsSpread) {
  Show(20042);
  arm_->Flags2 |= 0x2;
  JunctionArmCalculatedLines& lines = arm_->Entry.CalculatedLines;
  // The yield line runs 2 m south from (30, 0); the outer definition line
  // crosses it at its end.
  lines.YieldLine.Add(30 * kM, 0);
  lines.YieldLine.Add(30 * kM, -2 * kM);
  lines.OuterDefinitionLine.Add(60 * kM, -2 * kM);
  lines.OuterDefinitionLine.Add(20 * kM, -2 * kM);
  // Length 2, base 0.5, gap 0.1: k = int(1.8 / 0.6) - 1 = 2 teeth; lead
  // h = (2 - 1.2) / 2 + 0.1 / 2 = 0.45 > g, so g = 0.1 + 0.35 / 2 = 0.275
  // and h = 0.45 - 0.275 = 0.175. Teeth over 0.175-0.675 and 0.95-1.45 m;
  // the apex 0.75 m to the right of the way south (west, x - 0.75).
  const std::vector<Polygon> teeth = Draw(20042);
  ASSERT_EQ(teeth.size(), 2u);
  const double starts[] = {0.175, 0.95};
  for (size_t i = 0; i < 2; ++i) {
    const Polygon& t = teeth[i];
    EXPECT_EQ(t.Fill, 1) << i;
    ASSERT_EQ(t.Points.size(), 3u) << i;
    EXPECT_NEAR(t.Points[0].x, 30 * kM, 1e-3) << i;
    EXPECT_NEAR(t.Points[0].y, -starts[i] * kM, 1e-3) << i;
    EXPECT_NEAR(t.Points[1].x, 29.25 * kM, 1e-3) << i;
    EXPECT_NEAR(t.Points[1].y, -(starts[i] + 0.25) * kM, 1e-3) << i;
    EXPECT_NEAR(t.Points[2].x, 30 * kM, 1e-3) << i;
    EXPECT_NEAR(t.Points[2].y, -(starts[i] + 0.5) * kM, 1e-3) << i;
  }
  // Left-hand traffic turns the apex to the other side.
  junction_->HostData.DrivingConvention = 2;
  const std::vector<Polygon> mirrored = Draw(20042);
  ASSERT_EQ(mirrored.size(), 2u);
  EXPECT_NEAR(mirrored[0].Points[1].x, 30.75 * kM, 1e-3);
}

TEST_F(YieldTeethAndStudsPlacementTest, StudsStandFromHalfAMetreInSpreadOverTheEdge) {
  Show(20011);
  arm_->Flags |= 0x8;
  JunctionArmCrossing& crossing = arm_->Entry.Crossing;
  crossing.Type = 2;
  crossing.InnerLine.Add(40 * kM, -1 * kM);
  crossing.InnerLine.Add(40 * kM, -3 * kM);
  crossing.OuterLine.Add(42 * kM, -1 * kM);
  crossing.OuterLine.Add(42 * kM, -3 * kM);
  // 2 m edges: (2 - 0.5) / 0.6 + 1 = 3.5, three studs at 0.5 + i x 1.5 / 3,
  // each a filled circle 0.1 m across.
  const std::vector<Polygon> studs = Draw(20011);
  ASSERT_EQ(studs.size(), 6u);
  const double along[] = {0.5, 1.0, 1.5};
  for (size_t i = 0; i < studs.size(); ++i) {
    const Polygon& s = studs[i];
    EXPECT_EQ(s.Fill, 1) << i;
    ASSERT_EQ(s.Points.size(), 16u) << i;
    double cx = 0, cy = 0, lo = 1e300, hi = -1e300;
    for (const sPoint& p : s.Points) {
      cx += p.x / 16;
      cy += p.y / 16;
      lo = std::min(lo, p.x);
      hi = std::max(hi, p.x);
    }
    EXPECT_NEAR(cx, (i < 3 ? 40 : 42) * kM, 1e-3) << i;
    EXPECT_NEAR(cy, -(1 + along[i % 3]) * kM, 1e-3) << i;
    EXPECT_NEAR(hi - lo, 0.1 * kM, 1e-3) << i;
  }
}

}  // namespace
