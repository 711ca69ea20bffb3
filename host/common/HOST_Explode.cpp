// Explode of the system's objects into plain host entities: the object is
// drawn once more into ExplodeSink, which makes one host entity per
// primitive with the layer, line type, colour and line weight the drawing
// would show.
#include "host/common/HOST_Explode.h"

#include <cmath>
#include <string>

#include "DoFuncData.h"
#include "host/common/HOST_DrawBridge.h"
#include "host/common/HOST_ObjectClasses.h"
#include "kovex/kvdbents.h"
#include "lib_dwg.h"
#include "lib_geom.h"
#include "Styles.h"

namespace {

// Terrain-following curves are drawn with this many segments a full turn.
constexpr double kSegmentsPerTurn = 64.0;

KvDbArc* HostArc(const KvGePoint3d& centre, double radius, double start, double end) {
  auto* arc = new KvDbArc();
  arc->setCenter(centre);
  arc->setRadius(radius);
  arc->setStartAngle(start);
  arc->setEndAngle(end);
  return arc;
}

KvDbEntity* ArcOrTerrainPolyline(DoFuncData* context, const sPoint& centre, double radius, double start, double end) {
  double elevation = 0;
  if (GetPrimitiveElevation(context, centre, 0, &elevation)) {
    const double sweep = ClockWiseAngleBetween(start, end);
    // A sweep too small for one segment still gets one.
    const int32_t n = std::max<int32_t>(1, static_cast<int32_t>(sweep * kSegmentsPerTurn / kTwoPi));
    auto* line = new KvDb3dPolyline();
    for (int32_t i = 0; i <= n; ++i) {
      const double angle = start + i * sweep / n;
      const sPoint at{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), centre.z};
      double z = 0;
      GetPrimitiveElevation(context, at, 0, &z);
      KvDbObjectId id;
      line->appendVertex(id, new KvDb3dPolylineVertex(KvGePoint3d{at.x, at.y, z}));
    }
    return line;
  }
  return HostArc(KvGePoint3d{centre.x, centre.y, elevation + centre.z}, radius, start, end);
}

// The curved edge of an arc segment stays an arc on a terrain too, lifted
// by the ground's elevation at its centre: it pairs with the straight sides
// drawn before it.
KvDbArc* SegmentArc(DoFuncData* context) {
  const sPoint& centre = context->SegmentCentre;
  double elevation = 0;
  GetPrimitiveElevation(context, centre, 0, &elevation);
  return HostArc(KvGePoint3d{centre.x, centre.y, elevation + centre.z}, context->SegmentRadius,
                 context->SegmentStartAngle, context->SegmentEndAngle);
}

// Every entity made starts from the database's current layer, line type,
// colour, line weight and line-type scale: the source's drawing, else the
// working one.
void TakeDatabaseDefaults(const KvDbEntity* source, KvDbEntity* made) { made->setDatabaseDefaults(source->database()); }

KvDbEntity* CircleOrTerrainPolyline(DoFuncData* context, const sPoint& centre, double radius) {
  double elevation = 0;
  if (GetPrimitiveElevation(context, centre, 0, &elevation)) {
    auto* line = new KvDb3dPolyline();
    for (int32_t i = 0; i < static_cast<int32_t>(kSegmentsPerTurn); ++i) {
      const double angle = kPi + i * kTwoPi / kSegmentsPerTurn;
      const sPoint at{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle), centre.z};
      double z = 0;
      GetPrimitiveElevation(context, at, 0, &z);
      KvDbObjectId id;
      line->appendVertex(id, new KvDb3dPolylineVertex(KvGePoint3d{at.x, at.y, z}));
    }
    // Closed, so that the last of the 64 segments joins the first vertex.
    line->makeClosed();
    return line;
  }
  return new KvDbCircle(KvGePoint3d{centre.x, centre.y, elevation + centre.z}, KvGeVector3d{0, 0, 1}, radius);
}

KvDbPolyline* Polyline(const std::vector<sPoint>& points, const std::vector<double>& bulges) {
  auto* line = new KvDbPolyline();
  for (size_t i = 0; i < points.size(); ++i)
    line->addVertexAt(static_cast<uint32_t>(i), KvGePoint2d{points[i].x, points[i].y}, bulges[i]);
  return line;
}

}  // namespace

int32_t CopyEntityProperties(DoFuncData* context, const KvDbEntity* source, KvDbEntity* entity) {
  if (!context || !source || !entity) return 1;
  entity->setLayer(source->layer());
  entity->setLinetypeScale(source->linetypeScale());
  entity->setLinetype(source->linetype());
  entity->setLineWeight(source->lineWeight());
  if (auto* object = swpaCorvaldGeneralEntity::cast(source)) {
    auto* owner = const_cast<swpaCorvaldGeneralEntity*>(object);
    KvDbObjectId id;
    if (owner->GetLayerID(context, id) == 1 && !id.isNull()) entity->setLayer(id);
    if (owner->GetLineTypeID(context, id) == 1 && !id.isNull()) entity->setLinetype(id);
  }
  EntityAttribDetails* attributes = context->CurrentAttributes;
  if (attributes && attributes->LineTypeScale > 0)
    entity->setLinetypeScale(source->linetypeScale() * attributes->LineTypeScale / 1000.0);
  // Without attributes the sinks set neither: the entity keeps the
  // drawing's default colour and the source's line weight.
  if (attributes) {
    entity->setColor(EntityColourOf(attributes));
    entity->setLineWeight(EntityLineWeightOf(context, attributes));
  }
  return 1;
}

int32_t ConvertPrimitiveToEntity(DoFuncData* context, const KvDbEntity* source, KvDbEntity** entity,
                                 KvDbHatch** hatch, std::vector<KvDbEntity*>* set) {
  if (hatch) *hatch = nullptr;
  if (entity) *entity = nullptr;
  if (!context || !entity || !source) return 1;
  ApplyZOrder(context);
  KvDbEntity* made = nullptr;
  switch (context->PrimitiveKind) {
    case kPrimitiveArc:
      made = ArcOrTerrainPolyline(context, context->ArcCentre, context->ArcRadius, context->ArcStartAngle,
                                  context->ArcEndAngle);
      break;
    case kPrimitiveArcSegment: {
      // The sides first, then the arc.
      if (!DropsPathLine(context)) {
        context->PrimitiveKind = kPrimitiveArcSegmentSides;
        KvDbEntity* sides = nullptr;
        KvDbHatch* sidesHatch = nullptr;
        ConvertPrimitiveToEntity(context, source, &sides, &sidesHatch, nullptr);
        if (set) {
          if (sides) set->push_back(sides);
          if (sidesHatch) set->push_back(sidesHatch);
        } else {
          delete sides;
          delete sidesHatch;
        }
      }
      made = SegmentArc(context);
      break;
    }
    case kPrimitiveArcSegmentSides:
      made = Polyline({context->SegmentStartPoint, context->SegmentSide1, context->SegmentSide2,
                       context->SegmentEndPoint},
                      {0, 0, 0, 0});
      break;
    case kPrimitiveCircle:
      made = CircleOrTerrainPolyline(context, context->CircleCentre, context->CircleRadius);
      break;
    case kPrimitiveText:
      if (context->TextString && context->TextString[0] && context->TextHeight != 0) {
        const std::u16string text(context->TextString);
        auto* host = new KvDbText();
        host->setPosition(KvGePoint3d{context->TextPosition.x, context->TextPosition.y, context->TextPosition.z});
        host->setTextString(text);
        host->setHeight(context->TextHeight);
        host->setRotation(context->TextAngle);
        host->setWidthFactor(context->TextWidth / static_cast<double>(text.size()) / context->TextHeight);
        made = host;
      }
      break;
    case kPrimitivePolyline:
      if (context->PolyLine) {
        // The drawers hand over straight segments (kerbs and rows emit
        // their arcs as arc primitives), so every bulge is 0.
        std::vector<sPoint> points;
        for (const sPLineVertex* v = context->PolyLine->FirstVertex; v; v = v->Next) points.push_back(v->Point);
        if (points.empty()) break;
        const std::vector<double> bulges(points.size(), 0.0);
        KvDbPolyline* line = Polyline(points, bulges);
        line->setElevation(context->ZDepth);
        if (points.size() > 3 && points.back().x == points.front().x && points.back().y == points.front().y)
          line->setClosed(true);
        made = line;
        const bool filled = context->Fill || (context->Attributes && (context->Attributes->ReportFlags & 0x2));
        if (context->Closed && points.size() > 2 && filled && hatch) {
          auto* solid = new KvDbHatch();
          solid->setNormal(KvGeVector3d{0, 0, 1});
          solid->setElevation(context->ZDepth);
          solid->setAssociative(true);
          solid->setPatternScale(1.0);
          solid->setPatternAngle(45.0);
          solid->setHatchStyle(KvDbHatch::kNormal);
          solid->setPattern(KvDbHatch::kPreDefined, u"SOLID");
          TakeDatabaseDefaults(source, solid);
          CopyEntityProperties(context, source, solid);
          std::vector<KvGePoint2d> loop;
          for (const sPoint& p : points) loop.push_back(KvGePoint2d{p.x, p.y});
          loop.push_back(loop.front());
          std::vector<double> loopBulges = bulges;
          loopBulges.push_back(bulges.front());
          solid->appendLoop(KvDbHatch::kPolyline, loop, loopBulges);
          solid->evaluateHatch();
          *hatch = solid;
        }
      }
      break;
    default:
      break;
  }
  context->PrimitiveKind = kPrimitiveNone;
  if (made) {
    TakeDatabaseDefaults(source, made);
    CopyEntityProperties(context, source, made);
  }
  *entity = made;
  return 1;
}

int32_t ExplodeSink(DoFuncData* context) {
  auto* sink = context ? static_cast<ExplodeSinkData*>(context->SinkData) : nullptr;
  if (!sink) return 1;
  if (DropsPathLine(context)) {
    context->PrimitiveKind = kPrimitiveNone;
    return 1;
  }
  KvDbEntity* entity = nullptr;
  KvDbHatch* hatch = nullptr;
  ConvertPrimitiveToEntity(context, sink->Entity, &entity, &hatch, sink->Set);
  if (entity) sink->Set->push_back(entity);
  if (hatch) sink->Set->push_back(hatch);
  return 1;
}
