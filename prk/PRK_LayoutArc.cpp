// Bays on curved row segments. Along an arc the side lines of the bays
// stand at the bay angle to the local tangent; a bay is stepped along the
// offset arc where it is narrowest, so that it has its full width there and
// more at its other end.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Segments.h"
#include "dwg/DWG_Vectors.h"
#include "lib_geom.h"
#include "prk/PRK_ArcChord.h"
#include "prk/PRK_Layout.h"
#include "prk/PRK_Recalc.h"
#include "Slots.h"

namespace {

constexpr double kSquareTolerance = 1e-6;
// Bays run on round a smooth bend only where they stand square to it; a
// bay angle this close to square still counts, a little more loosely than
// the test that makes bays angled, so that rounding in a stored angle does
// not break the run.
constexpr double kCarriedSquareTolerance = 1e-5;
// A run ends after more failed steps in a row than this.
constexpr int32_t kMaxFailedSteps = 3;

// The circle of a bulged segment and how to walk along it: progress is the
// angle turned from the segment's start, positive in the direction of the
// row.
struct ArcFrame {
  sPoint Centre{};
  double Radius = 0;
  double StartAngle = 0;  // of the start point seen from the centre
  double Sweep = 0;       // unsigned
  double Sense = 1;       // +1 counter-clockwise
  double AngleAt(double progress) const { return StartAngle + Sense * progress; }
  sPoint PointAt(double radius, double progress) const {
    const double a = AngleAt(progress);
    return {Centre.x + radius * std::cos(a), Centre.y + radius * std::sin(a), 0};
  }
  double TangentAt(double progress) const { return AngleAt(progress) + Sense * kHalfPi; }
  // Points a little before the start give small negative values.
  double ProgressOf(const sPoint& p) const {
    const double progress = Sense * modAngle(std::atan2(p.y - Centre.y, p.x - Centre.x) - StartAngle);
    return progress < -kHalfPi ? progress + kTwoPi : progress;
  }
};

bool FrameOf(const ParkingVertexDetails* vertex, ArcFrame* frame) {
  const ParkingVertexDetails* next = NextParkingVertex(vertex);
  if (!next || vertex->Bulge == 0) return false;
  if (!BulgeArcCentre(&vertex->Point, &next->Point, vertex->Bulge, &frame->Centre)) return false;
  frame->Radius = Distance2D(&frame->Centre, &vertex->Point);
  frame->Sense = vertex->Bulge > 0 ? 1.0 : -1.0;
  frame->Sweep = std::fabs(ArcAngleFromBulge(vertex->Bulge));
  frame->StartAngle = std::atan2(vertex->Point.y - frame->Centre.y, vertex->Point.x - frame->Centre.x);
  return frame->Radius > 0 && std::isfinite(frame->Radius) && frame->Sweep > 0;
}

// A progress moved by whole turns to lie nearest the target.
double NearestTurn(double progress, double target) {
  return progress + kTwoPi * std::round((target - progress) / kTwoPi);
}

// Where the line through `through` in `direction` meets a circle of
// `radius` about the arc's centre: of the two crossings, the one whose
// distance along the line lies nearest `nearAlong` (that distance in `along`);
// none where the line misses the circle.
std::optional<sPoint> LineCircleCrossing(const ArcFrame& frame, double radius, const sPoint& through,
                                         double direction, double nearAlong, double* along = nullptr) {
  const double ux = std::cos(direction);
  const double uy = std::sin(direction);
  const double px = through.x - frame.Centre.x;
  const double py = through.y - frame.Centre.y;
  const double b = px * ux + py * uy;
  const double disc = b * b - (px * px + py * py - radius * radius);
  if (!(disc >= 0) || !std::isfinite(disc)) return std::nullopt;
  const double roots[2] = {-b - std::sqrt(disc), -b + std::sqrt(disc)};
  const double t = std::fabs(roots[0] - nearAlong) <= std::fabs(roots[1] - nearAlong) ? roots[0] : roots[1];
  if (along) *along = t;
  return sPoint{through.x + t * ux, through.y + t * uy, 0};
}

// Where a corner line through a vertex, reaching `reach` each way, meets a
// circle about the arc's centre: the crossing nearest the vertex, as a
// progress along the arc.
std::optional<double> CornerCrossing(const ArcFrame& frame, double radius, const sPoint& through, double direction,
                                     double reach) {
  double along = 0;
  const std::optional<sPoint> crossing = LineCircleCrossing(frame, radius, through, direction, 0, &along);
  if (!crossing || std::fabs(along) > reach) return std::nullopt;
  return frame.ProgressOf(*crossing);
}

// The angle turned along a circle of radius r by a chord.
double ChordAngle(double chord, double r) {
  const double half = chord / (2 * r);
  if (!(half >= 0) || half > 1) return std::nan("");
  return 2 * std::asin(half);
}

struct SideLinePoints {
  sPoint Foot{};  // where the side line meets the row
  sPoint Start{};
  sPoint End{};
};

}  // namespace

bool IsSmoothParkingVertex(const ParkingVertexDetails* vertex, double* previousChord, double* nextChord) {
  if (previousChord) *previousChord = 0;
  if (nextChord) *nextChord = 0;
  const ParkingVertexDetails* previous = PreviousParkingVertex(vertex);
  const ParkingVertexDetails* next = NextParkingVertex(vertex);
  if (previous && previousChord) *previousChord = Distance2D(&previous->Point, &vertex->Point);
  if (next && nextChord) *nextChord = Distance2D(&vertex->Point, &next->Point);
  if (!previous || !next) return false;
  return PolylineVertexJoinTangentialSPoint(&previous->Point, &vertex->Point, &next->Point, previous->Bulge,
                                            vertex->Bulge);
}

int32_t LayoutBaysOnArcSide(ParkingRowDetails* row, ParkingVertexDetails* vertex, int32_t sideSelector,
                            int32_t aligned) {
  if (!row || !vertex) return 0;
  const int32_t side = sideSelector == 1 ? 0 : 1;
  const ParkingSideDetails& details = row->Sides[side];
  if (!details.Enabled) return 0;
  ParkingVertexDetails* next = NextParkingVertex(vertex);
  if (!next) return 0;
  // A straight segment that continues a curve smoothly takes its bays as
  // any straight of its row does: a row of centred bays keeps them across
  // the row line.
  if (vertex->Bulge == 0) {
    int32_t made = 0;
    const int32_t straightMode = GetParkingRowLayoutMode(row);
    const bool centredRow = straightMode == kParkingModeCentred;
    // Square bays run on from the last bay before the bend, as round an arc:
    // the first bay shares that bay's far side line and has its full width
    // where the two lines draw closest.
    std::optional<ParkingBaySideLine> carried;
    bool carriedAcross = false;
    double previousChord = 0;
    const bool square = std::fabs(std::fabs(details.BayDirectionOffset) - kHalfPi) <= kCarriedSquareTolerance;
    if (square && straightMode != kParkingModeAlternateFrom0 && straightMode != kParkingModeAlternateFrom1 &&
        IsSmoothParkingVertex(vertex, &previousChord, nullptr)) {
      ParkingBayValues values;
      GetParkingBayValues(row, side, 0, 0, &values);
      if (previousChord > values.Width) {
        const ParkingVertexDetails* previous = PreviousParkingVertex(vertex);
        const ParkingBayDetails* last = FindLastParkingBay(row, side, previous, false, false);
        // In an aligned row a side with no bay before the bend lines up
        // with the other side's last one.
        if (!last && aligned) {
          last = FindLastParkingBay(row, 1 - side, previous, false, false);
          carriedAcross = last != nullptr;
        }
        if (last) carried = last->SideLines[1];
      }
    }
    double start = -std::numeric_limits<double>::infinity();
    const double direction = GetParkingVertexAngle(vertex);
    if (carried && carriedAcross) {
      // Where the other side's line, carried on across the row, meets this
      // side's bay ends: at the footpath and at the bays' depth beyond it.
      const double alongX = std::cos(direction);
      const double alongY = std::sin(direction);
      const double px = (carried->Point.x - vertex->Point.x) * alongX + (carried->Point.y - vertex->Point.y) * alongY;
      const double py = (carried->Point.y - vertex->Point.y) * alongX - (carried->Point.x - vertex->Point.x) * alongY;
      const double ux = std::cos(carried->Angle - direction);
      const double uy = std::sin(carried->Angle - direction);
      const double sense = side == 0 ? 1.0 : -1.0;
      const double footpath = GetRowPathDepth(row);
      if (std::fabs(uy) > 1e-9) {
        for (const double across : {sense * footpath, sense * (footpath + details.SideDepth)})
          start = std::max(start, px + (across - py) / uy * ux);
      } else {
        carried.reset();
      }
    } else if (carried) {
      const sPoint far{carried->Point.x + carried->Length * std::cos(carried->Angle),
                       carried->Point.y + carried->Length * std::sin(carried->Angle), 0};
      for (const sPoint& p : {carried->Point, far})
        start = std::max(start, (p.x - vertex->Point.x) * std::cos(direction) +
                                    (p.y - vertex->Point.y) * std::sin(direction));
    }
    if (carried) {
      vertex->Tangential = 1;
      LayoutBaysOnStraightFrom(row, side, centredRow, vertex, start, &made);
      ParkingBayDetails* first =
          made > 0 && !carriedAcross ? FindFirstParkingBay(row, side, vertex, false, false) : nullptr;
      // Only a bay that starts where the run does (no zone or island share
      // before it) shares the line.
      const double firstAt = first ? (first->SideLines[0].Point.x - vertex->Point.x) * std::cos(direction) +
                                         (first->SideLines[0].Point.y - vertex->Point.y) * std::sin(direction)
                                   : 0;
      if (first && first->SideLines[0].SafetyZoneCurbWidth == 0 &&
          std::fabs(firstAt - start) <= ParkingTolerance(row)) {
        first->SideLines[0].Point = carried->Point;
        first->SideLines[0].Length = carried->Length;
        first->SideLines[0].Angle = carried->Angle;
      }
    } else if (centredRow) {
      LayoutCentredBaysOnStraight(row, vertex, &made);
    } else {
      LayoutSideBaysOnStraight(row, side, vertex, &made);
    }
    return made;
  }
  ArcFrame frame;
  if (!FrameOf(vertex, &frame)) return 0;
  const int32_t mode = GetParkingRowLayoutMode(row);
  const bool centred = mode == kParkingModeCentred;
  // Alternating rows put their bays across the row line on straights and
  // side by side on arcs: no side line of theirs carries on round a bend.
  const bool alternating = mode == kParkingModeAlternateFrom0 || mode == kParkingModeAlternateFrom1;

  // The bay angle to the tangent, the side's own lean (the straights' rule),
  // or square in an aligned row and for angles of a whole turn.
  const double storedDegrees = details.Angle ? details.Angle->Angle / 1000.0 : 90.0;
  double offset = details.BayDirectionOffset;
  const bool wholeTurn = std::fmod(storedDegrees, 360.0) == 0 && storedDegrees != 0;
  const bool angledSide = std::fabs(std::fabs(offset) - kHalfPi) > kSquareTolerance;
  if (wholeTurn || storedDegrees == 0 || (aligned && angledSide)) offset = side == 0 ? kHalfPi : -kHalfPi;
  const double angle = std::fabs(offset);
  const bool angled = std::fabs(angle - kHalfPi) > kSquareTolerance;

  ParkingBayValues first;
  GetParkingBayValues(row, side, 0, 0, &first);
  const double depth = angled ? std::fabs(first.Length * std::sin(angle)) + std::fabs(first.Width * std::cos(angle))
                              : first.Length;
  const double sine = angled ? std::sin(angle) : 1.0;
  const double lineLength = depth / sine;
  const double footpath = centred ? 0 : GetRowPathDepth(row);
  const double footpathAlong = std::fabs(footpath / std::cos(kHalfPi - angle));

  // Where a side line of this side starts and ends: at the footpath and at
  // the bay's depth beyond it, or half the line each side of the row in a
  // row of centred bays.
  const auto sideLine = [&](double progress) {
    SideLinePoints points;
    points.Foot = frame.PointAt(frame.Radius, progress);
    const double direction = modAngle(frame.TangentAt(progress) + (side == 0 ? angle : -angle));
    const double back = centred ? -lineLength / 2 : footpathAlong;
    points.Start = {points.Foot.x + back * std::cos(direction), points.Foot.y + back * std::sin(direction), 0};
    points.End = {points.Start.x + lineLength * std::cos(direction),
                  points.Start.y + lineLength * std::sin(direction), 0};
    return points;
  };
  // Neighbouring side lines on an arc draw apart away from the centre, so a
  // bay is narrowest at its corners nearer the centre: the outer corners on
  // the inside of the curve, the corners at the footpath on the outside, the
  // inner end of a centred bay. The bays step along the circle through those
  // corners, so that they have their full width there; the circle through
  // the other corners is the way round a step that fails.
  // Each corner of a side line lies a fixed turn from the line's foot, the
  // same all round the arc: `lead` holds it for the corner on each line.
  double lines[2];
  double lead[2];
  {
    const SideLinePoints probe = sideLine(0);
    const double startRadius = Distance2D(&frame.Centre, &probe.Start);
    const double endRadius = Distance2D(&frame.Centre, &probe.End);
    const bool startInside = startRadius <= endRadius;
    lines[0] = std::min(startRadius, endRadius);
    lines[1] = std::max(startRadius, endRadius);
    lead[0] = NearestTurn(frame.ProgressOf(startInside ? probe.Start : probe.End), 0);
    lead[1] = NearestTurn(frame.ProgressOf(startInside ? probe.End : probe.Start), 0);
  }

  // The run lies between the corner lines at the two vertices, the lines
  // the neighbouring segments' bays stop at too: both corners of its first
  // side line on or after the start line, both of its last on or before the
  // end line. A corner line reaches ten bays' widths each way; one that
  // misses a line of corners leaves the side without bays. The first bay
  // still stands on the segment, not before its start. An island at either
  // vertex keeps its room along the row beyond the corner line, as on a
  // straight: without it the island would have no width, or run back
  // behind its own corner line.
  const double cornerReach = 10 * first.Width;
  double runStart = 0;
  double runEnd = std::numeric_limits<double>::infinity();
  const double endDirection = ParkingCornerLineAngle(row, next, side, nullptr, nullptr);
  const double startDirection = ParkingCornerLineAngle(row, vertex, side, nullptr, nullptr);
  for (int32_t k = 0; k < 2; ++k) {
    const std::optional<double> atEnd = CornerCrossing(frame, lines[k], next->Point, endDirection, cornerReach);
    const std::optional<double> atStart =
        CornerCrossing(frame, lines[k], vertex->Point, startDirection, cornerReach);
    if (!atEnd || !atStart) return 0;
    runEnd = std::min(runEnd, NearestTurn(*atEnd, frame.Sweep) - lead[k]);
    runStart = std::max(runStart, NearestTurn(*atStart, 0) - lead[k]);
  }
  runStart += ParkingVertexIslandRoom(row, vertex) / frame.Radius;
  runEnd -= ParkingVertexIslandRoom(row, next) / frame.Radius;
  // An island at the row's end keeps the last bays two widths from the end
  // line.
  const bool islandAtEnd = !NextParkingVertex(next) && (next->IslandData.Flags & kIslandAtVertex);
  const double slack = ParkingTolerance(row) / frame.Radius;
  double previousChord = 0;
  const bool continuesSmoothly = IsSmoothParkingVertex(vertex, &previousChord, nullptr);

  // Where the row runs into the arc smoothly, square bays run on round the
  // bend from the last bay before it: that bay's far side line is where the
  // run starts, with no island between (the vertex counts as tangential).
  // The line meets the stepping circle where the arc's own side line there
  // would; the run starts at that point of the circle.
  // A copy: the bays made below may come from the same record pool.
  // In an aligned row a side with no bay before the bend runs on from the
  // other side's last bay instead, so that the two sides stay in line: that
  // bay's side line, carried on across the row, gives the start, and is not
  // itself a side line of this side's first bay.
  std::optional<ParkingBaySideLine> carried;
  double carriedAt = 0;
  bool carriedAcross = false;
  const bool squareForCarrying = std::fabs(angle - kHalfPi) <= kCarriedSquareTolerance;
  if (continuesSmoothly && squareForCarrying && previousChord > first.Width) {
    vertex->Tangential = 1;
    const ParkingVertexDetails* previous = PreviousParkingVertex(vertex);
    const ParkingBayDetails* last = alternating ? nullptr : FindLastParkingBay(row, side, previous, false, false);
    if (!last && aligned && !alternating) {
      last = FindLastParkingBay(row, 1 - side, previous, false, false);
      carriedAcross = last != nullptr;
    }
    if (last) {
      const ParkingBaySideLine& line = last->SideLines[1];
      // Of the two crossings, the one by the line itself; a line from the
      // other side reaches this side's circle across the row, by its start.
      const std::optional<sPoint> crossing =
          LineCircleCrossing(frame, lines[0], line.Point, line.Angle, carriedAcross ? 0.0 : line.Length / 2);
      if (crossing) {
        const double at = frame.ProgressOf(*crossing);
        if (std::isfinite(at) && at < runEnd) {
          carried = line;
          carriedAt = at;
          runStart = at;
        }
      }
    }
  } else if (!alternating) {
    // After a bend that is not smooth the run starts a zone on from the
    // last bay before it: that bay's far side line, moved along the row by
    // its zone (half of it when the zone is shared), where it meets the
    // stepping circle. The start never lies before the corner line, though:
    // a bay there would reach back over the segment before the bend, so a
    // start behind the corner line keeps the corner line's start.
    const ParkingBayDetails* last = FindLastParkingBay(row, side, PreviousParkingVertex(vertex), false, false);
    if (last) {
      ParkingBaySideLine line = last->SideLines[1];
      const double awayX = line.Point.x - last->SideLines[0].Point.x;
      const double awayY = line.Point.y - last->SideLines[0].Point.y;
      const double away = std::hypot(awayX, awayY);
      const double zone = line.SafetyZoneCurbWidth * (line.SafetyZoneShaired ? 0.5 : 1.0);
      if (away > 0 && std::isfinite(away) && zone > 0) {
        line.Point.x += zone * awayX / away;
        line.Point.y += zone * awayY / away;
      }
      // The crossing by the line itself, nearest its middle.
      if (const std::optional<sPoint> crossing =
              LineCircleCrossing(frame, lines[0], line.Point, line.Angle, line.Length / 2)) {
        const double at = frame.ProgressOf(*crossing) - lead[0];
        if (std::isfinite(at) && at > runStart && at < runEnd) runStart = at;
      }
    }
  }

  double position = runStart;
  int32_t made = 0;
  int32_t failures = 0;
  int32_t moves = 0;
  int32_t line = 0;
  bool previousShared = false;
  ParkingBayDetails* lastBay = nullptr;
  for (int32_t k = 1; made < kMaxParkingBaysPerRun;) {
    ParkingBayValues values;
    GetParkingBayValues(row, side, vertex->Number, k, &values);
    if (values.Width < ParkingTolerance(row)) break;
    double before = values.FirstZoneWidth;
    double after = values.SecondZoneWidth;
    int32_t shared0 = 0;
    int32_t shared1 = 0;
    if (values.SharedZone) {
      if (previousShared || (k == 1 && continuesSmoothly)) {
        before /= 2;
        shared0 = previousShared ? 1 : 0;
      }
      ParkingBayValues following;
      GetParkingBayValues(row, side, vertex->Number, k + 1, &following);
      if (following.SharedZone) {
        after /= 2;
        shared1 = 1;
      }
      if (before < 1e-6) before = after;
      if (after < 1e-6) after = before;
    }
    // Where the side lines and the next bay start along the stepping line.
    const double r = lines[line];
    auto step = [&](double chord) {
      if (chord <= 0) return 0.0;
      double arcChord = chord;
      if (angled) arcChord = ArcBayChord(chord, r, frame.Radius, angle, frame.Sense, nullptr);
      return ChordAngle(arcChord, r);
    };
    const double at0 = step(before);
    const double at1 = step(before + values.Width);
    const double advance = step(before + values.Width + after);
    if (!std::isfinite(at0) || !std::isfinite(at1) || !std::isfinite(advance) || advance <= 0 || r <= 0) {
      if (++failures > kMaxFailedSteps) break;
      line ^= 1;
      continue;
    }
    failures = 0;
    // The side lines, at the bay angle to the tangent at their feet on the
    // row. The arc is the same all round, so the feet step by the angles
    // that the stepping line's chords give.
    SideLinePoints ends[2];
    for (int32_t e = 0; e < 2; ++e) ends[e] = sideLine(position + (e == 0 ? at0 : at1));
    // The first bay after a smooth bend shares its first side line with
    // the bay before the bend, unless a zone lies between them.
    const bool sharesLine =
        carried.has_value() && !carriedAcross && made == 0 && line == 0 && at0 == 0 && position == carriedAt;
    // The bay belongs to the segment while its side lines meet the row
    // within the run, so that their corners keep within the corner lines.
    // A run carried on from before a smooth bend starts at the carried line
    // instead; there a bay whose corners still lie behind it moves on by a
    // bay, and the run goes on from there.
    bool early = false;
    bool late = false;
    const auto place = [&frame, slack, &early, &late](const sPoint& p, double from, double to) {
      const double progress = frame.ProgressOf(p);
      early = early || progress < from - slack;
      late = late || progress > to + slack;
    };
    for (const SideLinePoints& end : ends) place(end.Foot, runStart, runEnd);
    if (carried.has_value()) {
      const double segmentStart = std::min(0.0, carriedAt);
      const double infinity = std::numeric_limits<double>::infinity();
      for (const SideLinePoints& end : ends) {
        place(end.Start, segmentStart, infinity);
        place(end.End, segmentStart, infinity);
      }
      // A bay carried on from before the bend still reaches into the arc.
      if (frame.ProgressOf(ends[1].Foot) < -slack) early = true;
    }
    // Near the row's end an island keeps the bays more than two widths from
    // the end line.
    if (islandAtEnd && Distance2D(&ends[1].Foot, &next->Point) <= 4 * values.Width) {
      const double keep = 2 * values.Width + ParkingTolerance(row);
      for (const sPoint& corner : {ends[1].Start, ends[1].End}) {
        const double across = std::fabs((corner.x - next->Point.x) * std::sin(endDirection) -
                                        (corner.y - next->Point.y) * std::cos(endDirection));
        if (across < keep) late = true;
      }
    }
    if (late) break;
    if (early) {
      if (++moves > kMaxParkingBaysPerRun) break;
      position += advance;
      continue;
    }
    ParkingBayDetails* bay = CreateParkingBayDetails(row);
    if (!bay) break;
    bay->Vertex = vertex;
    bay->Side = &row->Sides[side];
    bay->BayType = values.BayType;
    bay->BayTypeID = values.BayType ? values.BayType->ID : 0;
    bay->VertexBayNumber = k;
    bay->SafetyZoneDepth = values.ZoneDepth;
    for (int32_t e = 0; e < 2; ++e) {
      ParkingBaySideLine& sideLine = bay->SideLines[e];
      sideLine.Point = ends[e].Start;
      sideLine.Length = Distance2D(&ends[e].Start, &ends[e].End);
      sideLine.Angle = LineAngle(&ends[e].Start, &ends[e].End);
    }
    if (sharesLine) {
      bay->SideLines[0].Point = carried->Point;
      bay->SideLines[0].Length = carried->Length;
      bay->SideLines[0].Angle = carried->Angle;
    }
    bay->SideLines[0].SafetyZoneCurbWidth = before;
    bay->SideLines[0].SafetyZoneShaired = shared0;
    bay->SideLines[1].SafetyZoneCurbWidth = after;
    bay->SideLines[1].SafetyZoneShaired = shared1;
    lastBay = bay;
    previousShared = values.SharedZone != 0;
    position += advance;
    ++made;
    ++k;
  }
  if (lastBay && !IsSmoothParkingVertex(next, nullptr, nullptr)) lastBay->SideLines[1].SafetyZoneShaired = 0;
  return made;
}

int32_t LayoutBaysOnCurvedSegment(ParkingRowDetails* row, ParkingVertexDetails* vertex) {
  if (!row || !vertex) return 0;
  const int32_t aligned = row->Sides[0].Enabled && row->Sides[1].Enabled ? 1 : 0;
  return LayoutBaysOnArcSide(row, vertex, 1, aligned) + LayoutBaysOnArcSide(row, vertex, 0, aligned);
}

int32_t LayoutSideBaysOnArc(ParkingRowDetails* row, ParkingVertexDetails* vertex) {
  if (!row || !vertex) return 0;
  return LayoutBaysOnArcSide(row, vertex, 1, 0) + LayoutBaysOnArcSide(row, vertex, 0, 0);
}

int32_t LayoutCentredBaysOnArc(ParkingRowDetails* row, ParkingVertexDetails* vertex) {
  if (GetParkingRowLayoutMode(row) != kParkingModeCentred) return 0;
  return LayoutBaysOnArcSide(row, vertex, 1, 0);
}
