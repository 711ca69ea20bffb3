#pragma once
// Layers of the objects' drawings: the base layer of a path's entity and the
// layers of the outputs of its reports.
#include <cstdint>

#include "kovex/kvdb.h"

class swpaPathData;
struct PathHeader;

// Layer names take buffers of this many characters.
inline constexpr int32_t kLayerNameChars = 1024;

// The base layer name of a path's entity, without suffixes, into `name`;
// returns `name`. So far the entity's current layer.
char16_t* GetPathLayerName(PathHeader* path, swpaPathData* entity, char16_t* name);
// Finds (or makes) the path's base layer of that name; 1 with its id, -1
// when there is none. So far the entity's current layer.
int32_t CreatePathLayer(PathHeader* path, swpaPathData* entity, KvDbObjectId& layerId, const char16_t* name);
// Makes (when allowed) and caches the layers of every output of the path's
// reports as required objects of its entity; 1, or -1 without an entity. So
// far nothing is made.
int32_t PathObjCreateReportLayers(PathHeader* path, swpaPathData* entity, int32_t creationAllowed);
