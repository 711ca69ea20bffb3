#include "dwg/DWG_Projections.h"

#include <cmath>

double ProjectedPointOntoLineDistance(const sPoint* startPoint, const sPoint* endPoint, const sPoint* point) {
  double ux = endPoint->x - startPoint->x;
  double uy = endPoint->y - startPoint->y;
  double uz = endPoint->z - startPoint->z;
  const double length = std::sqrt(ux * ux + uy * uy + uz * uz);
  if (length == 0.0) return 0.0;
  ux /= length;
  uy /= length;
  uz /= length;
  const double px = point->x - startPoint->x;
  const double py = point->y - startPoint->y;
  const double pz = point->z - startPoint->z;
  const double cx = py * uz - pz * uy;
  const double cy = pz * ux - px * uz;
  const double cz = px * uy - py * ux;
  return std::sqrt(cx * cx + cy * cy + cz * cz);
}

double ProjectedPointOntoLineDistance(const sPoint* line, const sPoint* point) {
  return ProjectedPointOntoLineDistance(&line[0], &line[1], point);
}
