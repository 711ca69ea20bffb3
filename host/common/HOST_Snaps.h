#pragma once
// Object snaps on the system's objects: the object is drawn once more in
// snap mode into OsnapSink, which keeps the drawn element nearest the pick;
// the snap points of the mode come from that element.
#include <cstdint>
#include <vector>

#include "kovex/kvge.h"
#include "sPoint.h"

class swpaCorvaldGeneralEntity;
struct DoFuncData;

// The kinds of element kept.
inline constexpr int32_t kSnapNone = 0;
inline constexpr int32_t kSnapPoint = 1;
inline constexpr int32_t kSnapSegment = 2;
inline constexpr int32_t kSnapArc = 3;
inline constexpr int32_t kSnapCircle = 4;

// Polylines with more vertices than this are searched vertex by vertex.
inline constexpr int32_t kSnapSegmentSearchVertices = 100;

struct OsnapCandidate {
  swpaCorvaldGeneralEntity* Entity;  // asked for the layer of each element; may be null
  sPoint Start, Middle, End;         // the ends (and middle) of an arc, the ends of a segment, or the point
  sPoint Centre;
  double Radius;
  int32_t Kind;  // kSnap...
  sPoint Pick;
  double Best;  // the best measure so far (squared distances); starts at the limit
};

// The limit of the measures for a snap distance: its cube, or 1e38 when
// there is none.
double OsnapLimit(double minSnapDistance);
// Keeps the primitive in hand when it lies nearer the pick than the best so
// far (the context's SinkData is an OsnapCandidate); 1.
int32_t OsnapSink(DoFuncData* context);
// The snap points of a mode (end 1, mid 2, perpendicular 8, nearest 10) for
// the element kept.
void OsnapPoints(const OsnapCandidate& candidate, int32_t mode, std::vector<KvGePoint3d>& points);
