#pragma once
// Operations on road-design corridors: creating one, adding a baseline with
// its region and the settings its assembly is applied with, switching the
// automatic rebuild, rebuilding a corridor and its surfaces, the top
// surface, and the lists and lookups of corridors and assemblies.
#include <cstdint>
#include <string>

#include "kovex/kvdb.h"
#include "landrix/landrix.h"

struct CADObjectIdentifier;
struct ControlEntity;
struct CorvaldCadEntity;
struct DrawingSettings;
struct LinkedList;

// The region lock mode of the corridors this system makes.
inline constexpr int32_t kCorridorRegionLockMode = 2;

// Where an assembly is applied along a region, as the caller gives it.
struct CorridorFrequencies {
  double AlongTangents = 0, AlongTargetCurves = 0, AlongCurves = 0, AlongSpirals = 0, AlongProfileCurves = 0;
  double MODAlongCurves = 0, MODAlongTargetCurves = 0;
  int32_t AdjacentToOffsetTargetStartEnd = 0, AtHorizontalPoints = 0, AtSuperelevationPoints = 0,
          AtProfilePoints = 0, AtHighLowPoints = 0, AtOffsetTargetPoints = 0;
  int32_t CorridorAlongCurvesOption = 0, TargetCurveOption = 0;
};

// The road-design host's value of an along-curves or target-curve option:
// 1 -> 0, 2 -> 1, any other -> 2.
int32_t RoadDesignCurveOption(int32_t option);

// A corridor of the name in the drawing of the alignment, on the layer
// (the drawing's current one when empty or missing), region lock mode 2,
// automatic rebuild off. 1 with its id, -1 for an empty name, a null
// alignment or a failure.
int32_t LandrixCreateCorridor(const std::u16string& corridorName, const KvDbObjectId& alignmentId,
                              const std::u16string& layerName, KvDbObjectId* corridorId);
// A baseline of the name on the alignment and profile with one region of
// the same name applying the assembly over the alignment's stations. 1, or
// -1 for an empty name, a missing id, a corridor that does not open or a
// failure.
int32_t LandrixAddCorridorBaseLine(const KvDbObjectId& corridorId, const std::u16string& baseLineName,
                                   const KvDbObjectId& alignmentId, const KvDbObjectId& profileId,
                                   const KvDbObjectId& assemblyId, const CorridorFrequencies& frequencies);

// Switches the corridor's automatic rebuild; true when that changed it (a
// corridor switched on while out of date is rebuilt).
bool SetLandrixCorridorAutoRebuildMode(const KvDbObjectId& corridorId, bool enableAutoRebuild);
// With `enableAutoRebuild`: a corridor whose automatic rebuild is off is
// rebuilt and switched on (true); one already on is left (false). Without
// it: rebuilt when forced or out of date (true). A rebuild, or a forced
// call, rebuilds the corridor's surfaces too.
bool RebuildLandrixCorridor(const KvDbObjectId& corridorId, bool forceRebuild, bool enableAutoRebuild);
// Whether the corridor is out of date (false when it cannot be read).
bool DoesLandrixCorridorNeedRebuilding(const KvDbObjectId& corridorId);
// Rebuilds every surface of the corridor whose road-design surface opens. 0.
int32_t RebuildLandrixCorridorSurfaces(const KvDbObjectId& corridorId);

// Whether a surface of the corridor takes the link code "Top" (any letter
// case); its road-design surface when it does.
bool LandrixCorridorHasTopSurfaces(const KvDbObjectId& corridorId, KvDbObjectId* topSurface);
// Makes the corridor's top surface unless it has one: a corridor surface
// "<corridor> Top" taking the link code "Top" (not as a breakline) with the
// corridor-extents boundary "<corridor> Edge", to be built, and its
// road-design surface of the same name. The top surface's road-design
// surface (null when none could be made).
KvDbObjectId CreateUpdateLandrixCorridorTopSurfaces(const KvDbObjectId& corridorId);

// One named object per corridor (assembly) of the drawing, the last first;
// 1, or -1 without the road-design services, a road-design drawing, a list,
// or on an exception (the list then stays as it was).
int32_t ListOfCorridors(DrawingSettings* settings, LinkedList* list);
int32_t ListOfAssemblies(DrawingSettings* settings, LinkedList* list);
// The corridor (assembly) of that name, letter case aside; 1, or -1 with
// the id cleared.
int32_t GetNamedCorridorObjectId(DrawingSettings* settings, const char16_t* testName, CADObjectIdentifier* id);
int32_t GetNamedAssemblyObjectId(DrawingSettings* settings, const char16_t* testName, CADObjectIdentifier* id);

// The corridor of a product object: its control link (0, 500, 0, 0), null
// when it has none.
ControlEntity* FindOwnedCorridorLink(CorvaldCadEntity* entity);
// Before an update of the owned corridor: its automatic rebuild switched
// off, and the link noting it when that changed the corridor (a corridor
// the user had switched off stays the user's). 1.
int32_t DisableOwnedCorridorAutoRebuildForUpdate(CorvaldCadEntity* entity);
// At the end of an update: when the link notes a switch-off or a rebuild
// request, the corridor is rebuilt (forced for a request), switched on and
// both notes cleared. 1.
int32_t RebuildOwnedCorridorIfUpdateDisabledAutoRebuild(CorvaldCadEntity* entity);
// Removes the owned corridor's baselines that carry no road: those without
// a region, on a missing or erased alignment, or whose only region applies
// a missing or erased assembly or one whose link of the object no line of
// this pass confirmed. Baselines of several regions on a valid alignment
// stay. 1, or -1 without a corridor link or on a failure.
int32_t DropOwnedCorridorEmptyBaselines(CorvaldCadEntity* entity);

// Sets the road-design document's corridor-command defaults to `values`,
// giving what they were in `previous` (when given). 1, or 0 without a
// road-design document or on an exception (nothing then changes).
int32_t SetCorridorAssemblyDefaultValues(const KvDbObjectId& documentId,
                                         const landrix::LndcDocument::CorridorDefaults& values,
                                         landrix::LndcDocument::CorridorDefaults* previous);
