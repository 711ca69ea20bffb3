// Hatch lines of closed regions, their drawing with a shade factor, and the
// default spacing by vehicle width.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <vector>

#include "CorvaldCadEntity.h"
#include "EngineFixture.h"
#include "EnvelopeFixture.h"
#include "Junctions.h"
#include "Styles.h"
#include "rpt/RPT_Hatching.h"

namespace {
namespace rpt_hatching_test {

namespace {

using namespace envelope_fixture;

constexpr double kS = 100.0;  // the spacing of these tests

struct Segment {
  double X1, Y1, X2, Y2;
};

std::vector<Segment> Segments(const sPLine& hatch) {
  std::vector<Segment> out;
  for (const sPLineVertex* a = hatch.FirstVertex; a && a->Next; a = a->Next->Next)
    out.push_back({a->x, a->y, a->Next->x, a->Next->y});
  return out;
}

// Segments as undirected, rounded, sorted tuples, to compare two hatches.
std::vector<std::tuple<long, long, long, long>> Normalised(const std::vector<Segment>& segments) {
  std::vector<std::tuple<long, long, long, long>> out;
  for (const Segment& s : segments) {
    auto a = std::make_pair(std::lround(s.X1 * 1e3), std::lround(s.Y1 * 1e3));
    auto b = std::make_pair(std::lround(s.X2 * 1e3), std::lround(s.Y2 * 1e3));
    if (b < a) std::swap(a, b);
    out.emplace_back(a.first, a.second, b.first, b.second);
  }
  std::sort(out.begin(), out.end());
  return out;
}

sPLine Polygon(const std::vector<sPoint>& points, bool closed = true) {
  sPLine line;
  for (const sPoint& p : points) line.Add(p.x, p.y);
  line.Closed = closed ? 1 : 0;
  return line;
}

sPLine Square(double x0, double y0, double side, bool closed = true) {
  return Polygon({{x0, y0, 0}, {x0 + side, y0, 0}, {x0 + side, y0 + side, 0}, {x0, y0 + side, 0}}, closed);
}

std::vector<Segment> Hatch(const sPLine& region, const sPLine* excluded, double angle, double spacing = kS) {
  sPLine result;
  EXPECT_EQ(HatchsPLine(&result, &region, excluded, angle, spacing), 1);
  std::vector<Segment> out = Segments(result);
  sPLine::Drop(&result);
  return out;
}

class HatchingTest : public testing_support::EngineTest {};

TEST_F(HatchingTest, ASquareGetsOneLineEverySpacingSymmetricAboutItsMiddle) {
  sPLine square = Square(0, 0, 10 * kS);
  const std::vector<Segment> lines = Hatch(square, nullptr, 0.0);
  ASSERT_EQ(lines.size(), 10u);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_DOUBLE_EQ(lines[i].Y1, (static_cast<double>(i) + 0.5) * kS);
    EXPECT_DOUBLE_EQ(lines[i].Y2, lines[i].Y1);
    EXPECT_DOUBLE_EQ(lines[i].X1, 0.0);
    EXPECT_DOUBLE_EQ(lines[i].X2, 10 * kS);
  }
  // An open region is closed by its first point first.
  sPLine open = Square(0, 0, 10 * kS, false);
  EXPECT_EQ(Normalised(Hatch(open, nullptr, 0.0)), Normalised(lines));
  sPLine::Drop(&square);
  sPLine::Drop(&open);
}

TEST_F(HatchingTest, OppositeAnglesGiveTheSameLines) {
  sPLine region = Polygon({{0, 0, 0}, {1000, 200, 0}, {700, 900, 0}, {100, 600, 0}});
  EXPECT_EQ(Normalised(Hatch(region, nullptr, kPi)), Normalised(Hatch(region, nullptr, 0.0)));
  EXPECT_EQ(Normalised(Hatch(region, nullptr, -kHalfPi)), Normalised(Hatch(region, nullptr, kHalfPi)));
  // A quarter turn runs the lines along y.
  for (const Segment& s : Hatch(region, nullptr, kHalfPi)) EXPECT_NEAR(s.X1, s.X2, 1e-9);
  sPLine::Drop(&region);
}

TEST_F(HatchingTest, AnEighthTurnRunsTheLinesUpTheDiagonal) {
  // Square of side 10 s at pi/4: across the lines the square spans
  // +-10 s / sqrt(2); the 17 scan lines at -8.5 s .. 7.5 s, 14 of them inside.
  sPLine region = Square(0, 0, 10 * kS);
  const std::vector<Segment> lines = Hatch(region, nullptr, std::numbers::pi / 4);
  ASSERT_EQ(lines.size(), 14u);
  for (const Segment& s : lines) EXPECT_NEAR(s.X2 - s.X1, s.Y2 - s.Y1, 1e-9);
  // The first runs along y - x = -6.5 s sqrt(2), the corner (10 s, 0) cut off.
  const double c = 6.5 * kS * std::sqrt(2.0);
  EXPECT_NEAR(lines[0].X1, c, 1e-9);
  EXPECT_NEAR(lines[0].Y1, 0, 1e-9);
  EXPECT_NEAR(lines[0].X2, 10 * kS, 1e-9);
  EXPECT_NEAR(lines[0].Y2, 10 * kS - c, 1e-9);
  sPLine::Drop(&region);
}

TEST_F(HatchingTest, AnExcludedSquareSplitsEveryLineAcrossIt) {
  sPLine outer = Square(0, 0, 10 * kS);
  sPLine hole = Square(3 * kS, 3 * kS, 4 * kS);
  const std::vector<Segment> lines = Hatch(outer, &hole, 0.0);
  std::vector<int32_t> perLine(10, 0);
  for (const Segment& s : lines) ++perLine[static_cast<size_t>(s.Y1 / kS)];
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(perLine[static_cast<size_t>(i)], i >= 3 && i < 7 ? 2 : 1) << i;
  for (const Segment& s : lines) {
    if (s.Y1 > 3 * kS && s.Y1 < 7 * kS) {
      EXPECT_TRUE(s.X2 == 3 * kS || s.X1 == 7 * kS);
    }
  }
  sPLine::Drop(&outer);
  sPLine::Drop(&hole);
}

TEST_F(HatchingTest, AScanLineThroughAVertexTheOutlineOnlyTouchesDrawsNothing) {
  // The top dips to a vertex at 5.5 spacings, on a scan line.
  sPLine region = Polygon({{0, 0, 0}, {10 * kS, 0, 0}, {10 * kS, 10 * kS, 0}, {5 * kS, 5.5 * kS, 0}, {0, 10 * kS, 0}});
  std::vector<int32_t> perLine(10, 0);
  for (const Segment& s : Hatch(region, nullptr, 0.0)) ++perLine[static_cast<size_t>(s.Y1 / kS)];
  EXPECT_EQ(perLine[4], 1);
  EXPECT_EQ(perLine[5], 0);  // 5.5: the touching vertex
  EXPECT_EQ(perLine[6], 2);
  sPLine::Drop(&region);
}

TEST_F(HatchingTest, ATinySpacingIsWidenedToTenThousandLines) {
  sPLine region = Square(0, 0, 100 * kMetre);
  const std::vector<Segment> lines = Hatch(region, nullptr, 0.0, 1.0);
  EXPECT_GT(lines.size(), 9000u);
  EXPECT_LE(lines.size(), 10001u);
  EXPECT_TRUE(Hatch(region, nullptr, 0.0, 0.0).empty());
  sPLine::Drop(&region);
}

// Records what DrawHatchsPLine and HatchDwgPLine emit; each emit moves ZDepth.
struct Seen {
  int32_t RGB;
  double Depth;
};
std::vector<Seen> seen;
int32_t RecordSegment(DoFuncData* context) {
  seen.push_back({context->CurrentAttributes->RGB, context->ZDepth});
  context->ZDepth += 7;
  return 1;
}

TEST_F(HatchingTest, TheShadeFactorDimsTheColourForTheDrawOnly) {
  struct Case {
    const char* Name;
    double Shade;
    int32_t Dragged;
    size_t Segments;
    int32_t RGB;
  };
  const Case cases[] = {
      {"no shade", 0.0, 0, 0, 0},
      {"dragged", 1.0, 1, 0, 0},
      {"full colour", 1.0, 0, 10, 0x808080},
      {"half", 0.5, 0, 10, 0x404040},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    seen.clear();
    DoFuncData context;
    context.EmitPrimitive = &RecordSegment;
    EntityAttribDetails attributes{};
    attributes.RGB = 0x808080;
    context.CurrentAttributes = &attributes;
    context.Dragging = c.Dragged;
    context.ZDepth = 3;
    context.Closed = 1;
    sPLine square = Square(0, 0, 10 * kS);
    context.LeftLine = &square;
    EXPECT_EQ(HatchDwgPLine(&context, 0, 0.0, kS, c.Shade), 1);
    ASSERT_EQ(seen.size(), c.Segments);
    for (const Seen& s : seen) {
      EXPECT_EQ(s.RGB, c.RGB);
      EXPECT_EQ(s.Depth, 3.0);  // restored before every segment
    }
    EXPECT_EQ(attributes.RGB, 0x808080);
    EXPECT_EQ(context.Closed, 1);
    EXPECT_TRUE(sPLine::IsEmpty(&context.OutputLine));
    sPLine::Drop(&square);
  }
}

TEST_F(HatchingTest, DrawingAHatchEmitsEveryPairAndHatchingTheContextLineDoesTheSame) {
  sPLine square = Square(0, 0, 4 * kS);
  sPLine hatch;
  HatchsPLine(&hatch, &square, nullptr, 0.0, kS);
  for (int32_t viaDataLine : {0, 1}) {
    SCOPED_TRACE(viaDataLine);
    seen.clear();
    DoFuncData context;
    context.EmitPrimitive = &RecordSegment;
    EntityAttribDetails attributes{};
    attributes.RGB = 0x0000c8;
    context.CurrentAttributes = &attributes;
    context.PolyLine = &square;
    const int32_t status =
        viaDataLine ? HatchDataLine(&context, 0.0, kS, 0.25) : DrawHatchsPLine(&context, &hatch, 0.25);
    EXPECT_EQ(status, 1);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].RGB, 0x000032);  // 25 %
    EXPECT_EQ(attributes.RGB, 0x0000c8);
  }
  sPLine::Drop(&hatch);
  sPLine::Drop(&square);
}

TEST_F(HatchingTest, AnOutlineOfNoWidthDrawsNoHatchLines) {
  // Closed, out along x and back along itself: every scan line at 45
  // degrees crosses it twice at one place.
  sPLine line = Polygon({{0, 0, 0}, {10 * kS, 0, 0}, {20 * kS, 0, 0}, {10 * kS, 0, 0}}, true);
  sPLine hatch;
  HatchsPLine(&hatch, &line, nullptr, std::numbers::pi / 4, kS);
  seen.clear();
  DoFuncData context;
  context.EmitPrimitive = &RecordSegment;
  EntityAttribDetails attributes{};
  context.CurrentAttributes = &attributes;
  EXPECT_EQ(DrawHatchsPLine(&context, &hatch, 1.0), 1);
  EXPECT_TRUE(seen.empty()) << seen.size() << " hatch lines of no length";
  sPLine::Drop(&hatch);
  sPLine::Drop(&line);
}

TEST_F(HatchingTest, ABandIsHatchedBetweenItsTwoLinesOffsetToTheirLeft) {
  // Both lines run along x; the band offsets the left line to its left and
  // the right one, walked backwards, to the left of that walk.
  seen.clear();
  DoFuncData context;
  context.EmitPrimitive = &RecordSegment;
  EntityAttribDetails attributes{};
  context.CurrentAttributes = &attributes;
  sPLine left = Polygon({{0, 0, 0}, {10 * kS, 0, 0}}, false);
  sPLine right = Polygon({{0, 0, 0}, {10 * kS, 0, 0}}, false);
  context.LeftLine = &left;
  context.RightLine = &right;
  context.OffsetMode = 1;
  context.OffsetDistance = 2 * kS;
  context.PairPart = 1;
  EXPECT_EQ(HatchDwgPLine(&context, 0, 0.0, kS, 1.0), 1);
  EXPECT_EQ(seen.size(), 4u);  // a band 4 spacings wide
  EXPECT_EQ(context.PairPart, 0);
  EXPECT_TRUE(sPLine::IsEmpty(&context.OutputLine));
  sPLine::Drop(&left);
  sPLine::Drop(&right);
}

std::vector<Segment> drawn;
int32_t RecordEnds(DoFuncData* context) {
  const sPLineVertex* a = context->PolyLine->FirstVertex;
  drawn.push_back({a->x, a->y, a->Next->x, a->Next->y});
  return 1;
}

TEST_F(HatchingTest, AnyObjectsScaleAndDragFlagGovernItsOutlineHatch) {
  // The object drawn is a junction or a path. Spacing 0 asks for the default
  // spacing times the object's scale: 330000 for an object that is no path
  // (so 660000 at scale 2), and for a path 5 m wide in the drawing's units
  // 742500 (so 1485000 at scale 2). A square of ten such spacings gets ten
  // lines, one every spacing; while the object is dragged, none.
  SyntheticPath path({RigidPose(0, 0, 0)}, kForwards, 250000);
  struct Case {
    const char* Name;
    bool IsPath;
    double Scale;
    uint8_t Dragged;
    double Used;
    size_t Lines;
  };
  const Case cases[] = {
      {"junction", false, 1.0, 0, 330000.0, 10},
      {"junction at scale 2", false, 2.0, 0, 660000.0, 10},
      {"dragged junction", false, 1.0, 1, 330000.0, 0},
      {"path at scale 2", true, 2.0, 0, 1485000.0, 10},
      {"dragged path", true, 1.0, 1, 742500.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CorvaldCadEntity junction{};
    junction.Header.StructID = static_cast<int16_t>(kStructIdJunctionRoundabout);
    CorvaldCadEntity* core = c.IsPath ? reinterpret_cast<CorvaldCadEntity*>(path.path) : &junction;
    core->HostData.DBUToDUFactorDistance = c.Scale;
    core->HostData.IsDragging = c.Dragged;
    path.vehicle->OverallWidth = 5 * kMetre * c.Scale;
    seen.clear();
    DoFuncData context;
    context.EmitPrimitive = &RecordEnds;
    context.CoreObject = core;
    EntityAttribDetails attributes{};
    context.CurrentAttributes = &attributes;
    sPLine square = Square(0, 0, 10 * c.Used);
    context.LeftLine = &square;
    drawn.clear();
    EXPECT_EQ(HatchDwgPLine(&context, 0, 0.0, 0.0, 1.0), 1);
    EXPECT_EQ(drawn.size(), c.Lines);
    if (drawn.size() == c.Lines) {
      for (size_t i = 0; i < drawn.size(); ++i) EXPECT_NEAR(drawn[i].Y1, (static_cast<double>(i) + 0.5) * c.Used, 1e-6);
    }
    core->HostData.DBUToDUFactorDistance = 0;
    core->HostData.IsDragging = 0;
    sPLine::Drop(&square);
  }
}


// A band of two lines 4 spacings apart along its direction, offset by one
// spacing d and hatched along that direction; figures in the band's own frame
// (x along the left line from its start, y to its left). Open, each end vertex
// is offset square to its own line's one segment: the outline is x 0 to 10 s,
// y -4 s - d to d, whose 6 scan lines lie at -4.5 s to 0.5 s. Closed, the
// band runs on through the other line, so every end vertex is a corner turned
// a right angle and is offset d along its bisector, outwards at each of the
// four corners: x -d/sqrt2 to 10 s + d/sqrt2, y -4 s - d/sqrt2 to d/sqrt2,
// and 5 scan lines at -4 s to 0. Along x, the corner where the right line's
// end turns from -90 degrees to 180 is one whose mean direction must be
// taken across the half turn.
TEST_F(HatchingTest, AClosedBandTurnsItsEndVerticesThroughTheOtherLine) {
  const double corner = kS / std::numbers::sqrt2;
  struct Case {
    const char* Name;
    int32_t Closed;
    double Turn;  // the band's direction
    double FirstY;
    size_t Lines;
    double Left;
    double Right;
  };
  const Case cases[] = {
      {"open along x", 0, 0.0, -4.5 * kS, 6, 0.0, 10 * kS},
      {"closed along x", 1, 0.0, -4 * kS, 5, -corner, 10 * kS + corner},
      {"open at 30 degrees", 0, std::numbers::pi / 6, -4.5 * kS, 6, 0.0, 10 * kS},
      {"closed at 30 degrees", 1, std::numbers::pi / 6, -4 * kS, 5, -corner, 10 * kS + corner},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const double cs = std::cos(c.Turn);
    const double sn = std::sin(c.Turn);
    auto world = [&](double x, double y) { return sPoint{x * cs - y * sn, x * sn + y * cs, 0}; };
    drawn.clear();
    DoFuncData context;
    context.EmitPrimitive = &RecordEnds;
    EntityAttribDetails attributes{};
    context.CurrentAttributes = &attributes;
    sPLine left = Polygon({world(0, 0), world(10 * kS, 0)}, false);
    sPLine right = Polygon({world(0, -4 * kS), world(10 * kS, -4 * kS)}, false);
    context.LeftLine = &left;
    context.RightLine = &right;
    context.OffsetMode = 1;
    context.OffsetDistance = kS;
    context.Closed = c.Closed;
    EXPECT_EQ(HatchDwgPLine(&context, 0, c.Turn, kS, 1.0), 1);
    ASSERT_EQ(drawn.size(), c.Lines);
    for (size_t i = 0; i < drawn.size(); ++i) {
      SCOPED_TRACE(i);
      // Back into the band's frame.
      const double x1 = drawn[i].X1 * cs + drawn[i].Y1 * sn;
      const double y1 = -drawn[i].X1 * sn + drawn[i].Y1 * cs;
      const double x2 = drawn[i].X2 * cs + drawn[i].Y2 * sn;
      const double y2 = -drawn[i].X2 * sn + drawn[i].Y2 * cs;
      const double y = c.FirstY + static_cast<double>(i) * kS;
      EXPECT_NEAR(y1, y, 1e-6);
      EXPECT_NEAR(y2, y, 1e-6);
      EXPECT_NEAR(std::min(x1, x2), c.Left, 1e-6);
      EXPECT_NEAR(std::max(x1, x2), c.Right, 1e-6);
    }
    sPLine::Drop(&left);
    sPLine::Drop(&right);
  }
}

TEST_F(HatchingTest, TheDefaultSpacingGrowsWithTheVehiclesWidth) {
  EXPECT_EQ(GetHatchDefaultHatchSpacing(nullptr), 330000);
  SyntheticPath path({RigidPose(0, 0, 0)}, kForwards, 250000);
  struct Case {
    double Metres;
    int32_t Spacing;
  };
  // Each threshold itself still gets the narrower spacing.
  for (const Case& c : {Case{2, 330000}, Case{2.5, 495000}, Case{5, 742500}, Case{10, 1113750}, Case{20, 1670625},
                        Case{40, 2505937}, Case{2.000001, 495000}, Case{4, 495000}, Case{8, 742500},
                        Case{16, 1113750}, Case{32, 1670625}, Case{32.000001, 2505937}}) {
    SCOPED_TRACE(c.Metres);
    path.vehicle->OverallWidth = c.Metres * kMetre;
    EXPECT_EQ(GetHatchDefaultHatchSpacing(path.path), c.Spacing);
    // The width is read in the drawing's units.
    path.path->HostData.DBUToDUFactorDistance = 2.0;
    path.vehicle->OverallWidth = 2 * c.Metres * kMetre;
    EXPECT_EQ(GetHatchDefaultHatchSpacing(path.path), c.Spacing);
    path.path->HostData.DBUToDUFactorDistance = 0;
  }
}

TEST_F(HatchingTest, AnEnvelopeHatchTakesItsAngleInThousandthsOfADegreeAndItsSpacingInTheDrawingsScale) {
  // Vehicle 5 m wide in the drawing's units: its default spacing is 742500,
  // times the path's scale; a spacing of its own is taken by its size, times
  // the scale. A square of ten spacings gets ten lines, across the angle.
  SyntheticPath path({RigidPose(0, 0, 0)}, kForwards, 250000);
  struct Case {
    const char* Name;
    double Scale;
    int32_t Angle;
    int32_t Spacing;
    double Used;
    bool Vertical;
  };
  const Case cases[] = {
      {"default spacing", 1.0, 0, 0, 742500.0, false},
      {"default spacing, scale 2", 2.0, 0, 0, 1485000.0, false},
      {"its own spacing, negative, scale 2", 2.0, 0, -300000, 600000.0, false},
      {"a quarter turn", 1.0, 90000, 0, 742500.0, true},
      {"three quarters turn back to minus a quarter", 1.0, 270000, 0, 742500.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    path.path->HostData.DBUToDUFactorDistance = c.Scale;
    path.vehicle->OverallWidth = 5 * kMetre * c.Scale;
    sPLine square = Square(0, 0, 10 * c.Used);
    CachedEnvelopeLine record{};
    record.Path = path.path;
    EXPECT_EQ(HatchEnvelopeLine(nullptr, &record, &square, c.Angle, c.Spacing), 1);
    EXPECT_EQ(record.IsHatch, 1);
    EXPECT_EQ(record.HatchAngle, c.Angle);
    EXPECT_EQ(record.HatchSpacing, c.Spacing);
    const std::vector<Segment> lines = Segments(record.Line);
    ASSERT_EQ(lines.size(), 10u);
    std::vector<double> across;
    for (const Segment& l : lines) {
      if (c.Vertical) {
        EXPECT_NEAR(l.X1, l.X2, 1e-6);
        across.push_back(l.X1);
      } else {
        EXPECT_EQ(l.Y1, l.Y2);
        across.push_back(l.Y1);
      }
    }
    std::sort(across.begin(), across.end());
    for (size_t i = 0; i < across.size(); ++i) EXPECT_NEAR(across[i], (static_cast<double>(i) + 0.5) * c.Used, 1e-6);
    sPLine::Drop(&record.Line);
    sPLine::Drop(&square);
  }
  path.path->HostData.DBUToDUFactorDistance = 0;
}

}  // namespace

namespace {

// The plain scan the hatcher's sweep must agree with: every edge of the
// outline tested on every scan line. Level 0 and vertices on a half-spacing
// grid keep the frame exact, so scan lines pass through vertices and along
// level edges, where the counting rules matter.
void BruteCrossings(const std::vector<sPoint>& p, double y, std::vector<double>* xs) {
  if (p.empty()) return;
  if (p.front().y == y) xs->push_back(p.front().x);
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    const sPoint& a = p[i];
    const sPoint& b = p[i + 1];
    if ((y > a.y && y <= b.y) || (y < a.y && y >= b.y))
      xs->push_back(b.y == y ? b.x : a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y));
  }
}

std::vector<sPoint> ClosedPoints(const sPLine& line) {
  std::vector<sPoint> p;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) p.push_back(v->Point);
  if (!p.empty() && (p.front().x != p.back().x || p.front().y != p.back().y)) p.push_back(p.front());
  return p;
}

std::vector<Segment> BruteHatch(const sPLine& region, const sPLine* hole, double s) {
  const std::vector<sPoint> outline = ClosedPoints(region);
  const std::vector<sPoint> inner = hole ? ClosedPoints(*hole) : std::vector<sPoint>{};
  double low = outline.front().y, high = low;
  for (const sPoint& p : outline) low = std::min(low, p.y), high = std::max(high, p.y);
  for (const sPoint& p : inner) low = std::min(low, p.y), high = std::max(high, p.y);
  const double hi = high + s, lo = low - s;
  const double n = std::floor((hi - lo) / s + 1.5);
  std::vector<Segment> out;
  for (double y = (hi + lo) / 2 - n * s / 2; y < hi; y += s) {
    std::vector<double> xs, holeXs;
    BruteCrossings(outline, y, &xs);
    BruteCrossings(inner, y, &holeXs);
    if (xs.size() % 2 != 0 || holeXs.size() % 2 != 0) continue;
    xs.insert(xs.end(), holeXs.begin(), holeXs.end());
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) out.push_back({xs[i], y, xs[i + 1], y});
  }
  return out;
}

}  // namespace

TEST_F(HatchingTest, TheSweepFindsWhatTestingEveryEdgeOnEveryScanLineFinds) {
  uint32_t seed = 12345;
  auto next = [&seed](int32_t range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(range));
  };
  for (int32_t round = 0; round < 200; ++round) {
    // A star around a centre (simple, any turning sense) with grid vertices,
    // and in every other round a small star hole in it.
    const int32_t count = 3 + next(60);
    std::vector<sPoint> points;
    for (int32_t i = 0; i < count; ++i) {
      const double angle = 2.0 * std::numbers::pi * i / count;
      const double radius = (8 + next(12)) * kS;
      points.push_back({std::round(radius * std::cos(angle) / (kS / 2)) * (kS / 2),
                        std::round(radius * std::sin(angle) / (kS / 2)) * (kS / 2), 0});
    }
    if (round % 3 == 0) std::reverse(points.begin(), points.end());
    sPLine region = Polygon(points, round % 4 != 0);
    sPLine hole = Polygon({{-kS, -kS, 0}, {kS, -kS / 2, 0}, {kS, kS, 0}, {-kS / 2, kS, 0}});
    const sPLine* excluded = round % 2 ? &hole : nullptr;
    const std::vector<Segment> swept = Hatch(region, excluded, 0.0);
    const std::vector<Segment> brute = BruteHatch(region, excluded, kS);
    ASSERT_EQ(swept.size(), brute.size()) << "round " << round;
    for (size_t i = 0; i < swept.size(); ++i) {
      EXPECT_EQ(swept[i].X1, brute[i].X1) << "round " << round << " segment " << i;
      EXPECT_EQ(swept[i].X2, brute[i].X2) << "round " << round << " segment " << i;
      EXPECT_EQ(swept[i].Y1, brute[i].Y1) << "round " << round << " segment " << i;
    }
    sPLine::Drop(&region);
    sPLine::Drop(&hole);
  }
}

TEST_F(HatchingTest, ARegionFarOutWhoseSpacingIsBelowItsResolutionEndsTheWalk) {
  // At 1e17 a spacing of 1 does not move y; the walk must still end.
  sPLine region = Square(0, 1e17, 4.0);
  const std::vector<Segment> lines = Hatch(region, nullptr, 0.0, 1.0);
  EXPECT_LE(lines.size(), 10u);
  sPLine::Drop(&region);
}

}  // namespace rpt_hatching_test
}  // namespace
