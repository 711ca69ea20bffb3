// Object snaps on the system's objects.
#include "host/common/HOST_Snaps.h"

#include <cmath>

#include "DoFuncData.h"
#include "host/common/HOST_ObjectClasses.h"
#include "kovex/kvdbsymtb.h"
#include "lib_dwg.h"
#include "lib_geom.h"

namespace {

// Large but finite, so that ordinary measures compare as smaller and the first element drawn is
// accepted.
constexpr double kNoLimit = 1e38;

KvGePoint3d Host(const sPoint& p) { return KvGePoint3d{p.x, p.y, p.z}; }

// Arcs and circles are weighed by how far the pick's squared plan distance
// from the centre lies from the squared radius, against the same best value
// and limit as the squared distances of straight elements.
double CurveMeasure(const sPoint& centre, double radius, const sPoint& pick) {
  // With radius 5, a pick 6 from the centre measures |36 - 25| = 11 and a pick 4 from it |16 - 25|
  // = 9. A straight element at distance 1 measures 1, so it wins over such a curve.
  return std::fabs(Distance2DSQRD(&centre, &pick) - radius * radius);
}

void KeepArc(OsnapCandidate& c, const sPoint& centre, double radius, const sPoint& start, const sPoint& middle,
             const sPoint& end) {
  const double measure = CurveMeasure(centre, radius, c.Pick);
  // Written as a negated less-than: an equal measure keeps the earlier element, and a measure that
  // is not a number is dropped.
  if (!(measure < c.Best)) return;
  c.Best = measure;
  c.Kind = kSnapArc;
  c.Centre = centre;
  c.Radius = radius;
  c.Start = start;
  c.Middle = middle;
  c.End = end;
}

// The caller supplies the measure because it differs: polyline segments are measured in space, the
// straight edges of an arc segment in plan.
void KeepSegment(OsnapCandidate& c, const sPoint& from, const sPoint& to, double measure) {
  if (!(measure < c.Best)) return;
  c.Best = measure;
  c.Kind = kSnapSegment;
  c.Start = from;
  c.End = to;
}

void KeepSegment3D(OsnapCandidate& c, const sPoint& from, const sPoint& to) {
  KeepSegment(c, from, to, DistanceToLine3DSQRD(&from, &to, 1, &c.Pick));
}

bool OnSwitchedOffLayer(OsnapCandidate& c, DoFuncData* context) {
  // Without an entity to ask, no element counts as hidden; the same holds below when the layer
  // cannot be opened.
  if (!c.Entity) return false;
  KvDbObjectId layerId;
  // An element without a layer of its own is drawn on the entity's.
  if (c.Entity->GetLayerID(context, layerId) != 1 || layerId.isNull()) layerId = c.Entity->layerId();
  KvDbLayerTableRecord* layer = nullptr;
  if (kvdbOpenObject(layer, layerId, Kv::kForRead) != Kv::eOk) return false;
  const bool off = layer->isOff();
  layer->close();
  return off;
}

void KeepPolyline(OsnapCandidate& c, const sPLine& line, int32_t envelopePass) {
  int32_t count = 0;
  for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) ++count;
  if (count == 0) return;
  // First a cheap rejection by the bounding box. For a box from (0, 0) to (10, 5) and a pick at
  // (13, 9), dx is 3, dy is 4 and h is 25. No segment can be nearer than its box, so if the best
  // is already 25 or less the whole polyline is skipped.
  if (envelopePass == 0 && count <= kSnapSegmentSearchVertices) {
    double minX = line.FirstVertex->x, maxX = minX, minY = line.FirstVertex->y, maxY = minY;
    for (const sPLineVertex* v = line.FirstVertex; v; v = v->Next) {
      minX = std::fmin(minX, v->x);
      maxX = std::fmax(maxX, v->x);
      minY = std::fmin(minY, v->y);
      maxY = std::fmax(maxY, v->y);
    }
    const double dx = c.Pick.x < minX ? minX - c.Pick.x : c.Pick.x > maxX ? c.Pick.x - maxX : 0.0;
    const double dy = c.Pick.y < minY ? minY - c.Pick.y : c.Pick.y > maxY ? c.Pick.y - maxY : 0.0;
    const double h = dx * dx + dy * dy;
    if (!(h < c.Best)) return;
    // With one vertex the box is the vertex itself, so h is already its squared plan distance.
    if (count == 1) {
      c.Best = h;
      c.Kind = kSnapPoint;
      c.Start = line.FirstVertex->Point;
      return;
    }
    for (const sPLineVertex* v = line.FirstVertex; v->Next; v = v->Next) KeepSegment3D(c, v->Point, v->Next->Point);
    return;
  }
  // Long polylines and envelopes: the vertex nearest the pick (the first of
  // equal ones), then its two segments.
  const sPLineVertex* nearest = line.FirstVertex;
  double best = Distance2DSQRD(&nearest->Point, &c.Pick);
  for (const sPLineVertex* v = nearest->Next; v; v = v->Next) {
    const double d = Distance2DSQRD(&v->Point, &c.Pick);
    if (d < best) {
      best = d;
      nearest = v;
    }
  }
  // An end vertex has just one neighbour, hence both tests. The second segment replaces the first
  // only when strictly nearer, and a lone vertex in an envelope pass keeps nothing.
  if (nearest->Next) KeepSegment3D(c, nearest->Point, nearest->Next->Point);
  if (nearest->Previous) KeepSegment3D(c, nearest->Previous->Point, nearest->Point);
}

}  // namespace

double OsnapLimit(double minSnapDistance) {
  // A distance of 2 gives the limit 8 and 0.5 gives 0.125; zero and negative distances give no
  // limit.
  return minSnapDistance > 0 ? minSnapDistance * minSnapDistance * minSnapDistance : kNoLimit;
}

int32_t OsnapSink(DoFuncData* context) {
  // The candidate lives in the context across calls, so each primitive drawn competes with the
  // best of those before it.
  auto* c = context ? static_cast<OsnapCandidate*>(context->SinkData) : nullptr;
  if (!c) return 1;
  if (!OnSwitchedOffLayer(*c, context)) {
    switch (context->PrimitiveKind) {
      case kPrimitiveArc:
        KeepArc(*c, context->ArcCentre, context->ArcRadius, context->ArcStartPoint, context->ArcMidPoint,
                context->ArcEndPoint);
        break;
      case kPrimitiveArcSegment: {
        KeepArc(*c, context->SegmentCentre, context->SegmentRadius, context->SegmentStartPoint,
                context->SegmentMidPoint, context->SegmentEndPoint);
        // The outline is closed by three straight edges: start to side 1, side 1 to side 2, side 2
        // to end. They compete with the arc just weighed, so the kept kind becomes a segment when
        // an edge is nearer.
        const sPoint* corners[] = {&context->SegmentStartPoint, &context->SegmentSide1, &context->SegmentSide2,
                                   &context->SegmentEndPoint};
        for (int i = 0; i < 3; ++i)
          KeepSegment(*c, *corners[i], *corners[i + 1], DistanceToLine2DSQRD(corners[i], corners[i + 1], 1, &c->Pick));
        break;
      }
      case kPrimitiveCircle: {
        // Weighed like an arc, but only the centre and radius are stored; Start, Middle and End
        // may still belong to an earlier element, so OsnapPoints does not read them for circles.
        const double measure = CurveMeasure(context->CircleCentre, context->CircleRadius, c->Pick);
        if (measure < c->Best) {
          c->Best = measure;
          c->Kind = kSnapCircle;
          c->Centre = context->CircleCentre;
          c->Radius = context->CircleRadius;
        }
        break;
      }
      case kPrimitivePolyline:
        if (context->PolyLine) KeepPolyline(*c, *context->PolyLine, context->EnvelopePass);
        break;
      default:
        break;
    }
  }
  // The primitive counts as consumed in every case, also when its layer is off or its kind is not
  // handled.
  context->PrimitiveKind = kPrimitiveNone;
  return 1;
}

void OsnapPoints(const OsnapCandidate& c, int32_t mode, std::vector<KvGePoint3d>& points) {
  // Modes 8 and 10 are answered alike. Points are appended to what the vector holds, and a mode
  // outside these four adds points only for a kept single point.
  const bool ends = mode == 1, middle = mode == 2, near = mode == 8 || mode == 10;
  // The point of the curve in the direction of the pick.
  const auto towardsPick = [&c]() {
    // For centre (0, 0), radius 5 and pick (6, 8) the result is (3, 4). The height is the
    // centre's, whatever the pick's is.
    const double angle = std::atan2(c.Pick.y - c.Centre.y, c.Pick.x - c.Centre.x);
    return KvGePoint3d{c.Centre.x + c.Radius * std::cos(angle), c.Centre.y + c.Radius * std::sin(angle), c.Centre.z};
  };
  switch (c.Kind) {
    case kSnapPoint:
      points.push_back(Host(c.Start));
      break;
    case kSnapSegment:
      if (ends) {
        points.push_back(Host(c.Start));
        points.push_back(Host(c.End));
      } else if (middle) {
        points.push_back(KvGePoint3d{(c.Start.x + c.End.x) / 2, (c.Start.y + c.End.y) / 2, (c.Start.z + c.End.z) / 2});
      } else if (near) {
        sPoint foot{};
        int32_t inside = 0;
        NearestPointOnLine(&c.Start, &c.End, 1, &c.Pick, &foot, &inside);
        // A foot reported as not inside is not offered, so the snap adds no point then.
        if (inside) points.push_back(Host(foot));
      }
      break;
    case kSnapArc:
      if (ends) {
        points.push_back(Host(c.Start));
        points.push_back(Host(c.End));
      } else if (middle) {
        points.push_back(Host(c.Middle));
      } else if (near) {
        points.push_back(towardsPick());
      }
      break;
    case kSnapCircle:
      if (middle) {
        points.push_back(Host(c.Centre));
      } else if (near) {
        // At the centre there is no direction to follow; the angle would come out as 0 and give an
        // arbitrary point on the circle, so the centre itself is offered.
        const bool atCentre = c.Pick.x == c.Centre.x && c.Pick.y == c.Centre.y && c.Pick.z == c.Centre.z;
        points.push_back(atCentre ? Host(c.Centre) : towardsPick());
      }
      break;
    default:
      break;
  }
}
