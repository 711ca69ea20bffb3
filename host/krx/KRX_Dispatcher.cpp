#include "host/krx/KRX_Dispatcher.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "AirportStands.h"
#include "DrawingSettings.h"
#include "Junctions.h"
#include "Parking.h"
#include "Paths.h"
#include "Slots.h"
#include "clay/CLAY_Text.h"
#include "db/DB_Library.h"
#include "host/krx/KRX_CommandNames.h"
#include "host/krx/KRX_Menu.h"
#include "host/krx/KRX_ObjectOps.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "kovex/kved.h"
#include "platform/dialogs.h"
#include "platform/shell.h"
#include "platform/text.h"

namespace {

constexpr char kSource[] = "HOST\\COMMON\\CMDHNDLR";
constexpr int32_t kStructIdPath = 203;
constexpr int32_t kStructIdParkingRow = 1100;
constexpr int32_t kStructIdAirportStand = 1420;
constexpr int32_t kMessageChars = 1024;

// Messages of the user-interface module.
constexpr int32_t kNewerVersionMessage = 113;
constexpr int32_t kReadOnlyMessage = 114;
constexpr int32_t kProxyDataMessage = 587;
constexpr int32_t kConsoleHostMessage = 930;
constexpr int32_t kRecalculatedOnLoadMessage = 1074;
constexpr int32_t kHostVariablesChangedMessage = 5749;
constexpr int32_t kRecordBusyMessage = 41745;

constexpr double kQuarterTurn = std::numbers::pi / 4;

// The maker's page of video tutorials. Only this address is ever handed to
// the shell: no text from a drawing, a script or the user reaches it.
constexpr char16_t kVideoTutorialAddress[] = u"https://www.brindel.com/pathora/video-tutorials";

std::u16string Fixed3(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", value);
  return platform::Utf8ToUtf16(text);
}

void Log(int32_t line, const std::u16string& a = {}, const std::u16string& b = {}, const std::u16string& c = {}) {
  EventLog(kSource, line, a.c_str(), b.c_str(), c.c_str(), nullptr);
}

// A warning box of the user-interface module, without owner or caption.
int32_t Warn(int32_t messageId, const char16_t* text1 = nullptr) {
  return DisplayMsgBox(nullptr, messageId, 0, static_cast<int32_t>(platform::MB_ICONWARNING), text1, nullptr);
}

// Every exit from the commands' work happens in an undo group of its own.
template <typename Work>
int32_t InUndoGroup(Work work) {
  _impStartUndoBlock();
  const int32_t result = work();
  _impEndUndoBlock();
  return result;
}

// The dialogs and commands of the user-interface module and of the engine
// modules that the branches start, each through its slot.
int32_t ShowAboutBox() { return CallSlot<slot::ShowAboutDialog, int32_t>(); }
int32_t ShowHelpPages() { return CallSlot<slot::ShowHelp, int32_t>(); }
int32_t ShowGettingStarted() { return CallSlot<slot::ShowGettingStartedDialog, int32_t>(); }
int32_t ShowAnimation(PathHeader** paths) { return CallSlot<slot::ShowAnimationDialog, int32_t>(paths); }
int32_t ConfigureProduct(int32_t page) { return CallSlot<slot::ConfigureWintora, int32_t>(page); }

// The pre-selected path: 1 with the path (none when nothing is selected),
// -1 when several paths are selected (the selection service said so).
int32_t PreSelectedPath(PathHeader** path) {
  *path = nullptr;
  return GetCurrentSelectionSetPath(path) == 1 ? 1 : -1;
}

// What a command may change in the drawing's library pools: the modified
// flags and change counters of the vehicle pool and the three standards
// files (parking, junction, boarding bridge). A pool the command changed
// must reach the drawing, or the change is lost when it is saved.
struct PoolState {
  int32_t Counters[4] = {0, 0, 0, 0};
  bool Modified = false;
};

PoolState PoolStateOf(const DrawingSettings* settings) {
  PoolState state;
  if (const LibraryFileDetails* vehicles = settings->VehiclePool) {
    state.Counters[0] = vehicles->CurrentIDCounter;
    state.Modified = state.Modified || vehicles->Modified != 0;
  }
  if (const ParkingLayoutStandardFile* parking = settings->ParkingStandardPool) {
    state.Counters[1] = parking->IDCounter;
    state.Modified = state.Modified || parking->Modified != 0;
  }
  if (const LibraryStandardFile* junctions = settings->JunctionStandardPool) {
    state.Counters[2] = junctions->IDCounter;
    state.Modified = state.Modified || junctions->Modified != 0;
  }
  if (const BoardingBridgeLibraryFile* bridges = settings->BoardingBridgePool) {
    state.Counters[3] = bridges->CurrentIDCounter;
    state.Modified = state.Modified || bridges->Modified != 0;
  }
  return state;
}

// The closing steps, entered at one of four points.
enum class Exit { kSettle, kMenu, kFinish, kClose };

// The branch of the main code (the sub-codes handled whatever the main code
// is come first); its result, kNoBranchRan when no branch ran.
int32_t RunBranch(int32_t command, int32_t subCommand, double parameter, DrawingSettings* settings) {
  // The view commands: (zoom mode, value) of each; they run whatever the main
  // code is, without the selection.
  static const struct {
    int32_t SubCommand, Mode;
    double Value;
  } kViewSteps[] = {{2010, 3, 0.5}, {2011, 3, 2.0}, {2014, 1, kQuarterTurn}, {2015, 1, -kQuarterTurn}, {2016, 5, 0.0}};
  for (const auto& step : kViewSteps) {
    if (step.SubCommand != subCommand) continue;
    Zoom(step.Mode, step.Value, nullptr);
    return 1;
  }
  switch (subCommand) {
    case 4010: case 4011: case 4020: case 4030: case 4040: case 4041: case 4042:
    case 4050: case 4051: case 4052: case 4060: case 4080: case 4081: case 4082: {
      const int32_t result = InUndoGroup([&] {
        return StartInteractiveCommandInHost(settings, GetCurrentSelectionSetCorvaldCadEntity(0, nullptr), subCommand);
      });
      if (result != kNoBranchRan) return result;
      break;
    }
    default: break;
  }

  PathHeader* path = nullptr;
  switch (command) {
    case -4:
      return InUndoGroup([&] {
        if (settings) {
          settings->SettingsModified = 1;
          WriteDrawingSettingsToDrawing(settings);
        }
        switch (subCommand) {
          case 4070:
            if (PreSelectedPath(&path) != 1) return kNoBranchRan;
            return CallSlot<slot::ReportWizard, int32_t>(path);
          case 2027: return CallSlot<slot::SettingsWizard, int32_t>(static_cast<PathHeader*>(nullptr));
          case 101:
          case 102: return ConfigureProduct(subCommand);
          default: return kNoBranchRan;
        }
      });
    case 22: return InUndoGroup([&] { return CallSlot<slot::DrawingProperties, int32_t>(settings); });
    case 11: return InUndoGroup([&] { return CallSlot<slot::LibraryMaintance, int32_t>(subCommand); });
    case 10: {
      if (Settings) Settings->DriveBearingPickState = 0;
      const bool withoutPath = subCommand == 1111 || subCommand == 1114 || subCommand == 1112;
      if (!withoutPath && PreSelectedPath(&path) != 1) return kNoBranchRan;
      return InUndoGroup([&] {
        // A drive by bearing with a bearing (not -1, not a NaN) starts on it.
        if (subCommand == 1101 && parameter > 0 && Settings) {
          Settings->PresetDriveBearing = parameter;
          Settings->PresetDriveBearingActive = 1;
          Settings->PresetDriveBearingAdjust = 0;
          Settings->DriveBearingPickState = 0;
        }
        return DriveCommand(subCommand, path);
      });
    }
    case 14:
    case 13: {
      if (subCommand == 2017 || subCommand == 2018 || subCommand == 2019) {
        int32_t& flags = Settings->ActiveSystemSettings.DriveShowReportAOutlinesFlags;
        if (subCommand != 2019) flags &= ~(1 | 4);
        flags |= subCommand == 2017 ? 1 : subCommand == 2018 ? 4 : (1 | 4);
        return 1;
      }
      if (subCommand == 2008 || subCommand == 2080) {
        PathHeader* paths[kCommandPathSlots] = {};
        return InUndoGroup([&] {
          GetCurrentSelectionSetMultiplePaths(paths);
          const int32_t result = ShowAnimation(paths);
          if (settings) WriteDrawingSettingsToDrawing(settings);
          return result;
        });
      }
      if (PreSelectedPath(&path) != 1) return kNoBranchRan;
      return InUndoGroup([&] { return EditPathCommand(subCommand, path); });
    }
    case 16: return InUndoGroup([&] { return CallSlot<slot::HandleImportCommand, int32_t>(settings); });
    case 17:
      return InUndoGroup([&] {
        return CallSlot<slot::HandleExportCommand, int32_t>(settings, static_cast<PathHeader*>(nullptr));
      });
    case 70:
      return InUndoGroup([&] {
        int32_t sub = subCommand;
        switch (subCommand) {
          case 7001:
            return CallSlot<slot::ParkingLayoutExplorer, int32_t>(settings, int32_t{0}, &sub, static_cast<void*>(nullptr));
          case 7002: return CallSlot<slot::ShowParkingBayCountReportDialog, int32_t>();
          default:
            return CallSlot<slot::StartParkingRowCommand, int32_t>(
                settings, GetCurrentSelectionSetCorvaldCadEntity(kStructIdParkingRow, nullptr), subCommand,
                static_cast<void*>(nullptr));
        }
      });
    case 60:
      return InUndoGroup([&] {
        int32_t sub = subCommand;
        switch (subCommand) {
          case 6000:
            return CallService<slot::BoardingBridgeExplorer>(settings, int32_t{0}, &sub,
                                                                static_cast<BoardingBridgeDefinition**>(nullptr));
          case 6001: return CallSlot<slot::ShowPBBReportDialog, int32_t>();
          case 6002:
            return CallSlot<slot::BoardingBridgeWizard, int32_t>(static_cast<void*>(nullptr), int32_t{0}, int32_t{1});
          default:
            return CallService<slot::StartBoardingBridgeCommand>(
                settings,
                reinterpret_cast<AirportStand*>(GetCurrentSelectionSetCorvaldCadEntity(kStructIdAirportStand, nullptr)),
                subCommand, static_cast<BoardingBridgeDefinition*>(nullptr));
        }
      });
    case 50:
      if (subCommand == 104 || subCommand == 105) return ConfigureProduct(subCommand);
      return InUndoGroup([&] {
        return CallSlot<slot::StartJunctionDesignCommand, int32_t>(settings, subCommand, static_cast<JunctionStandard*>(nullptr));
      });
    default: break;
  }
  return kNoBranchRan;
}

}  // namespace

int32_t _impCommandHandler(int32_t command, int32_t subCommand, double parameter) {
  int32_t result = kNoBranchRan;
  Log(401, DecimalText(command), DecimalText(subCommand), Fixed3(parameter));
  int32_t analytics = -1;
  CallSlot<slot::LogDesktopAnalyticsCommandStart, int32_t>(command, subCommand, CommandText(command),
                                                            SubCommandText(subCommand), &analytics);
  // Every exit ends the analytics command it started.
  auto leave = [&](int32_t value) {
    CallSlot<slot::LogDesktopAnalyticsCommandEnd, int32_t>(analytics);
    return value;
  };
  if (!Settings) return leave(kStatusNotAvailable);

  if (Settings->RunMode == 1) {
    if (command != 13 || subCommand != 2008) return leave(ShowAboutBox());
    if (const int32_t check = _impPreCommandHostEnviromentCheck(); check != 1) return leave(check);
    if (const int32_t check = DrawingDataOK(); check != 1) return leave(check);
    PathHeader* paths[kCommandPathSlots] = {};
    return leave(InUndoGroup([&] {
      const int32_t shown = ShowAnimation(paths);
      if (DrawingSettings* settings = CurrentDrawingSettingsPtr()) WriteDrawingSettingsToDrawing(settings);
      return shown;
    }));
  }

  // A command issued by a running command closes the groups the outer one
  // holds open: they cannot be left to a count that starts again at 0.
  _impEndUndoBlock();

  Exit exit = Exit::kSettle;
  DrawingSettings* settings = nullptr;
  PoolState before;
  if (command == -11) {
    Log(458);
    platform::ShellOpen(u"open", kVideoTutorialAddress);
    Log(460);
    exit = Exit::kClose;
  } else if (command == -6) {
    result = ShowHelpPages();
    exit = Exit::kFinish;
  } else if (command == 15) {
    result = SweptonPurge();
    exit = Exit::kFinish;
  } else if (command == -3) {
    result = ShowAboutBox();
    exit = Exit::kFinish;
  } else if (Settings->ConsoleHost) {
    DisplayCADResourceIDText(kConsoleHostMessage);
    result = 0;
    exit = Exit::kClose;
  } else if (command == 23) {
    result = ShowSweptonToolBar();
    exit = Exit::kClose;
  } else if (command == 25) {
    result = ShowSweptonRibbon(false);
    exit = Exit::kClose;
  } else if (command == 24) {
    result = DrawingDataOK();
    if (result == 1) result = _impPreCommandHostEnviromentCheck();
    if (result == 1)
      result = InUndoGroup([] { return CallSlot<slot::StartAuditCommand, int32_t>(CurrentDrawingSettingsPtr()); });
    exit = Exit::kFinish;
  } else if (command == 21) {
    SweptonRepair();
    result = RecoverAllPathsLayersAndLinetypes(CurrentDrawingSettingsPtr());
    exit = Exit::kFinish;
  } else if (Settings->RecordBusy) {
    // A drawing the system was taken out of gets nothing of it back: the
    // refusal comes before the drawing's settings are looked up, which would
    // make new ones.
    result = _impPreCommandHostEnviromentCheck();
    exit = Exit::kMenu;
  } else {
    result = DrawingDataOK();
    if (result == 1) result = _impPreCommandHostEnviromentCheck();
    if (result != 1) {
      exit = Exit::kMenu;
    } else {
      Log(579);
      if (command == 20 || (command == -5 && (Settings->ActiveSystemSettings.ShowDialogs & 128))) {
        ShowGettingStarted();
        if (Settings->HostProductCode != 5) LoadCADMenu();
      }
      if (command == 10 && subCommand == 1106) {
        result = CallSlot<slot::TemplateWizard, int32_t>();
        CallSlot<slot::ShowTutorPage, int32_t>(static_cast<WindowHandle>(nullptr), subCommand);
        exit = Exit::kFinish;
      } else {
        settings = CurrentDrawingSettingsPtr();
        if (settings && settings->ReadOnly) {
          Warn(kReadOnlyMessage);
          return leave(-1);
        }
        if (settings && settings->IncompatibleData) {
          const std::u16string version = FormatFileVersion(settings->HighestDataVersionSeen);
          Warn(kNewerVersionMessage, version.c_str());
          return leave(-1);
        }
        if (settings) before = PoolStateOf(settings);
        result = RunBranch(command, subCommand, parameter, settings);
      }
    }
  }

  if (exit == Exit::kSettle) {
    Log(987);
    // The settings record may have gone with the drawing the command closed.
    if (settings && settings == CurrentDrawingSettingsPtr()) {
      const PoolState after = PoolStateOf(settings);
      const bool changed = settings->SettingsModified || after.Modified ||
                           !std::equal(std::begin(after.Counters), std::end(after.Counters),
                                       std::begin(before.Counters));
      if (changed) {
        InUndoGroup([&] {
          settings->SettingsModified = 1;
          return WriteDrawingSettingsToDrawing(settings);
        });
      }
    }
  }
  if (exit == Exit::kSettle || exit == Exit::kMenu) {
    if (command == -5 && result != -1) {
      Log(1015);
      result = LoadCADMenu();
    }
  }
  // A command that answers 3 left work for the host to finish: it is not
  // tidied up yet.
  if (exit == Exit::kClose || result != 3) PostCommandHostTidyUp();
  Log(1035, DecimalText(result));
  return leave(result);
}

int32_t _impExecuteSweptonCommandInHost(int32_t command, int32_t subCommand) {
  if (command == 10) {
    const char16_t* typed = subCommand == 1100   ? u"_lndcDriveAuto "
                            : subCommand == 1105 ? u"_lndcDriveFollow "
                            : subCommand == 1111 ? u"_lndcDriveGuided "
                            : subCommand == 1102 ? u"_lndcDriveManual "
                                                 : nullptr;
    if (typed) {
      KvApDocManager* documents = kvDocManagerPtr();
      documents->sendStringToExecute(documents->curDocument(), typed, true, false, true);
      return 1;
    }
  }
  return _impCommandHandler(command, subCommand, 0.0);
}

int32_t _impPreCommandHostEnviromentCheck() {
  if (!Settings) return -1;
  if (Settings->RecordBusy) {
    Warn(kRecordBusyMessage);
    return -1;
  }
  KvEdValue value;
  Settings->InPaperSpace = 1;
  if (kvdbWorkingDatabase() && kvedGetVar(u"TILEMODE", value) == kKvNormal && std::get<int16_t>(value) != 0)
    Settings->InPaperSpace = 0;

  // The host variables the system's objects need, in this order; a variable
  // this host does not know is left alone.
  static const struct {
    const char16_t* Name;
    int16_t Wanted;
  } kNeeded[] = {{u"DEMANDLOAD", 3}, {u"INDEXCTL", 3}, {u"PROXYGRAPHICS", 1}, {u"PROXYSHOW", 1}};
  std::u16string changed;
  for (const auto& needed : kNeeded) {
    if (kvedGetVar(needed.Name, value) != kKvNormal) continue;
    const int16_t* current = std::get_if<int16_t>(&value);
    if (!current || *current == needed.Wanted) continue;
    changed += u", " + std::u16string(needed.Name) + u"=" + DecimalText(needed.Wanted);
    kvedSetVar(needed.Name, KvEdValue{needed.Wanted});
  }
  if (!changed.empty()) {
    char16_t message[kMessageChars] = {};
    const std::u16string list = changed.substr(2);
    if (GetString(kHostVariablesChangedMessage, message, kMessageChars, list.c_str(), nullptr, nullptr, nullptr) == 1)
      DisplayCADText(message);
  }
  // The model-space background, which the system's objects draw against.
  if (KvColorSettings colours; kvedGetCurrentColors(colours))
    Settings->HostBackgroundColour = static_cast<int32_t>(colours.modelBackground);
  // A road-design drawing takes the road-design document's units and
  // driving side before every command.
  if (AmIRunningLandrix()) ReadLandrixDrawingDetails(CurrentDrawingSettingsPtr());
  return 1;
}

int32_t PostCommandHostTidyUp() {
  // A menu requested during the command is checked (and loaded) now, once,
  // however often it was requested. A host without menus (a console, or
  // one started with "-pl") keeps the request.
  if (Settings && !Settings->CommandLinePLSwitch && !Settings->ConsoleHost && Settings->MenuUpdatePending) {
    PostCommandCheckAndUpdateCADMenu(false);
    Settings->MenuUpdatePending = 0;
  }
  return 1;
}

int32_t DrawingDataOK() {
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  if (!settings) return 1;
  KvEdValue value;
  std::u16string name, prefix;
  if (kvedGetVar(u"DWGNAME", value) == kKvNormal) name = std::get<std::u16string>(value);
  if (kvedGetVar(u"DWGPREFIX", value) == kKvNormal) prefix = std::get<std::u16string>(value);
  CopyText(settings->DrawingFileName, kDrawingSettingsPathChars, name);
  CopyText(settings->DrawingFilePath, kDrawingSettingsPathChars, prefix + name);
  if (settings->IncompatibleData) {
    const std::u16string version = FormatFileVersion(settings->HighestDataVersionSeen);
    Warn(kNewerVersionMessage, version.c_str());
    return -1;
  }
  if (settings->IsProxySettings) {
    Warn(kProxyDataMessage);
    return -1;
  }
  if (settings->ReadOnly) {
    Warn(kReadOnlyMessage);
    return -1;
  }
  bool told = false;
  for (auto* object = static_cast<CorvaldCadEntity*>(settings->Objects.Head); object;
       object = static_cast<CorvaldCadEntity*>(object->Header.Next)) {
    if (object->Header.StructID != kStructIdPath) continue;
    auto* path = reinterpret_cast<PathHeader*>(object);
    if (!path->RecalculatedOnLoad || IsCorvaldCadEntityErased(object, 0) == 1) continue;
    path->RecalculatedOnLoad = 0;
    if (!told) Warn(kRecalculatedOnLoadMessage);
    told = true;
  }
  return 1;
}
