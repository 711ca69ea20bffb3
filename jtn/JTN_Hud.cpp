// The content of a roundabout's head-up display tables and their drawing.
#include "jtn/JTN_Hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <utility>

#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "JunctionAccessors.h"
#include "JunctionStandards.h"
#include "Slots.h"
#include "Styles.h"
#include "agencode/AGENCODE_HeadUpDisplay.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_sChar.h"
#include "jtn/JTN_CallRecord.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_CalcHelpers.h"
#include "jtn/JTN_DRAW.h"
#include "jtn/JTN_FastestPaths.h"
#include "jtn/JTN_Standards.h"
#include "lib_geom.h"

namespace {

// The status-symbol element of the tables.
constexpr int32_t kHudStatusElement = 20021;
// A stored location counts as unset only when both coordinates are this
// close to 0.
constexpr double kUnsetLocation = 1e-4;
// The junction table has the label column and one column per arm; arms
// beyond the ninth have their own tables only.
constexpr int32_t kJunctionTableArms = kHudColumns - 1;
// Layout sizes at zoom 100, in metres.
constexpr double kLineHeight = 1.5;
constexpr double kNarrowestColumn = 10;
constexpr double kCharacterWidth = 0.33;

// The five fastest paths: their radius and speed bits.
struct PathBits {
  int32_t radius;
  int32_t speed;
};
constexpr PathBits kPathBits[5] = {{0x400, 0x800}, {0x10000, 0x20000}, {0x1000, 0x2000}, {0x40000, 0x80000},
                                   {0x4000, 0x8000}};
constexpr int32_t kFastestLineRadius = 0x100000;
constexpr int32_t kFastestLineSpeed = 0x200000;
constexpr int32_t kFlags2MaxRadius = 0x10;
constexpr int32_t kFlags2MaxSpeed = 0x20;
constexpr int32_t kFlags2Deflection = 0x40;
constexpr int32_t kDiameterBits[3] = {0x10000000, 0x20000000, 0x40000000};
constexpr int32_t kCapacityBits = 0xF000000;
// The junction's Flags: its fastest paths are calculated.
constexpr int32_t kJunctionFastestPathsOn = 0x4;
// The capacity link is on (ArcadyFlags).
constexpr int32_t kCapacityLinkOn = 0x1;
// While the link is on, the junction's Flags bit, or the fastest-line
// speed line of the table, that puts the pin over every arm column.
constexpr int32_t kJunctionPinColumns = 0x400000;
// The colour number of the sequence line.
constexpr int32_t kHudColourSequence = 9;

// The drawing's display units.
struct Units {
  double length = 1e6;  // internal units (micrometres) per unit
  double speed = 1;
  std::u16string lengthName = u"m";
  std::u16string speedName;
};

Units DisplayUnits(const Junction* junction) {
  Units units;
  const DrawingSettings* settings = junction->HostData.DrawingSettings;
  char16_t name[32] = {};
  if (settings && settings->ReportingUnits && settings->ReportingUnits->Factor > 0) {
    units.length = settings->ReportingUnits->Factor;
    if (GetUnitAbbreviation(settings->ReportingUnits, name, 32) == 1) units.lengthName = name;
  }
  if (settings && settings->ReportingSpeedUnits && settings->ReportingSpeedUnits->Factor > 0) {
    units.speed = settings->ReportingSpeedUnits->Factor;
    name[0] = u'\0';
    if (GetUnitAbbreviation(settings->ReportingSpeedUnits, name, 32) == 1) units.speedName = name;
  }
  return units;
}

// A drawing-unit length in the display unit.
double ShownLength(const Junction* junction, const Units& units, double drawing) {
  return drawing / CorvaldCadEntity::_1m(junction) * 1e6 / units.length;
}

std::u16string Text(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

std::u16string Format(const char* format, double value, const std::u16string& unit) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return Text(buffer) + (unit.empty() ? u"" : u" " + unit);
}

std::u16string Message(int32_t id) {
  char16_t text[128] = {};
  GetQZCoreString(id, text, static_cast<int32_t>(sizeof text), nullptr, nullptr, nullptr, nullptr);
  return text;
}

// One line of a table: the label followed by ": " unless labels are off.
struct Column {
  Junction* junction;
  cHeadUpDisplay* table;
  int32_t column;
  int32_t* line;
  int32_t flags;
  cHeadUpDisplayCell* Put(const std::u16string& label, const std::u16string& value, int32_t colourNumber) {
    std::u16string shown = (flags & kHudSettingNoLabels) ? u"" : label;
    if (!shown.empty() && shown.find(u':') == std::u16string::npos) shown += u": ";
    cHeadUpDisplayCell* cell =
        SetHudValueCell(table, column, *line, shown.c_str(), value.c_str(), GetRGBColour(colourNumber), true);
    ++*line;
    return cell;
  }
  void Bar(cHeadUpDisplayCell* cell, double ratio, int32_t colourNumber) {
    if (cell && !(flags & kHudSettingNoBars)) SetHudCellBar(cell, true, ratio, GetRGBColour(colourNumber));
  }
};

const DesignStandardsValue* PathRadiusLimit(const JunctionStandard* standard, int32_t n) {
  if (!standard) return nullptr;
  const DesignStandard_JunctionVehiclePaths& p = standard->VehiclePaths;
  switch (n) {
    case 1: return &p.EntryTurnRadius;
    case 2: return &p.Turn180Radius;
    case 3: return &p.ExitTurnRadius;
    case 4: return &p.Turn270Radius;
    case 5: return &p.Turn90Radius;
    default: return &p.FastestLineRadius;
  }
}
const DesignStandardsValue* PathSpeedLimit(const JunctionStandard* standard, int32_t n) {
  if (!standard) return nullptr;
  const DesignStandard_JunctionVehiclePaths& p = standard->VehiclePaths;
  switch (n) {
    case 1: return &p.EntryTurnSpeed;
    case 2: return &p.Turn180Speed;
    case 3: return &p.ExitTurnSpeed;
    case 4: return &p.Turn270Speed;
    case 5: return &p.Turn90Speed;
    default: return &p.FastestLineSpeed;
  }
}

// The colour rule of HudValueColour, with a warning percentage of the
// junction's own that replaces the standard's when positive.
bool LimitColour(const Junction*, double value, const DesignStandardsValue* standard, double scale,
                 double ownWarning, double* ratio, int32_t* colour, int32_t* secondColour) {
  int32_t c = kHudColourText;
  double q = 0;
  bool any = false;
  if (standard) {
    const int context = 1;
    double warning = -1, most = 0, least = 0;
    const double thousandth = 1e-3;
    if (ownWarning > 0)
      warning = std::min(ownWarning, 100.0);
    else if (GetDesignStandardsValueDouble(&context, standard, kValueDefaultSet, &warning, &thousandth) == 1)
      warning = std::clamp(warning * 100, 0.0, 100.0);
    else
      warning = -1;
    const bool hasMost = GetDesignStandardsValueDouble(&context, standard, kValueMaximumSet, &most, &scale) == 1;
    const bool hasLeast = GetDesignStandardsValueDouble(&context, standard, kValueMinimumSet, &least, &scale) == 1;
    any = hasMost || hasLeast;
    bool done = false;
    if (hasMost) {
      // A maximum of 0 or less gives no share: a value above it is full.
      q = most > 0 ? value / most : (value > most ? 1.0 : 0.0);
      if (value > most) {
        c = kHudColourRed;
        done = true;
      } else {
        c = warning >= 0 && value > (100 - warning) / 100 * most ? kHudColourAmber : kHudColourGreen;
      }
    }
    if (hasLeast && !done) {
      if (value < least) {
        c = kHudColourRed;
        q = 1;
      } else if (warning >= 0 && value < (1 + warning / 100) * least) {
        c = kHudColourAmber;
      }
    }
  }
  if (ratio) *ratio = q;
  if (colour) *colour = c;
  if (secondColour) *secondColour = kHudColourText;
  return any;
}

// The colour and bar ratio of a fastest path's radius and speed: the one
// with the larger share of its limit (the radius on equal shares).
bool PathColour(Junction* junction, bool radiusShown, double radius, bool speedShown, double speed, int32_t n,
                double* ratio, int32_t* colour) {
  *ratio = 0;
  *colour = kHudColourText;
  const JunctionStandard* standard = junction->Type == kJunctionKindRoundabout ? junction->Standard : nullptr;
  if (!standard) return false;
  double rr = 0, sr = 0;
  int32_t rc = kHudColourText, sc = kHudColourText, second = 0;
  // The junction's own warning percentages, one per path (the fastest
  // line's at 9), replace the standard's when positive.
  const JunctionRoundabout* roundabout = AsRoundabout(junction);
  const bool own = roundabout && n >= 0 && n < kJunctionWarningPercentages;
  const double radiusWarning = own ? roundabout->RadiusWarningPercentage[n] : 0;
  const double speedWarning = own ? roundabout->SpeedWarningPercentage[n] : 0;
  const bool r = radiusShown && LimitColour(junction, radius, PathRadiusLimit(standard, n),
                                            CorvaldCadEntity::LengthScale(junction), radiusWarning, &rr, &rc, &second);
  const bool s = speedShown &&
                 LimitColour(junction, speed, PathSpeedLimit(standard, n), 1.0, speedWarning, &sr, &sc, &second);
  if (r && (!s || rr >= sr)) {
    *ratio = rr;
    *colour = rc;
  } else if (s) {
    *ratio = sr;
    *colour = sc;
  }
  return r || s;
}

// The capacity-geometry lines' labels, in the order the lines are filled.
constexpr const char16_t* kGeometryLabels[] = {u"Entry Width (E)",
                                               u"Approach Half Width (V)",
                                               u"Minimum Half Width (VM)",
                                               u"Inter Arm Inscribed Diameter (D)",
                                               u"Effective Flare (L')",
                                               u"Effective Flare (LM)",
                                               u"Entry Radius (R)",
                                               u"Next Arm Distance (Dist)",
                                               u"Curbline Distance (K)",
                                               u"Approach Grade (G50)",
                                               u"Entry Angle (Phi)"};
constexpr const char16_t* kDiameterLabels[3] = {u"Inscribed Diameter", u"Center Island Diameter", u"Apron Diameter"};

// Whether the capacity lines are filled: the link is on, and while the
// junction is dragged only when the link asks for them.
bool CapacityLinesShown(const Junction* junction) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r || !(r->ArcadyFlags & kCapacityLinkOn)) return false;
  return !IsJunctionBeingDragged(junction) || (r->ArcadyLinkState & 0x2);
}

// Whether the capacity program gives the junction the result of the line:
// the junction's capacity flags mark each result available.
bool CapacityResultAvailable(const Junction* junction, int32_t bit) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r) return false;
  const int32_t available = bit == kHudSettingLOS     ? 0x100
                            : bit == kHudSettingRFC   ? 0x200
                            : bit == kHudSettingQueue ? 0x400
                            : bit == kHudSettingDelay ? 0x800
                                                      : 0;
  return (r->ArcadyFlags & available) != 0;
}

void FillDiameterLines(Junction* junction, Column& out, int32_t flags, int32_t span, const Units& units) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r) return;
  const double values[3] = {GetInscribedCircleDiameter(junction), r->CentreIslandDiameter,
                            2 * (r->CentreIslandDiameter / 2 + r->ApronWidth)};
  for (int32_t i = 0; i < 3; ++i) {
    if (!(flags & kDiameterBits[i])) continue;
    std::u16string label = (out.flags & kHudSettingNoLabels) ? u"" : std::u16string(kDiameterLabels[i]) + u" : ";
    cHeadUpDisplayCell* cell =
        SetHudValueCell(out.table, out.column, *out.line, label.c_str(),
                        Format("%.2f", ShownLength(junction, units, values[i]), units.lengthName).c_str(),
                        GetRGBColour(kHudColourText), true);
    if (cell) cell->Span = std::max(span, 0);
    ++*out.line;
  }
}

void FillCapacityLines(Junction* junction, JunctionArm* arm, Column& out, int32_t flags) {
  if (!CapacityLinesShown(junction)) return;
  const JunctionArmHUDValues& v = arm->HUDValues;
  if (!v.ResultsPresent) {
    // Nothing reported yet: the one junction table keeps a blank for every
    // line asked for so that the other arms' lines stay level with the
    // labels; an arm's own table leaves them out.
    if (flags & kHudSettingJunctionTable)
      for (int32_t bit : {kHudSettingRFC, kHudSettingLOS, kHudSettingQueue, kHudSettingDelay, kHudSettingSequence})
        if (flags & bit) out.Put(u"", u"", kHudColourText);
    return;
  }
  struct Result {
    int32_t bit;
    const char16_t* label;
    const HUDDataValue* value;
    const char* format;
    int32_t colour;
  };
  const Result results[] = {{kHudSettingRFC, u"RFC", &v.RFC, "%.3f", kHudColourGreen},
                            {kHudSettingLOS, u"ARCADY LOS", &v.LOS, nullptr, 0},
                            {kHudSettingQueue, u"Queue", &v.Queue, "%.2f", 5},
                            {kHudSettingDelay, u"Delay", &v.Delay, "%.2f", 43}};
  for (const Result& result : results) {
    if (!(flags & result.bit)) continue;
    if (!CapacityResultAvailable(junction, result.bit)) {
      // The junction table keeps its lines level with its label column.
      if (flags & kHudSettingJunctionTable) out.Put(u"", u"", kHudColourText);
      continue;
    }
    const HUDDataValue& value = *result.value;
    std::u16string text = value.DisplayText;
    int32_t colour = value.Colour >= 1 ? value.Colour : result.colour;
    if (!result.format) {
      // The level of service is a letter.
      const char16_t letter = text.empty() ? static_cast<char16_t>(u'A' + std::clamp(static_cast<int32_t>(value.Value), 0, 25)) : text[0];
      if (text.empty()) text = std::u16string(1, letter);
      if (value.Colour < 1)
        colour = (letter == u'A' || letter == u'B')   ? kHudColourGreen
                 : (letter == u'C' || letter == u'D') ? kHudColourAmber
                 : (letter == u'E' || letter == u'F') ? kHudColourRed
                                                      : 4;
    } else if (text.empty()) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, result.format, value.Value);
      text = Text(buffer);
    }
    if (result.bit == kHudSettingRFC && (value.Flags & 0x8)) colour = kHudColourRed;
    cHeadUpDisplayCell* cell = out.Put(result.label, text, colour);
    double ratio = value.PercentFill > 0 ? value.PercentFill : value.Value;
    if (result.bit == kHudSettingDelay && !(value.PercentFill > 0)) ratio = std::fabs(std::trunc(value.Value / 10));
    out.Bar(cell, ratio, colour);
  }
  if (flags & kHudSettingSequence) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d/%d", v.Sequence[0], v.Sequence[1]);
    out.Put(u"Seq", Text(buffer), kHudColourSequence);
  }
}

// The status symbol over an arm's column: the flag (1) or the plain style
// (2) by what the capacity program reported for it, once results are in and
// the junction takes them; else the pin (3) while the link is on and the
// arm's sequence runs backwards, the junction asks for it (its Flags
// 0x400000) or the table shows the fastest-line speed; else none.
int32_t ColumnStatusStyle(const Junction* junction, const JunctionArm* arm, int32_t flags) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r) return 0;
  const JunctionArmHUDValues& v = arm->HUDValues;
  if ((flags & kCapacityBits) && v.ResultsPresent && (r->ArcadyFlags & 0xF00)) {
    if (v.ResultStatus & 0x2) return 1;
    if (v.ResultStatus & 0x1) return 2;
  }
  if (!(r->ArcadyFlags & kCapacityLinkOn)) return 0;
  if (v.Sequence[1] < v.Sequence[0] || (junction->Flags & kJunctionPinColumns) || (flags & kFastestLineSpeed))
    return 3;
  return 0;
}

// The fastest line's radius and speed. A speed the junction's speed text
// refuses (below 0, or beyond what a vehicle reaches) shows red without a
// bar; otherwise the standard's fastest-line limits colour the line, or,
// where the standard has none, the arm's entry speed limit.
void FillFastestLine(Junction* junction, JunctionArm* arm, int32_t flags, const Units& units, Column& out) {
  constexpr int32_t kFastestLineSpeedMessage = 10978;
  constexpr int32_t kFastestLine = 9;
  const bool radius = flags & kFastestLineRadius, speed = flags & kFastestLineSpeed;
  const JunctionArmHUDValues& v = arm->HUDValues;
  const std::u16string label = radius && speed ? u"FL" : radius ? u"FL Radius" : u"FL Speed";
  if (!(v.FastestLineSpeed > 0)) {
    out.Put(label, u"Error", kHudColourText);
    return;
  }
  std::u16string value;
  if (radius) value = Format("%.2f", ShownLength(junction, units, v.FastestLineRadius), units.lengthName);
  if (radius && speed) value += u" / ";
  if (speed) value += Format("%.2f", v.FastestLineSpeed, units.speedName);
  char16_t checked[128];
  if (speed && FormatJunctionValue(junction, v.FastestLineSpeed, checked, static_cast<int32_t>(sizeof checked),
                                   kFastestLineSpeedMessage) != 1) {
    out.Put(label, value, kHudColourRed);
    return;
  }
  double ratio = 0;
  int32_t colour = kHudColourText;
  const bool limited =
      PathColour(junction, radius, v.FastestLineRadius, speed, v.FastestLineSpeed, kFastestLine, &ratio, &colour);
  if (!limited && arm->Entry.SpeedLimit > 0) {
    // The stored speed is in the drawing's speed unit; the limit in metres
    // per second.
    const double metresPerSecond = v.FastestLineSpeed * JunctionSpeedUnitFactor(junction) * 1e-6;
    colour = metresPerSecond <= arm->Entry.SpeedLimit ? kHudColourGreen : kHudColourRed;
  }
  cHeadUpDisplayCell* cell = out.Put(label, value, colour);
  if (ratio > 0) out.Bar(cell, ratio, colour);
}

void FillArmColumn(Junction* junction, JunctionArm* arm, int32_t flags, int32_t flags2, Column& out) {
  const Units units = DisplayUnits(junction);
  const JunctionArmHUDValues& v = arm->HUDValues;
  SetHudColumnStyle(out.table, out.column, ColumnStatusStyle(junction, arm, flags));
  if (flags & kHudSettingJunctionName) out.Put(u"", std::u16string(sCharPtr(junction->HostData.Title)), kHudColourText);
  if (flags & kHudSettingArmName) {
    char16_t name[128] = {};
    GetJunctionArmName(arm, name, 128);
    out.Put(u"", name, kHudColourText);
  }
  for (int32_t n = 1; n <= 5; ++n) {
    const bool radius = flags & kPathBits[n - 1].radius, speed = flags & kPathBits[n - 1].speed;
    if (!radius && !speed) continue;
    const JunctionArmPathRadius& path = v.Paths[n];
    const std::u16string r = Message(n == 5 ? 10869 : 11274 + n), s = Message(11302 + n);
    const std::u16string label = radius && speed ? r + u" / " + s : radius ? r : s;
    if (!path.Active) {
      out.Put(label, u" N/A ", kHudColourText);
      continue;
    }
    std::u16string value;
    if (radius) value = Format("%.2f", ShownLength(junction, units, path.Radius), units.lengthName);
    if (radius && speed) value += u" / ";
    if (speed) value += Format("%.2f", path.Speed, units.speedName);
    double ratio = 0;
    int32_t colour = kHudColourText;
    PathColour(junction, radius, path.Radius, speed, path.Speed, n, &ratio, &colour);
    cHeadUpDisplayCell* cell = out.Put(label, value, colour);
    if (ratio > 0) out.Bar(cell, ratio, colour);
  }
  if ((flags & (kFastestLineRadius | kFastestLineSpeed)) && (junction->Flags & kJunctionFastestPathsOn))
    FillFastestLine(junction, arm, flags, units, out);
  if ((flags2 & (kFlags2MaxRadius | kFlags2MaxSpeed)) != 0) {
    const bool radius = flags2 & kFlags2MaxRadius, speed = flags2 & kFlags2MaxSpeed;
    const double r1 = arm->Entry.IntersectPoints.Radius;
    const std::u16string label = radius && speed ? u"R1 / V1 Max" : radius ? u"R1 Max" : u"V1 Max";
    std::u16string value = u" N/A ";
    if (r1 > 0) {
      value.clear();
      if (radius) value = Format("%.2f", ShownLength(junction, units, r1), units.lengthName);
      if (radius && speed) value += u" / ";
      if (speed) value += Format("%.2f", arm->Entry.IntersectPoints.RadiusSpeed * 1e6 / units.speed, units.speedName);
    }
    out.Put(label, value, kHudColourText);
  }
  if (flags2 & kFlags2Deflection) {
    int32_t colour = kHudColourText;
    const JunctionStandard* standard = junction->Standard;
    bool limited = false;
    double barRatio = 1;
    if (standard) {
      double ratio = 0;
      int32_t second = 0;
      const double scale = CorvaldCadEntity::LengthScale(junction);
      const DesignStandardsValue* limit = &standard->Arm.Deflection;
      limited = HudValueColour(junction, arm->Deflection, limit, scale, &ratio, &colour, &second);
      if (limited) {
        colour = colour == kHudColourRed ? kHudColourRed : kHudColourGreen;
        // The bar shows where the deflection lies in the standard's range;
        // outside it, or without both ends, it is full.
        const int context = 1;
        double least = 0, most = 0;
        if (GetDesignStandardsValueDouble(&context, limit, kValueMinimumSet, &least, &scale) == 1 &&
            GetDesignStandardsValueDouble(&context, limit, kValueMaximumSet, &most, &scale) == 1 && most > least &&
            arm->Deflection >= least && arm->Deflection <= most)
          barRatio = arm->Deflection / (most - least);
      }
    }
    cHeadUpDisplayCell* cell =
        out.Put(u"Deflection", Format("%.2f", ShownLength(junction, units, arm->Deflection), units.lengthName), colour);
    if (limited) out.Bar(cell, barRatio, colour);
  }
  if (flags & kHudSettingGeometry) {
    struct Geometry {
      const char16_t* label;
      double metres;
      bool angle;
      bool percent;
    };
    // Line by line as kGeometryLabels.
    const Geometry lines[] = {{kGeometryLabels[0], v.E, false, false},  {kGeometryLabels[1], v.V, false, false},
                              {kGeometryLabels[2], v.VM, false, false}, {kGeometryLabels[3], v.D, false, false},
                              {kGeometryLabels[4], v.L, false, false},  {kGeometryLabels[5], v.LM, false, false},
                              {kGeometryLabels[6], v.R, false, false},  {kGeometryLabels[7], v.Dist, false, false},
                              {kGeometryLabels[8], v.K, false, false},  {kGeometryLabels[9], v.G50, false, true},
                              {kGeometryLabels[10], v.PHI, true, false}};
    for (const Geometry& g : lines) {
      std::u16string value;
      if (g.percent)
        value = Format("%.1f", g.metres, u"%");
      else if (g.angle)
        value = Format("%.3f", g.metres, u"\u00b0");
      else
        value = Format("%.3f", g.metres * 1e6 / units.length, units.lengthName);
      const int32_t colour = g.angle && (arm->Flags & 0x8000000) ? kHudColourRed : kHudColourText;
      out.Put(g.label, value, colour);
    }
  }
  FillCapacityLines(junction, arm, out, flags);
  if (flags & kHudSettingDiameters) FillDiameterLines(junction, out, flags, 0, units);
}

// Where an unset or unfixed table goes: the stored location when fixed.
bool KeepsLocation(const Junction* junction, const cHeadUpDisplay& table) {
  const int32_t fixed = IsJunctionBeingDragged(junction) ? kHudTableLocationFixed : kHudTableUserPlaced;
  if (!(table.HudFlags & fixed)) return false;
  // A location at the origin is one never set.
  return !(std::fabs(table.Location.x) <= kUnsetLocation && std::fabs(table.Location.y) <= kUnsetLocation);
}

sPoint Along(const sPoint& p, double angle, double distance) {
  return sPoint{p.x + distance * std::cos(angle), p.y + distance * std::sin(angle), p.z};
}

void SetUpTable(Junction* junction, cHeadUpDisplay* table, int32_t flags, bool arrows) {
  ClearJunctionHUD(table);
  SetHudDrawOrder(table, Settings ? Settings->HostProductCode : 0);
  SetHudLeader(table, (flags & kHudSettingLeaders) != 0, nullptr, -1, kHudTableElement);
  if (arrows)
    table->DisplayOptions |= kHudOptionArrows;
  else
    table->DisplayOptions &= ~kHudOptionArrows;
  if (const StyleAttrib* element = IsJunctionElementVisible(junction, kHudTableElement))
    if (element->RGB) SetHudBackgroundColour(table, element->RGB);
  table->ElementID = kHudTableElement;
}

// How far a slip lane pushes the junction table out beyond the inscribed
// circle at the gap beside its arm: the slip lane's lane widths and kerb
// offsets; 0 for an arm without slip lanes.
double SlipLaneAllowance(const JunctionArm* arm) {
  if (!arm || !JunctionArm::HasSlipLanes(arm)) return 0;
  const JunctionArmSlipLane& s = arm->SlipLane;
  return s.General.InnerLaneWidth + (s.General.SlipLaneType != 0 ? s.General.OuterLaneWidth : 0.0) +
         s.Curve.InnerCurbOffset + s.Curve.OuterCurbOffset;
}

// The distance from `from` along the bearing to the line's nearest crossing
// of it within a kilometre; false when the bearing misses the line.
bool ReachAlongBearing(const Junction* junction, const sPLine* line, const sPoint& from, double bearing,
                       double* reach) {
  if (!sPLine::IsALine(line)) return false;
  sPoint far{};
  VectorEnd(&from, 1000 * CorvaldCadEntity::_1m(junction), bearing, &far);
  bool found = false;
  for (const sPLineVertex* v = line->FirstVertex; v && v->Next; v = v->Next) {
    sPoint x{};
    if (LinesIntersectWithinLength(&from, &far, &v->Point, &v->Next->Point, &x) != 1) continue;
    const double d = Distance2D(&from, &x);
    if (!found || d < *reach) *reach = d;
    found = true;
  }
  return found;
}

// How much farther an arm's table stands to clear the arm's own slip lane
// when that lane curves round in a single arc: to where the table's bearing
// meets the slip lane's outer line on the entry (or on the next exit arm's
// exit), and 2 m beyond; 0 without such a slip lane or when the bearing
// misses it.
double SlipLaneClearance(const Junction* junction, const JunctionArm* arm, const sPoint& from, double bearing) {
  if (!JunctionArm::HasSlipLanes(arm) || !JunctionArm::SlipLaneMiddleCurveIsArcOnly(arm)) return 0;
  if (!sPLine::IsALine(&arm->Entry.CalculatedLines.SlipLaneInnerDefinitionLine)) return 0;
  double reach = 0;
  if (!ReachAlongBearing(junction, &arm->Entry.CalculatedLines.SlipLaneOuterDefinitionLine, from, bearing, &reach)) {
    const JunctionArm* exit = FindNextExitArm(junction, arm, 0);
    if (!exit || !ReachAlongBearing(junction, &exit->Exit.CalculatedLines.SlipLaneOuterDefinitionLine, from, bearing,
                                    &reach))
      return 0;
  }
  return reach + 2 * CorvaldCadEntity::_1m(junction);
}

// The turn of an arm's table that turns with its arm: the direction of the
// entry inner definition line at its point nearest the table, while the
// table stands within one and a half inscribed diameters of the junction
// along the arm's adjusted alignment (its last vertex lies at the junction);
// farther out, or without those lines, none.
double TableTurnAlongArm(const Junction* junction, const JunctionArm* arm, const sPoint& at) {
  const sPLine* alignment = &arm->AdjustedAlignment;
  const sPLine* inner = &arm->Entry.CalculatedLines.InnerDefinitionLine;
  if (!sPLine::IsALine(alignment) || !sPLine::IsALine(inner)) return 0;
  sPoint foot{};
  double offset = 0, along = 0, tangent = 0;
  sPLineVertex* vertex = nullptr;
  if (MinDistanceTosPLine(alignment, &at, &foot, &offset, &vertex, &along, &tangent) != 1) return 0;
  const double fromJunction = sPLineLength(alignment, nullptr) - along;
  if (fromJunction > 1.5 * GetInscribedCircleDiameter(junction)) return 0;
  vertex = nullptr;
  if (MinDistanceTosPLine(inner, &at, &foot, &offset, &vertex, &along, &tangent) != 1) return 0;
  return tangent;
}

bool Lay(Junction* junction, cHeadUpDisplay* table, const sPoint& at, double zoom, bool shift) {
  const double m = CorvaldCadEntity::_1m(junction);
  if (!LayoutHeadUpDisplay(table, &at, kLineHeight * m * zoom / 100, kNarrowestColumn * m * zoom / 100,
                           zoom, kCharacterWidth * m, shift))
    return false;
  table->HudFlags |= kHudTableBuilt;
  return true;
}

}  // namespace

double GetInscribedCircleDiameter(const Junction* junction) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r || r->Type != kJunctionKindRoundabout) return 0;
  double lanes = 0;
  for (int32_t i = 0; i < std::clamp(r->CirculatoryLanes, 1, 4); ++i) lanes += r->CirculatoryLaneWidths[i];
  return 2 * (r->CentreIslandDiameter / 2 + r->ApronWidth + r->InsideLaneOffset + lanes + r->CurbOffset);
}

int32_t CountHudLines(const Junction* junction, int32_t flags, int32_t flags2) {
  int32_t lines = 0;
  // Room for the capacity results, whether or not the link has brought
  // them yet: the requested ones (those the junction has available, unless
  // the one table lists them all) and the sequence line.
  if (flags & kCapacityBits) {
    for (int32_t bit : {kHudSettingLOS, kHudSettingRFC, kHudSettingQueue, kHudSettingDelay})
      lines += (flags & bit) && ((flags & kHudSettingJunctionTable) || CapacityResultAvailable(junction, bit));
    ++lines;
  }
  lines += (flags & kHudSettingJunctionName) != 0;
  lines += (flags & kHudSettingArmName) != 0;
  for (const PathBits& bits : kPathBits) lines += (flags & (bits.radius | bits.speed)) != 0;
  lines += (flags & (kFastestLineRadius | kFastestLineSpeed)) != 0;
  if (flags & kHudSettingGeometry) lines += 12 + 3;
  else
    for (int32_t bit : kDiameterBits) lines += (flags & bit) != 0;
  lines += (flags2 & (kFlags2MaxRadius | kFlags2MaxSpeed)) != 0;
  lines += (flags2 & kFlags2Deflection) != 0;
  return lines;
}

bool HudValueColour(const Junction* junction, double value, const DesignStandardsValue* standard, double scale,
                    double* ratio, int32_t* colour, int32_t* secondColour) {
  return LimitColour(junction, value, standard, scale, 0, ratio, colour, secondColour);
}

int32_t BuildArmHud(Junction* junction, JunctionArm* arm) {
  if (!junction || !arm) return -1;
  if ((arm->Flags & kArmBeingFreed) || !JunctionArm::EntryAllowed(arm)) return 1;
  const int32_t settings = junction->HUD.Flags;
  if (!(settings & kHudSettingEnabled) || !(settings & kHudContentBits)) return 1;
  int32_t flags = settings;
  if (flags & kHudSettingGeometry) flags |= kHudSettingDiameters;
  cHeadUpDisplay* table = &arm->HeadUpDisplay;
  double zoom = table->ZoomLevel > 0 ? table->ZoomLevel : HudZoom(&junction->HUD.Display);
  zoom = std::clamp(zoom, 10.0, 500.0);
  table->ZoomLevel = zoom;
  SetUpTable(junction, table, flags, (settings & kHudSettingArrows) != 0);
  const double m = CorvaldCadEntity::_1m(junction);
  sPoint at = table->Location;
  if (!KeepsLocation(junction, *table)) {
    const JunctionArmIntersectPoints& p = arm->Entry.IntersectPoints;
    const sPoint& from = p.PointB;
    double direction = CalcAngle(&p.PointH1, &p.PointB) + table->OffsetAngle;
    if (JunctionArm::HasSlipLanes(arm)) direction -= 0.25;
    const double reach = 1.2 * CountHudLines(junction, flags, junction->HUD.Flags2) * kLineHeight * m * zoom / 100 +
                         SlipLaneClearance(junction, arm, from, direction);
    at = Along(from, direction, reach);
  }
  // A table held while the junction is dragged keeps the turn it had and
  // is laid out shifted.
  const bool held = IsJunctionBeingDragged(junction) && (junction->HUD.Flags2 & 6) == 2;
  if (held) {
    // The stored orientation stays as it is.
  } else if (settings & kHudSettingTurnWithArm) {
    SetHudOrientation(table, TableTurnAlongArm(junction, arm, at), true);
  } else {
    SetHudOrientation(table, 0, false);
  }
  int32_t line = 0;
  Column out{junction, table, 0, &line, flags};
  FillArmColumn(junction, arm, flags, junction->HUD.Flags2, out);
  if (Lay(junction, table, at, zoom, held)) SetHudLocation(table, &at);
  return 1;
}

int32_t BuildJunctionHud(Junction* junction, JunctionArm* arm) {
  if (!junction) return -1;
  const int32_t settings = junction->HUD.Flags;
  if (!(settings & kHudSettingEnabled) || !(settings & kHudContentBits)) return 1;
  if (arm) return BuildArmHud(junction, arm);
  if (!(settings & kHudSettingJunctionTable)) return 1;
  cHeadUpDisplay* table = &junction->HUD.Display;
  int32_t arms = 0;
  while (arms < kJunctionMaxArms && junction->ArmTable[arms].Arm) ++arms;
  SetUpTable(junction, table, settings, false);
  SetHudOrientation(table, 0, false);
  if (!(table->ZoomLevel > 0)) table->ZoomLevel = 100;
  const Units units = DisplayUnits(junction);
  int32_t line = 0;
  SetHudCell(table, 0, &line, GetRGBColour(kHudColourText), 0, std::u16string(sCharPtr(junction->HostData.Title)).c_str());
  int32_t flags = (settings & ~kHudSettingJunctionName) | kHudSettingArmName | kHudSettingNoLabels;
  if (!(junction->Flags & kJunctionFastestPathsOn)) flags &= ~(kFastestLineRadius | kFastestLineSpeed);
  if (flags & kHudSettingGeometry) flags |= kHudSettingDiameters;
  // The label column lists what each arm column shows, line for line.
  {
    int32_t labels = 1;
    const Column labelColumn{junction, table, 0, &labels, 0};
    for (int32_t n = 1; n <= 5; ++n) {
      const bool radius = flags & kPathBits[n - 1].radius, speed = flags & kPathBits[n - 1].speed;
      if (!radius && !speed) continue;
      const std::u16string r = Message(n == 5 ? 10869 : 11274 + n), s = Message(11302 + n);
      SetHudCell(table, 0, &labels, GetRGBColour(kHudColourText), 0,
                 (radius && speed ? r + u" / " + s : radius ? r : s).c_str());
    }
    if (flags & (kFastestLineRadius | kFastestLineSpeed))
      SetHudCell(table, 0, &labels, GetRGBColour(kHudColourText), 0, u"Fastest Path Calculation");
    if (junction->HUD.Flags2 & (kFlags2MaxRadius | kFlags2MaxSpeed))
      SetHudCell(table, 0, &labels, GetRGBColour(kHudColourText), 0, u"R1 / V1 Max");
    if (junction->HUD.Flags2 & kFlags2Deflection)
      SetHudCell(table, 0, &labels, GetRGBColour(kHudColourText), 0, u"Deflection");
    if (flags & kHudSettingGeometry)
      for (const char16_t* label : kGeometryLabels) SetHudCell(table, 0, &labels, GetRGBColour(kHudColourText), 0, label);
    if (CapacityLinesShown(junction)) {
      const std::pair<int32_t, const char16_t*> capacity[] = {
          {kHudSettingRFC, u"RFC"}, {kHudSettingLOS, u"ARCADY LOS"}, {kHudSettingQueue, u"Queue"}, {kHudSettingDelay, u"Delay"}};
      for (const auto& [bit, label] : capacity)
        if (flags & bit) SetHudCell(table, 0, &labels, GetRGBColour(kHudColourText), 0, label);
      // Beside each arm's sequence line.
      if (flags & kHudSettingSequence)
        SetHudCell(table, 0, &labels, GetRGBColour(kHudColourText), 0, u"Sequence Number");
    }
    (void)labelColumn;
  }
  int32_t rows = 0;
  for (int32_t j = 0; j < std::min(arms, kJunctionTableArms); ++j) {
    int32_t armLine = 0;
    Column out{junction, table, j + 1, &armLine, flags};
    FillArmColumn(junction, junction->ArmTable[j].Arm, flags & ~kHudSettingDiameters, junction->HUD.Flags2, out);
    rows = std::max(rows, armLine);
  }
  if (flags & kHudSettingDiameters) {
    int32_t diameterLine = std::max(rows, 1);
    // The diameters span the arm columns; their labels stand in the label
    // column beside them.
    int32_t labelLine = diameterLine;
    for (int32_t i = 0; i < 3; ++i)
      if (flags & kDiameterBits[i])
        SetHudCell(table, 0, &labelLine, GetRGBColour(kHudColourText), 0, kDiameterLabels[i]);
    Column out{junction, table, 1, &diameterLine, flags};
    FillDiameterLines(junction, out, flags, std::min(arms, kJunctionTableArms), units);
  }
  sPoint at = table->Location;
  if (!KeepsLocation(junction, *table)) {
    double gap = 0;
    int32_t slot = 0;
    if (GetLargestJunctionGapIndex(junction, &gap, &slot) != 1) gap = 0;
    const JunctionArm* beside = slot >= 0 && slot < kJunctionMaxArms ? junction->ArmTable[slot].Arm : nullptr;
    at = Along(junction->Location, gap, GetInscribedCircleDiameter(junction) + SlipLaneAllowance(beside));
  }
  if (Lay(junction, table, at, table->ZoomLevel, false)) SetHudLocation(table, &at);
  return 1;
}

int32_t UpdateJunctionHud(Junction* junction, JunctionArm* arm) {
  if (!junction) return 0;
  // Noted so that when the calculation refreshes the tables can be checked.
  RecordJunctionCall(arm ? "UpdateJunctionHud(arm)" : "UpdateJunctionHud");
  if (junction->Type == kJunctionKindIntersection) return -1;
  if (junction->Type != kJunctionKindRoundabout) return 0;
  return BuildJunctionHud(junction, arm);
}

int32_t DrawJunctionHud(DoFuncData* context, EntityAttribDetails*, Junction* junction, JunctionArm* arm) {
  if (!context || !junction) return -1;
  cHeadUpDisplay* table = arm ? &arm->HeadUpDisplay : &junction->HUD.Display;
  if (!(table->HudFlags & kHudTableBuilt)) return 1;
  const bool dragged = IsJunctionBeingDragged(junction);
  if (junction->HUD.Flags & kHudSettingLeaders) {
    const sPoint middle{(table->Outline[1].x + table->Outline[2].x) / 2, (table->Outline[1].y + table->Outline[2].y) / 2, 0};
    if (arm) {
      const sPoint& entry = arm->Entry.IntersectPoints.PointB;
      const sPoint& exit = arm->Exit.IntersectPoints.PointB;
      const sPoint target = Distance2D(&exit, &middle) < Distance2D(&entry, &middle) ? exit : entry;
      const bool shown = !(dragged && (junction->HUD.Flags2 & 6) == 2);
      SetHudLeader(table, shown, &target, 0.75, kHudTableElement);
    } else {
      // The arm point nearest the table's corner nearest the centre.
      const sPoint* corner = &table->Outline[1];
      for (int32_t i = 2; i <= 4; ++i)
        if (Distance2D(&table->Outline[i], &junction->Location) < Distance2D(corner, &junction->Location))
          corner = &table->Outline[i];
      sPoint target = junction->Location;
      bool first = true;
      for (int32_t n = 0; n < kJunctionMaxArms && junction->ArmTable[n].Arm; ++n) {
        const sPoint& p = junction->ArmTable[n].Arm->Entry.IntersectPoints.PointB;
        if (first || Distance2D(&p, corner) < Distance2D(&target, corner)) target = p;
        first = false;
      }
      SetHudLeader(table, true, &target, 0.5, kHudTableElement);
    }
  }
  table->ElementID = kHudTableElement;
  SetHudStatusSymbols(table, !dragged, kHudStatusElement);
  DrawHeadUpDisplay(table, context);
  return 1;
}
