// The checks the self-tests make of a calculated definition line.
#pragma once

#include "lib_dwg.h"

// What a definition line's checks found.
struct DefinitionLineFaults {
  // Two consecutive points closer than a tenth of a millimetre.
  bool CoincidentPoints = false;
  // Not one unbroken run: a lone point, a point or bulge that is not a
  // number, or a joint where the line turns back on itself (a segment
  // leaving at more than a right angle to the way the one before arrived),
  // which a user sees as a break. A segment too short to have a direction
  // is no break: it is a coincident point.
  bool Broken = false;
};

// The checks of a line in drawing units of `millimetre` to the millimetre.
// A side that has no line (its calculation cleared it) has nothing to fail.
DefinitionLineFaults CheckDefinitionLine(const sPLine& line, double millimetre);
