// Road-design profiles read: levels at a point, a profile in its view.
#include "host/landrix/net/LANDRIX_Profiles.h"

#include <algorithm>
#include <cmath>

#include "CorvaldCadEntity.h"
#include "Slots.h"
#include "host/landrix/net/LANDRIX_Alignments.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "lib_dwg.h"

namespace {

// Finds the station of a plan point on an alignment and reads a profile there, either as one
// elevation and grade or as a whole polyline in a profile view. Both readers reset their outputs
// before anything can fail, then open their objects through one RoadDesignOperation. An exception
// from the road-design library that reaches them is handed to that operation's Fail, while the
// station lookup catches its own and falls back to the start station.
constexpr char kUnitExtract[] = "HOST\\LANDRIX\\net\\ProfileExtract";
constexpr double kScalingTolerance = 0.0001;

}  // namespace

int32_t ImprovedAlignmentStationOffset(const landrix::LndcAlignment& alignment, double x, double y, double* station,
                                       double* offset) {
  double s = alignment.startStation();
  double o = 0;
  int32_t result = 1;
  try {
    // The point is first dropped onto the alignment and the station is asked for that foot point.
    // The offset is the plan distance between the two, so it has no sign and does not tell left
    // from right.
    const KvGePoint3d closest = alignment.closestPoint({x, y, 0});
    s = alignment.stationOffset(closest).station;
    o = std::hypot(x - closest.x, y - closest.y);
  } catch (const landrix::Exception& ex) {
    HandleDotNETException(kUnitExtract, __LINE__, 1, ex);
    s = alignment.startStation();
    result = -1;
  }
  // The clamp keeps rounding at the ends from giving a station outside the alignment, and it
  // covers the fallback value too.
  s = std::clamp(s, alignment.startStation(), alignment.endStation());
  if (station) *station = s;
  if (offset) *offset = o;
  return result;
}

int32_t _impGetProfileElevationAtPoint(DrawingSettings*, const CADObjectIdentifier* alignmentId,
                                       const CADObjectIdentifier* profileId, const sPoint* point,
                                       const sPoint* targetPoint, double* elevation, double* grade) {
  if (elevation) *elevation = 0;
  if (grade) *grade = 0;
  const KvDbObjectId alignmentHostId = IdOfIdentifier(alignmentId), profileHostId = IdOfIdentifier(profileId);
  if (!LandrixAvailable() || !point || alignmentHostId.isNull() || profileHostId.isNull()) return -1;
  RoadDesignOperation operation(kUnitExtract);
  try {
    const auto* alignment = OpenRoadDesignObject<landrix::LndcAlignment>(operation, alignmentHostId);
    const auto* profile = OpenRoadDesignObject<landrix::LndcProfile>(operation, profileHostId);
    if (!alignment || !profile) return -1;
    double station = 0, offset = 0;
    ImprovedAlignmentStationOffset(*alignment, point->x, point->y, &station, &offset);
    double z = 0, g = 0;
    const bool found = profile->elevationAt(station, &z) && profile->gradeAt(station, &g);
    // The stored grade follows rising stations, so it is negated when the target lies back along
    // the alignment: 0.02 at station 100 with a target at station 80 gives -0.02. Equal stations
    // keep the sign.
    if (found && targetPoint) {
      // The grade runs from the point towards the target.
      double target = 0;
      ImprovedAlignmentStationOffset(*alignment, targetPoint->x, targetPoint->y, &target, &offset);
      if (target < station) g = -g;
    }
    operation.Commit();
    if (!found) return -1;
    if (elevation) *elevation = z;
    if (grade) *grade = g;
    return 1;
  } catch (const landrix::Exception& ex) {
    return operation.Fail(__LINE__, ex);
  }
}

bool ExtractAlignmentFromLandrixProfile(const KvDbObjectId& profileId, sPLine* pline, double* scalingFactor,
                                        bool* scalingError, bool* multipleViewsError) {
  if (scalingFactor) *scalingFactor = 1;
  if (scalingError) *scalingError = false;
  if (multipleViewsError) *multipleViewsError = false;
  RoadDesignOperation operation(kUnitExtract);
  try {
    const auto* profile = OpenRoadDesignObject<landrix::LndcProfile>(operation, profileId);
    if (!profile) return false;
    const auto* alignment = OpenRoadDesignObject<landrix::LndcAlignment>(operation, profile->alignment());
    // A profile whose alignment does not open still counts as read: the result is true, with no
    // vertices added and a scale of 1.
    if (!alignment) {
      operation.Commit();
      return true;
    }
    const auto& views = alignment->profileViews();
    if (multipleViewsError) *multipleViewsError = views.size() > 1;
    // Every view gives its scale (a distorted one sets the error), but only
    // the first one walked, the last view, gives the points.
    bool read = false;
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
      const auto* view = OpenRoadDesignObject<landrix::LndcProfileView>(operation, *it);
      if (!view) continue;
      // One station and one unit of elevation are mapped into the drawing to measure the scales. A
      // view with heights drawn tenfold gives dx 1 and dy 10, which sets the scaling error.
      const KvGePoint3d a = view->viewPoint(view->startStation(), 0);
      const KvGePoint3d b = view->viewPoint(view->startStation() + 1, 1);
      const double dx = std::fabs(b.x - a.x), dy = std::fabs(b.y - a.y);
      if (scalingFactor) *scalingFactor = dx;
      if (scalingError && std::fabs(dx - dy) > kScalingTolerance) *scalingError = true;
      const double start = profile->startStation(), end = profile->endStation();
      double step = kAlignmentSampleStep;
      // A length of 50,000 would need 200,001 vertices at 0.25, so the step becomes 50,000 /
      // 100,000 = 0.5.
      if ((end - start) / step + 1 > kMaxAlignmentVertices) step = (end - start) / (kMaxAlignmentVertices - 1);
      const auto count = static_cast<int64_t>(std::ceil((end - start) / step));
      // A null polyline skips the sampling but still gets the views measured. `read` stops later
      // views from adding the same profile again.
      for (int64_t i = 0; pline && !read && i < count; ++i) {
        const double station = start + static_cast<double>(i) * step;
        if (station >= end) break;
        double z = 0;
        // A station without an elevation adds no vertex, so the polyline runs straight across the
        // gap.
        if (!profile->elevationAt(station, &z)) continue;
        const KvGePoint3d p = view->viewPoint(station, z);
        sPLineVertex* vertex = NewsPLineVertex(pline, kUnitExtract, __LINE__);
        if (!vertex) break;
        vertex->x = p.x;
        vertex->y = p.y;
        vertex->z = 0;
        vertex->Bulge = 0;
      }
      read = true;
    }
    operation.Commit();
    return true;
  } catch (const landrix::Exception& ex) {
    operation.Fail(__LINE__, ex);
    return false;
  }
}

int32_t ExtractProfileData(DrawingSettings*, const CADObjectIdentifier*, LinkedList*, double*, bool*, bool*) {
  return -1;
}
