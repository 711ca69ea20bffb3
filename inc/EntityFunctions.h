#pragma once
// The handler table that each kind of drawing object registers, so that
// generic code (the internal drawing, the host object enabler, the styles) can
// handle paths, parking rows, airport stands and junctions without knowing
// their functions.
#include <cstdint>

#include "StructHeader.h"

struct StyleAttrib;

// A handler entry; each kind stores functions of the entry's own signature.
using EntityHandlerFn = void (*)();

// The layer-name entry: writes the layer name of the object's component
// (attribute) into a buffer of 1,024 characters; 1, or -1 when the object's
// style gives no layer-name prefix.
using LayerNameHandlerFn = int32_t (*)(void* object, StyleAttrib* attribute, char16_t* layerName, int32_t* flag);

struct DwgExternalEntityFunctions {  // struct id 999
  StructHeader Header;
  int32_t DwgStructID;     // kind of the internal-drawing entity that wraps the object
  int32_t ObjectStructID;  // struct id of the object's engine record
  int32_t NameMessageID;   // message that names the kind
  EntityHandlerFn Drop;
  EntityHandlerFn Clone;
  EntityHandlerFn Draw[7];  // DXF output, extents, report entries; [5] scans used components, [6] explodes
  EntityHandlerFn LayerName;
  EntityHandlerFn JunctionHandler1;
  EntityHandlerFn List;
  EntityHandlerFn JunctionHandler2;
  EntityHandlerFn IsLinkedTo;
  EntityHandlerFn ControllingObjectChanged;
  EntityHandlerFn BasePoint;
  EntityHandlerFn Transform;
  EntityHandlerFn DefineGrips;
  EntityHandlerFn MoveGrip;
  EntityHandlerFn GripEditFinished;
  EntityHandlerFn Explodable;
  EntityHandlerFn UpdateInfoDialogs;
  EntityHandlerFn JunctionHandlers[5];
};
