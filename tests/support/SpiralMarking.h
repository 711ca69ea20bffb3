#pragma once
// A "Circulatory Lane - Spiral Full" marking of a junction's arm, the kind a
// vehicle path follows round the island: a visible line with a shown part
// and a hidden copy, the hidden one an arc about the junction's centre
// sampled every 5 degrees.
#include <cstdint>
#include <numbers>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Memory.h"
#include "jtn/JTN_Linage.h"
#include "jtn/JTN_VehiclePath.h"

namespace testing_support {

// The hidden part runs at the radius (metres) from the first to the last
// angle (whole degrees from the x axis, anticlockwise), about the origin;
// m is the junction's metre. The junction owns the line from then on.
inline Linage* AddSpiral(Junction* junction, JunctionArm* arm, double m, double radiusMetres = 24.5,
                         int32_t fromDegrees = 100, int32_t toDegrees = 170) {
  auto* line = AllocateRecord<Linage>(kStructIdLinage, "SpiralMarking", __LINE__);
  line->Type = kSpiralMarkingType;
  line->SubType = kSpiralMarkingSubType;
  line->Flags = kLinageVisible;
  line->Arm = arm;
  line->SubEntityID = arm->ArmIndex;
  auto* shown = AllocateRecord<LinagePolyline>(kStructIdLinagePolyline, "SpiralMarking", __LINE__);
  auto* hidden = AllocateRecord<LinagePolyline>(kStructIdLinagePolyline, "SpiralMarking", __LINE__);
  hidden->Flags = kLinagePieceHidden;
  for (int32_t d = fromDegrees; d <= toDegrees; d += 5) {
    const double a = d * std::numbers::pi / 180;
    sPLine::Add(&hidden->PLine, radiusMetres * m * std::cos(a), radiusMetres * m * std::sin(a), 0.0);
  }
  sPLine::Add(&shown->PLine, 0.0, 0.0, 0.0);
  AddToLList(shown, &line->Polylines);
  AddToLList(hidden, &line->Polylines);
  AddToLList(line, &junction->Linage.Lines);
  return line;
}

}  // namespace testing_support
