// The road surface of a junction.
#include "jtn/JTN_RoadSurface.h"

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
