#pragma once
// The handler table that each kind of drawing object registers, so that
// generic code (the internal drawing, the host object enabler, the styles, the
// extensions) can handle paths, parking rows, airport stands and junctions
// without knowing their functions. The extensions read the entries by their
// position, so the layout is shared between the deliverables: the record is
// 296 bytes, its entries in the order below. Every entry may be null and
// every caller tests it before calling.
#include <cstddef>
#include <cstdint>

#include "StructHeader.h"

struct StyleAttrib;

// A handler entry; each kind stores functions of the entry's own signature.
using EntityHandlerFn = void (*)();

// The element layer-name entry: writes the layer name of the object's
// component (attribute) into a buffer of 1,024 characters; 1, or -1 when the
// object's style gives no layer-name prefix.
using LayerNameHandlerFn = int32_t (*)(void* object, StyleAttrib* attribute, char16_t* layerName, int32_t* flag);

struct ControlEntity;
struct DoFuncData;
struct DwgEntityGrip;
struct DwgEntityGripList;
struct sMatrix;
struct sPoint;

// The signatures of the entries that the internal drawing calls. A wrapper is
// the internal-drawing entity of the kind (struct id 900-904); a core record
// is the engine record it wraps.
using EmitFn = int32_t (*)(DoFuncData* context);
// The DXF-output entry: draws the wrapped object through a draw context whose
// sink is `primitive`, whose SinkData is the DXF writer's context and whose
// TargetDrawing is `owner`.
using DxfOutHandlerFn = int32_t (*)(void* writerContext, void* owner, void* wrapper, EmitFn primitive);
using DropHandlerFn = int32_t (*)(void* wrapper);
using CloneHandlerFn = int32_t (*)(void* newWrapper, const void* sourceWrapper, int32_t flag);
using ExtentsHandlerFn = int32_t (*)(void* wrapper, double* minX, double* minY, double* maxX, double* maxY,
                                     EmitFn sink);
using IdentifyUsedHandlerFn = int32_t (*)(void* wrapper, EmitFn sink, int32_t depth);
// The three draw entries that nothing calls: with view values (a view point,
// two doubles and the further values of the view), at a scale (0 takes the
// view's own; three ints of the caller) and with one flag set.
using DrawViewHandlerFn = int32_t (*)(void* wrapper, const sPoint* viewPoint, double first, double second,
                                      const void* viewValues, EmitFn sink);
using DrawScaledHandlerFn = int32_t (*)(void* wrapper, void* view, void* context, double scale, int32_t first,
                                        int32_t second, int32_t third, EmitFn sink);
using DrawFlaggedHandlerFn = int32_t (*)(void* wrapper, void* context, EmitFn sink);
using ExplodeHandlerFn = int32_t (*)(void* wrapper, int32_t flag, void* owner, EmitFn sink);
using ListHandlerFn = int32_t (*)(void* core);
// The command-ended entry as the internal drawing's undo and redo call it: told
// when undo or redo puts a wrapper of the kind back (op 3) or makes one the
// live record again (op 2).
using UndoHandlerFn = int32_t (*)(void* core, int32_t op);
using BasePointHandlerFn = int32_t (*)(void* core, sPoint* point);
using TransformHandlerFn = int32_t (*)(void* core, const sMatrix* matrix);
// The link entries that a change of a controlling object goes through: the
// link test (controlled core record, its back link) and the update (the
// controlling core record, the controlled one, the back link, the caller's
// reactor type).
using IsLinkedToHandlerFn = int32_t (*)(void* controlled, ControlEntity* backLink);
using ControllingObjectChangedHandlerFn = int32_t (*)(void* controlling, void* controlled, ControlEntity* backLink,
                                                      int32_t reactorType);
using DefineGripsHandlerFn = int32_t (*)(void* core, double gripSize, DwgEntityGripList* list);
using MoveGripHandlerFn = int32_t (*)(void* core, DwgEntityGrip* grip, const sPoint* point, int16_t* result);
using GripEditFinishedHandlerFn = int32_t (*)(void* core, int32_t flag, int32_t argument1, void* argument2);
using GripEditStoppedHandlerFn = int32_t (*)();
using UpdateInfoDialogsHandlerFn = int32_t (*)(void* core, double value, void* argument1, void* argument2);

// Calls a handler entry with its own signature.
template <typename Fn, typename... Args>
inline int32_t CallEntityHandler(EntityHandlerFn entry, Args... args) {
  return reinterpret_cast<Fn>(entry)(args...);
}

struct DwgExternalEntityFunctions {  // struct id 999
  StructHeader Header;
  int32_t DwgStructID;    // kind of the internal-drawing entity that wraps the object
  int32_t CoreStructID;   // struct id of the object's engine record
  int32_t NameMessageID;  // message that names the kind
  int32_t Reserved;
  EntityHandlerFn DropFunc;   // frees a wrapper's core record
  EntityHandlerFn CloneFunc;  // copies a wrapper's core record into a new wrapper
  // The seven draw entries.
  EntityHandlerFn DxfOutFunc;        // into the DXF writer
  EntityHandlerFn ExtentsFunc;       // into an extents accumulator
  EntityHandlerFn DrawFunc3;         // with view values
  EntityHandlerFn DrawFunc4;         // at a scale
  EntityHandlerFn DrawFunc5;         // with one flag set
  EntityHandlerFn IdentifyUsedFunc;  // marks the layers and line types the object uses
  EntityHandlerFn ExplodeFunc;       // into an explode target
  EntityHandlerFn ElementLayerNameFunc;  // a LayerNameHandlerFn
  EntityHandlerFn QuitFunc;              // the host begins to quit / will quit
  EntityHandlerFn ListFunc;              // the object's listing on the command line
  EntityHandlerFn CommandEndedFunc;      // a host command ended; undo and redo of a wrapper (an UndoHandlerFn)
  EntityHandlerFn IsLinkedToFunc;        // whether a link to a controlling object holds
  EntityHandlerFn ControllingObjectChangedFunc;
  EntityHandlerFn BasePointFunc;
  EntityHandlerFn TransformFunc;
  EntityHandlerFn DefineGripsFunc;
  EntityHandlerFn MoveGripFunc;
  EntityHandlerFn GripStatusFunc;       // a grip edit ended or was aborted (a GripEditFinishedHandlerFn)
  EntityHandlerFn GripEditStoppedFunc;
  EntityHandlerFn UpdateInfoDialogsFunc;
  // The drawing notifications.
  EntityHandlerFn DrawingHook1;
  EntityHandlerFn DrawingOpenedFunc;
  EntityHandlerFn DrawingClosingFunc;
  EntityHandlerFn DrawingSavedFunc1;
  EntityHandlerFn DrawingSavedFunc2;
};
static_assert(sizeof(DwgExternalEntityFunctions) == 296);
static_assert(offsetof(DwgExternalEntityFunctions, DropFunc) == 80);
