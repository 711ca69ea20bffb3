// The outline builder's entry, its whole-vehicle symbols and the unit walk.
#include "rpt/RPT_OutlineBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "DrawingSettings.h"
#include "Paths.h"
#include "Reports.h"
#include "SystemSettings.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_Library.h"
#include "db/DB_ObjectMap.h"
#include "drv/DRV_CriticalPoints.h"
#include "rpt/RPT_GearValues.h"
#include "rpt/RPT_OutlineModel.h"

namespace {

// Struct ID of the sub-report whose model GetShapeOutLine leaves unmirrored even when the path has
// a vertical clearance.
constexpr int16_t kProfileSubReport = 511;

// The drawing settings of the path, else the defaults.
const DrawingSettings* SettingsOf(const PathHeader* path) {
  // The result is null when neither the path nor the system has settings; the label functions then
  // work with a text height of 0.
  if (path->HostData.DrawingSettings) return path->HostData.DrawingSettings;
  return Settings ? &Settings->DefaultDrawingSettings : nullptr;
}

// Counts up to the terminator but at most kLabelChars, so a longer text is cut there; null counts
// as empty.
int32_t TextLength(const char16_t* text) {
  int32_t n = 0;
  while (text && text[n] && n < kLabelChars) ++n;
  return n;
}

// x of every front axle of a unit, at most 0 (front at lower x).
double ForwardMostFrontAxle(const SpineUnit& u) {
  // Starting from 0 keeps axles behind the unit's origin out of the result: offsets of -300 and
  // 200 give -300, and 200 alone gives 0. The axle arrays are read from index 1.
  double t = 0;
  for (int32_t i = 1; i <= AxleCount(u, true); ++i) t = std::min(t, u.FrontAxles[i].Offset.x);
  return t;
}

// The side is twice M / 5, so M = 1000 gives a square of 400. With diagonals the figure is one
// stroke: the four edges, the first diagonal, the left edge again to reach the next corner, then
// the second diagonal.
int32_t AddSquare(const OutlineBuild& b, bool diagonals) {
  const double a = b.M / 5;
  PolylineSpec spec;
  spec.Unit = kFrameOrigin;
  spec.Attach = kAttachFixed;
  if (diagonals)
    return AddPolylinePoints(b.Model, b.CalcOnly, spec,
                             {{a, a, 0}, {-a, a, 0}, {-a, -a, 0}, {a, -a, 0}, {a, a, 0}, {-a, -a, 0}, {-a, a, 0},
                              {a, -a, 0}});
  return AddPolylinePoints(b.Model, b.CalcOnly, spec, {{a, a, 0}, {-a, a, 0}, {-a, -a, 0}, {a, -a, 0}, {a, a, 0}});
}

int32_t AddVehicleLine(const OutlineBuild& b) {
  // Unit(0) may be read only when there is a unit; a vehicle without units gets no line and still
  // counts as done.
  if (b.UnitCount() == 0) return 1;
  // From the front of the first unit back over the vehicle's length.
  const double x0 = b.Unit(0).OverallMinX;
  return AddPolylinePoints(b.Model, b.CalcOnly, PolylineSpec{}, {{x0, 0, 0}, {x0 + b.Spine->OverallLength, 0, 0}});
}

// Shows the caller's text or, when that is empty, the path's ID in decimal, at three times the
// path label height and one text height of width per character.
int32_t AddIdentityLabel(const OutlineBuild& b, const char16_t* text) {
  std::u16string label = text ? std::u16string(text, static_cast<size_t>(TextLength(text))) : std::u16string();
  if (label.empty()) {
    // Room for the longest 64-bit value: 20 characters with its sign, and the terminator.
    char number[24];
    std::snprintf(number, sizeof number, "%li", static_cast<long>(b.Path->HostData.ID));
    for (const char* c = number; *c; ++c) label.push_back(static_cast<char16_t>(*c));
  }
  const DrawingSettings* settings = SettingsOf(b.Path);
  // Without settings h is 0, and AddShapeLabel adds no label for a height of 0.
  const double h = (settings ? settings->PathLabelHeight : 0) * b.Scale * 3;
  const sPolarPoint zero = LocationAt(0, 0);
  AddShapeLabel(b.Model, 0, b.CalcOnly, &zero, kAttachFixed, 1, 0, 0, 0, static_cast<double>(label.size()) * h, h, 0,
                label.c_str());
  // One or two characters also get a ring. Two characters fill a box 2 h wide and about h high,
  // whose corners lie some 1.14 h from the centre, so a radius of 1.2 h encloses them.
  if (label.size() <= 2) {
    const sPoint centre{0, 0, 0};
    AddShapeCircle(b.Model, 0, b.CalcOnly, &zero, 0, 0, &centre, 1.2 * h);
  }
  return 1;
}

// Places the caller's text, or the vehicle's name when that is empty, at the middle of the longest
// unit's body. No text at all or no unit adds nothing and returns 1.
int32_t AddNameLabel(const OutlineBuild& b, const char16_t* text) {
  const char16_t* name = TextLength(text) > 0 ? text : b.Spine->VehicleName;
  const int32_t length = TextLength(name);
  if (length == 0 || b.UnitCount() == 0) return 1;
  int32_t longest = 0;
  // The strict comparison keeps the foremost of several units of equal length.
  for (int32_t i = 1; i < b.UnitCount(); ++i)
    if (b.Unit(i).BodyLength > b.Unit(longest).BodyLength) longest = i;
  const SpineUnit& u = b.Unit(longest);
  double y = 0;
  if (b.Path->VerticalClearance) {
    y = -2.0 / 3.0 * UnitHeight(b.Library, u, b.Scale);
    // AddShapeLabel does not apply the model's mirroring as the vertex functions do, so the sign
    // is turned here to keep the name on the body.
    if (b.Model->Mirrored) y = -y;
  }
  const DrawingSettings* settings = SettingsOf(b.Path);
  const double height = (settings ? settings->VehicleLabelHeight : 0) * b.Scale;
  // The width is 0.3 text heights per character, capped at 95 per cent of the body: 10 characters
  // at height 500 ask for 1500, but a body of 1000 allows 950.
  const double width = std::min(0.95 * u.BodyLength, length * 0.3 * height);
  const sPolarPoint zero = LocationAt(0, 0);
  std::u16string label(name, static_cast<size_t>(length));
  return AddShapeLabel(b.Model, longest, b.CalcOnly, &zero, kAttachHeading, 1, (u.BodyMinX + u.BodyMaxX) / 2, y, 0,
                       width, height, 0, label.c_str());
}

// Draws one line forward from the front of the first unit and one backward from the rear of the
// last; with a single unit both belong to it.
int32_t AddTowLines(const OutlineBuild& b) {
  const int32_t n = b.UnitCount();
  if (n == 0) return 1;
  const SpineUnit& first = b.Unit(0);
  const SpineUnit& last = b.Unit(n - 1);
  // L becomes twice the largest absolute coupling offset or steering symbol length of the two end
  // units. Both lines use it, so they are equally long.
  double L = 0;
  for (const SpineUnit* u : {&first, &last})
    L = std::max({L, std::fabs(u->RearCouplingOffset), std::fabs(SteeringSymbolLength(*u))});
  L *= 2;
  // For these three axle kinds the line starts at the front group's last axle, otherwise at the
  // group's own x. Kind -29 also attaches the line to that axle instead of the unit's heading.
  const int32_t frontKind = first.AxleTypeFront;
  const int32_t fronts = AxleCount(first, true);
  PolylineSpec front;
  front.LocationX = (frontKind == -29 || frontKind == -23 || frontKind == -21) && fronts > 0
                        ? first.FrontAxles[fronts].Offset.x
                        : FrontGroupX(first);
  front.Attach = fronts > 0 && frontKind == -29 ? fronts : kAttachHeading;
  AddPolylinePoints(b.Model, b.CalcOnly, front, {{0, 0, 0}, {-L, 0, 0}});
  // The same choice at the rear, where kind -30 starts at the last axle too. Attach numbers count
  // the front axles first: with 2 front and 3 rear axles the last rear axle is 5.
  const int32_t rearKind = last.AxleTypeRear;
  const int32_t rears = AxleCount(last, false);
  PolylineSpec rear;
  rear.Unit = n - 1;
  rear.LocationX = (rearKind == -30 || rearKind == -29 || rearKind == -23 || rearKind == -21) && rears > 0
                       ? last.RearAxles[rears].Offset.x
                       : RearGroupX(last);
  rear.Attach = rears > 0 && rearKind == -29 ? AxleCount(last, true) + rears : kAttachHeading;
  return AddPolylinePoints(b.Model, b.CalcOnly, rear, {{0, 0, 0}, {L, 0, 0}});
}

int32_t AddCross(const OutlineBuild& b) {
  // Half the width of the cross: M = 900 gives arms reaching 600 each way. They are two polylines,
  // so no stroke joins their ends.
  const double c = b.M / 1.5;
  AddPolylinePoints(b.Model, b.CalcOnly, PolylineSpec{}, {{c, c, 0}, {-c, -c, 0}});
  return AddPolylinePoints(b.Model, b.CalcOnly, PolylineSpec{}, {{-c, c, 0}, {c, -c, 0}});
}

int32_t AddSteeringIndicator(const OutlineBuild& b, int32_t kind) {
  const int32_t steered = b.Spine->SteeredSpineUnit;
  // A vehicle whose steered unit number is outside its units has no place for the indicator; that
  // is not an error.
  if (steered < 0 || steered >= b.UnitCount()) return 1;
  const SpineUnit& u = b.Unit(steered);
  const bool forward = kind == outline_kind::kForwardIndicator;
  const double L = SteeringSymbolLength(u);
  // The sign turns the arrow along x only. With L = 400 the forward arrow runs from -400 to its
  // tip at 400 and the reverse one from 400 to -400; the shaft is 200 wide and the head 400.
  const double s = forward ? 1 : -1;
  const int32_t flags = b.Path->Graphics.Flags;
  PolylineSpec spec;
  spec.Unit = steered;
  spec.LocationX = SteeringReferenceX(u);
  spec.Attach = kAttachSteering;
  spec.DrawFlags = (forward ? kDrawForwardOnly : kDrawReverseOnly) | kDrawWithoutSection;
  if (flags & kDisplaySteeringLine) {
    AddPolylinePoints(b.Model, b.CalcOnly, spec, {{0, 0, 0}, {L, 0, 0}});
  } else {
    AddPolylinePoints(b.Model, b.CalcOnly, spec,
                      {{-s * L, 0, 0},
                       {-s * L, -L / 4, 0},
                       {0, -L / 4, 0},
                       {0, -L / 2, 0},
                       {s * L, 0, 0},
                       {0, L / 2, 0},
                       {0, L / 4, 0},
                       {-s * L, L / 4, 0},
                       {-s * L, 0, 0}});
  }
  if (flags & kDisplaySteeringPercentage) {
    // L can be negative, and AddShapeLabel treats a negative height differently, so the absolute
    // value is used.
    const double h = std::fabs(L / 4);
    const sPolarPoint zero = LocationAt(0, 0);
    // AddShapeLabel takes no draw flags. The old tail is remembered so that the loop below can
    // give the indicator's flags to just the elements appended after it; a calc-only request
    // appends none.
    ShapeElement* before = static_cast<ShapeElement*>(b.Model->Elements.Tail);
    AddShapeLabel(b.Model, 0, b.CalcOnly, &zero, kAttachFixed, 1, 0, 0, 0, 2 * h, h, 0, u"##steeringpercentage");
    for (void* e = before ? before->Header.Next : b.Model->Elements.Head; e; e = HeaderOf(e)->Next)
      static_cast<ShapeElement*>(e)->DrawFlags = spec.DrawFlags;
  }
  return 1;
}

int32_t AddOctagonMarker(const OutlineBuild& b) {
  SymbolPlace at;
  at.CalcOnly = b.CalcOnly;
  return AddOctagon(b.Model, at, b.M);
}

int32_t AddDirectionMarker(const OutlineBuild& b, bool reverse) {
  const double M = b.M;
  // The marker starts at the foremost front axle, or at 0, and extends to the rear. With M = 700
  // the forward arrowhead has its tip at t, its wings at t + 500 and its notch at t + 200. The
  // reverse one has its wings at t, its tip at t + 500 and a bar from t + 600 to t + 700.
  const double t = b.UnitCount() > 0 ? ForwardMostFrontAxle(b.Unit(0)) : 0;
  PolylineSpec spec;
  spec.DrawFlags = reverse ? kDrawReverseOnly : kDrawForwardOnly;
  if (!reverse)
    return AddPolylinePoints(b.Model, b.CalcOnly, spec,
                             {{t, 0, 0}, {t + 5 * M / 7, M, 0}, {t + 2 * M / 7, 0, 0}, {t + 5 * M / 7, -M, 0},
                              {t, 0, 0}});
  AddPolylinePoints(b.Model, b.CalcOnly, spec,
                    {{t + 5 * M / 7, 0, 0}, {t, M, 0}, {t + 3 * M / 7, 0, 0}, {t, -M, 0}, {t + 5 * M / 7, 0, 0}});
  return AddPolylinePoints(b.Model, b.CalcOnly, spec,
                           {{t + 6 * M / 7, M, 0}, {t + M, M, 0}, {t + M, -M, 0}, {t + 6 * M / 7, -M, 0},
                            {t + 6 * M / 7, M, 0}});
}

// The selected groups whose parent is the unit's map entry.
template <typename Visit>
void ForEachSelectedGroupOf(const OutlineBuild& b, int32_t unit, Visit visit) {
  // Without a selection, or when the unit has no map entry, nothing is visited. The group list
  // ends with a null pointer.
  if (!b.ShapeGroups) return;
  const ObjectMapEntry* unitEntry = GetSpineUnitsOMEntry(b.Library, &b.Unit(unit));
  if (!unitEntry) return;
  for (ObjectMapEntry** g = b.ShapeGroups; *g; ++g)
    if ((*g)->ParentOMID == unitEntry->General.ID) visit(*g);
}

// Passes one record through the calculation for each selected group of the unit, at the path's
// first point, then joins the inner and outer points and their mirror images across the unit's
// axis in one open line.
int32_t AddCriticalPointOutline(const OutlineBuild& b, int32_t unit) {
  CriticalPoints record{};
  ClearCriticalPoints(&record);
  PathPoint* point = FirstPoint(b.Path);
  ForEachSelectedGroupOf(b, unit, [&](ObjectMapEntry* group) {
    CalcShapeGroupsCriticalPoints(b.Path, point, unit, group, &record);
  });
  const sPoint& p1 = record.OuterPoint;
  const sPoint& p2 = record.InnerPoint;
  PolylineSpec spec;
  spec.Unit = unit;
  return AddPolylinePoints(b.Model, b.CalcOnly, spec,
                           {{p2.x, p2.y, 0}, {p2.x, -p2.y, 0}, {p1.x, p1.y, 0}, {p1.x, -p1.y, 0}});
}

int32_t WalkUnits(const OutlineBuild& b, int32_t kind) {
  namespace k = outline_kind;
  int32_t status = 1;
  // Units run from last to first. Only the side elevation and shape kinds report a status, and one
  // other than 1 ends the walk; an unknown kind draws nothing and returns 1.
  for (int32_t unit = b.UnitCount() - 1; unit >= 0 && status == 1; --unit) {
    switch (kind) {
      case k::kSideElevation: status = AddSideElevation(b, unit); break;
      case k::kCriticalPoints: AddCriticalPointOutline(b, unit); break;
      case k::kShapes:
        status = DrawShapeGroups(b.Library, b.Spine, unit, 0, b.CalcOnly, b.ShapeGroups, b.Model);
        // The driver belongs to drawn outlines whose sub-report asks for it; calc-only builds
        // leave it out.
        if (!b.CalcOnly && b.SubReport && (b.SubReport->DiscreteOutlineFlags & kOutlineWithDriver))
          AddDriverSymbol(b, unit);
        break;
      case k::kSteeringMarks:
      case k::kTyreTracksInner:
      case k::kTyreRectangles:
      case k::kTyreCentres:
      case k::kTyreEdges:
      case k::kTyreTracks:
      case k::kWheels:
      case k::kSideRunningGear:
      case k::kHitchArrows:
      case k::kChassis: AddUnitRunningGear(b, unit, kind); break;
      default: break;
    }
  }
  return status;
}

}  // namespace

sPolarPoint LocationAt(double x, double y) {
  sPolarPoint p;
  XYZToPolar(x, y, 0, &p);
  return p;
}

int32_t AddPolylinePoints(ShapeOutlines* model, int32_t calcOnly, const PolylineSpec& spec,
                          std::span<const sPoint> points) {
  // AddShapePolyLine makes at least one vertex, so an empty list has to stop here or it would
  // leave a stray point.
  if (points.empty()) return 1;
  const sPolarPoint location = LocationAt(spec.LocationX, spec.LocationY);
  ShapePolyLine* polyline = nullptr;
  if (AddShapePolyLine(model, spec.Unit, calcOnly, &location, spec.Attach, spec.SubIndex,
                       static_cast<int32_t>(points.size()), &polyline) != 1 ||
      !polyline)
    return -1;
  polyline->DrawFlags = spec.DrawFlags;
  polyline->Closed = spec.Closed;
  // Points are passed as drawn in the library: AddOutlineVertex applies the stretch, base height
  // and mirroring and widens the extents.
  for (size_t i = 0; i < points.size(); ++i)
    AddOutlineVertex(model, points[i].x, points[i].y, points[i].z, &VerticesOf(polyline)[i].Offset);
  return 1;
}

double SymbolSizeOf(const SpineVehicle* spine) {
  double largest = 0;
  if (!spine) return 0;
  for (int32_t i = 0; i < spine->NumberOfSpines; ++i) {
    const SpineUnit& u = SpineUnitsOf(spine)[i];
    for (int32_t k = 1; k <= AxleCount(u, true); ++k) largest = std::max(largest, std::fabs(u.FrontAxles[k].Track));
    for (int32_t k = 1; k <= AxleCount(u, false); ++k) largest = std::max(largest, std::fabs(u.RearAxles[k].Track));
  }
  // Tracks of 1800 and -2400 give 1200; the absolute values keep the sign out of the symbol size.
  return largest / 2;
}

// Collects what the request needs in an OutlineBuild, lets the piece for the kind append its
// elements to the model, then finishes the model. Repeated calls with the same model pointer add
// to one model, and a model made here is handed back through that pointer. Missing path, spine,
// library or model pointer gives -1 with nothing changed.
int32_t GetShapeOutLine(PathHeader* path, SubReport_Header* subReport, ShapeOutlineExtents* extents,
                        int32_t unitsFlag, int32_t dimensionTextHeight, int32_t detailsTextHeight, int32_t kind,
                        int32_t calcOnly, ObjectMapEntry** shapeGroups, const char16_t* text,
                        ShapeOutlines** model) {
  namespace k = outline_kind;
  if (!path || !path->SpineVehicle || !path->VehicleData || !model) return -1;
  OutlineBuild b;
  b.Path = path;
  b.SubReport = subReport;
  b.Library = path->VehicleData;
  b.Spine = path->SpineVehicle;
  b.ShapeGroups = shapeGroups;
  b.CalcOnly = calcOnly ? 1 : 0;
  // A factor of 0 is taken as 1, as it would otherwise shrink the texts scaled by it to nothing.
  b.Scale = b.Spine->DBUToDUFactor != 0 ? b.Spine->DBUToDUFactor : 1;
  b.M = SymbolSizeOf(b.Spine);
  // A model passed in keeps the mirroring it was made with; the choice below applies to a new one.
  if (!*model) {
    const int32_t mirrored = path->VerticalClearance && subReport && subReport->Header.StructID != kProfileSubReport;
    *model = NewShapeOutlines(b.Library->CurrentIDCounter, mirrored ? 1 : 0);
    if (!*model) return -1;
  }
  b.Model = *model;
  // The caller's extents are merged before building, so they can grow but not shrink;
  // FinishShapeOutlines writes the result back.
  if (extents) {
    b.Model->MaxY = std::max(b.Model->MaxY, extents->MaxY);
    b.Model->MinY = std::min(b.Model->MinY, extents->MinY);
    b.Model->MaxX = std::max(b.Model->MaxX, extents->MaxX);
    b.Model->MinX = std::min(b.Model->MinX, extents->MinX);
  }
  int32_t status = 1;
  // The whole-vehicle kinds leave the status at 1; only the unit walk can change it.
  switch (kind) {
    case k::kSafetyBox: BuildSafetyBoxOutline(path, subReport, b.Model); break;
    case k::kVehicleLine: AddVehicleLine(b); break;
    case k::kCrossedSquare: AddSquare(b, true); break;
    case k::kProfileFrame: AddProfileFrame(b, dimensionTextHeight, detailsTextHeight); break;
    case k::kProfileDimensions: AddProfileDimensions(b, unitsFlag, dimensionTextHeight, detailsTextHeight); break;
    case k::kIdentityLabel: AddIdentityLabel(b, text); break;
    case k::kNameLabel: AddNameLabel(b, text); break;
    case k::kSquare: AddSquare(b, false); break;
    case k::kTowLines: AddTowLines(b); break;
    case k::kCross: AddCross(b); break;
    case k::kForwardIndicator:
    case k::kReverseIndicator: AddSteeringIndicator(b, kind); break;
    case k::kOctagon: AddOctagonMarker(b); break;
    case k::kReverseMarker: AddDirectionMarker(b, true); break;
    case k::kForwardMarker: AddDirectionMarker(b, false); break;
    default: status = WalkUnits(b, kind); break;
  }
  // Finishing also follows a failed walk, so the counts and extents match whatever elements were
  // added.
  FinishShapeOutlines(b.Model, extents);
  return status;
}


