#pragma once
// Standard stepping: the section stepping of every command without a
// stepping of its own (target points, steered drives, stored commands), with
// the per-step limit and stop checks and the closing of a section that other
// drives reuse. TakeADraggingUnitStep (slot 963) is declared in Slots.h.
#include <cstdint>

#include "drv/DRV_PATH.h"

// Steps a whole section; the pass-target flag lets a target-point section
// whose target cannot be reached exactly end where it passes it.
int32_t CalculateStandardSectionSteps(PathHeader* path, PathSection* section, int32_t passTarget);
// The lead-unit loop: drives by the leading unit, correcting over-steered
// steps with the steered unit.
int32_t CalculateLeadUnitSectionSteps(PathHeader* path, PathSection* section, double* remaining, int32_t* stops,
                                      int32_t research);
// Drives a two-unit vehicle on while its second unit aims at the target;
// outcome 1 the aim error changed sign, 2 it stopped improving after having
// improved, 3 the target was reached, 4 otherwise.
int32_t ProbeTrailerAimSteps(PathHeader* path, PathSection* section, double stepLength, int32_t* outcome);
// The limit and stop checks of the step just taken; adds one to the stop
// count per stop condition met.
int32_t DriveSteeredStep(PathHeader* path, PathSection* section, int32_t driveMode, int32_t* stops, double remaining,
                         int32_t stepResult);
// Throws when the path's last step holds a value that is not finite, so
// that the stepping's guard ends the section.
void RequireFiniteStep(const PathHeader* path);
// Closes a driven section; the status unchanged.
int32_t MarkSectionResult(PathHeader* path, PathSection* section, int32_t status);

// What the standard stepping did, for tests that watch its loops.
struct StandardSteppingTrace {
  int32_t LeadUnitLoops = 0;
  int32_t TwoUnitSearches = 0;
};
StandardSteppingTrace& SteppingTrace();
