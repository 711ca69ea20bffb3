// Sight lines from the driver to where the vehicle will be after the sight distance.
#include "rpt/RPT_SightLines.h"

#include <algorithm>
#include <cmath>

#include "DoFuncData.h"
#include "PathModel.h"
#include "Paths.h"
#include "Reports.h"
#include "SpineVehicle.h"
#include "Units.h"
#include "lib_geom.h"
#include "rpt/RPT_DrawContext.h"

namespace {

constexpr int32_t kBothCorners = 0x1;
constexpr int32_t kFromEye = 0x2;
constexpr int32_t kStoppingDistance = 0x10;

// A sight distance far beyond the marker spacing would ask for a ladder of
// markers without end; the ladder keeps the ones nearest the full distance.
constexpr double kMostLadderMarkers = 10000;

PathSection* SectionOf(const PathHeader* path, const PathPoint* point) {
  return point->Section ? point->Section : FirstSection(path);
}
int32_t DirectionOf(const PathHeader* path, const PathPoint* point) {
  const PathSection* section = SectionOf(path, point);
  return section && section->Direction == kReverse ? kReverse : kForwards;
}
// The section a marker point looks from: the point where a section starts is
// the last of the section before it, but the vehicle leaves it in the new
// section's direction, so it belongs to that section.
PathSection* MarkerSectionOf(const PathHeader* path, const PathPoint* point) {
  if (point->Section) {
    PathSection* next = NextSection(point->Section);
    if (next && next->StartPoint == point) return next;
  }
  return SectionOf(path, point);
}
int32_t MarkerDirectionOf(const PathHeader* path, const PathPoint* point) {
  const PathSection* section = MarkerSectionOf(path, point);
  return section && section->Direction == kReverse ? kReverse : kForwards;
}

// A point moved along a heading and then sideways (heading + 90 degrees).
sPoint Moved(const sPoint& from, double heading, double along, double across) {
  const double c = std::cos(heading), s = std::sin(heading);
  return {from.x + along * c - across * s, from.y + along * s + across * c, from.z};
}

struct SightSettings {
  int32_t Eye = 0;
  int32_t Corners = 0;
  double Offset = 0;
};

// The sight distance at a point for its section's direction.
double SightDistance(const PathHeader* path, const SubReport_SightLines* sub, const PathPoint* point,
                     int32_t direction, double scale) {
  if (!(sub->DisplayFlags & kStoppingDistance))
    return (direction == kForwards ? sub->ForwardsTravelDistance : sub->ReverseTravelDistance) * scale;
  if (sub->StopRate <= 0) return 0;
  const PathSection* section = MarkerSectionOf(path, point);
  const PathModel* model = section && section->Model ? section->Model : (point->Model ? point->Model : FirstModel(path));
  if (!model) return 0;
  const PathModelSteering& steering = model->Steering[direction];
  const double v = steering.SpeedInUnits * (steering.SpeedUnits ? steering.SpeedUnits->Factor : 1.0);
  return scale * (std::fabs(v * sub->ReactionTime / 1000.0) + std::fabs(v * v / (2.0 * sub->StopRate)));
}

// One sight line; nothing once the drawing was aborted.
int32_t EmitOutputLine(DoFuncData* context, const sPoint& from, const sPoint& to) {
  if (context->Abort) return 0;
  return EmitLineSegment(context, &from, &to);
}

}  // namespace

int32_t DrawSightLine(DoFuncData* context, PathPoint* point, int32_t direction, int32_t eye, int32_t corners,
                      double offset, double distance) {
  if (!(distance > 0) || !context || !point) return 1;
  const auto* path = static_cast<const PathHeader*>(context->CoreObject);
  if (!path || !path->SpineVehicle) return 1;
  const SpineVehicle* spine = path->SpineVehicle;
  const int32_t units = std::min(spine->NumberOfSpines, PathPointUnitCount(point));
  if (units <= 0) return 1;
  // Where the vehicle will be: the first point of the direction at least the
  // distance further on, else the last point before the direction changes or
  // the path ends.
  const double target = point->DistanceFromStartofPathInDU + distance;
  PathPoint* q = point;
  for (PathPoint* next = NextPoint(point); next; next = NextPoint(next)) {
    if (DirectionOf(path, next) != direction) break;
    q = next;
    if (next->DistanceFromStartofPathInDU >= target) break;
  }
  if (q == point || DirectionOf(path, q) != direction) return 1;

  const SpineUnit* spineUnits = SpineUnitsOf(spine);
  const UnitLocation* atP = UnitLocationsOf(point);
  sPoint e;
  const int32_t steered = spine->SteeredSpineUnit;
  if (eye && steered >= 0 && steered < units) {
    e = Moved(atP[steered].Point, atP[steered].Angle, spine->PilotOffsetX, spine->PilotOffsetY);
  } else {
    e = Moved(atP[0].Point, atP[0].Angle, spineUnits[0].OverallMinX, 0);
  }
  // Unit frames run from front to rear: the front lies at the lower x.
  const int32_t endUnit = direction == kForwards ? 0 : units - 1;
  const SpineUnit& u = spineUnits[endUnit];
  const UnitLocation& atQ = UnitLocationsOf(q)[endUnit];
  const double along =
      direction == kForwards ? std::min(u.BodyMinX, u.OverallMinX) : std::max(u.BodyMaxX, u.OverallMaxX);
  const double halfWidth = std::max(u.OverallWidth, u.BodyWidth) / 2;
  const double left = corners ? std::max(u.BodyMaxY, halfWidth) + offset : offset;
  const int32_t result = EmitOutputLine(context, e, Moved(atQ.Point, atQ.Angle, along, left));
  if (result != 1 || !(corners || offset != 0)) return result;
  const double right = corners ? std::min(u.BodyMinY, -halfWidth) - offset : -offset;
  return EmitOutputLine(context, e, Moved(atQ.Point, atQ.Angle, along, right));
}

int32_t DrawSightLines(DoFuncData* context, SubReport_Header* subReport, PathSection* first, PathSection* after,
                       PathPoint* point) {
  if (!context || !subReport) return 1;
  auto* path = static_cast<PathHeader*>(context->CoreObject);
  if (!path || !FirstSection(path) || !path->SpineVehicle) return 1;
  const double scale = PathScale(path);
  const double spacing = subReport->SpacedOutlineNominalDistance * scale;
  if (!(spacing > 0)) return 1;
  if (!first && !point) return 1;
  const auto* sub = static_cast<const SubReport_SightLines*>(subReport);
  context->OutputLine.Drop();
  SightSettings settings;
  if (path->VerticalClearance) {
    settings.Eye = 1;
  } else {
    settings.Eye = (sub->DisplayFlags & kFromEye) ? 1 : 0;
    settings.Corners = (sub->DisplayFlags & kBothCorners) ? 1 : 0;
    settings.Offset = sub->AdditionalOffset * scale;
  }
  auto marker = [&](PathPoint* at, int32_t direction, double distance) {
    return DrawSightLine(context, at, direction, settings.Eye, settings.Corners, settings.Offset, distance);
  };
  double toTravel = 0;
  double lastDistance = 0;
  int32_t lastDirection = -1;
  for (PathPoint* p = point ? point : first->StartPoint; p; p = NextPoint(p)) {
    if (!point && after && MarkerSectionOf(path, p) == after) break;
    if (context->Abort) return 0;
    toTravel -= p->StepLengthInDU;
    const int32_t direction = MarkerDirectionOf(path, p);
    const double s = SightDistance(path, sub, p, direction, scale);
    int32_t result = 1;
    if (s != lastDistance || direction != lastDirection) {
      if (context->Attributes) context->CurrentAttributes = &context->Attributes->Attributes[direction];
      if (s != 0) {
        for (double k = 1; k <= kMostLadderMarkers && s - k * spacing > 0 && result == 1; ++k)
          result = marker(p, direction, s - k * spacing);
      }
      if (result == 1) result = marker(p, direction, s);
      toTravel = spacing;
    } else if (toTravel <= 0) {
      result = marker(p, direction, s);
      toTravel = spacing;
    }
    if (result != 1) return result;
    lastDistance = s;
    lastDirection = direction;
    if (point) break;
  }
  return 1;
}
