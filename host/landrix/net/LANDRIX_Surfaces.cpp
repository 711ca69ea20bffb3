// Road-design surfaces: elevations on and near them, ground profiles,
// picks, lists and rebuilds.
#include "host/landrix/net/LANDRIX_Surfaces.h"

#include <cmath>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

#include "CorvaldCadEntity.h"
#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "NamedCadObject.h"
#include "Paths.h"
#include "Slots.h"
#include "host/krx/KRX_ProgressBar.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "kovex/kved.h"
#include "lib_dwg.h"
#include "platform/text.h"

namespace {

// Answers level questions about road-design TIN surfaces and finds, names and rebuilds those
// surfaces. An elevation or profile call opens the surface through a RoadDesignOperation, reads
// it, commits, and turns a landrix exception into the operation's Fail result. Points off a
// surface can borrow the level of the nearest boundary point; those boundary points are kept in
// one process-wide cache keyed by drawing settings and surface, shared by the elevation code and
// the functions that mark, drop or fill its entries. Success is mostly 1 and failure -1, but the
// pick returns 0 when it is ended without a surface.
constexpr char kUnitExtract[] = "HOST\\LANDRIX\\net\\SurfaceExtract";
constexpr char kUnitList[] = "HOST\\LANDRIX\\net\\SurfaceList";
constexpr char kUnitRebuild[] = "HOST\\LANDRIX\\net\\SurfaceRebuild";
constexpr char kUnitSites[] = "HOST\\LANDRIX\\net\\Sites";

constexpr int32_t kPickPrompt = 41316;
constexpr int32_t kPickComplaint = 41317;
constexpr int32_t kBoundaryProgress = 41326;
constexpr int16_t kStructIdPath = 203;

// The elevation given to a point off a surface that has no near-surface
// level.
constexpr double kOffSurface = -10000.0;

// The boundary points of one surface as last collected, and the surface's
// fingerprint then: a change of the surface makes them stale.
struct CachedSurfaceEdge {
  // Empty when the surface has no boundary, and also after a collection that failed; in both cases
  // no near-surface level is given.
  std::vector<KvGePoint3d> BoundaryVertices;
  int32_t Fingerprint = 0;
  // Starts true so that a new entry is collected at its first use, even for a surface whose
  // fingerprint happens to be 0.
  bool Stale = true;
  bool ReactorAttached = false;  // the surface tells the cache of its changes
};

// By drawing settings and surface (database serial and handle).
using CacheKey = std::tuple<const DrawingSettings*, uint64_t, uint64_t>;
// Built at the first call. A std::map keeps references to its entries valid while others are
// inserted, which lets ElevationOnSurface hold one while it fills it; erasing that entry would end
// the reference.
std::map<CacheKey, CachedSurfaceEdge>& Cache() {
  static std::map<CacheKey, CachedSurfaceEdge> cache;
  return cache;
}

// The object's own settings win over those of the context. The result can be null, and
// ElevationOnSurface then gives no near-surface level.
DrawingSettings* SettingsOf(const CorvaldCadEntity* object, const DoFuncData* context) {
  if (object && object->HostData.DrawingSettings) return object->HostData.DrawingSettings;
  return context ? context->Settings : nullptr;
}

// Collects the points of the surface on an edge with one triangle, once
// each, behind a progress bar.
void CollectBoundary(const landrix::LndcSurface& surface, CachedSurfaceEdge* entry) {
  // Cleared before anything can throw, so a failed collection leaves an empty list and not the
  // points of the surface as it was before.
  entry->BoundaryVertices.clear();
  const auto& vertices = surface.vertices();
  KovexProgressBarControlData progress{};
  _impInitalizeHostProgressBarFromResourceId(&progress, kBoundaryProgress);
  // Clamped because the step count is 32 bits wide while a vertex count is a size_t.
  progress.TotalSteps = static_cast<int32_t>(std::min<size_t>(vertices.size(), INT32_MAX));
  try {
    entry->BoundaryVertices = BoundaryVertices(surface);
  } catch (const landrix::Exception&) {
    // The bar is closed before the exception goes on to the caller's handler, since nothing
    // further up knows of it.
    _impCloseHostProgressBar(&progress);
    throw;
  }
  _impUpdateHostProgressBar(&progress, progress.TotalSteps);
  _impCloseHostProgressBar(&progress);
}

// The elevation at a point of an open surface: on the surface its level;
// off it, the level of the nearest boundary point when the near-surface
// level may be used. 1, or -1 (off the surface without a near level: the
// elevation is then -10000.0 when the near level was not to be used, and
// untouched when there is no boundary to take it from).
int32_t ElevationOnSurface(DrawingSettings* settings, const CADObjectIdentifier* key,
                           const landrix::LndcSurface& surface, double x, double y, double zAdjust,
                           double* elevation, int32_t neverUseNearSurfaceZ) {
  double z = 0;
  // The adjustment is added to the surface's own level: 52.30 on the surface with a zAdjust of
  // 0.20 gives 52.50.
  if (surface.elevationAt(x, y, &z)) {
    *elevation = z + zAdjust;
    return 1;
  }
  // The cache is keyed by the settings, so without them no boundary is looked up. The off-surface
  // value goes out as it is, without zAdjust: with an adjustment of 0.5 the caller still gets
  // -10000.0 and can test for it.
  if (!settings || (Settings && Settings->NeverUseNearSurfaceZWhenOffSurface) || neverUseNearSurfaceZ) {
    *elevation = kOffSurface;
    return -1;
  }
  // An identifier that isn't present falls back on the id of the open surface. The key has to
  // match the id given to the mark and drop functions, or they miss the entry.
  const KvDbObjectId keyId = key && key->Present ? IdOfIdentifier(key) : surface.objectId();
  CachedSurfaceEdge& entry = Cache()[CacheKey{settings, keyId.databaseSerial, keyId.handle}];
  // Either sign is enough to collect again: the flag set from outside by
  // MarkCachedSurfaceEdgesStale, or a fingerprint that has moved on without anyone telling the
  // cache.
  if (entry.Stale || entry.Fingerprint != surface.fingerprint()) {
    // A collection that fails still leaves the entry current (and empty):
    // the surface is walked again only once it has changed, not at every
    // point asked for.
    entry.Fingerprint = surface.fingerprint();
    entry.Stale = false;
    HourGlassCursorOn();
    try {
      CollectBoundary(surface, &entry);
    } catch (const landrix::Exception&) {
      // The cursor is switched back on the failing path as well, so each HourGlassCursorOn is
      // paired with one Off.
      HourGlassCursorOff();
      throw;
    }
    HourGlassCursorOff();
  }
  // Nearness is measured in plan only, over all boundary points. With boundary points (0,0,10) and
  // (10,0,12), a point at (8,-1) has squared distances 65 and 5, so it takes level 12 plus
  // zAdjust.
  const KvGePoint3d* nearest = NearestInPlan(entry.BoundaryVertices, x, y);
  // Without a boundary there is no level to give: the caller must not take
  // a made-up one for ground.
  if (!nearest) return -1;
  *elevation = nearest->z + zAdjust;
  return 1;
}

// The surface of an identifier, opened (erased ones too) through the
// operation; an erased one clears the caller's identifier, which then names
// nothing.
const landrix::LndcSurface* OpenSurface(const RoadDesignOperation& operation, const CADObjectIdentifier* surface) {
  // A null result covers an empty identifier, an operation without a transaction, a failed open
  // and an erased surface; the callers answer -1 to each of them alike.
  const KvDbObjectId id = IdOfIdentifier(surface);
  if (id.isNull() || !operation.transaction()) return nullptr;
  KvDbObject* object = nullptr;
  // Erased objects are let through here so that the isErased test below can tell them from a
  // failed open; only an erased surface clears the identifier, and a failed open leaves it as it
  // was.
  if (operation.transaction()->getObject(object, id, Kv::kForRead, true) != Kv::eOk || !object) return nullptr;
  if (object->isErased()) {
    // The entity forgets the surface (its identifier is one of its own
    // fields, handed in for this).
    SetIdentifier(const_cast<CADObjectIdentifier*>(surface), {}, 0);
    return nullptr;
  }
  return landrix::LndcSurface::cast(object);
}

// A path that asks with its vertical clearance set is refused.
bool Refused(const CorvaldCadEntity* object) {
  // The StructID test must stay first: only an object with that id may be read as a PathHeader.
  // The object itself must not be null, which callers check before they come here.
  return object->Header.StructID == kStructIdPath &&
         reinterpret_cast<const PathHeader*>(object)->VerticalClearance != 0;
}

// Adds a vertex at the end of the polyline with no bulge, so the profile runs straight from point
// to point. A vertex that can't be made is left out.
void AppendVertex(sPLine* pline, double x, double y, double z) {
  sPLineVertex* vertex = NewsPLineVertex(pline, kUnitExtract, __LINE__);
  if (!vertex) return;
  vertex->x = x;
  vertex->y = y;
  vertex->z = z;
  vertex->Bulge = 0;
}

// The ground profile from A to B: the level at A, every crossing of the
// TIN's edges (a first one within `small` of A passed over), the level at B.
// An end off the surface is left out rather than given a made-up level.
int32_t SurfaceProfile(const landrix::LndcSurface& surface, double small, const sPoint& a, const sPoint& b,
                       sPLine* profile) {
  // The old profile goes first, because the tests of FirstVertex and LastVertex below must see
  // only vertices of this run.
  sPLine::Drop(profile);
  double z = 0;
  if (surface.elevationAt(a.x, a.y, &z)) AppendVertex(profile, a.x, a.y, z);
  try {
    // Only the first crossing can be passed over, and only when A has its own vertex. With small
    // at 0.005, a crossing 0.003 from A is dropped if A is on the surface; if A is off it, that
    // crossing is kept as the start of the profile.
    bool first = true;
    for (const KvGePoint3d& p : surface.sampleElevations({a.x, a.y, 0}, {b.x, b.y, 0})) {
      const bool nearA = std::hypot(p.x - a.x, p.y - a.y) <= small;
      if (first && nearA && profile->FirstVertex) {
        first = false;
        continue;
      }
      first = false;
      AppendVertex(profile, p.x, p.y, p.z);
    }
  } catch (const landrix::Exception& ex) {
    // A failed sampling is reported here and not passed on: the profile still gets its end at B,
    // and the result stays 1.
    HandleDotNETException(kUnitExtract, __LINE__, 1, ex);
  }
  if (surface.elevationAt(b.x, b.y, &z)) {
    sPLineVertex* last = profile->LastVertex;
    // A last vertex within small of B is moved onto B, so the profile ends exactly there without a
    // tiny extra segment. When A and B themselves lie that close and nothing is sampled between,
    // the vertex of A is the one moved and a single vertex remains.
    if (last && std::hypot(last->x - b.x, last->y - b.y) <= small) {
      last->x = b.x;
      last->y = b.y;
      last->z = z;
    } else {
      AppendVertex(profile, b.x, b.y, z);
    }
  }
  return 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Elevations

int32_t _impGetGroundElevationAtPointLandrix(DoFuncData* context, CorvaldCadEntity* owningObject,
                                             const CADObjectIdentifier* surface, int32_t, const sPoint* point,
                                             double* groundLevel, double zAdjust, int32_t neverUseNearSurfaceZ) {
  if (!LandrixAvailable()) return -1;
  // Set before the checks that follow, so a refused object or a surface that can't be opened
  // leaves zAdjust as the level. The return value must be tested, as that number looks like a real
  // elevation.
  if (groundLevel) *groundLevel = zAdjust;
  if (!owningObject || !point || !groundLevel || Refused(owningObject)) return -1;
  RoadDesignOperation operation(kUnitExtract);
  try {
    const landrix::LndcSurface* tin = OpenSurface(operation, surface);
    if (!tin) return -1;
    const int32_t result = ElevationOnSurface(SettingsOf(owningObject, context), surface, *tin, point->x, point->y,
                                              zAdjust, groundLevel, neverUseNearSurfaceZ);
    // Being off the surface is an answer and not a failure, so the operation is committed for a
    // result of -1 too.
    operation.Commit();
    return result;
  } catch (const landrix::Exception& ex) {
    return operation.Fail(__LINE__, ex);
  }
}

// Sets the z of each vertex from the surface and goes on past those without a level. With three
// vertices and the middle one off the surface without a near level, the outer two are updated, the
// middle keeps its z, and the result is -1.
int32_t _impGetGroundElevationsAtsPlineLandrix(DoFuncData* context, CorvaldCadEntity* owningObject,
                                               const CADObjectIdentifier* surface, sPLine* polyline, double zAdjust,
                                               int32_t neverUseNearSurfaceZ) {
  if (!LandrixAvailable() || !owningObject || !polyline || Refused(owningObject)) return -1;
  if (!polyline->FirstVertex) return 1;
  RoadDesignOperation operation(kUnitExtract);
  try {
    const landrix::LndcSurface* tin = OpenSurface(operation, surface);
    if (!tin) return -1;
    DrawingSettings* settings = SettingsOf(owningObject, context);
    int32_t result = 1;
    for (sPLineVertex* v = polyline->FirstVertex; v; v = v->Next) {
      // A local copy takes the result, so the -10000.0 of a point off the surface doesn't reach
      // the polyline.
      double z = v->z;
      if (ElevationOnSurface(settings, surface, *tin, v->x, v->y, zAdjust, &z, neverUseNearSurfaceZ) == 1) v->z = z;
      else result = -1;
    }
    operation.Commit();
    return result;
  } catch (const landrix::Exception& ex) {
    return operation.Fail(__LINE__, ex);
  }
}

// The profile is emptied before the other arguments are checked, so after an early -1 it holds
// nothing from an earlier call. Crossings within 5 mm of an end, in the object's units, are merged
// with that end.
int32_t _impGetElevationProfileFromSurfaceLandrix(CorvaldCadEntity* owningObject, const CADObjectIdentifier* surface,
                                                  const sPoint* pointA, const sPoint* pointB, sPLine* profile) {
  if (profile) sPLine::Drop(profile);
  if (!LandrixAvailable() || !owningObject || !surface || !pointA || !pointB || !profile) return -1;
  RoadDesignOperation operation(kUnitExtract);
  try {
    const landrix::LndcSurface* tin = OpenSurface(operation, surface);
    if (!tin) return -1;
    const int32_t result = SurfaceProfile(*tin, CorvaldCadEntity::_1mm(owningObject) * 5, *pointA, *pointB, profile);
    operation.Commit();
    return result;
  } catch (const landrix::Exception& ex) {
    return operation.Fail(__LINE__, ex);
  }
}

// Fills the cross section of each ground line in the chain from one opening of the surface. A
// sampling failure on one line is dealt with in SurfaceProfile and doesn't stop the others; any
// other landrix exception ends the run with the lines already done left filled.
int32_t _impGetElevationProfilesFromSurfaceLandrix(CorvaldCadEntity* owningObject,
                                                   const CADObjectIdentifier* surface,
                                                   PathClearanceGroundLine* first) {
  if (!LandrixAvailable() || !owningObject || !surface || !first) return -1;
  RoadDesignOperation operation(kUnitExtract);
  try {
    const landrix::LndcSurface* tin = OpenSurface(operation, surface);
    if (!tin) return -1;
    const double small = CorvaldCadEntity::_1mm(owningObject) * 5;
    for (auto* line = first; line; line = static_cast<PathClearanceGroundLine*>(line->Header.Next))
      SurfaceProfile(*tin, small, line->StartPt, line->EndPt, &line->SurfaceCrossSection);
    operation.Commit();
    return 1;
  } catch (const landrix::Exception& ex) {
    return operation.Fail(__LINE__, ex);
  }
}

size_t CachedSurfaceEdgeCount() { return Cache().size(); }

// The keys hold the bare address of the settings, so the entries must go before that address can
// be used again; otherwise new settings there would find the old ones' boundaries. erase hands
// back the next position, which keeps the walk valid.
void DropCachedSurfaceEdges(const DrawingSettings* settings) {
  auto& cache = Cache();
  for (auto it = cache.begin(); it != cache.end();)
    it = std::get<0>(it->first) == settings ? cache.erase(it) : std::next(it);
}

// Returns copies, so the caller may drop or mark entries while going through the list.
std::vector<CachedSurfaceEdgeKey> CachedSurfaceEdgesOf(const DrawingSettings* settings) {
  std::vector<CachedSurfaceEdgeKey> edges;
  for (const auto& [key, entry] : Cache())
    if (std::get<0>(key) == settings)
      edges.push_back({KvDbObjectId{std::get<1>(key), std::get<2>(key)}, entry.Stale, entry.ReactorAttached});
  return edges;
}

// The note that a reactor is attached goes with the entry; a later entry for the same surface
// starts without it.
void DropCachedSurfaceEdge(const DrawingSettings* settings, const KvDbObjectId& surface) {
  Cache().erase(CacheKey{settings, surface.databaseSerial, surface.handle});
}

// Does nothing for a surface without an entry, since a new one starts stale anyway. The old points
// stay in place until the next point off the surface needs them and has them collected again.
void MarkCachedSurfaceEdgesStale(const DrawingSettings* settings, const KvDbObjectId& surface) {
  const auto found = Cache().find(CacheKey{settings, surface.databaseSerial, surface.handle});
  if (found != Cache().end()) found->second.Stale = true;
}

// The entry must exist already, or the mark is lost: no entry is made here.
void MarkCachedSurfaceEdgeReactorAttached(const DrawingSettings* settings, const KvDbObjectId& surface) {
  const auto found = Cache().find(CacheKey{settings, surface.databaseSerial, surface.handle});
  if (found != Cache().end()) found->second.ReactorAttached = true;
}

// Makes the entry when there is none, unlike the two mark functions, and leaves ReactorAttached as
// it was in one that exists.
void CacheSurfaceEdge(const DrawingSettings* settings, const KvDbObjectId& surface,
                      std::vector<KvGePoint3d> boundary) {
  CachedSurfaceEdge& entry = Cache()[CacheKey{settings, surface.databaseSerial, surface.handle}];
  entry.BoundaryVertices = std::move(boundary);
  entry.Stale = false;
}

// ---------------------------------------------------------------------------
// Picks, lists and names

int32_t _impPickSurface(DrawingSettings*, CADObjectIdentifier* objectId) {
  // Without a place for the answer nothing is asked, and the result is still 1.
  if (!objectId) return 1;
  // Cleared before the prompt, so a cancelled pick leaves an identifier that names nothing.
  SetIdentifier(objectId, {}, 0);
  const std::u16string prompt = UiText(kPickPrompt) + u"\n";
  const std::u16string complaint = UiText(kPickComplaint) + u"\n";
  // Null when no such class is registered; then only road-design surfaces can be picked.
  const KvRxClass* hostSurface = kvrxClassDictionaryFind(u"KvDbSurface");
  for (;;) {
    kv_name name = {0, 0};
    KvGePoint3d pick;
    const int32_t result = kvedEntSel(prompt, name, pick);
    if (result == kKvError || result == kKvCancel) return 0;
    if (result == kKvNone) {
      kvutPrintf(complaint);
      continue;
    }
    // Any other result, like an object that can't be opened below, asks again without the
    // complaint.
    if (result != kKvNormal) continue;
    KvDbObjectId id;
    KvDbObject* object = nullptr;
    if (kvdbGetObjectId(id, name) != Kv::eOk || kvdbOpenObject(object, id, Kv::kForRead) != Kv::eOk) continue;
    const KvRxClass* type = object->isA();
    // A host surface may be of any class derived from KvDbSurface, while a road-design surface is
    // known by the DXF name of its own class. Where both hold, the host kind is stored.
    const bool host = hostSurface && object->isKindOf(hostSurface);
    const bool roadDesign = type && type->dxfName() == u"LNDC_Surface";
    // Closed before the verdict is acted on, so that neither the return nor another round of the
    // loop leaves the object open.
    object->close();
    if (host || roadDesign) {
      SetIdentifier(objectId, id, host ? kHostSurfaceKind : kRoadDesignSurfaceKind);
      return 1;
    }
    kvutPrintf(complaint);
  }
}

namespace {

struct NamedSurface {
  std::u16string Name;
  KvDbObjectId Id;
};

// Lists the surfaces in the reverse of the database's order and skips those that can't be opened.
// The names are copied out, so the list stays usable after the operation is committed.
std::vector<NamedSurface> Surfaces(const RoadDesignOperation& operation, KvDbDatabase* database) {
  std::vector<NamedSurface> found;
  const auto ids = landrix::ObjectsOfClass(database, landrix::LndcSurface::desc());
  for (auto it = ids.rbegin(); it != ids.rend(); ++it)
    if (const auto* surface = OpenRoadDesignObject<landrix::LndcSurface>(operation, *it))
      found.push_back(NamedSurface{surface->name(), *it});
  return found;
}

// Null stands for each reason not to look: Landrix not available, no database for the settings, or
// a drawing that isn't a Landrix one.
KvDbDatabase* RoadDesignDrawing(DrawingSettings* settings) {
  if (!LandrixAvailable()) return nullptr;
  KvDbDatabase* database = DatabaseOfSettings(settings);
  return database && IsDrawingALandrixDrawing(database) ? database : nullptr;
}

}  // namespace

int32_t _impListOfSurfacesLandrix(DrawingSettings* settings, LinkedList* list, int32_t dropList) {
  // Done before the drawing is checked, so a failing call with dropList set still leaves the list
  // empty and not out of date.
  if (dropList && list) DropNamedCadObjectLList(list);
  KvDbDatabase* database = RoadDesignDrawing(settings);
  if (!database || !list) return -1;
  RoadDesignOperation operation(kUnitList);
  try {
    const std::vector<NamedSurface> found = Surfaces(operation, database);
    operation.Commit();
    for (const NamedSurface& surface : found)
      AppendNamedCadObject(list, surface.Name, surface.Id, kRoadDesignSurfaceKind, kUnitList, __LINE__);
    return 1;
  } catch (const landrix::Exception& ex) {
    return operation.Fail(__LINE__, ex);
  }
}

// Empties the list itself and passes 0 for dropList, so the slot's function only appends.
int32_t ListOfSurfaces(DrawingSettings* settings, LinkedList* list) {
  if (list) DropNamedCadObjectLList(list);
  return CallSlot<slot::ListOfSurfacesLandrix, int32_t>(settings, list, 0);
}

int32_t GetSurfaceName(const CADObjectIdentifier* id, std::u16string* name) {
  RoadDesignOperation operation(kUnitList);
  try {
    const auto* surface = OpenRoadDesignObject<landrix::LndcSurface>(operation, IdOfIdentifier(id));
    if (!surface) return -1;
    if (name) *name = surface->name();
    operation.Commit();
    return 1;
  } catch (const landrix::Exception& ex) {
    return operation.Fail(__LINE__, ex);
  }
}

// Finds a surface by name without regard to ASCII case. Of several matches the first in the order
// of Surfaces wins, which is the last in the database: with EG stored before eg, a search for Eg
// gives the second.
int32_t GetNamedSurfaceObjectId(DrawingSettings* settings, const char16_t* testName, CADObjectIdentifier* id) {
  if (id) SetIdentifier(id, {}, 0);
  KvDbDatabase* database = RoadDesignDrawing(settings);
  if (!database || !testName || !testName[0]) return -1;
  RoadDesignOperation operation(kUnitList);
  try {
    const std::vector<NamedSurface> found = Surfaces(operation, database);
    operation.Commit();
    const std::u16string wanted = platform::AsciiLower(testName);
    for (const NamedSurface& surface : found)
      if (platform::AsciiLower(surface.Name) == wanted) {
        if (id) SetIdentifier(id, surface.Id, kRoadDesignSurfaceKind);
        return 1;
      }
    return -1;
  } catch (const landrix::Exception& ex) {
    return operation.Fail(__LINE__, ex);
  }
}

// Tells whether a site of exactly this name exists, case included. Since the id is the document's,
// two different sites give the same one; an empty id means no such site or a failure.
KvDbObjectId GetSiteID(KvDbDatabase* database, const std::u16string& name) {
  RoadDesignOperation operation(kUnitSites);
  try {
    const auto* document =
        OpenRoadDesignObject<landrix::LndcDocument>(operation, landrix::GetLandrixDocument(database));
    if (!document) return {};
    const auto& sites = document->sites();
    for (auto it = sites.rbegin(); it != sites.rend(); ++it)
      if (*it == name) {
        operation.Commit();
        return document->objectId();  // sites live in the document
      }
    operation.Commit();
    return {};
  } catch (const landrix::Exception& ex) {
    operation.Fail(__LINE__, ex);
    return {};
  }
}

// ---------------------------------------------------------------------------
// Rebuilds

int32_t RebuildSurface(const CADObjectIdentifier* id) {
  if (!LandrixAvailable()) return -1;
  RoadDesignOperation operation(kUnitRebuild);
  try {
    // Opened for writing, unlike the other lookups, because the rebuild changes the surface.
    auto* surface = OpenRoadDesignObject<landrix::LndcSurface>(operation, IdOfIdentifier(id), Kv::kForWrite);
    if (!surface) return -1;
    surface->rebuild();
    operation.Commit();
    return 1;
  } catch (const landrix::Exception& ex) {
    return operation.Fail(__LINE__, ex);
  }
}

// Gives 1 only when a rebuild is due. An up-to-date surface and one that can't be opened both give
// -1, so callers should compare with 1 and not read -1 as an error.
int32_t DoesSurfaceNeedRebuilding(const CADObjectIdentifier* id) {
  RoadDesignOperation operation(kUnitRebuild);
  try {
    const auto* surface = OpenRoadDesignObject<landrix::LndcSurface>(operation, IdOfIdentifier(id));
    if (!surface) return -1;
    const bool needs = surface->isOutOfDate() || surface->isReferenceStale();
    operation.Commit();
    return needs ? 1 : -1;
  } catch (const landrix::Exception& ex) {
    return operation.Fail(__LINE__, ex);
  }
}

namespace {

bool SameSurface(const CADObjectIdentifier& a, const CADObjectIdentifier& b) {
  return IdOfIdentifier(&a) == IdOfIdentifier(&b);
}

}  // namespace

// Rebuilds the design surface and then the EG one, unless both identifiers name the same surface,
// which is then rebuilt once. The result is the design surface's alone; a failure of the other
// doesn't show in it.
int32_t _impRebuildSurfaces(CorvaldCadEntity* owningObject) {
  if (!owningObject) return -1;
  const HostInterfaceData& data = owningObject->HostData;
  const int32_t design = RebuildSurface(&data.SurfaceCADObjectID);
  if (data.EGSurfaceCADObjectID.Present && !SameSurface(data.EGSurfaceCADObjectID, data.SurfaceCADObjectID))
    RebuildSurface(&data.EGSurfaceCADObjectID);
  return design;
}

// The EG surface is asked first and settles the answer if it needs rebuilding; otherwise the
// answer is the design surface's. Either one out of date is thus enough for 1.
int32_t _impDoSurfacesNeedRebuilding(CorvaldCadEntity* owningObject) {
  if (!owningObject) return -1;
  const HostInterfaceData& data = owningObject->HostData;
  if (data.EGSurfaceCADObjectID.Present && !SameSurface(data.EGSurfaceCADObjectID, data.SurfaceCADObjectID) &&
      DoesSurfaceNeedRebuilding(&data.EGSurfaceCADObjectID) == 1)
    return 1;
  return DoesSurfaceNeedRebuilding(&data.SurfaceCADObjectID);
}
