// Service reports: the selected attributes of every unit drawn as symbols at a path point.
#include "rpt/RPT_ServiceReport.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "DoFuncData.h"
#include "Paths.h"
#include "Reports.h"
#include "Slots.h"
#include "SpineVehicle.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Components.h"
#include "db/DB_Records.h"
#include "db/DB_Reference.h"
#include "lib_dwg.h"
#include "lib_geom.h"
#include "rpt/RPT_DrawContext.h"

namespace {

// Places service attributes as symbols with name labels at a path point. DrawServiceReport takes
// the attributes from a prepared match list or from the units' own records and hands them one by
// one to DrawObjectAttribData, which turns unit-frame coordinates into drawing coordinates, draws
// the symbol and then the label. Shapes leave through EmitContextPrimitive after fields of the
// shared DoFuncData are filled in, so one primitive must be finished before the next is set up.
// Labels see earlier ones through the TextBox records in TempRecords, so the drawing order affects
// leader lengths.
constexpr char kSource[] = "..\\rpt\\RPT_ServiceReport";

// Lengths are in library units and are scaled where they are used. A metre is 1000000 units (the
// 2.4 m by 9 m vehicle is drawn from 2400000 and 9000000), so the marker radius is 0.2 m and the
// text height 0.4 m.
constexpr double kMarkerRadius = 200000;
constexpr double kTextHeight = 400000;
constexpr double kFirstLeader = 500000;
constexpr double kLeaderGrowth = 450000;
constexpr double kLeaderLean = 72 * kPi / 180;
// A label name longer than this is cut; a unit with more labels than a
// leader can clear keeps the longest leader tried.
constexpr size_t kMostLabelChars = 255;
// After 1000 failed tries the leader stands at 500000 + 1000 * 450000 = 450500000 times the scale,
// and that length is kept.
constexpr int32_t kMostLeaderTries = 1000;

// A negative length steps backwards, which the callers use to reach the opposite edge; z is
// carried over unchanged.
sPoint Ahead(const sPoint& from, double length, double angle) {
  return {from.x + length * std::cos(angle), from.y + length * std::sin(angle), from.z};
}

// The context borrows the local line, so PolyLine is cleared before the line is dropped. Closed
// and PairPart go back to 0 so that a later primitive does not inherit them.
int32_t EmitPolyline(DoFuncData* context, std::initializer_list<sPoint> points, int32_t closed, int32_t pairPart = 0) {
  sPLine line;
  for (const sPoint& p : points) line.Add(&p);
  context->Closed = closed;
  context->OffsetMode = 0;
  context->OffsetDistance = 0;
  context->PairPart = pairPart;
  context->PolyLine = &line;
  context->PrimitiveKind = kPrimitivePolyline;
  const int32_t result = EmitContextPrimitive(context);
  context->PolyLine = nullptr;
  context->PairPart = 0;
  context->Closed = 0;
  line.Drop();
  return result;
}

int32_t EmitCircle(DoFuncData* context, const sPoint& centre, double radius) {
  context->CircleCentre = centre;
  context->CircleRadius = radius;
  context->PrimitiveKind = kPrimitiveCircle;
  return EmitContextPrimitive(context);
}

// A closed rectangle `width` wide across the direction and `length` long
// along it, from `from`.
void EmitRectangle(DoFuncData* context, const sPoint& from, double direction, double width, double length) {
  // Across points to the left when looking along the direction, so a is the left near corner and b
  // the right one. The closed flag stands in for repeating a.
  const double across = direction + kHalfPi;
  const sPoint a = Ahead(from, width / 2, across);
  const sPoint b = Ahead(from, -width / 2, across);
  EmitPolyline(context, {a, Ahead(a, length, direction), Ahead(b, length, direction), b}, 1);
}

// A line across the direction, `width` long, `at` along it from `from`.
void EmitCrossLine(DoFuncData* context, const sPoint& from, double direction, double width, double at) {
  const sPoint c = Ahead(from, at, direction);
  const double across = direction + kHalfPi;
  EmitPolyline(context, {Ahead(c, width / 2, across), Ahead(c, -width / 2, across)}, 0);
}

// The tick is as long as the radius, so it ends on the circle and shows the direction.
void MarkerWithTick(DoFuncData* context, double scale, const sPoint& position, double direction) {
  EmitCircle(context, position, kMarkerRadius * scale);
  EmitPolyline(context, {position, Ahead(position, kMarkerRadius * scale, direction)}, 0);
}

// Where a label of one unit would stand, in the unit's frame.
struct LabelBox {
  // Near and Far go by distance along the unit's x axis, Left is the side of larger y. The sides
  // are parallel to the unit's axes, which lets Overlaps compare plain ranges.
  sPoint NearLeft, NearRight, FarLeft, FarRight;
};

// The box starts half a text height past the leader's tip and is padded by 5% in height and 10% in
// width. With the anchor at 0, leader 500000, side 1 and h 400000, the start is x = 154508 +
// 200000 = 354508, y = 475528, and the long sides lie at y 685528 and 265528.
LabelBox PlaceBox(double ax, double ay, double leader, int32_t side, double h, double width) {
  const double lean = side < 0 ? -kLeaderLean : kLeaderLean;
  const sPoint d{ax + leader * std::cos(lean) + h / 2, ay + leader * std::sin(lean), 0};
  LabelBox box;
  box.NearLeft = {d.x, d.y + 1.05 * h / 2, 0};
  box.NearRight = {d.x, d.y - 1.05 * h / 2, 0};
  box.FarLeft = {d.x + 1.1 * width, box.NearLeft.y, 0};
  box.FarRight = {d.x + 1.1 * width, box.NearRight.y, 0};
  return box;
}

// Whether two ranges reach into each other (touching counts).
bool Reaches(double a0, double a1, double b0, double b1) {
  // The bounds of a range may come in either order; the y ranges passed in run from high to low.
  return std::max(a0, a1) >= std::min(b0, b1) && std::min(a0, a1) <= std::max(b0, b1);
}

// The new near edge reaches into the band between the old box's long sides,
// and the new left long edge into the band between its near and far edges.
bool Overlaps(const LabelBox& box, const TextBox& other) {
  // The corners are unit-frame coordinates, so the test means something only for boxes of one
  // unit; LeaderLength checks UnitIndex first.
  return Reaches(box.NearLeft.y, box.NearRight.y, other.NearLeft.y, other.NearRight.y) &&
         Reaches(box.NearLeft.x, box.FarLeft.x, other.NearLeft.x, other.FarLeft.x);
}

// The key is the attribute's address together with the unit, so one attribute shown on two units
// has two boxes. The list can hold other record kinds, hence the StructID check before the cast.
TextBox* FindTextBox(DoFuncData* context, const ObjectAttribData* attribute, int32_t unit) {
  for (void* r = context->TempRecords.Head; r; r = HeaderOf(r)->Next) {
    if (HeaderOf(r)->StructID != kStructIdTextBox) continue;
    auto* box = static_cast<TextBox*>(r);
    if (box->Attribute == attribute && box->UnitIndex == unit) return box;
  }
  return nullptr;
}

// The leader length of an attribute's label: its earlier one, else the
// first that clears the unit's other labels (kept for the drawing).
double LeaderLength(DoFuncData* context, const ObjectAttribData* attribute, int32_t unit, double scale, double ax,
                    double ay, int32_t side, double h, double width) {
  // Returning early also keeps a label drawn again from colliding with its own recorded box, which
  // would push its leader outwards.
  if (const TextBox* known = FindTextBox(context, attribute, unit)) return known->LeaderLength;
  double leader = kFirstLeader * scale;
  LabelBox box = PlaceBox(ax, ay, leader, side, h, width);
  // Each try checks the list from its head again, because a longer leader may run into a box that
  // a shorter one cleared. At scale 1 a step moves the label 450000 * sin 72° = 427975 sideways,
  // just over the 420000 box height, so one step clears a label placed from the same point.
  for (int32_t tries = 0; tries < kMostLeaderTries; ++tries) {
    bool clear = true;
    for (void* r = context->TempRecords.Head; r && clear; r = HeaderOf(r)->Next) {
      if (HeaderOf(r)->StructID != kStructIdTextBox) continue;
      const auto* other = static_cast<const TextBox*>(r);
      clear = other->UnitIndex != unit || !Overlaps(box, *other);
    }
    if (clear) break;
    leader += kLeaderGrowth * scale;
    box = PlaceBox(ax, ay, leader, side, h, width);
  }
  // If no record can be allocated the leader is still returned, but later labels will not avoid
  // this one.
  if (auto* record = AllocateRecord<TextBox>(kStructIdTextBox, kSource, __LINE__)) {
    record->UnitIndex = unit;
    record->Attribute = attribute;
    record->LeaderLength = leader;
    record->NearLeft = box.NearLeft;
    record->NearRight = box.NearRight;
    record->FarLeft = box.FarLeft;
    record->FarRight = box.FarRight;
    AddToLList(record, &context->TempRecords);
  }
  return leader;
}

std::u16string LabelOf(const ObjectAttribData& attribute) {
  std::u16string name = sCharString(attribute.Name);
  if (name.size() > kMostLabelChars) name.resize(kMostLabelChars);
  return name;
}

void DrawLabel(DoFuncData* context, int32_t unit, double scale, const sPoint& p, double heading,
               const ObjectAttribData& attribute, int32_t side) {
  const std::u16string name = LabelOf(attribute);
  // Without a name there is no leader and no TextBox either.
  if (name.empty()) return;
  const double h = kTextHeight * scale;
  // The width is an estimate of 0.3 text heights per character: 10 characters at height 400000
  // give 1200000.
  const double width = static_cast<double>(name.size()) * h * 0.3;
  // The anchor is passed without the heading because boxes are compared in the unit's frame.
  const double leader = LeaderLength(context, &attribute, unit, scale, attribute.x * scale, attribute.y * scale,
                                     side, h, width);
  // This must follow the same rule as PlaceBox, or the label would not stand where its recorded
  // box says. Side 0 leans the same way as the left side.
  const double lean = side < 0 ? -kLeaderLean : kLeaderLean;
  const sPoint bend = Ahead(p, leader, heading + lean);
  const sPoint end = Ahead(bend, h / 2, heading);
  EmitPolyline(context, {p, bend, end}, 0, 1);
  // The text box starts at the end of the leader; it is written from
  // whichever corner keeps it upright.
  const sPoint nearRight = Ahead(end, h / 2, heading - kHalfPi);
  // This is the corner diagonally opposite nearRight. The leader ends halfway up the text's near
  // edge.
  const sPoint farLeft = Ahead(Ahead(nearRight, h, heading + kHalfPi), width, heading);
  const double turned = modAngle(heading);
  // At 30 degrees the text is written as it stands from nearRight; at 120 degrees it is turned by
  // half a turn and starts at farLeft, covering the same box. Exactly 90 degrees counts as not
  // upright.
  const bool upright = std::fabs(turned) < kHalfPi;
  context->TextPosition = upright ? nearRight : farLeft;
  context->TextAlignPoint = upright ? farLeft : nearRight;
  context->TextAngle = upright ? turned : modAngle(turned + kPi);
  context->TextHeight = h;
  context->TextWidth = width;
  context->TextString = name.c_str();
  context->PrimitiveKind = kPrimitiveText;
  EmitContextPrimitive(context);
  // The pointer belongs to the local name, so it must not stay in the context after the return.
  context->TextString = nullptr;
}

}  // namespace

int32_t DrawServiceVehicleSymbol(DoFuncData* context, double scale, const sPoint& position, double direction,
                                 int32_t turned) {
  const double length = 9000000 * scale;
  // Starting at the far end and facing back covers the same rectangle; just the cross line moves,
  // from 1.5 m to 7.5 m from the position.
  const sPoint from = turned ? Ahead(position, length, direction) : position;
  const double along = turned ? direction + kPi : direction;
  EmitRectangle(context, from, along, 2400000 * scale, length);
  EmitCrossLine(context, from, along, 2400000 * scale, 1500000 * scale);
  return 1;
}

int32_t DrawBeltLoaderSymbol(DoFuncData* context, double scale, const sPoint& position, double direction,
                             int32_t side) {
  const double w = 1700000 * scale;
  const double radius = 50000 * scale;
  EmitRectangle(context, position, direction, w, 3000000 * scale);
  EmitCrossLine(context, position, direction, w, 1000000 * scale);
  sPoint f = Ahead(position, 3000000 * scale, direction);
  EmitCircle(context, f, radius);
  // The conveyor bends away from the aircraft's side.
  const double sense = side > 0 ? -1 : 1;
  const double five = 5 * kPi / 180;
  double angle = direction;
  // Each link turns 5 degrees and the section after it another 5, so with sense 1 the links lie at
  // 5 and 15 degrees and the sections at 10 and 20. f moves to the section's far end so that the
  // next one hangs on it.
  for (int32_t section = 0; section < 2; ++section) {
    const sPoint start = Ahead(f, 1500000 * scale, angle + sense * five);
    EmitPolyline(context, {f, start}, 0);
    angle += sense * 2 * five;
    EmitRectangle(context, start, angle, w, 2700000 * scale);
    f = Ahead(start, 2700000 * scale, angle);
    EmitPolyline(context, {start, f}, 0);
    EmitCircle(context, f, radius);
  }
  return 1;
}

int32_t DrawAttributeSymbol(DoFuncData* context, double scale, const sPoint& position, double direction,
                            int32_t side, int32_t symbol) {
  // The result is 1 in every case; an abort is read from the context by DrawObjectAttribData.
  if (!context) return 1;
  switch (symbol) {
    case kSymbolBeltLoader: return DrawBeltLoaderSymbol(context, scale, position, direction, side);
    case kSymbolServiceVehicleAlt:
    case kSymbolServiceVehicle: return DrawServiceVehicleSymbol(context, scale, position, direction, 0);
    case kSymbolServiceVehicleTurned: return DrawServiceVehicleSymbol(context, scale, position, direction, 1);
    case kSymbolNone: return 1;
    default: MarkerWithTick(context, scale, position, direction); return 1;
  }
}

int32_t DrawObjectAttribData(DoFuncData* context, int32_t unitIndex, double scale, const sPoint* unitLocation,
                             double unitHeading, const ObjectAttribData* attribute) {
  if (!context || !unitLocation || !attribute) return 1;
  if (context->Abort) return 0;
  const ObjectAttribType* type = FindObjectAttribType(attribute->ObjectAttribTypeID);
  const double x = attribute->x * scale;
  const double y = attribute->y * scale;
  // Adding the heading to the polar angle rotates the offset into the drawing: (3, 4) at heading
  // 90 degrees becomes (-4, 3).
  const sPoint p = Ahead(*unitLocation, std::hypot(x, y), modAngle(std::atan2(y, x) + unitHeading));
  const int32_t side = attribute->y > 0 ? 1 : (attribute->y < 0 ? -1 : 0);
  // Angle is in thousandths of a degree, so 90000 gives a quarter turn. The added half turn makes
  // angle 0 point to the front, against the unit's x axis.
  const double direction = modAngle(attribute->Angle * kPi / 180000 + unitHeading + kPi);
  // The attribute's own code wins over its type's default, and 0 means unset. kSymbolNone is not
  // 0, so it suppresses the symbol while the label is still drawn.
  const int32_t symbol = attribute->ObjectAttribSymbolID != 0 ? attribute->ObjectAttribSymbolID
                                                               : (type ? type->DefaultSymbol : 0);
  if (symbol != 0)
    DrawAttributeSymbol(context, scale, p, direction, side, symbol);
  else
    MarkerWithTick(context, scale, p, direction);
  if (type) DrawLabel(context, unitIndex, scale, p, unitHeading, *attribute, side);
  return context->Abort ? 0 : 1;
}

int32_t DrawServiceReport(DoFuncData* context, SubReport_Header* service, PathPoint* point) {
  if (!context || !service || !point) return 1;
  auto* path = static_cast<PathHeader*>(context->CoreObject);
  if (!path || !path->SpineVehicle) return 1;
  const double scale = PathScale(path);
  // The smaller count keeps the index into the point's unit locations within both the vehicle and
  // the point.
  const int32_t units = std::min(path->SpineVehicle->NumberOfSpines, PathPointUnitCount(point));
  const UnitLocation* at = UnitLocationsOf(point);
  const auto* sub = static_cast<const SubReport_ServiceReport*>(service);
  // A match list replaces the type selection altogether, so an empty one draws nothing.
  if (const auto* own = static_cast<const ServiceReportMatches*>(sub->MatchedAttribs)) {
    for (const ServiceReportMatch& match : own->Matches) {
      if (!match.Attribute || match.UnitIndex < 0 || match.UnitIndex >= units) continue;
      const UnitLocation& l = at[match.UnitIndex];
      if (DrawObjectAttribData(context, match.UnitIndex, scale, &l.Point, l.Angle, &match.Attribute->Data) != 1)
        return 0;
    }
    return 1;
  }
  LibraryFileDetails* library = path->VehicleData;
  if (!library) return 1;
  for (int32_t unit = units - 1; unit >= 0; --unit) {
    SpineUnit* spineUnit = &SpineUnitsOf(path->SpineVehicle)[unit];
    const auto* record = MappedRecordAs<const Unit>(library, GetSpineUnitsOMEntry(library, spineUnit), kStructIdUnit);
    if (!record) continue;
    const UnitLocation& l = at[unit];
    for (const void* r = record->Attributes.Head; r; r = HeaderOf(r)->Next) {
      const auto* attribute = static_cast<const ObjectAttrib*>(r);
      // With selection 12, types 12 and 1200 to 1299 pass.
      if (!ServiceAttributeSelected(sub->ObjectAttribTypeID, attribute->Data.ObjectAttribTypeID)) continue;
      if (DrawObjectAttribData(context, unit, scale, &l.Point, l.Angle, &attribute->Data) != 1) return 0;
    }
  }
  return 1;
}
