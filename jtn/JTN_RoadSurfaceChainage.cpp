// The chainage map of a road-surface construction line: every vertex's
// distance along the line, found by the vertex's address.
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "Slots.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Segments.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "lib_dwg.h"
#include "lib_geom.h"

namespace {

// A line never holds more blocks than this; a block list that seems longer
// is corrupt and the count stops.
constexpr uint32_t kMaxBlocks = 1u << 20;
constexpr double kLastVertexShortcut = 1e-5;

// The bits that say which slots hold a vertex, one a slot, in the words that
// follow the last slot.
uint64_t* UsedBits(const void* end) { return static_cast<uint64_t*>(const_cast<void*>(end)); }
bool IsMarked(const uint64_t* used, uint64_t i) { return (used[i >> 6] >> (i & 63)) & 1u; }
void Mark(uint64_t* used, uint64_t i) { used[i >> 6] |= uint64_t{1} << (i & 63); }

}  // namespace

uint32_t CountPolylineVertices(const sPLine* polyline) {
  if (!polyline || !polyline->FirstVertex) return 0;
  uint32_t blocks = 0;
  for (const void* b = polyline->Blocks.Head; b && blocks < kMaxBlocks; b = HeaderOf(b)->Next) ++blocks;
  // Vertices appended to a line come from its own blocks; a line assembled
  // otherwise still stops at its last vertex or the end of its links.
  const uint64_t limit = blocks ? static_cast<uint64_t>(blocks) * kVerticesPerBlock : kMaxBlocks;
  uint64_t n = 0;
  for (const sPLineVertex* v = polyline->FirstVertex; v && n < limit; v = v->Next) {
    ++n;
    if (v == polyline->LastVertex) break;
  }
  return static_cast<uint32_t>(n);
}

ChainageMap::ChainageMap(const sPLine* polyline) : polyline_(polyline) {
  const uint32_t n = CountPolylineVertices(polyline);
  if (n == 0) return;
  const uint64_t slots = 5ull * n;
  if (slots > std::numeric_limits<uint32_t>::max()) return;
  count_ = static_cast<uint32_t>(slots);
  // The slots are left as they come and a bit a slot says which hold a
  // vertex: a line of a few hundred vertices would otherwise clear tens of
  // kilobytes that mostly stay empty. The bits follow the slots in the one
  // block.
  const size_t words = (static_cast<size_t>(count_) + 63) / 64;
  slots_ = static_cast<Slot*>(::operator new(sizeof(Slot) * count_ + sizeof(uint64_t) * words));
  std::memset(UsedBits(slots_ + count_), 0, sizeof(uint64_t) * words);
  double sum = 0.0;
  uint32_t walked = 0;
  for (const sPLineVertex* v = polyline->FirstVertex; v && walked < n; v = v->Next, ++walked) {
    Insert(v, sum);
    double length = 0.0;
    if (v == polyline->LastVertex || !LengthOfsPLineSegment(v, &length)) break;
    sum += length;
  }
}

ChainageMap::~ChainageMap() { ::operator delete(slots_); }

uint64_t ChainageMap::Home(const sPLineVertex* vertex) const {
  // The hash scaled onto the slots by its high bits, not divided: a division
  // on every insert and lookup costs more than the rest of either.
  const uint64_t a = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(vertex));
  const uint64_t hash = (a >> 3) * 0x9E3779B97F4A7C13ull;
  return static_cast<uint64_t>((static_cast<unsigned __int128>(hash) * count_) >> 64);
}

void ChainageMap::Insert(const sPLineVertex* vertex, double chainage) {
  uint64_t* used = UsedBits(slots_ + count_);
  const auto Fill = [&](uint64_t i) {
    slots_[i] = Slot{vertex, chainage};
    Mark(used, i);
  };
  const auto Filled = [&](uint64_t i) { return IsMarked(used, i); };
  const uint64_t h = Home(vertex);
  if (!Filled(h)) {
    Fill(h);
    return;
  }
  if (slots_[h].Vertex == vertex) return;
  for (uint64_t i = h + 1; i < count_; ++i)
    if (!Filled(i)) {
      Fill(i);
      return;
    }
  for (uint64_t i = h; i-- > 0;)
    if (!Filled(i)) {
      Fill(i);
      return;
    }
}

bool ChainageMap::Chainage(const sPLineVertex* vertex, double* chainage) const {
  if (chainage) *chainage = 0.0;
  if (!slots_ || count_ == 0 || !vertex) return false;
  const uint64_t* used = UsedBits(slots_ + count_);
  const auto Filled = [&](uint64_t i) { return IsMarked(used, i); };
  const uint64_t h = Home(vertex);
  auto found = [&](uint64_t i) {
    if (chainage) *chainage = slots_[i].Chainage;
    return true;
  };
  if (Filled(h) && slots_[h].Vertex == vertex) return found(h);
  // An empty home slot does not end the search: the vertex may have been
  // pushed on when it went in.
  for (uint64_t i = h + 1; i < count_; ++i) {
    if (!Filled(i)) return false;
    if (slots_[i].Vertex == vertex) return found(i);
  }
  for (uint64_t i = h; i-- > 0;) {
    if (!Filled(i)) return false;
    if (slots_[i].Vertex == vertex) return found(i);
  }
  return false;
}

const sPLineVertex* ChainageMap::FirstVertex() const { return polyline_ ? polyline_->FirstVertex : nullptr; }
const sPLineVertex* ChainageMap::LastVertex() const { return polyline_ ? polyline_->LastVertex : nullptr; }

bool ChainageMap::Owns(const sPLineVertex* vertex) const {
  return vertex && polyline_ && vertex->Owner == polyline_->VertexList();
}

bool ChainageMap::SegmentLength(const sPLineVertex* vertex, double* length) const {
  if (length) *length = 0.0;
  double a = 0.0, b = 0.0;
  if (!vertex || !Chainage(vertex, &a) || !Chainage(vertex->Next, &b)) return false;
  if (length) *length = b - a;
  return true;
}

bool ChainageMap::ChainageAtPoint(const sPoint* point, double* chainage) const {
  if (chainage) *chainage = 0.0;
  if (!point || !polyline_) return false;
  sPoint projected{};
  sPLineVertex* segment = nullptr;
  if (!ProjectPointOntoPolylineOrNearVertex(polyline_, point, false, &projected, &segment, nullptr, nullptr) ||
      !segment)
    return false;
  double start = 0.0, along = 0.0;
  if (!Chainage(segment, &start)) return false;
  if (segment->Next && !DistancePointOnPolylineSegmentToEnd(&projected, segment, true, &along)) return false;
  if (chainage) *chainage = start + along;
  return true;
}

bool ChainageMap::ChainageNearPoint(const sPoint* point, const sPLineVertex* sectionStart, bool useLastVertex,
                                    const sPLineVertex* sectionEnd, double* chainage) const {
  if (chainage) *chainage = 0.0;
  if (!point || !polyline_ || !polyline_->FirstVertex) return false;
  const sPLineVertex* last = polyline_->LastVertex;
  if (useLastVertex && last && std::fabs(point->x - last->x) <= kLastVertexShortcut &&
      std::fabs(point->y - last->y) <= kLastVertexShortcut)
    return Chainage(last, chainage);
  const sPLineVertex* start = Owns(sectionStart) ? sectionStart : polyline_->FirstVertex;
  const sPLineVertex* end = Owns(sectionEnd) ? sectionEnd : last;
  sPLineVertex* nearest = nullptr;
  double distance = 0.0;
  if (!NearestVertexOnPolylineSection(point, polyline_, start, end, nullptr, &nearest, &distance) || !nearest)
    return false;
  return Chainage(nearest, chainage);
}

bool ChainageMap::ChainagesNearPointByHalf(const sPoint* point, double* first, double* second) const {
  if (first) *first = 0.0;
  if (second) *second = 0.0;
  if (!point || !polyline_ || !polyline_->FirstVertex) return false;
  const uint32_t n = CountPolylineVertices(polyline_);
  const sPLineVertex* middle = polyline_->FirstVertex;
  for (uint32_t i = 0; i < n / 2 && middle->Next; ++i) middle = middle->Next;
  sPLineVertex* a = nullptr;
  sPLineVertex* b = nullptr;
  double da = 0.0, db = 0.0;
  if (!NearestVertexOnPolylineSection(point, polyline_, polyline_->FirstVertex, middle, nullptr, &a, &da) ||
      !NearestVertexOnPolylineSection(point, polyline_, middle, polyline_->LastVertex, nullptr, &b, &db))
    return false;
  double sa = 0.0, sb = 0.0;
  if (!Chainage(a, &sa) || !Chainage(b, &sb)) return false;
  if (first) *first = sa;
  if (second) *second = sb;
  return true;
}

bool ChainageMap::FindSharpestTurn(const sPLineVertex* start, const sPLineVertex* end, const sPLineVertex** vertex,
                                   double* cosine) const {
  double best = 1.0;
  const sPLineVertex* chosen = nullptr;
  if (polyline_ && polyline_->FirstVertex) {
    if (!Owns(start)) start = polyline_->FirstVertex;
    const uint32_t n = CountPolylineVertices(polyline_);
    uint32_t walked = 0;
    for (const sPLineVertex* v = start; v && walked < n; v = v->Next, ++walked) {
      const sPLineVertex* p = v->Previous;
      const sPLineVertex* q = v->Next;
      if (p && q) {
        sPoint d1{v->x - p->x, v->y - p->y, 0.0};
        sPoint d2{q->x - v->x, q->y - v->y, 0.0};
        if (p->Bulge != 0.0) PointOnBulgeArcTangentVector(&p->Point, &v->Point, p->Bulge, &v->Point, &d1);
        if (v->Bulge != 0.0) PointOnBulgeArcTangentVector(&v->Point, &q->Point, v->Bulge, &v->Point, &d2);
        double l1 = 0.0, l2 = 0.0;
        bool known = true;
        if (v->Bulge != 0.0) {
          l1 = std::hypot(d1.x, d1.y);
          l2 = std::hypot(d2.x, d2.y);
        } else {
          double sp = 0.0, sv = 0.0, sq = 0.0;
          known = Chainage(p, &sp) && Chainage(v, &sv) && Chainage(q, &sq);
          l1 = sv - sp;
          l2 = sq - sv;
          // A chord is as long as its chainage step, an arc's tangent is not
          // (it is as long as the radius): an arc that runs on into a
          // straight is measured by its tangent, or a smooth join would read
          // as a corner.
          if (p->Bulge != 0.0) l1 = std::hypot(d1.x, d1.y);
        }
        if (known && l1 > 0.0 && l2 > 0.0) {
          const double c = (d1.x * d2.x + d1.y * d2.y) / (l1 * l2);
          if (c < best) {
            best = c;
            chosen = v;
          }
        }
      }
      if (v == end || v == polyline_->LastVertex) break;
    }
  }
  if (vertex) *vertex = chosen;
  if (cosine) *cosine = best;
  return chosen != nullptr;
}
