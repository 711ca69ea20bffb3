#include "host/krx/KRX_JunctionUpdates.h"

#include "lib_dwg.h"

int32_t UpdateArmSignFromBlock(CorvaldCadEntity* junction, int32_t arm, int32_t signId, const sPoint& position,
                               double rotation, int32_t apply) {
  return CallService<slot::UpdateJunctionArmSignLocation>(junction, arm, signId, &position, rotation, 0,
                                                          apply ? 0 : 1);
}

int32_t UpdateArmTurnArrowFromBlock(CorvaldCadEntity* junction, int32_t arm, int32_t lane, const sPoint& position,
                                    int32_t apply) {
  return CallService<slot::UpdateJunctionArmTurnArrowLocation>(junction, arm, lane, &position, 0.0, apply ? 0 : 1);
}

int32_t UpdateArmAlignmentFromPolyline(CorvaldCadEntity* junction, int32_t arm, const sPLine* alignment,
                                       int32_t apply) {
  // A line that could not be read (or shrank to a point) would leave the arm
  // without an alignment to be calculated on: the arm keeps the one it has.
  if (!alignment || !alignment->FirstVertex || alignment->FirstVertex == alignment->LastVertex) return -1;
  // The test compares only; the update replaces the alignment and leaves
  // the recalculation to the caller, which does it once for all the arms
  // that follow the same line.
  return CallService<slot::UpdateJunctionArmAlignment>(junction, arm, alignment, 0, apply ? 0 : 1, 0);
}
