// What the marking generators share: the range checks of a line's values
// against its standard entry and the messages that name them, the codes a
// marking split at a crossing hands its two parts, arcs appended about a
// centre, extending a polyline's end, and the side test a path following a
// marking uses to find where it joins it. Every expected value is worked out
// by hand from the figures in each case.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "EngineFixture.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "RoundaboutSteps.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "jtn/JTN_Linage.h"
#include "jtn/JTN_LinageGenerate.h"

namespace {
namespace jtn_marking_generator_helpers_test {

namespace {

using junction_fixture::kMetre;
using testing_support::EngineTest;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

sPoint Pt(double x, double y) { return sPoint{x, y, 0}; }

void SetLine(sPLine* line, std::initializer_list<sPoint> points) {
  DropsPLineVertexList(line);
  for (const sPoint& p : points) sPLine::Add(line, &p);
}

std::vector<const LinagePolyline*> Pieces(const Linage* line) {
  std::vector<const LinagePolyline*> out;
  for (const void* p = line->Polylines.Head; p; p = HeaderOf(p)->Next)
    out.push_back(static_cast<const LinagePolyline*>(p));
  return out;
}

class MarkingGeneratorHelpersTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    junction_ = junction_fixture::FourArmRoundabout(drawing_->Settings(), false);
    ASSERT_TRUE(junction_);
    junction_->HostData.DrawingSettings = drawing_->Settings();
    standard_ = roundabout_steps::AttachBlankStandard(junction_.get());
  }
  void TearDown() override {
    junction_.reset();
    if (standard_) DropLinageStandardList(&standard_->JunctionLinageStandard.Entries);
    standard_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }

  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
  roundabout_steps::OwnedStandard standard_;
};

// The entry allows a percent of 20-80 (thousandths: 20000-80000), a
// longitudinal offset of 0.5-2 m and an angle of at least 10 degrees
// (10000 thousandths); the line starts inside every range.
TEST_F(MarkingGeneratorHelpersTest, EachValueOutsideItsEntrysRangeHasItsOwnCodeAndMessage) {
  DesignStandard_Linage* entry = nullptr;
  ASSERT_EQ(NewLinageStandard(&entry, nullptr, "T", __LINE__), 1);
  entry->Type = 201;
  entry->ID = 41;
  entry->Flags = kLinageEntryVisible;
  AddToLList(entry, &standard_->JunctionLinageStandard.Entries);
  auto range = [](DesignStandardsValue* v, int32_t lo, int32_t hi, int32_t bits) {
    v->ValueBits |= bits;
    v->MinValue = lo;
    v->MaxValue = hi;
  };
  range(&entry->Percent, 20000, 80000, kValueMinimumSet | kValueMaximumSet);
  range(&entry->LongitudinalOffset, 500000, 2000000, kValueMinimumSet | kValueMaximumSet);
  range(&entry->AngularOffset, 10000, 0, kValueMinimumSet);
  Linage* line = FindOrCreateArmLinage(junction_.get(), nullptr, entry, true, "T", __LINE__);
  ASSERT_TRUE(line);
  line->Percent = 50;
  line->LongitudinalOffset = 1 * kMetre;
  line->AngularOffset = 0.5;  // about 28.6 degrees
  struct Case {
    const char* Name;
    std::function<void(Linage*)> Change;
    int32_t Code, Message;
  };
  const Case cases[] = {
      {"inside every range", [](Linage*) {}, 0, 0},
      {"percent 19.9", [](Linage* l) { l->Percent = 19.9; }, 8, 11471},
      {"percent 80.1", [](Linage* l) { l->Percent = 80.1; }, 9, 11472},
      {"percent 79.99", [](Linage* l) { l->Percent = 79.99; }, 0, 0},
      {"percent on its minimum", [](Linage* l) { l->Percent = 20; }, 0, 0},
      {"percent on its maximum", [](Linage* l) { l->Percent = 80; }, 0, 0},
      {"longitudinal 0.499 m", [](Linage* l) { l->LongitudinalOffset = 0.499 * kMetre; }, 10, 11473},
      {"longitudinal 2.001 m", [](Linage* l) { l->LongitudinalOffset = 2.001 * kMetre; }, 11, 11474},
      {"angle 9.9 degrees", [](Linage* l) { l->AngularOffset = 9.9 * std::numbers::pi / 180; }, 14, 11477},
      {"angle without maximum", [](Linage* l) { l->AngularOffset = 6.0; }, 0, 0},
      // The percent is checked before the longitudinal offset.
      {"percent and longitudinal",
       [](Linage* l) {
         l->Percent = 90;
         l->LongitudinalOffset = 0;
       },
       9, 11472},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Linage copy = *line;
    c.Change(&copy);
    EXPECT_EQ(CheckLinageValues(&copy), c.Code);
    EXPECT_EQ(LinageCheckMessage(c.Code), c.Message);
  }
  // The codes without a test of their own still have their messages.
  EXPECT_EQ(LinageCheckMessage(5), 11468);
  EXPECT_EQ(LinageCheckMessage(7), 11470);
  EXPECT_EQ(LinageCheckMessage(18), 11479);
  EXPECT_EQ(LinageCheckMessage(16), 0);
}

// A marking along the x axis from 0 to 100 m split at a crossing whose
// outer edge stands across it at 40 m and inner edge at 44 m: each kind
// hands its two parts the codes of its family.
TEST_F(MarkingGeneratorHelpersTest, APartOnEachSideOfACrossingCarriesItsKindsCode) {
  JunctionArmCrossing crossing{};
  SetLine(&crossing.OuterLine, {Pt(40 * kMetre, -2 * kMetre), Pt(40 * kMetre, 2 * kMetre)});
  SetLine(&crossing.InnerLine, {Pt(44 * kMetre, -2 * kMetre), Pt(44 * kMetre, 2 * kMetre)});
  struct Case {
    int32_t Type, Before, After;
  };
  for (const Case& c : {Case{100, -130, -131}, Case{101, -130, -131}, Case{106, -132, -133}, Case{107, -132, -133},
                        Case{110, -136, -137}, Case{111, -134, -135}, Case{112, -134, -135}, Case{113, 0, 0},
                        Case{204, 0, 0}}) {
    SCOPED_TRACE(c.Type);
    EXPECT_EQ(LinageCrossingCode(c.Type, false), c.Before);
    EXPECT_EQ(LinageCrossingCode(c.Type, true), c.After);
    Linage line{};
    line.Header.StructID = kStructIdLinage;
    line.Type = c.Type;
    LinagePolyline item{};
    item.Flags = kLinagePieceHatched;
    item.HatchStyle = 20053;
    SetLine(&item.PLine, {Pt(0, 0), Pt(100 * kMetre, 0)});
    ASSERT_TRUE(SplitLinageAtCrossing(&line, &item, &crossing, 1));
    const auto parts = Pieces(&line);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->SegmentCode, c.Before);
    EXPECT_EQ(parts[1]->SegmentCode, c.After);
    for (const LinagePolyline* p : parts) {
      EXPECT_EQ(p->Flags, kLinagePieceHatched);
      EXPECT_EQ(p->HatchStyle, 20053);
    }
    EXPECT_NEAR(parts[0]->PLine.LastVertex->x, 40 * kMetre, 1e-3);
    EXPECT_NEAR(parts[1]->PLine.FirstVertex->x, 44 * kMetre, 1e-3);
    DropLinagePolylines(&line);
    DropsPLineVertexList(&item.PLine);
  }
  DropsPLineVertexList(&crossing.OuterLine);
  DropsPLineVertexList(&crossing.InnerLine);
}

// A quarter turn from (10, 0) to (0, 20) about the origin with a chord
// limit of 0.1: the radius grows linearly from 10 to 20 (mean 15), so the
// arc has floor(pi/2 x 15 / 0.1) = 235 segments, each a 235th of the
// sweep. A negative chord turns the direction round: with direction -1 it
// sweeps clockwise, the long way (three quarters, 706 segments).
TEST_F(MarkingGeneratorHelpersTest, AnArcAboutACentreWidensLinearlyInSegmentsOfTheChordLimit) {
  const sPoint c = Pt(0, 0), a = Pt(10, 0), b = Pt(0, 20);
  struct Case {
    const char* Name;
    double Direction, Chord;
    int32_t Segments;
    double Sweep;  // signed, counter-clockwise positive
  };
  for (const Case& k : {Case{"shorter way", 0, 0.1, 235, std::numbers::pi / 2},
                        Case{"counter-clockwise", -1, 0.1, 235, std::numbers::pi / 2},
                        Case{"clockwise by the negative chord", -1, -0.1, 706, -1.5 * std::numbers::pi}}) {
    SCOPED_TRACE(k.Name);
    LinagePolyline item{};
    AppendArcAroundCentre(&item, &a, &b, &c, k.Direction, k.Chord);
    ASSERT_EQ(sPLine::Vertexes(&item.PLine), k.Segments + 1);
    EXPECT_NEAR(item.PLine.FirstVertex->x, 10, 1e-9);
    EXPECT_NEAR(item.PLine.LastVertex->y, 20, 1e-9);
    int32_t i = 0;
    for (const sPLineVertex* v = item.PLine.FirstVertex; v; v = v->Next, ++i) {
      const double f = static_cast<double>(i) / k.Segments;
      const double angle = f * k.Sweep, radius = 10 + 10 * f;
      ASSERT_NEAR(v->x, radius * std::cos(angle), 1e-6) << i;
      ASSERT_NEAR(v->y, radius * std::sin(angle), 1e-6) << i;
    }
    DropsPLineVertexList(&item.PLine);
  }
}

TEST_F(MarkingGeneratorHelpersTest, AnEndIsExtendedAlongItsLastSegment) {
  sPLine line;
  SetLine(&line, {Pt(0, 0), Pt(1, 1), Pt(4, 5)});  // last segment 3-4-5
  ExtendPolylineEnd(&line, 10);
  ASSERT_EQ(sPLine::Vertexes(&line), 4);
  EXPECT_NEAR(line.LastVertex->x, 10, 1e-12);
  EXPECT_NEAR(line.LastVertex->y, 13, 1e-12);
  ExtendPolylineEnd(&line, 0);
  EXPECT_EQ(sPLine::Vertexes(&line), 4);
  DropsPLineVertexList(&line);
  SetLine(&line, {Pt(2, 2)});
  ExtendPolylineEnd(&line, 5);
  EXPECT_EQ(sPLine::Vertexes(&line), 1);
  DropsPLineVertexList(&line);
}

// The polyline (0, 0) - (10, 0) - (10, 10): its first vertex lies to the
// right of the last segment walked backwards (from (10, 10) down to
// (10, 0)). A point beyond x = 10 lies across the last segment; a point
// below the first segment lies across that one; a point inside the corner
// lies on the first vertex's side of both.
TEST_F(MarkingGeneratorHelpersTest, APathJoinsAMarkingAtTheFirstSegmentItLiesAcrossFromTheEnd) {
  sPLine line;
  SetLine(&line, {Pt(0, 0), Pt(10, 0), Pt(10, 10)});
  struct Case {
    const char* Name;
    sPoint Point;
    bool Found;
    sPoint At;
    double Direction;
    int32_t StartVertex;  // index of the segment's start vertex
  };
  for (const Case& c : {Case{"beyond the last segment", Pt(15, 5), true, Pt(10, 10), std::numbers::pi / 2, 1},
                        Case{"below the first segment", Pt(5, -5), true, Pt(10, 0), 0, 0},
                        Case{"inside the corner", Pt(5, 5), false, Pt(0, 0), 0, -1}}) {
    SCOPED_TRACE(c.Name);
    sPoint at{-1, -1, 0};
    double direction = -7;
    sPLineVertex* vertex = nullptr;
    EXPECT_EQ(IsPointOnPolylineSide(&line, &c.Point, &at, &direction, &vertex), c.Found);
    if (!c.Found) continue;
    EXPECT_EQ(at.x, c.At.x);
    EXPECT_EQ(at.y, c.At.y);
    EXPECT_NEAR(direction, c.Direction, 1e-12);
    EXPECT_EQ(vertex, sPLine::GetVertex(&line, c.StartVertex));
  }
  DropsPLineVertexList(&line);
  SetLine(&line, {Pt(0, 0)});
  const sPoint p = Pt(1, 1);
  EXPECT_FALSE(IsPointOnPolylineSide(&line, &p, nullptr, nullptr, nullptr));
  DropsPLineVertexList(&line);
}

}  // namespace

}  // namespace jtn_marking_generator_helpers_test
}  // namespace
