// A junction's signs in the drawing: not made yet.
#include "host/landrix/net/LANDRIX_SignHandlers.h"

int32_t HandleMaintainedSignContainerBlock(CADAlignmentControl*, KovexMaintainedEntityData*, double, double,
                                           CorvaldCadEntity*, ControlEntity*, KvDbDatabase*, const KvDbObjectId&,
                                           const KvDbObjectId&) {
  return 1;
}

int32_t HandleMaintainedSignBlockInsert(CADAlignmentControl*, KovexMaintainedEntityData*, double, double,
                                        CorvaldCadEntity*, ControlEntity*, KvDbDatabase*, const KvDbObjectId&,
                                        const KvDbObjectId&) {
  return 1;
}

int32_t HandleMaintainedSignPost(CADAlignmentControl*, KovexMaintainedEntityData*, double, CorvaldCadEntity*,
                                 ControlEntity*, KvDbDatabase*, const KvDbObjectId&, const KvDbObjectId&) {
  return 1;
}
