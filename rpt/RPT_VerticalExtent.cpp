// The measuring sink of the vertical extent.
#include "rpt/RPT_VerticalExtent.h"

#include <algorithm>

#include "DoFuncData.h"
#include "SpineVehicle.h"
#include "lib_dwg.h"
#include "lib_geom.h"

namespace {

void Take(HeightMeasure* m, double y) {
  m->Max = std::max(m->Max, y);
  m->Min = std::min(m->Min, y);
  m->Found = 1;
}

// The object-map id of a unit, else of the unit behind it (a drawbar unit
// has none of its own).
int32_t UnitOMIDAt(const SpineVehicle* spine, int32_t unit) {
  if (!spine || unit < 0 || unit >= spine->NumberOfSpines) return 0;
  const SpineUnit* units = SpineUnitsOf(spine);
  if (units[unit].UnitOMID != 0 || unit + 1 >= spine->NumberOfSpines) return units[unit].UnitOMID;
  return units[unit + 1].UnitOMID;
}

}  // namespace

int32_t NthDistinctUnitOMID(const SpineVehicle* spine, int32_t n) {
  if (!spine || n <= 0) return 0;
  int32_t previous = 0;
  int32_t seen = 0;
  for (int32_t i = 0; i < spine->NumberOfSpines; ++i) {
    const int32_t id = UnitOMIDAt(spine, i);
    if (id == 0 || id == previous) continue;
    previous = id;
    if (++seen == n) return id;
  }
  return 0;
}

void AttachHeightMeasure(DoFuncData* context, HeightMeasure* measure) {
  context->EmitPrimitive = MeasureHeightPrimitive;
  context->SinkData = measure;
}

int32_t MeasureHeightPrimitive(DoFuncData* context) {
  auto* m = static_cast<HeightMeasure*>(context->SinkData);
  if (!m) return 1;
  if (m->UnitFilter != 0) {
    // UnitNumber counts the units from 1.
    if (UnitOMIDAt(m->Spine, context->UnitNumber - 1) != m->UnitFilter) return 1;
  }
  switch (context->PrimitiveKind) {
    case kPrimitiveArc: {
      Take(m, context->ArcStartPoint.y);
      Take(m, context->ArcEndPoint.y);
      if (ClockWiseAngleInside(context->ArcStartAngle, context->ArcEndAngle, kHalfPi))
        Take(m, context->ArcCentre.y + context->ArcRadius);
      if (ClockWiseAngleInside(context->ArcStartAngle, context->ArcEndAngle, -kHalfPi))
        Take(m, context->ArcCentre.y - context->ArcRadius);
      break;
    }
    case kPrimitiveCircle:
      Take(m, context->CircleCentre.y + context->CircleRadius);
      Take(m, context->CircleCentre.y - context->CircleRadius);
      break;
    case kPrimitivePolyline:
      for (const sPLineVertex* v = context->PolyLine ? context->PolyLine->FirstVertex : nullptr; v; v = v->Next)
        Take(m, v->y);
      break;
    default: break;
  }
  context->PrimitiveKind = kPrimitiveNone;
  return 1;
}
