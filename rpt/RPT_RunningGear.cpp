// A unit's running gear as outline elements: axle groups with their axles
// and wheels in every tyre style, steering marks, side-view wheels and
// couplings, hitch arrows, the driver and the chassis line; and the symbols
// they are drawn with.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Paths.h"
#include "Reports.h"
#include "db/DB_Components.h"
#include "db/DB_Library.h"
#include "db/DB_ObjectMap.h"
#include "rpt/RPT_GearValues.h"
#include "rpt/RPT_OutlineBuilder.h"
#include "rpt/RPT_OutlineModel.h"

namespace {

namespace k = outline_kind;

constexpr int32_t kNonSteeringBits = 0x2 | 0x8 | 0x10;  // all three: the axle does not steer
// Takes groups of kind -23 and -29 out of the tandem branch of AddAxleGroupOutline, so that their
// wheels follow the axle's own number unless the three bits above say that the axle does not
// steer.
constexpr int32_t kSelfSteering = 0x1;
constexpr int32_t kRaisedInSideView = 0x4;
// Ends the walk up the FromOMID links in HitchArrows even when entries of the map refer to one
// another in a ring.
constexpr int32_t kHitchWalkLimit = 20;

using Points = std::vector<sPoint>;

bool DoesNotSteer(const SpineAxle& a) { return (a.Flags & kNonSteeringBits) == kNonSteeringBits; }

// Both points are relative to (lx, ly), not to the unit's origin, so a caller that moves the
// location must not add it to the points as well.
int32_t Line(ShapeOutlines* model, int32_t unit, int32_t calcOnly, double lx, double ly, int32_t attach,
             const sPoint& p, const sPoint& q) {
  PolylineSpec spec;
  spec.Unit = unit;
  spec.LocationX = lx;
  spec.LocationY = ly;
  spec.Attach = attach;
  return AddPolylinePoints(model, calcOnly, spec, {p, q});
}

int32_t Symbol(ShapeOutlines* model, const SymbolPlace& at, std::initializer_list<sPoint> points) {
  PolylineSpec spec;
  spec.Unit = at.Unit;
  spec.LocationX = at.X;
  spec.LocationY = at.Y;
  spec.Attach = at.Attach;
  return AddPolylinePoints(model, at.CalcOnly, spec, points);
}

// One calc-only point of a tyre track.
void TrackPoint(const OutlineBuild& b, const AxleDrawing& a, const sPolarPoint& location, double x, double y) {
  ShapePolyLine* polyline = nullptr;
  // The heading attach is provisional: AddWheelOutline overwrites it through AttachFrom once the
  // points of the wheel are in. A polyline that cannot be added is skipped without telling the
  // caller.
  if (AddShapePolyLine(b.Model, a.Unit, 1, &location, kAttachHeading, -1, 1, &polyline) != 1 || !polyline) return;
  AddOutlineVertex(b.Model, x, y, 0, &VerticesOf(polyline)[0].Offset);
}

// Fixes the attach of the track points just added.
void AttachFrom(ShapeOutlines* model, void* before, int32_t attach) {
  // `before` is the tail of the list from before the additions; null means the list was empty, so
  // the walk starts at the head. This relies on new elements being appended at the tail.
  for (void* e = before ? HeaderOf(before)->Next : model->Elements.Head; e; e = HeaderOf(e)->Next)
    static_cast<ShapeElement*>(e)->Attach = attach;
}

SymbolPlace At(const OutlineBuild& b, int32_t unit, double x, double y, int32_t attach = kAttachHeading) {
  SymbolPlace at;
  at.Unit = unit;
  at.CalcOnly = b.CalcOnly;
  at.X = x;
  at.Y = y;
  at.Attach = attach;
  return at;
}

// Every axle of both groups, front first, numbered from 1.
template <typename Visit>
void ForEachAxle(const SpineUnit& u, Visit visit) {
  // The count runs on from the front group into the rear one: with two front axles the first rear
  // axle is number 3. Elements carry this number as their attach value, so GroupMarks and Chassis,
  // which work it out for themselves, must stay in step with it. The axle arrays are read from
  // entry 1.
  int32_t number = 0;
  for (bool front : {true, false})
    for (int32_t i = 1; i <= AxleCount(u, front); ++i) visit(front, i, ++number, AxlesOf(u, front)[i]);
}

// RequestKind, Wheels and AxleLine are left to the caller, since they decide what
// AddAxleGroupOutline draws. The axle is held as a pointer into the unit's array, so the result
// must not outlive that array.
AxleDrawing DrawingOf(const OutlineBuild& b, int32_t unit, bool front, int32_t number, const SpineAxle& axle) {
  const SpineUnit& u = b.Unit(unit);
  AxleDrawing a;
  a.Unit = unit;
  a.AxleNumber = number;
  a.Axle = &axle;
  a.GroupKind = GroupKind(u, front);
  a.WheelStyle = WheelStyleOf(u, front);
  a.GroupX = GroupX(u, front);
  a.SubaxleSpacing = front ? -axle.BogieAxleSpacing : axle.BogieAxleSpacing;
  // An equally spaced axle stands for its own set of sub-axles, placed about
  // the set's middle: half the set's span outwards from the axle (forwards
  // in the front group), moved by the set's offset.
  if (a.GroupKind == -30) {
    const int32_t subaxles = std::clamp(axle.TotalBogieAxles, 0, 64);
    // A rear axle at 5 with no pivot offset and three sub-axles 1.3 apart gives 5 + 2 * 1.3 / 2 =
    // 6.3; in the front group the negative spacing gives 3.7.
    a.GroupX = axle.Offset.x + axle.BogiePivotOffset + (subaxles - 1) * a.SubaxleSpacing / 2;
  }
  return a;
}

int32_t AxleGroups(const OutlineBuild& b, int32_t unit, int32_t kind) {
  const SpineUnit& u = b.Unit(unit);
  ForEachAxle(u, [&](bool front, int32_t, int32_t number, const SpineAxle& axle) {
    AxleDrawing a = DrawingOf(b, unit, front, number, axle);
    a.RequestKind = kind;
    a.Wheels = 1;
    AddAxleGroupOutline(b, a);
  });
  if (kind != k::kWheels) return 1;
  // Tyres of a bogie group joined into one outline per axle.
  for (bool front : {true, false}) {
    if (GroupKind(u, front) != -28) continue;
    const int32_t n = AxleCount(u, front);
    const SpineAxle* axles = AxlesOf(u, front);
    for (int32_t i = 1; i <= n; ++i) {
      const double D1 = axles[1].TyreDiameter, W1 = axles[1].TyreWidth;
      const double Dn = axles[n].TyreDiameter, Wn = axles[n].TyreWidth;
      const double Dc = axles[i].TyreDiameter, Wc = axles[i].TyreWidth;
      PolylineSpec spec;
      spec.Unit = unit;
      AddPolylinePoints(b.Model, b.CalcOnly, spec,
                        {{D1 / 2, W1 / 3, 0},
                         {D1 / 2, -W1 / 3, 0},
                         {D1 / 8, -W1 / 2, 0},
                         {-Dn / 8, -Wn / 2, 0},
                         {-Dn / 2, -Wn / 3, 0},
                         {-Dn / 2, Wn / 3, 0},
                         {-Dn / 8, Wn / 2, 0},
                         {Dc / 8, Wc / 2, 0},
                         {Dc / 2, Wc / 3, 0}});
    }
  }
  return 1;
}

int32_t SteeringMarks(const OutlineBuild& b, int32_t unit) {
  const SpineUnit& u = b.Unit(unit);
  const int32_t fronts = AxleCount(u, true);
  const int32_t rears = AxleCount(u, false);
  double L = 0;
  if (fronts > 0) L = std::max(L, u.FrontAxles[fronts].Track);
  if (rears > 0) L = std::max(L, u.RearAxles[rears].Track);
  // The marks are sized from L, the larger track of the last front and the last rear axle. A unit
  // without a track gets none, and neither does an arrangement whose lowest code bit is clear.
  if (L == 0 || !(b.Spine->ArrangementCode & 1)) return 1;
  Line(b.Model, unit, b.CalcOnly, 0, 0, kAttachCutIn, {0, L / 4, 0}, {0, -L / 4, 0});
  // With L = 2.8 the bar above runs from 0.7 to -0.7 and q is 0.2, which makes a bracket 0.2 deep
  // and 0.4 wide, left open on the side of the bar.
  const double q = L / 14;
  PolylineSpec bracket;
  bracket.Unit = unit;
  bracket.Attach = kAttachCutIn;
  AddPolylinePoints(b.Model, b.CalcOnly, bracket, {{0, q, 0}, {q, q, 0}, {q, -q, 0}, {0, -q, 0}});
  if (unit == b.Spine->SteeredSpineUnit) {
    const double x = SteeringReferenceX(u);
    // The pointer is placed at the steering reference point and runs forwards, towards -x, with
    // the steering attach. The cross bar through the same point takes the heading attach instead,
    // so the two must stay separate elements.
    Line(b.Model, unit, b.CalcOnly, x, 0, kAttachSteering, {0, 0, 0}, {-L / 4, 0, 0});
    Line(b.Model, unit, b.CalcOnly, 0, 0, kAttachHeading, {x, L / 4, 0}, {x, -L / 4, 0});
  }
  return 1;
}

int32_t SideRunningGear(const OutlineBuild& b, int32_t unit) {
  const SpineUnit& u = b.Unit(unit);
  int32_t index = 0;
  for (bool front : {true, false}) {
    const int32_t n = AxleCount(u, front);
    // The index counts through both groups from 0, but the wheel of a single-axle group is passed
    // -1. With one front and two rear axles the wheels get -1, 1 and 2: the front axle still uses
    // up index 0.
    for (int32_t i = 1; i <= n; ++i, ++index) {
      const SpineAxle& axle = AxlesOf(u, front)[i];
      AddSideWheel(b.Model, At(b, unit, 0, 0), axle.Offset.x, axle.TyreDiameter, axle.Flags, GroupKind(u, front),
                   n == 1 ? -1 : index);
    }
  }
  // Units behind the first get a front mark whether or not they have a front coupling. Front marks
  // are crossed circles and rear marks have a small inner circle, which tells the two apart where
  // they meet.
  if (unit > 0 || HasFrontCoupling(u)) AddCouplingMark(b.Model, At(b, unit, 0, 0), 0, u.FrontCouplingHeight, b.M / 6, 1);
  if (HasRearCoupling(u))
    AddCouplingMark(b.Model, At(b, unit, 0, 0), u.RearCouplingOffset, u.RearCouplingHeight, b.M / 6, 0);
  return 1;
}

int32_t HitchArrows(const OutlineBuild& b, int32_t unit) {
  SpineUnit& u = b.Unit(unit);
  ObjectMapEntry* unitEntry = GetSpineUnitsOMEntry(b.Library, &u);
  ObjectMapEntry* coupling =
      unitEntry ? GetNextOrderedChild(b.Library, unitEntry, 1, kStructIdCoupling, nullptr) : nullptr;
  // A unit without a map entry or a coupling child gets no arrows, but the driver below is still
  // added.
  if (coupling) {
    // The root of the coupling's chain of placements.
    const ObjectMapEntry* root = coupling;
    // The root is an entry that names itself as its parent. If the parent cannot be found or the
    // limit is reached, the last entry met serves as the root.
    for (int32_t step = 0; step < kHitchWalkLimit && root->FromOMID != root->General.ID; ++step) {
      const ObjectMapEntry* next = FindObjectMapStruct(b.Library, root->FromOMID);
      if (!next) break;
      root = next;
    }
    const Coupling* rootCoupling = root->ObjectStructID == kStructIdCoupling
                                       ? MappedRecordAs<const Coupling>(b.Library, root, kStructIdCoupling)
                                       : nullptr;
    const int32_t position = rootCoupling ? rootCoupling->Position : 0;
    const double size = b.M / 3;
    const int32_t last = b.UnitCount() - 1;
    // A neighbour with UnitOMID 0 decides where the arrows go, if the root coupling's position
    // agrees: -2 with such a unit ahead, -3 with one behind. Other positions, and a root that is
    // not a coupling (position 0), lead to the placement on the unit itself in the last branch.
    if (unit > 0 && b.Unit(unit - 1).UnitOMID == 0 && HasFrontCoupling(b.Unit(unit - 1)) && position == -2) {
      AddHitchArrows(b.Model, At(b, unit - 1, 0, 0), 0, size);
    } else if (unit < last && b.Unit(unit + 1).UnitOMID == 0 && HasRearCoupling(b.Unit(unit + 1)) &&
               position == -3) {
      // The first unit has no unit ahead to carry the arrows, so the path point's frame takes its
      // place. The x still comes from the following unit's rear coupling.
      AddHitchArrows(b.Model, At(b, unit > 0 ? unit - 1 : kFramePathPoint, 0, 0),
                     b.Unit(unit + 1).RearCouplingOffset, size);
    } else {
      sPoint placed{0, 0, 0};
      CalcOffsetFromSpineDatum(b.Library, u.UnitOMID, coupling, &placed, b.Scale, &u.OffsetAdjustment);
      AddHitchArrows(b.Model, At(b, unit, 0, 0), placed.x - coupling->DistanceX * b.Scale, size);
    }
  }
  if (unit == b.Spine->SteeredSpineUnit) AddDriverSymbol(b, unit);
  return 1;
}

void GroupMarks(const OutlineBuild& b, int32_t unit, bool front) {
  const SpineUnit& u = b.Unit(unit);
  const int32_t kind = GroupKind(u, front);
  const int32_t n = AxleCount(u, front);
  const SpineAxle* axles = AxlesOf(u, front);
  const double m = b.M / 10;
  const double gx = GroupX(u, front);
  const int32_t firstNumber = front ? 1 : AxleCount(u, true) + 1;
  if (kind == -30) {
    for (int32_t i = 1; i <= n; ++i) {
      const SpineAxle& a = axles[i];
      const double half = (a.TotalBogieAxles - 1) * a.BogieAxleSpacing / 2;
      // The diamond sits in the middle of the axle's own set of sub-axles. A rear axle at 5 with
      // pivot offset 0.2 and three sub-axles 1.3 apart has half = 1.3 and x = 6.5.
      const double x = a.Offset.x + a.BogiePivotOffset + (front ? -half : half);
      AddDiamond(b.Model, At(b, unit, x, 0), m);
      PolylineSpec spec;
      spec.Unit = unit;
      spec.LocationX = x;
      spec.Attach = firstNumber + i - 1;
      // Subtracting the pivot offset again brings the line's ends onto the outermost sub-axles: in
      // the example above 6.5 - 1.5 = 5.0 and 6.5 + 1.1 = 7.6.
      AddPolylinePoints(b.Model, b.CalcOnly, spec,
                        {{0, 0, 0}, {-half - a.BogiePivotOffset, 0, 0}, {half - a.BogiePivotOffset, 0, 0}});
    }
    return;
  }
  const bool diamond = kind == -26 || kind == -22 || kind == -32 || kind == -25;
  if (front && !diamond) return;
  if (diamond) AddDiamond(b.Model, At(b, unit, kind == -25 ? 0 : gx, 0), m);
  // The two ends follow different rules: a front group gets the line for two of the diamond kinds,
  // while a rear group gets it for every kind but -25, even without a diamond.
  const bool polyline = front ? (kind == -26 || kind == -22) : kind != -25;
  if (polyline && n > 0) {
    PolylineSpec spec;
    spec.Unit = unit;
    spec.LocationX = gx;
    spec.Attach = firstNumber;
    // Runs from the group's point to the first axle and then to the last one. The points are
    // relative to gx because the location already holds it.
    AddPolylinePoints(b.Model, b.CalcOnly, spec,
                      {{0, 0, 0}, {axles[1].Offset.x - gx, 0, 0}, {axles[n].Offset.x - gx, 0, 0}});
  }
}

int32_t Chassis(const OutlineBuild& b, int32_t unit) {
  const SpineUnit& u = b.Unit(unit);
  const double m = b.M / 10;
  Line(b.Model, unit, b.CalcOnly, 0, 0, kAttachHeading, {ChassisEnd(u, true), 0, 0}, {ChassisEnd(u, false), 0, 0});
  GroupMarks(b, unit, true);
  GroupMarks(b, unit, false);
  ForEachAxle(u, [&](bool front, int32_t, int32_t number, const SpineAxle& axle) {
    AxleDrawing a = DrawingOf(b, unit, front, number, axle);
    // Wheels stays unset, so AddAxleGroupOutline returns after the axle lines; the tyres come from
    // the separate wheel kinds through AxleGroups.
    a.AxleLine = 1;
    AddAxleGroupOutline(b, a);
  });
  if (unit == 0 && HasFrontCoupling(u)) AddOctagon(b.Model, At(b, 0, 0, 0), m);
  if (HasRearCoupling(u)) {
    // This is the number ForEachAxle gives to the first rear axle, so the coupling bar and the
    // octagon at its end share that axle's attach.
    const int32_t attach = AxleCount(u, true) + 1;
    const double x = u.RearCouplingOffset;
    // A rear coupling with a length is drawn as a bar: at offset 4 with length 2 the diamond
    // stands at 4 and the octagon at 6. Without a length the octagon stands at the offset itself.
    if (u.RearCouplingLength > 0) {
      const double bar = u.RearCouplingLength;
      AddDiamond(b.Model, At(b, unit, x, 0), m);
      Line(b.Model, unit, b.CalcOnly, x, 0, attach, {0, 0, 0}, {bar, 0, 0});
      AddOctagon(b.Model, At(b, unit, x + bar, 0, attach), m);
    } else {
      AddOctagon(b.Model, At(b, unit, x, 0), m);
    }
  }
  if (!b.CalcOnly && b.SubReport && (b.SubReport->DiscreteOutlineFlags & kOutlineWithDriver)) AddDriverSymbol(b, unit);
  return 1;
}

}  // namespace

// The x at which the chassis line ends: the last axle of the group for the listed kinds, the
// group's point or the coupling for the others. A group of a listed kind without axles ends at 0
// before the couplings are considered.
double ChassisEnd(const SpineUnit& u, bool front) {
  const int32_t kind = GroupKind(u, front);
  const int32_t n = AxleCount(u, front);
  double x;
  switch (kind) {
    case -32:
    case -31:
    case -30:
    case -29:
    case -23:
    case -21: x = n > 0 ? AxlesOf(u, front)[n].Offset.x : 0; break;
    case -25: x = front ? 0 : RearGroupX(u); break;
    default: x = front ? FrontGroupX(u) : u.RearCouplingOffset; break;
  }
  // The couplings can lengthen the line but not shorten it, as forwards is -x. A last rear axle at
  // 5.2 with the coupling at 6.0 ends the line at 6.0, while an axle at 7.0 keeps it at 7.0.
  if (front && HasFrontCoupling(u)) x = std::min(0.0, x);
  if (!front && HasRearCoupling(u)) x = std::max(u.RearCouplingOffset, x);
  return x;
}

// b is half the diagonal, so the symbol is 2b wide. The first point is repeated at the end because
// the outline is not marked as closed.
int32_t AddDiamond(ShapeOutlines* model, const SymbolPlace& at, double b) {
  return Symbol(model, at, {{0, b, 0}, {b, 0, 0}, {0, -b, 0}, {-b, 0, 0}, {0, b, 0}});
}

int32_t AddOctagon(ShapeOutlines* model, const SymbolPlace& at, double b) {
  // 0.414 is close to the tangent of 22.5 degrees, which makes the eight sides equal: with b = 1
  // the straight sides and the slanted ones are both about 0.83 long.
  const double c = 0.414 * b;
  return Symbol(model, at,
                {{c, b, 0}, {b, c, 0}, {b, -c, 0}, {c, -b, 0}, {-c, -b, 0}, {-b, -c, 0}, {-b, c, 0}, {-c, b, 0},
                 {c, b, 0}});
}

// One stroke draws two pointed bars from a common corner, one along +x and one along +y. c moves
// the symbol along x and b is the width of a bar; with c = 0 and b = 0.4 each tip lies at 1.4.
int32_t AddHitchArrows(ShapeOutlines* model, const SymbolPlace& at, double c, double b) {
  return Symbol(model, at,
                {{c - b / 2, b / 2, 0},
                 {c + 3 * b, b / 2, 0},
                 {c + 3.5 * b, 0, 0},
                 {c + 3 * b, -b / 2, 0},
                 {c - b / 2, -b / 2, 0},
                 {c - b / 2, 3 * b, 0},
                 {c, 3.5 * b, 0},
                 {c + b / 2, 3 * b, 0},
                 {c + b / 2, -b / 2, 0}});
}

int32_t AddDriverFigure(ShapeOutlines* model, const SymbolPlace& at, double b) {
  static constexpr double kFigure[23][2] = {
      {-0.09, -0.045}, {-0.09, -0.18}, {-0.045, -0.27}, {-0.18, -0.27}, {-0.18, -0.18}, {-0.09, -0.18},
      {-0.045, -0.27}, {0.045, -0.27}, {0.09, -0.18},   {0.09, 0.18},   {0.045, 0.27},   {-0.045, 0.27},
      {-0.18, 0.27},   {-0.18, 0.18},  {-0.09, 0.18},   {-0.045, 0.27}, {-0.09, 0.18},   {-0.09, -0.045},
      {0, -0.09},      {0.09, -0.045}, {0.09, 0.045},   {0, 0.09},      {-0.09, 0.045}};
  // Symbol takes an initializer list, which cannot be filled in a loop, so the scaled points go to
  // AddPolylinePoints directly. The figure is one stroke and passes some points twice to get from
  // one part to the next; reordering the table would draw stray lines.
  std::vector<sPoint> points;
  for (const auto& p : kFigure) points.push_back({p[0] * b, p[1] * b, 0});
  PolylineSpec spec;
  spec.Unit = at.Unit;
  spec.LocationX = at.X;
  spec.LocationY = at.Y;
  spec.Attach = at.Attach;
  return AddPolylinePoints(model, at.CalcOnly, spec, points);
}

int32_t AddCouplingMark(ShapeOutlines* model, const SymbolPlace& at, double c, double d, double b, int32_t cross) {
  // A calc-only request gets no coupling mark at all, which is why the circles below can pass a
  // fixed 0 for calc-only.
  if (at.CalcOnly) return 1;
  const sPolarPoint location = LocationAt(at.X, at.Y);
  const sPoint centre{c, d, 0};
  AddShapeCircle(model, at.Unit, 0, &location, at.Attach, -1, &centre, b / 2);
  if (!cross) return AddShapeCircle(model, at.Unit, 0, &location, at.Attach, -1, &centre, b / 10);
  Symbol(model, at, {{c + b / 2, d, 0}, {c - b / 2, d, 0}});
  return Symbol(model, at, {{c, d + b / 2, 0}, {c, d - b / 2, 0}});
}

int32_t AddSideWheel(ShapeOutlines* model, const SymbolPlace& at, double x, double diameter, int32_t axleFlags,
                     int32_t groupKind, int32_t subIndex) {
  const double r = diameter / 2;
  // Heights count from the ground at y = 0, so a centre at r lets the wheel stand on it. With a
  // diameter of 1.2 a raised wheel has its centre at 0.798 and clears the ground by 0.198.
  const sPoint centre{x, (axleFlags & kRaisedInSideView) ? 1.33 * r : r, 0};
  const sPolarPoint location = LocationAt(at.X, at.Y);
  for (double radius : {r, 3 * diameter / 8, diameter / 20})
    AddShapeCircle(model, at.Unit, at.CalcOnly, &location, at.Attach, subIndex, &centre, radius);
  if (groupKind != -25 && groupKind != -23)
    AddShapeCircle(model, at.Unit, at.CalcOnly, &location, at.Attach, subIndex, &centre, 0.15 * r);
  return 1;
}

int32_t AddDriverSymbol(const OutlineBuild& b, int32_t unit) {
  // Callers may ask for any unit, as Chassis does; this test keeps the driver on the steered one.
  if (unit != b.Spine->SteeredSpineUnit) return 1;
  // The size depends on the scale alone and not on b.M, from which the coupling marks and hitch
  // arrows take theirs.
  return AddDriverFigure(b.Model, At(b, unit, b.Spine->PilotOffsetX, b.Spine->PilotOffsetY), b.Scale * 1000000);
}

int32_t AddAxleGroupOutline(const OutlineBuild& b, const AxleDrawing& a) {
  if (!a.Axle) return 1;
  const SpineAxle& axle = *a.Axle;
  const double l = GetEffectiveSpineAxleTrack(&axle);
  const double t = l / 2;
  const double T = axle.Track;
  const double w = axle.TyreWidth;
  const int32_t n = std::clamp(axle.TotalWheels, 0, 64);
  const double m = b.M / 10;
  const double ax = axle.Offset.x;
  const double e = axle.StubAxleLength;
  // o is the distance between neighbouring wheels. By default it is the tyre width, so tyres
  // touch. Placement -42 spreads the wheels evenly: four on an effective track of 2.4 stand 0.8
  // apart, and fewer than two give 0 to avoid dividing by zero. Kind -31 spreads over T - w
  // because its outer tyre edges, not the tyre centres, lie at the ends of the track.
  double o = w;
  if (axle.WheelPlacement == -42)
    o = n >= 2 ? (a.GroupKind == -31 ? T - w : l) / (n - 1) : 0;
  else if (axle.WheelPlacement == -46)
    o = axle.WheelSpacing;
  const int32_t attach = DoesNotSteer(axle) ? kAttachHeading : a.AxleNumber;
  const bool outerOnly = a.RequestKind == k::kTyreTracks || a.RequestKind == k::kTyreTracksInner;
  // Tyre tracks need the outermost wheels alone; for the inner variant AddWheelOutline adds the
  // inner points from those same two wheels.
  auto drawn = [&](int32_t i) { return !outerOnly || i == 1 || i == n; };
  const int32_t kind = a.GroupKind;

  if (kind == -31) {
    if (a.AxleLine) Line(b.Model, a.Unit, b.CalcOnly, ax, 0, kAttachHeading, {0, t, 0}, {0, -t, 0});
    // Sub-axles side by side each carry all their wheels, the inner ones
    // included, except for the outer tyre tracks.
    auto drawnOnSubaxle = [&](int32_t j) { return a.RequestKind != k::kTyreTracks || j == 1 || j == n; };
    // The first sub-axle stands at the left end of the effective track, each
    // further one a spacing (entry i - 1 before the i-th) to the right.
    double offset = t;
    // The clamp keeps the index into SubaxleSpacing within its slots. Entry 0 is not read, since
    // the first sub-axle needs no spacing.
    const int32_t subaxles = std::clamp(axle.TotalSubaxles, 0, kSpineSubaxleSlots);
    for (int32_t i = 1; i <= subaxles; ++i) {
      if (i > 1) offset -= axle.SubaxleSpacing[i - 1];
      if (a.AxleLine) {
        Line(b.Model, a.Unit, b.CalcOnly, ax, offset, attach, {0, T / 2, 0}, {0, -T / 2, 0});
        AddDiamond(b.Model, At(b, a.Unit, ax, offset, a.AxleNumber), m);
      }
      if (!a.Wheels) continue;
      for (int32_t j = 1; j <= n; ++j) {
        if (!drawnOnSubaxle(j)) continue;
        const bool right = j > n / 2.0;
        // Wheels count inwards from the nearer end, so any gap is left in the middle. With T =
        // 2.4, w = 0.3, n = 4 and o = 0.7 they stand at 1.05, 0.35, -0.35 and -1.05, and the outer
        // tyre edges reach 1.2.
        const double F = right ? w / 2 - T / 2 + (n - j) * o : T / 2 - w / 2 - (j - 1) * o;
        AddWheelOutline(b, a, 0, F, LocationAt(ax, offset), attach, right ? -1 : 1);
      }
    }
    return 1;
  }

  const int32_t bogies = std::clamp(axle.TotalBogieAxles, 0, 64);
  // Along the set from the axle itself outwards: the spacing is signed.
  const double p = a.SubaxleSpacing;
  const double v = axle.BogiePivotOffset;
  // Relative to a.GroupX, which DrawingOf moved by the same half span and pivot offset, so both
  // cancel and sub-axle i ends up at the axle's x plus (i - 1) * p. For the rear axle at 5 with
  // spacing 1.3 that gives 5.0, 6.3 and 7.6.
  auto bogieX = [&](int32_t i) { return (i - 1) * p - (bogies - 1) * p / 2 - v; };
  if (a.AxleLine) {
    switch (kind) {
      case -32:
      case -21:
        Line(b.Model, a.Unit, b.CalcOnly, ax, 0, attach, {0, t, 0}, {0, -t, 0});
        // The stubs lengthen the axle beyond its track, with a diamond at each end: t = 1 and e =
        // 0.3 put them at 1.3 and -1.3. A zero stub length gets no diamonds.
        if (axle.WheelPlacement == -41) {
          Line(b.Model, a.Unit, b.CalcOnly, ax, 0, attach, {0, t, 0}, {0, t + e, 0});
          Line(b.Model, a.Unit, b.CalcOnly, ax, 0, attach, {0, -t, 0}, {0, -t - e, 0});
          if (e != 0) {
            AddDiamond(b.Model, At(b, a.Unit, ax, t + e, a.AxleNumber), m);
            AddDiamond(b.Model, At(b, a.Unit, ax, -t - e, a.AxleNumber), m);
          }
        }
        break;
      case -23: Line(b.Model, a.Unit, b.CalcOnly, ax, 0, attach, {0, T / 2, 0}, {0, -T / 2, 0}); break;
      case -30:
        for (int32_t i = 1; i <= bogies; ++i)
          Line(b.Model, a.Unit, b.CalcOnly, a.GroupX, 0, attach, {bogieX(i), T / 2, 0}, {bogieX(i), -T / 2, 0});
        break;
      case -33:
      case -29:
        // The axle is drawn as two separate pieces, each from the end of the track inwards by one
        // wheel distance and one tyre width, not as a line through the middle.
        for (double side : {1.0, -1.0})
          Line(b.Model, a.Unit, b.CalcOnly, ax, 0, attach, {0, side * T / 2, 0}, {0, side * (T / 2 - o - w), 0});
        break;
      default:
        Line(b.Model, a.Unit, b.CalcOnly, a.GroupX, 0, attach, {ax - a.GroupX, T / 2, 0}, {ax - a.GroupX, -T / 2, 0});
        break;
    }
  }
  if (!a.Wheels) return 1;
  const bool ownFlags = axle.Flags & kSelfSteering;
  const bool tandem = (kind == -23 || kind == -29) && !ownFlags;
  // Tandem wheels keep the heading attach even on an axle that steers, although the axle line
  // above still uses the axle's number.
  const int32_t wheelAttach = DoesNotSteer(axle) || tandem ? kAttachHeading : a.AxleNumber;
  for (int32_t i = 1; i <= n; ++i) {
    if (!drawn(i)) continue;
    const bool right = i > n / 2.0;
    const int32_t side = right ? -1 : 1;
    // With t = 1.05, o = 0.3 and four wheels this gives 1.05, 0.75, -0.75 and -1.05.
    const double I = right ? (n - i) * o - t : t - (i - 1) * o;
    if (kind == -30) {
      for (int32_t s = 1; s <= bogies; ++s)
        AddWheelOutline(b, a, bogieX(s), I, LocationAt(a.GroupX, 0), wheelAttach, side);
    } else if (tandem) {
      // The location is the end of the track on the wheel's side and y leads inwards from it, so
      // the wheels of a side share one location.
      AddWheelOutline(b, a, 0, right ? (n - i) * o : -(i - 1) * o, LocationAt(ax, right ? -t : t), wheelAttach,
                      side);
    } else if (kind == -33 || kind == -32 || kind == -21 || kind == -23 || kind == -29) {
      double H, y = 0;
      if (axle.WheelPlacement == -43 || axle.WheelPlacement == -42) {
        // Counts straight across from the left end, whatever the side. With t = 1.2 and o = 0.8
        // four wheels get 1.2, 0.4, -0.4 and -1.2, each as its own location with y left at 0.
        H = t - (i - 1) * o;
      } else if (axle.WheelPlacement == -46) {
        H = right ? (n - i) * o - t : t - (i - 1) * o;
      } else {
        H = right ? -t : t;
        // K is half the span of one side's wheels, which centres them about the end of the stub.
        // With n = 4, o = 0.3, t = 1 and e = 0.2, K is 0.15 and the left wheels stand at 1.35 and
        // 1.05, around 1.2.
        const double K = std::floor((n - 1) / 2.0) * o / 2;
        y = right ? -e - (K - (n - i) * o) : K - (i - 1) * o + e;
      }
      AddWheelOutline(b, a, 0, y, LocationAt(ax, H), wheelAttach, side);
    } else {
      AddWheelOutline(b, a, ax - a.GroupX, I, LocationAt(a.GroupX, 0), wheelAttach, side);
    }
  }
  return 1;
}

int32_t AddWheelOutline(const OutlineBuild& b, const AxleDrawing& a, double x, double y,
                        const sPolarPoint& location, int32_t attach, int32_t side) {
  if (!a.Axle) return 1;
  const double d = a.Axle->TyreDiameter;
  const double w = a.Axle->TyreWidth;
  const double s = side;
  sPoint at;
  PolarToPoint2D(&location, &at);
  // The side is judged from the unit's centre line, so the location and the offset have to be
  // added first. A wheel exactly on the line has no outer side and gets track points at both tyre
  // edges.
  const double lateral = at.y + y;
  const bool onCentre = lateral == 0;
  void* before = b.Model->Elements.Tail;
  switch (a.RequestKind) {
    case k::kTyreTracksInner:
    case k::kTyreTracks: {
      const double px = a.GroupKind == -21 ? 0 : x;
      if (!onCentre) {
        // Style -1 is tracked at the wheel's y itself, the line that divides its two bands, and
        // not at the outer edge of the tyre.
        if (a.WheelStyle == -1)
          TrackPoint(b, a, location, 0, y);
        else
          TrackPoint(b, a, location, px, y + s * w / 2);
      } else {
        TrackPoint(b, a, location, 0, y + w / 2);
        TrackPoint(b, a, location, 0, -y - w / 2);
      }
      if (a.RequestKind == k::kTyreTracksInner) {
        const int32_t half = std::clamp(a.Axle->TotalWheels, 0, 64) / 2;
        for (int32_t i = 0; i < half; ++i) {
          if (!onCentre) {
            TrackPoint(b, a, location, px, y - s * w / 2);
          } else {
            TrackPoint(b, a, location, 0, y + w / 2 + i * w);
            TrackPoint(b, a, location, 0, -y - w / 2 - i * w);
          }
        }
      }
      AttachFrom(b.Model, before, attach);
      return 1;
    }
    case k::kTyreCentres:
      TrackPoint(b, a, location, 0, -y);
      AttachFrom(b.Model, before, attach);
      return 1;
    default: break;
  }
  PolylineSpec spec;
  spec.Unit = a.Unit;
  spec.LocationX = at.x;
  spec.LocationY = at.y;
  spec.Attach = attach;
  if (a.RequestKind == k::kTyreEdges) {
    // Draws the edge facing away from the centre line; a wheel on the line passes both tests and
    // gets both edges.
    if (lateral >= 0)
      AddPolylinePoints(b.Model, b.CalcOnly, spec, {{x + d / 2, y + w / 2, 0}, {x - d / 2, y + w / 2, 0}});
    if (lateral <= 0)
      AddPolylinePoints(b.Model, b.CalcOnly, spec, {{x + d / 2, y - w / 2, 0}, {x - d / 2, y - w / 2, 0}});
    return 1;
  }
  auto rectangle = [&](double y0, double y1) {
    return AddPolylinePoints(b.Model, b.CalcOnly, spec,
                             {{x - d / 2, y0, 0}, {x + d / 2, y0, 0}, {x + d / 2, y1, 0}, {x - d / 2, y1, 0},
                              {x - d / 2, y0, 0}});
  };
  if (a.RequestKind == k::kTyreRectangles) {
    // The two bands are uneven about y: with w = 0.1 a left wheel reaches 0.028 inwards and 0.072
    // outwards. A right wheel mirrors this through s.
    if (a.WheelStyle == -1) return rectangle(y - s * 0.28 * w, y + s * 0.72 * w);
    return rectangle(y - w / 2, y + w / 2);
  }
  if (a.WheelStyle == -2) {
    // One stroke: the first nine points are the tyre with its corners cut, the rest go back and
    // forth along three lines at w / 4, 0 and -w / 4.
    return AddPolylinePoints(b.Model, b.CalcOnly, spec,
                             {{x + d / 2, y + w / 3, 0},
                              {x + d / 2, y - w / 3, 0},
                              {x + 3 * d / 8, y - w / 2, 0},
                              {x - 3 * d / 8, y - w / 2, 0},
                              {x - d / 2, y - w / 3, 0},
                              {x - d / 2, y + w / 3, 0},
                              {x - 3 * d / 8, y + w / 2, 0},
                              {x + 3 * d / 8, y + w / 2, 0},
                              {x + d / 2, y + w / 3, 0},
                              {x + d / 2, y + w / 4, 0},
                              {x - d / 2, y + w / 4, 0},
                              {x - d / 2, y, 0},
                              {x + d / 2, y, 0},
                              {x + d / 2, y - w / 4, 0},
                              {x - d / 2, y - w / 4, 0}});
  }
  if (a.WheelStyle == -1) {
    // The inner band is drawn 6 percent larger in radius than the outer one, so it stands out at
    // both ends of the wheel.
    const double r = 1.06 * d / 2;
    return AddPolylinePoints(b.Model, b.CalcOnly, spec,
                             {{x + d / 2, y, 0},
                              {x + r, y, 0},
                              {x + r, y - s * 0.28 * w, 0},
                              {x - r, y - s * 0.28 * w, 0},
                              {x - r, y, 0},
                              {x + d / 2, y, 0},
                              {x + d / 2, y + s * 0.72 * w, 0},
                              {x - d / 2, y + s * 0.72 * w, 0},
                              {x - d / 2, y, 0}});
  }
  return rectangle(y - w / 2, y + w / 2);
}

// A kind that is not listed adds nothing and still returns 1, so the build goes on.
int32_t AddUnitRunningGear(const OutlineBuild& b, int32_t unit, int32_t kind) {
  switch (kind) {
    case k::kSteeringMarks: return SteeringMarks(b, unit);
    case k::kTyreTracksInner:
    case k::kTyreRectangles:
    case k::kTyreCentres:
    case k::kTyreEdges:
    case k::kTyreTracks:
    case k::kWheels: return AxleGroups(b, unit, kind);
    case k::kSideRunningGear: return SideRunningGear(b, unit);
    case k::kHitchArrows: return HitchArrows(b, unit);
    case k::kChassis: return Chassis(b, unit);
    default: return 1;
  }
}
