#pragma once
// The markings of the circulatory carriageway and the central island: the
// roundel and apron circles, the apron hatch and the concentric rings
// (junction-wide kinds), the circulatory nearside and splitter lines, the
// concentric and spiral lane markings (kind 204 by sub-kind), and the
// entry-path and lane-transition pieces cut out of the spirals with the
// hatched entry paths.
#include <cstdint>

#include "jtn/JTN_LinageGenerate.h"

// Per-arm generators: 205, 206 by type; 204 by sub-kind (102 to 105, 107).
LinageGenerator FindCirculatoryKindGenerator(int32_t type);
LinageGenerator FindCirculatoryLaneGenerator(int32_t subType);
// Junction-wide generators: 201, 202, 203 and 204/101.
LinageGenerator FindRoundelKindGenerator(int32_t type, int32_t subType);

// The pieces cut from a spiral's tail (its first item with the tail flag):
// the entry path (handed to kind 204/121) and the lane transition (to
// 204/123). True when a piece was made.
bool CutLinageEntryPath(Junction* junction, Linage* line);
bool CutLinageLaneTransition(Junction* junction, Linage* line);
// The hatched entry paths between the spiral tails and the arms' entries.
void BuildLinageEntryPathHatches(Junction* junction);

// The boundary of the circulatory lanes after k lanes: the island radius,
// the apron, the inside offset and the widths of the first k lanes.
double CirculatoryLaneRadius(const JunctionRoundabout* roundabout, int32_t k);

// Bounds of the walks over a junction's arms, lanes and hatched paths.
inline constexpr int32_t kLinageMaxEntryPathHatches = 40;
