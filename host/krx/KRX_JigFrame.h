#pragma once
// What the path jigs share: prompts and keyword lists built option by
// option, the keyword made from an option's display text, the sampling of a
// point, an angle or a heading with its no-change rule, the host variables a
// jig changes for a drag and puts back on every way out, and the messages of
// drag results that no jig expects.
#include <cstdint>
#include <string>

#include "Slots.h"
#include "kovex/kved.h"

// Prompts and keyword lists are buffers of this many characters (the
// terminating zero included); an option that does not fit is refused.
inline constexpr int32_t kJigTextChars = 250;
// A word of an option's display text longer than this is cut.
inline constexpr size_t kJigWordChars = 99;

// Empties the keyword list, loads the prompt text and starts the option
// numbers at 1; 1. Either buffer may be missing.
int32_t StartJigPrompt(int32_t resourceId, int32_t* optionNumber, char16_t* keyWords, char16_t* prompt);
// Adds an option: its keyword to the list (after a blank) and its text to
// the prompt (after a "/" unless it is the first, in angle brackets when it
// is the default). The option's number (the drag result of its keyword),
// then counted on; -1, adding nothing, when it is not allowed or does not
// fit.
int32_t AddJigOption(int32_t resourceId, int32_t allowed, int32_t isDefault, int32_t* optionNumber,
                     char16_t* keyWords, char16_t* prompt);
// The keyword of a display text, written into `buffer` (kJigTextChars);
// returns `buffer`. Nothing is written when either is missing.
char16_t* MakeKeyWordFromOption(const char16_t* option, char16_t* buffer);
// Whether a character of code 255 or below is an upper-case letter.
bool IsCapitalInWord(const char16_t* word);
// Appends `text` to a buffer of kJigTextChars; false, leaving it as it was,
// when it does not fit.
bool AppendJigText(char16_t* buffer, const std::u16string& text);

// Prints the message of a drag result that ends a jig as failed (no change,
// other input, a keyword no option claims); the pick jig words its first two
// its own way.
void PrintUnexpectedDragResult(int32_t status, bool pickJig);

// A host variable set for the length of a jig and put back when the guard
// goes, whatever way the jig ends.
class HostVariableGuard {
 public:
  explicit HostVariableGuard(const char16_t* name);
  ~HostVariableGuard();
  HostVariableGuard(const HostVariableGuard&) = delete;
  HostVariableGuard& operator=(const HostVariableGuard&) = delete;
  void Set(const KvEdValue& value);
  // Puts the saved value back now (and not again later).
  void Restore();
  // Puts the saved value back now and keeps it for the end.
  void Reapply();

 private:
  std::u16string name_;
  KvEdValue saved_;
  bool held_ = false;
};

// The direction of the user coordinate system's x axis in the world.
double UserXAxisAngle();
// Sets ANGDIR to counter-clockwise and ANGBASE to a reference angle seen in
// the user coordinate system.
void SetAngleBase(double referenceAngle);

struct PathHeader;

// The shared state and sampling of the path jigs.
class PathJigFrame : public KvEdJig {
 public:
  PathJigFrame();
  ~PathJigFrame() override;
  // The display copy while a drag runs, else the path's object while it is
  // open for a commit.
  KvDbEntity* entity() const override;

  // The path whose object the jig works on, and the path that an update
  // changes: the display copy's while it exists, else the path itself.
  PathHeader* Path = nullptr;
  PathHeader* ShownPath() const;
  // Whether the path's object opens (the jig works on nothing else).
  bool ObjectOpens() const;
  // Makes the display copy of the path's object for a drag (marked as a jig
  // copy being dragged); false when the object cannot be opened.
  bool MakeDisplayCopy();
  void DropDisplayCopy();
  // Commit and redraw: with `updateData` an undo step named by the mode, the
  // last sample applied to the path itself; then the path is highlighted and
  // drawn, with its status text when `statusText` is set.
  void CommitAndRedraw(bool updateData, bool statusText);
  // The common display flags of a sample: the copy drawn as dragged.
  void SetDisplayFlags(bool dragging) const;

  // Sets the cursor, the controls and the keyword list, then acquires; the
  // sample counts as no change when it equals the one before and neither
  // the redraw request nor the force flag is set. The redraw request is
  // cleared after each sample.
  DragStatus SamplePoint();
  DragStatus SampleAngle();
  // An angle plus the drawing's angle base.
  DragStatus SampleHeading();
  // Shows the prompt with the keyword list, cursor and controls, and drags.
  DragStatus RunDrag();
  // Applies the common no-change rule to a status computed elsewhere.
  bool Forced() const;
  void ClearRedrawRequest() const;

  int32_t Mode = 0;
  int32_t Force = 0;
  int32_t Cursor = 0;
  int32_t Controls = 138;
  KvGePoint3d BasePoint{};
  KvGePoint3d Sampled{};
  double SampledAngle = 0;
  char16_t KeyWords[kJigTextChars] = {};
  char16_t Prompt[kJigTextChars] = {};
  // The drawing's angle base when the jig started (radians).
  double DrawingAngleBase = 0;

 protected:
  void PrepareSample();

 private:
  KvDbEntity* copy_ = nullptr;
  KvDbEntity* open_ = nullptr;
};

struct PathPoint;
struct UnitLocation;

// The first point's location of a unit (0 when the path has no point).
KvGePoint3d UnitPointAtFirst(const PathHeader* path, int32_t unit);
KvGePoint3d UnitPointAtLast(const PathHeader* path, int32_t unit);
double UnitAngleAtFirst(const PathHeader* path, int32_t unit);
// The base point of the steering step: the steered axle of the steered unit.
KvGePoint3d SteeredAxlePoint(const PathHeader* path);
int32_t SteeredUnitOf(const PathHeader* path);
// The unit (1 .. count - 1) whose coupling point at the first point lies
// nearest the sample: the first candidate is taken, a later one only when
// strictly nearer; -1 for a vehicle of one unit.
int32_t NearestUnitToPoint(const PathHeader* path, const KvGePoint3d& sample);
// A unit number clamped to the vehicle: out of range becomes count - 1.
int32_t ClampUnitNumber(const PathHeader* path, int32_t unit);
// The angle base of an angle step relative to a unit: the preceding unit's
// angle for a unit of 1 or more, pi for the first.
void SetAngleBaseForUnit(const PathHeader* path, int32_t unit);
void SetAngleBaseForSteering(const PathHeader* path);
// The start commands of the position and edit jigs: a unit's angle from a
// sampled angle, the steering, the heading.
void SetUnitAngle(PathHeader* path, int32_t unit, double sampledAngle);
void SetInitialSteering(PathHeader* path, double sampledAngle);
void SetInitialHeading(PathHeader* path, double heading);
double TurnWithinOneTurn(double angle);
// Whether the path's vehicle is of guided kind.
bool IsGuidedVehicle(const PathHeader* path);
// A stop box of the user-interface module's text.
void ShowStopBox(int32_t messageId);
