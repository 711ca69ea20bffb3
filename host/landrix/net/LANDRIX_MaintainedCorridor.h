#pragma once
// A roundabout's own road-design corridor, kept by the maintain pass line
// by line: the profiles of each line, the baselines that follow the lines
// with the product's assemblies, and the targets that make the road-design
// host build the road between neighbouring lines.
#include <cstdint>
#include <string>

#include "kovex/kvdb.h"

struct CADAlignmentControl;
struct CorvaldCadEntity;
struct KovexMaintainedEntityData;

// The link keys of a roundabout's corridor and of the assembly copies its
// baselines carry (the sub-part ids that a reset erases).
inline constexpr int32_t kCorridorLinkKey = 500;
inline constexpr int32_t kTopSurfaceLinkKey = 600;

// The corridor rules for one kind-20 record of a roundabout, after its
// alignment was brought up to date. 1.
int32_t HandleMaintainedCorridor(CADAlignmentControl* data, KovexMaintainedEntityData* pass, double allowableError,
                                 CorvaldCadEntity* entity, KvDbDatabase* database,
                                 const KvDbObjectId& owningEntityId);
