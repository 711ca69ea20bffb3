#pragma once
// The fastest paths of a roundabout: the smoothest line from each entry past
// the central island to each other exit, with the tightest arc on it and the
// design speed that arc allows; the lookups of the best path of an arm and of
// the junction.
//
// Records of an entry arm are filled from the first without gaps, in the
// order of the exit arms in the arm table; a record is in use when its path
// has two vertices or more.
#include <cstdint>

#include "Junctions.h"

// Design-check tests of the fastest paths.
inline constexpr int16_t kTestFastestLineStart = 88;
inline constexpr int16_t kTestFastestLineEnd = 89;

// Micrometres per second in one km/h.
inline constexpr double kKilometresPerHourToMicrometresPerSecond = 277777.77777777775;

// Rebuilds the fastest paths of the arms of the first n table slots; 1.
int32_t CalculateFastestPaths(Junction* junction, int32_t n);
// Builds the path from the entry arm to the arm of table slot j into the
// entry arm's record `count`; count + 1 when one was made, else count.
// Pieces (optional) keeps the boundary pieces for the other paths of one
// calculation.
class FastestPathBoundaryPieces;
int32_t CalculateFastestPath(Junction* junction, JunctionArm* entryArm, int32_t j, int32_t count,
                             FastestPathBoundaryPieces* pieces = nullptr);
// Fills the arm's six path-radius records from one fastest-line record; 1,
// or -1 when the record has no path or its arcs cannot be measured.
int32_t EvaluateFastestPathRadii(Junction* junction, JunctionArm* arm, const JunctionArmFastestLineMinRadius* record);

// The design speed on a radius (metres) with superelevation e, in
// micrometres per second: the speed whose side friction 7 / (V + 6.5) + 0.08
// agrees with V = sqrt(127 R (e + f)) km/h, found in at most seven passes.
double DesignSpeedFromRadius(double radiusMetres, double superelevation);
// The design speed on a radius in drawing units, in the drawing's speed unit.
double FastestPathSpeedFromRadius(const Junction* junction, double radius);
// Micrometres per second in one unit of the drawing's speed unit; a drawing
// without a speed unit reads speeds in metres per second (1,000,000).
double JunctionSpeedUnitFactor(const Junction* junction);

// Among the arm's first GetArmCount records in use, the fastest (on equal
// speed the larger MinRadius, then the earlier); null when none is in use.
JunctionArmFastestLineMinRadius* GetArmFastestPathRecord(const Junction* junction, JunctionArm* arm);
// The same over every arm of the arm table, in table order; the owning arm
// goes to *owner (optional).
JunctionArmFastestLineMinRadius* GetJunctionFastestPathRecord(const Junction* junction, JunctionArm** owner);
