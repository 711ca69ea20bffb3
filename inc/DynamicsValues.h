#pragma once
// What the user-interface module recommends for the dynamics limit of a
// drive model (GetRecommendedDynamicsValues): for a recommendation table, a
// context within it and a speed.
#include <cstdint>

struct DynamicsRecommendation {
  int32_t Found;  // 0: the table holds nothing for the speed
  double SideFrictionFactor;
  double SuperElevation[2];  // the larger one serves
  double MinSpeed;   // in the speed unit asked with
  double MinRadius;  // in the length unit asked with
};
