// The sight lines of a junction.
#include "jtn/JTN_SightLines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "DrawingSettings.h"
#include "Grips.h"
#include "JunctionAccessors.h"
#include "JunctionStandards.h"
#include "Junctions.h"
#include "Slots.h"
#include "Units.h"
#include "Visibility.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Tables.h"
#include "clay/CLAY_sChar.h"
#include "db/DB_JunctionRecords.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_ArmOrder.h"
#include "jtn/JTN_CallRecord.h"
#include "jtn/JTN_Calculate.h"
#include "jtn/JTN_InnerDefinitionLine.h"
#include "jtn/JTN_LaneTurnArrows.h"
#include "jtn/JTN_LinageOutput.h"
#include "jtn/JTN_RoadSurface.h"
#include "jtn/JTN_RoadSurfaceElevations.h"
#include "jtn/JTN_SightLinePaths.h"
#include "jtn/JTN_Signage.h"
#include "dwg/DWG_PolylineOffsets.h"
#include "lib_geom.h"
#include "platform/text.h"

// ---------------------------------------------------------------------------
// Plan paths

double PlanDistance(const sPoint& a, const sPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }
// The result lies in [-pi, pi]. Two coincident points give 0 rather than an error, because
// atan2(0, 0) is 0.
double Bearing(const sPoint& from, const sPoint& to) { return std::atan2(to.y - from.y, to.x - from.x); }
// A negative distance steps backwards along the bearing. SightPath::At relies on this to carry a
// path straight on before its first point.
sPoint PolarPoint(const sPoint& origin, double bearing, double distance) {
  return sPoint{origin.x + distance * std::cos(bearing), origin.y + distance * std::sin(bearing), 0.0};
}
sPoint MidPoint(const sPoint& a, const sPoint& b) { return sPoint{(a.x + b.x) / 2, (a.y + b.y) / 2, 0.0}; }

// std::remainder folds into [-pi, pi], and the lower end is then moved to +pi so that one
// direction has one value. For example 3pi/2 becomes -pi/2, and -pi becomes pi. An infinite or NaN
// angle comes back as 0.
double NormalisedAngle(double angle) {
  if (!std::isfinite(angle)) return 0.0;
  angle = std::remainder(angle, kTwoPi);
  return angle <= -kPi ? angle + kTwoPi : angle;
}

// Puts a + t (b - a) into the circle's equation and solves the quadratic in t. With a = (-10, 0),
// b = (10, 0), the centre at the origin and radius 5: A = 400, B = -400, C = 75, the discriminant
// is 40000 and t is 0.25 and 0.75, the points at x = -5 and 5. The line is not cut off at a and b,
// so a caller that wants the segment must test for 0 <= t <= 1 itself.
int32_t LineCircleParameters(const sPoint& a, const sPoint& b, const sPoint& centre, double radius, double t[2]) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double fx = a.x - centre.x, fy = a.y - centre.y;
  const double A = dx * dx + dy * dy;
  // Written as !(x > 0) so that a NaN is turned away along with coincident points and a zero or
  // negative radius. Past this line the division by 2 * A is defined.
  if (!(A > 0) || !(radius > 0)) return 0;
  const double B = 2 * (fx * dx + fy * dy);
  const double C = fx * fx + fy * fy - radius * radius;
  const double disc = B * B - 4 * A * C;
  if (disc < 0) return 0;
  const double root = std::sqrt(disc);
  t[0] = (-B - root) / (2 * A);
  t[1] = (-B + root) / (2 * A);
  // A tangent line has one solution. Both entries of t then hold it, and the count of 1 keeps a
  // caller from taking it twice.
  return root == 0 ? 1 : 2;
}

// Solves a + v r = c + u s by cross products, where v runs along a-b and u along c-d. For a = (0,
// 0), b = (10, 0), c = (4, -1), d = (4, 1) the denominator is 20, v = 8 / 20 = 0.4 and u = 10 / 20
// = 0.5, so t is 0.4. On a false return t is left untouched.
bool SegmentCrossing(const sPoint& a, const sPoint& b, const sPoint& c, const sPoint& d, double* t) {
  const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  const double denominator = rx * sy - ry * sx;
  // The denominator is the product of the two lengths and the sine of the angle between them, so
  // it vanishes for parallel segments and for one of no length. Segments that overlap on the same
  // line therefore count as not crossing.
  if (std::fabs(denominator) < 1e-20) return false;
  const double qx = c.x - a.x, qy = c.y - a.y;
  const double u = (qx * ry - qy * rx) / denominator;
  const double v = (qx * sy - qy * sx) / denominator;
  // The slack is on the parameters, not a distance. It lets a crossing exactly at an end survive
  // rounding, so that a path meeting a line at a shared vertex does not slip between two segments.
  // The clamp below then takes the overshoot off, and callers can count on t lying within 0 to 1.
  constexpr double kSlack = 1e-9;
  if (v < -kSlack || v > 1 + kSlack || u < -kSlack || u > 1 + kSlack) return false;
  *t = std::clamp(v, 0.0, 1.0);
  return true;
}

namespace {

// Bulge arcs are sampled with at most this many points each.
constexpr int32_t kMostArcSamples = 512;

// Adds the points strictly between p0 and p1; the caller already has p0 and adds p1 itself. The
// bulge is the tangent of a quarter of the sweep. For bulge 1 over a chord of 10 the sweep is pi,
// the radius 5 and the arc length 15.71; sampled at 2 that makes ceil(7.85) = 8 steps and 7 new
// points. A chord of 0 or less gives 16 steps.
void AppendBulgeSamples(std::vector<sPoint>& points, const sPoint& p0, const sPoint& p1, double bulge, double chord) {
  const double c = PlanDistance(p0, p1);
  const double sweep = 4 * std::atan(bulge);
  // A straight or zero-length piece adds nothing, and leaving here keeps the sine in the next
  // division away from zero.
  if (!(c > 0) || std::fabs(sweep) < 1e-9) return;
  const double radius = c / (2 * std::sin(std::fabs(sweep) / 2));
  // The centre lies left of the chord for an anticlockwise (positive) bulge.
  const double h = radius * std::cos(sweep / 2) * (sweep > 0 ? 1 : -1);
  // The centre is found from the middle of the chord by moving h along its left normal (-uy, ux).
  // For a sweep beyond a half turn the cosine in h changes sign, which puts the centre on the
  // other side of the chord as it must be.
  const sPoint m = MidPoint(p0, p1);
  const double ux = (p1.x - p0.x) / c, uy = (p1.y - p0.y) / c;
  const sPoint centre{m.x - uy * h, m.y + ux * h, 0.0};
  const double start = Bearing(centre, p0);
  const double length = std::fabs(sweep) * radius;
  const int32_t n =
      std::clamp(static_cast<int32_t>(std::ceil(length / (chord > 0 ? chord : length / 16))), 2, kMostArcSamples);
  // Nothing here may read p0 any more: the constructor passes points_.back(), and a push_back that
  // makes the vector grow leaves that reference dangling. Radius, centre and start angle are all
  // worked out before the loop for that reason.
  for (int32_t i = 1; i < n; ++i) points.push_back(PolarPoint(centre, start + sweep * i / n, radius));
}

}  // namespace

// A null line leaves the path empty, which the other methods accept. Heights are dropped: every
// point is stored with z = 0, so lengths are plan lengths.
SightPath::SightPath(const sPLine* line, double chord) {
  if (!line) return;
  for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next) {
    const sPoint p{v->x, v->y, 0.0};
    // Coincident neighbours are dropped so that a segment built here has a length, and with it a
    // bearing and a tangent.
    if (!points_.empty() && PlanDistance(points_.back(), p) < 1e-9) continue;
    // The bulge of an arc is kept on the vertex where the arc begins, hence the look back at the
    // previous vertex. If that vertex was dropped as a duplicate its bulge still counts, and the
    // arc starts from the stored point at the same place.
    if (!points_.empty() && v->Previous && v->Previous->Bulge != 0)
      AppendBulgeSamples(points_, points_.back(), p, v->Previous->Bulge, chord);
    points_.push_back(p);
  }
  Rebuild();
}

// Keeps the class invariant: lengths_ has one entry for each point, starts at 0 and never
// decreases. Whatever changes points_ has to end here, as At, Nearest and the crossings index both
// vectors with the same i. Points at 0, 10 and 25 along a line give {0, 10, 25}.
void SightPath::Rebuild() {
  lengths_.assign(points_.size(), 0.0);
  for (size_t i = 1; i < points_.size(); ++i) lengths_[i] = lengths_[i - 1] + PlanDistance(points_[i - 1], points_[i]);
}

// Finds the segment that holds the distance and measures on from its first point. With lengths {0,
// 10, 25}, 12 lies 2 into the second segment; 30 uses that same segment and ends 5 beyond the last
// point; -3 uses the first one and ends 3 before the start. An empty path gives a default point,
// and a single point gives itself, both with direction 0.
sPoint SightPath::At(double distance, double* direction) const {
  if (points_.empty()) {
    if (direction) *direction = 0;
    return sPoint{};
  }
  if (points_.size() == 1) {
    if (direction) *direction = 0;
    return points_[0];
  }
  size_t i = 0;
  if (distance <= 0) {
    i = 0;
  } else if (distance >= Length()) {
    i = points_.size() - 2;
  } else {
    // upper_bound finds the first length greater than the distance, so a distance exactly at an
    // inner vertex falls to the segment that leaves it, and the tangent is the outgoing one. With
    // {0, 10, 25} and 10 it stops at index 2, giving i = 1.
    i = static_cast<size_t>(std::upper_bound(lengths_.begin(), lengths_.end(), distance) - lengths_.begin()) - 1;
    i = std::min(i, points_.size() - 2);
  }
  const double bearing = Bearing(points_[i], points_[i + 1]);
  if (direction) *direction = bearing;
  return PolarPoint(points_[i], bearing, distance - lengths_[i]);
}

double SightPath::TangentAt(double distance) const {
  double direction = 0;
  At(distance, &direction);
  return direction;
}

// Projects p on every segment, holds the foot within the segment and keeps the closest. For the
// segment (0, 0)-(10, 0) and p = (4, 3), t is 0.4 and the distance along is 4. Unlike At, it does
// not carry on beyond the ends: a point past an end gives that end. An empty path hands p back
// with 0.
double SightPath::Nearest(const sPoint& p, sPoint* on) const {
  if (points_.empty()) {
    if (on) *on = p;
    return 0;
  }
  double best = std::numeric_limits<double>::max(), along = 0;
  sPoint nearest = points_[0];
  for (size_t i = 0; i + 1 < points_.size(); ++i) {
    const sPoint& a = points_[i];
    const sPoint& b = points_[i + 1];
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l2, 0.0, 1.0) : 0.0;
    const sPoint q{a.x + t * dx, a.y + t * dy, 0.0};
    const double d = PlanDistance(p, q);
    // The strict comparison gives equal distances to the earlier segment, so where a path passes p
    // twice at the same distance the first pass wins.
    if (d < best) {
      best = d;
      nearest = q;
      along = lengths_[i] + t * std::sqrt(l2);
    }
  }
  if (points_.size() == 1) nearest = points_[0];
  if (on) *on = nearest;
  return along;
}

// An empty path gives 0 as well, so test Empty() before using the result as an index. Of equally
// near vertices the earlier is returned.
size_t SightPath::NearestVertex(const sPoint& p) const {
  size_t best = 0;
  for (size_t i = 1; i < points_.size(); ++i)
    if (PlanDistance(points_[i], p) < PlanDistance(points_[best], p)) best = i;
  return best;
}

// Distances taken before the call no longer hold: what lay at d now lies at Length() - d.
void SightPath::Reverse() {
  std::reverse(points_.begin(), points_.end());
  Rebuild();
}

// Needs two points to have a direction to go on in; a shorter path, or a length that is zero,
// negative or NaN, changes nothing. The references into points_ are used up before Append can move
// the vector's storage.
void SightPath::Extend(double length) {
  if (points_.size() < 2 || !(length > 0)) return;
  const sPoint& a = points_[points_.size() - 2];
  const sPoint& b = points_.back();
  Append(PolarPoint(b, Bearing(a, b), length));
}

void SightPath::Append(const sPoint& p) {
  points_.push_back(sPoint{p.x, p.y, 0.0});
  Rebuild();
}

// Segments are tried in path order and do not overlap in distance, so the first one hit holds the
// smallest distance and the search can stop. Touching at an end counts, by the slack in
// SegmentCrossing. Without a crossing the outputs stay as they were.
bool SightPath::FirstSegmentCrossing(const sPoint& a, const sPoint& b, double* along, sPoint* at) const {
  for (size_t i = 0; i + 1 < points_.size(); ++i) {
    double t = 0;
    if (!SegmentCrossing(points_[i], points_[i + 1], a, b, &t)) continue;
    const double d = lengths_[i] + t * (lengths_[i + 1] - lengths_[i]);
    if (along) *along = d;
    if (at) *at = At(d);
    return true;
  }
  return false;
}

bool SightPath::FirstCrossing(const SightPath& other, double* along, sPoint* at) const {
  for (size_t i = 0; i + 1 < points_.size(); ++i) {
    // SegmentCrossing gives t within 0 to 1, so 2 stands for nothing found yet. All of the other
    // path's segments must be tried before the answer is taken, because their order says nothing
    // about which crossing comes first along this segment.
    double bestT = 2;
    for (size_t j = 0; j + 1 < other.points_.size(); ++j) {
      double t = 0;
      if (SegmentCrossing(points_[i], points_[i + 1], other.points_[j], other.points_[j + 1], &t) && t < bestT)
        bestT = t;
    }
    if (bestT > 1) continue;
    const double d = lengths_[i] + bestT * (lengths_[i + 1] - lengths_[i]);
    if (along) *along = d;
    if (at) *at = At(d);
    return true;
  }
  return false;
}

// The result is ascending without a sort: segments are taken in path order, and
// LineCircleParameters gives the smaller parameter first. A path that lies wholly inside or
// outside the circle gives an empty list.
std::vector<double> SightPath::CircleCrossings(const sPoint& centre, double radius) const {
  std::vector<double> found;
  for (size_t i = 0; i + 1 < points_.size() && found.size() < kMostCrossings; ++i) {
    double t[2];
    const int32_t n = LineCircleParameters(points_[i], points_[i + 1], centre, radius, t);
    for (int32_t k = 0; k < n && found.size() < kMostCrossings; ++k) {
      // A crossing at a shared vertex counts once, on the segment it ends.
      if (t[k] < 0 || t[k] > 1 || (t[k] == 0 && i > 0)) continue;
      found.push_back(lengths_[i] + t[k] * (lengths_[i + 1] - lengths_[i]));
    }
  }
  return found;
}

// What is written is the sampled points, not the vertices the path was read from, so indices into
// the source line do not apply to the result.
void SightPath::ToPLine(sPLine* out) const {
  sPLine::Empty(out);
  for (const sPoint& p : points_) sPLine::Add(out, p.x, p.y, 0.0);
}

// ---------------------------------------------------------------------------
// Types, records and names

namespace {

constexpr char kSource[] = "..\\jtn\\JTN_SightLines";
constexpr size_t kVisibilityNameChars = 250;
constexpr size_t kVisibilityNotesChars = 1000;
// The lists a sight-line walk follows are cut off here, whatever a drawing
// holds.
constexpr int32_t kMostListEntries = 100000;

// FindVisibilityType searches by the Type column, so the order of the rows is free, but the row
// with -1 must stay last as it ends the search. Rows with VisibilityFunctionNotAvailable still
// have a calculator, so an enabled standard of such a type does get a record. A row without a name
// yields an empty type name.
const VisibilityTypeRow kVisibilityTypes[] = {
    {1, CalculateApproachStoppingSightDistance, 0, u"Approach Stopping Sight Distance"},
    {4, CalculateForwardCirculatoryVisibility, 0, u"Forward Circulatory Visibility on Approach"},
    {5, CalculateBackwardCirculatoryVisibility, 0, u"Backward Circulatory Visibility on Approach"},
    {2, CalculateCirculatoryVisibility, 0, u"Circulatory Visibility on Roundabout"},
    {3, VisibilityFunctionNotAvailable, 0, nullptr},
    {6, CalculateNextExitCrossingVisibility, 0, u"Next Exit Crossing Visibility on Approach"},
    {10, CalculateApproachCrossingVisibility, 0, u"Approach Crossing Visibility"},
    {7, VisibilityFunctionNotAvailable, 0, u"Forward Fastest Line Visibility"},
    {17, VisibilityFunctionNotAvailable, 0, u"Minimum Backward Fastest Line Visibility"},
    {8, CalculateBackwardFastestLineVisibility, 0, u"Backward Fastest Line Visibility"},
    {18, CalculateMinimumBackwardFastestLineVisibility, 0, u"Minimum Backward Fastest Line Visibility"},
    {9, VisibilityFunctionNotAvailable, 0, u"Intersection Sight Distance"},
    {11, VisibilityFunctionNotAvailable, 0, u"Forward Intersection Visibility"},
    {12, VisibilityFunctionNotAvailable, 0, u"Previous Entry Visibility"},
    {13, VisibilityFunctionNotAvailable, 0, u"Forward Intersection Visibility At Entry"},
    {14, CalculatePreviousEntryVisibility, 0, u"Previous Entry Visibility on Approach"},
    {15, CalculatePreviousEntryLineOfSight, 0, u"Previous Entry Line Of Sight"},
    {999, CalculateAdhocVisibility, 0, u"Adhoc Visibility"},
    {-1, nullptr, 0, nullptr},
};

// Calls fn for each item until it returns false. The items must carry the list header that
// HeaderOf finds; their kind is not checked here, so a callback on a mixed list has to look at
// StructID first.
template <typename Fn>
void ForEachInList(const LinkedList& list, Fn fn) {
  int32_t walked = 0;
  for (void* item = list.Head; item && walked < kMostListEntries; ++walked) {
    // Read before fn runs, so the walk can go on even if fn unlinks the item or frees it.
    void* next = HeaderOf(item)->Next;
    if (!fn(item)) return;
    // An item linked to itself would otherwise be visited until the cut-off is reached.
    if (next == item) return;
    item = next;
  }
}

double Scale(const Junction* junction) { return CorvaldCadEntity::LengthScale(junction); }
// Offsets and right angles are multiplied by this to mirror them for the other driving convention.
// A null junction counts as the unmirrored case.
double SideSign(const Junction* junction) { return junction && junction->HostData.DrivingConvention == 2 ? -1 : 1; }

const DrawingSettings* SettingsOf(const Junction* junction) {
  return junction ? junction->HostData.DrawingSettings : nullptr;
}

// Never returns zero or a negative number, so SetVisibilityNotes can divide by it. A missing unit
// leaves values as they are.
double UnitFactor(const ScalingUnitDetails* unit) { return unit && unit->Factor > 0 ? unit->Factor : 1.0; }

std::u16string UnitAbbreviation(const ScalingUnitDetails* unit) {
  if (!unit) return {};
  char16_t text[64] = {};
  if (GetUnitAbbreviation(unit, text, 64) < 0) return {};
  text[63] = u'\0';
  return text;
}

// A failed lookup gives an empty string, not an error. Callers either join it as it is or, as
// VisibilityTypeName does, put a built-in text in its place.
std::u16string Message(int32_t id) {
  char16_t text[256] = {};
  if (GetQZCoreString(id, text, static_cast<int32_t>(sizeof text), nullptr, nullptr, nullptr, nullptr) < 0) return {};
  text[255] = u'\0';
  return text;
}

// The digits are plain single-byte characters, so widening them one by one is a complete
// conversion to UTF-16.
std::u16string Fixed2(double value) {
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.2f", value);
  return std::u16string(digits, digits + std::char_traits<char>::length(digits));
}

// The first record of the junction standard's list with the id.
template <typename Record>
const Record* FindInStandard(const Junction* junction, LinkedList JunctionStandard::*list, int32_t Record::*key,
                             int32_t id) {
  // The callback returns false at the first match, which ends the walk, so of two records with the
  // same id the earlier one counts. The cast takes the list to hold records of this type alone. A
  // junction without a standard simply finds nothing.
  const Record* found = nullptr;
  if (!junction || !junction->Standard) return nullptr;
  ForEachInList(junction->Standard->*list, [&](void* item) {
    const auto* record = static_cast<const Record*>(item);
    if (record->*key == id) found = record;
    return found == nullptr;
  });
  return found;
}

const TableData* FindTable(const Junction* junction, int32_t id) {
  return FindInStandard(junction, &JunctionStandard::TableDataList, &TableData::TableID, id);
}

const EquationData* FindEquation(const Junction* junction, int32_t id) {
  return FindInStandard(junction, &JunctionStandard::EquationDataList, &EquationData::EquationID, id);
}

// One more than the highest ID in use, so gaps are not filled: records 3 and 7 lead to 8, and an
// empty list to 1. At the largest int32 it stays there rather than overflow.
int32_t NextRecordId(const Junction* junction) {
  int32_t id = 0;
  ForEachInList(junction->HostData.Visibilities, [&](void* item) {
    if (IsVisibilityRecordKind(HeaderOf(item)->StructID))
      id = std::max(id, static_cast<const CorvaldVisibility*>(item)->ID);
    return true;
  });
  return id < std::numeric_limits<int32_t>::max() ? id + 1 : id;
}

void SetText(sChar** text, const std::u16string& value) { CopyTosChar(kSource, __LINE__, text, value.c_str()); }

}  // namespace

// The sentinel is tested before the match, so asking for type -1 gives null and not the closing
// row.
const VisibilityTypeRow* FindVisibilityType(int32_t type) {
  for (const VisibilityTypeRow& row : kVisibilityTypes) {
    if (row.Type == -1) return nullptr;
    if (row.Type == type) return &row;
  }
  return nullptr;
}

std::u16string VisibilityTypeName(int32_t type) {
  const VisibilityTypeRow* row = FindVisibilityType(type);
  if (!row || !row->Name) return {};
  if (row->NameMessage == 0) return row->Name;
  const std::u16string text = Message(row->NameMessage);
  return text.empty() ? std::u16string(row->Name) : text;
}

// Empty parts are left out together with their separator: a title "Mill Lane", an unnamed arm and
// a standard "Stopping" give "Mill Lane - Stopping". The length limit counts UTF-16 units.
std::u16string VisibilityRecordName(const Junction* junction, const JunctionArm* arm,
                                    const DesignStandard_Visibility* standard) {
  std::u16string name;
  for (const sChar* part : {junction ? junction->HostData.Title : nullptr, arm ? arm->Name : nullptr,
                            standard ? standard->Name : nullptr}) {
    const std::u16string text = sCharString(part);
    if (text.empty()) continue;
    if (!name.empty()) name += u" - ";
    name += text;
  }
  if (name.size() > kVisibilityNameChars) name.resize(kVisibilityNameChars);
  return name;
}

void ReleaseVisibilityLines(LinkedList* list) {
  if (list) DropJunctionPolylineList(list);
}

// A record is identified by three pointers together: standard, owner and arm, with a null arm for
// the sight lines of the junction as a whole. Pointers that are not yet restored do not match, and
// with create set a second record would be made, which is why CalculateJunctionVisibility calls
// Relink first.
CorvaldVisibility* FindOrCreateJunctionVisibility(Junction* junction, JunctionArm* arm,
                                                  DesignStandard_Visibility* standard, bool create, bool reset) {
  if (!junction) return nullptr;
  CorvaldVisibility* found = nullptr;
  ForEachInList(junction->HostData.Visibilities, [&](void* item) {
    if (!IsVisibilityRecordKind(HeaderOf(item)->StructID)) return true;
    auto* record = static_cast<CorvaldVisibility*>(item);
    if (record->Standard == standard && record->OwnerObject == junction && record->Arm == arm) found = record;
    return found == nullptr;
  });
  if (found) {
    // Reset drops the drawn lines and keeps the record, so its ID, its flags and any standard of
    // its own survive a recalculation.
    if (reset) {
      ReleaseVisibilityLines(&found->SplayLineList);
      ReleaseVisibilityLines(&found->VisibilityAreaList);
    }
    return found;
  }
  if (!create) return nullptr;
  CorvaldVisibility* record = nullptr;
  if (NewVisibility(&record, kStructIdJunctionVisibility, nullptr, kSource, __LINE__) != 1 || !record) return nullptr;
  // The ID is taken before the record joins the list, so that the record itself is not counted.
  record->ID = NextRecordId(junction);
  record->Type = standard ? standard->Type : 0;
  record->OwnerObject = junction;
  record->Arm = arm;
  // -1 marks a record that belongs to no arm. Relink and the navigation look up an arm for numbers
  // above 0, and the sort puts -1 ahead of the arms.
  record->ArmIndex = arm ? arm->ArmIndex : -1;
  record->Standard = standard;
  record->StandardID = standard ? standard->ID : 0;
  record->LengthUnit = CorvaldCadEntity::_1mm(junction);
  SetText(&record->Name, VisibilityRecordName(junction, arm, standard));
  // Linked in last, when every field that the searches through this list compare has been filled.
  AddToLList(record, &junction->HostData.Visibilities);
  return record;
}

// ---------------------------------------------------------------------------
// Speed and distance

double GetArmPathSpeed(const Junction* junction, const JunctionArm* arm, int32_t n) {
  // An index out of range, a missing arm and an inactive path all give 0, which the speed methods
  // take as no speed known. The factor turns the reporting unit into the internal speed unit.
  if (!arm || n < 0 || n >= kArmPathRecords) return 0;
  const JunctionArmPathRadius& path = arm->HUDValues.Paths[n];
  if (!path.Active) return 0;
  const DrawingSettings* settings = SettingsOf(junction);
  return path.Speed * UnitFactor(settings ? settings->ReportingSpeedUnits : nullptr);
}

// A negative methodOverride means the standard's own method. Speeds are in internal length units
// per second, a million to the metre, hence the factor of 1000000 on the arm's speeds: 10 there
// becomes 10000000 here.
double GetVisibilitySpeed(const Junction* junction, const JunctionArm* arm, const DesignStandard_Visibility* standard,
                          int32_t methodOverride) {
  if (!standard) return 0;
  const int32_t method = methodOverride >= 0 ? methodOverride : standard->SpeedMethod;
  double speed = 0;
  switch (method) {
    case 0: speed = standard->FixedSpeed; break;
    case 1: speed = arm ? arm->VisibilitySpeed * 1000000.0 : 0; break;
    case 2: speed = arm ? arm->Entry.SpeedLimit * 1000000.0 : 0; break;
    case 3: speed = GetArmPathSpeed(junction, arm, 1); break;
    case 4: speed = GetArmPathSpeed(junction, arm, 2); break;
    case 6: speed = GetArmPathSpeed(junction, arm, 3); break;
    case 7: speed = GetArmPathSpeed(junction, arm, 4); break;
    case 8: speed = GetArmPathSpeed(junction, arm, 5); break;
    // The mean of paths 1 and 2 when both are active, otherwise the one that is: 8000000 and
    // 12000000 give 10000000. Activity is asked for separately because a speed of 0 alone does not
    // tell an inactive path from one without a speed.
    case 5: {
      const bool one = arm && arm->HUDValues.Paths[1].Active, two = arm && arm->HUDValues.Paths[2].Active;
      const double v1 = GetArmPathSpeed(junction, arm, 1), v2 = GetArmPathSpeed(junction, arm, 2);
      speed = one && two ? (v1 + v2) / 2 : one ? v1 : two ? v2 : 0;
      break;
    }
    default: speed = 0; break;
  }
  if (!std::isfinite(speed)) speed = 0;
  if (speed > 0) return speed;
  // A distance that needs no speed still calculates.
  if (standard->DistanceMethod == 0) return 1.0;
  // A table of type 13 is entered with the diameter of the roundabout (see GetVisibilityDistance),
  // so a missing speed must not stop it. The 1.0 is a positive stand-by value and not a real
  // speed.
  if (standard->DistanceMethod == 2) {
    const TableData* table = FindTable(junction, standard->TableID);
    if (table && table->TableType == 13) return 1.0;
  }
  return speed;
}

// Returns 1 and sets the distance, or returns -1 and leaves it untouched, so that the caller's
// fixed distance stays in force. The result is in internal units, a million to the metre, before
// the drawing scale is applied.
int32_t EvaluateSightDistanceEquation(const EquationData* equation, const Junction*, const JunctionArm*, double speed,
                                      double* distance) {
  if (!equation || !distance) return -1;
  const TableData* table = equation->Table;
  double t = 2.5;
  double a = 0;
  const bool metricA = equation->EquationType == 10;
  a = metricA ? 3.4 : 11.2;
  // The cells are stored row by row, so [1] is the second column of the first row and
  // [TableColumns + 1] the second column of the second row. A table too small for either leaves
  // the default: 2.5 for t, and 3.4 or 11.2 for a.
  if (table && table->TableColumns > 1 && table->TableRows >= 1) t = TableCells(table)[1];
  if (table && table->TableColumns > 1 && table->TableRows >= 2) a = TableCells(table)[table->TableColumns + 1];
  // Turns internal units per second into km/h and mph: 10000000, which is 10 m/s, gives vk = 36
  // and vm = 22.37.
  const double vk = speed * 3.6 / 1000000.0;
  const double vm = speed * 3600.0 / 1609344000.0;
  double result = 0;
  switch (equation->EquationType) {
    case 1: result = speed; break;
    case 2:
      if (speed == 0) return -1;
      result = 1.0 / speed;
      break;
    case 10:
      if (a == 0) return -1;
      // At vk = 50 with the defaults t = 2.5 and a = 3.4 this is 34.75 + 28.68 = 63.43 m, stored
      // as about 63430000. Case 11 has the same shape in mph and feet, and 304800 internal units
      // make a foot.
      result = (0.278 * t * vk + 0.039 * vk * vk / a) * 1000000.0;
      break;
    case 11:
      if (a == 0) return -1;
      result = (1.468 * t * vm + 1.087 * vm * vm / a) * 304800.0;
      break;
    case 14: result = 0.278 * t * vk * 1000000.0; break;
    case 15: result = 1.468 * t * vm * 304800.0; break;
    default: return -1;
  }
  if (!std::isfinite(result)) return -1;
  *distance = result;
  return 1;
}

double GetVisibilityDistance(const Junction* junction, const JunctionArm* arm, double speed,
                             const DesignStandard_Visibility* standard, int32_t methodOverride) {
  if (!standard) return 0;
  const int32_t method = methodOverride >= 0 ? methodOverride : standard->DistanceMethod;
  // The fixed distance is set first and replaced when the equation or table gives a usable value.
  // An unknown method, a missing table or a failed lookup therefore all end with the fixed
  // distance.
  double distance = standard->FixedDistance;
  if (method == 1) {
    double value = 0;
    if (EvaluateSightDistanceEquation(FindEquation(junction, standard->EquationID), junction, arm, speed, &value) == 1)
      distance = value;
  } else if (method == 2) {
    if (const TableData* table = FindTable(junction, standard->TableID)) {
      double input = 0;
      bool use = false;
      // Type 13 is entered with the outside diameter, divided by the scale to bring a drawing
      // length back to internal units, and it applies to roundabouts alone. Types 10 and 12 are
      // entered with the speed; other types are not looked up.
      if (table->TableType == 13 && junction && junction->Type == kJunctionKindRoundabout) {
        input = 2 * JunctionRoundabout::OutsideETWRadius(junction) / Scale(junction);
        use = true;
      } else if (table->TableType == 10 || table->TableType == 12) {
        input = speed;
        use = true;
      }
      double value = 0;
      if (use && ExtractTableDataValue(const_cast<TableData*>(table), input, &value) == 1 && std::isfinite(value))
        distance = value;
    }
  }
  // The scale is applied once, here, for all methods. Callers get drawing units and must not scale
  // the result again.
  return distance * Scale(junction);
}

// ---------------------------------------------------------------------------
// Notes and completion

void SetVisibilityNotes(CorvaldVisibility* record, const Junction* junction, double speed, double distance) {
  if (!record) return;
  // A standard of the record's own, made when its subject is moved, takes precedence over the
  // shared one.
  const DesignStandard_Visibility* standard = record->OwnStandard ? record->OwnStandard : record->Standard;
  const DrawingSettings* settings = SettingsOf(junction);
  const ScalingUnitDetails* lengthUnit = settings ? settings->ReportingUnits : nullptr;
  const ScalingUnitDetails* speedUnit = settings ? settings->ReportingSpeedUnits : nullptr;
  // Names and messages are data: joined as they stand, never used as formats.
  std::u16string text = Message(10156);
  if (record->Flags & kVisibilityModified) text += u" (" + Message(11412) + u") ";
  text += u"\n'";
  text += standard ? sCharString(standard->Name) : Message(10481);
  text += u"'";
  // Undoes the scale from GetVisibilityDistance before going to the reporting unit. A distance or
  // speed that comes to practically nothing has its line left out, so no "0.00" is shown.
  const double shownDistance = distance / Scale(junction) / UnitFactor(lengthUnit);
  if (shownDistance > 0.00001)
    text += u"\n" + Message(10459) + u" " + Fixed2(shownDistance) + u" " + UnitAbbreviation(lengthUnit);
  const double shownSpeed = speed / UnitFactor(speedUnit);
  if (shownSpeed > 0.00001)
    text += u"\n" + Message(10464) + u" " + Fixed2(shownSpeed) + u" " + UnitAbbreviation(speedUnit);
  if (text.size() > kVisibilityNotesChars) text.resize(kVisibilityNotesChars);
  SetText(&record->Notes, text);
  VisibilityLocation& subject = record->Subject;
  // The grip normally sits on the point itself. For symbol 3 it is set 3000000 internal units, 3
  // m, behind the point, against its direction. MoveVisibilitySubject allows for the same 3 m, so
  // the two values have to change together.
  subject.Grip = subject.Point;
  if (subject.Symbol == 3)
    subject.Grip = PolarPoint(subject.Point, subject.Direction + kPi, 3000000.0 * Scale(junction));
  subject.GripSet = 1;
}

namespace {

// The rule's height limits are kept as a base and a span: 600 and 1050 become Height 600 and Range
// 450. The cast makes the subtraction run in double, so extreme limits cannot overflow an integer.
void SetEnd(VisibilityLocation& end, const VisibilityLocationRule& rule, const sPoint& point, double direction,
            int32_t symbol) {
  end.Symbol = symbol;
  end.Active = 1;
  end.Point = sPoint{point.x, point.y, 0.0};
  end.Direction = direction;
  end.Height = rule.FixedHeightMin;
  end.Range = static_cast<double>(rule.FixedHeightMax) - rule.FixedHeightMin;
}

}  // namespace

// The common last step of a calculation: stores both ends, settles the flags and writes the notes.
// The record and standard must not be null, whereas the junction and arm may be.
void CompleteVisibility(CorvaldVisibility* record, const DesignStandard_Visibility* standard,
                        const Junction* junction, const JunctionArm* arm, const VisibilityEnds& ends, double speed,
                        double distance, bool objectSymbolCircleOnly) {
  const int32_t objectSymbol =
      objectSymbolCircleOnly ? (standard->Object.Symbol == 1 ? 1 : 0) : standard->Object.Symbol;
  SetEnd(record->Object, standard->Object, ends.ObjectPoint, ends.ObjectDirection, objectSymbol);
  SetEnd(record->Subject, standard->Subject, ends.SubjectPoint, ends.SubjectDirection, standard->Subject.Symbol);
  // The old hatch bit is cleared before the standard's is taken over, so hatching that has been
  // switched off in the standard does not linger on the record.
  record->Flags = (record->Flags & ~kVisibilityHatchArea) | (standard->Flags & kVisibilityStandardHatch);
  const int32_t junctionFlags2 = junction ? junction->Flags2 : 0;
  // Two switches have to be on: the junction's drawn bit, and the shown bit of the arm or, for a
  // record without an arm, of the junction. If either is off the record is filled in all the same
  // but loses kVisibilityCalculated.
  bool shown = false;
  if (arm)
    shown = (junctionFlags2 & kJunctionSightLinesDrawn) && (arm->Flags2 & kArmSightLinesShown);
  else
    shown = (junctionFlags2 & kJunctionSightLinesDrawn) && (junctionFlags2 & kJunctionSightLinesShown);
  if (shown)
    record->Flags |= kVisibilityCalculated;
  else
    record->Flags &= ~kVisibilityCalculated;
  // Has to come after both SetEnd calls, because it places the grip from the subject's new point,
  // symbol and direction.
  SetVisibilityNotes(record, junction, speed, distance);
}

// ---------------------------------------------------------------------------
// Location rules

double JunctionMillimetresToDrawing(const Junction* junction, double millimetres) {
  return junction ? millimetres * 1000.0 * Scale(junction) : millimetres;
}

// The tangent of the path 3 m on from the given point, or from its start if there is none. A
// negative k looks back along the path. A failed measurement gives 0.
double PathDirectionAhead(const sPLine* path, double k, const sPoint* point) {
  SightPath walk(path, 0);
  if (walk.Empty()) return 0;
  if (!walk.Usable()) return 0;
  // Measured on the polyline itself rather than the sampled walk, so that on
  // a bend the direction is the arc's own tangent, not a chord's.
  double from = 0.0;
  double tangent = 0.0;
  sPoint at{};
  if (point) {
    if (MinDistanceTosPLine(path, point, nullptr, nullptr, nullptr, &from, &tangent) != 1) return 0;
  } else if (GetPointAlongOnsPLine(path, path->FirstVertex, 0, 0, 0, 0, nullptr, nullptr, &at, &tangent) != 1) {
    return 0;
  }
  // If the place looked at falls off either end, the tangent already found at the point itself is
  // kept, so a point near an end still gets a direction.
  const double ahead = from + 3000000.0 * k;
  if (ahead >= 0 && ahead <= sPLineLength(path, nullptr)) {
    double there = 0.0;
    if (GetPointAlongOnsPLine(path, path->FirstVertex, 0, 0, 0, ahead, nullptr, nullptr, &at, &there) == 1)
      tangent = there;
  }
  return NormalisedAngle(tangent);
}

namespace {

// The source vertex nearest a point.
sPLineVertex* NearestSourceVertex(const sPLine* line, const sPoint& p) {
  sPLineVertex* best = nullptr;
  double bestDistance = std::numeric_limits<double>::max();
  for (sPLineVertex* v = line ? line->FirstVertex : nullptr; v; v = v->Next) {
    const double d = PlanDistance(v->Point, p);
    if (d < bestDistance) {
      bestDistance = d;
      best = v;
    }
  }
  return best;
}

int32_t VertexIndex(const sPLine* line, const sPLineVertex* vertex) {
  int32_t i = 0;
  for (const sPLineVertex* v = line->FirstVertex; v; v = v->Next, ++i)
    if (v == vertex) return i;
  return -1;
}

// A variable offset of the line through the entries (vertex, offset), put
// into line order; a later entry at the same vertex replaces an earlier one.
bool VariableOffset(const sPLine* line, std::vector<std::pair<sPLineVertex*, double>> entries, sPLine* out) {
  if (!sPLine::IsALine(line)) return false;
  // Keyed by position on the line so that entries may be given in any order and may coincide.
  // Entries at vertices 0, 4, 4 and 9 leave three rows, and the second entry at 4 is the one used.
  std::vector<std::pair<int32_t, sPlineVariableOffsetPoint>> table;
  for (const auto& [vertex, offset] : entries) {
    if (!vertex) continue;
    const int32_t index = VertexIndex(line, vertex);
    if (index < 0) continue;
    auto same = std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.first == index; });
    sPlineVariableOffsetPoint point{vertex, offset, 0.0, false};
    if (same != table.end())
      same->second = point;
    else
      table.emplace_back(index, point);
  }
  // A variable offset needs two distinct vertices to run between. With fewer, the caller falls
  // back on the inner definition line.
  if (table.size() < 2) return false;
  std::sort(table.begin(), table.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<sPlineVariableOffsetPoint> offsets;
  for (const auto& e : table) offsets.push_back(e.second);
  return CreateVariableOffsetsPline(out, line, offsets.data(), static_cast<int32_t>(offsets.size()), false, false);
}

// The vertex of the outer definition line at the entry's yield point.
sPLineVertex* OuterYieldVertex(const JunctionArm* arm) {
  const sPLine* line = &arm->Entry.CalculatedLines.OuterDefinitionLine;
  const int32_t index = arm->Entry.IntersectPoints.PointBVertex;
  if (index >= 0 && index < sPLine::Vertexes(line)) return sPLine::GetVertex(line, index);
  return NearestSourceVertex(line, arm->Entry.IntersectPoints.PointB);
}

// Used when no place can be worked out: halfway between the two points, facing at right angles to
// the line joining them. For A = (0, 0), B = (4, 0) and sign +1 that is (2, 0) with direction
// pi/2; the other driving convention faces the opposite way.
void Fallback(const Junction* junction, const JunctionArm* arm, sPoint* point, double* direction) {
  const JunctionArmIntersectPoints& ip = arm->Entry.IntersectPoints;
  *point = MidPoint(ip.PointA, ip.PointB);
  *direction = Bearing(ip.PointA, ip.PointB) + SideSign(junction) * kHalfPi;
}

// Which side of the line a-b the point lies on: +1 left, -1 right, 0 on it.
int32_t SideOf(const sPoint& a, const sPoint& b, const sPoint& p) {
  const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
  return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

}  // namespace

// Builds a path along the approach from the lateral rule, turns it to run from the junction
// outwards, and then goes along it. Without a reference the distance counts from the yield line;
// with one it is the radius of a circle round the reference. The two kinds of false differ:
// refused arguments or methods leave the outputs untouched, while a failed placing fills them from
// Fallback.
bool LocateVisibilityPoint(Junction* junction, JunctionArm* arm, const VisibilityLocationRule* rule, double distance,
                           sPoint* point, double* direction, int32_t lateralOverride, const sPoint* reference) {
  if (!junction || !arm || !rule || !point || !direction) return false;
  const double s = Scale(junction);
  const double sigma = SideSign(junction);
  const double e = rule->LateralOffset * s;
  const int32_t E = JunctionArm::EffectiveTotalEntryLanes(arm, false);
  const int32_t A = JunctionArm::EffectiveTotalApproachLanes(arm);
  int32_t n = std::clamp(rule->LaneNumber, 1, std::max(E, 1));
  // Position method 20 takes the last lane and 21 the first, whatever lane number the rule holds.
  // Lane E has no marking line beyond it to measure from, so the branches below use the outer
  // definition line when n is not less than E.
  if (rule->PositionMethod == 20) n = E;
  if (rule->PositionMethod == 21) n = 1;
  int32_t m = lateralOverride >= 0 ? lateralOverride : rule->LateralMethod;
  // With a single lane there is no neighbour to measure from, so methods 1 and 2 turn into 0 and
  // 3. With several lanes method 1 is refused just below.
  if (E <= 1 && m == 1) m = 0;
  if (E <= 1 && m == 2) m = 3;
  if (m < 0 || m > 21 || m == 1 || (m >= 5 && m <= 19)) return false;

  const JunctionArmSideValues& entry = arm->Entry;
  const JunctionArmCalculatedLines& lines = entry.CalculatedLines;
  const JunctionArmIntersectPoints& ip = entry.IntersectPoints;
  const double roadWidth = entry.RoadLaneWidth;
  sPLine offset;
  bool made = false;
  bool extend = false;
  const sPLine* inner = &lines.InnerDefinitionLine;
  const sPLine* outer = &lines.OuterDefinitionLine;
  auto laneLine = [&](int32_t lane) -> const sPLine* {
    return lane >= 1 && lane <= kArmLanes ? &lines.Lanes[lane - 1].LaneMarkingLine : nullptr;
  };
  const bool laneMethods = rule->PositionMethod >= 20 && rule->PositionMethod <= 22;
  if (m == 0 && laneMethods && n < E) {
    const sPLine* base = laneLine(n);
    if (sPLine::IsALine(base)) {
      const sPLine* previous = n >= 2 ? laneLine(n - 1) : nullptr;
      // The other edge of lane n near the yield: the end of the marking line before it, or PointA
      // for the first lane.
      const sPoint R = previous && !sPLine::IsEmpty(previous) ? previous->LastVertex->Point : ip.PointA;
      SightPath path(base, 0);
      sPoint on;
      path.Nearest(R, &on);
      // The lane may be wider or narrower at the yield than on the road. Half of its measured
      // width there is used at the last entry, so the path stays midway: a road lane of 3.6 m and
      // a gap of 5 m give offsets of 1.8 and 2.5.
      const double d = PlanDistance(R, on);
      made = VariableOffset(base,
                            {{base->FirstVertex, -sigma / 2 * roadWidth},
                             {NearestSourceVertex(base, ip.PointH1), -sigma / 2 * roadWidth},
                             {NearestSourceVertex(base, R), -sigma / 2 * d}},
                            &offset);
    }
    extend = true;
  } else if (m == 0 && laneMethods) {
    // The outermost lane is measured from the outer line: half a road lane as far as the vertex
    // nearest PointH1, changing to half an entry lane at the yield vertex and holding that to the
    // end.
    made = VariableOffset(outer,
                          {{outer->FirstVertex, -sigma / 2 * roadWidth},
                           {NearestSourceVertex(outer, ip.PointH1), -sigma / 2 * roadWidth},
                           {OuterYieldVertex(arm), -sigma / 2 * entry.LaneWidth},
                           {outer->LastVertex, -sigma / 2 * entry.LaneWidth}},
                          &offset);
  } else if (m == 0 && rule->PositionMethod == 23) {
    // The middle of the whole approach, measured from the inner line: half of all A lanes on the
    // road, then half the distance from PointA to PointB at the yield. Two lanes of 3.5 m start
    // with an offset of 3.5.
    made = VariableOffset(inner,
                          {{inner->FirstVertex, sigma / 2 * A * roadWidth},
                           {NearestSourceVertex(inner, ip.PointH1), sigma / 2 * A * roadWidth},
                           {GetInnerDefinitionLineVertexAtPoint(junction, arm, &entry),
                            sigma / 2 * PlanDistance(ip.PointA, ip.PointB)},
                           {inner->LastVertex, sigma / 2 * PlanDistance(ip.PointA, ip.PointB)}},
                          &offset);
    extend = true;
  } else if (m == 2 && n < E) {
    // The rule's own offset applies at both ends, capped at the lane width so that the path stays
    // within its lane. In between, at the vertex nearest PointH1, it passes through the middle of
    // the lane.
    const sPLine* base = laneLine(n);
    if (sPLine::IsALine(base))
      made = VariableOffset(base,
                            {{base->FirstVertex, -sigma * std::min(e, roadWidth)},
                             {NearestSourceVertex(base, ip.PointH1), -sigma / 2 * roadWidth},
                             {base->LastVertex, -sigma * std::min(e, entry.LaneWidth)}},
                            &offset);
    extend = true;
  } else if (m == 2) {
    made = VariableOffset(outer,
                          {{outer->FirstVertex, -sigma * std::min(e + junction->CurbOffset, roadWidth)},
                           {NearestSourceVertex(outer, ip.PointH1), -sigma / 2 * roadWidth},
                           {OuterYieldVertex(arm), -sigma * std::min(e, entry.LaneWidth)},
                           {outer->LastVertex, -sigma * std::min(e, entry.LaneWidth)}},
                          &offset);
  } else if (m == 3 || m == 20) {
    // One constant offset along the whole outer line, so no vertices need matching. The curb
    // offset is added because the rule's offset counts from beyond it.
    made = sPLine::IsALine(outer) && CreateOffsetsPline(&offset, outer, -sigma * (e + junction->CurbOffset), false,
                                                        false, false);
  } else if (m == 4 || m == 21) {
    made = VariableOffset(inner,
                          {{inner->FirstVertex, sigma * std::min(e, A * roadWidth)},
                           {NearestSourceVertex(inner, ip.PointH1), sigma * std::min(e, A * roadWidth)},
                           {GetInnerDefinitionLineVertexAtPoint(junction, arm, &entry), sigma * e},
                           {inner->LastVertex, sigma * e}},
                          &offset);
  }
  // Arcs are sampled at 300 mm in drawing units, which settles how closely the path and the lines
  // it is crossed with follow their curves.
  const double chord = CorvaldCadEntity::_1mm(junction) * 300;
  SightPath path;
  if (made && sPLine::IsALine(&offset)) path = SightPath(&offset, chord);
  sPLine::Drop(&offset);
  // No path could be built, for instance because the lane has no marking line: the inner
  // definition line takes over. It is lengthened as well, so that it too can reach the yield line.
  if (!path.Usable()) {
    sPLine fallback;
    GetInnerDefinitionLine(junction, arm, 0, &fallback);
    path = SightPath(&fallback, chord);
    sPLine::Drop(&fallback);
    extend = true;
  }
  // Some base lines may stop short of the yield line, so the path is lengthened by five lane
  // widths at that end. This has to come before the reversal, since Extend works on the last
  // point.
  if (path.Usable() && extend) path.Extend(5 * std::max(roadWidth, arm->Exit.RoadLaneWidth));
  // From here on distances grow away from the junction, back along the approach, which is why the
  // sight distance is added to the crossing below.
  path.Reverse();

  bool placed = false;
  double along = 0;
  if (path.Usable() && !reference) {
    SightPath yield(&lines.YieldLine, chord);
    sPoint x;
    double at = 0;
    bool found = yield.Usable() && path.FirstCrossing(yield, &at, &x);
    // Method 11 counts from the outer line of the crossing in place of the yield line. If the path
    // does not meet that line, the crossing with the yield line found above stays in use.
    if (rule->LongitudalMethod == 11 && (arm->Flags & kArmHasCrossings)) {
      SightPath crossing(&entry.Crossing.OuterLine, chord);
      double crossingAt = 0;
      if (crossing.Usable() && path.FirstCrossing(crossing, &crossingAt, &x)) {
        at = crossingAt;
        found = true;
      }
    }
    if (found && std::isfinite(at + distance)) {
      along = at + distance;
      placed = true;
    }
  } else if (path.Usable()) {
    // The circle can cut the path on both sides of the line from PointA to YieldOuterETWIntersect.
    // The first crossing that is not on the junction centre's side is taken, so the place found
    // lies out on the approach.
    const int32_t centreSide = SideOf(ip.PointA, ip.YieldOuterETWIntersect, junction->Location);
    for (double at : path.CircleCrossings(*reference, distance)) {
      if (SideOf(ip.PointA, ip.YieldOuterETWIntersect, path.At(at)) != centreSide) {
        along = at;
        placed = true;
        break;
      }
    }
  }
  if (!placed) {
    Fallback(junction, arm, point, direction);
    return false;
  }
  double tangent = 0;
  *point = path.At(along, &tangent);
  // For symbol 3 the direction is taken 3 m nearer the junction, hence the negative factor on a
  // path that runs outwards. Half a turn is added afterwards in either case, to face the junction.
  if (rule->Symbol == 3) {
    sPLine line;
    path.ToPLine(&line);
    tangent = PathDirectionAhead(&line, -s, point);
    sPLine::Drop(&line);
  }
  *direction = tangent + kPi;
  return true;
}

// Works out the radius for a lane rule and hands it back as a point at that distance along +x from
// the centre, with direction 0. The real angle plays no part here. Anything but a roundabout is
// refused.
bool GetCirculatoryVisibilityRadius(const Junction* junction, const VisibilityLocationRule* rule, sPoint* point,
                                    double* direction, int32_t lateralOverride) {
  const JunctionRoundabout* r = AsRoundabout(junction);
  if (!r || r->Type != kJunctionKindRoundabout || !rule) return false;
  const int32_t N = std::clamp(r->CirculatoryLanes, 0, kCirculatoryLaneWidths);
  const double e = rule->LateralOffset * Scale(junction);
  int32_t n = std::clamp(rule->LaneNumber, 1, std::max(N, 1));
  if (rule->PositionMethod == 20) n = std::max(N, 1);
  if (rule->PositionMethod == 21) n = 1;
  int32_t m = lateralOverride >= 0 ? lateralOverride : rule->LateralMethod;
  if (N <= 1 && (m == 0 || m == 1)) m = 0;
  if (N <= 1 && m == 2) m = 3;
  auto width = [&](int32_t lane) { return lane >= 1 && lane <= kCirculatoryLaneWidths ? r->CirculatoryLaneWidths[lane - 1] : 0.0; };
  const double I = r->CentreIslandDiameter / 2 + r->ApronWidth + r->InsideLaneOffset;
  const double R = JunctionRoundabout::OutsideETWRadius(junction);
  // Adds the lanes inside lane n: with I = 15 and widths of 5 and 4, lane 2 begins at 20 and its
  // middle lies at 22.
  double In = I;
  for (int32_t k = 1; k < n; ++k) In += width(k);
  double radius = 0;
  switch (rule->PositionMethod) {
    // With R = 25, an outer lane of 5 and an offset of 1: method 0 gives 22.5, the middle of the
    // lane, method 3 gives 24 and method 4 gives 21. Other lateral methods give the outer edge
    // itself.
    case 20: radius = m == 0 ? R - width(std::max(N, 1)) / 2 : m == 3 ? R - e : m == 4 ? R - width(std::max(N, 1)) + e : R; break;
    case 21: radius = m == 0 ? I + width(1) / 2 : m == 3 ? I + width(1) - e : m == 4 ? I + e : I; break;
    case 22: radius = m == 0 ? In + width(n) / 2 : m == 3 ? In + e : m == 4 ? In + width(n) - e : In; break;
    case 23: {
      if (m == 0) {
        // The middle of the carriageway across at most four lanes: I = 10 and three lanes of 4
        // give 10 + 12 / 2 = 16.
        const int32_t k = N <= 1 ? 1 : std::min(N, 4);
        double sum = 0;
        for (int32_t lane = 1; lane <= k; ++lane) sum += width(lane);
        radius = I + sum / 2;
      } else {
        radius = m == 3 ? R - e : m == 4 ? I + e : 0;
      }
      break;
    }
    default: return false;
  }
  // A radius of 0 is the centre and is handed back as such (its callers
  // find no tangent to it); a negative one, an offset past the centre, is
  // no place at all.
  if (!(radius >= 0)) return false;
  if (point) *point = sPoint{junction->Location.x + radius, junction->Location.y, 0.0};
  if (direction) *direction = 0;
  return true;
}

// ---------------------------------------------------------------------------
// The driver

JunctionArm* GetFirstUsableArm(const Junction* junction, int32_t mask) {
  if (!junction) return nullptr;
  // Empty slots are passed over, so arms need not fill the table from the front. One set bit in
  // common with the mask is enough to rule an arm out.
  for (int32_t i = 0; i < kJunctionMaxArms; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    if (arm && !(arm->Flags & mask)) return arm;
  }
  return nullptr;
}

namespace {

// Restores the pointers of each record from the numbers it keeps: the arm from ArmIndex, the
// standard from StandardID. Pointers already set are left alone. A standard that is not found
// stays null and is looked for again on the next call.
void Relink(Junction* junction) {
  const JunctionStandard* standard = junction->Standard;
  ForEachInList(junction->HostData.Visibilities, [&](void* item) {
    if (!IsVisibilityRecordKind(HeaderOf(item)->StructID)) return true;
    auto* sight = static_cast<CorvaldVisibility*>(item);
    sight->OwnerObject = junction;
    if (!(sight->LengthUnit > 0)) sight->LengthUnit = CorvaldCadEntity::_1mm(junction);
    if (!sight->Arm && sight->ArmIndex > 0) sight->Arm = FindArmById(junction, sight->ArmIndex);
    if (!sight->Standard && standard) {
      DesignStandard_Visibility* found = nullptr;
      if (FindVisibilityStandard(sight->StandardID, kStructIdDesignStandardJunctionVisibility,
                                 &standard->VisibilityList, &found) == 1)
        sight->Standard = found;
    }
    return true;
  });
}

void CalculateOne(Junction* junction, JunctionArm* arm, DesignStandard_Visibility* standard,
                  VisibilityCalculator calculator) {
  CorvaldVisibility* record = FindOrCreateJunctionVisibility(junction, arm, standard, true, true);
  // The lines of every record passed in have been dropped by now, but new ones are worked out for
  // the current record alone. Navigation depends on this: it sets kVisibilityCurrent before it
  // asks for a recalculation.
  if (!record || !(record->Flags & kVisibilityCurrent)) return;
  if (!calculator(record, standard, junction, arm, 0)) record->Flags &= ~kVisibilityCalculated;
}

}  // namespace

int32_t ValidateJunctionVisibility(CorvaldCadEntity* record) {
  Junction* junction = AsJunction(record);
  if (!junction) return -1;
  Relink(junction);
  return 1;
}

// Runs the enabled standards over the junction: circulatory ones once, without an arm, and the
// rest for each arm that the mask does not rule out. Having no standard, or being told to skip,
// counts as success and returns 1; -1 means the record is no junction.
int32_t CalculateJunctionVisibility(CorvaldCadEntity* record, int32_t flags) {
  Junction* junction = AsJunction(record);
  if (!junction) return -1;
  // The trace of the derived products: the calculation's own call, or
  // another's (the browsing, a grip).
  RecordJunctionCall(flags & kVisibilityUsePendingFlags ? "CalculateVisibility" : "CalculateJunctionVisibility");
  JunctionStandard* design = junction->Standard;
  if (!design) return 1;
  // The pending options replace the flags passed in and are cleared as they are read, even if the
  // run is then suppressed, so a request to skip lasts for one run.
  if (flags & kVisibilityUsePendingFlags) {
    flags = junction->HostData.VisibilityOptionFlags;
    junction->HostData.VisibilityOptionFlags = 0;
  }
  if (flags & kVisibilitySuppressNext) return 1;
  // Must come before the loops, because FindOrCreateJunctionVisibility compares pointers and would
  // make a second record for one whose pointers are still missing.
  Relink(junction);
  auto enabled = [](const DesignStandard_Visibility* standard) {
    return IsVisibilityStandardKind(standard->Header.StructID) && (standard->Flags & kVisibilityStandardEnabled);
  };
  ForEachInList(design->VisibilityList, [&](void* item) {
    auto* standard = static_cast<DesignStandard_Visibility*>(item);
    if (!enabled(standard) || standard->Type != kVisibilityTypeCirculatory) return true;
    const VisibilityTypeRow* row = FindVisibilityType(standard->Type);
    if (row && row->Calculator) CalculateOne(junction, nullptr, standard, row->Calculator);
    return true;
  });
  const int32_t arms = std::min(CountJunctionArms(junction), kJunctionMaxArms);
  for (int32_t i = 0; i < arms; ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    // Arms are expected to fill the table from the front, so the first empty slot ends the run.
    if (!arm) break;
    if (arm->Flags & kSightLineArmMask) continue;
    ForEachInList(design->VisibilityList, [&](void* item) {
      auto* standard = static_cast<DesignStandard_Visibility*>(item);
      if (!enabled(standard) || standard->Type == kVisibilityTypeCirculatory) return true;
      const VisibilityTypeRow* row = FindVisibilityType(standard->Type);
      if (row && row->Calculator) CalculateOne(junction, arm, standard, row->Calculator);
      return true;
    });
  }
  return 1;
}

int32_t DropArmVisibility(Junction* junction, JunctionArm* arm) {
  if (!junction || !arm) return -1;
  // Collected first and freed afterwards, so that the list is not altered while it is being
  // walked. Records match by their arm pointer; one that holds just the arm's number is not taken.
  std::vector<CorvaldVisibility*> dropped;
  ForEachInList(junction->HostData.Visibilities, [&](void* item) {
    if (!IsVisibilityRecordKind(HeaderOf(item)->StructID)) return true;
    auto* record = static_cast<CorvaldVisibility*>(item);
    if (record->OwnerObject == junction && record->Arm == arm) dropped.push_back(record);
    return true;
  });
  for (CorvaldVisibility* record : dropped) {
    // Unlinking comes first because it needs the record's own links, which are gone once the
    // memory is released.
    RemoveFromList(record);
    ReleaseVisibility(record);
    ReleaseMemory(record, kSource, __LINE__);
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Grips

namespace {

// The record a grip stands for: the one attached to it when that is still a
// record of the junction, else the junction's record with the grip's number.
CorvaldVisibility* GripRecord(Junction* junction, const DwgEntityGrip* grip) {
  // The whole list is walked without stopping at a number, since a match by pointer further on
  // takes precedence. The grip's pointer is compared and never followed, so one left over from a
  // deleted record does no harm.
  CorvaldVisibility* byPointer = nullptr;
  CorvaldVisibility* byNumber = nullptr;
  ForEachInList(junction->HostData.Visibilities, [&](void* item) {
    if (!IsVisibilityRecordKind(HeaderOf(item)->StructID)) return true;
    auto* record = static_cast<CorvaldVisibility*>(item);
    if (item == grip->DragObject) byPointer = record;
    if (!byNumber && record->ID == grip->Number) byNumber = record;
    return true;
  });
  return byPointer ? byPointer : byNumber;
}

}  // namespace

int32_t IgnoreVisibilityObjectGrip(Junction*, DwgEntityGrip*, const sPoint*) { return -1; }

// Turns the dragged position into an angle and a lane in a standard of the record's own, then
// recalculates that one record. Returns 1 once the calculator has run, even if it found no result;
// the calculated flag tells the difference.
int32_t MoveVisibilitySubject(Junction* junction, DwgEntityGrip* grip, const sPoint* point) {
  if (!junction || !grip || !point || !std::isfinite(point->x) || !std::isfinite(point->y)) return -1;
  CorvaldVisibility* record = GripRecord(junction, grip);
  if (!record || record->Header.StructID != kStructIdJunctionVisibility) return -1;
  if (!record->Standard && junction->Standard) {
    DesignStandard_Visibility* found = nullptr;
    if (FindVisibilityStandard(record->StandardID, kStructIdDesignStandardJunctionVisibility,
                               &junction->Standard->VisibilityList, &found) == 1)
      record->Standard = found;
  }
  if (!record->Standard) return -1;
  // Only the subject of a circulatory sight line moves; the check comes
  // before a copy is made so that a refused move leaves nothing behind.
  const DesignStandard_Visibility* rules = record->OwnStandard ? record->OwnStandard : record->Standard;
  if (rules->Type != kVisibilityTypeCirculatory) return -1;
  // The standard is shared by other records, so the move is written to a private copy. Later moves
  // reuse that copy.
  if (!record->OwnStandard) {
    DesignStandard_Visibility* copy = nullptr;
    if (NewVisibilityStandard(&copy, kStructIdDesignStandardJunctionVisibility, record->Standard, kSource,
                              __LINE__) != 1 ||
        !copy)
      return -1;
    // The copy is the record's own: it stands in no list.
    HeaderOf(copy)->Next = HeaderOf(copy)->Previous = nullptr;
    HeaderOf(copy)->Owner = nullptr;
    record->OwnStandard = copy;
  }
  DesignStandard_Visibility* own = record->OwnStandard;
  const double a = Scale(junction);
  const DrawingSettings* settings = SettingsOf(junction);
  // The base angle is stored in thousandths of a degree and cut to whole degrees: 45600 counts as
  // 45.
  const double b = settings ? std::trunc(settings->AngleBase / 1000.0) * kDegreesToRadians : 0.0;
  const sPoint& centre = junction->Location;
  double epsilon = 0;
  const double subjectRadius = PlanDistance(centre, record->Subject.Point);
  // For symbol 3 the grip stands 3 m behind the point, so the angle those 3 m take up at the
  // subject's radius is allowed for: at 15 m that is 3 / 15 = 0.2 radians. The radius is tested
  // because a subject on the centre has none to divide by.
  if (record->Subject.Symbol == 3 && subjectRadius > 0)
    epsilon = a * 3000000.0 / subjectRadius * SideSign(junction);
  own->Subject.LongitudalMethod = 12;
  // The offset is an angle in degrees over the length scale, measured back
  // from a quarter turn past the base angle as it stands (not wrapped into
  // one turn), and kept within the stored integer.
  const double degrees = -(Bearing(centre, *point) + epsilon - (b + kHalfPi)) * kRadiansToDegrees;
  // With base angle 0, no epsilon and the point straight along +x, the bearing 0 gives 90 degrees,
  // stored as 90000 at a length scale of 0.001. The clamp comes before the cast because converting
  // a double outside the int32 range is undefined.
  const double stored = std::clamp(degrees / a, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                    static_cast<double>(std::numeric_limits<int32_t>::max()));
  own->Subject.LongitudalOffset = static_cast<int32_t>(std::trunc(stored));
  int32_t armId = 0, lane = 0;
  double along = 0, heading = 0;
  sPoint lanePoint{};
  // The lane is taken over if the point lies in the junction and on no arm. The lane found counts
  // from 0 and the rule's from 1. Otherwise the rule keeps the lane it had.
  if (FindPositionInJunction(junction, point, 100000.0 * a, 0, &armId, &lane, &along, &lanePoint, &heading,
                             nullptr) == 1 &&
      armId <= 0)
    own->Subject.LaneNumber = lane + 1;
  const VisibilityTypeRow* row = FindVisibilityType(own->Type);
  if (!row || !row->Calculator) return -1;
  // The old lines go before the calculator runs. The ordinary run has this done by
  // FindOrCreateJunctionVisibility, which is not used here.
  ReleaseVisibilityLines(&record->SplayLineList);
  ReleaseVisibilityLines(&record->VisibilityAreaList);
  JunctionArm* arm = record->ArmIndex > 0 ? FindArmById(junction, record->ArmIndex, true) : nullptr;
  if (!row->Calculator(record, own, junction, arm, kVisibilityModified)) record->Flags &= ~kVisibilityCalculated;
  return 1;
}

// ---------------------------------------------------------------------------
// The host objects a junction controls

namespace {

int32_t RoadSurfaceOutput(Junction* junction, int32_t mode, void* progress) {
  return OutputRoadSurfaceLinesIfRoundabout(junction, mode, progress);
}
int32_t SignageOutput(Junction* junction, int32_t mode, void* progress) {
  return OutputJunctionSignage(junction, mode, progress);
}
int32_t TurnArrowOutput(Junction* junction, int32_t mode, void* progress) {
  return OutputJunctionTurnArrows(junction, mode, progress);
}
int32_t SurfaceConstruction(Junction* junction) { return BuildSurfaceConstructionLines(junction); }

// Built on first use, so there is no dependence on the order in which other static objects are set
// up. The table is shared by the whole program: a replacement applies to every junction.
ControlledEntityOutputs& Outputs() {
  static ControlledEntityOutputs outputs = DefaultControlledEntityOutputs();
  return outputs;
}

}  // namespace

ControlledEntityOutputs DefaultControlledEntityOutputs() {
  return ControlledEntityOutputs{SurfaceConstruction, RoadSurfaceOutput, SignageOutput, OutputJunctionLinage,
                                 TurnArrowOutput};
}

void SetControlledEntityOutputs(const ControlledEntityOutputs& outputs) { Outputs() = outputs; }

int32_t MaintainJunctionContolledEntities(CorvaldCadEntity* record, int32_t mode, void* progress) {
  Junction* junction = AsJunction(record);
  if (!junction) return -1;
  const ControlledEntityOutputs& out = Outputs();
  // The construction lines are built ahead of the hand-overs below, and are left out when the
  // state bit is already set. An entry that is null is passed over, here and in the loop.
  if (!(junction->RecalculationState & kStateSurfaceLines) && out.SurfaceConstruction) out.SurfaceConstruction(junction);
  // Each hand-over stands on its own: one that fails leaves the others to run.
  for (auto step : {out.RoadSurface, out.Signage, out.Markings, out.TurnArrows})
    if (step) step(junction, mode, progress);
  return 1;
}

// ---------------------------------------------------------------------------
// Stepping through the sight lines

namespace {

VisibilityNameComparison& NameComparison() {
  static VisibilityNameComparison compare = nullptr;
  return compare;
}

// Without a comparison set by SetVisibilityNameComparison the names are ordered by locale. A
// replacement must be a consistent ordering in the same sense (below zero when x comes first),
// because std::stable_sort depends on it.
int CompareNames(const CorvaldVisibility* a, const CorvaldVisibility* b) {
  const std::u16string_view x = sCharPtr(a->Name), y = sCharPtr(b->Name);
  if (VisibilityNameComparison compare = NameComparison()) return compare(x, y);
  return platform::CompareStringsLocale(x, y);
}

// The standard a record follows: its standard's ID, or its own Type.
int32_t StandardKey(const CorvaldVisibility* record) {
  return record->Standard ? record->Standard->ID : record->Type;
}

// A record with a failure message cannot be stepped to. A null current record lifts the test on
// the standard.
bool Usable(const CorvaldVisibility* record, const CorvaldVisibility* current, bool sameStandard) {
  if (record->FailureMessage != 0) return false;
  return !sameStandard || !current || StandardKey(record) == StandardKey(current);
}

}  // namespace

void SetVisibilityNameComparison(VisibilityNameComparison compare) { NameComparison() = compare; }

bool CompareVisibilityRecords(const CorvaldVisibility* a, const CorvaldVisibility* b) {
  if (a->ArmIndex != b->ArmIndex) return a->ArmIndex < b->ArmIndex;
  return CompareNames(a, b) < 0;
}

// Moves kVisibilityCurrent from one record to the next or previous in sorted order, then
// recalculates, as the lines are worked out for the current record alone. An empty selection
// returns 1, whereas finding no record that can be shown returns -1.
int32_t ProcessVisibilityNavigation(DrawingSettings*, CorvaldCadEntity* record, int32_t subCommand) {
  Junction* junction = AsJunction(record);
  if (!junction) return -1;
  if (junction->HostData.VisibilityOptionFlags & kVisibilityRecalculateFirst) {
    CalculateJunctionVisibility(record, 0);
    junction->HostData.VisibilityOptionFlags &= ~kVisibilityRecalculateFirst;
  }
  const bool sameStandard = subCommand == kVisibilityPreviousSameStandard || subCommand == kVisibilityNextSameStandard;
  const bool backward = subCommand == kVisibilityPreviousSameStandard || subCommand == kVisibilityPrevious;
  const bool known = subCommand >= kVisibilityPreviousSameStandard && subCommand <= kVisibilityNext;
  // Every record takes part: a junction may hold any number.
  std::vector<CorvaldVisibility*> records;
  const bool armsOnly = sameStandard && GetArmCount(junction) > 0;
  for (void* item = junction->HostData.Visibilities.Head; item; item = HeaderOf(item)->Next) {
    auto* sight = static_cast<CorvaldVisibility*>(item);
    // When stepping within one standard on a junction with arms, records without an arm stay out
    // of the round. They still lose the current flag here, since the clearing further down reaches
    // the collected records alone.
    if (armsOnly && sight->ArmIndex <= 0) {
      sight->Flags &= ~kVisibilityCurrent;
      junction->Flags2 |= kJunctionSightLinesShown;
      continue;
    }
    records.push_back(sight);
  }
  if (records.empty()) return 1;
  // Stable, so records that compare equal keep their list order and repeated steps go through them
  // in the same sequence.
  std::stable_sort(records.begin(), records.end(), CompareVisibilityRecords);

  const int32_t n = static_cast<int32_t>(records.size());
  int32_t current = -1;
  // If several records are marked current, stepping forward starts from the first of them and
  // stepping backward from the last.
  for (int32_t i = 0; i < n; ++i)
    if (records[static_cast<size_t>(i)]->Flags & kVisibilityCurrent) {
      current = i;
      if (!backward) break;
    }
  for (CorvaldVisibility* sight : records) sight->Flags &= ~kVisibilityCurrent;

  CorvaldVisibility* found = nullptr;
  // With nothing current the first usable record is taken, whichever command was given.
  if (current < 0) {
    for (CorvaldVisibility* sight : records)
      if (Usable(sight, nullptr, false)) {
        found = sight;
        break;
      }
  } else {
    if (!known) return -1;
    const CorvaldVisibility* from = records[static_cast<size_t>(current)];
    // One full turn round the list: the current record itself is the last
    // one looked at.
    for (int32_t step = 1; step <= n && !found; ++step) {
      // In C++ the remainder of a negative number is negative, so n is added and the remainder
      // taken again: from record 0 of 5, one step back is -1, then 4. Step n comes round to the
      // current record, which is chosen again if no other fits.
      const int32_t i = ((current + (backward ? -step : step)) % n + n) % n;
      if (Usable(records[static_cast<size_t>(i)], from, sameStandard)) found = records[static_cast<size_t>(i)];
    }
  }
  if (!found) return -1;

  // The current, drawn and shown bits have to be set before RecalculateJunction: CalculateOne
  // passes over records that are not current, and CompleteVisibility reads the other two to decide
  // on kVisibilityCalculated.
  found->Flags |= kVisibilityCurrent;
  junction->Flags2 |= kJunctionSightLinesDrawn;
  JunctionArm* arm = found->ArmIndex > 0 ? (found->Arm ? found->Arm : FindArmById(junction, found->ArmIndex)) : nullptr;
  if (arm)
    arm->Flags2 |= kArmSightLinesShown;
  else
    junction->Flags2 |= kJunctionSightLinesShown;
  junction->Flags |= kJunctionSightLinesDue;
  RecalculateJunction(record, 0);
  // Set after the recalculation, because a calculation that takes up the pending options sets the
  // whole field to 0 and would lose the bit.
  junction->HostData.VisibilityOptionFlags |= kVisibilityNavigated;
  UpdateEditJunction(record, nullptr);
  return 1;
}
