// The status bar (its progress meter and numbered areas), help requests, the
// host's colours and windows. Headless: the meter prints a line when it
// starts and one when it goes, help requests are printed and recorded, and
// nothing is ever launched.
#include <algorithm>
#include <map>

#include "editor.h"
#include "kovex/host.h"
#include "kovex/kved.h"

namespace {

struct StatusState {
  bool meterOn = false;
  std::u16string label;
  int32_t low = 0, high = 0, position = 0;
  std::vector<int32_t> positions;
  std::map<int32_t, std::u16string> areas;
  std::vector<std::u16string> help;
};

StatusState& Status() {
  static StatusState state;
  return state;
}

std::u16string Number(int64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// Texts from callers are printed as they stand, cut to the status bar's
// length.
std::u16string Bounded(const std::u16string& text) { return text.substr(0, kKvMaxStatusText); }

}  // namespace

int32_t kvedSetStatusBarProgressMeter(const std::u16string& label, int32_t low, int32_t high) {
  if (low >= high) return -1;
  StatusState& state = Status();
  state.meterOn = true;
  state.label = Bounded(label);
  state.low = low;
  state.high = high;
  state.position = low;
  state.positions.clear();
  kvutPrintf(u"Progress: " + state.label + u" (" + Number(low) + u"-" + Number(high) + u")\n");
  return 0;
}

int32_t kvedSetStatusBarProgressMeterPos(int32_t position) {
  StatusState& state = Status();
  if (!state.meterOn) return -1;
  state.position = std::clamp(position, state.low, state.high);
  state.positions.push_back(state.position);
  return 0;
}

int32_t kvedRestoreStatusBar() {
  StatusState& state = Status();
  if (!state.meterOn) return 0;
  state.meterOn = false;
  kvutPrintf(u"Progress: " + state.label + u" ended at " + Number(state.position) + u"\n");
  return 0;
}

int32_t kvedSetStatusBarText(int32_t area, const std::u16string& text) {
  if (text.empty())
    Status().areas.erase(area);
  else
    Status().areas[area] = Bounded(text);
  return 0;
}

int32_t kvedHtmlHelp(const std::u16string& file, const std::u16string& topic, int32_t command) {
  if (file.empty()) return 0;
  std::u16string request = Bounded(file);
  if (!topic.empty()) request += u" " + Bounded(topic);
  request += u" " + Number(command);
  // Kept for checks, at most a few hundred per run.
  auto& help = Status().help;
  if (help.size() < 256) help.push_back(request);
  kvutPrintf(u"[help " + request + u"]\n");
  return 1;
}

bool kvedGetCurrentColors(KvColorSettings& colors) {
  colors.modelBackground = 0xFFFFFF;  // the plots' white page
  colors.crosshair = 0x000000;
  colors.paperBackground = 0xFFFFFF;
  colors.commandLineBackground = 0xFFFFFF;
  return true;
}

// The windows are tokens only: nothing draws into them.
namespace {
int mainWindowToken = 0, documentWindowToken = 0;
}  // namespace

void* kvedGetMainWindow() { return kvDocManagerPtr()->curDocument() ? &mainWindowToken : nullptr; }
void* kvedGetDocWindow() { return kvDocManagerPtr()->curDocument() ? &documentWindowToken : nullptr; }

namespace kovex {

const std::vector<int32_t>& ProgressPositions() { return Status().positions; }

std::vector<std::pair<int32_t, std::u16string>> StatusAreas() {
  return {Status().areas.begin(), Status().areas.end()};
}

const std::vector<std::u16string>& HelpRequests() { return Status().help; }

void ResetStatus() {
  StatusState& state = Status();
  state = StatusState{};
}

}  // namespace kovex
