// Plan extents of the internal drawing: of a polyline (cached in the entity),
// of any entity list with its nested inserts, of a block and of a view, and
// the collecting sink through which wrapped core objects report theirs.
//
// Blocks come from files, so an insert tree may fan out or reach one block
// many times: the extents of a block at a given remaining depth are worked
// out once per call and reused, which keeps the work proportional to the
// number of distinct (block, depth) pairs instead of the number of placements.
#include "dwg/DWG_Extents.h"

#include <cmath>
#include <map>
#include <utility>

#include "DoFuncData.h"
#include "EntityFunctions.h"
#include "Slots.h"
#include "clay/CLAY_Registry.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Drawing.h"
#include "lib_geom.h"

namespace {

// Nesting limit for inserts. Each insert hands its block one level less, so a block that inserts
// itself ends after 64 levels instead of recursing without end.
constexpr int32_t kExtentsDepth = 64;
// An ellipse without a sweep (a full one) is sampled every 4 degrees.
constexpr int32_t kFullEllipseSamples = 90;
// Four degrees in radians. 90 such steps make one full turn, so this value and kFullEllipseSamples
// have to change together.
constexpr double kFullEllipseStep = 0.06981317007977318;

// Starts inverted, with the minima above the maxima, so the first point added becomes both minimum
// and maximum. The tests in Add are therefore independent ifs: with an else, a single point would
// set only one side.
struct Box {
  double MinX = kEmptyExtentsMin;
  double MinY = kEmptyExtentsMin;
  double MaxX = kEmptyExtentsMax;
  double MaxY = kEmptyExtentsMax;

  // Testing X alone is enough, because Add widens both axes by the same point.
  bool Empty() const { return MinX > MaxX; }
  void Add(double x, double y) {
    if (x < MinX) MinX = x;
    if (x > MaxX) MaxX = x;
    if (y < MinY) MinY = y;
    if (y > MaxY) MaxY = y;
  }
  void Add(const sPoint& p) { Add(p.x, p.y); }
};

// Extents accumulate straight into the caller's four values, as the
// collecting sink and the kinds' handlers do.
struct Extents {
  // The four pointers must not be null, and the values behind them must already hold a running box
  // or the empty markers, since Add only widens what it finds.
  double* MinX;
  double* MinY;
  double* MaxX;
  double* MaxY;
  void Add(double x, double y) {
    if (x < *MinX) *MinX = x;
    if (x > *MaxX) *MaxX = x;
    if (y < *MinY) *MinY = y;
    if (y > *MaxY) *MaxY = y;
  }
  void Add(const sPoint& p) { Add(p.x, p.y); }
};

// Works for both Box and Extents, which share the same Add. The box of an arc is that of its two
// ends plus the axis directions its sweep passes. With radius 2 around the origin, from 45 to 135
// degrees, the ends give y = 1.414 and the axis at 90 degrees raises the top to 2.
template <typename Target>
void AddArcBox(Target& target, const sPoint& centre, double radius, double start, double end) {
  target.Add(centre.x + radius * std::cos(start), centre.y + radius * std::sin(start));
  target.Add(centre.x + radius * std::cos(end), centre.y + radius * std::sin(end));
  // An arc can reach an extreme of x or y between its ends only where it crosses one of these four
  // directions, so no other point needs testing.
  for (const double axis : {0.0, kPi, kHalfPi, -kHalfPi})
    if (ClockWiseAngleInside(start, end, axis)) target.Add(centre.x + radius * std::cos(axis), centre.y + radius * std::sin(axis));
}

// The box of a text needs the font's measuring data, which only a host's
// text-measuring service provides; without it a text adds nothing.
template <typename Target>
void AddTextBox(Target&, const DwgEntityFont* font, const char16_t* text) {
  if (!text || !text[0] || !font || !font->MeasureData) return;
}

// Adds points sampled along the curve. They are computed as if the major axis lay along x and then
// turned about the centre to its real direction. The start and end angles are thus parameters
// measured from the major axis, not plan directions.
void AddEllipse(Box& box, const DwgEntityEllipse& ellipse) {
  const double r = Distance2D(&ellipse.Center, &ellipse.MajorAxisEndPt);
  // With no major axis there is no direction to measure, so the ellipse counts as its centre
  // point.
  if (r == 0.0) {
    box.Add(ellipse.Center);
    return;
  }
  const double axis = CalcAngle(&ellipse.Center, &ellipse.MajorAxisEndPt);
  int32_t n = kFullEllipseSamples;
  double step = kFullEllipseStep;
  // Equal angles mean the full ellipse and keep the default samples. Otherwise the sweep is cut
  // into steps of no more than 4 degrees: a quarter turn gives 22.5, cut to 22, so n is 23 and the
  // step about 3.9 degrees. The added 1 also keeps the division below from meeting zero.
  if (ellipse.StartAngle != ellipse.EndAngle) {
    const double sweep = ClockWiseAngleBetween(ellipse.StartAngle, ellipse.EndAngle);
    n = 1 + static_cast<int32_t>(sweep * 90.0 / kTwoPi);
    step = sweep / n;
  }
  for (int32_t i = 0; i < n; ++i) {
    const double t = ellipse.StartAngle + i * step;
    sPoint p{ellipse.Center.x + r * std::cos(t), ellipse.Center.y + r * ellipse.MinorToMajorAxisRatio * std::sin(t),
             ellipse.Center.z};
    RotatePoint(&p, &ellipse.Center, axis);
    box.Add(p);
  }
}

// Each vertex answers for the segment that leaves it: a curved one adds its whole arc, a straight
// one just its starting point, as its end is added by the next vertex. A polyline without vertices
// gives an empty box.
Box PolylineBox(const sPLine& pline) {
  Box box;
  for (const sPLineVertex* v = pline.FirstVertex; v; v = v->Next) {
    // The last vertex leads back to the first only in a closed polyline, and a lone vertex is
    // never joined to itself. Without a next vertex the bulge is ignored and the point alone is
    // added.
    const sPLineVertex* next = v->Next ? v->Next : (pline.Closed && v != pline.FirstVertex ? pline.FirstVertex : nullptr);
    if (!BulgeIsStraight(v->Bulge) && next) {
      sPoint centre;
      double radius, start, end;
      CalcPLineBulgeArc(&v->Point, &next->Point, v->Bulge, &centre, &radius, &start, &end, 1, nullptr);
      AddArcBox(box, centre, radius, start, end);
    } else {
      box.Add(v->Point);
    }
  }
  return box;
}

// One extents computation, with its memo of block extents by remaining depth.
class ExtentsWalk {
 public:
  // Returns an empty box once the depth is used up, which is what ends the recursion through
  // AddEntity and BlockBox.
  Box List(DwgEntity* first, int32_t depth) {
    Box box;
    if (depth <= 0) return box;
    for (DwgEntity* entity = first; entity; entity = NextDwgRecord(entity)) AddEntity(box, entity, depth);
    return box;
  }

 private:
  Box BlockBox(DwgEntityBlock* block, int32_t depth) {
    // The depth belongs in the key because a block reached close to the limit loses its deepest
    // inserts and may have a smaller box than the same block reached higher up.
    const auto key = std::make_pair(block, depth);
    if (const auto found = memo_.find(key); found != memo_.end()) return found->second;
    const Box box = List(static_cast<DwgEntity*>(block->Entities.Head), depth);
    memo_.emplace(key, box);
    return box;
  }

  void AddEntity(Box& box, DwgEntity* entity, int32_t depth) {
    // This also leaves out everything inside an insert whose own layer is frozen.
    if (entity->Attribs.Layer && (entity->Attribs.Layer->Flags & kDwgLayerFrozen)) return;
    const int32_t kind = DwgKindOf(entity);
    if (IsDwgTableKind(kind)) return;
    switch (kind) {
      case kStructIdDwgEntityBlockInsert: {
        const auto* insert = static_cast<const DwgEntityBlockInsert*>(entity);
        if (!insert->Block || insert->ScaleX == 0.0 || insert->ScaleY == 0.0 || insert->ScaleZ == 0.0) return;
        const Box inner = BlockBox(insert->Block, depth - 1);
        // An empty box still holds the 1e39 markers. Transforming them would blow the caller's box
        // up to a meaningless size.
        if (inner.Empty()) return;
        // All four corners are needed, since under rotation or a negative scale any of them can
        // become an extreme. The result can be larger than the contents: a circle of radius 1 in
        // an insert turned by 45 degrees reports about 1.414 to each side.
        const double corners[4][2] = {
            {inner.MinX, inner.MinY}, {inner.MaxX, inner.MinY}, {inner.MaxX, inner.MaxY}, {inner.MinX, inner.MaxY}};
        for (const auto& corner : corners) {
          sPoint p{corner[0], corner[1], insert->Block->OriginPoint.z};
          TranslatePoint(&p, &insert->Block->OriginPoint, &insert->InsertPoint, insert->ScaleX, insert->ScaleY,
                         insert->ScaleZ, insert->RotationAngleXY);
          box.Add(p);
        }
        return;
      }
      case kStructIdDwgEntityCircle: {
        const auto* circle = static_cast<const DwgEntityCircle*>(entity);
        box.Add(circle->Center.x - circle->Radius, circle->Center.y - circle->Radius);
        box.Add(circle->Center.x + circle->Radius, circle->Center.y + circle->Radius);
        return;
      }
      case kStructIdDwgEntityArc: {
        const auto* arc = static_cast<const DwgEntityArc*>(entity);
        AddArcBox(box, arc->Center, arc->Radius, arc->StartAngle, arc->EndAngle);
        return;
      }
      case kStructIdDwgEntityLine: {
        const auto* line = static_cast<const DwgEntityLine*>(entity);
        box.Add(line->StartPt);
        box.Add(line->EndPt);
        return;
      }
      case kStructIdDwgEntityPoint: box.Add(static_cast<const DwgEntityPoint*>(entity)->Center); return;
      case kStructIdDwgEntityPLine: {
        auto* pline = static_cast<DwgEntityPLine*>(entity);
        // Recomputed on every visit, so the values cached in the entity are refreshed as a side
        // effect of walking the list.
        CalcDwgPLineExtents(pline);
        // Without vertices the call above leaves the cached values as they were, so they must not
        // be added.
        if (pline->PLine.FirstVertex) {
          box.Add(pline->MinX, pline->MinY);
          box.Add(pline->MaxX, pline->MaxY);
        }
        return;
      }
      case kStructIdDwgEntityText: {
        const auto* text = static_cast<const DwgEntityText*>(entity);
        AddTextBox(box, text->TextFont, sCharPtr(text->Text));
        return;
      }
      case kStructIdDwgEntityEllipse: AddEllipse(box, *static_cast<const DwgEntityEllipse*>(entity)); return;
      default: {
        DwgExternalEntityFunctions* functions = FindExternalFuncFromObject(entity);
        // The handler gets pointers into the running box itself, so whatever it reports widens the
        // box in place and there is nothing to merge afterwards.
        if (functions && functions->ExtentsFunc)
          CallEntityHandler<ExtentsHandlerFn>(functions->ExtentsFunc, entity, &box.MinX, &box.MinY,
                                              &box.MaxX, &box.MaxY, DwgExtentsSink);
        return;
      }
    }
  }

  std::map<std::pair<const DwgEntityBlock*, int32_t>, Box> memo_;
};

// Turns the empty markers into zeros so they don't reach callers. Only the result, 0 for empty and
// 1 otherwise, tells an empty list from a single point at the origin. Any output pointer may be
// null.
int32_t Report(const Box& box, double* minX, double* minY, double* maxX, double* maxY) {
  const bool empty = box.Empty();
  if (minX) *minX = empty ? 0.0 : box.MinX;
  if (minY) *minY = empty ? 0.0 : box.MinY;
  if (maxX) *maxX = empty ? 0.0 : box.MaxX;
  if (maxY) *maxY = empty ? 0.0 : box.MaxY;
  return empty ? 0 : 1;
}

}  // namespace

int32_t CalcDwgPLineExtents(DwgEntityPLine* entity) {
  // A polyline without vertices keeps its old cached extents, and the result is still 1.
  if (!entity || !entity->PLine.FirstVertex) return 1;
  const Box box = PolylineBox(entity->PLine);
  entity->MinX = box.MinX;
  entity->MinY = box.MinY;
  entity->MaxX = box.MaxX;
  entity->MaxY = box.MaxY;
  return 1;
}

int32_t CalcDwgEntityListExtents(DwgEntity* first, int32_t depth, double* minX, double* minY, double* maxX,
                                 double* maxY) {
  ExtentsWalk walk;
  return Report(walk.List(first, depth), minX, minY, maxX, maxY);
}

// The emptiness result is dropped here: a null or empty block yields four zeros and 1.
int32_t CalcBlockExtents(DwgEntityBlock* block, double* minX, double* minY, double* maxX, double* maxY) {
  CalcDwgEntityListExtents(block ? static_cast<DwgEntity*>(block->Entities.Head) : nullptr, kExtentsDepth, minX,
                           minY, maxX, maxY);
  return 1;
}

int32_t CalcViewExtents(DwgEntityView* view, double* minX, double* minY, double* maxX, double* maxY) {
  CalcDwgEntityListExtents(GetViewFirstEntity(view), kExtentsDepth, minX, minY, maxX, maxY);
  return 1;
}

int32_t DwgExtentsSink(DoFuncData* context) {
  if (!context) return 1;
  const auto* data = static_cast<const DwgExtentsSinkData*>(context->SinkData);
  // If any of the four targets is missing nothing is widened, but the primitive is still marked as
  // consumed below.
  if (data && data->MinX && data->MinY && data->MaxX && data->MaxY) {
    Extents extents{data->MinX, data->MinY, data->MaxX, data->MaxY};
    switch (context->PrimitiveKind) {
      case kPrimitiveArc:
        AddArcBox(extents, context->ArcCentre, context->ArcRadius, context->ArcStartAngle, context->ArcEndAngle);
        break;
      case kPrimitiveArcSegment:
        AddArcBox(extents, context->SegmentCentre, context->SegmentRadius, context->SegmentStartAngle,
                  context->SegmentEndAngle);
        // The two side points are added separately because the arc's box need not contain them.
        extents.Add(context->SegmentSide1);
        extents.Add(context->SegmentSide2);
        break;
      case kPrimitiveCircle:
        extents.Add(context->CircleCentre.x - context->CircleRadius, context->CircleCentre.y - context->CircleRadius);
        extents.Add(context->CircleCentre.x + context->CircleRadius, context->CircleCentre.y + context->CircleRadius);
        break;
      case kPrimitiveText:
        AddTextBox(extents, data->Drawing ? data->Drawing->CurrentFont : nullptr, context->TextString);
        break;
      case kPrimitivePolyline:
        if (context->PolyLine)
          for (const sPLineVertex* v = context->PolyLine->FirstVertex; v; v = v->Next) extents.Add(v->Point);
        break;
      default: break;
    }
  }
  // Clears the primitive after use; the 1 returned lets the drawing go on.
  context->PrimitiveKind = kPrimitiveNone;
  return 1;
}
