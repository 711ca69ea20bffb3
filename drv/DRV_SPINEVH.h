#pragma once
// The spine vehicle: the drivable form of a library vehicle (SpineVehicle,
// SpineUnit, SpineAxle, SpineLinkage). The records are shared with the
// library, which reads a unit's spine for its default driver and wing-mirror
// positions (inc/SpineVehicle.h); the build, its checks and the operations
// around it belong here.
#include "SpineVehicle.h"
