// The drive's value prompt reading a typed line (UTF-16, two bytes a
// character): whatever the line, a value it takes lies within its field's
// bounds and is finite, and a command is one of the two.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ui/UI_ValuePrompt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string line;
  for (size_t i = 0; i + 1 < size; i += 2) line.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
  const ValuePromptAnswer answer = ReadValuePromptLine(line);
  switch (answer.What) {
    case ValuePromptAnswer::kValue:
      if (!answer.Field || !std::isfinite(answer.Value) || answer.Value < answer.Field->Low ||
          answer.Value > answer.Field->High)
        std::abort();
      break;
    case ValuePromptAnswer::kRefused:
      if (!answer.Field) std::abort();
      break;
    case ValuePromptAnswer::kCommand:
      if (answer.Value != 1100 && answer.Value != 1115) std::abort();
      break;
    default: break;
  }
  return 0;
}
