// Positions, lane points and vehicle routes in a roundabout, as linked drives
// and turning templates ask for them.
#include "Junctions.h"
#include "Slots.h"

// Interim: the roundabout geometry these stand on is not calculated yet, so
// no point is placed in a junction and no route is made through one.
int32_t FindPositionInJunction(CorvaldCadEntity*, const sPoint*, double, int32_t, int32_t*, int32_t*, double*, sPoint*,
                               double*, sPLine*) {
  return -1;
}

int32_t JunctionCalculateVehiclePath(JunctionPathData*) { return -1; }

int32_t FindVehiclePointInJunction(CorvaldCadEntity*, int32_t, int32_t, int32_t, double, double, sPoint*, double*) {
  return -1;
}
