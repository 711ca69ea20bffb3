// The upkeep of the host objects a junction controls, and the browsing of
// its sight lines record by record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CalculatedRoundabout.h"
#include "Visibility.h"
#include "clay/CLAY_Lists.h"
#include "jtn/JTN_CallRecord.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_SightLines.h"

namespace {

using namespace calculated_roundabout;

// The outputs are plain functions with no access to the fixture, so they log into this shared
// list. It outlives each test, and SetUp empties it.
std::vector<std::string>& Steps() {
  static std::vector<std::string> steps;
  return steps;
}
// Answers -1, as the outputs below do, so that the upkeep test can show a failing step neither
// stops the later ones nor changes the overall answer.
int32_t Surface(Junction*) {
  Steps().push_back("surface construction");
  return -1;
}
// The label is a template argument, so each instantiation is a separate function with the plain
// signature the outputs need and still knows which output it plays. It logs the mode as well, to
// show that it is passed through.
template <const char* Name>
int32_t Output(Junction*, int32_t mode, void*) {
  Steps().push_back(std::string(Name) + " " + std::to_string(mode));
  return -1;
}
// Named arrays with static storage, because a string literal cannot itself be a template argument.
constexpr char kRoad[] = "road surface", kSigns[] = "signage", kMarks[] = "markings", kArrows[] = "arrows";

// Counts across calls for the same reason as Steps(), and is set back to 0 in SetUp.
int32_t& Refreshes() {
  static int32_t count = 0;
  return count;
}
int32_t CountRefresh(CorvaldCadEntity*, void*) {
  ++Refreshes();
  return 1;
}

class ControlledEntitiesTest : public CalculatedRoundaboutTest {
 protected:
  void SetUp() override {
    CalculatedRoundaboutTest::SetUp();
    Steps().clear();
    Refreshes() = 0;
    ClearJunctionCallRecord();
    StoreSlot<slot::UpdateEditJunction>(Settings, CountRefresh);
  }
  void TearDown() override {
    // The outputs are set without reference to a junction, so a test's own set would otherwise
    // stay in place for the tests that follow.
    SetControlledEntityOutputs(DefaultControlledEntityOutputs());
    CalculatedRoundaboutTest::TearDown();
  }
  // A sight-line record of the arm (0: the whole junction).
  CorvaldVisibility* Sight(int32_t armIndex, const char16_t* name, int32_t type = 1) {
    // The record goes into the junction's own list; the pointer returned lets a test set its flags
    // or failure message afterwards.
    CorvaldVisibility* record = nullptr;
    EXPECT_EQ(NewVisibility(&record, kStructIdVisibility, nullptr, "ControlledEntitiesTest", __LINE__), 1);
    record->ArmIndex = armIndex;
    record->Type = type;
    CopyTosChar("ControlledEntitiesTest", __LINE__, &record->Name, name);
    AddToLList(record, &junction_->HostData.Visibilities);
    return record;
  }
  // Steps and answers the name of the current record ("" for none).
  std::u16string Step(int32_t subCommand, int32_t* result = nullptr) {
    // The answer and the name are separate results: a step can answer 1 and still leave no record
    // current, which gives "". With several marked current, the name is that of the first in list
    // order.
    const int32_t r = ProcessVisibilityNavigation(nullptr, junction_.get(), subCommand);
    if (result) *result = r;
    for (void* item = junction_->HostData.Visibilities.Head; item; item = HeaderOf(item)->Next) {
      auto* v = static_cast<CorvaldVisibility*>(item);
      if (v->Flags & kVisibilityCurrent) return sCharPtr(v->Name);
    }
    return u"";
  }
};

TEST_F(ControlledEntitiesTest, TheUpkeepHandsEverythingOverInOrderWhateverEachAnswers) {
  ASSERT_TRUE(Make());
  SetControlledEntityOutputs({Surface, Output<kRoad>, Output<kSigns>, Output<kMarks>, Output<kArrows>});
  // With this bit clear the surface lines count as out of date, so their construction has to run
  // before the four outputs.
  junction_->RecalculationState &= ~kStateSurfaceLines;
  // Answers 1 although all five functions answer -1. Mode 3 reaches the four outputs; the surface
  // construction takes no mode.
  EXPECT_EQ(MaintainJunctionContolledEntities(junction_.get(), 3, nullptr), 1);
  EXPECT_EQ(Steps(), (std::vector<std::string>{"surface construction", "road surface 3", "signage 3", "markings 3",
                                               "arrows 3"}));
  // Current surface lines are not built again.
  Steps().clear();
  junction_->RecalculationState |= kStateSurfaceLines;
  EXPECT_EQ(MaintainJunctionContolledEntities(junction_.get(), 0, nullptr), 1);
  EXPECT_EQ(Steps(), (std::vector<std::string>{"road surface 0", "signage 0", "markings 0", "arrows 0"}));
  EXPECT_EQ(MaintainJunctionContolledEntities(nullptr, 0, nullptr), -1);

  // The builders in place: the stand-in of the one not here yet is noted.
  SetControlledEntityOutputs(DefaultControlledEntityOutputs());
  junction_->RecalculationState &= ~kStateSurfaceLines;
  ClearJunctionCallRecord();
  EXPECT_EQ(MaintainJunctionContolledEntities(junction_.get(), 0, nullptr), 1);
  EXPECT_EQ(JunctionCallRecord(), (std::vector<std::string>{"BuildSurfaceConstructionLines",
                                                            "OutputRoadSurfaceLinesIfRoundabout"}));
}

TEST_F(ControlledEntitiesTest, BrowsingRunsByArmThenNameAndPassesOverFailedRecords) {
  ASSERT_TRUE(Make());
  // Added out of order on purpose: sorted by arm, then name, the four run W (0), A (1), Z (1), B
  // (2).
  Sight(2, u"B");
  CorvaldVisibility* z = Sight(1, u"Z");
  Sight(1, u"A");
  Sight(0, u"W");
  // No record is current yet, so the first step lands on the first in order, W, not on the one
  // after it. The fifth step wraps round from B to W, and the step back wraps from W to B.
  EXPECT_EQ(Step(kVisibilityNext), u"W");
  EXPECT_EQ(Step(kVisibilityNext), u"A");
  EXPECT_EQ(Step(kVisibilityNext), u"Z");
  EXPECT_EQ(Step(kVisibilityNext), u"B");
  EXPECT_EQ(Step(kVisibilityNext), u"W");
  EXPECT_EQ(Step(kVisibilityPrevious), u"B");
  // Z lies between B and A, so with a failure message set the step back from B passes over it to
  // A.
  z->FailureMessage = 11700;
  EXPECT_EQ(Step(kVisibilityPrevious), u"A");
  int32_t result = 0;
  // With A current, sub-command 5040 answers -1 and also takes the mark off A, which sets up the
  // next call.
  EXPECT_EQ(Step(5040, &result), u"");
  EXPECT_EQ(result, -1);
  // Without a current record any sub-command starts from the first.
  EXPECT_EQ(Step(5040, &result), u"W");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ProcessVisibilityNavigation(nullptr, nullptr, kVisibilityNext), -1);
}

// Of two records marked current, a step forwards starts from the first in
// the sorted order and a step backwards from the last; only the one found
// stays current.
TEST_F(ControlledEntitiesTest, OfTwoCurrentRecordsForwardsStartsFromTheFirstAndBackwardsFromTheLast) {
  // Sorted, the records run A, B, C, D with B and C marked. Forwards from B gives C and backwards
  // from C gives B; starting from the other mark would give D or A, so the results tell the two
  // apart.
  ASSERT_TRUE(Make());
  Sight(2, u"D");
  CorvaldVisibility* c = Sight(2, u"C");
  CorvaldVisibility* b = Sight(1, u"B");
  Sight(1, u"A");
  const struct {
    const char* name;
    int32_t subCommand;
    const char16_t* found;
  } cases[] = {
      {"next", kVisibilityNext, u"C"},
      {"previous", kVisibilityPrevious, u"B"},
      {"next of the same standard", kVisibilityNextSameStandard, u"C"},
      {"previous of the same standard", kVisibilityPreviousSameStandard, u"B"},
  };
  for (const auto& k : cases) {
    // Both marks are set afresh for each case, since the step before left one record current and
    // the loop at the end cleared that too.
    b->Flags |= kVisibilityCurrent;
    c->Flags |= kVisibilityCurrent;
    EXPECT_EQ(Step(k.subCommand), k.found) << k.name;
    int32_t current = 0;
    for (void* item = junction_->HostData.Visibilities.Head; item; item = HeaderOf(item)->Next)
      current += (static_cast<CorvaldVisibility*>(item)->Flags & kVisibilityCurrent) ? 1 : 0;
    EXPECT_EQ(current, 1) << k.name;
    for (void* item = junction_->HostData.Visibilities.Head; item; item = HeaderOf(item)->Next)
      static_cast<CorvaldVisibility*>(item)->Flags &= ~kVisibilityCurrent;
  }
}

// In order the records are W (arm 0, type 2), A (1, type 2), Z (1, type 1) and B (2, type 2). W is
// passed over as it belongs to no arm, and Z as its type differs from the current one's, so the
// steps alternate between A and B, wrapping at the ends.
TEST_F(ControlledEntitiesTest, BrowsingByStandardKeepsToTheArmsAndTheCurrentStandard) {
  ASSERT_TRUE(Make());
  Sight(0, u"W", 2);
  Sight(1, u"A", 2);
  Sight(1, u"Z", 1);
  Sight(2, u"B", 2);
  EXPECT_EQ(Step(kVisibilityNextSameStandard), u"A");
  EXPECT_EQ(Step(kVisibilityNextSameStandard), u"B");
  EXPECT_EQ(Step(kVisibilityNextSameStandard), u"A");
  EXPECT_EQ(Step(kVisibilityPreviousSameStandard), u"B");
}

// The sole record belongs to the whole junction, so a step by standard finds nothing to select. It
// still answers 1, takes the mark off W and turns the junction's sight lines on, but calls no
// refresh.
TEST_F(ControlledEntitiesTest, OnlyJunctionWideRecordsSelectNothingByStandard) {
  ASSERT_TRUE(Make());
  CorvaldVisibility* w = Sight(0, u"W");
  w->Flags |= kVisibilityCurrent;
  junction_->Flags2 = 0;
  int32_t result = 0;
  EXPECT_EQ(Step(kVisibilityNextSameStandard, &result), u"");
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(junction_->Flags2 & kJunctionSightLinesShown);
  EXPECT_EQ(Refreshes(), 0);
}

// Every record has failed, so the search has to end after one turn with -1 instead of going round
// for ever.
TEST_F(ControlledEntitiesTest, NoUsableRecordAfterAFullTurnFails) {
  ASSERT_TRUE(Make());
  Sight(1, u"A")->FailureMessage = 1;
  Sight(2, u"B")->FailureMessage = 1;
  int32_t result = 0;
  EXPECT_EQ(Step(kVisibilityNext, &result), u"");
  EXPECT_EQ(result, -1);
}

TEST_F(ControlledEntitiesTest, AStepShowsTheRecordAndRecalculatesOnce) {
  ASSERT_TRUE(Make());
  Sight(1, u"A");
  // W is made current so that the next step goes to A, a record of arm 1. The display flags are
  // cleared first, so those found set afterwards come from the step.
  Sight(0, u"W")->Flags |= kVisibilityCurrent;
  junction_->Flags2 = 0;
  JunctionArm* armOne = FindArmById(junction_.get(), 1);
  armOne->Flags2 &= ~kArmSightLinesShown;
  // A request for one recalculation: the step carries it out and clears the bit, so later steps do
  // not repeat it.
  junction_->HostData.VisibilityOptionFlags = kVisibilityRecalculateFirst;
  ClearJunctionCallRecord();
  EXPECT_EQ(Step(kVisibilityNext), u"A");
  EXPECT_EQ(CountJunctionCalls("CalculateJunctionVisibility"), 1);
  EXPECT_FALSE(junction_->HostData.VisibilityOptionFlags & kVisibilityRecalculateFirst);
  EXPECT_TRUE(junction_->HostData.VisibilityOptionFlags & kVisibilityNavigated);
  EXPECT_TRUE(junction_->Flags2 & kJunctionSightLinesDrawn);
  // A belongs to an arm, so the arm's flag is set and the junction-wide one stays off. The step on
  // to W, of arm 0, sets the junction-wide one.
  EXPECT_FALSE(junction_->Flags2 & kJunctionSightLinesShown);
  EXPECT_TRUE(armOne->Flags2 & kArmSightLinesShown);
  // The recalculation saw the sight lines due: they were rebuilt, once.
  EXPECT_EQ(CountJunctionCalls("CalculateVisibility"), 1);
  EXPECT_EQ(Refreshes(), 1);
  // Without the user interface's refresh nothing changes.
  ClearSlot<slot::UpdateEditJunction>(Settings);
  EXPECT_EQ(Step(kVisibilityNext), u"W");
  EXPECT_TRUE(junction_->Flags2 & kJunctionSightLinesShown);
}

}  // namespace
