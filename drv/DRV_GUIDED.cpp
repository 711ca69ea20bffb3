// The guided drive: a tram, a rail car or another guided vehicle has no
// steering, so every track sample puts the guide point on the track and each
// unit is placed from its guided axles and bogies on the track behind it. A
// unit without guides of its own is carried between its neighbours and is
// placed by adjusting where the next unit's first guide lies until the two
// couplings meet. Also the default safety-box offsets and the debug dump of
// a path.
#include "drv/DRV_GUIDED.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstring>
#include <string>
#include <vector>

#include "FollowPts.h"
#include "GlobalVariables.h"
#include "Status.h"
#include "clay/CLAY_EventLog.h"
#include "clay/CLAY_Text.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_PleaseWait.h"
#include "drv/DRV_PATHCMD.h"
#include "lib_geom.h"

// Turns the vertices of a track into placed path points for a guided vehicle. GuidedPointList
// finds or creates the path, prepares a section with its vertex list and hands it to
// GuidedSectionSteps. That builds the guide table for the driving direction once, then has
// GuidedPlaceUnits work through the units from the leading one at each vertex, reading the table
// as it goes, so the table must be built first. AcceptTrackPoint stores a point that succeeds and
// CheckArticulation tests its joints. The remaining functions supply report offsets, shape group
// names and a debug listing.
struct VehicleSelection;

namespace {

// Upper limit on the refinement passes in FindBogieOnTrack, which can also stop earlier by its own
// test.
constexpr int32_t kBogiePasses = 16;
constexpr int32_t kCarriedTries = 100;
constexpr double kCarriedFit = 100;  // the couplings of a carried unit meet within this many library units
constexpr int32_t kDefaultSafetyOffset = 2000000;
constexpr int32_t kGuided = -1;  // axle classification of a guided axle or bogie
// PlaceFrom reads no more than this many guides of a unit, and BuildGuidedAxleTable refuses a
// vehicle that has more in one unit.
constexpr int32_t kMaxGuidedEntries = 2;

sPoint Along(const sPoint& from, double length, double angle) {
  sPoint out;
  VectorEnd(&from, length, angle, &out);
  // The height is carried over from the starting point; the length and angle act in plan only.
  out.z = from.z;
  return out;
}

// The point of the chord W2 -> W1 at the distance from the centre nearer W1.
bool ChordPoint(const sPoint& w2, const sPoint& w1, const sPoint& centre, double distance, sPoint* out) {
  sPoint fwd, bwd;
  int32_t fwdFound, bwdFound;
  double fwdAt, bwdAt;
  // The chord is passed from W2 to W1, so the forward hit is the one nearer W1 and the backward
  // one is dropped. Without a forward hit *out stays as it was.
  PointsAtDistanceOnSegment(&w2, &w1, 0, &centre, distance, &fwd, &bwd, &fwdFound, &bwdFound, &fwdAt, &bwdAt);
  if (!fwdFound) return false;
  *out = fwd;
  return true;
}

// What stays the same through the walk and its recursive calls. Misfit is only ever raised, so it
// ends as the largest value met.
struct Walk {
  PathHeader* Path;
  int32_t Reverse;
  PathPoint* Point;
  double* Misfit;
};

// Places unit u and the units after it in the walk; see GuidedPlaceUnits.
int32_t PlaceFrom(const Walk& w, int32_t u, sPLineVertex* t, sPoint a, double c) {
  // The anchor a lies c from the unit's near end, the end the walk reaches first, and the track
  // searches start at vertex t. Only the starting unit can have a c other than 0: each later one
  // is anchored at the coupling it shares with the unit before it.
  const int32_t units = UnitCountOf(w.Path);
  const int32_t step = w.Reverse ? -1 : 1;
  UnitLocation* locations = UnitLocationsOf(w.Point);
  const double fit = kCarriedFit * PathScale(w.Path);
  int32_t status = 1;
  for (; u >= 0 && u < units; u += step, c = 0) {
    SpineUnit* unit = SpineUnitOf(w.Path, u);
    // Entry i of the locations holds the front end of unit i and the rear end of unit i - 1. The
    // last unit therefore writes entry `units`, and the array needs one entry more than there are
    // units.
    const int32_t nearIndex = w.Reverse ? u + 1 : u;
    const int32_t farIndex = w.Reverse ? u : u + 1;
    // The distance from the anchor to the unit's far coupling: a unit of length 10 with its anchor
    // 2 from the near end leaves k = 8.
    const double k = unit->RearCouplingOffset - c;
    const int32_t entries = std::min(unit->NumberOfGuidedAxles, kMaxGuidedEntries);
    int32_t first = 0;
    // An exact comparison is enough where PlaceFrom calls itself, as it passes this very table
    // value as c.
    if (entries > 0 && unit->GuidedAxlePivotOffset[0] == c) {
      // The anchor is the first guide itself: only its bearing is wanted.
      sPoint pivot;
      double misfit = 0;
      double bearing = 0;
      if (GetBogieBearing(nullptr, 0, unit->GuidedAxleGuidRange[0], t, &a, &pivot, &misfit, &bearing) != 1) return -1;
      SetBogieAngle(w.Reverse, w.Point, unit->GuidedAxleUnitNumber[0], bearing, unit->GuidedAxleRearFlag[0]);
      if (unit->GuidedAxleGuidRange[0] > 0) a = pivot;
      first = 1;
    }
    const int32_t left = entries - first;
    double theta = 0;
    // Both guides are still to be found, the second searched from the first. With pivots at 2 and
    // 8 and c = 0, q1 lies 2 from the anchor and q2 lies 6 from q1.
    if (left == 2) {
      const double d = unit->GuidedAxlePivotOffset[0] - c;
      const double e = unit->GuidedAxlePivotOffset[1] - c;
      sPLineVertex* v1 = nullptr;
      sPLineVertex* v2 = nullptr;
      sPoint q1, q2;
      double b1 = 0, b2 = 0;
      FindBogieOnTrack(t, &a, d, unit->GuidedAxleGuidRange[0], &v1, &q1, &b1);
      if (v1) FindBogieOnTrack(v1, &q1, e - d, unit->GuidedAxleGuidRange[1], &v2, &q2, &b2);
      if (!v1 || !v2) {
        // The unit is left unplaced and the walk goes on from the same t and a, now with c = 0.
        // The later units may still get their places, but the result stays -1.
        status = -1;
        continue;
      }
      SetBogieAngle(w.Reverse, w.Point, unit->GuidedAxleUnitNumber[0], b1, unit->GuidedAxleRearFlag[0]);
      SetBogieAngle(w.Reverse, w.Point, unit->GuidedAxleUnitNumber[1], b2, unit->GuidedAxleRearFlag[1]);
      theta = CalcAngle(&q1, &q2);
      // The anchor as the two guides put it; the unit's own end lies c
      // before it.
      const sPoint anchor = Along(q2, -e, theta);
      *w.Misfit = std::max(*w.Misfit, Distance2D(&anchor, &a));
      locations[nearIndex].Point = Along(anchor, -c, theta);
      a = Along(anchor, k, theta);
      locations[farIndex].Point = a;
      t = v2;
    } else if (left == 1) {
      // `first` picks the guide that remains: entry 1 when the anchor was the first guide,
      // otherwise the unit's only entry. The unit then lies on the line from the anchor to that
      // guide.
      const double d = unit->GuidedAxlePivotOffset[first] - c;
      sPLineVertex* v1 = nullptr;
      sPoint q1;
      double b1 = 0;
      FindBogieOnTrack(t, &a, d, unit->GuidedAxleGuidRange[first], &v1, &q1, &b1);
      if (!v1) {
        status = -1;
        continue;
      }
      SetBogieAngle(w.Reverse, w.Point, unit->GuidedAxleUnitNumber[first], b1, unit->GuidedAxleRearFlag[first]);
      theta = CalcAngle(&a, &q1);
      a = Along(a, k, theta);
      locations[farIndex].Point = a;
      // Measured back from the far end over the unit's whole length. With length 10, c = 2 and k =
      // 8, the far end lies 8 beyond the anchor and the near end 2 before it.
      locations[nearIndex].Point = Along(a, -unit->RearCouplingOffset, theta);
      t = v1;
    } else {
      // Carried by its neighbours: the next unit's first guide is moved
      // along the track until that unit's near end meets this unit's far
      // end.
      const int32_t next = u + step;
      // A unit whose only guide was the anchor also comes here. Either way a guided unit must
      // follow, so a last unit that needs carrying cannot be placed.
      if (next < 0 || next >= units) return -1;
      const SpineUnit* nextUnit = SpineUnitOf(w.Path, next);
      if (nextUnit->NumberOfGuidedAxles <= 0) return -1;
      const double pivot = nextUnit->GuidedAxlePivotOffset[0];
      // The first guess is the distance to the next guide if both units stood in one straight
      // line.
      double reach = k + pivot;
      bool fitted = false;
      for (int32_t tries = 0; tries < kCarriedTries && !fitted; ++tries) {
        sPLineVertex* v1 = nullptr;
        sPoint q1;
        double b1 = 0;
        FindBogieOnTrack(t, &a, reach, 0, &v1, &q1, &b1);
        if (!v1) return -1;
        // Each try places the next unit and all units after it again, anchored at that unit's
        // first guide, and so writes the near end that is compared below.
        if (PlaceFrom(w, next, v1, q1, pivot) != 1) return -1;
        const double diff = Distance2D(&locations[farIndex].Point, &a) - k;
        // A third of the error is taken off each time: with k = 10 and a gap of 10.3, the reach
        // shrinks by 0.1. The fit is judged on the error before this correction, so an accepted
        // try leaves the later units where it placed them.
        reach -= diff / 3;
        fitted = std::fabs(diff) <= fit;
      }
      if (!fitted) return -1;
      theta = CalcAngle(&a, &locations[farIndex].Point);
      const sPoint far = Along(a, k, theta);
      locations[nearIndex].Point = Along(far, -unit->RearCouplingOffset, theta);
      locations[u].Angle = w.Reverse ? modAngle(theta + kPi) : theta;
      // The accepted try has already placed the rest of the vehicle, so the loop must not go on to
      // the next unit.
      return status;
    }
    // theta runs from the near end to the far end. In reverse that is rear to front, and the half
    // turn makes the stored angle run from front to rear in both directions.
    locations[u].Angle = w.Reverse ? modAngle(theta + kPi) : theta;
  }
  return status;
}

}  // namespace

// Finds the bearing of a bogie whose pivot is already known, from the chord between two track
// points `spacing` apart. Without a centre the new pivot is the middle of that chord; with one it
// is the chord's point at `distance` from the centre, and misfit tells how far that lies from the
// middle. Returns -1 when the track runs out.
int32_t GetBogieBearing(const sPoint* centre, double distance, double spacing, sPLineVertex* from,
                        const sPoint* pivot, sPoint* outPivot, double* misfit, double* bearing) {
  *misfit = 0;
  if (!from || !pivot) return -1;
  if (spacing == 0) {
    // A single axle takes the bearing of the track segment that ends at `from`, and the first
    // vertex has no such segment.
    if (!from->Previous) return -1;
    *bearing = CalcAngle(&from->Previous->Point, &from->Point);
    *outPivot = *pivot;
    return 1;
  }
  sPLineVertex* v1 = nullptr;
  sPLineVertex* v2 = nullptr;
  sPoint w1, w2;
  FindTrackPointBehind(from, pivot, spacing / 2, &v1, &w1, nullptr);
  if (!v1) return -1;
  // The second wheelset is searched from the first over the full spacing, not from the pivot, so
  // that the chord has the bogie's true length.
  FindTrackPointAhead(v1, &w1, spacing, &v2, &w2);
  if (!v2) return -1;
  *bearing = CalcAngle(&w2, &w1);
  if (!centre) {
    *outPivot = Along(w2, spacing / 2, *bearing);
    return 1;
  }
  if (!ChordPoint(w2, w1, *centre, distance, outPivot)) return -1;
  *misfit = std::fabs(Distance2D(&w1, outPivot) - spacing / 2);
  return 1;
}

// Finds a guide at `distance` from the centre. The first search puts the pivot on the track
// itself; for a bogie, each pass then moves it to the chord between its wheelsets, still at that
// distance. The return value is 1 even on failure: callers must test *outVertex for null.
int32_t FindBogieOnTrack(sPLineVertex* from, const sPoint* centre, double distance, double spacing,
                         sPLineVertex** outVertex, sPoint* outPivot, double* outBearing, int32_t* passes) {
  if (passes) *passes = 0;
  sPLineVertex* v = nullptr;
  sPoint q;
  double bearing = 0;
  FindTrackPointBehind(from, centre, distance, &v, &q, &bearing);
  *outVertex = v;
  *outPivot = q;
  *outBearing = bearing;
  if (!v || spacing == 0) return 1;
  double limit = spacing;
  for (int32_t pass = 1; pass <= kBogiePasses; ++pass) {
    if (passes) *passes = pass;
    sPLineVertex* v1 = nullptr;
    sPLineVertex* v2 = nullptr;
    sPoint w1{}, w2{};
    FindTrackPointBehind(v, &q, spacing / 2, &v1, &w1, nullptr);
    if (v1) FindTrackPointAhead(v1, &w1, spacing, &v2, &w2);
    if (!v1 || !v2 || !ChordPoint(w2, w1, *centre, distance, &q)) {
      *outVertex = nullptr;
      return 1;
    }
    const double m = std::fabs(Distance2D(&w1, &q) - spacing / 2);
    *outPivot = q;
    *outBearing = CalcAngle(&w2, &w1);
    // The pass continues only while the pivot's offset from the chord's middle shrinks at least
    // tenfold. With a spacing of 2000, offsets of 5 and then 0.04 go on, while a following 0.01
    // exceeds the limit of 0.004 and stops. The results of that last pass are kept, as they are
    // stored before the test.
    if (m == 0 || m > limit) break;
    limit = m / 10;
  }
  return 1;
}

// Stores the bearing as an absolute angle, because the unit's own angle is not yet known when
// PlaceFrom calls this; GuidedSectionSteps makes it relative later. A unit number out of range is
// ignored and still gives 1.
int32_t SetBogieAngle(int32_t reverse, PathPoint* point, int32_t unitIndex, double bearing, int32_t rearFlag) {
  if (!point || unitIndex < 0 || unitIndex >= PathPointUnitCount(point)) return 1;
  UnitLocation& location = UnitLocationsOf(point)[unitIndex];
  const double value = reverse ? bearing : modAngle(bearing + kPi);
  (rearFlag ? location.RearBogieAngle : location.FrontBogieAngle) = value;
  return 1;
}

// Lists for each unit the guides that place it, with offsets measured from the end the walk
// reaches first: the front when driving forwards, the rear coupling in reverse. Returns -1 when a
// unit collects too many.
int32_t BuildGuidedAxleTable(PathHeader* path, int32_t reverse) {
  const int32_t units = UnitCountOf(path);
  // All counts are cleared before any guide is entered, since a guide can be entered in a
  // neighbouring unit.
  for (int32_t i = 0; i < units; ++i) SpineUnitOf(path, i)->NumberOfGuidedAxles = 0;
  bool tooMany = false;
  for (int32_t i = 0; i < units; ++i) {
    const SpineUnit* unit = SpineUnitOf(path, i);
    struct Guide {
      int32_t Classification;
      double Offset;
      double Range;
      int32_t RearFlag;
    };
    for (const Guide& g : {Guide{unit->AxleClassificationFront, unit->FrontGuidOffset, unit->FrontGuidRange, 0},
                           Guide{unit->AxleClassificationRear, unit->RearGuidOffset, unit->RearGuidRange, 1}}) {
      if (g.Classification != kGuided) continue;
      int32_t owner = i;
      double pivot = g.Offset;
      if (!reverse) {
        // A guide right on the coupling serves the unit ahead, which is placed earlier. If unit 0
        // is 12 long and unit 1 has a guide at offset 0, the guide is entered in unit 0 at 12,
        // while its unit number stays 1 so that the bearing reaches the right bogie.
        if (g.Offset == 0 && i > 0) {
          owner = i - 1;
          pivot = SpineUnitOf(path, i - 1)->RearCouplingOffset;
        }
      } else {
        // In reverse a guide at 9 on a unit of length 12 gets 3. One at 12 gets 0, lies on the
        // coupling and goes to unit i + 1, the one placed before it in this direction.
        pivot = unit->RearCouplingOffset - g.Offset;
        if (pivot == 0 && i < units - 1) {
          owner = i + 1;
          pivot = SpineUnitOf(path, i + 1)->RearCouplingOffset;
        }
      }
      SpineUnit* target = SpineUnitOf(path, owner);
      // The count rises even when there is no room, but nothing is written beyond the arrays.
      const int32_t n = target->NumberOfGuidedAxles++;
      if (n >= kSpineGuidedAxles) {
        tooMany = true;
        continue;
      }
      target->GuidedAxlePivotOffset[n] = pivot;
      target->GuidedAxleGuidRange[n] = g.Range;
      target->GuidedAxleUnitNumber[n] = i;
      target->GuidedAxleRearFlag[n] = g.RearFlag;
    }
  }
  for (int32_t i = 0; i < units; ++i) {
    SpineUnit* unit = SpineUnitOf(path, i);
    if (unit->NumberOfGuidedAxles > kMaxGuidedEntries) tooMany = true;
    // PlaceFrom compares only entry 0 with the anchor and searches the second guide from the
    // first, so offsets must ascend. In reverse, guides at 2 and 8 on a unit of length 12 are
    // entered as 10 and 4 and are swapped here. The four arrays describe the same guides and must
    // be swapped together.
    if (unit->NumberOfGuidedAxles == 2 && unit->GuidedAxlePivotOffset[0] > unit->GuidedAxlePivotOffset[1]) {
      std::swap(unit->GuidedAxlePivotOffset[0], unit->GuidedAxlePivotOffset[1]);
      std::swap(unit->GuidedAxleGuidRange[0], unit->GuidedAxleGuidRange[1]);
      std::swap(unit->GuidedAxleUnitNumber[0], unit->GuidedAxleUnitNumber[1]);
      std::swap(unit->GuidedAxleRearFlag[0], unit->GuidedAxleRearFlag[1]);
    }
  }
  return tooMany ? -1 : 1;
}

// Places the units from unitIndex to the end of the walk, with the anchor lying anchorOffset from
// that unit's near end. The table must have been built for the same direction. *misfit is raised
// but not reset here, so the caller must set it beforehand.
int32_t GuidedPlaceUnits(PathHeader* path, int32_t reverse, PathPoint* point, int32_t unitIndex, sPLineVertex* vertex,
                         const sPoint* anchor, double anchorOffset, double* misfit) {
  if (!path || !point || !vertex || !anchor || !misfit) return -1;
  if (unitIndex < 0 || unitIndex >= UnitCountOf(path)) return -1;
  if (SpineUnitOf(path, unitIndex)->NumberOfGuidedAxles <= 0) return -1;
  const Walk walk{path, reverse, point, misfit};
  return PlaceFrom(walk, unitIndex, vertex, *anchor, anchorOffset);
}

namespace {

// true when the vehicle can be placed at a track vertex after r.
bool StandsFurtherOn(PathHeader* path, int32_t reverse, PathPoint* point, int32_t guideUnit, sPLineVertex* r,
                     double anchorOffset) {
  // A misfit of its own keeps these trials out of the drive's result.
  double misfit = 0;
  for (sPLineVertex* s = r->Next; s && s->Next; s = s->Next)
    if (GuidedPlaceUnits(path, reverse, point, guideUnit, s, &s->Point, anchorOffset, &misfit) == 1) return true;
  return false;
}

int32_t CountVertices(const sPLine& line) {
  int32_t n = 0;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) ++n;
  return n;
}

}  // namespace

// Makes a placed point part of the path and returns in *placed the point that now holds the
// position. This can be the path's first point instead of `point`, so the caller must go on with
// *placed.
int32_t AcceptTrackPoint(PathHeader* path, PathSection* section, PathPoint* point, int32_t direction, bool first,
                         PathPoint** placed) {
  PathPoint* start = FirstPoint(path);
  if (first && section->StartPoint == start && start != point) {
    // The path begins here: its first point takes the new position.
    const size_t header = sizeof(StructHeader);
    // The header is left out so that the first point keeps its own place in the list. The size
    // comes from `point`, so both points must have the same layout and number of units.
    std::memcpy(reinterpret_cast<char*>(start) + header, reinterpret_cast<const char*>(point) + header,
                static_cast<size_t>(HeaderOf(point)->Size) - header);
    start->Section = nullptr;
    start->DistanceFromStartofPathInDU = 0;
    start->StepLengthInDU = 0;
    // The copied point goes with the others after the first, which leaves the path with this one
    // position.
    DropPointsAfter(path, start);
    *placed = start;
    return 1;
  }
  PathPoint* previous = PreviousPoint(point);
  const double step = previous ? Distance2D(&point->Location[direction], &previous->Location[direction]) : 0;
  point->StepLengthInDU = step;
  point->DistanceFromStartofPathInDU = (previous ? previous->DistanceFromStartofPathInDU : 0) + step;
  section->TotalLengthInDU += step;
  section->RequestedPoint = point->Location[direction];
  *placed = point;
  return 1;
}

// Tests the joints from the rear to the front and stops at the first one bent too far, flagging
// the point. A single unit has no joint and passes.
bool CheckArticulation(PathHeader* path, PathPoint* point, PathModel* model) {
  const int32_t units = UnitCountOf(path);
  const UnitLocation* locations = UnitLocationsOf(point);
  for (int32_t i = units - 1; i >= 1; --i) {
    // The difference is folded because angles can lie on either side of half a turn: 3.1 and -3.1
    // differ by 6.2, which folds to about -0.08.
    if (std::fabs(modAngle(locations[i - 1].Angle - locations[i].Angle)) > UnitsMaxArticulationAngle(path, model, i, 0)) {
      point->StatusFlags |= kPointOverArticulated;
      return false;
    }
  }
  return true;
}

// Drives the section's vertex list and returns 1 when the drive ends normally, is cancelled or has
// nothing to do. It returns -1 when the guide table is refused, no point can be had, a joint bends
// too far, or the vehicle stops where it could stand again further on.
int32_t GuidedSectionSteps(PathHeader* path, PathSection* section, double* misfit, int32_t progress) {
  if (!path) return 1;
  if (!section) section = LastSection(path);
  if (!section || !section->StartPoint || !section->ControllingPLine.FirstVertex) return 1;
  double ownMisfit = 0;
  if (!misfit) misfit = &ownMisfit;
  const int32_t direction = section->Direction == kReverse ? kReverse : kForwards;
  const int32_t reverse = direction == kReverse ? 1 : 0;
  const PathModel* startModel = section->StartPoint->Model;
  const CalculatedModelMode* mode = startModel ? startModel->Modes[direction] : nullptr;
  const double a = mode ? mode->PathLocationPointLength * std::cos(mode->PathLocationPointXYAngle) : 0;
  const int32_t units = UnitCountOf(path);
  if (units == 0) return 1;
  if (BuildGuidedAxleTable(path, reverse) != 1) return -1;
  const int32_t guideUnit = reverse ? units - 1 : 0;
  // The walk starts at the rear in reverse, so the offset is counted from there: with a = 3 on a
  // last unit of length 12 it is 9.
  const double anchorOffset = reverse ? SpineUnitOf(path, units - 1)->RearCouplingOffset - a : a;

  DrivePleaseWait indicator(progress != 0, CountVertices(section->ControllingPLine));
  int32_t status = 1;
  int32_t counter = 0;
  bool placedAny = false;
  for (sPLineVertex* r = section->ControllingPLine.FirstVertex; r && r->Next && status == 1; r = r->Next) {
    // Cancelling leaves the status at 1 and keeps the points placed so far.
    if (indicator.Cancelling()) break;
    indicator.Count(++counter);
    PathPoint* point = GetFreePathPointWithCutIns(path, section);
    if (!point) return -1;
    UnitLocation* locations = UnitLocationsOf(point);
    locations[0].Point = r->Point;
    CalculateSpinePointsFromAngles(path, point, 1);
    point->Location[direction] = r->Point;
    if (GuidedPlaceUnits(path, reverse, point, guideUnit, r, &r->Point, anchorOffset, misfit) != 1) {
      // Where the vehicle cannot stand at the start of the track the drive
      // begins later. After the first point the drive ends: at the end of
      // the track, where the front guides run out of track, that is the end
      // of the drive; where the vehicle could stand again further on, the
      // track was not driven to its end, which is a failure.
      if (placedAny) {
        // This must come before the drop below, as the trials are made in the same point.
        if (StandsFurtherOn(path, reverse, point, guideUnit, r, anchorOffset)) status = -1;
        DropPointsAfter(path, PreviousPoint(point));
        break;
      }
      DropPointsAfter(path, PreviousPoint(point));
      continue;
    }
    for (int32_t i = 0; i < units; ++i) {
      // Needs the final unit angles, so it follows the placing, and it may run only once per
      // point: a second run would subtract the unit's angle again.
      locations[i].FrontBogieAngle = modAngle(locations[i].FrontBogieAngle - locations[i].Angle);
      locations[i].RearBogieAngle = modAngle(locations[i].RearBogieAngle - locations[i].Angle);
    }
    // The path line runs through the guide point as the units now stand: a
    // bogie's pivot lies on the chord between its wheelsets, off the track
    // sample on a curve, and every step is measured from there.
    CalculatePathPointLocations(point);
    PathPoint* placed = nullptr;
    AcceptTrackPoint(path, section, point, direction, !placedAny, &placed);
    placedAny = true;
    // The point that fails stays in the path with its flag, and the status ends the loop.
    if (!CheckArticulation(path, placed, placed->Model)) status = -1;
  }
  // Sets the requested point to the last position that remains in the path, including after a
  // rejected point was dropped.
  if (PathPoint* last = LastPoint(path)) section->RequestedPoint = last->Location[direction];
  return status;
}

namespace {

int32_t GuidedStepping(PathHeader* path, PathSection* section, int32_t) {
  double misfit = 0;
  return GuidedSectionSteps(path, section, &misfit, 0);
}

}  // namespace

void RegisterGuidedStepping() { RegisterSectionStepping(kCommandGuided, GuidedStepping); }

// Sets the offset type of the path's last model for this section. A model that began with another
// section is not changed; the section gets a new one, so earlier sections keep their settings.
// Nothing happens when the type is already set.
int32_t UseSectionOffsetType(PathHeader* path, PathSection* section, int32_t direction, int32_t type) {
  PathModel* model = path ? LastModel(path) : nullptr;
  if (!model || !section) return 1;
  PathModel copy{};
  CopyModelSettings(&copy, model);
  copy.UnitOffset[direction].PathUnitOffsetType = type;
  if (CompareModelSettings(&copy, model) == 1) return 1;
  if (model->FirstSection != section) {
    PathModel* added = CreatePathModel(path, model);
    if (!added) return -1;
    added->FirstSection = section;
    section->Model = added;
    model = added;
  }
  CopyModelSettings(model, &copy);
  // The calculated values depend on the settings just copied and must follow them.
  CalculateModelValues(path, model);
  return 1;
}

int32_t GuidedPointList(PathHeader** pathRef, void* context, FollowPts* first, FollowPts* last, sPoint* pickPoint) {
  if (!pathRef || !first || !last || (!*pathRef && !context)) return 1;
  // The drive starts at the end nearer the pick point; at equal distances it runs from last to
  // first. Without a pick point it starts at the first node.
  const bool reversed = pickPoint && Distance2D(pickPoint, &first->Point) >= Distance2D(pickPoint, &last->Point);
  const bool reverseSetting = Settings && Settings->ActiveSystemSettings.GuidedDirection == 3;
  if (!*pathRef) {
    const int32_t made = CallSlot<slot::CreatePathInDrawing, int32_t>(
        pathRef, static_cast<const VehicleSelection*>(context), int32_t{0}, int32_t{0}, int32_t{1});
    if (made != 1) return made;
    PathHeader* created = *pathRef;
    if (!created) return -1;
    // The new vehicle stands at the start node along the line's tangent.
    const FollowPts* start = reversed ? last : first;
    const FollowPts* next = reversed ? PreviousFollowPts(last) : NextFollowPts(first);
    double heading = 0;
    if (next) {
      heading = CalcAngle(&start->Point, &next->Point);
      // A bulge is the tangent of a quarter of the arc's angle, so 2 atan(bulge) is the angle
      // between chord and end tangent. For a bulge of 1 from (0,0) to (10,0) the chord's angle is
      // 0 and the heading -pi/2. The bulge belongs to the node where the segment begins, so a
      // reversed drive reads it from the other node and adds it.
      heading = reversed ? heading + 2 * std::atan(next->Bulge) : heading - 2 * std::atan(start->Bulge);
    }
    // Unit angles run from front to rear, hence the half turn for a vehicle that drives forwards.
    heading = modAngle(reverseSetting ? heading : heading + kPi);
    for (int32_t i = 0; i < UnitCountOf(created); ++i) PathCommand(created, '>', i, heading, 0, 0, 0, nullptr);
    PathCommand(created, '<', reverseSetting ? 1 : 0, 0, start->Point.x, start->Point.y, start->Point.z, nullptr);
  }
  PathHeader* path = *pathRef;
  const SpineVehicle* vehicle = path->SpineVehicle;
  // Only guided vehicles run on a track.
  if (!vehicle || !(vehicle->SpineVehicleCapability & (0x04 | 0x08))) return -1;
  const int32_t direction = reverseSetting ? kReverse : kForwards;
  PathCommand(path, 'Z', direction, 0, 0, 0, 0, nullptr);
  PathSection* section = LastSection(path);
  if (!section || !((section->StatusFlags & kSectionFresh) || section->Command == kCommandNone))
    section = CreatePathSection(path, nullptr, nullptr);
  if (!section) return -1;
  section->Direction = direction;
  section->Command = kCommandGuided;
  // This also clears kSectionFresh, and with the command set a later call will not take this
  // section for an unused one.
  section->StatusFlags = 0;
  UseSectionOffsetType(path, section, direction, direction == kReverse ? 24 : 14);
  // The vertex list must exist before the steps below, which otherwise return 1 without placing a
  // point.
  CreateSectionVertexListUsingFollowPts(path, direction, reversed ? 1 : 0, first, last, 10.0);
  double misfit = 0;
  const int32_t status = GuidedSectionSteps(path, section, &misfit, 1);
  // The status text and the drawing are updated even when the drive failed, so the points reached
  // are kept there.
  SetPathStatusText(path, 0);
  CallSlot<slot::WritePathToDrawing, int32_t>(path, int32_t{1});
  return status;
}

int32_t GetDefaultSafetyReportOffsets(PathHeader*, SafetyReportOffsets* offsets) {
  if (!offsets) return 1;
  offsets->NoseOffset = offsets->TailOffset = offsets->CabinOffset = offsets->WingOffset = offsets->WingTipOffset =
      kDefaultSafetyOffset;
  return 1;
}

// Returns a string literal, which the caller must not free. Kinds without a row, such as -14 to
// -20, give "Unknown".
const char16_t* GetShapeGroupTypeName(int32_t kind) {
  struct Row {
    int32_t Kind;
    const char16_t* Name;
  };
  static constexpr Row kNames[] = {
      {0, u"N/A"},
      {-1, u"SG_TYPE_Unspecified"},
      {-2, u"SG_TYPE_Body"},
      {-3, u"SG_TYPE_Chassis"},
      {-4, u"SG_TYPE_Elevation"},
      {-5, u"SG_TYPE_Load"},
      {-6, u"SG_TYPE_JetExhaustTemperature"},
      {-7, u"SG_TYPE_JetExhaustVelocity"},
      {-8, u"SG_TYPE_Noise"},
      {-9, u"SG_TYPE_Visibility"},
      {-10, u"SG_TYPE_Annotation"},
      {-11, u"SG_TYPE_Pantograph"},
      {-12, u"SG_TYPE_Servicing"},
      {-13, u"SG_TYPE_DetailedBody"},
      {-21, u"SG_TYPE_UserDefined1"},
      {-22, u"SG_TYPE_UserDefined2"},
      {-23, u"SG_TYPE_UserDefined3"},
  };
  static_assert(std::size(kNames) == 17);
  for (const Row& row : kNames)
    if (row.Kind == kind) return row.Name;
  return u"Unknown";
}

// Builds the listing as text without printing it: a frame, the vehicle's name, then one line for
// each subreport under its report. A null path gives an empty list.
std::vector<std::u16string> DebugPathLines(const PathHeader* path) {
  std::vector<std::u16string> lines;
  if (!path) return lines;
  lines.push_back(std::u16string(36, u'V'));
  std::u16string head = u"Debug Dump of path ";
  head += path->SpineVehicle ? std::u16string(path->SpineVehicle->VehicleName) : std::u16string(u"<No Spine Vehicle>");
  head += u" at location " + DecimalText(path->HostData.ID);
  lines.push_back(head);
  for (void* item = path->MainReports.Head; item; item = HeaderOf(item)->Next) {
    lines.push_back(u"New Report");
    for (void* sub = static_cast<MainReport*>(item)->SubReports.Head; sub; sub = HeaderOf(sub)->Next) {
      const auto* header = static_cast<const SubReport_Header*>(sub);
      lines.push_back(DecimalText(HeaderOf(sub)->StructID) + u", " + DecimalText(header->ShapeGroupTypeID) + u" <" +
                      GetShapeGroupTypeName(header->ShapeGroupTypeID) + u">");
    }
  }
  lines.push_back(std::u16string(36, u'^'));
  return lines;
}

int32_t DebugPath(PathHeader* path) {
  if (!path) return -1;
  for (const std::u16string& line : DebugPathLines(path)) debugPrintf(line.c_str());
  return 1;
}
