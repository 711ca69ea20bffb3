/*
 * Fills the global unit list from a fixed table, looks units up in it, and converts between stored
 * integers, doubles and display texts. BuildScalingUnitList appends the records to
 * Settings->ScalingUnits; the lookups return pointers to these records, which stay valid until
 * ReleaseScalingUnits. Names, abbreviations and the metric flag are not kept in the records but
 * read from the table through the unit id. The number conversions need no list, and those that
 * store a double as int32 go through SaturatingTruncate.
 */
#include "clay/CLAY_Units.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "DrawingSettings.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "clay/CLAY_Text.h"
#include "clay/CLAY_Utilities.h"

namespace {

constexpr char kSource[] = "..\\clay\\CLAY_UNITS";
constexpr int32_t kStructIdScalingUnit = 300;
constexpr double kPi = 3.14159265358979323846;

// The display units, in list order: id, kind, metric, default for, name and
// abbreviation message ids, the old interface's name and abbreviation
// resource ids, and the factor (internal units per unit).
const UnitTableRow kUnits[] = {
    {10, kUnitLength, 1, 0, 10006, 10045, 511, 512, 1000.0},                // millimeters
    {11, kUnitLength, 1, 0, 10046, 10047, 513, 514, 10000.0},               // centimeters
    {12, kUnitLength, 1, 1, 10048, 10049, 515, 516, 1000000.0},             // meters
    {13, kUnitLength, 1, 0, 10058, 10059, 525, 526, 1000000000.0},          // kilometers
    {20, kUnitLength, 0, 0, 10050, 10051, 517, 518, 25400.0},               // inches
    {21, kUnitLength, 0, 2, 10052, 10053, 519, 520, 304800.0},              // feet
    {22, kUnitLength, 0, 0, 10054, 10055, 521, 522, 914400.0},              // yards
    {23, kUnitLength, 0, 0, 10064, 10065, 529, 530, 20116800.0},            // chains
    {24, kUnitLength, 0, 0, 10056, 10057, 523, 524, 1609344000.0},          // miles
    {30, kUnitSpeed, 1, 1, 10066, 10063, 531, 528, 1000000000.0 / 3600.0},  // km/h
    {31, kUnitSpeed, 1, 0, 10071, 10072, 1246, 1247, 1000000.0},            // mtr/s
    {32, kUnitSpeed, 0, 2, 10067, 10060, 532, 527, 447040.0},               // mph
    {33, kUnitSpeed, 0, 0, 10069, 10070, 1244, 1245, 304800.0},             // ft/s
    {40, kUnitAngle, 0, 3, 10119, 10120, 548, 549, 1000.0},                 // degrees
    {41, kUnitAngle, 0, 0, 10121, 10122, 550, 551, 180000.0 / kPi},         // radians
    {42, kUnitAngle, 0, 0, 10061, 10062, 38105, 38106, 900.0},              // grads
    {50, kUnitTime, 0, 3, 10123, 10124, 552, 553, 1000.0},                  // seconds
    {60, kUnitAcceleration, 1, 1, 10075, 10076, 1250, 1251, 1000000.0},     // mtr/sec/sec
    {61, kUnitAcceleration, 0, 2, 10073, 10074, 1248, 1249, 304800.0},      // ft/sec/sec
    {70, kUnitPercentage, 0, 3, 10001, 10001, 38107, 38107, 1000.0},        // percent
};

// Matches by unit id alone, so a record with an unusual factor still gets the name and metric flag
// of its id.
const UnitTableRow* RowOf(const ScalingUnitDetails* unit) {
  if (!unit) return nullptr;
  for (const UnitTableRow& row : kUnits)
    if (row.UnitID == unit->UnitID) return &row;
  return nullptr;
}

ScalingUnitDetails* FirstUnit() {
  return Settings ? static_cast<ScalingUnitDetails*>(Settings->ScalingUnits.Head) : nullptr;
}
ScalingUnitDetails* NextUnit(const ScalingUnitDetails* unit) {
  return static_cast<ScalingUnitDetails*>(unit->Header.Next);
}

ScalingUnitDetails* AppendUnit(int32_t unitId, int32_t kind, int32_t defaultFor, double factor, int32_t line) {
  if (!Settings) return nullptr;
  auto* unit = AllocateRecord<ScalingUnitDetails>(kStructIdScalingUnit, kSource, line);
  if (!unit) return nullptr;
  unit->UnitID = unitId;
  unit->Kind = kind;
  unit->DefaultFor = defaultFor;
  unit->Factor = factor;
  AddToLList(unit, &Settings->ScalingUnits);
  return unit;
}

// A text of the unit's row (a message in the interface language): empty and
// 1 for a unit without a row.
int32_t UnitText(const ScalingUnitDetails* unit, bool abbreviation, char16_t* text, int32_t capacity) {
  if (!text || capacity < 1) return -1;
  // Emptied first, so that a unit without a table row leaves an empty text, which can never match
  // in FindUnitFromAbreviation.
  text[0] = u'\0';
  const UnitTableRow* row = RowOf(unit);
  if (!row) return 1;
  return GetQZCoreString(abbreviation ? row->AbbreviationID : row->NameID, text, capacity * 2, nullptr, nullptr,
                         nullptr, nullptr);
}

// A double from a file or the user as int32: truncated toward zero, NaN as 0,
// saturated at the limits.
int32_t SaturatingTruncate(double value) {
  if (std::isnan(value)) return 0;
  // Both limits are tested before the cast, because casting a double outside the int32 range is
  // undefined behaviour.
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Most decimals a factor may imply; beyond, doubles have no digits to show.
constexpr int32_t kMostDecimals = 15;

}  // namespace

const UnitTableRow* UnitTable() { return kUnits; }
int32_t UnitTableRowCount() { return static_cast<int32_t>(sizeof kUnits / sizeof kUnits[0]); }

int32_t BuildScalingUnitList() {
  // Appends without looking at what the list holds, so filling it again needs ReleaseScalingUnits
  // first.
  for (const UnitTableRow& row : kUnits) AppendUnit(row.UnitID, row.Kind, row.DefaultFor, row.Factor, __LINE__);
  return 1;
}

int32_t ReleaseScalingUnits() {
  if (!Settings) return 1;
  ReleaseListMemory(Settings->ScalingUnits.Head, nullptr, kSource, __LINE__);
  Settings->ScalingUnits.Head = nullptr;
  Settings->ScalingUnits.Tail = nullptr;
  DrawingSettings& defaults = Settings->DefaultDrawingSettings;
  // These pointers may refer to the records just freed and would dangle if kept. Unit pointers
  // held outside the default settings are not touched here.
  for (ScalingUnitDetails** pointer :
       {&defaults.DrawingUnits, &defaults.LibraryUnits, &defaults.LibrarySpeedUnits, &defaults.LibraryAngularUnits,
        &defaults.LibraryTimeUnits, &defaults.LibraryPercentageUnits, &defaults.ReportingUnits,
        &defaults.ReportingSpeedUnits, &defaults.ReportingAngularUnits, &defaults.ReportingTimeUnits,
        &defaults.ReportingPercentageUnits})
    *pointer = nullptr;
  return 1;
}

// The first record in list order that shares a bit with measurementSystem wins. In the list as
// built, lengths give metres for 1 and feet for 2, while seconds, with mask 3, serve both.
ScalingUnitDetails* FindDefaultUnit(int32_t kind, int32_t measurementSystem) {
  for (ScalingUnitDetails* unit = FirstUnit(); unit; unit = NextUnit(unit))
    if (unit->Kind == kind && (unit->DefaultFor & measurementSystem) != 0) return unit;
  return nullptr;
}

// A unit is matched by id, kind and factor; the match becomes a default for
// the measurement systems the given record is a default for as well.
ScalingUnitDetails* FindMatchingUnit(const ScalingUnitDetails* unit) {
  if (!unit) return nullptr;
  // Factors are compared exactly, so a known id with a slightly different factor gets a record of
  // its own, while FindScalingUnitFromID goes on returning the first one.
  for (ScalingUnitDetails* candidate = FirstUnit(); candidate; candidate = NextUnit(candidate))
    if (candidate->UnitID == unit->UnitID && candidate->Kind == unit->Kind && candidate->Factor == unit->Factor) {
      // Bits are only added. A millimetre record arriving with mask 1 makes millimetres the metric
      // default, because they stand before metres in the list.
      candidate->DefaultFor |= unit->DefaultFor;
      return candidate;
    }
  return AppendUnit(unit->UnitID, unit->Kind, unit->DefaultFor, unit->Factor, __LINE__);
}

// The abbreviations compared are those of the interface language, with both sides folded to upper
// case. Kind 0 searches every kind, and the first match in list order wins.
ScalingUnitDetails* FindUnitFromAbreviation(int32_t kind, const char16_t* abbreviation) {
  if (!abbreviation || !abbreviation[0]) return nullptr;
  std::u16string wanted(abbreviation);
  for (char16_t& c : wanted) c = FoldUpper(c);
  for (ScalingUnitDetails* unit = FirstUnit(); unit; unit = NextUnit(unit)) {
    if (kind != 0 && unit->Kind != kind) continue;
    char16_t text[64];
    GetUnitAbbreviation(unit, text, 64);
    std::u16string own(text);
    for (char16_t& c : own) c = FoldUpper(c);
    if (own == wanted) return unit;
  }
  return nullptr;
}

int32_t FindUnitIDByOldUINameResourceID(int32_t resourceId) {
  for (const UnitTableRow& row : kUnits)
    if (row.OldNameID == resourceId) return row.UnitID;
  return 0;
}

int32_t FindScalingUnitFromID(int32_t unitId, ScalingUnitDetails** found) {
  for (ScalingUnitDetails* unit = FirstUnit(); unit; unit = NextUnit(unit)) {
    if ((unit->UnitID > 0 || unit->Kind == -1) && unit->UnitID == unitId) {
      if (found) *found = unit;
      return 1;
    }
  }
  if (found) *found = nullptr;
  return -1;
}

// Start with *position at 0 and call until -1. In the list as built, kUnitSpeed gives km/h, mtr/s,
// mph and ft/s; the fifth call fails and leaves the position at 4.
int32_t EnumerateUnitsByType(int32_t* position, int32_t kind, ScalingUnitDetails** found) {
  const int32_t wanted = position && *position > 0 ? *position : 0;
  int32_t at = 0;
  for (ScalingUnitDetails* unit = FirstUnit(); unit; unit = NextUnit(unit)) {
    const bool counts = kind < 0 ? unit->UnitID > 0 : unit->Kind == kind;
    if (!counts) continue;
    if (at++ == wanted) {
      if (found) *found = unit;
      if (position) *position = wanted + 1;
      return 1;
    }
  }
  if (found) *found = nullptr;
  return -1;
}

int32_t GetUnitDescription(const ScalingUnitDetails* unit, char16_t* text, int32_t capacity) {
  return UnitText(unit, false, text, capacity);
}

int32_t GetUnitAbbreviation(const ScalingUnitDetails* unit, char16_t* text, int32_t capacity) {
  return UnitText(unit, true, text, capacity);
}

// Failure is -1, not 0, so compare the result with 1 instead of testing it as a truth value.
int32_t ScalingUnitIsMetric(const ScalingUnitDetails* unit) {
  const UnitTableRow* row = RowOf(unit);
  return row && row->Metric ? 1 : -1;
}

// The value must already be in the unit; no factor is applied. FormatDouble prints six decimals
// here, so 2.5 becomes "2.500000" with the abbreviation directly behind it. A refused buffer also
// returns 1.
int32_t FormatUnitValue(const ScalingUnitDetails* unit, double value, char16_t* text, int32_t capacity) {
  if (!text || capacity <= 2) return 1;
  char16_t number[kFormatStringChars];
  char16_t abbreviation[64];
  FormatDouble(value, 0, -1, false, number);
  GetUnitAbbreviation(unit, abbreviation, 64);
  JoinTCHARS(text, capacity, false, number, abbreviation);
  return 1;
}

double ScaleToDrawingUnits(double millimetres, DrawingSettings* settings) {
  if (!settings) settings = CurrentDrawingSettingsPtr();
  if (!settings) return millimetres * 1000.0 / 1000000.0;
  double factor = settings->DrawingUnits ? settings->DrawingUnits->Factor : 0.0;
  // A missing unit or a factor of 0 counts as metres, which keeps the divisor from being zero.
  // 5,000 mm then gives 5,000 x 1,000 x 1 / 1,000,000 = 5.
  if (factor == 0.0) factor = 1000000.0;
  double perMasterUnit = settings->DrawingUnitsPerMasterUnit;
  if (perMasterUnit == 0.0) perMasterUnit = 1.0;
  return millimetres * 1000.0 * perMasterUnit / factor;
}

int32_t DBAngle(double radians) { return SaturatingTruncate(radians * 180.0 / kPi * 1000.0); }
// Digits beyond the third decimal are dropped, not rounded: 12.3456 degrees is stored as 12345 and
// -12.3456 as -12345.
int32_t DBAngleDeg(double degrees) { return SaturatingTruncate(degrees * 1000.0); }
double StdAngle(int32_t stored) { return stored * 0.001 * kPi / 180.0; }
double StdAngleDeg(int32_t stored) { return stored * 0.001; }
double StdValue(int32_t stored, double factor) { return stored * factor; }

int32_t DoubleToDBLong(double value, double factor) {
  // The half is added away from zero before truncating: with factor 1, 2.5 gives 3 and -2.5 gives
  // -3, while 0 becomes -0.5 and truncates to 0.
  return SaturatingTruncate(value > 0 ? value * factor + 0.5 : value * factor - 0.5);
}

double RoundDouble(double value, int32_t places) {
  const double p = std::pow(10.0, places);
  const double scaled = value * p;
  // The sign picks floor or ceil: -1.25 to one place scales to -12.5, ceil(-13.0) is -13, and the
  // result is -1.3.
  return scaled >= 0 ? std::floor(scaled + 0.5) / p : std::ceil(scaled - 0.5) / p;
}

int32_t DecimalsOfFactor(double factor) {
  const double d = std::log10(factor / 1000.0);
  // A factor of 0 gives minus infinity and a negative one NaN; both count as no decimals.
  if (!std::isfinite(d)) return 0;
  const double whole = std::trunc(d);
  // Any fraction adds one: centimetres give log10(10) = 1 and 1 decimal, chains log10(20116.8) =
  // 4.3 and 5 decimals, grads log10(0.9) = -0.05 and 1 decimal.
  double n = whole + (d != whole ? 1.0 : 0.0);
  // Factors come from files too: keep the count to what a double can show.
  if (n < 0) n = 0;
  if (n > kMostDecimals) n = kMostDecimals;
  return static_cast<int32_t>(n);
}

// Rounding can lose digits for good: 1234567 in metres is 1.234567, returned as 1.235, which
// DoubleToDBLong would store as 1235000.
double DBLongToDouble(int32_t stored, double factor) {
  return RoundDouble(stored / factor, DecimalsOfFactor(factor));
}

void DBLongToString(int32_t stored, double factor, char16_t* text, int32_t capacity) {
  if (!text || capacity < 1) return;
  const double value = static_cast<double>(stored);
  const double c = stored == 0 ? 0.0 : std::log10(std::fabs(value) / factor);
  double width = 0.0;
  if (std::isfinite(c)) {
    // The width grows with the logarithm in either direction, so small values are padded: 5 in
    // metres has c = -5.3, width 6 and 3 decimals, giving " 0.000". 12345678 has c = 1.09 and
    // width 2, giving "12.346".
    width = std::trunc(std::fabs(c));
    if (c - width != 0.0) width += 1.0;
  }
  // A minimum width only; keep it within what the number can fill.
  if (width > 64.0) width = 64.0;
  const int32_t decimals = DecimalsOfFactor(factor);
  char narrow[112];
  std::snprintf(narrow, sizeof narrow, "%*.*f", static_cast<int>(width), static_cast<int>(decimals),
                RoundDouble(value / factor, decimals));
  CopyText(text, static_cast<size_t>(capacity), WidenBytes(narrow));
}
