// A roundabout as the calculation leaves it (fastest paths, crossings,
// stripes, slip lanes, every calculated line) written, read back into a
// new record and written again gives the same stream, in binary and in
// JSON: nothing the calculation made is lost or changed by filing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "DrawingTest.h"
#include "EngineFixture.h"
#include "PathBuilder.h"
#include "Slots.h"
#include "Visibility.h"
#include "RoundaboutSteps.h"
#include "db/DB_FileReadJunctions.h"
#include "jtn/JTN_Calculate.h"
#include "tests/db/StreamTestSupport.h"

namespace {

using stream_test::BufferWriter;
using stream_test::ByteReader;
using stream_test::JsonReader;
using stream_test::JsonWriter;
using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

class RecalculatedJunctionFilingTest : public testing_support::DrawingTest {
 protected:
  void TearDown() override {
    junction_.reset();
    standard_.reset();
    DrawingTest::TearDown();
  }
  // Four arms with slip lanes on the second, calculated.
  Junction* Calculated() {
    junction_ = JunctionBuilder(drawing_->Settings()).Calculable().Arms({90, 0, 270, 180}).SlipLane(1, 0).Build();
    if (!junction_) return nullptr;
    standard_ = roundabout_steps::AttachBlankStandard(junction_.get());
    const double m = CorvaldCadEntity::_1m(junction_.get());
    junction_->FastestLine.StartDistanceFromIntersect = 20 * m;
    junction_->FastestLine.EndDistanceFromIntersect = 20 * m;
    junction_->HostData.DrawingSettings = drawing_->Settings();
    if (RecalculateJunction(junction_.get(), 0) != 1) return nullptr;
    // Every read asks for the head-up display table to be rebuilt.
    junction_->HUD.Display.HudFlags |= 0x2;
    // The calculation's own in-progress marks of an arm are not kept by a
    // read (they belong to the run that set them).
    for (int32_t i = 0; i < kJunctionMaxArms; ++i)
      if (JunctionArm* arm = junction_->ArmTable[i].Arm) arm->CalculationFlags &= ~(0x80000 | 0x100000);
    return junction_.get();
  }
  OwnedJunction Empty() {
    CorvaldCadEntity* record = nullptr;
    if (CreateJunction(0, drawing_->Settings(), &record, kJunctionKindRoundabout, nullptr) != 1) return nullptr;
    return OwnedJunction(static_cast<Junction*>(record));
  }
  static std::vector<uint8_t> Binary(Junction* j) {
    BufferWriter w;
    WriteJunctionDetailsToStream(&w.writer, u"Junction", j);
    EXPECT_EQ(w.writer.Status, 1);
    return w.Finish();
  }
  static int32_t Read(const std::vector<uint8_t>& bytes, Junction* into) {
    ByteReader r(bytes, 0);
    return ReadJunctionDetailsFromStream(&r.reader, u"Junction", into);
  }
  // Whether the calculation made the lines a round trip must carry.
  static bool HasCalculatedLines(const Junction* j) {
    int32_t paths = 0, yields = 0;
    for (int32_t i = 0; i < kJunctionMaxArms; ++i)
      if (const JunctionArm* arm = j->ArmTable[i].Arm) {
        yields += sPLine::IsALine(&arm->Entry.CalculatedLines.YieldLine);
        for (const JunctionArmFastestLineMinRadius& record : arm->FastestLines) paths += sPLine::IsALine(&record.Path);
      }
    return paths > 0 && yields == GetArmCount(const_cast<Junction*>(j));
  }

  OwnedJunction junction_;
  roundabout_steps::OwnedStandard standard_;
};

TEST_F(RecalculatedJunctionFilingTest, ACalculatedRoundaboutReadsBackWholeInBinary) {
  Junction* j = Calculated();
  ASSERT_NE(j, nullptr);
  ASSERT_TRUE(HasCalculatedLines(j));
  const std::vector<uint8_t> first = Binary(j);
  OwnedJunction back = Empty();
  ASSERT_TRUE(back);
  ASSERT_EQ(Read(first, back.get()), 1);
  EXPECT_TRUE(HasCalculatedLines(back.get()));
  // What is not filed but found again on reading: the vertex of each outer
  // definition line whose segment holds PointB.
  int32_t found = 0;
  for (int32_t i = 0; i < kJunctionMaxArms; ++i) {
    const JunctionArm* arm = j->ArmTable[i].Arm;
    if (!arm) continue;
    const JunctionArm* read = back->ArmTable[i].Arm;
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Entry.IntersectPoints.PointBVertex, arm->Entry.IntersectPoints.PointBVertex) << i;
    EXPECT_EQ(read->Exit.IntersectPoints.PointBVertex, arm->Exit.IntersectPoints.PointBVertex) << i;
    found += arm->Entry.IntersectPoints.PointBVertex > 0;
  }
  EXPECT_GT(found, 0);
  const std::vector<uint8_t> second = Binary(back.get());
  ASSERT_EQ(second.size(), first.size());
  EXPECT_TRUE(second == first);
  // And once more through a second record: the filing is stable.
  OwnedJunction again = Empty();
  ASSERT_EQ(Read(second, again.get()), 1);
  EXPECT_TRUE(Binary(again.get()) == first);
}

TEST_F(RecalculatedJunctionFilingTest, ACalculatedRoundaboutReadsBackWholeInJson) {
  Junction* j = Calculated();
  ASSERT_NE(j, nullptr);
  JsonWriter first;
  ASSERT_EQ(WriteJunctionDetailsToStream(&first.writer, u"Junction", j), 1);
  OwnedJunction back = Empty();
  ASSERT_TRUE(back);
  JsonReader reader(first.writer.Document, 0);
  ASSERT_EQ(ReadJunctionDetailsFromStream(&reader.reader, u"Junction", back.get()), 1);
  JsonWriter second;
  ASSERT_EQ(WriteJunctionDetailsToStream(&second.writer, u"Junction", back.get()), 1);
  const std::string a = first.Text(), b = second.Text();
  size_t d = 0;
  while (d < a.size() && d < b.size() && a[d] == b[d]) ++d;
  EXPECT_EQ(d, a.size()) << a.substr(d > 300 ? d - 300 : 0, 400) << "\n----\n" << b.substr(d > 300 ? d - 300 : 0, 400);
  EXPECT_EQ(a.size(), b.size());
}

TEST_F(RecalculatedJunctionFilingTest, ReadSightLinesAreBoundToTheirJunctionArmAndRule) {
  OwnedJunction j = JunctionBuilder(drawing_->Settings()).Arms({0, 120, 240}).Furnished().Build();
  ASSERT_TRUE(j);
  auto* sight = static_cast<CorvaldVisibility*>(j->HostData.Visibilities.Head);
  ASSERT_NE(sight, nullptr);
  // As a read leaves it: nothing bound, no length unit.
  sight->OwnerObject = nullptr;
  sight->Arm = nullptr;
  sight->ArmIndex = 2;
  sight->LengthUnit = 0;
  sight->Standard = nullptr;
  ASSERT_EQ(CallService<slot::ValidateJunctionVisibility>(j.get()), 1);
  EXPECT_EQ(sight->OwnerObject, j.get());
  ASSERT_NE(sight->Arm, nullptr);
  EXPECT_EQ(sight->Arm->ArmIndex, 2);
  EXPECT_DOUBLE_EQ(sight->LengthUnit, CorvaldCadEntity::_1mm(j.get()));
  // An arm that is not there leaves the pointer empty; the record stays.
  sight->Arm = nullptr;
  sight->ArmIndex = 9;
  ASSERT_EQ(CallService<slot::ValidateJunctionVisibility>(j.get()), 1);
  EXPECT_EQ(sight->Arm, nullptr);
  EXPECT_EQ(j->HostData.Visibilities.Head, sight);
  EXPECT_EQ(CallService<slot::ValidateJunctionVisibility>(nullptr), -1);
}

}  // namespace
