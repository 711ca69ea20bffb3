/*
 * Chooses one point of a path from a test position and hands back the point, its section and its
 * location, each only when asked for. The mode selects a fixed end or a search that keeps the
 * smallest squared distance. The nearest-point search walks the path's points first, then the
 * steering graphs shown in its reports, measuring the test point against the column of each path
 * point. The helpers above it supply the plan geometry.
 */
#include "host/krx/KRX_PathPoint.h"

#include <cmath>

#include "Paths.h"
#include "Reports.h"
#include "SpineVehicle.h"
#include "Slots.h"

namespace {

// A point without a section borrows the path's first section to choose between the two locations;
// with no section at all, the first unit's point is used.
const sPoint& ReferenceLocation(const PathHeader* path, const PathPoint* point) {
  const PathSection* section = point->Section ? point->Section : FirstSection(path);
  if (!section) return UnitLocationsOf(point)[0].Point;
  return point->Location[section->Direction == 1 ? 1 : 0];
}

// Squared and in plan only, which is enough for comparing distances.
double Distance2(const sPoint& a, const sPoint& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// Whether p lies inside the parallelogram of the four corners in order.
bool InsideCorners(const sPoint& p, const sPoint c[4]) {
  // The first non-zero side sets the sign, so the corners may run either way round; a zero side,
  // with p on the edge's line, decides nothing.
  int32_t sign = 0;
  for (int32_t i = 0; i < 4; ++i) {
    const sPoint& a = c[i];
    const sPoint& b = c[(i + 1) % 4];
    const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    const int32_t side = cross > 0 ? 1 : cross < 0 ? -1 : 0;
    if (side == 0) continue;
    if (sign == 0) sign = side;
    if (side != sign) return false;
  }
  return true;
}

// The squared distance from p to the infinite line through a and b.
double LineDistance2(const sPoint& p, const sPoint& a, const sPoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  // Coincident points define no line and would divide by zero. Otherwise a (0,0), b (10,0) and p
  // (4,3) give cross 30 and 900 / 100 = 9.
  if (length2 == 0) return Distance2(p, a);
  const double cross = dx * (p.y - a.y) - dy * (p.x - a.x);
  return cross * cross / length2;
}

// Positive angles turn counter-clockwise: (3,0) turned a quarter about the origin becomes (0,3).
// The height is kept.
sPoint Turned(const sPoint& p, const sPoint& about, double angle) {
  if (angle == 0) return p;
  const double c = std::cos(angle), s = std::sin(angle);
  const double x = p.x - about.x, y = p.y - about.y;
  return {about.x + x * c - y * s, about.y + x * s + y * c, p.z};
}

}  // namespace

int32_t ClosestPointOnPath(PathHeader* path, int32_t testMode, int32_t, const sPoint* testPoint,
                           sPoint* pointOnPath, PathSection** section, PathPoint** pathPoint) {
  // The outputs are cleared before the path is checked: without a path or points the result is
  // still 1, so callers must test the returned point.
  if (pointOnPath) *pointOnPath = {};
  if (section) *section = nullptr;
  if (pathPoint) *pathPoint = nullptr;
  if (!path) return 1;
  PathPoint* chosen = nullptr;
  const sPoint test = testPoint ? *testPoint : sPoint{};
  switch (testMode) {
    case 1: chosen = FirstPoint(path); break;
    case 2: chosen = LastPoint(path); break;
    case 4: {
      double best = 0;
      for (PathSection* s = FirstSection(path); s && s->StartPoint; s = NextSection(s)) {
        const double d = Distance2(s->StartPoint->Location[s->Direction == 1 ? 1 : 0], test);
        if (!chosen || d < best) {
          chosen = s->StartPoint;
          best = d;
        }
      }
      if (!chosen) chosen = FirstPoint(path);
      break;
    }
    case 5: {
      double best = 0;
      for (PathPoint* p = FirstPoint(path); p; p = static_cast<PathPoint*>(p->Header.Next)) {
        const double d = Distance2(ReferenceLocation(path, p), test);
        // The first point is taken whatever its distance, and a tie keeps the earlier one.
        if (!chosen || d < best) {
          chosen = p;
          best = d;
        }
      }
      // A cursor inside a visible steering graph picks the point whose graph
      // column lies under it.
      const double length = path->SpineVehicle ? path->SpineVehicle->OverallLength : 0;
      for (auto* report = static_cast<MainReport*>(path->MainReports.Head); report && chosen;
           report = static_cast<MainReport*>(report->Header.Next)) {
        if (!(report->Flags & 1)) continue;
        for (auto* sub = static_cast<SubReport_Header*>(report->SubReports.Head); sub;
             sub = static_cast<SubReport_Header*>(sub->Header.Next)) {
          if (sub->Header.StructID != kSubReportSteeringGraph || !(sub->Flags & 1)) continue;
          sPoint corners[4];
          if (CalcSubReportCorners(path, sub, &corners[0], &corners[1], &corners[2], &corners[3]) != 1) continue;
          if (!InsideCorners(test, corners)) continue;
          sPoint zero{};
          CalcGraphZeroPoint(path, sub, &zero);
          const auto* graph = static_cast<const SubReport_SteeringGraph*>(sub);
          for (PathPoint* p = FirstPoint(path); p; p = static_cast<PathPoint*>(p->Header.Next)) {
            // With zero.x 100, a scale of 2 and a distance of 15, the column stands at x 130
            // before the graph's rotation is applied.
            const double x = zero.x + graph->ScaleX * p->DistanceFromStartofPathInDU;
            const sPoint a = Turned({x, zero.y, 0}, zero, graph->Rotation);
            // The added 10 keeps the two ends apart when the length is 0, so the column still has
            // a direction.
            const sPoint b = Turned({x, zero.y + length + 10.0, 0}, zero, graph->Rotation);
            const double d = LineDistance2(test, a, b);
            if (d < best) {
              chosen = p;
              best = d;
            }
          }
        }
      }
      break;
    }
    default: break;
  }
  if (!chosen) return 1;
  if (pathPoint) *pathPoint = chosen;
  if (section) *section = chosen->Section;
  if (pointOnPath)
    *pointOnPath = chosen->Section ? chosen->Location[chosen->Section->Direction == 1 ? 1 : 0] : chosen->Location[0];
  return 1;
}
