// The profile sub-report's dimensions (request kind -20) and its frame (-23),
// and the formatting of lengths for their texts.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "Paths.h"
#include "SystemSettings.h"
#include "Units.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Units.h"
#include "clay/CLAY_Utilities.h"
#include "rpt/RPT_OutlineBuilder.h"
#include "rpt/RPT_GearValues.h"
#include "rpt/RPT_OutlineModel.h"

namespace {

// Adds the measurements of a vehicle's profile to the outline model: unit lengths above the
// elevation, chains of couplings and axles below it, a table of details under those, and a frame.
// AddProfileDimensions walks the units and hands lengths to AddDimension, which formats them with
// GetFormatedValue and adds lines, arrowheads and a label. Positions come from the model's
// extents, so the elevation has to be in the model before the dimensions, and the dimensions
// before a frame that is to enclose them.
constexpr double kMetresFactor = 1000000;  // without any unit record

// The length unit a units flag selects: 0 the first of the drawing's two
// length records (library units), 1 the second (reporting units); the
// defaults' when the path's drawing has none.
const ScalingUnitDetails* LengthUnitOf(const PathHeader* path, int32_t unitsFlag) {
  const DrawingSettings* own = path ? path->HostData.DrawingSettings : nullptr;
  const DrawingSettings* defaults = Settings ? &Settings->DefaultDrawingSettings : nullptr;
  // The path's own drawing is asked first, then the defaults; a missing record or a factor that is
  // not above 0 falls through to the next. With null as the answer, GetFormatedValue works with
  // kMetresFactor and writes no abbreviation.
  for (const DrawingSettings* s : {own, defaults}) {
    if (!s) continue;
    const ScalingUnitDetails* unit = unitsFlag == 1 ? s->ReportingUnits : s->LibraryUnits;
    if (unit && unit->Factor > 0) return unit;
  }
  return nullptr;
}

int32_t ClampedInt(double v) {
  // NaN compares unequal to itself and becomes 0. Other values are rounded and held to the int32
  // range before the cast, which would be undefined for a value outside it.
  if (!(v == v)) return 0;
  return static_cast<int32_t>(std::clamp(std::round(v), -2147483648.0, 2147483647.0));
}

int32_t LengthOf(const char16_t* text) {
  int32_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

char16_t* GetFormatedValue(PathHeader* path, int32_t unitsFlag, double value, double scale, int32_t removeZeros,
                           int32_t withUnit, char16_t* output, int32_t capacity) {
  if (!output || capacity <= 0) return output;
  output[0] = 0;
  const ScalingUnitDetails* unit = LengthUnitOf(path, unitsFlag);
  const double factor = unit ? unit->Factor : kMetresFactor;
  // A scale of 0 leaves the value undivided. The quotient is rounded to a whole number before the
  // factor is applied: 25.4 at scale 10 gives 2.54 and is passed on as 3.
  DBLongToString(ClampedInt(scale != 0 ? value / scale : value), factor, output, capacity);
  if (removeZeros) RemoveZeros(output);
  if (withUnit && unit) {
    char16_t abbreviation[32] = {};
    GetUnitAbbreviation(unit, abbreviation, 32);
    int32_t n = LengthOf(output);
    for (int32_t i = 0; abbreviation[i] && n < capacity - 1; ++i) output[n++] = abbreviation[i];
    output[n] = 0;
  }
  return output;
}

// c is the y where the two extension lines end at the drawing, d the x where the measured length
// begins, e the y of the dimension line, f the length and g the text height. The x and y values
// are relative to the location in `at`.
int32_t AddDimension(const OutlineBuild& b, int32_t unitsFlag, const DimensionPlace& at, double c, double d,
                     double e, double f, double g) {
  // Lengths of 0 or less, and NaN, add nothing and count as success, so chains may pass coinciding
  // positions without checking.
  if (!(f > 0)) return 1;
  const double a = 0.525 * g;
  const double r = a / 4;
  char16_t text[64];
  GetFormatedValue(b.Path, unitsFlag, f, b.Scale, 1, 0, text, 64);
  // The line lies below the drawing when c is at or above e. m is a step of a past the line on its
  // outer side, where the extension lines end and the label sits: c = 0, e = -250, g = 100 gives a
  // = 52.5 and m = -302.5.
  const bool below = c >= e;
  const double m = below ? e - a : e + a;
  PolylineSpec spec;
  spec.Unit = at.Unit;
  spec.LocationX = at.LocationX;
  spec.LocationY = at.LocationY;
  spec.Attach = at.Attach;
  AddPolylinePoints(b.Model, b.CalcOnly, spec, {{d, m, 0}, {d, c, 0}});
  AddPolylinePoints(b.Model, b.CalcOnly, spec, {{d + 2 * r, e + r, 0}, {d, e, 0}, {d + 2 * r, e - r, 0}});
  AddPolylinePoints(b.Model, b.CalcOnly, spec, {{d, e, 0}, {d + f, e, 0}});
  AddPolylinePoints(b.Model, b.CalcOnly, spec,
                    {{d + f - 2 * r, e + r, 0}, {d + f, e, 0}, {d + f - 2 * r, e - r, 0}});
  AddPolylinePoints(b.Model, b.CalcOnly, spec, {{d + f, m, 0}, {d + f, c, 0}});
  const sPolarPoint location = LocationAt(at.LocationX, at.LocationY);
  return AddShapeLabel(b.Model, at.Unit, b.CalcOnly, &location, at.Attach, 1, (2 * d + f) / 2, m, 0,
                       LengthOf(text) * g, below ? -g : g, 0, text);
}

namespace {

constexpr double kRadiansToDegrees = 180.0 / 3.14159265358979323846;

// Messages of the profile's texts.
constexpr int32_t kMsgMax = 10550;
constexpr int32_t kMsgVert = 10551;
constexpr int32_t kMsgHoriz = 10552;
constexpr int32_t kMsgOverallLength = 10553;
constexpr int32_t kMsgOverallWidth = 10554;
constexpr int32_t kMsgBodyHeight = 10555;
constexpr int32_t kMsgGroundClearance = 10556;
constexpr int32_t kMsgMaxTrack = 10557;
constexpr int32_t kMsgTrack = 10549;
constexpr int32_t kMsgLockToLock = 10558;
constexpr int32_t kMsgSeconds = 10559;
constexpr int32_t kMsgLockToLockForward = 10560;
constexpr int32_t kMsgLockToLockReverse = 10561;
constexpr int32_t kMsgWallToWall = 10562;
constexpr int32_t kMsgCurbToCurb = 10563;
constexpr int32_t kMsgMaxWheelAngle = 10547;
constexpr int32_t kMsgVirtualSteering = 10548;
constexpr int32_t kTableLabels[] = {kMsgOverallLength, kMsgOverallWidth, kMsgBodyHeight, kMsgGroundClearance,
                                    kMsgMaxTrack, kMsgTrack, kMsgLockToLock, kMsgLockToLockForward,
                                    kMsgLockToLockReverse, kMsgWallToWall, kMsgCurbToCurb, kMsgMaxWheelAngle,
                                    kMsgVirtualSteering};

// Interface languages whose characters are set wider.
bool WideScriptLanguage(int32_t language) {
  return language == 7 || language == 11 || language == 12 || language == 13;
}

std::u16string Message(int32_t id, const char16_t* text1 = nullptr) {
  char16_t buffer[256];
  if (GetQZCoreString(id, buffer, static_cast<int32_t>(sizeof buffer), text1, nullptr, nullptr, nullptr) != 1)
    return {};
  return buffer;
}

// A number kept to hundred-thousandths and written with all five decimals
// (times and angles of the table and the articulation labels), trailing
// zeros removed when asked.
std::u16string FiveDecimals(double value, bool removeZeros) {
  char16_t text[kFormatStringChars];
  // Rounding goes through a whole number: 12.3456789 becomes 1234568 and then 12.34568. The int32
  // limit holds values beyond about 21474.83647 in either direction at that figure.
  FormatDouble(ClampedInt(value * 100000) / 100000.0, 0, 5, removeZeros, text);
  return text;
}

std::u16string Formatted(const OutlineBuild& b, int32_t unitsFlag, double value, int32_t removeZeros) {
  char16_t text[96];
  return GetFormatedValue(b.Path, unitsFlag, value, b.Scale, removeZeros, 1, text, 96);
}

bool IsOffsetGroup(int32_t kind) { return kind == -26 || kind == -22; }

// The axles' x of one end in increasing order.
std::vector<double> AxleXs(const SpineUnit& u, bool front) {
  std::vector<double> xs;
  for (int32_t i = 1; i <= AxleCount(u, front); ++i) xs.push_back(AxlesOf(u, front)[i].Offset.x);
  std::sort(xs.begin(), xs.end());
  return xs;
}

// Heights of the lines below the elevation, from the top down: Base is where the extension lines
// begin, Line1 carries the coupling, and Line2 and Line3 swap roles from one unit to the next.
struct BelowLines {
  double Base;
  double Line1, Line2, Line3;
};

// The chain of one unit below the elevation: its rear coupling, its axles
// and its end, from u on.
void AddUnitChain(const OutlineBuild& b, int32_t unitsFlag, int32_t unit, const BelowLines& lines, double h,
                  double* largestTrack, double* smallestTrack, bool* anyAxle) {
  const SpineUnit& su = b.Unit(unit);
  const int32_t n = b.UnitCount();
  const int32_t k = unit + 1;
  // Odd k puts the chain on Line2 and the group offsets on Line3, even k the reverse, so
  // neighbouring units do not write their chains on the same line.
  const double chainLine = k % 2 == 1 ? lines.Line2 : lines.Line3;
  const double offsetLine = k % 2 == 1 ? lines.Line3 : lines.Line2;
  double u = 0;
  // The chain begins at the unit's origin or at a front axle that lies before it; the first unit
  // also reaches out to its OverallMinX.
  for (double x : AxleXs(su, true)) u = std::min(u, x);
  if (unit == 0) u = std::min(u, su.OverallMinX);
  DimensionPlace at;
  at.Unit = unit;
  if (unit != n - 1 && su.RearCouplingOffset != su.OverallMaxX) {
    // The coupling gets its own dimension unless an axle has exactly the same x. The comparison is
    // exact, so a tiny difference still draws it.
    bool axleThere = false;
    for (bool front : {true, false})
      for (double x : AxleXs(su, front)) axleThere = axleThere || x == su.RearCouplingOffset;
    if (!axleThere) AddDimension(b, unitsFlag, at, lines.Base, u, lines.Line1, su.RearCouplingOffset - u, h);
  }
  if (unit != 0) {
    const struct {
      double Limit;
      int32_t Suffix;
      double Y;
    } limits[] = {{su.MaxArticulationAngle, kMsgHoriz, lines.Line1 + 1.1 * h},
                  {su.MaxVerticalArticulationAngle, kMsgVert, lines.Line2 + 1.1 * h}};
    const sPolarPoint zero = LocationAt(0, 0);
    for (const auto& limit : limits) {
      // A limit of 0 or of pi (a half turn, within 1e-12) gets no text; pi / 2 is written as 90
      // degrees.
      if (limit.Limit == 0 || std::fabs(limit.Limit - 3.14159265358979323846) < 1e-12) continue;
      const std::u16string text =
          Message(kMsgMax) + u" " + FiveDecimals(limit.Limit * kRadiansToDegrees, true) + Message(limit.Suffix);
      AddShapeLabel(b.Model, unit, b.CalcOnly, &zero, kAttachHeading, 0, 0.1 * h, limit.Y, 0,
                    static_cast<double>(text.size()) * h, h, 0, text.c_str());
    }
  }
  // u carries over from the front axles to the rear ones, so the dimensions join end to end.
  // Starting at -900 with axles at 1000, 4000 and 5300, the lengths are 1900, 3000 and 1300.
  for (bool front : {true, false}) {
    if (IsOffsetGroup(GroupKind(su, front))) {
      AddDimension(b, unitsFlag, at, lines.Base, u, chainLine, GroupX(su, front) - u, h);
      u = GroupX(su, front);
    } else {
      for (double x : AxleXs(su, front)) {
        AddDimension(b, unitsFlag, at, lines.Base, u, chainLine, x - u, h);
        u = x;
      }
    }
  }
  // Closes the chain at the unit's far end; the first unit has no such closing dimension.
  if (unit != 0) AddDimension(b, unitsFlag, at, lines.Base, u, chainLine, su.OverallMaxX - u, h);
  // Offsets of the axles of a steered group from the group's own place.
  for (bool front : {true, false}) {
    if (!IsOffsetGroup(GroupKind(su, front))) continue;
    const double groupX = GroupX(su, front);
    std::vector<double> chain;
    for (double x : AxleXs(su, front)) {
      const double offset = x - groupX;
      // Where the offsets change sign a 0 is put between them to mark the group's place: -650 and
      // 650 become -650, 0, 650 and give two dimensions of 650. An axle at offset 0 already marks
      // it.
      if (!chain.empty() && chain.back() < 0 && offset > 0) chain.push_back(0);
      chain.push_back(offset);
    }
    DimensionPlace group;
    group.Unit = unit;
    group.LocationX = groupX;
    group.Attach = front ? 1 : AxleCount(su, true) + 1;
    for (size_t i = 1; i < chain.size(); ++i)
      AddDimension(b, unitsFlag, group, lines.Base, chain[i - 1], offsetLine, chain[i] - chain[i - 1], h);
  }
  for (bool front : {true, false}) {
    for (int32_t i = 1; i <= AxleCount(su, front); ++i) {
      // The first axle met sets both extremes, because the starting 0 would otherwise remain as
      // the smallest track.
      const double track = AxlesOf(su, front)[i].Track;
      *largestTrack = *anyAxle ? std::max(*largestTrack, track) : track;
      *smallestTrack = *anyAxle ? std::min(*smallestTrack, track) : track;
      *anyAxle = true;
    }
  }
}

// The vehicle's details as rows of label and value below the dimensions.
void AddDetailsTable(const OutlineBuild& b, int32_t unitsFlag, double t, double top, bool tracksKnown,
                     double largestTrack, double smallestTrack) {
  const SpineUnit& first = b.Unit(0);
  double xl = std::min(0.0, first.OverallMinX);
  for (double x : AxleXs(first, true)) xl = std::min(xl, x);
  size_t longest = 0;
  for (int32_t id : kTableLabels) longest = std::max(longest, Message(id).size());
  // Two characters of space follow the longest label: 20 characters at a height of 100 give 2200,
  // and 3850 with the wider setting.
  double w = (static_cast<double>(longest) + 2) * t;
  if (WideScriptLanguage(UserInterfaceLanguage())) w *= 1.75;
  const sPolarPoint zero = LocationAt(0, 0);
  int32_t row = 0;
  auto text = [&](double x, const std::u16string& s) {
    AddShapeLabel(b.Model, 0, b.CalcOnly, &zero, kAttachHeading, 0, x, top - row * 1.25 * t, 0,
                  static_cast<double>(s.size()) * t, t, 1, s.c_str());
  };
  auto addRow = [&](const std::u16string& label, const std::u16string& value) {
    text(xl, label);
    if (!value.empty()) text(xl + w, value);
    ++row;
  };
  addRow(b.Spine->VehicleName, {});
  double maxHeight = 0, minHeight = 0;
  CaluclateSpineVehiclesNuturalBodyHeight(b.Path, 0, &maxHeight, &minHeight);
  addRow(Message(kMsgOverallLength), Formatted(b, unitsFlag, b.Spine->OverallLength, 0));
  addRow(Message(kMsgOverallWidth), Formatted(b, unitsFlag, b.Spine->OverallWidth, 0));
  addRow(Message(kMsgBodyHeight), Formatted(b, unitsFlag, maxHeight, 0));
  addRow(Message(kMsgGroundClearance), Formatted(b, unitsFlag, minHeight, 0));
  if (tracksKnown)
    addRow(Message(largestTrack != smallestTrack ? kMsgMaxTrack : kMsgTrack),
           Formatted(b, unitsFlag, largestTrack, 0));
  const int32_t steered = b.Spine->SteeredSpineUnit;
  if (steered < 0 || steered >= b.UnitCount()) return;
  const SpineUnit& su = b.Unit(steered);
  auto seconds = [&](double value) { return Message(kMsgSeconds, FiveDecimals(value, false).c_str()); };
  if (su.LtoLTime[kForwards] != su.LtoLTime[kReverse]) {
    addRow(Message(kMsgLockToLockForward), seconds(su.LtoLTime[kForwards]));
    addRow(Message(kMsgLockToLockReverse), seconds(su.LtoLTime[kReverse]));
  } else {
    addRow(Message(kMsgLockToLock), seconds(su.LtoLTime[kForwards]));
  }
  auto degrees = [&](double value) { return FiveDecimals(value, false) + u"\u00B0"; };
  // At most one steering row follows: the virtual angle, converted from radians, when
  // AutoCalcSteering is off, otherwise the row of the AutoCalcType, and none for a type not
  // listed.
  if (!su.AutoCalcSteering) {
    addRow(Message(kMsgVirtualSteering), degrees(su.MaxVirtualSteeringAngle * kRadiansToDegrees));
  } else if (su.AutoCalcType == -2) {
    addRow(Message(kMsgWallToWall), Formatted(b, unitsFlag, su.TurnRadius, 0));
  } else if (su.AutoCalcType == -1) {
    addRow(Message(kMsgCurbToCurb), Formatted(b, unitsFlag, su.TurnRadius, 0));
  } else if (su.AutoCalcType == -3) {
    // The build keeps the wheel angle in thousandths of a degree.
    addRow(Message(kMsgMaxWheelAngle), degrees(su.CalculatedMaxWheelAngle / 1000));
  }
}

}  // namespace

int32_t AddProfileDimensions(const OutlineBuild& b, int32_t unitsFlag, int32_t dimensionTextHeight,
                             int32_t detailsTextHeight) {
  const double h = dimensionTextHeight * b.Scale;
  const double t = detailsTextHeight * b.Scale;
  const int32_t n = b.UnitCount();
  if (n <= 0) return 1;
  const double elevationMinY = b.Model->MinY;
  double tableTop = elevationMinY;
  double largestTrack = 0, smallestTrack = 0;
  // Set while the chains are drawn, so without dimensions the table has no track row.
  bool anyAxle = false;
  if (h != 0) {
    // Unit lengths above the elevation, alternating between two lines.
    const double base = b.Model->MaxY + 0.4 * h;
    for (int32_t unit = n - 1; unit >= 0; --unit) {
      const SpineUnit& u = b.Unit(unit);
      const int32_t count = unit + 1;
      // With h = 100 the units 0 and 2 are dimensioned 200 above base and the units 1 and 3 are
      // dimensioned 360 above it, so neighbours do not collide.
      const double line = base + (count % 2 == 1 ? 2 * h : 3.6 * h);
      DimensionPlace at;
      at.Unit = unit;
      AddDimension(b, unitsFlag, at, base, u.BodyMinX, line, u.BodyLength, h);
      if (u.OverallLength != u.BodyLength && u.BodyMinX != 0 && u.OverallMaxX != u.BodyMaxX) {
        const double behind = std::fabs(u.OverallMinX - u.BodyMinX);
        const double inFront = std::fabs(u.OverallMaxX - u.BodyMaxX);
        if (behind > inFront)
          AddDimension(b, unitsFlag, at, base, u.OverallMinX, line, behind, h);
        else
          AddDimension(b, unitsFlag, at, base, u.BodyMaxX, line, inFront, h);
      }
    }
    // Chains, couplings, offsets and articulation limits below it.
    BelowLines lines;
    // With h = 100 the four heights lie 40, 290, 450 and 610 below the elevation.
    lines.Base = elevationMinY - 0.4 * h;
    lines.Line1 = lines.Base - 2.5 * h;
    lines.Line2 = lines.Line1 - 1.6 * h;
    lines.Line3 = lines.Line2 - 1.6 * h;
    for (int32_t unit = n - 1; unit >= 0; --unit)
      AddUnitChain(b, unitsFlag, unit, lines, h, &largestTrack, &smallestTrack, &anyAxle);
    tableTop = lines.Line3;
  }
  if (t != 0) AddDetailsTable(b, unitsFlag, t, tableTop - 3.2 * t, anyAxle, largestTrack, smallestTrack);
  return 1;
}

int32_t AddProfileFrame(const OutlineBuild& b, int32_t dimensionTextHeight, int32_t detailsTextHeight) {
  const double m = std::max(dimensionTextHeight, detailsTextHeight) * b.Scale;
  const ShapeOutlines* model = b.Model;
  // The edges are taken before the frame is added, so the margin, the larger of the two text
  // heights, is measured from what the model held until then.
  const double maxX = model->MaxX + m, minX = model->MinX - m, maxY = model->MaxY + m, minY = model->MinY - m;
  PolylineSpec spec;
  spec.Attach = kAttachHeading;
  if (AddPolylinePoints(b.Model, b.CalcOnly, spec,
                        {{maxX, maxY, 0}, {minX, maxY, 0}, {minX, minY, 0}, {maxX, minY, 0}, {maxX, maxY, 0}}) != 1)
    return -1;
  // The frame just added is the list's tail. The return above matters here, since after a failed
  // add the tail could be another element or none.
  static_cast<ShapeElement*>(b.Model->Elements.Tail)->ComponentMask = 1;
  return 1;
}
