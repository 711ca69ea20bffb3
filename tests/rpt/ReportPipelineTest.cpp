// The report pipeline: which passes a path's reports make and what each
// hands to the placement.
#include <algorithm>
#include <map>
#include <ostream>
#include <string>

#include "ReportPipelineSupport.h"
#include "db/DB_Components.h"
#include "db/DB_Library.h"
#include "db/DB_Records.h"
#include "Status.h"
#include "VehicleSelection.h"
#include "drv/DRV_PathExtents.h"
#include "rpt/RPT_DrawContext.h"
#include "rpt/RPT_PathItems.h"

namespace {

using namespace pipeline_testing;
using Passes = std::vector<std::string>;

TEST_F(PipelineTest, TheDefaultReportReachesThePlacementPassByPass) {
  EXPECT_EQ(ProcessReports(&context_), 1);
  EXPECT_EQ(SubReportPasses(),
            (Passes{"506/-2 envelope", "506/-2 discrete", "506/-2 discrete", "508 envelope", "510 discrete"}));
  EXPECT_EQ(context_.TempRecords.Head, nullptr);
}

TEST_F(PipelineTest, OutputMaskBitsChooseThePasses) {
  SubReport_Header* body = Find(kSubReportOutlineWithLoci, -2);
  ASSERT_NE(body, nullptr);
  // With the body as the sole sub-report switched on, differences between the cases come from the
  // mask alone.
  EnableOnly({body});
  // The default report draws neither loci nor spaced outlines, so both blocks are switched on
  // here; otherwise their mask bits would have nothing to let through.
  EnvelopesOf(body)->LociAttributes.ReportFlags |= 1;
  body->SpacedOutlineAttributes.ReportFlags |= 1;
  struct Case {
    int32_t Mask;
    Passes Expected;
  };
  // For this sub-report 0x4 lets the envelope through, 0x20 the loci, 0x40 the spaced outlines and
  // 0x8 the discrete ones. The bits 0x1, 0x2 and 0x10 bring out nothing.
  const std::vector<Case> cases = {
      {0x4, {"506/-2 envelope"}},
      {0x20, {"506/-2 loci"}},
      {0x40, {"506/-2 spaced", "506/-2 spaced"}},  // the shapes, then the wheels (spaced flags 0x2)
      {0x8, {"506/-2 discrete", "506/-2 discrete"}},
      {0x3, {}},
      {0x10, {}},
  };
  Settings->ReportOutputMask = 0;
  // Makes the pipeline take its mask from the global settings, which is how the cases below steer
  // it.
  context_.UseGlobalOutputMask = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Mask);
    Builds().clear();
    Settings->ReportOutputMask = c.Mask;
    EXPECT_EQ(ProcessReports(&context_), 1);
    EXPECT_EQ(SubReportPasses(), c.Expected);
  }
}

TEST_F(PipelineTest, ProxiesAndOtherHostsDrawSpacedOutlinesBeforeDiscreteOnes) {
  SubReport_Header* body = Find(kSubReportOutlineWithLoci, -2);
  EnableOnly({body});
  body->SpacedOutlineAttributes.ReportFlags |= 1;
  // Without the 0x2 flag no wheels are built, so each pass leaves a single record and the order is
  // easy to read.
  body->SpacedOutlineFlags = 0;
  body->DiscreteOutlineFlags = 0x100;
  context_.UseGlobalOutputMask = 1;
  // 0x48 is 0x40 for the spaced outlines together with 0x8 for the discrete ones.
  Settings->ReportOutputMask = 0x48;
  const int32_t savedHost = Settings->HostProductCode;
  struct Case {
    int32_t Proxy, Host;
    Passes Expected;
  };
  // Discrete outlines come first only when the proxy flag and the host code are both 0. Either one
  // being set is enough to turn the order round.
  const std::vector<Case> cases = {
      {0, 0, {"506/-2 discrete", "506/-2 spaced"}},
      {1, 0, {"506/-2 spaced", "506/-2 discrete"}},
      {0, 5, {"506/-2 spaced", "506/-2 discrete"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Proxy << " " << c.Host);
    Builds().clear();
    context_.ProxyDraw = c.Proxy;
    Settings->HostProductCode = c.Host;
    EXPECT_EQ(ProcessReports(&context_), 1);
    EXPECT_EQ(SubReportPasses(), c.Expected);
  }
  // The host code belongs to the global settings and not to the path, so the value found at the
  // start is put back.
  Settings->HostProductCode = savedHost;
}

TEST_F(PipelineTest, OutlineSubReportsWithoutShapeGroupsDrawNothing) {
  SubReport_Header* body = Find(kSubReportOutlineWithLoci, -2);
  SubReport_Header* missing = CreateSubReport(Report(), kSubReportOutlineWithoutLoci, -9);  // no such group
  ASSERT_NE(missing, nullptr);
  missing->DiscreteOutlineAttributes.ReportFlags |= 1;
  EnableOnly({body, missing});
  // This marker in the first place means that no outline is wanted. It must survive the draw,
  // unlike an empty table, which the pipeline fills with the vehicle's own bodies.
  OutlinesOf(body)->Plain.OMID[0] = kOutlineIdNone;  // asks for no outline at all
  // Cleared first, so that the check at the end proves the draw itself set it again.
  missing->DiscreteOutlineAttributes.OutlineDirty = 0;
  context_.UseGlobalOutputMask = 1;
  Settings->ReportOutputMask = 0x8;
  EXPECT_EQ(ProcessReports(&context_), 1);
  EXPECT_EQ(SubReportPasses(), Passes{});
  EXPECT_EQ(OutlinesOf(body)->Plain.OMID[0], kOutlineIdNone);
  // Its tables stay empty, unchanged, and its outlines are to be built anew.
  EXPECT_EQ(missing->DiscreteOutlineAttributes.OutlineDirty, 1);
}

int32_t TriangleBuild(PathHeader* path, SubReport_Header*, ShapeOutlineExtents*, int32_t, int32_t, int32_t, int32_t,
                      int32_t, ObjectMapEntry**, const char16_t*, ShapeOutlines** model) {
  if (!*model) *model = NewShapeOutlines(path->VehicleData->CurrentIDCounter, 0);
  PolylineSpec spec;
  // Closing is a property of the line and not a fourth point that repeats the first.
  spec.Closed = 1;
  AddPolylinePoints(*model, 0, spec, {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}});
  return FinishShapeOutlines(*model, nullptr);
}

TEST_F(PipelineTest, AClosedTriangleOfTheOutlineArrivesAsAClosedTriangle) {
  StoreSlot<slot::GetShapeOutLine>(Settings, TriangleBuild);
  SubReport_Header* body = Find(kSubReportOutlineWithLoci, -2);
  EnableOnly({body});
  body->DiscreteOutlineFlags = 0x100;  // once, at the first point
  // Switches off the path's own items, so that the triangle is the one line to reach the sink.
  path_->Graphics.Flags = 0;
  context_.UseGlobalOutputMask = 1;
  Settings->ReportOutputMask = 0x8;
  EXPECT_EQ(ProcessReports(&context_), 1);
  ASSERT_EQ(sink_.Lines().size(), 1u);
  const std::string& line = sink_.Lines()[0];
  EXPECT_EQ(line.rfind("7 poly", 0), 0u) << line;
  // The captured text has one opening bracket per point, so three of them show that no closing
  // point was added on the way.
  EXPECT_EQ(std::count(line.begin(), line.end(), '('), 3) << line;
  EXPECT_NE(line.find("closed=1"), std::string::npos) << line;
}

TEST_F(PipelineTest, AGlobalMaskOfNothingDrawsNothing) {
  Settings->ReportOutputMask = 0;
  context_.UseGlobalOutputMask = 1;
  // A mask of 0 is not an error: the result is still 1, with nothing built and nothing drawn.
  EXPECT_EQ(ProcessReports(&context_), 1);
  EXPECT_TRUE(Builds().empty());
  EXPECT_TRUE(sink_.Lines().empty());
}

TEST_F(PipelineTest, AClearanceSubReportOnlyTakesItsBlock) {
  SubReport_Header* clearance = CreateSubReport(Report(), kSubReportClearance, 0);
  ASSERT_NE(clearance, nullptr);
  EnableOnly({clearance});
  clearance->SpacedOutlineAttributes.ReportFlags |= 1;
  EXPECT_EQ(ProcessReports(&context_), 1);
  EXPECT_EQ(SubReportPasses(), Passes{});
  // The context is left pointing at the sub-report's spaced block although no outline was asked
  // for. This is the one trace the clearance sub-report leaves.
  EXPECT_EQ(context_.Attributes, &clearance->SpacedOutlineAttributes);
}

TEST_F(PipelineTest, SpacedOutlinesAreSpacedAlongThePathOrByTheVehicleLength) {
  SubReport_Header* body = Find(kSubReportOutlineWithLoci, -2);
  EnableOnly({body});
  body->SpacedOutlineAttributes.ReportFlags |= 1;
  body->SpacedOutlineNominalDistance = 10000000;  // 10 m
  const double length = path_->SpineVehicle->OverallLength;
  struct Case {
    int32_t Flags;
    int32_t StepMode;
    double Spacing;
  };
  // The nominal distance of 10000000 micrometres becomes 10.0 in the path's metres, and flag 0x10
  // changes only the step mode. With 0x40 the same number counts thousandths of the vehicle's
  // length, so the spacing is 10000 lengths.
  const std::vector<Case> cases = {
      {0x0, 1, 10.0},
      {0x10, 2, 10.0},
      {0x40, 1, 10000000 * length / 1000},
  };
  context_.UseGlobalOutputMask = 1;
  Settings->ReportOutputMask = 0x40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Flags);
    Builds().clear();
    body->SpacedOutlineFlags = c.Flags;
    EXPECT_EQ(ProcessReports(&context_), 1);
    ASSERT_FALSE(SubReportPasses().empty());
    for (const std::string& pass : SubReportPasses()) EXPECT_EQ(pass, "506/-2 spaced");
    const BuildRecord& spaced = Builds().back();
    EXPECT_EQ(spaced.StepMode, c.StepMode);
    EXPECT_NEAR(spaced.StepSpacing, c.Spacing, 1e-9);
  }
}

TEST_F(PipelineTest, LowerOrderKeysAreDrawnBeneath) {
  SubReport_Header* body = Find(kSubReportOutlineWithLoci, -2);
  SubReport_Header* extra = Find(kSubReportOutlineWithoutLoci, -8);
  ASSERT_NE(extra, nullptr);
  EnableOnly({body, extra});
  extra->DiscreteOutlineAttributes.ReportFlags |= 1;
  context_.UseGlobalOutputMask = 1;
  Settings->ReportOutputMask = 0x8;
  EXPECT_EQ(ProcessReports(&context_), 1);
  std::map<std::string, int32_t> order;
  // Several builds of one owner write to the same entry, so the map ends with the last index seen
  // for it.
  for (const BuildRecord& b : Builds()) order[b.Owner] = b.ZOrder;
  // The body's key is -10900 and that of group -8 is -11200. The higher key gets index 0 and the
  // lower one index 1, so a larger index means further beneath.
  EXPECT_EQ(order["506/-2"], 0);
  EXPECT_EQ(order["507/-8"], 1);
}

TEST_F(PipelineTest, EqualKeysAreOrderedByTheShapeGroupsDrawOrder) {
  SubReport_Header* body = Find(kSubReportOutlineWithLoci, -2);
  EnableOnly({body});
  ASSERT_EQ(ProcessReports(&context_), 1);  // resolves the body's shape groups
  SubReportOutlineSet& groups = OutlinesOf(body)->Plain;
  ASSERT_NE(groups.MapEntry[0], nullptr);
  ASSERT_NE(groups.MapEntry[1], nullptr);
  LibraryFileDetails* library = path_->VehicleData;
  // The two groups of the body get different draw orders, 9 and 4. The sub-report as a whole then
  // counts with the larger, 9.
  MappedRecordAs<ShapeGroup>(library, groups.MapEntry[0], kStructIdShapeGroup)->ZOrder = 9;
  MappedRecordAs<ShapeGroup>(library, groups.MapEntry[1], kStructIdShapeGroup)->ZOrder = 4;
  EXPECT_EQ(GetSubReportDrawOrder(&context_, body), 9);

  // A second body sub-report showing only the group drawn at 4 goes beneath.
  SubReport_Header* lower = CreateSubReport(Report(), kSubReportOutlineWithLoci, -2);
  ASSERT_NE(lower, nullptr);
  // Takes over the second group's id alone, so this sub-report has the same kind and group as the
  // first, and hence an equal key, but a draw order of 4.
  OutlinesOf(lower)->Plain.OMID[0] = groups.OMID[1];
  lower->DiscreteOutlineAttributes.ReportFlags |= 1;
  EnableOnly({body, lower});
  EXPECT_EQ(GetSubReportDrawOrder(&context_, lower), 4);
  context_.UseGlobalOutputMask = 1;
  Settings->ReportOutputMask = 0x8;
  Builds().clear();
  ASSERT_EQ(ProcessReports(&context_), 1);
  // Only requests for shapes are collected, because the wheels of the same sub-report would add
  // further entries with the same index.
  std::vector<int32_t> order;
  for (const BuildRecord& b : Builds())
    if (b.Owner == "506/-2" && b.Request == outline_kind::kShapes) order.push_back(b.ZOrder);
  EXPECT_EQ(order, (std::vector<int32_t>{0, 1}));
  // Only ids the vehicle has are kept, each with its unit.
  EXPECT_EQ(OutlinesOf(lower)->Plain.OMID[1], 0);
  EXPECT_EQ(OutlinesOf(lower)->Plain.MapEntry[0], groups.MapEntry[1]);
}

TEST_F(PipelineTest, BodiesWithoutIdsTakeTheDetailedBodiesAndCompleteThemUnitByUnit) {
  // The path is dropped and made again after the library has gained the tractor's detailed body,
  // so that the new path is built from the complete library.
  Drop(path_);
  library_builder::AddShapeGroup(library_, vehicle_.Tractor.Unit, -13);
  path_ = NewPath(library_, vehicle_.Vehicle);
  ASSERT_NE(path_, nullptr);
  // The context still points at the dropped path and must be given the new one before anything is
  // drawn.
  context_.CoreObject = path_;
  SubReport_Header* body = Find(kSubReportOutlineWithLoci, -2);
  ASSERT_NE(body, nullptr);
  EnableOnly({body});
  SubReportOutlines* outlines = OutlinesOf(body);
  *outlines = SubReportOutlines{};
  ASSERT_EQ(ProcessReports(&context_), 1);
  // Plain: both bodies, the trailer's first; detailed: the tractor's
  // detailed body, then the trailer's body for the unit it lacked.
  ASSERT_EQ(OutlineCount(outlines->Plain), 2);
  ASSERT_EQ(OutlineCount(outlines->Detailed), 2);
  // Unit 1 is the trailer and unit 0 the tractor. The plain table lists the trailer first, while
  // the detailed one starts with the tractor, the unit that has a detailed body.
  EXPECT_EQ(outlines->Plain.UnitIndex[0], 1);
  EXPECT_EQ(outlines->Plain.UnitIndex[1], 0);
  EXPECT_EQ(outlines->Detailed.UnitIndex[0], 0);
  EXPECT_EQ(outlines->Detailed.UnitIndex[1], 1);
  EXPECT_EQ(outlines->Detailed.OMID[1], outlines->Plain.OMID[0]);
  // The entry after the last one is null, which marks the end of the table for code that walks it
  // without a count.
  EXPECT_EQ(outlines->Detailed.MapEntry[2], nullptr);
}

TEST_F(PipelineTest, OrderKeysByKindAndGroup) {
  struct Case {
    int16_t Kind;
    int32_t Group;
    int32_t Key;
  };
  // Among these rows the chassis has the highest key, -600, and the header the lowest, -100505. As
  // lower keys are drawn beneath, the header lies under all the others listed.
  const std::vector<Case> cases = {
      {kSubReportOutlineWithLoci, -2, -10900}, {kSubReportOutlineWithoutLoci, -8, -11200},
      {kSubReportOutlineWithLoci, -30, -14970}, {kSubReportChassis, 0, -600},
      {kSubReportSightLines, 0, -850},         {kSubReportHeader, 0, -100505},
  };
  for (const Case& c : cases) {
    // Everything but the kind and the group is zero, so the expected keys follow from these two
    // fields.
    SubReport_Header sub{};
    sub.Header.StructID = c.Kind;
    sub.ShapeGroupTypeID = c.Group;
    EXPECT_EQ(GetSubReportZOrderKey(&sub), c.Key) << c.Kind << " " << c.Group;
  }
}

TEST_F(PipelineTest, AVerticalClearancePathDrawsOnlyElevationBodies) {
  Drop(path_);
  path_ = NewPath(library_, vehicle_.Vehicle);
  ASSERT_NE(path_, nullptr);
  path_->VerticalClearance = 1;
  context_.CoreObject = path_;
  SubReport_Header* body = Find(kSubReportOutlineWithLoci, -2);
  SubReport_Header* extra = Find(kSubReportOutlineWithoutLoci, -8);
  SubReport_Header* elevation = CreateSubReport(Report(), kSubReportOutlineWithLoci, -4);
  ASSERT_NE(elevation, nullptr);
  EnableOnly({body, extra, elevation});
  // All three have their discrete outlines switched on, so it is the path's vertical clearance
  // that decides which of them is drawn.
  for (SubReport_Header* s : {body, extra, elevation}) s->DiscreteOutlineAttributes.ReportFlags |= 1;
  context_.UseGlobalOutputMask = 1;
  Settings->ReportOutputMask = 0x8;
  EXPECT_EQ(ProcessReports(&context_), 1);
  for (const BuildRecord& b : Builds())
    if (b.Owner != "path") {
      EXPECT_EQ(b.Owner, "506/-4") << b.Request;
    }
  // The loop above would also pass if nothing had been built, so this makes sure that the
  // elevation was.
  EXPECT_FALSE(SubReportPasses().empty());
}

TEST_F(PipelineTest, TheOutlineIsBuiltOnceAndRebuiltWhenItsInputsChange) {
  SubReport_Header* body = Find(kSubReportOutlineWithLoci, -2);
  EnableOnly({body});
  // The fixture asks for a rebuild on every draw. That has to be off here, or the case where
  // nothing changed could not be seen.
  context_.RebuildOutline = 0;
  context_.UseGlobalOutputMask = 1;
  Settings->ReportOutputMask = 0x8;
  // Builds the outline that the cases then reuse or replace.
  ASSERT_EQ(ProcessReports(&context_), 1);
  ASSERT_FALSE(SubReportPasses().empty());
  struct Case {
    const char* Name;
    // Changes one input of the finished outline. The cases run on the same path one after another,
    // and a rebuild takes up the change, so the next case again starts from an outline that is up
    // to date.
    void (*Change)(PathHeader* path, SubReport_Header* sub, DoFuncData* context);
    bool Rebuilt;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](PathHeader*, SubReport_Header*, DoFuncData*) {}, false},
      {"block dirty", [](PathHeader*, SubReport_Header* s, DoFuncData*) { s->DiscreteOutlineAttributes.OutlineDirty = 1; },
       true},
      {"library counter moved", [](PathHeader* p, SubReport_Header*, DoFuncData*) { ++p->VehicleData->CurrentIDCounter; },
       true},
      {"other outline flags", [](PathHeader*, SubReport_Header* s, DoFuncData*) { s->DiscreteOutlineFlags ^= 0x2; },
       true},
      {"rebuild asked", [](PathHeader*, SubReport_Header*, DoFuncData* c) { c->RebuildOutline = 1; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Comes before the change, because the last case switches this very flag on.
    context_.RebuildOutline = 0;
    c.Change(path_, body, &context_);
    Builds().clear();
    ASSERT_EQ(ProcessReports(&context_), 1);
    EXPECT_EQ(!SubReportPasses().empty(), c.Rebuilt);
  }
}

TEST_F(PipelineTest, FastDrawingDrawsTheRememberedSectionAndTheNext) {
  // Adds two sections to the one driven by the fixture, so there is one before the remembered
  // section and one after it.
  ASSERT_EQ(testing_support::DrivePath(path_, {{0.0, 5.0}, {0.0, 5.0}}), 1);
  PathSection* first = FirstSection(path_);
  PathSection* second = NextSection(first);
  PathSection* third = NextSection(second);
  ASSERT_NE(third, nullptr);
  path_->HostData.FastDrawing = 1;
  path_->FastDrawSection = second;
  EXPECT_EQ(ProcessReports(&context_), 1);
  EXPECT_EQ(context_.FirstSection, second);
  // The end section is not drawn itself: it is the one that follows the last section drawn, and
  // null when the path ends there.
  EXPECT_EQ(context_.EndSection, NextSection(third));
  // A section counts one point more than its steps, and 3 are added to the total. Sections of 10
  // and 20 steps would give 11 + 21 + 3 = 35.
  EXPECT_EQ(context_.StepCount, second->TotalSteps + 1 + third->TotalSteps + 1 + 3);
  EXPECT_FALSE(Builds().empty());

  // A remembered section the path no longer holds: nothing, 1.
  SubReport_Header stranger{};
  // Only the address matters. It matches no section of the path, so it must be looked up among
  // them before anything is read through it.
  path_->FastDrawSection = reinterpret_cast<PathSection*>(&stranger);
  Builds().clear();
  EXPECT_EQ(ProcessReports(&context_), 1);
  EXPECT_TRUE(Builds().empty());

  // Outside fast mode the whole path, and the remembered section is forgotten.
  path_->HostData.FastDrawing = 0;
  EXPECT_EQ(ProcessReports(&context_), 1);
  EXPECT_EQ(context_.FirstSection, first);
  EXPECT_EQ(context_.EndSection, nullptr);
  // Leaving fast mode clears the remembered section, so a later fast draw can't start from an old
  // one.
  EXPECT_EQ(path_->FastDrawSection, nullptr);
}

// ---------------------------------------------------------------------------
// Dragging with the internal report

TEST_F(PipelineTest, ADraggedPathDrawsTheInternalRowsItsFlagsSelect) {
  path_->HostData.IsDragging = 1;
  context_.UseGlobalOutputMask = 1;
  // 0x8 lets discrete outlines through, and 0x10 is set beside it; the envelopes of the internal
  // rows stay out.
  Settings->ReportOutputMask = 0x18;
  SubReport_Header* const* internal = Settings->InternalSubReports;
  SubReport_Header* reference = internal[kInternalOutline2];
  // Kept for comparison, because the reference's flags are changed while it is drawn and have to
  // be back afterwards.
  const int32_t referenceFlags = reference->DiscreteOutlineFlags;
  struct Case {
    const char* Name;
    int32_t F, G;
    Passes Expected;
  };
  // In the first word 0x1 selects the reference body, 0x4 the chassis and 0x2000 the symbols. Once
  // 0x4000 is set the profile replaces these rows, although their bits are still there. In the
  // second word 0x2 adds the forced profile and 0x4 the origin.
  const std::vector<Case> cases = {
      // With the chassis row the reference leaves its wheels to the chassis.
      {"rows in table order", 0x2000 | 0x4 | 0x1, 0, {"506/-2 discrete", "508 discrete", "508 discrete", "510 discrete"}},
      // The profile's side view (three requests), then the forced profile's
      // dimensions.
      {"the profile alone, and the forced profile", 0x4000 | 0x4 | 0x1, 0x2,
       {"511/-4 discrete", "511/-4 discrete", "511/-4 discrete", "511/-4 spaced"}},
      {"an origin row of the second word", 0, 0x4, {"512 discrete"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Builds().clear();
    path_->DragReportFlags[0] = c.F;
    path_->DragReportFlags[1] = c.G;
    EXPECT_EQ(ProcessReports(&context_), 1);
    EXPECT_EQ(SubReportPasses(), c.Expected);
    for (const BuildRecord& b : Builds())
      if (b.Owner != "path") {
        // 256 is 0x100, the flag that places an outline once at the first point. It is forced on
        // the internal rows whatever their own flags say.
        EXPECT_EQ(b.Forced, 256) << b.Owner;
        EXPECT_EQ(b.Main, &Settings->InternalReport) << b.Owner;  // none of the path's own reports
      }
    // The forcing lasts for the draw alone; left in the context, it would also govern the next
    // ordinary draw.
    EXPECT_EQ(context_.ForcedOutlineFlags, 0);
    EXPECT_EQ(reference->DiscreteOutlineFlags, referenceFlags);
  }
}

TEST_F(PipelineTest, DraggingWithTheDefaultPairWidensTheReferenceByTheClearance) {
  path_->HostData.IsDragging = 1;
  // The path's own drag flags are left as they were created, so the pair from the system settings
  // is used. Its 0x1 selects the reference body.
  Settings->ActiveSystemSettings.DriveShowReportAOutlinesFlags = 0x1;
  Settings->ActiveSystemSettings.DriveShowReportBOutlinesFlags = 0;
  Settings->ActiveSystemSettings.ClearanceDistance = 500000;
  SubReport_Header* reference = Settings->InternalSubReports[kInternalOutline2];
  SubReportEnvelopes* envelopes = EnvelopesOf(reference);
  // The first envelope offset is borrowed for the clearance during the draw. The old switch and
  // value are noted here to show that both come back.
  const int32_t offsetFlags = envelopes->EnvelopeOffset1Attributes.ReportFlags;
  const int32_t offset = envelopes->EnvelopeOffset1;
  context_.UseGlobalOutputMask = 1;
  Settings->ReportOutputMask = 0x4;
  EXPECT_EQ(ProcessReports(&context_), 1);
  EXPECT_EQ(SubReportPasses(), Passes{"506/-2 envelope"});
  // The forced placement seen with the path's own drag flags does not apply to this default pair.
  EXPECT_EQ(Builds()[0].Forced, 0);
  EXPECT_EQ(envelopes->EnvelopeOffset1Attributes.ReportFlags, offsetFlags);
  EXPECT_EQ(envelopes->EnvelopeOffset1, offset);
  EXPECT_EQ(context_.EnvelopeOffset1On, 0);
}

// ---------------------------------------------------------------------------
// A path in a jig

int32_t gripCalls = 0;
const EntityAttribDetails* gripAttributes = nullptr;
// Notes the attributes it is called with and returns 3, a value ordinary drawing does not give in
// these tests, so the caller's result can be traced to this function.
int32_t FakeGrips(DoFuncData* context, CorvaldCadEntity*) {
  ++gripCalls;
  gripAttributes = context->CurrentAttributes;
  return 3;
}

TEST_F(PipelineTest, APathInAJigWithCurrentGripsDrawsItsGripsAlone) {
  StoreSlot<slot::DrawCorvaldCadEntityGrips>(Settings, FakeGrips);
  EntityAttribDetails attributes{};
  // Set to something other than null, so that the null seen inside the grip call shows that the
  // pipeline cleared it first.
  context_.CurrentAttributes = &attributes;
  path_->HostData.InJig = 1;
  path_->HostData.GripsCurrent = 1;
  gripCalls = 0;
  // The grip call's own result is handed back, and the reports are not reached at all.
  EXPECT_EQ(ProcessReports(&context_), 3);
  EXPECT_EQ(gripCalls, 1);
  EXPECT_EQ(gripAttributes, nullptr);
  EXPECT_TRUE(Builds().empty());
}

TEST_F(PipelineTest, APathInAJigDrawsItsActiveSubReportAtTheFirstPoint) {
  SubReport_Header* body = Find(kSubReportOutlineWithLoci, -2);
  // Switches off all sub-reports of the report. The body is then drawn because it is the path's
  // active sub-report, and not because its own flag is on.
  EnableOnly({});
  body->DiscreteOutlineAttributes.ReportFlags |= 1;
  path_->HostData.InJig = 1;
  path_->ActiveMainReport = Report();
  path_->ActiveSubReport = body;
  path_->ReportsSuppressed = 1;
  context_.UseGlobalOutputMask = 1;
  Settings->ReportOutputMask = 0x8;
  EXPECT_EQ(ProcessReports(&context_), 1);
  // Switched off, yet drawn: discrete outlines only (the forced flags keep
  // the spaced ones and the envelopes away), placed where the flags say.
  EXPECT_EQ(SubReportPasses(), (Passes{"506/-2 discrete", "506/-2 discrete"}));
  for (const BuildRecord& b : Builds()) {
    if (b.Owner == "path") continue;
    // 256 is 0x100, the first point. It is seen both as the forced flags and as the placement in
    // use, so the body's own placement flags did not count.
    EXPECT_EQ(b.Forced, 256);
    EXPECT_EQ(b.Placement, 256);
  }
  EXPECT_EQ(context_.ForcedOutlineFlags, 0);
  EXPECT_EQ(path_->ReportsSuppressed, 1);  // kept while in the jig
  // Both pointers lead into the path's reports, so they are cleared before the fixture takes the
  // path down.
  path_->ActiveMainReport = nullptr;
  path_->ActiveSubReport = nullptr;
}

// ---------------------------------------------------------------------------
// The user-interface module's outline-value hook

int32_t hookCalls = 0;
int16_t codeSeen = 0;
int32_t nestedResult = 0;
// Calls the pipeline again from inside the hook, as a real hook would do to get the drawing made.
// Success of the inner draw is turned into 5, and any other result is passed on, so the outer
// result shows which way it went.
int32_t FakeOutlineValueDraw(DoFuncData* context, PathHeader* path) {
  ++hookCalls;
  codeSeen = path->OutlineValueCode;
  nestedResult = ProcessReports(context);
  return nestedResult == 1 ? 5 : nestedResult;
}

TEST_F(PipelineTest, TheOutlineValueHookDrawsThroughANestedOrdinaryDraw) {
  int32_t hookData = 0;
  // The hook pointer switches the feature on by not being null, while the call itself goes through
  // the slot below.
  Settings->OutlineValueHook = &hookData;
  StoreSlot<slot::DrawPathBasedOnOutlineValue>(Settings, FakeOutlineValueDraw);
  path_->HostData.FastDrawing = 1;
  path_->OutlineValueCode = 5;
  hookCalls = 0;
  // The hook is tried first and its result is returned unchanged, here 5 in place of the usual 1.
  EXPECT_EQ(ProcessReports(&context_), 5);
  EXPECT_EQ(hookCalls, 1);
  // During the hook the path carries the re-entry code in place of 5. This is what lets the inner
  // draw go the ordinary way; without it the hook would call itself without end.
  EXPECT_EQ(codeSeen, kOutlineValueReentry);
  EXPECT_EQ(nestedResult, 1);
  EXPECT_FALSE(SubReportPasses().empty());
  EXPECT_EQ(path_->OutlineValueCode, 5);

  // An aborted nested draw keeps the guard too.
  context_.Abort = 1;
  hookCalls = 0;
  EXPECT_EQ(ProcessReports(&context_), 0);
  EXPECT_EQ(hookCalls, 1);
  EXPECT_EQ(path_->OutlineValueCode, 5);

  // Outside fast mode the hook is not called.
  context_.Abort = 0;
  path_->HostData.FastDrawing = 0;
  hookCalls = 0;
  EXPECT_EQ(ProcessReports(&context_), 1);
  EXPECT_EQ(hookCalls, 0);
  // The pointer leads to a local of this test, so it must not stay in the settings after the test
  // returns.
  Settings->OutlineValueHook = nullptr;
}

TEST_F(PipelineTest, WithoutTheUserInterfaceModuleItsSlotsAnswerNotAvailable) {
  VehicleSelection selection{};
  char16_t name[32] = u"SWP#";
  EXPECT_EQ(FlushCADDisplayTextBuffer(), kStatusNotAvailable);
  EXPECT_EQ(DisplayCADMsg(101), kStatusNotAvailable);
  EXPECT_EQ(SelectVehicle(&selection), kStatusNotAvailable);
  EXPECT_EQ(PromptForBaseLayerName(settings_, name), kStatusNotAvailable);
  EXPECT_EQ(ConfirmScale(nullptr, settings_, 106, 0), kStatusNotAvailable);
  EXPECT_EQ(DrawPathBasedOnOutlineValue(&context_, path_), kStatusNotAvailable);
  EXPECT_EQ(DisplayMsgBox(nullptr, 1076, 0, 36, nullptr, nullptr), kStatusNotAvailable);
  // A text asked for comes back empty.
  char16_t text[8] = u"stale";
  EXPECT_EQ(GetString(777, text, 8, nullptr, nullptr, nullptr, nullptr), kStatusNotAvailable);
  EXPECT_EQ(text[0], u'\0');
  // No hook is installed, so a path with an outline-value code draws as usual.
  path_->HostData.FastDrawing = 1;
  path_->OutlineValueCode = 5;
  EXPECT_EQ(ProcessReports(&context_), 1);
  EXPECT_FALSE(SubReportPasses().empty());
}

}  // namespace

namespace {

using namespace pipeline_testing;

// What the outline builder is asked for: request kind, calc-only argument
// and which of the sub-report's tables ("plain", "detailed" or "none").
struct Request {
  int32_t Kind;
  int32_t CalcOnly;
  std::string Table;
  // Comparing all three fields lets whole lists of requests be checked at once, in order.
  bool operator==(const Request&) const = default;
};
// GoogleTest uses this to print the requests when two lists differ.
std::ostream& operator<<(std::ostream& out, const Request& r) {
  return out << "{" << r.Kind << "," << r.CalcOnly << "," << r.Table << "}";
}

// The recorder is a plain function and can't capture anything, so it and the test meet in this
// list, which lives until the program ends.
std::vector<Request>& Requests() {
  static std::vector<Request> requests;
  return requests;
}

// Tells the tables apart by address: the argument is compared with the start of each table in the
// sub-report. A sub-report without tables, or a null argument, is noted as "none".
int32_t RecordRequest(PathHeader* path, SubReport_Header* sub, ShapeOutlineExtents*, int32_t, int32_t, int32_t,
                      int32_t kind, int32_t calcOnly, ObjectMapEntry** table, const char16_t*,
                      ShapeOutlines** model) {
  std::string which = "none";
  if (const SubReportOutlines* outlines = sub ? OutlinesOf(sub) : nullptr) {
    if (table == outlines->Plain.MapEntry) which = "plain";
    if (table == outlines->Detailed.MapEntry) which = "detailed";
  }
  Requests().push_back({kind, calcOnly, which});
  if (model && !*model) *model = NewShapeOutlines(path->VehicleData ? path->VehicleData->CurrentIDCounter : 0, 0);
  return 1;
}

TEST_F(PipelineTest, EachKindAsksTheBuilderForItsOwnOutlines) {
  namespace k = outline_kind;
  StoreSlot<slot::GetShapeOutLine>(Settings, RecordRequest);
  ASSERT_NE(path_->SpineVehicle, nullptr);
  const int32_t capability = path_->SpineVehicle->SpineVehicleCapability;
  // The steering marks are asked for only when the vehicle can steer, so the bit is set for the
  // whole table of cases and the old value is restored at the end.
  path_->SpineVehicle->SpineVehicleCapability |= 1;  // a steered vehicle
  struct Case {
    const char* Name;
    int16_t Kind;
    int32_t Group;
    bool VerticalClearance;
    int32_t Calculation;
    int32_t Flags;          // the outline flags asked for
    int32_t EnvelopeFlags;  // kinds 506 and 508
    int32_t DisplayFlags;   // kind 511
    int32_t Alternate;      // AlternateOutline
    // With this set, drawing uses the detailed table unless the outline flags carry 0x20. A
    // calculation stays with the plain table.
    bool Detailed;          // the sub-report also holds detailed outlines
    std::vector<Request> Expected;
  };
  // The flags 0x13 combine wheels (0x2) with the direction indicators and the steering marks.
  // Among the envelope flags, 0x4 turns a body calculation to critical points and 0x8 a chassis
  // calculation to the inner tracks. The calculation argument is not always passed on: tyre tracks
  // and profiles are asked for with 0 even while calculating.
  const std::vector<Case> cases = {
      {"body, calculation", kSubReportOutlineWithLoci, -2, false, 1, 0, 0, 0, 0, false, {{k::kShapes, 1, "plain"}}},
      {"body, calculation, critical points", kSubReportOutlineWithLoci, -2, false, 1, 0, 0x4, 0, 0, false,
       {{k::kCriticalPoints, 1, "plain"}}},
      {"body without loci, calculation", kSubReportOutlineWithoutLoci, -2, false, 1, 0, 0, 0, 0, false,
       {{k::kShapes, 1, "plain"}}},
      {"body drawn with wheels, steering and marks", kSubReportOutlineWithLoci, -2, false, 0, 0x13, 0, 0, 0, false,
       {{k::kShapes, 0, "plain"},
        {k::kWheels, 0, "plain"},
        {k::kForwardIndicator, 0, "none"},
        {k::kReverseIndicator, 0, "none"},
        {k::kSteeringMarks, 0, "plain"}}},
      {"body drawn, alternative wheels", kSubReportOutlineWithLoci, -2, false, 0, 0x2, 0, 0, 1, false,
       {{k::kShapes, 0, "plain"}, {k::kTyreRectangles, 0, "plain"}}},
      {"body drawn from the detailed table", kSubReportOutlineWithoutLoci, -2, false, 0, 0, 0, 0, 0, true,
       {{k::kShapes, 0, "detailed"}}},
      {"body drawn plain on request", kSubReportOutlineWithoutLoci, -2, false, 0, 0x20, 0, 0, 0, true,
       {{k::kShapes, 0, "plain"}}},
      {"body calculated from the plain table", kSubReportOutlineWithoutLoci, -2, false, 1, 0, 0, 0, 0, true,
       {{k::kShapes, 1, "plain"}}},
      {"other group drawn: shapes alone", kSubReportOutlineWithLoci, -11, false, 0, 0x13, 0, 0, 0, false,
       {{k::kShapes, 0, "plain"}}},
      {"elevation on an ordinary path", kSubReportOutlineWithLoci, -4, false, 0, 0x2, 0, 0, 0, false, {}},
      {"elevation, vertical clearance, calculation", kSubReportOutlineWithLoci, -4, true, 1, 0x2, 0, 0, 0, false,
       {{k::kSideElevation, 1, "plain"}}},
      {"elevation, vertical clearance, drawn with wheels", kSubReportOutlineWithoutLoci, -4, true, 0, 0x2, 0, 0, 0,
       false, {{k::kSideElevation, 0, "plain"}, {k::kSideRunningGear, 0, "none"}}},
      {"body on a vertical-clearance path", kSubReportOutlineWithLoci, -2, true, 0, 0, 0, 0, 0, false, {}},
      {"chassis, vertical clearance, calculation", kSubReportChassis, 0, true, 1, 0, 0, 0, 0, false,
       {{k::kSideRunningGear, 1, "none"}}},
      {"chassis, vertical clearance, drawn", kSubReportChassis, 0, true, 0, 0x13, 0, 0, 0, false,
       {{k::kSideRunningGear, 0, "none"}}},
      {"chassis, calculation: tyre tracks", kSubReportChassis, 0, false, 1, 0, 0, 0, 0, false,
       {{k::kTyreTracks, 0, "none"}}},
      {"chassis, calculation: inner tracks", kSubReportChassis, 0, false, 1, 0, 0x8, 0, 0, false,
       {{k::kTyreTracksInner, 0, "none"}}},
      {"chassis drawn with wheels, steering and marks", kSubReportChassis, 0, false, 0, 0x13, 0, 0, 0, false,
       {{k::kChassis, 0, "none"},
        {k::kWheels, 0, "none"},
        {k::kForwardIndicator, 0, "none"},
        {k::kReverseIndicator, 0, "none"},
        {k::kSteeringMarks, 0, "none"}}},
      {"symbols, calculation", kSubReportSymbols, 0, false, 1, 0, 0, 0, 0, false, {}},
      {"symbols drawn", kSubReportSymbols, 0, false, 0, 0, 0, 0, 0, false,
       {{k::kForwardMarker, 0, "none"}, {k::kReverseMarker, 0, "none"}}},
      {"profile in plan, calculation", kSubReportProfile, -2, false, 1, 0, 0, 0, 0, false,
       {{k::kShapes, 0, "plain"}, {k::kWheels, 0, "plain"}}},
      {"profile in side view, calculation", kSubReportProfile, -4, false, 1, 0, 0, 0, 0, false,
       {{k::kSideRunningGear, 0, "plain"}, {k::kSideElevation, 0, "plain"}, {k::kVehicleLine, 0, "plain"}}},
      {"profile drawn with dimensions and frame", kSubReportProfile, -4, false, 0, 0, 0, 0x3, 0, false,
       {{k::kProfileDimensions, 0, "plain"}, {k::kProfileFrame, 0, "plain"}}},
      {"origin drawn", kSubReportOrigin, 0, false, 0, 0, 0, 0, 0, false, {{k::kHitchArrows, 0, "none"}}},
      {"origin, calculation", kSubReportOrigin, 0, false, 1, 0, 0, 0, 0, false, {}},
      {"safety box drawn", kSubReportSafetyBox, 0, false, 0, 0, 0, 0, 0, false, {{k::kSafetyBox, 0, "none"}}},
      {"steering graph", kSubReportSteeringGraph, 0, false, 0, 0x13, 0, 0, 0, false, {}},
      {"service report", kSubReportServiceReport, 0, false, 0, 0x13, 0, 0, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case has a sub-report of its own, released at the end of the loop, so no table entries
    // carry over to the next.
    SubReport_Header* sub = CreateSubReport(Report(), c.Kind, c.Group);
    ASSERT_NE(sub, nullptr);
    sub->ShapeGroupTypeID = c.Group;
    // Kinds that have tables get one plain entry, so that an outline request has something to
    // refer to.
    if (SubReportOutlines* outlines = OutlinesOf(sub)) {
      AppendOutline(outlines->Plain, 1, 0, nullptr);
      if (c.Detailed) AppendOutline(outlines->Detailed, 2, 0, nullptr);
    }
    if (SubReportEnvelopes* envelopes = EnvelopesOf(sub)) envelopes->EnvelopeFlags = c.EnvelopeFlags;
    if (c.Kind == kSubReportProfile) static_cast<SubReport_Profile*>(sub)->DisplayFlags = c.DisplayFlags;
    path_->VerticalClearance = c.VerticalClearance ? 1 : 0;
    context_.AlternateOutline = c.Alternate;
    context_.Attributes = &sub->DiscreteOutlineAttributes;
    Requests().clear();
    EXPECT_EQ(BuildSubReportOutline(&context_, nullptr, sub, c.Flags, c.Calculation), 1);
    EXPECT_EQ(Requests(), c.Expected);
    // The block lies inside the sub-report, so the context must let go of it before the sub-report
    // is released.
    context_.Attributes = nullptr;
    ReleaseSubReport(&sub);
  }
  // A text sub-report labels with the text of the block in hand.
  SubReport_Header* text = CreateSubReport(Report(), kSubReportText, 0);
  ASSERT_NE(text, nullptr);
  // The text kind doesn't look at flags or tables. It compares the block in hand: the discrete one
  // asks for the name, the spaced one for the identity.
  for (auto [block, expected] : {std::pair{&text->DiscreteOutlineAttributes, k::kNameLabel},
                                 std::pair{&text->SpacedOutlineAttributes, k::kIdentityLabel}}) {
    context_.Attributes = block;
    Requests().clear();
    EXPECT_EQ(BuildSubReportOutline(&context_, nullptr, text, 0, 0), 1);
    EXPECT_EQ(Requests(), (std::vector<Request>{{expected, 0, "none"}}));
    Requests().clear();
    EXPECT_EQ(BuildSubReportOutline(&context_, nullptr, text, 0, 1), 1);
    // A text has no outline to calculate, so a calculation returns 1 and asks for nothing.
    EXPECT_TRUE(Requests().empty());
  }
  context_.Attributes = nullptr;
  ReleaseSubReport(&text);
  path_->VerticalClearance = 0;
  path_->SpineVehicle->SpineVehicleCapability = capability;
}

}  // namespace

namespace {

using namespace pipeline_testing;

struct DragSeen {
  std::string Owner;
  int32_t OffsetOn;
  int32_t Offset;
  // The flags as they stand while the outline is being built, which differ from those before and
  // after the draw.
  int32_t OutlineFlags;
};
std::vector<DragSeen>& DragSeens() {
  static std::vector<DragSeen> seen;
  return seen;
}
// Records the state that a sub-report has for the length of its own pass, since the changes made
// for dragging are gone when the draw returns. An offset of -1 stands for a kind without
// envelopes.
int32_t RecordDrag(PathHeader* path, SubReport_Header* sub, ShapeOutlineExtents*, int32_t, int32_t, int32_t, int32_t,
                   int32_t, ObjectMapEntry**, const char16_t*, ShapeOutlines** model) {
  const DoFuncData* c = RecordingContext();
  SubReportEnvelopes* e = sub ? EnvelopesOf(sub) : nullptr;
  if (sub)
    DragSeens().push_back({OwnerName(sub), c->EnvelopeOffset1On, e ? e->EnvelopeOffset1 : -1, sub->DiscreteOutlineFlags});
  if (model && !*model) *model = NewShapeOutlines(path->VehicleData ? path->VehicleData->CurrentIDCounter : 0, 0);
  return 1;
}

// While dragged, the reference and the chassis rows draw their envelopes
// widened by the drag clearance; the reference leaves its wheels to the
// chassis row and draws plain outlines unless detailed ones are asked for.
TEST_F(PipelineTest, TheReferenceAndChassisRowsAreDrawnWithTheDragsChanges) {
  StoreSlot<slot::GetShapeOutLine>(Settings, RecordDrag);
  path_->HostData.IsDragging = 1;
  // 0x1 selects the reference body and 0x4 the chassis, the two rows whose temporary changes are
  // followed here.
  Settings->ActiveSystemSettings.DriveShowReportAOutlinesFlags = 0x1 | 0x4;
  Settings->ActiveSystemSettings.DriveShowReportBOutlinesFlags = 0;
  Settings->ActiveSystemSettings.ClearanceDistance = 500000;
  context_.UseGlobalOutputMask = 1;
  Settings->ReportOutputMask = 0x4 | 0x8;
  SubReport_Header* reference = Settings->InternalSubReports[kInternalOutline2];
  SubReport_Header* chassis = Settings->InternalSubReports[kInternalChassis];
  ASSERT_NE(reference, nullptr);
  ASSERT_NE(chassis, nullptr);
  for (SubReport_Header* s : {reference, chassis}) {
    s->DiscreteOutlineAttributes.ReportFlags |= 1;
    EnvelopesOf(s)->EnvelopeAttributes.ReportFlags |= 1;
    // Starts with the first offset switched off and at 300000, so that both the switch and the
    // value can be seen to change and to come back.
    EnvelopesOf(s)->EnvelopeOffset1Attributes.ReportFlags &= ~1;
    EnvelopesOf(s)->EnvelopeOffset1 = 300000;
  }
  reference->DiscreteOutlineFlags = 0x100 | 0x2;
  chassis->DiscreteOutlineFlags = 0x100;
  struct Case {
    int32_t DetailedDrag;
    int32_t ReferenceFlags;  // the reference's outline flags while it is drawn
    int32_t Clearance;       // the drag clearance; only above 0 does it widen
    int32_t OffsetOn;        // the first offset as the envelope pass sees it
    int32_t Offset;
  };
  // The reference starts with 0x100 and 0x2. The wheel flag 0x2 is taken away in all cases, and
  // 0x20 for plain outlines is added unless detailed dragging is on. A clearance of 1 is enough to
  // widen the envelope, while 0 leaves the offset off and at 300000.
  for (const Case& c : {Case{0, 0x100 | 0x20, 500000, 1, 500000}, Case{1, 0x100, 500000, 1, 500000},
                        Case{0, 0x100 | 0x20, 1, 1, 1}, Case{0, 0x100 | 0x20, 0, 0, 300000}}) {
    SCOPED_TRACE(testing::Message() << c.DetailedDrag << " " << c.Clearance);
    context_.DetailedDrag = c.DetailedDrag;
    Settings->ActiveSystemSettings.ClearanceDistance = c.Clearance;
    DragSeens().clear();
    EXPECT_EQ(ProcessReports(&context_), 1);
    ASSERT_EQ(DragSeens().size(), 4u);  // envelope and discrete of each row
    for (size_t i = 0; i < 4; ++i) {
      const DragSeen& seen = DragSeens()[i];
      // The reference row is finished before the chassis row starts, each with its envelope first.
      // So indexes 0 and 1 are the body, 2 and 3 the chassis, and the even ones are envelopes.
      EXPECT_EQ(seen.Owner, i < 2 ? "506/-2" : "508");
      EXPECT_EQ(seen.OffsetOn, i % 2 == 0 ? c.OffsetOn : 0);  // the envelope pass sees the first offset on
      // The borrowed value stays in place for both passes of a row, although only the envelope
      // pass has the offset switched on.
      EXPECT_EQ(seen.Offset, c.Offset);
      EXPECT_EQ(seen.OutlineFlags, i < 2 ? c.ReferenceFlags : 0x100);
    }
    EXPECT_EQ(reference->DiscreteOutlineFlags, 0x100 | 0x2);
    EXPECT_EQ(chassis->DiscreteOutlineFlags, 0x100);
    for (SubReport_Header* s : {reference, chassis}) {
      EXPECT_EQ(EnvelopesOf(s)->EnvelopeOffset1, 300000);
      EXPECT_EQ(EnvelopesOf(s)->EnvelopeOffset1Attributes.ReportFlags & 1, 0);
    }
  }
}

}  // namespace

namespace {

using namespace pipeline_testing;

// Outline models whose one polyline has as many vertices as the sub-report's
// kind says (507: 3, 506: 4), so that each placement shows whose it was.
struct GraphSeen {
  const void* Offsets;
  int32_t Flags;
};
std::vector<GraphSeen>& GraphSeens() {
  static std::vector<GraphSeen> seen;
  return seen;
}
// Gives a line of 3 points to kind 507, one of 4 to kind 506 and none to others, so a drawn line
// can be traced to its sub-report by counting points.
int32_t CountedBuild(PathHeader* path, SubReport_Header* sub, ShapeOutlineExtents*, int32_t, int32_t, int32_t, int32_t,
                     int32_t calcOnly, ObjectMapEntry**, const char16_t*, ShapeOutlines** model) {
  if (!model) return 1;
  if (!*model) *model = NewShapeOutlines(path->VehicleData ? path->VehicleData->CurrentIDCounter : 0, 0);
  const DoFuncData* c = RecordingContext();
  if (sub && sub->Header.StructID == kSubReportSteeringGraph) GraphSeens().push_back({c->DiscreteOffsets, sub->DiscreteOutlineFlags});
  const int32_t vertices = !sub ? 0 : sub->Header.StructID == kSubReportOutlineWithoutLoci ? 3
                           : sub->Header.StructID == kSubReportOutlineWithLoci      ? 4 : 0;
  std::vector<sPoint> points;
  for (int32_t i = 0; i < vertices; ++i) points.push_back({1000.0 * i, 0, 0});
  // The line is added only to an empty model, so a second request for the same model, such as for
  // the wheels, does not double it.
  if (!points.empty() && !(*model)->Elements.Head) AddPolylinePoints(*model, calcOnly, PolylineSpec{}, points);
  return 1;
}

// Counts the captured lines that start as a polyline and have as many opening brackets, one per
// point, as asked for.
size_t PolylinesWith(const std::vector<std::string>& lines, size_t vertices) {
  size_t found = 0;
  for (const std::string& l : lines)
    if (l.rfind("7 poly", 0) == 0 && static_cast<size_t>(std::count(l.begin(), l.end(), '(')) == vertices) ++found;
  return found;
}

// A sub-report whose outline flags carry 0x40 is also drawn where the
// reference body outline is: the body here at the path's last point.
TEST_F(PipelineTest, WithTheReferenceFlagAnOutlineIsAlsoDrawnWhereTheBodyIs) {
  StoreSlot<slot::GetShapeOutLine>(Settings, CountedBuild);
  SubReport_Header* body = Find(kSubReportOutlineWithLoci, -2);
  SubReport_Header* extra = Find(kSubReportOutlineWithoutLoci, -8);
  ASSERT_NE(extra, nullptr);
  EnableOnly({body, extra});
  body->DiscreteOutlineAttributes.ReportFlags |= 1;
  extra->DiscreteOutlineAttributes.ReportFlags |= 1;
  // Places the body at the last point, so that a copy drawn there is a different placement from
  // the other outline's own first point.
  body->DiscreteOutlineFlags = 0x200;
  context_.UseGlobalOutputMask = 1;
  Settings->ReportOutputMask = 0x8;
  struct Case {
    const char* Name;
    int32_t Flags;
    bool BodyOn;
    size_t Drawn;  // placements of the 507 outline (the one-section path has one requested point)
  };
  // 0x100 gives one placement, and 0x40 adds the body's single one, making two. With 0x40 alone
  // just the body's place is left. When the body's discrete outlines are off it has no place to
  // lend, and the count falls back to one.
  const Case cases[] = {
      {"its own first point", 0x100, true, 1},
      {"its first point and the body's last", 0x100 | 0x40, true, 2},
      {"the body's placements alone", 0x40, true, 1},
      {"its requested points and the body's last", 0x2000 | 0x40, true, 2},
      {"not where a switched-off body is", 0x100 | 0x40, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    extra->DiscreteOutlineFlags = c.Flags;
    body->DiscreteOutlineAttributes.ReportFlags = c.BodyOn ? 1 : 0;
    // A new sink for each case takes the place of the fixture's, so the counts start from nothing.
    testing_support::CaptureSink sink;
    sink.Attach(&context_);
    EXPECT_EQ(ProcessReports(&context_), 1);
    EXPECT_EQ(PolylinesWith(sink.Lines(), 3), c.Drawn);
    EXPECT_EQ(PolylinesWith(sink.Lines(), 4), c.BodyOn ? 1u : 0u);
  }
}

// A steering graph that follows the discrete offsets takes its own list, or
// the reference body's when it has none and the body's outlines are on; each
// offset is lettered three times.
TEST_F(PipelineTest, AGraphAtTheOffsetsTakesItsOwnOrTheReferencesList) {
  SubReport_Header* body = Find(kSubReportOutlineWithLoci, -2);
  auto* graph = static_cast<SubReport_SteeringGraph*>(CreateSubReport(Report(), kSubReportSteeringGraph, 0));
  ASSERT_NE(graph, nullptr);
  graph->ScaleX = graph->ScaleY = 1;
  graph->DimentionTextHeight = graph->DetailsTextHeight = 1000000;
  graph->DiscreteOutlineFlags = 0x100;
  EnableOnly({body, graph});
  context_.UseGlobalOutputMask = 1;
  // This bit lets the steering graph through; the body's discrete outlines need 0x8 and are not
  // drawn here.
  Settings->ReportOutputMask = 0x10;
  // Makes an offset record and links it into the sub-report's list, which is the list emptied
  // record by record between the cases.
  auto add = [](SubReport_Header* s, int32_t value) {
    auto* offset = AllocateRecord<SubReportDiscreteOffset>(kStructIdSubReportDiscreteOffset, __FILE__, __LINE__);
    offset->DiscreteOffset = value;
    AddToLList(offset, &s->DiscreteOffsets);
  };
  add(body, 1000000);
  add(body, 3000000);
  struct Case {
    const char* Name;
    int32_t DataFlags;
    bool Own;  // the graph's own list holds one offset
    bool BodyOn;
    size_t Letters;
  };
  // The graph follows the offsets only with 0x20000 in its flags, so its own offset is ignored in
  // the first case. After that the body's two offsets give 2 x 3 = 6 letters and the graph's own
  // one gives 3, even though the body's list is still filled.
  const Case cases[] = {
      {"not at the offsets", 0x10000, true, true, 0},
      {"the body's two", 0x30000, false, true, 6},
      {"its own one", 0x30000, true, true, 3},
      {"none from a switched-off body", 0x30000, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    graph->GraphDataFlags = c.DataFlags;
    while (void* offset = graph->DiscreteOffsets.Head) {
      // The record must leave the list before its memory is released, because the loop reads the
      // list's head again on the next round.
      RemoveFromList(offset);
      ReleaseMemory(offset, __FILE__, __LINE__);
    }
    if (c.Own) add(graph, 2000000);
    body->DiscreteOutlineAttributes.ReportFlags = c.BodyOn ? 1 : 0;
    testing_support::CaptureSink sink;
    sink.Attach(&context_);
    EXPECT_EQ(ProcessReports(&context_), 1);
    size_t letters = 0;
    for (const std::string& line : sink.Lines()) {
      const size_t quote = line.find('"');
      // A letter is a text of one character: its closing quote stands two places after the opening
      // one. Longer texts of the graph, such as its numbers, are left out of the count.
      if (line.rfind("5 text", 0) == 0 && quote != std::string::npos && line.rfind('"') == quote + 2) ++letters;
    }
    EXPECT_EQ(letters, c.Letters);
    // Borrowing the body's offsets must not leave a change in the graph's own outline flags.
    EXPECT_EQ(graph->DiscreteOutlineFlags, 0x100);
  }
}

}  // namespace
