// Building a vehicle outline model: elements, stretching, finishing.
#include "rpt/RPT_OutlineModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "dwg/DWG_Circles.h"

namespace {

// Handed with the line number to the allocations below.
constexpr char kSource[] = "..\\rpt\\RPT_OutlineModel";

// Points of a calc-only circle and the segments of a full flattened circle.
constexpr int32_t kCirclePoints = 65;
// Shorter arcs take their share of these segments, so flattened curves have the same angular
// fineness at any radius.
constexpr double kFullCircleSegments = 64.0;
// A multi-line label text is taken up to this many characters.
constexpr size_t kLabelTextChars = 4095;
// Half the length of a stretch line, times the drawing scale.
constexpr double kStretchLineHalfLength = 5e7;

// Takes final coordinates, already stretched and mirrored. They are those of the element's own
// frame: its Location is not added.
void Widen(ShapeOutlines* model, double x, double y) {
  model->MaxX = std::max(model->MaxX, x);
  model->MinX = std::min(model->MinX, x);
  model->MaxY = std::max(model->MaxY, y);
  model->MinY = std::min(model->MinY, y);
}

// Allocates an element with the common fields and appends it to the model.
template <typename T>
T* NewElement(ShapeOutlines* model, int16_t structId, int32_t size, int32_t unit, int32_t calcOnly,
              const sPolarPoint* location, int32_t attach, int32_t subIndex) {
  // The size comes from the caller because a polyline's vertices follow its record in the same
  // block.
  auto* element = static_cast<T*>(AllocateMemory(structId, size, kSource, __LINE__));
  if (!element) return nullptr;
  element->UnitIndex = unit;
  element->CalcOnly = calcOnly;
  if (location) element->Location = *location;
  element->Attach = attach;
  element->SubIndex = subIndex;
  // The element joins the model before its caller has filled in the geometry, so from here on it
  // belongs to the model's list.
  AddToLList(element, &model->Elements);
  return element;
}

// A ring of points of a circle, stored without further stretching.
int32_t AddCirclePoints(ShapeOutlines* model, int32_t unit, int32_t calcOnly, const sPolarPoint* location,
                        int32_t subIndex, const sPoint& centre, double radius, double start, double sweep,
                        int32_t segments) {
  ShapePolyLine* polyline = nullptr;
  // One vertex more than segments: the points include both ends, and a full ring returns to its
  // start.
  if (AddShapePolyLine(model, unit, calcOnly, location, kAttachHeading, subIndex, segments + 1, &polyline) != 1)
    return -1;
  ReportVertexPoint* vertices = VerticesOf(polyline);
  for (int32_t k = 0; k <= segments; ++k) {
    const double a = start + k * sweep / segments;
    // The centre passed in is already stretched, so the points go to StoreOutlineVertex;
    // AddOutlineVertex would shift them a second time.
    StoreOutlineVertex(model, centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), 0.0,
                       &vertices[k].Offset);
  }
  return 1;
}

// Applies the cutlines and base height but not the mirroring, which is left to the storing step.
sPoint Stretched(const ShapeOutlines* model, double x, double y) {
  return sPoint{StretchOutlineX(model, x), StretchOutlineY(model, y), 0.0};
}

// The control characters at both ends of a label line go first (a carriage
// return before the line feed among them), then the blanks around what is
// left; anything inside stays.
constexpr char16_t kFirstKeptCode = 20;

// Codes below 20 go from both ends before the blanks do: a tab, a blank, "Axle 1", a blank and a
// carriage return give "Axle 1". A control character that only comes to the end once the blanks
// are gone stays.
std::u16string StrippedLine(std::u16string_view line) {
  size_t first = 0;
  size_t last = line.size();
  while (first < last && line[first] < kFirstKeptCode) ++first;
  while (last > first && line[last - 1] < kFirstKeptCode) --last;
  while (first < last && line[first] == u' ') ++first;
  while (last > first && line[last - 1] == u' ') --last;
  return std::u16string(line.substr(first, last - first));
}

// Cuts the text to leave room for the terminator, which is written in any case; the target must
// hold kLabelChars characters.
void CopyLabelText(char16_t* to, const std::u16string& text) {
  const size_t count = std::min(text.size(), static_cast<size_t>(kLabelChars - 1));
  std::copy_n(text.data(), count, to);
  to[count] = u'\0';
}

size_t LabelLength(const char16_t* text) { return std::u16string_view(text).size(); }

}  // namespace

// The mirroring is applied while points are stored, so it has to be known before the first element
// is added. Null when the allocation fails.
ShapeOutlines* NewShapeOutlines(int32_t libraryStamp, int32_t mirrored) {
  auto* model = AllocateRecord<ShapeOutlines>(kStructIdShapeOutlines, kSource, __LINE__);
  if (!model) return nullptr;
  model->LibraryStamp = libraryStamp;
  model->Mirrored = mirrored;
  return model;
}

// Every cut is tested against the original x and the shifts add up, so the order of the cuts does
// not matter. With rear cuts at 1000 and 3000 shifting by 200 and 300, x = 2000 becomes 2200 and
// 3500 becomes 4000. A Kind of 0 ends the table.
double StretchOutlineX(const ShapeOutlines* model, double x) {
  double r = x;
  for (const OutlineCutline& cut : model->LengthCutlines) {
    if (cut.Kind == 0) break;
    if (cut.Kind == kCutlineFront) {
      // Front cuts push what lies at or before them to lower x; the other kinds push what lies at
      // or behind them to higher x.
      if (x <= cut.Position) r -= cut.Shift;
    } else if (x >= cut.Position) {
      r += cut.Shift;
    }
  }
  return r;
}

// Works as for x, with lower cuts moving points down and upper cuts moving them up, and the base
// height added last. With an upper cut at 1000 shifting by 150 and a base height of 400, y = 1200
// becomes 1750. Cut positions are therefore given without the base height.
double StretchOutlineY(const ShapeOutlines* model, double y) {
  double r = y;
  for (const OutlineCutline& cut : model->HeightCutlines) {
    if (cut.Kind == 0) break;
    if (cut.Kind == kCutlineLower && y <= cut.Position) r -= cut.Shift;
    if (cut.Kind == kCutlineUpper && y >= cut.Position) r += cut.Shift;
  }
  return r + model->BaseHeight;
}

// Shares the difference between target and drawn size equally among the cuts of one kind: 5000
// against 4400 over three cuts gives 200 each. It has to run before points are added, since they
// are stretched with the shifts as they stand at that moment.
int32_t DistributeCutlineShifts(ShapeOutlines* model) {
  if (!model) return -1;
  auto distribute = [](OutlineCutline* table, std::initializer_list<int32_t> kinds) {
    for (int32_t kind : kinds) {
      int32_t n = 0;
      // The division below is reached only for a row of this kind, which has been counted here, so
      // n is at least 1 there.
      for (int32_t i = 0; i < kCutlineSlots && table[i].Kind != 0; ++i) n += table[i].Kind == kind;
      for (int32_t i = 0; i < kCutlineSlots && table[i].Kind != 0; ++i)
        if (table[i].Kind == kind) table[i].Shift = (table[i].TargetSize - table[i].DrawnSize) / n;
    }
  };
  distribute(model->LengthCutlines, {kCutlineFront, kCutlineMiddle, kCutlineRear});
  distribute(model->HeightCutlines, {kCutlineUpper, kCutlineLower});
  return 1;
}

// For points that are already stretched. Mirroring comes before widening, so the extents describe
// the outline as it is stored.
int32_t StoreOutlineVertex(ShapeOutlines* model, double x, double y, double z, sPolarPoint* target) {
  if (!model || !target) return -1;
  if (model->Mirrored) y = -y;
  Widen(model, x, y);
  XYZToPolar(x, y, z, target);
  return 1;
}

// The stretch has to come before the mirroring in StoreOutlineVertex, because the cutlines are
// given in unmirrored coordinates.
int32_t AddOutlineVertex(ShapeOutlines* model, double x, double y, double z, sPolarPoint* target) {
  if (!model) return -1;
  return StoreOutlineVertex(model, StretchOutlineX(model, x), StretchOutlineY(model, y), z, target);
}

// Appends a polyline whose vertices the caller fills in afterwards through VerticesOf. The output
// pointer is cleared first, so it is null after a failure.
int32_t AddShapePolyLine(ShapeOutlines* model, int32_t unit, int32_t calcOnly, const sPolarPoint* location,
                         int32_t attach, int32_t subIndex, int32_t vertexCount, ShapePolyLine** polyline) {
  if (polyline) *polyline = nullptr;
  if (!model) return -1;
  const int32_t count = std::max(vertexCount, 1);
  // Record and vertices share one allocation; the count is raised to at least 1 above, so there is
  // always a first vertex.
  const auto size = static_cast<int32_t>(sizeof(ShapePolyLine) + sizeof(ReportVertexPoint) * count);
  auto* made = NewElement<ShapePolyLine>(model, kStructIdShapePolyLine, size, unit, calcOnly, location, attach,
                                         subIndex);
  if (!made) return -1;
  made->VertexCount = count;
  // Each vertex belongs to the polyline's frame and repeats no other until
  // the finishing pass finds out.
  ReportVertexPoint* vertices = VerticesOf(made);
  for (int32_t i = 0; i < count; ++i) {
    vertices[i].SameAs = -1;
    vertices[i].UnitFrame = unit;
  }
  if (polyline) *polyline = made;
  return 1;
}

// Only the centre is stretched; the radius stays, so the circle stays round. A drawn circle
// becomes one circle element, a calc-only one a ring of points.
int32_t AddShapeCircle(ShapeOutlines* model, int32_t unit, int32_t calcOnly, const sPolarPoint* location,
                       int32_t attach, int32_t subIndex, const sPoint* centre, double radius) {
  if (!model || !centre) return -1;
  const sPoint c = Stretched(model, centre->x, centre->y);
  if (calcOnly)
    return AddCirclePoints(model, unit, calcOnly, location, subIndex, c, radius, kPi, kTwoPi, kCirclePoints - 1);
  auto* circle = NewElement<ShapeCircle>(model, kStructIdShapeCircle, sizeof(ShapeCircle), unit, calcOnly,
                                         location, attach, subIndex);
  if (!circle) return -1;
  // The circle's centre does not pass through StoreOutlineVertex, so it is mirrored here. The two
  // opposite corners of its bounding square then widen the extents.
  const double y = model->Mirrored ? -c.y : c.y;
  Widen(model, c.x - radius, y - radius);
  Widen(model, c.x + radius, y + radius);
  XYZToPolar(c.x, y, 0.0, &circle->Centre);
  circle->Radius = radius;
  return 1;
}

int32_t AddShapeArc(ShapeOutlines* model, int32_t unit, int32_t calcOnly, const sPolarPoint* location,
                    int32_t attach, const sPoint* centre, double radius, double startAngle, double endAngle) {
  if (!model || !centre) return -1;
  // Equal angles mean an empty arc here, not a full circle; nothing is added and the result is 1.
  if (startAngle == endAngle) return 1;
  // The arc through its three stretched points.
  const double sweep = ClockWiseAngleBetween(startAngle, endAngle);
  // Gives the stretched place of the point at an angle of the original circle.
  auto on = [&](double angle) {
    return Stretched(model, centre->x + radius * std::cos(angle), centre->y + radius * std::sin(angle));
  };
  sPoint start = on(startAngle);
  // The middle point lies half the sweep from the start, so it tells this arc from the other one
  // between the same two ends.
  sPoint middle = on(startAngle + sweep / 2.0);
  sPoint end = on(endAngle);
  sPoint c;
  double r;
  // Cutlines can move the three points by different amounts, so a new centre and radius are worked
  // out through them.
  if (!CircleThrough3Points(&start, &middle, &end, &c, &r)) {
    // A stretch that flattened the arc: keep its circle where the stretch
    // moved its centre.
    c = Stretched(model, centre->x, centre->y);
    r = radius;
  }
  // The angles are measured again around the centre now in use, as the stretch may have moved both
  // it and the end points.
  double from = CalcAngle(&c, &start);
  double to = CalcAngle(&c, &end);

  // This branch has to come before the mirroring below: AddCirclePoints stores through
  // StoreOutlineVertex, which mirrors each point itself.
  if (calcOnly) {
    const double s = ClockWiseAngleBetween(from, to);
    // The added 1 gives even a tiny arc a segment. A third of a turn gives 21.33, cut to 21, so 22
    // segments.
    const auto segments = 1 + static_cast<int32_t>(std::trunc(kFullCircleSegments * s / kTwoPi));
    return AddCirclePoints(model, unit, calcOnly, location, -1, c, r, from, s, segments);
  }

  auto* arc = NewElement<ShapeArc>(model, kStructIdShapeArc, sizeof(ShapeArc), unit, calcOnly, location, attach, -1);
  if (!arc) return -1;
  if (model->Mirrored) {
    // Mirroring turns the arc's sense: the mirrored end is the new start.
    c.y = -c.y;
    // An arc from 30 to 90 degrees becomes one from -90 to -30, before modAngle. The new start is
    // held in a variable of its own because the new end still needs the old start.
    const double mirroredFrom = modAngle(-to);
    to = modAngle(-from);
    from = mirroredFrom;
  }
  const double s = ClockWiseAngleBetween(from, to);
  XYZToPolar(c.x, c.y, 0.0, &arc->Centre);
  arc->Radius = r;
  arc->StartAngle = from;
  arc->EndAngle = to;
  // The points are in their final place already.
  const int32_t mirrored = model->Mirrored;
  // StoreOutlineVertex would turn y over again, so the flag is off for the three calls and put
  // back after them. A return added in between would leave the model unmirrored.
  model->Mirrored = 0;
  const double angles[3] = {from, from + s / 2.0, to};
  for (int32_t i = 0; i < 3; ++i)
    StoreOutlineVertex(model, c.x + r * std::cos(angles[i]), c.y + r * std::sin(angles[i]), 0.0, &arc->ArcPoints[i]);
  model->Mirrored = mirrored;
  return 1;
}

// Builds a closed fan from the first corner beside the apex, along the far arc, to the second
// corner and back to the first. The far arc is flattened, for drawn and calc-only requests alike.
int32_t AddShapeWedge(ShapeOutlines* model, int32_t unit, int32_t calcOnly, const sPolarPoint* location,
                      const sPoint* apex, double width, double direction, double opening, double length) {
  if (!model || !apex) return -1;
  const sPoint a = Stretched(model, apex->x, apex->y);
  const double halfWidth = width / 2.0;
  const double half = opening / 2.0;
  // A wide fan opens from a virtual centre behind the apex, as far behind as
  // the sides need to pass the apex's two corners; no opening, no such centre.
  const double back = width != 0.0 && std::tan(half) != 0.0 ? halfWidth / std::tan(half) : 0.0;
  sPoint centre;
  VectorEnd(&a, -back, direction, &centre);
  // The reach is measured from the virtual centre, so the fan still ends the given length ahead of
  // the apex. A width of 200 and an opening of 90 degrees put the centre 100 behind; a length of
  // 1000 then gives a reach of 1100.
  const double reach = length + back;
  const double sweep = ClockWiseAngleBetween(direction - half, direction + half);
  const auto n = static_cast<int32_t>(std::trunc(kFullCircleSegments * sweep / kTwoPi));

  ShapePolyLine* polyline = nullptr;
  // The arc takes n + 2 points, the two corners and the repeated first corner 3 more. An opening
  // of 120 degrees gives n = 21 and 26 vertices.
  if (AddShapePolyLine(model, unit, calcOnly, location, kAttachHeading, -1, n + 5, &polyline) != 1) return -1;
  polyline->Closed = 1;
  ReportVertexPoint* vertices = VerticesOf(polyline);
  int32_t k = 0;
  // Each call fills the next vertex, so the number of calls must match the count allocated above.
  // The points derive from the stretched apex and are not stretched again.
  auto store = [&](const sPoint& p) { StoreOutlineVertex(model, p.x, p.y, 0.0, &vertices[k++].Offset); };
  sPoint p;
  // This corner lies on the side where the arc starts, at direction minus half the opening;
  // beginning at the other one would make the outline cross itself.
  VectorEnd(&a, halfWidth, direction - kHalfPi, &p);
  const sPoint first = p;
  store(p);
  // Dividing by n + 1 puts the first and last of the n + 2 points exactly on the two sides of the
  // fan.
  for (int32_t i = 0; i <= n + 1; ++i) {
    VectorEnd(&centre, reach, direction - half + i * sweep / (n + 1), &p);
    store(p);
  }
  VectorEnd(&a, halfWidth, direction + kHalfPi, &p);
  store(p);
  store(first);
  return 1;
}

// Adds one label element per line of text. Calc-only requests, a height of 0 and an empty text add
// nothing and return 1. The model's mirroring is not applied to labels, so a caller who wants the
// text to follow a mirrored outline passes y with its sign turned.
int32_t AddShapeLabel(ShapeOutlines* model, int32_t unit, int32_t calcOnly, const sPolarPoint* location,
                      int32_t attach, int32_t centred, double x, double y, double rotation, double width,
                      double height, int32_t labelFlags, const char16_t* text) {
  if (!model) return -1;
  if (calcOnly || height == 0.0 || !text || !text[0]) return 1;
  std::u16string_view whole(text);
  std::vector<std::u16string> lines;
  // A single line is taken as it is, blanks included; only the lines of a multi-line text are
  // stripped.
  if (whole.find(u'\n') == std::u16string_view::npos) {
    lines.emplace_back(whole);
  } else {
    whole = whole.substr(0, std::min(whole.size(), kLabelTextChars));
    size_t from = 0;
    for (;;) {
      const size_t feed = whole.find(u'\n', from);
      // Without a further line feed the count stays npos, which takes the rest of the text;
      // subtracting from it would only be confusing arithmetic.
      lines.push_back(StrippedLine(whole.substr(from, feed == std::u16string_view::npos ? feed : feed - from)));
      if (feed == std::u16string_view::npos) break;
      from = feed + 1;
    }
  }
  // The index of the last line, not the number of lines.
  const auto n = static_cast<int32_t>(lines.size()) - 1;
  const double h = std::fabs(height);
  for (int32_t j = 0; j <= n; ++j) {
    auto* label = NewElement<ShapeLabel>(model, kStructIdShapeLabel, sizeof(ShapeLabel), unit, calcOnly, location,
                                         attach, -1);
    if (!label) return -1;
    label->LabelFlags = labelFlags;
    // Turned upside down, the lines keep their order on the page.
    CopyLabelText(label->Text, lines[j]);
    CopyLabelText(label->FlippedText, lines[n - j]);
    double lineX = StretchOutlineX(model, x);
    // Lines are 1.5 heights apart and centred on y before stretching: three lines of height 100
    // around 0 lie at -150, 0 and 150. A negative height reverses their direction.
    const double lineY = StretchOutlineY(model, y - n * 1.5 * height / 2.0 + j * 1.5 * height);
    double lineWidth = width;
    // A width of 0 asks for an estimate of 0.56 heights per character: 10 characters at height 100
    // give 560. The longer of the two texts counts, so that either fits the box.
    if (lineWidth == 0.0)
      lineWidth = 0.56 * height * static_cast<double>(std::max(LabelLength(label->Text), LabelLength(label->FlippedText)));
    if (centred) lineX -= lineWidth / 2.0;
    // The box is a full text height high but sits off centre: for a height of 100 it reaches 45
    // below the line and 55 above, for -100 it reaches 55 below and 45 above.
    const double below = (height > 0.0 ? 0.9 : 1.1) * h / 2.0;
    const double above = (height > 0.0 ? 1.1 : 0.9) * h / 2.0;
    const sPoint low{lineX, lineY - below, 0.0};
    const sPoint high{lineX + lineWidth, lineY + above, 0.0};
    PointToPolar(&low, &label->CornerLow);
    PointToPolar(&high, &label->CornerHigh);
    Widen(model, low.x, low.y);
    Widen(model, high.x, high.y);
    label->Rotation = rotation;
    // The sign of the height has done its work in the line order and the box; the label keeps the
    // absolute value.
    label->Height = h;
    label->Width = lineWidth;
  }
  return 1;
}

namespace {

// Stretch lines are mirrored with the drawing but, reaching far beyond it,
// leave its extents alone.
int32_t AddStretchLine(ShapeOutlines* model, int32_t unit, const sPolarPoint* location, int32_t lineKind,
                       const sPoint& start, const sPoint& end) {
  auto* line = NewElement<ShapeStretchLine>(model, kStructIdShapeStretchLine, sizeof(ShapeStretchLine), unit, 0,
                                            location, kAttachHeading, -1);
  if (!line) return -1;
  line->LineKind = lineKind;
  // The ends are converted directly, since StoreOutlineVertex would widen the extents to the full
  // reach of the line.
  const double sign = model->Mirrored ? -1.0 : 1.0;
  XYZToPolar(start.x, sign * start.y, 0.0, &line->Start);
  XYZToPolar(end.x, sign * end.y, 0.0, &line->End);
  return 1;
}

}  // namespace

// Takes the unstretched x, so the shifts must be distributed before the line is added. With a
// scale of 1 it runs from y = 5e7 to -5e7. A calc-only request adds nothing.
int32_t AddStretchLineAcross(ShapeOutlines* model, int32_t unit, int32_t calcOnly, const sPolarPoint* location,
                             double x, double scale, int32_t lineKind) {
  if (!model) return -1;
  if (calcOnly) return 1;
  const double at = StretchOutlineX(model, x);
  const double reach = scale * kStretchLineHalfLength;
  return AddStretchLine(model, unit, location, lineKind, {at, reach, 0.0}, {at, -reach, 0.0});
}

int32_t AddStretchLineAlong(ShapeOutlines* model, int32_t unit, int32_t calcOnly, const sPolarPoint* location,
                            double y, double scale, int32_t lineKind) {
  if (!model) return -1;
  if (calcOnly) return 1;
  // The base height is part of this result, so the line lies level with vertices added at the same
  // y.
  const double at = StretchOutlineY(model, y);
  const double reach = scale * kStretchLineHalfLength;
  return AddStretchLine(model, unit, location, lineKind, {reach, at, 0.0}, {-reach, at, 0.0});
}

namespace {

// The four stored doubles of a vertex, compared as numbers (so -0 equals 0
// and a point that is not a number equals nothing).
struct VertexKey {
  double v[4];
  bool operator==(const VertexKey& o) const {
    return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2] && v[3] == o.v[3];
  }
};
// Keys that compare equal must have the same hash, or the table would miss a repeat; that is why
// both zeros are brought to one bit pattern.
struct VertexKeyHash {
  size_t operator()(const VertexKey& k) const {
    size_t h = 1469598103934665603ull;
    for (double d : k.v) {
      const double n = d == 0 ? 0.0 : d;  // one hash for both zeros
      uint64_t bits;
      std::memcpy(&bits, &n, sizeof bits);
      h = (h ^ bits) * 1099511628211ull;
      // Folds the high bits into the low ones, so that they too influence the bucket.
      h ^= h >> 29;
    }
    return h;
  }
};

// All four stored values take part and there is no tolerance: points that differ in the last bit
// remain separate vertices.
VertexKey KeyOf(const sPolarPoint& p) { return VertexKey{{p.length, p.angle, p.reserved1, p.reserved2}}; }
bool IsNumber(const VertexKey& k) {
  return !std::isnan(k.v[0]) && !std::isnan(k.v[1]) && !std::isnan(k.v[2]) && !std::isnan(k.v[3]);
}

// Points each vertex that repeats an earlier one at the first such vertex;
// the number of repeats. Short polylines are compared directly, long ones
// through a table of the first index of every point.
int32_t MarkRepeatedVertices(ReportVertexPoint* vertices, int32_t count) {
  // Up to this count the pairwise search needs at most 496 comparisons, and no table has to be
  // allocated.
  constexpr int32_t kDirectLimit = 32;
  int32_t repeats = 0;
  if (count <= kDirectLimit) {
    for (int32_t i = 1; i < count; ++i) {
      const VertexKey a = KeyOf(vertices[i].Offset);
      // Searching from the start and stopping at the first match makes SameAs point at a vertex
      // that is not itself a repeat. Points A, B, A, A give -1, -1, 0, 0 and two repeats.
      for (int32_t j = 0; j < i; ++j) {
        if (a == KeyOf(vertices[j].Offset)) {
          vertices[i].SameAs = j;
          ++repeats;
          break;
        }
      }
    }
    return repeats;
  }
  std::unordered_map<VertexKey, int32_t, VertexKeyHash> first;
  first.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const VertexKey key = KeyOf(vertices[i].Offset);
    // A point that is not a number equals nothing, so it is left unmarked, just as in the direct
    // search.
    if (!IsNumber(key)) continue;
    // An existing entry is left as it is, so the table keeps the first index of each point.
    const auto [at, added] = first.try_emplace(key, i);
    if (!added) {
      vertices[i].SameAs = at->second;
      ++repeats;
    }
  }
  return repeats;
}

}  // namespace

// Can run again after more elements are added: the counts and vertex marks are worked out anew
// over the whole list, while the two element flags only gain bits.
int32_t FinishShapeOutlines(ShapeOutlines* model, ShapeOutlineExtents* extents) {
  if (!model) return -1;
  model->MaxPolyLineVertices = 0;
  model->UniqueVertexCount = 0;
  for (void* record = model->Elements.Head; record; record = HeaderOf(record)->Next) {
    auto* element = static_cast<ShapeElement*>(record);
    if (element->Header.StructID == kStructIdShapeStretchLine) continue;
    model->HasDrawnElements |= element->CalcOnly == 0 ? 1 : 0;
    model->HasCalcOnlyElements |= element->CalcOnly;
    if (element->Header.StructID != kStructIdShapePolyLine) continue;
    auto* polyline = static_cast<ShapePolyLine*>(element);
    const int32_t count = polyline->VertexCount;
    model->MaxPolyLineVertices = std::max(model->MaxPolyLineVertices, count);
    // All vertices are added first and the repeats taken off below: a square drawn with five
    // points, the last equal to the first, counts 4.
    model->UniqueVertexCount += count;
    ReportVertexPoint* vertices = VerticesOf(polyline);
    for (int32_t i = 0; i < count; ++i) {
      // Marks from an earlier pass are cleared, since MarkRepeatedVertices writes to repeats
      // alone.
      vertices[i].UnitFrame = polyline->UnitIndex;
      vertices[i].SameAs = -1;
    }
    // Repeated points are looked for in the vehicle's frames only.
    if (polyline->UnitIndex == kFramePathPoint) continue;
    const int32_t repeats = MarkRepeatedVertices(vertices, count);
    model->UniqueVertexCount -= repeats;
  }
  // The initialiser follows the field order of the structure: both y limits, then both x limits.
  if (extents) *extents = ShapeOutlineExtents{model->MaxY, model->MinY, model->MaxX, model->MinX};
  return 1;
}
