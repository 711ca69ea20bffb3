#pragma once
// The profiles a roundabout keeps along the alignments of its road-surface
// lines: a surface profile from its existing ground, and a design profile
// of fixed tangents through the line's levels.
#include <cstdint>
#include <string>
#include <vector>

#include "kovex/kvdb.h"

struct CADAlignmentControl;
struct ControlEntity;
struct CorvaldCadEntity;
struct KovexMaintainedEntityData;
namespace landrix {
class LndcProfile;
}

// The sub-part ids of the links of a line's surface and design profiles.
inline constexpr int32_t kSurfaceProfilePart = 10;
inline constexpr int32_t kDesignProfilePart = 20;

// The product's profile style (named by UI text 1097), added to the
// document when missing; its name, empty when it could not be had.
std::u16string GetCreateProfileStyleName(const KvDbObjectId& documentId);
// The profile label set of the document, chosen as for alignments.
std::u16string GetProfileLabelSetName(const KvDbObjectId& documentId, const std::u16string& name);

// The levels (station, elevation) of a line's design profile: for a
// roundel line the roundel surface's level at its start and end (and every
// half metre between on a cross-sloped roundabout); for another line the
// stations and levels of its vertices, simplified, with long arcs split.
// None for a line that has no design profile.
std::vector<KvGePoint2d> DesignProfileLevels(CorvaldCadEntity* entity, int32_t lineId,
                                             const KvDbObjectId& alignmentId, const CADAlignmentControl& data);

// 1 when the profile must be rewritten from the levels (no entities, no
// stored checksum and fingerprint, or either changed); -1 when not, or
// when it cannot be (erased, fewer than two levels, a locked or missing
// layer).
int32_t DoesProfileEntityCollectionNeedUpdatingWithsPline(const landrix::LndcProfile& profile,
                                                          const ControlEntity* link,
                                                          const std::vector<KvGePoint2d>& levels);
// Rewrites the profile (open for write) as fixed tangents from level to
// level and stores the checksum and fingerprint in the link. 1, or -1.
int32_t ReplaceProfileEntityCollectionWithsPline(landrix::LndcProfile* profile, ControlEntity* link,
                                                 const std::vector<KvGePoint2d>& levels,
                                                 KovexMaintainedEntityData* pass);

// The surface profile of the record's line from the roundabout's existing
// ground: confirmed when there, else made. 1.
int32_t HandleMaintainedSurfaceProfileOnAlignment(CADAlignmentControl* data, KovexMaintainedEntityData* pass,
                                                  CorvaldCadEntity* entity, bool locked, KvDbDatabase* database,
                                                  const KvDbObjectId& owningEntityId);
// The design profile of the record's line: rewritten when its levels
// changed (unless `locked`), made when missing. 1.
int32_t HandleMaintainedProfileOnAlignment(CADAlignmentControl* data, KovexMaintainedEntityData* pass,
                                           double allowableError, CorvaldCadEntity* entity, bool locked,
                                           KvDbDatabase* database, const KvDbObjectId& owningEntityId);
