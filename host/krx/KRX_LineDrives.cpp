/*
 * Runs the driving script and drives a vehicle along a line the user picks, leaving the driving
 * itself to the engine. ScriptDrive and RunScript both start the script and hand it to
 * ContinueScript, which loops over its lines and runs the path edits they ask for. The follow,
 * guided and vertical-clearance drives share one helper that picks the line, asks for settings,
 * may place a vehicle and then calls the drive through a function pointer. A result of 1 lets the
 * next step run; another result ends the command.
 */
#include "host/krx/KRX_LineDrives.h"

#include <string>

#include "DrawingSettings.h"
#include "FollowPts.h"
#include "GlobalVariables.h"
#include "host/krx/KRX_Input.h"
#include "host/krx/KRX_PositionJig.h"
#include "sPoint.h"

namespace {

constexpr int32_t kScriptNotLoadedText = 400;
constexpr int32_t kScriptFilePrompt = 405;
constexpr int32_t kPickLineToFollowPrompt = 414;
constexpr int32_t kCannotFollowError = 415;
constexpr int32_t kPickGuideLinePrompt = 416;
constexpr int32_t kCannotGuideError = 442;
constexpr int32_t kPickProfilePrompt = 417;
constexpr int32_t kNoProfileError = 418;
constexpr int32_t kScriptRun = 1355;
// What NextScriptCommand answers for a line that asks for a path edit.
constexpr int32_t kScriptEditsPath = 3;

// Cuts blanks and tabs from both ends: in " a b " the first kept character is at 1 and the last at
// 3, so 3 characters are taken. Text of blanks alone gives an empty string, which ScriptDrive
// treats like "?".
std::u16string Trimmed(const std::u16string& text) {
  const size_t first = text.find_first_not_of(u" \t");
  if (first == std::u16string::npos) return {};
  return text.substr(first, text.find_last_not_of(u" \t") - first + 1);
}

using PointListDrive = int32_t (*)(PathHeader**, void*, FollowPts*, FollowPts*, sPoint*, const CADObjectIdentifier*);

// The pick of a line and the engine's drive along it. `settings` asks for
// the drive's options (null: none); `place` places a new vehicle first.
int32_t DriveAlongLine(PathHeader** path, VehicleSelection* vehicle, int32_t forVerticalClearance, int32_t promptId,
                       int32_t errorId, int32_t (*settings)(PathHeader*), bool place, int32_t placeMode,
                       PointListDrive drive) {
  if (!path) return -1;
  LinkedList points{};
  sPoint picked{};
  int32_t option = 0;
  PathHeader* pickedPath = nullptr;
  CADObjectIdentifier pickedObject{};
  // The host object is asked for only with vertical clearance; otherwise null is passed here and
  // null goes on to the drive.
  int32_t result = UserSelectObjectToFollow(forVerticalClearance, 0, nullptr, promptId, errorId, &option, &points,
                                            &picked, &pickedPath, forVerticalClearance ? &pickedObject : nullptr,
                                            nullptr);
  // A successful pick with fewer than two points becomes -1, while a pick that did not succeed
  // keeps its own result. The list is released on this way out too.
  if (result != 1 || CountFollowPoints(&points) < 2) {
    ReleaseFollowPoints(&points);
    return result == 1 ? -1 : result;
  }
  if (settings) result = settings(*path);
  // Only a drive that has no path yet places a vehicle. FollowPosition is read after the settings
  // step, so a choice made there counts for this drive.
  if (result == 1 && place && !*path && Settings && Settings->ActiveSystemSettings.FollowPosition == 1)
    result = PositionVehicleCommand(path, vehicle, placeMode);
  if (result == 1)
    result = drive(path, vehicle, static_cast<FollowPts*>(points.Head), static_cast<FollowPts*>(points.Tail), &picked,
                   forVerticalClearance ? &pickedObject : nullptr);
  // The drive works on pointers into this list, so the release has to wait until it has returned.
  ReleaseFollowPoints(&points);
  return result;
}

int32_t FollowSettings(PathHeader* path) { return GetFollowSettings(nullptr, path); }
int32_t GuidedSettings(PathHeader* path) { return GetGuidedSettings(nullptr, path); }

int32_t FollowDrive(PathHeader** path, void* vehicle, FollowPts* first, FollowPts* last, sPoint* picked,
                    const CADObjectIdentifier*) {
  return FollowPointList(path, vehicle, first, last, picked);
}
int32_t GuidedDrive(PathHeader** path, void* vehicle, FollowPts* first, FollowPts* last, sPoint* picked,
                    const CADObjectIdentifier*) {
  return GuidedPointList(path, vehicle, first, last, picked);
}
// The vertical-clearance drive is handed the host object picked with the
// line (the profile) as well.
int32_t ClearanceDrive(PathHeader** path, void* vehicle, FollowPts* first, FollowPts* last, sPoint* picked,
                       const CADObjectIdentifier* object) {
  return VerticalClearancePointList(path, vehicle, first, last, picked, object);
}

}  // namespace

int32_t ScriptDrive(int32_t promptForScriptFile, PathHeader** path) {
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  int32_t subCommand = 0;
  int32_t result = 1;
  if (promptForScriptFile) {
    char16_t prompt[400] = {};
    GetString(kScriptFilePrompt, prompt, 400, nullptr, nullptr, nullptr, nullptr);
    std::u16string name;
    result = UserSelectText(nullptr, prompt, nullptr, &name);
    if (result != 1) return result;
    name = Trimmed(name);
    if (name.empty() || name == u"?") {
      result = MaintainScript(settings, &subCommand);
    } else {
      // Loading by name leaves subCommand at 0, so the run below does not start; only
      // MaintainScript can set it to 1355.
      result = LoadScript(settings, name.c_str());
      if (result == -1) {
        DisplayCADResourceIDText(kScriptNotLoadedText);
        return -1;
      }
    }
  } else {
    result = MaintainScript(settings, &subCommand);
  }
  if (result == 1 && subCommand == kScriptRun) {
    const int32_t started = StartScriptCommand(settings);
    return started == 1 ? ContinueScript(1, path, nullptr) : started;
  }
  return result;
}

int32_t RunScript(int32_t oneShot, PathHeader** path, VehicleSelection* vehicle) {
  const int32_t started = StartScriptCommand(CurrentDrawingSettingsPtr());
  return started == 1 ? ContinueScript(oneShot, path, vehicle) : started;
}

int32_t ContinueScript(int32_t, PathHeader** path, VehicleSelection* vehicle) {
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  for (;;) {
    int32_t kind = 0, subCommand = 0;
    const int32_t result = NextScriptCommand(settings, path, vehicle, &kind, &subCommand);
    // An answer other than a path edit ends the run and is its result.
    if (result != kScriptEditsPath) return result;
    const int32_t edited = EditPathCommand(subCommand, path ? *path : nullptr);
    // A failed edit stops the script with the edit's result. After a good edit the loop goes on
    // only while CurrentScriptLine is set, so a script whose last line is an edit ends with 1.
    if (edited != 1 || !settings || !settings->CurrentScriptLine) return edited;
  }
}

int32_t FollowEntity(PathHeader** path, VehicleSelection* vehicle) {
  return DriveAlongLine(path, vehicle, 0, kPickLineToFollowPrompt, kCannotFollowError, FollowSettings, true, 1105,
                        FollowDrive);
}

int32_t GuidedEntity(PathHeader** path, VehicleSelection* vehicle) {
  return DriveAlongLine(path, vehicle, 0, kPickGuideLinePrompt, kCannotGuideError, GuidedSettings, false, 0,
                        GuidedDrive);
}

int32_t VerticalClearanceEntity(PathHeader** path, VehicleSelection* vehicle) {
  // With no settings step the pick's 1 leads straight to the drive, and the flag 1 makes the
  // helper fetch the profile object.
  return DriveAlongLine(path, vehicle, 1, kPickProfilePrompt, kNoProfileError, nullptr, false, 0, ClearanceDrive);
}
