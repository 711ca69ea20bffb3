// The surface and design profiles a roundabout keeps along its lines'
// alignments.
#include "host/landrix/net/LANDRIX_MaintainedProfiles.h"

#include <cmath>
#include <numbers>

#include "CADAlignmentControl.h"
#include "CorvaldCadEntity.h"
#include "Junctions.h"
#include "Slots.h"
#include "host/landrix/net/LANDRIX_Corridors.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "host/landrix/net/LANDRIX_Maintain.h"
#include "host/landrix/net/LANDRIX_MaintainedAlignment.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"
#include "landrix/landrix.h"
#include "lib_dwg.h"

namespace {

// Keeps two profiles along each line's alignment: one taken from the existing-ground surface, one
// laid out from the roundabout's own levels. The surface profile is made when missing and
// otherwise just has its link confirmed. For the design profile, DesignProfileLevels produces
// station and elevation pairs, whose checksum is compared, together with the profile's
// fingerprint, with the values in the control link; a difference leads to a rewrite. Both paths
// create through NewProfileLayerAndStyle and AddProfile and need the alignment linked beforehand.
// The link has to be stamped after a rewrite, or the next pass would take it for an edit.
constexpr char kUnitUpdate[] = "HOST\\LANDRIX\\net\\ProfileUpdate";
constexpr char kUnitStyle[] = "HOST\\LANDRIX\\net\\ProfileStyle";

// The names of the product's profile style and of a design profile.
constexpr int32_t kProfileStyleText = 1097;
constexpr int32_t kDesignProfileText = 1147;

// The roundabout's roundel surface is cross-sloped.
constexpr int32_t kSurfaceCrossSloped = 0x4;

// The levels of a line are simplified as its plan is: to 0.1 m, arcs within
// 0.25 m, half a degree, pieces of at most 15 m, arcs of at most a quarter
// turn; arcs of more than 2, 5 and 10 m are split into 2, 3 and 4.
constexpr double kSimplifyPositionMetres = 0.1;
constexpr double kSimplifyArcMetres = 0.25;
// SimplifysPLine is given the sine of this angle, not the angle itself.
constexpr double kSimplifyStraightDegrees = 0.5;
constexpr double kSimplifySegmentMetres = 15.0;
constexpr double kSplitMetres[] = {2.0, 5.0, 10.0};

// Roundel levels every half metre.
constexpr double kRoundelStepMetres = 0.5;

// The levels of these lines are calculated from the roundel surface, not read from the record's
// polyline.
bool IsRoundelLine(int32_t line) {
  return (line >= 1000 && line <= 1003) || line == 1010 || line == 1011 || (line >= 2004 && line <= 2009);
}
// The levels of these lines are the z values of the record's polyline. A line in neither group
// gets no levels, and so no design profile.
bool IsLevelledLine(int32_t line) {
  return (line >= 2000 && line <= 2002) || (line >= 2010 && line <= 2017) || line == 2020 || line == 2030 ||
         line == 2040 || (line >= 2050 && line <= 2053);
}

// The product's profile style and its label set, as for alignments; false
// when either cannot be had.
bool ProfileStyleAndLabels(const KvDbObjectId& documentId, std::u16string* style, std::u16string* labels) {
  *style = GetCreateProfileStyleName(documentId);
  *labels = style->empty() ? std::u16string{} : GetProfileLabelSetName(documentId, kNoLabelsLabelSet);
  // Without a style the label set is not even looked for, so both names are either usable or the
  // caller gives up before creating anything.
  return !style->empty() && !labels->empty();
}

KvDbObjectId OwningLayerOf(const KvDbObjectId& owningEntityId) {
  // An owner that cannot be opened gives a null layer id, which is passed on to the layer rule as
  // it is.
  PassObject<KvDbEntity> owner(owningEntityId, Kv::kForRead);
  return owner ? owner->layerId() : KvDbObjectId{};
}

// The layer of a new profile of the junction by the layer rule, with the
// product's profile style and label set; false when any cannot be had.
bool NewProfileLayerAndStyle(CorvaldCadEntity* entity, KvDbDatabase* database, const KvDbObjectId& owningEntityId,
                             int32_t rule, KvDbObjectId* layerId, std::u16string* style, std::u16string* labels) {
  std::u16string layerName;
  // The layer rule reports success with 1. The layer's name is received because the call returns
  // it; a profile is put on its layer by id.
  if (GetNewControlledEntityLayer(entity, database, OwningLayerOf(owningEntityId), rule, layerId, &layerName) != 1)
    return false;
  return ProfileStyleAndLabels(landrix::GetLandrixDocument(database), style, labels);
}

// The levels as a polyline of (station, elevation), for their checksum.
uint32_t LevelsChecksum(const std::vector<KvGePoint2d>& levels) {
  // Using a polyline lets the levels go through the same checksum as plan lines. The order of the
  // levels counts as well as their values.
  sPLine line;
  for (const KvGePoint2d& level : levels) sPLine::Add(&line, level.x, level.y);
  const uint32_t crc = sPLineCRC(&line);
  // The vertices added above belong to this local line and have to be released by hand.
  sPLine::Drop(&line);
  return crc;
}

// A new profile of the alignment: the layer, style and label set, in model
// space, on the alignment's list of profiles, linked and on top.
KvDbObjectId AddProfile(landrix::LndcProfile* profile, KvDbDatabase* database, const KvDbObjectId& layerId,
                        const std::u16string& style, const std::u16string& labels,
                        const RoadDesignOperation& operation, const KvDbObjectId& alignmentId,
                        ControlEntity* alignmentLink) {
  // Everything is set before the append, because that call also closes the profile; a caller that
  // wants to write to it afterwards opens it again by its id.
  profile->setDatabaseDefaults(database);
  profile->setLayer(layerId);
  profile->setStyleName(style);
  profile->setLabelSetName(labels);
  const KvDbObjectId id = AppendToModelSpaceAndClose(database, profile);
  if (id.isNull()) return id;
  if (auto* alignment = OpenRoadDesignObject<landrix::LndcAlignment>(operation, alignmentId, Kv::kForWrite)) {
    // Listing the profile is a change of the alignment that this system made
    // itself: the alignment's link follows it, so that the next pass does
    // not take it for an edit and rewrite the alignment.
    const int32_t before = alignment->fingerprint();
    alignment->addProfile(id);
    // The link follows only if it matched before the change. A link at 7 with the alignment at 7
    // moves on to 9 with it; a link at 5 stays at 5, so that an edit made earlier is still
    // noticed.
    if (alignmentLink && alignmentLink->ObjectCRC == before) alignmentLink->ObjectCRC = alignment->fingerprint();
  }
  MoveToTopOfModelSpace(database, id);
  return id;
}

}  // namespace

std::u16string GetCreateProfileStyleName(const KvDbObjectId& documentId) {
  const std::u16string name = UiText(kProfileStyleText);
  if (name.empty()) return {};
  RoadDesignOperation operation(kUnitStyle);
  try {
    auto* document = OpenRoadDesignObject<landrix::LndcDocument>(operation, documentId);
    if (!document) return {};
    bool found = false;
    for (const landrix::Style& existing : document->profileStyles()) found = found || existing.name == name;
    // The document is opened for write just when the style is missing, so the usual pass leaves it
    // unmodified.
    if (!found) {
      document = OpenRoadDesignObject<landrix::LndcDocument>(operation, documentId, Kv::kForWrite);
      // A style that could not be added gives an empty name, which ProfileStyleAndLabels treats as
      // a failure, so no profile is made with an unknown style.
      if (!document || document->addProfileStyle(landrix::Style{name}) != Kv::eOk) return {};
    }
    operation.Commit();
    return name;
  } catch (const landrix::Exception& ex) {
    operation.Fail(__LINE__, ex);
    return {};
  }
}

std::u16string GetProfileLabelSetName(const KvDbObjectId& documentId, const std::u16string& name) {
  RoadDesignOperation operation(kUnitStyle);
  try {
    const auto* document = OpenRoadDesignObject<landrix::LndcDocument>(operation, documentId);
    if (!document) return {};
    // If "_No Labels" is not there, "No Labels" is tried and then the first set; the result is
    // empty when the document has no sets.
    const std::u16string found = ChooseLabelSet(document->profileLabelSets(), name);
    operation.Commit();
    return found;
  } catch (const landrix::Exception& ex) {
    operation.Fail(__LINE__, ex);
    return {};
  }
}

std::vector<KvGePoint2d> DesignProfileLevels(CorvaldCadEntity* entity, int32_t lineId,
                                             const KvDbObjectId& alignmentId, const CADAlignmentControl& data) {
  std::vector<KvGePoint2d> levels;
  const double metre = CorvaldCadEntity::_1m(entity);
  PassObject<landrix::LndcAlignment> alignment(alignmentId, Kv::kForRead);
  // An alignment without length has no stations to carry levels. The empty result stops both the
  // update and the making of a profile.
  if (!alignment || !(alignment->startStation() < alignment->endStation())) return levels;
  const double start = alignment->startStation(), end = alignment->endStation();
  if (IsRoundelLine(lineId)) {
    // pointAtDistance counts from the beginning of the alignment, while levels carry stations:
    // with a start of 100, station 100.5 is asked for at distance 0.5. A point that cannot be
    // found is left out.
    const auto levelAt = [&](double station) {
      KvGePoint3d point;
      if (!alignment->pointAtDistance(station - start, &point)) return;
      const sPoint at{point.x, point.y, 0};
      levels.push_back({station, CalcElevationOnRoundelPoint(entity, &at, 0)});
    };
    levelAt(start);
    const Junction* junction = AsJunction(entity);
    // Without a cross slope the levels at the two ends are enough and give a single straight
    // tangent; with one the level varies around the roundel and has to be sampled between them.
    if (junction && (junction->Surface.LevelFlags & kSurfaceCrossSloped) && junction->Surface.CrossSlope != 0) {
      const double step = kRoundelStepMetres * metre;
      // Stopping half a step early avoids a tiny last piece. In metres, from 0 to 10.1, the last
      // regular station is 9.5 and the final piece 0.6 long; a regular station at 10.0 would have
      // left a piece of 0.1.
      for (double station = start + step; station < end - step / 2; station += step) levelAt(station);
    }
    levelAt(end);
    return levels;
  }
  if (!IsLevelledLine(lineId) || !data.Line) return levels;
  // This polyline is a side view, not a plan: x holds the station and y the elevation.
  sPLine profile;
  for (const sPLineVertex* v = data.Line->FirstVertex; v; v = v->Next) {
    // The vertex is projected with z at 0, since the station depends on the plan position; its
    // elevation is added on the next line.
    const landrix::StationOffset at = alignment->stationOffset(KvGePoint3d{v->x, v->y, 0});
    sPLine::Add(&profile, at.station, v->z);
  }
  SimplifysPLine(&profile, kSimplifyPositionMetres * metre, kSimplifyArcMetres * metre,
                 std::sin(kSimplifyStraightDegrees * std::numbers::pi / 180.0), nullptr, nullptr,
                 kSimplifySegmentMetres * metre, std::numbers::pi / 2);
  for (const sPLineVertex* v = profile.FirstVertex; v; v = v->Next) {
    levels.push_back({v->x, v->y});
    // A straight piece needs no points in between, and the last vertex has no piece after it.
    if (v->Bulge == 0.0 || !v->Next) continue;
    const double length = sPLineVertexLength(&profile, v);
    int32_t parts = 1;
    // A piece of 7 m exceeds 2 and 5 but not 10, so it gets 3 parts and two extra levels, at about
    // 2.33 and 4.67 m. These are needed because the profile is built from straight tangents and
    // would otherwise cut across the arc.
    for (const double limit : kSplitMetres)
      if (length > limit * metre) ++parts;
    for (int32_t i = 1; i < parts; ++i) {
      sPoint point{};
      if (GetPointOnsPLineVertex(&profile, v, length * i / parts, 0, &point, nullptr) == 1)
        levels.push_back({point.x, point.y});
    }
  }
  // Released after the last read of its vertices; the levels are copies and outlive it.
  sPLine::Drop(&profile);
  return levels;
}

int32_t DoesProfileEntityCollectionNeedUpdatingWithsPline(const landrix::LndcProfile& profile,
                                                          const ControlEntity* link,
                                                          const std::vector<KvGePoint2d>& levels) {
  if (profile.isErased() || levels.size() < 2 || !LayerUsable(profile.layerId())) return -1;
  // An emptied profile is refilled whatever the link says.
  if (profile.levels().empty()) return 1;
  // Zero stands for a value not stored yet. Without a link or with either value at zero the
  // profile is rewritten, which also fills in the link.
  if (link && link->CADObjectCRC != 0 && link->ObjectCRC != 0) {
    // The first comparison notices a changed line, the second a profile edited in the drawing. The
    // cast is there because the link stores the checksum as a signed number.
    const bool changed = static_cast<int32_t>(LevelsChecksum(levels)) != link->CADObjectCRC ||
                         profile.fingerprint() != link->ObjectCRC;
    return changed ? 1 : -1;
  }
  return 1;
}

int32_t ReplaceProfileEntityCollectionWithsPline(landrix::LndcProfile* profile, ControlEntity* link,
                                                 const std::vector<KvGePoint2d>& levels,
                                                 KovexMaintainedEntityData* pass) {
  // Repeats the tests of the update check, since a newly made profile comes here without passing
  // through it.
  if (!profile || profile->isErased() || levels.size() < 2 || !LayerUsable(profile->layerId())) return -1;
  try {
    profile->clearEntities();
    // Each neighbouring pair gives one tangent, so four levels give three.
    for (size_t i = 0; i + 1 < levels.size(); ++i) profile->addFixedTangent(levels[i], levels[i + 1]);
  } catch (const landrix::Exception& ex) {
    // Leaving here skips the stamping below, so the link does not claim levels that were not fully
    // written.
    return HandleDotNETException(kUnitUpdate, __LINE__, 1, ex);
  }
  if (link) {
    link->CADObjectCRC = static_cast<int32_t>(LevelsChecksum(levels));
    // Read after the tangents are in place; a fingerprint from before would make the next pass see
    // this rewrite as an edit.
    link->ObjectCRC = profile->fingerprint();
  }
  AddMaintainSteps(pass, 1);
  return 1;
}

int32_t HandleMaintainedSurfaceProfileOnAlignment(CADAlignmentControl* data, KovexMaintainedEntityData*,
                                                  CorvaldCadEntity* entity, bool, KvDbDatabase* database,
                                                  const KvDbObjectId& owningEntityId) {
  if (!data || !entity || !database) return 1;
  KvDbObjectId alignmentId;
  // Part 0 under the record's keys is the line's alignment. Without it, or without an
  // existing-ground surface, there is nothing to draw a profile from.
  FindControlEntity(entity, data->UserData, data->UniqueID, 0, 0, &alignmentId);
  const KvDbObjectId surfaceId = IdOfIdentifier(&entity->HostData.EGSurfaceCADObjectID);
  if (alignmentId.isNull() || surfaceId.isNull()) return 1;
  KvDbObjectId profileId;
  ControlEntity* link =
      FindControlEntity(entity, data->UserData, data->UniqueID, kSurfaceProfilePart, 0, &profileId);
  // The road-design host keeps a surface profile up to date itself.
  if (link && PassObject<landrix::LndcProfile>(profileId, Kv::kForRead)) {
    // The levels are left untouched and just the link is confirmed. If the linked profile no
    // longer opens, the code below makes a new one and hands the same link on to be pointed at it.
    UpdateNamedControlEntity(entity, data->UserData, data->UniqueID, kSurfaceProfilePart, 0, &link, profileId,
                             false);
    return 1;
  }
  KvDbObjectId layerId;
  std::u16string style, labels;
  if (!NewProfileLayerAndStyle(entity, database, owningEntityId, kLayerRuleSurfaceProfiles, &layerId, &style, &labels)) return 1;
  RoadDesignOperation operation(kUnitUpdate);
  try {
    const auto* alignment = OpenRoadDesignObject<landrix::LndcAlignment>(operation, alignmentId);
    const auto* surface = OpenRoadDesignObject<landrix::LndcSurface>(operation, surfaceId);
    if (!alignment || !surface) return 1;
    auto* profile = landrix::LndcProfile::createFromSurface(alignment->name() + u" " + surface->name(), *alignment,
                                                            *surface);
    // The alignment's own link is passed along so that AddProfile can bring its fingerprint up to
    // date when the profile is listed.
    const KvDbObjectId id = AddProfile(profile, database, layerId, style, labels, operation, alignmentId,
                                       FindControlEntity(entity, data->UserData, data->UniqueID, 0, 0, nullptr));
    if (id.isNull()) return 1;
    UpdateNamedControlEntity(entity, data->UserData, data->UniqueID, kSurfaceProfilePart, 0, &link, id, false);
    operation.Commit();
  } catch (const landrix::Exception& ex) {
    operation.Fail(__LINE__, ex);
  }
  return 1;
}

int32_t HandleMaintainedProfileOnAlignment(CADAlignmentControl* data, KovexMaintainedEntityData* pass, double,
                                           CorvaldCadEntity* entity, bool locked, KvDbDatabase* database,
                                           const KvDbObjectId& owningEntityId) {
  if (!data || !entity || !database) return 1;
  KvDbObjectId alignmentId;
  FindControlEntity(entity, data->UserData, data->UniqueID, 0, 0, &alignmentId);
  if (alignmentId.isNull()) return 1;
  // Calculated before the profile is looked for, because both the update and the making of a new
  // profile use them.
  const std::vector<KvGePoint2d> levels = DesignProfileLevels(entity, data->UniqueID, alignmentId, *data);
  KvDbObjectId profileId;
  ControlEntity* link = FindControlEntity(entity, data->UserData, data->UniqueID, kDesignProfilePart, 0, &profileId);
  if (link && !profileId.isNull()) {
    RoadDesignOperation operation(kUnitUpdate);
    try {
      if (const auto* profile = OpenRoadDesignObject<landrix::LndcProfile>(operation, profileId)) {
        // A locked profile or a line without levels skips the rewrite, but the link is still
        // confirmed below.
        if (!locked && !levels.empty() &&
            DoesProfileEntityCollectionNeedUpdatingWithsPline(*profile, link, levels) == 1) {
          // Baselines of the corridor may run on this profile, so its automatic rebuild is
          // switched off before the levels change.
          DisableOwnedCorridorAutoRebuildForUpdate(entity);
          if (auto* writable = OpenRoadDesignObject<landrix::LndcProfile>(operation, profileId, Kv::kForWrite))
            ReplaceProfileEntityCollectionWithsPline(writable, link, levels, pass);
        }
        UpdateNamedControlEntity(entity, data->UserData, data->UniqueID, kDesignProfilePart, 0, &link, profileId,
                                 false);
        operation.Commit();
        return 1;
      }
      // Reached when the linked profile could not be opened; control goes on to make a new one.
      operation.Commit();
    } catch (const landrix::Exception& ex) {
      operation.Fail(__LINE__, ex);
      // After an exception the old profile may still be there, so this pass does not make a second
      // one beside it.
      return 1;
    }
  }
  // One level cannot form a tangent, so no empty profile is created for it.
  if (levels.size() < 2) return 1;
  KvDbObjectId layerId;
  std::u16string style, labels;
  if (!NewProfileLayerAndStyle(entity, database, owningEntityId, kLayerRuleDesignProfiles, &layerId, &style, &labels)) return 1;
  RoadDesignOperation operation(kUnitUpdate);
  try {
    const auto* alignment = OpenRoadDesignObject<landrix::LndcAlignment>(operation, alignmentId);
    if (!alignment) return 1;
    auto* profile =
        landrix::LndcProfile::createByLayout(alignment->name() + u" " + UiText(kDesignProfileText), *alignment);
    const KvDbObjectId id = AddProfile(profile, database, layerId, style, labels, operation, alignmentId,
                                       FindControlEntity(entity, data->UserData, data->UniqueID, 0, 0, nullptr));
    if (id.isNull()) return 1;
    // Linked before the levels are written, so that the rewrite has a link to stamp with its
    // checksum and fingerprint.
    UpdateNamedControlEntity(entity, data->UserData, data->UniqueID, kDesignProfilePart, 0, &link, id, false);
    // AddProfile closed the new profile, so it is opened again for write. If that fails it stays
    // linked but empty, and the next pass fills it unless profiles are locked.
    if (auto* writable = OpenRoadDesignObject<landrix::LndcProfile>(operation, id, Kv::kForWrite))
      ReplaceProfileEntityCollectionWithsPline(writable, link, levels, pass);
    operation.Commit();
  } catch (const landrix::Exception& ex) {
    operation.Fail(__LINE__, ex);
  }
  return 1;
}
