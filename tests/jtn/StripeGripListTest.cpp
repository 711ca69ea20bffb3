// Which stripe grips a roundabout arm offers: the grip of the second stripe
// only where the arm has more than three stripes, the grip of the
// second-to-last stripe only while the outer spacing is the user's.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "EngineFixture.h"
#include "Grips.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "RoundaboutFixture.h"
#include "jtn/JTN_Grips.h"
#include "lib_dwg.h"

namespace {

using junction_fixture::FourArmRoundabout;
using junction_fixture::kMetre;
using testing_support::ArmAt;
using testing_support::EngineTest;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

class StripeGripListTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    junction_ = FourArmRoundabout(drawing_->Settings(), false);
    ASSERT_TRUE(junction_);
  }
  void TearDown() override {
    ReleaseDwgEntityGripList(&list_);
    junction_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }
  // The set's first `count` stripes, each a 3 m line across the arm 2 m
  // apart from 40 m out; the rest empty.
  static void Stripes(JunctionArmStripeSet& set, int32_t count) {
    for (int32_t i = 0; i < kArmStripes; ++i) sPLine::Drop(&set.Stripes[i]);
    for (int32_t i = 0; i < count; ++i) {
      set.Stripes[i].Add((40 + 2 * i) * kMetre, 0);
      set.Stripes[i].Add((40 + 2 * i) * kMetre, 3 * kMetre);
    }
  }
  // The grip kinds of the list between first and last.
  std::set<int32_t> Kinds(int32_t first, int32_t last) {
    ReleaseDwgEntityGripList(&list_);
    EXPECT_EQ(CreateJunctionGripsIfRoundabout(junction_.get(), &list_, 0), 1);
    std::set<int32_t> kinds;
    for (void* g = list_.Grips.Head; g; g = HeaderOf(g)->Next) {
      const int32_t kind = static_cast<DwgEntityGrip*>(g)->Type;
      if (kind >= first && kind <= last) kinds.insert(kind);
    }
    return kinds;
  }
  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
  DwgEntityGripList list_{};
};

TEST_F(StripeGripListTest, TheSecondStripesGripNeedsMoreThanThreeStripes) {
  JunctionArm* east = ArmAt(junction_.get(), 0);
  ASSERT_NE(east, nullptr);
  const struct {
    int32_t flag, first;
    JunctionArmStripeSet JunctionArm::*set;
  } kinds[] = {{0x40, 160, &JunctionArm::RumbleStrip}, {0x80, 170, &JunctionArm::SpeedStriping}};
  for (const auto& k : kinds) {
    east->Flags = (east->Flags & ~0xC0) | k.flag;
    JunctionArmStripeSet& set = east->*k.set;
    const int32_t f = k.first;
    const struct {
      int32_t stripes, flags;
      std::set<int32_t> grips;
    } cases[] = {
        {2, 0, {f, f + 2, f + 3, f + 4}},
        {3, 0, {f, f + 2, f + 3, f + 4}},
        {4, 0, {f, f + 1, f + 2, f + 3, f + 4}},
        {5, 0, {f, f + 1, f + 2, f + 3, f + 4}},
        // A fixed outer spacing has no grip of its own.
        {4, 0x2, {f, f + 1, f + 3, f + 4}},
        {3, 0x2, {f, f + 3, f + 4}},
    };
    for (const auto& c : cases) {
      Stripes(set, c.stripes);
      set.Flags = c.flags;
      EXPECT_EQ(Kinds(f, f + 4), c.grips) << f << ": " << c.stripes << " stripes, flags " << c.flags;
    }
    Stripes(set, 0);
    set.Flags = 0;
  }
}

}  // namespace
