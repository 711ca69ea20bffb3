// Corridors, assemblies and site feature lines.
#include "landrix/corridor.h"

#include <cmath>
#include <string>

#include "filing.h"
#include "kovex/kved.h"
#include "kovex/kvgi.h"
#include "platform/text.h"

namespace landrix {

namespace {

// An empty name passes. Callers that need a name test for that themselves, as setName() does; a
// code or a surface's boundary name may be empty.
bool NameFits(const std::u16string& name) { return name.size() <= static_cast<size_t>(kMaxFiledName); }

// One NaN or infinite coordinate is enough to refuse the point.
bool Finite(const KvGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// The lines of the collections, each as the polyline of its points.
void DrawCollections(KvGiWorldDraw* draw, const std::vector<FeatureLineCollection>& collections) {
  for (const FeatureLineCollection& collection : collections)
    for (const FeatureLinePoints& line : collection.lines)
      if (line.size() >= 2) draw->geometry().polyline(static_cast<int32_t>(line.size()), line.data());
}

// std::to_string prints six decimals, so 3.6 is listed as 3.600000.
std::u16string Number(double value) { return platform::Utf8ToUtf16(std::to_string(value)); }

}  // namespace

// ---------------------------------------------------------------------------
// Corridor

LndcCorridor::LndcCorridor() = default;

// Comes before the change in each setter. It does not mark the corridor out of date; the methods
// that alter baselines or targets do that themselves, while a new name or code set leaves the mark
// alone.
void LndcCorridor::Touch() {
  assertWriteEnabled();
  ++fingerprint_;
}

const std::u16string& LndcCorridor::name() const {
  CheckThrow(u"name");
  return data_.name;
}

Kv::ErrorStatus LndcCorridor::setName(const std::u16string& name) {
  CheckThrow(u"name");
  if (name.empty() || !NameFits(name)) return Kv::eInvalidName;
  Touch();
  data_.name = name;
  return Kv::eOk;
}

int32_t LndcCorridor::regionLockMode() const {
  CheckThrow(u"regions");
  return data_.regionLockMode;
}

Kv::ErrorStatus LndcCorridor::setRegionLockMode(int32_t mode) {
  CheckThrow(u"regions");
  Touch();
  data_.regionLockMode = mode;
  return Kv::eOk;
}

bool LndcCorridor::autoRebuild() const {
  CheckThrow(u"rebuild");
  return data_.autoRebuild != 0;
}

// Only stores the switch. Turning it on neither rebuilds the corridor nor clears the out-of-date
// mark.
Kv::ErrorStatus LndcCorridor::setAutoRebuild(bool on) {
  CheckThrow(u"rebuild");
  Touch();
  data_.autoRebuild = on ? 1 : 0;
  return Kv::eOk;
}

bool LndcCorridor::isOutOfDate() const {
  CheckThrow(u"rebuild");
  return data_.outOfDate != 0;
}

Kv::ErrorStatus LndcCorridor::setOutOfDate(bool outOfDate) {
  CheckThrow(u"rebuild");
  Touch();
  data_.outOfDate = outOfDate ? 1 : 0;
  return Kv::eOk;
}

Kv::ErrorStatus LndcCorridor::rebuild() {
  CheckThrow(u"rebuild");
  Touch();
  data_.outOfDate = 0;
  return Kv::eOk;
}

const std::vector<Baseline>& LndcCorridor::baselines() const {
  CheckThrow(u"baselines");
  return data_.baselines;
}

// The caller changes the list after this returns, out of sight, so the fingerprint and the
// out-of-date mark are set beforehand, even if nothing is then edited. Edits made through the
// reference skip the checks of addBaseline(), so the caller must keep names and counts within the
// filing limits.
std::vector<Baseline>& LndcCorridor::baselinesForWrite() {
  CheckThrow(u"baselines");
  Touch();
  data_.outOfDate = 1;
  return data_.baselines;
}

Kv::ErrorStatus LndcCorridor::addBaseline(Baseline baseline) {
  CheckThrow(u"baselines");
  // An unusable name and a full list both give eInvalidInput here, while setName() answers
  // eInvalidName. Only the baseline's own name is looked at; its regions and collections are
  // stored as given.
  if (baseline.name.empty() || !NameFits(baseline.name) ||
      data_.baselines.size() >= static_cast<size_t>(kMaxFiledEntries))
    return Kv::eInvalidInput;
  Touch();
  data_.outOfDate = 1;
  data_.baselines.push_back(std::move(baseline));
  return Kv::eOk;
}

// Later baselines move down by one: after removing index 1 of three, the former index 2 is index
// 1. Indexes held for setTargets() must be looked up again.
Kv::ErrorStatus LndcCorridor::removeBaseline(size_t index) {
  CheckThrow(u"baselines");
  if (index >= data_.baselines.size()) return Kv::eInvalidInput;
  Touch();
  data_.outOfDate = 1;
  data_.baselines.erase(data_.baselines.begin() + static_cast<std::ptrdiff_t>(index));
  return Kv::eOk;
}

// Replaces the region's whole target list, so an empty list removes its targets.
Kv::ErrorStatus LndcCorridor::setTargets(size_t baseline, size_t region, std::vector<Target> targets) {
  CheckThrow(u"targets");
  // The order of the tests matters: the region is compared only once the baseline index is known
  // to be inside the list.
  if (baseline >= data_.baselines.size() || region >= data_.baselines[baseline].regions.size() ||
      targets.size() > static_cast<size_t>(kMaxFiledEntries))
    return Kv::eInvalidInput;
  Touch();
  data_.outOfDate = 1;
  data_.baselines[baseline].regions[region].targets = std::move(targets);
  return Kv::eOk;
}

const std::vector<std::u16string>& LndcCorridor::codeSet() const {
  CheckThrow(u"codes");
  return data_.codeSet;
}

Kv::ErrorStatus LndcCorridor::setCodeSet(std::vector<std::u16string> codes) {
  CheckThrow(u"codes");
  if (codes.size() > static_cast<size_t>(kMaxFiledEntries)) return Kv::eInvalidInput;
  // All codes are tested before Touch(), so one that is too long refuses the whole set and the old
  // one stays. An empty list is accepted and clears the set.
  for (const std::u16string& code : codes)
    if (!NameFits(code)) return Kv::eInvalidName;
  Touch();
  data_.codeSet = std::move(codes);
  return Kv::eOk;
}

const std::vector<CorridorSurface>& LndcCorridor::surfaces() const {
  CheckThrow(u"surfaces");
  return data_.surfaces;
}

Kv::ErrorStatus LndcCorridor::addSurface(CorridorSurface surface) {
  CheckThrow(u"surfaces");
  if (surface.name.empty() || !NameFits(surface.name) || !NameFits(surface.boundaryName) ||
      surface.linkCodes.size() > static_cast<size_t>(kMaxFiledEntries) ||
      data_.surfaces.size() >= static_cast<size_t>(kMaxFiledEntries))
    return Kv::eInvalidInput;
  // Gives each link code exactly one breakline flag, filling with 0 or cutting the excess: three
  // codes with flags {1} become {1, 0, 0}. FileCorridor() rejects a surface whose two lists differ
  // in length when it reads one.
  surface.breaklines.resize(surface.linkCodes.size(), 0);
  Touch();
  data_.surfaces.push_back(std::move(surface));
  return Kv::eOk;
}

// Reads the data directly instead of through baselines(), so a failure armed for "baselines" is
// not thrown into the host's drawing and stays armed for the next real call.
bool LndcCorridor::subWorldDraw(KvGiWorldDraw* draw) {
  for (const Baseline& baseline : data_.baselines) {
    DrawCollections(draw, baseline.collections);
    // An offset baseline carries its own collections, which are not among those of its parent, so
    // they need a pass of their own.
    for (const OffsetBaseline& offset : baseline.offsetBaselines) DrawCollections(draw, offset.collections);
  }
  return true;
}

// The base class prints its part first. The fields are read directly, so listing sets off no armed
// failure.
void LndcCorridor::subList() const {
  KvDbEntity::subList();
  kvutPrintf(u"  Corridor \"" + data_.name + u"\"  Baselines: " +
             platform::Utf8ToUtf16(std::to_string(data_.baselines.size())) + u"\n");
}

namespace {

template <typename IO>
void FileCollections(IO& io, std::vector<FeatureLineCollection>& collections) {
  // Three levels deep: collections, their lines, the points of each line. The points have a limit
  // of their own, kMaxFiledVertices, which setPoints() also applies to site feature lines.
  filing::List(io, 95, collections, kMaxFiledEntries, [&io](FeatureLineCollection& collection) {
    io.Text(303, collection.code);
    filing::List(io, 96, collection.lines, kMaxFiledEntries, [&io](FeatureLinePoints& line) {
      filing::List(io, 97, line, kMaxFiledVertices, [&io](KvGePoint3d& p) { io.Point(11, p); });
    });
  });
}

template <typename IO>
void FileIds(IO& io, std::vector<KvDbObjectId>& ids) {
  filing::List(io, 98, ids, kMaxFiledEntries, [&io](KvDbObjectId& id) { io.Id(330, id); });
}

}  // namespace

template <typename IO>
Kv::ErrorStatus FileCorridor(IO& io, LndcCorridor& self) {
  // Codes repeat within this layout: 90 is both the fingerprint and the lock mode, 91 both the
  // rebuild switch and the list of baselines. A value is known by its place in the sequence, so
  // the order must stay the same for reading and writing.
  LndcCorridor::Data& d = self.data_;
  io.Int(90, self.fingerprint_);
  io.Text(1, d.name);
  io.Int(90, d.regionLockMode);
  io.Int(91, d.autoRebuild);
  io.Int(92, d.outOfDate);
  // Each baseline is filed whole, with its regions, their targets, its collections and its offset
  // baselines, before the next one begins.
  filing::List(io, 91, d.baselines, kMaxFiledEntries, [&io](Baseline& b) {
    io.Text(2, b.name);
    io.Id(331, b.alignment);
    io.Id(332, b.profile);
    io.Real(40, b.startStation);
    io.Real(41, b.endStation);
    filing::List(io, 92, b.regions, kMaxFiledEntries, [&io](Region& r) {
      io.Text(3, r.name);
      io.Id(333, r.assembly);
      io.Real(42, r.startStation);
      io.Real(43, r.endStation);
      AppliedSettings& s = r.settings;
      // The seven distances share code 44 and the eight switches after them code 93, so the order
      // in these two lists is part of the format. A new setting put in the middle would shift all
      // that follow it.
      for (double* value : {&s.alongTangents, &s.alongTargetCurves, &s.alongCurves, &s.alongSpirals,
                            &s.alongProfileCurves, &s.midOrdinateAlongCurves, &s.midOrdinateAlongTargetCurves})
        io.Real(44, *value);
      for (int32_t* value : {&s.adjacentToOffsetTargetStartEnd, &s.atHorizontalPoints, &s.atOffsetTargetPoints,
                             &s.atSuperelevationPoints, &s.atProfilePoints, &s.atHighLowPoints, &s.alongCurvesOption,
                             &s.targetCurveOption})
        io.Int(93, *value);
      filing::List(io, 93, r.targets, kMaxFiledEntries, [&io](Target& t) {
        io.Int(94, t.type);
        io.Text(304, t.displayName);
        io.Text(305, t.subassemblyName);
        FileIds(io, t.ids);
      });
    });
    FileCollections(io, b.collections);
    // Offset baselines file their lines through the same helper as the baseline itself, so a
    // change to FileCollections() alters both places in the format.
    filing::List(io, 94, b.offsetBaselines, kMaxFiledEntries, [&io](OffsetBaseline& o) {
      io.Text(306, o.name);
      FileCollections(io, o.collections);
    });
  });
  filing::List(io, 99, d.codeSet, kMaxFiledEntries, [&io](std::u16string& code) { io.Text(307, code); });
  filing::List(io, 95, d.surfaces, kMaxFiledEntries, [&io](CorridorSurface& s) {
    io.Text(300, s.name);
    filing::List(io, 96, s.linkCodes, kMaxFiledEntries, [&io](std::u16string& code) { io.Text(301, code); });
    filing::List(io, 97, s.breaklines, kMaxFiledEntries, [&io](int32_t& flag) { io.Int(98, flag); });
    io.Text(302, s.boundaryName);
    io.Int(99, s.build);
    io.Id(334, s.surface);
  });
  // Filed data does not pass through addSurface(), so its rule is tested again here. A failure is
  // reported through `io.good`, while the return value stays eOk. Because of `if constexpr`, this
  // block is not instantiated for a writer.
  if constexpr (IO::kReading) {
    // Every link code has its breakline flag.
    for (CorridorSurface& s : d.surfaces)
      if (s.breaklines.size() != s.linkCodes.size()) io.good = false;
  }
  return Kv::eOk;
}

LANDRIX_DEFINE_FILING(LndcCorridor, KvDbEntity, u"LndcDbCorridor", FileCorridor)

// ---------------------------------------------------------------------------
// Assembly

LndcAssembly::LndcAssembly() = default;

void LndcAssembly::Touch() {
  assertWriteEnabled();
  ++fingerprint_;
}

const std::u16string& LndcAssembly::name() const {
  CheckThrow(u"name");
  return data_.name;
}

// An assembly must have a name, as a corridor must; a feature line may go without one.
Kv::ErrorStatus LndcAssembly::setName(const std::u16string& name) {
  CheckThrow(u"name");
  if (name.empty() || !NameFits(name)) return Kv::eInvalidName;
  Touch();
  data_.name = name;
  return Kv::eOk;
}

KvGePoint3d LndcAssembly::position() const { return data_.position; }

Kv::ErrorStatus LndcAssembly::setPosition(const KvGePoint3d& position) {
  if (!Finite(position)) return Kv::eInvalidInput;
  Touch();
  data_.position = position;
  return Kv::eOk;
}

double LndcAssembly::width() const { return data_.width; }
double LndcAssembly::height() const { return data_.height; }

Kv::ErrorStatus LndcAssembly::setSize(double width, double height) {
  // Written as !(width > 0) and not as width <= 0 because a comparison with NaN is false, so the
  // negated form refuses NaN as well as zero and negatives. Infinity is greater than zero and
  // needs the separate test.
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return Kv::eInvalidInput;
  Touch();
  data_.width = width;
  data_.height = height;
  return Kv::eOk;
}

const std::vector<std::u16string>& LndcAssembly::subassemblies() const {
  CheckThrow(u"subassemblies");
  return data_.subassemblies;
}

Kv::ErrorStatus LndcAssembly::setSubassemblies(std::vector<std::u16string> names) {
  CheckThrow(u"subassemblies");
  // Count and lengths are tested before anything changes, so the old list survives a refused call.
  // Empty and repeated names are accepted.
  if (names.size() > static_cast<size_t>(kMaxFiledEntries)) return Kv::eInvalidInput;
  for (const std::u16string& name : names)
    if (!NameFits(name)) return Kv::eInvalidName;
  Touch();
  data_.subassemblies = std::move(names);
  return Kv::eOk;
}

bool LndcAssembly::subWorldDraw(KvGiWorldDraw* draw) {
  const KvGePoint3d& p = data_.position;
  // The position is the corner with the smallest x and y, and the fifth point repeats the first to
  // close the outline. At (10, 5) with width 4 and height 2 the corners are (10, 5), (14, 5), (14,
  // 7) and (10, 7), all at the position's z.
  const KvGePoint3d frame[5] = {p, {p.x + data_.width, p.y, p.z}, {p.x + data_.width, p.y + data_.height, p.z},
                                {p.x, p.y + data_.height, p.z}, p};
  draw->geometry().polyline(5, frame);
  return true;
}

Kv::ErrorStatus LndcAssembly::subTransformBy(const KvGeMatrix3d& transform) {
  // The frame keeps its size and stays upright; it moves with its corner.
  const KvGePoint3d moved = transform.apply(data_.position);
  // A matrix with huge or invalid entries can push the corner out of range. It is refused before
  // Touch(), so the assembly stays where it was.
  if (!Finite(moved)) return Kv::eInvalidInput;
  Touch();
  data_.position = moved;
  return Kv::eOk;
}

void LndcAssembly::subList() const {
  KvDbEntity::subList();
  kvutPrintf(u"  Assembly \"" + data_.name + u"\"  Width: " + Number(data_.width) + u"  Height: " +
             Number(data_.height) + u"\n");
}

template <typename IO>
Kv::ErrorStatus FileAssembly(IO& io, LndcAssembly& self) {
  LndcAssembly::Data& d = self.data_;
  io.Int(90, self.fingerprint_);
  io.Text(1, d.name);
  io.Point(10, d.position);
  io.Real(40, d.width);
  io.Real(41, d.height);
  filing::List(io, 91, d.subassemblies, kMaxFiledEntries, [&io](std::u16string& name) { io.Text(2, name); });
  // Reading fills the fields without setSize() or setPosition(), so their conditions are repeated
  // here: a filed width of 0 or a NaN coordinate marks the input as bad. A rule changed in those
  // setters has to be changed here too.
  if constexpr (IO::kReading) {
    if (!(d.width > 0) || !(d.height > 0) || !std::isfinite(d.width) || !std::isfinite(d.height) ||
        !Finite(d.position))
      io.good = false;
  }
  return Kv::eOk;
}

LANDRIX_DEFINE_FILING(LndcAssembly, KvDbEntity, u"LndcDbAssembly", FileAssembly)

// ---------------------------------------------------------------------------
// Site feature lines

LndcFeatureLine::LndcFeatureLine() = default;
LndcAutoFeatureLine::LndcAutoFeatureLine() = default;

const std::u16string& LndcFeatureLine::name() const {
  CheckThrow(u"name");
  return data_.name;
}

Kv::ErrorStatus LndcFeatureLine::setName(const std::u16string& name) {
  CheckThrow(u"name");
  // Only the length is tested, so an empty name is allowed. Feature lines file no fingerprint,
  // which is why their setters ask for write access directly instead of through a Touch().
  if (!NameFits(name)) return Kv::eInvalidName;
  assertWriteEnabled();
  data_.name = name;
  return Kv::eOk;
}

const FeatureLinePoints& LndcFeatureLine::points() const {
  CheckThrow(u"points");
  return data_.points;
}

Kv::ErrorStatus LndcFeatureLine::setPoints(FeatureLinePoints points) {
  CheckThrow(u"points");
  if (points.size() > static_cast<size_t>(kMaxFiledVertices)) return Kv::eInvalidInput;
  // One bad point refuses the whole list and keeps the old one. A list of no points or a single
  // one is accepted and filed, though subWorldDraw() draws nothing for it.
  for (const KvGePoint3d& p : points)
    if (!Finite(p)) return Kv::eInvalidInput;
  assertWriteEnabled();
  data_.points = std::move(points);
  return Kv::eOk;
}

bool LndcFeatureLine::subWorldDraw(KvGiWorldDraw* draw) {
  // A polyline needs two points at least. The cast to int32_t fits because setPoints() caps the
  // number of points.
  if (data_.points.size() >= 2) draw->geometry().polyline(static_cast<int32_t>(data_.points.size()), data_.points.data());
  return true;
}

void LndcFeatureLine::subList() const {
  KvDbEntity::subList();
  kvutPrintf(u"  Feature line \"" + data_.name + u"\"  Points: " +
             platform::Utf8ToUtf16(std::to_string(data_.points.size())) + u"\n");
}

template <typename IO>
Kv::ErrorStatus FileFeatureLine(IO& io, LndcFeatureLine& self) {
  LndcFeatureLine::Data& d = self.data_;
  io.Text(1, d.name);
  // Point lists use the vertex limit that setPoints() enforces, so a line accepted there is also
  // within bounds when it is filed.
  filing::List(io, 91, d.points, kMaxFiledVertices, [&io](KvGePoint3d& p) { io.Point(10, p); });
  return Kv::eOk;
}

LANDRIX_DEFINE_FILING(LndcFeatureLine, KvDbEntity, u"LndcDbFeatureLine", FileFeatureLine)

// ---------------------------------------------------------------------------
// The document's assemblies

std::vector<KvDbObjectId> AssembliesOf(KvDbDatabase* database) {
  std::vector<KvDbObjectId> found;
  if (!database) return found;
  // Only assemblies owned directly by model space count; one that sits in another block is left
  // out by the owner test below.
  const KvDbObjectId model = database->modelSpaceId();
  for (const KvDbObjectId& id : ObjectsOfClass(database, LndcAssembly::desc())) {
    LndcAssembly* assembly = nullptr;
    // An id that cannot be opened for read is passed over and does not end the search. Each object
    // that does open is closed again in the same round, whether it matched or not.
    if (kvdbOpenObject(assembly, id, Kv::kForRead) != Kv::eOk) continue;
    if (assembly->ownerId() == model) found.push_back(id);
    assembly->close();
  }
  return found;
}

}  // namespace landrix
