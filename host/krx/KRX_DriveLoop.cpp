/*
 * Carries out the drive commands and some host services. _impDriveCommand settles the sub-command,
 * refuses drives that do not suit the path's vehicle and has a vehicle selected when no path is
 * given. MainDriveCommandHandlerLoop then runs the steps; they share one path pointer passed by
 * address, so a step that places a vehicle hands its path to the steps after it. A status of 1
 * keeps the loop going, while another value ends it and is returned. The document functions form a
 * pair, lock before the work and unlock after it, and the last function splits a command line into
 * tokens.
 */
#include "host/krx/KRX_DriveLoop.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "Paths.h"
#include "SpineVehicle.h"
#include "VehicleSelection.h"
#include "db/DB_Library.h"
#include "host/krx/KRX_Dispatcher.h"
#include "host/krx/KRX_DragJig.h"
#include "host/krx/KRX_Input.h"
#include "host/krx/KRX_LineDrives.h"
#include "host/krx/KRX_ObjectOps.h"
#include "host/krx/KRX_PositionJig.h"
#include "host/landrix/net/LANDRIX_Surfaces.h"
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
// Either bit is enough, because IsGuided tests the masked value against zero: a capability of 6
// gives 6 & 12 = 4 and counts as guided, 3 gives 0 and does not.
constexpr int32_t kGuidedCapabilities = 4 | 8;

// A null path or a path without a vehicle counts as not guided, so a caller that refuses unguided
// vehicles has to test the path first.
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

// The host database the settings belong to, else the working one; null
// without either.
KvDbDatabase* DatabaseOfSettings(const DrawingSettings* settings) {
  // Settings whose database is no longer live fall through to the working database, just as null
  // settings do.
  if (settings)
    if (KvDbDatabase* database = kvdbLiveDatabase(settings->OwnerDatabase)) return database;
  return kvdbWorkingDatabase();
}

// View steps: (code, zoom mode, value, with the path).
struct ViewStep {
  int32_t Code, Mode;
  double Value;
  bool WithPath;
};
// Pi/4 in radians, which is 45 degrees.
constexpr double kQuarterTurn = 0.7853981633974483;
// A code found in this table is run by Zoom and does not reach the switch of the drive loop. Where
// the last field is false, Zoom gets a null path.
constexpr ViewStep kViewSteps[] = {{2010, 3, 0.5, false}, {2011, 3, 2.0, false},         {2012, 2, 0.0, true},
                                   {2013, 1, 0.0, true},  {2014, 1, kQuarterTurn, true}, {2015, 1, -kQuarterTurn, true},
                                   {2016, 5, 0.0, true}};

// The drive menu's options in order: the display word's text id (0: the
// word itself), the word, the keyword when it is not the display word, the
// code, and when it is offered.
enum class Offered { kAlways, kWithPath, kWithPathAndUndo };
struct MenuOption {
  int32_t TextId;
  const char16_t* Word;
  const char16_t* Keyword;
  int32_t Code;
  Offered When;
};
// The order of the rows is the order of the choices: the host answers with a position, which
// BuildMenu's code list turns back into a code.
constexpr MenuOption kMenu[] = {
    {420, nullptr, nullptr, 1100, Offered::kAlways},   {369, nullptr, nullptr, 1101, Offered::kAlways},
    {0, u"Manual", nullptr, 1102, Offered::kAlways},   {422, nullptr, nullptr, 1105, Offered::kAlways},
    {423, nullptr, nullptr, 1111, Offered::kAlways},   {424, nullptr, nullptr, 1104, Offered::kAlways},
    {399, nullptr, nullptr, 1106, Offered::kAlways},   {358, nullptr, nullptr, 4060, Offered::kWithPath},
    {359, nullptr, nullptr, 2007, Offered::kWithPath}, {425, nullptr, u"New", 2002, Offered::kWithPath},
    {360, nullptr, u"Undo", 2000, Offered::kWithPathAndUndo},
};
constexpr int32_t kMenuPrompt = 419;
constexpr int32_t kLeaveWord = 602;
constexpr int32_t kLeave = -1;
constexpr size_t kMenuTextChars = 250;

// The buffer starts zeroed, so the result is an empty string if nothing is written into it.
std::u16string TextOfId(int32_t id) {
  char16_t text[kMenuTextChars] = {};
  GetString(id, text, static_cast<int32_t>(kMenuTextChars), nullptr, nullptr, nullptr, nullptr);
  return text;
}

// Builds the menu for the state; the codes of its options in order, the
// leave option last.
std::vector<int32_t> BuildMenu(bool withPath, std::u16string* keywords, std::u16string* prompt) {
  std::vector<int32_t> codes;
  *prompt = TextOfId(kMenuPrompt);
  keywords->clear();
  // The undo option needs a count of at least 3; at 2 it is still left out.
  const bool undo = Settings && Settings->UndoTransactionCount > 2;
  for (const MenuOption& option : kMenu) {
    // A skipped option adds neither a keyword nor a code, which keeps the two lists in step.
    // Without a path the seven options offered at all times take positions 1 to 7 and the leave
    // word is 8; with a path it is 11, and with undo as well 12.
    if (option.When == Offered::kWithPath && !withPath) continue;
    if (option.When == Offered::kWithPathAndUndo && !(withPath && undo)) continue;
    const std::u16string word = option.Word ? std::u16string(option.Word) : TextOfId(option.TextId);
    *prompt += word + u"/";
    *keywords += (option.Keyword ? std::u16string(option.Keyword) : word) + u" ";
    codes.push_back(option.Code);
  }
  const std::u16string leave = TextOfId(kLeaveWord);
  *prompt += u"<" + leave + u">";
  *keywords += leave;
  codes.push_back(kLeave);
  // Prompts and keyword lists are fixed-size buffers on the host's side.
  if (prompt->size() >= kMenuTextChars) prompt->resize(kMenuTextChars - 1);
  // At most 249 characters remain, leaving room for the terminator in a buffer of 250.
  if (keywords->size() >= kMenuTextChars) keywords->resize(kMenuTextChars - 1);
  return codes;
}

// The vehicle of the path as a choice of its library: the object-map entry
// that is not deleted and carries the path's vehicle id.
bool VehicleOfPath(const PathHeader* path, VehicleSelection* vehicle) {
  if (!path || !path->SpineVehicle || !path->VehicleData) return false;
  LibraryFileDetails* library = path->VehicleData;
  ValidateObjectMap(library);
  for (ObjectMapEntry* entry = library->FirstVehicleEntry; entry; entry = entry->NextVehicleEntry) {
    // A deleted entry is passed over even when its id matches, so a path whose vehicle was deleted
    // from the library yields false.
    if (entry->General.Deleted || entry->General.ID != path->SpineVehicle->VehicleOMID) continue;
    *vehicle = VehicleSelection{library, entry->General.ID, 0};
    return true;
  }
  return false;
}

// Without a path a vehicle is placed first, with code 1100 whichever drag code was asked for. A
// placement that does not return 1 is handed back unchanged and no drag starts.
int32_t DragDrive(PathHeader** path, VehicleSelection* vehicle, int32_t subCommand) {
  if (!*path) {
    const int32_t placed = PositionVehicleCommand(path, vehicle, 1100);
    if (placed != 1) return placed;
  }
  return DragDriveCommand(path, subCommand);
}

// Places a vehicle first in the same way as DragDrive, but with code 1102, and then leaves the
// driving to the controller dialog.
int32_t ClassicDrive(PathHeader** path, VehicleSelection* vehicle) {
  if (!*path) {
    const int32_t placed = PositionVehicleCommand(path, vehicle, 1102);
    if (placed != 1) return placed;
  }
  return ShowDriveControllerDialog(*path, nullptr);
}

// Placing the vehicle is the whole step, so a path that already exists counts as done.
int32_t ParkDrive(PathHeader** path, VehicleSelection* vehicle) {
  if (*path) return 1;
  return PositionVehicleCommand(path, vehicle, 1112);
}

// A surface known by name only: its id, when the drawing has a surface of
// that name; an id already known is kept.
void ResolveNamedSurface(DrawingSettings* settings, const sChar* name, CADObjectIdentifier* id) {
  if (id->Present) return;
  const char16_t* text = sCharPtr(name);
  if (!text || !text[0]) return;
  CADObjectIdentifier found{};
  // The id is written only after a successful lookup; a failed one leaves it not present, and the
  // next check tries again.
  if (GetNamedSurfaceObjectId(settings, text, &found) == 1) *id = found;
}

void RedrawWithStatus(PathHeader* path) {
  if (path) {
    RedrawPath(path);
    SetPathStatusText(path, 1);
  }
  // Flushed without a path too, so that a view step or an undo run before a vehicle is placed also
  // has its graphics flushed.
  FlushCADGraphics();
}

}  // namespace

int32_t PreDriveScaleCheck() {
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  // Without settings there is nothing to check, and the drive may go on.
  if (!settings) return 1;
  // The drive takes its levels from the terrain surfaces the settings name;
  // a name not yet tied to its surface is looked up now.
  ResolveNamedSurface(settings, settings->SurfaceName, &settings->SurfaceCADObjectID);
  ResolveNamedSurface(settings, settings->EGSurfaceName, &settings->EGSurfaceCADObjectID);
  // This test comes after the surface lookups, so the names are tied to their surfaces even when
  // the scale check is switched off or the drawing already holds objects.
  if (!settings->AutoCheckScale || settings->Objects.Head) return 1;
  return CheckDrawingScale(nullptr, settings, kStructIdPath);
}

int32_t _impDriveVehicle(int32_t subCommand, VehicleSelection* vehicle) {
  return MainDriveCommandHandlerLoop(subCommand, nullptr, vehicle);
}

int32_t _impDriveCommand(int32_t subCommand, PathHeader* path) {
  bool fromDialog = false;
  // Sub-command 0 asks the user for the drive. A choice of 1 ends the command as done without
  // driving.
  if (subCommand == 0) {
    int32_t chosen = 0;
    const int32_t answer = GetCommandDriveOption(nullptr, path, &chosen);
    if (answer != 1) return answer;
    if (chosen == 1) return 1;
    subCommand = chosen;
    fromDialog = true;
  }
  // A refusal here ends the command with -1 before a path is opened. The loop has guards of its
  // own, because a later menu choice does not come through this function.
  if (path && IsGuided(path) && IsOneOf(subCommand, {1100, 1101, 1102, 1104, 1105, 1110})) {
    StopBox(kGuidedVehicleMessage);
    return -1;
  }
  if (path && !IsGuided(path) && subCommand == 1111) {
    StopBox(kNotGuidedVehicleMessage);
    return -1;
  }
  // Parking does nothing for an existing path, so the path is dropped here and the code below
  // selects a new vehicle.
  if (subCommand == 1112) path = nullptr;
  // The script drives run once here, outside the loop: neither the scale check nor the menu
  // applies to them.
  if (subCommand == 1104 || subCommand == 1110) {
    OpenPathForEdit(path);
    const int32_t result = ScriptDrive(subCommand == 1104, &path);
    // ScriptDrive gets the pointer by address and may change it, so it is tested again before the
    // path is closed and selected.
    if (path) {
      ClosePathAfterEdit(path);
      MakeCurrentSelectionSetEqualCorvaldCadEntity(reinterpret_cast<CorvaldCadEntity*>(path));
      DisplayCADStatus(-1, nullptr);
    }
    return result;
  }
  // The sign carries the origin of the choice. With 1102 picked in the dialog the loop gets -1102,
  // drives and then offers its menu; 1102 given by the caller drives once and ends.
  const int32_t code = fromDialog ? -subCommand : subCommand;
  if (path) return MainDriveCommandHandlerLoop(code, path, nullptr);

  VehicleSelection vehicle{};
  const char16_t* defaultName = Settings ? Settings->ActiveSystemSettings.DefaultVehicleName : u"";
  // Only these three drives ask about the default vehicle; 0 means no question.
  const int32_t question = subCommand == 1105   ? kDefaultVehicleFollowQuestion
                           : subCommand == 1111 ? kDefaultVehicleGuidedQuestion
                           : subCommand == 1114 ? kDefaultVehicleClearanceQuestion
                                                : 0;
  // With an empty default name there is nothing to offer, and the selection follows directly.
  if (question && defaultName[0]) {
    const int32_t answer = DisplayMsgBox(nullptr, question, 0,
                                         static_cast<int32_t>(platform::MB_YESNO | platform::MB_ICONQUESTION),
                                         defaultName, nullptr);
    if (answer == platform::IDNO) vehicle.LeaveOutDefault = 1;
  }
  // A selection that does not return 1 ends the command with that answer, before the loop opens or
  // places anything.
  const int32_t selected = SelectVehicle(&vehicle);
  if (selected != 1) return selected;
  return MainDriveCommandHandlerLoop(code, nullptr, &vehicle);
}

int32_t MainDriveCommandHandlerLoop(int32_t subCommand, PathHeader* pathIn, VehicleSelection* vehicleIn) {
  // "New" starts the loop again with the path's vehicle: the loop's state is
  // set up afresh here rather than nesting a second loop.
  VehicleSelection vehicleOfNew{};
  VehicleSelection* vehicle = vehicleIn;
  PathHeader* startPath = pathIn;
  for (;;) {
    // True for 1102, and for 0 with a path; false for -1102, and for 0 with a vehicle but no path,
    // where placing the vehicle leads on to the menu.
    bool oneShot = subCommand >= 0 && !(!startPath && vehicle && subCommand == 0);
    int32_t code = std::abs(subCommand);
    // These three codes start without the scale check; the others stop here when it does not
    // return 1.
    if (!IsOneOf(code, {1104, 1110, 1355})) {
      const int32_t check = PreDriveScaleCheck();
      if (check != 1) return check;
    }
    PathHeader* path = startPath;
    int32_t status = 1;
    // A new vehicle is placed before the first step, except for the listed codes, which start with
    // no path and hand the pointer by address to their own step. After a placement the drag and
    // classic drives find the path present and do not place a second one.
    if (!path && vehicle && !IsOneOf(code, {1104, 1105, 1110, 1111, 1114, 1355})) {
      status = PositionVehicleCommand(&path, vehicle, code);
    } else {
      OpenPathForEdit(path);
    }
    bool startNew = false;
    // A failed placement skips the steps altogether and goes to the closing lines with its own
    // status.
    while (status == 1) {
      // 1. The step, behind its guards.
      if (IsOneOf(code, {1100, 1101, 1102, 1104, 1105, 1110, 1112, 1355}) && IsGuided(path)) {
        StopBox(kGuidedVehicleMessage);
        // Code 0 matches no step: the switch does nothing, and a run with a menu goes on to offer
        // it.
        code = 0;
      } else if (code == 1111 && path && !IsGuided(path)) {
        // Without a path there is no vehicle to judge yet; the step itself gets the vehicle.
        StopBox(kNotGuidedVehicleMessage);
        code = 0;
      } else if (IsOneOf(code, {1100, 1101, 1102, 1104, 1105, 1110, 1111, 1112}) && startPath &&
                 startPath->VerticalClearance) {
        StopBox(kVerticalClearanceMessage);
        code = 0;
      }
      int32_t stepStatus = 1;
      bool redraw = true;
      const ViewStep* view = nullptr;
      for (const ViewStep& step : kViewSteps)
        if (step.Code == code) view = &step;
      if (view) {
        Zoom(view->Mode, view->Value, view->WithPath ? path : nullptr);
        code = 0;
      } else {
        switch (code) {
          case 1100:
          case 1101: stepStatus = DragDrive(&path, vehicle, code); break;
          case 1102: stepStatus = ClassicDrive(&path, vehicle); break;
          case 1104:
          case 1110: stepStatus = ScriptDrive(0, &path); break;
          case 1105: stepStatus = FollowEntity(&path, vehicle); break;
          case 1111: stepStatus = GuidedEntity(&path, vehicle); break;
          case 1112: stepStatus = ParkDrive(&path, vehicle); break;
          case 1114: stepStatus = VerticalClearanceEntity(&path, vehicle); break;
          case 1355: stepStatus = RunScript(1, &path, vehicle); break;
          case 2000:
            SubCommandUndo();
            break;
          case 2002:
            // The path is closed before its vehicle is looked up, because a new start abandons it
            // and the closing lines after the loop are not reached for it.
            ClosePathAfterEdit(path);
            if (path) {
              if (VehicleOfPath(path, &vehicleOfNew)) {
                startNew = true;
              } else {
                // No live library entry carries the path's vehicle, so there is nothing to start
                // with and the loop ends as failed.
                stepStatus = -1;
              }
            } else {
              stepStatus = PositionVehicleCommand(&path, vehicle, 1100);
              // The placement was the whole step, and 0 keeps it from being treated as a drive
              // afterwards.
              code = 0;
            }
            break;
          case 2006:
          case 2007:
          case 4060:
            if (path)
              stepStatus = ConfigurePath(nullptr, path, code);
            else
              redraw = false;
            break;
          case 2008:
            if (path)
              stepStatus = SelectPathPoint(path, path, nullptr, 0, nullptr);
            else
              redraw = false;
            break;
          default: break;
        }
      }
      // Leaves before the redraw, since the path was already closed by the step.
      if (startNew) break;
      // 2. The redraw of the step. A drive that left its path in an error is
      // the command's failure (the host is told; the loop goes on as it
      // would).
      if (redraw) RedrawWithStatus(path);
      if (IsOneOf(code, {1100, 1101, 1102, 1104, 1105, 1110, 1111, 1114, 1355})) ReportDriveEndingInError(path);
      // 3. One step only, or a step that did not succeed.
      status = stepStatus;
      // The status is stored before this test, so a one-step run returns the result of its step.
      if (status != 1 || oneShot) break;
      // 4. The next code.
      if (Settings && (Settings->ActiveSystemSettings.ShowDialogs & 2)) {
        int32_t chosen = 0;
        const int32_t answer = GetCommandDriveOption(nullptr, path, &chosen);
        if (answer != 1) {
          status = answer;
          break;
        }
        if (chosen == 1) break;
        code = chosen;
      } else {
        std::u16string keywords, prompt;
        const std::vector<int32_t> codes = BuildMenu(path != nullptr, &keywords, &prompt);
        int32_t chosen = 0;
        const int32_t answer = UserSelectCommand(keywords.c_str(), prompt.c_str(), &chosen);
        if (answer != 1) {
          status = answer;
          break;
        }
        // The choice counts from 1. With a path and no undo, choice 8 reads codes[7], which is
        // 4060, and choice 11 is the leave word. Leaving keeps the status at 1, so the command
        // ends as done.
        if (chosen < 1 || chosen > static_cast<int32_t>(codes.size()) || codes[chosen - 1] == kLeave) break;
        code = codes[chosen - 1];
      }
    }
    if (startNew) {
      // A fresh loop with a new vehicle of the same kind, the menu offered.
      subCommand = 0;
      startPath = nullptr;
      // vehicleOfNew is declared outside the loop, so this pointer stays valid in the next pass.
      vehicle = &vehicleOfNew;
      continue;
    }
    // Failed and cancelled runs come through here too, so a path opened or placed above is closed
    // whatever the status.
    ClosePathAfterEdit(path);
    MakeCurrentSelectionSetEqualCorvaldCadEntity(reinterpret_cast<CorvaldCadEntity*>(path));
    DisplayCADStatus(-1, nullptr);
    return status;
  }
}

int32_t _impLockDrawingSettingsDocument(DrawingSettings* settings, bool forWrite) {
  KvDbDatabase* database = DatabaseOfSettings(settings);
  if (!database) return 1;
  KvApDocManager* documents = kvDocManagerPtr();
  KvApDocument* document = documents->document(database);
  if (!document) return -1;
  // The document is made current before the lock is asked for.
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
  // The graphics are flushed while the document is still locked, before the lock is given up.
  document->transactionManager()->flushGraphics();
  kvedUpdateDisplay();
  const Kv::ErrorStatus unlocked = documents->unlockDocument(document);
  // Done whether or not the unlock succeeded, so the active document becomes current again in both
  // cases.
  documents->setCurDocument(documents->mdiActiveDocument(), KvApDocument::kNone, false);
  return unlocked == Kv::eOk ? 1 : -1;
}

int32_t _impExecuteCommandInHost(const char16_t* command) {
  // The words of the line, at most ten.
  std::vector<std::u16string> tokens;
  // A null command is treated as an empty line, which yields no tokens and so -1.
  const std::u16string line = command ? command : u"";
  // Words are separated by spaces only, and a run of spaces makes no empty word. The limit counts
  // words before quoted ones are joined; what follows the last word taken is not read.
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
    // A lone quote character counts as opening only, hence the size test: its first and last
    // character are the same one.
    if (open.empty() || open.front() != u'"' || (open.size() > 1 && open.back() == u'"')) continue;
    size_t close = i + 1;
    while (close < tokens.size() && (tokens[close].empty() || tokens[close].back() != u'"')) ++close;
    if (close == tokens.size()) continue;
    // For the words INSERT, "my and block" this joins the tokens at 1 and 2 into "my block".
    // Joining puts one space between words, however many the line had.
    for (size_t j = i + 1; j <= close; ++j) tokens[i] += u" " + tokens[j];
    // The end of the range is exclusive, so the tokens from i + 1 up to and including close go,
    // and index i stays valid for the next turn.
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                 tokens.begin() + static_cast<std::ptrdiff_t>(close) + 1);
  }
  if (tokens.empty()) return -1;
  // A word the host cannot take is not cut: nothing is sent.
  for (const std::u16string& token : tokens)
    if (token.size() > kKvCommandSMaxTokenLength) return -1;
  return kvedCommandS(tokens);
}
