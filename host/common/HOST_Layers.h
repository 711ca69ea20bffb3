#pragma once
// Layers of the objects' drawings: the base layer of a path's entity and the
// layers of the outputs of its reports.
#include <cstdint>

#include <span>
#include <string>
#include <string_view>

#include "kovex/kvdb.h"

class swpaPathData;
struct CorvaldCadEntity;
struct DrawingSettings;
struct EntityAttribDetails;
struct LineTypeDetails;
struct MainReport;
struct PathHeader;
struct SubReport_Header;
struct ReportingStyle;
struct StyleAttrib;

// Layer names take buffers of this many characters.
inline constexpr int32_t kLayerNameChars = 1024;

// The base layer name of a path's entity, without suffixes, into `name`
// (kLayerNameChars): by the path's layering convention the expanded
// template (1, 3, 4) or the fixed code with the path's number (2), the
// entity's current layer for 0 or an empty template, nothing above 4;
// returns `name`.
char16_t* GetPathLayerName(PathHeader* path, swpaPathData* entity, char16_t* name);
// Finds (or makes) the path's base layer of that name, without the
// characters a layer may not hold; an empty name is the entity's current
// layer. 1 with its id; -1 for a convention above 4, without a drawing, or
// when the host refuses the name.
int32_t CreatePathLayer(PathHeader* path, swpaPathData* entity, KvDbObjectId& layerId, const char16_t* name);
// Makes (when allowed) and caches the layers and line types of every output
// of the path's display and reports as required objects of its entity, in
// two passes (forward, then reverse attributes). A pass that found nothing
// switched on switches the path line on, so that a path always has a layer
// to show on. 1, or -1 without an entity.
int32_t PathObjCreateReportLayers(PathHeader* path, swpaPathData* entity, int32_t creationAllowed);
// Opens the path's entity for write and makes its report layers; 1 (slot
// 457; its callers use no result).
int32_t _impCreateReportLayers(PathHeader* path);
// One output: looks its layer up by name (made when allowed; -1 in
// LayerNumber when missing and not allowed, the entity's own layer standing
// in) and its line type, caching both as required-object indexes. 1, or -1
// without an entity or drawing, or when the layer table cannot be written.
int32_t CreateOrUpdateLayer(PathHeader* path, swpaPathData* entity, int32_t creationAllowed,
                            EntityAttribDetails* attributes);
// Caches the output's layer when it already exists; 1, -1 without an entity.
int32_t SetLayerID(PathHeader* path, swpaPathData* entity, EntityAttribDetails* attributes);
// The cached layer (line type) of an output: 1 with its id; -1 with a null
// id when nothing is cached or the cached id is no longer such a record.
// Without an entity the path's own is opened for the look-up.
int32_t GetPathLayerID(PathHeader* path, swpaPathData* entity, EntityAttribDetails* attributes, KvDbObjectId& id);
int32_t GetPathLineTypeID(PathHeader* path, swpaPathData* entity, EntityAttribDetails* attributes,
                          KvDbObjectId& id);

// The layer name of an output of a path (every argument but the buffer may
// be null) by the layering convention: a cached layer, the entity's layer
// (conventions 0 and 3), a block's own layer name, or the base name with the
// report's "R" and number and the element's suffix; behind the reference's
// name and "|" on a drawing attached as a reference. Returns `name`
// (kLayerNameChars).
char16_t* LocalGetLayerName(DrawingSettings* settings, swpaPathData* entity, PathHeader* path,
                            MainReport* mainReport, SubReport_Header* subReport, EntityAttribDetails* attributes,
                            char16_t* name);
// The same with the path's entity opened for the look-up (slot 458).
char16_t* _impGetLayerName(DrawingSettings* settings, PathHeader* path, MainReport* mainReport,
                           SubReport_Header* subReport, void* attributes, char16_t* name);

// The element part of a report layer's name: by sub-report kind and, for
// the outline sub-reports, by the outline's shape-group kind; a long name
// (convention 1) and a short code (convention 2), and whether the travel
// direction follows it.
struct LayerElementSuffix {
  int32_t SubReportKind;
  int32_t ShapeGroupKind;  // outline sub-reports only; 0 for the others
  const char16_t* LongName;
  const char16_t* ShortName;
  bool WithDirection;
};
std::span<const LayerElementSuffix> LayerElementSuffixes();

// The vehicle part of a layer name: letters, digits, "-" and "." of the
// name, each word capitalised (upper case throughout once it met a digit,
// "-" or "."), other characters dropped and starting a new word, brackets and
// colons ending the name; at most 20 characters, a word that does not fit
// removed whole.
std::u16string CleanVehicleName(std::u16string_view name);
// Expands the layer-name template of the object's settings (else of
// `settings`) into `name` (kLayerNameChars): "#" the object's number in at
// least two digits, "$" its vehicle's cleaned name, "##" and "$$" the
// characters themselves; without an object "#" and "$" stay. 1.
int32_t GetUserDefinedPathLayerNamePrefix(const DrawingSettings* settings, const CorvaldCadEntity* object,
                                          char16_t* name);
// The name without the characters a layer name may not hold; "0" when none
// is left.
std::u16string LegalLayerName(std::u16string_view name);
// The host id of the line type (CONTINUOUS for none) in the object's current
// drawing, loaded from the host's line-type file when missing and `load` is
// set, else CONTINUOUS; 1, or -1 with a null id when there is neither or the
// record is no drawing object.
int32_t SetLineTypeID(CorvaldCadEntity* object, const LineTypeDetails* lineType, KvDbObjectId& id, int32_t load);
// Lists the layers of the settings' current drawing into their layer list
// (the list is emptied first; names cut at 259 characters); 1, -1 when the
// table cannot be read (slot 475).
int32_t _impGetLoadedLayers(DrawingSettings* settings);
// Adds a layer of that name to the drawing (its id out; null when the host
// refuses the name). With the object's style component whose layer name is
// the given component's, the layer takes its colour (0x00BBGGRR), line type
// and line weight (-3 without one), and is off when `baseFlag` is 0 and the
// component is not drawn. 1.
int32_t CreateLayerFromStyle(KvDbDatabase* database, CorvaldCadEntity* object, int32_t baseFlag,
                             ReportingStyle* style, StyleAttrib* component, const char16_t* layerName,
                             KvDbObjectId& id);
// Makes the layers that the object's kind names for it and for the drawn
// components of its style exist, with the components' line types; 1
// (slot 538).
int32_t _impValidateCorvaldCadEntityLayers(CorvaldCadEntity* object);
