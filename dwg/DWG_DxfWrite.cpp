// The DXF writer as a whole: the group lines, the two passes and their
// handles, the renaming of table entries, and the sections HEADER, CLASSES,
// TABLES and OBJECTS. The BLOCKS and ENTITIES sections are in
// DWG_DxfWriteEntities.cpp.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <map>
#include <string>

#include "Slots.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Utilities.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Drawing.h"
#include "dwg/DWG_Dxf.h"
#include "dwg/DWG_DxfWriter.h"
#include "lib_geom.h"

namespace {

constexpr int32_t kExportingMessage = 10455;
constexpr int32_t kMessageChars = 512;
// WriteDxfHandle steps the count before it writes, so the first handle issued is 101.
constexpr int32_t kFirstHandle = 100;  // the count at the start of each pass
constexpr int32_t kMinDecimalPlaces = 3;
constexpr int32_t kMaxDecimalPlaces = 20;
// Pending bytes are handed to the file in pieces of about this size.
constexpr size_t kFlushBytes = size_t{1} << 16;
// Room for the longest fixed-point double with 20 decimals.
constexpr size_t kRealChars = 400;
constexpr double kDegreesPerRadian = 180.0 / kPi;
constexpr int32_t kLayerOn = kDwgLayerOn;
constexpr int32_t kLayerPlotted = kDwgLayerPlotted;

// The cast from an untyped pointer is right only for a record whose DwgRecord part lies at the
// very start of the object; the compiler can't check this for a new record type.
bool Used(const void* record) { return static_cast<const DwgRecord*>(record)->CommandID != 0; }

bool NameIs(const sChar* name, const char16_t* what) { return CompareTextNoCase(sCharPtr(name), what) == 0; }

// The line type table writes BYBLOCK and BYLAYER itself, so a record that carries one of these
// names is passed over there to keep the name from appearing twice.
bool IsByName(const sChar* name) { return NameIs(name, u"BYLAYER") || NameIs(name, u"BYBLOCK"); }

// Nothing checks T against the list: the caller must name the type that the list holds. A null
// head ends the callers' loops before their first step.
template <typename T>
T* First(const LinkedList& list) {
  return static_cast<T*>(list.Head);
}

// ---------------------------------------------------------------------------
// Table names

struct NameRules {
  // Points into a static array of RulesOf, so it stays valid after that call returns.
  std::u16string_view Illegal;
  // Counted in UTF-16 units and applied before illegal characters are dropped.
  size_t Longest;
};

// What each format level refuses in table names, and the longest name. The
// two older levels refuse the A circumflex too: the set has always held it,
// once before the pound sign and once before the not sign.
NameRules RulesOf(int32_t level) {
  // The first two sets differ only in the full stop, and the third also lets blanks through: "Wall
  // 1.5" becomes "Wall15" at the plain level, "Wall1.5" at the handle level, and stays as it is at
  // the line weight level.
  static constexpr char16_t kPlain[] = u"!\u00C2\u00A3%^&()+{}[]@~#\u00C2\u00AC`,:;=?*<>/\\|'\". ";
  static constexpr char16_t kHandles[] = u"!\u00C2\u00A3%^&()+{}[]@~#\u00C2\u00AC`,:;=?*<>/\\|'\" ";
  static constexpr char16_t kLineWeights[] = u"`,:;=?*<>/\\|'\"";
  if (level <= kDxfLevelPlain) return {kPlain, 31};
  if (level == kDxfLevelHandles) return {kHandles, 31};
  return {kLineWeights, 255};
}

// "%0.3i".
std::u16string ThreeDigits(int32_t value) {
  // Pads but doesn't cut: 7 gives "007" and 1000 gives "1000", so numbers above 999 stay distinct.
  std::u16string text = DecimalText(value);
  if (text.size() < 3) text.insert(0, 3 - text.size(), u'0');
  return text;
}

// Makes the keys of the name map, where "Wall" and "WALL" must meet as one entry.
std::u16string Folded(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = FoldLower(c);
  return out;
}

// Renames the entries of one table, used or not, so that every name is one
// the format level takes and no two are equal without regard to case: an
// empty name becomes Blank001, Blank002 ...; a long one is cut; the illegal
// characters go (a block keeps a leading "*"); a name equal to another
// entry's gets 001, 002 ... after it.
template <typename T>
void MakeTableNamesValid(const LinkedList& list, sChar* T::*name, const NameRules& rules, bool starred) {
  // The names the entries hold now, folded, with how many hold each.
  std::map<std::u16string, int32_t> held;
  for (T* r = First<T>(list); r; r = NextDwgRecord(r)) ++held[Folded(sCharString(r->*name))];
  int32_t blanks = 0;
  // Of several entries with the same name the last one keeps it. With "Wall" and "WALL" the key
  // "wall" starts at 2; the first entry lowers it to 1, still finds it held and becomes "Wall001";
  // the second lowers it to 0, finds it free and stays "WALL".
  for (T* r = First<T>(list); r; r = NextDwgRecord(r)) {
    const std::u16string old = sCharString(r->*name);
    std::u16string base = old;
    if (base.empty())
      base = u"Blank" + ThreeDigits(++blanks);
    else if (base.size() > rules.Longest)
      base.resize(rules.Longest);
    // The star is in every illegal set, so a block's leading one has to be set aside before the
    // filter: "*D12" stays whole while "A*B" becomes "AB". Reading base[0] is valid because an
    // empty name has been replaced by now.
    const size_t kept = starred && base[0] == u'*' ? 1 : 0;
    std::u16string cleaned = base.substr(0, kept);
    for (size_t i = kept; i < base.size(); ++i)
      if (rules.Illegal.find(base[i]) == std::u16string_view::npos) cleaned += base[i];
    // The entry's own name is no clash.
    const std::u16string oldKey = Folded(old);
    // The clash test below asks whether a key is present, not how high its count is, so a key that
    // reaches 0 must be erased or the entry would clash with its own old name.
    if (--held[oldKey] == 0) held.erase(oldKey);
    std::u16string result = cleaned;
    // The number is added to the cleaned name and not to the last try, so "Wall001" is followed by
    // "Wall002". The map also holds the names of entries still to come, so a new name can't take
    // one of theirs.
    for (int32_t clash = 0; held.count(Folded(result)) != 0;) result = cleaned + ThreeDigits(++clash);
    ++held[Folded(result)];
    // The new name goes into the drawing's own record, and WriteDXF doesn't put the old one back
    // after the export.
    if (result != old) CopyTosChar(__FILE__, __LINE__, &(r->*name), result.c_str());
  }
}

// Has to run before the first pass, so that both passes see the same names. Layers reach their
// line type through a pointer, so a renamed line type shows up under its new name in the layer
// table as well.
void MakeDxfTableNamesValid(DwgEntityDrawing* drawing, int32_t level) {
  const NameRules rules = RulesOf(level);
  MakeTableNamesValid(drawing->Blocks, &DwgEntityBlock::BlockName, rules, true);
  MakeTableNamesValid(drawing->Layers, &DwgLayer::LayerName, rules, false);
  MakeTableNamesValid(drawing->LineTypes, &DwgLineType::LineTypeName, rules, false);
  MakeTableNamesValid(drawing->Fonts, &DwgEntityFont::FontName, rules, false);
}

// ---------------------------------------------------------------------------
// HEADER and CLASSES

void Variable(DxfWriteContext* c, std::string_view name) { c->Ascii(9, name); }

// Issues no handles, yet its last variable needs the highest handle of the whole file. That number
// is known only when a full pass has ended, which is why there is a counting pass at all.
void WriteDxfHeader(DxfWriteContext* c) {
  DwgEntityDrawing* d = c->Drawing;
  DwgEntityView* world = WorldViewPtr(d);
  const DwgEntityAttribs& current = d->CurrentAttribs;
  c->Ascii(0, "SECTION");
  c->Ascii(2, "HEADER");
  if (c->AtLeast(kDxfLevelHandles)) {
    c->Text(9, kDxfVersionVariable);
    c->Ascii(1, c->AtLeast(kDxfLevelLineWeights) ? "AC1015" : "AC1014");
    Variable(c, "$KOVEXMAINTVER");
    c->Int6(70, 0);
    Variable(c, "$DWGCODEPAGE");
    c->Ascii(3, "ANSI_1252");
  }
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  // The extents don't affect the handles, so the counting pass, which writes nothing, does without
  // the calculation and leaves them at 0.
  if (c->Writing) CalcViewExtents(world, &minX, &minY, &maxX, &maxY);
  Variable(c, "$EXTMIN");
  c->Real(10, minX);
  c->Real(20, minY);
  c->Real(30, 0);
  Variable(c, "$EXTMAX");
  c->Real(10, maxX);
  c->Real(20, maxY);
  c->Real(30, 0);
  Variable(c, "$LIMMIN");
  c->Real(10, world ? world->LimitsMinX : 0);
  c->Real(20, world ? world->LimitsMinY : 0);
  Variable(c, "$LIMMAX");
  c->Real(10, world ? world->LimitsMaxX : 0);
  c->Real(20, world ? world->LimitsMaxY : 0);
  Variable(c, "$ORTHOMODE");
  c->Int6(70, world ? world->OrthoEnabled : 0);
  // A variable without a value would break the header: it is left out.
  if (const DwgLayer* layer = d->CurrentLayer(); layer && sCharLen(layer->LayerName) > 0) {
    Variable(c, "$CLAYER");
    c->Text(8, layer->LayerName);
  }
  if (const DwgLineType* type = d->CurrentLineType(); type && sCharLen(type->LineTypeName) > 0) {
    Variable(c, "$CELTYPE");
    c->Text(6, type->LineTypeName);
  }
  Variable(c, "$CECOLOR");
  c->Int6(62, DxfColourPen(current));
  if (c->AtLeast(kDxfLevelLineWeights)) {
    Variable(c, "$CELWEIGHT");
    // A stored weight of 0 goes out as -3, as it does in the layer table. The mode comes before
    // the weight: by layer with a stored weight of 25 gives -1, not 25.
    const int32_t weight = current.LineWeight == 0 ? -3 : current.LineWeight;
    c->Int6(370, current.LineWeightMode == kDwgModeByLayer   ? -1
                 : current.LineWeightMode == kDwgModeByBlock ? -2
                                                             : weight);
  }
  Variable(c, "$LTSCALE");
  c->Real(40, d->LineTypeScaleFactor);
  Variable(c, "$PDMODE");
  c->Int3(70, d->PointSymbol);
  Variable(c, "$PDSIZE");
  c->Real(40, d->PointSize);
  if (c->AtLeast(kDxfLevelHandles)) {
    // Above every handle of the file, however it is read.
    Variable(c, "$HANDSEED");
    // Handles are written as decimal digits, but a reader may take them as hexadecimal. With a
    // last handle of 150 the seed is 301: larger as decimal, and larger as hexadecimal too, where
    // the two read as 769 and 336.
    c->Int6(5, 2 * c->HandleTotal + 1);
  } else {
    // At the plain level WriteDxfHandle writes nothing, and this variable says so with a 0.
    Variable(c, "$HANDLING");
    c->Int6(70, 0);
  }
  c->Ascii(0, "ENDSEC");
}

void WriteDxfClasses(DxfWriteContext* c) {
  c->Ascii(0, "SECTION");
  c->Ascii(2, "CLASSES");
  c->Ascii(0, "CLASS");
  c->Ascii(1, "LWPOLYLINE");
  c->Ascii(2, "AcDbPolyline");
  c->Ascii(3, "\"Kovex\"");
  c->Int6(90, 0);
  c->Int6(280, 0);
  c->Int6(281, 1);
  c->Ascii(0, "ENDSEC");
}

// ---------------------------------------------------------------------------
// TABLES

// 0/"TABLE", the name, the handle and the subclass marker (when the level
// has them) and the count.
void TableHead(DxfWriteContext* c, std::string_view name, int32_t count, bool markerAtEveryLevel = false) {
  c->Ascii(0, "TABLE");
  c->Ascii(2, name);
  // Each table takes a handle of its own ahead of those of its records, even when the table is
  // empty.
  WriteDxfHandle(c, 1);
  // The text style table is the one caller that asks for the marker at every level; at the plain
  // level it then stands without a handle before it.
  if (markerAtEveryLevel || c->AtLeast(kDxfLevelHandles)) c->Ascii(100, "AcDbSymbolTable");
  c->Int6(70, count);
}

// 0/the record type, the handle and the two subclass markers.
void RecordHead(DxfWriteContext* c, std::string_view type, std::string_view marker) {
  c->Ascii(0, type);
  WriteDxfHandle(c, 1);
  if (c->AtLeast(kDxfLevelHandles)) {
    c->Ascii(100, "AcDbSymbolTableRecord");
    c->Ascii(100, marker);
  }
}

void WriteDxfViewportTable(DxfWriteContext* c) {
  const DwgEntityView* w = WorldViewPtr(c->Drawing);
  // Without a world view the table is missing as a whole. Both passes take the same way out, so
  // their handles still agree.
  if (!w) return;
  TableHead(c, "VPORT", 1);
  RecordHead(c, "VPORT", "AcDbViewportTableRecord");
  c->Ascii(2, "*ACTIVE");
  c->Int6(70, 0);
  // Only guards the division for group 41: a view 300 wide and 200 high gives 1.5, and one with no
  // height gives its plain width. Group 40 still writes the height as stored.
  const double height = w->ViewHeight == 0.0 ? 1.0 : w->ViewHeight;
  // The groups go out in the order of this array. The twist is held in radians and written in
  // degrees, so a quarter turn goes out as 90.
  const std::pair<int32_t, double> reals[] = {
      {10, 0.0},           {20, 0.0},           {11, 1.0},           {21, 1.0},           {12, w->ViewCenter.x},
      {22, w->ViewCenter.y}, {13, w->SnapBase.x}, {23, w->SnapBase.y}, {14, w->SnapSpacingX}, {24, w->SnapSpacingY},
      {15, w->GridSpacingX}, {25, w->GridSpacingY}, {16, 0.0},       {26, 0.0},           {36, 1.0},
      {17, 0.0},           {27, 0.0},           {37, 0.0},           {40, w->ViewHeight},  {41, w->ViewWidth / height},
      {42, 50.0},          {43, 0.0},           {44, 0.0},           {50, 0.0},           {51, w->ViewTwist * kDegreesPerRadian},
  };
  for (const auto& [code, value] : reals) c->Real(code, value);
  const std::pair<int32_t, int32_t> ints[] = {{71, 0}, {72, 100}, {73, 1}, {74, 1}, {75, w->SnapEnabled},
                                              {76, w->GridEnabled}, {77, 0}, {78, 0}};
  for (const auto& [code, value] : ints) c->Int6(code, value);
  c->Ascii(0, "ENDTAB");
}

// The type is null for the two fixed names, which then get an empty description, no elements and a
// pattern length of 0.
void LineTypeEntry(DxfWriteContext* c, std::u16string_view name, const DwgLineType* type) {
  RecordHead(c, "LTYPE", "AcDbLinetypeTableRecord");
  c->Text(2, name, true);
  c->Int6(70, type && name.find(u'|') != std::u16string_view::npos ? 16 : 0);
  c->Text(3, type ? sCharString(type->Description) : u"", true);
  c->Int6(72, 65);
  // The clamped number serves both group 73 and the loop, so the count written matches the
  // elements that follow even when the stored one is negative or too large.
  const int32_t elements = type ? std::clamp(type->NumElements, 0, kDwgLineTypeElements) : 0;
  c->Int6(73, elements);
  c->Real(40, type ? type->PatternLength : 0.0f);
  for (int32_t i = 0; i < elements; ++i) {
    c->Real(49, type->SubLength[i]);
    if (c->AtLeast(kDxfLevelHandles)) c->Int6(74, 0);
  }
}

// The count stands ahead of the entries, so the list is walked twice, and both loops must use the
// same condition. Three used types, one of them named ByLayer, give 2 + 2 = 4.
void WriteDxfLineTypeTable(DxfWriteContext* c) {
  const LinkedList& types = c->Drawing->LineTypes;
  int32_t count = 0;
  for (DwgLineType* t = First<DwgLineType>(types); t; t = NextDwgRecord(t))
    if (Used(t) && !IsByName(t->LineTypeName)) ++count;
  TableHead(c, "LTYPE", 2 + count);
  LineTypeEntry(c, u"BYBLOCK", nullptr);
  LineTypeEntry(c, u"BYLAYER", nullptr);
  for (DwgLineType* t = First<DwgLineType>(types); t; t = NextDwgRecord(t))
    if (Used(t) && !IsByName(t->LineTypeName)) LineTypeEntry(c, sCharString(t->LineTypeName), t);
  c->Ascii(0, "ENDTAB");
}

void WriteDxfLayerTable(DxfWriteContext* c) {
  const LinkedList& layers = c->Drawing->Layers;
  int32_t count = 0;
  for (DwgLayer* l = First<DwgLayer>(layers); l; l = NextDwgRecord(l))
    if (Used(l)) ++count;
  // With no used layer the table is left out entirely, unlike the text style table, which goes out
  // with a count of 0.
  if (count == 0) return;
  TableHead(c, "LAYER", count);
  for (DwgLayer* l = First<DwgLayer>(layers); l; l = NextDwgRecord(l)) {
    if (!Used(l)) continue;
    RecordHead(c, "LAYER", "AcDbLayerTableRecord");
    c->Text(2, l->LayerName, true);
    c->Int6(70, l->StandardFlags);
    const int32_t pen = GetKovexPenFromRGB(l->RGB);
    // The sign carries the on or off state: a layer with pen 7 is written as 7 when it is on and
    // as -7 when it is off.
    c->Int6(62, (l->Flags & kLayerOn) ? pen : -pen);
    c->Text(6, l->LineType ? l->LineType->LineTypeName : nullptr, true);
    if (c->AtLeast(kDxfLevelLineWeights)) {
      // The plot flag appears only to switch plotting off. DEFPOINTS gets it in any spelling of
      // upper and lower case, whatever its own flag says.
      if (!(l->Flags & kLayerPlotted) || NameIs(l->LayerName, u"DEFPOINTS")) c->Int6(290, 0);
      c->Int6(370, l->LineWeight == 0 ? -3 : l->LineWeight);
      c->Ascii(390, "F");
    }
  }
  c->Ascii(0, "ENDTAB");
}

void WriteDxfTextStyleTable(DxfWriteContext* c) {
  const LinkedList& fonts = c->Drawing->Fonts;
  int32_t count = 0;
  for (DwgEntityFont* f = First<DwgEntityFont>(fonts); f; f = NextDwgRecord(f))
    if (Used(f)) ++count;
  TableHead(c, "STYLE", count, true);
  for (DwgEntityFont* f = First<DwgEntityFont>(fonts); f; f = NextDwgRecord(f)) {
    if (!Used(f)) continue;
    RecordHead(c, "STYLE", "AcDbTextStyleTableRecord");
    c->Text(2, f->FontName, true);
    c->Int6(70, f->StandardFlags);
    c->Real(40, f->FixedHeight);
    c->Real(41, f->WidthFactor);
    c->Real(50, f->ObliqueAngle);  // held in degrees
    // The two flags add up, so a style that is both backwards and upside down gives 6.
    c->Int6(71, (f->Backwards ? 2 : 0) + (f->UpsideDown ? 4 : 0));
    c->Real(42, 1.0);
    c->Text(3, f->KovexFontFileName, true);
    c->Text(4, f->KovexBigFontFileName, true);
    // Extended data opens with the application name in group 1001, which has to come before the
    // groups that belong to it. The name must match the entry in the APPID table, written at the
    // same levels. An empty font name drops its group 1000.
    if (c->AtLeast(kDxfLevelHandles) && f->KovexExtendedDataFlags != 0) {
      c->Ascii(1001, "KOVEX");
      c->Text(1000, f->Font);
      c->Int6(1071, f->KovexExtendedDataFlags);
    }
  }
  c->Ascii(0, "ENDTAB");
}

void WriteDxfEmptyTable(DxfWriteContext* c, std::string_view name) {
  TableHead(c, name, 0);
  c->Ascii(0, "ENDTAB");
}

void WriteDxfAppIdTable(DxfWriteContext* c) {
  TableHead(c, "APPID", 1);
  RecordHead(c, "APPID", "AcDbRegAppTableRecord");
  c->Ascii(2, "KOVEX");
  c->Int6(70, 0);
  c->Ascii(0, "ENDTAB");
}

void WriteDxfDimStyleTable(DxfWriteContext* c) {
  TableHead(c, "DIMSTYLE", 0);
  // This marker comes after the count, so the table can't go through WriteDxfEmptyTable.
  if (c->AtLeast(kDxfLevelLineWeights)) c->Ascii(100, "AcDbDimStyleTable");
  c->Ascii(0, "ENDTAB");
}

// The block record table writes both spaces by fixed names, so blocks of the drawing with these
// names must not be listed again.
bool IsSpaceBlock(const DwgEntityBlock* block) {
  return NameIs(block->BlockName, u"*MODEL_SPACE") || NameIs(block->BlockName, u"*PAPER_SPACE");
}

// Counting and writing must skip the same blocks, or the count in the table's head would be wrong;
// the 2 stands for the fixed space entries.
void WriteDxfBlockRecordTable(DxfWriteContext* c) {
  const LinkedList& blocks = c->Drawing->Blocks;
  int32_t count = 0;
  for (DwgEntityBlock* b = First<DwgEntityBlock>(blocks); b; b = NextDwgRecord(b))
    if (Used(b) && !IsSpaceBlock(b)) ++count;
  TableHead(c, "BLOCK_RECORD", 2 + count);
  RecordHead(c, "BLOCK_RECORD", "AcDbBlockTableRecord");
  c->Ascii(2, "*MODEL_SPACE");
  RecordHead(c, "BLOCK_RECORD", "AcDbBlockTableRecord");
  c->Ascii(2, "*PAPER_SPACE");
  for (DwgEntityBlock* b = First<DwgEntityBlock>(blocks); b; b = NextDwgRecord(b)) {
    if (!Used(b) || IsSpaceBlock(b)) continue;
    RecordHead(c, "BLOCK_RECORD", "AcDbBlockTableRecord");
    c->Text(2, b->BlockName, true);
  }
  c->Ascii(0, "ENDTAB");
}

void WriteDxfTables(DxfWriteContext* c) {
  c->Ascii(0, "SECTION");
  c->Ascii(2, "TABLES");
  if (c->AtLeast(kDxfLevelHandles)) WriteDxfViewportTable(c);
  WriteDxfLineTypeTable(c);
  WriteDxfLayerTable(c);
  WriteDxfTextStyleTable(c);
  if (c->AtLeast(kDxfLevelHandles)) {
    WriteDxfEmptyTable(c, "VIEW");
    WriteDxfEmptyTable(c, "UCS");
    WriteDxfAppIdTable(c);
    WriteDxfDimStyleTable(c);
    WriteDxfBlockRecordTable(c);
  }
  c->Ascii(0, "ENDSEC");
}

// ---------------------------------------------------------------------------
// OBJECTS: fixed, with handles of their own outside the count

void WriteDxfObjects(DxfWriteContext* c) {
  struct Group {
    int32_t Code;
    const char* Value;
  };
  // The handles C, D, E and 1C refer to each other: C lists D and E, both of these point back to
  // it, and E lists 1C, which points back to E. A change to one has to be made in every place that
  // names it. The counted handles start with the digits 101, which are 257 in hexadecimal, well
  // above 1C, which is 28, so the two sets don't meet.
  static constexpr Group kGroups[] = {
      {0, "SECTION"},          {2, "OBJECTS"},         {0, "DICTIONARY"},       {5, "C"},
      {100, "AcDbDictionary"}, {3, "KOVEX_GROUP"},     {350, "D"},              {3, "KOVEX_MLINESTYLE"},
      {350, "E"},              {0, "DICTIONARY"},      {5, "D"},                {102, "{KOVEX_REACTORS"},
      {330, "C"},              {102, "}"},             {100, "AcDbDictionary"}, {0, "DICTIONARY"},
      {5, "E"},                {102, "{KOVEX_REACTORS"}, {330, "C"},            {102, "}"},
      {100, "AcDbDictionary"}, {3, "STANDARD"},        {350, "1C"},             {0, "MLINESTYLE"},
      {5, "1C"},               {102, "{KOVEX_REACTORS"}, {330, "E"},            {102, "}"},
      {100, "AcDbMlineStyle"}, {2, "STANDARD"},
  };
  for (const Group& g : kGroups) c->Ascii(g.Code, g.Value);
  c->Int6(70, 0);
  // Ascii drops a group whose value is empty, so a single blank keeps the description in place.
  c->Ascii(3, " ");
  c->Int6(62, 0);
  c->Real(51, 90.0);
  c->Real(52, 90.0);
  // Must equal the number of element triples that follow, each made of groups 49, 62 and 6.
  c->Int6(71, 2);
  c->Real(49, 0.5);
  c->Int6(62, 256);
  c->Ascii(6, "BYLAYER");
  c->Real(49, -0.5);
  c->Int6(62, 256);
  c->Ascii(6, "BYLAYER");
  c->Ascii(0, "ENDSEC");
}

// Both passes must ask for handles in exactly the same order and number, or the seed in the header
// won't fit the file. Code called from here may use Writing to skip work, but not to skip a
// handle.
void WritePass(DxfWriteContext* c) {
  c->HandleCount = kFirstHandle;
  WriteDxfHeader(c);
  if (c->AtLeast(kDxfLevelHandles)) WriteDxfClasses(c);
  WriteDxfTables(c);
  WriteDxfBlocks(c);
  WriteDxfEntities(c);
  if (c->AtLeast(kDxfLevelHandles)) WriteDxfObjects(c);
  c->Ascii(0, "EOF");
}

}  // namespace

// ---------------------------------------------------------------------------
// Groups

int32_t WriteDxfGroup(DxfWriteContext* context, int32_t code, std::string_view value, int32_t force) {
  // An empty value that isn't forced drops the code line along with it, so codes and values stay
  // paired.
  if (!context->Writing || (value.empty() && !force)) return 1;
  std::string& pending = context->Pending;
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, code);
  const auto width = static_cast<size_t>(end - digits);
  // Codes are aligned right in three columns: 0 becomes two blanks and a 0, while 1001 keeps its
  // four digits.
  if (width < 3) pending.append(3 - width, ' ');
  pending.append(digits, end);
  pending += "\r\n";
  pending += value;
  pending += "\r\n";
  // Tested after a complete group, so a piece handed to the file ends at a group boundary. What
  // remains below the limit waits for the Flush in WriteDXF.
  if (pending.size() >= kFlushBytes) context->Flush();
  return 1;
}

void DxfWriteContext::Text(int32_t code, std::u16string_view value, bool force) {
  if (!Writing) return;  // no encoding in the counting pass
  // The encoding turns control characters into escapes, so a line break inside a name becomes
  // \U+000A and can't split the value line.
  WriteDxfGroup(this, code, EncodeDxfText(value), force ? 1 : 0);
}

void DxfWriteContext::Text(int32_t code, const sChar* value, bool force) {
  Text(code, std::u16string_view(sCharPtr(value)), force);
}

// Goes out without encoding, so it is meant for plain ASCII without line breaks.
void DxfWriteContext::Ascii(int32_t code, std::string_view value) { WriteDxfGroup(this, code, value, 0); }

void DxfWriteContext::Real(int32_t code, double value) {
  if (!Writing) return;
  char text[kRealChars];
  // The result doesn't depend on the locale: the decimal sign is a point. With 3 places 2.5 goes
  // out as 2.500. The longest value takes 309 digits, a sign, a point and 20 decimals, 331
  // characters in all, which fits the buffer.
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, DecimalPlaces);
  WriteDxfGroup(this, code,
                ec == std::errc() ? std::string_view(text, static_cast<size_t>(end - text)) : std::string_view("0"), 1);
}

void DxfWriteContext::Padded(int32_t code, int32_t value, int32_t width) {
  if (!Writing) return;
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  const auto used = static_cast<int32_t>(end - digits);
  // A number wider than the field isn't cut: 42 in six columns gets four blanks in front, and 1234
  // in three gets none. Without the lower bound of 0 a negative difference would turn into a huge
  // string length.
  std::string text(static_cast<size_t>(std::max(0, width - used)), ' ');
  text.append(digits, end);
  WriteDxfGroup(this, code, text, 1);
}

void DxfWriteContext::Int(int32_t code, int32_t value) { Padded(code, value, 0); }
void DxfWriteContext::Int3(int32_t code, int32_t value) { Padded(code, value, 3); }
void DxfWriteContext::Int6(int32_t code, int32_t value) { Padded(code, value, 6); }
void DxfWriteContext::Int9(int32_t code, int32_t value) { Padded(code, value, 9); }

// The count moves in the counting pass too, since only the output depends on Writing. With advance
// at 0 the last handle is written again; below the handle level nothing is written or counted.
void WriteDxfHandle(DxfWriteContext* context, int32_t advance) {
  if (!context->AtLeast(kDxfLevelHandles)) return;
  if (advance) ++context->HandleCount;
  context->Int3(5, context->HandleCount);
}

void DxfWriteContext::Flush() {
  if (Pending.empty()) return;
  // A failure is remembered and not reported at once: the pass runs on to its end, the buffer is
  // emptied anyway so that it doesn't grow, and WriteDXF looks at Failed last.
  if (!File || !File->Write(Pending.data(), static_cast<int64_t>(Pending.size()))) Failed = true;
  Pending.clear();
}

// The mode is asked first; the stored colour counts only when it is neither by layer nor by block.
int32_t DxfColourPen(const DwgEntityAttribs& attributes) {
  if (attributes.ColourMode == kDwgModeByLayer) return 256;
  if (attributes.ColourMode == kDwgModeByBlock) return 0;
  return GetKovexPenFromRGB(attributes.RGB);
}

// ---------------------------------------------------------------------------
// The writer

int32_t WriteDXF(DwgEntityDrawing* drawing, const char16_t* fileName) {
  if (!drawing) return -1;
  // Becomes true once the temporary file is open. The wait dialog and the marking of used entities
  // come after that point, so both are undone at the end only if it was reached.
  bool started = false;
  const int32_t status = WriteFileReplacing(fileName, [&](const std::u16string& temporary) {
    platform::BinaryFile file = platform::BinaryFile::CreateForWriting(temporary);
    if (!file.IsOpen()) return false;
    started = true;
    char16_t title[kMessageChars];
    GetQZCoreString(kExportingMessage, title, static_cast<int32_t>(sizeof title), nullptr, nullptr, nullptr, nullptr);
    ShowPleaseWaitDialog(nullptr, title, fileName, 100, 0);

    DxfWriteContext context;
    context.Drawing = drawing;
    context.File = &file;
    // Widened before the sign is dropped, because the lowest 32-bit value has no positive
    // counterpart. A setting of -5 gives 5 places, 0 gives 3 and 40 gives 20.
    const int64_t places = std::llabs(static_cast<int64_t>(drawing->DXFOutDecimalPlaces));
    context.DecimalPlaces = static_cast<int32_t>(std::clamp<int64_t>(places, kMinDecimalPlaces, kMaxDecimalPlaces));
    context.FormatLevel = std::clamp(drawing->DXFFormat, kDxfLevelPlain, kDxfLevelLineWeights);
    // Comes before the passes, since the tables list only records that Used accepts.
    IdentifyUsedNonImportedDwgEntities(drawing, drawing->ExportOnlyNonImportedData == 0 ? 1 : 0);
    MakeDxfTableNamesValid(drawing, context.FormatLevel);
    // The indicator runs to 100 over what both passes hand over: the
    // model-space entities and those of the blocks written.
    context.ProgressTotal = static_cast<int32_t>(std::min<int64_t>(2 * CountDxfProgressEntities(drawing), INT32_MAX));

    // The first pass counts the handles; the second writes, both issuing
    // the same handles from 101.
    WritePass(&context);
    // The last handle of the counting pass, from which the second pass works out the seed in its
    // header.
    context.HandleTotal = context.HandleCount;
    context.Writing = 1;
    WritePass(&context);
    // The last piece is usually below the size that triggers a flush. It must go out before the
    // file closes and before Failed is read.
    context.Flush();
    // Closing comes ahead of the test of Failed, so the file is closed after a failed write as
    // well, and an error on closing also counts as a failure.
    const bool closed = file.Close();
    return closed && !context.Failed;
  });
  if (started) {
    ClearUsedDwgEntityFlags(drawing, 0);
    KillPleaseWaitDialog();
  }
  return status;
}
