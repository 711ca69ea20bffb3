// The corridor rules of a roundabout, run for each of its road-surface
// lines in the maintain pass.
#include "host/landrix/net/LANDRIX_MaintainedCorridor.h"

#include <cmath>
#include <vector>

#include "CADAlignmentControl.h"
#include "CorvaldCadEntity.h"
#include "JunctionAccessors.h"
#include "Junctions.h"
#include "Slots.h"
#include "host/landrix/net/LANDRIX_Assemblies.h"
#include "host/landrix/net/LANDRIX_CorridorRules.h"
#include "host/landrix/net/LANDRIX_Corridors.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "host/landrix/net/LANDRIX_Maintain.h"
#include "host/landrix/net/LANDRIX_MaintainedProfiles.h"
#include "kovex/kvdbents.h"
#include "landrix/corridor.h"
#include "landrix/landrix.h"

namespace {

// Brings the profiles of one road-surface line up to date, then makes or refits its baseline in
// the roundabout's corridor and points the region's targets at neighbouring lines.
// HandleMaintainedCorridor tests two gating flags and hands over to CorridorRules, which works out
// from the widths, settings and slip lanes which line pairs apply. The steps meet through the
// entity's control links: a later step finds there the alignment, profile, corridor and assembly
// that an earlier one filed. Profiles therefore come before baselines, and baselines before
// targets.
constexpr char kUnitCorridors[] = "HOST\\KRX\\MaintainCorridors";

// The surface-level flags the rules read (the roundabout's LevelFlags).
constexpr int32_t kDesignProfiles = 0x1;
// This bit and kCorridor must both be set before CorridorRules runs, so without them the profiles
// are not kept here either.
constexpr int32_t kAlignments = 0x100;
constexpr int32_t kCorridor = 0x400;
// Stops the rewriting of a design profile that exists; a missing one is still made.
constexpr int32_t kProfilesLocked = 0x800;
constexpr int32_t kBaselines = 0x1000;
// Holds back the refitting of stations, the targets between road lines and the reset. A missing
// baseline is still made while this is set.
constexpr int32_t kCorridorLocked = 0x2000;
constexpr int32_t kSurfaceProfileBaselines = 0x4000;
constexpr int32_t kNeedsExistingGround = 0x8000;
constexpr int32_t kCutFillBaselines = 0x400000;
// A request rather than a setting: CorridorRules clears it when it carries out the reset.
constexpr int32_t kReset = 1 << 30;

// The surface-line configuration, the roundabout's crown-line settings word
// (its surface Flags): crown lines, secondary crown lines, island to island,
// Diroraduv lines.
constexpr int32_t kCrownLines = 0x1;
constexpr int32_t kSecondaryCrown = 0x4;
constexpr int32_t kIslandToIsland = 0x8;
constexpr int32_t kDiroraduv = 0x100;

// The sub-part ids of the assembly copies (and what else the corridor
// made) that a reset erases. Only the links of road-surface lines carry
// them: a sign's links (keys 4000-4999) file its 3D plates under sub-part
// 50 too, and a reset must not take those.
constexpr int32_t kResetParts[] = {40, 50, 51, 60};
// Both ends of the range are inclusive where ResetCorridor tests them.
constexpr int32_t kFirstRoadLineKey = 1000;
constexpr int32_t kLastRoadLineKey = 2999;

// Road-surface lines.
enum Line : int32_t {
  // These numbers are the UniqueID of the line's record and also the second key of the links filed
  // for the line. Changing one would leave links that are already stored unfound.
  kCentre = 2001,
  kInterArm = 2002,
  kRoundelLine = 2004,
  kRoundelCrown = 2005,
  kRoundelSecondaryCrown = 2006,
  kEtwEntry = 2012,
  kEtwInterArm = 2013,
  kEtwExit = 2014,
  kCurbEntry = 2015,
  kCurbInterArm = 2016,
  kCurbExit = 2017,
  kSlipOuterCurb = 2020,
  kSlipInnerEtw = 2030,
  kCrownEntry = 2051,
  kCrownInterArm = 2052,
  kCrownExit = 2053,
};

constexpr char16_t kLaneAssembly[] = u"Pathora Lane";
constexpr char16_t kRoundelAssembly[] = u"Pathora Roundel";
constexpr char16_t kCutFillAssembly[] = u"Pathora Cut Fill";
// The leading blank belongs to the name, because the word is appended directly to baseline and
// assembly names.
constexpr char16_t kVerge[] = u" Verge";

// Covers the same lines as IsRoundelLine and IsLevelledLine in the profile code taken together. A
// line added here alone would get a surface profile, but DesignProfileLevels would return no
// levels for it and no design profile would be made.
bool HasProfile(int32_t line) {
  return (line >= 1000 && line <= 1003) || line == 1010 || line == 1011 || (line >= 2000 && line <= 2002) ||
         (line >= 2004 && line <= 2009) || (line >= 2010 && line <= 2017) || line == 2020 || line == 2030 ||
         line == 2040 || (line >= 2050 && line <= 2053);
}

// What every rule of one record shares.
struct Rules {
  // Filled once per record by CorridorRules and passed on as const, so the rules cannot change it
  // for one another.
  CADAlignmentControl* Data;
  KovexMaintainedEntityData* Pass;
  double AllowableError;
  CorvaldCadEntity* Entity;
  JunctionRoundabout* Roundabout;
  KvDbDatabase* Database;
  KvDbObjectId OwningEntityId;
  int32_t Line;         // the record's line
  int32_t ArmKey;       // the record's arm key
  int32_t ProfileCode;  // 10 surface or 20 design profile
  // Starts false and is read from the level flags after the profile step, before any baseline rule
  // uses it.
  bool CorridorLocked;
};

// The result of the search is not looked at; callers test the returned id with isNull. Part 0 is
// the line's alignment, the profile codes its profiles and the assembly codes its assembly copies.
KvDbObjectId LinkedObject(CorvaldCadEntity* entity, int32_t armKey, int32_t line, int32_t part) {
  KvDbObjectId id;
  FindControlEntity(entity, armKey, line, part, 0, &id);
  return id;
}

// A missing title gives an empty name, at which the baseline rule stops, since corridor and
// baseline names are built from it.
std::u16string RoundaboutName(const CorvaldCadEntity* entity) {
  const char16_t* title = sCharPtr(entity->HostData.Title);
  return title ? title : u"";
}

// A document that cannot be opened counts as metric; unit type 30 is the one value that gives
// false.
bool MetricDrawing(KvDbDatabase* database) {
  PassObject<landrix::LndcDocument> document(landrix::GetLandrixDocument(database), Kv::kForRead);
  return !document || document->unitType() != 30;
}

// The baseline (index) of the corridor with exactly one region on the
// alignment with the assembly, the last first; -1 when none.
int32_t FindBaseline(const landrix::LndcCorridor& corridor, const KvDbObjectId& alignment,
                     const KvDbObjectId& assembly) {
  const auto& baselines = corridor.baselines();
  // The unsigned index is tested before it is lowered, so three baselines are visited as 2, 1, 0
  // and an empty list is not entered.
  for (size_t i = baselines.size(); i-- > 0;) {
    const landrix::Baseline& b = baselines[i];
    // Requiring exactly one region lets the callers use regions[0] without a further test.
    // Alignment and assembly are both compared because one kerb can carry a lane baseline and a
    // cut-and-fill baseline at once.
    if (b.alignment == alignment && b.regions.size() == 1 && b.regions[0].assembly == assembly)
      return static_cast<int32_t>(i);
  }
  return -1;
}

// Looks up the link first and passes its address on, so that an existing link is confirmed rather
// than a second one filed for the same keys.
void ConfirmLink(CorvaldCadEntity* entity, int32_t armKey, int32_t line, int32_t part, const KvDbObjectId& id) {
  ControlEntity* link = FindControlEntity(entity, armKey, line, part, 0, nullptr);
  UpdateNamedControlEntity(entity, armKey, line, part, 0, &link, id, true);
}

// The baseline of one line with its assembly: kept (and fitted to the
// alignment's stations unless the corridor is locked) or made.
void HandleMaintainedCorridorAlignmentBaseline(const Rules& r, bool roundel, int32_t line, int32_t assemblyCode,
                                               const std::u16string& blockName, bool targetOutside) {
  const std::u16string roundaboutName = RoundaboutName(r.Entity);
  const KvDbObjectId alignmentId = LinkedObject(r.Entity, r.ArmKey, line, 0);
  const KvDbObjectId profileId = LinkedObject(r.Entity, r.ArmKey, line, r.ProfileCode);
  // The alignment and the profile chosen by ProfileCode must both be linked already, which is why
  // CorridorRules handles the profiles first. Nothing has been changed when this test fails.
  if (blockName.empty() || roundaboutName.empty() || alignmentId.isNull() || profileId.isNull()) {
    // Each return of this function adds one step, whether or not it did any work; a new early
    // return has to do the same to keep the count even.
    AddMaintainSteps(r.Pass, 1);
    return;
  }
  ControlEntity* corridorLink = FindOwnedCorridorLink(r.Entity);
  const KvDbObjectId corridorId = corridorLink ? IdOfIdentifier(&corridorLink->CADObjectID) : KvDbObjectId{};
  const KvDbObjectId assemblyLinked = LinkedObject(r.Entity, r.ArmKey, line, assemblyCode);
  std::u16string alignmentName;
  double start = 0, end = 0;
  {
    // The name and stations are copied into locals because the opened pointers are used within
    // this operation alone, while the making of a new baseline happens after it.
    RoadDesignOperation operation(kUnitCorridors);
    try {
      const auto* alignment = OpenRoadDesignObject<landrix::LndcAlignment>(operation, alignmentId);
      const auto* profile = OpenRoadDesignObject<landrix::LndcProfile>(operation, profileId);
      if (!alignment || !profile) {
        AddMaintainSteps(r.Pass, 1);
        return;
      }
      alignmentName = alignment->name();
      start = alignment->startStation();
      end = alignment->endStation();
      const auto* corridor = OpenRoadDesignObject<landrix::LndcCorridor>(operation, corridorId);
      // Without a linked assembly there is nothing to recognise the baseline by, so the search is
      // skipped and -1 leads to a new one.
      const int32_t index = corridor && !assemblyLinked.isNull() ? FindBaseline(*corridor, alignmentId, assemblyLinked)
                                                                 : -1;
      if (index >= 0) {
        const landrix::Region& region = corridor->baselines()[static_cast<size_t>(index)].regions[0];
        // Falling short is tolerated up to AllowableError, running past the alignment is not. With
        // an alignment from 0 to 100 and an error of 0.01, a region from 0.005 to 99.995 stays,
        // but one ending at 100.002 is refitted although it is only 0.002 off.
        const bool off = std::fabs(region.startStation - start) > r.AllowableError ||
                         std::fabs(region.endStation - end) > r.AllowableError || region.endStation > end ||
                         region.startStation < start;
        if (!r.CorridorLocked && off) {
          // The automatic rebuild is switched off before the corridor is opened for write, so that
          // the change does not set off a rebuild in the middle of the pass.
          DisableOwnedCorridorAutoRebuildForUpdate(r.Entity);
          if (auto* writable = OpenRoadDesignObject<landrix::LndcCorridor>(operation, corridorId, Kv::kForWrite)) {
            // The index found on the read pointer still holds, as no baseline is added or removed
            // in between. Baseline and region take the same stations, or one would reach past the
            // other.
            landrix::Baseline& baseline = writable->baselinesForWrite()[static_cast<size_t>(index)];
            baseline.startStation = baseline.regions[0].startStation = start;
            baseline.endStation = baseline.regions[0].endStation = end;
          }
        }
        operation.Commit();
        // The links are confirmed even when the corridor is locked or the stations already fit:
        // the baseline was found and is still in use.
        ConfirmLink(r.Entity, 0, kCorridorLinkKey, 0, corridorId);
        ConfirmLink(r.Entity, r.ArmKey, line, assemblyCode, assemblyLinked);
        AddMaintainSteps(r.Pass, 1);
        return;
      }
      operation.Commit();
    } catch (const landrix::Exception& ex) {
      // Looking for the baseline failed: it is made anew.
      operation.Fail(__LINE__, ex);
    }
  }
  // A kerb can have a lane assembly and a cut-and-fill assembly on the same alignment; the suffix
  // keeps the names of the two baselines and the two assemblies apart.
  const std::u16string suffix = assemblyCode == kAssemblyCutFill ? kVerge : u"";
  const std::u16string baselineName = BaselineNameOf(alignmentName, roundaboutName) + suffix;
  const std::u16string assemblyName = alignmentName + suffix;
  const bool metric = MetricDrawing(r.Database);
  int32_t driving = r.Entity->HostData.DrivingConvention;
  // For a target on the outer side the assembly is asked for with the other driving convention: 2
  // becomes 1, and any other value becomes 2. The exit lines use this.
  if (targetOutside) driving = driving == 2 ? 1 : 2;
  KvDbObjectId layerId;
  std::u16string layerName;
  KvDbObjectId owningLayer;
  {
    PassObject<KvDbEntity> owner(r.OwningEntityId, Kv::kForRead);
    if (owner) owningLayer = owner->layerId();
  }
  GetNewControlledEntityLayer(r.Entity, r.Database, owningLayer, kLayerRuleAssemblies, &layerId, &layerName);
  // A new assembly stays clear of the roundabout.
  const double minimumX = r.Roundabout->Location.x + 1000 * CorvaldCadEntity::_1m(r.Entity);
  KvDbObjectId assemblyId;
  std::u16string actualName;
  // The assembly is settled before the corridor is touched. If it cannot be had, no corridor has
  // been created and no rebuild switched off for nothing.
  if (ValidateAssemblyIsInDrawing(r.Entity->HostData.DrawingSettings, metric, driving, blockName, assemblyName,
                                  layerName, &minimumX, &assemblyId, &actualName) != 1) {
    AddMaintainSteps(r.Pass, 1);
    return;
  }
  DisableOwnedCorridorAutoRebuildForUpdate(r.Entity);
  KvDbObjectId corridor = corridorId;
  // A link whose corridor no longer opens is treated like no link: a new corridor is made and the
  // link is pointed at it below.
  if (corridor.isNull() || !PassObject<landrix::LndcCorridor>(corridor, Kv::kForRead)) {
    std::u16string corridorLayer;
    KvDbObjectId corridorLayerId;
    GetNewControlledEntityLayer(r.Entity, r.Database, owningLayer, kLayerRuleCorridors, &corridorLayerId,
                                &corridorLayer);
    if (LandrixCreateCorridor(roundaboutName, alignmentId, corridorLayer, &corridor) != 1) {
      AddMaintainSteps(r.Pass, 1);
      return;
    }
    ConfirmLink(r.Entity, 0, kCorridorLinkKey, 0, corridor);
    // A new corridor is made with its automatic rebuild off: the end of
    // the pass rebuilds it and switches it on.
    if (ControlEntity* link = FindOwnedCorridorLink(r.Entity)) link->AutoRebuildSwitchedOff = 1;
  }
  // The roundel flag takes precedence over the assembly code. The length passed is the alignment's
  // own, from the stations read above.
  const CorridorFrequencies frequencies = RegionFrequencies(metric, roundel ? kAssemblyRoundel : assemblyCode,
                                                            std::fabs(end - start));
  // The assembly is linked once a baseline carries it. FindBaseline is called with that link in
  // later passes, so without it the same baseline would be made again each time.
  if (LandrixAddCorridorBaseLine(corridor, baselineName, alignmentId, profileId, assemblyId, frequencies) == 1) {
    ConfirmLink(r.Entity, 0, kCorridorLinkKey, 0, corridor);
    ConfirmLink(r.Entity, r.ArmKey, line, assemblyCode, assemblyId);
  }
  AddMaintainSteps(r.Pass, 1);
}

// Width (type 4) or elevation (type 5) targeting, or surface targeting
// (type 1), of baseline `line` with its assembly: the chosen target of the
// baseline's region takes the target object.
void TargetBaseline(const Rules& r, int32_t line, int32_t assemblyCode, bool ignoreArmKey, int32_t type,
                    bool ignoreNames, const std::u16string& primary, const std::u16string& secondary,
                    const KvDbObjectId& target) {
  const int32_t armKey = ignoreArmKey ? 0 : r.ArmKey;
  ControlEntity* corridorLink = FindOwnedCorridorLink(r.Entity);
  const KvDbObjectId corridorId = corridorLink ? IdOfIdentifier(&corridorLink->CADObjectID) : KvDbObjectId{};
  const KvDbObjectId alignmentId = LinkedObject(r.Entity, armKey, line, 0);
  const KvDbObjectId assemblyId = LinkedObject(r.Entity, armKey, line, assemblyCode);
  // The other line of a pair may not have its alignment or profile yet. That is no error: the
  // targeting is tried again when that line's own record comes.
  if (corridorId.isNull() || alignmentId.isNull() || assemblyId.isNull() || target.isNull()) {
    AddMaintainSteps(r.Pass, 1);
    return;
  }
  RoadDesignOperation operation(kUnitCorridors);
  try {
    const auto* corridor = OpenRoadDesignObject<landrix::LndcCorridor>(operation, corridorId);
    const int32_t index = corridor ? FindBaseline(*corridor, alignmentId, assemblyId) : -1;
    if (index >= 0) {
      const auto& targets = corridor->baselines()[static_cast<size_t>(index)].regions[0].targets;
      // A surface target is chosen from the target list and the object alone; width and elevation
      // targets also need the names of the assembly parts.
      const int32_t chosen = type == kTargetSurface ? ChooseSurfaceTarget(targets, target)
                                                    : ChooseTarget(targets, type, ignoreNames, primary, secondary,
                                                                   target);
      // A negative choice leaves the corridor unopened for write and its automatic rebuild as it
      // was.
      if (chosen >= 0) {
        DisableOwnedCorridorAutoRebuildForUpdate(r.Entity);
        if (auto* writable = OpenRoadDesignObject<landrix::LndcCorridor>(operation, corridorId, Kv::kForWrite)) {
          // The region's whole target list is copied and handed back with one entry altered, so
          // the other targets survive. The chosen entry loses its former ids and keeps this one
          // object.
          std::vector<landrix::Target> changed = targets;
          changed[static_cast<size_t>(chosen)].ids = {target};
          writable->setTargets(static_cast<size_t>(index), 0, std::move(changed));
        }
      }
    }
    operation.Commit();
  } catch (const landrix::Exception& ex) {
    operation.Fail(__LINE__, ex);
  }
  AddMaintainSteps(r.Pass, 1);
}

// The width follows the target line's alignment and the elevation follows its profile, the same
// kind of profile as the baseline itself uses. Both lines are looked up under the record's arm
// key, so a pair is joined only when its links are filed under that key.
void WidthAndElevationTargeting(const Rules& r, int32_t baseline, int32_t assemblyCode, bool ignoreNames,
                                const std::u16string& primary, const std::u16string& secondary, int32_t target) {
  TargetBaseline(r, baseline, assemblyCode, false, kTargetWidth, ignoreNames, primary, secondary,
                 LinkedObject(r.Entity, r.ArmKey, target, 0));
  TargetBaseline(r, baseline, assemblyCode, false, kTargetElevation, ignoreNames, primary, secondary,
                 LinkedObject(r.Entity, r.ArmKey, target, r.ProfileCode));
}

// A road baseline on line B targeting line T.
void BuildRoadBaseline(const Rules& r, int32_t baseline, int32_t target, bool targetOutside) {
  // CorridorRules calls this for each pair whatever the record's line is. The baseline is made at
  // its own line's record alone, since that is when its alignment and profile have just been
  // handled.
  if (r.Line == baseline)
    HandleMaintainedCorridorAlignmentBaseline(r, false, baseline, kAssemblyLane, kLaneAssembly, targetOutside);
  if (!r.CorridorLocked && (r.Line == baseline || r.Line == target)) {
    const int32_t driving = r.Entity->HostData.DrivingConvention;
    WidthAndElevationTargeting(r, baseline, kAssemblyLane, true, GetPrimaryTargetPartName(targetOutside),
                               GetSecondaryTargetPartName(driving, targetOutside), target);
  }
  AddMaintainSteps(r.Pass, 1);
}

// The cut-and-fill baseline on a kerb and its surface target.
void BuildCutFillBaseline(const Rules& r, int32_t line, bool targetOutside) {
  // Callers pass the record's own line, so its profile is already in place. The surface target is
  // set after the baseline, whose region holds the list of targets to choose from.
  HandleMaintainedCorridorAlignmentBaseline(r, false, line, kAssemblyCutFill, kCutFillAssembly, targetOutside);
  const KvDbObjectId ground = IdOfIdentifier(&r.Entity->HostData.EGSurfaceCADObjectID);
  TargetBaseline(r, line, kAssemblyCutFill, false, kTargetSurface, true, u"", u"", ground);
}

// The reset: the corridor and every assembly copy of a road-surface line
// erased and unlinked, so that the next pass builds them anew; the
// roundabout's other links (its signs' plates among them) stay.
void ResetCorridor(CorvaldCadEntity* entity) {
  for (void* at = entity->HostData.ControlEntities.Head; at;) {
    auto* link = static_cast<ControlEntity*>(at);
    // The next node is read before the link can be dropped, as the walk could not go on from a
    // dropped one.
    at = HeaderOf(at)->Next;
    // The corridor is recognised by all four of its keys, so another link that merely shares the
    // number 500 is kept.
    const bool corridor = link->Data == 0 && link->ObjectType == kCorridorLinkKey && link->ObjectID == 0 &&
                          link->ObjectIndex == 0;
    const bool roadLine = link->ObjectType >= kFirstRoadLineKey && link->ObjectType <= kLastRoadLineKey;
    bool part = false;
    // The arm key is not compared, so the copies of all arms go at once.
    for (const int32_t p : kResetParts) part = part || (roadLine && link->ObjectID == p);
    if (!corridor && !part) continue;
    PassObject<KvDbObject> object(IdOfIdentifier(&link->CADObjectID), Kv::kForRead);
    if (object && !object->isErased() && object.Upgrade()) object->erase();
    // The link is dropped even when the object could not be opened or erased; a link left behind
    // would lead the next run back to the old object.
    DropControlLink(link);
  }
}

// The rules of one record of a roundabout that keeps a corridor.
void CorridorRules(CADAlignmentControl* data, KovexMaintainedEntityData* pass, double allowableError,
                   CorvaldCadEntity* entity, JunctionRoundabout* roundabout, KvDbDatabase* database,
                   const KvDbObjectId& owningEntityId) {
  // A reference, so that clearing the reset bit below is stored in the roundabout itself.
  int32_t& flags = roundabout->Surface.LevelFlags;
  Rules r{data, pass, allowableError, entity, roundabout, database, owningEntityId, data->UniqueID, data->UserData,
          0, false};
  // The surface profile is kept whether or not design profiles are wanted. This stands before the
  // baseline flag is tested, so a roundabout without baselines still gets its profiles.
  if (HasProfile(r.Line)) {
    const bool locked = (flags & kProfilesLocked) != 0;
    HandleMaintainedSurfaceProfileOnAlignment(data, pass, entity, locked, database, owningEntityId);
    if (flags & kDesignProfiles)
      HandleMaintainedProfileOnAlignment(data, pass, allowableError, entity, locked, database, owningEntityId);
  }
  if (!(flags & kBaselines)) return;
  if ((flags & kNeedsExistingGround) && IdOfIdentifier(&entity->HostData.EGSurfaceCADObjectID).isNull()) return;
  r.CorridorLocked = (flags & kCorridorLocked) != 0;
  // While the corridor is locked the request stays pending. The bit is cleared before the work, so
  // the first record that gets here resets and later records do not erase what has just been
  // built. This record then goes on to build its own part.
  if (!r.CorridorLocked && (flags & kReset)) {
    flags &= ~kReset;
    ResetCorridor(entity);
  }
  // Design profiles are used when they are kept and surface baselines are not asked for. With 0x1
  // alone the design profile is taken; with 0x1 and 0x4000, or without 0x1, the surface profile.
  r.ProfileCode = (flags & kDesignProfiles) && !(flags & kSurfaceProfileBaselines) ? kDesignProfilePart
                                                                                   : kSurfaceProfilePart;
  const double metre = CorvaldCadEntity::_1m(entity);
  // Divided into metres so that the limits below mean the same in any drawing: a width of 2500 at
  // 1000 units to the metre is 2.5 and passes the 1.0 test.
  const double apron = roundabout->ApronWidth / metre, island = roundabout->CentreIslandDiameter / metre;
  const int32_t islandSide = IslandSideLine(apron, island);
  const int32_t lines = roundabout->Surface.Flags;
  const bool crown = (lines & kCrownLines) != 0;
  // Island-to-island crowns have no secondary crown line, whatever its bit
  // says.
  const bool islandToIsland = crown && (lines & kIslandToIsland);
  // The secondary crown depends on the main crown bit too, so a leftover secondary bit has no
  // effect once crowns are switched off.
  const bool secondary = crown && (lines & kSecondaryCrown) && !islandToIsland;
  const bool diroraduv = crown && (lines & kDiroraduv) && !islandToIsland;
  const int32_t driving = entity->HostData.DrivingConvention;

  // The roundel: its apron, secondary crown and roundel baselines, and the
  // roundel's targets outward and inward.
  if (apron > 1.0) BuildRoadBaseline(r, kLineRoundelApron, island / 2 > 0.01 ? kLineRoundelIsland : kLineRoundelCentre,
                                     false);
  if (secondary) BuildRoadBaseline(r, kRoundelSecondaryCrown, islandSide, false);
  // Either line gets a roundel baseline at its own record, while the targets below go to just the
  // one that the crown settings select.
  if (r.Line == kRoundelLine || r.Line == kRoundelCrown)
    HandleMaintainedCorridorAlignmentBaseline(r, true, r.Line, kAssemblyRoundel, kRoundelAssembly, false);
  if (!r.CorridorLocked) {
    // On the outer side the roundel meets the secondary crown when there is one, otherwise the
    // line chosen by IslandSideLine from apron and island size.
    const int32_t outer = secondary ? kRoundelSecondaryCrown : islandSide;
    const int32_t roundel = crown && !islandToIsland ? kRoundelCrown : kRoundelLine;
    if (r.Line == roundel || r.Line == outer)
      WidthAndElevationTargeting(r, roundel, kAssemblyRoundel, false, OffsidePrimaryTargetPartName(),
                                 OffsideSecondaryTargetPartName(driving), outer);
    if (r.Line == roundel || r.Line == kInterArm)
      WidthAndElevationTargeting(r, roundel, kAssemblyRoundel, false, NearsidePrimaryTargetPartName(),
                                 NearsideSecondaryTargetPartName(driving), kInterArm);
  }

  // The arm of the record, and its lines.
  JunctionArm* arm = nullptr;
  // Arm keys count from 1 and arm indexes from 0: key 3 stands for the arm with index 2. Key 0
  // belongs to no arm, and arms marked as being freed are passed over.
  if (r.ArmKey > 0)
    for (void* at = roundabout->Arms.Head; at && !arm; at = HeaderOf(at)->Next) {
      auto* candidate = static_cast<JunctionArm*>(at);
      if (!(candidate->Flags & kArmBeingFreed) && candidate->ArmIndex == r.ArmKey - 1) arm = candidate;
    }
  // A record without an arm ends here; the roundel rules above are all that apply to it.
  if (!arm) return;
  const bool slip = JunctionArm::HasSlipLanes(arm);
  const JunctionArm* preceding = JunctionArm::GetPrecedingEntryArm(arm, roundabout);
  // The exit side depends on the preceding entry arm's slip lane, not on this arm's own, so one
  // arm can mix kerb lines at entry with an inner edge line at exit.
  const bool precedingSlip = preceding && JunctionArm::HasSlipLanes(preceding);
  const int32_t entry = slip ? kEtwEntry : kCurbEntry;
  const int32_t interArm = slip ? kEtwInterArm : kCurbInterArm;
  const int32_t exit = precedingSlip ? kEtwExit : kCurbExit;
  // With these crowns the road is built in two strips, edge to crown and crown to centre, which
  // takes six pairs; without them the edge lines target the centre directly and three pairs are
  // enough.
  if (diroraduv) {
    BuildRoadBaseline(r, kCrownEntry, kCentre, false);
    BuildRoadBaseline(r, kCrownInterArm, kInterArm, false);
    BuildRoadBaseline(r, kCrownExit, kCentre, true);
    BuildRoadBaseline(r, entry, kCrownEntry, false);
    BuildRoadBaseline(r, interArm, kCrownInterArm, false);
    BuildRoadBaseline(r, exit, kCrownExit, true);
  } else {
    BuildRoadBaseline(r, entry, kCentre, false);
    BuildRoadBaseline(r, interArm, kInterArm, false);
    BuildRoadBaseline(r, exit, kCentre, true);
  }
  const bool cutFill = (flags & kCutFillBaselines) != 0;
  // With a slip lane the outermost line is the slip's outer kerb, so the cut and fill moves there
  // from the entry and inter-arm kerbs.
  if (slip) {
    BuildRoadBaseline(r, kSlipInnerEtw, kSlipOuterCurb, true);
    if (cutFill && r.Line == kSlipOuterCurb) BuildCutFillBaseline(r, kSlipOuterCurb, false);
  } else if (cutFill && (r.Line == kCurbEntry || r.Line == kCurbInterArm)) {
    BuildCutFillBaseline(r, r.Line, false);
  }
  // Stands outside the branch above because the exit kerb depends on the preceding arm alone. The
  // targetOutside value matches that of the exit's road baseline.
  if (!precedingSlip && cutFill && r.Line == kCurbExit) BuildCutFillBaseline(r, kCurbExit, true);
}

}  // namespace

int32_t HandleMaintainedCorridor(CADAlignmentControl* data, KovexMaintainedEntityData* pass, double allowableError,
                                 CorvaldCadEntity* entity, KvDbDatabase* database,
                                 const KvDbObjectId& owningEntityId) {
  // A null entity gives a null roundabout, which the next line turns away. The result is 1 on each
  // path, so a caller cannot tell from it whether anything was done.
  JunctionRoundabout* roundabout = entity ? AsRoundabout(entity) : nullptr;
  if (!data || !roundabout || !database || !LandrixAvailable()) return 1;
  const int32_t flags = roundabout->Surface.LevelFlags;
  if (!(flags & kAlignments) || !(flags & kCorridor)) return 1;
  CorridorRules(data, pass, allowableError, entity, roundabout, database, owningEntityId);
  // Like every corridor rule, the record's rules end with a step of their
  // own.
  AddMaintainSteps(pass, 1);
  return 1;
}
