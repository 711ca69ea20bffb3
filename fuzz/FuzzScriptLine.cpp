// Driving-script lines: the fuzzer's bytes as UTF-16 text, decoded line by
// line (carriage returns part the lines) in metres and, for every other line, in
// the units the line before named, as a run would read them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DrawingSettings.h"
#include "ScriptCommands.h"
#include "Slots.h"
#include "clay/CLAY_Units.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartEngineOnce();
  std::u16string text(size / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char16_t>(data[2 * i] | (static_cast<char16_t>(data[2 * i + 1]) << 8));
  // One drawing for every input: its pools are costly to make.
  static int owner = 0;
  static DrawingSettings* settings = AllocateDrawingSettings(&owner, 0);
  if (!settings) return 0;
  settings->ScriptUnits = nullptr;
  ScriptCommandValues values;
  char16_t description[kScriptDescriptionChars];
  size_t from = 0;
  while (from <= text.size()) {
    size_t end = text.find(u'\r', from);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string line = text.substr(from, end - from);
    DecodeScriptCommand(settings, line.c_str(), description, kScriptDescriptionChars, &values);
    if (values.CommandCode == kScriptUnits)
      settings->ScriptUnits = FindUnitFromAbreviation(kUnitLength, values.ArgumentText);
    from = end + 1;
  }
  settings->ScriptUnits = nullptr;
  return 0;
}
