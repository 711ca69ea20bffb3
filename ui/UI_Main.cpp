// The user-interface module, headless: it fills the slots it can answer
// without windows. GetString answers from its own texts; the messages it
// shows take the ids of the engine's range (10001-12081) from the engine's table.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <climits>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "AirportStands.h"
#include "DynamicsValues.h"
#include "DrawingSettings.h"
#include "ScriptCommands.h"
#include "TurningTemplates.h"
#include "VehicleSelection.h"
#include "db/DB_Library.h"
#include "db/DB_Records.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_DxfWriter.h"
#include "clay/CLAY_ModuleDetails.h"
#include "clay/CLAY_Units.h"
#include "kovex/host.h"
#include "kovex/kovex.h"
#include "kovex/kved.h"
#include "kovex/kvdb.h"
#include "kovex/kvdbents.h"
#include "kovex/kvdbsymtb.h"
#include "Parking.h"
#include "Paths.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/text.h"
#include "Slots.h"
#include "UI_MenuTexts.h"
#include "UI_Dialogs.h"
#include "ui/UI_ValuePrompt.h"
#include "Animation3d.h"

namespace {

struct UiText {
  int32_t Id;
  const char16_t* Text;
};

// The texts of this module, by id: GetString answers from these (among them
// the names of two host line weights).
const UiText kTexts[] = {
    {101, u"Brindel Pathora settings were added to this drawing.\n"},
    // Closing: a modified library file, by kind, offered for saving.
    {133, u"The parking standards file %1 has changed. Save it?"},
    {5180, u"The vehicle library %1 has changed. Save it?"},
    {40065, u"The boarding bridge library %1 has changed. Save it?"},
    {40386, u"The junction standards file %1 has changed. Save it?"},
    {218, u"Brindel Pathora %1 is loaded.\n"},
    // The command checks: drawings that cannot be worked on.
    {113, u"This drawing holds data of %1, a newer version of Brindel Pathora: update Brindel Pathora to work on it.\n"},
    {114, u"This drawing is read-only: Brindel Pathora cannot change it.\n"},
    // Whether a new vehicle starts as the default vehicle, per drive.
    {115, u"Follow the line with the default vehicle %1?"},
    {118, u"Drive the guided vehicle %1?"},
    {121, u"Check the vertical clearance of the default vehicle %1?"},
    {341, u"More than one path is selected: select one path.\n"},
    // Scripts.
    {400, u"The script file could not be loaded.\n"},
    {405, u"Script file name: "},
    {406, u"Nothing left to undo.\n"},
    {409, u"More than one object is selected: select one.\n"},
    // The drive commands: the picks of lines to follow and their errors.
    {414, u"Select the line to follow: "},
    {415, u"That object cannot be followed: pick a line, an arc, a polyline, a spline or a path."},
    {416, u"Select the guide line: "},
    {417, u"Select the profile to check the clearance along: "},
    {418, u"That object has no profile to check the clearance along."},
    // The drive menu: its prompt and the words of its options.
    {419, u"Drive option "},
    {420, u"Click"},
    {421, u"Bearing"},
    {422, u"Follow"},
    {423, u"Guided"},
    {424, u"Script"},
    {425, u"New"},
    // Purging the system from a drawing.
    {426, u"A path could not be opened to remove it.\n"},
    {427, u"A parking row could not be opened to remove it.\n"},
    {428, u"The Brindel Pathora settings of the drawing could not be removed.\n"},
    {429, u"Brindel Pathora could not be removed from the drawing completely.\n"},
    {442, u"That object cannot guide the vehicle: pick a line, an arc, a polyline or a spline."},
    // The jigs: the position jig's prompt and options.
    {347, u"Position vehicle "},
    {348, u"Location"},
    {349, u"Heading"},
    {350, u"Steering"},
    {351, u"Articulation"},
    {352, u"StartOf"},
    {353, u"EndOf"},
    {354, u"PointOn"},
    {355, u"ZoomIn"},
    {356, u"ZoomOut"},
    {357, u"Pan"},
    {358, u"Properties"},
    {359, u"Model"},
    {360, u"Undo"},
    {361, u"Accept"},
    {362, u"Pick the unit to articulate: "},
    {364, u"That is not another path.\n"},
    {365, u"Select a path: "},
    // The drag jig of the click and bearing drives.
    {367, u"Drive "},
    {368, u"Click"},
    {369, u"Bearing"},
    {370, u"LineBearing"},
    {371, u"Reports"},
    {372, u"DropLast"},
    {374, u"Accept"},
    // The path edit jig.
    {375, u"Edit path "},
    {376, u"Grip"},
    {377, u"TrimStart"},
    {378, u"TrimEnd"},
    {379, u"Move"},
    {380, u"Copy"},
    {381, u"Delete"},
    {382, u"Explode"},
    {383, u"Heading of the vehicle: "},
    {384, u"Steering angle: "},
    {385, u"Place the copy: "},
    {386, u"Place the graph: "},
    {387, u"Move to: "},
    {388, u"Start location: "},
    {389, u"Base point: "},
    {390, u"Pick a grip: "},
    {391, u"Rotation angle: "},
    {392, u"Base point of the rotation: "},
    {397, u"Place the graph "},
    {398, u"StartOfSection"},
    {399, u"Templates"},
    {401, u"Articulation angle: "},
    {403, u"That is not a path."},
    {404, u"That is not a path."},
    {443, u"Select the line whose bearing to drive on: "},
    {444, u"That object has no bearing to drive on."},
    {604, u"ZoomIn"},
    {606, u"ZoomOut"},
    {608, u"Pan"},
    {610, u"eXit"},
    {600, u"Insertion point of the template: "},
    {612, u"Select the path whose end the vehicle starts at: "},
    {614, u"Select the path whose start the vehicle starts at: "},
    {616, u"StartOfPath"},
    {617, u"EndOfPath"},
    {618, u"PointOnPath"},
    {619, u"ZoomIn"},
    {620, u"ZoomOut"},
    {622, u"Properties"},
    {623, u"Model"},
    {829, u"Undo"},
    {830, u"Bearing"},
    {837, u"Model"},
    {838, u"Properties"},
    {850, u"Undo"},
    {870, u"Location"},
    {871, u"Heading"},
    {872, u"Steering"},
    {877, u"Articulation"},
    {878, u"Properties"},
    {879, u"Undo"},
    {880, u"eXit"},

    {447, u"ByLayer"},
    {587, u"This drawing holds Brindel Pathora objects that were saved without their data and cannot be worked on.\n"},
    {602, u"eXit"},
    {636, u"Brindel Pathora was removed from the drawing.\n"},
    {760, u"The profile view's scales differ: the profile cannot be followed.\n"},
    {761, u"The profile is shown in several views: pick it in one view.\n"},
    {868, u"A junction could not be opened to remove it.\n"},
    {869, u"An airport stand could not be opened to remove it.\n"},
    {930, u"This command needs the drawing editor: it does not run in the console host.\n"},
    {1064, u"Save the drawing under a new name and open it again before working on it.\n"},
    {1074, u"Paths of this drawing were calculated again when it was opened: check them.\n"},
    {5749, u"Host variables set for Brindel Pathora: %1"},
    {777,
     u"This drawing was saved by an older version of Brindel Pathora; the links of its paths to other objects "
     u"were not kept.\n"},
    {20293, u"Default"},
    {41745, u"Brindel Pathora is busy or was removed from this drawing: no further command runs until it is opened again."},
    // The road-design host: profiles read in their views, the drawing
    // settings, the product's styles and names, the maintain pass and the
    // picks of road-design objects.
    {760, u"The profile view is exaggerated: its vertical scale differs from its horizontal one."},
    {761, u"The alignment of that profile has more than one profile view."},
    {817, u"There is no drawing to read the road-design settings from.\n"},
    {818, u"This command does not work in paper space.\n"},
    {836, u"Pathora Alignment"},
    {1077, u"No unique name could be found for the alignment \"%1\"."},
    {1078, u"The alignment name \"%1\" is taken; the alignment is named \"%2\"."},
    {1082, u"Updating the objects controlled by Brindel Pathora"},
    {1084, u"Some objects that Brindel Pathora no longer needs could not be erased (their layers may be locked)."},
    {1085, u"%1"},
    {1097, u"Pathora Profile"},
    {1147, u"Design"},
    {41316, u"Select a surface: "},
    {41317, u"That object is not a surface."},
    {41318, u"Select an alignment: "},
    {41319, u"That object is not an alignment."},
    {41320, u"Select a profile: "},
    {41321, u"That object is not a profile."},
    {41322, u"Select a corridor: "},
    {41323, u"That object is not a corridor."},
    {41324, u"Select an assembly: "},
    {41325, u"That object is not an assembly."},
    {41326, u"Reading the surface boundary"},
    // The object commands: their selections, steps and the missing objects.
    {1, u"Select an object: "},
    {469, u"There is no roundabout in this drawing.\n"},
    {693, u"Base point of the rotation: "},
    {40353, u"Select the object to copy: "},
    {40354, u"Select the object to delete: "},
    {40355, u"Select the object to rotate: "},
    {40356, u"Select the object to move: "},
    // One text serves the grip edit's three prompts (the object, a grip of
    // it, the grip's new place, round again until Enter): it names them all.
    {40357, u"Grip edit - pick the object, then a grip of it, then the grip's new place (Enter ends): "},
    {40358, u"Select the object to explode: "},
    {40359, u"That is not a Brindel Pathora object."},
    {40360, u"There is no Brindel Pathora object in this drawing.\n"},
    {40361, u"There is no airport stand in this drawing.\n"},
    {40362, u"Select an airport stand: "},
    {40363, u"That is not an airport stand."},
    {40364, u"Select a roundabout: "},
    {40365, u"That is not a roundabout."},
    {40366, u"There is no parking row in this drawing.\n"},
    {40367, u"Select a parking row: "},
    {40368, u"That is not a parking row."},
    {40382, u"Base point of the move: "},
    {40383, u"Rotation angle: "},
    {40384, u"Move to: "},
    {40385, u"Place the copy: "},
    {5206, u"Pick the approach to remove: "},
    {5208, u"Pick the approach for the crossing: "},
    {5332, u"Pick the crossing to remove: "},
    {5337, u"Pick the start of the rumble strips: "},
    {5338, u"Pick the end of the rumble strips: "},
    {5339, u"Pick the rumble strips to remove: "},
    {5340, u"Pick the approach for the splitter island: "},
    {5341, u"Pick the splitter island to remove: "},
    {5344, u"Pick the end of the speed striping: "},
    {5349, u"That object cannot be an approach: pick a line, an arc, a polyline or an alignment."},
    {5355, u"Pick the start of the speed striping: "},
    {5356, u"Pick the speed striping to remove: "},
    {5357, u"Select the centre line of the approach: "},
    {5358, u"Centre of the roundabout: "},
    {5758, u"Pick the approach for the slip lane: "},
    {5759, u"Pick the slip lane to remove: "},
    {11513, u"Start of the centre line: "},
    {11514, u"End of the centre line: "},
    {11515, u"Select a centre line: "},
    {11516, u"That is not a centre line of the stand."},
    {11517, u"Pick the centre line to delete: "},
    {11518, u"Position of the service point: "},
    {11519, u"Position of the stop line: "},
    {11520, u"Pick the stop line to delete: "},
    {11521, u"Pick the service point to delete: "},
    {11522, u"Position of the boarding bridge: "},
    {11523, u"Pick the boarding bridge to edit: "},
    {11524, u"Pick the boarding bridge to delete: "},
    {11525, u"Pick the boarding bridge to dock: "},
    {11526, u"Pick the boarding bridge to undock: "},
    {11527, u"Position of the stand: "},
    // The parking-row commands.
    {142, u"This parking row has no bays to edit.\n"},
    {144, u"That object cannot carry a parking row: pick a parking row, a line, an arc, a polyline, a spline or a path."},
    {145, u"That object cannot be an access road: pick a line, an arc, a polyline or a spline."},
    {146, u"That is not a parking row."},
    {147, u"Second point of the access road: "},
    {148, u"Pick the next bay to apply the values to: "},
    {149, u"Pick a bay: "},
    {150, u"Pick the next island to apply the values to: "},
    {152, u"Move the grip to: "},
    {153, u"Pick a grip of the row: "},
    {154, u"Extend the row to: "},
    {155, u"Position of the new vertex: "},
    {156, u"Move the row to: "},
    {157, u"Rotation angle: "},
    {158, u"Next point of the row: "},
    {159, u"Pick the side for the bays: "},
    {160, u"Offset of the new row: "},
    {161, u"First point of the access road: "},
    {162, u"First point of the row: "},
    {163, u"Base point of the move: "},
    {164, u"Base point of the rotation: "},
    {165, u"Pick near the end of the row to extend: "},
    {166, u"Pick near the end of the row to add a vertex to: "},
    {167, u"Place the copy of the row: "},
    {168, u"Pick an island: "},
    {169, u"There is no parking row in this drawing.\n"},
    {170, u"Select the line of the access road: "},
    {171, u"Select the row or line to run along: "},
    {172, u"Select another parking row to edit: "},
    {173, u"Select a parking row: "},
    {174, u"Select the parking row to delete: "},
    {175, u"Select the parking row to explode: "},
    {176, u"Select the parking row to copy: "},
    {177, u"Select the parking row to move: "},
    {178, u"Select the parking row to rotate: "},
    {200, u"Select the first parking row to join: "},
    {201, u"Select the parking row to join to it: "},
    {499, u"The line is too short for a parking row: every segment is shorter than 8 m.\n"},
};

// The engine's message ids; every other id is this module's, whatever its
// number.
constexpr int32_t kFirstCoreMessage = 10001;
constexpr int32_t kLastCoreMessage = 12081;

std::u16string Lookup(int32_t id) {
  if (const char16_t* menuText = FindMenuText(id)) return menuText;
  for (const UiText& entry : kTexts)
    if (entry.Id == id) return entry.Text;
  return {};
}

std::u16string Format(std::u16string text, const char16_t* const arguments[4]) {
  for (size_t at = text.find(u'%'); at != std::u16string::npos && at + 1 < text.size(); at = text.find(u'%', at)) {
    const char16_t digit = text[at + 1];
    if (digit >= u'1' && digit <= u'4' && arguments[digit - u'1']) {
      const std::u16string value = arguments[digit - u'1'];
      text.replace(at, 2, value);
      at += value.size();
    } else {
      at += 1;
    }
  }
  return text;
}

// The text of an id of either table: the engine's in its range, this
// module's otherwise.
std::u16string TextOf(int32_t id, const char16_t* text1, const char16_t* text2) {
  if (id >= kFirstCoreMessage && id <= kLastCoreMessage) {
    char16_t buffer[2048];
    GetQZCoreString(id, buffer, sizeof buffer, text1, text2, nullptr, nullptr);
    return buffer;
  }
  const char16_t* arguments[4] = {text1, text2, nullptr, nullptr};
  // The banner names the running version.
  if (id == 218 && !text1 && Settings) arguments[0] = Settings->VersionText;
  return Format(Lookup(id), arguments);
}

int32_t UIGetString(int32_t id, char16_t* buffer, int32_t bufferChars, const char16_t* text1, const char16_t* text2,
                    const char16_t* text3, const char16_t* text4) {
  if (!buffer || bufferChars < 1) return -1;
  const char16_t* arguments[4] = {text1, text2, text3, text4};
  const std::u16string text = Format(Lookup(id), arguments);
  const size_t n = text.size() < static_cast<size_t>(bufferChars) - 1 ? text.size() : bufferChars - 1;
  text.copy(buffer, n);
  buffer[n] = u'\0';
  return text.empty() ? -1 : 1;
}

int32_t UIDisplayCADMsg(int32_t id) { return DisplayCADText(TextOf(id, nullptr, nullptr).c_str()); }

int32_t UIDisplayMsgBox(WindowHandle owner, int32_t textId, int32_t captionId, int32_t boxType, const char16_t* text1,
                        const char16_t* text2) {
  const std::u16string caption = captionId ? TextOf(captionId, nullptr, nullptr) : GetProductTitle(0);
  return platform::ShowMessageBox(owner, TextOf(textId, text1, text2), caption, static_cast<uint32_t>(boxType));
}

int32_t UIDisplayCADResourceIDText(int32_t id) { return UIDisplayCADMsg(id); }

int32_t UIUISystemSize() { return kSystemSize; }
int32_t UIUISystemDebug() { return 0; }
int32_t UIGetUIDetails(char16_t* name, int32_t* versionMain, int32_t* versionSub, int32_t* versionBuild,
                       int32_t* beta, int32_t* size, int32_t* debug, char16_t* svnDetails, char16_t* buildDate,
                       char16_t* buildTime, char16_t* location) {
  return FillModuleDetailsOf({u"UI", 50, u"06:08:12", u"UI.dll"}, name, versionMain, versionSub, versionBuild, beta,
                             size, debug, svnDetails, buildDate, buildTime, location);
}

int32_t UILoadUILanugageResorces(int32_t) { return 1; }

// The please-wait indicator, headless: one line on the command line when it
// closes, with how far it got. Cancel is asked for only by the running script
// (or a test standing in for it) with the line "Cancel".
struct PleaseWait {
  bool Open = false;
  std::u16string Title;
  int32_t Maximum = 0;
  int32_t Count = 0;
  bool AllowCancel = false;
} pleaseWait;

std::u16string Number(int32_t value) { return platform::Utf8ToUtf16(std::to_string(value)); }

int32_t UIUIShowPleaseWaitDialog(WindowHandle, const char16_t* title, const char16_t* text, int32_t maximum,
                                 int32_t allowCancel) {
  pleaseWait.Title = title ? title : u"";
  if (text && text[0]) pleaseWait.Title += (pleaseWait.Title.empty() ? u"" : u" - ") + std::u16string(text);
  // An open indicator only takes the new texts: its range, progress and
  // cancel button stay those of whoever opened it.
  if (pleaseWait.Open) return 1;
  pleaseWait.Open = true;
  pleaseWait.Maximum = maximum;
  pleaseWait.Count = 0;
  pleaseWait.AllowCancel = allowCancel != 0;
  return 1;
}

int32_t UIUIUpdatePleaseWaitDialog(int32_t count) {
  if (pleaseWait.Open) pleaseWait.Count = count;
  return 1;
}

int32_t UIUIKillPleaseWaitDialog() {
  if (!pleaseWait.Open) return 1;
  pleaseWait.Open = false;
  DisplayCADText((pleaseWait.Title + u": " + Number(pleaseWait.Count) + u"/" + Number(pleaseWait.Maximum) + u"\n")
                     .c_str());
  return 1;
}

int32_t UIUIIsPleaseWaitDialogCancelling() {
  if (!pleaseWait.Open || !pleaseWait.AllowCancel) return 0;
  auto& script = kovex::ScriptLines();
  if (script.empty() || platform::AsciiLower(script.front()) != u"cancel") return 0;
  script.pop_front();
  return 1;
}

// Before short target sections are merged the user may take them over by
// hand: the running script answers "Yes" (1) or "No"; without an answer the
// merging goes on (0).
int32_t UIAskManualOptimize(int32_t* answer) {
  if (!answer) return -1;
  *answer = 0;
  auto& script = kovex::ScriptLines();
  if (script.empty()) return 1;
  const std::u16string line = platform::AsciiLower(script.front());
  if (line != u"yes" && line != u"no") return 1;
  *answer = line == u"yes" ? 1 : 0;
  script.pop_front();
  return 1;
}

// No recommendation tables come with this module: nothing is found, and the
// drive model's own values serve.
int32_t UIGetRecommendedDynamicsValues(int32_t, int32_t, double, const ScalingUnitDetails*,
                                       const ScalingUnitDetails*, DynamicsRecommendation* values) {
  if (!values) return -1;
  *values = DynamicsRecommendation{};
  return 1;
}

// The smallest radius at a speed that side friction f and superelevation e
// hold: v^2 / (g (e + f)), in the working drawing's length unit (metres
// without one); 0 when nothing holds the vehicle.
double UICalculateDynamicsMinRadius(void*, double speed, ScalingUnitDetails speedUnits, double sideFrictionFactor,
                                    double superElevation, int32_t) {
  constexpr double kGravity = 9.80665;           // metres per second squared
  constexpr double kMicrometresPerMetre = 1e6;  // internal lengths
  const double hold = sideFrictionFactor + superElevation;
  if (!(hold > 0)) return 0;
  // Internal speeds are micrometres per second.
  const double metresPerSecond = speed * speedUnits.Factor / kMicrometresPerMetre;
  double factor = kMicrometresPerMetre;
  if (DrawingSettings* settings = CurrentDrawingSettingsPtr(); settings && settings->DrawingUnits)
    factor = settings->DrawingUnits->Factor;
  return metresPerSecond * metresPerSecond / (kGravity * hold) * kMicrometresPerMetre / factor;
}

// ---------------------------------------------------------------------------
// Dialogs of the drive commands. A dialog prints "[<slot name>] " and what it
// was given; it takes the next script line only when that line is one of its
// answers (echoed "> <line>"), else it answers its default and leaves the
// line to the next prompt or command.

// The next script line when `isAnswer` takes it (the line is then used up).
// A dialog whose default gives no answer (a vehicle dialog with no default
// vehicle) fails a script that ended before the command showing it had any
// answer, as a prompt does: a user's dialog would wait there. One whose
// default answers (OK) closes with it, and the command completes.
template <typename IsAnswer>
bool TakeAnswer(IsAnswer isAnswer, std::u16string* taken, bool defaultAnswers = true) {
  auto& script = kovex::ScriptLines();
  if (script.empty()) {
    if (!defaultAnswers) kovex::ScriptEndsAtDialog();
    return false;
  }
  if (!isAnswer(script.front())) return false;
  *taken = script.front();
  kvutPrintf(u"> " + *taken + u"\n");
  script.pop_front();
  return true;
}

std::u16string TrimmedLine(const std::u16string& line) {
  const size_t first = line.find_first_not_of(u" \t");
  if (first == std::u16string::npos) return {};
  return line.substr(first, line.find_last_not_of(u" \t") - first + 1);
}

// An "OK" (1) or "Cancel" (0) dialog whose default is OK.
int32_t OkCancelDialog(const std::u16string& slotName, const std::u16string& given) {
  kvutPrintf(u"[" + slotName + u"] " + given + u"\n");
  std::u16string answer;
  const auto isAnswer = [](const std::u16string& line) {
    const std::u16string word = platform::AsciiLower(TrimmedLine(line));
    return word == u"ok" || word == u"cancel";
  };
  if (!TakeAnswer(isAnswer, &answer)) return 1;
  return platform::AsciiLower(TrimmedLine(answer)) == u"ok" ? 1 : 0;
}

// A vehicle of the loaded libraries: its library and its object-map id.
struct FoundVehicle {
  LibraryFileDetails* Library = nullptr;
  int32_t VehicleID = 0;
};

// The first vehicle of the loaded libraries whose name is `name` without
// regard to letter case.
FoundVehicle FindVehicleNamed(const std::u16string& name) {
  const std::u16string wanted = platform::AsciiLower(TrimmedLine(name));
  if (wanted.empty() || !Settings) return {};
  for (auto* library = static_cast<LibraryFileDetails*>(Settings->LibraryDatabases.Head); library;
       library = static_cast<LibraryFileDetails*>(library->Header.Next)) {
    ValidateObjectMap(library);
    for (ObjectMapEntry* entry = library->FirstVehicleEntry; entry; entry = entry->NextVehicleEntry) {
      const auto* vehicle = static_cast<const Vehicle*>(entry->MappedRecord);
      if (entry->General.Deleted || !vehicle || vehicle->General.Deleted) continue;
      const char16_t* text = sCharPtr(vehicle->General.Name);
      if (text && platform::AsciiLower(text) == wanted) return {library, entry->General.ID};
    }
  }
  return {};
}

// The names of the vehicles of the loaded libraries, in library order, for a
// message: at most kListedVehicles of them, then how many more there are.
constexpr int32_t kListedVehicles = 40;

std::u16string KnownVehicleNames() {
  std::u16string names;
  int32_t count = 0;
  for (auto* library = Settings ? static_cast<LibraryFileDetails*>(Settings->LibraryDatabases.Head) : nullptr;
       library; library = static_cast<LibraryFileDetails*>(library->Header.Next)) {
    ValidateObjectMap(library);
    for (ObjectMapEntry* entry = library->FirstVehicleEntry; entry; entry = entry->NextVehicleEntry) {
      const auto* vehicle = static_cast<const Vehicle*>(entry->MappedRecord);
      const char16_t* text = vehicle && !entry->General.Deleted && !vehicle->General.Deleted
                                 ? sCharPtr(vehicle->General.Name)
                                 : nullptr;
      if (!text || !text[0]) continue;
      if (count++ < kListedVehicles) names += (names.empty() ? u"\"" : u", \"") + std::u16string(text) + u"\"";
    }
  }
  if (count == 0) return u"none";
  if (count > kListedVehicles) names += u" and " + Number(count - kListedVehicles) + u" more";
  return names;
}

// Whether a line that names no vehicle was meant as one: it is no cancel
// ("^C"), does not begin like a number or a point (a prompt's answer), and
// the script would neither pass it over nor run it as a command.
bool MeantAsAVehicle(const std::u16string& line) {
  const std::u16string text = TrimmedLine(line);
  if (text.empty() || text == u"^C") return false;
  if (std::u16string_view(u"0123456789+-.@").find(text[0]) != std::u16string_view::npos) return false;
  return !kovex::IsLineBetweenCommands(text);
}

// The vehicle to drive: a vehicle name of the loaded libraries (the first of
// that name, any letter case), "OK" or a line that is no answer for the
// default vehicle when it is offered, "Cancel" for none (0); -1 when there is
// no vehicle. Without a default vehicle a line meant as a vehicle that the
// libraries do not hold fails the script there, with the vehicles they do
// hold, rather than on that line as an unknown command once the dialog
// closed.
int32_t UISelectVehicle(VehicleSelection* choice) {
  if (!choice) return -1;
  const bool offerDefault = choice->LeaveOutDefault == 0;
  const std::u16string defaultName = Settings ? Settings->ActiveSystemSettings.DefaultVehicleName : u"";
  const FoundVehicle fallback = offerDefault ? FindVehicleNamed(defaultName) : FoundVehicle{};
  kvutPrintf(u"[SelectVehicle] Choose a vehicle (default: " +
             (fallback.Library ? defaultName : std::u16string(u"none")) + u")\n");
  FoundVehicle found;
  std::u16string answer;
  const auto isAnswer = [&found](const std::u16string& line) {
    const std::u16string word = platform::AsciiLower(TrimmedLine(line));
    if (word == u"ok" || word == u"cancel") return true;
    found = FindVehicleNamed(line);
    return found.Library != nullptr;
  };
  if (TakeAnswer(isAnswer, &answer, fallback.Library != nullptr)) {
    const std::u16string word = platform::AsciiLower(TrimmedLine(answer));
    if (word == u"cancel") return 0;
    if (word == u"ok") found = fallback;
  } else {
    auto& script = kovex::ScriptLines();
    if (!fallback.Library && !script.empty() && MeantAsAVehicle(script.front())) {
      const kovex::ScriptQueue::Line line = script.take();
      kovex::FailScriptWith(u"\"" + TrimmedLine(line.text) + u"\" is no vehicle of the loaded libraries " +
                            kovex::WhereOfLine(line) + u"; they hold " + KnownVehicleNames() + u".");
      return 0;
    }
    found = fallback;
  }
  if (!found.Library) return -1;
  choice->Library = found.Library;
  choice->VehicleID = found.VehicleID;
  return 1;
}

// Whether the drawing's scale suits a new object of the kind (a path: 203).
int32_t UICheckDrawingScale(WindowHandle, DrawingSettings* settings, int32_t structId) {
  const char16_t* kind = structId == 203 ? u"path" : u"object";
  std::u16string given = u"Check the drawing scale for a new " + std::u16string(kind);
  if (settings && settings->DrawingFileName[0]) given += u" in " + std::u16string(settings->DrawingFileName);
  return OkCancelDialog(u"CheckDrawingScale", given);
}

// The options of a follow drive, for the path or a new one.
int32_t UIGetFollowSettings(WindowHandle, PathHeader* path) {
  return OkCancelDialog(u"GetFollowSettings", path ? u"Follow settings of the path" : u"Follow settings of a new path");
}

// The clearance analysis behind the please-wait indicator: like the
// indicator, one line when it ends with how far it got; a next script line
// "Cancel" stops it.
struct ClearanceWait {
  std::u16string Text;
  int32_t Percent = 0;
};

int32_t ClearanceProgress(int32_t percent, const char16_t* text, void* user) {
  auto* wait = static_cast<ClearanceWait*>(user);
  wait->Percent = percent;
  wait->Text = text ? text : u"";
  auto& script = kovex::ScriptLines();
  if (script.empty() || platform::AsciiLower(TrimmedLine(script.front())) != u"cancel") return 1;
  script.pop_front();
  return 0;
}

int32_t UICheckPathClearanceUsingWaitDialog(PathHeader* path) {
  ClearanceWait wait;
  const int32_t status = CallService<slot::CheckPathClearanceInternal>(path, ClearanceProgress, &wait);
  if (!wait.Text.empty()) DisplayCADText((wait.Text + u": " + Number(wait.Percent) + u"/100\n").c_str());
  return status;
}

// The working drawing's first terrain surface in model space, named as the
// host names objects in the engine's records; false when it has none.
bool NameFirstSurface(CADObjectIdentifier* identifier) {
  KvDbDatabase* database = kvdbWorkingDatabase();
  KvDbBlockTableRecord* space = nullptr;
  if (!database || kvdbOpenObject(space, database->modelSpaceId(), Kv::kForRead) != Kv::eOk) return false;
  const std::vector<KvDbObjectId> ids = space->entityIds();
  space->close();
  for (const KvDbObjectId& id : ids) {
    KvDbObject* object = nullptr;
    if (kvdbOpenObject(object, id, Kv::kForRead) != Kv::eOk) continue;
    const bool surface = KvDbSurface::cast(object) != nullptr;
    object->close();
    kv_name name;
    if (!surface || kvdbGetEntityName(name, id) != Kv::eOk) continue;
    static_assert(sizeof name <= kCADObjectIdentityBytes);
    *identifier = CADObjectIdentifier{};
    identifier->Present = kCADObjectIdentityBytes;
    std::memcpy(identifier->Identity, name, sizeof name);
    return true;
  }
  return false;
}

// The terrain surface of a path: "OK" (the default) names the drawing's
// first surface in the path's host data; "Cancel", or a drawing without a
// surface, leaves the path without one (0).
int32_t UIConfigurePathSurface(DrawingSettings*, PathHeader* path) {
  if (!path) return 0;
  const char16_t* title = sCharPtr(path->HostData.Title);
  if (OkCancelDialog(u"ConfigurePathSurface", title ? title : u"") != 1) return 0;
  return NameFirstSurface(&path->HostData.SurfaceCADObjectID) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The product's other dialogs: each answers "OK" (1) or "Cancel" (0), OK by
// default, and changes nothing.

std::u16string PathGiven(const PathHeader* path) { return path ? u"a path" : u"no path"; }
std::u16string DrawingGiven(const DrawingSettings* settings) {
  if (!settings) return u"no drawing";
  return settings->DrawingFileName[0] ? std::u16string(settings->DrawingFileName) : u"a new drawing";
}

int32_t UIShowAboutDialog() {
  std::u16string given = GetProductTitle(0);
  if (Settings && Settings->VersionText[0]) given += u" " + std::u16string(Settings->VersionText);
  return OkCancelDialog(u"ShowAboutDialog", given);
}
int32_t UIShowHelp() { return OkCancelDialog(u"ShowHelp", u"the help contents"); }
int32_t UIConfigureWintora(int32_t page) { return OkCancelDialog(u"ConfigureWintora", u"page " + Number(page)); }
int32_t UIConfigurePath(WindowHandle, PathHeader* path, int32_t code) {
  return OkCancelDialog(u"ConfigurePath", Number(code) + u" of " + PathGiven(path));
}
// The drive controller of the classic drive steers the path; OK keeps what
// it was given.
int32_t UIShowDriveControllerDialog(PathHeader* path, WindowHandle) {
  return OkCancelDialog(u"ShowDriveControllerDialog", PathGiven(path));
}
// The sub-command with which the script dialog asks for its script to run.
constexpr int32_t kScriptRunSubCommand = 1355;

// The script dialog keeps the script; "OK" (the default) leaves the
// sub-command it was given, "Run" answers 1 and asks for the script to run,
// "Cancel" answers 0.
int32_t UIMaintainScript(DrawingSettings* settings, int32_t* subCommand) {
  kvutPrintf(u"[MaintainScript] the script of " + DrawingGiven(settings) +
             (subCommand ? u", " + Number(*subCommand) : std::u16string()) + u"\n");
  std::u16string answer;
  const auto isAnswer = [](const std::u16string& line) {
    const std::u16string word = platform::AsciiLower(TrimmedLine(line));
    return word == u"ok" || word == u"cancel" || word == u"run";
  };
  if (!TakeAnswer(isAnswer, &answer)) return 1;
  const std::u16string word = platform::AsciiLower(TrimmedLine(answer));
  if (word == u"cancel") return 0;
  if (word == u"run" && subCommand) *subCommand = kScriptRunSubCommand;
  return 1;
}

// A script file holds at most this many lines; a longer file is refused.
constexpr int32_t kMostScriptLines = 10000;
// A line longer than this many bytes is no script line; the file is refused.
constexpr size_t kMostScriptLineBytes = 4096;

// The lines of a script file, without their line ends; false when the file
// cannot be read or is too long to be a script.
bool ReadScriptLines(const std::u16string& file, std::vector<std::u16string>* lines) {
  std::ifstream in(platform::Utf16ToUtf8(file), std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > kMostScriptLineBytes || lines->size() >= static_cast<size_t>(kMostScriptLines)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(platform::Utf8ToUtf16(line));
  }
  return !in.bad();
}

// The drawing's script becomes `lines`: its earlier lines and the place of a
// run in them go. Each line is cut to what a script line holds.
bool ReplaceScriptLines(DrawingSettings* settings, const std::vector<std::u16string>& lines) {
  for (void* item = settings->ScriptCommands.Head; item;) {
    void* next = static_cast<ScriptCommandDetails*>(item)->Header.Next;
    ReleaseMemory(item, "..\\UI\\SCRIPT", __LINE__);
    item = next;
  }
  settings->ScriptCommands = LinkedList{};
  settings->CurrentScriptLine = nullptr;
  LinkedList* list = &settings->ScriptCommands;
  for (const std::u16string& text : lines) {
    auto* line = static_cast<ScriptCommandDetails*>(
        AllocateMemory(kStructIdScriptCommandDetails, sizeof(ScriptCommandDetails), "..\\UI\\SCRIPT", __LINE__));
    if (!line) return false;
    const size_t kept = std::min(text.size(), static_cast<size_t>(kSettingsCommandChars - 1));
    text.copy(line->Command, kept);
    line->Command[kept] = u'\0';
    line->Header.Owner = list;
    line->Header.Parent = settings;
    line->Header.Previous = list->Tail;
    if (list->Tail)
      static_cast<ScriptCommandDetails*>(list->Tail)->Header.Next = line;
    else
      list->Head = line;
    list->Tail = line;
  }
  return true;
}

// The script file the drive names: -1 when it cannot be read; else the
// dialog, which on OK makes the file's lines the drawing's script and keeps
// the name as its script file.
int32_t UILoadScript(DrawingSettings* settings, const char16_t* name) {
  const std::u16string file = name ? name : u"";
  if (file.empty() || file.size() >= static_cast<size_t>(kDrawingSettingsPathChars)) return -1;
  std::vector<std::u16string> lines;
  if (!ReadScriptLines(file, &lines)) return -1;
  const int32_t result = OkCancelDialog(u"LoadScript", file);
  if (result == 1 && settings) {
    if (!ReplaceScriptLines(settings, lines)) return -1;
    file.copy(settings->ScriptFileName, file.size());
    settings->ScriptFileName[file.size()] = u'\0';
  }
  return result;
}
int32_t UIGetGuidedSettings(WindowHandle, PathHeader* path) {
  return OkCancelDialog(u"GetGuidedSettings", path ? u"Guided settings of the path" : u"Guided settings of a new path");
}
int32_t UIHandlePathExportCommand(PathHeader* path) { return OkCancelDialog(u"HandlePathExportCommand", PathGiven(path)); }
int32_t UIShowOutlinePromptDialog(PathHeader* path) { return OkCancelDialog(u"ShowOutlinePromptDialog", PathGiven(path)); }
int32_t UIKillOutlinePromptDialog() { return 1; }

// The outline the prompt places: the vehicle's outline of the path's
// report, drawn once more at each picked point as one of its listed
// distances from the start.
constexpr int32_t kOutlineAtListedDistances = 0x8000;
// A sub-report lists at most this many distances.
constexpr int32_t kMostListedOutlines = 1000;

SubReport_Header* PlacedOutlineOf(PathHeader* path) {
  MainReport* report =
      path->ActiveMainReport ? path->ActiveMainReport : static_cast<MainReport*>(path->MainReports.Head);
  for (; report; report = static_cast<MainReport*>(report->Header.Next)) {
    for (auto* sub = static_cast<SubReport_Header*>(report->SubReports.Head); sub;
         sub = static_cast<SubReport_Header*>(sub->Header.Next))
      if (sub->Header.StructID == kSubReportOutlineWithLoci || sub->Header.StructID == kSubReportOutlineWithoutLoci)
        return sub;
    if (path->ActiveMainReport) break;
  }
  return nullptr;
}

// Places an outline at a point of the path: its distance from the start
// joins the outline's listed distances (once); 1, or -1 when the path has
// no outline to place, the point lies at the start or the list is full.
int32_t UIUpdatePathBasedOnOutlineValue(PathHeader* path, PathPoint* point) {
  if (!path || !point) return -1;
  SubReport_Header* outline = PlacedOutlineOf(path);
  if (!outline) return -1;
  const double distance = point->DistanceFromStartofPathInDU / PathScale(path);
  if (!std::isfinite(distance) || distance < 0.5 || distance > INT32_MAX) return -1;
  const auto listed = static_cast<int32_t>(std::lround(distance));
  int32_t count = 0;
  for (auto* o = static_cast<SubReportDiscreteOffset*>(outline->DiscreteOffsets.Head); o;
       o = static_cast<SubReportDiscreteOffset*>(o->Header.Next), ++count)
    if (o->DiscreteOffset == listed) return 1;
  if (count >= kMostListedOutlines) return -1;
  auto* added = static_cast<SubReportDiscreteOffset*>(AllocateMemory(
      kStructIdSubReportDiscreteOffset, sizeof(SubReportDiscreteOffset), "..\\UI\\OUTLINEPROMPT", __LINE__));
  if (!added) return -1;
  added->DiscreteOffset = listed;
  LinkedList* list = &outline->DiscreteOffsets;
  added->Header.Owner = list;
  added->Header.Parent = outline;
  added->Header.Previous = list->Tail;
  if (list->Tail)
    static_cast<SubReportDiscreteOffset*>(list->Tail)->Header.Next = added;
  else
    list->Head = added;
  list->Tail = added;
  outline->DiscreteOutlineFlags |= kOutlineAtListedDistances;
  SortSubReportDiscreteOffsetList(outline);
  return 1;
}
int32_t UIConfirmScale(WindowHandle, DrawingSettings* settings, int32_t prompt, int32_t) {
  return OkCancelDialog(u"ConfirmScale", Number(prompt) + u" for " + DrawingGiven(settings));
}
// The base layer's name as it was given.
int32_t UIPromptForBaseLayerName(DrawingSettings*, char16_t* name) {
  return OkCancelDialog(u"PromptForBaseLayerName", name ? std::u16string(name) : std::u16string());
}

// The value prompt of the interactive drives: the values the drive handler
// gave it and those the user typed, by prompt id, until it is closed.
struct ValuePrompt {
  bool Open = false;
  std::vector<std::pair<int32_t, double>> Values;
};
ValuePrompt& TheValuePrompt() {
  static ValuePrompt prompt;
  return prompt;
}
// The most values the prompt keeps; ids beyond are not kept.
constexpr size_t kMaxValuePromptValues = 64;

int32_t UISetValuePromptValue(int32_t id, double value);

// Applies one of the prompt's answers; true when it set a value. A value
// that is refused is said with its bounds and the old one kept.
bool TakeValuePromptAnswer(const ValuePromptAnswer& answer) {
  constexpr int32_t kSwitches[] = {kValueSteerOn, kValueBearingOn, kValueRelativeOn};
  switch (answer.What) {
    case ValuePromptAnswer::kCommand:
      UISetValuePromptValue(kValueCommand, answer.Value);
      for (const int32_t on : kSwitches) UISetValuePromptValue(on, 0);
      return true;
    case ValuePromptAnswer::kValue:
      UISetValuePromptValue(answer.Field->Id, answer.Value);
      if (answer.Field->OnId != 0)
        for (const int32_t on : kSwitches) UISetValuePromptValue(on, on == answer.Field->OnId ? 1 : 0);
      return true;
    case ValuePromptAnswer::kRefused: {
      char bounds[64];
      std::snprintf(bounds, sizeof bounds, "%g to %g", answer.Field->Low, answer.Field->High);
      kvutPrintf(u"[ShowValuePromptDialog] " + std::u16string(answer.Field->Word) + u" takes a number from " +
                 platform::Utf8ToUtf16(bounds) + u"; it stays as it was.\n");
      return false;
    }
    default: return false;
  }
}

// Opens the prompt for a drive mode: it takes the typed values that follow
// (each echoed) until a line that is none of its answers, which it leaves;
// "OK" or "Cancel" ends them too. A changed value asks the drive to draw
// again.
int32_t UIShowValuePromptDialog(WindowHandle, int32_t mode) {
  kvutPrintf(u"[ShowValuePromptDialog] " + Number(mode) + u"\n");
  int32_t result = 1;
  bool changed = false;
  std::u16string line;
  const auto isAnswer = [](const std::u16string& text) {
    return ReadValuePromptLine(text).What != ValuePromptAnswer::kNotAnswer;
  };
  while (TakeAnswer(isAnswer, &line)) {
    const ValuePromptAnswer answer = ReadValuePromptLine(line);
    if (answer.What == ValuePromptAnswer::kClose) {
      result = static_cast<int32_t>(answer.Value);
      break;
    }
    if (TakeValuePromptAnswer(answer)) changed = true;
  }
  TheValuePrompt().Open = result == 1;
  if (changed && Settings) Settings->RedrawRequest = 1;
  return result;
}
int32_t UIGetValuePromptValue(int32_t id, double* value) {
  for (const auto& [key, stored] : TheValuePrompt().Values)
    if (key == id) {
      if (value) *value = stored;
      return 1;
    }
  return 0;
}
int32_t UISetValuePromptValue(int32_t id, double value) {
  auto& values = TheValuePrompt().Values;
  for (auto& [key, stored] : values)
    if (key == id) {
      stored = value;
      return 1;
    }
  if (values.size() >= kMaxValuePromptValues) return 0;
  values.emplace_back(id, value);
  return 1;
}

// No outside marking solution is installed: a marking has no solution data,
// so the markings are never handed to the host as polylines.
int32_t UIGetLinageSolutionData(Linage*, int32_t, char16_t* text, int32_t capacity, int32_t) {
  if (text && capacity > 0) text[0] = u'\0';
  return -1;
}

// Headless there is no junction editor open whose view could be refreshed.
int32_t UIUpdateEditJunction(CorvaldCadEntity*, void*) { return 1; }

int32_t UIKillValuePromptDialog() {
  TheValuePrompt() = ValuePrompt{};
  return 1;
}

int32_t UILibraryMaintance(int32_t subCommand) { return OkCancelDialog(u"LibraryMaintance", Number(subCommand)); }
int32_t UIDrawingProperties(DrawingSettings* settings) {
  return OkCancelDialog(u"DrawingProperties", DrawingGiven(settings));
}
int32_t UIReportWizard(PathHeader* path) { return OkCancelDialog(u"ReportWizard", PathGiven(path)); }
int32_t UISettingsWizard(PathHeader* path) { return OkCancelDialog(u"SettingsWizard", PathGiven(path)); }
// The turning-template dialog, headless: it shows the file the page goes to
// and takes "OK", "Cancel" or a vehicle name of the loaded libraries (the
// first of that name, any letter case); "Insert" and "Insert <vehicle name>"
// drag the page into the drawing instead. "OK", "Insert", or no answer, take
// the vehicle the vehicle selection offers by default. The page of that
// vehicle is drawn with the drawing's default template options into a block
// of a new internal drawing and framed with its title block; it is written
// as DXF to the file (beside it first, then renamed over it), or, inserted,
// the frame goes into the block and the block is dragged into the host
// drawing. 1 when written or inserted; 0 when cancelled, without a vehicle,
// or when the page, the file or the insertion failed.
int32_t UITemplateWizard() {
  DrawingSettings* settings = CurrentDrawingSettingsPtr();
  TemplatePrinterOptions options{};
  if (!settings || GetDefaultTemplateOptions(&options, settings) != 1) {
    kvutPrintf(u"[TemplateWizard] no drawing\n");
    return 0;
  }
  options.OutputFile[kTemplateOutputFileChars - 1] = u'\0';
  const std::u16string file = options.OutputFile;
  kvutPrintf(u"[TemplateWizard] " + file + u"\n");
  // The vehicle a line names after an optional "Insert"; an empty name is
  // the default.
  const auto parse = [](const std::u16string& line, bool* insert, std::u16string* name) {
    std::u16string rest = TrimmedLine(line);
    const std::u16string lower = platform::AsciiLower(rest);
    *insert = lower == u"insert" || lower.rfind(u"insert ", 0) == 0;
    *name = *insert ? TrimmedLine(rest.substr(6)) : rest;
  };
  FoundVehicle found;
  bool insert = false;
  std::u16string answer;
  const auto isAnswer = [&](const std::u16string& line) {
    const std::u16string word = platform::AsciiLower(TrimmedLine(line));
    if (word == u"ok" || word == u"cancel") return true;
    std::u16string name;
    parse(line, &insert, &name);
    if (insert && name.empty()) return true;
    found = FindVehicleNamed(name);
    return found.Library != nullptr;
  };
  const bool answered = TakeAnswer(isAnswer, &answer);
  const std::u16string word = platform::AsciiLower(TrimmedLine(answer));
  if (answered && word == u"cancel") return 0;
  if (!answered) insert = false;
  if (!answered || word == u"ok" || word == u"insert")
    found = FindVehicleNamed(Settings ? Settings->ActiveSystemSettings.DefaultVehicleName : u"");
  if (!found.Library) return 0;

  DwgEntityDrawing* drawing = NewDwgDrawing(1);
  DwgEntityView* view = drawing ? static_cast<DwgEntityView*>(drawing->Views.Head) : nullptr;
  DwgEntityBlock* block = view ? NewDwgBlock(drawing) : nullptr;
  int32_t done = 0;
  int32_t keepDrawing = 0;
  if (block) {
    CopyTosChar(__FILE__, __LINE__, &block->BlockName, u"TEMPLATE");
    // Written with handles and line weights, as other programs expect.
    drawing->DXFFormat = kDxfLevelLineWeights;
    DwgEntityBlockInsert* reference = insert ? nullptr : NewDwgBlockInsert(view);
    if (reference) {
      CopyTosChar(__FILE__, __LINE__, &reference->BlockName, u"TEMPLATE");
      reference->Block = block;
      reference->InsertPoint = sPoint{0, 0, 0};
      reference->ScaleX = reference->ScaleY = reference->ScaleZ = 1;
    }
    const VehicleSelection vehicle{found.Library, found.VehicleID};
    int32_t pages = 0;
    if (CreateTemplateForVehicle(&options, view, block, &vehicle, &pages, 1, 1, 1) == 1 &&
        CreateTemplateTitleBlock(view, block) == 1) {
      if (insert) {
        // The page's frame and title go with it into the drawing: the view's
        // entities (the reference is not made for an insertion) move to the
        // end of the block's.
        for (void* e = view->Entities.Head; e; e = HeaderOf(e)->Next) {
          HeaderOf(e)->Owner = &block->Entities;
          static_cast<DwgEntity*>(e)->Owner = block;
        }
        if (void* head = view->Entities.Head) {
          if (void* tail = block->Entities.Tail) {
            HeaderOf(tail)->Next = head;
            HeaderOf(head)->Previous = tail;
          } else {
            block->Entities.Head = head;
          }
          block->Entities.Tail = view->Entities.Tail;
          view->Entities = LinkedList{};
        }
        done = InsertTemplateDwgBlockIntoDrawing(block, &keepDrawing) == 1 ? 1 : 0;
      } else {
        // The data folder under the documents may not be there yet.
        const size_t slash = file.find_last_of(u"/\\");
        if (slash != std::u16string::npos) platform::CreateFolder(file.substr(0, slash));
        done = WriteDXF(drawing, file.c_str()) == 1 ? 1 : 0;
      }
    }
  }
  // The insertion may keep the drawing for itself.
  if (drawing && !keepDrawing) DropDwgDrawing(&drawing);
  return done;
}
// The tutor page of a command step is shown beside the drawing and asks
// nothing: it takes no answer, so that the step's own prompts and dialogs get
// theirs.
int32_t UIShowTutorPage(WindowHandle, int32_t mode) {
  kvutPrintf(u"[ShowTutorPage] " + Number(mode) + u"\n");
  return 1;
}
namespace {

// One still frame of the listed paths' 3D animation: each path's model at
// its middle point (by count of points), the camera 20 m behind and 5 m
// above the first path's lead unit; the model stays in the drawing.
int32_t AnimateOneFrame(PathHeader** paths, int32_t count) {
  if (count <= 0) return 0;
  for (int32_t i = 0; i < count; ++i) {
    PathHeader* path = paths[i];
    int32_t points = 0;
    for (PathPoint* p = FirstPoint(path); p; p = NextPoint(p)) ++points;
    PathPoint* middle = FirstPoint(path);
    for (int32_t n = 0; middle && n < points / 2; ++n) middle = NextPoint(middle);
    path->CurrentAnimationPoint = middle;
  }
  SaveBaseAndCalculateDefaultViewValues();
  CreateRestoreAnimationLayer(CurrentDrawingSettingsPtr());
  StartAnimationFrame();
  for (int32_t i = 0; i < count; ++i) DrawOrMove3dAnimatedPath(paths[i], 0, 0);
  AnimationCamera camera{};
  camera.Header.StructID = kStructIdAnimationCamera;
  camera.CameraMode = kCameraTracking;
  camera.TargetKind = 1;
  camera.VehicleTargetPoint = 1;
  camera.Unit = 0;
  camera.DistanceBehind = 20;
  camera.Height = 5;
  camera.LensLength = 35;
  camera.LookAheadDistance = 20;
  SetCameraView(paths[0], paths[0]->CurrentAnimationPoint, 0, 0, &camera);
  FinishAnimationFrame();
  NewAnimationView(u"Frame");
  return 1;
}

}  // namespace

int32_t UIShowAnimationDialog(PathHeader** paths) {
  // The list ends at its first empty slot and holds at most 50 paths.
  int32_t count = 0;
  while (paths && count < 50 && paths[count]) ++count;
  const std::u16string given = Number(count) + (count == 1 ? u" path" : u" paths");
  // "Frame" animates one still frame; otherwise "OK" or "Cancel".
  kvutPrintf(u"[ShowAnimationDialog] " + given + u"\n");
  std::u16string answer;
  const auto isAnswer = [](const std::u16string& line) {
    const std::u16string word = platform::AsciiLower(TrimmedLine(line));
    return word == u"ok" || word == u"cancel" || word == u"frame";
  };
  if (!TakeAnswer(isAnswer, &answer)) return 1;
  const std::u16string word = platform::AsciiLower(TrimmedLine(answer));
  if (word == u"frame") return AnimateOneFrame(paths, count);
  return word == u"ok" ? 1 : 0;
}
int32_t UIStartAuditCommand(DrawingSettings* settings) {
  return OkCancelDialog(u"StartAuditCommand", DrawingGiven(settings));
}
int32_t UIHandleImportCommand(DrawingSettings* settings) {
  return OkCancelDialog(u"HandleImportCommand", DrawingGiven(settings));
}
int32_t UIHandleExportCommand(DrawingSettings* settings, PathHeader* path) {
  return OkCancelDialog(u"HandleExportCommand", DrawingGiven(settings) + u", " + PathGiven(path));
}
// A standard of the global pool whose name is the line, in any letter case.
ParkingLayoutStandard* FindPoolStandardNamed(const std::u16string& line) {
  const std::u16string wanted = platform::AsciiLower(TrimmedLine(line));
  if (wanted.empty() || !Settings) return nullptr;
  for (void* file = Settings->ParkingStandards.Head; file; file = HeaderOf(file)->Next)
    for (void* item = static_cast<ParkingLayoutStandardFile*>(file)->Items.Head; item; item = HeaderOf(item)->Next) {
      if (HeaderOf(item)->StructID != kStructIdParkingLayoutStandard) continue;
      const char16_t* name = sCharPtr(static_cast<ParkingLayoutStandard*>(item)->Name);
      if (name && platform::AsciiLower(name) == wanted) return static_cast<ParkingLayoutStandard*>(item);
    }
  return nullptr;
}

// The standards explorer: a standard's name of the global pool chooses it
// (1); asked to choose (mode -1), without one it answers 0; only browsing,
// "OK" or "Cancel" as any dialog.
int32_t UIParkingLayoutExplorer(DrawingSettings* settings, int32_t mode, int32_t* subCommand, void* chosen) {
  constexpr int32_t kChoose = -1;
  const std::u16string given =
      DrawingGiven(settings) + u", mode " + Number(mode) + u", " + Number(subCommand ? *subCommand : 0);
  ParkingLayoutStandard* found = nullptr;
  const auto isStandard = [&](const std::u16string& line) {
    found = FindPoolStandardNamed(line);
    return found != nullptr;
  };
  const bool named = !kovex::ScriptLines().empty() && FindPoolStandardNamed(kovex::ScriptLines().front());
  if (mode != kChoose && !named) return OkCancelDialog(u"ParkingLayoutExplorer", given);
  kvutPrintf(u"[ParkingLayoutExplorer] " + given + u"\n");
  std::u16string answer;
  if (!TakeAnswer(isStandard, &answer, false)) return 0;
  if (chosen) *static_cast<ParkingLayoutStandard**>(chosen) = found;
  return 1;
}
// "OK" keeps the unique name offered for a standard copied into a drawing.
int32_t UIPromptForUniqueParkingStandardName(WindowHandle, ParkingLayoutStandard* standard) {
  const char16_t* name = standard ? sCharPtr(standard->Name) : nullptr;
  return OkCancelDialog(u"PromptForUniqueParkingStandardName", name ? name : u"");
}
// The access road: a line of its width in drawing units and its placement
// ("6 1") answers 1; "Cancel" 0, as does no answer.
int32_t UIShowAccessRoadDialog(WindowHandle, DrawingSettings* settings, double* width, int32_t* placement) {
  kvutPrintf(u"[ShowAccessRoadDialog] Width and placement of the access road\n");
  double w = 0;
  int32_t p = 0;
  const auto parse = [&](const std::u16string& line) {
    const std::string text = platform::Utf16ToUtf8(TrimmedLine(line));
    if (text.size() > 64) return false;
    char rest = 0;
    return std::sscanf(text.c_str(), "%lf %d %c", &w, &p, &rest) == 2 && std::isfinite(w);
  };
  const auto isAnswer = [&](const std::u16string& line) {
    return parse(line) || platform::AsciiLower(TrimmedLine(line)) == u"cancel";
  };
  std::u16string answer;
  if (!TakeAnswer(isAnswer, &answer, false) || !parse(answer)) return 0;
  // The user types the width in drawing units; the engine is handed it in
  // stored units, as the standard's road widths are.
  if (width) *width = w * StoredUnitsPerDrawingUnit(settings);
  if (placement) *placement = p;
  return 1;
}
// A parking property dialog: shown beside the drawing (modeless) it takes no
// answer; modal it takes "OK" (1), the further word (1 with the flag set) or
// "Cancel" (0), default OK.
int32_t ParkingPropertiesDialog(const std::u16string& slotName, const std::u16string& given, int32_t modal,
                                const char16_t* further, int32_t* flag) {
  if (flag) *flag = 0;
  kvutPrintf(u"[" + slotName + u"] " + given + u"\n");
  if (modal != 1) return 1;
  const std::u16string again = platform::AsciiLower(further);
  const auto isAnswer = [&](const std::u16string& line) {
    const std::u16string word = platform::AsciiLower(TrimmedLine(line));
    return word == u"ok" || word == u"cancel" || word == again;
  };
  std::u16string answer;
  if (!TakeAnswer(isAnswer, &answer)) return 1;
  const std::u16string word = platform::AsciiLower(TrimmedLine(answer));
  if (word == u"cancel") return 0;
  if (word == again && flag) *flag = 1;
  return 1;
}

// The row properties dialog shown beside a command (not modal) stays open
// until it is killed; a modal one closes with its answer.
bool rowPropertiesOpen = false;

int32_t UIShowParkingRowPropertiesDialog(int32_t modal, ParkingRowDetails*, int32_t* pickAnother) {
  if (modal != 1) rowPropertiesOpen = true;
  return ParkingPropertiesDialog(u"ShowParkingRowPropertiesDialog", u"Parking row properties", modal, u"Another",
                                 pickAnother);
}
// The dialogs follow the row themselves: an update changes nothing here.
int32_t UIUpdateParkingRowPropertiesDialog(int32_t, ParkingRowDetails*) { return 1; }
int32_t UIShowParkingIslandPropertiesDialog(int32_t modal, ParkingRowDetails*, int32_t number, int32_t* applyAgain) {
  return ParkingPropertiesDialog(u"ShowParkingIslandPropertiesDialog", u"Island " + Number(number), modal, u"Again",
                                 applyAgain);
}
int32_t UIUpdateParkingIslandPropertiesDialog(int32_t, ParkingRowDetails*, int32_t) { return 1; }
int32_t UIKillParkingIslandPropertiesDialog() { return 1; }
int32_t UIShowParkingBayPropertiesDialog(int32_t modal, ParkingRowDetails*, int32_t number, int32_t* applyAgain) {
  return ParkingPropertiesDialog(u"ShowParkingBayPropertiesDialog", u"Bay " + Number(number), modal, u"Again",
                                 applyAgain);
}
int32_t UIUpdateParkingBayPropertiesDialog(int32_t, ParkingRowDetails*, int32_t) { return 1; }
int32_t UIKillParkingBayPropertiesDialog() { return 1; }
int32_t UIShowAddJunctionArmDialog(WindowHandle, JunctionArm*, CorvaldCadEntity*) {
  return OkCancelDialog(u"ShowAddJunctionArmDialog", u"a new arm");
}

// Only a dialog that is open closes: the engine's shut-down and every tidy-up
// of a parking command ask for it whether or not one was shown.
int32_t UIKillParkingRowPropertiesDialog() {
  if (!rowPropertiesOpen) return 1;
  rowPropertiesOpen = false;
  kvutPrintf(u"[KillParkingRowPropertiesDialog] Parking row properties closed\n");
  return 1;
}
// The bay-count report is never left open here: nothing to refresh.
int32_t UIUpdateParkingBayCountReportDialog(DrawingSettings*) { return 1; }
// The roundabout report is never left open here: nothing to refresh.
int32_t UIUpdateRoundaboutReportDialog(CorvaldCadEntity*) { return 1; }
int32_t UIShowParkingBayCountReportDialog() {
  return OkCancelDialog(u"ShowParkingBayCountReportDialog", u"the parking bay count");
}
int32_t UIShowPBBReportDialog() { return OkCancelDialog(u"ShowPBBReportDialog", u"the airport stands"); }
int32_t UIBoardingBridgeWizard(void* definition, int32_t readOnly, int32_t isNew) {
  return OkCancelDialog(u"BoardingBridgeWizard", std::u16string(definition ? u"a definition" : u"no definition") +
                                                     (readOnly ? u", read-only" : u"") + (isNew ? u", new" : u""));
}
int32_t UIShowGettingStartedDialog() { return OkCancelDialog(u"ShowGettingStartedDialog", u"getting started"); }

// The option dialogs of the drive, edit and position commands take a
// sub-command number instead; 1 (finish) by default.
bool IsSubCommandNumber(const std::u16string& line, int32_t* number) {
  const std::u16string word = TrimmedLine(line);
  if (word.empty() || word.size() > 9) return false;
  int32_t value = 0;
  for (const char16_t c : word) {
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  *number = value;
  return true;
}

int32_t OptionDialog(const std::u16string& slotName, const std::u16string& given, int32_t* chosen) {
  kvutPrintf(u"[" + slotName + u"] " + given + u"\n");
  int32_t number = 1;
  std::u16string answer;
  if (!TakeAnswer([&number](const std::u16string& line) { return IsSubCommandNumber(line, &number); }, &answer))
    number = 1;
  if (chosen) *chosen = number;
  return 1;
}

int32_t UIGetCommandDriveOption(WindowHandle, PathHeader* path, int32_t* subCommand) {
  return OptionDialog(u"GetCommandDriveOption", PathGiven(path), subCommand);
}
int32_t UIGetCommandEditOption(WindowHandle, PathHeader** path, int32_t* mode) {
  return OptionDialog(u"GetCommandEditOption", PathGiven(path ? *path : nullptr), mode);
}
int32_t UIGetCommandPathPositionOption(WindowHandle, int32_t driveMode, PathHeader* path, PathHeader** newPath,
                                       int32_t* mode) {
  if (newPath) *newPath = nullptr;
  return OptionDialog(u"GetCommandPathPositionOption", Number(driveMode) + u", " + PathGiven(path), mode);
}

// Purging the system from the drawing: "Yes" drops the objects with their
// geometry (1), "Keep" keeps their geometry (1), "No" purges nothing (0, the
// default).
int32_t UIAskToPurgeDrawing(int32_t* keepGeometry) {
  if (keepGeometry) *keepGeometry = 0;
  kvutPrintf(u"[AskToPurgeDrawing] Remove Brindel Pathora from the drawing? (Yes, Keep, No)\n");
  std::u16string answer;
  const auto isAnswer = [](const std::u16string& line) {
    const std::u16string word = platform::AsciiLower(TrimmedLine(line));
    return word == u"yes" || word == u"keep" || word == u"no";
  };
  if (!TakeAnswer(isAnswer, &answer)) return 0;
  const std::u16string word = platform::AsciiLower(TrimmedLine(answer));
  if (word == u"no") return 0;
  if (keepGeometry) *keepGeometry = word == u"keep" ? 1 : 0;
  return 1;
}

// The user's own data folder: the documents folder and "Pathora/".
const char16_t* UIGetMySweptonDataFolder() {
  static std::u16string folder;
  folder = platform::KnownFolderPath(platform::KnownFolder::Documents) + u"/Pathora/";
  return folder.c_str();
}

// ---------------------------------------------------------------------------
// Dialogs of the stand commands.

// The definition of an open boarding-bridge library or of the drawing's pool
// whose name is the line, in any letter case.
BoardingBridgeDefinition* FindBridgeDefinitionNamed(DrawingSettings* settings, const std::u16string& line) {
  const std::u16string wanted = platform::AsciiLower(TrimmedLine(line));
  if (wanted.empty()) return nullptr;
  std::vector<BoardingBridgeLibraryFile*> libraries;
  if (settings && settings->BoardingBridgePool) libraries.push_back(settings->BoardingBridgePool);
  if (Settings)
    for (void* file = Settings->BoardingBridgeLibraries.Head; file; file = HeaderOf(file)->Next)
      libraries.push_back(static_cast<BoardingBridgeLibraryFile*>(file));
  for (BoardingBridgeLibraryFile* library : libraries)
    for (void* item = library->Items.Head; item; item = HeaderOf(item)->Next) {
      if (HeaderOf(item)->StructID != kStructIdBoardingBridgeDefinition) continue;
      auto* definition = static_cast<BoardingBridgeDefinition*>(item);
      const char16_t* name = sCharPtr(definition->Name);
      if (name && platform::AsciiLower(name) == wanted) return definition;
    }
  return nullptr;
}

// The library explorer: a definition's name chooses it (1); asked to
// choose, without one it answers 0; only browsing, 1.
int32_t UIBoardingBridgeExplorer(DrawingSettings* settings, int32_t choose, int32_t*, BoardingBridgeDefinition** chosen) {
  kvutPrintf(std::u16string(u"[BoardingBridgeExplorer] ") +
             (choose ? u"Choose a boarding bridge" : u"Boarding-bridge libraries") + u"\n");
  BoardingBridgeDefinition* found = nullptr;
  std::u16string answer;
  const auto isDefinition = [&](const std::u16string& line) {
    found = FindBridgeDefinitionNamed(settings, line);
    return found != nullptr;
  };
  if (TakeAnswer(isDefinition, &answer, choose == 0)) {
    if (chosen) *chosen = found;
    return 1;
  }
  return choose ? 0 : 1;
}

int32_t UIEditStand(WindowHandle, int32_t standNumber, int32_t) {
  return OkCancelDialog(u"EditStand", u"Properties of stand " + Number(standNumber));
}
// The stand editor is never left open here: nothing to refresh.
int32_t UIUpdateEditStand() { return 1; }
int32_t UIShowAddPBBStandDialog(WindowHandle, AirportStand*) { return OkCancelDialog(u"ShowAddPBBStandDialog", u"New stand"); }
int32_t UIShowAddPBBStandLineDialog(WindowHandle, AirportStandCentreLine*, AirportStandStopPoint*, AirportStand*) {
  return OkCancelDialog(u"ShowAddPBBStandLineDialog", u"New stand line");
}
int32_t UIShowAddPBBStopLineDialog(WindowHandle, AirportStandStopPoint*, AirportStand*) {
  return OkCancelDialog(u"ShowAddPBBStopLineDialog", u"New stop line");
}
int32_t UIShowAddBoardingBridgeDialog(WindowHandle, AirportStandBoardingBridge*, AirportStand*) {
  return OkCancelDialog(u"ShowAddBoardingBridgeDialog", u"New boarding bridge");
}
int32_t UIShowAddApronServicePointDialog(WindowHandle, AirportStandService*, AirportStand*) {
  return OkCancelDialog(u"ShowAddApronServicePointDialog", u"New service point");
}
int32_t UIShowDockAircraftDialog(WindowHandle, AirportStandAircraft*, AirportStand*) {
  return OkCancelDialog(u"ShowDockAircraftDialog", u"Dock aircraft");
}

}  // namespace

// The dialog helpers for the module's other files (UI_Dialogs.h).
int32_t UiOkCancelDialog(const std::u16string& slotName, const std::u16string& given) {
  return OkCancelDialog(slotName, given);
}
bool UiTakeAnswer(const std::function<bool(const std::u16string&)>& isAnswer, std::u16string* taken) {
  return TakeAnswer(isAnswer, taken);
}
std::u16string UiTrimmedLine(const std::u16string& line) { return TrimmedLine(line); }

// Binds the module to the engine's record and fills its slots; 1, or -1 when
// the triple does not match this module's declaration.
KOVEX_EXPORT int32_t InitialiseQZModule(int32_t systemSize, int32_t version, int32_t check, GlobalVariables* record) {
  if (systemSize != kSystemSize || version > kInterfaceVersion || check != kGlobalDataCheck || !record) return -1;
  Settings = record;
  STORE_SLOT_AS(record, GetString, UI);
  STORE_SLOT_AS(record, DisplayCADMsg, UI);
  STORE_SLOT_AS(record, DisplayMsgBox, UI);
  STORE_SLOT_AS(record, DisplayCADResourceIDText, UI);
  STORE_SLOT_AS(record, UISystemSize, UI);
  STORE_SLOT_AS(record, UISystemDebug, UI);
  STORE_SLOT_AS(record, GetUIDetails, UI);
  STORE_SLOT_AS(record, LoadUILanugageResorces, UI);
  STORE_SLOT_AS(record, UIShowPleaseWaitDialog, UI);
  STORE_SLOT_AS(record, UIUpdatePleaseWaitDialog, UI);
  STORE_SLOT_AS(record, UIKillPleaseWaitDialog, UI);
  STORE_SLOT_AS(record, UIIsPleaseWaitDialogCancelling, UI);
  STORE_SLOT_AS(record, AskManualOptimize, UI);
  STORE_SLOT_AS(record, GetRecommendedDynamicsValues, UI);
  STORE_SLOT_AS(record, CalculateDynamicsMinRadius, UI);
  STORE_SLOT_AS(record, SelectVehicle, UI);
  STORE_SLOT_AS(record, CheckDrawingScale, UI);
  STORE_SLOT_AS(record, GetFollowSettings, UI);
  STORE_SLOT_AS(record, ShowAboutDialog, UI);
  STORE_SLOT_AS(record, ShowHelp, UI);
  STORE_SLOT_AS(record, ConfigureWintora, UI);
  STORE_SLOT_AS(record, ConfigurePath, UI);
  STORE_SLOT_AS(record, LibraryMaintance, UI);
  STORE_SLOT_AS(record, DrawingProperties, UI);
  STORE_SLOT_AS(record, ReportWizard, UI);
  STORE_SLOT_AS(record, SettingsWizard, UI);
  STORE_SLOT_AS(record, TemplateWizard, UI);
  STORE_SLOT_AS(record, ShowTutorPage, UI);
  STORE_SLOT_AS(record, ShowAnimationDialog, UI);
  STORE_SLOT_AS(record, StartAuditCommand, UI);
  STORE_SLOT_AS(record, HandleImportCommand, UI);
  STORE_SLOT_AS(record, HandleExportCommand, UI);
  STORE_SLOT_AS(record, ParkingLayoutExplorer, UI);
  STORE_SLOT_AS(record, PromptForUniqueParkingStandardName, UI);
  STORE_SLOT_AS(record, ShowAccessRoadDialog, UI);
  STORE_SLOT_AS(record, ShowParkingRowPropertiesDialog, UI);
  STORE_SLOT_AS(record, KillParkingRowPropertiesDialog, UI);
  STORE_SLOT_AS(record, UpdateParkingRowPropertiesDialog, UI);
  STORE_SLOT_AS(record, ShowParkingIslandPropertiesDialog, UI);
  STORE_SLOT_AS(record, UpdateParkingIslandPropertiesDialog, UI);
  STORE_SLOT_AS(record, KillParkingIslandPropertiesDialog, UI);
  STORE_SLOT_AS(record, ShowParkingBayPropertiesDialog, UI);
  STORE_SLOT_AS(record, UpdateParkingBayPropertiesDialog, UI);
  STORE_SLOT_AS(record, KillParkingBayPropertiesDialog, UI);
  STORE_SLOT_AS(record, ShowAddJunctionArmDialog, UI);
  STORE_SLOT_AS(record, UpdateParkingBayCountReportDialog, UI);
  STORE_SLOT_AS(record, UpdateRoundaboutReportDialog, UI);
  STORE_SLOT_AS(record, ShowParkingBayCountReportDialog, UI);
  STORE_SLOT_AS(record, ShowPBBReportDialog, UI);
  STORE_SLOT_AS(record, BoardingBridgeWizard, UI);
  STORE_SLOT_AS(record, ShowGettingStartedDialog, UI);
  STORE_SLOT_AS(record, GetCommandDriveOption, UI);
  STORE_SLOT_AS(record, GetCommandEditOption, UI);
  STORE_SLOT_AS(record, GetCommandPathPositionOption, UI);
  STORE_SLOT_AS(record, AskToPurgeDrawing, UI);
  STORE_SLOT_AS(record, GetMySweptonDataFolder, UI);
  STORE_SLOT_AS(record, BoardingBridgeExplorer, UI);
  STORE_SLOT_AS(record, EditStand, UI);
  STORE_SLOT_AS(record, UpdateEditStand, UI);
  STORE_SLOT_AS(record, ShowAddPBBStandDialog, UI);
  STORE_SLOT_AS(record, ShowAddPBBStandLineDialog, UI);
  STORE_SLOT_AS(record, ShowAddPBBStopLineDialog, UI);
  STORE_SLOT_AS(record, ShowAddBoardingBridgeDialog, UI);
  STORE_SLOT_AS(record, ShowAddApronServicePointDialog, UI);
  STORE_SLOT_AS(record, ShowDockAircraftDialog, UI);
  STORE_SLOT_AS(record, CheckPathClearanceUsingWaitDialog, UI);
  STORE_SLOT_AS(record, ConfigurePathSurface, UI);
  STORE_SLOT_AS(record, ShowDriveControllerDialog, UI);
  STORE_SLOT_AS(record, MaintainScript, UI);
  STORE_SLOT_AS(record, LoadScript, UI);
  STORE_SLOT_AS(record, GetGuidedSettings, UI);
  STORE_SLOT_AS(record, HandlePathExportCommand, UI);
  STORE_SLOT_AS(record, ShowOutlinePromptDialog, UI);
  STORE_SLOT_AS(record, UpdatePathBasedOnOutlineValue, UI);
  STORE_SLOT_AS(record, KillOutlinePromptDialog, UI);
  STORE_SLOT_AS(record, ConfirmScale, UI);
  STORE_SLOT_AS(record, PromptForBaseLayerName, UI);
  STORE_SLOT_AS(record, ShowValuePromptDialog, UI);
  STORE_SLOT_AS(record, GetValuePromptValue, UI);
  STORE_SLOT_AS(record, SetValuePromptValue, UI);
  STORE_SLOT_AS(record, KillValuePromptDialog, UI);
  STORE_SLOT_AS(record, GetLinageSolutionData, UI);
  STORE_SLOT_AS(record, UpdateEditJunction, UI);
  RegisterJunctionDialogs(record);
  RegisterCapacityLink(record);
  return 1;
}
