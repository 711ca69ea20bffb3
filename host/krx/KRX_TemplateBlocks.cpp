#include "host/krx/KRX_TemplateBlocks.h"

namespace {

std::vector<std::pair<std::u16string, std::u16string>> calls;

}  // namespace

int32_t BlockScrambleCopy(const std::u16string& source, const std::u16string& target) {
  calls.emplace_back(source, target);
  return -1;
}

const std::vector<std::pair<std::u16string, std::u16string>>& BlockScrambleCopyCalls() { return calls; }

void ClearBlockScrambleCopyCalls() { calls.clear(); }
