// TIN surfaces: elevations through a grid index, edges, crossings along a
// segment, drawing of the boundary and filing.
#include <algorithm>
#include <cmath>
#include <utility>

#include "filing.h"
#include "kovex/kved.h"
#include "kovex/kvgi.h"
#include "landrix/landrix.h"
#include "platform/text.h"

namespace landrix {

// A uniform grid over the surface's extents; each cell lists the triangles
// whose bounding boxes meet it.
struct LndcSurface::Index {
  double minX = 0, minY = 0, cell = 1;
  int32_t columns = 0, rows = 0;
  std::vector<std::vector<int32_t>> cells;
  // Turns a coordinate into a column or row number, held to 0 through count - 1, so count must be
  // at least 1. With origin 0, cell 10 and count 4, the value 25 gives 2, while 57 gives 5 and is
  // clamped to 3. A value outside the grid therefore lands in a border cell, and a caller that
  // must refuse such points has to test for them itself.
  int32_t CellOf(double value, double origin, int32_t count) const {
    const int32_t at = static_cast<int32_t>(std::floor((value - origin) / cell));
    return std::clamp(at, 0, count - 1);
  }
};

LndcSurface::LndcSurface() = default;
LndcSurface::~LndcSurface() = default;

// Each setter calls this after its input checks and before its first change to the data, so an
// object not open for write is caught while still unchanged. A refused call leaves the fingerprint
// as it was.
void LndcSurface::Touch() {
  assertWriteEnabled();
  ++fingerprint_;
}

const std::u16string& LndcSurface::name() const {
  CheckThrow(u"name");
  return data_.name;
}

Kv::ErrorStatus LndcSurface::setName(const std::u16string& name) {
  CheckThrow(u"name");
  if (name.empty() || name.size() > static_cast<size_t>(kMaxFiledName)) return Kv::eInvalidName;
  Touch();
  data_.name = name;
  return Kv::eOk;
}

const std::vector<KvGePoint3d>& LndcSurface::vertices() const {
  CheckThrow(u"vertices");
  return data_.vertices;
}

const std::vector<LndcSurface::Triangle>& LndcSurface::triangles() const {
  CheckThrow(u"triangles");
  return data_.triangles;
}

namespace {

// Guards both ways into the data, setTin and filing, so the other methods index vertices by
// triangle corners without checking again. With 3 vertices the corners may be 0 to 2. Two empty
// lists pass, and so does a triangle with repeated corners, which later code has to tolerate.
bool ValidTin(const std::vector<KvGePoint3d>& vertices, const std::vector<LndcSurface::Triangle>& triangles) {
  if (vertices.size() > static_cast<size_t>(kMaxFiledVertices) ||
      triangles.size() > static_cast<size_t>(kMaxFiledTriangles))
    return false;
  for (const KvGePoint3d& v : vertices)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
  const auto count = static_cast<int32_t>(vertices.size());
  for (const auto& t : triangles)
    if (t.a < 0 || t.b < 0 || t.c < 0 || t.a >= count || t.b >= count || t.c >= count) return false;
  return true;
}

}  // namespace

// The lists come by value and are moved in once they pass the check; on eInvalidInput the old TIN
// and its grid stay in place.
Kv::ErrorStatus LndcSurface::setTin(std::vector<KvGePoint3d> vertices, std::vector<Triangle> triangles) {
  CheckThrow(u"triangles");
  if (!ValidTin(vertices, triangles)) return Kv::eInvalidInput;
  Touch();
  data_.vertices = std::move(vertices);
  data_.triangles = std::move(triangles);
  // The grid holds triangle numbers of the old list, so it must go whenever the triangles change.
  index_.reset();
  return Kv::eOk;
}

// Builds the grid on first use and keeps it until setTin, rebuild or a read resets it, which also
// ends the life of the returned reference. A surface without vertices or triangles gets an index
// with no cells, so callers test cells.empty() before they look one up.
const LndcSurface::Index& LndcSurface::GridIndex() const {
  if (index_) return *index_;
  auto index = std::make_unique<Index>();
  const auto& v = data_.vertices;
  if (!v.empty() && !data_.triangles.empty()) {
    double minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
    for (const KvGePoint3d& p : v) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // Points all on one vertical or horizontal line would give a side of 0 and could lead to a
    // cell size of 0; the floor keeps the divisions below defined.
    const double width = std::max(maxX - minX, 1e-9), height = std::max(maxY - minY, 1e-9);
    // About one triangle a cell, at most 1,024 cells a side.
    const double cells = std::max(1.0, static_cast<double>(data_.triangles.size()));
    // For 200 triangles over 100 by 50 the first term is sqrt(5000 / 200) = 5 and the second about
    // 0.1, so cells are 5 wide. The second term wins on long thin surfaces, where the first alone
    // would give a huge number of columns.
    index->cell = std::max(std::sqrt(width * height / cells), std::max(width, height) / 1024.0);
    index->minX = minX;
    index->minY = minY;
    // The extra column takes points that lie exactly on the far edge: width 100 with cell 5 gives
    // 21 columns, and x = maxX falls in column 20.
    index->columns = std::max(1, static_cast<int32_t>(std::ceil(width / index->cell)) + 1);
    index->rows = std::max(1, static_cast<int32_t>(std::ceil(height / index->cell)) + 1);
    index->cells.resize(static_cast<size_t>(index->columns) * static_cast<size_t>(index->rows));
    for (size_t i = 0; i < data_.triangles.size(); ++i) {
      const Triangle& t = data_.triangles[i];
      const KvGePoint3d &a = v[t.a], &b = v[t.b], &c = v[t.c];
      // A triangle is entered in each cell its bounding box meets, so a lookup of a point needs
      // one cell only, while a lookup over several cells can meet the same triangle more than
      // once.
      const int32_t x0 = index->CellOf(std::min({a.x, b.x, c.x}), minX, index->columns);
      const int32_t x1 = index->CellOf(std::max({a.x, b.x, c.x}), minX, index->columns);
      const int32_t y0 = index->CellOf(std::min({a.y, b.y, c.y}), minY, index->rows);
      const int32_t y1 = index->CellOf(std::max({a.y, b.y, c.y}), minY, index->rows);
      for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
          index->cells[static_cast<size_t>(y) * static_cast<size_t>(index->columns) + static_cast<size_t>(x)]
              .push_back(static_cast<int32_t>(i));
    }
  }
  index_ = std::move(index);
  return *index_;
}

namespace {

// The elevation of (x, y) in the triangle, when it lies in it.
bool InTriangle(const KvGePoint3d& a, const KvGePoint3d& b, const KvGePoint3d& c, double x, double y, double* z) {
  // Twice the signed area in plan. It is zero for a triangle with no area in plan, which has no
  // single elevation at a point. Its sign follows the winding and cancels in the divisions below,
  // so both windings work.
  const double det = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
  if (det == 0) return false;
  // Weights of the three corners, adding up to 1. For a (0,0,10), b (10,0,20), c (0,10,30) and the
  // point (2,3), det is 100 and the weights are 0.5, 0.2 and 0.3, so z = 5 + 4 + 9 = 18.
  const double l1 = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / det;
  const double l2 = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / det;
  const double l3 = 1 - l1 - l2;
  // Rounding can push a point on a shared edge slightly outside both triangles; the slack keeps it
  // from falling between them.
  constexpr double kSlack = -1e-12;
  if (l1 < kSlack || l2 < kSlack || l3 < kSlack) return false;
  *z = l1 * a.z + l2 * b.z + l3 * c.z;
  return true;
}

}  // namespace

// Returns false, with *z untouched, when the point is not finite, the surface is empty or no
// triangle covers the point.
bool LndcSurface::elevationAt(double x, double y, double* z) const {
  CheckThrow(u"elevation");
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  const Index& index = GridIndex();
  if (index.cells.empty()) return false;
  const double cx = (x - index.minX) / index.cell, cy = (y - index.minY) / index.cell;
  // This test must come before CellOf, which would clamp a far point into a border cell.
  if (cx < -1e-9 || cy < -1e-9 || cx > index.columns || cy > index.rows) return false;
  const int32_t column = index.CellOf(x, index.minX, index.columns), row = index.CellOf(y, index.minY, index.rows);
  const auto& v = data_.vertices;
  // Cells list triangles in rising order, so on a shared edge the triangle with the lowest number
  // gives the elevation.
  for (const int32_t i : index.cells[static_cast<size_t>(row) * static_cast<size_t>(index.columns) +
                                     static_cast<size_t>(column)]) {
    const Triangle& t = data_.triangles[static_cast<size_t>(i)];
    if (InTriangle(v[t.a], v[t.b], v[t.c], x, y, z)) return true;
  }
  return false;
}

// Lists each edge once, in the direction its first triangle runs it. That triangle is stored at
// once and right stays -1 until a second one turns up, so right < 0 marks an edge on the boundary.
std::vector<LndcSurface::Edge> LndcSurface::edges() const {
  CheckThrow(u"edges");
  // Each edge is found again from its second triangle through an
  // open-addressed table of (lower, higher) vertex pairs.
  const size_t halfEdges = data_.triangles.size() * 3;
  // The capacity stays a power of two, as the wrapping mask needs, and at least a quarter above
  // the number of half-edges, so probing always meets an empty slot. 100 triangles have 300
  // half-edges and need 375 slots, which gives 512 and 9 bits.
  size_t capacity = 16;
  int32_t bits = 4;
  while (capacity < halfEdges + halfEdges / 4) {
    capacity <<= 1;
    ++bits;
  }
  // No real key can equal this, since vertex numbers are not negative and fit in 31 bits.
  constexpr uint64_t kEmpty = ~uint64_t{0};
  std::vector<uint64_t> keys(capacity, kEmpty);
  std::vector<int32_t> slots(capacity, -1);
  std::vector<Edge> result;
  result.reserve(halfEdges / 2 + 16);
  for (size_t i = 0; i < data_.triangles.size(); ++i) {
    const Triangle& t = data_.triangles[i];
    const int32_t corners[3][2] = {{t.a, t.b}, {t.b, t.c}, {t.c, t.a}};
    for (const auto& corner : corners) {
      // Neighbours usually run their shared edge in opposite directions; ordering the pair gives
      // (3,7) and (7,3) the same key.
      const auto lower = static_cast<uint32_t>(std::min(corner[0], corner[1]));
      const auto higher = static_cast<uint32_t>(std::max(corner[0], corner[1]));
      const uint64_t key = (uint64_t{lower} << 32) | higher;
      // The top bits of the product are the best mixed, so the slot number is taken from them.
      size_t at = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
      while (keys[at] != kEmpty && keys[at] != key) at = (at + 1) & (capacity - 1);
      if (keys[at] == kEmpty) {
        keys[at] = key;
        slots[at] = static_cast<int32_t>(result.size());
        result.push_back(Edge{corner[0], corner[1], static_cast<int32_t>(i), -1});
      } else if (result[static_cast<size_t>(slots[at])].right < 0) {
        result[static_cast<size_t>(slots[at])].right = static_cast<int32_t>(i);
      }
    }
  }
  return result;
}

// Returns the points where the segment crosses triangle edges in plan, ordered from a to b, with
// elevations taken from the edges. The z of a and b is not used, and the ends appear only where
// they lie on an edge. A segment of no length in plan gives an empty list.
std::vector<KvGePoint3d> LndcSurface::sampleElevations(const KvGePoint3d& a, const KvGePoint3d& b) const {
  CheckThrow(u"sample");
  std::vector<std::pair<double, KvGePoint3d>> found;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const auto& v = data_.vertices;
  const Index& index = GridIndex();
  if (index.cells.empty()) return {};
  // The triangles of the cells that the segment's box meets.
  const int32_t x0 = index.CellOf(std::min(a.x, b.x), index.minX, index.columns);
  const int32_t x1 = index.CellOf(std::max(a.x, b.x), index.minX, index.columns);
  const int32_t y0 = index.CellOf(std::min(a.y, b.y), index.minY, index.rows);
  const int32_t y1 = index.CellOf(std::max(a.y, b.y), index.minY, index.rows);
  std::vector<int32_t> candidates;
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      const auto& cell =
          index.cells[static_cast<size_t>(y) * static_cast<size_t>(index.columns) + static_cast<size_t>(x)];
      candidates.insert(candidates.end(), cell.begin(), cell.end());
    }
  // A triangle that spans several cells was collected once for each; it needs testing only once.
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  for (const int32_t i : candidates) {
    const Triangle& t = data_.triangles[static_cast<size_t>(i)];
    const int32_t corners[3][2] = {{t.a, t.b}, {t.b, t.c}, {t.c, t.a}};
    for (const auto& corner : corners) {
      const KvGePoint3d &p = v[corner[0]], &q = v[corner[1]];
      const double ex = q.x - p.x, ey = q.y - p.y;
      // Zero when the edge runs parallel to the segment or one of them has no length. An edge
      // lying along the segment is skipped too, but its ends are still met through the triangle's
      // other two edges.
      const double den = dx * ey - dy * ex;
      if (den == 0) continue;
      // For a segment (0,0) to (10,0) and an edge (4,-2,10) to (4,2,20), den is 40, s is 16 / 40 =
      // 0.4 and u is 20 / 40 = 0.5, which gives the point (4,0,15).
      const double s = ((p.x - a.x) * ey - (p.y - a.y) * ex) / den;  // along the segment
      const double u = ((p.x - a.x) * dy - (p.y - a.y) * dx) / den;  // along the edge
      if (s < 0 || s > 1 || u < 0 || u > 1) continue;
      found.emplace_back(s, KvGePoint3d{a.x + dx * s, a.y + dy * s, p.z + (q.z - p.z) * u});
    }
  }
  // Triangles were visited by number, not by place; the merging of near-equal points below needs
  // them in order along the segment.
  std::sort(found.begin(), found.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
  std::vector<KvGePoint3d> result;
  double last = -1;
  const double length = std::hypot(dx, dy);
  for (const auto& [s, point] : found) {
    // The gap is turned from a share of the segment into a length, so the tolerance does not
    // depend on how long the segment is. The test on last lets the first point through.
    if (last >= 0 && (s - last) * length <= 1e-9) continue;  // an edge shared by two triangles
    result.push_back(point);
    last = s;
  }
  return result;
}

bool LndcSurface::isOutOfDate() const {
  CheckThrow(u"out of date");
  return data_.outOfDate != 0;
}

Kv::ErrorStatus LndcSurface::setOutOfDate(bool outOfDate) {
  Touch();
  data_.outOfDate = outOfDate ? 1 : 0;
  return Kv::eOk;
}

// Clears the flag and the cached grid, which is built anew at the next lookup; vertices and
// triangles stay as they are.
Kv::ErrorStatus LndcSurface::rebuild() {
  CheckThrow(u"rebuild");
  Touch();
  data_.outOfDate = 0;
  index_.reset();
  return Kv::eOk;
}

bool LndcSurface::isReference() const { return data_.reference != 0; }

// The stale flag counts only on a reference, so a value left in it on an ordinary surface has no
// effect.
bool LndcSurface::isReferenceStale() const {
  CheckThrow(u"stale reference");
  return data_.reference != 0 && data_.referenceStale != 0;
}

Kv::ErrorStatus LndcSurface::setReference(bool reference, bool stale) {
  Touch();
  data_.reference = reference ? 1 : 0;
  data_.referenceStale = stale ? 1 : 0;
  return Kv::eOk;
}

// Draws the edges that have one triangle, which takes in the rims of holes as well as the outer
// border. The edge list is worked out anew at each draw.
bool LndcSurface::subWorldDraw(KvGiWorldDraw* draw) {
  const auto& v = data_.vertices;
  for (const Edge& e : edges()) {
    if (e.right >= 0) continue;
    const KvGePoint3d points[2] = {v[e.a], v[e.b]};
    draw->geometry().polyline(2, points);
  }
  return true;
}

void LndcSurface::subList() const {
  KvDbEntity::subList();
  kvutPrintf(u"  TIN surface \"" + data_.name + u"\"  Points: " +
             platform::Utf8ToUtf16(std::to_string(data_.vertices.size())) + u"  Triangles: " +
             platform::Utf8ToUtf16(std::to_string(data_.triangles.size())) + u"\n");
}

template <typename IO>
Kv::ErrorStatus FileSurface(IO& io, LndcSurface& self) {
  LndcSurface::Data& d = self.data_;
  // One body serves reading and writing, so the order of these calls and their group codes are the
  // file format. A change here must keep both in step with drawings already filed.
  io.Int(90, self.fingerprint_);
  io.Text(1, d.name);
  io.Int(91, d.outOfDate);
  io.Int(92, d.reference);
  io.Int(93, d.referenceStale);
  filing::List(io, 94, d.vertices, kMaxFiledVertices, [&io](KvGePoint3d& p) { io.Point(10, p); });
  filing::List(io, 95, d.triangles, kMaxFiledTriangles, [&io](LndcSurface::Triangle& t) {
    io.Int(96, t.a);
    io.Int(97, t.b);
    io.Int(98, t.c);
  });
  // Runs only on reading. The grid goes first, as it belongs to the former triangles. When the
  // data fails, both lists are emptied together so that no triangle refers to a missing vertex,
  // while the name and flags keep what was read.
  if constexpr (IO::kReading) {
    self.index_.reset();
    if (!io.good || !ValidTin(d.vertices, d.triangles)) {
      d.vertices.clear();
      d.triangles.clear();
      return Kv::eUnreadableData;
    }
  }
  return Kv::eOk;
}

LANDRIX_DEFINE_FILING(LndcSurface, KvDbEntity, u"LndcDbTinSurface", FileSurface)

}  // namespace landrix
