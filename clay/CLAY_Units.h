#pragma once
// Units: the built-in table of display units, the unit records of the global
// unit list that drawings, files and settings point to, their lookups, and the
// helpers between stored integers, doubles and texts.
//
// Internal units: lengths in micrometres, speeds in micrometres per second,
// accelerations in micrometres per second squared, angles in thousandths of a
// degree, times in milliseconds, 1,000 per percent. A unit's factor is the
// number of internal units in one unit. The slot services (FindDefaultUnit,
// FindMatchingUnit, FindUnitFromAbreviation, GetUnitDescription,
// GetUnitAbbreviation, FormatUnitValue) are declared in Slots.h.
#include <cmath>
#include <cstdint>

#include "DrawingSettings.h"
#include "GlobalVariables.h"
#include "Slots.h"
#include "Units.h"

// Unit kinds.
enum UnitKind : int32_t {
  kUnitLength = 1,
  kUnitSpeed = 2,
  kUnitAngle = 3,
  kUnitTime = 4,
  kUnitAcceleration = 5,
  kUnitPercentage = 7,
};

// Measurement systems, a mask.
constexpr int32_t kMetric = 1;
constexpr int32_t kImperial = 2;

// One row of the built-in unit table.
struct UnitTableRow {
  int32_t UnitID;
  int32_t Kind;
  int32_t Metric;          // 1 for a metric unit
  int32_t DefaultFor;      // measurement-system mask
  int32_t NameID;          // message ids of the name and abbreviation
  int32_t AbbreviationID;
  int32_t OldNameID;       // resource ids of the old user interface
  int32_t OldAbbreviationID;
  double Factor;
};
const UnitTableRow* UnitTable();
int32_t UnitTableRowCount();

// Appends one record per table row to the unit list, in table order; 1.
int32_t BuildScalingUnitList();
// Frees every unit record and clears the unit pointers of the default
// drawing settings; 1.
int32_t ReleaseScalingUnits();

// The slot services, declared in Slots.h:
// - FindUnitIDByOldUINameResourceID(resource id): the unit id of the row with
//   that old name resource id; 0 when none;
// - FindScalingUnitFromID(unit id, out record): the record with that id among
//   the records whose id is positive or whose kind is -1: 1, or -1 (and null)
//   when none;
// - EnumerateUnitsByType(position in/out, kind, out record): the record at
//   *position among the records of the kind (every record with a positive id
//   for a negative kind); negative positions count as 0. On success the
//   position advances and 1 is returned, else -1 (and null);
// - ScalingUnitIsMetric(record): 1 for a record whose table row is metric; -1
//   otherwise (also for null).

// A value in millimetres in the units of a drawing: value x 1000 x
// DrawingUnitsPerMasterUnit / factor of DrawingUnits. Null settings mean the
// working drawing's settings, and without those value x 1000 / 1,000,000.
double ScaleToDrawingUnits(double millimetres, DrawingSettings* settings);

// Stored units per drawing unit: the drawing's scale (UnitsPerDrawingUnit, 0
// counting as 1; for the road-design host, product code 5, divided by
// DrawingUnitsPerMasterUnit when that is not 0) times the drawing unit's
// factor (0 or no unit counting as 1). A length the user gives in drawing
// units times this is stored; a stored length divided by it is in drawing
// units. Null settings give 1. Inline, for the user-interface module too.
inline double StoredUnitsPerDrawingUnit(const DrawingSettings* settings) {
  if (!settings) return 1.0;
  double scale = settings->UnitsPerDrawingUnit != 0.0 ? settings->UnitsPerDrawingUnit : 1.0;
  if (Settings && Settings->HostProductCode == 5 && settings->DrawingUnitsPerMasterUnit != 0.0)
    scale /= settings->DrawingUnitsPerMasterUnit;
  const double factor =
      settings->DrawingUnits && settings->DrawingUnits->Factor != 0.0 ? settings->DrawingUnits->Factor : 1.0;
  const double result = scale * factor;
  return std::isfinite(result) && result != 0.0 ? result : 1.0;
}

// Stored values. The conversions to int32 that take doubles from files or the
// user give 0 for NaN and saturate at the int32 limits.
int32_t DBAngle(double radians);     // thousandths of a degree, truncated
int32_t DBAngleDeg(double degrees);  // thousandths of a degree, truncated
double StdAngle(int32_t stored);     // radians
double StdAngleDeg(int32_t stored);  // degrees
double StdValue(int32_t stored, double factor);
// value x factor rounded half away from zero.
int32_t DoubleToDBLong(double value, double factor);
// stored / factor rounded to the decimals the factor implies.
double DBLongToDouble(int32_t stored, double factor);
// The stored value as text with the width and decimals the factor implies,
// cut to `capacity` characters with the terminator.
void DBLongToString(int32_t stored, double factor, char16_t* text, int32_t capacity);
// Rounds half away from zero to `places` decimals.
double RoundDouble(double value, int32_t places);
// The decimals of a factor: log10(factor / 1000), truncated, plus one when it
// is not whole (metres 3, millimetres 0, feet 3, inches 2, miles 7).
int32_t DecimalsOfFactor(double factor);
