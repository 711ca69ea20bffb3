#pragma once
// An analytic terrain in the host's terrain slots (one point, a polyline's
// vertices, a profile between two points, the profiles of a list of ground
// lines), installed for the lifetime of the object: a plane z = Base +
// SlopeX x + SlopeY y, optionally with a ridge of RidgeHeight above it for
// x in [RidgeFrom, RidgeTo]. The profile services can answer -11 (not
// available) instead.
#include <cmath>

#include "Paths.h"
#include "Slots.h"
#include "StructHeader.h"
#include "lib_dwg.h"

namespace path_testing {

struct AnalyticTerrain {
  double Base = 0;
  double SlopeX = 0;
  double SlopeY = 0;
  double RidgeFrom = 0;
  double RidgeTo = 0;
  double RidgeHeight = 0;
  // A hump along x: raised by HumpHeight where y lies within HumpFrom..HumpTo.
  double HumpFrom = 0;
  double HumpTo = 0;
  double HumpHeight = 0;
  bool ProfilesUnavailable = false;
  int32_t ProfileSamples = 41;

  double HeightAt(double x, double y) const {
    double z = Base + SlopeX * x + SlopeY * y;
    if (RidgeHeight != 0 && x >= RidgeFrom && x <= RidgeTo) z += RidgeHeight;
    if (HumpHeight != 0 && y >= HumpFrom && y <= HumpTo) z += HumpHeight;
    return z;
  }
};

inline AnalyticTerrain& Terrain() {
  static AnalyticTerrain terrain;
  return terrain;
}

inline int32_t FakeGroundElevationAtPoint(DoFuncData*, CorvaldCadEntity*, int32_t, int32_t, const sPoint* point,
                                          double* elevation, double addedHeight, int32_t) {
  *elevation = Terrain().HeightAt(point->x, point->y) + addedHeight;
  return 1;
}

inline int32_t FakeGroundElevationsAtsPline(DoFuncData*, CorvaldCadEntity*, int32_t, sPLine* line,
                                            double addedHeight, int32_t) {
  for (sPLineVertex* v = line->FirstVertex; v; v = v->Next) v->z = Terrain().HeightAt(v->x, v->y) + addedHeight;
  return 1;
}

inline int32_t FakeElevationProfileFromSurface(CorvaldCadEntity*, int32_t, const sPoint* start, const sPoint* end,
                                               sPLine* profile) {
  const AnalyticTerrain& t = Terrain();
  if (t.ProfilesUnavailable) return -11;
  const int32_t n = t.ProfileSamples;
  for (int32_t i = 0; i < n; ++i) {
    const double f = static_cast<double>(i) / (n - 1);
    const double x = start->x + (end->x - start->x) * f;
    const double y = start->y + (end->y - start->y) * f;
    sPLine::Add(profile, x, y, t.HeightAt(x, y));
  }
  return 1;
}

inline int32_t FakeElevationProfilesFromSurface(CorvaldCadEntity* object, int32_t surface,
                                                PathClearanceGroundLine* first) {
  if (Terrain().ProfilesUnavailable) return -11;
  for (auto* line = first; line; line = static_cast<PathClearanceGroundLine*>(HeaderOf(line)->Next))
    FakeElevationProfileFromSurface(object, surface, &line->StartPt, &line->EndPt, &line->SurfaceCrossSection);
  return 1;
}

class TerrainFake {
 public:
  explicit TerrainFake(const AnalyticTerrain& terrain = {}) {
    Terrain() = terrain;
    StoreSlot<slot::GetGroundElevationAtPoint>(::Settings, FakeGroundElevationAtPoint);
    StoreSlot<slot::GetGroundElevationsAtsPline>(::Settings, FakeGroundElevationsAtsPline);
    StoreSlot<slot::GetElevationProfileFromSurface>(::Settings, FakeElevationProfileFromSurface);
    StoreSlot<slot::GetElevationProfilesFromSurface>(::Settings, FakeElevationProfilesFromSurface);
  }
  ~TerrainFake() {
    ClearSlot<slot::GetGroundElevationAtPoint>(::Settings);
    ClearSlot<slot::GetGroundElevationsAtsPline>(::Settings);
    ClearSlot<slot::GetElevationProfileFromSurface>(::Settings);
    ClearSlot<slot::GetElevationProfilesFromSurface>(::Settings);
    Terrain() = AnalyticTerrain{};
  }
  TerrainFake(const TerrainFake&) = delete;
  TerrainFake& operator=(const TerrainFake&) = delete;
};

// Names a surface in the path's host data, as choosing one does.
inline void NameSurface(PathHeader* path, uint8_t id = 7) {
  path->HostData.SurfaceCADObjectID.Present = 1;
  path->HostData.SurfaceCADObjectID.Identity[0] = id;
  path->HostData.SurfaceFlags = 1;
}

}  // namespace path_testing
