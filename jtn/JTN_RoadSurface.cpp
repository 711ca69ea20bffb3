// The road surface of a junction.
#include "jtn/JTN_RoadSurface.h"

#include <algorithm>
#include <cmath>

#include "JunctionAccessors.h"
#include "jtn/JTN_CallRecord.h"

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
