// The vertical-clearance drive. The picked profile line is sampled like a
// guided track; at every sample the vehicle is placed in the profile plane
// with each unit pitched so that its rear axles stand on the line, the
// travel of each rear axle against a rigid unit is recorded, and after the
// drive the warning symbols are rebuilt where the outlines cross the line.
// Also the side view of a vehicle standing on flat ground.
#include "drv/DRV_VRTCLEAR.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <cmath>
#include <string>
#include <vector>

#include "FollowPts.h"
#include "Status.h"
#include "clay/CLAY_EventLog.h"
#include "clay/CLAY_Messages.h"
#include "clay/CLAY_Text.h"
#include "db/DB_Library.h"
#include "db/DB_WarningSymbols.h"
#include "drv/DRV_GUIDED.h"
#include "drv/DRV_PATH.h"
#include "drv/DRV_PleaseWait.h"
#include "drv/DRV_PATHCMD.h"
#include "drv/DRV_Corridor.h"
#include "DoFuncData.h"
#include "Reports.h"
#include "lib_geom.h"

// Control enters through VerticalClearancePointList, which creates and checks a path if none is
// handed in, lays the line into a section and runs VerticalSectionSteps; the registered stepping
// function reaches the same loop. For each track vertex that loop takes a free point, has
// VerticalPlaceUnits pose the units on the line, and accepts or drops the point.
// CapturePathOutlines then replays the drawing with a callback that turns outline crossings into
// symbols. The path's VerticalClearance value is shared by all of this: 2 or 1 says which way the
// vehicle faces, so it must be set before any unit is placed.
struct VehicleSelection;

namespace {

constexpr int32_t kTravelSlots = 5;  // AxleHeightAdjustment
constexpr int32_t kMostRearAxles = 4;
constexpr int32_t kGroundSamples = 100;
constexpr int32_t kOutlineKindVertical = 23;
constexpr uint32_t kErrorBox = 16;
constexpr uint32_t kYesNoWarningBox = 0x34;
constexpr int32_t kAnswerNo = 7;
constexpr int32_t kTandemBogie = -30;


// The end point takes over the start's z, so that value is carried through the whole chain of
// placed units.
sPoint Along(const sPoint& from, double length, double angle) {
  sPoint out;
  VectorEnd(&from, length, angle, &out);
  out.z = from.z;
  return out;
}

// The units the vehicle rules look at: from the last one forwards, up to and
// including the first one met without rear axles.
std::vector<const SpineUnit*> RuledUnits(const PathHeader* path) {
  std::vector<const SpineUnit*> out;
  for (int32_t i = UnitCountOf(path) - 1; i >= 0; --i) {
    const SpineUnit* unit = SpineUnitOf(path, i);
    // Added before the test, so that the unit without rear axles is in the list; the rule that
    // refuses such a unit would otherwise never find it.
    out.push_back(unit);
    if (unit->TotalAxlesRear == 0) break;
  }
  return out;
}

std::u16string NumberText(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", value);
  return WidenBytes(text);
}

// Returns 1 whatever the deletion reports, so a caller can hand it on as its own result when the
// user has merely declined.
int32_t DeleteNewPath(PathHeader** path) {
  CallSlot<slot::DeleteCorvaldCadEntity, int32_t>(reinterpret_cast<CorvaldCadEntity**>(path));
  return 1;
}

}  // namespace

namespace {

// Everything the draw context may emit.
constexpr int32_t kOutputAllMask = 0x7f;
// The outline group of the vehicle seen from the side.
constexpr int32_t kElevationOutlineGroup = -4;

// What the capture callback needs of its call.
struct OutlineCapture {
  PathHeader* Path;
  // Line takes precedence: the corridor's edges are consulted only when this is null.
  const sPLine* Line;
  cCorridorData* Corridor;
  int32_t TestId;
  int32_t SubId;
  double Nearby;  // no second symbol this near one, or nearer
};

// The crossings of two polylines, segment by segment (arcs by their chords).
void Crossings(const sPLine* a, const sPLine* b, std::vector<sPoint>* out) {
  for (const sPLineVertex* v = a->FirstVertex; v && v->Next; v = v->Next)
    for (const sPLineVertex* w = b->FirstVertex; w && w->Next; w = w->Next) {
      sPoint at{};
      if (LinesIntersectWithinLength(&v->Point, &v->Next->Point, &w->Point, &w->Next->Point, &at) == 1)
        out->push_back(at);
    }
}

// Thins out crossings as they arrive: the first one in a neighbourhood gets the symbol and later
// ones within Nearby are ignored, so the order of the outlines decides which spot is marked. Only
// symbols of type 0 count as neighbours.
void MarkCrossing(const OutlineCapture& capture, const sPoint& at) {
  LinkedList* symbols = &capture.Path->HostData.WarningSymbols;
  for (auto* s = static_cast<WarningSymbol*>(symbols->Head); s; s = static_cast<WarningSymbol*>(s->Header.Next))
    if (s->Type == 0 && Distance2D(&s->Location, &at) <= capture.Nearby) return;
  AddWarningSymbol(symbols, 0, static_cast<int16_t>(capture.TestId), static_cast<int16_t>(capture.SubId), 0, nullptr,
                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &at, nullptr, &capture.Path->HostData,
                   nullptr);
}

void MarkCrossings(const OutlineCapture& capture, const sPLine* outline) {
  std::vector<sPoint> crossings;
  if (capture.Line) {
    Crossings(outline, capture.Line, &crossings);
  } else if (capture.Corridor) {
    // For each edge code, the false call starts the search and the true calls continue it until it
    // returns null.
    for (int32_t code : {kCodeNearsideEdge, kCodeOffsideEdge})
      for (DwgEntityPLine* l = capture.Corridor->GetFeaturePLine(false, code); l;
           l = capture.Corridor->GetFeaturePLine(true, code))
        Crossings(outline, &l->PLine, &crossings);
  }
  for (const sPoint& at : crossings) MarkCrossing(capture, at);
}

// Takes polylines only and leaves other primitives as they are. It returns 1 in both cases, so
// that drawing goes on.
int32_t CaptureOutline(DoFuncData* context) {
  if (context->PrimitiveKind != kPrimitivePolyline || !context->PolyLine) return 1;
  MarkCrossings(*static_cast<const OutlineCapture*>(context->SinkData), context->PolyLine);
  context->PrimitiveKind = kPrimitiveNone;  // consumed
  return 1;
}

// A path without a factor is treated as scale 1; a factor of 0 would shrink the neighbour distance
// to nothing.
double ScaleOf(const PathHeader* path) {
  return path->HostData.DBUToDUFactorDistance != 0 ? path->HostData.DBUToDUFactorDistance : 1.0;
}

}  // namespace

int32_t MarkOutlineCrossings(PathHeader* path, const sPLine* outline, int32_t testId, int32_t subId,
                             const sPLine* line, cCorridorData* corridor) {
  if (!path || !outline) return 1;
  // A line without vertices is passed on as null, so that the corridor gets its turn. At a scale
  // of 0.001, the neighbour distance is 500.
  const OutlineCapture capture{path, line && line->FirstVertex ? line : nullptr, corridor, testId, subId,
                               500000 * ScaleOf(path)};
  MarkCrossings(capture, outline);
  return 1;
}

int32_t CapturePathOutlines(PathHeader* path, int32_t testId, int32_t subId, uint8_t elevation, uint8_t dragReport,
                            const sPLine* line, cCorridorData* corridor) {
  if (!path || !FirstSection(path) || !Settings) return 1;
  // Leaves before any report setting is touched when there is nothing to cross the outlines with.
  if (!corridor && !(line && line->FirstVertex)) return 1;
  // The second report is used only for a drag report in plan; as soon as elevation is set, the
  // first one is taken whatever dragReport says.
  SubReport_Header* report =
      Settings->InternalSubReports[elevation || !dragReport ? kInternalOutline2 : kInternalOutline11];
  if (!report) return 1;
  OutlineCapture capture{path, line && line->FirstVertex ? line : nullptr, corridor, testId, subId,
                         500000 * ScaleOf(path)};

  DoFuncData context;
  context.EmitPrimitive = CaptureOutline;
  context.SinkData = &capture;
  context.CoreObject = path;
  context.Object = path;
  context.Settings = path->HostData.DrawingSettings;
  context.OutputMask = kOutputAllMask;
  // Only the outlines are wanted: the path's own reports stay undrawn while
  // they are captured.
  const uint8_t savedSuppressed = path->ReportsSuppressed;
  path->ReportsSuppressed = 1;

  // The report draws only its outlines for the capture; every changed
  // setting goes back afterwards, the cached outline stays marked for
  // rebuilding.
  SubReportEnvelopes* envelopes = nullptr;
  // Only these two report kinds have envelopes, so the struct id must be tested before the cast.
  // For others the pointer stays null, and each later use checks it.
  if (report->Header.StructID == kSubReportOutlineWithLoci)
    envelopes = &static_cast<SubReport_OutlineWithLoci*>(report)->Envelopes;
  else if (report->Header.StructID == kSubReportChassis)
    envelopes = &static_cast<SubReport_Chassis*>(report)->Envelopes;
  const int32_t savedGroup = report->ShapeGroupTypeID;
  const int32_t savedOutlineFlags = report->DiscreteOutlineFlags;
  const int32_t savedDiscrete = report->DiscreteOutlineAttributes.ReportFlags;
  const int32_t savedOffset1 = envelopes ? envelopes->EnvelopeOffset1Attributes.ReportFlags : 0;
  const int32_t savedOffset2 = envelopes ? envelopes->EnvelopeOffset2Attributes.ReportFlags : 0;
  if (elevation) report->ShapeGroupTypeID = kElevationOutlineGroup;
  report->DiscreteOutlineFlags |= 0x20;
  report->DiscreteOutlineAttributes.ReportFlags &= ~1;
  report->DiscreteOutlineAttributes.OutlineDirty = 1;
  if (envelopes) {
    envelopes->EnvelopeOffset1Attributes.ReportFlags &= ~1;
    envelopes->EnvelopeOffset2Attributes.ReportFlags &= ~1;
  }

  // Consecutive sections of one direction are drawn as a single run. Forward, forward, reverse,
  // forward gives three calls: sections 1 and 2, then 3, then 4.
  for (PathSection* section = FirstSection(path); section; section = NextSection(section)) {
    PathSection* previous = PreviousSection(section);
    if (previous && previous->Direction == section->Direction) continue;
    PathSection* after = NextSection(section);
    while (after && after->Direction == section->Direction) after = NextSection(after);
    context.FirstSection = section;
    // The end is exclusive: the first section of the other direction, or null when the run reaches
    // the end of the path.
    context.EndSection = after;
    context.HasForwardSections = section->Direction == kReverse ? 0 : 1;
    context.HasReverseSections = section->Direction == kReverse ? 1 : 0;
    // Leaves the loop rather than the function, because the saved settings below must be put back
    // after a failure too.
    if (CallService<slot::ProcessSubReport>(&context, nullptr, 1, &Settings->InternalReport, report, report) == 0)
      break;
  }

  report->ShapeGroupTypeID = savedGroup;
  report->DiscreteOutlineFlags = savedOutlineFlags;
  report->DiscreteOutlineAttributes.ReportFlags = savedDiscrete;
  if (envelopes) {
    envelopes->EnvelopeOffset1Attributes.ReportFlags = savedOffset1;
    envelopes->EnvelopeOffset2Attributes.ReportFlags = savedOffset2;
  }
  path->ReportsSuppressed = savedSuppressed;
  return 1;
}

// Poses the units front to rear: each hangs on an anchor, its rear axles are found on the line
// behind that anchor, and the mean of the pitches they ask for becomes the unit's angle. It
// returns -1 when a unit has no rear axles or the line ends too early, and units placed before
// that keep their new values. The two travel arguments are running extremes, so the caller must
// initialise them.
int32_t VerticalPlaceUnits(PathHeader* path, PathPoint* point, sPLineVertex* vertex, const sPoint* anchor,
                           double anchorOffset, double* misfit, double* smallestTravel, double* largestTravel) {
  if (misfit) *misfit = 0;
  if (!path || !point || !vertex || !anchor) return -1;
  const bool leftward = path->VerticalClearance == 2;
  // A quarter turn that, added to the front-to-rear direction, points upwards whichever way the
  // vehicle faces.
  const double up = leftward ? kHalfPi : -kHalfPi;
  const int32_t units = UnitCountOf(path);
  UnitLocation* locations = UnitLocationsOf(point);
  sPoint a = *anchor;
  sPLineVertex* t = vertex;
  // The offset applies to the first unit only; the loop step resets it to 0 for those behind.
  double c = anchorOffset;
  for (int32_t u = 0; u < units; ++u, c = 0) {
    SpineUnit* unit = SpineUnitOf(path, u);
    const double h = u == 0 ? 0 : unit->FrontCouplingHeight;
    const int32_t n = std::min(unit->TotalAxlesRear, kSpineAxleSlots - 1);
    if (n < 1) return -1;
    struct Axle {
      double X;
      double D;
      double Beta;
      sPoint P;
      double E;
    };
    std::vector<Axle> axles(static_cast<size_t>(n));
    int32_t above = 0;
    int32_t below = 0;
    sPLineVertex* lastVertex = nullptr;
    for (int32_t k = 0; k < n; ++k) {
      Axle& axle = axles[static_cast<size_t>(k)];
      axle.X = unit->RearAxles[k + 1].Offset.x - c;
      // The anchor sits h above the unit's base line, so the search needs the slanting distance.
      // With X 4 and h 3, D is 5 and Beta about 0.64.
      axle.D = std::hypot(axle.X, h);
      sPLineVertex* found = nullptr;
      FindTrackPointBehind(t, &a, axle.D, &found, &axle.P, nullptr);
      // The line ends before this axle is reached, so the vehicle cannot stand here.
      if (!found) return -1;
      lastVertex = found;
      const double alpha = CalcAngle(&a, &axle.P);
      axle.Beta = std::atan2(h, axle.X);
      // Takes the anchor's height out of the measured direction, which leaves the pitch this axle
      // alone would give the unit. On flat ground with the example above, alpha is -0.64 and E is
      // 0.
      axle.E = leftward ? modAngle(axle.Beta + alpha) : modAngle(alpha - axle.Beta);
      if (axle.E > kHalfPi) ++above;
      if (axle.E < -kHalfPi) ++below;
    }
    // Pitches either side of +-pi are averaged about pi, not about 0.
    double sum = 0;
    // Pitches of 3.1 and -3.1 would average to 0, the opposite direction. Turned by pi they become
    // about -0.04 and 0.04, average to 0 and turn back to pi.
    const bool straddle = above > 0 && below > 0;
    for (const Axle& axle : axles) sum += straddle ? modAngle(axle.E + kPi) : axle.E;
    const double mean = sum / n;
    const double theta = straddle ? modAngle(modAngle(mean) - kPi) : modAngle(mean);
    // A single axle determines the pitch by itself and stands exactly on the line, so there is no
    // travel to record.
    if (n > 1) {
      for (int32_t k = 0; k < n; ++k) {
        const Axle& axle = axles[static_cast<size_t>(k)];
        // Where the axle would be if it were fixed to the unit at the mean pitch; P is where the
        // line actually has it.
        const sPoint rigid = Along(a, axle.D, leftward ? theta - axle.Beta : theta + axle.Beta);
        // The travel is measured from a point far out at right angles to the unit, so that the
        // difference of two distances is nearly the movement across it, with a sign. With X 4, h 0
        // and a gap of 0.1, that point is 20.5 away; an axle 0.1 nearer to it has a travel of
        // about 0.1.
        const double y2 = 5 * (axle.X + h + Distance2D(&rigid, &axle.P));
        const sPoint far = Along(a, std::hypot(y2, axle.X), std::atan2(y2, axle.X) + theta);
        const double travel = Distance2D(&far, &rigid) - Distance2D(&far, &axle.P);
        // Five travels are kept; further axles are placed but keep none.
        if (k < kTravelSlots) locations[u].AxleHeightAdjustment[k] = travel;
        if (smallestTravel) *smallestTravel = std::min(*smallestTravel, travel);
        if (largestTravel) *largestTravel = std::max(*largestTravel, travel);
      }
    }
    locations[u].Angle = theta;
    // From the anchor down by the front coupling height to the unit's own reference point. For the
    // first unit h is 0 and the two coincide.
    locations[u].Point = Along(a, h, theta - up);
    locations[u + 1].Point = Along(locations[u].Point, unit->RearCouplingOffset, theta);
    // The next unit hangs on the rear coupling, raised by that coupling's height above this unit's
    // base line.
    a = Along(locations[u + 1].Point, unit->RearCouplingHeight, theta + up);
    // The next anchor lies further back, so its search can begin at the vertex of this unit's last
    // rear axle.
    t = lastVertex;
  }
  return 1;
}

namespace {

// Tries the remaining vertices with the given point as scratch, overwriting its pose, so it must
// run before that point is dropped. Its own extremes keep these trials out of the drive's travel
// range.
bool StandsFurtherOn(PathHeader* path, PathPoint* point, sPLineVertex* r) {
  double misfit = 0, smallest = 0, largest = 0;
  for (sPLineVertex* s = r->Next; s && s->Next; s = s->Next)
    if (VerticalPlaceUnits(path, point, s, &s->Point, 0, &misfit, &smallest, &largest) == 1) return true;
  return false;
}

}  // namespace

// Returns 1 for a completed drive, a cancelled one, or when there is nothing to drive. It returns
// -1 when no point can be had, when an articulation check fails, or when the vehicle loses the
// line although it could stand on it again later. A null section means the path's last one.
int32_t VerticalSectionSteps(PathHeader* path, PathSection* section, double* misfit, int32_t progress) {
  if (misfit) *misfit = 0;
  if (!path) return 1;
  if (!section) section = LastSection(path);
  if (!section || !section->StartPoint) return 1;
  // Outline models stamped with the library's old stamp are rebuilt.
  if (path->VehicleData) ++path->VehicleData->ValidationStamp;
  DropWarningSymbolList(&path->HostData.WarningSymbols);
  int32_t vertices = 0;
  for (const sPLineVertex* v = section->ControllingPLine.FirstVertex; v; v = v->Next) ++vertices;
  DrivePleaseWait indicator(progress != 0, vertices);
  // Both extremes start at 0, so the reported range includes it: travels of 0.2 and 0.5 are shown
  // as 0 and 0.5.
  double smallest = 0;
  double largest = 0;
  double ownMisfit = 0;
  int32_t status = 1;
  int32_t counter = 0;
  bool placedAny = false;
  for (sPLineVertex* r = section->ControllingPLine.FirstVertex; r && r->Next && status == 1; r = r->Next) {
    // Cancelling keeps the status at 1, and the points accepted so far still get their symbols.
    if (indicator.Cancelling()) break;
    indicator.Count(++counter);
    PathPoint* point = GetFreePathPointWithCutIns(path, section);
    if (!point) return -1;
    UnitLocationsOf(point)[0].Point = r->Point;
    CalculateSpinePointsFromAngles(path, point, 1);
    point->Location[kForwards] = r->Point;
    if (VerticalPlaceUnits(path, point, r, &r->Point, 0, misfit ? misfit : &ownMisfit, &smallest, &largest) != 1) {
      // As in the guided drive: a line the vehicle could stand on again
      // further on was not driven to its end.
      if (placedAny) {
        if (StandsFurtherOn(path, point, r)) status = -1;
        DropPointsAfter(path, PreviousPoint(point));
        break;
      }
      // No sample has been placed yet, so the start is still being looked for: the point is given
      // back and the next vertex is tried.
      DropPointsAfter(path, PreviousPoint(point));
      continue;
    }
    // The path line runs through the steered axle of the placed vehicle,
    // which stands off the track sample when the axle is off the unit's
    // reference point; every step is measured from there.
    CalculatePathPointLocations(point);
    PathPoint* placed = nullptr;
    AcceptTrackPoint(path, section, point, kForwards, !placedAny, &placed);
    placedAny = true;
    // The first point has no predecessor and is checked against its own model.
    PathPoint* before = placed == FirstPoint(path) ? placed : PreviousPoint(placed);
    if (!CheckArticulation(path, placed, before->Model)) status = -1;
  }
  if (PathPoint* last = LastPoint(path)) section->RequestedPoint = last->Location[kForwards];
  // Has to follow the loop, since it draws the outlines of the accepted points, and the symbol
  // positions can be fixed up only once the symbols exist.
  CapturePathOutlines(path, kOutlineKindVertical, 0, 1, 0, &section->ControllingPLine, nullptr);
  FixupWarningSymbolPosition(reinterpret_cast<CorvaldCadEntity*>(path), &path->HostData.WarningSymbols, nullptr);
  if (indicator.Shown()) {
    debugPrintf((u"Max Axle Movement " + NumberText(largest)).c_str());
    debugPrintf((u"Min Axle Movement " + NumberText(smallest)).c_str());
  }
  return status;
}

// Poses the vehicle with the same placement as the drive, on a temporary flat line. That needs
// front axles on the first unit, rear axles on every unit and a capability of 1; otherwise all
// units are simply laid out at angle 0.
int32_t CalculateProfileViewSpineAngles(PathHeader* path, PathPoint* point) {
  if (!path || !point || !path->SpineVehicle) return 1;
  point->PhysicalSteeringAngle = 0;
  const int32_t units = UnitCountOf(path);
  UnitLocation* locations = UnitLocationsOf(point);
  bool standing = SpineUnitOf(path, 0)->TotalAxlesFront != 0 && path->SpineVehicle->SpineVehicleCapability == 1;
  for (int32_t i = 0; i < units && standing; ++i) standing = SpineUnitOf(path, i)->TotalAxlesRear != 0;
  if (!standing) {
    for (int32_t i = 0; i < units; ++i) locations[i].Angle = 0;
    CalculateSpinePointsFromAngles(path, point, 1);
    return 1;
  }
  // Flat ground from x = 99 spacings down to 0, so that searching behind a
  // point runs towards +x.
  const double spacing = path->SpineVehicle->OverallLength / 50;
  sPLine ground;
  // With an overall length of 10 the spacing is 0.2 and the ground reaches x = 19.8, so nearly two
  // vehicle lengths lie behind the origin.
  for (int32_t i = kGroundSamples - 1; i >= 0; --i) ground.Add(i * spacing, 0);
  // The last vertex is x = 0 itself; the one before it starts the segment that contains the
  // anchor.
  sPLineVertex* from = ground.LastVertex ? ground.LastVertex->Previous : nullptr;
  // Placement reads the facing from the path, so the value is borrowed for the call and must be
  // restored. It is 2 here because the axles lie towards +x.
  const int32_t saved = path->VerticalClearance;
  path->VerticalClearance = 2;
  const sPoint origin{0, 0, 0};
  double misfit = 0, smallest = 0, largest = 0;
  VerticalPlaceUnits(path, point, from, &origin, 0, &misfit, &smallest, &largest);
  path->VerticalClearance = saved;
  ground.Drop();
  return 1;
}

// Returns the message of the first broken rule, or 0 when the vehicle may be driven. The order of
// the tests decides which message appears when several rules are broken.
int32_t VerticalVehicleRuleMessage(const PathHeader* path) {
  const SpineVehicle* vehicle = path ? path->SpineVehicle : nullptr;
  if (!vehicle || UnitCountOf(path) == 0) return 10137;
  if (vehicle->SpineVehicleCapability != 1) return 10136;
  const std::vector<const SpineUnit*> units = RuledUnits(path);
  const SpineUnit* first = SpineUnitOf(path, 0);
  auto any = [&](auto test) { return std::any_of(units.begin(), units.end(), test); };
  if (any([](const SpineUnit* u) { return u->TotalAxlesRear == 0; })) return 10137;
  if (any([](const SpineUnit* u) { return u->RearCouplingLength != 0; })) return 10546;
  if (any([](const SpineUnit* u) { return u->AxleTypeFront == kTandemBogie || u->AxleTypeRear == kTandemBogie; }))
    return 10585;
  // The first unit must have exactly one active front axle: none gives 10138, two or more 10135.
  if (first->ActiveAxlesFront == 0) return 10138;
  if (first->ActiveAxlesFront > 1) return 10135;
  if (any([](const SpineUnit* u) { return u->TotalAxlesRear > kMostRearAxles; })) return 10658;
  return 0;
}

namespace {

int32_t VerticalStepping(PathHeader* path, PathSection* section, int32_t) {
  double misfit = 0;
  return VerticalSectionSteps(path, section, &misfit, 0);
}

}  // namespace

// Asks at most once, about the rearmost unit with a defaulted value, and returns that answer for
// the whole vehicle. Without such a unit it accepts silently.
bool AcceptDefaultValues(const PathHeader* path) {
  for (int32_t i = UnitCountOf(path) - 1; i >= 0; --i) {
    const SpineUnit* unit = SpineUnitOf(path, i);
    const bool height = unit->DefaultBodyAmountAboveCoupling != 0;
    const bool clearance = unit->DefaultBodyAmountBelowCoupling != 0;
    if (!height && !clearance) continue;
    // Both values defaulted gives 10435, the height alone 10139, the clearance alone 10434.
    const int32_t message = height && clearance ? 10435 : height ? 10139 : 10434;
    const std::u16string number = DecimalText(unit->UnitNo);
    return MessageBoxById(nullptr, message, 0, kYesNoWarningBox, number.c_str(), nullptr) != kAnswerNo;
  }
  return true;
}

void RegisterVerticalStepping() { RegisterSectionStepping(kSteppingVertical, VerticalStepping); }

// The host object the line was picked from (the profile) comes with the
// line; the drive itself needs only the line's points.
int32_t VerticalClearancePointList(PathHeader** pathRef, void* context, FollowPts* first, FollowPts* last,
                                   sPoint* pickPoint, const CADObjectIdentifier*) {
  if (!pathRef || !first || !last || (!*pathRef && !context)) return 1;
  // The drive starts at the end nearer to the pick, and a tie goes to the last point. Without a
  // pick the line keeps its own direction.
  const bool reversed = pickPoint && Distance2D(pickPoint, &first->Point) >= Distance2D(pickPoint, &last->Point);
  if (!*pathRef) {
    const int32_t made = CallSlot<slot::CreatePathInDrawing, int32_t>(
        pathRef, static_cast<const VehicleSelection*>(context), int32_t{0}, int32_t{1}, int32_t{1});
    if (made != 1) return made;
    PathHeader* created = *pathRef;
    if (!created) return -1;
    if (const int32_t rule = VerticalVehicleRuleMessage(created)) {
      MessageBoxById(nullptr, rule, 0, kErrorBox, nullptr, nullptr);
      // The path was created only for this drive, so a vehicle that breaks a rule must not leave
      // it behind in the drawing.
      DeleteNewPath(pathRef);
      return -1;
    }
    // Declining is a normal outcome: the new path is removed and 1 is returned.
    if (!AcceptDefaultValues(created)) return DeleteNewPath(pathRef);
    PathGraphicDetails& graphics = created->Graphics;
    for (ReportAttribDetails* item : {&graphics.PathMaximumAttributes, &graphics.TowLineAttributes,
                                      &graphics.SectionMarkerAttributes, &graphics.ModelMarkerAttributes,
                                      &graphics.NoseAttributes})
      item->ReportFlags = 0;
    // The heading at the start node, turned to point from front to rear.
    const FollowPts* start = reversed ? last : first;
    const FollowPts* next = reversed ? PreviousFollowPts(last) : NextFollowPts(first);
    double heading = next ? CalcAngle(&start->Point, &next->Point) : 0;
    // A bulge is the tangent of a quarter of the arc's angle, so the start tangent differs from
    // the chord by twice its arctangent: bulge 1, a half circle, gives a quarter turn. Driven
    // backwards, the arc's bulge is stored at the neighbouring vertex and changes sign.
    if (next) heading -= 2 * std::atan(reversed ? -next->Bulge : start->Bulge);
    heading = modAngle(heading + kPi);
    // A line running towards -x has a front-to-rear heading of about 0 and gets 2; one running
    // towards +x has about pi and gets 1. A path handed in keeps the value it has.
    created->VerticalClearance = std::fabs(heading) < kHalfPi ? 2 : 1;
    for (int32_t i = 0; i < UnitCountOf(created); ++i) PathCommand(created, '>', i, heading, 0, 0, 0, nullptr);
    PathCommand(created, '<', 0, 0, start->Point.x, start->Point.y, start->Point.z, nullptr);
  }
  PathHeader* path = *pathRef;
  PathCommand(path, 'Z', kForwards, 0, 0, 0, 0, nullptr);
  PathSection* section = LastSection(path);
  // A fresh or commandless last section is reused; otherwise a new one is created, so that
  // sections already driven stay as they are.
  if (!section || !((section->StatusFlags & kSectionFresh) || section->Command == kCommandNone))
    section = CreatePathSection(path, nullptr, nullptr);
  if (!section) return -1;
  section->Direction = kForwards;
  section->Command = kCommandGuided;
  section->StatusFlags = 0;
  UseSectionOffsetType(path, section, kForwards, 11);
  // Fills the section's controlling line, which the stepping below walks vertex by vertex, so it
  // must come first.
  CreateSectionVertexListUsingFollowPts(path, kForwards, reversed ? 1 : 0, first, last, 1.0);
  double misfit = 0;
  const int32_t status = VerticalSectionSteps(path, section, &misfit, 1);
  SetPathStatusText(path, 0);
  // Written whatever the status, so after a failed drive the drawing still shows the part that was
  // accepted.
  CallSlot<slot::WritePathToDrawing, int32_t>(path, int32_t{1});
  return status;
}
