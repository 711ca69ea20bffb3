#pragma once
// A junction's signs in the drawing: the containers of its sign locations
// and the sign faces and posts they hold, kept by the maintain pass.
#include <cstdint>

#include "kovex/kvdb.h"

struct CADAlignmentControl;
struct ControlEntity;
struct CorvaldCadEntity;
struct KovexMaintainedEntityData;

// The handlers of the sign containers, sign faces and sign posts. A
// container is an anonymous block inserted at its location on the ground
// (link bits 0x20 and 0x2, the location kept in the link); a face is a
// reference of its sign block in the container (a 3D sign's block built
// from the 2D one when only that exists), its turn around the location
// kept in the link's fingerprint; a post is a cylinder in the container.
// Each is made, brought up to date or confirmed; what cannot be made now
// stays unconfirmed. One progress step each; 1.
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
