// The path kind of drawing object: its entry in the object-kind registry
// with the handlers through which the internal drawing, the host object
// enabler and the extensions reach paths without knowing them.
//
// Every handler checks what it is given first: the drop, clone and draw
// entries take the path's wrapper (an internal-drawing entity of kind 900),
// the others the path record itself (struct id 203); anything else, or
// nothing, answers -1.
#include "drv/DRV_DWGCODE.h"

#include "DoFuncData.h"
#include "clay/CLAY_Registry.h"
#include "db/DB_DataFiles.h"
#include "drv/DRV_LinkedDrive.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_PathList.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_KindDrawEntries.h"

namespace {

constexpr char kSource[] = "..\\drv\\DRV_DWGCODE";
constexpr int32_t kWrapperKind = kStructIdDwgEntitySweptonPath;
constexpr int32_t kUndoSnapshot = 1234;

DwgExternalEntity* AsWrapper(const void* record) {
  if (!record || HeaderOf(record)->StructID != kWrapperKind) return nullptr;
  return static_cast<DwgExternalEntity*>(const_cast<void*>(record));
}

PathHeader* WrappedPath(const void* wrapper) {
  const DwgExternalEntity* entity = AsWrapper(wrapper);
  return entity ? AsPathRecord(entity->EngineRecord) : nullptr;
}

PathHeader* AsPath(void* core) { return AsPathRecord(core); }

// ---------------------------------------------------------------------------
// Drop and clone

int32_t DropPathEntry(void* wrapper) {
  DwgExternalEntity* entity = AsWrapper(wrapper);
  if (!entity || !WrappedPath(entity)) return -1;
  auto* path = static_cast<PathHeader*>(entity->EngineRecord);
  entity->EngineRecord = nullptr;
  return DropPath(&path);
}

int32_t ClonePathEntry(void* newWrapper, const void* sourceWrapper, int32_t mode) {
  DwgExternalEntity* copy = AsWrapper(newWrapper);
  const DwgExternalEntity* source = AsWrapper(sourceWrapper);
  PathHeader* from = WrappedPath(sourceWrapper);
  if (!copy || !source || !from) return -1;
  if (mode != 0) copy->Attribs.ImportedData = source->Attribs.ImportedData;
  CopyDwgEntityAttribs(copy->Drawing, &copy->Attribs, source->Drawing, &source->Attribs);
  DrawingSettings* settings = AttachDrawingSettings(copy->Drawing);
  if (!settings) settings = from->HostData.DrawingSettings;
  PathHeader* path = nullptr;
  if (CreatePath(0, 0, 0.0, from->VerticalClearance, settings, &path) != 1 || !path) return -1;
  // A wrapper holds one path: one it held already goes.
  if (auto* old = AsPath(copy->EngineRecord)) DropPath(&old);
  copy->EngineRecord = path;
  path->HostData.WrapperEntity = copy;
  if (mode == kUndoSnapshot || mode == 0) {
    ClonePathData(path, from, 1, 0, 0);
  } else {
    // A copy being placed draws as a dragged path, with the system's drag
    // display, until it is placed.
    ClonePathData(path, from, 1, 1, 0);
    path->HostData.IsDragging = 1;
    path->HostData.InJig = 1;
    path->GripMove = 1;
    path->DragReportFlags[0] = 0;
    path->DragReportFlags[1] = 0;
  }
  path->HostData.WrapperEntity = copy;
  return 1;
}

// ---------------------------------------------------------------------------
// Drawing: the seven draw entries shared by the drawn kinds, over the
// wrapped path.

struct PathDrawTraits {
  using Record = PathHeader;
  static Record* Wrapped(const void* wrapper) { return WrappedPath(wrapper); }
  static int32_t Draw(DoFuncData& context, Record* record, EmitFn sink) {
    context.CoreObject = record;
    context.EntityObject = record;
    context.EmitPrimitive = sink;
    return CallService<slot::ProcessReports>(&context);
  }
};

// ---------------------------------------------------------------------------
// The record's own entries

int32_t ListPathRecord(void* core) {
  if (!AsPath(core)) return -1;
  return ListPathEntry(core);
}

// The base point of a path is its start: the first point's forward path
// line point. A path that has not been driven has none.
int32_t PathBasePoint(void* core, sPoint* point) {
  PathHeader* path = AsPath(core);
  const PathPoint* first = path && point ? FirstPoint(path) : nullptr;
  if (!first) return -1;
  *point = first->Location[0];
  return 1;
}

int32_t TransformPathEntry(void* core, const sMatrix* matrix) {
  PathHeader* path = AsPath(core);
  if (!path) return -1;
  return TransformPath(path, matrix);
}

int32_t DefinePathGripsEntry(void* core, double gripSize, DwgEntityGripList* list) {
  PathHeader* path = AsPath(core);
  if (!path) return -1;
  return DefinePathGrips(path, gripSize, list);
}

// A move made while the path is dragged draws fast and as dragged.
int32_t MovePathGripEntry(void* core, DwgEntityGrip* grip, const sPoint* point, int16_t*) {
  PathHeader* path = AsPath(core);
  if (!path) return -1;
  HostInterfaceData& host = path->HostData;
  host.InJig = host.IsDragging;
  host.FastDrawing = host.IsDragging;
  return MovePathGrip(path, grip, point);
}

int32_t PathGripEditStopped() { return 1; }

}  // namespace

int32_t RegisterPathEntityFunctions() {
  DwgExternalEntityFunctions* kind = RegisterEntityKind(kWrapperKind, kStructIdPathHeader, 10529, kSource, 503);
  if (!kind) return -1;
  kind->DropFunc = reinterpret_cast<EntityHandlerFn>(&DropPathEntry);
  kind->CloneFunc = reinterpret_cast<EntityHandlerFn>(&ClonePathEntry);
  KindDrawEntries<PathDrawTraits>::Register(kind);
  kind->ListFunc = reinterpret_cast<EntityHandlerFn>(&ListPathRecord);
  kind->IsLinkedToFunc = reinterpret_cast<EntityHandlerFn>(&IsPathLinkedTo);
  kind->ControllingObjectChangedFunc = reinterpret_cast<EntityHandlerFn>(&PathControllingObjectChanged);
  kind->BasePointFunc = reinterpret_cast<EntityHandlerFn>(&PathBasePoint);
  kind->TransformFunc = reinterpret_cast<EntityHandlerFn>(&TransformPathEntry);
  kind->DefineGripsFunc = reinterpret_cast<EntityHandlerFn>(&DefinePathGripsEntry);
  kind->MoveGripFunc = reinterpret_cast<EntityHandlerFn>(&MovePathGripEntry);
  kind->GripEditStoppedFunc = reinterpret_cast<EntityHandlerFn>(&PathGripEditStopped);
  return 1;
}
