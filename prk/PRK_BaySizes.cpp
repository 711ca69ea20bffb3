// Bay sizes: every bay dimension of the layout comes from the standard's
// bay-size record of its combination where that gives the value, else from
// the defaults of the vehicle class and the service type, with the depth
// square to the row derived from width, length and angle.
#include "prk/PRK_BaySizes.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "Slots.h"

namespace {

struct Value {
  double Amount;
  int32_t Source;
};

// A stored value of the record when it gives one (not 0), else the default.
Value RecordOr(int32_t recorded, int32_t fallback) {
  if (recorded != 0) return {static_cast<double>(recorded), kBaySizeFromRecord};
  return {static_cast<double>(fallback), kBaySizeFromDefaults};
}

bool IsSquareOrParallel(double degrees) { return degrees == 0 || degrees == 90; }

// The depth square to the row of a bay of this width and length.
double DepthOf(double degrees, double theta, double width, double length) {
  return IsSquareOrParallel(degrees) ? length : std::cos(theta) * width + std::sin(theta) * length;
}
// The length of a bay of this depth and width.
double LengthForDepth(double degrees, double theta, double depth, double width) {
  return IsSquareOrParallel(degrees) ? depth : (depth - std::cos(theta) * width) / std::sin(theta);
}

double FactorOr1(double factor) { return factor != 0 ? factor : 1.0; }

// Zeroes the result and gives it the inputs and the record found; false when
// an input is missing.
bool Start(ParkingLayoutStandard* standard, ParkingLayoutStandardServiceType* serviceType,
           ParkingLayoutStandardVehicleClass* vehicleClass, ParkingLayoutStandardValidAngle* angle,
           BaySizeData* result) {
  *result = BaySizeData{};
  result->Standard = standard;
  result->ServiceType = serviceType;
  result->VehicleClass = vehicleClass;
  result->Angle = angle;
  result->BaySize = FindParkingBaySize(standard, vehicleClass, serviceType, angle);
  return standard && serviceType && vehicleClass && angle;
}

void Store(BaySizeData* result, Value width, Value length, Value depth, Value oneWay, Value twoWay,
           double widthFactor, double lengthFactor) {
  const double w = FactorOr1(widthFactor);
  const double l = FactorOr1(lengthFactor);
  result->Width = width.Amount * w;
  result->WidthSource = width.Source;
  result->Length = length.Amount * l;
  result->LengthSource = length.Source;
  result->Depth = depth.Amount * w;
  result->DepthSource = depth.Source;
  result->AisleWidthOneWay = oneWay.Amount * w;
  result->AisleWidthOneWaySource = oneWay.Source;
  result->AisleWidthTwoWay = twoWay.Amount * w;
  result->AisleWidthTwoWaySource = twoWay.Source;
}

}  // namespace

ParkingLayoutStandardBaySize* FindParkingBaySize(const ParkingLayoutStandard* standard,
                                                 const ParkingLayoutStandardVehicleClass* vehicleClass,
                                                 const ParkingLayoutStandardServiceType* serviceType,
                                                 const ParkingLayoutStandardValidAngle* angle) {
  if (!standard) return nullptr;
  for (void* item = standard->BaySizes.Head; item; item = HeaderOf(item)->Next) {
    auto* size = static_cast<ParkingLayoutStandardBaySize*>(item);
    if (size->VehicleClass == vehicleClass && size->ServiceType == serviceType && size->Angle == angle) return size;
  }
  return nullptr;
}

int32_t GetBaySizeData(ParkingLayoutStandard* standard, ParkingLayoutStandardServiceType* serviceType,
                       ParkingLayoutStandardVehicleClass* vehicleClass, ParkingLayoutStandardValidAngle* angle,
                       double widthFactor, double lengthFactor, BaySizeData* result) {
  if (!result) return -1;
  if (!Start(standard, serviceType, vehicleClass, angle, result)) return -1;
  const ParkingLayoutStandardBaySize none{};
  const ParkingLayoutStandardBaySize& size = result->BaySize ? *result->BaySize : none;
  const double degrees = angle->Angle / 1000.0;
  const double theta = degrees * std::numbers::pi / 180.0;

  Value width = RecordOr(size.BayWidth, vehicleClass->DefaultBayWidth);
  Value length = RecordOr(size.BayLength, vehicleClass->DefaultBayLength);
  // Parallel bays: the width along the row is the bay's length.
  if (angle->Angle == 0) std::swap(width, length);

  Value depth{};
  const bool derivedWidthPossible = width.Source == kBaySizeFromDefaults && !IsSquareOrParallel(degrees);
  if (size.BayDepth != 0 && (length.Source == kBaySizeFromDefaults || derivedWidthPossible)) {
    depth = {static_cast<double>(size.BayDepth), kBaySizeFromRecord};
    if (length.Source == kBaySizeFromDefaults)
      length = {LengthForDepth(degrees, theta, depth.Amount, width.Amount), kBaySizeDerived};
    else
      width = {(depth.Amount - std::sin(theta) * length.Amount) / std::cos(theta), kBaySizeDerived};
  } else {
    depth = {DepthOf(degrees, theta, width.Amount, length.Amount), kBaySizeDerived};
  }
  Store(result, width, length, depth, RecordOr(size.AisleWidthOneWay, serviceType->DefaultAisleWidthOneWay),
        RecordOr(size.AisleWidthTwoWay, serviceType->DefaultAisleWidthTwoWay), widthFactor, lengthFactor);
  return 1;
}

int32_t GetBaySizeDefaultData(ParkingLayoutStandard* standard, ParkingLayoutStandardServiceType* serviceType,
                              ParkingLayoutStandardVehicleClass* vehicleClass, ParkingLayoutStandardValidAngle* angle,
                              double widthFactor, double lengthFactor, BaySizeData* result) {
  if (!result) return -1;
  if (!Start(standard, serviceType, vehicleClass, angle, result)) return -1;
  const ParkingLayoutStandardBaySize none{};
  const ParkingLayoutStandardBaySize& size = result->BaySize ? *result->BaySize : none;
  const double degrees = angle->Angle / 1000.0;
  const double theta = degrees * std::numbers::pi / 180.0;
  const bool parallel = angle->Angle == 0;

  Value width{static_cast<double>(vehicleClass->DefaultBayWidth), kBaySizeFromDefaults};
  Value length{static_cast<double>(vehicleClass->DefaultBayLength), kBaySizeFromDefaults};
  // What the record would make of them, where it gives values.
  Value effectiveWidth = RecordOr(size.BayWidth, vehicleClass->DefaultBayWidth);
  Value effectiveLength = RecordOr(size.BayLength, vehicleClass->DefaultBayLength);
  if (parallel) {
    std::swap(width, length);
    std::swap(effectiveWidth, effectiveLength);
  }
  if (size.BayDepth != 0)
    length = {LengthForDepth(degrees, theta, size.BayDepth, effectiveWidth.Amount), kBaySizeDerived};
  const Value depth{DepthOf(degrees, theta, effectiveWidth.Amount, effectiveLength.Amount), kBaySizeDerived};
  Store(result, width, length, depth,
        {static_cast<double>(serviceType->DefaultAisleWidthOneWay), kBaySizeFromDefaults},
        {static_cast<double>(serviceType->DefaultAisleWidthTwoWay), kBaySizeFromDefaults}, widthFactor,
        lengthFactor);
  return 1;
}
