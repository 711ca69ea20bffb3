// Critical points and turn radii: the points of a unit's wheels and body
// farthest from and nearest to its centre of turn, and from them the radii a
// vehicle turns with (the outer wheel radius is kerb to kerb, the outer body
// radius wall to wall).
#include "drv/DRV_CriticalPoints.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "drv/DRV_PATH.h"
#include "drv/DRV_SPINEVH.h"
#include "drv/DRV_ShapeOutlines.h"
#include "lib_geom.h"

namespace {

// The cleared outer value lies below any squared distance and the inner one above practical ones,
// so the first finite point becomes both outermost and innermost. A value still negative also
// tells ReadRadii that no point arrived.
constexpr double kClearedOuter = -1e38;
constexpr double kClearedInner = 1e38;
constexpr int32_t kSelfSteering = 1;
// Axle slots are used from 1, so the last usable index is one less than the slot count. Loops cap
// the unit's stored axle count with it.
constexpr int32_t kMostAxles = kSpineAxleSlots - 1;
// A unit driving straight turns as if by 0.1 degree.
constexpr double kStraightAheadTurn = 0.0017453292519943296;

// The direction from a circle's centre S towards the centre of turn (which
// lies below it); false when the two coincide.
bool TowardsCentre(const CriticalPointsPass& pass, const sPoint& s, double* theta) {
  // The arccosine gives the slope as 0 to 90 degrees, and the side the centre lies on decides the
  // quadrant. From (0, 0), a centre at (3, -4) gives -53.1 degrees and one at (-3, -4) gives 180 +
  // 53.1 = 233.1 degrees.
  const double c = Distance2D(&s, &pass.Centre);
  if (c == 0) return false;
  const double x0 = pass.Centre.x;
  double angle = std::acos(std::fabs(x0 - s.x) / c);
  angle = x0 <= s.x ? angle + kPi : -angle;
  *theta = FullTurnAngle(angle);
  return true;
}

// Passes the elements of an outline walk on to the tests below, all into one pass. It holds the
// pass by reference, so the pass must outlive it. The two empty callbacks leave the record as it
// is.
class CriticalSink final : public ShapeOutlineSink {
 public:
  explicit CriticalSink(CriticalPointsPass& pass) : pass_(pass) {}
  void OutlineVertex(bool first, const sPoint& point) override { AddOutlineVertexCriticalPoint(pass_, first, point); }
  void Circle(const sPoint& centre, double radius) override { AddCircleCriticalPoints(pass_, centre, radius); }
  void Arc(const sPoint& centre, double radius, double start, double end) override {
    AddArcCriticalPoints(pass_, centre, radius, start, end);
  }
  void NoOutline() override {}
  void Nowhere() override {}

 private:
  CriticalPointsPass& pass_;
};

// The two wheels of an axle that turns about a point Q square to the line
// through Q at the angle beta.
void AddTurnedWheels(CriticalPointsPass& pass, const SpineAxle& axle, const sPoint& q, double beta) {
  const double track = axle.Track;
  const double tyre = axle.TyreWidth;
  // A self-steering wheel counts as a circle as wide as its tyre, set in so that its outer side
  // still reaches half the track: with track 2.5 and tyre 0.3, centre 1.1 and radius 0.15 reach
  // 1.25. Other wheels count by their outer edge point alone.
  if (axle.Flags & kSelfSteering) {
    for (double side : {kHalfPi, -kHalfPi})
      AddCircleCriticalPoints(pass, PointOnCircle(q, track / 2 - tyre / 2, beta + side), tyre / 2);
  } else {
    for (double side : {kHalfPi, -kHalfPi}) AddCriticalPoint(pass, PointOnCircle(q, track / 2, beta + side));
  }
}

// The radii of one walk: -1 where undefined.
void ReadRadii(const CriticalPoints& record, bool stoppedEarly, double* outer, double* inner) {
  // A record to which nothing was added defines no radius.
  const bool added = record.OuterDistanceSqrd >= 0;
  if (outer) *outer = added ? std::sqrt(record.OuterDistanceSqrd) : -1;
  // The inner radius needs more than the outer: a walk that stopped early has not placed all
  // units, and a centre within the width leaves no inner edge. The outer radius is still given in
  // both cases.
  if (inner)
    *inner = added && !stoppedEarly && record.InnerDistanceSqrd >= 0 && !record.CentreWithinWidth
                 ? std::sqrt(record.InnerDistanceSqrd)
                 : -1;
}

}  // namespace

int32_t ClearCriticalPoints(CriticalPoints* record) {
  if (!record) return -1;
  *record = CriticalPoints{};
  record->OuterDistanceSqrd = kClearedOuter;
  record->InnerDistanceSqrd = kClearedInner;
  return 1;
}

void AddCriticalPoint(CriticalPointsPass& pass, const sPoint& point) {
  // A NaN would merely lose both comparisons, but an infinite point would take the outer place and
  // no later point could displace it.
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return;
  CriticalPoints& record = *pass.Record;
  const double d2 = Distance2DSQRD(&point, &pass.Centre);
  // Ties keep the first point.
  if (d2 > record.OuterDistanceSqrd) {
    record.OuterDistanceSqrd = d2;
    // The distance uses the signed y, while the stored point loses the sign, so the distance
    // cannot be worked out again from the point. About (0, -10), the point (2, -1) gives 85 but is
    // stored as (2, 1), which would give 125.
    record.OuterPoint = {point.x, std::fabs(point.y), point.z};
  }
  if (d2 < record.InnerDistanceSqrd) {
    record.InnerDistanceSqrd = d2;
    record.InnerPoint = {point.x, std::fabs(point.y), point.z};
  }
  // This looks only at y, not at distance or x, and once set it stays set for the record. With the
  // centre at y = -1, a point at y = -1.25 sets it.
  if (!record.CentreWithinWidth && fsign(point.y) == fsign(pass.Centre.y) &&
      std::fabs(point.y) >= std::fabs(pass.Centre.y))
    record.CentreWithinWidth = 1;
}

void AddOutlineVertexCriticalPoint(CriticalPointsPass& pass, bool firstVertex, const sPoint& point) {
  AddCriticalPoint(pass, point);
  // An edge comes nearest to the centre where it crosses the centre's line.
  const sPoint& previous = pass.Previous;
  const double x0 = pass.Centre.x;
  // The comparisons are strict because a vertex exactly on the line has already been added as a
  // vertex. They also leave out an edge parallel to the line, whose slope would divide by zero.
  if (!firstVertex && point.x != previous.x &&
      ((previous.x < x0 && x0 < point.x) || (point.x < x0 && x0 < previous.x))) {
    // About (0, -10), the edge from (-2, -1) to (2, -1) has both ends 9.22 away, but its crossing
    // (0, -1) is only 9 away. Testing the vertices alone would give too large an inner radius.
    const double y = point.y - (point.y - previous.y) / (point.x - previous.x) * (point.x - x0);
    AddCriticalPoint(pass, {x0, y, 0});
  }
  pass.Previous = point;
}

void AddCircleCriticalPoints(CriticalPointsPass& pass, const sPoint& centre, double radius) {
  double theta = 0;
  if (!TowardsCentre(pass, centre, &theta)) return;
  // The nearest and farthest points of a circle lie on the line through both centres; the negative
  // radius gives the opposite one. A circle of radius 0.5 whose centre is 10 away yields 9.5 and
  // 10.5.
  AddCriticalPoint(pass, PointOnCircle(centre, radius, theta));
  AddCriticalPoint(pass, PointOnCircle(centre, -radius, theta));
}

void AddArcCriticalPoints(CriticalPointsPass& pass, const sPoint& centre, double radius, double startAngle,
                          double endAngle) {
  double theta = 0;
  if (!TowardsCentre(pass, centre, &theta)) return;
  const double a1 = FullTurnAngle(startAngle);
  const double a2 = FullTurnAngle(endAngle);
  double away = theta - kPi;
  if (away < 0) away += kTwoPi;
  // Each of the two extreme directions counts only where the arc covers it; otherwise the arc's
  // ends bound the distance. With radius 1 about (0, 0), from 45 to 135 degrees, and the centre of
  // turn at (0, -10), the far point (0, 1) is on the arc at 11, while the near side comes from the
  // ends at 10.73. Adding the ends twice changes nothing, as ties keep the first point.
  for (double angle : {theta, away}) {
    if (ArcHolds(a1, a2, angle)) {
      AddCriticalPoint(pass, PointOnCircle(centre, radius, angle));
    } else {
      AddCriticalPoint(pass, PointOnCircle(centre, radius, a1));
      AddCriticalPoint(pass, PointOnCircle(centre, radius, a2));
    }
  }
}

void AddArcSegmentCriticalPoints(CriticalPointsPass& pass, const sPoint& position, double radius, double width,
                                 double direction, double includedAngle) {
  // The segment is not tested directly: the walker breaks it into elements, which come back
  // through the sink into this same pass.
  CriticalSink sink(pass);
  WalkArcSegmentOutline(position, radius, width, direction, includedAngle, sink);
}

void AddAxleCriticalPoints(const SpineUnit& unit, const SpineAxle& axle, int32_t groupKind, double pivotOffset,
                           int32_t bodies, CriticalPointsPass& pass) {
  // This must come before the switch, so that an axle left out adds nothing whatever its group
  // kind. The bodies argument takes part in that decision.
  if (RaisedAxleLeftOut(unit, axle, bodies)) return;
  const double xa = axle.Offset.x;
  const double track = axle.Track;
  const double tyre = axle.TyreWidth;
  const double x0 = pass.Centre.x;
  switch (groupKind) {
    case -23:
    case -29:
      // Fixed wheels of these two kinds add their outer edges only; self-steering ones fall
      // through to the tyre circles of kind -21, which uses circles without looking at the flag.
      if (!(axle.Flags & kSelfSteering)) {
        AddCriticalPoint(pass, {xa, track / 2, 0});
        AddCriticalPoint(pass, {xa, -track / 2, 0});
        return;
      }
      [[fallthrough]];
    case -21: {
      const double y = track / 2 - tyre / 2;
      AddCircleCriticalPoints(pass, {xa, y, 0}, tyre / 2);
      AddCircleCriticalPoints(pass, {xa, -y, 0}, tyre / 2);
      return;
    }
    case -22:
    case -26: {
      const sPoint pivot{pivotOffset, 0, 0};
      const double dp = Distance2D(&pivot, &pass.Centre);
      // With the centre of turn on the pivot the group has no direction to turn to, and the
      // division below would be by zero, so the axle adds nothing.
      if (dp == 0) return;
      // The turn that points the group's cross line at the centre. With the pivot at 0 and the
      // centre at (3, -4), dp is 5 and beta 36.9 degrees, and the line square to it, at -53.1
      // degrees, runs through the centre. The axle's distance from the pivot is then laid off
      // along beta.
      const double beta = std::asin(std::fabs(x0 - pivotOffset) / dp);
      AddTurnedWheels(pass, axle, PointOnCircle(pivot, xa - pivotOffset, beta), beta);
      return;
    }
    // One circle across the whole track, centred on the axis, covers the outer wheel edges at
    // whatever angle the axle stands.
    case -30: AddCircleCriticalPoints(pass, {xa, 0, 0}, track / 2); return;
    case -31: {
      // Pendel axles are placed about their reference point on the datum
      // line (x = 0), half their sub-axle spread off the axis, whatever the
      // axle's own x.
      double spread = 0;
      // There is one spacing fewer than sub-axles, held from index 1: three sub-axles spaced 1.5
      // and 1.5 give a spread of 3 and a reference point at y = 1.5. A single sub-axle gives no
      // spread.
      for (int32_t i = 1; i < axle.TotalSubaxles && i < kSpineSubaxleSlots; ++i) spread += axle.SubaxleSpacing[i];
      const sPoint reference{0, spread / 2, 0};
      const double d0 = Distance2D(&reference, &pass.Centre);
      if (d0 == 0) return;
      AddTurnedWheels(pass, axle, reference, std::asin(std::fabs(x0) / d0));
      return;
    }
    default: return;  // drawbars (-25, -32) and turning undercarriages (-33) add no wheels
  }
}

int32_t AddShapeGroupCriticalPoints(LibraryFileDetails* library, const SpineUnit& unit, double scale,
                                    ObjectMapEntry* groupEntry, CriticalPointsPass& pass) {
  pass.Previous = {0, 0, 0};
  CriticalSink sink(pass);
  // Elements go into the record as they are walked, so those added before a failing shape stay
  // there when the status is an error.
  return WalkShapeGroupOutlines(library, unit, scale, groupEntry, sink);
}

int32_t AddUnitBodiesCriticalPoints(LibraryFileDetails* library, SpineUnit& unit, double scale, int32_t allGroups,
                                    CriticalPointsPass& pass) {
  ForEachBodyShapeGroup(library, GetSpineUnitsOMEntry(library, &unit), allGroups, [&](ObjectMapEntry* group) {
    // The group's status is dropped, so a shape that cannot be placed ends its own group but not
    // the other groups, and the result is still 1.
    AddShapeGroupCriticalPoints(library, unit, scale, group, pass);
    return true;
  });
  return 1;
}

namespace {

void AddWheels(SpineUnit& unit, CriticalPointsPass& pass, int32_t bodies) {
  // Front and rear groups are walked alike, each with its own kind and pivot, which decide how the
  // axle's wheels are placed.
  for (int32_t k = 1; k <= std::min(unit.TotalAxlesFront, kMostAxles); ++k)
    AddAxleCriticalPoints(unit, unit.FrontAxles[k], unit.AxleTypeFront, unit.FrontAxlePivotOffset, bodies, pass);
  for (int32_t k = 1; k <= std::min(unit.TotalAxlesRear, kMostAxles); ++k)
    AddAxleCriticalPoints(unit, unit.RearAxles[k], unit.AxleTypeRear, unit.RearAxlePivotOffset, bodies, pass);
}

void AddBodies(LibraryFileDetails* library, SpineUnit& unit, double scale, int32_t allGroups,
               CriticalPointsPass& pass) {
  AddUnitBodiesCriticalPoints(library, unit, scale, allGroups, pass);
  // The two coupling points lie on the axis, so even a unit without any body outline adds points
  // here.
  AddCriticalPoint(pass, {0, 0, 0});
  AddCriticalPoint(pass, {unit.RearCouplingOffset, 0, 0});
}

}  // namespace

int32_t TurnRadiiAlongUnits(LibraryFileDetails* library, double scale, SpineUnit* units, int32_t count,
                            double startX0, double steeredAxle, const double* wheelCentres,
                            const double* bodyCentres, double centreRadius, double* outerWheel, double* innerWheel,
                            double* outerBody, double* innerBody) {
  const double l = startX0 - steeredAxle;
  // The steered axle's centre, the cut-in point and the centre of turn form a right triangle. With
  // a centre radius of 10 and 6 between axle and cut-in, the centre of turn lies 8 to the side; a
  // radius shorter than that length puts it on the axis.
  const double e0 = std::fabs(l) <= centreRadius ? std::sqrt(centreRadius * centreRadius - l * l) : 0;
  // The distance from the first unit's origin, its front coupling, to the centre of turn, from
  // which both walks start.
  const double f0 = std::sqrt(e0 * e0 + startX0 * startX0);
  CriticalPoints record;
  ClearCriticalPoints(&record);
  auto walk = [&](const double* centres, bool bodies) {
    double f = f0;
    for (int32_t i = 0; i < count; ++i) {
      const double g = centres[i];
      // A coupling circle no larger than the distance to the unit's wheel or body centre leaves no
      // right triangle with a sideways leg. The walk ends there, so this unit and those behind add
      // nothing and the inner radius becomes undefined.
      if (std::fabs(g) >= std::fabs(f)) return true;
      const double e = std::sqrt(f * f - g * g);
      CriticalPointsPass pass;
      pass.Record = &record;
      pass.Centre = {g, -e, 0};
      if (bodies)
        AddBodies(library, units[i], scale, 0, pass);
      else
        AddWheels(units[i], pass, 0);
      // The rear coupling's distance from the centre becomes the next unit's front coupling
      // circle. With f = 10 and g = 6, e is 8; a rear coupling at 7 gives f = 8.06, and a next
      // unit with g = 5 turns with e = 6.32, further in than the one ahead.
      const double back = g - units[i].RearCouplingOffset;
      f = std::sqrt(e * e + back * back);
    }
    return false;
  };
  // The walk in the argument list fills the record that the same call reads. This works because
  // ReadRadii takes the record by reference; taken by value, it could be copied before the walk
  // ran.
  ReadRadii(record, walk(wheelCentres, false), outerWheel, innerWheel);
  if (!outerBody && !innerBody) return 1;
  // The body radii take the wheels into account.
  ReadRadii(record, walk(bodyCentres, true), outerBody, innerBody);
  return 1;
}

int32_t CalcUnitCriticalPoints(LibraryFileDetails* library, SpineUnit& unit, double scale, const sPoint& centre,
                               int32_t bodies, int32_t allGroups, CriticalPoints* record) {
  if (!record) return -1;
  // Clearing here lets one record be reused for unit after unit, but it also discards points the
  // caller gathered before.
  ClearCriticalPoints(record);
  CriticalPointsPass pass;
  pass.Record = record;
  pass.Centre = centre;
  AddWheels(unit, pass, bodies);
  if (bodies) AddBodies(library, unit, scale, allGroups, pass);
  return 1;
}

int32_t CalcUnitCentreOfTurnAtPoint(PathHeader* path, PathPoint* point, int32_t unitIndex, sPoint* centre,
                                    double* x0) {
  if (!path || !point || unitIndex < 0 || unitIndex >= UnitCountOf(path)) return -1;
  const UnitLocation* units = UnitLocationsOf(point);
  // The angle that turns a unit depends on its place: the steered unit has its steering angle,
  // units behind it the angle to the unit ahead, and units before it the angle to the next one.
  const int32_t steered = path->SpineVehicle->SteeredSpineUnit;
  const double cut = units[unitIndex].EFCutInPtOffset;
  double gamma = 0;
  if (unitIndex == steered)
    gamma = point->PhysicalSteeringAngle;
  else if (unitIndex > steered && unitIndex > 0)
    gamma = modAngle(units[unitIndex - 1].Angle - units[unitIndex].Angle);
  else if (unitIndex < steered)
    gamma = modAngle(units[unitIndex].Angle - units[unitIndex + 1].Angle);
  // Straight ahead the centre lies far out at the side.
  if (gamma == 0) gamma = kStraightAheadTurn;
  // The sign is dropped, so turns to either side put the centre on the negative y side, as the
  // circle and arc tests need. With 6 between cut-in and steered axle, 30 degrees gives 10.39 and
  // the straight-ahead 0.1 degree about 3438.
  const double across = std::fabs((cut - SpineUnitOf(path, unitIndex)->EFSteeredAxleOffset) / std::tan(gamma));
  if (centre) *centre = {cut, -across, 0};
  if (x0) *x0 = cut;
  return 1;
}

int32_t CalcShapeGroupsCriticalPoints(PathHeader* path, PathPoint* point, int32_t unitIndex,
                                      ObjectMapEntry* groupEntry, CriticalPoints* record) {
  CriticalPointsPass pass;
  if (!record || CalcUnitCentreOfTurnAtPoint(path, point, unitIndex, &pass.Centre, nullptr) != 1) return -1;
  // The record is not cleared here, so several groups can be gathered into one. The caller must
  // clear it before the first, or the comparisons run against whatever it holds.
  pass.Record = record;
  return AddShapeGroupCriticalPoints(path->VehicleData, *SpineUnitOf(path, unitIndex),
                                     path->SpineVehicle->DBUToDUFactor, groupEntry, pass);
}

int32_t CalcUnitCriticalPointsAtPoint(PathHeader* path, PathPoint* point, int32_t unitIndex, int32_t bodies,
                                      int32_t allGroups, CriticalPoints* record) {
  sPoint centre;
  // A failure here leaves the record untouched, as it is cleared only in the call below.
  if (!record || CalcUnitCentreOfTurnAtPoint(path, point, unitIndex, &centre, nullptr) != 1) return -1;
  return CalcUnitCriticalPoints(path->VehicleData, *SpineUnitOf(path, unitIndex), path->SpineVehicle->DBUToDUFactor,
                                centre, bodies, allGroups, record);
}

int32_t GetVehicleTurnRadii(PathHeader* path, PathPoint* point, LibraryFileDetails* library, SpineUnit* unit,
                            double scale, double centreRadius, double* outerWheel, double* innerWheel,
                            double* outerBody, double* innerBody) {
  for (double* out : {outerWheel, innerWheel, outerBody, innerBody})
    if (out) *out = -1;
  // Written as a negation so that a radius that is not a number is refused along with zero and
  // negative ones. The out values are already -1 by then.
  if (!(centreRadius > 0)) return -1;
  if (path && point) {
    // The whole vehicle at the point, each unit about its cut-in there.
    SpineVehicle* vehicle = path->SpineVehicle;
    if (!vehicle || vehicle->SteeredSpineUnit < 0) return -1;
    const int32_t count = vehicle->NumberOfSpines;
    std::vector<double> centres(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) centres[static_cast<size_t>(i)] = UnitLocationsOf(point)[i].EFCutInPtOffset;
    const int32_t s = vehicle->SteeredSpineUnit;
    // The vehicle's own library data and scale are used here; the library, unit and scale
    // arguments count only without a path. Wheels and bodies share one set of centres, so both
    // walks place the units alike.
    return TurnRadiiAlongUnits(path->VehicleData, vehicle->DBUToDUFactor, SpineUnitsOf(vehicle), count,
                               centres[static_cast<size_t>(s)], SpineUnitsOf(vehicle)[s].EFSteeredAxleOffset,
                               centres.data(), centres.data(), centreRadius, outerWheel, innerWheel, outerBody,
                               innerBody);
  }
  // Without a path the unit decides; a point given with it is not looked at.
  if (path || !unit) return -1;
  // One unit about its cut-in offset at full virtual lock; its wheels turn
  // about the line of its effective fixed axle.
  double x0 = 0;
  // The sign of the turn speed picks the forward or reverse axles, and the final 1 holds linked
  // wheels to their own limit. The result serves both as the start of the walk and as the body
  // centre.
  CutinOffset(unit, unit->TurnSpeed, nullptr, 0, &x0, unit->MaxVirtualSteeringAngle, 1);
  const double wheelCentre = unit->EFAxleOffset;
  // The two addresses stand for arrays of one element, which is enough only because the count
  // passed is 1.
  return TurnRadiiAlongUnits(library, scale, unit, 1, x0, unit->EFSteeredAxleOffset, &wheelCentre, &x0, centreRadius,
                             outerWheel, innerWheel, outerBody, innerBody);
}
