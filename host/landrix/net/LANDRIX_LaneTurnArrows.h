#pragma once
// A junction's lane turn arrows as block references of model space, kept in
// step with the junction by the maintain pass.
#include <cstdint>
#include <string>

#include "kovex/kvdb.h"

struct CADAlignmentControl;
struct ControlEntity;
struct CorvaldCadEntity;
struct KovexMaintainedEntityData;

// The value of ContainerId that marks a lane-arrow record.
inline constexpr int32_t kLaneArrowContainerId = 5000;

// The name of a block definition; empty when it does not open.
std::u16string BlockNameOf(const KvDbObjectId& blockId);

// The plan extents of a block definition's entities, unscaled; false when
// it draws nothing.
bool BlockDefinitionExtents(const KvDbObjectId& blockId, KvGePoint2d* low, KvGePoint2d* high);
// The block folder a record names, when it is one the block search visits
// anyway for that sub-folder; empty otherwise (the search then looks in its
// own folders only).
std::u16string TrustedBlockFolder(const char16_t* folder, const char16_t* subFolder);

// The kind-60 handler: the arrow's block reference made, brought up to
// date, or replaced when its block changed; its link confirmed. 1, or -1
// for a record that is no lane arrow or an arrow that could not be made.
int32_t HandleMaintainedLaneTurnArrow(CADAlignmentControl* data, KovexMaintainedEntityData* pass,
                                      double allowableError, double allowableAngle, CorvaldCadEntity* entity,
                                      ControlEntity* link, KvDbDatabase* database,
                                      const KvDbObjectId& owningEntityId, const KvDbObjectId& controlledObjectId);
