// Nearest points kept from one outer line and taken over for another: every
// answer taken over is the plain search's on the other line, bit for bit,
// and answers are taken over where the lines' shared start decides them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dwg/DWG_pline.h"
#include "jtn/JTN_OuterNearestReuse.h"
#include "lib_dwg.h"
#include "tests/dwg/GeometryTestSupport.h"

namespace {
namespace jtn_outer_nearest_reuse_test {

namespace {

using geometry_test::V;
using Line = geometry_test::Poly;

// The other line's vertices up to (not with) its last `drop`, then `more`,
// appended to the line.
void AppendFrom(Line& line, const sPLine& other, int drop, std::initializer_list<V> more) {
  int count = sPLine::Vertexes(&other) - drop;
  for (const sPLineVertex* v = other.FirstVertex; v && count > 0; v = v->Next, --count)
    sPLine::Add(&line, v->x, v->y, v->z, v->Bulge);
  for (const V& v : more) sPLine::Add(&line, v.x, v.y, 0.0, v.bulge);
}

sPoint Nearest(const sPLine& line, const sPoint& point) {
  sPoint closest{};
  EXPECT_EQ(MinDistanceTosPLine(&line, &point, &closest, nullptr, nullptr, nullptr, nullptr), 1);
  return closest;
}

// An arc of short segments about the origin, from angle 0 on, as the outer
// definition lines are after their arcs are flattened.
void Arc(Line* line, double radius, int segments, double step, double bulgeFrom = 1e9, double bulgeTo = -1) {
  for (int i = 0; i <= segments; ++i) {
    const double a = i * step;
    sPLine::Add(line, radius * std::cos(a), radius * std::sin(a), 0.0, i >= bulgeFrom && i < bulgeTo ? 0.004 : 0.0);
  }
}

// Keeps the plain search's answers on `kept` for every vertex of `base`
// but the last (as the lane lines ask), takes them over for `other`, and
// checks each against the plain search there; the number taken over.
size_t TakenOver(const sPLine& kept, const sPLine& other, const sPLine& base, const sPLine* askedBase = nullptr) {
  std::vector<sPoint> answers;
  for (const sPLineVertex* v = base.FirstVertex; v && v->Next; v = v->Next) answers.push_back(Nearest(kept, v->Point));
  OuterNearestReuse reuse;
  reuse.Keep(&kept, &base, answers);
  const sPLine& asked = askedBase ? *askedBase : base;
  const std::vector<sPoint> held = reuse.Answers(&other, &asked);
  size_t i = 0;
  for (const sPLineVertex* v = asked.FirstVertex; v && i < held.size(); v = v->Next, ++i)
    EXPECT_TRUE(SameBits(held[i], Nearest(other, v->Point))) << "vertex " << i;
  EXPECT_LE(held.size(), answers.size());
  return held.size();
}

TEST(OuterNearestReuseTest, TakesOverOnlyAnswersThePlainSearchGivesOnTheOtherLine) {
  // The lane base line: an arc inside the outer lines, of its own vertices.
  Line base;
  Arc(&base, 35, 120, 0.02);
  const size_t all = 120;
  Line kept;
  Arc(&kept, 40, 150, 0.02, 40, 60);
  // The road edge: the outer line but its end, then on round a corner away
  // from the base line; one whose corner comes back in near the base line's
  // far end; a straight and a bulged end past it.
  Line edge, back, across, straightEnd, arcEnd, shorter, identical, moved;
  AppendFrom(edge, kept, 1, {{-41, 4, 0}, {-50, -20, 0}, {-70, -30, 0}});
  AppendFrom(back, kept, 1, {{-28, 24, 0}});
  // The segment from the last shared vertex runs across the base line to a
  // vertex far from it.
  AppendFrom(across, kept, 1, {{60, 20, 0}});
  AppendFrom(straightEnd, kept, 1, {{40 * std::cos(3.0) - 1, 40 * std::sin(3.0), 0}});
  AppendFrom(arcEnd, kept, 0, {{-60, 20, 0.5}, {-70, 0, 0}});
  // Without its last stretch, which runs beside the base line's end.
  AppendFrom(shorter, kept, 40, {});
  AppendFrom(identical, kept, 0, {});
  AppendFrom(moved, kept, 0, {});
  moved.FirstVertex->x += 1e-9;
  // A zero of the other sign is another vertex.
  Line zeroes({{0.0, 0, 0}, {10, 0, 0}, {10, 10, 0}}), negative({{-0.0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  Line square({{2, 2, 0}, {8, 2, 0}, {8, 8, 0}});
  // The lines part at (10, 0): the answer on the kept line's segment on
  // from there is not on the other's.
  Line straight({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}}), turning({{0, 0, 0}, {10, 0, 0}, {10, 30, 0}});
  Line point({{15, 3, 0}, {15, 4, 0}});
  enum Taken { kAll, kNone, kSome, kAny };
  struct Case {
    const char* name;
    const sPLine* kept;
    const sPLine* other;
    const sPLine* base;
    Taken taken;
  };
  const Case cases[] = {
      {"the road edge round the corner", &kept, &edge, &base, kAll},
      {"the same line", &kept, &identical, &base, kAll},
      {"a straight end", &kept, &straightEnd, &base, kAll},
      {"a corner back near the base line's end", &kept, &back, &base, kSome},
      {"a segment across the base line", &kept, &across, &base, kSome},
      {"a shorter line", &kept, &shorter, &base, kSome},
      {"an arc end", &kept, &arcEnd, &base, kAny},
      {"the first vertex moved", &kept, &moved, &base, kNone},
      {"a zero of the other sign", &zeroes, &negative, &square, kNone},
      {"the kept line's segment where they part", &straight, &turning, &point, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t held = TakenOver(*c.kept, *c.other, *c.base);
    switch (c.taken) {
      case kAll:
        EXPECT_EQ(held, all);
        break;
      case kNone:
        EXPECT_EQ(held, 0u);
        break;
      case kSome:
        EXPECT_GT(held, 0u);
        EXPECT_LT(held, all);
        break;
      case kAny:
        break;
    }
  }
}

TEST(OuterNearestReuseTest, AnEqualDistanceOnTheOtherLinesRestIsLeftToTheSearch) {
  // Half way along the first segment, 5 off: the foot there. The other line
  // goes round and back to a vertex as far, (5, 10), and on: a later vertex
  // at an equal distance wins the plain search.
  Line base({{5, 5, 0}, {5, 6, 0}});
  Line kept({{0, 0, 0}, {10, 0, 0}});
  Line vertex({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 20, 0}, {5, 20, 0}, {5, 10, 0}, {5, 30, 0}});
  EXPECT_EQ(TakenOver(kept, vertex, base), 0u);
  EXPECT_EQ(Nearest(vertex, base.FirstVertex->Point).y, 10.0);
  // Feet as far on the other line's rest keep the first, but no box can
  // tell that apart from a nearer one.
  Line feet({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
  EXPECT_EQ(TakenOver(kept, feet, base), 0u);
}

TEST(OuterNearestReuseTest, StopsAtTheFirstBaseVertexThatMoved) {
  Line base, changed;
  Arc(&base, 35, 30, 0.02);
  Arc(&changed, 35, 30, 0.02);
  sPLine::GetVertex(&changed, 7)->y += 0.5;
  Line kept, edge;
  Arc(&kept, 40, 40, 0.02);
  AppendFrom(edge, kept, 1, {{50, 50, 0}});
  EXPECT_EQ(TakenOver(kept, edge, base, &changed), 7u);
}

TEST(OuterNearestReuseTest, NothingIsTakenOverForAClosedLineOrWithNothingKept) {
  Line base({{1, 1, 0}, {2, 1, 0}, {3, 1, 0}});
  Line kept({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  Line closed({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  closed.Closed = 1;
  EXPECT_EQ(TakenOver(kept, closed, base), 0u);
  EXPECT_EQ(TakenOver(closed, kept, base), 0u);
  OuterNearestReuse empty;
  EXPECT_TRUE(empty.Empty());
  EXPECT_TRUE(empty.Answers(&kept, &base).empty());
}

}  // namespace

}  // namespace jtn_outer_nearest_reuse_test
}  // namespace
