#pragma once
// Terrain surfaces under drawing objects: the kind of a named surface, and
// elevations of points, polyline vertices and ground profiles taken from a
// host surface by vertical projection, or from a road-design-host surface
// through that host's services.
#include <cstdint>

class KvRxClass;
struct CADObjectIdentifier;
struct CorvaldCadEntity;
struct DoFuncData;
struct PathClearanceGroundLine;
struct sPLine;
struct sPoint;

// Surface kinds kept in a surface identifier's ObjectType.
constexpr int16_t kSurfaceKindUnknown = 0;
constexpr int16_t kSurfaceKindHost = 1000;
constexpr int16_t kSurfaceKindRoadDesign = 2000;

// At most this many samples make a ground profile.
constexpr int32_t kProfileSamples = 100;

// 1 when the class or one of its first 16 classes up the parent chain has
// the DXF name or the class name (without regard to case; empty or missing
// names are not compared), else -1; -1 with both names missing.
int32_t IsEntityKovexNamedDXFEntity(const KvRxClass* descriptor, const char16_t* dxfName,
                                    const char16_t* className);

// The services of the function table (slots 582, 587, 588, 589). Surface 0
// is the object's design surface, any other its existing ground.
int32_t _impGetGroundElevationAtPoint(DoFuncData* context, CorvaldCadEntity* object, int32_t surface,
                                      int32_t dragging, const sPoint* point, double* elevation, double addedHeight,
                                      int32_t flag);
int32_t _impGetGroundElevationsAtsPline(DoFuncData* context, CorvaldCadEntity* object, int32_t surface,
                                        sPLine* polyline, double addedHeight, int32_t flag);
int32_t _impGetElevationProfileFromSurface(CorvaldCadEntity* object, int32_t surface, const sPoint* start,
                                           const sPoint* end, sPLine* profile);
int32_t _impGetElevationProfilesFromSurface(CorvaldCadEntity* object, int32_t surface,
                                            PathClearanceGroundLine* first);
