#pragma once
// The extension with dialogs off and a way to put a driven path of an
// example vehicle into the drawing: the fixture of the path jig and path edit
// tests, which call the services without the command dispatcher.
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "ExtensionFixture.h"
#include "VehicleSelection.h"
#include "kovex/host.h"
#include "platform/text.h"

namespace extension_test {

// How often the text stands in the console's transcript.
inline int32_t CountInTranscript(const std::u16string& text) {
  int32_t n = 0;
  const std::u16string& all = kovex::Transcript();
  for (size_t at = all.find(text); at != std::u16string::npos; at = all.find(text, at + 1)) ++n;
  return n;
}
inline std::string Transcript() { return platform::Utf16ToUtf8(kovex::Transcript()); }

class DrivenPathTest : public ExtensionTest {
 protected:
  void SetUp() override {
    ExtensionTest::SetUp();
    Settings->ActiveSystemSettings.ShowDialogs = 0;
  }
  void TearDown() override {
    // The dispatcher closes the undo group of a command; the tests call the
    // services without it.
    EndUndoBlock();
    ExtensionTest::TearDown();
  }
  // A path of the named vehicle in the drawing at the origin heading east,
  // driven to the targets given.
  PathHeader* AddDrivenPath(const char16_t* vehicleName, const std::vector<sPoint>& targets) {
    VehicleSelection vehicle{};
    Answer({vehicleName});
    if (SelectVehicle(&vehicle) != 1) return nullptr;
    PathHeader* path = nullptr;
    if (CreatePathInDrawing(&path, &vehicle, 0, 0, 0) != 1) return nullptr;
    PathCommand(path, '>', 0, std::numbers::pi, 0, 0, 0, nullptr);
    for (const sPoint& target : targets) {
      PathSection* section = CreatePathSection(path, nullptr, nullptr);
      if (!section || PathCommand(path, '`', 0, 0, target.x, target.y, 0, section) != 1) return nullptr;
    }
    return path;
  }
};

}  // namespace extension_test
