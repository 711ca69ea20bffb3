// Entities: traits, the host's defaults of the drawing and editing virtuals,
// and the simple entity kinds (line, circle, arc, point, texts, face, block
// reference).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "entitydraw.h"
#include "internal.h"
#include "kovex/display.h"
#include "kovex/kvcm.h"
#include "kovex/kved.h"
#include "platform/text.h"

namespace {

// One full turn in radians. Angles in this source are held and compared in radians.
constexpr double kTwoPi = 2 * std::numbers::pi;

// The name is upper-cased before the comparison, so "ByLayer", "bylayer" and "BYLAYER" all match.
bool IsByLayerName(const std::u16string& name) { return platform::AsciiUpper(name) == u"BYLAYER"; }

// Whether the entity belongs to a layout other than model space.
bool InPaperSpace(const KvDbEntity& entity, const KvDbDatabase* database) {
  // A null database and an entity owned directly by model space both answer false before any block
  // is looked up.
  if (!database || entity.ownerId() == database->modelSpaceId()) return false;
  // The owner must be a layout block. An entity inside an ordinary block definition is therefore
  // not in paper space, even when that block is inserted on a layout.
  const auto* block = database->impl()->get<KvDbBlockTableRecord>(entity.ownerId());
  return block && block->isLayout();
}

// std::fmod keeps the sign of its argument, so a negative remainder gets one turn added: -90
// degrees stays -90 after fmod and becomes 270, while 450 degrees becomes 90.
double NormalAngle(double angle) {
  angle = std::fmod(angle, kTwoPi);
  return angle < 0 ? angle + kTwoPi : angle;
}

// The angle by which a transform turns the x axis in the plane.
double TurnOf(const KvGeMatrix3d& transform) {
  // The x axis is applied as a vector, so a translation in the transform does not count. A quarter
  // turn sends it to (0, 1, 0), which gives pi / 2. What the transform does to z is left out of
  // the result.
  const KvGeVector3d x = transform.apply(KvGeVector3d{1, 0, 0});
  return std::atan2(x.y, x.x);
}

// The plane of a normal: its x and y axes by the arbitrary-axis rule and
// the normal as columns (no turn for the z axis or a zero normal).
KvGeMatrix3d PlaneOf(const KvGeVector3d& normal) {
  // A new matrix is the identity, which is what "no turn" means here. It is returned for the z
  // axis and also when one of the three conversions fails.
  KvGeMatrix3d m;
  if (normal == KvGeVector3d::kZAxis()) return m;
  KvGePoint3d x, y, z;
  // The last argument is true because these are directions, not points.
  if (!kvdbEcs2Wcs({1, 0, 0}, x, normal, true) || !kvdbEcs2Wcs({0, 1, 0}, y, normal, true) ||
      !kvdbEcs2Wcs({0, 0, 1}, z, normal, true))
    return m;
  const KvGePoint3d axes[3] = {x, y, z};
  for (int32_t c = 0; c < 3; ++c) {
    // Axis c fills column c, so applying the matrix to (1, 0, 0) gives the plane's own x axis in
    // the world. Filling rows instead would give the inverse turn.
    m.entry[0][c] = axes[c].x;
    m.entry[1][c] = axes[c].y;
    m.entry[2][c] = axes[c].z;
  }
  return m;
}

// A block reference's place: position, normal, rotation in the normal's
// plane and scale factors.
struct Placement {
  // Held here in world coordinates. The block reference turns it into the system of the normal
  // when it takes a placement over.
  KvGePoint3d position;
  KvGeVector3d normal = KvGeVector3d::kZAxis();
  double rotation = 0;
  KvGeVector3d scale{1, 1, 1};
};

// Takes a transform apart into a placement; false when its axes are not at
// right angles, one is zero or a number is not finite.
bool TakeApart(const KvGeMatrix3d& m, Placement* placement) {
  KvGeVector3d axis[3];
  double length[3];
  for (int32_t c = 0; c < 3; ++c) {
    axis[c] = {m.entry[0][c], m.entry[1][c], m.entry[2][c]};
    length[c] = axis[c].length();
    // Written as !(length > 0) so that a NaN length is refused together with zero. The division on
    // the next line depends on this check.
    if (!(length[c] > 0) || !std::isfinite(length[c])) return false;
    axis[c] = axis[c] * (1 / length[c]);
  }
  // The axes are unit vectors by now, so these dot products are cosines and the limit does not
  // depend on how large the scale is.
  constexpr double kSquare = 1e-9;
  if (std::fabs(axis[0].dot(axis[1])) > kSquare || std::fabs(axis[0].dot(axis[2])) > kSquare ||
      std::fabs(axis[1].dot(axis[2])) > kSquare)
    return false;
  // A mirror is a negative z scale.
  if (axis[0].cross(axis[1]).dot(axis[2]) < 0) {
    // Axis and length are both negated, so their product still gives the original column. For the
    // axes (-1,0,0), (0,1,0), (0,0,1) the triple product is -1, so the third axis becomes (0,0,-1)
    // with length -1: normal -z, scale (1, 1, -1), and the rotation comes out as 0.
    axis[2] = axis[2] * -1;
    length[2] = -length[2];
  }
  KvGeVector3d normal = axis[2];
  // A normal off the z axis only by rounding is the z axis.
  constexpr double kRounding = 1e-12;
  // Other code compares the normal exactly with the z axis to choose its plain path, so rounding
  // left over from a product of matrices would send a flat reference down the tilted one. The test
  // on z keeps a normal of -z out, since that is a different plane.
  if (std::fabs(normal.x) < kRounding && std::fabs(normal.y) < kRounding && normal.z > 0)
    normal = KvGeVector3d::kZAxis();
  // These starting values are the plane's axes for the z normal. For another normal they come from
  // the same conversion PlaneOf uses; the two have to agree, or the rotation found here would not
  // rebuild the transform.
  KvGePoint3d planeX{1, 0, 0}, planeY{0, 1, 0};
  if (!(normal == KvGeVector3d::kZAxis()) &&
      (!kvdbEcs2Wcs({1, 0, 0}, planeX, normal, true) || !kvdbEcs2Wcs({0, 1, 0}, planeY, normal, true)))
    return false;
  const KvGePoint3d position{m.entry[0][3], m.entry[1][3], m.entry[2][3]};
  if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) return false;
  // The placement is written after the last check, so a refused transform leaves the caller's
  // placement as it was.
  placement->position = position;
  placement->normal = normal;
  // The rotation is the angle of the first axis measured in the plane's own axes: its part along
  // plane y against its part along plane x.
  placement->rotation = std::atan2(axis[0].dot(KvGeVector3d{planeY.x, planeY.y, planeY.z}),
                                   axis[0].dot(KvGeVector3d{planeX.x, planeX.y, planeX.z}));
  placement->scale = {length[0], length[1], length[2]};
  return true;
}

}  // namespace

namespace kovex {

// Carries a plane's normal through a transform and tells whether the transform mirrors. The triple
// product of the three moved axes is negative exactly when left and right are exchanged. The
// normal is moved as a plain vector, which suits transforms that keep right angles. If it
// collapses to no length, the old normal stays.
PlaneMove MovePlane(const KvGeMatrix3d& transform, const KvGeVector3d& normal) {
  const KvGeVector3d x = transform.apply(KvGeVector3d::kXAxis()), y = transform.apply(KvGeVector3d::kYAxis()),
                     z = transform.apply(KvGeVector3d::kZAxis());
  PlaneMove move;
  move.mirrored = x.cross(y).dot(z) < 0;
  move.normal = transform.apply(normal.normal()).normal();
  if (!(move.normal.length() > 0)) move.normal = normal;
  return move;
}

// Tells whether an entity in plan is still in plan after the transform, in which case callers
// apply the transform straight to the points they hold. The zeros are compared exactly: a tilt by
// mere rounding counts as leaving the plan and takes the longer path through the world.
bool StaysInPlan(const KvGeMatrix3d& transform, const KvGeVector3d& normal) {
  const KvGeVector3d z = transform.apply(KvGeVector3d::kZAxis());
  return IsPlanNormal(normal) && z.x == 0 && z.y == 0 && z.z > 0;
}

}  // namespace kovex

// ---------------------------------------------------------------------------
// Traits

Kv::ErrorStatus KvDbEntity::setColor(const KvCmColor& color, bool) {
  // Write access is asserted before the field changes. Setters that can refuse their input do so
  // before this call.
  assertWriteEnabled();
  color_ = color;
  return Kv::eOk;
}

Kv::ErrorStatus KvDbEntity::setColorIndex(int16_t index, bool doSubents) {
  // 256 is the by-layer index, also the one fileFields falls back on for an index out of range.
  if (index < 0 || index > 256) return Kv::eInvalidInput;
  return setColor(KvCmColor::fromIndex(index), doSubents);
}

std::u16string KvDbEntity::layer() const {
  // The record is looked up in the database of the layer's id, not in the entity's own, so an
  // entity that is not in a drawing yet can still name its layer. An id that leads to no record
  // gives an empty name.
  const KvDbDatabase* database = layer_.database();
  const auto* record = database ? database->impl()->get<KvDbSymbolTableRecord>(layer_) : nullptr;
  return record ? record->getName() : std::u16string();
}

Kv::ErrorStatus KvDbEntity::setLayer(const KvDbObjectId& layer, bool) {
  assertWriteEnabled();
  layer_ = layer;
  return Kv::eOk;
}

Kv::ErrorStatus KvDbEntity::setLayer(const std::u16string& name, bool doSubents) {
  // An entity not yet in a drawing has its names looked up in the working drawing. The two can
  // differ, so add the entity first when it is meant for another drawing.
  KvDbDatabase* database = this->database() ? this->database() : kvdbWorkingDatabase();
  const KvDbObjectId id = kovex::Symbols::find(database, database ? database->layerTableId() : KvDbObjectId{}, name);
  // An unknown name leaves the layer as it was; no layer is created for it.
  if (id.isNull()) return Kv::eKeyNotFound;
  return setLayer(id, doSubents);
}

std::u16string KvDbEntity::linetype() const {
  const KvDbDatabase* database = linetype_.database();
  const auto* record = database ? database->impl()->get<KvDbSymbolTableRecord>(linetype_) : nullptr;
  // Unlike layer(), a line type that cannot be found reads as "ByLayer", the default that DXF
  // reading also fills in.
  return record ? record->getName() : std::u16string(u"ByLayer");
}

Kv::ErrorStatus KvDbEntity::setLinetype(const KvDbObjectId& linetype, bool) {
  assertWriteEnabled();
  linetype_ = linetype;
  return Kv::eOk;
}

Kv::ErrorStatus KvDbEntity::setLinetype(const std::u16string& name, bool doSubents) {
  KvDbDatabase* database = this->database() ? this->database() : kvdbWorkingDatabase();
  const KvDbObjectId id = kovex::Symbols::find(database, database ? database->linetypeTableId() : KvDbObjectId{}, name);
  if (id.isNull()) return Kv::eKeyNotFound;
  return setLinetype(id, doSubents);
}

Kv::ErrorStatus KvDbEntity::setLinetypeScale(double scale, bool) {
  // The negated test refuses zero, negative numbers and NaN alike.
  if (!(scale > 0)) return Kv::eInvalidInput;
  assertWriteEnabled();
  linetypeScale_ = scale;
  return Kv::eOk;
}

Kv::ErrorStatus KvDbEntity::setLineWeight(int32_t weight, bool) {
  // -1 is the weight by layer, which fileFields leaves out of DXF. The whole range fits the 16-bit
  // number that DXF uses for it.
  if (weight < -3 || weight > 211) return Kv::eInvalidInput;
  assertWriteEnabled();
  lineWeight_ = weight;
  return Kv::eOk;
}

Kv::ErrorStatus KvDbEntity::setVisibility(bool visible, bool) {
  assertWriteEnabled();
  visible_ = visible;
  return Kv::eOk;
}

Kv::ErrorStatus KvDbEntity::setDatabaseDefaults(KvDbDatabase* database) {
  // The drawing is chosen in this order: the one given, the entity's own, the working one. With
  // none of them nothing changes.
  if (!database) database = this->database();
  if (!database) database = kvdbWorkingDatabase();
  if (!database) return Kv::eNotInDatabase;
  assertWriteEnabled();
  // The current layer, line type, colour, weight and scale are copied now, so a later change of
  // the drawing's current settings does not reach this entity. Visibility is left alone.
  layer_ = database->clayer();
  linetype_ = database->celtype();
  color_ = database->cecolor();
  lineWeight_ = database->celweight();
  linetypeScale_ = database->celtscale();
  return Kv::eOk;
}

Kv::ErrorStatus KvDbEntity::highlight() {
  // The flag is set before the overridable part runs, so an override already sees the new state.
  // No write access is asserted, as highlighting is not part of what is filed.
  highlighted_ = true;
  return subHighlight(true);
}
Kv::ErrorStatus KvDbEntity::unhighlight() {
  highlighted_ = false;
  return subHighlight(false);
}
Kv::ErrorStatus KvDbEntity::subHighlight(bool) { return Kv::eOk; }

// The public call goes to the overridable sub-method, and so do the other pairs below: a class
// changes its behaviour by overriding the sub-method, and the checks in the public one stay in
// force.
bool KvDbEntity::worldDraw(KvGiWorldDraw* draw) { return subWorldDraw(draw); }
void KvDbEntity::viewportDraw(KvGiViewportDraw* draw) { subViewportDraw(draw); }
// Without an override, the host's own drawing for the entity's kind is used.
bool KvDbEntity::subWorldDraw(KvGiWorldDraw* draw) { return kovex::DrawHostKind(*this, draw); }
void KvDbEntity::subViewportDraw(KvGiViewportDraw*) {}

Kv::ErrorStatus KvDbEntity::recordGraphicsModified(bool setModified) {
  if (!setModified) return Kv::eOk;
  // An entity outside a drawing has no counter to raise, but its id is queued all the same.
  if (KvDbDatabase* database = this->database()) ++database->impl()->graphicsModified;
  kovex::QueueGraphicsModified(objectId());
  return Kv::eOk;
}

Kv::ErrorStatus KvDbEntity::explode(std::vector<KvDbEntity*>& entitySet) const { return subExplode(entitySet); }
// An entity kind that has no parts to break into answers eNotApplicable and leaves the set as it
// was.
Kv::ErrorStatus KvDbEntity::subExplode(std::vector<KvDbEntity*>&) const { return Kv::eNotApplicable; }

Kv::ErrorStatus KvDbEntity::transformBy(const KvGeMatrix3d& transform) {
  // Asserted here once, so the overrides of subTransformBy change their fields without asserting
  // it again.
  assertWriteEnabled();
  return subTransformBy(transform);
}
Kv::ErrorStatus KvDbEntity::subTransformBy(const KvGeMatrix3d&) { return Kv::eNotApplicable; }

void KvDbEntity::list() const { subList(); }
void KvDbEntity::subList() const {
  // An entity without a class descriptor is listed as "?".
  const KvRxClass* descriptor = isA();
  kvutPrintf((descriptor ? descriptor->name() : std::u16string(u"?")) + u"  Layer: \"" + layer() +
             u"\"  Handle = " + kovex::HexHandle(objectId().handle) + u"\n");
}

Kv::ErrorStatus KvDbEntity::getGripPoints(KvDbGripDataPtrArray& grips, double curViewUnitSize, int32_t gripSize,
                                          const KvGeVector3d& curViewDir, int32_t bitflags) const {
  return subGetGripPoints(grips, curViewUnitSize, gripSize, curViewDir, bitflags);
}
Kv::ErrorStatus KvDbEntity::getGripPoints(std::vector<KvGePoint3d>& points, std::vector<int32_t>& osnapModes,
                                          std::vector<int32_t>& geomIds) const {
  return subGetGripPoints(points, osnapModes, geomIds);
}
Kv::ErrorStatus KvDbEntity::moveGripPointsAt(const std::vector<int32_t>& indices, const KvGeVector3d& offset) {
  assertWriteEnabled();
  return subMoveGripPointsAt(indices, offset);
}
Kv::ErrorStatus KvDbEntity::moveGripPointsAt(const KvDbVoidPtrArray& appData, const KvGeVector3d& offset,
                                             int32_t bitflags) {
  assertWriteEnabled();
  return subMoveGripPointsAt(appData, offset, bitflags);
}
void KvDbEntity::gripStatus(int32_t status) { subGripStatus(status); }
Kv::ErrorStatus KvDbEntity::getOsnapPoints(int32_t osnapMode, int32_t gsSelectionMark, const KvGePoint3d& pickPoint,
                                           const KvGePoint3d& lastPoint, const KvGeMatrix3d& viewXform,
                                           std::vector<KvGePoint3d>& snapPoints,
                                           std::vector<int32_t>& geomIds) const {
  return subGetOsnapPoints(osnapMode, gsSelectionMark, pickPoint, lastPoint, viewXform, snapPoints, geomIds);
}

// The grip-data form falls back on the point form: one grip per point whose
// application data is its index, so that either move form reaches it.
Kv::ErrorStatus KvDbEntity::subGetGripPoints(KvDbGripDataPtrArray& grips, double, int32_t, const KvGeVector3d&,
                                             int32_t) const {
  std::vector<KvGePoint3d> points;
  std::vector<int32_t> modes, ids;
  const Kv::ErrorStatus status = subGetGripPoints(points, modes, ids);
  if (status != Kv::eOk) return status;
  for (size_t i = 0; i < points.size(); ++i) {
    // Each grip is allocated here and handed over as a bare pointer in the array; nothing in this
    // method frees it. Grips already in the array stay in front of the new ones.
    auto* grip = new KvDbGripData();
    grip->setGripPoint(points[i]);
    // The index itself is stored in the pointer, not the address of something: point 2 carries the
    // value 2. The grip-data form of subMoveGripPointsAt reads it back the same way.
    grip->setAppData(reinterpret_cast<void*>(static_cast<intptr_t>(i)));
    grips.push_back(grip);
  }
  return Kv::eOk;
}
// No points with eOk means the entity simply has no grips. An error here would make the grip-data
// form fail as well.
Kv::ErrorStatus KvDbEntity::subGetGripPoints(std::vector<KvGePoint3d>&, std::vector<int32_t>&,
                                             std::vector<int32_t>&) const {
  return Kv::eOk;
}
Kv::ErrorStatus KvDbEntity::subMoveGripPointsAt(const std::vector<int32_t>&, const KvGeVector3d&) {
  return Kv::eNotApplicable;
}
Kv::ErrorStatus KvDbEntity::subMoveGripPointsAt(const KvDbVoidPtrArray& appData, const KvGeVector3d& offset, int32_t) {
  // This undoes the cast made when the grips were built. It holds only while the application data
  // are those indices, so a class that stores real pointers in its grips has to override this form
  // too.
  std::vector<int32_t> indices;
  for (void* data : appData) indices.push_back(static_cast<int32_t>(reinterpret_cast<intptr_t>(data)));
  return subMoveGripPointsAt(indices, offset);
}
void KvDbEntity::subGripStatus(int32_t) {}
Kv::ErrorStatus KvDbEntity::subGetOsnapPoints(int32_t, int32_t, const KvGePoint3d&, const KvGePoint3d&,
                                              const KvGeMatrix3d&, std::vector<KvGePoint3d>&,
                                              std::vector<int32_t>&) const {
  // As with grips, having no snap points is an ordinary answer and not an error.
  return Kv::eOk;
}

// One method reads and writes: each io call takes its field by reference and either files it or
// fills it. Outside DXF the fields carry no group codes of their own (0), so their order is the
// format, and moving one changes how stored data reads.
Kv::ErrorStatus KvDbEntity::fileFields(KvFieldIo& io) {
  io.marker(u"AcDbEntity");
  io.symbol(8, layer_, kovex::SymbolKind::kLayer);
  if (!io.dxf()) {
    io.id(0, linetype_, true);
    io.i16(0, color_.method);
    io.i16(0, color_.index);
    // The filing call works on a signed 32-bit number, so the colour passes through a local and is
    // put back. When writing, this puts back the value it had.
    int32_t rgb = static_cast<int32_t>(color_.rgb);
    io.i32(0, rgb);
    color_.rgb = static_cast<uint32_t>(rgb);
    io.real(0, linetypeScale_);
    io.i32(0, lineWeight_);
    io.flag(0, visible_);
    return Kv::eOk;
  }
  // DXF leaves out what is at its default: line type and colour by layer,
  // scale 1, weight by layer, visible.
  const bool writing = io.writingDxf();
  KvDbDatabase* database = io.database();
  const auto* linetype = database ? database->impl()->get<KvDbSymbolTableRecord>(linetype_) : nullptr;
  // A line type that resolves to no record is left out when writing, just as the by-layer one is.
  if (!writing || (linetype && !IsByLayerName(linetype->getName()))) io.symbol(6, linetype_, kovex::SymbolKind::kLinetype);
  if (!writing && linetype_.isNull() && database) linetype_ = database->byLayerLinetype();
  // A true colour has an index beside it, which readers of versions without
  // true colours show: the one it was given, else the index colour nearest
  // it (which it is not kept as given).
  const bool trueColor = color_.method == KvCmColor::kByColor;
  int16_t index = trueColor && !(color_.index >= 1 && color_.index <= 255) ? kvcmIndexOf(color_) : color_.colorIndex();
  if (!writing || color_.method != KvCmColor::kByLayer) io.i16(62, index);
  // -1 stands for no true colour. Zero could not serve, because it is black. A colour is 24 bits
  // wide and so is not negative.
  int32_t rgb = -1;
  if (writing && trueColor) rgb = static_cast<int32_t>(color_.rgb);
  if (!writing || rgb >= 0) io.i32(420, rgb);
  if (!writing) {
    if (rgb >= 0) {
      color_ = {KvCmColor::kByColor, 0, static_cast<uint32_t>(rgb) & 0xFFFFFF};
      // The index is kept only when it differs from the nearest one worked out from the colour.
      // Otherwise it stays 0 and is worked out again at the next write, so a file's own choice of
      // index survives a round trip.
      if (index >= 1 && index <= 255 && index != kvcmIndexOf(color_)) color_.index = index;
    } else {
      // Without a true colour the index alone decides, and a number outside 0 to 256 reads as by
      // layer.
      color_ = KvCmColor::fromIndex(index < 0 || index > 256 ? int16_t{256} : index);
    }
  }
  if (!writing || linetypeScale_ != 1) io.real(48, linetypeScale_);
  int16_t weight = static_cast<int16_t>(lineWeight_);
  if (!writing || lineWeight_ != -1) io.i16(370, weight);
  lineWeight_ = weight;
  // The file's sense is the reverse of the field's: 1 means hidden. The local starts from the
  // present state, so a read that finds no such group leaves visibility unchanged.
  int16_t invisible = visible_ ? 0 : 1;
  if (!writing || !visible_) io.i16(60, invisible);
  visible_ = invisible == 0;
  // Paper space: the owner tells; the flag is written for other readers.
  int16_t paper = writing && InPaperSpace(*this, database) ? 1 : 0;
  // A value read here is dropped, since the owner decides which space the entity is in.
  if (!writing || paper) io.i16(67, paper);
  io.proxyGraphics();
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbEntity)

// ---------------------------------------------------------------------------
// Curves

bool KvDbCurve::isClosed() const {
  KvGePoint3d start, end;
  // A curve that cannot give one of its end points counts as open.
  return getStartPoint(start) == Kv::eOk && getEndPoint(end) == Kv::eOk && start.distanceTo(end) < 1e-10;
}
bool KvDbCurve::isPeriodic() const { return false; }
bool KvDbCurve::isPlanar() const { return true; }
// The base class supplies a start of 0 and nothing more. A curve class has to give getEndParam and
// getPointAtParam, because the general searches below are built on those two.
Kv::ErrorStatus KvDbCurve::getStartParam(double& param) const {
  param = 0;
  return Kv::eOk;
}
Kv::ErrorStatus KvDbCurve::getEndParam(double&) const { return Kv::eNotApplicable; }
Kv::ErrorStatus KvDbCurve::getPointAtParam(double, KvGePoint3d&) const { return Kv::eNotApplicable; }

Kv::ErrorStatus KvDbCurve::getParamAtPoint(const KvGePoint3d& point, double& param) const {
  // The nearest of 1,024 samples, refined between its neighbours.
  double start = 0, end = 0;
  if (getStartParam(start) != Kv::eOk || getEndParam(end) != Kv::eOk) return Kv::eNotApplicable;
  constexpr int32_t kSamples = 1024;
  // Infinity lets the first point that can be evaluated win. If none can be, it is still infinite
  // at the end and the point is refused.
  double best = start, bestDistance = INFINITY;
  for (int32_t i = 0; i <= kSamples; ++i) {
    const double t = start + (end - start) * i / kSamples;
    KvGePoint3d at;
    if (getPointAtParam(t, at) != Kv::eOk) continue;
    const double d = at.distanceTo(point);
    if (d < bestDistance) {
      bestDistance = d;
      best = t;
    }
  }
  // The search starts one sample apart from the best sample, tries both sides and halves the step
  // each round: over a range of 1,024 the steps are 1, 0.5, 0.25 and so on. A candidate replaces
  // the best only when it is nearer, so a round cannot make the result worse.
  double step = (end - start) / kSamples;
  for (int32_t round = 0; round < 60 && step > 0; ++round, step /= 2) {
    for (double t : {best - step, best + step}) {
      if (t < start || t > end) continue;
      KvGePoint3d at;
      if (getPointAtParam(t, at) == Kv::eOk && at.distanceTo(point) < bestDistance) {
        bestDistance = at.distanceTo(point);
        best = t;
      }
    }
  }
  // The tolerance grows with the coordinates, because rounding does too: at the origin it is
  // 0.000001, at (1000, 0, 0) about 0.001.
  if (bestDistance > 1e-6 * (1 + std::abs(point.x) + std::abs(point.y) + std::abs(point.z))) return Kv::eInvalidInput;
  param = best;
  return Kv::eOk;
}

// Adds up 512 straight chords from the start to the parameter. Chords cut corners, so a curved
// length comes out slightly short, by about 6 parts in a million over a full circle. A class with
// an exact formula overrides this, as the arc does.
Kv::ErrorStatus KvDbCurve::getDistAtParam(double param, double& dist) const {
  double start = 0;
  if (getStartParam(start) != Kv::eOk) return Kv::eNotApplicable;
  constexpr int32_t kSteps = 512;
  KvGePoint3d previous;
  if (getPointAtParam(start, previous) != Kv::eOk) return Kv::eNotApplicable;
  dist = 0;
  for (int32_t i = 1; i <= kSteps; ++i) {
    KvGePoint3d at;
    getPointAtParam(start + (param - start) * i / kSteps, at);
    dist += at.distanceTo(previous);
    previous = at;
  }
  return Kv::eOk;
}

// Finds the parameter by halving the range, relying on the length growing with the parameter. Each
// of the 100 rounds measures the length from the start again with getDistAtParam, so with the
// general version one call evaluates over 51,000 points.
Kv::ErrorStatus KvDbCurve::getParamAtDist(double dist, double& param) const {
  double low = 0, high = 0, total = 0;
  if (getStartParam(low) != Kv::eOk || getEndParam(high) != Kv::eOk) return Kv::eNotApplicable;
  if (getDistAtParam(high, total) != Kv::eOk) return Kv::eNotApplicable;
  // The small slack accepts a total length that the caller worked out with slightly different
  // rounding.
  if (dist < 0 || dist > total * (1 + 1e-12)) return Kv::eInvalidInput;
  for (int32_t i = 0; i < 100; ++i) {
    const double middle = (low + high) / 2;
    double at = 0;
    getDistAtParam(middle, at);
    (at < dist ? low : high) = middle;
  }
  param = (low + high) / 2;
  return Kv::eOk;
}

Kv::ErrorStatus KvDbCurve::getPointAtDist(double dist, KvGePoint3d& point) const {
  double param = 0;
  // A distance that is refused returns before the point is touched.
  if (const Kv::ErrorStatus status = getParamAtDist(dist, param); status != Kv::eOk) return status;
  return getPointAtParam(param, point);
}

Kv::ErrorStatus KvDbCurve::getStartPoint(KvGePoint3d& point) const {
  double param = 0;
  if (const Kv::ErrorStatus status = getStartParam(param); status != Kv::eOk) return status;
  return getPointAtParam(param, point);
}

Kv::ErrorStatus KvDbCurve::getEndPoint(KvGePoint3d& point) const {
  double param = 0;
  if (const Kv::ErrorStatus status = getEndParam(param); status != Kv::eOk) return status;
  return getPointAtParam(param, point);
}

// ---------------------------------------------------------------------------
// Line

Kv::ErrorStatus KvDbLine::setStartPoint(const KvGePoint3d& point) { return setField(start_, point); }
Kv::ErrorStatus KvDbLine::setEndPoint(const KvGePoint3d& point) { return setField(end_, point); }
// A line is measured by distance: its parameter is the length from the start. From (0,0,0) to
// (3,4,0) the end parameter is 5, and parameter 2.5 is the point (1.5, 2, 0).
Kv::ErrorStatus KvDbLine::getEndParam(double& param) const {
  param = start_.distanceTo(end_);
  return Kv::eOk;
}
Kv::ErrorStatus KvDbLine::getPointAtParam(double param, KvGePoint3d& point) const {
  const double length = start_.distanceTo(end_);
  // A line of no length gives its start for every parameter; the division below would otherwise be
  // by zero.
  if (length == 0) {
    point = start_;
    return Kv::eOk;
  }
  point = start_ + (end_ - start_) * (param / length);
  return Kv::eOk;
}
Kv::ErrorStatus KvDbLine::getParamAtPoint(const KvGePoint3d& point, double& param) const {
  const KvGeVector3d along = end_ - start_;
  const double length = along.length();
  if (length == 0) return point == start_ ? (param = 0, Kv::eOk) : Kv::eInvalidInput;
  // The dot product divided by the length is the distance along the line of the foot of the
  // perpendicular, which is this curve's parameter.
  const double t = (point - start_).dot(along) / length;
  KvGePoint3d foot;
  getPointAtParam(t, foot);
  // The foot is compared with the point itself: a point beside the line has a foot too, but at a
  // distance. The tolerance grows with the line's length.
  if (foot.distanceTo(point) > 1e-9 * (1 + length)) return Kv::eInvalidInput;
  param = t;
  return Kv::eOk;
}
Kv::ErrorStatus KvDbLine::subTransformBy(const KvGeMatrix3d& transform) {
  start_ = transform.apply(start_);
  end_ = transform.apply(end_);
  return Kv::eOk;
}
Kv::ErrorStatus KvDbLine::subGetGripPoints(std::vector<KvGePoint3d>& points, std::vector<int32_t>&,
                                           std::vector<int32_t>&) const {
  // The order start, middle, end gives the grips the indices 0, 1 and 2, which subMoveGripPointsAt
  // relies on.
  points.push_back(start_);
  points.push_back(start_ + (end_ - start_) * 0.5);
  points.push_back(end_);
  return Kv::eOk;
}
Kv::ErrorStatus KvDbLine::subMoveGripPointsAt(const std::vector<int32_t>& indices, const KvGeVector3d& offset) {
  std::vector<int32_t> seen;
  for (int32_t index : indices) {
    // An index given twice moves its grip once, not by twice the offset.
    if (std::find(seen.begin(), seen.end(), index) != seen.end()) continue;
    seen.push_back(index);
    if (index == 0) start_ = start_ + offset;
    if (index == 2) end_ = end_ + offset;
    // The middle grip moves the whole line; an end grip alone stretches it.
    if (index == 1) {
      start_ = start_ + offset;
      end_ = end_ + offset;
    }
  }
  return Kv::eOk;
}
Kv::ErrorStatus KvDbLine::subGetOsnapPoints(int32_t mode, int32_t, const KvGePoint3d& pick, const KvGePoint3d& last,
                                            const KvGeMatrix3d&, std::vector<KvGePoint3d>& points,
                                            std::vector<int32_t>&) const {
  const KvGeVector3d along = end_ - start_;
  const double squared = along.dot(along);
  auto foot = [&](const KvGePoint3d& from) {
    if (squared == 0) return start_;
    // Dividing by the squared length gives a fraction from 0 at the start to 1 at the end. The
    // clamp keeps the foot on the line: for a line from x = 0 to x = 10, a pick at x = 14 gives
    // 1.4, is held to 1 and yields the end.
    double t = (from - start_).dot(along) / squared;
    t = std::clamp(t, 0.0, 1.0);
    return start_ + along * t;
  };
  switch (mode) {
    case kOsModeEnd: points.push_back(start_), points.push_back(end_); break;
    case kOsModeMid: points.push_back(start_ + along * 0.5); break;
    // The nearest snap drops its foot from the pick, the perpendicular one from the last point
    // given before it.
    case kOsModeNear: points.push_back(foot(pick)); break;
    case kOsModePerp: points.push_back(foot(last)); break;
    default: break;
  }
  return Kv::eOk;
}
Kv::ErrorStatus KvDbLine::fileFields(KvFieldIo& io) {
  KvDbEntity::fileFields(io);
  io.marker(u"AcDbLine");
  // This form recurs through the entities: a DXF write leaves out a value at its default, as its
  // groups are found by code. Other filing has no codes, so the field must be filed whatever its
  // value, or the reader would take the next one in its place.
  if (!io.writingDxf() || thickness_ != 0) io.real(39, thickness_);
  io.point(10, start_);
  io.point(11, end_);
  if (!io.writingDxf() || !(normal_ == KvGeVector3d{0, 0, 1})) io.vector(210, normal_);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbLine)

// ---------------------------------------------------------------------------
// Circle and arc

KvDbCircle::KvDbCircle(const KvGePoint3d& center, const KvGeVector3d& normal, double radius)
    : center_(kovex::WorldToOcs(normal, center)), normal_(normal), radius_(radius) {}
// center_ is held in the system of the normal, while this method and setCenter speak world
// coordinates. Code that uses center_ directly has to stay in that system.
KvGePoint3d KvDbCircle::center() const { return kovex::OcsToWorld(normal_, center_); }
Kv::ErrorStatus KvDbCircle::setCenter(const KvGePoint3d& center) {
  return setField(center_, kovex::WorldToOcs(normal_, center));
}
Kv::ErrorStatus KvDbCircle::setRadius(double radius) {
  if (!(radius > 0)) return Kv::eInvalidInput;
  assertWriteEnabled();
  radius_ = radius;
  return Kv::eOk;
}
// The parameter is the angle in radians from the plane's own x axis, and a circle runs through one
// whole turn.
Kv::ErrorStatus KvDbCircle::getEndParam(double& param) const {
  param = kTwoPi;
  return Kv::eOk;
}
Kv::ErrorStatus KvDbCircle::getPointAtParam(double param, KvGePoint3d& point) const {
  point = kovex::OcsToWorld(
      normal_, KvGePoint3d{center_.x + radius_ * std::cos(param), center_.y + radius_ * std::sin(param), center_.z});
  return Kv::eOk;
}
Kv::ErrorStatus KvDbCircle::getParamAtPoint(const KvGePoint3d& point, double& param) const {
  const KvGePoint3d inPlane = kovex::WorldToOcs(normal_, point);
  // The distance is taken in space, so a point above or below the circle's plane is refused as
  // well as one off its rim. For radius 100 the allowance is about 0.0000001.
  if (std::abs(inPlane.distanceTo(center_) - radius_) > 1e-9 * (1 + radius_)) return Kv::eInvalidInput;
  param = NormalAngle(std::atan2(inPlane.y - center_.y, inPlane.x - center_.x));
  return Kv::eOk;
}
Kv::ErrorStatus KvDbCircle::subTransformBy(const KvGeMatrix3d& transform) {
  radius_ *= transform.scale();
  if (kovex::StaysInPlan(transform, normal_)) {
    center_ = transform.apply(center_);
    return Kv::eOk;
  }
  // The world centre is taken before normal_ changes, because center() converts with the present
  // normal. Swapping these lines would read the old numbers in the new plane.
  const KvGePoint3d moved = transform.apply(center());
  normal_ = kovex::MovePlane(transform, normal_).normal;
  center_ = kovex::WorldToOcs(normal_, moved);
  return Kv::eOk;
}
Kv::ErrorStatus KvDbCircle::subGetOsnapPoints(int32_t mode, int32_t, const KvGePoint3d& pick, const KvGePoint3d&,
                                              const KvGeMatrix3d&, std::vector<KvGePoint3d>& points,
                                              std::vector<int32_t>&) const {
  // In the plane of the circle; the points given in the world.
  const KvGePoint3d inPlane = kovex::WorldToOcs(normal_, pick);
  if (mode == kOsModeCen) {
    points.push_back(center());
  } else if (mode == kOsModeQuad) {
    // The quarter points lie on the plane's own axes, so on a tilted circle they need not be the
    // extremes along the world axes.
    for (double angle : {0.0, std::numbers::pi / 2, std::numbers::pi, 3 * std::numbers::pi / 2}) {
      KvGePoint3d at;
      getPointAtParam(angle, at);
      points.push_back(at);
    }
  } else if (mode == kOsModeNear && !(inPlane.x == center_.x && inPlane.y == center_.y)) {
    KvGePoint3d at;
    getPointAtParam(std::atan2(inPlane.y - center_.y, inPlane.x - center_.x), at);
    points.push_back(at);
  }
  return Kv::eOk;
}
Kv::ErrorStatus KvDbCircle::fileFields(KvFieldIo& io) {
  KvDbEntity::fileFields(io);
  io.marker(u"AcDbCircle");
  if (!io.writingDxf() || thickness_ != 0) io.real(39, thickness_);
  // The centre is filed in the system of the normal, as it is held, so it has to be read together
  // with the normal that follows.
  io.point(10, center_);
  io.real(40, radius_);
  if (!io.writingDxf() || !(normal_ == KvGeVector3d{0, 0, 1})) io.vector(210, normal_);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbCircle)

KvGePoint3d KvDbArc::center() const { return kovex::OcsToWorld(normal_, center_); }
Kv::ErrorStatus KvDbArc::setCenter(const KvGePoint3d& center) {
  return setField(center_, kovex::WorldToOcs(normal_, center));
}
Kv::ErrorStatus KvDbArc::setRadius(double radius) {
  if (!(radius > 0)) return Kv::eInvalidInput;
  assertWriteEnabled();
  radius_ = radius;
  return Kv::eOk;
}
// Angles are held as they are given. They are brought into one turn when they are read as
// parameters.
Kv::ErrorStatus KvDbArc::setStartAngle(double angle) { return setField(start_, angle); }
Kv::ErrorStatus KvDbArc::setEndAngle(double angle) { return setField(end_, angle); }
Kv::ErrorStatus KvDbArc::getStartParam(double& param) const {
  param = NormalAngle(start_);
  return Kv::eOk;
}
Kv::ErrorStatus KvDbArc::getEndParam(double& param) const {
  const double start = NormalAngle(start_);
  double end = NormalAngle(end_);
  // The end is put after the start, so that parameters rise along the arc. From 270 to 90 degrees
  // the parameters run from 270 to 450; equal angles give a whole turn.
  if (end <= start) end += kTwoPi;
  param = end;
  return Kv::eOk;
}
Kv::ErrorStatus KvDbArc::getPointAtParam(double param, KvGePoint3d& point) const {
  point = kovex::OcsToWorld(
      normal_, KvGePoint3d{center_.x + radius_ * std::cos(param), center_.y + radius_ * std::sin(param), center_.z});
  return Kv::eOk;
}
Kv::ErrorStatus KvDbArc::getParamAtPoint(const KvGePoint3d& point, double& param) const {
  const KvGePoint3d inPlane = kovex::WorldToOcs(normal_, point);
  if (std::abs(inPlane.distanceTo(center_) - radius_) > 1e-9 * (1 + radius_)) return Kv::eInvalidInput;
  double start = 0, end = 0;
  getStartParam(start);
  getEndParam(end);
  // The angle is moved into the arc's own range before the comparison with its end. On an arc from
  // 270 to 90 degrees, a point at 45 becomes 405 and lies within 450, while one at 180 becomes 540
  // and is refused.
  double angle = NormalAngle(std::atan2(inPlane.y - center_.y, inPlane.x - center_.x));
  // An end's angle a rounding below the start is the start.
  if (angle < start) angle = angle > start - 1e-12 ? start : angle + kTwoPi;
  if (angle > end + 1e-12) return Kv::eInvalidInput;
  param = angle;
  return Kv::eOk;
}
Kv::ErrorStatus KvDbArc::getDistAtParam(double param, double& dist) const {
  double start = 0;
  getStartParam(start);
  // Angle times radius is the exact length, which replaces the sum of chords in KvDbCurve.
  dist = (param - start) * radius_;
  return Kv::eOk;
}
Kv::ErrorStatus KvDbArc::subTransformBy(const KvGeMatrix3d& transform) {
  radius_ *= transform.scale();
  if (kovex::StaysInPlan(transform, normal_)) {
    center_ = transform.apply(center_);
    const double turn = TurnOf(transform);
    start_ += turn;
    end_ += turn;
    return Kv::eOk;
  }
  // Out of the plan: the ends' directions carried into the moved plane; a
  // mirror turns the arc the other way, so its ends change places.
  const KvGePoint3d moved = transform.apply(center());
  const kovex::PlaneMove plane = kovex::MovePlane(transform, normal_);
  // Takes an end's direction to the world with the old normal, moves it and reads its angle in the
  // new plane. normal_ must therefore keep its old value until both ends are done. Mirroring z on
  // an arc from 0 to 90 degrees gives 180 and 90 in the plane of -z; exchanged, the arc runs from
  // 90 to 180 and covers the same points.
  auto angleOf = [&](double angle) {
    const KvGeVector3d world = transform.apply(kovex::OcsToWorld(normal_, KvGeVector3d{std::cos(angle), std::sin(angle), 0}));
    const KvGeVector3d inPlane = kovex::WorldToOcs(plane.normal, world);
    return std::atan2(inPlane.y, inPlane.x);
  };
  const double start = angleOf(start_), end = angleOf(end_);
  start_ = plane.mirrored ? end : start;
  end_ = plane.mirrored ? start : end;
  normal_ = plane.normal;
  center_ = kovex::WorldToOcs(normal_, moved);
  return Kv::eOk;
}
Kv::ErrorStatus KvDbArc::fileFields(KvFieldIo& io) {
  KvDbEntity::fileFields(io);
  io.marker(u"AcDbCircle");
  if (!io.writingDxf() || thickness_ != 0) io.real(39, thickness_);
  io.point(10, center_);
  io.real(40, radius_);
  if (!io.writingDxf() || !(normal_ == KvGeVector3d{0, 0, 1})) io.vector(210, normal_);
  // An arc is filed as a circle followed by a part of its own with the two angles, so the circle's
  // fields must come before this marker.
  io.marker(u"AcDbArc");
  io.angle(50, start_);
  io.angle(51, end_);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbArc)

// ---------------------------------------------------------------------------
// Point, texts, face

Kv::ErrorStatus KvDbPoint::setPosition(const KvGePoint3d& position) { return setField(position_, position); }
Kv::ErrorStatus KvDbPoint::subTransformBy(const KvGeMatrix3d& transform) {
  position_ = transform.apply(position_);
  return Kv::eOk;
}
Kv::ErrorStatus KvDbPoint::fileFields(KvFieldIo& io) {
  KvDbEntity::fileFields(io);
  io.marker(u"AcDbPoint");
  io.point(10, position_);
  if (!io.writingDxf() || thickness_ != 0) io.real(39, thickness_);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbPoint)

KvGePoint3d KvDbText::position() const { return kovex::OcsToWorld(normal_, position_); }
KvGePoint3d KvDbText::alignmentPoint() const { return kovex::OcsToWorld(normal_, alignment_); }
Kv::ErrorStatus KvDbText::setPosition(const KvGePoint3d& position) {
  return setField(position_, kovex::WorldToOcs(normal_, position));
}
Kv::ErrorStatus KvDbText::setTextString(const std::u16string& text) { return setField(text_, text); }
Kv::ErrorStatus KvDbText::setHeight(double height) { return setField(height_, height); }
Kv::ErrorStatus KvDbText::setRotation(double angle) { return setField(rotation_, angle); }
Kv::ErrorStatus KvDbText::setWidthFactor(double factor) { return setField(widthFactor_, factor); }
Kv::ErrorStatus KvDbText::setOblique(double angle) { return setField(oblique_, angle); }
Kv::ErrorStatus KvDbText::setTextStyle(const KvDbObjectId& style) { return setField(style_, style); }
Kv::ErrorStatus KvDbText::setNormal(const KvGeVector3d& normal) {
  const double length = normal.length();
  if (!(length > 0) || !std::isfinite(length)) return Kv::eInvalidInput;
  // The points stay where they stand in the world.
  const KvGePoint3d position = this->position(), alignment = alignmentPoint();
  // The normal is stored at length 1. When it cannot be stored, the return comes before the points
  // are converted, so they still match the normal in force.
  if (const Kv::ErrorStatus status = setField(normal_, normal * (1 / length)); status != Kv::eOk) return status;
  position_ = kovex::WorldToOcs(normal_, position);
  alignment_ = kovex::WorldToOcs(normal_, alignment);
  return Kv::eOk;
}
Kv::ErrorStatus KvDbText::subTransformBy(const KvGeMatrix3d& transform) {
  position_ = kovex::WorldToOcs(normal_, transform.apply(position()));
  alignment_ = kovex::WorldToOcs(normal_, transform.apply(alignmentPoint()));
  height_ *= transform.scale();
  rotation_ += TurnOf(transform);
  return Kv::eOk;
}
Kv::ErrorStatus KvDbText::setJustification(int16_t horizontal, int16_t vertical, const KvGePoint3d& alignment) {
  // Both codes are checked before write access is asserted, so a refused call changes nothing.
  if (horizontal < 0 || horizontal > 5 || vertical < 0 || vertical > 3) return Kv::eInvalidInput;
  assertWriteEnabled();
  horizontal_ = horizontal;
  vertical_ = vertical;
  alignment_ = kovex::WorldToOcs(normal_, alignment);
  return Kv::eOk;
}

// The part that texts, attributes and attribute definitions have in common. The vertical
// justification is left to the callers because its group differs: 73 for a text, 74 for the other
// two, where 73 is the field length.
Kv::ErrorStatus KvDbText::textFields(KvFieldIo& io) {
  KvDbEntity::fileFields(io);
  io.marker(u"AcDbText");
  if (!io.writingDxf() || thickness_ != 0) io.real(39, thickness_);
  // The points are filed in the system of the normal, as they are held.
  io.point(10, position_);
  io.real(40, height_);
  io.text(1, text_);
  if (!io.writingDxf() || rotation_ != 0) io.angle(50, rotation_);
  if (!io.writingDxf() || widthFactor_ != 1) io.real(41, widthFactor_);
  if (!io.writingDxf() || oblique_ != 0) io.angle(51, oblique_);
  KvDbDatabase* database = io.database();
  // This fills in the entity's own field and not just what is written, so a text without a style
  // refers to "Standard" after a DXF write, if the drawing has that style.
  if (io.writingDxf() && style_.isNull() && database)
    style_ = kovex::Symbols::find(database, database->textStyleTableId(), u"Standard");
  io.symbol(7, style_, kovex::SymbolKind::kTextStyle);
  if (!io.writingDxf() || generation_ != 0) io.i16(71, generation_);
  if (!io.writingDxf() || horizontal_ != 0) io.i16(72, horizontal_);
  // The alignment point is written when either justification differs from its default. With both
  // at 0 it is left out.
  if (!io.writingDxf() || horizontal_ != 0 || vertical_ != 0) io.point(11, alignment_);
  if (!io.writingDxf() || !(normal_ == KvGeVector3d{0, 0, 1})) io.vector(210, normal_);
  if (io.reading()) {
    // The normal is checked before it is used to convert points. The fault is reported through io
    // while the return value stays eOk, so callers must look at io to learn of it.
    const double length = normal_.length();
    if (!(length > 0) || !std::isfinite(length)) {
      io.fail(Kv::eUnreadableData);
      return Kv::eOk;
    }
    // KVXD drawings of formats 1 and 2 filed the points in the world.
    if (!io.dxf() && io.database() && io.database()->impl()->readingKvxdFormat != 0 &&
        io.database()->impl()->readingKvxdFormat < 3) {
      // This has to wait until the normal is read, as the conversion needs it.
      position_ = kovex::WorldToOcs(normal_, position_);
      alignment_ = kovex::WorldToOcs(normal_, alignment_);
    }
  }
  return Kv::eOk;
}

Kv::ErrorStatus KvDbText::fileFields(KvFieldIo& io) {
  textFields(io);
  // The marker comes a second time: the vertical justification belongs to a second part of the
  // same name, after the common fields.
  io.marker(u"AcDbText");
  if (!io.writingDxf() || vertical_ != 0) io.i16(73, vertical_);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbText)

Kv::ErrorStatus KvDbAttribute::setTag(const std::u16string& tag) { return setField(tag_, tag); }

Kv::ErrorStatus KvDbAttribute::fileFields(KvFieldIo& io) {
  textFields(io);
  io.marker(u"AcDbAttribute");
  // The tag is filed under 2, since group 1 already holds the text itself.
  io.text(2, tag_);
  io.i16(70, flags_);
  if (!io.writingDxf() || fieldLength_ != 0) io.i16(73, fieldLength_);
  if (!io.writingDxf() || vertical_ != 0) io.i16(74, vertical_);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbAttribute)

Kv::ErrorStatus KvDbAttributeDefinition::fileFields(KvFieldIo& io) {
  textFields(io);
  io.marker(u"AcDbAttributeDefinition");
  // A definition files the same fields as an attribute and adds the prompt in front of them.
  io.text(3, prompt_);
  io.text(2, tag_);
  io.i16(70, flags_);
  if (!io.writingDxf() || fieldLength_ != 0) io.i16(73, fieldLength_);
  if (!io.writingDxf() || vertical_ != 0) io.i16(74, vertical_);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbAttributeDefinition)

Kv::ErrorStatus KvDbMText::setLocation(const KvGePoint3d& location) { return setField(location_, location); }
Kv::ErrorStatus KvDbMText::setContents(const std::u16string& text) { return setField(contents_, text); }
Kv::ErrorStatus KvDbMText::setTextHeight(double height) { return setField(height_, height); }
Kv::ErrorStatus KvDbMText::setWidth(double width) { return setField(width_, width); }
Kv::ErrorStatus KvDbMText::setRotation(double angle) {
  assertWriteEnabled();
  rotation_ = angle;
  // Rotation and direction say the same thing twice, and fileFields writes the direction, not the
  // rotation. Setting rotation_ alone would be lost on saving.
  direction_ = {std::cos(angle), std::sin(angle), 0};
  return Kv::eOk;
}
Kv::ErrorStatus KvDbMText::setAttachment(int16_t attachment) {
  if (attachment < 1 || attachment > 9) return Kv::eInvalidInput;
  assertWriteEnabled();
  attachment_ = attachment;
  return Kv::eOk;
}
Kv::ErrorStatus KvDbMText::setTextStyle(const KvDbObjectId& style) { return setField(style_, style); }
// Counts the lines from the paragraph breaks in the text and does not wrap at the width. "A\PB"
// has two lines, so at height 2.5 and spacing factor 1 it is 2 x 2.5 x 1.4 = 7 high. An empty text
// counts as one line.
double KvDbMText::actualHeight() const {
  // The host's line pitch is 1.4 text heights (times the spacing factor).
  int32_t lines = 1;
  for (size_t at = contents_.find(u"\\P"); at != std::u16string::npos; at = contents_.find(u"\\P", at + 2)) ++lines;
  return lines * height_ * 1.4 * lineSpacing_;
}
Kv::ErrorStatus KvDbMText::subTransformBy(const KvGeMatrix3d& transform) {
  location_ = transform.apply(location_);
  height_ *= transform.scale();
  width_ *= transform.scale();
  // Goes through setRotation so that the direction turns along with the angle.
  setRotation(rotation_ + TurnOf(transform));
  return Kv::eOk;
}
Kv::ErrorStatus KvDbMText::fileFields(KvFieldIo& io) {
  KvDbEntity::fileFields(io);
  bool rotated = false;
  io.marker(u"AcDbMText");
  io.point(10, location_);
  io.real(40, height_);
  io.real(41, width_);
  io.i16(71, attachment_);
  io.i16(72, drawingDirection_);
  if (!io.dxf()) {
    io.text(0, contents_);
  } else if (io.writingDxf()) {
    // Pieces of 250 characters in group 3, the rest in group 1.
    size_t at = 0;
    // Strictly more than 250, so the last piece stays for group 1 and may itself be full: 600
    // characters give 250, 250 and 100, and exactly 250 give no group 3 at all.
    while (contents_.size() - at > 250) {
      std::u16string piece = contents_.substr(at, 250);
      io.text(3, piece);
      at += 250;
    }
    std::u16string rest = contents_.substr(at);
    io.text(1, rest);
  } else if (std::vector<KvFieldIo::Item>* items = io.sectionItems()) {
    // The items are walked by hand because group 3 can occur many times: its pieces are joined in
    // file order, and the text of group 1 goes after them.
    std::u16string pieces, last;
    bool direction = false, columns = false;
    double degrees = 0;
    for (size_t i = 0; i < items->size(); ++i) {
      const KvFieldIo::Item& item = (*items)[i];
      direction = direction || item.code == 11;
      // Column data (75 onwards) has its own 50s: the rotation comes first.
      columns = columns || item.code == 75;
      if (item.code == 50 && !columns && !rotated) {
        if (const auto* value = std::get_if<double>(&item.value)) degrees = *value;
        rotated = true;
        // Marks this one 50 and not the code as a whole, since later 50s belong to the columns.
        io.takenAt(i);
      }
      const auto* text = std::get_if<std::u16string>(&item.value);
      if (!text) continue;
      if (item.code == 3) pieces += *text;
      if (item.code == 1) last = *text;
    }
    io.taken({1, 3});
    contents_ = pieces + last;
    // The direction (11) holds over the rotation when both are given.
    if (direction) rotated = false;
    // The file gives the rotation in degrees; the field holds radians.
    if (rotated) rotation_ = degrees * std::numbers::pi / 180;
  }
  KvDbDatabase* database = io.database();
  if (io.writingDxf() && style_.isNull() && database)
    style_ = kovex::Symbols::find(database, database->textStyleTableId(), u"Standard");
  io.symbol(7, style_, kovex::SymbolKind::kTextStyle);
  io.vector(11, direction_);
  io.real(44, lineSpacing_);
  if (io.reading()) {
    // Brings the two forms into step after a read. If a rotation was read and no direction, the
    // direction is made from it; in the other cases, outside DXF too, the direction leads.
    if (rotated && io.dxf())
      direction_ = {std::cos(rotation_), std::sin(rotation_), 0};
    else
      rotation_ = std::atan2(direction_.y, direction_.x);
  }
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbMText)

Kv::ErrorStatus KvDbFace::getVertexAt(uint16_t index, KvGePoint3d& point) const {
  if (index > 3) return Kv::eInvalidInput;
  point = corners_[index];
  return Kv::eOk;
}
Kv::ErrorStatus KvDbFace::setVertexAt(uint16_t index, const KvGePoint3d& point) {
  if (index > 3) return Kv::eInvalidInput;
  assertWriteEnabled();
  corners_[index] = point;
  return Kv::eOk;
}
Kv::ErrorStatus KvDbFace::makeEdgeInvisibleAt(uint16_t index) {
  if (index > 3) return Kv::eInvalidInput;
  assertWriteEnabled();
  // One bit per edge, from edge 0 in the lowest: hiding edges 0 and 2 gives 1 + 4 = 5. Bits
  // already set stay, so calls add up.
  invisible_ = static_cast<int16_t>(invisible_ | (1 << index));
  return Kv::eOk;
}
Kv::ErrorStatus KvDbFace::subTransformBy(const KvGeMatrix3d& transform) {
  // The corners are held in world coordinates, unlike those of KvDbSolid, so they need no change
  // of system.
  for (KvGePoint3d& corner : corners_) corner = transform.apply(corner);
  return Kv::eOk;
}
Kv::ErrorStatus KvDbFace::fileFields(KvFieldIo& io) {
  KvDbEntity::fileFields(io);
  io.marker(u"AcDbFace");
  // The four corners go to groups 10, 11, 12 and 13.
  for (int16_t i = 0; i < 4; ++i) io.point(static_cast<int16_t>(10 + i), corners_[i]);
  io.i16(70, invisible_);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbFace)

Kv::ErrorStatus KvDbSolid::getPointAt(uint16_t index, KvGePoint3d& point) const {
  if (index > 3) return Kv::eInvalidInput;
  // The corners are held in the system of the normal, so a caller gets them converted.
  point = kovex::OcsToWorld(normal_, corners_[index]);
  return Kv::eOk;
}
Kv::ErrorStatus KvDbSolid::subTransformBy(const KvGeMatrix3d& transform) {
  if (kovex::StaysInPlan(transform, normal_)) {
    for (KvGePoint3d& corner : corners_) corner = transform.apply(corner);
    return Kv::eOk;
  }
  // Kept in a local until the loop ends, because every corner is still converted out of the old
  // normal's system.
  const KvGeVector3d normal = kovex::MovePlane(transform, normal_).normal;
  for (KvGePoint3d& corner : corners_)
    corner = kovex::WorldToOcs(normal, transform.apply(kovex::OcsToWorld(normal_, corner)));
  normal_ = normal;
  return Kv::eOk;
}
Kv::ErrorStatus KvDbSolid::fileFields(KvFieldIo& io) {
  KvDbEntity::fileFields(io);
  // DXF files this kind under the subclass name of a trace.
  io.marker(u"AcDbTrace");
  if (!io.writingDxf() || thickness_ != 0) io.real(39, thickness_);
  for (int16_t i = 0; i < 4; ++i) io.point(static_cast<int16_t>(10 + i), corners_[i]);
  if (!io.writingDxf() || !(normal_ == KvGeVector3d{0, 0, 1})) io.vector(210, normal_);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbSolid)

// ---------------------------------------------------------------------------
// Ellipse

KvGeVector3d KvDbEllipse::minorAxis() const { return normal_.normal().cross(major_) * ratio_; }
Kv::ErrorStatus KvDbEllipse::getStartParam(double& param) const {
  param = start_;
  return Kv::eOk;
}
Kv::ErrorStatus KvDbEllipse::getEndParam(double& param) const {
  // The arc runs counter-clockwise from its start to its end.
  double end = end_;
  while (end <= start_ && std::isfinite(end) && std::isfinite(start_)) end += kTwoPi;
  param = end;
  return Kv::eOk;
}
Kv::ErrorStatus KvDbEllipse::getPointAtParam(double param, KvGePoint3d& point) const {
  // The parameter is not the angle seen from the centre. With a major axis of 4 and ratio 0.5, pi
  // / 4 gives about (2.83, 1.41), which is seen at about 26.6 degrees.
  point = center_ + major_ * std::cos(param) + minorAxis() * std::sin(param);
  return Kv::eOk;
}
Kv::ErrorStatus KvDbEllipse::subTransformBy(const KvGeMatrix3d& transform) {
  center_ = transform.apply(center_);
  major_ = transform.apply(major_);
  // The minor axis (the normal across the major one) goes where the
  // transform puts it: a mirror turns the normal's sense.
  const kovex::PlaneMove plane = kovex::MovePlane(transform, normal_);
  // For a mirror of x with normal z, the major axis (1,0,0) becomes (-1,0,0). With the normal
  // turned to -z the minor axis is still (0,1,0), where the mirror leaves it; with the normal kept
  // it would point to (0,-1,0) and the arc would run the wrong way.
  if (plane.mirrored || !kovex::StaysInPlan(transform, normal_))
    normal_ = plane.mirrored ? plane.normal * -1 : plane.normal;
  return Kv::eOk;
}
Kv::ErrorStatus KvDbEllipse::fileFields(KvFieldIo& io) {
  KvDbEntity::fileFields(io);
  io.marker(u"AcDbEllipse");
  io.point(10, center_);
  io.vector(11, major_);
  if (!io.writingDxf() || !(normal_ == KvGeVector3d{0, 0, 1})) io.vector(210, normal_);
  io.real(40, ratio_);
  io.real(41, start_);
  io.real(42, end_);
  // The numbers are checked when they are read, not when they are written. A ratio above 1 is
  // refused, as the major axis would then be the shorter one.
  if (io.reading() && !(ratio_ > 0 && ratio_ <= 1 && major_.length() > 0 && std::isfinite(start_) &&
                        std::isfinite(end_) && std::abs(end_ - start_) < 1e6))
    io.fail(Kv::eUnreadableData);
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbEllipse)

// ---------------------------------------------------------------------------
// Block reference

Kv::ErrorStatus KvDbBlockReference::setBlockTableRecord(const KvDbObjectId& block) { return setField(block_, block); }
KvGePoint3d KvDbBlockReference::position() const { return kovex::OcsToWorld(normal_, position_); }
Kv::ErrorStatus KvDbBlockReference::setPosition(const KvGePoint3d& position) {
  return setField(position_, kovex::WorldToOcs(normal_, position));
}
Kv::ErrorStatus KvDbBlockReference::setScaleFactors(const KvGeVector3d& scale) {
  // A zero factor would flatten the block, and TakeApart could not split the resulting transform
  // again.
  if (scale.x == 0 || scale.y == 0 || scale.z == 0) return Kv::eInvalidInput;
  assertWriteEnabled();
  scale_ = scale;
  return Kv::eOk;
}
Kv::ErrorStatus KvDbBlockReference::setRotation(double angle) { return setField(rotation_, angle); }

// Gives the transform from the block's own coordinates to the world. It works from right to left:
// base point to zero, scale, turn, tilt into the plane, move into place. With base point (1,0,0),
// scale 2, rotation 90 degrees and position (10,10,0), the block's point (2,0,0) becomes (1,0,0),
// (2,0,0), (0,2,0) and lastly (10,12,0).
KvGeMatrix3d KvDbBlockReference::blockTransform() const {
  KvGePoint3d origin;
  const KvDbDatabase* database = block_.database();
  if (const auto* block = database ? database->impl()->get<KvDbBlockTableRecord>(block_) : nullptr)
    origin = block->origin();
  KvGeMatrix3d scale;
  scale.entry[0][0] = scale_.x;
  scale.entry[1][1] = scale_.y;
  scale.entry[2][2] = scale_.z;
  return KvGeMatrix3d::translation(position() - KvGePoint3d{}) * PlaneOf(normal_) *
         KvGeMatrix3d::rotation(rotation_, {0, 0, 1}) * scale * KvGeMatrix3d::translation(KvGePoint3d{} - origin);
}

Kv::ErrorStatus KvDbBlockReference::setBlockTransform(const KvGeMatrix3d& transform) {
  Placement placement;
  if (!TakeApart(transform, &placement)) return Kv::eInvalidInput;
  assertWriteEnabled();
  // The normal is set first, because the position is then converted into its system.
  normal_ = placement.normal;
  position_ = kovex::WorldToOcs(normal_, placement.position);
  rotation_ = placement.rotation;
  scale_ = placement.scale;
  return Kv::eOk;
}

Kv::ErrorStatus KvDbBlockReference::subTransformBy(const KvGeMatrix3d& transform) {
  const KvGeVector3d z = transform.apply(KvGeVector3d::kZAxis());
  if (!(normal_ == KvGeVector3d::kZAxis()) || z.x != 0 || z.y != 0) {
    // Out of the plane: the whole transform, taken apart again.
    KvGeMatrix3d scale;
    scale.entry[0][0] = scale_.x;
    scale.entry[1][1] = scale_.y;
    scale.entry[2][2] = scale_.z;
    Placement placement;
    // The shift by the block's base point is left out here, because blockTransform adds it afresh
    // each time. A transform that leaves the axes off right angles is refused before the reference
    // or its attributes have changed.
    if (!TakeApart(transform * KvGeMatrix3d::translation(position() - KvGePoint3d{}) * PlaneOf(normal_) *
                       KvGeMatrix3d::rotation(rotation_, {0, 0, 1}) * scale,
                   &placement))
      return Kv::eTransformRefused;
    normal_ = placement.normal;
    position_ = kovex::WorldToOcs(normal_, placement.position);
    rotation_ = placement.rotation;
    scale_ = placement.scale;
  } else {
    position_ = transform.apply(position_);
    const double factor = transform.scale();
    scale_ = scale_ * factor;
    rotation_ += TurnOf(transform);
  }
  // Its attributes move with it.
  if (KvDbDatabase* database = this->database()) {
    for (const KvDbObjectId& id : attributes_) {
      KvDbObject* object = database->impl()->find(id);
      auto* attribute = KvDbAttribute::cast(object);
      if (!attribute) continue;
      // Called while the attribute still holds its old place.
      kovex::RecordChange(attribute, false);
      // The attributes were not opened by the caller, so write access is granted just for the
      // move; without it, the assertion in transformBy would not hold.
      kovex::ObjectState::forceWrite(attribute, true);
      attribute->transformBy(transform);
      kovex::ObjectState::forceWrite(attribute, false);
    }
  }
  return Kv::eOk;
}

std::vector<KvDbObjectId> KvDbBlockReference::attributeIds() const {
  // Erased attributes are left out of the answer, but their ids stay in attributes_, so one that
  // is brought back shows up again.
  std::vector<KvDbObjectId> live;
  for (const KvDbObjectId& id : attributes_)
    if (!id.isErased()) live.push_back(id);
  return live;
}

Kv::ErrorStatus KvDbBlockReference::appendAttribute(KvDbObjectId& id, KvDbAttribute* attribute) {
  // The id is null on every refusal, and the attribute then still belongs to the caller.
  id = KvDbObjectId{};
  if (!attribute) return Kv::eInvalidInput;
  if (!attribute->objectId().isNull()) return Kv::eAlreadyInDatabase;
  KvDbDatabase* database = this->database();
  if (!database) return Kv::eNotInDatabase;
  assertWriteEnabled();
  // An attribute without a layer takes the reference's; a layer already set is kept.
  if (attribute->layerId().isNull()) attribute->setLayer(layerId());
  database->addKvDbObject(id, attribute);
  kovex::ObjectState::setOwner(attribute, objectId());
  // The attribute is closed here, so the caller has to open it again by its id to go on using it.
  attribute->close();
  attributes_.push_back(id);
  // The end marker is made with the first attribute and then kept, so a reference has at most one.
  if (seqend_.isNull()) {
    // The end marker follows the attributes.
    auto* end = new KvDbSequenceEnd();
    end->setLayer(layerId());
    database->addKvDbObject(seqend_, end);
    kovex::ObjectState::setOwner(end, objectId());
    end->close();
  }
  return Kv::eOk;
}

Kv::ErrorStatus KvDbBlockReference::subExplode(std::vector<KvDbEntity*>& entitySet) const {
  const KvDbDatabase* database = block_.database();
  const auto* block = database ? database->impl()->get<KvDbBlockTableRecord>(block_) : nullptr;
  if (!block) return Kv::eInvalidInput;
  const KvGeMatrix3d transform = blockTransform();
  for (const KvDbObjectId& id : block->entityIds()) {
    const auto* entity = database->impl()->get<KvDbEntity>(id);
    // The block's own entities are copied, not moved: the definition stays whole for its other
    // references. The copies belong to no drawing, and whoever receives the set must add or delete
    // them.
    auto* copy = entity ? KvDbEntity::cast(entity->clone()) : nullptr;
    if (!copy) continue;
    if (copy->transformBy(transform) != Kv::eOk) {
      // A copy that refuses the transform is dropped, and the result is still eOk, so the set can
      // hold fewer entities than the block.
      delete copy;
      continue;
    }
    entitySet.push_back(copy);
  }
  return Kv::eOk;
}

Kv::ErrorStatus KvDbBlockReference::fileFields(KvFieldIo& io) {
  KvDbEntity::fileFields(io);
  io.marker(u"AcDbBlockReference");
  // Attributes follow a reference that has any (a drawing file lists them
  // after it; the tape holds their ids).
  if (io.dxf()) {
    // When reading, the flag is taken in and then ignored.
    int16_t follow = attributeIds().empty() ? 0 : 1;
    if (!io.writingDxf() || follow) io.i16(66, follow);
  } else {
    // Erased attributes are left out of a file but not of other filing, where their ids still go
    // along.
    std::vector<KvDbObjectId> kept;
    if (!io.reading())
      for (const KvDbObjectId& id : attributes_)
        if (io.type() != KvDbFilerType::kFileFiler || !id.isErased()) kept.push_back(id);
    int32_t count = static_cast<int32_t>(kept.size());
    io.count(0, count, 0, 1 << 26);
    if (io.reading()) kept.assign(static_cast<size_t>(count), KvDbObjectId{});
    for (KvDbObjectId& id : kept) io.id(0, id, true);
    io.id(0, seqend_, true);
    if (io.reading()) {
      // Ids that were read as null are dropped, so the list holds usable ones.
      std::erase_if(kept, [](const KvDbObjectId& id) { return id.isNull(); });
      attributes_ = std::move(kept);
    }
  }
  io.symbol(2, block_, kovex::SymbolKind::kBlock);
  // The position is filed in the system of the normal, as it is held.
  io.point(10, position_);
  if (!io.writingDxf() || scale_.x != 1) io.real(41, scale_.x);
  if (!io.writingDxf() || scale_.y != 1) io.real(42, scale_.y);
  if (!io.writingDxf() || scale_.z != 1) io.real(43, scale_.z);
  if (!io.writingDxf() || rotation_ != 0) io.angle(50, rotation_);
  // KVXD drawings of formats 1 and 2 filed the position in the world and
  // no array.
  const bool before = !io.dxf() && io.reading() && io.database() &&
                      io.database()->impl()->readingKvxdFormat != 0 && io.database()->impl()->readingKvxdFormat < 3;
  if (!before) {
    // One row and one column is a plain reference. Counts and spacings are written to DXF only for
    // a real array, but read whenever they are there.
    const bool array = columns_ != 1 || rows_ != 1;
    if (!io.writingDxf() || array) {
      io.i16(70, columns_);
      io.i16(71, rows_);
    }
    if (!io.writingDxf() || (array && columnSpacing_ != 0)) io.real(44, columnSpacing_);
    if (!io.writingDxf() || (array && rowSpacing_ != 0)) io.real(45, rowSpacing_);
  }
  if (!io.writingDxf() || !(normal_ == KvGeVector3d{0, 0, 1})) io.vector(210, normal_);
  if (io.reading()) {
    if (!(normal_.length() > 0) || !std::isfinite(normal_.length())) {
      io.fail(Kv::eUnreadableData);
      return Kv::eOk;
    }
    // As for texts, the old world position can be converted only now that the normal is known.
    if (before) position_ = kovex::WorldToOcs(normal_, position_);
    // A count of none is one copy.
    columns_ = std::max<int16_t>(columns_, 1);
    rows_ = std::max<int16_t>(rows_, 1);
    if (!std::isfinite(columnSpacing_) || !std::isfinite(rowSpacing_)) io.fail(Kv::eUnreadableData);
  }
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDbBlockReference)

// ---------------------------------------------------------------------------
// 3D solid

Kv::ErrorStatus KvDb3dSolid::createFrustum(double height, double xRadius, double yRadius, double topXRadius) {
  // Despite its parameters this makes straight round cylinders only: both base radii and the top
  // radius must be equal, or the call is refused.
  if (!(height > 0) || !(xRadius > 0) || !std::isfinite(height) || !std::isfinite(xRadius) || yRadius != xRadius ||
      topXRadius != xRadius)
    return Kv::eInvalidInput;
  assertWriteEnabled();
  height_ = height;
  radius_ = xRadius;
  // Any earlier placement is dropped: the new solid stands on the world's z axis with its middle
  // at the origin.
  transform_ = KvGeMatrix3d{};
  return Kv::eOk;
}

Kv::ErrorStatus KvDb3dSolid::getGeomExtents(KvGePoint3d& low, KvGePoint3d& high) const {
  // A solid that has not been given a size yet has no box.
  if (!(height_ > 0)) return Kv::eNotApplicable;
  // The box of each end circle: along a world axis the circle of radius r
  // spanned by the axes u and v reaches r |(u_i, v_i)| from its centre.
  const KvGeVector3d u = transform_.apply(KvGeVector3d::kXAxis()), v = transform_.apply(KvGeVector3d::kYAxis());
  // The solid is convex, so the boxes of its two end circles enclose all of it. For radius 2 and
  // height 10 without a transform the reach is (2, 2, 0) and the box runs from (-2, -2, -5) to (2,
  // 2, 5).
  const double reach[3] = {std::hypot(u.x, v.x) * radius_, std::hypot(u.y, v.y) * radius_,
                           std::hypot(u.z, v.z) * radius_};
  // The first circle sets the box and the second widens it, so whatever the caller's points held
  // before does not count.
  bool first = true;
  for (const double z : {-height_ / 2, height_ / 2}) {
    const KvGePoint3d c = transform_.apply(KvGePoint3d{0, 0, z});
    const double at[3] = {c.x, c.y, c.z};
    double* lows[3] = {&low.x, &low.y, &low.z};
    double* highs[3] = {&high.x, &high.y, &high.z};
    for (int32_t i = 0; i < 3; ++i) {
      *lows[i] = first ? at[i] - reach[i] : std::min(*lows[i], at[i] - reach[i]);
      *highs[i] = first ? at[i] + reach[i] : std::max(*highs[i], at[i] + reach[i]);
    }
    first = false;
  }
  return Kv::eOk;
}

Kv::ErrorStatus KvDb3dSolid::subTransformBy(const KvGeMatrix3d& transform) {
  // The new transform goes on the left, so it acts after the ones already gathered. Height and
  // radius stay as created, and scaling lives in the matrix.
  transform_ = transform * transform_;
  return Kv::eOk;
}

// Filed as its size and the transform's origin and axes (DXF: the host's
// own entity, its subclass marker after the entity's).
Kv::ErrorStatus KvDb3dSolid::fileFields(KvFieldIo& io) {
  KvDbEntity::fileFields(io);
  io.marker(u"KvDb3dSolid");
  io.real(40, height_);
  io.real(41, radius_);
  // Origin and axes are copied to locals that io files or fills. The matrix itself is not touched
  // until what was read has been checked.
  KvGePoint3d origin{transform_.entry[0][3], transform_.entry[1][3], transform_.entry[2][3]};
  KvGeVector3d axes[3];
  for (int32_t c = 0; c < 3; ++c) axes[c] = {transform_.entry[0][c], transform_.entry[1][c], transform_.entry[2][c]};
  io.point(10, origin);
  io.vector(11, axes[0]);
  io.vector(12, axes[1]);
  io.vector(13, axes[2]);
  if (!io.reading()) return Kv::eOk;
  // A solid read is of a positive size and placed by finite axes of some
  // length, so that its box and drawing stay finite.
  constexpr double kMost = 1e12;
  auto sound = [&](double value) { return std::isfinite(value) && std::fabs(value) < kMost; };
  bool ok = height_ > 0 && radius_ > 0 && sound(height_) && sound(radius_) && sound(origin.x) && sound(origin.y) &&
            sound(origin.z);
  // An axis of no length would flatten the solid, so it is refused as well as one that is not
  // finite or is too large.
  for (const KvGeVector3d& axis : axes) ok = ok && sound(axis.x) && sound(axis.y) && sound(axis.z) && axis.length() > 0;
  if (!ok) {
    io.fail(Kv::eUnreadableData);
    return Kv::eOk;
  }
  KvGeMatrix3d m;
  for (int32_t c = 0; c < 3; ++c) {
    m.entry[0][c] = axes[c].x;
    m.entry[1][c] = axes[c].y;
    m.entry[2][c] = axes[c].z;
  }
  m.entry[0][3] = origin.x;
  m.entry[1][3] = origin.y;
  m.entry[2][3] = origin.z;
  // Replaced as a whole after the checks. A refused read leaves the old transform, although
  // height_ and radius_ already hold what was read.
  transform_ = m;
  return Kv::eOk;
}
KVDB_DEFINE_FIELD_FILING(KvDb3dSolid)

// ---------------------------------------------------------------------------
// Transforms

KvGeMatrix3d KvGeMatrix3d::translation(const KvGeVector3d& v) {
  // Starts from the identity, so that only the last column has to be filled.
  KvGeMatrix3d m;
  m.entry[0][3] = v.x;
  m.entry[1][3] = v.y;
  m.entry[2][3] = v.z;
  return m;
}

KvGeMatrix3d KvGeMatrix3d::rotation(double angle, const KvGeVector3d& axis, const KvGePoint3d& centre) {
  const double length = axis.length();
  KvGeMatrix3d m;
  // An axis of no length gives no direction to turn about, so the result is the identity.
  if (length == 0) return m;
  const double x = axis.x / length, y = axis.y / length, z = axis.z / length;
  const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
  // The usual matrix for a turn about a unit axis, counter-clockwise when the axis points at the
  // viewer. For 90 degrees about z, c is 0 and s is 1, so x goes to y and y to -x.
  const double r[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                          {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                          {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 3; ++j) m.entry[i][j] = r[i][j];
  // Read from the right: the centre is moved to the origin, the turn is made there, and the centre
  // is moved back, so the centre itself stays put.
  return translation(centre - KvGePoint3d{}) * m * translation(KvGePoint3d{} - centre);
}

KvGeMatrix3d KvGeMatrix3d::scaling(double factor, const KvGePoint3d& centre) {
  KvGeMatrix3d m;
  for (int32_t i = 0; i < 3; ++i) m.entry[i][i] = factor;
  // The centre stays fixed here too: scaling by 2 about (10, 0, 0) takes (12, 0, 0) to (14, 0, 0).
  return translation(centre - KvGePoint3d{}) * m * translation(KvGePoint3d{} - centre);
}

// In a product a * b, b acts on a point first and a after it. The order matters wherever
// placements are chained.
KvGeMatrix3d KvGeMatrix3d::operator*(const KvGeMatrix3d& m) const {
  KvGeMatrix3d product;
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = 0; j < 4; ++j) {
      double sum = 0;
      for (int32_t k = 0; k < 4; ++k) sum += entry[i][k] * m.entry[k][j];
      product.entry[i][j] = sum;
    }
  return product;
}

// A point takes the translation in the last column. The bottom row is not used, so this is meant
// for transforms without perspective.
KvGePoint3d KvGeMatrix3d::apply(const KvGePoint3d& p) const {
  return {entry[0][0] * p.x + entry[0][1] * p.y + entry[0][2] * p.z + entry[0][3],
          entry[1][0] * p.x + entry[1][1] * p.y + entry[1][2] * p.z + entry[1][3],
          entry[2][0] * p.x + entry[2][1] * p.y + entry[2][2] * p.z + entry[2][3]};
}

// A vector is a direction and a length without a place, so the translation is left out. The choice
// between the two overloads therefore decides whether a move counts.
KvGeVector3d KvGeMatrix3d::apply(const KvGeVector3d& v) const {
  return {entry[0][0] * v.x + entry[0][1] * v.y + entry[0][2] * v.z,
          entry[1][0] * v.x + entry[1][1] * v.y + entry[1][2] * v.z,
          entry[2][0] * v.x + entry[2][1] * v.y + entry[2][2] * v.z};
}

// Measures the x axis alone, so it stands for the whole transform only when that scales evenly. It
// is a length and so not negative, even for a mirror.
double KvGeMatrix3d::scale() const { return apply(KvGeVector3d{1, 0, 0}).length(); }

bool KvGeMatrix3d::isUniScaledOrtho() const {
  const KvGeVector3d x = apply(KvGeVector3d{1, 0, 0}), y = apply(KvGeVector3d{0, 1, 0}),
                     z = apply(KvGeVector3d{0, 0, 1});
  const double s = x.length();
  // The tolerance has a fixed part and one that grows with the scale. The dot products below are
  // of two axes of that length, so they get a further factor of the scale.
  const double tolerance = 1e-10 * (1 + s);
  // Lengths and right angles are compared, not handedness, so a mirror passes as well.
  return std::abs(y.length() - s) < tolerance && std::abs(z.length() - s) < tolerance &&
         std::abs(x.dot(y)) < tolerance * s && std::abs(x.dot(z)) < tolerance * s && std::abs(y.dot(z)) < tolerance * s;
}
