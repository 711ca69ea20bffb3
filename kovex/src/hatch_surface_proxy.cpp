// Hatches, the host's grid surface with its projection, and the proxies that
// keep objects of classes no module registered.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "internal.h"

namespace {

// Stores, transforms and files hatches, projects points and curves onto a height grid, and carries
// objects of unknown classes through undo, copies and DXF. Hatch and grid each use one fileFields
// for reading and writing, so the order of its io calls is the layout of the record. Grid
// projection rests on elevationAt, which tells whether a point lies over the grid and gives its
// height. A proxy is made by NewProxy, filled from a filer and written back from its DXF items or
// its byte tape, as fromDxf says. This limit caps the list counts handed to io.count.
constexpr int32_t kListLimit = 1 << 26;

}  // namespace

// ---------------------------------------------------------------------------
// Hatch

Kv::ErrorStatus KvDbHatch::setPattern(HatchPatternType type, const std::u16string& name) {
  // The name is checked before the object is opened for change, so a refused call leaves it
  // untouched. The match that sets solid_ is exact, capitals included.
  if (name.empty()) return Kv::eInvalidInput;
  assertWriteEnabled();
  patternType_ = type;
  pattern_ = name;
  solid_ = name == u"SOLID";
  return Kv::eOk;
}
Kv::ErrorStatus KvDbHatch::setAssociative(bool associative) { return setField(associative_, associative); }
Kv::ErrorStatus KvDbHatch::setPatternScale(double scale) {
  // Negated so that NaN, which compares false with everything, is refused together with zero and
  // negative scales.
  if (!(scale > 0)) return Kv::eInvalidInput;
  assertWriteEnabled();
  scale_ = scale;
  return Kv::eOk;
}
Kv::ErrorStatus KvDbHatch::setPatternAngle(double angle) { return setField(angle_, angle); }
Kv::ErrorStatus KvDbHatch::setHatchStyle(HatchStyle style) { return setField(style_, style); }
Kv::ErrorStatus KvDbHatch::setNormal(const KvGeVector3d& normal) {
  // A zero vector has no direction to serve as a normal. Other lengths are stored as given,
  // without normalising.
  if (normal.length() == 0) return Kv::eInvalidInput;
  assertWriteEnabled();
  normal_ = normal;
  return Kv::eOk;
}
Kv::ErrorStatus KvDbHatch::setElevation(double elevation) { return setField(elevation_, elevation); }
Kv::ErrorStatus KvDbHatch::appendLoop(int32_t loopType, const std::vector<KvGePoint2d>& vertices,
                                      const std::vector<double>& bulges) {
  // Two vertices are enough because bulged segments between them can enclose an area. Bulges come
  // one for each vertex or not at all.
  if (vertices.size() < 2 || (!bulges.empty() && bulges.size() != vertices.size())) return Kv::eInvalidInput;
  assertWriteEnabled();
  Loop loop;
  // The polyline bit is forced on because a loop holds nothing but vertices and bulges, and the
  // DXF reader below refuses a loop without it.
  loop.type = loopType | kPolyline;
  loop.vertices = vertices;
  // Straight loops get explicit zeros: fileFields indexes bulges by vertex number, so both lists
  // must keep the same length.
  loop.bulges = bulges.empty() ? std::vector<double>(vertices.size(), 0.0) : bulges;
  loops_.push_back(std::move(loop));
  return Kv::eOk;
}
// Checks the stored loops only and computes no geometry; the flag is ignored, and a hatch without
// loops passes.
Kv::ErrorStatus KvDbHatch::evaluateHatch(bool) {
  for (const Loop& loop : loops_)
    if (loop.vertices.size() < 2) return Kv::eInvalidInput;
  return Kv::eOk;
}
// Each 2D vertex is lifted to the hatch's elevation, transformed, and its x and y kept. With
// elevation 2 and a move of (1, 0, 5), vertex (3, 4) becomes (4, 4) and the elevation 7.
Kv::ErrorStatus KvDbHatch::subTransformBy(const KvGeMatrix3d& transform) {
  for (Loop& loop : loops_) {
    for (KvGePoint2d& vertex : loop.vertices) {
      const KvGePoint3d moved = transform.apply(KvGePoint3d{vertex.x, vertex.y, elevation_});
      vertex = {moved.x, moved.y};
    }
  }
  // Must follow the loop, since the vertices are lifted with the old elevation.
  elevation_ = transform.apply(KvGePoint3d{0, 0, elevation_}).z;
  scale_ *= transform.scale();
  return Kv::eOk;
}

// DXF input is parsed by a cursor over the section's items; DXF output and the other filers, in
// both directions, share the sequence of io calls after it.
Kv::ErrorStatus KvDbHatch::fileFields(KvFieldIo& io) {
  KvDbEntity::fileFields(io);
  io.marker(u"AcDbHatch");
  if (io.dxf() && io.reading()) {
    // The loops' groups repeat codes of the hatch's own (10, 20): read in
    // file order.
    std::vector<KvFieldIo::Item>* items = io.sectionItems();
    if (!items) return Kv::eOk;
    size_t at = 0;
    // Peeks without moving and gives null at the end. Whoever uses an item advances the cursor
    // itself, so each inner loop tests next() again after a step.
    auto next = [&]() -> const KvFieldIo::Item* { return at < items->size() ? &(*items)[at] : nullptr; };
    // An absent item or one of another type yields the fallback instead of an error; integer below
    // does the same with 0 and accepts three widths.
    auto real = [](const KvFieldIo::Item* item, double fallback = 0) {
      const auto* v = item ? std::get_if<double>(&item->value) : nullptr;
      return v ? *v : fallback;
    };
    auto integer = [](const KvFieldIo::Item* item) -> int64_t {
      if (!item) return 0;
      if (const auto* v = std::get_if<int16_t>(&item->value)) return *v;
      if (const auto* v32 = std::get_if<int32_t>(&item->value)) return *v32;
      if (const auto* v8 = std::get_if<uint8_t>(&item->value)) return *v8;
      return 0;
    };
    // Loops and seeds are gathered apart and moved in at the end, so an early error return leaves
    // the old lists in place, though single values may already have changed.
    std::vector<Loop> loops;
    std::vector<KvGePoint2d> seeds;
    bool inLoops = false, seedsFollow = false;
    while (const KvFieldIo::Item* item = next()) {
      ++at;
      switch (item->code) {
        // Only z of the elevation point is kept; its groups 10 and 20 fall through the switch
        // because no seeds are expected yet.
        case 30: elevation_ = real(item); break;
        case 210: normal_.x = real(item); break;
        case 220: normal_.y = real(item); break;
        case 230: normal_.z = real(item); break;
        case 2:
          if (const auto* text = std::get_if<std::u16string>(&item->value)) pattern_ = *text;
          break;
        case 70: solid_ = integer(item) != 0; break;
        case 71: associative_ = integer(item) != 0; break;
        // Group 92 counts as a loop only between this group and 75, which closes the section
        // again.
        case 91: inLoops = true; break;
        case 92: {
          if (!inLoops) break;
          Loop loop;
          loop.type = static_cast<int32_t>(integer(item));
          if ((loop.type & kPolyline) == 0) return Kv::eUnreadableData;  // edge loops are not kept
          bool bulged = false;
          // Walks the loop's own header up to its first vertex. Stopping at 92 and 97 too keeps a
          // loop without vertices from swallowing its sources or the next loop. The vertex count
          // in 93 is passed over; the groups 10 that follow decide.
          for (; next() && next()->code != 10 && next()->code != 92 && next()->code != 97; ++at) {
            if (next()->code == 72) bulged = integer(next()) != 0;
            if (next()->code == 73) loop.closed = integer(next()) != 0;
          }
          // One turn takes a 10, then its 20, then a 42 if the loop is bulged. Groups 10, 20, 42,
          // 10, 20 give two vertices, the second with bulge 0, so both lists stay equally long.
          while (next() && next()->code == 10) {
            KvGePoint2d vertex{real(next())};
            ++at;
            if (next() && next()->code == 20) vertex.y = real(next()), ++at;
            double bulge = 0;
            if (bulged && next() && next()->code == 42) bulge = real(next()), ++at;
            loop.vertices.push_back(vertex);
            loop.bulges.push_back(bulge);
          }
          // The count in 97 is not used either: the run of 330 groups after it is taken as it
          // stands, less the null ids.
          if (next() && next()->code == 97) {
            ++at;
            while (next() && next()->code == 330) {
              if (const auto* id = std::get_if<KvDbObjectId>(&next()->value); id && !id->isNull())
                loop.sources.push_back(*id);
              ++at;
            }
          }
          loops.push_back(std::move(loop));
          break;
        }
        case 78:
        case 450:
          // Pattern lines and gradients are not modelled: such a hatch is
          // kept as it came.
          if (integer(item) != 0) return Kv::eUnreadableData;
          break;
        case 75: inLoops = false, style_ = static_cast<int16_t>(integer(item)); break;
        case 76: patternType_ = static_cast<int16_t>(integer(item)); break;
        // DXF holds the angle in degrees, the member in radians: 45 becomes about 0.785.
        case 52: angle_ = real(item) * std::numbers::pi / 180; break;
        case 41: scale_ = real(item, 1); break;
        case 98: seedsFollow = true; break;
        // Group 10 is a seed point only after 98 has been seen; before that it belongs to the
        // elevation point.
        case 10:
          if (seedsFollow) {
            KvGePoint2d seed{real(item)};
            if (next() && next()->code == 20) seed.y = real(next()), ++at;
            seeds.push_back(seed);
          }
          break;
        default: break;
      }
    }
    loops_ = std::move(loops);
    seeds_ = std::move(seeds);
    // Names the codes handled above, along with 93 and 77, whose values are passed over. A code
    // added to the switch belongs here as well.
    io.taken({10, 20, 30, 210, 220, 230, 2, 70, 71, 91, 92, 72, 73, 93, 42, 97, 330, 75, 76, 52, 41, 77, 78, 98, 450});
    return Kv::eOk;
  }
  // The elevation is filed as a point with x and y zero, and only z is taken back.
  KvGePoint3d elevation{0, 0, elevation_};
  io.point(10, elevation);
  elevation_ = elevation.z;
  io.vector(210, normal_);
  io.text(2, pattern_);
  io.flag(70, solid_);
  io.flag(71, associative_);
  int32_t loopCount = static_cast<int32_t>(loops_.size());
  io.count(91, loopCount, 92, kListLimit);
  // Sized before the loop so that one body serves both directions: writing visits the stored
  // loops, reading fills blank ones in the same order.
  if (io.reading()) loops_.assign(static_cast<size_t>(loopCount), Loop{});
  for (Loop& loop : loops_) {
    io.i32(92, loop.type);
    // On reading, the bulges are still empty here, so this starts false and the filed flag
    // decides.
    bool bulged = std::any_of(loop.bulges.begin(), loop.bulges.end(), [](double b) { return b != 0; });
    io.flag(72, bulged);
    io.flag(73, loop.closed);
    int32_t count = static_cast<int32_t>(loop.vertices.size());
    io.count(93, count, 10, kListLimit);
    if (io.reading()) {
      loop.vertices.assign(static_cast<size_t>(count), KvGePoint2d{});
      loop.bulges.assign(static_cast<size_t>(count), 0.0);
    }
    for (size_t i = 0; i < loop.vertices.size(); ++i) {
      io.point2(10, loop.vertices[i]);
      // DXF carries bulges only for a loop that has one: {0, 0.5, 0} writes three groups, {0, 0,
      // 0} none. Other filers carry one for each vertex whatever the flag says, and reader and
      // writer must agree on that.
      if (!io.dxf() || bulged) io.real(42, loop.bulges[i]);
    }
    std::vector<KvDbObjectId> sources;
    // Erased sources are left out of a file but kept for other filers. Filtering comes before the
    // count is taken, so the count matches the ids that follow.
    if (!io.reading())
      for (const KvDbObjectId& id : loop.sources)
        if (io.type() != KvDbFilerType::kFileFiler || !id.isErased()) sources.push_back(id);
    int32_t sourceCount = static_cast<int32_t>(sources.size());
    io.count(97, sourceCount, 330, kListLimit);
    if (io.reading()) sources.assign(static_cast<size_t>(sourceCount), KvDbObjectId{});
    for (KvDbObjectId& id : sources) io.id(330, id, false);
    if (io.reading()) {
      // Done after all ids are read, so the stream stays in step even when some are dropped.
      std::erase_if(sources, [](const KvDbObjectId& id) { return id.isNull(); });
      loop.sources = std::move(sources);
    }
  }
  io.i16(75, style_);
  io.i16(76, patternType_);
  io.angle(52, angle_);
  io.real(41, scale_);
  // Neither value is kept by the hatch: zeros are written, and on reading the values are taken
  // from the stream and discarded. Zero lines agrees with the DXF reader, which refuses any other
  // number in 78.
  int16_t doubled = 0, lines = 0;
  io.i16(77, doubled);
  io.i16(78, lines);
  int32_t seedCount = static_cast<int32_t>(seeds_.size());
  io.count(98, seedCount, 10, kListLimit);
  if (io.reading()) seeds_.assign(static_cast<size_t>(seedCount), KvGePoint2d{});
  for (KvGePoint2d& seed : seeds_) io.point2(10, seed);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbHatch)

// ---------------------------------------------------------------------------
// Surfaces

Kv::ErrorStatus KvDbSurface::projectOnToSurface(const KvDbEntity*, const KvGeVector3d&,
                                                std::vector<KvDbEntity*>&) const {
  // The default for a surface that does not override this; the result list is left as it was.
  return Kv::eNotApplicable;
}

Kv::ErrorStatus KvDbGridSurface::setGrid(const KvGePoint3d& origin, double spacingX, double spacingY, int32_t columns,
                                         int32_t rows, const std::vector<double>& elevations) {
  // One cell needs two columns and two rows. Heights run row by row: 3 columns by 2 rows take 6
  // values, and column 1 of row 1 is elevations[4]. Negative sizes are refused before they reach
  // the unsigned product.
  if (!(spacingX > 0) || !(spacingY > 0) || columns < 2 || rows < 2 ||
      elevations.size() != static_cast<size_t>(columns) * static_cast<size_t>(rows))
    return Kv::eInvalidInput;
  assertWriteEnabled();
  origin_ = origin;
  dx_ = spacingX;
  dy_ = spacingY;
  columns_ = columns;
  rows_ = rows;
  z_ = elevations;
  return Kv::eOk;
}

// Interpolates between the four corners of the cell. With spacing 10 and origin 0, point (25, 5)
// gives u 2.5 and v 0.5; if the lower corners are 0 and 4 and the upper 4 and 8, low is 2, high is
// 6 and z is 4. Off the grid, z is not touched.
bool KvDbGridSurface::elevationAt(double x, double y, double& z) const {
  if (columns_ < 2 || rows_ < 2) return false;
  const double u = (x - origin_.x) / dx_, v = (y - origin_.y) / dy_;
  // Measured in cells, not drawing units: with a spacing of 10 it allows 1e-8 beyond the edge.
  const double tolerance = 1e-9;
  // Written so that a point that is not a number lies outside.
  if (!(u >= -tolerance && v >= -tolerance && u <= columns_ - 1 + tolerance && v <= rows_ - 1 + tolerance))
    return false;
  // u and v are at least -tolerance here, so truncation is the floor that
  // the clamp to the first cell would give; it is much cheaper than floor.
  const int32_t i = std::min(static_cast<int32_t>(u), columns_ - 2);
  // A point on the last row belongs to the cell before it: with 5 rows, v = 4 gives j = 3 and fv =
  // 1, so next never points past the last row.
  const int32_t j = std::min(static_cast<int32_t>(v), rows_ - 2);
  // Clamping keeps a point accepted by the tolerance from being extrapolated beyond the edge
  // heights.
  const double fu = std::clamp(u - i, 0.0, 1.0), fv = std::clamp(v - j, 0.0, 1.0);
  const double* row = z_.data() + static_cast<size_t>(j) * static_cast<size_t>(columns_) + i;
  const double* next = row + columns_;
  const double low = row[0] + fu * (row[1] - row[0]), high = next[0] + fu * (next[1] - next[0]);
  z = origin_.z + low + fv * (high - low);
  return true;
}

Kv::ErrorStatus KvDbGridSurface::projectOnToSurface(const KvDbEntity* entity, const KvGeVector3d& direction,
                                                    std::vector<KvDbEntity*>& projected) const {
  // Results are allocated with new and handed over through projected; nothing here deletes them.
  if (!entity) return Kv::eInvalidInput;
  // The grid is a height field: only vertical projection meets it once.
  if (direction.x != 0 || direction.y != 0 || direction.z == 0) return Kv::eNotApplicable;
  // A point beside the grid is no error: the call succeeds and adds nothing.
  if (const auto* point = KvDbPoint::cast(entity)) {
    double z = 0;
    const KvGePoint3d at = point->position();
    if (elevationAt(at.x, at.y, z)) projected.push_back(new KvDbPoint(KvGePoint3d{at.x, at.y, z}));
    return Kv::eOk;
  }
  const auto* curve = KvDbCurve::cast(entity);
  if (!curve) return Kv::eNotApplicable;
  double start = 0, end = 0;
  if (curve->getStartParam(start) != Kv::eOk || curve->getEndParam(end) != Kv::eOk) return Kv::eNotApplicable;
  // Samples along the curve (a line: its ends and every grid line it
  // crosses); the runs over the grid become 3D polylines, cut where the
  // curve leaves it.
  std::vector<double> params;
  // A line's samples hold its crossings of the grid's edges; other curves'
  // edges are found between samples.
  const bool exactEdges = KvDbLine::cast(entity) != nullptr;
  if (const auto* line = KvDbLine::cast(entity)) {
    const KvGePoint3d a = line->startPoint(), b = line->endPoint();
    params.push_back(start);
    params.push_back(end);
    // Turns each grid line into a parameter of the line. From x = 5 to 25 with parameters 0 to 1,
    // the grid line x = 10 gives 0.25. A line of constant x meets none of them at a single point,
    // and the test also avoids dividing by zero.
    for (int32_t c = 0; c < columns_; ++c) {
      const double x = origin_.x + c * dx_;
      if (b.x != a.x) params.push_back(start + (end - start) * (x - a.x) / (b.x - a.x));
    }
    for (int32_t r = 0; r < rows_; ++r) {
      const double y = origin_.y + r * dy_;
      if (b.y != a.y) params.push_back(start + (end - start) * (y - a.y) / (b.y - a.y));
    }
  } else {
    constexpr int32_t kSamples = 256;
    for (int32_t i = 0; i <= kSamples; ++i) params.push_back(start + (end - start) * i / kSamples);
  }
  // Grid lines crossed only by the line's extension drop out here. Equal parameters, as at a grid
  // node, stay and are removed by the distance test in the walk.
  std::erase_if(params, [&](double t) { return t < start || t > end; });
  std::sort(params.begin(), params.end());
  const double maxX = origin_.x + (columns_ - 1) * dx_, maxY = origin_.y + (rows_ - 1) * dy_;
  // Gives the projected point for a parameter, or false where the curve cannot be evaluated or
  // lies off the grid.
  auto inside = [&](double t, KvGePoint3d& out) {
    KvGePoint3d at;
    double z = 0;
    if (curve->getPointAtParam(t, at) != Kv::eOk || !elevationAt(at.x, at.y, z)) return false;
    // A point on an edge within the grid's tolerance lies on it.
    out = {std::clamp(at.x, origin_.x, maxX), std::clamp(at.y, origin_.y, maxY), z};
    return true;
  };
  // Where the curve crosses the grid's edge between two samples.
  auto edge = [&](double in, double out) {
    for (int32_t i = 0; i < 60; ++i) {
      const double middle = (in + out) / 2;
      KvGePoint3d ignored;
      (inside(middle, ignored) ? in : out) = middle;
    }
    return in;
  };
  std::vector<KvGePoint3d> run;
  // A run of a single point, where the curve merely touches the grid, makes no polyline. The run
  // is cleared either way for the next stretch.
  auto flush = [&]() {
    if (run.size() >= 2) projected.push_back(new KvDb3dPolyline(run));
    run.clear();
  };
  double previous = start;
  bool wasInside = false;
  // The walk needs ascending parameters: previous and wasInside describe the sample just before t,
  // and a change between them marks an edge.
  for (double t : params) {
    KvGePoint3d at;
    const bool now = inside(t, at);
    // Entering: t is inside and previous outside, hence the order of the arguments. The entry
    // point goes in before the sample itself.
    if (now && !wasInside && t > start && !exactEdges) {
      KvGePoint3d entry;
      if (inside(edge(t, previous), entry)) run.push_back(entry);
    }
    // Leaving: the exit point must join the run before flush ends it.
    if (!now && wasInside) {
      KvGePoint3d exit;
      if (!exactEdges && inside(edge(previous, t), exit)) run.push_back(exit);
      flush();
    }
    // Skips a point equal to the last one, which repeated parameters or an entry found at the
    // sample itself would give.
    if (now && (run.empty() || run.back().distanceTo(at) > 0)) run.push_back(at);
    wasInside = now;
    previous = t;
  }
  // A curve that ends over the grid still has its last run open.
  flush();
  return Kv::eOk;
}

Kv::ErrorStatus KvDbGridSurface::subTransformBy(const KvGeMatrix3d& transform) {
  // A height field only moves.
  const KvGeVector3d x = transform.apply(KvGeVector3d{1, 0, 0}), y = transform.apply(KvGeVector3d{0, 1, 0}),
                     z = transform.apply(KvGeVector3d{0, 0, 1});
  // The comparison is exact, so any turn, scaling or shear is refused before the origin changes.
  if (!(x == KvGeVector3d{1, 0, 0}) || !(y == KvGeVector3d{0, 1, 0}) || !(z == KvGeVector3d{0, 0, 1}))
    return Kv::eTransformRefused;
  // Heights are relative to origin_.z, so moving the origin carries the whole grid, vertical moves
  // included.
  origin_ = transform.apply(origin_);
  return Kv::eOk;
}

Kv::ErrorStatus KvDbGridSurface::fileFields(KvFieldIo& io) {
  KvDbEntity::fileFields(io);
  io.marker(u"KvDbGridSurface");
  io.point(10, origin_);
  io.real(40, dx_);
  io.real(41, dy_);
  io.i32(90, columns_);
  io.i32(91, rows_);
  int32_t count = static_cast<int32_t>(z_.size());
  io.count(0, count, 42, kListLimit);
  if (io.reading()) {
    // The stored sizes must agree with the count, because elevationAt indexes z_ by them
    // unchecked. The product is taken in 64 bits: 70000 by 70000 is 4.9 billion, more than 32 bits
    // hold. The failure is reported through io.
    if (columns_ < 0 || rows_ < 0 ||
        static_cast<int64_t>(columns_) * static_cast<int64_t>(rows_) != static_cast<int64_t>(count) ||
        !(dx_ > 0) || !(dy_ > 0)) {
      io.fail(Kv::eUnreadableData);
      return Kv::eOk;
    }
    z_.assign(static_cast<size_t>(count), 0.0);
  }
  for (double& z : z_) io.real(42, z);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbGridSurface)

// ---------------------------------------------------------------------------
// Proxies

namespace {

using Item = KvDbDxfFiler::Item;
constexpr uint32_t kMaxProxyBytes = 1u << 30;

// The class a proxy stands for and its data, for undo and copies.
void WriteProxy(KvDbDwgFiler* filer, const KvDbProxyData& data) {
  // ReadProxy takes these in the same order; fromDxf must come before the data because it selects
  // which form is read.
  filer->writeString(data.className);
  filer->writeString(data.dxfName);
  filer->writeString(data.appName);
  filer->writeInt32(data.proxyFlags);
  filer->writeUInt8(data.isEntity ? 1 : 0);
  filer->writeInt16(data.wasProxy);
  filer->writeUInt8(data.fromDxf ? 1 : 0);
  if (data.fromDxf) {
    kovex::EncodeItems(filer, data.items);
  } else {
    filer->writeBytes(data.tape.data(), static_cast<uint32_t>(data.tape.size()));
  }
  // An empty list writes nothing, not even a count, and ReadProxy takes the end of the data to
  // mean none. The list must therefore stay last.
  if (data.followers.empty()) return;
  filer->writeInt32(static_cast<int32_t>(data.followers.size()));
  for (const KvDbObjectId& id : data.followers) filer->writeHardPointerId(id);
}

Kv::ErrorStatus ReadProxy(KvDbDwgFiler* filer, KvDbProxyData& data) {
  // Read into a local and moved over at the end, so a failure halfway leaves the proxy's data as
  // it was.
  KvDbProxyData read;
  uint8_t entity = 0, fromDxf = 0;
  if (filer->readString(&read.className) != Kv::eOk || filer->readString(&read.dxfName) != Kv::eOk ||
      filer->readString(&read.appName) != Kv::eOk || filer->readInt32(&read.proxyFlags) != Kv::eOk ||
      filer->readUInt8(&entity) != Kv::eOk || filer->readInt16(&read.wasProxy) != Kv::eOk ||
      filer->readUInt8(&fromDxf) != Kv::eOk)
    return filer->filerStatus();
  read.isEntity = entity != 0;
  read.fromDxf = fromDxf != 0;
  const Kv::ErrorStatus status =
      read.fromDxf ? kovex::DecodeItems(filer, read.items) : filer->readByteVector(&read.tape, kMaxProxyBytes);
  if (status != Kv::eOk) return status;
  if (!filer->atEnd()) {
    int32_t count = 0;
    if (filer->readInt32(&count) != Kv::eOk) return filer->filerStatus();
    // Bounds the count by the bytes left before looping: 45 bytes admit at most 5 ids.
    if (count < 0 || static_cast<size_t>(count) > (filer->tape().size() - filer->tell()) / 9) return Kv::eInvalidInput;
    for (int32_t i = 0; i < count; ++i) {
      KvDbObjectId id;
      if (filer->readHardPointerId(&id) != Kv::eOk) return filer->filerStatus();
      if (!id.isNull()) read.followers.push_back(id);
    }
  }
  data = std::move(read);
  return Kv::eOk;
}

Kv::ErrorStatus ProxyDxfIn(KvDbObject* proxy, KvDbDxfFiler* filer, KvDbProxyData& data) {
  // The owner and reactors are read for the drawing's structure; all items
  // are kept as they came, even when those do not read (a damaged reactor
  // group): a proxy is what keeps an object its class could not read, so it
  // must not lose it too.
  const size_t start = filer->tell();
  proxy->KvDbObject::dxfInFields(filer);
  // Back to the start, or the items the base class has just consumed would be missing from the
  // kept list.
  filer->seek(start);
  data.fromDxf = true;
  data.items.clear();
  Item item;
  while (!filer->atEnd() && filer->readItem(&item) == Kv::eOk) data.items.push_back(std::move(item));
  return Kv::eOk;
}

Kv::ErrorStatus ProxyDxfOut(const KvDbObject* proxy, KvDbDxfFiler* filer, const KvDbProxyData& data) {
  // Data read from a binary record is a tape with no groups to write, so only the base fields go
  // out.
  if (!data.fromDxf) return proxy->KvDbObject::dxfOutFields(filer);
  filer->writeHandle(5, proxy->objectHandle());
  // The reader takes the last owner group before the first subclass for the
  // block a record lies in. A record read inside a block names no owner, and
  // one may name something that is no block at all; written among the other
  // entities, such a record gets its real owner as that last group, or it
  // would come back somewhere else.
  // The record then has that one owner group: an owner group of the file
  // that names nothing the drawing holds (written as a null pointer) or
  // another object is not written beside it.
  size_t subclass = data.items.size();
  const KvDbObjectId* named = nullptr;
  int32_t depth = 0;
  std::vector<bool> ownerGroups(data.items.size(), false);
  for (size_t i = 0; i < data.items.size(); ++i) {
    const Item& item = data.items[i];
    if (item.code == 100) {
      subclass = i;
      break;
    }
    // Braces are tracked as open or closed, not counted: any 102 other than "}" opens a group, and
    // "}" closes it.
    if (item.code == 102) {
      const auto* text = std::get_if<std::u16string>(&item.value);
      depth = text && *text == u"}" ? 0 : 1;
      continue;
    }
    // Pointers within a group of braces are reactors or an application's.
    if (item.code == 330 && depth == 0) {
      // Overwritten by each owner group, so it ends as the last one; null if the group's value is
      // no id.
      named = std::get_if<KvDbObjectId>(&item.value);
      ownerGroups[i] = true;
    }
  }
  const KvDbObjectId owner = proxy->ownerId();
  // True when the owner is known and the record does not already hold exactly one owner group
  // naming it. With groups naming A and B and owner B, both are skipped and a single B is written
  // before the first 100.
  const bool ownerGroup = !owner.isNull() && (!(named && *named == owner) ||
                                              std::count(ownerGroups.begin(), ownerGroups.end(), true) != 1);
  for (size_t i = 0; i < data.items.size(); ++i) {
    if (i == subclass && ownerGroup) filer->writeObjectId(330, owner);
    if (ownerGroup && ownerGroups[i]) continue;
    filer->writeKeptItem(data.items[i]);
  }
  // A record without a subclass marker never meets the insertion point in the loop, so its owner
  // group goes at the end.
  if (subclass == data.items.size() && ownerGroup) filer->writeObjectId(330, owner);
  return filer->filerStatus();
}

}  // namespace

namespace kovex {

// The caller receives the new object and, in data, a pointer into it that is valid only while the
// proxy lives. The class description is filled in here; tape, items and fromDxf come with reading.
KvDbObject* NewProxy(const FileClass& fileClass, KvDbProxyData*& data) {
  KvDbObject* proxy = nullptr;
  if (fileClass.isEntity) {
    auto* entity = new KvDbProxyEntity();
    data = &entity->proxyData();
    proxy = entity;
  } else {
    auto* object = new KvDbProxyObject();
    data = &object->proxyData();
    proxy = object;
  }
  data->className = fileClass.className;
  data->dxfName = fileClass.dxfName;
  data->appName = fileClass.appName;
  data->proxyFlags = fileClass.proxyFlags;
  data->isEntity = fileClass.isEntity;
  data->wasProxy = fileClass.wasProxy;
  return proxy;
}

}  // namespace kovex

Kv::ErrorStatus KvDbProxyEntity::dwgOutFields(KvDbDwgFiler* filer) const {
  if (const Kv::ErrorStatus status = KvDbObject::dwgOutFields(filer); status != Kv::eOk) return status;
  WriteProxy(filer, data_);
  return filer->filerStatus();
}
Kv::ErrorStatus KvDbProxyEntity::dwgInFields(KvDbDwgFiler* filer) {
  // Must call the same base as dwgOutFields, or ReadProxy would start at the wrong place.
  if (const Kv::ErrorStatus status = KvDbObject::dwgInFields(filer); status != Kv::eOk) return status;
  return ReadProxy(filer, data_);
}
Kv::ErrorStatus KvDbProxyEntity::dxfInFields(KvDbDxfFiler* filer) {
  const size_t start = filer->tell();
  if (const Kv::ErrorStatus status = ProxyDxfIn(this, filer, data_); status != Kv::eOk) return status;
  // Its layer, colour and the other traits every entity has, so that it
  // shows as its file says (its groups stay as they came).
  filer->seek(start);
  KvDbEntity::dxfInFields(filer);
  // The entity's pass may stop before the end; all groups are already kept, so the filer is left
  // as fully read.
  filer->seek(filer->items().size());
  return Kv::eOk;
}
Kv::ErrorStatus KvDbProxyEntity::dxfOutFields(KvDbDxfFiler* filer) const { return ProxyDxfOut(this, filer, data_); }
// The geometry sits in data this code does not interpret, so a transform is refused.
Kv::ErrorStatus KvDbProxyEntity::subTransformBy(const KvGeMatrix3d&) { return Kv::eNotApplicable; }

Kv::ErrorStatus KvDbProxyObject::dwgOutFields(KvDbDwgFiler* filer) const {
  if (const Kv::ErrorStatus status = KvDbObject::dwgOutFields(filer); status != Kv::eOk) return status;
  WriteProxy(filer, data_);
  return filer->filerStatus();
}
Kv::ErrorStatus KvDbProxyObject::dwgInFields(KvDbDwgFiler* filer) {
  if (const Kv::ErrorStatus status = KvDbObject::dwgInFields(filer); status != Kv::eOk) return status;
  return ReadProxy(filer, data_);
}
Kv::ErrorStatus KvDbProxyObject::dxfInFields(KvDbDxfFiler* filer) {
  return ProxyDxfIn(this, filer, data_);
}
Kv::ErrorStatus KvDbProxyObject::dxfOutFields(KvDbDxfFiler* filer) const { return ProxyDxfOut(this, filer, data_); }
