#pragma once
// Road-design TIN surfaces: picking, listing and naming them, rebuilding
// them, and the ground elevations and profiles the engine asks of them,
// with a near-surface elevation for points just off a surface.
#include <cstdint>
#include <string>
#include <vector>

#include "kovex/kvdb.h"
#include "landrix/landrix.h"

struct CADObjectIdentifier;
struct CorvaldCadEntity;
struct DoFuncData;
struct DrawingSettings;
struct LinkedList;
struct PathClearanceGroundLine;
struct sPLine;
struct sPoint;

int32_t _impPickSurface(DrawingSettings* settings, CADObjectIdentifier* objectId);
int32_t _impRebuildSurfaces(CorvaldCadEntity* owningObject);
int32_t _impDoSurfacesNeedRebuilding(CorvaldCadEntity* owningObject);
int32_t _impGetElevationProfileFromSurfaceLandrix(CorvaldCadEntity* owningObject, const CADObjectIdentifier* surface,
                                                  const sPoint* pointA, const sPoint* pointB, sPLine* profile);
int32_t _impGetElevationProfilesFromSurfaceLandrix(CorvaldCadEntity* owningObject,
                                                   const CADObjectIdentifier* surface,
                                                   PathClearanceGroundLine* first);
int32_t _impGetGroundElevationsAtsPlineLandrix(DoFuncData* context, CorvaldCadEntity* owningObject,
                                               const CADObjectIdentifier* surface, sPLine* polyline, double zAdjust,
                                               int32_t neverUseNearSurfaceZ);
int32_t _impGetGroundElevationAtPointLandrix(DoFuncData* context, CorvaldCadEntity* owningObject,
                                             const CADObjectIdentifier* surface, int32_t dragging,
                                             const sPoint* point, double* groundLevel, double zAdjust,
                                             int32_t neverUseNearSurfaceZ);
int32_t _impListOfSurfacesLandrix(DrawingSettings* settings, LinkedList* list, int32_t dropList);

// The surfaces of the drawing (the list emptied first); the slot-594
// service's answer.
int32_t ListOfSurfaces(DrawingSettings* settings, LinkedList* list);
// The name of a surface; 1, or -1.
int32_t GetSurfaceName(const CADObjectIdentifier* id, std::u16string* name);
// The surface of that name, letter case aside, with the road-design kind;
// 1, or -1 with the id cleared.
int32_t GetNamedSurfaceObjectId(DrawingSettings* settings, const char16_t* testName, CADObjectIdentifier* id);
int32_t RebuildSurface(const CADObjectIdentifier* id);
int32_t DoesSurfaceNeedRebuilding(const CADObjectIdentifier* id);
// The first site of that name, walking from the last; the null id when
// none.
KvDbObjectId GetSiteID(KvDbDatabase* database, const std::u16string& name);

// The points of a TIN on an edge with one triangle, each once, in the
// order of the surface's points.
std::vector<KvGePoint3d> BoundaryVertices(const landrix::LndcSurface& surface);
// The point nearest to (x, y) in plan, the first of equal distances; null
// for no points.
const KvGePoint3d* NearestInPlan(const std::vector<KvGePoint3d>& points, double x, double y);

// The cached boundary points of the surfaces, per drawing settings: how
// many entries there are, and the entries of settings that are gone.
size_t CachedSurfaceEdgeCount();
void DropCachedSurfaceEdges(const DrawingSettings* settings);
// One surface's cached edge as the editor reactor keeps it: the surface,
// whether its points are stale, and whether the surface's changes reach the
// cache.
struct CachedSurfaceEdgeKey {
  KvDbObjectId Surface;
  bool Stale = false;
  bool ReactorAttached = false;
};
std::vector<CachedSurfaceEdgeKey> CachedSurfaceEdgesOf(const DrawingSettings* settings);
void DropCachedSurfaceEdge(const DrawingSettings* settings, const KvDbObjectId& surface);
// A changed surface: its points are collected again at their next use.
void MarkCachedSurfaceEdgesStale(const DrawingSettings* settings, const KvDbObjectId& surface);
void MarkCachedSurfaceEdgeReactorAttached(const DrawingSettings* settings, const KvDbObjectId& surface);
// Caches boundary points of a surface as collected (fresh).
void CacheSurfaceEdge(const DrawingSettings* settings, const KvDbObjectId& surface,
                      std::vector<KvGePoint3d> boundary);
