// The host's entity operations on the custom entities: erase, list, grips,
// transforms, the modified notification, object snaps and explode. Each hands
// the kind-specific work to the kind's handler table; a kind without an entry
// ignores the operation.
#include <algorithm>
#include <cmath>
#include <vector>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Matrix.h"
#include "clay/CLAY_Registry.h"
#include "clay/CLAY_Memory.h"
#include "CorvaldCadEntity.h"
#include "DrawingSettings.h"
#include "db/DB_WarningSymbols.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_GripGlyphs.h"
#include "dwg/DWG_Grips.h"
#include "EntityFunctions.h"
#include "Junctions.h"
#include "Paths.h"
#include "host/common/HOST_ObjectClasses.h"
#include "DoFuncData.h"
#include "host/common/HOST_Explode.h"
#include "host/common/HOST_ObjectIds.h"
#include "host/common/HOST_Snaps.h"
#include "Slots.h"

namespace {

constexpr char kSource[] = "..\\host\\common\\HOST_EntityBehaviour";

// Linked entities that go with the object: both bits set.
constexpr int16_t kControlErasesWithObject = 0x1 | 0x8;
// Passes over the linked entities: the first and up to 16 more.
constexpr int32_t kErasePasses = 17;
constexpr int32_t kEraseQuestion = 1076;
constexpr int32_t kEraseWarning = 1084;
constexpr int32_t kYesNoQuestionStyle = 36;
constexpr int32_t kWarningStyle = 48;
constexpr int32_t kAnswerYes = 6;
// How far from 1 the length factor of a rigid motion may come out by
// rounding alone.
constexpr double kRigidScaleTolerance = 1e-10;
// The most points of one glyph polyline drawn.
constexpr size_t kGripGlyphPoints = 64;

bool LinksErasedEntity(const ControlEntity* control) {
  return control->CADObjectID.Present != 0 && (control->Flags & kControlErasesWithObject) == kControlErasesWithObject;
}

bool MayAskTheUser() { return Settings && !Settings->CommandLinePLSwitch && !Settings->ConsoleHost; }

void DropControlEntity(ControlEntity* control) {
  RemoveFromList(control);
  ReleaseMemory(control->Options, kSource, __LINE__);
  ReleaseMemory(control->ObjectGUID, kSource, __LINE__);
  ReleaseMemory(control, kSource, __LINE__);
}

// One pass over the linked entities: each that opens for write is erased and
// its link dropped; false when any refused.
bool ErasePass(HostInterfaceData& host) {
  bool failed = false;
  for (void* item = host.ControlEntities.Head; item;) {
    auto* control = static_cast<ControlEntity*>(item);
    item = control->Header.Next;
    if (!LinksErasedEntity(control)) continue;
    KvDbObjectId id;
    KvDbEntity* linked = nullptr;
    if (GetCADObjectId(&control->CADObjectID, id) != 1 || kvdbOpenObject(linked, id, Kv::kForWrite) != Kv::eOk)
      continue;
    const Kv::ErrorStatus status = linked->erase(true);
    linked->close();
    if (status != Kv::eOk) {
      failed = true;
      continue;
    }
    DropControlEntity(control);
  }
  return !failed;
}

template <typename Fn>
Fn Entry(DwgExternalEntityFunctions* functions, EntityHandlerFn DwgExternalEntityFunctions::*entry) {
  return functions ? reinterpret_cast<Fn>(functions->*entry) : nullptr;
}

}  // namespace

Kv::ErrorStatus swpaCorvaldGeneralEntity::subErase(bool erasing) {
  assertWriteEnabled();
  const DrawingSettings* settings = CoreRecord ? CoreRecord->HostData.DrawingSettings : nullptr;
  if (erasing && CoreRecord && !(settings && (settings->SuspendReactions || settings->SuspendLinkedErase))) {
    HostInterfaceData& host = CoreRecord->HostData;
    bool linked = false;
    for (void* item = host.ControlEntities.Head; item && !linked; item = HeaderOf(item)->Next) {
      auto* control = static_cast<ControlEntity*>(item);
      KvDbObjectId id;
      KvDbObject* object = nullptr;
      if (!LinksErasedEntity(control) || GetCADObjectId(&control->CADObjectID, id) != 1 ||
          kvdbOpenObject(object, id, Kv::kForRead) != Kv::eOk)
        continue;
      object->close();
      linked = true;
    }
    const bool ask = !host.EraseSilently && MayAskTheUser();
    if (linked &&
        (!ask || DisplayMsgBox(nullptr, kEraseQuestion, 0, kYesNoQuestionStyle, nullptr, nullptr) == kAnswerYes)) {
      bool done = false;
      for (int32_t pass = 0; pass < kErasePasses && !done; ++pass) done = ErasePass(host);
      if (!done && ask) DisplayMsgBox(nullptr, kEraseWarning, 0, kWarningStyle, nullptr, nullptr);
    }
    host.EraseSilently = 0;
  }
  return KvDbEntity::subErase(erasing);
}

void swpaCorvaldGeneralEntity::subList() const {
  KvDbEntity::subList();
  if (auto list = Entry<ListHandlerFn>(ExternalFunctions, &DwgExternalEntityFunctions::ListFunc); list && CoreRecord)
    list(CoreRecord);
}

Kv::ErrorStatus swpaCorvaldGeneralEntity::subTransformBy(const KvGeMatrix3d& transform) {
  assertWriteEnabled();
  if (!CoreRecord) return Kv::eOk;
  // The records keep lengths in their own units: only rigid motions apply.
  // A turned unit vector may come out a last bit short of length 1, so the
  // scale is 1 within rounding, and no axis may be stretched on its own.
  if (std::fabs(transform.scale() - 1.0) > kRigidScaleTolerance || !transform.isUniScaledOrtho())
    return Kv::eTransformRefused;
  sMatrix matrix;
  MatrixInit(&matrix);
  for (int32_t row = 0; row < 4; ++row)
    for (int32_t column = 0; column < 4; ++column) MatrixLoadRC(&matrix, row, column, transform.entry[row][column]);
  if (auto handler = Entry<TransformHandlerFn>(ExternalFunctions, &DwgExternalEntityFunctions::TransformFunc)) {
    HostInterfaceData& host = CoreRecord->HostData;
    host.InHostTransform = 1;
    handler(CoreRecord, &matrix);
    host.LastUpdateStamp = Settings ? Settings->CommandStamp : 0;
    host.InHostTransform = 0;
  }
  MatrixFinish(&matrix);
  return Kv::eOk;
}

namespace {

// Builds the record's grips afresh through the kind's define-grips entry.
void DefineGrips(DwgExternalEntityFunctions* functions, CorvaldCadEntity* record, double gripSize) {
  HostInterfaceData& host = record->HostData;
  ReleaseDwgEntityGripList(&host.GripList);
  host.GripsCurrent = 0;
  if (auto define = Entry<DefineGripsHandlerFn>(functions, &DwgExternalEntityFunctions::DefineGripsFunc))
    define(record, gripSize, &host.GripList);
}

void GripStatusCallback(KvDbGripData* data, const KvDbObjectId& entityId, int32_t status) {
  auto* grip = data ? static_cast<DwgEntityGrip*>(data->appData()) : nullptr;
  auto* record = grip ? VoidIsValidCorvaldCadEntity(grip->Entity) : nullptr;
  if (!record || status < 0 || status > 2) return;
  record->HostData.GripEditActive = status == 0 ? 1 : 0;
  if (status == 0) return;
  // The entity's own handler table; the kind's registered one when the
  // entity cannot be opened.
  DwgExternalEntityFunctions* functions = nullptr;
  swpaCorvaldGeneralEntity* entity = nullptr;
  if (kvdbOpenObject(entity, entityId, Kv::kForRead) == Kv::eOk) {
    functions = entity->ExternalFunctions;
    entity->close();
  } else {
    functions = FindExternalFuncFromObject(record);
  }
  if (auto ended = Entry<GripEditFinishedHandlerFn>(functions, &DwgExternalEntityFunctions::GripStatusFunc))
    ended(record, status == 1 ? 0 : 1, status, nullptr);
}

// Draws a grip the host cannot draw as its own square: the grip's glyph in
// the grip's colour, closed outlines filled, and the line to its anchor.
bool GripDrawCallback(KvDbGripData* data, KvGiWorldDraw* draw, const KvDbObjectId&, int32_t, KvGePoint3d*,
                      double gripSize) {
  auto* grip = data ? static_cast<DwgEntityGrip*>(data->appData()) : nullptr;
  if (!grip || !draw) return true;
  double twist = 0.0;
  if (GetHostCadViewDetails(nullptr, nullptr, nullptr, nullptr, &twist) != 1) twist = 0.0;
  DwgEntityGripGlyph glyph;
  GetDwgEntityGripGlyph(grip, gripSize, twist, &glyph);
  // The glyph is built around the grip's own point; it is drawn where the
  // host shows the grip (on the object's terrain, when there is one).
  const KvGePoint3d shown = data->gripPoint();
  const double lift = shown.z - grip->Point.z;
  if (grip->Colour >= 0) draw->subEntityTraits().setColor(static_cast<int16_t>(grip->Colour));
  draw->subEntityTraits().setFillType(kKvGiFillAlways);
  KvGiGeometry& geometry = draw->geometry();
  for (int32_t i = kGripGlyphLines - 1; i >= 0; --i) {
    const sPLine& line = glyph.Lines[i];
    std::vector<KvGePoint3d> points;
    for (const sPLineVertex* v = line.FirstVertex; v && points.size() < kGripGlyphPoints; v = v->Next)
      points.push_back(KvGePoint3d{v->x, v->y, v->z + lift});
    if (points.empty()) continue;
    if (line.Closed && points.size() > 2)
      geometry.polygon(static_cast<int32_t>(points.size()), points.data());
    else
      geometry.polyline(static_cast<int32_t>(points.size()), points.data());
  }
  DropDwgEntityGripGlyph(&glyph);
  if (grip->AnchorFlag) {
    const KvGePoint3d line[2] = {shown, {grip->AnchorPoint.x, grip->AnchorPoint.y, grip->AnchorPoint.z + shown.z}};
    geometry.polyline(2, line);
  }
  return true;
}

const char16_t* GripToolTipCallback(KvDbGripData* data) {
  auto* grip = data ? static_cast<DwgEntityGrip*>(data->appData()) : nullptr;
  if (!grip) return u"";
  if (grip->TipID <= 0) return grip->TipText ? sCharPtr(grip->TipText) : u"";
  static char16_t shared[2048];
  GetQZCoreString(grip->TipID, shared, static_cast<int32_t>(sizeof shared), nullptr, nullptr, nullptr, nullptr);
  return shared;
}

}  // namespace

Kv::ErrorStatus swpaCorvaldGeneralEntity::subGetGripPoints(KvDbGripDataPtrArray& grips, double curViewUnitSize,
                                                           int32_t gripSize, const KvGeVector3d&, int32_t) const {
  if (!CoreRecord) return Kv::eOk;
  DefineGrips(ExternalFunctions, CoreRecord, gripSize * curViewUnitSize);
  for (void* item = CoreRecord->HostData.GripList.Grips.Head; item; item = HeaderOf(item)->Next) {
    auto* grip = static_cast<DwgEntityGrip*>(item);
    grip->Entity = CoreRecord;
    // The host shows the grip on the object's terrain, the grip's own z
    // above it; off the terrain (or without one) at the grip's z.
    double z = grip->Point.z;
    double ground = grip->Point.z;
    if (GetGroundElevationAtPoint(nullptr, CoreRecord, 0, 0, &grip->Point, &ground, grip->Point.z, 0) == 1) z = ground;
    auto* data = new KvDbGripData();
    data->setGripPoint(KvGePoint3d{grip->Point.x, grip->Point.y, z});
    data->setAppData(grip);
    data->setGripFlags((data->gripFlags() | 4u) & ~0x80u);
    data->setGripOpStatFunc(GripStatusCallback);
    data->setToolTipFunc(GripToolTipCallback);
    // The host draws plain squares in its own grip colour itself.
    if (grip->GlyphType != 0 || grip->AnchorFlag || grip->Colour >= 0) data->setWorldDraw(GripDrawCallback);
    grips.push_back(data);
  }
  return Kv::eOk;
}

Kv::ErrorStatus swpaCorvaldGeneralEntity::subGetGripPoints(std::vector<KvGePoint3d>& points,
                                                           std::vector<int32_t>&, std::vector<int32_t>&) const {
  if (!CoreRecord) return Kv::eOk;
  double gripSize = 0;
  if (GetHostCadViewDetails(nullptr, nullptr, nullptr, &gripSize, nullptr) != 1 || !(gripSize > 0)) gripSize = 0;
  DefineGrips(ExternalFunctions, CoreRecord, gripSize);
  for (void* item = CoreRecord->HostData.GripList.Grips.Head; item; item = HeaderOf(item)->Next) {
    const auto* grip = static_cast<const DwgEntityGrip*>(item);
    points.push_back(KvGePoint3d{grip->Point.x, grip->Point.y, grip->Point.z});
  }
  return Kv::eOk;
}

namespace {

// Moves one grip by the offset through the kind's move-grip entry, with the
// record marked as in a host edit for the length of the call.
void MoveGrip(DwgExternalEntityFunctions* functions, CorvaldCadEntity* record, DwgEntityGrip* grip,
              const KvGeVector3d& offset) {
  auto move = Entry<MoveGripHandlerFn>(functions, &DwgExternalEntityFunctions::MoveGripFunc);
  if (!move || !grip) return;
  HostInterfaceData& host = record->HostData;
  const sPoint to{grip->Point.x + offset.x, grip->Point.y + offset.y, grip->Point.z + offset.z};
  const uint8_t inJig = host.InJig;
  const uint8_t dragging = host.IsDragging;
  const auto* other = VoidIsValidCorvaldCadEntity(grip->Entity);
  const bool copy = other && other != record && other->Header.StructID == record->Header.StructID;
  if (copy) host.InJig = host.IsDragging = 1;
  host.InHostTransform = 1;
  int16_t result = 0;
  move(record, grip, &to, &result);
  host.LastUpdateStamp = Settings ? Settings->CommandStamp : 0;
  host.InHostTransform = 0;
  host.InJig = inJig;
  host.IsDragging = dragging;
  // The object itself changed (not a copy dragged in its place): the host
  // objects it controls (a roundabout's sign blocks, markings, surface lines)
  // are brought up to date when the command ends.
  if (!copy && !inJig) {
    host.NeedsMaintenance = 1;
    if (host.DrawingSettings) host.DrawingSettings->MaintenancePending = 1;
  }
}

}  // namespace

Kv::ErrorStatus swpaCorvaldGeneralEntity::subMoveGripPointsAt(const std::vector<int32_t>& indices,
                                                              const KvGeVector3d& offset) {
  assertWriteEnabled();
  if (!CoreRecord || !CoreRecord->HostData.GripList.Grips.Head) return Kv::eOk;
  for (size_t i = 0; i < indices.size(); ++i) {
    if (std::find(indices.begin(), indices.begin() + static_cast<std::ptrdiff_t>(i), indices[i]) !=
        indices.begin() + static_cast<std::ptrdiff_t>(i))
      continue;
    void* item = CoreRecord->HostData.GripList.Grips.Head;
    for (int32_t at = 0; item && at < indices[i]; ++at) item = HeaderOf(item)->Next;
    if (indices[i] >= 0 && item) MoveGrip(ExternalFunctions, CoreRecord, static_cast<DwgEntityGrip*>(item), offset);
  }
  return Kv::eOk;
}

Kv::ErrorStatus swpaCorvaldGeneralEntity::subMoveGripPointsAt(const KvDbVoidPtrArray& appData,
                                                              const KvGeVector3d& offset, int32_t) {
  assertWriteEnabled();
  if (!CoreRecord || !CoreRecord->HostData.GripList.Grips.Head) return Kv::eOk;
  const size_t first = Settings && Settings->MoveFirstGripSetting && appData.size() > 1 ? 1 : 0;
  for (size_t i = first; i < appData.size(); ++i) {
    // A grip given earlier in the array (the first one left out included)
    // is not moved again.
    const auto at = appData.begin() + static_cast<std::ptrdiff_t>(i);
    if (std::find(appData.begin(), at, appData[i]) != at) continue;
    MoveGrip(ExternalFunctions, CoreRecord, static_cast<DwgEntityGrip*>(appData[i]), offset);
  }
  return Kv::eOk;
}

void swpaCorvaldGeneralEntity::subGripStatus(int32_t status) {
  if (status != 0 && status != 1) return;
  if (status == 1 && CoreRecord) ReleaseDwgEntityGripList(&CoreRecord->HostData.GripList);
  // The kind hears that the host is done with grips whether or not this
  // object had any.
  if (auto done = Entry<GripEditStoppedHandlerFn>(ExternalFunctions, &DwgExternalEntityFunctions::GripEditStoppedFunc))
    done();
}

namespace {

bool IsLinkedObjectChanged(const void* symbol) {
  return static_cast<const WarningSymbol*>(symbol)->Type == LinkedObjectChanged;
}

// Where an object is marked as changed: a path at its first point and, with
// more than one point, its last; a junction at its centre.
std::vector<sPoint> ChangeMarkPlaces(CorvaldCadEntity* record) {
  std::vector<sPoint> places;
  if (record->Header.StructID == kStructIdPathHeader) {
    const auto* path = reinterpret_cast<const PathHeader*>(record);
    const PathPoint* first = FirstPoint(path);
    const PathPoint* last = LastPoint(path);
    if (first) places.push_back(first->Location[0]);
    if (last && last != first) places.push_back(last->Location[0]);
  } else if (record->Header.StructID == kStructIdJunctionRoundabout ||
             record->Header.StructID == kStructIdJunctionIntersection) {
    sPoint centre{};
    if (GetCorvaldCadEntityBasePoint(record, &centre) == 1) places.push_back(centre);
  }
  return places;
}

}  // namespace

// An object this one depends on changed. The interactive extension brings
// the object up to date; without it the object is marked by warning symbols
// of its linked object having changed, which a second notification takes
// away again.
void swpaCorvaldGeneralEntity::modified(const KvDbObject* object) {
  KvDbEntity::modified(object);
  if (isErased() || !database() || !CoreRecord || !object || object->isErased()) return;
  const DrawingSettings* settings = CoreRecord->HostData.DrawingSettings;
  if (settings && settings->SuspendReactions) return;
  int32_t handled = 0;
  if (KovexObjectChangeReactor(this, CoreRecord, object, &handled) == 1 || handled) return;
  // The host opens a dependent for notification; a caller may have it open
  // for read.
  bool wasWritable = false;
  const bool fromNotify = upgradeFromNotify(wasWritable) == Kv::eOk;
  if (!fromNotify && !isWriteEnabled() && upgradeOpen() != Kv::eOk) return;
  LinkedList& symbols = CoreRecord->HostData.WarningSymbols;
  bool marked = false;
  for (void* item = symbols.Head; item && !marked; item = HeaderOf(item)->Next) marked = IsLinkedObjectChanged(item);
  if (!marked) {
    for (const sPoint& place : ChangeMarkPlaces(CoreRecord))
      AddWarningSymbol(&symbols, LinkedObjectChanged, 0, 0, 0, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, &place, nullptr, &CoreRecord->HostData, nullptr);
    FixupWarningSymbolPosition(CoreRecord, &symbols, nullptr);
  } else {
    for (void* item = symbols.Head; item;) {
      void* next = HeaderOf(item)->Next;
      if (IsLinkedObjectChanged(item)) {
        RemoveFromList(item);
        auto* symbol = static_cast<WarningSymbol*>(item);
        DropWarningSymbol(&symbol);
      }
      item = next;
    }
  }
  recordGraphicsModified();
  if (fromNotify)
    downgradeToNotify(wasWritable);
  else if (!wasWritable)
    downgradeOpen();
}

Kv::ErrorStatus swpaCorvaldGeneralEntity::subGetOsnapPoints(int32_t osnapMode, int32_t, const KvGePoint3d& pickPoint,
                                                            const KvGePoint3d&, const KvGeMatrix3d&,
                                                            std::vector<KvGePoint3d>& snapPoints,
                                                            std::vector<int32_t>&) const {
  // End, mid, centre, insertion, perpendicular and nearest.
  constexpr int32_t kAcceptedModes = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 7) | (1 << 8) | (1 << 10);
  if (!CoreRecord || osnapMode < 0 || osnapMode > 10 || ((1 << osnapMode) & kAcceptedModes) == 0 || !Settings ||
      Settings->SnapOutputMask == 0 || osnapMode == 3)
    return Kv::eOk;
  if (osnapMode == 7) {
    if (auto base = Entry<BasePointHandlerFn>(ExternalFunctions, &DwgExternalEntityFunctions::BasePointFunc)) {
      sPoint point{};
      if (base(CoreRecord, &point) == 1) snapPoints.push_back(KvGePoint3d{point.x, point.y, point.z});
    }
    return Kv::eOk;
  }
  OsnapCandidate candidate{};
  candidate.Entity = const_cast<swpaCorvaldGeneralEntity*>(this);
  candidate.Pick = sPoint{pickPoint.x, pickPoint.y, pickPoint.z};
  candidate.Best = OsnapLimit(cvdGetMinSnapDistance());
  DoFuncData context;
  context.EmitPrimitive = OsnapSink;
  context.SinkData = &candidate;
  // Only the groups named for snapping are drawn: the drawers take the
  // global report mask, which holds the snapping groups for the redraw.
  context.UseGlobalOutputMask = 1;
  context.EntityObject = CoreRecord;
  const int32_t reportMask = Settings->ReportOutputMask;
  Settings->ReportOutputMask = Settings->SnapOutputMask;
  candidate.Entity->cvdDraw(&context, kDrawModeSnap);
  Settings->ReportOutputMask = reportMask;
  OsnapPoints(candidate, osnapMode, snapPoints);
  return Kv::eOk;
}

Kv::ErrorStatus swpaCorvaldGeneralEntity::subExplode(std::vector<KvDbEntity*>& entitySet) const {
  ExplodeSinkData sink{&entitySet, Kv::eOk, this};
  DoFuncData context;
  context.EmitPrimitive = ExplodeSink;
  context.SinkData = &sink;
  context.EntityObject = CoreRecord;
  const_cast<swpaCorvaldGeneralEntity*>(this)->cvdDraw(&context, kDrawModeExplode);
  return sink.Status;
}

int32_t swpaCorvaldGeneralEntity::ExplodeIntoDrawing() {
  std::vector<KvDbEntity*> entities;
  const Kv::ErrorStatus status = explode(entities);
  if (status == Kv::eNotApplicable) return 2;
  KvDbDatabase* database = static_cast<KvDbDatabase*>(GetCurrentCADDwgDatabasePtr());
  KvDbBlockTableRecord* model = nullptr;
  if (status == Kv::eOk && !entities.empty() && database &&
      kvdbOpenObject(model, database->modelSpaceId(), Kv::kForWrite) == Kv::eOk) {
    // The set's last entity goes in first.
    for (auto it = entities.rbegin(); it != entities.rend(); ++it) {
      KvDbObjectId id;
      if (model->appendKvDbEntity(id, *it) == Kv::eOk) {
        (*it)->close();
        *it = nullptr;
      }
    }
    model->close();
  }
  for (KvDbEntity* left : entities) delete left;
  return 0;
}
