#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "GeometryTestSupport.h"
#include "TestSupport.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_Vectors.h"
#include "lib_geom.h"

using namespace geometry_test;
using testing_support::EngineTest;
using testing_support::TempDir;

namespace {

// ------------------------------------------------------------ densifying

TEST(PolylineEditingTest, LinePointsAtAStep) {
  Poly p({{50, 50, 0}});
  const sPoint from = P(0, 0, 4), to = P(10, 0, 6);
  ASSERT_TRUE(AddLinePointsTosPLine(&from, &to, 3.0, &p, false, 0.0));
  EXPECT_TRUE(SamePolyline(p, {{0, 0, 0}, {3, 0, 0}, {6, 0, 0}, {9, 0, 0}, {10, 0, 0}}));
  EXPECT_EQ(p.At(1)->z, 4.0);  // the from point's level
  EXPECT_EQ(p.LastVertex->z, 6.0);

  // Kept, and not repeating a from point the polyline already ends at.
  const sPoint further = P(10, 4);
  ASSERT_TRUE(AddLinePointsTosPLine(&to, &further, 2.0, &p, true, 1e-6));
  EXPECT_EQ(p.Vertexes(), 7);
  EXPECT_TRUE(Near(p.At(5)->Point, P(10, 2, 6)));

  // A step of the line's whole length gives its two ends; one a hair longer
  // fails, leaving the emptied polyline.
  ASSERT_TRUE(AddLinePointsTosPLine(&from, &to, 10.0, &p, false, 0.0));
  EXPECT_TRUE(SamePolyline(p, {{0, 0, 0}, {10, 0, 0}}));
  EXPECT_FALSE(AddLinePointsTosPLine(&from, &to, 10.0 + 1e-9, &p, false, 0.0));
  EXPECT_EQ(p.FirstVertex, nullptr);
  EXPECT_FALSE(AddLinePointsTosPLine(&from, &to, 11.0, &p, false, 0.0));
  EXPECT_EQ(p.FirstVertex, nullptr);
  EXPECT_FALSE(AddLinePointsTosPLine(&from, &to, 1.0, nullptr, false, 0.0));
}

TEST(PolylineEditingTest, ArcPointsAtAStep) {
  const sPoint centre = P(0, 0), from = P(10, 0), to = P(0, 10), ccw = P(0, 1), cw = P(0, -1);
  Poly p({{-5, -5, 0}, {10, 0, 0}});
  sPLineVertex* first = nullptr;
  ASSERT_TRUE(AddArcPointsTosPLine(&centre, &from, &to, &ccw, 1.0, &p, 1e-6, true, &first));
  // The from point is not repeated; the first new point is one step on.
  EXPECT_TRUE(Near(p.At(2)->Point, P(10 * std::cos(0.1), 10 * std::sin(0.1))));
  EXPECT_EQ(first, p.At(2));
  EXPECT_TRUE(Near(p.LastVertex->Point, to));
  for (const sPLineVertex* v = p.At(1); v; v = v->Next) {
    EXPECT_NEAR(Distance2D(&v->Point, &centre), 10.0, 1e-9);
    EXPECT_EQ(v->Bulge, 0.0);
    if (v->Next) {
      EXPECT_LE(Distance2D(&v->Point, &v->Next->Point), 1.0 + 1e-12);
    }
  }

  // The direction gives the sense: clockwise the long way round.
  ASSERT_TRUE(AddArcPointsTosPLine(&centre, &from, &to, &cw, 1.0, &p, 1e-6, false, nullptr));
  EXPECT_TRUE(Near(p.FirstVertex->Point, from));
  EXPECT_LT(p.At(1)->y, 0.0);
  EXPECT_NEAR(sPLineLength(&p, nullptr), 10 * 1.5 * pi, 0.05);
  EXPECT_TRUE(Near(p.LastVertex->Point, to));

  // Even points on one circle fail without a tolerance; so do a step that is
  // not positive and a to point off the circle; without keep the polyline is
  // emptied first.
  EXPECT_FALSE(AddArcPointsTosPLine(&centre, &from, &to, &ccw, 1.0, &p, 0.0, false, nullptr));
  EXPECT_EQ(p.FirstVertex, nullptr);
  EXPECT_FALSE(AddArcPointsTosPLine(&centre, &from, &to, &ccw, 0.0, &p, 1e-6, false, nullptr));
  const sPoint off = P(0, 11);
  EXPECT_FALSE(AddArcPointsTosPLine(&centre, &from, &off, &ccw, 1.0, &p, 1e-6, false, nullptr));
  // A from point on the centre has no circle.
  EXPECT_FALSE(AddArcPointsTosPLine(&centre, &centre, &centre, &ccw, 1.0, &p, 1e-6, false, nullptr));
  EXPECT_EQ(p.FirstVertex, nullptr);
}

// ------------------------------------------------------------ trimming and copying

TEST(PolylineEditingTest, TrimToVertices) {
  Poly p({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
  ASSERT_TRUE(TrimsPLineToVertices(&p, p.At(1), p.At(3)));
  EXPECT_TRUE(SamePolyline(p, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));

  // An end vertex before the start drops only the vertices before the start.
  Poly q({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  ASSERT_TRUE(TrimsPLineToVertices(&q, q.At(2), q.At(1)));
  EXPECT_TRUE(SamePolyline(q, {{2, 0, 0}, {3, 0, 0}}));
  ASSERT_TRUE(TrimsPLineToVertices(&q, nullptr, nullptr));
  EXPECT_EQ(q.Vertexes(), 2);

  Poly other({{9, 9, 0}});
  EXPECT_FALSE(TrimsPLineToVertices(&q, other.FirstVertex, nullptr));
  Poly empty;
  EXPECT_FALSE(TrimsPLineToVertices(&empty, nullptr, nullptr));
}

TEST(PolylineEditingTest, TrimBetweenPoints) {
  Poly p({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
  const sPoint a = P(2, 1), b = P(7, -1);
  ASSERT_TRUE(TrimsPLineBetweenPoints(&p, &a, &b, 1e-6));
  EXPECT_TRUE(SamePolyline(p, {{2, 0, 0}, {5, 0, 0}, {7, 0, 0}}));

  // Only an end point: the start stays. A foot on a vertex uses it.
  Poly q({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
  const sPoint onVertex = P(5, 3);
  ASSERT_TRUE(TrimsPLineBetweenPoints(&q, nullptr, &onVertex, 1e-6));
  EXPECT_TRUE(SamePolyline(q, {{0, 0, 0}, {5, 0, 0}}));

  // The points the wrong way round: both vertices are inserted, the part
  // before the first point goes and the end stays.
  Poly r({{0, 0, 0}, {10, 0, 0}});
  ASSERT_TRUE(TrimsPLineBetweenPoints(&r, &b, &a, 1e-6));
  EXPECT_TRUE(SamePolyline(r, {{7, 0, 0}, {10, 0, 0}}));

  // A point on a later leg is cut there, at its nearest foot, not at the
  // first leg it also stands square to.
  Poly u({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  const sPoint onTop = P(5, 10);
  ASSERT_TRUE(TrimsPLineBetweenPoints(&u, &onTop, nullptr, 1e-6));
  EXPECT_TRUE(SamePolyline(u, {{5, 10, 0}, {0, 10, 0}}));

  const sPoint nowhere = P(-50, 40);
  EXPECT_FALSE(TrimsPLineBetweenPoints(&r, &nowhere, nullptr, 1e-6));
}

TEST(PolylineEditingTest, CopyBetweenPoints) {
  Poly source;
  source.Add(0.0, 0.0, 0.0);
  source.Add(10.0, 0.0, 10.0);
  source.Add(10.0, 10.0, 10.0);
  source.Add(20.0, 10.0, 0.0, 1.0);
  source.Add(30.0, 10.0, 0.0);
  const sPoint a = P(2, 1), b = P(11, 5);
  Poly copy;
  sPLineVertex* first = nullptr;
  ASSERT_TRUE(CopysPLineBetweenPoints(&source, &a, &b, 6.0, 1e-6, &copy, &first));
  EXPECT_TRUE(SamePolyline(copy, {{2, 0, 0}, {10, 0, 0}, {10, 5, 0}}));
  EXPECT_EQ(first, copy.FirstVertex);
  // Levels read off the segments.
  EXPECT_NEAR(copy.At(0)->z, 2.0, 1e-12);
  EXPECT_NEAR(copy.At(1)->z, 10.0, 1e-12);
  EXPECT_NEAR(copy.At(2)->z, 10.0, 1e-12);

  // Appending continues from the destination's last point without repeating it.
  const sPoint c = P(10, 5), d = P(15, 9);
  ASSERT_TRUE(CopysPLineBetweenPoints(&source, &c, &d, 6.0, 1e-6, &copy, nullptr));
  EXPECT_TRUE(SamePolyline(copy, {{2, 0, 0}, {10, 0, 0}, {10, 5, 0}, {10, 10, 0}, {15, 10, 0}}));

  Poly other;
  // The second point before the first, both on one segment, or on an arc.
  EXPECT_FALSE(CopysPLineBetweenPoints(&source, &b, &a, 6.0, 1e-6, &other, nullptr));
  const sPoint e = P(4, 0);
  EXPECT_FALSE(CopysPLineBetweenPoints(&source, &a, &e, 6.0, 1e-6, &other, nullptr));
  const sPoint onArc = P(25, 5.1);  // the arc bulges below its chord
  EXPECT_FALSE(CopysPLineBetweenPoints(&source, &a, &onArc, 6.0, 1e-6, &other, nullptr));
  // Nothing in the window.
  const sPoint far = P(100, 100);
  EXPECT_FALSE(CopysPLineBetweenPoints(&source, &far, &b, 6.0, 1e-6, &other, nullptr));
}

// ------------------------------------------------------------ dropping and replacing

TEST(PolylineEditingTest, DroppingVertices) {
  Poly p({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}});
  ASSERT_TRUE(DropsPLineLastVertex(&p));
  EXPECT_EQ(p.Vertexes(), 5);
  ASSERT_TRUE(DropsPLineVertexRange(&p, p.At(1), p.At(2)));
  EXPECT_TRUE(SamePolyline(p, {{0, 0, 0}, {3, 0, 0}, {4, 0, 0}}));
  EXPECT_FALSE(DropsPLineVertexRange(&p, p.At(2), p.At(1)));  // the wrong way round
  ASSERT_TRUE(DropsPLineVerticesAfter(&p, p.At(1)));
  EXPECT_TRUE(SamePolyline(p, {{0, 0, 0}, {3, 0, 0}}));

  Poly other({{7, 7, 0}});
  EXPECT_FALSE(DropsPLineVertexChecked(&p, other.FirstVertex));
  EXPECT_FALSE(DropsPLineVerticesAfter(&p, other.FirstVertex));
  EXPECT_EQ(other.Vertexes(), 1);
  ASSERT_TRUE(DropsPLineVertexChecked(&p, p.At(0)));
  ASSERT_TRUE(DropsPLineVertexRange(&p, nullptr, nullptr));
  EXPECT_FALSE(DropsPLineLastVertex(&p));
}

TEST(PolylineEditingTest, ReplaceASection) {
  Poly p({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  Poly points({{1, 1, 0.5}, {2, 1, 0}});
  points.FirstVertex->z = 7;
  ASSERT_TRUE(ReplacesPLineSection(&p, p.At(0), p.At(3), &points));
  EXPECT_TRUE(SamePolyline(p, {{0, 0, 0}, {1, 1, 0.5}, {2, 1, 0}, {3, 0, 0}}));
  EXPECT_EQ(p.At(1)->z, 7.0);

  // Only the vertices strictly between the two go; a vertex and itself, or
  // two neighbours, have none between them.
  struct Row {
    const char* name;
    int32_t a, b;
    std::vector<V> expected;
  } rows[] = {
      {"two vertices between", 0, 3, {{0, 0, 0}, {1.5, 1, 0}, {3, 0, 0}}},
      {"neighbours", 1, 2, {{0, 0, 0}, {1, 0, 0}, {1.5, 1, 0}, {2, 0, 0}, {3, 0, 0}}},
      {"a vertex and itself", 1, 1, {{0, 0, 0}, {1, 0, 0}, {1.5, 1, 0}, {2, 0, 0}, {3, 0, 0}}},
      {"the last vertex and itself", 3, 3, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1.5, 1, 0}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Poly q({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}), one({{1.5, 1, 0}});
    ASSERT_TRUE(ReplacesPLineSection(&q, q.At(row.a), q.At(row.b), &one));
    EXPECT_TRUE(SamePolyline(q, row.expected));
  }

  Poly none;
  EXPECT_FALSE(ReplacesPLineSection(&p, p.At(0), p.At(1), &none));
  EXPECT_FALSE(ReplacesPLineSection(&p, p.At(3), p.At(0), &points));
  EXPECT_FALSE(ReplacesPLineSection(&p, p.At(0), p.At(3), &p));
}

// ------------------------------------------------------------ joining

TEST(PolylineEditingTest, JoinAtEnds) {
  Poly a({{0, 0, 0}, {1, 0, 0}});
  Poly b({{2, 0, 0}, {1, 0, 0}});
  Poly c({{9, 9, 0}});
  c.Closed = 1;
  sPLineVertex* joint = nullptr;
  ASSERT_TRUE(JoinsPLinesAtEnds(&a, &b, 1e-6, &c, &joint));
  EXPECT_TRUE(SamePolyline(c, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
  EXPECT_EQ(c.Closed, 0);
  EXPECT_EQ(joint, c.FirstVertex);  // before B was appended

  // An arc in B keeps its segment and runs the right way.
  Poly arc({{2, 0, 1}, {1, 0, 0}});
  ASSERT_TRUE(JoinsPLinesAtEnds(&a, &arc, 1e-6, &c, nullptr));
  ASSERT_EQ(c.Vertexes(), 3);
  sPoint mid;
  ASSERT_TRUE(BulgeArcMidPoint(&c.At(1)->Point, &c.At(2)->Point, c.At(1)->Bulge, &mid, nullptr, nullptr));
  EXPECT_TRUE(Near(mid, P(1.5, 0.5)));

  // Ends within the tolerance but apart: both points stay.
  Poly near({{2, 0, 0}, {1.0001, 0, 0}});
  ASSERT_TRUE(JoinsPLinesAtEnds(&a, &near, 0.01, &c, &joint));
  EXPECT_TRUE(SamePolyline(c, {{0, 0, 0}, {1, 0, 0}, {1.0001, 0, 0}, {2, 0, 0}}));
  EXPECT_EQ(joint, c.At(1));

  EXPECT_FALSE(JoinsPLinesAtEnds(&a, &near, 1e-6, &c, &joint));
  EXPECT_FALSE(JoinsPLinesAtEnds(&a, &b, 1e-6, &a, &joint));  // into one of its own inputs
  EXPECT_TRUE(SamePolyline(a, {{0, 0, 0}, {1, 0, 0}}));
}

TEST(PolylineEditingTest, OutlineOfARectangle) {
  const sRect rect{P(0, 0), P(0, 0), P(4, 0), P(0, 2), P(4, 2)};
  Poly out;
  ASSERT_TRUE(sPLineFromsRect(&rect, &out));
  EXPECT_TRUE(SamePolyline(out, {{0, 2, 0}, {4, 2, 0}, {4, 0, 0}, {0, 0, 0}, {0, 2, 0}}));
  EXPECT_EQ(out.Closed, 1);
  EXPECT_FALSE(sPLineFromsRect(nullptr, &out));
}

// ------------------------------------------------------------ splitting arcs

TEST(PolylineEditingTest, SplitArcByAngle) {
  struct Case {
    double bulge;
    double sweep;
    int32_t pieces;
  } cases[] = {
      {1.0, pi / 4, 4}, {1.0, pi / 3, 3}, {-1.0, pi / 4, 4}, {std::tan(3 * pi / 8), 0.7, 7}, {1.0, pi, 1},
  };
  for (const Case& c : cases) {
    Poly p({{0, 0, c.bulge}, {2, 0, 0}, {5, 5, 0}});
    sPoint centre;
    double radius = 0;
    ASSERT_TRUE(CircleFromsPLineSegmentEndPointsAndBulge(&p.At(0)->Point, &p.At(1)->Point, c.bulge, &centre, &radius));
    const double length = BulgeArcLength(&p.At(0)->Point, &p.At(1)->Point, c.bulge);
    EXPECT_EQ(SplitsPLineArcByAngle(&p, p.FirstVertex, c.sweep), c.pieces) << c.bulge << " " << c.sweep;
    ASSERT_EQ(p.Vertexes(), c.pieces + 2);
    double total = 0;
    for (const sPLineVertex* v = p.FirstVertex; v->Next && v->Next->Next; v = v->Next) {
      EXPECT_NEAR(Distance2D(&v->Point, &centre), std::fabs(radius), 1e-9);
      EXPECT_LE(std::fabs(4 * std::atan(v->Bulge)), c.sweep + 1e-9);
      EXPECT_EQ(v->Bulge > 0, c.bulge > 0);
      total += BulgeArcLength(&v->Point, &v->Next->Point, v->Bulge);
    }
    EXPECT_NEAR(total, length, 1e-9);
    EXPECT_TRUE(Near(p.LastVertex->Point, P(5, 5)));
  }
  Poly half({{0, 0, 1}, {2, 0, 0}});
  ASSERT_EQ(SplitsPLineArcByAngle(&half, half.FirstVertex, pi / 4), 4);
  for (const sPLineVertex* v = half.FirstVertex; v->Next; v = v->Next) EXPECT_NEAR(v->Bulge, std::tan(pi / 16), 1e-12);

  // A half circle cut at just under half its sweep: a remainder up to 1e-8
  // stays with the last piece, a larger one is a piece of its own.
  struct Remainder {
    double remainder;
    int32_t pieces;
  } remainders[] = {{0.5e-8, 2}, {2e-8, 3}};
  for (const Remainder& r : remainders) {
    Poly cut({{0, 0, 1}, {2, 0, 0}});
    const double sweep = (pi - r.remainder) / 2;
    EXPECT_EQ(SplitsPLineArcByAngle(&cut, cut.FirstVertex, sweep), r.pieces) << r.remainder;
    ASSERT_EQ(cut.Vertexes(), r.pieces + 1);
    EXPECT_NEAR(cut.FirstVertex->Bulge, std::tan(sweep / 4), 1e-15);
    EXPECT_NEAR(4 * std::atan(cut.At(r.pieces - 1)->Bulge), r.pieces == 2 ? sweep + r.remainder : r.remainder, 1e-9);
  }

  // Nothing to split, or nothing to split it with.
  Poly straight({{0, 0, 0}, {2, 0, 0}});
  EXPECT_EQ(SplitsPLineArcByAngle(&straight, straight.FirstVertex, 0.5), 0);
  EXPECT_EQ(SplitsPLineArcByAngle(&half, half.FirstVertex, 0.0), 0);
  EXPECT_EQ(SplitsPLineArcByAngle(&half, half.FirstVertex, 2 * pi), 0);
  EXPECT_EQ(SplitsPLineArcByAngle(&half, half.FirstVertex, 1e-300), 0);
  Poly lastArc({{0, 0, 0}, {2, 0, 1}});
  EXPECT_EQ(SplitsPLineArcByAngle(&lastArc, lastArc.LastVertex, pi / 4), 4);  // counted, not cut
  EXPECT_EQ(lastArc.Vertexes(), 2);
}

// ------------------------------------------------------------ fillets

TEST(PolylineEditingTest, FilletReplacesTheCornerByArcPoints) {
  // Without a current drawing 250 mm are 0.25 drawing units: steps of 0.2.
  Poly p({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  ASSERT_TRUE(FilletsPLineCorner(&p, p.At(1), 2.0));
  const sPoint centre = P(8, 2), corner = P(10, 0);
  int32_t onArc = 0;
  for (const sPLineVertex* v = p.FirstVertex; v; v = v->Next) {
    EXPECT_FALSE(sPointToleranceCheck2D(&v->Point, &corner, 1e-6));
    if (v->x >= 8 - 1e-9 && v->y <= 2 + 1e-9) {
      EXPECT_NEAR(Distance2D(&v->Point, &centre), 2.0, 1e-9);
      ++onArc;
    }
    if (v->Next) {
      EXPECT_LE(Distance2D(&v->Point, &v->Next->Point), 10.0);
    }
    EXPECT_EQ(v->Bulge, 0.0);
  }
  EXPECT_GE(onArc, 16);  // a quarter circle of length pi at steps of 0.2
  const sPLineVertex* v = p.FirstVertex->Next;
  while (v->Next && v->Next->y < 2 - 1e-9) {
    EXPECT_LE(Distance2D(&v->Point, &v->Next->Point), 0.2 + 1e-9);
    v = v->Next;
  }
  EXPECT_TRUE(Near(p.FirstVertex->Point, P(0, 0)));
  EXPECT_TRUE(Near(p.LastVertex->Point, P(10, 10)));

  // The corner is found from the vertex after it too.
  Poly q({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {10, 20, 0}});
  ASSERT_TRUE(FilletsPLineCorner(&q, q.At(2), 2.0));
  EXPECT_GT(q.Vertexes(), 10);
}

TEST(PolylineEditingTest, FilletOfCornersAtManyAngles) {
  // Corners turning by 10 to 170 degrees either way, at odd directions.
  for (int32_t degrees = 10; degrees <= 170; degrees += 5)
    for (double sense : {1.0, -1.0}) {
      const double heading = 0.3;
      const double turn = sense * degrees * pi / 180;
      Poly p;
      p.Add(0, 0);
      p.Add(20 * std::cos(heading), 20 * std::sin(heading));
      p.Add(p.At(1)->x + 20 * std::cos(heading + turn), p.At(1)->y + 20 * std::sin(heading + turn));
      EXPECT_TRUE(FilletsPLineCorner(&p, p.At(1), 1.0)) << degrees << " " << sense;
      EXPECT_GT(p.Vertexes(), 3);
    }
}

TEST(PolylineEditingTest, FilletFailures) {
  // The tangent length exceeds both legs.
  Poly p({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  EXPECT_FALSE(FilletsPLineCorner(&p, p.At(1), 20.0));
  EXPECT_EQ(p.Vertexes(), 3);
  // No corner, and no vertex before the one given.
  Poly straight({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
  EXPECT_FALSE(FilletsPLineCorner(&straight, straight.At(1), 1.0));
  EXPECT_FALSE(FilletsPLineCorner(&p, p.At(0), 1.0));
  EXPECT_FALSE(FilletsPLineCorner(&p, p.At(1), 0.0));

  // The circle meets a later leg instead of the outgoing one: the check of the
  // legs fails and the two tangent-point vertices stay.
  Poly step({{0, 0, 0}, {10, 0, 0}, {10, 1, 0}, {30, 1, 0}});
  EXPECT_FALSE(FilletsPLineCorner(&step, step.At(1), 5.0));
  EXPECT_TRUE(SamePolyline(step, {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 1, 0}, {10 + std::sqrt(24.0), 1, 0}, {30, 1, 0}}));
}

// ------------------------------------------------------------ spikes and reversals

TEST(PolylineEditingTest, SpikesAndReversals) {
  Poly spike({{0, 0, 0}, {10, 0, 0}, {5, 0.1, 0}, {20, 0, 0}});
  EXPECT_EQ(FindsPLineSpikeAfterVertex(spike.FirstVertex), spike.At(1));
  EXPECT_EQ(DropsPLineSpikes(&spike), 1);
  EXPECT_TRUE(SamePolyline(spike, {{0, 0, 0}, {5, 0.1, 0}, {20, 0, 0}}));
  EXPECT_EQ(FindsPLineSpikeAfterVertex(spike.FirstVertex), nullptr);
  EXPECT_EQ(DropsPLineSpikes(&spike), 0);

  // A turn back by more than 175 degrees is a spike, by 174 or 170 none.
  for (const double degrees : {170.0, 174.0, 176.0}) {
    const double t = degrees * pi / 180;
    Poly sharp({{0, 0, 0}, {10, 0, 0}, {10 + 5 * std::cos(t), 5 * std::sin(t), 0}});
    EXPECT_EQ(DropsPLineSpikes(&sharp), degrees > 175 ? 1 : 0) << degrees;
  }

  // A near duplicate hides a spike until it is dropped.
  Poly hidden({{0, 0, 0}, {10, 0, 0}, {10, 1e-7, 0}, {5, 0.1, 0}, {20, 0, 0}});
  EXPECT_TRUE(SimplifiesAndDropsPLineSpikes(&hidden));
  EXPECT_TRUE(SamePolyline(hidden, {{0, 0, 0}, {5, 0.1, 0}, {20, 0, 0}}));
  EXPECT_FALSE(SimplifiesAndDropsPLineSpikes(&hidden));

  // A reversal drops the vertex after the turn, never the end vertex.
  Poly back({{0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {20, 0, 0}});
  ASSERT_TRUE(DropsPLineReversals(&back, nullptr, nullptr));
  EXPECT_TRUE(SamePolyline(back, {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}));
  Poly atEnd({{0, 0, 0}, {10, 0, 0}, {5, 0, 0}});
  EXPECT_FALSE(DropsPLineReversals(&atEnd, nullptr, nullptr));
  EXPECT_EQ(atEnd.Vertexes(), 3);
  Poly arc({{0, 0, 0}, {10, 0, 0.2}, {5, 0, 0}, {20, 0, 0}});
  EXPECT_FALSE(DropsPLineReversals(&arc, nullptr, nullptr));  // only straight vertices

  // A turn back by more than 160 degrees is a reversal, one by less is not:
  // east to (10, 0), on 5 at the turn, then east again twice.
  for (const double degrees : {165.0, 155.0}) {
    SCOPED_TRACE(degrees);
    const double t = degrees * pi / 180;
    const sPoint r = P(10 + 5 * std::cos(t), 5 * std::sin(t));
    Poly turn({{0, 0, 0}, {10, 0, 0}, {r.x, r.y, 0}, {r.x + 20, r.y, 0}, {r.x + 40, r.y, 0}});
    EXPECT_EQ(DropsPLineReversals(&turn, nullptr, nullptr), degrees > 160);
    if (degrees > 160) {
      EXPECT_TRUE(SamePolyline(turn, {{0, 0, 0}, {10, 0, 0}, {r.x + 20, r.y, 0}, {r.x + 40, r.y, 0}}));
    } else {
      EXPECT_EQ(turn.Vertexes(), 5);
    }
  }
}

TEST(PolylineEditingTest, SharpVertices) {
  Poly p({{0, 0, 0}, {10, 0, 0}, {20, 1, 0}, {20, 11, 0}, {30, 11, 0}, {0, 11, 0}});
  sPLineVertex* found = nullptr;
  ASSERT_TRUE(FindSharpVertexOnsPLine(&p, true, 0.5, &found));
  EXPECT_EQ(found, p.At(2));
  ASSERT_TRUE(FindSharpVertexOnsPLine(&p, false, 0.5, &found));
  EXPECT_EQ(found, p.At(4));
  EXPECT_FALSE(FindSharpVertexOnsPLine(&p, true, -1.0, &found));
  EXPECT_EQ(found, nullptr);

  double angle = 0;
  ASSERT_TRUE(FindsPLineSharpestVertexNear(p.At(2), 4, &found, &angle));
  EXPECT_EQ(found, p.At(3));  // among vertices 1 to 3
  EXPECT_NEAR(angle, pi / 2, 1e-12);
  ASSERT_TRUE(FindsPLineSharpestVertexNear(p.At(2), 6, &found, &angle));
  EXPECT_EQ(found, p.At(4));  // vertices 0 to 4 now: the turn back
  EXPECT_NEAR(angle, pi, 1e-12);
  Poly line({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  EXPECT_FALSE(FindsPLineSharpestVertexNear(line.At(1), 4, &found, &angle));
}

// ------------------------------------------------------------ thinning and pushing

TEST(PolylineEditingTest, ThinEnds) {
  Poly three({{0, 0, 0}, {0.5, 0, 0}, {10, 0, 0}});
  ASSERT_TRUE(ThinsPLineEnd(&three, 1.0, true, true));
  EXPECT_TRUE(SamePolyline(three, {{0.5, 0, 0}, {10, 0, 0}}));
  Poly threeEnd({{0, 0, 0}, {9.5, 0, 0}, {10, 0, 0}});
  ASSERT_TRUE(ThinsPLineEnd(&threeEnd, 1.0, false, true));
  EXPECT_TRUE(SamePolyline(threeEnd, {{0, 0, 0}, {9.5, 0, 0}}));
  Poly apart({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}});
  ASSERT_TRUE(ThinsPLineEnd(&apart, 1.0, true, true));
  EXPECT_EQ(apart.Vertexes(), 3);
  Poly atLength({{0, 0, 0}, {1, 0, 0}, {10, 0, 0}});  // closer than the length, strictly
  ASSERT_TRUE(ThinsPLineEnd(&atLength, 1.0, true, true));
  EXPECT_EQ(atLength.Vertexes(), 3);

  // The near vertex goes and the next one moves between its neighbours.
  Poly p({{0, 0, 0}, {0.5, 0, 0}, {3, 1, 0.4}, {6, 0, 0}, {9, 0, 0}});
  p.At(0)->z = 2;
  p.At(3)->z = 4;
  ASSERT_TRUE(ThinsPLineEnd(&p, 1.0, true, true));
  EXPECT_TRUE(SamePolyline(p, {{0, 0, 0}, {3, 0, 0}, {6, 0, 0}, {9, 0, 0}}));
  EXPECT_EQ(p.At(1)->z, 3.0);

  // From the end, walking in past vertices far enough apart.
  Poly q({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 0, 0}, {7, 0, 0}, {7.5, 0, 0}, {10, 0, 0}});
  ASSERT_TRUE(ThinsPLineEnd(&q, 1.0, false, false));
  EXPECT_TRUE(SamePolyline(q, {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {5.75, 0, 0}, {7.5, 0, 0}, {10, 0, 0}}));

  // On an arc the moved vertex lands on the arc.
  const sPoint centre = P(0, 0);
  Poly arc;
  for (double a : {0.0, 0.05, 0.5, 1.0, 1.5}) arc.Add(10 * std::cos(a), 10 * std::sin(a));
  ASSERT_TRUE(ThinsPLineEndOnArc(&arc, 1.0, true, true, &centre, 10.0));
  ASSERT_EQ(arc.Vertexes(), 4);
  EXPECT_TRUE(Near(arc.At(1)->Point, P(10 * std::cos(0.5), 10 * std::sin(0.5))));
  EXPECT_FALSE(ThinsPLineEnd(nullptr, 1.0, true, true));
}

TEST(PolylineEditingTest, PushVerticesOutOfACircle) {
  const sPoint centre = P(0, 0);
  Poly p({{0.5, 0, 0}, {1.5, 0, 0}, {0, 0, 0}, {3, 0, 0}, {0, -0.5, 0}});
  p.FirstVertex->z = 7;
  ASSERT_TRUE(PushsPLineVerticesOutOfCircle(&centre, 1.0, &p, 0.5, false));
  EXPECT_TRUE(SamePolyline(p, {{1.5, 0, 0}, {1.5, 0, 0}, {0, 0, 0}, {3, 0, 0}, {0, -1.5, 0}}));
  EXPECT_EQ(p.FirstVertex->z, 7.0);
  for (const sPLineVertex* v = p.FirstVertex; v; v = v->Next) EXPECT_FALSE(std::isnan(v->x) || std::isnan(v->y));
  // Nothing left to move; exactly at radius + clearance stays.
  EXPECT_FALSE(PushsPLineVerticesOutOfCircle(&centre, 1.0, &p, 0.5, false));

  // Stopping after the first run of moved vertices.
  Poly q({{0.5, 0, 0}, {3, 0, 0}, {0, 0.5, 0}});
  ASSERT_TRUE(PushsPLineVerticesOutOfCircle(&centre, 1.0, &q, 0.0, true));
  EXPECT_TRUE(SamePolyline(q, {{1, 0, 0}, {3, 0, 0}, {0, 0.5, 0}}));
  EXPECT_FALSE(PushsPLineVerticesOutOfCircle(&centre, 0.0, &q, 0.5, false));
  EXPECT_FALSE(PushsPLineVerticesOutOfCircle(&centre, 1.0, &q, -0.5, false));
}

TEST(PolylineEditingTest, ExtentsWithTags) {
  Poly p({{0, 0, 0}, {1, 0, 0}});
  double minX = 0, maxX = 1, minY = 0, maxY = 1;
  sPLineVertex *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
  const sPoint lo = P(-1, 0), hi = P(1, 3);
  UpdateExtentsWithTags(&lo, &hi, p.At(1), &minX, &maxX, &minY, &maxY, &a, &b, &c, &d);
  EXPECT_EQ(minX, -1.0);
  EXPECT_EQ(a, p.At(1));
  EXPECT_EQ(b, nullptr);  // equal is no improvement
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(maxY, 3.0);
  EXPECT_EQ(d, p.At(1));
  const sPoint wide = P(-2, 0), wider = P(5, 0);
  UpdateXRangeWithTags(&wide, &wider, p.At(0), &minX, &maxX, &a, &b);
  EXPECT_EQ(minX, -2.0);
  EXPECT_EQ(maxX, 5.0);
  EXPECT_EQ(a, p.At(0));
  EXPECT_EQ(b, p.At(0));
}

// ------------------------------------------------------------ text dump

TEST(PolylineEditingTest, WritePolylineToFile) {
  TempDir dir;
  const std::filesystem::path file = dir.path() / "dump.txt";
  const std::u16string path = testing_support::U16(file.string());
  Poly a({{1, 2, 0.5}, {3, 4, 0}});
  a.FirstVertex->z = -1.25;
  Poly b({{5, 6, 0}});

  EXPECT_FALSE(WritePolylineToFile(&a, path.c_str(), true, true, false));
  EXPECT_FALSE(WritePolylineToFile(&b, path.c_str(), true, false, true));
  char expected[512];
  std::snprintf(expected, sizeof expected,
                "%20.12f %20.12f %20.12f %16.12f\n%20.12f %20.12f %20.12f %16.12f\nEndOfPolyline 0\n"
                "%20.12f,%20.12f,%20.12f\nEndOfPolyline 1\n",
                1.0, 2.0, -1.25, 0.5, 3.0, 4.0, 0.0, 0.0, 5.0, 6.0, 0.0);
  EXPECT_EQ(testing_support::ReadBytes(file), expected);

  // Without append the file is written anew and not numbered.
  EXPECT_FALSE(WritePolylineToFile(&b, path.c_str(), false, false, false));
  std::snprintf(expected, sizeof expected, "%20.12f,%20.12f,%20.12f,%16.12f\n", 5.0, 6.0, 0.0, 0.0);
  EXPECT_EQ(testing_support::ReadBytes(file), expected);

  // A folder, an empty path, an empty polyline: nothing is written.
  const std::u16string folder = testing_support::U16(dir.path().string());
  EXPECT_FALSE(WritePolylineToFile(&a, folder.c_str(), false, true, false));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path()));
  EXPECT_FALSE(WritePolylineToFile(&a, u"", false, true, false));
  EXPECT_FALSE(WritePolylineToFile(&a, nullptr, false, true, false));
  Poly empty;
  const std::filesystem::path untouched = dir.path() / "none.txt";
  EXPECT_FALSE(WritePolylineToFile(&empty, testing_support::U16(untouched.string()).c_str(), false, true, false));
  EXPECT_FALSE(std::filesystem::exists(untouched));
  // A Windows-style path reaches the same file.
  std::string windows = file.string();
  for (char& ch : windows)
    if (ch == '/') ch = '\\';
  EXPECT_FALSE(WritePolylineToFile(&b, testing_support::U16(windows).c_str(), true, true, true));
  EXPECT_NE(testing_support::ReadBytes(file).find("EndOfPolyline 2\n"), std::string::npos);
}

TEST(PolylineEditingTest, WritePolylineToFileRefusesAPipe) {
  // Opening a pipe for writing would wait for a reader for ever.
  TempDir dir;
  const std::filesystem::path pipe = dir.path() / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  Poly a({{1, 2, 0}});
  EXPECT_FALSE(WritePolylineToFile(&a, testing_support::U16(pipe.string()).c_str(), false, true, false));
  EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

class PolylineEditingSlotsTest : public EngineTest {};

TEST_F(PolylineEditingSlotsTest, TheDumpIsAService) {
  TempDir dir;
  const std::filesystem::path file = dir.path() / "slot.txt";
  const std::u16string path = testing_support::U16(file.string());
  Poly a({{1, 2, 0}});
  EXPECT_FALSE((CallSlot<slot::WritePolylineToFile, bool>(static_cast<const sPLine*>(&a), path.c_str(), false, true, true)));
  char expected[128];
  std::snprintf(expected, sizeof expected, "%20.12f %20.12f %20.12f\n", 1.0, 2.0, 0.0);
  EXPECT_EQ(testing_support::ReadBytes(file), expected);
}

}  // namespace
