// Primitive builders of the outline placement.
#include "rpt/RPT_OutlinePlacement.h"

#include <cmath>
#include <vector>

#include "GlobalVariables.h"
#include "Paths.h"
#include "clay/CLAY_Utilities.h"
#include "rpt/RPT_DrawContext.h"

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
