/*
 * Groundwork for dragging a path on screen: it builds keyword lists and prompts, samples points
 * and angles, shows a temporary copy of the path object and writes the result back. StartJigPrompt
 * begins a prompt and AddJigOption extends it, before RunDrag hands the texts to the host. While
 * dragging, the samplers report kNoChange for a repeated value unless a redraw is forced, and
 * ShownPath and entity prefer the display copy. CommitAndRedraw drops that copy, changes the real
 * object and refreshes the screen. The free functions at the end read unit locations and turn
 * sampled angles into path commands.
 */
#include "host/krx/KRX_JigFrame.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "GlobalVariables.h"
#include "Paths.h"
#include "SpineVehicle.h"
#include "platform/dialogs.h"
#include "host/krx/KRX_ObjectOps.h"
#include "platform/text.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

size_t Length(const char16_t* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

// The text of the user-interface module's id (at most a buffer's worth).
std::u16string LoadText(int32_t resourceId) {
  char16_t text[kJigTextChars] = {};
  GetString(resourceId, text, kJigTextChars, nullptr, nullptr, nullptr, nullptr);
  return text;
}

// Brings an angle into one turn counted from 0. fmod keeps the sign of its input, so a negative
// remainder gets a turn added: -pi/2 becomes 3pi/2, and 5pi becomes pi.
double TurnOnce(double angle) {
  angle = std::fmod(angle, kTwoPi);
  return angle < 0 ? angle + kTwoPi : angle;
}

}  // namespace

// Appends whole or not at all: when the text and its terminator do not fit in kJigTextChars, the
// buffer stays as it was and the result is false. A null buffer counts as success, so optional
// outputs need no test by the caller.
bool AppendJigText(char16_t* buffer, const std::u16string& text) {
  if (!buffer) return true;
  const size_t used = Length(buffer);
  if (used + text.size() + 1 > static_cast<size_t>(kJigTextChars)) return false;
  text.copy(buffer + used, text.size());
  buffer[used + text.size()] = u'\0';
  return true;
}

// Only A to Z count; a word whose sole capital is an accented letter has none here.
bool IsCapitalInWord(const char16_t* word) {
  if (!word) return false;
  for (; *word; ++word)
    if (*word <= 255 && *word >= u'A' && *word <= u'Z') return true;
  return false;
}

// The first word holding a capital becomes the keyword. With a bracket in it, the letter after the
// bracket is put in front: "(U)ndo" gives "U&(U)ndo". Without any capital the first word is
// doubled, so "undo last" gives "undo&undo". Blank text gives an empty keyword. The buffer must
// have room for kJigTextChars characters.
char16_t* MakeKeyWordFromOption(const char16_t* option, char16_t* buffer) {
  if (!option || !buffer) return buffer;
  std::vector<std::u16string> words;
  for (const char16_t* at = option; *at;) {
    while (*at == u' ') ++at;
    if (!*at) break;
    std::u16string word;
    for (; *at && *at != u' '; ++at)
      if (word.size() < kJigWordChars) word += *at;
    words.push_back(word);
  }
  std::u16string keyword;
  const std::u16string* chosen = nullptr;
  for (const std::u16string& word : words)
    if (IsCapitalInWord(word.c_str())) {
      chosen = &word;
      break;
    }
  if (chosen) {
    const size_t open = chosen->find(u'(');
    if (open != std::u16string::npos && open + 1 < chosen->size())
      keyword = std::u16string(1, (*chosen)[open + 1]) + u"&" + *chosen;
    else
      keyword = *chosen;
  } else if (!words.empty()) {
    keyword = words.front() + u"&" + words.front();
  }
  // Two words of at most 99 characters always fit.
  keyword.copy(buffer, keyword.size());
  buffer[keyword.size()] = u'\0';
  return buffer;
}

// Must run before the first AddJigOption: it empties the keyword list and sets the counter to 1,
// which AddJigOption takes as the sign that no "/" is needed yet.
int32_t StartJigPrompt(int32_t resourceId, int32_t* optionNumber, char16_t* keyWords, char16_t* prompt) {
  if (keyWords) keyWords[0] = u'\0';
  if (prompt) {
    const std::u16string text = LoadText(resourceId);
    text.copy(prompt, text.size());
    prompt[text.size()] = u'\0';
  }
  if (optionNumber) *optionNumber = 1;
  return 1;
}

// Returns the number given to this option, or -1 when it is not allowed or does not fit; the
// counter then stays put, so numbers follow the options really added. With "Undo" as default and
// then "Exit", the keywords become "Undo Exit", the prompt gains "<Undo>/Exit", and the results
// are 1 and 2.
int32_t AddJigOption(int32_t resourceId, int32_t allowed, int32_t isDefault, int32_t* optionNumber,
                     char16_t* keyWords, char16_t* prompt) {
  if (!allowed || !optionNumber) return -1;
  const std::u16string text = LoadText(resourceId);
  char16_t keyword[kJigTextChars] = {};
  MakeKeyWordFromOption(text.c_str(), keyword);
  std::u16string keywordPart = (keyWords && keyWords[0]) ? u" " : u"";
  keywordPart += keyword;
  std::u16string promptPart = *optionNumber != 1 ? u"/" : u"";
  promptPart += isDefault ? u"<" + text + u">" : text;
  // Both go in or neither does.
  if (keyWords && Length(keyWords) + keywordPart.size() + 1 > static_cast<size_t>(kJigTextChars)) return -1;
  if (prompt && Length(prompt) + promptPart.size() + 1 > static_cast<size_t>(kJigTextChars)) return -1;
  AppendJigText(keyWords, keywordPart);
  AppendJigText(prompt, promptPart);
  return (*optionNumber)++;
}

void PrintUnexpectedDragResult(int32_t status, bool pickJig) {
  if (status == KvEdJig::kNoChange)
    kvutPrintf(pickJig ? u"The drag Optionus is kNoChange\n" : u"The drag Option is kNoChange\n");
  else if (status == KvEdJig::kOther)
    kvutPrintf(pickJig ? u"The drag Optionus is kOther\n" : u"The drag Option is kOther\n");
  else
    kvutPrintf(u"The drag status is " + platform::Utf8ToUtf16(std::to_string(status)) + u"\n");
}

// Remembers the variable's value at construction. If that read fails, held_ stays false and the
// guard never writes the variable.
HostVariableGuard::HostVariableGuard(const char16_t* name) : name_(name) {
  held_ = kvedGetVar(name_, saved_) == kKvNormal;
}

HostVariableGuard::~HostVariableGuard() { Restore(); }

void HostVariableGuard::Set(const KvEdValue& value) {
  if (held_) kvedSetVar(name_, value);
}

// Puts the saved value back but keeps holding it, so Set can be used again afterwards, unlike
// after Restore.
void HostVariableGuard::Reapply() {
  if (held_) kvedSetVar(name_, saved_);
}

void HostVariableGuard::Restore() {
  if (!held_) return;
  kvedSetVar(name_, saved_);
  held_ = false;
}

// Both points are converted and subtracted, which cancels the user system's origin and leaves only
// the direction of its x axis in world coordinates.
double UserXAxisAngle() {
  KvGePoint3d origin, axis;
  kvdbUcs2Wcs({0, 0, 0}, origin, false);
  kvdbUcs2Wcs({1, 0, 0}, axis, false);
  return std::atan2(axis.y - origin.y, axis.x - origin.x);
}

// ANGBASE is counted from the user x axis, so the world angle has that axis's angle taken off.
// With the axis at pi/2, a reference of 0 is stored as 3pi/2. ANGDIR 0 makes angles grow
// counterclockwise.
void SetAngleBase(double referenceAngle) {
  kvedSetVar(u"ANGDIR", KvEdValue{int16_t{0}});
  kvedSetVar(u"ANGBASE", KvEdValue{TurnOnce(referenceAngle - UserXAxisAngle())});
}

// Reads the base in force at construction, so a frame built after SetAngleBase picks up that
// changed base. SampleHeading adds it to its samples.
PathJigFrame::PathJigFrame() {
  KvEdValue base;
  if (kvedGetVar(u"ANGBASE", base) == kKvNormal)
    if (const double* angle = std::get_if<double>(&base)) DrawingAngleBase = *angle;
}

bool PathJigFrame::Forced() const { return Force != 0 || (Settings && Settings->RedrawRequest != 0); }

void PathJigFrame::ClearRedrawRequest() const {
  if (Settings) Settings->RedrawRequest = 0;
}

void PathJigFrame::PrepareSample() {
  setSpecialCursorType(Cursor);
  setUserInputControls(Controls);
  setKeywordList(KeyWords);
}

KvEdJig::DragStatus PathJigFrame::RunDrag() {
  PrepareSample();
  setDispPrompt(Prompt);
  return drag();
}

// The height is dropped, and the comparison is exact in x and y. Any status but kNormal leaves the
// last sample untouched.
KvEdJig::DragStatus PathJigFrame::SamplePoint() {
  PrepareSample();
  KvGePoint3d point;
  DragStatus status = acquirePoint(point, BasePoint);
  if (status == kNormal) {
    if (!Forced() && point.x == Sampled.x && point.y == Sampled.y)
      status = kNoChange;
    else
      Sampled = {point.x, point.y, 0};
  }
  // Cleared only after Forced has read it, so one request forces one sample; clearing it earlier
  // would let an unmoved cursor suppress the redraw.
  ClearRedrawRequest();
  return status;
}

KvEdJig::DragStatus PathJigFrame::SampleAngle() {
  PrepareSample();
  double angle = 0;
  DragStatus status = acquireAngle(angle, BasePoint);
  if (status == kNormal) {
    if (!Forced() && angle == SampledAngle)
      status = kNoChange;
    else
      SampledAngle = angle;
  }
  ClearRedrawRequest();
  return status;
}

KvEdJig::DragStatus PathJigFrame::SampleHeading() {
  PrepareSample();
  double angle = 0;
  DragStatus status = acquireAngle(angle, BasePoint);
  if (status == kNormal) {
    // The host's angle is relative to the drawing's base; adding it gives an absolute heading.
    // With a base of pi, a sample of 3pi/2 becomes pi/2. Reducing before the comparison keeps
    // equal headings equal.
    angle = TurnOnce(angle + DrawingAngleBase);
    if (!Forced() && angle == SampledAngle)
      status = kNoChange;
    else
      SampledAngle = angle;
  }
  ClearRedrawRequest();
  return status;
}

PathJigFrame::~PathJigFrame() { DropDisplayCopy(); }

KvDbEntity* PathJigFrame::entity() const { return copy_ ? copy_ : open_; }

PathHeader* PathJigFrame::ShownPath() const {
  if (copy_) return AsPathRecord(CoreRecordOfEntity(copy_));
  return Path;
}

namespace {

// Gives the open object, which the caller must close, or null with nothing left open.
KvDbEntity* OpenPathObject(const PathHeader* path, Kv::OpenMode mode) {
  if (!path) return nullptr;
  const KvDbObjectId id = HostObjectIdOf(reinterpret_cast<const CorvaldCadEntity*>(path));
  KvDbEntity* object = nullptr;
  if (id.isNull() || kvdbOpenObject(object, id, mode) != Kv::eOk) return nullptr;
  // The id alone is not enough: the object must still hold this very record, or a change would
  // reach a different path.
  if (CoreRecordOfEntity(object) != reinterpret_cast<const CorvaldCadEntity*>(path)) {
    object->close();
    return nullptr;
  }
  return object;
}

}  // namespace

bool PathJigFrame::ObjectOpens() const {
  KvDbEntity* object = OpenPathObject(Path, Kv::kForRead);
  if (!object) return false;
  object->close();
  return true;
}

bool PathJigFrame::MakeDisplayCopy() {
  DropDisplayCopy();
  KvDbEntity* object = OpenPathObject(Path, Kv::kForRead);
  if (!object) return false;
  // The object's class copies its path for a jig: the copy is marked as
  // being placed and is never part of the drawing.
  copy_ = static_cast<KvDbEntity*>(object->clone());
  object->close();
  // The flags go only on a record separate from Path, so the drawing's own path is not marked as
  // being in a jig.
  if (PathHeader* shown = ShownPath(); copy_ && shown && shown != Path) {
    shown->HostData.InJig = 1;
    shown->HostData.IsDragging = 1;
  }
  return copy_ != nullptr;
}

void PathJigFrame::DropDisplayCopy() {
  delete copy_;
  copy_ = nullptr;
}

// Calling it with false clears all three values, whatever the settings say.
void PathJigFrame::SetDisplayFlags(bool dragging) const {
  PathHeader* shown = ShownPath();
  if (!shown) return;
  const bool fast = dragging && Settings && Settings->ActiveSystemSettings.FastDraw != 0;
  shown->HostData.FastDrawing = fast ? 1 : 0;
  shown->HostData.IsDragging = dragging ? 1 : 0;
  shown->FastDrawSection = fast ? LastSection(shown) : nullptr;
}

void PathJigFrame::CommitAndRedraw(bool updateData, bool statusText) {
  // Dropped first so that update, through ShownPath and entity, works on the real path and object
  // instead of the copy.
  DropDisplayCopy();
  if (updateData) {
    MarkSubCommandForUndo(Mode);
    // Opened for write, the host keeps the object's state for undo; a
    // refused open skips the change but the path is still redrawn.
    if ((open_ = OpenPathObject(Path, Kv::kForWrite))) {
      update();
      // Tested again because update runs between the open and here and may have changed Path.
      if (Path) {
        Path->HostData.IsDragging = 0;
        Path->HostData.FastDrawing = 0;
        Path->FastDrawSection = nullptr;
      }
      open_->recordGraphicsModified();
      open_->close();
      // Reset so that entity does not hand out an object that is already closed.
      open_ = nullptr;
    }
  } else if (KvDbEntity* object = OpenPathObject(Path, Kv::kForWrite)) {
    object->recordGraphicsModified();
    object->close();
  }
  HighlightPath(Path, 1);
  RedrawPath(Path);
  FlushCADGraphics();
  kvTransactionManager()->flushGraphics();
  kvedUpdateDisplay();
  if (statusText) SetPathStatusText(Path, 1);
}

namespace {

const UnitLocation* LocationsAt(const PathPoint* point) { return point ? UnitLocationsOf(point) : nullptr; }

KvGePoint3d AsKv(const sPoint& p) { return {p.x, p.y, p.z}; }

}  // namespace

double TurnWithinOneTurn(double angle) { return TurnOnce(angle); }

// A path has one location more than it has units, so an index equal to the unit count is valid.
// Anything outside gives the origin, which callers cannot tell from a real point there.
KvGePoint3d UnitPointAtFirst(const PathHeader* path, int32_t unit) {
  const UnitLocation* l = path ? LocationsAt(FirstPoint(path)) : nullptr;
  if (!l || unit < 0 || unit > UnitCountOf(path)) return {};
  return AsKv(l[unit].Point);
}

KvGePoint3d UnitPointAtLast(const PathHeader* path, int32_t unit) {
  const UnitLocation* l = path ? LocationsAt(LastPoint(path)) : nullptr;
  if (!l || unit < 0 || unit > UnitCountOf(path)) return {};
  return AsKv(l[unit].Point);
}

double UnitAngleAtFirst(const PathHeader* path, int32_t unit) {
  const UnitLocation* l = path ? LocationsAt(FirstPoint(path)) : nullptr;
  if (!l || unit < 0 || unit > UnitCountOf(path)) return 0;
  return l[unit].Angle;
}

// Falls back to unit 0 when the vehicle is absent or its steered unit is out of range.
int32_t SteeredUnitOf(const PathHeader* path) {
  if (!path || !path->SpineVehicle) return 0;
  const int32_t steered = path->SpineVehicle->SteeredSpineUnit;
  return steered >= 0 && steered < UnitCountOf(path) ? steered : 0;
}

// Moves from the steered unit's point along its angle by the axle offset: (10, 5) with angle pi/2
// and offset 2 gives (10, 7).
KvGePoint3d SteeredAxlePoint(const PathHeader* path) {
  if (UnitCountOf(path) == 0) return {};
  const int32_t steered = SteeredUnitOf(path);
  const KvGePoint3d at = UnitPointAtFirst(path, steered);
  const double angle = UnitAngleAtFirst(path, steered);
  const double offset = SpineUnitOf(path, steered)->EFSteeredAxleOffset;
  return {at.x + offset * std::cos(angle), at.y + offset * std::sin(angle), at.z};
}

// Compares squared distances, which order the same as distances. Unit 0 is never chosen, and each
// other unit is judged by the location after its own: with three units, locations 2 and 3 are
// tried. A tie keeps the lower unit; fewer than two units give -1.
int32_t NearestUnitToPoint(const PathHeader* path, const KvGePoint3d& sample) {
  const UnitLocation* l = path ? LocationsAt(FirstPoint(path)) : nullptr;
  const int32_t units = UnitCountOf(path);
  if (!l) return -1;
  int32_t chosen = -1;
  double best = 0;
  for (int32_t unit = 1; unit < units; ++unit) {
    const sPoint& p = l[unit + 1].Point;
    const double d = (p.x - sample.x) * (p.x - sample.x) + (p.y - sample.y) * (p.y - sample.y);
    if (chosen < 0 || d < best) {
      chosen = unit;
      best = d;
    }
  }
  return chosen;
}

// A negative number means the last unit, not the first: with three units, -1 and 5 both give 2.
int32_t ClampUnitNumber(const PathHeader* path, int32_t unit) {
  const int32_t units = UnitCountOf(path);
  if (units <= 0) return 0;
  return unit < 0 || unit > units - 1 ? units - 1 : unit;
}

// Sets the base that SetUnitAngle later adds back, so both must use the same unit: the angle of
// the unit before it, or pi for unit 0.
void SetAngleBaseForUnit(const PathHeader* path, int32_t unit) {
  SetAngleBase(unit >= 1 ? UnitAngleAtFirst(path, unit - 1) : std::numbers::pi);
}

void SetAngleBaseForSteering(const PathHeader* path) {
  SetAngleBase(UnitAngleAtFirst(path, SteeredUnitOf(path)) - std::numbers::pi);
}

// Turns an angle relative to the preceding unit into an absolute one: with unit 0 at pi, a sample
// of pi/4 for unit 1 gives 5pi/4.
void SetUnitAngle(PathHeader* path, int32_t unit, double sampledAngle) {
  if (!path) return;
  const double angle = unit != 0 ? sampledAngle + UnitAngleAtFirst(path, unit - 1) : sampledAngle + std::numbers::pi;
  PathCommand(path, '>', unit, TurnOnce(angle), 0, 0, 0, nullptr);
}

// Expects a sample taken from the base of SetAngleBaseForSteering. A sample of 7pi/4 becomes
// -pi/4, and a rear-steered unit flips it to pi/4.
void SetInitialSteering(PathHeader* path, double sampledAngle) {
  if (UnitCountOf(path) == 0) return;
  const bool rear = SpineUnitOf(path, SteeredUnitOf(path))->RearSteered != 0;
  // An angle from straight ahead, either way round.
  const double steering = sampledAngle > std::numbers::pi ? sampledAngle - kTwoPi : sampledAngle;
  PathCommand(path, '=', 0, rear ? -steering : steering, 0, 0, 0, nullptr);
}

// Unit angles point opposite to the heading, hence the half turn: heading 0 is stored as pi.
void SetInitialHeading(PathHeader* path, double heading) {
  if (path) PathCommand(path, '>', 0, TurnOnce(heading + std::numbers::pi), 0, 0, 0, nullptr);
}

// Either bit is enough: a capability of 5 passes, 3 does not.
bool IsGuidedVehicle(const PathHeader* path) {
  return path && path->SpineVehicle && (path->SpineVehicle->SpineVehicleCapability & (4 | 8)) != 0;
}

void ShowStopBox(int32_t messageId) {
  DisplayMsgBox(nullptr, messageId, 0, static_cast<int32_t>(platform::MB_ICONSTOP), nullptr, nullptr);
}
