#pragma once
// Bay sizes: the dimensions of the bays of one combination of service type,
// vehicle class and valid angle of a standard (GetBaySizeData and
// GetBaySizeDefaultData are slot services, declared in Slots.h).
#include "Parking.h"

// The first bay-size record of the standard for exactly these three records,
// or null. A later record for the same combination is never found; the
// lookup changes nothing (ValidateParkingStandard removes such records).
ParkingLayoutStandardBaySize* FindParkingBaySize(const ParkingLayoutStandard* standard,
                                                 const ParkingLayoutStandardVehicleClass* vehicleClass,
                                                 const ParkingLayoutStandardServiceType* serviceType,
                                                 const ParkingLayoutStandardValidAngle* angle);
