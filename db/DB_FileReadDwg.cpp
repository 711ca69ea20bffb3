// The internal drawing's record set, reader and writer side by side: each
// record is one function over a filer that either writes the record's values
// or reads them back, so the two directions cannot drift apart.
#include "db/DB_FileReadDwg.h"

#include <algorithm>

#include "AirportStands.h"
#include "clay/CLAY_EventLog.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_sChar.h"
#include "clay/CLAY_Utilities.h"
#include "db/DB_CommonRecords.h"
#include "db/DB_DataFile.h"
#include "db/DB_DataFiles.h"
#include "db/DB_DataVersion.h"
#include "db/DB_FileReadJunctions.h"
#include "db/DB_FileRecords.h"
#include "db/DB_Filer.h"
#include "DrawingSettings.h"
#include "dwg/DWG_Drawing.h"
#include "Junctions.h"
#include "Parking.h"
#include "Paths.h"
#include "platform/clock.h"
#include "Slots.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_FileReadDwg";
constexpr int32_t kNewerDrawingMessage = 10240;
// Size in char16_t units of the buffer that FormatDataVersionText fills; the same constant is
// passed as its capacity, so the two cannot disagree.
constexpr int32_t kVersionTextChars = 64;

// Layouts of older data.
constexpr int64_t kVersion600 = 600;      // "DXFFormat" could carry stray bits
constexpr int64_t kVersion675 = 675;      // views gain "PageBorder"
constexpr int64_t kVersion701 = 701;      // the head loses 20 unused int32
constexpr int64_t kVersion88001 = 88001;  // "PaperMode" bit 0x20 filed
constexpr int64_t kVersion92200 = 92200;  // byte values count one byte
// Data before 88001 never filed this bit, so FileView sets it on such views after it has read
// their "PaperMode".
constexpr int32_t kOldPaperModeBit = 0x20;
constexpr int32_t kDXFFormatLevelBit = 0x2;

// Skipping the unread rest of a wrapped record, this many bytes at a time.
constexpr int32_t kSkipBytes = 4096;

// The cast is unchecked: the caller must name the record type that the list really holds. The
// loops over it end at once when the head is null.
template <typename T>
T* First(const LinkedList& list) {
  return static_cast<T*>(list.Head);
}

// Turns a filed number back into a record by walking the list. It finds only records that are
// already in the list, so the records referred to must come earlier in the stream. If two records
// carry the same number, the first one wins.
template <typename T>
T* WithLoadedId(const LinkedList& list, int16_t id) {
  // 0 means "no record"; Renumber starts at 1, so no record it has numbered can be meant by 0.
  if (id == 0) return nullptr;
  for (T* record = First<T>(list); record; record = NextDwgRecord(record))
    if (record->LoadedID == id) return record;
  return nullptr;
}

// Numbers the records 1, 2, 3 and so on in list order, replacing whatever numbers an earlier read
// or write left. It has to run before a record that names one of them is written, or the reference
// would be filed with an old number.
template <typename T>
void Renumber(const LinkedList& list) {
  int16_t number = 0;
  for (T* record = First<T>(list); record; record = NextDwgRecord(record)) record->LoadedID = ++number;
}

// The writing side of WithLoadedId: a null pointer is filed as 0, which is read back as null.
int16_t LoadedIdOf(const DwgTableRecord* record) { return record ? record->LoadedID : int16_t{0}; }

// ---------------------------------------------------------------------------
// The drawing head and the tables

template <typename F>
void FileDrawingHead(F& f, DwgEntityDrawing* d) {
  // The order of these calls is the file format, in both directions. The current line type, layer
  // and font are not part of the head; their own table records flag them with "IsCurremt", since
  // the records do not exist yet when the head is read.
  DwgEntityAttribs& current = d->CurrentAttribs;
  f.Long(u"FileDate", d->FileDate);
  f.Short(u"ColourMode", current.ColourMode);
  f.Long(u"RGB", current.RGB);
  f.Short(u"LineTypeMode", current.LineTypeMode);
  f.Short(u"LineWeightMode", current.LineWeightMode);
  f.Short(u"LineWeight", current.LineWeight);
  f.Float(u"LineTypeScale", current.LineTypeScale);
  f.Float(u"LineTypeScaleFactor", d->LineTypeScaleFactor);
  f.Unit(u"DrawingUnits", d->DrawingUnits);
  f.Double(u"UnitsPerDrawingUnit", d->UnitsPerDrawingUnit);
  f.Long(u"AllowEditingOfImportedData", d->AllowEditingOfImportedData);
  f.Long(u"AllowSelectionOfImportedData", d->AllowSelectionOfImportedData);
  f.Long(u"DrawImportedDataInSingleColour", d->DrawImportedDataInSingleColour);
  // One of the 20 dropped values stood here and the other 19 stood after "LastTextAngle". Both
  // skips must stay where they are, or the values after them would be read from the wrong place in
  // older data.
  f.SkipLongs(kVersion701, 1);
  f.Long(u"DontDrawLineWeights", d->DontDrawLineWeights);
  f.Long(u"ExportOnlyNonImportedData", d->ExportOnlyNonImportedData);
  f.Long(u"DXFOutDecimalPlaces", d->DXFOutDecimalPlaces);
  f.Long(u"DXFFormat", d->DXFFormat);
  f.Long(u"NewLayerColourPen", d->NewLayerColourPen);
  f.Long(u"AutoRepeatCreateCmds", d->AutoRepeatCreateCmds);
  f.Long(u"ReuseLastPoint", d->ReuseLastPoint);
  f.Double(u"PointSize", d->PointSize);
  f.Long(u"PointSymbol", d->PointSymbol);
  f.Double(u"LastTextHeight", d->LastTextHeight);
  f.Double(u"LastTextAngle", d->LastTextAngle);
  f.SkipLongs(kVersion701, 19);
  if constexpr (F::kReading) {
    // Applies to version 600 alone. With the level bit masked out, anything left counts as stray
    // and the whole value becomes 1: a value of 5 leaves 4 and turns into 1, while 0 and 2 leave
    // nothing and are kept. A 3 also becomes 1 and so loses its level bit.
    if (StreamVersion(f.s) == kVersion600 && (d->DXFFormat & ~kDXFFormatLevelBit) != 0) d->DXFFormat = 1;
  }
}

// "IsCurremt" (sic) is the key that the data has always carried.
template <typename F>
void FileLineType(F& f, DwgLineType* t, uint8_t& isCurrent) {
  // The flag is passed by reference because the record has no such field: the writer works it out
  // by comparing pointers, and ReadTableRecord uses it to set the drawing's current record.
  f.Byte(u"IsCurremt", isCurrent);
  f.Text(u"LineTypeName", t->LineTypeName);
  f.Short(u"LoadedID", t->LoadedID);
  f.Short(u"ImportedData", t->ImportedData);
  f.Text(u"Description", t->Description);
  f.Float(u"PatternLength", t->PatternLength);
  f.Long(u"StandardFlags", t->StandardFlags);
  f.Long(u"AlignmentCode", t->AlignmentCode);
  // The clamp matters when writing, where it keeps the loop below inside SubLength. When reading,
  // the value filed replaces it on the next line and is checked after that.
  int32_t count = std::clamp(t->NumElements, 0, kDwgLineTypeElements);
  f.Long(u"NumElements", count);
  // More elements than a line type holds cannot be stored.
  if (count < 0 || count > kDwgLineTypeElements) {
    // Stops before the first element is touched, so a bad count from the stream never indexes
    // SubLength.
    f.Fail();
    return;
  }
  // Filed from the last element to the first.
  for (int32_t i = count - 1; i >= 0; --i) f.Float(u"SubLength", t->SubLength[i]);
  // Set in the reading direction alone; when writing, a count that had to be clamped stays as it
  // was in the record.
  if constexpr (F::kReading) t->NumElements = count;
}

// The line type travels as a number in lineTypeId, not as a pointer. The writer fills it from
// LoadedIdOf before the call, and the reader looks it up in the line type list after the call.
template <typename F>
void FileLayer(F& f, DwgLayer* l, uint8_t& isCurrent, int16_t& lineTypeId) {
  f.Byte(u"IsCurremt", isCurrent);
  f.Text(u"LayerName", l->LayerName);
  f.Short(u"LoadedID", l->LoadedID);
  f.Short(u"ImportedData", l->ImportedData);
  f.Long(u"Flags", l->Flags);
  f.Long(u"StandardFlags", l->StandardFlags);
  f.Long(u"RGB", l->RGB);
  f.Short(u"LineWeight", l->LineWeight);
  f.Short(u"ID", lineTypeId);
}

template <typename F>
void FileFont(F& f, DwgEntityFont* t, uint8_t& isCurrent) {
  f.Byte(u"IsCurremt", isCurrent);
  f.Text(u"FontName", t->FontName);
  f.Short(u"LoadedID", t->LoadedID);
  f.Short(u"ImportedData", t->ImportedData);
  f.Text(u"Font", t->Font);
  f.Text(u"KovexFontFileName", t->KovexFontFileName);
  f.Text(u"KovexBigFontFileName", t->KovexBigFontFileName);
  f.Long(u"StandardFlags", t->StandardFlags);
  f.Long(u"Bold", t->Bold);
  f.Long(u"Italic", t->Italic);
  f.Long(u"UpsideDown", t->UpsideDown);
  f.Long(u"Backwards", t->Backwards);
  f.Long(u"KovexExtendedDataFlags", t->KovexExtendedDataFlags);
  f.Double(u"ObliqueAngle", t->ObliqueAngle);
  f.Double(u"FixedHeight", t->FixedHeight);
  f.Double(u"WidthFactor", t->WidthFactor);
}

// Files the block's own values and not its entities. Those follow as separate records up to an
// "ObjectType" of 0.
template <typename F>
void FileBlock(F& f, DwgEntityBlock* b) {
  f.Text(u"BlockName", b->BlockName);
  f.Short(u"LoadedID", b->LoadedID);
  f.Short(u"ImportedData", b->ImportedData);
  f.Text(u"XrefPath", b->XrefPath);
  f.Text(u"Description", b->Description);
  f.Point(u"OriginPoint", b->OriginPoint);
}

// As with a block, the view's entities follow as separate records. The caller converts blockId
// from and to the ViewBlock pointer.
template <typename F>
void FileView(F& f, DwgEntityView* v, int16_t& blockId) {
  DwgEntityPlotSettings& p = v->PlotSettings;
  f.Text(u"ViewName", v->ViewName);
  f.Point(u"ViewCenter", v->ViewCenter);
  f.Double(u"ViewHeight", v->ViewHeight);
  f.Double(u"ViewTwist", v->ViewTwist);
  f.Long(u"ObjectSnapModes", v->ObjectSnapModes);
  f.Long(u"OrthoEnabled", v->OrthoEnabled);
  f.Long(u"ShowTabletPoints", v->ShowTabletPoints);
  f.Long(u"SnapEnabled", v->SnapEnabled);
  f.Point(u"SnapBase", v->SnapBase);
  f.Double(u"SnapSpacingX", v->SnapSpacingX);
  f.Double(u"SnapSpacingY", v->SnapSpacingY);
  f.Long(u"GridEnabled", v->GridEnabled);
  f.Point(u"GridBase", v->GridBase);
  f.Double(u"GridSpacingX", v->GridSpacingX);
  f.Double(u"GridSpacingY", v->GridSpacingY);
  f.Double(u"LimitsMinX", v->LimitsMinX);
  f.Double(u"LimitsMaxX", v->LimitsMaxX);
  f.Double(u"LimitsMinY", v->LimitsMinY);
  f.Double(u"LimitsMaxY", v->LimitsMaxY);
  f.Short(u"ID", blockId);
  f.Long(u"PlotMode", p.PlotMode);
  f.Long(u"PaperMode", p.PaperMode);
  // Has to come after "PaperMode" is filed, because reading the value would overwrite the bit. A
  // view from version 88000 filed with 0x01 ends up with 0x21.
  if (f.Older(kVersion88001)) p.PaperMode |= kOldPaperModeBit;
  // Older data has no value at this place. Asking for one would take the value of "PlotScale"
  // instead and shift everything after it, so the border is set to 0 without touching the stream.
  if (f.Older(kVersion675))
    p.PageBorder = 0;
  else
    f.Long(u"PageBorder", p.PageBorder);
  f.Long(u"PlotScale", p.PlotScale);
  f.Long(u"PlotLimitsSet", p.PlotLimitsSet);
  f.Double(u"PlotLimitsMinX", p.PlotLimitsMinX);
  f.Double(u"PlotLimitsMinY", p.PlotLimitsMinY);
  f.Double(u"PlotLimitsMaxX", p.PlotLimitsMaxX);
  f.Double(u"PlotLimitsMaxY", p.PlotLimitsMaxY);
  f.Long(u"TitleFlags", p.TitleFlags);
  f.Long(u"Date", p.Date);
  f.Text(u"TitleLine1", p.TitleLine1);
  f.Text(u"TitleLine2", p.TitleLine2);
  f.Text(u"TitleLine3", p.TitleLine3);
  f.Text(u"ClientLine1", p.ClientLine1);
  f.Text(u"ClientLine2", p.ClientLine2);
  f.Text(u"DrawingNo", p.DrawingNo);
  f.Text(u"PreparedBy", p.PreparedBy);
  f.Text(u"CheckedBy", p.CheckedBy);
  f.Text(u"Notes", p.Notes);
}

// ---------------------------------------------------------------------------
// Entities of the drawing's own kinds: the fields after the attribute block

template <typename F>
void FileInsert(F& f, DwgEntity* e, DwgEntityDrawing*) {
  // The casts in this group of functions are unchecked. They hold because a function is reached
  // through its row in kEntityKinds, whose Create makes the matching type.
  auto* i = static_cast<DwgEntityBlockInsert*>(e);
  // The block's number must be up to date when an insert is written; WriteEntityDrawingToStream
  // renumbers the blocks first. When reading, this first value is replaced by the one filed, and
  // the Block pointer is not set here.
  int16_t blockId = LoadedIdOf(i->Block);
  f.Short(u"LoadedBlockID", blockId);
  // Kept for the reference repair, which finds blocks read later too.
  if constexpr (F::kReading) i->LoadedBlockID = blockId;
  f.Point(u"InsertPoint", i->InsertPoint);
  f.Double(u"ScaleX", i->ScaleX);
  f.Double(u"ScaleY", i->ScaleY);
  f.Double(u"ScaleZ", i->ScaleZ);
  f.Double(u"RotationAngleXY", i->RotationAngleXY);
}

template <typename F>
void FileCircle(F& f, DwgEntity* e, DwgEntityDrawing*) {
  auto* c = static_cast<DwgEntityCircle*>(e);
  f.Point(u"Center", c->Center);
  f.Double(u"Radius", c->Radius);
}

template <typename F>
void FileArc(F& f, DwgEntity* e, DwgEntityDrawing*) {
  auto* a = static_cast<DwgEntityArc*>(e);
  f.Point(u"Center", a->Center);
  f.Double(u"Radius", a->Radius);
  f.Double(u"StartAngle", a->StartAngle);
  f.Double(u"EndAngle", a->EndAngle);
}

template <typename F>
void FilePoint(F& f, DwgEntity* e, DwgEntityDrawing*) {
  f.Point(u"Center", static_cast<DwgEntityPoint*>(e)->Center);
}

template <typename F>
void FileLine(F& f, DwgEntity* e, DwgEntityDrawing*) {
  auto* l = static_cast<DwgEntityLine*>(e);
  f.Point(u"StartPt", l->StartPt);
  f.Point(u"EndPt", l->EndPt);
}

template <typename F>
void FilePolyline(F& f, DwgEntity* e, DwgEntityDrawing*) {
  auto* p = static_cast<DwgEntityPLine*>(e);
  // The polyline goes through its own pair of stream functions instead of the filer, so the two
  // directions are spelled out here. Both must use the same key.
  if constexpr (F::kReading) {
    ReadPLineFromStream(f.s, u"DwgEntityPLine", &p->PLine);
    // The extents are worked out again from the polyline just read, so this must follow the read.
    CalcDwgPLineExtents(p);
  } else {
    WritePLineToStream(f.s, u"DwgEntityPLine", &p->PLine, false);
  }
}

template <typename F>
void FileText(F& f, DwgEntity* e, DwgEntityDrawing* drawing) {
  auto* t = static_cast<DwgEntityText*>(e);
  // Unlike an insert's block, the font can be looked up at once, because the writer puts the font
  // table before the blocks and views that hold texts.
  int16_t fontId = LoadedIdOf(t->TextFont);
  f.Short(u"LoadedID", fontId);
  // A font that is not there leaves the text to the reference repair.
  if constexpr (F::kReading) t->TextFont = WithLoadedId<DwgEntityFont>(drawing->Fonts, fontId);
  f.Text(u"Text", t->Text);
  f.Point(u"InsertPoint", t->InsertPoint);
  f.Point(u"JustificationPoint", t->JustificationPoint);
  f.Double(u"Angle", t->Angle);
  f.Double(u"Height", t->Height);
  f.Double(u"WidthFactor", t->WidthFactor);
  f.Long(u"UpsideDown", t->UpsideDown);
  f.Long(u"Backwards", t->Backwards);
  f.Double(u"ObliqueAngle", t->ObliqueAngle);
  f.Long(u"StandardFlags", t->StandardFlags);
  f.Long(u"HorizontalAlignment", t->HorizontalAlignment);
  f.Long(u"VerticalAlignment", t->VerticalAlignment);
}

template <typename F>
void FileEllipse(F& f, DwgEntity* e, DwgEntityDrawing*) {
  auto* l = static_cast<DwgEntityEllipse*>(e);
  f.Point(u"Center", l->Center);
  f.Point(u"MajorAxisEndPt", l->MajorAxisEndPt);
  f.Double(u"MinorToMajorAxisRatio", l->MinorToMajorAxisRatio);
  f.Double(u"StartAngle", l->StartAngle);
  f.Double(u"EndAngle", l->EndAngle);
}

// One row ties a record number to all that is needed to file that kind. Write and Read must be the
// two instantiations of the same function, and Create must make the type which that function casts
// to; the compiler checks neither.
struct EntityKind {
  int32_t Kind;
  const char16_t* AttribsKey;
  // The owner is the block or view that was opened last, passed without its type.
  void* (*Create)(void* owner);
  void (*Write)(StreamOut& f, DwgEntity* entity, DwgEntityDrawing* drawing);
  void (*Read)(StreamIn& f, DwgEntity* entity, DwgEntityDrawing* drawing);
};

// Gives the New functions, which return different types, one common signature so that their
// addresses fit in the table. The result loses its type here, and ReadRecords casts it straight to
// DwgEntity, so the DwgEntity part must lie at the start of the object.
template <auto New>
void* Create(void* owner) {
  return New(owner);
}

// The writer leaves out an entity whose kind has no row here or in kWrappedKinds, without failing.
// A new kind therefore needs a row before it is saved at all.
constexpr EntityKind kEntityKinds[] = {
    {kStructIdDwgEntityBlockInsert, u"BlockInsertAttribs", Create<NewDwgBlockInsert>, FileInsert<StreamOut>,
     FileInsert<StreamIn>},
    {kStructIdDwgEntityCircle, u"CircleAttribs", Create<NewDwgCircle>, FileCircle<StreamOut>, FileCircle<StreamIn>},
    {kStructIdDwgEntityArc, u"ArcAttribs", Create<NewDwgArc>, FileArc<StreamOut>, FileArc<StreamIn>},
    {kStructIdDwgEntityPoint, u"PointAttribs", Create<NewDwgPoint>, FilePoint<StreamOut>, FilePoint<StreamIn>},
    {kStructIdDwgEntityLine, u"LineAttribs", Create<NewDwgLine>, FileLine<StreamOut>, FileLine<StreamIn>},
    {kStructIdDwgEntityPLine, u"PLineAttribs", Create<NewDwgPLine>, FilePolyline<StreamOut>,
     FilePolyline<StreamIn>},
    {kStructIdDwgEntityText, u"TextAttribs", Create<NewDwgText>, FileText<StreamOut>, FileText<StreamIn>},
    {kStructIdDwgEntityEllipse, u"EllipseAttribs", Create<NewDwgEllipse>, FileEllipse<StreamOut>,
     FileEllipse<StreamIn>},
};

// Null is an ordinary answer: both the reader and the writer then try FindWrappedKind. The row
// returned lives in a constant table, so the pointer stays valid.
const EntityKind* FindEntityKind(int32_t kind) {
  for (const EntityKind& k : kEntityKinds)
    if (k.Kind == kind) return &k;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Wrapped core objects: a "DataLength" and the object's own record set. The
// kinds belong to modules above this one: their objects are made through the
// function table.

CorvaldCadEntity* CreatePathObject(DrawingSettings* settings, int32_t) {
  // This and the three functions below return null unless the service answers 1, and ReadWrapped
  // turns that null into a failed read. The unnamed int32_t is there to fit the signature shared
  // with junctions, which need a type.
  PathHeader* path = nullptr;
  if (CallService<slot::CreatePath>(0, 0, 0.0, 0, settings, &path) != 1) return nullptr;
  return reinterpret_cast<CorvaldCadEntity*>(path);
}
CorvaldCadEntity* CreateParkingRowObject(DrawingSettings* settings, int32_t) {
  ParkingRowDetails* row = nullptr;
  if (CallService<slot::CreateParkingRow>(0, settings, &row) != 1) return nullptr;
  return reinterpret_cast<CorvaldCadEntity*>(row);
}
CorvaldCadEntity* CreateAirportStandObject(DrawingSettings* settings, int32_t) {
  AirportStand* stand = nullptr;
  if (CallService<slot::CreateAirportStand>(0, settings, &stand) != 1) return nullptr;
  return reinterpret_cast<CorvaldCadEntity*>(stand);
}
CorvaldCadEntity* CreateJunctionObject(DrawingSettings* settings, int32_t junctionType) {
  CorvaldCadEntity* junction = nullptr;
  // The type is an argument of the creation itself, which is why it has to be read from the stream
  // before the object can exist.
  if (CallService<slot::CreateJunction>(0, settings, &junction, junctionType, nullptr) != 1) return nullptr;
  return junction;
}

int32_t ReadPathObject(ReadStreamDetails* reader, CorvaldCadEntity* object) {
  // The cast undoes the one in CreatePathObject. In these read and write pairs the object must
  // come from the Create function of the same table row, and the two keys of a pair must stay
  // equal.
  return ReadPathDetailsFromStream(reader, u"Path", reinterpret_cast<PathHeader*>(object));
}
int32_t WritePathObject(WriteStreamDetails* writer, CorvaldCadEntity* object) {
  return WritePathDetailsToStream(writer, u"Path", reinterpret_cast<PathHeader*>(object));
}
int32_t ReadParkingRowObject(ReadStreamDetails* reader, CorvaldCadEntity* object) {
  return ReadParkingRowDetailsFromStream(reader, u"Row", reinterpret_cast<ParkingRowDetails*>(object));
}
int32_t WriteParkingRowObject(WriteStreamDetails* writer, CorvaldCadEntity* object) {
  return WriteParkingRowDetailsToStream(writer, u"Row", reinterpret_cast<ParkingRowDetails*>(object));
}
int32_t ReadAirportStandObject(ReadStreamDetails* reader, CorvaldCadEntity* object) {
  return ReadAirportStandFromStream(reader, u"AirportStand", reinterpret_cast<AirportStand*>(object));
}
int32_t WriteAirportStandObject(WriteStreamDetails* writer, CorvaldCadEntity* object) {
  return WriteAirportStandToStream(writer, u"AirportStand", reinterpret_cast<AirportStand*>(object));
}
int32_t ReadJunctionObject(ReadStreamDetails* reader, CorvaldCadEntity* object) {
  return ReadJunctionDetailsFromStream(reader, u"Junction", object);
}
int32_t WriteJunctionObject(WriteStreamDetails* writer, CorvaldCadEntity* object) {
  return WriteJunctionDetailsToStream(writer, u"Junction", object);
}

// The counterpart of EntityKind for objects with a record set of their own. The functions work on
// the core object and not on its wrapper, and they report through the stream's status.
struct WrappedKind {
  int32_t Kind;
  const char16_t* AttribsKey;
  bool FilesJunctionType;  // a junction files its type before its record set
  CorvaldCadEntity* (*Create)(DrawingSettings* settings, int32_t junctionType);
  int32_t (*Read)(ReadStreamDetails* reader, CorvaldCadEntity* object);
  int32_t (*Write)(WriteStreamDetails* writer, CorvaldCadEntity* object);
};

// Three kinds share the key "Attribs"; the "ObjectType" filed before it tells them apart.
constexpr WrappedKind kWrappedKinds[] = {
    {kStructIdDwgEntitySweptonPath, u"SweptonPathAttribs", false, CreatePathObject, ReadPathObject,
     WritePathObject},
    {kStructIdDwgEntitySweptonParkingRow, u"Attribs", false, CreateParkingRowObject, ReadParkingRowObject,
     WriteParkingRowObject},
    {kStructIdDwgEntitySweptonAirportStand, u"Attribs", false, CreateAirportStandObject, ReadAirportStandObject,
     WriteAirportStandObject},
    {kStructIdDwgEntitySweptonJunction, u"Attribs", true, CreateJunctionObject, ReadJunctionObject,
     WriteJunctionObject},
};

const WrappedKind* FindWrappedKind(int32_t kind) {
  for (const WrappedKind& k : kWrappedKinds)
    if (k.Kind == kind) return &k;
  return nullptr;
}

// The wrapper must have its core object, which WriteDwgEntitiesToStream checks before it calls
// this. The order is type, attributes, length, then the junction type where there is one, then the
// object's set; ReadWrapped expects just that.
void WriteWrapped(WriteStreamDetails* writer, const WrappedKind& kind, DwgExternalEntity* wrapper) {
  auto* object = static_cast<CorvaldCadEntity*>(wrapper->EngineRecord);
  WriteLongToStream(writer, u"ObjectType", kind.Kind);
  WriteDwgEntityAttribsToStream(writer, kind.AttribsKey, &wrapper->Attribs);
  // "DataLength": the bytes that follow it up to the end of the object's set.
  BeginStreamBlockNoID(writer);
  // Written inside the block, so its bytes count towards "DataLength". With 4 bytes of type and a
  // set of 100 bytes the length is 104.
  if (kind.FilesJunctionType) WriteLongToStream(writer, u"JunctionType", JunctionKind(object));
  kind.Write(writer, object);
  EndStreamBlock(writer);
}

// Passes over `count` bytes.
void SkipStreamBytes(ReadStreamDetails* reader, int64_t count) {
  // Reads into a scratch buffer and drops the bytes. For 10000 bytes it reads 4096, 4096 and 1808;
  // a failed read ends the loop through the status.
  uint8_t scratch[kSkipBytes];
  while (count > 0 && reader->Status == 1) {
    // The smaller value is picked in 64 bits before the cast, so a large count cannot be cut off.
    const auto n = static_cast<int32_t>(std::min<int64_t>(count, kSkipBytes));
    ReadBytesFromStream(reader, scratch, n);
    // The count is moved on by hand here, so that ByteCount stays in step with the place reached
    // in the stream.
    reader->ByteCount += n;
    count -= n;
  }
}

// Makes the wrapper, reads its attributes, creates the core object and has it read its own set,
// then checks the bytes used against the length. Failures are reported through reader->Status
// alone, which also ends the loop in ReadRecords.
void ReadWrapped(ReadStreamDetails* reader, const WrappedKind& kind, void* container, DwgEntityDrawing* drawing) {
  DwgExternalEntity* wrapper = NewDwgExternalEntity(container, kind.Kind);
  if (!wrapper) {
    reader->Status = -1;
    return;
  }
  ReadDwgEntityAttribsFromStream(reader, kind.AttribsKey, &wrapper->Attribs, drawing);
  int32_t length = 0;
  ReadLongFromStream(reader, u"DataLength", &length);
  if (reader->Status != 1) return;
  if (length < 0) {
    reader->Status = -1;
    return;
  }
  // Taken before the junction type is read, because the length covers that value too.
  const int64_t start = reader->ByteCount;
  int32_t junctionType = 0;
  if (kind.FilesJunctionType) ReadLongFromStream(reader, u"JunctionType", &junctionType);
  if (reader->Status != 1) return;
  // The core object is created from the drawing's settings, so a drawing that yields none fails
  // the read just as a failed creation does.
  DrawingSettings* settings = AttachDrawingSettings(drawing);
  CorvaldCadEntity* object = settings ? kind.Create(settings, junctionType) : nullptr;
  if (!object) {
    reader->Status = -1;
    return;
  }
  // Both links are set before the set is read, so wrapper and object already know each other while
  // the kind's reader runs, and they stay linked if it fails.
  object->HostData.WrapperEntity = wrapper;
  wrapper->EngineRecord = object;
  // The drawing-opened handlers are the host's drawing open's alone.
  const uint8_t held = SuppressDrawingOpenedHooks(settings, 1);
  kind.Read(reader, object);
  // Puts back the earlier state rather than 0, so a caller that had already suppressed the
  // handlers keeps them suppressed. No return may be added between the two calls.
  SuppressDrawingOpenedHooks(settings, held);
  // Before 92200 the running count takes a byte value for two, so it cannot
  // be held against the length.
  if (reader->Status != 1 || StreamVersion(reader) < kVersion92200) return;
  // The reader lands at the end of the object's set whatever its kind's
  // reader took; a kind reader that ran past it read another record's bytes.
  const int64_t used = reader->ByteCount - start;
  // With a length of 104, a reader that used 96 bytes has the last 8 skipped, while one that used
  // 110 fails the whole read.
  if (used > length)
    reader->Status = -1;
  else
    SkipStreamBytes(reader, length - used);
}

// ---------------------------------------------------------------------------
// Reading

void ReadTableRecord(StreamIn& in, int32_t type, DwgEntityDrawing* drawing) {
  // In the switch below a good case returns, while a record that could not be made breaks out to
  // the Fail at the end.
  uint8_t isCurrent = 0;
  switch (type) {
    case kStructIdDwgLineType: {
      DwgLineType* lineType = NewDwgLineType(drawing);
      if (!lineType) break;
      FileLineType(in, lineType, isCurrent);
      // If several records carry the flag, the last one read becomes the current one.
      if (isCurrent) drawing->CurrentLineType() = lineType;
      return;
    }
    case kStructIdDwgLayer: {
      DwgLayer* layer = NewDwgLayer(drawing);
      if (!layer) break;
      int16_t lineTypeId = 0;
      FileLayer(in, layer, isCurrent, lineTypeId);
      // Works because the writer puts all line types before the first layer. A number of 0 or one
      // that is not found gives a null line type.
      layer->LineType = WithLoadedId<DwgLineType>(drawing->LineTypes, lineTypeId);
      if (isCurrent) drawing->CurrentLayer() = layer;
      return;
    }
    // Fonts are the default because ReadRecords passes in just three types. Another table kind
    // would need its own case, or it would be read as a font.
    default: {
      DwgEntityFont* font = NewDwgFont(drawing);
      if (!font) break;
      FileFont(in, font, isCurrent);
      if (isCurrent) drawing->CurrentFont = font;
      return;
    }
  }
  in.Fail();
}

// The records up to the 0 that ends the tables and containers. Entity
// records belong to the block or view opened last.
void ReadRecords(ReadStreamDetails* reader, DwgEntityDrawing* drawing) {
  // An "ObjectType" of 0 has two meanings: with a block or view open it closes that container,
  // otherwise it ends the list. A drawing with one block holding a line and one empty view reads
  // as block, line, 0, view, 0, 0.
  StreamIn in(reader);
  void* container = nullptr;
  while (reader->Status == 1) {
    int32_t type = 0;
    ReadLongFromStream(reader, u"ObjectType", &type);
    if (reader->Status != 1) break;
    if (type == 0) {
      if (!container) break;
      container = nullptr;
      continue;
    }
    switch (type) {
      case kStructIdDwgLineType:
      case kStructIdDwgLayer:
      case kStructIdDwgEntityFont: ReadTableRecord(in, type, drawing); continue;
      case kStructIdDwgEntityBlock: {
        DwgEntityBlock* block = NewDwgBlock(drawing);
        if (!block) {
          in.Fail();
          continue;
        }
        FileBlock(in, block);
        // Entities read from here on go into this block. Its LoadedID is the one filed, so the
        // numbers held by inserts and views still match.
        container = block;
        continue;
      }
      case kStructIdDwgEntityView: {
        DwgEntityView* view = NewDwgView(drawing);
        if (!view) {
          in.Fail();
          continue;
        }
        int16_t blockId = 0;
        FileView(in, view, blockId);
        // Blocks are written before views, so the block can be looked up at once.
        view->ViewBlock = WithLoadedId<DwgEntityBlock>(drawing->Blocks, blockId);
        container = view;
        continue;
      }
      default: break;
    }
    const EntityKind* kind = FindEntityKind(type);
    const WrappedKind* wrapped = kind ? nullptr : FindWrappedKind(type);
    if (!kind && !wrapped) continue;  // nothing is filed for a kind the set does not know
    // An entity outside every block and view has no place in the drawing.
    if (!container) {
      in.Fail();
      break;
    }
    if (wrapped) {
      ReadWrapped(reader, *wrapped, container, drawing);
      continue;
    }
    auto* entity = static_cast<DwgEntity*>(kind->Create(container));
    if (!entity) {
      in.Fail();
      break;
    }
    // Attributes come before the kind's own fields, in the same order as WriteDwgEntitiesToStream
    // files them.
    ReadDwgEntityAttribsFromStream(reader, kind->AttribsKey, &entity->Attribs, drawing);
    kind->Read(in, entity, drawing);
  }
}

}  // namespace

// Returns 1 on success and the reader's status otherwise. A null argument, a reader that has
// already failed and a version that is refused all return before the drawing is touched; the key
// is not used.
int32_t ReadEntityDrawingFromStream(ReadStreamDetails* reader, const char16_t*, DwgEntityDrawing* drawing) {
  if (!reader) return -1;
  if (reader->Status != 1) return reader->Status;
  if (!drawing) {
    reader->Status = -1;
    return -1;
  }
  debugPrintf(u"Starting ReadEntityDrawingFromStream");
  const int64_t started = platform::PerformanceCounter();
  // Must be the first value read, and it is stored in the reader because the version tests of the
  // later records depend on it.
  if (ReadLongFromStream(reader, u"DataVersion", &reader->DataVersion) != 1) return reader->Status;
  const int64_t version = StreamVersion(reader);
  if (version > kCurrentDataVersion) {
    char16_t text[kVersionTextChars];
    PrintMessageById(kNewerDrawingMessage, FormatDataVersionText(reader->DataVersion, text, kVersionTextChars),
                     nullptr);
    // Returns at once, so newer data gets its own message and is not also logged as corrupt.
    reader->Status = kStatusNewerData;
    return kStatusNewerData;
  }
  if (version == 0) {
    reader->Status = -1;
  } else {
    // From here on the old contents are gone. If a later record fails, the drawing is left with
    // what was read up to then.
    DropDwgDrawingData(drawing);
    StreamIn in(reader);
    FileDrawingHead(in, drawing);
    // Making the layers read (or missing) would move the pen that the next
    // new layer takes; the drawing keeps the pen it was filed with.
    const int32_t pen = drawing->NewLayerColourPen;
    ReadRecords(reader, drawing);
    // Waits until all records are in, since an insert may name a block that came after it. It also
    // runs when ReadRecords has failed.
    ResetDWGAttribPointers(drawing);
    drawing->NewLayerColourPen = pen;
    debugPrintf(JoinTCHARS(NextFreeFormatString(), kFormatStringChars, false, u"Read took ",
                           FormatedThousandthSecText(started), u"Sec"));
    // The trailer is looked for only after good records. If it fails, both the truncated and the
    // corrupt message are printed, because the status is tested again below.
    if (reader->Status == 1) {
      ReadStreamTrailer(reader, StreamTrailerKind::InternalDrawing);
      if (reader->Status != 1) debugPrintf(u"******** Dwg Entity Drawing Data is truncated ********");
    }
  }
  if (reader->Status == 1) {
    debugPrintf(u"Dwg Entity Drawing Data is Ok");
    return 1;
  }
  EventLog(kSource, __LINE__, u"Data is corrupt", nullptr, nullptr, nullptr);
  debugPrintf(u"******** Dwg Entity Drawing Data is corrupt ********");
  return reader->Status;
}

// Files the chain from `first` to its end or to the first failure; a null `first` files nothing.
// The closing 0 is left to the caller. Blocks and fonts are named by their LoadedID and nothing is
// numbered here, so the caller must have done that.
int32_t WriteDwgEntitiesToStream(WriteStreamDetails* writer, const char16_t*, DwgEntity* first) {
  if (!writer) return -1;
  StreamOut out(writer);
  for (DwgEntity* entity = first; entity && writer->Status == 1; entity = NextDwgRecord(entity)) {
    const int32_t type = DwgKindOf(entity);
    if (const EntityKind* kind = FindEntityKind(type)) {
      WriteLongToStream(writer, u"ObjectType", type);
      WriteDwgEntityAttribsToStream(writer, kind->AttribsKey, &entity->Attribs);
      kind->Write(out, entity, entity->Drawing);
    } else if (const WrappedKind* wrapped = FindWrappedKind(type)) {
      // A wrapper without its core object has nothing to file.
      auto* wrapper = static_cast<DwgExternalEntity*>(entity);
      if (wrapper->EngineRecord) WriteWrapped(writer, *wrapped, wrapper);
    }
  }
  return writer->Status;
}

// Writing also changes the drawing: it sets FileDate and gives new numbers to line types, layers,
// fonts and blocks. The tables go out in an order that lets the reader resolve a reference at
// once, apart from inserts, whose blocks may come later.
int32_t WriteEntityDrawingToStream(WriteStreamDetails* writer, const char16_t* key, DwgEntityDrawing* drawing) {
  if (!writer) return -1;
  if (writer->Status != 1) return writer->Status;
  if (!drawing) {
    writer->Status = -1;
    return -1;
  }
  const bool beta = Settings && Settings->Beta != 0;
  // A beta build marks its data by filing the version as a negative number. Without Settings the
  // build counts as not beta.
  writer->DataVersion = beta ? -kCurrentDataVersion : kCurrentDataVersion;
  WriteLongToStream(writer, u"DataVersion", writer->DataVersion);
  // Set before the head is filed, so the file and the drawing in memory carry the same date.
  drawing->FileDate = GetTodaysDwgDate();
  StreamOut out(writer);
  FileDrawingHead(out, drawing);

  // Must come before the layers are written, because each layer files the number of its line type.
  Renumber<DwgLineType>(drawing->LineTypes);
  for (DwgLineType* t = First<DwgLineType>(drawing->LineTypes); t && out.Good(); t = NextDwgRecord(t)) {
    uint8_t isCurrent = t == drawing->CurrentLineType() ? 1 : 0;
    WriteLongToStream(writer, u"ObjectType", kStructIdDwgLineType);
    FileLineType(out, t, isCurrent);
  }
  Renumber<DwgLayer>(drawing->Layers);
  for (DwgLayer* l = First<DwgLayer>(drawing->Layers); l && out.Good(); l = NextDwgRecord(l)) {
    uint8_t isCurrent = l == drawing->CurrentLayer() ? 1 : 0;
    int16_t lineTypeId = LoadedIdOf(l->LineType);
    WriteLongToStream(writer, u"ObjectType", kStructIdDwgLayer);
    FileLayer(out, l, isCurrent, lineTypeId);
  }
  // Has to be done before the blocks and views, whose texts name their font by this number.
  Renumber<DwgEntityFont>(drawing->Fonts);
  for (DwgEntityFont* t = First<DwgEntityFont>(drawing->Fonts); t && out.Good(); t = NextDwgRecord(t)) {
    uint8_t isCurrent = t == drawing->CurrentFont ? 1 : 0;
    WriteLongToStream(writer, u"ObjectType", kStructIdDwgEntityFont);
    FileFont(out, t, isCurrent);
  }
  // Blocks are numbered before any is written, so that inserts can name
  // blocks that come later.
  Renumber<DwgEntityBlock>(drawing->Blocks);
  for (DwgEntityBlock* b = First<DwgEntityBlock>(drawing->Blocks); b && out.Good(); b = NextDwgRecord(b)) {
    WriteLongToStream(writer, u"ObjectType", kStructIdDwgEntityBlock);
    FileBlock(out, b);
    WriteDwgEntitiesToStream(writer, key, First<DwgEntity>(b->Entities));
    // Closes the block, even an empty one. Without it the reader would put the entities of the
    // next records in the wrong place or take the final 0 as the end of this block.
    WriteLongToStream(writer, u"ObjectType", 0);
  }
  for (DwgEntityView* v = First<DwgEntityView>(drawing->Views); v && out.Good(); v = NextDwgRecord(v)) {
    // Views are not numbered, since no record here refers to a view; only the number of the view's
    // block is filed.
    int16_t blockId = LoadedIdOf(v->ViewBlock);
    WriteLongToStream(writer, u"ObjectType", kStructIdDwgEntityView);
    FileView(out, v, blockId);
    WriteDwgEntitiesToStream(writer, key, First<DwgEntity>(v->Entities));
    WriteLongToStream(writer, u"ObjectType", 0);
  }
  // No container is open at this point, so the reader takes this 0 as the end of all records and
  // goes on to the trailer.
  WriteLongToStream(writer, u"ObjectType", 0);
  return WriteStreamTrailer(writer, StreamTrailerKind::InternalDrawing);
}
