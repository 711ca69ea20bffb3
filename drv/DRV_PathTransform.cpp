// Carrying a path with a matrix, and the wheel positions of a path point.
//
// A transform moves everything a path keeps in drawing coordinates (its
// points, its sections' targets, lines and drawing directions, its host data
// and controlling records) and tells the objects linked to it; it never
// drives the path again. The change stamp is written after every point and
// section, so that a transform interrupted half way never leaves a cached
// drawing of the path looking current.
#include "drv/DRV_PathTransform.h"

#include <algorithm>
#include <cmath>

#include "clay/CLAY_Matrix.h"
#include "drv/DRV_PATH.h"
#include "lib_geom.h"
#include "platform/clock.h"

namespace {

// Locations closer than this cannot give a bearing; the angle turns with
// the matrix instead.
constexpr double kCoincident = 1e-9;
// The most wheels of one axle that are placed; library data may say more.
constexpr int32_t kMostWheels = 64;

void Stamp(PathHeader* path) { path->ChangeStamp = platform::PerformanceCounter(); }

void TransformAngleAt(const sMatrix* matrix, const sPoint& base, double* angle) {
  MatrixTransformAngle(matrix, &base, angle);
}

}  // namespace

int32_t TransformPathPoint(PathHeader* path, PathPoint* point, const sMatrix* matrix) {
  if (!path || !point || !matrix) return 1;
  MatrixTransformPt(matrix, &point->Location[1]);
  MatrixTransformPt(matrix, &point->Location[0]);
  const int32_t last = std::min(UnitCountOf(path), PathPointUnitCount(point));
  UnitLocation* locations = UnitLocationsOf(point);
  for (int32_t i = last; i >= 0; --i) {
    UnitLocation& location = locations[i];
    const sPoint from = location.Point;
    MatrixTransformPt(matrix, &location.Point);
    // Below the last, the angle is the bearing to the location behind,
    // already moved; the last location, and one that coincides with the
    // location behind, turn their angle with the matrix.
    if (i < last && Distance2DSQRD(&location.Point, &locations[i + 1].Point) > kCoincident * kCoincident)
      location.Angle = CalcAngle(&location.Point, &locations[i + 1].Point);
    else
      TransformAngleAt(matrix, from, &location.Angle);
  }
  Stamp(path);
  return 1;
}

int32_t TransformPathSection(PathHeader* path, PathSection* section, const sMatrix* matrix) {
  if (!path || !section || !matrix) return 1;
  TransformControllingObjectData(matrix, &section->ControllingObjectData);
  TransformsPLine(matrix, &section->ControllingPLine);
  if (section->StopFlags & (kStopSteeredHeading | kStopUnitHeading))
    TransformAngleAt(matrix, section->RequestedPoint, &section->RequestedUnitAngle);
  if ((section->StatusFlags & (kSectionBearingReached | kSectionHeadingStop)) ||
      section->Command == kCommandBearing)
    TransformAngleAt(matrix, section->RequestedPoint, &section->RequestedBearing);
  MatrixTransformPt(matrix, &section->RequestedPoint);
  TransformAngleAt(matrix, section->RequestedSideOverturnGripPoint, &section->RequestedSideOverturnGripLineAngle);
  TransformAngleAt(matrix, section->RequestedForwardOverturnGripPoint,
                   &section->RequestedForwardOverturnGripLineAngle);
  MatrixTransformPt(matrix, &section->RequestedSideOverturnGripPoint);
  MatrixTransformPt(matrix, &section->RequestedForwardOverturnGripPoint);
  Stamp(path);
  return 1;
}

int32_t TransformPath(PathHeader* path, const sMatrix* matrix) {
  if (!path || !matrix) return 1;
  MarkClearanceStale(path);
  TransformHostInterfaceData(&path->HostData, matrix);
  TransformControllingObjectData(matrix, &path->ControllingObjectData);
  for (PathPoint* point = FirstPoint(path); point; point = NextPoint(point)) TransformPathPoint(path, point, matrix);
  for (PathSection* section = FirstSection(path); section; section = NextSection(section))
    TransformPathSection(path, section, matrix);
  UpdateControlEntities(reinterpret_cast<CorvaldCadEntity*>(path), 1, matrix);
  Stamp(path);
  return 1;
}

// ---------------------------------------------------------------------------
// Wheels

namespace {

// Wheel spacing and span of an axle.
struct WheelSpread {
  double Spacing = 0;  // t
  double Span = 0;     // s
  int32_t Wheels = 0;  // N, bounded
  // The lateral offset of wheel n, split about the centre, and unsplit.
  double Offset(int32_t n) const {
    const double e = Span / 2;
    return n <= Wheels / 2 ? e - (n - 1) * Spacing : (Wheels - n) * Spacing - e;
  }
  double Unsplit(int32_t n) const { return Span / 2 - (n - 1) * Spacing; }
};

WheelSpread SpreadOf(const SpineAxle& axle, int32_t category) {
  WheelSpread w;
  w.Wheels = std::clamp(axle.TotalWheels, 0, kMostWheels);
  const int32_t n = w.Wheels;
  const double track = axle.Track;
  const double tyre = axle.TyreWidth;
  if (category == -1) {
    // A single wheel has no spacing.
    w.Span = track;
    w.Spacing = n < 2 ? 0 : track / (n - 1);
    return w;
  }
  switch (axle.WheelPlacement) {
    case -42:
      if (n >= 2) {
        w.Span = track - tyre;
        w.Spacing = w.Span / (n - 1);
      }
      break;
    case -43:
      w.Spacing = tyre;
      w.Span = (n - 1) * tyre;
      break;
    case -46:
      w.Span = track - tyre;
      w.Spacing = axle.WheelSpacing;
      break;
    default:
      w.Spacing = tyre;
      w.Span = track - tyre;
      break;
  }
  return w;
}

bool Placed(int32_t placement) { return placement == -42 || placement == -43; }

// Sum of sub-axle spacings 1..last, within the record's table.
double SubaxleSum(const SpineAxle& axle, int32_t last) {
  double sum = 0;
  for (int32_t i = 1; i <= std::min(last, kSpineSubaxleSlots - 1); ++i) sum += axle.SubaxleSpacing[i];
  return sum;
}

// The x of the last axle of one end, within the record's table; 0 with
// none.
double LastAxleX(const SpineUnit& unit, bool front) {
  const int32_t count = std::min(front ? unit.TotalAxlesFront : unit.TotalAxlesRear, kSpineAxleSlots - 1);
  if (count < 1) return 0;
  return (front ? unit.FrontAxles : unit.RearAxles)[count].Offset.x;
}

bool IsStubAxleType(int32_t type) { return type == -21 || (type >= -32 && type <= -30); }

int32_t DirectionOfPoint(const PathPoint* point) {
  if (point->Section) return point->Section->Direction;
  const PathHeader* path = PathOf(point);
  if (path && path->Header.StructID == kStructIdPathHeader && FirstSection(path))
    return FirstSection(path)->Direction;
  return kForwards;
}

int32_t DirectionBit(int32_t direction) { return direction == kReverse ? 0x10 : 0x8; }

void Move(sPoint* point, double length, double angle) {
  sPoint moved;
  VectorEnd(point, length, angle, &moved);
  point->x = moved.x;
  point->y = moved.y;
}

}  // namespace

int32_t GetWheelInfo(PathPoint* point, SpineVehicle* vehicle, SpineAxle* axle, int32_t unit, int32_t axleNumber,
                     int32_t subAxle, int32_t wheel, double* steer, sPoint* points, int32_t count,
                     PathHeader* elevation) {
  // 2.
  if (steer) *steer = 0;
  if (points)
    for (int32_t i = 0; i < count; ++i) points[i] = sPoint{};
  if (count < 2 || !points || !point || !vehicle || !axle) return -1;
  if (unit < 0 || unit >= vehicle->NumberOfSpines || unit + 1 > PathPointUnitCount(point)) return -1;
  const SpineUnit& U = SpineUnitsOf(vehicle)[unit];
  const UnitLocation* locations = UnitLocationsOf(point);
  const UnitLocation& L = locations[unit];
  // 1.
  const int32_t direction = DirectionOfPoint(point);
  const int32_t bit = DirectionBit(direction);
  bool locked = false;
  if (axle->Flags & 0x1)
    locked = !(axle->Flags & bit);
  else if (axle->Flags & 0x2)
    locked = (axle->Flags & bit) != 0;
  // 3.
  const bool front = axleNumber <= U.TotalAxlesFront;
  const int32_t category = front ? U.AxleCategoryFront : U.AxleCategoryRear;
  const double p0 = front ? U.FrontAxlePivotOffset : U.RearAxlePivotOffset;
  // 4.
  const WheelSpread spread = SpreadOf(*axle, category);
  const int32_t n = wheel;
  const int32_t N = spread.Wheels;
  // 5.
  const double X = axle->Offset.x;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  switch (axle->Type) {
    case -21:
    case -32:
      x1 = X;
      if (Placed(axle->WheelPlacement)) {
        y1 = spread.Unsplit(n);
      } else {
        const double l = axle->StubAxleLength;
        if (n > N / 2) {
          y1 = spread.Offset(n) + l;
          y2 = -l;
        } else {
          y1 = spread.Offset(n) - l;
          y2 = l;
        }
      }
      break;
    case -33:
    case -29:
    case -23:
      x1 = X;
      y1 = spread.Offset(n);
      break;
    case -31:
      x1 = X;
      y1 = SubaxleSum(*axle, axle->TotalSubaxles - 1) / 2 - SubaxleSum(*axle, subAxle - 1);
      y2 = Placed(axle->WheelPlacement) ? spread.Unsplit(n) : spread.Offset(n);
      break;
    case -30: {
      const double m = axle->TotalBogieAxles - 1;
      const double a = axle->BogieAxleSpacing;
      const double o = axle->BogiePivotOffset;
      x1 = front ? X + o - m * a / 2 : X + o + m * a / 2;
      x2 = front ? X - (subAxle - 1) * a - x1 : X + (subAxle - 1) * a - x1;
      y2 = spread.Offset(n);
      break;
    }
    default:
      x1 = p0;
      x2 = X - p0;
      y2 = spread.Offset(n);
      break;
  }
  points[0] = sPoint{x1, y1, 0};
  points[1] = sPoint{x2, y2, 0};
  // 6.
  const double r = L.EFCutInPtOffset;
  double q = 0;
  double D = 0;
  if (unit == vehicle->SteeredSpineUnit) {
    q = point->PhysicalSteeringAngle;
    if (U.PrimarySteering == -1) {
      const int32_t a = U.AxleTypeFront;
      if (IsStubAxleType(a))
        D = std::fabs(r - LastAxleX(U, true));
      else if (a == -26 || a == -22 || U.AxleTypeRear == -25)
        D = std::fabs(r - U.FrontAxlePivotOffset);
    } else {
      const int32_t a = U.AxleTypeRear;
      if (IsStubAxleType(a))
        D = std::fabs(r - LastAxleX(U, false));
      else if (a == -26 || a == -25 || a == -22)
        D = std::fabs(r - U.RearAxlePivotOffset);
    }
  } else {
    D = r;
    const PathPoint* neighbour = PreviousPoint(point) ? PreviousPoint(point) : NextPoint(point);
    if (neighbour && unit < PathPointUnitCount(neighbour)) {
      sPoint centre{};
      if (CalcCenterOfTurn(r, &UnitLocationsOf(neighbour)[unit], &L.Point, &centre) == 0) {
        const double F = Distance2D(&L.Point, &centre);
        if (F != 0) {
          // A centre nearer than the offset turns the wheels their furthest.
          q = std::asin(std::clamp(r / F, -1.0, 1.0));
          sPoint ahead;
          VectorEnd(&L.Point, r, L.Angle, &ahead);
          if (SideOfLine(&centre, &L.Point, &ahead) > 0) q = -q;
        }
      }
    } else if (unit > vehicle->SteeredSpineUnit && unit > 0) {
      q = locations[unit - 1].Angle - L.Angle;
    } else {
      q = L.Angle - locations[unit + 1].Angle;
    }
  }
  // 7.
  double angle = 0;
  if (!locked && U.MaxVirtualSecondarySteeringAngle != 0 && (point->StatusFlags & kPointSecondaryBits)) {
    const double sigma = point->VirtualSecondarySteeringAngle;
    if (sigma != 0) {
      const double h = U.EFAxleOffset / std::tan(sigma);
      angle = modAngle(kHalfPi - std::atan2(-h - y1, -x1) + (h > 0 ? kPi : 0));
    }
  } else {
    if (q != 0) {
      angle = std::atan2(r - x1, D / std::tan(q) + y1);
      if (q < 0) angle += kPi;
      // A turn to the right comes out nearly a whole turn round: as a steer
      // it is the negative angle, as the secondary steer above gives it.
      angle = modAngle(angle);
    }
    if ((axle->Flags & 0x2) && (axle->Flags & bit)) angle = 0;
  }
  // 8. A linked wheel turns no further than its limit either way; a right
  // turn held to the limit as a left one would turn the wheel the wrong way.
  if (U.LinkedWheelAngleLimited && std::fabs(angle) > U.MaxLinkedWheelAngle)
    angle = std::copysign(U.MaxLinkedWheelAngle, angle);
  if (steer) *steer = angle;
  // 9.
  if (count <= 3) return 1;
  const double w = axle->TyreDiameter / 2;
  const double vx = std::cos(L.Slope) * x1 - std::sin(L.Slope) * w;
  const double vy = y1 - std::sin(L.Tilt) * w;
  sPoint pivot = L.Point;
  pivot.z = 0;
  Move(&pivot, std::hypot(vx, vy), L.Angle + std::atan2(vy, vx));
  sPoint at = pivot;
  Move(&at, std::hypot(x2, y2), L.Angle + std::atan2(y2, x2) + (U.AxleTypeRear == -22 ? angle : 0));
  points[2] = pivot;
  points[3] = at;
  // 10.
  if (!elevation) return 1;
  auto* object = reinterpret_cast<CorvaldCadEntity*>(elevation);
  double ground = 0;
  if (GetGroundElevationAtPoint(nullptr, object, 0, 0, &points[3], &ground, 0.0, 0) == 1) points[3].z = ground;
  if (axle->WheelPlacement == -41 && N > 2) {
    const int32_t first = n > N / 2 ? N / 2 + 1 : 1;
    const int32_t last = n > N / 2 ? N : N / 2;
    for (int32_t i = first; i <= last; ++i) {
      if (i == n) continue;
      double otherSteer = 0;
      sPoint other[4];
      if (GetWheelInfo(point, vehicle, axle, unit, axleNumber, subAxle, i, &otherSteer, other, 4, nullptr) != 1)
        continue;
      double level = 0;
      if (GetGroundElevationAtPoint(nullptr, object, 0, 0, &other[3], &level, 0.0, 0) != 1) continue;
      level += std::sin(L.Tilt) * (i - n) * axle->TyreWidth;
      if (level > points[3].z) points[3].z = level;
    }
  }
  points[3].z += w;
  return 1;
}
