// The vehicle outline model: stretching, the elements and the finishing pass.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "rpt/RPT_OutlineModel.h"

namespace {
namespace rpt_outline_model_test {

namespace {

sPoint Cartesian(const sPolarPoint& p) {
  sPoint point;
  PolarToPoint2D(&p, &point);
  return point;
}

template <typename T>
std::vector<T*> ElementsOf(const ShapeOutlines* model, int16_t structId) {
  std::vector<T*> found;
  for (void* e = model->Elements.Head; e; e = HeaderOf(e)->Next)
    if (HeaderOf(e)->StructID == structId) found.push_back(static_cast<T*>(e));
  return found;
}

int32_t ElementCount(const ShapeOutlines* model) {
  int32_t count = 0;
  for (void* e = model->Elements.Head; e; e = HeaderOf(e)->Next) ++count;
  return count;
}

class OutlineModelTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    model_ = NewShapeOutlines(17, 0);
    ASSERT_NE(model_, nullptr);
  }
  void TearDown() override {
    ReleaseShapeOutline(&model_);
    EngineTest::TearDown();
  }
  // A polyline of the given local points, each through the stretches.
  ShapePolyLine* Polyline(int32_t unit, const std::vector<sPoint>& points) {
    ShapePolyLine* polyline = nullptr;
    EXPECT_EQ(AddShapePolyLine(model_, unit, 0, nullptr, kAttachHeading, -1, static_cast<int32_t>(points.size()),
                               &polyline),
              1);
    for (size_t i = 0; i < points.size(); ++i)
      AddOutlineVertex(model_, points[i].x, points[i].y, 0.0, &VerticesOf(polyline)[i].Offset);
    return polyline;
  }
  ShapeOutlines* model_ = nullptr;
};

TEST_F(OutlineModelTest, WithoutCutlinesStretchingOnlyAddsTheBaseHeight) {
  model_->BaseHeight = 1.25;
  for (double v : {-3.5, 0.0, 7.0}) {
    EXPECT_EQ(StretchOutlineX(model_, v), v);
    EXPECT_EQ(StretchOutlineY(model_, v), v + 1.25);
  }
}

TEST_F(OutlineModelTest, CutShiftsAreSharedByKindAndAddUpAcrossCuts) {
  // Two front cuts drawn 2 long for a real 4, one rear cut of +3, one lower
  // cut of -0.5 (drawn 1.5, target 1).
  model_->LengthCutlines[0] = {kCutlineFront, -1.0, 0.0, 2.0, 4.0};
  model_->LengthCutlines[1] = {kCutlineFront, 1.0, 0.0, 2.0, 4.0};
  model_->LengthCutlines[2] = {kCutlineRear, 5.0, 0.0, 7.0, 10.0};
  model_->HeightCutlines[0] = {kCutlineLower, 0.5, 0.0, 1.5, 1.0};
  model_->HeightCutlines[1] = {kCutlineUpper, 2.0, 0.0, 0.0, 0.0};
  ASSERT_EQ(DistributeCutlineShifts(model_), 1);
  EXPECT_EQ(model_->LengthCutlines[0].Shift, 1.0);
  EXPECT_EQ(model_->LengthCutlines[1].Shift, 1.0);
  EXPECT_EQ(model_->LengthCutlines[2].Shift, 3.0);
  EXPECT_EQ(model_->HeightCutlines[0].Shift, -0.5);
  struct Case {
    double In, X;
  };
  // In front of both front cuts, between them, on one, past the rear cut.
  for (const Case& c : {Case{-2.0, -4.0}, Case{0.0, -1.0}, Case{1.0, 0.0}, Case{3.0, 3.0}, Case{5.0, 8.0}})
    EXPECT_EQ(StretchOutlineX(model_, c.In), c.X) << c.In;
  EXPECT_EQ(StretchOutlineY(model_, 0.0), 0.5);  // below the lower cut: minus -0.5
  EXPECT_EQ(StretchOutlineY(model_, 1.0), 1.0);
  // The table ends at its first empty entry.
  model_->LengthCutlines[1].Kind = 0;
  EXPECT_EQ(StretchOutlineX(model_, 6.0), 6.0);
}

TEST_F(OutlineModelTest, AMirroredModelStoresYNegatedAndWidensItsExtentsSo) {
  ShapeOutlines* mirrored = NewShapeOutlines(1, 1);
  sPolarPoint stored;
  ASSERT_EQ(AddOutlineVertex(mirrored, 1.0, 2.0, 9.0, &stored), 1);
  const sPoint p = Cartesian(stored);
  EXPECT_NEAR(p.x, 1.0, 1e-12);
  EXPECT_NEAR(p.y, -2.0, 1e-12);
  EXPECT_EQ(mirrored->MinY, -2.0);
  EXPECT_EQ(mirrored->MaxY, 0.0);  // the origin stays inside
  EXPECT_EQ(mirrored->MaxX, 1.0);
  ReleaseShapeOutline(&mirrored);
}

TEST_F(OutlineModelTest, ACalcOnlyCircleIsAClosedRingOf65PointsTurnedWithTheUnit) {
  const sPoint centre{2.0, 1.0, 0.0};
  ASSERT_EQ(AddShapeCircle(model_, 1, 1, nullptr, kAttachFixed, 3, &centre, 0.5), 1);
  const auto polylines = ElementsOf<ShapePolyLine>(model_, kStructIdShapePolyLine);
  ASSERT_EQ(polylines.size(), 1u);
  const ShapePolyLine* ring = polylines[0];
  EXPECT_EQ(ring->VertexCount, 65);
  EXPECT_EQ(ring->Attach, kAttachHeading);
  EXPECT_EQ(ring->SubIndex, 3);
  EXPECT_EQ(ring->CalcOnly, 1);
  const sPoint first = Cartesian(VerticesOf(ring)[0].Offset);
  const sPoint last = Cartesian(VerticesOf(ring)[64].Offset);
  EXPECT_NEAR(first.x, 1.5, 1e-12);  // at angle pi
  EXPECT_NEAR(first.y, 1.0, 1e-12);
  EXPECT_NEAR(last.x, first.x, 1e-12);
  EXPECT_NEAR(last.y, first.y, 1e-12);
  for (int32_t k = 0; k < 65; ++k) {
    const sPoint p = Cartesian(VerticesOf(ring)[k].Offset);
    EXPECT_NEAR(std::hypot(p.x - 2.0, p.y - 1.0), 0.5, 1e-12) << k;
  }
  EXPECT_NEAR(model_->MaxX, 2.5, 1e-12);
  EXPECT_NEAR(model_->MaxY, 1.5, 1e-12);

  // Drawn, it is one circle with the given attach and its extents.
  ASSERT_EQ(AddShapeCircle(model_, 1, 0, nullptr, kAttachFixed, 3, &centre, 4.0), 1);
  const auto circles = ElementsOf<ShapeCircle>(model_, kStructIdShapeCircle);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0]->Attach, kAttachFixed);
  EXPECT_EQ(circles[0]->Radius, 4.0);
  EXPECT_EQ(model_->MinY, -3.0);
  EXPECT_EQ(model_->MaxX, 6.0);
}

TEST_F(OutlineModelTest, ArcsAreRebuiltThroughTheirStretchedPoints) {
  const sPoint centre{0.0, 0.0, 0.0};
  // Equal angles: nothing at all.
  ASSERT_EQ(AddShapeArc(model_, 0, 0, nullptr, kAttachHeading, &centre, 1.0, 0.5, 0.5), 1);
  ASSERT_EQ(AddShapeArc(model_, 0, 1, nullptr, kAttachHeading, &centre, 1.0, 0.5, 0.5), 1);
  EXPECT_EQ(ElementCount(model_), 0);

  // A quarter circle moved 2 back by a rear cut in front of it.
  model_->LengthCutlines[0] = {kCutlineRear, -5.0, 2.0, 0.0, 0.0};
  ASSERT_EQ(AddShapeArc(model_, 0, 0, nullptr, kAttachSteering, &centre, 1.0, 0.0, kHalfPi), 1);
  auto arcs = ElementsOf<ShapeArc>(model_, kStructIdShapeArc);
  ASSERT_EQ(arcs.size(), 1u);
  EXPECT_EQ(arcs[0]->Attach, kAttachSteering);
  EXPECT_EQ(arcs[0]->SubIndex, -1);
  const sPoint c = Cartesian(arcs[0]->Centre);
  EXPECT_NEAR(c.x, 2.0, 1e-9);
  EXPECT_NEAR(c.y, 0.0, 1e-9);
  EXPECT_NEAR(arcs[0]->Radius, 1.0, 1e-9);
  EXPECT_NEAR(arcs[0]->StartAngle, 0.0, 1e-9);
  EXPECT_NEAR(arcs[0]->EndAngle, kHalfPi, 1e-9);
  const sPoint middle = Cartesian(arcs[0]->ArcPoints[1]);
  EXPECT_NEAR(middle.x, 2.0 + std::sqrt(0.5), 1e-9);

  // For calculation: E = 1 + trunc(64 / 4) = 17 segments.
  ASSERT_EQ(AddShapeArc(model_, 0, 1, nullptr, kAttachFixed, &centre, 1.0, 0.0, kHalfPi), 1);
  const auto polylines = ElementsOf<ShapePolyLine>(model_, kStructIdShapePolyLine);
  ASSERT_EQ(polylines.size(), 1u);
  EXPECT_EQ(polylines[0]->VertexCount, 18);
  EXPECT_EQ(polylines[0]->Attach, kAttachHeading);
  const sPoint end = Cartesian(VerticesOf(polylines[0])[17].Offset);
  EXPECT_NEAR(end.x, 2.0, 1e-9);
  EXPECT_NEAR(end.y, 1.0, 1e-9);
}

TEST_F(OutlineModelTest, AnArcStretchedUnevenlyTakesTheCircleThroughItsThreeStretchedPoints) {
  // A half circle of radius 1 about the origin, from 0 to pi, with a front
  // cut at x = -0.5 that moves only its end 1 forwards: (1,0), (0,1) and
  // (-2,0). Their circle: centre (-0.5,-0.5), radius sqrt(2.5), from
  // atan2(0.5, 1.5) to atan2(0.5, -1.5).
  model_->LengthCutlines[0] = {kCutlineFront, -0.5, 1.0, 0.0, 0.0};
  const sPoint centre{0.0, 0.0, 0.0};
  ASSERT_EQ(AddShapeArc(model_, 0, 0, nullptr, kAttachHeading, &centre, 1.0, 0.0, kPi), 1);
  const auto arcs = ElementsOf<ShapeArc>(model_, kStructIdShapeArc);
  ASSERT_EQ(arcs.size(), 1u);
  const sPoint c = Cartesian(arcs[0]->Centre);
  EXPECT_NEAR(c.x, -0.5, 1e-9);
  EXPECT_NEAR(c.y, -0.5, 1e-9);
  EXPECT_NEAR(arcs[0]->Radius, 1.5811388300841898, 1e-9);
  EXPECT_NEAR(arcs[0]->StartAngle, 0.3217505543966422, 1e-9);
  EXPECT_NEAR(arcs[0]->EndAngle, 2.819842099193151, 1e-9);
  const sPoint end = Cartesian(arcs[0]->ArcPoints[2]);
  EXPECT_NEAR(end.x, -2.0, 1e-9);
  EXPECT_NEAR(end.y, 0.0, 1e-9);
}

TEST_F(OutlineModelTest, AMirroredArcRunsFromItsMirroredEndToItsMirroredStart) {
  ShapeOutlines* mirrored = NewShapeOutlines(1, 1);
  const sPoint centre{1.0, 1.0, 0.0};
  ASSERT_EQ(AddShapeArc(mirrored, 0, 0, nullptr, kAttachHeading, &centre, 1.0, 0.0, kHalfPi), 1);
  const auto arcs = ElementsOf<ShapeArc>(mirrored, kStructIdShapeArc);
  ASSERT_EQ(arcs.size(), 1u);
  const sPoint c = Cartesian(arcs[0]->Centre);
  EXPECT_NEAR(c.y, -1.0, 1e-9);
  EXPECT_NEAR(arcs[0]->StartAngle, -kHalfPi, 1e-9);
  EXPECT_NEAR(arcs[0]->EndAngle, 0.0, 1e-9);
  // The points are stored as placed, mirrored once.
  const sPoint start = Cartesian(arcs[0]->ArcPoints[0]);
  const sPoint end = Cartesian(arcs[0]->ArcPoints[2]);
  EXPECT_NEAR(start.x, 1.0, 1e-9);
  EXPECT_NEAR(start.y, -2.0, 1e-9);
  EXPECT_NEAR(end.x, 2.0, 1e-9);
  EXPECT_NEAR(end.y, -1.0, 1e-9);
  EXPECT_NEAR(mirrored->MinY, -2.0, 1e-9);
  ReleaseShapeOutline(&mirrored);
}

TEST_F(OutlineModelTest, AWedgeIsAClosedFanFromBehindItsApex) {
  const sPoint apex{0.0, 0.0, 0.0};
  // Width 2 and an opening of 90 degrees: the fan opens from 1 behind the
  // apex and reaches 1 further; N = trunc(64 / 4) = 16.
  ASSERT_EQ(AddShapeWedge(model_, 0, 0, nullptr, &apex, 2.0, 0.0, kHalfPi, 3.0), 1);
  const auto polylines = ElementsOf<ShapePolyLine>(model_, kStructIdShapePolyLine);
  ASSERT_EQ(polylines.size(), 1u);
  const ShapePolyLine* fan = polylines[0];
  EXPECT_EQ(fan->VertexCount, 16 + 5);
  EXPECT_EQ(fan->Closed, 1);
  const ReportVertexPoint* v = VerticesOf(fan);
  const sPoint right = Cartesian(v[0].Offset);
  EXPECT_NEAR(right.x, 0.0, 1e-12);
  EXPECT_NEAR(right.y, -1.0, 1e-12);
  const sPoint arcStart = Cartesian(v[1].Offset);
  EXPECT_NEAR(std::hypot(arcStart.x + 1.0, arcStart.y), 4.0, 1e-12);
  EXPECT_NEAR(std::atan2(arcStart.y, arcStart.x + 1.0), -kPi / 4.0, 1e-12);
  const sPoint left = Cartesian(v[19].Offset);
  EXPECT_NEAR(left.y, 1.0, 1e-12);
  EXPECT_NEAR(Cartesian(v[20].Offset).y, right.y, 1e-12);
}

TEST_F(OutlineModelTest, ALabelOfThreeLinesIsThreeLabelsCentredOnItsY) {
  ASSERT_EQ(AddShapeLabel(model_, 0, 0, nullptr, kAttachFixed, 0, 1.0, 10.0, 0.25, 0.0, 2.0, 6,
                          u"\x01 Front \r\nMiddle line\n\tRear"),
            1);
  const auto labels = ElementsOf<ShapeLabel>(model_, kStructIdShapeLabel);
  ASSERT_EQ(labels.size(), 3u);
  const std::u16string texts[] = {u"Front", u"Middle line", u"Rear"};
  for (int32_t j = 0; j < 3; ++j) {
    SCOPED_TRACE(j);
    const ShapeLabel* label = labels[j];
    EXPECT_EQ(std::u16string(label->Text), texts[j]);
    EXPECT_EQ(std::u16string(label->FlippedText), texts[2 - j]);
    EXPECT_EQ(label->Attach, kAttachFixed);
    EXPECT_EQ(label->SubIndex, -1);
    EXPECT_EQ(label->LabelFlags, 6);
    EXPECT_EQ(label->Height, 2.0);
    EXPECT_EQ(label->Rotation, 0.25);
    // Lines 1.5 heights apart, the middle one on y; the box 0.9 half-heights
    // below the line and 1.1 above.
    const double y = 10.0 - 3.0 + j * 3.0;
    const sPoint low = Cartesian(label->CornerLow);
    const sPoint high = Cartesian(label->CornerHigh);
    EXPECT_NEAR(low.y, y - 0.9, 1e-12);
    EXPECT_NEAR(high.y, y + 1.1, 1e-12);
    EXPECT_NEAR(low.x, 1.0, 1e-12);
  }
  // The width of a label follows the longer of its two texts.
  EXPECT_NEAR(labels[0]->Width, 0.56 * 2.0 * 5, 1e-12);   // "Front" / "Rear"
  EXPECT_NEAR(labels[1]->Width, 0.56 * 2.0 * 11, 1e-12);  // "Middle line" both ways
  EXPECT_NEAR(model_->MaxY, 13.0 + 1.1, 1e-12);
}

TEST_F(OutlineModelTest, ALabelLineLosesItsControlCharactersAndThenItsSurroundingSpaces) {
  // Codes below 20 go from both ends first, then the blanks around what is
  // left; a code of 20 or more (0x15 here), or a tab behind a blank, stays.
  struct Case {
    const char16_t* text;
    std::u16string first;
    std::u16string second;
  };
  const Case cases[] = {
      {u"\x15 A \x02\n \tB", u"\x15 A", u"\tB"},
      {u"\x01\x13 Front \r\nRear\x1f", u"Front", u"Rear\x1f"},
  };
  for (const Case& c : cases) {
    ShapeOutlines* model = NewShapeOutlines(1, 0);
    ASSERT_EQ(AddShapeLabel(model, 0, 0, nullptr, kAttachFixed, 0, 0.0, 0.0, 0.0, 0.0, 1.0, 0, c.text), 1);
    const auto labels = ElementsOf<ShapeLabel>(model, kStructIdShapeLabel);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(std::u16string(labels[0]->Text), c.first);
    EXPECT_EQ(std::u16string(labels[1]->Text), c.second);
    EXPECT_EQ(std::u16string(labels[0]->FlippedText), c.second);
    ReleaseShapeOutline(&model);
  }
}

TEST_F(OutlineModelTest, ASingleLineLabelIsCutToItsBoxAndCentredWhenAsked) {
  const std::u16string longText(300, u'x');
  ASSERT_EQ(AddShapeLabel(model_, 0, 0, nullptr, kAttachHeading, 1, 0.0, 0.0, 0.0, 0.0, -1.0, 0, longText.c_str()),
            1);
  // Nothing for an empty text, a zero height or calculation.
  ASSERT_EQ(AddShapeLabel(model_, 0, 0, nullptr, kAttachHeading, 1, 0.0, 0.0, 0.0, 0.0, 1.0, 0, u""), 1);
  ASSERT_EQ(AddShapeLabel(model_, 0, 0, nullptr, kAttachHeading, 1, 0.0, 0.0, 0.0, 0.0, 0.0, 0, u"A"), 1);
  ASSERT_EQ(AddShapeLabel(model_, 0, 1, nullptr, kAttachHeading, 1, 0.0, 0.0, 0.0, 0.0, 1.0, 0, u"A"), 1);
  const auto labels = ElementsOf<ShapeLabel>(model_, kStructIdShapeLabel);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(std::u16string(labels[0]->Text).size(), static_cast<size_t>(kLabelChars - 1));
  // A negative height gives a negative width; centring moves the box by half
  // of it, and the box sits 1.1 half-heights below the line.
  const double width = 0.56 * -1.0 * (kLabelChars - 1);
  EXPECT_NEAR(labels[0]->Width, width, 1e-9);
  EXPECT_NEAR(Cartesian(labels[0]->CornerLow).x, -width / 2.0, 1e-9);
  EXPECT_NEAR(Cartesian(labels[0]->CornerLow).y, -0.55, 1e-12);
  EXPECT_EQ(labels[0]->Height, 1.0);
}

TEST_F(OutlineModelTest, LongPolylinesFindTheFirstEqualVertex) {
  // Ten corners walked round ten times, with points that are not numbers
  // among them: each later visit names the corner's first vertex; a point
  // that is not a number repeats nothing.
  std::vector<sPoint> points;
  for (int32_t lap = 0; lap < 10; ++lap)
    for (int32_t c = 0; c < 10; ++c) points.push_back({std::cos(c * 0.6), std::sin(c * 0.6), 0});
  ShapePolyLine* ring = Polyline(0, points);
  for (int32_t i : {55, 95}) VerticesOf(ring)[i].Offset.length = std::nan("");
  ASSERT_EQ(FinishShapeOutlines(model_, nullptr), 1);
  const ReportVertexPoint* v = VerticesOf(ring);
  for (int32_t i = 0; i < 100; ++i) {
    const int32_t expected = (i == 55 || i == 95) ? -1 : i < 10 ? -1 : i % 10;
    EXPECT_EQ(v[i].SameAs, expected) << i;
  }
  EXPECT_EQ(model_->UniqueVertexCount, 12);
}

TEST_F(OutlineModelTest, FinishingFindsRepeatedCornersAndCountsUniqueVertices) {
  // The box of a rectangle with its end mid-points: the last point repeats
  // the first.
  const double L = 12.0;
  const double J = 1.25;
  ShapePolyLine* box =
      Polyline(0, {{0, J, 0}, {0, 0, 0}, {0, -J, 0}, {L, -J, 0}, {L, 0, 0}, {L, J, 0}, {0, J, 0}});
  box->Closed = 1;
  ShapePolyLine* pathLine = Polyline(kFramePathPoint, {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}});
  // Calculation only: two points on one place.
  ASSERT_EQ(AddShapePolyLine(model_, 1, 1, nullptr, kAttachHeading, -1, 2, nullptr), 1);
  ShapeOutlineExtents extents{};
  ASSERT_EQ(FinishShapeOutlines(model_, &extents), 1);

  const ReportVertexPoint* v = VerticesOf(box);
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(v[i].SameAs, -1) << i;
  EXPECT_EQ(v[6].SameAs, 0);
  EXPECT_EQ(v[6].UnitFrame, 0);
  // The path point's frame: its vertices keep that frame, none is matched.
  EXPECT_EQ(VerticesOf(pathLine)[2].UnitFrame, kFramePathPoint);
  EXPECT_EQ(VerticesOf(pathLine)[2].SameAs, -1);
  auto* calcOnly = static_cast<ShapePolyLine*>(model_->Elements.Tail);
  EXPECT_EQ(VerticesOf(calcOnly)[1].SameAs, 0);
  EXPECT_EQ(VerticesOf(calcOnly)[1].UnitFrame, 1);
  EXPECT_EQ(model_->MaxPolyLineVertices, 7);
  EXPECT_EQ(model_->UniqueVertexCount, 6 + 3 + 1);
  EXPECT_EQ(model_->HasDrawnElements, 1);
  EXPECT_EQ(model_->HasCalcOnlyElements, 1);
  EXPECT_EQ(extents.MaxX, L);
  EXPECT_EQ(extents.MinY, -J);
  // A second pass counts the same.
  const int32_t unique = model_->UniqueVertexCount;
  ASSERT_EQ(FinishShapeOutlines(model_, nullptr), 1);
  EXPECT_EQ(model_->UniqueVertexCount, unique);
}

// A polyline is made with every vertex in its own frame and repeating no
// other; the finishing pass leaves a polyline of the path point's frame as it
// was made, so a vertex there is never matched with another.
TEST_F(OutlineModelTest, ANewPolylineHasEveryVertexInItsFrameAndRepeatingNone) {
  struct Case {
    const char* name;
    int32_t unit;
    int32_t asked;
    int32_t vertices;
  };
  const Case cases[] = {
      {"the path point's frame", kFramePathPoint, 3, 3},
      {"the second unit", 1, 3, 3},
      {"no vertex asked: one", 2, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapePolyLine* polyline = nullptr;
    ASSERT_EQ(AddShapePolyLine(model_, c.unit, 0, nullptr, kAttachHeading, -1, c.asked, &polyline), 1);
    ASSERT_NE(polyline, nullptr);
    ASSERT_EQ(polyline->VertexCount, c.vertices);
    for (int32_t i = 0; i < c.vertices; ++i) {
      EXPECT_EQ(VerticesOf(polyline)[i].SameAs, -1) << i;
      EXPECT_EQ(VerticesOf(polyline)[i].UnitFrame, c.unit) << i;
    }
  }
}

TEST_F(OutlineModelTest, TheSevenPointRectangleAloneHasSixUniqueVertices) {
  Polyline(2, {{0, 1, 0}, {0, 0, 0}, {0, -1, 0}, {4, -1, 0}, {4, 0, 0}, {4, 1, 0}, {0, 1, 0}});
  ASSERT_EQ(FinishShapeOutlines(model_, nullptr), 1);
  EXPECT_EQ(model_->UniqueVertexCount, 6);
  EXPECT_EQ(model_->MaxPolyLineVertices, 7);
  EXPECT_EQ(model_->HasCalcOnlyElements, 0);
}

TEST_F(OutlineModelTest, StretchLinesMarkTheCutsOutsideCalculationOnly) {
  model_->LengthCutlines[0] = {kCutlineMiddle, 2.0, 0.5, 0.0, 0.0};
  model_->BaseHeight = 3.0;
  ASSERT_EQ(AddStretchLineAcross(model_, 0, 0, nullptr, 4.0, 2.0, kCutlineMiddle), 1);
  ASSERT_EQ(AddStretchLineAlong(model_, 0, 0, nullptr, 1.0, 1.0, kCutlineUpper), 1);
  ASSERT_EQ(AddStretchLineAcross(model_, 0, 1, nullptr, 4.0, 2.0, kCutlineMiddle), 1);
  const auto lines = ElementsOf<ShapeStretchLine>(model_, kStructIdShapeStretchLine);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->LineKind, kCutlineMiddle);
  EXPECT_NEAR(Cartesian(lines[0]->Start).x, 4.5, 1e-6);
  EXPECT_NEAR(Cartesian(lines[0]->Start).y, 1e8, 1e-6);
  EXPECT_NEAR(Cartesian(lines[1]->End).x, -5e7, 1e-6);
  EXPECT_NEAR(Cartesian(lines[1]->End).y, 4.0, 1e-6);
  // They show the drawing's cuts without widening its extents.
  EXPECT_EQ(model_->MaxX, 0.0);
  EXPECT_EQ(model_->MaxY, 0.0);
}

}  // namespace

}  // namespace rpt_outline_model_test
}  // namespace
