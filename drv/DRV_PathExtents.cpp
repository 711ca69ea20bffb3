// The plan extents of everything a path draws.
#include "drv/DRV_PathExtents.h"

#include <algorithm>

#include "DoFuncData.h"
#include "Paths.h"
#include "Slots.h"

namespace {

// The box starts inside out, so the first point added sets all four limits: Add(3, 4) gives MinX =
// MaxX = 3 and MinY = MaxY = 4. A box nothing was added to keeps Max below Min, which is how
// CalculatePathExtents recognises it.
struct ExtentsBox {
  double MinX = 1e38;
  double MinY = 1e38;
  double MaxX = -1e38;
  double MaxY = -1e38;
  void Add(double x, double y) {
    MinX = std::min(MinX, x);
    MinY = std::min(MinY, y);
    MaxX = std::max(MaxX, x);
    MaxY = std::max(MaxY, y);
  }
};

}  // namespace

// Widens the box by the primitive's geometry: an arc segment's two side
// points, a circle's square, a polyline's vertices; other kinds add nothing.
int32_t PathExtentsCallback(DoFuncData* context) {
  auto* box = static_cast<ExtentsBox*>(context->SinkData);
  switch (context->PrimitiveKind) {
    case kPrimitiveArcSegment:
      box->Add(context->SegmentSide1.x, context->SegmentSide1.y);
      box->Add(context->SegmentSide2.x, context->SegmentSide2.y);
      break;
    case kPrimitiveCircle: {
      // The two opposite corners of the bounding square are enough: centre (10, 5) with radius 2
      // adds (8, 3) and (12, 7).
      const sPoint& c = context->CircleCentre;
      const double r = context->CircleRadius;
      box->Add(c.x - r, c.y - r);
      box->Add(c.x + r, c.y + r);
      break;
    }
    case kPrimitivePolyline:
      if (context->PolyLine)
        for (const sPLineVertex* v = context->PolyLine->FirstVertex; v; v = v->Next) box->Add(v->x, v->y);
      break;
    default:
      break;
  }
  context->PrimitiveKind = kPrimitiveNone;
  return 1;
}

int32_t CalculatePathExtents(PathHeader* path, int32_t systemReportsOnly, sPoint* minimum, sPoint* maximum) {
  // The outputs are cleared before the early return, so a null path also leaves the caller with
  // the origin.
  if (minimum) *minimum = sPoint{};
  if (maximum) *maximum = sPoint{};
  if (!path || (!minimum && !maximum)) return 1;
  ExtentsBox box;
  DoFuncData context;
  context.EmitPrimitive = PathExtentsCallback;
  context.SinkData = &box;
  context.CoreObject = path;
  context.EntityObject = path;
  context.AlternateOutline = 0;
  context.RebuildOutline = 1;
  context.SystemReportsOnly = systemReportsOnly;
  const int32_t result = CallService<slot::ProcessReports>(&context);
  // Equal limits pass, so a single point or a level line still counts as drawn. Only a box that is
  // still inside out fails, and the outputs then keep the origin set above.
  if (box.MaxX >= box.MinX && box.MaxY >= box.MinY) {
    if (minimum) *minimum = sPoint{box.MinX, box.MinY, 0};
    if (maximum) *maximum = sPoint{box.MaxX, box.MaxY, 0};
  }
  return result;
}
