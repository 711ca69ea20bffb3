// The kerb parallels a corner join searches, built from a window start on,
// against the whole kerbs' parallels: the first crossing (point and the
// exit parallel's segment) and both last vertices must be the same, bit for
// bit, on a table of corners; and the window must be used where the kerbs
// run far apart, and not where a stretch cannot be bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "jtn/JTN_KerbCornerParallels.h"
#include "jtn/JTN_Utility.h"
#include "lib_geom.h"

namespace {

using testing_support::EngineTest;

class KerbCornerParallelsTest : public EngineTest {};

struct Line {
  sPLine p;
  Line() = default;
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;
  ~Line() { DropsPLineVertexList(&p); }
};

// What a kerb's shape is made of, along it from its far end.
struct KerbShape {
  double length = 70;         // the straight run, metres
  double step = 0.3;          // vertex spacing
  double radius = 11.5;       // the bend into the roundabout
  double bend = 1.2;          // its turn, radians (positive: to the right)
  double kinkAt = -1;         // a corner of kinkTurn radians this far along (none below 0)
  double kinkTurn = 0;
  int32_t arcVertex = -1;     // a vertex given a bulge (none below 0)
  double endTurn = 0;         // a last short segment turning by this much
};

// The kerb of an arm along -y towards the roundabout from (8, -100),
// rotated by `turn` about the origin and, for an exit kerb, mirrored in
// y = -x so that the two kerbs meet near (19.4, -19.4) when turn is 0.
void MakeKerb(const KerbShape& shape, bool mirrored, double turn, sPLine* line) {
  std::vector<sPoint> points;
  double x = 8, y = -100, heading = std::numbers::pi / 2;
  points.push_back({x, y, 0});
  const int32_t straight = static_cast<int32_t>(shape.length / shape.step);
  for (int32_t i = 1; i <= straight; ++i) {
    if (shape.kinkAt >= 0 && std::fabs(i * shape.step - shape.kinkAt) < shape.step / 2) heading -= shape.kinkTurn;
    x += shape.step * std::cos(heading);
    y += shape.step * std::sin(heading);
    points.push_back({x, y, 0});
  }
  const int32_t bendSteps = static_cast<int32_t>(shape.radius * shape.bend / shape.step);
  const double dTurn = shape.bend / std::max(bendSteps, 1);
  for (int32_t i = 0; i < bendSteps; ++i) {
    heading -= dTurn;
    x += shape.step * std::cos(heading);
    y += shape.step * std::sin(heading);
    points.push_back({x, y, 0});
  }
  if (shape.endTurn != 0) {
    heading -= shape.endTurn;
    points.push_back({x + 0.5 * std::cos(heading), y + 0.5 * std::sin(heading), 0});
  }
  const double c = std::cos(turn), s = std::sin(turn);
  for (size_t i = 0; i < points.size(); ++i) {
    sPoint p = points[i];
    if (mirrored) p = sPoint{-p.y, -p.x, 0};
    sPLine::Add(line, c * p.x - s * p.y, s * p.x + c * p.y, 0.0,
                static_cast<int32_t>(i) == shape.arcVertex ? 0.05 : 0.0);
  }
}

void WholeParallel(const sPLine* kerb, double offset, sPLine* out) {
  sPLineVertex* ends[2] = {kerb->FirstVertex, kerb->LastVertex};
  const double offsets[2] = {offset, offset};
  VariableOffsetBetweenVertices(out, kerb, ends, offsets, 2, 1e-4, nullptr, 0);
}

struct Search {
  bool found = false;
  sPoint crossing{};
  sPoint otherSegment{};
  sPoint entryLast{};
  sPoint exitLast{};
};

Search SearchOf(const sPLine* P, const sPLine* Q) {
  Search s;
  sPLineVertex* other = nullptr;
  s.found = FindFirstPolylineCrossing(P, Q, &s.crossing, true, true, &other) != nullptr;
  if (other) s.otherSegment = other->Point;
  if (P->LastVertex) s.entryLast = P->LastVertex->Point;
  if (Q->LastVertex) s.exitLast = Q->LastVertex->Point;
  return s;
}

void ExpectSamePoint(const sPoint& a, const sPoint& b, const char* what, const char* name) {
  EXPECT_EQ(a.x, b.x) << name << ": " << what;
  EXPECT_EQ(a.y, b.y) << name << ": " << what;
}

TEST_F(KerbCornerParallelsTest, TheSearchFindsWhatTheWholeParallelsGive) {
  KerbShape plain;
  KerbShape kinked = plain;
  kinked.kinkAt = 40;
  kinked.kinkTurn = 1.3;  // beyond the bound's 60 degrees
  KerbShape arced = plain;
  arced.arcVertex = 5;
  // A kink of 2.3 rad (132 degrees) 57.8 m along: the window starts just
  // before it, and the kink's corner on the parallel, the window's second
  // vertex, lies 15 tan(1.15) = 33.5 m past the offset ends, up among
  // the exit parallel.
  KerbShape sharp = plain;
  sharp.kinkAt = 57.8;
  sharp.kinkTurn = 2.3;
  KerbShape hooked = plain;
  hooked.endTurn = 2.9;  // a near reversal: a long mitre at the end
  KerbShape fine = plain;
  fine.step = 0.05;
  KerbShape longSteps = plain;
  longSteps.step = 7;
  const double third = std::numbers::pi / 6;
  enum class Window { kUsed, kNot, kEither };
  using enum Window;
  const struct {
    const char* name;
    KerbShape entry, exit;
    double turn;     // the exit kerb's arm turned further round
    double offset;   // the entry kerb's offset; the exit's is its negative
    Window window;   // whether vertices should be left out
  } cases[] = {
      {"right angle, parallels apart", plain, plain, 0, -15, kUsed},
      {"right angle, parallels towards each other", plain, plain, 0, 15, kUsed},
      {"right angle, small radius", plain, plain, 0, 3, kUsed},
      {"sixty degrees", plain, plain, third, -15, kUsed},
      {"sixty degrees, towards", plain, plain, third, 15, kUsed},
      {"forty-five degrees", plain, plain, std::numbers::pi / 4, 10, kUsed},
      {"wide corner", plain, plain, -third, 15, kEither},
      {"arms nearly together", plain, plain, 1.45, 15, kEither},
      {"kink before the window", kinked, plain, 0, 15, kUsed},
      {"sharp kink whose corner reaches the exit parallel", sharp, plain, 0, 15, kNot},
      {"arc at the start", arced, arced, 0, 15, kNot},
      {"hooked ends", hooked, hooked, 0, 15, kNot},
      {"hooked ends, apart", hooked, hooked, 0, -15, kUsed},
      {"finely sampled", fine, fine, 0, 15, kUsed},
      {"too few vertices to leave out", longSteps, longSteps, 0, -15, kNot},
  };
  for (const auto& c : cases) {
    Line entry, exit;
    MakeKerb(c.entry, false, 0, &entry.p);
    MakeKerb(c.exit, true, c.turn, &exit.p);
    Line P, Q, p, q;
    WholeParallel(&entry.p, c.offset, &P.p);
    WholeParallel(&exit.p, -c.offset, &Q.p);
    KerbCornerParallelOptions options;
    options.gap = 1e-3;
    const int32_t leftOut = KerbCornerParallels(&entry.p, c.offset, &exit.p, -c.offset, 1e-4, options, &p.p, &q.p);
    if (c.window != kEither) {
      EXPECT_EQ(leftOut > 0, c.window == kUsed) << c.name << ": " << leftOut << " left out";
    }
    const Search whole = SearchOf(&P.p, &Q.p), windowed = SearchOf(&p.p, &q.p);
    EXPECT_EQ(whole.found, windowed.found) << c.name;
    ExpectSamePoint(whole.crossing, windowed.crossing, "crossing", c.name);
    ExpectSamePoint(whole.otherSegment, windowed.otherSegment, "exit segment", c.name);
    ExpectSamePoint(whole.entryLast, windowed.entryLast, "entry end", c.name);
    ExpectSamePoint(whole.exitLast, windowed.exitLast, "exit end", c.name);
  }
}

TEST_F(KerbCornerParallelsTest, WithoutAGapOrWithAnEndlessOffsetTheKerbsAreOffsetWhole) {
  KerbShape plain;
  for (const auto& [gap, offset] : {std::pair{0.0, 15.0}, std::pair{1e-3, std::numeric_limits<double>::infinity()}}) {
    Line entry, exit, p, q;
    MakeKerb(plain, false, 0, &entry.p);
    MakeKerb(plain, true, 0, &exit.p);
    KerbCornerParallelOptions options;
    options.gap = gap;
    EXPECT_EQ(KerbCornerParallels(&entry.p, offset, &exit.p, -offset, 1e-4, options, &p.p, &q.p), 0);
  }
}

}  // namespace
