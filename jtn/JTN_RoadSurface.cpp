// The road surface of a junction.
#include "jtn/JTN_RoadSurface.h"

#include <algorithm>
#include <cmath>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "jtn/JTN_CallRecord.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "lib_geom.h"

int32_t BuildSurfaceConstructionLines(CorvaldCadEntity*) {
  RecordJunctionCall("BuildSurfaceConstructionLines");
  return 1;
}

bool GetArmSurfaceLine(Junction*, JunctionArm*, sPLine* out, int32_t) {
  RecordJunctionCall("GetArmSurfaceLine");
  sPLine::Drop(out);
  return false;
}

bool GetArmSurfaceLine2(Junction*, JunctionArm*, sPLine* out) {
  RecordJunctionCall("GetArmSurfaceLine2");
  sPLine::Drop(out);
  return false;
}

bool BuildArmSurfaceEdge(Junction*, JunctionArm*, int32_t, double*) {
  RecordJunctionCall("BuildArmSurfaceEdge");
  return false;
}

double CrownFractionFromPoint(const Junction* junction, const sPoint* point) {
  constexpr double kSmallestFraction = 0.001;
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r || !point) return kSmallestFraction;
  const double apron = r->CentreIslandDiameter / 2 + r->ApronWidth;
  const double span = JunctionRoundabout::OutsideETWRadius(r) - apron;
  if (!(span > 0)) return kSmallestFraction;
  const double distance = std::hypot(point->x - r->Location.x, point->y - r->Location.y);
  return std::clamp((distance - apron) / span, kSmallestFraction, 1.0);
}

// ---------------------------------------------------------------------------
// Roundel levels

namespace {

constexpr int32_t kCrownLinesOn = 0x1;
constexpr int32_t kSecondaryCrown = 0x4;
constexpr int32_t kIslandToIsland = 0x8;
// Arms that give no level: being freed, excluded, or flagged 0x400.
constexpr int32_t kArmsWithoutLevels = 0x1 | 0x2 | 0x400;
constexpr int32_t kLowestGroundSamples = 360;

bool LevelsOn(const Junction* junction) {
  return junction && (junction->Surface.LevelFlags & kSurfaceLevelsOn) != 0;
}

// The ground level at the point; false when the host cannot give one.
bool GroundAt(Junction* junction, const sPoint& point, double* level) {
  double z = 0.0;
  const int32_t result = CallService<slot::GetGroundElevationAtPoint>(static_cast<DoFuncData*>(nullptr),
                                                                      static_cast<CorvaldCadEntity*>(junction), 0, 0,
                                                                      &point, &z, 0.0, 0);
  if (result != 1 || !std::isfinite(z)) return false;
  *level = z;
  return true;
}

double LowestGroundDirection(Junction* junction, bool* found) {
  if (found) *found = false;
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r) return 0.0;
  const double radius = JunctionRoundabout::OutsideETWRadius(junction) + junction->CurbOffset;
  double lowest = 0.0, direction = 0.0;
  bool any = false;
  for (int32_t i = 0; i < kLowestGroundSamples; ++i) {
    const double a = i * kPi / 180.0;
    const sPoint p{junction->Location.x + radius * std::cos(a), junction->Location.y + radius * std::sin(a), 0.0};
    double z = 0.0;
    if (!GroundAt(junction, p, &z)) continue;
    if (!any || z < lowest) {
      lowest = z;
      direction = a;
      any = true;
    }
  }
  if (found) *found = any;
  if (junction->Surface.CrossSlope < 0.0) direction += kPi;
  return modAngle(direction);
}

bool Present(const CADObjectIdentifier& id) { return id.Present != 0; }

// The arm's level and grade at its blend point from the ground: the grade is
// the mean of the falls towards a metre ahead and from a metre behind,
// leaving out a sample that jumps by 10 m or more (a wall, a hole in the
// surface).
void ArmLevelsFromGround(Junction* junction, JunctionArm* arm, double u) {
  const sPoint p = arm->BlendPoint;
  double z0 = 0.0;
  if (!GroundAt(junction, p, &z0)) return;
  arm->ElevationAtStart = z0;
  const double c = std::cos(arm->BlendPointAngle), s = std::sin(arm->BlendPointAngle);
  const sPoint ahead{p.x + u * c, p.y + u * s, 0.0};
  const sPoint behind{p.x - u * c, p.y - u * s, 0.0};
  double zf = 0.0, zb = 0.0;
  const bool forward = GroundAt(junction, ahead, &zf) && std::fabs(zf - z0) < 10.0 * u;
  const bool backward = GroundAt(junction, behind, &zb) && std::fabs(zb - z0) < 10.0 * u;
  const double gf = (z0 - zf) / u, gb = (zb - z0) / u;
  arm->GradeAtStart = forward && backward ? (gf + gb) / 2.0 : forward ? gf : backward ? gb : 0.0;
}

bool ArmLevelsFromProfile(Junction* junction, JunctionArm* arm, double u) {
  const sPoint p = arm->BlendPoint;
  const sPoint ahead{p.x + u * std::cos(arm->BlendPointAngle), p.y + u * std::sin(arm->BlendPointAngle), 0.0};
  double level = 0.0, grade = 0.0;
  if (CallService<slot::GetProfileElevationAtPoint>(junction->HostData.DrawingSettings,
                                                    static_cast<const CADObjectIdentifier*>(&arm->AlignmentCADObjectID),
                                                    static_cast<const CADObjectIdentifier*>(&arm->ProfileCADObjectID),
                                                    &p, static_cast<const sPoint*>(&ahead), &level, &grade) != 1 ||
      !std::isfinite(level) || !std::isfinite(grade))
    return false;
  arm->ElevationAtStart = level;
  arm->GradeAtStart = grade;
  return true;
}

}  // namespace

double CrossSlopeBandStep(double, double remaining, double width, double slope) {
  if (slope == 0.0 || !(width > 0.0) || !(remaining > 0.0)) return 0.0;
  return -std::min(width, remaining) * slope;
}

double RoundelElevationAt(const Junction* junction, double radius, double direction) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r || !LevelsOn(junction)) return 0.0;
  const JunctionSurfaceValues& s = junction->Surface;
  const double Ri = r->CentreIslandDiameter / 2.0;
  const double Wa = r->ApronWidth;
  const double R = JunctionRoundabout::OutsideETWRadius(junction);
  double f = radius - Ri;
  double e = Ri + Wa;
  double z = s.ElevationAtCenter;
  z += CrossSlopeBandStep(Ri, f, Wa, s.ApronCrossSlope);
  f -= Wa;
  if ((s.Flags & kCrownLinesOn) && !(s.Flags & kIslandToIsland)) {
    const double W = R - (Wa + Ri);
    auto band = [&](double width, double slope) {
      z += CrossSlopeBandStep(e, f, width, slope);
      e += width;
      f -= width;
    };
    if (s.Flags & kSecondaryCrown) {
      const double first = W * s.Fraction[1];
      band(first, s.ApronToCrownCrossSlope);
      band(W * s.Fraction[0] - first, s.InterCrownCrossSlope);
    } else {
      band(W * s.Fraction[0], s.ApronToCrownCrossSlope);
    }
  }
  z += CrossSlopeBandStep(e, f, R + junction->CurbOffset - e, s.CrownToICDCrossSlope);
  if ((s.LevelFlags & kSurfacePlaneCrossSlope) && s.CrossSlope != 0.0 && radius != 0.0)
    z -= std::cos(direction - s.CrossSlopeDirection) * radius * s.CrossSlope;
  return z;
}

double CalcElevationOnRoundelPoint(CorvaldCadEntity* object, const sPoint* point, int32_t) {
  const Junction* junction = AsJunction(object);
  if (!junction || !point || junction->Type != kJunctionKindRoundabout) return 0.0;
  const double dx = point->x - junction->Location.x, dy = point->y - junction->Location.y;
  return RoundelElevationAt(junction, std::hypot(dx, dy), std::atan2(dy, dx));
}

double RoundaboutLowestGroundDirection(Junction* junction, bool* found) {
  return LowestGroundDirection(junction, found);
}

double JunctionLowestGroundDirection(Junction* junction, bool* found) {
  return LowestGroundDirection(junction, found);
}

int32_t SampleSurfaceLevelsFromGround(Junction* junction) {
  if (!LevelsOn(junction)) return -1;
  if (!Present(junction->HostData.SurfaceCADObjectID)) return 1;
  JunctionSurfaceValues& s = junction->Surface;
  if (!(s.LevelFlags & kSurfaceKeepCentreLevel)) {
    double z = 0.0;
    if (GroundAt(junction, junction->Location, &z)) s.ElevationAtCenter = z;
  }
  if (!(s.LevelFlags & kSurfaceKeepCrossSlopeDirection)) {
    if (AsRoundabout(junction)) {
      bool found = false;
      const double direction = RoundaboutLowestGroundDirection(junction, &found);
      if (found) s.CrossSlopeDirection = direction;
    } else {
      s.CrossSlopeDirection = 0.0;
    }
  }
  const double u = CorvaldCadEntity::_1m(junction);
  for (int32_t i = 0; i < kJunctionMaxArms; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!arm || (arm->Flags & kArmsWithoutLevels) || (arm->ElevationFlags & kArmKeepGivenGrade)) continue;
    if (Present(arm->AlignmentCADObjectID) && Present(arm->ProfileCADObjectID) &&
        ArmLevelsFromProfile(junction, arm, u))
      continue;
    ArmLevelsFromGround(junction, arm, u);
  }
  return 1;
}

bool CirculatoryLaneCentreRadius(const Junction* junction, int32_t lane, double* radius) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r || !radius || lane < 0 || lane >= kCirculatoryLaneWidths || lane >= r->CirculatoryLanes) return false;
  double value = r->CentreIslandDiameter / 2.0 + r->ApronWidth + r->CirculatoryLaneWidths[lane] / 2.0;
  for (int32_t k = 0; k < lane; ++k) value += r->CirculatoryLaneWidths[k];
  if (!(value > 0.0)) return false;
  *radius = value;
  return true;
}
