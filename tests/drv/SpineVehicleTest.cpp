// The vehicle build: spine units per library unit and drawbar, the checks
// across units, explorer mode and the vehicle's properties, the one-unit
// test vehicle, and the library's services that build spines.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "LibraryBuilder.h"
#include "SpineTestSupport.h"

using namespace library_builder;
using spine_testing::Spine;
using testing_support::EngineTest;

namespace {

class SpineVehicleTest : public EngineTest {};

TEST_F(SpineVehicleTest, EveryBuilderVehicleBuilds) {
  Library library;
  struct Case {
    const char* what;
    ObjectMapEntry* vehicle;
    int32_t spines;
    int32_t capability;
  };
  const Case cases[] = {
      {"rigid truck", AddRigidTruck(library).Vehicle, 1, 1},
      {"tractor and semi-trailer", AddTractorSemiTrailer(library).Vehicle, 2, 1},
      {"tractor and full trailer", AddTractorFullTrailer(library).Vehicle, 3, 1},
      {"tractor and two semi-trailers", AddTractorTwoSemiTrailers(library).Vehicle, 3, 1},
      {"tram", AddTram(library).Vehicle, 2, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Spine spine;
    int32_t erroneous = 0;
    EXPECT_EQ(spine.Build(library, c.vehicle, 1.0, 0, &erroneous), 1);
    ASSERT_NE(spine.get(), nullptr);
    EXPECT_EQ(erroneous, 0);
    EXPECT_EQ(spine->NumberOfSpines, c.spines);
    EXPECT_EQ(spine->SpineVehicleCapability, c.capability);
    EXPECT_EQ(spine->VehicleOMID, c.vehicle->General.ID);
    EXPECT_EQ(spine->Header.StructID, kStructIdSpineVehicle);
    EXPECT_GT(spine->OverallLength, 0);
  }
}

}  // namespace
