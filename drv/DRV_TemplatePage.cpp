// One turning-template page per vehicle: the vehicle is driven on a
// temporary path through each enabled turn angle from one start position,
// and the page gets the vehicle at its start, its swept path through every
// turn, spokes and radius dimensions round the turn centre, the circles, the
// kerb line, the kick-out dimension, an end view and notes that say how the
// turns were made. The page is cut to a square round the turn centre.
//
// Unit angles of a path point along the unit from front to rear; a section's
// bearing is the direction the lead unit faces, so a bearing a0 - (180 - x)
// degrees is the start angle a0 turned x degrees to the left.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "GlobalVariables.h"
#include "Paths.h"
#include "Reports.h"
#include "Slots.h"
#include "SystemSettings.h"
#include "TurningTemplates.h"
#include "VehicleSelection.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_sChar.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_Templates.h"
#include "dwg/DWG_Drawing.h"
#include "lib_geom.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

namespace {

constexpr double kDegree = kPi / 180;

// Message ids.
constexpr int32_t kMsgKickOutDistance = 10154;
constexpr int32_t kMsgMinRadius = 10465;
constexpr int32_t kMsgInstantLock = 10467;
constexpr int32_t kMsgAfterTransitionSmallest = 10471;
constexpr int32_t kMsgGenerating = 10477;
constexpr int32_t kMsgOuterWheel = 10483;
constexpr int32_t kMsgInnerWheel = 10484;
constexpr int32_t kMsgOuterBody = 10485;
constexpr int32_t kMsgSideOverturn = 10487;
constexpr int32_t kMsgExitOverturn = 10488;
constexpr int32_t kMsgMaxOverturnAngle = 10489;
constexpr int32_t kMsgPageOf = 10666;
constexpr int32_t kMsgRefused = 10702;
constexpr int32_t kMsgExceedsAllowable = 10815;
constexpr int32_t kMsgKerbLocated = 10816;
constexpr int32_t kMsgWithinAllowable = 10817;
constexpr int32_t kMsgCrossesKerb = 10818;
constexpr int32_t kMsgMaxKickout = 11417;

// The transition sentences by TransitionMode, and the steering-limit ones by
// -LimitRadiusBasis.
constexpr int32_t kTransitionMessages[] = {10467, 10468, 10469, 10470};
constexpr int32_t kLimitMessages[] = {10472, 10473, 10474, 10475, 10476};
static_assert(kTransitionMessages[0] == kMsgInstantLock);

// The system drag report's outline rows (the draw mask bits of the
// drag-report flags) that a template page uses.
constexpr int32_t kMaskReference = 0x1;
constexpr int32_t kMaskChassis = 0x4;
constexpr int32_t kMaskProfileOnly = 0x4000;
constexpr int32_t kTemplateEnvelopeFlags = 48;

// The profile sub-report's end-view mode: drawn relative to the path start.
constexpr int32_t kProfileEndViewMode = 11;

// Restores every field it was given, in reverse order, when it goes: the
// process-wide report settings and the path's drawing switches that a page
// changes for a while come back on every way out.
class FieldKeeper {
 public:
  FieldKeeper() = default;
  FieldKeeper(const FieldKeeper&) = delete;
  FieldKeeper& operator=(const FieldKeeper&) = delete;
  ~FieldKeeper() {
    for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) (*it)();
  }
  template <typename T>
  T* Keep(T* field) {
    if (field) {
      const T value = *field;
      undo_.emplace_back([field, value] { *field = value; });
    }
    return field;
  }

 private:
  std::vector<std::function<void()>> undo_;
};

SubReportEnvelopes* EnvelopesOf(SubReport_Header* report) {
  if (!report) return nullptr;
  if (report->Header.StructID == kSubReportOutlineWithLoci)
    return &static_cast<SubReport_OutlineWithLoci*>(report)->Envelopes;
  if (report->Header.StructID == kSubReportChassis) return &static_cast<SubReport_Chassis*>(report)->Envelopes;
  return nullptr;
}

SubReport_Header* SystemOutline(int32_t which) {
  return Settings ? Settings->InternalSubReports[which == 0 ? kInternalOutline2 : kInternalOutline11] : nullptr;
}

SubReport_Header* SystemChassis() { return Settings ? Settings->InternalSubReports[kInternalChassis] : nullptr; }

SubReport_Profile* SystemProfile() {
  SubReport_Header* report = Settings ? Settings->InternalSubReports[kInternalProfile] : nullptr;
  return report && report->Header.StructID == kSubReportProfile ? static_cast<SubReport_Profile*>(report) : nullptr;
}

int32_t* DrawMask() { return Settings ? &Settings->ActiveSystemSettings.DriveShowReportAOutlinesFlags : nullptr; }

// Keeps every global report setting a page may change.
void KeepReportSettings(FieldKeeper& keeper) {
  if (!Settings) return;
  keeper.Keep(DrawMask());
  for (SubReport_Header* report : {SystemOutline(0), SystemOutline(1), SystemChassis()}) {
    if (!report) continue;
    keeper.Keep(&report->DiscreteOutlineFlags);
    keeper.Keep(&report->DiscreteOutlineAttributes.ReportFlags);
    keeper.Keep(&report->SpacedOutlineAttributes.ReportFlags);
    if (SubReportEnvelopes* envelopes = EnvelopesOf(report)) {
      keeper.Keep(&envelopes->EnvelopeFlags);
      keeper.Keep(&envelopes->EnvelopeAttributes.ReportFlags);
      keeper.Keep(&envelopes->EnvelopeOffset1);
      keeper.Keep(&envelopes->EnvelopeOffset1Flags);
      keeper.Keep(&envelopes->EnvelopeOffset1Attributes.ReportFlags);
    }
  }
  if (SubReport_Profile* profile = SystemProfile()) {
    keeper.Keep(&profile->DisplayFlags);
    keeper.Keep(&profile->Scale);
    keeper.Keep(&profile->Rotation);
    for (double& b : profile->BasePoint) keeper.Keep(&b);
  }
}

std::u16string Message(int32_t id, const std::u16string& first = {}, const std::u16string& second = {}) {
  char16_t buffer[1024];
  if (GetQZCoreString(id, buffer, static_cast<int32_t>(sizeof buffer), first.c_str(), second.c_str(), nullptr,
                      nullptr) != 1)
    return {};
  return buffer;
}

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

std::u16string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return Ascii(buffer);
}

std::u16string Abbreviation(const ScalingUnitDetails* unit) {
  char16_t text[32] = {};
  if (!unit || GetUnitAbbreviation(unit, text, 32) != 1) return {};
  text[31] = u'\0';
  return text;
}

double FactorOf(const ScalingUnitDetails* unit) { return unit && unit->Factor != 0 ? unit->Factor : 1.0; }

// A length of the options in micrometres.
double Micro(double value, const ScalingUnitDetails* unit) { return value * FactorOf(unit); }

bool Cancelling() {
  const int32_t answer = IsPleaseWaitDialogCancelling();
  return answer != 0 && answer != kStatusNotAvailable;
}

sPoint Ahead(const sPoint& from, double length, double angle) {
  sPoint to{};
  VectorEnd(&from, length, angle, &to);
  return to;
}

// The page: the options in force, the temporary path and what the turns
// found.
struct Page {
  TemplatePrinterOptions options;
  const TemplateStandardRule* rule = nullptr;
  DwgEntityBlock* block = nullptr;
  DwgEntityView* view = nullptr;
  void* target = nullptr;  // the block, else the view
  PathHeader* path = nullptr;
  double s = 1;            // drawing units per micrometre
  double R = 0;            // smallest centre-line radius
  double L = 0;            // overall length
  double W = 0;            // overall width
  double a0 = 0;           // the lead unit's start angle
  double q = 0;            // quarter turn towards the turning side's far bearing
  int32_t driveFlag = kDriveTurnRight;
  sPoint C{};              // the turn centre
  sPoint nearest{};        // the envelope point nearest the turn centre
  sPoint kick{};           // the kick-out point
  double t = 0;            // text height
  bool turnLeft() const { return (options.TurnDirection & 1) != 0; }
  bool flag(int32_t bit) const { return (options.DisplayFlags & bit) != 0; }
};

// ---------------------------------------------------------------------------
// Entities of the page

DwgEntityLine* Line(void* target, const sPoint& a, const sPoint& b) {
  DwgEntityLine* line = NewDwgLine(target);
  if (line) {
    line->StartPt = a;
    line->EndPt = b;
  }
  return line;
}

void Text(void* target, const std::u16string& text, const sPoint& at, double height, double widthFactor,
          double angle) {
  if (text.empty()) return;
  DwgEntityText* entity = NewDwgText(target);
  if (!entity) return;
  CopyTosChar(__FILE__, __LINE__, &entity->Text, text.c_str());
  entity->InsertPoint = at;
  entity->JustificationPoint = at;
  entity->Height = height;
  entity->WidthFactor = widthFactor;
  entity->Angle = angle;
}

std::u16string Formatted(PathHeader* path, double driveUnits, double s) {
  char16_t text[128] = {};
  CallService<slot::GetFormatedValue>(path, 0, driveUnits, s, 1, 1, text, 128);
  text[127] = u'\0';
  return text;
}

// A radius dimension from the centre: a line of length d along direction
// - (a - 90) degrees with an arrowhead at its end, the value (and the label)
// along it.
void DrawRadiusDimension(Page& page, const sPoint& centre, double direction, double a, double d, int32_t label,
                         double t) {
  if (!(d > 0)) return;
  const double angle = direction - (a - 90) * kDegree;
  const sPoint end = Ahead(centre, d, angle);
  Line(page.target, centre, end);
  Line(page.target, end, Ahead(end, t, angle + kPi + 8 * kDegree));
  Line(page.target, end, Ahead(end, t, angle + kPi - 8 * kDegree));
  std::u16string value = Formatted(page.path, d, page.s);
  if (label) value += Message(kMsgMinRadius);
  const bool pointsRight = std::fabs(modAngle(angle)) <= kHalfPi;
  const double textAngle = pointsRight ? angle : modAngle(angle + kPi);
  const double along = 0.9 * d - 0.6 * t * static_cast<double>(value.size());
  sPoint at = Ahead(centre, pointsRight ? along : 0.9 * d, angle);
  // Left of the line's reading direction: above the line for a text that
  // reads along it.
  at = Ahead(at, 0.2 * t, textAngle + kHalfPi);
  Text(page.target, value, at, t, 0.6, textAngle);
  // The label stands beside the value on the same side of the line, one
  // line of text further out.
  if (label) Text(page.target, Message(label), Ahead(at, 1.2 * t, textAngle + kHalfPi), t, 0.6, textAngle);
}

// An arrow and the angle's value beyond the vehicle at the point where the
// turn's steering peaked.
void DrawAngleLabel(Page& page, const sPoint& point, double direction, double x, double distance, double t) {
  if (x == 0) return;
  const double angle = direction + (page.turnLeft() ? x : -x) * kDegree;
  const sPoint tip = Ahead(point, distance + 5 * t, angle);
  const double size = 3 * t;
  const sPoint back = Ahead(tip, -size, angle);
  const double across = angle + kHalfPi;
  // The arrow: a shaft with half-width steps and the slanted head.
  const sPoint l1 = Ahead(back, size / 4, across), r1 = Ahead(back, -size / 4, across);
  const sPoint l2 = Ahead(l1, size / 2, angle), r2 = Ahead(r1, size / 2, angle);
  const sPoint l3 = Ahead(l2, size / 4, across), r3 = Ahead(r2, -size / 4, across);
  for (const auto& [a, b] : {std::pair{back, l1}, std::pair{back, r1}, std::pair{l1, l2}, std::pair{r1, r2},
                             std::pair{l2, l3}, std::pair{r2, r3}, std::pair{l3, tip}, std::pair{r3, tip}})
    Line(page.target, a, b);
  char digits[32];
  std::snprintf(digits, sizeof digits, "%li", static_cast<long>(std::lround(x)));
  std::u16string text = Ascii(digits);
  text += u'\u00B0';
  Text(page.target, text, Ahead(Ahead(tip, 6 * t, angle), 0.5 * t, angle - kHalfPi), t, 1, 0);
}

// ---------------------------------------------------------------------------
// Driving

void ApplyTemplateModel(Page& page) {
  PathHeader* path = page.path;
  PathModel* model = FirstModel(path);
  if (!model) return;
  const TemplatePrinterOptions& o = page.options;
  if (o.LimitRadius) {
    model->LimitSteeringMode = kLimitSteeringRadius;
    model->LimitSteeringRadius = static_cast<int32_t>(std::lround(Micro(o.LimitRadiusValue, o.LimitRadiusUnit)));
    model->LimitSteeringRadiusBasis = o.LimitRadiusBasis;
  } else {
    model->LimitSteeringMode = 0;
  }
  if (o.MaxOverturnAngle > 0) model->MaxOverturnAngle = static_cast<int32_t>(std::lround(o.MaxOverturnAngle * 1000));
  model->LimitForDynamics = 0;
  PathModelSteering& forward = model->Steering[kForwards];
  forward.SelectedMode = o.TransitionMode;
  forward.SpeedInUnits = o.DesignSpeed;
  forward.SpeedUnits = o.DesignSpeedUnit;
  forward.LtoLDistanceInUnits = o.LockToLockDistance;
  forward.LtoLUnits = o.LockToLockUnit;
  PathModelUnitOffset& offset = model->UnitOffset[kForwards];
  offset.PathUnitNumber = 0;
  offset.PathUnitOffsetType = 11;
  offset.PathUnitOffsetTypePosition = 10;
  offset.PathUnitOffsetDirection = 1;
  offset.PathUnitOffsetLeft = 0;
  offset.PathUnitOffsetRight = 0;
  model->MaxPathSectionLength = 2000000000;
  CalculateModelValues(path, model);
  CalculateSpinePointsFromAngles(path, LastPoint(path), 1);
}

// The start position: every unit straight along the start angle, no
// steering.
void PlaceAtStart(Page& page) {
  PathHeader* path = page.path;
  PathPoint* first = FirstPoint(path);
  const double angle = page.options.Orientation ? -kHalfPi : 0;
  const int32_t units = UnitCountOf(path);
  UnitLocation* locations = UnitLocationsOf(first);
  for (int32_t i = 0; i <= units; ++i) {
    locations[i].Angle = angle;
    if (i == units) break;
    const SpineUnit* unit = SpineUnitOf(path, i);
    const auto pivoting = [](int32_t kind) { return kind == -26 || kind == -22; };
    if (pivoting(unit->AxleTypeFront) && locations[i].FrontBogieAngle == -1) locations[i].FrontBogieAngle = angle;
    if (pivoting(unit->AxleTypeRear) && locations[i].RearBogieAngle == -1) locations[i].RearBogieAngle = angle;
  }
  first->PhysicalSteeringAngle = 0;
  CalculateSpinePointsFromAngles(path, first, 1);
}

// A new section at the path's end, set up for a template drive.
PathSection* NewSection(Page& page, int32_t command, int32_t driveFlags, double length) {
  PathSection* section = CreatePathSection(page.path, nullptr, nullptr);
  if (!section) return nullptr;
  section->Direction = kForwards;
  section->RequestedUnitA = 0;
  section->RequestedUnitB = 0;
  section->StopFlags = kStopLength;
  section->Command = command;
  section->StatusFlags |= kSectionFresh;
  section->RequestedDriveFlags = driveFlags;
  section->RequestedLengthInDU = length;
  return section;
}

int32_t Step(Page& page, PathSection* section) {
  if (!section) return -1;
  const int32_t status = CalculateSectionSteps(page.path, section, 0);
  page.path->ChangeStamp = std::max(page.path->ChangeStamp + 1, platform::PerformanceCounter());
  return status;
}

double Bearing(double angle) { return modAngle(angle); }

double StepLength(const PathHeader* path) {
  const PathSection* last = LastSection(path);
  return last && last->Model ? last->Model->StorageIntervalInDU : 0;
}

// The drawing switches of a template drawing, kept by the caller's keeper.
void SetTemplateDrawing(Page& page, FieldKeeper& keeper, int32_t scratch) {
  PathHeader* path = page.path;
  keeper.Keep(&path->Graphics.Flags);
  keeper.Keep(&path->DragReportFlags[0]);
  keeper.Keep(&path->DragReportFlags[1]);
  keeper.Keep(&path->DrawingTemplate);
  path->Graphics.Flags = 0;
  path->DragReportFlags[0] = path->DragReportFlags[1] = 0;
  path->DrawingTemplate = 1;
  KeepReportSettings(keeper);
  int32_t* mask = DrawMask();
  if (!mask) return;
  *mask = 0;
  SubReport_Header* first = SystemOutline(0);
  SubReportEnvelopes* envelopes = EnvelopesOf(first);
  if (first) first->DiscreteOutlineFlags = 0;
  if (envelopes) {
    envelopes->EnvelopeAttributes.ReportFlags &= ~1;
    envelopes->EnvelopeOffset1Attributes.ReportFlags &= ~1;
    envelopes->EnvelopeFlags = kTemplateEnvelopeFlags;
    if (!scratch) {
      envelopes->EnvelopeOffset1 = static_cast<int32_t>(
          std::lround(Micro(page.options.EnvelopeOffset, page.options.EnvelopeOffsetUnit)));
      envelopes->EnvelopeOffset1Flags = kTemplateEnvelopeFlags;
    }
  }
  if (SubReport_Header* second = SystemOutline(1)) {
    second->DiscreteOutlineFlags = 0;
    if (SubReportEnvelopes* e = EnvelopesOf(second)) e->EnvelopeFlags = kTemplateEnvelopeFlags;
  }
  // A turn shows its envelopes and wheel paths, not the vehicle at every
  // step: no sub-report it draws places outlines along the way.
  for (SubReport_Header* report : {first, SystemOutline(1), SystemChassis()}) {
    if (!report) continue;
    report->DiscreteOutlineAttributes.ReportFlags &= ~1;
    report->SpacedOutlineAttributes.ReportFlags &= ~1;
  }
  if (page.flag(kTemplateBodyOutline)) {
    if (envelopes) envelopes->EnvelopeAttributes.ReportFlags |= 1;
    *mask |= kMaskReference;
  }
  if (!scratch && page.flag(kTemplateSecondOffset)) {
    if (envelopes) envelopes->EnvelopeOffset1Attributes.ReportFlags |= 1;
    *mask |= kMaskReference;
  }
  if (!scratch && page.flag(kTemplateWheelPaths)) *mask |= kMaskChassis;
}

// The driven path into a container: the page (scratch 0) or a scratch
// drawing whose outlines are measured (scratch 1).
void DrawTemplatePath(Page& page, void* container, int32_t scratch) {
  FieldKeeper keeper;
  SetTemplateDrawing(page, keeper, scratch);
  ExpandDwgPathIntoDwgDrawing(page.path, 1, 1, container);
}

// The lateral coordinate of a point: across the start direction.
double Lateral(const Page& page, const sPoint& p) { return page.options.Orientation ? p.x : p.y; }

// The nearest envelope point to the turn centre and the kick-out point, from
// the outlines of the turn just driven.
void FindExtremePoints(Page& page, DwgEntityDrawing* scratch) {
  DwgEntityBlock* block = NewDwgBlock(scratch);
  if (!block) return;
  DrawTemplatePath(page, block, 1);
  const double side = page.turnLeft() ? -1 : 1;  // the turning side's sign of the lateral coordinate
  for (auto* e = static_cast<DwgEntity*>(block->Entities.Head); e; e = NextDwgRecord(e)) {
    if (e->Header.StructID != kStructIdDwgEntityPLine) continue;
    const sPLine& line = static_cast<DwgEntityPLine*>(e)->PLine;
    if (!line.FirstVertex) continue;
    sPoint closest{};
    double distance = 0;
    if (MinDistanceTosPLine(&line, &page.C, &closest, &distance, nullptr, nullptr, nullptr) == 1) {
      const bool unset = page.nearest.x == 0 && page.nearest.y == 0;
      if (unset || Distance2D(&closest, &page.C) < Distance2D(&page.nearest, &page.C)) page.nearest = closest;
    }
    const auto consider = [&](const sPLineVertex* v) {
      const sPoint p{v->x, v->y, 0};
      if (side * Lateral(page, p) < side * Lateral(page, page.kick)) page.kick = p;
    };
    for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) {
      if (side * Lateral(page, sPoint{v->x, v->y, 0}) > page.W / 1.95) break;
      consider(v);
    }
    for (const sPLineVertex* v = line.LastVertex; v; v = v->Previous) {
      if (side * Lateral(page, sPoint{v->x, v->y, 0}) > page.W) break;
      consider(v);
    }
  }
}

// The turn centre, found by driving the largest enabled angle (at least 270
// degrees) and taking the centre of turn where the steering peaked.
int32_t TemplateTurnCentre(Page& page, double x) {
  PathHeader* path = page.path;
  if (!(x > 270)) x = 270;
  const TemplatePrinterOptions& o = page.options;
  const double side = Micro(o.SideOverturnDistance, o.SideOverturnUnit) * page.s;
  const double exit = Micro(o.ExitOverturnDistance, o.ExitOverturnUnit) * page.s;
  double arc = page.R * kTwoPi * x / 360;
  PathSection* first = nullptr;
  double b = page.a0;
  if (x > 300 && !(side > 0) && !(exit > 0)) {
    arc /= 2;
    first = NewSection(page, kCommandBearing, page.driveFlag, arc);
    if (!first) return -1;
    first->RequestedBearing = Bearing(page.a0 - page.q);
    Step(page, first);
    b = UnitLocationsOf(LastPoint(path))[0].Angle;
  }
  double length = 6 * page.L + arc;
  PathSection* turn = NewSection(page, kCommandBearing, page.driveFlag, 0);
  if (!turn) {
    if (first) PathDropSectionToEnd(path, first);
    return -1;
  }
  if (side > 0) {
    length += 5 * side;
    turn->RequestedSideOverturnInDU = side;
  }
  if (exit > 0) {
    length += 5 * exit;
    turn->RequestedForwardOverturnInDU = exit;
  }
  turn->RequestedLengthInDU = length;
  const double swing = (180 - x) * kDegree;
  turn->RequestedBearing = Bearing(page.driveFlag == kDriveTurnLeft ? b - swing : b + swing);
  Step(page, turn);

  // The point where the steering peaked.
  const bool left = page.driveFlag == kDriveTurnLeft;
  PathPoint* best = FirstPoint(path);
  PathPoint* before = best;
  for (PathPoint* p = NextPoint(best); p; before = p, p = NextPoint(p)) {
    const double v = p->VirtualSteeringAngle;
    const bool beyond = left ? v > before->VirtualSteeringAngle && v > best->VirtualSteeringAngle
                             : v < before->VirtualSteeringAngle && v < best->VirtualSteeringAngle;
    if (beyond) best = p;
  }
  PathPoint* used = best;
  if (used->StepLengthInDU < StepLength(path) / 10 && PreviousPoint(used)) used = PreviousPoint(used);
  int32_t status = -1;
  if (PathPoint* previous = PreviousPoint(used)) {
    sPoint centre{};
    if (CalcCenterOfTurn(UnitLocationsOf(used)[0].EFCutInPtOffset, &UnitLocationsOf(previous)[0],
                         &UnitLocationsOf(used)[0].Point, &centre) == 0) {
      page.C = centre;
      status = 1;
    }
  }
  PathDropSectionToEnd(path, first ? first : turn);
  if (status == 1 && page.flag(kTemplateApproach))
    page.C = Ahead(page.C, Micro(o.ApproachLength, o.ApproachUnit) * page.s, page.a0 + kPi);
  return status;
}

// One turn of x degrees from the start, drawn into the page.
int32_t DrawTemplateTurn(Page& page, double x, DwgEntityDrawing* scratch) {
  PathHeader* path = page.path;
  const TemplatePrinterOptions& o = page.options;
  PathPoint* start = FirstPoint(path);
  start->PhysicalSteeringAngle = start->VirtualSteeringAngle = start->VirtualSecondarySteeringAngle = 0;
  if (page.block) page.block->OriginPoint = sPoint{0, 0, 0};
  PathSection* first = nullptr;
  if (page.flag(kTemplateApproach)) {
    first = NewSection(page, kCommandSteered, kDriveTurnLeft, Micro(o.ApproachLength, o.ApproachUnit) * page.s);
    if (!first) return -1;
    first->RequestedRearSteering = 0;
    first->RequestedSteeringAngle = 0;
    Step(page, first);
  }
  const double side = Micro(o.SideOverturnDistance, o.SideOverturnUnit) * page.s;
  const double exit = Micro(o.ExitOverturnDistance, o.ExitOverturnUnit) * page.s;
  double arc = page.R * kTwoPi * x / 360;
  PathSection* section = NewSection(page, kCommandBearing, page.driveFlag, 0);
  if (!first) first = section;
  if (!section) return -1;
  section->RequestedSideOverturnInDU = side > 0 ? side : 0;
  if (x > 280) {
    arc /= 2;
    section->RequestedBearing = Bearing(page.a0 - page.q);
    section->RequestedLengthInDU = arc + (side > 0 ? side : 0);
    Step(page, section);
    section = NewSection(page, kCommandBearing, page.driveFlag, 0);
    if (!section) {
      PathDropSectionToEnd(path, first);
      return -1;
    }
  }
  double length = 6 * page.L + arc;
  if (exit > 0) {
    length += 5 * exit;
    section->RequestedForwardOverturnInDU = exit;
  }
  section->RequestedLengthInDU = length;
  const double swing = (180 - x) * kDegree;
  section->RequestedBearing = Bearing(page.driveFlag == kDriveTurnLeft ? page.a0 - swing : page.a0 + swing);
  Step(page, section);

  // The label goes where the steering stops rising, walking back from the
  // end.
  bool rising = false;
  for (PathPoint* p = LastPoint(path); p && PreviousPoint(p); p = PreviousPoint(p)) {
    const double here = std::fabs(p->VirtualSteeringAngle);
    const double earlier = std::fabs(PreviousPoint(p)->VirtualSteeringAngle);
    if (earlier > here) {
      rising = true;
    } else if (rising) {
      DrawAngleLabel(page, p->Location[kForwards], page.a0 + kPi, x, page.L, page.t);
      break;
    }
  }
  DrawTemplatePath(page, page.target, 0);
  if (scratch) FindExtremePoints(page, scratch);
  PathDropSectionToEnd(path, first);
  return 1;
}

// ---------------------------------------------------------------------------
// Page furniture

void DrawTemplateRadii(Page& page, double last) {
  PathHeader* path = page.path;
  PathPoint* point = LastPoint(path);
  double r1 = 0, r2 = 0, r3 = 0;
  GetVehicleTurnRadii(path, point, nullptr, nullptr, 0, page.R, &r1, &r2, &r3, nullptr);
  const double t = page.t;
  const double c = UnitLocationsOf(point)[0].Angle + kPi;
  const bool left = page.turnLeft();
  for (double d = 0; d <= last; d += 30) {
    const double angle = left ? c + (d - 90) * kDegree : c - (d - 90) * kDegree;
    if (r1 > 0) Line(page.target, Ahead(page.C, r1, angle), Ahead(page.C, r1 + t, angle));
  }
  for (double a : {c, c + kHalfPi}) Line(page.target, Ahead(page.C, -t, a), Ahead(page.C, t, a));
  const double sign = left ? -1 : 1;
  const double base = left ? c + kPi : c;
  if (page.flag(kTemplateWheelPaths)) {
    DrawRadiusDimension(page, page.C, base, sign * last, r1, kMsgOuterWheel, t);
    DrawRadiusDimension(page, page.C, base, sign * last / 2, r2, kMsgInnerWheel, t);
  }
  if (page.flag(kTemplateBodyOutline)) DrawRadiusDimension(page, page.C, base, sign * 0.75 * last, r3, kMsgOuterBody, t);
}

void DrawTemplateCircles(Page& page) {
  const TemplatePrinterOptions& o = page.options;
  if (!o.OuterCircleUnit || !o.InnerCircleUnit) return;
  if (!page.flag(kTemplateOuterCircle) && !page.flag(kTemplateInnerCircle)) return;
  double b = page.flag(kTemplateOuterCircle) ? std::fabs(Micro(o.OuterCircleRadius, o.OuterCircleUnit) * page.s) : 0;
  double c = page.flag(kTemplateInnerCircle) ? std::fabs(Micro(o.InnerCircleRadius, o.InnerCircleUnit) * page.s) : 0;
  if (b != 0 && c != 0 && b < c) std::swap(b, c);
  if (b == c) b = 0;
  const double direction = page.a0;
  for (const auto& [radius, at] : {std::pair{c, b != 0 ? 80.0 : 90.0}, std::pair{b, c != 0 ? 100.0 : 90.0}}) {
    if (radius == 0) continue;
    if (DwgEntityCircle* circle = NewDwgCircle(page.target)) {
      circle->Center = page.C;
      circle->Radius = radius;
    }
    DrawRadiusDimension(page, page.C, direction, at, radius, 0, page.t);
  }
}

void DrawTemplateKerb(Page& page) {
  const TemplatePrinterOptions& o = page.options;
  if (!page.flag(kTemplateKerb) || !o.KerbUnit) return;
  const double s = page.s;
  const UnitLocation& lead = UnitLocationsOf(FirstPoint(page.path))[0];
  const double along = lead.Angle;
  const double across = page.turnLeft() ? along + kHalfPi : along - kHalfPi;
  const double approach = page.flag(kTemplateApproach) ? Micro(o.ApproachLength, o.ApproachUnit) * s : 0;
  sPoint p = Ahead(lead.Point, page.W / 2 + Micro(o.KerbDistance, o.KerbUnit) * s, across);
  p = Ahead(p, SpineUnitOf(page.path, 0)->BodyMinX - 1000000 * s, along);
  p = Ahead(p, -approach, along);
  const double length = 2000000 * s + page.L + approach;
  Line(page.target, p, Ahead(p, length, along));
  const double tick = 1000000 * s / 6;
  for (int32_t i = 0;; ++i) {
    const double d = i * 1000000 * s / 3;
    if (!(d < length)) break;
    const sPoint a = Ahead(p, d, along);
    const sPoint b = Ahead(Ahead(a, tick, across), tick, along);
    Line(page.target, a, b);
  }
}

// The kick-out dimension; k whatever its sign.
double DrawKickOut(Page& page) {
  if (page.kick.x == 0 && page.kick.y == 0) return 0;
  const double c = Lateral(page, page.kick);
  double k = (page.turnLeft() ? c : -c) - page.W / 2;
  // The vehicle's own side at the start lies at half its width: what is
  // within a micrometre of it is no kick out at all, whatever the rounding.
  if (std::fabs(k) < page.s) k = 0;
  if (!(k > 0)) return k;
  const double s = page.s;
  const double along = page.a0;
  const double across = page.turnLeft() ? along + kHalfPi : along - kHalfPi;
  const sPoint K = page.kick;
  const sPoint F = Ahead(K, -k, across);
  const double m = 200000 * s;
  for (const auto& [at, away] : {std::pair{F, across + kPi}, std::pair{K, across}}) {
    const sPoint back = Ahead(at, m, away);
    Line(page.target, at, Ahead(back, m, along));
    Line(page.target, at, Ahead(back, -m, along));
  }
  sPoint end{};
  sPoint from = K;
  if (page.options.Orientation == 0) {
    // Away from the vehicle: on beyond K, as K lies beyond F.
    const sPoint out = Ahead(K, 330000 * s, across);
    end = Ahead(out, 660000 * s, along);
    Line(page.target, K, out);
    Line(page.target, out, end);
  } else {
    from = F;
    end = Ahead(F, 660000 * s, across + kPi);
    Line(page.target, from, end);
  }
  const double height = 200000 * s;
  const std::u16string text = Message(kMsgMaxKickout, Formatted(page.path, k, s));
  sPoint at{end.x + 100000 * s, end.y - height / 2, 0};
  if (page.options.Orientation && page.options.TurnDirection == 1)
    at.x -= static_cast<double>(text.size()) * height * 0.6;
  Text(page.target, text, at, height, 0.6, 0);
  return k;
}

// The end view of the vehicle beside the page. A scale of its own (above 0
// and not 1) needs a path made at that scale; otherwise the page's own path,
// back at its start once its turns have gone, is shown at full size.
void DrawEndView(Page& page, const VehicleSelection* vehicle) {
  const TemplatePrinterOptions& o = page.options;
  PathHeader* scaled = nullptr;
  if (o.EndViewScale > 0 && o.EndViewScale != 1) {
    DrawingSettings* settings = page.path->HostData.DrawingSettings;
    if (CreatePath(0, 0, o.EndViewScale, 0, settings, &scaled) != 1 || !scaled) return;
    if (SetPathVehicle(scaled, vehicle->Library, vehicle->VehicleID) != 1 || !FirstPoint(scaled)) {
      DropPath(&scaled);
      return;
    }
    Page view = page;
    view.path = scaled;
    PlaceAtStart(view);
  }
  PathHeader* path = scaled ? scaled : page.path;
  {
    FieldKeeper keeper;
    KeepReportSettings(keeper);
    SubReport_Profile* profile = SystemProfile();
    int32_t* mask = DrawMask();
    sPoint low{}, high{};
    if (profile && mask) {
      profile->DisplayFlags = kProfileEndViewMode;
      profile->Scale = 1;
      profile->Rotation = 0;
      *mask = kMaskProfileOnly;
    }
    // The extents are those of the end view itself, so they are taken only
    // once the profile draws it alone.
    if (profile && mask && CalculatePathExtents(path, 1, &low, &high) == 1) {
      const double h = path->SpineVehicle->OverallWidth / 2;
      const double length = path->SpineVehicle->OverallLength;
      if (o.Orientation) {
        profile->BasePoint[0] = o.TurnDirection == 1 ? h - std::fabs(high.x) : std::fabs(low.x) - h;
        profile->BasePoint[1] = -(length + 2 * std::fabs(high.y));
      } else {
        profile->BasePoint[0] = 2 * std::fabs(low.x) + length;
        profile->BasePoint[1] = o.TurnDirection == 1 ? h - std::fabs(high.y) : std::fabs(low.y) - h;
      }
      profile->BasePoint[2] = 0;
      FieldKeeper pathKeeper;
      pathKeeper.Keep(&path->Graphics.Flags);
      path->Graphics.Flags = 0;
      ExpandDwgPathIntoDwgDrawing(path, 1, 1, page.target);
    }
  }
  if (scaled) DropPath(&scaled);
}

void AppendNote(std::u16string& notes, const std::u16string& sentence, const char16_t* gap = u"  ") {
  if (sentence.empty()) return;
  notes += gap;
  notes += sentence;
}

// The sentences that say how the turns were made.
void AppendDriveNotes(const Page& page, std::u16string& notes) {
  const TemplatePrinterOptions& o = page.options;
  if (o.TransitionMode >= 0 && o.TransitionMode <= 3) {
    std::u16string value, unit;
    if (o.TransitionMode == 1) {
      value = Fixed(o.DesignSpeed, 2);
      unit = Abbreviation(o.DesignSpeedUnit);
    } else if (o.TransitionMode == 2) {
      value = Fixed(o.LockToLockDistance, 2);
      unit = Abbreviation(o.LockToLockUnit);
    }
    AppendNote(notes, Message(kTransitionMessages[o.TransitionMode], value, unit));
  }
  if (o.LimitRadius) {
    if (o.LimitRadiusBasis >= -5 && o.LimitRadiusBasis <= -1)
      AppendNote(notes, Message(kLimitMessages[-o.LimitRadiusBasis - 1], Fixed(o.LimitRadiusValue, 2),
                                Abbreviation(o.LimitRadiusUnit)));
  } else {
    AppendNote(notes, Message(kMsgAfterTransitionSmallest));
  }
  if (o.SideOverturnDistance > 0)
    AppendNote(notes,
               Message(kMsgSideOverturn, Fixed(o.SideOverturnDistance, 2), Abbreviation(o.SideOverturnUnit)));
  if (o.ExitOverturnDistance > 0)
    AppendNote(notes,
               Message(kMsgExitOverturn, Fixed(o.ExitOverturnDistance, 2), Abbreviation(o.ExitOverturnUnit)));
  if (o.SideOverturnDistance > 0 || o.ExitOverturnDistance > 0)
    AppendNote(notes, Message(kMsgMaxOverturnAngle, Fixed(o.MaxOverturnAngle, 2)));
  if (page.flag(kTemplateKerb) && o.KerbDistance > 0)
    AppendNote(notes, Message(kMsgKerbLocated, Fixed(o.KerbDistance, 2), Abbreviation(o.KerbUnit)));
}

// A standard's rule applied to the page's own copy of the options.
void ApplyRule(TemplatePrinterOptions& o, const TemplateStandardRule& rule) {
  o.AngleMask = 1;
  o.TurnAngles[0] = rule.TurnAngle;
  o.DisplayFlags = kTemplateWheelPaths | kTemplateBodyOutline | kTemplateEndView | kTemplateStandardSet;
  if (rule.OuterRadius != 0 && o.OuterCircleUnit) {
    o.LimitRadius = 1;
    o.LimitRadiusBasis = -5;
    o.LimitRadiusValue = rule.OuterRadius / FactorOf(o.LimitRadiusUnit);
    o.OuterCircleRadius = rule.OuterRadius / FactorOf(o.OuterCircleUnit);
    o.DisplayFlags |= kTemplateOuterCircle;
  } else {
    o.LimitRadius = 0;
  }
  if (rule.ApproachLength != 0) {
    o.ApproachLength = rule.ApproachLength / FactorOf(o.ApproachUnit);
    o.DisplayFlags |= kTemplateApproach;
  }
  if (rule.InnerRadius != 0) {
    o.InnerCircleRadius = rule.InnerRadius / FactorOf(o.InnerCircleUnit);
    o.DisplayFlags |= kTemplateInnerCircle;
  }
  if (rule.AllowableKickOut != 0) {
    o.KerbDistance = rule.AllowableKickOut / FactorOf(o.KerbUnit);
    o.DisplayFlags |= kTemplateKerb;
  }
}

// Closes the please-wait indicator when the page opened it.
struct PleaseWaitScope {
  bool open = false;
  ~PleaseWaitScope() {
    if (open) KillPleaseWaitDialog();
  }
};

bool Refused(const PathHeader* path) {
  const SpineVehicle* vehicle = path->SpineVehicle;
  if (!vehicle || !(vehicle->SpineVehicleCapability & 1) || vehicle->SteeredSpineUnit != 0) return true;
  return SpineUnitsOf(vehicle)[0].RearSteered != 0;
}

// The pieces of a polyline inside the box, as new polylines of the block.
void TrimPLine(DwgEntityBlock* block, DwgEntityPLine* source, double x0, double y0, double x1, double y1) {
  sPLine& line = source->PLine;
  if (line.Closed && line.FirstVertex) {
    line.Closed = 0;
    const sPLineVertex* v = line.FirstVertex;
    line.Add(v->x, v->y, v->z, 0.0);
  }
  const auto inside = [&](const sPoint& p) { return p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1; };
  const sPoint corners[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  const auto crossing = [&](const sPoint& a, const sPoint& b) {
    for (int32_t i = 0; i < 4; ++i) {
      sPoint at{};
      if (LinesIntersectWithinLength(&a, &b, &corners[i], &corners[(i + 1) % 4], &at) == 1) return at;
    }
    return b;
  };
  DwgEntityPLine* piece = nullptr;
  const auto newPiece = [&]() {
    piece = NewDwgPLine(block);
    if (piece) piece->Attribs = source->Attribs;
  };
  newPiece();
  bool previousOutside = false;
  sPoint previous{};
  bool havePrevious = false;
  for (const sPLineVertex* v = line.FirstVertex; v && piece; v = v->Next) {
    const sPoint p{v->x, v->y, v->z};
    if (inside(p)) {
      if (havePrevious && previousOutside && !piece->PLine.FirstVertex) {
        const sPoint at = crossing(previous, p);
        piece->PLine.Add(at.x, at.y, p.z, 0.0);
      }
      piece->PLine.Add(p.x, p.y, p.z, v->Bulge);
      previousOutside = false;
    } else {
      if (piece->PLine.FirstVertex) {
        const sPoint at = havePrevious ? crossing(previous, p) : p;
        piece->PLine.Add(at.x, at.y, p.z, 0.0);
        // The segment is cut, so the piece's last arc no longer reaches it.
        CalcDwgPLineExtents(piece);
        newPiece();
      }
      previousOutside = true;
    }
    previous = p;
    havePrevious = true;
  }
  if (piece) {
    if (!piece->PLine.FirstVertex)
      DropDwgEntity(piece);
    else
      CalcDwgPLineExtents(piece);
  }
  DropDwgEntity(source);
}

}  // namespace

int32_t TrimTemplatePage(DwgEntityBlock* block, const sPoint& centre, double half) {
  if (!block) return -1;
  const double x0 = centre.x - half, x1 = centre.x + half;
  const double y0 = centre.y - half, y1 = centre.y + half;
  // Only the entities there when the pass starts: the pieces it adds are
  // already inside.
  std::vector<DwgEntity*> present;
  for (auto* e = static_cast<DwgEntity*>(block->Entities.Head); e; e = NextDwgRecord(e)) present.push_back(e);
  for (DwgEntity* e : present) {
    if (e->Header.StructID == kStructIdDwgEntityText) {
      auto* text = static_cast<DwgEntityText*>(e);
      const sPoint& p = text->InsertPoint;
      const bool inside = p.x > x0 && p.x < x1 && p.y > y0 && p.y < y1;
      if (!inside && sCharString(text->Text).size() <= 1) DropDwgEntity(text);
    } else if (e->Header.StructID == kStructIdDwgEntityPLine) {
      TrimPLine(block, static_cast<DwgEntityPLine*>(e), x0, y0, x1, y1);
    }
  }
  return 1;
}

int32_t CreateTemplateForVehicle(TemplatePrinterOptions* options, DwgEntityView* view, DwgEntityBlock* block,
                                 const VehicleSelection* vehicle, int32_t* pageCounter, int32_t pageCount,
                                 int32_t progressBase, int32_t reportRefusal) {
  // 1.
  if (Cancelling() || !vehicle || !options || !view) return -1;
  DrawingSettings* settings = options->DrawingSettings;
  if (!settings) return -1;
  // Every global setting the page touches comes back on every way out, and
  // the temporary path always goes.
  FieldKeeper keeper;
  KeepReportSettings(keeper);
  Page page;
  page.options = *options;
  page.view = view;
  page.block = block;
  page.target = block ? static_cast<void*>(block) : static_cast<void*>(view);
  struct PathDropper {
    PathHeader** path;
    ~PathDropper() {
      if (*path) DropPath(path);
    }
  } dropper{&page.path};
  int32_t status = CreatePath(0, 0, 0, 0, settings, &page.path);
  if (status != 1 || !page.path) return status == 1 ? -1 : status;
  status = SetPathVehicle(page.path, vehicle->Library, vehicle->VehicleID);
  if (status != 1) return status;
  PathHeader* path = page.path;
  if (!FirstPoint(path) || !path->SpineVehicle) return -1;
  path->SuppressStatusText = 1;  // the page's drives are not the user's
  // 2.
  if (Refused(path)) {
    if (reportRefusal) MessageBoxById(nullptr, kMsgRefused, 0, platform::MB_OK | platform::MB_ICONSTOP, nullptr, nullptr);
    return -1;
  }
  if (Cancelling()) return -1;
  const SpineVehicle* spine = path->SpineVehicle;
  page.s = PathScale(path);
  page.L = spine->OverallLength;
  page.W = spine->OverallWidth;
  const std::u16string name = spine->VehicleName;
  // 3.
  TemplatePrinterOptions& o = page.options;
  if (o.TemplateStandard >= kTemplateEu && o.TemplateStandard <= kTemplateTuv) {
    page.rule = FindTemplateStandardRule(o.TemplateStandard, page.L, page.s);
    if (page.rule) ApplyRule(o, *page.rule);
  }
  // 4.
  CopyTosChar(__FILE__, __LINE__, &view->PlotSettings.TitleLine1, name.c_str());
  std::u16string notes = sCharString(view->PlotSettings.Notes);
  AppendDriveNotes(page, notes);
  // 5.
  PleaseWaitScope wait;
  if (pageCount > 0) {
    std::u16string text = name;
    if (pageCount > 1)
      text = Message(kMsgPageOf, Ascii(std::to_string((pageCounter ? *pageCounter : 0) + 1).c_str()),
                     Ascii(std::to_string(pageCount).c_str())) +
             u" : " + name;
    wait.open = ShowPleaseWaitDialog(nullptr, Message(kMsgGenerating).c_str(), text.c_str(),
                                     pageCount * std::max(progressBase, 1), 1) == 1;
  }
  const int32_t progressStart = pageCounter ? *pageCounter * std::max(progressBase, 0) : 0;
  // 6.
  page.driveFlag = page.turnLeft() ? kDriveTurnLeft : kDriveTurnRight;
  page.q = page.turnLeft() ? -kHalfPi : kHalfPi;
  PlaceAtStart(page);
  ApplyTemplateModel(page);
  page.a0 = UnitLocationsOf(FirstPoint(path))[0].Angle;
  const PathModel* last = LastModel(path);
  page.R = last && last->Modes[kForwards] ? last->Modes[kForwards]->MinCenterLineRadius : 0;
  // 7.
  {
    FieldKeeper drawing;
    KeepReportSettings(drawing);
    drawing.Keep(&path->Graphics.Flags);
    path->Graphics.Flags &= ~1;
    if (SubReport_Header* first = SystemOutline(0)) first->DiscreteOutlineFlags = 258;
    if (SubReport_Header* second = SystemOutline(1)) second->DiscreteOutlineFlags = 32;
    if (int32_t* mask = DrawMask()) *mask = kMaskReference | kMaskChassis;
    ExpandDwgPathIntoDwgDrawing(path, 1, 1, page.target);
  }
  // 8.
  page.t = page.W > page.L / 2 ? page.W / 30 : page.W / 6;
  // 9.
  double largest = 0;
  for (int32_t i = 0; i < kTemplateAngles; ++i)
    if (o.AngleMask & (1 << i)) largest = std::max(largest, o.TurnAngles[i]);
  if (TemplateTurnCentre(page, largest) != 1) return -1;
  // 10.
  DwgEntityDrawing* scratch = NewDwgDrawing(0);
  struct ScratchDropper {
    DwgEntityDrawing* drawing;
    ~ScratchDropper() {
      if (drawing) DropDwgDrawing(&drawing);
    }
  } scratchDropper{scratch};
  double lastAngle = 0;
  bool cancelled = false;
  int32_t turns = 0, done = 0;
  for (int32_t i = 0; i < kTemplateAngles; ++i) turns += (o.AngleMask >> i) & 1;
  for (int32_t i = 0; i < kTemplateAngles; ++i) {
    if (!(o.AngleMask & (1 << i))) continue;
    if (Cancelling()) {
      cancelled = true;
      break;
    }
    DrawTemplateTurn(page, o.TurnAngles[i], scratch);
    lastAngle = o.TurnAngles[i];
    ++done;
    // The page's share of the indicator fills as its turns are drawn.
    if (wait.open) UpdatePleaseWaitDialog(progressStart + progressBase * done / turns);
  }
  if (!cancelled && Cancelling()) cancelled = true;
  // 11.
  if (!cancelled) {
    if (block) TrimTemplatePage(block, page.C, 1.2 * (page.R + page.L));
    DrawTemplateRadii(page, lastAngle);
    DrawTemplateKerb(page);
    DrawTemplateCircles(page);
    const bool found = page.nearest.x != 0 || page.nearest.y != 0;
    const double toNearest = Distance2D(&page.C, &page.nearest);
    if (found && toNearest > 0) {
      // The dimension runs from the centre to the nearest envelope point:
      // its angle is the compass bearing of that point seen from the centre.
      double bearing = 90 - CalcAngle(&page.C, &page.nearest) / kDegree;
      bearing = std::fmod(bearing + 360, 360);
      DrawRadiusDimension(page, page.C, 0, bearing, toNearest, 0, page.t);
    }
    const double k = DrawKickOut(page);
    if (k != 0) {
      AppendNote(notes, Message(kMsgKickOutDistance, Formatted(path, k, page.s)));
      if (page.rule && page.rule->AllowableKickOut != 0) {
        const double allowable = page.rule->AllowableKickOut * page.s;
        AppendNote(notes,
                   Message(k > allowable ? kMsgExceedsAllowable : kMsgWithinAllowable,
                           Formatted(path, allowable, page.s)),
                   u" ");
      }
      notes += u".";
      if (page.flag(kTemplateKerb) && Micro(o.KerbDistance, o.KerbUnit) * page.s < k)
        AppendNote(notes, Message(kMsgCrossesKerb));
    }
    // 12.
    if (page.flag(kTemplateEndView)) DrawEndView(page, vehicle);
  }
  CopyTosChar(__FILE__, __LINE__, &view->PlotSettings.Notes, notes.c_str());
  // 14.
  if (pageCount > 0) {
    const char16_t* keys[] = {u"ORV.STANDARD", u"ORV.OBJTYPE"};
    const char16_t* values[] = {name.c_str(), u"Vehicle"};
    LogDesktopAnalyticsWayPoint(u"ORV.CREATEENTITY", u"ORV.CREATEENTITY_STATE", keys, values, 2);
  }
  if (cancelled) return -1;
  // 15.
  if (pageCounter) ++*pageCounter;
  return 1;
}
