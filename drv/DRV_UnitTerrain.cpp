// How high each unit of a path point stands on the path's terrain surface
// and how it leans there: its elevation, slope (pitch) and tilt (roll).
#include <algorithm>
#include <cmath>

#include "Slots.h"
#include "drv/DRV_Clearance.h"
#include "lib_geom.h"

namespace {

// Relative difference below which two heights count as the same.
bool SameHeight(double a, double b) { return std::fabs(a - b) < 1e-8 * std::max(std::fabs(a), std::fabs(b)); }

// Wheels read per axle: bounded so that a damaged vehicle cannot make the
// probe polyline grow without end.
constexpr int32_t kMaxWheelsPerAxle = 64;
// Like the wheel limit, this bounds the probe polyline when a vehicle record holds an absurd axle
// count.
constexpr int32_t kMaxAxlesPerGroup = 20;

// Any result other than 1 leaves the height at 0. The slope pass ignores the result, so a spot
// without ground is treated there as lying at height 0.
int32_t GroundHeight(PathHeader* path, const sPoint& at, double* height) {
  *height = 0;
  double z = 0;
  const int32_t result = CallService<slot::GetGroundElevationAtPoint>(
      static_cast<DoFuncData*>(nullptr), reinterpret_cast<CorvaldCadEntity*>(path), 0, 0, &at, &z, 0.0, 0);
  if (result == 1) *height = z;
  return result;
}

// The wheels of one axle-group list of unit `unit` at the point, placed on
// the ground: one slot per group in list order.
void FillContacts(PathHeader* path, PathPoint* point, int32_t unit, bool rearList, AxleContactSet* set) {
  set->Clear();
  SpineVehicle* vehicle = path->SpineVehicle;
  SpineUnit& u = SpineUnitsOf(vehicle)[unit];
  // Axle arrays are read from index 1, hence the limit of one less than their slot count.
  const int32_t front = std::clamp(u.TotalAxlesFront, 0, kSpineAxleSlots - 1);
  const int32_t rear = std::clamp(u.TotalAxlesRear, 0, kSpineAxleSlots - 1);
  const int32_t groups = rearList ? rear : front;
  sPLine wheels;
  for (int32_t g = 0; g < groups; ++g) {
    SpineAxle* axle = rearList ? &u.RearAxles[g + 1] : &u.FrontAxles[g + 1];
    // Rear groups are numbered on from the front ones: with one front group, the first rear group
    // is number 2.
    const int32_t axleNumber = (rearList ? front : 0) + g + 1;
    int32_t axles = 1;
    if (axle->Type == -30) axles = axle->TotalBogieAxles;
    if (axle->Type == -31) axles = axle->TotalSubaxles;
    axles = std::clamp(axles, 1, kMaxAxlesPerGroup);
    const int32_t wheelCount = std::clamp(axle->TotalWheels, 0, kMaxWheelsPerAxle);
    for (int32_t a = 1; a <= axles; ++a) {
      for (int32_t w = 1; w <= wheelCount; ++w) {
        sPoint out[4] = {};
        if (GetWheelInfo(point, vehicle, axle, unit, axleNumber, a, w, nullptr, out, 4, nullptr) != 1) continue;
        // The group index rides along as vertex data, so that each height can be sorted back into
        // its slot after the surface has been sampled in one call.
        sPLine::Add(&wheels, out[3].x, out[3].y, 0.0, 0.0, static_cast<int16_t>(g), 0, nullptr);
      }
    }
  }
  // With no wheel placed, or when sampling fails, the set stays empty and its means come out as 0.
  if (wheels.FirstVertex &&
      CallService<slot::GetGroundElevationsAtsPline>(static_cast<DoFuncData*>(nullptr),
                                                     reinterpret_cast<CorvaldCadEntity*>(path), 0, &wheels, 0.0,
                                                     0) == 1) {
    for (const sPLineVertex* v = wheels.FirstVertex; v; v = v->Next) set->Add(v->UserData1, v->Point);
  }
  wheels.Drop();
}

// The second pass runs only for a vehicle whose steering is done by its
// first unit, as for every ordinary road vehicle: its contact sets then
// carry the units' tilts. A vehicle steered elsewhere, or not at all, keeps
// the first pass.
bool TakesAxleContactPass(const SpineVehicle* vehicle) { return vehicle->SteeredSpineUnit == 0; }

}  // namespace

// The axis is left alone, so a caller sets it once per unit and may then fill the set several
// times.
void AxleContactSet::Clear() {
  for (auto& slot : Sides) slot[0] = slot[1] = Contact{};
  Used = 0;
}

// Sorts a contact to a side of the unit's axis, so the axis must be set beforehand; a point
// exactly on it goes to side 1. The highest contact of a side wins: wheels at 10.0 and 10.2 on one
// side leave 10.2.
void AxleContactSet::Add(int32_t slot, const sPoint& ground) {
  if (slot < 0 || slot >= kSlots) return;
  Contact& side = Sides[slot][SideOfLine(&AxisStart, &AxisEnd, &ground) > 0 ? 0 : 1];
  if (!side.Set || ground.z > side.Point.z) {
    side.Point = ground;
    side.Set = 1;
  }
  // Used reaches to the highest filled slot, so slots below it may be empty and readers have to
  // test Set.
  Used = std::max(Used, slot + 1);
}

// A slot with one side missing counts its other side twice, so every occupied slot weighs the
// same: 10 and 12 in one slot and a lone 14 in another give (10 + 12 + 14 + 14) / 4 = 12.5. The
// centre is the middle of the contacts' bounding box, not their average.
double AxleContactSet::MeanHeight(sPoint* centre) const {
  double sum = 0;
  int32_t count = 0;
  sPoint low{0, 0, 0}, high{0, 0, 0};
  for (int32_t i = 0; i < Used; ++i) {
    const Contact& a = Sides[i][0];
    const Contact& b = Sides[i][1];
    if (!a.Set && !b.Set) continue;
    const sPoint p = a.Set ? a.Point : b.Point;
    const sPoint q = b.Set ? b.Point : a.Point;
    sum += p.z + q.z;
    if (count == 0) low = high = p;
    for (const sPoint& c : {p, q}) {
      low = {std::min(low.x, c.x), std::min(low.y, c.y), 0};
      high = {std::max(high.x, c.x), std::max(high.y, c.y), 0};
    }
    count += 2;
  }
  if (centre) *centre = count ? sPoint{(low.x + high.x) / 2, (low.y + high.y) / 2, 0} : sPoint{};
  return count ? sum / count : 0;
}

// Positive when side 0 is higher. A height difference of 0.1 over lateral distances of 1 and 1
// gives atan2(0.1, 2), about 0.05. Level and one-sided slots add nothing but still count in the
// divisor.
double AxleContactSet::MeanTilt() const {
  double sum = 0;
  int32_t slots = 0;
  const double axisLength = std::hypot(AxisEnd.x - AxisStart.x, AxisEnd.y - AxisStart.y);
  auto lateral = [&](const sPoint& p) {
    // Start and end coincide, so there is no direction to measure across; the distance from the
    // start point stands in and avoids a division by zero.
    if (axisLength == 0) return std::hypot(p.x - AxisStart.x, p.y - AxisStart.y);
    return std::fabs((AxisEnd.x - AxisStart.x) * (p.y - AxisStart.y) - (AxisEnd.y - AxisStart.y) * (p.x - AxisStart.x)) /
           axisLength;
  };
  for (int32_t i = 0; i < Used; ++i) {
    const Contact& a = Sides[i][0];
    const Contact& b = Sides[i][1];
    if (!a.Set && !b.Set) continue;
    ++slots;
    if (!a.Set || !b.Set || SameHeight(a.Point.z, b.Point.z)) continue;
    const double spread = lateral(a.Point) + lateral(b.Point);
    sum += std::atan2(a.Point.z - b.Point.z, spread);
  }
  return slots < 2 ? sum : sum / slots;
}

// The results are zeroed before the other checks, so every early return leaves a flat, level
// point. Null arguments or no elevation service give -1; no surface, a switched-off surface flag
// or no vehicle give 1.
int32_t CalculatePathPointsElevationSlopeAndTilts(PathHeader* path, uint8_t surfaceFlagTest, PathPoint* point) {
  if (!point) return -1;
  const int32_t locations = PathPointUnitCount(point) + 1;
  UnitLocation* at = UnitLocationsOf(point);
  for (int32_t i = 0; i < locations; ++i) at[i].Slope = at[i].Tilt = at[i].Elevation = 0;
  if (!path) return -1;
  if (!CallableSlot<slot::GetGroundElevationAtPoint>(Settings)) return -1;
  if (!path->HostData.SurfaceCADObjectID.Present) return 1;
  if (surfaceFlagTest && !(path->HostData.SurfaceFlags & 1)) return 1;
  SpineVehicle* vehicle = path->SpineVehicle;
  if (!vehicle) return 1;
  const int32_t units = std::min(vehicle->NumberOfSpines, locations - 1);
  SpineUnit* spine = SpineUnitsOf(vehicle);

  // First pass, from the ground at two spots per unit. With reach 5 and heights 10 and 7, dz is 3
  // and the axle's horizontal distance is 4; the ground is read again there, and a height of 7
  // gives a slope of atan2(3, 4).
  for (int32_t j = 0; j < units; ++j) {
    UnitLocation& l = at[j];
    GroundHeight(path, l.Point, &l.Elevation);
    const double reach = spine[j].EFAxleOffset;
    if (reach == 0) continue;
    sPoint probe;
    VectorEnd(&l.Point, reach, l.Angle, &probe);
    double e1 = 0;
    GroundHeight(path, probe, &e1);
    const double dz = l.Elevation - e1;
    if (std::fabs(dz) < 1e-8 * std::max(std::fabs(l.Elevation), std::fabs(e1))) continue;
    // The axle stays `reach` from the reference point along the slope.
    const double x = std::sqrt(std::max(0.0, reach * reach - dz * dz));
    VectorEnd(&l.Point, x, l.Angle, &probe);
    double e2 = 0;
    GroundHeight(path, probe, &e2);
    l.Slope = std::atan2(l.Elevation - e2, x);
  }
  if (!TakesAxleContactPass(vehicle)) return 1;

  AxleContactSet set;
  // Runs front to rear because each full turn ends by setting the elevation of the location behind
  // it.
  for (int32_t j = 0; j < units; ++j) {
    UnitLocation& l = at[j];
    const SpineUnit& u = spine[j];
    set.AxisStart = l.Point;
    set.AxisEnd = at[j + 1].Point;
    if (u.EFAxleOffset == 0) {
      // Without an axle offset the slope comes from the two end elevations. The continue leaves
      // the next unit's first-pass elevation in place.
      if (u.RearCouplingOffset != 0) l.Slope = std::atan2(l.Elevation - at[j + 1].Elevation, u.RearCouplingOffset);
      continue;
    }
    if (j == 0) {
      sPoint c1, c2;
      FillContacts(path, point, j, false, &set);
      const double m1 = set.MeanHeight(&c1);
      const double t1 = set.MeanTilt();
      FillContacts(path, point, j, true, &set);
      const double m2 = set.MeanHeight(&c2);
      const double t2 = set.MeanTilt();
      l.Tilt = (t1 + t2) / 2;
      l.Slope = std::atan2(m1 - m2, std::hypot(c1.x - c2.x, c1.y - c2.y));
      // Carries the front wheels' mean height along the slope to the reference point: with m1 10,
      // m2 9 and centres 5 apart, an offset of 1 gives 10.2.
      l.Elevation = m1 + std::tan(l.Slope) * u.EFSteeredAxleOffset;
    } else {
      // A following unit keeps its height at the coupling; only its slope and tilt come from its
      // rear wheels.
      const double z = l.Elevation;
      sPoint c2;
      FillContacts(path, point, j, true, &set);
      const double m2 = set.MeanHeight(&c2);
      l.Tilt = set.MeanTilt();
      l.Slope = std::atan2(z - m2, std::hypot(l.Point.x - c2.x, l.Point.y - c2.y));
    }
    // From an elevation of 10.2 and a slope of 0.2, a coupling 4 further back lies at 9.4.
    at[j + 1].Elevation = l.Elevation - std::tan(l.Slope) * u.RearCouplingOffset;
  }
  return 1;
}
