#pragma once
// Where each side of a roundabout arm meets the roundabout body: the small
// kerb roundel of the side placed against the arm's adjusted alignment and
// the outside edge of the circulatory carriageway (the side's key points),
// and the side's definition lines built from them.
#include <cstdint>

#include "Junctions.h"

// Statuses of the arm geometry step.
constexpr int32_t kArmGeometryEntryFailed = -104;
constexpr int32_t kArmGeometryExitFailed = -106;

// Message ids of arms dropped by the step.
constexpr int32_t kMessageEntryBodyFailed = 11227;
constexpr int32_t kMessageEntryLinesFailed = 11228;
constexpr int32_t kMessageExitBodyFailed = 11229;
constexpr int32_t kMessageExitLinesFailed = 11230;

// Both sides of the arms of the first n table slots that are not dropped:
// body intersections and definition lines, each built again only when its
// CalculationFlags bit is clear. 1; -104 (-106) at once when an entry (exit)
// body intersection cannot be found, the arm dropped and the later arms left
// as they were; -1 for a null junction. An arm whose lines cannot be built
// is dropped (11228, 11230) and the step goes on.
int32_t CalculateArmGeometry(Junction* junction, int32_t n);

// The side's key points for a roundel of radius b touching the target circle
// of radius a, the side c (half the centre gap) off the alignment, its
// carriageway d wide, on side e (+1 right of the arm's direction). False
// when the roundel does not reach the outside edge of the circulatory
// carriageway.
bool FindArmBodyIntersection(const Junction* junction, const JunctionArm* arm, double a, double b, double c,
                             double d, int32_t e, JunctionArmIntersectPoints* points);

// Appends to a diagnostic line a tick of width w across q, the path q, p, r
// and a tick across r.
void AddDiagnosticMarker(const sPoint* p, const sPoint* q, const sPoint* r, double w, sPLine* line);
