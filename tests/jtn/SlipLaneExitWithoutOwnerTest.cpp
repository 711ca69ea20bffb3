// A slip lane's outer line and kerb are levelled in two halves: the entry
// half from the owning arm's settings, the exit half from those of the exit
// arm's preceding entry arm. An exit arm that has none (it stands outside
// the arm table and no arm of the table takes entering traffic) gets no exit
// levels: the half fails without a transition finding of its own, and the
// whole line is reported as failed (nearside 281, kerb 284) beside the slip
// lane's start, two lane widths out from the centre. The lines built before
// stay as they are.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DrawingSettings.h"
#include "EngineFixture.h"
#include "JunctionAccessors.h"
#include "JunctionBuilder.h"
#include "PathBuilder.h"
#include "RoundaboutSteps.h"
#include "TestSupport.h"
#include "dwg/DWG_PolylineEditing.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "jtn/JTN_Validate.h"
#include "lib_dwg.h"
#include "lib_geom.h"

namespace {

using testing_support::ArmAt;
using testing_support::EngineTest;
using testing_support::JunctionBuilder;
using testing_support::OwnedJunction;
using testing_support::PathDrawing;

constexpr int32_t kSurfaceOnly = kSkipSightLines | kSkipSignage | kSkipMarkings | kSkipDesignCheck;

class SlipLaneExitWithoutOwnerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    drawing_ = std::make_unique<PathDrawing>();
    DrawingSettings* settings = drawing_->Settings();
    settings->UnitsPerDrawingUnit = 1e-6;
    settings->DrivingConvention = 1;
    JunctionBuilder builder(settings);
    builder.Calculable().Arms({0, 120, 240}).SlipLane(0, 0);
    junction_ = builder.Build();
    ASSERT_TRUE(junction_);
    j_ = junction_.get();
    const double m = CorvaldCadEntity::_1m(j_);
    JunctionRoundabout* r = AsRoundabout(j_);
    r->CirculatoryLaneWidths[0] = r->CirculatoryLaneWidths[1] = 4 * m;
    j_->FastestPathSettings.InnerRadius = 40 * m;
    j_->FastestPathSettings.OuterRadius = 50 * m;
    j_->HostData.DrivingConvention = 1;
    j_->HostData.DrawingSettings = settings;
    j_->Surface.Fraction[0] = 0.5;
    j_->Surface.Fraction[1] = 0.25;
    j_->Surface.LevelFlags |= kSurfaceLevelsOn;
    j_->Surface.ElevationAtCenter = 12 * m;
    for (void* item = j_->Arms.Head; item; item = HeaderOf(item)->Next) {
      auto* arm = static_cast<JunctionArm*>(item);
      arm->ElevationAtStart = 10 * m;
      arm->ElevationFlags |= kArmKeepGivenGrade;
      arm->CrownFractions[0] = arm->CrownFractions[1] = 0.5;
      arm->CrownOffsets[0] = arm->CrownOffsets[1] = 5 * m;
      arm->CrownToEntrySideCrossSlope = 0.025;
      arm->CrownToExitSideCrossSlope = 0.02;
    }
    JunctionArmSlipLane& s = ArmAt(j_, 0)->SlipLane;
    testing_support::SetSampleSlipLane(s, m);
    s.Curve.MaxIslandWidth = 3 * m;
    s.Elevations.EntryTranstionDistance = s.Elevations.ExitTranstionDistance = 5 * m;
    s.Elevations.EntryCurveTranstionDistance = s.Elevations.ExitCurveTranstionDistance = 5 * m;
    standard_ = roundabout_steps::AttachBlankStandard(j_);
    ASSERT_EQ(RecalculateJunction(j_, kSurfaceOnly), 1);
    A_ = ArmAt(j_, 0);
    B_ = JunctionArm::GetNextExitArm(A_, j_);
    ASSERT_TRUE(B_);
    ASSERT_NE(B_, A_);
  }
  void TearDown() override {
    if (j_) RestoreTable();
    junction_.reset();
    standard_.reset();
    drawing_.reset();
    EngineTest::TearDown();
  }

  // The arm table without the exit arm, every arm left in it taking no
  // entering traffic: the exit arm has no preceding entry arm.
  void TakeAwayTheOwner() {
    std::memcpy(savedTable_, j_->ArmTable, sizeof savedTable_);
    for (auto& f : savedFlags_) f = 0;
    int32_t kept = 0;
    JunctionArmTableEntry table[kJunctionMaxArms + 1] = {};
    for (int32_t i = 0; i < kJunctionMaxArms; ++i) {
      JunctionArm* arm = j_->ArmTable[i].Arm;
      if (!arm || arm == B_) continue;
      savedFlags_[kept] = arm->Flags;
      arm->Flags |= kArmNoEntry;
      table[kept++] = j_->ArmTable[i];
    }
    std::memcpy(j_->ArmTable, table, sizeof table);
    tableChanged_ = true;
  }
  void RestoreTable() {
    if (!tableChanged_) return;
    for (int32_t i = 0; i < kJunctionMaxArms; ++i)
      if (JunctionArm* arm = j_->ArmTable[i].Arm) arm->Flags = savedFlags_[i];
    std::memcpy(j_->ArmTable, savedTable_, sizeof savedTable_);
    tableChanged_ = false;
  }

  std::vector<const WarningSymbol*> Pending() const {
    std::vector<const WarningSymbol*> out;
    for (const void* item = AsRoundabout(j_)->UnfiledWarnings.Head; item; item = HeaderOf(item)->Next)
      out.push_back(static_cast<const WarningSymbol*>(item));
    return out;
  }

  std::unique_ptr<PathDrawing> drawing_;
  OwnedJunction junction_;
  roundabout_steps::OwnedStandard standard_;
  Junction* j_ = nullptr;
  JunctionArm* A_ = nullptr;
  JunctionArm* B_ = nullptr;
  JunctionArmTableEntry savedTable_[kJunctionMaxArms + 1] = {};
  int32_t savedFlags_[kJunctionMaxArms + 1] = {};
  bool tableChanged_ = false;
};

TEST_F(SlipLaneExitWithoutOwnerTest, TheOuterLinesFailWithTheirOwnFindingAndNoExitTransitionFinding) {
  JunctionArmSurfaceConstruction& s = A_->SurfaceConstruction;
  ASSERT_TRUE(sPLine::IsALine(&s.ConstructionElevatedSlipLaneInnerLine));
  ASSERT_TRUE(sPLine::IsALine(&s.ConstructionElevatedSlipLaneOuterLine));
  ASSERT_TRUE(sPLine::IsALine(&s.ConstructionElevatedOuterKerb));
  const int32_t innerVertices = sPLine::Vertexes(&s.ConstructionElevatedSlipLaneInnerLine);
  TakeAwayTheOwner();
  ASSERT_EQ(JunctionArm::GetPrecedingEntryArm(B_, j_), nullptr);

  // One 4 m lane: w = 4 m, the findings stand 8 m out from the slip lane's
  // start along the line from the junction's centre.
  const double m = CorvaldCadEntity::_1m(j_);
  const sPoint& ac = A_->Entry.CalculatedLines.SLPointAC;
  const sPoint& O = j_->Location;
  const double r = std::hypot(ac.x - O.x, ac.y - O.y);
  ASSERT_GT(r, 1 * m);
  const sPoint expected{ac.x + (ac.x - O.x) / r * 8 * m, ac.y + (ac.y - O.y) / r * 8 * m, 0.0};

  struct Case {
    const char* Name;
    bool Kerb;
    int16_t Finding;
  };
  for (const Case& c : {Case{"outer line", false, kTestSlipLaneNearsideLevels},
                        Case{"outer kerb", true, kTestSlipLaneOuterKerbLevels}}) {
    SCOPED_TRACE(c.Name);
    DropWarningSymbolList(&AsRoundabout(j_)->UnfiledWarnings);
    sPLine* out = c.Kerb ? &s.ConstructionElevatedOuterKerb : &s.ConstructionElevatedSlipLaneOuterLine;
    const bool built =
        c.Kerb ? BuildSlipLaneOuterKerbLevels(j_, A_, B_, &s.ConstructionElevatedAlignment,
                                              &s.ConstructionElevatedSlipLaneInnerLine, out)
               : BuildSlipLaneOuterLineLevels(j_, A_, B_, &s.ConstructionElevatedAlignment,
                                              &s.ConstructionElevatedSlipLaneInnerLine, out);
    EXPECT_FALSE(built);
    EXPECT_TRUE(sPLine::IsEmpty(out));
    const std::vector<const WarningSymbol*> w = Pending();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0]->TestID, c.Finding);
    EXPECT_EQ(w[0]->Type, 0);
    EXPECT_EQ(w[0]->CustomID1, A_->ArmIndex);
    EXPECT_EQ(std::u16string(sCharPtr(w[0]->EntityName)), std::u16string(sCharPtr(A_->Name)));
    EXPECT_NEAR(w[0]->Location.x, expected.x, 1e-6 * m);
    EXPECT_NEAR(w[0]->Location.y, expected.y, 1e-6 * m);
    EXPECT_EQ(w[0]->Location.z, 0.0);
    // The inner line, built before, stays.
    EXPECT_EQ(sPLine::Vertexes(&s.ConstructionElevatedSlipLaneInnerLine), innerVertices);
  }
  DropWarningSymbolList(&AsRoundabout(j_)->UnfiledWarnings);
}

// The exit half alone fails and reports nothing even when asked to report:
// there are no transition distances to find wanting. The entry half, owned
// by the arm itself, still succeeds on the same line.
TEST_F(SlipLaneExitWithoutOwnerTest, TheExitHalfFailsSilentlyWhileTheEntryHalfStillLevels) {
  JunctionArmSurfaceConstruction& s = A_->SurfaceConstruction;
  const double mm = CorvaldCadEntity::_1mm(j_);
  TakeAwayTheOwner();
  DropWarningSymbolList(&AsRoundabout(j_)->UnfiledWarnings);

  sPLine K;
  sPLineVertex* J = nullptr;
  ASSERT_TRUE(JoinsPLinesAtEnds(&A_->Entry.CalculatedLines.SlipLaneOuterDefinitionLine,
                                &B_->Exit.CalculatedLines.SlipLaneOuterDefinitionLine, 10 * mm, &K, &J));
  ASSERT_TRUE(J);
  ASSERT_TRUE(AssignVertexChainages(&K));
  EXPECT_TRUE(SetSlipLaneEntryKerbLevels(j_, A_, &s.ConstructionElevatedSlipLaneInnerLine,
                                         &s.ConstructionElevatedAlignment, true, J, &K));
  EXPECT_FALSE(SetSlipLaneExitKerbLevels(j_, B_, &s.ConstructionElevatedSlipLaneInnerLine,
                                         &s.ConstructionElevatedAlignment, true, J, &K));
  EXPECT_TRUE(Pending().empty());

  // The grips find no transition vertex on the exit side: no distance to
  // measure.
  sPLineVertex* made = nullptr;
  for (const bool forwards : {false, true}) {
    SCOPED_TRACE(forwards ? "forwards" : "backwards");
    made = J;
    EXPECT_FALSE(InsertSlipLaneTransitionVertex(j_, B_, false, &K, J, &made, forwards));
    EXPECT_EQ(made, nullptr);
    made = J;
    EXPECT_FALSE(InsertSlipLaneCurveTransitionVertex(j_, B_, false, &K, J, &made, forwards));
    EXPECT_EQ(made, nullptr);
  }
  sPLine::Drop(&K);
}

}  // namespace
