// The junction kind of drawing object: its entry in the object-kind registry
// with the handlers through which the internal drawing, the host object
// enabler and the extensions reach junctions without knowing them.
//
// The drop, clone and draw entries take the junction's wrapper (an
// internal-drawing entity of kind 904); the others the junction record
// itself. Roundabouts (1500) and intersections (1506) are both accepted by
// every handler; anything else, or nothing, answers -1. No handler shows a
// message.
#include "jtn/JTN_DWGCODE.h"

#include <string>

#include "CorvaldCadEntity.h"
#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "Junctions.h"
#include "clay/CLAY_Registry.h"
#include "clay/CLAY_Styles.h"
#include "clay/CLAY_Text.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_KindDrawEntries.h"
#include "jtn/JTN_CapacityLink.h"
#include "jtn/JTN_Grips.h"
#include "jtn/JTN_LinageOutput.h"
#include "jtn/JTN_Quantities.h"
#include "jtn/JTN_Transform.h"

namespace {

constexpr char kSource[] = "..\\jtn\\JTN_DWGCODE";
constexpr int32_t kWrapperKind = 904;
constexpr int32_t kUndoSnapshot = 1234;
// ArcadyFlags: the roundabout takes part in the capacity link; the next
// calculation sends it anyway; the next calculation does not send it.
constexpr int32_t kLinkEnabled = 0x1;
constexpr int32_t kLinkSendForced = 0x8000000;
constexpr int32_t kLinkSendSuppressed = 0x10000000;

DwgExternalEntity* AsWrapper(const void* record) {
  if (!record || HeaderOf(record)->StructID != kWrapperKind) return nullptr;
  return static_cast<DwgExternalEntity*>(const_cast<void*>(record));
}

Junction* WrappedJunction(const void* wrapper) {
  const DwgExternalEntity* entity = AsWrapper(wrapper);
  return entity ? AsJunction(entity->EngineRecord) : nullptr;
}

// ---------------------------------------------------------------------------
// Drop and clone

int32_t DropJunctionEntry(void* wrapper) {
  DwgExternalEntity* entity = AsWrapper(wrapper);
  if (!entity) return -1;
  auto* junction = static_cast<CorvaldCadEntity*>(entity->EngineRecord);
  entity->EngineRecord = nullptr;
  return DropJunction(&junction);
}

// The copy is not given a new object number: the host renumbers a copy when
// it places it.
int32_t CloneJunctionEntry(void* newWrapper, const void* sourceWrapper, int32_t mode) {
  DwgExternalEntity* copy = AsWrapper(newWrapper);
  const DwgExternalEntity* source = AsWrapper(sourceWrapper);
  Junction* from = WrappedJunction(sourceWrapper);
  if (!copy || !source || !from) return -1;
  if (mode != 0) copy->Attribs.ImportedData = source->Attribs.ImportedData;
  CopyDwgEntityAttribs(copy->Drawing, &copy->Attribs, source->Drawing, &source->Attribs);
  CorvaldCadEntity* made = nullptr;
  if (CreateJunction(0, from->HostData.DrawingSettings, &made, from->Type, nullptr) != 1 || !AsJunction(made))
    return -1;
  // A wrapper holds one junction: one it held already goes.
  if (auto* old = static_cast<CorvaldCadEntity*>(copy->EngineRecord); AsJunction(old)) DropJunction(&old);
  copy->EngineRecord = made;
  if (mode == kUndoSnapshot || mode == 0) {
    CloneJunction(made, from, 1, 0, 0);
  } else {
    // A copy being placed draws and calculates as a dragged junction.
    CloneJunction(made, from, 1, 1, 0);
    made->HostData.IsDragging = 1;
    made->HostData.InJig = 1;
  }
  made->HostData.WrapperEntity = copy;
  return 1;
}

// ---------------------------------------------------------------------------
// Drawing

struct JunctionDrawTraits {
  using Record = Junction;
  static Record* Wrapped(const void* wrapper) { return WrappedJunction(wrapper); }
  static int32_t Draw(DoFuncData& context, Record* record, EmitFn sink) {
    context.CoreObject = record;
    context.EntityObject = record;
    context.EmitPrimitive = sink;
    return DrawJunction(&context, record);
  }
};

// ---------------------------------------------------------------------------
// The record's own entries

int32_t JunctionQuit(int32_t quit) {
  DropArcadyLink(quit);
  return 1;
}

int32_t ListJunctionEntry(void* core) {
  Junction* junction = AsJunction(core);
  if (!junction) return -1;
  return ReportJunctionQuantities(junction);
}

int32_t JunctionBasePoint(void* core, sPoint* point) {
  if (!point) return -1;
  *point = sPoint{0, 0, 0};
  const Junction* junction = AsJunction(core);
  if (!junction) return -1;
  *point = junction->Location;
  return 1;
}

int32_t TransformJunctionEntry(void* core, const sMatrix* matrix) {
  Junction* junction = AsJunction(core);
  if (!junction || !matrix) return -1;
  return TransformJunction(junction, matrix);
}

// A grip edit ended or was aborted: the junction is calculated afresh. A
// roundabout without the capacity link keeps its geometry; one with the link
// is not sent by that calculation unless a send is forced.
int32_t JunctionGripStatus(void* core, int32_t, int32_t, void*) {
  Junction* junction = AsJunction(core);
  if (!junction) return -1;
  if (JunctionRoundabout* roundabout = AsRoundabout(core)) {
    if (!(roundabout->ArcadyFlags & kLinkEnabled)) return 1;
    if (!(roundabout->ArcadyFlags & kLinkSendForced)) roundabout->ArcadyFlags |= kLinkSendSuppressed;
  }
  junction->RecalculationState = 0;
  RecalculateJunction(junction, 0);
  return 1;
}

int32_t DefineJunctionGripsEntry(void* core, double, DwgEntityGripList* list) {
  Junction* junction = AsJunction(core);
  if (!junction) return -1;
  return CreateJunctionGripsIfRoundabout(junction, list, 0);
}

int32_t MoveJunctionGripEntry(void* core, DwgEntityGrip* grip, const sPoint* point, int16_t*) {
  Junction* junction = AsJunction(core);
  if (!junction) return -1;
  return ProcessJunctionGripEvent(junction, grip, point);
}

int32_t JunctionGripEditStopped() { return 1; }

}  // namespace

int32_t RegisterJunctionEntityFunctions() {
  DwgExternalEntityFunctions* kind = RegisterEntityKind(kWrapperKind, kStructIdJunctionRoundabout, 10780, kSource, 432);
  if (!kind) return -1;
  kind->DropFunc = reinterpret_cast<EntityHandlerFn>(&DropJunctionEntry);
  kind->CloneFunc = reinterpret_cast<EntityHandlerFn>(&CloneJunctionEntry);
  KindDrawEntries<JunctionDrawTraits>::Register(kind);
  kind->ElementLayerNameFunc = reinterpret_cast<EntityHandlerFn>(&GetJunctionStyleLayerName);
  kind->QuitFunc = reinterpret_cast<EntityHandlerFn>(&JunctionQuit);
  kind->ListFunc = reinterpret_cast<EntityHandlerFn>(&ListJunctionEntry);
  kind->CommandEndedFunc = reinterpret_cast<EntityHandlerFn>(&CapacityLinkCommandEnded);
  kind->BasePointFunc = reinterpret_cast<EntityHandlerFn>(&JunctionBasePoint);
  kind->TransformFunc = reinterpret_cast<EntityHandlerFn>(&TransformJunctionEntry);
  kind->DefineGripsFunc = reinterpret_cast<EntityHandlerFn>(&DefineJunctionGripsEntry);
  kind->MoveGripFunc = reinterpret_cast<EntityHandlerFn>(&MoveJunctionGripEntry);
  kind->GripStatusFunc = reinterpret_cast<EntityHandlerFn>(&JunctionGripStatus);
  kind->GripEditStoppedFunc = reinterpret_cast<EntityHandlerFn>(&JunctionGripEditStopped);
  kind->DrawingOpenedFunc = reinterpret_cast<EntityHandlerFn>(&CapacityLinkDrawingOpened);
  kind->DrawingClosingFunc = reinterpret_cast<EntityHandlerFn>(&CapacityLinkDrawingClosing);
  kind->DrawingSavedFunc1 = reinterpret_cast<EntityHandlerFn>(&CapacityLinkDrawingSavedSameName);
  kind->DrawingSavedFunc2 = reinterpret_cast<EntityHandlerFn>(&CapacityLinkDrawingSavedNewName);
  return 1;
}

int32_t BuildJunctionLayerName(CorvaldCadEntity* junction, const char16_t* elementText, char16_t* layerName,
                               int32_t capacity) {
  if (layerName && capacity > 0) CopyText(layerName, capacity, u"0");
  if (!junction) return -1;
  if (!junction->HostData.ReportingStyle) GetReportStyleAttrib(nullptr, junction, 0);
  const ReportingStyle* style = junction->HostData.ReportingStyle;
  // Templates and element texts are taken as plain text: only the first
  // "#" of the template stands for the object number.
  std::u16string name = u"0";
  const bool templated = style && sCharLen(style->LayerNamePrefix) > 0;
  if (templated) {
    name = sCharPtr(style->LayerNamePrefix);
    if (const size_t hash = name.find(u'#'); hash != std::u16string::npos)
      name.replace(hash, 1, DecimalText(junction->HostData.ID));
  }
  if (elementText && elementText[0]) {
    const std::u16string own = elementText;
    if (own[0] == u'+')
      name += own.substr(1);
    else
      name = own;
  }
  const DrawingSettings* settings = junction->HostData.DrawingSettings;
  if (settings && settings->XRefLayerNames) {
    size_t length = 0;
    while (length < kDrawingSettingsPathChars && settings->XRefName[length]) ++length;
    if (length > 0) name = std::u16string(settings->XRefName, length) + u"|" + name;
  }
  if (layerName && capacity > 0) CopyText(layerName, capacity, name);
  return templated ? 1 : -1;
}

int32_t GetJunctionStyleLayerName(void* object, StyleAttrib* attribute, char16_t* layerName, int32_t* flag) {
  if (flag) *flag = 0;
  auto* junction = static_cast<CorvaldCadEntity*>(object);
  const char16_t* own = attribute ? sCharPtr(attribute->LayerName) : nullptr;
  return BuildJunctionLayerName(junction, own, layerName, kStyleLayerNameChars);
}

int32_t GetJunctionLayerName(DoFuncData* context, char16_t* layerName, void*) {
  if (layerName) layerName[0] = u'\0';
  if (!context) return -1;
  auto* junction = static_cast<CorvaldCadEntity*>(context->CoreObject);
  if (!junction) {
    if (layerName) CopyText(layerName, kJunctionLayerNameChars, u"0");
    return -1;
  }
  // The element in hand: the attributes the drawing set last name it.
  const char16_t* own = nullptr;
  if (const EntityAttribDetails* attributes = context->CurrentAttributes) {
    if (sCharLen(attributes->LayerName) > 0) {
      own = sCharPtr(attributes->LayerName);
    } else if (attributes->AttribType > 0) {
      if (const StyleAttrib* element = GetReportStyleAttrib(nullptr, junction, attributes->AttribType))
        own = sCharPtr(element->LayerName);
    }
  }
  return BuildJunctionLayerName(junction, own, layerName, kJunctionLayerNameChars);
}
