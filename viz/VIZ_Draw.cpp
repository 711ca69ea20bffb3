// The drawing of sight-line records (see VIZ_Draw.h).
#include "viz/VIZ_Draw.h"

#include <algorithm>
#include <cmath>

#include "CorvaldCadEntity.h"
#include "DoFuncData.h"
#include "Slots.h"
#include "Styles.h"
#include "Visibility.h"
#include "clay/CLAY_Colours.h"
#include "dwg/DWG_Drawing.h"
#include "lib_geom.h"
#include "rpt/RPT_DrawContext.h"

namespace {

// Passed to GetRGBColour as the colour an element gets when no style attribute is found for it.
constexpr int32_t kBlue = 5;
// Colour, line-type scale and line type not taken from a style attribute.
constexpr int16_t kNoAttribFlags = 21;
// Style attribute flags: shown, shown while the owner is dragged.
constexpr int16_t kElementShown = 0x1;
constexpr int16_t kElementShownDragged = 0x4;
// AttribFlags of the area element: the hatch turns with the target.
constexpr int16_t kHatchFollowsObject = 0x100;

// Record Flags: active, calculated, clear area hatched.
constexpr int32_t kVisibilityActive = 0x1;
// DrawOneVisibility needs this bit and the active bit together; a record with only one of them
// draws nothing.
constexpr int32_t kVisibilityCalculated = 0x2;
constexpr int32_t kVisibilityHatched = 0x10;

// A style HatchAngle of 45000 becomes 45000 * pi / 180000 = pi / 4 radians.
constexpr double kHatchAngleUnit = kPi / 180000.0;  // thousandths of a degree
constexpr double kHatchShade = 0.5;
// The least angle between points of a rounded corner. The step count is truncated, so a sweep of
// 25 degrees gives two steps of 12.5 degrees.
constexpr double kCornerStep = 0.17453292519943295;  // 10 degrees

// Symbol sizes in millimetres for a record drawn at a fixed size.
constexpr double kCircleRadiusMm = 600.0;
// Serves as both the width and the radius of the eye symbol.
constexpr double kEyeSizeMm = 2300.0;
constexpr double kVehicleWidthMm = 2000.0;

// Grip editing counts as dragging, so both states select the dragged flag in VisibleElement.
bool IsDragged(const CorvaldCadEntity* entity) {
  return entity->HostData.IsDragging || entity->HostData.GripEditActive;
}

// The element's style attribute when it is shown in the current state: flag
// 0x4 while the owner is dragged, 0x1 otherwise.
const StyleAttrib* VisibleElement(CorvaldCadEntity* entity, int32_t elementId) {
  // Null means "do not draw" to the callers, whether the id is below 1, the style attribute is
  // missing or its flag is clear.
  if (!entity || elementId < 1) return nullptr;
  const StyleAttrib* attribute = GetReportStyleAttrib(entity->HostData.DrawingSettings, entity, elementId);
  if (!attribute) return nullptr;
  return (attribute->Flags & (IsDragged(entity) ? kElementShownDragged : kElementShown)) ? attribute : nullptr;
}

// The context is the only argument of the primitive call, so its geometry fields must be filled
// before this runs. The kind is reset afterwards so that it does not outlast the primitive it
// belongs to.
int32_t Emit(DoFuncData* context, int32_t kind) {
  context->PrimitiveKind = kind;
  const int32_t status = EmitContextPrimitive(context);
  context->PrimitiveKind = kPrimitiveNone;
  return status;
}

// The line is only lent to the context for the call. The pointer is cleared afterwards because the
// scratch line is emptied and refilled for the next outline.
void EmitPolyline(DoFuncData* context, sPLine* line, bool closed) {
  context->PolyLine = line;
  context->Closed = closed ? 1 : 0;
  Emit(context, kPrimitivePolyline);
  context->PolyLine = nullptr;
}

// Emits the symbol outline built in the scratch polyline, then empties it.
void EmitScratch(DoFuncData* context, bool closed) {
  // An outline that fails the IsALine test is not emitted, but it is still dropped, so the next
  // symbol starts from an empty scratch line.
  if (sPLine::IsALine(&context->WorkLine)) EmitPolyline(context, &context->WorkLine, closed);
  sPLine::Drop(&context->WorkLine);
}

void EmitCircle(DoFuncData* context, const sPoint* centre, double radius) {
  context->CircleCentre = *centre;
  context->CircleRadius = radius;
  Emit(context, kPrimitiveCircle);
}

// An arc about the centre from the start bearing to the end bearing, its
// middle at the clockwise mid angle of the two.
void EmitArc(DoFuncData* context, const sPoint* centre, double radius, double start, double end) {
  context->ArcCentre = *centre;
  context->ArcRadius = radius;
  context->ArcStartAngle = start;
  context->ArcEndAngle = end;
  // The three points are derived from the same centre, radius and bearings as the fields above, so
  // both descriptions of the arc agree.
  VectorEnd(centre, radius, start, &context->ArcStartPoint);
  VectorEnd(centre, radius, ClockWiseMidAngle(start, end), &context->ArcMidPoint);
  VectorEnd(centre, radius, end, &context->ArcEndPoint);
  Emit(context, kPrimitiveArc);
}

// The point `ahead` along the direction and `right` to its right.
sPoint Offset(const sPoint* p, double direction, double ahead, double right) {
  // Angles run anticlockwise from the x axis, which makes (sin, -cos) the unit vector to the
  // right. With direction 0, 3 ahead and 2 right gives (x + 3, y - 2).
  const double c = std::cos(direction), s = std::sin(direction);
  return sPoint{p->x + ahead * c + right * s, p->y + ahead * s - right * c, p->z};
}

void AddPoint(sPLine* line, const sPoint& p) { sPLine::Add(line, p.x, p.y, p.z); }

// The last vertex moved the distance along the direction, appended.
void AddStep(sPLine* line, double direction, double distance) {
  // The line must already hold a vertex, since the last one is read without a check;
  // DrawRoundedRectangle adds its first point before any step.
  const sPoint from = line->LastVertex->Point;
  sPoint to{};
  VectorEnd(&from, distance, direction, &to);
  to.z = from.z;
  AddPoint(line, to);
}

}  // namespace

// Drawing units covered by one pixel, used to size symbols to the view. A view 1000 units high on
// 800 pixels gives 1.25; with no pixel height 500 pixels are assumed, giving 2.
double VisibilityUnitsPerPixel() {
  double viewHeight = 0.0, pixelHeight = 0.0, gripSize = 0.0, twist = 0.0;
  int32_t planView = 0;
  // A failed query forces the height to zero, so values it may have left behind are ignored and
  // the 1.5 fallback applies.
  if (GetHostCadViewDetails(&viewHeight, &pixelHeight, &planView, &gripSize, &twist) != 1) viewHeight = 0.0;
  if (!(viewHeight > 0.0)) return 1.5;
  return pixelHeight > 0.0 ? viewHeight / pixelHeight : viewHeight / 500.0;
}

// Fills the attributes from the element's style, or with blue and the no-attribute flags. The
// attributes are usable even when the result is null, so callers must test the result only before
// reading further style values.
const StyleAttrib* SetElementAttributes(EntityAttribDetails* attributes, CorvaldCadEntity* entity, int32_t elementId) {
  if (!attributes) return nullptr;
  *attributes = EntityAttribDetails{};
  attributes->AttribType = elementId;
  attributes->RGB = GetRGBColour(kBlue);
  const StyleAttrib* attribute =
      entity ? GetReportStyleAttrib(entity->HostData.DrawingSettings, entity, elementId) : nullptr;
  if (attribute) {
    attributes->AttribFlags = attribute->AttribFlags;
    attributes->RGB = attribute->RGB;
    attributes->LineWeight = attribute->LineWeight;
    attributes->LineWeightID = attribute->LineWeightID;
    attributes->LineType = attribute->LineType;
    attributes->LineTypeScale = attribute->LineTypeScale;
  } else {
    attributes->AttribFlags = kNoAttribFlags;
  }
  return attribute;
}

// The context keeps the address of the caller's attributes, so they must outlive the drawing done
// with them. DrawOneVisibility puts the earlier pointer back before its own local goes out of
// scope.
const StyleAttrib* SetVisibilityHatchStyle(DoFuncData* context, CorvaldCadEntity* entity, int32_t elementId,
                                           int32_t colourOverride, EntityAttribDetails* attributes) {
  if (!attributes) return nullptr;
  const StyleAttrib* attribute = SetElementAttributes(attributes, entity, elementId);
  // Only a negative override counts, and its magnitude is the colour: -255 sets 255, while 0 keeps
  // the style's colour.
  if (colourOverride < 0) attributes->RGB = -colourOverride;
  if (context) context->CurrentAttributes = attributes;
  return attribute;
}

// The last vertex is taken as the start of the arc, and startDirection points from the arc's
// centre to it. A negative sweep turns clockwise; an empty polyline is left as it is.
void AppendCornerArc(sPLine* polyline, double startDirection, double radius, double sweep) {
  if (sPLine::IsEmpty(polyline)) return;
  const sPoint last = polyline->LastVertex->Point;
  sPoint centre{};
  // The negative distance steps back from the vertex to the centre.
  VectorEnd(&last, -radius, startDirection, &centre);
  centre.z = last.z;
  // A sweep under 10 degrees gives n = 0 and adds no points, which also keeps the division below
  // from running with zero.
  const int32_t n = static_cast<int32_t>(std::fabs(sweep) / kCornerStep);
  // Starts at 1 because the start point is already in the line; at i = n the full sweep is
  // reached.
  for (int32_t i = 1; i <= n; ++i) {
    sPoint p{};
    VectorEnd(&centre, radius, startDirection + sweep * i / n, &p);
    p.z = last.z;
    AddPoint(polyline, p);
  }
}

// The front centre lies on the front edge and the length runs back from it. Twice the corner
// radius must fit in the width and in the length, or the straight steps turn negative.
void DrawRoundedRectangle(DoFuncData* context, const sPoint* frontCentre, double direction, double width,
                          double length, double cornerRadius) {
  if (!context || !frontCentre) return;
  const double k = std::max(0.0, cornerRadius);
  const double right = direction - kHalfPi, back = direction + kPi, left = direction + kHalfPi;
  sPLine* line = &context->WorkLine;
  sPLine::Drop(line);
  // Starts where the front edge meets the right corner. For width 2000, length 5200 and radius 400
  // this is 600 right of centre; the sides are then 4400 and the rear 1200.
  AddPoint(line, Offset(frontCentre, direction, 0.0, width / 2.0 - k));
  // Clockwise: the front-right corner, back down the right side, across the
  // rear, forward up the left side; closing draws the rest of the front.
  AppendCornerArc(line, direction, k, -kHalfPi);
  AddStep(line, back, length - 2.0 * k);
  AppendCornerArc(line, right, k, -kHalfPi);
  AddStep(line, left, width - 2.0 * k);
  AppendCornerArc(line, back, k, -kHalfPi);
  AddStep(line, direction, length - 2.0 * k);
  AppendCornerArc(line, left, k, -kHalfPi);
  EmitScratch(context, true);
}

// Goes round clockwise from the front right, with the back edge the given length behind
// frontCentre. Unequal widths give the slope of the vehicle's windows.
void DrawTrapezium(DoFuncData* context, const sPoint* frontCentre, double direction, double frontWidth,
                   double backWidth, double length) {
  if (!context || !frontCentre) return;
  sPLine* line = &context->WorkLine;
  sPLine::Drop(line);
  AddPoint(line, Offset(frontCentre, direction, 0.0, frontWidth / 2.0));
  AddPoint(line, Offset(frontCentre, direction, -length, backWidth / 2.0));
  AddPoint(line, Offset(frontCentre, direction, -length, -backWidth / 2.0));
  AddPoint(line, Offset(frontCentre, direction, 0.0, -frontWidth / 2.0));
  EmitScratch(context, true);
}

void DrawEyeSymbol(DoFuncData* context, const sPoint* point, double direction, double width, double radius) {
  if (!context || !point || width == 0.0 || radius == 0.0) return;
  sPoint eye{};
  // The eye's corner lies one radius behind the point, so the eyeball arc passes through the point
  // itself.
  VectorEnd(point, radius, direction - kPi, &eye);
  eye.z = point->z;
  const sPoint leftEnd = Offset(point, direction, 0.0, -width / 2.0);
  const sPoint rightEnd = Offset(point, direction, 0.0, width / 2.0);
  sPLine* line = &context->WorkLine;
  sPLine::Drop(line);
  AddPoint(line, leftEnd);
  AddPoint(line, eye);
  AddPoint(line, rightEnd);
  EmitScratch(context, false);
  if (context->Abort) return;
  // The arc cuts the two lid lines short of their ends. With width and radius both 2300 the ends
  // are about 2571 from the eye, at about 26.6 degrees either side of the direction.
  EmitArc(context, &eye, radius, CalcAngle(&eye, &rightEnd), CalcAngle(&eye, &leftEnd));
  if (context->Abort) return;
  // The pupil: seen from a centre ahead of the eye, between the points of
  // the eyeball towards a third of the width either side.
  sPoint pupilCentre{};
  VectorEnd(&eye, 1.15 * radius, direction, &pupilCentre);
  pupilCentre.z = eye.z;
  const sPoint leftThird = Offset(point, direction, 0.0, -width / 3.0);
  const sPoint rightThird = Offset(point, direction, 0.0, width / 3.0);
  sPoint a1{}, a2{};
  VectorEnd(&eye, radius, CalcAngle(&eye, &leftThird), &a1);
  VectorEnd(&eye, radius, CalcAngle(&eye, &rightThird), &a2);
  // The two points mirror each other about the direction, so the distance to one serves for both.
  // With width and radius 2300 it is about 862.
  const double pupilRadius = std::hypot(a1.x - pupilCentre.x, a1.y - pupilCentre.y);
  // Starts at the left point, unlike the eyeball arc, because this centre looks back at the eye
  // and the left point then has the smaller bearing.
  EmitArc(context, &pupilCentre, pupilRadius, CalcAngle(&pupilCentre, &a1), CalcAngle(&pupilCentre, &a2));
}

void DrawVisibilitySymbol(DoFuncData* context, const CorvaldVisibility* record, const VisibilityLocation* location,
                          double nominalSize) {
  if (!context || !record || !location) return;
  // The size c is the circle's radius, the eye's width and radius, or the vehicle's width. A
  // positive LengthUnit replaces it with a fixed size: at 0.001 units per millimetre the circle's
  // radius is 0.6.
  double c = location->SymbolHeight > 0.0 ? location->SymbolHeight : 2.0 * nominalSize;
  const double mm = record->LengthUnit;
  const bool fixed = mm > 0.0;
  const sPoint* p = &location->Point;
  const double direction = location->Direction;
  switch (location->Symbol) {
    case kVisibilitySymbolCircle:
      if (fixed) c = kCircleRadiusMm * mm;
      if (c != 0.0) EmitCircle(context, p, c);
      break;
    case kVisibilitySymbolEye:
      if (fixed) c = kEyeSizeMm * mm;
      DrawEyeSymbol(context, p, direction, c, c);
      break;
    case kVisibilitySymbolVehicle: {
      if (fixed) c = kVehicleWidthMm * mm;
      if (context->Abort) return;
      // For a width of 2000 the body is 5200 long. The windscreen runs from 1300 to 1820 behind
      // the front, the roof from there to 4160, and the rear window on to 4524, so the parts meet.
      const double length = 2.6 * c;
      const double corner = c / 5.0;
      DrawRoundedRectangle(context, p, direction, c, length, corner);
      const sPoint roof = Offset(p, direction, -0.35 * length, 0.0);
      DrawRoundedRectangle(context, &roof, direction, 0.99 * c, 0.45 * length, corner);
      const sPoint windscreen = Offset(p, direction, -0.25 * length, 0.0);
      DrawTrapezium(context, &windscreen, direction, c, 0.6 * c, 0.1 * length);
      const sPoint rearWindow = Offset(p, direction, -0.8 * length, 0.0);
      DrawTrapezium(context, &rearWindow, direction, 0.6 * c, c, 0.07 * length);
      break;
    }
    default:
      break;
  }
}

// Draws the end symbols, then the splay lines, then the areas, each under its own element's style.
// Abort is checked between the steps, and the function does not return early once the context's
// attributes have been replaced.
void DrawOneVisibility(DoFuncData* context, CorvaldCadEntity* entity, const CorvaldVisibility* record) {
  if (!context || !entity || !record) return;
  if ((record->Flags & (kVisibilityActive | kVisibilityCalculated)) != (kVisibilityActive | kVisibilityCalculated))
    return;
  EntityAttribDetails* previous = context->CurrentAttributes;
  EntityAttribDetails attributes{};
  const double nominal = kVisibilityNominalPixels * VisibilityUnitsPerPixel();

  const struct {
    int32_t Element;
    const VisibilityLocation* Location;
  } ends[] = {{kVisibilitySubjectElement, &record->Subject}, {kVisibilityObjectElement, &record->Object}};
  for (const auto& end : ends) {
    if (context->Abort) break;
    if (!end.Location->Active || !VisibleElement(entity, end.Element)) continue;
    SetVisibilityHatchStyle(context, entity, end.Element, 0, &attributes);
    DrawVisibilitySymbol(context, record, end.Location, nominal);
  }

  if (!context->Abort && VisibleElement(entity, kVisibilitySplayLinesElement)) {
    SetVisibilityHatchStyle(context, entity, kVisibilitySplayLinesElement, 0, &attributes);
    for (void* item = record->SplayLineList.Head; item && !context->Abort; item = HeaderOf(item)->Next) {
      // The cast is made without looking at the item's kind, so this list must hold polyline
      // entities only; the same goes for the area list.
      auto* line = static_cast<DwgEntityPLine*>(item);
      if (!sPLine::IsEmpty(&line->PLine)) EmitPolyline(context, &line->PLine, line->PLine.Closed != 0);
    }
  }

  if (!context->Abort && VisibleElement(entity, kVisibilityAreaElement)) {
    const StyleAttrib* style = SetVisibilityHatchStyle(context, entity, kVisibilityAreaElement, 0, &attributes);
    double angle = style ? style->HatchAngle * kHatchAngleUnit : 0.0;
    // With a style angle of 45 degrees and the object facing 90 degrees, the hatch is drawn at
    // 135.
    if (style && (style->AttribFlags & kHatchFollowsObject)) angle += record->Object.Direction;
    // Without a style the spacing passed on is zero.
    const double spacing = (style ? style->HatchSpacing : 0) * CorvaldCadEntity::LengthScale(entity);
    for (void* item = record->VisibilityAreaList.Head; item && !context->Abort; item = HeaderOf(item)->Next) {
      auto* area = static_cast<DwgEntityPLine*>(item);
      sPLine* line = &area->PLine;
      if (sPLine::IsEmpty(line)) continue;
      const bool closed = sPLine::IsClosed(line);
      if (closed && (record->Flags & kVisibilityHatched)) {
        // The hatch boundary is handed over in LeftLine, with no right line or offset.
        context->LeftLine = line;
        context->RightLine = nullptr;
        context->OffsetMode = 0;
        context->Closed = 1;
        HatchDwgPLine(context, 0, angle, spacing, kHatchShade);
        // Cleared before the abort check, so that the context does not keep a pointer to the
        // record's line on either path.
        context->LeftLine = nullptr;
        if (context->Abort) break;
      }
      // The outline follows its hatch, and lines that are not closed get the outline alone.
      EmitPolyline(context, line, line->Closed != 0);
    }
  }
  // Needed on an abort too, since CurrentAttributes may point at the local attributes; the loops
  // above therefore break instead of returning.
  context->CurrentAttributes = previous;
}

// Returns -1 for a null or erased entity and 1 otherwise, even with no context or after an abort,
// so 1 does not mean that something was drawn.
int32_t DrawVisibility(CorvaldCadEntity* entity, DoFuncData* context) {
  if (!entity || IsCorvaldCadEntityErased(entity, 1) == 1) return -1;
  if (!context) return 1;
  for (void* item = entity->HostData.Visibilities.Head; item && !context->Abort; item = HeaderOf(item)->Next) {
    // The list may hold other kinds of item, so the kind is tested before the cast to a visibility
    // record.
    if (!IsVisibilityRecordKind(HeaderOf(item)->StructID)) continue;
    DrawOneVisibility(context, entity, static_cast<const CorvaldVisibility*>(item));
  }
  return 1;
}
