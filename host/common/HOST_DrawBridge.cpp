// The draw bridge: world and viewport draw of the custom entities and the
// sinks that hand their primitives to the host.
#include "host/common/HOST_DrawBridge.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>

#include "DoFuncData.h"
#include "DrawingSettings.h"
#include "LineDetails.h"
#include "Slots.h"
#include "clay/CLAY_Reports.h"
#include "clay/CLAY_Styles.h"
#include "drv/DRV_PATH.h"
#include "dwg/DWG_BulgeArcs.h"
#include "host/common/HOST_ObjectClasses.h"
#include "jtn/JTN_Junction.h"
#include "lib_geom.h"

namespace {

// Carries primitives from an entity's drawer to the host. Both draw methods of the entity go
// through DrawThroughSink, which sets up a context with a sink and runs cvdDraw; each primitive
// emitted then comes back to DrawSink, which filters it, adjusts its depth, sets the host's traits
// and calls its geometry. The context is the shared state of one draw: it holds the primitive, the
// depth, the outcome of the terrain check and the Abort flag by which a stop of the host reaches
// later primitives. The last two functions give colour and line weight by the same rules outside a
// draw.
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Attribute flags of the display attributes.
constexpr int16_t kColourByBlock = 0x01;
constexpr int16_t kColourByLayer = 0x02;
constexpr int16_t kLineWeightByBlock = 0x40;
constexpr int16_t kLineWeightByLayer = 0x80;
// ReportFlags of an attribute block: the component fills and sorts below.
constexpr int32_t kReportFlagFilledBelow = 0x2;
// Depth between two neighbouring order indexes, before the object's distance factor is applied.
constexpr double kZOrderStep = 2000.0;
// Curves that follow a terrain, and bulges, are drawn with this many
// segments a full turn.
constexpr int32_t kSegmentsPerTurn = 64;
// While dragging, long polylines keep one point every this many pixels.
constexpr int32_t kThinnedFromVertices = 16;
// Multiplied by the size of a pixel to give the least distance between two kept points.
constexpr double kThinningPixels = 5.0;
constexpr int32_t kSurfaceDraped = 0x1;

KvGePoint3d Point(const sPoint& p) { return {p.x, p.y, p.z}; }

bool FollowsTerrain(int32_t structId) {
  return structId == kStructIdPathHeader || structId == kStructIdJunctionRoundabout ||
         structId == kStructIdJunctionIntersection;
}

// The drawing-distance factor of the object drawn (1 for none).
double DistanceScale(const DoFuncData* context) {
  // A stored factor of 0 is read as not set, so depths are not scaled away to nothing.
  const auto* object = static_cast<const CorvaldCadEntity*>(context->CoreObject);
  const double factor = object ? object->HostData.DBUToDUFactorDistance : 0.0;
  return factor == 0.0 ? 1.0 : factor;
}

// Settings put in the context win over those of the object drawn. The result is null when neither
// has any.
DrawingSettings* SettingsOf(const DoFuncData* context) {
  if (context->Settings) return context->Settings;
  const auto* object = static_cast<const CorvaldCadEntity*>(context->CoreObject);
  return object ? object->HostData.DrawingSettings : nullptr;
}

// The palette's index of an RGB it holds exactly, else the true colour.
KvCmColor HostColourOf(int32_t rgb) {
  // The pen found need not match the colour exactly, so it is turned back into an RGB and used
  // just when the two agree.
  const int32_t pen = GetKovexPenFromRGB(rgb);
  if (pen > 0 && GetRGBFromKovexPen(pen) == rgb) return KvCmColor::fromIndex(static_cast<int16_t>(pen));
  // The red byte is the lowest.
  return KvCmColor::fromRgb(static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb >> 16));
}

// Null attributes leave the host's colour as it is. By block is tested before by layer and wins
// when both flags are set.
void SetColour(KvGiSubEntityTraits& traits, const EntityAttribDetails* attributes, HostDrawSinkData& sink) {
  if (!attributes) return;
  if (attributes->AttribFlags & kColourByBlock) {
    traits.setTrueColor(KvCmColor::byBlock());
  } else if (attributes->AttribFlags & kColourByLayer) {
    traits.setTrueColor(KvCmColor::byLayer());
  } else {
    // The sink remembers the last colour it converted, which spares the palette search for a run
    // of primitives in one colour.
    if (!sink.HaveColour || sink.ColourRgb != attributes->RGB) {
      sink.Colour = HostColourOf(attributes->RGB);
      sink.ColourRgb = attributes->RGB;
      sink.HaveColour = true;
    }
    if (sink.Colour.method == KvCmColor::kByACI)
      traits.setColor(sink.Colour.index);
    else
      traits.setTrueColor(sink.Colour);
  }
}

// The by-block and by-layer flags come before any line weight of its own. The one found by its id
// is kept in the attributes for the next primitive; if none is found, the host default is used and
// the search is repeated next time.
int32_t LineWeight(DoFuncData* context, EntityAttribDetails* attributes) {
  if (attributes->AttribFlags & kLineWeightByBlock) return kKvGiLineWeightByBlock;
  if (attributes->AttribFlags & kLineWeightByLayer) return kKvGiLineWeightByLayer;
  if (!attributes->LineWeight) attributes->LineWeight = FindMatchingLineWeight(SettingsOf(context), attributes->LineWeightID);
  return attributes->LineWeight ? attributes->LineWeight->Value : kKvGiLineWeightByDefault;
}

// The points of a bulged segment between two vertices, the ends left out.
void AppendBulge(const sPLineVertex& from, const sPLineVertex& to, DoFuncData* context,
                 std::vector<KvGePoint3d>& points) {
  sPoint centre{};
  // Without a centre no points are added, and the two vertices are joined by a straight line.
  if (!BulgeArcCentre(&from.Point, &to.Point, from.Bulge, &centre)) return;
  const double sweep = ArcAngleFromBulge(from.Bulge);
  // A quarter turn gives 64 / 4 = 16 segments and so 15 points between the ends. The absolute
  // value is for the count alone; the sign of the sweep still decides which way the points run.
  const int32_t n =
      std::max(1, static_cast<int32_t>(std::ceil(std::fabs(sweep) * kSegmentsPerTurn / kTwoPi)));
  const double radius = std::hypot(from.x - centre.x, from.y - centre.y);
  const double start = std::atan2(from.y - centre.y, from.x - centre.x);
  for (int32_t k = 1; k < n; ++k) {
    const double t = static_cast<double>(k) / n;
    const double angle = start + sweep * t;
    const sPoint at{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), 0.0};
    double elevation = 0.0;
    // The default is 0 because the vertices' own z, interpolated along the bulge, and the depth
    // are added below: from z 0 to z 8, the fourth of 16 steps adds 2. PolylinePrimitivePoints
    // treats the vertices the same way, so the points join without a jump.
    GetPrimitiveElevation(context, at, 0.0, &elevation);
    points.push_back({at.x, at.y, elevation + from.z + (to.z - from.z) * t + context->ZDepth});
  }
}

// A circle or an arc that follows the terrain: n + 1 points from `start`
// through `sweep` (closed: n points round the full turn).
void TerrainCurve(DoFuncData* context, const sPoint& centre, double radius, double start, double sweep, int32_t n,
                  bool closed, std::vector<KvGePoint3d>& points) {
  points.clear();
  // A closed curve leaves out the repeated start, since the host's polygon joins the last point to
  // the first.
  const int32_t count = closed ? n : n + 1;
  for (int32_t i = 0; i < count; ++i) {
    const double angle = start + i * sweep / n;
    const sPoint at{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), centre.z};
    // The depth is just the fallback here: where ground is found, its elevation takes the place of
    // the depth and is not added to it.
    double elevation = context->ZDepth;
    GetPrimitiveElevation(context, at, context->ZDepth, &elevation);
    points.push_back({at.x, at.y, elevation});
  }
}

// Answers 1 to let the drawer go on and 0 to stop it. PrimitiveKind is reset once a primitive is
// dealt with, whether drawn or dropped.
int32_t DrawSink(DoFuncData* context, int64_t marker) {
  if (!context) return 0;
  if (context->Abort) return 0;
  auto* sink = static_cast<HostDrawSinkData*>(context->SinkData);
  // With no host draw to write to, the primitive is dropped but the drawer may run on.
  if (!sink || !sink->Draw) {
    context->PrimitiveKind = kPrimitiveNone;
    return 1;
  }
  KvGiCommonDraw& draw = *sink->Draw;
  const bool hostDragging = draw.isDragging();
  // The flag is set and not cleared, so the drawer and the elevation lookup see the drag for the
  // rest of this context.
  if (hostDragging) context->Dragging = 1;

  if (context->ProxyDraw && DropsPathLine(context)) {
    context->PrimitiveKind = kPrimitiveNone;
    return 1;
  }

  const int32_t kind = context->PrimitiveKind;
  const ReportAttribDetails* block = context->Attributes;
  const bool filledBelow = block && (block->ReportFlags & kReportFlagFilledBelow);
  // Has to come before the points are built, because they take their z from ZDepth.
  ApplyZOrder(context);

  KvGiSubEntityTraits& traits = draw.subEntityTraits();
  traits.setSelectionMarker(marker);
  swpaCorvaldGeneralEntity* entity = sink->Entity;
  KvDbObjectId id;
  // During a drag the layer, line weight and line type are skipped and colour is still set, which
  // keeps each redraw short.
  if (!hostDragging && entity && entity->GetLayerID(context, id) == 1) {
    traits.setLayer(id);
    traits.setSelectionMarker(marker);
  }
  EntityAttribDetails* attributes = context->CurrentAttributes;
  SetColour(traits, attributes, *sink);
  if (!hostDragging) {
    if (attributes) traits.setLineWeight(LineWeight(context, attributes));
    double scale = entity ? entity->linetypeScale() : 1.0;
    // The attribute's scale is in thousandths and multiplies the entity's own: 2500 gives a factor
    // of 2.5. Values below 1 count as not set.
    if (attributes && attributes->LineTypeScale >= 1) scale *= attributes->LineTypeScale / 1000.0;
    traits.setLineTypeScale(scale);
    if (entity && entity->GetLineTypeID(context, id) == 1) traits.setLineType(id);
  }
  // Arcs, circles and text go out unfilled even when the context asks for a fill.
  const bool curve = kind == kPrimitiveArc || kind == kPrimitiveCircle || kind == kPrimitiveText;
  traits.setFillType(!curve && (context->Fill || filledBelow) ? kKvGiFillAlways : kKvGiFillNever);

  KvGiGeometry& geometry = draw.geometry();
  std::vector<KvGePoint3d>& points = sink->Points;
  bool stop = false;
  double elevation = 0.0;
  switch (kind) {
    case kPrimitiveArc:
      // Serves as a test here: true means the object follows ground, and the arc must be broken
      // into points with an elevation each. Otherwise the host can draw a true arc through three
      // points.
      if (GetPrimitiveElevation(context, context->ArcCentre, context->ZDepth, &elevation)) {
        const double sweep = ClockWiseAngleBetween(context->ArcStartAngle, context->ArcEndAngle);
        // At least one segment: an arc shorter than one segment of the
        // full turn still joins its ends.
        const int32_t n = std::max(1, static_cast<int32_t>(sweep * kSegmentsPerTurn / kTwoPi));
        TerrainCurve(context, context->ArcCentre, context->ArcRadius, context->ArcStartAngle, sweep, n, false, points);
        stop = geometry.polyline(static_cast<int32_t>(points.size()), points.data());
      } else {
        stop = geometry.circularArc(Point(context->ArcStartPoint), Point(context->ArcMidPoint),
                                    Point(context->ArcEndPoint));
      }
      break;
    case kPrimitiveArcSegment:
      stop = geometry.circularArc(Point(context->SegmentStartPoint), Point(context->SegmentMidPoint),
                                  Point(context->SegmentEndPoint));
      // The arc is one edge of the outline; the other three run from its start over the two side
      // points to its end. They are left out once the host has asked to stop.
      if (!stop && !context->Abort) {
        const KvGePoint3d sides[4] = {Point(context->SegmentStartPoint), Point(context->SegmentSide1),
                                      Point(context->SegmentSide2), Point(context->SegmentEndPoint)};
        stop = geometry.polyline(4, sides);
      }
      break;
    case kPrimitiveCircle: {
      const sPoint& c = context->CircleCentre;
      const double r = context->CircleRadius;
      if (GetPrimitiveElevation(context, c, context->ZDepth, &elevation)) {
        // Starts at the left of the circle and goes once round in 64 points.
        TerrainCurve(context, c, r, std::numbers::pi, kTwoPi, kSegmentsPerTurn, true, points);
        stop = geometry.polygon(static_cast<int32_t>(points.size()), points.data());
      } else {
        // The host takes a circle through three points, here those at 0, 90 and 180 degrees.
        stop = geometry.circle({c.x + r, c.y, c.z}, {c.x, c.y + r, c.z}, {c.x - r, c.y, c.z});
      }
      break;
    }
    case kPrimitiveText: {
      const std::u16string_view text = context->TextString ? std::u16string_view(context->TextString) : u"";
      // Guards the two divisions below, by the number of characters and by the height.
      if (!text.empty() && context->TextHeight != 0.0) {
        // The host wants the width of a character relative to its height: a width of 30 for 5
        // characters of height 10 gives 0.6.
        const double width = context->TextWidth / static_cast<double>(text.size()) / context->TextHeight;
        stop = geometry.text(Point(context->TextPosition), {0, 0, 1},
                             {std::cos(context->TextAngle), std::sin(context->TextAngle), 0}, context->TextHeight,
                             width, 0.0, text);
      }
      break;
    }
    case kPrimitivePolyline:
      if (context->PolyLine) {
        const bool closed = PolylinePrimitivePoints(context, points);
        const int32_t count = static_cast<int32_t>(points.size());
        // A polygon needs at least three points; a closed line with fewer is drawn as an open one.
        if (closed && count > 2)
          stop = geometry.polygon(count, points.data());
        else if (count > 0)
          stop = geometry.polyline(count, points.data());
      }
      break;
    default:
      break;
  }
  // A stop is remembered in the context, so every later primitive of this draw is turned away at
  // the top.
  if (stop) context->Abort = 1;
  context->PrimitiveKind = kPrimitiveNone;
  return context->Abort ? 0 : 1;
}

// The traits a draw finds, put back after the object drew.
class SavedTraits {
 public:
  explicit SavedTraits(KvGiSubEntityTraits& traits)
      : traits_(traits),
        colour_(traits.trueColor()),
        lineType_(traits.lineTypeId()),
        layer_(traits.layerId()),
        scale_(traits.lineTypeScale()) {}
  // Line weight, fill type and selection marker are not among the traits put back.
  ~SavedTraits() {
    traits_.setTrueColor(colour_);
    traits_.setLineType(lineType_);
    traits_.setLayer(layer_);
    traits_.setLineTypeScale(scale_);
  }
  // A copy would put the traits back a second time, at the end of its own life.
  SavedTraits(const SavedTraits&) = delete;
  SavedTraits& operator=(const SavedTraits&) = delete;

 private:
  KvGiSubEntityTraits& traits_;
  KvCmColor colour_;
  KvDbObjectId lineType_, layer_;
  double scale_;
};

bool ForProxyOrExplode(KvGiRegenType regen) { return regen == kKvGiForExplode || regen == kKvGiSaveWorldDrawForProxy; }

// Plots and PostScript output are treated like proxy graphics, so DropsPathLine applies to them
// too. The host may give no context, and then the regen type alone decides.
bool ProxyDrawOf(KvGiCommonDraw* draw) {
  const KvGiContext* host = draw->context();
  return (host && (host->isPlotGeneration() || host->isPostScriptOut())) || ForProxyOrExplode(draw->regenType());
}

// Runs the entity's drawer into a sink over the host draw; the traits in
// force come back afterwards.
void DrawThroughSink(swpaCorvaldGeneralEntity* entity, KvGiCommonDraw* draw, EmitPrimitiveFn sink,
                     double dragPixelSize, bool dragging) {
  // Declared first and so destroyed last, after the drawer has run and the context is gone.
  SavedTraits saved(draw->subEntityTraits());
  HostDrawSinkData data;
  data.Draw = draw;
  data.Entity = entity;
  // A new context for each draw, so that depth changes, the terrain check and a stop do not carry
  // over to the next one.
  DoFuncData context;
  context.EmitPrimitive = sink;
  context.SinkData = &data;
  context.EntityObject = entity->CoreRecord;
  context.DragPixelSize = dragPixelSize;
  context.ProxyDraw = ProxyDrawOf(draw) ? 1 : 0;
  entity->cvdDraw(&context, dragging ? kDrawModeDragging : kDrawModeDisplay);
}

}  // namespace

int32_t WorldDrawSink(DoFuncData* context) { return DrawSink(context, 1); }
int32_t ViewportDrawSink(DoFuncData* context) { return DrawSink(context, 0); }

// Answers true just when ground was found at the point; in all other cases the elevation is
// defaultZ. DrawSink relies on the answer to choose between its own points and the host's curves.
bool GetPrimitiveElevation(DoFuncData* context, const sPoint& point, double defaultZ, double* elevation) {
  *elevation = defaultZ;
  auto* object = static_cast<CorvaldCadEntity*>(context->EntityObject);
  if (!object || !FollowsTerrain(object->Header.StructID)) return false;
  HostInterfaceData& host = object->HostData;
  // The view is asked once for each context and the outcome kept, as this runs for every point. In
  // a drag seen in plan the heights would not show, so the ground lookups are turned off for the
  // whole draw.
  if (!context->TerrainChecked) {
    if (context->Dragging || (host.InJig && host.IsDragging)) {
      int32_t planView = 0;
      if (GetHostCadViewDetails(nullptr, nullptr, &planView, nullptr, nullptr) == 1 && planView)
        context->NoTerrainElevation = 1;
    }
    context->TerrainChecked = 1;
  }
  if (context->NoTerrainElevation || (host.SurfaceFlags & kSurfaceDraped) == 0) return false;
  double ground = defaultZ;
  if (GetGroundElevationAtPoint(context, object, 0, context->Dragging, &point, &ground, defaultZ, 0) != 1) return false;
  *elevation = ground;
  return true;
}

// Fills points with what the host should draw and answers whether to draw it as a polygon.
bool PolylinePrimitivePoints(DoFuncData* context, std::vector<KvGePoint3d>& points) {
  points.clear();
  const sPLine* line = context->PolyLine;
  const sPLineVertex* first = sPLine::GetFirstVertex(line);
  if (!first) return false;
  // Thinning needs a pixel size, which subViewportDraw supplies during a drag; a line of 16
  // vertices or fewer keeps them all.
  const bool thin = context->DragPixelSize != 0.0 && context->Dragging && context->Object &&
                    sPLine::Vertexes(line) > kThinnedFromVertices;
  // Distances are compared as squares to avoid roots. With a pixel of 0.2 units the limit is 1
  // unit, so vertices within 1 unit of the last kept one are skipped.
  const double limit = kThinningPixels * context->DragPixelSize;
  const double limitSquared = limit * limit;
  auto add = [&](const sPLineVertex& v) {
    double elevation = 0.0;
    GetPrimitiveElevation(context, v.Point, 0.0, &elevation);
    points.push_back({v.x, v.y, elevation + v.z + context->ZDepth});
  };
  const sPLineVertex* kept = nullptr;
  for (const sPLineVertex* v = first; v; v = v->Next) {
    // The first vertex has nothing before it and the last has no Next, so both ends of the line
    // are kept however close the points are.
    if (thin && kept && v->Next) {
      const double dx = v->x - kept->x, dy = v->y - kept->y;
      if (dx * dx + dy * dy <= limitSquared) continue;
    }
    // A bulge belongs to the segment from its own vertex to the next one. Thinning may skip that
    // next vertex, so a thinned line is drawn straight.
    if (!thin && kept && kept->Bulge != 0.0) AppendBulge(*kept, *v, context, points);
    add(*v);
    kept = v;
  }
  bool closed = context->Closed != 0;
  const sPLineVertex* last = line->LastVertex;
  // The closing segment has no next vertex in the loop, so its bulge is added here.
  if (closed && !thin && last != first && last->Bulge != 0.0) AppendBulge(*last, *first, context, points);
  // A line that comes back to its first point is closed even if the context does not say so: a
  // square given as five points becomes a polygon of four.
  if (points.size() > 3 && points.back() == points.front()) {
    points.pop_back();
    closed = true;
  }
  return closed;
}

// ---------------------------------------------------------------------------
// World and viewport draw of the custom entities

bool swpaCorvaldGeneralEntity::subWorldDraw(KvGiWorldDraw* draw) {
  if (!CoreRecord) return true;
  // World draw serves just explode and proxy graphics; for any other regen it draws nothing and
  // answers false, and the display comes from subViewportDraw.
  if (!ForProxyOrExplode(draw->regenType())) return false;
  HostInterfaceData& host = CoreRecord->HostData;
  const uint8_t dragging = host.IsDragging;
  const bool hostDragging = draw->isDragging();
  if (hostDragging) host.IsDragging = 1;
  DrawThroughSink(this, draw, WorldDrawSink, 0.0, hostDragging);
  // The drawer runs with the drag flag set, so the old value is put back afterwards. The record is
  // fetched again because it may have changed or gone during the draw.
  if (CoreRecord) CoreRecord->HostData.IsDragging = dragging;
  return true;
}

void swpaCorvaldGeneralEntity::subViewportDraw(KvGiViewportDraw* draw) {
  if (!CoreRecord) return;
  HostInterfaceData& host = CoreRecord->HostData;
  const uint8_t inJig = host.InJig;
  const uint8_t dragging = host.IsDragging;
  const bool hostDragging = draw->isDragging();
  // Both flags are needed: GetPrimitiveElevation takes the record as dragged when they are set
  // together.
  if (hostDragging) host.InJig = host.IsDragging = 1;
  double pixelSize = 0.0;
  if (hostDragging) {
    KvGePoint2d pixels;
    draw->viewport().getNumPixelsInUnitSquare({0, 0, 0}, pixels, false);
    // Turns pixels per unit into units per pixel: 5 pixels to a unit give 0.2. A count of 0 leaves
    // the size at 0, which switches thinning off.
    if (pixels.x != 0.0) pixelSize = 1.0 / std::fabs(pixels.x);
  }
  DrawThroughSink(this, draw, ViewportDrawSink, pixelSize, hostDragging);
  if (CoreRecord) {
    CoreRecord->HostData.InJig = inJig;
    CoreRecord->HostData.IsDragging = dragging;
  }
}

bool DropsPathLine(const DoFuncData* context) {
  // The path's own lines stay out of exploded and proxy graphics unless the
  // drawing keeps them.
  return context->Settings && context->Settings->PlotConstructionLines == 0 && context->PathItems;
}

// Lowers a filled component below what is drawn over it: index 0 goes down 2000 and index 2 goes
// down 6000, times the distance factor. An override applies to primitives of any kind, the normal
// index to closed polylines. Each call lowers the depth further, so it must run once for a
// primitive.
void ApplyZOrder(DoFuncData* context) {
  const ReportAttribDetails* block = context->Attributes;
  if (!block || !(block->ReportFlags & kReportFlagFilledBelow)) return;
  if (context->ZOrderOverride)
    context->ZDepth -= (context->ZOrderOverrideIndex * kZOrderStep + kZOrderStep) * DistanceScale(context);
  else if (context->PrimitiveKind == kPrimitivePolyline && context->Closed)
    context->ZDepth -= (context->ZOrderIndex * kZOrderStep + kZOrderStep) * DistanceScale(context);
}

// Null attributes give by layer here, whereas SetColour leaves the colour in force untouched.
KvCmColor EntityColourOf(const EntityAttribDetails* attributes) {
  if (!attributes) return KvCmColor::byLayer();
  // By block wins over by layer, as in the draw sinks.
  if (attributes->AttribFlags & kColourByBlock) return KvCmColor::byBlock();
  if (attributes->AttribFlags & kColourByLayer) return KvCmColor::byLayer();
  return HostColourOf(attributes->RGB);
}

// Shares LineWeight with the sinks, so a weight found here is also stored in the attributes.
int32_t EntityLineWeightOf(DoFuncData* context, EntityAttribDetails* attributes) {
  return attributes ? LineWeight(context, attributes) : kKvGiLineWeightByDefault;
}
