// The warnings the definition-line constructions leave on the drawing: each
// names its arm by index and name and stands at the point it is given; a
// failed outer construction reports the test of its kind and side.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "Slots.h"
#include "clay/CLAY_sChar.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_OuterDefinitionLine.h"

namespace {

using junction_fixture::FourArmRoundabout;
using testing_support::ArmAt;
using testing_support::EngineTest;
using testing_support::PathDrawing;

class DefinitionLineWarningsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    junction_ = FourArmRoundabout(drawing_->Settings(), false);
    ASSERT_TRUE(junction_);
    arm_ = ArmAt(junction_.get(), 2);
    arm_->ArmIndex = 7;
    CopyTosChar("DefinitionLineWarningsTest", __LINE__, &arm_->Name, u"Mill Road");
  }
  void TearDown() override {
    junction_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }
  std::vector<const WarningSymbol*> Warnings() const {
    std::vector<const WarningSymbol*> all;
    for (const void* item = junction_->Warnings.Head; item; item = HeaderOf(item)->Next)
      all.push_back(static_cast<const WarningSymbol*>(item));
    return all;
  }
  std::unique_ptr<PathDrawing> drawing_;
  testing_support::OwnedJunction junction_;
  JunctionArm* arm_ = nullptr;
};

TEST_F(DefinitionLineWarningsTest, AnArmWarningNamesItsArmAndStandsAtItsPoint) {
  const sPoint at{12.5, -3.25, 0};
  AddArmWarningAtPoint(junction_.get(), arm_, 401, &at);
  const std::vector<const WarningSymbol*> all = Warnings();
  ASSERT_EQ(all.size(), 1u);
  const WarningSymbol* w = all[0];
  EXPECT_EQ(w->TestID, 401);
  EXPECT_EQ(w->CustomID1, 7);
  EXPECT_EQ(sCharString(w->EntityName), u"Mill Road");
  for (const sPoint* p : {&w->Location, &w->DisplayLocation, &w->GripLocation}) {
    EXPECT_EQ(p->x, 12.5);
    EXPECT_EQ(p->y, -3.25);
  }
}

TEST_F(DefinitionLineWarningsTest, ATestIdOfZeroAddsNoWarning) {
  const sPoint at{1, 2, 0};
  AddArmWarningAtPoint(junction_.get(), arm_, 0, &at);
  EXPECT_TRUE(Warnings().empty());
}

// Kind 1 (no roundel arc) is 412, kind 2 (the construction) 408, kind 3
// (the deviation starts too early) 414 in the line-arc mode and 416 in the
// arc-line-arc mode, none in the double-arc mode; the exit's test is one
// higher.
TEST_F(DefinitionLineWarningsTest, AnOuterConstructionReportsTheTestOfItsKindAndSide) {
  const struct {
    const char* name;
    int32_t kind, outerMode;
    bool entry;
    int16_t test;  // 0: none
  } cases[] = {
      {"roundel arc, entry", kOuterWarningRoundelArc, 1, true, 412},
      {"roundel arc, exit", kOuterWarningRoundelArc, 2, false, 413},
      {"construction, entry", kOuterWarningConstruction, 2, true, 408},
      {"construction, exit", kOuterWarningConstruction, 3, false, 409},
      {"deviation, line arc, entry", kOuterWarningDeviation, 1, true, 414},
      {"deviation, line arc, exit", kOuterWarningDeviation, 1, false, 415},
      {"deviation, arc line arc, entry", kOuterWarningDeviation, 3, true, 416},
      {"deviation, arc line arc, exit", kOuterWarningDeviation, 3, false, 417},
      {"deviation, double arc", kOuterWarningDeviation, 2, true, 0},
  };
  for (const auto& c : cases) {
    DropWarningSymbolList(&junction_->Warnings);
    arm_->OuterETWCalculationMode = c.outerMode;
    const sPoint at{4, 5, 0};
    AddOuterDefinitionWarning(junction_.get(), arm_, c.entry, c.kind, &at);
    const std::vector<const WarningSymbol*> all = Warnings();
    if (c.test == 0) {
      EXPECT_TRUE(all.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(all.size(), 1u) << c.name;
    EXPECT_EQ(all[0]->TestID, c.test) << c.name;
    EXPECT_EQ(all[0]->CustomID1, 7) << c.name;
    EXPECT_EQ(all[0]->DisplayLocation.x, 4) << c.name;
    EXPECT_EQ(all[0]->DisplayLocation.y, 5) << c.name;
  }
}

}  // namespace
