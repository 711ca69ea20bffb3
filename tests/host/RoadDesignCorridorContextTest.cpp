// A road-design corridor read into the corridor-driving context: one entry
// per alignment, the stretches its baselines cover joined where they meet,
// and the feature lines of the context's codes in their slots.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "RoadDesignFixture.h"
#include "drv/DRV_Corridor.h"
#include "host/landrix/net/LANDRIX_CorridorContext.h"
#include "host/landrix/net/LANDRIX_HostAccess.h"
#include "landrix/corridor.h"

namespace {

using road_design_test::RoadDesignTest;

// A baseline on the alignment over the stations with one line of the code
// "ETW" along y = 3 over the same x.
landrix::Baseline Stretch(const KvDbObjectId& alignment, double start, double end) {
  landrix::Baseline baseline;
  baseline.name = u"Stretch";
  baseline.alignment = alignment;
  baseline.startStation = start;
  baseline.endStation = end;
  baseline.collections.push_back({u"ETW", {{{start, 3, 0}, {end, 3, 0}}}});
  return baseline;
}

std::vector<std::pair<double, double>> Intervals(const cCorridorAlignment* entry) {
  std::vector<std::pair<double, double>> out;
  for (const cBaseLine* b = entry->FirstBaseLine(); b; b = b->GetNext()) out.emplace_back(b->StartStation, b->EndStation);
  return out;
}

// The x of the vertices of each line of a list.
std::vector<std::vector<double>> LinesX(const LinkedList& list) {
  std::vector<std::vector<double>> out;
  for (auto* line = static_cast<const DwgEntityPLine*>(list.Head); line;
       line = static_cast<const DwgEntityPLine*>(line->Header.Next)) {
    out.emplace_back();
    for (const sPLineVertex* v = line->PLine.FirstVertex; v; v = v->Next) out.back().push_back(v->Point.x);
  }
  return out;
}

int32_t Entries(const cCorridorData& data) {
  int32_t n = 0;
  for (const cCorridorAlignment* a = data.FirstAlignment(); a; a = a->GetNext()) ++n;
  return n;
}

class CorridorContextTest : public RoadDesignTest {
 protected:
  void SetUp() override {
    RoadDesignTest::SetUp();
    road_ = AddAlignment(u"Road A", 30);
    landrix::LndcAlignment* alignment = nullptr;
    ASSERT_EQ(kvdbOpenObject(alignment, road_, Kv::kForWrite), Kv::eOk);
    alignment->setAlignmentType(1);
    alignment->close();
    data_.SetFeatureLineCode(3, u"ETW", 0);
  }
  void TearDown() override {
    data_.Drop();
    RoadDesignTest::TearDown();
  }
  KvDbObjectId AddCorridor(std::vector<landrix::Baseline> baselines) {
    auto* corridor = new landrix::LndcCorridor();
    corridor->setName(u"Given");
    for (landrix::Baseline& baseline : baselines) corridor->addBaseline(std::move(baseline));
    return Add(corridor);
  }

  KvDbObjectId road_;
  cCorridorData data_;
  // Declared after the context: it goes first and takes its lines out of
  // the context's lists.
  CorridorFeatureLineStore store_;
};

TEST_F(CorridorContextTest, BaselinesThatMeetBecomeOneStretchAndAThirdClosesTheGap) {
  // The baselines are read from the last to the first.
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> baselines;
    std::vector<std::pair<double, double>> intervals;
    std::vector<std::vector<double>> lines;
  };
  const Case cases[] = {
      // (10,20) first makes (10,20); (0,10) ends where it starts: (0,20).
      {"grows at its start", {{0, 10}, {10, 20}}, {{0, 20}}, {{0, 10, 20}}},
      // (0,10) first; (10,20) starts where it ends: (0,20).
      {"grows at its end", {{10, 20}, {0, 10}}, {{0, 20}}, {{0, 10, 20}}},
      // (0,10) and (20,30) apart; (10,20) grows the first to (0,20), which
      // then meets (20,30): one stretch (0,30), the second dropped, and its
      // line joined with the others into one.
      {"closes the gap", {{10, 20}, {20, 30}, {0, 10}}, {{0, 30}}, {{0, 10, 20, 30}}},
      // Apart: two stretches, in the order they were read.
      {"apart", {{20, 30}, {0, 10}}, {{0, 10}, {20, 30}}, {{0, 10}}},
  };
  for (const Case& c : cases) {
    std::vector<landrix::Baseline> baselines;
    for (const auto& [start, end] : c.baselines) baselines.push_back(Stretch(road_, start, end));
    const KvDbObjectId id = AddCorridor(baselines);
    ASSERT_TRUE(ExtractAllAlignmentAndFeatureLinesFromLandrixCorridor(id, &data_, &store_)) << c.name;
    EXPECT_EQ(IdOfIdentifier(&data_.Corridor), id) << c.name;
    ASSERT_EQ(Entries(data_), 1) << c.name;
    const cCorridorAlignment* entry = data_.FirstAlignment();
    EXPECT_EQ(Intervals(entry), c.intervals) << c.name;
    EXPECT_EQ(LinesX(entry->FirstBaseLine()->FeatureLines[3]), c.lines) << c.name;
    // No other slot holds a code, so none holds a line.
    for (int32_t slot = 0; slot < kCorridorCodes; ++slot) {
      if (slot == 3) continue;
      EXPECT_EQ(entry->FirstBaseLine()->FeatureLines[slot].Head, nullptr) << c.name << slot;
    }
    data_.Drop();
    data_.SetFeatureLineCode(3, u"ETW", 0);
  }
}

TEST_F(CorridorContextTest, AnEntryHoldsItsAlignmentsPointsTypeAndTheAlignmentCode) {
  data_.SetFeatureLineCode(0, kAlignmentFeatureCode, 0);
  const KvDbObjectId id = AddCorridor({Stretch(road_, 0, 10), Stretch(road_, 10, 20)});
  ASSERT_TRUE(ExtractAllAlignmentAndFeatureLinesFromLandrixCorridor(id, &data_, &store_));
  ASSERT_EQ(Entries(data_), 1);
  const cCorridorAlignment* entry = data_.FirstAlignment();
  EXPECT_EQ(IdOfIdentifier(&entry->HostId), road_);
  EXPECT_EQ(entry->AlignmentType, 1);
  // The alignment's points every 0.25 over its 30 units: 121.
  EXPECT_EQ(sPLine::Vertexes(&entry->Alignment.PLine), 121);
  EXPECT_EQ(entry->Alignment.PLine.FirstVertex->Point.x, 0.0);
  EXPECT_EQ(entry->Alignment.PLine.LastVertex->Point.x, 30.0);
  const cBaseLine* interval = entry->FirstBaseLine();
  ASSERT_NE(interval, nullptr);
  EXPECT_EQ(interval->GetNext(), nullptr);
  // "{Alignment}" names the alignment: the stretch takes its type, and its
  // line is the alignment from 0 to 20 every unit, the two baselines'
  // pieces joined: 21 points.
  EXPECT_EQ(interval->CodeType, 1);
  const auto lines = LinesX(interval->FeatureLines[0]);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), 21u);
  for (size_t i = 0; i < lines[0].size(); ++i) EXPECT_DOUBLE_EQ(lines[0][i], static_cast<double>(i));
  EXPECT_EQ(LinesX(interval->FeatureLines[3]), (std::vector<std::vector<double>>{{0, 10, 20}}));
  // The store holds the two lines the context links.
  EXPECT_EQ(store_.Count(), 2u);
}

TEST_F(CorridorContextTest, EachAlignmentOnceInTheOrderOfItsFirstBaseline) {
  const KvDbObjectId other = AddAlignment(u"Road B", 10);
  const KvDbObjectId gone = AddAlignment(u"Road C", 10);
  KvDbObject* object = nullptr;
  ASSERT_EQ(kvdbOpenObject(object, gone, Kv::kForWrite), Kv::eOk);
  ASSERT_EQ(object->erase(), Kv::eOk);
  object->close();
  const KvDbObjectId id =
      AddCorridor({Stretch(other, 0, 5), Stretch(gone, 0, 10), Stretch(road_, 0, 10), Stretch(other, 5, 10)});
  ASSERT_TRUE(ExtractAllAlignmentAndFeatureLinesFromLandrixCorridor(id, &data_, &store_));
  ASSERT_EQ(Entries(data_), 2);
  const cCorridorAlignment* first = data_.FirstAlignment();
  const cCorridorAlignment* second = first->GetNext();
  EXPECT_EQ(IdOfIdentifier(&first->HostId), other);
  EXPECT_EQ(Intervals(first), (std::vector<std::pair<double, double>>{{0, 10}}));
  EXPECT_EQ(IdOfIdentifier(&second->HostId), road_);
  EXPECT_EQ(Intervals(second), (std::vector<std::pair<double, double>>{{0, 10}}));
  // One alignment read on its own into an entry of its own.
  cCorridorAlignment* entry = new cCorridorAlignment;
  data_.AddAlignment(entry);
  EXPECT_TRUE(ExtractAlignmentAndItsFeatureLinesFromLandrixCorridor(id, &data_, road_, entry, &store_));
  EXPECT_EQ(Intervals(entry), (std::vector<std::pair<double, double>>{{0, 10}}));
  EXPECT_EQ(LinesX(entry->FirstBaseLine()->FeatureLines[3]), (std::vector<std::vector<double>>{{0, 10}}));
  // An alignment on no baseline of the corridor reads nothing.
  cCorridorAlignment* none = new cCorridorAlignment;
  data_.AddAlignment(none);
  EXPECT_FALSE(ExtractAlignmentAndItsFeatureLinesFromLandrixCorridor(id, &data_, AddAlignment(u"Road D", 5), none,
                                                                     &store_));
  EXPECT_EQ(none->FirstBaseLine(), nullptr);
}

TEST_F(CorridorContextTest, NoCorridorOrNoBaselineReadsNothing) {
  EXPECT_FALSE(ExtractAllAlignmentAndFeatureLinesFromLandrixCorridor(AddCorridor({}), &data_, &store_));
  EXPECT_FALSE(ExtractAllAlignmentAndFeatureLinesFromLandrixCorridor(road_, &data_, &store_));
  EXPECT_EQ(data_.FirstAlignment(), nullptr);
  EXPECT_EQ(store_.Count(), 0u);
  // Nor one alignment of what is no corridor: no baseline of it is read.
  cCorridorAlignment* entry = new cCorridorAlignment;
  data_.AddAlignment(entry);
  EXPECT_FALSE(ExtractAlignmentAndItsFeatureLinesFromLandrixCorridor(road_, &data_, road_, entry, &store_));
  EXPECT_EQ(entry->FirstBaseLine(), nullptr);
}

TEST_F(CorridorContextTest, WhetherTheCorridorHasSurfaces) {
  const KvDbObjectId bare = AddCorridor({Stretch(road_, 0, 10)});
  EXPECT_FALSE(ExtractSurfacesFromLandrixCorridor(bare, &data_));
  landrix::LndcCorridor* corridor = nullptr;
  ASSERT_EQ(kvdbOpenObject(corridor, bare, Kv::kForWrite), Kv::eOk);
  landrix::CorridorSurface surface;
  surface.name = u"Top";
  ASSERT_EQ(corridor->addSurface(surface), Kv::eOk);
  corridor->close();
  EXPECT_TRUE(ExtractSurfacesFromLandrixCorridor(bare, &data_));
  EXPECT_FALSE(ExtractSurfacesFromLandrixCorridor(road_, &data_));
}

TEST_F(CorridorContextTest, FreeingTheLinesTakesThemOutOfTheContext) {
  const KvDbObjectId id = AddCorridor({Stretch(road_, 0, 10)});
  {
    CorridorFeatureLineStore store;
    ASSERT_TRUE(ExtractAllAlignmentAndFeatureLinesFromLandrixCorridor(id, &data_, &store));
    ASSERT_NE(data_.FirstAlignment()->FirstBaseLine()->FeatureLines[3].Head, nullptr);
  }
  EXPECT_EQ(data_.FirstAlignment()->FirstBaseLine()->FeatureLines[3].Head, nullptr);
  EXPECT_EQ(data_.FirstAlignment()->FirstBaseLine()->FeatureLines[3].Tail, nullptr);
}

}  // namespace
