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
  EntityHandlerFn CommandEndedFunc;      // a host command ended
  EntityHandlerFn IsLinkedToFunc;        // whether a link to a controlling object holds
  EntityHandlerFn ControllingObjectChangedFunc;
  EntityHandlerFn BasePointFunc;
  EntityHandlerFn TransformFunc;
  EntityHandlerFn DefineGripsFunc;
  EntityHandlerFn MoveGripFunc;
  EntityHandlerFn GripStatusFunc;       // a grip edit ended or was aborted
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
