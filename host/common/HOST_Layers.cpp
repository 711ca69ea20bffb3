// Layers and line types of the objects' drawings: the layer-name template,
// the characters a layer name may not hold, line types found or loaded, and
// the drawing's tables listed into its settings.
#include "host/common/HOST_Layers.h"

#include <cstdio>
#include <string>
#include <vector>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "DrawingSettings.h"
#include "host/common/HOST_ObjectClasses.h"
#include "host/common/HOST_ObjectIds.h"
#include "host/common/HOST_Services.h"
#include "kovex/kvdbsymtb.h"
#include "LineDetails.h"
#include "Paths.h"
#include "Reports.h"
#include "SpineVehicle.h"
#include "Slots.h"
#include "Styles.h"
#include "EntityFunctions.h"
#include "clay/CLAY_sChar.h"

namespace {

constexpr char kSource[] = "..\\host\\common\\HOST_Layers";
// Upper bound of the text CleanVehicleName returns. It bounds only the vehicle's share of a layer
// name; the whole name is bounded separately by kLayerNameChars.
constexpr int32_t kVehiclePartChars = 20;
constexpr int32_t kLineTypeDescriptionChars = 520;
constexpr char16_t kContinuous[] = u"CONTINUOUS";
constexpr char16_t kHostLineTypeFile[] = u"kovex.lin";

// Only the unaccented Latin letters count, whatever the locale. An accented letter is therefore
// neither letter nor word mark to CleanVehicleName, which drops it and starts a new word: "Träger"
// becomes "TrGer".
bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// The object's number as "%.2li" gives it: at least two digits, a sign
// before them.
std::u16string TwoDigitNumber(int32_t number) {
  // Sixteen bytes hold the longest 32-bit value, "-2147483648", and its terminator. The precision
  // pads with zeros and does not count the sign: 7 gives "07", -5 gives "-05", 123 stays "123".
  char text[16];
  std::snprintf(text, sizeof text, "%.2li", static_cast<long>(number));
  return std::u16string(text, text + std::char_traits<char>::length(text));
}

// The object's own settings win over the ones passed in; `given` serves only when the object is
// null or has none. The result can still be null, so callers have to test it.
const DrawingSettings* SettingsOf(const CorvaldCadEntity* object, const DrawingSettings* given) {
  if (object && object->HostData.DrawingSettings) return object->HostData.DrawingSettings;
  return given;
}

KvDbDatabase* DatabaseOf(const CorvaldCadEntity* object) {
  if (!object) return nullptr;
  return GetCurrentCADDwgDatabaseFromPath(object);
}

}  // namespace

// Builds the name in one pass, using `wordStart` to go back over the current word, either to raise
// its case or to remove it. "box van 7.5t (long)" gives "BoxVan7.5T": the spaces end words, the
// "7" turns its word to upper case so the "t" follows, and the bracket ends the name.
std::u16string CleanVehicleName(std::u16string_view name) {
  std::u16string out;
  size_t wordStart = 0;
  bool inWord = false;
  bool wordUpper = false;  // the word met a digit, "-" or "."
  for (const char16_t c : name) {
    if (c == u'(' || c == u')' || c == u':' || c == u';' || c == u'[' || c == u']' || c == u'{' || c == u'}')
      break;
    const bool letter = IsLetter(c);
    const bool wordMark = IsDigit(c) || c == u'-' || c == u'.';
    // Any other character is dropped but closes the word, so the next letter is capitalised; this
    // is what keeps words apart once their spaces are gone.
    if (!letter && !wordMark) {
      inWord = false;
      continue;
    }
    // Reached only with a character that would be added to a full name. A letter, digit or "."
    // continues the current word, so that word is cut back to its start; a "-" ends the name and
    // leaves the word standing. Outside a word nothing is cut. A first word of 21 letters
    // therefore leaves an empty text.
    if (out.size() >= static_cast<size_t>(kVehiclePartChars)) {
      // A word that does not fit goes whole.
      if (letter || IsDigit(c) || c == u'.') out.resize(inWord ? wordStart : out.size());
      break;
    }
    if (!inWord) {
      inWord = true;
      wordStart = out.size();
      wordUpper = false;
      // A word's first letter is added here and must skip the code below, which would write it a
      // second time in lower case. A word that starts with a digit, "-" or "." goes on to the
      // word-mark branch instead.
      if (letter) {
        out.push_back(Upper(c));
        continue;
      }
    }
    if (wordMark) {
      // The letters already written were lowered before the mark was seen, so they are raised now,
      // once per word: "ab3c" stands as "Ab" when the "3" arrives, becomes "AB3" and ends as
      // "AB3C".
      if (!wordUpper)
        for (size_t i = wordStart; i < out.size(); ++i) out[i] = Upper(out[i]);
      wordUpper = true;
      out.push_back(c);
    } else {
      out.push_back(wordUpper ? Upper(c) : Lower(c));
    }
  }
  return out;
}

// Returns 1 even when there is no buffer or no settings, so the result says nothing about success.
// Callers look at `name`, which is emptied before anything can fail.
int32_t GetUserDefinedPathLayerNamePrefix(const DrawingSettings* settings, const CorvaldCadEntity* object,
                                          char16_t* name) {
  if (!name) return 1;
  name[0] = u'\0';
  const DrawingSettings* source = SettingsOf(object, settings);
  if (!source) return 1;
  const std::u16string_view pattern(source->CorvaldPathBaseLayerName);
  std::u16string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char16_t c = pattern[i];
    const bool doubled = i + 1 < pattern.size() && pattern[i + 1] == c;
    // The doubled character is tested before the single one, and the extra step skips its twin.
    // Pairs are taken from the left: with number 7, "P###" gives "P#07".
    if ((c == u'#' || c == u'$') && doubled) {
      out.push_back(c);
      ++i;
    } else if (c == u'#' && object) {
      out += TwoDigitNumber(object->HostData.ID);
    } else if (c == u'$' && object) {
      // The cast to a path header is made only after the record's kind confirms it. For another
      // kind of object, or a path without a vehicle, "$" adds nothing, whereas without any object
      // it stays in the text.
      const auto* path = object->Header.StructID == kStructIdPathHeader ? reinterpret_cast<const PathHeader*>(object)
                                                                        : nullptr;
      if (path && path->SpineVehicle) out += CleanVehicleName(path->SpineVehicle->VehicleName);
    } else {
      out.push_back(c);
    }
  }
  // Vehicle and template texts are copied, never used as formats; the
  // buffer bounds the result.
  CopyText(name, kLayerNameChars, out);
  return 1;
}

// Characters are dropped, not replaced, so different names can meet on one layer: "A/B" and "AB"
// both give "AB". The "|" that LocalGetLayerName puts behind a reference's name is among those
// dropped.
std::u16string LegalLayerName(std::u16string_view name) {
  static constexpr char16_t kIllegal[] = u"`,:;=?*<>/\\|'\"";
  std::u16string out;
  for (const char16_t c : name)
    if (std::u16string_view(kIllegal).find(c) == std::u16string_view::npos) out.push_back(c);
  if (out.empty()) out = u"0";
  return out;
}

int32_t SetLineTypeID(CorvaldCadEntity* object, const LineTypeDetails* lineType, KvDbObjectId& id, int32_t load) {
  // Cleared before any test, so that each path returning -1 leaves a null id and no value from an
  // earlier call.
  id = KvDbObjectId{};
  KvDbDatabase* database = VoidIsValidCorvaldCadEntity(object) ? DatabaseOf(object) : nullptr;
  if (!database) return -1;
  char16_t wanted[kLineTypeDescriptionChars + 1] = {};
  // Without a line type the search is for CONTINUOUS itself. An empty description skips both the
  // look-up and the loading and goes straight to the CONTINUOUS fall-back.
  if (lineType)
    GetLineTypeDescription(lineType, wanted, static_cast<int32_t>(sizeof wanted));
  else
    CopyText(wanted, kLineTypeDescriptionChars + 1, kContinuous);
  const KvDbLinetypeTable& table = database->linetypeTable();
  KvDbObjectId found;
  if (wanted[0] && table.getAt(wanted, found) == Kv::eOk) {
    id = found;
    return 1;
  }
  // A line type the drawing lacks comes from the host's own file; a file
  // that cannot give it leaves the fall-back.
  if (wanted[0] && load) {
    // The result of the loading is not used; the second look-up decides whether the line type has
    // arrived. A file that lacks it therefore ends in the fall-back, not in an error.
    database->loadLineTypeFile(wanted, kHostLineTypeFile);
    if (table.getAt(wanted, found) == Kv::eOk) {
      id = found;
      return 1;
    }
  }
  if (table.getAt(kContinuous, found) == Kv::eOk) {
    id = found;
    return 1;
  }
  return -1;
}

// The order matters: the table is opened first, and only then is the old list released, so a
// return of -1 never costs the caller the list it had.
int32_t _impGetLoadedLayers(DrawingSettings* settings) {
  if (!settings) return -1;
  KvDbDatabase* database = GetCurrentCADDwgDatabaseFromDrawingSettings(settings);
  KvDbLayerTable* table = nullptr;
  // A table that cannot be read leaves the list as it was.
  if (!database || kvdbOpenObject(table, database->layerTableId(), Kv::kForRead) != Kv::eOk) return -1;
  ReleaseListMemory(settings->Layers.Head, nullptr, kSource, __LINE__);
  // The released head must not stay in the settings, and AddToLList below needs an empty list to
  // start from.
  settings->Layers = LinkedList();
  for (const std::u16string& name : table->names()) {
    auto* layer = AllocateRecord<LayerDetails>(304, kSource, __LINE__);
    // When memory runs out the listing stops, keeps the layers added so far and still returns 1,
    // after closing the table.
    if (!layer) break;
    CopyText(layer->Name, kLayerDetailsNameChars, name);
    AddToLList(layer, &settings->Layers);
  }
  table->close();
  return 1;
}

namespace {

// The object's style as its drawing lists it: the first whose id is the
// object's style id or whose kind is the object's kind.
ReportingStyle* StyleOf(const CorvaldCadEntity* object, ReportingStyle* given) {
  // A given style replaces the object's own only as the starting value. When the object has
  // settings and a style id other than 0, the listed style is returned instead, or null if none
  // matches, even though a style was given.
  ReportingStyle* style = given ? given : object->HostData.ReportingStyle;
  const DrawingSettings* settings = object->HostData.DrawingSettings;
  if (!style || !settings || object->HostData.ReportingStyleID == 0) return style;
  for (void* item = settings->ReportingStyles.Head; item; item = HeaderOf(item)->Next) {
    auto* listed = static_cast<ReportingStyle*>(item);
    if (listed->ID == object->HostData.ReportingStyleID || listed->TypeID == object->Header.StructID) return listed;
  }
  return nullptr;
}

}  // namespace

// The return value is 1 on failure too; whether a layer was made shows only in `id`, which is null
// otherwise. _impValidateCorvaldCadEntityLayers relies on that to know if anything was created.
int32_t CreateLayerFromStyle(KvDbDatabase* database, CorvaldCadEntity* object, int32_t baseFlag,
                             ReportingStyle* style, StyleAttrib* component, const char16_t* layerName,
                             KvDbObjectId& id) {
  id = KvDbObjectId{};
  if (!VoidIsValidCorvaldCadEntity(object) || !database) return 1;
  style = StyleOf(object, style);
  StyleAttrib* found = nullptr;
  const std::u16string wanted = component ? sCharString(component->LayerName) : std::u16string();
  for (void* item = style ? style->Attribs.Head : nullptr; item && !found; item = HeaderOf(item)->Next) {
    auto* attribute = static_cast<StyleAttrib*>(item);
    // The style's component is matched by layer name, not by pointer, and only components with a
    // negative ID qualify. The first match ends the loop. Without a match the layer is still made,
    // but keeps the defaults of a new record.
    if (attribute->ID < 0 && sCharString(attribute->LayerName) == wanted) found = attribute;
  }
  KvDbLayerTable* table = nullptr;
  if (kvdbOpenObject(table, database->layerTableId(), Kv::kForWrite) != Kv::eOk) return 1;
  auto* layer = new KvDbLayerTableRecord();
  // The name is set first, and a refused name never reaches the table. Until `add` succeeds the
  // record belongs to this function and is deleted on failure; afterwards it is in the table and
  // is closed instead.
  if (layer->setName(layerName ? layerName : u"") != Kv::eOk || table->add(id, layer) != Kv::eOk) {
    // A name the host refuses: the record goes.
    delete layer;
    id = KvDbObjectId{};
    table->close();
    return 1;
  }
  if (found) {
    // A `baseFlag` other than 0 keeps the layer on whatever the component says. With 0 the
    // component's lowest flag bit decides: set means on, clear means off.
    layer->setIsOff(baseFlag == 0 && (found->Flags & 1) == 0);
    // Red sits in the lowest byte, and the casts cut off the higher ones: 0x000080FF gives red
    // 255, green 128, blue 0.
    const int32_t rgb = found->RGB;  // 0x00BBGGRR
    layer->setColor(KvCmColor::fromRgb(static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                                       static_cast<uint8_t>(rgb >> 16)));
    KvDbObjectId lineType;
    // SetLineTypeID searches the object's own current drawing, not `database`.
    // _impValidateCorvaldCadEntityLayers passes that same drawing, so the id fits the layer. When
    // no line type is found the layer keeps its default.
    if (SetLineTypeID(object, found->LineType, lineType, 1) == 1) layer->setLinetypeObjectId(lineType);
    // The weight found by its id is kept in the style's component, so later calls for the same
    // component skip the search.
    if (!found->LineWeight) found->LineWeight = FindMatchingLineWeight(object->HostData.DrawingSettings, found->LineWeightID);
    layer->setLineWeight(found->LineWeight ? found->LineWeight->Value : -3);
  }
  layer->close();
  table->close();
  return 1;
}

namespace {

constexpr char16_t kFixedLayerCode[] = u"V070PX$xxGBSWP";

// A null object and a negative value both count as convention 0, so the callers need only compare
// with 0 to 4 and above.
int32_t ConventionOf(const CorvaldCadEntity* object) {
  const int32_t convention = object ? object->HostData.LayeringConvention : 0;
  return convention < 0 ? 0 : convention;
}

// False means either that the layer is missing or that the table could not be read. A readable
// table without the layer sets `id` to null; an unreadable one leaves it untouched. The table is
// closed before returning, because callers go on to open it for writing.
bool LayerExists(KvDbDatabase* database, const std::u16string& name, KvDbObjectId* id = nullptr) {
  KvDbLayerTable* table = nullptr;
  if (!database || kvdbOpenObject(table, database->layerTableId(), Kv::kForRead) != Kv::eOk) return false;
  KvDbObjectId found;
  const bool exists = table->getAt(name, found) == Kv::eOk;
  table->close();
  if (id) *id = found;
  return exists;
}

}  // namespace

// Each convention up to 4 may leave the name empty, and one shared step then takes the entity's
// current layer. Convention 0 fills nothing and so always gets there, as does a null path, which
// counts as 0.
char16_t* GetPathLayerName(PathHeader* path, swpaPathData* entity, char16_t* name) {
  if (!name) return name;
  name[0] = u'\0';
  auto* object = reinterpret_cast<CorvaldCadEntity*>(path);
  const int32_t convention = ConventionOf(object);
  if (convention > 4) return name;
  if (convention == 1 || convention == 3 || convention == 4) {
    // No settings are passed, so the template comes from the object's own settings alone. If it
    // has none, the name stays empty and the entity's layer is used.
    GetUserDefinedPathLayerNamePrefix(nullptr, object, name);
  } else if (convention == 2) {
    std::u16string code = kFixedLayerCode;
    code += object ? TwoDigitNumber(object->HostData.ID) : std::u16string(u"xx");
    CopyText(name, kLayerNameChars, code);
  }
  if (name[0] == u'\0') CopyText(name, kLayerNameChars, entity ? entity->layer() : std::u16string());
  return name;
}

int32_t CreatePathLayer(PathHeader* path, swpaPathData* entity, KvDbObjectId& layerId, const char16_t* name) {
  if (ConventionOf(reinterpret_cast<CorvaldCadEntity*>(path)) > 4) return -1;
  if (!name || !name[0]) {
    if (!entity) return -1;
    layerId = entity->layerId();
    return 1;
  }
  // Cleaned before the look-up, so that the search and the creation use the same text. Otherwise a
  // layer made under its cleaned name would not be found again on the next call.
  const std::u16string legal = LegalLayerName(name);
  // An entity not yet in a drawing takes the drawing it is being made for.
  KvDbDatabase* database =
      entity && entity->database() ? entity->database() : static_cast<KvDbDatabase*>(_impGetCurrentCADDwgDatabasePtr());
  if (!database) return -1;
  if (LayerExists(database, legal, &layerId)) return 1;
  KvDbLayerTable* table = nullptr;
  if (kvdbOpenObject(table, database->layerTableId(), Kv::kForWrite) != Kv::eOk) return -1;
  auto* layer = new KvDbLayerTableRecord();
  KvDbObjectId id;
  // The new id goes into a local and reaches `layerId` only after the table has taken the record,
  // so a refused name returns -1 without handing out an id.
  const bool added = layer->setName(legal) == Kv::eOk && table->add(id, layer) == Kv::eOk;
  if (added)
    layer->close();
  else
    delete layer;
  table->close();
  if (!added) return -1;
  layerId = id;
  return 1;
}

// Asks the handler registered for the object's kind for each name: first with a null component for
// the base layer, then once per drawn component of the style. Missing layers are made from the
// style. It returns 1 in every case, also when the object is invalid or no handler is registered.
int32_t _impValidateCorvaldCadEntityLayers(CorvaldCadEntity* object) {
  if (!VoidIsValidCorvaldCadEntity(object)) return 1;
  KvDbDatabase* database = DatabaseOf(object);
  DwgExternalEntityFunctions* functions = FindExternalFuncFromID(object->Header.StructID);
  auto layerName = functions ? reinterpret_cast<LayerNameHandlerFn>(functions->ElementLayerNameFunc) : nullptr;
  if (!database || !layerName) return 1;
  char16_t name[kLayerNameChars] = {};
  int32_t flag = 0;
  if (layerName(object, nullptr, name, &flag) != 1 || !name[0]) return 1;
  bool created = false;
  KvDbObjectId id;
  if (!LayerExists(database, name)) {
    // The base layer is made with flag 1, so it is never switched off; the components below pass 0
    // and follow their own flag.
    CreateLayerFromStyle(database, object, 1, nullptr, nullptr, name, id);
    created = created || !id.isNull();
  }
  ReportingStyle* style = StyleOf(object, nullptr);
  for (void* item = style ? style->Attribs.Head : nullptr; item; item = HeaderOf(item)->Next) {
    auto* component = static_cast<StyleAttrib*>(item);
    if (!(component->Flags & 1) || GetReportStyleAttribCreateLayerFlag(component->ID) != 1) continue;
    // Emptied for each component, so that a handler that writes nothing is skipped instead of
    // repeating the previous component's name.
    name[0] = u'\0';
    if (layerName(object, component, name, &flag) != 1 || !name[0]) continue;
    if (!LayerExists(database, name)) {
      CreateLayerFromStyle(database, object, 0, style, component, name, id);
      created = created || !id.isNull();
    }
    // Called for its effect of loading the line type into the drawing, also when the layer already
    // existed. It overwrites `id`, which is why `created` has to be settled before this line.
    SetLineTypeID(object, component->LineType, id, 1);
  }
  if (created) {
    // The object's entity draws on the new layers from now on, so it is
    // refreshed. An object that no entity shows yet is not given one here:
    // its maker inserts it once it is complete.
    KvDbObjectId entity;
    if (GetCADObjectId(&object->HostData.OwningEntityId, entity) == 1) SaveCorvaldCadEntityToDrawing(object);
    FlushCADGraphics();
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Report layers

namespace {

// ElementSuffixOf takes the first row that fits. Both outline kinds use the rows of the first
// kind, told apart by shape group; a group without a row, such as -3, adds no suffix. The
// Servicing outline and the service report carry the same names, so within one report and
// direction they share a layer.
constexpr LayerElementSuffix kElementSuffixes[] = {
    {kSubReportOutlineWithLoci, -2, u"Bodies", u"B", true},
    {kSubReportOutlineWithLoci, -4, u"VerticalClearance", u"VC", true},
    {kSubReportOutlineWithLoci, -5, u"Load", u"L", true},
    {kSubReportOutlineWithLoci, -6, u"JetTemp", u"JT", true},
    {kSubReportOutlineWithLoci, -7, u"JetVel", u"JV", true},
    {kSubReportOutlineWithLoci, -8, u"Noise", u"N", true},
    {kSubReportOutlineWithLoci, -9, u"Visibility", u"V", true},
    {kSubReportOutlineWithLoci, -11, u"Pantograph", u"P", true},
    {kSubReportOutlineWithLoci, -12, u"Servicing", u"SP", true},
    {kSubReportOutlineWithLoci, -21, u"UserDef1", u"U1", true},
    {kSubReportOutlineWithLoci, -22, u"UserDef2", u"U2", true},
    {kSubReportOutlineWithLoci, -23, u"UserDef3", u"U3", true},
    {kSubReportChassis, 0, u"Chassis", u"C", true},
    {kSubReportSymbols, 0, u"Symbols", u"S", true},
    {kSubReportText, 0, u"Text", u"T", true},
    {kSubReportProfile, 0, u"Profile", u"PR", false},
    {kSubReportSteeringGraph, 0, u"Graph", u"GR", false},
    {kSubReportServiceReport, 0, u"Servicing", u"SP", true},
    {kSubReportSafetyBox, 0, u"Safety", u"Y", true},
    {kSubReportSightLines, 0, u"SightLines", u"SL", true},
    {kSubReportClearance, 0, u"Clearance", u"CL", true},
};

// Tests a range, so it depends on the sub-report kinds being numbered without strangers between
// the two limits. A new kind outside them would not be recognised, and its outputs would lose
// report number and suffix. The record must begin with the common header.
bool IsSubReport(const void* record) {
  if (!record) return false;
  const int32_t kind = HeaderOf(record)->StructID;
  return kind >= kSubReportHeader && kind <= kSubReportClearance;
}

// The suffix row of a sub-report; null for the kinds that add none.
const LayerElementSuffix* ElementSuffixOf(const SubReport_Header* subReport) {
  int32_t kind = subReport->Header.StructID;
  const bool outline = kind == kSubReportOutlineWithLoci || kind == kSubReportOutlineWithoutLoci;
  if (outline) kind = kSubReportOutlineWithLoci;  // both outline kinds share their rows
  // The shape group is compared for outlines only; for the other kinds the row's 0 is a filler and
  // the sub-report's own group is ignored.
  for (const LayerElementSuffix& row : kElementSuffixes)
    if (row.SubReportKind == kind && (!outline || row.ShapeGroupKind == subReport->ShapeGroupTypeID)) return &row;
  return nullptr;
}

// The main report that holds the sub-report: among the path's, else the
// global record's internal report; null when none does.
MainReport* MainReportOf(PathHeader* path, const SubReport_Header* subReport) {
  // Compares addresses, so only the very record in the list counts, not a copy with equal
  // contents.
  const auto holds = [&](MainReport* report) {
    for (void* item = report->SubReports.Head; item; item = HeaderOf(item)->Next)
      if (item == subReport) return true;
    return false;
  };
  if (path)
    for (void* item = path->MainReports.Head; item; item = HeaderOf(item)->Next)
      if (holds(static_cast<MainReport*>(item))) return static_cast<MainReport*>(item);
  if (Settings && holds(&Settings->InternalReport)) return &Settings->InternalReport;
  return nullptr;
}

// The name of the layer record an id opens as; false when it is none.
bool LayerNameOf(const KvDbObjectId& id, std::u16string& name) {
  KvDbLayerTableRecord* layer = nullptr;
  if (id.isNull() || kvdbOpenObject(layer, id, Kv::kForRead) != Kv::eOk) return false;
  name = layer->getName();
  layer->close();
  return true;
}

template <typename Record>
bool OpensAsRecord(const KvDbObjectId& id) {
  // Opening the id as the wanted type is the whole test; the record is closed at once, so nothing
  // stays open for the caller.
  Record* record = nullptr;
  if (id.isNull() || kvdbOpenObject(record, id, Kv::kForRead) != Kv::eOk) return false;
  record->close();
  return true;
}

std::u16string TrimSpaces(std::u16string text) {
  const size_t first = text.find_first_not_of(u' ');
  // An all-blank text has to leave here, since `substr` throws when its start lies beyond the end.
  if (first == std::u16string::npos) return std::u16string();
  return text.substr(first, text.find_last_not_of(u' ') - first + 1);
}

}  // namespace

std::span<const LayerElementSuffix> LayerElementSuffixes() { return kElementSuffixes; }

// The sources are tried in a fixed order: cached layer, the entity's layer, the block's own name,
// then the built name. For example, under convention 1 with template "P#", path 7, report 2 and
// the forward Bodies outline, the result is "P07R02BodiesFwd"; convention 2 puts its fixed code
// before "07R02BF".
char16_t* LocalGetLayerName(DrawingSettings* settings, swpaPathData* entity, PathHeader* path,
                            MainReport* mainReport, SubReport_Header* subReport, EntityAttribDetails* attributes,
                            char16_t* name) {
  if (!name) return name;
  name[0] = u'\0';
  std::u16string out;
  if (entity && attributes && attributes->LayerNumber != 0) {
    KvDbObjectId id;
    if (entity->GetRequiredObject(attributes->LayerNumber, id) == 1 && LayerNameOf(id, out)) {
      CopyText(name, kLayerNameChars, out);
      return name;
    }
    // The cached index no longer leads to a layer. Setting it to 0 makes CreateOrUpdateLayer and
    // SetLayerID look the layer up again, as both leave any other value alone.
    attributes->LayerNumber = 0;
  }
  // The drawers name any object here; only a path has display and report
  // records of its own.
  const auto* object = reinterpret_cast<const CorvaldCadEntity*>(path);
  if (path && path->Header.StructID != kStructIdPathHeader) path = nullptr;
  if (!settings) settings = object ? object->HostData.DrawingSettings : nullptr;
  if (!settings && Settings) settings = &Settings->DefaultDrawingSettings;
  int32_t convention = object ? object->HostData.LayeringConvention : settings ? settings->LayeringConvention : 0;
  if (convention < 0) convention = 0;
  // Returns before the block's own name and the reference prefix are considered. Without an
  // entity, convention 3 goes on and uses the template.
  if (entity && (convention == 0 || convention == 3)) {
    CopyText(name, kLayerNameChars, entity->layer());
    return name;
  }
  bool whole = false;
  if (attributes) {
    // CreateOrUpdateLayer and SetLayerID pass neither report nor sub-report; both are recovered
    // here from the block's owner. The owner may be another kind of record, hence the test before
    // the cast.
    if (!subReport && IsSubReport(attributes->OwnerRecord))
      subReport = static_cast<SubReport_Header*>(attributes->OwnerRecord);
    if (!mainReport && subReport) mainReport = MainReportOf(path, subReport);
    if (!sCharString(attributes->LayerName).empty()) {
      out = sCharString(attributes->LayerName);
      whole = true;
    }
  }
  if (!whole) {
    // The path's own layer name replaces only the base part; report number and suffix still follow
    // it. A block's own name, marked by `whole`, takes neither.
    if (path && !sCharString(path->Graphics.LayerName).empty()) {
      out = sCharString(path->Graphics.LayerName);
    } else if (convention == 1 || convention == 3 || convention == 4) {
      char16_t prefix[kLayerNameChars];
      GetUserDefinedPathLayerNamePrefix(settings, object, prefix);
      out = prefix;
    } else if (convention == 2) {
      out = kFixedLayerCode;
      out += object ? TwoDigitNumber(object->HostData.ID) : std::u16string(u"xx");
    }
    // Convention 4 stops after the report number, while 1 and 2 go on to the element's suffix.
    // Convention 3 adds neither and keeps the bare base name.
    if (mainReport && (convention == 1 || convention == 2 || convention == 4))
      out += TrimSpaces(u"R" + TwoDigitNumber(mainReport->ReportNumber));
    if (attributes && subReport && (convention == 1 || convention == 2)) {
      if (const LayerElementSuffix* suffix = ElementSuffixOf(subReport)) {
        out += convention == 1 ? suffix->LongName : suffix->ShortName;
        if (suffix->WithDirection && attributes->Direction == 0) out += convention == 1 ? u"Fwd" : u"F";
        if (suffix->WithDirection && attributes->Direction == 1) out += convention == 1 ? u"Rev" : u"R";
      }
    }
  }
  // Applies to a block's own name as well, since it stands outside the `whole` test: with
  // reference name "Site", "P07R02" becomes "Site|P07R02".
  if (settings && settings->XRefLayerNames) out = std::u16string(settings->XRefName) + u"|" + out;
  CopyText(name, kLayerNameChars, out);
  return name;
}

char16_t* _impGetLayerName(DrawingSettings* settings, PathHeader* path, MainReport* mainReport,
                           SubReport_Header* subReport, void* attributes, char16_t* name) {
  // The entity may fail to open; the name is then built without a cached layer or the entity's
  // layer. If it did open, it is closed only after the name has been copied out.
  swpaPathData* entity = OpenPathEntity(path, Kv::kForRead);
  LocalGetLayerName(settings, entity, path, mainReport, subReport, static_cast<EntityAttribDetails*>(attributes),
                    name);
  if (entity) entity->close();
  return name;
}

int32_t CreateOrUpdateLayer(PathHeader* path, swpaPathData* entity, int32_t creationAllowed,
                            EntityAttribDetails* attributes) {
  if (!entity || !attributes) return -1;
  KvDbDatabase* database = DatabaseOf(reinterpret_cast<CorvaldCadEntity*>(path));
  if (!database) database = entity->database();
  if (!database) return -1;
  // 0 means not looked up yet, and -1 that the entity's own layer stands in. As -1 is not 0, a
  // layer that could not be had is not searched for again on each call.
  if (attributes->LayerNumber == 0) {
    char16_t name[kLayerNameChars];
    LocalGetLayerName(nullptr, entity, path, nullptr, nullptr, attributes, name);
    const std::u16string legal = LegalLayerName(name);
    KvDbObjectId id;
    if (LayerExists(database, legal, &id)) {
      attributes->LayerNumber = entity->AddRequiredObjectId(id);
    } else if (creationAllowed) {
      KvDbLayerTable* table = nullptr;
      if (kvdbOpenObject(table, database->layerTableId(), Kv::kForWrite) != Kv::eOk) return -1;
      auto* layer = new KvDbLayerTableRecord();
      if (layer->setName(legal) == Kv::eOk && table->add(id, layer) == Kv::eOk) {
        layer->close();
        attributes->LayerNumber = entity->AddRequiredObjectId(id);
      } else {
        // A name the host refuses: the record goes, the entity's layer stands in.
        delete layer;
        attributes->LayerNumber = -1;
      }
      table->close();
    } else {
      attributes->LayerNumber = -1;
    }
  }
  // With creation allowed the line type is set anew each time, so a changed line type replaces the
  // cached one. Otherwise a cached index is kept. A failure stores 0, which makes the next call
  // try again.
  if (creationAllowed || attributes->LineTypeNumber == 0) {
    KvDbObjectId id;
    attributes->LineTypeNumber =
        SetLineTypeID(reinterpret_cast<CorvaldCadEntity*>(path), attributes->LineType, id, creationAllowed) == 1
            ? entity->AddRequiredObjectId(id)
            : 0;
  }
  return 1;
}

int32_t SetLayerID(PathHeader* path, swpaPathData* entity, EntityAttribDetails* attributes) {
  if (!entity) return -1;
  // A block that already has a number, -1 included, is left as it is. A layer that is not found
  // leaves 0, so a later call can still find or make it.
  if (!attributes || attributes->LayerNumber != 0) return 1;
  char16_t name[kLayerNameChars];
  LocalGetLayerName(nullptr, entity, path, nullptr, nullptr, attributes, name);
  KvDbDatabase* database = DatabaseOf(reinterpret_cast<CorvaldCadEntity*>(path));
  KvDbObjectId id;
  if (LayerExists(database ? database : entity->database(), name, &id))
    attributes->LayerNumber = entity->AddRequiredObjectId(id);
  return 1;
}

namespace {

// The outputs of a path, one block of each: the eight of its display record
// and every output of its reports; `enabledOnly`: those switched on, and
// the outline sub-reports only for shape groups the vehicle has.
template <typename Visit>
void ForEachOutput(PathHeader* path, Visit visit, bool enabledOnly, bool withGraphs) {
  // The visitor receives either a report block or a graph block, never both, and has to test which
  // pointer is set.
  PathGraphicDetails& graphics = path->Graphics;
  if (!enabledOnly || (graphics.Flags & 1)) {
    for (ReportAttribDetails* block :
         {&graphics.PathAttributes, &graphics.ErroredPathAttributes, &graphics.WarningSymbolAttributes,
          &graphics.PathMaximumAttributes, &graphics.TowLineAttributes, &graphics.SectionMarkerAttributes,
          &graphics.ModelMarkerAttributes, &graphics.NoseAttributes})
      if (!enabledOnly || (block->ReportFlags & 1)) visit(block, nullptr);
  }
  for (void* item = path->MainReports.Head; item; item = HeaderOf(item)->Next) {
    auto* report = static_cast<MainReport*>(item);
    if (enabledOnly && !(report->Flags & 1)) continue;
    for (void* entry = report->SubReports.Head; entry; entry = HeaderOf(entry)->Next) {
      auto* subReport = static_cast<SubReport_Header*>(entry);
      const int32_t kind = subReport->Header.StructID;
      if (enabledOnly) {
        if (!(subReport->Flags & 1)) continue;
        const bool outline = kind == kSubReportOutlineWithLoci || kind == kSubReportOutlineWithoutLoci;
        // Without a vehicle no outline sub-report is visited, since no shape group can be
        // confirmed. This holds only for `enabledOnly`; the full walk takes them all.
        if (outline && !(path->SpineVehicle &&
                         CallService<slot::VehicleUsesShapeGroupType>(path->VehicleData,
                                                                       path->SpineVehicle->VehicleOMID,
                                                                       subReport->ShapeGroupTypeID) == 1))
          continue;
      }
      std::vector<ReportAttribDetails*> blocks = {&subReport->DiscreteOutlineAttributes,
                                                  &subReport->SpacedOutlineAttributes};
      // Only some sub-reports have envelopes; for the others EnvelopesOf gives null and just the
      // two outline blocks are visited.
      if (SubReportEnvelopes* envelopes = EnvelopesOf(subReport))
        blocks.insert(blocks.end(), {&envelopes->LociAttributes, &envelopes->EnvelopeAttributes,
                                     &envelopes->EnvelopeOffset1Attributes, &envelopes->EnvelopeOffset2Attributes});
      for (ReportAttribDetails* block : blocks)
        if (!enabledOnly || (block->ReportFlags & 1)) visit(block, nullptr);
      if (withGraphs && kind == kSubReportSteeringGraph) {
        auto* graph = static_cast<SubReport_SteeringGraph*>(subReport);
        for (int32_t i = 0; i < kSteeringGraphBlockCount; ++i) {
          EntityAttribDetails* graphBlock = SteeringGraphBlocks(graph, i);
          // Has to be set before the visit: the visitor passes only the block on, and
          // LocalGetLayerName finds the graph and its report through this owner.
          graphBlock->OwnerRecord = graph;  // its layer is named after the graph
          visit(nullptr, graphBlock);
        }
      }
    }
  }
}

}  // namespace

int32_t PathObjCreateReportLayers(PathHeader* path, swpaPathData* entity, int32_t creationAllowed) {
  if (!entity) return -1;
  if (!path) return 1;
  // Pass 0 handles the forward attributes and pass 1 the reverse ones of each report block. Graph
  // blocks have no such pair, so the same block is visited in both passes.
  for (int32_t pass = 0; pass < 2; ++pass) {
    bool handled = false;
    ForEachOutput(
        path,
        [&](ReportAttribDetails* block, EntityAttribDetails* graphBlock) {
          handled = true;
          CreateOrUpdateLayer(path, entity, creationAllowed, graphBlock ? graphBlock : &block->Attributes[pass]);
        },
        true, true);
    // Setting both flags changes the path's display itself. If this happens in pass 0, the walk of
    // pass 1 finds the path line switched on and handles its reverse attributes in the normal way.
    if (!handled) {
      // Nothing switched on: the path line shows at least.
      path->Graphics.Flags |= 1;
      path->Graphics.PathAttributes.ReportFlags |= 1;
      CreateOrUpdateLayer(path, entity, creationAllowed, &path->Graphics.PathAttributes.Attributes[pass]);
    }
  }
  // A last walk over all report blocks, switched off or not, and both directions. It only caches
  // layers that already exist, so outputs that are off add no layers to the drawing. Graph blocks
  // are left out.
  ForEachOutput(
      path,
      [&](ReportAttribDetails* block, EntityAttribDetails*) {
        for (EntityAttribDetails& attributes : block->Attributes) SetLayerID(path, entity, &attributes);
      },
      false, false);
  return 1;
}

int32_t _impCreateReportLayers(PathHeader* path) {
  // Opened for writing because the layers and line types found are added to the entity as required
  // objects. Without an entity nothing is made, and the result is still 1.
  if (swpaPathData* entity = OpenPathEntity(path, Kv::kForWrite)) {
    PathObjCreateReportLayers(path, entity, 1);
    entity->close();
  }
  return 1;
}

namespace {

template <typename Record>
int32_t CachedRecord(PathHeader* path, swpaPathData* entity, EntityAttribDetails* attributes, int32_t index,
                     KvDbObjectId& id) {
  id = KvDbObjectId{};
  if (!attributes || index == 0) return -1;
  // Opens the path's own entity and calls itself once with it; that second call has an entity and
  // cannot come back here. The entity is closed after the id has been read, and the id stays valid
  // for the caller.
  if (!entity) {
    swpaPathData* own = OpenPathEntity(path, Kv::kForRead);
    if (!own) return -1;
    const int32_t result = CachedRecord<Record>(path, own, attributes, index, id);
    own->close();
    return result;
  }
  const int32_t result = entity->GetRequiredObject(index, id);
  if (result != 1) return result;
  // A stored index can outlive its layer or line type, so the id counts only if it still opens as
  // the expected record; otherwise it is cleared and -1 returned.
  if (OpensAsRecord<Record>(id)) return 1;
  id = KvDbObjectId{};
  return -1;
}

}  // namespace

int32_t GetPathLayerID(PathHeader* path, swpaPathData* entity, EntityAttribDetails* attributes, KvDbObjectId& id) {
  // Null attributes are passed on as index 0, so CachedRecord answers -1 and also clears `id`.
  return CachedRecord<KvDbLayerTableRecord>(path, entity, attributes, attributes ? attributes->LayerNumber : 0, id);
}

int32_t GetPathLineTypeID(PathHeader* path, swpaPathData* entity, EntityAttribDetails* attributes,
                          KvDbObjectId& id) {
  return CachedRecord<KvDbLinetypeTableRecord>(path, entity, attributes,
                                               attributes ? attributes->LineTypeNumber : 0, id);
}
