#pragma once
// The engine running with a drawing in metres open: the fixture of tests
// that build junctions, rows or paths in a drawing of their own. The drawing
// goes before the engine stops.
#include <memory>

#include "EngineFixture.h"
#include "PathBuilder.h"

namespace testing_support {

class DrawingTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
  }
  void TearDown() override {
    drawing_.reset();
    EngineTest::TearDown();
  }
  std::unique_ptr<PathDrawing> drawing_;
};

}  // namespace testing_support
