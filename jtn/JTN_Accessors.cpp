// The junction and arm accessors that use the polyline kernel: the working
// alignment of an arm, normals and points along it, the geometry helpers
// round the junction centre and the halving of long arm segments (arm
// navigation forwards, GetNextArm, is the polyline toolkit's,
// jtn/JTN_Utility.cpp).
#include "jtn/JTN_Accessors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "JunctionAccessors.h"
#include "Slots.h"
#include "dwg/DWG_PolyLinePointFunctions.h"
#include "dwg/DWG_PolylineWalk.h"
#include "dwg/DWG_Segments.h"
#include "jtn/JTN_ADJUST.h"
#include "jtn/JTN_Junction.h"
#include "lib_geom.h"

namespace {

// Answers plan-geometry questions about a junction's arms and keeps two of their polylines in
// shape. Points, normals and the inside test come from an arm's AdjustedAlignment, widths and lane
// windows from its CalculatedLines, angles and bisectors from its IntersectPoint seen from the
// junction's Location, so these must be up to date before a call. The driving convention then
// picks the sign or side. ActiveAlignment and SubdivideLongArmSegments change the arm: the first
// rebuilds OffsetAlignment on demand, the second inserts vertices into Alignment. The JunctionArm
// functions that return bool build on each other and write their outputs only on success.
constexpr char kSource[] = "..\\jtn\\JTN_Accessors";

// A straight arm segment this long or longer (2 ft in micrometres) is halved
// when a junction comes from a data file.
constexpr double kLongArmSegment = 609600.0;

// Only convention 1 counts as right-hand; callers take the left-hand branch for every other value.
bool RightHandTraffic(const Junction* junction) { return junction->HostData.DrivingConvention == 1; }

// The unit plan vector from a to b (z 0); zero for coincident points.
sPoint UnitPlanVector(const sPoint& a, const sPoint& b) {
  sPoint v{b.x - a.x, b.y - a.y, 0.0};
  const double length = std::hypot(v.x, v.y);
  // Without this test coincident points would divide 0 by 0, and the NaN would spread into the
  // callers' cross products and sums.
  if (length > 0) {
    v.x /= length;
    v.y /= length;
  }
  return v;
}

}  // namespace

// ---------------------------------------------------------------------------
// Alignment

sPLine* JunctionArm::ActiveAlignment(JunctionArm* arm, const ::Junction* junction) {
  // The result points into the arm itself, so the caller must not free it, and a pointer to the
  // offset polyline's vertices goes stale once a later call drops or rebuilds them.
  if (!arm) return nullptr;
  sPLine* offset = &arm->OffsetAlignment;
  sPLine* alignment = &arm->Alignment;
  if (arm->AlignmentOffset == 0) {
    if (offset->FirstVertex) DropsPLineVertexList(offset);
    return alignment;
  }
  // The offset polyline is a cache. Code that changes Alignment or moves AlignmentOffset from one
  // nonzero value to another must set kArmRebuildOffsetAlignment, or the old line is returned
  // here.
  if (JunctionPolylineHasLine(offset) && (arm->Flags2 & kArmRebuildOffsetAlignment) == 0) return offset;
  DropsPLineVertexList(offset);
  // With nothing to offset, the plain alignment is returned and the rebuild flag stays as it was,
  // so the offset line is built once the alignment has a line.
  if (!JunctionPolylineHasLine(alignment)) return alignment;
  // An AlignmentOffset of 2.0 is passed on as -2.0 for convention 2, and as 2.0 otherwise or
  // without a junction.
  const double side = junction && junction->HostData.DrivingConvention == 2 ? -1.0 : 1.0;
  CreateOffsetsPline(offset, alignment, arm->AlignmentOffset * side, true, false, false);
  arm->Flags2 &= ~kArmRebuildOffsetAlignment;
  return offset;
}

bool JunctionArm::AlignmentNormalAtIntersect(const JunctionArm* arm, sPoint* normal) {
  sPoint tangent{};
  // The normal is the tangent turned by +90 degrees: a tangent of (1, 0) gives (0, 1).
  if (!arm || !normal || !GetsPLineEndTangent(&arm->AdjustedAlignment, true, &tangent)) return false;
  *normal = sPoint{-tangent.y, tangent.x, 0.0};
  return true;
}

bool JunctionArm::AlignmentNormalAtIntersectToEntrySide(const JunctionArm* arm, const ::Junction* junction,
                                                        sPoint* normal) {
  if (!junction || !AlignmentNormalAtIntersect(arm, normal)) return false;
  if (RightHandTraffic(junction)) *normal = sPoint{-normal->x, -normal->y, -normal->z};
  return true;
}

bool JunctionArm::PointAlongAlignmentFromIntersect(const JunctionArm* arm, double distance, sPoint* point,
                                                   sPLineVertex** vertex) {
  // A negative distance is refused before the polyline is walked; point and vertex may each be
  // null when the caller does not need them.
  if (!arm || distance < 0) return false;
  sPoint found{};
  sPLineVertex* segment = nullptr;
  if (!PointAtDistanceAlongsPLine(&arm->AdjustedAlignment, distance, &found, &segment, true)) return false;
  if (point) *point = found;
  if (vertex) *vertex = segment;
  return true;
}

bool JunctionArm::PointAndNormalAlongAlignmentFromIntersect(const JunctionArm* arm, const ::Junction* junction,
                                                            double distance, sPoint* point, sPoint* normal,
                                                            sPLineVertex** vertex) {
  sPoint found{};
  sPLineVertex* segment = nullptr;
  if (!junction || !PointAlongAlignmentFromIntersect(arm, distance, &found, &segment) || !segment) return false;
  const sPLineVertex* start = segment;
  const sPLineVertex* end = segment->Next;
  // The last vertex starts no segment, so the normal is taken from the segment that ends there.
  // The caller still receives the vertex that was found, not the segment's start.
  if (!end) {
    end = segment;
    start = segment->Previous;
  }
  sPoint n{};
  if (!start || !PolylineSegmentPointNormal(start, end, &found, RightHandTraffic(junction), &n)) return false;
  if (point) *point = found;
  if (normal) *normal = n;
  if (vertex) *vertex = segment;
  return true;
}

double JunctionArm::TotalWidth(const JunctionArm* arm) {
  if (!arm) return 0.0;
  const sPLine* entry = &arm->Entry.CalculatedLines.OuterDefinitionLine;
  const sPLine* exit = &arm->Exit.CalculatedLines.OuterDefinitionLine;
  // 0.0 also stands for a width that cannot be measured yet, because one of the outer lines is not
  // there.
  if (!JunctionPolylineHasLine(entry) || !JunctionPolylineHasLine(exit)) return 0.0;
  return Distance2D(&entry->FirstVertex->Point, &exit->FirstVertex->Point);
}

// ---------------------------------------------------------------------------
// Geometry round the junction

bool JunctionAngleBetweenArms(const Junction* junction, const JunctionArm* a, const JunctionArm* b, double* angle) {
  if (!junction || !a || !b || !angle) return false;
  const sPoint u = UnitPlanVector(a->IntersectPoint, junction->Location);
  const sPoint v = UnitPlanVector(junction->Location, b->IntersectPoint);
  // Rounding can push the cross product of two unit vectors just past 1, where asin would return
  // NaN.
  const double z = std::clamp(u.x * v.y - u.y * v.x, -1.0, 1.0);
  const double g = std::numbers::pi - std::fabs(std::asin(z));
  *angle = RightHandTraffic(junction) == (z > 0) ? 2 * std::numbers::pi - g : g;
  return true;
}

bool JunctionArmBisector(const Junction* junction, const JunctionArm* arm, bool towardsNext, sPoint* bisector) {
  if (!junction || !arm || !bisector) return false;
  // The arm is paired with its next exit arm or its preceding entry arm, always in the order
  // first, second.
  const JunctionArm* first = towardsNext ? arm : JunctionArm::GetPrecedingEntryArm(arm, junction);
  const JunctionArm* second = towardsNext ? JunctionArm::GetNextExitArm(arm, junction) : arm;
  if (!first || !second) return false;
  // Unit vectors keep a distant arm from pulling the bisector its way: arms towards (1, 0) and (0,
  // 1) give (0.707, 0.707) whatever their lengths. Exactly opposite arms cancel out to a zero
  // vector, still with true.
  const sPoint p = UnitPlanVector(junction->Location, first->IntersectPoint);
  const sPoint q = UnitPlanVector(junction->Location, second->IntersectPoint);
  *bisector = UnitPlanVector(sPoint{}, sPoint{p.x + q.x, p.y + q.y, 0.0});
  return true;
}

bool JunctionIsOnDrivingSide(const Junction* junction, bool drivingSide, const sPLine* line, const sPoint* point,
                             double window, double tolerance) {
  if (!junction || !line) return true;
  int32_t side = 0;
  // Doubt counts as a yes: a missing line, no section near the point or side 1 gives true. False
  // needs a point found on the definite side opposite to the one asked for, such as side 2 in
  // right-hand traffic with drivingSide false.
  if (!FindsPLineSectionNearPoint(line, point, window, tolerance, &side) || side == 1) return true;
  const bool onDrivingSide = RightHandTraffic(junction) ? side == 2 : side == 0;
  return onDrivingSide == drivingSide;
}

bool JunctionPointIsInsideSide(const Junction* junction, const JunctionArm* arm, const sPoint* point) {
  if (!junction || !arm || !point) return false;
  sPoint projected{};
  sPLineVertex* vertex = nullptr;
  if (!ProjectPointOntoPolylineOrNearVertex(&arm->AdjustedAlignment, point, false, &projected, &vertex, nullptr,
                                            nullptr) ||
      !vertex)
    return false;
  // The tangent where the vertex's section starts, so that the tangent and
  // the vector to the point both start at the vertex; the last vertex has no
  // section of its own and takes the one that ends there.
  sPoint tangent{};
  const bool tangentFound = vertex->Next ? PolylineSegmentTangent(vertex, vertex->Next, true, &tangent)
                                         : vertex->Previous &&
                                               PolylineSegmentTangent(vertex->Previous, vertex, true, &tangent);
  if (!tangentFound) return false;
  // The sign tells the side of the tangent: from a vertex at (0, 0) with tangent (1, 0), the point
  // (5, -2) gives z = -2, which is inside for right-hand traffic. A point exactly on the line
  // gives 0 and is inside only for left-hand traffic.
  const double z = tangent.x * (point->y - vertex->y) - tangent.y * (point->x - vertex->x);
  return RightHandTraffic(junction) ? z < 0 : z >= 0;
}

bool JunctionPointNearArmLanes(const Junction* junction, const JunctionArm* arm, bool entrySide,
                               const sPoint* point) {
  if (!junction || !arm || !point) return false;
  const JunctionArmSideValues& side = entrySide ? arm->Entry : arm->Exit;
  const int32_t lanes = entrySide ? JunctionArm::EffectiveTotalApproachLanes(arm)
                                  : JunctionArm::EffectiveTotalDepartLanes(arm, junction);
  // The window grows with the lanes: two lanes of 3.0 give 18.0, in the units of RoadLaneWidth.
  const double window = 3.0 * lanes * side.RoadLaneWidth;
  return FindVertexRangeNearPoint(&side.CalculatedLines.OuterDefinitionLine, &side.CalculatedLines.InnerDefinitionLine,
                                  point, window, CorvaldCadEntity::_1mm(junction));
}

bool IsActiveJunction(const CorvaldCadEntity* object, bool checkErased) {
  if (!object) return false;
  // The cast is there because the callee takes a non-const pointer. Without checkErased the
  // record's kind alone decides.
  if (checkErased && IsCorvaldCadEntityErased(const_cast<CorvaldCadEntity*>(object), 1) != 0) return false;
  return IsJunctionRecord(object);
}

int32_t SubdivideLongArmSegments(CorvaldCadEntity* record) {
  Junction* junction = AsJunction(record);
  if (!junction) return 1;
  int32_t arms = 0;
  // The count comes from the arm list but bounds a walk over the table, so the arms must fill the
  // table's first entries without gaps.
  GetMaxArmId(junction, false, &arms);
  const double longSegment = kLongArmSegment * CorvaldCadEntity::LengthScale(junction);
  for (int32_t i = 0; i < std::min(arms, kJunctionMaxArms); ++i) {
    JunctionArm* arm = junction->ArmTable[i].Arm;
    if (!arm) continue;
    sPLine* alignment = &arm->Alignment;
    for (sPLineVertex* vertex = alignment->FirstVertex; vertex;) {
      // Next is read before the insertion, so the walk steps over the new vertex and each segment
      // is halved once at most: one of four times the limit becomes two of twice the limit.
      sPLineVertex* next = vertex->Next;
      // Arcs are left alone, since the midpoint of their chord does not lie on the curve.
      if (next && vertex->Bulge == 0 && Distance2D(&vertex->Point, &next->Point) >= longSegment) {
        // When no vertex can be inserted, the segment stays whole and the walk goes on.
        if (sPLineVertex* middle = NewsPLineInsertedVertex(alignment, vertex, kSource, __LINE__)) {
          middle->x = (vertex->x + next->x) / 2;
          middle->y = (vertex->y + next->y) / 2;
          middle->z = 0;
        }
      }
      vertex = next;
    }
  }
  return 1;
}
