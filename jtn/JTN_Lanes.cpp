// Where a point lies in a roundabout and where its lanes run.
#include "jtn/JTN_Lanes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "JunctionAccessors.h"
#include "Junctions.h"
#include "Slots.h"
#include "dwg/DWG_Circles.h"
#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_PolylineOffsets.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_Utility.h"
#include "jtn/JTN_VehiclePath.h"
#include "lib_geom.h"

namespace {

// Places a point in a roundabout and builds the centre lines of its lanes. The position search
// tests the circulatory carriageway zone by zone, arm by arm, and tries the nearest arm's entry or
// exit only when no zone holds the point; the vehicle search goes the other way, from arm, lane
// and distance to a point. The centre line functions pick the two boundary lines of a lane, pair
// them, and carry the result to the yield line or the exit's PointA-PointB line. Stored lines are
// copied before they are trimmed or offset, so the arm keeps its own.
constexpr char kSource[] = "JTN_Lanes";

// The sign of the circulating direction: 1 for anticlockwise, -1 for convention 2. Added to a
// polar angle as sign times a quarter turn it gives the driving direction, so a point due east of
// the centre (angle 0) heads north with 1 and south with -1.
double SideSign(const Junction* junction) { return junction->HostData.DrivingConvention == 2 ? -1.0 : 1.0; }

double Polar(const Junction* junction, const sPoint* p) {
  return std::atan2(p->y - junction->Location.y, p->x - junction->Location.x);
}

sPoint CirclePoint(const Junction* junction, double radius, double angle) {
  return sPoint{junction->Location.x + radius * std::cos(angle), junction->Location.y + radius * std::sin(angle), 0};
}

// The distance is not limited to the gap between the points: a larger one runs on past `to`, which
// callers use to prolong a line. Coinciding points have no direction and give `from` back. The
// result has z 0.
sPoint Toward(const sPoint& from, const sPoint& to, double distance) {
  const double d = Distance2D(&from, &to);
  if (!(d > 0)) return from;
  return sPoint{from.x + (to.x - from.x) * distance / d, from.y + (to.y - from.y) * distance / d, 0};
}

sPoint Middle(const sPoint& a, const sPoint& b) { return sPoint{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }

bool EntryUsable(const JunctionArm* arm) {
  return JunctionArm::EffectiveTotalEntryLanes(arm, false) >= 1 && !(arm->Flags & kArmNoEntry);
}
bool ExitUsable(const Junction* junction, const JunctionArm* arm) {
  return JunctionArm::EffectiveTotalExitLanes(arm, junction, false) >= 1 && !(arm->Flags & kArmNoExit);
}

// The test zones of the circulatory carriageway at one arm.
class CarriagewayZones {
 public:
  // The construction line is optional and stays the caller's. With one, each tested zone is also
  // traced into it; with null only the tests run.
  CarriagewayZones(const JunctionRoundabout* r, double x, sPLine* construction)
      : r_(r), x_(x), construction_(construction), outer_(JunctionRoundabout::OutsideETWRadius(r)) {}

  // A corner moved out by the tolerance: onto the circle of the outside
  // radius plus x at its own polar angle, or (radial) x further from the
  // centre.
  sPoint Corner(const sPoint& p, bool radial = false) const {
    // Without tolerance the corner stays exactly where it is, even off the circle. With an outside
    // radius of 20 and x 0.5, a corner 19.8 from the centre goes to 20.5, or to 20.3 when radial.
    if (x_ == 0.0) return p;
    if (radial) return CirclePoint(r_, Distance2D(&r_->Location, &p) + x_, Polar(r_, &p));
    return CirclePoint(r_, outer_ + x_, Polar(r_, &p));
  }

  bool Triangle(const sPoint* p, const sPoint& a, const sPoint& b) const {
    Outline({a, r_->Location, b});
    return PointInTriangle(p, &a, &r_->Location, &b);
  }

  bool Sector(const sPoint* p, const sPoint& a, const sPoint& b) const {
    if (construction_) {
      sPLine::Add(construction_, &r_->Location);
      AppendArcVertices(&a, &b, &r_->Location, JunctionLength300mm(r_), construction_, 0.0, false, 0, false, 0.0);
      sPLine::Add(construction_, &r_->Location);
    }
    return PointInWedge(p, &a, &b, &r_->Location);
  }

  // The gap between two corners in the driving direction: one sector when
  // it is below half a turn, else four equal ones up to the outside radius
  // plus x.
  bool Gap(const sPoint* p, const sPoint& a, const sPoint& b) const {
    // A wedge test on two corners can't tell a sweep of half a turn or more from the smaller one
    // on the other side, so a wide gap is split. A sweep of 270 degrees becomes four sectors of
    // 67.5.
    const double sweep = AngleBetweenPointsAtCentre(r_, &a, &b, nullptr, nullptr);
    if (sweep < kPi) return Sector(p, a, b);
    const double radius = outer_ + x_;
    const double step = SideSign(r_) * sweep / 4.0;
    const double start = Polar(r_, &a);
    bool inside = false;
    for (int32_t i = 0; i < 4; ++i) {
      const sPoint from = CirclePoint(r_, radius, start + i * step);
      const sPoint to = CirclePoint(r_, radius, start + (i + 1) * step);
      // Sector stands before `inside` so that it runs for all four parts even after a hit;
      // swapped, the short circuit would leave the later sectors out of the construction line.
      inside = Sector(p, from, to) || inside;
    }
    return inside;
  }

 private:
  void Outline(std::initializer_list<sPoint> points) const {
    if (!construction_) return;
    for (const sPoint& q : points) sPLine::Add(construction_, &q);
    sPLine::Add(construction_, &*points.begin());
  }

  const JunctionRoundabout* r_;
  double x_;
  sPLine* construction_;
  double outer_;
};

// Finds the lane by adding up the widths from the island outwards, then puts the point on that
// lane's centre circle at its own polar angle. Each output may be null. The arm comes out as -1,
// since the carriageway belongs to no arm, and the distance is left unwritten when there is no arm
// to measure to.
int32_t LaneOnCarriageway(const JunctionRoundabout* r, const sPoint* p, int32_t direction, double tolerance,
                          int32_t* armOut, int32_t* laneOut, double* distanceOut, sPoint* pointOut,
                          double* headingOut) {
  const double radius = Distance2D(p, &r->Location);
  double e = r->CentreIslandDiameter / 2.0 + std::max(r->ApronWidth, 0.0);
  // The count is held between 1 and the size of the width table, so the indexing below stays
  // inside it.
  const int32_t lanes = std::clamp(r->CirculatoryLanes, 1, kCirculatoryLaneWidths);
  int32_t f = 0;
  // A point inside the first lane's edge, as the tolerance allows, keeps lane 0; one beyond the
  // last edge gets the outermost lane. With an island diameter of 20, apron 2 and two lanes of 5,
  // radius 18 lies in lane 1 (17 to 22) and the lane point is at radius 19.5.
  if (radius > e) {
    f = lanes - 1;
    double edge = e;
    for (int32_t i = 0; i < lanes; ++i) {
      if (edge <= radius && radius < edge + r->CirculatoryLaneWidths[i]) {
        f = i;
        break;
      }
      edge += r->CirculatoryLaneWidths[i];
    }
  }
  for (int32_t i = 0; i < f; ++i) e += r->CirculatoryLaneWidths[i];
  const sPoint lanePoint = CirclePoint(r, e + r->CirculatoryLaneWidths[f] / 2.0, Polar(r, p));
  if (armOut) *armOut = -1;
  if (laneOut) *laneOut = f;
  if (pointOut) *pointOut = lanePoint;
  if (headingOut) *headingOut = modAngle(Polar(r, p) + SideSign(r) * kHalfPi);
  if (distanceOut && GetArmCount(r) > 0) {
    const bool exitSide = direction == 1;
    if (const JunctionArm* arm = FindNearestArm(r, &lanePoint, GetArmCount(r), exitSide)) {
      const JunctionArmIntersectPoints& side = exitSide ? arm->Exit.IntersectPoints : arm->Entry.IntersectPoints;
      const sPoint target = Middle(side.PointA, side.PointB);
      // The way to the arm is measured round the centre in the driving direction, as the summed
      // length of the arc's vertices, not straight across the island.
      sPLine arc;
      AppendArcVertices(&lanePoint, &target, &r->Location, GetArmScaledLength(r, arm), &arc, SideSign(r), false, 0,
                        false, 0.0);
      *distanceOut = PolylineLengthToVertex(arc.FirstVertex, nullptr);
      sPLine::Drop(&arc);
    }
  }
  (void)tolerance;
  return 1;
}

}  // namespace

// Returns 1 with the outputs filled, 0 when the roundabout fails its roundel test, and -1 for
// anything else, such as a point on the island or off the arms. Direction 1 asks for the exit
// side, any other value for the entry side. Failing calls leave the outputs as they were.
int32_t FindPositionInJunction(CorvaldCadEntity* junction, const sPoint* point, double tolerance, int32_t direction,
                               int32_t* armOut, int32_t* laneOut, double* distanceOut, sPoint* pointOut,
                               double* headingOut, sPLine* construction) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r || !point) return -1;
  if (!IsRoundaboutWithinRoundel2(r)) return 0;
  const double x = tolerance;
  const sPoint p{point->x, point->y, 0};
  // The tolerance shrinks the island as it widens the outside: diameter 20, apron 2 and tolerance
  // 0.5 exclude points up to 11.5 from the centre.
  const double island = r->CentreIslandDiameter / 2.0 - x + std::max(r->ApronWidth, 0.0);
  if (Distance2DSQRD(&p, &r->Location) <= island * island) return -1;

  const int32_t n = GetArmCount(r);
  const double outer = JunctionRoundabout::OutsideETWRadius(r);
  const CarriagewayZones zones(r, x, construction);
  bool onCarriageway = false;
  for (int32_t i = 0; i < n && !onCarriageway; ++i) {
    const JunctionArm* arm = r->ArmTable[i].Arm;
    if (!arm || (arm->Flags & kArmBeingFreed)) continue;
    const JunctionArmIntersectPoints& entry = arm->Entry.IntersectPoints;
    const JunctionArmIntersectPoints& exit = arm->Exit.IntersectPoints;
    const bool entryUsable = EntryUsable(arm);
    const bool exitUsable = ExitUsable(r, arm);
    // The exit mouth is a fan of two triangles from the centre, meeting at PointB. PointB is moved
    // radially because it need not lie on the outside circle, while the other two corners are put
    // on it.
    if (exitUsable) {
      const sPoint icd = zones.Corner(exit.OuterETWICDIntersect);
      const sPoint b = zones.Corner(exit.PointB, true);
      const sPoint a = zones.Corner(exit.PointA);
      if (zones.Triangle(&p, icd, b) || zones.Triangle(&p, b, a)) onCarriageway = true;
    }
    if (!onCarriageway && zones.Sector(&p, zones.Corner(exit.PointA), zones.Corner(entry.PointA)))
      onCarriageway = true;
    if (!onCarriageway && entryUsable) {
      const sPLine* yield = &arm->Entry.CalculatedLines.YieldLine;
      // The fan of the entry mouth meets at the end of the yield line; PointB stands in while no
      // yield line has been built.
      const sPoint g = zones.Corner(yield->LastVertex ? yield->LastVertex->Point : entry.PointB, true);
      const sPoint a = zones.Corner(entry.PointA);
      const sPoint icd = zones.Corner(entry.OuterETWICDIntersect);
      if (zones.Triangle(&p, a, g) || zones.Triangle(&p, g, icd)) onCarriageway = true;
    }
    // The last arm is followed by the first, and a single arm by itself, so its gap runs from its
    // entry round to its own exit. The table must hold the arms in driving order, or the gaps
    // would sweep over the wrong part of the circle.
    const JunctionArm* next = r->ArmTable[(i + 1) % n].Arm;
    if (!onCarriageway && next) {
      const sPoint from = zones.Corner(entryUsable ? entry.OuterETWICDIntersect : entry.PointA);
      const sPoint to = zones.Corner(ExitUsable(r, next) ? next->Exit.IntersectPoints.OuterETWICDIntersect
                                                         : next->Exit.IntersectPoints.PointA);
      if (zones.Gap(&p, from, to)) onCarriageway = true;
    }
  }
  // With no arms there are no zones, so the whole disc counts; the island was already ruled out
  // above.
  if (!onCarriageway && n == 0 && PointInCircle(&r->Location, outer + x, &p) <= 0) onCarriageway = true;
  if (onCarriageway)
    return LaneOnCarriageway(r, &p, direction, x, armOut, laneOut, distanceOut, pointOut, headingOut);
  if (n == 0) return -1;

  // On an arm: across the side's carriageway between its two lines.
  const bool exitSide = direction == 1;
  const JunctionArm* arm = FindNearestArm(r, &p, n, exitSide);
  if (!arm) return -1;
  const JunctionArmSideValues* side = exitSide ? &arm->Exit : &arm->Entry;
  const JunctionArmIntersectPoints& points = side->IntersectPoints;
  sPLine l1, l2;
  // Copies, because the tolerance may replace them below.
  CopysPline(&l1, &side->CalculatedLines.InnerDefinitionLine, kSource, __LINE__, false, nullptr, nullptr);
  CopysPline(&l2, &side->CalculatedLines.OuterDefinitionLine, kSource, __LINE__, false, nullptr, nullptr);
  int32_t result = -1;
  // The point must lie on the same side of the line through both starting ends as the lines
  // themselves, which rejects points further out than the arm's lines reach.
  if (sPLine::IsALine(&l1) && sPLine::IsALine(&l2) &&
      SideOfLine(&l1.FirstVertex->Point, &l2.FirstVertex->Point, &p) ==
          SideOfLine(&l1.FirstVertex->Point, &l2.FirstVertex->Point, &l1.FirstVertex->Next->Point)) {
    const double s = SideSign(r);
    if (x != 0.0) {
      // Both lines moved outwards by the tolerance (offsets to the left of
      // lines that run towards the junction).
      sPLine o1, o2;
      const double widen = (exitSide ? -1.0 : 1.0) * s * x;
      OffsetsPLine(&o1, &l1, widen);
      OffsetsPLine(&o2, &l2, -widen);
      sPLine::Drop(&l1);
      sPLine::Drop(&l2);
      // The plain assignment hands the vertices of the offset lines over to l1 and l2. The old
      // ones were dropped just before, and o1 and o2 must not be dropped as well.
      l1 = o1;
      l2 = o2;
      if (construction) {
        if (sPLine* line = NextDiagnosticLine(const_cast<JunctionRoundabout*>(r)))
          CopysPline(line, &l1, kSource, __LINE__, false, nullptr, nullptr);
        if (sPLine* line = NextDiagnosticLine(const_cast<JunctionRoundabout*>(r)))
          CopysPline(line, &l2, kSource, __LINE__, false, nullptr, nullptr);
      }
    }
    sPoint l{}, m{};
    double d1 = 0, d2 = 0;
    MinDistanceTosPLine(&l1, &p, &l, &d1, nullptr, nullptr, nullptr);
    MinDistanceTosPLine(&l2, &p, &m, &d2, nullptr, nullptr, nullptr);
    // The foot of P on l-m: a point on either line (its foot an end of the
    // segment) lies in the lane beside that line.
    const double width = Distance2D(&l, &m);
    // The position of P's foot as a fraction of the way from the inner line (0) to the outer line
    // (1). Without width it is -1, which fails the range test instead of dividing by zero.
    const double along =
        width > 0 ? ((p.x - l.x) * (m.x - l.x) + (p.y - l.y) * (m.y - l.y)) / (width * width) : -1.0;
    const bool onSegment = along >= 0.0 && along <= 1.0;
    const sPoint c{l.x + along * (m.x - l.x), l.y + along * (m.y - l.y), 0};
    // d1 + d2 equals the width when P lies on l-m and grows as P moves off it. With a width of 10,
    // a point level with the middle may stand about 2.3 off the segment before the sum passes 11.
    if (onSegment && width > 0 && !(d1 + d2 > 1.1 * width)) {
      const int32_t entryLanes = exitSide ? JunctionArm::EffectiveTotalExitLanes(arm, r, false)
                                          : JunctionArm::EffectiveTotalEntryLanes(arm, false);
      const int32_t roadLanes = exitSide ? JunctionArm::EffectiveTotalDepartLanes(arm, r)
                                         : JunctionArm::EffectiveTotalApproachLanes(arm);
      // Past the line from PointA's arc centre through PointH the side has its road lane count,
      // nearer the junction its entry or exit count.
      const bool beyondH = SideOfLine(&points.PointAArcCentre, &points.PointH, &c) !=
                           SideOfLine(&points.PointAArcCentre, &points.PointH, &points.PointA);
      sPoint centre{};
      int32_t q = 0;
      if (side->FlareLaneLength > 0) {
        const double taper = side->FlareLaneWidth * side->FlareLaneTaperLengthRatio;
        const double flare = side->FlareLaneLength;
        const double e = taper + flare;
        const double w = Distance2D(&points.PointA, &l);
        // The flare ends at PointH when PointH lies at least flare plus taper from PointA;
        // otherwise the measured distance from PointA to the inner foot decides.
        const bool outside = Distance2D(&points.PointA, &points.PointH) >= e ? beyondH : w > e;
        int32_t k = 0;
        double f = 0;
        if (outside) {
          k = roadLanes;
          f = width / k;
        } else {
          k = entryLanes + 1;
          // The lane width passes from an equal share at PointA to the road lane width at the end
          // of the taper. With a width of 9, three lanes, road lanes of 3.6 and w half of e, it is
          // 3 + 0.5 * 0.6 = 3.3.
          f = width / k + (e > 0 ? w / e : 0.0) * (side->RoadLaneWidth - width / k);
        }
        q = f > 0 ? static_cast<int32_t>(std::min(std::floor(Distance2D(&l, &p) / f), double(k - 1))) : 0;
        q = std::max(q, 0);
        double along = q * f + f / 2;
        // In the taper the outermost lane narrows away, so its centre slides into the lane beside
        // it: from q * f + f / 2 at the start of the taper, through q * f halfway, to q * f - f /
        // 2 at its end. Both ends join the neighbouring cases without a jump.
        if (!outside && flare < w && w < e && q == k - 1 && taper > 0) along = q * f - f / 2 + ((e - w) / taper) * f;
        centre = Toward(l, m, along);
      } else {
        const int32_t k = beyondH ? roadLanes : entryLanes;
        const double w = width / k;
        const double fromM = Distance2D(&m, &c);
        int32_t j = k - 1;
        // Lanes are searched from the outer line and include their inner edge. With a width of 7
        // and two lanes, 3.5 from the outer line still gives j 0, centred 1.75 from that line.
        for (int32_t i = 0; i < k; ++i)
          if (i * w < fromM && fromM <= (i + 1) * w) {
            j = i;
            break;
          }
        if (!(fromM > 0)) j = 0;
        centre = Toward(m, l, j * w + w / 2);
        // Turned round so that lane 0 lies beside the inner line, as in the flare case. The centre
        // line functions below count from the outer line instead, so a lane number has to be
        // converted between them.
        q = k - j - 1;
      }
      const double heading = std::atan2(l.y - m.y, l.x - m.x);
      if (armOut) *armOut = arm->ArmIndex;
      if (laneOut) *laneOut = q;
      if (distanceOut) {
        const sPoint mid = Middle(points.PointA, points.PointB);
        *distanceOut = Distance2D(&centre, &mid);
      }
      if (pointOut) *pointOut = sPoint{centre.x, centre.y, 0};
      // Outer to inner points across the lane, and a quarter turn from there gives the direction
      // of travel: inwards on an entry, outwards on an exit. Unlike the carriageway heading it is
      // not passed through modAngle, so it can fall below -pi.
      if (headingOut) *headingOut = heading - s * kHalfPi;
      result = 1;
    }
  }
  sPLine::Drop(&l1);
  sPLine::Drop(&l2);
  return result;
}

// Builds the lane's centre line from its two edges, cuts it at PointA-PointB and finds the point
// at the given distance from that cut. Returns 1 on success and -1 otherwise; an arm id below 1
// also returns -1 but still sets the point to the junction's location.
int32_t FindVehiclePointInJunction(CorvaldCadEntity* junction, int32_t armId, int32_t lane, int32_t sideFlag,
                                   double distance, double lateralOffset, sPoint* pointOut, double* directionOut) {
  Junction* j = AsJunction(junction);
  if (!j || !pointOut) return -1;
  if (armId < 1) {
    *pointOut = j->Location;
    return -1;
  }
  const bool exitSide = sideFlag == 1;
  JunctionArm* arm = FindArmById(j, armId);
  if (!arm || (arm->Flags & kArmExcluded) || (arm->Flags & (exitSide ? kArmNoExit : kArmNoEntry))) return -1;
  const JunctionArmSideValues* side = exitSide ? &arm->Exit : &arm->Entry;
  const JunctionArmIntersectPoints& points = side->IntersectPoints;
  const double b = std::max(distance, 0.0);
  const sPoint throat = Middle(points.PointG1, points.PointH1);
  // Beyond the throat, the middle of G1-H1, the lanes are those of the road; nearer the junction
  // they are the entry or exit lanes plus the flare lane. The same lane number can therefore be
  // valid at one distance and refused at another.
  const int32_t count = b > Distance2D(&points.YieldRoadCentreIntersect, &throat)
                            ? (exitSide ? JunctionArm::EffectiveTotalDepartLanes(arm, j)
                                        : JunctionArm::EffectiveTotalApproachLanes(arm))
                            : (exitSide ? JunctionArm::EffectiveTotalExitLanes(arm, j, false)
                                        : JunctionArm::EffectiveTotalEntryLanes(arm, false)) +
                                  points.FlareLane;
  // The lane lines are a table of 16: a lane outside it names no line.
  if (lane < 0 || lane >= count || lane >= kArmLanes) return -1;

  sPLine edge1, edge2, centre;
  // The edges run on past PointA-PointB: the centre line is cut there
  // below, where it crosses that line, so that its direction there is the
  // lane's own. Edges cut first (at the give-way line, which starts on the
  // inner line) pair their ends unevenly and turn the last piece aside.
  BuildArmSideLaneEdges(j, arm, !exitSide, lane, count, 0.0, &edge1, &edge2);
  int32_t result = -1;
  if (sPLine::IsALine(&edge1) && edge2.FirstVertex) {
    sPLineVertex* u = edge2.FirstVertex;
    for (const sPLineVertex* v = edge1.FirstVertex; v; v = v->Next) {
      AdvanceToNearestVertex(&u, &v->Point, true);
      const double across = Distance2D(&v->Point, &u->Point);
      // A positive lateral offset moves the point from the middle towards edge2: with 3.6 between
      // the edges and an offset of 0.5 it lies 2.3 from edge1.
      const sPoint mid = lateralOffset == 0.0 ? Middle(v->Point, u->Point)
                                              : Toward(v->Point, u->Point, across / 2 + lateralOffset);
      sPLine::Add(&centre, &mid);
    }
    if (sPLine::IsALine(&centre)) {
      const sPLineVertex* last = centre.LastVertex;
      // The last piece is prolonged by 1000 m in drawing units, so that a centre line that stops
      // short still meets PointA-PointB.
      const sPoint far = Toward(last->Previous->Point, last->Point,
                                Distance2D(&last->Previous->Point, &last->Point) + CorvaldCadEntity::_1m(j) * 1000.0);
      sPLine::Add(&centre, &far);
    }
    sPoint d{};
    if (FindSegmentCrossingLine(&centre, &points.PointA, &points.PointB, &d, false, true)) {
      TrimPolylineAtPoint(&centre, &d, true, true);
      sPoint at = d;
      if (b > 0) {
        sPLine hits;
        // The distance is the straight one from d, taken as the radius of a circle, not the length
        // along a bent lane. When the circle misses the line, as for a distance longer than the
        // lane, the point falls back to the middle of the edges' outer ends, without the lateral
        // offset.
        if (IntersectsPLineAndCircle(&hits, &centre, &d, b, nullptr, nullptr) > 0 && hits.FirstVertex)
          at = hits.FirstVertex->Point;
        else
          at = Middle(edge1.FirstVertex->Point, edge2.FirstVertex->Point);
        sPLine::Drop(&hits);
      }
      double tangent = 0;
      MinDistanceTosPLine(&centre, &at, nullptr, nullptr, nullptr, nullptr, &tangent);
      *pointOut = at;
      if (directionOut) *directionOut = tangent;
      result = 1;
    }
  }
  sPLine::Drop(&edge1);
  sPLine::Drop(&edge2);
  sPLine::Drop(&centre);
  return result;
}

// Side 0 prolongs the centre line to the yield line; any other side prolongs it to the exit's
// PointA-PointB line and turns it to start at the junction. `out` is emptied before the inputs are
// read, so it must not be one of them.
bool LaneCentreLineBetween(const sPLine* line1, const sPLine* line2, const JunctionArm* arm, int32_t side,
                           sPLine* out) {
  if (!line1 || !line2 || !arm || !out) return false;
  sPLine::Drop(out);
  if (!CentrePolylineOf2Polylines(line1, line2, out) || !sPLine::IsALine(out)) return false;
  const sPLineVertex* last = out->LastVertex;
  const sPoint rayEnd = Toward(last->Previous->Point, last->Point, 1e12);
  const sPoint from = last->Previous->Point;
  if (side == 0) {
    const sPLine* yield = &arm->Entry.CalculatedLines.YieldLine;
    sPLine ray, hits;
    sPLine::Add(&ray, &from);
    sPLine::Add(&ray, &rayEnd);
    // Only a single crossing is used, since with several it is not clear where the lane ends.
    if (yield->FirstVertex && Intersect2sPLines(&hits, &ray, yield, nullptr, nullptr, false, nullptr, nullptr, false,
                                                0) == 1 && hits.FirstVertex) {
      const sPoint hit = hits.FirstVertex->Point;
      // The ray starts one vertex before the end, so a hit can lie within the last piece; adding
      // that one would fold the line back on itself.
      if (Distance2D(&from, &hit) > Distance2D(&from, &last->Point)) NewsPLineVertexIfApart(out, &hit, 0.0, 1e-6);
    }
    sPLine::Drop(&ray);
    sPLine::Drop(&hits);
  } else {
    const sPoint& a = arm->Exit.IntersectPoints.PointA;
    const sPoint& b = arm->Exit.IntersectPoints.PointB;
    // Only a line whose end is nearer PointA than its start is prolonged and reversed; one that
    // already starts at the junction stays as it is.
    if (Distance2D(&out->FirstVertex->Point, &a) > Distance2D(&last->Point, &a)) {
      sPoint hit{};
      if (Intersect2Lines2D(&from, &rayEnd, &a, &b, &hit) == 2 &&
          Distance2D(&from, &hit) > Distance2D(&from, &last->Point))
        NewsPLineVertexIfApart(out, &hit, 0.0, 1e-6);
      ReversesPLine(out);
    }
  }
  return true;
}

namespace {

// The stored lane line, or the side's own line at either end of the lanes.
bool LaneBoundaries(Junction* junction, JunctionArm* arm, int32_t side, int32_t lane, int32_t lanes, sPLine* a,
                    sPLine* b) {
  const JunctionArmCalculatedLines& lines = side == 1 ? arm->Exit.CalculatedLines : arm->Entry.CalculatedLines;
  if (lane == 0)
    CopysPline(a, &lines.OuterDefinitionLine, kSource, __LINE__, false, nullptr, nullptr);
  else
    CopysPline(a, &lines.Lanes[lane - 1].LaneMarkingLine, kSource, __LINE__, false, nullptr, nullptr);
  if (lane == lanes - 1)
    return GetInnerDefinitionLine(junction, arm, side, b) == 1;
  CopysPline(b, &lines.Lanes[lane].LaneMarkingLine, kSource, __LINE__, false, nullptr, nullptr);
  return true;
}

}  // namespace

bool LaneCentreLine(CorvaldCadEntity* junction, JunctionArm* arm, int32_t lane, int32_t side, sPLine* out) {
  Junction* j = AsJunction(junction);
  if (!j || !arm || !out) return false;
  const int32_t lanes = side == 1 ? JunctionArm::EffectiveTotalExitLanes(arm, j, false)
                                  : JunctionArm::EffectiveTotalEntryLanes(arm, arm->Entry.FlareLaneLength > 0);
  if (lane < 0 || lane >= lanes || lane >= kArmLanes) return false;
  sPLine a, b;
  const bool ok = LaneBoundaries(j, arm, side, lane, lanes, &a, &b) && LaneCentreLineBetween(&a, &b, arm, side, out);
  sPLine::Drop(&a);
  sPLine::Drop(&b);
  return ok;
}

// The entry with a flare counts its markings from the inner line. Of three lanes, lane 0 runs from
// the outer line to marking 1, lane 1 between markings 1 and 0, and lane 2 from marking 0 to the
// inner line. The line for lane 1 also depends on where the arm's turn arrows stand, so changing
// their offset can change it.
bool FlareLaneCentreLine(CorvaldCadEntity* junction, JunctionArm* arm, int32_t lane, int32_t side, sPLine* out) {
  Junction* j = AsJunction(junction);
  if (!j || !arm || !out) return false;
  const int32_t k = JunctionArm::EffectiveTotalEntryLanes(arm, arm->Entry.FlareLaneLength > 0);
  if (lane < 0 || lane >= k || lane >= kArmLanes) return false;
  const JunctionArmCalculatedLines& lines = arm->Entry.CalculatedLines;
  sPLine a, b;
  if (lane == 0)
    CopysPline(&a, &lines.OuterDefinitionLine, kSource, __LINE__, false, nullptr, nullptr);
  else if (k - lane - 1 >= 0 && k - lane - 1 < kArmLanes)
    CopysPline(&a, &lines.Lanes[k - lane - 1].LaneMarkingLine, kSource, __LINE__, false, nullptr, nullptr);
  bool ok = true;
  if (lane == k - 1)
    ok = GetInnerDefinitionLine(j, arm, 0, &b) == 1;
  else if (k - lane - 2 >= 0 && k - lane - 2 < kArmLanes)
    CopysPline(&b, &lines.Lanes[k - lane - 2].LaneMarkingLine, kSource, __LINE__, false, nullptr, nullptr);
  const double s = SideSign(j);
  const double offset = arm->LaneTurnArrows.OffsetFromIntersect;
  const double flare = arm->Entry.FlareLaneLength;
  const double taper = arm->Entry.FlareLaneWidth * arm->Entry.FlareLaneTaperLengthRatio;
  if (ok && lane == 1 && a.FirstVertex && b.FirstVertex) {
    // The arrows of the lane beside the flare stand where the flare has
    // not yet pushed the lane outwards.
    if (offset < flare) {
      sPoint at{};
      sPLineVertex* segment = nullptr;
      // The inner boundary is cut level with the start of the marking, so that the two lines pair
      // evenly.
      if (ProjectPointOntoPolylineOrNearVertex(&b, &a.FirstVertex->Point, true, &at, &segment, nullptr, nullptr))
        TrimPolylineAtPoint(&b, &at, false, true);
    } else if (offset < flare + taper) {
      double distance = 0;
      MinDistanceTosPLine(&b, &a.FirstVertex->Point, nullptr, &distance, nullptr, nullptr, nullptr);
      sPLine moved;
      // In the taper the outer boundary becomes a parallel of the inner one, at the distance where
      // the marking starts. If the offset fails, the marking itself stays in use.
      if (CreateOffsetsPline(&moved, &b, s * distance, false, false, false)) {
        sPLine::Drop(&a);
        a = moved;
      } else {
        sPLine::Drop(&moved);
      }
    } else {
      sPLine::Drop(&a);
      CopysPline(&a, &lines.OuterDefinitionLine, kSource, __LINE__, false, nullptr, nullptr);
    }
  } else if (ok && lane == 0 && a.FirstVertex && b.FirstVertex) {
    sPoint at{};
    sPLineVertex* segment = nullptr;
    // The outer line runs the length of the arm but the flare's marking is shorter, so the outer
    // line is cut level with the marking's start.
    if (ProjectPointOntoPolylineOrNearVertex(&a, &b.FirstVertex->Point, true, &at, &segment, nullptr, nullptr))
      TrimPolylineAtPoint(&a, &at, false, true);
  }
  ok = ok && LaneCentreLineBetween(&a, &b, arm, side, out);
  sPLine::Drop(&a);
  sPLine::Drop(&b);
  return ok;
}

// Both branches count lanes from the outer line and differ in how they index the markings, so the
// branch must match the way the arm's lines were stored.
bool JunctionLaneCentreLine(CorvaldCadEntity* junction, JunctionArm* arm, int32_t lane, int32_t side,
                            sPLine* centreLine) {
  if (!AsJunction(junction) || !arm || !centreLine) return false;
  if (arm->Entry.IntersectPoints.FlareLane >= 1) return FlareLaneCentreLine(junction, arm, lane, side, centreLine);
  return LaneCentreLine(junction, arm, lane, side, centreLine);
}

// Finds the arc that leads from the end of a lane's centre line onto the centre circle of a
// circulatory lane. A null centre line is built here. The arc outputs may be null and are written
// only on success.
bool LaneCentreLineCircleJoin(CorvaldCadEntity* junction, JunctionArm* arm, int32_t lane, int32_t side,
                              int32_t circulatoryLane, const sPLine* centreLine, sPoint* arcStart, sPoint* arcMid,
                              sPoint* arcEnd) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r || !arm || circulatoryLane < 0 || circulatoryLane >= r->CirculatoryLanes ||
      circulatoryLane >= kCirculatoryLaneWidths)
    return false;
  // Half the lane's own width plus the full widths inside it: an island diameter of 20, apron 2
  // and two lanes of 5 give 10 + 2 + 2.5 + 5 = 19.5 for lane 1.
  double x = r->CentreIslandDiameter / 2.0 + r->ApronWidth + r->CirculatoryLaneWidths[circulatoryLane] / 2.0;
  for (int32_t i = 0; i < circulatoryLane; ++i) x += r->CirculatoryLaneWidths[i];
  if (!(x > 0)) return false;
  sPLine own;
  const sPLine* line = centreLine;
  if (!line) {
    if (!JunctionLaneCentreLine(junction, arm, lane, side, &own)) return false;
    line = &own;
  }
  const bool anticlockwise = r->HostData.DrivingConvention != 2;
  sPoint start{}, mid{}, end{};
  bool clockwise = false;
  const bool ok = PolylineEndToCircleJoinArc(line, false, &r->Location, x, &anticlockwise, &start, &mid, &end,
                                             &clockwise);
  if (ok) {
    if (arcStart) *arcStart = start;
    if (arcMid) *arcMid = mid;
    if (arcEnd) *arcEnd = end;
  }
  // Only the line built here is released; a centre line passed in stays the caller's.
  sPLine::Drop(&own);
  return ok;
}
