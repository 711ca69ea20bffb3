// Path maximum markers.
#include "rpt/RPT_PathMaxima.h"

#include <cmath>
#include <initializer_list>

#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "lib_dwg.h"
#include "lib_geom.h"
#include "Paths.h"
#include "Reports.h"
#include "rpt/RPT_DrawContext.h"
#include "SpineVehicle.h"
#include "Units.h"

namespace {

// Accepts a null context, so the helpers built on it answer null, -1 or 0 instead of failing.
const PathHeader* PathOfContext(const DoFuncData* context) {
  return context ? static_cast<const PathHeader*>(context->CoreObject) : nullptr;
}

const SpineVehicle* VehicleOf(const DoFuncData* context) {
  const PathHeader* path = PathOfContext(context);
  return path ? path->SpineVehicle : nullptr;
}

// The steered unit's index; -1 when the vehicle has none (or names one it
// does not have).
int32_t SteeredUnit(const DoFuncData* context) {
  const SpineVehicle* vehicle = VehicleOf(context);
  if (!vehicle) return -1;
  // Callers index the unit arrays with this answer directly, so an index outside the vehicle's
  // spines has to become -1 here.
  const int32_t s = vehicle->SteeredSpineUnit;
  return s >= 0 && s < vehicle->NumberOfSpines ? s : -1;
}

// The marker sizes: a fifth of the vehicle's width.
double WidthFifth(const DoFuncData* context) {
  const SpineVehicle* vehicle = VehicleOf(context);
  // Without a vehicle the size is 0 and the markers shrink to a point.
  return vehicle ? vehicle->OverallWidth / 5.0 : 0.0;
}

// Emits an open polyline through the points, built in a local polyline
// that goes after the call.
int32_t EmitMarkerLine(DoFuncData* context, std::initializer_list<sPoint> points) {
  sPLine line;
  for (const sPoint& p : points) line.Add(&p);
  // The context borrows the local line for the one emit call. The pointer is cleared before the
  // line is dropped, so the context never keeps the address of a polyline that is gone.
  context->PolyLine = &line;
  context->Closed = 0;
  context->PairPart = 1;
  context->PrimitiveKind = kPrimitivePolyline;
  const int32_t result = EmitContextPrimitive(context);
  context->PolyLine = nullptr;
  line.Drop();
  return result;
}

// A negative length gives a point on the opposite side of `from`, which CalcTurnCentrePoint relies
// on to place the centre left or right.
sPoint At(const sPoint& from, double length, double angle) {
  sPoint end{};
  VectorEnd(&from, length, angle, &end);
  return end;
}

}  // namespace

int32_t PathMaximumStep(int32_t status, DoFuncData* context, int32_t kind) {
  (void)context;
  (void)kind;
  return status;
}

// The point lies on the steered unit's axis, at the vehicle's fixed steered-axle offset from the
// unit's point. On -1 `point` is left as it was.
int32_t CalcSteeredAxlePoint(DoFuncData* context, const PathPoint* step, sPoint* point) {
  const int32_t s = SteeredUnit(context);
  if (!step || !point || s < 0) return -1;
  const UnitLocation& unit = UnitLocationsOf(step)[s];
  *point = At(unit.Point, SpineUnitsOf(VehicleOf(context))[s].EFSteeredAxleOffset, unit.Angle);
  return 1;
}

// Unlike the steered-axle offset, the cut-in offset is read from the step, so it can differ from
// one step to the next.
int32_t CalcCutInPoint(DoFuncData* context, const PathPoint* step, sPoint* point) {
  const int32_t s = SteeredUnit(context);
  if (!step || !point || s < 0) return -1;
  const UnitLocation& unit = UnitLocationsOf(step)[s];
  *point = At(unit.Point, unit.EFCutInPtOffset, unit.Angle);
  return 1;
}

int32_t CalcTurnCentrePoint(DoFuncData* context, const PathPoint* step, sPoint* point) {
  const int32_t s = SteeredUnit(context);
  // Zero steering is refused because driving straight has no centre of turn and the division by
  // its tangent below would have no finite result.
  if (!step || !point || s < 0 || step->PhysicalSteeringAngle == 0.0) return -1;
  sPoint cutIn{};
  // The answer needs no test: everything this call could refuse was checked just above.
  CalcCutInPoint(context, step, &cutIn);
  const UnitLocation& unit = UnitLocationsOf(step)[s];
  // Signed, and negative when the steered axle is ahead of the cut-in point. With the cut-in at 0,
  // the axle at 5 and steering of 45 degrees it is -5, which puts the centre 5 to the left of the
  // heading; steering of -45 degrees puts it 5 to the right.
  const double wheelbase = unit.EFCutInPtOffset - SpineUnitsOf(VehicleOf(context))[s].EFSteeredAxleOffset;
  *point = At(cutIn, -wheelbase / std::tan(step->PhysicalSteeringAngle), unit.Angle + kHalfPi);
  return 1;
}

int32_t GetPathMaximumAngle(DoFuncData* context, const PathPoint* step, int32_t unit, int32_t kind,
                            double* value) {
  const SpineVehicle* vehicle = VehicleOf(context);
  if (!value || !step || !vehicle) return -1;
  if (kind == kMaximumArticulation) {
    // Articulation is measured against the unit in front, so unit 0 has none.
    if (unit < 1 || unit >= vehicle->NumberOfSpines) return -1;
    const UnitLocation* units = UnitLocationsOf(step);
    *value = modAngle(units[unit].Angle - units[unit - 1].Angle);
    return 1;
  }
  // A vehicle without a steered unit has no steering to mark.
  if ((kind == kMaximumSteering || kind == kMaximumRadius) && SteeredUnit(context) >= 0) {
    *value = step->PhysicalSteeringAngle;
    return 1;
  }
  return -1;
}

// Answers -1 when the kind has no value at this step, and 1 otherwise, whatever the drawing calls
// return.
int32_t DrawPathMaximumMarker(DoFuncData* context, const PathPoint* step, int32_t unit, int32_t kind) {
  if (!context || !step) return -1;
  // The step's direction picks the attributes first, whether or not the
  // kind then has a marker to draw.
  if (context->Attributes) {
    const int32_t direction = step->Section && step->Section->Direction == 1 ? 1 : 0;
    context->CurrentAttributes = &context->Attributes->Attributes[direction];
  }
  double value = 0.0;
  if (GetPathMaximumAngle(context, step, unit, kind, &value) != 1) return -1;
  if (kind == kMaximumArticulation) {
    const UnitLocation* units = UnitLocationsOf(step);
    // The wedge starts on the heading of the unit in front and sweeps by the articulation, so its
    // second arm lies on this unit's heading: headings 0.5 and 0.75 give a sweep of 0.25 from 0.5.
    DrawMaximumAngleWedge(context, &units[unit].Point, units[unit - 1].Angle, value);
  } else if (kind == kMaximumSteering) {
    sPoint axle{};
    CalcSteeredAxlePoint(context, step, &axle);
    // The half turn makes the wedge open backwards from the steered axle, one arm along the unit
    // and the other turned from it by the steering angle.
    DrawMaximumAngleWedge(context, &axle, UnitLocationsOf(step)[SteeredUnit(context)].Angle + kPi, value);
  } else if (kind == kMaximumRadius && value != 0.0) {
    sPoint axle{}, centre{};
    CalcSteeredAxlePoint(context, step, &axle);
    // Succeeds here, since the value just tested is the step's steering angle and a steered unit
    // is known to exist.
    CalcTurnCentrePoint(context, step, &centre);
    DrawMaximumRadiusLine(context, step, &axle, &centre);
  }
  return 1;
}

// Splits the path into runs of one sign and marks the largest value of each. Values 0.1, 0.4, 0.2,
// -0.3, -0.1 give a marker at 0.4 and one at -0.3, if both exceed the threshold.
int32_t DrawPathMaximumMarkers(DoFuncData* context, int32_t unit, int32_t kind) {
  const PathHeader* path = PathOfContext(context);
  if (!path) return 1;
  const PathPoint* candidate = nullptr;
  double best = 0.0;
  for (const PathPoint* step = FirstPoint(path); step; step = NextPoint(step)) {
    double value = 0.0;
    // A step without a value is passed over and does not end the run.
    if (GetPathMaximumAngle(context, step, unit, kind, &value) != 1) continue;
    if (!candidate) {
      candidate = step;
      best = value;
    } else if (fsign(value) == fsign(best)) {
      // The strict comparison keeps the first of several equal maxima.
      if (std::fabs(value) > std::fabs(best)) {
        candidate = step;
        best = value;
      }
    } else {
      // A change of sign closes the run, so its marker is drawn before the new run starts from
      // this step.
      if (std::fabs(best) > kMaximumMarkerThreshold) DrawPathMaximumMarker(context, candidate, unit, kind);
      candidate = step;
      best = value;
    }
  }
  // No change of sign follows the last run, so its marker is drawn here.
  if (candidate && std::fabs(best) > kMaximumMarkerThreshold) DrawPathMaximumMarker(context, candidate, unit, kind);
  return 1;
}

int32_t DrawMaximumAngleWedge(DoFuncData* context, const sPoint* point, double startAngle, double sweep) {
  if (!context || !point) return 1;
  // Each arm is half the vehicle's width: a width of 2.5 gives a fifth of 0.5 and arms of 1.25.
  const double r = WidthFifth(context) * 2.5;
  return EmitMarkerLine(context, {At(*point, r, startAngle), *point, At(*point, r, startAngle + sweep)});
}

int32_t DrawMaximumArrowHead(DoFuncData* context, int32_t reversed, const sPoint* tip, const sPoint* otherEnd) {
  if (!context || !tip || !otherEnd) return 1;
  const double a = WidthFifth(context);
  // The barbs leave the tip 30 degrees to either side of the direction to the other end, so the
  // head points away from the line. Reversed, they lie beyond the tip and the head points inwards.
  double u = std::atan2(otherEnd->y - tip->y, otherEnd->x - tip->x);
  if (reversed) u += kPi;
  return EmitMarkerLine(context, {At(*tip, a, u - kPi / 6.0), *tip, At(*tip, a, u + kPi / 6.0)});
}

int32_t DrawMaximumLeader(DoFuncData* context, const PathPoint* step, const sPoint* from, const sPoint* to,
                          double limit, int32_t* shortened) {
  (void)step;
  // Cleared before the early return, so a caller can read it even when nothing is drawn.
  if (shortened) *shortened = 0;
  if (!context || !from || !to) return 1;
  sPoint end = *to;
  // A limit of 0 or less means none. Otherwise it is scaled to drawing units, with missing
  // settings counting as 1: a limit of 10 at a scale of 0.5 cuts a line of 8 to 5 and leaves one
  // of 4 whole.
  if (limit > 0.0) {
    const DrawingSettings* settings = context->Settings;
    const double unitFactor = settings && settings->DrawingUnits ? settings->DrawingUnits->Factor : 1.0;
    const double length = limit * unitFactor * (settings ? settings->UnitsPerDrawingUnit : 1.0);
    const double dx = to->x - from->x, dy = to->y - from->y;
    // Lengths, not their squares: a limit that is the line's own length
    // (the radius line in drawing units of one) then never cuts it, where
    // the root's square may come out an ulp short of the squared length.
    if (length < Distance2D(from, to)) {
      end = At(*from, length, std::atan2(dy, dx));
      // A cut end lies at the height of `to`, as the full line's end would.
      end.z = to->z;
      if (shortened) *shortened = 1;
    }
  }
  return EmitMarkerLine(context, {*from, end});
}

int32_t DrawMaximumCross(DoFuncData* context, const sPoint* point) {
  if (!context || !point) return 1;
  // Half a fifth for each arm makes every stroke a fifth of the vehicle's width long.
  const double x = WidthFifth(context) * 0.5;
  const int32_t first = EmitMarkerLine(context, {At(*point, x, 0.0), At(*point, x, kPi)});
  if (first != 1) return first;
  return EmitMarkerLine(context, {At(*point, x, kHalfPi), At(*point, x, kHalfPi + kPi)});
}

int32_t DrawMaximumRadiusLine(DoFuncData* context, const PathPoint* step, const sPoint* axle, const sPoint* centre) {
  if (!context || !axle || !centre) return 1;
  int32_t shortened = 0;
  // The limit is the line's own length, so only the drawing scale decides: at a scale of 1 or more
  // the line stays whole, below 1 it is cut and the arrow head at the axle is reversed.
  DrawMaximumLeader(context, step, axle, centre, Distance2D(axle, centre), &shortened);
  DrawMaximumArrowHead(context, shortened, axle, centre);
  DrawMaximumCross(context, centre);
  return 1;
}

int32_t DrawMaximumArrowLine(DoFuncData* context, const PathPoint* step, const sPoint* first, const sPoint* second) {
  if (!context || !first || !second) return 1;
  int32_t shortened = 0;
  DrawMaximumLeader(context, step, first, second, Distance2D(first, second), &shortened);
  DrawMaximumArrowHead(context, shortened, first, second);
  // The ends are swapped for the second head, so each one points outwards from the line, or both
  // inwards when the line was cut.
  DrawMaximumArrowHead(context, shortened, second, first);
  return 1;
}
