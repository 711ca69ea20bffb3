// The fastest paths of a roundabout.
#include "jtn/JTN_FastestPaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "DrawingSettings.h"
#include "JunctionAccessors.h"
#include "Slots.h"
#include "Units.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Drawing.h"
#include "db/DB_JunctionRecords.h"
#include "jtn/JTN_ArcChain.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_Validate.h"
#include "jtn/JTN_VehiclePath.h"
#include "lib_geom.h"

namespace {

// Links each usable entry of a roundabout to the other usable exits with a path past the island,
// and stores the path's tightest radius and design speed in the entry arm's FastestLines.
// CalculateFastestPaths clears an arm's records, filters the arm pairs and passes a running count
// to CalculateFastestPath, which fills the record at that index and advances the count only when a
// path survives its checks. The boundary pieces and measured chainages are shared across the pairs
// of one run. The lookups and EvaluateFastestPathRadii read the stored records, so they need that
// calculation to have run first.
constexpr char kSource[] = "..\\jtn\\JTN_FastestPaths";
constexpr int32_t kSpeedPasses = 7;
constexpr int32_t kDiagnosticBoundaryLines = 0x8;
constexpr int32_t kDiagnosticPathConstruction = 0x10;
// The drawn chain's arc vertices lie no further apart than this, in metres:
// a 2 m stretch of it reads its arc's radius to within a few per cent (the
// chords' sag), and no denser: the tightest-arc search measures every vertex
// of an arc of one radius.
constexpr double kChainSpacing = 0.35;

// Shared test for arms left out on both sides: CalculateFastestPaths skips such an arm as an entry
// and as an exit.
bool Dropped(const JunctionArm* arm) { return (arm->Flags & kArmExcluded) != 0; }

// Needs at least one effective entry lane, and either of the two flags alone rules the arm out.
// IsFastestPathExit mirrors this with the exit's lanes and flags.
bool IsFastestPathEntry(const JunctionArm* arm) {
  return JunctionArm::EffectiveTotalEntryLanes(arm, true) >= 1 && (arm->Flags & (kArmNoEntry | 0x1000)) == 0;
}

bool IsFastestPathExit(const Junction* junction, const JunctionArm* arm) {
  return JunctionArm::EffectiveTotalExitLanes(arm, junction, true) >= 1 &&
         (arm->Flags & (kArmNoExit | 0x2000)) == 0;
}

// Both sides of the arm reach no further from the roundabout than its outer
// diameter.
bool WithinDiameter(const JunctionArm* arm, double d2) {
  // d2 is the diameter already squared, to match the squared distances: an outer radius of 20 with
  // a kerb offset of 1 gives 42, so d2 is 1764. One side reaching further disqualifies the whole
  // arm, as entry and as exit.
  const JunctionArmIntersectPoints& e = arm->Entry.IntersectPoints;
  const JunctionArmIntersectPoints& x = arm->Exit.IntersectPoints;
  return Distance2DSQRD(&e.PointB, &e.OuterETWICDIntersect) <= d2 &&
         Distance2DSQRD(&x.PointB, &x.OuterETWICDIntersect) <= d2;
}

// The chainage of the point along the arm's adjusted alignment.
double Chainage(const JunctionArm* arm, const sPoint* point) {
  // A failed measurement answers 0, which the caller reads as a point too close to the alignment's
  // start whenever the required distance is above 0.
  double along = 0.0;
  if (MinDistanceTosPLine(&arm->AdjustedAlignment, point, nullptr, nullptr, nullptr, &along, nullptr) != 1) return 0.0;
  return along;
}

// The warning stands at the blend point of one arm while its text names another: for a short exit
// the symbol is placed on the exit arm and carries the entry arm's name.
void AddFastestLineWarning(Junction* junction, const JunctionArm* at, const JunctionArm* named, int16_t test) {
  // Stays null when the call hands back no symbol; the locations are then left alone.
  WarningSymbol* symbol = nullptr;
  AddWarningSymbol(&junction->Warnings, 0, test, 0, 0, sCharText(named->Name), nullptr, nullptr, nullptr, nullptr,
                   nullptr, nullptr, &at->BlendPoint, nullptr, &junction->HostData, &symbol);
  if (symbol) {
    symbol->DisplayLocation = at->BlendPoint;
    symbol->GripLocation = at->BlendPoint;
  }
}

// Releases a boundary line owned by the caller. The vertices go first because the list hangs on
// the entity that is freed next; null is accepted, so a half-built pair can be dropped without
// further tests.
void DropBoundary(DwgEntityPLine* line) {
  if (!line) return;
  sPLine::Drop(&line->PLine);
  ReleaseMemory(line, kSource, __LINE__);
}

bool InUse(const JunctionArmFastestLineMinRadius& record) { return sPLine::IsALine(&record.Path); }

// The better of two records in use: faster, or as fast on a wider arc.
bool Beats(const JunctionArmFastestLineMinRadius& candidate, const JunctionArmFastestLineMinRadius& best) {
  // Radius decides only on exactly equal speeds: 8.8 on radius 32 beats 8.8 on radius 30, but 8.9
  // on 30 beats both. Full equality answers false, which keeps the earlier record in the lookups.
  return candidate.MaxSpeedAtMinRadius > best.MaxSpeedAtMinRadius ||
         (candidate.MaxSpeedAtMinRadius == best.MaxSpeedAtMinRadius && candidate.MinRadius > best.MinRadius);
}

}  // namespace

// Fixed-point iteration: a friction value gives a speed, and that speed gives the next friction.
// For a radius of 30 m without superelevation, friction runs 0.5, 0.220, 0.278, 0.259, 0.265; the
// last step is under 0.01, so the answer is sqrt(127 * 30 * 0.265), about 31.7 km/h, returned as
// about 8.8 million micrometres per second. A negative radius counts as 0 and gives speed 0.
double DesignSpeedFromRadius(double radiusMetres, double superelevation) {
  const double r = std::max(radiusMetres, 0.0);
  double f = 0.5, bestF = 0.5, bestDifference = 100.0;
  bool settled = false;
  for (int32_t pass = 0; pass < kSpeedPasses && !settled; ++pass) {
    const double v = std::sqrt(std::max(0.0, 127.0 * r * (superelevation + f)));
    // The curve is cut off at both ends: below 2 km/h friction is held at 1.0 and above 100 km/h
    // at 0.15.
    const double next = v < 2.0 ? 1.0 : v > 100.0 ? 0.15 : 7.0 / (v + 6.5) + 0.08;
    const double d = std::fabs(next - f);
    if (d < bestDifference) {
      bestF = next;
      bestDifference = d;
      if (d < 0.01) settled = true;
    }
    f = next;
  }
  // Without convergence, the friction that moved least from its predecessor is used rather than
  // the last one.
  if (!settled) f = bestF;
  return std::sqrt(std::max(0.0, 127.0 * r * (superelevation + f))) * kKilometresPerHourToMicrometresPerSecond;
}

double JunctionSpeedUnitFactor(const Junction* junction) {
  // A missing junction, missing settings, a missing unit and a factor of 0 or less all lead to the
  // metres-per-second fallback, so callers can divide by the result.
  const ScalingUnitDetails* unit =
      junction && junction->HostData.DrawingSettings ? junction->HostData.DrawingSettings->ReportingSpeedUnits : nullptr;
  return unit && unit->Factor > 0.0 ? unit->Factor : 1000000.0;
}

double FastestPathSpeedFromRadius(const Junction* junction, double radius) {
  // Dividing by the length scale gives micrometres, and the further million gives the metres
  // DesignSpeedFromRadius expects.
  const double metres = radius / CorvaldCadEntity::LengthScale(junction) / 1000000.0;
  return DesignSpeedFromRadius(metres, 0.0) / JunctionSpeedUnitFactor(junction);
}

int32_t CalculateFastestPaths(Junction* junction, int32_t n) {
  const JunctionRoundabout* roundabout = AsRoundabout(junction);
  if (!roundabout) return 1;
  n = std::clamp(n, 0, kJunctionMaxArms);
  const double R = JunctionRoundabout::OutsideETWRadius(junction);
  const double diameter = 2.0 * (R + junction->CurbOffset);
  // Squared once here for WithinDiameter.
  const double d2 = diameter * diameter;
  // No path changes an arm's lines, so the boundary pieces of one arm's
  // side serve every path through it.
  FastestPathBoundaryPieces pieces;
  // A short entry would fail again for each exit, and a short exit for each entry; these flags
  // limit the warnings to one per arm and kind.
  bool startWarned[kJunctionMaxArms] = {};
  bool endWarned[kJunctionMaxArms] = {};
  // The chainages of the entry and exit points, each measured once: no path
  // moves an arm's alignment or points.
  double chainages[2][kJunctionMaxArms] = {};
  bool measured[2][kJunctionMaxArms] = {};
  // Side 0 is the entry and side 1 the exit. Measuring on first use means that arms which never
  // reach the distance tests cost nothing.
  auto chainageOf = [&](int32_t side, int32_t k, const JunctionArm* arm) {
    if (!measured[side][k]) {
      const sPoint* point = side == 0 ? &arm->Entry.IntersectPoints.PointA : &arm->Exit.IntersectPoints.PointA;
      chainages[side][k] = Chainage(arm, point);
      measured[side][k] = true;
    }
    return chainages[side][k];
  };
  for (int32_t i = 0; i < n; ++i) {
    JunctionArm* entry = junction->ArmTable[i].Arm;
    if (!entry || Dropped(entry)) continue;
    // Freed before the eligibility test, so an arm that no longer qualifies as an entry does not
    // keep paths from an earlier run.
    FreeArmFastestPaths(entry);
    if (!IsFastestPathEntry(entry) || !WithinDiameter(entry, d2)) continue;
    int32_t count = 0;
    for (int32_t j = 0; j < n && count < kArmFastestPaths; ++j) {
      JunctionArm* exit = junction->ArmTable[j].Arm;
      if (j == i || !exit || Dropped(exit) || !IsFastestPathExit(junction, exit) || !WithinDiameter(exit, d2))
        continue;
      // Tested inside the exit loop, so an entry is warned about only when there is a usable exit
      // it could lead to.
      if (chainageOf(0, i, entry) < junction->FastestLine.StartDistanceFromIntersect) {
        if (!startWarned[i]) {
          AddFastestLineWarning(junction, entry, entry, kTestFastestLineStart);
          startWarned[i] = true;
        }
        continue;
      }
      if (chainageOf(1, j, exit) < junction->FastestLine.EndDistanceFromIntersect) {
        if (!endWarned[j]) {
          AddFastestLineWarning(junction, exit, entry, kTestFastestLineEnd);
          endWarned[j] = true;
        }
        continue;
      }
      // The returned count is the next free record, which keeps the records without gaps when a
      // pair yields no path.
      count = CalculateFastestPath(junction, entry, j, count, &pieces);
    }
  }
  return 1;
}

// Builds two boundary lines, fits a path between them, checks it and measures it. Any refusal
// returns the count unchanged, so the next exit reuses the same record.
int32_t CalculateFastestPath(Junction* junction, JunctionArm* entryArm, int32_t j, int32_t count,
                             FastestPathBoundaryPieces* pieces) {
  const JunctionRoundabout* roundabout = AsRoundabout(junction);
  if (!roundabout || !entryArm || j < 0 || j >= kJunctionMaxArms || count < 0 || count >= kArmFastestPaths)
    return count;
  JunctionArm* exitArm = junction->ArmTable[j].Arm;
  if (!exitArm || exitArm == entryArm || junction->Type != kJunctionKindRoundabout) return count;
  const double R = JunctionRoundabout::OutsideETWRadius(junction);
  const double L = GetArmScaledLength(junction, entryArm);
  // The length over which the tightest arc is sought is at least a quarter of the outer diameter:
  // an outer radius of 18 m with no kerb offset gives 9 m, even if the setting is smaller.
  const double M = std::max(junction->FastestLine.RadiusCalculationLength, (R + junction->CurbOffset) * 2.0 * 0.25);
  // Despite the variable names, entryBoundary is the path's inner limit and exitBoundary its outer
  // one; they are passed on in those roles below. Both are owned here and must be dropped on every
  // way out.
  DwgEntityPLine* entryBoundary = BuildFastestPathInnerBoundary(junction, entryArm, exitArm, 5.0 * L, pieces);
  DwgEntityPLine* exitBoundary = BuildFastestPathOuterBoundary(junction, entryArm, exitArm, 5.0 * L, pieces);
  if (!entryBoundary || !exitBoundary) {
    DropBoundary(entryBoundary);
    DropBoundary(exitBoundary);
    return count;
  }
  if (junction->DiagnosticSwitches & kDiagnosticBoundaryLines) {
    CopyToDiagnosticLine(junction, &entryBoundary->PLine);
    CopyToDiagnosticLine(junction, &exitBoundary->PLine);
  }
  JunctionFastestLineSettings o{};
  ClampFastestLineOffsets(junction, entryArm, exitArm, &o);
  double island = roundabout->CentreIslandDiameter * 0.5;
  // This bit of the calculation type makes the path clear the apron as well as the island.
  if (o.CalculationType & 0x2) island += roundabout->ApronWidth;
  // The path is the widest chain of arcs that fits between the boundary
  // lines and keeps the island's kerb plus the offset; where none fits, the
  // builder's spline, held out of the same circle.
  const double metre = CorvaldCadEntity::_1m(junction);
  ArcChainCorridor corridor;
  corridor.Outer = &exitBoundary->PLine;
  corridor.Inner = &entryBoundary->PLine;
  corridor.Centre = junction->Location;
  corridor.Clearance = island + o.IslandOffset;
  // The ring lies inside the outer radius by the mean of the two offsets: 20 with offsets of 1 and
  // 2 gives 18.5.
  corridor.OuterRing = R - 0.5 * (o.EntryOffset + o.ExitOffset);
  corridor.Unit = metre;
  corridor.Extension = 2.0 * metre;
  ArcChain chain;
  const bool chained = chain.Build(corridor);
  // Receives its inputs only if the arc chain fails; otherwise it stays unused.
  RoundaboutPath builder(CorvaldCadEntity::LengthScale(junction));
  bool made = chained;
  if (!made) {
    builder.SetInputs(&exitBoundary->PLine, &entryBoundary->PLine, 5.0 * L, L, metre);
    // The path keeps the island's kerb plus the offset, to within a centimetre.
    builder.SetKeepOut(&junction->Location, island + o.IslandOffset, 0.01 * metre);
    const JunctionFastestPathSettings& smoothing = junction->FastestPathSettings;
    made = builder.Build(2, smoothing.GammaX, smoothing.GammaY, smoothing.Tension);
  }
  if (made) {
    JunctionArmFastestLineMinRadius& record = entryArm->FastestLines[count];
    record.ExitArm = j;
    // An earlier pair may have left its path in this record without advancing the count, so the
    // record is emptied before the new path is appended.
    sPLine::Drop(&record.Path);
    if (chained)
      chain.AppendPathTo(&record.Path, kChainSpacing * metre);
    else
      builder.AppendPathTo(&record.Path, false);
    if (sPLine::IsALine(&record.Path)) {
      // A plausibility band with 10% tolerance on both limits. With an island of 10, an offset of
      // 2, an outer radius of 20 and a longest end distance of 50, vertices must lie between 10.8
      // and 77 from the centre. One vertex outside drops the whole path.
      const double inner = 0.9 * (island + o.IslandOffset);
      const double outer = 1.1 * (R + std::max(o.StartDistanceFromIntersect, o.EndDistanceFromIntersect));
      bool inside = true;
      for (const sPLineVertex* v = record.Path.FirstVertex; v && inside; v = v->Next) {
        const double d = Distance2DSQRD(&v->Point, &junction->Location);
        inside = d >= inner * inner && d <= outer * outer;
      }
      if (!inside) sPLine::Drop(&record.Path);
    }
    if (sPLine::IsALine(&record.Path)) {
      // The end vertices come off before the search, so the stored path is the one the radius was
      // measured on.
      DropsPLineVertex(record.Path.FirstVertex);
      DropsPLineVertex(record.Path.LastVertex);
      double radius = 0.0;
      sPoint point{}, centre{};
      if (FindTightestArcOnPolyline(&record.Path, &radius, &point, &centre, M, nullptr, nullptr, 0.0, nullptr) == 1) {
        record.MinRadius = radius;
        record.MinRadiusPoint = point;
        record.MinRadiusCentre = centre;
      } else {
        // The record still counts when no arc is found; radius 0 gives speed 0, so it loses to any
        // record with a positive speed.
        record.MinRadius = 0.0;
      }
      // Stored in metres per second, unlike FastestPathSpeedFromRadius, which answers in the
      // drawing's speed unit.
      record.MaxSpeedAtMinRadius =
          DesignSpeedFromRadius(record.MinRadius / CorvaldCadEntity::LengthScale(junction) / 1000000.0, 0.0) *
          0.000001;
      ++count;
    }
  }
  if (junction->DiagnosticSwitches & kDiagnosticPathConstruction) {
    if (sPLine* line = NextDiagnosticLine(junction)) {
      if (chained)
        chain.AppendConstructionTo(line);
      else
        builder.AppendControlPointsTo(line, false);
    }
  }
  // Released last, because the corridor and the spline builder were given pointers to these
  // polylines.
  DropBoundary(entryBoundary);
  DropBoundary(exitBoundary);
  return count;
}

int32_t EvaluateFastestPathRadii(Junction* junction, JunctionArm* arm, const JunctionArmFastestLineMinRadius* record) {
  if (!junction || !arm || !record || !sPLine::IsALine(&record->Path)) return -1;
  // Measured into a local copy, so a failure leaves the arm's displayed values untouched.
  JunctionArmPathRadius work[kArmPathRecords] = {};
  for (JunctionArmPathRadius& w : work) w.Active = 1;
  if (!CalculateFastestPathArc(junction, arm, record, record->ExitArm, junction->FastestLine.RadiusCalculationLength,
                               work))
    return -1;
  JunctionArmPathRadius* paths = arm->HUDValues.Paths;
  // Records 1 to 3 are taken as one set, and only while the arm's record 2 is inactive; values
  // already there win. Records 4 and 5 are overwritten whenever the new ones are active, and
  // record 0 is not copied.
  if (work[2].Active && !paths[2].Active)
    for (int32_t k = 1; k <= 3; ++k) paths[k] = work[k];
  if (work[5].Active) paths[5] = work[5];
  if (work[4].Active) paths[4] = work[4];
  return 1;
}

// The answer points into the arm's own records, so the next calculation frees the path behind it.
JunctionArmFastestLineMinRadius* GetArmFastestPathRecord(const Junction* junction, JunctionArm* arm) {
  if (!junction || !arm) return nullptr;
  const int32_t count = std::min(GetArmCount(junction), kArmFastestPaths);
  JunctionArmFastestLineMinRadius* best = nullptr;
  for (int32_t k = 0; k < count; ++k) {
    JunctionArmFastestLineMinRadius& record = arm->FastestLines[k];
    if (InUse(record) && (!best || Beats(record, *best))) best = &record;
  }
  return best;
}

JunctionArmFastestLineMinRadius* GetJunctionFastestPathRecord(const Junction* junction, JunctionArm** owner) {
  // Cleared first, so the owner is null whenever no record is found; afterwards it changes
  // together with the best record.
  if (owner) *owner = nullptr;
  if (!junction) return nullptr;
  JunctionArmFastestLineMinRadius* best = nullptr;
  for (int32_t i = 0; i < kJunctionMaxArms; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!arm) continue;
    JunctionArmFastestLineMinRadius* record = GetArmFastestPathRecord(junction, arm);
    if (record && (!best || Beats(*record, *best))) {
      best = record;
      if (owner) *owner = arm;
    }
  }
  return best;
}
