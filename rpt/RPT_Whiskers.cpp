// Steering whiskers drawn while a path is dragged.
#include "rpt/RPT_Whiskers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "GlobalVariables.h"
#include "PathModel.h"
#include "Paths.h"
#include "Reports.h"
#include "Slots.h"
#include "SpineVehicle.h"
#include "SystemSettings.h"
#include "clay/CLAY_Colours.h"
#include "clay/CLAY_EventLog.h"
#include "lib_geom.h"
#include "platform/clock.h"
#include "rpt/RPT_OutlinePlacement.h"

namespace {

constexpr double kFullLock = 100000.0;  // a whisker fraction of the whole available lock

// The path's whisker settings, refreshed from the system settings where the
// product always follows them or where the path has none yet.
const PathWhiskerSettings& RefreshWhiskerSettings(PathHeader* path) {
  PathWhiskerSettings& w = path->Whiskers;
  const int32_t product = Settings ? Settings->HostProductCode : 0;
  // Products 1 and 6 copy the system settings on every call. Others copy them once, after which
  // Initialised keeps the path's own values. Without Settings the path's values are used as they
  // stand.
  if (Settings && (product == 1 || product == 6 || !w.Initialised)) {
    const SystemSettings& s = Settings->ActiveSystemSettings;
    w.Show = s.CatsWhiskersShow;
    w.SectionStartShow = s.CatsWhiskersSectionStartShow;
    w.SectionStartPercent1 = s.CatsWhiskersSectionStartPercent1;
    w.SectionStartPercent2 = s.CatsWhiskersSectionStartPercent2;
    w.SectionEndShow = s.CatsWhiskersSectionEndShow;
    w.SectionEndPercent1 = s.CatsWhiskersSectionEndPercent1;
    w.SectionEndPercent2 = s.CatsWhiskersSectionEndPercent2;
    w.Initialised = 1;
  }
  return w;
}

// The two fractions of a pair of settings as shares of the lock, the
// larger first, each within 0..1 (0 draws nothing).
std::pair<double, double> Fractions(int32_t one, int32_t two) {
  // Settings of 50000 and 75000 give the pair 0.75, 0.5. Negative values become 0 and values above
  // 100000 become 1.
  double a = std::clamp(one / kFullLock, 0.0, 1.0);
  double b = std::clamp(two / kFullLock, 0.0, 1.0);
  if (a < b) std::swap(a, b);
  return {a, b};
}

bool AnyPositive(int32_t one, int32_t two) { return one > 0 || two > 0; }

// Copies dimmed colours into both attribute entries and leaves the block's other fields alone.
// Passing an undimmed source keeps repeated calls from darkening a colour further.
void DimBlock(ReportAttribDetails* block, const ReportAttribDetails& from, int32_t percent) {
  for (int32_t i = 0; i < 2; ++i) block->Attributes[i].RGB = DimRGBColour(from.Attributes[i].RGB, percent);
}

// The points of a section, counting the point it starts from (which the
// section before it drove to).
int32_t CountSectionPoints(const PathHeader* path, const PathSection* section) {
  // The start point is counted here and excluded in the loop, so it cannot count twice. A result
  // above 1 therefore means that the section has a point beyond its start.
  int32_t count = section->StartPoint ? 1 : 0;
  for (const PathPoint* p = FirstPoint(path); p; p = NextPoint(p))
    if (p->Section == section && p != section->StartPoint) ++count;
  return count;
}

// The cut-in offsets of the section's first point (the path's last point
// for a section not yet started).
const UnitLocation* StartLocations(const PathHeader* path, const PathSection* section) {
  // The result is null when the section has no start point and the path has no points, so callers
  // must test it.
  const PathPoint* start = section && section->StartPoint ? section->StartPoint : LastPoint(path);
  return start ? UnitLocationsOf(start) : nullptr;
}

// One sub-report of the internal report drawn for the whisker in hand, with
// the envelope colours dimmed and the first offset at the clearance
// distance; every change is undone afterwards.
int32_t DrawWhiskerSubReport(DoFuncData* context, SubReport_Header* subReport, bool outlineFlag) {
  if (!subReport || !Settings) return 1;
  const int32_t kind = subReport->Header.StructID;
  // Stays null for other kinds of sub-report, which then have only their outline flags changed and
  // restored.
  SubReportEnvelopes* envelopes = nullptr;
  if (kind == kSubReportOutlineWithLoci) envelopes = &static_cast<SubReport_OutlineWithLoci*>(subReport)->Envelopes;
  if (kind == kSubReportChassis) envelopes = &static_cast<SubReport_Chassis*>(subReport)->Envelopes;

  const int32_t outlineFlags = subReport->DiscreteOutlineFlags;
  const int32_t discreteFlags = subReport->DiscreteOutlineAttributes.ReportFlags;
  if (outlineFlag) subReport->DiscreteOutlineFlags |= 0x20;
  subReport->DiscreteOutlineAttributes.ReportFlags &= ~1;
  SubReportEnvelopes saved{};
  if (envelopes) {
    // This copy serves twice: as the undimmed source of the colours below and as the values put
    // back after the draw.
    saved = *envelopes;
    DimBlock(&envelopes->EnvelopeAttributes, saved.EnvelopeAttributes, 66);
    DimBlock(&envelopes->EnvelopeOffset1Attributes, saved.EnvelopeOffset1Attributes, 66);
    const int32_t clearance = Settings->ActiveSystemSettings.ClearanceDistance;
    // The first offset follows the clearance setting, not the sub-report's own: a positive
    // distance switches it on, anything else switches it off.
    if (clearance > 0) {
      envelopes->EnvelopeOffset1Attributes.ReportFlags |= 1;
      envelopes->EnvelopeOffset1 = clearance;
    } else {
      envelopes->EnvelopeOffset1Attributes.ReportFlags &= ~1;
    }
  }
  // The sub-report belongs to the shared internal report, so the changes above must be undone
  // before returning, whatever the result is.
  const int32_t result = CallService<slot::ProcessSubReport>(context, nullptr, 1, &Settings->InternalReport,
                                                              subReport, subReport);
  subReport->DiscreteOutlineFlags = outlineFlags;
  subReport->DiscreteOutlineAttributes.ReportFlags = discreteFlags;
  if (envelopes) {
    // Only the changed settings go back: the envelope cache the draw filled
    // stays with the sub-report.
    envelopes->EnvelopeAttributes.Attributes[0].RGB = saved.EnvelopeAttributes.Attributes[0].RGB;
    envelopes->EnvelopeAttributes.Attributes[1].RGB = saved.EnvelopeAttributes.Attributes[1].RGB;
    envelopes->EnvelopeOffset1Attributes.Attributes[0].RGB = saved.EnvelopeOffset1Attributes.Attributes[0].RGB;
    envelopes->EnvelopeOffset1Attributes.Attributes[1].RGB = saved.EnvelopeOffset1Attributes.Attributes[1].RGB;
    envelopes->EnvelopeOffset1Attributes.ReportFlags = saved.EnvelopeOffset1Attributes.ReportFlags;
    envelopes->EnvelopeOffset1 = saved.EnvelopeOffset1;
  }
  return result;
}

// The line through the reference points of every point of the temporary
// path, in the attributes of the section's direction.
void DrawWhiskerLine(DoFuncData* context, PathHeader* path, const PathSection* section) {
  // One index selects both the attributes and the location within each point: 0 when driving
  // forwards, 1 in reverse.
  const int32_t direction = section->Direction == kReverse ? 1 : 0;
  if (context->Attributes) context->CurrentAttributes = &context->Attributes->Attributes[direction];
  sPLine line;
  for (const PathPoint* p = FirstPoint(path); p; p = NextPoint(p)) line.Add(&p->Location[direction]);
  context->LeftLine = &line;
  context->RightLine = nullptr;
  context->OffsetMode = 0;
  EmitSingleLine(context, 0, nullptr, nullptr);
  // The line is a local, so the context must not keep its address after this function.
  context->LeftLine = nullptr;
  line.Drop();
}

}  // namespace

// Finds the largest steering angle that no joint of the vehicle forbids. It starts from the
// greatest articulation of the last unit and carries that turn forward, unit by unit, to the
// first. The result is limited by the full lock, and 0 means that no usable angle exists.
// SetupWhiskerSection scales it by the whisker's fraction.
double MaxWhiskerSteeringAngle(PathHeader* path, PathSection* section) {
  const int32_t units = UnitCountOf(path);
  if (units < 1) return 0;
  PathModel* model = section && section->Model ? section->Model : FirstModel(path);
  const int32_t direction = section && section->Direction == kReverse ? kReverse : kForwards;
  // Asks for an angle of 1.0 and takes what the restriction leaves of it as the full lock.
  const double full =
      CallService<slot::RestrictRequestedSteeringAngle>(path, model, section, 0, direction, 0, 1, 1.0);
  if (units == 1) return full;
  const UnitLocation* at = StartLocations(path, section);
  if (!at) return 0;
  double b = CallService<slot::UnitsMaxArticulationAngle>(path, model, units - 1, 0);
  // Turns the angle of unit k into that of the unit ahead. With a cut-in offset of 6 and b = 30
  // degrees, R is 12. If the unit ahead has both its coupling and cut-in offsets at 4, the lever
  // is 0 and b becomes atan(4 / 12), about 0.322. The test for 0 also prevents a division by
  // sin(0).
  for (int32_t k = units - 1; k >= 1 && b != 0; --k) {
    const double R = at[k].EFCutInPtOffset / std::sin(b);
    const double lever = SpineUnitOf(path, k - 1)->RearCouplingOffset - at[k - 1].EFCutInPtOffset;
    const double r2 = R * R - lever * lever;
    // A lever at least as long as R leaves no turning radius. Written this way, the test also
    // catches a NaN.
    if (!(r2 > 0)) return 0;
    b = std::atan(at[k - 1].EFCutInPtOffset / std::sqrt(r2));
    // Units behind the first are held to their own articulation limit here; the first unit's angle
    // is held to the full lock at the end.
    if (k - 1 != 0) b = std::min(b, CallService<slot::UnitsMaxArticulationAngle>(path, model, k - 1, 0));
  }
  if (b == 0 || !std::isfinite(b)) return 0;
  // The factor keeps the whisker just inside the articulation limit instead of exactly on it.
  return std::min(0.99 * b, full);
}

// Fills in the section and drives it, giving 1 when it can be drawn as a whole and -1 when there
// is no usable angle or the drive fails. An end of 1 means reverse, and turn picks the side. A
// reversing pair is driven in dragging steps, everything else through the ordinary section steps.
int32_t SetupWhiskerSection(PathHeader* path, PathSection* section, int32_t end, int32_t turn, int32_t sectionStart,
                            double fraction) {
  if (!path || !section || !path->SpineVehicle) return -1;
  const int32_t units = UnitCountOf(path);
  // For a vehicle 10 long, a section-start whisker may run 40 and an end whisker 25. The former
  // can stop earlier, on its heading.
  const double length = path->SpineVehicle->OverallLength * (sectionStart ? 4.0 : 2.5);
  section->Command = kCommandSteered;
  section->StopFlags = sectionStart ? kStopLength | kStopUnitHeading : kStopLength;
  section->RequestedLengthInDU = length;
  // The heading the unit-heading stop of a section-start whisker turns
  // back to: the first unit's driving forwards, the last unit's in reverse.
  const UnitLocation* start = StartLocations(path, section);
  section->RequestedUnitA = end == 1 ? units - 1 : 0;
  section->RequestedUnitAngle = start ? start[section->RequestedUnitA].Angle : 0;

  if (units == 2 && end == 1) {
    // Reversing an articulated pair: steer the articulation, not the wheels.
    const UnitLocation* at = StartLocations(path, section);
    const double theta = MaxWhiskerSteeringAngle(path, section);
    double angle = 0;
    if (at && theta != 0) {
      const double c = at[0].EFCutInPtOffset;
      // Finds the articulation that holds a steady turn at theta, then takes three quarters of it.
      // With c = 4 and tan(theta) = 1/3, R is 12. A coupling offset of 4 makes d = 0 and e = 12,
      // so a second-unit offset of 6 gives asin(0.5), about 0.524, and an angle of about 0.393.
      const double R = c / std::tan(theta);
      const double d = SpineUnitOf(path, 0)->RearCouplingOffset - c;
      const double e = std::sqrt(d * d + R * R);
      if (c != 0 && R != 0 && e != 0) {
        angle = std::asin(at[1].EFCutInPtOffset / e) * 0.75;
        angle = std::min(angle, CallService<slot::UnitsMaxArticulationAngle>(path, section->Model, 1, 0));
      }
    }
    // The fraction is applied after the articulation limit, so half a whisker is half of what is
    // really available.
    angle *= fraction;
    // A cut-in longer than the turn's reach gives no angle at all.
    if (!std::isfinite(angle) || angle <= 0) return -1;
    section->Direction = kReverse;
    section->DriveMode = 1;
    section->RequestedSteeringAngle = turn ? angle : -angle;
    double remaining = length;
    int32_t status = -1;
    // At least one step is taken. The loop ends when the service has used up the remaining length
    // or reports -1.
    do {
      status = CallService<slot::TakeADraggingUnitStep>(path, section, &remaining);
    } while (remaining > 0 && status != -1);
    return status;
  }

  // A fraction of 0 or a vehicle without a usable angle ends here, before any step is calculated.
  const double angle = MaxWhiskerSteeringAngle(path, section) * fraction;
  if (!std::isfinite(angle) || angle <= 0) return -1;
  section->Direction = end == 1 ? kReverse : kForwards;
  // The sign flips with the direction: turn 1 is negative forwards and positive in reverse, and
  // turn 0 the opposite. The reversing pair above uses the same signs in reverse.
  const double sign = (end == 1) == (turn == 1) ? 1.0 : -1.0;
  section->RequestedSteeringAngle = CallService<slot::RestrictRequestedSteeringAngle>(
      path, section->Model, section, 0, section->Direction, 0, 0, sign * angle);
  CallService<slot::CalculateSectionSteps>(path, section, 0);
  const PathPoint* last = LastPoint(path);
  // The drive may end by folding the vehicle too far; the flag on the last point reports that, and
  // the whisker counts as failed.
  return last && (last->StatusFlags & kPointOverArticulated) ? -1 : 1;
}

// Adds one trial section to the path, draws it and drops it again, so that the next whisker starts
// from the same last point. The return is 0 only on an abort; a whisker that is skipped or cannot
// be set up still gives 1.
int32_t DrawWhisker(DoFuncData* context, PathHeader* path, int32_t end, int32_t turn, int32_t sectionStart,
                    double fraction) {
  if (context->Abort) return 0;
  const int32_t units = UnitCountOf(path);
  if (!sectionStart) {
    const PathModel* model = LastModel(path);
    const CalculatedModelMode* mode = model ? model->Modes[end == 1 ? kReverse : kForwards] : nullptr;
    const double radius = mode ? mode->MinCenterLineRadius : 0;
    // An end whisker is skipped when the turn is too tight for the vehicle's width: at a width of
    // 2.5, a radius of 0.9 gives 1.125, below 1.25. A missing mode counts as radius 0.
    if (1.25 * radius < path->SpineVehicle->OverallWidth / 2) return 1;
  }
  // Only vehicles of one or two units get reverse whiskers.
  if (end == 1 && units >= 3) return 1;

  context->WhiskerInProgress = 1;
  context->WhiskerTurn = turn;
  PathSection* section = CallService<slot::CreatePathSection>(path, nullptr, nullptr);
  if (!section) {
    context->WhiskerInProgress = 0;
    return 1;
  }
  const int32_t status = SetupWhiskerSection(path, section, end, turn, sectionStart, fraction);
  // An end whisker needs a complete drive. A section-start whisker is drawn even after a failed
  // setup, as a line through whatever points the path then has.
  if (status == 1 || sectionStart) {
    // A new stamp: no envelope cached for another whisker fits this one.
    path->ChangeStamp = platform::PerformanceCounter();
    if (sectionStart) {
      DrawWhiskerLine(context, path, section);
    } else {
      const int32_t flags = Settings ? Settings->ActiveSystemSettings.DriveShowReportAOutlinesFlags : 0;
      context->FirstSection = section;
      (end == 0 ? context->HasForwardSections : context->HasReverseSections) = 1;
      // The side depends on turn and direction together: 1 for turn 1 forwards or turn 0 in
      // reverse, 2 for the other two cases.
      context->EnvelopeSides = (turn == 1) == (end == 0) ? 1 : 2;
      if ((flags & 0x1) && Settings)
        DrawWhiskerSubReport(context, Settings->InternalSubReports[kInternalOutline2], true);
      if ((flags & 0x4) && Settings)
        DrawWhiskerSubReport(context, Settings->InternalSubReports[kInternalChassis], false);
      // Reset after each whisker, since the next may run the other way and sets only its own flag.
      context->HasForwardSections = 0;
      context->HasReverseSections = 0;
      context->EnvelopeSides = 0;
    }
  }
  CallService<slot::PathDropSection>(path, section, 0);
  context->WhiskerInProgress = 0;
  return context->Abort ? 0 : 1;
}

// Draws the whiskers on a temporary clone, so the trial sections never enter the dragged path.
// First come those from the path's end, then those from the start of its last section. The context
// is pointed at the clone meanwhile and put back before returning.
int32_t DrawWhiskers(DoFuncData* context) {
  if (!context || context->Abort) return 0;
  auto* path = static_cast<PathHeader*>(context->CoreObject);
  if (!path) return 1;
  // Remembered because status text is silenced from here on; both exits below restore the earlier
  // value.
  const uint8_t suppressed = path->SuppressStatusText;
  path->SuppressStatusText = 1;
  const PathWhiskerSettings& w = RefreshWhiskerSettings(path);
  const SpineVehicle* vehicle = path->SpineVehicle;
  const bool drawable = w.Show != 0 && !path->VerticalClearance && vehicle &&
                        !(vehicle->ArrangementCode & (0x4 | 0x8)) && vehicle->SteeredSpineUnit >= 0;
  const bool endWhiskers = w.SectionEndShow && AnyPositive(w.SectionEndPercent1, w.SectionEndPercent2);
  const bool startWhiskers = w.SectionStartShow && AnyPositive(w.SectionStartPercent1, w.SectionStartPercent2);
  PathHeader* temp = nullptr;
  // The order matters: the temporary path is created only once there is something to draw, so the
  // common early exits have nothing to free.
  if (!drawable || !(endWhiskers || startWhiskers) ||
      CallService<slot::CreatePath>(0, 0, 0.0, 0, path->HostData.DrawingSettings, &temp) != 1 || !temp) {
    path->SuppressStatusText = suppressed;
    return 1;
  }

  // DrawWhisker and the code below overwrite these context fields, so the caller's values are kept
  // for the end.
  const int32_t hadForward = context->HasForwardSections;
  const int32_t hadReverse = context->HasReverseSections;
  PathSection* firstSection = context->FirstSection;
  void* core = context->CoreObject;
  ReportAttribDetails* attributes = context->Attributes;
  EntityAttribDetails* current = context->CurrentAttributes;
  temp->SuppressStatusText = 1;
  debugPrintfOff();
  // Each step needs the one before it, and the chain stops at the first failure. The last step
  // places the clone's start at the real path's last point. If the clone is not ready, both
  // drawing blocks are skipped and the cleanup still runs.
  const bool ready = CallService<slot::ClonePathData>(temp, path, 0, 1, 0) == 1 && temp->SpineVehicle &&
                     FirstPoint(temp) && LastPoint(path) &&
                     CallService<slot::SetPathStartSettingsFromPathPoint>(temp, LastPoint(path)) == 1;
  temp->SuppressStatusText = 1;
  context->CoreObject = temp;
  context->FirstSection = nullptr;

  // Draws the two sides of one whisker, turn 1 first.
  auto pair = [&](int32_t end, int32_t sectionStart, double fraction) {
    if (context->Abort) return;
    DrawWhisker(context, temp, end, 1, sectionStart, fraction);
    DrawWhisker(context, temp, end, 0, sectionStart, fraction);
  };
  PathGraphicDetails& g = temp->Graphics;
  if (ready && endWhiskers) {
    const auto [larger, smaller] = Fractions(w.SectionEndPercent1, w.SectionEndPercent2);
    // The larger fraction, then the smaller one unless it is the same.
    const double fractions[] = {larger, smaller != larger ? smaller : 0.0};
    for (double f : fractions) {
      // Covers both a setting that is off and a repeated one: equal settings of 75000 give 0.75
      // and 0, hence one pair.
      if (f == 0) continue;
      // The clone's tow-line attributes serve as scratch space for the dimmed colours, while the
      // errored-path colours they come from stay unchanged.
      DimBlock(&g.TowLineAttributes, g.ErroredPathAttributes, 75);
      context->Attributes = &g.TowLineAttributes;
      // Bit 0x1 of Show enables the forward pair and bit 0x2 the reverse pair.
      if (w.Show & 0x1) pair(0, 0, f);
      DimBlock(&g.TowLineAttributes, g.ErroredPathAttributes, 75);
      context->Attributes = &g.TowLineAttributes;
      if (w.Show & 0x2) pair(1, 0, f);
    }
  }
  // The section is looked up in the real path. Moving the clone's start to its first point loses
  // the end position, so this block must follow the end whiskers.
  PathSection* last = LastSection(path);
  if (ready && startWhiskers && last && last->StartPoint && CountSectionPoints(path, last) > 1 &&
      CallService<slot::SetPathStartSettingsFromPathPoint>(temp, last->StartPoint) == 1) {
    const int32_t end = last->Direction == kReverse ? 1 : 0;
    const auto [larger, smaller] = Fractions(w.SectionStartPercent1, w.SectionStartPercent2);
    // Copies are needed because the dimmed colours are written back into the same blocks they are
    // derived from.
    const ReportAttribDetails errored = g.ErroredPathAttributes;
    const ReportAttribDetails plain = g.PathAttributes;
    // The larger fraction takes the errored-path colours and the smaller one the plain path
    // colours, which tells the two pairs apart.
    if (larger != 0) {
      DimBlock(&g.ErroredPathAttributes, errored, 75);
      context->Attributes = &g.ErroredPathAttributes;
      pair(end, 1, larger);
    }
    if (smaller != 0 && smaller != larger) {
      DimBlock(&g.PathAttributes, plain, 75);
      context->Attributes = &g.PathAttributes;
      pair(end, 1, smaller);
    }
  }

  CallService<slot::DropPath>(&temp);
  debugPrintfOn();
  context->HasForwardSections = hadForward;
  context->HasReverseSections = hadReverse;
  context->FirstSection = firstSection;
  context->CoreObject = core;
  // Nothing may point into the freed temporary path.
  context->Attributes = attributes;
  context->CurrentAttributes = current;
  path->SuppressStatusText = suppressed;
  return context->Abort ? 0 : 1;
}
