// Primitive builders of the outline placement.
#include "rpt/RPT_OutlinePlacement.h"

#include <algorithm>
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
#include "rpt/RPT_Envelope.h"
#include "rpt/RPT_OutlinePoint.h"
#include "rpt/RPT_ServiceReport.h"
#include "rpt/RPT_SightLines.h"
#include "rpt/RPT_SteeringGraph.h"

namespace {

// A null line and an empty one count as the same thing, so a caller can leave a side unset or
// leave it empty.
bool HasVertices(const sPLine* line) { return line && line->FirstVertex; }

void AppendForwards(std::vector<sPoint>& out, const sPLine* line) {
  if (!line) return;
  for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next) out.push_back(sPoint{v->x, v->y, v->z});
}

// Reading the right line from its end lets it follow the left line in one sequence: L0..Ln, then
// Rn..R0 runs round the band without crossing it, and a closed primitive adds the edge from R0
// back to L0.
void AppendBackwards(std::vector<sPoint>& out, const sPLine* line) {
  if (!line) return;
  for (const sPLineVertex* v = line->LastVertex; v; v = v->Previous) out.push_back(sPoint{v->x, v->y, v->z});
}

// The unit direction a->b, or false when the two points coincide.
bool Direction(const sPoint& a, const sPoint& b, double& dx, double& dy) {
  // z plays no part: two points that differ in height alone count as coincident. dx and dy are
  // written even when the answer is false, and are then 0.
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
  // The results go into a copy because the direction into a point is taken from its predecessor's
  // unmoved position; writing in place would bend each direction by the shift just made.
  std::vector<sPoint> moved(points);
  for (size_t i = 0; i < n; ++i) {
    double inX = 0, inY = 0, outX = 0, outY = 0;
    bool hasIn = false, hasOut = false;
    if (i > 0) hasIn = Direction(points[i - 1], points[i], inX, inY);
    else if (closed && n > 1) hasIn = Direction(points[n - 1], points[0], inX, inY);
    if (i + 1 < n) hasOut = Direction(points[i], points[i + 1], outX, outY);
    else if (closed && n > 1) hasOut = Direction(points[i], points[0], outX, outY);
    // This covers the ends of an open sequence and also a neighbour lying on the same spot: the
    // one direction that exists serves for both, so the mean below is that direction itself.
    if (!hasIn && hasOut) inX = outX, inY = outY, hasIn = true;
    if (!hasOut && hasIn) outX = inX, outY = inY, hasOut = true;
    // Points (0,0), (10,0), (10,10) with distance 1: at the corner the incoming way is (1,0) and
    // the outgoing (0,1), the mean (0.707, 0.707), and the corner moves to (9.293, 0.707). The
    // shift has the length of the distance whatever the turn, with no lengthening at sharp
    // corners.
    double dx = 1.0, dy = 0.0;
    if (hasIn) {
      dx = inX + outX;
      dy = inY + outY;
      const double length = std::hypot(dx, dy);
      // The sum of two unit vectors has length 2 straight on and shrinks towards 0 as the turn
      // nears a half circle, where dividing by it would give an arbitrary direction.
      if (length > 1e-12) dx /= length, dy /= length;
      else dx = inX, dy = inY;  // a turn back on itself: square to the incoming way
    }
    moved[i].x = points[i].x - dy * distance;
    moved[i].y = points[i].y + dx * distance;
  }
  points.swap(moved);
}

// Refills the target and sends it as one polyline. PolyLine and PairPart are reset after the call
// so that a later primitive does not inherit them, while Closed keeps the value given here. The
// target is left filled for the caller to keep or empty.
int32_t EmitPoints(DoFuncData* context, sPLine* target, const std::vector<sPoint>& points, int32_t closed,
                   int32_t pairPart) {
  target->Empty();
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

// Draws the context's left and right lines in one of three ways: moved outwards as a single
// outline, as two separate sides with two cross lines, or joined into a single outline as they
// are. Returns -1 without a context or an emitter, 1 when neither line has a vertex, and otherwise
// the result of the last primitive sent.
int32_t EmitSingleLine(DoFuncData* context, int32_t pairFlag, sPLine** cursor, const sPLine* end) {
  if (!context || !context->EmitPrimitive) return -1;
  sPLine* target = &context->OutputLine;
  // With a cursor the points go into the caller's next line and stay there after the return; once
  // the cursor reaches the end, or without one, the context's own output line is used. A slot is
  // taken even when there turns out to be nothing to draw, and is then left empty.
  if (cursor && *cursor && *cursor < end) target = (*cursor)++;
  // This runs before the left and right lines are read, so neither of them may be the target line.
  target->Empty();
  sPLine* left = context->LeftLine;
  sPLine* right = context->RightLine;
  const bool hasLeft = HasVertices(left), hasRight = HasVertices(right);
  if (!hasLeft && !hasRight) return 1;
  const int32_t closed = context->Closed;
  const bool pairHost = Settings && Settings->HostProductCode == 5;
  int32_t result = 1;
  std::vector<sPoint> points;
  // The offset takes precedence over the pair drawing. With the left line at y = 1 and the right
  // at y = -1, both running along +x, a distance of 0.5 gives 1.5 and -1.5: the right line is read
  // backwards, so its left-hand side points away from the band too.
  if (context->OffsetMode) {
    AppendForwards(points, left);
    if (closed) {
      // A closed band turns from each line's ends towards the other line.
      AppendBackwards(points, right);
      OffsetSequence(points, true, context->OffsetDistance);
    } else {
      // An open band's lines end on their own last segments.
      std::vector<sPoint> back;
      AppendBackwards(back, right);
      OffsetSequence(points, false, context->OffsetDistance);
      OffsetSequence(back, false, context->OffsetDistance);
      points.insert(points.end(), back.begin(), back.end());
    }
    result = EmitPoints(context, target, points, closed, 0);
  } else if (hasLeft && hasRight && pairFlag && pairHost) {
    // The sides go out as two open polylines marked as pair parts, the right one backwards. All
    // four primitives of this branch share one target, so a caller's line ends up holding the last
    // cross line.
    AppendForwards(points, left);
    result = EmitPoints(context, target, points, 0, 1);
    points.clear();
    AppendBackwards(points, right);
    if (result == 1) result = EmitPoints(context, target, points, 0, 1);
    const sPoint leftFirst{left->FirstVertex->x, left->FirstVertex->y, left->FirstVertex->z};
    const sPoint rightFirst{right->FirstVertex->x, right->FirstVertex->y, right->FirstVertex->z};
    const sPoint leftLast{left->LastVertex->x, left->LastVertex->y, left->LastVertex->z};
    const sPoint rightLast{right->LastVertex->x, right->LastVertex->y, right->LastVertex->z};
    // The cross lines close the band at its start and its end. They go out with pair part 0,
    // unlike the sides, and are skipped as soon as an earlier primitive returns anything but 1.
    if (result == 1) result = EmitPoints(context, target, {leftFirst, rightFirst}, 0, 0);
    if (result == 1) result = EmitPoints(context, target, {leftLast, rightLast}, 0, 0);
  } else {
    AppendForwards(points, left);
    AppendBackwards(points, right);
    // A lone side can still be marked as a pair part, which is how the pair flag of EmitWorkLine
    // takes effect, since that one never sets a right line. Two sides joined into one outline are
    // never marked.
    const int32_t pairPart = (hasLeft != hasRight && pairHost) ? (pairFlag ? 1 : 0) : 0;
    result = EmitPoints(context, target, points, closed, pairPart);
  }
  // The context's own line is scratch space and is emptied for the next use; a line taken from the
  // caller's cursor keeps its points.
  if (target == &context->OutputLine) target->Empty();
  return result;
}

// Spaces round the replacement are dropped before it is inserted, and one made of spaces alone
// deletes the pattern. An empty pattern is refused, since it would be found at every position.
void ReplaceAllText(std::u16string& text, const std::u16string& pattern, std::u16string replacement) {
  if (pattern.empty()) return;
  const size_t first = replacement.find_first_not_of(u' ');
  if (first == std::u16string::npos) replacement.clear();
  else replacement = replacement.substr(first, replacement.find_last_not_of(u' ') - first + 1);
  // The search goes on behind the inserted text, so a replacement that contains the pattern cannot
  // loop: "a##b" with "#" replaced by "##" becomes "a###b", goes on at index 3 and ends as
  // "a####b".
  for (size_t at = text.find(pattern); at != std::u16string::npos;
       at = text.find(pattern, at + replacement.size()))
    text.replace(at, pattern.size(), replacement);
}

namespace {

struct LabelPlaceholder {
  const char16_t* Pattern;
  int32_t Kind;  // 1 steering percentage, 2 object number
};
// Each pattern has to contain a '#', because the expansion stops as soon as the text has none
// left. Matching is case sensitive, and the entries are applied in this order, so a later one also
// sees what an earlier one inserted.
constexpr LabelPlaceholder kLabelPlaceholders[] = {
    {u"##steeringpercentage", 1},
    {u"##HostData.ObjectNumber", 2},
};

// Widens character by character, which is right for plain ASCII such as the digits of a number but
// not for multi-byte text.
std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The steering angle as a share of the lock angle for the section's direction: 0.3 against a lock
// of 0.6 reads 50. Without a section the path's first one decides, and without that the path's
// first model. Without a point the result is empty, so the placeholder vanishes from the label.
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
  // A null text becomes an empty output. The function returns 1 in every case; without a path the
  // object number reads 0.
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
  // DrawElement casts to this type on the strength of the struct ID alone, so the order and types
  // of these fields must match the records that carry this ID. The points are in the element's own
  // coordinates until Place turns them into drawing coordinates.
  sPolarPoint Centre;
  double Radius;
  double StartAngle;
  double EndAngle;
  sPolarPoint ArcPoints[3];
  sPolarPoint Sides[2];
};

// Bit 1 of the flags admits direction 0 and bit 2 direction 1. A point without a section counts as
// forwards; direction -1 passes whatever the flags, and other values never do.
bool DirectionPasses(const PathPoint* point, int32_t directionFlags) {
  const int32_t direction = point->Section ? point->Section->Direction : 0;
  if (direction == 0) return directionFlags & 1;
  if (direction == 1) return directionFlags & 2;
  return direction == -1;
}

// Flags of 0 mean no restriction. At a point without a section the element needs the
// without-section flag and is then judged by the path's first section. That flag alone draws
// nothing: a forward or reverse flag must agree as well, and with no section to be found at all
// the forward one does.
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
  // An index equal to the unit count is allowed, because the locations hold one more entry for the
  // rear coupling. An index outside that range gives a heading of 0.
  if (unitIndex < 0 || unitIndex > PathPointUnitCount(point)) return 0.0;
  return UnitLocationsOf(point)[unitIndex].Angle;
}

int32_t Place(const PathPoint* point, const ShapeElement* element, const sPolarPoint& local, sPoint& world) {
  return CalculateOutlinePoint(point, &element->Location, element->Attach, element->SubIndex, element->UnitIndex,
                               &local, &world);
}

int32_t DrawElement(DoFuncData* context, const ShapeElement* element, PathPoint* point) {
  // The struct ID decides the cast, so it must be true to the record's real type. An unknown kind
  // returns 1, which lets the caller carry on with the next element.
  const int16_t kind = element->Header.StructID;
  switch (kind) {
    case kStructIdShapePolyLine: {
      const auto* polyline = static_cast<const ShapePolyLine*>(element);
      context->WorkLine.Empty();
      // The vertices are taken from the last to the first, as DrawLoci does. One that cannot be
      // placed is left out and its neighbours are joined directly; if none can be placed,
      // EmitWorkLine sends nothing and returns 1.
      for (int32_t i = polyline->VertexCount - 1; i >= 0; --i) {
        sPoint world{};
        if (CallService<slot::CalculateOutlineVertexPoint>(point, polyline, i, &world) == 1)
          context->WorkLine.Add(&world);
      }
      const int32_t result = EmitWorkLine(context, 0, polyline->Closed);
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
      // Place turns the points into drawing coordinates, but the stored angles are relative to the
      // unit and need its heading added. An element without a unit keeps its angles as stored.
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
      // The half turn is added for labels on a unit, and fixed labels use it alone. With a heading
      // of 1 rad and no rotation the angle is 4.142, brought to -2.142; that is beyond a quarter
      // turn, so the label is flipped and drawn at 1.0, which keeps the text from standing upside
      // down.
      double angle = element->UnitIndex < 0 ? 0.0 : UnitHeading(point, element->UnitIndex) + kPi;
      if (element->Attach == kAttachFixed) angle = kPi;
      angle = modAngle(angle + label->Rotation);
      if (angle > kPi) angle -= 2.0 * kPi;
      const bool flipped = std::fabs(angle) > kPi / 2.0;
      if (flipped) angle = angle > 0 ? angle - kPi : angle + kPi;
      // Turning the text by half a turn makes its far corner the one where reading starts, so the
      // two corners change places and the flipped text is used with them.
      Place(point, element, flipped ? label->CornerHigh : label->CornerLow, context->TextPosition);
      Place(point, element, flipped ? label->CornerLow : label->CornerHigh, context->TextAlignPoint);
      std::u16string text;
      ExpandLabelPlaceholders(context, point->Section, point, flipped ? label->FlippedText : label->Text, text);
      context->TextHeight = label->Height;
      context->TextWidth = label->Width;
      context->TextAngle = angle;
      // The context borrows the buffer of a local string, so the pointer is valid during the
      // emission alone and must be cleared before this case returns.
      context->TextString = text.c_str();
      context->LabelFlags = label->LabelFlags;
      context->PrimitiveKind = kPrimitiveText;
      const int32_t result = EmitContextPrimitive(context);
      context->TextString = nullptr;
      return result;
    }
    case kStructIdShapeStretchLine: {
      // Outside the testing mode the line is passed over with 1 rather than an error, so the
      // elements after it are still drawn. The global Settings decide here, not the context's.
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

namespace {

// The model at one point; with StepMode 2 the spacing is met inside the step
// that leads to the point, `accumulator` (after the spacing is taken off)
// past the spacing in the way of the walk: a walk towards the path's end met
// it that far before the point, a walk towards its start that far beyond
// the previous point.
int32_t ShapeAtStep(DoFuncData* context, ShapeOutlines* model, PathPoint* point, int32_t directionFlags,
                    double* accumulator, bool walkingToTheEnd) {
  // Returns -1 without a context or a point, 0 once the drawing is aborted, and 1 when the point
  // is done or was passed over, so a walk continues on 1 and stops on anything else.
  if (!context) return -1;
  if (context->Abort) return 0;
  if (!point) return -1;
  // The distance is counted before the direction is tested, so stretches driven the other way
  // still use up spacing. With a spacing of 100 and 95 counted, a step of 10 reaches 105, draws
  // and leaves 5. One spacing is taken off per point, so a point draws at most once. Without an
  // accumulator the point is drawn unconditionally.
  if (context->StepMode && accumulator) {
    *accumulator += point->StepLengthInDU;
    if (*accumulator < context->StepSpacing) return 1;
    *accumulator -= context->StepSpacing;
  }
  if (!DirectionPasses(point, directionFlags)) return 1;
  const int32_t subReportKind = context->SubReport ? context->SubReport->Header.StructID : 0;
  // Service reports and sight lines draw through their own drawers, at the
  // stored point.
  if (subReportKind == kSubReportServiceReport) {
    DrawServiceReport(context, context->SubReport, point);
    return context->Abort ? 0 : 1;
  }
  if (subReportKind == kSubReportSightLines) {
    DrawSightLines(context, context->SubReport, nullptr, nullptr, point);
    return context->Abort ? 0 : 1;
  }
  auto* path = static_cast<PathHeader*>(context->CoreObject);
  PathPoint* at = point;
  // With a step of 10 and 2 left over, a walk towards the end takes the ratio 0.8 between the
  // previous point and this one, a walk towards the start 0.2. A step of length 0 would divide by
  // zero and uses the stored point, as does a point without a predecessor or a failed
  // interpolation.
  if (context->StepMode == 2 && accumulator && point->StepLengthInDU != 0.0) {
    auto* previous = static_cast<PathPoint*>(point->Header.Previous);
    if (previous) {
      const double past = *accumulator / point->StepLengthInDU;
      const double ratio = walkingToTheEnd ? 1.0 - past : past;
      PathPoint* between = CallService<slot::CalculateIntermediatePPt>(path, previous, point, ratio);
      if (between) at = between;
    }
  }
  if (!model) return 1;
  int32_t result = 1;
  for (auto* element = static_cast<ShapeElement*>(model->Elements.Head); element && result == 1;
       element = static_cast<ShapeElement*>(element->Header.Next)) {
    if (context->Abort) return 0;
    // ElementMask names what to leave out: one bit in common with the element's components is
    // enough to skip it. Calculation-only elements are skipped as well; among the drawing steps
    // here, DrawLoci is what uses them.
    if (element->ComponentMask & context->ElementMask) continue;
    if (!ElementDrawnHere(element, at, path)) continue;
    if (element->CalcOnly) continue;
    // The number counts from 1, so an element without a unit (index -1) gives 0, the same value
    // that is restored after the drawing.
    context->UnitNumber = element->UnitIndex + 1;
    result = DrawElement(context, element, at);
    context->UnitNumber = 0;
  }
  if (context->Abort) return 0;
  return result;
}

}  // namespace

// Gives a caller one step of the placement. In StepMode 2 the point is interpolated as on a walk
// towards the path's start; a null accumulator draws at the point itself.
int32_t CalculateShapePolyLine(DoFuncData* context, ShapeOutlines* model, PathPoint* point, int32_t directionFlags,
                               double* accumulator) {
  return ShapeAtStep(context, model, point, directionFlags, accumulator, false);
}

int32_t DrawPathNumberLabel(DoFuncData* context, const PathPoint* point, int32_t direction) {
  if (!context || !point) return -1;
  if (context->Dragging) return 1;
  const auto* path = static_cast<const PathHeader*>(context->CoreObject);
  const double labelHeight = context->Settings ? context->Settings->PathLabelHeight : 0;
  const double factor = path && path->SpineVehicle ? path->SpineVehicle->DBUToDUFactor : 0.0;
  // The size follows the drawing unit factor of the path's vehicle and is 0 without a vehicle.
  // Each character is reckoned as 0.8 of the height: at a height of 10 the number 12 is 16 wide
  // and starts 8 to the left of the point and 5 below it.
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
  // The circle encloses up to two characters: at height 10 its radius is 12, and the half diagonal
  // of a 16 by 10 text is about 9.4. Three characters would be 24 wide with a half diagonal of 13
  // and would stick out.
  if (result == 1 && text.size() <= 2) {
    context->CircleCentre = at;
    context->CircleRadius = 1.2 * h;
    context->Fill = 0;
    context->PrimitiveKind = kPrimitiveCircle;
    result = EmitContextPrimitive(context);
  }
  return result;
}


// ---------------------------------------------------------------------------
// Placement along the path

namespace {

// Covers bits 0x80 to 0x8000. Any one of them switches PlaceReportOutlines from drawing along the
// runs to PlaceDiscreteOutlines.
constexpr int32_t kDiscretePlacements = 0xFF80;
constexpr int32_t kAtModelChangeRequest = 0x80;
constexpr int32_t kAtFirstPoint = 0x100;
constexpr int32_t kAtLastPoint = 0x200;
constexpr int32_t kAtDirectionChange = 0x400;
constexpr int32_t kAtModelChangeStart = 0x800;
constexpr int32_t kAtSectionStart = 0x1000;
constexpr int32_t kAtSectionRequest = 0x2000;
constexpr int32_t kAtOffsets = 0x8000;

// With neither flag the path line is drawn, with the label flag alone just the numbers, and with
// both flags the line and the numbers.
constexpr int32_t kPathLineAlways = 0x200;
constexpr int32_t kPathLineLabels = 0x100;

// Number labels along a path line are at least this far apart (micrometres
// at drawing scale 1), or half the line when it is shorter than that.
constexpr double kPathLabelSpacing = 33000000.0;

PathHeader* PathInHand(const DoFuncData* context) { return static_cast<PathHeader*>(context->CoreObject); }

int32_t KindInHand(const DoFuncData* context) {
  return context->SubReport ? context->SubReport->Header.StructID : 0;
}

int32_t ReferenceDirection(const PathSection* section) { return section && section->Direction == 1 ? 1 : 0; }

// The draw context's attributes of a direction (0 forwards, 1 reverse).
void UseAttributes(DoFuncData* context, ReportAttribDetails* block, int32_t direction) {
  // CurrentAttributes points into the block, so the block has to stay alive while the drawing goes
  // on, and it must not be null.
  context->Attributes = block;
  context->CurrentAttributes = &block->Attributes[direction];
}

// The path's scratch point, made when the path has none yet; null when the
// pool is exhausted.
PathPoint* ScratchPointOf(PathHeader* path) {
  // A path has a single scratch point, so each new pose overwrites the one before: finish drawing
  // with the returned point before asking for another.
  if (!path->ScratchPoint) path->ScratchPoint = CallService<slot::GetFreeFloatingPathPoint>(path);
  if (path->ScratchPoint) path->ScratchPoint->Header.Parent = path;
  return path->ScratchPoint;
}

// The unit locations of the scratch point that the path's vehicle uses, the
// extra rear coupling entry included.
int32_t ScratchLocations(const PathHeader* path, const PathPoint* scratch) {
  // The smaller count keeps the loops inside the record: a vehicle of 3 units on a point with room
  // for 5 gives 4 entries.
  return std::min(UnitCountOf(path), PathPointUnitCount(scratch)) + 1;
}

int32_t Draw(DoFuncData* context, ShapeOutlines* model, PathPoint* point, int32_t directionFlags,
             double* accumulator = nullptr, bool walkingToTheEnd = false) {
  return ShapeAtStep(context, model, point, directionFlags, accumulator, walkingToTheEnd);
}

// ---- Profile

// Poses the vehicle in the scratch point for a profile: in plan display the
// units fanned out by 30 degrees each behind the first, which stands at the
// base point with its wheels turned 15 degrees to the right; in side display
// the side-view pose moved to the base point.
PathPoint* PoseProfile(PathHeader* path, const SubReport_Profile* profile) {
  PathPoint* scratch = ScratchPointOf(path);
  if (!scratch) return nullptr;
  scratch->Section = FirstSection(path);
  scratch->Model = FirstModel(path);
  sPoint base{profile->BasePoint[0], profile->BasePoint[1], profile->BasePoint[2]};
  // With this flag the base point is an offset from where the first unit stands at the start of
  // the path; otherwise, or when the path has no points, it is a drawing position of its own.
  if (profile->DisplayFlags & 0x8) {
    if (const PathPoint* first = FirstPoint(path)) {
      const sPoint& at = UnitLocationsOf(first)[0].Point;
      base = sPoint{base.x + at.x, base.y + at.y, base.z + at.z};
    }
  }
  const int32_t count = ScratchLocations(path, scratch);
  UnitLocation* units = UnitLocationsOf(scratch);
  if (profile->DisplayFlags & 0x4) {
    constexpr double kFan = 0.5235987755982988;        // 30 degrees
    constexpr double kSteering = -0.2617993877991494;  // -15 degrees
    // Just the first unit gets a position here. The headings and the steering angle are set before
    // the two calls, which work on the scratch point; the third unit, for example, has a heading
    // of 60 degrees.
    units[0].Point = base;
    for (int32_t i = 0; i < count; ++i) units[i].Angle = i * kFan;
    scratch->PhysicalSteeringAngle = kSteering;
    CallService<slot::CalculateSpinePointsFromAngles>(path, scratch, 1);
    CallService<slot::CalculateCutInOffsets>(path, scratch);
  } else {
    scratch->PhysicalSteeringAngle = 0;
    // The scratch point still holds its last pose, so the locations are cleared first. The side
    // view is then laid out from the origin and shifted to the base point afterwards, and the
    // steering is set to 0 again after the call.
    for (int32_t i = 0; i < count; ++i) {
      units[i].Point = sPoint{0, 0, 0};
      units[i].Angle = 0;
    }
    CallService<slot::CalculateProfileViewSpineAngles>(path, scratch);
    scratch->PhysicalSteeringAngle = 0;
    for (int32_t i = 0; i < count; ++i)
      units[i].Point = sPoint{units[i].Point.x + base.x, units[i].Point.y + base.y, units[i].Point.z + base.z};
  }
  return scratch;
}

// ---- Runs of sections

// The first section of the context's range; null when there is no range.
PathSection* RangeFirst(const DoFuncData* context) { return context->FirstSection; }

bool InRange(const DoFuncData* context, const PathSection* section) {
  // The range is half open: EndSection itself is outside. A null EndSection lets the range run to
  // the last section, because the walk then ends on the null section.
  return section && section != context->EndSection;
}

// Each maximal run of sections of one direction inside the range, placed in
// driving order while the result stays 1.
int32_t PlaceRuns(DoFuncData* context, ShapeOutlines* model, int32_t direction, int32_t directionFlags) {
  // Directions 0, 0, 1, 0 with direction 0 give two runs: the first two sections, then the fourth.
  // The section that ends a run is handed on as its `after`. The attributes are chosen anew for
  // each run, and the block is kept here to be put back at the end.
  ReportAttribDetails* block = context->Attributes;
  int32_t result = 1;
  PathSection* section = RangeFirst(context);
  while (result == 1 && InRange(context, section)) {
    if (section->Direction != direction) {
      section = NextSection(section);
      continue;
    }
    PathSection* runStart = section;
    while (InRange(context, section) && section->Direction == direction) section = NextSection(section);
    UseAttributes(context, block, direction);
    result = PlaceOutlinesOnSpan(context, model, runStart, section, directionFlags);
  }
  context->Attributes = block;
  return result;
}

// Whether a section of the range before `first` is driven in a direction the
// flags take: its run has drawn the outlines at steps already, for the walk
// along the whole path is the same for every run of one direction.
bool EarlierRunOfSameDirection(const DoFuncData* context, const PathSection* first, int32_t directionFlags) {
  bool seen = false;
  // The flags are compared with the sections before the given one alone: for directions 0, 1, 0
  // and flag 1, the third section finds the first and gets true, while the first section itself
  // gets false.
  for (const PathSection* s = RangeFirst(context); InRange(context, s); s = NextSection(s)) {
    if (s == first) return seen;
    if ((s->Direction == 0 && (directionFlags & 1)) || (s->Direction == 1 && (directionFlags & 2))) seen = true;
  }
  return false;  // `first` lies outside the range
}

// ---- Loci

// The trace of every distinct vertex of the calculation outlines (of every
// outline of a mirrored model) over the run, one open line each.
int32_t DrawLoci(DoFuncData* context, ShapeOutlines* model, PathSection* first, PathSection* after) {
  // A run whose first section has no start point yet has nothing to trace and counts as done.
  PathPoint* start = first ? first->StartPoint : nullptr;
  if (!start) return 1;
  const PathPoint* end = after ? after->StartPoint : nullptr;
  int32_t result = 1;
  for (auto* element = static_cast<ShapeElement*>(model->Elements.Head); element && result == 1;
       element = static_cast<ShapeElement*>(element->Header.Next)) {
    if (element->Header.StructID != kStructIdShapePolyLine) continue;
    if (!model->Mirrored && !element->CalcOnly) continue;
    const auto* polyline = static_cast<const ShapePolyLine*>(element);
    for (int32_t i = polyline->VertexCount - 1; i >= 0 && result == 1; --i) {
      // A vertex that repeats another one would trace the same line again; -1 marks a vertex that
      // stands for itself.
      if (VerticesOf(polyline)[i].SameAs != -1) continue;
      if (context->Abort) return 0;
      context->WorkLine.Empty();
      for (PathPoint* p = start; p; p = NextPoint(p)) {
        sPoint world{};
        if (CallService<slot::CalculateOutlineVertexPoint>(p, polyline, i, &world) == 1) context->WorkLine.Add(&world);
        // The test comes after the point was added, so the trace includes the start point of the
        // section behind the run and meets the next run there.
        if (p == end) break;
      }
      result = EmitWorkLine(context, 1, 0);
    }
  }
  return context->Abort ? 0 : result;
}

// ---- Outlines at steps

// One way through a stretch of the path's points with its own distance
// accumulator.
struct Walker {
  PathPoint* Next = nullptr;   // the point it draws at next; null once it has ended
  PathPoint* Stop = nullptr;   // the point it ends before (null: the path's end)
  PathPoint* Last = nullptr;   // the point it ends after (null: none)
  bool Forwards = true;
  double Accumulator = 0;

  // Returns the current point and moves on. Last is still handed out, whereas Stop is not. Stop is
  // tested after a move only, so a walker that begins on its Stop has to be ended by whoever sets
  // it up.
  PathPoint* Take() {
    PathPoint* point = Next;
    if (!point) return nullptr;
    if (point == Last) Next = nullptr;
    else Next = Forwards ? NextPoint(point) : PreviousPoint(point);
    if (Next == Stop) Next = nullptr;
    return point;
  }
};

// The remainder of the distance of `point` from the path's start after the
// last whole spacing.
double SpacingRemainder(const PathPoint* point, double spacing) {
  // At a distance of 250 with a spacing of 100 the remainder is 50. A missing point or a spacing
  // that is not positive gives 0, which avoids the division.
  if (!point || !(spacing > 0)) return 0;
  const double d = point->DistanceFromStartofPathInDU;
  return d - spacing * std::trunc(d / spacing);
}

int32_t WalkSteps(DoFuncData* context, ShapeOutlines* model, PathSection* first, int32_t directionFlags) {
  PathHeader* path = PathInHand(context);
  const double spacing = context->StepSpacing;
  Walker forwards, backwards;
  forwards.Forwards = true;
  backwards.Forwards = false;
  // In fast drawing the range starts at the remembered section.
  PathSection* remembered = path->HostData.FastDrawing ? RangeFirst(context) : nullptr;
  PathSection* next = remembered ? NextSection(remembered) : nullptr;
  // Two walkers leave the joint between the remembered section and the next: one covers the next
  // section up to and including the start of the one beyond, the other goes back and ends before
  // the remembered section's start.
  if (remembered && next && next->StartPoint) {
    PathPoint* start = next->StartPoint;
    const PathSection* beyond = NextSection(next);
    forwards.Next = NextPoint(start);
    forwards.Last = beyond ? beyond->StartPoint : nullptr;
    if (forwards.Next == nullptr || start == forwards.Last) forwards.Next = nullptr;
    backwards.Next = start;
    backwards.Stop = remembered->StartPoint;
    if (backwards.Next == backwards.Stop) backwards.Next = nullptr;
    // The starting values tie both walks to distances from the path's start, wherever the joint
    // lies. For a joint at 250 and a spacing of 100 the forward walk begins with 50 and is due at
    // 300; the backward walk begins with 99 - 50 = 49 and is due after another 51, at 199, one
    // hundredth of a spacing short of 200.
    forwards.Accumulator = SpacingRemainder(start, spacing);
    backwards.Accumulator = 0.99 * spacing - SpacingRemainder(start, spacing);
  } else if (remembered) {
    // The section after the remembered one does not exist or has no start point, so a single
    // forward walk from the remembered section to the path's end is enough.
    PathPoint* start = remembered->StartPoint;
    forwards.Next = start ? NextPoint(start) : nullptr;
    forwards.Accumulator = SpacingRemainder(start, spacing);
  } else {
    // Outside fast drawing every run of one direction walks the whole path
    // with the same result: the first run of the direction draws it.
    if (EarlierRunOfSameDirection(context, first, directionFlags)) return 1;
    // The walk runs from the path's end to its start over sections of both directions, and
    // ShapeAtStep filters them by the direction flags. A path without points gives a null start,
    // and the loop below does not run.
    PathPoint* start = LastPoint(path);
    backwards.Next = start;
    backwards.Accumulator = 0.99 * spacing - SpacingRemainder(start, spacing);
  }
  int32_t result = 1;
  // The walkers take turns, one point each, and either may end before the other. A result other
  // than 1 from one of them stops both.
  while (result == 1 && (forwards.Next || backwards.Next)) {
    if (PathPoint* point = forwards.Take())
      result = Draw(context, model, point, directionFlags, &forwards.Accumulator, true);
    if (result != 1) break;
    if (PathPoint* point = backwards.Take())
      result = Draw(context, model, point, directionFlags, &backwards.Accumulator);
  }
  return result;
}

// ---- Discrete placements

// The scratch point put at `at`, standing for `section`: the section and its
// drive model, the reference locations and every unit's position at `at`,
// the headings as they were.
PathPoint* ScratchAt(PathHeader* path, PathSection* section, const sPoint& at) {
  PathPoint* scratch = ScratchPointOf(path);
  if (!scratch) return nullptr;
  scratch->Section = section;
  // The section must not be null. Both reference locations get the same position, so it makes no
  // difference which direction is read later.
  scratch->Model = section->Model;
  scratch->Location[0] = at;
  scratch->Location[1] = at;
  UnitLocation* units = UnitLocationsOf(scratch);
  for (int32_t i = 0, n = ScratchLocations(path, scratch); i < n; ++i) units[i].Point = at;
  return scratch;
}

bool StartsLaterModel(const PathHeader* path, const PathSection* section) {
  // Models A, B, B, A give true for the second section alone: the third has no change, and a
  // return to the path's first model does not count. A true answer also guarantees a previous
  // section, which callers rely on.
  const PathSection* before = PreviousSection(section);
  return before && section->Model != FirstModel(path) && section->Model != before->Model;
}

bool EndsDrivenSections(const PathSection* section) {
  return (section->StatusFlags & kSectionFresh) || section->Command == kCommandNone;
}

}  // namespace

int32_t PlaceReportOutlines(DoFuncData* context, ShapeOutlines* model) {
  if (!context) return -1;
  if (context->Abort) return 0;
  PathHeader* path = PathInHand(context);
  const int32_t kind = KindInHand(context);
  // The steering graph has its own drawer and leaves before the attributes are tested, so it does
  // not need an attribute block.
  if (kind == kSubReportSteeringGraph) return DrawSteeringGraph(context, path);
  ReportAttribDetails* block = context->Attributes;
  if (!block) return -1;
  if (!path) return 1;
  // Without a model there is still work to do for a path line, an errored item, a context without
  // a sub report, and the two kinds that draw for themselves.
  if (!model && !context->PathLine && !context->ErroredItem && context->SubReport &&
      kind != kSubReportServiceReport && kind != kSubReportSightLines)
    return 1;

  if (kind == kSubReportProfile) {
    // The profile stands at its own place in the drawing, once.
    UseAttributes(context, block, 0);
    PathPoint* at = context->ForceSubReport
                        ? FirstPoint(path)
                        : PoseProfile(path, static_cast<const SubReport_Profile*>(context->SubReport));
    if (!at) return 1;
    // Flags 3 let the pose pass whichever way its section is driven, and without an accumulator
    // the step spacing does not apply.
    return Draw(context, model, at, 3);
  }

  int32_t result = 1;
  if (context->PlacementFlags & kDiscretePlacements) {
    UseAttributes(context, block, 0);
    result = PlaceDiscreteOutlines(context, model, 1);
    // An errored item is drawn completely in the first pass, whatever the direction flags, so a
    // second pass would draw it twice.
    if (result == 1 && !context->ErroredItem) {
      UseAttributes(context, block, 1);
      result = PlaceDiscreteOutlines(context, model, 2);
    }
    context->Attributes = block;
    return result;
  }

  // Without sections there are no runs to bring out the path line, so it is drawn here from the
  // path's first point alone.
  if (!RangeFirst(context) && context->PathLine) {
    UseAttributes(context, block, 0);
    result = DrawPathLine(context, nullptr, nullptr);
  }
  if (result == 1 && context->HasForwardSections) {
    UseAttributes(context, block, 0);
    result = PlaceRuns(context, model, 0, 1);
  }
  if (result == 1 && context->HasReverseSections) {
    UseAttributes(context, block, 1);
    result = PlaceRuns(context, model, 1, 2);
  }
  context->Attributes = block;
  return result;
}

int32_t PlaceOutlinesOnSpan(DoFuncData* context, ShapeOutlines* model, PathSection* first, PathSection* after,
                            int32_t directionFlags) {
  if (!context) return -1;
  if (context->Abort) return 0;
  PathHeader* path = PathInHand(context);
  if (!path) return 1;
  const int32_t kind = KindInHand(context);
  if (kind == kSubReportSightLines) return DrawSightLines(context, context->SubReport, first, after, nullptr);
  // This pass replaces the path line, loci and stepped outlines below.
  if (context->EnvelopePass) {
    // The envelope pass draws the envelope alone; the engine switches the
    // context to the block of each output it draws.
    ReportAttribDetails* block = context->Attributes;
    EntityAttribDetails* current = context->CurrentAttributes;
    const int32_t result = CalcEnvelope(context, model, first, after);
    context->Attributes = block;
    context->CurrentAttributes = current;
    return result;
  }
  int32_t result = 1;
  if (context->PathLine) result = DrawPathLine(context, first, after);
  const bool service = kind == kSubReportServiceReport;
  // The order is path line, loci, then stepped outlines, each one on condition that the step
  // before returned 1. A mirrored model gets its loci but no stepped outlines. A service report
  // needs no model, since ShapeAtStep hands its points to the report's own drawer.
  if (result == 1 && !service && model && (model->Mirrored || model->HasCalcOnlyElements))
    result = DrawLoci(context, model, first, after);
  if (result == 1 && (service || (model && model->HasDrawnElements && !model->Mirrored)))
    result = WalkSteps(context, model, first, directionFlags);
  return result;
}

int32_t PlaceDiscreteOutlines(DoFuncData* context, ShapeOutlines* model, int32_t directionFlags) {
  if (!context) return -1;
  if (context->Abort) return 0;
  if (context->ErroredItem) return DrawErroredPathLine(context, context->FirstSection, context->EndSection);
  PathHeader* path = PathInHand(context);
  if (!path) return 1;
  const int32_t flags = context->PlacementFlags;
  int32_t result = 1;
  // Passes over null points, such as a section without a start or a scratch point that could not
  // be made, and does nothing more once a drawing returned something other than 1. The direction
  // flags are tested further down in ShapeAtStep, so each of the two passes draws its own
  // direction.
  auto draw = [&](PathPoint* point) {
    if (result == 1 && point) result = Draw(context, model, point, directionFlags);
    return result == 1;
  };

  // The ends of the path.
  PathPoint* drewLast = nullptr;
  // The last point counts when the range is open at its end. It is remembered so that a path of a
  // single point is not drawn twice when its first point is asked for as well.
  if ((flags & kAtLastPoint) && !context->EndSection && LastPoint(path)) {
    drewLast = LastPoint(path);
    draw(drewLast);
  }
  if (result == 1 && (flags & kAtFirstPoint) && !(drewLast && drewLast == FirstPoint(path))) {
    PathSection* first = context->FirstSection;
    draw(first && first->StartPoint ? first->StartPoint : FirstPoint(path));
  }

  // Where each section was asked to go.
  if (result == 1 && (flags & kAtSectionRequest)) {
    for (PathSection* s = RangeFirst(context); InRange(context, s) && result == 1; s = NextSection(s)) {
      if (EndsDrivenSections(s)) break;
      draw(ScratchAt(path, s, s->RequestedPoint));
    }
  }

  // Sections at which the drive changes.
  if (result == 1 && (flags & kAtModelChangeRequest)) {
    // The drive changes where the section before was asked to end, hence the previous section's
    // requested point together with this section's model. StartsLaterModel makes sure that the
    // previous section exists.
    for (PathSection* s = RangeFirst(context); InRange(context, s) && result == 1; s = NextSection(s))
      if (StartsLaterModel(path, s)) draw(ScratchAt(path, s, PreviousSection(s)->RequestedPoint));
  }
  if (result == 1 && (flags & kAtModelChangeStart)) {
    for (PathSection* s = RangeFirst(context); InRange(context, s) && result == 1; s = NextSection(s))
      if (StartsLaterModel(path, s)) draw(s->StartPoint);
  }
  if (result == 1 && (flags & kAtSectionStart)) {
    for (PathSection* s = RangeFirst(context); InRange(context, s) && result == 1; s = NextSection(s))
      draw(s->StartPoint);
  }
  // Skipped when section starts or requested points are drawn, since those already mark each
  // section.
  if (result == 1 && (flags & kAtDirectionChange) && !(flags & (kAtSectionStart | kAtSectionRequest))) {
    for (PathSection* s = RangeFirst(context); InRange(context, s) && result == 1; s = NextSection(s)) {
      const PathSection* before = PreviousSection(s);
      if (before && before->Direction != s->Direction) draw(s->StartPoint);
    }
  }

  // Listed distances from the start: several within one step draw at the
  // same point.
  PathSection* first = context->FirstSection;
  if (result == 1 && (flags & kAtOffsets) && context->DiscreteOffsets && first && first->StartPoint) {
    const double scale = PathScale(path);
    PathPoint* point = first->StartPoint;
    const PathSection* beyond = context->EndSection ? NextSection(context->EndSection) : nullptr;
    const PathPoint* stop = beyond ? beyond->StartPoint : nullptr;
    const SubReportDiscreteOffset* offset = context->DiscreteOffsets;
    auto next = [](const SubReportDiscreteOffset* o) {
      return static_cast<const SubReportDiscreteOffset*>(o->Header.Next);
    };
    while (offset && offset->DiscreteOffset * scale < point->DistanceFromStartofPathInDU) offset = next(offset);
    while (result == 1 && offset && point && point != stop) {
      // An entry is drawn at the first point at or beyond it: with points at 90 and 110, entries
      // of 100 and 105 both draw at 110, because the point stays where it is while the list moves
      // on.
      if (point->DistanceFromStartofPathInDU < offset->DiscreteOffset * scale) {
        point = NextPoint(point);
        continue;
      }
      draw(point);
      offset = next(offset);
    }
  }
  return context->Abort ? 0 : result;
}

int32_t DrawPathLine(DoFuncData* context, PathSection* first, PathSection* after) {
  if (!context) return -1;
  if (context->Abort) return 0;
  PathHeader* path = PathInHand(context);
  if (!path) return 1;
  const int32_t flags = context->Attributes ? context->Attributes->ReportFlags : 0;
  const int32_t direction = ReferenceDirection(first);
  PathPoint* start = first ? first->StartPoint : FirstPoint(path);
  int32_t result = 1;
  if ((flags & kPathLineAlways) || !(flags & kPathLineLabels)) {
    context->WorkLine.Empty();
    if (first) {
      const PathPoint* end = after ? after->StartPoint : nullptr;
      for (PathPoint* p = start; p; p = NextPoint(p)) {
        // The point is added before the end is tested, so the line reaches the start of the
        // following run and leaves no gap between the two.
        context->WorkLine.Add(&p->Location[direction]);
        if (p == end) break;
      }
    } else if (start) {
      context->WorkLine.Add(&start->Location[0]);
    }
    result = EmitWorkLine(context, 1, 0);
  }
  if (flags & kPathLineLabels) {
    if (!LastPoint(path)) {
      // The path has no last point to measure a line with, so the span's start point, if there is
      // one, gets a single number.
      if (first && first->StartPoint) DrawPathNumberLabel(context, first->StartPoint, direction);
    } else if (start) {
      auto inRange = [after](const PathPoint* p) { return p && (!after || p->Section != after); };
      double total = 0;
      for (const PathPoint* p = start; inRange(p); p = NextPoint(p)) total += p->StepLengthInDU;
      const double limit = kPathLabelSpacing * PathScale(path);
      // At scale 1 a line of 100,000,000 is labelled past 16,500,000, 49,500,000 and 82,500,000. A
      // line of 20,000,000 is shorter than the limit, so its spacing is 10,000,000 and it gets two
      // labels, past 5,000,000 and 15,000,000. A line of length 0 gets none, because the sum must
      // exceed the next position.
      const double spacing = limit > total ? total / 2.0 : limit;
      double sum = 0;
      double nextAt = spacing / 2.0;
      for (PathPoint* p = start; inRange(p); p = NextPoint(p)) {
        sum += p->StepLengthInDU;
        if (sum <= nextAt) continue;
        if (DrawPathNumberLabel(context, p, direction) != 1) break;
        nextAt += spacing;
      }
    }
  }
  return context->Abort ? 0 : result;
}

int32_t DrawErroredPathLine(DoFuncData* context, PathSection* first, PathSection* after) {
  if (!context) return -1;
  if (context->Abort) return 0;
  PathHeader* path = PathInHand(context);
  if (!path) return 1;
  const PathPoint* last = LastPoint(path);
  context->WorkLine.Empty();
  // Joins the place where the vehicle came to a stop with the points it was asked to reach. If the
  // second of three sections stopped halfway, the line runs from the path's last point to the
  // second section's request and on to the third's; the first section adds nothing.
  for (PathSection* s = first; s && s != after; s = NextSection(s)) {
    if (EndsDrivenSections(s)) break;
    const PathSection* next = NextSection(s);
    // The path's last point belongs to this section and the next one never started. The condition
    // below also takes a section that starts on the last point and so has no way of its own behind
    // it.
    const bool stoppedHere = last && last->Section == s && (!next || !next->StartPoint);
    if (stoppedHere || (last && s->StartPoint == last)) {
      context->WorkLine.Add(&last->Location[ReferenceDirection(s)]);
      context->WorkLine.Add(&s->RequestedPoint);
    } else if (!s->StartPoint) {
      context->WorkLine.Add(&s->RequestedPoint);
    }
  }
  if (!context->WorkLine.FirstVertex) return 1;
  const int32_t result = EmitWorkLine(context, 0, 0);
  return result;
}

int32_t EmitWorkLine(DoFuncData* context, int32_t pairFlag, int32_t closed) {
  // Lends the work line to EmitSingleLine as a left line without a partner. It is emptied
  // afterwards whatever the result, so the next user starts clean and nobody can read its points
  // after this call.
  context->LeftLine = &context->WorkLine;
  context->RightLine = nullptr;
  context->Closed = closed;
  const int32_t result = EmitSingleLine(context, pairFlag, nullptr, nullptr);
  context->LeftLine = nullptr;
  context->WorkLine.Empty();
  return result;
}
