#pragma once
// The junction design commands and the making of a junction in the current
// drawing.
//
// StartJunctionDesignCommand (slot 1372: settings, sub-command 5001-5036,
// standard or null) and CreateJunctionInDrawing (slot 1373: standard or
// null, checkScale, out junction or null, type 20 or 21) are slot services,
// declared in Slots.h:
// - 5001 opens the junction explorer, 5007 the report dialog; 5004 makes a
//   roundabout from the given, the default or a picked standard, lets the
//   user confirm it and hands it to the host's interactive command (dropping
//   it on every path that does not hand it over); 5030 resynchronises the
//   capacity link; the rest hand the selected junction to the host's
//   command or say "Function not yet written.".
// - CreateJunctionInDrawing: 1 made; 0 the user did not confirm the drawing
//   scale (the junction is handed back and the caller drops it); -1 when
//   nothing could be made (no current drawing settings, or no record);
//   otherwise the refusal of the scale check or of CreateJunction.
#include <cstdint>

#include "Junctions.h"

// The island and lane sizes a roundabout takes from its standard: a
// non-positive island diameter, lane count or lane width takes the
// standard's preferred value, the apron width always does; then a negative
// island diameter becomes 10 m and a lane count of 0 or less 1. 1; -1 when
// the junction is not a roundabout.
int32_t ApplyRoundaboutStandardDimensions(CorvaldCadEntity* junction, JunctionStandard* standard);
// The same steps without the kind test (callers give roundabouts); -1 for a
// null junction.
int32_t ApplyJunctionStandardDimensions(CorvaldCadEntity* junction, JunctionStandard* standard);
