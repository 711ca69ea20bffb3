// Warning symbols of core objects: adding, finding, copying and freeing them,
// rebuilding their descriptions from the kinds' tables, drawing them through
// a draw context, their grips, and keeping them apart from each other and
// from the object's grips.
//
// Descriptions are built from texts filed with the drawing (entity names,
// value texts), so they are never used as formats: every text is assembled
// in one pass that knows its few placeholders.
#include "db/DB_WarningSymbols.h"

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "Slots.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Styles.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Utilities.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Drawing.h"
#include "CorvaldCadEntity.h"
#include "lib_geom.h"

namespace {

constexpr char kSource[] = "..\\db\\DB_WarningSymbols";

// The height of a symbol for a distance factor of 1; DwgWarningSymbolSize multiplies it by the
// object's factor.
constexpr double kSymbolSizeUnits = 5000000.0;
constexpr size_t kMostTextChars = 250;
// Counted from the start of a line, this is the least length before a break and not the greatest:
// Wrap looks for a blank from here on.
constexpr size_t kWrapChars = 50;
constexpr int32_t kMostUnitChars = 198;
constexpr int32_t kMessageChars = 1024;
constexpr int32_t kValueDecimals = 2;

constexpr int32_t kMessageLessThanMinimum = 11087;
constexpr int32_t kMessageExceedsMaximum = 11088;
constexpr int32_t kLabelColourNumber = 9;

// Placement: symbols and grips are kept apart in a table of occupied discs.
constexpr int32_t kMostDiscs = 512;
// Slightly more than one radius, so that a single step from a symbol's centre leaves its disc.
constexpr double kStepFactor = 1.01;
constexpr double kStepAngle = -kPi / 4.0;

// The row with type -1 ends the table for FindType and must stay last. Null and empty texts
// differ: in Describe a null short format falls back to "%s", while an empty one is used as it is
// and gives an empty text.
const WarningSymbolTypeMap kBuiltInTypes[] = {
    {0, 0, 0, 0, u"", u""},         {1, 0, 0, 0, u"", u""},
    {2, 0, 0, 0, nullptr, nullptr}, {3, 0, 0, 0, u"", u""},
    {10, 11339, 11339, 0, nullptr, nullptr},
    {11, 0, 0, 0, u"", u""},        {20, 0, 0, 0, u"", u""},
    {21, 0, 0, 0, u"", u""},        {30, 11144, 11145, 0, nullptr, nullptr},
    {31, 0, 0, 0, u"", u""},        {32, 0, 0, 0, u"", u""},
    {33, 11146, 11147, 0, nullptr, nullptr},
    {40, 0, 0, 0, u"", u""},        {50, 0, 0, 0, u"", u""},
    {-1, 0, 0, 0, nullptr, nullptr},
};

// Accepts a null list, so the loops below need no check of their own.
WarningSymbol* First(const LinkedList* list) { return list ? static_cast<WarningSymbol*>(list->Head) : nullptr; }
WarningSymbol* Next(const WarningSymbol* symbol) { return static_cast<WarningSymbol*>(symbol->Header.Next); }

// Gives the address of one of the symbol's texts by number, so that freeing and cloning go through
// the same set. The index must lie from 0 to kTextCount - 1.
sChar** Texts(WarningSymbol* s, int32_t i) {
  sChar** texts[] = {&s->ShortText,      &s->DetailText,     &s->DisplayText,    &s->ActualValueText,
                     &s->StandardValueText, &s->EntityName, &s->EntitySubName1, &s->EntitySubName2};
  return texts[i];
}
// Must equal the number of entries in Texts: too small leaves texts unfreed and shared after a
// clone, too large reads past the table.
constexpr int32_t kTextCount = 8;

std::u16string Str(const sChar* text) { return sCharPtr(text); }
void Store(sChar** text, const std::u16string& value) { CopyTosChar(kSource, __LINE__, text, value.c_str()); }

std::u16string Cut(std::u16string text) {
  if (text.size() > kMostTextChars) text.resize(kMostTextChars);
  return text;
}

// The text of a message, empty for an id that is not positive or unknown.
std::u16string Message(int32_t id) {
  if (id <= 0) return {};
  char16_t text[kMessageChars] = {};
  if (GetQZCoreString(id, text, static_cast<int32_t>(sizeof text), nullptr, nullptr, nullptr, nullptr) != 1) return {};
  return text;
}

// Stops at the first row with a negative type, so a table from a caller must end with one. A null
// table finds nothing.
const WarningSymbolTypeMap* FindType(const WarningSymbolTypeMap* table, int16_t type) {
  for (const WarningSymbolTypeMap* row = table; row && row->Type >= 0; ++row)
    if (row->Type == type) return row;
  return nullptr;
}

// Ends at a negative TestID in the same way, and a null table finds nothing here either.
const WarningSymbolTestIDMap* FindTest(const WarningSymbolTestIDMap* table, int16_t test) {
  for (const WarningSymbolTestIDMap* row = table; row && row->TestID >= 0; ++row)
    if (row->TestID == test) return row;
  return nullptr;
}

// Replaces one occurrence; a key that is not in the text changes nothing.
void ReplaceFirst(std::u16string& text, const std::u16string& key, const std::u16string& value) {
  if (size_t at = text.find(key); at != std::u16string::npos) text.replace(at, key.size(), value);
}

// A CustomID format applied to its number: it must hold exactly one integer
// conversion ("%d", "%i", "%ld", "%li"); "%%" gives "%". Anything else makes
// no text.
std::u16string ApplyNumberFormat(const std::u16string& format, int32_t value) {
  // With 7, "No. %d" gives "No. 7". "%d-%d" gives nothing because of the second conversion, "100%"
  // because nothing follows the sign, and "No." because it has no conversion.
  std::u16string out;
  int32_t conversions = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != u'%') {
      out += format[i];
      continue;
    }
    size_t j = i + 1;
    if (j < format.size() && format[j] == u'%') {
      out += u'%';
      i = j;
      continue;
    }
    if (j < format.size() && format[j] == u'l') ++j;
    // The count goes up after the letter has been accepted, and a second conversion ends the work
    // at once.
    if (j >= format.size() || (format[j] != u'd' && format[j] != u'i') || ++conversions > 1) return {};
    out += DecimalText(value);
    i = j;
  }
  return conversions == 1 ? out : std::u16string();
}

// The detail text from its format in one pass: "%s" and "%ls" take the next
// of the five texts, "%1" to "%4" take the actual value, the standard value,
// the comparison and the entity label, "%%" gives "%"; any other "%" stays.
// Inserted texts are not looked at again.
std::u16string FillDetail(const std::u16string& format, const std::u16string (&inOrder)[5],
                          const std::u16string (&numbered)[4]) {
  std::u16string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    const char16_t c = format[i];
    // Looking ahead past the end yields a zero character, which matches none of the placeholders,
    // so a "%" at the very end stays as it is.
    const char16_t d = i + 1 < format.size() ? format[i + 1] : u'\0';
    const char16_t e = i + 2 < format.size() ? format[i + 2] : u'\0';
    if (c != u'%') {
      out += c;
    } else if (d == u'%') {
      out += u'%';
      ++i;
    } else if (d == u's' || (d == u'l' && e == u's')) {
      // A sixth "%s" finds no text left and disappears from the output.
      if (next < 5) out += inOrder[next++];
      i += d == u's' ? 1 : 2;
    } else if (d >= u'1' && d <= u'4') {
      // One digit is read: "%12" gives the actual value followed by "2".
      out += numbered[d - u'1'];
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

// Long descriptions become lines: from the start, the first blank at least
// 50 characters on becomes a line feed, as long as more than 50 remain.
std::u16string Wrap(std::u16string text) {
  // Example: 120 characters with blanks at 55 and 100. The blank at 55 becomes a line feed and the
  // next line starts at 56; 64 characters remain, but the next search begins at 106 and finds no
  // blank, so the one at 100 stays. The length does not change.
  size_t position = 0;
  while (text.size() - position > kWrapChars) {
    const size_t blank = text.find(u' ', position + kWrapChars);
    if (blank == std::u16string::npos) break;
    text[blank] = u'\n';
    position = blank + 1;
  }
  return text;
}

void Describe(WarningSymbol* symbol, const WarningSymbolTypeMap* types, const WarningSymbolTestIDMap* tests) {
  const WarningSymbolTypeMap* type = FindType(types, symbol->Type);
  const WarningSymbolTestIDMap* test = FindTest(tests, symbol->TestID);
  // Without a type or a test there is nothing to build from. Texts that are already there stay,
  // and empty ones become a single blank.
  if (!type || !test) {
    if (sCharLen(symbol->ShortText) == 0) Store(&symbol->ShortText, u" ");
    if (sCharLen(symbol->DetailText) == 0) Store(&symbol->DetailText, u" ");
    return;
  }
  const std::u16string entity = Str(symbol->EntityName);
  const std::u16string sub1 = Str(symbol->EntitySubName1);
  const std::u16string sub2 = Str(symbol->EntitySubName2);

  // The name comes from the message, then from the table's own text, then is a blank. The keys
  // ##EN0 to ##EN2 are filled in before the cut, so the limit applies to the finished name.
  std::u16string name = Message(test->NameMessage);
  if (name.empty() && test->NameText) name = test->NameText;
  if (name.empty()) name = u" ";
  ReplaceFirst(name, u"##EN0", entity);
  ReplaceFirst(name, u"##EN1", sub1);
  ReplaceFirst(name, u"##EN2", sub2);
  name = Cut(name);

  std::u16string shortFormat = Message(type->ShortTextMessage);
  // The table's format is used when the type has no message id at all. A positive id whose message
  // is unknown leaves the short text empty.
  if (type->ShortTextMessage <= 0) shortFormat = type->ShortTextFormat ? type->ShortTextFormat : u"%s";
  ReplaceFirst(shortFormat, u"%s", name);
  Store(&symbol->ShortText, Cut(shortFormat));

  std::u16string label;
  // Entity "Wall" with sub names "A" and "B" gives "Wall - A B", and with "B" alone "Wall - B".
  // Without an entity name the sub names are left out.
  if (!entity.empty()) {
    label = entity;
    if (!sub1.empty() || !sub2.empty()) label += u" - " + sub1 + (!sub1.empty() && !sub2.empty() ? u" " : u"") + sub2;
  }
  // The sign of MinMax chooses the message; 0 gives no comparison.
  const std::u16string comparison = symbol->MinMax < 0   ? Message(kMessageLessThanMinimum)
                                    : symbol->MinMax > 0 ? Message(kMessageExceedsMaximum)
                                                         : std::u16string();

  // The type's message comes first, then the type's format, then the test's message. If all three
  // are empty the detail text already in the symbol is kept.
  std::u16string detail = Message(type->DetailMessage);
  if (detail.empty() && type->DetailFormat) detail = type->DetailFormat;
  if (detail.empty()) detail = Message(test->DetailMessage);
  if (detail.empty()) return;

  // The brackets are added even when the value text is empty, which then shows as "()".
  const std::u16string actual = u"(" + Str(symbol->ActualValueText) + u")";
  const std::u16string standard = u"(" + Str(symbol->StandardValueText) + u")";
  // Makes the text for a custom number: nothing for an id of 0 or less, else the message or,
  // without one, the table's format with the id filled in.
  auto custom = [](int16_t id, int32_t message, const char16_t* text) {
    if (id <= 0) return std::u16string();
    std::u16string format = Message(message);
    if (format.empty() && text) format = text;
    return format.empty() ? std::u16string() : ApplyNumberFormat(format, id);
  };
  const std::u16string sub1Text = custom(symbol->CustomID1, test->CustomID1FormatMessage, test->CustomID1Format);
  const std::u16string sub2Text = custom(symbol->CustomID2, test->CustomID2FormatMessage, test->CustomID2Format);
  // The order here is the order in which "%s" placeholders use the texts up, so it must not be
  // changed without the formats.
  const std::u16string inOrder[5] = {name, actual, sub1Text, sub2Text, standard};
  const std::u16string numbered[4] = {actual, standard, comparison, label};
  // Cut before wrapping: Wrap swaps blanks for line feeds and adds nothing, so the limit still
  // holds.
  Store(&symbol->DetailText, Wrap(Cut(FillDetail(detail, inOrder, numbered))));
}

// The unit text after values: a blank and the unit's abbreviation.
std::u16string UnitText(const ScalingUnitDetails* unit, const HostInterfaceData* hostData) {
  // A unit from the caller comes first, then the drawing's reporting units. With neither, the
  // value is followed by a lone blank.
  if (!unit && hostData && hostData->DrawingSettings) unit = hostData->DrawingSettings->ReportingUnits;
  if (!unit) return u" ";
  char16_t abbreviation[kMostUnitChars + 1] = {};
  GetUnitAbbreviation(unit, abbreviation, kMostUnitChars + 1);
  return std::u16string(u" ") + abbreviation;
}

// Rounds the text to kValueDecimals places; the number stored in the symbol keeps its full
// precision.
std::u16string ValueText(double value, const std::u16string& unit) {
  char16_t text[kFormatStringChars];
  FormatDoubleUnits(value, unit.c_str(), 0, kValueDecimals, true, text);
  return text;
}

// ------------------------------------------------------------------ drawing

// Emits the context's WorkLine as it stands, then empties it.
int32_t EmitWorkLine(DoFuncData* context, int32_t closed, int32_t fill) {
  int32_t result = 0;
  // After an abort nothing is emitted and the result is 0, which ends the drawing loops of the
  // callers.
  if (!context->Abort) {
    context->PrimitiveKind = kPrimitivePolyline;
    // The context keeps this pointer after the call; DrawWarningSymbols and DrawWarningQuad set it
    // back to null when they are done.
    context->PolyLine = &context->WorkLine;
    context->Closed = closed;
    context->Fill = fill;
    // Without a callback the line counts as drawn.
    result = context->EmitPrimitive ? context->EmitPrimitive(context) : 1;
    context->Closed = 0;
    context->Fill = 0;
  }
  // Runs after an abort too. Points left in WorkLine would otherwise become part of the next
  // shape.
  DropsPLineVertexList(&context->WorkLine);
  return result;
}

// A sketch of points given in multiples of the size around a point.
struct SymbolSketch {
  DoFuncData* Context;
  // The point that 0, 0 of the sketch falls on; its z is used for all points.
  sPoint At;
  double Size;
  // At 100, 200 with size 10, the sketch point 0.0, 0.5 lands on 100, 205.
  void Add(double x, double y) { Context->WorkLine.Add(At.x + x * Size, At.y + y * Size, At.z); }
  void AddPolar(double cx, double cy, double radius, double angle) {
    Add(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
  }
};

// Hands the text to the callback through the context. The pointer is valid during that call and is
// cleared afterwards, because the text belongs to the caller.
int32_t EmitText(DoFuncData* context, const sPoint& position, const sPoint& align, double height, double width,
                 const char16_t* text) {
  if (context->Abort) return 0;
  context->PrimitiveKind = kPrimitiveText;
  context->TextPosition = position;
  context->TextAlignPoint = align;
  context->TextHeight = height;
  context->TextWidth = width;
  context->TextAngle = 0.0;
  context->TextString = text;
  const int32_t result = context->EmitPrimitive ? context->EmitPrimitive(context) : 1;
  context->TextString = nullptr;
  return result;
}

// Display attributes from a style component: colour flags, colour, line
// type and scale, line weight; all zero without one.
EntityAttribDetails AttributesOf(const StyleAttrib* style) {
  EntityAttribDetails attributes{};
  if (!style) return attributes;
  // Flags other than the colour flags are masked out, so the rest of the style's flags have no
  // effect on a symbol.
  attributes.AttribFlags = static_cast<int16_t>(style->AttribFlags & kAttribFlagsColour);
  attributes.RGB = style->RGB;
  attributes.LineType = style->LineType;
  attributes.LineTypeScale = style->LineTypeScale;
  attributes.LineWeightID = style->LineWeightID;
  attributes.LineWeight = style->LineWeight;
  return attributes;
}

int32_t DrawShield(DoFuncData* context, const sPoint& at, double size) {
  SymbolSketch shape{context, at, size};
  shape.Add(1.0 / 3.0, 0.5);
  shape.Add(1.0 / 3.0, 0.0);
  shape.Add(0.0, -0.5);
  shape.Add(-1.0 / 3.0, 0.0);
  shape.Add(-1.0 / 3.0, 0.5);
  return EmitWorkLine(context, 1, 0);
}

// The arms leave the tip at plus and minus the same angle. At 0.6 radians they point right and
// make "<" with its tip on the left; at 2.53 they point left and make ">". The line stays open.
int32_t DrawChevron(DoFuncData* context, const sPoint& at, double size, bool lessThan) {
  SymbolSketch shape{context, at, size};
  const double tipX = lessThan ? -0.125 : 0.125;
  const double angle = lessThan ? 0.6 : 2.53;
  shape.AddPolar(tipX, 0.1, 0.25, angle);
  shape.Add(tipX, 0.1);
  shape.AddPolar(tipX, 0.1, 0.25, -angle);
  return EmitWorkLine(context, 0, 0);
}

// The difference of the values under a chevron.
int32_t DrawLabel(DoFuncData* context, const WarningSymbol* symbol, const sPoint& at, double size, int32_t colour) {
  // A symbol without a difference text has no label, and that counts as success.
  if (sCharLen(symbol->DisplayText) == 0) return 1;
  // Changes the colour in the attributes the caller has set, so it must come after the lines are
  // emitted. DrawWarningSymbols sets up fresh attributes for each symbol, which keeps the label's
  // colour from reaching the next triangle.
  if (context->CurrentAttributes)
    context->CurrentAttributes->RGB = colour > 0 ? colour : GetRGBColour(kLabelColourNumber);
  // With size 10 the box is 3 high and 6.6 wide, centred 3.25 below the symbol's point; the text
  // itself takes 0.8 of that in both directions.
  const double h = 0.3 * size;
  const double w = 2.2 * h;
  const sPoint position{at.x - w / 2.0, at.y - 0.325 * size - h / 2.0, at.z};
  const sPoint align{at.x + w / 2.0, at.y - 0.325 * size + h / 2.0, at.z};
  return EmitText(context, position, align, 0.8 * h, 0.8 * w, sCharPtr(symbol->DisplayText));
}

int32_t DrawDescription(DoFuncData* context, const WarningSymbol* symbol, const sPoint& at, double size,
                        const StyleAttrib* style) {
  const int32_t n = sCharLen(symbol->ShortText);
  // No style means that no descriptions are wanted; this counts as success, like an empty text.
  if (!style || n == 0) return 1;
  // Local attributes, so the pointer in the context has to be taken back before this function
  // returns.
  EntityAttribDetails attributes = AttributesOf(style);
  context->CurrentAttributes = &attributes;
  const double offset = size / 3.5;
  const double height = 0.25 * size;
  const sPoint position{at.x + offset, at.y, at.z};
  const sPoint align{at.x + offset + 0.075 * size * n, at.y + 0.3 * size, at.z};
  // The width is estimated from the number of characters: with size 12 the height is 3, each
  // character counts 1, and a text of 8 characters is 8 wide.
  const int32_t result = EmitText(context, position, align, height, height / 3.0 * n, sCharPtr(symbol->ShortText));
  context->CurrentAttributes = nullptr;
  return result;
}

// An occupied place in the plane: a symbol's centre may not come to lie inside it.
struct Disc {
  sPoint Centre;
  double Radius;
};

}  // namespace

// ---------------------------------------------------------------------------

const WarningSymbolTypeMap* BuiltInWarningSymbolTypeMap(int32_t* count) {
  // The count includes the closing row with type -1.
  if (count) *count = static_cast<int32_t>(std::size(kBuiltInTypes));
  return kBuiltInTypes;
}

// Without an object the size is 1.0. A factor of 0 is taken as not set and counts as 1, giving
// 5000000; a factor of 0.001 gives 5000.
double DwgWarningSymbolSize(const CorvaldCadEntity* object) {
  if (!object) return 1.0;
  const double factor = object->HostData.DBUToDUFactorDistance;
  return (factor == 0.0 ? 1.0 : factor) * kSymbolSizeUnits;
}

// The callback that frees a symbol's texts for ReleaseListMemory; CopyTosChar with a null source
// clears each one.
int32_t ReleaseWarningSymbolTexts(void* record) {
  auto* symbol = static_cast<WarningSymbol*>(record);
  for (int32_t i = 0; i < kTextCount; ++i) CopyTosChar(kSource, __LINE__, Texts(symbol, i), nullptr);
  return 1;
}

// Frees a symbol without unlinking it, so it must not be in a list any more. A null symbol gives
// -1, while DropWarningSymbolList takes a null list as success.
int32_t DropWarningSymbol(WarningSymbol** symbol) {
  if (!symbol || !*symbol) return -1;
  ReleaseWarningSymbolTexts(*symbol);
  ReleaseMemory(*symbol, kSource, __LINE__);
  *symbol = nullptr;
  return 1;
}

int32_t DropWarningSymbolList(LinkedList* list) {
  if (!list) return 1;
  ReleaseListMemory(list->Head, ReleaseWarningSymbolTexts, kSource, __LINE__);
  // ReleaseListMemory gets just the head, so the list itself must be emptied here before it is
  // used again.
  list->Head = list->Tail = nullptr;
  return 1;
}

// The destination is emptied first, so the two must be different lists. A null source leaves the
// destination empty.
int32_t CloneWarningSymbolList(LinkedList* destination, const LinkedList* source) {
  if (!destination) return 1;
  // What the destination held is freed, not dropped on the floor.
  DropWarningSymbolList(destination);
  for (WarningSymbol* from = First(source); from; from = Next(from)) {
    auto* copy = AllocateRecord<WarningSymbol>(kStructIdWarningSymbol, kSource, __LINE__);
    // When memory runs out the copies made so far stay, and the result is still 1.
    if (!copy) break;
    CopyListStruct(copy, from);
    // Each text is duplicated from the source, because each record frees its own texts.
    for (int32_t i = 0; i < kTextCount; ++i) CopyListStructsChars(kSource, __LINE__, Texts(copy, i), *Texts(from, i));
    AddToLList(copy, destination);
  }
  return 1;
}

// Replaces the two value texts using the drawing's reporting units. The numbers in the symbol and
// its difference text stay as they are.
int32_t SetWarningSymbolValueTexts(WarningSymbol* symbol, const CorvaldCadEntity* object, double actual, double test) {
  if (!symbol) return -1;
  const std::u16string unit = UnitText(nullptr, object ? &object->HostData : nullptr);
  Store(&symbol->ActualValueText, ValueText(actual, unit));
  Store(&symbol->StandardValueText, ValueText(test, unit));
  return 1;
}

int32_t AddWarningSymbolData(LinkedList* list, const WarningSymbolData* data) {
  // The location is the one field of the data that must be given besides the list; it is copied,
  // as is the associated point.
  if (!list || !data || !data->Location) return -1;
  auto* symbol = AllocateRecord<WarningSymbol>(kStructIdWarningSymbol, kSource, __LINE__);
  if (!symbol) return -1;
  // The list holds the symbol from here on, and the pointer given back through Result is a
  // borrowed one.
  AddToLList(symbol, list);
  symbol->Type = data->Type;
  symbol->TestID = data->TestID;
  symbol->CustomID1 = data->CustomID1;
  symbol->CustomID2 = data->CustomID2;
  symbol->Location = *data->Location;
  if (data->Associate) {
    symbol->Associate = *data->Associate;
    symbol->AssociateValid = 1;
  }
  CopyTosChar(kSource, __LINE__, &symbol->EntityName, data->EntityName);
  CopyTosChar(kSource, __LINE__, &symbol->EntitySubName1, data->EntitySubName1);
  CopyTosChar(kSource, __LINE__, &symbol->EntitySubName2, data->EntitySubName2);

  // The kind of the test value wins when the two differ.
  const bool hasActual = data->ActualDouble || data->ActualInt;
  const bool hasTest = data->TestDouble || data->TestInt;
  // If both pointers are set the double is used. ValueType is 2 for a double and 1 for an integer.
  if (data->ActualDouble) {
    symbol->ValueType = 2;
    symbol->ActualValue = *data->ActualDouble;
  } else if (data->ActualInt) {
    symbol->ValueType = 1;
    symbol->ActualValue = *data->ActualInt;
  }
  if (data->TestDouble) {
    symbol->ValueType = 2;
    symbol->TestValue = *data->TestDouble;
  } else if (data->TestInt) {
    symbol->ValueType = 1;
    symbol->TestValue = *data->TestInt;
  }

  // One double is enough to treat both values as measures, even if the other is an integer.
  if (data->ActualDouble || data->TestDouble) {
    // A measure in units is told only beside its limit: a lone value gets
    // no texts (the counts below are told one by one).
    if (hasActual && hasTest) {
      const std::u16string unit = UnitText(data->Unit, data->HostData);
      // The actual value less the limit: 9.5 against 12 shows -2.5 with the unit.
      Store(&symbol->DisplayText, ValueText(symbol->ActualValue - symbol->TestValue, unit));
      Store(&symbol->ActualValueText, ValueText(symbol->ActualValue, unit));
      Store(&symbol->StandardValueText, ValueText(symbol->TestValue, unit));
    }
  } else {
    // Widened to 64 bits so that the difference of two extreme 32-bit counts does not overflow.
    const int64_t actual = data->ActualInt ? *data->ActualInt : 0;
    const int64_t test = data->TestInt ? *data->TestInt : 0;
    if (hasActual && hasTest) Store(&symbol->DisplayText, DecimalText(actual - test));
    if (hasActual) Store(&symbol->ActualValueText, DecimalText(actual));
    if (hasTest) Store(&symbol->StandardValueText, DecimalText(test));
  }
  if (data->Result) *data->Result = symbol;
  return 1;
}

int32_t AddWarningSymbol(LinkedList* list, int16_t type, int16_t testId, int16_t customId1, int16_t customId2,
                         const char16_t* entityName, const char16_t* entitySubName1, const char16_t* entitySubName2,
                         const double* actualDouble, const int32_t* actualInt, const double* testDouble,
                         const int32_t* testInt, const sPoint* location, const sPoint* associate,
                         HostInterfaceData* hostData, WarningSymbol** result) {
  // The values are matched to the fields by position, so this order must follow WarningSymbolData.
  // The null before the result is the unit, which leaves the choice to the drawing's reporting
  // units.
  const WarningSymbolData data{type,       testId,    customId1,  customId2, entityName, entitySubName1,
                               entitySubName2, actualDouble, actualInt, testDouble, testInt, location,
                               associate,  hostData,  nullptr,    result};
  return AddWarningSymbolData(list, &data);
}

// The search includes the cursor's own symbol, so to go on after a match the caller must move the
// cursor to the next symbol first. A cursor that is not in the list is ignored and the search
// starts at the head. When a known cursor leads to no match it comes back null, with the result
// -1.
int32_t FindWarningSymbol(LinkedList* list, int16_t testId, int16_t customId1, int16_t customId2,
                          WarningSymbol** cursor) {
  if (!list) return -1;
  WarningSymbol* start = First(list);
  // A cursor is only followed when it is one of this list's symbols.
  if (cursor && *cursor) {
    for (WarningSymbol* symbol = First(list); symbol; symbol = Next(symbol)) {
      if (symbol == *cursor) {
        start = symbol;
        *cursor = nullptr;
        break;
      }
    }
  }
  for (WarningSymbol* symbol = start; symbol; symbol = Next(symbol)) {
    if (symbol->TestID == testId && symbol->CustomID1 == customId1 && symbol->CustomID2 == customId2) {
      if (cursor) *cursor = symbol;
      return 1;
    }
  }
  return -1;
}

int32_t UpdateWarningSymbolsDescriptions(CorvaldCadEntity*, LinkedList* list, const WarningSymbolTypeMap* typeMap,
                                         const WarningSymbolTestIDMap* testMap) {
  // Without a type table the built-in one is used. There is no built-in test table: a null testMap
  // makes Describe keep the existing texts and fill empty ones with a blank.
  const WarningSymbolTypeMap* types = typeMap ? typeMap : kBuiltInTypes;
  for (WarningSymbol* symbol = First(list); symbol; symbol = Next(symbol)) Describe(symbol, types, testMap);
  return 1;
}

// Points up: one size high and one size wide around the point. A null context or point counts as
// drawn.
int32_t DrawWarningTriangle(DoFuncData* context, const sPoint* point, double size, int32_t fill) {
  if (!context || !point) return 1;
  SymbolSketch shape{context, *point, size};
  shape.Add(0.0, 0.5);
  shape.Add(0.5, -0.5);
  shape.Add(-0.5, -0.5);
  return EmitWorkLine(context, 1, fill);
}

int32_t DrawWarningExclamationMark(DoFuncData* context, const sPoint* point, double size, int32_t fill) {
  if (!context || !point) return 1;
  SymbolSketch shape{context, *point, size};
  // In multiples of the size. Dot and bar are a single closed outline, so one fill covers both:
  // the dot takes 21 points in steps of 18 degrees, the last on top of the first, and the bar's
  // top takes 21 in steps of 9 degrees.
  constexpr double kRadius = 1.0 / 12.0;
  // The dot, from its top round to its top again ...
  for (int32_t i = 0; i <= 20; ++i) shape.AddPolar(0.0, -7.0 / 24.0, kRadius, kHalfPi + i * kPi / 10.0);
  // ... then the rounded top of the bar, from its left over the top to its
  // right; the closing edge runs down to the dot.
  for (int32_t i = 0; i <= 20; ++i) shape.AddPolar(0.0, 5.0 / 24.0, kRadius, kPi - i * kPi / 20.0);
  return EmitWorkLine(context, 1, fill);
}

int32_t DrawWarningSymbolBasic(DoFuncData* context, const sPoint* point, double size) {
  const int32_t result = DrawWarningTriangle(context, point, size, 0);
  // The mark is drawn when the triangle came back with 1; another result is passed on as it is.
  return result != 1 ? result : DrawWarningExclamationMark(context, point, size, 1);
}

int32_t DrawWarningSymbolStyled(DoFuncData* context, const WarningSymbol* symbol, int32_t style, const sPoint* point,
                                double size, int32_t labelColour) {
  if (!context || !symbol || !point) return 1;
  // This style has a shield with an exclamation mark, raised by an eighth of the size, and neither
  // chevron nor label.
  if (style == LinkedObjectChanged) {
    int32_t result = DrawShield(context, *point, size);
    const sPoint mark{point->x, point->y + 0.125 * size, point->z};
    return result != 1 ? result : DrawWarningExclamationMark(context, &mark, size, 1);
  }
  int32_t result = DrawWarningTriangle(context, point, size, 0);
  // Style 30 shows "<" and the others show ">".
  if (result == 1) result = DrawChevron(context, *point, size, style == 30);
  if (result == 1) result = DrawLabel(context, symbol, *point, size, labelColour);
  return result;
}

int32_t DrawWarningSymbols(CorvaldCadEntity* object, DoFuncData* context, LinkedList* list,
                           const WarningSymbolTypeMap* typeMap, const WarningSymbolTestIDMap* testMap,
                           const StyleAttrib* symbolAttributes, const StyleAttrib* labelAttributes,
                           const StyleAttrib* descriptionAttributes) {
  if (!context || !First(list)) return 1;
  // Must come before the drawing, because DrawDescription takes the short text that is built here.
  UpdateWarningSymbolsDescriptions(object, list, typeMap, testMap);
  const WarningSymbolTypeMap* types = typeMap ? typeMap : kBuiltInTypes;
  const double size = DwgWarningSymbolSize(object);
  // Saved because the attributes set below are local to the loop and may not stay in the context.
  EntityAttribDetails* callersAttributes = context->CurrentAttributes;
  int32_t result = 1;
  for (WarningSymbol* symbol = First(list); symbol && result == 1; symbol = Next(symbol)) {
    const int32_t labelColour = labelAttributes ? labelAttributes->RGB : symbol->TextColour;
    const WarningSymbolTypeMap* type = FindType(types, symbol->Type);
    int32_t style = symbol->Type;
    // The override counts when both the type and the test are known, the same condition under
    // which Describe builds texts. Otherwise the symbol's own type is the style.
    if (type && FindTest(testMap, symbol->TestID) && type->StyleOverride > 0) style = type->StyleOverride;
    if (style == kWarningStyleHidden) continue;
    EntityAttribDetails attributes = AttributesOf(symbolAttributes);
    context->CurrentAttributes = &attributes;
    // Adding a symbol sets Location alone; this place is filled in by FixupWarningSymbolPosition,
    // which therefore has to run before the drawing.
    const sPoint& at = symbol->DisplayLocation;
    switch (style) {
      case 0:
      case 1:
      case 3: result = DrawWarningSymbolBasic(context, &at, size); break;
      case 10:
      case 30:
      case 33: result = DrawWarningSymbolStyled(context, symbol, style, &at, size, labelColour); break;
      // Styles without a shape draw none, and their description is still written.
      default: break;
    }
    if (result == 1) result = DrawDescription(context, symbol, at, size, descriptionAttributes);
  }
  // EmitWorkLine left this pointing at the context's own work line, which is empty now.
  context->PolyLine = nullptr;
  context->CurrentAttributes = callersAttributes;
  return result;
}

// Adds one grip for each symbol that is not hidden, at the place FixupWarningSymbolPosition chose.
// A grip that cannot be made is skipped and the result stays 1.
int32_t DrawWarningSymbolGrips(DwgEntityGripList* grips, void* entity, const LinkedList* list, int32_t gripType) {
  if (!grips) return 1;
  for (WarningSymbol* symbol = First(list); symbol; symbol = Next(symbol)) {
    if (symbol->Type == kWarningStyleHidden) continue;
    // The detail text is the tip, with the short text in its place when there is none; both are as
    // the last update of the descriptions left them.
    const sChar* tip = sCharLen(symbol->DetailText) > 0 ? symbol->DetailText : symbol->ShortText;
    DwgEntityGrip* grip = NewDwgEntityGrip(grips, entity, gripType, 0, &symbol->GripLocation, 0, sCharPtr(tip));
    if (!grip) continue;
    if (symbol->GripColour > 0) grip->GripCode = symbol->GripColour;
    SetDwgEntityGripGlyph(grip, -1, 0.0);
  }
  return 1;
}

// Grips fill the table first and symbols follow in list order, so an earlier symbol keeps its
// place and a later one gives way. Two symbols end up with their centres at least half a symbol
// size apart while the table has room.
int32_t FixupWarningSymbolPosition(const CorvaldCadEntity* object, LinkedList* list, const DwgEntityGripList* grips) {
  if (!list) return -1;
  const double h = DwgWarningSymbolSize(object) / 2.0;
  std::vector<Disc> discs;
  discs.reserve(kMostDiscs);
  if (grips)
    for (auto* grip = static_cast<const DwgEntityGrip*>(grips->Grips.Head); grip && discs.size() < kMostDiscs;
         grip = static_cast<const DwgEntityGrip*>(grip->Header.Next))
      discs.push_back({grip->Point, h / 10.0});
  // With h at 10 the step is 10.1 long, about 7.14 to the right and 7.14 down.
  const sPoint step{kStepFactor * h * std::cos(kStepAngle), kStepFactor * h * std::sin(kStepAngle), 0.0};
  for (WarningSymbol* symbol = First(list); symbol; symbol = Next(symbol)) {
    if (symbol->Type == kWarningStyleHidden) continue;
    // Starts from Location and not from the last display place, so running this again does not
    // make the symbols drift.
    sPoint c = symbol->Location;
    // With a size of 0 the step would be 0 too, and a symbol inside a disc would never get out of
    // the loop.
    if (h > 0.0) {
      // Along -45 degrees until no disc covers the place.
      for (bool moved = true; moved;) {
        moved = false;
        for (const Disc& disc : discs) {
          // Compares squares to save the root. A centre exactly on the rim counts as free.
          if (disc.Radius * disc.Radius > Distance2DSQRD(&disc.Centre, &c)) {
            c.x += step.x;
            c.y += step.y;
            moved = true;
            // The new place may lie in a disc already passed, so the check starts again from the
            // first one.
            break;
          }
        }
      }
      // Once the table is full, further symbols still move away from the discs in it but are no
      // longer obstacles themselves.
      if (discs.size() < kMostDiscs) discs.push_back({c, h});
    }
    symbol->DisplayLocation = c;
    symbol->GripLocation = c;
  }
  return 1;
}

// The corners go round the rectangle in order. Around 0, 0 with angle 0, length 4 and width 2 they
// are 2, 1 then -2, 1 then -2, -1 then 2, -1. The centre is read again after the first corner is
// written, so it must not be one of the outputs.
int32_t CalcRectangleCorners(const sPoint* centre, double angle, double length, double width, sPoint* corner1,
                             sPoint* corner2, sPoint* corner3, sPoint* corner4) {
  if (!centre || !corner1 || !corner2 || !corner3 || !corner4) return -1;
  const double ax = std::cos(angle) * length / 2.0, ay = std::sin(angle) * length / 2.0;
  const double bx = -std::sin(angle) * width / 2.0, by = std::cos(angle) * width / 2.0;
  *corner1 = sPoint{centre->x + ax + bx, centre->y + ay + by, centre->z};
  *corner2 = sPoint{centre->x - ax + bx, centre->y - ay + by, centre->z};
  *corner3 = sPoint{centre->x - ax - bx, centre->y - ay - by, centre->z};
  *corner4 = sPoint{centre->x + ax - bx, centre->y + ay - by, centre->z};
  return 1;
}

// Joins the points in the order given and closes the outline, so they must go round the figure, as
// those of CalcRectangleCorners do.
int32_t DrawWarningQuad(DoFuncData* context, const sPoint* point1, const sPoint* point2, const sPoint* point3,
                        const sPoint* point4, int32_t colour, int32_t fill) {
  if (!context || !point1 || !point2 || !point3 || !point4) return 1;
  EntityAttribDetails attributes{};
  attributes.RGB = colour;
  EntityAttribDetails* callersAttributes = context->CurrentAttributes;
  context->CurrentAttributes = &attributes;
  for (const sPoint* p : {point1, point2, point3, point4}) context->WorkLine.Add(p);
  const int32_t result = EmitWorkLine(context, 1, fill);
  // The context must not keep pointers to the work line or to the local attributes, so both are
  // put right before returning.
  context->PolyLine = nullptr;
  context->CurrentAttributes = callersAttributes;
  return result;
}
