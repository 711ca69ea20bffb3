// The splitter island of a roundabout arm.
#include "jtn/JTN_SplitterIsland.h"

#include "jtn/JTN_CallRecord.h"

bool CalculateSplitterIsland(Junction* junction, JunctionArm* arm) {
  RecordJunctionCall("CalculateSplitterIsland");
  if (!junction || !arm) return false;
  sPLine::Drop(&arm->SplitterIsland.KerbLine0);
  sPLine::Drop(&arm->SplitterIsland.KerbLine1);
  return false;
}

void CalculateSplitterIslandCrossing(Junction* junction, JunctionArm* arm) {
  RecordJunctionCall("CalculateSplitterIslandCrossing");
  if (!junction || !arm) return;
  sPLine::Drop(&arm->SplitterIsland.Crossing.OuterLine);
  sPLine::Drop(&arm->SplitterIsland.Crossing.InnerLine);
}
