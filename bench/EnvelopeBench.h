#pragma once
// The setting of the envelope benchmarks (BM_SweptEnvelope.cpp,
// BM_SweptEnvelopeClipperUnion.cpp): the tractor and semi-trailer of
// BM_PathRecalculate driven over its 500 m of five sections (straight, left
// at 30 m, straight, right at 30 m, straight; default model, 0.25 m steps,
// 2,000 points), a calculation-only outline model of both units' bodies with
// rounded corners, and an outline sub-report whose cache the engine fills.
// Outline vertices are placed rigidly with their units (the fixture's
// transform, EnvelopeFixture.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "DrawingSettings.h"
#include "EngineRun.h"
#include "EnvelopeFixture.h"
#include "LibraryBuilder.h"
#include "Reports.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_Units.h"
#include "drv/DRV_PATH.h"
#include "rpt/RPT_Envelope.h"
#include "rpt/RPT_OutlineModel.h"

namespace envelope_bench {

inline int32_t Accept(DoFuncData*) { return 1; }

class Setting {
 public:
  explicit Setting(benchmark::State& state) {
    settings = AllocateDrawingSettings(&owner_, 0);
    ScalingUnitDetails* metres = nullptr;
    FindScalingUnitFromID(12, &metres);
    settings->DrawingUnits = metres;
    settings->UnitsPerDrawingUnit = 1;
    {
      library_builder::Library library;
      const auto vehicle = library_builder::AddTractorSemiTrailer(library).Vehicle;
      CreatePath(0, 0, 0.0, 0, settings, &path);
      if (SetPathVehicle(path, library, vehicle->General.ID) != 1) state.SkipWithError("the vehicle does not build");
    }
    const SpineUnit& tractor = SpineUnitsOf(path->SpineVehicle)[0];
    const double turn = std::asin((tractor.EFAxleOffset - tractor.EFSteeredAxleOffset) / 30);
    for (double steering : {0.0, turn, 0.0, -turn, 0.0}) {
      PathSection* section = CreatePathSection(path, nullptr, nullptr);
      section->Command = kCommandSteered;
      section->DriveMode = 0;
      section->RequestedSteeringAngle = steering;
      section->RequestedLengthInDU = 100;
    }
    if (RecalculatePath(path, nullptr, 0, 0, 0, 0) != 1) state.SkipWithError("the path does not drive");
    points = CountLListElements(&path->Points);
    // A plain vehicle; the vehicle build does not fill the code yet.
    path->SpineVehicle->ArrangementCode = 1;
    BuildOutline();
    subReport = CreateSubReport(&report_, kSubReportOutlineWithLoci, 0);
    StoreSlot<slot::CalculateOutlineVertexPoint>(Settings, &envelope_fixture::RigidVertexPoint);
    context.CoreObject = path;
    context.SubReport = subReport;
    context.EnvelopeSubReport = subReport;
    context.EnvelopePass = 1;
    context.EnvelopeOn = 1;
    context.EmitPrimitive = &Accept;
  }
  ~Setting() {
    ClearSlot<slot::CalculateOutlineVertexPoint>(Settings);
    ReleaseSubReport(&subReport);
    ReleaseShapeOutline(&model);
    DropPath(&path);
    ReleaseDrawingSettings(&settings);
  }
  Setting(const Setting&) = delete;
  Setting& operator=(const Setting&) = delete;

  // One draw of the whole path (a single span: every section drives forwards).
  int32_t Draw() { return CalcEnvelope(&context, model, FirstSection(path), nullptr); }
  CachedEnvelopeLine* Base() {
    auto* cache = EnvelopesOf(subReport);
    return cache ? static_cast<CachedEnvelopeLine*>(cache->CachedEnvelopeLines.Head) : nullptr;
  }

  testing_support::EngineRun engine;
  DrawingSettings* settings = nullptr;
  PathHeader* path = nullptr;
  ShapeOutlines* model = nullptr;
  SubReport_Header* subReport = nullptr;
  DoFuncData context;
  int32_t points = 0;

 private:
  // Each unit's body: its overall box with corners rounded at 0.4 m (a
  // quarter circle of five points each).
  void BuildOutline() {
    model = NewShapeOutlines(1, 0);
    for (int32_t u = 0; u < UnitCountOf(path); ++u) {
      const SpineUnit& unit = SpineUnitsOf(path->SpineVehicle)[u];
      const double r = std::min(0.4, 0.25 * std::min(unit.OverallMaxX - unit.OverallMinX,
                                                     unit.OverallMaxY - unit.OverallMinY));
      const double cx[4] = {unit.OverallMaxX - r, unit.OverallMinX + r, unit.OverallMinX + r, unit.OverallMaxX - r};
      const double cy[4] = {unit.OverallMaxY - r, unit.OverallMaxY - r, unit.OverallMinY + r, unit.OverallMinY + r};
      ShapePolyLine* polyline = nullptr;
      AddShapePolyLine(model, u, 1, nullptr, kAttachHeading, -1, 20, &polyline);
      polyline->Closed = 1;
      int32_t i = 0;
      for (int32_t corner = 0; corner < 4; ++corner)
        for (int32_t k = 0; k < 5; ++k) {
          const double a = (corner + k / 4.0) * kHalfPi;
          StoreOutlineVertex(model, cx[corner] + r * std::cos(a), cy[corner] + r * std::sin(a), 0,
                             &VerticesOf(polyline)[i++].Offset);
        }
    }
    FinishShapeOutlines(model, nullptr);
  }
  int owner_ = 0;
  MainReport report_{};
};

}  // namespace envelope_bench
