#pragma once
// Spine vehicles for the tests: built from a library vehicle or unit and
// dropped at the end of the scope.
#include <cstdint>

#include "LibraryBuilder.h"
#include "SpineVehicle.h"
#include "drv/DRV_SPINEVH.h"

namespace spine_testing {

class Spine {
 public:
  Spine() = default;
  ~Spine() { Drop(); }
  Spine(const Spine&) = delete;
  Spine& operator=(const Spine&) = delete;

  void Drop() {
    if (vehicle_) DropSpineVehicle(vehicle_);
    vehicle_ = nullptr;
  }
  SpineVehicle** Out() { return &vehicle_; }
  SpineVehicle* get() const { return vehicle_; }
  SpineVehicle* operator->() const { return vehicle_; }
  SpineUnit& Unit(int32_t index) const { return SpineUnitsOf(vehicle_)[index]; }

  // Builds a library vehicle (explorer mode off unless asked, driving on the
  // right); the build status.
  int32_t Build(LibraryFileDetails* library, const ObjectMapEntry* vehicle, double factor = 1.0,
                int32_t explorer = 0, int32_t* erroneousUnit = nullptr) {
    Drop();
    return BuildSpineVehicle(explorer, library, vehicle->General.ID, factor, 0, &vehicle_, erroneousUnit, 1);
  }
  // Builds the one-unit test vehicle of a library unit.
  int32_t BuildUnit(LibraryFileDetails* library, const ObjectMapEntry* unit, int32_t tolerant = 0) {
    Drop();
    return ValidateSpineUnit(library, unit->General.ID, &vehicle_, tolerant, 1);
  }

 private:
  SpineVehicle* vehicle_ = nullptr;
};

}  // namespace spine_testing
