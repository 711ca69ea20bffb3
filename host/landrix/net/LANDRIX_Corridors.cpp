// Road-design corridors made, filled, rebuilt, listed and looked up.
#include "host/landrix/net/LANDRIX_Corridors.h"

#include <algorithm>
#include <memory>
#include <type_traits>

#include "CorvaldCadEntity.h"
#include "DrawingSettings.h"
#include "NamedCadObject.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"
#include "landrix/corridor.h"
#include "platform/text.h"

namespace {

// These names label the operations below. The list helpers also hand theirs to
// AppendNamedCadObject, together with the source line.
constexpr char kUnitBuild[] = "HOST\\LANDRIX\\net\\CorridorBuild";
constexpr char kUnitRebuild[] = "HOST\\LANDRIX\\net\\CorridorRebuild";
constexpr char kUnitSurface[] = "HOST\\LANDRIX\\net\\CorridorSurface";
constexpr char kUnitList[] = "HOST\\LANDRIX\\net\\CorridorList";
constexpr char kUnitAssemblyList[] = "HOST\\LANDRIX\\net\\AssemblyList";
constexpr char kUnitBaseLineUpdate[] = "HOST\\LANDRIX\\net\\BaseLineUpdate";
constexpr char kUnitDefaults[] = "HOST\\LANDRIX\\net\\CorridorDefaults";

// The control-link key of a product object's corridor.
constexpr int16_t kCorridorLinkType = 500;

// Written as it stands into a new corridor surface; when surfaces are searched, both sides are
// lower-cased first, so "TOP" or "top" matches too.
constexpr char16_t kTopLinkCode[] = u"Top";

// Appends a new entity to the model space of the database through the
// operation's transaction; its id, null when it could not be added (the
// entity is then deleted).
template <typename T>
KvDbObjectId AppendToModelSpace(const RoadDesignOperation& operation, KvDbDatabase* database,
                                std::unique_ptr<T> entity) {
  KvDbObject* object = nullptr;
  KvDbObjectId id;
  // The tests run left to right: the database is checked before its model space is asked for, and
  // the object is cast only once getObject has succeeded. On an early return the unique_ptr still
  // owns the entity and deletes it.
  if (!database || operation.transaction()->getObject(object, database->modelSpaceId(), Kv::kForWrite) != Kv::eOk ||
      !KvDbBlockTableRecord::cast(object) ||
      KvDbBlockTableRecord::cast(object)->appendKvDbEntity(id, entity.get()) != Kv::eOk)
    return {};
  // Once appended, the entity must no longer be deleted here, so the unique_ptr gives it up before
  // it is closed. The addition lasts only if the caller commits the operation.
  entity.release()->close();
  return id;
}

// Opens the corridor for read (`change` upgrades it when it changes it);
// what `change` answers, false on a failure. A change that answers false
// is taken back with the transaction, so that nothing half made stays.
template <typename Change>
bool ChangeCorridor(const char* unit, const KvDbObjectId& corridorId, Change change) {
  RoadDesignOperation operation(unit);
  try {
    // Callbacks that modify the corridor must call OpenForWrite themselves; those that only look
    // at it leave it open for read.
    auto* corridor = OpenRoadDesignObject<landrix::LndcCorridor>(operation, corridorId);
    if (!corridor) return false;
    // The callback's answer also decides the commit, so a callback must return true for its
    // changes to be kept. Queries use the same path: answering false just ends the operation
    // without a commit.
    const bool result = change(operation, corridor);
    if (result) operation.Commit();
    return result;
  } catch (const landrix::Exception& ex) {
    operation.Fail(__LINE__, ex);
    return false;
  }
}

// The drawing's database, or null when the road-design services are absent, the settings lead to
// no database or the drawing is not a road-design one. The services are tested first, so the later
// calls are not reached without them. ListNamed and FindNamed turn null into -1.
KvDbDatabase* RoadDesignDrawing(DrawingSettings* settings) {
  if (!LandrixAvailable()) return nullptr;
  KvDbDatabase* database = DatabaseOfSettings(settings);
  return database && IsDrawingALandrixDrawing(database) ? database : nullptr;
}

struct Named {
  std::u16string Name;
  KvDbObjectId Id;
};

// The corridors or assemblies of the drawing, the last first.
template <typename T>
std::vector<Named> NamedObjects(const RoadDesignOperation& operation, KvDbDatabase* database) {
  std::vector<Named> found;
  // This is an ordinary conditional, not an `if constexpr`, so both arms must compile for every T
  // used here, and assemblies need a desc() as well.
  const auto ids = std::is_same_v<T, landrix::LndcAssembly> ? landrix::AssembliesOf(database)
                                                             : landrix::ObjectsOfClass(database, T::desc());
  // An object that does not open is skipped, so the result can be shorter than the id list.
  for (auto it = ids.rbegin(); it != ids.rend(); ++it)
    if (const auto* object = OpenRoadDesignObject<T>(operation, *it)) found.push_back(Named{object->name(), *it});
  return found;
}

template <typename T>
int32_t ListNamed(const char* unit, DrawingSettings* settings, LinkedList* list) {
  KvDbDatabase* database = RoadDesignDrawing(settings);
  if (!database || !list) return -1;
  RoadDesignOperation operation(unit);
  try {
    // Names and ids are gathered into a vector of their own and the operation is committed before
    // the caller's list is touched. An exception while reading therefore adds nothing to the list.
    const std::vector<Named> found = NamedObjects<T>(operation, database);
    operation.Commit();
    for (const Named& named : found) AppendNamedCadObject(list, named.Name, named.Id, 0, unit, __LINE__);
    return 1;
  } catch (const landrix::Exception& ex) {
    return operation.Fail(__LINE__, ex);
  }
}

template <typename T>
int32_t FindNamed(const char* unit, DrawingSettings* settings, const char16_t* testName, CADObjectIdentifier* id) {
  // Cleared before any check, so each path that fails or finds nothing leaves the identifier
  // empty.
  if (id) SetIdentifier(id, {}, 0);
  KvDbDatabase* database = RoadDesignDrawing(settings);
  if (!database || !testName || !testName[0]) return -1;
  RoadDesignOperation operation(unit);
  try {
    const std::vector<Named> found = NamedObjects<T>(operation, database);
    operation.Commit();
    const std::u16string wanted = platform::AsciiLower(testName);
    // The names come last first, so when two objects share a name the later one in the drawing is
    // found.
    for (const Named& named : found)
      if (platform::AsciiLower(named.Name) == wanted) {
        if (id) SetIdentifier(id, named.Id, 0);
        return 1;
      }
    return -1;
  } catch (const landrix::Exception& ex) {
    return operation.Fail(__LINE__, ex);
  }
}

// The surface of the corridor taking the top link code, from the last
// surface and its last code; -1 when none does.
int32_t TopSurfaceIndex(const landrix::LndcCorridor& corridor) {
  const auto& surfaces = corridor.surfaces();
  // The index is tested before it is decremented: with three surfaces i runs 2, 1, 0, and with
  // none the loop is not entered, although size_t cannot go below zero.
  for (size_t i = surfaces.size(); i-- > 0;)
    for (size_t k = surfaces[i].linkCodes.size(); k-- > 0;)
      if (platform::AsciiLower(surfaces[i].linkCodes[k]) == platform::AsciiLower(kTopLinkCode))
        return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

int32_t RoadDesignCurveOption(int32_t option) {
  // An option left at its default of 0 in CorridorFrequencies falls into the last case and becomes
  // 2.
  switch (option) {
    case 1: return 0;
    case 2: return 1;
    default: return 2;
  }
}

int32_t LandrixCreateCorridor(const std::u16string& corridorName, const KvDbObjectId& alignmentId,
                              const std::u16string& layerName, KvDbObjectId* corridorId) {
  // Reset first, so that a caller never sees an old id after a failure.
  if (corridorId) *corridorId = KvDbObjectId{};
  if (corridorName.empty() || alignmentId.isNull()) return -1;
  // The alignment alone decides which drawing receives the corridor; no drawing settings are
  // consulted.
  KvDbDatabase* database = alignmentId.database();
  if (!database) return -1;
  RoadDesignOperation operation(kUnitBuild);
  try {
    auto corridor = std::make_unique<landrix::LndcCorridor>();
    // Done before the layer is set, so that a layer given by the caller replaces the default one.
    corridor->setDatabaseDefaults(database);
    if (corridor->setName(corridorName) != Kv::eOk) return -1;
    // A layer the drawing does not have leaves the corridor on the current
    // one.
    if (!layerName.empty()) corridor->setLayer(layerName);
    corridor->setRegionLockMode(kCorridorRegionLockMode);
    // RebuildLandrixCorridor with `enableAutoRebuild` acts only on a corridor whose automatic
    // rebuild is off, so one made here qualifies for that first rebuild.
    corridor->setAutoRebuild(false);
    // Ownership passes to AppendToModelSpace; `corridor` is empty from here on and must not be
    // used again.
    const KvDbObjectId id = AppendToModelSpace(operation, database, std::move(corridor));
    if (id.isNull()) return -1;
    operation.Commit();
    // Handed out only after the commit, so the id never belongs to a corridor that was taken back.
    if (corridorId) *corridorId = id;
    return 1;
  } catch (const landrix::Exception& ex) {
    return operation.Fail(__LINE__, ex);
  }
}

int32_t LandrixAddCorridorBaseLine(const KvDbObjectId& corridorId, const std::u16string& baseLineName,
                                   const KvDbObjectId& alignmentId, const KvDbObjectId& profileId,
                                   const KvDbObjectId& assemblyId, const CorridorFrequencies& f) {
  if (baseLineName.empty() || corridorId.isNull() || alignmentId.isNull() || profileId.isNull() ||
      assemblyId.isNull())
    return -1;
  RoadDesignOperation operation(kUnitBuild);
  try {
    auto* corridor = OpenRoadDesignObject<landrix::LndcCorridor>(operation, corridorId, Kv::kForWrite);
    // The alignment is opened only to read its stations. The profile and the assembly are not
    // opened at all; just their ids are stored.
    const auto* alignment = OpenRoadDesignObject<landrix::LndcAlignment>(operation, alignmentId);
    if (!corridor || !alignment) return -1;
    landrix::Baseline baseline;
    baseline.name = baseLineName;
    baseline.alignment = alignmentId;
    baseline.profile = profileId;
    baseline.startStation = alignment->startStation();
    baseline.endStation = alignment->endStation();
    landrix::Region region;
    region.name = baseLineName;
    region.assembly = assemblyId;
    // The single region covers the whole baseline: an alignment running from 0 to 120 gives both
    // of them 0 to 120.
    region.startStation = baseline.startStation;
    region.endStation = baseline.endStation;
    // A reference into `region`, so every setting has to be written before the region is moved
    // into the baseline below.
    landrix::AppliedSettings& s = region.settings;
    // Only the two curve options are translated to the host's values; the other settings are
    // passed on as the caller gave them.
    s.alongCurvesOption = RoadDesignCurveOption(f.CorridorAlongCurvesOption);
    s.targetCurveOption = RoadDesignCurveOption(f.TargetCurveOption);
    s.alongTargetCurves = f.AlongTargetCurves;
    s.midOrdinateAlongCurves = f.MODAlongCurves;
    s.midOrdinateAlongTargetCurves = f.MODAlongTargetCurves;
    s.alongCurves = f.AlongCurves;
    s.alongProfileCurves = f.AlongProfileCurves;
    s.alongSpirals = f.AlongSpirals;
    s.alongTangents = f.AlongTangents;
    s.adjacentToOffsetTargetStartEnd = f.AdjacentToOffsetTargetStartEnd;
    s.atHorizontalPoints = f.AtHorizontalPoints;
    s.atOffsetTargetPoints = f.AtOffsetTargetPoints;
    s.atProfilePoints = f.AtProfilePoints;
    s.atHighLowPoints = f.AtHighLowPoints;
    s.atSuperelevationPoints = f.AtSuperelevationPoints;
    baseline.regions.push_back(std::move(region));
    if (corridor->addBaseline(std::move(baseline)) != Kv::eOk) return -1;
    operation.Commit();
    return 1;
  } catch (const landrix::Exception& ex) {
    return operation.Fail(__LINE__, ex);
  }
}

bool SetLandrixCorridorAutoRebuildMode(const KvDbObjectId& corridorId, bool enableAutoRebuild) {
  return ChangeCorridor(kUnitRebuild, corridorId, [&](const RoadDesignOperation&, landrix::LndcCorridor* corridor) {
    // False here means that the mode was already the wanted one.
    // DisableOwnedCorridorAutoRebuildForUpdate relies on this to tell a corridor it switched off
    // itself from one that was off before.
    if (corridor->autoRebuild() == enableAutoRebuild) return false;
    if (!OpenForWrite(corridor)) return false;
    corridor->setAutoRebuild(enableAutoRebuild);
    // A corridor that went out of date while the mode was off is brought up to date in the same
    // operation, so the switch and the rebuild are committed together.
    if (enableAutoRebuild && corridor->isOutOfDate()) corridor->rebuild();
    return true;
  });
}

bool RebuildLandrixCorridor(const KvDbObjectId& corridorId, bool forceRebuild, bool enableAutoRebuild) {
  const bool rebuilt =
      ChangeCorridor(kUnitRebuild, corridorId, [&](const RoadDesignOperation&, landrix::LndcCorridor* corridor) {
        if (enableAutoRebuild) {
          // In this mode `forceRebuild` has no say over the corridor itself. With both flags set
          // and the automatic rebuild already on, the corridor is left alone and the answer is
          // false, yet the surfaces are still rebuilt below.
          if (corridor->autoRebuild() || !OpenForWrite(corridor)) return false;
          corridor->rebuild();
          corridor->setAutoRebuild(true);
          return true;
        }
        // Checked while the corridor is open for read, so one that is up to date is never upgraded
        // to write.
        if (!forceRebuild && !corridor->isOutOfDate()) return false;
        if (!OpenForWrite(corridor)) return false;
        corridor->rebuild();
        return true;
      });
  // The surfaces are rebuilt in an operation of their own, after the corridor's has ended, so they
  // start from the committed corridor. A failure among them does not undo the corridor's rebuild
  // or alter the answer.
  if (rebuilt || forceRebuild) RebuildLandrixCorridorSurfaces(corridorId);
  return rebuilt;
}

bool DoesLandrixCorridorNeedRebuilding(const KvDbObjectId& corridorId) {
  return ChangeCorridor(kUnitRebuild, corridorId,
                        [](const RoadDesignOperation&, landrix::LndcCorridor* corridor) { return corridor->isOutOfDate(); });
}

int32_t RebuildLandrixCorridorSurfaces(const KvDbObjectId& corridorId) {
  ChangeCorridor(kUnitSurface, corridorId, [](const RoadDesignOperation& operation, landrix::LndcCorridor* corridor) {
    const auto& surfaces = corridor->surfaces();
    // The corridor stays open for read; only the surface objects are opened for write. One that
    // does not open is passed over and the others are still rebuilt and committed.
    for (auto it = surfaces.rbegin(); it != surfaces.rend(); ++it)
      if (auto* surface = OpenRoadDesignObject<landrix::LndcSurface>(operation, it->surface, Kv::kForWrite))
        surface->rebuild();
    return true;
  });
  // The answer does not tell whether anything was rebuilt: it is 0 even when the corridor does not
  // open.
  return 0;
}

bool LandrixCorridorHasTopSurfaces(const KvDbObjectId& corridorId, KvDbObjectId* topSurface) {
  if (topSurface) *topSurface = KvDbObjectId{};
  return ChangeCorridor(kUnitSurface, corridorId, [&](const RoadDesignOperation&, landrix::LndcCorridor* corridor) {
    const int32_t index = TopSurfaceIndex(*corridor);
    if (index < 0) return false;
    if (topSurface) *topSurface = corridor->surfaces()[static_cast<size_t>(index)].surface;
    return true;
  });
}

KvDbObjectId CreateUpdateLandrixCorridorTopSurfaces(const KvDbObjectId& corridorId) {
  // Filled in by the callback below; it stays null on each path that returns false there.
  KvDbObjectId top;
  ChangeCorridor(kUnitSurface, corridorId, [&](const RoadDesignOperation& operation, landrix::LndcCorridor* corridor) {
    // A surface that already takes the top code (in any letter case) is the
    // top surface: no second one is made.
    if (const int32_t index = TopSurfaceIndex(*corridor); index >= 0) {
      top = corridor->surfaces()[static_cast<size_t>(index)].surface;
      return true;
    }
    // Upgraded only once the search has found no top surface, so that repeated calls on a finished
    // corridor just read it.
    if (!OpenForWrite(corridor)) return false;
    const std::u16string name = corridor->name() + u" Top";
    auto surface = std::make_unique<landrix::LndcSurface>();
    surface->setDatabaseDefaults(corridorId.database());
    if (surface->setName(name) != Kv::eOk) return false;
    surface->setLayer(corridor->layerId());
    // The surface object is added before the corridor refers to it, because the corridor surface
    // needs its id. If addSurface then fails, the callback answers false and the new object goes
    // with the uncommitted transaction.
    const KvDbObjectId surfaceId = AppendToModelSpace(operation, corridorId.database(), std::move(surface));
    if (surfaceId.isNull()) return false;
    landrix::CorridorSurface made;
    made.name = name;
    made.linkCodes = {kTopLinkCode};
    // One entry to go with the one link code above.
    made.breaklines = {0};
    made.boundaryName = corridor->name() + u" Edge";
    made.build = 1;
    made.surface = surfaceId;
    if (corridor->addSurface(std::move(made)) != Kv::eOk) return false;
    // Set only after the corridor has accepted the surface, so that a refused one is not handed to
    // the caller.
    top = surfaceId;
    return true;
  });
  return top;
}

int32_t ListOfCorridors(DrawingSettings* settings, LinkedList* list) {
  return ListNamed<landrix::LndcCorridor>(kUnitList, settings, list);
}

int32_t ListOfAssemblies(DrawingSettings* settings, LinkedList* list) {
  return ListNamed<landrix::LndcAssembly>(kUnitAssemblyList, settings, list);
}

int32_t GetNamedCorridorObjectId(DrawingSettings* settings, const char16_t* testName, CADObjectIdentifier* id) {
  return FindNamed<landrix::LndcCorridor>(kUnitList, settings, testName, id);
}

int32_t GetNamedAssemblyObjectId(DrawingSettings* settings, const char16_t* testName, CADObjectIdentifier* id) {
  return FindNamed<landrix::LndcAssembly>(kUnitAssemblyList, settings, testName, id);
}

ControlEntity* FindOwnedCorridorLink(CorvaldCadEntity* entity) {
  if (!entity) return nullptr;
  // Walks the object's linked list and stops at the first link whose four key parts all match. The
  // pointer leads into the object's own list, so notes that callers write on the link stay with
  // the object.
  for (void* at = entity->HostData.ControlEntities.Head; at; at = HeaderOf(at)->Next) {
    auto* link = static_cast<ControlEntity*>(at);
    if (link->Data == 0 && link->ObjectType == kCorridorLinkType && link->ObjectID == 0 && link->ObjectIndex == 0)
      return link;
  }
  return nullptr;
}

int32_t DisableOwnedCorridorAutoRebuildForUpdate(CorvaldCadEntity* entity) {
  ControlEntity* link = FindOwnedCorridorLink(entity);
  // The note is set but never cleared here. On a second call during the same update the corridor
  // is already off, nothing changes, and the 1 from the first call remains for
  // RebuildOwnedCorridorIfUpdateDisabledAutoRebuild.
  if (link && SetLandrixCorridorAutoRebuildMode(IdOfIdentifier(&link->CADObjectID), false))
    link->AutoRebuildSwitchedOff = 1;
  return 1;
}

int32_t RebuildOwnedCorridorIfUpdateDisabledAutoRebuild(CorvaldCadEntity* entity) {
  ControlEntity* link = FindOwnedCorridorLink(entity);
  if (!link) return 1;
  const KvDbObjectId id = IdOfIdentifier(&link->CADObjectID);
  // A corridor that the user keeps switched off has neither note unless a rebuild was requested,
  // so it is left untouched.
  if (!id.isNull() && (link->AutoRebuildSwitchedOff || link->RebuildRequested)) {
    // The last argument switches the automatic rebuild back on. A request made for a corridor that
    // is off thus also ends with it on, and being forced it rebuilds the surfaces in any case.
    RebuildLandrixCorridor(id, link->RebuildRequested != 0, true);
    link->AutoRebuildSwitchedOff = 0;
    link->RebuildRequested = 0;
  }
  return 1;
}

namespace {

// Whether the object's link of the assembly is still unconfirmed in this
// pass: no line of this pass wanted the assembly, so its baseline carries a
// road that is gone (the end of the pass erases the assembly). An assembly
// the object has no link of is not the object's to judge: its baseline
// stays.
bool AssemblyLeftUnconfirmed(CorvaldCadEntity* entity, const KvDbObjectId& assembly) {
  // Several links can name the same assembly, and one confirmed link is enough to keep it. With
  // one unconfirmed and one confirmed link the answer is false; with two unconfirmed ones it is
  // true; with none it is false.
  bool linked = false;
  for (void* at = entity->HostData.ControlEntities.Head; at; at = HeaderOf(at)->Next) {
    const auto* link = static_cast<const ControlEntity*>(at);
    if (IdOfIdentifier(&link->CADObjectID) != assembly) continue;
    if (!link->Unconfirmed) return false;
    linked = true;
  }
  return linked;
}

}  // namespace

int32_t DropOwnedCorridorEmptyBaselines(CorvaldCadEntity* entity) {
  ControlEntity* link = FindOwnedCorridorLink(entity);
  const KvDbObjectId id = link ? IdOfIdentifier(&link->CADObjectID) : KvDbObjectId{};
  if (id.isNull()) return -1;
  // Which baselines go, read first; the corridor is opened for write only
  // when one does, after its automatic rebuild was switched off.
  std::vector<size_t> empty;
  {
    // The block ends this reading operation before the automatic rebuild is switched off, which
    // opens the same corridor in another operation and may write to it.
    RoadDesignOperation operation(kUnitBaseLineUpdate);
    try {
      const auto* corridor = OpenRoadDesignObject<landrix::LndcCorridor>(operation, id);
      if (!corridor) return -1;
      // An object counts as present only if its id is set, it opens for read and it is not erased;
      // an erased one that can still be opened counts as missing.
      const auto opens = [&](const KvDbObjectId& object) {
        KvDbObject* opened = nullptr;
        return !object.isNull() && operation.transaction()->getObject(opened, object, Kv::kForRead) == Kv::eOk &&
               opened && !opened->isErased();
      };
      const auto& baselines = corridor->baselines();
      // Running backwards collects the indexes in descending order, which the removal below
      // depends on. If baselines 1 and 3 of five go, the vector is {3, 1}, and taking out 3 does
      // not shift 1.
      for (size_t i = baselines.size(); i-- > 0;) {
        const landrix::Baseline& baseline = baselines[i];
        // The order matters: regions[0] is read only after the size is known to be 1, and the
        // object's links are searched only for an assembly that still opens.
        const bool drop = baseline.regions.empty() || !opens(baseline.alignment) ||
                          (baseline.regions.size() == 1 && (!opens(baseline.regions[0].assembly) ||
                                                            AssemblyLeftUnconfirmed(entity, baseline.regions[0].assembly)));
        if (drop) empty.push_back(i);
      }
      operation.Commit();
    } catch (const landrix::Exception& ex) {
      return operation.Fail(__LINE__, ex);
    }
  }
  // With nothing to remove, the corridor keeps its automatic rebuild mode and the link gets no
  // note.
  if (empty.empty()) return 1;
  // If this switches the mode off, the link notes it, and
  // RebuildOwnedCorridorIfUpdateDisabledAutoRebuild rebuilds the corridor and restores the mode at
  // the end of the update.
  DisableOwnedCorridorAutoRebuildForUpdate(entity);
  RoadDesignOperation operation(kUnitBaseLineUpdate);
  try {
    auto* corridor = OpenRoadDesignObject<landrix::LndcCorridor>(operation, id, Kv::kForWrite);
    if (!corridor) return -1;
    // From the last, so that the indexes still ahead stay valid.
    for (const size_t index : empty)
      if (corridor->removeBaseline(index) != Kv::eOk) return -1;
    // Reached only when every removal succeeded; a refused one returns before the commit, so the
    // baselines go together or not at all.
    operation.Commit();
    return 1;
  } catch (const landrix::Exception& ex) {
    return operation.Fail(__LINE__, ex);
  }
}

int32_t SetCorridorAssemblyDefaultValues(const KvDbObjectId& documentId,
                                         const landrix::LndcDocument::CorridorDefaults& values,
                                         landrix::LndcDocument::CorridorDefaults* previous) {
  RoadDesignOperation operation(kUnitDefaults);
  try {
    auto* document = OpenRoadDesignObject<landrix::LndcDocument>(operation, documentId, Kv::kForWrite);
    if (!document) return 0;
    // A copy rather than a reference, since the next call changes the document's values.
    const landrix::LndcDocument::CorridorDefaults before = document->corridorDefaults();
    if (document->setCorridorDefaults(values) != Kv::eOk) return 0;
    operation.Commit();
    // Written last, so it is untouched when the answer is 0. The caller may even pass one object
    // as both `values` and `previous`, because the new values have been used by then.
    if (previous) *previous = before;
    return 1;
  } catch (const landrix::Exception& ex) {
    operation.Fail(__LINE__, ex);
    return 0;
  }
}
