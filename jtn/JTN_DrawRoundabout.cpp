// The body of a calculated roundabout and its arms, each line with the
// attributes of its display element and only when the junction's style shows
// that element (in the junction's present state: dragged or not).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "DoFuncData.h"
#include "JunctionAccessors.h"
#include "Junctions.h"
#include "Slots.h"
#include "Styles.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_PolyLineIntersections.h"
#include "dwg/DWG_PolylineStations.h"
#include "dwg/DWG_Segments.h"
#include "dwg/DWG_pline.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_DRAW.h"
#include "jtn/JTN_DrawRoundabout.h"
#include "jtn/JTN_AnalysisDims.h"
#include "jtn/JTN_FastestPaths.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_LaneTurnArrows.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "jtn/JTN_SlipLanes.h"
#include "jtn/JTN_Utility.h"
#include "lib_geom.h"

namespace {

// Display elements.
constexpr int32_t kAdjustedAlignment = 20001;
constexpr int32_t kOriginalAlignment = 20002;
constexpr int32_t kLaneCentreLine = 20003;
constexpr int32_t kRoadEdgeLine = 20005;
constexpr int32_t kLaneSeparator = 20006;
constexpr int32_t kCurbLine = 20007;
constexpr int32_t kIslandCurb = 20008;
constexpr int32_t kSplitterCurb = 20009;
constexpr int32_t kYieldLine = 20010;
constexpr int32_t kCrosswalk = 20011;
// A colour number for GetRGBColour, not a display element, although it stands among them.
constexpr int32_t kZebraColourNumber = 7;
constexpr int32_t kDebug = 20014;
constexpr int32_t kRumbleStrips = 20015;
constexpr int32_t kApronLine = 20019;
constexpr int32_t kSpeedStriping = 20020;
constexpr int32_t kRoadName = 20022;
constexpr int32_t kRoundaboutLaneSeparator = 20024;
constexpr int32_t kConflictPath = 20028;
constexpr int32_t kConflictTangent = 20029;
constexpr int32_t kLaneYieldLine = 20042;
constexpr int32_t kOverallFastestLine = 20012;
constexpr int32_t kFastestLine = 20013;
constexpr int32_t kAllFastestLines = 20046;
constexpr int32_t kWarningSymbols = 9001;
constexpr int32_t kWarningSymbolText = 9005;
constexpr int32_t kWarningFloatingText = 9002;
constexpr int32_t kSuspectCapacityValues = 20021;
constexpr int32_t kCrownLines = 20032;
constexpr int32_t kSpiralPoints = 20033;
constexpr int32_t kCrossSlopeTransition = 20044;
constexpr int32_t kSlipLaneElevations = 20047;
constexpr int32_t kConstructionTriangle = 20045;
// Turn-arrow outlines are drawn in yellow (colour number 2), not by element.
constexpr int32_t kArrowOutlineColourNumber = 2;

// Arm bits.
constexpr int32_t kArmDeleted = 0x1;
// kArmLaneYieldTeeth has the same value 0x2. This bit belongs to Flags and that one to Flags2, so
// each must be tested against its own word.
constexpr int32_t kArmDropped = 0x2;
constexpr int32_t kArmSplitterIsland = 0x4;
constexpr int32_t kArmCrossings = 0x8;
constexpr int32_t kArmRumbleStrips = 0x40;
constexpr int32_t kArmSpeedStripes = 0x80;
constexpr int32_t kArmShowDroppedBlendLine = 0x4000000;
constexpr int32_t kArmLaneYieldTeeth = 0x2;  // Flags2
constexpr int32_t kArmTurnArrowOutlines = 0x100;  // Flags2
constexpr int32_t kArmEveryFastestLine = 0x1000;  // Flags2
// Junction options: the inner definition lines as construction, the crown
// lines whatever their element says.
constexpr int32_t kJunctionInnerDefinitionLines = 0x4;
constexpr int32_t kJunctionCrownLinesAlways = 0x1000000;
// Crown flags of the surface: crown lines on, a second crown line, crowns
// running island to island (then built from each arm's crown construction).
constexpr int32_t kCrownLinesOn = 0x1;
constexpr int32_t kCrownSecondLine = 0x4;
constexpr int32_t kCrownIslandToIsland = 0x8;
// Both mode bits together. Comparing the masked flags with kCrownSecondLine is true only when the
// second line is on and island to island is off.
constexpr int32_t kCrownModeBits = 0xC;
// Centre gaps narrower than this leave the two sides' inner lines joined.
constexpr double kNoCentreGap = 1e-4;
// Any of these bits makes SplitterIsland leave out the first kerb line and draw the second as a
// debug line. The refuge bits do the same for the element of the refuge crossing.
constexpr int32_t kIslandModeBits = 0x1C00;
constexpr int32_t kRefugeModeBits = 0x702;
constexpr int32_t kJunctionUprightNames = 0x40;
// The diagnostic switches that draw the debug lines and the blend-point
// ring.
constexpr int32_t kDebugPolylines = 0x20000000;
constexpr int32_t kDebugCircles = 0x10000000;

// The exit crossing takes the entry crossing's type from this type on.
constexpr int32_t kExitCrossingAsEntry = 90;
// Bands and studs a crossing draws at most; its edges come from filed data.
constexpr int32_t kCrossingItemLimit = 1000;

constexpr double kTextHeightMetres = 2.3;
// A dropped arm's name takes a fixed width whatever its length.
constexpr double kDroppedNameWidthMetres = 8;
constexpr int32_t kApronChevrons = 35;

// The drawer of one junction into one context: lengths in metres of the
// junction's scale, elements by their visibility.
class Drawer {
 public:
  // The metre and the dragged state are read once, here, so a Drawer is meant for a single drawing
  // call; each public drawing function that needs one builds its own.
  Drawer(DoFuncData* context, Junction* junction)
      : context_(context), junction_(junction), m_(CorvaldCadEntity::_1m(junction)),
        dragged_(IsJunctionBeingDragged(junction)) {}

  bool Aborted() const { return context_->Abort != 0; }
  bool Dragged() const { return dragged_; }
  double Metre() const { return m_; }
  bool Visible(int32_t element) const { return IsJunctionElementVisible(junction_, element) != nullptr; }

  // 1 drawn, 0 aborted, -1 nothing (hidden or empty).
  int32_t Line(int32_t element, const sPLine* line, const JunctionArm* arm = nullptr) {
    // Abort is tested before visibility, so a stopped drawing gives 0 even for a hidden element.
    // Callers rely on this to tell a stop (0) from nothing to draw (-1).
    if (Aborted()) return 0;
    if (!Visible(element) || sPLine::IsEmpty(line)) return -1;
    return DrawElementPolyline(context_, junction_, arm, element, 0, line) == 0 ? 0 : 1;
  }
  // For callers that have decided on visibility themselves, for instance when a preview flag shows
  // an element that the style hides. Abort and empty lines are still handled here.
  int32_t LineUnchecked(int32_t element, const sPLine* line, const JunctionArm* arm = nullptr) {
    if (Aborted()) return 0;
    if (sPLine::IsEmpty(line)) return -1;
    return DrawElementPolyline(context_, junction_, arm, element, 0, line) == 0 ? 0 : 1;
  }
  int32_t LineWithArcs(int32_t element, const sPLine* line) {
    if (Aborted()) return 0;
    if (!Visible(element) || sPLine::IsEmpty(line)) return -1;
    return DrawElementPolylineWithArcs(context_, junction_, element, 0, line) == 0 ? 0 : 1;
  }
  // The circle is centred on the junction's Location. Passing false for checked skips the
  // visibility test and leaves that decision to the caller.
  int32_t Circle(int32_t element, double radius, bool checked = true) {
    if (Aborted()) return 0;
    if (checked && !Visible(element)) return -1;
    return DrawElementCircle(context_, junction_, element, 0, &junction_->Location, radius) == 0 ? 0 : 1;
  }
  // The two points go through a temporary polyline so that segments follow the same abort and
  // visibility rules as lines. Its vertices are dropped whatever the status.
  int32_t Segment(int32_t element, const sPoint& a, const sPoint& b, bool checked = true) {
    sPLine line;
    line.Add(a.x, a.y, a.z);
    line.Add(b.x, b.y, b.z);
    const int32_t status = checked ? Line(element, &line) : LineUnchecked(element, &line);
    DropsPLineVertexList(&line);
    return status;
  }
  // A text of height 2.3 m, as wide as a third of its height per character
  // unless a width is given.
  int32_t Text(const char16_t* text, const sPoint& at, double angle, bool centred, double givenWidth = 0) {
    if (Aborted()) return 0;
    if (!text || !text[0]) return -1;
    // Six characters at a height of 2.3 m give a width of 2.3 / 3 * 6 = 4.6 m. Centring then moves
    // the start 2.3 m back along the text, since angle + pi points against the reading direction.
    const double height = kTextHeightMetres * m_;
    const double width = givenWidth > 0 ? givenWidth
                                        : height / 3 * static_cast<double>(std::char_traits<char16_t>::length(text));
    sPoint point = at;
    if (centred) {
      point.x += width / 2 * std::cos(angle + kPi);
      point.y += width / 2 * std::sin(angle + kPi);
    }
    return DrawElementText(context_, junction_, kRoadName, text, &point, height, width, angle) == 0 ? 0 : 1;
  }

  DoFuncData* Context() const { return context_; }
  Junction* JunctionRecord() const { return junction_; }

 private:
  DoFuncData* context_;
  Junction* junction_;
  double m_;
  bool dragged_;
};

double Distance2D(const sPoint& a, const sPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

sPoint At(const sPoint& from, double distance, double angle) {
  return sPoint{from.x + distance * std::cos(angle), from.y + distance * std::sin(angle), from.z};
}

// An angle turned by pi when it would make a text read upside down.
double Upright(double angle) {
  // remainder brings the angle into -180 to 180 degrees first, so one turn by 180 is enough. 135
  // degrees becomes -45; 200 becomes -160 and then 20; 60 stays as it is.
  angle = std::remainder(angle, 2 * kPi);
  if (std::fabs(angle) > kPi / 2) angle += angle > 0 ? -kPi : kPi;
  return angle;
}

// The stripes whose bit in the hide mask is clear.
int32_t DrawStripes(Drawer& d, int32_t element, const JunctionArmStripeSet& stripes) {
  // The hide mask is split over two 32-bit words: stripe 40 is bit 8 of StripeDisabledMap1. The
  // caller has already decided that the stripes show, so they are drawn unchecked and a preview
  // works even with the element hidden. 0 means the drawing was stopped, -1 that there was no
  // stripe to draw.
  int32_t drawn = -1;
  for (int32_t i = 0; i < kArmStripes; ++i) {
    const int32_t word = i < 32 ? stripes.StripeDisabledMap0 : stripes.StripeDisabledMap1;
    if (static_cast<uint32_t>(word) & (1u << (i % 32))) continue;
    if (sPLine::IsEmpty(&stripes.Stripes[i])) continue;
    const int32_t status = d.LineUnchecked(element, &stripes.Stripes[i]);
    if (status == 0) return 0;
    drawn = 1;
  }
  return drawn;
}

// A lane marking is left out when its two ends lie less than 1 m apart. This is the straight
// distance between the ends, not the length along the line.
void LaneLines(Drawer& d, const JunctionArm* arm, const JunctionArmLane& lane) {
  d.Line(kLaneCentreLine, &lane.CalculatedAlignment, arm);
  const sPLine* separator = &lane.LaneMarkingLine;
  if (!sPLine::IsEmpty(separator) &&
      Distance2D(separator->FirstVertex->Point, separator->LastVertex->Point) >= d.Metre())
    d.Line(kLaneSeparator, separator, arm);
}

// The side is told by comparing the address of lines with the arm's own entry lines, so callers
// must pass the arm's member itself; a copy of the entry lines would be treated as the exit. The
// result is 1 once one of the edge, kerb or yield lines has been drawn; lane lines do not count.
int32_t SideLines(Drawer& d, JunctionArm* arm, const JunctionArmCalculatedLines& lines) {
  int32_t drawn = -1;
  auto note = [&](int32_t status) {
    if (status == 1) drawn = 1;
  };
  note(d.Line(kCurbLine, &lines.OuterCurbLine, arm));
  // With a centre gap each side's inner line stops at its own end; without
  // one it runs on and meets the other side's.
  const int32_t side = &lines == &arm->Entry.CalculatedLines ? 0 : 1;
  sPLine inner;
  if (arm->RoadCentreGapWidth > kNoCentreGap)
    GetInnerDefinitionLine(d.JunctionRecord(), arm, side, &inner);
  else
    CopyArmSideInnerLineToNeighbour(d.JunctionRecord(), arm, side, &inner);
  note(d.Line(kRoadEdgeLine, &inner, arm));
  DropsPLineVertexList(&inner);
  // While the junction is dragged with the kerb shown and a kerb offset of 0, the outer road edge
  // would lie on the kerb line, so it is left out.
  if (!(d.Visible(kCurbLine) && d.JunctionRecord()->CurbOffset == 0 && d.Dragged()))
    note(d.Line(kRoadEdgeLine, &lines.OuterDefinitionLine, arm));
  note(d.Line(kYieldLine, &lines.YieldLine, arm));
  if ((d.JunctionRecord()->Flags & kJunctionInnerDefinitionLines) && d.Visible(kAdjustedAlignment))
    note(d.Line(kAdjustedAlignment, &lines.InnerDefinitionLine, arm));
  for (int32_t i = kArmLanes - 1; i >= 0 && !d.Aborted(); --i) LaneLines(d, arm, lines.Lanes[i]);
  return drawn;
}

// A slip lane's definition lines, its island kerb (arcs kept) and its two
// lane lines on one side of the arm.
int32_t SlipLaneLines(Drawer& d, const JunctionArm* arm, const JunctionArmCalculatedLines& lines) {
  // Unlike SideLines this returns 0 when the drawing was stopped. DrawRoundaboutArm adds the kerb
  // levels and the elevation tick only on a 1, so a stop also keeps those from being started.
  int32_t drawn = -1;
  auto note = [&](int32_t status) {
    if (status == 1) drawn = 1;
  };
  note(d.Line(kRoadEdgeLine, &lines.SlipLaneInnerDefinitionLine, arm));
  note(d.Line(kRoadEdgeLine, &lines.SlipLaneOuterDefinitionLine, arm));
  note(d.LineWithArcs(kCurbLine, &lines.SlipLaneIslandCurbLine));
  for (const JunctionArmLane& lane : lines.SlipLaneLanes) {
    if (d.Aborted()) break;
    LaneLines(d, arm, lane);
  }
  return d.Aborted() ? 0 : drawn;
}

// Cuts the segment from `from` to `to` back to where it crosses the line
// through l0 and l1, when it does.
void ClipAtLine(const sPoint& from, sPoint& to, const sPoint& l0, const sPoint& l1) {
  // CalcIntersectionPt reports success with 0. The crossing may lie outside the segment, so its
  // fraction along the segment decides: from (0,0) to (4,0) with a crossing at (3,0) gives 12 / 16
  // = 0.75, and the end moves to (3,0). At 0 or below, or at 1 or above, the end stays. The end
  // keeps its own z.
  sPoint crossing{};
  if (CalcIntersectionPt(&from, &to, &l0, &l1, &crossing) != 0) return;
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double length2 = dx * dx + dy * dy;
  if (!(length2 > 0)) return;
  const double along = ((crossing.x - from.x) * dx + (crossing.y - from.y) * dy) / length2;
  if (along > 0 && along < 1) to = sPoint{crossing.x, crossing.y, to.z};
}

// The stripes of a zebra crossing between its two edges, `across` wide.
void ZebraStripes(Drawer& d, const sPLine* first, const sPLine* second, double across, double direction,
                  double stripe, double sideSign) {
  // A negative direction builds the bands from the other edge and reaches the opposite way across.
  if (direction < 0) {
    std::swap(first, second);
    across = -across;
  }
  // The longer edge sets how many bands there are, so bands can run past the end of the shorter
  // one; those that lie wholly beyond the first edge are dropped further down.
  const double length = std::max(sPLineLength(first, nullptr), sPLineLength(second, nullptr));
  if (!(stripe > 0) || !(length > 0)) return;
  const sPoint a = second->FirstVertex->Point;
  const sPoint b = second->LastVertex->Point;
  const double edge = Distance2D(a, b);
  if (!(edge > 0)) return;
  // (ux, uy) runs along the second edge, on which the bands stand. (nx, ny) is that direction
  // turned 90 degrees to the side given by sideSign, the way the bands reach across.
  const double ux = (b.x - a.x) / edge, uy = (b.y - a.y) / edge;
  const double turn = sideSign * kPi / 2;
  const double nx = ux * std::cos(turn) - uy * std::sin(turn), ny = ux * std::sin(turn) + uy * std::cos(turn);
  const sPoint f0 = first->FirstVertex->Point;
  const sPoint f1 = first->LastVertex->Point;
  // The sign of this cross product tells on which side of the first edge a point lies. The start
  // of the second edge gives the side that counts as inside the crossing.
  auto side = [&](const sPoint& p) { return (f1.x - f0.x) * (p.y - f0.y) - (f1.y - f0.y) * (p.x - f0.x); };
  const double reference = side(a);
  // The quotient is capped at 1e9 before the cast, which a very small stripe could otherwise
  // overflow, and then at 2000 slots. Bands take the odd slots, so at most 1000 are drawn. Edges
  // of 10 m with stripes of 0.5 m give 20 slots and 10 bands, the first from 0.5 to 1.0 m and the
  // last from 9.5 to 10 m.
  const int32_t bands = std::min(static_cast<int32_t>(std::min(length / stripe, 1e9)), 2 * kCrossingItemLimit);
  DoFuncData* context = d.Context();
  EntityAttribDetails attributes{};
  // The context's attributes are saved here and put back after the last band, because attributes
  // is a local of this function and must not stay in the context once it returns.
  EntityAttribDetails* previous = context->CurrentAttributes;
  // The bands are white (colour number 7) whatever the crossing's colour.
  SetJunctionElementAttributes(context, d.JunctionRecord(), kCrosswalk, -GetRGBColour(kZebraColourNumber), &attributes);
  for (int32_t i = 1; i < bands && !d.Aborted(); i += 2) {
    const sPoint p0{a.x + ux * i * stripe, a.y + uy * i * stripe, a.z};
    const sPoint p1{a.x + ux * (i + 1) * stripe, a.y + uy * (i + 1) * stripe, a.z};
    sPoint p2{p1.x + nx * across, p1.y + ny * across, a.z};
    sPoint p3{p0.x + nx * across, p0.y + ny * across, a.z};
    // One corner on the inner side is enough to keep a band; the part beyond the first edge is
    // then cut off by the two clips.
    bool kept = false;
    for (const sPoint& p : {p0, p1, p2, p3})
      if ((side(p) >= 0) == (reference >= 0)) kept = true;
    if (!kept) continue;
    // A band ends on the first edge where that edge runs askew to the
    // second one.
    ClipAtLine(p0, p3, f0, f1);
    ClipAtLine(p1, p2, f0, f1);
    sPLine band;
    for (const sPoint& p : {p0, p1, p2, p3}) band.Add(p.x, p.y, p.z);
    band.Closed = 1;
    // Fill is switched on only around this call and put back at once, so later outlines in the
    // same context are not filled.
    const int32_t fill = context->Fill;
    context->Fill = 1;
    DrawElementPolyline(context, d.JunctionRecord(), nullptr, 0, 0, &band);
    context->Fill = fill;
    DropsPLineVertexList(&band);
  }
  context->CurrentAttributes = previous;
}

}  // namespace

// Counts the studs that fit after the starting margin, with one at the margin itself. A distance
// of 6 m, a start of 0.5 and a spacing of 0.6 give 5.5 / 0.6 + 1 = 10.17, so 10 studs. The negated
// comparisons also turn away NaN, and a distance shorter than the start gives 0.
int32_t StudCount(double distance, double start, double spacing) {
  if (!(spacing > 0) || !(distance - start >= 0)) return 0;
  const double count = (distance - start) / spacing + 1;
  return count >= 1 ? static_cast<int32_t>(std::min<double>(count, kCrossingItemLimit)) : 0;
}

// One tooth fewer than would fit, which leaves slack for YieldTeeth to share out. With a length of
// 3.5, a base of 0.5 and a gap of 0.1, (3.5 - 0.2) / 0.6 = 5.5 is floored to 5 and gives 4 teeth.
// Short or NaN lengths give 0, and the cap keeps the cast in range.
int32_t YieldTeethCount(double length, double base, double gap) {
  if (!(base + gap > 0)) return 0;
  const double k = std::floor((length - 2 * gap) / (base + gap)) - 1;
  if (!(k >= 1)) return 0;
  return static_cast<int32_t>(std::min<double>(k, kCrossingItemLimit));
}

namespace {

void StudRow(Drawer& d, const sPoint& from, const sPoint& to) {
  const double m = d.Metre();
  const double distance = Distance2D(from, to);
  const double start = 0.5 * m;
  const int32_t count = StudCount(distance, start, 0.6 * m);
  // A distance of 0 is turned away before the loop divides by it.
  if (count < 1 || !(distance > 0)) return;
  DoFuncData* context = d.Context();
  const int32_t fill = context->Fill;
  context->Fill = 1;
  for (int32_t i = 0; i < count && !d.Aborted(); ++i) {
    // The nominal spacing only sets the count; the studs are then spread evenly over what is left.
    // For 6 m and 10 studs the step is 5.5 / 10 = 0.55 m, so they stand from 0.5 m to 5.45 m.
    const double along = start + i * (distance - start) / count;
    const sPoint centre{from.x + (to.x - from.x) * along / distance, from.y + (to.y - from.y) * along / distance,
                        from.z};
    sPLine stud;
    sPLineFromCircle(&stud, &centre, 0.05 * m, 16, true);
    DrawElementPolyline(context, d.JunctionRecord(), nullptr, 0, 0, &stud);
    DropsPLineVertexList(&stud);
  }
  context->Fill = fill;
}

// Type 1 draws zebra bands and types 2 to 5 a row of studs along each edge; other types draw
// nothing. Both edges must have vertices, because their first and last points are read without
// further tests.
void Crossing(Drawer& d, int32_t type, const JunctionArmCrossing& crossing, double sideSign) {
  const sPLine* first = &crossing.InnerLine;
  const sPLine* second = &crossing.OuterLine;
  if (sPLine::IsEmpty(first) || sPLine::IsEmpty(second)) return;
  if (type == 1) {
    ZebraStripes(d, first, second, crossing.Width, 1.0, 0.5 * d.Metre(), sideSign);
  } else if (type >= 2 && type <= 5) {
    DoFuncData* context = d.Context();
    EntityAttribDetails attributes{};
    EntityAttribDetails* previous = context->CurrentAttributes;
    SetJunctionElementAttributes(context, d.JunctionRecord(), kCrosswalk, 0, &attributes);
    for (const sPLine* edge : {first, second}) StudRow(d, edge->FirstVertex->Point, edge->LastVertex->Point);
    context->CurrentAttributes = previous;
  }
}

void Crossings(Drawer& d, const JunctionArm* arm) {
  if (!(arm->Flags & kArmCrossings)) return;
  // A set preview flag shows the crossings even while the style hides the crosswalk element.
  if (!(arm->PreviewFlags & kArmCrossings) && !d.Visible(kCrosswalk)) return;
  // The sign tells the bands on which side of the outer line the inner line lies. It depends on
  // the driving side, and the exit takes the opposite of the entry.
  const double sign = DrivingSideSign(d.JunctionRecord()) == -1 ? 1.0 : -1.0;
  Crossing(d, arm->Entry.Crossing.Type, arm->Entry.Crossing, sign);
  const int32_t exitType =
      arm->Exit.Crossing.Type >= kExitCrossingAsEntry ? arm->Entry.Crossing.Type : arm->Exit.Crossing.Type;
  Crossing(d, exitType, arm->Exit.Crossing, -sign);
}

void SplitterIsland(Drawer& d, const JunctionArm* arm) {
  // The island is tied to the entry: without at least one effective entry lane nothing of it is
  // drawn, its refuge crossing included.
  if (!(arm->Flags & kArmSplitterIsland) || JunctionArm::EffectiveTotalEntryLanes(arm, false) < 1) return;
  if (!d.Visible(kSplitterCurb)) return;
  const JunctionArmSplitterIsland& island = arm->SplitterIsland;
  // In a construction mode the first kerb line is left out and the second is drawn with the debug
  // attributes. The test above is on the splitter kerb's visibility, so the debug element does not
  // have to be visible for this.
  const bool construction = island.Flags & kIslandModeBits;
  if (!construction) d.LineWithArcs(kSplitterCurb, &island.KerbLine0);
  if (!sPLine::IsEmpty(&island.KerbLine1) && !d.Aborted())
    DrawElementPolylineWithArcs(d.Context(), d.JunctionRecord(), construction ? kDebug : kSplitterCurb, 0,
                                &island.KerbLine1);
  if (d.Visible(kCrosswalk) && island.Crossing.Type != 0) {
    // The refuge edges follow the crosswalk's visibility even when they are drawn with the debug
    // attributes, which is why the unchecked call is used.
    const int32_t element = island.Crossing.Flags & kRefugeModeBits ? kDebug : kCrosswalk;
    d.LineUnchecked(element, &island.Crossing.InnerLine, arm);
    d.LineUnchecked(element, &island.Crossing.OuterLine, arm);
  }
}

// Teeth along the segment from a to b: triangles of base 0.5 m and height
// 0.75 m to the driving side, 100 mm apart, centred on the segment.
void YieldTeeth(Drawer& d, const sPoint& a, const sPoint& b) {
  const double m = d.Metre();
  const double length = Distance2D(a, b);
  const double base = 0.5 * m;
  double gap = 0.1 * m;
  // A length of 0 gives no teeth, so the divisions by length and by k below are reached only with
  // positive values.
  const int32_t k = YieldTeethCount(length, base, gap);
  if (k < 1) return;
  const double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
  // 1.5 times the base of 0.5 m gives the height of 0.75 m. The apex is set off along the left
  // normal (-uy, ux), so a driving side sign of 1 makes the height negative and puts the teeth on
  // the right of the segment.
  const double height = -1.5 * base * DrivingSideSign(d.JunctionRecord());
  double lead = (length - k * (base + gap)) / 2 + gap / k;
  // Slack at the start beyond one gap is shared among the gaps. With a length of 3.5 and 4 teeth,
  // lead is (3.5 - 2.4) / 2 + 0.025 = 0.575; the gap grows by 0.475 / 4 to 0.219 and lead shrinks
  // to 0.356.
  if (gap < lead) {
    gap += (lead - gap) / k;
    lead -= gap;
  }
  DoFuncData* context = d.Context();
  const int32_t fill = context->Fill;
  context->Fill = 1;
  double at = lead;
  for (int32_t i = 0; i < k && !d.Aborted(); ++i) {
    const sPoint s{a.x + ux * at, a.y + uy * at, a.z};
    const sPoint e{s.x + ux * base, s.y + uy * base, a.z};
    const sPoint apex{s.x + ux * base / 2 - uy * height, s.y + uy * base / 2 + ux * height, a.z};
    sPLine tooth;
    tooth.Add(s.x, s.y, s.z);
    tooth.Add(apex.x, apex.y, apex.z);
    tooth.Add(e.x, e.y, e.z);
    tooth.Closed = 1;
    DrawElementPolyline(context, d.JunctionRecord(), nullptr, 0, 0, &tooth);
    DropsPLineVertexList(&tooth);
    at += base + gap;
  }
  context->Fill = fill;
}

// Where the segment from a to b first crosses the line (nearest a); false
// when it does not.
bool FirstCrossing(const sPLine* line, const sPoint& a, const sPoint& b, sPoint* crossing) {
  // A line of fewer than two vertices cannot be crossed. The crossing point is written only when
  // one is found, so on false the caller's value is unchanged.
  if (sPLine::IsEmpty(line) || !line->FirstVertex->Next) return false;
  sPLine found;
  IntersectsPLineAndLine(&found, line, &a, &b, false, nullptr, nullptr);
  bool any = false;
  double best = 0;
  // The crossings are not taken to be in order from a, so the nearest is picked by distance.
  for (const sPLineVertex* v = found.FirstVertex; v; v = v->Next) {
    const double distance = Distance2D(a, v->Point);
    if (!any || distance < best) {
      best = distance;
      *crossing = v->Point;
      any = true;
    }
  }
  DropsPLineVertexList(&found);
  return any;
}

// The yield teeth of the entry drawn lane by lane: they break where each
// lane line meets the yield line and end at the outer definition line, so
// no tooth straddles a lane line.
void LaneYieldTeeth(Drawer& d, const JunctionArm* arm) {
  if (!d.Visible(kLaneYieldLine) || !JunctionArm::EntryAllowed(arm)) return;
  const JunctionArmCalculatedLines& lines = arm->Entry.CalculatedLines;
  const sPLine& yield = lines.YieldLine;
  // The yield line needs two vertices: the teeth run along the straight chord from its first to
  // its last point.
  if (sPLine::IsEmpty(&yield) || !yield.FirstVertex->Next) return;
  const sPoint start = yield.FirstVertex->Point;
  const sPoint far = yield.LastVertex->Point;
  const double span = Distance2D(start, far);
  if (!(span > 0)) return;
  // The chord is drawn out by a tenth so that an outer definition line lying a little beyond the
  // yield line's last point is still met. For a span of 8 m the search reaches to 8.8 m.
  const double reach = 1.1 * span;
  const double ux = (far.x - start.x) / span, uy = (far.y - start.y) / span;
  const sPoint end{start.x + ux * reach, start.y + uy * reach, start.z};
  // Each lane line, prolonged by the reach at both ends so that one stopping
  // short of the yield line still meets it.
  std::vector<double> stops;
  for (const JunctionArmLane& lane : lines.Lanes) {
    const sPLine* l = &lane.LaneMarkingLine;
    if (sPLine::IsEmpty(l) || !l->FirstVertex->Next) continue;
    sPLine prolonged;
    const sPLineVertex* first = l->FirstVertex;
    const sPLineVertex* last = l->LastVertex;
    // Each end is drawn out in the direction of its own first or last segment. When the two end
    // vertices coincide there is no direction, and that end stays as it is.
    const double h = Distance2D(first->Point, first->Next->Point);
    const double t = Distance2D(last->Previous->Point, last->Point);
    if (h > 0)
      prolonged.Add(first->x + (first->x - first->Next->x) / h * reach, first->y + (first->y - first->Next->y) / h * reach,
                    first->z);
    AppendsPLineVertices(&prolonged, l, false);
    if (t > 0)
      prolonged.Add(last->x + (last->x - last->Previous->x) / t * reach,
                    last->y + (last->y - last->Previous->y) / t * reach, last->z);
    sPoint crossing{};
    // Lane lines that contain arcs are left out here and give no break between the teeth.
    if (!sPLine::HasBulges(&prolonged) && FirstCrossing(&prolonged, start, end, &crossing)) {
      // A crossing at the very start would only give a run of no length, so it is not kept as a
      // stop.
      const double along = Distance2D(start, crossing);
      if (along > 0) stops.push_back(along);
    }
    DropsPLineVertexList(&prolonged);
  }
  sPoint outer{};
  stops.push_back(FirstCrossing(&lines.OuterDefinitionLine, start, end, &outer) ? Distance2D(start, outer) : span);
  // The stop pushed last is the outer edge, or the yield line's end when that edge is not met. It
  // is read before sorting because it is the limit for the teeth: with stops 3.5, 8.4 and an outer
  // edge at 7.8, the runs are 0 to 3.5 and 3.5 to 7.8, and 8.4 ends the loop.
  const double last = stops.back();
  std::sort(stops.begin(), stops.end());
  DoFuncData* context = d.Context();
  EntityAttribDetails attributes{};
  EntityAttribDetails* previous = context->CurrentAttributes;
  SetJunctionElementAttributes(context, d.JunctionRecord(), kLaneYieldLine, 0, &attributes);
  double from = 0;
  for (double to : stops) {
    if (to > last || d.Aborted()) break;
    // Two lane lines that meet the yield line at the same place would give an empty run; the
    // second is passed over.
    if (to <= from) continue;
    YieldTeeth(d, sPoint{start.x + ux * from, start.y + uy * from, start.z},
               sPoint{start.x + ux * to, start.y + uy * to, start.z});
    from = to;
  }
  context->CurrentAttributes = previous;
}

// The offset is negated for CreateOffsetsPline, so the sign at the call sites is the reverse of
// that function's. When the offset line cannot be made nothing is drawn, and the temporary line is
// dropped either way.
void OffsetLine(Drawer& d, const JunctionArm* arm, int32_t element, const sPLine* line, double offset) {
  if (offset == 0) {
    d.Line(element, line, arm);
    return;
  }
  sPLine shifted;
  if (CreateOffsetsPline(&shifted, line, -offset, true, false, true)) d.Line(element, &shifted, arm);
  DropsPLineVertexList(&shifted);
}

// Names are left out while the junction is dragged. A width of 0 lets Drawer::Text work the width
// out from the number of characters.
void ArmName(Drawer& d, const JunctionArm* arm, const sPoint& at, double angle, bool centred, double width = 0) {
  if (d.Dragged() || !d.Visible(kRoadName)) return;
  char16_t name[256] = {};
  GetJunctionArmName(const_cast<JunctionArm*>(arm), name, 256);
  d.Text(name, at, angle, centred, width);
}

// The outside edge of the circulatory carriageway across the arm's mouth:
// the arc round the centre from the exit's end to the entry's.
void MouthArc(Drawer& d, const JunctionArm* arm) {
  if (!d.Visible(kRoadEdgeLine)) return;
  const Junction* junction = d.JunctionRecord();
  const sPoint& from = arm->Exit.IntersectPoints.OuterETWICDIntersect;
  const sPoint& to = arm->Entry.IntersectPoints.OuterETWICDIntersect;
  const double m = d.Metre();
  // Both ends must lie more than 1 mm from the centre, since a point on the centre has no bearing
  // from which to start or end the arc.
  if (!(Distance2D(from, junction->Location) > 1e-3 * m) || !(Distance2D(to, junction->Location) > 1e-3 * m)) return;
  sPLine arc;
  arc.Add(from.x, from.y, from.z);
  AppendArcVertices(&from, &to, &junction->Location, 0.3 * m, &arc, 0.0, false, 1, false, 0.0);
  d.Line(kRoadEdgeLine, &arc, arm);
  DropsPLineVertexList(&arc);
}

// A bar `size` long along the direction, centred on the point, with marks
// an eighth of it to each side at both ends and the middle.
void SpiralPointSymbol(Drawer& d, const sPoint& at, double direction, double size) {
  const double ux = std::cos(direction), uy = std::sin(direction);
  const double mark = size / 8;
  auto p = [&](double along, double across) {
    return sPoint{at.x + ux * along - uy * across, at.y + uy * along + ux * across, at.z};
  };
  // The whole symbol is one polyline, so the pen goes back over its own strokes. For a size of 8
  // it draws the mark at -4 from -1 to 1, returns to the bar, does the same at 0 and ends with the
  // mark at 4.
  sPLine symbol;
  for (const sPoint& q : {p(-size / 2, -mark), p(-size / 2, mark), p(-size / 2, 0), p(0, 0), p(0, mark),
                          p(0, -mark), p(0, 0), p(size / 2, 0), p(size / 2, mark), p(size / 2, -mark)})
    symbol.Add(q.x, q.y, q.z);
  d.Line(kSpiralPoints, &symbol);
  DropsPLineVertexList(&symbol);
}

// Where the outer definition line's curves begin and end, on each side.
void SpiralPoints(Drawer& d, Junction* junction, const JunctionArm* arm) {
  if (!d.Visible(kSpiralPoints)) return;
  const double size = GetArmScaledLength(junction, arm);
  for (const JunctionArmSideValues* side : {&arm->Entry, &arm->Exit}) {
    const sPLine* line = &side->CalculatedLines.OuterDefinitionLine;
    if (sPLine::IsEmpty(line) || !line->FirstVertex->Next) continue;
    for (int32_t i = 0; i < 2 && !d.Aborted(); ++i) {
      const sPoint& point = side->IntersectPoints.OuterArcPoints[i];
      // The symbol is placed on the nearest point of the line and turned to the tangent there, not
      // on the stored point, which may lie up to 1 m off.
      sPoint nearest{};
      double distance = 0, along = 0, tangent = 0;
      sPLineVertex* vertex = nullptr;
      // A point left unset lies nowhere near the line.
      if (MinDistanceTosPLine(line, &point, &nearest, &distance, &vertex, &along, &tangent) != 1 ||
          distance > d.Metre())
        continue;
      SpiralPointSymbol(d, nearest, tangent, size);
    }
  }
}

// Across the carriageway at each side's cross-slope transition point, from
// the inner to the outer definition line.
void SurfaceEdges(Drawer& d, Junction* junction, JunctionArm* arm) {
  if (!d.Visible(kCrossSlopeTransition)) return;
  const double sign = DrivingSideSign(junction);
  for (const int32_t side : {kEntrySide, kExitSide}) {
    if (d.Aborted()) return;
    // A side that carries no traffic is passed over, and so is one that lacks either definition
    // line; the other side is still drawn.
    if (side == kEntrySide ? !JunctionArm::EntryAllowed(arm) : !JunctionArm::ExitAllowed(arm)) continue;
    const JunctionArmCalculatedLines& lines = side == kEntrySide ? arm->Entry.CalculatedLines : arm->Exit.CalculatedLines;
    const sPLine* inner = &lines.InnerDefinitionLine;
    const sPLine* outer = &lines.OuterDefinitionLine;
    if (sPLine::IsEmpty(inner) || sPLine::IsEmpty(outer)) continue;
    sPoint point{};
    double direction = 0;
    if (!GetArmSideTransitionPoint(junction, arm, side, &point, nullptr, nullptr, &direction)) continue;
    // The search reaches twice the distance between the first points of the two lines. It scales
    // with the carriageway, so a wide arm is searched further than a narrow one.
    const double reach = 2 * Distance2D(inner->FirstVertex->Point, outer->FirstVertex->Point);
    // The entry lies to the driving side of the alignment, the exit across.
    const double across = direction + (side == kEntrySide ? -1.0 : 1.0) * sign * kPi / 2;
    const sPoint back = At(point, -reach, across);
    const sPoint ahead = At(point, reach, across);
    sPoint a{}, b{};
    // The inner line is looked for on the near side of the point first and then beyond it. When
    // the cross line meets it on neither side, the inner line's point nearest to the transition
    // point is used.
    if (!FirstCrossing(inner, point, back, &a) && !FirstCrossing(inner, point, ahead, &a)) {
      double distance = 0, along = 0, tangent = 0;
      sPLineVertex* vertex = nullptr;
      if (MinDistanceTosPLine(inner, &point, &a, &distance, &vertex, &along, &tangent) != 1) continue;
    }
    // The same search mirrored: ahead first, then back. The fallback measures from the far end of
    // the reach, not from the transition point, which draws the result towards the outer side.
    if (!FirstCrossing(outer, point, ahead, &b) && !FirstCrossing(outer, point, back, &b)) {
      double distance = 0, along = 0, tangent = 0;
      sPLineVertex* vertex = nullptr;
      if (MinDistanceTosPLine(outer, &ahead, &b, &distance, &vertex, &along, &tangent) != 1) continue;
    }
    d.Segment(kCrossSlopeTransition, a, b);
  }
}

// The splitter's construction triangle, for the splitter modes that build
// one.
void ConstructionTriangle(Drawer& d, Junction* junction, JunctionArm* arm) {
  if (arm->SplitterCalculationMode != 1 && arm->SplitterCalculationMode != 2) return;
  if (!d.Visible(kConstructionTriangle)) return;
  sPoint apex{}, entry{}, exit{};
  if (!ArmSplitterTriangle(junction, arm, &apex, &entry, &exit, false)) return;
  sPLine triangle;
  for (const sPoint& p : {apex, entry, exit}) triangle.Add(p.x, p.y, p.z);
  triangle.Closed = 1;
  d.Line(kConstructionTriangle, &triangle, arm);
  DropsPLineVertexList(&triangle);
}

// The rectangles the entry lanes' turn arrows fill, in yellow.
void TurnArrowOutlines(Drawer& d, Junction* junction, JunctionArm* arm) {
  // A flare lane counts as a lane when it has a length. The limit keeps the index within the arm's
  // lanes.
  const int32_t lanes =
      std::min(JunctionArm::TotalEntryLanes(arm, arm->Entry.FlareLaneLength > 0), kArmLanes);
  DoFuncData* context = d.Context();
  for (int32_t i = 0; i < lanes && !d.Aborted(); ++i) {
    sPoint outline[5] = {};
    if (!GetTurnArrowOutline(junction, arm, i, outline)) continue;
    sPLine rectangle;
    // The corners are not numbered round the rectangle, so they are taken in the order 4, 2, 1, 3
    // for an outline that does not cross itself. Entry 0 is not one of the corners drawn.
    for (int32_t k : {4, 2, 1, 3}) rectangle.Add(outline[k].x, outline[k].y, outline[k].z);
    rectangle.Closed = 1;
    EntityAttribDetails attributes{};
    EntityAttribDetails* previous = context->CurrentAttributes;
    SetJunctionElementAttributes(context, junction, 0, -GetRGBColour(kArrowOutlineColourNumber), &attributes);
    DrawElementPolyline(context, junction, arm, 0, 0, &rectangle);
    context->CurrentAttributes = previous;
    DropsPLineVertexList(&rectangle);
  }
}

// The design check's warnings, and the capacity values it doubts, each with
// the symbol element's attributes.
void Warnings(Drawer& d, JunctionRoundabout* roundabout) {
  Junction* junction = d.JunctionRecord();
  // These two may be null when their elements are hidden, and are passed on as they are. Whether a
  // list is drawn at all depends on its own symbol element: one for the design check's warnings,
  // another for the doubted capacity values.
  const StyleAttrib* text = IsJunctionElementVisible(junction, kWarningSymbolText);
  const StyleAttrib* floating = IsJunctionElementVisible(junction, kWarningFloatingText);
  const WarningSymbolTypeMap* types = GetJunctionWarningSymbolTypeMap(nullptr);
  const WarningSymbolTestIDMap* tests = GetJunctionWarningSymbolTestIDMap(nullptr);
  if (const StyleAttrib* symbol = IsJunctionElementVisible(junction, kWarningSymbols))
    DrawWarningSymbols(junction, d.Context(), &junction->Warnings, types, tests, symbol, text, floating);
  if (d.Aborted()) return;
  const StyleAttrib* suspect = IsJunctionElementVisible(junction, kSuspectCapacityValues);
  if (suspect && roundabout->UnfiledWarnings.Head)
    DrawWarningSymbols(junction, d.Context(), &roundabout->UnfiledWarnings, types, tests, suspect, text, floating);
}

// The fastest path of the whole junction, each arm's own fastest path and,
// for arms that ask for it, every other path from the arm.
void FastestLines(Drawer& d) {
  Junction* junction = d.JunctionRecord();
  const JunctionArmFastestLineMinRadius* overall = GetJunctionFastestPathRecord(junction, nullptr);
  if (overall) d.Line(kOverallFastestLine, &overall->Path);
  // The limit serves two loops: the count runs over the arm table and also indexes each arm's
  // FastestLines.
  const int32_t count = std::min(GetArmCount(junction), kArmFastestPaths);
  const bool every = d.Visible(kAllFastestLines);
  for (int32_t n = 0; n < count && !d.Aborted(); ++n) {
    JunctionArm* arm = junction->ArmTable[n].Arm;
    const JunctionArmFastestLineMinRadius* own = GetArmFastestPathRecord(junction, arm);
    // Paths are compared by address. The overall path can be the same record as an arm's own path,
    // and it must not be drawn a second time with the other element's attributes.
    if (own && own != overall) d.Line(kFastestLine, &own->Path, arm);
    if (!every || !(arm->Flags2 & kArmEveryFastestLine)) continue;
    for (int32_t k = 0; k < count && !d.Aborted(); ++k) {
      const JunctionArmFastestLineMinRadius* path = &arm->FastestLines[k];
      if (path == overall || path == own || sPLine::IsEmpty(&path->Path)) continue;
      d.Line(kAllFastestLines, &path->Path, arm);
    }
  }
}

// The crown lines of the circulatory carriageway: the island and apron
// circles, then the crowns, as circles at their fractions of the
// carriageway or, running island to island, through each arm's crown
// construction.
void CrownLines(Drawer& d, JunctionRoundabout* roundabout) {
  Junction* junction = d.JunctionRecord();
  const double m = d.Metre();
  // With an island diameter of 20, an apron of 2, an outside radius of 20 and a fraction of 0.5,
  // r0 is 10, r1 is 12 and the crown lies at 12 + 8 * 0.5 = 16. The fractions therefore run from
  // the apron's edge (0) to the outside edge (1).
  const double r0 = roundabout->CentreIslandDiameter / 2;
  const double r1 = r0 + roundabout->ApronWidth;
  const double R = JunctionRoundabout::OutsideETWRadius(junction);
  // The circles are drawn unchecked because a junction option can ask for crown lines while their
  // element is hidden. An island or apron of 1 mm or less gets no circle.
  if (r0 > 1e-3 * m) d.Circle(kCrownLines, r0, false);
  if (roundabout->ApronWidth > 1e-3 * m) d.Circle(kCrownLines, r1, false);
  const int32_t flags = junction->Surface.Flags;
  if (flags & kCrownLinesOn) {
    if (flags & kCrownIslandToIsland) {
      sPLine joined;
      // The arms' crowns are put one after another, in list order, into a single polyline. An arm
      // without a usable crown adds nothing, and its neighbours are then joined directly.
      for (void* item = junction->Arms.Head; item && !d.Aborted(); item = HeaderOf(item)->Next) {
        sPLine crown;
        if (BuildArmCrownConstruction(junction, static_cast<JunctionArm*>(item), &crown) == 1)
          AppendsPLineVertices(&joined, &crown, false);
        DropsPLineVertexList(&crown);
      }
      d.LineUnchecked(kCrownLines, &joined);
      DropsPLineVertexList(&joined);
    } else {
      d.Circle(kCrownLines, r1 + (R - r1) * junction->Surface.Fraction[0], false);
      if ((flags & kCrownModeBits) == kCrownSecondLine)
        d.Circle(kCrownLines, r1 + (R - r1) * junction->Surface.Fraction[1], false);
    }
  }
  // The crowns of the arms' approaches.
  for (void* item = junction->Arms.Head; item && !d.Aborted(); item = HeaderOf(item)->Next) {
    // These are drawn whether or not the crown flag of the surface is set.
    const JunctionArmSurfaceConstruction& lines = static_cast<JunctionArm*>(item)->SurfaceConstruction;
    d.LineUnchecked(kCrownLines, &lines.ConstructionEntryDiroraduvCrownLine);
    d.LineUnchecked(kCrownLines, &lines.ConstructionExitDiroraduvCrownLine);
  }
}

}  // namespace

int32_t BuildArmCrownConstruction(Junction* junction, JunctionArm* arm, sPLine* out) {
  if (!out) return -1;
  // The output is emptied before the other arguments are tested, so a caller never finds the
  // vertices of an earlier call in it. The caller owns the vertices and drops them, after a -1 as
  // well.
  DropsPLineVertexList(out);
  if (!junction || !arm) return -1;
  const sPLine* crown = &arm->SurfaceConstruction.ConstructionDiroraduvCrownLine;
  if (sPLine::IsEmpty(crown) || !crown->FirstVertex->Next) return -1;
  // A crown with arcs is turned into straight pieces, so the result has no bulges in either case
  // and the arms' crowns can be joined vertex by vertex.
  if (sPLine::HasBulges(crown))
    sPLineRemoveBulges(crown, out, 0.3 * CorvaldCadEntity::_1m(junction));
  else
    AppendsPLineVertices(out, crown, false);
  return out->FirstVertex && out->FirstVertex->Next ? 1 : -1;
}

int32_t DrawSlipLaneKerbLevels(DoFuncData* context, Junction* junction, JunctionArm* arm, int32_t side) {
  if (!context || !junction || !arm) return -1;
  Drawer d(context, junction);
  if (d.Aborted()) return 0;
  const bool entry = side == kSlipLaneEntrySide;
  // The count comes from this call, which has to be made before the ticks are read from the arm.
  // Index 1 holds the entry side and index 0 the exit side, as in the elevation ticks.
  const int32_t count = SlipLaneKerbLevelTicks(junction, arm, entry);
  int32_t drawn = -1;
  for (int32_t i = 0; i < count; ++i) {
    const sPoint* tick = arm->SlipLaneKerbTicks[entry ? 1 : 0].Ticks[i];
    const int32_t status = d.Segment(kCrossSlopeTransition, tick[0], tick[1]);
    // A stop ends the loop with 0. A hidden element gives -1 for each tick, so the result stays
    // -1.
    if (status == 0) return 0;
    if (status == 1) drawn = 1;
  }
  return drawn;
}

namespace {

// The custom elevation's tick of a slip-lane side: a level vertex on a copy
// of the side's kerb, d before its end (where the two halves of the slip
// lane meet), and from it along the kerb's normal to the nearest crossing
// of the side's inner line within 4 lane widths (the line reaching 2 lane
// widths to each side). Worked out on a copy: drawing never changes the
// filed kerb.
bool FindSlipLaneElevationTick(Junction* junction, const JunctionArmCalculatedLines& lines, double d, double w,
                               sPoint tick[2]) {
  sPLine kerb;
  bool found = false;
  if (CopysPline(&kerb, &lines.OuterCurbLine, __FILE__, __LINE__, false, nullptr, nullptr) == 1 &&
      AssignVertexChainages(&kerb) && kerb.LastVertex) {
    // Stations are measured from the start of the kerb while d counts from its end: a kerb of 40 m
    // with d = 12 gets the vertex at 28. An offset as long as the kerb or longer gives no tick.
    const double length = kerb.LastVertex->Station;
    sPLineVertex* vertex = nullptr;
    sPoint n{};
    if (d < length &&
        InsertsPLineVertexAtStationOffset(&kerb, kerb.FirstVertex, length - d, CorvaldCadEntity::_1mm(junction),
                                          &vertex) &&
        vertex && PolylineSegmentNormal(vertex->Next ? vertex : vertex->Previous, true, true, &n)) {
      const double size = std::hypot(n.x, n.y);
      const sPoint at{vertex->x, vertex->y, 0};
      if (size > 0) {
        // The search line goes 2 w to each side of the vertex along the unit normal. For w = 3.5 m
        // it is 14 m long, from -7 to 7, and the crossing nearest to the vertex is used.
        const sPoint a{at.x - 2 * w * n.x / size, at.y - 2 * w * n.y / size, 0};
        const sPoint b{at.x + 2 * w * n.x / size, at.y + 2 * w * n.y / size, 0};
        sPLine hits;
        const int32_t count =
            IntersectsPLineAndLineNearPoint(&hits, &lines.SlipLaneInnerDefinitionLine, &a, &b, false, &at, 4 * w);
        sPoint nearest{};
        if (count > 0 && FindNearestIntersectPointInList(&hits, count, &at, &nearest, nullptr)) {
          tick[0] = vertex->Point;
          tick[1] = nearest;
          // A tick of 1 mm or less counts as not found, which happens where the kerb and the inner
          // line touch.
          found = Distance2D(&tick[0], &tick[1]) > CorvaldCadEntity::_1mm(junction);
        }
        DropsPLineVertexList(&hits);
      }
    }
  }
  DropsPLineVertexList(&kerb);
  return found;
}

// The tick as last found, kept in the arm with the kerb's vertex count, the
// kerb's and the inner line's points summed and the offset; found again
// only when these change (a moved or reshaped slip lane moves its tick).
bool SlipLaneElevationTick(Junction* junction, JunctionArm* arm, int32_t side, sPoint tick[2]) {
  const bool entry = side == kSlipLaneEntrySide;
  JunctionArmSlipLaneElevationTick& cache = arm->SlipLaneElevationTicks[entry ? 1 : 0];
  // The slip lane that ends on this arm's exit side belongs to the preceding entry arm, so its
  // offset and width are read from there, while the lines are this arm's own.
  const JunctionArm* owner = entry ? arm : JunctionArm::GetPrecedingEntryArm(arm, junction);
  const JunctionArmCalculatedLines& lines = (entry ? arm->Entry : arm->Exit).CalculatedLines;
  const double d = !owner ? 0
                   : entry ? owner->SlipLane.Elevations.EntryElevationAdjustmentOffset
                           : owner->SlipLane.Elevations.ExitElevationAdjustmentOffset;
  const double w = SlipLaneWidth(owner);
  if (!owner || !JunctionArm::HasSlipLanes(owner) || !(d > 0) || !(w > 0) ||
      !sPLine::IsALine(&lines.OuterCurbLine) || !sPLine::IsALine(&lines.SlipLaneInnerDefinitionLine)) {
    // The stored tick is cleared as well, so a tick from before the slip lane or its offset was
    // removed cannot come back later.
    cache = JunctionArmSlipLaneElevationTick{};
    return false;
  }
  int32_t vertices = 0;
  double kerbSum = 0, innerSum = 0;
  for (const sPLineVertex* v = lines.OuterCurbLine.FirstVertex; v; v = v->Next, ++vertices) kerbSum += v->x + v->y;
  for (const sPLineVertex* v = lines.SlipLaneInnerDefinitionLine.FirstVertex; v; v = v->Next) innerSum += v->x + v->y;
  // The sums are compared exactly on purpose: unchanged points added in the same order give the
  // same value to the last bit, so any difference means that a point has changed.
  if (cache.KerbVertices != vertices || cache.Key[0] != kerbSum || cache.Key[1] != innerSum || cache.Key[2] != d) {
    cache = JunctionArmSlipLaneElevationTick{};
    cache.KerbVertices = vertices;
    cache.Key[0] = kerbSum;
    cache.Key[1] = innerSum;
    cache.Key[2] = d;
    // A search without result is stored as 0 together with its key, so it is not repeated on each
    // redraw while nothing has changed.
    cache.Found = FindSlipLaneElevationTick(junction, lines, d, w, cache.Tick) ? 1 : 0;
  }
  if (cache.Found != 1) return false;
  tick[0] = cache.Tick[0];
  tick[1] = cache.Tick[1];
  return true;
}

}  // namespace

int32_t DrawSlipLane(DoFuncData* context, Junction* junction, JunctionArm* arm, int32_t side) {
  if (!context || !junction || !arm) return -1;
  Drawer d(context, junction);
  if (d.Aborted()) return 0;
  // Visibility is tested before the tick is looked for, so a hidden element costs no search.
  if (!d.Visible(kSlipLaneElevations)) return -1;
  sPoint tick[2] = {};
  if (!SlipLaneElevationTick(junction, arm, side, tick)) return -1;
  return d.Segment(kSlipLaneElevations, tick[0], tick[1]);
}

// 0 means the drawing was stopped, and DrawRoundabout then returns at once. 1 means that one of
// the noted lines was drawn; DrawRoundabout uses this to decide whether the plain outside circle
// is needed. A deleted arm gives -1.
int32_t DrawRoundaboutArm(DoFuncData* context, Junction* junction, JunctionArm* arm) {
  if (!context || !junction || !arm) return -1;
  if (context->Abort) return 0;
  if (arm->Flags & kArmDeleted) return -1;
  Drawer d(context, junction);
  int32_t result = -1;
  auto note = [&](int32_t status) {
    if (status == 1) result = 1;
  };
  note(d.Line(kOriginalAlignment, JunctionArm::ActiveAlignment(arm), arm));
  note(d.Line(kAdjustedAlignment, &arm->AdjustedAlignment, arm));
  SplitterIsland(d, arm);
  Crossings(d, arm);
  bool rumbleDrawn = false;
  // The preview flag wins over both dragging and the style. Without it the stripes show only when
  // the junction is at rest and their element is visible.
  if ((arm->Flags & kArmRumbleStrips) &&
      ((arm->PreviewFlags & kArmRumbleStrips) || (!d.Dragged() && d.Visible(kRumbleStrips)))) {
    const int32_t status = DrawStripes(d, kRumbleStrips, arm->RumbleStrip);
    if (status == 0) return 0;
    rumbleDrawn = status == 1;
  }
  // Speed stripes take the place of rumble strips only when none of those were drawn, so the two
  // never appear together on one arm.
  if (!rumbleDrawn && (arm->Flags & kArmSpeedStripes) &&
      ((arm->PreviewFlags & kArmSpeedStripes) || (!d.Dragged() && d.Visible(kSpeedStriping)))) {
    if (DrawStripes(d, kSpeedStriping, arm->SpeedStriping) == 0) return 0;
  }
  note(SideLines(d, arm, arm->Entry.CalculatedLines));
  note(SideLines(d, arm, arm->Exit.CalculatedLines));
  if (d.Aborted()) return 0;
  // Slip lanes: the arm's own on its entry side; the preceding entry arm's
  // ends on this arm's exit side.
  // Each side drawn goes on with where its kerb levels change.
  if (JunctionArm::HasSlipLanes(arm) && HasSlipLaneEntryCurve(junction, arm, kSlipLaneEntrySide) &&
      HasSlipLaneExitCurve(junction, arm, kSlipLaneEntrySide)) {
    const int32_t status = SlipLaneLines(d, arm, arm->Entry.CalculatedLines);
    note(status);
    if (status == 1 && d.Visible(kCrossSlopeTransition))
      DrawSlipLaneKerbLevels(context, junction, arm, kSlipLaneEntrySide);
    if (status == 1 && d.Visible(kSlipLaneElevations)) DrawSlipLane(context, junction, arm, kSlipLaneEntrySide);
  }
  // The exit side asks only for the exit curve, whereas the arm's own slip lane above needs both
  // its entry and its exit curve.
  if (const JunctionArm* preceding = JunctionArm::GetPrecedingEntryArm(arm, junction);
      preceding && JunctionArm::HasSlipLanes(preceding) && HasSlipLaneExitCurve(junction, arm, kSlipLaneExitSide)) {
    const int32_t status = SlipLaneLines(d, arm, arm->Exit.CalculatedLines);
    note(status);
    if (status == 1 && d.Visible(kCrossSlopeTransition))
      DrawSlipLaneKerbLevels(context, junction, arm, kSlipLaneExitSide);
    if (status == 1 && d.Visible(kSlipLaneElevations)) DrawSlipLane(context, junction, arm, kSlipLaneExitSide);
  }
  if (d.Aborted()) return 0;
  if (arm->Flags2 & kArmLaneYieldTeeth) LaneYieldTeeth(d, arm);
  const double sign = DrivingSideSign(junction);
  // An arm closed to entry gets its kerb along the inner definition line, which then acts as a
  // road edge. The offset's sign is the opposite of the exit's below, because the two kerbs lie on
  // opposite sides of the arm and change places with the driving side.
  if (arm->Flags & kArmNoEntry) {
    OffsetLine(d, arm, kCurbLine, &arm->Entry.CalculatedLines.InnerDefinitionLine, -sign * junction->CurbOffset);
    d.Line(kRoadEdgeLine, &arm->Entry.CalculatedLines.InnerDefinitionLine, arm);
  }
  if (arm->Flags & kArmNoExit) {
    OffsetLine(d, arm, kCurbLine, &arm->Exit.CalculatedLines.InnerDefinitionLine, sign * junction->CurbOffset);
    d.Line(kRoadEdgeLine, &arm->Exit.CalculatedLines.InnerDefinitionLine, arm);
  }
  MouthArc(d, arm);
  SpiralPoints(d, junction, arm);
  SurfaceEdges(d, junction, arm);
  ConstructionTriangle(d, junction, arm);
  if (d.Aborted()) return 0;
  DrawArmMaximumEntryRadius(context, junction, arm);
  // The name, R + CurbOffset back from the end of the adjusted alignment.
  sPoint at = arm->IntersectPoint;
  double direction = 0;
  if (const sPLine* adjusted = &arm->AdjustedAlignment; !sPLine::IsEmpty(adjusted)) {
    // For an alignment of 120 m, an outside radius of 20 and a kerb offset of 0.5, the name stands
    // at 99.5 m. On a shorter alignment the station is held at 0, so the name falls back to the
    // start and not before it.
    const double back = JunctionRoundabout::OutsideETWRadius(junction) + junction->CurbOffset;
    const double length = sPLineLength(adjusted, nullptr);
    sPLineVertex* vertex = nullptr;
    double offset = 0;
    GetPointAlongOnsPLine(adjusted, adjusted->FirstVertex, 0, 1, 0, std::max(0.0, length - back), &vertex, &offset,
                          &at, &direction);
  }
  // Without the option the name is horizontal; with it the name follows the alignment and is
  // turned so that it never reads upside down.
  const double angle = (junction->Flags & kJunctionUprightNames) ? Upright(direction) : 0.0;
  ArmName(d, arm, at, angle, true);
  if (arm->Flags2 & kArmTurnArrowOutlines) TurnArrowOutlines(d, junction, arm);
  return d.Aborted() ? 0 : result;
}

int32_t DrawDroppedRoundaboutArm(DoFuncData* context, Junction* junction, JunctionArm* arm) {
  if (!context || !junction || !arm) return -1;
  if (context->Abort) return 0;
  if (arm->Flags & kArmDeleted) return -1;
  Drawer d(context, junction);
  d.Line(kOriginalAlignment, JunctionArm::ActiveAlignment(arm), arm);
  const sPoint& c = junction->Location;
  const double label = JunctionLabelRadius(junction);
  // The name starts at its point (not centred on it) and is 8 m wide.
  const double width = kDroppedNameWidthMetres * d.Metre();
  // With the option the line runs from the centre to the BlendPoint and the name stands on the
  // same bearing at the label radius. Otherwise the line runs from the arm's own point to the
  // label radius and the name is placed along the adjusted alignment.
  if (arm->Flags & kArmShowDroppedBlendLine) {
    d.Segment(kAdjustedAlignment, c, arm->BlendPoint, false);
    const double bearing = std::atan2(arm->BlendPoint.y - c.y, arm->BlendPoint.x - c.x);
    ArmName(d, arm, At(c, label, bearing), bearing, false, width);
  } else {
    sPoint x = c;
    // An x of 0 marks the BlendPoint as not set. Then the point of the active alignment nearest to
    // the centre is used and, failing that, the centre itself.
    if (arm->BlendPoint.x != 0) {
      x = arm->BlendPoint;
    } else if (const sPLine* line = JunctionArm::ActiveAlignment(arm); !sPLine::IsEmpty(line)) {
      sPoint nearest{};
      double distance = 0, along = 0, tangent = 0;
      sPLineVertex* vertex = nullptr;
      if (MinDistanceTosPLine(line, &c, &nearest, &distance, &vertex, &along, &tangent) == 1) x = nearest;
    }
    const double bearing = std::atan2(x.y - c.y, x.x - c.x);
    // A point on the centre gives no bearing, so no line is drawn for it; the name still is.
    if (Distance2D(x, c) > 0) d.Segment(kAdjustedAlignment, x, At(c, label, bearing), false);
    // The name stands the label radius back from the end of the adjusted
    // alignment, turned to the arm's angle.
    sPoint at = arm->IntersectPoint;
    if (const sPLine* adjusted = &arm->AdjustedAlignment; !sPLine::IsEmpty(adjusted)) {
      const double length = sPLineLength(adjusted, nullptr);
      sPLineVertex* vertex = nullptr;
      double offset = 0, direction = 0;
      GetPointAlongOnsPLine(adjusted, adjusted->FirstVertex, 0, 1, 0, std::max(0.0, length - label), &vertex, &offset,
                            &at, &direction);
    }
    const double angle = (junction->Flags & kJunctionUprightNames) ? Upright(arm->ArmAngle) : 0.0;
    ArmName(d, arm, at, angle, false, width);
  }
  return d.Aborted() ? 0 : 1;
}

int32_t DrawRoundabout(DoFuncData* context, Junction* junction) {
  JunctionRoundabout* roundabout = AsRoundabout(junction);
  if (!context || !roundabout) return -1;
  if (context->Abort) return 0;
  Drawer d(context, junction);
  // Corrected in the record itself, before the outside radius is asked for and the lanes are
  // counted, so both work with at least one lane.
  if (roundabout->CirculatoryLanes < 1) roundabout->CirculatoryLanes = 1;
  const double R = JunctionRoundabout::OutsideETWRadius(junction);
  Warnings(d, roundabout);
  if (d.Aborted()) return 0;

  // The debug lines need both their switch and a visible debug element; the two debug circles need
  // only their switch.
  if (d.Visible(kDebug) && (junction->DiagnosticSwitches & kDebugPolylines))
    for (const sPLine& line : junction->DiagnosticLines) d.LineUnchecked(kDebug, &line);
  if (junction->DiagnosticSwitches & kDebugCircles) {
    d.Circle(kDebug, junction->FastestPathSettings.InnerRadius, false);
    d.Circle(kDebug, junction->FastestPathSettings.OuterRadius, false);
  }

  const bool hasArms = junction->Arms.Head != nullptr;
  // The full drawing needs arms and a roundabout that passes this test. Otherwise only the outside
  // edge, the kerb circle and the arms' adjusted alignments are drawn, whatever the style says of
  // these elements.
  if (hasArms && IsRoundaboutWithinRoundel2(junction)) {
    for (const LinkedList* list : {&junction->VehicleConflictPathList, &junction->VehicleConflictTangentList}) {
      const int32_t element = list == &junction->VehicleConflictPathList ? kConflictPath : kConflictTangent;
      for (const void* item = list->Head; item && !d.Aborted(); item = HeaderOf(item)->Next)
        d.Line(element, &static_cast<const DwgEntityPLine*>(item)->PLine);
    }
    bool armDrawn = false;
    for (void* item = junction->Arms.Head; item && !d.Aborted(); item = HeaderOf(item)->Next) {
      auto* arm = static_cast<JunctionArm*>(item);
      // The approach as drawn, up to where it reaches the roundel.
      if (d.Visible(kOriginalAlignment)) {
        const sPLine* active = JunctionArm::ActiveAlignment(arm);
        if (!sPLine::IsEmpty(active)) {
          const sPoint& ip = arm->IntersectPoint;
          // side tells on which side of the line through the arm's IntersectPoint, square to the
          // radius, a point lies. The approach is followed from its first vertex for as long as it
          // stays on that vertex's side.
          const double nx = ip.x - junction->Location.x, ny = ip.y - junction->Location.y;
          auto side = [&](const sPoint& p) { return (p.x - ip.x) * nx + (p.y - ip.y) * ny >= 0; };
          const bool first = side(active->FirstVertex->Point);
          sPLine before;
          // The last vertex kept loses its bulge, because its arc belongs to the segment that
          // leads across and is no longer drawn.
          for (const sPLineVertex* v = active->FirstVertex; v && side(v->Point) == first; v = v->Next)
            before.Add(v->x, v->y, v->z, v->Next && side(v->Next->Point) == first ? v->Bulge : 0.0);
          if (before.FirstVertex && before.FirstVertex->Next) d.Line(kOriginalAlignment, &before, arm);
          DropsPLineVertexList(&before);
        }
      }
      // The test comes after the original alignment, so a deleted arm still shows the alignment it
      // was made from.
      if (arm->Flags & kArmDeleted) continue;
      if (arm->Flags & kArmDropped) {
        if (DrawDroppedRoundaboutArm(context, junction, arm) == 0) return 0;
      } else {
        const int32_t status = DrawRoundaboutArm(context, junction, arm);
        if (status == 0) return 0;
        armDrawn = armDrawn || status == 1;
      }
    }
    // The arms draw the outside edge piece by piece across their mouths. When no arm drew
    // anything, for example because they are all dropped, the full circle takes its place.
    if (!armDrawn) d.Circle(kRoadEdgeLine, R, false);
    FastestLines(d);
  } else {
    d.Circle(kRoadEdgeLine, R, false);
    d.Circle(kCurbLine, R + junction->CurbOffset, false);
    for (void* item = junction->Arms.Head; item && !d.Aborted(); item = HeaderOf(item)->Next)
      d.LineUnchecked(kAdjustedAlignment, &static_cast<JunctionArm*>(item)->AdjustedAlignment);
  }
  if (d.Aborted()) return 0;
  if (d.Visible(kCrownLines) || (junction->Flags & kJunctionCrownLinesAlways)) CrownLines(d, roundabout);
  if (d.Aborted()) return 0;

  const double island = roundabout->CentreIslandDiameter / 2;
  d.Circle(kIslandCurb, island);
  const double apron = roundabout->ApronWidth;
  if (apron != 0 && d.Visible(kApronLine)) {
    d.Circle(kApronLine, island + apron);
    if (!d.Dragged()) {
      const sPoint& c = junction->Location;
      // Chevron tips are turned 6 degrees round the centre, the way depending on the driving side.
      // The 35 chevrons stand about 10.3 degrees apart, so a tip stays short of the next chevron's
      // feet.
      const double turn = 6 * kPi / 180 * DrivingSideSign(junction);
      for (int32_t i = 0; i < kApronChevrons && !d.Aborted(); ++i) {
        const double a = 2 * kPi * i / kApronChevrons;
        sPLine chevron;
        // The tip's radius is the middle of the apron: an island diameter of 20 and an apron of 2
        // give (2 + 20) / 2 = 11, between the feet at 10 and 12.
        for (const sPoint& p : {At(c, island, a), At(c, (apron + roundabout->CentreIslandDiameter) / 2, a + turn),
                                At(c, island + apron, a)})
          chevron.Add(p.x, p.y, p.z);
        d.Line(kApronLine, &chevron);
        DropsPLineVertexList(&chevron);
      }
    }
  }
  if (roundabout->InsideLaneOffset != 0) d.Circle(kRoadEdgeLine, island + apron + roundabout->InsideLaneOffset);
  const int32_t lanes = std::min(roundabout->CirculatoryLanes, kCirculatoryLaneWidths);
  if (lanes >= 2 && d.Visible(kRoundaboutLaneSeparator)) {
    // Each separator lies on the outer edge of its lane. Starting at 12.5 with widths of 4, 4.5
    // and 4 the circles are at 16.5 and 21; the last lane gets none, since the road edge closes
    // it.
    double r = island + apron + roundabout->InsideLaneOffset;
    for (int32_t i = 0; i < lanes - 1 && !d.Aborted(); ++i) {
      r += roundabout->CirculatoryLaneWidths[i];
      d.Circle(kRoundaboutLaneSeparator, r);
    }
  }
  if (d.Aborted()) return 0;
  // While dragged the junction's title is left out, and the drawing counts as complete.
  if (d.Dragged()) return 1;
  if (d.Visible(kRoadName)) {
    const char16_t* name = sCharPtr(junction->HostData.Title);
    // The title is centred above the centre at three quarters of the kerb radius: 15.375 m up for
    // a radius of 20 and an offset of 0.5.
    const sPoint at = At(junction->Location, 0.75 * (R + junction->CurbOffset), kPi / 2);
    d.Text(name, at, 0.0, true);
  }
  return d.Aborted() ? 0 : 1;
}
