#pragma once
// Helpers of the tests that drive vehicles through the extension's commands
// in the stand-in host: a vehicle placed and driven, what the command line
// showed, the paths of the working drawing, its drawing units per metre,
// and a driving script file written for a run.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "Paths.h"
#include "Slots.h"
#include "VehicleSelection.h"
#include "kovex/host.h"
#include "platform/text.h"

namespace drive_testing {

// A path of the named vehicle in the working drawing, standing at the
// origin heading east (its unit's angle, from front to rear, is pi), then
// driven to each target in turn; null when any step fails. The vehicle's
// name answers the vehicle prompt.
inline PathHeader* DrivenPath(const char16_t* vehicleName, const std::vector<sPoint>& targets = {}) {
  kovex::ScriptLines().push_back(vehicleName);
  VehicleSelection vehicle{};
  if (SelectVehicle(&vehicle) != 1) return nullptr;
  PathHeader* path = nullptr;
  if (CreatePathInDrawing(&path, &vehicle, 0, 0, 0) != 1 || !path) return nullptr;
  PathCommand(path, '>', 0, std::numbers::pi, 0, 0, 0, nullptr);
  for (const sPoint& target : targets) {
    PathSection* section = CreatePathSection(path, nullptr, nullptr);
    if (!section || PathCommand(path, '`', 0, 0, target.x, target.y, 0, section) != 1) return nullptr;
  }
  return path;
}

// Everything the command line showed so far, as UTF-8 for failure messages.
inline std::string Shown() { return platform::Utf16ToUtf8(kovex::Transcript()); }

// How often the text stands on the command line so far.
inline int32_t CountInTranscript(const std::u16string& text) {
  int32_t n = 0;
  const std::u16string& all = kovex::Transcript();
  for (size_t at = all.find(text); at != std::u16string::npos; at = all.find(text, at + 1)) ++n;
  return n;
}

// The paths of the working drawing that are not erased, in drawing order.
inline std::vector<PathHeader*> PathsInDrawing() {
  std::vector<PathHeader*> paths;
  for (void* item = CurrentDrawingSettingsPtr()->Objects.Head; item; item = HeaderOf(item)->Next)
    if (IsCorvaldCadEntityErased(static_cast<CorvaldCadEntity*>(item), 0) == 0)
      if (PathHeader* path = AsPathRecord(item)) paths.push_back(path);
  return paths;
}

// Drawing units per metre in the working drawing.
inline double UnitsPerMetre() {
  const DrawingSettings* settings = CurrentDrawingSettingsPtr();
  return settings && settings->DrawingUnits ? 1e6 / settings->DrawingUnits->Factor : 1.0;
}

// A script file of the lines (each ended by CR LF) in the folder; its path
// as the prompts take it.
inline std::u16string WriteScriptFile(const std::filesystem::path& folder, const char* name,
                                      const std::vector<std::string>& lines) {
  const std::filesystem::path file = folder / name;
  std::ofstream out(file, std::ios::binary);
  for (const std::string& line : lines) out << line << "\r\n";
  return platform::Utf8ToUtf16(file.string());
}

}  // namespace drive_testing
