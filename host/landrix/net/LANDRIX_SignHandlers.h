#pragma once
// A junction's signs in the drawing: the containers of its sign locations
// and the sign faces and posts they hold, kept by the maintain pass.
#include <cstdint>

#include "kovex/kvdb.h"

struct CADAlignmentControl;
struct ControlEntity;
struct CorvaldCadEntity;
struct KovexMaintainedEntityData;

// The handlers of the sign containers, sign faces and sign posts. For now
// they make nothing and leave the links unconfirmed. 1.
int32_t HandleMaintainedSignContainerBlock(CADAlignmentControl* data, KovexMaintainedEntityData* pass,
                                           double allowableError, double allowableAngle, CorvaldCadEntity* entity,
                                           ControlEntity* link, KvDbDatabase* database,
                                           const KvDbObjectId& owningEntityId, const KvDbObjectId& controlledObjectId);
int32_t HandleMaintainedSignBlockInsert(CADAlignmentControl* data, KovexMaintainedEntityData* pass,
                                        double allowableError, double allowableAngle, CorvaldCadEntity* entity,
                                        ControlEntity* link, KvDbDatabase* database,
                                        const KvDbObjectId& owningEntityId, const KvDbObjectId& controlledObjectId);
int32_t HandleMaintainedSignPost(CADAlignmentControl* data, KovexMaintainedEntityData* pass, double allowableError,
                                 CorvaldCadEntity* entity, ControlEntity* link, KvDbDatabase* database,
                                 const KvDbObjectId& owningEntityId, const KvDbObjectId& controlledObjectId);
