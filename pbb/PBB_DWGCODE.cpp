// The airport-stand kind of drawing object: its entry in the object-kind
// registry with the handlers through which the internal drawing, the host
// object enabler and the extensions reach stands without knowing them.
//
// Every handler checks what it is given first: the drop, clone and draw
// entries take the stand's wrapper (an internal-drawing entity of kind 902),
// the others the stand record itself (struct id 1420); anything else, or
// nothing, answers -1.
#include "pbb/PBB_DWGCODE.h"

#include "AirportStands.h"
#include "DoFuncData.h"
#include "Slots.h"
#include "clay/CLAY_Registry.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_DataFiles.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_KindDrawEntries.h"
#include "pbb/PBB_Commands.h"

namespace {

constexpr char kSource[] = "..\\pbb\\PBB_DWGCODE";
constexpr int32_t kWrapperKind = kStructIdDwgEntitySweptonAirportStand;
constexpr int32_t kUndoSnapshot = 1234;

DwgExternalEntity* AsWrapper(const void* record) {
  if (!record || HeaderOf(record)->StructID != kWrapperKind) return nullptr;
  return static_cast<DwgExternalEntity*>(const_cast<void*>(record));
}

AirportStand* AsStand(void* core) {
  if (!core || HeaderOf(core)->StructID != kStructIdAirportStand) return nullptr;
  return static_cast<AirportStand*>(core);
}

AirportStand* WrappedStand(const void* wrapper) {
  const DwgExternalEntity* entity = AsWrapper(wrapper);
  return entity ? AsStand(entity->EngineRecord) : nullptr;
}

// ---------------------------------------------------------------------------
// Drop and clone

int32_t DropStandEntry(void* wrapper) {
  DwgExternalEntity* entity = AsWrapper(wrapper);
  AirportStand* stand = WrappedStand(wrapper);
  if (!entity || !stand) return -1;
  entity->EngineRecord = nullptr;
  return DropAirportStand(&stand);
}

int32_t CloneStandEntry(void* newWrapper, const void* sourceWrapper, int32_t mode) {
  DwgExternalEntity* copy = AsWrapper(newWrapper);
  const DwgExternalEntity* source = AsWrapper(sourceWrapper);
  AirportStand* from = WrappedStand(sourceWrapper);
  if (!copy || !source || !from) return -1;
  if (mode != 0) copy->Attribs.ImportedData = source->Attribs.ImportedData;
  CopyDwgEntityAttribs(copy->Drawing, &copy->Attribs, source->Drawing, &source->Attribs);
  DrawingSettings* settings = AttachDrawingSettings(copy->Drawing);
  if (!settings) settings = from->HostData.DrawingSettings;
  // An empty stand of no host database; the copy brings its title.
  AirportStand* stand = nullptr;
  if (CreateAirportStand(1, settings, &stand) != 1 || !stand) return -1;
  CopyTosChar(kSource, __LINE__, &stand->HostData.Title, nullptr);
  // A wrapper holds one stand: one it held already goes.
  if (AirportStand* old = WrappedStand(copy)) DropAirportStand(&old);
  copy->EngineRecord = stand;
  const int32_t status = CloneAirportStand(stand, from, 0, 0, 0);
  // A copy being placed draws as a dragged stand until it is placed.
  if (mode != 0 && mode != kUndoSnapshot) {
    stand->HostData.IsDragging = 1;
    stand->HostData.InJig = 1;
  }
  stand->HostData.WrapperEntity = copy;
  return status;
}

// ---------------------------------------------------------------------------
// Drawing: the seven draw entries shared by the drawn kinds, over the
// wrapped stand.

struct StandDrawTraits {
  using Record = AirportStand;
  static Record* Wrapped(const void* wrapper) { return WrappedStand(wrapper); }
  static int32_t Draw(DoFuncData& context, Record* record, EmitFn sink) {
    context.CoreObject = record;
    context.EntityObject = record;
    context.EmitPrimitive = sink;
    return DrawAirportStand(&context, record);
  }
};

// ---------------------------------------------------------------------------
// The record's own entries

int32_t IsStandLinkedTo(void* core, ControlEntity*) { return AsStand(core) ? 1 : -1; }

int32_t StandBasePoint(void* core, sPoint* point) {
  AirportStand* stand = AsStand(core);
  if (!stand || !point) return -1;
  *point = stand->Location;
  return 1;
}

int32_t TransformStandEntry(void* core, const sMatrix* matrix) {
  AirportStand* stand = AsStand(core);
  if (!stand) return -1;
  return TransformStand(stand, matrix);
}

int32_t DefineStandGripsEntry(void* core, double, DwgEntityGripList* list) {
  AirportStand* stand = AsStand(core);
  if (!stand) return -1;
  return DefineAirportStandGrips(stand, list);
}

int32_t MoveStandGripEntry(void* core, DwgEntityGrip* grip, const sPoint* point, int16_t*) {
  AirportStand* stand = AsStand(core);
  if (!stand) return -1;
  return MoveAirportStandGrip(stand, grip, point);
}

// A stand can always be exploded into the primitives it draws.
int32_t StandExplodable() { return 1; }

}  // namespace

int32_t RegisterAirportStandEntityFunctions() {
  DwgExternalEntityFunctions* kind = RegisterEntityKind(kWrapperKind, kStructIdAirportStand, 10781, kSource, 501);
  if (!kind) return -1;
  kind->DropFunc = reinterpret_cast<EntityHandlerFn>(&DropStandEntry);
  kind->CloneFunc = reinterpret_cast<EntityHandlerFn>(&CloneStandEntry);
  KindDrawEntries<StandDrawTraits>::Register(kind);
  kind->IsLinkedToFunc = reinterpret_cast<EntityHandlerFn>(&IsStandLinkedTo);
  kind->BasePointFunc = reinterpret_cast<EntityHandlerFn>(&StandBasePoint);
  kind->TransformFunc = reinterpret_cast<EntityHandlerFn>(&TransformStandEntry);
  kind->DefineGripsFunc = reinterpret_cast<EntityHandlerFn>(&DefineStandGripsEntry);
  kind->MoveGripFunc = reinterpret_cast<EntityHandlerFn>(&MoveStandGripEntry);
  kind->GripEditStoppedFunc = reinterpret_cast<EntityHandlerFn>(&StandExplodable);
  return 1;
}
