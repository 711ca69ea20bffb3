/*
 * Runs the interactive parking row commands as a chain of steps driven by one loop. RunCommand,
 * RunSelect and RunStep do one step and may leave the next in a shared request; when none is left,
 * the chain ends. RunStep drags the row with a jig that is given UpdateParkingRowObjectBeingEdited
 * to apply points, and FinishStep decides what follows. The steps share one command record, whose
 * row must be the one being edited. At the end a row with fewer than two vertices is deleted,
 * another is saved and selected, and the follow points and dialogs are released.
 */
#include "host/krx/KRX_ParkingCommands.h"

#include <cmath>
#include <string>

#include "CorvaldCadEntity.h"
#include "EntityFunctions.h"
#include "GlobalVariables.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Projections.h"
#include "host/krx/KRX_Input.h"
#include "host/krx/KRX_ObjectJig.h"
#include "host/krx/KRX_ObjectOps.h"
#include "host/krx/KRX_ParallelRows.h"
#include "host/krx/KRX_Selection.h"
#include "kovex/kved.h"
#include "lib_geom.h"

namespace {

// Returned together with a request it means that another step follows. Returned without one it
// means that a dialog keeps the command open, and RunChain then leaves the row and the dialogs
// alone.
constexpr int32_t kContinues = 3;
constexpr int32_t kPromptTextChars = 2048;
constexpr int32_t kSelectionTextChars = 500;
// A click this near the last vertex (stored units, times the row's distance
// factor) moves it instead of adding another.
constexpr double kSameVertexDistance = 300000.0;

// The cast works only while a row record starts with the same layout as the entity record. No
// ownership changes hands.
CorvaldCadEntity* AsEntity(ParkingRowDetails* row) { return reinterpret_cast<CorvaldCadEntity*>(row); }

ParkingRowCommandData& Data() { return *GetParkingCommandDataPtr(); }

// The buffer is filled with zeros and cut at the first one, so the string's size matches its text
// and not the buffer.
std::u16string LoadText(int32_t id, int32_t chars) {
  std::u16string text(static_cast<size_t>(chars), u'\0');
  GetString(id, text.data(), chars, nullptr, nullptr, nullptr, nullptr);
  text.resize(std::char_traits<char16_t>::length(text.c_str()));
  return text;
}

ParkingVertexDetails* FirstVertex(const ParkingRowDetails* row) {
  return row ? static_cast<ParkingVertexDetails*>(row->Vertices.Head) : nullptr;
}
ParkingVertexDetails* LastVertex(const ParkingRowDetails* row) {
  return row ? static_cast<ParkingVertexDetails*>(row->Vertices.Tail) : nullptr;
}
ParkingVertexDetails* NextVertex(const ParkingVertexDetails* vertex) {
  return vertex ? static_cast<ParkingVertexDetails*>(vertex->Header.Next) : nullptr;
}
int32_t VertexCount(const ParkingRowDetails* row) {
  int32_t n = 0;
  for (const ParkingVertexDetails* v = FirstVertex(row); v; v = NextVertex(v)) ++n;
  return n;
}

// Works in plan, leaving z out. Callers compare squares with squares and so avoid the root.
double Squared(const sPoint& a, const sPoint& b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// The next step of a command: steps run one after another from one loop.
enum class StepKind { kNone, kCommand, kSelect, kStep };
// Holds its base point by value, since callers pass addresses of locals that are gone when the
// step runs. A selection request carries no row: RunSelect takes it from the command record. The
// second row matters only to command 7004.
struct NextStep {
  StepKind Kind = StepKind::kNone;
  int32_t Code = 0;
  int32_t Prompt = 0, Error = 0, Curved = 0;
  bool HasBase = false;
  sPoint Base{};
  ParkingRowDetails* Row = nullptr;
  ParkingRowDetails* Other = nullptr;
};

// One slot, not a queue: a later request replaces an earlier one. RunChain clears it before
// running a step, so what it finds afterwards was asked for by that step.
NextStep pending;
bool commandRunning = false;

void RequestCommand(ParkingRowDetails* row, int32_t code) {
  pending = {};
  pending.Kind = StepKind::kCommand;
  pending.Code = code;
  pending.Row = row;
}
void RequestSelect(int32_t code, int32_t prompt, int32_t error, int32_t curved) {
  pending = {};
  pending.Kind = StepKind::kSelect;
  pending.Code = code;
  pending.Prompt = prompt;
  pending.Error = error;
  pending.Curved = curved;
}
void RequestStep(int32_t code, int32_t prompt, const sPoint* base, ParkingRowDetails* row) {
  // The slot is cleared before the base point is read, so the base must not point into the slot
  // itself.
  pending = {};
  pending.Kind = StepKind::kStep;
  pending.Code = code;
  pending.Prompt = prompt;
  pending.HasBase = base != nullptr;
  if (base) pending.Base = *base;
  pending.Row = row;
}

// Deletes the command's row and forgets it, so that nothing tidies or saves
// a freed row.
void DeleteCommandRow(ParkingRowCommandData& data) {
  if (!data.Row) return;
  CorvaldCadEntity* entity = AsEntity(data.Row);
  // The record's pointers are cleared before the deletion, so the end of the chain finds no row to
  // save or tidy. The source pointer goes too if it names the same row.
  if (data.SourceRow == data.Row) data.SourceRow = nullptr;
  data.Row = nullptr;
  entity->HostData.CurrentGrip = nullptr;
  ReleaseDwgEntityGripList(&entity->HostData.GripList);
  DeleteCorvaldCadEntity(&entity);
}

// Saves a row that stands (two vertices or more) and makes it the pick set.
void SaveAndSelect(ParkingRowDetails* row) {
  SaveParkingRowToDrawing(row);
  MakeCurrentSelectionSetEqualCorvaldCadEntity(AsEntity(row));
}

void ClearGrips(ParkingRowDetails* row) {
  CorvaldCadEntity* entity = AsEntity(row);
  // The current grip points into the grip list, so it is cleared before the list is released.
  entity->HostData.CurrentGrip = nullptr;
  ReleaseDwgEntityGripList(&entity->HostData.GripList);
}

void AddVertexGrips(ParkingRowDetails* row) {
  CorvaldCadEntity* entity = AsEntity(row);
  entity->HostData.GripEditActive = 1;
  ClearGrips(row);
  // Grips are numbered from 1 in vertex order, and that number is what the island dialogs receive.
  int32_t k = 0;
  for (ParkingVertexDetails* v = FirstVertex(row); v; v = NextVertex(v))
    NewDwgEntityGrip(&entity->HostData.GripList, row, 0, ++k, &v->Point, 0, nullptr);
}

// False means that the row has no bays, in which case its present grips are left as they are and
// RunStep ends with a message.
bool AddBayGrips(ParkingRowDetails* row) {
  if (!row->Bays.Head) return false;
  CorvaldCadEntity* entity = AsEntity(row);
  entity->HostData.GripEditActive = 1;
  ClearGrips(row);
  int32_t k = 0;
  for (auto* bay = static_cast<ParkingBayDetails*>(row->Bays.Head); bay;
       bay = static_cast<ParkingBayDetails*>(bay->Header.Next)) {
    sPoint start0{}, end0{}, start1{}, end1{};
    GetBaySidePoints(row, bay, 0, 0.0, 1, 0.0, &start0, 0.0, &end0);
    GetBaySidePoints(row, bay, 1, 0.0, 1, 0.0, &start1, 0.0, &end1);
    // The bay's centre is halfway between two opposite corners: (0, 0) and (5, 10) give (2.5, 5).
    const sPoint centre{(start0.x + end1.x) / 2, (start0.y + end1.y) / 2, 0};
    NewDwgEntityGrip(&entity->HostData.GripList, row, 0, ++k, &centre, 0, nullptr);
  }
  return true;
}

// The end of a new row: a row of fewer than two vertices goes; else the
// user chooses the sides that carry bays, unless the row decides itself.
int32_t EndOfNewRow(ParkingRowCommandData& data) {
  ParkingRowDetails* row = data.Row;
  if (!row) return 1;
  // Enter before the second point lands here, so an unfinished row does not stay in the drawing.
  if (VertexCount(row) < 2) {
    DeleteCommandRow(data);
    return 1;
  }
  // The interlock mode may have been changed from 2 to 0 by the polyline offset, in which case the
  // question is asked after all.
  if (row->BothSidesForced == 0 && row->BayInterlockMode != 2 && row->BayInterlockMode != 3) {
    RequestStep(7023, 159, nullptr, row);
    return kContinues;
  }
  return 1;
}

// The access road between the command's two follow points: shown while the
// road cut runs, then taken away again.
int32_t AccessRoad(ParkingRowCommandData& data) {
  // Steps 7029 and 7030 add one point each, so the head is where the road starts and the tail
  // where it ends.
  auto* first = static_cast<FollowPts*>(data.FollowPoints.Head);
  auto* last = static_cast<FollowPts*>(data.FollowPoints.Tail);
  if (!first || !last) return 0;
  KvGePoint3d from{}, to{};
  kvdbWcs2Ucs({first->Point.x, first->Point.y, first->Point.z}, from, false);
  kvdbWcs2Ucs({last->Point.x, last->Point.y, last->Point.z}, to, false);
  kvedGrDraw(from, to, -1, 0);
  FlushCADGraphics();
  const int32_t result = InsertParkingRoadCut(data.Settings, first);
  // Drawing the same line a second time takes it away again, so both calls must have the same ends
  // and colour.
  kvedGrDraw(from, to, -1, 0);
  FlushCADGraphics();
  return result;
}

DwgEntityGrip* SelectedGrip(const ParkingRowDetails* row) {
  return row ? reinterpret_cast<const CorvaldCadEntity*>(row)->HostData.CurrentGrip : nullptr;
}

// The island (7031) or bay (7033) dialog, modal, for the grip in hand.
int32_t EditPickedItem(ParkingRowCommandData& data, bool island) {
  ParkingRowDetails* row = data.Row;
  DwgEntityGrip* grip = SelectedGrip(row);
  if (!grip) return 0;
  int32_t again = 0;
  const int32_t shown = island ? ShowParkingIslandPropertiesDialog(1, row, grip->Number, &again)
                               : ShowParkingBayPropertiesDialog(1, row, grip->Number, &again);
  // Another result than 1 ends the command with that result and without saving.
  if (shown != 1) return shown;
  RecalcParkingRow(row);
  SaveParkingRowToDrawing(row);
  // The dialog's answer chooses between going on with the picking step (7032 or 7034) and
  // returning to browsing (7031 or 7033).
  if (island)
    RequestStep(again ? 7032 : 7031, again ? 150 : 168, nullptr, row);
  else
    RequestStep(again ? 7034 : 7033, again ? 148 : 149, nullptr, row);
  return kContinues;
}

// Turns the outcome of a step into the next request or the command's result. An accepted point
// usually leads on, while Enter (neither cancelled nor picked) commonly ends the command. A return
// other than kContinues has no request behind it, so the chain stops there.
int32_t FinishStep(int32_t cancelled, int32_t picked, const sPoint* point) {
  ParkingRowCommandData& data = Data();
  const int32_t step = data.Step;
  ParkingRowDetails* row = data.Row;
  // The island and bay steps work on a grip in hand. Without one they end the command, even when a
  // point was accepted.
  if (step >= 7031 && step <= 7034 && !SelectedGrip(row)) return 0;
  if (cancelled) {
    // A cancelled copy placement takes the copy away.
    if (step == 4011) DeleteCommandRow(data);
    return 0;
  }
  switch (step) {
    case 4011:
      if (picked) return 1;
      DeleteCommandRow(data);
      return 0;
    case 4041:
      // Picking a grip (4041) and placing it (4042) alternate until the user cancels or presses
      // Enter at the pick.
      if (!picked) return 0;
      RequestStep(4042, 152, nullptr, row);
      return kContinues;
    case 4042: RequestStep(4041, 153, nullptr, row); return kContinues;
    case 4051:
      if (!picked) return 0;
      // The first point becomes the base of the second step, from which the move is measured;
      // rotation does the same with 4081 and 4082.
      RequestStep(4052, 156, point, row);
      return kContinues;
    case 4081:
      if (!picked) return 0;
      RequestStep(4082, 157, point, row);
      return kContinues;
    case 4052: case 4082: case 7023: case 7026: case 7028: return 1;
    case 7020:
    case 7021:
      // Each accepted point asks for one more, with itself as the base. Enter ends the row.
      if (picked) {
        RequestStep(7021, 158, point, row);
        return kContinues;
      }
      return EndOfNewRow(data);
    case 7022:
      // Enter takes the closest position: beside a source row, CalcOffsetRowPoints turns the zero
      // into the least distance on the side of the last offset.
      if (!picked) CalcOffsetRowPoints(&data, row, data.SourceRow, 0.0);
      return EndOfNewRow(data);
    case 7025:
      if (!picked) return 0;
      RequestStep(7026, 154, point, row);
      return kContinues;
    case 7027:
      if (!picked) return 0;
      RequestStep(7028, 155, point, row);
      return kContinues;
    case 7029:
      if (!picked) return 0;
      if (!AppendFollowPoint(&data.FollowPoints, *point, 0.0)) return -1;
      // No row is passed on, because the two road points are plain picks and not drags of a row.
      RequestStep(7030, 147, point, nullptr);
      return kContinues;
    case 7030:
      if (!picked) return 0;
      if (!AppendFollowPoint(&data.FollowPoints, *point, 0.0)) return -1;
      return AccessRoad(data);
    case 7031:
      if (!picked) return 0;
      return EditPickedItem(data, true);
    case 7033:
      if (!picked) return 0;
      return EditPickedItem(data, false);
    case 7032:
      RequestStep(picked ? 7032 : 7031, picked ? 150 : 168, nullptr, row);
      return kContinues;
    case 7034:
      RequestStep(picked ? 7034 : 7033, picked ? 148 : 149, nullptr, row);
      return kContinues;
    default: return 1;
  }
}

// One step: the row's state for the step, then a plain point or a drag.
int32_t RunStep(const NextStep& next) {
  ParkingRowCommandData& data = Data();
  const int32_t step = next.Code;
  ParkingRowDetails* row = next.Row;
  // Set before the drag starts, because the jig's callback looks here to learn which step it
  // serves.
  data.Step = step;
  data.Row = row;
  data.BasePoint = next.HasBase ? next.Base : sPoint{};
  const std::u16string prompt = LoadText(next.Prompt, kPromptTextChars);
  if (row) {
    CorvaldCadEntity* entity = AsEntity(row);
    // The marks of the step before are cleared first, so a preview or grip mode lasts only if this
    // step sets it again.
    entity->HostData.GripEditActive = 0;
    row->OffsetPreviewMode = 0;
    row->CreatePreviewMode = 0;
    switch (step) {
      case 7025: case 7027: row->CreatePreviewMode = 1; break;
      case 7023: row->OffsetPreviewMode = 1; break;
      case 7031:
      case 7032:
        AddVertexGrips(row);
        if (step == 7031) ShowParkingIslandPropertiesDialog(0, row, 0, nullptr);
        break;
      case 7033:
      case 7034:
        if (!AddBayGrips(row)) {
          DisplayCADMsg(142);
          return 0;
        }
        if (step == 7033) ShowParkingBayPropertiesDialog(0, row, 0, nullptr);
        break;
      case 4041:
        entity->HostData.GripEditActive = 1;
        ClearGrips(row);
        DefineParkingRowGrips(row, &entity->HostData.GripList);
        break;
      default: break;
    }
  }
  sPoint point{};
  if (step == 4051 || step == 4081 || step == 7029 || step == 7030) {
    // Only the second road point has an earlier point to be drawn from.
    const sPoint* base = step == 7030 ? &data.BasePoint : nullptr;
    if (UserSelectPoint(nullptr, prompt.c_str(), nullptr, &point, base) == 1) return FinishStep(0, 1, &point);
    return FinishStep(1, 0, nullptr);
  }
  KvDbEntity* object = nullptr;
  const KvDbObjectId id = HostObjectIdOf(AsEntity(row));
  if (!row || id.isNull() || kvdbOpenObject(object, id, Kv::kForRead) != Kv::eOk) object = nullptr;
  // A row can carry an object identifier copied from another row. The object must show this very
  // row, or the drag would work on the wrong one.
  if (object && CoreRecordOfEntity(object) != AsEntity(row)) {
    object->close();
    object = nullptr;
  }
  // A row whose host object cannot be opened cannot be edited: the command
  // ends as failed, not as if the user had pressed Enter.
  if (!object) return -1;
  int32_t accepted = 0;
  const int32_t dragged =
      StartSwpaCorvaldGeneralJig(&data, UpdateParkingRowObjectBeingEdited, object, 1, prompt.c_str(), nullptr,
                                 nullptr, next.HasBase ? &next.Base : nullptr, &accepted, &point);
  // Closed before the save, which opens the row's host object itself.
  object->close();
  if (data.Row) SaveParkingRowToDrawing(data.Row);
  FlushCADGraphics();
  // A drag that did not return 1 counts as cancelled; an accepted count of zero without that is
  // Enter.
  return FinishStep(dragged != 1, accepted, &point);
}

int32_t RunSelect(const NextStep& next) {
  ParkingRowCommandData& data = Data();
  // Lets the message about a line that is too short appear once more for the new selection.
  data.TooShortShown = 0;
  sPoint picked{};
  switch (next.Code) {
    case 7004: {
      // The user may pick a row or a line. A line fills the follow points directly and leaves no
      // source row, while a row has its vertices copied into them.
      data.SourceRow = nullptr;
      ParkingRowDetails* source = nullptr;
      SelectObjectOutputs outputs;
      outputs.FollowPoints = &data.FollowPoints;
      outputs.PickedPoint = &picked;
      outputs.PickedRow = &source;
      if (UserSelectObject(0, 0, nullptr, next.Prompt, next.Error, next.Curved, nullptr, outputs) != 1) return 1;
      if (!data.FollowPoints.Head && source)
        CopySelectedRowValuesForParallelParkingRow(&data, data.Row, source, nullptr);
      // An offset needs at least one segment. With fewer than two points the chain ends here, and
      // RunChain deletes the command's row if it still lacks two vertices.
      if (CountFollowPoints(&data.FollowPoints) >= 2) {
        const sPoint base = static_cast<FollowPts*>(data.FollowPoints.Head)->Point;
        RequestStep(7022, 160, &base, data.Row);
        return kContinues;
      }
      return 1;
    }
    case 7006: {
      SelectObjectOutputs outputs;
      outputs.FollowPoints = &data.FollowPoints;
      outputs.PickedPoint = &picked;
      if (UserSelectObject(0, 0, nullptr, next.Prompt, next.Error, next.Curved, AsEntity(data.Row), outputs) == 1 &&
          CountFollowPoints(&data.FollowPoints) >= 2)
        InsertParkingRoadCut(data.Settings, static_cast<FollowPts*>(data.FollowPoints.Head));
      return 1;
    }
    default: break;
  }
  const std::u16string prompt = LoadText(next.Prompt, kSelectionTextChars);
  const std::u16string error = LoadText(next.Error, kSelectionTextChars);
  CorvaldCadEntity* chosen = nullptr;
  if (UserSelectCorvaldCadEntity(kStructIdParkingRowDetails, prompt.c_str(), error.c_str(), &chosen, &picked) != 1)
    return 1;
  auto* other = reinterpret_cast<ParkingRowDetails*>(chosen);
  // 7035 is the second half of command 7012: the row chosen here is joined to the one already in
  // the command record.
  if (next.Code == 7035) {
    JoinParkingRows(data.Row, other);
    return 1;
  }
  // The same command starts over, this time with a row, and so gets past the test that led to this
  // selection.
  RequestCommand(other, next.Code);
  return kContinues;
}

// Commands not listed here ask with the general prompt, 173.
constexpr struct {
  int32_t SubCommand, Prompt;
} kSelectPrompts[] = {{4050, 177}, {4010, 176}, {4020, 174}, {4030, 175}, {4080, 178}, {7012, 200}};

int32_t RunCommand(const NextStep& next) {
  ParkingRowCommandData& data = Data();
  ParkingRowDetails* row = next.Row;
  const int32_t sub = next.Code;
  // 1.
  DropCurrentSelectionSet(0);
  // A row edited before (another row asked for from its dialog) is kept.
  if (data.Row && data.Row != row && VertexCount(data.Row) >= 2) SaveAndSelect(data.Row);
  data.Row = row;
  // 2.
  if (sub == 7005 || sub == 7006) {
    // Road cuts need a row in the drawing but not one chosen beforehand, so these two commands are
    // settled before the test for a missing row.
    if (CorvaldCadEntityExistsInDrawing(data.Settings, kStructIdParkingRowDetails) != 1) {
      DisplayCADMsg(169);
      return 0;
    }
    if (sub == 7006)
      RequestSelect(7006, 170, 145, 170);
    else
      RequestStep(7029, 161, nullptr, nullptr);
    return kContinues;
  }
  // 3.
  if (!row) {
    if (CorvaldCadEntityExistsInDrawing(data.Settings, kStructIdParkingRowDetails) != 1) {
      DisplayCADMsg(169);
      return 0;
    }
    int32_t prompt = 173;
    for (const auto& entry : kSelectPrompts)
      if (entry.SubCommand == sub) prompt = entry.Prompt;
    RequestSelect(sub, prompt, 146, 0);
    return kContinues;
  }
  // 4.
  InsertCorvaldCadEntityIntoDwgOrSaveUndoData(AsEntity(row));
  switch (sub) {
    case 4010: {
      CorvaldCadEntity* copy = nullptr;
      if (CopyCorvaldCadEntity(&copy, AsEntity(row), 1) != 1 || !copy) return -1;
      // The copy becomes the command's row, so the placement drags it and a cancel removes it
      // while the original stays as it was.
      data.Row = reinterpret_cast<ParkingRowDetails*>(copy);
      RequestStep(4011, 167, nullptr, data.Row);
      return kContinues;
    }
    case 4020:
    case 4030: {
      CorvaldCadEntity* entity = AsEntity(row);
      // The row is gone after either call, so the record forgets it first. RunChain would
      // otherwise count the vertices of a freed row.
      data.Row = nullptr;
      data.SourceRow = nullptr;
      return sub == 4020 ? DeleteCorvaldCadEntity(&entity) : ExplodeCorvaldCadEntity(&entity);
    }
    case 4040: RequestStep(4041, 153, nullptr, row); return kContinues;
    case 4050: RequestStep(4051, 163, nullptr, row); return kContinues;
    case 4080: RequestStep(4081, 164, nullptr, row); return kContinues;
    case 7003: RequestStep(7020, 162, nullptr, row); return kContinues;
    case 7004:
      // With the second row given by the caller, the selection is skipped and the offset step
      // starts at once.
      if (next.Other) {
        CopySelectedRowValuesForParallelParkingRow(&data, row, next.Other, nullptr);
        const auto* first = static_cast<FollowPts*>(data.FollowPoints.Head);
        const sPoint base = first ? first->Point : sPoint{};
        RequestStep(7022, 160, &base, row);
      } else {
        RequestSelect(7004, 171, 144, 0);
      }
      return kContinues;
    case 7007: {
      int32_t another = 0;
      const int32_t shown = ShowParkingRowPropertiesDialog(1, row, &another);
      // Nothing is requested here, so RunChain stops and leaves the open dialog and the row
      // untouched.
      if (shown == kContinues) return shown;
      // The row chosen next runs through RunCommand again, which saves the present row before it
      // switches.
      if (another) {
        RequestSelect(7007, 172, 146, 0);
        return kContinues;
      }
      return shown;
    }
    case 7008: RequestStep(7033, 149, nullptr, row); return kContinues;
    case 7009: RequestStep(7031, 168, nullptr, row); return kContinues;
    case 7010: RequestStep(7025, 165, nullptr, row); return kContinues;
    case 7011: RequestStep(7027, 166, nullptr, row); return kContinues;
    case 7012: RequestSelect(7035, 201, 146, 0); return kContinues;
    default: return -1;
  }
}

// Chains are bounded: a user picks one point at a time, so this many steps
// is far beyond any real edit.
constexpr int32_t kMaxChainSteps = 100000;

int32_t RunChain(NextStep next) {
  ParkingRowCommandData& data = Data();
  int32_t result = -1;
  for (int32_t n = 0; n < kMaxChainSteps; ++n) {
    pending = {};
    switch (next.Kind) {
      case StepKind::kCommand: result = RunCommand(next); break;
      case StepKind::kSelect: result = RunSelect(next); break;
      case StepKind::kStep: result = RunStep(next); break;
      case StepKind::kNone: break;
    }
    if (pending.Kind == StepKind::kNone) break;
    // Copied out of the slot, which is cleared at the top of the next round.
    next = pending;
  }
  pending = {};
  // A dialog that keeps the command open: nothing is saved or tidied.
  if (result == kContinues) return result;
  if (data.Row) {
    if (VertexCount(data.Row) < 2)
      DeleteCommandRow(data);
    else
      SaveAndSelect(data.Row);
  }
  // Comes after the save, since it clears the row's grips and closes the dialogs. The row may be
  // null by now, and then only the follow points and dialogs are released.
  TidyUpParking(&data, data.Row);
  data.Row = nullptr;
  data.SourceRow = nullptr;
  return result;
}

bool Within(const sPoint& a, const sPoint& b, double distance) { return Squared(a, b) <= distance * distance; }

// The side choice: near the row line both sides carry bays, farther away
// the side the cursor is on.
void ChooseSides(ParkingRowDetails* row, const sPoint& p) {
  ParkingVertexDetails* first = FirstVertex(row);
  ParkingVertexDetails* last = LastVertex(row);
  if (!first || first == last) return;
  UpdateParkingRowPropertiesDialog(0, row);
  ParkingVertexDetails* nearest = first;
  double best = Squared(p, first->Point);
  // The ends give a starting distance for a cursor beside no segment. A segment is named by its
  // first vertex, so the last vertex is represented by the one before it.
  if (const double toLast = Squared(p, last->Point); toLast < best) {
    best = toLast;
    nearest = static_cast<ParkingVertexDetails*>(last->Header.Previous);
  }
  for (ParkingVertexDetails* v = first; NextVertex(v); v = NextVertex(v)) {
    const ParkingVertexDetails* n = NextVertex(v);
    // Starts at the best so far, so an arc onto which the cursor does not project cannot win the
    // comparison below.
    double d = best;
    if (v->Bulge == 0.0) {
      d = DistanceToLine2DSQRD(&v->Point, &n->Point, 1, &p);
    } else {
      double arc = 0;
      if (ProjectedPointOntoArcDistance(&v->Point, &n->Point, v->Bulge, &p, nullptr, &arc, true)) d = arc;
    }
    if (d < best) {
      best = d;
      nearest = v;
    }
  }
  double reach = 0;
  for (int32_t side = 0; side < 2; ++side) {
    double footpath = 0, depth = 0, aisle = 0;
    GetParkingRowSideValues(row, side, &footpath, &depth, &aisle);
    reach = std::max(reach, footpath + depth);
  }
  // Near means within half the deeper side, compared as squares. A footpath of 2 and a depth of 5
  // make 7, so both sides carry bays within 3.5 of the row line.
  if (best < (reach / 2) * (reach / 2)) {
    row->Sides[0].Enabled = 1;
    row->Sides[1].Enabled = 1;
  } else {
    const ParkingVertexDetails* n = NextVertex(nearest);
    bool left = false;
    if (n) {
      // Left of the segment's direction is side 0, the same rule the parallel rows use.
      left = nearest->Bulge == 0.0 ? PointOnLeftOfLine(&nearest->Point, &n->Point, &p) != 0
                                   : PointSideOfBulgeArc(&nearest->Point, &n->Point, nearest->Bulge, &p) == 1;
    }
    row->Sides[0].Enabled = left ? 1 : 0;
    row->Sides[1].Enabled = left ? 0 : 1;
  }
  UpdateParkingRowPropertiesDialog(2, row);
  RecalcParkingRow(row);
}

// A new vertex at the end of the row nearer the base point: before the
// first only when strictly nearer to it, else after the last.
void AddVertexAtEnd(ParkingRowDetails* row, const sPoint& base, const sPoint& p) {
  ParkingVertexDetails* first = FirstVertex(row);
  ParkingVertexDetails* last = LastVertex(row);
  // A tie, or a row with a single vertex, puts the new vertex at the end.
  const bool atStart = first && last && first != last && Squared(base, first->Point) < Squared(base, last->Point);
  ParkingVertexDetails* made = CreateParkingVertexDetails(row);
  if (!made) return;
  made->Point = p;
  if (atStart && row->Vertices.Head != made) {
    // Taken from the end and put in front of the first vertex.
    auto* before = static_cast<ParkingVertexDetails*>(made->Header.Previous);
    // The new vertex was appended at the tail, so the list is first closed behind its predecessor
    // and then opened at the head: A, B, new becomes new, A, B. Both link directions and both list
    // ends have to be changed together.
    if (before) before->Header.Next = nullptr;
    row->Vertices.Tail = before;
    made->Header.Previous = nullptr;
    made->Header.Next = row->Vertices.Head;
    static_cast<ParkingVertexDetails*>(row->Vertices.Head)->Header.Previous = made;
    row->Vertices.Head = made;
  }
}

}  // namespace

ParkingRowCommandData* GetParkingCommandDataPtr() {
  // One record for the whole program, zeroed at first use and kept between commands, which is why
  // each command sets or clears the fields it depends on.
  static ParkingRowCommandData data{};
  return &data;
}

int32_t _impStartInteractiveParkingRowCommandInHost(DrawingSettings* settings, ParkingRowDetails* row,
                                                    int32_t subCommand, ParkingRowDetails* otherRow) {
  // One command at a time: the record belongs to the command that runs.
  if (commandRunning) return -1;
  // The pending request and the command record exist once, so a command started from inside
  // another would overwrite the outer one's state. No return lies between here and the reset.
  commandRunning = true;
  ParkingRowCommandData& data = Data();
  data.Settings = settings;
  data.Row = nullptr;
  NextStep first;
  first.Kind = StepKind::kCommand;
  first.Code = subCommand;
  first.Row = row;
  first.Other = otherRow;
  const int32_t result = RunChain(first);
  commandRunning = false;
  return result;
}

// Applies one point of a drag to the row according to the current step. The row passed in may be a
// display copy and not the command's own, so changes go to the parameter. A typed value replaces
// the cursor in the rotation and offset steps.
int32_t UpdateParkingRowObjectBeingEdited(void* dataIn, void* rowIn, int32_t, const sPoint* point,
                                          int32_t valueValid, double value) {
  auto* data = static_cast<ParkingRowCommandData*>(dataIn);
  // The two road points have no row, so they are accepted before the null test that would turn
  // them down.
  if (data && (data->Step == 7029 || data->Step == 7030)) return 1;
  auto* row = static_cast<ParkingRowDetails*>(rowIn);
  if (!row || !data || !point) return -1;
  CorvaldCadEntity* entity = AsEntity(row);
  const sPoint& p = *point;
  switch (data->Step) {
    case 4011:
      if (ParkingVertexDetails* first = FirstVertex(row)) {
        // Copied, because the move changes the vertex it is read from. The first vertex lands on
        // the cursor: from (2, 1) to (10, 5) the row shifts by (8, 4).
        const sPoint from = first->Point;
        MoveCorvaldCadEntityViaPoints(entity, &from, &p);
      }
      break;
    case 4041: entity->HostData.CurrentGrip = SelectDwgEntityGrip(&entity->HostData.GripList, &p, 0.0); break;
    case 4042: {
      // A display copy moves the grip in hand of the row it shows.
      DwgEntityGrip* grip = entity->HostData.CurrentGrip;
      if (!grip && data->Row) grip = SelectedGrip(data->Row);
      if (grip) MoveParkingRowGrip(row, grip, &p);
      break;
    }
    case 4052: MoveCorvaldCadEntityViaPoints(entity, &data->BasePoint, &p); break;
    case 4082: {
      // Without a typed angle, the direction from the base to the cursor is used: a cursor
      // straight above the base gives pi/2.
      const double angle = valueValid ? value : std::atan2(p.y - data->BasePoint.y, p.x - data->BasePoint.x);
      RotateCorvaldCadEntity(entity, &data->BasePoint, angle);
      break;
    }
    case 7020:
      if (ParkingVertexDetails* made = CreateParkingVertexDetails(row)) made->Point = p;
      UpdateParkingRowPropertiesDialog(0, row);
      RecalcParkingRow(row);
      break;
    case 7021: {
      const double factor = CorvaldCadEntity::LengthScale(entity);
      ParkingVertexDetails* last = LastVertex(row);
      // A repeated click near the last vertex corrects it and adds no tiny segment. With a factor
      // of 0.000001 the reach is 0.3 drawing units.
      if (last && Within(last->Point, p, kSameVertexDistance * factor))
        last->Point = p;
      else if (ParkingVertexDetails* made = CreateParkingVertexDetails(row))
        made->Point = p;
      UpdateParkingRowPropertiesDialog(0, row);
      RecalcParkingRow(row);
      break;
    }
    case 7022: return OffsetRowFromCursor(data, row, p, valueValid, value);
    case 7023: ChooseSides(row, p); break;
    case 7025:
    // The row's geometry stays as it is; the point serves the preview mode that RunStep switched
    // on for these steps.
    case 7027: row->PreviewPoint = p; break;
    case 7026:
      if (ExtendParkingRow(row, &data->BasePoint, &p) == 1) RecalcParkingRow(row);
      break;
    case 7028:
      AddVertexAtEnd(row, data->BasePoint, p);
      RecalcParkingRow(row);
      break;
    case 7031:
    case 7033:
    case 7032:
    case 7034: {
      entity->HostData.CurrentGrip = SelectDwgEntityGrip(&entity->HostData.GripList, &p, 0.0);
      const DwgEntityGrip* grip = entity->HostData.CurrentGrip;
      if (!grip) break;
      const bool island = data->Step == 7031 || data->Step == 7032;
      // 7031 and 7033 show the item under the cursor, while 7032 and 7034 apply changes, so only
      // the latter pair need a recalculation.
      const bool browsing = data->Step == 7031 || data->Step == 7033;
      if (island)
        UpdateParkingIslandPropertiesDialog(browsing ? 1 : 0, row, grip->Number);
      else
        UpdateParkingBayPropertiesDialog(browsing ? 1 : 0, row, grip->Number);
      if (!browsing) RecalcParkingRow(row);
      break;
    }
    default: break;
  }
  return 1;
}

int32_t TidyUpParking(ParkingRowCommandData* data, ParkingRowDetails* row) {
  if (row) {
    CorvaldCadEntity* entity = AsEntity(row);
    entity->HostData.GripEditActive = 0;
    ClearGrips(row);
    row->CreatePreviewMode = 0;
    row->OffsetPreviewMode = 0;
    // The erased test comes first, and only the command's own row is deleted, so a row passed in
    // from elsewhere keeps its place however few vertices it has.
    if (IsCorvaldCadEntityErased(entity, 0) != 1 && VertexCount(row) < 2 && data && data->Row == row)
      DeleteCommandRow(*data);
  }
  // The follow points are appended to and not replaced, so points left here would be added to the
  // next command's line.
  if (data) ReleaseFollowPoints(&data->FollowPoints);
  KillParkingRowPropertiesDialog();
  KillParkingBayPropertiesDialog();
  KillParkingIslandPropertiesDialog();
  return 1;
}

int32_t _impSaveParkingRowToDrawing(ParkingRowDetails* row) {
  if (!row) return -1;
  CorvaldCadEntity* entity = AsEntity(row);
  // A row copied from another can carry that row's object identifier: it
  // names an object that shows another row, and the copy gets one of its
  // own instead of overwriting that one.
  if (const KvDbObjectId named = HostObjectIdOf(entity); !named.isNull()) {
    KvDbObject* shown = nullptr;
    if (kvdbOpenObject(shown, named, Kv::kForRead) == Kv::eOk) {
      const bool other = CoreRecordOfEntity(shown) != entity;
      shown->close();
      // With the identifier cleared, the save below no longer points at the other row's object.
      if (other) entity->HostData.OwningEntityId = CADObjectIdentifier{};
    }
  }
  SaveCorvaldCadEntityToDrawing(entity);
  // The row must now be shown by a host object that opens: a row that could
  // not be written is reported as such.
  const KvDbObjectId id = HostObjectIdOf(entity);
  KvDbObject* object = nullptr;
  if (id.isNull() || kvdbOpenObject(object, id, Kv::kForRead) != Kv::eOk) return -1;
  object->close();
  WriteDrawingSettingsToDrawing(entity->HostData.DrawingSettings);
  return 1;
}

int32_t CopyParkingRow(ParkingRowDetails** copy, ParkingRowDetails* row, int32_t renumber) {
  if (!copy || !row) return -1;
  *copy = nullptr;
  CorvaldCadEntity* made = nullptr;
  // A row without a host object cannot be copied. The caller's pointer is already null by now, so
  // a failure leaves no stale row in it.
  if (HostObjectIdOf(AsEntity(row)).isNull()) return -1;
  if (CopyCorvaldCadEntity(&made, AsEntity(row), renumber) != 1 || !made) return -1;
  // The kind is checked before the cast below; a copy of another kind is deleted here, since the
  // caller will not receive it.
  if (made->Header.StructID != kStructIdParkingRowDetails) {
    DeleteCorvaldCadEntity(&made);
    return -1;
  }
  *copy = reinterpret_cast<ParkingRowDetails*>(made);
  return 1;
}
