// The graphics of the host's entity kinds, through the graphics interface:
// each kind registers its drawing in one table by its class.
#include "entitydraw.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "gigeometry.h"

namespace kovex {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// Bulge arcs are drawn with this many segments a full turn, splines with
// this many a span.
constexpr int32_t kSegmentsPerTurn = 64;
constexpr int32_t kSegmentsPerSpan = 64;
// Block references inside block references deeper than this draw nothing:
// a drawing whose block inserts itself must not draw for ever.
constexpr int32_t kDeepestInsert = 32;
// Spline spans beyond this many are not sampled (a file's knot vector
// cannot make the drawing unbounded).
constexpr size_t kMostSpans = 100000;

// Two axes of the plane of a normal (the arbitrary-axis rule of drawing
// files): for the z axis, x and y.
void PlaneAxes(const KvGeVector3d& normal, KvGeVector3d* x, KvGeVector3d* y) {
  KvGeVector3d n = normal.normal();
  if (n.length() == 0) n = KvGeVector3d::kZAxis();
  const KvGeVector3d seed =
      std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64 ? KvGeVector3d::kYAxis() : KvGeVector3d::kZAxis();
  *x = seed.cross(n).normal();
  *y = n.cross(*x).normal();
}

// Appends the points of a segment from `from` to `to` with a bulge (tan of a
// quarter of its arc's angle, positive counter-clockwise), without `from`.
void AppendBulgeSegment(const KvGePoint3d& from, const KvGePoint3d& to, double bulge,
                        std::vector<KvGePoint3d>& points) {
  const double dx = to.x - from.x, dy = to.y - from.y, chord = std::hypot(dx, dy);
  if (bulge == 0 || !std::isfinite(bulge) || chord == 0) {
    points.push_back(to);
    return;
  }
  const double angle = 4 * std::atan(bulge);
  const int32_t n = std::max(1, static_cast<int32_t>(std::ceil(std::fabs(angle) * kSegmentsPerTurn / kTwoPi)));
  // The centre lies off the chord's midpoint, to its left for a
  // counter-clockwise arc.
  const double offset = chord * (1 - bulge * bulge) / (4 * bulge);
  const double cx = (from.x + to.x) / 2 - dy / chord * offset, cy = (from.y + to.y) / 2 + dx / chord * offset;
  const double radius = std::hypot(from.x - cx, from.y - cy);
  const double start = std::atan2(from.y - cy, from.x - cx);
  for (int32_t k = 1; k < n; ++k) {
    const double t = static_cast<double>(k) / n, a = start + angle * t;
    points.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a), from.z + (to.z - from.z) * t});
  }
  points.push_back(to);
}

// The points of a run of vertices with bulges (the bulge of a vertex belongs
// to the segment that starts there); closed runs end at their first point.
std::vector<KvGePoint3d> BulgedRun(const std::vector<KvGePoint3d>& vertices, const std::vector<double>& bulges,
                                   bool closed) {
  std::vector<KvGePoint3d> points;
  if (vertices.empty()) return points;
  points.push_back(vertices[0]);
  const size_t segments = closed && vertices.size() > 1 ? vertices.size() : vertices.size() - 1;
  for (size_t i = 0; i < segments; ++i)
    AppendBulgeSegment(vertices[i], vertices[(i + 1) % vertices.size()], i < bulges.size() ? bulges[i] : 0, points);
  return points;
}

bool Polyline(KvGiWorldDraw* draw, const std::vector<KvGePoint3d>& points) {
  if (points.empty()) return false;
  return draw->geometry().polyline(static_cast<int32_t>(points.size()), points.data());
}

// ---------------------------------------------------------------------------
// The kinds

bool DrawLine(KvDbEntity& e, KvGiWorldDraw* draw) {
  const auto& line = *KvDbLine::cast(&e);
  const KvGePoint3d points[2] = {line.startPoint(), line.endPoint()};
  draw->geometry().polyline(2, points);
  return true;
}

bool DrawCircle(KvDbEntity& e, KvGiWorldDraw* draw) {
  const auto& circle = *KvDbCircle::cast(&e);
  KvGeVector3d x, y;
  PlaneAxes(circle.normal(), &x, &y);
  const KvGePoint3d c = circle.center();
  const double r = circle.radius();
  draw->geometry().circle(c + x * r, c + y * r, c - x * r);
  return true;
}

bool DrawArc(KvDbEntity& e, KvGiWorldDraw* draw) {
  const auto& arc = *KvDbArc::cast(&e);
  KvGeVector3d x, y;
  PlaneAxes(arc.normal(), &x, &y);
  double sweep = std::fmod(arc.endAngle() - arc.startAngle(), kTwoPi);
  if (sweep <= 0) sweep += kTwoPi;
  const KvGePoint3d c = arc.center();
  const double r = arc.radius();
  auto at = [&](double a) { return c + x * (r * std::cos(a)) + y * (r * std::sin(a)); };
  draw->geometry().circularArc(at(arc.startAngle()), at(arc.startAngle() + sweep / 2), at(arc.startAngle() + sweep));
  return true;
}

bool DrawPoint(KvDbEntity& e, KvGiWorldDraw* draw) {
  const KvGePoint3d at = KvDbPoint::cast(&e)->position();
  draw->geometry().polyline(1, &at);
  return true;
}

bool DrawText(KvDbEntity& e, KvGiWorldDraw* draw) {
  const auto& text = *KvDbText::cast(&e);
  const KvGeVector3d direction{std::cos(text.rotation()), std::sin(text.rotation()), 0};
  draw->geometry().text(text.position(), KvGeVector3d::kZAxis(), direction, text.height(), text.widthFactor(),
                        text.oblique(), text.textString());
  return true;
}

// Multi-line text: its raw contents as lines split at "\P", 5/3 of the
// height apart, placed by the attachment (1-9: top, middle, bottom rows of
// left, centre, right).
bool DrawMText(KvDbEntity& e, KvGiWorldDraw* draw) {
  const auto& mtext = *KvDbMText::cast(&e);
  std::vector<std::u16string> lines;
  const std::u16string& contents = mtext.contents();
  size_t from = 0;
  for (size_t at = contents.find(u"\\P"); at != std::u16string::npos; at = contents.find(u"\\P", from)) {
    lines.push_back(contents.substr(from, at - from));
    from = at + 2;
  }
  lines.push_back(contents.substr(from));
  const double h = mtext.textHeight(), spacing = h * 5 / 3;
  const KvGeVector3d along{std::cos(mtext.rotation()), std::sin(mtext.rotation()), 0};
  const KvGeVector3d up = KvGeVector3d::kZAxis().cross(along);
  const int32_t attachment = std::clamp<int32_t>(mtext.attachment(), 1, 9);
  const int32_t row = (attachment - 1) / 3, column = (attachment - 1) % 3;
  const double height = (lines.size() - 1) * spacing + h;
  // The first base line below the anchor.
  const double firstDrop = row == 0 ? h : row == 1 ? h - height / 2 : h - height;
  for (size_t i = 0; i < lines.size(); ++i) {
    const double width = column == 0 ? 0 : gi::MeasureText(lines[i]).advance * h;
    const double shift = column == 0 ? 0 : column == 1 ? -width / 2 : -width;
    const KvGePoint3d at = mtext.location() + along * shift - up * (firstDrop + i * spacing);
    if (draw->geometry().text(at, KvGeVector3d::kZAxis(), along, h, 1, 0, lines[i])) break;
  }
  return true;
}

bool DrawSpline(KvDbEntity& e, KvGiWorldDraw* draw) {
  const auto& spline = *KvDbSpline::cast(&e);
  double start = 0, end = 0;
  if (spline.getStartParam(start) != Kv::eOk || spline.getEndParam(end) != Kv::eOk || !(end > start)) return true;
  // The spans: the distinct knots between the ends (or, for a spline known
  // by its fit points, one span between each two).
  std::vector<double> breaks{start};
  if (!spline.knots().empty()) {
    for (const double k : spline.knots())
      if (k > breaks.back() && k < end && breaks.size() < kMostSpans) breaks.push_back(k);
  } else if (spline.fitPoints().size() > 2) {
    const size_t spans = std::min(spline.fitPoints().size() - 1, kMostSpans);
    for (size_t i = 1; i < spans; ++i) breaks.push_back(start + (end - start) * i / spans);
  }
  breaks.push_back(end);
  std::vector<KvGePoint3d> points;
  KvGePoint3d p;
  for (size_t s = 0; s + 1 < breaks.size(); ++s)
    for (int32_t k = s == 0 ? 0 : 1; k <= kSegmentsPerSpan; ++k)
      if (spline.getPointAtParam(breaks[s] + (breaks[s + 1] - breaks[s]) * k / kSegmentsPerSpan, p) == Kv::eOk)
        points.push_back(p);
  Polyline(draw, points);
  return true;
}

bool DrawLightweightPolyline(KvDbEntity& e, KvGiWorldDraw* draw) {
  const auto& polyline = *KvDbPolyline::cast(&e);
  std::vector<KvGePoint3d> vertices;
  std::vector<double> bulges;
  for (const KvDbPolyline::Vertex& v : polyline.vertices()) {
    vertices.push_back({v.point.x, v.point.y, polyline.elevation()});
    bulges.push_back(v.bulge);
  }
  Polyline(draw, BulgedRun(vertices, bulges, polyline.isClosed()));
  return true;
}

bool DrawVertexPolyline(KvDbEntity& e, KvGiWorldDraw* draw) {
  const auto& polyline = *KvDbVertexPolyline::cast(&e);
  std::vector<KvGePoint3d> vertices;
  std::vector<double> bulges;
  polyline.curvePoints(vertices, bulges);
  Polyline(draw, BulgedRun(vertices, bulges, polyline.isClosed()));
  return true;
}

// A mesh as its edges: each row and each column of vertices.
bool DrawPolygonMesh(KvDbEntity& e, KvGiWorldDraw* draw) {
  const auto& mesh = *KvDbPolygonMesh::cast(&e);
  std::vector<KvGePoint3d> vertices;
  for (const KvDbObjectId& id : mesh.vertexIds()) {
    KvDbPolygonMeshVertex* vertex = nullptr;
    if (kvdbOpenObject(vertex, id, Kv::kForRead) != Kv::eOk) continue;
    vertices.push_back(vertex->position());
    vertex->close();
  }
  const size_t m = static_cast<size_t>(std::max(0, mesh.mSize())), n = static_cast<size_t>(std::max(0, mesh.nSize()));
  if (m == 0 || n == 0 || vertices.size() < m * n) return true;
  std::vector<KvGePoint3d> run;
  for (size_t i = 0; i < m; ++i) {
    run.assign(vertices.begin() + i * n, vertices.begin() + (i + 1) * n);
    if (mesh.isNClosed()) run.push_back(run.front());
    if (Polyline(draw, run)) return true;
  }
  for (size_t j = 0; j < n; ++j) {
    run.clear();
    for (size_t i = 0; i < m; ++i) run.push_back(vertices[i * n + j]);
    if (mesh.isMClosed()) run.push_back(run.front());
    if (Polyline(draw, run)) return true;
  }
  return true;
}

// A face as its visible edges.
bool DrawFace(KvDbEntity& e, KvGiWorldDraw* draw) {
  const auto& face = *KvDbFace::cast(&e);
  KvGePoint3d corners[4];
  for (uint16_t i = 0; i < 4; ++i) face.getVertexAt(i, corners[i]);
  for (uint16_t i = 0; i < 4; ++i) {
    if (!face.isEdgeVisibleAt(i)) continue;
    const KvGePoint3d edge[2] = {corners[i], corners[(i + 1) % 4]};
    if (edge[0] == edge[1]) continue;
    if (draw->geometry().polyline(2, edge)) break;
  }
  return true;
}

// A solid hatch fills its loops as one area (a loop inside another is a
// hole); a pattern hatch shows its loops.
bool DrawHatch(KvDbEntity& e, KvGiWorldDraw* draw) {
  const auto& hatch = *KvDbHatch::cast(&e);
  std::vector<KvGePoint3d> points;
  std::vector<int32_t> counts;
  for (const KvDbHatch::Loop& loop : hatch.loops()) {
    std::vector<KvGePoint3d> vertices;
    for (const KvGePoint2d& v : loop.vertices) vertices.push_back({v.x, v.y, hatch.elevation()});
    std::vector<KvGePoint3d> run = BulgedRun(vertices, loop.bulges, true);
    if (run.size() < 4) continue;
    run.pop_back();  // the first point again
    counts.push_back(static_cast<int32_t>(run.size()));
    points.insert(points.end(), run.begin(), run.end());
  }
  if (counts.empty()) return true;
  if (hatch.isSolidFill()) {
    draw->subEntityTraits().setFillType(kKvGiFillAlways);
    draw->geometry().polyPolygon(static_cast<int32_t>(counts.size()), counts.data(), points.data());
    return true;
  }
  size_t first = 0;
  for (const int32_t count : counts) {
    if (draw->geometry().polygon(count, points.data() + first)) break;
    first += static_cast<size_t>(count);
  }
  return true;
}

// A grid surface as the boundary of its grid, at the grid's elevations.
bool DrawGridSurface(KvDbEntity& e, KvGiWorldDraw* draw) {
  const auto& grid = *KvDbGridSurface::cast(&e);
  const int32_t columns = grid.columns(), rows = grid.rows();
  if (columns < 2 || rows < 2) return true;
  const KvGePoint3d o = grid.gridOrigin();
  std::vector<KvGePoint3d> boundary;
  auto node = [&](int32_t i, int32_t j) {
    const double x = o.x + i * grid.spacingX(), y = o.y + j * grid.spacingY();
    double z = o.z;
    grid.elevationAt(x, y, z);
    boundary.push_back({x, y, z});
  };
  for (int32_t i = 0; i < columns; ++i) node(i, 0);
  for (int32_t j = 1; j < rows; ++j) node(columns - 1, j);
  for (int32_t i = columns - 2; i >= 0; --i) node(i, rows - 1);
  for (int32_t j = rows - 2; j >= 0; --j) node(0, j);
  Polyline(draw, boundary);
  return true;
}

// A block reference draws its block's entities under its transform.
bool DrawBlockReference(KvDbEntity& e, KvGiWorldDraw* draw) {
  static int32_t depth = 0;
  if (depth >= kDeepestInsert) return true;
  const auto& reference = *KvDbBlockReference::cast(&e);
  KvGiGeometry& g = draw->geometry();
  ++depth;
  g.pushModelTransform(reference.blockTransform());
  for (const KvDbObjectId& id : DrawOrder(reference.blockTableRecord())) {
    KvDbEntity* inner = nullptr;
    if (kvdbOpenObject(inner, id, Kv::kForRead) != Kv::eOk) continue;
    EntityDrawable drawable(*inner);
    const bool stop = g.draw(&drawable);
    inner->close();
    if (stop) break;
  }
  g.popModelTransform();
  --depth;
  return true;
}

using KindDraw = bool (*)(KvDbEntity&, KvGiWorldDraw*);

// The host's kinds with their drawing; a class that is none of them draws as
// the nearest of its parents (proxies and classes of no kind draw nothing).
const std::unordered_map<const KvRxClass*, KindDraw>& Kinds() {
  static const std::unordered_map<const KvRxClass*, KindDraw> kinds = {
      {KvDbLine::desc(), DrawLine},
      {KvDbCircle::desc(), DrawCircle},
      {KvDbArc::desc(), DrawArc},
      {KvDbPoint::desc(), DrawPoint},
      {KvDbText::desc(), DrawText},
      {KvDbMText::desc(), DrawMText},
      {KvDbSpline::desc(), DrawSpline},
      {KvDbPolyline::desc(), DrawLightweightPolyline},
      {KvDb2dPolyline::desc(), DrawVertexPolyline},
      {KvDb3dPolyline::desc(), DrawVertexPolyline},
      {KvDbPolygonMesh::desc(), DrawPolygonMesh},
      {KvDbFace::desc(), DrawFace},
      {KvDbHatch::desc(), DrawHatch},
      {KvDbGridSurface::desc(), DrawGridSurface},
      {KvDbBlockReference::desc(), DrawBlockReference},
  };
  return kinds;
}

}  // namespace

uint32_t EntityDrawable::setAttributes(KvGiSubEntityTraits* traits) {
  traits->setTrueColor(entity_.color());
  traits->setLayer(entity_.layerId());
  traits->setLineType(entity_.linetypeId());
  traits->setLineTypeScale(entity_.linetypeScale());
  traits->setLineWeight(entity_.lineWeight());
  return entity_.visibility() ? kKvGiDrawableNone : kKvGiDrawableInvisible;
}

bool DrawHostKind(KvDbEntity& entity, KvGiWorldDraw* draw) {
  const auto& kinds = Kinds();
  for (const KvRxClass* c = entity.isA(); c; c = c->myParent()) {
    const auto it = kinds.find(c);
    if (it != kinds.end()) return it->second(entity, draw);
  }
  return true;
}

std::vector<KvDbObjectId> DrawOrder(const KvDbObjectId& blockId) {
  std::vector<KvDbObjectId> ids;
  KvDbBlockTableRecord* block = nullptr;
  if (kvdbOpenObject(block, blockId, Kv::kForRead) != Kv::eOk) return ids;
  KvDbSortentsTable* order = nullptr;
  if (block->getSortentsTable(order, Kv::kForRead, false) == Kv::eOk) {
    order->getFullDrawOrder(ids);
    order->close();
  } else {
    ids = block->entityIds();
  }
  block->close();
  return ids;
}

bool LayerShows(const KvDbObjectId& layer) {
  KvDbLayerTableRecord* record = nullptr;
  if (layer.isNull() || kvdbOpenObject(record, layer, Kv::kForRead) != Kv::eOk) return true;
  const bool shows = !record->isOff() && !record->isFrozen();
  record->close();
  return shows;
}

bool GiRecording::drawEntity(KvDbEntity& entity) {
  EntityDrawable drawable(entity);
  return drawEntity(drawable);
}

}  // namespace kovex
