// The parking-row kind of drawing object: its entry in the object-kind
// registry with the handlers through which the internal drawing, the host
// object enabler and the extensions reach rows without knowing them.
//
// Every handler checks what it is given first: the drop, clone and draw
// entries take the row's wrapper (an internal-drawing entity of kind 901),
// the others the row record itself (struct id 1100); anything else, or
// nothing, answers -1.
#include "prk/PRK_DWGCODE.h"

#include "DoFuncData.h"
#include "Slots.h"
#include "clay/CLAY_Registry.h"
#include "db/DB_DataFiles.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_KindDrawEntries.h"
#include "prk/PRK_Grips.h"
#include "prk/PRK_ParkingRow.h"

namespace {

constexpr char kSource[] = "..\\prk\\PRK_DWGCODE";
constexpr int32_t kWrapperKind = kStructIdDwgEntitySweptonParkingRow;
constexpr int32_t kUndoSnapshot = 1234;
constexpr int32_t kNameMessage = 10424;  // "Pathora Parking Row"

DwgExternalEntity* AsWrapper(const void* record) {
  if (!record || HeaderOf(record)->StructID != kWrapperKind) return nullptr;
  return static_cast<DwgExternalEntity*>(const_cast<void*>(record));
}

ParkingRowDetails* AsRow(void* core) {
  if (!core || HeaderOf(core)->StructID != kStructIdParkingRowDetails) return nullptr;
  return static_cast<ParkingRowDetails*>(core);
}

ParkingRowDetails* WrappedRow(const void* wrapper) {
  const DwgExternalEntity* entity = AsWrapper(wrapper);
  return entity ? AsRow(entity->EngineRecord) : nullptr;
}

struct RowDrawTraits {
  using Record = ParkingRowDetails;
  static Record* Wrapped(const void* wrapper) { return WrappedRow(wrapper); }
  static int32_t Draw(DoFuncData& context, Record* row, EmitFn sink) {
    context.CoreObject = row;
    context.EntityObject = row;
    context.EmitPrimitive = sink;
    return DrawParkingRow(row, &context);
  }
};

// ---------------------------------------------------------------------------
// Drop and clone

int32_t DropRowEntry(void* wrapper) {
  DwgExternalEntity* entity = AsWrapper(wrapper);
  ParkingRowDetails* row = WrappedRow(wrapper);
  if (!entity || !row) return -1;
  entity->EngineRecord = nullptr;
  return DropParkingRow(&row);
}

int32_t CloneRowEntry(void* newWrapper, const void* sourceWrapper, int32_t mode) {
  DwgExternalEntity* copy = AsWrapper(newWrapper);
  const DwgExternalEntity* source = AsWrapper(sourceWrapper);
  ParkingRowDetails* from = WrappedRow(sourceWrapper);
  if (!copy || !source || !from) return -1;
  if (mode != 0) copy->Attribs.ImportedData = source->Attribs.ImportedData;
  CopyDwgEntityAttribs(copy->Drawing, &copy->Attribs, source->Drawing, &source->Attribs);
  DrawingSettings* settings = AttachDrawingSettings(copy->Drawing);
  if (!settings) settings = from->HostData.DrawingSettings;
  ParkingRowDetails* row = nullptr;
  if (CreateParkingRow(0, settings, &row) != 1 || !row) return -1;
  // A wrapper holds one row: one it held already goes.
  if (ParkingRowDetails* old = WrappedRow(copy)) DropParkingRow(&old);
  copy->EngineRecord = row;
  row->HostData.WrapperEntity = copy;
  // A copy being placed shares the source's calculated data and draws as a
  // dragged outline until it is placed; an undo snapshot is a plain copy.
  const int32_t preview = mode != 0 && mode != kUndoSnapshot ? 1 : 0;
  const int32_t status = CloneParkingRow(row, from, 1, preview, 0);
  row->HostData.WrapperEntity = copy;
  return status;
}

// ---------------------------------------------------------------------------
// The record's own entries

// The listing entry answers whether the record is a row; a row lists
// nothing of its own on the command line.
int32_t ListRowEntry(void* core) { return AsRow(core) ? 1 : -1; }

int32_t RowBasePoint(void* core, sPoint* point) {
  ParkingRowDetails* row = AsRow(core);
  if (!row || !point) return -1;
  const auto* first = static_cast<const ParkingVertexDetails*>(row->Vertices.Head);
  *point = first ? first->Point : sPoint{0, 0, 0};
  return 1;
}

int32_t TransformRowEntry(void* core, const sMatrix* matrix) {
  ParkingRowDetails* row = AsRow(core);
  if (!row) return -1;
  return TransformParkingRow(row, matrix);
}

int32_t DefineRowGripsEntry(void* core, double, DwgEntityGripList* list) {
  ParkingRowDetails* row = AsRow(core);
  if (!row) return -1;
  return DefineParkingRowGrips(row, list);
}

// A grip that names another row (a working copy dragged for this one)
// keeps that row out of the drawing's bay count while the move runs.
int32_t MoveRowGripEntry(void* core, DwgEntityGrip* grip, const sPoint* point, int16_t*) {
  ParkingRowDetails* row = AsRow(core);
  if (!row) return -1;
  ParkingRowDetails* other = grip ? AsRow(grip->Entity) : nullptr;
  if (other == row) other = nullptr;
  const uint8_t internal = other ? other->HostData.IsInternal : 0;
  if (other) other->HostData.IsInternal = 1;
  const int32_t status = MoveParkingRowGrip(row, grip, point);
  if (other) other->HostData.IsInternal = internal;
  return status;
}

// A row can always be exploded into the primitives it draws.
int32_t RowExplodable() { return 1; }

int32_t RowNotify(void* core, double, void*, void*) {
  ParkingRowDetails* row = AsRow(core);
  if (!row) return -1;
  return CallService<slot::UpdateParkingBayCountReportDialog>(row->HostData.DrawingSettings);
}

}  // namespace

int32_t RegisterParkingDwgEntityFunctions() {
  DwgExternalEntityFunctions* kind =
      RegisterEntityKind(kWrapperKind, kStructIdParkingRowDetails, kNameMessage, kSource, 536);
  if (!kind) return -1;
  kind->DropFunc = reinterpret_cast<EntityHandlerFn>(&DropRowEntry);
  kind->CloneFunc = reinterpret_cast<EntityHandlerFn>(&CloneRowEntry);
  KindDrawEntries<RowDrawTraits>::Register(kind);
  kind->ListFunc = reinterpret_cast<EntityHandlerFn>(&ListRowEntry);
  kind->BasePointFunc = reinterpret_cast<EntityHandlerFn>(&RowBasePoint);
  kind->TransformFunc = reinterpret_cast<EntityHandlerFn>(&TransformRowEntry);
  kind->DefineGripsFunc = reinterpret_cast<EntityHandlerFn>(&DefineRowGripsEntry);
  kind->MoveGripFunc = reinterpret_cast<EntityHandlerFn>(&MoveRowGripEntry);
  kind->GripEditStoppedFunc = reinterpret_cast<EntityHandlerFn>(&RowExplodable);
  kind->UpdateInfoDialogsFunc = reinterpret_cast<EntityHandlerFn>(&RowNotify);
  return 1;
}
