#include "host/krx/KRX_ObjectJig.h"

namespace {

constexpr int32_t kNoBranchRan = -10;
constexpr int32_t kNoService = -11;

}  // namespace

int32_t _impStartInteractiveCommandInHost(DrawingSettings*, CorvaldCadEntity*, int32_t subCommand) {
  return subCommand >= 4010 && subCommand <= 4082 ? kNoBranchRan : kNoService;
}
