// Labels of the junction's warnings (see JTN_Validate.h).
#include "jtn/JTN_Validate.h"

#include <algorithm>
#include <string>

#include "Slots.h"
#include "clay/CLAY_Text.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_CallRecord.h"

void FormatArmWarningLabel(const JunctionArm* arm, int32_t side, int32_t lane, char16_t* text, int32_t capacity) {
  if (!text || capacity < 1) return;
  text[0] = u'\0';
  if (!arm) return;
  char16_t name[kArmNameCapacity + 1] = {};
  GetJunctionArmName(const_cast<JunctionArm*>(arm), name, kArmNameCapacity + 1);
  std::u16string label = name;
  while (!label.empty() && label.back() == u' ') label.pop_back();
  if (side == kWarningLabelEntry) label += u" Entry";
  if (side == kWarningLabelExit) label += u" Exit";
  if (lane > 0) label += u" Lane " + DecimalText(lane);
  if (static_cast<int32_t>(label.size()) > capacity - 1) label.resize(capacity - 1);
  std::copy(label.begin(), label.end(), text);
  text[label.size()] = u'\0';
}

int32_t CreateJunctionExceptionList(CorvaldCadEntity*) {
  RecordJunctionCall("CreateJunctionExceptionList");
  return 1;
}

bool CalculateFastestPathArc(Junction*, JunctionArm*, const JunctionArmFastestLineMinRadius*, int32_t, double,
                             JunctionArmPathRadius*) {
  RecordJunctionCall("CalculateFastestPathArc");
  return false;
}
