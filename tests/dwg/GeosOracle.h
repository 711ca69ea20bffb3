#pragma once
// GEOS, an independent geometry library, as the oracle of the differential
// geometry tests: polylines handed over with their arcs flattened finely,
// and the few GEOS operations the tests compare with.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "dwg/DWG_BulgeArcs.h"
#include "lib_dwg.h"

namespace geos_oracle {

struct XY {
  double x, y;
};

// One GEOS context for a test; GEOS's notices go nowhere, its errors fail
// the test.
class Geos {
 public:
  Geos() : handle_(GEOS_init_r()) {
    GEOSContext_setNoticeMessageHandler_r(handle_, &Ignore, nullptr);
    GEOSContext_setErrorMessageHandler_r(handle_, &Fail, nullptr);
  }
  ~Geos() { GEOS_finish_r(handle_); }
  Geos(const Geos&) = delete;
  Geos& operator=(const Geos&) = delete;
  GEOSContextHandle_t operator*() const { return handle_; }

 private:
  static void Ignore(const char*, void*) {}
  static void Fail(const char* message, void*) { ADD_FAILURE() << "GEOS: " << message; }
  GEOSContextHandle_t handle_;
};

// An owned geometry.
class Geometry {
 public:
  Geometry(const Geos& geos, GEOSGeometry* g) : h_(*geos), g_(g) {}
  Geometry(Geometry&& o) noexcept : h_(o.h_), g_(std::exchange(o.g_, nullptr)) {}
  Geometry& operator=(Geometry&& o) noexcept {
    std::swap(g_, o.g_);
    h_ = o.h_;
    return *this;
  }
  ~Geometry() {
    if (g_) GEOSGeom_destroy_r(h_, g_);
  }
  const GEOSGeometry* get() const { return g_; }
  GEOSGeometry* release() { return std::exchange(g_, nullptr); }
  explicit operator bool() const { return g_ != nullptr; }

 private:
  GEOSContextHandle_t h_;
  GEOSGeometry* g_;
};

// A prepared geometry for many queries; it borrows the geometry.
class Prepared {
 public:
  Prepared(const Geos& geos, const Geometry& g) : h_(*geos), p_(GEOSPrepare_r(*geos, g.get())) {}
  ~Prepared() {
    if (p_) GEOSPreparedGeom_destroy_r(h_, p_);
  }
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;
  const GEOSPreparedGeometry* get() const { return p_; }

 private:
  GEOSContextHandle_t h_;
  const GEOSPreparedGeometry* p_;
};

// The circle of the arc from a to b with the bulge: centre, radius and the
// signed sweep (counter-clockwise positive); false for no arc. By the
// system's contract a bulge too flat to be computed as a circle (at most
// kFlatArcBulge) makes a straight segment, and the oracle is handed that.
struct Arc {
  double cx, cy, radius, start, sweep;
};
inline bool ArcOf(const sPoint& a, const sPoint& b, double bulge, Arc* arc) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double chord = std::hypot(dx, dy);
  if (std::fabs(bulge) <= kFlatArcBulge || chord == 0.0) return false;
  arc->sweep = 4.0 * std::atan(bulge);
  arc->radius = chord / (2.0 * std::sin(std::fabs(arc->sweep) / 2.0));
  // The centre lies left of the chord for a counter-clockwise arc.
  const double towards = arc->radius * std::cos(std::fabs(arc->sweep) / 2.0) * (bulge > 0.0 ? 1.0 : -1.0);
  arc->cx = (a.x + b.x) / 2.0 - towards * dy / chord;
  arc->cy = (a.y + b.y) / 2.0 + towards * dx / chord;
  arc->start = std::atan2(a.y - arc->cy, a.x - arc->cx);
  return true;
}

// The points of a polyline with every arc flattened into chords of at most
// `step` radians, and into at least `pieces` chords (a nearly straight arc
// turns through less than a step); a ring ends on its first point (the
// closing segment of a polyline closed by its flag included, with the last
// vertex's bulge).
inline std::vector<XY> Flatten(const sPLine& p, bool ring, double step = 1e-4, int pieces = 1) {
  std::vector<XY> out;
  auto segment = [&](const sPLineVertex* a, const sPoint& b, double bulge) {
    out.push_back(XY{a->x, a->y});
    Arc arc;
    if (!ArcOf(a->Point, b, bulge, &arc)) return;
    const int n = std::max(pieces, static_cast<int>(std::ceil(std::fabs(arc.sweep) / step)));
    for (int k = 1; k < n; ++k) {
      const double angle = arc.start + arc.sweep * k / n;
      out.push_back(XY{arc.cx + arc.radius * std::cos(angle), arc.cy + arc.radius * std::sin(angle)});
    }
  };
  for (const sPLineVertex* v = p.FirstVertex; v; v = v->Next) {
    if (v->Next)
      segment(v, v->Next->Point, v->Bulge);
    else if (ring && p.Closed && (v->x != p.FirstVertex->x || v->y != p.FirstVertex->y))
      segment(v, p.FirstVertex->Point, v->Bulge);
    else
      out.push_back(XY{v->x, v->y});
  }
  if (ring && !out.empty() && (out.back().x != out.front().x || out.back().y != out.front().y))
    out.push_back(out.front());
  return out;
}

inline GEOSCoordSequence* Sequence(const Geos& geos, const std::vector<XY>& points) {
  return GEOSCoordSeq_copyFromBuffer_r(*geos, &points[0].x, static_cast<unsigned>(points.size()), 0, 0);
}

inline Geometry LineString(const Geos& geos, const std::vector<XY>& points) {
  return Geometry(geos, GEOSGeom_createLineString_r(*geos, Sequence(geos, points)));
}

inline Geometry Polygon(const Geos& geos, const std::vector<XY>& ring) {
  GEOSGeometry* shell = GEOSGeom_createLinearRing_r(*geos, Sequence(geos, ring));
  return Geometry(geos, GEOSGeom_createPolygon_r(*geos, shell, nullptr, 0));
}

inline Geometry Point(const Geos& geos, double x, double y) {
  return Geometry(geos, GEOSGeom_createPointFromXY_r(*geos, x, y));
}

// The points and the linework (as point lists) of a geometry, however nested.
struct Parts {
  std::vector<XY> points;
  std::vector<std::vector<XY>> lines;
};

inline void CollectParts(const Geos& geos, const GEOSGeometry* g, Parts* parts) {
  const int type = GEOSGeomTypeId_r(*geos, g);
  if (type == GEOS_POINT || type == GEOS_LINESTRING || type == GEOS_LINEARRING) {
    if (GEOSisEmpty_r(*geos, g)) return;
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(*geos, g);
    unsigned size = 0;
    GEOSCoordSeq_getSize_r(*geos, seq, &size);
    std::vector<XY> points(size);
    for (unsigned i = 0; i < size; ++i) GEOSCoordSeq_getXY_r(*geos, seq, i, &points[i].x, &points[i].y);
    if (type == GEOS_POINT)
      parts->points.insert(parts->points.end(), points.begin(), points.end());
    else
      parts->lines.push_back(std::move(points));
    return;
  }
  if (type == GEOS_POLYGON) {
    CollectParts(geos, GEOSGetExteriorRing_r(*geos, g), parts);
    for (int i = 0; i < GEOSGetNumInteriorRings_r(*geos, g); ++i)
      CollectParts(geos, GEOSGetInteriorRingN_r(*geos, g, i), parts);
    return;
  }
  for (int i = 0; i < GEOSGetNumGeometries_r(*geos, g); ++i) CollectParts(geos, GEOSGetGeometryN_r(*geos, g, i), parts);
}

inline double DistanceToSegment(const XY& p, const XY& a, const XY& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  double t = length2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
  t = std::fmax(0.0, std::fmin(1.0, t));
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The distance from a point to a chain of points.
inline double DistanceToChain(const XY& p, const std::vector<XY>& chain) {
  double best = HUGE_VAL;
  if (chain.size() == 1) return std::hypot(p.x - chain[0].x, p.y - chain[0].y);
  for (size_t i = 0; i + 1 < chain.size(); ++i) best = std::fmin(best, DistanceToSegment(p, chain[i], chain[i + 1]));
  return best;
}

}  // namespace geos_oracle
