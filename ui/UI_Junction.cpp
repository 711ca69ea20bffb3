// The junction dialogs, answered from the script: the roundabout report,
// the junction editor, the add-junction dialog ("OK" or "Cancel", default
// OK) and the junction explorer, which also takes the name of a junction
// standard (any letter case) of the open libraries or the drawing's pool.
#include <string>

#include "DrawingSettings.h"
#include "GlobalVariables.h"
#include "JunctionStandards.h"
#include "Junctions.h"
#include "Slots.h"
#include "UI_Dialogs.h"
#include "kovex/host.h"
#include "kovex/kved.h"
#include "platform/text.h"

namespace {

constexpr int32_t kExplorerPickStandard = -2;

std::u16string Number(int32_t value) { return platform::Utf8ToUtf16(std::to_string(value)); }

std::u16string DrawingGiven(const DrawingSettings* settings) {
  if (!settings || !settings->DrawingFileName[0]) return u"the drawing";
  return std::u16string(settings->DrawingFileName);
}

// The first roundabout standard named `name` (any letter case) in the
// file's items, groups included.
JunctionStandard* FindIn(const LibraryStandardFile* file, const std::u16string& name) {
  if (!file) return nullptr;
  int32_t guard = 0;
  for (void* item = file->Items.Head; item && guard < 1000000; item = HeaderOf(item)->Next, ++guard) {
    if (HeaderOf(item)->StructID != kStructIdJunctionStandardRoundabout) continue;
    auto* standard = static_cast<JunctionStandard*>(item);
    const char16_t* own = sCharPtr(standard->Name);
    if (own && platform::AsciiLower(own) == name) return standard;
  }
  return nullptr;
}

JunctionStandard* FindStandardNamed(const std::u16string& line) {
  const std::u16string name = platform::AsciiLower(UiTrimmedLine(line));
  if (name.empty() || !Settings) return nullptr;
  int32_t guard = 0;
  for (void* file = Settings->JunctionStandards.Head; file && guard < 100000; file = HeaderOf(file)->Next, ++guard)
    if (JunctionStandard* found = FindIn(static_cast<LibraryStandardFile*>(file), name)) return found;
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  return settings ? FindIn(settings->JunctionStandardPool, name) : nullptr;
}

// The report and the junction editor are answered while they show and are
// never left open here: a request to close the report, or to refresh (type
// -1) or close (-99) the editor, finds nothing open, prints nothing and takes
// no line. The engine makes such requests whether or not a command opened
// the dialog: on every recalculation and at its shut-down.
constexpr int32_t kCloseReport = 1;

int32_t UIShowRoundaboutReportDialog(DrawingSettings* settings, int32_t mode) {
  if (mode == kCloseReport) return 1;
  return UiOkCancelDialog(u"ShowRoundaboutReportDialog", u"the roundabouts of " + DrawingGiven(settings));
}

int32_t UIEditJunction(WindowHandle, int32_t type, int32_t number, int32_t, void*) {
  if (type != kJunctionKindRoundabout && type != kJunctionKindIntersection) return 1;
  const char16_t* kind = type == kJunctionKindIntersection ? u"intersection" : u"roundabout";
  return UiOkCancelDialog(u"EditJunction", std::u16string(kind) + u" " + Number(number));
}

int32_t UIShowAddJunctionDialog(WindowHandle, CorvaldCadEntity* junction) {
  return UiOkCancelDialog(u"ShowAddJunctionDialog", junction ? u"a new roundabout" : u"no roundabout");
}

// Mode -2 picks a standard: a standard's name writes it through the
// pointer (1); without one the pointer stays null. Other modes are the
// explorer itself, answered OK or Cancel.
int32_t UIJunctionExplorer(DrawingSettings* settings, int32_t mode, int32_t*, JunctionStandard** standard, int32_t,
                           void*) {
  if (mode != kExplorerPickStandard) return UiOkCancelDialog(u"JunctionExplorer", DrawingGiven(settings));
  kvutPrintf(u"[JunctionExplorer] Choose a junction standard\n");
  JunctionStandard* found = nullptr;
  std::u16string answer;
  const auto isStandard = [&found](const std::u16string& line) {
    found = FindStandardNamed(line);
    return found != nullptr;
  };
  if (!UiTakeAnswer(isStandard, &answer)) return 0;
  if (standard) *standard = found;
  return 1;
}

}  // namespace

void RegisterJunctionDialogs(GlobalVariables* record) {
  STORE_SLOT_AS(record, ShowRoundaboutReportDialog, UI);
  STORE_SLOT_AS(record, EditJunction, UI);
  STORE_SLOT_AS(record, ShowAddJunctionDialog, UI);
  STORE_SLOT_AS(record, JunctionExplorer, UI);
}
