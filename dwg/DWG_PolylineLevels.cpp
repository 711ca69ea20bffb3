// Polyline levels: interpolation by chainage, common levels, matching one
// polyline's levels onto another, and levels from a grade and a vertical
// curve.
#include "dwg/DWG_PolylineLevels.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_PolylineParts.h"
#include "dwg/DWG_PolylineStations.h"
#include "dwg/DWG_Segments.h"
#include "dwg/DWG_Vectors.h"
#include "lib_geom.h"

using polyline_parts::Reaches;
using polyline_parts::CarriesStations;

namespace {

constexpr int32_t kCommonLevelSample = 10;
constexpr int32_t kCommonLevelEnough = 5;
constexpr double kOnVertexSquaredLevels = 1e-10;
constexpr double kGradeEndMatch = 1e-8;
constexpr double kSectionRayLength = 1e10;
constexpr double kGradedRadiusShrink = 1e-6;

// Of the vertices from `from` to the last, the one nearest the point in plan
// (strictly nearer wins); one within 1e-10 (squared) ends the search.
const sPLineVertex* NearestLevelVertex(const sPLineVertex* from, const sPoint* point) {
  const sPLineVertex* best = nullptr;
  double bestDistance = DBL_MAX;
  for (const sPLineVertex* v = from; v; v = v->Next) {
    const double d = Distance2DSQRD(&v->Point, point);
    if (d < bestDistance) {
      best = v;
      bestDistance = d;
      if (d < kOnVertexSquaredLevels) break;
    }
  }
  return best;
}

// The vertices of a section of a polyline from `from` through `to` (to the
// polyline's end when `to` does not follow it), each with the direction of
// its segment (of the segment ending there for the last vertex), for
// repeated searches of the nearest vertex whose segment runs a given way.
class SectionDirections {
 public:
  bool empty() const { return vertices_.empty(); }

  void Collect(const sPLineVertex* from, const sPLineVertex* to) {
    for (const sPLineVertex* v = from; v; v = v->Next) {
      Entry e{v, sPoint{0.0, 0.0, 0.0}, false};
      if (v->Next)
        e.has = PolylineSegmentTangent(v, v->Next, true, &e.tangent);
      else if (v->Previous)
        e.has = PolylineSegmentTangent(v->Previous, v, true, &e.tangent);
      vertices_.push_back(e);
      if (v == to) break;
    }
  }

  // Of the vertices whose direction has a positive part along `heading`,
  // the first of those nearest the point in plan; null when there is none.
  const sPLineVertex* Nearest(const sPoint* point, const sPoint* heading) const {
    double best = DBL_MAX;
    const sPLineVertex* chosen = nullptr;
    for (const Entry& e : vertices_) {
      const double d2 = Distance2DSQRD(&e.vertex->Point, point);
      if (d2 < best && e.has && e.tangent.x * heading->x + e.tangent.y * heading->y > 0.0) {
        best = d2;
        chosen = e.vertex;
      }
    }
    return chosen;
  }

 private:
  struct Entry {
    const sPLineVertex* vertex;
    sPoint tangent;
    bool has;
  };
  std::vector<Entry> vertices_;
};

}  // namespace

bool InterpolatesPLineZBetweenVertices(sPLine* polyline, sPLineVertex* vertexA, sPLineVertex* vertexB) {
  if (!polyline) return false;
  sPLineVertex* A = vertexA ? vertexA : polyline->FirstVertex;
  sPLineVertex* B = vertexB ? vertexB : polyline->LastVertex;
  if (!A || !B || A == B || A->PLine != B->PLine || !sPLine::VertexBelongs(polyline, A) ||
      !sPLine::VertexBelongs(polyline, B))
    return false;
  if (CarriesStations(polyline)) {
    double stationA, stationB;
    if (!GetStoredVertexStation(polyline, A, &stationA) || !GetStoredVertexStation(polyline, B, &stationB) ||
        stationB < stationA)
      return false;
  } else if (!Reaches(A, B)) {
    return false;
  }
  double L;
  if (!StationDistanceBetweenVertices(polyline, A, B, &L)) return false;
  // Both ends at one chainage give no gradient.
  if (!(L != 0.0) || !std::isfinite(L)) return false;
  const double zA = A->z, zB = B->z;
  for (sPLineVertex* v = A; v; v = v->Next) {
    double along;
    if (StationDistanceBetweenVertices(polyline, A, v, &along)) v->z = (zB - zA) / L * along + zA;
    if (v == B) return true;
  }
  return false;
}

bool SetsPLineZ(sPLine* polyline, double level) {
  if (!polyline) return false;
  for (sPLineVertex* v = polyline->FirstVertex; v; v = v->Next) v->z = level;
  return true;
}

bool SetsPLineZToCommonValue(sPLine* polyline) {
  if (!polyline) return false;
  double levels[kCommonLevelSample];
  int32_t read = 0;
  for (const sPLineVertex* v = polyline->FirstVertex; v && read < kCommonLevelSample; v = v->Next) levels[read++] = v->z;
  if (read == 0) return true;
  double winner = levels[0];
  int32_t winnerCount = 0;
  for (int32_t i = 0; i < read; ++i) {
    int32_t same = 0;
    for (int32_t j = i; j < read; ++j)
      if (levels[j] == levels[i]) ++same;
    if (same > winnerCount) {
      winner = levels[i];
      winnerCount = same;
    }
    if (same > kCommonLevelEnough) break;
  }
  return SetsPLineZ(polyline, winner);
}

bool MatchsPLineSectionToOther(const sPLine* polylineA, sPLine* polylineB, double tolerance, sPLineVertex** vertexB1,
                               sPLineVertex** vertexB2, const sPoint* point1, const sPoint* point2) {
  if (!polylineA || !polylineB || !vertexB1 || !vertexB2 || !polylineA->FirstVertex) return false;
  if (!*vertexB1 && point1)
    *vertexB1 = InsertsPLineVertexAtProjectedPoint(polylineB, point1, tolerance, nullptr, false);
  if (!*vertexB2 && point2)
    *vertexB2 = InsertsPLineVertexAtProjectedPoint(polylineB, point2, tolerance, nullptr, false);
  sPLineVertex* B1 = *vertexB1;
  sPLineVertex* B2 = *vertexB2;
  if (!sPLine::VertexBelongs(polylineB, B1) || !sPLine::VertexBelongs(polylineB, B2)) return false;
  const sPLineVertex* s = NearestLevelVertex(polylineA->FirstVertex, &B1->Point);
  if (!s) return false;
  const sPLineVertex* f = NearestLevelVertex(s, &B2->Point);
  const sPLineVertex* partner = s;
  bool inStep = true;
  // Once out of step, every vertex of B looks for the nearest vertex of A's
  // section whose segment runs its way: the section's directions are found
  // once, not again for every vertex of B.
  SectionDirections directions;
  for (sPLineVertex* b = B1; b; b = b->Next) {
    if (inStep && partner && sPointToleranceCheck2D(&b->Point, &partner->Point, tolerance)) {
      b->z = partner->z;
      partner = partner->Next;
    } else {
      inStep = false;
      sPoint tangent;
      if (polylineA == polylineB) {
        sPLineVertex* nearest = nullptr;
        if (PolylineSegmentTangent(b, &tangent) &&
            NearestVertexOnPolylineSection(&b->Point, polylineA, s, f, &tangent, &nearest, nullptr) && nearest)
          b->z = nearest->z;
      } else if (PolylineSegmentTangent(b, &tangent)) {
        if (directions.empty()) directions.Collect(s, f);
        if (const sPLineVertex* nearest = directions.Nearest(&b->Point, &tangent)) b->z = nearest->z;
      }
    }
    if (b == B2) return true;
  }
  return false;
}

bool SetsPLineSectionZ(sPLine* polyline, sPLineVertex* startVertex, sPLineVertex* endVertex, const sPoint* curveStart,
                       const sPoint* tangentPoint, const sPoint* gradeEnd, double sphereRadius,
                       const sPoint* sphereCentre, const sPoint* direction) {
  if (!polyline || !curveStart || !tangentPoint || !gradeEnd || !sphereCentre || !direction ||
      !sPLine::VertexBelongs(polyline, startVertex) || !sPLine::VertexBelongs(polyline, endVertex))
    return false;
  const sPoint& S = *curveStart;
  const sPoint& T = *tangentPoint;
  const sPoint& G = *gradeEnd;
  const sPoint& K = *sphereCentre;
  const double gradeX = G.x - T.x, gradeY = G.y - T.y;
  const double gradeLengthSquared = gradeX * gradeX + gradeY * gradeY;
  const double d2x = G.x - S.x, d2y = G.y - S.y;
  sPoint chosen = S;
  bool onSphere = false;
  for (sPLineVertex* v = startVertex; v; v = v->Next) {
    const sPoint far{v->x + direction->x * kSectionRayLength, v->y + direction->y * kSectionRayLength, 0.0};
    // Where the ray across meets the grade's line, as Intersect2Lines2D
    // finds it; only a ray parallel to the grade needs the full test.
    sPoint I;
    const double d1x = far.x - v->x, d1y = far.y - v->y;
    const double wx = v->x - S.x, wy = v->y - S.y;
    const double det = d1x * d2y - d1y * d2x;
    bool meets = true;
    if (std::fabs(det) < kTolLineDeterminant) {
      meets = Intersect2Lines2D(&v->Point, &far, &S, &G, &I) != 0;
    } else {
      const double t = (d2x * wy - wx * d2y) / det;
      I = sPoint{v->x + t * d1x, v->y + t * d1y, v->z};
    }
    if (meets) {
      const bool onGrade = (T.x - I.x) * (G.x - I.x) + (T.y - I.y) * (G.y - I.y) <= 0.0 ||
                           sPointToleranceCheck2D(&I, &T, kGradeEndMatch) ||
                           sPointToleranceCheck2D(&I, &G, kGradeEndMatch);
      if (onGrade) {
        // The fraction along the grade in plan, whichever way it runs.
        if (gradeLengthSquared > 0.0) {
          const double fraction = ((I.x - T.x) * gradeX + (I.y - T.y) * gradeY) / gradeLengthSquared;
          v->z = fraction * (G.z - T.z) + T.z;
        }
      } else {
        const double c = sphereRadius * sphereRadius - (I.x - K.x) * (I.x - K.x) - (I.y - K.y) * (I.y - K.y);
        if (c >= 0.0) {
          const sPoint up{I.x, I.y, K.z + std::sqrt(c)};
          const sPoint down{I.x, I.y, K.z - std::sqrt(c)};
          const sPoint& nearer = Distance3DSQRD(&down, &chosen) < Distance3DSQRD(&up, &chosen) ? down : up;
          v->z = nearer.z;
          chosen = nearer;
          onSphere = true;
        }
      }
    }
    if (v == endVertex) break;
  }
  return onSphere;
}

bool GradedTangentPoints3D(const sPoint* P, double gradient, double radius, const sPoint* Q, sPoint* centre,
                           sPoint* tangentPoint, sPoint* planeNormal, sPoint* curveNormal, sPoint* direction) {
  if (!P || !Q || !centre || !(radius > 0.0)) return false;
  sPoint d{Q->x - P->x, Q->y - P->y, 0.0};
  const double h = std::sqrt(d.x * d.x + d.y * d.y);
  // P and Q at one plan point have no vertical plane between them.
  if (!(h > 0.0)) return false;
  const sPoint graded{d.x, d.y, h * gradient};
  const sPoint left{-d.y, d.x, 0.0};
  sPoint q;
  sPointCrossProduct(&q, &left, &graded);
  sPointNormalize(&q);
  const double slope = (Q->z - P->z) / h;
  if (slope == gradient) return false;
  if (gradient < slope) q = sPoint{-q.x, -q.y, -q.z};
  const sPoint K{P->x + radius * q.x, P->y + radius * q.y, P->z + radius * q.z};
  const sPoint r{K.x - Q->x, K.y - Q->y, K.z - Q->z};
  const double e = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  if (radius > e || e == 0.0) return false;
  double beta = std::asin(radius / e);
  if (gradient > slope) beta = -beta;
  const sPoint u{r.x / e, r.y / e, r.z / e};
  const sPoint across{-r.y, r.x, 0.0};
  sPoint w;
  sPointCrossProduct(&w, &across, &r);
  sPointNormalize(&w);
  const double reach = std::sqrt(e * e - radius * radius);
  const sPoint turned{std::cos(beta) * u.x + std::sin(beta) * w.x, std::cos(beta) * u.y + std::sin(beta) * w.y,
                      std::cos(beta) * u.z + std::sin(beta) * w.z};
  *centre = K;
  if (tangentPoint) *tangentPoint = sPoint{Q->x + turned.x * reach, Q->y + turned.y * reach, Q->z + turned.z * reach};
  if (planeNormal) sPointCrossProductN(planeNormal, &graded, &q);
  if (curveNormal) *curveNormal = sPoint{-q.x, -q.y, -q.z};
  if (direction) {
    *direction = d;
    sPointNormalize(direction);
  }
  return true;
}

bool GradedCircleRadius3D(const sPoint* A, double gradient, const sPoint* B, double* radius) {
  if (!radius) return false;
  *radius = 0.0;
  if (!A || !B) return false;
  const sPoint v{B->x - A->x, B->y - A->y, B->z - A->z};
  const double L = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (L == 0.0) return false;
  const double plan = std::sqrt(v.x * v.x + v.y * v.y);
  const sPoint w{v.x, v.y, plan * gradient};
  // The angle from the cross and dot products: exactly 0 for B on the grade,
  // where an arc cosine of a rounded cosine would give a spurious angle or NaN.
  sPoint cross;
  sPointCrossProduct(&cross, &v, &w);
  const double theta =
      std::atan2(std::sqrt(cross.x * cross.x + cross.y * cross.y + cross.z * cross.z), sPointDotProduct(&v, &w));
  const double s = std::sin(theta);
  if (s == 0.0) return false;
  *radius = L / (2.0 * s) - kGradedRadiusShrink;
  return true;
}
