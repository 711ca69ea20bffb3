// The 3D clearance results drawn on and beside a path.
#include "rpt/RPT_ClearanceResults.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "GlobalVariables.h"
#include "Paths.h"
#include "Slots.h"
#include "SpineVehicle.h"
#include "Units.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_Utilities.h"
#include "lib_geom.h"
#include "rpt/RPT_DrawContext.h"

namespace {

// Draws a path's clearance results by filling fields of the shared DoFuncData and calling its
// primitive sink. DrawPathClearanceResults tests the data, colours the ranges along the ground
// lines and then has DrawClearanceSections choose which ground lines get a section.
// DrawClearanceSection draws each one twice over, as a cut line on the plan and as a profile at
// the origin, and then moves the origin up and the label on for the next. Colour, closed state and
// the polyline and text pointers in the context are shared by all these steps, so they are reset
// after use. DrawClearanceDepthZone is a separate entry that outlines and hatches shallow
// stretches.
constexpr int32_t kTitleMessage = 10486;  // "Path %1 %2"
constexpr double kMissingElevation = -9900;
constexpr double kMaxSectionRise = 10000000;  // ten metres, before the path's scale
// Colour numbers of the section drawings.
constexpr int32_t kRed = 1, kYellow = 2, kGreen = 3, kBlue = 5, kMagenta = 6, kGrey = 41;
// Colour numbers of the vehicle profiles in a section.
constexpr int32_t kDarkGrey = 9, kShade = 20, kOpenProfile = 31;
constexpr double kFaceProfileRise = 500;  // half a millimetre, before the path's scale
constexpr int32_t kTopFace = 5, kBottomFace = 6;

using Range = PathCrossSectionGroundedSection;

// List links are untyped; an empty list gives null, which ends the loops at once.
const Range* First(const LinkedList& list) { return static_cast<const Range*>(list.Head); }
const Range* Next(const Range* range) { return static_cast<const Range*>(range->Header.Next); }
const PathClearanceGroundLine* NextLine(const PathClearanceGroundLine* line) {
  return static_cast<const PathClearanceGroundLine*>(line->Header.Next);
}

const PathClearanceVehicleProfile* FirstProfile(const LinkedList& list) {
  return static_cast<const PathClearanceVehicleProfile*>(list.Head);
}
const PathClearanceVehicleProfile* NextProfile(const PathClearanceVehicleProfile* profile) {
  return static_cast<const PathClearanceVehicleProfile*>(profile->Header.Next);
}
// The colour of a profile's group: the first unit blue, the second green,
// the others `others`.
int32_t GroupColour(int32_t group, int32_t others) { return group == 0 ? kBlue : group == 1 ? kGreen : others; }

// The context must not be null and its CoreObject must be a path; the entry points test the
// context before they call this.
PathHeader* PathInHand(const DoFuncData* context) { return static_cast<PathHeader*>(context->CoreObject); }

// One metre in drawing units.
double Metre(const PathHeader* path) { return PathScale(path) * 1000000.0; }

// Only under product code 1 does a level of -9900 or less stand for no level: -9999 is missing
// there, -9899 is not. In other hosts, or without Settings, every level counts.
bool Missing(double elevation) {
  return Settings && Settings->HostProductCode == 1 && elevation <= kMissingElevation;
}

void SetColour(DoFuncData* context, int32_t rgb) {
  if (context->CurrentAttributes) context->CurrentAttributes->RGB = rgb;
}

// The point at a station along a ground line.
sPoint StationPoint(const PathClearanceGroundLine* line, double station) {
  sPoint point{};
  VectorEnd(&line->StartPt, station, line->Angle, &point);
  // Flattened, so that marks from different ground lines lie in one plane.
  point.z = 0;
  return point;
}

// A negative distance goes backwards, which the crossed circles and the start markers use.
sPoint Along(const sPoint& from, double distance, double angle) {
  sPoint point{};
  VectorEnd(&from, distance, angle, &point);
  return point;
}

// Emits the polyline (kind 7) with its own closed state; the sink's answer.
int32_t EmitPolyline(DoFuncData* context, sPLine* line) {
  context->PrimitiveKind = kPrimitivePolyline;
  context->PolyLine = line;
  // Stays in the context after the call, so callers that may draw closed lines set it back to 0
  // themselves.
  context->Closed = sPLine::IsClosed(line) ? 1 : 0;
  const int32_t result = CallPrimitiveSink(context);
  // The line is often a local of the caller, so its address must not stay behind in the context.
  context->PolyLine = nullptr;
  return result;
}

int32_t EmitLine(DoFuncData* context, int32_t rgb, const sPoint& a, const sPoint& b) {
  SetColour(context, rgb);
  return EmitLineSegment(context, &a, &b);
}

void EmitCircle(DoFuncData* context, int32_t rgb, const sPoint& centre, double radius) {
  SetColour(context, rgb);
  context->PrimitiveKind = kPrimitiveCircle;
  context->CircleCentre = centre;
  context->CircleRadius = radius;
  CallPrimitiveSink(context);
}

void DrawSectionText(DoFuncData* context, int32_t rgb, const sPoint& point, bool centred, double height,
                     double widthFactor, const std::u16string& text) {
  if (text.empty()) return;
  // An estimate from the character count, not a measured width: 10 characters of height 2 at a
  // factor of 0.3 give 6.
  const double width = static_cast<double>(text.size()) * height * widthFactor;
  sPoint position = point;
  // The position is the text's lower left corner, so centring moves it by half the width and half
  // the height.
  if (centred) {
    position.x -= width / 2;
    position.y -= height / 2;
  }
  SetColour(context, rgb);
  context->PrimitiveKind = kPrimitiveText;
  context->TextPosition = position;
  context->TextAlignPoint = sPoint{position.x + width, position.y + height, position.z};
  context->TextAngle = 0;
  context->TextHeight = height;
  context->TextWidth = width;
  // Points into the caller's string and is therefore cleared once the sink has returned.
  context->TextString = text.c_str();
  CallPrimitiveSink(context);
  context->TextString = nullptr;
}

void DrawCrossedCircle(DoFuncData* context, int32_t rgb, const sPoint& centre, double radius, double angle) {
  EmitCircle(context, rgb, centre, radius);
  // Two diameters at right angles; the negative radius gives the opposite end of each.
  for (double a : {angle, angle + kHalfPi})
    EmitLine(context, rgb, Along(centre, radius, a), Along(centre, -radius, a));
}

// A section-coordinate point as drawn: moved to the origin, its elevation
// above the base.
sPoint Drawn(const sPoint& origin, double base, double x, double y) {
  // With the origin at (100, 50) and a base of 20, the point (3, 22) is drawn at (103, 52). The
  // base level itself lands on the origin's y.
  return sPoint{x + origin.x, y - base + origin.y, 0};
}

void DrawSectionProfileLine(DoFuncData* context, const sPLine& profile, const sPoint& origin, double base,
                            int32_t rgb, bool split) {
  // Also protects the reading of LastVertex below.
  if (!profile.FirstVertex) return;
  // The number of groups is taken from the last vertex, so splitting relies on that vertex
  // carrying the highest group number. A negative number counts as group 0.
  const int32_t groups = split ? std::max<int32_t>(profile.LastVertex->UserData1, 0) : 0;
  for (int32_t group = 0; group <= groups; ++group) {
    sPLine line;
    line.Closed = sPLine::IsClosed(&profile) ? 1 : 0;
    for (const sPLineVertex* v = profile.FirstVertex; v; v = v->Next) {
      // A vertex without a level is left out, so its neighbours are joined straight across the
      // gap. When splitting, each pass takes one group: numbers 0, 0, 1, 1 give two lines of two
      // vertices.
      if (Missing(v->y) || (split && v->UserData1 != group)) continue;
      const sPoint p = Drawn(origin, base, v->x, v->y);
      line.Add(&p);
    }
    SetColour(context, rgb);
    EmitPolyline(context, &line);
    // EmitPolyline leaves the closed state of this profile behind, and the next primitive must not
    // inherit it.
    context->Closed = 0;
    line.Drop();
  }
}

// Widens a range that is carried over several profiles. Until the first level is found, `low` and
// `high` are left as they were.
void UpdateProfileLevelRange(const sPLine& profile, bool* found, double* low, double* high) {
  for (const sPLineVertex* v = profile.FirstVertex; v; v = v->Next) {
    if (Missing(v->y)) continue;
    if (!*found) {
      *low = *high = v->y;
      *found = true;
    }
    *low = std::min(*low, v->y);
    *high = std::max(*high, v->y);
  }
}

std::u16string LengthText(const PathHeader* path, double length) {
  const DrawingSettings* settings = path->HostData.DrawingSettings;
  const ScalingUnitDetails* unit = settings ? settings->ReportingUnits : nullptr;
  // Without a reporting unit, or with a factor of 0, the length is given in metres.
  const double factor = unit && unit->Factor != 0 ? unit->Factor : 1000000.0;
  char16_t abbreviation[64];
  // Keeps the abbreviation empty when there is no unit to ask for one.
  abbreviation[0] = 0;
  if (unit) CallService<slot::GetUnitAbbreviation>(unit, abbreviation, 64);
  char16_t text[160];
  // Dividing by the path's scale gives millionths of a metre, and the factor turns these into the
  // unit. In a drawing in metres the scale is 0.000001, so 2.5 becomes 2500000 and then 2.5 m.
  FormatDoubleUnits(length / PathScale(path) / factor, abbreviation, 0, 2, true, text);
  return text;
}

// Left squared because the results are only compared with each other.
double PlanDistanceSquared(const sPoint& a, const sPoint& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// Marks the point of least clearance on the plan and leads from it to a circle holding the
// distance, set out beyond the vehicle's face.
void DrawMinimumClearanceLabel(DoFuncData* context, const PathClearanceGroundLine* g, int32_t rgb) {
  const PathHeader* path = PathInHand(context);
  const double t = Metre(path);
  double sStart = 0, sEnd = 0;
  // The first or last ground line lacks a neighbour on one side. With no neighbour at all both
  // spreads stay 0 and the label goes to the start side, as it does for equal spreads.
  for (const void* n : {g->Header.Next, g->Header.Previous}) {
    if (!n) continue;
    const auto* neighbour = static_cast<const PathClearanceGroundLine*>(n);
    // Both points are taken at this line's own station, so the distance shows how far the two
    // lines have moved apart there.
    sStart = std::max(sStart, PlanDistanceSquared(StationPoint(g, g->StartVehicleFaceStation),
                                                  StationPoint(neighbour, g->StartVehicleFaceStation)));
    sEnd = std::max(sEnd, PlanDistanceSquared(StationPoint(g, g->EndVehicleFaceStation),
                                              StationPoint(neighbour, g->EndVehicleFaceStation)));
  }
  // The label goes out on the side where the ground lines spread more.
  const bool endSide = sEnd > sStart;
  // Points away from the vehicle: along the line on the end side, reversed on the start side.
  const double direction = endSide ? g->Angle : modAngle(g->Angle + kPi);
  const double station = endSide ? g->EndVehicleFaceStation : g->StartVehicleFaceStation;
  const std::u16string text = LengthText(path, g->MinDistMaxDepth);

  const sPoint M = StationPoint(g, g->MinVehiclePoint.x);
  DrawCrossedCircle(context, GetRGBColour(rgb), M, t / 10, kPi / 4);
  // Six metres out from the vehicle's face and then one metre to the left of that direction.
  const sPoint E = Along(Along(StationPoint(g, station), 6 * t, direction), t, direction + kHalfPi);
  EmitLine(context, GetRGBColour(rgb), M, E);
  // The same estimate that DrawSectionText makes with height t and factor 0.3; the two must be
  // changed together.
  const double W = static_cast<double>(text.size()) * t * 0.3;
  // The centre lies one radius beyond E in the direction of the leader, so the circle touches the
  // leader's end. Five characters give W = 1.5 t and a radius of t.
  const sPoint K = Along(E, 2 * W / 3, std::atan2(E.y - M.y, E.x - M.x));
  EmitCircle(context, GetRGBColour(rgb), K, 2 * W / 3);
  DrawSectionText(context, GetRGBColour(rgb), K, true, t, 0.3, text);
}

// One end marker of a section line: a circle with the label and a view
// arrow to the left of the line's direction.
void DrawSectionEndMarker(DoFuncData* context, const sPoint& Q, double angle, double t, const std::u16string& label) {
  const int32_t yellow = GetRGBColour(kYellow);
  EmitCircle(context, yellow, Q, t);
  sPLine arrow;
  // Starts and ends on the circle, fore and aft, with the tip at 1.414 t to the left. As 1.414 is
  // about the square root of 2, the two slanting sides just touch the circle of radius t.
  for (const auto& [distance, turn] :
       {std::pair{t, 0.0}, {1.414 * t, 0.0}, {1.414 * t, kHalfPi}, {1.414 * t, kPi}, {t, kPi}}) {
    const sPoint p = Along(Q, distance, angle + turn);
    arrow.Add(&p);
  }
  SetColour(context, yellow);
  context->Closed = 0;
  EmitPolyline(context, &arrow);
  arrow.Drop();
  DrawSectionText(context, yellow, Q, true, t, 0.7, label);
}

// The table of contours that take part on one ground line.
struct ContourEntry {
  // Null in the closing entry of the table, as is Current there. In the other entries Current
  // moves forward during the sweep and becomes null when the ranges run out.
  const PathClearanceContour* Contour;
  const Range* Current;
};

void DrawClearanceRange(DoFuncData* context, const PathClearanceGroundLine* g, const ContourEntry& entry,
                        double* s, double e) {
  // An empty stretch emits nothing and leaves the station where it is; otherwise the station moves
  // on to e.
  if (e <= *s) return;
  sPLine line;
  AddVertexAtBearing(&line, &g->StartPt, *s, g->Angle, 0, nullptr);
  AddVertexAtBearing(&line, &g->StartPt, e, g->Angle, 0, nullptr);
  SetColour(context, entry.Contour->RGB);
  EmitPolyline(context, &line);
  line.Drop();
  *s = e;
}

// Draws entry d from s onwards until entry d + 1 takes over.
int32_t SweepClearanceRanges(DoFuncData* context, const PathClearanceGroundLine* g, std::vector<ContourEntry>& table,
                             size_t d, double* s) {
  // An entry without ranges left answers -1, which ends the caller's loop when it is the first
  // entry.
  if (d >= table.size() || !table[d].Current) return -1;
  const Range* R = table[d].Current;
  double v = *s;
  // A range that the sweep has already passed is not drawn, but it is still used up below, so the
  // sweep always gets further.
  if (*s < R->EndStation) {
    // A reference, so skipping ranges that are already behind moves the next entry itself forward.
    // Index d + 1 exists because the table ends with an empty entry.
    const Range*& N = table[d + 1].Current;
    while (N && *s > N->EndStation) N = Next(N);
    // The next entry interrupts this one. With R from 0 to 10 and N from 4 to 6, this call draws 0
    // to 4 in this colour and 4 to 6 in the next, and a second call draws 6 to 10.
    if (N && R->EndStation > N->StartStation) {
      // Keeps the sweep from going back when the next range began before s.
      const double e = std::max(*s, N->StartStation);
      DrawClearanceRange(context, g, table[d], s, e);
      v = e;
      SweepClearanceRanges(context, g, table, d + 1, &v);
      *s = v;
      // R stays current here, since part of it may still be left after the interruption.
      return 1;
    }
    DrawClearanceRange(context, g, table[d], s, R->EndStation);
    v = R->EndStation;
  }
  // A nested entry hands back the station it reached, while the first entry jumps over the gap to
  // the start of its next range.
  table[d].Current = Next(R);
  if (d > 0)
    *s = v;
  else if (table[d].Current)
    *s = table[d].Current->StartStation;
  return 1;
}

// The span from the smaller start to the larger end of the two profiles: 2 to 8 and 1 to 7 give 7.
// It relies on stations rising from the first vertex to the last, and is 0 when neither profile
// has vertices.
double Extent(const PathClearanceGroundLine* g) {
  double first = 0, last = 0;
  bool any = false;
  for (const sPLine* p : {&g->VehicleTopProfile, &g->VehicleBottomProfile}) {
    if (!p->FirstVertex) continue;
    first = any ? std::min(first, p->FirstVertex->x) : p->FirstVertex->x;
    last = any ? std::max(last, p->LastVertex->x) : p->LastVertex->x;
    any = true;
  }
  return last - first;
}

}  // namespace

sPLineVertex* AddVertexAtBearing(sPLine* polyline, const sPoint* point, double distance, double bearing,
                                 int16_t group, void* userPointer) {
  // Null also comes back when the vertex could not be added, so a caller that uses the result has
  // to test it.
  if (!polyline || !point) return nullptr;
  sPoint at{};
  VectorEnd(point, distance, bearing, &at);
  sPLineVertex* vertex = polyline->Add(at.x, at.y, 0.0, 0.0);
  if (!vertex) return nullptr;
  // The group number kept here is the field by which DrawSectionProfileLine splits a profile.
  vertex->UserData1 = group;
  vertex->UserData2 = 0;
  vertex->UserPtr = userPointer;
  return vertex;
}

// Runs A to Z, a to z and then AA, AB and so on. An empty label, or one outside this sequence,
// starts again at A.
std::u16string NextSectionLabel(const std::u16string& label) {
  if (label.size() == 1) {
    const char16_t c = label[0];
    if ((c >= u'A' && c < u'Z') || (c >= u'a' && c < u'z')) return std::u16string(1, static_cast<char16_t>(c + 1));
    if (c == u'Z') return u"a";
    if (c == u'z') return u"AA";
    return u"A";
  }
  const bool capitals =
      label.size() > 1 && std::all_of(label.begin(), label.end(), [](char16_t c) { return c >= u'A' && c <= u'Z'; });
  if (!capitals) return u"A";
  // Counted like columns: the last capital advances, a Z carries over, and
  // all Zs give one more letter.
  std::u16string next = label;
  // AZ becomes BA: the Z turns into A and the letter before it advances. ZZ runs out of letters to
  // advance and becomes AAA.
  for (size_t i = next.size(); i-- > 0;) {
    if (next[i] != u'Z') {
      ++next[i];
      return next;
    }
    next[i] = u'A';
  }
  return u'A' + next;
}

int32_t DrawPathClearanceRanges(DoFuncData* context) {
  const PathHeader* path = context ? PathInHand(context) : nullptr;
  const PathClearanceData* data = path ? path->ClearanceData : nullptr;
  if (!data) return 1;
  for (auto* g = static_cast<const PathClearanceGroundLine*>(data->GroundLines.Head); g; g = NextLine(g)) {
    std::vector<ContourEntry> table;
    for (int32_t k = 0; k < kClearanceContours; ++k) {
      const PathClearanceContour& contour = data->Contours[k];
      // A contour of depth 0 stands for actual grounding, which has a list of its own.
      const LinkedList& list = contour.Depth != 0 ? g->ContourSections[k] : g->GroundedSections;
      // The table keeps the order of the contours, and in the sweep a later entry takes over from
      // an earlier one where they overlap.
      if (contour.Valid && First(list)) table.push_back({&contour, First(list)});
    }
    if (table.empty()) continue;
    double s = table.front().Current->StartStation;
    // A later entry may begin before the first one, so the sweep starts at the earliest station of
    // all.
    for (const ContourEntry& entry : table) s = std::min(s, entry.Current->StartStation);
    table.push_back({nullptr, nullptr});  // the empty entry after the last
    // The work is done in the condition. Each call finishes a range or moves past an interruption,
    // until the first entry has no range left.
    while (table.front().Current && SweepClearanceRanges(context, g, table, 0, &s) == 1) {
    }
  }
  return 1;
}

int32_t DrawPathClearanceResults(DoFuncData* context) {
  if (!context || !context->CurrentAttributes) return 1;
  PathHeader* path = PathInHand(context);
  // The data must be found valid first, as ClearanceData is read below without a test of its own.
  if (!path || CallService<slot::PathClearanceDataIsValid>(path) != 1) return 1;
  // The helpers overwrite the shared colour, so it is kept here and put back at the end.
  const int32_t colour = context->CurrentAttributes->RGB;
  context->Closed = 0;
  DrawPathClearanceRanges(context);
  // A copy, because each section moves the origin up. The stored point stays put, so a redraw
  // begins at the same place.
  sPoint origin = path->ClearanceData->FirstProfileOriginPoint;
  std::u16string label = u"A";
  DrawClearanceSections(context, &origin, &label);
  context->CurrentAttributes->RGB = colour;
  return 1;
}

int32_t DrawClearanceDepthZone(DoFuncData* context, int32_t rgb, double depth, double hatchAngle,
                               double hatchSpacing) {
  const PathHeader* path = context ? PathInHand(context) : nullptr;
  const PathClearanceData* data = path ? path->ClearanceData : nullptr;
  if (!data) return 1;
  // Collects neighbouring ground lines that are shallow enough; each unbroken run becomes one
  // zone.
  std::vector<const PathClearanceGroundLine*> run;
  auto close = [&] {
    if (run.empty()) return;
    sPLine zone;
    for (const PathClearanceGroundLine* g : run) {
      const sPoint p = StationPoint(g, g->StartVehicleFaceStation);
      zone.Add(&p);
    }
    // Back along the end faces in reverse, so that the outline does not cross itself: three lines
    // give S1 S2 S3 E3 E2 E1.
    for (auto g = run.rbegin(); g != run.rend(); ++g) {
      const sPoint p = StationPoint(*g, (*g)->EndVehicleFaceStation);
      zone.Add(&p);
    }
    zone.Closed = 1;
    SetColour(context, rgb);
    EmitPolyline(context, &zone);
    // A single ground line gives two points and no area, so it is outlined but not hatched.
    if (run.size() > 1) {
      // EmitPolyline has cleared the pointer, and the hatching reads the zone from the context.
      context->PolyLine = &zone;
      CallService<slot::HatchDataLine>(context, hatchAngle, hatchSpacing, 1.0);
      context->PolyLine = nullptr;
    }
    context->Closed = 0;
    zone.Drop();
    run.clear();
  };
  for (auto* g = static_cast<const PathClearanceGroundLine*>(data->GroundLines.Head); g; g = NextLine(g)) {
    if (g->MinDistMaxDepth <= depth)
      run.push_back(g);
    else
      close();
  }
  // Finishes a run that reaches the last ground line; with an empty run it does nothing.
  close();
  return 1;
}

int32_t DrawClearanceSections(DoFuncData* context, sPoint* origin, std::u16string* label) {
  const PathHeader* path = context ? PathInHand(context) : nullptr;
  const PathClearanceData* data = path ? path->ClearanceData : nullptr;
  if (!data) return 1;
  const auto* head = static_cast<const PathClearanceGroundLine*>(data->GroundLines.Head);

  bool drew = false;
  const PathClearanceGroundLine* candidate = nullptr;
  for (const PathClearanceGroundLine* g = head; g; g = NextLine(g)) {
    if (First(g->GroundedSections)) {
      // Each unbroken run of grounded lines gets one section, at its smallest MinDistMaxDepth; of
      // equal ones the first is kept.
      if (!candidate || g->MinDistMaxDepth < candidate->MinDistMaxDepth) candidate = g;
      continue;
    }
    if (candidate) {
      DrawClearanceSection(context, candidate, origin, label);
      drew = true;
      candidate = nullptr;
    }
  }
  // A run that lasts to the final ground line has no ungrounded line after it to trigger its
  // section.
  if (candidate) {
    DrawClearanceSection(context, candidate, origin, label);
    drew = true;
  }
  if (drew) return 1;

  // Nothing infringed: the closest approach and the widest vehicle.
  const PathClearanceGroundLine* closest = nullptr;
  const PathClearanceGroundLine* widest = nullptr;
  int32_t closestAt = 0, widestAt = 0, position = 0;
  double widestExtent = 0;
  for (const PathClearanceGroundLine* g = head; g; g = NextLine(g)) {
    // Counts along the list, so that the two sections can be drawn in path order further down.
    ++position;
    if (g->VehicleBottomProfile.FirstVertex && (!closest || g->MinDistMaxDepth < closest->MinDistMaxDepth)) {
      closest = g;
      closestAt = position;
    }
    if (g->VehicleTopProfile.FirstVertex || g->VehicleBottomProfile.FirstVertex) {
      const double extent = Extent(g);
      if (!widest || extent > widestExtent) {
        widest = g;
        widestAt = position;
        widestExtent = extent;
      }
    }
  }
  // One line may be both and is then drawn once. If neither was found both are null, and
  // DrawClearanceSection returns without drawing.
  if (closest == widest) {
    DrawClearanceSection(context, closest, origin, label);
  } else if (closest && widest && widestAt < closestAt) {
    // The widest comes earlier on the path, so it takes the earlier label.
    DrawClearanceSection(context, widest, origin, label);
    DrawClearanceSection(context, closest, origin, label);
  } else {
    // When there is no closest line the first call draws nothing and leaves origin and label
    // unchanged for the second.
    DrawClearanceSection(context, closest, origin, label);
    DrawClearanceSection(context, widest, origin, label);
  }
  return 1;
}

int32_t DrawClearanceSection(DoFuncData* context, const PathClearanceGroundLine* g, sPoint* origin,
                             std::u16string* label) {
  // Returning here leaves the origin and the label untouched, so a skipped section uses up no
  // letter.
  if (!context || !g || !origin || !label) return 1;
  PathHeader* path = PathInHand(context);
  const double t = Metre(path);
  const double F = PathScale(path);
  const int32_t yellow = GetRGBColour(kYellow);

  // The cut line, broken at the vehicle.
  const sPoint before = Along(g->StartPt, -t, g->Angle);
  const sPoint beyond = Along(g->EndPt, t, g->Angle);
  // The gap reaches half a metre past each face. Equal stations mean there is no vehicle width to
  // leave out, so the line is drawn whole.
  if (g->StartVehicleFaceStation != g->EndVehicleFaceStation) {
    EmitLine(context, yellow, before, StationPoint(g, g->StartVehicleFaceStation - 0.5 * t));
    EmitLine(context, yellow, StationPoint(g, g->EndVehicleFaceStation + 0.5 * t), beyond);
  } else {
    EmitLine(context, yellow, before, beyond);
  }
  context->Closed = 0;
  // The circles have a radius of one metre and stand two metres beyond the ends, so they touch the
  // cut line, which runs one metre past each end.
  DrawSectionEndMarker(context, Along(g->StartPt, -2 * t, g->Angle), g->Angle, t, *label);
  DrawSectionEndMarker(context, Along(g->EndPt, 2 * t, g->Angle), g->Angle, t, *label);
  DrawMinimumClearanceLabel(context, g, kYellow);

  // The title belongs above the first section only, and its label tells which that is.
  if (*label == u"A") {
    char16_t text[1024];
    text[0] = 0;
    const std::string digits = std::to_string(path ? path->HostData.ID : 0);
    // Decimal digits and the minus sign are plain ASCII, so copying them character by character is
    // a valid conversion.
    const std::u16string number(digits.begin(), digits.end());
    const char16_t* name = path && path->SpineVehicle ? path->SpineVehicle->VehicleName : u"";
    CallService<slot::GetQZCoreString>(kTitleMessage, text, static_cast<int32_t>(sizeof text), number.c_str(), name,
                                       nullptr, nullptr);
    DrawSectionText(context, yellow, *origin, false, 0.5 * t, 0.7, text);
    // Half a metre for the text and a quarter as a gap.
    origin->y += 0.75 * t;
  }

  bool found = false;
  double low = 0, high = 0;
  for (const sPLine* p : {&g->SurfaceProfile, &g->VehicleBottomProfile, &g->VehicleTopProfile})
    UpdateProfileLevelRange(*p, &found, &low, &high);
  // The spare profiles are left out of the range, so they may reach below the base or above the
  // top level.
  for (const auto* p = FirstProfile(g->SectionProfiles); p; p = NextProfile(p))
    UpdateProfileLevelRange(p->Section, &found, &low, &high);

  if (const sPLineVertex* first = g->SurfaceProfile.FirstVertex) {
    const std::u16string text = u"Section " + *label + u" - " + *label;
    // Written before the origin moves up by 0.75 t, so the heading ends up that far below the
    // start of the ground line.
    DrawSectionText(context, yellow, sPoint{origin->x, first->y - low + origin->y, origin->z}, false, 0.5 * t, 0.7,
                    text);
    origin->y += 0.75 * t;
  }

  // Everything in this section is placed from this fixed copy; the caller's origin moves again
  // only at the end.
  const sPoint O = *origin;
  // Further profiles first, so that the vehicle and the ground are drawn over
  // them: an open one in its own shade, a closed one by its group.
  for (const auto* p = FirstProfile(g->SpareProfiles); p; p = NextProfile(p)) {
    const int32_t colour = !sPLine::IsClosed(&p->Section) ? kOpenProfile : GroupColour(p->UnitNo, kShade);
    DrawSectionProfileLine(context, p->Section, O, low, GetRGBColour(colour), false);
  }
  // The faces cut by the line, lifted a hair so that they show over lines
  // they coincide with.
  const double raised = low - kFaceProfileRise * F;
  for (const auto* p = FirstProfile(g->SectionProfiles); p; p = NextProfile(p)) {
    if (p->Side == kBottomFace)
      DrawSectionProfileLine(context, p->Section, O, raised, GetRGBColour(GroupColour(p->UnitNo, kYellow)), false);
    else if (p->Side == kTopFace)
      DrawSectionProfileLine(context, p->Section, O, raised, GetRGBColour(kDarkGrey), false);
  }
  // The ground comes before the vehicle's underside and top, and only the vehicle lines are split
  // by group, so separate units are not joined to each other.
  DrawSectionProfileLine(context, g->SurfaceProfile, O, low, GetRGBColour(kGreen), false);
  DrawSectionProfileLine(context, g->VehicleBottomProfile, O, low, GetRGBColour(kRed), true);
  DrawSectionProfileLine(context, g->VehicleTopProfile, O, low, GetRGBColour(kMagenta), true);
  const sPLine& top = g->VehicleTopProfile;
  const sPLine& bottom = g->VehicleBottomProfile;
  // Closes the vehicle's outline at both ends, which needs both profiles.
  if (top.FirstVertex && bottom.FirstVertex) {
    EmitLine(context, GetRGBColour(kGrey), Drawn(O, low, top.FirstVertex->x, top.FirstVertex->y),
             Drawn(O, low, bottom.FirstVertex->x, bottom.FirstVertex->y));
    EmitLine(context, GetRGBColour(kGrey), Drawn(O, low, top.LastVertex->x, top.LastVertex->y),
             Drawn(O, low, bottom.LastVertex->x, bottom.LastVertex->y));
  }
  double surface = 0;
  // Starts as outside, so the mark is drawn only when the service answers 1 and clears this flag.
  uint8_t outside = 1;
  if (CallService<slot::GetElevationAtStationFromProfileLine>(&g->SurfaceProfile, g->PathLineStation, &surface,
                                                              &outside) == 1 &&
      !outside)
    EmitLine(context, GetRGBColour(kBlue), Drawn(O, low, g->PathLineStation, surface - 0.5 * t),
             Drawn(O, low, g->PathLineStation, surface + 1.5 * t));
  // Shows the least clearance itself, from the point on the ground to the point on the vehicle.
  EmitLine(context, GetRGBColour(kGrey), Drawn(O, low, g->MinSurfacePoint.x, g->MinSurfacePoint.y),
           Drawn(O, low, g->MinVehiclePoint.x, g->MinVehiclePoint.y));
  DrawCrossedCircle(context, yellow, Drawn(O, low, g->MinVehiclePoint.x, g->MinVehiclePoint.y), t / 10, kPi / 4);

  // A tall section lifts the next one by ten metres at most: they may overlap.
  const double width = path && path->SpineVehicle ? path->SpineVehicle->OverallWidth : 0;
  // In a drawing in metres, a height of 3 and a width of 2.5 lift the origin by 5.5, while 9 and
  // 2.5 would make 11.5 and are held at 10.
  origin->y += std::min((high - low) + width, F * kMaxSectionRise);
  *label = NextSectionLabel(*label);
  return 1;
}
