// Drawing the grips of a core object while it is grip-edited: each grip's
// glyph, its anchor line and, for the grip in hand, its tip, all through the
// object's draw context.
#include <cstdlib>
#include <string>
#include <vector>

#include "DoFuncData.h"
#include "Slots.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Styles.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_GripGlyphs.h"
#include "dwg/DWG_Grips.h"
#include "CorvaldCadEntity.h"

namespace {

// These are colour numbers that GetRGBColour turns into RGB values, unlike kInvertColour, which is
// a mask applied to an RGB value directly.
constexpr int32_t kCurrentGripColour = 1;
constexpr int32_t kOtherGripColour = 5;
constexpr int32_t kMoveGripColour = 3;
constexpr int32_t kTipColour = 7;
constexpr int32_t kInvertColour = 0xFFFFFF;
constexpr int32_t kTipChars = 1024;

// The grip tip's text sits three glyph sizes right of the grip, in lines of
// twice the glyph size.
constexpr double kTipOffset = 3.0;
constexpr double kTipHeight = 2.0;
constexpr double kTipFirstLineDrop = 1.5;
constexpr double kTipLineSpacing = 1.1;
// Estimated width of one character as a part of the text height, used because no font is measured
// here: five characters at height 20 count as 60.
constexpr double kTipCharacterWidth = 0.6;

// Hands the context's primitive to its sink.
int32_t Emit(DoFuncData* context, int32_t kind) {
  // Callers go on only when the result is 1, so the 0 returned on an abort stops the whole grip
  // drawing. A context without a sink counts as success.
  if (context->Abort) return 0;
  context->PrimitiveKind = kind;
  const int32_t result = context->EmitPrimitive ? context->EmitPrimitive(context) : 1;
  context->PrimitiveKind = kPrimitiveNone;
  context->UnitNumber = 0;
  return result;
}

// Expects the points to be in WorkLine already. It empties WorkLine whatever the result, so the
// next line doesn't start with leftover points.
int32_t EmitWorkLine(DoFuncData* context) {
  context->PolyLine = &context->WorkLine;
  const int32_t result = Emit(context, kPrimitivePolyline);
  context->WorkLine.Drop();
  return result;
}

// One glyph polyline; a closed one is filled, and when the sink leaves the
// fill request standing it is outlined again in the inverted colour.
int32_t EmitGlyphLine(DoFuncData* context, EntityAttribDetails* attributes, const sPLine& line) {
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) context->WorkLine.Add(&v->Point);
  // Fewer than three vertices enclose no area, so such a line is drawn open even when it is marked
  // closed.
  if (line.Closed && line.Vertexes() >= 3) {
    context->Closed = 1;
    context->Fill = 1;
  } else {
    context->Closed = 0;
  }
  context->PolyLine = &context->WorkLine;
  int32_t result = Emit(context, kPrimitivePolyline);
  if (result == 1 && context->Fill) {
    context->Fill = 0;
    // Flipping the same bits twice gives the old value back: 0xFF0000 becomes 0x00FFFF and then
    // 0xFF0000 again. The second flip comes before the result is examined, so the shared
    // attributes are restored after a failure too.
    attributes->RGB ^= kInvertColour;
    context->PolyLine = &context->WorkLine;
    result = Emit(context, kPrimitivePolyline);
    attributes->RGB ^= kInvertColour;
  }
  context->WorkLine.Drop();
  return result;
}

// Without a TipID the grip's own text is the tip. Otherwise the text is handed to the message
// lookup, and a text starting with a plus sign is also put on a line of its own below the message.
std::u16string TipOf(const DwgEntityGrip* grip) {
  const std::u16string text = sCharString(grip->TipText);
  if (grip->TipID == 0) return text;
  char16_t message[kTipChars];
  GetQZCoreString(std::abs(grip->TipID), message, static_cast<int32_t>(sizeof message), text.c_str(), nullptr,
                  nullptr, nullptr);
  std::u16string tip = message;
  if (!text.empty() && text[0] == u'+') tip += u"\n" + text;
  return tip;
}

// Splits at line feeds and strips one carriage return before each. Empty lines inside the text are
// kept, but a final line feed adds none: "a\n\nb\n" gives "a", an empty line and "b".
std::vector<std::u16string> LinesOf(const std::u16string& text) {
  std::vector<std::u16string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(u'\n', start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

int32_t EmitTip(DoFuncData* context, EntityAttribDetails* attributes, const DwgEntityGrip* grip, double size) {
  const std::vector<std::u16string> lines = LinesOf(TipOf(grip));
  attributes->RGB = GetRGBColour(kTipColour);
  const double height = kTipHeight * size;
  double y = grip->Point.y - kTipFirstLineDrop * height;
  for (const std::u16string& line : lines) {
    // An empty line emits nothing but still moves y down, so blank lines show as gaps.
    if (!line.empty()) {
      const double width = static_cast<double>(line.size()) * kTipCharacterWidth * height;
      context->TextPosition = {grip->Point.x + kTipOffset * size, y, grip->Point.z};
      context->TextAlignPoint = {context->TextPosition.x + width, y + height, grip->Point.z};
      context->TextHeight = height;
      context->TextWidth = width;
      context->TextAngle = 0.0;
      context->TextString = line.c_str();
      const int32_t result = Emit(context, kPrimitiveText);
      // TextString borrows the buffer of a local string, so it is cleared before the function can
      // return and free it.
      context->TextString = nullptr;
      if (result != 1) return result;
    }
    y -= kTipLineSpacing * height;
  }
  return 1;
}

int32_t DrawGrip(DoFuncData* context, EntityAttribDetails* attributes, const DwgEntityGrip* grip, bool current,
                 double size) {
  // The grip in hand takes precedence over a colour of the grip's own, where a negative value
  // means none. Of the remaining grips, only one with both Type and Number 0 gets the move colour.
  if (current)
    attributes->RGB = GetRGBColour(kCurrentGripColour);
  else if (grip->Colour >= 0)
    attributes->RGB = GetRGBColour(grip->Colour);  // the object kind's own colour for this grip
  else
    attributes->RGB = GetRGBColour(grip->Type != 0 || grip->Number != 0 ? kOtherGripColour : kMoveGripColour);
  const int32_t colour = attributes->RGB;

  DwgEntityGripGlyph glyph;
  GetDwgEntityGripGlyph(grip, size, 0.0, &glyph);
  int32_t result = 1;
  for (const sPLine& line : glyph.Lines) {
    if (!line.FirstVertex) continue;
    result = EmitGlyphLine(context, attributes, line);
    // Leaves the loop instead of returning, so the glyph's lines are released below on failure as
    // well.
    if (result != 1) break;
  }
  DropDwgEntityGripGlyph(&glyph);
  if (result != 1) return result;

  if (grip->AnchorFlag) {
    context->WorkLine.Add(&grip->Point);
    context->WorkLine.Add(&grip->AnchorPoint);
    context->Closed = 0;
    attributes->RGB = colour;
    result = EmitWorkLine(context);
    if (result != 1) return result;
  }
  if (current) result = EmitTip(context, attributes, grip, size);
  return result;
}

}  // namespace

int32_t DrawCorvaldCadEntityGrips(DoFuncData* context, CorvaldCadEntity* object) {
  if (!context || !object) return 1;
  // The context points at this local object while the grips are drawn, so the previous attributes
  // must be put back before returning.
  EntityAttribDetails attributes{};
  attributes.AttribType = -1;
  EntityAttribDetails* previous = context->CurrentAttributes;
  context->CurrentAttributes = &attributes;
  context->DrawingGrips = 1;

  double size = 0.0;
  CalcCurrentViewGripSize(context, object, &size, nullptr);
  const HostInterfaceData& host = object->HostData;
  int32_t result = 1;
  // Stops at the first grip whose result is not 1. Control still reaches the restoring steps
  // below, and that result goes to the caller.
  for (auto* grip = static_cast<DwgEntityGrip*>(host.GripList.Grips.Head); grip && result == 1;
       grip = static_cast<DwgEntityGrip*>(grip->Header.Next))
    result = DrawGrip(context, &attributes, grip, grip == host.CurrentGrip, size);

  context->WorkLine.Drop();
  context->CurrentAttributes = previous;
  context->DrawingGrips = 0;
  return result;
}
