// The chord crossings of an edge line walked run by run against the plain
// walk of the roundabout path builder: the same crossings, in the same
// order, to the bit, for lines of every kind, chords of every direction and
// walks from any vertex to any stop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "jtn/JTN_ChordCrossings.h"
#include "jtn/JTN_VehiclePath.h"
#include "lib_dwg.h"

namespace {
namespace jtn_chord_crossings_test {

namespace {

// Owns its vertex chain: the destructor drops it on every way out of a test, an ASSERT that
// returns early included. Copying is deleted because two copies would hold the same vertices and
// drop them twice.
struct Line : sPLine {
  Line() = default;
  ~Line() { sPLine::Drop(this); }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;
};

// Comparing bytes lets two NaNs of one bit pattern match and tells 0.0 from -0.0; == would decide
// both cases the other way.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A repeatable stream of numbers in [0, 1).
struct Numbers {
  uint32_t seed;
  // The state wraps modulo 2^32. Dropping its low 8 bits leaves a 24-bit integer, and division by
  // 2^24 is exact in a double, so the largest result is 16777215/16777216 and 1 is not reached.
  double Next() {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) / 16777216.0;
  }
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// An edge line as the fastest paths' corridors give them: a wavering arc
// about (cx, cy), vertices `count` long, with some vertices changed after.
void Arc(Line* line, double cx, double cy, double radius, int32_t count, double waver, uint32_t seed) {
  Numbers n{seed};
  for (int32_t i = 0; i < count; ++i) {
    // Angles run from -0.3 up to just short of 2.3 radians; with 150 vertices the last is -0.3 +
    // 2.6 * 149 / 150, about 2.283.
    const double a = -0.3 + 2.6 * i / count;
    // A waver of 0.08 scales the radius by 0.96 to 1.04, so a radius of 30 varies from 28.8 to
    // 31.2; a waver of 0 leaves it constant.
    const double r = radius * (1.0 + waver * (n.Next() - 0.5));
    sPLine::Add(line, cx + r * std::cos(a), cy + r * std::sin(a), 0.0, 0.0);
  }
}

void Zigzag(Line* line, double y, int32_t count) {
  for (int32_t i = 0; i < count; ++i) sPLine::Add(line, 3.0 * i, y + ((i % 2) ? 2.0 : -2.0), 0.0, 0.0);
}

void Straight(Line* line, int32_t count) {
  for (int32_t i = 0; i < count; ++i) sPLine::Add(line, 1.5 * i, 0.0, 0.0, 0.0);
}

// Each vertex twice, and every fifth three times.
void Repeated(Line* line) {
  // Equal neighbours give segments of no length. Eight of the 40 places are tripled and 32
  // doubled, 88 vertices in all.
  for (int32_t i = 0; i < 40; ++i) {
    const double x = 2.0 * i, y = (i % 7) - 3.0;
    const int32_t times = i % 5 == 0 ? 3 : 2;
    for (int32_t k = 0; k < times; ++k) sPLine::Add(line, x, y, 0.0, 0.0);
  }
}

void SetVertex(Line* line, int32_t index, double x, double y) {
  sPLineVertex* v = sPLine::GetVertex(line, index);
  ASSERT_NE(v, nullptr);
  v->x = x;
  v->y = y;
}

// The counts are asserted before the loop so that no index runs past the shorter list. That ASSERT
// leaves this helper only, so a caller in a loop has to check for failure itself.
void ExpectSameCrossings(const RoundaboutPath& plain, bool plainFound, const RoundaboutPath& runs, bool runsFound,
                         const std::string& name) {
  EXPECT_EQ(plainFound, runsFound) << name;
  ASSERT_EQ(plain.CrossingCount(), runs.CrossingCount()) << name;
  for (int32_t i = 0; i < plain.CrossingCount(); ++i) {
    const ChordCrossing* a = plain.Crossing(i);
    const ChordCrossing* b = runs.Crossing(i);
    // Vertices are compared by address, which works because both walks went over the same line
    // object.
    EXPECT_EQ(a->Vertex, b->Vertex) << name << " crossing " << i;
    EXPECT_EQ(a->LineKey, b->LineKey) << name << " crossing " << i;
    EXPECT_TRUE(SameBits(a->Point.x, b->Point.x) && SameBits(a->Point.y, b->Point.y) &&
                SameBits(a->Point.z, b->Point.z))
        << name << " crossing " << i;
    EXPECT_TRUE(SameBits(a->Distance, b->Distance)) << name << " crossing " << i;
  }
}

TEST(ChordCrossingsTest, RunsFindThePlainWalksCrossings) {
  struct Case {
    const char* name;
    void (*make)(Line*);
  };
  const Case lines[] = {
      {"a wavering arc", [](Line* l) { Arc(l, 0.0, 0.0, 30.0, 150, 0.08, 1); }},
      {"a wavering arc far from the origin", [](Line* l) { Arc(l, 512345.0, 6789012.0, 30.0, 150, 0.08, 2); }},
      {"a zigzag", [](Line* l) { Zigzag(l, 0.0, 60); }},
      {"a straight along the x axis", [](Line* l) { Straight(l, 50); }},
      {"repeated vertices", [](Line* l) { Repeated(l); }},
      {"an arc with a vertex not a number",
       [](Line* l) {
         Arc(l, 0.0, 0.0, 30.0, 90, 0.05, 3);
         SetVertex(l, 40, kNaN, 3.0);
       }},
      {"an arc with a vertex at infinity",
       [](Line* l) {
         Arc(l, 0.0, 0.0, 30.0, 90, 0.05, 4);
         SetVertex(l, 57, 1.0, kInfinity);
       }},
      {"two vertices", [](Line* l) {
         sPLine::Add(l, -5.0, -5.0, 0.0, 0.0);
         sPLine::Add(l, 5.0, 5.0, 0.0, 0.0);
       }},
  };
  for (const Case& c : lines) {
    Line line;
    c.make(&line);
    std::vector<const sPLineVertex*> vertices;
    double minX = kInfinity, maxX = -kInfinity, minY = kInfinity, maxY = -kInfinity;
    for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) {
      vertices.push_back(v);
      // A vertex with a NaN or infinite coordinate stays out of the bounds; an infinite maxY would
      // make h infinite and spoil the chords placed by it.
      if (std::isfinite(v->x) && std::isfinite(v->y)) {
        minX = std::min(minX, v->x), maxX = std::max(maxX, v->x);
        minY = std::min(minY, v->y), maxY = std::max(maxY, v->y);
      }
    }
    const size_t n = vertices.size();
    // Chords at random about the line, from vertex to vertex, square to the
    // axes, of no length and through a point that is not a number.
    std::vector<std::pair<sPoint, sPoint>> chords;
    Numbers r{77};
    // The added 1.0 keeps both sizes positive for a flat line: the straight has no height, yet h
    // is 1.
    const double w = maxX - minX + 1.0, h = maxY - minY + 1.0;
    auto at = [&](double u, double v) {
      // Spreads [0, 1) over the box widened by a fifth on each side. For the straight, x from 0 to
      // 73.5 gives w = 74.5 and chord ends between -14.9 and 89.4.
      return sPoint{minX - 0.2 * w + 1.4 * w * u, minY - 0.2 * h + 1.4 * h * v, 0.0};
    };
    for (int32_t i = 0; i < 60; ++i) chords.push_back({at(r.Next(), r.Next()), at(r.Next(), r.Next())});
    // Written as i + 7 < n because n - 7 would wrap for the line of two vertices. In the arc with
    // the NaN vertex, i = 40 makes that vertex itself a chord end.
    for (size_t i = 0; i + 7 < n; i += 5) chords.push_back({vertices[i]->Point, vertices[n - 1 - i]->Point});
    for (size_t i = 1; i + 1 < n; i += 9) chords.push_back({vertices[i - 1]->Point, vertices[i + 1]->Point});
    for (int32_t i = 0; i < 6; ++i) {
      const sPoint p = at(r.Next(), r.Next());
      chords.push_back({p, sPoint{p.x, p.y + h, 0.0}});
      chords.push_back({p, sPoint{p.x - w, p.y, 0.0}});
      chords.push_back({p, p});
    }
    chords.push_back({sPoint{kNaN, minY, 0.0}, sPoint{maxX, maxY, 0.0}});
    chords.push_back({sPoint{minX, minY, 0.0}, sPoint{maxX, kNaN, 0.0}});
    // The straight's own line, and one along the zigzag's ridge.
    chords.push_back({sPoint{minX - 1.0, 0.0, 0.0}, sPoint{maxX + 1.0, 0.0, 0.0}});
    chords.push_back({sPoint{minX, 2.0, 0.0}, sPoint{maxX, 2.0, 0.0}});

    // On a short line these repeat: two vertices give 0, 1, 0, 1, 0, 1.
    const size_t starts[] = {0, 1, n / 3, n / 2, n - 2, n - 1};
    RoundaboutPath plain(1.0), walked(1.0);
    // The wavering arc's 149 segments divide evenly by neither 3 nor 16.
    for (int32_t segments : {1, 3, 16}) {
      const ChordCrossingRuns runs(&line, ChordCrossingOptions{segments});
      ASSERT_EQ(runs.VertexCount(), static_cast<int32_t>(n)) << c.name;
      for (size_t ci = 0; ci < chords.size(); ++ci) {
        const sPoint& p = chords[ci].first;
        const sPoint& q = chords[ci].second;
        for (size_t s : starts) {
          if (s >= n) continue;
          const sPLineVertex* first = vertices[s];
          // A null stop sets no end vertex. The other wraps round, so it can lie before the start:
          // with n = 150 and s = 149 it is vertex 36. With two vertices n / 4 is 0 and the stop is
          // the start itself.
          for (const sPLineVertex* stop : {static_cast<const sPLineVertex*>(nullptr), vertices[(s + n / 4) % n]}) {
            const std::string name = std::string(c.name) + ", runs of " + std::to_string(segments) + ", chord " +
                                     std::to_string(ci) + ", from " + std::to_string(s);
            // Both paths are reused for every walk, so they are emptied first to compare this
            // walk's crossings alone.
            plain.ClearCrossings();
            walked.ClearCrossings();
            const bool plainFound = plain.CollectChordCrossings(first, stop, true, nullptr, &p, &q);
            const bool runsFound = walked.CollectChordCrossings(runs, first, stop, nullptr, &p, &q);
            ExpectSameCrossings(plain, plainFound, walked, runsFound, name);
            // Stops at the first mismatch, whose name gives line, run size, chord and start; going
            // on could repeat it for thousands of walks.
            if (::testing::Test::HasFailure()) return;
          }
        }
      }
    }
  }
}

// Enough chords cross the arc somewhere for the table above to test crossings
// and not only their absence.
TEST(ChordCrossingsTest, AChordAcrossAnArcCrossesItTwice) {
  Line line;
  // No waver puts the vertices on the circle itself. Segments span about 0.017 radians and dip
  // roughly 0.001 inside it, well within the 0.1 allowed below.
  Arc(&line, 0.0, 0.0, 30.0, 150, 0.0, 5);
  const ChordCrossingRuns runs(&line);
  // Through the arc's points at 0.2 and 2 radians, reaching a fifth beyond.
  const sPoint a{30.0 * std::cos(0.2), 30.0 * std::sin(0.2), 0.0}, b{30.0 * std::cos(2.0), 30.0 * std::sin(2.0), 0.0};
  const sPoint p{a.x + 0.2 * (a.x - b.x), a.y + 0.2 * (a.y - b.y), 0.0};
  const sPoint q{b.x + 0.2 * (b.x - a.x), b.y + 0.2 * (b.y - a.y), 0.0};
  RoundaboutPath path(1.0);
  ASSERT_TRUE(path.CollectChordCrossings(runs, line.FirstVertex, nullptr, nullptr, &p, &q));
  ASSERT_EQ(path.CrossingCount(), 2);
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(std::hypot(path.Crossing(i)->Point.x, path.Crossing(i)->Point.y), 30.0, 0.1);
    EXPECT_EQ(path.Crossing(i)->LineKey, line.FirstVertex);
  }
  // Distance grows from p towards q, so the crossing near a comes first.
  EXPECT_LT(path.Crossing(0)->Distance, path.Crossing(1)->Distance);
  EXPECT_NEAR(path.Crossing(0)->Point.x, a.x, 0.1);
  EXPECT_NEAR(path.Crossing(1)->Point.x, b.x, 0.1);
}

// Both lines have equal coordinates, so only the vertex's identity can tell them apart.
TEST(ChordCrossingsTest, AVertexOfAnotherLineHasNoPlace) {
  Line line, other;
  Zigzag(&line, 0.0, 10);
  Zigzag(&other, 0.0, 10);
  const ChordCrossingRuns runs(&line);
  EXPECT_EQ(runs.IndexOf(line.FirstVertex->Next->Next), 2);
  EXPECT_EQ(runs.IndexOf(other.FirstVertex->Next), -1);
  EXPECT_EQ(runs.IndexOf(nullptr), -1);
  // A walk from it is the plain walk along its own line.
  const sPoint p{4.0, -10.0, 0.0}, q{4.0, 10.0, 0.0};
  RoundaboutPath plain(1.0), walked(1.0);
  const bool plainFound = plain.CollectChordCrossings(other.FirstVertex, nullptr, true, nullptr, &p, &q);
  const bool runsFound = walked.CollectChordCrossings(runs, other.FirstVertex, nullptr, nullptr, &p, &q);
  // Without a crossing the comparison would hold for two empty lists, and Crossing(0) below would
  // have nothing to return.
  ASSERT_TRUE(plainFound);
  ExpectSameCrossings(plain, plainFound, walked, runsFound, "another line");
  // The chord at x = 4 cuts the segment from (3, 2) to (6, -2), and the crossing names the vertex
  // that starts it.
  EXPECT_EQ(walked.Crossing(0)->Vertex, other.FirstVertex->Next);
}

}  // namespace

}  // namespace jtn_chord_crossings_test
}  // namespace
