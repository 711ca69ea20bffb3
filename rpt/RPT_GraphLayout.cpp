// Size and placement of the steering graph and its small queries.
#include "rpt/RPT_GraphLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "PathModel.h"
#include "Paths.h"
#include "Reports.h"
#include "SpineVehicle.h"
#include "Slots.h"
#include "Units.h"
#include "DrawingSettings.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Utilities.h"
#include "clay/CLAY_sChar.h"

namespace {

// Works out the frame, corners, zero point and texts of a steering graph from its stored fields
// and its path. CalcGraphLayout settles the scales against the chart's width and height and stores
// the frame size in the graph. GraphFrameCorners runs it first, while GraphZeroPoint only reads
// the stored FrameHeight and so needs an earlier layout at the same scale. Both start at
// GraphBasePoint and turn about it. ScaleY is shared state: GraphDrawingScale swaps the drawing
// scale in around the outside queries.
constexpr int32_t kTitleMessage = 10486;  // "Path %1 %2"
constexpr int32_t kAngleUnitDegrees = 40;
constexpr int32_t kAngleUnitGrads = 42;

bool HasSteps(const PathHeader* path) { return path && FirstPoint(path); }

size_t Characters(const sChar* text) {
  const char16_t* t = text ? sCharText(text) : nullptr;
  return t ? std::char_traits<char16_t>::length(t) : 0;
}

// Under 0x4000 the text heights grow with the graph's vertical scale.
double TextScale(const SubReport_SteeringGraph* graph) {
  // A ScaleY of 0.1 gives factor 1, and 0.2 doubles the text. CalcGraphLayout applies the same
  // factor where `scaled` is set, so the two must change together.
  return (graph->GraphDataFlags & 0x4000) ? graph->ScaleY * 10.0 : 1.0;
}

// Without settings or a unit the answer is 0, which matches neither constant, so the formatters
// fall through to radians.
int32_t AngleUnitId(const DrawingSettings* settings) {
  const ScalingUnitDetails* unit = settings ? settings->ReportingAngularUnits : nullptr;
  return unit ? unit->UnitID : 0;
}

// Turns in plan only: the height is put back whatever RotatePoint does to it.
void Turn(sPoint* point, const sPoint& about, double rotation) {
  if (rotation == 0.0) return;
  const double z = point->z;
  RotatePoint(point, &about, rotation);
  point->z = z;
}

std::u16string Formatted(double value, const char16_t* suffix) {
  char16_t text[160];
  FormatDoubleUnits(value, suffix, 0, 2, true, text);
  return text;
}

}  // namespace

// The factor multiplies the text heights, so an unset 0 would shrink all text and margins to
// nothing; 1 leaves them as stored.
double GraphDistanceFactor(const PathHeader* path) {
  const double f = path ? path->HostData.DBUToDUFactorDistance : 0.0;
  return f == 0.0 ? 1.0 : f;
}

double GraphPathLength(const PathHeader* path) {
  const PathPoint* last = path ? LastPoint(path) : nullptr;
  return last ? last->DistanceFromStartofPathInDU : 0.0;
}

sPoint GraphBasePoint(const PathHeader* path, const SubReport_SteeringGraph* graph) {
  sPoint base{graph->BasePoint[0], graph->BasePoint[1], graph->BasePoint[2]};
  // Hung from the first unit's reference point at the first step, as a
  // profile is, so that both move alike with the path. Without steps there
  // is no reference point: the stored base point alone keeps the graph where
  // it was placed.
  if ((graph->DisplayFlags & 0x8) && HasSteps(path)) {
    const sPoint& reference = UnitLocationsOf(FirstPoint(path))[0].Point;
    base.x += reference.x;
    base.y += reference.y;
    base.z += reference.z;
  }
  return base;
}

// The graph's own title wins. Otherwise the message is filled with the path's ID and vehicle name,
// and a path title follows after a dash.
std::u16string GetGraphTitle(const PathHeader* path, const SubReport_SteeringGraph* graph) {
  if (Characters(graph->Title)) return sCharText(graph->Title);
  char16_t number[32];
  char16_t text[1024];
  const int32_t id = path ? path->HostData.ID : 0;
  std::u16string digits = std::u16string(u"");
  // Digits and a minus sign have the same codes in UTF-16, so widening each character is enough.
  // An int32_t takes at most 11 characters, which fits `number` with its terminator.
  for (char c : std::to_string(id)) digits.push_back(static_cast<char16_t>(c));
  std::copy(digits.begin(), digits.end(), number);
  number[digits.size()] = 0;
  const char16_t* name = path && path->SpineVehicle ? path->SpineVehicle->VehicleName : u"";
  // Emptied first, so that a service call which writes nothing yields an empty title rather than
  // stray memory.
  text[0] = 0;
  CallService<slot::GetQZCoreString>(kTitleMessage, text, static_cast<int32_t>(sizeof text), number, name,
                                     nullptr, nullptr);
  std::u16string title = text;
  if (path && Characters(path->HostData.Title)) title += std::u16string(u" - ") + sCharText(path->HostData.Title);
  return title;
}

void CalcGraphLayout(PathHeader* path, SubReport_SteeringGraph* graph) {
  const std::u16string title = GetGraphTitle(path, graph);
  const double P = GraphPathLength(path);
  const double F = GraphDistanceFactor(path);
  const double hD = graph->DetailsTextHeight * F;
  const double hW = graph->DimentionTextHeight * F;
  const double l = 1.5 * hW;
  const bool scaled = (graph->GraphDataFlags & 0x4000) != 0;

  // The chart spans 180 degrees, -90 to 90. A fixed Height of 36 gives ScaleY 0.2; without one, a
  // ScaleY of 0.5 gives Height 90.
  if (graph->Height != 0.0 && (graph->DisplayFlags & 0x20))
    graph->ScaleY = graph->Height / 180.0;
  else
    graph->Height = graph->ScaleY * 180.0;
  // Same choice along the path; a path without length gets scale 0 instead of a division by zero.
  if (graph->Width != 0.0 && (graph->DisplayFlags & 0x10))
    graph->ScaleX = P != 0.0 ? graph->Width / P : 0.0;
  else
    graph->Width = P * graph->ScaleX;

  // The left margin comes to 2.25 dimension text heights. GraphZeroPoint uses that figure
  // directly, so a change here must be made there too.
  double m = hW * 5 * 0.3 * 1.5;
  if (scaled) m *= graph->ScaleY * 10.0;
  double v = (static_cast<double>(title.size()) + 1) * hD * 0.3;
  double u = (static_cast<double>(Characters(graph->Footer)) + 1) * hW * 0.3;
  if (scaled) {
    v *= graph->ScaleX;
    u *= graph->ScaleX;
  }
  // The right margin is at least the left one and grows when title or footer is wider than the
  // chart: with Width 100, m 10 and v 130 it is 30, so the frame is 140 wide.
  const double A = std::max({m, v - graph->Width, u - graph->Width});
  // Two title heights above the chart, which GraphZeroPoint takes off again on its way down from
  // the frame's top.
  double B = 2 * hD;
  if (scaled) B *= graph->ScaleY * 10.0;

  const int32_t flags = graph->GraphDataFlags;
  // From here `a` gathers the height below the chart, mostly in rows of pitch l. A row drawn there
  // needs its share here, or it falls outside the frame.
  double a = 0;
  if (flags & (0x400 | 0x800)) a += 2 * l;
  if (flags & 0x1) a += l;
  const SpineVehicle* vehicle = path ? path->SpineVehicle : nullptr;
  const int32_t units = vehicle ? std::max(vehicle->NumberOfSpines, 0) : 0;
  const bool clearance = path && path->VerticalClearance;
  if (!clearance && vehicle) {
    const SpineUnit* unit = SpineUnitsOf(vehicle);
    // One row serves all such units together, hence the break at the first.
    if (flags & 0x40000) {
      for (int32_t i = 0; i < units; ++i)
        if (unit[i].MaxVirtualSecondarySteeringAngle != 0) {
          a += l;
          break;
        }
    }
    if ((flags & 0x100000) && HasSteps(path)) {
      for (int32_t i = units - 1; i >= 0; --i) {
        // These units are covered by the shared row above already; counting them here would add
        // their height twice.
        if (unit[i].MaxVirtualSecondarySteeringAngle != 0 && (flags & 0x40000)) continue;
        int32_t limited = 0, noCentre = 0;
        double angle = 0;
        sPoint centre{};
        // Only the answer matters: a unit gets a row when the angle can be calculated, and the
        // output values are dropped.
        if (CallService<slot::CalcSecondaryOrLinkedVirtualSteeringAngle>(path, FirstPoint(path), i, 1, &limited,
                                                                          &angle, &noCentre, &centre) == 1)
          a += l;
      }
    }
  }
  // One row for each unit after the first, so three units add two; the max keeps a path without
  // units from taking height away.
  if (flags & 0x4) a += std::max(units - 1, 0) * l;
  if (!clearance && (flags & (0x200 | 0x400))) a += 3 * l;
  if (Characters(graph->Footer)) a += 2 * l;
  a += l;
  if (scaled) a *= graph->ScaleY * 10.0;

  bool single = false, dbl = false;
  // The walk ends at the first section without a model or with mode 1, but what earlier sections
  // set still counts: modes 0, 1, 2 add one row, 0, 2, 1 add two.
  for (const PathSection* section = path ? FirstSection(path) : nullptr; section && section->Model;
       section = NextSection(section)) {
    const int32_t direction = section->Direction == 1 ? 1 : 0;
    const int32_t mode = section->Model->Steering[direction].SelectedMode;
    if (mode == 1) break;
    (mode > 1 ? dbl : single) = true;
  }
  if (single) a += l;
  if (dbl) a += l;

  graph->FrameWidth = m + graph->Width + A;
  graph->FrameHeight = B + graph->Height + a;
}

void GraphFrameCorners(PathHeader* path, SubReport_SteeringGraph* graph, sPoint corners[4]) {
  CalcGraphLayout(path, graph);
  const sPoint b = GraphBasePoint(path, graph);
  corners[0] = b;
  corners[1] = sPoint{b.x, b.y + graph->FrameHeight, b.z};
  corners[2] = sPoint{b.x + graph->FrameWidth, b.y + graph->FrameHeight, b.z};
  corners[3] = sPoint{b.x + graph->FrameWidth, b.y, b.z};
  // Corner 0 is the pivot itself and needs no turn.
  for (int32_t i = 1; i < 4; ++i) Turn(&corners[i], b, graph->Rotation);
}

sPoint GraphZeroPoint(const PathHeader* path, const SubReport_SteeringGraph* graph) {
  const double F = GraphDistanceFactor(path);
  const double w = graph->DimentionTextHeight * F * TextScale(graph);
  const double D = graph->DetailsTextHeight * F * TextScale(graph);
  const sPoint b = GraphBasePoint(path, graph);
  // Down from the frame's top by two title heights, then by 90 degrees of chart. With FrameHeight
  // 60, ScaleY 0.2 and D 3 the zero line lies 60 - 18 - 6 = 36 above the base.
  sPoint zero{b.x + 2.25 * w, b.y + graph->FrameHeight - 90 * graph->ScaleY - 2 * D, b.z};
  Turn(&zero, b, graph->Rotation);
  return zero;
}

double GraphDrawingScaleY(const PathHeader* path, const SubReport_SteeringGraph* graph) {
  if ((graph->DisplayFlags & 0x20) && graph->Height != 0.0) return graph->Height / 180.0;
  // With a distance factor of 0.000001 the two cancel and 0.2 stays 0.2; with 0.001 it becomes
  // 200.
  if (graph->ScaleY < 1) return GraphDistanceFactor(path) * graph->ScaleY / 0.000001;
  return graph->ScaleY;
}

// Both scales are read in the initialisers, before the body overwrites ScaleY.
GraphDrawingScale::GraphDrawingScale(const PathHeader* path, SubReport_SteeringGraph* graph)
    : graph_(graph), stored_(graph->ScaleY), drawn_(GraphDrawingScaleY(path, graph)) {
  graph_->ScaleY = drawn_;
}

// Under a fixed height the layout's scale is the one derived from it and
// stays; otherwise the stored scale goes back.
GraphDrawingScale::~GraphDrawingScale() {
  // Height is tested as it stands now, so one that the layout filled in meanwhile under 0x20
  // counts as fixed too.
  if (!((graph_->DisplayFlags & 0x20) && graph_->Height != 0.0)) graph_->ScaleY = stored_;
}

// The corner pointers are written without a check and must be valid; on -1 they are left
// untouched.
int32_t CalcSubReportCorners(PathHeader* path, SubReport_Header* subReport, sPoint* c0, sPoint* c1, sPoint* c2,
                             sPoint* c3) {
  if (!subReport || subReport->Header.StructID != kSubReportSteeringGraph) return -1;
  auto* graph = static_cast<SubReport_SteeringGraph*>(subReport);
  sPoint corners[4];
  {
    // Must stand before the corners are computed, because the layout derives Height from ScaleY.
    const GraphDrawingScale scale(path, graph);
    GraphFrameCorners(path, graph, corners);
  }
  *c0 = corners[0];
  *c1 = corners[1];
  *c2 = corners[2];
  *c3 = corners[3];
  return 1;
}

// A sub-report of another kind is smaller than a graph: reading it as one
// would run past its end.
int32_t CalcGraphZeroPoint(PathHeader* path, SubReport_Header* subReport, sPoint* zero) {
  if (!subReport || !zero || subReport->Header.StructID != kSubReportSteeringGraph) return -1;
  auto* graph = static_cast<SubReport_SteeringGraph*>(subReport);
  const GraphDrawingScale scale(path, graph);
  *zero = GraphZeroPoint(path, graph);
  return 1;
}

// 45 degrees reads as 45, as 50 in grads, or as about 0.785 in radians.
std::u16string FormatGraphAngleDegrees(double degrees, const DrawingSettings* settings) {
  switch (AngleUnitId(settings)) {
    case kAngleUnitDegrees: return Formatted(degrees, u"\u00b0");
    case kAngleUnitGrads: return Formatted(degrees / 90 * 100, u"gra");
    default: return Formatted(degrees / 180 * std::numbers::pi, u"rad");
  }
}

std::u16string FormatGraphAngle(double radians, const DrawingSettings* settings) {
  switch (AngleUnitId(settings)) {
    case kAngleUnitDegrees: return Formatted(radians / std::numbers::pi * 180, u"\u00b0");
    case kAngleUnitGrads: return Formatted(radians / std::numbers::pi * 200, u"gra");
    default: return Formatted(radians, u"rad");
  }
}

// A zero whole gives 0 per cent instead of dividing by zero; 1 of 4 gives 25.
std::u16string FormatGraphPercentage(double a, double b) { return Formatted(b == 0 ? 0 : a * 100 / b, u"%"); }

// Steps at least once, so passing the previous curve's colour back in moves on to the next. After
// 4096 failed tries the last colour stands, even if it is taken.
int32_t NextGraphCurveColour(const SubReport_SteeringGraph* graph, int32_t* colour) {
  const int32_t taken[] = {graph->SteeringAttribs.RGB, graph->SecondarySteeringAttribs.RGB, graph->AxisAttribs.RGB,
                           graph->GridAttribs.RGB};
  // The wheel is finite: give up after a full turn of it rather than spin.
  for (int32_t tries = 0; tries < 4096; ++tries) {
    *colour = NextRGBColourFromColourWheel(*colour);
    if (std::find(std::begin(taken), std::end(taken), *colour) == std::end(taken)) break;
  }
  return 1;
}

int32_t GetGraphRange(const PathHeader* path, double* minAngle, double* maxAngle, double* minDistance,
                      double* maxDistance) {
  *minAngle = -90.0;
  *maxAngle = 90.0;
  *minDistance = 0;
  *maxDistance = GraphPathLength(path);
  return 1;
}

// The row pitch is the 1.5 that CalcGraphLayout reserves per row; rows drawn at another pitch
// would not match the frame.
int32_t GetGraphTextHeights(const PathHeader* path, const SubReport_SteeringGraph* graph, double* title,
                            double* dimension, double* row) {
  const double F = GraphDistanceFactor(path);
  *title = graph->DetailsTextHeight * F;
  *dimension = graph->DimentionTextHeight * F;
  *row = 1.5 * *dimension;
  return 1;
}

// A stored spacing of 0 means unset and gives the default for the unit; `unit` is written in
// either case.
int32_t GetGraphAngleGridSpacing(const DrawingSettings* settings, const SubReport_SteeringGraph* graph,
                                 std::u16string* unit) {
  const bool degrees = AngleUnitId(settings) == kAngleUnitDegrees;
  *unit = degrees ? u"deg" : u"rad";
  if (graph->AngleGridSpacing != 0) return graph->AngleGridSpacing;
  return degrees ? 10000 : 11459;
}

int32_t GetGraphDistanceGridSpacing(const DrawingSettings* settings, const SubReport_SteeringGraph* graph,
                                    std::u16string* unit) {
  // Without settings the graph counts as not metric and falls to feet.
  const bool metric =
      settings && CallService<slot::ScalingUnitIsMetric>(settings->ReportingUnits) == 1;
  *unit = metric ? u"m" : u"ft";
  if (graph->DistanceGridSpacing != 0) return graph->DistanceGridSpacing;
  return metric ? 10000000 : 9144000;
}
