// Ids that leave the engine as they stand: the reasons a sight-line
// calculation leaves in its record are message ids, and the slip-lane level
// findings are test ids of the warning table; each must be its own.
#include <gtest/gtest.h>

#include <cstdint>

#include "jtn/JTN_RoadSurfaceElevations.h"
#include "jtn/JTN_SightLines.h"

namespace {

namespace vf = visibility_failure;

// The expected ids have gaps, from 10170 to 10173 and from 10173 to 10178, so an id can't be
// worked out from its row's position.
TEST(SightLineFailureIds, EachReasonIsTheIdOfItsMessage) {
  struct Case {
    // Only labels the row when a check fails; it isn't compared with the message's text.
    const char* reason;
    int32_t id;
    // Written out as a number: taken from the constant itself, the comparison would hold for any
    // value.
    int32_t expected;
  } cases[] = {
      {"required fastest lines not found", vf::kFastestLinesMissing, 10166},
      {"subtended angle to the next or previous arm too large", vf::kAngleTooLarge, 10167},
      {"vehicle path not calculated", vf::kVehiclePathFailed, 10168},
      {"sight line to the same arm", vf::kSameArm, 10169},
      {"offset line not made", vf::kOffsetFailed, 10170},
      {"subject beyond the blend point", vf::kSubjectNotLocated, 10173},
      {"function not available", vf::kNotAvailable, 10178},
      {"invalid or zero speed", vf::kSpeed, 10179},
      {"invalid or zero distance", vf::kDistance, 10180},
      {"object not located", vf::kObjectNotLocated, 10181},
      {"path intersection not found", vf::kIntersectionMissing, 10182},
      {"unknown configuration", vf::kConfiguration, 10183},
      {"crossing not found", vf::kCrossingMissing, 10184},
      {"next arm not found", vf::kNextArmMissing, 10185},
      {"previous arm not found", vf::kPreviousArmMissing, 10186},
  };
  // A mismatch doesn't end the loop, so one run reports each wrong id.
  for (const Case& c : cases) EXPECT_EQ(c.id, c.expected) << c.reason;
}

// The expected ids run from 278 to 284 and no two rows share one, so a pass also shows that the
// seven findings are distinct.
TEST(SlipLaneLevelFindingIds, EachFindingIsItsTestId) {
  struct Case {
    const char* finding;
    int32_t id;
    int32_t expected;
  } cases[] = {
      {"offside levels failed", kTestSlipLaneOffsideLevels, 278},
      {"entry PVI failed", kTestSlipLaneEntryPvi, 279},
      {"exit PVI failed", kTestSlipLaneExitPvi, 280},
      {"nearside levels failed", kTestSlipLaneNearsideLevels, 281},
      {"entry transition distances excessive", kTestSlipLaneEntryTransitions, 282},
      {"exit transition distances excessive", kTestSlipLaneExitTransitions, 283},
      {"outer kerb levels failed", kTestSlipLaneOuterKerbLevels, 284},
  };
  // If 279 and 280 were swapped, both PVI rows would fail, each under its finding's name.
  for (const Case& c : cases) EXPECT_EQ(c.id, c.expected) << c.finding;
}

}  // namespace
