#include "host/krx/KRX_ObjectJig.h"

#include <cmath>
#include <iterator>
#include <string>

#include "AirportStands.h"
#include "DrawingSettings.h"
#include "EntityFunctions.h"
#include "FollowPts.h"
#include "GlobalVariables.h"
#include "Junctions.h"
#include "Parking.h"
#include "Paths.h"
#include "Styles.h"
#include "clay/CLAY_Text.h"
#include "host/krx/KRX_Input.h"
#include "host/krx/KRX_JigFrame.h"
#include "host/krx/KRX_ObjectOps.h"
#include "host/krx/KRX_Selection.h"
#include "kovex/kved.h"
#include "lib_dwg.h"

namespace {

constexpr int32_t kContinues = 3;
// A loaded prompt is at most this long before the jig cuts it to its buffer.
constexpr int32_t kPromptTextChars = 2048;

constexpr int16_t kKindPath = 203;
constexpr int16_t kKindParkingRow = 1100;
constexpr int16_t kKindStand = 1420;
constexpr int16_t kKindRoundabout = 1500;
constexpr int16_t kKindIntersection = 1506;

// The object kind and the texts of a command group (sub-command / 100).
struct GroupTexts {
  int32_t Group;
  int16_t Kind;
  int32_t NoObject, Prompt, Error;
};
constexpr GroupTexts kGroups[] = {
    {50, kKindRoundabout, 469, 40364, 40365},
    {60, kKindStand, 40361, 40362, 40363},
    {70, kKindParkingRow, 40366, 40367, 40368},
};
constexpr GroupTexts kAnyKind{0, 0, 40360, 1, 40359};

// The selection prompt of the generic edits.
constexpr struct {
  int32_t Code, Prompt;
} kEditPrompts[] = {{4010, 40353}, {4020, 40354}, {4030, 40358}, {4040, 40357}, {4050, 40356}, {4080, 40355}};

// What a step does once its object is there.
enum class Action {
  kCopy,
  kDelete,
  kExplode,
  kUpdate,       // drag (or for 6005 a plain point) with the step's own code
  kProperties,
  kNothing,      // done at once, result 1
  kSelectLine,   // a line for a new roundabout arm
  kSelectObject, // a stand's centre line
  kJunctionEdit,
  kRefresh,
  kNavigate,
};

enum StepFlags : uint32_t {
  kBase = 1,           // the update starts from the command's base point
  kSkipMaintain = 2,   // the next maintenance of the linked host objects is skipped once
  kAwaitPlacement = 4, // a new object waits for its first update
};

// One row of the step table: the engine tests (code and the text shown when
// it fails, 0 none) and the interaction.
struct StepRow {
  int32_t Code;
  int32_t Tests[2];
  int32_t TestTexts[2];
  Action What;
  int32_t UpdateCode;  // the update's code, 0 the row's own
  int32_t Prompt, Error;
  uint32_t Flags;
};

// clang-format off
constexpr StepRow kSteps[] = {
    {4010, {0, 0}, {0, 0}, Action::kCopy, 4011, 40385, 0, 0},
    {4020, {0, 0}, {0, 0}, Action::kDelete, 0, 0, 0, 0},
    {4030, {0, 0}, {0, 0}, Action::kExplode, 0, 0, 0, 0},
    {4040, {0, 0}, {0, 0}, Action::kUpdate, 4041, 40357, 0, 0},
    {4050, {0, 0}, {0, 0}, Action::kUpdate, 4051, 40382, 0, 0},
    {4060, {0, 0}, {0, 0}, Action::kProperties, 0, 0, 0, 0},
    {4070, {0, 0}, {0, 0}, Action::kNothing, 0, 0, 0, 0},
    {4080, {0, 0}, {0, 0}, Action::kUpdate, 4081, 693, 0, 0},
    {5004, {0, 0}, {0, 0}, Action::kUpdate, 5004, 5358, 0, kAwaitPlacement},
    {5005, {0, 0}, {0, 0}, Action::kSelectLine, 0, 5357, 5349, 0},
    {5010, {0, 0}, {0, 0}, Action::kSelectLine, 0, 5357, 5349, 0},
    {5006, {0, 0}, {0, 0}, Action::kJunctionEdit, 0, 0, 0, 0},
    {5012, {5012, 0}, {5342, 0}, Action::kUpdate, 0, 5206, 0, 0},
    {5013, {5012, 5013}, {5342, 5350}, Action::kUpdate, 0, 5208, 0, 0},
    {5015, {5015, 0}, {5346, 0}, Action::kUpdate, 0, 5332, 0, 0},
    {5022, {5012, 5022}, {5342, 5350}, Action::kUpdate, 0, 5337, 0, kSkipMaintain},
    {5023, {0, 0}, {0, 0}, Action::kUpdate, 0, 5338, 0, kSkipMaintain},
    {5024, {5024, 0}, {5347, 0}, Action::kUpdate, 0, 5339, 0, kSkipMaintain},
    {5025, {5012, 5025}, {5342, 5350}, Action::kUpdate, 0, 5340, 0, 0},
    {5026, {5026, 0}, {5343, 0}, Action::kUpdate, 0, 5341, 0, 0},
    {5027, {5012, 5027}, {5342, 5350}, Action::kUpdate, 0, 5355, 0, kSkipMaintain},
    {5028, {0, 0}, {0, 0}, Action::kUpdate, 0, 5344, 0, kSkipMaintain},
    {5029, {5029, 0}, {5359, 0}, Action::kUpdate, 0, 5356, 0, kSkipMaintain},
    {5030, {0, 0}, {0, 0}, Action::kRefresh, 0, 0, 0, 0},
    {5031, {0, 0}, {0, 0}, Action::kNavigate, 0, 0, 0, kSkipMaintain},
    {5032, {0, 0}, {0, 0}, Action::kNavigate, 0, 0, 0, kSkipMaintain},
    {5033, {0, 0}, {0, 0}, Action::kNavigate, 0, 0, 0, kSkipMaintain},
    {5034, {0, 0}, {0, 0}, Action::kNavigate, 0, 0, 0, kSkipMaintain},
    {5035, {5012, 5035}, {5342, 5350}, Action::kUpdate, 0, 5758, 0, 0},
    {5036, {5036, 0}, {5760, 0}, Action::kUpdate, 0, 5759, 0, 0},
    {6003, {0, 0}, {0, 0}, Action::kUpdate, 0, 11527, 0, kAwaitPlacement},
    {6005, {6005, 0}, {0, 0}, Action::kUpdate, 0, 11513, 0, 0},
    {6006, {6006, 0}, {0, 0}, Action::kUpdate, 0, 11514, 0, kBase},
    {6007, {6007, 0}, {0, 0}, Action::kSelectObject, 0, 11515, 11516, 0},
    {6008, {6008, 0}, {11509, 0}, Action::kUpdate, 0, 11517, 0, kBase},
    {6009, {6009, 0}, {0, 0}, Action::kUpdate, 0, 11519, 0, kBase},
    {6010, {6010, 0}, {11509, 0}, Action::kUpdate, 0, 11520, 0, kBase},
    {6011, {6011, 0}, {0, 0}, Action::kUpdate, 0, 11522, 0, kBase},
    {6012, {6012, 0}, {11511, 0}, Action::kUpdate, 0, 11523, 0, kBase},
    {6013, {6013, 0}, {11511, 0}, Action::kUpdate, 0, 11524, 0, kBase},
    {6014, {6014, 0}, {11509, 0}, Action::kUpdate, 0, 11525, 0, kBase},
    {6015, {6015, 0}, {11512, 0}, Action::kUpdate, 0, 11526, 0, kBase},
    {6016, {6016, 0}, {0, 0}, Action::kUpdate, 0, 11518, 0, kBase},
    {6017, {6017, 0}, {11510, 0}, Action::kUpdate, 0, 11521, 0, kBase},
};
// clang-format on

const StepRow* FindStep(int32_t code) {
  for (const StepRow& row : kSteps)
    if (row.Code == code) return &row;
  return nullptr;
}

bool IsJunctionKind(const CorvaldCadEntity* object) {
  return object && (object->Header.StructID == kKindRoundabout || object->Header.StructID == kKindIntersection);
}

// The junction engine's step test and apply (test mode 1 changes nothing).
int32_t JunctionStep(CorvaldCadEntity* junction, int32_t code, const sPoint* at, int32_t testMode) {
  return CallSlot<slot::JunctionProcessSimpleCommand, int32_t>(junction, code, at, testMode);
}

// The next step of a chain: steps run one after another from one loop, so a
// long edit (arm after arm, grip after grip) never deepens the stack.
enum class StepKind { kNone, kCommand, kSelect, kUpdate };
struct NextStep {
  StepKind Kind = StepKind::kNone;
  int32_t Code = 0;
  int32_t Prompt = 0, Error = 0, CurvedError = 0;
  int32_t SelectionMode = 1;
  int16_t ObjectType = 0;
  bool HasBase = false;
  sPoint Base{};
  CorvaldCadEntity* Object = nullptr;
};

NextStep pending;
bool chainRunning = false;
// The last command step ran the junction editor, after which the object is
// not saved.
bool skipSave = false;

InteractiveCommandData& Data() { return *GetInteractiveCommandDataPtr(); }

void ReleaseLinePoints(InteractiveCommandData& data) { ReleaseFollowPoints(&data.LinePoints); }

std::u16string LoadText(int32_t id, int32_t chars) {
  std::u16string text(static_cast<size_t>(chars), u'\0');
  GetString(id, text.data(), chars, nullptr, nullptr, nullptr, nullptr);
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return text;
}

DwgExternalEntityFunctions* KindOf(const CorvaldCadEntity* object) {
  return object ? FindExternalFuncFromID(object->Header.StructID) : nullptr;
}

// The kind's end-of-edit entry (roundabouts recalculate there).
void EndOfEdit(CorvaldCadEntity* object, int32_t flag) {
  if (DwgExternalEntityFunctions* kind = KindOf(object); kind && kind->GripStatusFunc)
    CallEntityHandler<GripEditFinishedHandlerFn>(kind->GripStatusFunc, static_cast<void*>(object), flag, int32_t{0},
                                                 static_cast<void*>(nullptr));
}

void HideGrips(CorvaldCadEntity* object) {
  if (object) object->HostData.GripEditActive = 0;
}

void RequestCommand(CorvaldCadEntity* object, int32_t code) {
  pending = {};
  pending.Kind = StepKind::kCommand;
  pending.Code = code;
  pending.Object = object;
}

void RequestUpdate(int32_t code, int32_t prompt, const sPoint* base, CorvaldCadEntity* object) {
  pending = {};
  pending.Kind = StepKind::kUpdate;
  pending.Code = code;
  pending.Prompt = prompt;
  pending.HasBase = base != nullptr;
  if (base) pending.Base = *base;
  pending.Object = object;
}

void RequestSelect(int32_t mode, int16_t kind, int32_t code, int32_t prompt, int32_t error, int32_t curved,
                   CorvaldCadEntity* object) {
  pending = {};
  pending.Kind = StepKind::kSelect;
  pending.SelectionMode = mode;
  pending.ObjectType = kind;
  pending.Code = code;
  pending.Prompt = prompt;
  pending.Error = error;
  pending.CurvedError = curved;
  pending.Object = object;
}

// Deletes the command's object and forgets it, so that nothing tidies or
// saves a freed record.
void DeleteCommandObject(InteractiveCommandData& data) {
  if (!data.Object) return;
  CorvaldCadEntity* object = data.Object;
  data.Object = nullptr;
  HideGrips(object);
  object->HostData.CurrentGrip = nullptr;
  ReleaseDwgEntityGripList(&object->HostData.GripList);
  DeleteCorvaldCadEntity(&object);
}

int32_t FinishUpdate(int32_t terminated, int32_t accepted, const sPoint* point);

// A junction arm along the picked line: the line's points become the arm's
// alignment, a point closer than the junction's length unit to the last kept
// one in both x and y being skipped. An arm the user gives up, or that the
// junction does not take, never joined it and is freed here.
int32_t AddArmAlongPickedLine(InteractiveCommandData& data) {
  CorvaldCadEntity* junction = data.Object;
  JunctionArm* arm = nullptr;
  const bool named = data.PickedObjectHasProfiles && data.PickedObject.Present;
  if (CreateJunctionArm(junction, &arm, named ? data.PickedObjectName : nullptr, nullptr) != 1 || !arm) return 0;
  if (ShowAddJunctionArmDialog(nullptr, arm, junction) != 1) {
    DropUnlinkedJunctionArm(&arm);
    return 0;
  }
  OpenCorvaldCadEntityForEdit(junction);
  const double unit = CorvaldCadEntity::LengthScale(junction);
  sPLine line;
  const FollowPts* kept = nullptr;
  for (auto* at = static_cast<FollowPts*>(data.LinePoints.Head); at; at = NextFollowPts(at)) {
    if (kept && std::abs(at->Point.x - kept->Point.x) < unit && std::abs(at->Point.y - kept->Point.y) < unit)
      continue;
    if (sPLineVertex* vertex = NewsPLineVertex(&line, __FILE__, __LINE__)) {
      vertex->Point = at->Point;
      vertex->Bulge = at->Bulge;
    }
    kept = at;
  }
  const int32_t added = AddJunctionArm(junction, arm, 1, &data.PickedPoint, &line, 0);
  if (added == 1) {
    AddCadObjectChangeReactor(junction, &data.PickedObject, 3000, 0, arm->ArmIndex, nullptr, nullptr);
    InsertCorvaldCadEntityIntoDwgOrSaveUndoData(junction);
    FlushCADGraphics();
  } else {
    DropUnlinkedJunctionArm(&arm);
  }
  sPLine::Drop(&line);
  return added;
}

int32_t FinishSelect() {
  InteractiveCommandData& data = Data();
  if (data.SelectionMode == 1) {
    RequestCommand(data.SelectedObject, data.SubCommand);
    return kContinues;
  }
  if (data.SubCommand != 5005 && data.SubCommand != 5010) return -1;
  if (data.Object && data.Object->Header.StructID == kKindRoundabout && CountFollowPoints(&data.LinePoints) >= 2)
    AddArmAlongPickedLine(data);
  ReleaseLinePoints(data);
  // Arms are added one after another until the user cancels a pick.
  RequestSelect(0, 0, data.SubCommand, data.PromptID, data.ErrorID, data.CurvedErrorID, data.Object);
  return kContinues;
}

int32_t SelectStep(const NextStep& step) {
  InteractiveCommandData& data = Data();
  data.SubCommand = step.Code;
  data.PromptID = step.Prompt;
  data.ErrorID = step.Error;
  data.CurvedErrorID = step.CurvedError;
  data.SelectionMode = step.SelectionMode;
  data.PickedObject = {};
  data.PickedObjectName[0] = u'\0';
  data.PickedObjectHasProfiles = 0;
  if (step.SelectionMode == 1) {
    const std::u16string prompt = LoadText(step.Prompt, kPromptTextChars);
    const std::u16string error = LoadText(step.Error, kPromptTextChars);
    data.SelectedObject = nullptr;
    if (UserSelectCorvaldCadEntity(step.ObjectType, prompt.c_str(), error.c_str(), &data.SelectedObject,
                                   &data.PickedPoint) != 1)
      return 0;
    return FinishSelect();
  }
  std::u16string name;
  SelectObjectOutputs outputs;
  outputs.FollowPoints = &data.LinePoints;
  outputs.PickedPoint = &data.PickedPoint;
  outputs.PickedObject = &data.PickedObject;
  outputs.PickedObjectHasProfiles = &data.PickedObjectHasProfiles;
  outputs.PickedObjectName = &name;
  if (UserSelectObject(0, 0, nullptr, step.Prompt, step.Error, step.CurvedError, data.Object, outputs) != 1) return 0;
  CopyText(data.PickedObjectName, kPickedObjectNameChars, name);
  return FinishSelect();
}

int32_t UpdateStep(const NextStep& step) {
  InteractiveCommandData& data = Data();
  CorvaldCadEntity* object = step.Object;
  data.SubCommand = step.Code;
  data.Object = object;
  data.BasePoint = step.HasBase ? step.Base : sPoint{};
  data.PromptID = step.Prompt;
  const std::u16string prompt = LoadText(step.Prompt, kPromptTextChars);
  HideGrips(object);
  if (step.Code == 4041 && object) {
    object->HostData.GripEditActive = 1;
    object->HostData.CurrentGrip = nullptr;
    ReleaseDwgEntityGripList(&object->HostData.GripList);
    if (DwgExternalEntityFunctions* kind = KindOf(object); kind && kind->DefineGripsFunc)
      CallEntityHandler<DefineGripsHandlerFn>(kind->DefineGripsFunc, static_cast<void*>(object), 0.0,
                                              &object->HostData.GripList);
  }
  if (step.Code == 6005 || step.Code == 4050 || step.Code == 4080) {
    sPoint point{};
    if (UserSelectPoint(nullptr, prompt.c_str(), nullptr, &point, nullptr) == 1) return FinishUpdate(0, 1, &point);
    return FinishUpdate(1, 0, nullptr);
  }
  KvDbEntity* entity = nullptr;
  const KvDbObjectId id = HostObjectIdOf(object);
  if (id.isNull() || kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) entity = nullptr;
  if (entity && CoreRecordOfEntity(entity) != object) {
    entity->close();
    entity = nullptr;
  }
  // An object whose host object cannot be opened cannot be edited: the
  // chain ends as failed instead of as if the user had pressed Enter.
  if (!entity) return -1;
  int32_t accepted = 0;
  sPoint point{};
  const int32_t dragged = StartSwpaCorvaldGeneralJig(&data, UpdateObjectBeingEdited, entity, 1, prompt.c_str(),
                                                     nullptr, nullptr, step.HasBase ? &step.Base : nullptr,
                                                     &accepted, &point);
  EndOfEdit(object, dragged == 1 && accepted ? 0 : 1);
  entity->close();
  SaveCorvaldCadEntityToDrawing(object);
  FlushCADGraphics();
  return FinishUpdate(dragged != 1, accepted, &point);
}

int32_t FinishUpdate(int32_t terminated, int32_t accepted, const sPoint* point) {
  InteractiveCommandData& data = Data();
  const int32_t code = data.SubCommand;
  if (code == 4042 && data.Object) EndOfEdit(data.Object, terminated ? 1 : 0);
  if (terminated) {
    if (code == 4042) {
      RequestUpdate(4041, 40357, nullptr, data.Object);
      return kContinues;
    }
    // A cancelled copy, new roundabout or new stand goes again.
    if (code == 4011 || code == 5004 || code == 6003) DeleteCommandObject(data);
    return 0;
  }
  if (!accepted) return 1;
  switch (code) {
    case 4081: RequestUpdate(4082, 40383, point, data.Object); return kContinues;
    case 4051: RequestUpdate(4052, 40384, point, data.Object); return kContinues;
    case 4041: RequestUpdate(4042, 40357, nullptr, data.Object); return kContinues;
    case 4042: RequestUpdate(4041, 40357, nullptr, data.Object); return kContinues;
    case 5004:
      FlushCADGraphics();
      RequestSelect(0, 0, 5005, 5357, 5349, 0, data.Object);
      return kContinues;
    case 5022: case 5023: FlushCADGraphics(); RequestCommand(data.Object, 5022); return kContinues;
    case 5027: case 5028: FlushCADGraphics(); RequestCommand(data.Object, 5027); return kContinues;
    case 5012: case 5013: case 5015: case 5024: case 5025: case 5026: case 5029: case 5035: case 5036:
      FlushCADGraphics();
      RequestCommand(data.Object, code);
      return kContinues;
    case 6005: RequestUpdate(6006, 11514, point, data.Object); return kContinues;
    default: return 1;
  }
}

const GroupTexts& TextsOf(int32_t code) {
  for (const GroupTexts& group : kGroups)
    if (group.Group == code / 100) return group;
  return kAnyKind;
}

int32_t Properties(CorvaldCadEntity* object) {
  switch (object->Header.StructID) {
    case kKindPath: ConfigurePath(WindowHandle{}, reinterpret_cast<PathHeader*>(object), 4060); break;
    case kKindParkingRow:
      CallSlot<slot::ShowParkingRowPropertiesDialog, int32_t>(int32_t{1}, reinterpret_cast<ParkingRowDetails*>(object),
                                                              static_cast<int32_t*>(nullptr));
      break;
    case kKindStand: EditStand(WindowHandle{}, object->HostData.ID, 0); break;
    case kKindRoundabout:
    case kKindIntersection:
      EditJunction(WindowHandle{}, static_cast<Junction*>(object)->Type, object->HostData.ID, 0, nullptr);
      break;
    default: break;
  }
  return 1;
}

// One command step: the object is selected when none is given, the engine
// tests the step, and the step's interaction starts.
int32_t CommandStep(CorvaldCadEntity* object, int32_t code) {
  InteractiveCommandData& data = Data();
  skipSave = false;
  const GroupTexts& group = TextsOf(code);
  int32_t prompt = group.Prompt;
  for (const auto& edit : kEditPrompts)
    if (edit.Code == code) prompt = edit.Prompt;
  if (code != 4060 && code / 100 != 50) DropCurrentSelectionSet(0);
  data.Object = object;
  if (!object) {
    if (CorvaldCadEntityExistsInDrawing(data.Settings, group.Kind) != 1) {
      DisplayCADMsg(group.NoObject);
      return 0;
    }
    RequestSelect(1, group.Kind, code, prompt, group.Error, 0, nullptr);
    return kContinues;
  }
  const StepRow* row = FindStep(code);
  if (!row) return -1;
  const sPoint origin{};
  for (int i = 0; i < 2 && row->Tests[i]; ++i) {
    int32_t tested = 1;
    if (code / 100 == 50)
      tested = JunctionStep(object, row->Tests[i], &origin, 1);
    else if (code / 100 == 60)
      tested = AirportStandProcessSimpleCommand(&data, reinterpret_cast<AirportStand*>(object), row->Tests[i],
                                                &origin, 1);
    if (tested != 1) {
      if (row->TestTexts[i]) DisplayCADMsg(row->TestTexts[i]);
      return 0;
    }
  }
  if (row->What != Action::kCopy) InsertCorvaldCadEntityIntoDwgOrSaveUndoData(object);
  if (row->Flags & kAwaitPlacement) object->HostData.InJig = 1;
  // Stripes and sight-line browsing change nothing the host objects show:
  // the upkeep that the command's save starts is skipped once.
  if (row->Flags & kSkipMaintain) object->HostData.SkipNextMaintain = 1;
  const sPoint* base = (row->Flags & kBase) ? &data.BasePoint : nullptr;
  switch (row->What) {
    case Action::kCopy: {
      CorvaldCadEntity* copy = nullptr;
      if (CopyCorvaldCadEntity(&copy, object, 1) != 1 || !copy) return -1;
      data.Object = copy;
      RequestUpdate(row->UpdateCode, row->Prompt, nullptr, copy);
      return kContinues;
    }
    case Action::kDelete:
    case Action::kExplode: {
      data.Object = nullptr;
      CorvaldCadEntity* gone = object;
      return row->What == Action::kDelete ? DeleteCorvaldCadEntity(&gone) : ExplodeCorvaldCadEntity(&gone);
    }
    case Action::kUpdate:
      RequestUpdate(row->UpdateCode ? row->UpdateCode : code, row->Prompt, base, object);
      return kContinues;
    case Action::kProperties: return Properties(object);
    case Action::kNothing: return 1;
    case Action::kSelectLine:
      RequestSelect(0, 0, code, row->Prompt, row->Error, 0, object);
      return kContinues;
    case Action::kSelectObject:
      RequestSelect(0, 0, code, row->Prompt, row->Error, 0, object);
      return kContinues;
    case Action::kJunctionEdit:
      skipSave = true;
      return EditJunction(WindowHandle{}, static_cast<Junction*>(object)->Type, object->HostData.ID, 0, nullptr);
    case Action::kRefresh: return 1;
    case Action::kNavigate:
      return CallSlot<slot::ProcessVisibilityNavigation, int32_t>(data.Settings, object, code);
  }
  return -1;
}

// The longest chain a command runs before it is given up as a runaway
// (arms, grips and stand items are picked one at a time by a user).
constexpr int32_t kMaxChainSteps = 100000;

int32_t RunChain(NextStep step) {
  InteractiveCommandData& data = Data();
  int32_t result = -1;
  for (int32_t n = 0; n < kMaxChainSteps; ++n) {
    pending = {};
    switch (step.Kind) {
      case StepKind::kCommand: result = CommandStep(step.Object, step.Code); break;
      case StepKind::kSelect: result = SelectStep(step); break;
      case StepKind::kUpdate: result = UpdateStep(step); break;
      case StepKind::kNone: break;
    }
    if (pending.Kind == StepKind::kNone) break;
    step = pending;
  }
  pending = {};
  if (result == kContinues) return result;
  // The object ends the command selected (after the junction editor
  // without being saved again).
  if (data.Object) {
    if (!skipSave) SaveCorvaldCadEntityToDrawing(data.Object);
    MakeCurrentSelectionSetEqualCorvaldCadEntity(data.Object);
  }
  TidyUpInteractiveObject(&data, data.Object);
  data.Object = nullptr;
  return result;
}

// The general object jig: a display copy of the object follows the cursor,
// the updater applying each sample to it.
class swpaCorvaldGeneralJig : public KvEdJig {
 public:
  ~swpaCorvaldGeneralJig() override { delete copy_; }
  DragStatus sampler() override;
  bool update() override;
  KvDbEntity* entity() const override { return copy_; }

  // The cursor, the input controls and the keyword list the drag starts
  // with (a keyword typed before the first sample is one of them too).
  void PrepareInput() {
    setSpecialCursorType(Cursor);
    setUserInputControls(Controls);
    setKeywordList(KeyWords);
  }
  // Applies the last sample to an engine record.
  int32_t Apply(void* record) const {
    if (!Updater) return -1;
    const sPoint at{Sampled.x, Sampled.y, 0};
    if (Mode == 1) return Updater(Data, record, 1, &at, 0, 0.0);
    return Updater(Data, record, 0, &at, 1, SampledAngle);
  }
  // The copy is made once and then refilled from the object for each
  // sample.
  void RefreshCopy() {
    if (copy_ && Object && RefreshJigCopy(Object, copy_)) return;
    delete copy_;
    {
      // Made as a plain copy, it is reported as an object of its own until
      // it becomes the object's working copy just below.
      const StatusHold quiet;
      copy_ = Object ? static_cast<KvDbEntity*>(Object->clone()) : nullptr;
    }
    // The copy is the object's working copy from the first sample on, as it
    // is at every later one: what counts the drawing's objects (a parking
    // row's bays) counts the dragged object once.
    if (copy_ && Object) RefreshJigCopy(Object, copy_);
  }

  ObjectUpdaterFn Updater = nullptr;
  int32_t Mode = 1;
  KvDbEntity* Object = nullptr;
  int32_t Force = 1;
  int32_t Cursor = 0;
  int32_t Controls = 138;
  KvGePoint3d BasePoint{};
  int32_t HasBasePoint = 0;
  KvGePoint3d Sampled{};
  double SampledAngle = 0;
  char16_t KeyWords[kJigTextChars] = {};
  char16_t Prompt[kJigTextChars] = {};
  DrawingSettings* Current = nullptr;
  void* Data = nullptr;
  double AngleBase = 0;

 private:
  KvDbEntity* copy_ = nullptr;
};

bool Forced(int32_t force) { return force != 0 || (Settings && Settings->RedrawRequest != 0); }

KvEdJig::DragStatus swpaCorvaldGeneralJig::sampler() {
  setSpecialCursorType(Cursor);
  setUserInputControls(Controls);
  setKeywordList(KeyWords);
  const bool forced = Forced(Force);
  DragStatus status = kCancel;
  if (Mode == 1) {
    KvGePoint3d point;
    status = HasBasePoint ? acquirePoint(point, BasePoint) : acquirePoint(point);
    if (status == kNormal) {
      bool same = !forced && point.x == Sampled.x && point.y == Sampled.y;
      // A grip pick that stays on the grip in hand changes nothing.
      const CorvaldCadEntity* record = CoreRecordOfEntity(Object);
      if (!same && !forced && record && record->HostData.GripEditActive && record->HostData.CurrentGrip) {
        const sPoint at{point.x, point.y, 0};
        auto* list = const_cast<DwgEntityGripList*>(&record->HostData.GripList);
        if (SelectDwgEntityGrip(list, &at, 0.0) == record->HostData.CurrentGrip) {
          Sampled = {point.x, point.y, 0};
          same = true;
        }
      }
      // A row previewing an extension changes only when the cursor goes
      // nearer to the other end. The preview point compared is the one the
      // last sample gave the display copy; the end is taken as the preview
      // is drawn: the last one only when strictly nearer, so a point half way
      // stands at the first.
      const CorvaldCadEntity* shown = copy_ ? CoreRecordOfEntity(copy_) : record;
      bool redrawNeeded = true;
      if (!same && !forced && shown && shown->Header.StructID == kKindParkingRow) {
        const auto* row = reinterpret_cast<const ParkingRowDetails*>(shown);
        const auto* first = static_cast<const ParkingVertexDetails*>(row->Vertices.Head);
        const auto* last = static_cast<const ParkingVertexDetails*>(row->Vertices.Tail);
        if (row->CreatePreviewMode && first && last) {
          const auto squared = [](const sPoint& a, double x, double y) {
            return (x - a.x) * (x - a.x) + (y - a.y) * (y - a.y);
          };
          const auto atLast = [&](double x, double y) {
            return last != first && squared(last->Point, x, y) < squared(first->Point, x, y);
          };
          redrawNeeded = atLast(point.x, point.y) != atLast(row->PreviewPoint.x, row->PreviewPoint.y);
        }
      }
      // The sample is kept even when nothing needs drawing again, so that a
      // click takes the point where it was made.
      if (!same) Sampled = {point.x, point.y, 0};
      if (same || !redrawNeeded) status = kNoChange;
    }
  } else if (Mode == 2 || Mode == 3) {
    double angle = 0;
    status = HasBasePoint ? acquireAngle(angle, BasePoint) : acquireAngle(angle);
    if (status == kNormal) {
      if (Mode == 3) angle = TurnWithinOneTurn(angle + AngleBase);
      if (!forced && angle == SampledAngle)
        status = kNoChange;
      else
        SampledAngle = angle;
    }
  }
  if (Settings) Settings->RedrawRequest = 0;
  Force = 0;
  return status;
}

bool swpaCorvaldGeneralJig::update() {
  if (!Object) return false;
  RefreshCopy();
  CorvaldCadEntity* shown = CoreRecordOfEntity(copy_);
  if (!shown) return false;
  Apply(shown);
  // A dragged path is drawn fast when the setting asks for it: from the
  // section the edit drove again, and the one after it.
  if (PathHeader* path = AsPathRecord(shown)) {
    const bool fast = Settings && Settings->ActiveSystemSettings.FastDraw != 0;
    path->HostData.FastDrawing = fast ? 1 : 0;
    path->FastDrawSection = fast ? (path->EditedSection ? path->EditedSection : FirstSection(path)) : nullptr;
  }
  return true;
}

}  // namespace

InteractiveCommandData* GetInteractiveCommandDataPtr() {
  static InteractiveCommandData data = [] {
    InteractiveCommandData made{};
    made.LinePoints = LinkedList{};
    return made;
  }();
  return &data;
}

bool InteractiveChainRunning() { return chainRunning; }

int32_t StartSwpaCorvaldGeneralJig(void* data, ObjectUpdaterFn updater, KvDbEntity* object, int32_t samplerMode,
                                   const char16_t* prompt, const char16_t* options, int32_t* option,
                                   const sPoint* basePoint, int32_t* pointAccepted, sPoint* selectedPoint) {
  if (pointAccepted) *pointAccepted = 0;
  if (!object || !CoreRecordOfEntity(object)) return -1;
  swpaCorvaldGeneralJig jig;
  // 1. The prompt on a line of its own, without trailing line breaks.
  std::u16string text = prompt ? prompt : u"";
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.pop_back();
  text.insert(text.begin(), u'\n');
  if (text.size() >= static_cast<size_t>(kJigTextChars)) text.resize(kJigTextChars - 1);
  text.copy(jig.Prompt, text.size());
  if (options) {
    const std::u16string words(options, std::char_traits<char16_t>::length(options));
    words.copy(jig.KeyWords, std::min<size_t>(words.size(), kJigTextChars - 1));
  }
  jig.Updater = updater;
  jig.Object = object;
  jig.Data = data;
  jig.Mode = samplerMode;
  if (basePoint) {
    jig.BasePoint = {basePoint->x, basePoint->y, basePoint->z};
    jig.HasBasePoint = 1;
  }
  if (option) *option = 0;
  jig.Current = CurrentDrawingSettingsPtr();
  // 2.
  KvEdJig::DragStatus status;
  {
    HostVariableGuard ortho(u"ORTHOMODE"), angleBase(u"ANGBASE"), angleDirection(u"ANGDIR");
    ortho.Set(KvEdValue{int16_t{0}});
    KvEdValue base;
    if (kvedGetVar(u"ANGBASE", base) == kKvNormal)
      if (const double* angle = std::get_if<double>(&base)) jig.AngleBase = *angle;
    jig.PrepareInput();
    jig.setDispPrompt(jig.Prompt);
    status = jig.drag();
  }
  // 3.
  int32_t result = -1;
  if (status == KvEdJig::kNull) {
    result = 1;
  } else if (status == KvEdJig::kNormal) {
    if (pointAccepted) *pointAccepted = 1;
    jig.Apply(CoreRecordOfEntity(object));
    result = 1;
  } else if (status == KvEdJig::kCancel) {
    result = 0;
  } else if (status >= KvEdJig::kKW1 && option) {
    *option = status;
    result = 1;
  } else {
    // No change, other input, or a keyword no option of the caller claims.
    PrintUnexpectedDragResult(status, false);
  }
  // 4.
  if (selectedPoint) *selectedPoint = {jig.Sampled.x, jig.Sampled.y, 0};
  return result;
}

int32_t UpdateObjectBeingEdited(void* dataIn, void* recordIn, int32_t, const sPoint* point, int32_t valueValid,
                                double value) {
  auto* data = static_cast<InteractiveCommandData*>(dataIn);
  auto* object = static_cast<CorvaldCadEntity*>(recordIn);
  if (!object || !data || !point) return -1;
  if (object->Header.StructID == kKindStand || IsJunctionKind(object)) object->HostData.InJig = 0;
  const int32_t code = data->SubCommand;
  switch (code) {
    case 4011: MoveCorvaldCadEntityViaPoints(object, nullptr, point); break;
    case 4041: object->HostData.CurrentGrip = SelectDwgEntityGrip(&object->HostData.GripList, point, 0.0); break;
    case 4042: {
      // The display copy has no grips of its own: it moves the grip in hand
      // of the object it shows.
      DwgEntityGrip* grip = object->HostData.CurrentGrip;
      if (!grip && data->Object) grip = data->Object->HostData.CurrentGrip;
      DwgExternalEntityFunctions* kind = KindOf(object);
      if (!grip || !kind || !kind->MoveGripFunc) break;
      HostInterfaceData& host = object->HostData;
      const uint8_t dragging = host.IsDragging, inJig = host.InJig;
      if (grip->Entity != object) {
        host.IsDragging = 1;
        host.InJig = 1;
      }
      int16_t moved = 0;
      CallEntityHandler<MoveGripHandlerFn>(kind->MoveGripFunc, static_cast<void*>(object), grip, point, &moved);
      host.IsDragging = dragging;
      host.InJig = inJig;
      break;
    }
    case 4052: MoveCorvaldCadEntityViaPoints(object, &data->BasePoint, point); break;
    case 4082: {
      const double angle = valueValid ? value
                                      : std::atan2(point->y - data->BasePoint.y, point->x - data->BasePoint.x);
      RotateCorvaldCadEntity(object, &data->BasePoint, angle);
      break;
    }
    case 5004: case 5012: case 5013: case 5015: case 5022: case 5023: case 5024: case 5025: case 5026:
    case 5027: case 5028: case 5029: case 5035: case 5036:
      if (JunctionStep(object, code, point, 0) == 1 && IsJunctionKind(object)) {
        auto* junction = static_cast<Junction*>(object);
        if (object->HostData.IsDragging || object->HostData.InJig)
          junction->Flags2 |= 4;
        else
          junction->Flags2 &= ~4;
        RecalculateJunction(object, 0);
      }
      break;
    default:
      // The stand's applies answer -1 after some successful changes: the
      // updater's answer does not depend on them.
      if (code >= 6003 && code <= 6017)
        AirportStandProcessSimpleCommand(data, reinterpret_cast<AirportStand*>(object), code, point, 0);
      break;
  }
  return 1;
}

int32_t TidyUpInteractiveObject(InteractiveCommandData* data, CorvaldCadEntity* object) {
  if (object) {
    object->HostData.CurrentGrip = nullptr;
    HideGrips(object);
    ReleaseDwgEntityGripList(&object->HostData.GripList);
  }
  if (data) {
    TidyUpAirportStandCommand(data);
    ReleaseLinePoints(*data);
    data->PickedObject = {};
  }
  return 1;
}

int32_t _impStartInteractiveCommandInHost(DrawingSettings* settings, CorvaldCadEntity* object, int32_t subCommand) {
  // One chain at a time: the record belongs to the chain that runs.
  if (chainRunning) return -1;
  chainRunning = true;
  InteractiveCommandData& data = Data();
  data.Settings = settings;
  NextStep first;
  first.Kind = StepKind::kCommand;
  first.Code = subCommand;
  first.Object = object;
  const int32_t result = RunChain(first);
  chainRunning = false;
  return result;
}

int32_t _impUpdateObjectsUsingStyleInDrawing(DrawingSettings* settings, ReportingStyle* style) {
  if (!settings || !style) return -1;
  for (void* item = settings->Objects.Head; item; item = static_cast<StructHeader*>(item)->Next) {
    auto* object = static_cast<CorvaldCadEntity*>(item);
    if (IsCorvaldCadEntityErased(object, 0) == 1) continue;
    if (object->Header.StructID != style->TypeID) continue;
    const int32_t id = object->HostData.ReportingStyle ? object->HostData.ReportingStyle->ID
                                                      : object->HostData.ReportingStyleID;
    if (id != style->ID) continue;
    OpenCorvaldCadEntityForEdit(object);
    ValidateCorvaldCadEntityLayers(object);
    SaveCorvaldCadEntityToDrawing(object);
  }
  FlushCADGraphics();
  return 1;
}
