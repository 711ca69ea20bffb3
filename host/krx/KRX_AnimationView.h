#pragma once
// The interactive drive of the click and bearing drives: a picked point
// becomes the target of the path's current drive step, steered as the value
// prompt asks (to the point, to a bearing, by an angle).
#include <cstdint>

#include "Slots.h"

// Drops the sections that the current drive step added: the path keeps its
// first `keptSections` sections. 1.
int32_t InteractiveDriveHandlerResetPath(PathHeader* path, int32_t keptSections);
// Drives the path's current step towards `picked`: `command` is the drive
// mode in and what the value prompt asks for out (1115 ends the drive with a
// line pick), `direction` is the direction of travel in and out, `section`
// the section driven (none when the point lies at the path's end). 1, or -1
// without a path or a point.
int32_t InteractiveDriveHandler(PathHeader* path, int32_t* command, int32_t* direction, const sPoint* picked,
                                PathSection** section);
