#pragma once
// The extension loaded in the road-design edition of the host, the
// road-design classes registered, and each test's drawing a road-design
// drawing with its settings.
#include <gtest/gtest.h>

#include "DrawingSettings.h"
#include "ExtensionFixture.h"
#include "Slots.h"
#include "kovex/host.h"
#include "landrix/landrix.h"
#include "kovex/kvdbsymtb.h"

namespace road_design_test {

inline constexpr char16_t kRoadDesignKey[] = u"Software\\Kovex\\Kovex\\R23.0\\KOVEX-2000:409";

class RoadDesignTest : public extension_test::ExtensionTest {
 protected:
  static void SetUpTestSuite() {
    kovex::SetProductKey(kRoadDesignKey);
    landrix::RegisterClasses();
    ExtensionTest::SetUpTestSuite();
  }
  static void TearDownTestSuite() {
    ExtensionTest::TearDownTestSuite();
    landrix::UnregisterClasses();
    kovex::SetProductKey(u"");
  }
  void SetUp() override {
    ExtensionTest::SetUp();
    landrix::ClearThrows();
    root_ = landrix::CreateLandrixDocument(Drawing());
    ASSERT_FALSE(root_.isNull());
    settings_ = CurrentDrawingSettingsPtr();
    ASSERT_NE(settings_, nullptr);
  }
  void TearDown() override {
    landrix::ClearThrows();
    ExtensionTest::TearDown();
  }

  // Sets the road-design document's settings.
  void SetDocument(int32_t unitType, int32_t speedUnit, int32_t driving) {
    landrix::LndcDocument* document = nullptr;
    ASSERT_EQ(kvdbOpenObject(document, root_, Kv::kForWrite), Kv::eOk);
    document->setUnitType(unitType);
    document->setSpeedUnit(speedUnit);
    document->setDrivingDirection(driving);
    document->close();
  }

  // Appends a closed entity to the drawing's model space; its id.
  KvDbObjectId Add(KvDbEntity* entity) {
    KvDbBlockTableRecord* model = nullptr;
    EXPECT_EQ(kvdbOpenObject(model, Drawing()->modelSpaceId(), Kv::kForWrite), Kv::eOk);
    KvDbObjectId id;
    EXPECT_EQ(model->appendKvDbEntity(id, entity), Kv::eOk);
    entity->close();
    model->close();
    return id;
  }

  // A straight alignment from (0,0) east, of that length.
  KvDbObjectId AddAlignment(const std::u16string& name, double length, const std::u16string& site = u"") {
    auto* alignment = new landrix::LndcAlignment();
    alignment->setName(name);
    alignment->setSiteName(site);
    alignment->addFixedLine({0, 0, 0}, {length, 0, 0});
    return Add(alignment);
  }

  // Two triangles over (0,0)-(10,10) of the plane z = 1 + 0.1 x + 0.2 y.
  KvDbObjectId AddSquareSurface(const std::u16string& name) {
    auto* surface = new landrix::LndcSurface();
    surface->setName(name);
    auto z = [](double x, double y) { return 1 + 0.1 * x + 0.2 * y; };
    surface->setTin({{0, 0, z(0, 0)}, {10, 0, z(10, 0)}, {10, 10, z(10, 10)}, {0, 10, z(0, 10)}},
                    {{0, 1, 2}, {0, 2, 3}});
    return Add(surface);
  }

  KvDbObjectId root_;
  DrawingSettings* settings_ = nullptr;
};


}  // namespace road_design_test
