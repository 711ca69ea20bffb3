#pragma once
// A driven path drawn through the report pipeline with the outline builder
// replaced by a recording stand-in: each build notes which sub-report, block
// and request it was for and how the context was set up for the placement
// that follows it, so that what the pipeline hands to the placement can be
// read without the placement drawing anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaptureSink.h"
#include "DoFuncData.h"
#include "GlobalVariables.h"
#include "LibraryBuilder.h"
#include "Paths.h"
#include "Reports.h"
#include "Slots.h"
#include "clay/CLAY_Reports.h"
#include "rpt/RPT_OutlineBuilder.h"
#include "rpt/RPT_OutlineModel.h"
#include "rpt/RPT_ReportPipeline.h"
#include "tests/drv/PathTestSupport.h"

namespace pipeline_testing {

struct BuildRecord {
  std::string Owner;  // "506/-2", or "path" for the path's own items
  std::string Block;  // discrete, spaced, loci, envelope, or the item's name
  int32_t Request;
  int32_t CalcOnly;
  int32_t Placement;
  int32_t StepMode;
  double StepSpacing;
  int32_t EnvelopePass;
  int32_t Forced;
  int32_t ZOrder;
  int32_t Rgb;
  const MainReport* Main;
};

inline DoFuncData*& RecordingContext() {
  static DoFuncData* context = nullptr;
  return context;
}
inline std::vector<BuildRecord>& Builds() {
  static std::vector<BuildRecord> builds;
  return builds;
}

inline std::string BlockName(const PathHeader* path, SubReport_Header* sub, const ReportAttribDetails* block) {
  if (!block) return "none";
  if (sub) {
    if (block == &sub->DiscreteOutlineAttributes) return "discrete";
    if (block == &sub->SpacedOutlineAttributes) return "spaced";
    if (SubReportEnvelopes* e = EnvelopesOf(sub)) {
      if (block == &e->LociAttributes) return "loci";
      if (block == &e->EnvelopeAttributes) return "envelope";
    }
    return "other";
  }
  const PathGraphicDetails& g = path->Graphics;
  if (block == &g.TowLineAttributes) return "tow";
  if (block == &g.NoseAttributes) return "nose";
  if (block == &g.SectionMarkerAttributes) return "section";
  if (block == &g.ModelMarkerAttributes) return "model";
  return "item";
}

inline std::string OwnerName(const SubReport_Header* sub) {
  if (!sub) return "path";
  std::string name = std::to_string(sub->Header.StructID);
  const int32_t kind = sub->Header.StructID;
  if (kind == kSubReportOutlineWithLoci || kind == kSubReportOutlineWithoutLoci || kind == kSubReportProfile)
    name += "/" + std::to_string(sub->ShapeGroupTypeID);
  return name;
}

inline int32_t RecordingBuild(PathHeader* path, SubReport_Header* sub, ShapeOutlineExtents*, int32_t, int32_t,
                              int32_t, int32_t kind, int32_t calcOnly, ObjectMapEntry**, const char16_t*,
                              ShapeOutlines** model) {
  const DoFuncData* c = RecordingContext();
  // The path's own items are built before their placement is set up.
  const ReportAttribDetails* block = c && sub ? c->Attributes : nullptr;
  // The highlight symbol's block is in hand while it is built.
  const bool highlight = !sub && (kind == outline_kind::kSquare || kind == outline_kind::kCrossedSquare);
  const ReportAttribDetails* coloured = highlight && c ? c->Attributes : block;
  Builds().push_back({OwnerName(sub), sub ? BlockName(path, sub, block) : "item", kind, calcOnly,
                      c ? c->PlacementFlags : 0, c ? c->StepMode : 0, c ? c->StepSpacing : 0,
                      c ? c->EnvelopePass : 0, c ? c->ForcedOutlineFlags : 0, c ? c->ZOrderIndex : 0,
                      coloured ? coloured->Attributes[0].RGB : 0, c ? c->MainReport : nullptr});
  if (model && !*model) *model = NewShapeOutlines(path->VehicleData ? path->VehicleData->CurrentIDCounter : 0, 0);
  return 1;
}

// The sub-report passes recorded (the path's own items left out), one
// "owner block" text per build.
inline std::vector<std::string> SubReportPasses() {
  std::vector<std::string> passes;
  for (const BuildRecord& b : Builds())
    if (b.Owner != "path") passes.push_back(b.Owner + " " + b.Block);
  return passes;
}

class PipelineTest : public path_testing::PathTest {
 protected:
  void SetUp() override {
    PathTest::SetUp();
    vehicle_ = library_builder::AddTractorSemiTrailer(library_);
    library_builder::AddShapeGroup(library_, vehicle_.Trailer.Unit, -8);
    path_ = NewPath(library_, vehicle_.Vehicle);
    ASSERT_NE(path_, nullptr);
    ASSERT_EQ(testing_support::DrivePath(path_, {{0.0, 20.0}}), 1);
    sink_.Attach(&context_);
    context_.CoreObject = path_;
    context_.RebuildOutline = 1;
    RecordingContext() = &context_;
    Builds().clear();
    StoreSlot<slot::GetShapeOutLine>(Settings, RecordingBuild);
  }
  void TearDown() override {
    RecordingContext() = nullptr;
    Builds().clear();
    PathTest::TearDown();
  }
  MainReport* Report() const { return static_cast<MainReport*>(path_->MainReports.Head); }
  // The sub-report of the path's first main report of a kind (and group).
  SubReport_Header* Find(int16_t kind, int32_t group = 0) const {
    for (void* s = Report() ? Report()->SubReports.Head : nullptr; s; s = HeaderOf(s)->Next) {
      auto* sub = static_cast<SubReport_Header*>(s);
      if (sub->Header.StructID == kind && (group == 0 || sub->ShapeGroupTypeID == group)) return sub;
    }
    return nullptr;
  }
  // Every sub-report of the first main report switched off but those named.
  void EnableOnly(std::initializer_list<SubReport_Header*> subs) {
    for (void* s = Report()->SubReports.Head; s; s = HeaderOf(s)->Next) static_cast<SubReport_Header*>(s)->Flags &= ~1;
    for (SubReport_Header* sub : subs) {
      ASSERT_NE(sub, nullptr);
      sub->Flags |= 1;
    }
  }

  library_builder::TractorSemiTrailer vehicle_{};
  PathHeader* path_ = nullptr;
  DoFuncData context_;
  testing_support::CaptureSink sink_;
};

}  // namespace pipeline_testing
