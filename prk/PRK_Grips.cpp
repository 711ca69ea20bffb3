// Grip editing of a parking row: the list of grips (move, add and extend at
// both ends, travel direction per run of bays, island and bay angles, and
// the vertices with their segment middles and curves) and what dragging
// each one does.
//
// Grips are decoded by their number, and how many travel-direction grips a
// row has depends on the bays it holds at the time. A move therefore
// rebuilds the list from the row as it stands and applies only when the grip
// at that number is still of the dragged grip's kind; otherwise the row is
// left as it is and the move fails.
#include "prk/PRK_Grips.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Grips.h"
#include "Slots.h"
#include "clay/CLAY_Matrix.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Segments.h"
#include "dwg/DWG_TangentArcs.h"
#include "lib_geom.h"
#include "platform/services.h"
#include "prk/PRK_Commands.h"
#include "prk/PRK_ParkingRow.h"
#include "prk/PRK_Recalc.h"

namespace {

// Turns a row's geometry into one ordered vector of grip specs, and both public entries work from
// that vector. DefineParkingRowGrips publishes each spec as a grip numbered by its place in it.
// MoveParkingRowGrip builds the vector again, picks the spec at the dragged number and passes it
// to the edit for its kind. The edits change only vertices and side settings; the recalculation
// after the switch then brings the rest of the row into line. Specs borrow pointers to the row's
// vertices and bays, so none may be used once an edit has dropped a vertex or the row has been
// recalculated.
constexpr int32_t kTutorPage = 4040;
constexpr double kCurveGripOffset = 1000000;
// About 5.7 degrees.
constexpr double kStraightEnough = 0.1;   // radians between segments that make one line
// About 4 degrees.
constexpr double kTangentEnough = 0.07;   // radians from tangency that snap to it
constexpr double kFlatBulge = 0.001;
constexpr double kTangentJoin = 0.01;     // radians: a straight end running into an arc smoothly

// Tip messages of the kinds, by Type.
constexpr int32_t kTips[] = {0, 10360, 10687, 10688, 10689, 10690, 10691, 10692, 10693, 10224, 10361};

// Finer than the grip's Type in places: the add and extend grips have the same Type at both ends
// of the row, and only this value tells the ends apart. Both island types, in turn, share one
// edit.
enum class Edit { MoveRow, AddStart, ExtendStart, AddEnd, ExtendEnd, Direction, Island, BayAngle, Vertex, Insert, Curve };

// One grip before it becomes a drawing record. Vertex, Side, AtStart and Bay are filled only for
// the kinds whose edit reads them; the pointers belong to the row and its lists.
struct GripSpec {
  int32_t Type;
  Edit What;
  sPoint Point;
  // Zero leaves the grip without a call to SetDwgEntityGripGlyph.
  int32_t Glyph = 0;
  double GlyphAngle = 0;
  // For a grip on a segment, the vertex where the segment starts.
  ParkingVertexDetails* Vertex = nullptr;
  int32_t Side = 0;
  bool AtStart = false;
  ParkingBayDetails* Bay = nullptr;
};

// A negative distance goes backwards, which is how BuildGrips reaches points outside the row's
// ends. The height stays that of the starting point.
sPoint Along(const sPoint& from, double angle, double distance) {
  return {from.x + distance * std::cos(angle), from.y + distance * std::sin(angle), from.z};
}
sPoint Mid(const sPoint& a, const sPoint& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }

// The middle of a segment and the direction there.
sPoint SegmentMiddle(const ParkingVertexDetails* vertex, const ParkingVertexDetails* next, double* direction) {
  // A straight segment has no centre or radius, so it must not reach the arc calculation below.
  if (vertex->Bulge == 0) {
    if (direction) *direction = CalcAngle(&vertex->Point, &next->Point);
    return Mid(vertex->Point, next->Point);
  }
  sPoint centre{};
  double radius = 0;
  double a0 = 0;
  double a1 = 0;
  CalcPLineBulgeArc(&vertex->Point, &next->Point, vertex->Bulge, &centre, &radius, &a0, &a1, 0, nullptr);
  // The arc's signed angle, positive when it turns counter-clockwise. A bulge of 1 gives pi, a
  // half circle, whose middle lies a quarter turn on from the start.
  const double q = 4 * std::atan(vertex->Bulge);
  const double mid = CalcAngle(&centre, &vertex->Point) + q / 2;
  // The direction of travel is square to the radius, on the side the arc turns to.
  if (direction) *direction = mid + (q > 0 ? kHalfPi : -kHalfPi);
  return Along(centre, mid, radius);
}

// Brings an angle into -pi to pi. The remainder keeps its sign and stays within one turn, so a
// single correction is enough: 3.5 pi leaves 1.5 pi, which becomes -0.5 pi.
double Fold(double angle) {
  angle = std::fmod(angle, kTwoPi);
  if (angle > kPi) angle -= kTwoPi;
  if (angle < -kPi) angle += kTwoPi;
  return angle;
}

// Where a run's travel-direction grip stands: in the aisle, half an aisle
// width beyond the bays, at the middle of the run. Along an arc that is on
// the arc concentric with the segment through the aisle, on the normal
// half-way round the run; the middle of the chord between the run's ends
// would fall short of the aisle, into the bays or across the row.
sPoint RunAisleGripPoint(ParkingRowDetails* row, const ParkingVertexDetails* vertex, ParkingBayDetails* first,
                         ParkingBayDetails* last, int32_t side, bool back) {
  sPoint start{};
  const sPoint middle = ParkingRunAisleMiddle(row, first, last, side, back, &start);
  const ParkingVertexDetails* next = NextParkingVertex(vertex);
  if (!next || vertex->Bulge == 0) return middle;
  sPoint centre{};
  double radius = 0;
  double a0 = 0;
  double a1 = 0;
  CalcPLineBulgeArc(&vertex->Point, &next->Point, vertex->Bulge, &centre, &radius, &a0, &a1, 0, nullptr);
  // The middle halves the chord, so the far end is the start mirrored through it: a start at x = 2
  // and a middle at x = 5 give an end at x = 8.
  const sPoint end{2 * middle.x - start.x, 2 * middle.y - start.y, 2 * middle.z - start.z};
  const double from = CalcAngle(&centre, &start);
  // The run's sweep, round the way the segment turns.
  double sweep = std::fmod(CalcAngle(&centre, &end) - from, kTwoPi);
  // A run that crosses the zero direction needs a full turn added or taken off. From 350 to 10
  // degrees the difference is -340; on a counter-clockwise segment it becomes 20, and the grip
  // stands at 360 degrees rather than on the opposite side of the circle.
  if (vertex->Bulge > 0 && sweep < 0) sweep += kTwoPi;
  if (vertex->Bulge < 0 && sweep > 0) sweep -= kTwoPi;
  sPoint at = Along(centre, from + sweep / 2, Distance2D(&centre, &start));
  // The point was reached from the centre and carries its height, so the aisle's own is put back.
  at.z = middle.z;
  return at;
}

// The order of the pushes is the numbering of the grips, so moving a block here renumbers
// everything after it. The five end grips are numbers 0 to 4; those after them shift with the
// number of bay runs, enabled sides and vertices.
std::vector<GripSpec> BuildGrips(ParkingRowDetails* row) {
  std::vector<GripSpec> grips;
  auto* first = static_cast<ParkingVertexDetails*>(row->Vertices.Head);
  auto* last = static_cast<ParkingVertexDetails*>(row->Vertices.Tail);
  // No vertices, no grips: defining them then adds nothing, and a move fails its range check.
  if (!first) return grips;
  const int32_t mode = GetParkingRowLayoutMode(row);
  const double f = ParkingRowFactor(row);
  double depth = 0;
  for (int32_t side = 0; side < 2; ++side) {
    double footpath = 0;
    double sideDepth = 0;
    GetParkingRowSideValues(row, side, &footpath, &sideDepth, nullptr);
    // The deeper side sets the spacing of the end grips for both ends.
    depth = std::max(depth, footpath + sideDepth);
  }
  // With a depth of 6 the step is 2: the move grip stands 2 inside the row, the extend grip 4
  // outside its end and the add grip 10 outside.
  const double d = depth / 3;
  ParkingVertexDetails* second = NextParkingVertex(first);
  ParkingVertexDetails* beforeLast = PreviousParkingVertex(last);
  // Both end angles point into the row, so negative distances lie outside it at either end. A row
  // of one vertex has no direction; 0 and pi then keep the two sets of end grips on opposite sides
  // of the vertex.
  const double a0 = second ? AngleOfRowEnd(first, second, true) : 0;
  const double a1 = beforeLast ? AngleOfRowEnd(beforeLast, last, false) : kPi;
  // 1. - 5.
  grips.push_back({kRowGripMoveRow, Edit::MoveRow, Along(first->Point, a0, d)});
  grips.push_back({kRowGripAddVertex, Edit::AddStart, Along(first->Point, a0, -5 * d), -3, a0 + kPi});
  grips.push_back({kRowGripExtendRow, Edit::ExtendStart, Along(first->Point, a0, -2 * d), 4, a0 + kPi});
  grips.push_back({kRowGripAddVertex, Edit::AddEnd, Along(last->Point, a1, -5 * d), -3, a1 + kPi});
  grips.push_back({kRowGripExtendRow, Edit::ExtendEnd, Along(last->Point, a1, -2 * d), 4, a1 + kPi});
  // 6. One travel-direction grip in the aisle of every run of bays.
  auto direction = [&](ParkingVertexDetails* vertex, ParkingBayDetails* a, ParkingBayDetails* b, int32_t side,
                       bool back) {
    GripSpec grip{kRowGripChangeDirection, Edit::Direction, RunAisleGripPoint(row, vertex, a, b, side, back)};
    grip.Vertex = vertex;
    grip.Side = side;
    grips.push_back(grip);
  };
  const ParkingBayEnds ends(row);
  for (ParkingVertexDetails* vertex = first; vertex; vertex = NextParkingVertex(vertex)) {
    // Centred bays span both sides, so they are looked up with side -1 and one run gets two grips,
    // one for each side's direction of travel.
    if (mode == kParkingModeCentred) {
      ParkingBayDetails* a = ends.First(-1, vertex);
      ParkingBayDetails* b = ends.Last(-1, vertex);
      // A segment without bays gets no direction grip, which is one way the later numbers shift.
      if (!a || !b) continue;
      direction(vertex, a, b, 0, false);
      direction(vertex, a, b, 1, true);
      continue;
    }
    for (int32_t side = 0; side < 2; ++side) {
      if (!row->Sides[side].Enabled) continue;
      ParkingBayDetails* a = ends.First(side, vertex);
      ParkingBayDetails* b = ends.Last(side, vertex);
      if (a && b) direction(vertex, a, b, side, false);
    }
  }
  // 7. Island angles at both ends of each enabled side.
  for (int32_t side = 0; side < 2; ++side) {
    // An island angle is measured from the segment beside the end vertex, so a row of one vertex
    // gets none of these grips.
    if (!row->Sides[side].Enabled || !second) continue;
    for (ParkingVertexDetails* vertex : {first, last}) {
      sPoint both{};
      sPoint own{};
      ParkingCornerHandlePoints(row, vertex, side, &both, &own);
      const double glyph = ParkingCornerLineAngle(row, vertex, side, nullptr, nullptr) + kHalfPi;
      for (const auto& [type, point] : {std::pair{kRowGripIslandBothSides, both}, std::pair{kRowGripIslandThisSide, own}}) {
        GripSpec grip{type, Edit::Island, point, 5, glyph};
        grip.Vertex = vertex;
        grip.Side = side;
        // Decides later whether the start or the end curb angle is written.
        grip.AtStart = vertex == first;
        grips.push_back(grip);
      }
    }
  }
  // 8. Bay angles, when the standard offers a choice.
  const ParkingLayoutStandard* standard = row->Standard;
  const auto* angle0 = standard ? static_cast<const ParkingLayoutStandardValidAngle*>(standard->ValidAngles.Head)
                                : nullptr;
  // Angles are in thousandths of a degree. A single entry of 0 or 90000 leaves nothing to drag,
  // but a single 45000 still gets a grip, because dragging can also change which way the bays
  // lean.
  const bool choice = angle0 && (standard->ValidAngles.Head != standard->ValidAngles.Tail ||
                                 (angle0->Angle != 0 && angle0->Angle != 90000));
  if (choice)
    for (int32_t side = 0; side < 2; ++side) {
      ParkingBayDetails* bay = FindFirstParkingBay(row, side, nullptr, false, false);
      if (!bay) continue;
      const ParkingBaySideLine& line = bay->SideLines[0];
      GripSpec grip{kRowGripBayAngle, Edit::BayAngle, Along(line.Point, line.Angle, line.Length / 8 + bay->SafetyZoneDepth),
                    5, line.Angle + kHalfPi};
      grip.Side = side;
      grip.Bay = bay;
      grips.push_back(grip);
    }
  // 9. The vertices, their segment middles and curves.
  for (ParkingVertexDetails* vertex = first; vertex; vertex = NextParkingVertex(vertex)) {
    GripSpec at{kRowGripAdjustVertex, Edit::Vertex, vertex->Point};
    at.Vertex = vertex;
    grips.push_back(at);
    ParkingVertexDetails* next = NextParkingVertex(vertex);
    // The last vertex starts no segment. Three vertices therefore give three vertex grips, two
    // insert grips and two curve grips.
    if (!next) continue;
    double along = 0;
    const sPoint middle = SegmentMiddle(vertex, next, &along);
    GripSpec insert{kRowGripInsertVertex, Edit::Insert, middle, -3, 0};
    insert.Vertex = vertex;
    grips.push_back(insert);
    // The segments of a staggered row cannot be curved by dragging.
    if (mode == kParkingModeStaggered) continue;
    GripSpec curve{kRowGripVertexCurve, Edit::Curve, Along(middle, along + kHalfPi, kCurveGripOffset * f), 1,
                   along + kHalfPi};
    curve.Vertex = vertex;
    grips.push_back(curve);
  }
  return grips;
}

void PostGripEvent(int32_t type) {
  // Keys and values are paired by position and the count is passed separately, so the two arrays
  // and the 5 must change together.
  const char16_t* const keys[] = {u"ORV.GRIPTYPE", u"ORV.MENUKEYDOWN", u"ORV.CONTROLKEYDOWN", u"ORV.GRIPNAME",
                                  u"ORV.OBJECTTYPE"};
  const char16_t* const values[] = {u"GripMove", platform::AltKeyDown() ? u"true" : u"false",
                                    platform::ControlKeyDown() ? u"true" : u"false", ParkingRowGripName(type),
                                    u"ParkingRow"};
  LogDesktopAnalyticsWayPoint(u"ORV.GRIP", u"ORV.GRIP_STATE", keys, values, 5);
}

// Shifts the whole row by the way from the grip to the target. The grip's place comes from the row
// as it stands, so repeated moves during a drag do not add up.
void Translate(ParkingRowDetails* row, const sPoint& from, const sPoint& to) {
  sMatrix matrix;
  MatrixInit(&matrix);
  MatrixTranslate(&matrix, to.x - from.x, to.y - from.y, to.z - from.z);
  TransformParkingRow(row, &matrix);
}

// Reads the drag as a direction relative to the segment, sorted into along, against or neither.
void ChangeDirection(ParkingRowDetails* row, const GripSpec& grip, const sPoint& to) {
  const int32_t mode = GetParkingRowLayoutMode(row);
  const int32_t side = grip.Side;
  const double dragged = CalcAngle(&grip.Point, &to);
  const double folded = std::fabs(Fold(dragged - GetParkingVertexAngle(grip.Vertex)));
  // Must be read before the next statement changes the setting, or the comparison below would find
  // no change.
  const int32_t before = BaySideFlowDirection(row, side);
  // Within 45 degrees of the segment's direction gives 1, beyond 135 degrees gives 2, anything
  // between gives 0: a drag at 30 degrees sets 1, at 170 sets 2, at 90 sets 0.
  row->Sides[side].DirectionOfTravel = folded > 3 * kPi / 4 ? 2 : folded < kPi / 4 ? 1 : 0;
  // In these modes BayAngle ties the two sides' lean flags together by whether their flows differ.
  // When this side's flow changes, the other side's flag is turned over to keep that tie.
  if ((mode == kParkingModeStaggered || mode == kParkingModeCentred) && BaySideFlowDirection(row, side) != before) {
    int32_t& other = row->Sides[1 - side].BaysAngledAgainstFlow;
    other = other ? 0 : 1;
  }
}

// The unit of the stored curb and bay angles: a quarter of pi gives 45000.
int32_t Thousandths(double radians) { return static_cast<int32_t>(std::lround(radians * kRadiansToDegrees * 1000)); }

void IslandAngle(ParkingRowDetails* row, const GripSpec& grip, const sPoint& to) {
  ParkingVertexDetails* vertex = grip.Vertex;
  // At either end this direction points into the row, so one formula serves both.
  const double segment = grip.AtStart ? AngleOfRowEnd(vertex, NextParkingVertex(vertex), true)
                                      : AngleOfRowEnd(PreviousParkingVertex(vertex), vertex, false);
  const double dragged = CalcAngle(&vertex->Point, &to);
  // The sides lie on opposite hands of the segment, so side 1 is measured with the sign reversed.
  double d = grip.Side == 0 ? Fold(dragged - segment) : Fold(segment - dragged);
  // A line has no front or back: a drag to -60 degrees means the same island edge as 120.
  if (d < 0) d += kPi;
  ParkingSideDetails& own = row->Sides[grip.Side];
  ParkingSideDetails& other = row->Sides[1 - grip.Side];
  int32_t& ownAngle = grip.AtStart ? own.StartCurbAngle : own.EndCurbAngle;
  int32_t& lock = grip.AtStart ? row->StartCurbAnglesLocked : row->EndCurbAnglesLocked;
  ownAngle = Thousandths(d);
  // Both sides are measured from the same inward direction, so angles that add up to 180 degrees
  // make one straight edge across the row: 60000 here puts 120000 on the other side. Dragging the
  // one-sided grip instead releases the lock.
  if (grip.Type == kRowGripIslandBothSides) {
    (grip.AtStart ? other.StartCurbAngle : other.EndCurbAngle) = Thousandths(kPi - d);
    lock = 1;
  } else {
    lock = 0;
  }
}

void BayAngle(ParkingRowDetails* row, const GripSpec& grip, const sPoint& to) {
  ParkingLayoutStandard* standard = row->Standard;
  if (!standard || !grip.Bay) return;
  const int32_t mode = GetParkingRowLayoutMode(row);
  auto* first = static_cast<ParkingVertexDetails*>(row->Vertices.Head);
  // The bay's angle is taken from the side line's start to the drag point, relative to the row's
  // first segment.
  double b = Fold(CalcAngle(&grip.Bay->SideLines[0].Point, &to) - GetParkingVertexAngle(first));
  if (b < 0) b += kPi;
  // Splits the drag into a size of at most 90 degrees and a lean: 120 degrees becomes 60000 with
  // `wide` set.
  const bool wide = b > kHalfPi;
  if (wide) b = kPi - b;
  const int32_t wanted = Thousandths(b);
  ParkingLayoutStandardValidAngle* chosen = nullptr;
  for (void* item = standard->ValidAngles.Head; item; item = HeaderOf(item)->Next) {
    auto* angle = static_cast<ParkingLayoutStandardValidAngle*>(item);
    if (mode == kParkingModeStaggered && angle->Angle != 45000) continue;
    // The nearest angle wins, and on a tie the one earlier in the list, since only a strictly
    // smaller difference replaces it.
    if (!chosen || std::abs(angle->Angle - wanted) < std::abs(chosen->Angle - wanted)) chosen = angle;
  }
  // Reached with entries in the list when a staggered row's standard has no 45000 angle; the first
  // entry then serves.
  if (!chosen) chosen = static_cast<ParkingLayoutStandardValidAngle*>(standard->ValidAngles.Head);
  if (!chosen) return;
  const int32_t side = grip.Side;
  ParkingSideDetails& own = row->Sides[side];
  own.Angle = chosen;
  // The pointer and the ID name the same angle and must be set together.
  own.AngleID = chosen->ID;
  // The same lean counts as against the flow on one side and with it on the other, and a flow of 2
  // turns the answer over. On side 0 a wide drag gives 0, or 1 when the flow is 2.
  int32_t against = side == 0 ? (wide ? 0 : 1) : (wide ? 1 : 0);
  if (BaySideFlowDirection(row, side) == 2) against = 1 - against;
  // Bays parallel or square to the row have no lean to record.
  if (chosen->Angle == 0 || chosen->Angle == 90000) against = 0;
  own.BaysAngledAgainstFlow = against;
  // In these layouts, or with the angles locked, one side cannot change its angle alone.
  const bool together = row->AnglesLocked || mode == kParkingModeStaggered || mode == kParkingModeCentred ||
                        mode == kParkingModeAlternateFrom0 || mode == kParkingModeAlternateFrom1;
  if (!together) return;
  ParkingSideDetails& other = row->Sides[1 - side];
  other.Angle = chosen;
  other.AngleID = chosen->ID;
  const bool flowsDiffer = BaySideFlowDirection(row, 0) != BaySideFlowDirection(row, 1);
  // With equal flows a staggered row gives the other side the same flag, while the other modes
  // give it the opposite one; with differing flows it is the other way round.
  const bool same = mode == kParkingModeStaggered ? !flowsDiffer : flowsDiffer;
  other.BaysAngledAgainstFlow = same ? against : 1 - against;
}

double SegmentAngle(const ParkingVertexDetails* vertex) { return GetParkingVertexAngle(vertex); }

// Where a dragged end vertex goes when its straight end segment runs
// tangentially into an arc: onto that tangent line, at the dragged distance
// from the arc's end, so the row keeps its smooth bend. False when the end
// is not such a tangent join (the vertex then goes where it is dragged).
bool SlideAlongEndTangent(const ParkingVertexDetails* vertex, const sPoint& to, sPoint* slid) {
  const ParkingVertexDetails* next = NextParkingVertex(vertex);
  const ParkingVertexDetails* previous = PreviousParkingVertex(vertex);
  double join = 0;
  // The first segment must be straight and the second an arc; the vertex's own Bulge describes the
  // segment that starts at it.
  if (!previous && next && vertex->Bulge == 0 && next->Bulge != 0) {
    // The first vertex: the arc starts at the next vertex.
    const ParkingVertexDetails* beyond = NextParkingVertex(next);
    if (!beyond || !PolylineVertexJoinAngle(&vertex->Point, 0, &next->Point, next->Bulge, &beyond->Point, &join) ||
        join >= kTangentJoin)
      return false;
    double along = 0;
    if (!PointOnBulgeArcTangentAngle(&next->Point, &beyond->Point, next->Bulge, &next->Point, &along)) return false;
    // Only the distance counts, not the side dragged to: the vertex lands that far before the arc
    // even if the drag passes the arc's start. The last vertex is likewise placed beyond the arc's
    // end.
    const double d = Distance2D(&to, &next->Point);
    *slid = sPoint{next->Point.x - d * std::cos(along), next->Point.y - d * std::sin(along), to.z};
    return true;
  }
  if (!next && previous && previous->Bulge == 0) {
    // The last vertex: the arc ends at the previous vertex.
    const ParkingVertexDetails* before = PreviousParkingVertex(previous);
    // A row of two vertices stops here, having no segment before the last one.
    if (!before || before->Bulge == 0 ||
        !PolylineVertexJoinAngle(&before->Point, before->Bulge, &previous->Point, 0, &vertex->Point, &join) ||
        join >= kTangentJoin)
      return false;
    double along = 0;
    if (!PointOnBulgeArcTangentAngle(&before->Point, &previous->Point, before->Bulge, &previous->Point, &along))
      return false;
    const double d = Distance2D(&to, &previous->Point);
    *slid = sPoint{previous->Point.x + d * std::cos(along), previous->Point.y + d * std::sin(along), to.z};
    return true;
  }
  // Inner vertices and ends on a curved segment come here.
  return false;
}

void AdjustVertex(ParkingRowDetails* row, ParkingVertexDetails* vertex, const sPoint& to) {
  sPoint slid{};
  // The tangent test runs before the assignment, so it judges the join by the vertex's old place.
  // Moving the vertex first would break the smooth join before it could be recognised.
  vertex->Point = SlideAlongEndTangent(vertex, to, &slid) ? slid : to;
  // Vertices before it that now lie in one line with their neighbours go.
  for (int guard = ParkingRowVertexCount(row); guard > 0; --guard) {
    ParkingVertexDetails* before = PreviousParkingVertex(vertex);
    // Needing two vertices before the dragged one keeps the row's first vertex from being dropped
    // here.
    ParkingVertexDetails* beforeThat = before ? PreviousParkingVertex(before) : nullptr;
    if (!beforeThat || before->Bulge != 0 || beforeThat->Bulge != 0) break;
    if (std::fabs(Fold(SegmentAngle(beforeThat) - SegmentAngle(before))) > kStraightEnough) break;
    // The neighbour is looked up afresh on the next pass, as the vertex before the dropped one may
    // now lie in line too. The vertex count bounds the passes.
    DropParkingRowVertex(row, before);
  }
  // So does the vertex itself when its two straight segments now make one
  // line.
  ParkingVertexDetails* before = PreviousParkingVertex(vertex);
  // Only an inner vertex can go. The drop comes last because neither this function nor its caller
  // may use the vertex afterwards.
  ParkingVertexDetails* after = NextParkingVertex(vertex);
  if (before && after && before->Bulge == 0 && vertex->Bulge == 0 &&
      std::fabs(Fold(SegmentAngle(before) - SegmentAngle(vertex))) <= kStraightEnough)
    DropParkingRowVertex(row, vertex);
}

void AdjustCurve(ParkingRowDetails* row, ParkingVertexDetails* vertex, const sPoint& to) {
  (void)row;
  ParkingVertexDetails* next = NextParkingVertex(vertex);
  if (!next) return;
  double bulge = 0;
  // Three points that give no arc make the segment straight.
  if (Calc3PointBulge(&vertex->Point, &to, &next->Point, true, &bulge) != 1) bulge = 0;
  if (std::fabs(bulge) < kFlatBulge) bulge = 0;
  ParkingVertexDetails* before = PreviousParkingVertex(vertex);
  ParkingVertexDetails* beyond = NextParkingVertex(next);
  double join = 0;
  double tangent = 0;
  // Snaps to a smooth join with the previous segment first, and tries the next segment only if
  // that fails, so the previous one wins when both are close. A bulge of 0 skips both, leaving a
  // segment dragged flat straight.
  if (bulge != 0 && before &&
      PolylineVertexJoinAngle(&before->Point, before->Bulge, &vertex->Point, bulge, &next->Point, &join) &&
      join < kTangentEnough &&
      MakePolylineBulgeSegmentTangential(&before->Point, before->Bulge, &vertex->Point, bulge, &next->Point, false,
                                         &tangent, nullptr)) {
    bulge = tangent;
  } else if (bulge != 0 && beyond &&
             PolylineVertexJoinAngle(&vertex->Point, bulge, &next->Point, next->Bulge, &beyond->Point, &join) &&
             join < kTangentEnough &&
             MakePolylineBulgeSegmentTangential(&vertex->Point, bulge, &next->Point, next->Bulge, &beyond->Point, true,
                                                &tangent, nullptr)) {
    bulge = tangent;
  }
  vertex->Bulge = bulge;
}

}  // namespace

const char16_t* ParkingRowGripName(int32_t type) {
  switch (type) {
    case kRowGripChangeDirection: return u"ChangeDirection";
    case kRowGripAddVertex: return u"AddVertex";
    case kRowGripExtendRow: return u"ExtendRow";
    case kRowGripIslandBothSides: return u"AdjustIslandAngleBothSides";
    case kRowGripIslandThisSide: return u"AdjustIslandAngleThisSide";
    case kRowGripBayAngle: return u"AdjustBayAngle";
    case kRowGripAdjustVertex: return u"AdjustVertex";
    case kRowGripInsertVertex: return u"InsertVertex";
    case kRowGripVertexCurve: return u"AdjustVertexBulge";
    case kRowGripMoveRow: return u"MoveRow";
    default: return u"None";
  }
}

// For a straight segment running along the x axis the start gives 0 and the end gives pi, both
// looking into the segment. Without a tangent the chord's direction is used instead, and a missing
// vertex gives 0.
double AngleOfRowEnd(const ParkingVertexDetails* vertex, const ParkingVertexDetails* next, bool atStart) {
  if (!vertex || !next) return 0;
  sPoint tangent{};
  if (!PolylineSegmentTangentSPoint(&vertex->Point, &next->Point, vertex->Bulge, atStart, &tangent))
    return CalcAngle(&vertex->Point, &next->Point) + (atStart ? 0 : kPi);
  const double angle = std::atan2(tangent.y, tangent.x);
  return modAngle(atStart ? angle : angle + kPi);
}

int32_t DefineParkingRowGrips(ParkingRowDetails* row, DwgEntityGripList* list) {
  if (!row) return -1;
  if (!list) {
    list = &row->HostData.GripList;
    // Only the row's own list is emptied first; grips are added to a list passed in as it stands.
    ReleaseDwgEntityGripList(list);
  }
  int32_t number = 0;
  for (const GripSpec& spec : BuildGrips(row)) {
    // The number goes up even when no grip is created, so it stays equal to the spec's index,
    // which MoveParkingRowGrip relies on. The tips are indexed by Type, so a new kind needs an
    // entry there.
    DwgEntityGrip* grip = NewDwgEntityGrip(list, row, spec.Type, number++, &spec.Point, kTips[spec.Type], nullptr);
    if (grip && spec.Glyph != 0) SetDwgEntityGripGlyph(grip, spec.Glyph, spec.GlyphAngle);
  }
  return 1;
}

int32_t MoveParkingRowGrip(ParkingRowDetails* row, DwgEntityGrip* grip, const sPoint* point) {
  if (!row || !grip || !point) return -1;
  // Copied because the edits below change the row, and with it the point if the caller's pointer
  // leads into it.
  const sPoint to = *point;
  // 1. - 2.
  if (!row->HostData.IsDragging) PostGripEvent(grip->Type);
  ShowTutorPage(nullptr, kTutorPage);
  // 3. The grip at the number, as the row stands now.
  const std::vector<GripSpec> grips = BuildGrips(row);
  if (grip->Number < 0 || grip->Number >= static_cast<int32_t>(grips.size()) ||
      grips[grip->Number].Type != grip->Type)
    return -1;
  const GripSpec& spec = grips[grip->Number];
  // Neither can be null here: a row without vertices has no grips and has already failed the check
  // above.
  auto* first = static_cast<ParkingVertexDetails*>(row->Vertices.Head);
  auto* last = static_cast<ParkingVertexDetails*>(row->Vertices.Tail);
  switch (spec.What) {
    case Edit::MoveRow: Translate(row, spec.Point, to); break;
    case Edit::AddStart:
      // If no vertex can be inserted the row keeps its shape, yet it is still recalculated and the
      // move reports success.
      if (ParkingVertexDetails* added = InsertParkingVertexAtStart(row)) added->Point = to;
      break;
    case Edit::ExtendStart: ExtendParkingRow(row, &first->Point, &to); break;
    case Edit::AddEnd:
      if (ParkingVertexDetails* added = InsertParkingVertexAfter(row, last)) added->Point = to;
      break;
    case Edit::ExtendEnd: ExtendParkingRow(row, &last->Point, &to); break;
    case Edit::Direction: ChangeDirection(row, spec, to); break;
    case Edit::Island: IslandAngle(row, spec, to); break;
    case Edit::BayAngle: BayAngle(row, spec, to); break;
    // May drop the vertex, leaving the spec's pointer dead.
    case Edit::Vertex: AdjustVertex(row, spec.Vertex, to); break;
    case Edit::Insert:
      if (ParkingVertexDetails* added = InsertParkingVertexAfter(row, spec.Vertex)) added->Point = to;
      break;
    case Edit::Curve:
      if (GetParkingRowLayoutMode(row) != kParkingModeStaggered) AdjustCurve(row, spec.Vertex, to);
      break;
  }
  // 4.
  RecalcParkingRow(row);
  // Says that the grip was matched, not that anything changed: a bay angle drag on a row without a
  // standard also ends here.
  return 1;
}
