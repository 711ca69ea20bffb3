// Profiles and profile views.
#include <algorithm>
#include <cmath>

#include "filing.h"
#include "kovex/kved.h"
#include "kovex/kvgi.h"
#include "landrix/landrix.h"
#include "platform/text.h"

namespace landrix {

namespace {

// A surface profile samples its surface this often along the alignment
// (drawing units), besides where the alignment crosses the TIN.
constexpr double kSurfaceSampleStep = 1.0;

}  // namespace

LndcProfile::LndcProfile() = default;

// Setters call this after their checks and before the change, so a refused value leaves the
// fingerprint as it was.
void LndcProfile::Touch() {
  assertWriteEnabled();
  ++fingerprint_;
}

const std::u16string& LndcProfile::name() const {
  CheckThrow(u"name");
  return data_.name;
}

Kv::ErrorStatus LndcProfile::setName(const std::u16string& name) {
  CheckThrow(u"name");
  // A profile needs a name, whereas style and label set names may be empty. The upper limit is the
  // one the readers enforce, so a name accepted here can be read back.
  if (name.empty() || name.size() > static_cast<size_t>(kMaxFiledName)) return Kv::eInvalidName;
  Touch();
  data_.name = name;
  return Kv::eOk;
}

int32_t LndcProfile::profileType() const {
  CheckThrow(u"type");
  return data_.type;
}

KvDbObjectId LndcProfile::alignment() const { return data_.alignment; }
KvDbObjectId LndcProfile::surface() const { return data_.surface; }

const std::u16string& LndcProfile::styleName() const { return data_.style; }
Kv::ErrorStatus LndcProfile::setStyleName(const std::u16string& name) {
  if (name.size() > static_cast<size_t>(kMaxFiledName)) return Kv::eInvalidName;
  Touch();
  data_.style = name;
  return Kv::eOk;
}
const std::u16string& LndcProfile::labelSetName() const { return data_.labelSet; }
Kv::ErrorStatus LndcProfile::setLabelSetName(const std::u16string& name) {
  if (name.size() > static_cast<size_t>(kMaxFiledName)) return Kv::eInvalidName;
  Touch();
  data_.labelSet = name;
  return Kv::eOk;
}

const std::vector<KvGePoint2d>& LndcProfile::levels() const {
  CheckThrow(u"entities");
  return data_.levels;
}

Kv::ErrorStatus LndcProfile::clearEntities() {
  CheckThrow(u"entities");
  Touch();
  data_.levels.clear();
  return Kv::eOk;
}

// Adds one straight stretch. The first call stores both ends, later calls only `to`:
// (0,100)-(10,105) followed by (10,105)-(30,101) gives three levels, not four.
Kv::ErrorStatus LndcProfile::addFixedTangent(const KvGePoint2d& from, const KvGePoint2d& to) {
  CheckThrow(u"entities");
  // The negated comparison demands a strictly rising station, so vertical and backward tangents
  // are refused.
  if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y) ||
      !(to.x > from.x))
    return Kv::eInvalidInput;
  auto& levels = data_.levels;
  // Tangents follow each other: a tangent starts where the last one ended.
  if (!levels.empty() && (levels.back().x != from.x || levels.back().y != from.y)) return Kv::eInvalidInput;
  // Two is the most one call adds, and it is counted for every call. The test precedes Touch, so a
  // full profile is left unchanged.
  if (levels.size() + 2 > static_cast<size_t>(kMaxFiledLevels)) return Kv::eInvalidInput;
  Touch();
  if (levels.empty()) levels.push_back(from);
  levels.push_back(to);
  return Kv::eOk;
}

// An empty profile gives 0 for both ends, which can also be a real station; levels() tells the two
// apart.
double LndcProfile::startStation() const { return data_.levels.empty() ? 0 : data_.levels.front().x; }
double LndcProfile::endStation() const { return data_.levels.empty() ? 0 : data_.levels.back().x; }

namespace {

// The index of the level that ends the stretch holding `station`.
size_t StretchOf(const std::vector<KvGePoint2d>& levels, double station) {
  // The binary search relies on levels in station order, which addFixedTangent and the reading
  // half of FileProfile enforce.
  const auto it = std::lower_bound(levels.begin(), levels.end(), station,
                                   [](const KvGePoint2d& level, double s) { return level.x < s; });
  const size_t at = static_cast<size_t>(it - levels.begin());
  // Needs at least two levels, or the clamp's bounds would be crossed; both callers test that
  // first. With levels at 0, 10 and 20, station 0 finds index 0 and is raised to 1, station 10
  // gives 1 and station 15 gives 2.
  return std::clamp<size_t>(at, 1, levels.size() - 1);
}

}  // namespace

bool LndcProfile::elevationAt(double station, double* elevation) const {
  CheckThrow(u"elevation");
  const auto& levels = data_.levels;
  // Written as negated comparisons so that a NaN station is refused too. On false, `*elevation` is
  // left untouched.
  if (levels.size() < 2 || !(station >= levels.front().x) || !(station <= levels.back().x)) return false;
  const size_t i = StretchOf(levels, station);
  // With levels (0,100) and (10,105), station 4 gives 100 + 5 * 4 / 10 = 102. Filed levels may
  // share a station, so the division is guarded; if the first two do, their common station yields
  // the second one's elevation.
  const KvGePoint2d &a = levels[i - 1], &b = levels[i];
  *elevation = b.x > a.x ? a.y + (b.y - a.y) * (station - a.x) / (b.x - a.x) : b.y;
  return true;
}

bool LndcProfile::gradeAt(double station, double* grade) const {
  CheckThrow(u"grade");
  const auto& levels = data_.levels;
  if (levels.size() < 2 || !(station >= levels.front().x) || !(station <= levels.back().x)) return false;
  // A station exactly on an inner level belongs to the stretch that ends there, so the grade is
  // that of the stretch before it. It is a ratio, not a percentage: a rise of 5 over 10 gives 0.5.
  const size_t i = StretchOf(levels, station);
  const KvGePoint2d &a = levels[i - 1], &b = levels[i];
  *grade = b.x > a.x ? (b.y - a.y) / (b.x - a.x) : 0;
  return true;
}

LndcProfile* LndcProfile::createFromSurface(const std::u16string& name, const LndcAlignment& alignment,
                                            const LndcSurface& surface) {
  CheckThrow(u"create from surface");
  auto* profile = new LndcProfile();
  // A long name is cut here, not refused as in setName. The fields are set directly, without
  // Touch, as the object is new; it is not added to a database here, so the caller owns it.
  profile->data_.name = name.substr(0, static_cast<size_t>(kMaxFiledName));
  profile->data_.type = 0;
  profile->data_.alignment = alignment.objectId();
  profile->data_.surface = surface.objectId();
  // Levels where the alignment lies on the surface: every sample step and
  // the end. Stretches off the surface are left out.
  const double length = alignment.length();
  const double start = alignment.startStation();
  // On long alignments the step widens to keep the level count within what a read accepts. If
  // kMaxFiledLevels were 102, a length of 1000 would give a step of 10: 100 samples in the loop
  // and one at the end.
  const double step = std::max(kSurfaceSampleStep, length / (kMaxFiledLevels - 2));
  auto sample = [&](double distance) {
    KvGePoint3d point;
    double z = 0;
    if (alignment.pointAtDistance(distance, &point) && surface.elevationAt(point.x, point.y, &z))
      profile->data_.levels.push_back(KvGePoint2d{start + distance, z});
  };
  // The end is sampled apart because the steps rarely land on it: a length of 2.5 with step 1
  // samples 0, 1, 2 and then 2.5. A zero length gives at most one level, too few for elevationAt.
  for (double distance = 0; distance < length; distance += step) sample(distance);
  sample(length);
  return profile;
}

// Starts without levels and without a surface; addFixedTangent supplies the levels.
LndcProfile* LndcProfile::createByLayout(const std::u16string& name, const LndcAlignment& alignment) {
  CheckThrow(u"create by layout");
  auto* profile = new LndcProfile();
  profile->data_.name = name.substr(0, static_cast<size_t>(kMaxFiledName));
  profile->data_.type = 1;
  profile->data_.alignment = alignment.objectId();
  return profile;
}

bool LndcProfile::subWorldDraw(KvGiWorldDraw* draw) {
  // Drawn in the last view of its alignment.
  LndcAlignment* alignment = nullptr;
  // Fewer than two levels make no line, and an alignment that cannot be opened leads to no view;
  // both draw nothing and still return true.
  if (data_.levels.size() < 2 || kvdbOpenObject(alignment, data_.alignment, Kv::kForRead) != Kv::eOk) return true;
  KvDbObjectId viewId;
  // The id is copied out while the alignment is still open, so the alignment can be closed before
  // the view is opened.
  if (!alignment->profileViews().empty()) viewId = alignment->profileViews().back();
  alignment->close();
  LndcProfileView* view = nullptr;
  if (viewId.isNull() || kvdbOpenObject(view, viewId, Kv::kForRead) != Kv::eOk) return true;
  std::vector<KvGePoint3d> points;
  points.reserve(data_.levels.size());
  // The view's origin, start station, datum and exaggeration place each level, so all points are
  // computed before the view is closed.
  for (const KvGePoint2d& level : data_.levels) points.push_back(view->viewPoint(level.x, level.y));
  view->close();
  draw->geometry().polyline(static_cast<int32_t>(points.size()), points.data());
  return true;
}

void LndcProfile::subList() const {
  KvDbEntity::subList();
  kvutPrintf(u"  Profile \"" + data_.name + u"\"  Levels: " +
             platform::Utf8ToUtf16(std::to_string(data_.levels.size())) + u"\n");
}

template <typename IO>
Kv::ErrorStatus FileProfile(IO& io, LndcProfile& self) {
  LndcProfile::Data& d = self.data_;
  // The fingerprint is filed with the data, and reading sets it directly without Touch, so loading
  // an object does not count as a change.
  io.Int(90, self.fingerprint_);
  io.Text(1, d.name);
  io.Text(2, d.style);
  io.Text(3, d.labelSet);
  io.Int(91, d.type);
  io.Id(330, d.alignment);
  io.Id(331, d.surface);
  filing::List(io, 92, d.levels, kMaxFiledLevels, [&io](KvGePoint2d& level) {
    io.Real(40, level.x);
    io.Real(41, level.y);
  });
  // elevationAt and gradeAt search by station, so unsorted or non-finite levels must not get in.
  // Equal stations pass here, though addFixedTangent would not make them.
  if constexpr (IO::kReading) {
    // Levels in station order, finite.
    for (size_t i = 0; io.good && i < d.levels.size(); ++i)
      if (!std::isfinite(d.levels[i].x) || !std::isfinite(d.levels[i].y) ||
          (i > 0 && !(d.levels[i].x >= d.levels[i - 1].x)))
        io.good = false;
    if (!io.good) d.levels.clear();
  }
  // A refusal travels through `io.good`, not this value: the reading wrappers then return
  // io.Status(), which is eUnreadableData.
  return Kv::eOk;
}

// The marker text is part of the DXF format: it is written on output and must match on input, so
// changing it makes existing files unreadable.
LANDRIX_DEFINE_FILING(LndcProfile, KvDbEntity, u"LndcDbVAlignment", FileProfile)

// ---------------------------------------------------------------------------
// Profile views

LndcProfileView::LndcProfileView() = default;

void LndcProfileView::Touch() {
  assertWriteEnabled();
  ++fingerprint_;
}

const std::u16string& LndcProfileView::name() const { return data_.name; }
Kv::ErrorStatus LndcProfileView::setName(const std::u16string& name) {
  if (name.size() > static_cast<size_t>(kMaxFiledName)) return Kv::eInvalidName;
  Touch();
  data_.name = name;
  return Kv::eOk;
}

KvDbObjectId LndcProfileView::alignment() const { return data_.alignment; }
// The id is stored as given and the alignment is not opened. Its own list of views, by which
// LndcProfile::subWorldDraw picks a view, is not changed here.
Kv::ErrorStatus LndcProfileView::setAlignment(const KvDbObjectId& id) {
  Touch();
  data_.alignment = id;
  return Kv::eOk;
}

KvGePoint3d LndcProfileView::origin() const { return data_.origin; }

// CHECK is an expression over the parameter `value`, tested before Touch. The exaggeration must be
// above zero because viewPoint multiplies by it: zero would flatten every profile onto the datum
// line, and a negative factor would turn it upside down.
#define LANDRIX_VIEW_SETTER(NAME, FIELD, TYPE, CHECK) \
  Kv::ErrorStatus LndcProfileView::NAME(TYPE value) {  \
    if (!(CHECK)) return Kv::eInvalidInput;            \
    Touch();                                           \
    data_.FIELD = value;                               \
    return Kv::eOk;                                    \
  }
LANDRIX_VIEW_SETTER(setOrigin, origin, const KvGePoint3d&,
                    std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z))
LANDRIX_VIEW_SETTER(setStartStation, startStation, double, std::isfinite(value))
LANDRIX_VIEW_SETTER(setEndStation, endStation, double, std::isfinite(value))
LANDRIX_VIEW_SETTER(setDatum, datum, double, std::isfinite(value))
LANDRIX_VIEW_SETTER(setExaggeration, exaggeration, double, std::isfinite(value) && value > 0)
#undef LANDRIX_VIEW_SETTER

double LndcProfileView::startStation() const { return data_.startStation; }
double LndcProfileView::endStation() const { return data_.endStation; }
double LndcProfileView::datum() const { return data_.datum; }
double LndcProfileView::exaggeration() const { return data_.exaggeration; }

// Stations keep their scale and only heights are exaggerated. With origin (1000,500), start
// station 100, datum 50 and exaggeration 10, station 120 at elevation 53 lands on (1020,530).
// Points outside the view's stations are not clipped, and the origin's z is not used.
KvGePoint3d LndcProfileView::viewPoint(double station, double elevation) const {
  CheckThrow(u"view point");
  return {data_.origin.x + (station - data_.startStation),
          data_.origin.y + (elevation - data_.datum) * data_.exaggeration, 0};
}

bool LndcProfileView::subWorldDraw(KvGiWorldDraw* draw) {
  // The frame: the datum line and the two station ends, 10 units high.
  const double top = data_.origin.y + 10 * data_.exaggeration;
  // The same shift as in viewPoint, so the frame's right side stands where a profile reaches the
  // end station.
  const double end = data_.origin.x + (data_.endStation - data_.startStation);
  // Runs down the left side, along the datum line and up the right side, leaving the top open.
  const KvGePoint3d frame[4] = {{data_.origin.x, top, 0},
                                {data_.origin.x, data_.origin.y, 0},
                                {end, data_.origin.y, 0},
                                {end, top, 0}};
  draw->geometry().polyline(4, frame);
  return true;
}

void LndcProfileView::subList() const {
  KvDbEntity::subList();
  kvutPrintf(u"  Profile view \"" + data_.name + u"\"\n");
}

template <typename IO>
Kv::ErrorStatus FileProfileView(IO& io, LndcProfileView& self) {
  LndcProfileView::Data& d = self.data_;
  io.Int(90, self.fingerprint_);
  io.Text(1, d.name);
  io.Id(330, d.alignment);
  io.Point(10, d.origin);
  io.Real(40, d.startStation);
  io.Real(41, d.endStation);
  io.Real(42, d.datum);
  io.Real(43, d.exaggeration);
  // Reading fills the field without going through setExaggeration, so the setter's rule is
  // repeated here.
  if constexpr (IO::kReading)
    if (io.good && !(std::isfinite(d.exaggeration) && d.exaggeration > 0)) io.good = false;
  return Kv::eOk;
}

LANDRIX_DEFINE_FILING(LndcProfileView, KvDbEntity, u"LndcDbProfileView", FileProfileView)

}  // namespace landrix
