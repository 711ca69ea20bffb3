// The bay geometry that other modules ask of a parking row.
#include "Parking.h"
#include "Slots.h"

// Interim: the rows keep no bay geometry yet, so no bay has side or box
// points to give.
int32_t GetBaySidePoints(ParkingRowDetails*, ParkingBayDetails*, int32_t, double, int32_t, double, sPoint*, double,
                         sPoint*) {
  return -1;
}

int32_t GetBayBoxPoints(ParkingRowDetails*, ParkingBayDetails*, double, sPoint*, double, sPoint*) { return -1; }
