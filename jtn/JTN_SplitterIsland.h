#pragma once
// The splitter island of a roundabout arm and the crossing through it.
//
// The island's kerb construction is not built yet: the island is not made
// (false, its kerb lines left empty) and the crossing through it gets no
// lines; both record their calls.
#include "Junctions.h"

bool CalculateSplitterIsland(Junction* junction, JunctionArm* arm);
// Builds the island crossing's OuterLine and InnerLine when its Type is not 0.
void CalculateSplitterIslandCrossing(Junction* junction, JunctionArm* arm);
