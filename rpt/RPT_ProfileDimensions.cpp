// The profile sub-report's dimensions (request kind -20) and its frame (-23),
// and the formatting of lengths for their texts.
#include <algorithm>
#include <cmath>
#include <string>

#include "DrawingSettings.h"
#include "Paths.h"
#include "SystemSettings.h"
#include "Units.h"
#include "clay/CLAY_Units.h"
#include "clay/CLAY_Utilities.h"
#include "rpt/RPT_OutlineBuilder.h"
#include "rpt/RPT_OutlineModel.h"

namespace {

constexpr double kMetresFactor = 1000000;  // without any unit record

// The length unit a units flag selects: 0 the first of the drawing's two
// length records (library units), 1 the second (reporting units); the
// defaults' when the path's drawing has none.
const ScalingUnitDetails* LengthUnitOf(const PathHeader* path, int32_t unitsFlag) {
  const DrawingSettings* own = path ? path->HostData.DrawingSettings : nullptr;
  const DrawingSettings* defaults = Settings ? &Settings->DefaultDrawingSettings : nullptr;
  for (const DrawingSettings* s : {own, defaults}) {
    if (!s) continue;
    const ScalingUnitDetails* unit = unitsFlag == 1 ? s->ReportingUnits : s->LibraryUnits;
    if (unit && unit->Factor > 0) return unit;
  }
  return nullptr;
}

int32_t ClampedInt(double v) {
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

int32_t AddDimension(const OutlineBuild& b, int32_t unitsFlag, const DimensionPlace& at, double c, double d,
                     double e, double f, double g) {
  if (!(f > 0)) return 1;
  const double a = 0.525 * g;
  const double r = a / 4;
  char16_t text[64];
  GetFormatedValue(b.Path, unitsFlag, f, b.Scale, 1, 0, text, 64);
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

int32_t AddProfileDimensions(const OutlineBuild& b, int32_t unitsFlag, int32_t dimensionTextHeight,
                             int32_t detailsTextHeight) {
  const double h = dimensionTextHeight * b.Scale;
  if (h == 0) return 1;
  // Unit lengths above the elevation, alternating between two lines.
  const double base = b.Model->MaxY + 0.4 * h;
  const int32_t n = b.UnitCount();
  for (int32_t unit = n - 1; unit >= 0; --unit) {
    const SpineUnit& u = b.Unit(unit);
    const int32_t count = unit + 1;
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
  (void)detailsTextHeight;
  return 1;
}

int32_t AddProfileFrame(const OutlineBuild& b, int32_t dimensionTextHeight, int32_t detailsTextHeight) {
  const double m = std::max(dimensionTextHeight, detailsTextHeight) * b.Scale;
  const ShapeOutlines* model = b.Model;
  const double maxX = model->MaxX + m, minX = model->MinX - m, maxY = model->MaxY + m, minY = model->MinY - m;
  PolylineSpec spec;
  spec.Attach = kAttachHeading;
  if (AddPolylinePoints(b.Model, b.CalcOnly, spec,
                        {{maxX, maxY, 0}, {minX, maxY, 0}, {minX, minY, 0}, {maxX, minY, 0}, {maxX, maxY, 0}}) != 1)
    return -1;
  static_cast<ShapeElement*>(b.Model->Elements.Tail)->ComponentMask = 1;
  return 1;
}
