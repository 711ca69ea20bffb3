#pragma once
// The internal drawing: the system's own small CAD drawing, independent of the
// host database. It holds tables (line types, layers, fonts, blocks, views),
// containers of entities (blocks, views, proxies, hatches), the entities
// themselves and wrappers of the system's core objects. Every record is a
// tracked record with its struct id; lists are intrusive.
//
// Every record but the grip starts, after its header, with DwgRecord's
// fields; every entity continues with its DwgEntityAttribs; the table records
// (block, layer, line type, font) with DwgTableRecord's fields. References
// between records are plain pointers that borrow; LoadedID numbers stand for
// them only while a drawing is filed, read or merged.
//
// The slot services (NewDwgDrawing, DropDwgEntity, the constructors, finders,
// names, dates, extents ...) are declared in Slots.h.
#include <cstdint>

#include "StructHeader.h"
#include "dwg/DWG_Grips.h"
#include "lib_dwg.h"

struct DoFuncData;
struct DrawingSettings;
struct ScalingUnitDetails;
struct sChar;

constexpr int16_t kStructIdWarningSymbol = 123;
constexpr int16_t kStructIdDwgEntityDrawing = 800;
constexpr int16_t kStructIdDwgEntityProxyBlock = 801;
constexpr int16_t kStructIdDwgEntity = 802;
constexpr int16_t kStructIdDwgEntityAttribs = 803;
constexpr int16_t kStructIdDwgObject = 809;
constexpr int16_t kStructIdDwgEntityBlock = 810;
constexpr int16_t kStructIdDwgLayer = 811;
constexpr int16_t kStructIdDwgLineType = 812;
constexpr int16_t kStructIdDwgEntityFont = 813;
constexpr int16_t kStructIdDwgEntityView = 814;
constexpr int16_t kStructIdDwgEntityViewInsert = 820;
constexpr int16_t kStructIdDwgEntityBlockInsert = 821;
constexpr int16_t kStructIdDwgEntityCircle = 830;
constexpr int16_t kStructIdDwgEntityArc = 831;
constexpr int16_t kStructIdDwgEntityPoint = 832;
constexpr int16_t kStructIdDwgEntityLine = 833;
constexpr int16_t kStructIdDwgEntityPLine = 834;
constexpr int16_t kStructIdDwgEntityText = 836;
constexpr int16_t kStructIdDwgEntityEllipse = 837;
constexpr int16_t kStructIdDwgEntityProxy = 838;
constexpr int16_t kStructIdDwgEntityHatch = 839;
// Wrappers of core objects.
constexpr int16_t kStructIdDwgEntitySweptonPath = 900;
constexpr int16_t kStructIdDwgEntitySweptonParkingRow = 901;
constexpr int16_t kStructIdDwgEntitySweptonAirportStand = 902;
constexpr int16_t kStructIdDwgEntitySweptonJunction = 904;

// Where an entity's colour, line type or line weight comes from.
constexpr int16_t kDwgModeOwn = 0;
constexpr int16_t kDwgModeByBlock = 1;
constexpr int16_t kDwgModeByLayer = 2;

// Layer flags.
constexpr int32_t kDwgLayerOn = 0x1;
constexpr int32_t kDwgLayerFrozen = 0x2;
constexpr int32_t kDwgLayerLocked = 0x4;
constexpr int32_t kDwgLayerPlotted = 0x8;

constexpr int32_t kDwgLineTypeElements = 10;
constexpr int32_t kDwgZoomHistoryEntries = 23;

// Room for the label that GetDwgDateString writes, terminator included.
constexpr int32_t kDwgDateTextChars = 128;

// Packed dates: day in bits 0-4, month in bits 5-8, year - 1970 from bit 9.
// A view's Date also takes these values:
constexpr int32_t kDwgDateBlank = 0;
constexpr int32_t kDwgDateToday = -1;
constexpr int32_t kDwgDateFile = -2;

struct DwgEntityDrawing;
struct DwgEntityFont;
struct DwgEntityBlock;
struct DwgUndoIndex;

// The fields every record of the drawing starts with after its header.
struct DwgRecord {
  StructHeader Header;
  // 0 for a live record; in an undo or redo record the command number << 2
  // OR the undo operation.
  int16_t UndoTag;
  // In an undo or redo record the command that recorded it; in a live record
  // the used mark of the used-entity scan.
  int16_t CommandID;
  void* Link;                 // undo records: the live record they stand for
  DwgEntityDrawing* Drawing;  // the drawing the record belongs to (the drawing: itself)
  void* Owner;                // entities: the container whose Entities list holds them
};

// The undo record of a created record (struct id 809): Link is the record
// that the command created.
struct DwgObject : DwgRecord {};

// Display attributes, embedded in every entity and in the drawing (the
// attributes new entities take).
struct DwgLayer;
struct DwgLineType;
struct DwgEntityAttribs {
  int16_t ReactorID;       // filed with the entity, not interpreted
  int16_t ImportedData;    // nonzero: the entity came from an import or merge
  int16_t ColourMode;      // kDwgModeOwn, kDwgModeByBlock, kDwgModeByLayer
  int16_t LineTypeMode;
  int16_t LineWeightMode;
  DwgLayer* Layer;
  int32_t RGB;             // red in the low byte, then green, then blue
  DwgLineType* LineType;   // may be null
  int16_t LineWeight;      // in the units of DXF group 370
  float LineTypeScale;     // 1.0 when not set
};

// The common part of every entity (never allocated alone).
struct DwgEntity : DwgRecord {
  DwgEntityAttribs Attribs;
};

// The common part of the table records: block, layer, line type and font.
struct DwgTableRecord : DwgRecord {
  int16_t LoadedID;      // the record's number while filing
  int16_t ImportedData;  // nonzero: the record came from an import or merge
  void* MergeTarget;     // during a merge: the matching record of the target drawing
};

struct DwgLineType : DwgTableRecord {  // struct id 812
  sChar* LineTypeName;
  sChar* Description;
  float PatternLength;  // sum of the absolute element lengths
  int32_t StandardFlags;
  int32_t AlignmentCode;
  int32_t NumElements;  // at most kDwgLineTypeElements
  float SubLength[kDwgLineTypeElements];  // drawing units: dash positive, gap negative, dot 0
};

struct DwgLayer : DwgTableRecord {  // struct id 811
  sChar* LayerName;
  int32_t Flags;          // kDwgLayerOn, kDwgLayerFrozen, kDwgLayerLocked, kDwgLayerPlotted
  int32_t StandardFlags;  // the flags as read from DXF
  int32_t RGB;
  int16_t LineWeight;
  DwgLineType* LineType;
};

struct DwgEntityFont : DwgTableRecord {  // struct id 813
  sChar* FontName;
  sChar* KovexFontFileName;
  sChar* KovexBigFontFileName;
  sChar* Font;  // face name
  int32_t StandardFlags;
  int32_t Bold;
  int32_t Italic;
  int32_t UpsideDown;
  int32_t Backwards;
  int32_t KovexExtendedDataFlags;
  double ObliqueAngle;
  double FixedHeight;
  double WidthFactor;
  void* MeasureData;  // owned by the host's text-measuring service; null without one
};

struct DwgEntityBlock : DwgTableRecord {  // struct id 810
  sChar* BlockName;
  sChar* XrefPath;
  sChar* Description;
  sPoint OriginPoint;
  LinkedList Entities;
};

// The plot settings of a view.
struct DwgEntityPlotSettings {
  int32_t PlotMode;
  int32_t PaperMode;
  int32_t PageBorder;
  int32_t PlotScale;
  int32_t PlotLimitsSet;
  double PlotLimitsMinX;
  double PlotLimitsMaxX;
  double PlotLimitsMinY;
  double PlotLimitsMaxY;
  int32_t TitleFlags;  // 0x7FB on a new view
  int32_t Date;        // kDwgDateBlank, kDwgDateToday, kDwgDateFile or a packed date
  sChar* TitleLine1;
  sChar* TitleLine2;
  sChar* TitleLine3;
  sChar* ClientLine1;
  sChar* ClientLine2;
  sChar* DrawingNo;
  sChar* PreparedBy;
  sChar* CheckedBy;
  sChar* Notes;
};

struct DwgEntityZoom {
  sPoint ViewCenter;
  double ViewHeight;
  double ViewTwist;
};

struct DwgEntityView : DwgRecord {  // struct id 814
  sChar* ViewName;
  sPoint ViewCenter;
  double ViewHeight;
  double ViewTwist;
  double ViewWidth;  // kept for DXF exchange only
  int32_t ObjectSnapModes;
  int32_t OrthoEnabled;
  int32_t ShowTabletPoints;
  int32_t SnapEnabled;
  sPoint SnapBase;
  double SnapSpacingX;
  double SnapSpacingY;
  int32_t GridEnabled;
  sPoint GridBase;
  double GridSpacingX;
  double GridSpacingY;
  double LimitsMinX;
  double LimitsMaxX;
  double LimitsMinY;
  double LimitsMaxY;
  DwgEntityBlock* ViewBlock;  // when set, the view shows this block's entities in place of its own
  LinkedList Entities;
  DwgEntityPlotSettings PlotSettings;
  DwgEntityZoom ZoomHistory[kDwgZoomHistoryEntries];
  int32_t ZoomCount;
  int32_t ZoomPosition;
  // Filled by the editing layer; the view releases them.
  DwgEntityGripList GripList;
  DwgEntityGripList SelectedGripList;
  LinkedList TransientEntities;
  void* EditData;  // one further tracked record
};

struct DwgEntityBlockInsert : DwgEntity {  // struct id 821
  DwgEntityBlockInsert* ParentInsert;  // transient: the enclosing insert while colours resolve
  int16_t LoadedBlockID;               // the block's LoadedID while loading, 0 once resolved
  sChar* BlockName;                    // resolves the block by name
  DwgEntityBlock* Block;
  sPoint InsertPoint;
  double ScaleX;
  double ScaleY;
  double ScaleZ;
  double RotationAngleXY;  // radians
};

struct DwgEntityCircle : DwgEntity {  // struct id 830
  sPoint Center;
  double Radius;
};

// Runs from StartAngle to EndAngle in the direction of increasing angle.
struct DwgEntityArc : DwgEntity {  // struct id 831
  sPoint Center;
  double Radius;
  double StartAngle;  // radians
  double EndAngle;
};

struct DwgEntityPoint : DwgEntity {  // struct id 832
  sPoint Center;
};

struct DwgEntityLine : DwgEntity {  // struct id 833
  sPoint StartPt;
  sPoint EndPt;
};

struct DwgEntityPLine : DwgEntity {  // struct id 834
  sPLine PLine;
  // Cached plan extents (CalcDwgPLineExtents).
  double MinX;
  double MinY;
  double MaxX;
  double MaxY;
};

struct DwgEntityText : DwgEntity {  // struct id 836
  DwgEntityFont* TextFont;
  sChar* Text;
  sPoint InsertPoint;
  sPoint JustificationPoint;
  double Angle;  // radians
  double Height;
  double WidthFactor;
  int32_t UpsideDown;
  int32_t Backwards;
  double ObliqueAngle;
  int32_t StandardFlags;
  int32_t VerticalAlignment;
  int32_t HorizontalAlignment;
};

// Equal start and end angles mean the full ellipse.
struct DwgEntityEllipse : DwgEntity {  // struct id 837
  sPoint Center;
  sPoint MajorAxisEndPt;  // an absolute point
  double MinorToMajorAxisRatio;
  double StartAngle;
  double EndAngle;
};

struct DwgEntityProxy : DwgEntity {  // struct id 838
  LinkedList Entities;
};

struct DwgEntityHatch : DwgEntity {  // struct id 839
  LinkedList Entities;
};

// Known to the release only: never created by the drawing.
struct DwgEntityViewInsert : DwgEntity {  // struct id 820
  sChar* ViewName;
  sChar* BlockName;
};

// The wrapper of a core object (path 900, parking row 901, airport stand 902,
// junction 904). The core object refers back to it through its host data and
// is freed by its kind's drop handler.
struct DwgExternalEntity : DwgEntity {
  void* EngineRecord;
};

struct DwgEntityDrawing : DwgRecord {  // struct id 800
  int32_t Modified;
  int32_t FileDate;  // packed date of creation; restamped when written
  // The attributes new entities take; its Layer is the current layer and
  // its LineType the current line type, reached by those names below.
  DwgEntityAttribs CurrentAttribs;
  DwgEntityFont* CurrentFont;  // the font new texts take
  ScalingUnitDetails* DrawingUnits;
  double UnitsPerDrawingUnit;
  float LineTypeScaleFactor;
  int32_t AllowEditingOfImportedData;
  int32_t AllowSelectionOfImportedData;
  int32_t DrawImportedDataInSingleColour;
  int32_t DontDrawLineWeights;
  int32_t ExportOnlyNonImportedData;
  int32_t DXFOutDecimalPlaces;
  int32_t DXFFormat;
  int32_t NewLayerColourPen;  // the last pen a new layer took its colour from
  int32_t AutoRepeatCreateCmds;
  int32_t ReuseLastPoint;
  double LastTextHeight;  // height of the next new text
  double LastTextAngle;   // angle of the next new text, radians
  double PointSize;
  int32_t PointSymbol;
  int16_t UndoCommandNumber;
  int16_t CurrentCommandID;
  LinkedList UndoList;
  LinkedList RedoList;
  LinkedList LineTypes;
  LinkedList Layers;
  LinkedList Fonts;
  LinkedList Views;
  LinkedList Blocks;
  LinkedList ProxyBlocks;  // DwgEntityProxyBlock records, in the order read
  DrawingSettings* Settings;  // the drawing's settings (holding one count), or null
  // Which records the command in progress has already recorded, so that a
  // command recording many records finds each in constant time; owned by
  // the undo recorder and rebuilt from UndoList whenever it is out of step.
  DwgUndoIndex* UndoIndex;

  // The current layer and line type: the current attributes' own, which new
  // entities and layers take.
  DwgLayer*& CurrentLayer() { return CurrentAttribs.Layer; }
  DwgLayer* CurrentLayer() const { return CurrentAttribs.Layer; }
  DwgLineType*& CurrentLineType() { return CurrentAttribs.LineType; }
  DwgLineType* CurrentLineType() const { return CurrentAttribs.LineType; }
};

// A block of a data file that the drawing does not know, kept so that it is
// written back unchanged: its block type and its bytes, which follow the
// record in the same allocation. Of the common fields only Drawing is used.
struct DwgEntityProxyBlock : DwgRecord {  // struct id 801
  int32_t DataType;
  int32_t DataLength;
};
inline uint8_t* ProxyBlockBytes(DwgEntityProxyBlock* block) { return reinterpret_cast<uint8_t*>(block + 1); }
inline const uint8_t* ProxyBlockBytes(const DwgEntityProxyBlock* block) {
  return reinterpret_cast<const uint8_t*>(block + 1);
}

// A design-check finding shown on the drawing (struct id 123).
struct WarningSymbol {
  StructHeader Header;
  int16_t Type;
  int16_t TestID;
  int16_t CustomID1;
  int16_t CustomID2;
  sPoint Location;
  sPoint Associate;
  int16_t AssociateValid;
  sPoint DisplayLocation;
  sPoint GripLocation;
  int32_t GripGlyph;
  int32_t GripColour;
  int16_t ValueType;
  sChar* ShortText;
  sChar* DetailText;  // not filed: rebuilt before every drawing
  sChar* DisplayText;
  sChar* ActualValueText;
  sChar* StandardValueText;
  sChar* EntityName;
  sChar* EntitySubName1;
  sChar* EntitySubName2;
  int16_t MinMax;
  int32_t TextColour;
  double ActualValue;
  double TestValue;
};

// ---------------------------------------------------------------------------
// Kinds and lists

inline int32_t DwgKindOf(const void* record) { return record ? HeaderOf(record)->StructID : 0; }
inline bool IsDwgTableKind(int32_t kind) { return kind >= kStructIdDwgEntityBlock && kind <= kStructIdDwgEntityView; }
inline bool IsDwgExternalKind(int32_t kind) {
  return kind == kStructIdDwgEntitySweptonPath || kind == kStructIdDwgEntitySweptonParkingRow ||
         kind == kStructIdDwgEntitySweptonAirportStand || kind == kStructIdDwgEntitySweptonJunction;
}
// Records that start with DwgRecord's fields (the grip does not).
inline bool IsDwgRecordKind(int32_t kind) {
  return (kind >= kStructIdDwgEntityDrawing && kind <= kStructIdDwgEntityHatch && kind != kStructIdDwgEntityGrip) ||
         IsDwgExternalKind(kind);
}

template <typename T>
inline T* NextDwgRecord(const T* record) {
  return record ? static_cast<T*>(record->Header.Next) : nullptr;
}

// The Entities list of a container (block, view, proxy or hatch), or null
// for any other record.
LinkedList* DwgContainerEntities(void* container);

// ---------------------------------------------------------------------------
// Operations that are not services of the function table

// The layer named "0" (any case), made when missing: CONTINUOUS, white.
DwgLayer* GetDefaultDwgLayer(DwgEntityDrawing* drawing);
// The font named "Arial", made when missing.
DwgEntityFont* GetDefaultDwgFont(DwgEntityDrawing* drawing);
// Appends an entity to its Owner's Entities.
void LinkDwgEntityToOwner(DwgEntity* entity);
// Frees every polyline record of a plain list, with its vertices, and empties
// the list.
void DropDwgPLineList(LinkedList* list);
// The display name of a record's kind, as DwgEntityNameFromStructID.
char16_t* DwgEntityName(const void* record, char16_t* buffer, int32_t bufferChars);
// The name text of a table record (layer, line type, font, block, view);
// "" for anything else.
const char16_t* DwgTableRecordName(const void* record);

// Standard line types.
DwgLineType* GetContinuousDwgLineType(DwgEntityDrawing* drawing);
void EnsureStandardDwgLineTypes(DwgEntityDrawing* drawing);

// Used marks.
int32_t IdentifyUsedNonImportedDwgEntities(DwgEntityDrawing* drawing, int32_t value);
int32_t IdentifyUsedDwgEntityList(int32_t depth, DwgEntity* first);

// Undo. The undo recorder's index goes with the undo list it indexes.
void ReleaseDwgUndoIndex(DwgEntityDrawing* drawing);
// A new undo record of a created record (a DwgObject), in no list.
DwgObject* NewDwgUndoRecord(DwgEntityDrawing* drawing, void* owner);

// Copies the contents of `source` into `destination`, a record of the same
// kind (see CloneDrawingEntity); a nonzero flag also copies ImportedData.
// 1, or -1 when either is missing or their kinds differ.
int32_t CopyDwgEntity(void* destination, const void* source, int32_t flag);

// The transform stack of an explode: the inserts entered so far, outermost
// first. Each entry remembers its block so that an insert of a block that is
// already being exploded is skipped.
constexpr int32_t kDwgTransferEntries = 64;
struct PrintTransferEntry {
  sPoint OriginPoint;  // the block's origin
  sPoint InsertPoint;
  double ScaleX;
  double ScaleY;
  double ScaleZ;  // always 1.0
  double RotationAngleXY;
  const DwgEntityBlock* Block;
};
struct PrintTransferData {
  int32_t Count;
  PrintTransferEntry Entries[kDwgTransferEntries];
};

// Explodes `entity` (and with wholeList every entity after it in its list)
// into `owner` under the transforms of transferData: explodeMode 1 breaks
// polylines into lines and arcs and hands wrapped objects to their kind's
// explode entry; explodeMode 0 keeps polylines whole and copies wrapped
// objects. Every entity made is recorded as created. 1.
int32_t ExplodeDwgEntityList(PrintTransferData* transferData, int32_t depth, DwgEntityDrawing* drawing, void* owner,
                             const DwgEntity* entity, int32_t wholeList, int32_t explodeMode);

// The internal-drawing sink: turns the primitive in hand into an entity of
// the context's TargetDrawing (making missing layers when createLayers is
// set, recording it as created when recordUndo is set); the entity or null.
DwgEntity* ExplodeDwgEntityCopy(DoFuncData* context, int32_t createLayers, int32_t recordUndo);
// ExplodeDwgEntityCopy(context, 1, 1); 1.
int32_t DwgDrawingSink(DoFuncData* context);

// Extents of an entity list: 1, or 0 with all four 0 when nothing counted.
int32_t CalcDwgEntityListExtents(DwgEntity* first, int32_t depth, double* minX, double* minY, double* maxX,
                                 double* maxY);
