#include "jtn/JTN_DWGCODE.h"

#include <string>

#include "clay/CLAY_Registry.h"
#include "clay/CLAY_Styles.h"
#include "clay/CLAY_Text.h"
#include "CorvaldCadEntity.h"
#include "DoFuncData.h"
#include "DrawingSettings.h"

int32_t RegisterJunctionEntityFunctions() {
  DwgExternalEntityFunctions* kind = RegisterEntityKind(904, 1500, 10780, "..\\jtn\\JTN_DWGCODE", 432);
  if (kind) kind->ElementLayerNameFunc = reinterpret_cast<EntityHandlerFn>(&GetJunctionStyleLayerName);
  return 1;
}

int32_t GetJunctionStyleLayerName(void* object, StyleAttrib* attribute, char16_t* layerName, int32_t* flag) {
  if (flag) *flag = 0;
  if (layerName) CopyText(layerName, kStyleLayerNameChars, u"0");
  auto* junction = static_cast<CorvaldCadEntity*>(object);
  if (!junction) return -1;
  if (!junction->HostData.ReportingStyle) GetReportStyleAttrib(nullptr, junction, 0);
  const ReportingStyle* style = junction->HostData.ReportingStyle;
  if (!style || sCharLen(style->LayerNamePrefix) == 0) return -1;

  std::u16string name = sCharPtr(style->LayerNamePrefix);
  if (const size_t hash = name.find(u'#'); hash != std::u16string::npos)
    name.replace(hash, 1, DecimalText(junction->HostData.ID));
  if (attribute) {
    const std::u16string own = sCharPtr(attribute->LayerName);
    if (!own.empty() && own[0] == u'+')
      name += own.substr(1);
    else if (!own.empty())
      name = own;
  }
  const DrawingSettings* settings = junction->HostData.DrawingSettings;
  if (settings && settings->XRefLayerNames) {
    size_t length = 0;
    while (length < kDrawingSettingsPathChars && settings->XRefName[length]) ++length;
    name = std::u16string(settings->XRefName, length) + u"|" + name;
  }
  if (layerName) CopyText(layerName, kStyleLayerNameChars, name);
  return 1;
}

// Junctions keep no drawing of their own yet: nothing is emitted.
int32_t DrawJunction(DoFuncData* context, CorvaldCadEntity* junction) {
  if (!context || !junction) return -1;
  return context->Abort ? 0 : 1;
}

int32_t GetJunctionLayerName(DoFuncData* context, char16_t* layerName, void*) {
  if (layerName) layerName[0] = u'\0';
  if (!context) return -1;
  return GetJunctionStyleLayerName(context->CoreObject, nullptr, layerName, nullptr);
}
