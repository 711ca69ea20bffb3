// The host's own commands: erasing, moving, turning, scaling, exploding,
// listing and selecting entities, moving a grip, undo and redo, regenerating
// the display and setting host variables.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "editor.h"
#include "entitydraw.h"
#include "internal.h"
#include "kovex/display.h"
#include "platform/text.h"

namespace kovex {

namespace {

std::u16string Number(int64_t value) { return platform::Utf8ToUtf16(std::to_string(value)); }

// How an entity is named in messages: its class and handle.
std::u16string Named(const KvDbEntity& entity) {
  const KvRxClass* descriptor = entity.isA();
  return (descriptor ? descriptor->name() : std::u16string(u"?")) + u" " + HexHandle(entity.objectId().handle);
}

// The entities to work on: the pick-first set when it holds any (it is
// used up), else those the user selects. False when there are none.
bool Selected(std::vector<KvDbObjectId>* ids) {
  *ids = LiveEntities(PickFirstSet());
  PickFirstSet().clear();
  if (!ids->empty()) return true;
  kv_name set;
  if (kvedSSGet(u"Select objects: ", set) != kKvNormal) return false;
  int32_t length = 0;
  kvedSSLength(set, length);
  for (int32_t i = 0; i < length; ++i) {
    kv_name member;
    KvDbObjectId id;
    if (kvedSSName(set, i, member) == kKvNormal && kvdbGetObjectId(id, member) == Kv::eOk) ids->push_back(id);
  }
  kvedSSFree(set);
  return !ids->empty();
}

// Applies a transform to each entity; one that refuses keeps its place.
void TransformAll(const std::vector<KvDbObjectId>& ids, const KvGeMatrix3d& transform) {
  for (const KvDbObjectId& id : ids) {
    KvDbEntity* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForWrite) != Kv::eOk) continue;
    const Kv::ErrorStatus status = entity->transformBy(transform);
    if (status == Kv::eOk) {
      entity->recordGraphicsModified();
    } else {
      kvutPrintf(Named(*entity) + u" refused (" + Number(status) + u").\n");
    }
    entity->close();
  }
}

// A base point in the UCS; false when none was given.
bool BasePoint(KvGePoint3d* ucs) { return kvedGetPoint(nullptr, u"Specify base point: ", *ucs) == kKvNormal; }

// A whole number of at least 1 (Enter: 1); false when cancelled or none.
bool Count(const std::u16string& prompt, int64_t* count) {
  ScriptQueue::Line line;
  if (!ReadAnswer(prompt, u"a number", false, nullptr, &line)) {
    CancelAnswer();
    return false;
  }
  const std::u16string text = Trimmed(line.text);
  if (IsCancelText(text)) {
    CancelAnswer();
    return false;
  }
  *count = 1;
  if (text.empty()) return true;
  if (!ParseInteger(text, count) || *count < 1) {
    WrongAnswer(line, u"a number of at least 1");
    return false;
  }
  return true;
}

void Erase() {
  std::vector<KvDbObjectId> ids;
  if (!Selected(&ids)) return;
  for (const KvDbObjectId& id : ids) {
    KvDbEntity* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForWrite) != Kv::eOk) continue;
    if (const Kv::ErrorStatus status = entity->erase(); status != Kv::eOk)
      kvutPrintf(Named(*entity) + u" refused to be erased (" + Number(status) + u").\n");
    entity->recordGraphicsModified();
    entity->close();
  }
}

void Move() {
  std::vector<KvDbObjectId> ids;
  KvGePoint3d base, second;
  if (!Selected(&ids) || !BasePoint(&base)) return;
  if (kvedGetPoint(&base, u"Specify second point: ", second) != kKvNormal) return;
  TransformAll(ids, KvGeMatrix3d::translation(UcsToWorld(second) - UcsToWorld(base)));
}

void Rotate() {
  std::vector<KvDbObjectId> ids;
  KvGePoint3d base;
  double angle = 0;
  if (!Selected(&ids) || !BasePoint(&base)) return;
  if (kvedGetAngle(&base, u"Specify rotation angle: ", angle) != kKvNormal) return;
  TransformAll(ids, KvGeMatrix3d::rotation(angle, UcsToWorld(KvGeVector3d{0, 0, 1}), UcsToWorld(base)));
}

void Scale() {
  std::vector<KvDbObjectId> ids;
  KvGePoint3d base;
  double factor = 0;
  if (!Selected(&ids) || !BasePoint(&base)) return;
  if (kvedGetDist(&base, u"Specify scale factor: ", factor) != kKvNormal) return;
  if (!(factor > 0)) {
    kvutPrintf(u"The scale factor must be greater than 0.\n");
    return;
  }
  TransformAll(ids, KvGeMatrix3d::scaling(factor, UcsToWorld(base)));
}

void Explode() {
  std::vector<KvDbObjectId> ids;
  if (!Selected(&ids)) return;
  for (const KvDbObjectId& id : ids) {
    KvDbEntity* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForWrite) != Kv::eOk) continue;
    std::vector<KvDbEntity*> pieces;
    const Kv::ErrorStatus status = entity->explode(pieces);
    if (status != Kv::eOk) {
      for (KvDbEntity* piece : pieces) delete piece;
      kvutPrintf(Named(*entity) + u" cannot be exploded (" + Number(status) + u").\n");
      entity->close();
      continue;
    }
    KvDbBlockTableRecord* owner = nullptr;
    if (kvdbOpenObject(owner, entity->ownerId(), Kv::kForWrite) != Kv::eOk) {
      for (KvDbEntity* piece : pieces) delete piece;
      entity->close();
      continue;
    }
    for (KvDbEntity* piece : pieces) {
      KvDbObjectId pieceId;
      if (owner->appendKvDbEntity(pieceId, piece) == Kv::eOk) {
        piece->recordGraphicsModified();
        piece->close();
      } else {
        delete piece;
      }
    }
    owner->close();
    entity->erase();
    entity->recordGraphicsModified();
    entity->close();
  }
}

void List() {
  std::vector<KvDbObjectId> ids;
  if (!Selected(&ids)) return;
  for (const KvDbObjectId& id : ids) {
    KvDbEntity* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
    entity->list();
    entity->close();
  }
}

void Select() {
  kv_name set;
  if (kvedSSGet(u"Select objects: ", set) != kKvNormal) return;
  kvedSSSetFirst(set, set);
  kvedSSFree(set);
}

// A point as a script gives one: "x,y" in the UCS, to the millimetre.
std::u16string PointText(const KvGePoint3d& ucs) {
  auto coordinate = [](double value) {
    char text[64];
    // No "-0.000": a value that rounds to nothing is 0.
    const double rounded = std::round(value * 1000) / 1000;
    std::snprintf(text, sizeof text, "%.3f", rounded == 0 ? 0.0 : rounded);
    return platform::Utf8ToUtf16(text);
  };
  return coordinate(ucs.x) + u"," + coordinate(ucs.y);
}

// The grips an entity offers at the view's scale, as GRIPMOVE finds them.
KvDbGripDataPtrArray OfferedGrips(const KvDbEntity& entity) {
  KvDbGripDataPtrArray offered;
  entity.getGripPoints(offered, UnitsPerPixel(), HostInt(u"GRIPSIZE", 5), KvGeVector3d{0, 0, 1}, 0);
  return offered;
}

// Done with the grips an entity offered: it is told before and after they
// go, as a host's grip editing ends.
void DropGrips(const KvDbObjectId& owner, KvDbGripDataPtrArray& grips) {
  KvDbEntity* entity = nullptr;
  const bool opened = kvdbOpenObject(entity, owner, Kv::kForRead) == Kv::eOk;
  if (opened) entity->gripStatus(0);
  for (KvDbGripData* held : grips) delete held;
  grips.clear();
  if (opened) {
    entity->gripStatus(1);
    entity->close();
  }
}

// GRIPMOVE's "?": the grips of a picked entity, one line each, numbered in
// the order the entity gives them, with the point that picks each and the
// name its owner shows for it.
void ListGrips() {
  kv_name name;
  KvGePoint3d pick;
  KvDbObjectId owner;
  if (kvedEntSel(u"Select the object whose grips to list: ", name, pick) != kKvNormal ||
      kvdbGetObjectId(owner, name) != Kv::eOk)
    return;
  KvDbEntity* entity = nullptr;
  if (kvdbOpenObject(entity, owner, Kv::kForRead) != Kv::eOk) return;
  KvDbGripDataPtrArray grips = OfferedGrips(*entity);
  const std::u16string named = Named(*entity);
  entity->close();
  kvutPrintf(named + u" offers " + Number(static_cast<int64_t>(grips.size())) +
             (grips.size() == 1 ? u" grip" : u" grips") + (grips.empty() ? u".\n" : u":\n"));
  int64_t number = 0;
  for (KvDbGripData* grip : grips) {
    // The tip as a host shows it may run over lines: here its lines are
    // joined on the grip's one line.
    std::u16string tip;
    const char16_t* shown = grip->toolTipFunc() ? grip->toolTipFunc()(grip) : nullptr;
    for (std::u16string_view rest = shown ? shown : u""; !rest.empty();) {
      const size_t end = std::min(rest.find_first_of(u"\r\n"), rest.size());
      if (const std::u16string part = Trimmed(rest.substr(0, end)); !part.empty())
        tip += (tip.empty() ? u"" : u" - ") + part;
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    kvutPrintf(u"Grip " + Number(++number) + u" at " + PointText(WorldToUcs(grip->gripPoint())) +
               (tip.empty() ? std::u16string() : u": " + tip) + u"\n");
  }
  DropGrips(owner, grips);
}

// GRIPMOVE: a point picks the topmost entity with a grip within GRIPSIZE
// pixels of it (the nearest such grip), the next point is the grip's new
// place; "?" lists the grips of an entity instead.
void GripMove() {
  KvDbDatabase* database = kvdbWorkingDatabase();
  if (!database) return;
  KvGePoint3d pick;
  kvedInitGet(0, u"?");
  const int32_t picked = kvedGetPoint(nullptr, u"Select grip or [?]: ", pick);
  if (picked == kKvKeyword) {
    ListGrips();
    return;
  }
  if (picked != kKvNormal) return;
  const KvGePoint3d at = UcsToWorld(pick);
  const double reach = HostInt(u"GRIPSIZE", 5) * UnitsPerPixel();
  KvDbObjectId owner;
  KvDbGripDataPtrArray grips;
  KvDbGripData* grip = nullptr;
  const std::vector<KvDbObjectId> order = DrawOrder(database->currentSpaceId());
  for (auto it = order.rbegin(); it != order.rend() && !grip; ++it) {
    KvDbEntity* entity = nullptr;
    if (kvdbOpenObject(entity, *it, Kv::kForRead) != Kv::eOk) continue;
    KvDbGripDataPtrArray offered = OfferedGrips(*entity);
    double best = reach;
    for (KvDbGripData* candidate : offered) {
      const KvGePoint3d p = candidate->gripPoint();
      const double off = std::max(std::abs(p.x - at.x), std::abs(p.y - at.y));
      if (off <= best) {
        best = off;
        grip = candidate;
      }
    }
    if (grip) {
      owner = *it;
      grips = std::move(offered);
    } else {
      for (KvDbGripData* candidate : offered) delete candidate;
    }
    entity->close();
  }
  if (!grip) {
    kvutPrintf(u"No grip is there.\n");
    NoteUnservedAnswer(u"the point of line " + Number(ScriptLines().lastNumber()) + u" picks no grip");
    return;
  }
  auto status = [&](int32_t value) {
    if (grip->gripOpStatFunc()) grip->gripOpStatFunc()(grip, owner, value);
  };
  status(0);
  const KvGePoint3d from = grip->gripPoint();
  const KvGePoint3d fromUcs = WorldToUcs(from);
  KvGePoint3d to;
  if (kvedGetPoint(&fromUcs, u"Specify stretch point: ", to) == kKvNormal) {
    KvDbEntity* entity = nullptr;
    if (kvdbOpenObject(entity, owner, Kv::kForWrite) == Kv::eOk) {
      entity->moveGripPointsAt(KvDbVoidPtrArray{grip->appData()}, UcsToWorld(to) - from, 0);
      entity->recordGraphicsModified();
      entity->close();
    }
    status(1);
  } else {
    status(2);
  }
  DropGrips(owner, grips);
}

void UndoSteps(int64_t steps, bool redo) {
  KvDbDatabase* database = kvdbWorkingDatabase();
  if (!database) {
    kvutPrintf(u"No drawing is open.\n");
    return;
  }
  for (int64_t done = 0; done < steps; ++done) {
    if (!(redo ? database->redo() : database->undo())) {
      if (done == 0) kvutPrintf(redo ? u"Nothing to redo\n" : u"Nothing to undo\n");
      break;
    }
  }
}

void U() { UndoSteps(1, false); }
void Undo() {
  int64_t steps = 0;
  if (Count(u"Enter the number of operations to undo <1>: ", &steps)) UndoSteps(steps, false);
}
void Redo() { UndoSteps(1, true); }
void MRedo() {
  int64_t steps = 0;
  if (Count(u"Enter the number of operations to redo <1>: ", &steps)) UndoSteps(steps, true);
}

void Regen() {
  if (KvDbDatabase* database = kvdbWorkingDatabase()) RegenerateDisplay(database);
}

const BuiltInCommand kBuiltIns[] = {
    {u"ERASE", kKvCmdUsePickSet, Erase},
    {u"MOVE", kKvCmdUsePickSet, Move},
    {u"ROTATE", kKvCmdUsePickSet, Rotate},
    {u"SCALE", kKvCmdUsePickSet, Scale},
    {u"EXPLODE", kKvCmdUsePickSet, Explode},
    {u"LIST", kKvCmdUsePickSet, List},
    {u"SELECT", kKvCmdModal, Select},
    {u"GRIPMOVE", kKvCmdModal, GripMove},
    {u"U", kKvCmdModal, U},
    {u"UNDO", kKvCmdModal, Undo},
    {u"REDO", kKvCmdModal, Redo},
    {u"MREDO", kKvCmdModal, MRedo},
    {u"REGEN", kKvCmdUsePickSet, Regen},
    {u"SETVAR", kKvCmdTransparent | kKvCmdUsePickSet, SetVarCommand},
    {u"OPEN", kKvCmdModal, OpenCommand},
    {u"NEW", kKvCmdModal, NewCommand},
    {u"QSAVE", kKvCmdModal, QSaveCommand},
    {u"SAVEAS", kKvCmdModal, SaveAsCommand},
    {u"CLOSE", kKvCmdModal, CloseCommand},
    {u"EXPORT", kKvCmdModal, ExportCommand},
    {u"CUILOAD", kKvCmdModal, CuiLoadCommand},
    {u"CUIUNLOAD", kKvCmdModal, CuiUnloadCommand},
    // Typed "-TOOLBAR": the dash asks on the command line, as every command
    // of this host does.
    {u"TOOLBAR", kKvCmdModal, ToolbarCommand},
};

}  // namespace

const BuiltInCommand* FindBuiltIn(std::u16string_view upperName) {
  for (const BuiltInCommand& command : kBuiltIns)
    if (upperName == command.name) return &command;
  return nullptr;
}

}  // namespace kovex
