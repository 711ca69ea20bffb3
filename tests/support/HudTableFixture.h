#pragma once
// One empty head-up display table for each case, set up as a drawing object
// sets up its own (no leader reach yet), and cleared with the cells it
// gained at the end of the case.
#include <gtest/gtest.h>

#include <memory>

#include "EngineFixture.h"
#include "agencode/AGENCODE_HeadUpDisplay.h"

namespace hud_fixture {

class HudTableTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    table_ = std::make_unique<cHeadUpDisplay>();
    *table_ = cHeadUpDisplay{};
    InitHeadUpDisplay(table_.get());
    table_->LeaderRatio = -1;
  }
  void TearDown() override {
    ClearJunctionHUD(table_.get());
    table_.reset();
    EngineTest::TearDown();
  }

  std::unique_ptr<cHeadUpDisplay> table_;
};

}  // namespace hud_fixture
