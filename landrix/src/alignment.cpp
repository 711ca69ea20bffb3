// Alignments: fixed lines and curves, their geometry, drawing and filing.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "filing.h"
#include "kovex/kved.h"
#include "kovex/kvgi.h"
#include "landrix/landrix.h"
#include "platform/text.h"

namespace landrix {

namespace {

// Keeps an alignment as an ordered list of straight and circular pieces, measured in plan. The
// helpers work on one piece by the distance along it; the alignment's methods walk the list, add
// up the lengths of the pieces passed and hand the remainder to a helper. A station is that
// running distance plus the start station. Edits first refuse bad input, then call `Touch`, then
// change `data_`, so a refused edit leaves the fingerprint as it was.
constexpr double kPi = std::numbers::pi;

// Measured from the start point alone; the end is taken to lie on the same circle, as
// `addFixedCurve` makes it.
double Radius(const Segment& s) { return std::hypot(s.start.x - s.centre.x, s.start.y - s.centre.y); }

// The swept angle of an arc, positive.
double Sweep(const Segment& s) {
  const double a0 = std::atan2(s.start.y - s.centre.y, s.start.x - s.centre.x);
  const double a1 = std::atan2(s.end.y - s.centre.y, s.end.x - s.centre.x);
  // The difference of two atan2 angles may be negative, so it is brought into (0, 2 pi].
  // Counter-clockwise from 170 to -170 degrees gives -340, then 20. Equal angles give a full
  // circle, not zero.
  double sweep = s.ccw ? a1 - a0 : a0 - a1;
  while (sweep <= 0) sweep += 2 * kPi;
  while (sweep > 2 * kPi) sweep -= 2 * kPi;
  return sweep;
}

// `along` is not clamped here, so callers keep it within the piece. On an arc the distance becomes
// an angle: with radius 10, a distance of 5 pi turns a quarter circle from the start. The result
// has z 0.
KvGePoint3d PointOn(const Segment& s, double along) {
  if (!s.arc) {
    const double length = s.length();
    // A line of no length yields its start instead of dividing by zero.
    const double t = length > 0 ? along / length : 0;
    return {s.start.x + (s.end.x - s.start.x) * t, s.start.y + (s.end.y - s.start.y) * t, 0};
  }
  const double r = Radius(s);
  const double a0 = std::atan2(s.start.y - s.centre.y, s.start.x - s.centre.x);
  const double a = a0 + (s.ccw ? 1 : -1) * (r > 0 ? along / r : 0);
  return {s.centre.x + r * std::cos(a), s.centre.y + r * std::sin(a), 0};
}

// The distance along the segment of its point closest to p (clamped to it).
double ClosestAlong(const Segment& s, const KvGePoint3d& p) {
  const double length = s.length();
  if (!s.arc) {
    const double dx = s.end.x - s.start.x, dy = s.end.y - s.start.y;
    const double l2 = dx * dx + dy * dy;
    if (l2 <= 0) return 0;
    // The projection of p on the line as a fraction, held to the ends. For a line from (0,0) to
    // (10,0) and p (3,4), t is 30/100 and the result 3.
    const double t = std::clamp(((p.x - s.start.x) * dx + (p.y - s.start.y) * dy) / l2, 0.0, 1.0);
    return t * length;
  }
  const double r = Radius(s);
  const double a0 = std::atan2(s.start.y - s.centre.y, s.start.x - s.centre.x);
  const double ap = std::atan2(p.y - s.centre.y, p.x - s.centre.x);
  // The turn from the start to p in the arc's own direction of travel, brought into [0, 2 pi), so
  // that one comparison with the sweep tells whether p faces the arc.
  double turn = s.ccw ? ap - a0 : a0 - ap;
  while (turn < 0) turn += 2 * kPi;
  while (turn >= 2 * kPi) turn -= 2 * kPi;
  const double sweep = Sweep(s);
  if (turn <= sweep) return turn * r;
  // Beyond the arc: the nearer end.
  const KvGePoint3d e = s.end;
  const double toStart = std::hypot(p.x - s.start.x, p.y - s.start.y);
  const double toEnd = std::hypot(p.x - e.x, p.y - e.y);
  return toStart <= toEnd ? 0 : length;
}

// The unit direction of the segment at a distance along it.
KvGeVector3d DirectionAt(const Segment& s, double along) {
  if (!s.arc) return (s.end - s.start).normal();
  const KvGePoint3d p = PointOn(s, along);
  // The tangent is the radius turned a quarter: to the left when counter-clockwise, to the right
  // when clockwise. East of the centre that gives (0,1) or (0,-1).
  const KvGeVector3d radial = (p - s.centre).normal();
  return s.ccw ? KvGeVector3d{-radial.y, radial.x, 0} : KvGeVector3d{radial.y, -radial.x, 0};
}

}  // namespace

double Segment::length() const {
  if (!arc) return std::hypot(end.x - start.x, end.y - start.y);
  return Radius(*this) * Sweep(*this);
}

LndcAlignment::LndcAlignment() = default;

// Must run before `data_` is changed, so that the write check precedes the change. It bumps the
// fingerprint even when the new value equals the old one.
void LndcAlignment::Touch() {
  assertWriteEnabled();
  ++fingerprint_;
}

const std::u16string& LndcAlignment::name() const {
  CheckThrow(u"name");
  return data_.name;
}

Kv::ErrorStatus LndcAlignment::setName(const std::u16string& name) {
  CheckThrow(u"name");
  if (name.empty() || name.size() > static_cast<size_t>(kMaxFiledName)) return Kv::eInvalidName;
  Touch();
  data_.name = name;
  return Kv::eOk;
}

// Unlike `setName`, these setters take an empty text; an empty site is how an alignment is made
// site-less.
#define LANDRIX_TEXT_FIELD(GETTER, SETTER, FIELD)                         \
  const std::u16string& LndcAlignment::GETTER() const { return data_.FIELD; } \
  Kv::ErrorStatus LndcAlignment::SETTER(const std::u16string& value) {      \
    if (value.size() > static_cast<size_t>(kMaxFiledName)) return Kv::eInvalidName; \
    Touch();                                                                \
    data_.FIELD = value;                                                    \
    return Kv::eOk;                                                         \
  }
LANDRIX_TEXT_FIELD(styleName, setStyleName, style)
LANDRIX_TEXT_FIELD(labelSetName, setLabelSetName, labelSet)
LANDRIX_TEXT_FIELD(siteName, setSiteName, site)
#undef LANDRIX_TEXT_FIELD

int32_t LndcAlignment::alignmentType() const {
  CheckThrow(u"type");
  return data_.type;
}

Kv::ErrorStatus LndcAlignment::setAlignmentType(int32_t type) {
  Touch();
  data_.type = type;
  return Kv::eOk;
}

double LndcAlignment::startStation() const { return data_.startStation; }

Kv::ErrorStatus LndcAlignment::setStartStation(double station) {
  // NaN and infinity are refused because this value is added into every station computed from the
  // alignment.
  if (!std::isfinite(station)) return Kv::eInvalidInput;
  Touch();
  data_.startStation = station;
  return Kv::eOk;
}

const std::vector<Segment>& LndcAlignment::segments() const {
  CheckThrow(u"entities");
  return data_.segments;
}

Kv::ErrorStatus LndcAlignment::clearEntities() {
  CheckThrow(u"entities");
  Touch();
  data_.segments.clear();
  return Kv::eOk;
}

Kv::ErrorStatus LndcAlignment::addFixedLine(const KvGePoint3d& start, const KvGePoint3d& end) {
  CheckThrow(u"entities");
  // The same limit that filing applies, so an alignment cannot grow past what can be read back.
  if (data_.segments.size() >= static_cast<size_t>(kMaxFiledSegments)) return Kv::eInvalidInput;
  Touch();
  // Elevations are dropped. The piece need not meet the one before it; distances simply add up in
  // list order.
  data_.segments.push_back(Segment{false, {start.x, start.y, 0}, {end.x, end.y, 0}, {}, true});
  return Kv::eOk;
}

Kv::ErrorStatus LndcAlignment::addFixedCurve(const KvGePoint3d& start, const KvGePoint3d& end,
                                             const KvGeVector3d& direction) {
  CheckThrow(u"entities");
  if (data_.segments.size() >= static_cast<size_t>(kMaxFiledSegments)) return Kv::eInvalidInput;
  const KvGeVector3d t = KvGeVector3d{direction.x, direction.y, 0}.normal();
  const KvGeVector3d d{end.x - start.x, end.y - start.y, 0};
  // A direction without a plan component, or an end on top of the start, determines no circle.
  if (t.length() == 0 || d.length() == 0) return Kv::eInvalidInput;
  // The centre lies on the normal of the start direction, on the side of
  // the end point, as far from the start as from the end.
  const KvGeVector3d left{-t.y, t.x, 0};
  const double side = d.dot(left);
  // Relative to the chord, so the test does not depend on drawing size; it also keeps the division
  // below away from zero.
  if (std::fabs(side) <= 1e-12 * d.length()) return addFixedLine(start, end);
  // From equal distances to start and end: d.d = 2 * radius * side. Starting at (0,0) along (1,0),
  // an end at (10,10) gives 200/20 = 10, centre (0,10), counter-clockwise; an end at (10,-10)
  // gives -10, centre (0,-10), clockwise.
  const double radius = d.dot(d) / (2 * side);  // signed: positive to the left
  Segment s;
  s.arc = true;
  s.start = {start.x, start.y, 0};
  s.end = {end.x, end.y, 0};
  s.centre = {start.x + left.x * radius, start.y + left.y * radius, 0};
  s.ccw = radius > 0;
  Touch();
  data_.segments.push_back(s);
  return Kv::eOk;
}

// The add methods take effect at once, so there is nothing to compute here; it only marks the
// alignment changed.
Kv::ErrorStatus LndcAlignment::update() {
  CheckThrow(u"update");
  Touch();
  return Kv::eOk;
}

double LndcAlignment::length() const {
  CheckThrow(u"length");
  double total = 0;
  for (const Segment& s : data_.segments) total += s.length();
  return total;
}

bool LndcAlignment::pointAtDistance(double distance, KvGePoint3d* point) const {
  CheckThrow(u"point at distance");
  // Written as a negation so that NaN is refused too. `*point` is left alone when the result is
  // false.
  if (data_.segments.empty() || !(distance >= 0)) return false;
  double walked = 0;
  for (const Segment& s : data_.segments) {
    const double l = s.length();
    // A joint belongs to the earlier piece. With pieces of 10 and 5, distance 12 passes the first
    // and lands 2 along the second.
    if (distance <= walked + l) {
      *point = PointOn(s, distance - walked);
      return true;
    }
    walked += l;
  }
  // Within rounding of the end.
  if (distance <= walked * (1 + 1e-12) + 1e-12) {
    *point = data_.segments.back().end;
    return true;
  }
  return false;
}

namespace {

// The distance along the alignment of the point closest to p, and that
// point.
double ClosestOnAlignment(const std::vector<Segment>& segments, const KvGePoint3d& p, KvGePoint3d* closest,
                          KvGeVector3d* direction) {
  double best = -1, bestDistance = 0, walked = 0;
  for (const Segment& s : segments) {
    const double along = ClosestAlong(s, p);
    const KvGePoint3d q = PointOn(s, along);
    const double gap = std::hypot(p.x - q.x, p.y - q.y);
    // A negative `best` means no piece seen yet. The strict comparison keeps the earlier piece on
    // a tie, such as at a joint. With no pieces the outputs stay untouched.
    if (best < 0 || gap < best) {
      best = gap;
      bestDistance = walked + along;
      *closest = q;
      *direction = DirectionAt(s, along);
    }
    walked += s.length();
  }
  return bestDistance;
}

}  // namespace

KvGePoint3d LndcAlignment::closestPoint(const KvGePoint3d& point) const {
  CheckThrow(u"closest point");
  // Preset so that an alignment without pieces returns the point itself.
  KvGePoint3d closest = point;
  KvGeVector3d direction;
  ClosestOnAlignment(data_.segments, point, &closest, &direction);
  return closest;
}

StationOffset LndcAlignment::stationOffset(const KvGePoint3d& point) const {
  CheckThrow(u"station offset");
  StationOffset result{data_.startStation, 0};
  if (data_.segments.empty()) return result;
  KvGePoint3d closest;
  KvGeVector3d direction;
  const double along = ClosestOnAlignment(data_.segments, point, &closest, &direction);
  result.station = data_.startStation + along;
  // The cross product with the unit direction gives the signed distance to the tangent. Heading
  // (1,0) with closest point (3,0), the point (3,4) gives 4 and (3,-4) gives -4.
  const double cross = direction.x * (point.y - closest.y) - direction.y * (point.x - closest.x);
  result.offset = cross;
  return result;
}

const std::vector<KvDbObjectId>& LndcAlignment::profiles() const {
  CheckThrow(u"profiles");
  return data_.profiles;
}

const std::vector<KvDbObjectId>& LndcAlignment::profileViews() const {
  CheckThrow(u"views");
  return data_.views;
}

Kv::ErrorStatus LndcAlignment::addProfile(const KvDbObjectId& id) {
  CheckThrow(u"profiles");
  if (data_.profiles.size() >= static_cast<size_t>(kMaxFiledEntries)) return Kv::eInvalidInput;
  Touch();
  // Appended without a search, so an id added twice is listed twice.
  data_.profiles.push_back(id);
  return Kv::eOk;
}

Kv::ErrorStatus LndcAlignment::addProfileView(const KvDbObjectId& id) {
  CheckThrow(u"views");
  if (data_.views.size() >= static_cast<size_t>(kMaxFiledEntries)) return Kv::eInvalidInput;
  Touch();
  data_.views.push_back(id);
  return Kv::eOk;
}

bool LndcAlignment::subWorldDraw(KvGiWorldDraw* draw) {
  for (const Segment& s : data_.segments) {
    if (!s.arc) {
      const KvGePoint3d points[2] = {s.start, s.end};
      draw->geometry().polyline(2, points);
      continue;
    }
    // The middle point tells the host which way round the arc runs, so `ccw` need not be passed.
    const KvGePoint3d middle = PointOn(s, s.length() / 2);
    draw->geometry().circularArc(s.start, middle, s.end);
  }
  return true;
}

void LndcAlignment::subList() const {
  KvDbEntity::subList();
  kvutPrintf(u"  Alignment \"" + data_.name + u"\"  Length: " +
             platform::Utf8ToUtf16(std::to_string(length())) + u"\n");
}

template <typename IO>
Kv::ErrorStatus FileAlignment(IO& io, LndcAlignment& self) {
  // The same calls serve reading and writing, so their order and group codes are the file format:
  // a change here affects both directions. Reading also replaces the fingerprint with the filed
  // one.
  LndcAlignment::Data& d = self.data_;
  io.Int(90, self.fingerprint_);
  io.Text(1, d.name);
  io.Text(2, d.style);
  io.Text(3, d.labelSet);
  io.Text(4, d.site);
  io.Int(91, d.type);
  io.Real(40, d.startStation);
  filing::List(io, 92, d.segments, kMaxFiledSegments, [&io](Segment& s) {
    // Two flags in one integer: a clockwise arc files as 1, a counter-clockwise arc as 3, a line
    // from `addFixedLine` as 2. When writing, the unpacking below puts back the same values.
    int32_t kind = (s.arc ? 1 : 0) | (s.ccw ? 2 : 0);
    io.Int(93, kind);
    io.Point(10, s.start);
    io.Point(11, s.end);
    io.Point(12, s.centre);
    s.arc = (kind & 1) != 0;
    s.ccw = (kind & 2) != 0;
    // A non-finite coordinate would spoil every length and station after it, so it fails the read
    // through `io.good`; the return value stays eOk. Only x and y are tested, as the geometry uses
    // no z.
    if constexpr (IO::kReading) {
      const bool finite = std::isfinite(s.start.x) && std::isfinite(s.start.y) && std::isfinite(s.end.x) &&
                          std::isfinite(s.end.y) && std::isfinite(s.centre.x) && std::isfinite(s.centre.y);
      if (!finite) io.good = false;
    }
  });
  filing::List(io, 94, d.profiles, kMaxFiledEntries, [&io](KvDbObjectId& id) { io.Id(330, id); });
  filing::List(io, 95, d.views, kMaxFiledEntries, [&io](KvDbObjectId& id) { io.Id(331, id); });
  return Kv::eOk;
}

LANDRIX_DEFINE_FILING(LndcAlignment, KvDbEntity, u"LndcDbAlignment", FileAlignment)

}  // namespace landrix
