#include "host/krx/KRX_JunctionUpdates.h"

namespace {

std::vector<std::string> calls;

void Record(const char* kind, int32_t a, int32_t b, int32_t apply) {
  std::string call = std::string(kind) + " " + std::to_string(a);
  if (b >= 0) call += " " + std::to_string(b);
  calls.push_back(call + (apply ? " apply" : " test"));
}

}  // namespace

int32_t UpdateArmSignFromBlock(CorvaldCadEntity* junction, int32_t arm, int32_t signId, const sPoint& position,
                               double rotation, int32_t apply) {
  Record("sign", arm, signId, apply);
  return CallService<slot::UpdateJunctionArmSignLocation>(junction, arm, signId, &position, rotation, 0,
                                                          apply ? 0 : 1);
}

int32_t UpdateArmTurnArrowFromBlock(CorvaldCadEntity* junction, int32_t arm, int32_t lane, const sPoint& position,
                                    int32_t apply) {
  Record("arrow", arm, lane, apply);
  return CallService<slot::UpdateJunctionArmTurnArrowLocation>(junction, arm, lane, &position, 0.0, apply ? 0 : 1);
}

int32_t UpdateArmAlignmentFromPolyline(CorvaldCadEntity*, int32_t arm, const sPLine*, int32_t apply) {
  Record("alignment", arm, -1, apply);
  return 1;
}

const std::vector<std::string>& JunctionUpdateCalls() { return calls; }

void ClearJunctionUpdateCalls() { calls.clear(); }
