#pragma once
// The JunctionBuilder's calculable roundabout run through the steps before
// the fastest paths (preparation, intersection, order, arm geometry,
// crossovers and yield lines), with a standard of its own attached so that
// the steps that need one run. The standard is freed with the holder.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "Slots.h"
#include "clay/CLAY_Memory.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_ArmBody.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_Crossovers.h"

namespace roundabout_steps {

struct StandardReleaser {
  void operator()(JunctionStandard* standard) const { ReleaseMemory(standard, "RoundaboutSteps", __LINE__); }
};
using OwnedStandard = std::unique_ptr<JunctionStandard, StandardReleaser>;

inline OwnedStandard AttachBlankStandard(Junction* junction) {
  OwnedStandard standard(
      AllocateRecord<JunctionStandard>(kStructIdJunctionStandardRoundabout, "RoundaboutSteps", __LINE__));
  junction->Standard = standard.get();
  return standard;
}

// The number of table arms after the steps.
inline int32_t RunStepsToYieldLines(Junction* junction) {
  int32_t n = GetArmCount(junction);
  EXPECT_TRUE(PrepareRoundaboutCalculation(junction));
  for (int32_t i = 0; i < n; ++i) EXPECT_TRUE(PrepareJunctionArm(junction, junction->ArmTable[i].Arm));
  IntersectJunctionArms(junction, n);
  SortJunctionArms(junction, n);
  EXPECT_EQ(CalculateArmGeometry(junction, n), 1);
  DropCloseJunctionArms(junction, &n);
  CalculateArmCrossovers(junction, n);
  CalculateYieldLines(junction, n);
  return n;
}

inline int32_t CountWarnings(const Junction* junction, int16_t testId) {
  int32_t count = 0;
  for (const void* item = junction->Warnings.Head; item; item = HeaderOf(item)->Next)
    if (static_cast<const WarningSymbol*>(item)->TestID == testId) ++count;
  return count;
}

}  // namespace roundabout_steps
