// Clearance between polylines: a circle touching a line and a polyline, the
// push of one polyline out to a minimum distance from another, the centre
// line of two polylines and the arc that joins a polyline end to a circle.
#include "dwg/DWG_PolylineClearance.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "clay/CLAY_Units.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Intersections.h"
#include "dwg/DWG_PolyLineIntersections.h"
#include "dwg/DWG_PolylineEditing.h"
#include "dwg/DWG_PolylineParts.h"
#include "dwg/DWG_PolylineWalk.h"
#include "dwg/DWG_Projections.h"
#include "dwg/DWG_Segments.h"
#include "dwg/DWG_Vectors.h"
#include "lib_geom.h"

using polyline_parts::Mutable;
using polyline_parts::Append;

// ------------------------------------------------------------ circles against a line and a polyline

bool CircleCentreTangentToLineAndsPLine(const sPoint* lineStart, const sPoint* lineEnd, const sPLine* polyline,
                                        bool lineSide, bool polylineSide, const sPoint* nearPoint, double radius,
                                        sPoint* centre) {
  if (!lineStart || !lineEnd || !polyline || !centre || !(radius > 0.0)) return false;
  sPoint offsetStart, offsetEnd;
  if (!OffsetLine2D(lineStart, lineEnd, lineSide ? radius : -radius, &offsetStart, &offsetEnd)) return false;
  sPLine offset, crossings;
  bool found = false;
  if (CreateOffsetsPline(&offset, polyline, polylineSide ? -radius : radius, false, false, false)) {
    const int32_t count =
        IntersectsPLineAndLine(&crossings, &offset, &offsetStart, &offsetEnd, false, nullptr, nullptr);
    if (count == 1) {
      *centre = crossings.FirstVertex->Point;
      found = true;
    } else if (count > 1 && nearPoint) {
      found = FindNearestIntersectPointInList(&crossings, count, nearPoint, centre, nullptr);
    }
  }
  crossings.Drop();
  offset.Drop();
  return found;
}

// ------------------------------------------------------------ clearance

namespace {

constexpr int32_t kClearanceChunkTarget = 24;
constexpr int32_t kClearanceChunkCapacity = 26;
constexpr double kClearanceToleranceMillimetres = 1.0;
constexpr double kExtensionRayLength = 100000.0;
constexpr double kExtendAcrossMinimum = 1.0;     // the ends must lie this far apart for the extension feet
constexpr double kSecondChanceStraightness = 0.866;  // F bends by at most about 30 degrees at the vertex used
constexpr int32_t kMostLoopRemovals = 17;
constexpr double kSettledTogether = 1e-3;  // x the tolerance: vertices this close are one
constexpr int32_t kSettleRounds = 32;      // pushes of one vertex off further feet, at most
constexpr int32_t kSettleReach = 8;        // segments either side of a foot searched for further feet
constexpr int32_t kTreeLeafSegments = 8;
// Two feet of one point tie, and the earlier segment takes the point, when
// their squared distances differ by no more than kFootTie of them or than
// the square of kFootTieRoom times the point's coordinates: at a corner of
// the fixed polyline both legs can offer the point the same foot (the
// corner itself, where the point lies on the polyline), and which of them
// rounding makes nearer would change with the drawing's scale or a mirror,
// and with it the way the vertex is pushed.
constexpr double kFootTie = 1e-9;
constexpr double kFootTieRoom = 1e-12;

double TieRoomSquared(const sPoint* point) {
  const double room = kFootTieRoom * (std::fabs(point->x) + std::fabs(point->y));
  return room * room;
}

bool Tied(double a, double b, const sPoint* point) {
  return std::fabs(a - b) <= kFootTie * std::fmax(a, b) + TieRoomSquared(point);
}

// What is kept of each vertex of the adjustable polyline.
struct ClearanceVertex {
  int32_t status;  // 0 not visited, 1 visited without a foot, 2 a foot found at least once
  uint8_t moved;
  sPLineVertex* vertex;
  sPoint initialPoint;
  sPoint tangent;  // unit tangent at the vertex before any move
};

// The foot of a point on one straight or arc segment, within the tolerance of
// its ends, and whether the polyline runs along the filter there.
bool SegmentFoot(const sPLineVertex* v, const sPoint* point, const sPoint* filter, double tolerance, sPoint* foot) {
  if (!ProjectedPointOntoPolylineSegment(&v->Point, &v->Next->Point, v->Bulge, point, foot, tolerance)) return false;
  if (!filter) return true;
  sPoint tangent;
  return PolylineSegmentPointTangent(v, v->Next, foot, &tangent) && tangent.x * filter->x + tangent.y * filter->y > 0.0;
}

// The extension feet of a section search that found nothing.
bool ExtensionFoot(const sPoint* point, const sPLine* polyline, const sPLineVertex* start, const sPLineVertex* end,
                   sPoint* foot, sPLineVertex** segment) {
  const sPLineVertex* first = polyline->FirstVertex;
  const sPLineVertex* last = polyline->LastVertex;
  if (!start || !end || !first->Next || Distance2D(&first->Point, &last->Point) <= kExtendAcrossMinimum) return false;
  sPoint tangent, found;
  if (Distance2DSQRD(point, &start->Point) < Distance2DSQRD(point, &end->Point) && start == first) {
    if (!PolylineSegmentTangent(first, first->Next, true, &tangent)) return false;
    const sPoint back{first->x - kExtensionRayLength * tangent.x, first->y - kExtensionRayLength * tangent.y,
                      first->z};
    if (!ProjectedPointOntoLine(&back, &first->Point, point, &found) ||
        !sPointIsOnFiniteLine(&back, &first->Point, &found))
      return false;
    *foot = found;
    *segment = Mutable(first);
    return true;
  }
  if (end != last || !last->Previous) return false;
  if (!PolylineSegmentTangent(last->Previous, last, false, &tangent)) return false;
  const sPoint ahead{last->x + kExtensionRayLength * tangent.x, last->y + kExtensionRayLength * tangent.y, last->z};
  if (!ProjectedPointOntoLine(&last->Point, &ahead, point, &found) || !sPointIsOnFiniteLine(&last->Point, &ahead, &found))
    return false;
  *foot = found;
  *segment = Mutable(last->Previous);
  return true;
}

// A closed arc of plan directions: from start, turning anticlockwise by
// width (0 to 2 pi; 2 pi is every direction). Empty when width < 0.
class DirectionArc {
 public:
  static constexpr double kSlack = 1e-6;  // radians to spare for rounding

  DirectionArc() = default;
  DirectionArc(double start, double width) : start_(Wrap(start)), width_(std::fmin(width, kTwoPi)) {}
  static DirectionArc All() { return DirectionArc(0.0, kTwoPi); }
  // The directions strictly within a quarter turn of the vector's (with
  // rounding to spare); none for a zero vector.
  static DirectionArc Facing(const sPoint& vector) {
    if (vector.x == 0.0 && vector.y == 0.0) return DirectionArc();
    return DirectionArc(std::atan2(vector.y, vector.x) - kHalfPi - kSlack, kPi + 2.0 * kSlack);
  }

  bool Empty() const { return width_ < 0.0; }
  bool Contains(double angle) const { return !Empty() && Wrap(angle - start_) <= width_; }

  // The smallest arc that holds both.
  DirectionArc Union(const DirectionArc& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    const double fromThis = std::fmax(width_, Wrap(o.start_ - start_) + o.width_);
    const double fromOther = std::fmax(o.width_, Wrap(start_ - o.start_) + width_);
    return fromThis <= fromOther ? DirectionArc(start_, fromThis) : DirectionArc(o.start_, fromOther);
  }

  // Whether the three arcs share a direction: where they do, one of their
  // starts is shared.
  static bool Meet(const DirectionArc& a, const DirectionArc& b, const DirectionArc& c) {
    if (a.Empty() || b.Empty() || c.Empty()) return false;
    for (const DirectionArc* arc : {&a, &b, &c})
      if (a.Contains(arc->start_) && b.Contains(arc->start_) && c.Contains(arc->start_)) return true;
    return false;
  }
  // Meet(a, b, All()): every direction, and so every start, lies in All().
  static bool Meet(const DirectionArc& a, const DirectionArc& b) {
    if (a.Empty() || b.Empty()) return false;
    for (const double start : {a.start_, b.start_, 0.0})
      if (a.Contains(start) && b.Contains(start)) return true;
    return false;
  }

 private:
  static double Wrap(double angle) {
    // The angles met here lie within a few turns of 0, most within one:
    // there the remainder is the angle itself, or (from one turn up to two)
    // the angle less a turn, which the subtraction gives exactly.
    double r = angle;
    if (r < 0.0 && r > -kTwoPi) return r + kTwoPi;
    if (r >= kTwoPi && r < 2.0 * kTwoPi) return r - kTwoPi;
    if (r >= kTwoPi || r < 0.0) r = std::fmod(r, kTwoPi);
    if (r < 0.0) r += kTwoPi;
    return r;
  }

  double start_ = 0.0;
  double width_ = -1.0;
};

// The normal directions a segment running along a direction filter has at a
// foot: to its right within a quarter turn of the filter turned clockwise,
// to its left within a quarter turn of it turned anticlockwise; any without
// a filter. They depend on the filter alone, and each vertex of the
// adjustable polyline keeps its filter through all its searches: each is
// found once, when a search first needs it.
class FilterArcs {
 public:
  explicit FilterArcs(const sPoint* filter) : filter_(filter) {}
  const DirectionArc& Right() {
    if (!rightKnown_) {
      rightKnown_ = true;
      right_ = filter_ ? DirectionArc::Facing(sPoint{filter_->y, -filter_->x, 0.0}) : DirectionArc::All();
    }
    return right_;
  }
  const DirectionArc& Left() {
    if (!leftKnown_) {
      leftKnown_ = true;
      left_ = filter_ ? DirectionArc::Facing(sPoint{-filter_->y, filter_->x, 0.0}) : DirectionArc::All();
    }
    return left_;
  }

 private:
  const sPoint* filter_;
  bool rightKnown_ = false, leftKnown_ = false;
  DirectionArc right_, left_;
};

// A tree over the segments of one chunk of the fixed polyline. A node holds a
// run of consecutive segments, which along a polyline lie close together,
// with two bounds on the feet its segments can accept. A box, grown by the
// tolerance and a rounding margin, holds every such foot. And a foot lies
// along a normal of its segment, the point on one side of it, and the
// segment then runs one way across that normal: the node keeps the normal
// directions that point to the right of its segments and those that point
// to their left. A node is passed over when its box lies farther than the
// best foot so far, or when no direction from its box to the point is such
// a normal with the segment running along the direction filter: a point far
// from a chunk then meets only the few runs that face it, whether or not
// anything accepts it.
class SegmentTree {
  struct Box {
    double minX, minY, maxX, maxY;
  };

 public:
  SegmentTree(const sPLineVertex* first, const sPLineVertex* last, double tolerance) : tolerance_(tolerance) {
    // Counted first, so that each array is allocated once.
    size_t count = 0;
    for (const sPLineVertex* v = first; v; v = v->Next) {
      if (v->Next) ++count;
      if (v == last) break;
    }
    segments_.reserve(count);
    for (const sPLineVertex* v = first; v; v = v->Next) {
      if (v->Next) segments_.push_back(v);
      if (v == last) break;
    }
    boxes_.resize(segments_.size());
    // Halving down to leaves of at most kTreeLeafSegments leaves fewer than
    // one node for every two segments, and one more.
    nodes_.reserve(segments_.size() / 2 + 2);
    if (!segments_.empty()) Build(0, static_cast<int32_t>(segments_.size()));
  }

  // The nearest accepted foot nearer than the limit (squared), the earliest
  // segment on ties (feet that are Tied). Where the nearest of all lies within
  // the limit it is the one found.
  bool Nearest(const sPoint* point, const sPoint* filter, FilterArcs* arcs, double limitSquared, sPoint* foot,
               sPLineVertex** segment) const {
    int32_t index = -1;
    Search(point, filter, arcs, limitSquared, false, foot, &index);
    if (index < 0) return false;
    *segment = Mutable(segments_[static_cast<size_t>(index)]);
    return true;
  }

  // A lower bound of the squared distance from the point to any foot on the
  // chunk; DBL_MAX for a chunk without segments.
  double DistanceSquared(const sPoint* point) const {
    return nodes_.empty() ? DBL_MAX : BoxDistanceSquared(nodes_[0], point);
  }

  // Whether any segment accepts a foot of the point, however far.
  bool Any(const sPoint* point, const sPoint* filter, FilterArcs* arcs) const {
    sPoint foot;
    int32_t index = -1;
    Search(point, filter, arcs, DBL_MAX, true, &foot, &index);
    return index >= 0;
  }

 private:
  // `arcs` are the filter's (FilterArcs of the same filter).
  void Search(const sPoint* point, const sPoint* filter, FilterArcs* arcs, double limitSquared, bool anyWillDo,
              sPoint* foot, int32_t* index) const {
    if (nodes_.empty()) return;
    double best = limitSquared;
    int32_t bestIndex = -1;
    sPoint bestFoot{0.0, 0.0, 0.0};
    // Each node waits with the distance of its box, found when its parent
    // chose which child goes first.
    struct Waiting {
      int32_t node;
      double distance;
    };
    Waiting stack[128];
    int32_t depth = 0;
    stack[depth++] = Waiting{0, BoxDistanceSquared(nodes_[0], point)};
    while (depth > 0) {
      const Waiting waiting = stack[--depth];
      const Node& node = nodes_[static_cast<size_t>(waiting.node)];
      const double distance = waiting.distance;
      if (distance > best + kFootTie * best + TieRoomSquared(point)) continue;
      // Any foot at all will do without a bound: no segment is passed over
      // for its distance (one whose feet could lie only infinitely far
      // gives none that counts).
      int32_t firstWithin = node.first;
      if (node.leftChild < 0 && !anyWillDo && !FirstSegmentWithin(node, point, best, &firstWithin)) continue;
      if (AllDirections(node, distance)) {
        if (!DirectionArc::Meet(node.right, arcs->Right()) && !DirectionArc::Meet(node.left, arcs->Left())) continue;
      } else {
        const DirectionArc toPoint = DirectionsToPoint(node, point, distance);
        if (!DirectionArc::Meet(node.right, arcs->Right(), toPoint) &&
            !DirectionArc::Meet(node.left, arcs->Left(), toPoint))
          continue;
      }
      if (node.leftChild < 0) {
        // The segments before the first within reach are beyond it still.
        for (int32_t i = firstWithin; i < node.end; ++i) {
          if (!anyWillDo && i != firstWithin && Beyond(i, point, best)) continue;
          sPoint f;
          if (!SegmentFoot(segments_[static_cast<size_t>(i)], point, filter, tolerance_, &f)) continue;
          const double d = Distance2DSQRD(point, &f);
          if ((bestIndex >= 0 && Tied(d, best, point)) ? i < bestIndex : d < best) {
            best = d;
            bestIndex = i;
            bestFoot = f;
            if (anyWillDo) break;
          }
        }
        if (anyWillDo && bestIndex >= 0) break;
        continue;
      }
      // The nearer child is searched first.
      const Node& a = nodes_[static_cast<size_t>(node.leftChild)];
      const Node& b = nodes_[static_cast<size_t>(node.rightChild)];
      const double da = BoxDistanceSquared(a, point), db = BoxDistanceSquared(b, point);
      const bool aFirst = da <= db;
      stack[depth++] = aFirst ? Waiting{node.rightChild, db} : Waiting{node.leftChild, da};
      stack[depth++] = aFirst ? Waiting{node.leftChild, da} : Waiting{node.rightChild, db};
    }
    if (bestIndex < 0) return;
    *foot = bestFoot;
    *index = bestIndex;
  }

  struct Node {
    int32_t first, end;              // the segments [first, end)
    int32_t leftChild, rightChild;   // -1 for a leaf
    double minX, minY, maxX, maxY;
    DirectionArc right, left;        // normals pointing to the right and to the left of the segments
  };

  // The normals of one segment at the feet it can accept.
  void AddSegmentNormals(const sPLineVertex* v, Node* node) const {
    const sPLineVertex* w = v->Next;
    if (BulgeIsStraight(v->Bulge)) {
      // The foot on a straight segment is taken in 3D: off the plan normal
      // where the segment climbs.
      if (v->z != w->z) {
        node->right = node->left = DirectionArc::All();
        return;
      }
      const double angle = std::atan2(v->x - w->x, w->y - v->y);  // of (dy, -dx), to the right
      node->right = node->right.Union(DirectionArc(angle - DirectionArc::kSlack, 2.0 * DirectionArc::kSlack));
      node->left = node->left.Union(DirectionArc(angle + kPi - DirectionArc::kSlack, 2.0 * DirectionArc::kSlack));
      return;
    }
    sPoint centre;
    double radius;
    const double sweep = 4.0 * std::atan(v->Bulge);
    if (!CircleFromsPLineSegmentEndPointsAndBulge(&v->Point, &w->Point, v->Bulge, &centre, &radius) ||
        !(std::fabs(radius) > 0.0)) {
      node->right = node->left = DirectionArc::All();
      return;
    }
    // The radial directions over the arc, widened for the feet accepted
    // within the tolerance of its ends. Pointing out of a counter-clockwise
    // arc they lie to its right, pointing in to its left; the other way
    // round for a clockwise one.
    const double widen = 4.0 * (tolerance_ + kTolEndPointMatch) / std::fabs(radius) + DirectionArc::kSlack;
    if (!(widen < 0.5)) {
      node->right = node->left = DirectionArc::All();
      return;
    }
    const double start = std::atan2(v->y - centre.y, v->x - centre.x);
    const double lo = (sweep > 0.0 ? start : start + sweep) - widen;
    const double width = std::fabs(sweep) + 2.0 * widen;
    const DirectionArc outward(lo, width), inward(lo + kPi, width);
    node->right = node->right.Union(v->Bulge > 0.0 ? outward : inward);
    node->left = node->left.Union(v->Bulge > 0.0 ? inward : outward);
  }

  // A segment whose feet all lie beyond the best so far and beyond a tie
  // with it could not take the point. (A foot at d ties with the best b only
  // while d (1 - kFootTie) <= b + the room; the bound leaves twice that to
  // spare.)
  bool Beyond(int32_t i, const sPoint* point, double best) const {
    return BoxDistanceSquared(boxes_[static_cast<size_t>(i)], point) * (1.0 - 2.0 * kFootTie) >
           best + TieRoomSquared(point);
  }
  // The first segment of the leaf that could take the point; false for a
  // leaf without one, which gives nothing, whatever directions it faces.
  bool FirstSegmentWithin(const Node& leaf, const sPoint* point, double best, int32_t* first) const {
    for (int32_t i = leaf.first; i < leaf.end; ++i)
      if (!Beyond(i, point, best)) {
        *first = i;
        return true;
      }
    return false;
  }

  // Whether the point lies in the node's box or so near it that the
  // directions from the box to it would span most of a turn: then all
  // directions are taken.
  // `distance`: BoxDistanceSquared(node, point).
  static bool AllDirections(const Node& node, double distance) {
    const double width = node.maxX - node.minX, height = node.maxY - node.minY;
    return distance <= width * width + height * height;
  }

  // The directions from the node's box to the point; all of them when the
  // point lies in the box or so near it that they would span most of a turn.
  static DirectionArc DirectionsToPoint(const Node& node, const sPoint* point, double distance) {
    if (AllDirections(node, distance)) return DirectionArc::All();
    // From the point outside the box, every corner lies within a half turn:
    // the outermost two either way bound the directions.
    const sPoint corners[4] = {{point->x - node.minX, point->y - node.minY, 0.0},
                               {point->x - node.maxX, point->y - node.minY, 0.0},
                               {point->x - node.minX, point->y - node.maxY, 0.0},
                               {point->x - node.maxX, point->y - node.maxY, 0.0}};
    const sPoint* first = &corners[0];
    const sPoint* last = &corners[0];
    for (const sPoint& c : corners) {
      if (first->x * c.y - first->y * c.x < 0.0) first = &c;  // c lies clockwise of the first so far
      if (last->x * c.y - last->y * c.x > 0.0) last = &c;
    }
    const double from = std::atan2(first->y, first->x);
    double span = std::atan2(last->y, last->x) - from;
    if (span < 0.0) span += kTwoPi;
    return DirectionArc(from - DirectionArc::kSlack, span + 2.0 * DirectionArc::kSlack);
  }

  int32_t Build(int32_t first, int32_t end) {
    const auto index = static_cast<int32_t>(nodes_.size());
    nodes_.push_back(Node{first, end, -1, -1, DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, {}, {}});
    if (end - first <= kTreeLeafSegments) {
      Node& node = nodes_[static_cast<size_t>(index)];
      for (int32_t i = first; i < end; ++i) {
        const sPLineVertex* v = segments_[static_cast<size_t>(i)];
        sPoint lo, hi;
        if (BulgeIsStraight(v->Bulge)) {
          lo = sPoint{std::fmin(v->x, v->Next->x), std::fmin(v->y, v->Next->y), 0.0};
          hi = sPoint{std::fmax(v->x, v->Next->x), std::fmax(v->y, v->Next->y), 0.0};
        } else {
          BulgeSegmentBox(v, v->Next, &lo, &hi);
        }
        boxes_[static_cast<size_t>(i)] = Box{lo.x, lo.y, hi.x, hi.y};
        node.minX = std::fmin(node.minX, lo.x);
        node.minY = std::fmin(node.minY, lo.y);
        node.maxX = std::fmax(node.maxX, hi.x);
        node.maxY = std::fmax(node.maxY, hi.y);
        AddSegmentNormals(v, &node);
      }
      const double size = std::fmax(std::fmax(std::fabs(node.minX), std::fabs(node.maxX)),
                                    std::fmax(std::fabs(node.minY), std::fabs(node.maxY)));
      const double grow = tolerance_ + kTolEndPointMatch + 1e-9 * (1.0 + size);
      node.minX -= grow;
      node.minY -= grow;
      node.maxX += grow;
      node.maxY += grow;
      // Each segment's box is grown as the leaf's: it holds every foot the
      // segment accepts, as the leaf's box holds those of all its segments.
      for (int32_t i = first; i < end; ++i) {
        Box& box = boxes_[static_cast<size_t>(i)];
        box = Box{box.minX - grow, box.minY - grow, box.maxX + grow, box.maxY + grow};
      }
      return index;
    }
    const int32_t middle = first + (end - first) / 2;
    const int32_t a = Build(first, middle);
    const int32_t b = Build(middle, end);
    Node& node = nodes_[static_cast<size_t>(index)];
    node.leftChild = a;
    node.rightChild = b;
    const Node& na = nodes_[static_cast<size_t>(a)];
    const Node& nb = nodes_[static_cast<size_t>(b)];
    node.minX = std::fmin(na.minX, nb.minX);
    node.minY = std::fmin(na.minY, nb.minY);
    node.maxX = std::fmax(na.maxX, nb.maxX);
    node.maxY = std::fmax(na.maxY, nb.maxY);
    node.right = na.right.Union(nb.right);
    node.left = na.left.Union(nb.left);
    return index;
  }

  // A lower bound of the squared distance from the point to anything in the
  // box, rounded down a little.
  template <typename Bounds>
  static double BoxDistanceSquared(const Bounds& node, const sPoint* point) {
    const double dx = std::fmax(0.0, std::fmax(node.minX - point->x, point->x - node.maxX));
    const double dy = std::fmax(0.0, std::fmax(node.minY - point->y, point->y - node.maxY));
    return (dx * dx + dy * dy) * (1.0 - 1e-12);
  }

  double tolerance_;
  std::vector<const sPLineVertex*> segments_;
  std::vector<Box> boxes_;  // of each segment's feet
  std::vector<Node> nodes_;
};

// Whether every foot the segment from v can accept for the point lies at a
// squared distance of at least `limit`: its box, grown by the tolerance, the
// end matching and the rounding of the coordinates, lies that far away.
bool FeetBeyond(const sPLineVertex* v, const sPoint* point, double tolerance, double limit) {
  const sPLineVertex* w = v->Next;
  sPoint lo, hi;
  if (BulgeIsStraight(v->Bulge)) {
    lo = sPoint{std::fmin(v->x, w->x), std::fmin(v->y, w->y), 0.0};
    hi = sPoint{std::fmax(v->x, w->x), std::fmax(v->y, w->y), 0.0};
  } else {
    BulgeSegmentBox(v, w, &lo, &hi);
  }
  const double size = std::fmax(std::fmax(std::fmax(std::fabs(lo.x), std::fabs(hi.x)),
                                          std::fmax(std::fabs(lo.y), std::fabs(hi.y))),
                                std::fmax(std::fabs(point->x), std::fabs(point->y)));
  const double grow = tolerance + kTolEndPointMatch + 1e-9 * (1.0 + size);
  const double dx = std::fmax(0.0, std::fmax(lo.x - grow - point->x, point->x - hi.x - grow));
  const double dy = std::fmax(0.0, std::fmax(lo.y - grow - point->y, point->y - hi.y - grow));
  return (dx * dx + dy * dy) * (1.0 - 1e-12) >= limit;
}

// The strictly nearest foot nearer than the limit (squared) on the segments
// from first to last, whichever way they run, that have the point on their
// left (or right).
bool NearestFootOnSide(const sPoint* point, const sPLineVertex* first, const sPLineVertex* last, bool left,
                       double tolerance, double limitSquared, sPoint* foot, sPLineVertex** segment) {
  double best = limitSquared;
  bool found = false;
  for (const sPLineVertex* v = first; v; v = v->Next) {
    sPoint f, t;
    if (v->Next && FeetBeyond(v, point, tolerance, best)) {
      if (v == last) break;
      continue;
    }
    if (v->Next && SegmentFoot(v, point, nullptr, tolerance, &f) && Distance2DSQRD(point, &f) < best &&
        !(found && Tied(Distance2DSQRD(point, &f), best, point)) && PolylineSegmentPointTangent(v, v->Next, &f, &t)) {
      const double cross = t.x * (point->y - f.y) - t.y * (point->x - f.x);
      if (left ? cross >= 0.0 : cross < 0.0) {
        best = Distance2DSQRD(point, &f);
        *foot = f;
        *segment = Mutable(v);
        found = true;
      }
    }
    if (v == last) break;
  }
  return found;
}

bool BoxesOverlap(const sPLineChunkBox& a, const sPLineChunkBox& b) {
  return !(a.Max.x < b.Min.x || a.Min.x > b.Max.x || a.Max.y < b.Min.y || a.Min.y > b.Max.y);
}

// The unit tangent of the fixed polyline at a foot on the segment of f: on an
// arc the tangent at the foot, on a straight segment the segment's own; the
// last segment's for a vertex without a segment.
bool FixedTangentAt(const sPLineVertex* f, const sPoint* foot, sPoint* tangent) {
  if (!f) return false;
  if (!f->Next) return PolylineSegmentTangent(f, tangent);
  if (!BulgeIsStraight(f->Bulge)) {
    if (!PointOnBulgeArcTangentVector(&f->Point, &f->Next->Point, f->Bulge, foot, tangent)) return false;
    sPointNormalize2D(tangent);
    return true;
  }
  return PolylineSegmentTangent(f, f->Next, true, tangent);
}

struct ClearanceRun {
  const sPLine* fixed;
  sPLine* adjustable;
  double minDistance;
  double projectionLimit;
  bool left;
  double tolerance;
  bool loopFlag = false;
};

// Pushes s away from the foot P (the fixed polyline running along tF there)
// to the minimum distance on the requested side. True when s moved.
bool PushsPLineVertexAwayFromPolyline(ClearanceRun* run, sPLineVertex* s, const sPoint& P, const sPoint& tF) {
  const double m = run->minDistance;
  const double p = run->projectionLimit;
  const sPoint offset{s->x - P.x, s->y - P.y, 0.0};
  sPoint v = offset;
  // A vertex on the fixed polyline, to within the rounding of its position,
  // has no side of its own: it goes out along the normal on the requested
  // side, not along whatever way the rounding points.
  if (offset.x * offset.x + offset.y * offset.y <= TieRoomSquared(&s->Point))
    v = run->left ? sPoint{-tF.y, tF.x, 0.0} : sPoint{tF.y, -tF.x, 0.0};
  const double cross = tF.x * v.y - tF.y * v.x;
  const bool requestedSide = run->left ? cross >= 0.0 : cross < 0.0;
  const double target = requestedSide ? m : -m;
  const double o = offset.x * offset.x + offset.y * offset.y;
  if (!(o < m * m || (!requestedSide && o < 4.0 * p * p) || (m == 0.0 && o < p * p))) return false;
  const double length = std::sqrt(v.x * v.x + v.y * v.y);
  if (!(length > 0.0)) return false;
  if (s->Next && s->Next->Next) {
    const sPoint chord1{s->Next->x - s->x, s->Next->y - s->y, 0.0};
    const sPoint chord2{s->Next->Next->x - s->Next->x, s->Next->Next->y - s->Next->y, 0.0};
    if (chord1.x * chord2.x + chord1.y * chord2.y < 0.0) run->loopFlag = true;
  }
  s->x = P.x + target * v.x / length;
  s->y = P.y + target * v.y / length;
  s->z = 0.0;
  return true;
}

// The unit tangent of the adjustable polyline at a vertex: of its own
// segment, or for the last vertex of the segment ending at it.
sPoint AdjustableTangent(const sPLineVertex* v) {
  sPoint t{0.0, 0.0, 0.0};
  if (v->Next)
    PolylineSegmentTangent(v, v->Next, true, &t);
  else if (v->Previous)
    PolylineSegmentTangent(v->Previous, v, false, &t);
  return t;
}

double PlanDot(const sPoint& a, const sPoint& b) { return a.x * b.x + a.y * b.y; }

}  // namespace

bool NearestProjectionOntoPolylineSection(const sPoint* point, const sPLine* polyline, const sPLineVertex* startVertex,
                                          const sPLineVertex* endVertex, const sPoint* directionFilter,
                                          double tolerance, sPoint* foot, sPLineVertex** segmentVertex,
                                          bool firstFound, bool extend) {
  if (!point || !polyline || !polyline->FirstVertex || !foot || !segmentVertex) return false;
  const sPLineVertex* from = startVertex ? startVertex : polyline->FirstVertex;
  const sPLineVertex* to = endVertex ? endVertex : polyline->LastVertex;
  if (!sPLine::VertexBelongs(polyline, from) || !sPLine::VertexBelongs(polyline, to)) return false;
  double best = DBL_MAX;
  bool found = false;
  for (const sPLineVertex* v = from; v; v = v->Next) {
    sPoint f;
    if (v->Next && ProjectedPointOntoPolylineSegment(&v->Point, &v->Next->Point, v->Bulge, point, &f, tolerance)) {
      const double d = Distance2DSQRD(point, &f);
      // The segments come in order: a later one must be nearer beyond a tie.
      if (d < best && !(found && Tied(d, best, point)) && SegmentFoot(v, point, directionFilter, tolerance, &f)) {
        best = d;
        *foot = f;
        *segmentVertex = Mutable(v);
        found = true;
        if (firstFound) return true;
      }
    }
    if (v == to) break;
  }
  if (!found && extend) found = ExtensionFoot(point, polyline, startVertex, endVertex, foot, segmentVertex);
  return found;
}

bool SetPolylineMinDistanceToOtherPolylineWithFootSearch(const sPLine* fixedPolyLine, sPLine* adjustablePolyLine,
                                                         double minDistance, double projectionLimitDistance,
                                                         bool adjustablePlineOnLeftSide, sPLineFootSearch footSearch) {
  const sPLine* F = fixedPolyLine;
  sPLine* A = adjustablePolyLine;
  // Fewer than two fixed vertices: nothing to keep clear of.
  if (!F || !A || F == A || !F->FirstVertex || !F->FirstVertex->Next) return false;
  const int32_t count = sPLine::Vertexes(A);
  if (count < 2) return false;
  ClearanceVertex* records = new (std::nothrow) ClearanceVertex[static_cast<size_t>(count)];
  if (!records) return false;
  int32_t index = 0;
  for (sPLineVertex* v = A->FirstVertex; v; v = v->Next, ++index)
    records[index] = ClearanceVertex{0, 0, v, v->Point, AdjustableTangent(v)};

  ClearanceRun run{F, A, minDistance, projectionLimitDistance, adjustablePlineOnLeftSide,
                   ScaleToDrawingUnits(kClearanceToleranceMillimetres, nullptr)};
  sPLineChunkBox boxesF[kClearanceChunkCapacity], boxesA[kClearanceChunkCapacity];
  const int32_t chunkF = sPLineChunkSize(kClearanceChunkTarget, F->FirstVertex, F->LastVertex, false);
  const int32_t chunkA = sPLineChunkSize(kClearanceChunkTarget, A->FirstVertex, A->LastVertex, false);
  if (chunkF <= 1 || chunkA <= 1) {
    delete[] records;
    return false;
  }
  const int32_t countF =
      BuildsPLineChunkBoxes(F->FirstVertex, F->LastVertex, chunkF, false, boxesF, kClearanceChunkCapacity);
  const int32_t countA =
      BuildsPLineChunkBoxes(A->FirstVertex, A->LastVertex, chunkA, false, boxesA, kClearanceChunkCapacity);
  const double grow = (minDistance != 0.0 ? minDistance : projectionLimitDistance) / 2.0;
  InflatesPLineChunkBoxes(boxesF, countF, grow);
  InflatesPLineChunkBoxes(boxesA, countA, grow);

  // A chunk's tree is built when a vertex is first searched on it: a chunk
  // whose box meets none of the adjustable polyline's needs none.
  std::vector<std::optional<SegmentTree>> trees;
  // Each vertex's filter directions, for all its searches.
  std::vector<FilterArcs> arcs;
  if (footSearch == sPLineFootSearch::SegmentTree) {
    trees.resize(static_cast<size_t>(countF));
    arcs.reserve(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) arcs.emplace_back(&records[k].tangent);
  }

  bool anyMoved = false;
  int32_t firstMoved = count, lastMoved = -1;
  const sPoint noFilter{0.0, 0.0, 0.0};
  // The largest squared distance from which a push acts.
  const double reachSquared =
      std::fmax(std::fmax(minDistance * minDistance, 4.0 * projectionLimitDistance * projectionLimitDistance),
                minDistance == 0.0 ? projectionLimitDistance * projectionLimitDistance : 0.0);
  struct PendingFoot {
    ClearanceVertex* record;
    sPoint point;  // where the vertex was when its chunk was searched
    int32_t chunk;
  };
  std::vector<PendingFoot> pending;
  pending.reserve(static_cast<size_t>(count));

  // A vertex pushed off one foot can still lie within the clearance of
  // another piece of the fixed polyline, in a bend that wraps round it: it
  // is pushed on from the nearest such foot among the pieces round its foot
  // (to where the offsets of the two pieces meet) until no foot is left
  // within the clearance, for a few rounds.
  const double settleLimit = minDistance * (1.0 - 1e-9);
  auto nearestFootWithin = [&](const sPLineVertex* s, const sPLineVertex* near, sPoint* foot, sPLineVertex** segment) {
    // The pieces round the foot's own: a bend that wraps round the vertex
    // lies there.
    const sPLineVertex* from = near;
    const sPLineVertex* to = near;
    for (int32_t k = 0; k < kSettleReach && from->Previous; ++k) from = from->Previous;
    for (int32_t k = 0; k < kSettleReach && to->Next; ++k) to = to->Next;
    return NearestFootOnSide(&s->Point, from, to, adjustablePlineOnLeftSide, run.tolerance,
                             settleLimit * settleLimit, foot, segment);
  };
  auto requestedNormal = [&](const sPoint& t) {
    return adjustablePlineOnLeftSide ? sPoint{-t.y, t.x, 0.0} : sPoint{t.y, -t.x, 0.0};
  };
  // The offset of a piece of the fixed polyline at the clearance on the
  // requested side, near a foot: a line through foot + m n along the tangent,
  // or the circle of an arc grown or shrunk by m.
  struct OffsetCurve {
    bool circle;
    sPoint point;  // a point of the line, or the circle's centre
    sPoint direction;
    double radius;
  };
  auto offsetAt = [&](const sPLineVertex* piece, const sPoint& foot, const sPoint& tangent, OffsetCurve* curve) {
    const sPoint n = requestedNormal(tangent);
    const sPoint out{foot.x + minDistance * n.x, foot.y + minDistance * n.y, 0.0};
    if (BulgeIsStraight(piece->Bulge) || !piece->Next) {
      *curve = OffsetCurve{false, out, tangent, 0.0};
      return true;
    }
    sPoint centre;
    double radius;
    if (!CircleFromsPLineSegmentEndPointsAndBulge(&piece->Point, &piece->Next->Point, piece->Bulge, &centre, &radius))
      return false;
    *curve = OffsetCurve{true, sPoint{centre.x, centre.y, 0.0}, tangent, Distance2D(&centre, &out)};
    return true;
  };
  auto offsetsMeet = [&](const sPLineVertex* a, const sPoint& footA, const sPoint& tA, const sPLineVertex* b,
                         const sPoint& footB, const sPoint& tB, const sPoint& near, sPoint* meet) {
    OffsetCurve ca, cb;
    if (!offsetAt(a, footA, tA, &ca) || !offsetAt(b, footB, tB, &cb)) return false;
    if (ca.circle && !cb.circle) std::swap(ca, cb);
    sPoint points[2];
    bool onLine[2];
    int32_t n = 0;
    if (!ca.circle && !cb.circle) {
      const double det = ca.direction.x * cb.direction.y - ca.direction.y * cb.direction.x;
      if (!(std::fabs(det) > 1e-9)) return false;
      const double along =
          ((cb.point.x - ca.point.x) * cb.direction.y - (cb.point.y - ca.point.y) * cb.direction.x) / det;
      points[n++] = sPoint{ca.point.x + along * ca.direction.x, ca.point.y + along * ca.direction.y, 0.0};
    } else if (!ca.circle) {
      const sPoint far{ca.point.x + ca.direction.x, ca.point.y + ca.direction.y, 0.0};
      n = IntersectLineAndCircle(&ca.point, &far, &cb.point, cb.radius, points, onLine);
    } else {
      n = IntersectCircleAndCircle(&ca.point, ca.radius, &cb.point, cb.radius, points);
    }
    if (n <= 0) return false;
    *meet = n == 2 && Distance2DSQRD(&points[1], &near) < Distance2DSQRD(&points[0], &near) ? points[1] : points[0];
    return std::isfinite(meet->x) && std::isfinite(meet->y);
  };
  bool settled = false;  // some vertex was pushed on from a further foot
  auto settle = [&](sPLineVertex* s, const sPLineVertex* segment, sPoint foot) {
    if (!(minDistance > 0.0)) return;
    for (int32_t round = 0; round < kSettleRounds; ++round) {
      // A piece counts whichever way it runs, as long as the vertex lies on
      // the requested side of it.
      sPoint next;
      sPLineVertex* nextSegment = nullptr;
      if (!segment || !nearestFootWithin(s, segment, &next, &nextSegment)) return;
      sPoint t1, t2;
      if (!FixedTangentAt(nextSegment, &next, &t2)) return;
      const double side = t2.x * (s->y - next.y) - t2.y * (s->x - next.x);
      if (adjustablePlineOnLeftSide ? side < 0.0 : side >= 0.0) return;
      bool placed = false;
      if (segment && segment != nextSegment && FixedTangentAt(segment, &foot, &t1)) {
        // Where the offsets of the two pieces on the requested side meet,
        // the meeting nearest the vertex.
        sPoint meet;
        if (offsetsMeet(segment, foot, t1, nextSegment, next, t2, s->Point, &meet)) {
          s->x = meet.x;
          s->y = meet.y;
          s->z = 0.0;
          placed = true;
        }
      }
      if (!placed && !PushsPLineVertexAwayFromPolyline(&run, s, next, t2)) return;
      settled = true;
      segment = nextSegment;
      foot = next;
    }
  };

  // A chunk's vertices follow one another along the adjustable polyline,
  // whose links the chunk steps leave as they are: a vertex's record lies as
  // far on from its chunk's first vertex's as the vertex does.
  std::vector<int32_t> chunkStart(static_cast<size_t>(countA), -1);
  {
    // The chunks run along the line: each is looked for from the last one's
    // start, and from the line's start should it not lie further on.
    const sPLineVertex* from = A->FirstVertex;
    int32_t fromPosition = 0;
    for (int32_t j = 0; j < countA; ++j) {
      for (int32_t attempt = 0; attempt < 2; ++attempt) {
        const sPLineVertex* v = attempt == 0 ? from : A->FirstVertex;
        int32_t k = attempt == 0 ? fromPosition : 0;
        while (v && v != boxesA[j].FirstVertex) {
          v = v->Next;
          ++k;
        }
        if (!v) continue;
        chunkStart[static_cast<size_t>(j)] = k;
        from = v;
        fromPosition = k;
        break;
      }
    }
  }

  for (int32_t i = 0; i < countF; ++i)
    for (int32_t j = 0; j < countA; ++j) {
      if (!BoxesOverlap(boxesF[i], boxesA[j])) continue;
      const sPLineChunkBox& boxA = boxesA[j];
      int32_t position = chunkStart[static_cast<size_t>(j)];
      for (sPLineVertex* s = Mutable(boxA.FirstVertex); s; s = s->Next, position += position >= 0 ? 1 : 0) {
        const sPLineVertex* into = s == boxA.FirstVertex ? s : s->Previous;
        if (!(into && !BulgeIsStraight(into->Bulge))) {
          ClearanceVertex* record = position >= 0 && position < count ? &records[position] : nullptr;
          const sPoint filter = record ? record->tangent : noFilter;
          sPoint foot;
          sPLineVertex* segment = nullptr;
          bool found;
          if (footSearch == sPLineFootSearch::SegmentTree) {
            // Only a foot within the push's reach can move the vertex: the
            // search goes no farther. Beyond it, whether there is a foot at
            // all decides the extension feet of the end chunks at once, and
            // elsewhere only whether the vertex gets a second chance, which
            // is settled after the chunk steps for the vertices that need it.
            std::optional<SegmentTree>& built = trees[static_cast<size_t>(i)];
            if (!built) built.emplace(boxesF[i].FirstVertex, boxesF[i].LastVertex, run.tolerance);
            const SegmentTree& tree = *built;
            FilterArcs unrecorded(&filter);
            FilterArcs* filterArcs = record ? &arcs[static_cast<size_t>(record - records)] : &unrecorded;
            found = tree.Nearest(&s->Point, &filter, filterArcs, reachSquared, &foot, &segment);
            if (!found) {
              const bool endChunk = boxesF[i].FirstVertex == F->FirstVertex || boxesF[i].LastVertex == F->LastVertex;
              if (endChunk && tree.Any(&s->Point, &filter, filterArcs)) {
                if (record) record->status = 2;
                if (s == boxA.LastVertex) break;
                continue;
              }
              found = endChunk &&
                      ExtensionFoot(&s->Point, F, boxesF[i].FirstVertex, boxesF[i].LastVertex, &foot, &segment);
              if (!found && record && record->status != 2) pending.push_back(PendingFoot{record, s->Point, i});
            }
          } else {
            found = NearestProjectionOntoPolylineSection(&s->Point, F, boxesF[i].FirstVertex, boxesF[i].LastVertex,
                                                         &filter, run.tolerance, &foot, &segment, false, true);
          }
          if (record) record->status = found ? 2 : (record->status == 2 ? 2 : 1);
          sPoint tF;
          if (found && FixedTangentAt(segment, &foot, &tF) && PlanDot(tF, filter) > 0.0 &&
              PushsPLineVertexAwayFromPolyline(&run, s, foot, tF)) {
            settle(s, segment, foot);
            anyMoved = true;
            if (record) {
              record->moved = 1;
              const auto at = static_cast<int32_t>(record - records);
              firstMoved = std::min(firstMoved, at);
              lastMoved = std::max(lastMoved, at);
            }
          }
        }
        if (s == boxA.LastVertex) break;
      }
    }

  // A vertex has a foot when any of its chunks gives one, whichever is asked
  // first: each vertex asks its chunks nearest first, the one that most often
  // has its foot, and stops at the first that does.
  // Each vertex's entries in the order they came, linked from the vertex.
  std::vector<int32_t> firstPending(static_cast<size_t>(count), -1);
  std::vector<int32_t> nextPending(pending.size(), -1);
  for (size_t k = pending.size(); k-- > 0;) {
    const auto at = static_cast<size_t>(pending[k].record - records);
    nextPending[k] = firstPending[at];
    firstPending[at] = static_cast<int32_t>(k);
  }
  struct Asked {
    double distance;
    int32_t index;
  };
  std::vector<Asked> asks;
  for (int32_t k = 0; k < count; ++k) {
    ClearanceVertex& record = records[k];
    if (record.status == 2 || firstPending[static_cast<size_t>(k)] < 0) continue;
    asks.clear();
    for (int32_t e = firstPending[static_cast<size_t>(k)]; e >= 0; e = nextPending[static_cast<size_t>(e)]) {
      const PendingFoot& p = pending[static_cast<size_t>(e)];
      asks.push_back(Asked{trees[static_cast<size_t>(p.chunk)]->DistanceSquared(&p.point), e});
    }
    // Nearest first, in the order they came among equals.
    for (size_t m = 1; m < asks.size(); ++m)
      for (size_t n = m; n > 0 && asks[n].distance < asks[n - 1].distance; --n) std::swap(asks[n], asks[n - 1]);
    for (const Asked& ask : asks) {
      const PendingFoot& p = pending[static_cast<size_t>(ask.index)];
      if (trees[static_cast<size_t>(p.chunk)]->Any(&p.point, &record.tangent, &arcs[static_cast<size_t>(k)])) {
        record.status = 2;
        break;
      }
    }
  }

  // The nearest vertex of the fixed polyline whose segment runs along the
  // tangent, the first of equals (NearestVertexOnPolylineSection over the
  // whole line), found chunk by chunk in order: a chunk whose box lies no
  // nearer than the nearest so far holds no nearer vertex and is passed
  // over. The chunks run one into the next over the whole line, each box
  // holding its vertices; where they do not, the whole line is walked.
  bool chunksCoverF = countF > 0 && boxesF[0].FirstVertex == F->FirstVertex &&
                      boxesF[countF - 1].LastVertex == F->LastVertex;
  for (int32_t i = 0; chunksCoverF && i + 1 < countF; ++i)
    chunksCoverF = boxesF[i + 1].FirstVertex == boxesF[i].LastVertex;
  auto nearestRunningVertex = [&](const sPoint* point, const sPoint* tangent, sPLineVertex** vertex) {
    if (!chunksCoverF) return NearestVertexOnPolylineSection(point, F, nullptr, nullptr, tangent, vertex, nullptr);
    // The chunks are asked nearest first, so that the nearest vertex is met
    // early and most chunks are passed over; among equally near vertices the
    // one of the earliest chunk is the first along the line.
    struct Near {
      double distance;
      int32_t chunk;
    };
    Near order[kClearanceChunkCapacity];
    for (int32_t i = 0; i < countF; ++i) {
      const sPLineChunkBox& box = boxesF[i];
      const double dx = std::fmax(0.0, std::fmax(box.Min.x - point->x, point->x - box.Max.x));
      const double dy = std::fmax(0.0, std::fmax(box.Min.y - point->y, point->y - box.Max.y));
      order[i] = Near{dx * dx + dy * dy, i};
      for (int32_t k = i; k > 0 && order[k].distance < order[k - 1].distance; --k) std::swap(order[k], order[k - 1]);
    }
    double best = DBL_MAX;
    int32_t bestChunk = -1;
    sPLineVertex* chosen = nullptr;
    for (int32_t n = 0; n < countF; ++n) {
      const int32_t i = order[n].chunk;
      if (chosen && order[n].distance > best) continue;
      const sPLineChunkBox& box = boxesF[i];
      sPLineVertex* v = nullptr;
      if (!NearestVertexOnPolylineSection(point, F, box.FirstVertex, box.LastVertex, tangent, &v, nullptr) || !v)
        continue;
      const double d = Distance2DSQRD(&v->Point, point);
      if (!chosen || d < best || (d == best && i < bestChunk)) {
        best = d;
        bestChunk = i;
        chosen = v;
      }
    }
    if (!chosen) return false;
    *vertex = chosen;
    return true;
  };

  // A second chance for the vertices that found no foot: from the nearest
  // vertex of the fixed polyline that runs their way.
  const double reach = minDistance != 0.0 ? minDistance : projectionLimitDistance;
  for (int32_t k = 0; k < count; ++k) {
    ClearanceVertex& record = records[k];
    if (record.status != 1) continue;
    sPLineVertex* Q = nullptr;
    if (!nearestRunningVertex(&record.initialPoint, &record.tangent, &Q) || !Q) continue;
    if (Q == F->FirstVertex && Distance2D(&record.initialPoint, &Q->Point) > reach) continue;
    sPoint tQ;
    if (!BulgeIsStraight(Q->Bulge) || !PolylineSegmentTangent(Q, &tQ) || PlanDot(tQ, record.tangent) <= 0.0 ||
        PolylineVertexSegmentsDotProduct(Q) <= kSecondChanceStraightness)
      continue;
    sPLineVertex* s = record.vertex;
    const sPoint at = Q->Point;
    bool pushed = PushsPLineVertexAwayFromPolyline(&run, s, at, tQ);
    if (pushed) settle(s, Q, at);
    if (Q == F->LastVertex && (!pushed || PlanDot(AdjustableTangent(s), record.tangent) < 0.0)) {
      // Past the fixed polyline's end: from the line that carries its last segment on.
      s->Point = record.initialPoint;
      sPoint lastTangent, foot;
      if (PolylineSegmentTangent(F->LastVertex, &lastTangent) &&
          ProjectedPointOntoLineVec2D(&at, &lastTangent, &record.initialPoint, &foot))
        pushed = PushsPLineVertexAwayFromPolyline(&run, s, foot, lastTangent);
    }
    if (s->Previous) {
      const sPoint step{s->x - s->Previous->x, s->y - s->Previous->y, 0.0};
      if (PlanDot(step, record.tangent) < 0.0) s->Point = record.initialPoint;
    }
    if (pushed && (s->x != record.initialPoint.x || s->y != record.initialPoint.y || s->z != record.initialPoint.z))
      anyMoved = true;
  }

  if (anyMoved) {
    DropsPLineReversals(A, nullptr, nullptr);
    // Neighbours pushed on into the same corner of a bend are one vertex.
    if (settled) DropsPLineCoincidentVertices(A, run.tolerance * kSettledTogether);
    if (run.loopFlag && lastMoved >= firstMoved) {
      // The section the chunk steps moved; a vertex the reversals dropped
      // gives way to the polyline's end.
      sPLineVertex* start = records[firstMoved].vertex;
      sPLineVertex* end = records[lastMoved].vertex;
      end = sPLine::VertexBelongs(A, end) ? end->Next : nullptr;
      if (!sPLine::VertexBelongs(A, start)) start = nullptr;
      for (int32_t removal = 0; removal < kMostLoopRemovals; ++removal) {
        if ((start && !sPLine::VertexBelongs(A, start)) || (end && !sPLine::VertexBelongs(A, end))) break;
        if (!RemovesPLineFirstLoop(A, start, end)) break;
      }
    }
  }
  delete[] records;
  return anyMoved;
}

bool SetPolylineMinDistanceToOtherPolyline(const sPLine* fixedPolyLine, sPLine* adjustablePolyLine,
                                           double minDistance, double projectionLimitDistance,
                                           bool adjustablePlineOnLeftSide) {
  return SetPolylineMinDistanceToOtherPolylineWithFootSearch(fixedPolyLine, adjustablePolyLine, minDistance,
                                                             projectionLimitDistance, adjustablePlineOnLeftSide,
                                                             sPLineFootSearch::SegmentTree);
}

// ------------------------------------------------------------ centre lines and end joins

namespace {

constexpr double kCentreToleranceMillimetres = 1.0;
constexpr int32_t kCentreJumpSegments = 40;
constexpr double kCentreJumpTolerances = 10000.0;
constexpr int32_t kCentreMissesBeforeSearch = 3;
constexpr double kStraightJoin = 1e-10;

}  // namespace

bool FindsPLineSegmentUnderFirstVertex(const sPLine* polylineA, const sPLine* polylineB, int32_t count,
                                       sPLineVertex** segmentVertex) {
  if (!polylineA || !polylineB || !polylineA->FirstVertex || !polylineB->FirstVertex || count < 0) return false;
  const double tolerance = ScaleToDrawingUnits(kCentreToleranceMillimetres, nullptr);
  const sPoint* point = &polylineA->FirstVertex->Point;
  int32_t tried = 0;
  for (const sPLineVertex* v = polylineB->FirstVertex; v && v->Next && tried <= count; v = v->Next, ++tried) {
    sPoint foot;
    if (ProjectedPointOntoPolylineSegment(&v->Point, &v->Next->Point, v->Bulge, point, &foot, tolerance)) {
      if (segmentVertex) *segmentVertex = Mutable(v);
      return true;
    }
  }
  return false;
}

bool CentrePolylineOf2Polylines(const sPLine* polyline1, const sPLine* polyline2, sPLine* centrePolyline) {
  if (!centrePolyline) return false;
  sPLine::Zap(centrePolyline);
  if (!polyline1 || !polyline2) return false;
  const int32_t n = sPLine::Vertexes(polyline1);
  const double t = ScaleToDrawingUnits(kCentreToleranceMillimetres, nullptr);
  const sPLine* walking = polyline1;
  const sPLine* target = polyline2;
  sPLineVertex* matched = nullptr;
  if (!FindsPLineSegmentUnderFirstVertex(polyline1, polyline2, n / 6, &matched)) {
    if (!FindsPLineSegmentUnderFirstVertex(polyline2, polyline1, n / 6, &matched)) return false;
    std::swap(walking, target);
  }
  int32_t misses = 0;
  bool made = false;
  for (const sPLineVertex* q = walking->FirstVertex; q; q = q->Next) {
    sPoint foot;
    sPLineVertex* segment = nullptr;
    bool found = false;
    // How many segments past the last matched one the foot's segment lies;
    // -1 when it lies before it.
    int32_t past = 0;
    for (const sPLineVertex* v = matched ? matched : target->FirstVertex; v && v->Next; v = v->Next, ++past)
      if (ProjectedPointOntoPolylineSegment(&v->Point, &v->Next->Point, v->Bulge, &q->Point, &foot, t)) {
        segment = Mutable(v);
        found = true;
        break;
      }
    if (!found && misses >= kCentreMissesBeforeSearch) {
      found = ProjectPointOntoPolylineOrNearVertex(target, &q->Point, true, &foot, &segment, nullptr, nullptr) &&
              segment;
      // The search over the whole target can go back before the last match.
      past = -1;
      int32_t steps = 0;
      for (const sPLineVertex* v = matched; found && v; v = v->Next, ++steps)
        if (v == segment) {
          past = steps;
          break;
        }
    }
    if (!found) {
      ++misses;
      continue;
    }
    misses = 0;
    // A jump far along the target and far away is a different part of it.
    if (matched && past > kCentreJumpSegments && Distance2D(&foot, &matched->Point) > kCentreJumpTolerances * t)
      continue;
    const sPoint mid{(q->x + foot.x) / 2.0, (q->y + foot.y) / 2.0, 0.0};
    if (Append(centrePolyline, mid.x, mid.y, 0.0, 0.0)) made = true;
    matched = segment;
  }
  return made;
}

bool PolylineEndToCircleJoinArc(const sPLine* polyline, bool joinPolylineStart, const sPoint* circleCentre,
                                double circleRadius, const bool* pJoinAntiClockwise, sPoint* arcStart, sPoint* arcMid,
                                sPoint* arcEnd, bool* arcIsStraightLine) {
  if (!polyline || !circleCentre || !arcStart || !arcMid || !arcEnd || !arcIsStraightLine || !(circleRadius > 0.0))
    return false;
  const sPLineVertex* first = polyline->FirstVertex;
  if (!first || !first->Next) return false;
  const sPLineVertex* segmentStart = joinPolylineStart ? first : polyline->LastVertex->Previous;
  const sPLineVertex* segmentEnd = segmentStart->Next;
  const sPLineVertex* endVertex = joinPolylineStart ? first : polyline->LastVertex;
  sPoint N, T;
  if (!PolylineSegmentNormal(segmentStart, segmentEnd, joinPolylineStart, false, &N) ||
      !PolylineSegmentTangent(segmentStart, segmentEnd, joinPolylineStart, &T))
    return false;
  const sPoint E{endVertex->x, endVertex->y, 0.0};
  const sPoint C{circleCentre->x, circleCentre->y, 0.0};
  const double R = circleRadius;
  sPoint P;
  if (!ProjectedPointOntoLineVec2D(&E, &N, &C, &P)) return false;
  const double d = Distance2D(&C, &P);
  const double g = Distance2D(&E, &P);
  sPoint start = E, mid, end;
  bool straight;
  if (std::fabs(g - R) < kStraightJoin) {
    // The circle touches the end's tangent line at the foot of its centre,
    // which lies d along the line on the centre's side of the end: ahead of
    // it along the tangent, or behind it (as beyond a polyline's start).
    straight = true;
    const double along = (C.x - E.x) * T.x + (C.y - E.y) * T.y < 0.0 ? -d : d;
    end = sPoint{E.x + T.x * along, E.y + T.y * along, 0.0};
    mid = sPoint{(start.x + end.x) / 2.0, (start.y + end.y) / 2.0, 0.0};
  } else {
    straight = false;
    const bool k = N.x * (C.x - E.x) + N.y * (C.y - E.y) > 0.0;
    const bool a = pJoinAntiClockwise ? *pJoinAntiClockwise : joinPolylineStart == k;
    const double numerator = g * g + d * d - R * R;
    const double rho = k == a ? numerator / (2.0 * (R - g)) : numerator / (2.0 * (g + R));
    const sPoint O = a ? sPoint{E.x - rho * N.x, E.y - rho * N.y, 0.0} : sPoint{E.x + rho * N.x, E.y + rho * N.y, 0.0};
    end = sPoint{O.x + (C.x - O.x) * rho / (rho + R), O.y + (C.y - O.y) * rho / (rho + R), 0.0};
    const sPoint chordMid{(start.x + end.x) / 2.0, (start.y + end.y) / 2.0, 0.0};
    sPoint toward;
    sPointVector2DN(&toward, &O, &chordMid);
    mid = sPoint{O.x + std::fabs(rho) * toward.x, O.y + std::fabs(rho) * toward.y, 0.0};
  }
  // A join circle that degenerates (its radius running off to infinity)
  // gives no arc.
  for (const sPoint* p : {&start, &mid, &end})
    if (!std::isfinite(p->x) || !std::isfinite(p->y)) return false;
  *arcStart = start;
  *arcMid = mid;
  *arcEnd = end;
  *arcIsStraightLine = straight;
  return true;
}
