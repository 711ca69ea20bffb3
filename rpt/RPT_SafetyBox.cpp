// The clearance polygon kept around an aircraft: from the plan outline of its
// body (nose towards -x, the +y half used and mirrored) and five offsets.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Paths.h"
#include "Reports.h"
#include "db/DB_Components.h"
#include "db/DB_Library.h"
#include "db/DB_ObjectMap.h"
#include "lib_dwg.h"
#include "rpt/RPT_OutlineBuilder.h"
#include "rpt/RPT_OutlineModel.h"

namespace {

constexpr int32_t kMinimumOutlinePoints = 17;
constexpr int32_t kConstructionFailed = 255;
// Compared with the cross product of two unit directions, which is the sine of the turn: -0.1 is a
// right turn of about 5.7 degrees.
constexpr double kCornerTurn = -0.1;
constexpr int32_t kBodyGroup = -2;
constexpr int32_t kDetailedBodyGroup = -13;

// Walks from one vertex towards another the shorter way round the ring.
class RingWalk {
 public:
  // At(0) is the start and At(Steps()) the goal. On a ring of 20 the walk from 2 to 18 has a
  // distance of 16, so it goes backwards in 4 steps: 2, 1, 0, 19, 18.
  RingWalk(int32_t n, int32_t from, int32_t to) : n_(n), at_(from) {
    const int32_t diff = to - from;
    const int32_t distance = std::abs(diff);
    if (distance < n / 2.0) {
      step_ = diff > 0 ? 1 : -1;
      left_ = distance;
    } else {
      step_ = diff > 0 ? -1 : 1;
      left_ = n - distance;
    }
  }
  int32_t Step() const { return step_; }
  int32_t Steps() const { return left_; }
  // The remainder of a negative number is negative in C++, hence the second one: on a ring of 20,
  // -1 becomes 19.
  int32_t Wrap(int32_t i) const { return ((i % n_) + n_) % n_; }
  // The vertex k steps from the start.
  int32_t At(int32_t k) const { return Wrap(at_ + k * step_); }

 private:
  int32_t n_;
  int32_t at_;
  int32_t step_ = 1;
  int32_t left_ = 0;
};

sPoint Direction(const sPoint& from, const sPoint& to) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double l = std::hypot(dx, dy);
  // Coincident points give a zero direction, which counts as no turn in the corner test below.
  return l > 0 ? sPoint{dx / l, dy / l, 0} : sPoint{0, 0, 0};
}

double Distance(const sPoint& a, const sPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

// Returns 1 with the box in `result`, -1 for a missing list or too few points, and
// kConstructionFailed when the lines do not form a box. `result` is emptied before `outline` is
// read, so the two must be different lists.
int32_t CalcAirCraftSafetyBox(const sPLine* outline, sPLine* result, double noseOffset, double cabinOffset,
                              double tailOffset, double wingOffset, double wingTipOffset) {
  if (!result) return -1;
  // A failure leaves the result empty, whatever it held before.
  DropsPLineVertexList(result);
  if (!outline) return -1;
  std::vector<sPoint> v;
  for (const sPLineVertex* p = outline->FirstVertex; p; p = p->Next) v.push_back({p->x, p->y, 0});
  if (v.size() < 2) return -1;
  const int32_t n = static_cast<int32_t>(v.size());
  if (n < kMinimumOutlinePoints) return -1;

  // The extremes: nose, tail and wing tip.
  int32_t N = 0, T = 0, W = 0, lowest = 0;
  // Strict comparisons keep the first of several equal extremes.
  for (int32_t i = 1; i < n; ++i) {
    if (v[i].x < v[N].x)
      N = i;
    else if (v[i].x > v[T].x)
      T = i;
    if (v[i].y < v[lowest].y)
      lowest = i;
    else if (v[i].y > v[W].y)
      W = i;
  }
  const double span = v[W].y - v[N].y;

  // The wing root: the last sharp right turn met walking from the tip to
  // the nose.
  int32_t R = N;
  int32_t previousCorner = -1;
  {
    const RingWalk walk(n, W, N);
    // The tip and the nose themselves are left out, so both neighbours of a tested vertex lie on
    // the walk. Without any corner R stays at the nose.
    for (int32_t k = 1; k < walk.Steps(); ++k) {
      const int32_t i = walk.At(k);
      const sPoint in = Direction(v[walk.At(k - 1)], v[i]);
      const sPoint out = Direction(v[i], v[walk.At(k + 1)]);
      const double z = in.x * out.y - in.y * out.x;
      if (z < kCornerTurn && Distance(v[i], v[N]) > 1) {
        previousCorner = R != N ? R : -1;
        R = i;
      }
    }
    // Two corners at nearly the same y are taken as the two ends of one step, and the one farther
    // back wins. With a span of 30 they must be within 0.3 in y and more than 3 apart in x.
    if (previousCorner >= 0 && std::fabs(v[previousCorner].y - v[R].y) <= 0.01 * span &&
        v[previousCorner].x - v[R].x > 0.1 * span)
      R = previousCorner;
  }

  // The end of the leading edge: the vertex nearest where the root's edge
  // reaches the tip's y.
  int32_t E = W;
  {
    const RingWalk toTip(n, R, W);
    const int32_t next = toTip.At(1);
    const sPoint d = Direction(v[R], v[next]);
    if (d.y != 0 && R != W) {
      // From a root at (10, 2) with direction (0.6, 0.8) and a tip at y = 18, t is 20 and X is
      // (22, 18). An edge parallel to x has no such point, and E stays at the tip.
      const double t = (v[W].y - v[R].y) / d.y;
      const sPoint X{v[R].x + t * d.x, v[W].y, 0};
      const RingWalk back(n, W, R);
      double best = -1;
      for (int32_t k = 1; k < back.Steps(); ++k) {
        const int32_t i = back.At(k);
        const double dist = Distance(v[i], X);
        if (best < 0 || dist < best) {
          best = dist;
          E = i;
        }
      }
    }
  }

  // The fuselage top between root and nose.
  int32_t F = R;
  if (R != N) {
    const RingWalk walk(n, R, N);
    double top = 0;
    bool found = false;
    for (int32_t k = 0; k < walk.Steps(); ++k) {
      const int32_t i = walk.At(k);
      // The root itself takes part, the nose does not. If no vertex has a positive y, F stays at
      // the root.
      if (v[i].y > 0 && (!found || v[i].y > top)) {
        top = v[i].y;
        F = i;
        found = true;
      }
    }
  }

  // The wing anchor: the vertex farthest ahead of the root-to-end line.
  int32_t A = R;
  {
    const sPoint V = Direction(v[R], v[E]);
    const RingWalk walk(n, E, R);
    double far = -1;
    for (int32_t k = 0; k < walk.Steps(); ++k) {
      const int32_t i = walk.At(k);
      const double along = (v[i].x - v[R].x) * V.x + (v[i].y - v[R].y) * V.y;
      const sPoint foot{v[R].x + along * V.x, v[R].y + along * V.y, 0};
      // The nose points towards -x, so a smaller x than the foot of the perpendicular means ahead
      // of the line. If no vertex qualifies, the anchor stays at the root.
      if (!(v[i].x < foot.x)) continue;
      const double dist = Distance(v[i], foot);
      if (dist > far) {
        far = dist;
        A = i;
      }
    }
  }

  // The lines, and their crossings (of the infinite lines).
  const double cabinY = v[F].y + cabinOffset;
  const sPoint cabin1{v[N].x - 10, cabinY, 0}, cabin2{v[T].x + 10, cabinY, 0};
  const sPoint V = Direction(v[R], v[E]);
  const sPoint M{-V.y, V.x, 0};
  const double reach = Distance(v[E], v[R]);
  const sPoint through{v[A].x + wingOffset * M.x, v[A].y + wingOffset * M.y, 0};
  const sPoint wing1{through.x - reach * V.x, through.y - reach * V.y, 0};
  const sPoint wing2{through.x + reach * V.x, through.y + reach * V.y, 0};
  const double tipY = v[W].y + wingTipOffset;
  const double length = v[T].x - v[N].x;
  const sPoint tip1{v[W].x - length, tipY, 0}, tip2{v[W].x + length, tipY, 0};
  sPoint P2, P3;
  // A zero reach is tested first because the wing line would then be a single point without a
  // direction.
  if (reach == 0 || CalcIntersectionPt(&cabin1, &cabin2, &wing1, &wing2, &P2) != 0 ||
      CalcIntersectionPt(&wing1, &wing2, &tip1, &tip2, &P3) != 0)
    return kConstructionFailed;
  // A small nose offset must not put the front edge behind the crossing of the cabin and wing
  // lines, or the outline would fold back on itself.
  const sPoint P1{std::min(v[N].x - noseOffset, P2.x), cabinY, 0};
  const sPoint P4{v[T].x + tailOffset, tipY, 0};
  // Written as negated comparisons so that a NaN coordinate is rejected too.
  if (!(P4.x >= P3.x) || !(P3.y > P1.y)) return kConstructionFailed;

  for (const sPoint& p : {P1, P2, P3, P4}) sPLine::Add(result, p.x, p.y, 0);
  // The mirrored half runs backwards so that the ring continues from tail to nose; with P1
  // repeated the box has nine vertices.
  for (const sPoint& p : {P4, P3, P2, P1}) sPLine::Add(result, p.x, -p.y, 0);
  sPLine::Add(result, P1.x, P1.y, 0);
  result->Closed = 1;
  return 1;
}

int32_t BuildSafetyBoxOutline(PathHeader* path, SubReport_Header* subReport, ShapeOutlines* model) {
  if (!path || !path->SpineVehicle || !path->VehicleData || !model) return 1;
  SafetyReportOffsets defaults{};
  GetDefaultSafetyReportOffsets(path, &defaults);
  int32_t offsets[5] = {defaults.NoseOffset, defaults.TailOffset, defaults.CabinOffset, defaults.WingOffset,
                        defaults.WingTipOffset};
  if (subReport && subReport->Header.StructID == 515) {
    const auto* box = static_cast<const SubReport_SafetyBox*>(subReport);
    const int32_t own[5] = {box->NoseOffest, box->TailOffest, box->CabinOffest, box->WingOffest, box->WingTipOffest};
    for (int32_t i = 0; i < 5; ++i)
      if (own[i] != 0) offsets[i] = own[i];
  }
  SpineVehicle* spine = path->SpineVehicle;
  LibraryFileDetails* library = path->VehicleData;
  const double scale = spine->DBUToDUFactor != 0 ? spine->DBUToDUFactor : 1;

  // The body groups of the units, from the last unit to the first.
  std::vector<ObjectMapEntry*> groups;
  for (int32_t kind : {kBodyGroup, kDetailedBodyGroup}) {
    for (int32_t i = spine->NumberOfSpines - 1; i >= 0; --i) {
      SpineUnit& u = SpineUnitsOf(spine)[i];
      // Neighbouring units can share one UnitOMID; skipping all but the last of them keeps their
      // shape groups from being collected twice.
      if (i + 1 < spine->NumberOfSpines && SpineUnitsOf(spine)[i + 1].UnitOMID == u.UnitOMID) continue;
      ObjectMapEntry* unitEntry = GetSpineUnitsOMEntry(library, &u);
      if (!unitEntry) continue;
      for (ObjectMapEntry* g = GetNextOrderedChild(library, unitEntry, 1, kStructIdShapeGroup, nullptr); g;
           g = GetNextOrderedChild(library, unitEntry, 1, kStructIdShapeGroup, g)) {
        const auto* group = MappedRecordAs<const ShapeGroup>(library, g, kStructIdShapeGroup);
        if (group && group->General.TypeID == kind) groups.push_back(g);
      }
    }
    // The detailed body groups are looked for when no unit has a plain one, so the two kinds are
    // not mixed.
    if (!groups.empty()) break;
  }
  if (groups.empty()) return 1;
  // Ends the list, as GetShapeOutLine is given the array without a count.
  groups.push_back(nullptr);

  ShapeOutlines* body = nullptr;
  GetShapeOutLine(path, nullptr, nullptr, 0, 0, 0, outline_kind::kShapes, 1, groups.data(), nullptr, &body);
  const ShapePolyLine* only = nullptr;
  int32_t elements = 0;
  for (void* e = body ? body->Elements.Head : nullptr; e; e = HeaderOf(e)->Next) {
    ++elements;
    if (HeaderOf(e)->StructID == kStructIdShapePolyLine) only = static_cast<const ShapePolyLine*>(e);
  }
  // The construction needs one single outline. If the body comes out as several elements, or as
  // something other than a polyline, no box is added and the result is still 1.
  if (elements == 1 && only && only->VertexCount > 0) {
    sPLine outline;
    for (int32_t i = only->VertexCount - 1; i >= 0; --i) {
      sPoint p;
      PolarToPoint2D(&VerticesOf(only)[i].Offset, &p);
      sPLine::Add(&outline, p.x, p.y, 0);
    }
    outline.Closed = static_cast<uint8_t>(only->Closed);
    sPLine box;
    // The array holds the tail before the cabin, while the parameters take the cabin first, hence
    // the order 0, 2, 1, 3, 4.
    if (CalcAirCraftSafetyBox(&outline, &box, offsets[0] * scale, offsets[2] * scale, offsets[1] * scale,
                              offsets[3] * scale, offsets[4] * scale) == 1) {
      int32_t count = 0;
      for (const sPLineVertex* p = box.FirstVertex; p; p = p->Next) ++count;
      ShapePolyLine* polyline = nullptr;
      const sPolarPoint zero = LocationAt(0, 0);
      if (AddShapePolyLine(model, kFramePathPoint, 0, &zero, kAttachHeading, -1, count, &polyline) == 1 && polyline) {
        polyline->Closed = 1;
        int32_t i = 0;
        for (const sPLineVertex* p = box.FirstVertex; p; p = p->Next, ++i)
          AddOutlineVertex(model, p->x, p->y, 0, &VerticesOf(polyline)[i].Offset);
      }
    }
    box.Drop();
    outline.Drop();
  }
  ReleaseShapeOutline(&body);
  return 1;
}
