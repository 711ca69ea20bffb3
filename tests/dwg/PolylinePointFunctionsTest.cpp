#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineFixture.h"
#include "GeometryTestSupport.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_PolylineWalk.h"
#include "lib_geom.h"
#include "Status.h"

using namespace geometry_test;
using testing_support::EngineTest;

namespace {

// ------------------------------------------------------------ feet

TEST(PolylinePointFunctionsTest, FeetAndTheNearVertexFallback) {
  Poly ell({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  sPoint foot;
  sPLineVertex* segment = nullptr;
  // Beyond the outer corner there is no foot on either leg.
  const sPoint corner = P(12, -2);
  EXPECT_FALSE(ProjectPointOntoPolyline(&ell, &corner, false, &foot, &segment, nullptr, nullptr));
  ASSERT_TRUE(ProjectPointOntoPolylineOrNearVertex(&ell, &corner, false, &foot, &segment, nullptr, nullptr));
  EXPECT_TRUE(Near(foot, P(10, 0)));
  EXPECT_EQ(segment, ell.At(1));

  // Past the end of a straight polyline: the nearest vertex among those with
  // a successor, with its level, and never the last vertex itself.
  Poly line({{0, 0, 0}, {10, 0, 0}});
  line.LastVertex->z = 2;
  Poly three({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
  three.At(1)->z = 1;
  three.LastVertex->z = 2;
  struct Row {
    const char* name;
    const Poly* polyline;
    sPoint point;
    sPoint vertex;
    int32_t segment;
  } rows[] = {
      {"a line, past its end: its start", &line, P(12, 1), P(0, 0, 0), 0},
      {"a line, before its start", &line, P(-2, 1), P(0, 0, 0), 0},
      {"three vertices, past the end: the middle one", &three, P(22, 1), P(10, 0, 1), 1},
      {"three vertices, before the start", &three, P(-2, -1), P(0, 0, 0), 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(ProjectPointOntoPolylineOrNearVertex(row.polyline, &row.point, false, &foot, &segment, nullptr,
                                                     nullptr));
    EXPECT_TRUE(Near(foot, row.vertex));
    EXPECT_EQ(foot.z, row.vertex.z);
    EXPECT_EQ(segment, row.polyline->At(row.segment));
  }
  const sPoint past = P(12, 1);

  // The first foot found, or the nearest.
  Poly u({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  const sPoint inside = P(5, 9);
  ASSERT_TRUE(ProjectPointOntoPolyline(&u, &inside, true, &foot, &segment, nullptr, nullptr));
  EXPECT_TRUE(Near(foot, P(5, 0)));
  EXPECT_EQ(segment, u.At(0));
  ASSERT_TRUE(ProjectPointOntoPolyline(&u, &inside, false, &foot, &segment, nullptr, nullptr));
  EXPECT_TRUE(Near(foot, P(5, 10)));
  EXPECT_EQ(segment, u.At(2));
  // From a start vertex up to an end vertex; a start of another polyline is
  // the first vertex.
  ASSERT_TRUE(ProjectPointOntoPolyline(&u, &inside, false, &foot, &segment, nullptr, u.At(1)));
  EXPECT_EQ(segment, u.At(1));
  ASSERT_TRUE(ProjectPointOntoPolyline(&u, &inside, false, &foot, &segment, ell.At(0), u.At(0)));
  EXPECT_EQ(segment, u.At(0));

  // An arc takes the circle point on its side of the chord only.
  Poly bowl({{0, 0, 1}, {2, 0, 0}});
  const sPoint under = P(1, -3), over = P(1, 3);
  ASSERT_TRUE(ProjectPointOntoPolyline(&bowl, &under, false, &foot, &segment, nullptr, nullptr));
  EXPECT_TRUE(Near(foot, P(1, -1)));
  EXPECT_FALSE(ProjectPointOntoPolyline(&bowl, &over, false, &foot, &segment, nullptr, nullptr));

  Poly empty;
  EXPECT_FALSE(ProjectPointOntoPolylineOrNearVertex(&empty, &past, false, &foot, &segment, nullptr, nullptr));
  EXPECT_FALSE(ProjectPointOntoPolylineOrNearVertex(nullptr, &past, false, &foot, &segment, nullptr, nullptr));

  // Near variants search the section in the window only.
  ASSERT_TRUE(ProjectPointOntoPolylineNear(&u, &inside, false, 6.0, &foot, &segment));
  EXPECT_TRUE(Near(foot, P(5, 10)));
  EXPECT_FALSE(ProjectPointOntoPolylineNear(&u, &inside, false, 1.0, &foot, &segment));
  ASSERT_TRUE(ProjectPointOntoPolylineOrNearVertexNear(&ell, &corner, false, 3.0, &foot, &segment));
  EXPECT_TRUE(Near(foot, P(10, 0)));
}

TEST(PolylinePointFunctionsTest, FeetWithinTheEndAndOnLineTolerances) {
  sPoint foot;
  sPLineVertex* segment = nullptr;
  // A foot a hair past a segment's end is on it within 1e-8 in x and y.
  Poly line({{0, 0, 0}, {10, 0, 0}});
  const sPoint justPast = P(10 + 0.5e-8, 1), past = P(10 + 2e-8, 1);
  ASSERT_TRUE(ProjectPointOntoPolyline(&line, &justPast, false, &foot, &segment, nullptr, nullptr));
  EXPECT_EQ(foot.x, 10 + 0.5e-8);
  EXPECT_FALSE(ProjectPointOntoPolyline(&line, &past, false, &foot, &segment, nullptr, nullptr));

  // A straight foot closer than 1e-10 ends the search: a later segment
  // through the point itself is not reached.
  struct Row {
    double y;  // of the point and of the hairpin's return leg
    int32_t segment;
  } rows[] = {{5e-11, 0}, {2e-10, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.y);
    Poly hairpin({{0, 0, 0}, {10, 0, 0}, {10, row.y, 0}, {0, row.y, 0}});
    const sPoint point = P(5, row.y);
    ASSERT_TRUE(ProjectPointOntoPolyline(&hairpin, &point, false, &foot, &segment, nullptr, nullptr));
    EXPECT_EQ(segment, hairpin.At(row.segment));
    EXPECT_EQ(foot.y, row.segment == 0 ? 0.0 : row.y);
  }

  // Likewise a vertex closer than 1e-10 (squared) ends the nearest-vertex scan.
  struct VertexRow {
    double y;
    int32_t vertex;
  } nears[] = {{5e-6, 1}, {1.1e-5, 2}};
  for (const VertexRow& n : nears) {
    SCOPED_TRACE(n.y);
    Poly p({{0, 0, 0}, {5, 0, 0}, {5, n.y, 0}, {10, 0, 0}});
    const sPoint point = P(5, n.y);
    sPLineVertex* nearest = nullptr;
    ASSERT_TRUE(NearestVertexOnPolylineSection(&point, &p, nullptr, nullptr, nullptr, &nearest, nullptr));
    EXPECT_EQ(nearest, p.At(n.vertex));
  }
}

TEST(PolylinePointFunctionsTest, VertexOntoAnotherPolyline) {
  Poly target({{0, 0, 0}, {10, 0, 0}}), source({{4, 3, 0}, {6, 3, 0}}), other({{4, 3, 0}});
  target.LastVertex->z = 10;
  sPoint at;
  ASSERT_TRUE(ProjectVertexOntoPolyline(&source, source.FirstVertex, &target, nullptr, nullptr, true, &at));
  EXPECT_TRUE(Near(at, P(4, 0, 4)));
  ASSERT_TRUE(ProjectVertexOntoPolyline(&source, source.FirstVertex, &target, nullptr, nullptr, false, &at));
  EXPECT_TRUE(Near(at, P(4, 0, 0)));
  EXPECT_FALSE(ProjectVertexOntoPolyline(&source, other.FirstVertex, &target, nullptr, nullptr, true, &at));
  ASSERT_TRUE(ProjectVertexOntoPolylineNear(&source, source.LastVertex, &target, 5.0, true, &at));
  EXPECT_TRUE(Near(at, P(6, 0, 6)));
  EXPECT_FALSE(ProjectVertexOntoPolylineNear(&source, source.LastVertex, &target, 1.0, true, &at));
}

// Many points in turn on one section give what one search each gives: the
// same foot, segment and fallback vertex, wherever the points lie and
// whichever way they walk, over arcs, a hairpin, a repeated vertex and
// ties between two legs of a corner.
TEST(PolylinePointFunctionsTest, FeetOfManyPointsMatchOneSearchEach) {
  // A long wavy line of straight pieces and arcs, then a hairpin back
  // beside itself, a repeated vertex and a square corner.
  Poly line;
  for (int32_t i = 0; i < 120; ++i) line.Add(i * 3.0, 4.0 * std::sin(i * 0.2), 0.0, i % 7 == 3 ? 0.3 : 0.0);
  line.Add(361, 8, 0, 0);
  line.Add(361, 8, 0, -0.5);
  for (int32_t i = 0; i < 60; ++i) line.Add(357.0 - i * 3.0, 9.0 + 0.5 * std::cos(i * 0.3), 0.0, 0.0);
  line.Add(180, 40, 0, 0);
  line.Add(220, 40, 0, 0);
  struct Walk {
    const char* name;
    int32_t from, to;  // the section's vertices (-1: the ends)
    double x0, y0, dx, dy;
    int32_t points;
  };
  const Walk walks[] = {
      {"along beside the line", -1, -1, -5, 1, 1.1, 0.0, 340},
      {"back along the hairpin", -1, -1, 370, 8.5, -1.3, 0.02, 300},
      {"far off, fallback vertices", 10, 60, -50, -50, 7, 0.5, 80},
      {"across the line", 30, 150, 90, -30, 0.05, 0.9, 90},
      {"the corner's bisector", -1, -1, 190, 30, 1, 1, 40},
      {"a short section", 5, 6, 0, 0, 1, 0.2, 40},
  };
  int32_t fallbacks = 0;
  for (const Walk& w : walks) {
    const sPLineVertex* from = w.from < 0 ? nullptr : line.At(w.from);
    const sPLineVertex* to = w.to < 0 ? nullptr : line.At(w.to);
    sPLineSectionFeet feet(&line, from, to);
    for (int32_t k = 0; k < w.points; ++k) {
      const sPoint point = P(w.x0 + k * w.dx, w.y0 + k * w.dy + 0.7 * std::sin(k * 1.7));
      sPoint expected{}, got{};
      sPLineVertex* expectedSegment = nullptr;
      sPLineVertex* gotSegment = nullptr;
      const bool want = ProjectPointOntoPolylineOrNearVertex(&line, &point, false, &expected, &expectedSegment, from, to);
      ASSERT_EQ(feet.Project(&point, &got, &gotSegment), want) << w.name << " " << k;
      if (!want) continue;
      EXPECT_EQ(got.x, expected.x) << w.name << " " << k;
      EXPECT_EQ(got.y, expected.y) << w.name << " " << k;
      EXPECT_EQ(got.z, expected.z) << w.name << " " << k;
      EXPECT_EQ(gotSegment, expectedSegment) << w.name << " " << k;
      if (!ProjectPointOntoPolyline(&line, &point, false, nullptr, nullptr, from, to)) ++fallbacks;
    }
  }
  EXPECT_GT(fallbacks, 0);
  // A vertex of another line takes its level off the segment found.
  Poly source({{50, 3, 0}});
  line.At(16)->z = 6;
  line.At(17)->z = 6;
  sPLineSectionFeet feet(&line, nullptr, nullptr);
  sPoint expected{}, got{};
  ASSERT_TRUE(ProjectVertexOntoPolyline(&source, source.FirstVertex, &line, nullptr, nullptr, true, &expected));
  ASSERT_TRUE(feet.ProjectVertex(&source, source.FirstVertex, true, &got));
  EXPECT_EQ(got.z, expected.z);
  EXPECT_NE(got.z, 0.0);
  EXPECT_FALSE(feet.ProjectVertex(&source, line.FirstVertex, true, &got));
  sPLineSectionFeet none(nullptr, nullptr, nullptr);
  EXPECT_FALSE(none.Project(&got, &got, nullptr));
}

// One set of runs asked for a part of its section at each point gives what
// one search over that part gives: parts of every length, a part of one
// vertex, parts that end at the line's last vertex or run past the
// section's end, and one that starts at the last vertex (no foot), over
// arcs, a hairpin and a repeated vertex, with the points walking along.
TEST(PolylinePointFunctionsTest, FeetOnPartsOfASectionMatchOneSearchEach) {
  Poly line;
  for (int32_t i = 0; i < 90; ++i) line.Add(i * 3.0, 4.0 * std::sin(i * 0.2), 0.0, i % 5 == 2 ? -0.4 : 0.0);
  line.Add(271, 8, 0, 0);
  line.Add(271, 8, 0, 0.5);
  for (int32_t i = 0; i < 50; ++i) line.Add(267.0 - i * 3.0, 9.0 + 0.5 * std::cos(i * 0.3), 0.0, 0.0);
  for (int32_t i = 0; i < line.Vertexes(); ++i) line.At(i)->z = 0.1 * i;
  const int32_t n = line.Vertexes();
  struct Section {
    int32_t from, to;  // the section's vertices (-1: the ends)
  };
  int32_t fallbacks = 0, misses = 0;
  for (const Section s : {Section{-1, -1}, Section{20, 110}}) {
    const sPLineVertex* start = s.from < 0 ? nullptr : line.At(s.from);
    const sPLineVertex* end = s.to < 0 ? nullptr : line.At(s.to);
    const int32_t offset = s.from < 0 ? 0 : s.from;
    const int32_t size = (s.to < 0 ? n - 1 : s.to) - offset + 1;  // the section's vertices
    sPLineSectionFeet feet(&line, start, end);
    for (int32_t k = 0; k < 400; ++k) {
      const sPoint point = P(-10.0 + 0.75 * k, 2.0 + 6.0 * std::sin(k * 0.05) + 0.7 * std::sin(k * 1.7));
      const auto first = static_cast<size_t>((k * 37) % size);
      size_t last = first + static_cast<size_t>((k * 13) % 40);
      if (k % 9 == 0) last = first;
      if (k % 11 == 0) last = static_cast<size_t>(size) + 5;  // past the section's end
      const sPLineVertex* from = line.At(offset + static_cast<int32_t>(first));
      const sPLineVertex* to = last < static_cast<size_t>(size) ? line.At(offset + static_cast<int32_t>(last)) : end;
      sPoint expected{}, got{};
      sPLineVertex* expectedSegment = nullptr;
      sPLineVertex* gotSegment = nullptr;
      const bool want = ProjectPointOntoPolylineOrNearVertex(&line, &point, false, &expected, &expectedSegment, from, to);
      ASSERT_EQ(feet.Project(&point, first, last, &got, &gotSegment), want) << k;
      if (!want) {
        ++misses;
        continue;
      }
      EXPECT_EQ(got.x, expected.x) << k;
      EXPECT_EQ(got.y, expected.y) << k;
      EXPECT_EQ(got.z, expected.z) << k;
      EXPECT_EQ(gotSegment, expectedSegment) << k;
      if (!ProjectPointOntoPolyline(&line, &point, false, nullptr, nullptr, from, to)) ++fallbacks;
      // A vertex of another line takes the level of the segment found.
      Poly source({{point.x, point.y, 0}});
      ASSERT_TRUE(ProjectVertexOntoPolyline(&source, source.FirstVertex, &line, from, to, true, &expected));
      ASSERT_TRUE(feet.ProjectVertex(&source, source.FirstVertex, first, last, true, &got));
      EXPECT_EQ(got.x, expected.x) << k;
      EXPECT_EQ(got.y, expected.y) << k;
      EXPECT_EQ(got.z, expected.z) << k;
    }
  }
  EXPECT_GT(fallbacks, 0);
  // A part that starts at the line's last vertex holds no segment.
  sPLineSectionFeet feet(&line, nullptr, nullptr);
  const sPoint near = line.LastVertex->Point;
  sPoint got{};
  EXPECT_FALSE(ProjectPointOntoPolylineOrNearVertex(&line, &near, false, &got, nullptr, line.LastVertex, nullptr));
  EXPECT_FALSE(feet.Project(&near, static_cast<size_t>(n - 1), static_cast<size_t>(n - 1), &got, nullptr));
  EXPECT_FALSE(feet.Project(&near, 5, 4, &got, nullptr));
  Poly other({{0, 0, 0}});
  EXPECT_FALSE(feet.ProjectVertex(&line, other.FirstVertex, 0, 3, true, &got));
  EXPECT_GT(misses, 0);
}

// ------------------------------------------------------------ insertion

TEST(PolylinePointFunctionsTest, InsertingAVertexAtAPoint) {
  Poly line({{0, 0, 0}, {10, 0, 0}});
  const sPoint nearStart = P(1e-4, 0), nearEnd = P(10 - 1e-4, 0), middle = P(4, 0, 3), off = P(4, 1);
  EXPECT_EQ(InsertsPLineVertexAtPoint(&line, line.FirstVertex, &nearStart, 1e-3), line.FirstVertex);
  EXPECT_EQ(InsertsPLineVertexAtPoint(&line, line.FirstVertex, &nearEnd, 1e-3), line.LastVertex);
  EXPECT_EQ(line.Vertexes(), 2);
  // Closer than the tolerance, strictly: at the tolerance a vertex is made.
  Poly edge({{0, 0, 0}, {10, 0, 0}});
  const sPoint atTolerance = P(1e-3, 0);
  sPLineVertex* atEdge = InsertsPLineVertexAtPoint(&edge, edge.FirstVertex, &atTolerance, 1e-3);
  EXPECT_EQ(atEdge, edge.At(1));
  EXPECT_EQ(edge.Vertexes(), 3);
  EXPECT_EQ(InsertsPLineVertexAtPoint(&line, line.FirstVertex, &off, 1e-3), nullptr);
  EXPECT_EQ(InsertsPLineVertexAtPoint(&line, line.LastVertex, &middle, 1e-3), nullptr);  // no segment
  Poly other({{0, 0, 0}, {10, 0, 0}});
  EXPECT_EQ(InsertsPLineVertexAtPoint(&line, other.FirstVertex, &middle, 1e-3), nullptr);
  sPLineVertex* made = InsertsPLineVertexAtPoint(&line, line.FirstVertex, &middle, 1e-3);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(line.At(1), made);
  EXPECT_TRUE(Near(made->Point, P(4, 0, 3)));
  EXPECT_EQ(made->Bulge, 0.0);

  // An arc splits into two arcs of the same circle.
  const sPoint low = P(1, -1), at30 = P(1 + std::cos(-pi / 6), std::sin(-pi / 6));
  for (const sPoint& point : {low, at30}) {
    Poly arc({{0, 0, 1}, {2, 0, 0}});
    sPLineVertex* split = InsertsPLineVertexAtPoint(&arc, arc.FirstVertex, &point, 1e-6);
    ASSERT_NE(split, nullptr);
    ASSERT_EQ(arc.Vertexes(), 3);
    for (const sPLineVertex* v : {arc.At(0), arc.At(1)}) {
      EXPECT_GT(v->Bulge, 0.0);
      sPoint mid;
      ASSERT_TRUE(BulgeArcMidPoint(&v->Point, &v->Next->Point, v->Bulge, &mid, nullptr, nullptr));
      const sPoint centre = P(1, 0);
      EXPECT_NEAR(Distance2D(&mid, &centre), 1.0, 1e-9);
      EXPECT_LT(mid.y, 0.0);  // on the original half circle
    }
    EXPECT_NEAR(4 * (std::atan(arc.At(0)->Bulge) + std::atan(arc.At(1)->Bulge)), pi, 1e-9);
  }
}

TEST(PolylinePointFunctionsTest, InsertingAtAFootAndMeasuringToTheEnd) {
  Poly line({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
  line.At(1)->Station = 10;
  line.At(2)->Station = 20;
  const sPoint point = P(15, 3);
  sPLineVertex* made = InsertsPLineVertexAtProjectedPoint(&line, &point, 1e-6, nullptr, true);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(Near(made->Point, P(15, 0)));
  EXPECT_EQ(made->Station, 15.0);  // the predecessor's 10 plus 5
  const sPoint other = P(5, -1);
  made = InsertsPLineVertexAtProjectedPoint(&line, &other, 1e-6, nullptr, false);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Station, 0.0);

  Poly ell({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  const sPoint p = P(4, 1);
  EXPECT_EQ(LengthFromPointTosPLineEnd(&ell, &p, 1e-6), 16.0);
  ASSERT_EQ(ell.Vertexes(), 4);  // the vertex at the foot stays
  EXPECT_TRUE(Near(ell.At(1)->Point, P(4, 0)));
  const sPoint nowhere = P(20, 20);
  EXPECT_EQ(LengthFromPointTosPLineEnd(&ell, &nowhere, 1e-6), 0.0);
}

// ------------------------------------------------------------ inside

TEST(PolylinePointFunctionsTest, PointWithinClosedPolyline) {
  Poly square({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
  Poly flagged({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true);
  Poly open({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  Poly step({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 2, 0}, {1, 3, 0}, {0, 3, 0}, {0, 0, 0}});
  Poly triangle({{0, 0, 0}, {4, 2, 0}, {0, 4, 0}, {0, 0, 0}});
  // A circle of two half arcs about (1, 0).
  Poly circle({{0, 0, 1}, {2, 0, 1}, {0, 0, 0}});
  struct Row {
    const char* name;
    const Poly* polyline;
    sPoint point;
    bool inside;
  } rows[] = {
      {"square, centre", &square, P(0.5, 0.5), true},
      {"square, right of it", &square, P(1.5, 0.5), false},
      {"square, above its left edge", &square, P(0, 2), false},
      {"square, below its left edge", &square, P(0, -1), false},
      {"square, above", &square, P(0.5, 1.5), false},
      {"closed by the flag, centre", &flagged, P(0.5, 0.5), true},
      {"closed by the flag, below", &flagged, P(0.5, -0.5), false},
      {"open", &open, P(0.5, 0.5), false},
      {"step, under the riser", &step, P(1, 0.5), true},
      {"step, in its upper part", &step, P(0.5, 2.5), true},
      {"step, beside its upper part", &step, P(1.5, 2.5), false},
      // A ray through a vertex where the outline turns back in x touches it:
      // both edges meeting there, or neither, count.
      {"triangle, below its tip", &triangle, P(4, -1), false},
      {"triangle, left of its tip", &triangle, P(3.5, 2), true},
      {"circle, upper half", &circle, P(1, 0.5), true},
      {"circle, lower half", &circle, P(1, -0.5), true},
      {"circle, above", &circle, P(1, 1.5), false},
      {"circle, beside", &circle, P(2.5, 0), false},
  };
  for (const Row& row : rows) EXPECT_EQ(PointWithinClosedPolyline(row.polyline, &row.point), row.inside) << row.name;
  Poly empty;
  const sPoint origin = P(0, 0);
  EXPECT_FALSE(PointWithinClosedPolyline(&empty, &origin));
  EXPECT_FALSE(PointWithinClosedPolyline(nullptr, &origin));
}

TEST(PolylinePointFunctionsTest, PointWithinClosedPolylineWithArcs) {
  const double q = std::tan(pi / 8.0);  // a quarter circle
  // (0, 0) to (10, 6) with corners of radius 1; the arcs end on x = 1 and 9.
  Poly rounded({{1, 0, 0}, {9, 0, q}, {10, 1, 0}, {10, 5, q}, {9, 6, 0}, {1, 6, q}, {0, 5, 0}, {0, 1, q}, {1, 0, 0}});
  // Radius 10 about the origin: an arc of 270 degrees from 45 to 315, and
  // one of 90 back through the rightmost point (10, 0).
  const double r = 10 / std::sqrt(2.0);
  Poly circle({{r, r, std::tan(3 * pi / 8)}, {r, -r, std::tan(pi / 8)}}, true);
  Poly repeated({{r, r, std::tan(3 * pi / 8)}, {r, -r, std::tan(pi / 8)}, {r, r, 0}});
  // Two half circles about (1, 0): a circle held exactly.
  Poly unit({{0, 0, 1}, {2, 0, 1}}, true);
  struct Row {
    const char* name;
    const Poly* polyline;
    sPoint point;
    bool inside;
  } rows[] = {
      // A ray through an arc's end vertex crosses once, not twice.
      {"rounded, on an arc's end x", &rounded, P(1, 3), true},
      {"rounded, near the bottom corner", &rounded, P(1, 0.5), true},
      {"rounded, near the top corner", &rounded, P(1, 5.5), true},
      {"rounded, below", &rounded, P(1, -2), false},
      {"rounded, in a corner's cut-off", &rounded, P(0.1, 0.1), false},
      // A ray that only touches an arc's circle does not cross it.
      {"circle, 50 below its rightmost point", &circle, P(10, -50), false},
      {"circle, 10,000 below it", &circle, P(10, -10000), false},
      {"circle, just inside it", &circle, P(9.99, 0), true},
      {"circle closed by its last vertex, 50 below", &repeated, P(10, -50), false},
      {"circle, below its leftmost point", &circle, P(-10, -50), false},
      // On the boundary: as the point a hair above (and right).
      {"rounded, on the bottom edge", &rounded, P(5, 0), true},
      {"rounded, on the top edge", &rounded, P(5, 6), false},
      {"rounded, on the left edge", &rounded, P(0, 3), true},
      {"rounded, on the right edge", &rounded, P(10, 3), false},
      {"rounded, at a bottom arc's end", &rounded, P(1, 0), true},
      {"unit circle, at its leftmost point (a hair above is out)", &unit, P(0, 0), false},
      {"unit circle, at its rightmost point", &unit, P(2, 0), false},
      {"unit circle, at its lowest point", &unit, P(1, -1), true},
      {"unit circle, at its highest point", &unit, P(1, 1), false},
  };
  for (const Row& row : rows) EXPECT_EQ(PointWithinClosedPolyline(row.polyline, &row.point), row.inside) << row.name;
}

// ------------------------------------------------------------ near points and sides

TEST(PolylinePointFunctionsTest, NearestPointOfALineList) {
  Poly lines({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {20, 5, 0}, {11, 2.5, 0}});
  lines.At(3)->z = 10;
  const sPoint point = P(11, 2.5);
  sPoint near;
  ASSERT_TRUE(NearestPointOnLineListToPoint(&lines, &point, &near));
  // Not (10, 2.5) on the gap between the lines, nor the odd last vertex.
  EXPECT_TRUE(Near(near, P(11, 5, 1)));
  const sPoint left = P(-3, 1);
  ASSERT_TRUE(NearestPointOnLineListToPoint(&lines, &left, &near));
  EXPECT_TRUE(Near(near, P(0, 0)));
  Poly single({{0, 0, 0}});
  EXPECT_FALSE(NearestPointOnLineListToPoint(&single, &point, &near));
}

TEST(PolylinePointFunctionsTest, NearestVertexAndPoints) {
  Poly hairpin({{0, 0, 0}, {10, 0, 0}, {10, 2, 0}, {0, 2, 0}});
  const sPoint point = P(1, 1.9), east = P(1, 0);
  sPLineVertex* nearest = nullptr;
  double distance = 0;
  ASSERT_TRUE(NearestVertexOnPolylineSection(&point, &hairpin, nullptr, nullptr, nullptr, &nearest, &distance));
  EXPECT_EQ(nearest, hairpin.At(3));
  EXPECT_NEAR(distance, std::hypot(1.0, 0.1), 1e-12);
  // Heading east, the nearer vertex's segment runs the other way.
  ASSERT_TRUE(NearestVertexOnPolylineSection(&point, &hairpin, nullptr, nullptr, &east, &nearest, &distance));
  EXPECT_EQ(nearest, hairpin.At(0));
  ASSERT_TRUE(
      NearestVertexOnPolylineSection(&point, &hairpin, hairpin.At(1), hairpin.At(2), nullptr, &nearest, nullptr));
  EXPECT_EQ(nearest, hairpin.At(2));
  Poly other({{0, 0, 0}});
  EXPECT_FALSE(
      NearestVertexOnPolylineSection(&point, &hairpin, other.FirstVertex, nullptr, nullptr, &nearest, nullptr));

  Poly five({{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}, {5, 5, 0}});
  sPoint points[5] = {};
  EXPECT_EQ(GetPointsFromsPline(&five, points, 2), 2);
  EXPECT_TRUE(Near(points[1], P(2, 2)));
  EXPECT_TRUE(Near(points[2], P(0, 0)));  // untouched
  EXPECT_EQ(GetPointsFromsPline(&five, points, 10), 5);
  EXPECT_EQ(GetPointsFromsPline(&five, points, 0), 0);
  EXPECT_EQ(GetPointsFromsPline(nullptr, points, 2), 0);

  const sPoint nearFirst = P(1.5, 1);
  EXPECT_TRUE(PointNearersPLineStart(&five, &nearFirst));
  const sPoint nearLast = P(5, 4.5);
  EXPECT_FALSE(PointNearersPLineStart(&five, &nearLast));
  EXPECT_FALSE(PointNearersPLineStart(nullptr, &nearFirst));
}

TEST(PolylinePointFunctionsTest, NearestVertexRunningTheCallersWay) {
  // East, north, then a half circle back west that leaves its start heading
  // north; the last vertex takes the direction its arriving segment starts
  // with.
  Poly line({{0, 0, 0}, {10, 0, 0}, {10, 10, 1}, {0, 10, 0}});
  struct Row {
    const char* name;
    sPoint point;
    sPoint heading;
    int32_t expected;  // -1: none runs that way
  } rows[] = {
      {"leaving north", P(10, 0.1), P(0, 1), 1},
      {"square to the heading is not its way", P(10, 0.1), P(1, 0), 0},
      {"an arc by its start tangent, not its chord", P(10, 9.9), P(0, 1), 2},
      {"nothing runs west", P(10, 9.9), P(-1, 0), -1},
      {"the last vertex by its arriving segment", P(0, 10.1), P(0, 1), 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    sPLineVertex* nearest = nullptr;
    const bool found =
        NearestVertexOnPolylineSection(&row.point, &line, nullptr, nullptr, &row.heading, &nearest, nullptr);
    EXPECT_EQ(found, row.expected >= 0);
    if (row.expected >= 0) {
      EXPECT_EQ(nearest, line.At(row.expected));
    }
  }
}

TEST(PolylinePointFunctionsTest, SidesAndRanges) {
  Poly line({{0, 0, 0}, {10, 0, 0}}), upper({{0, 4, 0}, {10, 4, 0}});
  struct Row {
    sPoint point;
    int32_t side;
  } rows[] = {{P(5, 1), 0}, {P(5, 0.05), 1}, {P(5, -1), 2}, {P(12, -1), 2}};
  for (const double window : {0.0, 3.0}) {
    for (const Row& row : rows) {
      int32_t side = -1;
      ASSERT_TRUE(FindsPLineSectionNearPoint(&line, &row.point, window, 0.1, &side));
      EXPECT_EQ(side, row.side) << row.point.x << ", " << row.point.y << " window " << window;
    }
  }
  const sPoint between = P(5, 2), above = P(5, 6), onLine = P(5, 0.05);
  EXPECT_TRUE(FindVertexRangeNearPoint(&line, &upper, &between, 0.0, 0.1));
  EXPECT_FALSE(FindVertexRangeNearPoint(&line, &upper, &above, 0.0, 0.1));
  EXPECT_TRUE(FindVertexRangeNearPoint(&line, &upper, &onLine, 0.0, 0.1));
  EXPECT_TRUE(FindVertexRangeNearPoint(&line, &upper, &between, 20.0, 0.1));
}

// ------------------------------------------------------------ function table

class PolylineSlotsTest : public EngineTest {};

TEST_F(PolylineSlotsTest, TheServicesAreStored) {
  for (int32_t slot : {711, 712, 713, 714, 728, 729, 730, 731, 734, 735, 736, 737, 739, 741})
    EXPECT_NE(*SlotCell(Settings, slot), nullptr) << slot;
  Poly square({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}), results;
  const sPoint inside = P(0.5, 0.5), a = P(-1, 0.5), b = P(2, 0.5);
  EXPECT_TRUE((CallSlot<slot::PointWithinClosedPolyline, bool>(static_cast<const sPLine*>(&square), &inside)));
  EXPECT_EQ(
      (CallSlot<slot::IntersectsPLineAndLine, int32_t>(static_cast<sPLine*>(&results), static_cast<const sPLine*>(&square), &a, &b, false,
                              static_cast<const sPLineVertex*>(nullptr), static_cast<const sPLineVertex*>(nullptr))),
      2);
  EXPECT_EQ((CallSlot<slot::MaximumDistance2PolylinePoints, double>(static_cast<const sPLine*>(&square))), 1.0);
  Settings->ModuleDown[kDownDWG] = 1;
  EXPECT_FALSE((CallSlot<slot::PointWithinClosedPolyline, bool>(static_cast<const sPLine*>(&square), &inside)));
  EXPECT_EQ((CallSlot<slot::GetPointsFromsPline, int32_t>(static_cast<const sPLine*>(&square), static_cast<sPoint*>(nullptr), 2)), kStatusNotAvailable);
  Settings->ModuleDown[kDownDWG] = 0;
}

}  // namespace
