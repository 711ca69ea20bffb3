// The graphics of the host's entity kinds, through the graphics interface:
// each kind registers its drawing in one table by its class.
#include "entitydraw.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "gigeometry.h"
#include "internal.h"
#include "kovex/display.h"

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

// A text as it shows: the control codes of drawing files' texts, %%d, %%c
// and %%p, drawn as the degree, diameter and plus-minus signs, and %%% as
// the percent sign (in either letter case).
std::u16string Shown(const std::u16string& text) {
  if (text.find(u"%%") == std::u16string::npos) return text;
  std::u16string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'%' && i + 2 < text.size() && text[i + 1] == u'%') {
      const char16_t code = text[i + 2];
      const char16_t sign = code == u'd' || code == u'D'   ? u'\u00B0'
                            : code == u'c' || code == u'C' ? u'\u2300'
                            : code == u'p' || code == u'P' ? u'\u00B1'
                            : code == u'%'                 ? u'%'
                                                           : 0;
      if (sign) {
        shown += sign;
        i += 2;
        continue;
      }
    }
    shown += text[i];
  }
  return shown;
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

// A single-line text at its justification, in the plane of its normal:
// left on the base line at its position; otherwise placed by its alignment
// point; aligned and fit texts run from the position to the alignment point
// (aligned keeping their proportions, fit keeping their height).
bool DrawText(KvDbEntity& e, KvGiWorldDraw* draw) {
  const auto& text = *KvDbText::cast(&e);
  if (const auto* attribute = KvDbAttribute::cast(&e); attribute && attribute->isInvisible()) return true;
  KvGeVector3d planeX, planeY;
  PlaneAxes(text.normal(), &planeX, &planeY);
  const auto inPlane = [&](double a) { return planeX * std::cos(a) + planeY * std::sin(a); };
  double angle = text.rotation(), height = text.height(), width = text.widthFactor();
  KvGePoint3d at = text.position();
  const int16_t horizontal = text.horizontalMode(), vertical = text.verticalMode();
  const std::u16string shown = Shown(text.textString());
  const double advance = gi::MeasureText(shown).advance;
  if (horizontal == 3 || horizontal == 5) {
    const KvGeVector3d run = text.alignmentPoint() - text.position();
    const double dx = run.dot(planeX), dy = run.dot(planeY);
    const double span = std::hypot(dx, dy);
    if (span > 0 && advance > 0) {
      angle = std::atan2(dy, dx);
      if (horizontal == 3) height = span / (advance * width);
      else width = span / (advance * height);
    }
  } else if (horizontal != 0 || vertical != 0) {
    const KvGeVector3d along = inPlane(angle);
    const KvGeVector3d up = inPlane(angle + std::numbers::pi / 2);
    const double length = advance * height * width;
    const double shift = horizontal == 1 || horizontal == 4 ? length / 2 : horizontal == 2 ? length : 0;
    const double rise = horizontal == 4 || vertical == 2 ? height / 2 : vertical == 3 ? height : 0;
    // The bottom of descenders lies a quarter of the height below the line.
    const double drop = vertical == 1 ? -height / 4 : 0;
    at = text.alignmentPoint() - along * shift - up * (rise + drop);
  }
  draw->geometry().text(at, planeX.cross(planeY), inPlane(angle), height, width, text.oblique(), shown);
  return true;
}

// Multi-line text: its contents as lines broken at "\P" and "\N" and wrapped
// at its width (when it has one), 5/3 of the height apart, placed by the
// attachment (1-9: top, middle, bottom rows of left, centre, right), at its
// rotation.
bool DrawMText(KvDbEntity& e, KvGiWorldDraw* draw) {
  const auto& mtext = *KvDbMText::cast(&e);
  const double h = mtext.textHeight(), spacing = h * 5 / 3;
  std::vector<std::u16string> lines;
  const std::u16string contents = Shown(mtext.contents());
  size_t from = 0;
  auto wrap = [&](const std::u16string& paragraph) {
    if (!(mtext.width() > 0) || h <= 0) {
      lines.push_back(paragraph);
      return;
    }
    // Words go on a line while they fit its width.
    std::u16string line;
    size_t at = 0;
    while (at <= paragraph.size()) {
      size_t space = paragraph.find(u' ', at);
      if (space == std::u16string::npos) space = paragraph.size();
      const std::u16string word = paragraph.substr(at, space - at);
      const std::u16string longer = line.empty() ? word : line + u" " + word;
      if (!line.empty() && gi::MeasureText(longer).advance * h > mtext.width()) {
        lines.push_back(line);
        line = word;
      } else {
        line = longer;
      }
      at = space + 1;
    }
    lines.push_back(line);
  };
  for (size_t at = 0; at + 1 < contents.size(); ++at) {
    if (contents[at] != u'\\' || (contents[at + 1] != u'P' && contents[at + 1] != u'N')) continue;
    wrap(contents.substr(from, at - from));
    from = at + 2;
    ++at;
  }
  wrap(contents.substr(from));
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

// A solid or trace filled: its corners run 0, 1, 3, 2.
bool DrawSolid(KvDbEntity& e, KvGiWorldDraw* draw) {
  const auto& solid = *KvDbSolid::cast(&e);
  KvGePoint3d c[4];
  for (uint16_t i = 0; i < 4; ++i) solid.getPointAt(i, c[i]);
  std::vector<KvGePoint3d> outline{c[0], c[1], c[3], c[2]};
  if (c[2] == c[3]) outline.pop_back();
  draw->subEntityTraits().setFillType(kKvGiFillAlways);
  draw->geometry().polygon(static_cast<int32_t>(outline.size()), outline.data());
  return true;
}

// A 3D solid (a cylinder) as its two end circles and four side lines.
bool DrawSolid3d(KvDbEntity& e, KvGiWorldDraw* draw) {
  const auto& solid = *KvDb3dSolid::cast(&e);
  const double h = solid.height() / 2, r = solid.radius();
  if (!(h > 0) || !(r > 0)) return true;
  const KvGeMatrix3d m = solid.transform();
  auto at = [&](double turn, double z) {
    return m.apply(KvGePoint3d{r * std::cos(turn), r * std::sin(turn), z});
  };
  for (const double z : {-h, h})
    if (draw->geometry().circle(at(0, z), at(kTwoPi / 3, z), at(2 * kTwoPi / 3, z))) return true;
  for (int32_t k = 0; k < 4; ++k) {
    const KvGePoint3d side[2] = {at(k * kTwoPi / 4, -h), at(k * kTwoPi / 4, h)};
    if (draw->geometry().polyline(2, side)) return true;
  }
  return true;
}

bool DrawEllipse(KvDbEntity& e, KvGiWorldDraw* draw) {
  const auto& ellipse = *KvDbEllipse::cast(&e);
  double start = 0, end = 0;
  if (ellipse.getStartParam(start) != Kv::eOk || ellipse.getEndParam(end) != Kv::eOk || !(end > start)) return true;
  const int32_t n = std::max(2, static_cast<int32_t>(std::ceil((end - start) * kSegmentsPerTurn / kTwoPi)));
  std::vector<KvGePoint3d> points;
  for (int32_t k = 0; k <= n; ++k) {
    KvGePoint3d p;
    ellipse.getPointAtParam(start + (end - start) * k / n, p);
    points.push_back(p);
  }
  Polyline(draw, points);
  return true;
}

// A polyface mesh as the visible edges of its faces.
bool DrawPolyFaceMesh(KvDbEntity& e, KvGiWorldDraw* draw) {
  const auto& mesh = *KvDbPolyFaceMesh::cast(&e);
  std::vector<KvGePoint3d> vertices;
  std::vector<const KvDbFaceRecord*> faces;
  std::vector<KvDbEntity*> opened;
  for (const KvDbObjectId& id : mesh.vertexIds()) {
    KvDbEntity* entity = nullptr;
    if (kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
    opened.push_back(entity);
    if (const auto* vertex = KvDbPolyFaceMeshVertex::cast(entity)) vertices.push_back(vertex->position());
    if (const auto* face = KvDbFaceRecord::cast(entity)) faces.push_back(face);
  }
  for (const KvDbFaceRecord* face : faces) {
    int32_t corners[4];
    int32_t count = 0;
    for (uint16_t i = 0; i < 4; ++i)
      if (face->vertexAt(i) != 0) corners[count++] = face->vertexAt(i);
    bool stop = false;
    for (int32_t i = 0; i < count && !stop; ++i) {
      // A negative number hides the edge that starts at it.
      if (corners[i] < 0) continue;
      const int32_t a = std::abs(corners[i]), b = std::abs(corners[(i + 1) % count]);
      if (a > static_cast<int32_t>(vertices.size()) || b > static_cast<int32_t>(vertices.size())) continue;
      const KvGePoint3d edge[2] = {vertices[static_cast<size_t>(a - 1)], vertices[static_cast<size_t>(b - 1)]};
      stop = draw->geometry().polyline(2, edge);
    }
    if (stop) break;
  }
  for (KvDbEntity* entity : opened) entity->close();
  return true;
}

// What draws nothing of its own (the definitions of attributes show in
// their block's references through the attributes).
bool DrawNothing(KvDbEntity&, KvGiWorldDraw*) { return true; }

bool DrawSpline(KvDbEntity& e, KvGiWorldDraw* draw) {
  const auto& spline = *KvDbSpline::cast(&e);
  double start = 0, end = 0;
  if (spline.getStartParam(start) != Kv::eOk || spline.getEndParam(end) != Kv::eOk || !(end > start)) return true;
  // The spans: the distinct knots between the ends (or, for a spline known
  // by its fit points, the parameters of its fit points).
  std::vector<double> breaks{start};
  if (!spline.knots().empty()) {
    for (const double k : spline.knots())
      if (k > breaks.back() && k < end && breaks.size() < kMostSpans) breaks.push_back(k);
  } else {
    for (const double at : spline.fitParameters())
      if (at > breaks.back() && at < end && breaks.size() < kMostSpans) breaks.push_back(at);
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
  // The run straight from the vertices (a long polyline is drawn without
  // copies of it).
  const std::vector<KvDbPolyline::Vertex>& vertices = polyline.vertices();
  if (vertices.empty()) return true;
  const double z = polyline.elevation();
  auto at = [&](size_t i) { return KvGePoint3d{vertices[i].point.x, vertices[i].point.y, z}; };
  std::vector<KvGePoint3d> points;
  points.reserve(vertices.size() + 1);
  points.push_back(at(0));
  const size_t segments = polyline.isClosed() && vertices.size() > 1 ? vertices.size() : vertices.size() - 1;
  for (size_t i = 0; i < segments; ++i)
    AppendBulgeSegment(at(i), at((i + 1) % vertices.size()), vertices[i].bulge, points);
  // The run is made in the polyline's plane, then placed in the world.
  if (!IsPlanNormal(polyline.normal()))
    for (KvGePoint3d& point : points) point = OcsToWorld(polyline.normal(), point);
  Polyline(draw, points);
  return true;
}

bool DrawVertexPolyline(KvDbEntity& e, KvGiWorldDraw* draw) {
  const auto& polyline = *KvDbVertexPolyline::cast(&e);
  std::vector<KvGePoint3d> vertices;
  std::vector<double> bulges;
  polyline.planePoints(vertices, bulges);
  std::vector<KvGePoint3d> points = BulgedRun(vertices, bulges, polyline.isClosed());
  if (!IsPlanNormal(polyline.planeNormal()))
    for (KvGePoint3d& point : points) point = OcsToWorld(polyline.planeNormal(), point);
  Polyline(draw, points);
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
  // Each copy of an array, row by row: the columns run along the
  // reference's x axis turned by its rotation, the rows along its y axis,
  // in the plane of its normal. (Every copy draws something, so the
  // graphics' cap on what is drawn ends a vast array too.)
  const std::vector<KvDbObjectId> order = DrawOrder(reference.blockTableRecord());
  const KvGeMatrix3d placed = reference.blockTransform();
  const double c = std::cos(reference.rotation()), s = std::sin(reference.rotation());
  const int32_t rows = std::max<int32_t>(reference.rowCount(), 1), columns = std::max<int32_t>(reference.columnCount(), 1);
  bool ended = order.empty();
  for (int32_t row = 0; row < rows && !ended; ++row) {
    for (int32_t column = 0; column < columns && !ended; ++column) {
      const double dx = column * reference.columnSpacing(), dy = row * reference.rowSpacing();
      const KvGeVector3d offset = OcsToWorld(reference.normal(), KvGeVector3d{dx * c - dy * s, dx * s + dy * c, 0});
      g.pushModelTransform(row == 0 && column == 0 ? placed : KvGeMatrix3d::translation(offset) * placed);
      for (const KvDbObjectId& id : order) {
        KvDbEntity* inner = nullptr;
        if (kvdbOpenObject(inner, id, Kv::kForRead) != Kv::eOk) continue;
        EntityDrawable drawable(*inner);
        ended = g.draw(&drawable);
        inner->close();
        if (ended) break;
      }
      g.popModelTransform();
    }
  }
  --depth;
  // Its attributes, placed where they stand.
  for (const KvDbObjectId& id : reference.attributeIds()) {
    KvDbEntity* attribute = nullptr;
    if (kvdbOpenObject(attribute, id, Kv::kForRead) != Kv::eOk) continue;
    EntityDrawable drawable(*attribute);
    const bool stop = g.draw(&drawable);
    attribute->close();
    if (stop) break;
  }
  return true;
}

// The entities of a block (by name) as they stand: what a dimension shows.
bool DrawBlockByName(const KvDbEntity& entity, const std::u16string& name, KvGiWorldDraw* draw) {
  KvDbDatabase* database = entity.database();
  if (!database || name.empty()) return true;
  KvDbBlockTable* table = nullptr;
  if (database->getBlockTable(table, Kv::kForRead) != Kv::eOk) return true;
  KvDbObjectId block;
  table->getAt(name, block);
  table->close();
  static int32_t depth = 0;
  if (block.isNull() || depth >= kDeepestInsert) return true;
  ++depth;
  for (const KvDbObjectId& id : DrawOrder(block)) {
    KvDbEntity* inner = nullptr;
    if (kvdbOpenObject(inner, id, Kv::kForRead) != Kv::eOk) continue;
    EntityDrawable drawable(*inner);
    const bool stop = draw->geometry().draw(&drawable);
    inner->close();
    if (stop) break;
  }
  --depth;
  return true;
}

using Item = KvDbDxfFiler::Item;

double RealOf(const Item& item) {
  const auto* value = std::get_if<double>(&item.value);
  return value ? *value : 0;
}
int64_t IntegerOf(const Item& item) {
  if (const auto* v = std::get_if<int16_t>(&item.value)) return *v;
  if (const auto* v32 = std::get_if<int32_t>(&item.value)) return *v32;
  if (const auto* v8 = std::get_if<uint8_t>(&item.value)) return *v8;
  return 0;
}

// The boundary of a kept hatch, read from its groups: polyline loops and
// edge loops of lines, arcs and elliptic arcs (a spline edge as the line
// through its fit or control points); solid hatches fill them.
bool DrawKeptHatch(const std::vector<Item>& items, KvGiWorldDraw* draw) {
  std::vector<KvGePoint3d> points;
  std::vector<int32_t> counts;
  bool solid = false;
  double elevation = 0;
  size_t at = 0;
  auto next = [&]() -> const Item* { return at < items.size() ? &items[at] : nullptr; };
  auto take = [&](int16_t code, double fallback = 0) {
    if (next() && next()->code == code) return RealOf(items[at++]);
    return fallback;
  };
  bool inHatch = false;
  while (const Item* item = next()) {
    ++at;
    if (item->code == 100) inHatch = std::get_if<std::u16string>(&item->value) && std::get<std::u16string>(item->value) == u"AcDbHatch";
    if (!inHatch) continue;
    if (item->code == 30) elevation = RealOf(*item);
    if (item->code == 70) solid = IntegerOf(*item) != 0;
    if (item->code != 92) continue;
    const int64_t type = IntegerOf(*item);
    std::vector<KvGePoint3d> loop;
    if (type & 2) {
      bool bulged = false;
      if (next() && next()->code == 72) bulged = IntegerOf(items[at++]) != 0;
      if (next() && next()->code == 73) ++at;
      const int64_t n = next() && next()->code == 93 ? IntegerOf(items[at++]) : 0;
      std::vector<KvGePoint3d> vertices;
      std::vector<double> bulges;
      for (int64_t i = 0; i < n && next() && next()->code == 10; ++i) {
        const double x = take(10), y = take(20);
        vertices.push_back({x, y, elevation});
        bulges.push_back(bulged ? take(42) : 0);
      }
      loop = BulgedRun(vertices, bulges, true);
    } else {
      const int64_t edges = next() && next()->code == 93 ? IntegerOf(items[at++]) : 0;
      for (int64_t i = 0; i < edges && next() && next()->code == 72; ++i) {
        const int64_t kind = IntegerOf(items[at++]);
        if (kind == 1) {
          const double x1 = take(10), y1 = take(20), x2 = take(11), y2 = take(21);
          loop.push_back({x1, y1, elevation});
          loop.push_back({x2, y2, elevation});
        } else if (kind == 2 || kind == 3) {
          const double cx = take(10), cy = take(20);
          double mx = 0, my = 0, ratio = 1, radius = 0;
          if (kind == 2) radius = take(40);
          else mx = take(11), my = take(21), ratio = take(40, 1);
          double start = take(50) * std::numbers::pi / 180, end = take(51) * std::numbers::pi / 180;
          const bool ccw = next() && next()->code == 73 ? IntegerOf(items[at++]) != 0 : true;
          if (kind == 2) mx = radius, my = 0;
          if (!ccw) start = -start, end = -end;
          double sweep = end - start;
          if (ccw ? sweep <= 0 : sweep >= 0) sweep += ccw ? kTwoPi : -kTwoPi;
          const int32_t n = std::max(2, static_cast<int32_t>(std::ceil(std::fabs(sweep) * kSegmentsPerTurn / kTwoPi)));
          for (int32_t k = 0; k <= n; ++k) {
            const double a = start + sweep * k / n;
            const double u = std::cos(a), v = std::sin(a);
            loop.push_back({cx + mx * u - my * ratio * v, cy + my * u + mx * ratio * v, elevation});
          }
        } else if (kind == 4) {
          // The spline's points as they come, in order.
          while (next() && next()->code != 72 && next()->code != 97 && next()->code != 92 && next()->code != 75) {
            if (next()->code == 10 || next()->code == 11) {
              const int16_t code = next()->code;
              const double x = take(code), y = take(static_cast<int16_t>(code + 10));
              loop.push_back({x, y, elevation});
            } else {
              ++at;
            }
          }
        }
      }
    }
    if (loop.size() >= 3) {
      counts.push_back(static_cast<int32_t>(loop.size()));
      points.insert(points.end(), loop.begin(), loop.end());
    }
  }
  if (counts.empty()) return true;
  if (solid) {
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

// An entity the host does not model: its proxy graphics when its file gave
// them; else a dimension as its block and a hatch by its boundary.
bool DrawKept(KvDbEntity& e, KvGiWorldDraw* draw) {
  const KvDbProxyData& data = KvDbProxyEntity::cast(&e)->proxyData();
  if (!data.fromDxf) return true;
  const std::vector<Item>& items = data.items;
  // The graphics: a byte count (92 in the entity's common groups), then
  // binary chunks.
  bool common = true;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].code == 100) common = std::get_if<std::u16string>(&items[i].value) &&
                                       std::get<std::u16string>(items[i].value) == u"AcDbEntity";
    if (!common || items[i].code != 92) continue;
    std::vector<uint8_t> graphics;
    for (size_t j = i + 1; j < items.size() && items[j].code == 310; ++j)
      if (const auto* chunk = std::get_if<std::vector<uint8_t>>(&items[j].value))
        graphics.insert(graphics.end(), chunk->begin(), chunk->end());
    KvDbDatabase* database = e.database();
    std::vector<KvDbObjectId> layers, linetypes;
    if (database) {
      if (const auto* table = database->impl()->get<KvDbSymbolTable>(database->layerTableId())) layers = table->recordIds();
      if (const auto* table = database->impl()->get<KvDbSymbolTable>(database->linetypeTableId()))
        linetypes = table->recordIds();
    }
    if (DrawProxyGraphics(graphics, draw, layers, linetypes)) return true;
  }
  if (data.dxfName == u"DIMENSION") {
    for (const Item& item : items)
      if (item.code == 2)
        if (const auto* name = std::get_if<std::u16string>(&item.value)) return DrawBlockByName(e, *name, draw);
    return true;
  }
  if (data.dxfName == u"HATCH") return DrawKeptHatch(items, draw);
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
      {KvDbPolyFaceMesh::desc(), DrawPolyFaceMesh},
      {KvDbFace::desc(), DrawFace},
      {KvDbSolid::desc(), DrawSolid},
      {KvDb3dSolid::desc(), DrawSolid3d},
      {KvDbEllipse::desc(), DrawEllipse},
      {KvDbAttributeDefinition::desc(), DrawNothing},
      {KvDbProxyEntity::desc(), DrawKept},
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

void ModelSpaceExtents(KvDbDatabase& database, KvGePoint3d* low, KvGePoint3d* high) {
  GiOptions options;
  options.database = &database;
  options.reportDropped = false;
  GiRecording recording(options);
  bool any = false;
  const KvDbDatabase::Impl* impl = database.impl();
  // Read as it stands: a transaction may hold model space for write while
  // it appends, and the order of drawing does not change the box.
  const auto* model = impl->get<KvDbBlockTableRecord>(database.modelSpaceId());
  for (const KvDbObjectId& id : model ? model->entityIds() : std::vector<KvDbObjectId>{}) {
    // The host's own kinds are drawn as they stand; a module's entity is
    // opened, as its draw may expect.
    KvDbEntity* entity = impl->get<KvDbEntity>(id);
    if (!entity || entity->isErased()) continue;
    const KvRxClass* descriptor = entity->isA();
    const bool open = descriptor && descriptor->isCustom();
    if (open && kvdbOpenObject(entity, id, Kv::kForRead) != Kv::eOk) continue;
    // One entity at a time: what was drawn is not kept.
    recording.clear();
    recording.drawEntity(*entity);
    if (open) entity->close();
    for (const GiPrimitive& p : recording.primitives()) gi::Bounds3(recording, p, low, high, &any);
  }
  // A drawing that draws nothing has the empty extents of drawing files.
  if (!any) {
    *low = {1e20, 1e20, 1e20};
    *high = {-1e20, -1e20, -1e20};
  }
}

bool EntityGeomExtents(KvDbEntity& entity, KvGePoint3d* low, KvGePoint3d* high) {
  GiOptions options;
  options.database = entity.database();
  options.reportDropped = false;
  GiRecording recording(options);
  recording.drawEntity(entity);
  bool any = false;
  for (const GiPrimitive& p : recording.primitives()) gi::Bounds3(recording, p, low, high, &any);
  return any;
}

bool GiRecording::drawEntity(KvDbEntity& entity) {
  EntityDrawable drawable(entity);
  return drawEntity(drawable);
}

}  // namespace kovex
