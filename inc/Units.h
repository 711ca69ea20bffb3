#pragma once
// The unit record that drawings, files and settings point to.
#include <cstdint>

#include "StructHeader.h"

struct ScalingUnitDetails {  // struct id 300
  StructHeader Header;
  int32_t UnitID;
  int32_t Kind;        // 1 length, 2 speed, 3 angle, 4 time, 5 acceleration, 7 percentage
  int32_t DefaultFor;  // measurement-system mask: 1 metric, 2 imperial
  double Factor;       // internal units per one unit
};
