// R1, crossings and stripes of a roundabout arm.
#include "jtn/JTN_CrossingsStripes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Circles.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_PolyLineIntersections.h"
#include "dwg/DWG_PolylineOffsets.h"
#include "jtn/JTN_ArmLines.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_DRAW.h"
#include "jtn/JTN_GripEdits.h"
#include "jtn/JTN_FastestPaths.h"
#include "jtn/JTN_SplitterIsland.h"
#include "jtn/JTN_Standards.h"
#include "jtn/JTN_Utility.h"
#include "jtn/JTN_Validate.h"
#include "lib_geom.h"

namespace {

constexpr int32_t kDiagnosticR1Lines = 0x40000000;
constexpr int32_t kCalcInsideKerbOffset = 0x8;  // fastest-line CalculationType: offsets from the kerb
constexpr int32_t kCalcFromApron = 0x2;          // fastest-line CalculationType: the island includes the apron
constexpr int32_t kMaxProgressionCount = 61;
// Counts tried for the stripe progression, beyond which a longer search
// cannot change the capped result; and the laying steps, which a line of any
// length cannot exceed (a stripe is at least a third of a metre apart).
constexpr int32_t kMaxProgressionSearch = 1024;
constexpr int32_t kMaxStripeSteps = 100000;

// The sign mirrors sideways offsets and quarter turns, so one set of formulas serves both driving
// conventions; convention 2 gives -1 and every other value gives 1.
double Side(const Junction* junction) { return junction->HostData.DrivingConvention == 2 ? -1.0 : 1.0; }

bool HasEntry(const JunctionArm* arm) {
  return JunctionArm::EffectiveTotalEntryLanes(arm, true) >= 1 && !(arm->Flags & kArmNoEntry);
}
bool HasExit(const Junction* junction, const JunctionArm* arm) {
  return JunctionArm::EffectiveTotalExitLanes(arm, junction, true) >= 1 && !(arm->Flags & kArmNoExit);
}

// A failed projection also gives 0, so a caller cannot tell it from a point at the very start of
// the line.
double Chainage(const sPLine* line, const sPoint* point) {
  double along = 0.0;
  if (MinDistanceTosPLine(line, point, nullptr, nullptr, nullptr, &along, nullptr) != 1) return 0.0;
  return along;
}

// Of equally near vertices the earliest wins, since only a strictly smaller distance replaces the
// best. An empty line gives null, so callers check the line first.
sPLineVertex* NearestVertex(const sPLine* line, const sPoint* point) {
  sPLineVertex* best = nullptr;
  double bestD = 0.0;
  for (sPLineVertex* v = line->FirstVertex; v; v = v->Next) {
    const double d = Distance2DSQRD(&v->Point, point);
    if (!best || d < bestD) {
      best = v;
      bestD = d;
    }
  }
  return best;
}

// Coincident points, or a distance that is NaN, give back the start itself, which avoids dividing
// by zero. The length may exceed the distance between the points; the result then lies beyond the
// target.
sPoint Towards(const sPoint& from, const sPoint& to, double length) {
  const double d = Distance2D(&from, &to);
  if (!(d > 0.0)) return from;
  return sPoint{from.x + (to.x - from.x) / d * length, from.y + (to.y - from.y) / d * length, 0.0};
}

void DropLines(JunctionArmCrossing* crossing) {
  sPLine::Drop(&crossing->InnerLine);
  sPLine::Drop(&crossing->OuterLine);
}

void AddCrossingWarning(Junction* junction, const JunctionArm* arm, int16_t test, int32_t side) {
  char16_t label[256] = {};
  char16_t sideText[64] = {};
  FormatArmWarningLabel(arm, side, 0, label, 256, sideText, 64, nullptr, 0);
  WarningSymbol* symbol = nullptr;
  AddWarningSymbol(&junction->Warnings, 0, test, static_cast<int16_t>(arm->ArmIndex), 0, label, sideText, nullptr,
                   nullptr, nullptr, nullptr, nullptr, &arm->IntersectPoint, nullptr, &junction->HostData, &symbol);
  if (symbol) {
    symbol->DisplayLocation = arm->IntersectPoint;
    symbol->GripLocation = arm->IntersectPoint;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// R1

bool CalculateArmR1Max(Junction* junction, JunctionArm* arm) {
  const JunctionRoundabout* roundabout = AsRoundabout(junction);
  if (!roundabout || !arm) return false;
  JunctionArmIntersectPoints& entry = arm->Entry.IntersectPoints;
  // Cleared before any early exit, so a false result leaves radius and speed at 0; the centre and
  // arc points are written only on success.
  entry.Radius = 0.0;
  entry.RadiusSpeed = 0.0;
  const double s = Side(junction);
  const double L = GetArmScaledLength(junction, arm);
  // A working copy: the clamping of the offsets below must not alter the junction's own settings.
  JunctionFastestLineSettings o = junction->FastestLine;
  double island = roundabout->CentreIslandDiameter * 0.5;
  if (o.CalculationType & kCalcFromApron) island += roundabout->ApronWidth;
  const double w = JunctionRoundabout::OutsideETWRadius(junction) + junction->CurbOffset - island;
  o.EntryOffset = std::max(o.EntryOffset, 0.0);
  o.StartOffset = std::max(o.StartOffset, 0.0);
  // The island clearance g is at most 85% of the width w and gives way when it and the larger kerb
  // offset c do not fit. With w = 8, IslandOffset = 1.5 and c = 1, g stays 1.5; with w = 2, the
  // sum 2.5 is too much and g becomes 0.85 * 2 - 1 = 0.7. It never goes below 0.
  double g = std::min(o.IslandOffset, 0.85 * w);
  const double c = std::max(o.EntryOffset, o.ExitOffset);
  if (w <= c + g) g = std::max(0.85 * w - c, 0.0);
  // The alignment must reach at least the start distance back from PointA, otherwise there is no
  // room for the approach to the curve.
  if (o.StartDistanceFromIntersect > Chainage(&arm->AdjustedAlignment, &entry.PointA)) return false;

  sPLine inner, P, Q;
  bool found = false;
  // The loop runs once; it exists so that each break still reaches the three Drop calls after it.
  do {
    if (GetInnerDefinitionLine(junction, arm, 0, &inner) != 1 || !sPLine::IsALine(&inner)) break;
    sPLineVertex* innerAtA = NearestVertex(&inner, &entry.PointA);
    // With PointA nearest the first vertex, both offset rows would sit on the same vertex and
    // leave no stretch to vary the offset over.
    if (innerAtA == inner.FirstVertex) break;
    sPlineVariableOffsetPoint pRows[2] = {{inner.FirstVertex, s * o.StartOffset, 0.0, false},
                                          {innerAtA, s * o.EntryOffset, 0.0, false}};
    if (!CreateVariableOffsetsPline(&P, &inner, pRows, 2, true, false) || !sPLine::IsALine(&P)) break;
    const sPLine* outer = &arm->Entry.CalculatedLines.OuterDefinitionLine;
    if (!sPLine::IsALine(outer)) break;
    sPLineVertex* outerAtA = NearestVertex(outer, &entry.PointA);
    // This shortens the offset of Q by the kerb width: with s = 1, EntryOffset = 1 and CurbOffset
    // = 0.3, the row becomes -0.7 instead of -1.
    const double kerb = (o.CalculationType & kCalcInsideKerbOffset) ? s * junction->CurbOffset : 0.0;
    std::vector<sPlineVariableOffsetPoint> qRows;
    // P and Q use opposite signs, so each is shifted to the opposite side of its source line. Rows
    // are added only for distinct vertices: the one at PointA may coincide with either end of the
    // line, and two rows are the least accepted.
    qRows.push_back({outer->FirstVertex, -s * o.StartOffset + kerb, 0.0, false});
    if (outerAtA != outer->FirstVertex) qRows.push_back({outerAtA, -s * o.EntryOffset + kerb, 0.0, false});
    if (outer->LastVertex != outerAtA) qRows.push_back({outer->LastVertex, -s * o.EntryOffset + kerb, 0.0, false});
    if (qRows.size() < 2 ||
        !CreateVariableOffsetsPline(&Q, outer, qRows.data(), static_cast<int32_t>(qRows.size()), true, false) ||
        !sPLine::IsALine(&Q))
      break;
    if (junction->DiagnosticSwitches & kDiagnosticR1Lines) {
      CopyToDiagnosticLine(junction, &P);
      CopyToDiagnosticLine(junction, &Q);
    }
    const double RI = island + g;
    const sPoint O = junction->Location;
    // The start vertex: StartDistanceFromIntersect back from PointA.
    const double cA = Chainage(&P, &entry.PointA);
    sPLineVertex* start = P.FirstVertex;
    if (cA >= o.StartDistanceFromIntersect) {
      sPLineVertex* at = nullptr;
      double atOffset = 0.0;
      sPoint atPoint{};
      if (GetPointAlongOnsPLine(&P, P.FirstVertex, 0.0, 0, 0, cA - o.StartDistanceFromIntersect, &at, &atOffset,
                                &atPoint, nullptr) == 1 &&
          at)
        start = at;
    }
    // Each candidate takes its direction from the vertex before it, so the walk cannot begin at
    // the first vertex.
    if (start == P.FirstVertex) start = start->Next;
    double bar = -99.0;
    bool first = true;
    // The walk goes from the start vertex back to the beginning of P. At each vertex V it
    // constructs the circle that touches P's direction there and also the circle of radius RI
    // about the junction centre O.
    for (sPLineVertex* V = start; V && V->Previous; V = V->Previous) {
      const sPLineVertex* W = V->Previous;
      const double a = CalcAngle(&W->Point, &V->Point);
      sPoint T{};
      // T lies RI from V, square to the path, and C is where the line V-T meets the perpendicular
      // bisector of T-O. C is then equally far from T and O, so with C outside the stretch V-T its
      // distance to O differs from the radius C-V by exactly RI, which is the condition for the
      // two circles to touch.
      VectorEnd(&V->Point, RI, a + s * kHalfPi, &T);
      sPoint M{};
      CalcMidPt(&T, &O, &M);
      sPoint M2{};
      VectorEnd(&M, 1.0, CalcAngle(&T, &O) - s * kHalfPi, &M2);
      sPoint C{};
      if (CalcIntersectionPt(&V->Point, &T, &M, &M2, &C) != 0) continue;
      const double e = Distance2DSQRD(&V->Point, &C);
      if (first) {
        // Half of the first squared radius lets the first candidate with a radius above zero
        // through; later ones must exceed the largest squared radius so far.
        bar = e / 2.0;
        first = false;
      }
      if (!(e > bar)) continue;
      // The bar rises before the remaining checks, so a candidate they reject still has to be
      // beaten by the vertices further back.
      bar = e;
      const double r = std::sqrt(e);
      const sPoint arcEnd = Towards(C, O, r);
      sPoint mid{};
      CalcMidPt(&V->Point, &arcEnd, &mid);
      const sPoint arcMid = Towards(C, mid, r);
      sPoint nearest{};
      if (MinDistanceTosPLine(&P, &C, &nearest, nullptr, nullptr, nullptr, nullptr) != 1) continue;
      if (PointInCircle(&V->Point, L / 1.9, &nearest) > 0.0) continue;
      sPLine crossings;
      // Only the number of crossings matters here, so the collected points are dropped at once. An
      // arc that meets Q is not stored.
      const int32_t hits = IntersectsPLineAnd3PointArc(&crossings, &Q, &V->Point, &arcMid, &arcEnd, nullptr, nullptr);
      sPLine::Drop(&crossings);
      if (hits <= 0) {
        entry.Radius = r;
        entry.Centre = C;
        entry.ArcStart = V->Point;
        entry.ArcMid = arcMid;
        entry.ArcEnd = arcEnd;
        entry.RadiusSpeed =
            DesignSpeedFromRadius(r / CorvaldCadEntity::LengthScale(junction) / 1000000.0, 0.0) * 0.000001;
        found = true;
      }
      // The first candidate to reach the crossing test ends the walk, whatever its outcome, so an
      // arc that meets Q leaves the result false.
      break;
    }
  } while (false);
  sPLine::Drop(&inner);
  sPLine::Drop(&P);
  sPLine::Drop(&Q);
  return found;
}

// ---------------------------------------------------------------------------
// Crossings

bool CalculateArmCrossings(Junction* junction, JunctionArm* arm, bool force, const sPLine* entryInner) {
  // The result is true on every path, so it does not tell whether lines were built; test the
  // crossing lines themselves for that.
  if (!junction || !arm) return true;
  JunctionArmCrossing& entry = arm->Entry.Crossing;
  JunctionArmCrossing& exit = arm->Exit.Crossing;
  // Old lines go first, so that a side which is not rebuilt ends up empty. The warning tests at
  // the end rely on this.
  DropLines(&entry);
  DropLines(&exit);
  sPLine::Drop(&arm->SplitterIsland.Crossing.InnerLine);
  sPLine::Drop(&arm->SplitterIsland.Crossing.OuterLine);
  const double s = Side(junction);
  const double scale = CorvaldCadEntity::LengthScale(junction);
  sPLine ownEntryInner, exitInner;
  if (!entryInner) {
    GetInnerDefinitionLine(junction, arm, 0, &ownEntryInner);
    entryInner = &ownEntryInner;
  }
  GetInnerDefinitionLine(junction, arm, 1, &exitInner);

  // Filled in when the entry crossing is built and read later by a reversed exit crossing, so the
  // entry must be handled before the exit. Without an entry crossing it stays 0.
  double entryDirection = 0.0;
  if (HasEntry(arm) && (entry.Type > 0 || force)) {
    entry.LengthScale = scale;
    if (BuildCrossingLines(&entry, entryInner, &arm->Entry.CalculatedLines.OuterDefinitionLine,
                           &arm->AdjustedAlignment, static_cast<int32_t>(s), &entryDirection, nullptr))
      UpdateCrossingGripPoints(&entry);
  }
  if (HasExit(junction, arm)) {
    exit.LengthScale = scale;
    // Taken before the entry's settings overwrite the record, so that a following exit can be
    // given its own settings back.
    const JunctionArmCrossing kept = exit;
    const bool follows = exit.Type == kCrossingFollowsEntry;
    if (follows) {
      exit.Type = entry.Type;
      exit.Angle = entry.Angle;
      exit.Flags = entry.Flags;
      exit.LineType = entry.LineType;
      exit.Colour = entry.Colour;
      exit.Width = entry.Width;
      // This keeps the remaining length, line length less offset, equal on both sides. With inner
      // lines of 100 and 95 and an entry offset of 20, the exit offset is 20 - (100 - 95) = 15,
      // and 80 remains on each.
      exit.Offset = entry.Offset - (sPLineLength(entryInner, nullptr) - sPLineLength(&exitInner, nullptr));
    }
    if (exit.Type == kCrossingContinuesEntry) {
      if (junction->Type == kJunctionKindRoundabout && BuildContinuationCrossing(junction, arm))
        UpdateCrossingGripPoints(&exit);
    } else if (exit.Type > 0 || force) {
      double direction = 0.0;
      double reversed = 0.0;
      const double* turned = nullptr;
      // A reversed exit crossing ignores its own angle and runs opposite to the entry crossing's
      // direction. The zero angle is undone only for an exit that follows the entry; otherwise it
      // stays in the record.
      if (exit.Flags & kCrossingReversed) {
        reversed = modAngle(entryDirection + kPi);
        turned = &reversed;
        exit.Angle = 0.0;
      }
      if (BuildCrossingLines(&exit, &exitInner, &arm->Exit.CalculatedLines.OuterDefinitionLine,
                             &arm->AdjustedAlignment, static_cast<int32_t>(-s), &direction, turned))
        UpdateCrossingGripPoints(&exit);
    }
    if (follows) {
      // Only the lines and grips come from the entry's values; the record
      // keeps its own settings.
      exit.Type = kept.Type;
      exit.Angle = kept.Angle;
      exit.Flags = kept.Flags;
      exit.LineType = kept.LineType;
      exit.Colour = kept.Colour;
      exit.Offset = kept.Offset;
      exit.Width = kept.Width;
    }
  }
  // A crossing type on the splitter island takes over here, and the warnings about missing entry
  // or exit lines are then not raised.
  if (arm->SplitterIsland.Crossing.Type != 0) {
    CalculateSplitterIslandCrossing(junction, arm);
  } else if (entry.Type != 0 || exit.Type != 0) {
    if (entry.Type != 0 && HasEntry(arm) && (sPLine::IsEmpty(&entry.InnerLine) || sPLine::IsEmpty(&entry.OuterLine)))
      AddCrossingWarning(junction, arm, kTestCrossingEntry, kWarningLabelEntry);
    if (exit.Type != 0 && HasExit(junction, arm) &&
        (sPLine::IsEmpty(&exit.InnerLine) || sPLine::IsEmpty(&exit.OuterLine)))
      AddCrossingWarning(junction, arm, kTestCrossingExit, kWarningLabelExit);
  }
  sPLine::Drop(&ownEntryInner);
  sPLine::Drop(&exitInner);
  return true;
}

// ---------------------------------------------------------------------------
// Stripes

namespace {

// The fallback is used when there is no standard, no value in it, or the lookup does not report
// success.
double StandardOr(const Junction* junction, const DesignStandard_JunctionArmRumbleStrip* standard,
                  const DesignStandardsValue* value, double fallback) {
  if (!standard || !value) return fallback;
  const double scale = CorvaldCadEntity::LengthScale(junction);
  double v = fallback;
  return GetDesignStandardsValueDouble(junction, value, kValueDefaultSet, &v, &scale) == 1 ? v : fallback;
}

// The sum 1 + 2 + ... + n, for example 10 for n = 4. The cast comes first so that the product is
// formed in double and cannot overflow.
double Triangular(int32_t n) { return n < 1 ? 0.0 : static_cast<double>(n) * (n + 1) / 2.0; }

// The progression's count N and its step change g for stripes that close
// up from OuterSpacing towards InnerSpacing.
void Progression(const JunctionArmStripeSet* set, int32_t* countOut, double* changeOut) {
  const double I = set->InnerSpacing, J = set->OuterSpacing;
  const double S = set->Length - I - J;
  // The quotients are clamped before the casts, because converting a double outside the integer
  // range is undefined. The lower bound of 2 also keeps n - 1 in the search from being zero.
  const double low = std::max(2.0, std::trunc(std::clamp(S / J, -1e9, 1e9)));
  const int32_t m = static_cast<int32_t>(std::min(low, 1e9));
  const double highD = std::max(static_cast<double>(m) + 1.0, std::trunc(std::clamp(S / I, -1e9, 1e9)));
  const int32_t high = static_cast<int32_t>(std::min(highD, static_cast<double>(m) + kMaxProgressionSearch));
  int32_t N = m;
  double bestError = set->OuterOffset;
  for (int32_t n = m; n < high; ++n) {
    const double error = std::fabs(S - (n * I + Triangular(n - 1) * (J - I) / (n - 1)));
    if (error < bestError) {
      bestError = error;
      N = n;
    }
  }
  // N full outer spacings must at least cover S, or closing up would need a negative step.
  if (N * J < S) ++N;
  // Where this cap bites, N * J can fall short of S and g turns negative; the laying loop has a
  // separate branch for that.
  N = std::min(N, kMaxProgressionCount);
  const double t = N == 1 ? 1.0 : Triangular(N);
  *countOut = N;
  *changeOut = t > 0.0 ? (N * J - S) / t : 0.0;
}

// Segments of the outer line per run: a stripe's line meets the outer line
// in one place, and the runs its box misses are passed over.
constexpr int32_t kOuterLineRunSegments = 16;

// A line walked by distance back from its last vertex, many times: the
// distance walked to each vertex, summed in walking order as a single walk
// sums it, as far along as a walk has asked for.
class LineByDistance {
 public:
  // Holds pointers into the line, which must have a last vertex and stay unchanged while this
  // object is used.
  explicit LineByDistance(const sPLine* line) : line_(line), next_(line->LastVertex) {}

  // The point at distance d along the line and the direction of its
  // segment: on the first segment of some length whose far end is at least
  // d along; false when the line ends first.
  bool PointAt(double d, sPoint* point, double* direction) {
    // No distance compares as at least NaN, so a plain walk would also run to the end and find
    // nothing.
    if (std::isnan(d)) return false;
    while (finite_ && (reached_.empty() || reached_.back() < d) && Extend()) {
    }
    for (;;) {
      if (!finite_) return WalkTo(d, point, direction);
      // The distances reached never fall: the first segment reaching d is
      // found by halving, then any of no length passed over.
      size_t i = static_cast<size_t>(std::lower_bound(reached_.begin(), reached_.end(), d) - reached_.begin());
      while (i < lengths_.size() && !(lengths_[i] > 0.0)) ++i;
      // When all segments from i on have no length, one more is walked and the search repeats.
      // This happens for d = 0 on a line whose last two vertices coincide.
      if (i < lengths_.size()) {
        Place(starts_[i], before_[i], lengths_[i], d, point, direction);
        return true;
      }
      if (!Extend()) return false;
    }
  }

 private:
  // The next segment walked; false at the line's first vertex.
  bool Extend() {
    if (!next_ || !next_->Previous) return false;
    const double length = Distance2D(&next_->Point, &next_->Previous->Point);
    // A length that is NaN or infinite would break the rising order the halving search needs, so
    // from then on every request uses the plain walk.
    if (!std::isfinite(length)) finite_ = false;
    const double walked = reached_.empty() ? 0.0 : reached_.back();
    starts_.push_back(next_);
    before_.push_back(walked);
    lengths_.push_back(length);
    reached_.push_back(walked + length);
    next_ = next_->Previous;
    return true;
  }

  static void Place(const sPLineVertex* v, double walked, double length, double d, sPoint* point,
                    double* direction) {
    const sPLineVertex* to = v->Previous;
    // Callers pass only segments of positive length, so the division is sound. A segment starting
    // at 10 with length 4 gives f = 0.25 for d = 11.
    const double f = (d - walked) / length;
    *point = sPoint{v->x + (to->x - v->x) * f, v->y + (to->y - v->y) * f, 0.0};
    *direction = CalcAngle(&v->Point, &to->Point);
  }

  // The walk itself, for a line with a length that is not a finite number.
  bool WalkTo(double d, sPoint* point, double* direction) const {
    double walked = 0.0;
    for (const sPLineVertex* v = line_->LastVertex; v && v->Previous; v = v->Previous) {
      const double length = Distance2D(&v->Point, &v->Previous->Point);
      if (walked + length >= d && length > 0.0) {
        Place(v, walked, length, d, point, direction);
        return true;
      }
      walked += length;
    }
    return false;
  }

  const sPLine* line_;
  const sPLineVertex* next_;  // the start of the next segment not yet walked
  std::vector<const sPLineVertex*> starts_;
  std::vector<double> before_;   // walked to each segment's start
  std::vector<double> lengths_;
  std::vector<double> reached_;  // walked to each segment's far end
  bool finite_ = true;
};

// The first segment of the line (taken as its chord) crossing a -> b, as
// FirstPolylineLineCrossing finds it, from the line's runs: a run whose
// points all lie clear of the line's ranges on one side holds no segment
// that is not apart.
bool FirstRunCrossing(const std::vector<sPLineSegmentRun>& runs, const sPoint* a, const sPoint* b, sPoint* point) {
  const CrossingRanges ranges(*a, *b);
  const double clear = ranges.clear;
  for (const sPLineSegmentRun& run : runs) {
    // The run's box is widened by the clearance before it is skipped, so a near miss is still
    // examined segment by segment.
    if (!run.AlwaysExamined && (run.MaxX + clear < ranges.minX || run.MinX - clear > ranges.maxX ||
                                run.MaxY + clear < ranges.minY || run.MinY - clear > ranges.maxY))
      continue;
    const sPLineVertex* v = run.FirstVertex;
    for (int32_t k = 0; k < run.Segments && v && v->Next; ++k, v = v->Next) {
      if (ranges.Apart(v->Point, v->Next->Point)) continue;
      sPoint crossing{};
      if (LinesIntersectWithinLength(&v->Point, &v->Next->Point, a, b, &crossing) != 1) continue;
      crossing.z = v->z;
      *point = crossing;
      return true;
    }
  }
  return false;
}

// A point for which SideOfLine gives 0 is on neither side, and the result is then false.
bool SameSide(const sPoint* a, const sPoint* b, const sPoint* p, const sPoint* q) {
  return SideOfLine(a, b, p) * SideOfLine(a, b, q) > 0;
}

// The line is judged by the chord between its two ends; bends in between are ignored. A line that
// is not usable gives false.
bool OnCentreSide(const sPLine* line, const sPoint* centre, const sPoint* p) {
  if (!sPLine::IsALine(line)) return false;
  return SameSide(&line->FirstVertex->Point, &line->LastVertex->Point, centre, p);
}

}  // namespace

bool CalculateArmStripes(Junction* junction, JunctionArm* arm, JunctionArmStripeSet* stripes,
                         const DesignStandard_JunctionArmRumbleStrip* standard, const sPLine* entryInner) {
  if (!junction || !arm || !stripes) return false;
  const double third = CorvaldCadEntity::_1m(junction) / 3.0;
  const double mm = CorvaldCadEntity::_1mm(junction);
  JunctionArmStripeSet& set = *stripes;
  // A spacing of zero or less means it is not set and comes from the standard, while for the
  // offset only a negative value does, as 0 is a valid offset. Spacings are then held to a third
  // of a metre or more, which also keeps them usable as divisors.
  if (set.InnerSpacing <= 0.0) set.InnerSpacing = StandardOr(junction, standard, standard ? &standard->InnerSpacing : nullptr, third);
  set.InnerSpacing = std::max(set.InnerSpacing, third);
  if (set.OuterSpacing <= 0.0) set.OuterSpacing = StandardOr(junction, standard, standard ? &standard->OuterSpacing : nullptr, third);
  set.OuterSpacing = std::max(set.OuterSpacing, third);
  if (set.InnerOffset < 0.0) set.InnerOffset = StandardOr(junction, standard, standard ? &standard->InnerOffset : nullptr, 0.0);
  const sPLine* outer = &arm->Entry.CalculatedLines.OuterDefinitionLine;
  const JunctionArmIntersectPoints& points = arm->Entry.IntersectPoints;
  const double s = Side(junction);
  sPLine ownInner;
  const sPLine* innerLine = entryInner;
  if (!innerLine) {
    GetInnerDefinitionLine(junction, arm, 0, &ownInner);
    innerLine = &ownInner;
  }
  const sPLine& inner = *innerLine;
  // The returned value can only raise InnerOffset, so this must come before OuterOffset and Length
  // are derived from it.
  if (set.Angle < 0.0)
    set.InnerOffset = std::max(set.InnerOffset,
                               BuildStripePolyline(junction, &set, &inner, outer, &arm->Entry.CalculatedLines.YieldLine,
                                                   &points, static_cast<int32_t>(s)));
  // Keeps Length positive: with InnerOffset 30, OuterOffset 20 and InnerSpacing 2, the outer
  // offset becomes 50 and the length 20.
  if (set.InnerOffset >= set.OuterOffset) set.OuterOffset = set.InnerOffset + 10.0 * set.InnerSpacing;
  set.Length = set.OuterOffset - set.InnerOffset;
  // Cleared ahead of the exit below, so an arm without an entry or a usable inner line keeps no
  // old stripes.
  for (sPLine& stripe : set.Stripes) sPLine::Drop(&stripe);
  set.StripeDisabledMap0 = 0;
  set.StripeDisabledMap1 = 0;
  const double X = Distance2D(&points.PointA, &points.PointB);
  if (!HasEntry(arm) || !sPLine::IsALine(&inner)) {
    sPLine::Drop(&ownInner);
    return true;
  }
  // Offsets are measured back from the entry's yield point: the line is
  // walked from its end.
  const bool uniform = (set.Flags & kStripesUniform) != 0;
  int32_t N = 0;
  double g = 0.0;
  if (!uniform) Progression(&set, &N, &g);
  const JunctionArmCrossing& crossing = arm->Entry.Crossing;
  // The crossing lines are read as they stand, so CalculateArmCrossings has to run before the
  // stripes for them to be current.
  const bool checkCrossing = (arm->Flags & kArmHasCrossings) && sPLine::IsALine(&crossing.OuterLine);
  const sPoint centre = junction->Location;
  LineByDistance along(&inner);
  const std::vector<sPLineSegmentRun> runs = sPLineSegmentRuns(outer, kOuterLineRunSegments);
  // Where each stripe's line meets the outer line: one scratch list, its
  // vertices given back for the next stripe.
  sPLine hits;
  int32_t i = 0;
  double d = set.OuterOffset;
  // Stripes are laid from the outer offset inwards. Steps and stripes are counted apart, because a
  // step whose line misses the outer line lays nothing and leaves i unchanged.
  for (int32_t step = 0; step < kMaxStripeSteps && i < kArmStripes; ++step) {
    // The end test below lets d fall slightly under an inner offset of 0, while distances along
    // the line begin at 0.
    d = std::max(d, 0.0);
    sPoint p{};
    double direction = 0.0;
    // The first request is for the largest distance, so an inner line shorter than OuterOffset
    // gets no stripes.
    if (!along.PointAt(d, &p, &direction)) break;
    sPoint end{};
    VectorEnd(&p, 4.0 * X, direction + s * kHalfPi - s * set.Angle, &end);
    sPoint hit{};
    // The stripe's line must not pass between the junction centre and the yield line's outer
    // point. The first crossing found also serves as the starting value for the search for the
    // nearest one.
    if (SameSide(&p, &end, &centre, &points.YieldOuterETWIntersect) && FirstRunCrossing(runs, &p, &end, &hit)) {
      // The crossing nearest the stripe's start.
      sPLine::Empty(&hits);
      if (IntersectsPLineAndLineInRuns(&hits, outer, runs, &p, &end) > 0) {
        double best = Distance2DSQRD(&p, &hit);
        for (const sPLineVertex* v = hits.FirstVertex; v; v = v->Next)
          if (Distance2DSQRD(&p, &v->Point) < best) {
            best = Distance2DSQRD(&p, &v->Point);
            hit = v->Point;
          }
      }
      sPLine& stripe = set.Stripes[i];
      sPLine::Add(&stripe, p.x, p.y, 0.0);
      sPLine::Add(&stripe, hit.x, hit.y, 0.0);
      if (checkCrossing) {
        // A stripe is disabled when it reaches the centre side of the crossing's outer line
        // without lying wholly on the centre side of its inner line, that is, when it touches the
        // band between them. It stays in the list and only its bit is set: stripe 35 sets bit 3 of
        // the second map.
        const bool bothInside =
            OnCentreSide(&crossing.InnerLine, &centre, &p) && OnCentreSide(&crossing.InnerLine, &centre, &hit);
        const bool oneBeyondOuter =
            OnCentreSide(&crossing.OuterLine, &centre, &p) || OnCentreSide(&crossing.OuterLine, &centre, &hit);
        if (!bothInside && oneBeyondOuter) {
          if (i < 32)
            set.StripeDisabledMap0 |= static_cast<int32_t>(1u << i);
          else
            set.StripeDisabledMap1 |= static_cast<int32_t>(1u << (i - 32));
        }
      }
      ++i;
    }
    const double previous = d;
    // In a progression the outer spacing is the starting step while N lasts, and the inner spacing
    // applies once N is used up.
    d -= uniform ? set.OuterSpacing : N > 0 ? set.OuterSpacing : set.InnerSpacing;
    if (!uniform && i > 1 && N > 0) {
      // With J = 6, g = 0.444 and an outer offset of 50, the stripes fall at 50, 44, 38.444 and
      // 33.333: each gap after the first is g shorter than the one before.
      const double P = std::fabs(g) * (i - 1);
      if (g > 0.0) {
        const double moved = P + d;
        // The shortened step is taken only if it still moves inwards and stays within the inner
        // offset; otherwise the full outer spacing stands.
        if (moved < previous && moved >= set.InnerOffset) d = moved;
        --N;
      } else {
        d -= P;
      }
    }
    // The millimetre of tolerance keeps a last stripe that rounding has put just short of the
    // inner offset.
    if (d - set.InnerOffset < -mm || d > set.OuterOffset) break;
  }
  sPLine::Drop(&hits);
  sPLine::Drop(&ownInner);
  return true;
}
