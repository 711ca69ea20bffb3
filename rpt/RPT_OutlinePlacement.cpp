// Primitive builders of the outline placement.
#include "rpt/RPT_OutlinePlacement.h"

#include <cmath>
#include <vector>

#include "DrawingSettings.h"
#include "GlobalVariables.h"
#include "SpineVehicle.h"
#include "Paths.h"
#include "Reports.h"
#include "ShapeOutlines.h"
#include "Slots.h"
#include "clay/CLAY_Utilities.h"
#include "rpt/RPT_DrawContext.h"
#include "rpt/RPT_OutlinePoint.h"

namespace {

bool HasVertices(const sPLine* line) { return line && line->FirstVertex; }

void AppendForwards(std::vector<sPoint>& out, const sPLine* line) {
  if (!line) return;
  for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next) out.push_back(sPoint{v->x, v->y, v->z});
}

void AppendBackwards(std::vector<sPoint>& out, const sPLine* line) {
  if (!line) return;
  for (const sPLineVertex* v = line->LastVertex; v; v = v->Previous) out.push_back(sPoint{v->x, v->y, v->z});
}

// The unit direction a->b, or false when the two points coincide.
bool Direction(const sPoint& a, const sPoint& b, double& dx, double& dy) {
  dx = b.x - a.x;
  dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  if (length <= 0.0) return false;
  dx /= length;
  dy /= length;
  return true;
}

// Each point moved by `distance` to the left of the way the sequence runs,
// along the mean of its incoming and outgoing directions. A closed sequence
// wraps round; an open one takes its end segments for the missing ones; a
// point with no segment at all moves along +y (a direction of 0 turned by a
// right angle).
void OffsetSequence(std::vector<sPoint>& points, bool closed, double distance) {
  const size_t n = points.size();
  std::vector<sPoint> moved(points);
  for (size_t i = 0; i < n; ++i) {
    double inX = 0, inY = 0, outX = 0, outY = 0;
    bool hasIn = false, hasOut = false;
    if (i > 0) hasIn = Direction(points[i - 1], points[i], inX, inY);
    else if (closed && n > 1) hasIn = Direction(points[n - 1], points[0], inX, inY);
    if (i + 1 < n) hasOut = Direction(points[i], points[i + 1], outX, outY);
    else if (closed && n > 1) hasOut = Direction(points[i], points[0], outX, outY);
    if (!hasIn && hasOut) inX = outX, inY = outY, hasIn = true;
    if (!hasOut && hasIn) outX = inX, outY = inY, hasOut = true;
    double dx = 1.0, dy = 0.0;
    if (hasIn) {
      dx = inX + outX;
      dy = inY + outY;
      const double length = std::hypot(dx, dy);
      if (length > 1e-12) dx /= length, dy /= length;
      else dx = inX, dy = inY;  // a turn back on itself: square to the incoming way
    }
    moved[i].x = points[i].x - dy * distance;
    moved[i].y = points[i].y + dx * distance;
  }
  points.swap(moved);
}

int32_t EmitPoints(DoFuncData* context, sPLine* target, const std::vector<sPoint>& points, int32_t closed,
                   int32_t pairPart) {
  target->Drop();
  for (const sPoint& p : points) target->Add(&p);
  context->PrimitiveKind = kPrimitivePolyline;
  context->PolyLine = target;
  context->Closed = closed;
  context->PairPart = pairPart;
  const int32_t result = EmitContextPrimitive(context);
  context->PolyLine = nullptr;
  context->PairPart = 0;
  return result;
}

}  // namespace

int32_t EmitSingleLine(DoFuncData* context, int32_t pairFlag, sPLine** cursor, const sPLine* end) {
  if (!context || !context->EmitPrimitive) return -1;
  sPLine* target = &context->OutputLine;
  if (cursor && *cursor && *cursor < end) target = (*cursor)++;
  target->Drop();
  sPLine* left = context->LeftLine;
  sPLine* right = context->RightLine;
  const bool hasLeft = HasVertices(left), hasRight = HasVertices(right);
  if (!hasLeft && !hasRight) return 1;
  const int32_t closed = context->Closed;
  const bool pairHost = Settings && Settings->HostProductCode == 5;
  int32_t result = 1;
  std::vector<sPoint> points;
  if (context->OffsetMode) {
    AppendForwards(points, left);
    AppendBackwards(points, right);
    OffsetSequence(points, closed != 0, context->OffsetDistance);
    result = EmitPoints(context, target, points, closed, 0);
  } else if (hasLeft && hasRight && pairFlag && pairHost) {
    AppendForwards(points, left);
    result = EmitPoints(context, target, points, 0, 1);
    points.clear();
    AppendBackwards(points, right);
    if (result == 1) result = EmitPoints(context, target, points, 0, 1);
    const sPoint leftFirst{left->FirstVertex->x, left->FirstVertex->y, left->FirstVertex->z};
    const sPoint rightFirst{right->FirstVertex->x, right->FirstVertex->y, right->FirstVertex->z};
    const sPoint leftLast{left->LastVertex->x, left->LastVertex->y, left->LastVertex->z};
    const sPoint rightLast{right->LastVertex->x, right->LastVertex->y, right->LastVertex->z};
    if (result == 1) result = EmitPoints(context, target, {leftFirst, rightFirst}, 0, 0);
    if (result == 1) result = EmitPoints(context, target, {leftLast, rightLast}, 0, 0);
  } else {
    AppendForwards(points, left);
    AppendBackwards(points, right);
    const int32_t pairPart = (hasLeft != hasRight && pairHost) ? (pairFlag ? 1 : 0) : 0;
    result = EmitPoints(context, target, points, closed, pairPart);
  }
  if (target == &context->OutputLine) target->Drop();
  return result;
}

void ReplaceAllText(std::u16string& text, const std::u16string& pattern, std::u16string replacement) {
  if (pattern.empty()) return;
  const size_t first = replacement.find_first_not_of(u' ');
  if (first == std::u16string::npos) replacement.clear();
  else replacement = replacement.substr(first, replacement.find_last_not_of(u' ') - first + 1);
  for (size_t at = text.find(pattern); at != std::u16string::npos;
       at = text.find(pattern, at + replacement.size()))
    text.replace(at, pattern.size(), replacement);
}

namespace {

struct LabelPlaceholder {
  const char16_t* Pattern;
  int32_t Kind;  // 1 steering percentage, 2 object number
};
constexpr LabelPlaceholder kLabelPlaceholders[] = {
    {u"##steeringpercentage", 1},
    {u"##HostData.ObjectNumber", 2},
};

std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::u16string SteeringPercentage(const PathHeader* path, const PathSection* section, const PathPoint* point) {
  if (!point) return {};
  if (!section && path) section = FirstSection(path);
  const PathModel* model = section ? section->Model : (path ? FirstModel(path) : nullptr);
  const int32_t direction = section && section->Direction == 1 ? 1 : 0;
  const CalculatedModelMode* mode = model ? model->Modes[direction] : nullptr;
  const double lock = mode ? mode->MaxLockAngle : 0.0;
  // No steering at all reads 0, as the steering graph's percentages do.
  const double percent = lock != 0.0 ? point->PhysicalSteeringAngle / lock * 100.0 : 0.0;
  char16_t buffer[128];
  FormatDoubleUnits(std::isfinite(percent) ? percent : 0.0, u"%", 3, 0, false, buffer);
  return buffer;
}

}  // namespace

int32_t ExpandLabelPlaceholders(DoFuncData* context, const PathSection* section, const PathPoint* point,
                                const char16_t* text, std::u16string& output) {
  output = text ? text : u"";
  const auto* path = context ? static_cast<const PathHeader*>(context->CoreObject) : nullptr;
  for (const LabelPlaceholder& entry : kLabelPlaceholders) {
    if (output.find(u'#') == std::u16string::npos) break;
    if (output.find(entry.Pattern) == std::u16string::npos) continue;
    std::u16string replacement = u"?";
    if (entry.Kind == 1) replacement = SteeringPercentage(path, section, point);
    else if (entry.Kind == 2) replacement = Ascii(std::to_string(path ? path->HostData.ID : 0));
    ReplaceAllText(output, entry.Pattern, replacement);
  }
  return 1;
}

namespace {

constexpr int16_t kStructIdShapeArcSegment = 408;

// An element of the arc-segment kind: an arc closed through two side points.
struct ShapeArcSegment : ShapeElement {
  sPolarPoint Centre;
  double Radius;
  double StartAngle;
  double EndAngle;
  sPolarPoint ArcPoints[3];
  sPolarPoint Sides[2];
};

bool DirectionPasses(const PathPoint* point, int32_t directionFlags) {
  const int32_t direction = point->Section ? point->Section->Direction : 0;
  if (direction == 0) return directionFlags & 1;
  if (direction == 1) return directionFlags & 2;
  return direction == -1;
}

bool ElementDrawnHere(const ShapeElement* element, const PathPoint* point, const PathHeader* path) {
  const int32_t flags = element->DrawFlags;
  if (flags == 0) return true;
  if (!point->Section && !(flags & kDrawWithoutSection)) return false;
  const PathSection* governing = point->Section ? point->Section : (path ? FirstSection(path) : nullptr);
  if ((flags & kDrawForwardOnly) && (!governing || governing->Direction == 0)) return true;
  if ((flags & kDrawReverseOnly) && governing && governing->Direction == 1) return true;
  return false;
}

double UnitHeading(const PathPoint* point, int32_t unitIndex) {
  if (unitIndex < 0 || unitIndex > PathPointUnitCount(point)) return 0.0;
  return UnitLocationsOf(point)[unitIndex].Angle;
}

int32_t Place(const PathPoint* point, const ShapeElement* element, const sPolarPoint& local, sPoint& world) {
  return CalculateOutlinePoint(point, &element->Location, element->Attach, element->SubIndex, element->UnitIndex,
                               &local, &world);
}

int32_t DrawElement(DoFuncData* context, const ShapeElement* element, PathPoint* point) {
  const int16_t kind = element->Header.StructID;
  switch (kind) {
    case kStructIdShapePolyLine: {
      const auto* polyline = static_cast<const ShapePolyLine*>(element);
      context->WorkLine.Drop();
      for (int32_t i = polyline->VertexCount - 1; i >= 0; --i) {
        sPoint world{};
        if (CallService<slot::CalculateOutlineVertexPoint>(point, polyline, i, &world) == 1)
          context->WorkLine.Add(&world);
      }
      context->LeftLine = &context->WorkLine;
      context->RightLine = nullptr;
      context->Closed = polyline->Closed;
      const int32_t result = EmitSingleLine(context, 0, nullptr, nullptr);
      context->LeftLine = nullptr;
      context->WorkLine.Drop();
      return result;
    }
    case kStructIdShapeCircle: {
      const auto* circle = static_cast<const ShapeCircle*>(element);
      Place(point, element, circle->Centre, context->CircleCentre);
      context->CircleRadius = circle->Radius;
      context->PrimitiveKind = kPrimitiveCircle;
      return EmitContextPrimitive(context);
    }
    case kStructIdShapeArc: {
      const auto* arc = static_cast<const ShapeArc*>(element);
      const double heading = element->UnitIndex < 0 ? 0.0 : UnitHeading(point, element->UnitIndex);
      Place(point, element, arc->Centre, context->ArcCentre);
      Place(point, element, arc->ArcPoints[0], context->ArcStartPoint);
      Place(point, element, arc->ArcPoints[1], context->ArcMidPoint);
      Place(point, element, arc->ArcPoints[2], context->ArcEndPoint);
      context->ArcRadius = arc->Radius;
      context->ArcStartAngle = modAngle(arc->StartAngle + heading);
      context->ArcEndAngle = modAngle(arc->EndAngle + heading);
      context->PrimitiveKind = kPrimitiveArc;
      return EmitContextPrimitive(context);
    }
    case kStructIdShapeArcSegment: {
      const auto* segment = static_cast<const ShapeArcSegment*>(element);
      const double heading = element->UnitIndex < 0 ? 0.0 : UnitHeading(point, element->UnitIndex);
      Place(point, element, segment->Centre, context->SegmentCentre);
      Place(point, element, segment->ArcPoints[0], context->SegmentStartPoint);
      Place(point, element, segment->ArcPoints[1], context->SegmentMidPoint);
      Place(point, element, segment->ArcPoints[2], context->SegmentEndPoint);
      Place(point, element, segment->Sides[0], context->SegmentSide1);
      Place(point, element, segment->Sides[1], context->SegmentSide2);
      context->SegmentRadius = segment->Radius;
      context->SegmentStartAngle = modAngle(segment->StartAngle + heading);
      context->SegmentEndAngle = modAngle(segment->EndAngle + heading);
      context->PrimitiveKind = kPrimitiveArcSegment;
      return EmitContextPrimitive(context);
    }
    case kStructIdShapeLabel: {
      const auto* label = static_cast<const ShapeLabel*>(element);
      double angle = element->UnitIndex < 0 ? 0.0 : UnitHeading(point, element->UnitIndex) + kPi;
      if (element->Attach == kAttachFixed) angle = kPi;
      angle = modAngle(angle + label->Rotation);
      if (angle > kPi) angle -= 2.0 * kPi;
      const bool flipped = std::fabs(angle) > kPi / 2.0;
      if (flipped) angle = angle > 0 ? angle - kPi : angle + kPi;
      Place(point, element, flipped ? label->CornerHigh : label->CornerLow, context->TextPosition);
      Place(point, element, flipped ? label->CornerLow : label->CornerHigh, context->TextAlignPoint);
      std::u16string text;
      ExpandLabelPlaceholders(context, point->Section, point, flipped ? label->FlippedText : label->Text, text);
      context->TextHeight = label->Height;
      context->TextWidth = label->Width;
      context->TextAngle = angle;
      context->TextString = text.c_str();
      context->LabelFlags = label->LabelFlags;
      context->PrimitiveKind = kPrimitiveText;
      const int32_t result = EmitContextPrimitive(context);
      context->TextString = nullptr;
      return result;
    }
    case kStructIdShapeStretchLine: {
      if (!Settings || !Settings->HiddenTestingMode) return 1;
      const auto* line = static_cast<const ShapeStretchLine*>(element);
      context->StretchFlags = line->LineKind;
      Place(point, element, line->Start, context->StretchStart);
      Place(point, element, line->End, context->StretchEnd);
      context->PrimitiveKind = kPrimitiveStretchLine;
      return EmitContextPrimitive(context);
    }
    default:
      return 1;
  }
}

}  // namespace

int32_t CalculateShapePolyLine(DoFuncData* context, ShapeOutlines* model, PathPoint* point, int32_t directionFlags,
                               double* accumulator) {
  if (!context) return -1;
  if (context->Abort) return 0;
  if (!point) return -1;
  if (context->StepMode && accumulator) {
    *accumulator += point->StepLengthInDU;
    if (*accumulator < context->StepSpacing) return 1;
    *accumulator -= context->StepSpacing;
  }
  if (!DirectionPasses(point, directionFlags)) return 1;
  const int32_t subReportKind = context->SubReport ? context->SubReport->Header.StructID : 0;
  // Service reports and sight lines draw through their own drawers.
  if (subReportKind == kSubReportServiceReport || subReportKind == kSubReportSightLines) return 1;
  auto* path = static_cast<PathHeader*>(context->CoreObject);
  PathPoint* at = point;
  if (context->StepMode == 2 && accumulator && point->StepLengthInDU != 0.0) {
    auto* previous = static_cast<PathPoint*>(point->Header.Previous);
    if (previous) {
      const double ratio = *accumulator / point->StepLengthInDU;
      PathPoint* between = CallService<slot::CalculateIntermediatePPt>(path, previous, point, ratio);
      if (between) at = between;
    }
  }
  if (!model) return 1;
  int32_t result = 1;
  for (auto* element = static_cast<ShapeElement*>(model->Elements.Head); element && result == 1;
       element = static_cast<ShapeElement*>(element->Header.Next)) {
    if (context->Abort) return 0;
    if (element->ComponentMask & context->ElementMask) continue;
    if (!ElementDrawnHere(element, at, path)) continue;
    if (element->CalcOnly) continue;
    context->UnitNumber = element->UnitIndex + 1;
    result = DrawElement(context, element, at);
    context->UnitNumber = 0;
  }
  if (context->Abort) return 0;
  return result;
}

int32_t DrawPathNumberLabel(DoFuncData* context, const PathPoint* point, int32_t direction) {
  if (!context || !point) return -1;
  if (context->Dragging) return 1;
  const auto* path = static_cast<const PathHeader*>(context->CoreObject);
  const double labelHeight = context->Settings ? context->Settings->PathLabelHeight : 0;
  const double factor = path && path->SpineVehicle ? path->SpineVehicle->DBUToDUFactor : 0.0;
  const double h = 3.0 * labelHeight * factor;
  std::u16string text;
  ExpandLabelPlaceholders(context, nullptr, point, u"##HostData.ObjectNumber", text);
  const double width = h * static_cast<double>(text.size()) * 0.8;
  const sPoint& at = point->Location[direction == 1 ? 1 : 0];
  context->TextPosition = sPoint{at.x - width / 2.0, at.y - h / 2.0, at.z};
  context->TextAlignPoint = sPoint{at.x + width / 2.0, at.y + h / 2.0, at.z};
  context->TextHeight = h;
  context->TextWidth = width;
  context->TextAngle = 0.0;
  context->TextString = text.c_str();
  context->PrimitiveKind = kPrimitiveText;
  int32_t result = EmitContextPrimitive(context);
  context->TextString = nullptr;
  if (result == 1 && text.size() <= 2) {
    context->CircleCentre = at;
    context->CircleRadius = 1.2 * h;
    context->Fill = 0;
    context->PrimitiveKind = kPrimitiveCircle;
    result = EmitContextPrimitive(context);
  }
  return result;
}

// Placement along the path: drawn nothing until the walkers are built.
int32_t PlaceReportOutlines(DoFuncData* context, ShapeOutlines* model) {
  (void)context;
  (void)model;
  return 1;
}

int32_t PlaceOutlinesOnSpan(DoFuncData* context, ShapeOutlines* model, PathSection* first, PathSection* after,
                            int32_t directionFlags) {
  (void)context;
  (void)model;
  (void)first;
  (void)after;
  (void)directionFlags;
  return 1;
}

int32_t PlaceDiscreteOutlines(DoFuncData* context, ShapeOutlines* model, int32_t directionFlags) {
  (void)context;
  (void)model;
  (void)directionFlags;
  return 1;
}

int32_t DrawPathLine(DoFuncData* context, PathSection* first, PathSection* after) {
  (void)context;
  (void)first;
  (void)after;
  return 1;
}

int32_t DrawErroredPathLine(DoFuncData* context, PathSection* first, PathSection* after) {
  (void)context;
  (void)first;
  (void)after;
  return 1;
}
