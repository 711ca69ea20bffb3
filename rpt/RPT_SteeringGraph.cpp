// The steering graph: a chart of a driven path's steering and articulation angles.
#include "rpt/RPT_SteeringGraph.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "PathModel.h"
#include "Paths.h"
#include "Reports.h"
#include "Slots.h"
#include "SpineVehicle.h"
#include "Units.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Utilities.h"
#include "clay/CLAY_sChar.h"
#include "lib_geom.h"
#include "rpt/RPT_ClearanceResults.h"
#include "rpt/RPT_DrawContext.h"
#include "rpt/RPT_GraphDrawing.h"
#include "rpt/RPT_GraphLayout.h"

namespace {

// Plots angles in degrees against distance along the path, with rows of text stacked below the
// chart. DrawSteeringGraph checks the request, sets the drawing scale and hands over to
// Chart::Draw. Prepare must run first, as it collects the path points and works out origin, text
// sizes and the first row; the section labels, speed band and legends then move the shared row
// down for what follows. Curves are lists with one value per path point, matched to the points by
// index. Bits of GraphDataFlags choose which parts appear.
constexpr double kLabelThreshold = 0.01;  // radians: smaller values carry no label
constexpr int32_t kMessageForward = 10462;
constexpr int32_t kMessageReverse = 10463;
constexpr int32_t kMessageSteeringLegend = 10564;
constexpr int32_t kMessageArticulationLegend = 10565;
constexpr int32_t kMessageMinMax = 10566;
constexpr int32_t kMessageLinkedLegend = 10828;
constexpr int32_t kMessageSecondaryLegend = 10829;
constexpr int32_t kMessageNoTransition = 10701;
constexpr int32_t kMessageNotSpeedDependent = 10700;

double Degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

std::u16string Message(int32_t id, const std::u16string& one = {}, const std::u16string& two = {}) {
  char16_t text[1024];
  // Ended before the call, so the text is empty if the service writes nothing.
  text[0] = 0;
  CallService<slot::GetQZCoreString>(id, text, static_cast<int32_t>(sizeof text), one.c_str(), two.c_str(), nullptr,
                                     nullptr);
  return text;
}

std::u16string Number(int32_t value) {
  std::u16string text;
  for (char c : std::to_string(value)) text.push_back(static_cast<char16_t>(c));
  return text;
}

std::u16string Abbreviation(const ScalingUnitDetails* unit) {
  char16_t text[64];
  text[0] = 0;
  if (unit) CallService<slot::GetUnitAbbreviation>(unit, text, 64);
  return text;
}

// Values of one curve along the path, one per step.
using Values = std::vector<double>;

// One drawing of the chart: the graph, its path and the running row.
class Chart {
 public:
  Chart(DoFuncData* context, PathHeader* path, SubReport_SteeringGraph* graph)
      : c_(context), path_(path), g_(graph) {}

  void Draw();

 private:
  // The context's settings win over the path's. The result can still be null, so callers test it
  // before reading units or heights.
  DrawingSettings* Settings() const {
    return c_->Settings ? c_->Settings : path_->HostData.DrawingSettings;
  }
  int32_t Flags() const { return g_->GraphDataFlags; }
  double X(double distance) const { return distance * g_->ScaleX; }
  // Angles stay in radians until here. A quarter turn with ScaleY 2 lands at 90 * 2 = 180 above
  // the zero line.
  double Y(double radians) const { return Degrees(radians) * g_->ScaleY; }
  int32_t Units() const { return UnitCountOf(path_); }
  bool HasModelAndSection() const { return FirstModel(path_) && FirstSection(path_); }
  const sPoint& StepLocation(const PathPoint* step) const {
    return step->Location[step->Section && step->Section->Direction == kReverse ? 1 : 0];
  }

  void Prepare();
  void Axes();
  void SectionLines();
  void Band();
  void Curve(const Values& values, EntityAttribDetails* attributes, double limit, int32_t limitFlag, bool linked);
  void MarkPeak(size_t step, double value, EntityAttribDetails* attributes, double limit, bool linked);
  void BodyLocations();
  void BodyLocation(const PathPoint* step, const std::u16string& label, bool lettered);
  void ValueLabels(double x, double value, double limit, EntityAttribDetails* attributes);
  void Legend(EntityAttribDetails* attributes, const std::u16string& text);
  void Legends();
  void Footer();

  std::u16string DistanceLabel(double distance) const;
  std::u16string MinMaxText(int32_t id, const Values& values, double limit, bool percentages) const;
  double SteeringLimit() const;
  double ArticulationLimit(int32_t coupling) const;
  Values Steering() const;
  Values Secondary() const;
  Values Linked(int32_t unit) const;
  Values Articulation(int32_t coupling) const;
  bool TakesPartInLinkedSteering(int32_t unit) const;

  DoFuncData* c_;
  PathHeader* path_;
  SubReport_SteeringGraph* g_;
  std::vector<const PathPoint*> steps_;
  sPoint zero_{};
  // w_ is the height of ordinary text and D_ that of the title; L_ is the row spacing, 1.5 times
  // w_. row_ is the y of the next row below the chart. P_ is the path length, and F_ turns an
  // entered distance into a path distance.
  double w_ = 0, L_ = 0, D_ = 0, row_ = 0, P_ = 0, F_ = 1;
  bool vertical_ = false;
  int32_t secondaryUnit_ = -1;
  // Set by Band when it stars a speed and read by Footer, so Band has to run first for the notes
  // to appear.
  bool singleStar_ = false, doubleStar_ = false;
};

void Chart::Prepare() {
  vertical_ = path_->VerticalClearance != 0;
  if (!vertical_) {
    // Searched from the rear, so the last unit with a secondary steering angle is the one plotted.
    // It stays -1 on a vertical clearance path or when no unit has such an angle.
    for (int32_t i = Units() - 1; i >= 0; --i)
      if (SpineUnitOf(path_, i)->MaxVirtualSecondarySteeringAngle != 0) {
        secondaryUnit_ = i;
        break;
      }
  }
  c_->Attributes = &path_->Graphics.PathAttributes;
  c_->CurrentAttributes = &path_->Graphics.PathAttributes.Attributes[0];
  for (EntityAttribDetails* a : {&g_->GridAttribs, &g_->AxisAttribs, &g_->OuterBoxAttribs, &g_->BalloonLineAttribs,
                                 &g_->SteeringAttribs, &g_->SectionLineAttribs, &g_->ArticulationAttribs,
                                 &g_->SpeedAttribs, &g_->TitleAttribs, &g_->BodyLocationAttribs})
    a->OwnerRecord = g_;

  // Vertices left by an earlier drawing would otherwise join the first line of this one. The
  // layout is then calculated before the sizes, origin and row below read the graph's fields.
  c_->WorkLine.Drop();
  CalcGraphLayout(path_, g_);
  F_ = GraphDistanceFactor(path_);
  // With flag 0x4000 the text grows with the angle scale: height 0.2, F_ 1000 and ScaleY 0.5 give
  // 0.2 * 1000 * 5 = 1000, against 200 without the flag.
  const double scale = (Flags() & 0x4000) ? g_->ScaleY * 10.0 : 1.0;
  w_ = g_->DimentionTextHeight * F_ * scale;
  D_ = g_->DetailsTextHeight * F_ * scale;
  L_ = 1.5 * w_;
  zero_ = GraphZeroPoint(path_, g_);
  row_ = -90 * g_->ScaleY - L_;
  P_ = GraphPathLength(path_);
  for (const PathPoint* step = FirstPoint(path_); step; step = NextPoint(step)) steps_.push_back(step);
}

std::u16string Chart::DistanceLabel(double distance) const {
  const DrawingSettings* settings = Settings();
  const ScalingUnitDetails* unit = settings ? settings->ReportingUnits : nullptr;
  // Without a reporting unit the distance is divided by 1000000 and carries no abbreviation. A
  // distance of 10000000 with F_ 2 then reads 5.
  const double factor = unit && unit->Factor != 0 ? unit->Factor : 1000000.0;
  char16_t text[160];
  FormatDoubleUnits(distance / F_ / factor, Abbreviation(unit).c_str(), 0, 2, true, text);
  return text;
}

void Chart::Axes() {
  if (Flags() & 0x800) {
    for (double level : {0.0, 90.0, -90.0}) DrawGraphLevelLine(c_, path_, &g_->AxisAttribs, zero_, level);
    for (double level : {0.0, 90.0, -90.0})
      DrawGraphText(c_, &g_->AxisAttribs, zero_, w_, 0, kGraphTextEnd, level * g_->ScaleY, kGraphTextMiddle,
                    FormatGraphAngleDegrees(level, Settings()));
  }
  if (Flags() & 0x1000) DrawGraphCircle(c_, &g_->AxisAttribs, zero_, 0, 0, 0.5 * w_);
  if (Flags() & 0x800) DrawGraphDistanceLine(c_, &g_->AxisAttribs, zero_, 0);
  if (P_ != 0) {
    if (Flags() & 0x800) DrawGraphDistanceLine(c_, &g_->AxisAttribs, zero_, X(P_));
    if (Flags() & 0x2000) DrawGraphDistanceGrid(c_, path_, zero_);
  }
}

void Chart::SectionLines() {
  if (Flags() & 0x400) {
    for (const PathSection* s = FirstSection(path_); s && s->StartPoint; s = NextSection(s)) {
      const double d = s->StartPoint->DistanceFromStartofPathInDU;
      // A section starting at distance 0 would put its line and label on the chart's origin.
      if (d == 0) continue;
      DrawGraphDistanceLine(c_, &g_->SectionLineAttribs, zero_, X(d));
      DrawGraphText(c_, &g_->SectionLineAttribs, zero_, w_, X(d), kGraphTextMiddle, row_, kGraphTextMiddle,
                    DistanceLabel(d));
    }
  }
  // The path's end is labelled when either the section lines or the axes are on, and only then is
  // the row used up.
  if (Flags() & (0x400 | 0x800)) {
    DrawGraphText(c_, &g_->SectionLineAttribs, zero_, w_, X(P_), kGraphTextMiddle, row_, kGraphTextMiddle,
                  DistanceLabel(P_));
    row_ -= 1.5 * L_;
  }
}

bool SameSpeedGroup(const PathSection* a, const PathSection* b) {
  if (a->Direction != b->Direction) return false;
  // Two sections without a model match each other, but one with and one without do not. Speed
  // units are compared by pointer, so equal speeds stated in different units still start a new
  // group.
  if (!a->Model || !b->Model) return a->Model == b->Model;
  const int32_t direction = a->Direction == kReverse ? 1 : 0;
  const PathModelSteering& x = a->Model->Steering[direction];
  const PathModelSteering& y = b->Model->Steering[direction];
  return x.SpeedUnits == y.SpeedUnits && x.SpeedInUnits == y.SpeedInUnits && x.SelectedMode == y.SelectedMode;
}

void Chart::Band() {
  struct Group {
    const PathSection* First;
    double Start;
  };
  std::vector<Group> groups;
  // Neighbouring sections that match are merged under the first one's start. With starts 0, 40 and
  // 70, a path length of 100 and the first two alike, the groups run 0 to 70 and 70 to 100.
  for (const PathSection* s = FirstSection(path_); s && s->StartPoint; s = NextSection(s))
    if (groups.empty() || !SameSpeedGroup(groups.back().First, s))
      groups.push_back({s, s->StartPoint->DistanceFromStartofPathInDU});

  EntityAttribDetails* a = &g_->SteeringAttribs;
  const DrawingSettings* settings = Settings();
  const ScalingUnitDetails* drawingSpeed = settings ? settings->ReportingSpeedUnits : nullptr;
  for (size_t k = 0; k < groups.size(); ++k) {
    const double start = groups[k].Start;
    const double end = k + 1 < groups.size() ? groups[k + 1].Start : P_;
    if (k > 0) DrawGraphDistanceLine(c_, &g_->SectionLineAttribs, zero_, X(start));
    // A group of no length has no room for a band or text; its dividing line is already drawn.
    if (start == end) continue;
    AddGraphVertex(c_, zero_, X(start), row_ + w_);
    AddGraphVertex(c_, zero_, X(start), row_ - w_);
    EmitGraphLine(c_, a);
    AddGraphVertex(c_, zero_, X(start), row_);
    AddGraphVertex(c_, zero_, X(end), row_);
    EmitGraphLine(c_, a);
    const PathSection* s = groups[k].First;
    const double middle = X((start + end) / 2);
    DrawGraphText(c_, a, zero_, w_, middle, kGraphTextMiddle, row_ + 0.3 * w_, kGraphTextEnd,
                  Message(s->Direction == kReverse ? kMessageReverse : kMessageForward));
    if (!s->Model) continue;
    const PathModelSteering& steering = s->Model->Steering[s->Direction == kReverse ? 1 : 0];
    // The speed goes through the factor of its own unit into the reporting unit: 50 with factors 2
    // and 4 shows as 25. A missing or zero factor counts as 1, which also avoids dividing by 0.
    const double from = steering.SpeedUnits && steering.SpeedUnits->Factor != 0 ? steering.SpeedUnits->Factor : 1;
    const double to = drawingSpeed && drawingSpeed->Factor != 0 ? drawingSpeed->Factor : 1;
    char16_t text[160];
    FormatDoubleUnits(steering.SpeedInUnits * from / to, Abbreviation(drawingSpeed).c_str(), 0, 2, true, text);
    std::u16string speed = text;
    // Mode 1 gets no mark, 0 or less one star and anything higher two. The flags make Footer print
    // the matching note.
    if (steering.SelectedMode <= 0) {
      speed += u" *";
      singleStar_ = true;
    } else if (steering.SelectedMode > 1) {
      speed += u" **";
      doubleStar_ = true;
    }
    DrawGraphText(c_, a, zero_, w_, middle, kGraphTextMiddle, row_ - 0.3 * w_, kGraphTextStart, speed);
  }
  if (P_ != 0) {
    AddGraphVertex(c_, zero_, X(P_), row_ + w_);
    AddGraphVertex(c_, zero_, X(P_), row_ - w_);
    EmitGraphLine(c_, a);
  }
  row_ -= 2 * L_;
}

// A result of 0 means there is no limit to show: Curve then omits the limit lines and MinMaxText
// gives a share of 0.
double Chart::SteeringLimit() const {
  if (!HasModelAndSection()) return 0;
  return CallService<slot::RestrictRequestedSteeringAngle>(path_, FirstModel(path_), FirstSection(path_), 0, 0, 0, 1,
                                                           1.0);
}

double Chart::ArticulationLimit(int32_t coupling) const {
  if (!HasModelAndSection()) return 0;
  return CallService<slot::UnitsMaxArticulationAngle>(path_, FirstModel(path_), coupling, 0);
}

Values Chart::Steering() const {
  Values values;
  for (const PathPoint* step : steps_) values.push_back(step->PhysicalSteeringAngle);
  return values;
}

double LinkedOrSecondary(PathHeader* path, const PathPoint* step, int32_t unit) {
  int32_t limited = 0, noCentre = 0;
  // The service's result code is not looked at here, so the angle starts at 0 and a call that
  // leaves it alone plots as 0.
  double angle = 0;
  sPoint centre{};
  CallService<slot::CalcSecondaryOrLinkedVirtualSteeringAngle>(path, const_cast<PathPoint*>(step), unit, 0, &limited,
                                                               &angle, &noCentre, &centre);
  return angle;
}

Values Chart::Secondary() const {
  Values values;
  for (const PathPoint* step : steps_) values.push_back(LinkedOrSecondary(path_, step, secondaryUnit_));
  return values;
}

Values Chart::Linked(int32_t unit) const {
  Values values;
  for (const PathPoint* step : steps_) values.push_back(LinkedOrSecondary(path_, step, unit));
  return values;
}

Values Chart::Articulation(int32_t coupling) const {
  Values values;
  for (const PathPoint* step : steps_) {
    const UnitLocation* u = UnitLocationsOf(step);
    // Couplings count from 1: coupling 1 joins units 0 and 1. The angle is the front unit's
    // heading less the rear one's, so 0.5 and 0.2 give 0.3. Coupling 0 would read before the first
    // unit.
    values.push_back(modAngle(u[coupling - 1].Angle - u[coupling].Angle));
  }
  return values;
}

// Without steps no unit takes part: there is no step to ask.
bool Chart::TakesPartInLinkedSteering(int32_t unit) const {
  if (steps_.empty()) return false;
  // While the secondary steering curve is switched on, a unit with its own secondary angle is kept
  // out of the linked curves.
  if (SpineUnitOf(path_, unit)->MaxVirtualSecondarySteeringAngle != 0 && (Flags() & 0x40000)) return false;
  int32_t limited = 0, noCentre = 0;
  double angle = 0;
  sPoint centre{};
  // Only the first step is asked and its answer holds for the whole path; the angle it returns is
  // not used.
  return CallService<slot::CalcSecondaryOrLinkedVirtualSteeringAngle>(
             path_, const_cast<PathPoint*>(steps_.front()), unit, 0, &limited, &angle, &noCentre, &centre) == 1;
}

void Chart::MarkPeak(size_t step, double value, EntityAttribDetails* attributes, double limit, bool linked) {
  const double x = X(steps_[step]->DistanceFromStartofPathInDU);
  const double degrees = Degrees(value);
  DrawGraphCircle(c_, attributes, zero_, x, degrees * g_->ScaleY, 0.5 * w_);
  // The percentage stands one degree above the peak and the angle one degree below, clear of the
  // curve. Linked curves have no limit, so they get no percentage.
  if (!linked && (Flags() & 0x100))
    DrawGraphText(c_, attributes, zero_, w_, x, kGraphTextMiddle, (degrees + 1) * g_->ScaleY, kGraphTextEnd,
                  FormatGraphPercentage(value, limit));
  if (Flags() & 0x80)
    DrawGraphText(c_, attributes, zero_, w_, x, kGraphTextMiddle, (degrees - 1) * g_->ScaleY, kGraphTextStart,
                  FormatGraphAngle(value, Settings()));
}

void Chart::Curve(const Values& v, EntityAttribDetails* a, double h, int32_t limitFlag, bool linked) {
  if (!linked && limitFlag && (Flags() & limitFlag) && h != 0) {
    // The colour is dimmed on a copy, so the curve itself keeps its full colour. The limit lines
    // are drawn even when there are no values.
    EntityAttribDetails dimmed = *a;
    dimmed.RGB = DimRGBColour(a->RGB, 50);
    DrawGraphLevelLine(c_, path_, &dimmed, zero_, Degrees(h));
    DrawGraphLevelLine(c_, path_, &dimmed, zero_, -Degrees(h));
    for (double limit : {h, -h})
      DrawGraphText(c_, &dimmed, zero_, w_, 0, kGraphTextEnd, Y(limit), kGraphTextMiddle,
                    FormatGraphAngle(limit, Settings()));
  }
  if (v.empty()) return;
  for (size_t i = 0; i < v.size(); ++i) AddGraphVertex(c_, zero_, X(steps_[i]->DistanceFromStartofPathInDU), Y(v[i]));
  EmitGraphLine(c_, a);

  auto labels = [&](double x, double value, int32_t horizontal) {
    if (!linked && (Flags() & 0x100))
      DrawGraphText(c_, a, zero_, w_, x, horizontal, Y(value), kGraphTextEnd, FormatGraphPercentage(value, h));
    if (Flags() & 0x80)
      DrawGraphText(c_, a, zero_, w_, x, horizontal, Y(value), kGraphTextStart, FormatGraphAngle(value, Settings()));
  };
  // The first label ends at the start of the curve and the last begins at its end, so both stand
  // outside it. The size test keeps a path of one step from being labelled twice. The threshold of
  // 0.01 radians is about 0.57 degrees.
  if (std::fabs(v.front()) > kLabelThreshold) labels(0, v.front(), kGraphTextEnd);
  if (v.size() > 1 && std::fabs(v.back()) > kLabelThreshold) labels(X(P_), v.back(), kGraphTextStart);

  if (!(Flags() & 0x10)) return;
  size_t candidate = 0;
  // Each run of values with one sign yields its largest magnitude, marked when the sign changes.
  // For 0.1, 0.3, -0.2, -0.4, -0.1 the candidate moves to step 1, which is marked at step 2; the
  // candidate then moves to step 3 and is left for the check after the loop. Of equal values the
  // earlier one stays.
  for (size_t i = 1; i < v.size(); ++i) {
    if (fsign(v[i]) == fsign(v[candidate])) {
      if (std::fabs(v[i]) > std::fabs(v[candidate])) candidate = i;
      continue;
    }
    if (std::fabs(v[candidate]) > kLabelThreshold) MarkPeak(candidate, v[candidate], a, h, linked);
    candidate = i;
  }
  // No sign change follows the last run, so its peak is handled here. A peak on the first or last
  // step is left out because the end labels already show it.
  if (std::fabs(v[candidate]) > kLabelThreshold && candidate != 0 && candidate != v.size() - 1)
    MarkPeak(candidate, v[candidate], a, h, linked);
}

void Chart::ValueLabels(double x, double value, double limit, EntityAttribDetails* attributes) {
  if (std::fabs(value) <= kLabelThreshold) return;
  if (Flags() & 0x100)
    DrawGraphText(c_, attributes, zero_, w_, x, kGraphTextStart, Y(value), kGraphTextEnd,
                  FormatGraphPercentage(value, limit));
  if (Flags() & 0x80)
    DrawGraphText(c_, attributes, zero_, w_, x, kGraphTextStart, Y(value), kGraphTextStart,
                  FormatGraphAngle(value, Settings()));
}

void Chart::BodyLocation(const PathPoint* step, const std::u16string& label, bool lettered) {
  EntityAttribDetails* a = &g_->BodyLocationAttribs;
  const double d = step->DistanceFromStartofPathInDU;
  const double x = X(d);
  DrawGraphDistanceLine(c_, a, zero_, x);
  const sPoint& location = StepLocation(step);
  const SpineVehicle* vehicle = path_->SpineVehicle;
  const DrawingSettings* settings = Settings();
  // The size of the circle and its letter comes to 0 when settings or vehicle are missing.
  const double R = (settings ? settings->PathLabelHeight : 0) * (vehicle ? vehicle->DBUToDUFactor : 0) * 1.5;
  if (lettered) {
    const std::u16string& text = label;
    DrawGraphText(c_, a, zero_, w_, x, kGraphTextMiddle, 90 * g_->ScaleY, kGraphTextEnd, text);
    DrawGraphText(c_, a, zero_, w_, x, kGraphTextMiddle, -90 * g_->ScaleY, kGraphTextStart, text);
    c_->CurrentAttributes = a;
    c_->PrimitiveKind = kPrimitiveCircle;
    c_->CircleCentre = location;
    c_->CircleRadius = R;
    CallPrimitiveSink(c_);
    // Centred on the step: a label of more letters is wider.
    const double width = R * 0.3 * static_cast<double>(text.size());
    c_->CurrentAttributes = a;
    c_->PrimitiveKind = kPrimitiveText;
    c_->TextPosition = sPoint{location.x - width / 2, location.y - R / 2, location.z};
    c_->TextAngle = 0;
    c_->TextHeight = R;
    c_->TextWidth = width;
    c_->TextString = text.c_str();
    CallPrimitiveSink(c_);
    // The context held a pointer into the caller's label, which changes for the next location.
    c_->TextString = nullptr;
  }
  if (Flags() & 0x8000) {
    sPoint top, bottom;
    GraphToDrawingPoint(c_, zero_, x, 90 * g_->ScaleY, &top);
    GraphToDrawingPoint(c_, zero_, x, -90 * g_->ScaleY, &bottom);
    auto plan = [&](const sPoint& p) {
      return (p.x - location.x) * (p.x - location.x) + (p.y - location.y) * (p.y - location.y);
    };
    // The link starts at whichever end of the chart line is nearer in plan; squared distances are
    // enough to compare, and a tie goes to the top.
    const sPoint stay = plan(bottom) < plan(top) ? bottom : top;
    sPoint far = location;
    if (lettered) {
      const double length = std::sqrt(plan(stay));
      if (length > 0) {
        // The link stops at the circle's edge rather than its centre: length 50 and R 10 give k
        // 0.8. When the line's end lies inside the circle, k is held at 0 and the link shrinks to
        // a point instead of running backwards.
        const double k = std::max(0.0, (length - R) / length);
        far = sPoint{stay.x + (location.x - stay.x) * k, stay.y + (location.y - stay.y) * k,
                     stay.z + (location.z - stay.z) * k};
      }
    }
    c_->WorkLine.Add(&stay);
    c_->WorkLine.Add(&far);
    EmitGraphLine(c_, a);
  }
  ValueLabels(x, step->PhysicalSteeringAngle, SteeringLimit(), &g_->SteeringAttribs);
  // Each coupling takes the next colour, in the same order as its curve. Restoring the first
  // colour afterwards keeps the next location and the legends in step.
  const int32_t stored = g_->ArticulationAttribs.RGB;
  for (int32_t i = 1; i < Units(); ++i) {
    const UnitLocation* u = UnitLocationsOf(step);
    ValueLabels(x, modAngle(u[i - 1].Angle - u[i].Angle), ArticulationLimit(i), &g_->ArticulationAttribs);
    NextGraphCurveColour(g_, &g_->ArticulationAttribs.RGB);
  }
  g_->ArticulationAttribs.RGB = stored;
}

void Chart::BodyLocations() {
  if (!(Flags() & 0x20000)) return;
  size_t at = 0;
  std::u16string label = u"A";
  for (const SubReportDiscreteOffset* o = c_->DiscreteOffsets; o;
       o = static_cast<const SubReportDiscreteOffset*>(o->Header.Next)) {
    // The step used is the first at or past the offset: with steps at 0, 10, 20 and 30, offset 12
    // picks 20. The index is never set back, so the offsets have to be in ascending order.
    const double distance = o->DiscreteOffset * F_;
    while (at < steps_.size() && steps_[at]->DistanceFromStartofPathInDU < distance) ++at;
    if (at >= steps_.size()) break;  // beyond the end, and so is every later offset
    // Offsets that fall on the first or last step are passed over and use up no letter.
    if (at == 0 || at + 1 == steps_.size()) continue;
    const bool lettered = (Flags() & 0x10000) != 0;
    BodyLocation(steps_[at], label, lettered);
    if (lettered) label = NextSectionLabel(label);
  }
}

void Chart::Legend(EntityAttribDetails* a, const std::u16string& text) {
  // The sample line and the gap before its text are measured in distance units of the chart, so
  // they widen with ScaleX.
  AddGraphVertex(c_, zero_, 0, row_);
  AddGraphVertex(c_, zero_, 4 * g_->ScaleX, row_);
  EmitGraphLine(c_, a);
  DrawGraphText(c_, a, zero_, w_, 4.5 * g_->ScaleX, kGraphTextStart, row_, kGraphTextMiddle, text);
  row_ -= L_;
}

std::u16string Chart::MinMaxText(int32_t id, const Values& values, double limit, bool percentages) const {
  // Each extreme starts at the opposite end of the range, so the first value within it replaces
  // both.
  double low = std::numbers::pi, high = -std::numbers::pi;
  for (double v : values) {
    low = std::min(low, v);
    high = std::max(high, v);
  }
  auto text = [&](double value) {
    std::u16string angle = FormatGraphAngle(value, Settings());
    if (!percentages) return angle;
    char16_t share[160];
    // The share keeps the sign of the angle: -0.35 against a limit of 0.7 gives -50%. A limit of 0
    // gives 0 rather than a division by it.
    FormatDouble(limit == 0 ? 0 : value * 100 / limit, 0, 2, false, share);
    return angle + u"/" + share + u"%";
  };
  return Message(id, text(low), text(high));
}

void Chart::Legends() {
  const bool percentages = HasModelAndSection();
  if (!vertical_ && (Flags() & 0x1))
    Legend(&g_->SteeringAttribs, MinMaxText(kMessageSteeringLegend, Steering(), SteeringLimit(), percentages));
  if (!vertical_ && secondaryUnit_ >= 0 && (Flags() & 0x40000))
    Legend(&g_->SecondarySteeringAttribs,
           MinMaxText(kMessageSecondaryLegend, Secondary(),
                      SpineUnitOf(path_, secondaryUnit_)->MaxVirtualSecondarySteeringAngle, percentages));
  // The units are walked and the colours advanced just as in Draw. A change to the conditions or
  // order in one place must be made in the other, or legend colours no longer match their curves.
  if (!vertical_ && (Flags() & 0x100000)) {
    const int32_t stored = g_->LinkedSteeringAttribs.RGB;
    for (int32_t i = 1; i < Units(); ++i) {
      if (!TakesPartInLinkedSteering(i)) continue;
      std::u16string text = Message(kMessageLinkedLegend, Number(i), Number(i + 1));
      if (steps_.size() > 1) text += u" " + MinMaxText(kMessageMinMax, Linked(i), 0, false);
      Legend(&g_->LinkedSteeringAttribs, text);
      NextGraphCurveColour(g_, &g_->LinkedSteeringAttribs.RGB);
    }
    g_->LinkedSteeringAttribs.RGB = stored;
  }
  if (Flags() & 0x4) {
    const int32_t stored = g_->ArticulationAttribs.RGB;
    for (int32_t i = 1; i < Units(); ++i) {
      const std::u16string text = Message(kMessageArticulationLegend, Number(i), Number(i + 1)) + u" " +
                                  MinMaxText(kMessageMinMax, Articulation(i), ArticulationLimit(i), percentages);
      Legend(&g_->ArticulationAttribs, text);
      NextGraphCurveColour(g_, &g_->ArticulationAttribs.RGB);
    }
    g_->ArticulationAttribs.RGB = stored;
  }
}

void Chart::Footer() {
  // Each note takes a row only if Band set its flag, so the footer text below moves up when there
  // are none.
  for (auto [noted, id] : {std::pair{singleStar_, kMessageNoTransition}, {doubleStar_, kMessageNotSpeedDependent}}) {
    if (!noted) continue;
    DrawGraphText(c_, &g_->SteeringAttribs, zero_, w_, 0, kGraphTextStart, row_, kGraphTextMiddle, Message(id));
    row_ -= L_;
  }
  const char16_t* footer = g_->Footer ? sCharText(g_->Footer) : nullptr;
  if (footer && *footer)
    DrawGraphText(c_, &g_->ArticulationAttribs, zero_, w_, -1.95 * w_, kGraphTextStart, row_ - 0.5 * L_,
                  kGraphTextMiddle, footer);
}

// The order matters: Band and SectionLines use up rows before the legends and footer are placed,
// and curve colours are put back after each group so that BodyLocations and Legends start from the
// same one.
void Chart::Draw() {
  Prepare();
  DrawGraphFrame(c_, path_, g_, g_->DisplayFlags, &g_->OuterBoxAttribs, &g_->BalloonLineAttribs);
  DrawGraphText(c_, &g_->TitleAttribs, zero_, D_, 0, kGraphTextStart, 90 * g_->ScaleY + 0.5 * D_, kGraphTextEnd,
                GetGraphTitle(path_, g_));
  Axes();
  SectionLines();
  if (Flags() & 0x2000) DrawGraphAngleGrid(c_, path_, zero_);
  if (!vertical_ && (Flags() & 0x200)) Band();
  if (!vertical_ && (Flags() & 0x1)) Curve(Steering(), &g_->SteeringAttribs, SteeringLimit(), 0x2, false);
  if (!vertical_ && secondaryUnit_ >= 0 && (Flags() & 0x40000))
    Curve(Secondary(), &g_->SecondarySteeringAttribs,
          SpineUnitOf(path_, secondaryUnit_)->MaxVirtualSecondarySteeringAngle, 0x80000, false);
  if (!vertical_ && (Flags() & 0x100000)) {
    const int32_t stored = g_->LinkedSteeringAttribs.RGB;
    for (int32_t i = 1; i < Units(); ++i) {
      if (!TakesPartInLinkedSteering(i)) continue;
      Curve(Linked(i), &g_->LinkedSteeringAttribs, 0, 0, true);
      NextGraphCurveColour(g_, &g_->LinkedSteeringAttribs.RGB);
    }
    g_->LinkedSteeringAttribs.RGB = stored;
  }
  // Articulation is plotted on vertical clearance paths too, unlike the steering curves.
  if (Flags() & 0x4) {
    const int32_t stored = g_->ArticulationAttribs.RGB;
    for (int32_t i = 1; i < Units(); ++i) {
      Curve(Articulation(i), &g_->ArticulationAttribs, ArticulationLimit(i), 0x8, false);
      NextGraphCurveColour(g_, &g_->ArticulationAttribs.RGB);
    }
    g_->ArticulationAttribs.RGB = stored;
  }
  BodyLocations();
  Legends();
  Footer();
}

}  // namespace

int32_t DrawSteeringGraph(DoFuncData* context, PathHeader* path) {
  // The kind is checked before the cast below, which relies on it. A wrong or missing request
  // returns -1 with nothing drawn.
  if (!context || !path || !context->SubReport || context->SubReport->Header.StructID != kSubReportSteeringGraph)
    return -1;
  auto* graph = static_cast<SubReport_SteeringGraph*>(context->SubReport);
  // Drawn at the drawing scale; the stored scale stays as filed, so every
  // redraw gives the same graph.
  const GraphDrawingScale scale(path, graph);
  Chart(context, path, graph).Draw();
  return 1;
}
