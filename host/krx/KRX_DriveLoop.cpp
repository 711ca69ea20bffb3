#include "host/krx/KRX_DriveLoop.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "Paths.h"
#include "SpineVehicle.h"
#include "VehicleSelection.h"
#include "host/krx/KRX_Dispatcher.h"
#include "host/krx/KRX_LineDrives.h"
#include "kovex/kved.h"
#include "platform/dialogs.h"

namespace {

constexpr int32_t kStructIdPath = 203;
constexpr int32_t kGuidedVehicleMessage = 10570;
constexpr int32_t kNotGuidedVehicleMessage = 10573;
constexpr int32_t kVerticalClearanceMessage = 10593;
// The question whether to take the default vehicle, by drive.
constexpr int32_t kDefaultVehicleFollowQuestion = 115;
constexpr int32_t kDefaultVehicleGuidedQuestion = 118;
constexpr int32_t kDefaultVehicleClearanceQuestion = 121;
constexpr int32_t kGuidedCapabilities = 4 | 8;

bool IsGuided(const PathHeader* path) {
  return path && path->SpineVehicle && (path->SpineVehicle->SpineVehicleCapability & kGuidedCapabilities) != 0;
}

int32_t StopBox(int32_t messageId) {
  return DisplayMsgBox(nullptr, messageId, 0, static_cast<int32_t>(platform::MB_ICONSTOP), nullptr, nullptr);
}

bool IsOneOf(int32_t code, std::initializer_list<int32_t> codes) {
  for (int32_t c : codes)
    if (c == code) return true;
  return false;
}

// The drive steps this loop runs.
bool LoopRuns(int32_t code) { return code == 1105; }

// The host database the settings belong to, else the working one; null
// without either.
KvDbDatabase* DatabaseOfSettings(const DrawingSettings* settings) {
  if (settings)
    if (KvDbDatabase* database = kvdbLiveDatabase(settings->OwnerDatabase)) return database;
  return kvdbWorkingDatabase();
}

}  // namespace

int32_t PreDriveScaleCheck() {
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  if (!settings || !settings->AutoCheckScale || settings->Objects.Head) return 1;
  return CheckDrawingScale(nullptr, settings, kStructIdPath);
}

int32_t _impDriveCommand(int32_t subCommand, PathHeader* path) {
  bool fromDialog = false;
  if (subCommand == 0) {
    int32_t chosen = 0;
    const int32_t answer = CallSlot<slot::GetCommandDriveOption, int32_t>(static_cast<WindowHandle>(nullptr), path, &chosen);
    if (answer != 1) return answer;
    if (chosen == 1) return 1;
    subCommand = chosen;
    fromDialog = true;
  }
  if (path && IsGuided(path) && IsOneOf(subCommand, {1100, 1101, 1102, 1104, 1105, 1110})) {
    StopBox(kGuidedVehicleMessage);
    return -1;
  }
  if (path && !IsGuided(path) && subCommand == 1111) {
    StopBox(kNotGuidedVehicleMessage);
    return -1;
  }
  if (subCommand == 1112) path = nullptr;
  if (!LoopRuns(subCommand)) return kNoBranchRan;
  const int32_t code = fromDialog ? -subCommand : subCommand;
  if (path) return MainDriveCommandHandlerLoop(code, path, nullptr);

  VehicleSelection vehicle{};
  const char16_t* defaultName = Settings ? Settings->ActiveSystemSettings.DefaultVehicleName : u"";
  const int32_t question = subCommand == 1105   ? kDefaultVehicleFollowQuestion
                           : subCommand == 1111 ? kDefaultVehicleGuidedQuestion
                           : subCommand == 1114 ? kDefaultVehicleClearanceQuestion
                                                : 0;
  if (question && defaultName[0]) {
    const int32_t answer = DisplayMsgBox(nullptr, question, 0,
                                         static_cast<int32_t>(platform::MB_YESNO | platform::MB_ICONQUESTION),
                                         defaultName, nullptr);
    if (answer == platform::IDNO) vehicle.LeaveOutDefault = 1;
  }
  const int32_t selected = SelectVehicle(&vehicle);
  if (selected != 1) return selected;
  return MainDriveCommandHandlerLoop(code, nullptr, &vehicle);
}

int32_t MainDriveCommandHandlerLoop(int32_t subCommand, PathHeader* pathIn, VehicleSelection* vehicle) {
  const int32_t code = std::abs(subCommand);
  int32_t status = 1;
  if (!IsOneOf(code, {1104, 1110, 1355})) {
    const int32_t check = PreDriveScaleCheck();
    if (check != 1) return check;
  }
  PathHeader* path = pathIn;
  if (!path && vehicle && !IsOneOf(code, {1104, 1105, 1110, 1111, 1114, 1355})) {
    // Placing a vehicle is not a step of this loop.
    status = kNoBranchRan;
  } else {
    OpenPathForEdit(path);
  }
  if (status == 1) {
    int32_t step = code;
    if (IsOneOf(step, {1100, 1101, 1102, 1104, 1105, 1110, 1112, 1355}) && IsGuided(path)) {
      StopBox(kGuidedVehicleMessage);
      step = 0;
    } else if (step == 1111 && path && !IsGuided(path)) {
      StopBox(kNotGuidedVehicleMessage);
      step = 0;
    } else if (IsOneOf(step, {1100, 1101, 1102, 1104, 1105, 1110, 1111, 1112}) && pathIn &&
               pathIn->VerticalClearance) {
      StopBox(kVerticalClearanceMessage);
      step = 0;
    }
    if (step == 1105) status = FollowEntity(&path, vehicle);
    else if (step != 0) status = kNoBranchRan;
    if (path) {
      RedrawPath(path);
      SetPathStatusText(path, 1);
      FlushCADGraphics();
    }
  }
  ClosePathAfterEdit(path);
  MakeCurrentSelectionSetEqualCorvaldCadEntity(reinterpret_cast<CorvaldCadEntity*>(path));
  DisplayCADStatus(-1, nullptr);
  return status;
}

int32_t _impLockDrawingSettingsDocument(DrawingSettings* settings, bool forWrite) {
  KvDbDatabase* database = DatabaseOfSettings(settings);
  if (!database) return 1;
  KvApDocManager* documents = kvDocManagerPtr();
  KvApDocument* document = documents->document(database);
  if (!document) return -1;
  documents->setCurDocument(document, KvApDocument::kNone, false);
  const Kv::ErrorStatus locked =
      documents->lockDocument(document, forWrite ? KvApDocument::kWrite : KvApDocument::kRead, nullptr, nullptr, true);
  return locked == Kv::eOk ? 1 : -1;
}

int32_t _impUnlockDrawingSettingsDocument(DrawingSettings* settings) {
  KvDbDatabase* database = DatabaseOfSettings(settings);
  if (!database) return 1;
  KvApDocManager* documents = kvDocManagerPtr();
  KvApDocument* document = documents->document(database);
  if (!document) return -1;
  document->transactionManager()->flushGraphics();
  kvedUpdateDisplay();
  const Kv::ErrorStatus unlocked = documents->unlockDocument(document);
  documents->setCurDocument(documents->mdiActiveDocument(), KvApDocument::kNone, false);
  return unlocked == Kv::eOk ? 1 : -1;
}

int32_t _impExecuteCommandInHost(const char16_t* command) {
  // The words of the line, at most ten.
  std::vector<std::u16string> tokens;
  const std::u16string line = command ? command : u"";
  for (size_t at = 0; at < line.size() && tokens.size() < kKvCommandSMaxTokens;) {
    while (at < line.size() && line[at] == u' ') ++at;
    if (at == line.size()) break;
    const size_t end = line.find(u' ', at);
    tokens.push_back(line.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at));
    at = end == std::u16string::npos ? line.size() : end;
  }
  // A quoted argument of several words is one token again; a token that
  // opens and closes its quote is whole, and an unmatched quote leaves the
  // words as they are.
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::u16string& open = tokens[i];
    if (open.empty() || open.front() != u'"' || (open.size() > 1 && open.back() == u'"')) continue;
    size_t close = i + 1;
    while (close < tokens.size() && (tokens[close].empty() || tokens[close].back() != u'"')) ++close;
    if (close == tokens.size()) continue;
    for (size_t j = i + 1; j <= close; ++j) tokens[i] += u" " + tokens[j];
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                 tokens.begin() + static_cast<std::ptrdiff_t>(close) + 1);
  }
  if (tokens.empty()) return -1;
  // A word the host cannot take is not cut: nothing is sent.
  for (const std::u16string& token : tokens)
    if (token.size() > kKvCommandSMaxTokenLength) return -1;
  return kvedCommandS(tokens);
}
