// Arm alignments from picked lines and the simple junction sub-commands.
#include "jtn/JTN_SubCommands.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "FollowPts.h"
#include "GlobalVariables.h"
#include "JunctionAccessors.h"
#include "Slots.h"
#include "clay/CLAY_Lists.h"
#include "clay/CLAY_Messages.h"
#include "dwg/DWG_BulgeArcs.h"
#include "dwg/DWG_Drawing.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_Junction.h"
#include "jtn/JTN_Signage.h"
#include "jtn/JTN_Utility.h"

namespace {

// Goes with __LINE__ into each CopyListStructsPline call, so a copied polyline can be traced to
// the place that asked for it.
constexpr char kSource[] = "..\\jtn\\JTN_SubCommands";

// Printed when a new arm's cursor is less than 1 mm from the centre, where the line between them
// gives no usable direction.
constexpr int32_t kZeroLengthArmMessage = 10223;

// Marker kinds.
constexpr int32_t kMarkerAdd = 1;
// A removal puts this marker up in a preview and clears it by the same kind once the removal is
// carried out, so both steps must use one value.
constexpr int32_t kMarkerRemove = 2;
// Shown on an arm's rumble strips when speed stripes are asked for there.
constexpr int32_t kMarkerRefused = 3;

// Arm bits.
constexpr int32_t kArmDeleted = 0x1;
// A dropped arm is passed over when arms claim a point by their yield lines, but the sector test
// still finds it. Deleted arms are left out of both.
constexpr int32_t kArmDropped = 0x2;
constexpr int32_t kArmSplitterIsland = 0x4;
constexpr int32_t kArmCrossings = 0x8;
constexpr int32_t kArmSlipLanes = 0x20;
constexpr int32_t kArmRumbleStrips = 0x40;
constexpr int32_t kArmSpeedStripes = 0x80;
// Set when a new alignment moves the blend point.
constexpr int32_t kArmBlendPointByUser = 0x100;

// The parts of an arm's calculation a sub-command asks to redo.
constexpr int32_t kCalculateSplitterIsland = 0x800;
// The commands clear these bits in CalculationFlags, they never set them. Writing 0 to the whole
// word asks for all parts of the arm at once.
constexpr int32_t kCalculateCrossings = 0x1000;
constexpr int32_t kCalculateRumbleStrips = 0x2000;
constexpr int32_t kCalculateSpeedStripes = 0x4000;
// Junction recalculation state: the arm order, the splitter islands.
constexpr int32_t kRecalculationArmsOrdered = 0x1;
constexpr int32_t kRecalculationIslands = 0x4;

// The two defaults are written only where a crossing's Type is still 0, so a type chosen earlier
// survives placing the crossing again.
constexpr int32_t kEntryCrossingDefault = 1;
constexpr int32_t kExitCrossingDefault = 99;

// Heights are ignored: closeness, radii and yield line ends are all judged in plan.
double Distance2D(const sPoint& a, const sPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }
// Positive when b lies counter-clockwise from a, negative when clockwise, 0 when they are
// parallel.
double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

double Bearing(const sPoint& from, const sPoint& to) {
  double angle = std::atan2(to.y - from.y, to.x - from.x);
  // atan2 gives -pi to pi. Bearings are sorted and compared, so the negative half is moved up: a
  // point straight below gives -pi/2, which becomes 3 pi/2.
  if (angle < 0) angle += 2 * std::numbers::pi;
  return angle;
}

// Where `angle` lies counter-clockwise from `start`, in [0, 2 pi).
double Sweep(double start, double angle) {
  // fmod keeps the sign of the difference, hence the correction after it. From 350 to 10 degrees
  // the difference is -340, and adding 360 gives a sweep of 20.
  double sweep = std::fmod(angle - start, 2 * std::numbers::pi);
  if (sweep < 0) sweep += 2 * std::numbers::pi;
  return sweep;
}

bool IsPreviewing(const Junction* junction) { return junction->HostData.IsDragging || junction->HostData.InJig; }

// The vertex must have a successor: a segment runs from v to v->Next, and the bulge stored on v
// belongs to it.
double SegmentLength(const sPLineVertex* v) {
  return v->Bulge == 0 ? Distance2D(v->Point, v->Next->Point) : BulgeArcLength(&v->Point, &v->Next->Point, v->Bulge);
}

sPoint PointOnSegment(const sPLineVertex* v, double along, double length) {
  // A segment without length goes through this branch even when it has a bulge, because the arc
  // branch divides by the length. The result is then its start point.
  if (v->Bulge == 0 || !(length > 0)) {
    const double t = length > 0 ? along / length : 0.0;
    return sPoint{v->x + (v->Next->x - v->x) * t, v->y + (v->Next->y - v->y) * t, v->z + (v->Next->z - v->z) * t};
  }
  sPoint point{};
  PointOnBulgeArcAtArcDistance(&v->Point, &v->Next->Point, v->Bulge, along, &point);
  // The height rises evenly with the arc distance, as it does on a straight segment.
  point.z = v->z + (v->Next->z - v->z) * along / length;
  return point;
}

// The distance along the polyline of its point nearest `point`.
double AlongOf(const sPLine* line, const sPoint& point) {
  sPoint nearest{};
  double distance = 0, along = 0, tangent = 0;
  sPLineVertex* vertex = nullptr;
  // A failed search gives 0, which callers cannot tell from a point at the start of the line.
  if (MinDistanceTosPLine(line, &point, &nearest, &distance, &vertex, &along, &tangent) != 1) return 0.0;
  return along;
}

// A polyline of the picked points.
void PickedLine(const LinkedList* points, sPLine* line) {
  int32_t guard = 0;
  // The count ends the walk even if the list is linked into a ring.
  for (const void* item = points ? points->Head : nullptr; item && guard < 100000; item = HeaderOf(item)->Next, ++guard) {
    // Nodes of another kind may stand in the list. They must be skipped before the cast, which is
    // right only for FollowPts.
    if (HeaderOf(item)->StructID != kStructIdFollowPts) continue;
    const auto* node = static_cast<const FollowPts*>(item);
    line->Add(node->Point.x, node->Point.y, node->Point.z, node->Bulge);
  }
  // No segment follows the last vertex, so a bulge picked there would describe nothing.
  if (line->LastVertex) line->LastVertex->Bulge = 0;
}

// The end of the yield line farther from the arm's intersection point: the
// kerb side of the carriageway.
bool YieldRayPoint(const JunctionArm* arm, const sPLine* yield, sPoint* point) {
  // False leaves the output point untouched, so callers use it only after a true result.
  if (sPLine::IsEmpty(yield)) return false;
  const sPoint& a = yield->FirstVertex->Point;
  const sPoint& b = yield->LastVertex->Point;
  *point = Distance2D(a, arm->IntersectPoint) >= Distance2D(b, arm->IntersectPoint) ? a : b;
  return true;
}

// True when the cursor lies on the intersection point's side of the ray
// from the centre through `through`.
bool OnIntersectSideOfRay(const Junction* junction, const JunctionArm* arm, const sPoint& through,
                          const sPoint& cursor) {
  // Both points are put on a side of the ray by the sign of a cross product. With the centre at
  // (0,0), the ray through (10,0) and the intersection point at (8,3), the latter gives 30. A
  // cursor at (5,1) gives 10 and is on the same side, one at (5,-1) gives -10 and is not. A point
  // exactly on the ray counts as positive.
  const sPoint& c = junction->Location;
  const double rx = through.x - c.x, ry = through.y - c.y;
  const double ip = Cross(rx, ry, arm->IntersectPoint.x - c.x, arm->IntersectPoint.y - c.y);
  const double cu = Cross(rx, ry, cursor.x - c.x, cursor.y - c.y);
  return (ip >= 0) == (cu >= 0);
}

// The arm is borrowed from the junction, so a list of these must not be used after an arm has been
// removed.
struct ArmBearing {
  JunctionArm* Arm;
  double Angle;
};

// The neighbours of entry i are entries i - 1 and i + 1, wrapping at the ends. That holds only
// because the result is sorted by bearing and has no deleted arms.
std::vector<ArmBearing> ArmsByBearing(const Junction* junction, bool fromTable) {
  std::vector<ArmBearing> arms;
  auto add = [&](JunctionArm* arm) {
    if (arm && !(arm->Flags & kArmDeleted)) arms.push_back({arm, Bearing(junction->Location, arm->IntersectPoint)});
  };
  if (fromTable) {
    // The first empty slot ends the table, while a deleted arm in it is merely skipped.
    for (int32_t i = 0; i < kJunctionMaxArms && junction->ArmTable[i].Arm; ++i) add(junction->ArmTable[i].Arm);
  } else {
    for (void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) add(static_cast<JunctionArm*>(item));
  }
  // Arms with equal bearings keep their order from the source, so the same junction gives the same
  // neighbours each time.
  std::stable_sort(arms.begin(), arms.end(), [](const ArmBearing& a, const ArmBearing& b) { return a.Angle < b.Angle; });
  return arms;
}

sPoint Midpoint(const sPoint& a, const sPoint& b) { return sPoint{(a.x + b.x) / 2, (a.y + b.y) / 2, 0}; }

// True when the cursor lies in the arm's sector: between the bearings of
// the midpoints to its neighbours' intersection points.
bool InSector(const Junction* junction, const std::vector<ArmBearing>& arms, size_t i, const sPoint& cursor) {
  const sPoint& c = junction->Location;
  const double own = arms[i].Angle;
  const double at = Bearing(c, cursor);
  // A single arm has no neighbour to share with and takes the whole plane. The modulo below would
  // otherwise make it its own neighbour.
  if (arms.size() == 1) return true;
  const JunctionArm* arm = arms[i].Arm;
  const JunctionArm* next = arms[(i + 1) % arms.size()].Arm;
  const JunctionArm* previous = arms[(i + arms.size() - 1) % arms.size()].Arm;
  // Take three arms at equal distance with bearings 0, 120 and 240 degrees. For the first arm the
  // boundaries are 60 and 300, and the sweep from 300 to 60 is 120. A cursor at 30 degrees sweeps
  // 90 and is inside, one at 90 degrees sweeps 150 and is outside.
  const double first = Bearing(c, Midpoint(arm->IntersectPoint, next->IntersectPoint));
  double second = 0;
  if (arms.size() == 2) {
    // One neighbour: the other boundary is the first's opposite, or its
    // perpendicular when the two arms run nearly straight across.
    const double apart = std::fabs(Sweep(own, arms[(i + 1) % 2].Angle) - std::numbers::pi);
    // Two arms at equal distance with bearings 0 and 90 degrees are not near a straight line, so
    // the boundaries are 45 and 225 degrees and each arm gets one half of the plane.
    second = first + (apart < 2 * std::numbers::pi / 180 ? std::numbers::pi / 2 : std::numbers::pi);
    if (std::fabs(Distance2D(Midpoint(arm->IntersectPoint, next->IntersectPoint), c)) < 1e-9)
      second = own + std::numbers::pi / 2;
  } else {
    second = Bearing(c, Midpoint(arm->IntersectPoint, previous->IntersectPoint));
  }
  // The sector runs from one boundary to the other through the arm's own
  // bearing.
  const double span = Sweep(second, first);
  // The sweep from second to first may cover the arm's side or the side opposite, depending on
  // which arm is asked. Testing the arm's own bearing settles it: when that falls outside the
  // span, the sector is the complement and the cursor's answer is turned round.
  const bool ownInside = Sweep(second, own) <= span;
  const bool cursorInside = Sweep(second, at) <= span;
  return ownInside ? cursorInside : !cursorInside;
}

void RefreshEditor(Junction* junction) {
  // Nothing is refreshed during a drag or jig, where the command runs again for each cursor
  // sample.
  if (!IsPreviewing(junction) && ::Settings && ::Settings->HostProductCode >= 1 && ::Settings->HostProductCode <= 5)
    EditJunction(nullptr, -1, -1, 0, nullptr);
}

bool AnyArm(const Junction* junction, int32_t flags) {
  for (const void* item = junction->Arms.Head; item; item = HeaderOf(item)->Next) {
    const auto* arm = static_cast<const JunctionArm*>(item);
    if (arm->Flags & kArmDeleted) continue;
    // With flags 0 one arm that is not deleted is enough. Otherwise an arm needs only one of the
    // bits given.
    if (flags == 0 || (arm->Flags & flags)) return true;
  }
  return false;
}

// Adding a feature needs some arm to put it on, while removing one needs an arm that carries it.
// This looks at the whole junction, not at the arm under the cursor. A code missing here is
// reported as not available, so a new command needs a case here as well as in
// JunctionProcessSimpleCommand.
bool Available(const Junction* junction, int32_t code) {
  switch (code) {
    case 5004:
    case 5010:
    case 5030: return true;
    case 5012:
    case 5013:
    case 5022:
    case 5025:
    case 5027:
    case 5031:
    case 5032:
    case 5033:
    case 5034:
    case 5035: return AnyArm(junction, 0);
    case 5015: return AnyArm(junction, kArmCrossings);
    case 5024: return AnyArm(junction, kArmRumbleStrips);
    case 5026: return AnyArm(junction, kArmSplitterIsland);
    case 5029: return AnyArm(junction, kArmSpeedStripes);
    case 5036: return AnyArm(junction, kArmSlipLanes);
    default: return false;
  }
}

// 5022 and 5027: a band of stripes ending at the cursor.
void PlaceStripes(Junction* junction, JunctionArm* arm, JunctionArmStripeSet* stripes, const sPoint& cursor,
                  int32_t flag, int32_t calculation, bool preview) {
  const double m = CorvaldCadEntity::_1m(junction);
  arm->Flags |= flag;
  if (stripes->Type == 0) stripes->Type = 1;
  // The length must be read before the offsets are overwritten. The present band decides, then the
  // stored Length, then 20 m, so moving a band keeps its size.
  double length = stripes->OuterOffset - stripes->InnerOffset;
  if (length <= 0) length = stripes->Length;
  if (length <= 0) length = 20 * m;
  stripes->Length = length;
  stripes->OuterOffset = CursorDistanceAlongArm(junction, arm, &cursor, 0.0);
  stripes->InnerOffset = stripes->OuterOffset - length;
  // A band that would start before 0 is pushed outwards at full length instead of being cut. With
  // a length of 20, a cursor at 50 gives 30 to 50, while one at 12 would give -8 to 12 and becomes
  // 0 to 20.
  if (stripes->InnerOffset < 0) {
    stripes->InnerOffset = 0;
    stripes->OuterOffset = length;
  }
  arm->CalculationFlags &= ~calculation;
  if (preview) {
    arm->PreviewFlags |= flag;
    const sPLine* inner = &arm->Entry.CalculatedLines.InnerDefinitionLine;
    // The dimension is drawn along this line, so without it the stripes still move but no
    // dimension is shown.
    if (!sPLine::IsEmpty(inner)) {
      const sPoint& start = arm->Entry.IntersectPoints.PointF1;
      SetGripDimensionAlongPolyline(junction, 1, &start, &cursor, inner, stripes->OuterOffset, u"%.2f",
                                    kDimensionOneShot, nullptr);
    }
  } else {
    arm->PreviewFlags &= ~flag;
  }
}

bool MarkBetweenFirstStripes(Junction* junction, int32_t kind, const JunctionArmStripeSet* stripes) {
  // The marker is spanned by the first two stripes of the set, with no point given.
  return AddJunctionMarker(junction, kind, nullptr, &stripes->Stripes[0], &stripes->Stripes[1]) == 1;
}

// Sub-command 5010: a new arm along the line from the cursor to the
// centre, its blend point at the cursor.
int32_t AddArmAtCursor(Junction* junction, const sPoint& cursor) {
  if (Distance2D(cursor, junction->Location) < CorvaldCadEntity::_1mm(junction)) {
    PrintMessageById(kZeroLengthArmMessage, nullptr, nullptr);
    return -1;
  }
  // Finds the lowest free index, so a number freed by a removed arm is used again. If all are
  // taken, the arm keeps the index it was created with.
  int32_t index = 1;
  while (index <= kJunctionMaxArms && FindArmById(junction, index)) ++index;
  JunctionArm* arm = nullptr;
  if (CreateJunctionArm(junction, &arm, nullptr, nullptr) != 1 || !arm) return -1;
  if (index <= kJunctionMaxArms) arm->ArmIndex = index;
  // Must be read before AddJunctionArm, after which the list is no longer a sign of an empty
  // junction.
  const bool first = !junction->Arms.Head;
  sPLine line;
  // The cursor comes first so that the alignment runs towards the centre, the direction the rest
  // of the code counts on.
  line.Add(cursor.x, cursor.y, cursor.z);
  line.Add(junction->Location.x, junction->Location.y, junction->Location.z);
  const int32_t added = AddJunctionArm(junction, arm, 1, &cursor, &line, 0);
  DropsPLineVertexList(&line);
  if (added != 1) {
    // An arm that was not accepted is still owned here and has to be released.
    DropJunctionArm(&arm);
    return -1;
  }
  if (first) junction->BaseArmIndex = arm->ArmIndex;
  UpdateEditJunction(junction, nullptr);
  return 1;
}

}  // namespace

bool CopyPolylineRange(const sPLine* polyline, double from, double to, sPLine* output) {
  // Written as a negation so that a NaN distance is refused too.
  if (!output || sPLine::IsEmpty(polyline) || !(to > from)) return false;
  double start = 0;
  for (const sPLineVertex* v = polyline->FirstVertex; v && v->Next; v = v->Next) {
    const double length = SegmentLength(v);
    const double a = std::max(from, start);
    const double b = std::min(to, start + length);
    // A segment of zero length inside the range is kept once the output has begun, so doubled
    // vertices survive, but it cannot start the output.
    if (b > a || (length == 0 && a == b && output->LastVertex)) {
      const double part = length > 0 ? (b - a) / length : 0.0;
      // A bulge is the tangent of a quarter of the arc's angle, so a cut arc needs a new one. Half
      // of a semicircle (bulge 1, angle pi) gets tan(pi / 8), about 0.414.
      const double bulge = v->Bulge == 0 ? 0.0 : std::tan(ArcAngleFromBulge(v->Bulge) * part / 4);
      const sPoint p = PointOnSegment(v, a - start, length);
      const sPoint q = PointOnSegment(v, b - start, length);
      // The output should come in empty. If it has vertices, its last one is taken as the start of
      // the first piece and p is not added.
      if (!output->LastVertex)
        output->Add(p.x, p.y, p.z, bulge);
      else
        output->LastVertex->Bulge = bulge;
      // The end vertex gets bulge 0 for now; the next piece, if there is one, writes its own bulge
      // there.
      output->Add(q.x, q.y, q.z, 0.0);
    }
    start += length;
    if (start >= to) break;
  }
  return output->FirstVertex != nullptr;
}

// Only the vertices are replaced. Direction, blend point and calculation flags stay as they are,
// unlike in UpdateJunctionArmAlignment.
int32_t SetJunctionArmAlignment(JunctionArm* arm, const DwgEntityPLine* entity) {
  if (!arm || !entity) return -1;
  DropsPLineVertexList(&arm->Alignment);
  CopyListStructsPline(&arm->Alignment, &entity->PLine, kSource, __LINE__, false);
  return 1;
}

int32_t JunctionProcessArmAlignment(CorvaldCadEntity* record, const LinkedList* points, sPLine* first, sPLine* second,
                                    int32_t* count) {
  if (count) *count = 0;
  const Junction* junction = AsJunction(record);
  if (!junction || !points || !first) return -1;
  sPLine picked;
  PickedLine(points, &picked);
  sPLine line;
  if (!ArcFilletPolyline(&picked, 0.3 * CorvaldCadEntity::_1m(junction), &line))
    CopyListStructsPline(&line, &picked, kSource, __LINE__, false);
  DropsPLineVertexList(&picked);
  if (sPLine::IsEmpty(&line)) return -1;

  const sPoint centre = junction->Location;
  const double radius = junction->FastestPathSettings.InnerRadius;
  // A vertex exactly on the circle counts as outside.
  auto inside = [&](const sPLineVertex* v) { return Distance2D(v->Point, centre) < radius; };
  const bool startsInside = inside(line.FirstVertex);
  const bool endsInside = inside(line.LastVertex);
  // Where the line enters and last leaves the circle, as distances along
  // it: a line may cross the circle between two of its vertices.
  sPLine hits;
  // Distances along the line are not negative, so -1 can stand for no crossing.
  double entry = -1, exit = -1;
  if (IntersectsPLineAndCircle(&hits, &line, &centre, radius, nullptr, nullptr) > 0)
    for (const sPLineVertex* h = hits.FirstVertex; h; h = h->Next) {
      const double along = AlongOf(&line, h->Point);
      // The smallest and largest distances are kept, so the order of the hits does not matter and
      // crossings between them are ignored.
      if (entry < 0 || along < entry) entry = along;
      if (exit < 0 || along > exit) exit = along;
    }
  DropsPLineVertexList(&hits);
  bool anyInside = false;
  // Without a crossing the line is either wholly outside or wholly inside, and only this test
  // tells the two apart.
  for (const sPLineVertex* v = line.FirstVertex; v && !anyInside; v = v->Next) anyInside = inside(v);
  int32_t made = 0;
  if (entry < 0 && !anyInside) {
    // The whole line is handed over in the direction it was picked.
    CopyListStructsPline(first, &line, kSource, __LINE__, false);
    made = 1;
  } else if (entry >= 0) {
    // With radius 20 about the origin, a straight line from x = -50 to x = 50 has its entry at 30
    // and its exit at 70 of 100. The first output is 0 to 30. The second is 70 to 100 turned
    // round, so it runs from x = 50 to x = 20.
    const double total = sPLineLength(&line, nullptr);
    if (!startsInside && CopyPolylineRange(&line, 0, entry, first)) made = 1;
    if (!endsInside) {
      // A line that starts inside has no part before the circle, so its outer part goes to the
      // first output. When both parts exist and the caller gave no second output, the later part
      // is left out of the count.
      sPLine* after = made ? second : first;
      if (after && CopyPolylineRange(&line, exit, total, after)) {
        ReversesPLine(after);
        ++made;
      }
    }
  }
  DropsPLineVertexList(&line);
  if (count) *count = made;
  return -1;
}

int32_t UpdateJunctionArmAlignment(CorvaldCadEntity* record, int32_t armIndex, const sPLine* alignment,
                                   int32_t recalculate, int32_t compareOnly, int32_t skipFlags) {
  Junction* junction = AsJunction(record);
  if (!junction || !alignment) return -1;
  JunctionArm* arm = FindArmById(junction, armIndex);
  if (!arm || (arm->Flags & kArmDeleted)) return -1;
  // Nothing is changed in this mode. Values are compared exactly and in stored order, so the same
  // line drawn the other way counts as different.
  if (compareOnly) {
    const sPLineVertex* a = arm->Alignment.FirstVertex;
    const sPLineVertex* b = alignment->FirstVertex;
    for (; a && b; a = a->Next, b = b->Next)
      if (a->Bulge != b->Bulge || a->x != b->x || a->y != b->y || a->z != b->z) return 1;
    return a || b ? 1 : -1;
  }
  const sPoint oldBlend = arm->BlendPoint;
  // The old vertices go before the new ones are copied, so the caller must not pass the arm's own
  // alignment.
  DropsPLineVertexList(&arm->Alignment);
  CopyListStructsPline(&arm->Alignment, alignment, kSource, __LINE__, false);
  // The far end must come first. This has to happen before the blend point is placed, because the
  // tangent found there becomes BlendPointAngle, which CursorDistanceAlongArm takes as pointing to
  // the centre.
  if (!sPLine::IsEmpty(&arm->Alignment) &&
      Distance2D(arm->Alignment.FirstVertex->Point, junction->Location) <
          Distance2D(arm->Alignment.LastVertex->Point, junction->Location))
    ReversesPLine(&arm->Alignment);
  sPoint nearest{};
  double distance = 0, along = 0, tangent = 0;
  sPLineVertex* vertex = nullptr;
  // If no nearest point is found, the blend point and its angle keep their old values.
  if (MinDistanceTosPLine(&arm->Alignment, &oldBlend, &nearest, &distance, &vertex, &along, &tangent) == 1) {
    arm->BlendPoint = nearest;
    arm->BlendPointAngle = tangent;
    arm->Flags |= kArmBlendPointByUser;
  }
  // Both are reset even when no recalculation is asked for, so the next one finds the change.
  arm->CalculationFlags = 0;
  junction->RecalculationState = 0;
  if (recalculate) RecalculateJunction(junction, skipFlags);
  return 1;
}

JunctionArm* FindJunctionArmAtPoint(const Junction* junction, const sPoint* point, bool fromTable) {
  if (!junction || !point) return nullptr;
  const std::vector<ArmBearing> arms = ArmsByBearing(junction, fromTable);
  const sPoint& c = junction->Location;
  auto candidate = [&](const JunctionArm* arm) {
    // A positive dot product means the point lies less than 90 degrees off the arm's direction. At
    // the centre itself it is 0, so no arm is found there.
    return (arm->IntersectPoint.x - c.x) * (point->x - c.x) + (arm->IntersectPoint.y - c.y) * (point->y - c.y) > 0;
  };
  if (fromTable)
    for (const ArmBearing& entry : arms) {
      const JunctionArm* arm = entry.Arm;
      // The arms come in order of bearing, and the first that claims the point wins.
      if (!candidate(arm) || (arm->Flags & kArmDropped)) continue;
      // Entry and exit each test the point only if they have lanes, are allowed and have a yield
      // line. A side that fails one of these does not count against the arm.
      bool claims = true;
      sPoint ray{};
      if (JunctionArm::EntryLanesValue(arm) > 0 && JunctionArm::EntryAllowed(arm) &&
          YieldRayPoint(arm, &arm->Entry.CalculatedLines.YieldLine, &ray))
        claims = claims && OnIntersectSideOfRay(junction, arm, ray, *point);
      if (JunctionArm::ExitLanesValue(arm) > 0 && JunctionArm::ExitAllowed(arm) &&
          YieldRayPoint(arm, &arm->Exit.CalculatedLines.YieldLine, &ray))
        claims = claims && OnIntersectSideOfRay(junction, arm, ray, *point);
      // An arm with no yield line at all was tested by neither ray, so it may not claim the point
      // here and is left to the sector test.
      if (claims && (!sPLine::IsEmpty(&arm->Entry.CalculatedLines.YieldLine) ||
                     !sPLine::IsEmpty(&arm->Exit.CalculatedLines.YieldLine)))
        return entry.Arm;
    }
  for (size_t i = 0; i < arms.size(); ++i)
    if (candidate(arms[i].Arm) && InSector(junction, arms, i, *point)) return arms[i].Arm;
  return nullptr;
}

double CursorDistanceAlongArm(const Junction* junction, const JunctionArm* arm, const sPoint* cursor, double offset) {
  if (!junction || !arm || !cursor) return 0.0;
  const sPoint& c = junction->Location;
  const sPoint& ip = arm->IntersectPoint;
  // On the junction side of the intersection point: nothing along the arm.
  if ((cursor->x - ip.x) * (c.x - ip.x) + (cursor->y - ip.y) * (c.y - ip.y) > 0) return 0.0;
  const sPoint& f1 = arm->Entry.IntersectPoints.PointF1;
  // The unit vector points along the alignment towards the centre, so a positive offset moves the
  // dividing line inwards from the blend point.
  const double ux = std::cos(arm->BlendPointAngle), uy = std::sin(arm->BlendPointAngle);
  const sPoint across{arm->BlendPoint.x + ux * offset, arm->BlendPoint.y + uy * offset, 0};
  // The alignment runs towards the centre: the centre's side of the line
  // across is the side the direction points to.
  const bool centreSide = (cursor->x - across.x) * ux + (cursor->y - across.y) * uy > 0;
  const sPLine* inner = &arm->Entry.CalculatedLines.InnerDefinitionLine;
  // Both points are measured along the same line and subtracted: a cursor foot at 47 and PointF1
  // at 12 give 35. The absolute value makes the line's direction irrelevant.
  if (centreSide && !sPLine::IsEmpty(inner)) return std::fabs(AlongOf(inner, *cursor) - AlongOf(inner, f1));
  const sPLine* outer = &arm->Entry.CalculatedLines.OuterDefinitionLine;
  // Beyond the dividing line the result no longer follows the cursor but stays at this one
  // distance.
  if (!sPLine::IsEmpty(outer)) return Distance2D(f1, outer->FirstVertex->Point);
  return 0.0;
}

int32_t JunctionProcessSimpleCommand(CorvaldCadEntity* record, int32_t code, const sPoint* cursorPoint, int32_t test) {
  Junction* junction = AsJunction(record);
  if (!junction || junction->Type != kJunctionKindRoundabout) return -1;
  // Answered before the cursor is checked, since an availability test needs none, and before
  // anything is changed.
  if (test) return Available(junction, code) ? 1 : -1;
  if (!cursorPoint) return -1;
  const sPoint cursor = *cursorPoint;
  const bool preview = IsPreviewing(junction);
  const double m = CorvaldCadEntity::_1m(junction);
  // Each sample of a preview shows its own markers.
  if (preview) ClearJunctionMarkers(junction, -1);

  switch (code) {
    case 5004:
      junction->Location = cursor;
      // Every arm depends on the centre, so the state is cleared before recalculating.
      junction->RecalculationState = 0;
      RecalculateJunction(junction, 0);
      return -1;
    case 5010: {
      const int32_t added = AddArmAtCursor(junction, cursor);
      if (added == 1) RefreshEditor(junction);
      return added;
    }
    // Accepted with nothing to do here.
    case 5030:
    case 5031:
    case 5032:
    case 5033:
    case 5034: return 1;
    case 5012:
    case 5013:
    case 5015:
    case 5022:
    case 5024:
    case 5025:
    case 5026:
    case 5027:
    case 5029:
    case 5035:
    case 5036: break;
    default: return -1;
  }

  // Removing an arm searches the arm list alone. The other commands try the table first, where
  // yield lines can claim the point, and then the list.
  JunctionArm* arm = FindJunctionArmAtPoint(junction, &cursor, code != 5012);
  if (!arm && code != 5012) arm = FindJunctionArmAtPoint(junction, &cursor, false);
  // A miss is reported only for the removal of an arm; for the other commands it counts as
  // handled.
  if (!arm) return code == 5012 ? -1 : 1;

  // A preview never reaches the reset and editor refresh at the end.
  bool changed = !preview;
  switch (code) {
    case 5012:
      if (preview) {
        AddJunctionMarker(junction, kMarkerRemove, &arm->IntersectPoint);
        return 1;
      }
      // The arm must not be used after this call.
      RemoveJunctionArm(junction, arm, 1, 0);
      ClearJunctionMarkers(junction, kMarkerRemove);
      UpdateEditJunction(junction, nullptr);
      break;
    case 5013: {
      arm->Flags |= kArmCrossings;
      if (arm->Entry.Crossing.Type == 0) arm->Entry.Crossing.Type = kEntryCrossingDefault;
      if (arm->Exit.Crossing.Type == 0) arm->Exit.Crossing.Type = kExitCrossingDefault;
      if (arm->Entry.Crossing.Width <= 0) arm->Entry.Crossing.Width = 2.5 * m;
      if (arm->Exit.Crossing.Width <= 0) arm->Exit.Crossing.Width = 2.5 * m;
      // The width is passed as the offset, so its default has to be filled in first. Entry and
      // exit then share one distance, which keeps the crossing in line across the arm.
      const double d = CursorDistanceAlongArm(junction, arm, &cursor, arm->Entry.Crossing.Width);
      arm->Entry.Crossing.Offset = d;
      arm->Exit.Crossing.Offset = d;
      arm->CalculationFlags &= ~kCalculateCrossings;
      if (preview) {
        arm->PreviewFlags |= kArmCrossings;
        const sPoint& start = arm->Entry.IntersectPoints.PointF1;
        SetGripDimensionLinear(junction, 1, &start, &cursor, d, u"%.2f", kDimensionOneShot, nullptr);
      } else {
        arm->PreviewFlags &= ~kArmCrossings;
      }
      break;
    }
    case 5015:
      arm->CalculationFlags &= ~kCalculateCrossings;
      if (preview) {
        AddJunctionMarker(junction, kMarkerRemove, nullptr, &arm->Entry.Crossing.InnerLine,
                          &arm->Entry.Crossing.OuterLine);
        AddJunctionMarker(junction, kMarkerRemove, nullptr, &arm->Exit.Crossing.InnerLine,
                          &arm->Exit.Crossing.OuterLine);
        return 1;
      }
      arm->Flags &= ~kArmCrossings;
      // The signs placed for the crossing go with it.
      DropArmCrossingSignLocations(junction, arm);
      ClearJunctionMarkers(junction, kMarkerRemove);
      break;
    case 5022: PlaceStripes(junction, arm, &arm->RumbleStrip, cursor, kArmRumbleStrips, kCalculateRumbleStrips, preview); break;
    case 5024:
      arm->CalculationFlags &= ~kCalculateRumbleStrips;
      if (preview) {
        MarkBetweenFirstStripes(junction, kMarkerRemove, &arm->RumbleStrip);
        return 1;
      }
      arm->Flags &= ~kArmRumbleStrips;
      ClearJunctionMarkers(junction, kMarkerRemove);
      break;
    case 5025:
    case 5035: {
      const int32_t flag = code == 5025 ? kArmSplitterIsland : kArmSlipLanes;
      // An arm that already has the feature is left alone, so its settings are not reset.
      if (arm->Flags & flag) return 1;
      arm->Flags |= flag;
      if (code == 5025) {
        // The island is built afresh: nothing of a former island's own
        // settings is kept.
        arm->SplitterIsland.Flags2 = 0;
        arm->CalculationFlags &= ~kCalculateSplitterIsland;
        // In a preview this state stands. When the command is carried out, the end of the function
        // sets it to 0.
        junction->RecalculationState = (junction->RecalculationState | kRecalculationIslands) & ~kRecalculationArmsOrdered;
      } else {
        arm->CalculationFlags = 0;
        // A slip lane also touches the arm whose exit it leads to, so that arm is recalculated as
        // well. There may be none.
        if (JunctionArm* next = JunctionArm::GetNextExitArm(arm, junction)) next->CalculationFlags = 0;
        junction->RecalculationState = 0;
        RecalculateJunction(junction, 0);
      }
      if (preview)
        AddJunctionMarker(junction, kMarkerAdd, &arm->IntersectPoint);
      else
        ClearJunctionMarkers(junction, kMarkerAdd);
      break;
    }
    case 5026:
      if (preview) {
        AddJunctionMarker(junction, kMarkerRemove, &arm->IntersectPoint);
        return 1;
      }
      arm->Flags &= ~kArmSplitterIsland;
      DropArmIslandSignLocations(junction, arm);
      arm->SplitterIsland.Flags2 = 0;
      arm->CalculationFlags &= ~kCalculateSplitterIsland;
      junction->RecalculationState = (junction->RecalculationState | kRecalculationIslands) & ~kRecalculationArmsOrdered;
      ClearJunctionMarkers(junction, kMarkerRemove);
      break;
    case 5027:
      if (arm->Flags & kArmRumbleStrips) {
        // Speed stripes and rumble strips share the approach: refused.
        if (preview)
          MarkBetweenFirstStripes(junction, kMarkerRefused, &arm->RumbleStrip);
        else
          ClearJunctionMarkers(junction, kMarkerRefused);
        // Returns before PlaceStripes, so the refused arm keeps its flags and offsets.
        return 1;
      }
      PlaceStripes(junction, arm, &arm->SpeedStriping, cursor, kArmSpeedStripes, kCalculateSpeedStripes, preview);
      break;
    case 5029:
      arm->CalculationFlags &= ~kCalculateSpeedStripes;
      if (preview) {
        MarkBetweenFirstStripes(junction, kMarkerRemove, &arm->SpeedStriping);
        return 1;
      }
      arm->Flags &= ~kArmSpeedStripes;
      ClearJunctionMarkers(junction, kMarkerRemove);
      break;
    case 5036:
      if (preview) {
        AddJunctionMarker(junction, kMarkerRemove, &arm->IntersectPoint);
        return 1;
      }
      arm->Flags &= ~kArmSlipLanes;
      arm->CalculationFlags = 0;
      // The same neighbour as when the slip lane was added has to be redone, now without it.
      if (JunctionArm* next = JunctionArm::GetNextExitArm(arm, junction)) next->CalculationFlags = 0;
      junction->RecalculationState = 0;
      RecalculateJunction(junction, 0);
      ClearJunctionMarkers(junction, kMarkerRemove);
      break;
    default: return -1;
  }
  if (changed) {
    // Cleared before the editor is refreshed, so that the junction is no longer marked as up to
    // date.
    if (!junction->HostData.InJig) junction->RecalculationState = 0;
    RefreshEditor(junction);
  }
  return 1;
}
