#include "dwg/DWG_PolylineOffsets.h"

#include "dwg/DWG_Vectors.h"

sPLineVertex* NewsPLineVertexIfApart(sPLine* polyline, const sPoint* point, double bulge, double tolerance) {
  if (!polyline || !point) return nullptr;
  sPLineVertex* last = polyline->LastVertex;
  if (tolerance > 0.0 && last && sPointToleranceCheck2D(&last->Point, point, tolerance)) return last;
  sPLineVertex* vertex = NewsPLineVertex(polyline, "..\\dwg\\DWG_PolylineOffsets", __LINE__);
  if (!vertex) return nullptr;
  vertex->Point = *point;
  vertex->Bulge = bulge;
  return vertex;
}
