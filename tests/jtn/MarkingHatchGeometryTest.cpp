// A hatched marking as drawn: a 20 m by 10 m outline with a 4 m by 2 m hole
// in it, hatched at the style's angle (turned by the piece's own offset
// angle) and spacing. Every hatch line is checked against the geometry
// worked out by hand: its direction, its distance from its neighbours, its
// ends on the outline or the hole, and nothing drawn inside the hole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "JunctionStandards.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "RoundaboutSteps.h"
#include "Styles.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_DRAW.h"
#include "jtn/JTN_Linage.h"
#include "jtn/JTN_LinageGenerate.h"
#include "jtn/JTN_LinageOutput.h"
#include "dwg/DWG_Drawing.h"

namespace {
namespace jtn_marking_hatch_geometry_test {

namespace {

using junction_fixture::kMetre;
using testing_support::EngineTest;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr char kFile[] = "MarkingHatchGeometryTest";
constexpr double kPi = std::numbers::pi;

struct Drawn {
  bool Closed = false;
  std::vector<sPoint> Points;
};

struct Sink {
  std::vector<Drawn> drawn;
  static int32_t Emit(DoFuncData* context) {
    auto* self = static_cast<Sink*>(context->SinkData);
    if (context->PrimitiveKind != kPrimitivePolyline) return 1;
    Drawn d;
    d.Closed = context->Closed != 0;
    for (const sPLineVertex* v = sPLine::GetFirstVertex(context->PolyLine); v; v = v->Next)
      d.Points.push_back(v->Point);
    self->drawn.push_back(d);
    return 1;
  }
};

// Distance from a point to the closed rectangle's sides (metres).
double ToRectangle(const sPoint& p, double x0, double y0, double x1, double y1) {
  const double x = p.x / kMetre, y = p.y / kMetre;
  const auto segment = [&](double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - ax - t * dx, y - ay - t * dy);
  };
  return std::min({segment(x0, y0, x1, y0), segment(x1, y0, x1, y1), segment(x1, y1, x0, y1),
                   segment(x0, y1, x0, y0)});
}

class MarkingHatchGeometryTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    junction_ = junction_fixture::FourArmRoundabout(drawing_->Settings(), false);
    ASSERT_TRUE(junction_);
    junction_->HostData.DrawingSettings = drawing_->Settings();
    junction_->Flags2 |= kJunctionMarkingsShown | kJunctionWideMarkingsShown;
    standard_ = roundabout_steps::AttachBlankStandard(junction_.get());
    JunctionArm* arm = junction_->ArmTable[0].Arm;
    arm->Flags2 |= kArmMarkingsShown;

    // A central reservation hatch of the first arm, its pieces laid by hand.
    DesignStandard_Linage* entry = nullptr;
    ASSERT_EQ(NewLinageStandard(&entry, nullptr, kFile, __LINE__), 1);
    entry->Type = 104;
    entry->SubType = 0;
    entry->ID = 1;
    entry->Flags = kLinageEntryVisible;
    CopyTosChar(kFile, __LINE__, &entry->Name, u"Hatch");
    AddToLList(entry, &standard_->JunctionLinageStandard.Entries);
    line_ = FindOrCreateArmLinage(junction_.get(), arm, entry, true, kFile, __LINE__);
    ASSERT_NE(line_, nullptr);
    line_->Flags |= kLinageVisible;
    hatchElement_ = GetLinageHatchElement(104);
    ASSERT_GT(hatchElement_, 0);
    outline_ = AddLinagePolyline(line_);
    for (auto [x, y] : {std::pair{0.0, 0.0}, {20.0, 0.0}, {20.0, 10.0}, {0.0, 10.0}})
      sPLine::Add(&outline_->PLine, x * kMetre, y * kMetre);
    outline_->PLine.Closed = 1;
    outline_->Flags = kLinagePieceHatched;
    outline_->HatchStyle = hatchElement_;
    outline_->HatchShadeFactor = 1;
    LinagePolyline* hole = AddLinagePolyline(line_);
    for (auto [x, y] : {std::pair{8.0, 4.0}, {12.0, 4.0}, {12.0, 6.0}, {8.0, 6.0}})
      sPLine::Add(&hole->PLine, x * kMetre, y * kMetre);
    hole->PLine.Closed = 1;
    hole->Flags = kLinagePieceHole;

    // The hatch element: 45 degrees, lines a metre apart (micrometres).
    auto* style = const_cast<StyleAttrib*>(IsJunctionElementVisible(junction_.get(), hatchElement_));
    ASSERT_NE(style, nullptr);
    style->HatchAngle = 45000;
    style->HatchSpacing = 1000000;
  }
  void TearDown() override {
    junction_.reset();
    if (standard_) DropLinageStandardList(&standard_->JunctionLinageStandard.Entries);
    standard_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }
  std::vector<Drawn> Draw() {
    Sink sink;
    DoFuncData context;
    context.Settings = drawing_->Settings();
    context.EmitPrimitive = &Sink::Emit;
    context.SinkData = &sink;
    EXPECT_EQ(DrawLinageLine(line_, &context), 1);
    return sink.drawn;
  }

  // The hatch lines of one drawing, checked against the hand-worked
  // geometry for lines at the given direction.
  void ExpectHatch(double direction) {
    const std::vector<Drawn> drawn = Draw();
    // The outline once, as laid; the hole is left out of the hatch and not
    // drawn as a line of its own.
    std::vector<const Drawn*> closed, hatch;
    for (const Drawn& d : drawn) (d.Closed ? closed : hatch).push_back(&d);
    ASSERT_EQ(closed.size(), 1u);
    ASSERT_EQ(closed[0]->Points.size(), 4u);
    EXPECT_DOUBLE_EQ(closed[0]->Points[2].x, 20 * kMetre);
    EXPECT_DOUBLE_EQ(closed[0]->Points[2].y, 10 * kMetre);
    ASSERT_FALSE(hatch.empty());

    const double c = std::cos(direction), s = std::sin(direction);
    std::vector<double> across;
    for (const Drawn* line : hatch) {
      ASSERT_EQ(line->Points.size(), 2u);
      const sPoint& a = line->Points.front();
      const sPoint& b = line->Points.back();
      // Along the direction (either way round).
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      ASSERT_GT(length, 0.0);
      EXPECT_NEAR(std::fabs(((b.x - a.x) * c + (b.y - a.y) * s) / length), 1.0, 1e-9);
      // Each end on the outline or on the hole's edge.
      for (const sPoint* end : {&a, &b})
        EXPECT_LT(std::min(ToRectangle(*end, 0, 0, 20, 10), ToRectangle(*end, 8, 4, 12, 6)), 1e-6)
            << end->x / kMetre << ", " << end->y / kMetre;
      // Nothing inside the hole: the middle of a line lies outside it.
      const double mx = (a.x + b.x) / 2 / kMetre, my = (a.y + b.y) / 2 / kMetre;
      EXPECT_FALSE(mx > 8 + 1e-6 && mx < 12 - 1e-6 && my > 4 + 1e-6 && my < 6 - 1e-6) << mx << ", " << my;
      across.push_back((-a.x * s + a.y * c) / kMetre);
    }
    // Lines that the hole cuts in two share their place across the hatch.
    std::sort(across.begin(), across.end());
    std::vector<double> places;
    for (double v : across)
      if (places.empty() || v - places.back() > 1e-6) places.push_back(v);
    for (size_t i = 1; i < places.size(); ++i) EXPECT_NEAR(places[i] - places[i - 1], 1.0, 1e-6) << i;
    // The outline's and the hole's corners span these places across the
    // lines; every place within the hole's span is one line cut in two.
    auto span = [&](std::initializer_list<std::pair<double, double>> corners, double* low, double* high) {
      *low = HUGE_VAL, *high = -HUGE_VAL;
      for (auto [x, y] : corners) {
        const double v = -x * s + y * c;
        *low = std::min(*low, v), *high = std::max(*high, v);
      }
    };
    double low = 0, high = 0, holeLow = 0, holeHigh = 0;
    span({{0, 0}, {20, 0}, {20, 10}, {0, 10}}, &low, &high);
    span({{8, 4}, {12, 4}, {12, 6}, {8, 6}}, &holeLow, &holeHigh);
    EXPECT_GE(places.front(), low - 1e-6);
    EXPECT_LE(places.back(), high + 1e-6);
    EXPECT_GE(places.size(), static_cast<size_t>(std::floor(high - low)));
    EXPECT_LE(places.size(), static_cast<size_t>(std::floor(high - low)) + 1);
    const size_t cut = static_cast<size_t>(
        std::count_if(places.begin(), places.end(), [&](double v) { return v > holeLow + 1e-6 && v < holeHigh - 1e-6; }));
    EXPECT_GE(cut, 3u);
    EXPECT_EQ(hatch.size(), places.size() + cut);
  }

  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
  roundabout_steps::OwnedStandard standard_;
  Linage* line_ = nullptr;
  LinagePolyline* outline_ = nullptr;
  int32_t hatchElement_ = 0;
};

TEST_F(MarkingHatchGeometryTest, TheHatchRunsAtTheStyleAngleAndSpacingRoundTheHole) {
  {
    SCOPED_TRACE("at the style's 45 degrees");
    ExpectHatch(kPi / 4);
  }
  {
    SCOPED_TRACE("turned by the piece's own 30 degrees");
    outline_->HatchOffsetAngle = kPi / 6;
    ExpectHatch(kPi / 4 + kPi / 6);
  }
  {
    SCOPED_TRACE("two metres apart");
    outline_->HatchOffsetAngle = 0;
    auto* style = const_cast<StyleAttrib*>(IsJunctionElementVisible(junction_.get(), hatchElement_));
    style->HatchSpacing = 2000000;
    std::vector<double> places;
    for (const Drawn& d : Draw())
      if (!d.Closed) places.push_back((-d.Points[0].x + d.Points[0].y) * std::sqrt(0.5) / kMetre);
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end(), [](double a, double b) { return b - a < 1e-6; }),
                 places.end());
    ASSERT_GE(places.size(), 10u);  // 21.2 m across at 2 m
    EXPECT_LE(places.size(), 11u);
    for (size_t i = 1; i < places.size(); ++i) EXPECT_NEAR(places[i] - places[i - 1], 2.0, 1e-6) << i;
  }
}

TEST_F(MarkingHatchGeometryTest, WhileDraggedTheHoleIsDrawnAsALineAndNothingIsHatched) {
  junction_->HostData.IsDragging = 1;
  const std::vector<Drawn> drawn = Draw();
  junction_->HostData.IsDragging = 0;
  ASSERT_EQ(drawn.size(), 2u);
  for (const Drawn& d : drawn) {
    EXPECT_TRUE(d.Closed);
    EXPECT_EQ(d.Points.size(), 4u);
  }
  EXPECT_DOUBLE_EQ(drawn[1].Points[0].x, 8 * kMetre);
  EXPECT_DOUBLE_EQ(drawn[1].Points[0].y, 4 * kMetre);
}

}  // namespace

}  // namespace jtn_marking_hatch_geometry_test
}  // namespace
