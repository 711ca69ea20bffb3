// The junction recalculation: the order and conditions of its steps, the
// state that lets a second run skip what is still valid, the skip flags,
// the capacity-program link and what the derived products are asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "Grips.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "EngineFixture.h"
#include "PathBuilder.h"
#include "RoundaboutSteps.h"
#include "db/DB_FileReadJunctions.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_CallRecord.h"
#include "jtn/JTN_Grips.h"
#include "jtn/JTN_Quantities.h"
#include "jtn/JTN_SlipLaneGrips.h"
#include "jtn/JTN_SlipLanes.h"
#include "jtn/JTN_Standards.h"
#include "tests/db/StreamTestSupport.h"

namespace {

using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

// The user-interface slots the calculation calls, recorded.
std::vector<std::string>& UiCalls() {
  static std::vector<std::string> calls;
  return calls;
}
int32_t RecordReport(CorvaldCadEntity*) {
  UiCalls().push_back("report");
  return 1;
}
int32_t RecordConstruct(CorvaldCadEntity*, int32_t a, int32_t b) {
  UiCalls().push_back("construct " + std::to_string(a) + " " + std::to_string(b));
  return 1;
}
int32_t RecordGeometry(CorvaldCadEntity*, int32_t a, int32_t b, int32_t c) {
  UiCalls().push_back("geometry " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
  return 1;
}

class RecalculateJunctionTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    UiCalls().clear();
    ClearJunctionCallRecord();
  }
  void TearDown() override {
    junction_.reset();
    standard_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }
  Junction* Make(std::vector<double> degrees) {
    return Prepare(JunctionBuilder(drawing_->Settings()).Calculable().Arms(std::move(degrees)).Build());
  }
  // Three arms, the first owning the sample slip lane with a 3 m island.
  JunctionArm* MakeWithSampleSlipLane() {
    Junction* j = Prepare(JunctionBuilder(drawing_->Settings()).Calculable().Arms({0, 120, 240}).SlipLane(0, 0).Build());
    JunctionArm* owner = testing_support::ArmAt(j, 0);
    testing_support::SetSampleSlipLane(owner->SlipLane, m_);
    owner->SlipLane.Curve.MaxIslandWidth = 3 * m_;
    return owner;
  }
  // The entry taper-length grip of the arm owning the slip lane, where it stands.
  bool TaperLengthGrip(const JunctionArm* owner, DwgEntityGrip* grip) const {
    int32_t slot = 0;
    while (slot < kJunctionMaxArms && junction_->ArmTable[slot].Arm != owner) ++slot;
    if (slot == kJunctionMaxArms) return false;
    grip->Type = kGripSlipLaneTaperLength;
    grip->Number = slot;
    return GetSlipLaneGripPoint(junction_.get(), owner, kSlipLaneEntrySide, kGripSlipLaneTaperLength, &grip->Point);
  }
  Junction* Prepare(OwnedJunction junction) {
    junction_ = std::move(junction);
    standard_ = roundabout_steps::AttachBlankStandard(junction_.get());
    m_ = CorvaldCadEntity::_1m(junction_.get());
    junction_->FastestLine.StartDistanceFromIntersect = 20 * m_;
    junction_->FastestLine.EndDistanceFromIntersect = 20 * m_;
    junction_->HostData.DrawingSettings = drawing_->Settings();
    return junction_.get();
  }
  static void StoreUiDoubles() {
    StoreSlot<slot::UpdateRoundaboutReportDialog>(Settings, RecordReport);
    StoreSlot<slot::SendJunctionConstruct>(Settings, RecordConstruct);
    StoreSlot<slot::SendJunctionGeometry>(Settings, RecordGeometry);
  }
  static int32_t Paths(const Junction* junction) {
    int32_t count = 0;
    for (int32_t i = 0; i < kJunctionMaxArms; ++i)
      if (const JunctionArm* arm = junction->ArmTable[i].Arm)
        for (const JunctionArmFastestLineMinRadius& record : arm->FastestLines) count += sPLine::IsALine(&record.Path);
    return count;
  }
  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
  roundabout_steps::OwnedStandard standard_;
  double m_ = 1;
};

TEST_F(RecalculateJunctionTest, AFourArmRoundaboutIsCalculatedInOneCall) {
  Junction* junction = Make({90, 0, 270, 180});
  StoreUiDoubles();
  ASSERT_EQ(RecalculateJunction(junction, 0), 1);
  ASSERT_EQ(GetArmCount(junction), 4);
  // The table runs round from the base arm; the arms are named by compass.
  const char16_t* expected[] = {u"East", u"North", u"West", u"South"};
  int32_t base = -1;
  for (int32_t i = 0; i < 4; ++i)
    if (junction->ArmTable[i].Arm->ArmIndex == junction->BaseArmIndex) base = i;
  ASSERT_GE(base, 0);
  std::vector<std::u16string> names;
  for (int32_t i = 0; i < 4; ++i) {
    const JunctionArm* arm = junction->ArmTable[i].Arm;
    char16_t name[kArmNameCapacity + 1] = {};
    GetJunctionArmName(const_cast<JunctionArm*>(arm), name, kArmNameCapacity + 1);
    names.emplace_back(name);
    EXPECT_TRUE(sPLine::IsALine(&arm->Entry.CalculatedLines.YieldLine)) << i;
    EXPECT_TRUE(sPLine::IsEmpty(&arm->Exit.CalculatedLines.YieldLine)) << i;
    EXPECT_GT(arm->HUDValues.E, 0) << i;
    EXPECT_TRUE(sPLine::IsALine(&arm->Entry.CalculatedLines.OuterCurbLine) ||
                sPLine::IsALine(&arm->Exit.CalculatedLines.OuterCurbLine))
        << i;
  }
  // The base arm comes first; the others follow anticlockwise.
  EXPECT_EQ(base, 0);
  int32_t first = -1;
  for (int32_t w = 0; w < 4; ++w)
    if (names[0].find(expected[w]) != std::u16string::npos) first = w;
  ASSERT_GE(first, 0) << "the base arm has no compass name";
  for (int32_t k = 1; k < 4; ++k)
    EXPECT_NE(names[static_cast<size_t>(k)].find(expected[(first + k) % 4]), std::u16string::npos) << k;
  EXPECT_EQ(junction->RecalculationState & (kStateArmGeometry | kStateFastestPaths),
            kStateArmGeometry | kStateFastestPaths);
  EXPECT_GT(Paths(junction), 0);
  EXPECT_EQ(junction->Flags & kJunctionCalculating, 0);
  // The report was refreshed; the derived products followed in order.
  EXPECT_EQ(UiCalls(), std::vector<std::string>{"report"});
  const std::vector<std::string> calls = JunctionCallRecord();
  auto at = [&](const char* name) {
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i] == name) return static_cast<int32_t>(i);
    return -1;
  };
  EXPECT_GE(at("BuildSurfaceConstructionLines"), 0);
  EXPECT_LT(at("BuildSurfaceConstructionLines"), at("CalculateVisibility"));
  EXPECT_LT(at("CalculateVisibility"), at("CalculateSignage"));
  // The markings, built between the two, are checked by the marking tests.
  EXPECT_LT(at("CalculateSignage"), at("CreateJunctionExceptionList"));
  EXPECT_EQ(CountJunctionCalls("UpdateJunctionHud(arm)"), 4);
  // The quantities are those of this roundabout.
  EXPECT_NEAR(GetJunctionQuantityValue(junction, kQuantityIslandArea, kQuantityValue),
              std::numbers::pi * 15 * 15 * m_ * m_, 1e-6 * m_ * m_);
  EXPECT_EQ(junction->HostData.ObjectChanged, 1);
  EXPECT_EQ(drawing_->Settings()->SettingsModified, 1);
}

TEST_F(RecalculateJunctionTest, ASecondRunSkipsTheArmGeometryAndTheSurfaceLinesItMarkedCurrent) {
  Junction* junction = Make({0, 120, 240});
  ASSERT_EQ(RecalculateJunction(junction, 0), 1);
  // A mark on a calculated line shows whether the line was built again.
  sPLine& yield = junction->ArmTable[0].Arm->Entry.CalculatedLines.YieldLine;
  const int32_t vertices = sPLine::Vertexes(&yield);
  sPLine::Add(&yield, 1.0, 1.0);
  ClearJunctionCallRecord();
  ASSERT_EQ(RecalculateJunction(junction, 0), 1);
  EXPECT_EQ(sPLine::Vertexes(&yield), vertices + 1);
  // The first run's surface lines marked themselves current.
  EXPECT_EQ(CountJunctionCalls("BuildSurfaceConstructionLines"), 0);
  EXPECT_EQ(CountJunctionCalls("CalculateVisibility"), 0);  // no arm geometry run: no sight lines due
  EXPECT_EQ(CountJunctionCalls("CalculateSignage"), 1);
  // Surface lines up to date: that step is skipped too.
  junction->RecalculationState |= kStateSurfaceLines;
  ClearJunctionCallRecord();
  ASSERT_EQ(RecalculateJunction(junction, 0), 1);
  EXPECT_EQ(CountJunctionCalls("BuildSurfaceConstructionLines"), 0);
  // An edit clears the state: everything is built again, the mark goes.
  junction->RecalculationState = 0;
  ASSERT_EQ(RecalculateJunction(junction, 0), 1);
  ASSERT_TRUE(sPLine::IsALine(&yield));
  EXPECT_FALSE(yield.LastVertex->x == 1.0 && yield.LastVertex->y == 1.0);
}

TEST_F(RecalculateJunctionTest, ADisabledCalculationTouchesNoLineButTheProductsFollow) {
  Junction* junction = Make({0, 120, 240});
  junction->Flags |= kJunctionCalculationDisabled | kJunctionSightLinesDue;
  StoreUiDoubles();
  ASSERT_EQ(RecalculateJunction(junction, 0), 1);
  for (void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
    const auto* arm = static_cast<const JunctionArm*>(item);
    EXPECT_TRUE(sPLine::IsEmpty(&arm->Entry.CalculatedLines.YieldLine));
    EXPECT_TRUE(sPLine::IsEmpty(&arm->Entry.CalculatedLines.InnerDefinitionLine));
  }
  EXPECT_EQ(junction->RecalculationState, 0);
  for (const char* name : {"CalculateVisibility", "CalculateSignage", "CreateJunctionExceptionList"})
    EXPECT_EQ(CountJunctionCalls(name), 1) << name;
  EXPECT_EQ(CountJunctionCalls("BuildSurfaceConstructionLines"), 0);
  EXPECT_EQ(junction->Flags & kJunctionSightLinesDue, 0);
}

TEST_F(RecalculateJunctionTest, ARoundaboutWhoseArmsAreAllLeftOutStillGetsItsQuantities) {
  Junction* junction = Make({0, 120, 240});
  for (void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next)
    static_cast<JunctionArm*>(item)->Flags |= 0x1;
  ASSERT_EQ(RecalculateJunction(junction, 0), 1);
  EXPECT_EQ(GetArmCount(junction), 0);
  EXPECT_EQ(junction->RecalculationState & kStateArmGeometry, 0);
  for (void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
    const auto* arm = static_cast<const JunctionArm*>(item);
    EXPECT_EQ(arm->ArmIndex, 0);
    EXPECT_TRUE(sPLine::IsEmpty(&arm->Entry.CalculatedLines.InnerDefinitionLine));
  }
  EXPECT_EQ(CountJunctionCalls("BuildSurfaceConstructionLines"), 1);
  const double R = JunctionRoundabout::OutsideETWRadius(junction) + junction->CurbOffset;
  EXPECT_NEAR(GetJunctionQuantityValue(junction, kQuantityTotalArea, kQuantityValue), std::numbers::pi * R * R,
              1e-6 * m_ * m_);
}

TEST_F(RecalculateJunctionTest, SkipFlagsThatNeedAnotherChangeNothingAlone) {
  struct Outcome {
    int32_t result, paths, surface, quantities;
    double e;
  };
  auto run = [&](int32_t flags) {
    Junction* junction = Make({0, 120});
    ClearJunctionCallRecord();
    Outcome o{};
    o.result = RecalculateJunction(junction, flags);
    o.paths = Paths(junction);
    o.surface = CountJunctionCalls("BuildSurfaceConstructionLines");
    o.e = junction->ArmTable[0].Arm->HUDValues.E;
    o.quantities = GetJunctionQuantityValue(junction, kQuantityIslandArea, kQuantityValue) > 0;
    return o;
  };
  const Outcome plain = run(0);
  ASSERT_GT(plain.paths, 0);
  for (int32_t flags : {kSkipCapacityValues, kSkipFastestPaths, kSkipSurfaceLines}) {
    const Outcome o = run(flags);
    EXPECT_EQ(o.result, plain.result) << flags;
    EXPECT_EQ(o.paths, plain.paths) << flags;
    EXPECT_EQ(o.surface, plain.surface) << flags;
    EXPECT_EQ(o.e, plain.e) << flags;
  }
  // With their partners they count.
  EXPECT_EQ(run(kSkipSurfaceLines | kSkipQuantities).surface, 0);
  EXPECT_EQ(run(kSkipHudAndR1 | kSkipFastestPaths).paths, 0);
}

TEST_F(RecalculateJunctionTest, SkippingFastestPathsEmptiesThemAndClearsTheirState) {
  Junction* junction = Make({0, 120, 240});
  ASSERT_EQ(RecalculateJunction(junction, 0), 1);
  ASSERT_GT(Paths(junction), 0);
  junction->RecalculationState = 0;
  ASSERT_EQ(RecalculateJunction(junction, kSkipHudAndR1 | kSkipFastestPaths), 1);
  EXPECT_EQ(Paths(junction), 0);
  EXPECT_EQ(junction->RecalculationState & kStateFastestPaths, 0);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(junction->ArmTable[i].Arm->HUDValues.FastestLineSpeed, 0);
}

// A stripe set settles on the standard's entry its Type names (the standard
// has five of each kind, 0 to 4), any other Type on the first: rumble entry
// k gives an inner spacing of k + 1 m, speed-stripe entry k one of k + 6 m.
TEST_F(RecalculateJunctionTest, StripesSettleOnTheStandardsEntryOfTheirTypeElseTheFirst) {
  const struct {
    int32_t type;
    double rumble, speed;  // the inner spacing settled on, m
  } cases[] = {{0, 1, 6}, {2, 3, 8}, {4, 5, 10}, {5, 1, 6}, {-1, 1, 6}};
  for (const auto& c : cases) {
    Junction* junction = Make({0, 120, 240});
    for (int32_t k = 0; k < kArmCrossingEntries; ++k) {
      standard_->RumbleStrips[k].InnerSpacing = {kValueDefaultSet, 0, 0, (k + 1) * 1000000};
      standard_->SpeedStripes[k].InnerSpacing = {kValueDefaultSet, 0, 0, (k + 6) * 1000000};
    }
    JunctionArm* arm = junction->ArmTable[0].Arm;
    arm->Flags |= 0x40 | 0x80;  // rumble strips and speed stripes
    for (JunctionArmStripeSet* set : {&arm->RumbleStrip, &arm->SpeedStriping}) {
      set->Type = c.type;
      set->InnerSpacing = 0;
    }
    ASSERT_EQ(RecalculateJunction(junction, 0), 1) << c.type;
    EXPECT_NEAR(arm->RumbleStrip.InnerSpacing, c.rumble * m_, 1e-9 * m_) << c.type;
    EXPECT_NEAR(arm->SpeedStriping.InnerSpacing, c.speed * m_, 1e-9 * m_) << c.type;
  }
}

TEST_F(RecalculateJunctionTest, AnEntryThatCannotMeetTheBodyEndsTheCalculation) {
  Junction* junction = Make({0, 120, 240});
  testing_support::ArmAt(junction, 1)->RoadCentreGapWidth = 200 * m_;
  StoreUiDoubles();
  EXPECT_EQ(RecalculateJunction(junction, 0), -104);
  EXPECT_TRUE(UiCalls().empty());  // no report refresh after a failure
  EXPECT_EQ(junction->Flags & kJunctionCalculating, 0);
  EXPECT_EQ(junction->RecalculationState & kStateArmGeometry, 0);
  // The products still follow.
  EXPECT_EQ(CountJunctionCalls("CreateJunctionExceptionList"), 1);
}

// The diagnostic position test looks for the vehicle position between the
// first arm's entry PointH1 and PointG1 and keeps its construction in one
// diagnostic slot; without its switch no slot is used.
TEST_F(RecalculateJunctionTest, ThePositionTestKeepsItsConstructionInADiagnosticSlot) {
  for (const int32_t switches : {0, 0x400}) {
    Junction* junction = Make({0, 120, 240});
    junction->DiagnosticSwitches = switches;
    ASSERT_EQ(RecalculateJunction(junction, 0), 1) << switches;
    EXPECT_EQ(junction->DiagnosticLineCount, switches ? 1 : 0) << switches;
    EXPECT_EQ(sPLine::IsALine(&junction->DiagnosticLines[0]), switches != 0) << switches;
  }
}

TEST_F(RecalculateJunctionTest, AnIntersectionGetsNoGeometryButMarksItsDrawing) {
  junction_ = JunctionBuilder(drawing_->Settings(), kJunctionKindIntersection).Arms({0, 90}).Build();
  junction_->HostData.DrawingSettings = drawing_->Settings();
  drawing_->Settings()->SettingsModified = 0;
  EXPECT_EQ(RecalculateJunction(junction_.get(), 0), -1);
  EXPECT_EQ(drawing_->Settings()->SettingsModified, 1);
  EXPECT_EQ(junction_->HostData.ObjectChanged, 1);
  EXPECT_EQ(CountJunctionCalls("CalculateSignage"), 1);
  EXPECT_EQ(CountJunctionCalls("BuildSurfaceConstructionLines"), 0);
  EXPECT_EQ(RecalculateJunction(nullptr, 0), -1);
}

TEST_F(RecalculateJunctionTest, TheCapacityLinkGetsTheRoundabout) {
  const struct {
    const char* name;
    int32_t arcadyFlags;
    int32_t linkState;
    std::vector<std::string> calls;
  } cases[] = {
      {"link on: construct, then geometry", kArcadyLinkEnabled | kArcadySendAsked, 0,
       {"report", "construct 0 0", "geometry 0 0 1"}},
      {"the link holds the construct: geometry only", kArcadyLinkEnabled, kArcadyConstructSent,
       {"report", "geometry 0 0 1"}},
      {"this run suppressed: nothing sent", kArcadyLinkEnabled | kArcadySuppressSend, 0, {"report"}},
      {"link off: nothing sent", 0, 0, {"report"}},
  };
  for (const auto& c : cases) {
    // The send follows any calculation, a disabled one too.
    Junction* junction = Make({0, 120, 240});
    junction->Flags |= kJunctionCalculationDisabled;
    junction->HostData.OwningEntityId.Present = 1;  // it lives in a drawing
    JunctionRoundabout* r = AsRoundabout(junction);
    r->ArcadyFlags = c.arcadyFlags | kArcadyRecalculated;
    r->ArcadyLinkState = c.linkState;
    StoreUiDoubles();
    UiCalls().clear();
    ASSERT_EQ(RecalculateJunction(junction, 0), 1) << c.name;
    EXPECT_EQ(UiCalls(), c.calls) << c.name;
    const bool sent = c.calls.size() > 1;
    EXPECT_EQ((r->ArcadyFlags & kArcadyGeometrySent) != 0, sent) << c.name;
    EXPECT_EQ(r->ArcadyFlags & (kArcadySendAsked | kArcadyRecalculated | kArcadySuppressSend), 0) << c.name;
  }
  // Without the user-interface module the calculation is the same.
  Junction* junction = Make({0, 120, 240});
  junction->HostData.OwningEntityId.Present = 1;
  AsRoundabout(junction)->ArcadyFlags = kArcadyLinkEnabled;
  ClearSlot<slot::UpdateRoundaboutReportDialog>(Settings);
  ClearSlot<slot::SendJunctionConstruct>(Settings);
  ClearSlot<slot::SendJunctionGeometry>(Settings);
  EXPECT_EQ(RecalculateJunction(junction, 0), 1);
}

TEST_F(RecalculateJunctionTest, ReplacingTheStandardWithResetRecalculates) {
  Junction* junction = Make({0, 120, 240});
  ASSERT_NE(drawing_->Settings()->JunctionStandardPool, nullptr);
  JunctionStandard* standard =
      NewJunctionStandard(drawing_->Settings()->JunctionStandardPool, kStructIdJunctionStandardRoundabout, nullptr,
                          nullptr, nullptr);
  ASSERT_NE(standard, nullptr);
  // Lines left empty under a state that says they are up to date: only a
  // reset brings them back.
  sPLine& yield = testing_support::ArmAt(junction, 0)->Entry.CalculatedLines.YieldLine;
  sPLine::Drop(&yield);
  junction->RecalculationState = kStateArmGeometry | kStateFastestPaths | kStateSurfaceLines;
  ASSERT_EQ(ReplaceJunctionStandard(junction, standard, 0), 1);
  EXPECT_TRUE(sPLine::IsEmpty(&yield));
  ASSERT_EQ(ReplaceJunctionStandard(junction, standard, 1), 1);
  EXPECT_EQ(junction->Standard, standard);
  EXPECT_TRUE(sPLine::IsALine(&testing_support::ArmAt(junction, 0)->Entry.CalculatedLines.YieldLine));
  EXPECT_NE(junction->RecalculationState & kStateArmGeometry, 0);
}

// Dragging a slip-lane grip changes nothing the fastest paths or the
// stripes are built from: while the junction is dragged they are kept (a
// mark put on them survives the move), and they are what a full
// calculation builds again; the slip lane itself follows the move. Moved
// without a drag, everything is built again.
TEST_F(RecalculateJunctionTest, ADraggedSlipLaneGripKeepsWhatSlipLaneValuesCannotReach) {
  JunctionArm* owner = MakeWithSampleSlipLane();
  Junction* j = junction_.get();
  for (void* item = j->Arms.Head; item; item = HeaderOf(item)->Next) {
    auto* arm = static_cast<JunctionArm*>(item);
    arm->Flags |= 0x40;  // rumble strips
    arm->RumbleStrip.OuterOffset = 30 * m_;
  }
  ASSERT_EQ(RecalculateJunction(j, 0), 1);
  ASSERT_GT(Paths(j), 0);
  // Every fastest path and stripe, and the slip lane's outer line.
  using Points = std::vector<sPoint>;
  const auto kept = [&] {
    Points out;
    for (int32_t i = 0; i < kJunctionMaxArms; ++i)
      if (const JunctionArm* arm = j->ArmTable[i].Arm) {
        for (const JunctionArmFastestLineMinRadius& record : arm->FastestLines)
          for (const sPLineVertex* v = record.Path.FirstVertex; v; v = v->Next) out.push_back(v->Point);
        for (const sPLine& stripe : arm->RumbleStrip.Stripes)
          for (const sPLineVertex* v = stripe.FirstVertex; v; v = v->Next) out.push_back(v->Point);
        out.push_back(sPoint{arm->HUDValues.FastestLineSpeed, arm->HUDValues.FastestLineRadius, 0});
      }
    return out;
  };
  const auto slipLane = [&] {
    Points out;
    for (const sPLineVertex* v = owner->Entry.CalculatedLines.SlipLaneOuterDefinitionLine.FirstVertex; v; v = v->Next)
      out.push_back(v->Point);
    return out;
  };
  const auto same = [&](const Points& a, const Points& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::fabs(a[i].x - b[i].x) > 1e-9 * m_ || std::fabs(a[i].y - b[i].y) > 1e-9 * m_ ||
          std::fabs(a[i].z - b[i].z) > 1e-9 * m_)
        return false;
    return true;
  };
  const auto firstFastest = [&] {
    sPLineVertex* first = nullptr;
    for (JunctionArmFastestLineMinRadius& record : owner->FastestLines)
      if (!first) first = record.Path.FirstVertex;
    return first;
  };
  sPLineVertex* fastest = firstFastest();
  sPLineVertex* stripe = owner->RumbleStrip.Stripes[0].FirstVertex;
  ASSERT_TRUE(fastest && stripe);
  const double fastestZ = fastest->z, stripeZ = stripe->z;

  DwgEntityGrip grip{};
  ASSERT_TRUE(TaperLengthGrip(owner, &grip));
  const sPoint merge = owner->Entry.CalculatedLines.SLPointMerge;
  const sPoint to{(merge.x + grip.Point.x) / 2, (merge.y + grip.Point.y) / 2, 0};

  const Points before = slipLane();
  j->HostData.IsDragging = 1;
  fastest->z += m_;
  stripe->z += m_;
  ASSERT_EQ(ProcessJunctionGripEvent(j, &grip, &to), 1);
  EXPECT_FALSE(same(slipLane(), before));
  // Looked up again: a line built anew is other vertices.
  fastest = firstFastest();
  stripe = owner->RumbleStrip.Stripes[0].FirstVertex;
  ASSERT_TRUE(fastest && stripe);
  EXPECT_EQ(fastest->z, fastestZ + m_);
  EXPECT_EQ(stripe->z, stripeZ + m_);
  fastest->z = fastestZ;
  stripe->z = stripeZ;
  const Points dragged = kept(), draggedSlipLane = slipLane();

  j->HostData.IsDragging = 0;
  j->RecalculationState = 0;
  ASSERT_EQ(RecalculateJunction(j, 0), 1);
  EXPECT_TRUE(same(kept(), dragged));
  EXPECT_TRUE(same(slipLane(), draggedSlipLane));

  // A move that is not a drag builds them again.
  ASSERT_TRUE(firstFastest());
  firstFastest()->z += m_;
  ASSERT_EQ(ProcessJunctionGripEvent(j, &grip, &grip.Point), 1);
  EXPECT_TRUE(same(kept(), dragged));
}

// From the second move event of a slip-lane grip drag on, the arm lines
// before the per-arm steps (definition lines, crossovers, yield and lane
// lines) are kept, and the junction each event leaves is, to the byte as
// filed, the one the same event leaves when it builds them again. The first
// event builds them: the calculation before the drag laid the yield lines
// on the surface line, which a drag does not.
TEST_F(RecalculateJunctionTest, ADraggedSlipLaneGripKeepsTheArmLinesItWouldBuildAgain) {
  JunctionArm* owner = MakeWithSampleSlipLane();
  Junction* j = junction_.get();
  // Without the capacity values, whose lines would also stop the keeping.
  ASSERT_EQ(RecalculateJunction(j, kSkipHudAndR1 | kSkipCapacityValues), 1);
  DwgEntityGrip grip{};
  ASSERT_TRUE(TaperLengthGrip(owner, &grip));
  const sPoint merge = owner->Entry.CalculatedLines.SLPointMerge;
  // As filed, less the count of runs.
  const auto filed = [j] {
    j->HostData.UpdateCounter = 0;
    stream_test::BufferWriter w;
    WriteJunctionDetailsToStream(&w.writer, u"Junction", j);
    EXPECT_EQ(w.writer.Status, 1);
    return w.Finish();
  };
  const auto move = [&](double t) {
    const sPoint to{merge.x + t * (grip.Point.x - merge.x), merge.y + t * (grip.Point.y - merge.y), 0};
    return ProcessJunctionGripEvent(j, &grip, &to);
  };
  // A yield line, and the kerb of an entry no slip lane reaches.
  const JunctionArmCalculatedLines& plain = testing_support::ArmAt(j, 1)->Entry.CalculatedLines;
  const sPLine* marked[] = {&plain.YieldLine, &plain.OuterCurbLine};
  const auto mark = [&](double dz) {
    for (const sPLine* line : marked)
      if (line->FirstVertex) line->FirstVertex->z += dz;
  };
  const auto marks = [&] {
    std::vector<double> z;
    for (const sPLine* line : marked) z.push_back(line->FirstVertex ? line->FirstVertex->z : -1);
    return z;
  };
  j->HostData.IsDragging = 1;
  const std::vector<double> unmarked = marks();
  ASSERT_EQ(std::count(unmarked.begin(), unmarked.end(), -1.0), 0);
  mark(m_);
  ASSERT_EQ(move(0.5), 1);
  EXPECT_EQ(marks(), unmarked);
  for (double t : {0.4, 0.6, 0.45}) {
    // A mark on a kept line survives the moves (looked up again: a line
    // built anew is other vertices).
    const std::vector<double> built = marks();
    mark(m_);
    std::vector<double> expected = built;
    for (double& z : expected) z += m_;
    for (int32_t k = 0; k < 2; ++k) {
      ASSERT_EQ(move(t), 1);
      EXPECT_EQ(marks(), expected) << "moved to " << t << ", event " << k;
    }
    mark(-m_);
    const std::vector<uint8_t> kept = filed();
    j->RecalculationState &= ~kStateArmLinesAsBuilt;
    ASSERT_EQ(move(t), 1);
    EXPECT_EQ(marks(), built);
    EXPECT_TRUE(filed() == kept) << "moved to " << t;
  }
}

}  // namespace
