#pragma once
// A test of a roundabout's construction quantities: the engine with a
// drawing to make junctions in, and the host's command line captured, on
// which the quantities are listed.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "jtn/JTN_Quantities.h"

namespace testing_support {

class QuantitiesTest : public EngineTest {
 protected:
  static constexpr double kPi = std::numbers::pi;

  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    StoreSlot<slot::DisplayCADText>(Settings, CapturePrinted);
    Printed().clear();
  }
  void TearDown() override {
    drawing_.reset();
    EngineTest::TearDown();
  }

  // The lines printed on the command line since the test began (or since
  // the test cleared them).
  static std::vector<std::u16string>& Printed() {
    static std::vector<std::u16string> lines;
    return lines;
  }
  // The value of a quantity of the last calculated roundabout.
  static double Q(int32_t id) { return GetJunctionQuantityValue(nullptr, id, kQuantityValue); }

  std::unique_ptr<PathDrawing> drawing_;
  double m_ = 1;

 private:
  static int32_t CapturePrinted(const char16_t* text) {
    Printed().emplace_back(text ? text : u"");
    return 1;
  }
};

}  // namespace testing_support
