// Polyline intersections: two polylines (or one with itself) through chunk
// boxes, a polyline with a finite line, a circle or a three-point arc, and
// the passes that tidy a result list.
#include "dwg/DWG_PolyLineIntersections.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_PolylineParts.h"
#include "dwg/DWG_Segments.h"
#include "dwg/DWG_Vectors.h"
#include "lib_dwg.h"
#include "lib_geom.h"

namespace {

constexpr char kSource[] = "..\\dwg\\DWG_PolyLineIntersections";

constexpr double kCoincidentResults = 1e-6;  // results this close in x and y are one point
constexpr double kSharedEndSquared = 1e-18;  // squared plan distance of a shared segment end
constexpr double kVertexMatch = 1e-6;        // a line crossing this close to a vertex crosses at it
constexpr int32_t kSmallSection = 50;        // sections below this are cut into 4 chunks
constexpr int32_t kSmallSectionChunks = 4;

// The result lists hand the caller's own vertices back through the opaque
// user pointer; nothing here writes through it.
void* UserPointerTo(const sPLineVertex* vertex) { return const_cast<sPLineVertex*>(vertex); }

struct Box {
  double minX, minY, maxX, maxY;
};

bool BoxesMeet(const Box& a, const Box& b) {
  return !(a.maxX < b.minX || a.minX > b.maxX || a.maxY < b.minY || a.minY > b.maxY);
}

Box BoxOfPoints(const sPoint* p, const sPoint* q) {
  return Box{std::fmin(p->x, q->x), std::fmin(p->y, q->y), std::fmax(p->x, q->x), std::fmax(p->y, q->y)};
}

Box BoxOfArc(const sPLineVertex* vertex, const sPLineVertex* next) {
  sPoint lo, hi;
  BulgeSegmentBox(vertex, next, &lo, &hi);
  return Box{lo.x, lo.y, hi.x, hi.y};
}

// The box a segment is tested by: its ends when straight (or too flat to be
// an arc), the bulge box when an arc. The vertex must have a successor.
Box BoxOfSegment(const sPLineVertex* vertex) {
  return BulgeIsStraight(vertex->Bulge) ? BoxOfPoints(&vertex->Point, &vertex->Next->Point)
                                        : BoxOfArc(vertex, vertex->Next);
}

// The circle of an arc segment, its radius made positive.
bool ArcCircle(const sPoint* start, const sPoint* end, double bulge, sPoint* centre, double* radius) {
  if (!CircleFromsPLineSegmentEndPointsAndBulge(start, end, bulge, centre, radius)) return false;
  *radius = std::fabs(*radius);
  return true;
}

// A straight vertex appended to the result list at the point, with that z;
// null when no vertex could be made.
sPLineVertex* AppendResult(sPLine* results, const sPoint& point, double z) {
  sPLineVertex* vertex = NewsPLineVertex(results, kSource, __LINE__);
  if (!vertex) return nullptr;
  vertex->x = point.x;
  vertex->y = point.y;
  vertex->z = z;
  return vertex;
}

// The section of a polyline walked forwards: the given ends, or the first and
// last vertex; false when a given end is not the polyline's.
bool ForwardSection(const sPLine* polyline, const sPLineVertex* start, const sPLineVertex* end,
                    const sPLineVertex** sectionStart, const sPLineVertex** sectionEnd) {
  if (!polyline) return false;
  *sectionStart = start ? start : polyline->FirstVertex;
  *sectionEnd = end ? end : polyline->LastVertex;
  return sPLine::VertexBelongs(polyline, *sectionStart) && sPLine::VertexBelongs(polyline, *sectionEnd);
}

// Calls f with the start vertex of every segment of a forward section, until
// f returns false.
template <typename F>
void ForEachSectionSegment(const sPLineVertex* start, const sPLineVertex* end, F f) {
  for (const sPLineVertex* v = start; v; v = v->Next) {
    if (v->Next && !f(v)) return;
    if (v == end) return;
  }
}

const sPLineVertex* Step(const sPLineVertex* vertex, bool backwards) {
  return backwards ? vertex->Previous : vertex->Next;
}

int32_t CountSection(const sPLineVertex* start, const sPLineVertex* end, bool backwards) {
  int32_t n = 0;
  if (!backwards) {
    polyline_parts::ForEachListedVertex(start, end, [&](const sPLineVertex*) {
      ++n;
      return true;
    });
    return n;
  }
  for (const sPLineVertex* v = start; v; v = Step(v, backwards)) {
    ++n;
    if (v == end) break;
  }
  return n;
}

// The 0-based position of a vertex in its list, as a segment index for the
// 16-bit user fields; -1 when it does not fit.
int16_t SegmentIndex(int64_t index) {
  return index >= 0 && index <= INT16_MAX ? static_cast<int16_t>(index) : int16_t{-1};
}

// One side of an intersection of two polylines: the section's chunk boxes
// and the index of each box's first vertex.
struct ChunkedSection {
  bool backwards = false;
  int32_t boxCount = 0;
  sPLineChunkBox boxes[kIntersectionChunkCapacity];
  int64_t firstIndex[kIntersectionChunkCapacity];
};

bool ChunkSection(const sPLine* polyline, const sPLineVertex* start, const sPLineVertex* end, bool backwards,
                  ChunkedSection* out) {
  if (!polyline) return false;
  if (!start) start = backwards ? polyline->LastVertex : polyline->FirstVertex;
  if (!end) end = backwards ? polyline->FirstVertex : polyline->LastVertex;
  if (!sPLine::VertexBelongs(polyline, start) || !sPLine::VertexBelongs(polyline, end)) return false;
  if (CountSection(start, end, backwards) < 2) return false;
  const int32_t chunk = sPLineChunkSize(kIntersectionChunkTarget, start, end, backwards);
  if (chunk <= 1) return false;
  out->backwards = backwards;
  out->boxCount = BuildsPLineChunkBoxes(start, end, chunk, backwards, out->boxes, kIntersectionChunkCapacity);
  // Boundaries fall every `chunk` vertices from the section's start.
  int64_t startIndex = 0;
  for (const sPLineVertex* v = polyline->FirstVertex; v && v != start; v = v->Next) ++startIndex;
  for (int32_t b = 0; b < out->boxCount; ++b)
    out->firstIndex[b] = backwards ? startIndex - int64_t{b} * chunk : startIndex + int64_t{b} * chunk;
  return out->boxCount > 0;
}

// A segment of a chunk box: its start vertex and that vertex's index.
struct Segment {
  const sPLineVertex* vertex;
  int64_t index;
};

// Calls f for every segment of box b in walking order, until f returns false.
// Forwards, the segments that start at the box's first vertex up to and
// including its last; backwards, those that start at the first vertex's
// predecessor down to and including the last vertex.
template <typename F>
bool ForEachBoxSegment(const ChunkedSection& section, int32_t b, F f) {
  const sPLineChunkBox& box = section.boxes[b];
  int64_t index = section.firstIndex[b];
  if (!section.backwards) {
    return polyline_parts::ForEachListedVertex(box.FirstVertex, box.LastVertex, [&](const sPLineVertex* v) {
      return !v->Next || f(Segment{v, index++});
    });
  }
  for (const sPLineVertex* v = box.FirstVertex; v && v != box.LastVertex; v = v->Previous) {
    --index;
    if (v->Previous && !f(Segment{v->Previous, index})) return false;
  }
  return true;
}

bool ChunkBoxesMeet(const sPLineChunkBox& a, const sPLineChunkBox& b) {
  return BoxesMeet(Box{a.Min.x, a.Min.y, a.Max.x, a.Max.y}, Box{b.Min.x, b.Min.y, b.Max.x, b.Max.y});
}

// The running state of one Intersect2sPLines call.
struct PairVisit {
  sPLine* results;
  bool samePolyline;
  int32_t limit;
  int32_t count = 0;

  bool LimitReached() const { return limit > 0 && count >= limit; }

  // Intersects one pair of segments whose boxes meet; false once the limit
  // is reached.
  bool Visit(const Segment& g, const Segment& l) {
    if (samePolyline && (l.vertex == g.vertex || l.vertex == g.vertex->Next || l.vertex == g.vertex->Previous))
      return true;  // neighbours share a vertex, which is no crossing
    sPoint points[2];
    const sPLineVertex* gv = g.vertex;
    const sPLineVertex* lv = l.vertex;
    const int32_t n = IntersectPolylineSegments(&gv->Point, &gv->Next->Point, gv->Bulge, &lv->Point, &lv->Next->Point,
                                                lv->Bulge, points);
    const bool indexed = g.vertex->PLine && l.vertex->PLine;
    for (int32_t i = 0; i < n; ++i) {
      sPLineVertex* result = AppendResult(results, points[i], points[i].z);
      if (!result) continue;  // the allocator has told the user
      result->UserData1 = indexed ? SegmentIndex(g.index) : int16_t{-1};
      result->UserData2 = indexed ? SegmentIndex(l.index) : int16_t{-1};
      ++count;
    }
    return !LimitReached();
  }
};

// Every segment of box i against every segment of box j whose segment box
// meets it, in walking order; false once the limit is reached.
bool VisitEveryPair(const ChunkedSection& one, int32_t i, const ChunkedSection& two, int32_t j, PairVisit* visit) {
  return ForEachBoxSegment(one, i, [&](const Segment& g) {
    const Box gBox = BoxOfSegment(g.vertex);
    return ForEachBoxSegment(two, j, [&](const Segment& l) {
      if (!BoxesMeet(gBox, BoxOfSegment(l.vertex))) return true;
      return visit->Visit(g, l);
    });
  });
}

// The segments of one chunk box with their segment boxes, in walking order.
struct BoxSegments {
  std::vector<Segment> segments;
  std::vector<Box> boxes;
};

void CollectSegments(const ChunkedSection& section, int32_t b, BoxSegments* out) {
  ForEachBoxSegment(section, b, [&](const Segment& s) {
    out->segments.push_back(s);
    out->boxes.push_back(BoxOfSegment(s.vertex));
    return true;
  });
}

bool HasNaN(const Box& b) {
  return std::isnan(b.minX) || std::isnan(b.minY) || std::isnan(b.maxX) || std::isnan(b.maxY);
}

// The (g, l) index pairs whose segment boxes meet: exactly the pairs that
// BoxesMeet accepts, found by sorting the boxes along the longer side of the
// two chunk boxes and scanning each box's run of overlapping ones. Boxes
// with a NaN cannot be sorted and are tested against every box instead.
std::vector<std::pair<int32_t, int32_t>> MeetingPairs(const BoxSegments& g, const BoxSegments& l, bool alongX) {
  struct Item {
    double lo, hi;  // along the sweep
    int32_t index;
    bool fromG;
  };
  std::vector<Item> items;
  items.reserve(g.boxes.size() + l.boxes.size());
  std::vector<int32_t> unsortedG, unsortedL;
  auto add = [&](const std::vector<Box>& boxes, bool fromG, std::vector<int32_t>* unsorted) {
    for (size_t k = 0; k < boxes.size(); ++k) {
      const Box& b = boxes[k];
      if (HasNaN(b))
        unsorted->push_back(static_cast<int32_t>(k));
      else
        items.push_back(Item{alongX ? b.minX : b.minY, alongX ? b.maxX : b.maxY, static_cast<int32_t>(k), fromG});
    }
  };
  const auto byLow = [](const Item& a, const Item& b) { return a.lo < b.lo; };
  // Each side sorted on its own and the two merged: a polyline running along
  // the sweep gives its boxes in order already, and the sweep finds the same
  // pairs whatever the order of equal low ends.
  add(g.boxes, true, &unsortedG);
  const auto middle = static_cast<std::ptrdiff_t>(items.size());
  add(l.boxes, false, &unsortedL);
  if (!std::is_sorted(items.begin(), items.begin() + middle, byLow))
    std::sort(items.begin(), items.begin() + middle, byLow);
  if (!std::is_sorted(items.begin() + middle, items.end(), byLow))
    std::sort(items.begin() + middle, items.end(), byLow);
  std::inplace_merge(items.begin(), items.begin() + middle, items.end(), byLow);

  std::vector<std::pair<int32_t, int32_t>> pairs;
  // Sorted by their low ends, every later box whose low end lies within this
  // box's extent overlaps it along the sweep; the other side decides.
  for (size_t a = 0; a < items.size(); ++a) {
    for (size_t b = a + 1; b < items.size() && items[b].lo <= items[a].hi; ++b) {
      if (items[a].fromG == items[b].fromG) continue;
      const Item& gi = items[a].fromG ? items[a] : items[b];
      const Item& li = items[a].fromG ? items[b] : items[a];
      if (BoxesMeet(g.boxes[gi.index], l.boxes[li.index])) pairs.emplace_back(gi.index, li.index);
    }
  }
  for (int32_t k : unsortedG)
    for (size_t m = 0; m < l.boxes.size(); ++m)
      if (BoxesMeet(g.boxes[k], l.boxes[m])) pairs.emplace_back(k, static_cast<int32_t>(m));
  for (int32_t m : unsortedL)
    for (size_t k = 0; k < g.boxes.size(); ++k)
      if (!HasNaN(g.boxes[k]) && BoxesMeet(g.boxes[k], l.boxes[m])) pairs.emplace_back(static_cast<int32_t>(k), m);
  // Back into walking order: by segment of the first polyline, then of the second.
  if (!std::is_sorted(pairs.begin(), pairs.end())) std::sort(pairs.begin(), pairs.end());
  return pairs;
}

// As VisitEveryPair, visiting only the pairs whose segment boxes meet.
bool VisitMeetingPairs(const ChunkedSection& one, int32_t i, const ChunkedSection& two, int32_t j, PairVisit* visit) {
  std::vector<std::pair<int32_t, int32_t>> pairs;
  BoxSegments g, l;
  try {
    CollectSegments(one, i, &g);
    CollectSegments(two, j, &l);
    const sPLineChunkBox& a = one.boxes[i];
    const sPLineChunkBox& b = two.boxes[j];
    const double width = std::fmax(a.Max.x, b.Max.x) - std::fmin(a.Min.x, b.Min.x);
    const double height = std::fmax(a.Max.y, b.Max.y) - std::fmin(a.Min.y, b.Min.y);
    pairs = MeetingPairs(g, l, !(height > width));
  } catch (const std::bad_alloc&) {
    // Nothing visited yet: the plain loop gives the same results.
    return VisitEveryPair(one, i, two, j, visit);
  }
  for (const auto& [gi, li] : pairs)
    if (!visit->Visit(g.segments[gi], l.segments[li])) return false;
  return true;
}

// Box pairs with fewer segment pairs than this are cheaper to test pair by pair.
constexpr int64_t kSweepPairs = 1024;

bool VisitBoxPair(const ChunkedSection& one, int32_t i, const ChunkedSection& two, int32_t j, PairVisit* visit,
                  sPLinePairSearch search) {
  if (search == sPLinePairSearch::Automatic) {
    int64_t gCount = 0, lCount = 0;
    ForEachBoxSegment(one, i, [&](const Segment&) {
      ++gCount;
      return true;
    });
    ForEachBoxSegment(two, j, [&](const Segment&) {
      ++lCount;
      return true;
    });
    search = gCount * lCount >= kSweepPairs ? sPLinePairSearch::Sweep : sPLinePairSearch::EveryPair;
  }
  return search == sPLinePairSearch::Sweep ? VisitMeetingPairs(one, i, two, j, visit)
                                           : VisitEveryPair(one, i, two, j, visit);
}

// The count after the duplicate and coincident passes, never below 0.
int32_t TidyResults(sPLine* results, int32_t count, bool exactDuplicates) {
  // Two segments through one point (a crossing at a vertex, or where a
  // polyline crosses itself) each find it, rounded apart, and not always one
  // after the other: every point near an earlier one goes.
  if (exactDuplicates && count >= 2) count -= DropsPLinePointsNearEarlierOnes(results, kCoincidentResults);
  if (count > 0) count -= DropsPLineCoincidentVertices(results, kCoincidentResults);
  return std::max(count, 0);
}

// Appends where the segments of a forward section meet the circle, examining
// only the segments whose boxes meet the search box; the count appended.
int32_t IntersectSectionAndCircle(sPLine* results, const sPLineVertex* start, const sPLineVertex* end,
                                  const sPoint* centre, double radius, const Box& searchBox) {
  int32_t count = 0;
  ForEachSectionSegment(start, end, [&](const sPLineVertex* v) {
    if (!BoxesMeet(BoxOfSegment(v), searchBox)) return true;
    sPoint points[2];
    if (BulgeIsStraight(v->Bulge)) {
      bool onLine[2] = {false, false};
      const int32_t n = IntersectLineAndCircle(&v->Point, &v->Next->Point, centre, radius, points, onLine);
      for (int32_t i = 0; i < n; ++i) {
        if (!onLine[i]) continue;
        sPLineVertex* result = AppendResult(results, points[i], v->z);
        if (!result) continue;
        result->UserPtr = UserPointerTo(v);
        ++count;
      }
      return true;
    }
    sPoint arcCentre;
    double arcRadius;
    if (!ArcCircle(&v->Point, &v->Next->Point, v->Bulge, &arcCentre, &arcRadius)) return true;
    const int32_t n = IntersectCircleAndCircle(&arcCentre, arcRadius, centre, radius, points);
    for (int32_t i = 0; i < n; ++i) {
      if (!PointLiesOnBulgeArc(&v->Point, &v->Next->Point, v->Bulge, &points[i])) continue;
      sPLineVertex* result = AppendResult(results, points[i], 0.0);
      if (!result) continue;
      result->UserPtr = UserPointerTo(v);
      ++count;
    }
    return true;
  });
  return count;
}

void GrowBox(sPLineChunkBox* box, double x, double y) {
  box->Min.x = std::fmin(box->Min.x, x);
  box->Min.y = std::fmin(box->Min.y, y);
  box->Max.x = std::fmax(box->Max.x, x);
  box->Max.y = std::fmax(box->Max.y, y);
}

}  // namespace

// ------------------------------------------------------------ chunk boxes

void InitsPLineChunkBox(sPLineChunkBox* box) {
  if (!box) return;
  box->FirstVertex = box->LastVertex = nullptr;
  box->Min = sPoint{DBL_MAX, DBL_MAX, 0.0};
  box->Max = sPoint{-DBL_MAX, -DBL_MAX, 0.0};
}

int32_t sPLineChunkSize(int32_t targetChunkCount, const sPLineVertex* startVertex, const sPLineVertex* endVertex,
                        bool backwards) {
  const int32_t n = CountSection(startVertex, endVertex, backwards);
  const int32_t k = n >= kSmallSection ? targetChunkCount : kSmallSectionChunks;
  if (k <= 0) return n;
  const int32_t perChunk = static_cast<int32_t>(std::floor(static_cast<double>(n) / k + 0.5));
  return perChunk < 2 ? n : perChunk;
}

int32_t BuildsPLineChunkBoxes(const sPLineVertex* startVertex, const sPLineVertex* endVertex, int32_t verticesPerChunk,
                              bool backwards, sPLineChunkBox* boxes, int32_t capacity) {
  if (!startVertex || !boxes || capacity <= 0 || verticesPerChunk <= 0) return 0;
  int32_t b = 0;
  InitsPLineChunkBox(&boxes[0]);
  boxes[0].FirstVertex = startVertex;
  int32_t i = 0;
  // One vertex; false at the section's end.
  auto take = [&](const sPLineVertex* v) {
    // No boundary once the box before the last one is open: it takes the rest.
    if (i > 0 && i % verticesPerChunk == 0 && b < capacity - 2) {
      boxes[b].LastVertex = v;
      ExtendChunkBoxBySegment(v, &boxes[b]);
      ++b;
      InitsPLineChunkBox(&boxes[b]);
      boxes[b].FirstVertex = v;
    }
    ++i;
    ExtendChunkBoxBySegment(v, &boxes[b]);
    if (v == endVertex || !Step(v, backwards)) {
      boxes[b].LastVertex = v;
      // Walking forwards, a section also holds the segment that leaves its
      // end vertex: the box takes in that segment's far end too, or a
      // crossing on it could fall outside every box.
      if (!backwards && v->Next) GrowBox(&boxes[b], v->Next->x, v->Next->y);
      return false;
    }
    return true;
  };
  if (!backwards) {
    polyline_parts::ForEachListedVertex(startVertex, endVertex, take);
  } else {
    for (const sPLineVertex* v = startVertex; v && take(v); v = v->Previous) {
    }
  }
  return b + 1;
}

void ExtendChunkBoxBySegment(const sPLineVertex* vertex, sPLineChunkBox* box) {
  if (!vertex || !box) return;
  // A last vertex's bulge leads nowhere: its point is all it adds.
  if (vertex->Bulge == 0.0 || !vertex->Next) {
    GrowBox(box, vertex->x, vertex->y);
    return;
  }
  sPoint lo, hi;
  BulgeSegmentBox(vertex, vertex->Next, &lo, &hi);
  GrowBox(box, lo.x, lo.y);
  GrowBox(box, hi.x, hi.y);
}

void InflatesPLineChunkBoxes(sPLineChunkBox* boxes, int32_t count, double distance) {
  if (!boxes) return;
  for (int32_t i = 0; i < count; ++i) {
    boxes[i].Min.x -= distance;
    boxes[i].Min.y -= distance;
    boxes[i].Max.x += distance;
    boxes[i].Max.y += distance;
  }
}

// ------------------------------------------------------------ segment boxes

bool SegmentBoxesOverlap(const sPoint* segmentStart, const sPoint* segmentEnd, const sPoint* otherStart,
                         const sPoint* otherEnd) {
  return BoxesMeet(BoxOfPoints(segmentStart, segmentEnd), BoxOfPoints(otherStart, otherEnd));
}

void BulgeSegmentBox(const sPLineVertex* vertex, const sPLineVertex* nextVertex, sPoint* minPoint, sPoint* maxPoint) {
  const sPoint& p0 = vertex->Point;
  const sPoint& p1 = nextVertex->Point;
  const double b = vertex->Bulge;
  const double dx = p1.x - p0.x, dy = p1.y - p0.y;
  // The sagitta vector, from the chord to the arc.
  const double sx = b / 2.0 * dy, sy = -b / 2.0 * dx;
  sPoint corners[4];
  corners[0] = p0;
  corners[1] = p1;
  if (std::fabs(b) <= 1.0) {
    corners[2] = sPoint{p0.x + sx, p0.y + sy, 0.0};
    corners[3] = sPoint{p1.x + sx, p1.y + sy, 0.0};
  } else {
    // More than half a circle: the arc bulges past the chord's ends, within
    // the rectangle along the chord from M - (b/2)d to M + (b/2)d and across
    // it from the chord to the sagitta. All four corners count: on a slanting
    // chord the two on the chord's line reach further out than its ends.
    const double mx = p0.x + dx / 2.0, my = p0.y + dy / 2.0;
    const double ax = b / 2.0 * dx, ay = b / 2.0 * dy;
    corners[0] = sPoint{mx + ax, my + ay, 0.0};
    corners[1] = sPoint{mx - ax, my - ay, 0.0};
    corners[2] = sPoint{mx + sx + ax, my + sy + ay, 0.0};
    corners[3] = sPoint{mx + sx - ax, my + sy - ay, 0.0};
  }
  sPoint lo{DBL_MAX, DBL_MAX, 0.0}, hi{-DBL_MAX, -DBL_MAX, 0.0};
  for (const sPoint& c : corners) {
    lo.x = std::fmin(lo.x, c.x);
    lo.y = std::fmin(lo.y, c.y);
    hi.x = std::fmax(hi.x, c.x);
    hi.y = std::fmax(hi.y, c.y);
  }
  if (minPoint) *minPoint = lo;
  if (maxPoint) *maxPoint = hi;
}

bool LineArcSegmentBoxesOverlap(const sPLineVertex* straightVertex, const sPLineVertex* arcVertex) {
  if (!straightVertex || !arcVertex || !straightVertex->Next || !arcVertex->Next) return false;
  return BoxesMeet(BoxOfPoints(&straightVertex->Point, &straightVertex->Next->Point),
                   BoxOfArc(arcVertex, arcVertex->Next));
}

void ThreePointArcExtents(const sPoint* start, const sPoint* mid, const sPoint* end, const sPoint* centre,
                          double radius, sPoint* minPoint, sPoint* maxPoint) {
  // Each extreme of the circle where the arc reaches it, else the extreme of
  // the three points.
  auto onArc = [&](double x, double y) {
    const sPoint p{x, y, 0.0};
    return PointOnArcSideOfChord(start, mid, end, &p);
  };
  const double cx = centre->x, cy = centre->y;
  const sPoint lo{onArc(cx - radius, cy) ? cx - radius : std::fmin(start->x, std::fmin(mid->x, end->x)),
                  onArc(cx, cy - radius) ? cy - radius : std::fmin(start->y, std::fmin(mid->y, end->y)), 0.0};
  const sPoint hi{onArc(cx + radius, cy) ? cx + radius : std::fmax(start->x, std::fmax(mid->x, end->x)),
                  onArc(cx, cy + radius) ? cy + radius : std::fmax(start->y, std::fmax(mid->y, end->y)), 0.0};
  if (minPoint) *minPoint = lo;
  if (maxPoint) *maxPoint = hi;
}

bool PointOnArcSideOfChord(const sPoint* start, const sPoint* mid, const sPoint* end, const sPoint* point) {
  const double cx = end->x - start->x, cy = end->y - start->y;
  const double midSide = cx * (mid->y - start->y) - cy * (mid->x - start->x);
  const double pointSide = cx * (point->y - start->y) - cy * (point->x - start->x);
  return midSide * pointSide >= 0.0;
}

int32_t IntersectPolylineSegments(const sPoint* start1, const sPoint* end1, double bulge1, const sPoint* start2,
                                  const sPoint* end2, double bulge2, sPoint* points) {
  // A segment too flat to be computed as a circle is its chord.
  const bool arc1 = !BulgeIsStraight(bulge1);
  const bool arc2 = !BulgeIsStraight(bulge2);
  if (!arc1 && !arc2) {
    if (Intersect2Lines2D(start1, end1, start2, end2, &points[0]) == 2) return 1;
    // Segments that only touch end to end.
    const sPoint* shared = nullptr;
    if (Distance2DSQRD(start2, start1) < kSharedEndSquared || Distance2DSQRD(end2, start1) < kSharedEndSquared)
      shared = start1;
    else if (Distance2DSQRD(start2, end1) < kSharedEndSquared || Distance2DSQRD(end2, end1) < kSharedEndSquared)
      shared = end1;
    if (!shared) return 0;
    points[0] = *shared;
    return 1;
  }
  if (arc1 != arc2) {
    const sPoint* lineStart = arc1 ? start2 : start1;
    const sPoint* lineEnd = arc1 ? end2 : end1;
    const sPoint* arcStart = arc1 ? start1 : start2;
    const sPoint* arcEnd = arc1 ? end1 : end2;
    const double bulge = arc1 ? bulge1 : bulge2;
    sPoint centre;
    double radius;
    if (!ArcCircle(arcStart, arcEnd, bulge, &centre, &radius)) return 0;
    sPoint found[2];
    bool onLine[2] = {false, false};
    const int32_t n = IntersectLineAndCircle(lineStart, lineEnd, &centre, radius, found, onLine);
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i)
      if (onLine[i] && PointLiesOnBulgeArc(arcStart, arcEnd, bulge, &found[i]))
        points[count++] = sPoint{found[i].x, found[i].y, lineStart->z};
    return count;
  }
  sPoint centre1, centre2;
  double radius1, radius2;
  if (!ArcCircle(start1, end1, bulge1, &centre1, &radius1) || !ArcCircle(start2, end2, bulge2, &centre2, &radius2))
    return 0;
  sPoint found[2];
  const int32_t n = IntersectCircleAndCircle(&centre1, radius1, &centre2, radius2, found);
  int32_t count = 0;
  for (int32_t i = 0; i < n; ++i)
    if (PointLiesOnBulgeArc(start1, end1, bulge1, &found[i]) && PointLiesOnBulgeArc(start2, end2, bulge2, &found[i]))
      points[count++] = sPoint{found[i].x, found[i].y, 0.0};
  return count;
}

// ------------------------------------------------------------ result passes

int32_t DropsPLineCoincidentVertices(sPLine* polyline, double tolerance) {
  if (!polyline) return 0;
  int32_t dropped = 0;
  sPLineVertex* p = polyline->FirstVertex;
  while (p && p->Next) {
    sPLineVertex* q = p->Next;
    if (std::fabs(p->x - q->x) < tolerance && std::fabs(p->y - q->y) < tolerance && q->Bulge == 0.0) {
      // p stays and meets its new successor, also at the first vertex: a run
      // of three near-equal points leaves one.
      DropsPLineVertex(q);
      ++dropped;
      continue;
    }
    p = q;
  }
  return dropped;
}

int32_t DropsPLineDuplicatePoints(sPLine* polyline) { return DropsPLinePointsNearEarlierOnes(polyline, 0.0); }

namespace {

// The cell of a coordinate in a grid of the tolerance's size; coordinates
// too far out for the grid share its outermost cells.
int64_t CellOf(double coordinate, double tolerance) {
  const double cell = std::floor(coordinate / tolerance);
  constexpr double kOutermost = 4.0e18;
  return cell >= kOutermost ? static_cast<int64_t>(kOutermost)
         : cell <= -kOutermost ? -static_cast<int64_t>(kOutermost)
                               : static_cast<int64_t>(cell);
}

// An open-addressing multimap from a grid cell (or, for exact matches, a
// point's bits) to the vertices kept there. A slot holds only a tag of the
// key's hash and the place of the kept entry, so that the table of a large
// result stays small enough for the caches; full keys are compared only
// where the tags agree.
class KeptPointCells {
 public:
  explicit KeptPointCells(size_t points) {
    size_t capacity = 16;
    while (capacity < 2 * points) capacity *= 2;
    slots_.assign(capacity, 0);
    kept_.reserve(points);
  }
  // Whether a vertex kept in the cell passes the test.
  template <typename Test>
  bool Any(int64_t a, int64_t b, Test test) const {
    const uint64_t h = Hash(a, b);
    const uint64_t tag = Tag(h);
    for (size_t i = Home(h);; i = (i + 1) & (slots_.size() - 1)) {
      const uint64_t slot = slots_[i];
      if (!slot) return false;
      if ((slot >> 32) != tag) continue;
      const Kept& k = kept_[static_cast<size_t>(slot & 0xffffffffu) - 1];
      if (k.a == a && k.b == b && test(k.vertex)) return true;
    }
  }
  void Put(int64_t a, int64_t b, const sPLineVertex* vertex) {
    const uint64_t h = Hash(a, b);
    size_t i = Home(h);
    while (slots_[i]) i = (i + 1) & (slots_.size() - 1);
    kept_.push_back(Kept{a, b, vertex});
    slots_[i] = (Tag(h) << 32) | static_cast<uint64_t>(kept_.size());
  }

 private:
  struct Kept {
    int64_t a, b;
    const sPLineVertex* vertex;
  };
  static uint64_t Hash(int64_t a, int64_t b) {
    uint64_t h = static_cast<uint64_t>(a) * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(b);
    h = (h ^ (h >> 31)) * 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 29);
  }
  size_t Home(uint64_t h) const { return static_cast<size_t>(h) & (slots_.size() - 1); }
  // Never 0, so that a filled slot is never read as empty.
  static uint64_t Tag(uint64_t h) { return (h >> 32) | 1u; }
  std::vector<uint64_t> slots_;  // 0 empty, else the tag above the kept entry's place + 1
  std::vector<Kept> kept_;
};

int64_t BitsOf(double coordinate) {
  if (coordinate == 0.0) coordinate = 0.0;  // -0 and +0 are one point
  int64_t bits;
  static_assert(sizeof bits == sizeof coordinate);
  std::memcpy(&bits, &coordinate, sizeof bits);
  return bits;
}

}  // namespace

int32_t DropsPLinePointsNearEarlierOnes(sPLine* polyline, double tolerance) {
  if (!polyline || !polyline->FirstVertex || polyline->FirstVertex == polyline->LastVertex) return 0;
  const bool exact = !(tolerance > 0.0);
  // The vertices in list order, gathered in one walk before any is dropped.
  std::vector<sPLineVertex*> order;
  polyline_parts::ForEachListedVertex(polyline->FirstVertex, nullptr, [&](const sPLineVertex* v) {
    order.push_back(polyline_parts::Mutable(v));
    return true;
  });
  KeptPointCells kept(order.size());
  int32_t dropped = 0;
  for (sPLineVertex* v : order) {
    if (std::isnan(v->x) || std::isnan(v->y)) continue;  // near nothing
    bool near = false;
    int64_t a, b;
    if (exact) {
      a = BitsOf(v->x);
      b = BitsOf(v->y);
      near = kept.Any(a, b, [&](const sPLineVertex* k) { return k->x == v->x && k->y == v->y; });
    } else {
      // Cells twice the tolerance wide: a near point lies in the point's own
      // cell or across the nearer of its edges in x, in y, or both.
      const double cell = 2.0 * tolerance;
      a = CellOf(v->x, cell);
      b = CellOf(v->y, cell);
      const int64_t dx = v->x / cell - std::floor(v->x / cell) < 0.5 ? -1 : 1;
      const int64_t dy = v->y / cell - std::floor(v->y / cell) < 0.5 ? -1 : 1;
      auto close = [&](const sPLineVertex* k) {
        return std::fabs(k->x - v->x) < tolerance && std::fabs(k->y - v->y) < tolerance;
      };
      near = kept.Any(a, b, close) || kept.Any(a + dx, b, close) || kept.Any(a, b + dy, close) ||
             kept.Any(a + dx, b + dy, close);
    }
    if (!near) kept.Put(a, b, v);
    if (near) {
      DropsPLineVertex(v);
      ++dropped;
    }
  }
  return dropped;
}

// ------------------------------------------------------------ two polylines

int32_t Intersect2sPLines(sPLine* polyLineIntersections, const sPLine* polyLine1, const sPLine* polyLine2,
                          const sPLineVertex* startVertexPolyLine1, const sPLineVertex* endVertexPolyLine1,
                          bool goBackwardsPolyline1, const sPLineVertex* startVertexPolyLine2,
                          const sPLineVertex* endVertexPolyLine2, bool goBackwardsPolyline2,
                          int32_t intersectionsLimitCount) {
  return Intersect2sPLinesWithPairSearch(polyLineIntersections, polyLine1, polyLine2, startVertexPolyLine1,
                                         endVertexPolyLine1, goBackwardsPolyline1, startVertexPolyLine2,
                                         endVertexPolyLine2, goBackwardsPolyline2, intersectionsLimitCount,
                                         sPLinePairSearch::Automatic);
}

int32_t Intersect2sPLinesWithPairSearch(sPLine* polyLineIntersections, const sPLine* polyLine1, const sPLine* polyLine2,
                                        const sPLineVertex* startVertexPolyLine1,
                                        const sPLineVertex* endVertexPolyLine1, bool goBackwardsPolyline1,
                                        const sPLineVertex* startVertexPolyLine2,
                                        const sPLineVertex* endVertexPolyLine2, bool goBackwardsPolyline2,
                                        int32_t intersectionsLimitCount, sPLinePairSearch pairSearch) {
  if (!polyLineIntersections || !polyLine1 || !polyLine2) return 0;
  ChunkedSection one, two;
  if (!ChunkSection(polyLine1, startVertexPolyLine1, endVertexPolyLine1, goBackwardsPolyline1, &one) ||
      !ChunkSection(polyLine2, startVertexPolyLine2, endVertexPolyLine2, goBackwardsPolyline2, &two))
    return 0;
  PairVisit visit{polyLineIntersections, polyLine1 == polyLine2, intersectionsLimitCount};
  for (int32_t i = 0; i < one.boxCount; ++i) {
    for (int32_t j = 0; j < two.boxCount; ++j) {
      if (!ChunkBoxesMeet(one.boxes[i], two.boxes[j])) continue;
      if (!VisitBoxPair(one, i, two, j, &visit, pairSearch))
        return TidyResults(polyLineIntersections, visit.count, true);
    }
  }
  return TidyResults(polyLineIntersections, visit.count, true);
}

// ------------------------------------------------------------ line, circle, arc

namespace {

// Where the finite line meets the segment that starts at q (which has a
// successor), appended to the results as IntersectsPLineAndLine gives them;
// the count appended. A straight segment is examined only where its box
// meets the line's box; d is the line's direction, z its start's z.
int32_t LineMeetsSegment(sPLine* results, const sPLineVertex* q, const sPoint* lineStart, const sPoint* lineEnd,
                         const Box& lineBox, const sPoint& d, double z, bool info) {
  const sPLineVertex* n = q->Next;
  int32_t count = 0;
  if (!BulgeIsStraight(q->Bulge)) {
    sPoint centre;
    double radius;
    if (!ArcCircle(&q->Point, &n->Point, q->Bulge, &centre, &radius)) return 0;
    sPoint points[2];
    bool onLine[2] = {false, false};
    const int32_t found = IntersectLineAndCircle(lineStart, lineEnd, &centre, radius, points, onLine);
    // A single point is where the line only touches the circle.
    const int16_t kind = info && found == 1 ? 2 : 1;
    for (int32_t i = 0; i < found; ++i) {
      if (!onLine[i] || !PointLiesOnBulgeArc(&q->Point, &n->Point, q->Bulge, &points[i])) continue;
      sPLineVertex* result = AppendResult(results, points[i], z);
      if (!result) continue;
      result->UserData1 = kind;
      result->UserPtr = UserPointerTo(q);
      ++count;
    }
    return count;
  }
  if (!BoxesMeet(BoxOfPoints(&q->Point, &n->Point), lineBox)) return 0;
  sPoint point;
  if (Intersect2Lines2D(lineStart, lineEnd, &q->Point, &n->Point, &point) != 2) return 0;
  int16_t kind = 0;
  if (info) {
    // At a vertex: does the polyline pass through the line there, or touch
    // it and stay on its side?
    const sPLineVertex* at = sPointToleranceCheck2D(&point, &q->Point, kVertexMatch)   ? q
                             : sPointToleranceCheck2D(&point, &n->Point, kVertexMatch) ? n
                                                                                       : nullptr;
    if (at && at->Previous && at->Next) {
      sPoint in{0.0, 0.0, 0.0}, out{0.0, 0.0, 0.0};
      PolylineSegmentTangent(at->Previous, at, false, &in);
      PolylineSegmentTangent(at, at->Next, true, &out);
      const double c1 = in.x * d.y - d.x * in.y;
      const double c2 = out.x * d.y - d.x * out.y;
      kind = (c1 > 0.0 && c2 > 0.0) || (c1 < 0.0 && c2 < 0.0) ? 1 : 2;
    }
  }
  sPLineVertex* result = AppendResult(results, point, z);
  if (!result) return 0;
  if (info) {
    result->UserData1 = kind;
    result->UserPtr = UserPointerTo(q);
  }
  return 1;
}

}  // namespace

int32_t IntersectsPLineAndCircle(sPLine* polyLineIntersections, const sPLine* polyLine, const sPoint* circleCentre,
                                 double circleRadius, const sPLineVertex* polyLineStartVertex,
                                 const sPLineVertex* polyLineEndVertex) {
  const sPLineVertex *start, *end;
  if (!polyLineIntersections || !circleCentre ||
      !ForwardSection(polyLine, polyLineStartVertex, polyLineEndVertex, &start, &end))
    return 0;
  const Box circleBox{circleCentre->x - circleRadius, circleCentre->y - circleRadius, circleCentre->x + circleRadius,
                      circleCentre->y + circleRadius};
  const int32_t count =
      IntersectSectionAndCircle(polyLineIntersections, start, end, circleCentre, circleRadius, circleBox);
  return TidyResults(polyLineIntersections, count, false);
}

int32_t IntersectsPLineAnd3PointArc(sPLine* polyLineIntersections, const sPLine* polyLine, const sPoint* arcStartPoint,
                                    const sPoint* arcMidPoint, const sPoint* arcEndPoint,
                                    const sPLineVertex* polyLineStartVertex, const sPLineVertex* polyLineEndVertex) {
  const sPLineVertex *start, *end;
  if (!polyLineIntersections || !arcStartPoint || !arcMidPoint || !arcEndPoint ||
      !ForwardSection(polyLine, polyLineStartVertex, polyLineEndVertex, &start, &end))
    return 0;
  const sPoint three[3] = {*arcStartPoint, *arcMidPoint, *arcEndPoint};
  sPoint centre;
  double radius;
  if (!CircleFrom3Points(three, &centre, &radius)) return 0;  // collinear
  sPoint lo, hi;
  ThreePointArcExtents(arcStartPoint, arcMidPoint, arcEndPoint, &centre, radius, &lo, &hi);
  int32_t count =
      IntersectSectionAndCircle(polyLineIntersections, start, end, &centre, radius, Box{lo.x, lo.y, hi.x, hi.y});
  // The circle beyond the chord is no part of the arc.
  for (sPLineVertex* v = polyLineIntersections->FirstVertex; v;) {
    sPLineVertex* following = v->Next;
    if (!PointOnArcSideOfChord(arcStartPoint, arcMidPoint, arcEndPoint, &v->Point)) {
      DropsPLineVertex(v);
      --count;
    }
    v = following;
  }
  return TidyResults(polyLineIntersections, count, false);
}

int32_t IntersectsPLineAndLine(sPLine* polyLineIntersections, const sPLine* polyLine, const sPoint* lineStartPoint,
                               const sPoint* lineEndPoint, bool additionalIntersectInfoRequired,
                               const sPLineVertex* polyLineStartVertex, const sPLineVertex* polyLineEndVertex) {
  const sPLineVertex *start, *end;
  if (!polyLineIntersections || !lineStartPoint || !lineEndPoint ||
      !ForwardSection(polyLine, polyLineStartVertex, polyLineEndVertex, &start, &end))
    return 0;
  const double z = lineStartPoint->z;
  const sPoint d{lineEndPoint->x - lineStartPoint->x, lineEndPoint->y - lineStartPoint->y, 0.0};
  const Box lineBox = BoxOfPoints(lineStartPoint, lineEndPoint);
  int32_t count = 0;
  ForEachSectionSegment(start, end, [&](const sPLineVertex* q) {
    count += LineMeetsSegment(polyLineIntersections, q, lineStartPoint, lineEndPoint, lineBox, d, z,
                              additionalIntersectInfoRequired);
    return true;
  });
  return TidyResults(polyLineIntersections, count, false);
}

// ------------------------------------------------------------ segment runs

std::vector<sPLineSegmentRun> sPLineSegmentRuns(const sPLine* polyline, int32_t segmentsPerRun) {
  std::vector<sPLineSegmentRun> runs;
  if (!polyline) return runs;
  const sPLineVertex* end = polyline->LastVertex;
  segmentsPerRun = std::max(segmentsPerRun, 1);
  sPLineSegmentRun* run = nullptr;
  // The segments IntersectsPLineAndLine walks: up to the last vertex's own.
  for (const sPLineVertex* v = polyline->FirstVertex; v; v = v == end ? nullptr : v->Next) {
    if (!v->Next) break;
    if (!run || run->Segments == segmentsPerRun) {
      runs.push_back(sPLineSegmentRun{v, 0, false, v->x, v->y, v->x, v->y});
      run = &runs.back();
    }
    ++run->Segments;
    const sPoint* ends[2] = {&v->Point, &v->Next->Point};
    for (const sPoint* p : ends) {
      run->MinX = std::fmin(run->MinX, p->x);
      run->MinY = std::fmin(run->MinY, p->y);
      run->MaxX = std::fmax(run->MaxX, p->x);
      run->MaxY = std::fmax(run->MaxY, p->y);
      if (std::isnan(p->x) || std::isnan(p->y)) run->AlwaysExamined = true;
    }
    if (!BulgeIsStraight(v->Bulge)) run->AlwaysExamined = true;
  }
  return runs;
}

bool LinePassesSegmentRun(const sPLineSegmentRun& run, const sPoint* lineStartPoint, const sPoint* lineEndPoint) {
  // A segment's box lies within its run's: a line box that misses the run's
  // misses every segment's.
  return !run.AlwaysExamined &&
         !BoxesMeet(Box{run.MinX, run.MinY, run.MaxX, run.MaxY}, BoxOfPoints(lineStartPoint, lineEndPoint));
}

int32_t IntersectsPLineAndLineInRuns(sPLine* polyLineIntersections, const sPLine* polyLine,
                                     const std::vector<sPLineSegmentRun>& runs, const sPoint* lineStartPoint,
                                     const sPoint* lineEndPoint) {
  const sPLineVertex *start, *end;
  if (!polyLineIntersections || !lineStartPoint || !lineEndPoint ||
      !ForwardSection(polyLine, nullptr, nullptr, &start, &end))
    return 0;
  const double z = lineStartPoint->z;
  const sPoint d{lineEndPoint->x - lineStartPoint->x, lineEndPoint->y - lineStartPoint->y, 0.0};
  const Box lineBox = BoxOfPoints(lineStartPoint, lineEndPoint);
  int32_t count = 0;
  for (const sPLineSegmentRun& run : runs) {
    if (LinePassesSegmentRun(run, lineStartPoint, lineEndPoint)) continue;
    const sPLineVertex* q = run.FirstVertex;
    for (int32_t k = 0; k < run.Segments && q && q->Next; ++k, q = q->Next)
      count += LineMeetsSegment(polyLineIntersections, q, lineStartPoint, lineEndPoint, lineBox, d, z, false);
  }
  return TidyResults(polyLineIntersections, count, false);
}

// ------------------------------------------------------------ windows

bool FindsPLineSectionInWindow(const sPLine* polyline, const sPoint* windowMinXMaxY, const sPoint* windowMaxXMinY,
                               sPLineVertex** firstVertex, sPLineVertex** lastVertex) {
  if (!polyline || !windowMinXMaxY || !windowMaxXMinY) return false;
  const double minX = windowMinXMaxY->x, maxY = windowMinXMaxY->y;
  const double maxX = windowMaxXMinY->x, minY = windowMaxXMinY->y;
  auto inside = [&](const sPLineVertex* v) { return minX <= v->x && v->x <= maxX && minY <= v->y && v->y <= maxY; };
  sPLineVertex* first = polyline->FirstVertex;
  while (first && !inside(first)) first = first->Next;
  if (!first) return false;
  sPLineVertex* last = polyline->LastVertex;
  while (last && !inside(last)) last = last->Previous;
  if (!last) return false;
  if (first == last) {
    // One vertex inside: the section around it.
    if (first->Previous) first = first->Previous;
    if (last->Next) last = last->Next;
  }
  if (firstVertex) *firstVertex = first;
  if (lastVertex) *lastVertex = last;
  return true;
}

int32_t Intersect2sPLinesNearPoint(sPLine* polyLineIntersections, const sPLine* polyLine1, const sPLine* polyLine2,
                                   const sPoint* point, double halfSize) {
  if (!point || !(halfSize > 0.0)) return 0;
  const sPoint corner1{point->x - halfSize, point->y + halfSize, 0.0};
  const sPoint corner2{point->x + halfSize, point->y - halfSize, 0.0};
  sPLineVertex *first1, *last1, *first2, *last2;
  if (!FindsPLineSectionInWindow(polyLine1, &corner1, &corner2, &first1, &last1) ||
      !FindsPLineSectionInWindow(polyLine2, &corner1, &corner2, &first2, &last2))
    return 0;
  return Intersect2sPLines(polyLineIntersections, polyLine1, polyLine2, first1, last1, false, first2, last2, false, 0);
}

int32_t IntersectsPLineAndLineNearPoint(sPLine* polyLineIntersections, const sPLine* polyLine,
                                        const sPoint* lineStartPoint, const sPoint* lineEndPoint,
                                        bool additionalIntersectInfoRequired, const sPoint* point, double halfSize) {
  if (!point || !(halfSize > 0.0)) return 0;
  const sPoint corner1{point->x - halfSize, point->y + halfSize, 0.0};
  const sPoint corner2{point->x + halfSize, point->y - halfSize, 0.0};
  sPLineVertex *first, *last;
  if (!FindsPLineSectionInWindow(polyLine, &corner1, &corner2, &first, &last)) return 0;
  return IntersectsPLineAndLine(polyLineIntersections, polyLine, lineStartPoint, lineEndPoint,
                                additionalIntersectInfoRequired, first, last);
}

// ------------------------------------------------------------ result fields

bool GetIntersectSegmentVertices(const sPLineVertex* intersection, const sPLine* polyLine1, const sPLine* polyLine2,
                                 sPLineVertex** segmentVertex1, sPLineVertex** segmentVertex2) {
  if (!intersection || !polyLine1 || !polyLine2 || intersection->UserData1 < 0 || intersection->UserData2 < 0)
    return false;
  sPLineVertex* v1 = sPLine::GetVertex(polyLine1, intersection->UserData1);
  sPLineVertex* v2 = sPLine::GetVertex(polyLine2, intersection->UserData2);
  if (segmentVertex1) *segmentVertex1 = v1;
  if (segmentVertex2) *segmentVertex2 = v2;
  return v1 && v2;
}

int32_t GetVertexUserData1(const sPLineVertex* vertex) { return vertex ? vertex->UserData1 : 0; }

void SetVertexUserData1(sPLineVertex* vertex, int32_t value) {
  if (vertex) vertex->UserData1 = static_cast<int16_t>(value);
}
